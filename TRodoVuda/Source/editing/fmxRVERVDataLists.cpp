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
#include <vector>

#include "document/fmxRVListRegistration.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRVUndoRecords.h"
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

// Frees a marker made for a paragraph that never reached the document (an operation that
// failed on the way), with the checkpoint it carries.
struct TNewMarkerDeleter {
    void operator()(TRVMarkerItemInfo* Marker) const {
        if (!Marker) return;
        delete Marker->Checkpoint;
        Marker->Checkpoint = nullptr;
        delete Marker;
    }
};

// Whether a document inside items First..Last of Doc (a table's cells, a cell's table's cells
// ...) holds a marker of one of ListNos or a field of one of SeqNames: their numbers change with
// those of the document around them, and the documents that hold them must be laid out again.
// A note's own document is not laid out in the document's flow and is not searched. A walk cut
// short (a document that holds itself) answers true: laying out again is the safe side.
bool HoldsNumberedInside(TCustomRVData* Doc, Integer First, Integer Last, const TRVIntegerList* ListNos,
    const TRVStringList* SeqNames) {
    if (!ListNos && !SeqNames) return false;
    bool found = false;
    const bool whole = RVForEachLeafItemInOrder(Doc, First, Last + 1,
        [&](TCustomRVData* D, Integer, TCustomRVItemInfo* It) {
            if (found || D == Doc) return;  // Doc's own items are not inside an item
            if (TRVMarkerItemInfo* m = AsListMarker(It))
                found = ListNos && ListNos->IndexOf(m->ListNo) >= 0;
            else if (TRVSeqItemInfo* seq = It->AsSeqItem())
                found = SeqNames && SeqNames->IndexOf(seq->SeqName) >= 0;
        });
    return found || !whole;
}

}  // namespace

// ---------------------------------------------------------------- items at scattered places

void TRVEditRVData::Do_InsertItemsAt(const std::vector<Integer>& ItemNos, std::vector<TCustomRVItemInfo*>& NewItems,
    bool FromUndo, bool& FullReformat) {
    FullReformat = false;
    const Integer k = static_cast<Integer>(ItemNos.size());
    if (k == 0) return;
    const Integer n = ItemCount();
    if (NewItems.size() != ItemNos.size()) RaiseUndoError();
    for (Integer j = 0; j < k; ++j) {
        const Integer no = ItemNos[static_cast<size_t>(j)];
        if (!NewItems[static_cast<size_t>(j)] || no < 0 || no >= n + k || (j > 0 && no <= ItemNos[static_cast<size_t>(j - 1)]))
            RaiseUndoError();
    }
    TRVUndoInsertItemsAtInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoInsertItemsAtInfo>();
        r->ItemNos = ItemNos;
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    for (TCustomRVItemInfo* item : NewItems) {
        TRVUnicodeString s = item->ItemText;
        item->Inserting(this, s, true);
        item->ItemText = s;
    }
    // Filled from the end: every old item moves on by the number of new ones before it.
    TRVItemList* list = Items();
    list->SetCount(n + k);
    void** data = list->List();
    Integer src = n - 1;
    for (Integer dst = n + k - 1, j = k - 1; j >= 0; --dst) {
        if (dst == ItemNos[static_cast<size_t>(j)])
            data[dst] = NewItems[static_cast<size_t>(j--)];
        else
            data[dst] = data[src--];
    }
    std::vector<TCustomRVItemInfo*> items;
    items.swap(NewItems);
    // The checkpoints are added back through Do_AddCP once the items are in place.
    std::vector<std::unique_ptr<TRVCPInfo>> cps(items.size());
    for (size_t j = 0; j < items.size(); ++j) {
        cps[j].reset(items[j]->Checkpoint);
        items[j]->Checkpoint = nullptr;
        if (cps[j]) cps[j]->ItemInfo = nullptr;
    }
    // The markers among them enter the marker list together; registering each one alone would
    // insert into that list one by one.
    RVAddMarkersInList(this, ItemNos);
    for (size_t j = 0; j < items.size(); ++j) {
        const Integer no = ItemNos[j];
        if (FromUndo) items[j]->MovingFromUndoList(no, this);
        items[j]->Inserted(this, no);
        DoOnAddSpecialItem(no);
    }
    for (size_t j = 0; j < items.size(); ++j) {
        const Integer no = ItemNos[j];
        TCustomRVItemInfo* item = items[j];
        if (item->CanBeBorderStart() && no + 1 < ItemCount() && !GetItem(no + 1)->CanBeBorderStart()) {
            // The item now starts the paragraph it was put into: the rest of it takes its style.
            const Integer e = GetParaEndItemNo(no);
            if (ui) ui->LastAffectedItemNo = std::max(ui->LastAffectedItemNo, e);
            bool fr = false;
            Do_Para(no + 1, e, item->ParaNo, fr);
            FullReformat = FullReformat || fr;
        }
        if (cps[j]) {
            Do_AddCP(no, cps[j].get());
            (void)cps[j].release();
        }
    }
}

void TRVEditRVData::Do_DeleteItemsAt(const std::vector<Integer>& ItemNos, bool& FullReformat) {
    FullReformat = false;
    const Integer k = static_cast<Integer>(ItemNos.size());
    if (k == 0) return;
    const Integer n = ItemCount();
    for (Integer j = 0; j < k; ++j) {
        const Integer no = ItemNos[static_cast<size_t>(j)];
        if (no < 0 || no >= n || (j > 0 && no <= ItemNos[static_cast<size_t>(j - 1)])) RaiseUndoError();
    }
    for (Integer no : ItemNos) {
        // Exact equality: a deleted item set the document width.
        if (DocumentWidth == CalculateMinItemWidthPlusEx(no)) FullReformat = true;
        if (GetItem(no)->Checkpoint) Do_DeleteCP(no);
    }
    TRVUndoDeleteItemsAtInfo* ui = nullptr;
    if (TRVUndoList* list = GetUndoList()) {
        auto r = std::make_unique<TRVUndoDeleteItemsAtInfo>();
        r->ItemNos = ItemNos;
        ui = Append(list, std::move(r), GetUndoEditor());
    }
    // Markers leave the marker list in one batch, compacted and renumbered once.
    TRVMarkerRemovalScope markerRemoval(this);
    for (Integer no : ItemNos) {
        TCustomRVItemInfo* item = GetItem(no);
        if (ui) ui->List->AddObject(item->ItemText, item);
        ItemLeaves(no, item, ui);
        markerRemoval.Keep();
    }
    TRVItemList* list = Items();
    list->ResolveShift();
    void** data = list->List();
    Integer dst = ItemNos.front();
    size_t j = 0;
    for (Integer src = ItemNos.front(); src < n; ++src) {
        if (j < ItemNos.size() && src == ItemNos[j]) {
            ++j;
            continue;
        }
        data[dst++] = data[src];
    }
    list->SetCount(n - k);
}

void TRVUndoInsertItemsAtInfo::Undo(TCustomRVFormattedData* RVData) {
    if (auto* d = dynamic_cast<TRVEditRVData*>(RVData)) d->Do_DeleteItemsAt(ItemNos, FR);
}

bool TRVUndoInsertItemsAtInfo::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    if (!RVData) return false;
    for (Integer no : ItemNos)
        if (IsValidItemNo(RVData, no) && RVData->CalculateMinItemWidthPlusEx(no) >= RVData->DocumentWidth) return true;
    return false;
}

void TRVUndoInsertItemsAtInfo::GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) {
    (void)RVData;
    if (ItemNos.empty()) return;
    StartItem = ItemNos.front();
    EndItem = std::max(ItemNos.back(), LastAffectedItemNo);
}

void TRVUndoDeleteItemsAtInfo::Undo(TCustomRVFormattedData* RVData) {
    auto* d = dynamic_cast<TRVEditRVData*>(RVData);
    if (!d) return;
    std::vector<TCustomRVItemInfo*> items(static_cast<size_t>(List->Count()));
    for (Integer i = 0; i < List->Count(); ++i) items[static_cast<size_t>(i)] = List->GetObject(i);
    try {
        d->Do_InsertItemsAt(ItemNos, items, true, FR);
    } catch (...) {
        // Items the document took over are no longer the record's.
        if (items.empty()) List->Clear();
        throw;
    }
    List->Clear();
}

bool TRVUndoDeleteItemsAtInfo::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    if (FR) return true;
    if (!RVData) return false;
    for (Integer no : ItemNos)
        if (IsValidItemNo(RVData, no) && RVData->CalculateMinItemWidthPlusEx(no) > RVData->DocumentWidth) return true;
    return false;
}

void TRVUndoDeleteItemsAtInfo::GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) {
    (void)RVData;
    if (ItemNos.empty()) return;
    StartItem = ItemNos.front();
    EndItem = ItemNos.back();
}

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

    // What happens to each paragraph is decided first, on the document as it is; then the old
    // markers leave the item list in one pass and the new ones enter it in one pass (inserting
    // and deleting them one by one would move the rest of the list each time: quadratic in the
    // paragraphs); then the line starts, page breaks and text-flow clearing are moved, paragraph
    // by paragraph, in the item numbers of the end. Every change is an undoable primitive, so
    // the whole is one undo step.
    struct TParaChange {
        Integer First = 0;            // the paragraph's first item, in the numbers of the start
        bool DeleteMarker = false;    // its marker (First) goes
        bool NextContinues = false;   // the item after that marker continues its line
        bool Insert = false;          // a new marker goes before the paragraph's text
        bool PageBreak = false, ClearLeft = false, ClearRight = false;
        Integer ParaNo = 0;
        std::unique_ptr<TRVMarkerItemInfo, TNewMarkerDeleter> Marker;
    };
    std::vector<TParaChange> changes;
    Integer paraLast = EndNo;
    while (paraLast >= StartNo) {
        const Integer I = GetFirstParaItem(paraLast);
        paraLast = I - 1;
        TCustomRVItemInfo* first = GetItem(I);
        if (first->GetBoolValue(rvbpFullWidth) || IsParaProtected(first->ParaNo, rvpaoReadOnly)) continue;

        TParaChange c;
        c.First = I;
        // The paragraph-start flags of the paragraph: kept on its new first item.
        c.PageBreak = first->PageBreakBefore();
        c.ClearLeft = first->ClearLeft();
        c.ClearRight = first->ClearRight();
        Integer oldListNo = -1, oldLevel = 0, oldStartFrom = 0;
        bool oldReset = false;
        TRVMarkerItemInfo* oldMarker = AsListMarker(first);
        if (oldMarker) {
            if (Operation == rvplopRemove && IsProtected(I, rvprDeleteProtect)) continue;
            if (ListNos && IsVariableWidthList(style, oldMarker->ListNo)) {
                ListNos->AddUnique(oldMarker->ListNo);
                LastVWMarkerIndex = oldMarker->GetIndexInList(GetMarkers(false));
            }
            if (Operation == rvplopLevel &&
                (oldMarker->ListNo < 0 || oldMarker->Level < 0 || !ListStyleOf(style, oldMarker->ListNo)))
                continue;
            c.DeleteMarker = true;
            c.NextContinues = I + 1 < ItemCount() && GetItem(I + 1)->SameAsPrev();
            oldListNo = oldMarker->ListNo;
            oldLevel = oldMarker->Level;
            oldStartFrom = oldMarker->StartFrom;
            oldReset = oldMarker->Reset;
        }
        c.Insert = Operation != rvplopRemove && (Operation != rvplopLevel || oldMarker) &&
                   !(Operation == rvplopChange && !oldMarker && IsSticking(I - 1, true));
        if (c.Insert) {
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
                level = AListLevel >= 0 ? AListLevel : (oldMarker ? oldLevel : 0);
                startFrom = AStartFrom;
                reset = AUseStartFrom && I == StartNo;
            }
            // The marker takes the paragraph style of the paragraph's text.
            c.ParaNo = (oldMarker && c.NextContinues ? GetItem(I + 1) : first)->ParaNo;
            c.Marker.reset(RVCreateMarkerItem(this, listNo, level, startFrom, reset));
            c.Marker->ParaNo = c.ParaNo;
            if (oldMarker) {
                // The replacement keeps the old marker's checkpoint, tag and protection.
                if (oldMarker->Checkpoint) c.Marker->Checkpoint = oldMarker->Checkpoint->CreateCopy(tagsArePChars);
                c.Marker->Tag = oldMarker->Tag;
                c.Marker->DeleteProtect = oldMarker->DeleteProtect;
            }
            if (ListNos && IsVariableWidthList(style, listNo)) ListNos->AddUnique(listNo);
        }
        if (c.DeleteMarker || c.Insert) changes.push_back(std::move(c));
    }
    if (changes.empty()) return;
    std::reverse(changes.begin(), changes.end());

    // Renumbered once, at the end, before anything is laid out.
    std::optional<TMarkerRecalcLock> recalcLock(std::in_place, *this);

    // 1. A paragraph that gets its first marker hands its page break and text-flow clearing
    // over: they are taken off its first item as undoable steps first (continuing a line would
    // drop them without a record).
    for (const TParaChange& c : changes)
        if (c.Insert && !c.DeleteMarker && (c.First == 0 || !AsListMarker(GetItem(c.First - 1)))) {
            if (c.PageBreak) Do_PageBreak(c.First, false);
            if (c.ClearLeft || c.ClearRight) Do_ClearTextFlow(c.First, false, false);
        }

    // Where the items of the start end up: an item that stays moves back by the markers deleted
    // at or before it and on by the markers inserted before the text of its paragraph or of an
    // earlier one.
    std::vector<Integer> deleted, inserted;
    std::vector<TCustomRVItemInfo*> newMarkers;
    for (TParaChange& c : changes) {
        const Integer removedBefore = static_cast<Integer>(deleted.size());
        if (c.DeleteMarker) deleted.push_back(c.First);
        if (c.Insert) {
            inserted.push_back(c.First - removedBefore + static_cast<Integer>(inserted.size()));
            newMarkers.push_back(c.Marker.get());
        }
    }
    // shifts[j]: how far an item of the start moves when the changes 0..j are at or before it.
    std::vector<Integer> shifts(changes.size());
    Integer shift = 0;
    for (size_t j = 0; j < changes.size(); ++j) {
        shift += (changes[j].Insert ? 1 : 0) - (changes[j].DeleteMarker ? 1 : 0);
        shifts[j] = shift;
    }
    auto finalNo = [&changes, &shifts](Integer ItemNo) {
        auto end = std::upper_bound(changes.begin(), changes.end(), ItemNo,
            [](Integer No, const TParaChange& c) { return No < c.First; });
        return end == changes.begin() ? ItemNo : ItemNo + shifts[static_cast<size_t>(end - changes.begin() - 1)];
    };
    // The selection's items, taken before they move: an item that stays is followed; a deleted
    // marker gives its place to the item after it (the start of what took its place), else to
    // the one before it.
    struct TKeptPos {
        Integer Orig = -1;
        bool OnDeleted = false;
    };
    auto keep = [&](Integer ItemNo) {
        TKeptPos k;
        k.Orig = ItemNo;
        if (ItemNo >= 0)
            k.OnDeleted = std::binary_search(deleted.begin(), deleted.end(), ItemNo);
        return k;
    };
    const TKeptPos selStart = keep(SelStartNo), selEnd = keep(SelEndNo);
    const Integer countBefore = ItemCount();

    // 2. The old markers leave, the new ones enter, each in one pass.
    bool fr = false;
    if (!deleted.empty()) {
        Do_DeleteItemsAt(deleted, fr);
        recalcLock->Keep();
    }
    if (!inserted.empty()) {
        // The items pass to the document: the plan no longer frees them.
        std::vector<TCustomRVItemInfo*> items = newMarkers;
        try {
            Do_InsertItemsAt(inserted, items, false, fr);
        } catch (...) {
            if (items.empty())
                for (TParaChange& c : changes) (void)c.Marker.release();
            throw;
        }
        for (TParaChange& c : changes) (void)c.Marker.release();
        recalcLock->Keep();
    }
    ItemsAdded = static_cast<Integer>(inserted.size()) - static_cast<Integer>(deleted.size());
    EndNo += ItemsAdded;

    // 3. Line starts and paragraph-start flags, in the numbers of the end.
    size_t insertedIndex = 0;
    for (const TParaChange& c : changes) {
        if (c.Insert) {
            const Integer M = inserted[insertedIndex++];
            // The paragraph's text continues the marker's line (a paragraph that was its marker
            // alone keeps the new marker alone).
            const bool hasText = c.DeleteMarker ? c.NextContinues : M + 1 < ItemCount();
            if (hasText) {
                Do_NewLine(M + 1, true, c.ParaNo, fr);
                // The marker takes over the paragraph's page break and text-flow clearing (set
                // through the item after it: a list paragraph keeps them on its marker).
                if (GetItem(M + 1)->SameAsPrev()) {
                    if (c.PageBreak) Do_PageBreak(M + 1, true);
                    if (c.ClearLeft || c.ClearRight) Do_ClearTextFlow(M + 1, c.ClearLeft, c.ClearRight);
                }
            } else if (c.DeleteMarker) {
                if (c.PageBreak) Do_PageBreak(M, true, true);
                if (c.ClearLeft || c.ClearRight) Do_ClearTextFlow(M, c.ClearLeft, c.ClearRight);
            }
        } else if (c.DeleteMarker && c.NextContinues) {
            // Removing: the item after the marker starts the paragraph and takes the page break
            // and the clearing of floating boxes that the marker carried.
            const Integer T = finalNo(c.First + 1);
            Do_NewLine(T, false, -1, fr);
            if (GetItem(T)->CanBeBorderStart() && (T == 0 || !AsListMarker(GetItem(T - 1)))) {
                if (c.PageBreak) Do_PageBreak(T, true);
                if (c.ClearLeft || c.ClearRight) Do_ClearTextFlow(T, c.ClearLeft, c.ClearRight);
            }
        }
    }
    if (!inserted.empty() && ListNos) {
        // The numbers of the later markers of the new lists change too.
        for (size_t j = 0; j < inserted.size(); ++j) {
            auto* m = static_cast<TRVMarkerItemInfo*>(newMarkers[j]);
            if (IsVariableWidthList(style, m->ListNo)) {
                LastVWMarkerIndex = m->GetIndexInList(GetMarkers(false));
                break;
            }
        }
    }

    // The kept selection positions follow their items.
    auto place = [&](const TKeptPos& k, Integer& ItemNo, Integer& Offs) {
        if (k.Orig < 0) return;
        if (!k.OnDeleted) {
            ItemNo = finalNo(k.Orig);
            return;
        }
        Integer next = k.Orig + 1;
        while (next < countBefore && std::binary_search(deleted.begin(), deleted.end(), next)) ++next;
        if (next < countBefore) {
            ItemNo = finalNo(next);
            Offs = GetOffsBeforeItem(ItemNo);
            return;
        }
        Integer prev = k.Orig - 1;
        while (prev >= 0 && std::binary_search(deleted.begin(), deleted.end(), prev)) --prev;
        if (prev >= 0) {
            ItemNo = finalNo(prev);
            Offs = GetOffsAfterItem(ItemNo);
        } else {
            ItemNo = -1;
            Offs = 0;
        }
    };
    place(selStart, SelStartNo, SelStartOffs);
    place(selEnd, SelEndNo, SelEndOffs);

    recalcLock.reset();
    LaterSetBackLiveSpellingTo(changes.front().First, 0, false);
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
    // Markers and fields in table cells of the range are numbered anew with the others: the
    // cells are laid out again (a table otherwise keeps the layout of cells that did not change).
    const bool inside = HoldsNumberedInside(this, first, end, withLists ? ListNos : nullptr, withNames ? SeqNames : nullptr);
    // The record is read in the item numbers of now when undoing and in those of before the edit
    // when redoing: it covers the range in both.
    Do_ReformateRange(std::max(first - std::max(ItemsAdded, 0), 0), end + std::max(-ItemsAdded, 0), false, inside);
    Integer firstDI = -1, lastDI = -1;
    Item2FirstDrawItem(first, firstDI);
    Item2LastDrawItem(end, lastDI);
    if (firstDI < 0 || lastDI < firstDI) return;
    FormatParasExact(firstDI, lastDI, 0, true, !inside);
}

void TRVEditRVData::UpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo) {
    TRVRenumberState renumber;
    renumber.Collect(*this, StartNo, EndNo, false);
    renumber.Update(*this);
}
