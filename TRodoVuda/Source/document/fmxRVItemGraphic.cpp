/*
 * Gives the document its picture items: it sizes, paints and prints them, reads and writes them as
 * RVF, and exports them to HTML, Markdown, DOCX and RTF. The picture lives in GraphicHolder; Paint
 * may put a scaled raster of it in ImageCopy and register the item with the root document's
 * thumbnail cache, and an animator, when there is one, draws in its place. SetImage and
 * SetSmoothScaling drop the scaled copy first and then let the document update the animator.
 * Printing and export borrow the picture from the holder and must hand it back, also when they
 * raise. The hot variant differs in its style number and its jump and focus answers, and start-up
 * code registers both classes.
 */
#include "document/fmxRVItemGraphic.h"

#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVThumbMaker.h"
#include "document/fmxRVItemAnimator.h"
#include "document/fmxRVMultiImagePrint.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "rtl/StartupCode.h"

namespace {

// Null for an item that has no document; callers test the result before they reach for caches or
// options.
TRVDataRootProperties* RootPropsOf(TCustomRVData* ARVData) { return ARVData ? ARVData->GetRootProperties() : nullptr; }

// The root events' report that a picture was drawn on screen.
void AfterDrawImage(TCustomRVData* ARVData, TRVGraphicItemInfo* Item, TRVFMXCanvas* RVCanvas, const fmx::TRectF& R,
    Integer State) {
    // A document without root events gets no report, and drawing goes on as usual.
    if (TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData))
        events->AfterDrawImage(ARVData, Item, RVCanvas, R, State);
}

}  // namespace

// ---------------------------------------------------------------- construction

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) { Init(ARVData); }

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* ARVData, TRVGraphicFM* AImage, TRVVAlign AVAlign)
    : TRVRectItemInfo(ARVData) {
    // Init creates GraphicHolder, so it has to run before the picture is handed over on the next
    // line.
    Init(ARVData);
    GraphicHolder->SetGraphic(AImage);
    VAlign = AVAlign;
}

// Common part of both constructors. The holder starts with the root document's graphic cache, or
// with none when the item is built without a document; Inserting later switches it to the cache of
// the document that takes the item.
void TRVGraphicItemInfo::Init(TCustomRVData* ARVData) {
    TRVDataRootProperties* props = RootPropsOf(ARVData);
    GraphicHolder = std::make_unique<TRVGraphicHolder>(props ? props->GetGraphicCache() : nullptr);
    // The hot picture's constructors set their own style number after this one, once the base
    // constructor has finished.
    StyleNo = rvsPicture;
}

// The item leaves the thumbnail cache before its scaled copy and its picture go, because the cache
// was given a pointer to this item and must not keep it past this point.
TRVGraphicItemInfo::~TRVGraphicItemInfo() {
    RVFreeAnimator(FAnimator);
    UnregisterThumbnail();
    ImageCopy.reset();
    GraphicHolder.reset();
}

// Setting the picture that is already held changes nothing, so a remembered MissingPictureLocation
// survives that call. A different picture clears it, since the HTML and Markdown exports prefer
// that location to the picture and would go on naming the old file.
void TRVGraphicItemInfo::SetImage(TRVGraphicFM* AImage, TCustomRVData* ARVData) {
    if (AImage == GraphicHolder->GetGraphicAsIs()) return;
    MissingPictureLocation.clear();
    GraphicHolder->SetGraphic(AImage);
    // The scaled copy was made from the previous picture and would otherwise still be painted. The
    // animator is updated last, when the holder already has the new picture.
    FreeThumbnail(ARVData);
    UpdateAnimator(ARVData);
}

// Thumbnails serve smooth scaling alone, so a change of the flag makes the present one useless.
// SetExtraIntProperty stores the same flag without this clean-up; there Paint frees the left-over
// copy when it next finds smoothing off.
void TRVGraphicItemInfo::SetSmoothScaling(bool Value, TCustomRVData* ARVData) {
    if (Value == FSmoothScaling) return;
    FSmoothScaling = Value;
    FreeThumbnail(ARVData);
    UpdateAnimator(ARVData);
}

// ---------------------------------------------------------------- thumbnails

void TRVGraphicItemInfo::RegisterThumbnail(TCustomRVData* ARVData) {
    // Without a document there is no cache to join, and the item stays unregistered.
    TRVDataRootProperties* props = RootPropsOf(ARVData);
    if (!props) return;
    TRVThumbnailCache* cache = props->GetThumbnailCache();
    // An item that came from another document may still be listed in that document's cache. It
    // leaves that one first, so that FThumbnailCache names the one cache that knows the item.
    if (FThumbnailCache && FThumbnailCache != cache) FThumbnailCache->RemoveThumbnail(this);
    FThumbnailCache = cache;
    // Paint comes here at each drawing with a thumbnail, so the cache is also handed items that it
    // already lists.
    cache->AddThumbnail(this);
}

// The field is cleared before the cache is called, so a call back into this item would find
// nothing left to unregister and could not recurse. A second call in a row does nothing.
void TRVGraphicItemInfo::UnregisterThumbnail() {
    TRVThumbnailCache* cache = FThumbnailCache;
    FThumbnailCache = nullptr;
    if (cache) cache->RemoveThumbnail(this);
}

// Drops ImageCopy whether or not it is a thumbnail. A caller that wants to keep another kind of
// copy has to test FHasThumbnail first, as FreeThumbnailForCache does.
void TRVGraphicItemInfo::DoFreeThumbnail() {
    UnregisterThumbnail();
    ImageCopy.reset();
    FHasThumbnail = false;
}

// The entry for the cache itself. With the field already null, the unregister step inside
// DoFreeThumbnail does nothing, so the cache is not asked to remove the item a second time. A copy
// that is not a thumbnail stays.
void TRVGraphicItemInfo::FreeThumbnailForCache() {
    FThumbnailCache = nullptr;  // the cache has already let the item go
    if (FHasThumbnail) DoFreeThumbnail();
}

// ---------------------------------------------------------------- sizes

void TRVGraphicItemInfo::GetOwnSize(Integer& W0, Integer& H0) const {
    // The size of the picture itself, before ImageWidth and ImageHeight are applied. The size
    // methods below treat it as standard pixels, whereas those two fields are in the style's
    // units.
    W0 = GraphicHolder->GetWidth();
    H0 = GraphicHolder->GetHeight();
}

// ImageWidth wins when it is at least 1; zero or less means the picture's own width. Without a
// style the number is returned unconverted: an own width of 200 with ImageWidth 0 gives 200, with
// ImageWidth 120 it gives 120. The border is not included.
float TRVGraphicItemInfo::PictureWidth(TRVStyle* RVStyle, float PixelsPerInch, float MinNonZero, bool Rounded) {
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (!RVStyle) v = static_cast<float>(ImageWidth >= 1 ? ImageWidth : w0);
    else if (ImageWidth >= 1) v = RVStyle->GetAsPixels(ImageWidth, PixelsPerInch, MinNonZero);
    else v = RVStyle->StandardPixelsToPixels(w0, PixelsPerInch);
    // Painting asks for whole pixels, while GetWidth takes the exact value for layout.
    return Rounded ? static_cast<float>(RVRoundToInteger(v)) : v;
}

// Follows the rule of PictureWidth, but decides on its own: setting one dimension does not scale
// the other. Without a style, a 400 x 300 picture with ImageWidth 200 and ImageHeight 0 comes out
// as 200 x 300, not 200 x 150.
float TRVGraphicItemInfo::PictureHeight(TRVStyle* RVStyle, float PixelsPerInch, float MinNonZero, bool Rounded) {
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (!RVStyle) v = static_cast<float>(ImageHeight >= 1 ? ImageHeight : h0);
    else if (ImageHeight >= 1) v = RVStyle->GetAsPixels(ImageHeight, PixelsPerInch, MinNonZero);
    else v = RVStyle->StandardPixelsToPixels(h0, PixelsPerInch);
    return Rounded ? static_cast<float>(RVRoundToInteger(v)) : v;
}

// The picture alone in whole pixels, as Paint draws it. GetWidth is the outer width, with the
// border on both sides.
Integer TRVGraphicItemInfo::GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) {
    return static_cast<Integer>(PictureWidth(RVStyle, PixelsPerInch, 1, true));
}

Integer TRVGraphicItemInfo::GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) {
    return static_cast<Integer>(PictureHeight(RVStyle, PixelsPerInch, 1, true));
}

// The width for an output device, as Print uses it. A set ImageWidth is converted by the style;
// the picture's own width goes through the screen-to-device ratio of sad, or is scaled by
// PixelsPerInch when there is no device. Without a style it falls back to the plain method.
Integer TRVGraphicItemInfo::GetImageWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    if (!RVStyle) return GetImageWidth(RVStyle, PixelsPerInch);
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (ImageWidth >= 1) v = RVStyle->GetAsDevicePixelsX(ImageWidth, sad, PixelsPerInch, 1, false);
    else if (sad) v = RVScreenToDeviceX(*sad, static_cast<TRVCoord>(w0));
    else v = RVStyle->StandardPixelsToPixels(w0, PixelsPerInch);
    return RVRoundToInteger(v);
}

// The vertical twin of GetImageWidthEx: it uses the device's Y ratio, so devices with different
// horizontal and vertical resolutions keep the right proportions.
Integer TRVGraphicItemInfo::GetImageHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* sad, float PixelsPerInch) {
    if (!RVStyle) return GetImageHeight(RVStyle, PixelsPerInch);
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (ImageHeight >= 1) v = RVStyle->GetAsDevicePixelsY(ImageHeight, sad, PixelsPerInch, 1, false);
    else if (sad) v = RVScreenToDeviceY(*sad, static_cast<TRVCoord>(h0));
    else v = RVStyle->StandardPixelsToPixels(h0, PixelsPerInch);
    return RVRoundToInteger(v);
}

// The outer width for layout: the unrounded picture width plus the border on both sides. Without a
// style, a picture 100 wide with a border width of 5 takes 110. MinLineWidth is handed to the
// conversions as the lower limit for values that are not zero.
float TRVGraphicItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    float border = RVStyle ? RVStyle->GetAsPixels(GetBorderWidth(), PixelsPerInch, MinLineWidth)
                           : static_cast<float>(GetBorderWidth());
    return PictureWidth(RVStyle, PixelsPerInch, MinLineWidth, false) + 2 * border;
}

float TRVGraphicItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    float border = RVStyle ? RVStyle->GetAsPixels(GetBorderHeight(), PixelsPerInch, MinLineWidth)
                           : static_cast<float>(GetBorderHeight());
    return PictureHeight(RVStyle, PixelsPerInch, MinLineWidth, false) + 2 * border;
}

// The outer width on a device: the picture width is found as in GetImageWidthEx but left
// unrounded, and the border, converted for the same device, is added twice. GetMinWidth relies on
// this method.
float TRVGraphicItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!RVStyle) return GetWidth(RVStyle, MinLineWidth, PixelsPerInch);
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (ImageWidth >= 1) v = RVStyle->GetAsDevicePixelsX(ImageWidth, PSaD, PixelsPerInch, MinLineWidth, false);
    else if (PSaD) v = RVScreenToDeviceX(*PSaD, static_cast<TRVCoord>(w0));
    else v = RVStyle->StandardPixelsToPixels(w0, PixelsPerInch);
    return v + 2 * RVStyle->GetAsDevicePixelsX(GetBorderWidth(), PSaD, PixelsPerInch, MinLineWidth, false);
}

// The vertical counterpart of GetWidthEx. Both must treat border and picture alike, or the frame
// and the space reserved for the item would no longer agree.
float TRVGraphicItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!RVStyle) return GetHeight(RVStyle, MinLineWidth, PixelsPerInch);
    Integer w0 = 0, h0 = 0;
    GetOwnSize(w0, h0);
    float v;
    if (ImageHeight >= 1) v = RVStyle->GetAsDevicePixelsY(ImageHeight, PSaD, PixelsPerInch, MinLineWidth, false);
    else if (PSaD) v = RVScreenToDeviceY(*PSaD, static_cast<TRVCoord>(h0));
    else v = RVStyle->StandardPixelsToPixels(h0, PixelsPerInch);
    return v + 2 * RVStyle->GetAsDevicePixelsY(GetBorderHeight(), PSaD, PixelsPerInch, MinLineWidth, false);
}

// A picture cannot be broken across lines, so its least width is its whole outer width. Without a
// document there is no style either; GetWidthEx then returns unconverted numbers, and the 96 given
// here takes part in no calculation.
TRVCoord TRVGraphicItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    return GetWidthEx(style, sad, mlw, ARVData ? ARVData->GetPixelsPerInch() : 96);
}

// ---------------------------------------------------------------- answers

bool TRVGraphicItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    // An item whose holder is empty reports itself as not valid; a failed read normally avoids
    // that by putting the style's placeholder picture in.
    case rvbpValid: return !GraphicHolder->IsEmpty();
    case rvbpDrawingChangesFont: case rvbpSavesHintToHTML: return true;
    // Three conditions together: there is a picture, the item's own flag allows it, and the
    // animator, if there is one, agrees.
    case rvbpResizable: return !GraphicHolder->IsEmpty() && FResizable && (!FAnimator || FAnimator->IsResizable());
    case rvbpResizeHandlesOutside: return FAnimator != nullptr;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
    }
}

bool TRVGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpDisplayActiveState: return true;
    case rvbpPrintToBMP: return false;
    case rvbpPrintToBMPIfNoMetafiles: return true;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

// ---------------------------------------------------------------- document hooks

void TRVGraphicItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
    // The base class sees the item first; then the holder moves to the graphic cache of the
    // receiving document. The item may have been built for another document or for none, so the
    // cache chosen in Init may be the wrong one.
    TRVRectItemInfo::Inserting(ARVData, AText, Safe);
    if (TRVDataRootProperties* props = RootPropsOf(ARVData)) GraphicHolder->ChangeCache(props->GetGraphicCache());
}

// An item in the undo list keeps its picture but gives up what serves only display, the scaled
// copy and the animator. Paint makes a new thumbnail if the item is drawn again.
void TRVGraphicItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    if (ARVData && HasThumbnail()) UnregisterThumbnail();
    // Unregisters too, but after the line above FThumbnailCache is null and that step does
    // nothing.
    DoFreeThumbnail();
    RVFreeAnimator(FAnimator);
    TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
}

// The document decides about the animator; without a document the present one stays as it is.
void TRVGraphicItemInfo::UpdateAnimator(TCustomRVData* ARVData) {
    if (ARVData) ARVData->UpdateItemAnimator(this, FAnimator);
}

// Takes over the animator of Source, so that a replacement for an item carries on with the same
// one. Nothing happens when this item already has an animator, or when Source is no picture item
// or is this item itself.
void TRVGraphicItemInfo::TransferProperties(TCustomRVItemInfo* Source, TCustomRVData* ARVData) {
    auto* src = dynamic_cast<TRVGraphicItemInfo*>(Source);
    if (FAnimator || !src || src == this) return;
    FAnimator = src->FAnimator;
    // Cleared in the source so that one item alone owns the animator; otherwise both destructors
    // would free it.
    src->FAnimator = nullptr;
    // The animator still refers to the old item and has to be bound to this one before the
    // document updates it.
    if (FAnimator) FAnimator->AssignItem(ARVData, this);
    UpdateAnimator(ARVData);
}

bool TRVGraphicItemInfo::AnimatorSavesFrame() const { return FAnimator && FAnimator->SpecialDocXSaving(); }

// ExportIgnoresScale is asked only after AnimatorSavesFrame has answered true, which also
// guarantees that FAnimator is not null.
bool TRVGraphicItemInfo::AnimatorFrameIgnoresScale() const {
    return AnimatorSavesFrame() && FAnimator->ExportIgnoresScale();
}

// Copies the picture and its properties from another picture item. Any other source skips this
// part and goes straight to the base class, which runs last in each case. Assigning an item to
// itself must not get inside, because the scaled copy is dropped before it would be copied.
void TRVGraphicItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVGraphicItemInfo*>(Source)) {
        if (src != this) {
            Alt = src->Alt;
            FResizable = src->FResizable;
            ImageFileName = src->ImageFileName;
            MissingPictureLocation = src->MissingPictureLocation;
            ImageWidth = src->ImageWidth;
            ImageHeight = src->ImageHeight;
            NoHTMLImageSize = src->NoHTMLImageSize;
            // The old thumbnail belongs to the old picture, so the item leaves the cache before
            // its copy is destroyed.
            UnregisterThumbnail();
            ImageCopy.reset();
            GraphicHolder->Assign(src->GraphicHolder.get());
            // The scaled copy is cloned, so each item owns its own. It is not registered with a
            // cache here; the next Paint that uses it does that.
            if (src->ImageCopy) {
                std::unique_ptr<TRVGraphicFM> copy = RVGetGraphicHandler()->Clone(src->ImageCopy.get());
                // The clone changes hands only when it really is a raster picture. Otherwise the
                // unique_ptr still owns it and frees it, and ImageCopy stays empty.
                if (auto* raster = dynamic_cast<TRVRasterGraphicFM*>(copy.get())) {
                    copy.release();
                    ImageCopy.reset(raster);
                }
            }
            // The flag is taken over only together with a copy, so FHasThumbnail never claims a
            // thumbnail that could not be cloned.
            FHasThumbnail = src->FHasThumbnail && ImageCopy;
            FSmoothScaling = src->FSmoothScaling;
        }
    }
    TRVRectItemInfo::Assign(Source);
}

void TRVGraphicItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TRVRectItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    // Only sizes set by the document are in style units; the picture's own size is in pixels and
    // needs no conversion. Without a style the stored numbers stay as they are.
    if (!RVStyle) return;
    ImageWidth = RVStyle->GetAsDifferentUnitsEx(ImageWidth, OldUnits, NewUnits);
    ImageHeight = RVStyle->GetAsDifferentUnitsEx(ImageHeight, OldUnits, NewUnits);
}

// ---------------------------------------------------------------- numbered properties

bool TRVGraphicItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    // Flags are reported as 1 or 0. The answer true means that Value was filled; false means that
    // this item has no such property.
    switch (Prop) {
    case rvepImageWidth: Value = ImageWidth; return true;
    case rvepImageHeight: Value = ImageHeight; return true;
    case rvepMinHeightOnPage: Value = FMinHeightOnPage; return true;
    case rvepResizable: Value = FResizable ? 1 : 0; return true;
    case rvepNoHTMLImageSize: Value = NoHTMLImageSize ? 1 : 0; return true;
    case rvepAnimationInterval: Value = Interval; return true;
    case rvepShared: Value = Shared() ? 1 : 0; return true;
    case rvepSmoothScaling: Value = FSmoothScaling ? 1 : 0; return true;
    // Refused here rather than passed to the base class; the setter treats the same three alike,
    // so reading and writing agree.
    case rvepTransparent: case rvepTransparentMode: case rvepTransparentColor: return false;
    default: return TRVRectItemInfo::GetExtraIntProperty(Prop, Value);
    }
}

bool TRVGraphicItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    switch (Prop) {
    // Numbers are stored without a range check. Zero or a negative size does no harm, because the
    // size methods test for at least 1 and then take the picture's own size.
    case rvepImageWidth: ImageWidth = Value; return true;
    case rvepImageHeight: ImageHeight = Value; return true;
    case rvepMinHeightOnPage: FMinHeightOnPage = Value; return true;
    case rvepResizable: FResizable = Value != 0; return true;
    case rvepNoHTMLImageSize: NoHTMLImageSize = Value != 0; return true;
    case rvepAnimationInterval: Interval = Value; return true;
    case rvepShared: SetShared(Value != 0); return true;
    // No document is at hand here to free the thumbnail with. Once smoothing is off, Paint frees
    // it before drawing.
    case rvepSmoothScaling: FSmoothScaling = Value != 0; return true;
    case rvepTransparent: case rvepTransparentMode: case rvepTransparentColor: return false;
    default: return TRVRectItemInfo::SetExtraIntProperty(Prop, Value);
    }
}

bool TRVGraphicItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespAlt: Value = Alt; return true;
    case rvespImageFileName: Value = ImageFileName; return true;
    default: return TRVRectItemInfo::GetExtraStrProperty(Prop, Value);
    }
}

bool TRVGraphicItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) {
    switch (Prop) {
    case rvespAlt: Alt = Value; return true;
    case rvespImageFileName: ImageFileName = Value; return true;
    default: return TRVRectItemInfo::SetExtraStrProperty(Prop, Value);
    }
}

// ---------------------------------------------------------------- RVF

Integer TRVGraphicItemInfo::GetRVFExtraPropertyCount() const {
    // The conditions below must match those in SaveRVFExtraProperties one for one, or the number
    // given here would differ from the lines written. A resizable, smoothly scaled picture with
    // ImageWidth 120 and an Alt text, and nothing else set, adds 2 to the base count.
    Integer n = TRVRectItemInfo::GetRVFExtraPropertyCount();
    if (!FResizable) ++n;
    if (ImageWidth > 0) ++n;
    if (ImageHeight > 0) ++n;
    if (FMinHeightOnPage > 0) ++n;
    if (NoHTMLImageSize) ++n;
    if (Interval > 0) ++n;
    if (Shared()) ++n;
    if (!ImageFileName.empty()) ++n;
    if (!Alt.empty()) ++n;
    if (!FSmoothScaling) ++n;
    if (!MissingPictureLocation.empty()) ++n;
    return n;
}

void TRVGraphicItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    // The base class writes its properties first, as its count is also the start of the count
    // above.
    TRVRectItemInfo::SaveRVFExtraProperties(Stream);
    // Only what differs from the usual state is written. Resizing and smooth scaling therefore
    // appear only when switched off, with the value 0, and a missing line means that they are on.
    if (!FResizable) RVWriteExtraIntProperty(Stream, rvepResizable, 0);
    if (ImageWidth > 0) RVWriteExtraIntProperty(Stream, rvepImageWidth, ImageWidth);
    if (ImageHeight > 0) RVWriteExtraIntProperty(Stream, rvepImageHeight, ImageHeight);
    if (FMinHeightOnPage > 0) RVWriteExtraIntProperty(Stream, rvepMinHeightOnPage, FMinHeightOnPage);
    if (NoHTMLImageSize) RVWriteExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
    if (Interval > 0) RVWriteExtraIntProperty(Stream, rvepAnimationInterval, Interval);
    if (Shared()) RVWriteExtraIntProperty(Stream, rvepShared, 1);
    if (!ImageFileName.empty()) RVWriteExtraStrProperty(Stream, rvespImageFileName, ImageFileName);
    if (!Alt.empty()) RVWriteExtraStrProperty(Stream, rvespAlt, Alt);
    if (!FSmoothScaling) RVWriteExtraIntProperty(Stream, rvepSmoothScaling, 0);
    // A name of its own that no numbered property has: readers that do not know it pass the line
    // over, and the placeholder stands as a picture for them.
    if (!MissingPictureLocation.empty())
        RVWriteCustomStrProperty(Stream, kMissingLocationProperty, MissingPictureLocation);
}

// Reads back the one property that is saved under a name instead of a number; other names belong
// to the base class.
bool TRVGraphicItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    if (PropName != kMissingLocationProperty) return TRVRectItemInfo::SetExtraCustomProperty(PropName, Value);
    MissingPictureLocation = Value;
    return true;
}

// Writes the parts in the order in which ReadRVFLine expects them: the record start, the line
// naming the format, the extra properties, and the picture data last.
void TRVGraphicItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;  // the name line is the item's own text
    TRVDataRootProperties* props = RootPropsOf(ARVData);
    // Without root properties: the default options that matter here (bodies, binary).
    TRVFOptions options = props ? props->RVFOptions : TRVFOptions{rvfoSavePicturesBody, rvfoSaveBinary};
    // Two independent choices: whether the picture is stored at all, and whether its data are
    // bytes or hexadecimal text. The record start is told both, so that the reader knows how to
    // take the last part.
    const bool body = options.Contains(rvfoSavePicturesBody);
    const bool binary = options.Contains(rvfoSaveBinary);
    // On false nothing more is written here: no format line, no extra properties and no data
    // follow.
    if (!SaveRVFObjectRecordStart(Stream, ARVData, AParaNo, ForceSameAsPrev, body, binary)) return;
    // The picture is encoded first, so that a picture that cannot be saved leaves no partial
    // data behind: the style's placeholder picture takes its place and the record stays whole.
    TRVMemoryStream data;
    TRVRawByteString typeLine;
    try {
        GraphicHolder->SaveToStream(&data, false);
        // Assigned after the picture was encoded without failure; a failure leaves the line to the
        // handler below. The name is informative, since reading finds the format from the bytes.
        typeLine = rtl::ToUTF8(TRVGraphicHandler::GetGraphicExtByType(GraphicHolder->GetWritableGraphicType()));
    } catch (...) {
        rtl::InputFailureOnly();
        data.Clear();
        TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
        TRVGraphicFM* invalid = style && style->InvalidPicture() ? style->InvalidPicture()->Graphic() : nullptr;
        // With no placeholder the line is empty but still written, because the reader counts on
        // the order of the lines.
        typeLine = invalid ? rtl::ToUTF8(invalid->ClassName()) : TRVRawByteString();
        if (invalid) {
            try {
                invalid->SaveToStream(&data, true);
            } catch (...) {
                rtl::InputFailureOnly();
                // If the placeholder cannot be saved either, the data stay empty. LoadRVFPicture
                // accepts empty data and leaves the item without a picture, so the document can
                // still be read.
                data.Clear();
            }
        }
    }
    RVWriteLine(Stream, typeLine);
    SaveRVFExtraProperties(Stream);
    if (binary) {
        RVWriteStreamBlock(&data, Stream);
    } else {
        // As text, the whole picture becomes a single line, however long, so it still counts as
        // one line of the record.
        RVWriteLine(Stream, RVEncodeStreamToHex(&data));
    }
}

bool TRVGraphicItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    const Integer readType = static_cast<Integer>(ReadType);
    const bool last = LineNo == LineCount - 1;
    ReadRVFItemTextLine(s, ARVData, LineNo, Name, UTF8Strings);
    if (readType == 1) {  // saved without the picture: the application supplies it
        if (LineNo > 0)
            TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                UTF8Strings, UTF8Complete, AssStyleNameUsed, PixelsPerInch);
        if (last) {
            TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData);
            // Asked on the last line, so the handler sees an item whose text and properties are
            // already read. Without events, or when the answer is null, the item stays empty.
            TRVGraphicFM* gr = events ? events->RVFPictureNeeded(ItemText, this, -1, -1) : nullptr;
            if (gr) GraphicHolder->SetGraphic(gr);
            // The record is complete, and the next line read is the header of another one.
            ReadState = rstHeader;
        }
        return true;
    }
    // Line 1 names the format, which is found from the bytes instead.
    return ReadRVFObjectLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
        UTF8Complete, AssStyleNameUsed, PixelsPerInch, rstHeader,
        [&](bool Binary) { return LoadRVFPicture(s, ARVData, Binary); });
}

bool TRVGraphicItemInfo::LoadRVFPicture(const TRVRawByteString& s, TCustomRVData* ARVData, bool Binary) {
    // A record of an empty picture (saved while it had none) keeps the item empty.
    if (s.empty()) return true;
    // From here on the result says whether reading may go on, not whether the picture was good: a
    // picture that cannot be read also gives true when the options tolerate it.
    bool ok = false;
    try {
        // When the holder already has a picture, the data are loaded into that same object.
        // Otherwise a new picture of the format recognised from the data is made.
        if (TRVGraphicFM* existing = GraphicHolder->GetGraphicAsIs()) {
            if (Binary) {
                RVLoadGraphicFromBytes(s, existing);
                ok = true;
            } else {
                ok = RVLoadGraphicFromHex(s, existing);
            }
        } else {
            std::unique_ptr<TRVGraphicFM> gr = Binary ? RVCreateGraphicFromBytes(s) : RVCreateGraphicFromHex(s);
            if (gr) {
                // The picture made from the file belongs to this item even when the record
                // said "shared": nobody else could free it.
                GraphicHolder->SetShared(false);
                // The holder takes the new picture over, hence the release; SetShared(false) above
                // makes sure that it will also be freed.
                GraphicHolder->SetGraphic(gr.release());
                ok = true;
            }
        }
    } catch (...) {
        rtl::InputFailureOnly();
        ok = false;
    }
    if (ok) return true;
    // The placeholder put in below is made for this item alone, so the item must count as owner of
    // its picture before it goes in.
    GraphicHolder->SetShared(false);
    GraphicHolder->SetGraphic(nullptr);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // A clone, because the style keeps and owns the original, and many items may need the
    // placeholder.
    if (style && style->InvalidPicture() && style->InvalidPicture()->Graphic())
        GraphicHolder->SetGraphic(RVGetGraphicHandler()->Clone(style->InvalidPicture()->Graphic()).release());
    // Without root properties there is nowhere to note a warning and no option that allows going
    // on, so the read fails. Otherwise both warnings are set, and rvfoIgnoreUnknownPicFmt decides
    // whether the rest of the document is read with the placeholder in place.
    TRVDataRootProperties* props = RootPropsOf(ARVData);
    if (!props) return false;
    props->RVFWarnings.Include(rvfwInvalidPicture);
    props->RVFWarnings.Include(rvfwUnknownPicFmt);
    return props->RVFOptions.Contains(rvfoIgnoreUnknownPicFmt);
}

// ---------------------------------------------------------------- painting

void TRVGraphicItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    // The base class paints first, so the picture lies over whatever it draws. Without a style
    // nothing more can be measured or drawn, and the method ends there.
    TRVRectItemInfo::Paint(X, Y, RVCanvas, State, dli, ARVData, ForMetafile, NoMetafiles);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    const float ppi = ARVData->GetPixelsPerInch();
    const TRVCoord mlw = gi->MinLineWidth(RVCanvas);
    // The size without the border; the border is added to the position just below instead. The sum
    // is then aligned, so that the picture, and not the outer frame, starts on a whole device
    // pixel.
    const Integer W = GetImageWidth(style, ppi), H = GetImageHeight(style, ppi);
    X = gi->AlignToPixelHorizontally(RVCanvas, X + style->GetAsPixels(GetBorderWidth(), ppi, mlw));
    Y = gi->AlignToPixelVertically(RVCanvas, Y + style->GetAsPixels(GetBorderHeight(), ppi, mlw));

    // An animator draws its own frame, so the thumbnail logic is passed over. The document's event
    // is still raised, with the same rectangle as for a still picture.
    if (FAnimator) {
        FAnimator->Draw(X, Y, RVCanvas, false, false);
        AfterDrawImage(ARVData, this, RVCanvas, fmx::TRectF{X, Y, X + W, Y + H}, State);
        return;
    }
    if (!FSmoothScaling) FreeThumbnail(ARVData);
    // Thumbnails are for the screen only: of the two flags, rvidsUseWordPainters must be set and
    // rvidsPrint must not. With both set, the masked value differs from the first flag and the
    // full picture is used.
    const bool thumbnailsAllowed = (State & (rvidsUseWordPainters | rvidsPrint)) == rvidsUseWordPainters &&
                                   GraphicHolder->SupportsThumbnails();
    if (thumbnailsAllowed) {
        fmx::TCanvas* canvas = gi->GetCanvas(RVCanvas);
        const float scale = canvas ? canvas->Scale() : 1.0f;
        // A thumbnail is measured in the canvas's physical pixels. A picture shown 200 wide on a
        // canvas of scale 1.5 needs 300; if its own width is 300 and the height matches as well,
        // no thumbnail is needed.
        const Integer TW = RVRoundToInteger(static_cast<long double>(W) * scale);
        const Integer TH = RVRoundToInteger(static_cast<long double>(H) * scale);
        Integer W0 = 0, H0 = 0;
        GetOwnSize(W0, H0);
        TRVThumbnailCache* cache = RootPropsOf(ARVData) ? RootPropsOf(ARVData)->GetThumbnailCache() : nullptr;
        TRVThumbnailMaker* maker = RVThumbnailMaker();
        // A thumbnail is worth making only if smoothing is on, both a maker and a cache exist, the
        // canvas does not scale images quickly by itself, the cache accepts entries, and the
        // wanted size differs from the picture's own.
        bool needed = FSmoothScaling && maker && cache && !gi->FastImageScaling(RVCanvas) && cache->MaxCount != 0 &&
                      (TW != W0 || TH != H0);
        if (needed && ImageCopy) {
            if (!FHasThumbnail) {
                needed = false;  // a copy that is not a thumbnail is kept
            } else {
                // The maker may change the requested size, so the present copy is compared with
                // the adjusted size. Compared with TW and TH directly, an adjusted thumbnail would
                // never match and would be made anew at each paint.
                Integer aw = TW, ah = TH;
                maker->AdjustThumbnailSize(aw, ah);
                needed = ImageCopy->Width() != aw || ImageCopy->Height() != ah;
            }
        }
        if (needed) {
            // The old copy goes first. If the maker then returns nothing, ImageCopy stays empty
            // and the full picture is drawn.
            FreeThumbnail(ARVData);
            if (TRVGraphicFM* gr = GraphicHolder->GetGraphic()) {
                std::unique_ptr<fmx::TBitmap> bmp = maker->MakeThumbnail(gr, TW, TH);
                if (bmp) {
                    ImageCopy = TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
                    FHasThumbnail = true;
                }
            }
        }
        // A copy is kept only while the picture is shown scaled. Back at its own size the
        // thumbnail is freed; otherwise it is registered, whether it was made just now, earlier,
        // or came through Assign.
        if (HasThumbnail()) {
            if (TW == W0 && TH == H0) FreeThumbnail(ARVData);
            else RegisterThumbnail(ARVData);
        }
    }
    TRVGraphicFM* image = thumbnailsAllowed && ImageCopy ? ImageCopy.get() : GraphicHolder->GetGraphic();
    if (image) {
        // Compared in logical units, unlike the thumbnail above. At scale 1.5 a thumbnail 300 wide
        // is stretched into a rectangle 200 wide, which covers exactly 300 physical pixels, so its
        // pixels are not scaled again.
        if (image->Width() == W && image->Height() == H)
            gi->DrawGraphic(RVCanvas, X, Y, image, FSmoothScaling);
        else
            gi->StretchDrawGraphic(RVCanvas, fmx::TRectF{X, Y, X + W, Y + H}, image, FSmoothScaling);
    }
    AfterDrawImage(ARVData, this, RVCanvas, fmx::TRectF{X, Y, X + W, Y + H}, State);
}

// ---------------------------------------------------------------- printing

void TRVGraphicItemInfo::Print(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD, TRVCoord X, TRVCoord Y,
    TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // Sizes on paper come from the device description, so without it, or without a style, nothing
    // is printed.
    if (!style || !PSaD) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    const TRVCoord mlw = gi->MinLineWidth(RVCanvas);
    const float ppi = static_cast<float>(PSaD->ppiyScreen);
    // The border is added in device pixels before the rectangle is aligned, so the picture sits
    // inside the frame as it does on screen.
    const TRVCoord left = X + style->GetAsDevicePixelsX(GetBorderWidth(), PSaD, ppi, mlw, false);
    const TRVCoord top = Y + style->GetAsDevicePixelsY(GetBorderHeight(), PSaD, ppi, mlw, false);
    const fmx::TRectF r = gi->AlignRectToPixel(RVCanvas, fmx::TRectF{left, top, left + GetImageWidthEx(style, PSaD, ppi),
                                                              top + GetImageHeightEx(style, PSaD, ppi)});
    // GetGraphicTemporary fills this in, and the matching Finalize call needs the same value back,
    // so that the holder returns to the state it was in.
    bool wasActive = false;
    TRVGraphicFM* gr = GraphicHolder->GetGraphicTemporary(wasActive);
    try {
        if (gr) {
            // Raster pictures go through the graphic interface's own bitmap printing. Others draw
            // themselves straight onto the canvas and are left out when there is none.
            if (dynamic_cast<TRVRasterGraphicFM*>(gr)) {
                gi->PrintBitmap(RVCanvas, r, gr, FSmoothScaling);
            } else if (fmx::TCanvas* canvas = gi->GetCanvas(RVCanvas)) {
                gr->Draw(canvas, r, 1.0f, !FSmoothScaling);
            }
        }
    } catch (...) {
        // The picture is handed back before the failure travels on; the same call after the block
        // serves the normal way out.
        GraphicHolder->FinalizeGetGraphicTemporary(wasActive);
        throw;
    }
    GraphicHolder->FinalizeGetGraphicTemporary(wasActive);
}

bool TRVGraphicItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
    TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) {
    (void)DItemNo; (void)ColorMode; (void)DarkMode;
    // The 0 stands for no metafile resolution, so the size conversion in the other overload is
    // skipped.
    return PrintToBitmap(Bkgnd, Preview, RVPartIndexOf(Part), ARVData, 0);
}

// Draws the picture over the whole of Bkgnd, enlarging or shrinking the bitmap first where that is
// allowed. A PartIndex of 0 or more means one page part, whose height the caller has set. The
// answer is true even if there is no bitmap or no picture.
bool TRVGraphicItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, Integer PartIndex, TCustomRVData* ARVData,
    Integer MetafilePixelsPerInch) {
    if (!Bkgnd) return true;
    bool wasActive = false;
    bool temporary = false;
    TRVGraphicFM* gr = nullptr;
    // A preview may use a ready copy, but not a thumbnail, which was made for the size on screen.
    // The holder is left alone in that case, and so release has nothing to finalize.
    if (Preview && ImageCopy && !FHasThumbnail) {
        gr = ImageCopy.get();
    } else {
        gr = GraphicHolder->GetGraphicTemporary(wasActive);
        temporary = true;
    }
    auto release = [&] {
        if (temporary) GraphicHolder->FinalizeGetGraphicTemporary(wasActive);
    };
    try {
        Integer w = gr ? gr->Width() : 0, h = gr ? gr->Height() : 0;
        TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
        // Only metafiles are resized by resolution, and only when the caller names one; raster
        // pictures keep their own pixel size.
        if (gr && style && gr->GraphicType() == rvgtMetafile && MetafilePixelsPerInch > 0) {
            w = RVRoundToInteger(style->StandardPixelsToPixels(w, static_cast<float>(MetafilePixelsPerInch)));
            h = RVRoundToInteger(style->StandardPixelsToPixels(h, static_cast<float>(MetafilePixelsPerInch)));
        }
        // For a page part only the width has to match. With a bitmap of 100 x 50 and a picture of
        // 400 x 300, a whole picture makes the bitmap 400 x 300, while a part makes it 400 x 50.
        const bool fits = Bkgnd->Width() == w && (PartIndex >= 0 || Bkgnd->Height() == h);
        // With a background colour the bitmap keeps the caller's size; it is cleared below and the
        // picture is stretched to fit. Empty sizes are left out, so the bitmap is never shrunk to
        // nothing.
        if (BackgroundColor == 0 && !fits && w > 0 && (PartIndex >= 0 || h > 0)) {
            std::unique_ptr<fmx::TBitmap> kept;
            // What was already in the bitmap shows through a transparent picture, so it is set
            // aside before the resize and drawn back, stretched to the new size. Under an opaque
            // picture white is enough.
            if (!Bkgnd->IsEmpty() && RVGetGraphicHandler()->IsTransparent(gr)) {
                kept = std::make_unique<fmx::TBitmap>();
                kept->Assign(Bkgnd);
            }
            Bkgnd->SetSize(w, PartIndex < 0 ? h : Bkgnd->Height());
            if (kept) {
                fmx::TCanvas* c = Bkgnd->Canvas();
                if (c->BeginScene()) {
                    c->DrawBitmap(*kept, fmx::TRectF{0, 0, float(kept->Width()), float(kept->Height())},
                        fmx::TRectF{0, 0, float(Bkgnd->Width()), float(Bkgnd->Height())}, 1.0f, false);
                    c->EndScene();
                }
            } else {
                Bkgnd->Clear(rvclWhite);
            }
        }
        // The colour replaces whatever the bitmap held. Without one, a bitmap that already fits
        // keeps its content beneath the picture.
        if (BackgroundColor != 0) Bkgnd->Clear(BackgroundColor);
        if (gr && !Bkgnd->IsEmpty()) {
            fmx::TCanvas* c = Bkgnd->Canvas();
            if (c->BeginScene()) {
                // The last argument asks for fast drawing, so it is the opposite of the smoothing
                // flag.
                gr->Draw(c, fmx::TRectF{0, 0, float(Bkgnd->Width()), float(Bkgnd->Height())}, 1.0f, !FSmoothScaling);
                c->EndScene();
            }
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return true;
}

// ---------------------------------------------------------------- export

namespace {

// Holds the picture for one export and lets it go again, also when the export raises.
class TTemporaryGraphic {
public:
    // The picture is fetched in the body on purpose. FWasActive is declared after FGraphic, so
    // fetching it in the initializer list would let the default false overwrite the value that
    // GetGraphicTemporary had just stored.
    explicit TTemporaryGraphic(TRVGraphicHolder* Holder) : FHolder(Holder) { FGraphic = Holder->GetGraphicTemporary(FWasActive); }
    // Runs on early returns as well, which the exports below rely on.
    ~TTemporaryGraphic() { FHolder->FinalizeGetGraphicTemporary(FWasActive); }
    // A copy would finalize the same picture twice, so copying and assigning are ruled out.
    TTemporaryGraphic(const TTemporaryGraphic&) = delete;
    TTemporaryGraphic& operator=(const TTemporaryGraphic&) = delete;
    // Can be null for an item without a picture; callers test it before use or pass it on to code
    // that writes the picture.
    TRVGraphicFM* Get() const { return FGraphic; }

private:
    TRVGraphicHolder* FHolder;
    TRVGraphicFM* FGraphic = nullptr;
    bool FWasActive = false;
};

}  // namespace

void TRVGraphicItemInfo::GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS,
    TRVHTMLSavingData* SavingData, bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) {
    TRVRectItemInfo::GetCSS(ARVData, NoPadding, CSS, SavingData, NoVAlign, ANoHTMLImageSize, NoColor);
    if (!FSmoothScaling) {
        // The base class may have written rules already, and the space keeps this one apart from
        // them.
        if (!CSS.empty()) CSS += ' ';
        CSS += "image-rendering : pixelated;";
    }
}

TRVUnicodeString TRVGraphicItemInfo::MissingLocationFrom(const TRVUnicodeString& Path) const {
    // A file named by its full path is referred to from the saved file's folder; a relative name
    // (read without a base folder) or a network address stays as the document named it.
    const TRVUnicodeString& loc = MissingPictureLocation;
    // A leading slash or backslash, or a colon as the second character, makes a full path:
    // C:\pics\a.png does, pics/a.png does not. The test for emptiness comes first, so the first
    // character is never read from an empty string.
    const bool fullPath = !loc.empty() && (loc[0] == u'/' || loc[0] == u'\\' || (loc.size() >= 2 && loc[1] == u':'));
    // Without the saved file's path there is nothing to be relative to, and the location is
    // returned unchanged.
    if (!fullPath || Path.empty() || RVIsRemoteLocation(loc)) return loc;
    return RVExtractRelativePath(Path, loc);
}

void TRVGraphicItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)AText;
    if (!ARVData || !SavingData) return;
    TTemporaryGraphic gr(GraphicHolder.get());
    TRVUnicodeString location;
    bool doDefault = true;
    // The document's handler comes first. If it clears doDefault, its location is final, even when
    // empty, and in that case no tag is written.
    if (TRVDataRootEvents* events = RVAbsoluteRootEvents(ARVData))
        events->HTMLSaveImage(ARVData, ItemNo, SavingData->Path, SavingData->CurrentFileColor, location, doDefault);
    if (doDefault) {
        // The order matters. A known missing file goes before the picture, because the picture
        // held then is only a placeholder. Next comes the item's own file name, if the options ask
        // for it, and only then is the picture itself saved.
        if (!MissingPictureLocation.empty()) {
            location = MissingLocationFrom(SavingData->Path);
        } else if (!ImageFileName.empty() && SavingData->ImageOptions.Contains(rvhtmlsioUseItemImageFileNames)) {
            location = RVExtractRelativePath(SavingData->Path, ImageFileName);
        } else if (gr.Get()) {
            location = ARVData->DoSavePicture(rvsfHTML, ARVData, ItemNo, SavingData->ImagesPrefix, SavingData->Path,
                SavingData->ImgSaveNo, SavingData->ImageOptions.Contains(rvhtmlsioOverrideImages),
                SavingData->ImageOptions.Contains(rvhtmlsioInlineImages),
                BackgroundColor != 0 ? BackgroundColor : SavingData->CurrentFileColor, gr.Get(), false);
        }
    }
    // A tag without a source would be useless, so an item with no picture and no location leaves
    // no trace in the page.
    if (location.empty()) return;
    TRVAnsiString tag;
    GetHTMLImageTag(ARVData, ItemNo, tag, SavingData, NoHTMLImageSize, Alt, location);
    RVWriteAnsiString(Stream, tag);
}

void TRVGraphicItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)AText;
    S.clear();
    // The result is finished Markdown; encoding it again would escape its brackets and break the
    // link.
    ShouldEncode = false;
    if (!ARVData || !SavingData) return;
    TTemporaryGraphic gr(GraphicHolder.get());
    TRVUnicodeString location;
    // The same order of choices as in SaveToHTML, but with no handler asked first and with white
    // as the background.
    if (!MissingPictureLocation.empty()) {
        location = MissingLocationFrom(SavingData->Path);
    } else if (!ImageFileName.empty() && SavingData->Options.Contains(rvmdsoUseItemImageFileNames)) {
        location = RVExtractRelativePath(SavingData->Path, ImageFileName);
    } else if (gr.Get()) {
        // The location is not given ChangeSpaces here: GetImageStr percent-encodes it, which
        // turns every blank into %20 and would turn the placeholder into a broken "%01".
        location = ARVData->DoSavePicture(rvsfMarkdown, ARVData, ItemNo, SavingData->imgSavePrefix, SavingData->Path,
            SavingData->imgSaveNo, SavingData->Options.Contains(rvmdsoOverrideImages),
            SavingData->Options.Contains(rvmdsoInlineImages), rvclWhite, gr.Get(), false);
    }
    // Written even when the location is empty, unlike in HTML, so Alt and Hint are not lost.
    // Backslashes become slashes because the location serves as a link target.
    S = TRVMarkdownSavingData::GetImageStr(RVConvertBackslashesToSlashes(location), Alt, Hint);
}

void TRVGraphicItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)HiddenParent;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !SavingData) return;
    TTemporaryGraphic gr(GraphicHolder.get());
    // Nothing has been counted or registered yet, so an empty item leaves the numbering of images
    // and drawings untouched.
    if (!gr.Get()) return;
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    handler->PrepareGraphic(gr.Get());
    TRVGraphicFM* stored = gr.Get();
    std::unique_ptr<TRVGraphicFM> converted;
    // Bitmaps and icons are stored as PNG. When no conversion is possible, the original picture is
    // stored with its own extension. The converted picture is owned here and has to live until the
    // drawing has been written.
    if (stored->GraphicType() == rvgtBitmap && handler->IsPngClassAssigned()) {
        converted = handler->GraphicToPng(stored);
    } else if (stored->GraphicType() == rvgtIcon) {
        converted = handler->IconToPng(stored);
    }
    if (converted) {
        converted->SetGraphicType(rvgtPNG);
        stored = converted.get();
    }
    // A set size is already in style units; otherwise the pixel size of the stored picture is
    // converted. Both go into the drawing in EMU.
    const TRVStyleLength w = ImageWidth >= 1 ? ImageWidth : style->StandardPixelsToUnits(stored->Width());
    const TRVStyleLength h = ImageHeight >= 1 ? ImageHeight : style->StandardPixelsToUnits(stored->Height());
    // ImageIndex names the file and DrawingIndex numbers the drawing. Both rise before use: with
    // ImageIndex at 4, a PNG becomes img5.png.
    ++SavingData->ImageIndex;
    ++SavingData->DrawingIndex;
    const String fileName = u"img" + rtl::IntToStr(SavingData->ImageIndex) + u"." + handler->GetGraphicExt(stored);
    TRVStringList* images = SavingData->CurCatalog()->Images();
    images->Add(fileName);
    SavingData->AddGraphic(stored, rtl::ToUTF8(fileName));
    // Built from the count after the name was added, so the first image of a catalog gets prId1.
    // Adding the name later would shift each id by one.
    const TRVAnsiString relId = "prId" + std::to_string(images->Count());
    TRVObjectExportProperties props;
    props.Id = rtl::IntToStr(SavingData->DrawingIndex);
    props.Name = u"Pic " + rtl::IntToStr(SavingData->DrawingIndex);
    ARVData->GetObjectPropertiesForSaving(ItemNo, rvsfDocX, props);
    // The document may have changed Id, so the counter continues from the number that was really
    // used. The text must therefore still be a whole number, or the conversion raises.
    SavingData->DrawingIndex = rtl::StrToInt(props.Id);
    // The height is passed before the width.
    RVWriteOOXMLDrawing(Stream, RVEncodeOOXMLAttr(fileName), relId, stored->GraphicType() == rvgtSVG, BackgroundColor,
        style->GetAsEMU(BorderWidth), SavingData->DrawingIndex, style->GetAsEMU(OuterHSpacing),
        style->GetAsEMU(OuterVSpacing), VAlign, style->GetAsEMU(h), style->GetAsEMU(w), props.Name, Alt);
}

TRVRawByteString TRVGraphicItemInfo::GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData) {
    (void)ItemNo; (void)SavingData;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // A run border needs both a width and a colour, and colour 0 counts as none. The empty result
    // adds nothing to the run.
    if (!style || BorderWidth <= 0 || BorderColor == 0) return {};
    // The width is counted in eighths of a point, and a point has 12700 EMU: a border of 19050 EMU
    // is 1.5 points and gives 19050 * 8 / 12700 = 12. The spacing on the next line is in whole
    // points.
    const Integer sz = RVRoundToInteger(static_cast<long double>(style->GetAsEMU(BorderWidth)) * 8 / 12700);
    const Integer space = RVRoundToInteger(style->GetAsPoints(Spacing));
    return "<w:bdr w:val=\"single\" w:sz=\"" + std::to_string(sz) + "\" w:space=\"" + std::to_string(space) +
           "\" w:color=\"" + RVGetOOXMLColor(BorderColor, true) + "\"/>";
}

void TRVGraphicItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ALevel;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    TTemporaryGraphic gr(GraphicHolder.get());
    // The hidden group, the border group and the shape are opened in this order and closed in the
    // reverse order at the end, so each brace written under a condition needs its partner under
    // the same condition.
    const bool hidden = HiddenParent || Hidden;
    const bool border = BorderWidth > 0 && BorderColor != 0;
    if (hidden) RVWriteAnsiString(Stream, "{\\v");
    if (border) {
        // The index is found only if FillRTFTables added the colour before the document's text is
        // written. Without tables, index 0 is used.
        const Integer color = SavingData && SavingData->RTFTables ? SavingData->RTFTables->GetColorIndex(BorderColor) : 0;
        RVWriteAnsiString(Stream, "{\\chbrdr\\brdrs\\brdrw" + std::to_string(style->GetAsTwips(BorderWidth)) + "\\brsp" +
                                      std::to_string(style->GetAsTwips(Spacing)) + "\\brdrcf" + std::to_string(color));
    }
    Integer id = 0;
    const bool hasId = ARVData->GetRTFObjectId(ItemNo, id);
    TRVDataRootProperties* props = RootPropsOf(ARVData);
    // A picture floating at a side of the text is a shape aligned to that side of the column,
    // with the text wrapped around it, the spacing around it and the picture as its picture
    // property. Its rectangle stands against that side of the column the document is written in
    // (programs that read shapes place them by their rectangles; the column of a text box is not
    // known, and a picture there stands at its left edge), and the picture once more as the
    // shape's result, for readers that know no shapes. This program's reader floats it.
    const bool floating = VAlign == rvvaLeft || VAlign == rvvaRight;
    const TRVRTFOptions options = props ? props->RTFOptions : TRVRTFOptions{rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};
    if (floating) {
        Int64 w = 0, h = 0;
        // The size goes into the shape's rectangle and is compared with the column width, so both
        // have to be in twips.
        RVGetRTFPictureGoalSize(style, gr.Get(), ImageWidth, ImageHeight, FAnimator, w, h);
        auto prop = [](const char* Name, Int64 Value) {
            return "{\\sp{\\sn " + TRVAnsiString(Name) + "}{\\sv " + RVIntToStrA(Value) + "}}";
        };
        const bool inBox = DocType == rvrtfdtTextBox || DocType == rvrtfdtSidenote;
        // In a text box or a sidenote the column counts as 0, which makes the left edge 0 on the
        // next line.
        const Int64 column = SavingData && !inBox ? SavingData->Column.WidthTw : 0;
        // A picture 3000 wide at the right of a column of 9000 gets left 6000 and right 9000. One
        // wider than the column starts at 0 instead of at a negative position.
        const Int64 left = VAlign == rvvaRight && column > w ? column - w : 0;
        const Int64 hSpacing = style->GetAsEMU(OuterHSpacing), vSpacing = style->GetAsEMU(OuterVSpacing);
        // The text ends with the value of the pib property still open, so that the picture written
        // next becomes that value. Four groups are open at this point: shp, shpinst, sp and sv.
        RVWriteAnsiString(Stream, "{\\shp{\\*\\shpinst\\shpleft" + RVIntToStrA(left) + "\\shptop0\\shpright" +
                                      RVIntToStrA(left + w) + "\\shpbottom" + RVIntToStrA(h) +
                                      "\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr2\\shpwrk0" +
                                      prop("shapeType", 75) + prop("posh", VAlign == rvvaLeft ? 1 : 3) +
                                      prop("posrelh", 2) + prop("posrelv", 2) + prop("dxWrapDistLeft", hSpacing) +
                                      prop("dyWrapDistTop", vSpacing) + prop("dxWrapDistRight", hSpacing) +
                                      prop("dyWrapDistBottom", vSpacing) + "{\\sp{\\sn pib}{\\sv ");
    }
    RVWriteRTFPicture(Stream, style, gr.Get(), ImageWidth, ImageHeight, options, FAnimator, hasId, id);
    if (floating) {
        // The three braces close sv, sp and shpinst; shp stays open for the result. The two braces
        // after the second picture then close shprslt and shp.
        RVWriteAnsiString(Stream, "}}}{\\shprslt ");
        RVWriteRTFPicture(Stream, style, gr.Get(), ImageWidth, ImageHeight, options, FAnimator, hasId, id);
        RVWriteAnsiString(Stream, "}}");
    }
    if (border) RVWriteAnsiString(Stream, "}");
    if (hidden) RVWriteAnsiString(Stream, "}");
}

void TRVGraphicItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    (void)ListOverrideCountList; (void)ARVData;
    // The condition is the same as for the border in SaveRTF. If the two differed, SaveRTF would
    // ask for the index of a colour that was never added.
    if (RTFTables && BorderWidth > 0 && BorderColor != 0) RTFTables->AddColor(BorderColor);
}

// ---------------------------------------------------------------- TRVHotGraphicItemInfo

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* ARVData) : TRVGraphicItemInfo(ARVData) {
    // Has to follow the base constructor, whose Init has just set rvsPicture.
    StyleNo = rvsHotPicture;
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* ARVData, TRVGraphicFM* AImage, TRVVAlign AVAlign)
    : TRVGraphicItemInfo(ARVData, AImage, AVAlign) {
    StyleNo = rvsHotPicture;
}

// What sets a hot picture apart in use: it acts as a link and can take the focus. Other questions
// get the answers of an ordinary picture.
bool TRVHotGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpJump: case rvbpAllowsFocus: case rvbpXORFocus: return true;
    default: return TRVGraphicItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

// The jump itself belongs to the formatted document of the viewer, which raises it for the item's
// jump number; a document that is not formatted has no jumps.
void TRVHotGraphicItemInfo::Execute(TCustomRVData* ARVData) { (void)ARVData; }

// ---------------------------------------------------------------- start-up

RTL_STARTUP_CODE void fmxRVItemGraphicInitialization() {
    // The built-in classes are set in any case. The factory is only looked up, not created, and
    // its entries are filled only where they are still empty, so a class that was chosen earlier
    // stays in force.
    TRVBuiltInItemClasses& b = RVBuiltInItemClasses();
    b.Graphic = RVItemClassOf<TRVGraphicItemInfo>();
    b.HotGraphic = RVItemClassOf<TRVHotGraphicItemInfo>();
    if (TRVItemFactory* f = RVGetExistingItemFactory()) {
        if (!f->GraphicItemClass) f->GraphicItemClass = b.Graphic;
        if (!f->HotGraphicItemClass) f->HotGraphicItemClass = b.HotGraphic;
    }
}
