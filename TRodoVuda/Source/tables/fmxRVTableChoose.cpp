// The chosen cell: the cell under a point, making a cell the document that receives the caret
// (and opening its editor in an editor's document), forgetting that choice, and moving the
// moving corner of a cell selection with the arrow keys.
#include "editing/fmxRVERVData.h"
#include "fmx/Controls.h"
#include "layout/fmxCRVFData.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

TCustomRVData* TRVTableItemInfo::GetSubRVDataAt(TRVCoord X, TRVCoord Y, bool ReturnClosest) {
    Integer r = -1, c = -1;
    if (!GetCellAt(X, Y, r, c, ReturnClosest)) return nullptr;
    TRVTableCellData* cell = FRows->Get(r)->Get(c);
    return cell ? cell->GetRVData() : nullptr;
}

void TRVTableItemInfo::ChooseSubRVData(Integer StoreState) {
    Integer r = -1, c = -1;
    if (DecodeCellPosition(StoreState, r, c)) ChooseCell(r, c);
}

void TRVTableItemInfo::ChooseCell(Integer Row, Integer Col) {
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= ColCount()) return;
    TRVTableCellData* cell = FRows->Get(Row)->Get(Col);
    if (!cell) return;
    if (ChosenCellRow == Row && ChosenCellCol == Col) return;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc) return;
    // The cell's own selection survives the choice (choosing deselects the old chosen document).
    TRVTableInplaceParamStorage sel;
    if (auto* cur = dynamic_cast<TCustomRVFormattedData*>(cell->GetRVData())) StoreInplaceSelection(cur, sel);
    const Integer no = GetMyItemNo();
    if (no >= 0) doc->SetSelectionBounds(no, 1, no, 1);
    doc->AssignChosenRVData(cell, this);
    ChosenCellRow = Row;
    ChosenCellCol = Col;
    if (FState.Contains(rvtsInserted) && FState.Contains(rvtsEditMode)) EditCell_(Row, Col, false);
    if (auto* cur = dynamic_cast<TCustomRVFormattedData*>(cell->GetRVData())) {
        RestoreInplaceSelection(cur, sel);
        cur->Invalidate();
    }
}

// CleanUpChosen lives with the cell editor (fmxRVTableInplaceTable.cpp): it closes the editor.

void TRVTableItemInfo::UnassignChosenCell() {
    ValidateChosenCell();
    if (ChosenCellRow >= 0)
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData()))
            doc->UnassignChosenRVData(FRows->Get(ChosenCellRow)->Get(ChosenCellCol));
    ChosenCellRow = -1;
    ChosenCellCol = -1;
}

void TRVTableItemInfo::KeyDown(Word Key, Integer Shift) {
    (void)Shift;
    if (!FState.Contains(rvtsSelExists) || FSelStartRow < 0 || FSelStartCol < 0) return;
    if (FOptions.Contains(rvtoNoCellSelect)) return;
    TCustomRVData* docData = FRows->MainRVData();
    if (!docData || !docData->GetOptions().Contains(rvoAllowSelection)) return;
    const Integer oldRowOffs = FSelRowOffs, oldColOffs = FSelColOffs;
    const Integer row = FSelStartRow + FSelRowOffs, col = FSelStartCol + FSelColOffs;
    // The moving corner moves by one cell; at an edge the key does nothing.
    switch (Key) {
    case fmx::vkLeft:
        if (col > 0) --FSelColOffs;
        break;
    case fmx::vkUp:
        if (row > 0) --FSelRowOffs;
        break;
    case fmx::vkRight:
        if (col < ColCount() - 1) ++FSelColOffs;
        break;
    case fmx::vkDown:
        if (row < RowCount() - 1) ++FSelRowOffs;
        break;
    default:
        break;
    }
    if (FSelRowOffs != 0 || FSelColOffs != 0)
        FState.Include(rvtsSelExists);
    else if (FStoredInplace.Stored)
        FState.Exclude(rvtsSelExists);
    UpdateSelectionChange(FSelStartRow, FSelStartCol, oldColOffs, oldRowOffs);
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(docData)) doc->Invalidate();
    if (!FState.Contains(rvtsSelExists)) RestoreInplace();
}
