// Positions: conversions between item positions (item, offset in the item) and draw-item
// positions (draw item, offset counted from the draw item's own first character), and the
// widening of a range of positions to whole lines. Offsets are caret offsets: 1..length+1 in
// text, 0 (before) and 1 (after) for other items; an empty text item whose style keeps an
// empty width has a second position, 2.
#include "layout/fmxCRVFData.h"

Integer TCustomRVFormattedData::GetOffsBeforeDrawItem(Integer DrawItemNo) {
    return GetItem(DrawItems->Get(DrawItemNo)->ItemNo)->StyleNo >= 0 ? 1 : 0;
}

Integer TCustomRVFormattedData::GetOffsAfterDrawItem(Integer DrawItemNo) {
    TRVDrawLineInfo* dli = DrawItems->Get(DrawItemNo);
    TCustomRVItemInfo* item = GetItem(dli->ItemNo);
    if (item->StyleNo < 0) return 1;
    if (dli->TextLength == 0) {
        TFontInfo* t = TextStyleOf(GetActualStyle(item));
        if (t && t->EmptyWidth() > 0) return 2;
    }
    return dli->TextLength + 1;
}

void TCustomRVFormattedData::DrawItem2Item(Integer DrawItemNo, Integer DrawItemOffs, Integer& ItemNo,
    Integer& ItemOffs) {
    if (DrawItemNo < 0 || !DrawItems || DrawItemNo >= DrawItems->Count()) {
        ItemNo = -1;
        return;
    }
    TRVDrawLineInfo* dli = DrawItems->Get(DrawItemNo);
    ItemNo = dli->ItemNo;
    if (ItemNo < 0 || ItemNo >= ItemCount()) {
        ItemNo = -1;
        return;
    }
    ItemOffs = GetItem(ItemNo)->StyleNo >= 0 ? DrawItemOffs + dli->Offs - 1 : DrawItemOffs;
}

void TCustomRVFormattedData::Item2DrawItem(Integer ItemNo, Integer ItemOffs, Integer& DrawItemNo,
    Integer& DrawItemOffs, TRVDrawItemPosition PosIfHidden) {
    DrawItemNo = -1;
    if (ItemNo < 0 || ItemNo >= ItemCount() || !DrawItems) return;
    const Integer count = DrawItems->Count();
    // A hidden item without a draw item stands for the nearest shown one, as the policy says.
    if (GetItem(ItemNo)->DrawItemNo < 0 && IsItemSkippedAsHidden(ItemNo)) {
        if (PosIfHidden == rvdpStrict) return;
        const Integer target = PosIfHidden == rvdpBetterAbove ? GetPrevNonHiddenItemNo(ItemNo)
                                                               : GetNextNonHiddenItemNo(ItemNo);
        if (target >= 0) {
            ItemOffs = target < ItemNo ? GetOffsAfterItem(target) : GetOffsBeforeItem(target);
            ItemNo = target;
        } else {
            // Nothing shown on the preferred side: the nearest shown item on the other.
            const Integer other = PosIfHidden == rvdpBetterAbove ? GetNextNonHiddenItemNo(ItemNo)
                                                                  : GetPrevNonHiddenItemNo(ItemNo);
            if (other < 0) return;
            ItemOffs = other < ItemNo ? GetOffsAfterItem(other) : GetOffsBeforeItem(other);
            ItemNo = other;
        }
    }
    const Integer first = GetItem(ItemNo)->DrawItemNo;
    if (first < 0 || first >= count) return;
    TRVDrawLineInfo* dli = DrawItems->Get(first);
    DrawItemNo = first;
    if (GetItem(ItemNo)->StyleNo < 0) {
        DrawItemOffs = ItemOffs - dli->Offs;
        return;
    }
    DrawItemOffs = ItemOffs - dli->Offs + 1;
    if (IsWideEmptyTextItem(ItemNo)) return;
    // The following draw items of the item: stop at the first that starts at or after the
    // offset while the one before it reaches the offset (a wrap boundary belongs to the end of
    // the earlier draw item).
    Integer j = first + 1;
    for (; j < count && DrawItems->Get(j)->ItemNo == ItemNo; ++j) {
        TRVDrawLineInfo* prev = DrawItems->Get(j - 1);
        if (DrawItems->Get(j)->Offs >= ItemOffs && prev->Offs + prev->TextLength >= ItemOffs) break;
    }
    // A space dropped at a wrap before the item's first shown character, or at the end of the
    // last line, is shown nowhere: the position is the nearest end of the draw item, never an
    // offset outside it.
    auto keepInside = [&]() {
        const Integer before = GetOffsBeforeDrawItem(DrawItemNo), after = GetOffsAfterDrawItem(DrawItemNo);
        if (DrawItemOffs < before) DrawItemOffs = before;
        if (DrawItemOffs > after) DrawItemOffs = after;
    };
    if (j >= count) {
        DrawItemNo = count - 1;
        DrawItemOffs = ItemOffs - DrawItems->Get(DrawItemNo)->Offs + 1;
        keepInside();
        return;
    }
    TRVDrawLineInfo* prev = DrawItems->Get(j - 1);
    DrawItemNo = j - 1;
    DrawItemOffs = ItemOffs - prev->Offs + 1;
    if (GetItem(prev->ItemNo)->StyleNo < 0) return;
    keepInside();
    if (prev->Offs + prev->TextLength < ItemOffs) {
        // A position that no draw item shows (a space dropped at a line end).
        TRVDrawLineInfo* next = DrawItems->Get(j);
        if (next->Offs > GetOffsBeforeDrawItem(j)) {
            DrawItemOffs = GetOffsAfterDrawItem(j - 1);
        } else {
            DrawItemNo = j;
            DrawItemOffs = next->Offs;
        }
    }
}

void TCustomRVFormattedData::Item2FirstDrawItem(Integer ItemNo, Integer& DrawItemNo) {
    DrawItemNo = -1;
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    Integer offs = 0;
    Item2DrawItem(ItemNo, GetOffsBeforeItem(ItemNo), DrawItemNo, offs, rvdpBetterBelow);
}

void TCustomRVFormattedData::Item2LastDrawItem(Integer ItemNo, Integer& DrawItemNo) {
    DrawItemNo = -1;
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    Integer offs = 0;
    Item2DrawItem(ItemNo, GetOffsAfterItem(ItemNo), DrawItemNo, offs, rvdpBetterBelow);
}

void TCustomRVFormattedData::ExpandToLines(Integer ItemNo1, Integer Offs1, Integer ItemNo2, Integer Offs2,
    Integer& DItemNo1, Integer& DItemNo2) {
    Integer offs = 0;
    Item2DrawItem(ItemNo1, Offs1, DItemNo1, offs, rvdpStrict);
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    // A start at a wrap boundary belongs to the line that begins there.
    if (DItemNo1 >= 0 && DItemNo1 + 1 < count) {
        TRVDrawLineInfo* next = DrawItems->Get(DItemNo1 + 1);
        if (next->ItemNo == DrawItems->Get(DItemNo1)->ItemNo && next->Offs == Offs1) ++DItemNo1;
    }
    Item2DrawItem(ItemNo2, Offs2, DItemNo2, offs, rvdpBetterAbove);
    if (DItemNo1 >= 0) {
        while (DItemNo1 > 0 && !DrawItems->Get(DItemNo1)->FromNewLine) --DItemNo1;
        if (GetItem(DrawItems->Get(DItemNo1)->ItemNo)->StyleNo == rvsListMarker && DItemNo1 + 1 < count) ++DItemNo1;
    }
    if (DItemNo2 >= 0)
        while (DItemNo2 + 1 < count && !DrawItems->Get(DItemNo2 + 1)->FromNewLine) ++DItemNo2;
}
