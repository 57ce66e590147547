// The row and column builders and the grid primitives without undo (the table in a document
// that is not an editor's): spans crossing the insertion or deletion, model rows and columns,
// moves, splits and unmerging, argument checks. The grid checker runs after every operation;
// objects taken out of the grid must be freed at once (the sanitizer build's leak check).
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "TablesTestUtil.h"
#include "rtl/SysUtils.h"

using namespace rvtest;
using namespace gridtest;

namespace {

class TableBuilders : public TablesTest {};

struct BuildCase {
    const char* Name;
    Integer Rows, Cols;
    std::vector<TMerge> Merges;
    const char* Letters;
    const char* Before;
    std::function<void(TRVTableRows*)> Op;
    const char* After;
};

TEST_F(TableBuilders, BuildersKeepSpansConsistent) {
    const std::vector<BuildCase> cases{
        {"two columns into a three-wide span", 3, 3, {{0, 0, 3, 1}}, "adefghi", "a/3x1 . . | d e f | g h i",
            [](TRVTableRows* g) { g->InsertCols(1, 2, -1, false); },
            "a/5x1 . . . . | d _ _ e f | g _ _ h i"},
        {"a row inside a four-high span", 4, 2, {{0, 0, 1, 4}}, "abcde", "a/1x4 b | . c | . d | . e",
            [](TRVTableRows* g) { g->InsertRows(2, 1, -1, false); }, "a/1x5 b | . c | . _ | . d | . e"},
        {"a row at the top of a span is not inside it", 3, 2, {{0, 0, 1, 2}}, "abcde", "a/1x2 b | . c | d e",
            [](TRVTableRows* g) { g->InsertRows(0, 1, -1, false); }, "_ _ | a/1x2 b | . c | d e"},
        {"rows modelled on a row with a two-column cell", 2, 3, {{0, 0, 2, 1}}, "abcde", "a/2x1 . b | c d e",
            [](TRVTableRows* g) { g->InsertRows(1, 2, 0, false); }, "a/2x1 . b | _/2x1 . _ | _/2x1 . _ | c d e"},
        {"a column modelled on a two-row cell", 3, 2, {{0, 1, 1, 2}}, "abcde", "a b/1x2 | c . | d e",
            [](TRVTableRows* g) { g->InsertCols(2, 1, 1, false); }, "a b/1x2 _/1x2 | c . . | d e _"},
        {"a column at the left edge modelled on the first", 2, 2, {}, "abcd", "a b | c d",
            [](TRVTableRows* g) { g->InsertCols(0, 1, 0, false); }, "_ a b | _ c d"},
        {"a column at the right edge of a wide span", 2, 3, {{0, 1, 2, 1}}, "abcde", "a b/2x1 . | c d e",
            [](TRVTableRows* g) { g->InsertCols(3, 1, -1, false); }, "a b/2x1 . _ | c d e _"},
        {"rows deleted through a tall span", 4, 2, {{1, 0, 1, 3}}, "abcdef", "a b | c/1x3 d | . e | . f",
            [](TRVTableRows* g) { g->DeleteRows(1, 2, false); }, "a b | _ f"},
        {"a row below a span that ends above it", 3, 2, {{0, 0, 1, 2}}, "abcde", "a/1x2 b | . c | d e",
            [](TRVTableRows* g) { g->DeleteRows(2, 1, false); }, "a/1x2 b | . c"},
        {"a row out of a span that goes on", 4, 2, {{0, 0, 1, 4}}, "abcde", "a/1x4 b | . c | . d | . e",
            [](TRVTableRows* g) { g->DeleteRows(2, 1, false); }, "a/1x3 b | . c | . e"},
        {"too many rows after row 1 are cut", 4, 1, {}, "abcd", "a | b | c | d",
            [](TRVTableRows* g) { g->DeleteRows(1, 5, false); }, "a"},
        {"every row", 2, 2, {}, "abcd", "a b | c d", [](TRVTableRows* g) { g->DeleteRows(0, 2, false); }, ""},
        {"columns deleted through a wide span", 2, 4, {{0, 1, 3, 1}}, "abcdef", "a b/3x1 . . | c d e f",
            [](TRVTableRows* g) { g->DeleteCols(0, 2, false); }, "_/2x1 . | e f"},
        {"a column out of a wide span", 2, 3, {{0, 0, 3, 1}}, "abcd", "a/3x1 . . | b c d",
            [](TRVTableRows* g) { g->DeleteCols(1, 1, false); }, "a/2x1 . | b d"},
        {"a merged block of columns at the right edge", 2, 3, {{0, 1, 2, 2}}, "abc", "a b/2x2 . | c . .",
            [](TRVTableRows* g) { g->DeleteCols(1, 2, false); }, "a | c"},
        {"rows moved down", 5, 1, {}, "abcde", "a | b | c | d | e",
            [](TRVTableRows* g) { g->MoveRows(0, 2, 3); }, "c | d | a | b | e"},
        {"rows moved up", 5, 1, {}, "abcde", "a | b | c | d | e",
            [](TRVTableRows* g) { g->MoveRows(3, 2, 0); }, "d | e | a | b | c"},
        {"a column moved right", 2, 3, {}, "abcdef", "a b c | d e f",
            [](TRVTableRows* g) { g->MoveCols(0, 1, 2); }, "b c a | e f d"},
        {"two columns moved left", 1, 4, {}, "abcd", "a b c d", [](TRVTableRows* g) { g->MoveCols(2, 2, 0); },
            "c d a b"},
    };
    for (const BuildCase& k : cases) {
        SCOPED_TRACE(k.Name);
        TRVTableItemInfo* t = AddTable(k.Rows, k.Cols);
        Shape(t, k.Merges, k.Letters);
        ASSERT_EQ(Grid(t), k.Before);
        EXPECT_GRID_OK(t);
        k.Op(t->Rows());
        EXPECT_EQ(Grid(t), k.After);
        EXPECT_GRID_OK(t);
    }
}

// Every builder with arguments it must refuse (or, where refusing is doing nothing, ignore):
// the table stays exactly as it was and the error is the engine's own: "Invalid row or column
// index" or "Parameters for cell merging are not correct" (ERodoVudaError), or the row list's
// index error for a merge whose top row lies outside the grid. Counts and spans far beyond the
// grid neither overflow nor walk positions that do not exist.
TEST_F(TableBuilders, BadArgumentsRaiseBeforeAnythingChanges) {
    constexpr Integer big = std::numeric_limits<Integer>::max();
    const std::string invalid = "Invalid row or column index", merge = "Parameters for cell merging are not correct",
                      list = "list index error", none;
    struct Case {
        const char* Name;
        std::vector<TMerge> Merges;
        std::function<void(TRVTableRows*)> Op;
        std::string Error;  // empty: nothing happens and nothing is raised
    };
    // 3 x 3 unless merged otherwise.
    const std::vector<Case> cases{
        {"column before the first", {}, [](TRVTableRows* g) { g->InsertCols(-1, 1, -1, false); }, invalid},
        {"column after the end", {}, [](TRVTableRows* g) { g->InsertCols(4, 1, -1, false); }, invalid},
        {"negative column count", {}, [](TRVTableRows* g) { g->InsertCols(1, -1, -1, false); }, invalid},
        {"model column outside", {}, [](TRVTableRows* g) { g->InsertCols(1, 1, 3, false); }, invalid},
        {"model column below -1", {}, [](TRVTableRows* g) { g->InsertCols(1, 1, -2, false); }, invalid},
        {"row after the end", {}, [](TRVTableRows* g) { g->InsertRows(4, 1, -1, false); }, invalid},
        {"row before the first", {}, [](TRVTableRows* g) { g->InsertRows(-1, 1, -1, false); }, invalid},
        {"negative row count", {}, [](TRVTableRows* g) { g->InsertRows(0, -2, -1, false); }, invalid},
        {"model row outside", {}, [](TRVTableRows* g) { g->InsertRows(0, 1, 3, false); }, invalid},
        {"all rows and one more from row 0", {}, [](TRVTableRows* g) { g->DeleteRows(0, 4, false); }, invalid},
        {"no rows", {}, [](TRVTableRows* g) { g->DeleteRows(1, 0, false); }, invalid},
        {"negative rows", {}, [](TRVTableRows* g) { g->DeleteRows(1, -1, false); }, invalid},
        {"row outside", {}, [](TRVTableRows* g) { g->DeleteRows(3, 1, false); }, invalid},
        {"all columns and one more from column 0", {}, [](TRVTableRows* g) { g->DeleteCols(0, 4, false); }, invalid},
        {"column outside", {}, [](TRVTableRows* g) { g->DeleteCols(-1, 1, false); }, invalid},
        {"no columns", {}, [](TRVTableRows* g) { g->DeleteCols(1, 0, false); }, invalid},
        // A model cell two rows high whose second row is crossed by a cell that grows: the new
        // cells would cover that row twice.
        {"model column spanning a crossed row", {{1, 0, 2, 1}, {0, 2, 1, 2}},
            [](TRVTableRows* g) { g->InsertCols(1, 1, 2, false); }, invalid},
        {"model row spanning a crossed column", {{0, 0, 2, 1}, {1, 1, 1, 2}},
            [](TRVTableRows* g) { g->InsertRows(2, 1, 0, false); }, invalid},
        // Moves: the block and the target inside the grid, the target outside the block, no cell
        // crossing the block's edges or the place it goes to.
        {"rows moved from beyond the end", {}, [](TRVTableRows* g) { g->MoveRows(5, 3, 0); }, invalid},
        {"a row block reaching past the end", {}, [](TRVTableRows* g) { g->MoveRows(2, 2, 0); }, invalid},
        {"a row block of no rows", {}, [](TRVTableRows* g) { g->MoveRows(0, 0, 2); }, invalid},
        {"a negative row count", {}, [](TRVTableRows* g) { g->MoveRows(1, -1, 0); }, invalid},
        {"a row count that overflows", {}, [big](TRVTableRows* g) { g->MoveRows(1, big, 0); }, invalid},
        {"rows moved before the first", {}, [](TRVTableRows* g) { g->MoveRows(1, 1, -1); }, invalid},
        {"rows moved after the last", {}, [](TRVTableRows* g) { g->MoveRows(0, 1, 3); }, invalid},
        {"rows moved into themselves", {}, [](TRVTableRows* g) { g->MoveRows(0, 2, 1); }, invalid},
        {"a row out of a tall cell", {{0, 0, 1, 2}}, [](TRVTableRows* g) { g->MoveRows(1, 1, 2); }, invalid},
        {"rows moved into a tall cell", {{1, 2, 1, 2}}, [](TRVTableRows* g) { g->MoveRows(0, 1, 1); }, invalid},
        {"columns moved from beyond the end", {}, [](TRVTableRows* g) { g->MoveCols(5, 3, 0); }, invalid},
        {"a column block reaching past the end", {}, [](TRVTableRows* g) { g->MoveCols(1, 3, 0); }, invalid},
        {"a column block of no columns", {}, [](TRVTableRows* g) { g->MoveCols(0, 0, 2); }, invalid},
        {"a column count that overflows", {}, [big](TRVTableRows* g) { g->MoveCols(2, big, 0); }, invalid},
        {"columns moved before the first", {}, [](TRVTableRows* g) { g->MoveCols(1, 1, -1); }, invalid},
        {"columns moved into themselves", {}, [](TRVTableRows* g) { g->MoveCols(1, 2, 2); }, invalid},
        {"a column out of a wide cell", {{0, 0, 2, 1}}, [](TRVTableRows* g) { g->MoveCols(1, 1, 2); }, invalid},
        {"columns moved into a wide cell", {{2, 1, 2, 1}}, [](TRVTableRows* g) { g->MoveCols(0, 1, 1); }, invalid},
        // Merging: an area cut to the grid that is still two long one way but less than one the
        // other way, a negative span or column; a top row outside the grid is the row list's
        // index error. An area of less than two both ways, a covered corner, spans far beyond the
        // grid over a covered corner: nothing.
        {"a merge of no columns and two rows", {}, [](TRVTableRows* g) { g->MergeCells(0, 3, 1, 2, true, true); },
            merge},
        {"a merge of a negative column span", {}, [](TRVTableRows* g) { g->MergeCells(0, 0, -1, 2, true, true); },
            merge},
        {"a merge left of the first column", {}, [](TRVTableRows* g) { g->MergeCells(0, -1, 2, 2, true, true); },
            merge},
        {"a merge below the last row", {}, [](TRVTableRows* g) { g->MergeCells(3, 0, 2, 1, true, true); }, list},
        {"a merge above the first row", {}, [](TRVTableRows* g) { g->MergeCells(-1, 0, 2, 1, true, true); }, list},
        {"a merge of one cell", {}, [](TRVTableRows* g) { g->MergeCells(1, 1, 1, 1, true, true); }, none},
        {"a merge from a covered corner with huge spans", {{0, 0, 2, 2}},
            [big](TRVTableRows* g) { g->MergeCells(1, 1, big, big, true, true); }, none},
        {"a merge of huge negative spans", {},
            [big](TRVTableRows* g) { g->MergeCells(2, 2, -big, -big, true, true); }, none},
        // Unmerging and splitting: positions outside the grid, covered positions and counts
        // below 2 do nothing; rectangles are cut to the grid first.
        {"unmerging outside the grid", {{0, 0, 2, 2}}, [](TRVTableRows* g) { g->UnmergeCell(5, 5, true, true); }, none},
        {"unmerging a covered position", {{0, 0, 2, 2}}, [](TRVTableRows* g) { g->UnmergeCell(1, 1, true, true); },
            none},
        {"unmerging a huge range of single cells", {},
            [big](TRVTableRows* g) { g->UnmergeRange(-big, -big, big, big, true, true); }, none},
        {"unmerging a range past the grid", {{0, 0, 2, 2}},
            [big](TRVTableRows* g) { g->UnmergeRange(2, 2, big, big, true, true); }, none},
        {"a vertical split into one", {}, [](TRVTableRows* g) { g->SplitCellVertically(0, 0, 1); }, none},
        {"a vertical split into a negative count", {}, [](TRVTableRows* g) { g->SplitCellVertically(0, 0, -3); },
            none},
        {"a vertical split outside the grid", {}, [](TRVTableRows* g) { g->SplitCellVertically(0, 3, 2); }, none},
        {"a vertical split of a covered position", {{0, 0, 2, 1}},
            [](TRVTableRows* g) { g->SplitCellVertically(0, 1, 2); }, none},
        {"a horizontal split into one", {}, [](TRVTableRows* g) { g->SplitCellHorizontally(0, 0, 1); }, none},
        {"a horizontal split outside the grid", {}, [](TRVTableRows* g) { g->SplitCellHorizontally(-1, 0, 2); },
            none},
        {"a horizontal split of a covered position", {{0, 0, 1, 2}},
            [](TRVTableRows* g) { g->SplitCellHorizontally(1, 0, 2); }, none},
        {"splitting a huge rectangle into one", {},
            [big](TRVTableRows* g) { g->SplitCellsVertically(0, 0, big, big, 1); }, none},
        {"splitting a huge rectangle into no rows", {},
            [big](TRVTableRows* g) { g->SplitCellsHorizontally(-big, -big, big, big, 0); }, none},
        {"splitting a rectangle outside the grid", {},
            [](TRVTableRows* g) { g->SplitCellsVertically(3, 3, 2, 2, 2); }, none},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TRVTableItemInfo* t = AddTable(3, 3);
        Shape(t, k.Merges, "abcdefghi");
        const std::string before = Grid(t);
        std::string error;
        try {
            k.Op(t->Rows());
        } catch (const ERodoVudaError& e) {
            error = rtl::ToUTF8(e.Message());
        } catch (const rtl::EListError&) {
            error = list;
        }
        EXPECT_EQ(error, k.Error);
        EXPECT_EQ(Grid(t), before);
        EXPECT_GRID_OK(t);
    }
}

TEST_F(TableBuilders, TheInsertionPrimitivesRaiseTheListIndexError) {
    TRVTableItemInfo* t = AddTable(2, 2);
    EXPECT_THROW(t->Rows()->Do_InsertRows(3, 1, true), rtl::EListError);
    EXPECT_THROW(t->Rows()->Do_InsertCols(-1, 1), rtl::EListError);
    // Nothing for counts of 0 or less.
    t->Rows()->Do_InsertRows(9, 0, true);
    t->Rows()->Do_InsertCols(9, -1);
    EXPECT_EQ(Grid(t), "_ _ | _ _");
    // New rows of an empty table have no cells.
    TRVTableItemInfo* e = AddTable(0, 0);
    e->Rows()->Do_InsertRows(0, 2, true);
    EXPECT_EQ(e->RowCount(), 2);
    EXPECT_EQ(e->ColCount(), 0);
}

TEST_F(TableBuilders, ModelRowsGiveTheirPropertiesAndDividedHeights) {
    TRVTableItemInfo* t = AddTable(3, 2);
    Shape(t, {{0, 0, 1, 2}}, "abcde");
    TRVTableCellData* a = t->GetCells(0, 0);
    a->SetBestHeight(40);
    a->SetColor(0xFF112233);
    t->Rows()->Get(1)->SetVAlign(rvcBottom);
    t->Rows()->Get(1)->SetKeepTogether(true);
    t->Rows()->Get(1)->SetPageBreakBefore(true);
    // Model row 1 at the insertion index: it moves down and is still the model.
    t->Rows()->InsertRows(1, 1, 1, false);
    EXPECT_EQ(Grid(t), "a/1x3 b | . _ | . c | d e");
    EXPECT_GRID_OK(t);
    EXPECT_EQ(t->Rows()->Get(1)->VAlign(), rvcBottom);
    EXPECT_TRUE(t->Rows()->Get(1)->KeepTogether());
    EXPECT_FALSE(t->Rows()->Get(1)->PageBreakBefore());
    // Modelled on row 0: the new cell takes the cell's attributes and half its best height
    // (it spans two rows); with DecreaseHeight the model shrinks first.
    TRVTableItemInfo* u = AddTable(3, 2);
    Shape(u, {{0, 0, 1, 2}}, "abcde");
    u->GetCells(0, 0)->SetBestHeight(40);
    u->GetCells(0, 0)->SetColor(0xFF112233);
    u->Rows()->InsertRows(3, 1, 0, false);
    EXPECT_EQ(Grid(u), "a/1x2 b | . c | d e | _ _");
    EXPECT_EQ(u->GetCells(3, 0)->BestHeight(), 20);
    EXPECT_EQ(u->GetCells(3, 0)->Color(), 0xFF112233u);
    u->Rows()->InsertRows(3, 1, 0, true);
    EXPECT_EQ(u->GetCells(0, 0)->BestHeight(), 40 * 2 / 3);
    EXPECT_EQ(u->GetCells(3, 0)->BestHeight(), 40 * 2 / 3 / 2);
    EXPECT_GRID_OK(u);
}

TEST_F(TableBuilders, ModelColumnsDivideTheirWidthAmongTheNewCells) {
    TRVTableItemInfo* t = AddTable(2, 3);
    Shape(t, {{0, 0, 2, 1}}, "abcde");
    t->GetCells(0, 0)->SetBestWidth(90);
    // The model cell spans two columns: each new cell takes half its width; with DecreaseWidth
    // the model first keeps 90 * 2 / (1 + 2).
    t->Rows()->InsertCols(3, 1, 0, true);
    EXPECT_EQ(Grid(t), "a/2x1 . b _ | c d e _");
    EXPECT_EQ(t->GetCells(0, 0)->BestWidth(), 60);
    EXPECT_EQ(t->GetCells(0, 3)->BestWidth(), 30);
    EXPECT_GRID_OK(t);
}

TEST_F(TableBuilders, SplitArithmetic) {
    // Rows: RowSpan 3 and BestHeight 100 split at the third row.
    TRVTableItemInfo* t = AddTable(3, 1);
    Shape(t, {{0, 0, 1, 3}}, "a");
    t->GetCells(0, 0)->SetBestHeight(100);
    t->Rows()->Do_SplitCellHorz(0, 0, 2, true);
    EXPECT_EQ(Grid(t), "a/1x2 | . | _");
    EXPECT_EQ(t->GetCells(2, 0)->BestHeight(), 33);
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 66);
    EXPECT_GRID_OK(t);
    t->Rows()->Do_UnSplitCellHorz(0, 0, 2, 100);
    EXPECT_EQ(Grid(t), "a/1x3 | . | .");
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 100);
    // Columns, without DecreaseWidth the old cell keeps its width.
    TRVTableItemInfo* u = AddTable(1, 3);
    Shape(u, {{0, 0, 3, 1}}, "a");
    u->GetCells(0, 0)->SetBestWidth(-100);
    u->Rows()->Do_SplitCellVert(0, 0, 1, false);
    EXPECT_EQ(Grid(u), "a _/2x1 .");
    EXPECT_EQ(u->GetCells(0, 1)->BestWidth(), -66);
    EXPECT_EQ(u->GetCells(0, 0)->BestWidth(), -100);
    EXPECT_GRID_OK(u);
}

TEST_F(TableBuilders, UnmergingSharesTheWidthAndHeight) {
    struct Case {
        TRVHTMLLength Width;
        TRVHTMLLength Each;
    };
    for (const Case& k : std::vector<Case>{{2, 1}, {-2, -1}, {90, 30}, {0, 0}, {-300, -100}}) {
        SCOPED_TRACE(k.Width);
        TRVTableItemInfo* t = AddTable(1, 3);
        Shape(t, {{0, 0, 3, 1}}, "a");
        t->GetCells(0, 0)->SetBestWidth(k.Width);
        t->Rows()->Do_UnmergeCell(-1, 0, 0, false, true);
        EXPECT_EQ(Grid(t), "a _ _");
        for (Integer c = 0; c < 3; ++c) EXPECT_EQ(t->GetCells(0, c)->BestWidth(), k.Each);
        EXPECT_GRID_OK(t);
    }
    // Rows and columns: every position gets a cell; heights are divided by the rows.
    TRVTableItemInfo* t = AddTable(2, 2);
    Shape(t, {{0, 0, 2, 2}}, "a");
    t->GetCells(0, 0)->SetBestHeight(50);
    t->Rows()->Do_UnmergeCell(-1, 0, 0, true, true);
    EXPECT_EQ(Grid(t), "a _ | _ _");
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 25);
    EXPECT_EQ(t->GetCells(1, 0)->BestHeight(), 25);
    EXPECT_GRID_OK(t);
    t->Rows()->Do_UndoUnmergeCell(-1, 0, 0, 2, 2, 0, 50);
    EXPECT_EQ(Grid(t), "a/2x2 . | . .");
    EXPECT_GRID_OK(t);
    // Columns only of a cell two rows high: the new cells keep the rows.
    TRVTableItemInfo* u = AddTable(2, 2);
    Shape(u, {{0, 0, 2, 2}}, "a");
    u->Rows()->Do_UnmergeCell(-1, 0, 0, false, true);
    EXPECT_EQ(Grid(u), "a/1x2 _/1x2 | . .");
    EXPECT_GRID_OK(u);
}

TEST_F(TableBuilders, WithoutAnEditorNothingIsKeptForUndo) {
    // Item number -1, or a number without a record: what leaves the grid is freed at once (the
    // sanitizer build reports anything left behind).
    TRVTableItemInfo* t = AddTable(4, 3);
    Fill(t, "abcdefghijkl");
    EXPECT_EQ(t->Rows()->Do_BeforeDeleteRows(0, 1, 2), nullptr);
    t->Rows()->Do_DeleteRows(0, 1, 2, nullptr);
    EXPECT_EQ(Grid(t), "a b c | j k l");
    EXPECT_EQ(t->Rows()->Do_BeforeDeleteCols(0, 0, 1), nullptr);
    t->Rows()->Do_DeleteCols(0, 0, 1, nullptr);
    EXPECT_EQ(Grid(t), "b c | k l");
    EXPECT_EQ(t->Rows()->Do_BeforeMergeCells(0, 0, 0, 2, 2), nullptr);
    t->Rows()->Do_MergeCells(0, 0, 0, 2, 2, nullptr, true);
    EXPECT_EQ(Grid(t), "b+c+k+l/2x2 . | . .");
    EXPECT_GRID_OK(t);
    TRVIntegerList rows, cols;
    rows.Add(0);
    cols.Add(0);
    rtl::TList* cells = reinterpret_cast<rtl::TList*>(1);
    EXPECT_EQ(t->Rows()->Do_BeforeClearCells(0, &rows, &cols, cells), nullptr);
    EXPECT_EQ(cells, nullptr);
    t->Rows()->Do_ClearCells(cells, &rows, &cols, nullptr);
    EXPECT_EQ(Grid(t), "_/2x2 . | . .");
    // Styles of empty cells change only in an editor's document.
    t->Rows()->Do_ChangeEmptyCellStyles(-1, 0, 0, 2, 3);
    EXPECT_EQ(t->GetCells(0, 0)->GetItem(0)->StyleNo, 0);
}

}  // namespace
