// The container's picture operations: adding pictures and hot pictures, reading and changing a
// picture item's name, picture, alignment and tag, and the alignment of any rectangle item.
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemGraphic.h"

// ---------------------------------------------------------------- adding

namespace {

// Builds the item and sets its properties, then leaves the insertion to Add, a callback that also
// carries the item's name, so both kinds of picture share one path.
void AddPictureOfClass(TCustomRVData* RVData, TRVItemClass Class, Integer StyleNo, TRVGraphicFM* gr,
    Integer ParaNo, TRVVAlign VAlign, const TRVTag& Tag, TRVStyleLength ImageWidth,
    TRVStyleLength ImageHeight, const std::function<void(TCustomRVItemInfo*)>& Add) {
    // From here the function owns gr: an early return or an exception before the hand-over below
    // deletes it, so the caller must not use or free it after a call that added nothing.
    std::unique_ptr<TRVGraphicFM> owned(gr);
    if (!Class) return;
    std::unique_ptr<TCustomRVItemInfo> item(Class->Create(RVData));
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item.get());
    if (!pic) return;  // a replacement class that is no picture cannot take the picture
    pic->StyleNo = StyleNo;
    pic->GraphicHolder->SetGraphic(owned.release());
    pic->VAlign = VAlign;
    pic->ParaNo = ParaNo;
    pic->Tag = Tag;
    // Ownership of the item passes to the callback; pic still points to the same object.
    Add(item.release());
    pic->ImageWidth = ImageWidth;
    pic->ImageHeight = ImageHeight;
}

}  // namespace

void TCustomRVData::AddPicture(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
    const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    AddPictureOfClass(this, RVGetItemFactory()->GraphicItemClass, rvsPicture, gr, ParaNo, VAlign, Tag,
        ImageWidth, ImageHeight, [&](TCustomRVItemInfo* item) { DoAddItem(Name, item); });
}

void TCustomRVData::AddHotPicture(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
    const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight) {
    AddPictureOfClass(this, RVGetItemFactory()->HotGraphicItemClass, rvsHotPicture, gr, ParaNo, VAlign, Tag,
        ImageWidth, ImageHeight, [&](TCustomRVItemInfo* item) { DoAddItem(Name, item); });
}

// ---------------------------------------------------------------- properties

namespace {

// Throws instead of returning null, so callers use the result unchecked. Classes derived from T
// are accepted too.
template <class T>
T* ItemAs(TCustomRVData* RVData, Integer ItemNo) {
    auto* item = dynamic_cast<T*>(RVData->GetItem(ItemNo));
    if (!item) throw ERodoVudaError(rvmsg::ItemClassError);
    return item;
}

}  // namespace

// The class check comes first, so a wrong item raises before any output parameter is written.
void TCustomRVData::GetPictureInfo(Integer ItemNo, TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign,
    TRVTag& ATag) {
    auto* pic = ItemAs<TRVGraphicItemInfo>(this, ItemNo);
    Agr = pic->GraphicHolder->GetGraphic();
    AVAlign = pic->VAlign;
    ATag = pic->Tag;
    AName = pic->ItemText;
}

// The result tells whether the alignment or the picture's size changed, not whether anything did:
// a new name, a new tag or another picture of equal size gives false. A null Agr keeps the present
// picture.
bool TCustomRVData::SetPictureInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr,
    TRVVAlign AVAlign, const TRVTag& ATag) {
    auto* pic = ItemAs<TRVGraphicItemInfo>(this, ItemNo);
    const Integer oldW = pic->GraphicHolder->GetWidth(), oldH = pic->GraphicHolder->GetHeight();
    // Must be worked out before the assignments below overwrite the old values. With the alignment
    // kept, replacing a 100 x 50 picture by one of 100 x 60 gives true.
    const bool changed = pic->VAlign != AVAlign || (Agr && (Agr->Width() != oldW || Agr->Height() != oldH));
    pic->ItemText = AName;
    if (Agr) pic->SetImage(Agr, this);
    pic->VAlign = AVAlign;
    SetItemTag(ItemNo, ATag);
    return changed;
}

// Asks only for a rectangle item, a wider class than the picture methods need.
TRVVAlign TCustomRVData::GetItemVAlign(Integer ItemNo) { return ItemAs<TRVRectItemInfo>(this, ItemNo)->VAlign; }

void TCustomRVData::SetItemVAlign(Integer ItemNo, TRVVAlign AVAlign) { ItemAs<TRVRectItemInfo>(this, ItemNo)->VAlign = AVAlign; }
