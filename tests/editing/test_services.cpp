// Services of the editor data: formatting with the caret kept, reformatting after an edit, the
// change notification, the current item, selection overrides, hyperlinks of an editor, the start
// of a search, the word at the caret, splitting an item and page breaks at the caret (each one
// undo step), live-spelling hooks, the custom caret and the root-only objects.
#include "ServicesTestUtil.h"

using namespace servicestest;

// ---------------------------------------------------------------- formatting

TEST_F(ServicesTest, ClearingAndFormattingLeavesOneEmptyParagraphWithTheCaret) {
    // The document words read text/text style/paragraph style, and Dump writes them back the same
    // way. A paragraph style of -1 makes the item continue the paragraph of the item before it;
    // Dump then shows that paragraph's style and the mark S.
    Build("abc/1/1 def/2/2");
    Format();
    E->Clear();
    EXPECT_TRUE(D()->State.Contains(rvstEditorUnformatted));
    // The current styles chosen while the document is empty decide the item that Format makes:
    // text style 2 and paragraph style 3 give "/2/3", an empty text before the first slash.
    D()->SetCurTextStyleNo(2);
    D()->SetCurParaStyleNo(3);
    Format();
    EXPECT_EQ(Dump(D()), "/2/3");
    // Text offsets count from 1, so 0:1 is the place before the first character, and in an empty
    // item it is both the start and the end.
    EXPECT_EQ(CaretPos(), "0:1");
    EXPECT_EQ(D()->CaretDrawItemNo, 0);
    EXPECT_FALSE(D()->State.Contains(rvstEditorUnformatted));
}

TEST_F(ServicesTest, TheCurrentItemOfAnEmptyEditorIsMadeOnRequest) {
    E->Clear();
    D()->SetCurTextStyleNo(1);
    // No Format comes before this call: asking for the current item is what adds the empty one, in
    // the current text style 1.
    EXPECT_EQ(D()->GetCurItemNo(), 0);
    EXPECT_EQ(Dump(D()), "/1/0");
    EXPECT_EQ(D()->GetOffsetInCurItem(), 1);
}

TEST_F(ServicesTest, FormattingAfterAResizeKeepsTheCaretAtItsCharacter) {
    // 60 characters of 10 wide: two lines at 400, more at 200.
    Build("x/0/0 tail/1/-1");
    // Document words are separated by spaces, so a text that contains spaces is put into the item
    // after Build.
    D()->SetItemTextW(0, u"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff");
    Format();
    // Each group of letters takes nine characters and a space, so the fifth word starts at offset
    // 41 and offset 47 lies inside it. At half the width more lines come before that word.
    Caret(0, 47);
    ASSERT_EQ(CaretPos(), "0:47");
    const Integer before = D()->CaretDrawItemNo;
    E->SetBounds(0, 0, 200, 300);
    // With the first argument true the caret is remembered as item and offset and then looked up
    // in the new layout. CaretDrawItemNo is an index into the laid-out pieces, so it changes
    // although the position 0:47 does not.
    D()->Format_(true, false, false, 0, D()->GetFormatCanvas(), nullptr, false, false, false, false, false);
    EXPECT_EQ(CaretPos(), "0:47");
    EXPECT_NE(D()->CaretDrawItemNo, before) << "the caret moved to another line with its character";
    // A plain format puts the caret at the start and removes the selection.
    D()->SetSelectionBounds(0, 3, 0, 9);
    D()->Format_(false, true, false, 0, D()->GetFormatCanvas(), nullptr, false, false, false, false, false);
    EXPECT_EQ(CaretPos(), "0:1");
    EXPECT_FALSE(D()->SelectionExists(false, false));
}

TEST_F(ServicesTest, FormattingIsRefusedWhileTheCaretVisibilityChanges) {
    Build("abc/0/0");
    Format();
    // Format_ reports a refusal by returning false. This flag blocks it for as long as it is set,
    // so the test has to clear it before trying the next reason for refusal.
    D()->ChangingCaretVisibility = true;
    EXPECT_FALSE(
        D()->Format_(false, true, false, 0, D()->GetFormatCanvas(), nullptr, false, false, false, false, false));
    D()->ChangingCaretVisibility = false;
    // Unlike the flag above, this one is used up by the call it blocks: Format_ returns false and
    // resets it, so a later call is not held back by it.
    D()->AlreadyFormatted = true;
    EXPECT_FALSE(
        D()->Format_(false, true, false, 0, D()->GetFormatCanvas(), nullptr, false, false, false, false, false));
    EXPECT_FALSE(D()->AlreadyFormatted) << "skipped once";
}

TEST_F(ServicesTest, ADocumentOfHiddenItemsGetsAShownParagraph) {
    auto* hidden = Style->TextStyles()->Items(0);
    hidden->SetOptions(hidden->Options() + TRVTextOptions{rvteoHidden});
    // The single item uses style 0, which is now hidden, so formatting would have nothing to show
    // or to hold the caret. Format therefore adds an empty paragraph in text style 1, which is
    // still visible.
    Build("x/0/0");
    Format();
    EXPECT_EQ(Dump(D()), "x/0/0 /1/0");
    // Every text style hidden: nothing can be shown, nothing is added.
    for (Integer i = 0; i < Style->TextStyles()->Count(); ++i) {
        auto* s = Style->TextStyles()->Items(i);
        s->SetOptions(s->Options() + TRVTextOptions{rvteoHidden});
    }
    E->Clear();
    Build("y/0/0");
    Format();
    EXPECT_EQ(Dump(D()), "y/0/0");
}

// ---------------------------------------------------------------- reformatting after an edit

TEST_F(ServicesTest, ReformatKeepsTheCaretAndTheSelection) {
    Build("abc/0/0 def/0/0 ghi/0/0");
    Format();
    Caret(1, 3);
    // The log of D() records which formatting routines ran, while the log of E records what the
    // control was told. Clearing it here keeps the first Format out of the comparison.
    D()->Log.clear();
    // Two characters go into an item of three, which gives the length 5 checked below. The caret
    // keeps its number: it stays at offset 3 and does not shift with the inserted text.
    D()->Do_InsertSubstring(1, 1, u"XY");
    D()->Reformat(false, false, false, 1, true, false);
    EXPECT_EQ(D()->Log, std::vector<std::string>{"formatparas"}) << "the paragraph only";
    EXPECT_EQ(CaretPos(), "1:3");
    EXPECT_EQ(D()->DrawItems->Get(1)->TextLength, 5) << "the paragraph shows the new text";
    // The whole document, and a selection given as item positions (its end is the caret).
    D()->Log.clear();
    // The last four arguments are the selection to restore, as start item and offset, then end
    // item and offset: 0, 2, 1, 3 becomes "0:2-1:3". Item numbers survive a whole reformat,
    // whereas draw item numbers are made anew.
    D()->ReformatEx(true, true, false, 1, true, false, 0, 2, 1, 3);
    EXPECT_EQ(D()->Log, (std::vector<std::string>{"format", "formatparas"}));
    EXPECT_EQ(Sel(), "0:2-1:3");
    EXPECT_EQ(CaretPos(), "1:3");
}

TEST_F(ServicesTest, ItemModifyReformatsTheWholeDocumentOnlyForTheDocumentWidth) {
    struct Row {
        const char* Name;
        const char16_t* NewText;
        std::vector<std::string> Expected;
    };
    // A text as wide as the old one leaves the document width alone, so its paragraph is enough. A
    // word that cannot be broken widens the document, which concerns the layout of the other
    // paragraphs too, so a full format comes first.
    const Row rows[] = {
        {"narrow stays narrow", u"xyz", {"formatparas"}},
        {"an unbreakable word wider than the document", u"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            {"format", "formatparas"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build("abc/0/0 def/0/0");
        Format();
        TRVCoord m = 0;
        // BeginItemModify stores a measure of the item before the change in m, and EndItemModify
        // needs that same value to judge whether the width was affected. The text change must
        // stand between the two calls.
        D()->BeginItemModify(1, m);
        EXPECT_GT(m, 0);
        D()->Do_ChangeText(1, r.NewText, false);
        // Cleared after the text change, so that the log holds just what EndItemModify decided to
        // format.
        D()->Log.clear();
        D()->EndItemModify(1, m);
        EXPECT_EQ(D()->Log, r.Expected);
    }
}

// ---------------------------------------------------------------- change notification

TEST_F(ServicesTest, ChangeNotifies) {
    Build("abc/0/0");
    Format();
    struct Row {
        const char* Name;
        bool KeepTag, Capture, ClearRedo;
        bool TagKept;
        Integer MovedAbove;
        const char* Event;
    };
    const Row rows[] = {
        {"plain", false, false, true, false, -1, "dochange 1"},
        {"keeping the redo list", false, false, false, false, -1, "dochange 0"},
        {"rvstDoNotClearCurTag keeps the tag", true, false, true, true, -1, "dochange 1"},
        {"an item captures the mouse", false, true, true, false, 0, "dochange 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Every row starts with a tag, a remembered horizontal position for vertical caret moves
        // and a LastDIMovedAbove of 0. These differ from their reset values, so a reset by
        // ChangeEx can be seen.
        D()->SetCurTag(u"t", 0);
        D()->SetUpDownMovingX(10);
        D()->LastDIMovedAbove = 0;
        SE()->Modified = false;
        if (r.KeepTag) D()->State.Include(rvstDoNotClearCurTag);
        if (r.Capture) D()->FCaptureMouseItem = D()->GetItem(0);
        E->Log.clear();
        // ChangeEx passes its argument on to the control: "dochange 1" for true and "dochange 0"
        // for false. The remembered horizontal position is dropped in both cases, because an edit
        // can move the text it was measured from.
        D()->ChangeEx(r.ClearRedo);
        // The flag and the captured item belong to the shared editor data, so both are taken back
        // here or they would change the outcome of the next row.
        D()->State.Exclude(rvstDoNotClearCurTag);
        D()->FCaptureMouseItem = nullptr;
        EXPECT_TRUE(SE()->Modified);
        EXPECT_FALSE(D()->UpDownMovingXSet());
        EXPECT_EQ(D()->CurTag() == u"t", r.TagKept);
        // LastDIMovedAbove normally goes back to -1. While an item captures the mouse it keeps the
        // 0 set above.
        EXPECT_EQ(D()->LastDIMovedAbove, r.MovedAbove);
        EXPECT_EQ(E->Log, std::vector<std::string>{r.Event});
    }
    E->Log.clear();
    // Change without an argument acts as ChangeEx(true), so it also tells the control to clear the
    // redo list.
    D()->Change();
    EXPECT_EQ(E->Log, std::vector<std::string>{"dochange 1"});
}

// ---------------------------------------------------------------- current item and selection

TEST_F(ServicesTest, CurrentItemAndSelectionOverrides) {
    Build("abc/0/0 def/0/-1 ghi/0/0");
    Format();
    Caret(1, 2);
    EXPECT_EQ(CaretPos(), "1:2");
    // No selection: the caret is both bounds.
    D()->FSelStartNo = D()->FSelEndNo = -1;
    Integer s = 0, e = 0, so = 0, eo = 0;
    // The out arguments come as both numbers first and then both offsets, and the numbers are draw
    // items. GetSelectionBoundsEx below pairs number with offset and returns document items
    // instead, so the variables are passed in another order.
    D()->GetSelBounds(s, e, so, eo, true);
    EXPECT_EQ(s, D()->CaretDrawItemNo);
    EXPECT_EQ(e, D()->CaretDrawItemNo);
    EXPECT_EQ(so, 2);
    EXPECT_EQ(eo, 2);
    D()->GetSelectionBoundsEx(s, so, e, eo, true);
    EXPECT_EQ(std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo),
        "1:2-1:2");
    D()->GetSelStart(s, so);
    EXPECT_EQ(s, D()->CaretDrawItemNo);
    EXPECT_EQ(so, 2);
    // A partly selected item is the current item wherever the caret is.
    D()->FPartialSelectedItem = D()->GetItem(2);
    // The caret is still in "def" at 1:2, yet the answer is item 2 at offset 1, because the partly
    // selected item takes precedence over the caret.
    EXPECT_EQ(CaretPos(), "2:1");
    D()->FPartialSelectedItem = nullptr;
    // Without a caret.
    D()->CaretDrawItemNo = -1;
    // A caret draw item of -1 means there is no caret, and both the item and the offset are then
    // reported as -1. Code that uses them as indexes has to check for this first.
    EXPECT_EQ(CaretPos(), "-1:-1");
    D()->GetSelStart(s, so);
    EXPECT_EQ(so, -1);
}

TEST_F(ServicesTest, ASelectionChangeMovesTheCaretToTheSelectionEnd) {
    Build("abc/0/0 def/0/0");
    Format();
    // The selection runs backwards, from item 1 to item 0. Its end is where the caret belongs,
    // even though that lies earlier in the document, so the caret is expected at 0:2 and the
    // direction is kept.
    D()->SetSelectionBounds(1, 3, 0, 2);
    E->Log.clear();
    D()->DoOnSelection(false);
    EXPECT_EQ(CaretPos(), "0:2");
    EXPECT_EQ(Sel(), "1:3-0:2");
    ASSERT_FALSE(E->Log.empty());
    EXPECT_EQ(E->Log.front(), "selecting") << "the control is told first";
    E->Log.clear();
    // DoSelect on its own informs the text service and nothing else; moving the caret is left to
    // DoOnSelection.
    D()->DoSelect();
    EXPECT_EQ(E->Log, std::vector<std::string>{"textservice"});
}

TEST_F(ServicesTest, ThePartlySelectedItemNotifiesTheCaretMove) {
    Build("abc/0/0 def/0/0");
    Format();
    E->Log.clear();
    // Setting the partly selected item changes what counts as the current item, so it is reported
    // as a caret move. Setting the same item again is not a change and stays silent.
    D()->SetPartialSelectedItem(D()->GetItem(1));
    EXPECT_TRUE(Logged("caretmove"));
    E->Log.clear();
    D()->SetPartialSelectedItem(D()->GetItem(1));
    EXPECT_FALSE(Logged("caretmove")) << "unchanged";
    E->Log.clear();
    D()->DeselectPartiallySelectedItem(nullptr);
    EXPECT_TRUE(Logged("caretmove"));
    EXPECT_EQ(D()->PartialSelectedItem(), nullptr);
    E->Log.clear();
    D()->DeselectPartiallySelectedItem(nullptr);
    EXPECT_FALSE(Logged("caretmove")) << "nothing was partly selected";
    // Not while the document is being cleared.
    D()->FPartialSelectedItem = D()->GetItem(0);
    // During clearing the reference is still dropped, but without a notification, so the control
    // is not asked to react to a caret in a document that is being emptied.
    D()->State.Include(rvstClearing);
    E->Log.clear();
    D()->DeselectPartiallySelectedItem(nullptr);
    D()->State.Exclude(rvstClearing);
    EXPECT_FALSE(Logged("caretmove"));
    EXPECT_EQ(D()->PartialSelectedItem(), nullptr);
}

// ---------------------------------------------------------------- hyperlinks

TEST_F(ServicesTest, HyperlinksOfAnEditor) {
    // Text style 1 becomes a hyperlink style, which makes items 1 and 3 hyperlinks. BuildJumpsInfo
    // returns their count, 2, and numbers them from 0 in document order.
    Style->TextStyles()->Items(1)->SetJump(true);
    Build("a/0/0 link/1/-1 b/0/-1 other/1/0");
    struct Row {
        const char* Name;
        bool ReadOnly, NoROJumps, IgnoreReadOnly;
        bool Built;
    };
    const Row rows[] = {
        {"editable", false, false, false, true},
        {"read-only keeps its own hyperlinks", true, false, false, false},
        {"read-only, asked anyway", true, false, true, true},
        {"read-only without read-only hyperlinks", true, true, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // The rows share one editor, so the document is formatted in the editable state before the
        // row's own read-only setting is applied.
        SE()->ReadOnly = false;
        Format();
        TRVFlags f = E->Flags;
        f.Exclude(rvflUseJumps);
        E->Flags = f;
        // Both state flags start opposite to what building leaves: rvstJumpsJustBuilt off and
        // rvstDrawHover on. A refused build must leave them as they are, which the checks below
        // can then tell apart from a successful one.
        D()->State.Exclude(rvstJumpsJustBuilt);
        D()->State.Include(rvstDrawHover);
        SE()->ReadOnly = r.ReadOnly;
        SE()->NoROJumps = r.NoROJumps;
        // Building is refused just when the editor is read-only, NoROJumps is off and
        // IgnoreReadOnly is false. The result is then 0 and rvflUseJumps stays off.
        EXPECT_EQ(D()->BuildJumpsInfo(r.IgnoreReadOnly), r.Built ? 2 : 0);
        EXPECT_EQ(E->Flags.Contains(rvflUseJumps), r.Built);
        EXPECT_EQ(D()->State.Contains(rvstJumpsJustBuilt), r.Built);
        EXPECT_EQ(D()->State.Contains(rvstDrawHover), !r.Built);
        if (r.Built) {
            EXPECT_EQ(D()->GetItem(1)->JumpID, 0);
            EXPECT_EQ(D()->GetItem(3)->JumpID, 1);
        }
        // Clearing follows the same rule (IgnoreReadOnly is for building only).
        D()->State.Exclude(rvstJumpsJustBuilt);
        f = E->Flags;
        // Clearing does nothing unless rvflUseJumps is set, so it is switched on by hand, also for
        // the row in which building was refused.
        f.Include(rvflUseJumps);
        E->Flags = f;
        D()->ClearJumpsInfo();
        // There is no IgnoreReadOnly here. In the row "read-only, asked anyway" the hyperlinks are
        // therefore built but not cleared.
        const bool cleared = !(r.ReadOnly && !r.NoROJumps);
        EXPECT_EQ(E->Flags.Contains(rvflUseJumps), !cleared);
        EXPECT_EQ(D()->State.Contains(rvstJumpsJustBuilt), cleared);
    }
    // Nothing while an item captures the mouse; clearing needs active hyperlinks.
    SE()->ReadOnly = false;
    // The captured item wins even over IgnoreReadOnly, which is passed as true here.
    D()->FCaptureMouseItem = D()->GetItem(0);
    EXPECT_EQ(D()->BuildJumpsInfo(true), 0);
    D()->FCaptureMouseItem = nullptr;
    TRVFlags f = E->Flags;
    f.Exclude(rvflUseJumps);
    E->Flags = f;
    D()->State.Exclude(rvstJumpsJustBuilt);
    D()->ClearJumpsInfo();
    EXPECT_FALSE(D()->State.Contains(rvstJumpsJustBuilt));
}

// ---------------------------------------------------------------- search

TEST_F(ServicesTest, TheSearchStartsAtTheCaret) {
    Build("abc/0/0 def/0/-1 ghi/0/0");
    Format();
    struct Row {
        const char* Name;
        Integer ItemNo, Offs;
        bool Down;
        Integer Strt, StrtOffs;
    };
    // The items have three characters each, so offset 4 is the end of an item. Going down, 0:4
    // becomes 1:1; going up, 2:1 becomes 1:4. At the outer ends of the document there is no
    // neighbour and the position stays.
    const Row rows[] = {
        {"down inside an item", 1, 2, true, 1, 2},
        {"down from the end of an item: the next one", 0, 4, true, 1, 1},
        {"down from the end of the last item", 2, 4, true, 2, 4},
        {"up from the start of an item: the end of the previous one", 2, 1, false, 1, 4},
        {"up inside an item", 2, 3, false, 2, 3},
        {"up from the start of the document", 0, 1, false, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Caret(r.ItemNo, r.Offs);
        Integer strt = -1, offs = -1;
        D()->SrchStart(r.Down, false, true, false, strt, offs);
        EXPECT_EQ(strt, r.Strt);
        EXPECT_EQ(offs, r.StrtOffs);
    }
    // From the start: the viewer decides.
    Caret(1, 2);
    Integer strt = -1, offs = -1;
    // The second argument asks for a search from the start, so the caret at 1:2 is ignored and the
    // result is 0:1.
    D()->SrchStart(true, true, false, false, strt, offs);
    EXPECT_EQ(strt, 0);
    EXPECT_EQ(offs, 1);
}

TEST_F(ServicesTest, SearchingDownFromTheEndOfAnItemFindsInTheNextOne) {
    Build("abab/0/0 xab/0/-1");
    Format();
    Caret(0, 5);
    E->Log.clear();
    // The caret stands behind the last character of "abab", so the search begins at 1:1. In "xab"
    // the match covers characters 2 and 3, and its end is the offset after them: 1:2-1:4.
    ASSERT_TRUE(D()->SearchText(true, false, false, false, false, false, false, u"ab"));
    EXPECT_EQ(Sel(), "1:2-1:4");
    EXPECT_EQ(CaretPos(), "1:4");
    EXPECT_TRUE(Logged("checkcurrent")) << "the item being left is checked";
    // Upwards the match is selected from its end to its start: the caret at its start.
    Caret(1, 1);
    // From the start of "xab" the search goes up into the end of "abab", where the last "ab" lies
    // between offsets 3 and 5. The nearer match is taken, not the one at the start of the item.
    ASSERT_TRUE(D()->SearchText(false, false, false, false, false, false, false, u"ab"));
    EXPECT_EQ(Sel(), "0:5-0:3");
    EXPECT_EQ(CaretPos(), "0:3");
}

// ---------------------------------------------------------------- the word at the caret

TEST_F(ServicesTest, TheWordAtTheCaret) {
    Build("x/0/0 pic/0/0");
    D()->SetItemTextW(0, u"ab cd");
    Format();
    struct Row {
        Integer Offs;
        const char* Word;
        Integer Offs1, Offs2;
    };
    // Offset 3 is between "b" and the space and still belongs to "ab"; offset 4 is between the
    // space and "c" and belongs to "cd". The second bound is the offset after the last character,
    // so "ab" is 1 to 3.
    const Row rows[] = {{1, "ab", 1, 3}, {2, "ab", 1, 3}, {3, "ab", 1, 3}, {4, "cd", 4, 6}, {6, "cd", 4, 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Offs);
        Caret(0, r.Offs);
        Integer i1 = -1, o1 = 0, i2 = -1, o2 = 0;
        ASSERT_TRUE(D()->GetCurrentWordBounds(i1, o1, i2, o2));
        EXPECT_EQ(i1, 0);
        EXPECT_EQ(i2, 0);
        EXPECT_EQ(o1, r.Offs1);
        EXPECT_EQ(o2, r.Offs2);
        EXPECT_EQ(Narrow(D()->GetCurrentWord()), r.Word);
    }
    Caret(0, 5);
    D()->SelectCurrentWord();
    EXPECT_EQ(Sel(), "0:4-0:6");
    // A delimiter on both sides: an empty word.
    E->Clear();
    Build("x/0/0");
    D()->SetItemTextW(0, u"a  b");
    Format();
    // Offset 3 lies between the two spaces, so neither side has a letter to extend from.
    Caret(0, 3);
    EXPECT_EQ(Narrow(D()->GetCurrentWord()), "");
}

TEST_F(ServicesTest, ANonTextItemHasNoWord) {
    Build("ab/0/0");
    D()->AddItem(u"", new TRVBreakItemInfo(D()));
    Format();
    // An item that is not text is addressed by offset 0 here, the place before it.
    // GetCurrentWordBounds reports false for it, while GetCurrentWord simply returns an empty
    // string.
    Caret(1, 0);
    Integer i1 = -1, o1 = 0, i2 = -1, o2 = 0;
    EXPECT_FALSE(D()->GetCurrentWordBounds(i1, o1, i2, o2));
    EXPECT_EQ(Narrow(D()->GetCurrentWord()), "");
}

// ---------------------------------------------------------------- splitting at the caret

TEST_F(ServicesTest, SplitAtCaret) {
    struct Row {
        const char* Name;
        std::string Doc;
        Integer ItemNo, Offs;
        bool Result;
        std::string After;  // "" = unchanged, no undo step
        std::string Caret;
    };
    // A split of "abcdef" at offset 3 gives "ab" and "cdef"; both halves keep the styles and the
    // tag, and the second continues the paragraph. The caret stays at the end of the first half,
    // 1:3, and does not go to 2:1. At either end of the item nothing needs splitting, which still
    // counts as success.
    const Row rows[] = {
        {"in the middle of a word", "xy/0/0 abcdef/1/2", 1, 3, true, "xy/0/0 ab/1/2[T=t] cdef/1/2[ST=t]", "1:3"},
        {"a continuing item", "xy/0/0 abcdef/1/-1", 1, 2, true, "xy/0/0 a/1/0[ST=t] bcdef/1/0[ST=t]", "1:2"},
        {"at the start of the item", "abc/1/0", 0, 1, true, "", "0:1"},
        {"at the end of the item", "abc/1/0", 0, 4, true, "", "0:4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        // The tag is set before the reference dump is taken, so undo is also checked to give the
        // tag back to the joined item.
        D()->GetItem(r.ItemNo)->Tag = u"t";
        Format();
        const std::string before = Dump(D());
        Caret(r.ItemNo, r.Offs);
        EXPECT_EQ(D()->SplitAtCaret(), r.Result);
        const std::string after = r.After.empty() ? before : r.After;
        EXPECT_EQ(Dump(D()), after);
        EXPECT_EQ(CaretPos(), r.Caret);
        EXPECT_EQ(D()->UndoList->GroupModeCount, 0) << "group mode off again";
        if (r.After.empty()) {
            EXPECT_EQ(D()->UndoList->Count(), 0);
            continue;
        }
        ASSERT_EQ(D()->UndoList->Count(), 1);
        D()->UndoList->Undo(D());
        EXPECT_EQ(Dump(D()), before);
        D()->RedoList->Redo(D());
        EXPECT_EQ(Dump(D()), after);
    }
}

TEST_F(ServicesTest, SplitAtCaretRefusesAModifyProtectedItem) {
    auto* s = Style->TextStyles()->Items(1);
    s->SetProtection(s->Protection() + TRVProtectOptions{rvprModifyProtect});
    Build("abcdef/1/0");
    Format();
    Caret(0, 3);
    // A refusal beeps once, returns false and leaves the text whole, so a caller must test the
    // result before relying on an item boundary at the caret.
    EXPECT_FALSE(D()->SplitAtCaret());
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Dump(D()), "abcdef/1/0");
}

TEST_F(ServicesTest, SplitAtCaretRestartsLiveSpellingAtTheItem) {
    Build("abcdef/1/0");
    Format();
    Caret(0, 3);
    E->Log.clear();
    ASSERT_TRUE(D()->SplitAtCaret());
    // The recheck names item 0 and offset 1, the start of the split item and not the caret offset
    // 3, since the split may have cut a word that begins before the caret.
    EXPECT_TRUE(Logged("recheck root 0 1"));
}

// ---------------------------------------------------------------- page break at the caret

TEST_F(ServicesTest, InsertPageBreak) {
    struct Row {
        const char* Name;
        std::string Doc;
        Integer BreakOn;  // an existing page break before this item (-1: none)
        Integer ItemNo, Offs;
        std::string After;
        std::string Caret;
    };
    // The mark P stands for a page break before an item. A break can sit just at a paragraph
    // start, so "cd" and the continuing "bb" lose their link to the item before. Where no text
    // follows the caret, or the item already has a break, an empty paragraph is added to carry the
    // new one.
    const Row rows[] = {
        {"inside a text item: split first", "abcd/0/0", -1, 0, 3, "ab/0/0 cd/0/0[P]", "1:1"},
        {"at the start of a paragraph", "aa/0/0 bb/0/0", -1, 1, 1, "aa/0/0 bb/0/0[P]", "1:1"},
        {"at the start of an item that continues a line", "aa/0/0 bb/1/-1", -1, 1, 1, "aa/0/0 bb/1/0[P]", "1:1"},
        {"at the end of the document", "aa/0/0", -1, 0, 3, "aa/0/0 /0/0[P]", "1:1"},
        {"at the very start: the paragraph that holds the caret afterwards", "aa/1/0", -1, 0, 1,
            "/1/0 aa/1/0[P]", "1:1"},
        {"at an existing break: an empty page", "aa/0/0 bb/0/0", 1, 1, 1, "aa/0/0 /0/0[P] bb/0/0[P]", "2:1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build(r.Doc);
        // Set directly on the item before the first dump, so the existing break is part of the
        // starting document and adds no undo step.
        if (r.BreakOn >= 0) D()->GetItem(r.BreakOn)->SetPageBreakBefore(true);
        Format();
        const std::string before = Dump(D());
        Caret(r.ItemNo, r.Offs);
        E->Log.clear();
        D()->InsertPageBreak();
        EXPECT_EQ(Dump(D()), r.After);
        // The partial reformatting left the layout that a full one makes.
        const std::string caret = CaretPos();
        const Integer drawItems = D()->DrawItems->Count();
        // A plain format puts the caret at the start of the document, which is why the caret
        // position was read before this call and is compared afterwards.
        E->Format();
        EXPECT_EQ(D()->DrawItems->Count(), drawItems);
        EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
        EXPECT_TRUE(Logged("dochange 1"));
        EXPECT_EQ(caret, r.Caret);
        ASSERT_EQ(D()->UndoList->Count(), 1) << "one step";
        // The split, the added paragraph and the break are recorded as one group under this type,
        // so a single Undo restores the document even in the row where the text was split first.
        EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutInsertPageBreak);
        D()->UndoList->Undo(D());
        EXPECT_EQ(Dump(D()), before);
        D()->RedoList->Redo(D());
        EXPECT_EQ(Dump(D()), r.After);
    }
}

// ---------------------------------------------------------------- spelling, caret, root

TEST_F(ServicesTest, LiveSpellingHooks) {
    Build("abc/0/0 def/0/0");
    Format();
    E->Log.clear();
    D()->LaterSetBackLiveSpellingTo(1, 2, false);
    D()->BeforeSelectionChange();
    // The numbers in the recheck entry are the item and offset passed in. The order matters: the
    // recheck position reaches the control before the current word is checked.
    EXPECT_EQ(E->Log, (std::vector<std::string>{"recheck root 1 2", "checkcurrent"}));
}

TEST_F(ServicesTest, CustomCaretAndRootObjects) {
    Build("abc/0/0");
    Format();
    // Filled with nines so that the empty result proves MeasureCustomCaret resets the rectangle
    // itself, even when the control supplies no size for a custom caret.
    fmx::TRectF r(9, 9, 9, 9);
    D()->MeasureCustomCaret(r);
    EXPECT_EQ(r, fmx::TRectF()) << "the custom caret rectangle stays empty";
    SE()->MeasureCaret = true;
    D()->MeasureCustomCaret(r);
    EXPECT_EQ(r, fmx::TRectF(1, 2, 3, 4));
    // This editor data is not nested in another one, so it is its own root.
    EXPECT_EQ(D()->RootEditRVData(), D());
    EXPECT_NE(D()->RootEditEvents(), nullptr);
    EXPECT_NE(D()->RootEditProperties(), nullptr);
    EXPECT_TRUE(D()->NotFormatted() == false);
}
