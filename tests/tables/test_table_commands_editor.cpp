// The table's cell selection through the editor control, as a user meets it: a block of cells
// selected with the selection command, Delete and Backspace pressed, then undo and redo.
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestTableGrid.h"

using namespace gridtest;

namespace {

class TableInEditor : public editortest::EditorControlTest {
protected:
    // Commands that go on editing a cell post the undo that closes the cell editor: the
    // posted-message queue runs (started once, kept to the program's end), and the editor made
    // before it is made again so that it registers its handlers.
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
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::string& Letters) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        Fill(t, Letters);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        // The insertion hooks that mark a table inserted come with the table's document lifecycle.
        t->State().Include(rvtsInserted);
        return t;
    }
    void Key(Word AKey) {
        char16_t ch = 0;
        E->KeyDown(AKey, ch, {});
    }
};

TEST_F(TableInEditor, DeleteClearsTheSelectedBlockAndUndoRedoFollow) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    t->Select(0, 1, 1, 1);
    EXPECT_EQ(D()->PartialSelectedItem(), t);
    Key(fmx::vkDelete);
    EXPECT_EQ(Grid(t), "a _ _ | d _ _ | g h i");
    EXPECT_GRID_OK(t);
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(Beeps, 0);
    E->Undo();
    EXPECT_EQ(Grid(t), "a b c | d e f | g h i");
    EXPECT_GRID_OK(t);
    E->Redo();
    EXPECT_EQ(Grid(t), "a _ _ | d _ _ | g h i");
    EXPECT_GRID_OK(t);
}

TEST_F(TableInEditor, BackspaceDeletesWholeRowsAndIsRefusedOnInnerCells) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    t->Select(1, 1, 0, 0);
    Key(fmx::vkBack);
    EXPECT_EQ(Grid(t), "a b c | d e f | g h i");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_EQ(Beeps, 1);
    t->SelectRows(1, 1);
    Key(fmx::vkBack);
    EXPECT_EQ(Grid(t), "a b c | g h i");
    EXPECT_GRID_OK(t);
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutDelete);
    // Editing goes on in the row that took the deleted one's place; undo closes that editor
    // first (posted) and then undoes the deletion.
    ASSERT_NE(E->InplaceEdit(), nullptr);
    Integer er = -1, ec = -1;
    t->GetEditedCell(er, ec);
    EXPECT_EQ(std::to_string(er) + "," + std::to_string(ec), "1,0");
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(E->InplaceEdit(), nullptr);
    EXPECT_EQ(Grid(t), "a b c | d e f | g h i");
    E->Redo();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Grid(t), "a b c | g h i");
    EXPECT_GRID_OK(t);
}

}  // namespace
