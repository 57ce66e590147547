// The table's commands in an editor's document: each one is one undo group; undo gives back the
// document, the cells and the items from before, redo the state after; the grid is checked after
// every step. Refused commands beep, change nothing and leave no group.
#include <functional>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"
#include "os/Sound.h"
#include "rtl/SysUtils.h"

using namespace gridtest;
using namespace tableundotest;

namespace {

// Fixture for the command tests: beeps are counted instead of sounded, so a refusal can be checked
// as a number, and CommandRoundTrip puts one command through undo and redo with the same checks
// for each case.
class TableCommands : public TableUndoTest {
protected:
    // The base set-up runs first because Style is used right after it. SetBeeper hands back the
    // beeper it replaces, which is kept for TearDown.
    void SetUp() override {
        TableUndoTest::SetUp();
        Style->SetUseSound(true);
        FSavedBeeper = os::SetBeeper([this] { ++Beeps; });
    }
    void TearDown() override {
        // The counting beeper captures this, so it has to be taken out before the fixture is
        // destroyed; a later beep would otherwise call into a dead object.
        os::SetBeeper(FSavedBeeper);
        TableUndoTest::TearDown();
    }
    // The selection fields, the normalized bounds and the marked cells.
    std::string Selection() {
        // The four numbers are read only if GetSelectionBounds returns true. The text reads
        // row,col and then +rows+cols as offsets from that corner: "sel 0,1 +1+1" covers rows 0..1
        // and columns 1..2.
        Integer sr, sc, ro, co;
        const bool exists = T->GetSelectionBounds(sr, sc, ro, co);
        std::string s = exists ? "sel " + std::to_string(sr) + "," + std::to_string(sc) + " +" + std::to_string(ro) +
                                     "+" + std::to_string(co)
                               : std::string("nosel");
        std::string marks;
        // The marks come from the cells' own flags, independent of the bounds above. A position
        // covered by a merged cell holds a null pointer and is skipped, so a merged cell is listed
        // once, at its top left position.
        for (Integer r = 0; r < T->RowCount(); ++r)
            for (Integer c = 0; c < T->ColCount(); ++c)
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c);
                    cell && cell->State.Contains(rvstCompletelySelected))
                    marks += " " + std::to_string(r) + "," + std::to_string(c);
        // Marks are appended after "nosel" too, so a cell that stays marked when the selection is
        // gone makes the comparison fail.
        return s + (marks.empty() ? "" : " marks" + marks);
    }
    // Runs the command (it opens its own group), then undoes and redoes it twice: one group,
    // the dumps and the objects from before after undo, the dump from after after redo.
    std::string CommandRoundTrip(const std::function<void()>& Op) {
        const std::string before = State();
        // Addresses, not contents: undo has to bring back the very same objects, and an equal copy
        // would not pass.
        const std::vector<const void*> objects = Objects(T);
        // The count is taken relative to the present one, so the list need not be empty when the
        // helper is called.
        const Integer groups = D()->UndoList->Count();
        Op();
        EXPECT_GRID_OK(T);
        // Read before the first Undo, because the selection does not survive the round trip.
        SelectionAfter = Selection();
        const std::string after = State();
        // Op has to change the dump; a command expected to do nothing cannot go through this
        // helper.
        EXPECT_NE(after, before) << "the command changed nothing";
        EXPECT_EQ(D()->UndoList->Count(), groups + 1) << "one undo group per command";
        // The second round undoes a state that was itself made by redo, which shows whether the
        // records survive being used. The loop ends with a redo, so callers find the table as the
        // command left it.
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_GRID_OK(T);
            EXPECT_EQ(State(), before) << "after undo, round " << round;
            EXPECT_TRUE(Objects(T) == objects) << "other objects after undo, round " << round;
            Redo();
            EXPECT_GRID_OK(T);
            EXPECT_EQ(State(), after) << "after redo, round " << round;
        }
        return after;
    }

    // GoogleTest makes a new fixture for each test, so the count starts at 0 there; a test that
    // loops over cases has to reset it if it wants a count per case.
    int Beeps = 0;
    std::string SelectionAfter;  // right after the command (undo and redo deselect)

private:
    os::TBeeper FSavedBeeper;
};

// One row of the command test. In the grid texts "|" separates rows, "." is a position covered by
// a merged cell, "_" an empty cell, "/2x1" a span of 2 columns and 1 row, and "a+b" the joined
// contents of merged cells.
struct CommandCase {
    const char* Name;
    Integer Rows, Cols;
    // Each merge is row, column, columns spanned, rows spanned: {0, 1, 2, 1} joins columns 1 and 2
    // of row 0.
    std::vector<TMerge> Merges;
    // One letter per real cell, row by row; covered positions take none, so a 2x3 table with one
    // cell two columns wide needs five.
    const char* Letters;
    std::function<void(TRVTableItemInfo*)> Setup;  // the selection before the command
    std::function<void(TRVTableItemInfo*)> Op;
    const char* After;      // the grid after the command
    const char* SelAfter;   // the selection after it
};

// Each case builds a fresh table, sets the selection, and runs the command through
// CommandRoundTrip; the grid is compared after the last redo, the selection as it was right after
// the command.
TEST_F(TableCommands, EveryCommandIsOneGroupUndoneAndRedone) {
    auto none = [](TRVTableItemInfo*) {};
    // The numbers are captured by value because the returned function runs later, when the
    // parameters of this call are gone. The last two are offsets, not sizes: sel(1, 0, 1, 1)
    // selects rows 1..2 and columns 0..1.
    auto sel = [](Integer r, Integer c, Integer ro, Integer co) {
        return [=](TRVTableItemInfo* t) { t->Select(r, c, ro, co); };
    };
    // In the split cases columns are added only when the cell has too few. One column split into 3
    // gains two, and the cell below widens to 3x1; four columns split into 2 gain none and become
    // 2 + 2. An uneven share goes to the first part: five columns give 3 + 2.
    const std::vector<CommandCase> cases{
        {"columns left of the selected cell, the new ones selected", 2, 3, {}, "abcdef", sel(1, 1, 0, 0),
            [](TRVTableItemInfo* t) { t->InsertColsLeft(2); }, "a _ _ b c | d _ _ e f",
            "sel 0,1 +1+1 marks 0,1 0,2 1,1 1,2"},
        {"a column right of a cell spanning columns 1..2 goes to column 3", 2, 3, {{0, 1, 2, 1}}, "abcde",
            sel(0, 1, 0, 0), [](TRVTableItemInfo* t) { t->InsertColsRight(1); }, "a b/2x1 . _ | c d e _",
            "sel 0,3 +1+0 marks 0,3 1,3"},
        {"rows above a selection of two rows", 3, 2, {}, "abcdef", sel(1, 0, 1, 1),
            [](TRVTableItemInfo* t) { t->InsertRowsAbove(1); }, "a b | _ _ | c d | e f", "sel 1,0 +0+1 marks 1,0 1,1"},
        {"rows below a tall cell", 3, 2, {{0, 0, 1, 2}}, "abcde", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->InsertRowsBelow(1); }, "a/1x2 b | . c | _ _ | d e", "sel 2,0 +0+1 marks 2,0 2,1"},
        {"rows at the end without selecting them", 2, 2, {}, "abcd", none,
            [](TRVTableItemInfo* t) { t->InsertRows(2, 1, 1, false); }, "a b | c d | _ _", "nosel"},
        {"a row deleted through a tall span", 3, 2, {{0, 0, 1, 3}}, "abcd", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->DeleteRows(1, 1, true); }, "a/1x2 b | . d", "nosel"},
        {"the first column", 2, 3, {}, "abcdef", none, [](TRVTableItemInfo* t) { t->DeleteCols(0, 1, true); },
            "b c | e f", "nosel"},
        {"the selected rows", 4, 2, {}, "abcdefgh", sel(1, 1, 1, 0),
            [](TRVTableItemInfo* t) { t->DeleteSelectedRows(); }, "a b | g h", "nosel"},
        {"the selected columns, a wide cell shrinking", 2, 3, {{0, 0, 2, 1}}, "abcde", sel(1, 1, 0, 0),
            [](TRVTableItemInfo* t) { t->DeleteSelectedCols(); }, "a b | c e", "nosel"},
        {"an empty column under merged cells, the selection adjusted", 2, 3, {{0, 1, 2, 1}, {1, 1, 2, 1}}, "abcd",
            sel(0, 0, 1, 2), [](TRVTableItemInfo* t) { t->DeleteEmptyCols(); }, "a b | c d",
            "sel 0,0 +1+1 marks 0,0 0,1 1,0 1,1"},
        {"an empty row under merged cells", 3, 2, {{0, 0, 1, 2}, {0, 1, 1, 2}}, "abcd", none,
            [](TRVTableItemInfo* t) { t->DeleteEmptyRows(); }, "a b | c d", "nosel"},
        {"rows moved down", 4, 1, {}, "abcd", none, [](TRVTableItemInfo* t) { EXPECT_TRUE(t->MoveRows(0, 1, 2)); },
            "b | c | a | d", "nosel"},
        {"columns moved left past a block", 1, 4, {}, "abcd", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { EXPECT_TRUE(t->MoveCols(2, 2, 0)); }, "c d a b", "nosel"},
        {"a block merged", 3, 3, {}, "abcdefghi", none,
            [](TRVTableItemInfo* t) { t->MergeCells(0, 0, 2, 2, false); }, "a+b+d+e/2x2 . c | . . f | g h i",
            "nosel"},
        {"the selected cells merged, whole rows with AllowMergeRC", 2, 2, {}, "abcd", sel(0, 0, 1, 1),
            [](TRVTableItemInfo* t) { t->MergeSelectedCells(true); }, "a+b+c+d/2x2 . | . .", "sel 0,0 +1+1 marks 0,0"},
        {"a cell unmerged", 2, 2, {{0, 0, 2, 2}}, "a", none,
            [](TRVTableItemInfo* t) { t->UnmergeCells(0, 0, 2, 2, true, true); }, "a _ | _ _", "nosel"},
        {"a single cell split into 3 columns", 2, 2, {}, "abcd", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsVertically(3); }, "a _ _ b | c/3x1 . . d",
            "sel 0,0 +0+2 marks 0,0 0,1 0,2"},
        {"a cell of four columns split into 2", 2, 4, {{0, 0, 4, 1}}, "aefgh", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsVertically(2); }, "a/2x1 . _/2x1 . | e f g h",
            "sel 0,0 +0+3 marks 0,0 0,2"},
        {"a cell of two columns split into 5: 3 on the left, 2 on the right", 2, 2, {{0, 0, 2, 1}}, "acd",
            sel(0, 0, 0, 0), [](TRVTableItemInfo* t) { t->SplitSelectedCellsVertically(5); },
            "a _ _ _ _ | c/3x1 . . d/2x1 .", "sel 0,0 +0+4 marks 0,0 0,1 0,2 0,3 0,4"},
        {"a cell of five columns split into 2: the left group wider", 1, 5, {{0, 0, 5, 1}}, "a", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsVertically(2); }, "a/3x1 . . _/2x1 .",
            "sel 0,0 +0+4 marks 0,0 0,3"},
        {"two stacked cells split into 2 columns", 2, 2, {}, "abcd", sel(0, 0, 1, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsVertically(2); }, "a _ b | c _ d",
            "sel 0,0 +1+1 marks 0,0 0,1 1,0 1,1"},
        {"a cell of three rows split into 2: the upper group taller", 3, 2, {{0, 0, 1, 3}}, "abcd", sel(0, 0, 0, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsHorizontally(2); }, "a/1x2 b | . c | _ d",
            "sel 0,0 +2+0 marks 0,0 2,0"},
        {"an empty column with a selection made leftwards", 2, 3, {{0, 1, 2, 1}, {1, 1, 2, 1}}, "abcd",
            [](TRVTableItemInfo* t) {
                // Select turns a negative offset into 0, so the leftward selection is made by
                // setting the field: the anchor is column 2 and the moving corner column 2 - 2 =
                // 0. With the empty column gone, the normalized bounds are column 0 with offset 1.
                t->Select(1, 2, 0, 0);
                t->FSelColOffs = -2;
            },
            [](TRVTableItemInfo* t) { t->DeleteEmptyCols(); }, "a b | c d", "sel 1,0 +0+1 marks 1,0 1,1"},
        {"a single cell split into 3 rows", 2, 2, {}, "abcd", sel(1, 1, 0, 0),
            [](TRVTableItemInfo* t) { t->SplitSelectedCellsHorizontally(3); }, "a b | c/1x3 d | . _ | . _",
            "sel 1,1 +2+0 marks 1,1 2,1 3,1"},
    };
    for (const CommandCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // The document and both lists are emptied so that no step recorded for the previous case's
        // table can be undone or redone on the new one.
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        MakeTable(k.Rows, k.Cols, k.Merges, k.Letters);
        k.Setup(T);
        const std::string after = CommandRoundTrip([&] { k.Op(T); });
        EXPECT_EQ(Grid(T), k.After);
        EXPECT_EQ(SelectionAfter, k.SelAfter);
        // The count is not reset between cases, so one stray beep fails its own case and the ones
        // after it.
        EXPECT_EQ(Beeps, 0);
        (void)after;
    }
}

// A command refused by the selection or by the grid beeps, changes nothing and leaves no group.
TEST_F(TableCommands, RefusedCommandsLeaveNoGroup) {
    // There is no expected grid here: the dump taken before the command is what has to be found
    // after it.
    struct Refused {
        const char* Name;
        Integer Rows, Cols;
        std::vector<TMerge> Merges;
        std::function<void(TRVTableItemInfo*)> Op;
    };
    // A move is refused if it would cut a merged cell. In the first move case the cell at (0,0)
    // covers rows 0..1, so row 1 cannot leave alone; in the second the cell at (1,0) covers rows
    // 1..2 and the target lies inside it. Merging the whole 2x2 table is refused because the last
    // argument is false; with AllowMergeRC the same merge is accepted in the test above.
    const std::vector<Refused> cases{
        {"insertion without a selection", 2, 2, {}, [](TRVTableItemInfo* t) { t->InsertColsLeft(1); }},
        {"rows below without a selection", 2, 2, {}, [](TRVTableItemInfo* t) { t->InsertRowsBelow(1); }},
        {"a row block crossed from above", 3, 2, {{0, 0, 1, 2}},
            [](TRVTableItemInfo* t) { EXPECT_FALSE(t->MoveRows(1, 1, 2)); }},
        {"a target crossed by a tall cell", 4, 2, {{1, 0, 1, 2}},
            [](TRVTableItemInfo* t) { EXPECT_FALSE(t->MoveRows(3, 1, 2)); }},
        {"a column block crossed by a wide cell", 2, 3, {{0, 1, 2, 1}},
            [](TRVTableItemInfo* t) { EXPECT_FALSE(t->MoveCols(2, 1, 0)); }},
        {"a merge leaving a column without a cell of its own", 2, 2, {},
            [](TRVTableItemInfo* t) { t->MergeCells(0, 0, 2, 2, false); }},
        {"the selected rows without a selection", 2, 2, {}, [](TRVTableItemInfo* t) { t->DeleteSelectedRows(); }},
    };
    for (const Refused& k : cases) {
        SCOPED_TRACE(k.Name);
        D()->Clear();
        D()->UndoList->Clear();
        // The letters are enough for the largest case: 4x2 with one tall cell has seven real
        // cells.
        MakeTable(k.Rows, k.Cols, k.Merges, "abcdefgh");
        const std::string before = State();
        // Reset after the table is built, so the single beep expected below can come only from the
        // command.
        Beeps = 0;
        k.Op(T);
        EXPECT_EQ(State(), before);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(Beeps, 1);
        EXPECT_GRID_OK(T);
    }
}

// Commands that find nothing to do leave no empty step in the undo list.
TEST_F(TableCommands, CommandsThatChangeNothingLeaveNoStep) {
    MakeTable(3, 3, {}, "abcdefghi");
    const std::string before = State();
    // The range has no merged cells and the table no empty rows or columns, so these three calls
    // have nothing to record.
    T->UnmergeCells(0, 0, 3, 3, true, true);
    T->DeleteEmptyRows();
    T->DeleteEmptyCols();
    T->Select(1, 1, 0, 0);
    // Splitting into 1 part leaves a cell as it is, and must not open a group that stays behind.
    T->SplitSelectedCellsVertically(1);
    T->SplitSelectedCellsHorizontally(1);
    T->UnmergeSelectedCells(true, true);
    // A group opened by the caller follows the same rule: if nothing was recorded between begin
    // and end, it leaves no entry in the list.
    T->BeginUndoGroup(rvutDelete);
    T->DeleteEmptyRows();
    T->EndUndoGroup();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

// Wrong arguments are a caller's error and raise an exception, unlike the refused commands, which
// beep and return. The checks have to come before the first change, since the dump and the undo
// list must both be untouched.
TEST_F(TableCommands, BadIndexesRaiseBeforeAnyChange) {
    MakeTable(3, 3, {{0, 0, 2, 1}}, "abcdefgh");
    const std::string before = State();
    // ADD_FAILURE is reached only if Op returns normally. The state is compared after either
    // outcome; an exception of another type is not caught here and ends the test.
    auto raises = [&](const std::function<void()>& Op, const char* Text) {
        try {
            Op();
            ADD_FAILURE() << "no exception, expected " << Text;
        } catch (const ERodoVudaError& e) {
            EXPECT_EQ(rtl::ToUTF8(e.Message()), Text);
        }
        EXPECT_EQ(State(), before);
        EXPECT_EQ(D()->UndoList->Count(), 0);
    };
    const char* bad = "Invalid row or column index";
    // The table is 3x3, so columns can be inserted at 0..3 and 4 is too far, while 3 is one past
    // the last row or column elsewhere. A count of 0 is rejected as well, and so is a move whose
    // target lies within the moved block: rows 0..1 to row 1.
    raises([&] { T->InsertCols(4, 1, 0); }, bad);
    raises([&] { T->InsertRows(0, 1, 3); }, bad);
    raises([&] { T->DeleteRows(3, 1, true); }, bad);
    raises([&] { T->DeleteCols(0, 0, true); }, bad);
    raises([&] { T->MoveRows(0, 2, 1); }, bad);
    raises([&] { T->MoveCols(0, 1, 3); }, bad);
    // The position is valid here, but one of the two extents is 0, and merging reports that with a
    // text of its own.
    raises([&] { T->MergeCells(1, 0, 0, 2, true); }, "Parameters for cell merging are not correct");
}

TEST_F(TableCommands, SelectionClampsAndNormalizes) {
    MakeTable(3, 3, {{0, 0, 2, 2}}, "abcdefgh");
    // The offsets are cut to the table: -2 becomes 0, and 5 becomes 1 because column 2 is the last
    // one after the anchor in column 1.
    T->Select(1, 1, -2, 5);
    // The normalized rectangle holds the whole merged cell: row 0 comes in with it.
    EXPECT_EQ(Selection(), "sel 1,1 +0+1 marks 0,0 0,2 1,2");
    // Column 1 crosses the merged cell, which also covers column 0, so the marked rectangle widens
    // to columns 0..1 and takes in (2,0). The stored selection itself stays at column 1.
    T->SelectCols(1, 1);
    EXPECT_EQ(Selection(), "sel 0,1 +2+0 marks 0,0 2,0 2,1");
    EXPECT_TRUE(T->IsCellSelected(1, 1)) << "a covered position of the merged cell";
    // Anchor on the 2x2 cell, corner at (2, 2): the whole table.
    T->Select(1, 1, 1, 1);
    // The results come as top, left, number of columns, number of rows; these are sizes, not
    // offsets like those in Select.
    Integer top, left, cs, rs;
    ASSERT_TRUE(T->GetNormalizedSelectionBounds(false, top, left, cs, rs));
    EXPECT_EQ(std::vector<Integer>({top, left, cs, rs}), std::vector<Integer>({0, 0, 3, 3}));
    // The edge bounds of a selection that only touches the merged cell's corner.
    T->Select(1, 1, 0, 1);
    // The anchor (1,1) is a covered position of the 2x2 cell, so the bounds grow back to row 0 and
    // column 0: 3 columns by 2 rows.
    ASSERT_TRUE(T->GetEdgeSelectionBounds(false, top, left, cs, rs));
    EXPECT_EQ(std::vector<Integer>({top, left, cs, rs}), std::vector<Integer>({0, 0, 3, 2}));
    T->Deselect();
    EXPECT_EQ(Selection(), "nosel");
    EXPECT_FALSE(T->GetNormalizedSelectionBounds(true, top, left, cs, rs));
    // A selection flag without an anchor is repaired.
    T->State().Include(rvtsSelExists);
    EXPECT_FALSE(T->GetNormalizedSelectionBounds(false, top, left, cs, rs));
    EXPECT_FALSE(T->PartiallySelected());

    // A column of a plain table: only its own cells.
    D()->Clear();
    MakeTable(3, 3, {}, "abcdefghi");
    T->SelectCols(1, 1);
    EXPECT_EQ(Selection(), "sel 0,1 +2+0 marks 0,1 1,1 2,1");
    EXPECT_TRUE(T->IsCellSelected(2, 1));
    EXPECT_FALSE(T->IsCellSelected(2, 0));
    // Selecting cells also makes the table the document's partially selected item.
    EXPECT_EQ(D()->PartialSelectedItem(), T);
}

TEST_F(TableCommands, SplitBoundaries) {
    // (0,0) spans rows 0..2; (1,1) spans rows 1..3.
    MakeTable(5, 2, {{0, 0, 1, 3}, {1, 1, 1, 3}}, "abcdefgh");
    // The search follows overlapping spans: from row 0 the first cell reaches row 2, the cell
    // starting at row 1 carries on to row 3, and nothing crosses the line below that. Row 4 has no
    // spans and is its own answer.
    EXPECT_EQ(T->GetSplitRowBelow(0), 3);
    EXPECT_EQ(T->GetSplitRowBelow(4), 4);
    // The same chain upwards: row 3 belongs to the cell that starts at row 1, and row 1 to the one
    // that starts at row 0.
    EXPECT_EQ(T->GetSplitRowAbove(3), 0);
    EXPECT_EQ(T->GetSplitRowAbove(4), 4);
    EXPECT_TRUE(T->CanSplitAboveRow(0));
    EXPECT_FALSE(T->CanSplitAboveRow(1));
    EXPECT_TRUE(T->CanSplitAboveRow(1, 1, 1)) << "column 1 alone: (1,1) starts there";
    // A line below row 2 would cut the cell in rows 1..3; below row 3 both tall cells have ended.
    EXPECT_FALSE(T->CanSplitBelowRow(2));
    EXPECT_TRUE(T->CanSplitBelowRow(3));
    // Row 5 is past the last row, 4, and still counts as a possible split, as does column 2 in a
    // table whose last column is 1.
    EXPECT_TRUE(T->CanSplitBelowRow(5));
    EXPECT_TRUE(T->CanSplitLeftOfCol(1));
    EXPECT_TRUE(T->CanSplitRightOfCol(2));
}

// The argument of both methods is true for Backspace and false for Delete. Backspace on whole rows
// removes them, while on an inner cell it is refused; Delete empties that cell.
TEST_F(TableCommands, BackspaceAndDeleteOnCellSelections) {
    // Whole rows 1..2 of four: one rvutDelete group.
    MakeTable(4, 2, {}, "abcdefgh");
    T->Select(1, 0, 1, 1);
    EXPECT_TRUE(T->CanDeletePartiallySelected(true));
    const std::string before = State();
    T->DeletePartiallySelected(true);
    EXPECT_EQ(Grid(T), "a b | g h");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
    Undo();
    EXPECT_GRID_OK(T);
    EXPECT_EQ(State(), before);
    Redo();
    EXPECT_EQ(Grid(T), "a b | g h");

    // An inner cell: Backspace refused and does nothing, Delete clears it keeping its colour and spans.
    D()->Clear();
    D()->UndoList->Clear();
    MakeTable(3, 3, {{1, 1, 2, 1}}, "abcdefgh");
    T->GetCells(1, 1)->SetColor(0xFF102030);
    // The letter is replaced by two items with different styles and paragraphs, so the checks
    // after clearing can tell which of them the empty cell takes its formatting from: the first,
    // with style 2 and paragraph 1.
    T->GetCells(1, 1)->Clear();
    T->GetCells(1, 1)->AddNL(u"x", 2, 1);
    T->GetCells(1, 1)->AddNL(u"y", 3, 0);
    T->Select(1, 1, 0, 0);
    EXPECT_FALSE(T->CanDeletePartiallySelected(true));
    const std::string inner = State();
    // Called in spite of the refusal above: the method has to make the same check itself and leave
    // both the cells and the undo list alone.
    T->DeletePartiallySelected(true);
    EXPECT_EQ(State(), inner);
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_TRUE(T->CanDeletePartiallySelected(false));
    const std::string after = CommandRoundTrip([&] { T->DeletePartiallySelected(false); });
    EXPECT_EQ(Grid(T), "a b c | d _/2x1 . | f g h");
    EXPECT_EQ(T->GetCells(1, 1)->Color(), 0xFF102030u);
    EXPECT_EQ(T->GetCells(1, 1)->GetItemStyle(0), 2);
    EXPECT_EQ(T->GetCells(1, 1)->GetItemPara(0), 1);
    (void)after;

    // Without row and column keys Backspace clears like Delete.
    RVTableRowColumnKeys = false;
    // A whole row, which Backspace would remove with the keys on. With them off its cells are
    // emptied and the row stays.
    T->Select(0, 0, 0, 2);
    EXPECT_TRUE(T->CanDeletePartiallySelected(true));
    T->DeletePartiallySelected(true);
    // The switch is a global shared with the other tests in the program, so it is put back before
    // the result is checked.
    RVTableRowColumnKeys = true;
    EXPECT_EQ(Grid(T), "_ _ _ | d _/2x1 . | f g h");
}

TEST_F(TableCommands, BackspaceOnTheWholeTableDeletesTheItem) {
    MakeTable(2, 2, {}, "abcd");
    T->Select(0, 0, 1, 1);
    EXPECT_TRUE(T->CanDeletePartiallySelected(true));
    // DeleteProtect on the table blocks the deletion of the item even though the selection covers
    // all of its cells.
    T->DeleteProtect = true;
    EXPECT_FALSE(T->CanDeletePartiallySelected(true));
    T->DeleteProtect = false;
    T->DeletePartiallySelected(true);
    // After the deletion the table is no longer in the document, so the test looks at the
    // document's items instead: text items have styles from 0 up, and the table's is negative.
    for (Integer i = 0; i < D()->ItemCount(); ++i) EXPECT_GE(D()->GetItemStyle(i), 0) << "a table is left";
    EXPECT_EQ(D()->UndoList->Count(), 1);
    Undo();
    ASSERT_EQ(D()->GetItemStyle(1), -60);
}

TEST_F(TableCommands, CellNavigation) {
    MakeTable(2, 3, {{0, 1, 2, 1}}, "abcdef");
    Integer r = -1, c = -1;
    // Row 0 ends with a cell covering columns 1..2, so the last real cell there is (0,1), not
    // (0,2).
    EXPECT_TRUE(T->GetCellTo(1, 0, rvcdLeft, r, c, false, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1)) << "the last cell of the row above";
    EXPECT_FALSE(T->GetCellTo(0, 0, rvcdLeft, r, c, false, false));
    EXPECT_TRUE(T->GetCellTo(0, 1, rvcdRight, r, c, false, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 0)) << "past the right edge: the next cell";
    // Straight up from (1,2) is the covered position (0,2); the answer is the cell that owns it.
    EXPECT_TRUE(T->GetCellTo(1, 2, rvcdUp, r, c, false, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
    EXPECT_TRUE(T->GetCellTo(0, 1, rvcdDown, r, c, false, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 1));
    EXPECT_TRUE(T->GetCellTo(1, 0, rvcdPrev, r, c, false, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
    // The failed step to the left from the first cell was silent; of the failures in this test,
    // those of rvcdNext and rvcdPrev beep.
    EXPECT_EQ(Beeps, 0);
    EXPECT_FALSE(T->GetCellTo(1, 2, rvcdNext, r, c, false, false));
    EXPECT_EQ(Beeps, 1);
    EXPECT_FALSE(T->GetCellTo(1, 2, rvcdNext, r, c, true, false));
    EXPECT_EQ(Beeps, 1) << "quiet";
    EXPECT_FALSE(T->GetCellTo(0, 0, rvcdPrev, r, c, false, false));
    EXPECT_EQ(Beeps, 2);
    // The last argument permits a new row, but rvcdRight does not make use of it; the undo count
    // of 0 below confirms that nothing was added.
    EXPECT_FALSE(T->GetCellTo(1, 2, rvcdRight, r, c, false, true));
    // Past the last cell with CanAddRow: a row modelled on the last one, one group.
    EXPECT_EQ(D()->UndoList->Count(), 0);
    // The new row follows the shape of row 1, with three single cells, and not the merged shape of
    // row 0. The position returned is its first cell.
    EXPECT_TRUE(T->GetCellTo(1, 2, rvcdNext, r, c, false, true));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(2, 0));
    EXPECT_EQ(Grid(T), "a b/2x1 . | c d e | _ _ _");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTableInsertRows);
    EXPECT_GRID_OK(T);
}

}  // namespace

namespace {

TEST_F(TableCommands, HitTestsFindCellsAndKeepTheMargins) {
    MakeTable(2, 3, {{0, 1, 2, 1}}, "abcde");
    T->SetCellHSpacing(6);
    T->SetCellVSpacing(6);
    // The cells' coordinates come from formatting, so the document is formatted again after the
    // spacing changes and before any position is read.
    Format();
    TRVTableCellData* b = T->GetCells(0, 1);
    TRVTableCellData* e = T->GetCells(1, 2);
    // The points below lie up to 5 pixels inside the edges; a narrower cell would make them
    // meaningless.
    ASSERT_GT(b->Width(), 20);
    Integer r = -1, c = -1;
    // The middle of the wide cell and of a covered part of it.
    EXPECT_TRUE(T->GetCellAt(b->Left() + b->Width() / 2, b->Top() + b->Height() / 2, r, c, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
    // This point lies over column 2, which the wide cell covers; the hit reports the cell's own
    // position, (0,1).
    EXPECT_TRUE(T->GetCellAt(b->Left() + b->Width() - 5, b->Top() + 5, r, c, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1));
    // The spacing between (1, 1) and (1, 2): a cell only when borders are ignored.
    const TRVCoord gapX = e->Left() - 2, gapY = e->Top() + e->Height() / 2;
    // The spacing is 6 pixels wide, so a point 2 pixels left of the cell is still between the two
    // cells.
    EXPECT_FALSE(T->GetCellAt(gapX, gapY, r, c, false));
    EXPECT_TRUE(T->GetCellAt(gapX, gapY, r, c, true));
    // Outside the table.
    EXPECT_FALSE(T->GetCellAt(-5, -5, r, c, false));
    // Column 0 with row selection: 3 pixels of margin on the left (no spacing, so that the
    // cell's own hit rectangle starts 1 pixel in).
    T->SetCellHSpacing(0);
    Format();
    TRVTableCellData* a = T->GetCells(0, 0);
    const TRVCoord y = a->Top() + a->Height() / 2;
    // With a margin of 3, an offset of 2 pixels is still inside it and 4 is past it.
    EXPECT_FALSE(T->GetCellUnderMouse(r, c, a->Left() + 2, y));
    EXPECT_TRUE(T->GetCellUnderMouse(r, c, a->Left() + 4, y));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0));
    // A hit is also stored in the table's MouseRow and MouseCol, not just returned through the
    // arguments.
    EXPECT_EQ(std::make_pair(T->MouseRow, T->MouseCol), std::make_pair(0, 0));
    // Without row selection and column sizing there is no margin there.
    TRVTableOptions o = T->Options();
    o.Exclude(rvtoRowSelect);
    o.Exclude(rvtoColSizing);
    T->SetOptions(o);
    // Cleared so that the cell stored by the earlier hit does not carry over into the next call,
    // which uses the very point that was refused above.
    T->MouseRow = T->MouseCol = -1;
    EXPECT_TRUE(T->GetCellUnderMouse(r, c, a->Left() + 2, y));
}

}  // namespace
