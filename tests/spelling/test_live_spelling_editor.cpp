// Live spelling in a real editor: the change gate pauses the thread, typing and deleting move
// and drop marks, the thread checks the changed words again, and rvlspOnChange starts it.
#include "SpellTestUtil.h"

#include <sstream>
#include "editing/EditorControlTestUtil.h"
#include "layout/fmxRVLayoutCheck.h"

using namespace spelltest;

namespace {

class LiveSpellingEditorTest : public editortest::EditorControlTest {
protected:
    void TearDown() override {
        if (E) E->ClearLiveSpellingResults();
        EditorControlTest::TearDown();
    }
    // One paragraph of text in style 0, formatted, with the spelling handler set.
    void Prepare(const char16_t* Text) {
        D()->AddNL(Text, 0, 0);
        Format();
        E->RootEvents()->OnSpellingCheck = Words.Handler();
    }
    void Key(Word AKey, char16_t AChar = 0) { E->KeyDown(AKey, AChar, {}); }
    void Type(const std::u16string& Text) {
        for (char16_t c : Text) Key(0, c);
    }
    TMisspelt Words{{u"helo", u"wrld", u"wrl"}};
    TThreadClassScope ThreadClass;
};

}  // namespace

TEST_F(LiveSpellingEditorTest, TypingACorrectionRemovesTheMarkAndATypedMisspellingGetsOne) {
    Prepare(u"helo world");
    E->StartLiveSpelling();
    EXPECT_EQ(WaitMarks(D(), "0:helo"), "0:helo");
    ASSERT_TRUE(WaitChecked(E.get()));

    Caret(0, 4);  // "hel|o"
    Type(u"l");
    EXPECT_EQ(Dump(), "hello world/0/0");
    EXPECT_EQ(Marks(D()), "") << "the touched mark goes at once";
    const int asked = Words.Asked();
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_GT(Words.Asked(), asked) << "the item was checked again";
    EXPECT_EQ(Marks(D()), "");

    // A new misspelt word at the end: checked once the caret leaves it.
    Caret(0, 12);
    Type(u" wrld");
    Key(fmx::vkLeft);
    EXPECT_EQ(WaitMarks(D(), "0:wrld"), "0:wrld");
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_EQ(Marks(D()), "0:wrld") << "no mark twice";
}

TEST_F(LiveSpellingEditorTest, BackspaceInsideAMarkedWordChecksItAgain) {
    Prepare(u"helo wrld ok");
    E->StartLiveSpelling();
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrld"), "0:helo 0:wrld");
    ASSERT_TRUE(WaitChecked(E.get()));
    Caret(0, 10);  // after "wrld"
    Key(fmx::vkBack);
    EXPECT_EQ(Dump(), "helo wrl ok/0/0");
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:wrl"), "0:helo 0:wrl");
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_EQ(Marks(D()), "0:helo 0:wrl");
}

TEST_F(LiveSpellingEditorTest, FirstChangeStartsLiveSpellingInOnChangeMode) {
    Prepare(u"helo world");
    EXPECT_EQ(E->LiveSpellingMode(), rvlspOnChange);
    EXPECT_EQ(E->WordEnumThread(), nullptr);
    Caret(0, 11);
    Type(u"!");
    ASSERT_NE(E->WordEnumThread(), nullptr);
    EXPECT_EQ(WaitMarks(D(), "0:helo"), "0:helo");

    // In manual mode nothing starts by itself.
    E->ClearLiveSpellingResults();
    E->SetLiveSpellingMode(rvlspManualStart);
    Type(u"!");
    EXPECT_EQ(E->WordEnumThread(), nullptr);
}

TEST_F(LiveSpellingEditorTest, TypingWhileTheThreadWalksALongDocument) {
    for (int i = 0; i < 200; ++i) D()->AddNL(u"helo world wrld and more words here", 0, 0);
    Format();
    E->RootEvents()->OnSpellingCheck = Words.Handler();
    E->StartLiveSpelling();
    // Edits in the middle of the walk, each at the start of "world": every change pauses the
    // thread before the document changes.
    for (int i = 0; i < 20; ++i) {
        Caret(i * 7, 6);
        Type(u"x");
        rvtest::PumpUntil([] { return false; }, 2);
    }
    ASSERT_TRUE(WaitChecked(E.get(), 30000));
    // Every item carries its two marks, at the right words.
    for (Integer i = 0; i < D()->ItemCount(); ++i) {
        ASSERT_NE(D()->GetItem(i)->WordPaintList, nullptr) << i;
        EXPECT_EQ(D()->GetItem(i)->WordPaintList->Count(), 2) << i << " " << Narrow(D()->GetItemTextW(i));
    }
    const std::string marks = Marks(D());
    EXPECT_EQ(marks.find('?'), std::string::npos) << "a mark outside its item's text";
    EXPECT_EQ(marks.find(":world"), std::string::npos);
    EXPECT_EQ(marks.find(":xworld"), std::string::npos);
}

TEST_F(LiveSpellingEditorTest, DestroyingTheEditorWhileTheThreadRuns) {
    for (int i = 0; i < 300; ++i) D()->AddNL(u"helo world wrld", 0, 0);
    Format();
    E->RootEvents()->OnSpellingCheck = Words.Handler();
    E->StartLiveSpelling();
    // The walk has begun when the editor goes.
    ASSERT_TRUE(rvtest::PumpUntil([this] { return Words.Asked() > 0; }, 10000));
    ASSERT_NE(E->WordEnumThread(), nullptr);
    E->SetTempCanvas(nullptr);
    E.reset();  // finishes the thread; nothing hangs or is read after it was freed
    // The thread has ended with the editor: no word is asked for afterwards.
    const int asked = Words.Asked();
    rvtest::PumpUntil([] { return false; }, 50);
    EXPECT_EQ(Words.Asked(), asked);
}

TEST_F(LiveSpellingEditorTest, AChangeThatIsNotTypingChecksAChangedWordAgain) {
    Words.Set({u"helo", u"worxld"});
    Prepare(u"helo world");
    E->StartLiveSpelling();
    EXPECT_EQ(WaitMarks(D(), "0:helo"), "0:helo");
    ASSERT_TRUE(WaitChecked(E.get()));
    Caret(0, 9);  // "wor|ld": an unmarked word changes
    Type(u"x");
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_TRUE(E->WordEnumThread()->HasModifiedWord);
    EXPECT_EQ(Marks(D()), "0:helo") << "the word being typed is not checked yet";
    // An insertion that is not a keystroke goes through the gate as a change of the item.
    Caret(0, 1);
    E->InsertText(u"a ");
    EXPECT_EQ(Dump(), "a helo worxld/0/0");
    EXPECT_EQ(WaitMarks(D(), "0:helo 0:worxld"), "0:helo 0:worxld");
    EXPECT_FALSE(E->WordEnumThread()->HasModifiedWord);
}

// An edit that adds a line moves the draw items after it and renumbers the later items' first
// draw items lazily, when they are next handed out. The walk reads items far below the edit; it
// must leave that work pending there (or every later keystroke that adds a line would redo it
// up to the walk's place), and still mark every item.
TEST_F(LiveSpellingEditorTest, TheWalkLeavesTheMoveBelowAnEditPending) {
    for (int i = 0; i < 300; ++i) D()->AddNL(u"helo world wrld", 0, 0);
    Format();
    // The layout check of the test build reads every draw item after each pass, which would do
    // the pending work itself: it is off here.
    struct TRestoreCheck {
        bool On = RVLayoutCheckOn();
        ~TRestoreCheck() { RVSetLayoutCheck(On); }
    } restore;
    RVSetLayoutCheck(false);
    E->RootEvents()->OnSpellingCheck = Words.Handler();
    struct TEditRow {
        const char* Name;
        Integer ItemNo;
        const char16_t* Typed;  // at the item's end, long enough to add a line
    };
    // The first edit starts live spelling (rvlspOnChange): the whole walk comes after it. The
    // second comes when everything is checked: the walk checks the item again and passes over
    // the rest.
    const TEditRow rows[] = {
        {"before the first walk", 1, u" and more words to wrap the line wrld "},
        {"after the walk", 3, u" another long run of words wrld to wrap "},
    };
    for (const TEditRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Caret(r.ItemNo, 16);
        Type(r.Typed);
        const Integer items = D()->Items()->PendingShiftFrom(), lines = D()->DrawItems->PendingShiftFrom();
        ASSERT_LT(items, D()->ItemCount()) << "the edit left no renumbering pending";
        ASSERT_LT(lines, D()->DrawItems->Count()) << "the edit left no move pending";
        ASSERT_TRUE(WaitChecked(E.get(), 30000));
        // The items and lines shown (or near) may have been brought up to date for repainting
        // their marks; most of the document stays pending.
        EXPECT_LT(D()->Items()->PendingShiftFrom(), D()->ItemCount() / 2);
        EXPECT_LT(D()->DrawItems->PendingShiftFrom(), D()->DrawItems->Count() / 2);
    }
    std::string expected;
    for (Integer i = 0; i < D()->ItemCount(); ++i) {
        const std::string n = std::to_string(i);
        expected += (i ? " " : "") + n + ":helo " + n + ":wrld";
        if (i == 1 || i == 3) expected += " " + n + ":wrld";
    }
    EXPECT_EQ(Marks(D()), expected);
}

// A keystroke that touches a checked word sends the walk back to the typed item; once that is
// checked, the walk goes on from where it was. What changed meanwhile beyond the typed item is
// still checked: typing ahead of the walk, and a change that is not typing.
TEST_F(LiveSpellingEditorTest, AfterAKeystrokeSentItBackTheWalkStillChecksLaterChanges) {
    for (int i = 0; i < 300; ++i) D()->AddNL(u"helo world wrld", 0, 0);
    Format();
    E->RootEvents()->OnSpellingCheck = Words.Handler();
    E->StartLiveSpelling();
    ASSERT_TRUE(WaitChecked(E.get(), 30000));
    struct TRow {
        const char* Name;
        Integer Later;  // the item changed after the keystroke, before the walk runs again
        bool NewParagraph;  // by Enter at its start (not typing), else by typing at its end
    };
    const TRow rows[] = {{"typing ahead of the walk", 200, false}, {"a new paragraph", 100, true}};
    for (const TRow& r : rows) {
        SCOPED_TRACE(r.Name);
        Caret(5, D()->GetItemTextW(5).size() + 1);
        Type(u" wrld ");  // the space after a word: the walk goes back to item 5
        if (r.NewParagraph) {
            Caret(r.Later, 1);
            Type(u"helo wrld");
            Key(fmx::vkReturn);
        } else {
            Caret(r.Later, 16);
            Type(u" helo ");
        }
        ASSERT_TRUE(WaitChecked(E.get(), 30000));
    }
    // Every "helo" and "wrld" of every item is marked, and nothing else.
    std::string expected;
    for (Integer i = 0; i < D()->ItemCount(); ++i) {
        std::istringstream words(Narrow(D()->GetItemTextW(i)));
        for (std::string w; words >> w;)
            if (w == "helo" || w == "wrld") expected += (expected.empty() ? "" : " ") + std::to_string(i) + ":" + w;
    }
    EXPECT_EQ(Marks(D()), expected);
}
