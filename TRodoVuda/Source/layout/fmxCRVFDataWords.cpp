// Words and items under a point: which item, offset and word of a formatted document lie
// under a point, descending into the documents nested in items (table cells) until the
// innermost one; the coordinates of an item's draw items; moving a position to a word bound.
#include "layout/fmxCRVFData.h"

// ================================================================ item coordinates

bool TCustomRVFormattedData::GetItemCoords(Integer ItemNo, TRVCoord& Left, TRVCoord& Top) {
    Integer dno = -1;
    Item2FirstDrawItem(ItemNo, dno);
    if (dno < 0) return false;
    Left = DrawItems->Get(dno)->Left;
    Top = GetTransformedDItemTop(dno);
    return true;
}

bool TCustomRVFormattedData::GetItemClientCoords(Integer ItemNo, TRVCoord& Left, TRVCoord& Top) {
    if (!GetItemCoords(ItemNo, Left, Top)) return false;
    Left -= GetHOffs();
    Top -= GetVOffs();
    return true;
}

// ================================================================ word bounds

void TCustomRVFormattedData::ShiftToWordBound(Integer& ItemNo, Integer& Offs) {
    if (ItemNo < 0 || ItemNo >= ItemCount() || GetItem(ItemNo)->StyleNo < 0 || IsSymbolCharset(ItemNo)) return;
    const TRVUnicodeString& s = GetItemTextW(ItemNo);
    const Integer len = static_cast<Integer>(s.size());
    if (Offs <= 1 || Offs > len || IsDelimiterAt(s, Offs)) return;
    Integer ws = Offs;  // the word's first character
    while (ws > 1 && !IsDelimiterAt(s, ws - 1)) --ws;
    Integer we = Offs;  // the offset after the word
    while (we <= len && !IsDelimiterAt(s, we)) ++we;
    Offs = (we - ws > 2 && Offs - ws < we - Offs - 1) ? ws : we;
}
