// The steps that taking an item out of a document's numbered list shares between the two such
// lists: the fields' TRVSeqList and the list markers' TRVMarkerList.
#pragma once

#include "document/fmxCRVData.h"

// Takes Item out of List (the list of Data) where a removal needs no entry-by-entry work, and
// says whether it did: inside a batch removal the entry is only blanked (the batch compacts and
// renumbers); a document that owns the list and is being cleared (Clearing) releases every entry,
// so the list goes at once (DestroyList) instead of entry by entry. ParentListOf answers the list
// a document keeps (or null) without creating one: a document whose absolute parent keeps the
// same list does not own it.
template <class TList, class TItem, class ParentListOfFn, class DestroyListFn>
bool RVRemoveFromNumberedListAtOnce(TCustomRVData* Data, TList* List, TItem* Item, bool Clearing,
    ParentListOfFn ParentListOf, DestroyListFn DestroyList) {
    if (List->Removing()) {
        List->RemoveInBatch(Item);
        return true;
    }
    if (Clearing && Data->State.Contains(rvstClearing)) {
        TCustomRVData* parent = Data->GetAbsoluteParentData();
        TList* parentList = parent && parent != Data ? ParentListOf(parent) : nullptr;
        if (parentList != List) {
            DestroyList();
            return true;
        }
    }
    return false;
}
