// What a table does for the things inside its cells once it is laid out: controls in cells are
// moved after the table is placed (not while each cell is formatted, when the cell's top is not
// known yet), background pictures of tables and cells join the graphic cache of the document's
// root while the table is inserted.
#include <memory>
#include <string>

#include "TableGridTestUtil.h"
#include "document/fmxRVItemControl.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGrCache.h"
#include "foundation/fmxRVGrHandler.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class CellPlacement : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    // "x", a table of nRows x nCols with one letter per cell, "y"; formatted and inserted.
    TRVTableItemInfo* PlacedTable(Integer nRows, Integer nCols, const std::string& Letters) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        Fill(t, Letters);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
        return t;
    }
    // A control of 30 x 12 appended to Cell (the item owns it).
    fmx::TControl* AddCellControl(TRVTableCellData* Cell) {
        fmxRVItemControlInitialization();
        auto* control = new fmx::TControl();
        control->SetBounds(0, 0, 30, 12);
        Cell->AddControlEx(u"ctl", control, 0, rvvaBaseline);
        return control;
    }
};

TEST_F(CellPlacement, AControlInACellMovesWithItsRow) {
    TRVTableItemInfo* t = PlacedTable(2, 2, "abcd");
    fmx::TControl* control = AddCellControl(t->Cells(1, 0));
    t->Changed();
    Format();
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    ASSERT_EQ(f->RowStarts.Count(), 2);
    const TRVCoord rowBefore = f->RowStarts[1];
    const float topBefore = control->Top(), leftBefore = control->Left();
    // The control stands in row 1: below the row's start in the document.
    TRVCoord tableLeft = 0, tableTop = 0;
    t->GetItemCoords(tableLeft, tableTop);
    EXPECT_GE(topBefore, tableTop + rowBefore);
    // Row 0 grows by three more lines: the control moves down by exactly what row 1 moved.
    TRVTableCellData* first = t->Cells(0, 0);
    for (int i = 0; i < 3; ++i) first->AddNL(u"more", 0, 0);
    t->Changed();
    Format();
    const TRVCoord rowAfter = f->RowStarts[1];
    ASSERT_GT(rowAfter, rowBefore);
    EXPECT_FLOAT_EQ(control->Top() - topBefore, rowAfter - rowBefore);
    EXPECT_FLOAT_EQ(control->Left(), leftBefore);
}

TEST_F(CellPlacement, ACellLaidOutByItsTableLeavesItsControlsAlone) {
    TRVTableItemInfo* t = PlacedTable(1, 2, "ab");
    TRVTableCellData* cell = t->Cells(0, 1);
    fmx::TControl* control = AddCellControl(cell);
    t->Changed();
    Format();
    const float left = control->Left(), top = control->Top();
    control->SetPosition(left + 50, top + 40);
    cell->State.Include(rvstDoNotMoveChildren);
    cell->AdjustChildrenCoords(nullptr);
    EXPECT_FLOAT_EQ(control->Left(), left + 50);
    EXPECT_FLOAT_EQ(control->Top(), top + 40);
    cell->State.Exclude(rvstDoNotMoveChildren);
    cell->AdjustChildrenCoords(nullptr);
    EXPECT_FLOAT_EQ(control->Left(), left);
    EXPECT_FLOAT_EQ(control->Top(), top);
    // Laying the table out again keeps the flag only for the time of each cell's formatting.
    t->Changed();
    Format();
    EXPECT_FALSE(cell->State.Contains(rvstDoNotMoveChildren));
    EXPECT_FLOAT_EQ(control->Top(), top);
}

TEST_F(CellPlacement, BackgroundPicturesJoinTheRootsGraphicCacheWhileInserted) {
    TRVTableItemInfo* loose = RVCreateTableItem(D(), 2, 2);
    std::unique_ptr<TRVGraphicFM> pic = RVGetGraphicHandler()->CreateBitmap(3, 2, true, 0xFF00FF00);
    loose->SetBackgroundImage(pic.get());
    loose->Cells(0, 0)->SetBackgroundImage(pic.get());
    EXPECT_EQ(loose->BackgroundProperties()->GraphicCache(), nullptr);
    D()->AddItem(u"", loose);
    TRVGraphicCache* cache = D()->GetRootProperties()->GetGraphicCache();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(loose->BackgroundProperties()->GraphicCache(), cache);
    EXPECT_EQ(loose->Cells(0, 0)->BackgroundProperties()->GraphicCache(), cache);
    // The decoded pictures are counted by the cache (the least recently used go first).
    EXPECT_GE(cache->Count(), 2);
    // A cell that gets a picture after the table was inserted joins the same cache.
    loose->Cells(1, 1)->SetBackgroundImage(pic.get());
    ASSERT_NE(loose->Cells(1, 1)->BackgroundProperties(), nullptr);
    EXPECT_EQ(loose->Cells(1, 1)->BackgroundProperties()->GraphicCache(), cache);
    Format();
    ASSERT_NE(loose->BackgroundImage(), nullptr);
    EXPECT_EQ(loose->BackgroundImage()->Width(), 3);
}

}  // namespace
