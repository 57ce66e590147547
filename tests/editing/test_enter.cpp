// The Enter key (OnEnterPress_): splitting a paragraph inside a line, empty lines at a line start
// or end, Shift+Enter line breaks, list-marker copies, the styles of the new paragraph (next
// paragraph and text styles), the refusals; each case undone to the original and redone.
#include <string>
#include <utility>

#include "test_enter_fixture.h"

using namespace entertest;

// Documents are written as text/text style/paragraph style, items separated by spaces. A paragraph
// style of -1 continues the current paragraph, "*" is a list marker, "#" a picture and "_" an
// empty text. In the State() dump, [S] marks an item that continues the paragraph, [B] a line
// break, [P] a page break, and the trailing "#1.,2." lists the marker texts.
class EnterTest : public entertest::EnterTestBase {};

TEST_F(EnterTest, EnterAndShiftEnter) {
    struct Row {
        const char* Name;
        std::string Doc;
        // Item index and offset. Offsets in text are 1-based: in "abcd" 1 is before "a", 3 between
        // "b" and "c", 5 after "d". A picture has only 0 (before) and 1 (after).
        std::pair<Integer, Integer> At;
        bool Shift;
        std::string After;
        std::pair<Integer, Integer> CaretAfter;
    };
    // The caret always ends up on the content that follows the break. For example, Enter at {1, 1}
    // in "ab/0/0 cd/1/1" inserts an empty item at index 1 with the styles of "cd"; "cd" moves to
    // index 2, and the caret goes with it to {2, 1}.
    const Row rows[] = {
        {"inside a text item: two paragraphs of the same styles", "abcd/1/1", {0, 3}, false, "ab/1/1 cd/1/1", {1, 1}},
        {"Shift inside a text item: a line break", "abcd/1/1", {0, 3}, true, "ab/1/1 cd/1/1[B]", {1, 1}},
        {"at the end of a paragraph: an empty one after it", "ab/0/0 cd/0/0", {0, 3}, false, "ab/0/0 /0/0 cd/0/0",
            {1, 1}},
        {"Shift at the end of a line: an empty line with a break", "ab/0/0", {0, 3}, true, "ab/0/0 /0/0[B]", {1, 1}},
        {"at the start of a paragraph: an empty one before it", "ab/0/0 cd/1/1", {1, 1}, false,
            "ab/0/0 /1/1 cd/1/1", {2, 1}},
        {"Shift at the start of a paragraph: the line moves down", "ab/0/0 cd/1/1", {1, 1}, true,
            "ab/0/0 /1/1 cd/1/1[B]", {2, 1}},
        {"between two items of a line: the second starts the paragraph", "ab/0/0 cd/1/-1", {1, 1}, false,
            "ab/0/0 cd/1/0", {1, 1}},
        {"Shift between two items: a line break before the second", "ab/0/0 cd/1/-1", {1, 1}, true,
            "ab/0/0 cd/1/0[B]", {1, 1}},
        {"after a picture inside a line", "#0 ab/0/-1", {0, 1}, false, "/-3/0 ab/0/0", {1, 1}},
        {"before a picture inside a line", "ab/0/0 #", {1, 0}, false, "ab/0/0 /-3/0", {1, 0}},
        {"in an empty paragraph", "ab/0/0 _/0/0", {1, 1}, false, "ab/0/0 /0/0 /0/0", {2, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.At.first, r.At.second);
        // Taken after Prepare, so the undo check compares with the document exactly as Enter found
        // it.
        const std::string before = State();
        EXPECT_TRUE(D()->OnEnterPress_(r.Shift, false));
        EXPECT_EQ(State(), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        EXPECT_EQ(Beeps, 0);
        // Enter lays out only the part it changed. The result has to equal a format of the whole
        // document, otherwise drawing and caret movement would work from stale lines.
        ExpectLayoutOfAFullFormat();
        // However many items Enter touches, it must record a single step. The one Undo and one
        // Redo below rely on that.
        ASSERT_EQ(D()->UndoList->Count(), 1);
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutMiscTyping);
        Undo();
        EXPECT_EQ(State(), before);
        Redo();
        EXPECT_EQ(State(), r.After);
    }
}

TEST_F(EnterTest, ListItemsGetACopyOfTheMarker) {
    struct Row {
        const char* Name;
        std::string Doc;
        // Item 0 is the marker, so the text of the first list item is item 1 and {1, 4} is the end
        // of "one".
        std::pair<Integer, Integer> At;
        std::string After;
        std::pair<Integer, Integer> CaretAfter;
    };
    // Enter adds two items here, a copy of the marker and the text after it. From marker 0 and
    // "one" 1 the document becomes marker 0, "one" 1, marker 2, text 3, which is why the caret is
    // at {3, 1} in every row. The marker list at the end shows the renumbering: in the last row
    // "two" goes from 2. to 3.
    const Row rows[] = {
        {"at the end of a list item: a new item, numbering continues", "*/0 one/0/-1", {1, 4},
            "/-11/0 one/0/0[S] /-11/0 /0/0[S] #1.,2.", {3, 1}},
        {"at the start of a list item: an empty item before it", "*/0 one/0/-1", {1, 1},
            "/-11/0 /0/0[S] /-11/0 one/0/0[S] #1.,2.", {3, 1}},
        {"inside a list item", "*/0 onetwo/0/-1", {1, 4}, "/-11/0 one/0/0[S] /-11/0 two/0/0[S] #1.,2.", {3, 1}},
        {"between two items of a list item", "*/0 one/0/-1 two/1/-1", {2, 1},
            "/-11/0 one/0/0[S] /-11/0 two/1/0[S] #1.,2.", {3, 1}},
        {"the items after it are renumbered", "*/0 one/0/-1 */0 two/0/-1", {1, 4},
            "/-11/0 one/0/0[S] /-11/0 /0/0[S] /-11/0 two/0/0[S] #1.,2.,3.", {3, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.At.first, r.At.second);
        const std::string before = State();
        EXPECT_TRUE(D()->OnEnterPress_(false, false));
        EXPECT_EQ(State(), r.After);
        EXPECT_EQ(Caret(), r.CaretAfter);
        ExpectLayoutOfAFullFormat();
        // The marker copy, the new text and the renumbering of later items all belong to one step,
        // so one Undo restores the old numbers as well.
        ASSERT_EQ(D()->UndoList->Count(), 1);
        Undo();
        EXPECT_EQ(State(), before);
        Redo();
        EXPECT_EQ(State(), r.After);
    }
}

TEST_F(EnterTest, TheCopiedMarkerContinuesTheNumbering) {
    E->Clear();
    // A delete-protected marker that starts the numbering at 5.
    auto* first = new TRVMarkerItemInfo(D(), ListNo, 0, 5, true);
    first->DeleteProtect = true;
    first->ParaNo = 0;
    // The marker is added by hand instead of through the "*" notation, because the test needs its
    // own start value and protection. AddMarkerInList then registers item 0 with the list
    // numbering.
    D()->AddItem(u"", first);
    D()->AddMarkerInList(0);
    // The -1 makes "one" continue the marker's paragraph, so it becomes item 1 and the caret below
    // stands at its end.
    Build("one/0/-1");
    Format();
    SetCaret(1, 4);
    ASSERT_TRUE(D()->OnEnterPress_(false, false));
    // Enter leaves marker 0, "one" 1, the copied marker 2 and the new empty text 3.
    auto* copy = dynamic_cast<TRVMarkerItemInfo*>(D()->GetItem(2));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ListNo, ListNo);
    // A copy that also reset the numbering would show 5. again; with Reset off it counts on to 6.
    // The protection is not copied either, so only the original marker stays protected.
    EXPECT_FALSE(copy->Reset);
    EXPECT_FALSE(copy->DeleteProtect);
    EXPECT_EQ(State(), "/-11/0 one/0/0[S] /-11/0 /0/0[S] #5.,6.");
}

// Enter in an empty list item takes the marker away (Backspace, its own step) and then adds a
// paragraph after it (a second step).
TEST_F(EnterTest, EnterInAnEmptyListItemEndsTheList) {
    // Items: marker 0, "one" 1, marker 2, empty text 3, with the caret in the empty text.
    Prepare("*/0 one/0/-1 */0 _/0/-1", 3, 1);
    const std::string before = State();
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    EXPECT_EQ(State(), "/-11/0 one/0/0[S] /0/0 /0/0 #1.");
    // The caret has the same numbers as before but is in another item. Removing marker 2 moves the
    // empty text to index 2, and the added paragraph becomes item 3.
    EXPECT_EQ(Caret(), std::make_pair(3, 1));
    ASSERT_EQ(D()->UndoList->Count(), 2);
    Undo();
    // The first Undo takes back only the added paragraph. The marker is still gone, and it returns
    // with the second Undo.
    EXPECT_EQ(State(), "/-11/0 one/0/0[S] /0/0 #1.");
    Undo();
    EXPECT_EQ(State(), before);
    Redo();
    Redo();
    EXPECT_EQ(State(), "/-11/0 one/0/0[S] /0/0 /0/0 #1.");
}

TEST_F(EnterTest, ShiftEnterInAnEmptyListItemIsALineBreak) {
    Prepare("*/0 _/0/-1", 1, 1);
    EXPECT_TRUE(D()->OnEnterPress_(true, false));
    // With Shift the rule for empty list items does not apply: the marker stays and the new line
    // after the break gets no marker of its own, so there is one step instead of two.
    EXPECT_EQ(State(), "/-11/0 /0/0[S] /0/0[B] #1.");
    EXPECT_EQ(D()->UndoList->Count(), 1);
}

TEST_F(EnterTest, TheStylesThatFollowAHeading) {
    // Paragraph style 1 is followed by 2, text style 1 by 3.
    Style->ParaStyles()->GetItem(1)->SetNextParaNo(2);
    Style->TextStyles()->GetItem(1)->SetNextStyleNo(3);
    Prepare("Head/1/1", 0, 5);
    // The following text style is worked out from the current text style, so the caret must have
    // picked up style 1 for the next checks to mean anything.
    ASSERT_EQ(D()->CurTextStyleNo(), 1);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // The empty item already carries the following styles, and the current styles agree with it.
    // That is why the character typed below lands in the same item and gives "x/3/2" instead of
    // starting another item.
    EXPECT_EQ(State(), "Head/1/1 /3/2");
    EXPECT_EQ(D()->CurParaStyleNo(), 2);
    EXPECT_EQ(D()->CurTextStyleNo(), 3);
    Char x = u'x';
    D()->KeyPress(x);
    EXPECT_EQ(State(), "Head/1/1 x/3/2");
    // At the start of the heading, and with Shift, the styles stay.
    Prepare("Head/1/1", 0, 1);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // The empty item goes before the heading and copies its styles; the next styles apply only to
    // what follows the heading.
    EXPECT_EQ(State(), "/1/1 Head/1/1");
    Prepare("Head/1/1", 0, 5);
    EXPECT_TRUE(D()->OnEnterPress_(true, false));
    // A line break stays in the same paragraph, so paragraph style 1 is kept. The text style still
    // moves on to 3, because the caret was at the end of the line.
    EXPECT_EQ(State(), "Head/1/1 /3/1[B]");
    // Splitting keeps the paragraph's style.
    Prepare("Head/1/1", 0, 3);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    EXPECT_EQ(State(), "He/1/1 ad/1/1");
}

TEST_F(EnterTest, NextStylesWithoutTheirNextStyleOrOutsideTheSheet) {
    // 99 lies outside both style sheets. The lookup must check the range before it returns the
    // number, as an item with such a style would point at nothing.
    Style->ParaStyles()->GetItem(1)->SetNextParaNo(99);
    Style->TextStyles()->GetItem(1)->SetNextStyleNo(99);
    E->Clear();
    // The text style lookup works relative to the current style, so it is fixed at 1 first. Asking
    // for -1, 1 or 2 then gives 1 each time.
    D()->SetCurTextStyleNo(1);
    EXPECT_EQ(D()->GetNextParaNo(1), 1) << "a next style outside the sheet counts as none";
    EXPECT_EQ(D()->GetNextStyleNo(1, 1, true), 1);
    EXPECT_EQ(D()->GetNextStyleNo(-1, 1, true), 1) << "-1 means the current text style";
    EXPECT_EQ(D()->GetNextStyleNo(2, 1, true), 1) << "another style than the current one: the current one";
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->GetItem(2)->SetOptions(readOnly);
    // Following a read-only paragraph with its own style would make the new paragraph read-only
    // too, and nothing could be typed in it.
    EXPECT_EQ(D()->GetNextParaNo(2), 0) << "a read-only paragraph is followed by style 0";
}

TEST_F(EnterTest, Refusals) {
    TRVParaOptions noReturns, readOnly;
    noReturns.Include(rvpaoDoNotWantReturns);
    readOnly.Include(rvpaoReadOnly);
    // Each restriction sits on its own style number: paragraph style 1 wants no returns, 2 is
    // read-only, text style 2 is modify-protected, 3 may not start a paragraph. The style numbers
    // in a row's document therefore choose the rule being tested.
    Style->ParaStyles()->GetItem(1)->SetOptions(noReturns);
    Style->ParaStyles()->GetItem(2)->SetOptions(readOnly);
    TRVProtectOptions modify, paraStart;
    modify.Include(rvprModifyProtect);
    paraStart.Include(rvprParaStartProtect);
    Style->TextStyles()->GetItem(2)->SetProtection(modify);
    Style->TextStyles()->GetItem(3)->SetProtection(paraStart);
    struct Row {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
        bool Shift;
    };
    const Row rows[] = {
        {"a paragraph that wants no returns", "abcd/0/1", {0, 5}, false},
        {"inside a read-only paragraph", "abcd/0/2", {0, 3}, false},
        {"Shift in a read-only paragraph, even at its end", "abcd/0/2", {0, 5}, true},
        {"a read-only paragraph at a line start that is not its start", "ab/0/2 cd/0/2[B]", {1, 1}, false},
        {"splitting a modify-protected item", "abcd/2/0", {0, 3}, false},
        {"an item that may not start a paragraph (split)", "abcd/3/0", {0, 3}, false},
        {"an item that may not start a paragraph (before it)", "ab/0/0 cd/3/-1", {1, 1}, false},
        {"an item that may not start a paragraph (at the line end)", "abcd/3/0", {0, 5}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.At.first, r.At.second);
        // This row needs a line start that is not a paragraph start. It is built as two
        // paragraphs, and item 1 is then turned into a line of the first one after a break. The
        // layout made by Prepare no longer fits after that, hence the second Format and a new
        // caret.
        if (r.Doc == "ab/0/2 cd/0/2[B]") {
            Prepare("ab/0/2 cd/0/2", 1, 1);
            D()->GetItem(1)->SetSameAsPrev(true);
            D()->GetItem(1)->SetBR(true);
            Format();
            SetCaret(1, 1);
        }
        const std::string before = State();
        EXPECT_FALSE(D()->OnEnterPress_(r.Shift, false));
        EXPECT_EQ(State(), before);
        // A refusal is signalled by exactly one beep. Together with the unchanged dump and the
        // empty undo list it shows that the check comes before any editing.
        EXPECT_EQ(Beeps, 1);
        EXPECT_EQ(D()->UndoList->Count(), 0) << "nothing recorded";
    }
}

TEST_F(EnterTest, ReadOnlyParagraphsTakeNewParagraphsAtTheirEdges) {
    TRVParaOptions readOnly;
    readOnly.Include(rvpaoReadOnly);
    Style->ParaStyles()->GetItem(2)->SetOptions(readOnly);
    // At the end: the new paragraph gets style 0.
    Prepare("abcd/0/2", 0, 5);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // Style 2 is not passed on, since a new read-only paragraph would be of no use. Inside the
    // text the same paragraph refuses Enter; only its edges accept it.
    EXPECT_EQ(State(), "abcd/0/2 /0/0");
    // At the start too.
    Prepare("abcd/0/2", 0, 1);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // The empty paragraph with style 0 goes before the text, and "abcd" keeps its read-only style
    // 2.
    EXPECT_EQ(State(), "/0/0 abcd/0/2");
    EXPECT_EQ(Beeps, 0);
}

TEST_F(EnterTest, AtTheEndOfAModifyProtectedItemTheNewItemGetsStyleZero) {
    TRVProtectOptions modify;
    modify.Include(rvprModifyProtect);
    Style->TextStyles()->GetItem(2)->SetProtection(modify);
    Prepare("abcd/2/0", 0, 5);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // Nothing inside the protected item changes, so Enter is allowed at its end, while splitting
    // the same item at offset 3 is refused. The new item takes text style 0 and not the protected
    // style 2.
    EXPECT_EQ(State(), "abcd/2/0 /0/0");
}

TEST_F(EnterTest, TheNewItemTakesTheTagOfAnItemOfItsStyle) {
    Prepare("ab/0/0", 0, 3);
    // Tag and hint are set directly on the item after Prepare, as the document notation used here
    // has no place for them.
    D()->GetItem(0)->Tag = u"t";
    D()->GetItem(0)->Hint = u"h";
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    EXPECT_EQ(State(), "ab/0/0[T=t] /0/0[T=t]");
    // The dump shows the tag but not the hint, so the hint is checked separately.
    EXPECT_EQ(Narrow(D()->GetItem(1)->Hint), "h");
}

TEST_F(EnterTest, AtTheStartTheCheckpointMovesToTheNewItem) {
    Prepare("ab/0/0", 0, 1);
    // The checkpoint is attached after the document is built, so the document is formatted again
    // and the caret set again before the state is recorded.
    D()->SetCheckpointInfo(0, TRVTag(), u"cp", false);
    Format();
    SetCaret(0, 1);
    const std::string before = State();
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    // The checkpoint moves from "ab" to the empty item now at index 0, so it still marks the start
    // of the old position. Undo has to hand it back to "ab", not just delete the new item.
    EXPECT_EQ(State(), "/0/0[C=cp] ab/0/0 cp=1");
    Undo();
    EXPECT_EQ(State(), before);
}

TEST_F(EnterTest, AWrappedLineSplitsInsideItsText) {
    // 400 wide, 10 per character: the text wraps; the caret at the start of the second line is
    // inside the item, so Enter splits there.
    const std::u16string word(30, u'a');
    E->Clear();
    // 30 letters, a space and 30 letters make 61 characters, or 610 units, against a width of 400,
    // so the line breaks after the space.
    D()->AddNL(word + u" " + word, 0, 0);
    Format();
    // Without a wrapped line the test would pass without touching its subject, so the wrap is
    // checked first.
    ASSERT_GT(D()->DrawItems->Count(), 1);
    // The first word and the space take up 31 characters, so offset 32 is just before the second
    // word. The space stays with the first paragraph.
    SetCaret(0, 32);
    EXPECT_TRUE(D()->OnEnterPress_(false, false));
    EXPECT_EQ(D()->ItemCount(), 2);
    EXPECT_EQ(D()->GetItemText(0), word + u" ");
    EXPECT_EQ(D()->GetItemText(1), word);
    // The new item starts a real paragraph; it is not merely the next line of the old one.
    EXPECT_FALSE(D()->GetItem(1)->SameAsPrev());
}

TEST_F(EnterTest, APageBreakInAListItemKeepsTheMarkers) {
    Prepare("*/0 abcd/0/-1", 1, 3);
    D()->InsertPageBreak();
    // The paragraph now starts with the copied marker, so the page break flag sits on the marker
    // and not on "cd".
    EXPECT_EQ(State(), "/-11/0 ab/0/0[S] /-11/0[P] cd/0/0[S] #1.,2.");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    // The split made by Enter and the page break are recorded as one step under the page break's
    // own type, not as typing. A group count of 0 shows that the undo group was closed again.
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutInsertPageBreak);
    EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
    Undo();
    EXPECT_EQ(State(), "/-11/0 abcd/0/0[S] #1.");
}

TEST_F(EnterTest, APageBreakWhereEnterIsRefusedChangesNothing) {
    TRVParaOptions noReturns;
    noReturns.Include(rvpaoDoNotWantReturns);
    Style->ParaStyles()->GetItem(1)->SetOptions(noReturns);
    Prepare("abcd/0/1", 0, 3);
    D()->InsertPageBreak();
    EXPECT_EQ(State(), "abcd/0/1");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    // The group must also be closed when the split is refused and nothing is recorded; a count
    // above 0 would leave it open for later edits.
    EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
    EXPECT_EQ(Beeps, 1);
}

TEST_F(EnterTest, NextStylesFromStyleTemplates) {
    TRVStyleTemplateCollection* templates = Style->StyleTemplates();
    TRVStyleTemplate* normal = templates->Add();
    normal->SetName(u"Body");
    TRVStyleTemplate* heading = templates->Add();
    heading->SetName(u"Title");
    // Title is followed by Body, and Body has no next template. The test uses both ends of this
    // chain.
    heading->SetNextId(normal->Id());
    // Paragraph style 1 and text styles 1 and 2 all belong to Title; text style 2 is a hyperlink
    // as well. Text styles 1 and 2 thus differ in the link, which decides the cases inside a
    // paragraph.
    Style->ParaStyles()->GetItem(1)->SetStyleTemplateId(heading->Id());
    Style->TextStyles()->GetItem(1)->SetParaStyleTemplateId(heading->Id());
    Style->TextStyles()->GetItem(2)->SetJump(true);
    Style->TextStyles()->GetItem(2)->SetParaStyleTemplateId(heading->Id());
    E->Clear();
    D()->GetRootProperties()->UseStyleTemplates = true;

    // The paragraph after a heading takes the next template, in a style that is found or added.
    const Integer paraCount = Style->ParaStyles()->Count();
    // The result is a style number, not a template id. It may be a style just added to the sheet,
    // so the range is checked against the count after the call.
    const Integer next = D()->GetNextParaNo(1);
    ASSERT_GE(next, 0);
    ASSERT_LT(next, Style->ParaStyles()->Count());
    EXPECT_EQ(Style->ParaStyles()->GetItem(next)->StyleTemplateId(), normal->Id());
    EXPECT_EQ(D()->GetNextParaNo(1), next) << "the second time the style is found";
    // One call may add at most one style, and the repeated call must add none; otherwise the sheet
    // would grow with every Enter.
    EXPECT_LE(Style->ParaStyles()->Count(), paraCount + 1);
    // A template without a next one: the same style.
    Style->ParaStyles()->GetItem(3)->SetStyleTemplateId(normal->Id());
    EXPECT_EQ(D()->GetNextParaNo(3), 3);

    // Text at a new paragraph follows the next paragraph template.
    const Integer text = D()->GetNextStyleNo(1, 1, true);
    ASSERT_GE(text, 0);
    ASSERT_LT(text, Style->TextStyles()->Count());
    // The text style must belong to the same template as the new paragraph. The repeated call
    // below has to find this style again and not create another.
    EXPECT_EQ(Style->TextStyles()->GetItem(text)->ParaStyleTemplateId(), normal->Id());
    EXPECT_EQ(D()->GetNextStyleNo(1, 1, true), text);
    // Inside a paragraph only a hyperlink is followed by another style, without the link.
    EXPECT_EQ(D()->GetNextStyleNo(1, 1, false), 1);
    const Integer afterLink = D()->GetNextStyleNo(2, 1, false);
    ASSERT_GE(afterLink, 0);
    ASSERT_LT(afterLink, Style->TextStyles()->Count());
    EXPECT_NE(afterLink, 2);
    EXPECT_FALSE(Style->TextStyles()->GetItem(afterLink)->Jump());
    // Only the link is dropped: the style after it still belongs to Title, because the caret has
    // not left the heading.
    EXPECT_EQ(Style->TextStyles()->GetItem(afterLink)->ParaStyleTemplateId(), heading->Id());
}

// Every caret position of a few mixed documents, Enter and Shift+Enter: the partial layout is
// a full format's, undo gives the document back (to the RVF bytes), redo the result again.
TEST_F(EnterTest, EveryCaretPositionUndoesAndRedoes) {
    const char* docs[] = {
        "abc/0/0 de/1/-1 #",
        "*/0 one/0/-1 two/1/-1 */0 _/0/-1 x/0/0",
        "ab/0/0 _/0/0 #2 cd/1/-1",
        "*/1 a/0/-1 # b/2/-1",
    };
    for (const char* doc : docs) {
        for (bool shift : {false, true}) {
            // This first build only supplies the item count. The count is kept in a constant
            // because Enter adds items to the document.
            Prepare(doc, 0, 0);
            int changes = 0;
            const Integer count = D()->ItemCount();
            for (Integer i = 0; i < count; ++i) {
                for (Integer o = D()->GetOffsBeforeItem(i); o <= D()->GetOffsAfterItem(i); ++o) {
                    SCOPED_TRACE(std::string(doc) + " at " + std::to_string(i) + ":" + std::to_string(o) +
                                 (shift ? " shift" : ""));
                    // Each position starts from a fresh document, so the edits and undo steps of
                    // the previous one cannot affect the counts checked below.
                    Prepare(doc, 0, 0);
                    if (D()->GetItem(i)->StyleNo == rvsListMarker) continue;
                    SetCaret(i, o);
                    const std::string before = State(), rvf = Rvf();
                    const bool changed = D()->OnEnterPress_(shift, false);
                    const std::string after = State();
                    // The return value must tell the truth in both directions: true with an
                    // unchanged document is as wrong as false with a changed one.
                    EXPECT_EQ(changed, after != before);
                    ExpectLayoutOfAFullFormat();
                    if (!changed) {
                        EXPECT_EQ(D()->UndoList->Count(), 0);
                        continue;
                    }
                    ++changes;
                    // The empty list item's rule makes two steps.
                    const Integer steps = D()->UndoList->Count();
                    ASSERT_GE(steps, 1);
                    for (Integer k = 0; k < steps; ++k) Undo();
                    EXPECT_EQ(State(), before);
                    // The RVF output is compared as well, so a property that the short dump leaves
                    // out cannot be lost unnoticed in undo.
                    EXPECT_EQ(Rvf(), rvf) << "RVF after undo";
                    for (Integer k = 0; k < steps; ++k) Redo();
                    EXPECT_EQ(State(), after);
                }
            }
            // Refused positions skip the undo checks, so at least four real changes per document
            // and mode are required to keep the test from passing on refusals.
            EXPECT_GT(changes, 3) << doc;
        }
    }
}

TEST_F(EnterTest, StickingNeighboursStayTogether) {
    // The added style gets index 4, which leaves styles 0 to 3 as the fixture made them.
    Style->TextStyles()->Add();
    TRVProtectOptions sticking;
    sticking.Include(rvprSticking);
    Style->TextStyles()->GetItem(4)->SetProtection(sticking);
    struct Row {
        const char* Name;
        std::string Doc;
        std::pair<Integer, Integer> At;
        bool Refused;
    };
    // The rule concerns the border between two sticking items: nothing may separate them, neither
    // a split nor an empty paragraph. {0, 3} and {1, 1} are the two sides of the same border, and
    // both are refused. Inside one item there is no such border, so "abcd" can be split.
    const Row rows[] = {
        {"before the second of two sticking items", "ab/4/0 cd/4/-1", {1, 1}, true},
        {"after the first of two sticking items", "ab/4/0 cd/4/-1 #", {0, 3}, true},
        {"at the end of a line whose last item sticks to the next paragraph", "ab/4/0 cd/4/0", {0, 3}, true},
        {"at the start of a line whose item sticks to the previous paragraph", "ab/4/0 cd/4/0", {1, 1}, true},
        {"inside a sticking item", "abcd/4/0", {0, 3}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc, r.At.first, r.At.second);
        const std::string before = State();
        EXPECT_EQ(D()->OnEnterPress_(false, false), !r.Refused);
        EXPECT_EQ(State() == before, r.Refused);
        EXPECT_EQ(Beeps, r.Refused ? 1 : 0);
    }
}
