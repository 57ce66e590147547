// The table's undo records (see fmxRVTableUndo.h) and the table's undoable changes of cell and
// row properties that the grid builders use. Every structural record's Undo first records its
// opposite (filled with the state before this Undo changes anything), then makes the change,
// then marks the table changed.
#include "tables/fmxRVTableUndo.h"

#include <algorithm>
#include <vector>

#include "document/fmxRVListRegistration.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRodoVudaEdit.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVMessages.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableTemporal.h"

namespace {

// The table the record is about: item ItemNo of RVData.
TRVTableItemInfo* TableOf(TCustomRVData* RVData, Integer ItemNo) {
    // A wrong number or an item that is not a table raises the undo error instead of giving null,
    // so the records below use the result unchecked and stop before changing anything.
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) throw ERodoVudaError(rvmsg::UndoError);
    auto* t = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(ItemNo));
    if (!t) throw ERodoVudaError(rvmsg::UndoError);
    return t;
}

// Three record classes have their own Row and Col, so each is tried in turn. The background
// records derive from the cell ones and are matched through them. A null or unrelated record is
// left as it is.
void SetCellPos(TRVUndoModifyItemProps* ui, Integer Row, Integer Col) {
    if (auto* r = dynamic_cast<TRVUndoModifyCellIntProperty*>(ui)) {
        r->Row = Row;
        r->Col = Col;
    } else if (auto* r2 = dynamic_cast<TRVUndoModifyCellIntProperties*>(ui)) {
        r2->Row = Row;
        r2->Col = Col;
    } else if (auto* r3 = dynamic_cast<TRVUndoModifyCellStrProperty*>(ui)) {
        r3->Row = Row;
        r3->Col = Col;
    }
}

}  // namespace

// ---------------------------------------------------------------- adding records

TRVUndoModifyItemProps* RVAddTableUndoInfo(TCustomRVData* RVData, TRVUndoModifyItemPropsClass UndoInfoClass,
    Integer ItemNo, bool AffectSize, bool AffectWidth) {
    // Null means that nothing is to be recorded: RVData is not an editing document or gives no
    // undo list. Callers test for it and make their change all the same.
    auto* doc = dynamic_cast<TRVEditRVData*>(RVData);
    TRVUndoList* list = doc ? doc->GetUndoList() : nullptr;
    if (!list) return nullptr;
    std::unique_ptr<TRVUndoModifyItemProps> ui(UndoInfoClass());
    ui->Action = rvuModifyItem;
    ui->ItemNo = ItemNo;
    ui->AffectSize = AffectSize;
    ui->AffectWidth = AffectWidth;
    // The list owns the record from here on. The unique_ptr keeps hold of it until AddInfo has
    // returned, and the pointer handed back is just for filling in the fields.
    list->AddInfo(ui.get(), doc->GetUndoEditor());
    return ui.release();
}

TRVUndoMultiCellsModify* RVAddMultiCellsModifyUndoInfo(TCustomRVData* RVData, Integer ItemNo) {
    auto* doc = dynamic_cast<TRVEditRVData*>(RVData);
    TRVUndoList* list = doc ? doc->GetUndoList() : nullptr;
    if (!list) return nullptr;
    // The action is set by the constructor, and the row, column and count lists start empty.
    // UndoList is still null: the caller has to create it before putting groups in.
    auto ui = std::make_unique<TRVUndoMultiCellsModify>();
    ui->ItemNo = ItemNo;
    list->AddInfo(ui.get(), doc->GetUndoEditor());
    return ui.release();
}

// The document must already be parented, since its absolute root becomes the owner of both lists;
// without a root nothing changes. Groups held so far are dropped, but their limit is carried over,
// with -1 when there was no list.
void RVBindTableEditorUndoLists(TRVEditRVData* Data) {
    auto* root = Data ? dynamic_cast<TCustomRVFormattedData*>(Data->GetAbsoluteRootData()) : nullptr;
    if (!root) return;
    const Integer limit = Data->UndoList ? Data->UndoList->Limit : -1;
    Data->UndoList = std::make_unique<TRVUndoList>(root);
    Data->RedoList = std::make_unique<TRVRedoList>(root);
    Data->UndoList->Limit = limit;
    Data->RedoList->Limit = limit;
}

// ---------------------------------------------------------------- property records

void TRVUndoModifyCellIntProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
    // The opposite record has to name the same cell, or its own Undo would look for the wrong one.
    SetCellPos(UndoInfo, Row, Col);
}

rtl::TObject* TRVUndoModifyCellIntProperty::GetSubObject(TCustomRVFormattedData* RVData) {
    return RVTableCellOrRaise(TableOf(RVData, ItemNo), Row, Col);
}

// The cell is looked up by position each time and not remembered by pointer, because undoing
// structural steps in between can replace the cell object. GetSubObject is virtual, so the
// background record below reuses this method with another target.
void TRVUndoModifyCellIntProperty::Undo(TCustomRVFormattedData* RVData) {
    TableOf(RVData, ItemNo)->Changed();
    SubObject = GetSubObject(RVData);
    TRVUndoModifyItemIntProperty::Undo(RVData);
}

rtl::TObject* TRVUndoModifyBackgroundIntProperty::GetSubObject(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    // A negative Row or Col means the table's own background. For a cell the properties object is
    // allocated first, so that the inherited Undo has something to write to even if the cell had
    // none.
    if (Row < 0 || Col < 0) return t->BackgroundProperties();
    TRVTableCellData* cell = RVTableCellOrRaise(t, Row, Col);
    cell->BackgroundPropertiesAllocate();
    return cell->BackgroundProperties();
}

void TRVUndoModifyBackgroundIntProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVUndoModifyCellIntProperty::Undo(RVData);
    // Finalizing pairs with the allocation in GetSubObject. It has to follow the inherited Undo,
    // which still works on that object through SubObject.
    if (Row >= 0 && Col >= 0) RVTableCellOrRaise(TableOf(RVData, ItemNo), Row, Col)->BackgroundPropertiesFinalize();
}

void TRVUndoModifyCellStrProperty::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
    SetCellPos(UndoInfo, Row, Col);
}

void TRVUndoModifyCellStrProperty::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    t->Changed();
    // The inherited Undo writes to SubObject, so the cell must be found and set before it runs.
    SubObject = RVTableCellOrRaise(t, Row, Col);
    TRVUndoModifyItemStrProperty::Undo(RVData);
}

void TRVUndoModifyCellIntProperties::SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) {
    SetCellPos(UndoInfo, Row, Col);
}

rtl::TObject* TRVUndoModifyCellIntProperties::GetSubObject(TCustomRVFormattedData* RVData) {
    return RVTableCellOrRaise(TableOf(RVData, ItemNo), Row, Col);
}

void TRVUndoModifyCellIntProperties::Undo(TCustomRVFormattedData* RVData) {
    TableOf(RVData, ItemNo)->Changed();
    // The same sequence as for a single property, with several integer values of one cell restored
    // by one record. The lookup goes through the virtual GetSubObject again.
    SubObject = GetSubObject(RVData);
    TRVUndoModifyItemIntProperties::Undo(RVData);
}

rtl::TObject* TRVUndoModifyBackgroundIntProperties::GetSubObject(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    // As in the single-value record: negative positions select the table, and a cell's background
    // object is made on demand.
    if (Row < 0 || Col < 0) return t->BackgroundProperties();
    TRVTableCellData* cell = RVTableCellOrRaise(t, Row, Col);
    cell->BackgroundPropertiesAllocate();
    return cell->BackgroundProperties();
}

void TRVUndoModifyBackgroundIntProperties::Undo(TCustomRVFormattedData* RVData) {
    TRVUndoModifyCellIntProperties::Undo(RVData);
    // Skipped for the table's own background, for which GetSubObject allocates nothing.
    if (Row >= 0 && Col >= 0) RVTableCellOrRaise(TableOf(RVData, ItemNo), Row, Col)->BackgroundPropertiesFinalize();
}

void TRVUndoModifyVisibleBorders::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    // One record class serves the table and its cells: a negative Row or Col selects the table's
    // outer borders.
    TRVBooleanRect* b = Row < 0 || Col < 0 ? t->VisibleBorders() : RVTableCellOrRaise(t, Row, Col)->VisibleBorders();
    if (auto* opp = RVAddTableUndo<TRVUndoModifyVisibleBorders>(RVData, ItemNo, false, false)) {
        opp->Row = Row;
        opp->Col = Col;
        // The opposite takes the four sides as they are now. Read after the setters below, they
        // would be the restored values, and a redo would change nothing.
        opp->Left = b->Left();
        opp->Top = b->Top();
        opp->Right = b->Right();
        opp->Bottom = b->Bottom();
    }
    b->SetLeft(Left);
    b->SetTop(Top);
    b->SetRight(Right);
    b->SetBottom(Bottom);
    t->Changed();
}

// The record keeps its own copy of the picture it gives back; the target takes that object
// itself (no further copy) and the holder lets go of it.
void TRVUndoModifyBackgroundImage::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableCellData* cell = Row < 0 || Col < 0 ? nullptr : RVTableCellOrRaise(t, Row, Col);
    // Null when there is no picture now. The opposite then gets no holder, and its own Undo passes
    // a null picture, which is how a background that was first added by the change is taken away
    // again.
    TRVGraphicFM* current = cell ? cell->BackgroundImage() : t->BackgroundImage();
    if (auto* opp = RVAddTableUndo<TRVUndoModifyBackgroundImage>(RVData, ItemNo, false, false)) {
        opp->Row = Row;
        opp->Col = Col;
        if (current) {
            opp->GraphicHolder = std::make_unique<TRVGraphicHolder>(nullptr);
            opp->GraphicHolder->SetGraphic(RVGetGraphicHandler()->Clone(current).release());
        }
    }
    TRVGraphicFM* image = GraphicHolder ? GraphicHolder->GetGraphic() : nullptr;
    // The picture must be detached before the holder is destroyed, or it would go with the holder
    // while the table or cell uses it. Afterwards this record is empty, so it can be undone once.
    if (GraphicHolder) GraphicHolder->ReplaceGraphic(nullptr);
    GraphicHolder.reset();
    if (cell)
        cell->SetBackgroundImage_(image, false);
    else
        t->SetBackgroundImage_(image, false);
    t->Changed();
}

void TRVUndoRowVAlign::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRow* row = t->Rows()->Get(Row);
    if (auto* opp = RVAddTableUndo<TRVUndoRowVAlign>(RVData, ItemNo, true, false)) {
        // Undo and redo swap one value: with "top" in the record and "bottom" in the row, the
        // opposite stores "bottom" and the row gets "top". The old value therefore has to be read
        // before the setter runs.
        opp->Row = Row;
        opp->OldVAlign = row->VAlign();
    }
    row->SetVAlign(OldVAlign);
    t->Changed();
}

void TRVUndoRowPageBreakBefore::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRow* row = t->Rows()->Get(Row);
    if (auto* opp = RVAddTableUndo<TRVUndoRowPageBreakBefore>(RVData, ItemNo, false, false)) {
        // The same swap for the page break flag. Row is used as stored, so it is right only if all
        // later changes of the row structure have been undone first.
        opp->Row = Row;
        opp->OldValue = row->PageBreakBefore();
    }
    row->SetPageBreakBefore(OldValue);
    t->Changed();
}

void TRVUndoRowKeepTogether::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRow* row = t->Rows()->Get(Row);
    if (auto* opp = RVAddTableUndo<TRVUndoRowKeepTogether>(RVData, ItemNo, false, false)) {
        // The present flag goes into the opposite before OldValue replaces it.
        opp->Row = Row;
        opp->OldValue = row->KeepTogether();
    }
    row->SetKeepTogether(OldValue);
    t->Changed();
}

// ---------------------------------------------------------------- structural records

void TRVUndoInsertTableRows::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoInsertTableRows>(RVData, ItemNo, true, true)) {
        // Flag tells what this Undo does: true makes the change again, false takes it back. The
        // opposite does the reverse at the same place. For rows 2 to 4 that were inserted, a
        // record with Row 2, Count 3 and Flag false removes them, and its opposite with Flag true
        // inserts them. The other records with a Flag follow this pattern.
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Count = Count;
    }
    if (Flag)
        t->Rows()->Do_InsertRows(Row, Count, true);
    else
        t->Rows()->Do_UnInsertRows(Row, Count);
    t->Changed();
}

void TRVUndoInsertTableCell::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoInsertTableCell>(RVData, ItemNo, true, true)) {
        // Here the change is a single entry in one row; the other rows keep their length, so a
        // step that inserts through several rows needs a record for each.
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
    }
    if (Flag)
        t->Rows()->Get(Row)->Insert(Col);
    else
        t->Rows()->Get(Row)->Delete(Col);
    t->Changed();
}

void TRVUndoSpreadOverEmptyCells::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoSpreadOverEmptyCells>(RVData, ItemNo, true, true)) {
        // Row, Col and ColSpan describe the range and not its content, so the same numbers serve
        // both directions.
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        opp->ColSpan = ColSpan;
    }
    if (Flag)
        t->Rows()->Do_SpreadOverEmptyCells(Row, Col, ColSpan);
    else
        t->Rows()->Do_UnSpreadOverEmptyCells(Row, Col, ColSpan);
    t->Changed();
}

void TRVUndoSpan::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableCellData* cell = RVTableCellOrRaise(t, Row, Col);
    if (auto* opp = RVAddTableUndo<TRVUndoSpan>(RVData, ItemNo, true, true)) {
        opp->IsColSpan = IsColSpan;
        opp->Row = Row;
        opp->Col = Col;
        // The opposite reads the span the cell has now, in the direction this record is about. If
        // OldSpan is 3 and the cell has 1, the cell goes back to 3 and the opposite keeps 1.
        opp->OldSpan = IsColSpan ? cell->ColSpan() : cell->RowSpan();
    }
    if (IsColSpan)
        cell->SetColSpan_(OldSpan);
    else
        cell->SetRowSpan_(OldSpan);
    t->Changed();
}

void TRVUndoFreeEmptyCell::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoFreeEmptyCell>(RVData, ItemNo, true, true)) {
        // Both spans are copied unchanged, because freeing the positions and taking that back work
        // on the same rectangle.
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        opp->ColSpan = ColSpan;
        opp->RowSpan = RowSpan;
    }
    if (Flag)
        t->Rows()->Do_FreeEmptyCells(Row, Col, ColSpan, RowSpan);
    else
        t->Rows()->Do_UnFreeEmptyCells(Row, Col, ColSpan, RowSpan);
    t->Changed();
}

void TRVUndoChangeEmptyCellStyles::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableCellData* cell = RVTableCellOrRaise(t, Row, Col);
    if (auto* opp = RVAddTableUndo<TRVUndoChangeEmptyCellStyles>(RVData, ItemNo, true, true)) {
        opp->Row = Row;
        opp->Col = Col;
        // Of the content only the first item's text and paragraph style are kept, with 0 for a
        // cell without items. The record therefore suits cells that hold nothing but an empty
        // line; other content would not come back.
        opp->StyleNo = cell->ItemCount() > 0 ? cell->GetItem(0)->StyleNo : 0;
        opp->ParaNo = cell->ItemCount() > 0 ? cell->GetItem(0)->ParaNo : 0;
    }
    RVResetCellContent(cell, StyleNo, ParaNo);
    t->Changed();
}

void TRVUndoInsertEmptyCell::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoInsertEmptyCell>(RVData, ItemNo, true, true)) {
        // ColCount and RowCount are the size of the inserted block, not of the table, and stay the
        // same for both directions.
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        opp->ColCount = ColCount;
        opp->RowCount = RowCount;
    }
    if (Flag)
        t->Rows()->Do_InsertEmptyCells(Row, Col, ColCount, RowCount);
    else
        t->Rows()->Do_UnInsertEmptyCells(Row, Col, ColCount, RowCount);
    t->Changed();
}

void TRVUndoCellSpitHorz::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoCellSpitHorz>(RVData, ItemNo, true, false)) {
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        opp->Row2 = Row2;
        // Both height values travel along although each direction reads just one: splitting uses
        // DecreaseHeight, joining uses OldBestHeight. Leaving one out would break the second
        // change of direction.
        opp->OldBestHeight = OldBestHeight;
        opp->DecreaseHeight = DecreaseHeight;
    }
    if (Flag)
        t->Rows()->Do_SplitCellHorz(Row, Col, Row2, DecreaseHeight);
    else
        t->Rows()->Do_UnSplitCellHorz(Row, Col, Row2, OldBestHeight);
    t->Changed();
}

void TRVUndoCellSpitVert::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoCellSpitVert>(RVData, ItemNo, true, true)) {
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        opp->Col2 = Col2;
        // As with the horizontal split, splitting reads DecreaseWidth and joining reads
        // OldBestWidth, so both are handed on. This record is also marked as affecting the width.
        opp->OldBestWidth = OldBestWidth;
        opp->DecreaseWidth = DecreaseWidth;
    }
    if (Flag)
        t->Rows()->Do_SplitCellVert(Row, Col, Col2, DecreaseWidth);
    else
        t->Rows()->Do_UnSplitCellVert(Row, Col, Col2, OldBestWidth);
    t->Changed();
}

TRVUndoDeleteRows::TRVUndoDeleteRows() : Rows(std::make_unique<rtl::TList>()) {}

// Rows that are still listed belong to the record and die with it, for example when the step drops
// out of the undo list. Rows given back to a table must have left the list before that, or they
// would be freed twice.
TRVUndoDeleteRows::~TRVUndoDeleteRows() {
    if (!Rows) return;
    for (Integer i = 0; i < Rows->Count(); ++i) delete static_cast<TRVTableRow*>(Rows->Get(i));
    Rows->Clear();
}

void TRVUndoDeleteRows::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRows* rows = t->Rows();
    // Kept outside the if because the deletion needs it too. It can be null when nothing is
    // recorded.
    auto* opp = RVAddTableUndo<TRVUndoDeleteRows>(RVData, ItemNo, true, true);
    if (opp) {
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Count = Count;
        // Only a deletion has rows to keep. They are listed from the top before the deletion
        // starts, while they can still be reached by number: Row 2 and Count 3 list rows 2, 3 and
        // 4. When rows are being put back, the opposite needs just the range.
        if (Flag)
            for (Integer r = Row; r < Row + Count; ++r) opp->Rows->Add(rows->Get(r));
    }
    if (Flag)
        rows->Do_DeleteRows(ItemNo, Row, Count, opp);
    else
        rows->Do_UnDeleteRows(Row, Rows.get());
    t->Changed();
}

TCustomRVUndoWithCells::TCustomRVUndoWithCells() : CellsList(std::make_unique<rtl::TList>()) {
    Action = rvuModifyItem;
}

// The same ownership as for deleted rows: cells still in the list are freed with the record. Null
// entries are allowed, as deleting a null pointer does nothing.
TCustomRVUndoWithCells::~TCustomRVUndoWithCells() {
    if (!CellsList) return;
    for (Integer i = 0; i < CellsList->Count(); ++i) delete static_cast<TRVTableCellData*>(CellsList->Get(i));
    CellsList->Clear();
}

void TRVUndoDeleteCols::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRows* rows = t->Rows();
    auto* opp = RVAddTableUndo<TRVUndoDeleteCols>(RVData, ItemNo, true, true);
    if (opp) {
        opp->Flag = !Flag;
        opp->Col = Col;
        opp->Count = Count;
        // The cells are listed row by row and from right to left within a row: with Col 1 and
        // Count 2 the order is (0,2), (0,1), (1,2), (1,1). Null entries are kept, because
        // Do_UnDeleteCols gets just the start column and this list, so a cell's place in the list
        // is what tells where it belongs.
        if (Flag)
            for (Integer r = 0; r < rows->Count(); ++r)
                for (Integer c = Col + Count - 1; c >= Col; --c) opp->CellsList->Add(rows->Get(r)->Get(c));
    }
    if (Flag)
        rows->Do_DeleteCols(ItemNo, Col, Count, opp);
    else if (CellsList)
        rows->Do_UnDeleteCols(Col, CellsList.get());
    t->Changed();
}

void TRVUndoMovingRows::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoMovingRows>(RVData, ItemNo, true, false)) {
        // ToRow is where the block's last row lands when moving down, and where its first row
        // lands when moving up. Rows 1 and 2 moved to 5 end up as 4 and 5, so the opposite moves
        // from 5 - 2 + 1 = 4 to 1. Undoing that one gives FromRow 1 and ToRow 4 + 2 - 1 = 5 again.
        opp->FromRow = FromRow < ToRow ? ToRow - RowCount + 1 : ToRow;
        opp->ToRow = ToRow < FromRow ? FromRow + RowCount - 1 : FromRow;
        opp->RowCount = RowCount;
    }
    t->Rows()->Do_MoveRows(ItemNo, FromRow, RowCount, ToRow);
    t->Changed();
}

void TRVUndoMovingCols::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoMovingCols>(RVData, ItemNo, true, true)) {
        // The rule of the row move applied to columns: one column moved from 3 to 0 gives an
        // opposite from 0 to 3 + 1 - 1 = 3.
        opp->FromCol = FromCol < ToCol ? ToCol - ColCount + 1 : ToCol;
        opp->ToCol = ToCol < FromCol ? FromCol + ColCount - 1 : FromCol;
        opp->ColCount = ColCount;
    }
    t->Rows()->Do_MoveCols(ItemNo, FromCol, ColCount, ToCol);
    t->Changed();
}

// The two lists are parallel: entry i of RowList and entry i of ColList name one cleared cell.
TRVUndoCellsClear::TRVUndoCellsClear()
    : RowList(std::make_unique<TRVIntegerList>()), ColList(std::make_unique<TRVIntegerList>()) {}

void TRVUndoCellsClear::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    auto* opp = RVAddTableUndo<TRVUndoCellsClear>(RVData, ItemNo, true, true);
    if (opp) {
        opp->Flag = !Flag;
        // The positions are copied, not handed over, since this record still needs its own lists
        // for the change below.
        opp->RowList = std::make_unique<TRVIntegerList>(RowList.get());
        opp->ColList = std::make_unique<TRVIntegerList>(ColList.get());
    }
    // When clearing, the old cells are collected in the opposite record's list, or in none if
    // nothing is recorded. When restoring, they come from this record's own list, in step with the
    // positions.
    if (Flag)
        t->Rows()->Do_ClearCells(opp ? opp->CellsList.get() : nullptr, RowList.get(), ColList.get(), opp);
    else if (CellsList)
        t->Rows()->Do_UnClearCells(CellsList.get(), RowList.get(), ColList.get());
    t->Changed();
}

TRVUndoMergeItem::TRVUndoMergeItem(TRVTableItemInfo* table, Integer ARow, Integer ACol, Integer AVampRow,
    Integer AVampCol)
    : Row(ARow), Col(ACol) {
    (void)AVampRow, (void)AVampCol;
    // The pointer is taken while the cell is still in the table, and can be null if the position
    // holds no cell.
    Cell = table->Rows()->Get(ARow)->Get(ACol);
    // The number of items has to be read before the merge moves them. A cell without data counts
    // as 0, even though it may hold an empty line.
    ItemCount = Cell && Cell->HasData(false) ? Cell->ItemCount() : 0;
}

TRVUndoMerge::TRVUndoMerge() : MergedItemsList(std::make_unique<TRVList>()) {}

// Frees the absorbed cells this record still has. A cell that has returned to the table must no
// longer be reachable from here, or it would be deleted under the table.
TRVUndoMerge::~TRVUndoMerge() {
    if (!MergedItemsList) return;
    for (Integer i = 0; i < MergedItemsList->Count(); ++i) {
        auto* mi = static_cast<TRVUndoMergeItem*>(MergedItemsList->Get(i));
        delete mi->Cell;
        mi->Cell = nullptr;
    }
}

void TRVUndoMerge::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVTableRows* rows = t->Rows();
    auto* opp = RVAddTableUndo<TRVUndoMerge>(RVData, ItemNo, true, true);
    if (opp) {
        opp->Flag = !Flag;
        opp->Row = Row;
        opp->Col = Col;
        // Old and new spans are both handed on, because merging reads the new pair and undoing the
        // merge reads the old one.
        opp->OldColSpan = OldColSpan;
        opp->OldRowSpan = OldRowSpan;
        opp->NewColSpan = NewColSpan;
        opp->NewRowSpan = NewRowSpan;
        opp->OldBestWidth = OldBestWidth;
        // Just before merging again, the cells that will be absorbed are listed, without the main
        // cell and without empty positions. For a 2 by 2 merge at (1,1) these are (1,2), (2,1) and
        // (2,2).
        if (Flag)
            for (Integer r = Row; r < Row + NewRowSpan; ++r)
                for (Integer c = Col; c < Col + NewColSpan; ++c)
                    if ((r != Row || c != Col) && rows->Get(r)->Get(c))
                        opp->MergedItemsList->Add(new TRVUndoMergeItem(t, r, c, Row, Col));
    }
    if (Flag)
        rows->Do_MergeCells(ItemNo, Row, Col, NewColSpan, NewRowSpan, opp, true);
    else
        rows->Do_UndoMergeCells(ItemNo, Row, Col, OldColSpan, OldRowSpan, MergedItemsList.get(), OldBestWidth);
    t->Changed();
}

void TRVUndoUnmerge::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (auto* opp = RVAddTableUndo<TRVUndoUnmerge>(RVData, ItemNo, true, true)) {
        opp->Flag = !Flag;
        // Both sets of data are carried: the two switches say which directions to split, and the
        // old spans and sizes say what to restore when the split is taken back.
        opp->UnmergeCols = UnmergeCols;
        opp->UnmergeRows = UnmergeRows;
        opp->Row = Row;
        opp->Col = Col;
        opp->OldColSpan = OldColSpan;
        opp->OldRowSpan = OldRowSpan;
        opp->OldBestHeight = OldBestHeight;
        opp->OldBestWidth = OldBestWidth;
    }
    if (Flag)
        t->Rows()->Do_UnmergeCell(ItemNo, Row, Col, UnmergeRows, UnmergeCols);
    else
        t->Rows()->Do_UndoUnmergeCell(ItemNo, Row, Col, OldColSpan, OldRowSpan, OldBestWidth, OldBestHeight);
    t->Changed();
}

// ---------------------------------------------------------------- composite records

// Hands the record's groups to the cell editor of (Row, Col), opened there first when it edits
// no cell or another one; the editor undoes (redoes) them itself after the current step, on the
// posted message 1035 (1036). A cell that cannot be opened keeps the groups here.
void TRVUndoCellModify::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    if (!UndoList) return;
    // The answer is an editor only if it shows a cell of this very table, and r and c then tell
    // which one. Otherwise they are -1, or what GetCellPosition left in them.
    auto editedCell = [&](Integer& r, Integer& c) -> TCustomRodoVudaEdit* {
        r = c = -1;
        TCustomRodoVudaEdit* e = t->GetInplaceEditor();
        TRVEditRVData* d = e ? e->EditRVData() : nullptr;
        auto* cell = d ? dynamic_cast<TRVTableCellData*>(d->GetSourceRVData()) : nullptr;
        if (!cell || !t->GetCellPosition(cell, r, c)) return nullptr;
        return e;
    };
    Integer r = -1, c = -1;
    TCustomRodoVudaEdit* editor = editedCell(r, c);
    // The editor is asked for again after EditCell_, because opening another cell can replace the
    // editor and the old pointer may be gone.
    if (!editor || r != Row || c != Col) {
        t->EditCell_(Row, Col, true);
        editor = editedCell(r, c);
    }
    if (!editor || r != Row || c != Col) return;
    TRVEditRVData* ed = editor->EditRVData();
    // The groups go into the list that the posted message will work on, so IsRedo has to agree
    // with the message number sent below.
    TRVUndoList* target = IsRedo ? ed->RedoList.get() : ed->UndoList.get();
    if (!target) return;
    // Groups leave from the front and are appended, which keeps the latest one last, as the
    // editor's undo expects. DeleteAsPointer takes a group out without freeing it, so it goes on
    // living in the target list.
    while (UndoList->Count() > 0) {
        auto* group = UndoList->Groups(0);
        UndoList->DeleteAsPointer(0);
        target->AddInfos(group, editor);
    }
    ed->UndoSetCaret(CaretItemNo, CaretOffs);
    // The undo runs later, when the message arrives. Input accepted in between would put a new
    // step on top of the groups just handed over, and that step would be undone instead.
    editor->SetFReadOnly(true);
    RVPostMessage(editor, IsRedo ? 1036 : 1035, 0, 0, false);
}

TRVUndoMultiCellsModify::TRVUndoMultiCellsModify()
    : RowList(std::make_unique<TRVIntegerList>()), ColList(std::make_unique<TRVIntegerList>()),
      CountList(std::make_unique<TRVIntegerList>()) {
    Action = rvuModifyItem;
}

// Has to be called before the change, since it stores the width that RequiresFullReformat2
// compares with. A table that already fills the document's width, or exceeds it, asks for a full
// reformat at once.
bool TRVUndoMultiCellsModify::RequiresFullReformat1(TCustomRVFormattedData* RVData) {
    OldW = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    return OldW >= RVData->DocumentWidth;
}

bool TRVUndoMultiCellsModify::RequiresFullReformat2(TCustomRVFormattedData* RVData) {
    const TRVCoord w = RVData->CalculateMinItemWidthPlusEx(ItemNo);
    // After the change a full reformat is needed only if the minimal width is a different one and
    // does not fit. In a document 600 wide, going from 500 to 650 needs it, while going from 500
    // to 550 does not.
    return !RVCoordEqual(w, OldW) && w > RVData->DocumentWidth;
}

namespace {
// The notes, other sequence fields and list markers of Doc and of the documents inside its items
// go out of the document's numbering lists and in again, each after the nearest earlier one in
// document order, and the lists are renumbered. A replay on the workbench inserts them without
// the table's place in the document (before every other field), so a cell back in its table puts
// them where they belong. A cell that holds itself cannot be walked whole: the undo fails.
void RVPlaceNumberedItemsAgain(TCustomRVData* Doc) {
    const bool whole = RVForEachLeafItemInOrder(Doc, 0, Doc->ItemCount(),
        [](TCustomRVData* D, Integer ItemNo, TCustomRVItemInfo* Item) {
            // Each item goes out and in again before the walk reaches the next one, so the earlier
            // numbered items of this cell are already in their places when a later one looks for
            // its predecessor.
            if (Item->AsSeqItem()) {
                D->DeleteSeqFromList(Item, false);
                D->AddSeqInList(ItemNo);
            } else if (Item->StyleNo == rvsListMarker) {
                D->DeleteMarkerFromList(Item, false);
                D->AddMarkerInList(ItemNo);
            }
        });
    if (!whole) throw ERodoVudaError(rvmsg::UndoError);
}
}  // namespace

// The cells' groups are undone (redone) by a workbench editor, cell after cell, each cell's
// content on the workbench for its own groups; what the workbench records meanwhile becomes the
// opposite record's groups for the same cell.
void TRVUndoMultiCellsModify::Undo(TCustomRVFormattedData* RVData) {
    TRVTableItemInfo* t = TableOf(RVData, ItemNo);
    TRVUndoMultiCellsModify* opp = RVAddMultiCellsModifyUndoInfo(RVData, ItemNo);
    // The opposite gets its group list before any cell is touched and is then filled cell by cell,
    // so it lists just the cells for which the workbench has really recorded something.
    if (opp) {
        opp->IsRedo = !IsRedo;
        opp->UndoList = std::make_unique<TRVUndoList>(GetUndoListOwnerRVData());
    }
    if (UndoList && UndoList->Count() > 0) {
        std::unique_ptr<TCustomRodoVudaEdit> e(t->CreateTemporalEditor_());
        TRVEditRVData* ed = e->EditRVData();
        while (UndoList->Count() > 0 && RowList->Count() > 0) {
            // The lists are worked off from the front, and a cell's entries are removed at the end
            // of its turn. If a cell raises an exception, the cells after it are still listed with
            // their groups.
            const Integer row = RowList->Get(0), col = ColList->Get(0);
            // The stored count is limited to the groups that are left, so taking groups from the
            // front below cannot run past the end of the list.
            const Integer count = std::min(CountList->Get(0), UndoList->Count());
            TRVTableCellData* cell = RVTableCellOrRaise(t, row, col);
            if (!cell) throw ERodoVudaError(rvmsg::UndoError);
            // What the workbench recorded for the previous cell must go, because the groups found
            // after the replay are counted as this cell's own.
            e->ClearUndo();
            {
                TRVTableCellOnWorkbench onBench(e.get(), cell);
                e->Format();
                e->SelectAll();
                // With counts 2 and 1, the first cell takes groups 0 and 1, and the third group,
                // now at the front, is left for the second cell. The order within a cell is kept,
                // so its latest change is undone first.
                for (Integer i = 0; i < count; ++i) {
                    TRVUndoInfos* group = UndoList->Groups(0);
                    UndoList->DeleteAsPointer(0);
                    ed->UndoList->AddInfos(group, e.get());
                }
                {
                    rvedit::TRVStateFlagScope skip(ed, rvstSkipFormatting);
                    // Every group of the cell, the newest first (an undo that fails empties the
                    // lists; one that is refused ends the replay of this cell).
                    for (Integer left = ed->UndoList->Count(); left > 0; --left) {
                        e->Undo();
                        // A successful undo makes the list shorter. With 3 groups, a count of 2
                        // goes on with the next one; a count that is still 3 means that the undo
                        // was refused, and trying again would not help.
                        if (ed->UndoList->Count() >= left) break;
                    }
                }
                if (opp && ed->RedoList->Count() > 0) {
                    opp->RowList->Add(row);
                    opp->ColList->Add(col);
                    // Read before the loop below empties the list. The row, column and count are
                    // added together, so the three lists stay in step.
                    opp->CountList->Add(ed->RedoList->Count());
                    // The redo list's newest group undoes first: the opposite record keeps the
                    // order in which a later replay must run them.
                    while (ed->RedoList->Count() > 0) {
                        TRVUndoInfos* group = ed->RedoList->Groups(0);
                        ed->RedoList->DeleteAsPointer(0);
                        opp->UndoList->AddInfos(group, e.get());
                    }
                }
            }
            // Comes after the scope above has closed: the items must be back in the cell, and the
            // cell in its table, before their place in the document's order can be determined.
            RVPlaceNumberedItemsAgain(cell);
            RowList->Delete(0);
            ColList->Delete(0);
            CountList->Delete(0);
        }
    }
    t->Changed();
}

// ---------------------------------------------------------------- undoable cell and row changes

// Whether the steps of a cell editor merged into Doc now are to be one record that undoes them
// whole: Doc asks for it, or the document at the root of the tree does (a selection moved between
// the document and a cell of a table inside a cell closes or opens editors at every level).
namespace {
bool RVWholeCellUndo(TRVEditRVData* Doc) {
    if (!Doc) return false;
    // A counter and not a flag, so that requests can nest: whole undo stays in force until the
    // last of them has ended.
    if (Doc->WholeCellUndoCount > 0) return true;
    auto* root = dynamic_cast<TRVEditRVData*>(Doc->GetAbsoluteRootData());
    return root && root != Doc && root->WholeCellUndoCount > 0;
}
}  // namespace

// Moves what was done in the open cell editor into the document's lists, as one record each for
// undo and redo. The methods below call it before recording a change of their own, so that the
// document's steps stay in the order they were made. With DestroyLists a list that was moved is
// not replaced, which suits an editor that is about to go.
void TRVTableItemInfo::MergeInplaceUndo(bool DestroyLists) {
    if (!FInplaceEditor) return;
    TRVEditRVData* ed = FInplaceEditor->EditRVData();
    auto* doc = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    if (!ed || !doc) return;
    // Both stay -1 if the editor's source is no cell of this table.
    Integer row = -1, col = -1;
    auto* cell = dynamic_cast<TRVTableCellData*>(ed->GetSourceRVData());
    if (cell) GetCellPosition(cell, row, col);
    // The editor of a cell of a table inside this cell keeps what was done there in lists of its
    // own: they join this editor's lists first, so that this cell's step holds all that was done
    // in it, nested cells included, in order (and is whole when this one is to be whole).
    const bool whole = RVWholeCellUndo(doc);
    // The request is passed down for the time of this call, so that merges made by deeper tables
    // build whole records as well. It is taken back on both ways out, or later steps in this cell
    // would be merged whole too.
    if (whole) ++ed->WholeCellUndoCount;
    try {
        ed->FinalizeUndoGroup();
    } catch (...) {
        if (whole) --ed->WholeCellUndoCount;
        throw;
    }
    if (whole) --ed->WholeCellUndoCount;
    for (int pass = 0; pass < 2; ++pass) {
        const bool isRedo = pass == 1;
        // A reference to the editor's own pointer: moving the list out below empties the editor's
        // member, and assigning to it gives the editor its new list.
        std::unique_ptr<TRVUndoList>& edList = isRedo ? ed->RedoList : ed->UndoList;
        TRVUndoList* docList = isRedo ? doc->RedoList.get() : doc->UndoList.get();
        if (!edList || !docList) continue;
        // The editor has nothing to hand over. A group the document opened in advance and left
        // empty is removed, so that it does not become a step without effect. The editor keeps its
        // list in this case, even with DestroyLists.
        if (edList->Count() == 0) {
            docList->PopIfEmpty();
            continue;
        }
        // Read now, because the list is moved away before its replacement needs the same limit.
        const Integer limit = edList->Limit;
        // Applies to the undo pass alone; redo groups are handed over as an ordinary cell record
        // even when the undo is to be whole.
        if (!isRedo && whole) {
            MergeInplaceUndoWhole(doc, row, col, DestroyLists);
            continue;
        }
        if (isRedo)
            doc->BeginRedoSequence(rvutModifyItem, u"");
        else
            doc->BeginUndoSequence(rvutModifyItem, false);
        auto ui = std::make_unique<TRVUndoCellModify>();
        ui->Row = row;
        ui->Col = col;
        // The record stores where the caret is now; its Undo puts the caret there after handing
        // the groups back to a cell editor.
        ui->CaretItemNo = FInplaceEditor->CurItemNo();
        ui->CaretOffs = FInplaceEditor->OffsetInCurItem();
        ui->ItemNo = GetUndoItemNo();
        ui->IsRedo = isRedo;
        // The caret of the last group has to be read before the list moves into the record. It is
        // then given to the document's group.
        const Integer lastCaretItem = edList->LastGroup()->CaretItemNo;
        const Integer lastCaretOffs = edList->LastGroup()->CaretOffs;
        // The whole list changes owner, so the groups are neither copied nor reordered.
        ui->UndoList = std::move(edList);
        // As with the other records, the pointer is released only after AddInfo has returned, so
        // the record is not leaked if that call throws.
        docList->AddInfo(ui.get(), doc->GetUndoEditor());
        ui.release();
        if (TRVUndoInfos* g = docList->LastGroup()) {
            g->CaretItemNo = lastCaretItem;
            g->CaretOffs = lastCaretOffs;
        }
        if (!DestroyLists) {
            // The new list must be of the kind that fits the pass and have the same owner as the
            // document's list, as its groups will join that one at the next merge.
            if (isRedo)
                edList = std::make_unique<TRVRedoList>(docList->RVData());
            else
                edList = std::make_unique<TRVUndoList>(docList->RVData());
            edList->Limit = limit;
        }
    }
}

// The cell editor's undo groups as one record of the document's current step: a cells record
// of the one cell, which undoes all of them at once on the table's workbench (and whose opposite
// redoes them all), so that the document's step never leaves part of its work in the cell.
void TRVTableItemInfo::MergeInplaceUndoWhole(TRVEditRVData* Doc, Integer Row, Integer Col, bool DestroyLists) {
    TRVEditRVData* ed = FInplaceEditor->EditRVData();
    const Integer limit = ed->UndoList->Limit;
    Doc->BeginUndoSequence(rvutModifyItem, false);
    auto ui = std::make_unique<TRVUndoMultiCellsModify>();
    ui->ItemNo = GetUndoItemNo();
    ui->RowList->Add(Row);
    ui->ColList->Add(Col);
    // The count must be taken before the next line moves the list, which leaves ed->UndoList null.
    // With 4 groups the record says: this one cell, 4 groups.
    ui->CountList->Add(ed->UndoList->Count());
    ui->UndoList = std::move(ed->UndoList);
    // If the document gives no list, the record is still owned here and is freed together with the
    // groups.
    if (TRVUndoList* list = Doc->GetUndoList()) {
        list->AddInfo(ui.get(), Doc->GetUndoEditor());
        ui.release();
    }
    if (DestroyLists) return;
    ed->UndoList = std::make_unique<TRVUndoList>(Doc->UndoList->RVData());
    ed->UndoList->Limit = limit;
}

// Sets one integer property of a cell or of an object inside it, given as SubObject; null stands
// for the cell itself. In an editing document the change is recorded, elsewhere the value is
// simply written. ItemNo -1 makes the table look up its own number.
void TRVTableItemInfo::ChangeCellIntPropertyEx(Integer ItemNo, const String& PropName, Integer Value, Integer Row,
    Integer Col, bool AffectSize, bool AffectWidth, rtl::TObject* SubObject, TRVUndoModifyItemPropsClass UndoInfoClass) {
    if (!SubObject) SubObject = RVTableCellOrRaise(this, Row, Col);
    // In the comparison below, a colour 0xFF000000 is read back as 4278190080 while Value is
    // -16777216; cast to Integer, both are the same number and nothing is recorded.
    if (TRVEditRVData* doc = RVTableEditDoc(this)) {
        // An equal value leaves no undo step; colours are read back unsigned and compared as
        // the Integer they are written as.
        if (static_cast<Integer>(rtl::GetOrdProp(SubObject, PropName)) == Value) return;
        // Comes after the test for an equal value and before the new sequence: the cell editor's
        // earlier steps must lie below this one, but need not be moved when nothing changes.
        MergeInplaceUndo(false);
        // While the table does not count as inserted, the property's setter records no step of its
        // own, so the document's record made below is the only one.
        TRVTableInsertedOff off(State());
        if (ItemNo == -1) ItemNo = GetMyItemNo();
        doc->BeginUndoSequence(rvutTableCell, true);
        if (TRVUndoModifyItemProps* ui =
                doc->Do_ModifyItemIntProperty(ItemNo, SubObject, PropName, Value, AffectSize, AffectWidth, UndoInfoClass))
            SetCellPos(ui, Row, Col);
    } else {
        // Without an editing document there is no undo step, but the write still goes through the
        // setter with the same guard.
        TRVTableInsertedOff off(State());
        rtl::SetOrdProp(SubObject, PropName, Value);
    }
    Changed();
}

void TRVTableItemInfo::ChangeCellStrProperty(Integer ItemNo, const String& PropName, const TRVUnicodeString& Value,
    Integer Row, Integer Col) {
    // The cell is looked up first, so a wrong position raises an exception before the open cell
    // editor's steps are merged.
    TRVTableCellData* cell = RVTableCellOrRaise(this, Row, Col);
    if (TRVEditRVData* doc = RVTableEditDoc(this)) {
        if (rtl::GetStrProp(cell, PropName) == Value) return;  // no empty undo step
        // The same order as for integer properties: merge the cell editor's steps, turn off the
        // setter's own recording, begin the sequence, then let the document write and record.
        MergeInplaceUndo(false);
        TRVTableInsertedOff off(State());
        if (ItemNo == -1) ItemNo = GetMyItemNo();
        doc->BeginUndoSequence(rvutTableCell, true);
        if (TRVUndoModifyItemProps* ui = doc->Do_ModifyItemStrProperty(ItemNo, cell, PropName, Value,
                RVUndoClassOf<TRVUndoModifyCellStrProperty>()))
            SetCellPos(ui, Row, Col);
    } else {
        TRVTableInsertedOff off(State());
        rtl::SetStrProp(cell, PropName, Value);
    }
    Changed();
}

namespace {

// The common path of the three row properties: GetV and SetV read and write the property, and
// TRecord is the undo record that restores it. An equal value returns before the open cell editor
// is touched.
template <class TRecord, class TValue, class Get, class Set>
void SetRowPropertyEx(TRVTableItemInfo* T, Integer ItemNo, Integer Row, TValue Value, bool AffectSize, Get&& GetV,
    Set&& SetV) {
    TRVTableRow* row = T->Rows()->Get(Row);
    if (GetV(row) == Value) return;
    if (TRVEditRVData* doc = RVTableEditDoc(T)) {
        T->MergeInplaceUndo(false);
        doc->BeginUndoSequence(rvutTableRow, true);
        if (ItemNo == -1) ItemNo = T->GetMyItemNo();
        // The record is filled while the row still has its old value, as SetV runs at the end. If
        // nothing is recorded, the value is still set.
        if (auto* ui = RVAddTableUndo<TRecord>(doc, ItemNo, AffectSize, false)) {
            ui->Row = Row;
            // The alignment record names its field differently from the two boolean ones. The
            // choice is made at compile time, since the branch not taken would not compile for the
            // given record.
            if constexpr (std::is_same_v<TRecord, TRVUndoRowVAlign>)
                ui->OldVAlign = GetV(row);
            else
                ui->OldValue = GetV(row);
        }
    }
    // Reached with and without an editing document, so a table that is still being built gets the
    // value as well.
    SetV(row, Value);
}

}  // namespace

void TRVTableItemInfo::SetRowVAlignEx(Integer ItemNo, TRVCellVAlign Value, Integer Row) {
    SetRowPropertyEx<TRVUndoRowVAlign>(this, ItemNo, Row, Value, true, [](TRVTableRow* r) { return r->VAlign(); },
        [](TRVTableRow* r, TRVCellVAlign v) { r->SetVAlign(v); });
    // Runs even if the alignment was equal and nothing was set.
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) doc->ResetAniBackground();
}

void TRVTableItemInfo::SetRowKeepTogetherEx(Integer ItemNo, bool Value, Integer Row) {
    SetRowPropertyEx<TRVUndoRowKeepTogether>(this, ItemNo, Row, Value, true,
        [](TRVTableRow* r) { return r->KeepTogether(); }, [](TRVTableRow* r, bool v) { r->SetKeepTogether(v); });
}

void TRVTableItemInfo::SetRowPageBreakBeforeEx(Integer ItemNo, bool Value, Integer Row) {
    SetRowPropertyEx<TRVUndoRowPageBreakBefore>(this, ItemNo, Row, Value, true,
        [](TRVTableRow* r) { return r->PageBreakBefore(); },
        [](TRVTableRow* r, bool v) { r->SetPageBreakBefore(v); });
}

void TRVTableItemInfo::AssignCellAttributesFrom(Integer ItemNo, Integer Row, Integer Col, TRVTableCellData* Source,
    bool IncludeSize, Integer DivColSpan, Integer DivRowSpan) {
    // In an editing document the attributes are copied as a series of recorded changes, otherwise
    // straight from cell to cell. The number is resolved here because Do_AssignCellAttributesFrom
    // uses ItemNo as it gets it for the records it adds itself.
    if (RVTableEditDoc(this)) {
        if (ItemNo == -1) ItemNo = GetMyItemNo();
        Do_AssignCellAttributesFrom(ItemNo, Row, Col, Source, IncludeSize, DivColSpan, DivRowSpan);
    } else {
        RVTableCellOrRaise(this, Row, Col)->AssignAttributesFrom(Source, IncludeSize, DivColSpan, DivRowSpan);
    }
    Changed();
}

// Copies the attributes in four parts, each with records of its own, so one call can add several
// records. Undone from the last to the first, they restore the cell. It does nothing outside an
// editing document.
void TRVTableItemInfo::Do_AssignCellAttributesFrom(Integer ItemNo, Integer Row, Integer Col,
    TRVTableCellData* Source, bool IncludeSize, Integer DivColSpan, Integer DivRowSpan) {
    TRVEditRVData* doc = RVTableEditDoc(this);
    if (!doc) return;
    TRVTableCellData* cell = RVTableCellOrRaise(this, Row, Col);
    // 1. The visible borders.
    TRVBooleanRect* b = cell->VisibleBorders();
    const TRVBooleanRect* sb = Source->VisibleBorders();
    // Compared side by side, so that equal borders leave no record.
    if (b->Left() != sb->Left() || b->Top() != sb->Top() || b->Right() != sb->Right() || b->Bottom() != sb->Bottom()) {
        doc->BeginUndoSequence(rvutTableCell, true);
        if (auto* ui = RVAddTableUndo<TRVUndoModifyVisibleBorders>(doc, ItemNo, false, false)) {
            ui->Row = Row;
            ui->Col = Col;
            // The record takes the cell's old sides before Assign overwrites them.
            ui->Left = b->Left();
            ui->Top = b->Top();
            ui->Right = b->Right();
            ui->Bottom = b->Bottom();
        }
        b->Assign(sb);
    }
    // 2. The picture and the strings.
    SetCellBackgroundImage(Source->BackgroundImage(), Row, Col);
    // The three strings go through the recorded change, which skips equal values by itself, so
    // only those that differ leave a record.
    ChangeCellStrProperty(ItemNo, u"BackgroundImageFileName", Source->BackgroundImageFileName(), Row, Col);
    ChangeCellStrProperty(ItemNo, u"Hint", Source->Hint(), Row, Col);
    ChangeCellStrProperty(ItemNo, u"Tag", Source->Tag(), Row, Col);
    // 3. The integer properties as one record.
    rtl::TStringList props;
    for (const char16_t* name : {u"Color_", u"BorderColor_", u"BorderLightColor_", u"Opacity", u"VAlign",
             u"Rotation", u"Options"})
        // Colours are 32-bit values: written as Integer, as the property write takes them.
        props.Add(String(name) + u"=" + rtl::IntToStr(static_cast<Integer>(rtl::GetOrdProp(Source, name))));
    if (IncludeSize) {
        // The divisors spread a source's size over the cells it is split into: a BestWidth of 120
        // with DivColSpan 3 gives 40 for each, and 100 gives 33, as the division drops the rest. A
        // divisor of 0 leaves the cell's own size as it is.
        if (DivColSpan != 0) props.Add(u"BestWidth=" + rtl::IntToStr(Source->BestWidth() / DivColSpan));
        if (DivRowSpan != 0) props.Add(u"BestHeight=" + rtl::IntToStr(Source->BestHeight() / DivRowSpan));
    }
    {
        // The guard lasts for this block, in which the listed values are written. The strings
        // above manage it themselves inside ChangeCellStrProperty.
        TRVTableInsertedOff off(State());
        doc->BeginUndoSequence(rvutTableCell, true);
        // IncludeSize is passed twice, as the effect on size and on width: without the sizes in
        // the list, the record is marked as affecting neither.
        if (TRVUndoModifyItemProps* ui = doc->Do_ModifyItemIntProperties(ItemNo, cell, &props, IncludeSize,
                IncludeSize, RVUndoClassOf<TRVUndoModifyCellIntProperties>()))
            SetCellPos(ui, Row, Col);
    }
    // 4. The background's placement.
    if (cell->BackgroundProperties() || Source->BackgroundProperties()) {
        // The cell needs an object to write to even if just the source has one. Finalizing at the
        // end closes this allocation, after the record has been made from the object.
        cell->BackgroundPropertiesAllocate();
        TRVBackgroundProperties defaults(false, nullptr);
        // If the source has no background properties, default ones take their place, so that a
        // cell which has some is set back and does not keep its old placement.
        const TRVBackgroundProperties* from = Source->BackgroundProperties() ? Source->BackgroundProperties() : &defaults;
        rtl::TStringList bp;
        // The names come from the published properties themselves, so one added to that class is
        // copied and recorded without a change here.
        for (const rtl::TPropInfo& p : from->PublishedProperties())
            bp.Add(p.Name + u"=" + rtl::IntToStr(static_cast<Integer>(p.GetOrd(from))));
        TRVTableInsertedOff off(State());
        // The record class is the background one: with Row and Col set, its Undo looks for the
        // properties in this cell, while negative positions would lead it to the table's own.
        if (TRVUndoModifyItemProps* ui = doc->Do_ModifyItemIntProperties(ItemNo, cell->BackgroundProperties(), &bp,
                IncludeSize, IncludeSize, RVUndoClassOf<TRVUndoModifyBackgroundIntProperties>()))
            SetCellPos(ui, Row, Col);
        cell->BackgroundPropertiesFinalize();
    }
}
