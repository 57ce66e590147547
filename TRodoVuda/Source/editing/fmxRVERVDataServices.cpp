// Services of the editor data that the editing operations and the editor control call around
// every change: formatting with the caret kept, reformatting after an edit, the change
// notification, the current item, selection overrides, hyperlinks of an editor, the start of a
// search, the word at the caret, splitting an item and inserting a page break at the caret,
// persistent checkpoints, live-spelling hooks, the platform caret and the root-only objects.
#include "editing/fmxRVERVData.h"

#include "layout/fmxRodoVuda.h"

// ---------------------------------------------------------------- root-only objects

TRVEditRVData* TRVEditRVData::RootEditRVData() {
    if (IsRoot()) return this;
    auto* root = dynamic_cast<TRVEditRVData*>(GetAbsoluteRootData());
    return root ? root : this;
}

TRVEditRootEvents* TRVEditRVData::RootEditEvents() { return RootEditRVData()->FRootEditEvents.get(); }

TRVEditRootProperties* TRVEditRVData::RootEditProperties() { return RootEditRVData()->FRootEditProperties.get(); }

// ---------------------------------------------------------------- persistent checkpoints

bool TRVEditRVData::HasPersistentCheckpoint(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    const TRVCPInfo* cp = GetItem(ItemNo)->Checkpoint;
    return cp && cp->Persistent;
}

bool TRVEditRVData::ParaHasPersistentCheckpoint(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    // Back to the paragraph's first item, then forward to its end.
    for (Integer i = ItemNo; i >= 0; --i) {
        if (HasPersistentCheckpoint(i)) return true;
        if (IsParaStart(i)) break;
    }
    for (Integer i = ItemNo + 1; i < ItemCount() && !IsParaStart(i); ++i)
        if (HasPersistentCheckpoint(i)) return true;
    return false;
}

bool TRVEditRVData::MovePersistentCheckpoint(Integer ItemNo, bool ToPrev) {
    if (!HasPersistentCheckpoint(ItemNo)) return true;
    const Integer next = ItemNo + 1;
    if (!ToPrev && next < ItemCount() && !IsParaStart(next) && !HasPersistentCheckpoint(next)) {
        Do_MoveCP(ItemNo, next);
        return true;
    }
    const Integer prev = ItemNo - 1;
    if (prev >= 0 && !IsParaStart(ItemNo) && !HasPersistentCheckpoint(prev)) {
        Do_MoveCP(ItemNo, prev);
        return true;
    }
    return false;
}
