// List markers in the document container: registering markers in the marker list of their
// document tree in document order, and the paragraph operations that put a marker before a
// paragraph, read it, change it or remove it.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVMarkerSearch.h"
#include "document/fmxRVNumberedListRemoval.h"
#include "rtl/Failures.h"

void TRVMarkerListDeleter::operator()(TRVMarkerList* List) const { delete List; }

// ---------------------------------------------------------------- who holds the list

TRVMarkerList* TRVSubData::GetMarkers(bool AllowCreate) {
    if (!FMarkers && AllowCreate) FMarkers.reset(new TRVMarkerList());
    return FMarkers.get();
}

void TRVSubData::DestroyMarkers() { FMarkers.reset(); }

namespace {

TRVMarkerItemInfo* AsMarker(TCustomRVItemInfo* Item) {
    return Item && Item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(Item) : nullptr;
}

// The marker's index in List, or -1. The cached index is checked first; a marker that never
// entered a list (or left it) has -1 and is not searched for. A marker found elsewhere in List
// gets its cache mended; one that List does not hold keeps its cache, which may belong to the
// list of another document.
Integer IndexInList(const TRVMarkerItemInfo* Marker, TRVMarkerList* List) {
    const Integer c = Marker->FCachedIndexInList;
    if (c < 0 || !List) return -1;
    if (c < List->Count() && List->Get(c) == Marker) return c;
    const Integer i = List->IndexOf(Marker);
    if (i >= 0) const_cast<TRVMarkerItemInfo*>(Marker)->FCachedIndexInList = i;
    return i;
}

}  // namespace

// ---------------------------------------------------------------- search scopes

namespace {
thread_local TRVMarkerSearchScope* GMarkerSearchScope = nullptr;
}

namespace {

// Whether the backward walk for a marker has to look at Item: a marker, or (with Documents) an
// item holding documents (which may hold markers). Text items are neither.
bool MarkerOrHolder(TCustomRVItemInfo* Item, bool Documents = true) {
    if (Item->StyleNo >= 0) return false;
    if (AsMarker(Item)) return true;
    Integer state = 0;
    return Documents && Item->GetSubRVData(state, rvdFirst, nullptr);
}

}  // namespace

TRVMarkerSearchScope::TRVMarkerSearchScope(TCustomRVData* Data, Integer FirstItemNo, Integer LastItemNo)
    : FData(Data), FFirst(FirstItemNo), FLast(LastItemNo), FOuter(GMarkerSearchScope) {
    if (!Data || FirstItemNo < 0 || LastItemNo < FirstItemNo || LastItemNo >= Data->ItemCount()) {
        FLast = FFirst - 1;  // covers nothing
    } else {
        FWalkStart.resize(static_cast<size_t>(FLast - FFirst + 1));
        Integer last = -1;
        for (Integer i = FFirst; i <= FLast; ++i) {
            FWalkStart[static_cast<size_t>(i - FFirst)] = last;
            if (MarkerOrHolder(Data->GetItem(i))) last = i;
        }
    }
    GMarkerSearchScope = this;
}

TRVMarkerSearchScope::TRVMarkerSearchScope(TCustomRVData* Data, Integer FirstItemNo)
    : FData(Data), FFirst(std::max<Integer>(FirstItemNo, 0)), FLast(FFirst - 1), FGrowing(true),
      FOuter(GMarkerSearchScope) {
    GMarkerSearchScope = this;
}

Integer TRVMarkerSearchScope::WalkStart(Integer ItemNo) const {
    if (!FGrowing) return FWalkStart[static_cast<size_t>(ItemNo - FFirst)];
    auto it = std::lower_bound(FHolders.begin(), FHolders.end(), ItemNo);
    return it == FHolders.begin() ? -1 : *std::prev(it);
}

void TRVMarkerSearchScope::Appended(Integer ItemNo, TCustomRVItemInfo* Item, bool DocumentsHoldMarkers) {
    if (!FGrowing) return;
    // Only the next item after the range, while the scope still helps.
    if (FStopped || ItemNo != FLast + 1) {
        FStopped = true;
        FLast = FFirst - 1;
        return;
    }
    FLast = ItemNo;
    if (Item && MarkerOrHolder(Item, DocumentsHoldMarkers)) FHolders.push_back(ItemNo);
}

TRVMarkerSearchScope::~TRVMarkerSearchScope() { GMarkerSearchScope = FOuter; }

TRVMarkerSearchScope* TRVMarkerSearchScope::For(const TCustomRVData* Data) {
    for (TRVMarkerSearchScope* s = GMarkerSearchScope; s; s = s->FOuter)
        if (s->FData == Data) return s;
    return nullptr;
}

// ---------------------------------------------------------------- removal scopes

void TRVMarkerRemovalScope::Keep() {
    TRVMarkerList* list = FDoc ? FDoc->GetMarkers(false) : nullptr;
    if (list == FList) return;
    Close();
    if (!list) return;
    FList = list;
    FList->BeginRemoval();
}

void TRVMarkerRemovalScope::Close() {
    TRVMarkerList* list = std::exchange(FList, nullptr);
    // A list that the document let go meanwhile is not touched.
    if (!list || !FDoc || FDoc->GetMarkers(false) != list) return;
    list->EndRemoval(FDoc->GetRVStyle());
    if (!list->Removing() && list->Count() == 0 && FDoc->GetMarkers(false) == list) FDoc->DestroyMarkers();
}

TRVMarkerRemovalScope::~TRVMarkerRemovalScope() {
    try {
        Close();
    } catch (...) {
        rtl::UnexpectedError();
    }
}

// ---------------------------------------------------------------- registration

void TCustomRVData::AddMarkerInList(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    TRVMarkerItemInfo* item = AsMarker(GetItem(ItemNo));
    if (!item) return;
    TRVMarkerList* list = GetMarkers(true);
    if (!list || IndexInList(item, list) >= 0) return;
    // The nearest earlier marker that this list holds or that was never registered anywhere;
    // markers of documents that keep a list of their own (notes) are passed over. Inside a
    // search scope the walk begins where the scope says (see fmxRVMarkerSearch.h).
    auto candidate = [list](const TCustomRVItemInfo* It) {
        auto* m = AsMarker(const_cast<TCustomRVItemInfo*>(It));
        return m && (m->FCachedIndexInList < 0 || IndexInList(m, list) >= 0);
    };
    auto find = [this, &candidate](Integer From) { return FindPrevItemOfClass(From, candidate); };
    TCustomRVItemInfo* prev = nullptr;
    TRVMarkerSearchScope* scope = TRVMarkerSearchScope::For(this);
    if (scope && scope->Covers(ItemNo)) {
        // From one marker or item holding documents of the range to the next earlier one, then
        // the items before the range.
        for (Integer start = scope->WalkStart(ItemNo); start >= 0 && !prev; start = scope->WalkStart(start)) {
            TCustomRVItemInfo* it = GetItem(start);
            prev = candidate(it) ? it : RVFindLastItemOfClassIn(it, candidate);
        }
        if (!prev) prev = scope->BeforeRange(find);
    } else {
        prev = find(ItemNo - 1);
    }
    auto* after = static_cast<TRVMarkerItemInfo*>(prev);
    // An earlier marker that is not registered itself: this one is not registered either, so
    // that the list never holds markers out of document order.
    if (after && IndexInList(after, list) < 0) return;
    const Integer index = list->InsertAfter(item, after);
    list->RecalcCounters(index, GetRVStyle(), false);
}

void RVAddMarkersInList(TCustomRVData* Data, const std::vector<Integer>& ItemNos) {
    if (!Data) return;
    // The markers to register, in document order.
    std::vector<std::pair<Integer, TRVMarkerItemInfo*>> fresh;
    Integer lastNo = -1;
    for (Integer no : ItemNos) {
        if (no < 0 || no >= Data->ItemCount() || no <= lastNo) continue;
        lastNo = no;
        if (TRVMarkerItemInfo* m = AsMarker(Data->GetItem(no))) fresh.emplace_back(no, m);
    }
    if (fresh.empty()) return;
    TRVMarkerList* list = Data->GetMarkers(true);
    if (!list) return;
    // Markers already in the list stay where they are.
    std::erase_if(fresh, [list](const auto& f) { return IndexInList(f.second, list) >= 0; });
    if (fresh.empty()) return;
    if (fresh.size() == 1) {
        Data->AddMarkerInList(fresh.front().first);
        return;
    }
    // As AddMarkerInList: each marker goes after the nearest earlier marker that the list holds
    // or that was never registered. The new markers are such markers themselves; one whose
    // earlier marker is not registered stays unregistered, and so do those after it that follow
    // it. The walk goes forward once from the first new marker; only items holding documents
    // (which may hold markers) are searched backwards, to the nearest candidate.
    auto candidate = [list](const TCustomRVItemInfo* It) {
        auto* m = AsMarker(const_cast<TCustomRVItemInfo*>(It));
        return m && (m->FCachedIndexInList < 0 || IndexInList(m, list) >= 0);
    };
    std::unordered_set<const TCustomRVItemInfo*> newOnes, unregistered;
    for (const auto& f : fresh) newOnes.insert(f.second);
    // The entry of the marker list that a marker goes after (-1: the front); -2: not registered.
    std::unordered_map<const TCustomRVItemInfo*, Integer> afterOfNew;
    auto afterOf = [&](TCustomRVItemInfo* Prev) -> Integer {
        if (!Prev) return -1;
        if (newOnes.count(Prev)) {
            auto it = afterOfNew.find(Prev);
            // A new marker found behind an item holding documents was handled on the way.
            if (it == afterOfNew.end() || it->second == -2) return -2;
            return it->second;
        }
        const Integer index = IndexInList(static_cast<TRVMarkerItemInfo*>(Prev), list);
        return index >= 0 ? index : -2;
    };
    std::vector<std::pair<Integer, TRVMarkerItemInfo*>> entries;
    entries.reserve(fresh.size());
    TCustomRVItemInfo* prev = Data->FindPrevItemOfClass(fresh.front().first - 1, candidate);
    // Once prev is a new marker, entries after it share its list entry.
    size_t next = 0;
    for (Integer i = fresh.front().first; i <= fresh.back().first; ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (next < fresh.size() && fresh[next].first == i) {
            const Integer after = afterOf(prev);
            afterOfNew[item] = after;
            if (after != -2) entries.emplace_back(after, fresh[next].second);
            prev = item;
            ++next;
            continue;
        }
        Integer state = 0;
        if (AsMarker(item)) {
            if (candidate(item)) prev = item;
        } else if (item->GetSubRVData(state, rvdFirst, nullptr)) {
            if (TCustomRVItemInfo* found = Data->FindPrevItemOfClass(i, candidate)) prev = found;
        }
    }
    Integer low = -1;
    if (!list->InsertManyAfter(entries, low)) {
        // A list out of document order: one by one, as each would be registered alone.
        for (const auto& f : fresh) Data->AddMarkerInList(f.first);
        return;
    }
    if (low >= 0) list->RecalcCounters(low, Data->GetRVStyle(), true);
}

void TCustomRVData::DeleteMarkerFromList(TCustomRVItemInfo* Item, bool Clearing) {
    TRVMarkerItemInfo* item = AsMarker(Item);
    if (!item) return;
    TRVMarkerList* list = GetMarkers(false);
    if (!list) return;
    if (RVRemoveFromNumberedListAtOnce(
            this, list, item, Clearing, [](TCustomRVData* Parent) { return Parent->GetMarkers(false); },
            [this, item] {
                DestroyMarkers();
                item->FCachedIndexInList = -1;
            }))
        return;
    // A marker the list does not hold (it was never registered) leaves the list alone.
    const Integer index = IndexInList(item, list);
    if (index < 0) return;
    list->Delete(index);
    item->FCachedIndexInList = -1;
    if (list->Count() == 0) {
        DestroyMarkers();
        return;
    }
    if (Clearing) return;
    // The markers of the removed one's list are renumbered from the next one of that list (the
    // marker now at the index may belong to another list).
    for (Integer i = index; i < list->Count(); ++i)
        if (list->GetItem(i)->ListNo == item->ListNo) {
            list->RecalcCounters(i, GetRVStyle(), false);
            break;
        }
}

void TCustomRVData::LockRecalcMarkers() {
    if (TRVMarkerList* list = GetMarkers(false)) list->LockRecalc();
}

void TCustomRVData::UnlockRecalcMarkers() {
    if (TRVMarkerList* list = GetMarkers(false)) list->UnlockRecalc(GetRVStyle());
}

void TCustomRVData::RecalcMarker(Integer AItemNo, bool AllowCreateList) {
    if (AItemNo < 0 || AItemNo >= ItemCount()) return;
    TRVMarkerItemInfo* item = AsMarker(GetItem(AItemNo));
    if (!item) return;
    TRVMarkerList* list = GetMarkers(AllowCreateList);
    if (!list) return;
    const Integer index = IndexInList(item, list);
    if (index >= 0) list->RecalcCounters(index, GetRVStyle(), true);
}

Integer TCustomRVData::FindPrevMarkerByListNos(Integer Index, const TRVIntegerList* ListNos) {
    TRVMarkerList* list = GetMarkers(false);
    if (!list || !ListNos) return -1;
    for (Integer i = list->Count() - 1; i > Index && i >= 0; --i)
        if (ListNos->IndexOf(list->GetItem(i)->ListNo) >= 0) return i;
    return -1;
}

// ---------------------------------------------------------------- paragraph markers

Integer TCustomRVData::SetListMarkerInfo(Integer AItemNo, Integer AListNo, Integer AListLevel, Integer AStartFrom,
    Integer AParaNo, bool AUseStartFrom) {
    Integer P = ItemCount();
    if (AItemNo >= 0 && AItemNo < ItemCount()) {
        P = GetFirstParaItem(AItemNo);
        if (GetItem(P)->GetBoolValue(rvbpFullWidth)) return -1;
    }
    if (P < ItemCount()) {
        if (TRVMarkerItemInfo* m = AsMarker(GetItem(P))) {
            if (m->ListNo != AListNo || m->Level != AListLevel || m->StartFrom != AStartFrom ||
                m->Reset != AUseStartFrom) {
                m->ListNo = AListNo;
                m->Level = AListLevel;
                m->StartFrom = AStartFrom;
                m->Reset = AUseStartFrom;
                // The old list and the new one both change: every list is renumbered from here.
                if (TRVMarkerList* list = GetMarkers(false)) {
                    const Integer index = IndexInList(m, list);
                    if (index >= 0) list->RecalcCounters(index, GetRVStyle(), true);
                }
            }
            return P;
        }
    }
    TRVMarkerItemInfo* marker = RVCreateMarkerItem(this, AListNo, AListLevel, AStartFrom, AUseStartFrom);
    TRVUnicodeString text;
    marker->Inserting(this, text, true);
    if (P < ItemCount()) {
        TCustomRVItemInfo* first = GetItem(P);
        marker->ParaNo = first->ParaNo;
        // The paragraph keeps its page break: the flag moves to the marker that now starts it.
        const bool pageBreak = first->PageBreakBefore();
        first->SetSameAsPrev(true);
        marker->SetPageBreakBefore(pageBreak);
    } else if (AParaNo >= 0) {
        marker->ParaNo = AParaNo;
    } else {
        marker->ParaNo = ItemCount() > 0 ? GetItem(ItemCount() - 1)->ParaNo : 0;
    }
    Items()->InsertObject(P, TRVUnicodeString(), marker);
    marker->Inserted(this, P);
    AddMarkerInList(P);
    return P;
}

Integer TCustomRVData::GetListMarkerInfo(Integer AItemNo, Integer& AListNo, Integer& AListLevel,
    Integer& AStartFrom, bool& AUseStartFrom) {
    if (AItemNo < 0 || AItemNo >= ItemCount()) return -1;
    const Integer P = GetFirstParaItem(AItemNo);
    TRVMarkerItemInfo* m = AsMarker(GetItem(P));
    if (!m) return -1;
    AListNo = m->ListNo;
    AListLevel = m->Level;
    AStartFrom = m->StartFrom;
    AUseStartFrom = m->Reset;
    return P;
}

void TCustomRVData::RemoveListMarker(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    const Integer P = GetFirstParaItem(ItemNo);
    TRVMarkerItemInfo* m = AsMarker(GetItem(P));
    if (!m) return;
    const bool pageBreak = m->PageBreakBefore();
    DeleteItems(P, 1);
    if (P < ItemCount()) {
        TCustomRVItemInfo* next = GetItem(P);
        next->SetSameAsPrev(false);
        // The page break the marker carried for the paragraph goes back to its first item.
        if (pageBreak) next->SetPageBreakBefore(true);
    }
}
