// Undo and redo of table changes in an editor's document: every record class is made by a
// command, undone and redone several times; undo gives back the same dump, the same cell
// objects and the same items, redo the state after the command.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "foundation/fmxRVGrHandler.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

using namespace gridtest;
using namespace tableundotest;

namespace {

// The calls below pass Picture(...).get(), so the bitmap is destroyed at the end of that
// statement. A setter tested this way must not hold on to the pointer it was given.
std::unique_ptr<TRVGraphicFM> Picture(Integer W, Integer H) {
    return RVGetGraphicHandler()->CreateBitmap(W, H, true, 0xFF00AA00);
}

// Cases are filled in by position, so the order of these fields matters. A merge reads {row,
// column, columns wide, rows high}: {1, 0, 1, 3} in a 4x2 table is a cell at row 1, column 0,
// covering rows 1 to 3. Letters go to the uncovered cells, row by row.
struct UndoCase {
    const char* Name;
    Integer Rows, Cols;
    std::vector<TMerge> Merges;
    const char* Letters;
    std::function<void(TRVTableItemInfo*)> Setup;  // before the command, not recorded
    std::function<void(TRVTableItemInfo*)> Op;
    const char* After;  // the grid after the command
};

class TableUndo : public TableUndoTest {};

// Runs each table command through the same steps: build a small table in a fresh editor, prepare
// it without recording, lay it out, then let RoundTrip run the command with its undos and redos.
// The final grid is compared as text, so a wrong result shows up even when undo and redo agree
// with each other.
TEST_F(TableUndo, EveryChangeIsUndoneAndRedoneExactly) {
    auto none = [](TRVTableItemInfo*) {};
    // The Do_ calls take the item number explicitly. It is asked for inside the command, when the
    // table already stands in the document; lambdas that use this helper capture it by reference,
    // which holds because the cases do not outlive this function.
    auto itemNo = [](TRVTableItemInfo* t) { return t->GetUndoItemNo(); };
    // In the grid text a space separates cells and a bar separates rows. "/5x1" means five columns
    // wide and one row high, "." is a position covered by a span, "_" is a blank cell and "+"
    // joins the items of one cell. An empty string is a table left without rows.
    const std::vector<UndoCase> cases{
        {"rows inserted inside a tall span, modelled on a row", 4, 2, {{0, 0, 1, 4}}, "abcde",
            [](TRVTableItemInfo* t) {
                // Row 1 is the model for the two rows inserted at 2, so it gets settings and
                // content of its own. The span from row 0 grows from 4 to 6 rows, and the new
                // cells in column 1 come out blank: the model's text is not taken over.
                t->Rows()->Get(1)->SetVAlign(rvcBottom);
                t->Rows()->Get(1)->SetKeepTogether(true);
                t->GetCells(1, 1)->SetBestHeight(30);
                t->GetCells(1, 1)->Clear();
                t->GetCells(1, 1)->AddNL(u"c", 1, 2);
            },
            [](TRVTableItemInfo* t) { t->Rows()->InsertRows(2, 2, 1, true); },
            "a/1x6 b | . c | . _ | . _ | . d | . e"},
        {"columns inserted into a wide span, modelled on a column", 3, 3, {{0, 0, 3, 1}}, "adefghi",
            [](TRVTableItemInfo* t) {
                // The model is column 2, to the right of the insertion point 1, so the insertion
                // itself moves it to column 4. The new positions in row 0 fall inside the wide
                // cell, which grows from 3 to 5 columns; rows 1 and 2 get blank cells.
                t->GetCells(1, 2)->SetBestWidth(60);
                t->GetCells(1, 2)->SetColor(0xFF102030);
                t->GetCells(1, 2)->VisibleBorders()->SetLeft(false);
                t->GetCells(1, 2)->SetHint(u"h");
            },
            [](TRVTableItemInfo* t) { t->Rows()->InsertCols(1, 2, 2, true); },
            "a/5x1 . . . . | d _ _ e f | g _ _ h i"},
        {"a column modelled on a two-row cell", 3, 2, {{0, 1, 1, 2}}, "abcde", none,
            [](TRVTableItemInfo* t) { t->Rows()->InsertCols(2, 1, 1, false); }, "a b/1x2 _/1x2 | c . . | d e _"},
        {"rows modelled on a two-column cell", 2, 3, {{0, 0, 2, 1}}, "abcde", none,
            [](TRVTableItemInfo* t) { t->Rows()->InsertRows(1, 1, 0, false); }, "a/2x1 . b | _/2x1 . _ | c d e"},
        {"rows deleted through a tall span", 4, 2, {{1, 0, 1, 3}}, "abcdef",
            [](TRVTableItemInfo* t) { t->GetCells(1, 0)->SetBestHeight(90); },
            [](TRVTableItemInfo* t) { t->Rows()->DeleteRows(1, 2, true); }, "a b | _ f"},
        {"a row out of a span that goes on", 4, 2, {{0, 0, 1, 4}}, "abcde",
            [](TRVTableItemInfo* t) { t->GetCells(0, 0)->SetBestHeight(80); },
            [](TRVTableItemInfo* t) { t->Rows()->DeleteRows(2, 1, true); }, "a/1x3 b | . c | . e"},
        {"all rows", 2, 2, {}, "abcd", none, [](TRVTableItemInfo* t) { t->Rows()->DeleteRows(0, 2, false); }, ""},
        {"columns deleted through a wide span", 2, 4, {{0, 1, 3, 1}}, "abcdef",
            [](TRVTableItemInfo* t) { t->GetCells(0, 1)->SetBestWidth(90); },
            [](TRVTableItemInfo* t) { t->Rows()->DeleteCols(0, 2, true); }, "_/2x1 . | e f"},
        {"columns 1..2 with covered positions", 3, 4, {{0, 0, 3, 1}, {1, 1, 2, 2}}, "abcdefg", none,
            [](TRVTableItemInfo* t) { t->Rows()->DeleteCols(1, 2, true); }, "a b | c e | f g"},
        {"rows moved down", 5, 1, {}, "abcde", none, [](TRVTableItemInfo* t) { t->Rows()->MoveRows(0, 2, 3); },
            "c | d | a | b | e"},
        {"columns moved left", 2, 4, {}, "abcdefgh", none,
            [](TRVTableItemInfo* t) { t->Rows()->MoveCols(2, 2, 0); }, "c d a b | g h e f"},
        {"cells merged", 1, 3, {}, "a_b",
            [](TRVTableItemInfo* t) {
                // The middle cell is emptied so that the merged cell shows no item from it, while
                // the last cell brings three items, one of them continuing a line. All three must
                // arrive in order after "a".
                ResetCell(t->GetCells(0, 1));
                t->GetCells(0, 2)->AddNL(u"b2", 0, -1);  // on b's line
                t->GetCells(0, 2)->AddNL(u"b3", 1, 2);
            },
            [&](TRVTableItemInfo* t) {
                // The merge takes two calls. The first runs while the cells are still separate and
                // returns the record, which the second needs as an argument, so they cannot be
                // swapped. The numbers are row, column, width and height.
                TRVUndoInfo* ui = t->Rows()->Do_BeforeMergeCells(itemNo(t), 0, 0, 3, 1);
                t->Rows()->Do_MergeCells(itemNo(t), 0, 0, 3, 1, ui, true);
            },
            "a+b+b2+b3/3x1 . ."},
        {"an area merged by the table", 2, 3, {}, "abcdef", none,
            [](TRVTableItemInfo* t) { t->MergeCells(0, 1, 2, 1, false); }, "a b+c/2x1 . | d e f"},
        {"a cell unmerged into rows and columns", 2, 2, {{0, 0, 2, 2}}, "a",
            [](TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(40);
                t->GetCells(0, 0)->SetBestHeight(60);
            },
            [&](TRVTableItemInfo* t) {
                // Here no record passes from one call to the other, so both must get the same cell
                // and the same two flags. The 2x2 cell falls apart into four, with the content
                // staying in the top left one.
                t->Rows()->Do_BeforeUnmergeCell(itemNo(t), 0, 0, true, true);
                t->Rows()->Do_UnmergeCell(itemNo(t), 0, 0, true, true);
            },
            "a _ | _ _"},
        {"a cell split into rows", 3, 1, {{0, 0, 1, 3}}, "a",
            [](TRVTableItemInfo* t) { t->GetCells(0, 0)->SetBestHeight(100); },
            [&](TRVTableItemInfo* t) {
                // The cell starts at row 0 and is three rows high. The value 2 leaves the upper
                // part two rows and gives the last row to a new blank cell. Only the preparing
                // call receives the item number.
                t->Rows()->Do_BeforeSplitCellHorz(itemNo(t), 0, 0, 2, true);
                t->Rows()->Do_SplitCellHorz(0, 0, 2, true);
            },
            "a/1x2 | . | _"},
        {"a cell split into columns", 1, 3, {{0, 0, 3, 1}}, "a",
            [](TRVTableItemInfo* t) { t->GetCells(0, 0)->SetBestWidth(-90); },
            [&](TRVTableItemInfo* t) {
                // The same split across columns: the value 1 leaves "a" one column wide, and the
                // new blank cell takes the remaining two as a 2x1 span.
                t->Rows()->Do_BeforeSplitCellVert(itemNo(t), 0, 0, 1, true);
                t->Rows()->Do_SplitCellVert(0, 0, 1, true);
            },
            "a _/2x1 ."},
        {"cells cleared", 2, 2, {}, "abcd",
            [](TRVTableItemInfo* t) {
                t->GetCells(1, 1)->SetColor(0xFF445566);
                t->GetCells(1, 1)->AddNL(u"d2", 0, 0);
            },
            [&](TRVTableItemInfo* t) {
                // The two lists run in parallel, and entries at the same index name one cell. Rows
                // 0, 1 with columns 0, 1 mean (0,0) and (1,1), not all four combinations, which is
                // why "b" and "c" survive.
                TRVIntegerList rows, cols;
                rows.Add(0), cols.Add(0);
                rows.Add(1), cols.Add(1);
                rtl::TList* cells = nullptr;
                TRVUndoInfo* ui = t->Rows()->Do_BeforeClearCells(itemNo(t), &rows, &cols, cells);
                // The preparing call fills in this list, and the clearing call works from it. A
                // failed assertion returns from this lambda only; the test function itself goes on
                // with the round trip.
                ASSERT_NE(cells, nullptr);
                t->Rows()->Do_ClearCells(cells, &rows, &cols, ui);
            },
            "_ b | c _"},
        {"row properties", 2, 1, {}, "ab", none,
            [](TRVTableItemInfo* t) {
                // The last argument is the row and the one before it the new value. The grid text
                // does not show these properties, so it reads the same as before; the change
                // itself can only be checked by the dumps that RoundTrip compares.
                t->SetRowVAlignEx(-1, rvcMiddle, 1);
                t->SetRowKeepTogetherEx(-1, true, 0);
                t->SetRowPageBreakBeforeEx(-1, true, 1);
            },
            "a | b"},
        {"cell properties by name", 1, 2, {}, "ab", none,
            [](TRVTableItemInfo* t) {
                // An item number of -1 does not switch recording off for these setters, unlike in
                // the Do_ calls: a later test redoes such a change as a step of its own. The
                // colour needs the cast because 0xFF0000FF does not fit a signed integer.
                t->ChangeCellIntPropertyEx(-1, u"Color_", static_cast<Integer>(0xFF0000FF), 0, 1, false, false,
                    nullptr, RVUndoClassOf<TRVUndoModifyCellIntProperty>());
                t->ChangeCellIntPropertyEx(-1, u"BestWidth", -50, 0, 0, true, true, nullptr,
                    RVUndoClassOf<TRVUndoModifyCellIntProperty>());
                t->SetCellHint(u"tip", 0, 0);
                t->SetCellBackgroundImageFileName(u"p.png", 0, 1);
            },
            "a b"},
        {"a cell's background placement", 1, 2, {}, "ab", none,
            [](TRVTableItemInfo* t) {
                TRVTableCellData* cell = t->GetCells(0, 1);
                // The placement object is fetched only after the allocating call, and the
                // finalizing call comes after the change. Passing that object makes the property
                // name refer to it; the calls that change the cell itself pass a null pointer
                // there.
                cell->BackgroundPropertiesAllocate();
                t->ChangeCellIntPropertyEx(-1, u"HorizontalAlignment", rvbhaRight, 0, 1, false, false,
                    cell->BackgroundProperties(), RVUndoClassOf<TRVUndoModifyBackgroundIntProperty>());
                cell->BackgroundPropertiesFinalize();
            },
            "a b"},
        {"the table's background placement", 1, 1, {}, "a", none,
            [](TRVTableItemInfo* t) { rtl::SetOrdProp(t->BackgroundProperties(), u"HorizontalAlignment", rvbhaCenter); },
            "a"},
        {"pictures of the table and a cell", 1, 2, {}, "ab",
            [](TRVTableItemInfo* t) {
                // With a picture already present, the command replaces one on the table and sets a
                // first one on the cell, so undo has to restore both an earlier picture and the
                // absence of one.
                t->SetBackgroundImage(Picture(2, 3).get());
            },
            [](TRVTableItemInfo* t) {
                t->SetBackgroundImage(Picture(5, 4).get());
                t->SetCellBackgroundImage(Picture(6, 1).get(), 0, 1);
            },
            "a b"},
        {"the table's picture removed", 1, 1, {}, "a",
            [](TRVTableItemInfo* t) { t->SetBackgroundImage(Picture(2, 3).get()); },
            [](TRVTableItemInfo* t) { t->SetBackgroundImage(nullptr); }, "a"},
        {"the table's visible borders (the record as the table's setter makes it)", 1, 1, {}, "a", none,
            [&](TRVTableItemInfo* t) {
                // The record is added before the borders change and describes the state to return
                // to: all four sides visible. Row and column -1 stand for the table itself instead
                // of a cell. Only then is the right side switched off.
                auto* ui = RVAddTableUndo<TRVUndoModifyVisibleBorders>(t->Rows()->MainRVData(), itemNo(t), false,
                    false);
                ASSERT_NE(ui, nullptr);
                ui->Row = ui->Col = -1;
                ui->Left = ui->Top = ui->Right = ui->Bottom = true;
                t->VisibleBorders()->SetRight(false);
            },
            "a"},
        {"cell attributes copied", 1, 2, {}, "ab",
            [](TRVTableItemInfo* t) {
                TRVTableCellData* src = t->GetCells(0, 0);
                src->SetColor(0xFF203040);
                src->SetOpacity(50000);
                src->SetVAlign(rvcBottom);
                src->SetBestWidth(70);
                src->VisibleBorders()->SetTop(false);
                src->SetHint(u"src");
                src->SetBackgroundImage(Picture(3, 3).get());
                src->BackgroundProperties()->SetHorizontalAlignment(rvbhaRight);
            },
            [](TRVTableItemInfo* t) { t->AssignCellAttributesFrom(-1, 0, 1, t->GetCells(0, 0), true, 2, 1); },
            "a b"},
    };
    for (const UndoCase& k : cases) {
        SCOPED_TRACE(k.Name);
        // Replacing the editor destroys the previous one with its document and records, so no step
        // of an earlier case can be undone in this one.
        E = std::make_unique<editdatatest::TTestEditor>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        TRVTableItemInfo* t = MakeTable(k.Rows, k.Cols, k.Merges, k.Letters);
        // Setup changes cells directly, so it has to come before formatting, and both before
        // RoundTrip, whose starting state must already include them.
        k.Setup(t);
        Format();
        RoundTrip([&] { k.Op(t); });
        // RoundTrip must end with the command redone, since the grid is compared with the state
        // after it and not with the one before.
        EXPECT_EQ(Grid(t), k.After);
        E->SetTempCanvas(nullptr);
    }
}

// One record class serves both directions and Flag tells them apart: false while the insertion can
// be undone, true in the opposite record that waits in the redo list, and false again after the
// redo.
TEST_F(TableUndo, AnInsertedRowAlternatesItsFlag) {
    TRVTableItemInfo* t = MakeTable(2, 2, {}, "abcd");
    const std::string before = State();
    Command([&] { t->Rows()->InsertRows(1, 1, -1, false); });
    const std::string after = State();
    // Searches only the newest group, because a command may put other records beside the row
    // record. An empty list gives a null group and thus a null result. Each check searches anew,
    // since undo and redo change what the lists hold.
    auto rowRecord = [](TRVUndoList* L) -> TRVUndoInsertTableRows* {
        TRVUndoInfos* g = L->LastGroup();
        for (Integer i = 0; g && i < g->Count(); ++i)
            if (auto* r = dynamic_cast<TRVUndoInsertTableRows*>(g->Infos(i))) return r;
        return nullptr;
    };
    ASSERT_NE(rowRecord(D()->UndoList.get()), nullptr);
    EXPECT_FALSE(rowRecord(D()->UndoList.get())->Flag);
    EXPECT_EQ(rowRecord(D()->UndoList.get())->Row, 1);
    Undo();
    EXPECT_EQ(State(), before);
    ASSERT_NE(rowRecord(D()->RedoList.get()), nullptr);
    EXPECT_TRUE(rowRecord(D()->RedoList.get())->Flag);
    Redo();
    EXPECT_EQ(State(), after);
    EXPECT_FALSE(rowRecord(D()->UndoList.get())->Flag);
}

TEST_F(TableUndo, AMergeGivesBackTheSameCellsAndItems) {
    TRVTableItemInfo* t = MakeTable(2, 2, {}, "abcd");
    ResetCell(t->GetCells(0, 1));  // an empty line: it contributes nothing
    // The addresses are kept so that the test can tell the original objects from equal copies
    // after the merge is undone.
    TRVTableCellData* b = t->GetCells(0, 1);
    TRVTableCellData* c = t->GetCells(1, 0);
    TCustomRVItemInfo* cItem = c->GetItem(0);
    Format();
    const Integer no = t->GetUndoItemNo();
    Command([&] {
        TRVUndoInfo* ui = t->Rows()->Do_BeforeMergeCells(no, 0, 0, 2, 2);
        t->Rows()->Do_MergeCells(no, 0, 0, 2, 2, ui, true);
    });
    EXPECT_EQ(Grid(t), "a+c+d/2x2 . | . .");
    // Index 1, because "a" is item 0 and the emptied cell adds nothing. The same address shows
    // that the item was moved into the merged cell, not copied.
    EXPECT_EQ(t->GetCells(0, 0)->GetItem(1), cItem);
    EXPECT_FALSE(t->GetCells(0, 0)->GetItem(1)->SameAsPrev());  // a paragraph of its own
    Undo();
    EXPECT_EQ(Grid(t), "a _ | c d");
    EXPECT_EQ(t->GetCells(0, 1), b);
    EXPECT_EQ(t->GetCells(1, 0), c);
    EXPECT_EQ(c->GetItem(0), cItem);
    EXPECT_EQ(c->ItemCount(), 1);
    EXPECT_GRID_OK(t);
}

TEST_F(TableUndo, APropertyRecordFindsTheCellThatNowStandsAtItsPlace) {
    TRVTableItemInfo* t = MakeTable(1, 2, {}, "ab");
    const Integer no = t->GetUndoItemNo();
    const std::string start = State();
    // Clears the single cell (0,0). It is run as a command of its own, so the clear and the colour
    // change are separate steps and take two undos and two redos.
    auto clear = [&] {
        TRVIntegerList rows, cols;
        rows.Add(0), cols.Add(0);
        rtl::TList* cells = nullptr;
        TRVUndoInfo* ui = t->Rows()->Do_BeforeClearCells(no, &rows, &cols, cells);
        t->Rows()->Do_ClearCells(cells, &rows, &cols, ui);
    };
    Command(clear);
    Command([&] {
        t->ChangeCellIntPropertyEx(-1, u"Color_", static_cast<Integer>(0xFF00FF00), 0, 0, false, false, nullptr,
            RVUndoClassOf<TRVUndoModifyCellIntProperty>());
    });
    const std::string end = State();
    Undo();
    Undo();
    EXPECT_EQ(State(), start);
    // Redoing the clear makes another copy; the colour goes to that one.
    Redo();
    Redo();
    EXPECT_EQ(State(), end);
    EXPECT_EQ(t->GetCells(0, 0)->Color(), 0xFF00FF00u);
}

TEST_F(TableUndo, FilledRowsAreClearedByUndoAndFilledAgainByRedo) {
    TRVTableItemInfo* t = MakeTable(3, 2, {{1, 0, 2, 1}}, "abcdef");
    const std::string filled = State();
    const Integer groups = D()->UndoList->Count();
    t->DoAfterFillingRows(1, 5);  // cut to the two rows below
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
    EXPECT_EQ(Flags(D()->UndoList->LastGroup()), "T");
    EXPECT_EQ(State(), filled);  // the cells themselves are not changed
    Undo();
    // Undo blanks the filled rows but keeps their structure: rows 1 and 2 stay in the table, and
    // so does the two-column span in row 1.
    EXPECT_EQ(Grid(t), "a b | _/2x1 . | _ _");
    EXPECT_GRID_OK(t);
    Redo();
    EXPECT_EQ(State(), filled);
    // Nothing for rows outside the table or a count of 0.
    t->DoAfterFillingRows(3, 1);
    // The rows are 0 to 2, so a start at 3 is the first one outside. Neither call may add a group,
    // not even an empty one.
    t->DoAfterFillingRows(0, 0);
    EXPECT_EQ(D()->UndoList->Count(), groups + 1);
}

TEST_F(TableUndo, AFailedCommandRecordsNothingAndEarlierStepsStillUndo) {
    TRVTableItemInfo* t = MakeTable(3, 3, {{1, 0, 2, 1}, {0, 2, 1, 2}}, "abcdefg");
    const std::string start = State();
    Command([&] { t->Rows()->InsertRows(1, 1, -1, false); });
    const std::string one = State();
    const Integer groups = D()->UndoList->Count();
    struct Case {
        const char* Name;
        std::function<void()> Op;
    };
    // The model column case fails because of the spans. After the first insertion, column 2 holds
    // a cell over rows 0 to 2, while in row 2 a wide cell covers columns 0 and 1. A new column 1
    // would need a tall cell running through that wide one.
    const std::vector<Case> cases{
        {"bad index", [&] { t->Rows()->DeleteCols(7, 1, false); }},
        {"refused model column", [&] { t->Rows()->InsertCols(1, 1, 2, false); }},
        {"negative count", [&] { t->Rows()->InsertRows(0, -1, -1, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        EXPECT_THROW(Command(k.Op), ERodoVudaError);
        // A command that throws can leave its group open without records. It is removed here,
        // before the count is compared and before the undo below, which must reach the earlier
        // insertion.
        D()->UndoList->PopIfEmpty();
        EXPECT_EQ(State(), one);
        EXPECT_EQ(D()->UndoList->Count(), groups);
        EXPECT_GRID_OK(t);
    }
    Undo();
    EXPECT_EQ(State(), start);
    EXPECT_GRID_OK(t);
}

TEST_F(TableUndo, ABuildOutsideAnUndoSequenceRecordsNothingAndFreesWhatItRemoves) {
    // The table records undo, but the document records nothing outside an undo sequence: the
    // rows, columns and merged cells taken out have no record to own them and are freed.
    TRVTableItemInfo* t = MakeTable(3, 3, {}, "abcdefghi");
    EXPECT_EQ(t->GetUndoItemNo(), 1);
    t->Rows()->DeleteRows(1, 1, false);
    t->Rows()->DeleteCols(0, 1, false);
    const Integer no = t->GetUndoItemNo();
    // Arguments are evaluated before the call, so the preparing step still runs ahead of the
    // merge. By now row 1 and column 0 are gone, leaving "b c | h i".
    t->Rows()->Do_MergeCells(no, 0, 0, 2, 1, t->Rows()->Do_BeforeMergeCells(no, 0, 0, 2, 1), true);
    EXPECT_EQ(Grid(t), "b+c/2x1 . | h i");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_GRID_OK(t);
}

TEST_F(TableUndo, WithUndoOffNothingIsRecordedAndRemovedCellsAreFreed) {
    TRVTableItemInfo* t = MakeTable(3, 3, {}, "abcdefghi");
    // A limit of 0 turns undo off, and the table then reports -1 as its item number.
    D()->UndoList->Limit = 0;
    EXPECT_FALSE(t->IsUndoEnabled());
    EXPECT_EQ(t->GetUndoItemNo(), -1);
    // Traced through: "d e f | g h i", then "d f | g i", then "_ d f | _ g i", and the move puts
    // row 0 after row 1.
    Command([&] {
        t->Rows()->DeleteRows(0, 1, false);
        t->Rows()->DeleteCols(1, 1, false);
        t->Rows()->InsertCols(0, 1, 0, false);
        t->Rows()->MoveRows(0, 1, 1);
    });
    EXPECT_EQ(Grid(t), "_ g i | _ d f");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_GRID_OK(t);
}

TEST_F(TableUndo, ItemNumberMinusOneFreesEvenWhenARecordIsGiven) {
    // A caller that passes -1 with a record: the rows, columns and cells are freed at once and
    // the record keeps none of them (dropping it frees nothing twice).
    TRVTableItemInfo* t = MakeTable(3, 3, {}, "abcdefghi");
    const Integer no = t->GetUndoItemNo();
    Command([&] {
        // The records are made with the real item number, but the changes get -1. That combination
        // is the point here, so the two numbers must stay different.
        t->Rows()->Do_DeleteRows(-1, 0, 1, t->Rows()->Do_BeforeDeleteRows(no, 0, 1));
        t->Rows()->Do_DeleteCols(-1, 0, 1, t->Rows()->Do_BeforeDeleteCols(no, 0, 1));
        t->Rows()->Do_MergeCells(-1, 0, 0, 2, 1, t->Rows()->Do_BeforeMergeCells(no, 0, 0, 2, 1), true);
    });
    EXPECT_EQ(Grid(t), "e+f/2x1 . | h i");
    EXPECT_GRID_OK(t);
    D()->UndoList->Clear();
}

TEST_F(TableUndo, RecordsDroppedWithoutUndoFreeWhatTheyKeep) {
    // Deleted rows, columns, merged and cleared cells and a replaced picture live in the
    // records; clearing the lists frees them once (the sanitizer build checks both ways).
    TRVTableItemInfo* t = MakeTable(4, 4, {}, "abcdefghijklmnop");
    const Integer no = t->GetUndoItemNo();
    t->SetBackgroundImage(Picture(2, 2).get());
    Command([&] { t->Rows()->DeleteRows(0, 1, false); });
    Command([&] { t->Rows()->DeleteCols(0, 1, false); });
    Command([&] {
        TRVUndoInfo* ui = t->Rows()->Do_BeforeMergeCells(no, 0, 0, 2, 2);
        t->Rows()->Do_MergeCells(no, 0, 0, 2, 2, ui, true);
    });
    Command([&] {
        TRVIntegerList rows, cols;
        rows.Add(2), cols.Add(2);
        rtl::TList* cells = nullptr;
        TRVUndoInfo* ui = t->Rows()->Do_BeforeClearCells(no, &rows, &cols, cells);
        t->Rows()->Do_ClearCells(cells, &rows, &cols, ui);
    });
    t->SetBackgroundImage(Picture(3, 3).get());
    EXPECT_EQ(Grid(t), "f+g+j+k/2x2 . h | . . l | n o _");
    // One step undone: its opposite sits in the redo list and is dropped too.
    Undo();
    // The records are dropped while the table still lives, so whatever they own must not also be
    // in the table; the grid check afterwards would meet such cells.
    D()->UndoList->Clear();
    D()->RedoList->Clear();
    EXPECT_GRID_OK(t);
}

}  // namespace

namespace {

TEST_F(TableUndo, AMultiCellRecordLeavesItsOppositeForRedo) {
    TRVTableItemInfo* t = MakeTable(1, 1, {}, "a");
    Command([&] {
        TRVUndoMultiCellsModify* ui = RVAddMultiCellsModifyUndoInfo(D(), t->GetUndoItemNo());
        ASSERT_NE(ui, nullptr);
        EXPECT_TRUE(ui->RequiresFormat());
        // The record gets a list of its own, left empty: what matters is whether the opposite
        // record is created with its own list too.
        ui->UndoList = std::make_unique<TRVUndoList>(D());
    });
    Undo();
    ASSERT_EQ(D()->RedoList->Count(), 1);
    auto* opp = dynamic_cast<TRVUndoMultiCellsModify*>(D()->RedoList->LastGroup()->Infos(0));
    ASSERT_NE(opp, nullptr);
    EXPECT_TRUE(opp->IsRedo);
    EXPECT_EQ(opp->ItemNo, 1);
    EXPECT_NE(opp->UndoList.get(), nullptr);
}

TEST_F(TableUndo, TheCellEditorsUndoBecomesOneStepOfTheDocument) {
    // A stand-in for the cell editor (the in-place editor itself comes later): an editor whose
    // undo list holds two steps is the table's editor while its undo is merged.
    TRVTableItemInfo* t = MakeTable(1, 1, {}, "a");
    auto cellEditor = std::make_unique<editortest::TTestRodoVudaEdit>();
    cellEditor->SetStyle(Style.get());
    TRVUndoList* edList = cellEditor->Data()->UndoList.get();
    edList->Limit = 7;
    // The steps get caret offsets 1 and 2, so the merged step can show which of them it took. The
    // new records are not deleted here; the list takes them over.
    for (Integer i = 0; i < 2; ++i) {
        ASSERT_TRUE(edList->BeginItem(rvutInsert, u"", 0, i + 1, cellEditor.get()));
        edList->AddInfo(new TRVUndoInfo(), cellEditor.get());
    }
    t->FInplaceEditor = cellEditor.get();
    const Integer groups = D()->UndoList->Count();
    t->MergeInplaceUndo(false);
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    TRVUndoInfos* g = D()->UndoList->LastGroup();
    EXPECT_EQ(g->UndoType, rvutModifyItem);
    EXPECT_EQ(g->CaretOffs, 2);  // the caret of the editor's last step
    ASSERT_EQ(g->Count(), 1);
    auto* r = dynamic_cast<TRVUndoCellModify*>(g->Infos(0));
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsRedo);
    EXPECT_EQ(r->ItemNo, 1);
    ASSERT_NE(r->UndoList.get(), nullptr);
    EXPECT_EQ(r->UndoList->Count(), 2);
    // The editor goes on with a new empty list of the same limit; its empty redo list adds
    // nothing to the document's.
    ASSERT_NE(cellEditor->Data()->UndoList.get(), nullptr);
    EXPECT_NE(cellEditor->Data()->UndoList.get(), edList);
    EXPECT_EQ(cellEditor->Data()->UndoList->Count(), 0);
    EXPECT_EQ(cellEditor->Data()->UndoList->Limit, 7);
    EXPECT_EQ(D()->RedoList->Count(), 0);
    // Nothing more to merge: no further step.
    t->MergeInplaceUndo(false);
    EXPECT_EQ(D()->UndoList->Count(), groups + 1);
    // The table holds a plain pointer, and the local editor is destroyed when the test returns,
    // before the fixture's table. It has to be unhooked first.
    t->FInplaceEditor = nullptr;
}

}  // namespace
