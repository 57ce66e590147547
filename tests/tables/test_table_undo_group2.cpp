// A bracketed undo run (BeginUndoGroup2 ... EndUndoGroup2 of the document's editor) that holds
// what was typed in a table cell: undoing the bracket hands the cell's steps back to the cell's
// editor, which takes them on a posted message; the undo of the bracket itself ends even though
// that editor cannot undo meanwhile (it is read-only while it waits for its message), and the
// cell's typing is undone once the messages are delivered. The same for redo.
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "os/Sound.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

// What a beep does here: counted; past a bound an undo that beeps for ever is stopped by an
// exception (which the editor turns into an emptied undo list and a failure report) instead of
// hanging the test.
struct TBeepBound {
    int Count = 0;
    static constexpr int Bound = 200;
};

class CellUndoGroup2 : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        FSaved = os::SetBeeper([this] {
            if (++FBeeps.Count > TBeepBound::Bound) throw std::runtime_error("an undo that beeps for ever");
        });
        D()->AddNL(u"x", 0, 0);
        T = RVCreateTableItem(D(), 1, 2);
        Fill(T, "ab");
        D()->AddItem(u"", T);
        D()->AddNL(u"y", 0, 0);
        Format();
        T->State().Include(rvtsInserted);
        T->State().Include(rvtsEditMode);
    }
    void TearDown() override {
        os::SetBeeper(FSaved);
        EditorControlTest::TearDown();
    }
    // Types Text at the end of cell (0, Col), each character as a key does.
    void TypeInCell(Integer Col, const std::u16string& Text) {
        T->EditCell(0, Col);
        TCustomRodoVudaEdit* e = E->TopLevelEditor();
        ASSERT_NE(e, E.get());
        e->RVData->SetSelectionBounds(0, 2, 0, 2);
        for (char16_t c : Text) e->InsertText(std::u16string(1, c));
    }

    TRVTableItemInfo* T = nullptr;
    TBeepBound FBeeps;
    os::TBeeper FSaved;
};

TEST_F(CellUndoGroup2, UndoingABracketThatHoldsTypingInACellEnds) {
    E->BeginUndoGroup2(rvutCustom);
    TypeInCell(0, u"xyz");
    E->EndUndoGroup2(rvutCustom);
    EXPECT_EQ(Grid(T), "axyz b");
    E->TopLevelEditor()->Undo();
    ASSERT_TRUE(PumpMessages());
    EXPECT_LE(FBeeps.Count, 1) << "the undo ended without beeping for ever";
    // The cell's steps went back to its editor, which undid the last of them on its message.
    EXPECT_NE(Grid(T), "axyz b");
    for (int i = 0; i < 10 && E->UndoAction() != rvutNone; ++i) {
        E->TopLevelEditor()->Undo();
        ASSERT_TRUE(PumpMessages());
    }
    EXPECT_EQ(Grid(T), "a b");
    // Redo of the bracket hands the steps back for redo the same way.
    const int beeps = FBeeps.Count;
    E->TopLevelEditor()->Redo();
    ASSERT_TRUE(PumpMessages());
    EXPECT_LE(FBeeps.Count, beeps + 1) << "the redo ended without beeping for ever";
    for (int i = 0; i < 10 && E->RedoAction() != rvutNone; ++i) {
        E->TopLevelEditor()->Redo();
        ASSERT_TRUE(PumpMessages());
    }
    EXPECT_EQ(Grid(T), "axyz b");
    T->DestroyInplace();
}

}  // namespace
