// Floating boxes: positioning the box of a floating item beside or below the boxes placed
// before it, and placing a box at once when it is the first thing on its line.
#include "layout/fmxCRVFData.h"

#include "document/fmxRVItemRects.h"

void TCustomRVFormattedData::PlaceFloatingDrawItem(TRVFormattingState& State, const TRVScreenAndDevice& SaD,
    TRVCoord& Y, Integer DrawItemNo) {
    if (DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return;
    auto* box = dynamic_cast<TRVFloatingDrawLineInfo*>(DrawItems->Get(DrawItemNo));
    if (!box) return;
    TRVFloatingDrawItems* floats = State.GetFloats();
    TCustomRVItemInfo* item = GetItem(box->ItemNo);

    box->FloatTop = Y;
    auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
    box->FloatType = rect && rect->VAlign == rvvaRight ? rvdifRight : rvdifLeft;

    TRVCoord width = 0, height = 0;
    if (auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item)) {
        TRVStyle* style = GetRVStyle();
        const float ppi = GetPixelsPerInch();
        if (GetFlags().Contains(rvflPrinting)) {
            width = nonText->GetWidthEx(style, &SaD, State.MinLineWidth, ppi);
            height = nonText->GetHeightEx(style, &SaD, State.MinLineWidth, ppi);
        } else {
            width = nonText->GetWidth(style, State.MinLineWidth, ppi);
            height = nonText->GetHeight(style, State.MinLineWidth, ppi);
        }
    }
    box->FloatWidth = width;
    box->FloatHeight = height;

    // Down past the earlier boxes until a strip as wide as the box is free. Boxes that end
    // above are only skipped, not taken out of the list: later lines may still need them.
    box->FloatLeft = State.AreaLeft;
    TRVCoord strip = State.AreaRight - State.AreaLeft;
    const bool pageBreak = item->PageBreakBefore();
    floats->AdjustLineSize(State.AreaLeft, box->FloatWidth, State.AreaRight, box->FloatTop, box->FloatLeft, strip,
        false, item->ClearLeft() || pageBreak, item->ClearRight() || pageBreak, State.ClearIgnore());

    Y = box->FloatTop;
    if (box->FloatType == rvdifRight) box->FloatLeft = box->FloatLeft + strip - box->FloatWidth;

    floats->Add(box);
    State.GetClearIgnore()->Add(box);
}

void TCustomRVFormattedData::FinishLine_PositionFloatingBox(Integer DrawItemNo, TRVCoord AnchorY,
    TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    TRVCoord y = AnchorY;
    PlaceFloatingDrawItem(State, SaD, y, DrawItemNo);
}

void TCustomRVFormattedData::FormatItem_PlaceFloatAtLineTop(Integer ItemNo, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas) {
    const Integer current = State.DrawItemIndex;
    if (current < 0 || current >= DrawItems->Count()) return;
    TRVCoord y = State.LineTop;
    PlaceFloatingDrawItem(State, SaD, y, current);

    // The line so far holds only floating placeholders: it is narrowed beside the new box
    // (and moved down with them when the box leaves no room).
    TRVCoord lineTop = State.LineTop;
    const bool movedBefore = State.MovedByFloats;
    FormatItem_NarrowLine(ItemNo, lineTop, State, SaD, RVCanvas);
    const TRVCoord moved = lineTop - State.LineTop;
    State.LineTop = lineTop;
    // A line that boxes pushed down depends on the boxes above it: a partial reformat that
    // reaches the line above must format this line again rather than shift it.
    const bool pushed = movedBefore || RVCoordGreater(moved, 0);
    State.MovedByFloats = pushed;
    Integer first = current;
    while (first > 0 && !DrawItems->Get(first)->FromNewLine) --first;
    for (Integer i = first; i <= current; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        d->Left = State.LineLeft;
        d->Top += moved;
        if (pushed) d->FloatingAboveUsed = true;
    }
}
