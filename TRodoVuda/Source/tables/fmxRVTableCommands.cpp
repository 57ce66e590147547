// The table's commands: whole rows and columns (insert, delete, move, delete the empty ones),
// the rectangular cell selection, merging, unmerging and splitting cells, deleting a partial
// selection and moving between cells. Each command that changes the grid is one undo group in
// group mode (the builders and primitives of fmxRVTableGrid.cpp record inside it); a command
// refused by the current selection beeps, changes nothing and opens no group.
#include <algorithm>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFuncs.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableInplace.h"
#include "tables/fmxRVTableUndo.h"

// Checks each table command against the grid and the current cell selection, runs it in the row
// storage inside an undo group, then marks the table changed. The selection is an anchor cell plus
// signed row and column offsets; commands read it through GetNormalizedSelectionBounds, which
// widens it over merged cells. Opening a group closes the cell editor, so a command that needs the
// edited cell reads it first, and one that moves rows or columns clears or recalculates the
// selection. Covered positions of a merged cell hold null and are resolved with GetMainCell. The
// flag below lets Backspace delete whole selected rows, columns or the table.
bool RVTableRowColumnKeys = true;

namespace {

// The part of a rectangle that lies in the grid, as first and last row and column (empty when
// Bottom < Top or Right < Left); computed in 64 bits, so that spans far beyond the grid neither
// overflow nor make positions to visit that do not exist.
void ClipToGrid(const TRVTableRows* Rows, Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    Integer& Top, Integer& Left, Integer& Bottom, Integer& Right) {
    Top = std::max<Integer>(TopRow, 0);
    Left = std::max<Integer>(LeftCol, 0);
    // Turns a span into an inclusive last index: top row 2 with span 5 in a 4-row grid gives
    // min(7, 4) - 1 = 3. A span of 0 gives 1, which is above the top, so loops over the result do
    // not run.
    Bottom = static_cast<Integer>(std::min<Int64>(static_cast<Int64>(TopRow) + RowSpan, Rows->Count()) - 1);
    Right = static_cast<Integer>(std::min<Int64>(static_cast<Int64>(LeftCol) + ColSpan, Rows->GetColCount()) - 1);
}

// The undo group of one command, closed also when the command raises.
class TTableUndoGroup {
public:
    // Opening the group also closes the cell editor, so the edited cell and its selection must be
    // read or saved before this object is built.
    TTableUndoGroup(TRVTableItemInfo* T, TRVUndoType UndoType) : FTable(T) { FTable->BeginUndoGroup(UndoType); }
    ~TTableUndoGroup() { FTable->EndUndoGroup(); }
    // A copy would end the same group a second time in its destructor.
    TTableUndoGroup(const TTableUndoGroup&) = delete;
    TTableUndoGroup& operator=(const TTableUndoGroup&) = delete;

private:
    // Not owned; the table must outlive the group.
    TRVTableItemInfo* FTable;
};

}  // namespace

// ---------------------------------------------------------------- document services

namespace {

// Null for a table not yet inserted and for a document that cannot be edited. The undo and change
// services below then do nothing, so the grid commands can also run on such a table without
// recording.
TRVEditRVData* EditDoc(const TRVTableItemInfo* T) {
    if (!T->State().Contains(rvtsInserted)) return nullptr;
    return dynamic_cast<TRVEditRVData*>(T->Rows()->MainRVData());
}

void BeepIn(TRVTableItemInfo* T) {
    if (TCustomRVData* d = T->Rows()->MainRVData()) d->Beep();
}

// The root editor's change gate; a document shown by a control that is not an editor control
// has no gate of its own.
bool CanChangeDocument(TRVTableItemInfo* T) {
    // Without an editing document the answer is false, so after a true result EditDoc can be used
    // without another null test.
    TRVEditRVData* doc = EditDoc(T);
    if (!doc) return false;
    auto* editor = dynamic_cast<TCustomRodoVudaEdit*>(doc->GetAbsoluteRootData()->GetParentControl());
    return !editor || editor->BeforeChange(true);
}

// Live spell checking restarts from the table, then the table is marked changed.
void Finish(TRVTableItemInfo* T) {
    if (TRVEditRVData* doc = EditDoc(T)) {
        // The item number is negative when the table is not found among the document's items;
        // spell checking then has no place to restart from.
        const Integer no = T->GetMyItemNo();
        if (no >= 0) doc->LaterSetBackLiveSpellingTo(no, 0, false);
    }
    T->Changed();
}

// Without a handler every cell may be edited; a handler can refuse a single cell by clearing the
// flag.
bool AllowsCellEditing(TRVTableItemInfo* T, Integer Row, Integer Col) {
    bool allow = true;
    if (T->OnCellEditing) T->OnCellEditing(T, Row, Col, true, allow);
    return allow;
}

}  // namespace

void TRVTableItemInfo::BeginUndoGroup(TRVUndoType UndoType) {
    // A command that changes the grid may remove or move the edited cell: the cell editor is
    // closed first (its typing becomes a step of its own before the command's).
    DestroyInplace(true);
    // The sequence is begun before group mode is switched on, and EndUndoGroup switches the mode
    // off before it looks for an empty step.
    if (TRVEditRVData* doc = EditDoc(this)) {
        doc->BeginUndoSequence(UndoType, true);
        doc->SetUndoGroupMode(true);
    }
}

// A command that changed nothing (nothing to unmerge, split or delete) leaves no empty step
// behind once the outermost group closes.
void TRVTableItemInfo::EndUndoGroup() {
    if (TRVEditRVData* doc = EditDoc(this)) {
        doc->SetUndoGroupMode(false);
        doc->UndoList->PopIfEmpty();
    }
}

void TRVTableItemInfo::NotifyChangedEx(bool ClearRedo) {
    if (TRVEditRVData* doc = EditDoc(this)) doc->ChangeEx(ClearRedo);
}

// The returned value belongs to this one modification and must be handed to EndItemModify for the
// same item. It stays 0 when there is no editing document, where both calls do nothing.
TRVCoord TRVTableItemInfo::BeginItemModify(Integer ItemNo) {
    TRVCoord data = 0;
    if (TRVEditRVData* doc = EditDoc(this)) doc->BeginItemModify(ItemNo, data);
    return data;
}

void TRVTableItemInfo::EndItemModify(Integer ItemNo, TRVCoord ModifyData) {
    if (TRVEditRVData* doc = EditDoc(this)) doc->EndItemModify(ItemNo, ModifyData);
}

// Looks at the outermost document, not the one that directly holds the table, so a table nested in
// a cell of another table gets the answer of the whole editor. Unlike EditDoc it does not ask
// whether the table is inserted.
bool TRVTableItemInfo::IsInEditorRoot() const {
    TCustomRVData* doc = FRows->MainRVData();
    return doc && dynamic_cast<TRVEditRVData*>(doc->GetAbsoluteRootData()) != nullptr;
}

// ---------------------------------------------------------------- rows and columns

void TRVTableItemInfo::InsertCols(Integer Index, Integer Count, Integer CopyIndex, bool Select) {
    // Index may equal the column count, which appends. CopyIndex must name an existing column or
    // be -1, so in a table without columns only -1 passes.
    if (Index < 0 || Index > ColCount() || CopyIndex < -1 || CopyIndex >= ColCount() || Count < 0)
        RVRaiseInvalidRowCol();
    {
        // The inner block closes the undo group before the new columns are selected and the table
        // is marked changed.
        TTableUndoGroup group(this, rvutTableInsertCols);
        FRows->InsertCols(Index, Count, CopyIndex, false);
    }
    if (Select) SelectCols(Index, Count);
    Finish(this);
}

// Same rules as InsertCols, applied to rows: an Index equal to the row count appends, and
// CopyIndex is an existing row or -1.
void TRVTableItemInfo::InsertRows(Integer Index, Integer Count, Integer CopyIndex, bool Select) {
    if (Index < 0 || Index > RowCount() || CopyIndex < -1 || CopyIndex >= RowCount() || Count < 0)
        RVRaiseInvalidRowCol();
    {
        TTableUndoGroup group(this, rvutTableInsertRows);
        FRows->InsertRows(Index, Count, CopyIndex, false);
    }
    if (Select) SelectRows(Index, Count);
    Finish(this);
}

// The new columns take the place of the selection's first column and copy it. With columns 2 and 3
// selected and Count 1, column 2 is inserted as a copy of the old column 2 and becomes the
// selection.
void TRVTableItemInfo::InsertColsLeft(Integer Count) {
    Integer top, left, cs, rs;
    if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepIn(this);
    InsertCols(left, Count, left, true);
}

void TRVTableItemInfo::InsertColsRight(Integer Count) {
    Integer top, left, cs, rs;
    if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepIn(this);
    // Inserts just past the selection and copies its last column: with left 2 and span 2 the new
    // columns start at 4 and copy column 3.
    InsertCols(left + cs, Count, left + cs - 1, true);
}

// Works on the normalized bounds, so when the selection touches a merged cell the rows go above
// the whole merged cell, not above the touched row.
void TRVTableItemInfo::InsertRowsAbove(Integer Count) {
    Integer top, left, cs, rs;
    if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepIn(this);
    InsertRows(top, Count, top, true);
}

void TRVTableItemInfo::InsertRowsBelow(Integer Count) {
    Integer top, left, cs, rs;
    if (!GetNormalizedSelectionBounds(true, top, left, cs, rs)) return BeepIn(this);
    // With top 1 and span 3 the rows are inserted at 4 and copy row 3, the last selected one.
    InsertRows(top + rs, Count, top + rs - 1, true);
}

void TRVTableItemInfo::DeleteRows(Integer Index, Integer Count, bool DecreaseHeight, bool EditCellAfter) {
    // An empty table is left alone before the arguments are checked, so no index raises there.
    if (RowCount() == 0 || ColCount() == 0) return;
    if (Index < 0 || Index >= RowCount() || Count <= 0 || (Index == 0 && Count > RowCount())) RVRaiseInvalidRowCol();
    // The edited cell's row after the deletion.
    Integer row = -1, col = -1;
    // Read before Deselect and the undo group, since both can close the editor. When rows 2 and 3
    // go (Index 2, Count 2), an editor in row 5 moves to 3, one in row 3 goes to 2, and one in row
    // 2 stays at 2, now the first row after the gap.
    GetEditedCell(row, col);
    if (row >= Index + Count)
        row -= Count;
    else if (row > Index)
        row = Index;
    // The anchor and offsets are indexes into the old grid, so they are dropped before any row
    // disappears.
    Deselect();
    {
        TTableUndoGroup group(this, rvutTableDeleteRows);
        FRows->DeleteRows(Index, Count, DecreaseHeight);
    }
    if (EditCellAfter) {
        // No cell was being edited: editing starts in the first column of the row that moved into
        // the gap.
        if (row < 0 && col < 0) {
            row = Index;
            col = 0;
        }
        EditCellAfterDeletion(row, col);
    }
    Finish(this);
}

// The column counterpart of DeleteRows: the edited column is shifted or moved to Index in the same
// way, and without an edited cell editing starts in row 0 of the column that followed the deleted
// ones.
void TRVTableItemInfo::DeleteCols(Integer Index, Integer Count, bool DecreaseWidth, bool EditCellAfter) {
    if (RowCount() == 0 || ColCount() == 0) return;
    if (Index < 0 || Index >= ColCount() || Count <= 0 || (Index == 0 && Count > ColCount())) RVRaiseInvalidRowCol();
    Integer row = -1, col = -1;
    GetEditedCell(row, col);
    if (col >= Index + Count)
        col -= Count;
    else if (col > Index)
        col = Index;
    Deselect();
    {
        TTableUndoGroup group(this, rvutTableDeleteCols);
        FRows->DeleteCols(Index, Count, DecreaseWidth);
    }
    if (EditCellAfter) {
        if (row < 0 && col < 0) {
            row = 0;
            col = Index;
        }
        EditCellAfterDeletion(row, col);
    }
    Finish(this);
}

// After rows or columns went: editing goes on in the cell that now covers (Row, Col), cut to
// the grid, with the caret at its start.
void TRVTableItemInfo::EditCellAfterDeletion(Integer Row, Integer Col) {
    if (RowCount() == 0 || ColCount() == 0 || !EditDoc(this) || !FOptions.Contains(rvtoEditing)) return;
    // Deleting the last rows leaves an index past the end: after row 4 of a five-row table goes,
    // row 4 becomes 3.
    Row = std::min(Row, RowCount() - 1);
    Col = std::min(Col, ColCount() - 1);
    if (Row < 0 || Col < 0) return;
    // The position may be covered by a merged cell, and an editor can be opened only in the cell
    // that owns it.
    Integer mr = -1, mc = -1;
    if (!FRows->GetMainCell(Row, Col, mr, mc)) return;
    CreateInplace(-1, mr, mc, false, true, false, false, false);
}

void TRVTableItemInfo::DeleteSelectedRows() {
    Integer top, left, cs, rs;
    // The check runs over all columns, not only the selected ones, because deleting a row also
    // removes its cells outside the selection. One cell that refuses to be cleared blocks the
    // whole command.
    if (GetNormalizedSelectionBounds(true, top, left, cs, rs) && CanClearRange(top, 0, ColCount(), rs, false))
        DeleteRows(top, rs, true, true);
    else
        BeepIn(this);
}

void TRVTableItemInfo::DeleteSelectedCols() {
    Integer top, left, cs, rs;
    // As for rows, the check covers each selected column from the first row to the last.
    if (GetNormalizedSelectionBounds(true, top, left, cs, rs) && CanClearRange(0, left, cs, RowCount(), false))
        DeleteCols(left, cs, true, true);
    else
        BeepIn(this);
}

namespace {

// The raw selection with the anchor moved to the top-left corner (the adjustment below assumes
// non-negative offsets).
void PositiveSelection(Integer& StartRow, Integer& StartCol, Integer& RowOffs, Integer& ColOffs) {
    // A missing anchor stays as it is. Otherwise the same cells are described from their top-left
    // corner: start row 4 with offset -2 becomes start row 2 with offset 2.
    if (StartRow < 0 || StartCol < 0) return;
    if (RowOffs < 0) {
        StartRow += RowOffs;
        RowOffs = -RowOffs;
    }
    if (ColOffs < 0) {
        StartCol += ColOffs;
        ColOffs = -ColOffs;
    }
}

}  // namespace

void TRVTableItemInfo::DeleteEmptyCols() {
    if (RowCount() == 0 || ColCount() == 0) return;
    // The selection is copied because DeleteCols clears the fields; the copies are adjusted with
    // each deletion and selected again at the end.
    Integer sr = FSelStartRow, sc = FSelStartCol, ro = FSelRowOffs, co = FSelColOffs;
    PositiveSelection(sr, sc, ro, co);
    bool deleted = false;
    // Goes from right to left, so that a deletion does not shift the columns still to be tested.
    for (Integer c = ColCount() - 1; c >= 0; --c) {
        bool empty = true;
        // A column is empty when no cell starts in it, that is, when all its positions are covered
        // by cells from columns on the left. Cells without text still count as cells.
        for (Integer r = 0; r < RowCount() && empty; ++r)
            if (FRows->Get(r)->Get(c)) empty = false;
        if (!empty) continue;
        // With columns 3 to 5 selected (start 3, offset 2), deleting column 1 moves the start to
        // 2, while deleting column 4 cuts the offset to 1. When the only selected column goes, the
        // start becomes -1.
        if (c < sc) {
            --sc;
        } else if (sc >= 0 && c <= sc + co) {
            if (co > 0) --co;
            else sc = -1;
        }
        DeleteCols(c, 1, false, true);
        deleted = true;
    }
    // A start of -1 makes Select clear the selection instead.
    if (deleted) Select(sr, sc, ro, co);
}

// The row counterpart of DeleteEmptyCols: bottom to top, with the selection kept in copies. A row
// is empty when cells spanning down from above cover all of it.
void TRVTableItemInfo::DeleteEmptyRows() {
    Integer sr = FSelStartRow, sc = FSelStartCol, ro = FSelRowOffs, co = FSelColOffs;
    PositiveSelection(sr, sc, ro, co);
    bool deleted = false;
    for (Integer r = RowCount() - 1; r >= 0; --r) {
        bool empty = true;
        const TRVTableRow* row = FRows->Get(r);
        for (Integer c = 0; c < row->Count() && empty; ++c)
            if (row->Get(c)) empty = false;
        if (!empty) continue;
        if (r < sr) {
            --sr;
        } else if (sr >= 0 && r <= sr + ro) {
            if (ro > 0) --ro;
            else sr = -1;
        }
        DeleteRows(r, 1, false, true);
        deleted = true;
    }
    if (deleted) Select(sr, sc, ro, co);
}

bool TRVTableItemInfo::MoveRows(Integer AFromRow, Integer ARowCount, Integer AToRow) {
    const Integer n = RowCount();
    // Bad ranges, and a target inside the moved block, are errors of the caller and raise. A move
    // that would cut a merged cell is a refusal to the user instead: it beeps and returns false.
    if (AFromRow < 0 || ARowCount <= 0 || AFromRow + ARowCount > n || AToRow < 0 || AToRow >= n ||
        (AToRow >= AFromRow && AToRow < AFromRow + ARowCount))
        RVRaiseInvalidRowCol();
    // The boundary, in indexes before the move, where the block goes in. Moving rows 0 and 1 to
    // row 3 uses the boundary below row 3, so p is 4; moving row 3 up to row 1 uses the one above
    // row 1, so p is 1.
    const Integer p = AFromRow < AToRow ? AToRow + 1 : AToRow;
    // Three boundaries must not cross a merged cell: above the block, below it, and at the target.
    // When p equals the row count the target is the bottom edge of the table, which has no row to
    // test.
    if ((p > AFromRow && p < AFromRow + ARowCount) || !CanSplitAboveRow(AFromRow) ||
        !CanSplitBelowRow(AFromRow + ARowCount - 1) || (p < n && !CanSplitAboveRow(p))) {
        BeepIn(this);
        return false;
    }
    Deselect();
    {
        TTableUndoGroup group(this, rvutTableMoveRows);
        FRows->MoveRows(AFromRow, ARowCount, AToRow);
    }
    Finish(this);
    return true;
}

// Works as MoveRows with left and right boundaries in place of those above and below, but a table
// without rows raises at once.
bool TRVTableItemInfo::MoveCols(Integer AFromCol, Integer AColCount, Integer AToCol) {
    if (RowCount() == 0) RVRaiseInvalidRowCol();
    const Integer n = ColCount();
    if (AFromCol < 0 || AColCount <= 0 || AFromCol + AColCount > n || AToCol < 0 || AToCol >= n ||
        (AToCol >= AFromCol && AToCol < AFromCol + AColCount))
        RVRaiseInvalidRowCol();
    const Integer p = AFromCol < AToCol ? AToCol + 1 : AToCol;
    if ((p > AFromCol && p < AFromCol + AColCount) || !CanSplitLeftOfCol(AFromCol) ||
        !CanSplitRightOfCol(AFromCol + AColCount - 1) || (p < n && !CanSplitLeftOfCol(p))) {
        BeepIn(this);
        return false;
    }
    Deselect();
    {
        TTableUndoGroup group(this, rvutTableMoveCols);
        FRows->MoveCols(AFromCol, AColCount, AToCol);
    }
    Finish(this);
    return true;
}

// ---------------------------------------------------------------- selection

void TRVTableItemInfo::Select(Integer StartRow, Integer StartCol, Integer RowOffs, Integer ColOffs) {
    if (!FState.Contains(rvtsInserted)) return;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc || !doc->GetOptions().Contains(rvoAllowSelection)) return;
    doc->SetPartialSelectedItem(this);
    FState.Include(rvtsSelExists);
    // A negative start or an empty grid is a request for no selection; DeleteEmptyRows and
    // DeleteEmptyCols rely on this when all they had selected is gone.
    if (StartRow < 0 || StartCol < 0 || RowCount() == 0 || ColCount() == 0) {
        Deselect();
        return;
    }
    // The starts are clamped first because the limits of the offsets depend on them: in a 5-row
    // table, start 3 with offset 4 is cut to 5 - 3 - 1 = 1. Negative offsets become 0, so a
    // selection made upwards or to the left must be turned round before the call.
    FSelStartCol = std::clamp<Integer>(StartCol, 0, ColCount() - 1);
    FSelStartRow = std::clamp<Integer>(StartRow, 0, RowCount() - 1);
    FSelColOffs = std::clamp<Integer>(ColOffs, 0, ColCount() - FSelStartCol - 1);
    FSelRowOffs = std::clamp<Integer>(RowOffs, 0, RowCount() - FSelStartRow - 1);
    UpdateCellSelection();
    doc->Invalidate();
    doc->DoSelect();
}

// The flag and anchor are reset before UpdateCellSelection, so that it finds no cell selected,
// takes the mark off every cell and clears the selection inside each. That pass can also close an
// editor waiting to be closed.
void TRVTableItemInfo::Deselect() {
    FState.Exclude(rvtsSelExists);
    FSelStartRow = FSelStartCol = -1;
    FSelRowOffs = FSelColOffs = 0;
    FMakingSelection = false;
    UpdateCellSelection();
    ChosenCellRow = ChosenCellCol = -1;
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) {
        doc->Invalidate();
        doc->DoSelect();
    }
}

// An offset is a count less one: 3 rows from row 2 give start 2 and offset 2, rows 2 to 4.
void TRVTableItemInfo::SelectRows(Integer StartRow, Integer Count) { Select(StartRow, 0, Count - 1, ColCount() - 1); }

void TRVTableItemInfo::SelectCols(Integer StartCol, Integer Count) { Select(0, StartCol, RowCount() - 1, Count - 1); }

// The raw fields, whose offsets are negative when the selection was extended up or left. They are
// filled even when the result is false.
bool TRVTableItemInfo::GetSelectionBounds(Integer& StartRow, Integer& StartCol, Integer& RowOffs,
    Integer& ColOffs) const {
    StartRow = FSelStartRow;
    StartCol = FSelStartCol;
    RowOffs = FSelRowOffs;
    ColOffs = FSelColOffs;
    return FState.Contains(rvtsSelExists);
}

// Gives the column offset before the row offset, the reverse of GetSelectionBounds. All four are
// plain integers, so the compiler does not notice a mix-up.
void TRVTableItemInfo::GetSelectionFields(Integer& StartRow, Integer& StartCol, Integer& ColOffs,
    Integer& RowOffs) const {
    StartRow = FSelStartRow;
    StartCol = FSelStartCol;
    ColOffs = FSelColOffs;
    RowOffs = FSelRowOffs;
}

namespace {

// The covering cell's rectangle of (Row, Col), clamped into the grid; False on a broken grid.
bool CoverRect(const TRVTableRows* Rows, Integer Row, Integer Col, Integer& Top, Integer& Left, Integer& Bottom,
    Integer& Right) {
    // Needs at least one row and one column, since the upper limit of the clamp would otherwise be
    // -1. RepairedSelection guarantees this for the selection methods.
    Row = std::clamp<Integer>(Row, 0, Rows->Count() - 1);
    Col = std::clamp<Integer>(Col, 0, Rows->GetColCount() - 1);
    return RVCoveringCellRect(Rows, Row, Col, Top, Left, Bottom, Right);
}

}  // namespace

// A selection flag without an anchor is repaired (the flag dropped, the mouse capture released).
static bool RepairedSelection(TRVTableItemInfo* T) {
    if (T->State().Contains(rvtsSelExists) && (T->FSelStartRow < 0 || T->FSelStartCol < 0)) {
        T->State().Exclude(rvtsSelExists);
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(T->Rows()->MainRVData())) doc->ReleaseMouseCapture(T);
        T->FMakingSelection = false;
    }
    // A selection in a table without rows or columns counts as none, which keeps CoverRect from
    // being asked about an empty grid.
    return T->State().Contains(rvtsSelExists) && T->RowCount() > 0 && T->ColCount() > 0;
}

bool TRVTableItemInfo::GetNormalizedSelectionBounds(bool IncludeEditedCell, Integer& TopRow, Integer& LeftCol,
    Integer& ColSpan, Integer& RowSpan) {
    (void)IncludeEditedCell;  // the edited cell comes with the cell editor
    // The values callers see with a false result: no position and zero spans.
    TopRow = LeftCol = -1;
    ColSpan = RowSpan = 0;
    if (!RepairedSelection(this)) return false;
    Integer t1, l1, b1, r1, t2, l2, b2, r2;
    if (!CoverRect(FRows.get(), FSelStartRow, FSelStartCol, t1, l1, b1, r1) ||
        !CoverRect(FRows.get(), FSelStartRow + FSelRowOffs, FSelStartCol + FSelColOffs, t2, l2, b2, r2))
        return false;
    // Both corners are first widened to their covering cells. With the anchor in a single cell at
    // (1, 1) and the other corner in a merged cell over rows 2 to 4 and columns 2 to 3, the result
    // is top 1, left 1, row span 4 and column span 3. Only the two corners are looked at, and
    // taking minimum and maximum makes the direction of the selection irrelevant.
    TopRow = std::min(t1, t2);
    LeftCol = std::min(l1, l2);
    RowSpan = std::max(b1, b2) - TopRow + 1;
    ColSpan = std::max(r1, r2) - LeftCol + 1;
    return true;
}

// Unlike the normalized bounds, this follows merged cells along all four edges. If rows 1 and 2
// are selected and a cell in the middle of row 2 reaches down to row 3, the row span is 3 although
// neither corner touches that cell.
bool TRVTableItemInfo::GetEdgeSelectionBounds(bool IncludeEditedCell, Integer& TopRow, Integer& LeftCol,
    Integer& ColSpan, Integer& RowSpan) {
    (void)IncludeEditedCell;
    TopRow = LeftCol = -1;
    ColSpan = RowSpan = 0;
    if (!RepairedSelection(this)) return false;
    const Integer r0 = FSelStartRow, r1 = FSelStartRow + FSelRowOffs;
    const Integer c0 = FSelStartCol, c1 = FSelStartCol + FSelColOffs;
    // The extremes start outside the grid on the opposite side, so the first rectangle found
    // replaces them, and a bottom or right still at -1 means that none was found.
    Integer top = RowCount(), bottom = -1, left = ColCount(), right = -1;
    Integer t, l, b, r;
    for (Integer c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
        for (Integer row : {r0, r1})
            if (CoverRect(FRows.get(), row, c, t, l, b, r)) {
                top = std::min(top, t);
                bottom = std::max(bottom, b);
            }
    // The side columns decide only left and right; top and bottom come from the pass over the
    // first and last rows.
    for (Integer row = std::min(r0, r1); row <= std::max(r0, r1); ++row)
        for (Integer c : {c0, c1})
            if (CoverRect(FRows.get(), row, c, t, l, b, r)) {
                left = std::min(left, l);
                right = std::max(right, r);
            }
    if (bottom < 0 || right < 0) return false;
    TopRow = top;
    LeftCol = left;
    RowSpan = bottom - top + 1;
    ColSpan = right - left + 1;
    return true;
}

// A covered position answers for the merged cell over it.
bool TRVTableItemInfo::IsCellSelected(Integer Row, Integer Col) {
    if (!FState.Contains(rvtsSelExists)) return false;
    Integer t, l, b, r, top, left, cs, rs;
    if (!CoverRect(FRows.get(), Row, Col, t, l, b, r)) return false;
    if (!GetNormalizedSelectionBounds(false, top, left, cs, rs)) return false;
    // Overlap is enough: with rows 1 and 2 selected (top 1, span 2), a cell over rows 2 and 3
    // passes the row test, as 2 < 3 and 3 >= 1. The columns must overlap as well.
    return t < top + rs && b >= top && l < left + cs && r >= left;
}

void TRVTableItemInfo::UpdateCellSelection() {
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < FRows->Get(r)->Count(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            // Positions covered by a merged cell hold no cell and have no mark of their own.
            if (!cell) continue;
            if (IsCellSelected(r, c)) {
                cell->State.Include(rvstCompletelySelected);
            } else {
                // The anchor cell keeps the selection inside it while it is not selected as a
                // whole. This is its state when a mouse selection has just started: the anchor is
                // set but no cell is selected yet. After Deselect the anchor is -1, so no cell is
                // spared.
                if (r != FSelStartRow || c != FSelStartCol) cell->Deselect(nullptr, true);
                cell->State.Exclude(rvstCompletelySelected);
            }
        }
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) doc->ResetAniBackground();
    // The edited cell was deselected and its document forgot it as the chosen one: the editor
    // goes now that the cell's deselection has returned.
    if (FInplaceClosePending && !InplaceMustStay(dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor)))
        DestroyInplace(true);
}

void TRVTableItemInfo::UpdateSelectionChange(Integer OldStartRow, Integer OldStartCol, Integer OldColOffs,
    Integer OldRowOffs) {
    // Marking every cell gives the same marks as marking the changed area only.
    (void)OldStartRow; (void)OldStartCol; (void)OldColOffs; (void)OldRowOffs;
    UpdateCellSelection();
}

// Sets the anchor for a selection that the keyboard or mouse then extends. A false result comes
// before any field is touched.
bool TRVTableItemInfo::StartSelecting(Integer Row, Integer Col, bool FromKeyboard) {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc || !doc->GetOptions().Contains(rvoAllowSelection) || FOptions.Contains(rvtoNoCellSelect)) return false;
    // Remembered for KeyDown: when the arrow keys bring the moving corner back to the anchor and
    // an editor was open here, the cell selection is dropped and the editor restored.
    FStoredInplace.Stored = FInplaceEditor != nullptr;
    const Integer oldRow = FSelStartRow, oldCol = FSelStartCol, oldColOffs = FSelColOffs, oldRowOffs = FSelRowOffs;
    FSelStartRow = Row;
    FSelStartCol = Col;
    FSelRowOffs = FSelColOffs = 0;
    // From the keyboard the anchor cell is selected at once. A mouse press only places the anchor,
    // so the flag stays off for now.
    if (FromKeyboard) FState.Include(rvtsSelExists);
    else FState.Exclude(rvtsSelExists);
    doc->SetPartialSelectedItem(this);
    if (!FromKeyboard) {
        // The capture is given the table's own position in the document.
        TRVCoord l = 0, t = 0;
        GetItemCoords(l, t);
        doc->SetMouseCapture(this, l, t);
    }
    UpdateSelectionChange(oldRow, oldCol, oldColOffs, oldRowOffs);
    FMakingSelection = !FromKeyboard;
    return true;
}

// ---------------------------------------------------------------- boundaries

Integer TRVTableItemInfo::GetSplitRowBelow(Integer Row) const {
    // Finds the nearest row at or below Row after which the table can be cut without crossing a
    // merged cell. If a cell covers rows 1 and 2 and another rows 2 to 4, starting at 1 gives 2,
    // and scanning row 2 then gives 4.
    Integer r = Row;
    while (r < RowCount() - 1) {
        bool moved = false;
        for (Integer c = ColCount() - 1; c >= 0;) {
            Integer mr, mc;
            const TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
            // On a broken grid the row reached so far is the answer.
            if (!cell) return r;
            // The cell reaches below r, so r jumps to the cell's last row and the scan starts
            // again, as other cells in that row may reach further. Each restart increases r, so
            // the loop ends.
            if (mr + cell->RowSpan() - 1 > r) {
                r = mr + cell->RowSpan() - 1;
                moved = true;
                break;
            }
            // Continues left of the whole cell, so one that spans several columns is visited once.
            c = mc - 1;
        }
        if (!moved) break;
    }
    return r;
}

// The search of GetSplitRowBelow turned upwards: a cell that starts above r moves r to its first
// row and the scan repeats. The result is a row where no cell hangs in from above.
Integer TRVTableItemInfo::GetSplitRowAbove(Integer Row) const {
    Integer r = Row;
    while (r > 0) {
        bool moved = false;
        for (Integer c = ColCount() - 1; c >= 0;) {
            Integer mr, mc;
            const TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
            if (!cell) return r;
            if (mr < r) {
                r = mr;
                moved = true;
                break;
            }
            c = mc - 1;
        }
        if (!moved) break;
    }
    return r;
}

// Tests only the stretch of the boundary from FromCol to ToCol; a negative ToCol means the last
// column. The top edge of the table can be split without looking at a cell, while a Row past the
// last one is for the caller to rule out, as MoveRows does.
bool TRVTableItemInfo::CanSplitAboveRow(Integer Row, Integer FromCol, Integer ToCol) const {
    if (Row == 0) return true;
    if (ToCol < 0) ToCol = ColCount() - 1;
    for (Integer c = ToCol; c >= FromCol;) {
        Integer mr, mc;
        if (!FRows->GetMainCell(Row, c, mr, mc)) return false;
        // A cell that starts above Row and still covers it lies across the boundary.
        if (mr < Row) return false;
        c = mc - 1;
    }
    return true;
}

bool TRVTableItemInfo::CanSplitBelowRow(Integer Row, Integer FromCol, Integer ToCol) const {
    if (Row == RowCount()) return true;
    if (ToCol < 0) ToCol = ColCount() - 1;
    for (Integer c = ToCol; c >= FromCol;) {
        Integer mr, mc;
        const TRVTableCellData* cell = FRows->GetMainCell(Row, c, mr, mc);
        if (!cell) return false;
        // A cell from row 1 with span 3 ends in row 3, so it blocks a cut below row 2 but allows
        // one below row 3.
        if (mr + cell->RowSpan() - 1 > Row) return false;
        c = mc - 1;
    }
    return true;
}

// The walk goes up the column and steps over a tall cell in one move. A negative ToRow means the
// last row.
bool TRVTableItemInfo::CanSplitLeftOfCol(Integer Col, Integer FromRow, Integer ToRow) const {
    if (Col == 0) return true;
    if (ToRow < 0) ToRow = RowCount() - 1;
    for (Integer r = ToRow; r >= FromRow;) {
        Integer mr, mc;
        if (!FRows->GetMainCell(r, Col, mr, mc)) return false;
        if (mc < Col) return false;
        r = mr - 1;
    }
    return true;
}

bool TRVTableItemInfo::CanSplitRightOfCol(Integer Col, Integer FromRow, Integer ToRow) const {
    if (Col == ColCount()) return true;
    if (ToRow < 0) ToRow = RowCount() - 1;
    for (Integer r = ToRow; r >= FromRow;) {
        Integer mr, mc;
        const TRVTableCellData* cell = FRows->GetMainCell(r, Col, mr, mc);
        if (!cell) return false;
        // The last column the cell covers lies right of Col, so the cut would go through the cell.
        if (mc + cell->ColSpan() - 1 > Col) return false;
        r = mr - 1;
    }
    return true;
}

// ---------------------------------------------------------------- merging and splitting

bool TRVTableItemInfo::CanMergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    bool AllowMergeRC) const {
    return FRows->CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC);
}

// Uses the widened bounds, so a merged cell only partly touched by the selection is judged whole.
bool TRVTableItemInfo::CanMergeSelectedCells(bool AllowMergeRC) {
    Integer top, left, cs, rs;
    return GetNormalizedSelectionBounds(false, top, left, cs, rs) && CanMergeCells(top, left, cs, rs, AllowMergeRC);
}

void TRVTableItemInfo::MergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    bool AllowMergeRC, bool Beep) {
    // A refused merge opens no undo group (an area of less than one row or column raises here).
    Integer cs = ColSpan, rs = RowSpan;
    // Works on copies of the spans, so the test and the merge below still receive the caller's own
    // values. A false result ends the command silently, even when Beep is set.
    if (!FRows->NormalizeMergeArea(TopRow, LeftCol, cs, rs)) return;
    if (!FRows->CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC)) {
        if (Beep) BeepIn(this);
        return;
    }
    {
        TTableUndoGroup group(this, rvutTableMerge);
        FRows->MergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC, true, Beep);
    }
    Finish(this);
}

// Without a cell selection nothing happens, not even a beep; a refused merge is handled by
// MergeCells.
void TRVTableItemInfo::MergeSelectedCells(bool AllowMergeRC) {
    Integer top, left, cs, rs;
    if (GetNormalizedSelectionBounds(false, top, left, cs, rs)) MergeCells(top, left, cs, rs, AllowMergeRC);
}

void TRVTableItemInfo::UnmergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    bool UnmergeRows, bool UnmergeCols) {
    // Unmerging keeps every cell where it is: the cell editor reopens where it was, with its
    // selection.
    SaveInplace();
    // The group lives inside the try block, so it is already closed when either RestoreInplace
    // runs. The editor is saved before the group because opening one closes it.
    try {
        TTableUndoGroup group(this, rvutTableSplit);
        FRows->UnmergeRange(TopRow, LeftCol, ColSpan, RowSpan, UnmergeRows, UnmergeCols);
    } catch (...) {
        RestoreInplace();
        throw;
    }
    RestoreInplace();
    Finish(this);
}

void TRVTableItemInfo::UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols) {
    Integer top, left, cs, rs;
    if (GetNormalizedSelectionBounds(true, top, left, cs, rs)) UnmergeCells(top, left, cs, rs, UnmergeRows, UnmergeCols);
}

void TRVTableItemInfo::SplitSelectedCellsVertically(Integer ColCount) {
    Integer top, left, cs, rs;
    if (ColCount < 2 || !GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
    {
        TTableUndoGroup group(this, rvutTableSplit);
        const Integer added = FRows->SplitCellsVertically(top, left, cs, rs, ColCount);
        // The selection grows by the columns added: two single cells side by side, each split into
        // 3, add 4 columns, so the column offset is 2 + 4 - 1 = 5 and all six pieces are selected.
        Select(top, left, rs - 1, cs + added - 1);
    }
    Finish(this);
}

void TRVTableItemInfo::SplitSelectedCellsHorizontally(Integer RowCount) {
    Integer top, left, cs, rs;
    if (RowCount < 2 || !GetNormalizedSelectionBounds(true, top, left, cs, rs)) return;
    {
        TTableUndoGroup group(this, rvutTableSplit);
        const Integer added = FRows->SplitCellsHorizontally(top, left, cs, rs, RowCount);
        // The same for rows: the offset grows by the rows added, while the columns stay as they
        // were.
        Select(top, left, rs + added - 1, cs - 1);
    }
    Finish(this);
}

void TRVTableRows::UnmergeCell(Integer Row, Integer Col, bool UnmergeRows, bool UnmergeCols) {
    // Positions outside the grid, covered positions and cells without a span in the requested
    // direction are passed over, so UnmergeRange can call this for each position and nothing is
    // recorded for them.
    if (Row < 0 || Row >= Count() || Col < 0 || Col >= Get(Row)->Count()) return;
    TRVTableCellData* cell = Get(Row)->Get(Col);
    if (!cell) return;
    const bool rows = UnmergeRows && cell->RowSpan() > 1, cols = UnmergeCols && cell->ColSpan() > 1;
    if (!rows && !cols) return;
    const Integer itemNo = FTable->GetUndoItemNo();
    // The undo record is made first, while the cell still has its old spans.
    Do_BeforeUnmergeCell(itemNo, Row, Col, rows, cols);
    Do_UnmergeCell(itemNo, Row, Col, rows, cols);
    FTable->Changed();
    RVAssertTableGrid(this);
}

void TRVTableRows::UnmergeRange(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool UnmergeRows,
    bool UnmergeCols) {
    Integer top, left, bottom, right;
    ClipToGrid(this, TopRow, LeftCol, ColSpan, RowSpan, top, left, bottom, right);
    // From the bottom right to the top left, so the cells freed by unmerging lie at positions
    // already visited or outside the range.
    for (Integer r = bottom; r >= top; --r)
        for (Integer c = right; c >= left; --c) UnmergeCell(r, c, UnmergeRows, UnmergeCols);
}

Integer TRVTableRows::SplitCellVertically(Integer Row, Integer Col, Integer ColCount) {
    if (ColCount < 2 || Row < 0 || Row >= Count() || Col < 0 || Col >= Get(Row)->Count()) return 0;
    TRVTableCellData* cell = Get(Row)->Get(Col);
    if (!cell) return 0;
    // The spans are read before unmerging changes them. Only the columns are unmerged, so each
    // freed cell keeps the row span rs, which the merges below need.
    const Integer n = cell->ColSpan(), rs = cell->RowSpan();
    if (n > 1) UnmergeCell(Row, Col, false, true);
    if (n >= ColCount) {
        // Back into ColCount groups from the right: the groups on the left are the wider ones.
        Integer colsLeft = n, pieces = ColCount, right = Col + n;
        while (pieces > 0) {
            // Five columns into 3 pieces: 5 / 3 = 1, then 4 / 2 = 2, then 2 / 1 = 2, taken from
            // the right, so the widths from the left are 2, 2 and 1. The grid is not widened and
            // the result is 0.
            const Integer w = colsLeft / pieces;
            if (w > 1) MergeCells(Row, right - w, w, rs, true, true, false);
            right -= w;
            colsLeft -= w;
            --pieces;
        }
        return 0;
    }
    // Columns added right of each single cell, the cells on the left getting more pieces; the
    // other rows' cells across a widened column are merged back into one.
    Integer pieces = ColCount, cells = n, c = Col + n - 1;
    while (cells > 0) {
        // Two columns into 5 pieces: the right one gets 5 / 2 = 2 and the left one the remaining
        // 3, which adds 1 + 2 = 3 columns. Starting at the right keeps the columns still to be
        // divided at their old indexes.
        const Integer b = pieces / cells;
        if (b > 1) {
            InsertCols(c + 1, b - 1, c, true);
            for (Integer r = Count() - 1; r >= 0;) {
                Integer mr, mc;
                TRVTableCellData* m = GetMainCell(r, c, mr, mc);
                if (!m) break;
                // The row of the split cell keeps its new pieces; cells starting in any other row
                // are joined again so that they look unchanged.
                if (mr != Row) {
                    Integer er, ec;
                    // The cell over the last of the b columns gives the width to restore: with c =
                    // 2 and b = 3, single cells at 2, 3 and 4 give 4 + 1 - 2 = 3. Measuring from
                    // mc also takes in the part of a merged cell that began left of c.
                    TRVTableCellData* e = GetMainCell(mr, c + b - 1, er, ec);
                    if (e) MergeCells(mr, mc, ec + e->ColSpan() - mc, m->RowSpan(), true, true, false);
                }
                r = mr - 1;
            }
        }
        pieces -= b;
        --cells;
        --c;
    }
    return ColCount - n;
}

// The row counterpart of SplitCellVertically. The result is the number of rows added to the table,
// 0 when the cell already spans enough of them.
Integer TRVTableRows::SplitCellHorizontally(Integer Row, Integer Col, Integer RowCount) {
    if (RowCount < 2 || Row < 0 || Row >= Count() || Col < 0 || Col >= Get(Row)->Count()) return 0;
    TRVTableCellData* cell = Get(Row)->Get(Col);
    if (!cell) return 0;
    const Integer n = cell->RowSpan(), cs = cell->ColSpan();
    if (n > 1) UnmergeCell(Row, Col, true, false);
    if (n >= RowCount) {
        Integer rowsLeft = n, pieces = RowCount, bottom = Row + n;
        while (pieces > 0) {
            // Four rows into 3 pieces: 4 / 3 = 1, 3 / 2 = 1 and 2 / 1 = 2 from the bottom, so the
            // heights from the top are 2, 1 and 1.
            const Integer h = rowsLeft / pieces;
            if (h > 1) MergeCells(bottom - h, Col, cs, h, true, true, false);
            bottom -= h;
            rowsLeft -= h;
            --pieces;
        }
        return 0;
    }
    Integer pieces = RowCount, cells = n, r = Row + n - 1;
    while (cells > 0) {
        const Integer b = pieces / cells;
        if (b > 1) {
            // Rows are added below the lowest row first, so the rows above, still to be divided,
            // keep their indexes.
            InsertRows(r + 1, b - 1, r, true);
            for (Integer c = GetColCount() - 1; c >= 0;) {
                Integer mr, mc;
                TRVTableCellData* m = GetMainCell(r, c, mr, mc);
                if (!m) break;
                if (mc != Col) {
                    Integer er, ec;
                    TRVTableCellData* e = GetMainCell(r + b - 1, mc, er, ec);
                    // The height runs from the first row of the old cell to the last row of the
                    // cell covering r + b - 1: with mr = 3, r = 3 and b = 2 it is 4 + 1 - 3 = 2.
                    if (e) MergeCells(mr, mc, m->ColSpan(), er + e->RowSpan() - mr, true, true, false);
                }
                c = mc - 1;
            }
        }
        pieces -= b;
        --cells;
        --r;
    }
    return RowCount - n;
}

Integer TRVTableRows::SplitCellsVertically(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    Integer ColCount) {
    Integer added = 0, top, left, bottom, right;
    if (ColCount < 2) return 0;
    ClipToGrid(this, TopRow, LeftCol, ColSpan, RowSpan, top, left, bottom, right);
    // Columns go from right to left, as each split may push those on its right further. Within a
    // column only the first split has to widen the grid: splitting the top cell into 3 adds 2
    // columns and leaves the cell below spanning 3, which is then simply unmerged and adds 0.
    for (Integer c = right; c >= left; --c)
        for (Integer r = top; r <= bottom; ++r)
            if (r < Count() && c < Get(r)->Count() && Get(r)->Get(c))
                added += SplitCellVertically(r, c, ColCount);
    return added;
}

Integer TRVTableRows::SplitCellsHorizontally(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    Integer RowCount) {
    Integer added = 0, top, left, bottom, right;
    if (RowCount < 2) return 0;
    ClipToGrid(this, TopRow, LeftCol, ColSpan, RowSpan, top, left, bottom, right);
    // Rows go from the bottom up for the same reason, and cells further along a row reuse the rows
    // added for the first one.
    for (Integer r = bottom; r >= top; --r)
        for (Integer c = left; c <= right; ++c)
            if (r < Count() && c < Get(r)->Count() && Get(r)->Get(c))
                added += SplitCellHorizontally(r, c, RowCount);
    return added;
}

// ---------------------------------------------------------------- partial deletion

bool TRVTableItemInfo::CanClearRange(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    bool OnlySelected) {
    // The range is cut to the grid, so it may reach past the edges. Covered positions, and
    // unselected cells when OnlySelected is set, do not count.
    for (Integer r = std::max<Integer>(TopRow, 0); r < std::min(TopRow + RowSpan, RowCount()); ++r)
        for (Integer c = std::max<Integer>(LeftCol, 0); c < std::min(LeftCol + ColSpan, FRows->Get(r)->Count()); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell || (OnlySelected && !IsCellSelected(r, c))) continue;
            if (!cell->CanBeCleared()) return false;
        }
    return true;
}

bool TRVTableItemInfo::CanBeDeleted() const {
    if (!TRVFullLineItemInfo::CanBeDeleted()) return false;
    // The cast is needed because CanClearRange is not const: it can ask IsCellSelected, which may
    // repair the selection flag. With OnlySelected false that question is not asked here.
    return const_cast<TRVTableItemInfo*>(this)->CanClearRange(0, 0, ColCount(), RowCount(), false);
}

bool TRVTableItemInfo::CanDeletePartiallySelected(bool IsBackspace) {
    if (!FOptions.Contains(rvtoEditing)) return false;
    Integer top, left, cs, rs;
    // Without a cell selection or an editing document there is nothing here that could forbid the
    // deletion.
    if (!GetNormalizedSelectionBounds(false, top, left, cs, rs) || !EditDoc(this)) return true;
    // With the flag off Backspace acts like Delete, and only the selected cells have to allow
    // clearing.
    if (!RVTableRowColumnKeys) IsBackspace = false;
    const bool r = CanClearRange(0, 0, ColCount(), RowCount(), true);
    if (!IsBackspace || !r) return r;
    // Backspace over the whole table removes the table itself, so the item's own protection
    // decides. Otherwise it needs complete rows or complete columns; a block in the middle is
    // refused.
    if (top == 0 && left == 0 && rs == RowCount() && cs == ColCount()) return !DeleteProtect;
    return (left == 0 && cs == ColCount()) || (top == 0 && rs == RowCount());
}

void TRVTableItemInfo::DeletePartiallySelected(bool IsBackspace) {
    Integer top, left, cs, rs;
    if (!GetNormalizedSelectionBounds(false, top, left, cs, rs) || !CanChangeDocument(this)) return;
    TRVEditRVData* doc = EditDoc(this);
    const Integer itemNo = GetMyItemNo();
    if (RVTableRowColumnKeys && IsBackspace) {
        if (top == 0 && left == 0 && rs == RowCount() && cs == ColCount()) {
            // The whole table: deleted as an item of its document.
            Deselect();
            // The selection runs from before the table to after it, so that deleting it takes the
            // item out of its document.
            doc->SetSelectionBounds(itemNo, doc->GetOffsBeforeItem(itemNo), itemNo, doc->GetOffsAfterItem(itemNo));
            doc->DeleteSelection_(false);
            return;
        }
        const bool wholeRows = left == 0 && cs == ColCount();
        const bool wholeCols = top == 0 && rs == RowCount();
        if (!wholeRows && !wholeCols) return;
        const TRVCoord modifyData = BeginItemModify(itemNo);
        {
            // An outer group around the deletions, which open groups of their own, so that
            // removing the selection and the rows and columns left empty by it is undone as one
            // step.
            TTableUndoGroup group(this, rvutDelete);
            if (wholeRows) DeleteSelectedRows();
            else DeleteSelectedCols();
            DeleteEmptyRows();
            DeleteEmptyCols();
            Changed();
        }
        EndItemModify(itemNo, modifyData);
        Finish(this);
        NotifyChangedEx(true);
        return;
    }
    // Two parallel lists: the same index in both names one cell. They are complete before the
    // group opens, so if each cell is refused by the event the command ends with nothing recorded.
    TRVIntegerList rows, cols;
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < FRows->Get(r)->Count(); ++c)
            if (FRows->Get(r)->Get(c) && IsCellSelected(r, c) && AllowsCellEditing(this, r, c)) {
                rows.Add(r);
                cols.Add(c);
            }
    if (rows.Count() == 0) return;
    const TRVCoord modifyData = BeginItemModify(itemNo);
    {
        TTableUndoGroup group(this, rvutDelete);
        rtl::TList* cells = nullptr;
        // The cells and the undo record from this call go straight into the next one, so the two
        // must stay together and in this order.
        TRVUndoInfo* ui = FRows->Do_BeforeClearCells(GetUndoItemNo(), &rows, &cols, cells);
        FRows->Do_ClearCells(cells, &rows, &cols, ui);
        Changed();
    }
    EndItemModify(itemNo, modifyData);
    Finish(this);
    NotifyChangedEx(true);
}

// ---------------------------------------------------------------- navigation

bool TRVTableItemInfo::GetCellTo(Integer Row, Integer Col, TRVCellDirection Dir, Integer& NewRow, Integer& NewCol,
    bool Quiet, bool CanAddRow) {
    // The outputs start as the current cell, so a failed move leaves the caller where it was.
    NewRow = Row;
    NewCol = Col;
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= ColCount()) return false;
    TRVTableCellData* cell = FRows->Get(Row)->Get(Col);
    const Integer cs = cell ? cell->ColSpan() : 1, rs = cell ? cell->RowSpan() : 1;
    // Maps a neighbouring position to the cell that owns it, so stepping into a merged cell lands
    // on its top-left position.
    auto cover = [&](Integer r, Integer c) {
        Integer mr, mc;
        if (!FRows->GetMainCell(r, c, mr, mc)) return false;
        NewRow = mr;
        NewCol = mc;
        return true;
    };
    switch (Dir) {
    case rvcdLeft:
        if (Row == 0 && Col == 0) return false;
        if (Col > 0) return cover(Row, Col - 1);
        // At the left edge the move goes on to the last cell of an earlier row, quietly.
        return GetCellTo(Row, Col, rvcdPrev, NewRow, NewCol, true, false);
    case rvcdUp:
        return Row > 0 && cover(Row - 1, Col);
    case rvcdRight:
        // Uses the spans, so a merged cell that reaches the bottom right corner counts as the last
        // one.
        if (Col + cs >= ColCount() && Row + rs >= RowCount()) return false;
        if (Col + cs >= ColCount()) return GetCellTo(Row, Col, rvcdNext, NewRow, NewCol, true, false);
        return cover(Row, Col + cs);
    case rvcdDown:
        return Row + rs < RowCount() && cover(Row + rs, Col);
    case rvcdNext: {
        // Reads the grid row by row and skips covered positions. From the last column c starts
        // past the end, so the search moves straight to column 0 of the next row.
        for (Integer r = Row, c = Col + 1; r < RowCount(); ++r, c = 0)
            for (; c < FRows->Get(r)->Count(); ++c)
                if (FRows->Get(r)->Get(c)) {
                    NewRow = r;
                    NewCol = c;
                    return true;
                }
        TRVEditRVData* doc = EditDoc(this);
        // The change gate is asked last, only when a row would really be added.
        if (doc && CanAddRow && !doc->IsItemParaProtected(GetMyItemNo()) && CanChangeDocument(this)) {
            const Integer itemNo = GetMyItemNo();
            const TRVCoord modifyData = BeginItemModify(itemNo);
            InsertRows(RowCount(), 1, RowCount() - 1, false);
            EndItemModify(itemNo, modifyData);
            NotifyChangedEx(true);
            // Repeats the search, now with CanAddRow false, so one call adds at most one row.
            return GetCellTo(Row, Col, rvcdNext, NewRow, NewCol, Quiet, false);
        }
        if (!Quiet) BeepIn(this);
        return false;
    }
    case rvcdPrev:
        // The step has already decreased r when c is computed, so the test for r >= 0 keeps row -1
        // from being read.
        for (Integer r = Row, c = Col - 1; r >= 0; --r, c = r >= 0 ? FRows->Get(r)->Count() - 1 : 0)
            for (; c >= 0; --c)
                if (FRows->Get(r)->Get(c)) {
                    NewRow = r;
                    NewCol = c;
                    return true;
                }
        if (!Quiet) BeepIn(this);
        return false;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- hit tests

namespace {

// The last index whose start is at most V (0 when none), by bisection.
Integer LastStartAtMost(const TRVFMXCoordList& Starts, Integer Count, TRVCoord V) {
    // Needs the starts in ascending order. With starts 0, 20 and 50 and V = 30, mid 1 moves lo to
    // 1 and mid 2 moves hi to 1, so the result is 1.
    Integer lo = 0, hi = Count - 1;
    while (lo < hi) {
        // Rounds up: with lo 0 and hi 1, rounding down would give mid 0 again and the loop would
        // not end.
        const Integer mid = (lo + hi + 1) / 2;
        if (Starts[mid] <= V) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}

}  // namespace

bool TRVTableItemInfo::GetCellAt(TRVCoord X, TRVCoord Y, Integer& Row, Integer& Col, bool IgnoreBorders) {
    Row = Col = -1;
    const Integer nr = RowCount(), nc = ColCount();
    // Needs a finished layout with a start for each row and column; before that no cell is found.
    if (nr == 0 || nc == 0 || !Fmt || Fmt->RowStarts.Count() < nr || Fmt->ColStarts.Count() < nc) return false;
    TRVTableCellData* first = FRows->Get(0)->Get(0);
    if (!first) return false;
    // The frame around the cells is as wide on both sides; the column is found from the
    // logical X (mirrored in a right-to-left table), the final test is on the cell as shown.
    const TRVCoord frame = Fmt->ColStarts[0];
    if (!IgnoreBorders && !RVPointInBounds(X, Y, frame, first->Top(), Fmt->FWidth - 2 * frame - 1,
                              Fmt->FHeight - 2 * first->Top() - 1))
        return false;
    const Integer r = nr == 1 ? 0 : LastStartAtMost(Fmt->RowStarts, nr, Y);
    const Integer c = nc == 1 ? 0 : LastStartAtMost(Fmt->ColStarts, nc, MirrorX(Fmt.get(), X));
    // Row and Col are set here, before the border test, so they can name a cell even when the
    // result is false.
    TRVTableCellData* cell = FRows->GetMainCell(r, c, Row, Col);
    if (!cell) return false;
    // The bisection stops at the first or last index, so with IgnoreBorders a point outside the
    // table still gives a cell at its edge.
    if (IgnoreBorders) return true;
    TRVStyle* style = GetRVStyle();
    TCustomRVData* doc = FRows->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    auto px = [&](TRVStyleLength v) { return style ? style->GetAsPixels(v, ppi, FMinLineWidth) : TRVCoord(v); };
    const TRVCoord g = 2 * px(FCellBorderWidth) + px(FCellHSpacing);
    const TRVCoord v = 2 * px(FCellBorderWidth) + px(FCellVSpacing);
    // With a border of 1 and a spacing of 2, g is 4: the area starts 1 + 2 = 3 inside the left
    // edge and is 6 narrower than the cell. A point on a border or in the gap between cells
    // therefore misses.
    return RVPointInBounds(X, Y, cell->Left() + 1 + g / 2, cell->Top() + 1 + v / 2, cell->Width() - 2 - g,
        cell->Height() - 2 - v);
}

bool TRVTableItemInfo::GetCellUnderMouse(Integer& Row, Integer& Col, TRVCoord X, TRVCoord Y) {
    // The edge margins leave room for the row and column rules and the selection strips (the
    // leading and trailing ones at the right and left of a right-to-left table).
    const bool rtl = IsRightToLeft();
    auto inside = [&](Integer r, Integer c) {
        TRVTableCellData* cell = FRows->Get(r)->Get(c);
        // In the first row 3 is kept free when columns can be selected; elsewhere 1 when rows can
        // be resized, and otherwise nothing.
        const TRVCoord top = (r == 0 && FOptions.Contains(rvtoColSelect)) ? 3 : FOptions.Contains(rvtoRowSizing) ? 1 : 0;
        const TRVCoord bottom = FOptions.Contains(rvtoRowSizing) ? (r + cell->RowSpan() >= RowCount() ? 3 : 1) : 0;
        TRVCoord left = (c == 0 && FOptions.Contains(rvtoRowSelect)) ? 3 : FOptions.Contains(rvtoColSizing) ? 1 : 0;
        TRVCoord right = FOptions.Contains(rvtoColSizing) ? (c + cell->ColSpan() >= ColCount() ? 3 : 1) : 0;
        // The margins were worked out for leading and trailing sides, which change places in a
        // right-to-left table.
        if (rtl) std::swap(left, right);
        return RVPointInBounds(X, Y, cell->Left() + left, cell->Top() + top, cell->Width() - left - right,
            cell->Height() - top - bottom);
    };
    // The last cell found is tried first, so a pointer moving within one cell needs no search. Its
    // indexes are checked again because rows, columns or the cell itself may have gone since.
    if (MouseRow >= 0 && MouseRow < RowCount() && MouseCol >= 0 && MouseCol < ColCount() &&
        FRows->Get(MouseRow)->Get(MouseCol) && inside(MouseRow, MouseCol)) {
        Row = MouseRow;
        Col = MouseCol;
        return true;
    }
    if (GetCellAt(X, Y, Row, Col, false) && inside(Row, Col)) {
        MouseRow = Row;
        MouseCol = Col;
        return true;
    }
    return false;
}
