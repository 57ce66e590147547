// The table item as a data structure: defaults, the grid, the covering cell, merging and the
// best width of a merged area.
#include <functional>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "document/fmxRVItem.h"
#include "foundation/fmxRVTypes.h"
#include "support/RVTestDocDump.h"

using namespace rvtest;

namespace {

// Adds nothing to TablesTest; the separate name gathers these tests in one suite. Googletest
// builds a new fixture object for each TEST_F, so a table made in one test is not carried into the
// next through the fixture.
class TableGrid : public TablesTest {};

TEST_F(TableGrid, AFreshTableHasTheDefaults) {
    TRVTableItemInfo* t = AddTable(2, 3);
    // Both values are widened to 64 bits so that counts, enums, option masks, flags and colours
    // fit one list. The expected 0xFFFFFFFF stays 4294967295 here, so a getter that answered with
    // a signed 32-bit value would give -1 and fail.
    struct Case {
        const char* name;
        Int64 actual, expected;
    };
    const std::vector<Case> cases{
        {"StyleNo", t->StyleNo, -60},
        {"RowCount", t->RowCount(), 2},
        {"ColCount", t->ColCount(), 3},
        {"Options", static_cast<Int64>(t->Options().ToMask()), 0x001F},
        {"PrintOptions", static_cast<Int64>(t->PrintOptions().ToMask()), 3},
        {"CellVSpacing", t->CellVSpacing(), 2},
        {"CellHSpacing", t->CellHSpacing(), 2},
        {"BorderVSpacing", t->BorderVSpacing(), 2},
        {"BorderHSpacing", t->BorderHSpacing(), 2},
        {"CellHPadding", t->CellHPadding(), 1},
        {"CellVPadding", t->CellVPadding(), 1},
        {"BorderWidth", t->BorderWidth(), 0},
        {"CellBorderWidth", t->CellBorderWidth(), 0},
        {"HRuleWidth", t->HRuleWidth(), 0},
        {"VRuleWidth", t->VRuleWidth(), 0},
        {"BorderStyle", t->BorderStyle(), rvtbRaised},
        {"CellBorderStyle", t->CellBorderStyle(), rvtbLowered},
        {"Opacity", t->Opacity(), 100000},
        {"BestWidth", t->BestWidth(), 0},
        {"HeadingRowCount", t->HeadingRowCount(), 0},
        {"RowBandSize", t->RowBandSize(), 1},
        {"ColBandSize", t->ColBandSize(), 1},
        {"VOutermostRule", t->VOutermostRule(), 0},
        {"HOutermostRule", t->HOutermostRule(), 0},
        {"TextRowSeparator is CR LF", t->TextRowSeparator() == u"\r\n", 1},
        {"TextColSeparator is CR LF", t->TextColSeparator() == u"\r\n", 1},
        {"VisibleBorders all", t->VisibleBorders()->IsAllEqual(true), 1},
        {"Color", t->GetColor(rvtcColor), 0xFFFFFFFF},
        {"BorderColor", t->GetColor(rvtcBorderColor), 0xFF000000},
        {"CellBorderColor", t->GetColor(rvtcCellBorderColor), 0xFF000000},
        {"VRuleColor", t->GetColor(rvtcVRuleColor), 0xFF000000},
        {"HRuleColor", t->GetColor(rvtcHRuleColor), 0xFF000000},
        {"BorderLightColor", t->GetColor(rvtcBorderLightColor), 0xFFF5F5F5},
        {"CellBorderLightColor", t->GetColor(rvtcCellBorderLightColor), 0xFFF5F5F5},
        {"HeadingRowColor", t->GetColor(rvtcHeadingRowColor), 0},
        {"LastRowColor", t->GetColor(rvtcLastRowColor), 0},
        {"OddRowsColor", t->GetColor(rvtcOddRowsColor), 0},
        {"EvenRowsColor", t->GetColor(rvtcEvenRowsColor), 0},
        {"FirstColumnColor", t->GetColor(rvtcFirstColumnColor), 0},
        {"LastColumnColor", t->GetColor(rvtcLastColumnColor), 0},
        {"OddColumnsColor", t->GetColor(rvtcOddColumnsColor), 0},
        {"EvenColumnsColor", t->GetColor(rvtcEvenColumnsColor), 0},
        {"CellOverrideColor", t->GetColor(rvtcCellOverrideColor), 0},
        {"default CellBorderLightColor", TRVTableItemInfo::GetDefaultColorValue(rvtcCellBorderLightColor), 0xFFF5F5F5},
        {"default CellOverrideColor", TRVTableItemInfo::GetDefaultColorValue(rvtcCellOverrideColor), 0},
        // Added to a document: inserted, and no longer just created.
        {"JustCreated", t->State().Contains(rvtsJustCreated), 0},
        {"Modified", t->State().Contains(rvtsModified), 1},
        {"Inserted", t->State().Contains(rvtsInserted), 1},
        {"SelStartRow", t->FSelStartRow, -1},
        {"SelStartCol", t->FSelStartCol, -1},
        {"FocusedCellRow", t->FFocusedCellRow, -1},
        {"ChosenCellCol", t->ChosenCellCol, -1},
        {"BackgroundStyle", t->BackgroundStyle(), rvbsColor},
        {"HasBackgroundImage", t->HasBackgroundImage(), 0},
    };
    // EXPECT rather than ASSERT lets the loop go on after a wrong default, so one run reports
    // every mismatch by name.
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // The dump pins down what the getters above do not show: the table is the document's single
    // item, and each of its six cells starts with one empty text item. Other tests lean on that
    // item when they write to item 0 of a new cell.
    EXPECT_EQ(DumpDocument(&Doc),
        "table s-60 p0 para \"\" rows=2 cols=3\n"
        "  row 0\n"
        "    cell 0,0\n      text s0 p0 para \"\"\n"
        "    cell 0,1\n      text s0 p0 para \"\"\n"
        "    cell 0,2\n      text s0 p0 para \"\"\n"
        "  row 1\n"
        "    cell 1,0\n      text s0 p0 para \"\"\n"
        "    cell 1,1\n      text s0 p0 para \"\"\n"
        "    cell 1,2\n      text s0 p0 para \"\"\n");
    EXPECT_GRID_OK(t);
}

TEST_F(TableGrid, ConstructorsMakeOneByOneAndEmptyTables) {
    // Built directly on the stack with Doc as its parent and not added to it, so the test's scope
    // destroys it. The tables from RVCreateTableItem below are held in unique_ptr for the same
    // reason.
    TRVTableItemInfo one(&Doc);
    EXPECT_EQ(one.RowCount(), 1);
    EXPECT_EQ(one.ColCount(), 1);
    EXPECT_FALSE(one.Rows()->Empty());
    std::unique_ptr<TRVTableItemInfo> none(RVCreateTableItem(&Doc, 0, 0));
    EXPECT_EQ(none->RowCount(), 0);
    EXPECT_EQ(none->ColCount(), 0);
    EXPECT_TRUE(none->Rows()->Empty());
    // Rows without columns still count as empty: two rows were asked for, yet there is no cell to
    // hold anything.
    std::unique_ptr<TRVTableItemInfo> noCols(RVCreateTableItem(&Doc, 2, 0));
    EXPECT_TRUE(noCols->Rows()->Empty());
    EXPECT_EQ(noCols->ColCount(), 0);
    EXPECT_GRID_OK(none.get());
    // An index outside the grid raises an error, both one past the last row and below zero. A null
    // answer from GetCells has another meaning, a position covered by a merged cell, so the two
    // cases must stay distinct.
    EXPECT_THROW(one.GetCells(1, 0), ERodoVudaError);
    EXPECT_THROW(one.GetCells(0, -1), ERodoVudaError);
}

// The cells, row by row, as the text each holds ("-" for a covered position).
std::string CellTexts(TRVTableItemInfo* t) {
    // Cells in a row are parted by a space, the items of one cell by "/", and every row ends in a
    // line break. A 2x2 merge at the top left of a 3x3 table of letters thus begins "[a/b/d/e] -
    // [c]".
    std::string s;
    for (Integer r = 0; r < t->RowCount(); ++r) {
        for (Integer c = 0; c < t->ColCount(); ++c) {
            TRVTableCellData* cell = t->GetCells(r, c);
            s += c ? " " : "";
            if (!cell) {
                s += "-";
                continue;
            }
            std::string text;
            for (Integer i = 0; i < cell->ItemCount(); ++i)
                text += (i ? "/" : "") + std::string(cell->GetItemTextW(i).begin(), cell->GetItemTextW(i).end());
            s += "[" + text + "]";
        }
        s += "\n";
    }
    return s;
}

// Gives each cell a letter counted in row-major order: with three columns, cell 1,1 gets 'a' + 1 *
// 3 + 1, which is 'e'. Call it before any merging, since a covered position has no cell to write
// to, and keep to 26 cells if the names are to stay letters.
void FillWithNames(TRVTableItemInfo* t) {
    for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c) {
            TRVTableCellData* cell = t->GetCells(r, c);
            cell->SetItemTextW(0, std::u16string{char16_t(u'a' + r * t->ColCount() + c)});
        }
}

TEST_F(TableGrid, MergeTable) {
    struct Case {
        const char* name;
        // The column span stands before the row span, as in the arguments of MergeCells: 0, 0, 2,
        // 1 joins two columns of one row.
        Integer rows, cols, top, left, colSpan, rowSpan;
        bool allowRC;
        std::string grid;  // GridPicture afterwards
        Integer beeps;
        std::string error;  // the message raised, if any
    };
    // Spans are first cut to the grid: from column 0 of three, a span of 5 becomes 3, while from
    // column 3 a span of 1 becomes 0. If both spans are then below 2 the call does nothing; a span
    // of 0 beside one of 2 or more raises the error. Without allowRC, every row and column must
    // keep a cell that starts in it. In the refused 2x3 case row 1 would keep cell 1,2, but column
    // 1 would be left with none.
    const std::vector<Case> cases{
        {"2x2 square on 3x3", 3, 3, 0, 0, 2, 2, false, "0,0|0,0|0,2\n0,0|0,0|1,2\n2,0|2,1|2,2\n", 0, ""},
        {"span cut to the grid", 3, 3, 0, 0, 5, 1, false, "0,0|0,0|0,0\n1,0|1,1|1,2\n2,0|2,1|2,2\n", 0, ""},
        {"a cell with itself", 3, 3, 1, 1, 1, 1, false, "0,0|0,1|0,2\n1,0|1,1|1,2\n2,0|2,1|2,2\n", 0, ""},
        {"both spans below 2 after cutting", 3, 3, 0, 3, 1, 1, false, "0,0|0,1|0,2\n1,0|1,1|1,2\n2,0|2,1|2,2\n", 0, ""},
        {"col span cut to 0", 3, 3, 0, 3, 1, 2, false, "0,0|0,1|0,2\n1,0|1,1|1,2\n2,0|2,1|2,2\n", 0,
            "Parameters for cell merging are not correct"},
        // Column 1 keeps its cell in row 1, row 1 its cell in column 1.
        {"first row of 2x2", 2, 2, 0, 0, 2, 1, false, "0,0|0,0\n1,0|1,1\n", 0, ""},
        {"first column of 2x2", 2, 2, 0, 0, 1, 2, false, "0,0|0,1\n0,0|1,1\n", 0, ""},
        // Column 1 and row 1 would have no cell of their own.
        {"whole 2x2 refused", 2, 2, 0, 0, 2, 2, false, "0,0|0,1\n1,0|1,1\n", 1, ""},
        {"whole 2x2 with RC", 2, 2, 0, 0, 2, 2, true, "0,0|0,0\n0,0|0,0\n", 0, ""},
        {"two full rows of 2x3 refused", 2, 3, 0, 0, 2, 2, false, "0,0|0,1|0,2\n1,0|1,1|1,2\n", 1, ""},
        {"two full rows of 2x3 with RC", 2, 3, 0, 0, 2, 2, true, "0,0|0,0|0,2\n0,0|0,0|1,2\n", 0, ""},
        {"two full columns of 3x2 refused", 3, 2, 0, 0, 2, 2, false, "0,0|0,1\n1,0|1,1\n2,0|2,1\n", 1, ""},
        {"middle column of 3x3 rows 0-1", 3, 3, 0, 1, 1, 2, false, "0,0|0,1|0,2\n1,0|0,1|1,2\n2,0|2,1|2,2\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, c.rows, c.cols));
        // The counter adds up over calls, so it is cleared for each case; otherwise the beep of
        // one refused merge would be counted in the cases after it.
        Beeps = 0;
        std::string error;
        try {
            t->MergeCells(c.top, c.left, c.colSpan, c.rowSpan, c.allowRC);
        } catch (const ERodoVudaError& e) {
            error = e.what();
        }
        // The text stays empty when nothing was raised, so this one comparison catches a missing
        // error as well as an unexpected one.
        EXPECT_EQ(error, c.error);
        // For the refused and failing cases the expected picture is that of the untouched table,
        // which shows that MergeCells decides before it changes any cell.
        EXPECT_EQ(GridPicture(t.get()), c.grid);
        EXPECT_EQ(Beeps, c.beeps);
        EXPECT_GRID_OK(t.get());
    }
}

TEST_F(TableGrid, AReaderMergesSilently) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 2, 2));
    // The sixth argument turns off the beep but not the refusal: the grid stays unmerged. That
    // also leaves the table ready for the same call below, where the argument is omitted and the
    // refusal is heard.
    t->MergeCells(0, 0, 2, 2, false, false);
    EXPECT_EQ(Beeps, 0);
    EXPECT_EQ(GridPicture(t.get()), "0,0|0,1\n1,0|1,1\n");
    t->MergeCells(0, 0, 2, 2, false);
    EXPECT_EQ(Beeps, 1);
}

TEST_F(TableGrid, ATopRowBeyondTheRowsIsAListIndexError) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 3, 3));
    // Rows and columns differ here. A left column equal to the column count is cut to a span of 0,
    // as in MergeTable, but a top row equal to the row count fails on the list lookup, with
    // another exception class.
    EXPECT_THROW(t->MergeCells(3, 0, 2, 1, true), rtl::EListError);
}

TEST_F(TableGrid, MergingMovesTheDataOfTheOtherCellsInRowMajorOrder) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 3, 3));
    FillWithNames(t.get());
    t->GetCells(1, 0)->SetItemTextW(0, u"");  // one empty text item contributes nothing
    t->MergeCells(0, 0, 2, 2, false);
    // The area held "a", "b", the emptied cell and "e"; the three texts left become separate items
    // of cell 0,0, in the order of their rows and then columns.
    EXPECT_EQ(CellTexts(t.get()), "[a/b/e] - [c]\n- - [f]\n[g] [h] [i]\n");
    EXPECT_EQ(t->GetCells(0, 0)->ColSpan(), 2);
    EXPECT_EQ(t->GetCells(0, 0)->RowSpan(), 2);
    // An area that a merged cell sticks out of is refused; one that starts at a covered
    // position is nothing to merge.
    t->MergeCells(0, 0, 1, 3, true);
    // The area is column 0 over three rows, while the cell at 0,0 also reaches into column 1.
    // Since allowRC is true, the refusal comes from that overlap and not from a row or column left
    // without cells.
    EXPECT_EQ(Beeps, 1);
    // Position 1,1 belongs to the cell at 0,0. The call returns quietly, so the count stays at the
    // one beep made before.
    t->MergeCells(1, 1, 2, 1, true);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(CellTexts(t.get()), "[a/b/e] - [c]\n- - [f]\n[g] [h] [i]\n");
    EXPECT_GRID_OK(t.get());
}

TEST_F(TableGrid, TheMainCellOfEveryPosition) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 3, 3));
    t->MergeCells(0, 0, 2, 2, false);
    t->MergeCells(1, 2, 1, 2, false);
    // The loop and the index checks below are worked out from this layout, so the test stops here
    // if the merges came out differently.
    ASSERT_EQ(GridPicture(t.get()), "0,0|0,0|0,2\n0,0|0,0|1,2\n2,0|2,1|1,2\n");
    for (Integer r = 0; r < 3; ++r)
        for (Integer c = 0; c < 3; ++c) {
            // -2 is neither a position in the grid nor the -1 reported for an uncovered one, so
            // outputs left unwritten cannot pass for an answer.
            Integer mr = -2, mc = -2;
            TRVTableCellData* cell = t->Rows()->GetMainCell(r, c, mr, mc);
            ASSERT_NE(cell, nullptr) << r << "," << c;
            EXPECT_EQ(t->GetCells(mr, mc), cell) << r << "," << c;
            // The position must lie within the spans of the cell found. For 2,2 the main cell is
            // at 1,2 with a row span of 2, and 2 - 1 = 1 is below 2.
            EXPECT_LT(r - mr, cell->RowSpan());
            EXPECT_LT(c - mc, cell->ColSpan());
        }
    Integer mr, mc;
    EXPECT_EQ(t->Rows()->GetMainCell(1, 1, mr, mc), t->GetCells(0, 0));
    EXPECT_EQ(mr, 0);
    EXPECT_EQ(mc, 0);
    EXPECT_EQ(t->Rows()->GetMainCell(2, 2, mr, mc), t->GetCells(1, 2));
    EXPECT_EQ(mr, 1);
    EXPECT_EQ(mc, 2);
}

TEST_F(TableGrid, OnABrokenGridTheMainCellIsNilNotARowAboveTheGrid) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 2, 2));
    // Take the top-left cell out: its position is then covered by nothing.
    TRVTableCellData* cell = t->GetCells(0, 0);
    // Put swaps the pointer without freeing the old cell, so the test deletes it on the next line.
    // The order keeps the row from holding a pointer to a deleted cell.
    t->Rows()->Get(0)->Put(0, nullptr);
    delete cell;
    // The checker must notice the hole, which is also why this test does not end with
    // EXPECT_GRID_OK as others do.
    EXPECT_NE(CheckTableGrid(t.get()), "");
    // Starting from 5 proves that the failed lookup writes -1 to both outputs rather than leaving
    // them alone.
    Integer mr = 5, mc = 5;
    EXPECT_EQ(t->Rows()->GetMainCell(0, 0, mr, mc), nullptr);
    EXPECT_EQ(mr, -1);
    EXPECT_EQ(mc, -1);
    // The hole affects its own position alone; the neighbour is still found. A row beyond the grid
    // gives null here, where GetCells would raise an error.
    EXPECT_EQ(t->Rows()->GetMainCell(0, 1, mr, mc), t->GetCells(0, 1));
    EXPECT_EQ(t->Rows()->GetMainCell(5, 0, mr, mc), nullptr);
    // Nothing is merged over the hole.
    EXPECT_FALSE(t->Rows()->CanMergeCells(0, 0, 2, 2, true));
}

TEST_F(TableGrid, RangeBestWidth) {
    struct Case {
        const char* name;
        // A negative width is a percentage, a positive one an absolute width, and 0 means not set.
        std::vector<std::vector<TRVHTMLLength>> widths;  // per row, per cell
        TRVHTMLLength expected;
    };
    // Each row is summed and the largest row wins, with any percentage ahead of every absolute
    // width. In {100, -30} the percentage drops the 100 collected so far, giving -30, which also
    // beats the 200 of the next row. In {-30, -20} the sum is -50, larger than the -40 below it.
    const std::vector<Case> cases{
        {"percent beats absolute", {{100}, {-30}}, -30},
        {"largest percent", {{-20}, {-50}}, -50},
        {"largest absolute sum", {{100}, {150}}, 150},
        {"row sums", {{60, 50}, {100, 0}}, 110},
        {"a percent resets a row's absolute sum", {{100, -30}, {200, 0}}, -30},
        {"absolute after percent is ignored", {{-30, 100}, {-20, 0}}, -30},
        {"percents add up in a row", {{-30, -20}, {-40, 0}}, -50},
        {"nothing set", {{0, 0}, {0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The column count is taken from the first row, so the rows of a case must be equally
        // long.
        const Integer rows = Integer(c.widths.size()), cols = Integer(c.widths[0].size());
        std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, rows, cols));
        for (Integer r = 0; r < rows; ++r)
            for (Integer col = 0; col < cols; ++col) t->GetCells(r, col)->SetBestWidth(c.widths[r][col]);
        EXPECT_EQ(t->Rows()->GetRangeBestWidth(0, 0, cols, rows), c.expected);
    }
    // Merging takes the width of the area.
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 2, 2));
    t->GetCells(0, 0)->SetBestWidth(100);
    t->GetCells(0, 1)->SetBestWidth(50);
    t->GetCells(1, 0)->SetBestWidth(40);
    // The rows give 100 + 50 = 150 and 40 + 0 = 40, so the merged cell takes 150. The merge covers
    // the whole table, which needs allowRC.
    t->MergeCells(0, 0, 2, 2, true);
    EXPECT_EQ(t->GetCells(0, 0)->BestWidth(), 150);
}

TEST_F(TableGrid, RowHeightsIgnoreCellsThatSpanRows) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 2, 2));
    t->GetCells(0, 0)->SetBestHeight(40);
    t->GetCells(0, 1)->SetBestHeight(30);
    t->GetCells(0, 1)->SetIgnoreContentHeight(true);
    TRVStyleLength h = 0;
    bool ignore = false;
    t->Rows()->Get(0)->GetBestHeight(h, ignore);
    // The larger of 40 and 30. The flag comes back true only if no counted cell uses its content
    // height, so one such cell is enough to clear it.
    EXPECT_EQ(h, 40);
    EXPECT_FALSE(ignore);  // cell 0,0 uses its content height
    EXPECT_EQ(t->Rows()->Get(0)->GetHeight(), 40);
    // Cells with measured content of exactly 0 and no best height: the row is 10 high.
    EXPECT_EQ(t->Rows()->Get(1)->GetHeight(), 10);
    // After these two merges both cells of row 0 span two rows. Neither counts for the row any
    // more, so the 40 set above has no effect, the flag turns true and the height falls back to
    // 10. Row 1 loses its last own cell with the second merge, hence allowRC.
    t->MergeCells(0, 0, 1, 2, true);
    t->MergeCells(0, 1, 1, 2, true);
    t->Rows()->Get(0)->GetBestHeight(h, ignore);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(ignore);
    EXPECT_EQ(t->Rows()->Get(0)->GetHeight(), 10);
    EXPECT_GRID_OK(t.get());
}

TEST_F(TableGrid, HeadingRowsCountOnlyWhenNoCellCrossesTheirEnd) {
    std::unique_ptr<TRVTableItemInfo> t(RVCreateTableItem(&Doc, 3, 2));
    EXPECT_EQ(t->GetRealHeadingRowCount(), 0);
    t->SetHeadingRowCount(5);
    // The count is limited to the rows that exist when it is read: 5 is asked for, 3 is answered.
    EXPECT_EQ(t->GetRealHeadingRowCount(), 3);
    t->SetHeadingRowCount(1);
    EXPECT_EQ(t->GetRealHeadingRowCount(), 1);
    // The merged cell covers rows 0 and 1 of column 1 and so crosses the end of a one-row heading.
    // The answer drops to 0 instead of growing to take in the whole cell; with two heading rows
    // the cell ends exactly at the boundary and they count again.
    t->MergeCells(0, 1, 1, 2, false);
    EXPECT_EQ(t->GetRealHeadingRowCount(), 0);
    t->SetHeadingRowCount(2);
    EXPECT_EQ(t->GetRealHeadingRowCount(), 2);
}

TEST_F(TableGrid, TheTableFindsItselfAndItsCells) {
    Doc.AddText(u"before");
    TRVTableItemInfo* t = AddTable(2, 2);
    // The text added first is item 0, so the table is item 1.
    EXPECT_EQ(t->GetMyItemNo(), 1);
    Integer r = -1, c = -1;
    EXPECT_TRUE(t->GetCellPosition(t->GetCells(1, 0), r, c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(t->GetCells(1, 0)->GetTable(), t);
    // The parent of a cell is the document that holds the table, not the table itself, which is
    // reached through GetTable and GetOwnerItem. With one level of nesting the parent and the
    // absolute root are the same document.
    EXPECT_EQ(t->GetCells(1, 0)->GetParentData(), &Doc);
    EXPECT_EQ(t->GetCells(1, 0)->GetAbsoluteRootData(), &Doc);
    EXPECT_EQ(t->GetCells(1, 0)->GetRVStyle(), Doc.GetRVStyle());
    EXPECT_EQ(t->GetCells(1, 0)->GetOwnerItem(), t);
    // The cells are the table's sub-documents in row-major order.
    std::vector<TCustomRVData*> subs;
    // The same variable goes through every call of the walk along with the sub-document last
    // returned; a null result ends the loop.
    Integer state = 0;
    for (TCustomRVData* d = t->GetSubRVData(state, rvdFirst, nullptr); d; d = t->GetSubRVData(state, rvdNext, d))
        subs.push_back(d);
    EXPECT_EQ(subs, (std::vector<TCustomRVData*>{t->GetCells(0, 0), t->GetCells(0, 1), t->GetCells(1, 0),
                        t->GetCells(1, 1)}));
    EXPECT_EQ(t->GetSubRVData(state, rvdLast, nullptr), t->GetCells(1, 1));
    // Going back from the first cell of row 1 crosses into the last cell of row 0.
    EXPECT_EQ(t->GetSubRVData(state, rvdPrev, t->GetCells(1, 0)), t->GetCells(0, 1));
}

}  // namespace

namespace {

TEST_F(TableGrid, TheDumpShowsRowsCellsAndNestedTables) {
    Doc.AddText(u"before");
    TRVTableItemInfo* t = AddTable(2, 2);
    t->SetHeadingRowCount(1);
    t->SetBestWidth(-100);
    t->GetCells(0, 0)->SetItemTextW(0, u"a");
    t->GetCells(0, 1)->SetItemTextW(0, u"b");
    // Merge after the texts are set: position 0,1 has no cell of its own afterwards. Both texts
    // end up in cell 0,0, and the dump writes the span as columns by rows, 2x1.
    t->MergeCells(0, 0, 2, 1, false);
    t->Rows()->Get(1)->SetVAlign(rvcBottom);
    TRVTableCellData* cell = t->GetCells(1, 1);
    cell->SetColor(0xFF112233);
    cell->SetVAlign(rvcMiddle);
    cell->SetBestHeight(40);
    // The inner table is created with the cell as its parent and then added to that same cell. The
    // cell keeps its initial empty text, so the table is its second item in the dump.
    TRVTableItemInfo* inner = RVCreateTableItem(cell, 1, 1);
    cell->AddItem(u"", inner);
    EXPECT_EQ(DumpDocument(&Doc),
        "text s0 p0 para \"before\"\n"
        "table s-60 p0 para \"\" rows=2 cols=2 bw=-100 heading=1\n"
        "  row 0\n"
        "    cell 0,0 span=2x1\n"
        "      text s0 p0 para \"a\"\n"
        "      text s0 p0 para \"b\"\n"
        "  row 1 valign=bottom\n"
        "    cell 1,0\n"
        "      text s0 p0 para \"\"\n"
        "    cell 1,1 color=#FF112233 valign=middle bh=40\n"
        "      text s0 p0 para \"\"\n"
        "      table s-60 p0 para \"\" rows=1 cols=1\n"
        "        row 0\n"
        "          cell 0,0\n"
        "            text s0 p0 para \"\"\n");
    EXPECT_GRID_OK(t);
    // The nested table is a grid of its own and gets its own check.
    EXPECT_GRID_OK(inner);
}

}  // namespace

#include "support/RVTestFormat.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"
#include "support/RVTestLayoutDump.h"

namespace {

// Until the table lays itself out it is a full-line item of no size: a document holding one is
// formatted and painted without faults, the table on a line of its own.
TEST(TableInADocument, FormatsAsAFullLineItem) {
    TRVTestFormattedData doc;
    TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
    // Declared before the drawing canvas so that it is destroyed after it; the canvas draws on
    // this bitmap.
    fmx::TBitmap screen(100, 100);
    std::unique_ptr<TRVFMXCanvas> cv = gi->InitDrawing(screen.Canvas(), false);
    TRVTestFormatOptions o;
    o.Canvas = cv.get();
    doc.AddText(u"ab");
    TRVTableItemInfo* t = RVCreateTableItem(&doc, 2, 2);
    doc.AddItem(u"", t);
    // Added with TRVTestStart::Same, so that the new line checked for this text further down comes
    // from the table in front of it.
    doc.AddText(u"cd", 0, TRVTestStart::Same);
    FormatTestDocument(doc, 200, o);
    const std::string dump = DumpDrawItems(&doc);
    EXPECT_NE(dump.find("[1"), std::string::npos) << dump;
    Integer first = -1;
    // Item numbers and draw item numbers are separate: formatting may split an item into several
    // draw items. The index starts at -1 and is asserted before it is used on the list.
    doc.Item2FirstDrawItem(1, first);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(doc.DrawItems->Get(first)->FromNewLine);
    Integer next = -1;
    doc.Item2FirstDrawItem(2, next);
    ASSERT_GE(next, 0);
    EXPECT_TRUE(doc.DrawItems->Get(next)->FromNewLine);
    // Nothing is compared after painting; the test passes if the whole range of draw items is
    // painted without a fault.
    doc.PaintTo(cv.get(), fmx::TRectF{0, 0, 0, 0}, false, false, false, false, true, 0, 0, 0,
        doc.DrawItems->Count() - 1, nullptr, nullptr, false, false);
    gi->DoneDrawing(cv, false);
}

}  // namespace
