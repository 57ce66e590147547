/*
 * Builds and maintains a table's grid of cells and links it to the document that holds the table.
 * A rows list owns rows, a row owns cells, and each entry is either a cell or null where a
 * neighbour's span covers the position. Every position must be covered exactly once; merging,
 * colour lookup and heading checks lean on that, and debug builds assert it after a reset or
 * merge. Cells are made through the table's cell class and reach their document through row, rows
 * list and main document, so these links must be set before a cell is used. Published properties
 * and factory registration come last.
 */
#include "tables/fmxRVTable.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "rtl/Persistence.h"
#include "rtl/StartupCode.h"
#include "tables/fmxRVTableFuncs.h"

using rtl::TPropList;

// ---------------------------------------------------------------- names

const std::vector<String>& RVCellVAlignNames() {
    // Built on the first call and kept for the rest of the run, so the reference stays valid and
    // code that runs before this unit's globals are set up can still ask for it. The other name
    // lists below work the same way.
    static const std::vector<String> n{u"rvcTop", u"rvcMiddle", u"rvcBottom", u"rvcVDefault"};
    return n;
}
const std::vector<String>& RVTableOptionNames() {
    // PublishedProperties hands this list to the Options property, so the names are what that
    // property is known by outside the code; the same goes for the print option and border style
    // lists.
    static const std::vector<String> n{u"rvtoEditing", u"rvtoRowSizing", u"rvtoColSizing", u"rvtoRowSelect",
        u"rvtoColSelect", u"rvtoNoCellSelect", u"rvtoRTFSaveCellPixelBestWidth", u"rvtoRTFAllowAutofit",
        u"rvtoHideGridLines", u"rvtoOverlappingCorners", u"rvtoCellBelowBorders", u"rvtoIgnoreContentWidth",
        u"rvtoIgnoreContentHeight"};
    return n;
}
const std::vector<String>& RVTablePrintOptionNames() {
    static const std::vector<String> n{u"rvtoHalftoneBorders", u"rvtoRowsSplit", u"rvtoWhiteBackground", u"rvtoContinue"};
    return n;
}
const std::vector<String>& RVTableBorderStyleNames() {
    static const std::vector<String> n{u"rvtbRaised", u"rvtbLowered", u"rvtbColor", u"rvtbRaisedColor",
        u"rvtbLoweredColor"};
    return n;
}
const std::vector<String>& RVTableCellOptionNames() {
    static const std::vector<String> n{u"rvtcoReverseLineOrder", u"rvtcoUseVerticalFonts"};
    return n;
}
// Prop indexes the array directly, so the names must keep the order of the enumeration and Prop
// must be below RVTableColorPropertyCount. PublishedProperties adds an underscore to each name:
// Color becomes Color_.
const String& RVTableColorPropertyName(TRVTableColorProperty Prop) {
    static const String n[RVTableColorPropertyCount] = {u"Color", u"BorderColor", u"BorderLightColor",
        u"CellBorderColor", u"CellBorderLightColor", u"HeadingRowColor", u"LastRowColor", u"OddRowsColor",
        u"EvenRowsColor", u"FirstColumnColor", u"LastColumnColor", u"OddColumnsColor", u"EvenColumnsColor",
        u"VRuleColor", u"HRuleColor", u"CellOverrideColor"};
    return n[Prop];
}

// ---------------------------------------------------------------- grid check

std::string RVCheckTableGrid(const TRVTableRows* Rows) {
    if (!Rows) return "no rows object";
    const Integer nRows = Rows->Count();
    // The first row sets the width that all other rows must match.
    const Integer nCols = Rows->GetColCount();
    std::vector<std::vector<int>> covered(nRows, std::vector<int>(nCols, 0));
    auto at = [](Integer r, Integer c) { return "(" + std::to_string(r) + "," + std::to_string(c) + ")"; };
    for (Integer r = 0; r < nRows; ++r) {
        const TRVTableRow* row = Rows->Get(r);
        if (!row) return "row " + std::to_string(r) + " is nil";
        if (row->Count() != nCols)
            return "row " + std::to_string(r) + " has " + std::to_string(row->Count()) + " entries, not " +
                   std::to_string(nCols);
        if (row->Rows() != Rows) return "row " + std::to_string(r) + " belongs to another rows list";
        for (Integer c = 0; c < nCols; ++c) {
            const TRVTableCellData* cell = row->Get(c);
            if (!cell) continue;
            // The links upwards must agree with the place in the grid, because a cell finds its
            // table and document through its row. A cell detached for the undo list but still
            // standing in the grid is reported here.
            if (cell->Row() != row) return "the cell at " + at(r, c) + " belongs to another row";
            if (cell->ColSpan() < 1 || cell->RowSpan() < 1) return "the cell at " + at(r, c) + " has a span below 1";
            // Has to pass before the loops below, which use the span to index the covered counts.
            // In a grid of 3 columns, a cell at column 2 with ColSpan 2 gives 2 + 2 = 4 > 3 and is
            // refused.
            if (r + cell->RowSpan() > nRows || c + cell->ColSpan() > nCols)
                return "the cell at " + at(r, c) + " reaches beyond the grid";
            for (Integer rr = r; rr < r + cell->RowSpan(); ++rr)
                for (Integer cc = c; cc < c + cell->ColSpan(); ++cc) {
                    // Positions under a span, other than the cell's own, must be null entries.
                    if ((rr != r || cc != c) && Rows->Get(rr)->Get(cc))
                        return "the cell at " + at(r, c) + " covers the cell at " + at(rr, cc);
                    ++covered[rr][cc];
                }
        }
    }
    // Catches what no single cell shows. A null entry that no span reaches has count 0. In a 2 x 2
    // grid, a cell at (0,1) with RowSpan 2 and one at (1,0) with ColSpan 2 both reach the null
    // entry (1,1), which then has count 2.
    for (Integer r = 0; r < nRows; ++r)
        for (Integer c = 0; c < nCols; ++c)
            if (covered[r][c] != 1)
                return "position " + at(r, c) + " is covered " + std::to_string(covered[r][c]) + " times";
    return {};
}

// Works only in builds without NDEBUG; elsewhere the call costs nothing. Call it once a change is
// complete, since the grid may be broken between the steps of one.
void RVAssertTableGrid(const TRVTableRows* Rows) {
#ifndef NDEBUG
    const std::string fault = RVCheckTableGrid(Rows);
    if (!fault.empty()) {
        // Printed first, because the assertion text is fixed and cannot name the position at
        // fault.
        std::fprintf(stderr, "broken table grid: %s\n", fault.c_str());
        assert(!"broken table grid");
    }
#else
    (void)Rows;
#endif
}

// ---------------------------------------------------------------- TRVTableItemFormattingInfo

TRVTableItemFormattingInfo::TRVTableItemFormattingInfo(bool CreateRows) {
    if (CreateRows) Rows = std::make_unique<TRVList>();
}

// Dest is emptied before Source is read, so the two must be different lists.
static void CopyCoords(TRVFMXCoordList& Dest, const TRVFMXCoordList& Source) {
    Dest.Clear();
    for (Integer i = 0; i < Source.Count(); ++i) Dest.Add(Source.Get(i));
}

// Takes over the coordinate lists and the overall size, but not the Rows list. Source must be
// another object, as CopyCoords empties the target first.
void TRVTableItemFormattingInfo::Assign(const TRVTableItemFormattingInfo* Source) {
    CopyCoords(ColWidths, Source->ColWidths);
    CopyCoords(RowHeights, Source->RowHeights);
    CopyCoords(ColStarts, Source->ColStarts);
    CopyCoords(RowStarts, Source->RowStarts);
    FWidth = Source->FWidth;
    FHeight = Source->FHeight;
}

// Empties the four coordinate lists; FWidth and FHeight keep their values, so GetWidth and
// GetHeight of the table still answer the last size. QuickClear leaves them alone too.
void TRVTableItemFormattingInfo::Clear() {
    ColWidths.Clear();
    RowHeights.Clear();
    ColStarts.Clear();
    RowStarts.Clear();
}

// Reaches the same empty lists as Clear, but by setting their counts to 0.
void TRVTableItemFormattingInfo::QuickClear() {
    ColWidths.SetCount(0);
    RowHeights.SetCount(0);
    ColStarts.SetCount(0);
    RowStarts.SetCount(0);
}

// ---------------------------------------------------------------- TRVTableRow

TRVTableRow::TRVTableRow(Integer nCols, TRVTableRows* ARows, TCustomRVData* MainRVData) : FRows(ARows) {
    (void)MainRVData;
    // A negative nCols is taken as 0 here, and the loop below then adds nothing. FRows is already
    // set by the initializer list, which Add needs in order to find the table's cell class.
    SetCapacity(std::max<Integer>(nCols, 0));
    for (Integer i = 0; i < nCols; ++i) Add();
}

// Makes the cell through the table's cell class, so a table type with its own cells gets them in
// every new row. The cell receives this row in its constructor and needs no SetList.
TRVTableCellData* TRVTableRow::Add() {
    TRVTableCellData* cell = FRows->Table()->GetCellDataClass()(this);
    TRVList::Add(cell);
    return cell;
}

TRVTableCellData* TRVTableRow::Insert(Integer Index) {
    TRVTableCellData* cell = FRows->Table()->GetCellDataClass()(this);
    try {
        // The list owns the cell only once the insertion has succeeded. An Index outside the row
        // raises an error, and the cell must then be freed here before the error goes on.
        TRVList::Insert(Index, cell);
    } catch (...) {
        delete cell;
        throw;
    }
    return cell;
}

// Makes the entry for a position that another cell's span covers. The grid is sound again only
// when some cell's ColSpan or RowSpan has been widened over it.
void TRVTableRow::InsertEmpty(Integer Index) { TRVList::Insert(Index, nullptr); }

// Puts in an existing cell, for instance one that was detached, and makes this row its list;
// SetList also advances the tree epoch if the list really changes. A null Cell makes an empty
// entry, as InsertEmpty does.
void TRVTableRow::InsertCell(Integer Index, TRVTableCellData* Cell) {
    TRVList::Insert(Index, Cell);
    if (Cell) Cell->SetList(this);
}

TRVTableCellData* TRVTableRow::Get(Integer Index) const { return static_cast<TRVTableCellData*>(TRVList::Get(Index)); }

// Like InsertCell, links the new cell to this row, so that its parent document and flags come from
// here. Null is allowed and marks a covered position.
void TRVTableRow::Put(Integer Index, TRVTableCellData* Value) {
    TRVList::Put(Index, Value);
    if (Value) Value->SetList(this);
}

// Takes the largest BestHeight among the cells that stand in this row alone; a cell spanning
// several rows says nothing about one of them. AIgnoreContentHeight stays true only if none of the
// counted cells objects, so a row without such cells answers 0 and true.
void TRVTableRow::GetBestHeight(TRVStyleLength& AHeight, bool& AIgnoreContentHeight) const {
    AHeight = 0;
    AIgnoreContentHeight = true;
    for (Integer i = 0; i < Count(); ++i) {
        TRVTableCellData* cell = Get(i);
        if (!cell || cell->RowSpan() > 1) continue;
        AHeight = std::max(AHeight, cell->BestHeight());
        if (!cell->IgnoreContentHeight()) AIgnoreContentHeight = false;
    }
}

// The height is that of the tallest cell confined to this row. If the row has no such cell, or
// they all have height 0, the answer is 10, so a row never comes out with no height.
TRVCoord TRVTableRow::GetHeight() const {
    TRVCoord h = 0;
    for (Integer i = 0; i < Count(); ++i) {
        TRVTableCellData* cell = Get(i);
        if (cell && cell->RowSpan() <= 1) h = std::max(h, cell->GetCellHeight());
    }
    return h == 0 ? 10 : h;
}

// This is the link by which a cell finds its document: the cell asks its row, and the row answers
// the main document of the rows list. Without a rows list the cells have no parent.
TCustomRVData* TRVTableRow::GetParentRVData() { return FRows ? FRows->MainRVData() : nullptr; }

// ---------------------------------------------------------------- TRVTableRows

TRVTableRows::TRVTableRows(Integer nRows, Integer nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable)
    : FMainRVData(AMainRVData), FTable(ATable) {
    // Reset creates cells through FTable, so the table has to be stored before this call, as the
    // initializer list does.
    Reset(nRows, nCols);
}

// Drops the present rows and builds nRows x nCols new cells, each with a span of one position as
// far as the grid check is concerned. Pointers to earlier cells must not be used afterwards.
void TRVTableRows::Reset(Integer nRows, Integer nCols) {
    Clear();
    for (Integer i = 0; i < nRows; ++i) Add(nCols);
    RVAssertTableGrid(this);
}

TRVTableRow* TRVTableRows::Add(Integer nCols) {
    // The row is held by the unique_ptr until the list has taken it, so an error while adding
    // frees it; release then leaves the list as the sole owner. Insert follows the same order.
    auto row = std::make_unique<TRVTableRow>(nCols, this, FMainRVData);
    TRVList::Add(row.get());
    return row.release();
}

TRVTableRow* TRVTableRows::Insert(Integer Index, Integer nCols) {
    auto row = std::make_unique<TRVTableRow>(nCols, this, FMainRVData);
    TRVList::Insert(Index, row.get());
    return row.release();
}

// Takes an existing row and points it at this rows list, through which its cells reach the table
// and the document. Row must not be null, unlike the value given to Put.
void TRVTableRows::InsertRow(Integer Index, TRVTableRow* Row) {
    TRVList::Insert(Index, Row);
    Row->SetRows(this);
}

TRVTableRow* TRVTableRows::Get(Integer Index) const { return static_cast<TRVTableRow*>(TRVList::Get(Index)); }

void TRVTableRows::Put(Integer Index, TRVTableRow* Value) {
    TRVList::Put(Index, Value);
    if (Value) Value->SetRows(this);
}

// A table whose first row has no entries counts as empty too, since the first row stands for the
// column count.
bool TRVTableRows::Empty() const { return Count() == 0 || Get(0)->Count() == 0; }

Integer TRVTableRows::GetColCount() const { return Count() == 0 ? 0 : Get(0)->Count(); }

// Finds the cell that covers a position and where that cell starts. A position outside the grid
// gives null with MRow and MCol at -1. With a 2 x 2 cell at (0,0), asking for (1,1) finds only
// null entries in row 1, then reaches (0,0) in row 0, where 1 - 0 < 2 holds both ways.
TRVTableCellData* TRVTableRows::GetMainCell(Integer ARow, Integer ACol, Integer& MRow, Integer& MCol) const {
    MRow = -1;
    MCol = -1;
    if (ARow < 0 || ARow >= Count() || ACol < 0 || ACol >= Get(ARow)->Count()) return nullptr;
    if (TRVTableCellData* cell = Get(ARow)->Get(ACol)) {
        MRow = ARow;
        MCol = ACol;
        return cell;
    }
    // Leftwards along each row, then one row up. A broken grid must not make the walk leave
    // the grid: above row 0 the answer is "no cell".
    for (Integer r = ARow; r >= 0; --r) {
        const TRVTableRow* row = Get(r);
        // Only the nearest cell to the left matters in each row: if the covering cell started in
        // this row, all entries between it and ACol would be null. An empty row gives -1 and is
        // passed over.
        Integer c = std::min(ACol, row->Count() - 1);
        while (c > 0 && !row->Get(c)) --c;
        if (c < 0) continue;
        TRVTableCellData* cell = row->Get(c);
        // The nearest cell may end before the position, to the left or above; then the search goes
        // on one row higher.
        if (cell && ACol - c < cell->ColSpan() && ARow - r < cell->RowSpan()) {
            MRow = r;
            MCol = c;
            return cell;
        }
    }
    return nullptr;
}

// Trims the spans in place to what fits and tells whether there is anything to merge. With 3 rows,
// TopRow 1 and RowSpan 5, the span becomes 2. Callers go on with the trimmed values.
bool TRVTableRows::NormalizeMergeArea(Integer TopRow, Integer LeftCol, Integer& ColSpan, Integer& RowSpan) const {
    // A TopRow outside the rows fails with the list's index error.
    const TRVTableRow* top = Get(TopRow);
    // Cut in 64 bits: spans and a column far outside the grid do not overflow.
    const Int64 rowsLeft = static_cast<Int64>(Count()) - TopRow, colsLeft = static_cast<Int64>(top->Count()) - LeftCol;
    if (RowSpan > rowsLeft) RowSpan = static_cast<Integer>(rowsLeft);
    if (ColSpan > colsLeft) ColSpan = static_cast<Integer>(colsLeft);
    // Tested before the error below, so an area of at most one position is quietly refused. A span
    // below 1 raises the error only when the other span is 2 or more: 0 x 1 returns false, 0 x 2
    // raises.
    if (ColSpan < 2 && RowSpan < 2) return false;
    if (ColSpan < 1 || RowSpan < 1) throw ERodoVudaError(rvmsg::InvalidMergeParams);
    if (LeftCol < 0) throw ERodoVudaError(rvmsg::InvalidMergeParams);
    const TRVTableCellData* cell = top->Get(LeftCol);
    // The area must begin at a real cell, not at a covered position, and that cell must fall short
    // of the area in at least one direction.
    return cell && (cell->RowSpan() < RowSpan || cell->ColSpan() < ColSpan);
}

// Tells whether the merge would leave a column in which no cell starts. LeftCol is left out
// because the merged cell itself starts there; the others need a cell above or below the area.
// Merging both columns of a 2 x 2 table into one cell leaves column 1 with none, so the answer is
// true.
bool TRVTableRows::HasColWithoutCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan) const {
    for (Integer c = LeftCol + 1; c < LeftCol + ColSpan; ++c) {
        bool has = false;
        for (Integer r = 0; r < Count() && !has; ++r)
            if ((r < TopRow || r >= TopRow + RowSpan) && Get(r)->Get(c)) has = true;
        if (!has) return true;
    }
    return false;
}

// The same question for rows: TopRow keeps the merged cell, and each further row needs a cell
// starting left or right of the area.
bool TRVTableRows::HasRowWithoutCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan) const {
    for (Integer r = TopRow + 1; r < TopRow + RowSpan; ++r) {
        const TRVTableRow* row = Get(r);
        bool has = false;
        for (Integer c = 0; c < row->Count() && !has; ++c)
            if ((c < LeftCol || c >= LeftCol + ColSpan) && row->Get(c)) has = true;
        if (!has) return true;
    }
    return false;
}

// The spans are copies here, so trimming them does not reach the caller. AllowMergeRC set to true
// drops the demand that every row and column of the area keeps a cell of its own.
bool TRVTableRows::CanMergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan,
    bool AllowMergeRC) const {
    if (!NormalizeMergeArea(TopRow, LeftCol, ColSpan, RowSpan)) return false;
    Integer mr, mc;
    const TRVTableCellData* main = GetMainCell(TopRow, LeftCol, mr, mc);
    bool other = false;
    for (Integer r = TopRow; r < TopRow + RowSpan; ++r)
        for (Integer c = LeftCol; c < LeftCol + ColSpan; ++c) {
            Integer cr = r, cc = c;
            const TRVTableCellData* cell = Get(r)->Get(c);
            if (!cell) cell = GetMainCell(r, c, cr, cc);
            if (!cell) return false;  // a broken grid: nothing is merged
            // A cell may not stick out of the area on any side, or the merge would cut it. For a 2
            // x 2 area at (0,0), a cell at (0,1) with ColSpan 2 ends at 1 + 2 = 3, past 0 + 2, and
            // the merge is refused.
            if (cr < TopRow || cc < LeftCol || cr + cell->RowSpan() > TopRow + RowSpan ||
                cc + cell->ColSpan() > LeftCol + ColSpan)
                return false;
            if (cell != main) other = true;
        }
    if (AllowMergeRC) return other;
    if (ColSpan > 1 && HasColWithoutCells(TopRow, LeftCol, ColSpan, RowSpan)) return false;
    if (RowSpan > 1 && HasRowWithoutCells(TopRow, LeftCol, ColSpan, RowSpan)) return false;
    return true;
}

// Adds up the best widths row by row and keeps the strongest sum. Negative widths are a kind of
// their own and outrank positive ones, within a row as well as between rows; 0 adds nothing.
TRVHTMLLength TRVTableRows::GetRangeBestWidth(Integer TopRow, Integer LeftCol, Integer ColSpan,
    Integer RowSpan) const {
    TRVHTMLLength result = 0;
    for (Integer r = TopRow; r < TopRow + RowSpan; ++r) {
        TRVHTMLLength sum = 0;
        for (Integer c = LeftCol; c < LeftCol + ColSpan; ++c) {
            const TRVTableCellData* cell = Get(r)->Get(c);
            if (!cell) continue;
            const TRVHTMLLength w = cell->BestWidth();
            if (w > 0) {
                // Once a negative width has been met, positive ones no longer count, and the
                // positive sum so far is dropped. Widths 100, -30, 50, -20 run 100, -30, -30, -50.
                if (sum >= 0) sum += w;
            } else if (w < 0) {
                if (sum > 0) sum = 0;
                sum += w;
            }
        }
        // Any negative sum replaces a positive or zero result, and afterwards only a more negative
        // one does. Row sums 150, -50, -40 give -50.
        if ((result >= 0 && (sum < 0 || sum > result)) || (result < 0 && sum < result)) result = sum;
    }
    return result;
}

// Merges directly: no test by CanMergeCells and no undo information, which the -1 and the null
// pointer stand for. The caller must know that the area can be merged.
void TRVTableRows::Do_MergeCells(Integer Row, Integer Col, Integer ColSpan, Integer RowSpan, bool ChangeBestWidth) {
    Do_MergeCells(-1, Row, Col, ColSpan, RowSpan, nullptr, ChangeBestWidth);
    RVAssertTableGrid(this);
}

void TRVTableRows::MergeCells(Integer TopRow, Integer LeftCol, Integer ColSpan, Integer RowSpan, bool AllowMergeRC,
    bool ChangeBestWidth, bool Beep) {
    // Done here as well as in CanMergeCells, because the undo step and the merge itself need the
    // trimmed spans. A 1 x 1 area returns here without a beep.
    if (!NormalizeMergeArea(TopRow, LeftCol, ColSpan, RowSpan)) return;
    if (CanMergeCells(TopRow, LeftCol, ColSpan, RowSpan, AllowMergeRC)) {
        // Recorded when the table records undo (in an editor's document); a direct change for
        // the readers' tables.
        const Integer itemNo = FTable->GetUndoItemNo();
        // Must come before the merge: it is handed the area while the cells are still separate,
        // and its result goes on to Do_MergeCells.
        TRVUndoInfo* ui = Do_BeforeMergeCells(itemNo, TopRow, LeftCol, ColSpan, RowSpan);
        Do_MergeCells(itemNo, TopRow, LeftCol, ColSpan, RowSpan, ui, ChangeBestWidth);
        RVAssertTableGrid(this);
    } else if (Beep && FMainRVData) {
        FMainRVData->Beep();
    }
}

void TRVTableRows::MoveCellsToUndoList(Integer Row, Integer Col, Integer ColCount, Integer RowCount,
    rtl::TObject* AContainerUndoItem) {
    for (Integer r = Row; r < Row + RowCount; ++r)
        for (Integer c = Col; c < Col + ColCount; ++c)
            if (TRVTableCellData* cell = Get(r)->Get(c)) {
                // The cell is told while it still has its row, and so its parent document; after
                // SetList(nullptr) it has neither. The grid entry is left in place and still
                // points to the detached cell, so the caller has to deal with the entries.
                cell->MovingToUndoList(AContainerUndoItem);
                cell->SetList(nullptr);
            }
}

void TRVTableRows::MoveCellsFromUndoList(Integer Row, Integer Col, Integer ColCount, Integer RowCount, bool Notify) {
    for (Integer r = Row; r < Row + RowCount; ++r)
        for (Integer c = Col; c < Col + ColCount; ++c)
            if (TRVTableCellData* cell = Get(r)->Get(c)) {
                // The reverse of MoveCellsToUndoList, for cells already back in their entries. The
                // row is linked first, so that the cell has its parent document during the calls
                // that follow. Notify wraps the return in Inserting and Inserted.
                cell->SetList(Get(r));
                if (Notify) cell->Inserting(FMainRVData, true);
                cell->MovingFromUndoList();
                if (Notify) cell->Inserted(FMainRVData);
            }
}

// ---------------------------------------------------------------- TRVTableItemInfo

static TRVTableCellData* CreateStandardCell(TRVTableRow* ARow) { return new TRVTableCellData(ARow); }
static TRVTableItemFormattingInfo* CreateStandardFormattingInfo(bool CreateRows) {
    return new TRVTableItemFormattingInfo(CreateRows);
}

// Returns a creating function rather than a cell, so a derived table can answer with its own cell
// type. TRVTableRow asks for it each time it makes a cell.
TRVTableCellDataClass TRVTableItemInfo::GetCellDataClass() const { return &CreateStandardCell; }
TRVTableFormattingInfoClass TRVTableItemInfo::GetFormattingInfoClass() const { return &CreateStandardFormattingInfo; }

TRVTableItemInfo::TRVTableItemInfo(TCustomRVData* RVData) : TRVFullLineItemInfo(RVData) { Init(1, 1, RVData); }

TRVTableItemInfo::TRVTableItemInfo(Integer nRows, Integer nCols, TCustomRVData* AMainRVData)
    : TRVFullLineItemInfo(AMainRVData) {
    Init(nRows, nCols, AMainRVData);
}

void TRVTableItemInfo::Init(Integer nRows, Integer nCols, TCustomRVData* AMainRVData) {
    // Virtual calls in a constructor reach this class's own answers, which are the standard ones.
    Fmt.reset(GetFormattingInfoClass()(false));
    // From here the colours are filled in before the rows are made. FRows is still empty while the
    // constructor of TRVTableRows creates the cells, so a cell cannot reach the rows through the
    // table at that time.
    StyleNo = rvsTable;
    FVisibleBorders = std::make_unique<TRVBooleanRect>(true);
    for (Integer i = 0; i < RVTableColorPropertyCount; ++i)
        FColors[i] = GetDefaultColorValue(static_cast<TRVTableColorProperty>(i));
    FRows = std::make_unique<TRVTableRows>(nRows, nCols, AMainRVData, this);
    FState.Include(rvtsJustCreated);
    FState.Include(rvtsModified);
    FBackgroundProperties = std::make_unique<TRVTableBackgroundProperties>(this);
}

TRVTableItemInfo::~TRVTableItemInfo() {
    // The cell editor goes in its clearing state: its items come back to be freed with the cell.
    DestroyInplace(false);
    if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows ? FRows->MainRVData() : nullptr)) {
        // The document keeps a plain pointer to the item that captured the mouse; it would
        // otherwise point to a freed table.
        if (doc->FCaptureMouseItem == this) doc->FCaptureMouseItem = nullptr;
    }
    FResizingLine.reset();
    if (Fmt) Fmt->Clear();
    // The cells are freed while the rows list still stands: they reach the table through it.
    if (FRows) FRows->Clear();
    FRows.reset();
    Fmt.reset();
    FBackgroundProperties.reset();
    FVisibleBorders.reset();
    FStoredColWidths.reset();
}

// Raises an error for a position outside the grid, but returns null for a covered one, so callers
// must still test the result. GetMainCell finds the cell that covers such a position.
TRVTableCellData* TRVTableItemInfo::GetCells(Integer Row, Integer Col) const {
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= FRows->Get(Row)->Count())
        throw ERodoVudaError(rvmsg::InvalidRowCol);
    return FRows->Get(Row)->Get(Col);
}

bool TRVTableItemInfo::GetCellPosition(const TRVTableCellData* Cell, Integer& Row, Integer& Col) const {
    // The position remembered in the cell is only a hint: it is used if it lies in the grid and
    // the cell really stands there. So inserting or deleting rows need not reset it; a stale hint
    // leads to the full search below, which stores the new place.
    if (Cell && Cell->FCachedRow >= 0 && Cell->FCachedRow < RowCount() && Cell->FCachedCol >= 0 &&
        Cell->FCachedCol < FRows->Get(Cell->FCachedRow)->Count() &&
        FRows->Get(Cell->FCachedRow)->Get(Cell->FCachedCol) == Cell) {
        Row = Cell->FCachedRow;
        Col = Cell->FCachedCol;
        return true;
    }
    for (Integer r = 0; r < RowCount(); ++r) {
        const TRVTableRow* row = FRows->Get(r);
        for (Integer c = 0; c < row->Count(); ++c)
            if (row->Get(c) == Cell) {
                Row = r;
                Col = c;
                const_cast<TRVTableCellData*>(Cell)->FCachedRow = r;
                const_cast<TRVTableCellData*>(Cell)->FCachedCol = c;
                return true;
            }
    }
    Row = -1;
    Col = -1;
    return false;
}

TRVColor TRVTableItemInfo::GetDefaultColorValue(TRVTableColorProperty ColorType) {
    switch (ColorType) {
    case rvtcColor: return 0xFFFFFFFF;
    case rvtcBorderColor:
    case rvtcCellBorderColor:
    case rvtcVRuleColor:
    case rvtcHRuleColor: return 0xFF000000;
    case rvtcBorderLightColor:
    case rvtcCellBorderLightColor: return 0xFFF5F5F5;
    // 0 means no colour, so headings, bands and the override take no part in GetCellColor until
    // they are set.
    default: return 0;
    }
}

// The first colour that is not 0 wins, in this order: override, the cell's own, heading rows, last
// row, first column, last column, column bands, row bands, table, then the parent's background.
// Changing the order of the tests changes which one shows.
TRVColor TRVTableItemInfo::GetCellColor(Integer Row, Integer Col, bool UseTableColor, bool UseParentBackground) {
    if (TRVColor c = FColors[rvtcCellOverrideColor]) return c;
    if (TRVTableCellData* cell = GetCells(Row, Col); cell && cell->Color() != 0) return cell->Color();
    Integer h = HeadingRowCount();
    if (FColors[rvtcHeadingRowColor] != 0) {
        // A heading colour makes at least the first row a heading, even with HeadingRowCount 0.
        // The larger h also moves the start of the row bands below.
        h = std::max(h, 1);
        if (Row < h) return FColors[rvtcHeadingRowColor];
    }
    if (Row == RowCount() - 1 && FColors[rvtcLastRowColor] != 0) return FColors[rvtcLastRowColor];
    if (Col == 0 && FColors[rvtcFirstColumnColor] != 0) return FColors[rvtcFirstColumnColor];
    if (Col == ColCount() - 1 && FColors[rvtcLastColumnColor] != 0) return FColors[rvtcLastColumnColor];
    if ((FColors[rvtcOddColumnsColor] != 0 || FColors[rvtcEvenColumnsColor] != 0) && ColBandSize() > 0) {
        const Integer b = ColBandSize();
        Integer c = Col;
        // A coloured first column has been answered already, so the bands start after it. With a
        // band size of 2, columns 1 and 2 become 0 and 1 and are odd, columns 3 and 4 become 2 and
        // 3 and are even.
        if (FColors[rvtcFirstColumnColor] != 0) --c;
        // C++'s % keeps the dividend's sign, as the band rule wants.
        const TRVColor band = (c % (2 * b)) < b ? FColors[rvtcOddColumnsColor] : FColors[rvtcEvenColumnsColor];
        if (band != 0) return band;
    }
    if ((FColors[rvtcOddRowsColor] != 0 || FColors[rvtcEvenRowsColor] != 0) && RowBandSize() > 0) {
        const Integer b = RowBandSize();
        // Bands count from the first row after the headings. Without a heading colour, heading
        // rows arrive here with Row - h below 0, and abs mirrors them: with h = 2 and band size 1,
        // rows 0 to 3 give 0, 1, 0, 1.
        const Integer r = std::abs((Row - h) % (2 * b));
        const TRVColor band = r < b ? FColors[rvtcOddRowsColor] : FColors[rvtcEvenRowsColor];
        if (band != 0) return band;
    }
    TRVColor result = UseTableColor ? FColors[rvtcColor] : 0;
    if (result == 0 && UseParentBackground) {
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData())) {
            TRVStyle* style = doc->GetRVStyle();
            if (style && style->ParaStyles()->Count() > 0) {
                // The background of the table's own paragraph lies over the document's colour, so
                // it is asked first.
                const TRVBackgroundRect* bg = style->ParaStyles()->GetItem(ParaNo)->Background();
                if (bg && bg->Color() != 0) return bg->Color();
            }
            result = doc->GetColor();
        }
    }
    return result;
}

// Null while the rows list does not exist yet or has no document, which happens during
// construction and destruction.
TRVStyle* TRVTableItemInfo::GetRVStyle() const {
    return FRows && FRows->MainRVData() ? FRows->MainRVData()->GetRVStyle() : nullptr;
}

bool TRVTableItemInfo::IsRightToLeft() const {
    TCustomRVData* doc = FRows ? FRows->MainRVData() : nullptr;
    return doc && doc->GetParaBiDiMode(ParaNo) == rvbdRightToLeft;
}

// Uses the remembered number only if the document still has this very item there; otherwise it
// searches and remembers the result. Returns -1 without a document or while the number holds the
// mark set during reading.
Integer TRVTableItemInfo::GetMyItemNo() {
    TCustomRVData* doc = FRows->MainRVData();
    if (!doc || CachedItemNo == RVTableItemNoWhileReadAsNew) return -1;
    if (CachedItemNo >= 0 && CachedItemNo < doc->ItemCount() && doc->GetItem(CachedItemNo) == this)
        return CachedItemNo;
    CachedItemNo = doc->GetItemNo(this);
    return CachedItemNo;
}

// Headings can be used only if no cell reaches from them into the rows below. Looking along the
// last heading row is enough, since a cell that crosses the border must cover it. With 2 heading
// rows, a cell at (1,0) with RowSpan 2 ends at 3 > 2, and the answer is false.
bool TRVTableItemInfo::CanUseHeadingRowCount() const {
    const Integer h = std::min(HeadingRowCount(), RowCount());
    if (h <= 0) return false;
    for (Integer c = 0; c < ColCount(); ++c) {
        Integer mr, mc;
        const TRVTableCellData* cell = FRows->GetMainCell(h - 1, c, mr, mc);
        if (cell && mr + cell->RowSpan() > h) return false;
    }
    return true;
}

// The count is limited to the rows there are, and is 0 as soon as a cell crosses the border, so
// headings are used as a whole or not at all.
Integer TRVTableItemInfo::GetRealHeadingRowCount() const {
    return CanUseHeadingRowCount() ? std::min(HeadingRowCount(), RowCount()) : 0;
}

float TRVTableItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch;
    // The size comes from the last layout kept in Fmt; the arguments do not matter.
    return Fmt->FWidth;
}

float TRVTableItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch;
    return Fmt->FHeight;
}

void TRVTableItemInfo::GetItemCoords(TRVCoord& Left, TRVCoord& Top) {
    // The answer stays 0, 0 if the table has no place in the document's layout.
    Left = 0;
    Top = 0;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    const Integer no = GetMyItemNo();
    // While the document rebuilds its layout (a cell placing its controls meanwhile), the
    // table's draw item may not be made yet.
    if (doc && no >= 0 && DrawItemNo >= 0 && doc->DrawItems && DrawItemNo < doc->DrawItems->Count() &&
        doc->DrawItems->Get(DrawItemNo))
        doc->GetItemCoords(no, Left, Top);
}

bool TRVTableItemInfo::IsInEditor() const {
    // Both are needed: the table has been inserted, and the document it belongs to is an editor's.
    return FState.Contains(rvtsInserted) && dynamic_cast<TRVEditRVData*>(FRows->MainRVData()) != nullptr;
}

bool TRVTableItemInfo::OwnsInplaceEditor(const rtl::TObject* AEditor) const {
    return AEditor && FInplaceEditor && static_cast<const rtl::TObject*>(FInplaceEditor) == AEditor;
}

void TRVTableItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    // First of all, since the cell editor holds the items of its cell while open; the loops below
    // reach them only once they are back in the cell.
    DestroyInplace(false);
    TRVFullLineItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c))
                for (Integer i = 0; i < cell->ItemCount(); ++i)
                    cell->GetItem(i)->MovingToUndoList(i, cell, AContainerUndoItem);
    // The remembered cell belongs to the table's time in the document and must not be used when
    // the table comes back.
    FLastCellMovedAbove = nullptr;
}

void TRVTableItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    // The table itself returns first, then the items in its cells. Covered positions are null and
    // are skipped.
    TRVFullLineItemInfo::MovingFromUndoList(ItemNo, ARVData);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c))
                for (Integer i = 0; i < cell->ItemCount(); ++i) cell->GetItem(i)->MovingFromUndoList(i, cell);
    // The same state that Init gives a new table.
    FState.Include(rvtsJustCreated);
}

// ---------------------------------------------------------------- published properties

const TPropList& TRVTableItemInfo::PublishedProperties() const {
    using T = TRVTableItemInfo;
    // Built once, on the first call, and shared by all tables; it must therefore hold nothing that
    // belongs to one object.
    static const TPropList props = [] {
        TPropList r{
            rtl::IntegerProperty<T>(u"HeadingRowCount", &T::HeadingRowCount, &T::SetHeadingRowCount, 0),
            rtl::IntegerProperty<T>(u"RowBandSize", &T::RowBandSize, &T::SetRowBandSize, 1),
            rtl::IntegerProperty<T>(u"ColBandSize", &T::ColBandSize, &T::SetColBandSize, 1),
            rtl::IntegerProperty<T>(u"Opacity", &T::Opacity, &T::SetOpacity, 100000),
            rtl::ObjectProperty<T>(u"BackgroundProperties",
                [](const T* t) -> rtl::TPersistent* { return t->BackgroundProperties(); },
                [](T* t, rtl::TPersistent* v) {
                    // A value of another class is ignored without an error, and so is null;
                    // VisibleBorders does the same.
                    if (auto* bp = dynamic_cast<TRVBackgroundProperties*>(v)) t->SetBackgroundProperties(bp);
                }),
            rtl::SetProperty<T, TRVTableOptions>(u"Options", &T::Options, &T::SetOptions, RVTableOptionNames(),
                TRVTableOptions{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect}),
            rtl::SetProperty<T, TRVTablePrintOptions>(u"PrintOptions", &T::PrintOptions, &T::SetPrintOptions,
                RVTablePrintOptionNames(), TRVTablePrintOptions{rvtoHalftoneBorders, rvtoRowsSplit}),
            rtl::IntegerProperty<T>(u"BestWidth", &T::BestWidth, &T::SetBestWidth, 0),
            rtl::StringProperty<T>(u"TextRowSeparator", &T::TextRowSeparator, &T::SetTextRowSeparator),
            rtl::StringProperty<T>(u"TextColSeparator", &T::TextColSeparator, &T::SetTextColSeparator),
            rtl::IntegerProperty<T>(u"BorderWidth", &T::BorderWidth, &T::SetBorderWidth, 0),
            rtl::EnumProperty<T, TRVTableBorderStyle>(u"BorderStyle", &T::BorderStyle, &T::SetBorderStyle,
                RVTableBorderStyleNames(), rvtbRaised),
            rtl::IntegerProperty<T>(u"BorderVSpacing", &T::BorderVSpacing, &T::SetBorderVSpacing, 2),
            rtl::IntegerProperty<T>(u"BorderHSpacing", &T::BorderHSpacing, &T::SetBorderHSpacing, 2),
            rtl::ObjectProperty<T>(u"VisibleBorders",
                [](const T* t) -> rtl::TPersistent* { return t->VisibleBorders(); },
                [](T* t, rtl::TPersistent* v) {
                    if (auto* b = dynamic_cast<TRVBooleanRect*>(v)) t->SetVisibleBorders(b);
                }),
            // Equal paddings go out as CellPadding, different ones each on its own.
            rtl::IntegerProperty<T>(u"CellHPadding", &T::CellHPadding, &T::SetCellHPadding, 1)
                .Stored([](const rtl::TPersistent* o) {
                    auto* t = static_cast<const T*>(o);
                    // Together with the condition on CellPadding, this lets either the two single
                    // values or the common one be stored, never both. Paddings 3 and 3 go out as
                    // CellPadding, 3 and 5 as CellHPadding and CellVPadding.
                    return t->CellHPadding() != t->CellVPadding();
                }),
            rtl::IntegerProperty<T>(u"CellVPadding", &T::CellVPadding, &T::SetCellVPadding, 1)
                .Stored([](const rtl::TPersistent* o) {
                    auto* t = static_cast<const T*>(o);
                    return t->CellHPadding() != t->CellVPadding();
                }),
            rtl::IntegerProperty<T>(u"CellPadding", &T::CellPadding, &T::SetCellPadding, 1)
                .Stored([](const rtl::TPersistent* o) {
                    auto* t = static_cast<const T*>(o);
                    return t->CellHPadding() == t->CellVPadding();
                }),
            rtl::EnumProperty<T, TRVTableBorderStyle>(u"CellBorderStyle", &T::CellBorderStyle, &T::SetCellBorderStyle,
                RVTableBorderStyleNames(), rvtbLowered),
            rtl::IntegerProperty<T>(u"CellBorderWidth", &T::CellBorderWidth, &T::SetCellBorderWidth, 0),
            rtl::IntegerProperty<T>(u"CellVSpacing", &T::CellVSpacing, &T::SetCellVSpacing, 2),
            rtl::IntegerProperty<T>(u"CellHSpacing", &T::CellHSpacing, &T::SetCellHSpacing, 2),
            rtl::IntegerProperty<T>(u"VRuleWidth", &T::VRuleWidth, &T::SetVRuleWidth, 0),
            rtl::IntegerProperty<T>(u"HRuleWidth", &T::HRuleWidth, &T::SetHRuleWidth, 0),
            rtl::BooleanProperty<T>(u"VOutermostRule", &T::VOutermostRule, &T::SetVOutermostRule, false),
            rtl::BooleanProperty<T>(u"HOutermostRule", &T::HOutermostRule, &T::SetHOutermostRule, false),
            rtl::IntegerProperty<T>(u"BackgroundStyle", &T::BackgroundStyle, &T::SetBackgroundStyle, rvbsColor),
        };
        // The colours under their names with a trailing underscore (the names under which
        // colour changes are recorded); the table's own storage writes colours, so these are
        // never streamed.
        for (Integer i = 0; i < RVTableColorPropertyCount; ++i) {
            // Captured by value in the lambdas, which outlive the loop.
            const auto prop = static_cast<TRVTableColorProperty>(i);
            rtl::TPropInfo p = rtl::IntegerProperty<T>(RVTableColorPropertyName(prop) + u"_",
                [prop](const T* t) { return static_cast<Int64>(t->GetColor(prop)); },
                [prop](T* t, Int64 v) { t->SetColor(prop, static_cast<TRVColor>(v)); }, std::nullopt, u"TRVColor");
            p.Stored([](const rtl::TPersistent*) { return false; });
            r.push_back(std::move(p));
        }
        // BackgroundStyle is not streamed as a published property either.
        for (auto& p : r)
            if (p.Name == u"BackgroundStyle") p.Stored([](const rtl::TPersistent*) { return false; });
        return r;
    }();
    return props;
}

// ---------------------------------------------------------------- factory and start-up

TRVTableItemInfo* RVCreateTableItem(TCustomRVData* AMainRVData, Integer nRows, Integer nCols) {
    TRVItemFactory* factory = RVGetItemFactory();
    // A factory without a table class gets the standard one, and keeps it for later calls; a class
    // set beforehand is used as it is.
    if (!factory->TableItemClass) factory->TableItemClass = RVItemClassOf<TRVTableItemInfo>();
    std::unique_ptr<TCustomRVItemInfo> item(factory->TableItemClass->Create(AMainRVData));
    auto* table = dynamic_cast<TRVTableItemInfo*>(item.get());
    // The item is still held by the unique_ptr, so a factory class that makes something other than
    // a table leaves nothing behind when the error is raised. The Reset below runs after
    // construction, so it uses the cell class of the actual table type.
    if (!table) throw ERodoVudaError(rvmsg::ItemClassError);
    // The class's constructor made a 1 x 1 grid; the requested one replaces it.
    table->Rows()->Reset(nRows, nCols);
    // The caller becomes the owner of the table.
    item.release();
    return table;
}

// Makes the table style number known to the item factory, so that code which only has the number
// can find the class.
RTL_STARTUP_CODE void fmxRVTableInitialization() { RVGetItemFactory()->RegisterTableClass(rvsTable, RVItemClassOf<TRVTableItemInfo>()); }

RTL_STARTUP_CODE void fmxRVTableFinalization() {
    // Asks only for a factory that already exists, so shutting down does not create one merely to
    // remove a class from it.
    if (TRVItemFactory* factory = RVGetExistingItemFactory())
        factory->UnregisterTableClass(RVItemClassOf<TRVTableItemInfo>());
}
