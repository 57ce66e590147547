// Lists and numbering after edits. ApplyListStyle makes the paragraphs of the selection list
// paragraphs, takes them out of their lists or shifts their levels, by deleting and inserting
// list markers through the undoable primitives (one undo step). After any edit that inserts or
// deletes markers or sequence fields, the numbers of the later ones change; those whose width
// follows the number (lists with numbering text, every sequence field) are laid out again, from
// the end of the edit up to the last marker or field concerned, not the whole document.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "document/fmxRVMarker.h"
#include "document/fmxRVMarkerSearch.h"
#include "document/fmxRVSeqItem.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

TRVMarkerItemInfo* AsListMarker(TCustomRVItemInfo* Item) {
    return Item && Item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr;
}

TRVListInfo* ListStyleOf(TRVStyle* Style, Integer ListNo) {
    if (!Style || ListNo < 0 || ListNo >= Style->ListStyles()->Count()) return nullptr;
    return Style->ListStyles()->Items(ListNo);
}

// Whether markers of list ListNo change their width with their number.
bool IsVariableWidthList(TRVStyle* Style, Integer ListNo) {
    TRVListInfo* list = ListStyleOf(Style, ListNo);
    return list && list->HasVariableWidth();
}

// Puts off renumbering the marker list while many markers are deleted and inserted, and
// renumbers once at the end (each insertion or deletion would renumber the rest of the list).
// The marker list can go (its last marker deleted) and come back (a first marker inserted) on the
// way: Keep is called after every change and locks whatever list the document has then.
class TMarkerRecalcLock {
public:
    explicit TMarkerRecalcLock(TCustomRVData& AData) : FData(AData) { Keep(); }
    ~TMarkerRecalcLock() {
        TRVMarkerList* list = FData.GetMarkers(false);
        if (list && list == FList && list->Locked()) list->UnlockRecalc(FData.GetRVStyle());
    }
    void Keep() {
        TRVMarkerList* list = FData.GetMarkers(false);
        if (!list || (list == FList && list->Locked())) return;
        FList = list;
        FList->LockRecalc();
    }
    TMarkerRecalcLock(const TMarkerRecalcLock&) = delete;
    TMarkerRecalcLock& operator=(const TMarkerRecalcLock&) = delete;

private:
    TCustomRVData& FData;
    TRVMarkerList* FList = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- applying lists

bool TRVEditRVData::ReformatWouldBeFull(bool FullFormat) {
    return FullFormat && std::fabs(CalculateDocWidthNeeded(0, nullptr, nullptr) - DocumentWidth) > kCoordTolerance;
}

Integer TRVEditRVData::LastMarkerIndexUpTo(Integer ItemNo) {
    TRVMarkerList* markers = GetMarkers(false);
    if (!markers) return -1;
    for (Integer i = std::min(ItemNo, ItemCount() - 1); i >= 0; --i)
        if (TRVMarkerItemInfo* marker = AsListMarker(GetItem(i))) {
            const Integer index = marker->GetIndexInList(markers);
            if (index >= 0) return index;
        }
    return -1;
}

void TRVEditRVData::ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
    bool ARecursive, TRVParaListOperation Operation) {
    TRVIntegerList ListNos;
    Integer LastVWMarkerIndex = -1;
    BeginUndoSequence(rvutList, true);
    SetUndoGroupMode(true);
    auto finish = [this] {
        SetUndoGroupMode(false);
        DoAfterFormatAndCaretPositioning(true);
        Change();
        Invalidate();
    };
    try {
        Integer StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
        GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, true);
        Integer SelStartNo = -1, SelStartOffs = 0, SelEndNo = -1, SelEndOffs = 0;
        GetSelectionBoundsEx(SelStartNo, SelStartOffs, SelEndNo, SelEndOffs, false);
        if (StartNo >= 0 && EndNo >= 0 && StartNo < ItemCount() && EndNo < ItemCount()) {
            ExpandToPara(StartNo, EndNo, StartNo, EndNo);
            const bool formatted = !NotFormatted();
            Integer FirstDI = -1, LastDI = -1;
            if (formatted) {
                Item2FirstDrawItem(StartNo, FirstDI);
                Item2FirstDrawItem(EndNo, LastDI);
                GetParaBoundsEx(FirstDI, LastDI, FirstDI, LastDI, true);
            }
            const TRVCoord W0 = CalculateParaSectionsMinWidthDef(StartNo, EndNo);
            Integer ItemsAdded = 0;
            ApplyListStyle_(AListNo, AListLevel, AStartFrom, AUseStartFrom, ARecursive, Operation, ItemsAdded, StartNo,
                EndNo, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs, &ListNos, LastVWMarkerIndex);
            const TRVCoord W1 = EndNo >= StartNo ? CalculateParaSectionsMinWidthDef(StartNo, EndNo) : W0;
            // Undoing and redoing format the whole range: the records of the paragraphs name
            // items as they were numbered while the paragraphs after them were already changed.
            if (EndNo >= StartNo) Do_ReformateRange(StartNo, EndNo, false);

            // The selection is invalid while the draw items are rebuilt (no resizer is made).
            const bool wasInvalid = State.Contains(rvstInvalidSelection);
            State.Include(rvstInvalidSelection);
            bool full = false;
            try {
                if (!formatted) {
                    full = true;
                    Format_(false, true, false, 0, GetFormatCanvas(), nullptr, false, false, false, false, false);
                } else {
                    full = ReformatWouldBeFull(WidthChangeNeedsFullFormat(W0, W1, DocumentWidth));
                    Reformat_(full, FirstDI, LastDI, ItemsAdded, !ARecursive);
                }
            } catch (...) {
                if (!wasInvalid) State.Exclude(rvstInvalidSelection);
                throw;
            }
            if (!wasInvalid) State.Exclude(rvstInvalidSelection);
            if (!full) {
                // The numbers may change after the last marker that is left up to the end of the
                // range (removed markers have no index any more, and the first marker of the
                // range would find the range's own last one).
                (void)LastVWMarkerIndex;
                UpdateAfterMarkersOrSeq_(EndNo, LastMarkerIndexUpTo(EndNo), -1, &ListNos, nullptr, ItemsAdded);
            }

            // The selection as it was, the caret at its end.
            if (SelStartNo >= 0 && SelEndNo >= 0 && !NotFormatted()) {
                Item2DrawItem(SelStartNo, SelStartOffs, FSelStartNo, FSelStartOffs, rvdpBetterBelow);
                Item2DrawItem(SelEndNo, SelEndOffs, FSelEndNo, FSelEndOffs, rvdpBetterBelow);
                if (FSelStartNo < 0) FSelStartOffs = 0;
                if (FSelEndNo < 0) FSelEndOffs = 0;
                if (FSelEndNo >= 0) {
                    CaretDrawItemNo = FSelEndNo;
                    OnChangeCaretLine(FSelEndOffs - 2);
                    ChangeCaret(false, true, false, false);
                }
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TRVEditRVData::ApplyListStyle_(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
    bool ARecursive, TRVParaListOperation Operation, Integer& ItemsAdded, Integer& StartNo, Integer& EndNo,
    Integer& SelStartNo, Integer& SelStartOffs, Integer& SelEndNo, Integer& SelEndOffs, TRVIntegerList* ListNos,
    Integer& LastVWMarkerIndex) {
    (void)ARecursive;
    ItemsAdded = 0;
    if (StartNo < 0 || EndNo < StartNo || EndNo >= ItemCount()) return;
    TRVStyle* style = GetRVStyle();
    const bool tagsArePChars = GetOptions().Contains(rvoTagsArePChars);
    Integer lastChanged = -1;
    // The marker indexes taken below stay valid: renumbering changes counters, not the order.
    std::optional<TMarkerRecalcLock> recalcLock(std::in_place, *this);

    // The kept selection positions follow the items: ItemNo after a deleted item moves back, one at
    // or after an inserted item moves on.
    auto afterDelete = [this](Integer I, Integer& ItemNo, Integer& Offs) {
        if (ItemNo > I) {
            --ItemNo;
        } else if (ItemNo == I) {
            // It stood on the deleted marker: the start of what took its place.
            if (I < ItemCount()) {
                Offs = GetOffsBeforeItem(I);
            } else if (I > 0) {
                ItemNo = I - 1;
                Offs = GetOffsAfterItem(I - 1);
            } else {
                ItemNo = -1;
                Offs = 0;
            }
        }
    };
    auto afterInsert = [](Integer I, Integer& ItemNo) {
        if (ItemNo >= I) ++ItemNo;
    };

    // The paragraphs are changed from the last one back: the items before the one being changed
    // are those of the start, so the markers registered on the way find the marker before them
    // from a scan made once (fmxRVMarkerSearch.h) instead of walking back through every
    // paragraph not yet changed.
    TRVMarkerSearchScope markerSearch(this, StartNo, EndNo);
    Integer paraLast = EndNo;
    while (paraLast >= StartNo) {
        const Integer I = GetFirstParaItem(paraLast);
        paraLast = I - 1;
        TCustomRVItemInfo* first = GetItem(I);
        if (first->GetBoolValue(rvbpFullWidth) || IsParaProtected(first->ParaNo, rvpaoReadOnly)) continue;

        bool hadMarker = false;
        Integer oldListNo = -1, oldLevel = 0, oldStartFrom = 0;
        bool oldReset = false, oldDeleteProtect = false;
        std::unique_ptr<TRVCPInfo> oldCheckpoint;
        TRVTag oldTag;
        // The paragraph-start flags of the paragraph: kept on its new first item.
        const bool pageBreak = first->PageBreakBefore();
        const bool clearLeft = first->ClearLeft(), clearRight = first->ClearRight();

        if (TRVMarkerItemInfo* marker = AsListMarker(first)) {
            if (Operation == rvplopRemove && IsProtected(I, rvprDeleteProtect)) continue;
            TRVMarkerList* markers = GetMarkers(false);
            if (ListNos && IsVariableWidthList(style, marker->ListNo)) {
                ListNos->AddUnique(marker->ListNo);
                LastVWMarkerIndex = marker->GetIndexInList(markers);
            }
            if (Operation == rvplopLevel &&
                (marker->ListNo < 0 || marker->Level < 0 || !ListStyleOf(style, marker->ListNo)))
                continue;
            hadMarker = true;
            oldListNo = marker->ListNo;
            oldLevel = marker->Level;
            oldStartFrom = marker->StartFrom;
            oldReset = marker->Reset;
            oldDeleteProtect = marker->DeleteProtect;
            if (marker->Checkpoint) oldCheckpoint.reset(marker->Checkpoint->CreateCopy(tagsArePChars));
            oldTag = marker->Tag;

            bool fr = false;
            // Removing: the item after the marker starts the paragraph. It is made to after the
            // marker left, so that undoing puts the marker back last, with its own flags (making
            // the item continue the marker's line again would clear the marker's page break).
            const bool nextContinues = I + 1 < ItemCount() && GetItem(I + 1)->SameAsPrev();
            Do_DeleteItem(I, fr);
            recalcLock->Keep();
            if (Operation == rvplopRemove && nextContinues) Do_NewLine(I, false, -1, fr);
            --ItemsAdded;
            --EndNo;
            afterDelete(I, SelStartNo, SelStartOffs);
            afterDelete(I, SelEndNo, SelEndOffs);
            lastChanged = I;
            if (Operation == rvplopRemove && I < ItemCount() && GetItem(I)->CanBeBorderStart() &&
                (I == 0 || !AsListMarker(GetItem(I - 1)))) {
                // The page break and the clearing of floating boxes that the marker carried go to
                // the item that starts the paragraph now.
                if (pageBreak) Do_PageBreak(I, true);
                if (clearLeft || clearRight) Do_ClearTextFlow(I, clearLeft, clearRight);
            }
        }

        if (Operation == rvplopRemove) continue;
        if (Operation == rvplopLevel && !hadMarker) continue;
        if (Operation == rvplopChange && !hadMarker && IsSticking(I - 1, true)) continue;

        Integer listNo, level, startFrom;
        bool reset;
        if (Operation == rvplopLevel) {
            listNo = oldListNo;
            const Integer levels = ListStyleOf(style, oldListNo)->Levels()->Count();
            level = std::clamp(oldLevel + AListLevel, 0, std::max(levels - 1, 0));
            startFrom = oldStartFrom;
            reset = oldReset;
        } else {
            listNo = AListNo;
            level = AListLevel >= 0 ? AListLevel : (hadMarker ? oldLevel : 0);
            startFrom = AStartFrom;
            reset = AUseStartFrom && I == StartNo;
        }
        // I is the paragraph's first item now (the old marker is gone). Its page break and
        // text-flow clearing move onto the new marker; they are taken off it as undoable steps
        // first (continuing a line would drop them without a record).
        if (!hadMarker && (I == 0 || !AsListMarker(GetItem(I - 1)))) {
            if (pageBreak) Do_PageBreak(I, false);
            if (clearLeft || clearRight) Do_ClearTextFlow(I, false, false);
        }
        const Integer paraNo = GetItem(I)->ParaNo;
        TRVMarkerItemInfo* marker = RVCreateMarkerItem(this, listNo, level, startFrom, reset);
        marker->ParaNo = paraNo;
        if (hadMarker) {
            marker->Checkpoint = oldCheckpoint.release();
            marker->Tag = oldTag;
            marker->DeleteProtect = oldDeleteProtect;
        }
        afterInsert(I, SelStartNo);
        afterInsert(I, SelEndNo);
        ++EndNo;
        TRVUnicodeString s;
        bool fr = false;
        Do_InsertItem(I, s, marker, false, fr);
        recalcLock->Keep();
        if (I + 1 < ItemCount()) Do_NewLine(I + 1, true, paraNo, fr);
        // The marker takes over the paragraph's page break and text-flow clearing (set through
        // the item after it: a list paragraph keeps them on its marker).
        if (I + 1 < ItemCount() && GetItem(I + 1)->SameAsPrev()) {
            if (pageBreak) Do_PageBreak(I + 1, true);
            if (clearLeft || clearRight) Do_ClearTextFlow(I + 1, clearLeft, clearRight);
        }
        ++ItemsAdded;
        lastChanged = I;
        // The numbers of the later markers of the new list change too.
        if (ListNos && IsVariableWidthList(style, listNo)) {
            ListNos->AddUnique(listNo);
            LastVWMarkerIndex = marker->GetIndexInList(GetMarkers(false));
        }
    }
    // Renumbered once, before anything is laid out.
    recalcLock.reset();
    if (lastChanged >= 0) LaterSetBackLiveSpellingTo(lastChanged, 0, false);
}

// ---------------------------------------------------------------- renumbering

void TRVEditRVData::PrepareForUpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo, bool ForDeletion,
    Integer& FirstItemNo, Integer& LastMarkerIndex, Integer& LastSeqIndex, TRVIntegerList*& ListNos,
    TRVStringList*& SeqNames) {
    FirstItemNo = -1;
    LastMarkerIndex = -1;
    LastSeqIndex = -1;
    ListNos = nullptr;
    SeqNames = nullptr;
    if (StartNo < 0 || ItemCount() == 0) return;
    TRVMarkerList* markers = GetMarkers(false);
    TRVSeqList* seqs = GetSeqList(false);
    if (!markers && !seqs) return;
    StartNo = std::min(StartNo, ItemCount() - 1);
    EndNo = std::clamp(EndNo, StartNo, ItemCount() - 1);
    auto lists = std::make_unique<TRVIntegerList>();
    auto names = std::make_unique<TRVStringList>();
    names->SetSorted(true);
    names->SetDuplicates(rtl::dupIgnore);
    TRVStyle* style = GetRVStyle();
    bool markerSeen = false, seqSeen = false;
    for (Integer i = StartNo; i <= EndNo; ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (TRVMarkerItemInfo* marker = AsListMarker(item)) {
            if (!IsVariableWidthList(style, marker->ListNo)) continue;
            lists->AddUnique(marker->ListNo);
            if (!ForDeletion || !markerSeen) LastMarkerIndex = marker->GetIndexInList(markers);
            markerSeen = true;
        } else if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(item)) {
            names->Add(seq->SeqName);
            if (!ForDeletion || !seqSeen) LastSeqIndex = seq->GetIndexInList(seqs);
            seqSeen = true;
        }
    }
    if (ForDeletion) {
        if (LastMarkerIndex >= 0) --LastMarkerIndex;
        if (LastSeqIndex >= 0) --LastSeqIndex;
    }
    FirstItemNo = EndNo;
    ListNos = lists.release();
    SeqNames = names.release();
}

void TRVEditRVData::UpdateAfterMarkersOrSeq(Integer FirstItemNo, Integer LastMarkerIndex, Integer LastSeqIndex,
    TRVIntegerList* ListNos, TRVStringList* SeqNames) {
    UpdateAfterMarkersOrSeq_(FirstItemNo, LastMarkerIndex, LastSeqIndex, ListNos, SeqNames, 0);
}

void TRVEditRVData::UpdateAfterMarkersOrSeq_(Integer FirstItemNo, Integer LastMarkerIndex, Integer LastSeqIndex,
    TRVIntegerList* ListNos, TRVStringList* SeqNames, Integer ItemsAdded) {
    TRVMarkerList* markers = GetMarkers(false);
    TRVSeqList* seqs = GetSeqList(false);
    if (!markers && !seqs) return;
    const bool withLists = ListNos && ListNos->Count() > 0;
    const bool withNames = SeqNames && SeqNames->Count() > 0;
    if (!withLists && !withNames) return;
    if (ItemCount() == 0) return;

    const Integer searchFrom = std::max(FirstItemNo + 1, 0);
    bool full = false;
    Integer A = -1, B = -1;
    if (withLists && markers) {
        const Integer index = FindPrevMarkerByListNos(LastMarkerIndex, ListNos);
        if (index >= 0) {
            A = FindItemContaining(searchFrom, markers->GetItem(index));
            if (A < 0) full = true;
        }
    }
    if (!full && withNames && seqs) {
        const Integer index = FindPrevSeqItemByNames(LastSeqIndex, SeqNames);
        if (index >= 0) {
            B = FindItemContaining(searchFrom, seqs->GetItem(index));
            if (B < 0) full = true;
        }
    }

    if (full) {
        Do_ReformateRange(-1, -1, true);
        TCustomRVData* absRoot = GetAbsoluteRootData();
        auto* root = dynamic_cast<TCustomRVFormattedData*>(absRoot ? absRoot : this);
        if (!root) root = this;
        root->Format_(true, true, true, 0, root->GetFormatCanvas(), nullptr, false, true, false, false, false);
        root->Invalidate();
        return;
    }
    const Integer last = std::max(A, B);
    if (last < 0 || NotFormatted()) return;
    Integer first = std::min(searchFrom, last), end = last;
    ExpandToNonHiddenParas(first, end);
    // The record is read in the item numbers of now when undoing and in those of before the edit
    // when redoing: it covers the range in both.
    Do_ReformateRange(std::max(first - std::max(ItemsAdded, 0), 0), end + std::max(-ItemsAdded, 0), false);
    Integer firstDI = -1, lastDI = -1;
    Item2FirstDrawItem(first, firstDI);
    Item2LastDrawItem(end, lastDI);
    if (firstDI < 0 || lastDI < firstDI) return;
    FormatParasExact(firstDI, lastDI, 0, true, true);
}

void TRVEditRVData::UpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo) {
    TRVRenumberState renumber;
    renumber.Collect(*this, StartNo, EndNo, false);
    renumber.Update(*this);
}
