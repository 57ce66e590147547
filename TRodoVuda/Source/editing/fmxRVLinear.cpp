// Linear positions: conversions between one character offset counted over the whole document and
// (document, item, offset) positions, and the editor's caret and selection through them.

#include "editing/fmxRVLinear.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "document/fmxCRVData.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRodoVudaEdit.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVLayoutFuncs.h"

using namespace rvedit;

namespace {

// Documents nested deeper than this are not entered (the count stops there).
constexpr Integer MaxNesting = 64;

// A negative length selects the default of two characters per break. Zero is kept as given, so
// breaks then take no room in the count.
Integer BreakLen(Integer LineBreakLen) { return LineBreakLen < 0 ? 2 : LineBreakLen; }

// The same document: a sub-document being edited answers its editing data, which stands for it.
bool SameDocument(TCustomRVData* A, TCustomRVData* B) {
    // Null matches nothing, not even another null, so a search for a null target finds no
    // document.
    if (!A || !B) return false;
    return A == B || A->GetSourceRVData() == B->GetSourceRVData();
}

// Calls Action for each sub-document of Item in the item's own order (first, then next) until
// Action answers true; true when it did.
template <class F>
bool ForEachSubDoc(TCustomRVItemInfo* Item, F Action) {
    // The same state variable goes into each call, together with the sub-document answered last,
    // so that the item can carry on from where it stood.
    Integer state = 0;
    TCustomRVData* sub = Item->GetSubRVData(state, rvdFirst, nullptr);
    // A bound against an item that never stops answering.
    for (Integer n = 0; sub && n < 1000000; ++n) {
        if (Action(sub)) return true;
        sub = Item->GetSubRVData(state, rvdNext, sub);
    }
    return false;
}

// Tells a container from a plain non-text item, which counts as one character. An item that
// answers no first sub-document is measured as plain.
bool HasSubDocs(TCustomRVItemInfo* Item) {
    Integer state = 0;
    return Item->GetSubRVData(state, rvdFirst, nullptr) != nullptr;
}

Integer DocumentLength(TCustomRVData* RVData, Integer B, Integer Depth);

// Measures an item together with the break before it. With B = 2, a text "abc" that starts a line
// gives 5, and a picture inside a line gives 1. A container on a new line whose two cells each
// hold one two-character line gives 2 + (2+2) + (2+2) + 2 = 12, the last 2 being its closing
// break. PosOf and FindPos walk containers by the same parts, so the three must change together.
Integer ItemLength(TCustomRVData* RVData, Integer ItemNo, Integer B, Integer Depth) {
    if (!IsValidItemNo(RVData, ItemNo)) return 0;
    TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
    Integer r = RVData->IsFromNewLine(ItemNo) ? B : 0;
    if (item->StyleNo >= 0) return r + static_cast<Integer>(RVData->GetItemTextW(ItemNo).size());
    if (!HasSubDocs(item)) return r + 1;
    // At the nesting limit the contents add nothing, but the container's own breaks still count.
    if (Depth < MaxNesting)
        ForEachSubDoc(item, [&](TCustomRVData* Sub) {
            r += DocumentLength(Sub, B, Depth + 1);
            return false;
        });
    return r + B;
}

Integer DocumentLength(TCustomRVData* RVData, Integer B, Integer Depth) {
    Integer r = 0;
    if (RVData) RVData = RVData->GetRVData();
    if (RVData)
        for (Integer i = 0; i < RVData->ItemCount(); ++i) r += ItemLength(RVData, i, B, Depth);
    return r;
}

// Adds to Pos everything that lies before the target position and answers whether the target was
// reached. Pos is shared by the whole recursion, so sub-documents passed without a match leave
// their length in it, which the position of a later target needs.
bool PosOf(TCustomRVData* RVData, TCustomRVData* Target, Integer ItemNo, Integer Offset, Integer B, Integer& Pos,
    Integer Depth) {
    if (!RVData) return false;
    // A cell being edited holds its items in its editor's document.
    RVData = RVData->GetRVData();
    if (SameDocument(RVData, Target)) {
        if (!IsValidItemNo(RVData, ItemNo)) return false;
        for (Integer i = 0; i < ItemNo; ++i) Pos += ItemLength(RVData, i, B, Depth);
        TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
        const bool newLine = RVData->IsFromNewLine(ItemNo);
        if (item->StyleNo >= 0) {
            const Integer len = static_cast<Integer>(RVData->GetItemTextW(ItemNo).size());
            // Text offsets start at 1, so Offset 3 has two characters before it. Offsets outside
            // the text are brought to its nearest end.
            Pos += (newLine ? B : 0) + std::clamp(Offset - 1, 0, len);
        } else if (Offset > 0) {
            // For a non-text item, a positive offset means behind the whole item, including
            // everything nested in it.
            Pos += ItemLength(RVData, ItemNo, B, Depth);
        } else if (newLine) {
            Pos += B;
        }
        return true;
    }
    if (Depth >= MaxNesting) return false;
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        // A container is entered rather than measured, since the target may be inside it. Its
        // leading break must be added before its sub-documents and its closing break after them,
        // or positions in the cells would be shifted.
        if (item->StyleNo < 0 && HasSubDocs(item)) {
            if (RVData->IsFromNewLine(i)) Pos += B;
            if (ForEachSubDoc(item, [&](TCustomRVData* Sub) {
                    return PosOf(Sub, Target, ItemNo, Offset, B, Pos, Depth + 1);
                }))
                return true;
            Pos += B;
        } else {
            Pos += ItemLength(RVData, i, B, Depth);
        }
    }
    return false;
}

// The reverse of PosOf: R is used up item by item until the rest falls into one. The out
// parameters are set only on success. On failure R keeps what is left, and the caller's walk goes
// on from there with the next sub-document.
bool FindPos(TCustomRVData* RVData, Integer& R, Integer B, TCustomRVData*& FoundRVData, Integer& ItemNo,
    Integer& Offset, Integer Depth) {
    if (!RVData) return false;
    RVData = RVData->GetRVData();
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        TCustomRVItemInfo* item = RVData->GetItem(i);
        const bool newLine = RVData->IsFromNewLine(i);
        if (item->StyleNo < 0 && HasSubDocs(item)) {
            // The break of a document's first item is not taken off here: for the root it is not
            // part of the position, and for a sub-document the caller has already removed it.
            if (i > 0 && newLine) R -= B;
            if (R == 0) {
                FoundRVData = RVData, ItemNo = i, Offset = 0;
                return true;
            }
            if (Depth < MaxNesting && ForEachSubDoc(item, [&](TCustomRVData* Sub) {
                    // Removes the break that starts the sub-document's first line. With B = 2 and
                    // a document that begins with cells "ab" and "cd", position 6 becomes 4 at the
                    // first cell, 2 after its text and 0 at the second cell, which gives offset 1
                    // there.
                    R -= B;
                    return FindPos(Sub, R, B, FoundRVData, ItemNo, Offset, Depth + 1);
                }))
                return true;
            R -= B;
            if (R == 0) {
                FoundRVData = RVData, ItemNo = i, Offset = 1;
                return true;
            }
            continue;
        }
        Integer L = ItemLength(RVData, i, B, Depth);
        if (i == 0 && newLine) L -= B;
        // The comparison is strict, so a position on the border of two items in one line belongs
        // to the end of the earlier one: 3 in "abc" followed by "def" gives offset 4 of "abc".
        if (L < R) {
            R -= L;
            continue;
        }
        // The position is in this item. A line break before it (a paragraph start, or a break
        // inside the paragraph, both counted in its length) comes off first.
        if (i > 0 && newLine) R -= B;
        Integer offs = item->StyleNo >= 0 ? R + 1 : R;
        // A position inside a line break leaves R negative here. The clamp moves it to the start
        // of the item after the break.
        offs = std::clamp(offs, RVData->GetOffsBeforeItem(i), RVData->GetOffsAfterItem(i));
        FoundRVData = RVData, ItemNo = i, Offset = offs;
        return true;
    }
    return false;
}

// Collapses the selection of RVData's editing data to, or selects from, one position to another.
void SelectIn(TCustomRVData* RVData, Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
    auto* edited = dynamic_cast<TCustomRVFormattedData*>(RVData->Edit());
    if (!edited) return;
    edited->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
    edited->Invalidate();
}

// A sum of two positions kept within Integer (an overflowing end lies outside any document).
Integer AddClamped(Integer A, Integer B) {
    const int64_t s = static_cast<int64_t>(A) + B;
    return static_cast<Integer>(std::clamp<int64_t>(s, std::numeric_limits<Integer>::min(),
        std::numeric_limits<Integer>::max()));
}

}  // namespace

Integer RVGetLinearItemLength(TCustomRVData* RVData, Integer ItemNo, Integer LineBreakLen) {
    return ItemLength(RVData, ItemNo, BreakLen(LineBreakLen), 0);
}

// Unlike the positions from RVGetLinearPos, this includes the break of the first line: a single
// line "Hello" with breaks of 2 has length 7, while its end is position 5.
Integer RVGetLinearDocumentLength(TCustomRVData* RVData, Integer LineBreakLen) {
    return DocumentLength(RVData, BreakLen(LineBreakLen), 0);
}

// Pos is added to, not set, so the caller must initialize it. The break of the first line stays in
// the sum, and Pos can change even when the result is false.
bool RVGetLinearPosOf(TCustomRVData* RVData, TCustomRVData* Target, Integer ItemNo, Integer Offset,
    Integer LineBreakLen, Integer& Pos) {
    return PosOf(RVData, Target, ItemNo, Offset, BreakLen(LineBreakLen), Pos, 0);
}

// Answers -1 when the target or its item is not found, which keeps failure apart from position 0.
Integer RVGetLinearPos(TCustomRVData* RootRVData, TCustomRVData* Target, Integer ItemNo, Integer Offset,
    Integer LineBreakLen) {
    const Integer B = BreakLen(LineBreakLen);
    Integer pos = 0;
    if (!PosOf(RootRVData, Target, ItemNo, Offset, B, pos, 0)) return -1;
    // The break before the first line is not counted.
    if (pos > 0) pos -= B;
    return std::max(pos, 0);
}

// Remaining is consumed by the search. After a false result it holds what was left beyond this
// document.
bool RVFindLinearPos(TCustomRVData* RVData, Integer& Remaining, Integer LineBreakLen, TCustomRVData*& FoundRVData,
    Integer& ItemNo, Integer& Offset) {
    return FindPos(RVData, Remaining, BreakLen(LineBreakLen), FoundRVData, ItemNo, Offset, 0);
}

// Works on a copy of Pos and resets the results first, so a failed search leaves a null document
// and item -1. Negative positions and those beyond the end fail.
bool RVFindLinearPosFromRoot(TCustomRVData* RootRVData, Integer Pos, Integer LineBreakLen, TCustomRVData*& FoundRVData,
    Integer& ItemNo, Integer& Offset) {
    FoundRVData = nullptr;
    ItemNo = -1;
    Offset = 0;
    if (!RootRVData || Pos < 0) return false;
    Integer r = Pos;
    return FindPos(RootRVData, r, BreakLen(LineBreakLen), FoundRVData, ItemNo, Offset, 0);
}

Integer RVGetLinearCaretPos(TCustomRodoVudaEdit* Editor, Integer LineBreakLen) {
    if (!Editor || !Editor->RVData) return 0;
    TCustomRodoVudaEdit* top = Editor->TopLevelEditor();
    TRVEditRVData* data = top ? top->EditRVData() : nullptr;
    if (!data) return 0;
    const Integer itemNo = data->GetCurItemNo();
    if (itemNo < 0) return 0;
    // The caret may be in a nested document, but it is counted from the root of Editor. A failed
    // lookup (-1) is reported as 0, like the start of the document.
    return std::max(RVGetLinearPos(Editor->RVData.get(), data, itemNo, data->GetOffsetInCurItem(), LineBreakLen), 0);
}

void RVSetLinearCaretPos(TCustomRodoVudaEdit* Editor, Integer Pos, Integer LineBreakLen) {
    if (!Editor || !Editor->RVData) return;
    TCustomRVData* doc = nullptr;
    Integer itemNo = -1, offs = 0;
    if (!RVFindLinearPosFromRoot(Editor->RVData.get(), Pos, LineBreakLen, doc, itemNo, offs)) return;
    // Equal bounds make an empty selection, which places the caret. When the position is not
    // found, the selection stays as it was.
    SelectIn(doc, itemNo, offs, itemNo, offs);
}

void RVGetLinearSelection(TCustomRodoVudaEdit* Editor, Integer& SelStart, Integer& SelLength, Integer LineBreakLen) {
    SelStart = 0;
    SelLength = 0;
    if (!Editor || !Editor->RVData) return;
    auto* data = dynamic_cast<TCustomRVFormattedData*>(RVInnermostChosen(Editor->RVData.get()));
    if (!data) return;
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    // The bounds as made: the start is the anchor, so a backwards selection gives a negative length.
    data->GetSelectionBounds(startNo, startOffs, endNo, endOffs, false);
    if (startNo < 0 || endNo < 0) return;
    TCustomRVData* root = Editor->RVData.get();
    const Integer a = RVGetLinearPos(root, data, startNo, startOffs, LineBreakLen);
    const Integer b = RVGetLinearPos(root, data, endNo, endOffs, LineBreakLen);
    if (a < 0 || b < 0) return;
    SelStart = a;
    // With the anchor at 7 and the other end at 3, this gives start 7 and length -4, which
    // RVSetLinearSelection turns back into the same bounds.
    SelLength = b - a;
}

void RVSetLinearSelection(TCustomRodoVudaEdit* Editor, Integer SelStart, Integer SelLength, Integer LineBreakLen) {
    if (!Editor || !Editor->RVData) return;
    TCustomRVData* root = Editor->RVData.get();
    TCustomRVData *startDoc = nullptr, *endDoc = nullptr;
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    if (!RVFindLinearPosFromRoot(root, SelStart, LineBreakLen, startDoc, startNo, startOffs)) return;
    if (!RVFindLinearPosFromRoot(root, AddClamped(SelStart, SelLength), LineBreakLen, endDoc, endNo, endOffs)) return;
    // Item numbers have a meaning only within one document, so ends in different cells, or in a
    // cell and the text around it, change nothing.
    if (startDoc != endDoc) return;
    SelectIn(startDoc, startNo, startOffs, endNo, endOffs);
}
