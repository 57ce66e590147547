// Applying text styles to the selection (ApplyStyleConversion_): splitting text items at the
// selection bounds, split-protected items, merging of runs that became equal, the selection and
// its direction afterwards, the current text style without a selection, read-only editors, the
// invalid-selection state, and every change undone and redone.
#include "test_styles_fixture.h"

using namespace stylestest;

namespace {

// A checkpoint named Name on item ItemNo (not recorded).
void AddCheckpoint(TRVEditRVData* D, Integer ItemNo, const char16_t* Name) {
    auto* cp = new TRVCPInfo();
    cp->Name = Name;
    D->Do_AddCP(ItemNo, cp);
}

}  // namespace

// ---------------------------------------------------------------- one text item

TEST_F(StylesTest, ATextStyleOnTheMiddleOfAWordMakesThreeItemsAndUndoesToOne) {
    // Text offsets count caret positions from 1, so in "abcdef" offset 3 lies before "c" and
    // offset 5 after "d". The position after the last character of a text item is its length plus
    // 1.
    Build("abcdef/0/0");
    Format();
    Select(0, 3, 0, 5);
    ASSERT_EQ(SelText(), "cd");
    // Emptied after formatting and selecting, so that the comparison of the whole log below sees
    // nothing but what the conversion caused.
    D()->Log.clear();
    EXPECT_TRUE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/0[S] ef/0/0[S]");
    EXPECT_EQ(SelText(), "cd") << "the same characters stay selected";
    // The start is given as the end of "ab" (0:3) and not as the beginning of "cd" (1:1). Both
    // name the same place in the text, but code that compares item numbers must expect the earlier
    // item here.
    EXPECT_EQ(Sel(), "0:3-1:3");
    EXPECT_EQ(CaretPos(), "1:3") << "the caret at the selection end";
    EXPECT_EQ(D()->CurTextStyleNo(), 1);
    // The handler is asked for the current text style first and for the text item second. The item
    // is asked about once, although three items come out of it.
    EXPECT_EQ(E->Calls, (std::vector<std::string>{"0 0 1 cur", "0 0 1 text"}));
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutStyleNo);
    EXPECT_FALSE(D()->State.Contains(rvstInvalidSelection));
    EXPECT_TRUE(D()->InvalidSelectionSeen) << "set while the paragraphs were formatted";
    EXPECT_EQ(D()->Log, std::vector<std::string>{"formatparas"}) << "the paragraphs only";
    Undo();
    EXPECT_EQ(Dump(D()), "abcdef/0/0");
    Redo();
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/0[S] ef/0/0[S]");
}

// Each row selects a part of the same six letters. A selection bound cuts the item only when it
// lies inside it: "head" and "tail" give one cut, "middle" gives two and "whole" none. The item
// "next" follows in a paragraph of its own, to show that items after the split stay as they were.
TEST_F(StylesTest, OneTextItemIsSplitWhereTheSelectionEnds) {
    struct Row {
        const char* Name;
        Integer SO, EO;
        const char* After;
        const char* Sel;
        const char* Text;
    };
    // After leaves out the trailing "next/0/1", which the checks append. In "tail" the selection 3
    // to 7 covers "cdef" and becomes 0:3-1:5: it starts at the end of "ab" and ends behind the
    // fourth letter of the new item 1.
    const Row rows[] = {
        {"head", 1, 3, "ab/1/0 cdef/0/0[S]", "0:1-0:3", "ab"},
        {"tail", 3, 7, "ab/0/0 cdef/1/0[S]", "0:3-1:5", "cdef"},
        {"whole", 1, 7, "abcdef/1/0", "0:1-0:7", "abcdef"},
        {"middle", 2, 6, "a/0/0 bcde/1/0[S] f/0/0[S]", "0:2-1:5", "bcde"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Build adds to what the document already holds, so each row has to start from an empty
        // one.
        E->Clear();
        Build("abcdef/0/0 next/0/1");
        Format();
        Select(0, r.SO, 0, r.EO);
        EXPECT_TRUE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
        EXPECT_EQ(Dump(D()), std::string(r.After) + " next/0/1");
        EXPECT_EQ(Sel(), r.Sel);
        EXPECT_EQ(SelText(), r.Text);
        Undo();
        EXPECT_EQ(Dump(D()), "abcdef/0/0 next/0/1");
        Redo();
        EXPECT_EQ(Dump(D()), std::string(r.After) + " next/0/1");
    }
}

TEST_F(StylesTest, TheSplitKeepsTheLineStartCheckpointAndTagWhereTheyBelong) {
    // The item starts a paragraph with a page break and carries a checkpoint and a tag: the part
    // at the line start takes the flags and the checkpoint, every part keeps the tag.
    Build("first/0/0 abcdef/0/1");
    D()->GetItem(1)->SetPageBreakBefore(true);
    D()->GetItem(1)->Tag = u"t";
    AddCheckpoint(D(), 1, u"cp");
    Format();
    // The document is built once for the whole table, and every row must bring it back to this
    // text.
    const std::string before = Dump(D());
    ASSERT_EQ(before, "first/0/0 abcdef/0/1[PT=tC=cp] cp=1");
    struct Row {
        const char* Name;
        Integer SO, EO;
        bool ClearTag;
        const char* After;
    };
    // With ClearTag only the converted part loses the tag. In "head, tag cleared" that is "ab",
    // which still keeps the page break and the checkpoint because it stands at the line start,
    // while "cdef" keeps the tag. In "middle, tag cleared" the converted "bc" is left with no more
    // than the mark of an item continuing its line.
    const Row rows[] = {
        {"head", 1, 3, false, "first/0/0 ab/1/1[PT=tC=cp] cdef/0/1[ST=t] cp=1"},
        {"middle", 2, 4, false, "first/0/0 a/0/1[PT=tC=cp] bc/1/1[ST=t] def/0/1[ST=t] cp=1"},
        {"tail", 4, 7, false, "first/0/0 abc/0/1[PT=tC=cp] def/1/1[ST=t] cp=1"},
        {"head, tag cleared", 1, 3, true, "first/0/0 ab/1/1[PC=cp] cdef/0/1[ST=t] cp=1"},
        {"middle, tag cleared", 2, 4, true, "first/0/0 a/0/1[PT=tC=cp] bc/1/1[S] def/0/1[ST=t] cp=1"},
        {"whole, tag cleared", 1, 7, true, "first/0/0 abcdef/1/1[PC=cp] cp=1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        D()->ClearTagOnStyleApp = r.ClearTag;
        Select(1, r.SO, 1, r.EO);
        EXPECT_TRUE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
        EXPECT_EQ(Dump(D()), r.After);
        Undo();
        EXPECT_EQ(Dump(D()), before);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
        // A second undo after the redo leaves the document unconverted for the next row. The
        // ASSERT ends the test if that fails, since the later rows would start from the wrong
        // text.
        Undo();
        ASSERT_EQ(Dump(D()), before);
    }
}

TEST_F(StylesTest, SplitProtectedTextChangesWholeOrNotAtAll) {
    TFontInfo* prot = Style->TextStyles()->Items(2);
    // The option is added to the protections that the style has already, so the others stay in
    // force.
    prot->SetProtection(prot->Protection() + TRVProtectOptions{rvprStyleSplitProtect});
    Build("abcdef/2/0 xyz/0/-1");
    Format();
    // Selects "cdef" of the protected item and "x" of the next one. The first bound may not cut
    // "abcdef", so the item changes as a whole. The second bound cuts "xyz" as usual, and "abcdef"
    // and "x", both in style 1 now, become one item.
    Select(0, 3, 1, 2);
    EXPECT_TRUE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "abcdefx/1/0 yz/0/0[S]") << "the protected first item converted whole, then joined";
    EXPECT_EQ(SelText(), "cdefx") << "the selection keeps its characters";
    Undo();
    // The -1 given to Build only means "continue the line". The item holds the number of its
    // paragraph, so the dump shows 0 together with [S].
    EXPECT_EQ(Dump(D()), "abcdef/2/0 xyz/0/0[S]");
    // A handler that leaves it alone: nothing at all.
    E->Conversion = [](Integer StyleNo, Integer, Integer UserData, bool AppliedToText, Integer& NewStyleNo) {
        NewStyleNo = AppliedToText && StyleNo == 2 ? StyleNo : UserData;
    };
    Format();
    Select(0, 2, 0, 4);
    EXPECT_FALSE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "abcdef/2/0 xyz/0/0[S]");
    EXPECT_EQ(Sel(), "0:2-0:4");
}

// ---------------------------------------------------------------- several items

TEST_F(StylesTest, SeveralItemsAreConvertedAndEqualRunsMerge) {
    struct Row {
        const char* Name;
        const char* Doc;
        Integer S, SO, E, EO;
        const char* After;
        const char* Sel;
        const char* Text;
    };
    // In the third row "bc", "def" and "g" all get style 2 and join to "bcdefg", between the
    // remains "a" and "hi". The selection ends at 1:7, after the six letters. In the fourth row
    // "bc" joins the "def" that had style 2 before, so the selection ends inside the joined item,
    // at 1:3.
    const Row rows[] = {
        {"two neighbours become one", "ab/0/0 cd/1/-1", 0, 1, 0, 3, "abcd/1/0", "0:1-0:3", "ab"},
        {"two whole neighbours become one", "ab/0/0 cd/3/-1 ef/0/-1", 0, 1, 1, 3, "abcd/1/0 ef/0/0[S]", "0:1-0:5",
            "abcd"},
        {"the end of one item and the start of the next", "abc/0/0 def/1/-1 ghi/0/-1", 0, 2, 2, 2,
            "a/0/0 bcdefg/2/0[S] hi/0/0[S]", "0:2-1:7", "bcdefg"},
        {"a run equal to the item after it", "abc/0/0 def/2/-1", 0, 2, 0, 4, "a/0/0 bcdef/2/0[S]", "0:2-1:3",
            "bc"},
        {"over a paragraph break nothing merges", "abc/0/0 def/0/1", 0, 2, 1, 3, "a/0/0 bc/2/0[S] de/2/1 f/0/1[S]",
            "0:2-2:3", "bc\r\nde"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        Format();
        const std::string before = Dump(D());
        // The style to apply depends on the row's name: 1 for the two rows that contain
        // "neighbours become one", 2 for the others. Renaming a row can change what it tests.
        const Integer to = std::string(r.Name).find("neighbours become one") != std::string::npos ? 1 : 2;
        Select(r.S, r.SO, r.E, r.EO);
        EXPECT_TRUE(D()->ApplyStyleConversion_(to, rvscTextStyle, true));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Sel(), r.Sel);
        EXPECT_EQ(SelText(), r.Text);
        Undo();
        EXPECT_EQ(Dump(D()), before);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(StylesTest, ABackwardsSelectionStaysBackwards) {
    Build("abcdef/0/0 ghi/0/-1");
    Format();
    Select(1, 2, 0, 3);  // made from right to left: the caret at "ab|"
    ASSERT_EQ(CaretPos(), "0:3");
    EXPECT_TRUE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    // The selected "cdef" and "g" are joined to one item of five letters, which is why the anchor
    // moves from 1:2 to 1:6.
    EXPECT_EQ(Dump(D()), "ab/0/0 cdefg/1/0[S] hi/0/0[S]");
    EXPECT_EQ(Sel(), "1:6-0:3") << "the anchor after the run, the moving end before it";
    EXPECT_EQ(CaretPos(), "0:3");
    EXPECT_EQ(SelText(), "cdefg");
}

TEST_F(StylesTest, NonTextItemsConvertTheirAssociatedTextStyle) {
    // "@0" adds a tab whose associated text style is 0. The dump shows a tab as an empty text with
    // style -12 and leaves out the associated style, so that one is checked separately.
    Build("ab/0/0 @0 cd/0/-1");
    Format();
    Select(0, 1, 2, 3);
    EXPECT_TRUE(D()->ApplyStyleConversion_(3, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "ab/3/0 /-12/0[S] cd/3/0[S]");
    EXPECT_EQ(D()->GetItem(1)->AssociatedTextStyleNo(), 3);
    Undo();
    EXPECT_EQ(D()->GetItem(1)->AssociatedTextStyleNo(), 0) << "recorded with the rest";
    EXPECT_EQ(Dump(D()), "ab/0/0 /-12/0[S] cd/0/0[S]");
    Redo();
    EXPECT_EQ(D()->GetItem(1)->AssociatedTextStyleNo(), 3);
    // A selection that starts after it leaves it alone.
    Undo();
    // Offset 1 of a non-text item is the position behind it, so this selection touches item 1
    // without containing it.
    Select(1, 1, 2, 3);
    EXPECT_TRUE(D()->ApplyStyleConversion_(3, rvscTextStyle, true));
    EXPECT_EQ(D()->GetItem(1)->AssociatedTextStyleNo(), 0);
    EXPECT_EQ(Dump(D()), "ab/0/0 /-12/0[S] cd/3/0[S]");
}

// ---------------------------------------------------------------- without a selection

TEST_F(StylesTest, WithoutASelectionOnlyTheCurrentTextStyleChanges) {
    Build("abcdef/0/0");
    Format();
    Caret(0, 3);
    // Counted after the caret is placed, to be compared with the count after the call: changing
    // the current style must not add an undo step.
    const Integer groups = UndoGroups();
    E->Log.clear();
    // The result tells whether the document changed, so it is false here although the current text
    // style does change.
    EXPECT_FALSE(D()->ApplyStyleConversion_(2, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "abcdef/0/0");
    EXPECT_EQ(D()->CurTextStyleNo(), 2);
    EXPECT_EQ(D()->PrevTextStyleNo(), 0) << "the style it had before";
    EXPECT_EQ(UndoGroups(), groups);
    EXPECT_EQ(E->Calls, std::vector<std::string>{"0 0 2 cur"});
    EXPECT_EQ(E->Log, std::vector<std::string>{"curtext 2"}) << "no change notification";
}

TEST_F(StylesTest, WithoutASelectionAnEmptyItemAtTheCaretChangesToo) {
    Build("abc/0/0 _/0/1");
    Format();
    // An empty text item has the single caret position 1.
    Caret(1, 1);
    E->Log.clear();
    EXPECT_TRUE(D()->ApplyStyleConversion_(2, rvscTextStyle, true));
    EXPECT_EQ(Dump(D()), "abc/0/0 /2/1");
    EXPECT_EQ(D()->CurTextStyleNo(), 2);
    EXPECT_EQ(CaretPos(), "1:1");
    // The notification of the new current style comes last, so the "change" looked for in the next
    // line was logged before it.
    EXPECT_EQ(E->Log.back(), "curtext 2");
    EXPECT_NE(std::find(E->Log.begin(), E->Log.end(), "change"), E->Log.end());
    Undo();
    EXPECT_EQ(Dump(D()), "abc/0/0 /0/1");
    Redo();
    EXPECT_EQ(Dump(D()), "abc/0/0 /2/1");
}

TEST_F(StylesTest, ACurrentStyleThatDoesNotSwitchIsNotRemembered) {
    TFontInfo* sticky = Style->TextStyles()->Items(3);
    sticky->SetProtection(sticky->Protection() + TRVProtectOptions{rvprDoNotAutoSwitch});
    Build("abc/0/0");
    Format();
    Caret(0, 2);
    // Goes from style 0 to 3, and 0 is remembered as the previous style. The next call goes from 3
    // to 1 and would remember 3 if that style did not carry rvprDoNotAutoSwitch.
    D()->ApplyStyleConversion_(3, rvscTextStyle, true);
    ASSERT_EQ(D()->CurTextStyleNo(), 3);
    ASSERT_EQ(D()->PrevTextStyleNo(), 0);
    D()->ApplyStyleConversion_(1, rvscTextStyle, true);
    EXPECT_EQ(D()->CurTextStyleNo(), 1);
    EXPECT_EQ(D()->PrevTextStyleNo(), 0) << "style 3 never becomes the one to fall back on";
}

// ---------------------------------------------------------------- refusals and state

TEST_F(StylesTest, AReadOnlyEditorChangesNothing) {
    Build("abcdef/0/1 _/0/1");
    Format();
    E->ReadOnly = true;
    Select(0, 2, 0, 4);
    const Integer groups = UndoGroups();
    EXPECT_FALSE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    // Called without opening an undo step first, as ApplyPara would do, so the count of undo
    // groups below depends on the refused calls alone.
    EXPECT_FALSE(D()->ApplyParaStyle(2, rvscParaStyle, true, true));
    Caret(1, 1);
    EXPECT_FALSE(D()->ApplyStyleConversion_(1, rvscTextStyle, true)) << "also without a selection";
    EXPECT_EQ(Dump(D()), "abcdef/0/1 /0/1");
    EXPECT_EQ(D()->CurTextStyleNo(), 0);
    EXPECT_EQ(UndoGroups(), groups);
    // One beep for each of the three refused calls, counted by the beeper that the fixture
    // installs in place of the real one.
    EXPECT_EQ(Beeps, 3);
}

TEST_F(StylesTest, TheInvalidSelectionStateIsClearedWhenFormattingFails) {
    Build("abcdef/0/0");
    Format();
    Select(0, 2, 0, 4);
    // NotifyFormatParas notes the invalid-selection state before it raises, so the test can tell
    // that the state was on at that moment and was removed while the exception passed through.
    D()->ThrowInFormatParas = true;
    EXPECT_THROW(D()->ApplyStyleConversion_(1, rvscTextStyle, true), rtl::Exception);
    EXPECT_TRUE(D()->InvalidSelectionSeen);
    EXPECT_FALSE(D()->State.Contains(rvstInvalidSelection));
    D()->ThrowInFormatParas = false;
    // The flag is set by the formatting and stays set. Without this reset the second half would
    // pass on what the first half recorded.
    D()->InvalidSelectionSeen = false;
    // The failed call left off in the middle of formatting, so the document is formatted again
    // before anything is selected in it.
    Format();
    Select(0, 1, 0, 2);
    D()->ThrowInFormatParas = true;
    EXPECT_THROW(D()->ApplyParaStyle(2, rvscParaStyle, false, true), rtl::Exception);
    EXPECT_TRUE(D()->InvalidSelectionSeen);
    EXPECT_FALSE(D()->State.Contains(rvstInvalidSelection));
    D()->ThrowInFormatParas = false;
}

TEST_F(StylesTest, WithoutAHandlerNothingChanges) {
    Build("abcdef/0/0");
    Format();
    E->NoHandler = true;
    Select(0, 2, 0, 4);
    EXPECT_FALSE(D()->ApplyStyleConversion_(1, rvscTextStyle, true));
    // The conversion type matters here: rvscParaStyleConversion asks the handler for the new
    // style, whereas rvscParaStyle would apply the given number without asking.
    EXPECT_FALSE(D()->ApplyParaStyle(1, rvscParaStyleConversion, true, true));
    EXPECT_EQ(Dump(D()), "abcdef/0/0");
    EXPECT_EQ(Sel(), "0:2-0:4");
}
