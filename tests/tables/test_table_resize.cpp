// Rules under the mouse and resizing by rules: the rule hit table (a 2-pixel gap is hit within
// 3 pixels), the column and row at a coordinate, and column and row resizing as one undo step
// whose layout puts the rule where it was dropped (the next column keeps its right rule unless
// Shift; the right edge changes the table's width; percentage columns get percentages).
#include <cmath>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"
#include "TablesTestUtil.h"

using namespace tableundotest;

namespace {

class TableRules : public TableUndoTest {
protected:
    // A 3 x 3 table whose columns are fixed at BestWidth pixels each (so the table is as wide
    // as they make it), laid out; no cell borders, cell and border spacing 2, padding 1.
    TRVTableItemInfo* FixedTable(TRVHTMLLength BestWidth = 60) {
        TRVTableItemInfo* t = MakeTable(3, 3, {}, "abcdefghi");
        t->State().Exclude(rvtsInserted);
        for (Integer r = 0; r < 3; ++r)
            for (Integer c = 0; c < 3; ++c) t->SetCellBestWidth(BestWidth, r, c);
        t->State().Include(rvtsInserted);
        Format();
        return t;
    }
    TRVTableItemFormattingInfo* L() { return T->GetFormattingInfo(); }
    // The position of vertical rule k as the hit test gives it.
    TRVCoord RuleX(Integer k) {
        TRVCoord minX = -5, zero = -5;
        EXPECT_EQ(T->GetVerticalRuleNo(L()->ColStarts[k] - 1, minX, zero, true), k);
        return zero;
    }
};

TEST_F(TableRules, TheRuleHitTable) {
    TRVTableItemInfo* t = FixedTable();
    const TRVCoord c1 = L()->ColStarts[1], c2 = L()->ColStarts[2], w = L()->FWidth;
    ASSERT_GT(c1, 40);
    // Gap 2 * 0 + 2 and frame 0 + 2 + 0: both hit within 3 pixels of their middles.
    struct Case {
        TRVCoord X;
        bool Strict;
        Integer Rule;
        TRVCoord MinX, Zero;
    };
    const std::vector<Case> cases = {
        {-0.5f, true, -1, -5, -5},
        {-0.5f, false, 0, -1, 1},
        {0, true, 0, -1, 1},
        {4, true, 0, -1, 1},
        {4.5f, true, -1, -5, -5},
        {c1 - 1 - 3, true, 1, 0, c1 - 1.5f},
        {c1 - 1 + 3, true, 1, 0, c1 - 1.5f},
        {c1 - 1 + 3.5f, true, -1, -5, -5},
        {c2 - 1, true, 2, c1, c2 - 1.5f},
        {w - 4, true, 3, c2, w - 1},
        {w + 0.5f, true, -1, -5, -5},
        {w + 0.5f, false, 3, c2, w - 1},
        {(c1 + c2) / 2, true, -1, -5, -5},
    };
    for (const Case& k : cases) {
        TRVCoord minX = -5, zero = -5;
        EXPECT_EQ(t->GetVerticalRuleNo(k.X, minX, zero, k.Strict), k.Rule) << "X " << k.X << " strict " << k.Strict;
        EXPECT_FLOAT_EQ(minX, k.Rule == 1 ? L()->ColStarts[0] : k.MinX) << "X " << k.X;
        EXPECT_FLOAT_EQ(zero, k.Zero) << "X " << k.X;
    }
    // Rows the same way, with their own starts and the table's height.
    const TRVCoord r1 = L()->RowStarts[1];
    TRVCoord minY = -5, zeroY = -5;
    EXPECT_EQ(t->GetHorizontalRuleNo(r1 - 1 + 2, minY, zeroY, true), 1);
    EXPECT_FLOAT_EQ(minY, L()->RowStarts[0]);
    EXPECT_FLOAT_EQ(zeroY, r1 - 1.5f);
    EXPECT_EQ(t->GetHorizontalRuleNo(L()->FHeight, minY, zeroY, true), 3);
    EXPECT_EQ(t->GetHorizontalRuleNo(2, minY, zeroY, true), 0);
    // Wide cell borders widen the gap: half of it counts once it exceeds 3 pixels.
    t->State().Exclude(rvtsInserted);
    t->SetCellBorderWidth(4);
    t->State().Include(rvtsInserted);
    Format();
    const TRVCoord n1 = L()->ColStarts[1];
    TRVCoord minX = -5, zero = -5;
    EXPECT_EQ(t->GetVerticalRuleNo(n1 - 5 + 5, minX, zero, true), 1);  // gap 10: within 5
    EXPECT_EQ(t->GetVerticalRuleNo(n1 - 5 - 5, minX, zero, true), 1);
    EXPECT_EQ(t->GetVerticalRuleNo(n1 - 5 + 5.5f, minX, zero, true), -1);
}

TEST_F(TableRules, ColumnAndRowAtACoordinate) {
    TRVTableItemInfo* t = FixedTable();
    EXPECT_EQ(t->ColumnAt(L()->ColStarts[0] - 0.5f), -1);
    EXPECT_EQ(t->ColumnAt(L()->ColStarts[0]), 0);
    EXPECT_EQ(t->ColumnAt(L()->ColStarts[1] + 1), 1);
    EXPECT_EQ(t->ColumnAt(L()->ColStarts[2] + L()->ColWidths[2] + 1), 2);  // the padding counts
    EXPECT_EQ(t->ColumnAt(L()->FWidth + 10), -1);
    EXPECT_EQ(t->RowAt(L()->RowStarts[1] + 1), 1);
    EXPECT_EQ(t->RowAt(-3), -1);
}

TEST_F(TableRules, DraggingAnInnerRuleMovesWidthBetweenTheTwoColumns) {
    TRVTableItemInfo* t = FixedTable();
    const std::string before = State();
    const TRVCoord rule1 = RuleX(1), rule2 = RuleX(2), width = L()->FWidth;
    const Integer groups = D()->UndoList->Count();
    // Rule 1 dropped 20 pixels to the right: column 0 from its start to there.
    t->ResizeCol(0, rule1 + 20 - L()->ColStarts[0], false);
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    Format();
    EXPECT_NEAR(RuleX(1), rule1 + 20, 1.01);
    EXPECT_NEAR(RuleX(2), rule2, 1.51);
    EXPECT_NEAR(L()->FWidth, width, 1.51);
    const std::string after = State();
    Undo();
    EXPECT_EQ(State(), before);
    for (Integer c = 0; c < 3; ++c) EXPECT_EQ(t->GetCells(2, c)->BestWidth(), 60);
    Format();
    EXPECT_NEAR(RuleX(1), rule1, 0.01);
    Redo();
    EXPECT_EQ(State(), after);
}

TEST_F(TableRules, WithShiftOnlyTheDraggedColumnChangesAndTheTableGrows) {
    TRVTableItemInfo* t = FixedTable();
    const TRVCoord rule1 = RuleX(1), rule2 = RuleX(2), width = L()->FWidth;
    t->ResizeCol(0, rule1 + 15 - L()->ColStarts[0], true);
    Format();
    EXPECT_NEAR(RuleX(1), rule1 + 15, 1.01);
    EXPECT_NEAR(RuleX(2), rule2 + 15, 1.01);
    EXPECT_NEAR(L()->FWidth, width + 15, 1.01);
    EXPECT_EQ(t->GetCells(0, 2)->BestWidth(), 60);
}

TEST_F(TableRules, TheRightEdgeChangesTheLastColumnAndTheTableWidth) {
    TRVTableItemInfo* t = FixedTable();
    TRVCoord minX = 0, zero = 0;
    ASSERT_EQ(t->GetVerticalRuleNo(L()->FWidth - 1, minX, zero, true), 3);
    const TRVCoord width = L()->FWidth, rule2 = RuleX(2);
    t->ResizeCol(2, zero - 25 - minX, false);
    Format();
    EXPECT_NEAR(L()->FWidth, width - 25, 1.01);
    EXPECT_NEAR(RuleX(2), rule2, 1.01);
    EXPECT_EQ(t->GetCells(1, 1)->BestWidth(), 60);
    // Dragged far before the column's start: the content width stops at 1.
    t->ResizeCol(2, -50, false);
    for (Integer r = 0; r < 3; ++r) EXPECT_EQ(t->GetCells(r, 2)->BestWidth(), 1);
}

TEST_F(TableRules, APercentageColumnGetsPercentagesOfAtLeastOne) {
    TRVTableItemInfo* t = MakeTable(2, 2, {}, "abcd");
    t->State().Exclude(rvtsInserted);
    for (Integer r = 0; r < 2; ++r) {
        t->SetCellBestWidth(-30, r, 0);
        t->SetCellBestWidth(-70, r, 1);
    }
    t->State().Include(rvtsInserted);
    Format();
    const TRVCoord base = L()->FWidth - t->GetHorzExtraWidth(t->MinLineWidth());
    ASSERT_GT(base, 100);
    // Half of the width the columns share, plus what the rule and spacing take.
    t->ResizeCol(0, base / 2 + 1, false);
    EXPECT_EQ(t->GetCells(0, 0)->BestWidth(), -50);
    EXPECT_EQ(t->GetCells(1, 0)->BestWidth(), -50);
    EXPECT_EQ(t->GetCells(0, 1)->BestWidth(), -70);  // the next column is a percentage one too
    t->ResizeCol(0, 0.5f, false);
    EXPECT_EQ(t->GetCells(0, 0)->BestWidth(), -1);
}

TEST_F(TableRules, ARowGetsItsHeightAndASpanningCellEndingThereIsFreed) {
    TRVTableItemInfo* t = MakeTable(3, 2, {{0, 1, 1, 2}}, "abcde");
    const TRVCoord r1 = L()->RowStarts[1];
    const Integer groups = D()->UndoList->Count();
    t->ResizeRow(1, 80);
    ASSERT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutResize);
    // Padding 1 on both sides and half of the spacing of 2 below: 80 - 2 - 1.
    EXPECT_EQ(t->GetCells(1, 0)->BestHeight(), 77);
    EXPECT_EQ(t->GetCells(0, 1)->BestHeight(), 0);
    Format();
    TRVCoord minY = 0, zeroY = 0;
    ASSERT_EQ(t->GetHorizontalRuleNo(L()->RowStarts[2] - 1, minY, zeroY, true), 2);
    EXPECT_NEAR(zeroY, r1 + 80, 1.01);
    EXPECT_GRID_OK(t);
    Undo();
    EXPECT_EQ(t->GetCells(1, 0)->BestHeight(), 0);
}

class TableRulesOutsideEditor : public rvtest::TablesTest {};

TEST_F(TableRulesOutsideEditor, ResizingOutsideAnEditorChangesTheSizesDirectly) {
    TRVTableItemInfo* t = AddTable(2, 2);
    t->FormatTable(t->GetFormattingInfo(), nullptr, 600, {}, nullptr);
    t->ResizeCol(0, 40, true);
    EXPECT_EQ(t->GetCells(0, 0)->BestWidth(), 37);  // 40 - 2 * 1 - (0 + 2 / 2)
    EXPECT_EQ(t->GetCells(0, 1)->BestWidth(), 0);
    t->ResizeRow(0, 30);
    EXPECT_EQ(t->GetCells(0, 1)->BestHeight(), 27);  // 30 - 2 * 1 - (0 + 2 / 2)
    EXPECT_THROW(t->ResizeCol(2, 40, false), ERodoVudaError);
}

}  // namespace
