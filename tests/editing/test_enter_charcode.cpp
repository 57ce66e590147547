// Alt+X (ReplaceCharCode): the hexadecimal code before the caret, or a selected code, becomes its
// character, and a character its code, as one undoable insertion; what it refuses (nothing
// convertible, NUL, lone surrogates, code points above U+10FFFF) changes nothing.
#include <string>
#include <utility>

#include "test_enter_fixture.h"

using namespace entertest;

// Each case builds a small document, puts the caret or a selection in it, runs the conversion and
// compares the text with what is expected. Accepted conversions are also undone and redone, so the
// text must survive the round trip. Refusals are compared with a State() dump and with the undo
// and change counters. The last test calls GetCurrentHexNumberOrChar directly to check which text
// before the caret is read and where it is reported. Offsets are one-based and count UTF-16 units,
// so a caret after n units is at n + 1.
class CharCodeTest : public EnterTestBase {
protected:
    std::u16string Text(Integer ItemNo = 0) { return D()->GetItemText(ItemNo); }
};

TEST_F(CharCodeTest, CodeBeforeTheCaretAndBack) {
    struct Row {
        const char* Name;
        std::u16string Doc;  // one text item of style 1
        Integer Offs;        // the caret
        std::u16string After;
        Integer CaretAfter;
    };
    // With seven digits, "0010041", only the last six, "010041", are read: the first 0 stays and
    // U+10041 takes two units, so the caret ends at 4. A single digit counts as a character, so
    // "7" gives 0037, while "ab" is read as the number AB rather than as the letter b.
    const Row rows[] = {
        {"four digits", u"x263A", 6, u"x\u263A", 3},
        {"back to the code", u"x\u263A", 3, u"x263A", 6},
        {"five digits: a surrogate pair", u"1F600", 6, u"\U0001F600", 3},
        {"a surrogate pair back to its code", u"a\U0001F600", 4, u"a1F600", 7},
        {"seven digits: the last six", u"0010041", 8, u"0\U00010041", 4},
        {"two digits after a space", u"x 41", 5, u"x A", 4},
        {"lower-case digits", u"263a", 5, u"\u263A", 2},
        {"one letter to at least four digits", u"xy", 3, u"x0079", 6},
        {"two letters that are digits are a code", u"ab", 3, u"\u00AB", 2},
        {"one digit to its code", u"x 7", 4, u"x 0037", 7},
        {"the caret inside the text", u"263Axy", 5, u"\u263Axy", 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        D()->AddNL(r.Doc, 1, 0);
        Format();
        SetCaret(0, r.Offs);
        // This has to follow SetCaret, because moving the caret can change the current style.
        // Style 0 differs from the item's style 1, so text inserted in the current style would
        // fail the style or item count check below.
        D()->SetCurTextStyleNo(0);
        E->Changes = 0;
        EXPECT_TRUE(D()->ReplaceCharCode());
        EXPECT_EQ(Text(), r.After);
        EXPECT_EQ(D()->ItemCount(), 1);
        EXPECT_EQ(D()->GetItem(0)->StyleNo, 1) << "the text keeps its style";
        EXPECT_EQ(Caret(), std::make_pair(0, r.CaretAfter));
        EXPECT_GT(E->Changes, 0) << "the change is announced";
        // ASSERT rather than EXPECT, because the Undo and Redo below rely on exactly one step
        // being there.
        ASSERT_EQ(D()->UndoList->Count(), 1) << "one undo step";
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutInsert);
        EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
        Undo();
        EXPECT_EQ(Text(), r.Doc);
        EXPECT_EQ(D()->ItemCount(), 1);
        Redo();
        EXPECT_EQ(Text(), r.After);
    }
}

TEST_F(CharCodeTest, SelectedCodes) {
    struct Row {
        const char* Name;
        std::u16string Doc;
        Integer From, To;  // the selection in item 0
        std::u16string After;
    };
    // The selection runs from From up to, but not including, To: 2 to 5 in "a041b" covers "041",
    // which is U+0041, "A".
    const Row rows[] = {
        {"three digits", u"a041b", 2, 5, u"aAb"},
        {"two digits", u"a41b", 2, 4, u"aAb"},
        {"one character", u"a\u263Ab", 2, 3, u"a263Ab"},
        {"a surrogate pair", u"a\U0001F600b", 2, 4, u"a1F600b"},
        {"six digits", u"01F600", 1, 7, u"\U0001F600"},
        {"a backwards selection", u"a041b", 5, 2, u"aAb"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        D()->AddNL(r.Doc, 0, 0);
        Format();
        D()->SetSelectionBounds(0, r.From, 0, r.To);
        D()->DoOnSelection(false);
        EXPECT_TRUE(D()->ReplaceCharCode());
        EXPECT_EQ(Text(), r.After);
        ASSERT_EQ(D()->UndoList->Count(), 1);
        Undo();
        EXPECT_EQ(Text(), r.Doc);
        Redo();
        EXPECT_EQ(Text(), r.After);
    }
}

TEST_F(CharCodeTest, NothingConvertibleChangesNothing) {
    struct Row {
        const char* Name;
        std::string Doc;
        Integer ItemNo, Offs;
        Integer SelFrom = 0, SelTo = 0;  // a selection in item 0 when they differ
    };
    // A selection is taken whole or refused: seven selected digits fail, though with only a caret
    // the last six would be read. In "1234567" those six are 234567, which is above 10FFFF.
    const Row rows[] = {
        {"NUL", "x0000/0/0", 0, 6},
        {"six zeros", "000000/0/0", 0, 7},
        {"a lone high surrogate", "D83D/0/0", 0, 5},
        {"a lone low surrogate", "DE00/0/0", 0, 5},
        {"above the last code point", "110000/0/0", 0, 7},
        {"the last six of seven digits above the last code point", "1234567/0/0", 0, 8},
        {"the caret at the start of the text", "41/0/0", 0, 1},
        {"the caret after a picture", "ab/0/0 #", 1, 1},
        {"a selection of seven digits", "0000041/0/0", 0, 1, 1, 8},
        {"a selection of three characters that are not all digits", "xyz/0/0", 0, 1, 1, 4},
        {"a selection of two characters that are not digits", "xy/0/0", 0, 1, 1, 3},
        {"a selected code of NUL", "00/0/0", 0, 1, 1, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.ItemNo, r.Offs);
        if (r.SelFrom != r.SelTo) {
            D()->SetSelectionBounds(0, r.SelFrom, 0, r.SelTo);
            D()->DoOnSelection(false);
        }
        // Taken after the selection is set. The dump holds items and marker numbers, not the
        // caret, so the two counters below also catch an edit that ends in the same text.
        const std::string before = State();
        EXPECT_FALSE(D()->ReplaceCharCode());
        EXPECT_EQ(State(), before);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(E->Changes, 0);
    }
}

TEST_F(CharCodeTest, ARefusingGateChangesNothing) {
    Prepare("x263A/0/0", 0, 6);
    // Set after Prepare, so that only the conversion meets the closed gate; the code itself is
    // convertible.
    D()->AllowChange = false;
    EXPECT_FALSE(D()->ReplaceCharCode());
    EXPECT_EQ(State(), "x263A/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
}

TEST_F(CharCodeTest, ReadOnlyParagraphRefuses) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->GetItem(1)->SetOptions(readOnly);
    Prepare("x263A/0/1", 0, 6);
    // The result is not checked here, only that the text stays.
    D()->ReplaceCharCode();
    EXPECT_EQ(State(), "x263A/0/1");
}

TEST_F(CharCodeTest, CodeAcrossItems) {
    // The caret at the start of an item inside a line reads the text of the item before it.
    Prepare("x41/1/0 y/0/-1", 1, 1);
    EXPECT_TRUE(D()->ReplaceCharCode());
    // Only "41" in the first item changes, and "A" keeps that item's style 1. The dump writes the
    // continuing item, built with -1, as 0[S].
    EXPECT_EQ(State(), "xA/1/0 y/0/0[S]");
}

TEST_F(CharCodeTest, CurrentHexNumberOrChar) {
    struct Row {
        const char* Name;
        std::string Doc;
        Integer ItemNo, Offs, MaxLength;
        std::string Res;
        Integer ResItemNo, ResOffs;
    };
    // The offset returned is that of the last character read, not the first: "12ab" before caret 7
    // gives 6.
    const Row rows[] = {
        {"digits back to a non-digit", "xy12ab/0/0", 0, 7, 6, "12ab", 0, 6},
        {"at most MaxLength digits", "123456789/0/0", 0, 10, 4, "6789", 0, 9},
        {"a character that is not a digit", "xyz/0/0", 0, 3, 6, "y", 0, 2},
        {"at the item's start", "ab/0/0", 0, 1, 6, "", 0, 0},
        {"a non-text item", "ab/0/0 #", 1, 1, 6, "", 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.ItemNo, r.Offs);
        TRVUnicodeString res;
        Integer itemNo = -1, offs = -1;
        D()->GetCurrentHexNumberOrChar(res, itemNo, offs, r.MaxLength);
        EXPECT_EQ(Narrow(res), r.Res);
        EXPECT_EQ(itemNo, r.ResItemNo);
        // For an empty result the offset is not compared, so ResOffs in those rows has no effect.
        if (!r.Res.empty()) EXPECT_EQ(offs, r.ResOffs);
    }
}
