// The viewer control's selection, search, hit-testing, coordinate conversion and scrolling to a
// draw item. Nearly everything forwards to the root document; the control adds the arguments it
// owns (the search flags, the hit-test options, the code page of 8-bit text).
#include <algorithm>

#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRVDataRootPropsEx.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace {

// The code page 8-bit text of the control is read and written in: the style sheet's default
// one, or the system's without a style sheet.
TRVCodePage StyleCodePage(const TRVStyle* Style) { return Style ? Style->DefCodePage() : 0; }

}  // namespace

// ---------------------------------------------------------------- selection

void TCustomRodoVuda::Deselect() { RVData->Deselect(nullptr, true); }

void TCustomRodoVuda::SelectAll() { RVData->SelectAll(); }

void TCustomRodoVuda::SelectWordAt(float X, float Y) { RVData->SelectWordAt(X, Y, false); }

bool TCustomRodoVuda::SelectControl(fmx::TControl* Actrl) { return RVData->SelectControl(Actrl); }

bool TCustomRodoVuda::SelectionExists() { return RVData->SelectionExists(true, true); }

void TCustomRodoVuda::GetSelectionBounds(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
    Integer& EndItemOffs, bool Normalize) {
    RVData->GetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, Normalize);
}

void TCustomRodoVuda::SetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
    Integer EndItemOffs) {
    RVData->SetSelectionBounds(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
}

fmx::TRectF TCustomRodoVuda::GetSelectionRect() { return RVData->GetClientSelectionRect(); }

TRVGraphicFM* TCustomRodoVuda::GetSelectedImage() { return RVData->GetSelectedImage(); }

TRVUnicodeString TCustomRodoVuda::GetSelTextW() { return RVData->GetSelTextW(false); }

TRVAnsiString TCustomRodoVuda::GetSelTextA() { return RVData->GetSelTextA(); }

// ---------------------------------------------------------------- search

bool TCustomRodoVuda::SearchTextW(const TRVUnicodeString& s, TRVSearchOptions SrchOptions) {
    return RVData->SearchText(SrchOptions.Contains(rvsroDown), SrchOptions.Contains(rvsroMatchCase),
        SrchOptions.Contains(rvsroWholeWord), SrchOptions.Contains(rvsroFromStart),
        SrchOptions.Contains(rvsroMultiItem), SrchOptions.Contains(rvsroSmartStart),
        SrchOptions.Contains(rvsroFromStored), s, -1);
}

bool TCustomRodoVuda::SearchTextA(const TRVAnsiString& s, TRVSearchOptions SrchOptions) {
    return SearchTextW(RVAnsiToUnicode(StyleCodePage(FStyle), s), SrchOptions);
}

void TCustomRodoVuda::StoreSearchResult(TCustomRVData* ARVData, Integer StartItemNo, Integer StartItemOffs,
    Integer EndItemNo, Integer EndItemOffs, bool Invert) {
    if (!ARVData) return;
    if (TRVDataRootProperties* props = RootProperties())
        props->StoreSearchResult(ARVData->GetSourceRVData(), StartItemNo, StartItemOffs, EndItemNo, EndItemOffs,
            Invert);
}

// ---------------------------------------------------------------- hit-testing and words

bool TCustomRodoVuda::GetItemAt(float X, float Y, TCustomRVFormattedData*& ARVData, Integer& ItemNo,
    Integer& OffsetInItem, bool Strict) {
    ARVData = nullptr;
    ItemNo = -1;
    OffsetInItem = 0;
    bool inOwner = false;
    RVData->GetItemAtEx(X, Y, ARVData, ItemNo, OffsetInItem, Strict, false, inOwner, false, true);
    return ItemNo != -1;
}

void TCustomRodoVuda::GetWordAt(float X, float Y, TCustomRVFormattedData*& ARVData, Integer& AItemNo,
    TRVUnicodeString& AWord) {
    AWord.clear();
    RVData->GetWordAt(X, Y, ARVData, AItemNo, AWord);
}

TRVUnicodeString TCustomRodoVuda::GetWordAt(float X, float Y) {
    TCustomRVFormattedData* data = nullptr;
    Integer itemNo = -1;
    TRVUnicodeString word;
    GetWordAt(X, Y, data, itemNo, word);
    return word;
}

TRVAnsiString TCustomRodoVuda::GetWordAtA(float X, float Y) {
    return RVUnicodeToAnsi(StyleCodePage(FStyle), GetWordAt(X, Y));
}

bool TCustomRodoVuda::GetItemCoords(Integer ItemNo, TRVCoord& ALeft, TRVCoord& ATop) {
    return RVData->GetItemCoords(ItemNo, ALeft, ATop);
}

bool TCustomRodoVuda::GetItemClientCoords(Integer ItemNo, TRVCoord& ALeft, TRVCoord& ATop) {
    return RVData->GetItemClientCoords(ItemNo, ALeft, ATop);
}

bool TCustomRodoVuda::GetItemCoordsEx(TCustomRVFormattedData* ARVData, Integer ItemNo, Integer Part,
    bool AllowFloating, fmx::TRectF& R) {
    if (!ARVData) return false;
    return ARVData->GetItemCoordsAbsRoot(ItemNo, Part, R, AllowFloating);
}

Integer TCustomRodoVuda::GetLineNo(Integer ItemNo, Integer ItemOffs) { return RVData->GetLineNo(ItemNo, ItemOffs); }

// ---------------------------------------------------------------- coordinates

fmx::TPointF TCustomRodoVuda::ClientToDocument(const fmx::TPointF& APoint) {
    TRVCoord left = 0, top = 0;
    RVData->GetOriginEx(left, top);
    return {APoint.X - left + RVData->GetHOffs(), APoint.Y - top + RVData->GetVOffs()};
}

fmx::TPointF TCustomRodoVuda::DocumentToClient(const fmx::TPointF& APoint) {
    TRVCoord left = 0, top = 0;
    RVData->GetOriginEx(left, top);
    return {APoint.X + left - RVData->GetHOffs(), APoint.Y + top - RVData->GetVOffs()};
}

// ---------------------------------------------------------------- display

void TCustomRodoVuda::FullInvalidate() { RepaintControl(true); }

void TCustomRodoVuda::ClearSoftPageBreaks() {
    if (RVData->ClearSoftPageBreaks()) FullInvalidate();
}

void TCustomRodoVuda::ScrollToDrawItem(TCustomRVFormattedData* ARVData, Integer DrawItemNo, bool ToCenter,
    bool SmoothScroll) {
    // A document or draw item that is not there (a stale number after an edit) scrolls nowhere.
    if (!ARVData || !ARVData->DrawItems || DrawItemNo < 0 || DrawItemNo >= ARVData->DrawItems->Count()) return;
    TRVDrawLines& items = *ARVData->DrawItems;
    // The draw item's box on the absolute root's screen.
    auto screenRect = [&](Integer No) {
        const TRVDrawLineInfo* di = items.Get(No);
        const TRVCoord top = ARVData->GetTransformedDItemTop(No);
        fmx::TRectF r{di->Left, top, di->Left + di->Width, top + di->Height};
        ARVData->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
        return r;
    };
    if (ToCenter) {
        const fmx::TRectF r = screenRect(DrawItemNo);
        ScrollToPosition((r.Top + r.Bottom - ClientHeight()) / 2, SmoothScroll);
        return;
    }
    // The line: from the nearest draw item at or before DrawItemNo that starts one, up to the
    // draw item before the next one that does.
    Integer first = DrawItemNo;
    while (first > 0 && !items.Get(first)->FromNewLine) --first;
    Integer last = DrawItemNo;
    while (last + 1 < items.Count() && !items.Get(last + 1)->FromNewLine) ++last;
    TRVCoord lineTop = screenRect(first).Top;
    for (Integer i = first + 1; i <= last; ++i) lineTop = std::min(lineTop, screenRect(i).Top);
    ScrollToPosition(lineTop + 1, SmoothScroll);
}
