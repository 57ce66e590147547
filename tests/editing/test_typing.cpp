// Typing (KeyPress): characters written in place into the current text item and recorded as
// typing, so that consecutive keystrokes are one undo step (until the typing is closed); the
// cases that make a new item, the refusals, surrogate pairs and the item-text-edit
// event.
#include <algorithm>

#include "support/RVTestLayoutDump.h"
#include "test_insert_fixture.h"

using namespace inserttest;

namespace {

void Type(TRVEditRVData* D, const std::u16string& Text) {
    for (Char c : Text) D->KeyPress(c);
}

}  // namespace

class TypingTest : public InsertTest {
protected:
    // The document, formatted, with the caret at (ItemNo, Offs) and the current text style.
    void Prepare(const std::string& Doc, Integer ItemNo, Integer Offs, Integer TextStyle = 0) {
        E->Clear();
        Build(Doc);
        Format();
        SetCaret(ItemNo, Offs);
        D()->SetCurTextStyleNo(TextStyle);
    }
};

TEST_F(TypingTest, TypedCharactersAreOneStepUntilTheTypingIsClosed) {
    // Each row: what is typed, "|" where the caret leaves the typed text and comes back
    // (CloseTyping); then the document and caret after each Undo, and after each Redo.
    struct Case {
        const char* Name;
        std::u16string Typed;
        std::vector<std::pair<std::string, Integer>> AfterUndo, AfterRedo;
    };
    const Case rows[] = {
        {"one run", u"abc", {{"/0/0", 1}}, {{"abc/0/0", 4}}},
        {"closed between", u"ab|cd", {{"ab/0/0", 3}, {"/0/0", 1}}, {{"ab/0/0", 3}, {"abcd/0/0", 5}}},
        {"closed twice", u"a|b|c", {{"ab/0/0", 3}, {"a/0/0", 2}, {"/0/0", 1}},
            {{"a/0/0", 2}, {"ab/0/0", 3}, {"abc/0/0", 4}}},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare("_/0/0", 0, 1);
        for (Char c : r.Typed) {
            if (c == u'|')
                D()->UndoList->CloseTyping();
            else
                D()->KeyPress(c);
        }
        ASSERT_EQ(D()->UndoList->Count(), static_cast<Integer>(r.AfterUndo.size()));
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTyping);
        for (const auto& [doc, caret] : r.AfterUndo) {
            Undo();
            EXPECT_EQ(Dump(D()), doc);
            EXPECT_EQ(Caret(), std::make_pair(0, caret));
        }
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(D()->RedoList->Count(), static_cast<Integer>(r.AfterRedo.size()));
        for (const auto& [doc, caret] : r.AfterRedo) {
            Redo();
            EXPECT_EQ(Dump(D()), doc);
            EXPECT_EQ(Caret(), std::make_pair(0, caret));
        }
        EXPECT_EQ(D()->RedoList->Count(), 0);
        // Redone, the runs are the same steps again.
        EXPECT_EQ(D()->UndoList->Count(), static_cast<Integer>(r.AfterUndo.size()));
    }
}

TEST_F(TypingTest, WhereTheCharacterGoes) {
    struct Case {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
        Integer TextStyle;
        std::string After;
        std::pair<Integer, Integer> CaretAfter;
        TRVUndoType Group;
    };
    const Case rows[] = {
        {"between two letters of the current style", "ac/0/0", {0, 2}, 0, "abc/0/0", {0, 3}, rvutTyping},
        {"at the end of another style, into the next item of the current style", "ab/1/0 cd/0/-1", {0, 3}, 0,
            "ab/1/0 bcd/0/0[S]", {1, 2}, rvutTyping},
        {"at the end of another style with no item of the current style: a new item", "ab/1/0", {0, 3}, 0,
            "ab/1/0 b/0/0[S]", {1, 2}, rvutMiscTyping},
        {"inside another style: a new item splitting it", "ac/1/0", {0, 2}, 0, "a/1/0 b/0/0[S] c/1/0[S]", {1, 2},
            rvutMiscTyping},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.At.first, r.At.second, r.TextStyle);
        const std::string before = Dump(D());
        Type(D(), u"b");
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        ASSERT_EQ(D()->UndoList->Count(), 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), r.Group);
        Undo();
        EXPECT_EQ(Dump(D()), before);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(TypingTest, ModifyProtectedText) {
    TRVProtectOptions modify;
    modify.Include(rvprModifyProtect);
    Style->TextStyles()->GetItem(2)->SetProtection(modify);
    // Inside: refused.
    Prepare("abcd/2/0", 0, 3, 2);
    Type(D(), u"x");
    EXPECT_EQ(Dump(D()), "abcd/2/0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    // At its start: a new item before it.
    Prepare("abcd/2/0", 0, 1, 2);
    Type(D(), u"x");
    EXPECT_EQ(Dump(D()), "x/2/0 abcd/2/0[S]");
}

TEST_F(TypingTest, ReadOnlyParagraphRefuses) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->Items(1)->SetOptions(readOnly);
    Prepare("ab/0/1", 0, 2);
    Type(D(), u"x");
    EXPECT_EQ(Dump(D()), "ab/0/1");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(TypingTest, SurrogatePairFromTwoKeyPressesIsOneStep) {
    Prepare("ab/0/0", 0, 2);
    Char hi = 0xD83D, lo = 0xDE00;
    D()->KeyPress(hi);
    EXPECT_EQ(D()->GetItemText(0), u"ab");
    D()->KeyPress(lo);
    EXPECT_EQ(D()->GetItemText(0), u"a\U0001F600b");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(Caret(), std::make_pair(0, 4));
    Undo();
    EXPECT_EQ(D()->GetItemText(0), u"ab");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(TypingTest, ItemTextEditEventThatChangesTheTagMakesAnUndoableStep) {
    Prepare("ab/0/0", 0, 2);
    D()->OnItemTextEdit = [](const TRVUnicodeString& Old, Integer, TRVTag& Tag, Integer&) {
        if (Old == u"ab") Tag = u"e";
    };
    Type(D(), u"x");
    EXPECT_EQ(Dump(D()), "axb/0/0[T=e]");
    EXPECT_EQ(D()->Events, (std::vector<std::string>{"textedit ab 0"}));
    ASSERT_EQ(D()->UndoList->Count(), 1);
    Undo();
    EXPECT_EQ(Dump(D()), "ab/0/0");
    // An event that changes nothing keeps typing merged.
    D()->OnItemTextEdit = [](const TRVUnicodeString&, Integer, TRVTag&, Integer&) {};
    Prepare("ab/0/0", 0, 3);
    Type(D(), u"cd");
    EXPECT_EQ(Dump(D()), "abcd/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutTyping);
}

TEST_F(TypingTest, TypingWithoutAStyleSheetOrWithAPartlySelectedItemBeeps) {
    Prepare("ab/0/0 #", 0, 2);
    D()->FPartialSelectedItem = D()->GetItem(1);
    Type(D(), u"x");
    D()->FPartialSelectedItem = nullptr;
    EXPECT_EQ(Dump(D()), "ab/0/0 /-3/0[S]");
    EXPECT_EQ(D()->UndoList->Count(), 0);
}

TEST_F(TypingTest, AWordLongerThanTheLineReformatsOnlyItsParagraph) {
    // A word of 60 letters (600 wide, the editor 400) in the middle paragraph of three: a key
    // typed into it, and a long word pasted into it, format that paragraph alone (the document
    // keeps its width: a word longer than the line is cut at the line's end) and give the lines
    // a full formatting gives. In a paragraph that does not wrap the line does widen the
    // document: the whole document is formatted.
    const std::string word(60, 'w');
    struct Case {
        const char* Name;
        bool NoWrap;
        Integer Offs;  // the caret in the word
        bool Paste;
    };
    const Case rows[] = {
        {"keys at the word's end", false, 61, false},
        {"keys in the word's middle", false, 30, false},
        {"a long word pasted", false, 61, true},
        {"keys in a paragraph that does not wrap", true, 61, false},
        {"a long word pasted where lines do not wrap", true, 61, true},
    };
    for (const Case& r : rows) {
        SCOPED_TRACE(r.Name);
        Style->ParaStyles()->GetItem(1)->SetOptions(r.NoWrap ? TRVParaOptions{rvpaoNoWrap} : TRVParaOptions{});
        Prepare("first/0/0 " + word + "/0/1 last/0/0", 1, r.Offs);
        const TRVCoord widthBefore = D()->DocumentWidth;
        D()->Log.clear();
        if (r.Paste)
            D()->InsertTextW(std::u16string(70, u'p'), false, false);
        else
            Type(D(), u"abcdefghij");
        const bool formattedWhole = std::count(D()->Log.begin(), D()->Log.end(), "format") > 0;
        EXPECT_EQ(formattedWhole, r.NoWrap);
        if (!r.NoWrap) EXPECT_EQ(D()->DocumentWidth, widthBefore);
        const std::string lines = rvtest::DumpDrawItems(D());
        const TRVCoord width = D()->DocumentWidth;
        Format();
        EXPECT_EQ(lines, rvtest::DumpDrawItems(D())) << "as a full formatting lays it out";
        EXPECT_EQ(width, D()->DocumentWidth);
    }
    Style->ParaStyles()->GetItem(1)->SetOptions(TRVParaOptions{});
}
