// The document lists of special items: which document holds the sequence, marker and
// print-field lists, the registration of sequence fields and print fields when items are added
// and released, and the searches for earlier items in document order. List markers register
// through the marker unit.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "document/fmxCRVData.h"
#include "document/fmxRVListRegistration.h"
#include "document/fmxRVMarkerSearch.h"
#include "document/fmxRVNumberedListRemoval.h"
#include "document/fmxRVSeqItem.h"

void TRVSeqListDeleter::operator()(TRVSeqList* List) const { delete List; }

// ---------------------------------------------------------------- who holds the lists

TRVSeqList* TCustomRVData::GetSeqList(bool AllowCreate) {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent && parent != this ? parent->GetSeqList(AllowCreate) : nullptr;
}

TRVMarkerList* TCustomRVData::GetMarkers(bool AllowCreate) {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent && parent != this ? parent->GetMarkers(AllowCreate) : nullptr;
}

rtl::TList* TCustomRVData::GetPrintFieldList(bool AllowCreate) {
    TCustomRVData* parent = GetAbsoluteParentData();
    return parent && parent != this ? parent->GetPrintFieldList(AllowCreate) : nullptr;
}

void TCustomRVData::DestroySeqList() {
    TCustomRVData* parent = GetAbsoluteParentData();
    if (parent && parent != this) parent->DestroySeqList();
}

void TCustomRVData::DestroyMarkers() {
    TCustomRVData* parent = GetAbsoluteParentData();
    if (parent && parent != this) parent->DestroyMarkers();
}

void TCustomRVData::DestroyPrintFieldList() {
    TCustomRVData* parent = GetAbsoluteParentData();
    if (parent && parent != this) parent->DestroyPrintFieldList();
}

TRVSeqList* TRVSubData::GetSeqList(bool AllowCreate) {
    if (!FSeqList && AllowCreate) FSeqList.reset(new TRVSeqList());
    return FSeqList.get();
}

void TRVSubData::DestroySeqList() { FSeqList.reset(); }

// ---------------------------------------------------------------- registration

void TCustomRVData::DoOnAddSpecialItem(Integer ItemNo) {
    AddSeqInList(ItemNo);
    AddMarkerInList(ItemNo);
    AddPrintFieldInList(ItemNo);
}

void TCustomRVData::DoOnDeleteSpecialItem(TCustomRVItemInfo* Item, bool Clearing) {
    DeleteSeqFromList(Item, Clearing);
    DeleteMarkerFromList(Item, Clearing);
    DeletePrintFieldFromList(Item);
}

namespace {

// True when Item is in List. The cached index is trusted only after checking; an item that
// never entered a list (cached index -1) is not searched for, so registering a new field costs
// no search of the list.
bool InSeqList(TRVSeqItemInfo* Item, TRVSeqList* List) {
    return Item->CachedIndexInList() >= 0 && Item->GetIndexInList(List) >= 0;
}

}  // namespace

namespace {

// The list whose new fields a read registers at its end (null when none).
thread_local TRVSeqList* gDeferredSeqList = nullptr;

}  // namespace

TRVSeqList* RVDeferredSeqList() { return gDeferredSeqList; }

TRVSeqList* RVSetDeferredSeqList(TRVSeqList* List) {
    TRVSeqList* old = gDeferredSeqList;
    gDeferredSeqList = List;
    return old;
}

void TCustomRVData::AddSeqInList(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    TCustomRVItemInfo* it = GetItem(ItemNo);
    // Text items are never fields: no cast for them.
    if (!it || it->StyleNo >= 0) return;
    auto* item = it->AsSeqItem();
    if (!item) return;
    TRVSeqList* list = GetSeqList(true);
    if (!list || InSeqList(item, list)) return;
    // A read in progress adds the fields of this list itself, in one pass at its end.
    if (list == gDeferredSeqList) return;
    // Only fields of this list count as the one before: fields inside documents that number
    // themselves, and fields that entered without registration, would misplace the new one.
    TCustomRVItemInfo* prev = FindPrevItemOfClass(ItemNo - 1, [list](const TCustomRVItemInfo* It) {
        auto* seq = const_cast<TCustomRVItemInfo*>(It)->AsSeqItem();
        return seq && InSeqList(seq, list);
    });
    const Integer index = list->InsertAfter(item, static_cast<TRVSeqItemInfo*>(prev));
    list->RecalcCounters(index, GetRVStyle(), false);
}

void TCustomRVData::DeleteSeqFromList(TCustomRVItemInfo* Item, bool Clearing) {
    auto* item = Item ? Item->AsSeqItem() : nullptr;
    if (!item) return;
    TRVSeqList* list = GetSeqList(false);
    if (!list) return;
    if (RVRemoveFromNumberedListAtOnce(
            this, list, item, Clearing, [](TCustomRVData* Parent) { return Parent->GetSeqList(false); },
            [this, item] {
                DestroySeqList();
                item->SetCachedIndexInList(-1);
            }))
        return;
    // A field the list does not hold (it entered without registration) leaves the list alone.
    Integer index = item->CachedIndexInList() >= 0 ? item->GetIndexInList(list) : -1;
    if (index < 0) return;
    list->Delete(index);
    item->SetCachedIndexInList(-1);
    if (list->Count() == 0) {
        DestroySeqList();
        return;
    }
    // The fields of the removed one's name are renumbered from the next one of that name (the
    // field now at the index may have another name: an endnote after the footnote removed).
    if (!Clearing && index < list->Count()) list->RecalcCountersOf(item->SeqName, index, GetRVStyle());
}

void TCustomRVData::RecalcSeqItem(TRVSeqItemInfo* Item) {
    TRVSeqList* list = GetSeqList(false);
    if (!list || !Item) return;
    const Integer index = Item->GetIndexInList(list);
    if (index >= 0) list->RecalcCounters(index, GetRVStyle(), true);
}

void TCustomRVData::AddPrintFieldInList(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (!item || !item->GetBoolValue(rvbpIsPrintField)) return;
    rtl::TList* list = GetPrintFieldList(true);
    if (list && list->IndexOf(item) < 0) list->Add(item);
}

void TCustomRVData::DeletePrintFieldFromList(TCustomRVItemInfo* Item) {
    if (!Item->GetBoolValue(rvbpIsPrintField)) return;
    rtl::TList* list = GetPrintFieldList(false);
    if (!list) return;
    // An item the list does not hold (added without registration) leaves the list as it is.
    Integer i = list->IndexOf(Item);
    if (i < 0) return;
    list->Delete(i);
    if (list->Count() == 0) DestroyPrintFieldList();
}

// ---------------------------------------------------------------- searches

namespace {

// The sub-documents of Item in their order (none for text items).
std::vector<TCustomRVData*> SubDocuments(TCustomRVItemInfo* Item) {
    std::vector<TCustomRVData*> subs;
    if (!Item || Item->StyleNo >= 0) return subs;
    // An item that answers the same document again would never end the walk: the walk ends at
    // the first document answered again. The first few documents are compared one by one (no
    // set to build for the cells of a small table), the rest through a set.
    constexpr size_t DirectlyCompared = 32;
    std::unordered_set<TCustomRVData*> seen;
    Integer state = 0;
    for (TCustomRVData* sub = Item->GetSubRVData(state, rvdFirst, nullptr); sub;
         sub = Item->GetSubRVData(state, rvdNext, sub)) {
        if (subs.size() < DirectlyCompared) {
            if (std::find(subs.begin(), subs.end(), sub) != subs.end()) break;
        } else {
            if (seen.empty()) seen.insert(subs.begin(), subs.end());
            if (!seen.insert(sub).second) break;
        }
        subs.push_back(sub);
    }
    return subs;
}

// A backwards search in document order with an explicit stack: each entry says "search Doc
// from item From down to 0". The top entry is searched first.
struct TBackwardSearch {
    struct Entry {
        TCustomRVData* Doc;
        Integer From;
    };
    std::vector<Entry> Stack;
    const std::function<bool(const TCustomRVItemInfo*)>& IsOfClass;
    TCustomRVData* FoundDoc = nullptr;

    explicit TBackwardSearch(const std::function<bool(const TCustomRVItemInfo*)>& Pred) : IsOfClass(Pred) {}

    // Schedules the documents so that the last is searched first (each from its last item).
    void PushDocuments(const std::vector<TCustomRVData*>& Docs) {
        for (TCustomRVData* d : Docs) Stack.push_back({d, d->ItemCount() - 1});
    }

    TCustomRVItemInfo* Run() {
        while (!Stack.empty()) {
            Entry e = Stack.back();
            Stack.pop_back();
            for (Integer i = std::min(e.From, e.Doc->ItemCount() - 1); i >= 0; --i) {
                TCustomRVItemInfo* item = e.Doc->GetItem(i);
                if (!item) continue;
                if (IsOfClass(item)) {
                    FoundDoc = e.Doc;
                    return item;
                }
                std::vector<TCustomRVData*> subs = SubDocuments(item);
                if (subs.empty()) continue;
                // The sub-documents come before the items before this one.
                Stack.push_back({e.Doc, i - 1});
                PushDocuments(subs);
                break;
            }
        }
        return nullptr;
    }
};

// Document trees are shallow; a parent chain longer than this is a cycle.
constexpr Integer MaxParentLevels = 10000;

}  // namespace

TCustomRVItemInfo* TCustomRVData::FindPrevItemOfClass(Integer ItemNo,
    const std::function<bool(const TCustomRVItemInfo*)>& IsOfClass, TCustomRVData** FoundRVData) {
    if (FoundRVData) *FoundRVData = nullptr;
    TBackwardSearch search(IsOfClass);
    search.Stack.push_back({this, std::min(ItemNo, ItemCount() - 1)});
    TCustomRVData* cur = this;
    for (Integer level = 0; level <= MaxParentLevels; ++level) {
        if (TCustomRVItemInfo* found = search.Run()) {
            if (FoundRVData) *FoundRVData = search.FoundDoc;
            return found;
        }
        // Out to the parent: the sub-documents of the owning item before this one, then the
        // parent document from the item before the owner.
        Integer parentNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        cur->GetParentInfo(parentNo, location);
        if (parentNo < 0) return nullptr;
        TCustomRVData* parent = cur->GetAbsoluteParentData();
        if (!parent || parent == cur || parentNo >= parent->ItemCount()) return nullptr;
        std::vector<TCustomRVData*> before;
        for (TCustomRVData* sub : SubDocuments(parent->GetItem(parentNo))) {
            if (sub == cur || sub->GetRVData() == cur) break;
            before.push_back(sub);
        }
        search.Stack.push_back({parent, parentNo - 1});
        search.PushDocuments(before);
        cur = parent;
    }
    return nullptr;
}

TCustomRVItemInfo* RVFindLastItemOfClassIn(TCustomRVItemInfo* Item,
    const std::function<bool(const TCustomRVItemInfo*)>& IsOfClass) {
    if (!Item) return nullptr;
    TBackwardSearch search(IsOfClass);
    search.PushDocuments(SubDocuments(Item));
    return search.Run();
}

Integer TCustomRVData::FindPrevSeqItemByNames(Integer Index, const TRVStringList* Names) {
    TRVSeqList* list = GetSeqList(false);
    if (!list || !Names) return -1;
    for (Integer i = list->Count() - 1; i > Index && i >= 0; --i)
        if (Names->IndexOf(list->GetItem(i)->SeqName) >= 0) return i;
    return -1;
}

bool RVForEachLeafItemInOrder(TCustomRVData* Data, Integer First, Integer Last,
                              const std::function<void(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* Item)>& Visit,
                              const std::function<bool(const TCustomRVItemInfo* Item)>& Enter) {
    struct Frame {
        TCustomRVData* Doc;
        Integer Next, End;
    };
    std::vector<Frame> stack{{Data, std::max<Integer>(First, 0), Last}};
    // Document trees are shallow; a deeper walk is a document that holds itself.
    constexpr size_t MaxLevels = 10000;
    bool whole = true;
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.Next >= std::min(f.End, f.Doc->ItemCount())) {
            stack.pop_back();
            continue;
        }
        TCustomRVData* doc = f.Doc;
        const Integer i = f.Next++;
        TCustomRVItemInfo* item = doc->GetItem(i);
        if (!item || item->StyleNo >= 0) continue;
        if (Enter && stack.size() == 1 && !Enter(item)) continue;
        std::vector<TCustomRVData*> subs = SubDocuments(item);
        if (subs.empty()) {
            Visit(doc, i, item);
            continue;
        }
        if (stack.size() >= MaxLevels) {
            whole = false;
            continue;
        }
        // The last pushed is walked first. A cell edited in place holds its items in its editor's
        // document (GetRVData).
        for (auto d = subs.rbegin(); d != subs.rend(); ++d) {
            TCustomRVData* sub = (*d)->GetRVData();
            if (sub) stack.push_back({sub, 0, sub->ItemCount()});
        }
    }
    return whole;
}

void RVAddMarkersOfRangeInList(TCustomRVData* Data, Integer First, Integer Last,
    const std::function<void(TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* Item)>& OtherLeaf) {
    // Taken in document order, each marker goes after the one before it, which is registered by
    // then (or stays out, and keeps this one out with it, when it cannot join).
    RVForEachLeafItemInOrder(Data, First, Last, [&OtherLeaf](TCustomRVData* Doc, Integer ItemNo, TCustomRVItemInfo* Item) {
        if (Item->StyleNo == rvsListMarker)
            Doc->AddMarkerInList(ItemNo);
        else if (OtherLeaf)
            OtherLeaf(Doc, ItemNo, Item);
    });
}

void RVAddSeqFieldsInList(TCustomRVData* Data, Integer First, Integer Last,
                          const std::function<bool(const TCustomRVItemInfo* Item)>& MayHold) {
    First = std::max<Integer>(First, 0);
    Last = std::min(Last, Data->ItemCount());
    if (First >= Last) return;
    const bool had = Data->GetSeqList(false) != nullptr;
    TRVSeqList* list = Data->GetSeqList(true);
    if (!list) return;
    // The fields of the range and of its sub-documents in document order, those of this list
    // only and only those not in it yet.
    std::vector<TRVSeqItemInfo*> fields;
    RVForEachLeafItemInOrder(Data, First, Last, [&](TCustomRVData* Doc, Integer, TCustomRVItemInfo* Item) {
        auto* seq = Item ? Item->AsSeqItem() : nullptr;
        if (seq && !InSeqList(seq, list) && Doc->GetSeqList(false) == list) fields.push_back(seq);
    }, MayHold);
    if (fields.empty()) {
        if (!had && list->Count() == 0) Data->DestroySeqList();
        return;
    }
    TCustomRVItemInfo* prev = Data->FindPrevItemOfClass(First - 1, [list](const TCustomRVItemInfo* It) {
        if (It->StyleNo >= 0) return false;
        auto* seq = const_cast<TCustomRVItemInfo*>(It)->AsSeqItem();
        return seq && InSeqList(seq, list);
    });
    Integer index = list->InsertAfter(fields.front(), static_cast<TRVSeqItemInfo*>(prev));
    const Integer first = index;
    for (size_t i = 1; i < fields.size(); ++i) index = list->InsertAfter(fields[i], fields[i - 1]);
    (void)index;
    list->RecalcCounters(first, Data->GetRVStyle(), true);
}
