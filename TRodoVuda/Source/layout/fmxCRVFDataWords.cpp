// Words and items under a point: which item, offset and word of a formatted document lie
// under a point, descending into the documents nested in items (table cells) until the
// innermost one; the coordinates of an item's draw items; moving a position to a word bound.
#include <algorithm>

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

bool TCustomRVFormattedData::GetItemCoordsAbsRoot(Integer ItemNo, Integer Part, fmx::TRectF& R, bool AllowFloating) {
    Integer first = -1;
    Item2FirstDrawItem(ItemNo, first);
    if (first < 0 || Part < 0) return false;
    const Integer dno = first + Part;
    if (dno >= DrawItems->Count()) return false;
    TRVDrawLineInfo* dli = DrawItems->Get(dno);
    if (dli->ItemNo != ItemNo) return false;
    if (AllowFloating) {
        R.Left = dli->GetObjectLeft();
        R.Top = GetTransformedDItemObjectTop(dno);
        R.Right = R.Left + dli->GetObjectWidth();
        R.Bottom = R.Top + dli->GetObjectHeight();
    } else {
        R.Left = dli->Left;
        R.Top = GetTransformedDItemTop(dno);
        R.Right = R.Left + dli->Width;
        R.Bottom = R.Top + dli->Height;
    }
    RotateRectFromDocToScreen(R, rvtrbAbsRoot);
    return true;
}

// ================================================================ points

namespace {

// The document nested in item ItemNo of Doc at the point (X, Y) of Doc (ReturnClosest: the
// closest one when the point is in none), or null. The point moves into the nested document's
// coordinates: from Doc's origin to the nested one's, plus its extra vertical offset.
TCustomRVFormattedData* SubDocumentAt(TCustomRVFormattedData& Doc, Integer ItemNo, TRVCoord& X, TRVCoord& Y,
    bool ReturnClosest) {
    TRVCoord left = 0, top = 0;
    if (!Doc.GetItemCoords(ItemNo, left, top)) return nullptr;
    auto* sub =
        dynamic_cast<TCustomRVFormattedData*>(Doc.GetItem(ItemNo)->GetSubRVDataAt(X - left, Y - top, ReturnClosest));
    if (!sub || sub == &Doc) return nullptr;
    TRVCoord subLeft = 0, subTop = 0, ownLeft = 0, ownTop = 0;
    sub->GetOriginEx(subLeft, subTop);
    Doc.GetOriginEx(ownLeft, ownTop);
    X += ownLeft - subLeft;
    Y += ownTop - subTop + sub->GetRVDataExtraVOffs();
    return sub;
}

}  // namespace

bool TCustomRVFormattedData::FindWordAt_(TRVUnicodeString& Word, TRVCoord X, TRVCoord Y, Integer& StyleNo,
    Integer& ItemNo, Integer& Offs, TCustomRVFormattedData*& RVData, bool CoordRelativeToControl) {
    RVData = this;
    Word.clear();
    RotateCoordsFromScreenToDoc(X, Y, false, !CoordRelativeToControl);
    Integer dno = -1, doffs = -1;
    FindDrawItemForSel(X, Y, dno, doffs, true, false, true, false);
    if (dno < 0) return false;
    DrawItem2Item(dno, doffs, ItemNo, Offs);
    if (ItemNo < 0) return false;
    if (TCustomRVFormattedData* sub = SubDocumentAt(*this, ItemNo, X, Y, false))
        return sub->FindWordAt_(Word, X, Y, StyleNo, ItemNo, Offs, RVData, false);
    RVData = this;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    const TRVUnicodeString& s = GetItemTextW(ItemNo);
    StyleNo = item->StyleNo;
    if (item->StyleNo < 0) {
        Word = s;
        return true;
    }
    const Integer len = static_cast<Integer>(s.size());
    // The position becomes the character after it (the last one after the end of the text);
    // empty text keeps its only position, 1.
    Offs = std::clamp(Offs, Integer(1), std::max(len, Integer(1)));
    if (len == 0 || IsDelimiterAt(s, Offs)) return true;
    while (Offs > 1 && !IsDelimiterAt(s, Offs - 1)) --Offs;
    Integer wordLen = 1;
    while (Offs + wordLen <= len && !IsDelimiterAt(s, Offs + wordLen)) ++wordLen;
    Word = s.substr(Offs - 1, wordLen);
    return true;
}

bool TCustomRVFormattedData::FindWordAt(TRVUnicodeString& Word, TRVCoord X, TRVCoord Y, Integer& StyleNo,
    Integer& ItemNo, Integer& Offs, TCustomRVFormattedData*& RVData, bool LocalCoord) {
    if (!LocalCoord) {
        TRVCoord left = 0, top = 0;
        GetOriginEx(left, top);
        X -= left;
        Y -= top;
    }
    X += GetHOffs();
    Y += GetVOffs();
    return FindWordAt_(Word, X, Y, StyleNo, ItemNo, Offs, RVData, true);
}

void TCustomRVFormattedData::GetWordAt(TRVCoord X, TRVCoord Y, TCustomRVFormattedData*& RVData, Integer& ItemNo,
    TRVUnicodeString& Word) {
    Integer styleNo = 0, offs = 0;
    if (!FindWordAt(Word, X, Y, styleNo, ItemNo, offs, RVData, false)) {
        ItemNo = -1;
        Word.clear();
    }
}

void TCustomRVFormattedData::GetItemAtEx(TRVCoord X, TRVCoord Y, TCustomRVFormattedData*& RVData, Integer& ItemNo,
    Integer& OffsetInItem, bool FStrict, bool ClosestSubRVData, bool& InSubRVDataOwnerItem, bool IgnoreFloating,
    bool CoordRelativeToControl) {
    InSubRVDataOwnerItem = false;
    RVData = this;
    ItemNo = -1;
    RotateCoordsFromScreenToDoc(X, Y, false, !CoordRelativeToControl);
    Integer dno = -1, doffs = -1;
    FindDrawItemForSel(X, Y, dno, doffs, FStrict, IgnoreFloating, true, false);
    if (dno < 0) return;
    DrawItem2Item(dno, doffs, ItemNo, OffsetInItem);
    if (ItemNo < 0) return;
    if (TCustomRVFormattedData* sub = SubDocumentAt(*this, ItemNo, X, Y, ClosestSubRVData)) {
        sub->GetItemAtEx(X, Y, RVData, ItemNo, OffsetInItem, FStrict, ClosestSubRVData, InSubRVDataOwnerItem,
            IgnoreFloating, false);
        return;
    }
    RVData = this;
    InSubRVDataOwnerItem = GetItem(ItemNo)->GetBoolValue(rvbpHasSubRVData);
}
