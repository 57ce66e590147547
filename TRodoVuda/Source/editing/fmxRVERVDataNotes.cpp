// A note that replaces its document in an editor records the old document in the editor's undo
// list (the redo list while undoing), so that the replacement is undone like any other edit.
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndoRecords.h"

TRVUndoChangeItemDocInfo::TRVUndoChangeItemDocInfo(std::unique_ptr<TRVNoteDocUndo> ADoc) : FDoc(std::move(ADoc)) {
    Action = rvuModifyItem;
    ItemNo = FDoc ? FDoc->ItemNo : -1;
}

void TRVUndoChangeItemDocInfo::Undo(TCustomRVFormattedData* RVData) {
    if (FDoc) FDoc->Undo(RVData);
}

void TRVEditRVData::AddNoteDocUndo(std::unique_ptr<TRVNoteDocUndo> Info) {
    TRVUndoList* list = GetUndoList();
    if (!list || !Info) return;
    auto record = std::make_unique<TRVUndoChangeItemDocInfo>(std::move(Info));
    // The list takes the record; when it refuses, the record is freed and the error passes on.
    list->AddInfo(record.get(), GetUndoEditor());
    record.release();
}
