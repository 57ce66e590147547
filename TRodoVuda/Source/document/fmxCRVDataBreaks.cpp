// The container's operations on breaks, bullets and hotspots: adding bullets and hotspots, and
// reading and changing the properties of these items.
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemBreaks.h"

namespace {

// Builds image-list items and puts them into the container, and copies the properties of existing
// items out to or in from the caller's variables. Adding goes through one shared builder, which
// fills a factory-made item and hands it back still owned by a smart pointer, to be released only
// into DoAddItem. Reading and changing start with a checked cast of the numbered item, which
// raises ItemClassError before any property is touched. The hotspot accessors do the same check
// for their own class, then leave the shared properties to the bullet accessors.
template <class T>
T* ItemOfClass(TCustomRVData* RVData, Integer ItemNo) {
    auto* item = dynamic_cast<T*>(RVData->GetItem(ItemNo));
    if (!item) throw ERodoVudaError(rvmsg::ItemClassError);
    return item;
}

// A new item of the factory's class Cls, its image and placement filled as for a bullet; none when
// the factory has no such class or its class is no bullet (it could not take the image).
std::unique_ptr<TCustomRVItemInfo> NewImageListItem(TCustomRVData* RVData, TRVItemClass Cls, Integer StyleNo,
    Integer ImageIndex, fmx::TCustomImageList* ImageList, Integer ParaNo, TRVVAlign VAlign, const TRVTag& Tag,
    TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    if (!Cls) return nullptr;
    std::unique_ptr<TCustomRVItemInfo> item(Cls->Create(RVData));
    // The smart pointer already owns the new item, so leaving early on a failed cast frees it.
    auto* bullet = dynamic_cast<TRVBulletItemInfo*>(item.get());
    if (!bullet) return nullptr;
    bullet->StyleNo = StyleNo;
    bullet->ImageIndex = ImageIndex;
    bullet->ImageList = ImageList;
    bullet->ImageWidth = ImageWidth;
    bullet->ImageHeight = ImageHeight;
    bullet->ParaNo = ParaNo;
    bullet->Tag = Tag;
    bullet->VAlign = VAlign;
    return item;
}

}  // namespace

void TCustomRVData::AddBullet(const TRVUnicodeString& Name, Integer ImageIndex, fmx::TCustomImageList* ImageList,
    Integer ParaNo, TRVVAlign VAlign, const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    std::unique_ptr<TCustomRVItemInfo> item = NewImageListItem(this, RVGetItemFactory()->BulletItemClass, rvsBullet,
        ImageIndex, ImageList, ParaNo, VAlign, Tag, ImageWidth, ImageHeight);
    // With no usable bullet class the call adds nothing and raises no error. release() hands the
    // item over to DoAddItem, so it must not be freed here as well.
    if (item) DoAddItem(Name, item.release());
}

void TCustomRVData::AddHotspot(const TRVUnicodeString& Name, Integer ImageIndex, Integer HotImageIndex,
    fmx::TCustomImageList* ImageList, Integer ParaNo, TRVVAlign VAlign, const TRVTag& Tag, TRVStyleLength ImageWidth,
    TRVStyleLength ImageHeight) {
    std::unique_ptr<TCustomRVItemInfo> item = NewImageListItem(this, RVGetItemFactory()->HotspotItemClass,
        rvsHotspot, ImageIndex, ImageList, ParaNo, VAlign, Tag, ImageWidth, ImageHeight);
    // Casting a null pointer gives null, so the one test below covers both a missing item and a
    // bullet that is no hotspot; the latter is freed on return.
    auto* hotspot = dynamic_cast<TRVHotspotItemInfo*>(item.get());
    if (!hotspot) return;
    hotspot->HotImageIndex = HotImageIndex;
    DoAddItem(Name, item.release());
}

void TCustomRVData::GetBreakInfo(Integer ItemNo, TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor,
    TRVTag& ATag) {
    // The class check comes before the first assignment, so when it raises the caller's variables
    // keep their old values.
    auto* item = ItemOfClass<TRVBreakItemInfo>(this, ItemNo);
    AWidth = item->LineWidth;
    AStyle = item->Style;
    AColor = item->Color;
    ATag = item->Tag;
}

void TCustomRVData::SetBreakInfo(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor,
    const TRVTag& ATag) {
    auto* item = ItemOfClass<TRVBreakItemInfo>(this, ItemNo);
    item->LineWidth = AWidth;
    item->Style = AStyle;
    item->Color = AColor;
    // The tag goes through SetItemTag by item number, unlike the fields above, which are written
    // straight into the item.
    SetItemTag(ItemNo, ATag);
}

void TCustomRVData::GetBulletInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex,
    fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& AImageWidth, TRVStyleLength& AImageHeight) {
    auto* item = ItemOfClass<TRVBulletItemInfo>(this, ItemNo);
    AName = item->ItemText;
    AImageIndex = item->ImageIndex;
    AImageList = item->ImageList;
    ATag = item->Tag;
    AImageWidth = item->ImageWidth;
    AImageHeight = item->ImageHeight;
}

void TCustomRVData::SetBulletInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight) {
    (void)AImageList;  // the list stays the item's own
    auto* item = ItemOfClass<TRVBulletItemInfo>(this, ItemNo);
    item->ItemText = AName;
    item->ImageIndex = AImageIndex;
    item->ImageWidth = AImageWidth;
    item->ImageHeight = AImageHeight;
    SetItemTag(ItemNo, ATag);
}

void TCustomRVData::GetHotspotInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex,
    Integer& AHotImageIndex, fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& AImageWidth,
    TRVStyleLength& AImageHeight) {
    auto* item = ItemOfClass<TRVHotspotItemInfo>(this, ItemNo);
    // This works because a hotspot item also passes the bullet class check.
    GetBulletInfo(ItemNo, AName, AImageIndex, AImageList, ATag, AImageWidth, AImageHeight);
    AHotImageIndex = item->HotImageIndex;
}

void TCustomRVData::SetHotspotInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
    Integer AHotImageIndex, fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth,
    TRVStyleLength AImageHeight) {
    // Checking for a hotspot first matters: a plain bullet would pass the check in SetBulletInfo
    // and be changed before the error was raised. The pointer is used again after that call, so
    // the call must leave the item in place.
    auto* item = ItemOfClass<TRVHotspotItemInfo>(this, ItemNo);
    SetBulletInfo(ItemNo, AName, AImageIndex, AImageList, ATag, AImageWidth, AImageHeight);
    item->HotImageIndex = AHotImageIndex;
}
