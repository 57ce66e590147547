// The editor control's structure: construction defaults, the change gate, the change
// notification and the current styles.
#include <gtest/gtest.h>

#include "EditorControlTestUtil.h"

namespace editortest {
namespace {

TEST_F(EditorControlTest, ConstructionDefaults) {
    EXPECT_TRUE(E->Flags.Contains(rvflRootEditor));
    EXPECT_TRUE(E->Flags.Contains(rvflEditor));
    EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
    EXPECT_FALSE(E->Flags.Contains(rvflUseExternalLeading));
    EXPECT_FALSE(E->KeyboardScroll);
    EXPECT_EQ(E->Cursor(), fmx::crIBeam);
    EXPECT_EQ(E->LiveSpellingMode(), rvlspOnChange);
    EXPECT_EQ(E->EditorOptions(), (TRVEditorOptions{rvoCtrlJumps, rvoWantTabs}));
    EXPECT_EQ(E->UndoLimit(), -1);
    EXPECT_EQ(E->AcceptDragDropFormats(),
        (TRVDragDropFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles}));
    // Paste takes one format more than drop: HTML is accepted from the clipboard but not from a
    // drag.
    EXPECT_EQ(E->AcceptPasteFormats(),
        (TRVDragDropFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles, rvddHTML}));
    EXPECT_FALSE(E->ReadOnly());
    EXPECT_FALSE(E->Modified());
    ASSERT_NE(E->Caret(), nullptr);
    EXPECT_EQ(E->Caret()->DefaultColor(), 0xFF000000u);
    EXPECT_TRUE(E->Caret()->Visible());
    EXPECT_FALSE(E->Caret()->ReadOnly());
    EXPECT_TRUE(E->Document()->CheckEquality());
    EXPECT_EQ(E->TopLevelEditor(), E.get());
    EXPECT_EQ(E->RootEditor(), E.get());
    EXPECT_EQ(E->InplaceEdit(), nullptr);
    // The document's caret is the editor's own.
    EXPECT_EQ(D()->Caret(), E->Caret());
}

// The change gate: who refuses, whether OnChanging is asked, and the beep.
TEST_F(EditorControlTest, ChangeGateTable) {
    // The first five flags set up the situation, the last two are the outcome. Allowed and
    // ChangingAsked are separate because OnChanging can be asked and still refuse, while read-only
    // mode, a missing style sheet or a captured mouse refuse without asking it.
    struct Case {
        const char* Name;
        bool ReadOnly, NoStyle, Capture, FromOutside, Refuse;
        bool Allowed, ChangingAsked;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, false, true, true},
        {"read-only", true, false, false, false, false, false, false},
        {"no style sheet", false, true, false, false, false, false, false},
        {"OnChanging refuses", false, false, false, false, true, false, true},
        {"mouse captured", false, false, true, false, false, false, false},
        {"mouse captured, from outside", false, false, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The beep and change counts below are absolute, not differences, so each row needs a
        // fixture made anew.
        TearDown();
        SetUp();
        BuildAndFormat("abc/0/0");
        int asked = 0;
        rtl::TObject* askedSender = nullptr;
        // CanEdit is written only to refuse. The plain row therefore also proves that the editor
        // passes it in as true: a handler that does nothing must not block the change.
        E->OnChanging = [&](TCustomRodoVudaEdit* Sender, bool& CanEdit) {
            ++asked;
            askedSender = Sender;
            if (c.Refuse) CanEdit = false;
        };
        E->SetReadOnly(c.ReadOnly);
        if (c.Capture) D()->FCaptureMouseItem = D()->GetItem(0);
        if (c.NoStyle) E->SetStyle(nullptr);
        const bool allowed = E->BeforeChange(c.FromOutside);
        // The capture ends here, before CanChange is asked. That is why the row "mouse captured"
        // gets false from BeforeChange but true from CanChange.
        D()->FCaptureMouseItem = nullptr;
        EXPECT_EQ(allowed, c.Allowed);
        EXPECT_EQ(asked, c.ChangingAsked ? 1 : 0);
        if (c.ChangingAsked) EXPECT_EQ(askedSender, E.get());
        // A refusal beeps (the sound is the style sheet's, so there is none without one).
        EXPECT_EQ(Beeps, !c.Allowed && !c.NoStyle ? 1 : 0);
        // An outside caller ignores mouse capture (the capture is over by now anyway).
        EXPECT_EQ(E->CanChange(), !c.ReadOnly && !c.NoStyle && !c.Refuse);
        EXPECT_EQ(Dump(), "abc/0/0");
        EXPECT_EQ(Changes, 0);
    }
}

// The core's hooks reach the control: a refused gate stops the data's own edits.
TEST_F(EditorControlTest, DataAsksTheControlsGate) {
    BuildAndFormat("abc/0/0");
    EXPECT_TRUE(D()->EditorBeforeChange(false));
    E->SetReadOnly(true);
    EXPECT_FALSE(D()->EditorBeforeChange(false));
    // False because the default options lack rvoClearTagOnStyleApp. The next call replaces the
    // whole set, and the answer turns true although the editor is still read-only: this hook
    // reports the option, not the gate.
    EXPECT_FALSE(D()->EditorClearTagOnStyleApp());
    E->SetEditorOptions(TRVEditorOptions{rvoClearTagOnStyleApp});
    EXPECT_TRUE(D()->EditorClearTagOnStyleApp());
}

TEST_F(EditorControlTest, ChangeMarksModifiedAndRaisesOnChangeWithThisEditor) {
    BuildAndFormat("abc/0/0");
    int handlerCalls = 0;
    rtl::TObject* handlerSender = nullptr;
    rtl::TComponent listener;
    E->RegisterChangeHandler(&listener, [&](rtl::TObject* Sender) {
        ++handlerCalls;
        handlerSender = Sender;
        // Zero holds for the first Change only; the handler is unregistered before the second one,
        // so the check never meets a later count.
        EXPECT_EQ(Changes, 0) << "handlers run before OnChange";
    });
    E->Change();
    EXPECT_TRUE(E->Modified());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(ChangeSender, E.get());
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(handlerSender, E.get());
    // The listener object is the key of the registration: the same pointer removes the handler,
    // and the second Change then reaches OnChange alone.
    E->UnregisterChangeHandler(&listener);
    E->Change();
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(Changes, 2);
}

TEST_F(EditorControlTest, SameCurTextStyleTwiceFiresOnceUnlessForced) {
    BuildAndFormat("abc/0/0");
    std::vector<rtl::TObject*> senders;
    E->OnCurTextStyleChanged = [&](rtl::TObject* Sender) { senders.push_back(Sender); };
    // The text is in style 0, so the first call is a real change and fires; the second finds the
    // value already set and stays silent.
    E->SetCurTextStyleNo(2);
    E->SetCurTextStyleNo(2);
    EXPECT_EQ(senders.size(), 1u);
    // With this flag the setter fires even for an unchanged value, and one call of the text setter
    // uses the flag up.
    D()->State.Include(rvstForceStyleChangeEvent);
    E->SetCurTextStyleNo(2);
    EXPECT_EQ(senders.size(), 2u);
    EXPECT_FALSE(D()->State.Contains(rvstForceStyleChangeEvent)) << "the text setter removes the flag";
    EXPECT_EQ(E->ActualCurTextStyleNo(), 2);
    EXPECT_EQ(E->CurTextStyleNo(), 2);
    for (rtl::TObject* s : senders) EXPECT_EQ(s, E.get());
}

TEST_F(EditorControlTest, SameCurParaStyleTwiceFiresOnceAndKeepsTheForceFlag) {
    BuildAndFormat("abc/0/0");
    int fired = 0;
    E->OnCurParaStyleChanged = [&](rtl::TObject*) { ++fired; };
    E->SetCurParaStyleNo(1);
    E->SetCurParaStyleNo(1);
    EXPECT_EQ(fired, 1);
    // The flag survives this setter but not the text one, so to force both events the paragraph
    // style must be set first; in the other order an unchanged paragraph style would stay silent.
    D()->State.Include(rvstForceStyleChangeEvent);
    E->SetCurParaStyleNo(1);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(D()->State.Contains(rvstForceStyleChangeEvent)) << "the paragraph setter leaves the flag";
    EXPECT_EQ(E->CurParaStyleNo(), 1);
}

TEST_F(EditorControlTest, TabNavigationOtherThanNoneIsRefused) {
    EXPECT_THROW(E->SetTabNavigation(rvtnTab), ERodoVudaError);
    try {
        E->SetTabNavigation(rvtnTab);
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Not supported in editor");
    }
    EXPECT_EQ(E->TabNavigation(), rvtnNone);
    EXPECT_NO_THROW(E->SetTabNavigation(rvtnNone));
}

}  // namespace
}  // namespace editortest

namespace editortest {
namespace {

TEST_F(EditorControlTest, CaretItemAndTextRoles) {
    EXPECT_FALSE(E->HasText());
    BuildAndFormat("abc/1/0 de/2/-1");
    EXPECT_TRUE(E->HasText());
    // Offsets count from 1, the position before the first character: 2 in "de" is between d and e.
    // Item 1 continues the paragraph of item 0 (para -1) but has a style of its own, 2.
    Caret(1, 2);
    EXPECT_EQ(E->CurItemNo(), 1);
    EXPECT_EQ(E->OffsetInCurItem(), 2);
    EXPECT_EQ(E->CurItemStyle(), 2);
    // Without a selection the selection rectangle is the caret's.
    const fmx::TRectF r = E->GetSelectionRect();
    EXPECT_EQ(r.Bottom - r.Top, E->Caret()->Size().Height());
    // Both start at -1, so the zeros below must have been written by the call. Start is 0 although
    // the caret stands after "abcd": without a selection the method does not report the caret's
    // position.
    Integer start = -1, length = -1;
    E->GetSelectionBounds(start, length);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);
}

TEST_F(EditorControlTest, FocusShowsTheCaret) {
    BuildAndFormat("abc/0/0");
    E->SetFocus();
    ASSERT_TRUE(E->IsFocused());
    EXPECT_TRUE(E->Caret()->Shown());
    EXPECT_EQ(D()->Caret(), E->Caret());
}

}  // namespace
}  // namespace editortest
