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
    E->Undo();
    EXPECT_EQ(Grid(t), "a b c | d e f | g h i");
    E->Redo();
    EXPECT_EQ(Grid(t), "a b c | g h i");
}

}  // namespace
