// Right-to-left tables: a table whose item's paragraph is right to left is laid out in logical
// order (ColStarts ascending) and shown mirrored within its width: column 0 at the right. The
// recorded painting gives the row's texts as "Third Second First" from left to right, the
// logical sides of cell borders change places, the mouse finds the cell shown under it, rules
// are dragged in logical terms, and a cell's origin (the caret's, the cell editor's) is where the
// cell is shown.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"
#include "TablesTestUtil.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVCanvasFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormat.h"

namespace {

// The paragraph style number of a new right-to-left paragraph style of Style.
Integer RtlTableParaStyle(TRVStyle* Style) {
    TParaInfo* p = Style->ParaStyles()->Add();
    p->SetBiDiMode(rvbdRightToLeft);
    return Style->ParaStyles()->Count() - 1;
}

// The cells' shown left edges of row Row, as "c0 c1 ..." rounded to pixels.
std::string RtlRowLefts(TRVTableItemInfo* T, Integer Row) {
    std::string s;
    for (Integer c = 0; c < T->ColCount(); ++c)
        if (TRVTableCellData* cell = T->Cells(Row, c)) {
            if (!s.empty()) s += ' ';
            s += std::to_string(static_cast<int>(std::lround(cell->Left())));
        }
    return s;
}

class RtlTablePaint : public rvtest::TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        Doc.Options.Include(rvoShowGridLines);
        RV = GI->InitDrawing(Screen.Canvas(), false);
    }
    void TearDown() override {
        GI->DoneDrawing(RV, false);
        TablesTest::TearDown();
    }
    // One row of three cells "First", "Second", "Third", laid out 300 wide; right to left or not.
    TRVTableItemInfo* ThreeCells(bool RightToLeft) {
        TRVTableItemInfo* t = AddTable(1, 3);
        const char16_t* texts[] = {u"First", u"Second", u"Third"};
        for (Integer c = 0; c < 3; ++c) {
            t->Cells(0, c)->Clear();
            t->Cells(0, c)->AddNLW(texts[c], 0, 0);
        }
        if (RightToLeft) t->ParaNo = RtlTableParaStyle(Doc.GetRVStyle());
        Lay(t);
        return t;
    }
    void Lay(TRVTableItemInfo* t) {
        t->Changed();
        rvtest::TRVTestFormatOptions o;
        o.Canvas = RV.get();
        rvtest::FormatTestDocument(Doc, 300, o);
    }
    // The drawing calls of t painted at (0, 0).
    std::vector<std::string> Paint(TRVTableItemInfo* t) {
        GI->ClearLog();
        t->PaintFullWidth(0, 300, 0, RV.get(), 0, Doc.GetRVStyle(), fmx::TRectF{}, &Doc, 0, 0, 0, nullptr, false,
            false);
        return GI->Log;
    }
    // The painted texts from left to right.
    std::string TextsLeftToRight(TRVTableItemInfo* t) {
        std::vector<std::pair<float, std::string>> texts;
        for (const std::string& l : Paint(t)) {
            const bool dx = l.rfind("TextOutWithDX ", 0) == 0;
            if (!dx && l.rfind("TextOut ", 0) != 0) continue;
            const size_t at = dx ? 14 : 8;
            const float x = std::stof(l.substr(at, l.find(',', at) - at));
            const size_t q1 = l.find('"'), q2 = l.find('"', q1 + 1);
            texts.emplace_back(x, l.substr(q1 + 1, q2 - q1 - 1));
        }
        std::sort(texts.begin(), texts.end());
        std::string s;
        for (const auto& [x, text] : texts) s += (s.empty() ? "" : " ") + text;
        return s;
    }

    fmx::TBitmap Screen{400, 200};
    std::unique_ptr<TRVFMXCanvas> RV;
};

// The logical layout is the same in both directions; only where cells are shown differs: the
// cells of a right-to-left table stand mirrored within the table's width, column 0 at the right.
TEST_F(RtlTablePaint, ColumnsAreShownFromTheRight) {
    TRVTableItemInfo* ltr = ThreeCells(false);
    const std::string ltrLefts = RtlRowLefts(ltr, 0);
    std::vector<TRVCoord> starts;
    for (Integer c = 0; c < 3; ++c) starts.push_back(ltr->GetFormattingInfo()->ColStarts[c]);
    EXPECT_FALSE(ltr->IsRightToLeft());
    EXPECT_EQ(TextsLeftToRight(ltr), "First Second Third");
    Doc.Clear();
    TRVTableItemInfo* rtl = ThreeCells(true);
    EXPECT_TRUE(rtl->IsRightToLeft());
    TRVTableItemFormattingInfo* f = rtl->GetFormattingInfo();
    for (Integer c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(f->ColStarts[c], starts[size_t(c)]) << c;
    EXPECT_EQ(ltrLefts, "2 98 204");
    EXPECT_EQ(RtlRowLefts(rtl, 0), "204 98 2");
    // Column 0 ends where the table's frame begins at the right.
    TRVTableCellData* first = rtl->Cells(0, 0);
    EXPECT_FLOAT_EQ(first->Left() + first->Width(), f->FWidth - f->ColStarts[0]);
    EXPECT_EQ(TextsLeftToRight(rtl), "Third Second First");
}

// A merged cell covers its columns where they are shown: spanning columns 0 and 1, it stands at
// the right, the cell of column 2 at the left.
TEST_F(RtlTablePaint, AMergedCellCoversItsColumnsAtTheRight) {
    TRVTableItemInfo* t = AddTable(2, 3);
    t->ParaNo = RtlTableParaStyle(Doc.GetRVStyle());
    t->MergeCells(1, 0, 2, 1, false);
    Lay(t);
    ASSERT_EQ(t->Cells(1, 0)->ColSpan(), 2);
    TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    // (Within a third of a pixel: the columns' widths are refitted to whole pixels, a merged
    // cell's extent is their sum, left to right as well.)
    EXPECT_NEAR(t->Cells(1, 0)->Left(), t->Cells(0, 1)->Left(), 0.34);
    EXPECT_FLOAT_EQ(t->Cells(1, 0)->Left() + t->Cells(1, 0)->Width(), f->FWidth - f->ColStarts[0]);
    EXPECT_FLOAT_EQ(t->Cells(1, 2)->Left(), t->Cells(0, 2)->Left());
    EXPECT_FLOAT_EQ(t->Cells(1, 2)->Left(), f->ColStarts[0]);
}

// A cell showing its left (leading), top and bottom borders, not its right (trailing) one: the
// drawn vertical side stands at the cell's shown left edge left to right, at its shown right
// edge right to left.
TEST_F(RtlTablePaint, LeadingAndTrailingBordersChangeSides) {
    auto verticalSides = [&](bool RightToLeft) {
        Doc.Clear();
        TRVTableItemInfo* t = ThreeCells(RightToLeft);
        t->SetCellBorderWidth(1);
        for (Integer c = 0; c < 3; ++c) t->Cells(0, c)->VisibleBorders()->SetValues(true, true, false, true);
        Lay(t);
        TRVTableCellData* cell = t->Cells(0, 0);
        // The vertical segments of the drawn outlines ("MoveTo" or "LineTo" followed by "LineTo" at
        // the same x) within the box of the cell in column 0.
        std::string s, prevX;
        for (const std::string& l : Paint(t)) {
            const bool move = l.rfind("MoveTo ", 0) == 0, line = l.rfind("LineTo ", 0) == 0;
            if (!move && !line) continue;
            const std::string x = l.substr(7, l.find(',') - 7);
            const float fx = std::stof(x);
            if (line && x == prevX && fx >= cell->Left() - 2 && fx <= cell->Left() + cell->Width() + 2)
                s += (s.empty() ? "" : " ") + x;
            prevX = x;
        }
        return s + " / cell " + std::to_string(int(std::lround(cell->Left()))) + ".." +
               std::to_string(int(std::lround(cell->Left() + cell->Width())));
    };
    EXPECT_EQ(verticalSides(false), "2.5 / cell 3..95");
    EXPECT_EQ(verticalSides(true), "297.5 / cell 205..297");
}

// Right to left, the point over the cell shown at the right is in column 0, the one at the left
// in column 2; the hit test's frame is the same on both sides.
TEST_F(RtlTablePaint, TheMouseFindsTheCellShownUnderIt) {
    TRVTableItemInfo* t = ThreeCells(true);
    const struct {
        Integer Col;
    } cases[] = {{0}, {1}, {2}};
    for (const auto& k : cases) {
        TRVTableCellData* cell = t->Cells(0, k.Col);
        Integer r = -1, c = -1;
        EXPECT_TRUE(t->GetCellAt(cell->Left() + 5, cell->Top() + 5, r, c, false)) << k.Col;
        EXPECT_EQ(c, k.Col);
        EXPECT_TRUE(t->GetCellAt(cell->Left() + cell->Width() - 5, cell->Top() + 5, r, c, false)) << k.Col;
        EXPECT_EQ(c, k.Col);
        EXPECT_EQ(t->ColumnAt(cell->Left() + cell->Width() / 2), k.Col);
    }
    Integer r = -1, c = -1;
    EXPECT_FALSE(t->GetCellAt(t->GetFormattingInfo()->FWidth - 1, 5, r, c, false));
    EXPECT_FALSE(t->GetCellAt(1, 5, r, c, false));
    // The row-selection strip of column 0 (its leading edge) is at its shown right: the two
    // pixels inside that edge are not the cell's, the two inside its left edge are.
    TRVTableOptions o = t->Options();
    o.Include(rvtoRowSelect);
    t->SetOptions(o);
    TRVTableCellData* first = t->Cells(0, 0);
    EXPECT_FALSE(t->GetCellUnderMouse(r, c, first->Left() + first->Width() - 2, first->Top() + 5));
    EXPECT_TRUE(t->GetCellUnderMouse(r, c, first->Left() + 2, first->Top() + 5));
    EXPECT_EQ(c, 0);
}

using tableundotest::TableUndoTest;

class RtlTableEditing : public TableUndoTest {
protected:
    // A 2 x 3 table of fixed 60-pixel columns whose item paragraph is right to left.
    TRVTableItemInfo* RtlTable() {
        TRVTableItemInfo* t = MakeTable(2, 3, {}, "abcdef");
        t->State().Exclude(rvtsInserted);
        for (Integer r = 0; r < 2; ++r)
            for (Integer c = 0; c < 3; ++c) t->SetCellBestWidth(60, r, c);
        t->ParaNo = RtlTableParaStyle(Style.get());
        t->State().Include(rvtsInserted);
        t->Changed();
        Format();
        return t;
    }
    TRVTableItemFormattingInfo* L() { return T->GetFormattingInfo(); }
};

// The rule between columns 0 and 1 stands mirrored: it is found at its shown place, and its
// number, the start of the column before it and its own place are logical.
TEST_F(RtlTableEditing, RulesAreFoundWhereTheyAreShown) {
    TRVTableItemInfo* t = RtlTable();
    ASSERT_TRUE(t->IsRightToLeft());
    const TRVCoord shown = L()->FWidth - (L()->ColStarts[1] - 1);
    TRVCoord minX = -5, zero = -5;
    EXPECT_EQ(t->GetVerticalRuleNo(shown, minX, zero, true), 1);
    EXPECT_FLOAT_EQ(minX, L()->ColStarts[0]);
    EXPECT_NEAR(zero, L()->ColStarts[1] - 1, 1.01);
    // The leading edge (rule 0, the row-selection strip) is at the right.
    EXPECT_EQ(t->GetVerticalRuleNo(L()->FWidth - 1, minX, zero, true), 0);
    EXPECT_EQ(t->GetVerticalRuleNo(1, minX, zero, true), 3);
}

// Dragging the rule between columns 0 and 1 twenty pixels to the left widens column 0 (shown at
// the right) by twenty pixels; the rule then stands twenty pixels further left.
TEST_F(RtlTableEditing, DraggingARuleLeftWidensTheColumnAtItsRight) {
    TRVTableItemInfo* t = RtlTable();
    TRVTableOptions o = t->Options();
    o.Include(rvtoColSizing);
    t->SetOptions(o);
    Format();
    const TRVCoord width0 = t->Cells(0, 0)->Width();
    const TRVCoord ruleShown = L()->FWidth - (L()->ColStarts[1] - 1);
    TRVCoord minX = 0, zero = 0;
    ASSERT_EQ(t->GetVerticalRuleNo(ruleShown, minX, zero, true), 1);
    // The drag as the mouse gives it: from the rule to 20 pixels left of it.
    t->ResizeCol(0, zero + 20 - minX, false);
    Format();
    EXPECT_NEAR(t->Cells(0, 0)->Width(), width0 + 20, 1.01);
    EXPECT_NEAR(t->Cells(0, 0)->Left() + t->Cells(0, 0)->Width(), L()->FWidth - L()->ColStarts[0], 0.01);
    TRVCoord minX2 = 0, zero2 = 0;
    EXPECT_EQ(t->GetVerticalRuleNo(ruleShown - 20, minX2, zero2, true), 1);
}

// A cell's origin (where its caret and its items are drawn) and the cell editor's place follow
// the cell where it is shown.
TEST_F(RtlTableEditing, TheCellEditorStandsOverTheShownCell) {
    TRVTableItemInfo* t = RtlTable();
    TRVTableCellData* cell = t->Cells(1, 0);
    TRVCoord tl = 0, tt = 0;
    t->GetItemCoords(tl, tt);
    TRVCoord ol = 0, ot = 0;
    cell->GetOrigin(ol, ot);
    EXPECT_GT(cell->Left(), t->Cells(1, 2)->Left());
    EXPECT_NEAR(ol - tl, cell->Left() + 1, 1.01);  // the cell's padding, 1
    t->EditCell(1, 0);
    if (TCustomRodoVudaEdit* e = t->GetInplaceEditor()) {
        EXPECT_FLOAT_EQ(e->Left(), tl + cell->Left());
        t->DestroyInplace();
    }
}

}  // namespace
