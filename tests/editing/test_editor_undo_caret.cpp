// After an undo the caret stands where the undone step began, on the caret line of the text as it
// is after the undo: the caret keys see the restored text.
#include <gtest/gtest.h>

#include "EditorControlTestUtil.h"

using namespace editortest;

namespace {

class EditorUndoCaret : public EditorControlTest {
protected:
    // Deletes Count characters of item 0 from Offs (1-based) as one deletion step.
    void DeleteRange(Integer Offs, Integer Count) {
        D()->SetSelectionBounds(0, Offs, 0, Offs + Count);
        D()->DoOnSelection(false);
        D()->DeleteSelection_(false);
    }
};

}  // namespace

TEST_F(EditorUndoCaret, EndAfterUndoReachesTheRestoredText) {
    BuildAndFormat("World/0/0");
    DeleteRange(3, 2);  // "Wo|d"
    ASSERT_EQ(Dump(), "Wod/0/0");
    D()->UndoList->Undo(D());
    ASSERT_EQ(Dump(), "World/0/0");
    EXPECT_EQ(D()->GetCurItemNo(), 0);
    EXPECT_EQ(D()->GetOffsetInCurItem(), 5) << "the caret where it stood when the deletion began";
    D()->OnEndPress(false, false);
    EXPECT_EQ(D()->GetOffsetInCurItem(), 6) << "End reaches the end of the restored text";
}

TEST_F(EditorUndoCaret, RedoPlacesTheCaretOnTheNewLineToo) {
    BuildAndFormat("abc/0/0 defgh/0/0");
    D()->SetSelectionBounds(0, 2, 1, 3);  // "a|bc" .. "de|fgh": joins the paragraphs
    D()->DoOnSelection(false);
    D()->DeleteSelection_(false);
    ASSERT_EQ(Dump(), "afgh/0/0");
    D()->UndoList->Undo(D());
    ASSERT_EQ(Dump(), "abc/0/0 defgh/0/0");
    EXPECT_EQ(D()->GetCurItemNo(), 1) << "the caret where it stood: the selection's end";
    EXPECT_EQ(D()->GetOffsetInCurItem(), 3);
    D()->OnEndPress(false, false);
    EXPECT_EQ(D()->GetCurItemNo(), 1);
    EXPECT_EQ(D()->GetOffsetInCurItem(), 6);
    D()->RedoList->Redo(D());
    ASSERT_EQ(Dump(), "afgh/0/0");
    D()->OnEndPress(false, false);
    EXPECT_EQ(D()->GetCurItemNo(), 0);
    EXPECT_EQ(D()->GetOffsetInCurItem(), 5);
}
