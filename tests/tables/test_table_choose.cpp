// The chosen cell of a table in an editor: the cell under a point, choosing a cell (the caret goes
// into it, its editor opens, its own selection is kept), forgetting the choice (the editor
// closes), reading a table while a cell is edited, and the arrow keys over a cell selection.
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class TableChoosing : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs; the editor is made again so that it registers its handlers.
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        auto saved = E->OnChange;
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        E->OnChange = saved;
    }
    // "x", a table of nRows x nCols with one letter per cell, "y"; formatted, in edit mode.
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::string& Letters) {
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
    TRVTableInplaceEdit* Editor() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    std::string Edited() {
        TRVTableInplaceEdit* e = Editor();
        return e ? std::to_string(e->Row()) + "," + std::to_string(e->Col()) : "-";
    }
    // The selection of a document as "startItem:startOffs-endItem:endOffs".
    static std::string Sel(TCustomRVFormattedData* Data) {
        Integer sn, so, en, eo;
        Data->GetSelectionBoundsEx(sn, so, en, eo, false);
        return std::to_string(sn) + ":" + std::to_string(so) + "-" + std::to_string(en) + ":" + std::to_string(eo);
    }
    static std::string Chosen(TRVTableItemInfo* t) {
        return std::to_string(t->ChosenCellRow) + "," + std::to_string(t->ChosenCellCol);
    }
    // The cell selection as "anchor row,col +rowOffs,+colOffs", "none" without one.
    static std::string CellSel(TRVTableItemInfo* t) {
        if (!t->State().Contains(rvtsSelExists)) return "none";
        return std::to_string(t->FSelStartRow) + "," + std::to_string(t->FSelStartCol) + " " +
               std::to_string(t->FSelRowOffs) + "," + std::to_string(t->FSelColOffs);
    }
};

// Choosing a cell in an editor's document: the document's caret goes onto the table (offset 1),
// the cell becomes the chosen document, its editor opens, and the caret the cell had comes back in
// the editor. Choosing it again changes nothing (the same editor stays).
TEST_F(TableChoosing, ChooseCellOpensItsEditorAndKeepsItsCaret) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->Cells(1, 1)->SetSelectionBounds(0, 2, 0, 2);
    t->ChooseCell(1, 1);
    EXPECT_EQ(Edited(), "1,1");
    EXPECT_EQ(Chosen(t), "1,1");
    EXPECT_EQ(Sel(D()), "1:1-1:1");
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Sel(Editor()->EditRVData()), "0:2-0:2");
    EXPECT_EQ(D()->GetChosenRVData(), t->Cells(1, 1)->GetRVData());
    TRVTableInplaceEdit* first = Editor();
    t->ChooseCell(1, 1);
    EXPECT_EQ(Editor(), first);
    // Outside the grid and on a covered position nothing happens.
    t->ChooseCell(5, 0);
    t->ChooseCell(-1, 0);
    EXPECT_EQ(Edited(), "1,1");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a b | c d");
    EXPECT_GRID_OK(t);
}

// The document's way in: the position a walk of the cells stored (row-major) chooses that cell;
// a position outside the grid chooses nothing.
TEST_F(TableChoosing, ChooseSubRVDataTakesTheStoredPosition) {
    TRVTableItemInfo* t = MakeTable(2, 3, "abcdef");
    t->ChooseSubRVData(t->EncodeCellPosition(1, 2));
    EXPECT_EQ(Edited(), "1,2");
    t->ChooseSubRVData(99);
    t->ChooseSubRVData(-1);
    EXPECT_EQ(Edited(), "1,2");
    // A cell document that chooses itself goes the same way (the walk finds its position).
    t->ChooseSubRVData(t->EncodeCellPosition(0, 1));
    EXPECT_EQ(Edited(), "0,1");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a b c | d e f");
}

// Outside edit mode (a viewer) a chosen cell gets no editor; forgetting the choice deselects the
// cell's own document and clears the chosen position.
TEST_F(TableChoosing, WithoutEditModeTheCellIsOnlyChosenAndCleanUpDeselectsIt) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->State().Exclude(rvtsEditMode);
    t->Cells(0, 1)->SetSelectionBounds(0, 1, 0, 2);
    t->ChooseCell(0, 1);
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(Chosen(t), "0,1");
    EXPECT_EQ(D()->GetChosenRVData(), t->Cells(0, 1));
    EXPECT_TRUE(t->Cells(0, 1)->SelectionExists(false, false));
    t->CleanUpChosen();
    EXPECT_EQ(Chosen(t), "-1,-1");
    EXPECT_FALSE(t->Cells(0, 1)->SelectionExists(false, false));
}

// The document letting the chosen cell go (its item's CleanUpChosen) closes the cell's editor and
// the cell's items come back; UnassignChosenCell does it from the table's side.
TEST_F(TableChoosing, UnassigningTheChosenCellClosesItsEditor) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 1);
    ASSERT_EQ(Edited(), "0,1");
    D()->UnassignChosenRVData(t->Cells(0, 1));
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(Chosen(t), "-1,-1");
    EXPECT_EQ(Grid(t), "a b | c d");
    t->EditCell(1, 0);
    ASSERT_EQ(Edited(), "1,0");
    t->UnassignChosenCell();
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(Chosen(t), "-1,-1");
    EXPECT_EQ(D()->GetChosenRVData(), nullptr);
    EXPECT_EQ(Grid(t), "a b | c d");
    EXPECT_GRID_OK(t);
}

// Opening the editor over another cell while a cell is chosen without one: the old choice is
// forgotten, the new editor stays open.
TEST_F(TableChoosing, AnEditorOpenedOverAnotherCellSurvivesTheOldChoice) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->State().Exclude(rvtsEditMode);
    t->ChooseCell(0, 0);
    ASSERT_EQ(Chosen(t), "0,0");
    t->State().Include(rvtsEditMode);
    t->EditCell(1, 1);
    EXPECT_EQ(Edited(), "1,1");
    EXPECT_EQ(Chosen(t), "1,1");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a b | c d");
}

// The cell under a point in table coordinates: inside a cell its current document (the editor's
// while it is edited), none outside the cells unless the closest one is asked for.
TEST_F(TableChoosing, SubDocumentUnderAPoint) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    TRVTableCellData* c11 = t->Cells(1, 1);
    const TRVCoord x = c11->Left() + c11->Width() / 2, y = c11->Top() + c11->Height() / 2;
    EXPECT_EQ(t->GetSubRVDataAt(x, y, false), c11);
    EXPECT_EQ(t->GetSubRVDataAt(t->Cells(0, 0)->Left() + 3, t->Cells(0, 0)->Top() + 3, false), t->Cells(0, 0));
    // The outer border and the cell's own border are no cell; the closest one is (0,0).
    EXPECT_EQ(t->GetSubRVDataAt(0.5f, 0.5f, false), nullptr);
    EXPECT_EQ(t->GetSubRVDataAt(0.5f, 0.5f, true), t->Cells(0, 0));
    EXPECT_EQ(t->GetSubRVDataAt(t->Cells(0, 0)->Left() + 1, t->Cells(0, 0)->Top() + 1, false), nullptr);
    EXPECT_EQ(t->GetSubRVDataAt(t->Cells(0, 0)->Left() + 1, t->Cells(0, 0)->Top() + 1, true), t->Cells(0, 0));
    t->EditCell(1, 1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(t->GetSubRVDataAt(x, y, false), Editor()->RVData.get());
    t->DestroyInplace();
}

// Reading a table's stream into the table while one of its cells is edited: the editor closes
// first (it held that cell's items), then the cells are replaced.
TEST_F(TableChoosing, ReadingATableClosesItsCellEditorFirst) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    TRVTableItemInfo* source = RVCreateTableItem(D(), 1, 3);
    Fill(source, "pqr");
    rtl::TMemoryStream stream;
    source->SaveToStream(&stream);
    delete source;
    t->EditCell(1, 0);
    ASSERT_EQ(Edited(), "1,0");
    stream.SetPosition(0);
    t->LoadFromStream(&stream);
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(Grid(t), "p q r");
    EXPECT_GRID_OK(t);
    Format();
}

// The arrow keys move the moving corner of a cell selection by one cell; at an edge, and for
// other keys, nothing moves. Without a cell selection, with cell selection switched off, or in a
// document that allows no selection, keys do nothing.
TEST_F(TableChoosing, ArrowKeysMoveTheSelectionsMovingCorner) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    t->KeyDown(fmx::vkRight, 0);
    EXPECT_EQ(CellSel(t), "none");
    ASSERT_TRUE(t->StartSelecting(1, 1, true));
    struct Step {
        Word Key;
        const char* Sel;
    };
    const Step steps[] = {
        {fmx::vkRight, "1,1 0,1"}, {fmx::vkRight, "1,1 0,1"}, {fmx::vkDown, "1,1 1,1"}, {fmx::vkDown, "1,1 1,1"},
        {fmx::vkLeft, "1,1 1,0"}, {fmx::vkLeft, "1,1 1,-1"}, {fmx::vkLeft, "1,1 1,-1"}, {fmx::vkUp, "1,1 0,-1"},
        {fmx::vkUp, "1,1 -1,-1"}, {fmx::vkUp, "1,1 -1,-1"}, {fmx::vkHome, "1,1 -1,-1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.Key));
        t->KeyDown(s.Key, 0);
        EXPECT_EQ(CellSel(t), s.Sel);
    }
    EXPECT_TRUE(t->IsCellSelected(0, 0));
    EXPECT_TRUE(t->IsCellSelected(1, 1));
    EXPECT_FALSE(t->IsCellSelected(2, 2));
    // Cell selection switched off: the keys do nothing.
    TRVTableOptions o = t->Options();
    o.Include(rvtoNoCellSelect);
    t->SetOptions(o);
    t->KeyDown(fmx::vkRight, 0);
    EXPECT_EQ(CellSel(t), "1,1 -1,-1");
}

// Back to a one-cell selection after the selection was started from an edited cell: the
// selection goes and the cell's editor opens again.
TEST_F(TableChoosing, ShrinkingToTheStartCellReopensTheStoredEditor) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    ASSERT_EQ(Edited(), "0,0");
    t->UpdateStoredInplaceSelection();
    ASSERT_TRUE(t->StartSelecting(0, 0, true));
    t->DestroyInplace();
    ASSERT_EQ(Edited(), "-");
    t->KeyDown(fmx::vkDown, 0);
    EXPECT_EQ(CellSel(t), "0,0 1,0");
    EXPECT_EQ(Edited(), "-");
    t->KeyDown(fmx::vkUp, 0);
    EXPECT_EQ(CellSel(t), "none");
    EXPECT_EQ(Edited(), "0,0");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a b | c d");
}

}  // namespace
