// A public editing call that fails part way (an error that the engine's own code or an event
// handler raises in the middle of the edit) is refused: nothing leaves the call, the document is
// as it was before it, the undo and redo lists are the ones it found (the earlier steps still
// undo and redo), and the user hears a beep. The failure is forced by an event handler that
// raises once, in the program's mode of the failure hook (test programs abort on such an error).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "EditorControlTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestFailureMode.h"

namespace {

using editortest::EditorControlTest;

class FailedEdit : public EditorControlTest {
protected:
    Word Key(Word AKey, char16_t AChar = 0) {
        E->KeyDown(AKey, AChar, {});
        return AKey;
    }
    void Select(Integer FromItem, Integer FromOffs, Integer ToItem, Integer ToOffs) {
        D()->SetSelectionBounds(FromItem, FromOffs, ToItem, ToOffs);
        D()->DoOnSelection(false);
    }
    // A caret-move handler that raises once while armed.
    rtl::TNotifyEvent CaretThrower() {
        return [this](rtl::TObject*) {
            if (!Armed) return;
            Armed = false;
            Thrown = true;
            throw std::logic_error("injected");
        };
    }
    bool Armed = false, Thrown = false;
    int Conversions = 0;
};

// Where the failure is raised: when the caret moves (every edit moves it after changing the
// document, before it ends), when the document reports a change (a cut copies first, which
// moves no caret but may select), or at the second text of a style conversion (after the first
// text was converted).
enum TInject { injCaretMove, injChange, injStyleConversion };

TEST_F(FailedEdit, IsRefusedAndKeepsTheDocumentAndTheUndoLists) {
    struct Case {
        const char* Name;
        TInject Inject;
        std::function<void()> Prepare;  // caret or selection
        std::function<void()> Edit;
    };
    auto caret = [this](Integer Item, Integer Offs) {
        return [=, this] { Select(Item, Offs, Item, Offs); };
    };
    auto select = [this](Integer I1, Integer O1, Integer I2, Integer O2) {
        return [=, this] { Select(I1, O1, I2, O2); };
    };
    const Case cases[] = {
        {"typing", injCaretMove, caret(0, 2), [this] { Key(0, u'q'); }},
        {"typing over a selection", injCaretMove, select(0, 1, 0, 3), [this] { Key(0, u'q'); }},
        {"InsertText", injCaretMove, caret(1, 2), [this] { E->InsertText(u"zz", false); }},
        {"Enter", injCaretMove, caret(0, 2), [this] { Key(fmx::vkReturn); }},
        {"Backspace joining paragraphs", injCaretMove, caret(1, 1), [this] { Key(fmx::vkBack); }},
        {"Delete", injCaretMove, caret(0, 2), [this] { Key(fmx::vkDelete); }},
        {"DeleteSelection", injCaretMove, select(0, 2, 1, 2), [this] { E->DeleteSelection(); }},
        {"Paste", injCaretMove, caret(1, 4),
            [this] {
                // The clipboard gets "bc" first; only the paste may fail.
                E->OnCaretMove = nullptr;
                Select(0, 2, 0, 4);
                E->CopyDef();
                Select(1, 4, 1, 4);
                Armed = true;
                E->OnCaretMove = CaretThrower();
                E->Paste();
            }},
        {"Cut", injChange, select(0, 1, 0, 3), [this] { E->Cut(); }},
        {"CutDef", injChange, select(0, 1, 1, 2), [this] { EXPECT_FALSE(E->CutDef()); }},
        {"PasteRVF", injCaretMove, caret(1, 4),
            [this] {
                E->OnCaretMove = nullptr;
                Select(0, 2, 0, 4);
                E->CopyDef();
                Select(1, 4, 1, 4);
                Armed = true;
                E->OnCaretMove = CaretThrower();
                E->PasteRVF();
            }},
        {"InsertRVFFromStreamEd over a selection", injCaretMove, select(0, 1, 0, 3),
            [this] {
                TRVMemoryStream s;
                ASSERT_TRUE(E->SaveRVFToStream(&s, false));
                s.SetPosition(0);
                EXPECT_FALSE(E->InsertRVFFromStreamEd(&s));
            }},
        {"InsertTextFromStreamW", injCaretMove, caret(1, 2),
            [this] {
                TRVMemoryStream s;
                const char16_t text[] = u"p\nq";
                s.WriteBuffer(text, 6);
                s.SetPosition(0);
                EXPECT_FALSE(E->InsertTextFromStreamW(&s));
            }},
        {"InsertPicture", injCaretMove, select(0, 1, 0, 2),
            [this] {
                fmx::TBitmap bmp(8, 8);
                EXPECT_FALSE(E->InsertPicture(u"", TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline, 0, 0));
            }},
        {"InsertBreak", injCaretMove, caret(0, 3), [this] { EXPECT_FALSE(E->InsertBreak(1, rvbsLine, 0)); }},
        {"InsertStringWTag", injCaretMove, caret(1, 2), [this] { EXPECT_FALSE(E->InsertStringWTag(u"st", u"")); }},
        {"InsertPageBreak", injCaretMove, caret(1, 2), [this] { E->InsertPageBreak(); }},
        {"InsertCheckpoint", injChange, caret(0, 2), [this] { EXPECT_FALSE(E->InsertCheckpoint(u"t", u"n", false)); }},
        {"ApplyTextStyle", injStyleConversion, select(0, 1, 1, 3),
            [this] { E->ApplyStyleConversion(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        E->Clear();
        E->ClearUndo();
        BuildAndFormat("abcdef/0/0 ghij/0/0");
        // Two earlier steps, the second undone: the undo list holds one step, the redo list one.
        Caret(0, 1);
        E->InsertText(u"X", false);
        Caret(1, 1);
        E->InsertText(u"Y", false);
        E->Undo();
        const std::string first = "Xabcdef/0/0 ghij/0/0";
        ASSERT_EQ(Dump(), first);
        c.Prepare();
        const std::string before = Dump();
        const Integer undoGroups = D()->UndoList->Count(), redoGroups = D()->RedoList->Count();
        const int beeps = Beeps;

        rvtest::TUnexpectedErrorModeScope programMode;
        Armed = true;
        Thrown = false;
        rtl::TNotifyEvent onChange = E->OnChange;
        if (c.Inject == injCaretMove) {
            E->OnCaretMove = CaretThrower();
        } else if (c.Inject == injChange) {
            E->OnChange = [thrower = CaretThrower(), onChange](rtl::TObject* Sender) {
                if (onChange) onChange(Sender);
                thrower(Sender);
            };
        } else {
            Conversions = 0;
            E->OnStyleConversion = [this](TCustomRodoVudaEdit*, Integer StyleNo, Integer, bool, Integer& NewStyleNo) {
                NewStyleNo = StyleNo == 0 ? 1 : StyleNo;
                if (++Conversions == 2 && Armed) {
                    Armed = false;
                    Thrown = true;
                    throw std::logic_error("injected");
                }
            };
        }
        ASSERT_NO_THROW(c.Edit());
        E->OnCaretMove = nullptr;
        E->OnChange = onChange;
        E->OnStyleConversion = nullptr;
        ASSERT_TRUE(Thrown) << "the failure was not raised";

        // Refused: the document and both lists as they were, a beep.
        EXPECT_EQ(Dump(), before);
        EXPECT_EQ(D()->UndoList->Count(), undoGroups);
        EXPECT_EQ(D()->RedoList->Count(), redoGroups);
        EXPECT_EQ(Beeps, beeps + 1);
        // The layout matches the items.
        for (Integer i = 0; i < D()->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* d = D()->DrawItems->Get(i);
            ASSERT_LT(d->ItemNo, D()->ItemCount());
            ASSERT_LE(d->Offs - 1 + d->TextLength, Integer(D()->GetItemTextW(d->ItemNo).size()));
        }
        // The earlier steps still redo and undo.
        ASSERT_NO_THROW(E->Redo());
        EXPECT_EQ(Dump(), "Xabcdef/0/0 Yghij/0/0");
        ASSERT_NO_THROW(E->Undo());
        ASSERT_NO_THROW(E->Undo());
        EXPECT_EQ(Dump(), "abcdef/0/0 ghij/0/0");
        EXPECT_EQ(E->UndoAction(), rvutNone);
    }
}

// A failed key that would have joined the typed characters before it takes back only its own
// character: the earlier ones stay, and are still one step.
TEST_F(FailedEdit, TypingOnRefusedKeepsTheCharactersTypedBefore) {
    E->Clear();
    E->ClearUndo();
    BuildAndFormat("abcdef/0/0 ghij/0/0");
    Select(0, 2, 0, 2);
    Key(0, u'p');
    Key(0, u'r');
    ASSERT_EQ(Dump(), "aprbcdef/0/0 ghij/0/0");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    {
        rvtest::TUnexpectedErrorModeScope programMode;
        Armed = true;
        Thrown = false;
        E->OnCaretMove = CaretThrower();
        ASSERT_NO_THROW(Key(0, u'q'));
        E->OnCaretMove = nullptr;
    }
    ASSERT_TRUE(Thrown) << "the failure was not raised";
    EXPECT_EQ(Dump(), "aprbcdef/0/0 ghij/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    ASSERT_NO_THROW(E->Undo());
    EXPECT_EQ(Dump(), "abcdef/0/0 ghij/0/0");
    EXPECT_EQ(E->UndoAction(), rvutNone);
}

}  // namespace
