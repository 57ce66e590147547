// The editor control's events through real edits of the editing core, read-only mode, the undo
// limit, AssignEvents, the caret and the posted messages.
#include <gtest/gtest.h>

#include <vector>

#include "EditorControlTestUtil.h"

namespace editortest {
namespace {

// Types one character at the caret through the core (the path of a key press).
void Type(TRVEditRVData* D, char16_t C) {
    // The character goes straight to the data, past the control's own key handling, so these tests
    // cover the core and its hooks into the control.
    Char k = C;
    D->KeyPress(k);
}

TEST_F(EditorControlTest, TypingThroughTheCoreMarksModifiedAndRaisesOnChange) {
    BuildAndFormat("abc/0/0");
    // Offset 2 is after "a" (1 is before it), so the character lands between a and b.
    Caret(0, 2);
    Type(D(), u'x');
    EXPECT_EQ(Dump(), "axbc/0/0");
    EXPECT_TRUE(E->Modified());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(ChangeSender, E.get());
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(Beeps, 0);
}

// Every refusal of the gate: a beep, no change, no undo step, no change notification (the
// allowed key for comparison).
TEST_F(EditorControlTest, RefusedEditsBeepAndChangeNothing) {
    struct Case {
        const char* Name;
        bool ReadOnly, Refuse;
    };
    for (const Case& c : {Case{"read-only", true, false}, Case{"OnChanging refuses", false, true}}) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        BuildAndFormat("abc/0/0");
        // Between b and c: a Backspace let through would leave "ac", as
        // AllowedBackspaceChangesAndRecords shows.
        Caret(0, 3);
        E->SetReadOnly(c.ReadOnly);
        if (c.Refuse) E->OnChanging = [](TCustomRodoVudaEdit*, bool& CanEdit) { CanEdit = false; };
        // Backspace asks the gate before it changes anything.
        D()->OnBackSpacePress_(false, false, false, 0);
        EXPECT_EQ(Dump(), "abc/0/0");
        EXPECT_GE(Beeps, 1);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(Changes, 0);
        EXPECT_FALSE(E->Modified());
    }
}

TEST_F(EditorControlTest, UndoLimitZeroEditsWithoutRecording) {
    BuildAndFormat("abc/0/0");
    E->SetUndoLimit(0);
    EXPECT_EQ(E->UndoLimit(), 0);
    EXPECT_EQ(D()->UndoList->Limit, 0);
    // Offset 4 is the end of the three characters. The caret moves on with each key, so x and y
    // are appended in order.
    Caret(0, 4);
    Type(D(), u'x');
    Type(D(), u'y');
    EXPECT_EQ(Dump(), "abcxy/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutNone);
    // The notification does not depend on undo: two keys give two changes though nothing is
    // recorded.
    EXPECT_EQ(Changes, 2);
    EXPECT_TRUE(E->Modified());
}

TEST_F(EditorControlTest, AllowedBackspaceChangesAndRecords) {
    BuildAndFormat("abc/0/0");
    Caret(0, 3);
    D()->OnBackSpacePress_(false, false, false, 0);
    EXPECT_EQ(Dump(), "ac/0/0");
    EXPECT_EQ(Beeps, 0);
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(ChangeSender, E.get());
    EXPECT_TRUE(E->Modified());
}

// Read-only mode builds the hyperlink list and leaving it clears it, unless rvoNoReadOnlyJumps.
TEST_F(EditorControlTest, ReadOnlyTogglesTheHyperlinkList) {
    Style->TextStyles()->Items(1)->SetJump(true);
    struct Case {
        bool NoReadOnlyJumps;
        bool JumpsWhenReadOnly;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.NoReadOnlyJumps ? "rvoNoReadOnlyJumps" : "default");
        TearDown();
        SetUp();
        // The fixture has just been set up again, so style 1 must be marked as a hyperlink anew
        // before the text that uses it is built.
        Style->TextStyles()->Items(1)->SetJump(true);
        BuildAndFormat("abc/0/0 link/1/-1");
        // Set before the switch to read-only, because the hyperlink list is built by the switch
        // itself.
        if (c.NoReadOnlyJumps) E->SetEditorOptions(TRVEditorOptions{rvoNoReadOnlyJumps});
        EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
        E->SetReadOnly(true);
        EXPECT_TRUE(E->ReadOnly());
        EXPECT_TRUE(E->Caret()->ReadOnly());
        EXPECT_EQ(E->Flags.Contains(rvflUseJumps), c.JumpsWhenReadOnly);
        E->SetReadOnly(false);
        EXPECT_FALSE(E->Caret()->ReadOnly());
        EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
    }
}

TEST_F(EditorControlTest, SetFReadOnlyStoresTheFlagAlone) {
    Style->TextStyles()->Items(1)->SetJump(true);
    BuildAndFormat("abc/0/0 link/1/-1");
    // The same document as in the test above, but this setter skips what SetReadOnly does besides
    // storing the value: no hyperlink list is built and the caret is not told.
    E->SetFReadOnly(true);
    EXPECT_TRUE(E->ReadOnly());
    EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
    EXPECT_FALSE(E->Caret()->ReadOnly());
}

TEST_F(EditorControlTest, AssignEventsCopiesAllButOnChangeAndOnCaretGetOut) {
    // Two bare editors without a document are enough, since only handlers are copied. The copies
    // write to the same list as the originals, so calling them through target shows which handler
    // arrived in which event.
    TTestRodoVudaEdit source;
    std::vector<std::string> calls;
    source.OnChange = [&](rtl::TObject*) { calls.push_back("change"); };
    source.OnCaretGetOut = [&](TCustomRodoVudaEdit*, TRVGetOutDirection) { calls.push_back("getout"); };
    source.OnCaretMove = [&](rtl::TObject*) { calls.push_back("caretmove"); };
    source.OnChanging = [&](TCustomRodoVudaEdit*, bool&) { calls.push_back("changing"); };
    source.OnDeleting = [&](TCustomRodoVudaEdit*, bool&) { calls.push_back("deleting"); };
    source.OnCurTextStyleChanged = [&](rtl::TObject*) { calls.push_back("curtext"); };
    TTestRodoVudaEdit target;
    target.AssignEvents(&source);
    EXPECT_FALSE(target.OnChange);
    EXPECT_FALSE(target.OnCaretGetOut);
    // ASSERT instead of EXPECT, because the handlers are called below and an empty one must not
    // be.
    ASSERT_TRUE(target.OnCaretMove);
    ASSERT_TRUE(target.OnChanging);
    ASSERT_TRUE(target.OnDeleting);
    ASSERT_TRUE(target.OnCurTextStyleChanged);
    target.OnCaretMove(&target);
    bool b = true;
    target.OnChanging(&target, b);
    target.OnDeleting(&target, b);
    target.OnCurTextStyleChanged(&target);
    EXPECT_EQ(calls, (std::vector<std::string>{"caretmove", "changing", "deleting", "curtext"}));
}

TEST_F(EditorControlTest, CaretMoveEventsCarryTheRootEditorUnlessLocked) {
    BuildAndFormat("abc/0/0");
    int moves = 0, handlerMoves = 0;
    rtl::TObject* sender = nullptr;
    E->OnCaretMove = [&](rtl::TObject* Sender) {
        ++moves;
        sender = Sender;
    };
    rtl::TComponent listener;
    E->RegisterCaretMoveHandler(&listener, [&](rtl::TObject*) { ++handlerMoves; });
    Caret(0, 2);
    // How many moves one caret placement reports is left open; the event and the registered
    // handler must only agree on the number.
    EXPECT_GE(moves, 1);
    EXPECT_EQ(moves, handlerMoves);
    EXPECT_EQ(sender, E.get());
    const int before = moves;
    D()->RootEditEvents()->LockOnCaretMove();
    Caret(0, 1);
    D()->RootEditEvents()->UnlockOnCaretMove();
    // Counted after the unlock, so a move made under the lock is dropped for good and not reported
    // late.
    EXPECT_EQ(moves, before);
    E->UnregisterCaretMoveHandler(&listener);
}

TEST_F(EditorControlTest, ItemTextEditReachesTheEventWithTheRootEditor) {
    BuildAndFormat("abc/0/0");
    rtl::TObject* sender = nullptr;
    TCustomRVData* data = nullptr;
    E->OnItemTextEdit = [&](TCustomRodoVudaEdit* Sender, const TRVUnicodeString& OldText, TCustomRVData* RVData,
                            Integer ItemNo, TRVTag& NewTag, Integer& NewStyleNo) {
        sender = Sender;
        data = RVData;
        EXPECT_EQ(OldText, u"old");
        EXPECT_EQ(ItemNo, 0);
        EXPECT_EQ(NewStyleNo, 0);
        // The tag is a reference to the caller's variable: the value set here comes back to the
        // caller below as "t".
        NewTag = u"t";
    };
    TRVTag tag;
    Integer styleNo = 0;
    // The old text is whatever the caller passes ("old", while the item holds "abc"), and the
    // result tells whether a handler was there to ask: true here, false once it is removed.
    EXPECT_TRUE(D()->EditorItemTextEdit(u"old", 0, tag, styleNo));
    EXPECT_EQ(sender, E.get());
    EXPECT_EQ(data, D());
    EXPECT_EQ(tag, u"t");
    E->OnItemTextEdit = nullptr;
    EXPECT_FALSE(D()->EditorItemTextEdit(u"old", 0, tag, styleNo));
}

TEST_F(EditorControlTest, CaretSettingsAreCopiedIntoTheOwnedCaret) {
    TRVCaret* owned = E->Caret();
    TRVCaret other;
    other.AssignDefaultColor(0xFF102030u);
    other.SetReadOnly(true);
    other.SetVisible(false);
    // The settings are copied, so a caret that lives only in this test can be handed over. The
    // editor's caret must stay the same object, since the data refers to it too.
    E->SetCaret(&other);
    EXPECT_EQ(E->Caret(), owned);
    EXPECT_EQ(owned->DefaultColor(), 0xFF102030u);
    EXPECT_EQ(owned->Color(), 0xFF102030u);
    EXPECT_TRUE(owned->ReadOnly());
    EXPECT_FALSE(owned->Visible());
    // Null does not remove the owned caret.
    E->SetCaret(nullptr);
    EXPECT_EQ(E->Caret(), owned);
}

// The data shows and hides the editor's own caret, not one of its own.
TEST_F(EditorControlTest, DataShowsAndHidesTheOwnedCaret) {
    BuildAndFormat("abc/0/0");
    E->ShowCaret();
    EXPECT_TRUE(E->Caret()->Shown());
    E->HideCaret();
    EXPECT_FALSE(E->Caret()->Shown());
    EXPECT_EQ(D()->Caret(), E->Caret());
}

TEST_F(EditorControlTest, CaretColourIsBlackAndInvertedInDarkMode) {
    E->ApplyStyleLookup();
    EXPECT_EQ(E->Caret()->DefaultColor(), 0xFF000000u);
    E->SetDarkMode(true);
    EXPECT_EQ(E->Caret()->DefaultColor(), RVInvertColorLightness(0xFF000000u));
    // The root properties keep the plain colour and only the caret gets the inverted one, so
    // leaving dark mode gives exact black again.
    EXPECT_EQ(D()->RootEditProperties()->DefaultCaretColor, 0xFF000000u);
    E->SetDarkMode(false);
    EXPECT_EQ(E->Caret()->DefaultColor(), 0xFF000000u);
}

TEST_F(EditorControlTest, RootEditPropertiesBackTheirProperties) {
    E->SetDefaultPictureVAlign(rvvaMiddle);
    E->SetKeyboardType(vktURL);
    // The one setter of the three whose value does not stick: both the root property and the
    // getter still say false below.
    E->SetCheckSpelling(true);
    EXPECT_EQ(D()->RootEditProperties()->DefaultPictureVAlign, rvvaMiddle);
    EXPECT_EQ(D()->RootEditProperties()->KeyboardType, vktURL);
    // No spell-checker service is registered: spell checking stays off (test_editor_menu.cpp).
    EXPECT_FALSE(D()->RootEditProperties()->CheckSpelling);
    EXPECT_EQ(E->DefaultPictureVAlign(), rvvaMiddle);
    EXPECT_EQ(E->KeyboardType(), vktURL);
    EXPECT_FALSE(E->CheckSpelling());
}

// A message posted to a destroyed editor never reaches it.
TEST_F(EditorControlTest, PostedTextServiceMessageIsDeliveredAndDroppedWithTheEditor) {
    RVPostMessage(E.get(), 1044, 0, 0, false);
    EXPECT_TRUE(PumpMessages());
    // Still waiting in the queue when TearDown destroys the editor, so the next pump meets a
    // message whose target is gone.
    RVPostMessage(E.get(), 1037, 0, 0, false);
    TearDown();
    EXPECT_TRUE(PumpMessages());
    // The test framework tears the fixture down once more after the body, so it has to be set up
    // again.
    SetUp();
}

}  // namespace
}  // namespace editortest
