// The table item: TRVTableItemInfo (style -60) owns a grid of rows (TRVTableRows) whose entries
// are cells (TRVTableCellData, each a formatted sub-document) or nil where a merged cell covers
// the position. The grid invariant that every table operation keeps: a cell with ColSpan c and
// RowSpan r sits at its top-left position and covers the c x r rectangle starting there, every
// other position of that rectangle is nil, every position is covered by exactly one cell, and
// all rows have ColCount entries (the entry count of row 0).
//
// This unit holds the model: the table's fields, properties and defaults, the grid classes with
// the covering-cell look-up and merging, the cell documents (how a cell answers the document
// queries, its colour and the background behind its items), the table's background and its
// accessors, and RVCreateTableItem, through which the importers create tables. Layout,
// painting, editing with undo, storage and export of tables come in further units.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/fmxRVBack.h"
#include "document/fmxRVItemRects.h"
#include "editing/fmxRVUndo.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxRVMultiImagePrint.h"
#include "tables/fmxRVDataList.h"

class TRVTableItemInfo;
class TRVTableRows;
class TRVTableRow;
class TRVTableCellData;
class TRVUndoInfo;
class TCustomRodoVudaEdit;
class TRVEditRVData;
class TRVTableStreamSaveInfo;
class TRVTablePrintData;
class TRVTablePrintInfo;
namespace fmx {
class TLine;
}
struct TRVTableRVFPart;

// ---------------------------------------------------------------- enumerations and sets

// The member names are written into RVF (component streams): keep names and order.
enum TRVCellVAlign : Byte { rvcTop, rvcMiddle, rvcBottom, rvcVDefault };
enum TRVTableOption : Byte {
    rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect, rvtoNoCellSelect,
    rvtoRTFSaveCellPixelBestWidth, rvtoRTFAllowAutofit, rvtoHideGridLines, rvtoOverlappingCorners,
    rvtoCellBelowBorders, rvtoIgnoreContentWidth, rvtoIgnoreContentHeight
};
using TRVTableOptions = rtl::TSet<TRVTableOption, 16>;
enum TRVTablePrintOption : Byte { rvtoHalftoneBorders, rvtoRowsSplit, rvtoWhiteBackground, rvtoContinue };
using TRVTablePrintOptions = rtl::TSet<TRVTablePrintOption, 8>;
enum TRVTableBorderStyle : Byte { rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor };
enum TRVTableState : Byte {
    rvtsInserted, rvtsEditMode, rvtsModified, rvtsFormatInplace, rvtsVerticalDraggedRule, rvtsDRChangeTableWidth,
    rvtsJustCreated, rvtsInplaceIsReformatting, rvtsSelExists, rvtsSavingFragment
};
using TRVTableStates = rtl::TSet<TRVTableState, 16>;
enum TRVTableColorProperty : Byte {
    rvtcColor, rvtcBorderColor, rvtcBorderLightColor, rvtcCellBorderColor, rvtcCellBorderLightColor,
    rvtcHeadingRowColor, rvtcLastRowColor, rvtcOddRowsColor, rvtcEvenRowsColor, rvtcFirstColumnColor,
    rvtcLastColumnColor, rvtcOddColumnsColor, rvtcEvenColumnsColor, rvtcVRuleColor, rvtcHRuleColor,
    rvtcCellOverrideColor
};
inline constexpr Integer RVTableColorPropertyCount = 16;
enum TRVCellDirection : Byte { rvcdLeft, rvcdUp, rvcdRight, rvcdDown, rvcdDocTop, rvcdDocBottom, rvcdNext, rvcdPrev };
enum TRVTableCellOption : Byte { rvtcoReverseLineOrder, rvtcoUseVerticalFonts };
using TRVTableCellOptions = rtl::TSet<TRVTableCellOption, 8>;

// Class references of the cells and the layout record: each creates a new object.
using TRVTableCellDataClass = TRVTableCellData* (*)(TRVTableRow* ARow);
class TRVTableItemFormattingInfo;
using TRVTableFormattingInfoClass = TRVTableItemFormattingInfo* (*)(bool CreateRows);

// A preferred width: 0 none, positive a length in style units, -p p percent.
using TRVHTMLLength = Integer;

// The member names of the enumerations and sets above, in value order (for the property
// tables and the component stream).
const std::vector<String>& RVCellVAlignNames();
const std::vector<String>& RVTableOptionNames();
const std::vector<String>& RVTablePrintOptionNames();
const std::vector<String>& RVTableBorderStyleNames();
const std::vector<String>& RVTableCellOptionNames();
// The published names of the sixteen colours ("Color", "BorderColor", ...), without the
// trailing underscore of their published forms.
const String& RVTableColorPropertyName(TRVTableColorProperty Prop);

// ---------------------------------------------------------------- events

using TRVCellEditingEvent =
    std::function<void(TRVTableItemInfo* Sender, Integer Row, Integer Col, bool Automatic, bool& AllowEdit)>;
using TRVCellEndEditEvent = std::function<void(TRVTableItemInfo* Sender, Integer Row, Integer Col, bool Clearing)>;
using TRVTableDrawBorderEvent = std::function<void(TRVTableItemInfo* Sender, TRVFMXCanvas* RVCanvas, TRVCoord Left,
    TRVCoord Top, TRVCoord Right, TRVCoord Bottom, TRVStyleLength Width, TRVColor LightColor, TRVColor Color,
    TRVColor BackgroundColor, TRVTableBorderStyle Style, bool Printing, TRVBooleanRect* VisibleBorders, Integer Row,
    Integer Col, bool& DoDefault)>;
using TRVTableDrawBackEvent = std::function<void(TRVTableItemInfo* Sender, TRVFMXCanvas* RVCanvas, TRVCoord Left,
    TRVCoord Top, TRVCoord Right, TRVCoord Bottom, bool TableSelected, bool CellSelected, bool Printing, Integer Row,
    Integer Col, bool& DoDefault)>;

// ---------------------------------------------------------------- messages

namespace rvmsg {
inline constexpr std::string_view InvalidMergeParams = "Parameters for cell merging are not correct";
inline constexpr std::string_view InvalidRowCol = "Invalid row or column index";
inline constexpr std::string_view RVFSubDocReadError = "Error in reading RVF subdocument";
}  // namespace rvmsg

// ---------------------------------------------------------------- layout record

// The layout of a table (pixels of the output): filled by the layout, read by painting,
// hit-testing, printing and storage.
class TRVTableItemFormattingInfo : public rtl::TObject {
public:
    explicit TRVTableItemFormattingInfo(bool CreateRows);
    String ClassName() const override { return u"TRVTableItemFormattingInfo"; }
    // Copies the four lists and both sizes (not Rows).
    void Assign(const TRVTableItemFormattingInfo* Source);
    void Clear();
    void QuickClear();

    TRVFMXCoordList ColWidths, RowHeights, ColStarts, RowStarts;
    TRVCoord FWidth = 0, FHeight = 0;
    std::unique_ptr<TRVList> Rows;  // printing only
};

// Column widths of a printed table part (device pixels).
class TRVTableStoredColWidths : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTableStoredColWidths"; }
    Integer ppxDevice = 0;
    Integer TableWidth = 0;
    TRVIntegerList ColWidths;
};

// The cell editor's state while it is closed for a moment.
struct TRVTableInplaceParamStorage {
    bool Stored = false;
    Integer StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
    Integer Row = 0, Col = 0;
    TCustomRVItemInfo* PartialSelected = nullptr;
};

// ---------------------------------------------------------------- rows

class TRVTableRows : public TRVList {
public:
    TRVTableRows(Integer nRows, Integer nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable);
    // The rows go while this list is still whole (their cells ask for the table on the way).
    ~TRVTableRows() override { Clear(); }
    String ClassName() const override { return u"TRVTableRows"; }

    // Frees every row, then appends nRows rows of nCols new cells.
    void Reset(Integer nRows, Integer nCols);
    TRVTableRow* Add(Integer nCols);
    TRVTableRow* Insert(Integer Index, Integer nCols);
    // An existing row (it now belongs to this list).
    void InsertRow(Integer Index, TRVTableRow* Row);
    TRVTableRow* Get(Integer Index) const;
    void Put(Integer Index, TRVTableRow* Value);
    TRVTableRow* operator[](Integer Index) const { return Get(Index); }
    bool Empty() const;
    Integer GetColCount() const;

    // The cell that covers (ARow, ACol), with its position; nil (MRow, MCol -1) when the
    // position is outside the grid or, on a broken grid, no cell covers it.
    TRVTableCellData* GetMainCell(Integer ARow, Integer ACol, Integer& MRow, Integer& MCol) const;
    // Cuts the spans to the grid: False when both are below 2 (nothing to merge); raises
    // "Parameters for cell merging are not correct" when one is below 1; else True when a cell
    // stands at (TopRow, LeftCol) that does not already cover the area.
    bool NormalizeMergeArea(Integer TopRow, Integer LeftCol, Integer& ColSpan, Integer& RowSpan) const;
    bool CanMergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool AllowMergeRC) const;
    // Merges the area when CanMergeCells agrees; beeps through the main document when it does
    // not (Beep false: a reader merging silently). Nothing for an area that normalises to False.
    void MergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool AllowMergeRC,
        bool ChangeBestWidth, bool Beep = true);
    // A column in LeftCol+1..LeftCol+ColSpan-1 without a cell of its own outside rows
    // TopRow..TopRow+RowSpan-1.
    bool HasColWithoutCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan) const;
    // A row in TopRow+1..TopRow+RowSpan-1 without a cell of its own outside the area's columns.
    bool HasRowWithoutCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan) const;
    // Percentages beat absolute widths; the largest percentage, else the largest row sum.
    TRVHTMLLength GetRangeBestWidth(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan) const;
    // Column queries of the layout, over the cells that occupy exactly one column of Col: the
    // largest content minimum (0 without such cells); the preferred width in style units (0
    // when one of them has a percentage, else the largest); the largest percentage of X they
    // ask for (0 when none); whether a cell ending in Col has a percentage width.
    TRVCoord GetColMinWidth(Integer Col, const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas,
        TRVCoord MinLineWidth) const;
    TRVStyleLength GetColBestWidth(Integer Col) const;
    TRVCoord GetColPercentWidth(Integer Col, TRVCoord X) const;
    bool IsPercentCol(Integer Col) const;
    void MoveCellsToUndoList(Integer Row, Integer Col, Integer ColCount, Integer RowCount,
        rtl::TObject* AContainerUndoItem);
    void MoveCellsFromUndoList(Integer Row, Integer Col, Integer ColCount, Integer RowCount, bool Notify);

    TCustomRVData* MainRVData() const { return FMainRVData; }
    void SetMainRVData(TCustomRVData* Value) {
        if (FMainRVData == Value) return;
        FMainRVData = Value;
        RVItemDataTreeChanged();
    }
    TRVTableItemInfo* Table() const { return FTable; }

    // Merges without undo (the performing step of a merge): the best width of the area, the
    // data of the other cells moved into the main one in row-major order, the other cells
    // freed, the spans set.
    void Do_MergeCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan, bool ChangeBestWidth);

    // ---- grid primitives and row and column builders (fmxRVTableGrid.cpp)
    // ItemNo -1: nothing is recorded and removed rows and cells are freed at once; otherwise the
    // table's index in its editor's document, stored in the records (fmxRVTableUndo.h). The
    // Do_Before members record (only while the table is inserted in an editor's document that
    // records), the Do_ members change the grid, the Do_Un members put it back.
    void Do_BeforeInsertRows(Integer ItemNo, Integer Row, Integer ACount);
    // Opens ACount rows at ARow (index error outside 0..Count); ACreateRowObjects: each a new
    // row of as many new cells as the table had columns before.
    void Do_InsertRows(Integer ARow, Integer ACount, bool ACreateRowObjects);
    void Do_UnInsertRows(Integer Row, Integer ACount);
    // Opens ACount nil entries at ACol in every row (the caller fills them at once).
    void Do_InsertCols(Integer ACol, Integer ACount);
    void Do_BeforeInsertCell(Integer ItemNo, Integer Row, Integer Col);
    void Do_BeforeSpreadOverEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan);
    void Do_SpreadOverEmptyCells(Integer Row, Integer Col, Integer ColSpan);
    void Do_UnSpreadOverEmptyCells(Integer Row, Integer Col, Integer ColSpan);
    void Do_SetSpan(Integer ItemNo, Integer Row, Integer Col, Integer Span, bool IsColSpan);
    void Do_ChangeEmptyCellStyles(Integer ItemNo, Integer Row, Integer Col, Integer StyleNo, Integer ParaNo);
    void Do_BeforeFreeEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan, Integer RowSpan);
    void Do_FreeEmptyCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan);
    void Do_UnFreeEmptyCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan);
    void Do_BeforeInsertEmptyCells(Integer ItemNo, Integer Row, Integer Col, Integer ColCount, Integer RowCount);
    void Do_InsertEmptyCells(Integer Row, Integer Col, Integer ColCount, Integer RowCount);
    void Do_UnInsertEmptyCells(Integer Row, Integer Col, Integer ColCount, Integer RowCount);
    void Do_BeforeSplitCellHorz(Integer ItemNo, Integer Row, Integer Col, Integer Row2, bool DecreaseHeight);
    void Do_SplitCellHorz(Integer Row, Integer Col, Integer Row2, bool DecreaseHeight);
    void Do_UnSplitCellHorz(Integer Row, Integer Col, Integer Row2, Integer OldBestHeight);
    void Do_BeforeSplitCellVert(Integer ItemNo, Integer Row, Integer Col, Integer Col2, bool DecreaseWidth);
    void Do_SplitCellVert(Integer Row, Integer Col, Integer Col2, bool DecreaseWidth);
    void Do_UnSplitCellVert(Integer Row, Integer Col, Integer Col2, TRVHTMLLength OldBestWidth);
    TRVUndoInfo* Do_BeforeDeleteRows(Integer ItemNo, Integer Row, Integer ACount);
    void Do_DeleteRows(Integer ItemNo, Integer Row, Integer ACount, TRVUndoInfo* ui);
    void Do_UnDeleteRows(Integer Row, rtl::TList* RowList);
    TRVUndoInfo* Do_BeforeDeleteCols(Integer ItemNo, Integer Col, Integer ACount);
    void Do_DeleteCols(Integer ItemNo, Integer Col, Integer ACount, TRVUndoInfo* ui);
    void Do_UnDeleteCols(Integer Col, rtl::TList* CellList);
    TRVUndoInfo* Do_BeforeMovingRows(Integer ItemNo, Integer AFromRow, Integer ARowCount, Integer AToRow);
    void Do_MoveRows(Integer ItemNo, Integer AFromRow, Integer ARowCount, Integer AToRow);
    TRVUndoInfo* Do_BeforeMovingCols(Integer ItemNo, Integer AFromCol, Integer AColCount, Integer AToCol);
    void Do_MoveCols(Integer ItemNo, Integer AFromCol, Integer AColCount, Integer AToCol);
    TRVUndoInfo* Do_BeforeClearCells(Integer ItemNo, TRVIntegerList* RowList, TRVIntegerList* ColList,
        rtl::TList*& CellsList);
    void Do_ClearCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList, TRVUndoInfo* ui);
    void Do_UnClearCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList);
    void Do_AfterFillingCells(rtl::TList* CellsList, TRVIntegerList* RowList, TRVIntegerList* ColList,
        TRVUndoInfo* ui);
    TRVUndoInfo* Do_BeforeMergeCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan, Integer RowSpan);
    void Do_MergeCells(Integer ItemNo, Integer Row, Integer Col, Integer ColSpan, Integer RowSpan, TRVUndoInfo* ui,
        bool ChangeBestWidth);
    void Do_UndoMergeCells(Integer ItemNo, Integer Row, Integer Col, Integer OldColSpan, Integer OldRowSpan,
        TRVList* MergedItemsList, TRVHTMLLength OldBestWidth);
    void Do_BeforeUnmergeCell(Integer ItemNo, Integer Row, Integer Col, bool UnmergeRows, bool UnmergeCols);
    void Do_UnmergeCell(Integer ItemNo, Integer Row, Integer Col, bool UnmergeRows, bool UnmergeCols);
    void Do_UndoUnmergeCell(Integer ItemNo, Integer Row, Integer Col, Integer OldColSpan, Integer OldRowSpan,
        TRVHTMLLength OldBestWidth, TRVStyleLength OldBestHeight);
    // Builders: one request as a sequence of primitives that keeps every span consistent,
    // recorded when the table records undo (GetUndoItemNo) between item-modify markers. Bad
    // arguments raise "Invalid row or column index" before anything changes.
    void InsertCols(Integer Col, Integer ColCount, Integer CopyIndex, bool DecreaseWidth);
    void InsertRows(Integer Row, Integer ACount, Integer CopyIndex, bool DecreaseHeight);
    void DeleteRows(Integer Row, Integer ACount, bool DecreaseHeight);
    void DeleteCols(Integer Col, Integer ACount, bool DecreaseWidth);
    // Record and perform the move. "Invalid row or column index" before anything changes for a
    // block or target outside the grid, a target inside the block, or a cell crossing the
    // block's edges or the place it goes to.
    void MoveRows(Integer AFromRow, Integer ARowCount, Integer AToRow);
    void MoveCols(Integer AFromCol, Integer AColCount, Integer AToCol);

    // ---- unmerging and splitting (fmxRVTableCommands.cpp); recorded like the builders above
    // Unmerges the cell at (Row, Col) in the asked directions (nothing at a covered position).
    void UnmergeCell(Integer Row, Integer Col, bool UnmergeRows, bool UnmergeCols);
    // Every cell of the area spanning in an asked direction, from the bottom-right.
    void UnmergeRange(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool UnmergeRows,
        bool UnmergeCols);
    // Split the cell at (Row, Col) into ColCount columns (RowCount rows); the columns (rows) added.
    Integer SplitCellVertically(Integer Row, Integer Col, Integer ColCount);
    Integer SplitCellHorizontally(Integer Row, Integer Col, Integer RowCount);
    // Every cell standing in the area, visited from the far side; the sum added.
    Integer SplitCellsVertically(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, Integer ColCount);
    Integer SplitCellsHorizontally(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
        Integer RowCount);

private:
    TCustomRVData* FMainRVData;
    TRVTableItemInfo* FTable;
};

class TRVTableRow : public TRVDataList {
public:
    TRVTableRow(Integer nCols, TRVTableRows* ARows, TCustomRVData* MainRVData);
    // The cells go while the row is still whole (they ask it for their table).
    ~TRVTableRow() override { Clear(); }
    String ClassName() const override { return u"TRVTableRow"; }

    TRVTableCellData* Add();
    TRVTableCellData* Insert(Integer Index);
    void InsertEmpty(Integer Index);
    void InsertCell(Integer Index, TRVTableCellData* Cell);
    TRVTableCellData* Get(Integer Index) const;
    void Put(Integer Index, TRVTableCellData* Value);
    TRVTableCellData* operator[](Integer Index) const { return Get(Index); }
    // The largest BestHeight of the cells spanning one row, and whether all of them ignore
    // their content height.
    void GetBestHeight(TRVStyleLength& AHeight, bool& AIgnoreContentHeight) const;
    // The largest GetCellHeight of the cells spanning one row; 10 when that is exactly 0.
    TRVCoord GetHeight() const;
    // ARow is this row's index: True when ARow is not above FirstRow and one of the row's cells
    // ends at or above the last row of the span FirstRow..FirstRow+RowSpan-1.
    bool HasCellEndingInSpan(Integer ARow, Integer FirstRow, Integer RowSpan) const;
    TCustomRVData* GetParentRVData() override;

    TRVCellVAlign VAlign() const { return FVAlign; }
    void SetVAlign(TRVCellVAlign Value) { FVAlign = Value; }
    bool PageBreakBefore() const { return FPageBreakBefore; }
    void SetPageBreakBefore(bool Value) { FPageBreakBefore = Value; }
    bool KeepTogether() const { return FKeepTogether; }
    void SetKeepTogether(bool Value) { FKeepTogether = Value; }
    TRVTableRows* Rows() const { return FRows; }
    void SetRows(TRVTableRows* Value) {
        if (FRows == Value) return;
        FRows = Value;
        RVItemDataTreeChanged();
    }

private:
    TRVCellVAlign FVAlign = rvcTop;
    bool FPageBreakBefore = false;
    bool FKeepTogether = false;
    TRVTableRows* FRows;
};

// ---------------------------------------------------------------- lines in reversed order

// The transformed-Y hooks of the documents whose lines may be shown in reversed order: a cell
// and the cell editor's document. With the order reversed a line's block is mirrored inside the
// document between its margins (TopMargin and BottomMargin, in the document's pixels) and a
// position keeps its offset inside the line; otherwise Y is returned as it is.
TRVCoord RVReversedLinesY(TCustomRVFormattedData* Data, TRVCoord TopMargin, TRVCoord BottomMargin, TRVCoord Y,
    TRVCoord LineTopY, TRVCoord LineBottomY);
// The top of draw item DrawItemNo of Data as shown (of its object when ObjectTop), through Data's
// GetTransformedY: mirrored with its line, or a floating item's object with its own box.
TRVCoord RVReversedLinesDItemTop(TCustomRVFormattedData* Data, Integer DrawItemNo, bool ObjectTop);

// ---------------------------------------------------------------- cells

class TRVTableCellData : public TRVItemFormattedData, public rtl::IPublishedProperties {
public:
    // A new cell of ARow: all properties at their defaults, one empty text item.
    explicit TRVTableCellData(TRVTableRow* ARow);
    ~TRVTableCellData() override;
    String ClassName() const override { return u"TRVTableCellData"; }
    const rtl::TPropList& PublishedProperties() const override;
    // "Data", "BackgroundImg", "Color", "BorderColor", "BorderLightColor", "ColorOpacity",
    // "BorderColorOpacity", "BorderLightColorOpacity" and "BackgroundProps", in this order.
    void DefineProperties(rtl::TFiler* Filer) override;

    // ---- the cell in its table
    // Nil while in the undo list or without a row.
    TRVTableItemInfo* GetTable() const;
    TRVTableRow* Row() const { return static_cast<TRVTableRow*>(FList); }
    // The cell editor's document while the editor edits this cell, else the cell.
    TCustomRVData* GetRVData() override;
    rtl::TObject* GetEditor() override;
    TCustomRVData* Edit() override;
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override;
    TCustomRVItemInfo* GetOwnerItem() override;
    TRVUnicodeString GetItemHint(TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& UpperRVDataHint) override;
    // Whether the cell holds data (see the cases in the .cpp), read from the current document.
    bool HasData(bool CheckStyles);
    bool CanBeCleared();
    virtual void AssignAttributesFrom(TRVTableCellData* Cell, bool IncludeSize, Integer DivColSpan, Integer DivRowSpan);
    virtual void ResetProperties();
    virtual void DrawExtraBackground(TRVFMXCanvas* Canvas, const fmx::TRectF& R) { (void)Canvas; (void)R; }
    virtual bool HasExtraBackground() { return false; }
    void CopyGeometry(const TRVTableCellData* Cell);
    void ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool ConvertItems) override;

    // ---- geometry
    TRVCoord GetWidth() override;
    TRVCoord GetHeight() override;
    TRVCoord GetAreaWidth() override { return GetWidth(); }
    TRVCoord GetAreaHeight() override { return GetHeight(); }
    TRVCellVAlign GetRealVAlign() const;
    TRVVerticalAlign GetVerticalAlign() override;
    TRVCoord GetExtraVOffs();
    TRVCoord GetRVDataExtraVOffs() override { return GetExtraVOffs(); }
    TRVCoord GetHOffs() override;
    TRVCoord GetVOffs() override;
    void GetOrigin(TRVCoord& ALeft, TRVCoord& ATop) override;
    void GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) override;
    void GetOriginForInsertedControls(TRVCoord& ALeft, TRVCoord& ATop) override;
    void GetOriginForInsertedControlsEx(TRVCoord& ALeft, TRVCoord& ATop, bool ForInplace);
    bool UsesContentHeight();
    TRVCoord GetCellHeight();
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TRVCoord MinLineWidth);
    // Known when the table measured the cell's minimum width (GetMinWidth, which is never below
    // the width the lines need) in this formatting pass with the same canvas and resolutions.
    bool IsDocWidthNeededWithin(Integer FirstItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas,
        TRVCoord Width) override;
    void ResetSubCoords() override;

    // ---- reverse line order
    bool IsLineOrderReversed() override { return FOptions.Contains(rvtcoReverseLineOrder); }
    TRVCoord GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) override;
    TRVCoord GetTransformedDItemTop(Integer DrawItemNo) override;
    TRVCoord GetTransformedDItemObjectTop(Integer DrawItemNo) override;

    // ---- other answers
    TRVDocRotation GetRotation() override { return FRotation; }
    bool UseVerticalFonts() override { return IsVerticalText() && FOptions.Contains(rvtcoUseVerticalFonts); }
    bool KeepTogether() const override;
    bool SupportsPageBreaks() const override { return false; }
    void DoSelect() override {}
    // The options, the style sheet and the canvas are the table document's; within a formatting
    // pass (TRVFormatPassScope) they are kept in the cell after the first question: laying out a
    // cell asks for them dozens of times, each question going up to the root document.
    TRVOptions GetOptions() override;
    TRVStyle* GetRVStyle() override;
    fmx::TCanvas* GetCanvas() override;
    // The root documents above the cell, kept the same way while the document the cell is in
    // stays the same (every question of the cell's layout for the root's properties, its events
    // or its style templates would otherwise walk up through the table's document, and a type
    // test would make the root a formatted document).
    TCustomRVData* GetRootData() override;
    TCustomRVData* GetAbsoluteRootData() override;
    // The outermost cell of the cells this one lies in, one inside the next (the cell itself when
    // its table's document is no cell): the style sheet and the roots of a cell are its top
    // cell's, which asks the document above it. Kept while the arrangement of cells stays the
    // same (RVItemDataTreeEpoch) and the cell's document too, so that a cell nested deep answers
    // in the same time as a cell of the main document.
    TRVTableCellData* TopCell();
    // The same going up also through the documents of cell editors (a cell editor's document
    // answers its absolute root through the cell it edits): the absolute root of this cell is
    // that cell's document's. Kept alike.
    TRVTableCellData* AbsoluteTopCell();
    TCustomRVFormattedData* GetRootFormattedData() override;
    TCustomRVFormattedData* GetAbsoluteRootFormattedData() override;
    TRVDataRootProperties* GetRootProperties() override;
    TRVMarkerList* GetMarkers(bool AllowCreate) override;
    TRVSeqList* GetSeqList(bool AllowCreate) override;
    rtl::TList* GetPrintFieldList(bool AllowCreate) override;
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData) override;
    void ControlAction(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, TCustomRVItemInfo* Item) override;
    void ControlAction2(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, rtl::TObject* Control) override;
    void AdjustFocus(Integer NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData, Integer TopLevelItemNo) override;

    // ---- colours and backgrounds
    // The background the cell is painted with (falls back to the table and the page).
    TRVColor GetColor() override;
    // The cell's own colour (no fall-back to the table colour or the page).
    TRVColor GetCellColor();
    void GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
        std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface,
        bool AllowThumbnails, bool Printing, Integer LocalPageNo) override;

    // ---- chosen sub-document and selection
    TCustomRVData* GetChosenRVData() override { return FChosenRVData; }
    TCustomRVItemInfo* GetChosenItem() override { return FChosenItem; }
    void AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) override;
    void UnassignChosenRVData(TCustomRVData* RVData) override;
    void Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) override;

    // ---- undo list
    void MovingToUndoList(rtl::TObject* AContainerUndoItem);
    void MovingFromUndoList();
    bool InUndoList() const { return ContainerUndoItem != nullptr; }

    // ---- properties
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor Value);
    TRVColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TRVColor Value) { FBorderColor = Value; }
    TRVColor BorderLightColor() const { return FBorderLightColor; }
    void SetBorderLightColor(TRVColor Value) { FBorderLightColor = Value; }
    TRVOpacity Opacity() const { return FOpacity; }
    void SetOpacity(TRVOpacity Value);
    TRVHTMLLength BestWidth() const { return FBestWidth; }
    void SetBestWidth(TRVHTMLLength Value) { FBestWidth = Value; }
    TRVStyleLength BestHeight() const { return FBestHeight; }
    void SetBestHeight(TRVStyleLength Value) { FBestHeight = Value; }
    TRVBooleanRect* VisibleBorders() const { return FVisibleBorders.get(); }
    void SetVisibleBorders(const TRVBooleanRect* Value) { FVisibleBorders->Assign(Value); }
    TRVCellVAlign VAlign() const { return FVAlign; }
    void SetVAlign(TRVCellVAlign Value) { FVAlign = Value; }
    TRVGraphicFM* BackgroundImage() const;
    void SetBackgroundImage(TRVGraphicFM* Value) { SetBackgroundImage_(Value, true); }
    void SetBackgroundImage_(TRVGraphicFM* Value, bool ACopy);
    TRVItemBackgroundStyle BackgroundStyle() const;
    void SetBackgroundStyle(TRVItemBackgroundStyle Value);
    // Changes the table's published integer property PropName: in an editor's document as one
    // rvutTable undo step recorded by name, elsewhere written by name; rvtsInserted is cleared
    // meanwhile (so that the write stores) and restored also when it raises; then Changed.
    void ChangeIntProperty(const String& PropName, Integer Value);
    TRVBackgroundProperties* BackgroundProperties() const { return FBackgroundProperties.get(); }
    void SetBackgroundProperties(const TRVBackgroundProperties* Value);
    void BackgroundPropertiesAllocate();
    void BackgroundPropertiesFinalize();
    bool HasBackgroundImage() const;
    void SaveBackgroundImageToStream(rtl::TStream* Stream);
    void SaveBackgroundImageToFile(const String& FileName);
    const TRVUnicodeString& BackgroundImageFileName() const { return FBackgroundImageFileName; }
    void SetBackgroundImageFileName(const TRVUnicodeString& Value) { FBackgroundImageFileName = Value; }
    TRVDocRotation Rotation() const { return FRotation; }
    void SetRotation(TRVDocRotation Value) { FRotation = Value; }
    const TRVUnicodeString& Hint() const { return FHint; }
    void SetHint(const TRVUnicodeString& Value) { FHint = Value; }
    const TRVTag& Tag() const { return FTag; }
    void SetTag(const TRVTag& Value) { FTag = Value; }
    TRVTableCellOptions Options() const { return FOptions; }
    void SetCellOptions(TRVTableCellOptions Value) { FOptions = Value; }
    bool IgnoreContentHeight() const { return FIgnoreContentHeight; }
    void SetIgnoreContentHeight(bool Value) { FIgnoreContentHeight = Value; }
    Integer RowSpan() const { return FRowSpan; }
    Integer ColSpan() const { return FColSpan; }
    void SetRowSpan_(Integer Value) { FRowSpan = Value; }
    void SetColSpan_(Integer Value) { FColSpan = Value; }
    TRVCoord Left() const { return FLeft; }
    TRVCoord Top() const { return FTop; }
    TRVCoord Width() const { return FWidth; }
    TRVCoord Height() const { return FHeight; }
    // The layout places the cell (relative to the table; Width and Height include paddings).
    void SetBounds(TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight) {
        FLeft = ALeft, FTop = ATop, FWidth = AWidth, FHeight = AHeight;
    }

    // One answer about the documents above the cell, kept for a formatting pass while the
    // document the cell is in (its parent) stays the same.
    template <class T>
    struct TPassRoot {
        uint64_t Pass = 0;
        TCustomRVData* Parent = nullptr;
        T* Value = nullptr;
    };

    // ---- fields (in the order of the design)
    TRVColor FColor = 0;
    TRVCellVAlign FVAlign = rvcVDefault;
    TRVHTMLLength FBestWidth = 0;
    TRVStyleLength FBestHeight = 0;
    Integer FRowSpan = 1, FColSpan = 1;
    TRVCoord FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    std::unique_ptr<TRVBooleanRect> FVisibleBorders;
    TCustomRVFormattedData* FChosenRVData = nullptr;
    TCustomRVItemInfo* FChosenItem = nullptr;
    rtl::TObject* ContainerUndoItem = nullptr;
    TRVColor FBorderColor = 0, FBorderLightColor = 0;
    std::unique_ptr<TRVBackgroundProperties> FBackgroundProperties;
    TRVUnicodeString FBackgroundImageFileName;
    TRVDocRotation FRotation = rvrotNone;
    TRVUnicodeString FHint;
    TRVTag FTag;
    TRVOpacity FOpacity = 100000;
    TRVTableCellOptions FOptions;
    Integer FCachedRow = -1, FCachedCol = -1;
    bool FIgnoreContentHeight = false;

private:
    // The defaults of this class's properties (ResetProperties, and the constructor, which calls
    // no virtual member).
    void ResetCellProperties();
    // px(L) with the table's minimum line width and the cell's resolution.
    TRVCoord Px(TRVStyleLength L);
    // Answers kept for one formatting pass (TRVFormatPassScope; 0: none kept): the resolution
    // Px converts with (laying out a cell asks for its paddings many times, and each answer
    // would go up to the root document for it), the options and the style sheet.
    uint64_t FPxPass = 0, FOptionsPass = 0, FStylePass = 0, FCanvasPass = 0;
    float FPxPpi = 96;
    // The last lengths Px converted in the pass (the horizontal and the vertical padding), with
    // the minimum line width they were converted with.
    struct TPxMemo {
        TRVStyleLength L = 0;
        TRVCoord Mlw = -1, Px = 0;
    } FPxMemo[2];
    unsigned FPxMemoNext = 0;
    TPassRoot<TCustomRVData> FPassRoot, FPassAbsRoot;
    TPassRoot<TCustomRVFormattedData> FPassRootFormatted, FPassAbsRootFormatted;
    TPassRoot<TRVDataRootProperties> FPassRootProperties;
    TRVOptions FPassOptions;
    TRVStyle* FPassStyle = nullptr;
    fmx::TCanvas* FPassCanvas = nullptr;
    // TopCell's answer, the arrangement it was found in (0: none) and the cell's document then.
    uint64_t FTopEpoch = 0;
    TCustomRVData* FTopParent = nullptr;
    TRVTableCellData* FTopCell = nullptr;
    uint64_t FAbsTopEpoch = 0;
    TCustomRVData* FAbsTopParent = nullptr;
    TRVTableCellData* FAbsTopCell = nullptr;
    bool IsEdited();
    void NotifyBackgroundChanged();
};

// ---------------------------------------------------------------- painting a part

// The rows one page of the page view shows of a table.
class TRVTablePaintItemPart : public TRVPaintItemPart {
public:
    TRVTablePaintItemPart(Integer AStartRow, Integer ALastRow) : StartRow(AStartRow), LastRow(ALastRow) {}
    String ClassName() const override { return u"TRVTablePaintItemPart"; }
    Integer StartRow, LastRow;
};

// ---------------------------------------------------------------- a cell's position as a bookmark

// The position of a cell while sub-documents are walked (a cell's GetParentInfo gives it).
class TRVTableStoreSubRVData : public TRVStoreSubRVData {
public:
    TRVTableStoreSubRVData(Integer ARow, Integer ACol) : Row(ARow), Col(ACol) {}
    String ClassName() const override { return u"TRVTableStoreSubRVData"; }
    std::unique_ptr<TRVStoreSubRVData> Duplicate() const override {
        return std::make_unique<TRVTableStoreSubRVData>(Row, Col);
    }
    // Row-major order: the row difference, else the column difference (0 for another kind).
    Integer Compare(const TRVStoreSubRVData* StoreSub) const override {
        auto* other = dynamic_cast<const TRVTableStoreSubRVData*>(StoreSub);
        if (!other) return 0;
        return Row != other->Row ? Row - other->Row : Col - other->Col;
    }
    Integer Row, Col;
};

// ---------------------------------------------------------------- component wrapper of a background

// The root component of a background's own component stream: its one published object
// property BP carries the background's placement properties.
class TRVBackgroundPropertiesSW : public rtl::TComponent {
public:
    explicit TRVBackgroundPropertiesSW(TRVBackgroundProperties* ABP = nullptr) : FBP(ABP) {}
    String ClassName() const override { return u"TRVBackgroundPropertiesSW"; }
    const rtl::TPropList& PublishedProperties() const override;
    TRVBackgroundProperties* BP() const { return FBP; }
    void SetBP(rtl::TPersistent* Value) {
        if (auto* bp = dynamic_cast<TRVBackgroundProperties*>(Value); bp && FBP) FBP->Assign(bp);
    }

private:
    TRVBackgroundProperties* FBP;
};

// ---------------------------------------------------------------- table background

class TRVTableBackgroundProperties : public TRVUndoableBackgroundProperties {
public:
    explicit TRVTableBackgroundProperties(TRVTableItemInfo* ATable)
        : TRVUndoableBackgroundProperties(false, nullptr), FTable(ATable) {}
    String ClassName() const override { return u"TRVTableBackgroundProperties"; }
    // True exactly while the table is inserted in a document.
    bool IsChangeUndoable() const;
    // Records the change in an editor's document, else writes the value by name with
    // rvtsInserted cleared meanwhile; then the table is marked changed.
    void SetPropertyUndoable(const String& PropName, Integer Value);
    bool UndoableMode() const override { return IsChangeUndoable(); }
    void ChangeUndoableProperty(const TRVAnsiString& PropName, Integer Value) override;

    TRVTableItemInfo* FTable;
};

// ---------------------------------------------------------------- the table item

// While true, Tab past the last cell appends a row and Backspace deletes whole selected rows,
// columns or the table; while false, navigation stops at the last cell and Backspace clears.
extern bool RVTableRowColumnKeys;

class TRVTableItemInfo : public TRVFullLineItemInfo, public rtl::IPublishedProperties {
public:
    // A 1 x 1 table (the item factory's and the RVF reader's constructor).
    explicit TRVTableItemInfo(TCustomRVData* RVData);
    TRVTableItemInfo(Integer nRows, Integer nCols, TCustomRVData* AMainRVData);
    ~TRVTableItemInfo() override;
    RV_ITEM_CLASS(TRVTableItemInfo)
    const rtl::TPropList& PublishedProperties() const override;

    // ---- grid
    TRVTableRows* Rows() const { return FRows.get(); }
    Integer RowCount() const { return FRows->Count(); }
    Integer ColCount() const { return FRows->GetColCount(); }
    // The cell at (Row, Col), nil at a covered position; raises "Invalid row or column index"
    // outside the grid. (Cells are never written: the grid changes only through its operations.)
    TRVTableCellData* GetCells(Integer Row, Integer Col) const;
    TRVTableCellData* Cells(Integer Row, Integer Col) const { return GetCells(Row, Col); }
    bool GetCellPosition(const TRVTableCellData* Cell, Integer& Row, Integer& Col) const;
    // The merge command: one undo group in an editor's document (a direct change elsewhere); a
    // refused merge beeps only when Beep (a user's command, not a reader).
    void MergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool AllowMergeRC,
        bool Beep = true);

    // ---- colours
    TRVColor GetColor(TRVTableColorProperty ColorType) const { return FColors[ColorType]; }
    void SetColor(TRVTableColorProperty ColorType, TRVColor Value);
    static TRVColor GetDefaultColorValue(TRVTableColorProperty ColorType);
    // The effective colour of the cell at (Row, Col) (see the steps in the .cpp).
    TRVColor GetCellColor(Integer Row, Integer Col, bool UseTableColor, bool UseParentBackground);

    // ---- state and queries
    TRVTableStates& State() { return FState; }
    const TRVTableStates& State() const { return FState; }
    void Changed() {
        FState.Include(rvtsModified);
        FKeptLayout.Valid = false;
    }
    TRVStyle* GetRVStyle() const;
    Integer GetMyItemNo();
    bool CanUseHeadingRowCount() const;
    Integer GetRealHeadingRowCount() const;
    TRVTableItemFormattingInfo* GetFormattingInfo() const { return Fmt.get(); }
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    TRVCoord MinLineWidth() const { return FMinLineWidth; }
    // The table's item coordinates in its document (its first draw item), 0 when not laid out.
    void GetItemCoords(TRVCoord& Left, TRVCoord& Top);
    // Whether the table sits in an editor's document (inserted, root an editor).
    bool IsInEditor() const;
    TCustomRodoVudaEdit* GetInplaceEditor() const { return FInplaceEditor; }

    // ---- undo of grid changes (fmxRVTableGrid.cpp)
    // Inserted, in an editor's document whose undo limit is not 0.
    bool IsUndoEnabled() const;
    // The table's index when changes are recorded (IsInEditor and IsUndoEnabled), else -1.
    Integer GetUndoItemNo();
    // After the caller filled rows Row..Row+Count-1 itself: one rvutDelete step whose undo
    // clears those cells (and keeps their filled content for redo).
    void DoAfterFillingRows(Integer Row, Integer Count);
    // The open cell editor's undo and redo moved into the document's lists (nothing without a
    // cell editor); DestroyLists: the editor is left without lists.
    void MergeInplaceUndo(bool DestroyLists);
    // The open cell editor's undo groups as one record of Doc's current step that undoes and
    // redoes them all at once (while Doc->WholeCellUndoCount is above 0).
    void MergeInplaceUndoWhole(TRVEditRVData* Doc, Integer Row, Integer Col, bool DestroyLists);
    // The cell at (Row, Col) takes Source's attributes: in an editor's document as records of
    // their own (borders, picture, strings, one list of integer properties, the background's
    // placement), else directly; then Changed.
    void AssignCellAttributesFrom(Integer ItemNo, Integer Row, Integer Col, TRVTableCellData* Source,
        bool IncludeSize, Integer DivColSpan, Integer DivRowSpan);
    virtual void Do_AssignCellAttributesFrom(Integer ItemNo, Integer Row, Integer Col, TRVTableCellData* Source,
        bool IncludeSize, Integer DivColSpan, Integer DivRowSpan);
    // An integer property of a cell (or of SubObject) by name, recorded in an editor's document
    // as one rvutTableCell step; the record gets Row and Col.
    void ChangeCellIntPropertyEx(Integer ItemNo, const String& PropName, Integer Value, Integer Row, Integer Col,
        bool AffectSize, bool AffectWidth, rtl::TObject* SubObject, TRVUndoModifyItemPropsClass UndoInfoClass);
    void ChangeCellStrProperty(Integer ItemNo, const String& PropName, const TRVUnicodeString& Value, Integer Row,
        Integer Col);
    // Row VAlign and KeepTogether, recorded in an editor's document as one rvutTableRow step.
    void SetRowVAlignEx(Integer ItemNo, TRVCellVAlign Value, Integer Row);
    void SetRowKeepTogetherEx(Integer ItemNo, bool Value, Integer Row);
    void SetRowPageBreakBeforeEx(Integer ItemNo, bool Value, Integer Row);

    // ---- commands, cell selection, merging, splitting, partial deletion (fmxRVTableCommands.cpp)
    // One undo group in group mode while the table is inserted in an editor's document.
    void BeginUndoGroup(TRVUndoType UndoType);
    void EndUndoGroup();
    void InsertCols(Integer Index, Integer Count, Integer CopyIndex, bool Select = true);
    void InsertRows(Integer Index, Integer Count, Integer CopyIndex, bool Select = true);
    void InsertColsLeft(Integer Count);
    void InsertColsRight(Integer Count);
    void InsertRowsAbove(Integer Count);
    void InsertRowsBelow(Integer Count);
    void DeleteRows(Integer Index, Integer Count, bool DecreaseHeight, bool EditCellAfter = false);
    void DeleteCols(Integer Index, Integer Count, bool DecreaseWidth, bool EditCellAfter = false);
    // With EditCellAfter: editing goes on at the edited cell's new place (or at the first cell
    // after the deleted ones when none was edited).
    void EditCellAfterDeletion(Integer Row, Integer Col);
    void DeleteSelectedRows();
    void DeleteSelectedCols();
    void DeleteEmptyRows();
    void DeleteEmptyCols();
    bool MoveRows(Integer AFromRow, Integer ARowCount, Integer AToRow);
    bool MoveCols(Integer AFromCol, Integer AColCount, Integer AToCol);
    void Select(Integer StartRow, Integer StartCol, Integer RowOffs, Integer ColOffs);
    void Deselect();
    void SelectRows(Integer StartRow, Integer Count);
    void SelectCols(Integer StartCol, Integer Count);
    bool GetSelectionBounds(Integer& StartRow, Integer& StartCol, Integer& RowOffs, Integer& ColOffs) const;
    void GetSelectionFields(Integer& StartRow, Integer& StartCol, Integer& ColOffs, Integer& RowOffs) const;
    bool GetNormalizedSelectionBounds(bool IncludeEditedCell, Integer& TopRow, Integer& LeftCol, Integer& ColSpan,
        Integer& RowSpan);
    bool GetEdgeSelectionBounds(bool IncludeEditedCell, Integer& TopRow, Integer& LeftCol, Integer& ColSpan,
        Integer& RowSpan);
    bool IsCellSelected(Integer Row, Integer Col);
    bool StartSelecting(Integer Row, Integer Col, bool FromKeyboard);
    bool PartiallySelected() const override { return FState.Contains(rvtsSelExists); }
    void DeselectPartial() override { Deselect(); }
    void UpdateCellSelection();
    void UpdateSelectionChange(Integer OldStartRow, Integer OldStartCol, Integer OldColOffs, Integer OldRowOffs);
    bool IsInEditorRoot() const;
    bool CanMergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool AllowMergeRC) const;
    bool CanMergeSelectedCells(bool AllowMergeRC);
    void MergeSelectedCells(bool AllowMergeRC);
    void UnmergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool UnmergeRows,
        bool UnmergeCols);
    void UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols);
    void SplitSelectedCellsVertically(Integer ColCount);
    void SplitSelectedCellsHorizontally(Integer RowCount);
    Integer GetSplitRowBelow(Integer Row) const;
    Integer GetSplitRowAbove(Integer Row) const;
    bool CanSplitAboveRow(Integer Row, Integer FromCol = 0, Integer ToCol = -1) const;
    bool CanSplitBelowRow(Integer Row, Integer FromCol = 0, Integer ToCol = -1) const;
    bool CanSplitLeftOfCol(Integer Col, Integer FromRow = 0, Integer ToRow = -1) const;
    bool CanSplitRightOfCol(Integer Col, Integer FromRow = 0, Integer ToRow = -1) const;
    bool CanClearRange(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool OnlySelected);
    bool CanBeDeleted() const override;
    bool CanDeletePartiallySelected(bool IsBackspace) override;
    void DeletePartiallySelected(bool IsBackspace) override;
    bool GetCellTo(Integer Row, Integer Col, TRVCellDirection Dir, Integer& NewRow, Integer& NewCol, bool Quiet,
        bool CanAddRow);
    void NotifyChanged() { NotifyChangedEx(true); }
    void NotifyChangedEx(bool ClearRedo);
    TRVCoord BeginItemModify(Integer ItemNo);
    void EndItemModify(Integer ItemNo, TRVCoord ModifyData);
    // A right-to-left table: the paragraph of the table item is right to left (its own
    // direction or the document's). Its columns are shown mirrored: column 0 at the right.
    bool IsRightToLeft() const;
    // The logical layout (ColStarts, rules, cell extents) runs left to right in every table; a
    // right-to-left table is drawn, hit-tested and printed mirrored within its width. The left
    // of a span [X, X + Width) of AFmt's logical coordinates as shown; a point (Width 0) maps
    // both ways, from logical to shown and back.
    TRVCoord MirrorX(const TRVTableItemFormattingInfo* AFmt, TRVCoord X, TRVCoord Width = 0) const {
        return IsRightToLeft() && AFmt ? AFmt->FWidth - X - Width : X;
    }
    // Hit tests in table coordinates on the screen layout (Fmt), as shown (X mirrored in a
    // right-to-left table); a cell's Left() is where it is shown.
    bool GetCellAt(TRVCoord X, TRVCoord Y, Integer& Row, Integer& Col, bool IgnoreBorders);
    bool GetCellUnderMouse(Integer& Row, Integer& Col, TRVCoord X, TRVCoord Y);
    // ---- the workbench editor and style conversions across cells (fmxRVTableTemporal.cpp)
    // An invisible editor parented to the editor of the table's document, set up like it; the
    // caller owns it. Raises when the table's document is not shown by an editor.
    TCustomRodoVudaEdit* CreateTemporalEditor_();
    // A style conversion applied to the selected cells (SelectedOnly: one undo group) or to every
    // cell (inside the caller's conversion of a whole document): each cell whose editing the
    // application allows is converted on the workbench, its undo groups kept in one
    // TRVUndoMultiCellsModify. True when any cell changed.
    bool ApplyStyleConversionToSubRVDatas(void* UserData, bool SelectedOnly, Integer ConvType) override;

    // ---- layout (fmxRVTableLayout.cpp)
    // On screen: lays the table out for DocWidth into its own layout (kept while the width is
    // unchanged, recomputed after Changed). The printing layout is not built yet.
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    // The formatting snapshot: -1, the four coordinate lists of the layout (column widths, row
    // heights, column starts, row starts), width and height (32-bit floats), then for every
    // cell in row-major order its left, top, width and height and its document's own formatting.
    void SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem = nullptr) override;
    // Reads it back into the table's own layout; false (and the layout cleared) for data that
    // does not fit the grid or is damaged.
    bool LoadFormattingFromStream(rtl::TStream* Stream) override;
    // The narrowest width the table can be laid out in, with the preferred widths.
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;
    // The fixed extras plus the column minimums widened for spanning cells; IncludeBestWidths:
    // the cells' and the table's preferred widths raise the minimum. cursad is sad meanwhile.
    TRVCoord CalcMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, bool IncludeBestWidths);
    // Outer borders, border spacing, cell spacing and cell borders, converted with the given
    // smallest non-zero value (rules do not count).
    TRVCoord GetHorzExtraWidth(TRVCoord MinNonZeroValue);
    // The minimum width of Cell (TRVTableCellData::GetMinWidth) as measured for the layout of
    // the formatting pass that runs, when it was measured on RVCanvas with resolutions that
    // measure as sad does; false otherwise.
    bool GetPassCellMinWidth(const TRVTableCellData* Cell, const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas,
        TRVCoord& MinWidth) const;
    // Every column's width is fixed by absolute preferred widths of cells ending in it.
    bool AllColumnsHaveBestWidths() const;
    // The whole layout into AFmt for a document width DocWidth. GraphicInterface gives the minimum line width on
    // RVCanvas (nil: the one of the last layout).
    void FormatTable(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth,
        TRVDocWidthChangeStates State, TRVGraphicInterface* GraphicInterface);
    // After the column widths: column starts, cell widths and formatting, row heights (row
    // spans grow their free rows), row starts and cell rectangles; the layout's starts are
    // moved to the device-pixel grid of RVCanvas.
    void FormatCells(TRVTableItemFormattingInfo* AFmt, bool NoCaching, TRVFMXCanvas* RVCanvas,
        TRVCoord AMinLineWidth, bool& HasVerticalCells, bool Reformatting);
    void AlignColumnsToPixels(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas);
    void AlignRowsToPixels(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas);
    // Row starts and cell rectangles from the row heights; with FromRow above 0 the rows before it
    // keep the rectangles they have (their heights and starts did not change).
    void PlaceRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord AMinLineWidth,
        Integer FromRow = 0);
    void FormatVerticalCells(TRVTableItemFormattingInfo* AFmt, bool NoCaching, bool Reformatting);
    void FitInplaceEditorToCell(bool Vertical, bool Reformatting);
    // After an edit in the cell editor (FEditedCellRow, FEditedCellCol): the edited cell is
    // measured again and the layout is made from what the last complete layout kept
    // (FKeptLayout) instead of measuring and formatting every cell. When the columns stay, only
    // the edited cell is laid out again and the rows are placed from their heights (the rows
    // below the cell move by its change); when they move, the column widths are computed from
    // the kept widths and every cell is laid out at its new width. False when nothing is kept
    // for this layout (the caller lays the table out completely).
    bool FormatAfterCellEdit(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth,
        TRVDocWidthChangeStates State, TRVCoord AMinLineWidth);
    // Whether the column widths stay when the cell at (Row, Col) measures MinWidth, by what the
    // last complete layout kept: a cell of one column whose column's widest minimum stays.
    bool KeptColumnsStay(Integer Row, Integer Col, TRVCoord MinWidth) const;
    // Moves the controls inside every cell to their places (after the table was placed).
    void AdjustCellsChildrenCoords(TRVFMXCanvas* RVCanvas);
    // The width part of FormatTable alone, with the minimum line width given: False when the
    // layout ends there (an empty table, or the previous layout kept at the same width).
    bool FormatTableWidths(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth,
        TRVDocWidthChangeStates State, TRVCoord AMinLineWidth);
    void FormatTableRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVDocWidthChangeStates State,
        TRVCoord AMinLineWidth);
    // The rows part of FormatTableRows once the cells are laid out: row heights (kept raw for
    // FormatAfterCellEdit), cells spanning rows, row starts and cell rectangles, vertical cells.
    // EditedRow -1: every row's height is taken; otherwise only that row's (its cell was edited).
    void PlaceTableRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVDocWidthChangeStates State,
        TRVCoord AMinLineWidth, bool HasVerticalCells, Integer EditedRow);
    // The scale factor of RVCanvas (1 without a canvas or a drawing interface).
    virtual float GetCanvasScale(TRVFMXCanvas* RVCanvas) const;

    // ---- cells as sub-documents, insertion and style maintenance (fmxRVTableSub.cpp)
    // GetSubRVData's StoreState is a cell position, Row * ColCount + Col.
    Integer EncodeCellPosition(Integer Row, Integer Col) const { return Row * ColCount() + Col; }
    // The position of StoreState; false when it lies outside the grid.
    bool DecodeCellPosition(Integer StoreState, Integer& Row, Integer& Col) const;
    // A chosen position outside the grid becomes (-1, -1); a valid one moves to its covering cell.
    void ValidateChosenCell();
    void Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) override;
    void Inserted(TCustomRVData* ARVData, Integer ItemNo) override;
    // The cells row by row, Index = Row * ColCount + Col (null where a merged cell covers the
    // place): the style walks of the item base reach them through these.
    Integer SubDocumentCount() const override { return RowCount() * ColCount(); }
    TCustomRVData* SubDocument(Integer Index) const override;
    void ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
        bool Recursive) override;
    TRVCoord GetSoftPageBreakDY(Integer Data) override;
    void ClearSoftPageBreaks() override;

    // ---- printing across pages (fmxRVTablePrint.cpp)
    // A TRVTablePrintInfo with a printable copy of every cell.
    std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
        const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) override;
    // The printed layout of PrintInfo for the width DocWidth (device pixels of RVCanvas).
    void FormatPrinting(TRVTablePrintInfo* PrintInfo, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth);
    // Draws part Part (-1: the whole printed table) of the print info of draw item DItemNo of
    // RVData with its top-left corner at (X, Y), on page PageNo of the print job (the page whose
    // number the cells' page fields show, also when RVData is a header or a cell).
    void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord X2, bool Printing, bool Preview,
        bool Correction, const TRVScreenAndDevice& sad, Integer Part, TRVColorMode ColorMode, TCustomRVData* RVData,
        Integer DItemNo, Integer PageNo, bool ForMetafile);
    // Measures the page fields of the cells that part Part (-1: the whole printed table) of the
    // print info DrawItem shows, with page number PageNo of PageCount, nested tables included.
    void AdjustSubitemsDIWidth(Integer PageNo, Integer PageCount, Integer Part, TRVDrawLineInfo* DrawItem,
        const TRVScreenAndDevice* PSaD) override;
    // A row from the second body row on (below AHeadingRowCount heading rows) breaks the page.
    bool HasPageBreakInRows(Integer AHeadingRowCount) const;
    // Document heights in device pixels while printing (cursad set), unchanged otherwise.
    TRVCoord ScaleToDeviceY(TRVCoord AHeight) const;

    // ---- painting (fmxRVTablePaint.cpp)
    void PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVFMXCanvas* RVCanvas, Integer State,
        TRVStyle* AStyle, const fmx::TRectF& ClipRect, TCustomRVData* ARVData, Integer ADrawItemNo, TRVCoord ExtraX,
        TRVCoord ExtraY, TRVPaintItemPart* PaintPart, bool ForMetafile, bool NoMetafiles) override;
    // The table (screen layout AFmt) with its top-left corner at (Left, Top) - (ExtraX, ExtraY);
    // a zero ClipRect clips nothing. Positions are compared with ClipRect unshifted.
    void PaintTable(TRVFMXCanvas* RVCanvas, Integer State, TRVCoord Left, TRVCoord Right, TRVCoord Top,
        TRVStyle* AStyle, TRVTableItemFormattingInfo* AFmt, const fmx::TRectF& ClipRect, TRVColorMode ColorMode,
        TRVPaintItemPart* PaintPart, TRVCoord ExtraX, TRVCoord ExtraY, bool ForMetafile, bool NoMetafiles,
        bool DarkMode, Integer ADrawItemNo);
    // One border (the table's: Row = Col = -1) in Style, or the grid where it is invisible;
    // AClip is the shifted clip or the zero rectangle.
    void DrawBorder(TRVFMXCanvas* RVCanvas, TRVStyleLength AWidth, TRVCoord ALeft, TRVCoord ATop, TRVCoord ARight,
        TRVCoord ABottom, TRVColor LightColor, TRVColor AColor, TRVColor BackgroundColor,
        TRVTableBorderStyle AStyle, bool ShowGrid, bool Editing, bool Printing, const fmx::TRectF& AClip,
        const TRVBooleanRect* AVisibleBorders, Integer Row, Integer Col, TRVColorMode ColorMode, bool DarkMode);
    // The covering cell of (Row, Col) overlaps the normalized cell selection.
    bool IsCellSelected(Integer Row, Integer Col) const;
    // The table is inside the main document's selection.
    bool IsInDocumentSelection();
    bool IsSemiTransparentBackground() const;

    // ---- item overrides
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    void StartExport() override { ++BusyCount; }
    void EndExport() override { --BusyCount; }
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override;
    // ---- the chosen cell (fmxRVTableChoose.cpp)
    // The current document of the cell at (X, Y) in table coordinates (ReturnClosest: borders
    // count as the nearest cell), or null.
    TCustomRVData* GetSubRVDataAt(TRVCoord X, TRVCoord Y, bool ReturnClosest) override;
    void ChooseSubRVData(Integer StoreState) override;
    // The cell becomes the main document's chosen document (the document's selection collapses
    // onto the table) and, in an editor's document, is edited; its own selection is kept.
    void ChooseCell(Integer Row, Integer Col);
    // The main document lets the chosen cell go; the chosen position is cleared.
    void UnassignChosenCell();
    bool OwnsInplaceEditor(const rtl::TObject* AEditor) const override;
    void ResetSubCoords() override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    // Around each write of a recorded value by the document's property-change primitive: the
    // write must store, not record again.
    void BeforeUndoChangeProperty() override { FState.Exclude(rvtsInserted); }
    void AfterUndoChangeProperty() override {
        FState.Include(rvtsInserted);
        Changed();
    }
    void DoFreeThumbnail() override { FBackgroundProperties->FreeThumbnail(); }
    bool HasThumbnail() const override { return FBackgroundProperties->HasThumbnail(); }

    // ---- added virtual operations
    virtual void DoAfterFormat(TRVTableItemFormattingInfo* AFmt) { (void)AFmt; }
    virtual void DoAfterPrintSplit() {}
    // After a cell's own background (Screen: painting on the screen, not printing).
    virtual void DoAfterDrawCellBackground(TRVFMXCanvas* Canvas, const fmx::TRectF& R,
        TRVTableItemFormattingInfo* AFmt, const TRVScreenAndDevice* sad, bool AllowThumbnails, bool Screen,
        Integer Col, Integer Row) {
        (void)Canvas; (void)R; (void)AFmt; (void)sad; (void)AllowThumbnails; (void)Screen; (void)Col; (void)Row;
    }
    // The class of the cells: rows create every cell through it.
    virtual TRVTableCellDataClass GetCellDataClass() const;
    virtual void DoBeforePaint(bool Printing) { (void)Printing; }
    virtual void DoAfterPaint(TRVFMXCanvas* Canvas, Integer FirstRow, TRVCoord Left, TRVCoord Top, Integer LastRow,
        TRVCoord VExtra, TRVCoord HExtra, TRVCoord PaddingY, TRVCoord PaddingX) {
        (void)Canvas; (void)FirstRow; (void)Left; (void)Top; (void)LastRow; (void)VExtra; (void)HExtra;
        (void)PaddingY; (void)PaddingX;
    }
    virtual void DoAfterPaintCell(Integer Row, Integer Col, TRVFMXCanvas* Canvas, const fmx::TRectF& R) {
        (void)Row; (void)Col; (void)Canvas; (void)R;
    }
    // The class of the layout record: the table creates Fmt through it.
    virtual TRVTableFormattingInfoClass GetFormattingInfoClass() const;
    // Extra CSS background layers of a cell, placed before the cell's own background (image,
    // horizontal and vertical position values); none here.
    virtual void GetExtraCellBackgroundCSS(Integer Row, Integer Col, TRVAnsiString& Image, TRVAnsiString& PositionX,
        TRVAnsiString& PositionY, TRVHTMLSavingData* SavingData) {
        (void)Row; (void)Col; (void)SavingData;
        Image.clear(), PositionX.clear(), PositionY.clear();
    }
    virtual void AssignProperties(TRVTableItemInfo* Source);

    // ---- output in other formats (fmxRVTableExport.cpp: HTML, plain text, Markdown, RTF).
    // Every cell is written by the document writer of the format; the table writes the frame.
    // A table never laid out is laid out first at its document's width (600 when unknown).
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;
    void SaveTextSelectionW(rtl::TStream* Stream, TCustomRVData* ARVData, TRVTextSavingData* SavingData) override;
    void AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) override;
    // The selected cells (the normalized cell selection) as a table of their own, in the form
    // AsMarkdown would use; empty without a cell selection.
    TRVUnicodeString SelectionAsMarkdown(TRVMarkdownSavingData* SavingData);
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
        TCustomRVData* ARVData) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    // Lays the table out when it has no layout yet (see above).
    void EnsureLayoutForSaving(TCustomRVData* ARVData);
    // The column widths and starts of a layout at DocWidth into AFmt (FWidth, ColWidths,
    // ColStarts), without formatting the cells or changing the table's own layout: the layout
    // written for a table whose own one does not fit where other programs place it. False when
    // there is nothing to lay out.
    bool FormatWidthsForExport(TRVTableItemFormattingInfo* AFmt, TRVCoord DocWidth);
    // The width of a cell spanning Span columns from Col in AFmt (made by FormatWidthsForExport):
    // its content width, or with its padding when WithPadding.
    TRVCoord GetExportSpanWidth(const TRVTableItemFormattingInfo* AFmt, Integer Col, Integer Span, bool WithPadding);
    // DOCX: one w:tbl with its properties, grid, rows and cells; merged cells as w:gridSpan and
    // w:vMerge; every cell's document through the DOCX body writer (nested tables included).
    void SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, TRVDocXSavingData* SavingData,
        bool HiddenParent) override;

    // ---- background and accessors
    TRVGraphicFM* BackgroundImage() const { return FBackgroundProperties->GetImage(); }
    void SetBackgroundImage(TRVGraphicFM* Value);
    void SetBackgroundImage_(TRVGraphicFM* Value, bool Copy);
    TRVItemBackgroundStyle BackgroundStyle() const { return FBackgroundProperties->GetItemBackgroundStyle(); }
    void SetBackgroundStyle(TRVItemBackgroundStyle Value);
    // Changes the table's published integer property PropName: in an editor's document as one
    // rvutTable undo step recorded by name, elsewhere written by name; rvtsInserted is cleared
    // meanwhile (so that the write stores) and restored also when it raises; then Changed.
    void ChangeIntProperty(const String& PropName, Integer Value, bool AffectSize = false, bool AffectWidth = false);
    TRVBackgroundProperties* BackgroundProperties() const { return FBackgroundProperties.get(); }
    void SetBackgroundProperties(const TRVBackgroundProperties* Value) { FBackgroundProperties->Assign(Value); }
    bool HasBackgroundImage() const { return !FBackgroundProperties->IsEmptyImage(); }
    void SaveBackgroundImageToStream(rtl::TStream* Stream);
    void SaveBackgroundImageToFile(const String& FileName);
    void SetCellBackgroundImage(TRVGraphicFM* Value, Integer Row, Integer Col);
    void SetCellBackgroundImageFileName(const TRVUnicodeString& Value, Integer Row, Integer Col);
    void SetCellHint(const TRVUnicodeString& Value, Integer Row, Integer Col);
    const TRVUnicodeString& BackgroundImageFileName() const { return FBackgroundImageFileName; }
    void SetBackgroundImageFileName(const TRVUnicodeString& Value) { FBackgroundImageFileName = Value; }

    // ---- RVF form and component streams (fmxRVTableRVF.cpp)
    // The record of the table: header, item text, extra-property lines, "colwidths=" for a
    // printed part, the mode line and the component stream (hexadecimal line or block).
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    void SaveRVFSelection(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo) override;
    // Part: one printed page of the table (its rows and printed column widths), or null.
    void DoSaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo, bool SelectionOnly,
        const TRVTableRVFPart* Part);
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) override;
    bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) override;
    // Accepts "colwidths" (the stored column widths of a printed part).
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
    void BeforeLoading(TRVLoadFormat FileFormat) override;
    void AfterLoading(TRVLoadFormat FileFormat) override;
    void AfterLoadingEx(TRVLoadFormat FileFormat, Integer FirstRow, Integer ARowCount);
    // "BackgroundImg", the sixteen colours (legacy form, only when not default), "ColorsOpacity".
    void DefineProperties(rtl::TFiler* Filer) override;
    // A copy of another table: its item fields, table properties and whole grid.
    void Assign(const rtl::TPersistent* Source) override;
    // The component stream alone (no RVF record). A stream operation started while another save
    // or load of the table runs raises "TRodoVuda Error"; read errors escape.
    void SaveToStream(rtl::TStream* Stream);
    void SaveRowsToStream(rtl::TStream* Stream, Integer Index, Integer Count, bool FragmentOnly);
    void SaveRectangleToStream(rtl::TStream* Stream, Integer TopRow, Integer LeftCol, Integer ARowCount,
        Integer AColCount, bool SelectionOnly, bool FragmentOnly);
    void LoadFromStream(rtl::TStream* Stream);
    void LoadFromStreamEx(rtl::TStream* Stream, Integer StartRow, Integer StartCol, bool AllowReset);
    // The "C" property and the row lists, written and read for the stream wrapper.
    void WriteCells(rtl::TWriter* Writer);
    void ReadCells(rtl::TReader* Reader);
    void WriteRowList(rtl::TWriter* Writer, Integer Kind);
    void ReadRowList(rtl::TReader* Reader, Integer Kind);
    bool HasRowListData(Integer Kind) const;
    // The save or load in progress (null outside one).
    TRVTableStreamSaveInfo* StreamSaveInfo() const { return FStreamSaveInfo; }
    // The read type of the record being read (0 or 2; 4 or 5 when its pictures are not inside).
    Integer FRVFReadType = 0;

    // ---- published properties
    // The write accessors store directly while the table is not inserted in a document; an
    // inserted table changes them through ChangeIntProperty (one undo step by name in an
    // editor's document), the write by name coming back here with rvtsInserted cleared.
    Integer HeadingRowCount() const { return FIntegerProperties[2]; }
    void SetHeadingRowCount(Integer Value) { SetIndexedIntProperty(2, Value); }
    Integer RowBandSize() const { return FIntegerProperties[0]; }
    void SetRowBandSize(Integer Value) { SetIndexedIntProperty(0, Value); }
    Integer ColBandSize() const { return FIntegerProperties[1]; }
    void SetColBandSize(Integer Value) { SetIndexedIntProperty(1, Value); }
    TRVOpacity Opacity() const { return FOpacity; }
    void SetOpacity(TRVOpacity Value);
    TRVTableOptions Options() const { return FOptions; }
    void SetOptions(TRVTableOptions Value) { FOptions = Value; }
    TRVTablePrintOptions PrintOptions() const { return FPrintOptions; }
    void SetPrintOptions(TRVTablePrintOptions Value) { FPrintOptions = Value; }
    TRVHTMLLength BestWidth() const { return FBestWidth; }
    void SetBestWidth(TRVHTMLLength Value);
    const TRVUnicodeString& TextRowSeparator() const { return FTextRowSeparator; }
    void SetTextRowSeparator(const TRVUnicodeString& Value) { FTextRowSeparator = Value; }
    const TRVUnicodeString& TextColSeparator() const { return FTextColSeparator; }
    void SetTextColSeparator(const TRVUnicodeString& Value) { FTextColSeparator = Value; }
    TRVStyleLength BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TRVStyleLength Value);
    TRVTableBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TRVTableBorderStyle Value);
    TRVStyleLength BorderVSpacing() const { return FBorderVSpacing; }
    void SetBorderVSpacing(TRVStyleLength Value);
    TRVStyleLength BorderHSpacing() const { return FBorderHSpacing; }
    void SetBorderHSpacing(TRVStyleLength Value);
    TRVBooleanRect* VisibleBorders() const { return FVisibleBorders.get(); }
    void SetVisibleBorders(const TRVBooleanRect* Value) { FVisibleBorders->Assign(Value); }
    TRVStyleLength CellHPadding() const { return FCellHPadding; }
    void SetCellHPadding(TRVStyleLength Value);
    TRVStyleLength CellVPadding() const { return FCellVPadding; }
    void SetCellVPadding(TRVStyleLength Value);
    // The mean of the two paddings, a half rounded to the even neighbour.
    TRVStyleLength CellPadding() const;
    // Both paddings: two steps (horizontal, then vertical) in an editor's document.
    void SetCellPadding(TRVStyleLength Value);
    TRVTableBorderStyle CellBorderStyle() const { return FCellBorderStyle; }
    void SetCellBorderStyle(TRVTableBorderStyle Value);
    TRVStyleLength CellBorderWidth() const { return FCellBorderWidth; }
    void SetCellBorderWidth(TRVStyleLength Value);
    TRVStyleLength CellVSpacing() const { return FCellVSpacing; }
    void SetCellVSpacing(TRVStyleLength Value);
    TRVStyleLength CellHSpacing() const { return FCellHSpacing; }
    void SetCellHSpacing(TRVStyleLength Value);
    TRVStyleLength VRuleWidth() const { return FVRuleWidth; }
    void SetVRuleWidth(TRVStyleLength Value);
    TRVStyleLength HRuleWidth() const { return FHRuleWidth; }
    void SetHRuleWidth(TRVStyleLength Value);
    bool VOutermostRule() const { return FVOutermostRule; }
    void SetVOutermostRule(bool Value);
    bool HOutermostRule() const { return FHOutermostRule; }
    void SetHOutermostRule(bool Value);

    // ---- undoable cell, row and border properties (fmxRVTableProps.cpp)
    // Each records one rvutTableCell (rvutTableRow, rvutTable) step in an editor's document and
    // stores directly elsewhere; an equal value records nothing.
    void SetCellBestWidth(TRVHTMLLength Value, Integer Row, Integer Col) { SetCellBestWidthEx(-1, Value, Row, Col); }
    void SetCellBestWidthEx(Integer ItemNo, TRVHTMLLength Value, Integer Row, Integer Col);
    void SetCellBestHeight(TRVStyleLength Value, Integer Row, Integer Col) { SetCellBestHeightEx(-1, Value, Row, Col); }
    void SetCellBestHeightEx(Integer ItemNo, TRVStyleLength Value, Integer Row, Integer Col);
    void SetCellIgnoreContentHeight(bool Value, Integer Row, Integer Col);
    void SetCellRotation(TRVDocRotation Value, Integer Row, Integer Col);
    void SetCellOptions(TRVTableCellOptions Value, Integer Row, Integer Col);
    void SetCellColor(TRVColor Value, Integer Row, Integer Col);
    void SetCellOpacity(TRVOpacity Value, Integer Row, Integer Col);
    void SetCellBackgroundStyle(TRVItemBackgroundStyle Value, Integer Row, Integer Col);
    void SetCellBorderColor(TRVColor Value, Integer Row, Integer Col);
    void SetCellBorderLightColor(TRVColor Value, Integer Row, Integer Col);
    void SetCellVAlign(TRVCellVAlign Value, Integer Row, Integer Col);
    void SetCellTag(const TRVTag& Value, Integer Row, Integer Col);
    // A placement property of the cell's background (created meanwhile, dropped again when it
    // holds only defaults).
    void SetCellBackgroundProperty(TRVBackgroundPropertyId PropId, Integer Value, Integer Row, Integer Col);
    void SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, Integer Row, Integer Col) {
        SetCellVisibleBordersEx(-1, Left, Top, Right, Bottom, Row, Col);
    }
    void SetCellVisibleBordersEx(Integer ItemNo, bool Left, bool Top, bool Right, bool Bottom, Integer Row,
        Integer Col);
    void SetTableVisibleBorders(bool Left, bool Top, bool Right, bool Bottom);
    void SetRowVAlign(TRVCellVAlign Value, Integer Row) { SetRowVAlignEx(-1, Value, Row); }
    void SetRowPageBreakBefore(bool Value, Integer Row) { SetRowPageBreakBeforeEx(-1, Value, Row); }
    void SetRowKeepTogether(bool Value, Integer Row) { SetRowKeepTogetherEx(-1, Value, Row); }
    // The table's background placement property PropId, undoable in an editor's document.
    void SetBackgroundProperty(TRVBackgroundPropertyId PropId, Integer Value);
    void ChangeCellIntProperty(Integer ItemNo, const String& PropName, Integer Value, Integer Row, Integer Col,
        bool AffectSize, bool AffectWidth);
    void ChangeCellBackgroundProperty(Integer ItemNo, const String& PropName, Integer Value, Integer Row, Integer Col);
    // The open cell editor brought up to date (nothing without one; UpdateInplaceColor also
    // resets the document's animated backgrounds).
    void UpdateInplacePaddings();
    void UpdateInplaceVAlign();
    void UpdateInplaceColor();
    // No opaque colour of the cell's own.
    bool IsCellTransparent(Integer Row, Integer Col);
    // Neither the cell, nor the table, nor the table's paragraph background is opaque.
    bool IsCellBackgroundTransparent(Integer Row, Integer Col);
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) const override;

    // ---- rules and resizing (fmxRVTableMouse.cpp), in screen pixels relative to the table
    // The vertical rule under X: 0 the left edge, k the boundary before column k, ColCount the
    // right edge; -1 for none (MinX and ZeroChangeX then unset). MinX is the start of the
    // column before the rule (-1 for rule 0), ZeroChangeX the rule's own position. IsStrict:
    // a coordinate outside the table hits nothing (else it is moved to the nearest edge).
    Integer GetVerticalRuleNo(TRVCoord X, TRVCoord& MinX, TRVCoord& ZeroChangeX, bool IsStrict);
    Integer GetHorizontalRuleNo(TRVCoord Y, TRVCoord& MinY, TRVCoord& ZeroChangeY, bool IsStrict);
    // The column (row) whose extent with its padding holds the coordinate, -1 for none.
    // The rules and ColumnAt take X as shown; rule numbers, MinX and ZeroChangeX are logical
    // (the left edge of a right-to-left table is rule ColCount, shown at the right).
    Integer ColumnAt(TRVCoord X);
    Integer RowAt(TRVCoord Y);
    // Column Index gets the extent Width (from its start to the dragged rule): the preferred
    // widths of its cells change (percentages for a percentage column), and unless Shift, the
    // last column or a percentage column follows, the next column gives or takes the
    // difference. Row Index gets the height Height. One rvutResize step in an editor's document;
    // elsewhere the sizes change directly.
    void ResizeCol(Integer Index, TRVCoord Width, bool Shift);
    void ResizeRow(Integer Index, TRVCoord Height);
    // The mouse over the table (table coordinates; Button and Shift as the document passes
    // them): cursors over rules and selection strips, rule drags with a dashed line and a
    // resize on release, cell selection by dragging, whole rows and columns from the edges,
    // and the cells' documents told of the mouse inside their content.
    bool MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) override;
    bool MouseDown(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo,
        TCustomRVData* ARVData) override;
    bool MouseUp(Integer Button, Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) override;
    void MouseLeave() override;
    // A press into cell (Row, Col): the cell editor opens there (unless the press is a touch),
    // takes the mouse capture and gets the press in its own coordinates. False when no editor
    // edits the cell afterwards (refused, or a touch without one).
    bool ClickIntoCell(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, Integer ItemNo,
        Integer Row, Integer Col);
    // A press near a rule released where it was pressed, at (X, Y) inside the table's cells
    // (not on its outer frame): a click, which the cell under the point takes as a click a few
    // pixels further in: its editor opens there and gets the press and the release. False when
    // the point is not inside the cells or no editor edits that cell afterwards.
    bool ClickThroughRule(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, Integer ItemNo);
    // The document's feedback callback while a rule is dragged: the dashed line follows the
    // pointer (document coordinates), never before the start of the column or row in front.
    void DrawResizingLine(TCustomRVFormattedData* Doc, TRVCoord X, TRVCoord Y);
    // The dashed line of the drag in progress (null outside one).
    fmx::TLine* ResizingLine() const;
    // Leaving the document: a rule drag or cell selection in progress ends.
    void Hiding(TCustomRVData* ARVData) override;
    // The cell editor with its cell's position, or nil with -1, -1.
    TCustomRodoVudaEdit* GetEditedCell(Integer& Row, Integer& Col);
    // Before the document opens a new undo group: the cell editor's pending undo is merged.
    void FinalizeUndoGroup() override { MergeInplaceUndo(false); }
    // The first cell (row by row, left to right) whose document holds AControl as an item.
    bool GetCellWhichOwnsControl(const rtl::TObject* AControl, Integer& ARow, Integer& ACol, Integer& AItemNo) const;
    bool OwnsControl(const rtl::TObject* AControl) const override;

    // ---- the cell editor (fmxRVTableInplaceTable.cpp)
    // OnCellEditing's answer (true without a handler).
    bool DoCellEditing(Integer Row, Integer Col, bool Automatic);
    // Opens the cell editor over (Row, Col) of the table, item ItemNo of its document (-1: found
    // here); only in an editor's document, and unless Unquestioning only when OnCellEditing
    // allows. The previous editor is closed first; CaretAtStart wins over CaretAtEnd.
    void CreateInplace(Integer ItemNo, Integer Row, Integer Col, bool ABuildJumps, bool CaretAtStart, bool CaretAtEnd,
        bool SetTime, bool Unquestioning);
    void EditCell(Integer Row, Integer Col) { EditCell_(Row, Col, false); }
    // In a viewer the cell is only chosen; a table inside an edited cell opens the outer
    // editor first ("Internal error" when its cell is not in the outer table).
    void EditCell_(Integer Row, Integer Col, bool Unquestioning);
    // Closes the cell editor (its destructor hands the cell back); without UnassignChosen the
    // editor goes in its clearing state. The x kept for Up and Down survives.
    void DestroyInplace(bool UnassignChosen = true);
    // Called by the editor's destructor: its undo merged, its items back in the cell, the cell
    // laid out and its selection restored (unless clearing), then OnCellEndEdit.
    void InplaceDeleted(bool Clearing);
    // Closing the editor around a command that keeps the editing position, and reopening it.
    void SaveInplace();
    void RestoreInplace();
    void UpdateStoredInplaceSelection();
    static void StoreInplaceSelection(TCustomRVFormattedData* RVData, TRVTableInplaceParamStorage& Storage);
    // Bounds that no longer fit are ignored.
    static void RestoreInplaceSelection(TCustomRVFormattedData* RVData, const TRVTableInplaceParamStorage& Storage);
    // The editor's change handler: relays the change; when the editor's content changed size,
    // the table is laid out again around it (the whole document when its minimum width moves).
    void InplaceChanged(TCustomRodoVudaEdit* Sender, bool ClearRedo);
    // The editor laid over its cell, on whole pixels, below the offset that the cell's vertical
    // alignment gives its content (given, or the cell's own now). The offset may be negative:
    // content as tall as the cell comes out a fraction higher than the cell allows. A move of the
    // editor moves what its document placed from its corner (a nested table's editor, controls;
    // Canvas as the placement of the table's document passes it).
    void PlaceInplaceEditor(std::optional<TRVCoord> ExtraVOffs = std::nullopt, TRVFMXCanvas* Canvas = nullptr);
    // The table's top-left corner in the coordinates of the cell editor's parent control (the
    // editor's place there less its cell's place in the table).
    void GetInplaceTableOrigin(TRVCoord& X, TRVCoord& Y);
    // The document forgot the chosen cell: the cell drops its selection and the cell editor
    // closes (it must not outlive the document's knowledge of it).
    void CleanUpChosen() override;
    // Set when the chosen cell was forgotten while the editor could not go (InplaceMustStay):
    // the editor closes once that has returned, unless the table takes the cell back for it
    // (KeepInplaceChosen), which withdraws the posted close.
    bool FInplaceClosePending = false;
    // Inside the deselection of the editor's own document, one of its edits, or a reformat of
    // the table's document that the editor's change started: freeing the editor now would free
    // it under its own running code.
    bool InplaceMustStay(class TRVTableInplaceEdit* Editor) const;
    // The edited cell becomes the document's chosen one again and a pending close is withdrawn.
    void KeepInplaceChosen(class TRVTableInplaceEdit* Editor);
    // The number of the root document's item that holds this table (directly or through cells).
    Integer GetOutermostItemNo();
    // The cell editor's mouse and drag events handed to the parent control.
    void InstallInplaceForwarders(class TRVTableInplaceEdit* Editor);
    void AdjustInserted(TRVCoord Adjusty, TCustomRVData* ARVData, TRVFMXCanvas* RVCanvas, TRVCoord X,
        TRVCoord Y) override;
    // The caret leaves the edited cell in direction Dir (posted by the editor).
    void InplaceGetOut(class TRVTableInplaceEdit* Editor, TRVCellDirection Dir);
    // Shift with an arrow after a keyboard cell selection started: the selection grows.
    void KeyDown(Word Key, Integer Shift) override;
    bool EnterItem(Integer From, TRVCoord Coord) override;
    void BuildJumps(Integer& StartJumpNo) override;
    void ValidateFocusedCell();
    bool MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, Integer& TopLevelItemNo) override;
    void ClearFocus() override;
    // The control took the focus by itself: the cell holding it becomes the focused cell, its
    // owning item the cell's focused item (a table inside the cell goes on searching).
    bool AdjustFocusToControl(const rtl::TObject* Control, TCustomRVData*& TopLevelRVData,
        Integer& TopLevelItemNo) override;

    TRVCellEditingEvent OnCellEditing;
    TRVCellEndEditEvent OnCellEndEdit;
    TRVTableDrawBorderEvent OnDrawBorder;
    TRVTableDrawBackEvent OnDrawBackground;

    // ---- fields (in the order of the design)
    std::unique_ptr<TRVTableRows> FRows;
    TRVTableCellData* FLastCellMovedAbove = nullptr;
    TRVTableStates FState;
    TRVCoord MyTop = 0, MyLeft = 0;
    TRVCoord MyClientTop = 0, MyClientLeft = 0;
    TRVCoord DRCoord = 0, DRDelta = 0, DRMin = 0, DRMax = 0;
    TRVCoord FMinWidthPlus = 0, FInplaceMinWidthPlus = 0;
    Integer CachedItemNo = -1;
    Integer MouseRow = -1, MouseCol = -1;
    Integer DRNo = -1;
    Integer FSelStartCol = -1, FSelStartRow = -1;
    Integer FSelColOffs = 0, FSelRowOffs = 0;
    Integer BusyCount = 0;
    Integer FFocusedCellRow = -1, FFocusedCellCol = -1;
    Integer ChosenCellRow = -1, ChosenCellCol = -1;
    TRVStyleLength FCellVSpacing = 2, FCellHSpacing = 2;
    TRVStyleLength FCellHPadding = 1, FCellVPadding = 1;
    TRVStyleLength FBorderWidth = 0;
    TRVHTMLLength FBestWidth = 0;
    std::array<TRVColor, RVTableColorPropertyCount> FColors{};
    std::array<Integer, 3> FIntegerProperties{1, 1, 0};
    TRVStyleLength FCellBorderWidth = 0, FHRuleWidth = 0, FVRuleWidth = 0, FBorderHSpacing = 2, FBorderVSpacing = 2;
    TRVTableBorderStyle FBorderStyle = rvtbRaised, FCellBorderStyle = rvtbLowered;
    bool FHOutermostRule = false, FVOutermostRule = false;
    TRVTableOptions FOptions{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect};
    TRVTablePrintOptions FPrintOptions{rvtoHalftoneBorders, rvtoRowsSplit};
    TRVTableInplaceParamStorage FStoredInplace;
    TRVUnicodeString FTextRowSeparator = u"\r\n", FTextColSeparator = u"\r\n";
    TRVUnicodeString FBackgroundImageFileName;
    std::unique_ptr<TRVTableBackgroundProperties> FBackgroundProperties;
    std::unique_ptr<TRVBooleanRect> FVisibleBorders;
    TRVTableStreamSaveInfo* FStreamSaveInfo = nullptr;   // component streaming (not owned here yet)
    std::unique_ptr<TRVTableStoredColWidths> FStoredColWidths;
    TRVOpacity FOpacity = 100000;
    TRVTablePrintData* FPrintData = nullptr;             // printing (not owned here yet)
    TRVCoord FMinLineWidth = 1;
    std::unique_ptr<rtl::TObject> FResizingLine;
    std::unique_ptr<TRVTableItemFormattingInfo> Fmt;
    const TRVScreenAndDevice* cursad = nullptr;
    // The cells' content minimum widths measured in one formatting pass (TRVFormatPassScope), for
    // the layout of the same pass: the pass, what they were measured with, the values row by row
    // (-1: not measured).
    struct TPassMinWidths {
        uint64_t Pass = 0;
        bool HasSad = false;
        TRVScreenAndDevice Sad;
        TRVFMXCanvas* Canvas = nullptr;
        TRVCoord Mlw = 0;
        std::vector<TRVCoord> Values;
    } FPassMinWidths;
    // The cell FormatCells is formatting and its index in FPassMinWidths.Values (row by row), so
    // that the cell's question for its kept minimum width does not search the grid for it.
    const TRVTableCellData* FFormattingCell = nullptr;
    size_t FFormattingCellIndex = 0;
    // What the last complete layout of the table's own Fmt measured, for the next edit in the
    // cell editor (FormatAfterCellEdit): the cells' content minimum widths (row by row) with what
    // they were measured with, the widest of each column's single-column cells, the rows' heights
    // before cells spanning rows and the pixel grid, the document width laid out in, and whether
    // cells span rows or hold vertical text. Changed() drops it; each complete layout makes it
    // again; the cell editor's layout updates the edited cell's entries.
    struct TKeptLayout {
        bool Valid = false;
        bool HasSad = false;
        TRVScreenAndDevice Sad;
        float Scale = 0;  // of the canvas (GetCanvasScale): each layout has a canvas object of its own
        TRVCoord Mlw = 0;
        float Ppi = 0;
        TRVCoord DocWidth = 0;
        bool RowSpans = false, VerticalCells = false;
        // Set while FormatAfterCellEdit has the column widths computed again: the layout's
        // measures come from MinWidths (all current then) instead of the cells.
        bool Reuse = false;
        std::vector<TRVCoord> MinWidths, ColMax, RowHeights;
    } FKeptLayout;
    // The cell the cell editor changed, for the table's next layout (-1: none).
    Integer FEditedCellRow = -1, FEditedCellCol = -1;
    bool FMakingSelection = false;
    TCustomRodoVudaEdit* FInplaceEditor = nullptr;

private:
    void Init(Integer nRows, Integer nCols, TCustomRVData* AMainRVData);
    // RowBandSize (0), ColBandSize (1), HeadingRowCount (2): by name when inserted.
    void SetIndexedIntProperty(Integer Index, Integer Value);
};

// ---------------------------------------------------------------- printing across pages (fmxRVTablePrint.cpp)

class TCellPtblRVData;
class TRVFootnotePtblRVData;

// One printed page of a table: row slots FRowIndices[0..n-2] (FRowIndices[n-1] is the row after
// them) with tops FRowStarts (table coordinates; heading rows take the top of every part; the last
// entry is the bottom of the last slot). A cut line holds, per column, the page of the cell content
// shown in the part's first row (top) or in the next part's (bottom): 0 nothing more, 1 the start,
// n page n. A part without row indices is the placeholder of the part being made.
class TRVTablePrintPart : public TRVMultiDrawItemPart {
public:
    String ClassName() const override { return u"TRVTablePrintPart"; }
    std::vector<Integer> FRowIndices;
    std::vector<TRVCoord> FRowStarts;
    std::unique_ptr<std::vector<Integer>> FTableTopCutLine, FTableBottomCutLine;
    bool FRowFinished = true;
    TRVCoord FHeadingHeight = 0;
    TRVTableItemFormattingInfo* FFmtRef = nullptr;

    bool IsPlaceholder() const { return FRowIndices.empty(); }
    Integer SlotCount() const { return FRowIndices.empty() ? 0 : static_cast<Integer>(FRowIndices.size()) - 1; }
    Integer GetSoftPageBreakInfo() override { return FRowIndices.empty() ? -1 : FRowIndices.front(); }
    // The part's rows with the heading rows and the printed column widths (printing/fmxRVTablePrint.cpp).
    bool SaveItemPartRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ParaNo,
        const TRVScreenAndDevice* SaD) override;
    bool IsComplexSoftPageBreak(TRVMultiDrawItemInfo* ADrawItem) override;
    void AssignSoftPageBreaksToItem(TRVMultiDrawItemInfo* ADrawItem, TCustomRVItemInfo* Item) override;
    // A cell of RowSpan slots from slot Index is AHeight high: the slots after it grow to hold it.
    void UpdateRowStarts(Integer Index, Integer RowSpan, TRVCoord AHeight, TRVCoord& MaxRowStart);
};

// The printing draw item of a table: its printed layout Fmt (Fmt.Rows holds a TCellPtblRVData per
// grid position that has a cell, row-major, null at covered positions) and its parts, one per page.
class TRVTablePrintInfo : public TRVMultiDrawItemInfo {
public:
    explicit TRVTablePrintInfo(TRVTableItemInfo* ATable);
    ~TRVTablePrintInfo() override;
    String ClassName() const override { return u"TRVTablePrintInfo"; }

    TRVScreenAndDevice sad{};
    TRVTableItemInfo* FTable;
    Integer FHeadingRowCount = 0;
    std::unique_ptr<TRVTableItemFormattingInfo> Fmt;

    TCellPtblRVData* GetPrintableCell(Integer Row, Integer Col) const;
    TRVTablePrintPart* Part(Integer Index) const;
    Integer PartCount() const { return static_cast<Integer>(PartsList.size()); }

    void SetSize(TRVCoord AWidth, TRVCoord AHeight) override { (void)AWidth; (void)AHeight; }
    bool InitSplit(const TRVScreenAndDevice& Asad, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;
    bool CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice& Asad, bool FirstOnPage, bool PageHasFootnotes,
        bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;
    bool SplitAt(TRVCoord Y, const TRVScreenAndDevice& Asad, bool FirstOnPage, TRVNoteListOwner& FootnoteRVDataList,
        TRVCoord& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) override;
    void ResetPages(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
        bool FootnotesChangeHeight) override;
    void UnformatLastPage(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
        bool FootnotesChangeHeight) override;
    void AddAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight, bool FootnotesChangeHeight) override;
    void DecHeightByFootnotes(TRVCoord& AHeight, bool& ThisPageHasFootnotes) override;
    void RemoveAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight, bool FootnotesChangeHeight) override;
    bool GetPartNo(TCustomRVData* RVData, Integer AItemNo, Integer OffsInItem, Integer& PartNo, Integer& LocalPageNo,
        Integer& LocalPageCount, TCustomRVData*& APtRVData) override;
    // The rectangle of a cell's document on part Part (-1: the table not split), in table
    // coordinates; Origin is where its content starts. False without a printable cell there.
    bool GetSubDocCoords(const TRVStoreSubRVData* Location, Integer APart, fmx::TRectF& InnerCoords,
        fmx::TRectF& OuterCoords, fmx::TPointF& Origin, TRVCoord MinLineWidth);
    Integer GetLocalPageNoFor(const TRVStoreSubRVData* Location, Integer APart);
    TCellPtblRVData* GetPrintableRVDataFor(const TRVStoreSubRVData* Location) const;

    // Quantities of the split in device pixels.
    struct TMetrics {
        TRVCoord BW = 0, BVS = 0, CBW = 0, CVP = 0, CVS = 0;
        TRVCoord RO() const { return (CVP + CBW) * 2 + CVS; }
        TRVCoord BA() const { return BW + BVS - CVS; }
    };
    TMetrics Metrics(TRVCoord MinLineWidth) const;
    // The least height of the next part of a table that goes on: its heading rows and borders,
    // and the first line each of its cells that go on (or start there) keeps at the page's top
    // whatever the room (a table nested there that goes on: its own least height).
    TRVCoord ContinuedPartLeastHeight(TRVCoord MinLineWidth) const override;

private:
    Integer FSplitHeading = 0;
    bool FFirstOnPage = false;
    // The cells that keep the first page a split measured them with (see SplitAt_CellHeight).
    std::vector<TCellPtblRVData*> FMeasuredCells;
    // The height of a cell of the part being measured; the notes its measure placed go to Placed.
    TRVCoord SplitAt_CellHeight(TRVTablePrintPart* APart, Integer Slot, Integer MRow, Integer MCol, Integer Page,
        bool Separator, TRVCoord& Height, Integer FootnoteRow, TRVNoteListOwner& FootnoteRVDataList,
        bool FootnotesChangeHeight, const TMetrics& K, TRVCoord MinLineWidth,
        std::vector<TRVFootnotePtblRVData*>& Placed);
    void SplitAt_FormatRest(TRVTablePrintPart* APart, Integer First, Integer Last, Integer R0,
        TRVNoteListOwner& FootnoteRVDataList, TRVCoord MinLineWidth);
    void RemovePlaceholder();
    void FinishSplit();
};

// What a printed part draws while it is drawn.
class TRVTablePrintData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTablePrintData"; }
    fmx::TRectF CellRect{};
    Integer CellRow = -1, CellCol = -1, CellPage = 0;
    TRVTableItemFormattingInfo* CurrentPrintFmt = nullptr;
};

// ---------------------------------------------------------------- component streaming

// One printed page of a table as its RVF record needs it: the part's rows and its printed
// column widths (device pixels at ppxDevice), written as the "colwidths=" line.
struct TRVTableRVFPart {
    Integer FirstRow = 0;
    Integer RowCount = 0;
    Integer ppxDevice = 0;
    TRVCoord TableWidth = 0;
    std::vector<TRVCoord> ColWidths;
    // The printed layout the part was cut from (its Rows: a printable cell per grid position), the
    // part's first row and, per column, the page of the cell content shown there (none: page 1).
    const TRVTableItemFormattingInfo* PrintFmt = nullptr;
    Integer PartFirstRow = -1;
    std::vector<Integer> TopCutLine;
};
// Writes page Page of a printed cell's content (split into pages) as the cell's "Data" value: a
// 32-bit byte count, then that page as an RVF document (nothing for page 0).
void RVSavePrintedCellPage(rtl::TStream* Stream, TCellPtblRVData* Cell, Integer Page);
// The printable cell at Index (row-major) of a printed layout, or nil.
TCellPtblRVData* RVPrintedCellAt(const TRVTableItemFormattingInfo* PrintFmt, Integer Index);
// Whether a printed cell's content was split into pages.
bool RVPrintedCellHasPages(TCellPtblRVData* Cell);

class TRVTableSW;
class TD;

// The state of one save or load of a table's component stream: the rectangle written or read
// and how. The table holds it only while the operation runs.
class TRVTableStreamSaveInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTableStreamSaveInfo"; }
    const TRVTableRVFPart* Part = nullptr;
    Integer CellPage = 0;
    TCellPtblRVData* CellPtblRVData = nullptr;
    Integer TopRow = 0, LeftCol = 0, RowCount = 0, ColCount = 0;
    bool SaveHeadingRows = false, SelectionOnly = false, SavePictures = false, NoReset = false;
    bool LoadResult = true;
    // The cell wrapper of the root being read: the reader notifies it after the whole stream.
    TD* CellWrapper = nullptr;
    // While the cell list is read, new cells start without items: the read gives them theirs
    // (or the empty paragraph of a new cell when the stream has no document for them).
    bool MakingCellsToRead = false;
    // The cell whose record is being read when the read made it and nothing has filled it yet
    // (null otherwise): its first document is read without clearing the cell before.
    TRVTableCellData* UntouchedCell = nullptr;
};

// The cell wrapper of a table stream: its one published object property c is the cell that
// is being written or read. FCellCount counts the cells read through it (from 1).
class TD : public rtl::TComponent {
public:
    String ClassName() const override { return u"TD"; }
    const rtl::TPropList& PublishedProperties() const override;
    Integer FCellCount = 1;
    TRVTableSW* FRVTableSW = nullptr;
    TRVTableCellData* FCell = nullptr;
};

// The root of a table stream: T is the table; "C" (the cells), "RowVAlign",
// "RowPageBreakBefore" and "RowKeepTogether" are its defined properties.
class TRVTableSW : public rtl::TComponent {
public:
    explicit TRVTableSW(TRVTableItemInfo* ATable = nullptr) : FTable(ATable) { FTD.FRVTableSW = this; }
    String ClassName() const override { return u"TRVTableSW"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    TRVTableItemInfo* FTable;
    TD FTD;
};

// The value of a "BackgroundImg" property: a 32-bit count and the bytes of the picture's file
// extension, then a 32-bit count and the picture's own file bytes. Reading checks every count
// against the bytes left; bytes that no picture format decodes give a copy of the style
// sheet's placeholder picture (null without one or for an empty block).
void RVWriteTableBackgroundImg(rtl::TStream* Stream, TRVGraphicFM* Graphic);
std::unique_ptr<TRVGraphicFM> RVReadTableBackgroundImg(rtl::TStream* Stream, TCustomRVData* RVData);

// Creates a table of nRows x nCols with the item factory's table class, registering
// TRVTableItemInfo first when no table class is set.
TRVTableItemInfo* RVCreateTableItem(TCustomRVData* AMainRVData, Integer nRows, Integer nCols);

// Unit start-up and shut-down: registers TRVTableItemInfo as the table class of -60; unregisters
// it while the factory exists and the class is still the registered one.
void fmxRVTableInitialization();
void fmxRVTableFinalization();

// Debug builds check the grid invariant after each change of the grid and stop on a broken
// grid; release builds do nothing. The text of the first violation, empty for a sound grid.
std::string RVCheckTableGrid(const TRVTableRows* Rows);
void RVAssertTableGrid(const TRVTableRows* Rows);
