// Inserting one item at the caret. InsertSomething is the whole operation (placement, smallest
// reformat, caret); PlaceItemAtCaret decides where the item goes and which paragraph flags it
// takes over from its neighbours, and records everything through the primitives. It does not
// format, so text insertion and document insertion use it as their first step too.
#include <cmath>

#include "document/fmxRVItemRects.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// A persistent checkpoint counts as a paragraph start throughout this code: an item that carries
// one keeps its own ParaNo in InsertSomething and is never placed as a continuation of the caret's
// line by the first flag choice.
bool HasPersistentCP(const TCustomRVItemInfo* Item) { return Item->Checkpoint && Item->Checkpoint->Persistent; }

// A new item that never entered the document: freed with its checkpoint.
void DropItem(TCustomRVItemInfo*& Item) {
    // Item is a reference and ends up null. The placement code relies on that: after a drop, a
    // null info is the signal that there is nothing left to insert.
    if (!Item) return;
    delete Item->Checkpoint;
    Item->Checkpoint = nullptr;
    delete Item;
    Item = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- InsertSomething

bool TRVEditRVData::InsertSomething(TCustomRVItemInfo* info, TRVUnicodeString& s, TRVUnicodeString& SplitText,
    bool AutoTag, bool CaretBefore, bool CallTEEvent) {
    // info belongs to this call from here on. It goes into the document or is freed, and since the
    // pointer is passed by value the caller's copy is not cleared, so the caller must not use it
    // afterwards without knowing that it was placed.
    SplitText.clear();
    if (!info) return false;
    // PlaceItemAtCaret reads this number as the paragraph style wanted for the finished paragraph,
    // unless info is flagged as continuing the previous item.
    if (info->StyleNo != rvsBreak && !HasPersistentCP(info)) info->ParaNo = FCurParaStyleNo;
    if (FPartialSelectedItem) {
        DropItem(info);
        Beep();
        return false;
    }
    // The draw items of the caret line, taken before the change.
    const bool hadLine = CharEnds.Count() > 0 && DrawItems && DrawItems->Count() > 0;
    // These are indexes into the old layout. FormatParas below gets them together with itemsAdded,
    // so they must be read before the placement changes the items.
    const Integer firstDI = hadLine ? CharEnds.Items(0).DrawItemNo : -1;
    const Integer lastDI = hadLine ? CharEnds.Items(CharEnds.Count() - 1).DrawItemNo : -1;

    Integer insertItemNo = -1, itemsAdded = 0, newListNo = -1;
    bool fullReformat = false;
    if (!PlaceItemAtCaret(info, s, SplitText, AutoTag, CallTEEvent, insertItemNo, itemsAdded, fullReformat, newListNo,
            false, true)) {
        Beep();
        return false;
    }
    // True with a null info means that the item was dropped without counting as a failure, for
    // example a list marker in the middle of a text. No item went in, so there is nothing to
    // format and no caret to move.
    if (!info) return true;

    bool formatted = false;
    if (!hadLine ||
        fullReformat || CalculateMinItemWidthPlusEx(insertItemNo) > DocumentWidth + kCoordTolerance) {
        // A request for a full reformat is carried out only when there was no caret line or the
        // document width really changes. With DocumentWidth 500, a needed width of 620 runs
        // Format_; a needed width of 500 leaves formatted false and the cheaper range reformat
        // below does the work.
        if (!hadLine ||
            std::fabs(CalculateDocWidthNeeded(0, nullptr, nullptr) - DocumentWidth) > kCoordTolerance) {
            Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
            Invalidate();
            ChangeCaret(false, true, true, false);
            formatted = true;
        }
    }
    if (!formatted) {
        FormatParas(firstDI, lastDI, itemsAdded, true);
        // The later sequence fields and list markers whose numbers changed are laid out again.
        if (dynamic_cast<TRVSeqItemInfo*>(info) || IsListMarkerItem(info))
            UpdateRangeAfterMarkersOrSeq(insertItemNo, insertItemNo);
    }

    // The caret before or after the new item.
    const bool isText = info->StyleNo >= 0;
    // Text offsets run from 1 to length + 1, so the caret after "abc" is at 4. A non-text item has
    // just 0 (before) and 1 (after).
    Integer offs;
    if (CaretBefore)
        offs = isText ? 1 : 0;
    else
        offs = isText ? static_cast<Integer>(s.size()) + 1 : 1;
    Integer drawItemNo = -1, drawOffs = 0;
    Item2CaretDrawItem(insertItemNo, offs, drawItemNo, drawOffs);
    // Without a matching draw item the caret fields stay as they are. CaretDrawItemNo is set first
    // because OnChangeCaretLine is given an offset but no draw item.
    if (drawItemNo >= 0) {
        CaretDrawItemNo = drawItemNo;
        OnChangeCaretLine(drawOffs - 2);
        ChangeCaret(false, true, false, false);
    }
    DoAfterFormatAndCaretPositioning(true);
    return true;
}

// ---------------------------------------------------------------- placement

bool TRVEditRVData::PlaceItemAtCaret_IsRefusedBySticking(Integer N, TCustomRVItemInfo* info,
    const TRVUnicodeString& s) {
    // N is the index info would get, so its neighbours are N - 1 and N. The refusal stands only if
    // info can merge with neither: each merge test runs while refused is still true and may clear
    // it.
    bool refused = IsSticking(N - 1, true);
    // Sticking neighbours stay together when info simply joins one of them.
    if (refused && N > 0 && N - 1 < ItemCount())
        refused = !CanMergeItems(GetItem(N - 1), info, GetItemText(N - 1), s, false, false, false);
    if (refused && N >= 0 && N < ItemCount())
        refused = !CanMergeItems(info, GetItem(N), s, GetItemText(N), false, false, false);
    if (refused) Beep();
    return refused;
}

// Tries neighbour N first and falls back to Other when N has a different text style and the later
// of the two continues its line. With info in style 2, N = 4 in style 0 and Other = 5 in style 2,
// item 5 is the candidate if it is SameAsPrev. The tag is copied only between equal styles, and it
// replaces one taken from FCurTag earlier.
void TRVEditRVData::PlaceItemAtCaret_TakeNeighbourTag(Integer N, Integer Other, TCustomRVItemInfo* info,
    bool AutoTag) {
    if (!AutoTag || info->StyleNo < 0 || N < 0 || N >= ItemCount()) return;
    Integer candidate = N;
    if (info->StyleNo != GetItem(N)->StyleNo && Other >= 0 && Other < ItemCount() &&
        GetItem(std::max(N, Other))->SameAsPrev())
        candidate = Other;
    TCustomRVItemInfo* item = GetItem(candidate);
    if (!item->Tag.empty() && info->StyleNo == item->StyleNo) info->Tag = item->Tag;
}

// There are three outcomes, so callers must test both the result and info: true with info set
// means placed, true with info null means dropped quietly, and false means refused, with info
// freed. The cases below choose the index and adjust the neighbours; the common part at the end
// inserts info and then repairs what follows it.
bool TRVEditRVData::PlaceItemAtCaret(TCustomRVItemInfo*& info, TRVUnicodeString& s, TRVUnicodeString& SplitText,
    bool AutoTag, bool CallTEEvent, Integer& InsertItemNo, Integer& ItemsAdded, bool& FullReformat,
    Integer& NewListNo, bool ForceNewPara, bool UseCurParaNo) {
    SplitText.clear();
    NewListNo = -1;
    FullReformat = false;
    // ItemsAdded is the net change in the item count: 1 for a plain insertion, 2 when a text is
    // split or an empty item is added, 0 when an empty item is replaced, and -1 when its list
    // marker is replaced too.
    ItemsAdded = 1;
    InsertItemNo = -1;
    bool result = true;
    bool fr = false;
    if (!info) return false;
    TRVStyle* style = GetRVStyle();
    const Integer paraCount = style ? style->ParaStyles()->Count() : 0;

    // The requested style is saved here because info->ParaNo is overwritten below. -1 means that
    // no style is applied after the insertion; the branches that join an existing paragraph reset
    // it to that.
    Integer newParaNo = info->ParaNo;
    if (info->SameAsPrev() || newParaNo < 0 || newParaNo >= paraCount) newParaNo = -1;

    // The caret stop: draw item D, offset O in it; item I, item offset P.
    const bool hasCaret = DrawItems && CaretOffs >= 0 && CaretOffs < CharEnds.Count() &&
                          CharEnds.Items(CaretOffs).DrawItemNo >= 0 &&
                          CharEnds.Items(CaretOffs).DrawItemNo < DrawItems->Count();
    // Having no caret stop is accepted only for an empty document. Past this check, a missing
    // caret therefore implies no draw items, which keeps GetItem(I) below from being reached with
    // I = -1.
    const bool noDrawItems = !DrawItems || DrawItems->Count() == 0;
    if (!hasCaret && !(noDrawItems && ItemCount() == 0)) {
        // Items without a caret line: nowhere to put it.
        DropItem(info);
        return false;
    }
    Integer I = -1, O = 0, P = 0;
    if (hasCaret) {
        const TRVCharPos& cp = CharEnds.Items(CaretOffs);
        TRVDrawLineInfo* D = DrawItems->Get(cp.DrawItemNo);
        I = D->ItemNo;
        O = cp.Offset;
        // One text item can span several draw items, so the offset in the draw item is shifted by
        // where that piece starts: a piece starting at 11 with the caret at 3 gives P = 13.
        P = D->Offs + O - 1;
    }

    // Does info start a paragraph?
    if (ForceNewPara || noDrawItems || IsFullWidth(info) || HasPersistentCP(info) || IsListMarkerItem(info)) {
        info->SetSameAsPrev(false);
        if (UseCurParaNo) info->ParaNo = FCurParaStyleNo;
    } else {
        info->SetSameAsPrev(true);
        info->ParaNo = GetItem(I)->ParaNo;
    }
    // The test needs the ParaNo chosen just above, and it comes before the first recorded change,
    // so a refusal leaves nothing to undo.
    if (IsParaProtected(info->ParaNo, rvpaoReadOnly)) {
        DropItem(info);
        return false;
    }
    if (AutoTag && info->Tag.empty() && IsCurTagApplicable(info->StyleNo, FCurTagStyleNo)) info->Tag = FCurTag;

    // A marker before item N (N > 0) that also carries a persistent checkpoint when info does.
    auto markerBeforeBlocks = [&](Integer N) {
        // These kinds of item may not directly follow a list marker. Case A then inserts an empty
        // item between them; case B treats the caret as inside the text, so that splitting at 1
        // leaves an empty item after the marker.
        if (N <= 0 || !IsListMarkerItem(GetItem(N - 1))) return false;
        return IsFullWidth(info) || IsListMarkerItem(info) || (HasPersistentCP(info) && HasPersistentCP(GetItem(N - 1)));
    };
    // info takes over the line start of item N, which then continues info's line.
    auto takeOverLineStart = [&](Integer N, bool AlwaysPageBreak) {
        TCustomRVItemInfo* item = GetItem(N);
        // The flags are read before Do_NewLine turns the item into a continuation. The item still
        // has index N at this point, since info enters the list later.
        info->SetSameAsPrev(false);
        info->SetBR(item->BR());
        // A line after a line break belongs to the paragraph above it, so no new paragraph style
        // is applied.
        if (info->BR()) newParaNo = -1;
        // With AlwaysPageBreak the item's value replaces info's even when it is false; otherwise a
        // page break that info brought along is kept.
        if (AlwaysPageBreak || item->PageBreakBefore()) info->SetPageBreakBefore(item->PageBreakBefore());
        info->SetClearLeft(item->ClearLeft());
        info->SetClearRight(item->ClearRight());
        Do_NewLine(N, true, -1, fr);
        // fr is collected after each primitive, so that a request for a full reformat is not lost
        // when a later call reports none.
        FullReformat = FullReformat || fr;
    };

    if (!hasCaret) {
        // An empty document: the item is its first paragraph.
        InsertItemNo = 0;
    } else if (GetItem(I)->StyleNo < 0) {
        // Case A: the caret at a non-text item.
        TCustomRVItemInfo* item = GetItem(I);
        if (O != 0) {
            newParaNo = -1;
            // The index is set before the checks that may drop info, because InsertFirstRVFItem
            // uses it as the start for the reader's later items even when the first one was
            // dropped.
            InsertItemNo = I + 1;
            // After a non-text item, a marker is accepted only if that item is full-width, so that
            // a new paragraph begins there, or if ForceNewPara asks for one.
            if (IsListMarkerItem(info) && !ForceNewPara && !IsFullWidth(item))
                DropItem(info);
            else if (PlaceItemAtCaret_IsRefusedBySticking(I + 1, info, s))
                DropItem(info);
            else if (IsFullWidth(item))
                info->SetSameAsPrev(false);
        } else {
            InsertItemNo = I;
            if (IsListMarkerItem(info) && !ForceNewPara && !item->CanBeBorderStart()) {
                DropItem(info);
            } else if (IsSticking(I - 1, false)) {
                DropItem(info);
            } else if (item->SameAsPrev()) {
                newParaNo = -1;
                if (markerBeforeBlocks(I)) {
                    // The marker keeps an (empty) item on its line.
                    InsertEmptyTextItem(I, TRVTag(), item->ParaNo, FCurTextStyleNo, true, false);
                    // info now follows the empty item and not the marker, so the marker rule
                    // before the final insertion does not turn it into a continuation.
                    InsertItemNo = I + 1;
                    ++ItemsAdded;
                }
            } else {
                takeOverLineStart(I, false);
            }
        }
    } else if (!GetItemText(I).empty() || IsWideEmptyTextItem(I)) {
        // Case B: the caret in a text item.
        TCustomRVItemInfo* item = GetItem(I);
        const TRVUnicodeString text = GetItemText(I);
        const Integer len = static_cast<Integer>(text.size());
        const bool inside = P > 1 || markerBeforeBlocks(I);
        // For "abc" the caret at 4 is past the end, so info goes after the item and nothing is
        // split. A wide empty item with a blocking marker before it also comes here, since 1 > 0.
        if (inside && P > len) {
            newParaNo = -1;
            InsertItemNo = I + 1;
            if (IsListMarkerItem(info) && !ForceNewPara) {
                DropItem(info);
            } else {
                PlaceItemAtCaret_TakeNeighbourTag(I, I + 1, info, AutoTag);
                if (PlaceItemAtCaret_IsRefusedBySticking(I + 1, info, s)) {
                    DropItem(info);
                    result = false;
                }
            }
        } else if (inside && IsProtected(I, rvprModifyProtect)) {
            // Modify protection matters only here, where the text would be cut in two. At either
            // end of the item, sticking decides.
            DropItem(info);
            result = false;
        } else if (inside) {
            newParaNo = -1;
            ItemsAdded = 2;
            InsertItemNo = I + 1;
            const Integer at = std::max(1, P);
            LaterSetBackLiveSpellingTo(I, at, true);
            // The text before the split stays in SplitText for a caller that passed CallTEEvent as
            // false. Otherwise it feeds the two events below and is then cleared.
            SplitText = text;
            TRVUnicodeString tail = text.substr(static_cast<size_t>(at - 1));
            if (!IsListMarkerItem(info) || ForceNewPara || (at == 1 && item->CanBeBorderStart())) {
                Do_DeleteSubstring(I, at, -1);
                TCustomRVItemInfo* clone = RVCloneTextItemForSplit(item, this);
                clone->SetSameAsPrev(true);
                if (CallTEEvent) DoItemTextEdit(SplitText, I);
                Do_InsertItem(I + 1, tail, clone, false, fr);
                FullReformat = FullReformat || fr;
                if (CallTEEvent) {
                    DoItemTextEdit(SplitText, I + 1);
                    SplitText.clear();
                }
                PlaceItemAtCaret_TakeNeighbourTag(I + 1, -1, info, AutoTag);
            } else {
                DropItem(info);
                SplitText.clear();
            }
        } else {
            // The caret at the start of the item.
            InsertItemNo = I;
            if (IsListMarkerItem(info) && !ForceNewPara && !item->CanBeBorderStart()) {
                DropItem(info);
            } else {
                // The tag is taken before the sticking check, so that the merge tests there see
                // info with the tag it will have.
                PlaceItemAtCaret_TakeNeighbourTag(I, I - 1, info, AutoTag);
                if (PlaceItemAtCaret_IsRefusedBySticking(I, info, s)) {
                    DropItem(info);
                    result = false;
                } else if (IsFullWidth(info) || item->SameAsPrev()) {
                    newParaNo = -1;
                } else if (ForceNewPara && info->StyleNo >= 0 && s.empty() && !info->SameAsPrev()) {
                    // An empty paragraph of its own before I.
                    newParaNo = -1;
                } else {
                    takeOverLineStart(I, true);
                }
            }
        }
    } else {
        // Case C: the caret in an empty text item without width.
        TCustomRVItemInfo* item = GetItem(I);
        // An empty item that sticks to either neighbour must not be replaced, as that would break
        // the bond.
        if ((I > 0 && IsSticking(I - 1, false)) || (I + 1 < ItemCount() && IsSticking(I, false))) {
            DropItem(info);
            result = false;
        } else if (I > 0 && IsListMarkerItem(GetItem(I - 1)) &&
                   (IsFullWidth(info) || (ForceNewPara && !info->SameAsPrev()) ||
                       (HasPersistentCP(info) && ParaHasPersistentCheckpoint(I)))) {
            // The empty item stays after the marker.
            InsertItemNo = I + 1;
        } else {
            if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(info);
                marker && marker->ListNo >= 0 && I > 0 && style && marker->ListNo < style->ListStyles()->Count() &&
                style->ListStyles()->Items(marker->ListNo)->HasNumbering()) {
                // A numbered marker continues the list of the paragraph before when the list
                // styles are equal.
                auto* prev = dynamic_cast<TRVMarkerItemInfo*>(GetItem(GetFirstParaItem(I - 1)));
                if (prev && prev->ListNo >= 0 && prev->ListNo < style->ListStyles()->Count() &&
                    (prev->ListNo == marker->ListNo ||
                        style->ListStyles()->Items(prev->ListNo)->IsSimpleEqual(
                            style->ListStyles()->Items(marker->ListNo), true, true))) {
                    // NewListNo reports the changed list to the caller; -1 means that the marker
                    // kept its own.
                    NewListNo = prev->ListNo;
                    marker->ListNo = NewListNo;
                }
            }
            // item is about to be deleted, so info takes over its line start first. Without this,
            // the paragraph would lose its page break and clear flags.
            if (!item->SameAsPrev()) {
                info->SetSameAsPrev(false);
                if (!IsListMarkerItem(info)) info->SetBR(item->BR());
                if (info->BR()) newParaNo = -1;
                if (item->PageBreakBefore()) info->SetPageBreakBefore(true);
                info->SetClearLeft(item->ClearLeft());
                info->SetClearRight(item->ClearRight());
            }
            Do_DeleteItem(I, fr);
            FullReformat = FullReformat || fr;
            InsertItemNo = I;
            --ItemsAdded;
            info->ParaNo = FCurParaStyleNo;
            // A new marker also replaces the old one. With the old marker at 4 and the empty item
            // at 5, both are deleted and info goes in at 4.
            if (IsListMarkerItem(info) && I > 0 && IsListMarkerItem(GetItem(I - 1))) {
                Do_DeleteItem(I - 1, fr);
                FullReformat = FullReformat || fr;
                InsertItemNo = I - 1;
                --ItemsAdded;
            }
        }
    }

    // Both refusals and quiet drops end here, before the insertion.
    if (!result || !info) return result;

    // Put it in.
    if (InsertItemNo > 0 && IsListMarkerItem(GetItem(InsertItemNo - 1))) info->SetSameAsPrev(true);
    if (IsFullWidth(info)) {
        if (InsertItemNo < ItemCount()) {
            // What follows a full-width item starts a paragraph, without a line break.
            Do_NewLine(InsertItemNo, false, -1, fr);
            FullReformat = FullReformat || fr;
            Do_BR(InsertItemNo, false, fr);
            FullReformat = FullReformat || fr;
        }
        if (info->StyleNo == rvsBreak) info->ParaNo = 0;
    }
    {
        // The block confines the flag to this one insertion; the paragraph change below runs
        // without it.
        TRVStateScope noAdjustment(GetAbsoluteRootData()->State, rvstNoStyleTemplateAdjustment);
        Do_InsertItem(InsertItemNo, s, info, false, fr);
        FullReformat = FullReformat || fr;
    }
    if (InsertItemNo + 1 < ItemCount()) MovePersistentCheckpoint(InsertItemNo + 1, true);
    // info went in with the style of the surrounding paragraph. If another was requested, say 5
    // instead of 2, the whole paragraph is found now that info is part of it, and changed through
    // Do_Para so that the change is recorded.
    if (newParaNo >= 0 && newParaNo != info->ParaNo && info->StyleNo != rvsBreak) {
        Integer first = InsertItemNo, last = InsertItemNo;
        ExpandToPara(InsertItemNo, InsertItemNo, first, last);
        info->ParaNo = newParaNo;
        Do_Para(first, last, newParaNo, fr);
        FullReformat = FullReformat || fr;
    }
    // An item with a persistent checkpoint may not continue info's line, so it is made to start a
    // paragraph.
    if (InsertItemNo + 1 < ItemCount() && GetItem(InsertItemNo + 1)->SameAsPrev() &&
        HasPersistentCheckpoint(InsertItemNo + 1)) {
        Do_NewLine(InsertItemNo + 1, false, -1, fr);
        FullReformat = FullReformat || fr;
    }
    LaterSetBackLiveSpellingTo(InsertItemNo, 0, true);
    return true;
}
