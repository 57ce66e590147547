// The undo records of tables. A grid primitive of TRVTableRows (fmxRVTableGrid.cpp) records,
// before it changes the grid, a record that can reverse the change; the record's Undo reverses
// it and, in the same call, records its opposite into the list that records at that moment (the
// redo list while undoing, the undo list while redoing), so redo has no code of its own.
//
// Flag, in the records that have it: False means Undo reverses the recorded operation, True
// means Undo performs it again; the opposite record always gets the inverted Flag.
//
// A record owns what it keeps (rows, cells, the replaced background picture, merged cells) and
// frees what it still holds when it is destroyed; a reversing primitive that puts objects back
// into the grid empties the record's list first.
#pragma once

#include <memory>

#include "editing/fmxRVUndo.h"
#include "editing/fmxRVUndoRecords.h"
#include "foundation/fmxRVGrCache.h"
#include "tables/fmxRVTable.h"

// ---------------------------------------------------------------- property records

// An integer property of the cell at (Row, Col), looked up again by position on every Undo
// (the cell object may have been replaced since).
class TRVUndoModifyCellIntProperty : public TRVUndoModifyItemIntProperty {
public:
    String ClassName() const override { return u"TRVUndoModifyCellIntProperty"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoModifyCellIntProperty>(); }
    void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) override;
    void Undo(TCustomRVFormattedData* RVData) override;
    // The object whose property the record changes: the cell at (Row, Col).
    virtual rtl::TObject* GetSubObject(TCustomRVFormattedData* RVData);
    Integer Row = 0, Col = 0;
};

class TRVUndoModifyCellStrProperty : public TRVUndoModifyItemStrProperty {
public:
    String ClassName() const override { return u"TRVUndoModifyCellStrProperty"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoModifyCellStrProperty>(); }
    void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) override;
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0;
};

// A placement property of a background: the table's own (Row or Col below 0) or the cell's,
// whose background properties are created when missing and freed again afterwards when they
// hold only defaults.
class TRVUndoModifyBackgroundIntProperty : public TRVUndoModifyCellIntProperty {
public:
    String ClassName() const override { return u"TRVUndoModifyBackgroundIntProperty"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override {
        return RVUndoClassOf<TRVUndoModifyBackgroundIntProperty>();
    }
    void Undo(TCustomRVFormattedData* RVData) override;
    rtl::TObject* GetSubObject(TCustomRVFormattedData* RVData) override;
};

// The four visible borders of the table (Row or Col below 0) or of a cell.
class TRVUndoModifyVisibleBorders : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyVisibleBorders() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyVisibleBorders"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoModifyVisibleBorders>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0;
    bool Left = true, Right = true, Top = true, Bottom = true;
};

// The background picture of the table (Row or Col below 0) or of a cell. GraphicHolder keeps
// the picture to give back (none: no picture); it is owned.
class TRVUndoModifyBackgroundImage : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyBackgroundImage() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoModifyBackgroundImage"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override {
        return RVUndoClassOf<TRVUndoModifyBackgroundImage>();
    }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0;
    std::unique_ptr<TRVGraphicHolder> GraphicHolder;
};

class TRVUndoModifyCellIntProperties : public TRVUndoModifyItemIntProperties {
public:
    String ClassName() const override { return u"TRVUndoModifyCellIntProperties"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override {
        return RVUndoClassOf<TRVUndoModifyCellIntProperties>();
    }
    void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) override;
    void Undo(TCustomRVFormattedData* RVData) override;
    virtual rtl::TObject* GetSubObject(TCustomRVFormattedData* RVData);
    Integer Row = 0, Col = 0;
};

class TRVUndoModifyBackgroundIntProperties : public TRVUndoModifyCellIntProperties {
public:
    String ClassName() const override { return u"TRVUndoModifyBackgroundIntProperties"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override {
        return RVUndoClassOf<TRVUndoModifyBackgroundIntProperties>();
    }
    void Undo(TCustomRVFormattedData* RVData) override;
    rtl::TObject* GetSubObject(TCustomRVFormattedData* RVData) override;
};

// Row properties.
class TRVUndoRowProperty : public TRVUndoModifyItemProps {
public:
    TRVUndoRowProperty() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoRowProperty"; }
    Integer Row = 0;
};

class TRVUndoRowVAlign : public TRVUndoRowProperty {
public:
    String ClassName() const override { return u"TRVUndoRowVAlign"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoRowVAlign>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    TRVCellVAlign OldVAlign = rvcTop;
};

class TRVUndoRowBooleanProperty : public TRVUndoRowProperty {
public:
    String ClassName() const override { return u"TRVUndoRowBooleanProperty"; }
    bool OldValue = false;
};

class TRVUndoRowPageBreakBefore : public TRVUndoRowBooleanProperty {
public:
    String ClassName() const override { return u"TRVUndoRowPageBreakBefore"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoRowPageBreakBefore>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
};

class TRVUndoRowKeepTogether : public TRVUndoRowBooleanProperty {
public:
    String ClassName() const override { return u"TRVUndoRowKeepTogether"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoRowKeepTogether>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
};

// ---------------------------------------------------------------- structural records

// The common base: the class answers itself as its opposite.
template <class Self>
class TRVTableGridUndo : public TRVUndoModifyItemProps {
public:
    TRVTableGridUndo() { Action = rvuModifyItem; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<Self>(); }
};

class TRVUndoInsertTableRows : public TRVTableGridUndo<TRVUndoInsertTableRows> {
public:
    String ClassName() const override { return u"TRVUndoInsertTableRows"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Count = 0;
    bool Flag = false;
};

class TRVUndoInsertTableCell : public TRVTableGridUndo<TRVUndoInsertTableCell> {
public:
    String ClassName() const override { return u"TRVUndoInsertTableCell"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0;
    bool Flag = false;
};

class TRVUndoSpreadOverEmptyCells : public TRVTableGridUndo<TRVUndoSpreadOverEmptyCells> {
public:
    String ClassName() const override { return u"TRVUndoSpreadOverEmptyCells"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0, ColSpan = 0;
    bool Flag = false;
};

class TRVUndoSpan : public TRVTableGridUndo<TRVUndoSpan> {
public:
    String ClassName() const override { return u"TRVUndoSpan"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool IsColSpan = false;
    Integer Row = 0, Col = 0, OldSpan = 0;
};

class TRVUndoFreeEmptyCell : public TRVTableGridUndo<TRVUndoFreeEmptyCell> {
public:
    String ClassName() const override { return u"TRVUndoFreeEmptyCell"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false;
    Integer Row = 0, Col = 0, ColSpan = 0, RowSpan = 0;
};

class TRVUndoChangeEmptyCellStyles : public TRVTableGridUndo<TRVUndoChangeEmptyCellStyles> {
public:
    String ClassName() const override { return u"TRVUndoChangeEmptyCellStyles"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0, StyleNo = 0, ParaNo = 0;
};

class TRVUndoInsertEmptyCell : public TRVTableGridUndo<TRVUndoInsertEmptyCell> {
public:
    String ClassName() const override { return u"TRVUndoInsertEmptyCell"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false;
    Integer Row = 0, Col = 0, ColCount = 0, RowCount = 0;
};

class TRVUndoCellSpitHorz : public TRVTableGridUndo<TRVUndoCellSpitHorz> {
public:
    String ClassName() const override { return u"TRVUndoCellSpitHorz"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false, DecreaseHeight = false;
    Integer Row = 0, Col = 0, Row2 = 0, OldBestHeight = 0;
};

class TRVUndoCellSpitVert : public TRVTableGridUndo<TRVUndoCellSpitVert> {
public:
    String ClassName() const override { return u"TRVUndoCellSpitVert"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false, DecreaseWidth = false;
    Integer Row = 0, Col = 0, Col2 = 0;
    TRVHTMLLength OldBestWidth = 0;
};

// Rows: the deleted row objects in order (owned, with their cells).
class TRVUndoDeleteRows : public TRVTableGridUndo<TRVUndoDeleteRows> {
public:
    TRVUndoDeleteRows();
    ~TRVUndoDeleteRows() override;
    String ClassName() const override { return u"TRVUndoDeleteRows"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false;
    Integer Row = 0, Count = 0;
    std::unique_ptr<rtl::TList> Rows;
};

// A record that keeps cells (owned; nil entries allowed).
class TCustomRVUndoWithCells : public TRVUndoModifyItemProps {
public:
    TCustomRVUndoWithCells();
    ~TCustomRVUndoWithCells() override;
    String ClassName() const override { return u"TCustomRVUndoWithCells"; }
    bool Flag = false;
    std::unique_ptr<rtl::TList> CellsList;
};

// Columns: CellsList lists, row by row from the top, each row's entries from the right to the
// left (covered positions as nil).
class TRVUndoDeleteCols : public TCustomRVUndoWithCells {
public:
    String ClassName() const override { return u"TRVUndoDeleteCols"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoDeleteCols>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Col = 0, Count = 0;
};

// Moves store the move that reverses them.
class TRVUndoMovingRows : public TRVTableGridUndo<TRVUndoMovingRows> {
public:
    String ClassName() const override { return u"TRVUndoMovingRows"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer FromRow = 0, RowCount = 0, ToRow = 0;
};

class TRVUndoMovingCols : public TRVTableGridUndo<TRVUndoMovingCols> {
public:
    String ClassName() const override { return u"TRVUndoMovingCols"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer FromCol = 0, ColCount = 0, ToCol = 0;
};

// Cleared cells: the old cell objects (CellsList) at the positions of RowList/ColList.
class TRVUndoCellsClear : public TCustomRVUndoWithCells {
public:
    TRVUndoCellsClear();
    String ClassName() const override { return u"TRVUndoCellsClear"; }
    TRVUndoModifyItemPropsClass GetOppositeClass() const override { return RVUndoClassOf<TRVUndoCellsClear>(); }
    void Undo(TCustomRVFormattedData* RVData) override;
    std::unique_ptr<TRVIntegerList> RowList, ColList;
};

// One cell absorbed by a merge: its position, the cell itself and how many items it gave to
// the merged cell (0 when it held no data).
class TRVUndoMergeItem : public rtl::TObject {
public:
    TRVUndoMergeItem(TRVTableItemInfo* table, Integer ARow, Integer ACol, Integer AVampRow, Integer AVampCol);
    String ClassName() const override { return u"TRVUndoMergeItem"; }
    Integer Row = 0, Col = 0, ItemCount = 0;
    TRVTableCellData* Cell = nullptr;
};

class TRVUndoMerge : public TRVTableGridUndo<TRVUndoMerge> {
public:
    TRVUndoMerge();
    ~TRVUndoMerge() override;
    String ClassName() const override { return u"TRVUndoMerge"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false;
    Integer Row = 0, Col = 0, OldColSpan = 0, OldRowSpan = 0, NewColSpan = 0, NewRowSpan = 0;
    TRVHTMLLength OldBestWidth = 0;
    std::unique_ptr<TRVList> MergedItemsList;
};

class TRVUndoUnmerge : public TRVTableGridUndo<TRVUndoUnmerge> {
public:
    String ClassName() const override { return u"TRVUndoUnmerge"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Flag = false, UnmergeCols = false, UnmergeRows = false;
    Integer Row = 0, Col = 0, OldColSpan = 0, OldRowSpan = 0, OldBestHeight = 0;
    TRVHTMLLength OldBestWidth = 0;
};

// ---------------------------------------------------------------- composite records

// The undo groups of a cell editor, handed back to the cell editor of (Row, Col) on Undo (opened
// there first); a cell that cannot be opened keeps the groups here.
class TRVUndoCellModify : public TRVCompositeUndo {
public:
    TRVUndoCellModify() { Action = rvuModifyItem; }
    String ClassName() const override { return u"TRVUndoCellModify"; }
    bool RequiresFormattedDocBefore() override { return true; }
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer Row = 0, Col = 0, CaretItemNo = 0, CaretOffs = 0;
};

// Style conversions of several cells: per cell (RowList, ColList) CountList groups of UndoList,
// undone on the table's workbench editor (fmxRVTableTemporal.h), whose redo groups become the
// opposite record's.
class TRVUndoMultiCellsModify : public TRVCompositeUndo {
public:
    TRVUndoMultiCellsModify();
    String ClassName() const override { return u"TRVUndoMultiCellsModify"; }
    bool RequiresFormat() override { return true; }
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    void Undo(TCustomRVFormattedData* RVData) override;
    std::unique_ptr<TRVIntegerList> RowList, ColList, CountList;
    TRVCoord OldW = 0;
};

// ---------------------------------------------------------------- adding records

// A new record of UndoInfoClass (Action rvuModifyItem, ItemNo and the flags set) added to the
// list RVData records into now; nil, and nothing created, when RVData is not an editor's
// document or records nothing. AddInfo's errors pass (the record is freed then).
TRVUndoModifyItemProps* RVAddTableUndoInfo(TCustomRVData* RVData, TRVUndoModifyItemPropsClass UndoInfoClass,
    Integer ItemNo, bool AffectSize, bool AffectWidth);
template <class T>
T* RVAddTableUndo(TCustomRVData* RVData, Integer ItemNo, bool AffectSize, bool AffectWidth) {
    return static_cast<T*>(RVAddTableUndoInfo(RVData, RVUndoClassOf<T>(), ItemNo, AffectSize, AffectWidth));
}
TRVUndoMultiCellsModify* RVAddMultiCellsModifyUndoInfo(TCustomRVData* RVData, Integer ItemNo);
// Gives the document of a cell's editor (or of the workbench editor) undo and redo lists that run
// their records on the document holding the table (its absolute root), keeping their limit.
void RVBindTableEditorUndoLists(TRVEditRVData* Data);
