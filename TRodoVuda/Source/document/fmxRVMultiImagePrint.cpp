/*
 * Cuts the image of a tall item into horizontal slices, kept in PartsList from top to bottom.
 * InitSplit makes one part for the whole image, CanSplitFirst judges whether the room left on the
 * starting page can take a first slice, and SplitAt shortens the last part and appends the
 * remainder as the new last part, so it can be repeated page after page. Offsets and image heights
 * are screen pixels; a part's Height is in device units and includes the border above and below
 * the slice.
 */
#include "document/fmxRVMultiImagePrint.h"

#include <cmath>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemRects.h"
#include "style/fmxRVStyle.h"

Integer RVPartIndexOf(const TRVMultiDrawItemPart* Part) {
    if (!Part || !Part->DrawItem) return -1;
    const auto& parts = Part->DrawItem->PartsList;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].get() == Part) return static_cast<Integer>(i);
    return -1;
}

Integer TRVMultiImagePrintInfo::MinHeight() const {
    Integer m = 0;
    if (!FItem || !FItem->GetExtraIntProperty(rvepMinHeightOnPage, m)) return 0;
    return m;
}

TRVCoord TRVMultiImagePrintInfo::BorderHeight(const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) const {
    TRVStyle* style = FRVData ? FRVData->GetRVStyle() : nullptr;
    // Without a style there is nothing to convert units with, so the item's own border value is
    // used as it is.
    if (!style) return static_cast<TRVCoord>(FItem->GetBorderHeight());
    return style->GetAsPixels(FItem->GetBorderHeight(), static_cast<float>(sad.ppiyScreen), MinLineWidth);
}

Integer TRVMultiImagePrintInfo::ImageHeight(const TRVScreenAndDevice& sad) const {
    TRVStyle* style = FRVData ? FRVData->GetRVStyle() : nullptr;
    return FItem->GetImageHeight(style, static_cast<float>(sad.ppiyScreen));
}

void TRVMultiImagePrintInfo::UpdateHeight(TRVImagePrintPart* Part, const TRVScreenAndDevice& sad, TRVCoord B) {
    // The border is counted twice, above and below. Call this again whenever ImgHeight changes, or
    // Height keeps the old size.
    Part->Height = RVScreenToDeviceY(sad, static_cast<TRVCoord>(Part->ImgHeight) + 2 * B);
}

TRVImagePrintPart* TRVMultiImagePrintInfo::AddPart(Integer ImgTop, Integer ImgHeight, const TRVScreenAndDevice& sad,
    TRVCoord B) {
    auto part = std::make_unique<TRVImagePrintPart>();
    part->DrawItem = this;
    part->ImgTop = ImgTop;
    part->ImgHeight = ImgHeight;
    UpdateHeight(part.get(), sad, B);
    PartsList.push_back(std::move(part));
    return static_cast<TRVImagePrintPart*>(PartsList.back().get());
}

bool TRVMultiImagePrintInfo::InitSplit(const TRVScreenAndDevice& sad, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
    (void)IgnorePageBreaks;
    if (MinHeight() == 0) return false;
    AddPart(0, ImageHeight(sad), sad, BorderHeight(sad, MinLineWidth));
    return true;
}

bool TRVMultiImagePrintInfo::CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice& sad, bool FirstOnPage,
    bool PageHasFootnotes, bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
    (void)FirstOnPage; (void)PageHasFootnotes; (void)FootnotesChangeHeight; (void)IgnorePageBreaks;
    const TRVCoord y = RVDeviceToScreenY(sad, Y);
    if (!RVCoordIsPositive(y)) return false;
    TRVStyle* style = FRVData ? FRVData->GetRVStyle() : nullptr;
    // An item that doesn't print through a bitmap has no image to slice.
    if (!FItem->GetBoolValueEx(rvbpPrintToBMP, style)) return false;
    const Integer m = MinHeight();
    if (m <= 0) return false;
    if (FItem->GetBoolValue(rvbpFloating)) return false;
    const TRVCoord b = BorderHeight(sad, MinLineWidth);
    if (RVCoordGreater(static_cast<TRVCoord>(m) + 2 * b, y)) return false;
    const TRVCoord h = static_cast<TRVCoord>(ImageHeight(sad));
    // With minimum 50, image 300 and border 2: room 200 leaves 100 for later pages, so a cut is
    // possible. Room 280 would leave 20, below the minimum, and the answer is false. Room 310
    // exceeds 304, so the whole item fits.
    if (RVCoordGreaterOrEqual(h - y, static_cast<TRVCoord>(m))) return true;
    return RVCoordGreater(y, h + 2 * b);
}

bool TRVMultiImagePrintInfo::SplitAt(TRVCoord Y, const TRVScreenAndDevice& sad, bool FirstOnPage,
    TRVNoteListOwner& FootnoteRVDataList, TRVCoord& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks,
    TRVCoord MinLineWidth) {
    (void)FirstOnPage; (void)FootnoteRVDataList; (void)MaxHeight; (void)FootnotesChangeHeight; (void)IgnorePageBreaks;
    const Integer m = MinHeight();
    // Tested before the parts are, so an item that InitSplit refused answers false here instead of
    // raising.
    if (m <= 0) return false;
    if (PartsList.empty()) throw ERodoVudaError("Internal printing error");
    TRVImagePrintPart* last = Part(static_cast<Integer>(PartsList.size()) - 1);
    if (!(m < last->ImgHeight)) return false;
    const TRVCoord b = BorderHeight(sad, MinLineWidth);
    // g is the image height that fits once both borders are taken off. Room for 204 pixels with
    // border 2 gives 200; a last part of 300 then becomes 200 at its old top and a new part of 100
    // starting 200 lower.
    const Integer g = RVRoundToInteger(static_cast<long double>(RVDeviceToScreenY(sad, Y)) - 2 * b);
    const Integer rest = last->ImgHeight - g;
    // Both pieces must reach the minimum; otherwise the parts are left untouched.
    if (rest < m || g < m) return false;
    last->ImgHeight = g;
    UpdateHeight(last, sad, b);
    const Integer top = last->ImgTop + g;
    AddPart(top, rest, sad, b);
    return true;
}
