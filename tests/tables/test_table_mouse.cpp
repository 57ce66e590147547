// The mouse over a table in an editor's document (table coordinates, as the document passes
// them): cursors over rules and selection strips, rule drags with the dashed line and one resize
// step on release (none for a release where the drag started), Shift keeping the next column,
// whole rows and columns from the edges, a right click keeping a cell selection, a double click
// doing nothing.
#include <string>

#include "TableUndoTestUtil.h"
#include "fmx/Cursor.h"
#include "fmx/Shapes.h"

using namespace tableundotest;

namespace {

constexpr Integer LeftButton = fmx::mbLeft;
constexpr Integer RightButton = fmx::mbRight;

Integer ShiftMask(std::initializer_list<fmx::TShiftStateItem> Items) {
    fmx::TShiftState s;
    for (auto i : Items) s.Include(i);
    return static_cast<Integer>(s.ToMask());
}

class TableMouse : public TableUndoTest {
protected:
    // A 3 x 3 table with columns fixed at 60 pixels, laid out.
    TRVTableItemInfo* Table() {
        TRVTableItemInfo* t = MakeTable(3, 3, {}, "abcdefghi");
        t->State().Exclude(rvtsInserted);
        for (Integer r = 0; r < 3; ++r)
            for (Integer c = 0; c < 3; ++c) t->SetCellBestWidth(60, r, c);
        t->State().Include(rvtsInserted);
        Format();
        No = t->GetMyItemNo();
        return t;
    }
    TRVTableItemFormattingInfo* L() { return T->GetFormattingInfo(); }
    // The middle of row Row's height.
    TRVCoord MidY(Integer Row) { return L()->RowStarts[Row] + L()->RowHeights[Row] / 2; }
    TRVCoord MidX(Integer Col) { return L()->ColStarts[Col] + L()->ColWidths[Col] / 2; }
    Integer No = -1;
};

TEST_F(TableMouse, CursorsOverRulesAndSelectionStrips) {
    TRVTableItemInfo* t = Table();
    struct Case {
        const char* Where;
        TRVCoord X, Y;
        TCursor Cursor;
    };
    const Case cases[] = {
        {"inner column rule", L()->ColStarts[1] - 1, MidY(1), fmx::crHSplit},
        {"right edge", L()->FWidth - 1, MidY(1), fmx::crHSplit},
        {"left edge: row strip", 1, MidY(1), fmx::crUpArrow},
        {"top edge: column strip", MidX(1), 1, fmx::crUpArrow},
        {"inner row rule", MidX(1), L()->RowStarts[2] - 1, fmx::crVSplit},
    };
    for (const Case& c : cases) {
        D()->SetCursor(fmx::crDefault);
        EXPECT_TRUE(t->MouseMove(0, c.X, c.Y, No, D())) << c.Where;
        EXPECT_EQ(D()->ControlCursor(), c.Cursor) << c.Where;
    }
    // Without column sizing the rule shows the arrow.
    t->SetOptions(t->Options() - TRVTableOptions{rvtoColSizing});
    t->MouseMove(0, L()->ColStarts[1] - 1, MidY(1), No, D());
    EXPECT_EQ(D()->ControlCursor(), fmx::crArrow);
}

TEST_F(TableMouse, DraggingARuleShowsADashedLineAndResizesOnRelease) {
    TRVTableItemInfo* t = Table();
    const TRVCoord x = L()->ColStarts[1] - 1, y = MidY(1);
    const Integer groups = D()->UndoList->Count();
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), x, y, No, D());
    ASSERT_TRUE(D()->UsingThisXorDrawing(t));
    fmx::TLine* line = t->ResizingLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->LineType(), fmx::ltLeft);
    EXPECT_EQ(line->StrokeDash(), fmx::sdDash);
    EXPECT_FALSE(line->Visible());
    // While the rule is dragged the table leaves the mouse to the feedback.
    EXPECT_FALSE(t->MouseMove(ShiftMask({fmx::ssLeft}), x + 5, y, No, D()));
    // The line follows the pointer but stops at the start of the column before the rule.
    t->DrawResizingLine(D(), t->MyLeft + x + 12, 0);
    EXPECT_TRUE(line->Visible());
    EXPECT_FLOAT_EQ(line->Left(), t->MyLeft + x + 12 - D()->GetHOffs());
    t->DrawResizingLine(D(), t->MyLeft - 30, 0);
    EXPECT_FLOAT_EQ(line->Left(), t->MyLeft + L()->ColStarts[0] - D()->GetHOffs());
    t->MouseUp(LeftButton, 0, x + 12, y, No, D());
    EXPECT_FALSE(D()->UsingThisXorDrawing(t));
    EXPECT_EQ(t->ResizingLine(), nullptr);
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    EXPECT_GT(t->GetCells(0, 0)->BestWidth(), 60);
    EXPECT_LT(t->GetCells(0, 1)->BestWidth(), 60);
    EXPECT_EQ(t->GetCells(0, 2)->BestWidth(), 60);
}

TEST_F(TableMouse, AReleaseWhereTheDragStartedChangesNothing) {
    TRVTableItemInfo* t = Table();
    const std::string before = State();
    const Integer groups = D()->UndoList->Count();
    const TRVCoord x = L()->ColStarts[2] - 1;
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), x, MidY(0), No, D());
    t->MouseUp(LeftButton, 0, x, MidY(0), No, D());
    EXPECT_EQ(D()->UndoList->Count(), groups);
    EXPECT_EQ(State(), before);
    // The same for a row rule.
    const TRVCoord y = L()->RowStarts[1] - 1;
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), MidX(1), y, No, D());
    ASSERT_TRUE(D()->UsingThisXorDrawing(t));
    EXPECT_EQ(t->ResizingLine()->LineType(), fmx::ltTop);
    t->MouseUp(LeftButton, 0, MidX(1), y, No, D());
    EXPECT_EQ(D()->UndoList->Count(), groups);
    // Moved: one step.
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), MidX(1), y, No, D());
    t->MouseUp(LeftButton, 0, MidX(1), y + 30, No, D());
    EXPECT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_GT(t->GetCells(0, 1)->BestHeight(), 20);
}

TEST_F(TableMouse, ShiftAtTheStartKeepsTheNextColumn) {
    TRVTableItemInfo* t = Table();
    const TRVCoord x = L()->ColStarts[1] - 1;
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft, fmx::ssShift}), x, MidY(2), No, D());
    // Shift released meanwhile: what counts is the state at the start.
    t->MouseUp(LeftButton, 0, x - 10, MidY(2), No, D());
    EXPECT_LT(t->GetCells(2, 0)->BestWidth(), 60);
    EXPECT_EQ(t->GetCells(2, 1)->BestWidth(), 60);
}

TEST_F(TableMouse, TheEdgesSelectRowsAndColumnsAndADoubleClickDoesNothing) {
    TRVTableItemInfo* t = Table();
    Integer r = -1, c = -1, ro = -1, co = -1;
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft, fmx::ssDouble}), 1, MidY(1), No, D());
    EXPECT_FALSE(t->GetSelectionBounds(r, c, ro, co));
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), 1, MidY(1), No, D());
    ASSERT_TRUE(t->GetSelectionBounds(r, c, ro, co));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(ro, 0);
    EXPECT_EQ(co, 2);
    t->MouseUp(LeftButton, 0, 1, MidY(1), No, D());
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), MidX(2), 1, No, D());
    ASSERT_TRUE(t->GetSelectionBounds(r, c, ro, co));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(ro, 2);
    EXPECT_EQ(co, 0);
    t->MouseUp(LeftButton, 0, MidX(2), 1, No, D());
    // A touch never starts a selection from the strips.
    t->Deselect();
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft, fmx::ssTouch}), 1, MidY(0), No, D());
    EXPECT_FALSE(t->GetSelectionBounds(r, c, ro, co));
}

TEST_F(TableMouse, DraggingOverCellsSelectsThemAndARightClickKeepsTheSelection) {
    TRVTableItemInfo* t = Table();
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), MidX(0), MidY(0), No, D());
    t->MouseMove(ShiftMask({fmx::ssLeft}), MidX(1), MidY(2), No, D());
    EXPECT_TRUE(t->State().Contains(rvtsSelExists));
    t->MouseUp(LeftButton, 0, MidX(1), MidY(2), No, D());
    Integer r = -1, c = -1, ro = -1, co = -1;
    ASSERT_TRUE(t->GetSelectionBounds(r, c, ro, co));
    EXPECT_EQ(ro, 2);
    EXPECT_EQ(co, 1);
    t->MouseDown(RightButton, ShiftMask({fmx::ssRight}), MidX(1), MidY(1), No, D());
    t->MouseUp(RightButton, 0, MidX(1), MidY(1), No, D());
    ASSERT_TRUE(t->GetSelectionBounds(r, c, ro, co));
    EXPECT_EQ(ro, 2);
    EXPECT_EQ(co, 1);
    EXPECT_TRUE(t->IsCellSelected(1, 1));
}

TEST_F(TableMouse, ATableDeletedDuringARuleDragTakesItsFeedbackWithIt) {
    TRVTableItemInfo* t = Table();
    t->MouseDown(LeftButton, ShiftMask({fmx::ssLeft}), L()->ColStarts[1] - 1, MidY(0), No, D());
    ASSERT_TRUE(D()->UsingThisXorDrawing(t));
    D()->DeleteItems(No, 1);
    EXPECT_FALSE(D()->UsingThisXorDrawing(t));
    // Drawing the feedback now reaches no table.
    D()->XorDrawingEx(10, 10, nullptr);
}

}  // namespace
