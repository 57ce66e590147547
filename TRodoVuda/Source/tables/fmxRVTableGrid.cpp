// The grid primitives of a table and the row and column builders made of them.
//
// Every structural change of the grid goes through a family of up to three members of
// TRVTableRows: Do_Before<op> records (when the table is inserted in an editor's document that
// records undo) a record that can reverse the change, Do_<op> performs it, Do_Un<op> puts the
// grid back and is what the records call. ItemNo -1 means that nothing is recorded and that
// rows and cells taken out of the grid are freed at once. The builders (InsertRows, InsertCols,
// DeleteRows, DeleteCols, MoveRows, MoveCols) turn one request into primitives in an order that
// keeps every span consistent; they check their arguments before anything changes.
#include <algorithm>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableUndo.h"

namespace {

[[noreturn]] void RaiseListIndex(Integer Index) {
    throw rtl::EListError(rtl::Format(rtl::msg::ListIndexError, {static_cast<long long>(Index)}));
}

// Opening and closing item-modify markers around a build, the closing one also when the build
// raises.
template <class F>
void WithItemModifyMarkers(TRVTableItemInfo* Table, Integer ItemNo, F&& Build) {
    // No marker is written for a negative ItemNo, which is what GetUndoItemNo answers when nothing
    // is to be recorded. doc is then nil and Build runs bare.
    TRVEditRVData* doc = ItemNo >= 0 ? RVTableEditDoc(Table) : nullptr;
    // This stands outside the try block, so a failure to write the opening marker goes straight to
    // the caller and no closing marker is attempted.
    if (doc) doc->Do_ItemModifyTerminator(ItemNo, true);
    try {
        Build();
    } catch (...) {
        if (doc) {
            // A second error while closing is swallowed here, so that the rethrow below hands the
            // caller the error that Build raised.
            try {
                doc->Do_ItemModifyTerminator(ItemNo, false);
            } catch (...) {
            }
        }
        throw;
    }
    if (doc) doc->Do_ItemModifyTerminator(ItemNo, false);
}

// The cell standing in row r that covers column c of that row (its top row is r), or nil
// when the position is covered from a row above. Only row r is read, so the rows around may be
// in the middle of a build.
TRVTableCellData* CellOfRowCovering(const TRVTableRow* Row, Integer c, Integer& MCol) {
    MCol = -1;
    // Goes left from c to the nearest cell of the row. Spans in one row do not overlap, so that
    // cell is the sole candidate. With a cell at column 1 and ColSpan 3, asking for column 3 finds
    // it, as 1 + 3 > 3. With ColSpan 2 the test fails and column 3 must be covered from above. A c
    // past the end of the row starts from the last position.
    for (Integer i = std::min(c, Row->Count() - 1); i >= 0; --i)
        if (TRVTableCellData* cell = Row->Get(i)) {
            if (i + cell->ColSpan() > c) {
                MCol = i;
                return cell;
            }
            return nullptr;
        }
    return nullptr;
}

// Visits each cell covering a position of row Row once, from the last column to the first:
// Visit(cell, its top row, its left column). Positions covered by nothing are passed over.
template <class F>
void ForEachMainCellOfRow(const TRVTableRows* Rows, Integer Row, F&& Visit) {
    for (Integer c = Rows->GetColCount() - 1; c >= 0;) {
        Integer mr, mc;
        TRVTableCellData* m = Rows->GetMainCell(Row, c, mr, mc);
        if (!m) {
            --c;
            continue;
        }
        Visit(m, mr, mc);
        // Going on left of the cell's left column is what makes the visit happen once per cell. A
        // cell at column 2 with ColSpan 3 is met at c = 4, and the next c is 1. mc was read before
        // Visit ran, so the walk does not depend on what Visit did to that cell's spans;
        // DeleteRows splits and shortens cells from inside this loop.
        c = mc - 1;
    }
}

// The same down column Col, from the last row to the first.
template <class F>
void ForEachMainCellOfCol(const TRVTableRows* Rows, Integer Col, F&& Visit) {
    for (Integer r = Rows->Count() - 1; r >= 0;) {
        Integer mr, mc;
        TRVTableCellData* m = Rows->GetMainCell(r, Col, mr, mc);
        if (!m) {
            --r;
            continue;
        }
        Visit(m, mr, mc);
        // Jumps over the remaining rows of the same cell: one met at row 5 whose top row is 3
        // continues the walk at row 2.
        r = mr - 1;
    }
}

}  // namespace

// ---------------------------------------------------------------- undo item number

bool TRVTableItemInfo::IsUndoEnabled() const {
    // The main document is tested before it is used below. The order of the two tests matters, as
    // the next line dereferences it.
    if (!FState.Contains(rvtsInserted) || !FRows->MainRVData()) return false;
    // The undo list asked is that of the root document, not of the document that directly holds
    // the table, which matters for a table nested in a cell. A root that is not an editing
    // document gives nil and so the answer False.
    auto* root = dynamic_cast<TRVEditRVData*>(FRows->MainRVData()->GetAbsoluteRootData());
    return root && root->UndoList && root->UndoList->Limit != 0;
}

// The builders ask for this once, before the first change, and pass the answer to the primitives
// of the build. -1 makes most Do_Before members return without a record and makes Do_DeleteRows
// and Do_DeleteCols free what they take out.
Integer TRVTableItemInfo::GetUndoItemNo() { return IsInEditor() && IsUndoEnabled() ? GetMyItemNo() : -1; }

// ---------------------------------------------------------------- rows

void TRVTableRows::Do_BeforeInsertRows(Integer ItemNo, Integer Row, Integer ACount) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc) return;
    // Here -1 is replaced by the table's own item number. It does not end the call as it does in
    // Do_BeforeDeleteRows. Do_BeforeInsertCell, Do_SetSpan and Do_ChangeEmptyCellStyles treat it
    // the same way.
    if (ItemNo == -1) ItemNo = FTable->GetMyItemNo();
    if (auto* ui = RVAddTableUndo<TRVUndoInsertTableRows>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Count = ACount;
    }
}

void TRVTableRows::Do_InsertRows(Integer ARow, Integer ACount, bool ACreateRowObjects) {
    if (ACount <= 0) return;
    // ARow equal to Count() is accepted and appends the rows.
    if (ARow < 0 || ARow > Count()) RaiseListIndex(ARow);
    // The width is read before the nil slots go in, while the list still holds real rows. A grid
    // without rows gives new rows of 0 columns.
    const Integer nCols = Empty() ? 0 : GetColCount();
    for (Integer i = 0; i < ACount; ++i) TRVList::Insert(ARow + i, nullptr);
    // The slots stay nil for Do_MoveRows, which puts existing rows in them at once. Other code
    // must not meet them, since Get(r) on such a slot gives no row to work on.
    if (!ACreateRowObjects) return;
    // InsertRows counts on these rows having a cell in each column: it then frees the cells of
    // crossed columns and spreads others over their neighbours.
    for (Integer i = 0; i < ACount; ++i) TRVList::Put(ARow + i, new TRVTableRow(nCols, this, FMainRVData));
}

void TRVTableRows::Do_UnInsertRows(Integer Row, Integer ACount) {
    // The list closes up after each removal, so the index stays the same: rows 2 to 4 go by three
    // deletions at 2.
    for (Integer i = 0; i < ACount; ++i) Delete(Row);
}

// ---------------------------------------------------------------- columns and cells

void TRVTableRows::Do_InsertCols(Integer ACol, Integer ACount) {
    if (ACount <= 0 || Count() == 0) return;
    if (ACol < 0 || ACol > GetColCount()) RaiseListIndex(ACol);
    // Each row gets the same number of positions, or the rows would end up with different lengths.
    // No cells are made for them: Do_MoveCols fills them with the cells it moves.
    for (Integer r = 0; r < Count(); ++r)
        for (Integer i = 0; i < ACount; ++i) Get(r)->InsertEmpty(ACol);
}

void TRVTableRows::Do_BeforeInsertCell(Integer ItemNo, Integer Row, Integer Col) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc) return;
    if (ItemNo == -1) ItemNo = FTable->GetMyItemNo();
    if (auto* ui = RVAddTableUndo<TRVUndoInsertTableCell>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
    }
}

void TRVTableRows::Do_BeforeSpreadOverEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    // Numbers are enough for this record because the cells to be absorbed are empty;
    // Do_UnSpreadOverEmptyCells makes new ones in their place.
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoSpreadOverEmptyCells>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
        ui->ColSpan = ColSpan;
    }
}

void TRVTableRows::Do_SpreadOverEmptyCells(Integer Row, Integer Col, Integer ColSpan) {
    TRVTableRow* row = Get(Row);
    // The positions from Col to Col + ColSpan - 1 must each hold an empty cell of span 1. The
    // first one grows and the others are destroyed with whatever they contain, as nothing of them
    // is kept.
    row->Get(Col)->SetColSpan_(ColSpan);
    for (Integer c = Col + 1; c < Col + ColSpan; ++c) {
        TRVTableCellData* cell = row->Get(c);
        // Put replaces the pointer without freeing the old cell, so the cell is deleted
        // separately, after its slot has stopped pointing to it.
        row->Put(c, nullptr);
        delete cell;
    }
}

void TRVTableRows::Do_UnSpreadOverEmptyCells(Integer Row, Integer Col, Integer ColSpan) {
    TRVTableRow* row = Get(Row);
    // Back to span 1 first, then a fresh cell in each position given up. For Col 2 and ColSpan 3
    // these are columns 3 and 4.
    row->Get(Col)->SetColSpan_(1);
    for (Integer c = Col + 1; c < Col + ColSpan; ++c) row->Put(c, FTable->GetCellDataClass()(row));
}

void TRVTableRows::Do_SetSpan(Integer ItemNo, Integer Row, Integer Col, Integer Span, bool IsColSpan) {
    TRVTableCellData* cell = Get(Row)->Get(Col);
    const Integer old = IsColSpan ? cell->ColSpan() : cell->RowSpan();
    // An unchanged span leaves no record. InsertCols relies on this when it gives new cells a
    // RowSpan that is often already 1.
    if (old == Span) return;
    if (TRVEditRVData* doc = RVTableEditDoc(FTable)) {
        if (ItemNo == -1) ItemNo = FTable->GetMyItemNo();
        if (auto* ui = RVAddTableUndo<TRVUndoSpan>(doc, ItemNo, true, IsColSpan)) {
            ui->IsColSpan = IsColSpan;
            ui->Row = Row;
            ui->Col = Col;
            ui->OldSpan = old;
        }
    }
    // Nothing but the number changes here. The positions that the cell newly covers or gives up
    // are the caller's work: in InsertCols and InsertRows the empty positions are added
    // afterwards, and in DeleteRows and DeleteCols the given-up positions leave with the deleted
    // block.
    if (IsColSpan)
        cell->SetColSpan_(Span);
    else
        cell->SetRowSpan_(Span);
}

void TRVTableRows::Do_ChangeEmptyCellStyles(Integer ItemNo, Integer Row, Integer Col, Integer StyleNo,
    Integer ParaNo) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc) return;
    if (ItemNo == -1) ItemNo = FTable->GetMyItemNo();
    TRVTableCellData* cell = Get(Row)->Get(Col);
    if (auto* ui = RVAddTableUndo<TRVUndoChangeEmptyCellStyles>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
        // Only the styles of the first item are kept, with 0 for a cell without items. The content
        // itself is not recorded, so the cell has to be empty of real content before the reset
        // below clears it.
        ui->StyleNo = cell->ItemCount() > 0 ? cell->GetItem(0)->StyleNo : 0;
        ui->ParaNo = cell->ItemCount() > 0 ? cell->GetItem(0)->ParaNo : 0;
    }
    RVResetCellContent(cell, StyleNo, ParaNo);
}

void TRVTableRows::Do_BeforeFreeEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan,
    Integer RowSpan) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoFreeEmptyCell>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
        ui->ColSpan = ColSpan;
        ui->RowSpan = RowSpan;
    }
}

// The slots are left nil because a cell from above is to cover them. InsertRows calls this for the
// columns where such a cell has just been lengthened over the new rows. Contents are not saved, so
// the cells must be empty.
void TRVTableRows::Do_FreeEmptyCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan) {
    for (Integer r = Row; r < Row + RowSpan; ++r)
        for (Integer c = Col; c < Col + ColSpan; ++c) {
            TRVTableCellData* cell = Get(r)->Get(c);
            Get(r)->Put(c, nullptr);
            delete cell;
        }
}

// The freed cells are not brought back; new ones are made in the same rectangle, which is
// equivalent because the old ones were empty.
void TRVTableRows::Do_UnFreeEmptyCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan) {
    for (Integer r = Row; r < Row + RowSpan; ++r)
        for (Integer c = Col; c < Col + ColSpan; ++c) Get(r)->Put(c, FTable->GetCellDataClass()(Get(r)));
}

void TRVTableRows::Do_BeforeInsertEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColCount,
    Integer RowCount) {
    // InsertCols asks for 0 rows when the model cell has RowSpan 1, and this keeps an empty step
    // out of the undo list. Do_InsertEmptyCells does nothing for such counts either.
    if (ColCount <= 0 || RowCount <= 0) return;
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoInsertEmptyCell>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
        ui->ColCount = ColCount;
        ui->RowCount = RowCount;
    }
}

void TRVTableRows::Do_InsertEmptyCells(Integer Row, Integer Col, Integer ColCount, Integer RowCount) {
    // The cells from Col on move right in these rows alone. The caller must lengthen the remaining
    // rows by as much in the same build, or the grid is left ragged.
    for (Integer r = Row; r < Row + RowCount; ++r)
        for (Integer i = 0; i < ColCount; ++i) Get(r)->InsertEmpty(Col);
}

void TRVTableRows::Do_UnInsertEmptyCells(Integer Row, Integer Col, Integer ColCount, Integer RowCount) {
    // Must run when the positions from Col on are the inserted ones again, which holds when later
    // changes have been undone first.
    for (Integer r = Row; r < Row + RowCount; ++r)
        for (Integer i = 0; i < ColCount; ++i) Get(r)->Delete(Col);
}

// ---------------------------------------------------------------- splitting a cell

void TRVTableRows::Do_BeforeSplitCellHorz(Integer ItemNo, Integer Row, Integer Col, Integer Row2,
    bool DecreaseHeight) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoCellSpitHorz>(doc, ItemNo, true, false)) {
        ui->Row = Row;
        ui->Col = Col;
        ui->Row2 = Row2;
        ui->DecreaseHeight = DecreaseHeight;
        // The height is stored because the integer shares cannot be added up again. A height of
        // 100 over 3 rows, split after the first row, gives 100 / 3 = 33 and 200 / 3 = 66, which
        // sum to 99.
        ui->OldBestHeight = Get(Row)->Get(Col)->BestHeight();
    }
}

// C at (Row, Col) with RowSpan RS, Row < Row2 < Row + RS: a new empty cell N with C's
// attributes takes the rows from Row2 on; C keeps its content.
void TRVTableRows::Do_SplitCellHorz(Integer Row, Integer Col, Integer Row2, bool DecreaseHeight) {
    TRVTableCellData* c = Get(Row)->Get(Col);
    const Integer rs = c->RowSpan();
    TRVTableRow* row2 = Get(Row2);
    TRVTableCellData* n = FTable->GetCellDataClass()(row2);
    // The slot was nil until now, as C covered it, so nothing is lost by filling it. The other
    // columns of C's lower part stay nil and are covered by N through its ColSpan.
    row2->Put(Col, n);
    n->AssignAttributesFrom(c, true, 1, 1);
    n->SetColSpan_(c->ColSpan());
    // With Row 2, RowSpan 4 and Row2 5, N gets 2 + 4 - 5 = 1 row and C keeps 3. A best height of
    // 100 gives N 25 and, when it is to be decreased, leaves C 75.
    n->SetRowSpan_(Row + rs - Row2);
    // Products first, then the division, truncating toward zero.
    n->SetBestHeight((Row + rs - Row2) * c->BestHeight() / rs);
    // C's height is cut after N's share has been computed from the whole of it; the other order
    // would make N too small.
    if (DecreaseHeight) c->SetBestHeight((rs - n->RowSpan()) * c->BestHeight() / rs);
    c->SetRowSpan_(rs - n->RowSpan());
}

void TRVTableRows::Do_UnSplitCellHorz(Integer Row, Integer Col, Integer Row2, Integer OldBestHeight) {
    TRVTableCellData* c = Get(Row)->Get(Col);
    TRVTableCellData* n = Get(Row2)->Get(Col);
    // Height comes from the record, spans are added up again: 3 + 1 gives back 4. N is then
    // dropped with its content, so this expects N to be as empty as the split left it.
    c->SetBestHeight(OldBestHeight);
    c->SetRowSpan_(c->RowSpan() + n->RowSpan());
    Get(Row2)->Put(Col, nullptr);
    delete n;
}

void TRVTableRows::Do_BeforeSplitCellVert(Integer ItemNo, Integer Row, Integer Col, Integer Col2,
    bool DecreaseWidth) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoCellSpitVert>(doc, ItemNo, true, true)) {
        ui->Row = Row;
        ui->Col = Col;
        ui->Col2 = Col2;
        ui->DecreaseWidth = DecreaseWidth;
        ui->OldBestWidth = Get(Row)->Get(Col)->BestWidth();
    }
}

void TRVTableRows::Do_SplitCellVert(Integer Row, Integer Col, Integer Col2, bool DecreaseWidth) {
    TRVTableRow* row = Get(Row);
    TRVTableCellData* c = row->Get(Col);
    const Integer cs = c->ColSpan();
    // The same split turned sideways, for Col < Col2 < Col + ColSpan. N takes C's RowSpan, so one
    // slot in the top row is filled and the rows below stay nil at Col2.
    TRVTableCellData* n = FTable->GetCellDataClass()(row);
    row->Put(Col2, n);
    n->AssignAttributesFrom(c, true, 1, 1);
    n->SetRowSpan_(c->RowSpan());
    n->SetColSpan_(Col + cs - Col2);
    // With Col 1, ColSpan 3, Col2 3 and a best width of 100, N gets one column and 33, while C
    // keeps two columns and 200 / 3 = 66. The width is read here before the next line reduces it.
    n->SetBestWidth((Col + cs - Col2) * c->BestWidth() / cs);
    if (DecreaseWidth) c->SetBestWidth((cs - n->ColSpan()) * c->BestWidth() / cs);
    c->SetColSpan_(cs - n->ColSpan());
}

void TRVTableRows::Do_UnSplitCellVert(Integer Row, Integer Col, Integer Col2, TRVHTMLLength OldBestWidth) {
    TRVTableRow* row = Get(Row);
    TRVTableCellData* c = row->Get(Col);
    TRVTableCellData* n = row->Get(Col2);
    // The old width is restored from the record for the same reason as the height in
    // Do_UnSplitCellHorz: the two truncated shares may not add up to it.
    c->SetBestWidth(OldBestWidth);
    c->SetColSpan_(c->ColSpan() + n->ColSpan());
    row->Put(Col2, nullptr);
    delete n;
}

// ---------------------------------------------------------------- deleting rows and columns

TRVUndoInfo* TRVTableRows::Do_BeforeDeleteRows(Integer ItemNo, Integer Row, Integer ACount) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoDeleteRows>(doc, ItemNo, true, true);
    if (!ui) return nullptr;
    ui->Row = Row;
    ui->Count = ACount;
    // For now both the grid and the record point to these rows. Do_DeleteRows has to follow with
    // the same record, either to take the rows out without freeing them or to empty this list
    // before it frees them.
    for (Integer r = Row; r < Row + ACount; ++r) ui->Rows->Add(Get(r));
    return ui;
}

void TRVTableRows::Do_DeleteRows(Integer ItemNo, Integer Row, Integer ACount, TRVUndoInfo* ui) {
    // Without a record the rows have no owner: they are freed, whatever ItemNo says (and a
    // record given with ItemNo -1 must not keep them).
    if (ItemNo == -1 || !ui) {
        if (auto* r = dynamic_cast<TRVUndoDeleteRows*>(ui)) r->Rows->Clear();
        for (Integer i = 0; i < ACount; ++i) Delete(Row);
        return;
    }
    // Cells are addressed by grid position, so this comes while the rows are still in place.
    // DeleteAsPointer then takes the rows out without freeing them, and from there on they belong
    // to the record.
    MoveCellsToUndoList(Row, 0, Get(Row)->Count(), ACount, ui);
    for (Integer i = 0; i < ACount; ++i) DeleteAsPointer(Row);
}

void TRVTableRows::Do_UnDeleteRows(Integer Row, rtl::TList* RowList) {
    // Inserting from the last row to the first at one fixed index restores the order. For a list
    // A, B, row B goes in at Row, then A goes in at Row and pushes B to Row + 1.
    for (Integer i = RowList->Count() - 1; i >= 0; --i) InsertRow(Row, static_cast<TRVTableRow*>(RowList->Get(i)));
    // Runs when the whole block is back, because it finds the cells by their grid positions.
    if (RowList->Count() > 0) MoveCellsFromUndoList(Row, 0, Get(Row)->Count(), RowList->Count(), true);
    // The grid owns the rows again, so the record must let go of them.
    RowList->Clear();
}

TRVUndoInfo* TRVTableRows::Do_BeforeDeleteCols(Integer ItemNo, Integer Col, Integer ACount) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoDeleteCols>(doc, ItemNo, true, true);
    if (!ui) return nullptr;
    ui->Col = Col;
    ui->Count = ACount;
    // The list is filled row by row, and inside a row from the last column to the first, which is
    // the order Do_UnDeleteCols needs. Covered positions go in as nil, so the list holds exactly
    // ACount entries for each row.
    for (Integer r = 0; r < Count(); ++r)
        for (Integer c = Col + ACount - 1; c >= Col; --c) ui->CellsList->Add(Get(r)->Get(c));
    return ui;
}

void TRVTableRows::Do_DeleteCols(Integer ItemNo, Integer Col, Integer ACount, TRVUndoInfo* ui) {
    if (ItemNo == -1 || !ui) {
        if (auto* u = dynamic_cast<TRVUndoDeleteCols*>(ui)) u->CellsList->Clear();
        for (Integer r = 0; r < Count(); ++r)
            for (Integer i = 0; i < ACount; ++i) Get(r)->Delete(Col);
        return;
    }
    // As with rows, the cells are handed over while they still have their positions. The loop
    // below then removes the slots and frees nothing.
    MoveCellsToUndoList(0, Col, ACount, Count(), ui);
    for (Integer r = 0; r < Count(); ++r)
        for (Integer i = 0; i < ACount; ++i) Get(r)->DeleteAsPointer(Col);
}

void TRVTableRows::Do_UnDeleteCols(Integer Col, rtl::TList* CellList) {
    if (Count() == 0) return;
    // The number of columns follows from the list: 6 entries in a grid of 3 rows mean 2 columns.
    // This holds only if the grid has as many rows as when the columns were deleted.
    const Integer k = CellList->Count() / Count();
    Integer next = 0;
    // Each insertion at Col pushes the previous one right. For columns 2 and 3 the list gives cell
    // 3 first, then cell 2, and they end up in the order 2, 3.
    for (Integer r = 0; r < Count(); ++r)
        for (Integer i = 0; i < k; ++i)
            Get(r)->InsertCell(Col, static_cast<TRVTableCellData*>(CellList->Get(next++)));
    MoveCellsFromUndoList(0, Col, k, Count(), true);
    CellList->Clear();
}

// ---------------------------------------------------------------- moving rows and columns

// The stored move undoes the move (From, Count, To).
static void ReverseMove(Integer From, Integer Count, Integer To, Integer& RFrom, Integer& RTo) {
    // Moving 2 rows from 1 to 5 turns 0 1 2 3 4 5 into 0 3 4 5 1 2, so the block now starts at 5 -
    // 2 + 1 = 4 and goes back to 1. Moving 2 rows from 4 to 1 puts the block at 1, and its way
    // back has the target 4 + 2 - 1 = 5.
    RFrom = From < To ? To - Count + 1 : To;
    RTo = To < From ? From + Count - 1 : From;
}

TRVUndoInfo* TRVTableRows::Do_BeforeMovingRows(Integer ItemNo, Integer AFromRow, Integer ARowCount,
    Integer AToRow) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoMovingRows>(doc, ItemNo, true, false);
    if (!ui) return nullptr;
    // The record holds the reverse move in the terms Do_MoveRows understands. No row pointers are
    // needed, since a move takes no row out of the grid for good.
    ReverseMove(AFromRow, ARowCount, AToRow, ui->FromRow, ui->ToRow);
    ui->RowCount = ARowCount;
    return ui;
}

void TRVTableRows::Do_MoveRows(Integer ItemNo, Integer AFromRow, Integer ARowCount, Integer AToRow) {
    (void)ItemNo;
    if (ARowCount <= 0) return;
    // The target means "after this row" for a move down and "before this row" for a move up. p is
    // the insertion index in the grid as it stands before the move.
    const Integer p = AFromRow < AToRow ? AToRow + 1 : AToRow;
    Do_InsertRows(p, ARowCount, false);
    // Slots inserted at or above the block have pushed the block itself down. Moving 2 rows from 4
    // to 1 inserts at 1, and the block is then found at 6.
    if (p <= AFromRow) AFromRow += ARowCount;
    for (Integer i = 0; i < ARowCount; ++i) TRVList::Put(p + i, TRVList::Get(AFromRow + i));
    // Each moved row is listed twice at this point, so the old slots are removed without freeing
    // the rows. Going backwards keeps the lower indexes valid.
    for (Integer i = ARowCount - 1; i >= 0; --i) DeleteAsPointer(AFromRow + i);
}

TRVUndoInfo* TRVTableRows::Do_BeforeMovingCols(Integer ItemNo, Integer AFromCol, Integer AColCount,
    Integer AToCol) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoMovingCols>(doc, ItemNo, true, true);
    if (!ui) return nullptr;
    ReverseMove(AFromCol, AColCount, AToCol, ui->FromCol, ui->ToCol);
    ui->ColCount = AColCount;
    return ui;
}

void TRVTableRows::Do_MoveCols(Integer ItemNo, Integer AFromCol, Integer AColCount, Integer AToCol) {
    (void)ItemNo;
    if (AColCount <= 0 || Count() == 0) return;
    // The target has the same meaning as in Do_MoveRows: after the column when moving right,
    // before it when moving left.
    const Integer p = AFromCol < AToCol ? AToCol + 1 : AToCol;
    Do_InsertCols(p, AColCount);
    if (p <= AFromCol) AFromCol += AColCount;
    for (Integer r = 0; r < Count(); ++r) {
        TRVTableRow* row = Get(r);
        // The slots are copied as they are, including nil ones, so covered positions travel with
        // the cells that cover them. This is correct only if no cell crosses an edge of the block,
        // which MoveCols checks beforehand.
        for (Integer i = 0; i < AColCount; ++i) row->TRVList::Put(p + i, row->TRVList::Get(AFromCol + i));
        for (Integer i = AColCount - 1; i >= 0; --i) row->DeleteAsPointer(AFromCol + i);
    }
}

// ---------------------------------------------------------------- clearing cells

TRVUndoInfo* TRVTableRows::Do_BeforeClearCells(Integer ItemNo, TRVIntegerList* RowList, TRVIntegerList* ColList,
    rtl::TList*& CellsList) {
    // Each early return below leaves the caller with nil, and a nil list makes Do_ClearCells empty
    // the cells in place.
    CellsList = nullptr;
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoCellsClear>(doc, ItemNo, true, true);
    if (!ui) return nullptr;
    // The record gets its own copies of the position lists, as it outlives this call. The cell
    // list handed back stays the record's property and is filled by Do_ClearCells.
    ui->RowList = std::make_unique<TRVIntegerList>(RowList);
    ui->ColList = std::make_unique<TRVIntegerList>(ColList);
    CellsList = ui->CellsList.get();
    return ui;
}

void TRVTableRows::Do_ClearCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList,
    TRVUndoInfo* ui) {
    auto* fdoc = dynamic_cast<TCustomRVFormattedData*>(FMainRVData);
    // The cell now chosen in the document, if there is one. It is compared by pointer in the loop,
    // so that the document can be switched to the replacement.
    TCustomRVData* chosen = fdoc && fdoc->GetChosenRVData() ? fdoc->GetChosenRVData()->GetSourceRVData() : nullptr;
    for (Integer i = 0; i < RowList->Count(); ++i) {
        // The two lists run in parallel: entry i of both names one position. It must hold a cell,
        // not a covered slot, since the cell is used without a test.
        const Integer r = RowList->Get(i), c = ColList->Get(i);
        TRVTableRow* row = Get(r);
        TRVTableCellData* old = row->Get(c);
        // The styles are read before anything is cleared, so that the emptied cell goes on with
        // the text and paragraph style it had.
        const Integer styleNo = old->GetFirstTextStyleNo(true);
        const Integer paraNo = old->GetFirstParaStyleNo();
        if (!CellsList) {
            RVResetCellContent(old, styleNo, paraNo);
            continue;
        }
        CellsList->Add(old);
        const bool completely = old->State.Contains(rvstCompletelySelected);
        // The selection mark passes from the old cell to its replacement, so that a cell kept in
        // the undo list does not count as selected.
        old->State.Exclude(rvstCompletelySelected);
        old->MovingToUndoList(ui);
        TRVTableCellData* n = FTable->GetCellDataClass()(row);
        row->Put(c, n);
        n->AssignAttributesFrom(old, true, 1, 1);
        n->CopyGeometry(old);
        RVResetCellContent(n, styleNo, paraNo);
        // The replacement takes over the full rectangle of the old cell. The nil slots around it
        // would otherwise be covered by nothing.
        n->SetColSpan_(old->ColSpan());
        n->SetRowSpan_(old->RowSpan());
        if (completely) n->State.Include(rvstCompletelySelected);
        // The old cell now belongs to the record, so the document must not go on working in it.
        if (chosen == old) fdoc->SilentReplaceChosenRVData(n);
    }
}

void TRVTableRows::Do_UnClearCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList) {
    auto* fdoc = dynamic_cast<TCustomRVFormattedData*>(FMainRVData);
    TCustomRVData* chosen = fdoc && fdoc->GetChosenRVData() ? fdoc->GetChosenRVData()->GetSourceRVData() : nullptr;
    for (Integer i = 0; i < RowList->Count() && i < CellsList->Count(); ++i) {
        TRVTableRow* row = Get(RowList->Get(i));
        const Integer c = ColList->Get(i);
        TRVTableCellData* cur = row->Get(c);
        auto* saved = static_cast<TRVTableCellData*>(CellsList->Get(i));
        // The document is switched to the saved cell before the current one is deleted below, so
        // it does not keep a pointer to a freed cell.
        if (fdoc && cur && chosen == cur) fdoc->SilentReplaceChosenRVData(saved);
        row->Put(c, saved);
        delete cur;
        // The saved cell must already stand in its row here: Inserting and Inserted enclose its
        // return from the undo list, and Do_UndoMergeCells keeps the same order.
        saved->Inserting(FMainRVData, true);
        saved->MovingFromUndoList();
        saved->Inserted(FMainRVData);
    }
    // The cells are owned by the grid again, so the record's list is emptied without freeing them.
    CellsList->Clear();
}

void TRVTableRows::Do_AfterFillingCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList,
    TRVUndoInfo* ui) {
    (void)CellsList, (void)RowList, (void)ColList, (void)ui;
}

void TRVTableItemInfo::DoAfterFillingRows(Integer Row, Integer Count) {
    if (Count <= 0 || Row < 0 || Row >= RowCount()) return;
    // A count reaching past the end is cut: in a table of 5 rows, Row 3 with Count 4 covers 2
    // rows.
    Count = std::min(Count, RowCount() - Row);
    // Collects the positions that hold a cell; covered slots are left out, because clearing works
    // on real cells.
    TRVIntegerList rows, cols;
    for (Integer r = Row; r < Row + Count; ++r)
        for (Integer c = 0; c < FRows->Get(r)->Count(); ++c)
            if (FRows->Get(r)->Get(c)) {
                rows.Add(r);
                cols.Add(c);
            }
    if (rows.Count() == 0) return;
    TRVEditRVData* doc = RVTableEditDoc(this);
    const Integer itemNo = GetUndoItemNo();
    if (!doc || itemNo < 0) return;
    doc->BeginUndoSequence(rvutDelete, true);
    doc->SetUndoGroupMode(true);
    try {
        rtl::TList* cells = nullptr;
        if (auto* ui = dynamic_cast<TRVUndoCellsClear*>(FRows->Do_BeforeClearCells(itemNo, &rows, &cols, cells))) {
            // The rows are already filled and no cell is taken out here, so the record keeps the
            // positions and drops its list of saved cells.
            ui->CellsList.reset();
            ui->Flag = true;
        }
    } catch (...) {
        // Group mode is switched off on the error path too, or later changes would be joined to
        // this group.
        doc->SetUndoGroupMode(false);
        throw;
    }
    doc->SetUndoGroupMode(false);
    doc->ChangeEx(true);
}

// ---------------------------------------------------------------- merging and unmerging

// One merge item for every cell of the rectangle other than the one at (Row, Col), row by row.
static void FillMergedItems(TRVTableItemInfo* Table, TRVList* List, Integer Row, Integer Col, Integer ColSpan,
    Integer RowSpan) {
    // Do_MergeCells drains the cells in this same row by row order, and Do_UndoMergeCells takes
    // the list from its end. Changing the order on one side would give items back to the wrong
    // cells.
    for (Integer r = Row; r < Row + RowSpan; ++r)
        for (Integer c = Col; c < Col + ColSpan; ++c)
            if ((r != Row || c != Col) && Table->Rows()->Get(r)->Get(c))
                List->Add(new TRVUndoMergeItem(Table, r, c, Row, Col));
}

TRVUndoInfo* TRVTableRows::Do_BeforeMergeCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan,
    Integer RowSpan) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return nullptr;
    auto* ui = RVAddTableUndo<TRVUndoMerge>(doc, ItemNo, true, true);
    if (!ui) return nullptr;
    TRVTableCellData* m = Get(Row)->Get(Col);
    ui->Row = Row;
    ui->Col = Col;
    // Spans and width are read before the merge changes them. The best height is not stored
    // because Do_MergeCells leaves it alone.
    ui->OldColSpan = m->ColSpan();
    ui->OldRowSpan = m->RowSpan();
    ui->NewColSpan = ColSpan;
    ui->NewRowSpan = RowSpan;
    ui->OldBestWidth = m->BestWidth();
    FillMergedItems(FTable, ui->MergedItemsList.get(), Row, Col, ColSpan, RowSpan);
    return ui;
}

void TRVTableRows::Do_MergeCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan, Integer RowSpan,
    TRVUndoInfo* ui, bool ChangeBestWidth) {
    TRVTableCellData* main = Get(Row)->Get(Col);
    auto* merge = dynamic_cast<TRVUndoMerge*>(ui);
    // With a record and a valid item number the absorbed cells live on in the record; otherwise
    // they are deleted in the loop below.
    const bool keep = ItemNo != -1 && ui;
    // The width is computed from the cells of the rectangle, so it has to be done before the loop
    // takes them out.
    if (ChangeBestWidth) main->SetBestWidth(GetRangeBestWidth(Row, Col, ColSpan, RowSpan));
    for (Integer r = Row; r < Row + RowSpan; ++r)
        for (Integer c = Col; c < Col + ColSpan; ++c) {
            TRVTableCellData* cell = Get(r)->Get(c);
            if (!cell || cell == main) continue;
            // Stays 0 for a cell judged to have no data, and the undo then gives that cell no
            // items back.
            Integer moved = 0;
            if (cell->HasData(main->ItemCount() == 0)) {
                moved = cell->ItemCount();
                main->DrainFrom(cell);
            }
            // The record gives back exactly what was moved (its count was taken before, by a
            // test that may judge a lone empty item differently).
            if (merge)
                for (Integer i = 0; i < merge->MergedItemsList->Count(); ++i) {
                    auto* mi = static_cast<TRVUndoMergeItem*>(merge->MergedItemsList->Get(i));
                    if (mi->Cell == cell) mi->ItemCount = moved;
                }
            Get(r)->Put(c, nullptr);
            if (keep) {
                cell->State.Exclude(rvstCompletelySelected);
                cell->MovingToUndoList(ui);
            } else {
                delete cell;
            }
        }
    // Freed cells must not stay in a record.
    if (merge && !keep) merge->MergedItemsList->Clear();
    // The spans grow last, when the other slots of the rectangle are nil and nothing is covered
    // twice.
    main->SetColSpan_(ColSpan);
    main->SetRowSpan_(RowSpan);
}

void TRVTableRows::Do_UndoMergeCells(Integer ItemNo, Integer Row, Integer Col, Integer OldColSpan,
    Integer OldRowSpan, TRVList* MergedItemsList, TRVHTMLLength OldBestWidth) {
    (void)ItemNo;
    TRVTableCellData* m = Get(Row)->Get(Col);
    m->SetBestWidth(OldBestWidth);
    // n marks where the items of the merged cells not yet handled end. With 2 items of its own and
    // merged cells that gave 3 and 1, the main cell has 6: the last cell takes item 5, the one
    // before it items 2 to 4, and n ends at 2.
    Integer n = m->ItemCount();
    for (Integer i = MergedItemsList->Count() - 1; i >= 0; --i) {
        auto* mi = static_cast<TRVUndoMergeItem*>(MergedItemsList->Get(i));
        TRVTableCellData* cell = mi->Cell;
        // The cell returns to its slot before it is told about the insertion and before it
        // receives its items.
        Get(mi->Row)->Put(mi->Col, cell);
        cell->Inserting(FMainRVData, true);
        n -= mi->ItemCount;
        for (Integer k = n; k < n + mi->ItemCount; ++k) {
            TCustomRVItemInfo* item = m->GetItem(k);
            // A checkpoint leaves the merged cell's chain; the cell makes its own of it.
            if (TRVCPInfo* cp = item->Checkpoint) {
                if (cp->Prev) cp->Prev->Next = cp->Next;
                else m->FirstCP = cp->Next;
                if (cp->Next) cp->Next->Prev = cp->Prev;
                else m->LastCP = cp->Prev;
                cp->Prev = cp->Next = nullptr;
                --m->CPCount;
            }
            // The item object itself is handed over, not a copy. The main cell's list still refers
            // to it until SetCount cuts the list below.
            cell->AddItemAsIs(m->GetItemTextW(k), item);
        }
        cell->MovingFromUndoList();
        cell->Inserted(FMainRVData);
    }
    // Cuts off the tail whose items now belong to the other cells; in the example above 2 items
    // remain.
    m->Items()->SetCount(std::max<Integer>(n, 0));
    m->SetColSpan_(OldColSpan);
    m->SetRowSpan_(OldRowSpan);
    MergedItemsList->Clear();
}

void TRVTableRows::Do_BeforeUnmergeCell(Integer ItemNo, Integer Row, Integer Col, bool UnmergeRows,
    bool UnmergeCols) {
    TRVEditRVData* doc = RVTableEditDoc(FTable);
    if (!doc || ItemNo < 0) return;
    if (auto* ui = RVAddTableUndo<TRVUndoUnmerge>(doc, ItemNo, true, true)) {
        TRVTableCellData* c = Get(Row)->Get(Col);
        ui->Row = Row;
        ui->Col = Col;
        ui->OldColSpan = c->ColSpan();
        ui->OldRowSpan = c->RowSpan();
        ui->UnmergeCols = UnmergeCols;
        ui->UnmergeRows = UnmergeRows;
        // Both sizes are stored because Do_UnmergeCell replaces them with truncated shares.
        ui->OldBestWidth = c->BestWidth();
        ui->OldBestHeight = c->BestHeight();
    }
}

void TRVTableRows::Do_UnmergeCell(Integer ItemNo, Integer Row, Integer Col, bool UnmergeRows, bool UnmergeCols) {
    (void)ItemNo;
    TRVTableCellData* c = Get(Row)->Get(Col);
    // The spans are copied first, as the steps below reset them on the cell while still needing
    // the old values.
    const Integer cs = c->ColSpan(), rs = c->RowSpan();
    TRVHTMLLength w = c->BestWidth();
    if (UnmergeCols) {
        // Each column gets an equal truncated share: 100 over 3 columns gives 33. A width of 2
        // over 3 columns would give 0, and the lines below raise it to 1, or to -1 for a negative
        // width.
        w = c->BestWidth() / cs;
        // A small width is not lost as "unset".
        if (w == 0 && c->BestWidth() > 0) w = 1;
        if (w == 0 && c->BestWidth() < 0) w = -1;
    }
    // Splits the cell standing at Col in row r into single columns. newRowSpan is 1 when the rows
    // have been separated before, and the full old RowSpan when the columns alone are separated,
    // so that the new cells still reach down to the last row.
    auto splitRow = [&](Integer r, Integer newRowSpan) {
        TRVTableRow* row = Get(r);
        TRVTableCellData* d = row->Get(Col);
        const Integer k = d->ColSpan();
        for (Integer cc = Col + 1; cc < Col + k; ++cc) {
            TRVTableCellData* n = FTable->GetCellDataClass()(row);
            row->Put(cc, n);
            n->AssignAttributesFrom(d, false, 0, 0);
            n->SetBestWidth(w);
            n->SetRowSpan_(newRowSpan);
        }
        d->SetColSpan_(1);
        d->SetBestWidth(w);
    };
    if (UnmergeRows) {
        const TRVStyleLength h = c->BestHeight() / rs;
        // Rows are separated first: each lower row gets a cell at Col with the full ColSpan.
        // splitRow needs exactly such a cell in each row when the columns are separated as well.
        for (Integer r = Row + 1; r < Row + rs; ++r) {
            TRVTableRow* row = Get(r);
            TRVTableCellData* n = FTable->GetCellDataClass()(row);
            row->Put(Col, n);
            n->AssignAttributesFrom(c, true, 1, rs);
            n->SetColSpan_(cs);
        }
        // The original cell gives up its rows and height after the copies have been made from it.
        c->SetRowSpan_(1);
        c->SetBestHeight(h);
        if (UnmergeCols)
            for (Integer r = Row; r < Row + rs; ++r) splitRow(r, 1);
    } else if (UnmergeCols) {
        splitRow(Row, rs);
    }
}

void TRVTableRows::Do_UndoUnmergeCell(Integer ItemNo, Integer Row, Integer Col, Integer OldColSpan,
    Integer OldRowSpan, TRVHTMLLength OldBestWidth, TRVStyleLength OldBestHeight) {
    (void)ItemNo;
    TRVTableCellData* c = Get(Row)->Get(Col);
    auto freeAt = [&](Integer r, Integer cc) {
        TRVTableCellData* cell = Get(r)->Get(cc);
        Get(r)->Put(cc, nullptr);
        delete cell;
    };
    // A RowSpan that differs from the old one shows that the rows were separated, and then the
    // lower rows hold cells of their own. Slots that are nil, because the columns were not
    // separated, pass through freeAt without effect.
    if (OldRowSpan != c->RowSpan())
        for (Integer r = Row + 1; r < Row + OldRowSpan; ++r)
            for (Integer cc = Col; cc < Col + OldColSpan; ++cc) freeAt(r, cc);
    // When the columns alone were separated, the added cells stand in the top row, so this loop
    // finds them without the one above.
    if (OldColSpan != c->ColSpan())
        for (Integer cc = Col + 1; cc < Col + OldColSpan; ++cc) freeAt(Row, cc);
    c->SetColSpan_(OldColSpan);
    c->SetRowSpan_(OldRowSpan);
    c->SetBestWidth(OldBestWidth);
    c->SetBestHeight(OldBestHeight);
}

// ---------------------------------------------------------------- builders

void TRVTableRows::InsertCols(Integer Col, Integer ColCount, Integer CopyIndex, bool DecreaseWidth) {
    const Integer nCols = GetColCount(), nRows = Count();
    if (Col < 0 || Col > nCols || CopyIndex < -1 || CopyIndex >= nCols || ColCount < 0) RVRaiseInvalidRowCol();
    if (ColCount == 0 || nRows == 0) return;
    // Rows crossed at the insertion point by a cell coming from the left: that cell grows.
    struct Widen {
        Integer Row, Col, Span;
    };
    std::vector<Widen> widen;
    std::vector<bool> flagged(nRows, false);
    // At Col = nCols the new columns go behind the last one and no cell can cross that place.
    if (Col < nCols)
        ForEachMainCellOfCol(this, Col, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            // A cell at column 1 with ColSpan 3 covers columns 1 to 3. Inserting 2 columns at 2
            // widens it to 5, and its rows are flagged: they get bare positions, not cells. A cell
            // starting exactly at Col is pushed right and keeps its span.
            if (mc < Col && Col <= mc + m->ColSpan() - 1) {
                for (Integer i = mr; i < mr + m->RowSpan() && i < nRows; ++i) flagged[i] = true;
                widen.push_back({mr, mc, m->ColSpan() + ColCount});
            }
        });
    // A model cell spanning rows that are crossed would cover them twice: refused.
    if (CopyIndex >= 0)
        for (Integer r = 0; r < nRows; ++r) {
            Integer mc;
            TRVTableCellData* model = flagged[r] ? nullptr : CellOfRowCovering(Get(r), CopyIndex, mc);
            if (!model) continue;
            for (Integer i = r + 1; i < r + model->RowSpan() && i < nRows; ++i)
                if (flagged[i]) RVRaiseInvalidRowCol();
        }
    const Integer itemNo = FTable->GetUndoItemNo();
    WithItemModifyMarkers(FTable, itemNo, [&] {
        // Widening comes first. The left columns used here lie before Col, so the insertion does
        // not move them.
        for (const Widen& w : widen) Do_SetSpan(itemNo, w.Row, w.Col, w.Span, true);
        for (Integer r = 0; r < nRows;) {
            if (flagged[r]) {
                Do_BeforeInsertEmptyCells(itemNo, r, Col, ColCount, 1);
                Do_InsertEmptyCells(r, Col, ColCount, 1);
                ++r;
                continue;
            }
            Integer mc = -1;
            // The model is looked up in row r alone, because the rows above are already longer at
            // this point and those below are not. CopyIndex is still right for this row, which has
            // not grown yet.
            TRVTableCellData* model = CopyIndex >= 0 ? CellOfRowCovering(Get(r), CopyIndex, mc) : nullptr;
            // The model shares its width with the new columns: 90 with ColSpan 1 and 2 new columns
            // becomes 90 * 1 / 3 = 30. This happens before attributes are copied from it and
            // before the insertion can shift its column mc.
            if (model && DecreaseWidth)
                FTable->ChangeCellIntPropertyEx(itemNo, u"BestWidth",
                    model->BestWidth() * model->ColSpan() / (ColCount + model->ColSpan()), r, mc, true, true,
                    nullptr, RVUndoClassOf<TRVUndoModifyCellIntProperty>());
            for (Integer i = 0; i < ColCount; ++i) {
                Do_BeforeInsertCell(itemNo, r, Col);
                Get(r)->Insert(Col);
                if (model) {
                    FTable->AssignCellAttributesFrom(itemNo, r, Col, model, true, model->ColSpan(), 1);
                    Do_ChangeEmptyCellStyles(itemNo, r, Col, model->GetFirstTextStyleNo(true),
                        model->GetFirstParaStyleNo());
                    Do_SetSpan(itemNo, r, Col, model->RowSpan(), false);
                }
            }
            if (model) {
                // A new cell that takes over RowSpan 3 covers the two rows below, which get bare
                // positions there. The count is cut at the last row of the table.
                const Integer below = std::min(model->RowSpan() - 1, nRows - r - 1);
                Do_BeforeInsertEmptyCells(itemNo, r + 1, Col, ColCount, below);
                Do_InsertEmptyCells(r + 1, Col, ColCount, below);
                // Skips the rows just supplied below the model; visiting them again would insert
                // the columns twice.
                r += model->RowSpan();
            } else {
                ++r;
            }
        }
    });
    FTable->Changed();
    RVAssertTableGrid(this);
}

void TRVTableRows::InsertRows(Integer Row, Integer ACount, Integer CopyIndex, bool DecreaseHeight) {
    const Integer nRows = Count(), nCols = GetColCount();
    if (Row < 0 || Row > nRows || CopyIndex < -1 || CopyIndex >= nRows || ACount < 0) RVRaiseInvalidRowCol();
    if (ACount == 0) return;
    // Columns crossed at the insertion point by a cell coming from above: that cell grows.
    struct Lengthen {
        Integer Row, Col, Span;
    };
    std::vector<Lengthen> lengthen;
    std::vector<bool> flagged(nCols, false);
    // When the rows are appended at the end, nothing can cross the insertion point.
    if (Row < nRows)
        ForEachMainCellOfRow(this, Row, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            // A cell at row 1 with RowSpan 3 is crossed by an insertion at row 2; with ACount 2
            // its span becomes 5 and its columns need no cells in the new rows.
            if (mr < Row && Row <= mr + m->RowSpan() - 1) {
                for (Integer i = mc; i < mc + m->ColSpan() && i < nCols; ++i) flagged[i] = true;
                lengthen.push_back({mr, mc, m->RowSpan() + ACount});
            }
        });
    // The model cells of the new rows, by column (taken before anything changes); a model
    // spanning a crossed column would cover it twice: refused.
    std::vector<TRVTableCellData*> models(nCols, nullptr);
    if (CopyIndex >= 0)
        for (Integer c = 0; c < nCols;) {
            Integer mr, mc;
            TRVTableCellData* m = flagged[c] ? nullptr : GetMainCell(CopyIndex, c, mr, mc);
            // A model is entered at its left column and the loop then jumps over its span. The
            // cell may start above CopyIndex, since the covering cell is taken, whatever its top
            // row.
            if (m && mc == c) {
                models[c] = m;
                for (Integer i = c + 1; i < c + m->ColSpan() && i < nCols; ++i)
                    if (flagged[i]) RVRaiseInvalidRowCol();
                c += m->ColSpan();
            } else {
                ++c;
            }
        }
    // The row is held by pointer because its index changes when the new rows are inserted at or
    // above CopyIndex.
    TRVTableRow* modelRow = CopyIndex >= 0 ? Get(CopyIndex) : nullptr;
    const Integer itemNo = FTable->GetUndoItemNo();
    WithItemModifyMarkers(FTable, itemNo, [&] {
        for (const Lengthen& l : lengthen) Do_SetSpan(itemNo, l.Row, l.Col, l.Span, false);
        Do_BeforeInsertRows(itemNo, Row, ACount);
        Do_InsertRows(Row, ACount, true);
        if (modelRow)
            for (Integer r2 = Row; r2 < Row + ACount; ++r2) {
                FTable->SetRowVAlignEx(itemNo, modelRow->VAlign(), r2);
                FTable->SetRowKeepTogetherEx(itemNo, modelRow->KeepTogether(), r2);
            }
        // The new rows start with a cell in each column. A crossed column has its cells freed, a
        // column with a model has its cell styled and spread over the model's columns, and a
        // column without a model keeps its plain cell.
        for (Integer c = 0; c < nCols;) {
            if (flagged[c]) {
                Do_BeforeFreeEmptyCells(itemNo, Row, c, 1, ACount);
                Do_FreeEmptyCells(Row, c, 1, ACount);
                ++c;
                continue;
            }
            TRVTableCellData* model = models[c];
            if (!model) {
                ++c;
                continue;
            }
            if (DecreaseHeight) {
                Integer mr, mc;
                // The position is looked up again, as the insertion may have pushed the model
                // down.
                if (FTable->GetCellPosition(model, mr, mc))
                    FTable->ChangeCellIntPropertyEx(itemNo, u"BestHeight",
                        model->BestHeight() * model->RowSpan() / (ACount + model->RowSpan()), mr, mc, true, false,
                        nullptr, RVUndoClassOf<TRVUndoModifyCellIntProperty>());
            }
            for (Integer r2 = Row; r2 < Row + ACount; ++r2) {
                FTable->AssignCellAttributesFrom(itemNo, r2, c, model, true, 1, model->RowSpan());
                Do_ChangeEmptyCellStyles(itemNo, r2, c, model->GetFirstTextStyleNo(true), model->GetFirstParaStyleNo());
                // A model of ColSpan 3 at column 4 spreads over columns 4 to 6; the span is cut at
                // the table's last column.
                const Integer span = std::min(model->ColSpan(), nCols - c);
                Do_BeforeSpreadOverEmptyCells(itemNo, r2, c, span);
                Do_SpreadOverEmptyCells(r2, c, span);
            }
            c += model->ColSpan();
        }
    });
    FTable->Changed();
    RVAssertTableGrid(this);
}

void TRVTableRows::DeleteRows(Integer Row, Integer ACount, bool DecreaseHeight) {
    const Integer nRows = Count();
    // A count that runs past the end is cut on the next line when some rows above remain, but is
    // refused when it starts at row 0 and exceeds the table.
    if (Row < 0 || Row >= nRows || ACount <= 0 || (Row == 0 && ACount > nRows)) RVRaiseInvalidRowCol();
    ACount = std::min(ACount, nRows - Row);
    const Integer last = Row + ACount - 1;
    const Integer itemNo = FTable->GetUndoItemNo();
    WithItemModifyMarkers(FTable, itemNo, [&] {
        // Cells starting inside the block and going on below it: their part below survives.
        ForEachMainCellOfRow(this, last, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            if (mr >= Row && last < mr + m->RowSpan() - 1) {
                Do_BeforeSplitCellHorz(itemNo, mr, mc, Row + ACount, DecreaseHeight);
                Do_SplitCellHorz(mr, mc, Row + ACount, DecreaseHeight);
            }
        });
        // Cells starting above the block lose the rows of the block.
        ForEachMainCellOfRow(this, Row, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            if (mr < Row) {
                const Integer rs = m->RowSpan();
                // A cell at row 1 with RowSpan 5 that loses rows 3 and 4 goes on below them and
                // keeps 5 - 2 = 3. With RowSpan 3 it ends inside the block, at row 3, and keeps 3
                // - 1 = 2.
                const Integer newSpan = last < mr + rs - 1 ? rs - ACount : Row - mr;
                if (DecreaseHeight)
                    FTable->ChangeCellIntPropertyEx(itemNo, u"BestHeight", m->BestHeight() * newSpan / rs, mr, mc,
                        true, false, nullptr, RVUndoClassOf<TRVUndoModifyCellIntProperty>());
                Do_SetSpan(itemNo, mr, mc, newSpan, false);
            }
        });
        // By now no cell crosses an edge of the block, so whole rows can leave the grid.
        TRVUndoInfo* ui = Do_BeforeDeleteRows(itemNo, Row, ACount);
        Do_DeleteRows(itemNo, Row, ACount, ui);
    });
    FTable->Changed();
    RVAssertTableGrid(this);
}

void TRVTableRows::DeleteCols(Integer Col, Integer ACount, bool DecreaseWidth) {
    const Integer nCols = GetColCount();
    if (Col < 0 || Col >= nCols || ACount <= 0 || (Col == 0 && ACount > nCols)) RVRaiseInvalidRowCol();
    // The same cut as for rows: 10 columns asked for from column 3 of 5 become 2.
    ACount = std::min(ACount, nCols - Col);
    const Integer last = Col + ACount - 1;
    const Integer itemNo = FTable->GetUndoItemNo();
    WithItemModifyMarkers(FTable, itemNo, [&] {
        // Cells starting inside the block and going on right of it: their part on the right survives.
        ForEachMainCellOfCol(this, last, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            if (mc >= Col && last < mc + m->ColSpan() - 1) {
                Do_BeforeSplitCellVert(itemNo, mr, mc, Col + ACount, DecreaseWidth);
                Do_SplitCellVert(mr, mc, Col + ACount, DecreaseWidth);
            }
        });
        // Cells starting left of the block lose the columns of the block.
        ForEachMainCellOfCol(this, Col, [&](TRVTableCellData* m, Integer mr, Integer mc) {
            if (mc < Col) {
                const Integer cs = m->ColSpan();
                // A cell at column 0 with ColSpan 4 that loses columns 2 and 3 ends with the
                // block, so it keeps 2 - 0 = 2. With ColSpan 5 it would keep 5 - 2 = 3.
                const Integer newSpan = last < mc + cs - 1 ? cs - ACount : Col - mc;
                if (DecreaseWidth)
                    FTable->ChangeCellIntPropertyEx(itemNo, u"BestWidth", newSpan * m->BestWidth() / cs, mr, mc, true,
                        true, nullptr, RVUndoClassOf<TRVUndoModifyCellIntProperty>());
                Do_SetSpan(itemNo, mr, mc, newSpan, true);
            }
        });
        TRVUndoInfo* ui = Do_BeforeDeleteCols(itemNo, Col, ACount);
        Do_DeleteCols(itemNo, Col, ACount, ui);
    });
    FTable->Changed();
    RVAssertTableGrid(this);
}

void TRVTableRows::MoveRows(Integer AFromRow, Integer ARowCount, Integer AToRow) {
    // The block and the target inside the grid, the target outside the block, no cell crossing
    // the block's edges or the place it goes to: checked before anything changes (the counts
    // compared by subtraction, so that no sum overflows).
    const Integer n = Count();
    // A target inside the block is refused, the block's own first row included. For rows 2 to 4
    // the targets 2, 3 and 4 are rejected, while 1 and 5 are real moves.
    if (AFromRow < 0 || ARowCount <= 0 || AFromRow > n - ARowCount || AToRow < 0 || AToRow >= n ||
        (AToRow >= AFromRow && AToRow - AFromRow < ARowCount))
        RVRaiseInvalidRowCol();
    // Must agree with the insertion index that Do_MoveRows computes. A p equal to n means behind
    // the last row, where there is nothing to cross and no check is made.
    const Integer p = AFromRow < AToRow ? AToRow + 1 : AToRow;
    if (!FTable->CanSplitAboveRow(AFromRow) || !FTable->CanSplitBelowRow(AFromRow + ARowCount - 1) ||
        (p < n && !FTable->CanSplitAboveRow(p)))
        RVRaiseInvalidRowCol();
    const Integer itemNo = FTable->GetUndoItemNo();
    // The record is made first. It is worked out from the three numbers alone, so the single move
    // below is reversed by one record.
    Do_BeforeMovingRows(itemNo, AFromRow, ARowCount, AToRow);
    Do_MoveRows(itemNo, AFromRow, ARowCount, AToRow);
    FTable->Changed();
}

void TRVTableRows::MoveCols(Integer AFromCol, Integer AColCount, Integer AToCol) {
    // A table without rows counts as having 0 columns, and each request is then refused by the
    // checks below.
    const Integer n = Count() > 0 ? GetColCount() : 0;
    if (AFromCol < 0 || AColCount <= 0 || AFromCol > n - AColCount || AToCol < 0 || AToCol >= n ||
        (AToCol >= AFromCol && AToCol - AFromCol < AColCount))
        RVRaiseInvalidRowCol();
    const Integer p = AFromCol < AToCol ? AToCol + 1 : AToCol;
    // Both edges of the block and the place it goes to must be free of crossing cells, because
    // Do_MoveCols moves slots without looking at spans.
    if (!FTable->CanSplitLeftOfCol(AFromCol) || !FTable->CanSplitRightOfCol(AFromCol + AColCount - 1) ||
        (p < n && !FTable->CanSplitLeftOfCol(p)))
        RVRaiseInvalidRowCol();
    const Integer itemNo = FTable->GetUndoItemNo();
    Do_BeforeMovingCols(itemNo, AFromCol, AColCount, AToCol);
    Do_MoveCols(itemNo, AFromCol, AColCount, AToCol);
    FTable->Changed();
}
