// Undo and redo after a word wider than the editor: the word is split by Enter and joined again
// by Backspace, then every step is undone and redone. The editor measures with real fonts (the
// default style sheet over the framework's drawing interface) in a window 600 pixels wide, so
// that a word of 76 letters or more is wider than the line. After every undo and every redo the
// saved RVF bytes must be those recorded when the document was in that state, and no call may
// throw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "rtl/SysUtils.h"
#include "support/RVTestFailureMode.h"

namespace {

using editortest::EditorControlTest;

class LongWordUndo : public EditorControlTest {
protected:
    void SetUp() override {
        EditorControlTest::SetUp();
        // The default sheet: its graphic interface measures with the real fonts.
        auto style = std::make_unique<TRVStyle>();
        if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
        if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        E->SetStyle(style.get());
        Style = std::move(style);
        E->SetBounds(0, 0, 600, 300);
    }
    std::string Rvf() {
        TRVMemoryStream s;
        EXPECT_TRUE(E->SaveRVFToStream(&s, false));
        return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
    }
    Word Key(Word AKey, char16_t AChar = 0) {
        E->KeyDown(AKey, AChar, {});
        return AKey;
    }
};

// The word inserted into an empty editor, the caret in its middle, Enter, Backspace; then Undo
// until the undo list is empty, and Redo until the redo list is empty. The states are recorded on the
// way forward; undo walks them back, redo forward again.
TEST_F(LongWordUndo, UndoAndRedoGiveBackEveryStateOfSplittingAndJoining) {
    for (Integer letters : {60, 76, 160, 100000}) {
        SCOPED_TRACE(letters);
        E->Clear();
        E->ClearUndo();
        // The word is inserted into an empty document as typing or pasting does (one step).
        D()->AddNL(u"", 0, 0);
        E->Format();
        std::vector<std::string> states{Rvf()};
        ASSERT_NO_THROW(E->InsertText(std::u16string(std::size_t(letters), u'a')));
        ASSERT_EQ(D()->GetItemTextW(0).size(), std::size_t(letters));
        states.push_back(Rvf());
        const Integer middle = letters / 2 + 1;
        Caret(0, middle);
        ASSERT_NO_THROW(Key(fmx::vkReturn));
        ASSERT_EQ(E->ItemCount(), 2);
        states.push_back(Rvf());
        ASSERT_NO_THROW(Key(fmx::vkBack));
        ASSERT_EQ(E->ItemCount(), 1);
        ASSERT_EQ(D()->GetItemTextW(0).size(), std::size_t(letters));
        states.push_back(Rvf());

        // Undo back to the start: every state in reverse.
        Integer step = Integer(states.size()) - 1;
        while (E->UndoAction() != rvutNone) {
            ASSERT_GT(step, 0) << "more undo steps than edits";
            ASSERT_NO_THROW(E->Undo());
            --step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after undo back to state " << step;
        }
        EXPECT_EQ(step, 0);
        // Redo forward to the end.
        while (E->RedoAction() != rvutNone) {
            ASSERT_LT(step + 1, Integer(states.size())) << "more redo steps than edits";
            ASSERT_NO_THROW(E->Redo());
            ++step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after redo to state " << step;
        }
        EXPECT_EQ(step, Integer(states.size()) - 1);
        // The editor goes on working.
        ASSERT_NO_THROW(E->Clear());
        ASSERT_NO_THROW(D()->AddNL(u"after", 0, 0));
        ASSERT_NO_THROW(E->Format());
        EXPECT_EQ(E->ItemCount(), 1);
    }
}

// The same with the word typed letter by letter (one typing step, undone a letter at a time).
TEST_F(LongWordUndo, UndoAfterATypedWordGivesBackEveryState) {
    for (Integer letters : {76, 160}) {
        SCOPED_TRACE(letters);
        E->Clear();
        E->ClearUndo();
        D()->AddNL(u"", 0, 0);
        E->Format();
        Caret(0, 1);
        std::vector<std::string> states{Rvf()};
        for (Integer i = 0; i < letters; ++i) {
            ASSERT_NO_THROW(Key(0, u'a'));
            states.push_back(Rvf());
        }
        Caret(0, letters / 2 + 1);
        ASSERT_NO_THROW(Key(fmx::vkReturn));
        states.push_back(Rvf());
        ASSERT_NO_THROW(Key(fmx::vkBack));
        ASSERT_EQ(E->ItemCount(), 1);
        states.push_back(Rvf());
        Integer step = Integer(states.size()) - 1;
        while (E->UndoAction() != rvutNone) {
            ASSERT_GT(step, 0);
            ASSERT_NO_THROW(E->Undo());
            --step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after undo back to state " << step;
        }
        EXPECT_EQ(step, 0);
        while (E->RedoAction() != rvutNone) {
            ASSERT_LT(step + 1, Integer(states.size()));
            ASSERT_NO_THROW(E->Redo());
            ++step;
            ASSERT_EQ(Rvf(), states[std::size_t(step)]) << "after redo to state " << step;
        }
        EXPECT_EQ(step, Integer(states.size()) - 1);
    }
}

// ---------------------------------------------------------------- a step that fails part way

// A record whose undo fails, as a primitive that meets a document it does not expect does.
class TFailingRecord : public TRVUndoInfo {
public:
    void Undo(TCustomRVFormattedData*) override { throw rtl::EListError(u"List index out of bounds (1)"); }
};

using FailedUndo = EditorControlTest;

TEST_F(FailedUndo, IsRefusedAndTheEditorGoesOn) {
    BuildAndFormat("abcdef/0/0 ghi/0/0");
    // One step: the failing record first, then a deletion; undo runs them newest first, so the
    // deletion is undone before the failure.
    D()->BeginUndoSequence(rvutCustom, true);
    D()->UndoList->AddInfo(new TFailingRecord, nullptr);
    D()->Do_DeleteSubstring(0, 2, 3);
    E->Format();
    ASSERT_EQ(Dump(), "aef/0/0 ghi/0/0");
    const int beeps = Beeps, changes = Changes;
    // What the program does: the hook reports the programming error and the editor refuses the
    // step (test programs abort there).
    rvtest::TUnexpectedErrorModeScope programMode;
    ASSERT_NO_THROW(E->Undo());
    // Refused: nothing is left to undo or redo, the user hears it, and the change is announced.
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_EQ(E->RedoAction(), rvutNone);
    EXPECT_EQ(Beeps, beeps + 1);
    EXPECT_EQ(Changes, changes + 1);
    // The layout matches the items: every draw item belongs to an item and lies in its text.
    for (Integer i = 0; i < D()->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = D()->DrawItems->Get(i);
        ASSERT_LT(d->ItemNo, D()->ItemCount());
        ASSERT_LE(d->Offs - 1 + d->TextLength, Integer(D()->GetItemTextW(d->ItemNo).size()));
    }
    // The editor goes on working.
    ASSERT_NO_THROW(E->InsertText(u"x", false));
    ASSERT_NO_THROW(E->Undo());
    ASSERT_NO_THROW(E->Clear());
    ASSERT_NO_THROW(D()->AddNL(u"after", 0, 0));
    ASSERT_NO_THROW(E->Format());
    EXPECT_EQ(Dump(), "after/0/0");
}

}  // namespace
