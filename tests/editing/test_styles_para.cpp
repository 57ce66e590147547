// Applying paragraph styles (ApplyParaStyle) to the caret's or the selection's displayed
// paragraphs, directly or through the control's conversion, with the smallest reformat; the
// current styles when unused styles are deleted (MarkStylesInUse, AfterDeleteStyles) and the
// style change events.
#include <cstdint>

#include "test_styles_fixture.h"

using namespace stylestest;

// ---------------------------------------------------------------- paragraph styles

TEST_F(StylesTest, AParagraphStyleAtTheCaretChangesTheWholeDisplayedParagraph) {
    // Item 2 starts a paragraph of hidden text: as displayed it belongs to the caret's paragraph.
    TFontInfo* hidden = Style->TextStyles()->Items(3);
    hidden->SetOptions(hidden->Options() + TRVTextOptions{rvteoHidden});
    // "hid" starts a paragraph in style 1, but its text is hidden, so no line break is seen before
    // it. "ef" starts the next visible paragraph, also in style 1, and must keep its style.
    Build("ab/0/0 cd/1/-1 hid/3/1 ef/0/1");
    Format();
    Caret(1, 2);
    // Emptied after the caret is placed, so the "change" found below comes from the paragraph
    // style.
    E->Log.clear();
    EXPECT_TRUE(ApplyPara(2, rvscParaStyle, true, true));
    EXPECT_EQ(Dump(D()), "ab/0/2 cd/1/2[S] hid/3/2 ef/0/1");
    EXPECT_EQ(CaretPos(), "1:2");
    EXPECT_EQ(D()->CurParaStyleNo(), 2);
    EXPECT_NE(std::find(E->Log.begin(), E->Log.end(), "change"), E->Log.end());
    EXPECT_FALSE(D()->State.Contains(rvstInvalidSelection));
    Undo();
    // The undo returns each item to its own former style: "ab" and "cd" to 0, "hid" to 1.
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/0[S] hid/3/1 ef/0/1");
    Redo();
    EXPECT_EQ(Dump(D()), "ab/0/2 cd/1/2[S] hid/3/2 ef/0/1");
}

TEST_F(StylesTest, AParagraphStyleOverASelectionKeepsTheSelection) {
    struct Row {
        const char* Name;
        Integer S, SO, E, EO;
        const char* After;
        const char* Sel;
        const char* Caret;
    };
    // Paragraphs change whole even when the selection covers only a part of them: 0:2 to 1:2
    // selects "b" and "c", yet both paragraphs get style 2. The caret is expected at the moving
    // end of the selection, which for "backwards" is the earlier position.
    const Row rows[] = {
        {"forwards", 0, 2, 1, 2, "ab/0/2 cd/0/2 ef/0/3", "0:2-1:2", "1:2"},
        {"backwards", 1, 2, 0, 2, "ab/0/2 cd/0/2 ef/0/3", "1:2-0:2", "0:2"},
        {"to the end of the last paragraph", 1, 1, 2, 3, "ab/0/0 cd/0/2 ef/0/2", "1:1-2:3", "2:3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        Build("ab/0/0 cd/0/1 ef/0/3");
        Format();
        const std::string before = Dump(D());
        Select(r.S, r.SO, r.E, r.EO);
        // Selecting may log changes of the current styles, so the log is emptied afterwards.
        E->Log.clear();
        EXPECT_TRUE(ApplyPara(2, rvscParaStyle, true, false));
        EXPECT_EQ(Dump(D()), r.After);
        EXPECT_EQ(Sel(), r.Sel);
        EXPECT_EQ(CaretPos(), r.Caret);
        EXPECT_EQ(std::find(E->Log.begin(), E->Log.end(), "change"), E->Log.end()) << "CallOnChange false";
        Undo();
        EXPECT_EQ(Dump(D()), before);
        Redo();
        EXPECT_EQ(Dump(D()), r.After);
    }
}

TEST_F(StylesTest, AParagraphConversionAsksTheHandlerForEveryItem) {
    Build("ab/0/0 cd/1/-1 ef/0/1 gh/0/3");
    Format();
    // Answers with a number that depends on the old style, so the result shows what the handler
    // was told for each item: 0 + 1 gives 1 for "ab" and "cd", and 1 + 1 gives 2 for "ef".
    E->Conversion = [](Integer StyleNo, Integer, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = StyleNo + UserData;
    };
    Select(0, 1, 2, 2);
    EXPECT_TRUE(ApplyPara(1, rvscParaStyleConversion, false, true));
    EXPECT_EQ(Dump(D()), "ab/0/1 cd/1/1[S] ef/0/2 gh/0/3");
    // Both leading numbers are the paragraph style: "cd" has text style 1 but is passed as "0 0".
    // There is one call for each of the three selected items, two of them for the same paragraph,
    // and none for "gh".
    EXPECT_EQ(E->Calls, (std::vector<std::string>{"0 0 1 cur", "0 0 1 cur", "1 1 1 cur"}))
        << "style, paragraph style, the operation's number, not text";
    Undo();
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/1/0[S] ef/0/1 gh/0/3");
}

TEST_F(StylesTest, AParagraphStyleThatChangesNothingAnswersFalse) {
    TParaInfo* prot = Style->ParaStyles()->Items(3);
    // Set on paragraph style 3, so it is the style the paragraph has now that forbids the change,
    // and not the style being applied.
    prot->SetOptions(prot->Options() + TRVParaOptions{rvpaoStyleProtect});
    Build("ab/0/0 cd/0/3");
    Format();
    const Integer groups = UndoGroups();
    Caret(0, 1);
    E->Log.clear();
    // ApplyParaStyle is called directly, without the undo step that ApplyPara opens, so the group
    // count below shows what the call itself records.
    EXPECT_FALSE(D()->ApplyParaStyle(0, rvscParaStyle, true, true)) << "the style it has";
    Caret(1, 1);
    EXPECT_FALSE(D()->ApplyParaStyle(1, rvscParaStyle, true, true)) << "a protected paragraph";
    EXPECT_EQ(Dump(D()), "ab/0/0 cd/0/3");
    EXPECT_EQ(UndoGroups(), groups);
    EXPECT_EQ(std::find(E->Log.begin(), E->Log.end(), "change"), E->Log.end());
}

TEST_F(StylesTest, AParagraphStyleWiderThanTheDocumentFormatsEverything) {
    // An indent of 1000 makes a paragraph wider than the document, so formatting that paragraph
    // alone is not enough. The indent of 20 in style 1 still fits.
    Style->ParaStyles()->Items(2)->SetLeftIndent(1000);
    Style->ParaStyles()->Items(1)->SetLeftIndent(20);
    // The first item has text style 1 and the caret's item style 0. If a full format took the
    // current text style from the start of the document, it would be 1 and the check below would
    // fail.
    Build("ab/1/0 cd/0/0 ef/0/0");
    Format();
    struct Row {
        const char* Name;
        Integer Para;
        bool Full;
    };
    const Row rows[] = {{"narrow", 1, false}, {"wider than the document", 2, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Format();
        Caret(1, 1);
        D()->Log.clear();
        EXPECT_TRUE(ApplyPara(r.Para, rvscParaStyle, true, true));
        // A full format is logged as "format" and a partial one as "formatparas". The search
        // compares whole entries, so the second is not taken for the first.
        const bool full = std::find(D()->Log.begin(), D()->Log.end(), "format") != D()->Log.end();
        EXPECT_EQ(full, r.Full);
        EXPECT_EQ(Dump(D()), "ab/1/0 cd/0/" + std::to_string(r.Para) + " ef/0/0");
        EXPECT_EQ(CaretPos(), "1:1");
        EXPECT_EQ(D()->CurTextStyleNo(), 0) << "not the style of the document's start";
        EXPECT_EQ(D()->CurParaStyleNo(), r.Para);
        // Gives "cd" its paragraph style 0 back before the next row applies another one.
        Undo();
    }
}

// ---------------------------------------------------------------- current styles

TEST_F(StylesTest, StyleChangeEventsFireForBothCurrentStyles) {
    Build("ab/1/2");
    Format();
    Caret(0, 2);
    E->Log.clear();
    // Both events are expected although neither current style has changed since the caret was
    // placed.
    D()->CallStyleChangeEvents();
    EXPECT_EQ(E->Log, (std::vector<std::string>{"curpara 2", "curtext 1"}));
    EXPECT_FALSE(D()->State.Contains(rvstForceStyleChangeEvent));
    // The state is switched on by the caller this time. The call has to leave it as it found it
    // and not simply switch it off at the end.
    D()->State.Include(rvstForceStyleChangeEvent);
    D()->CallStyleChangeEvents();
    EXPECT_TRUE(D()->State.Contains(rvstForceStyleChangeEvent)) << "kept when it was set before";
}

TEST_F(StylesTest, AnItemConversionAskedFromElsewhereIsAnsweredButNotRecorded) {
    // A nested document passes its items' conversions to the root with its own item numbers.
    Build("ab/0/0 @0");
    Format();
    // Passed by reference and holds the answer afterwards. Item number 1 also exists in this
    // document, where it is the tab, so recording the answer by that number would alter the wrong
    // item.
    Integer n = 0;
    D()->DoCurrentTextStyleConversion(n, 0, 1, 2, false);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(D()->GetItem(1)->AssociatedTextStyleNo(), 0);
    EXPECT_EQ(E->Calls, std::vector<std::string>{"0 0 2 text"});
}

TEST_F(StylesTest, DeletingUnusedStylesRenumbersTheCurrentStyles) {
    struct Row {
        const char* Name;
        Integer Prev, Cur, CurPara;
        Integer NewPrev, NewCur, NewPara;
    };
    // The items use text styles 0 and 4 and paragraph styles 0 and 2; the current styles are
    // kept too: text styles 0, Cur and 4, paragraph styles 0, 2 and CurPara stay.
    const Row rows[] = {
        {"the current styles are kept and renumbered; a deleted previous style becomes 0", 5, 3, 3, 0, 1, 2},
        {"a kept previous style is renumbered", 4, 0, 4, 1, 0, 2},
        {"a current style beyond the sheet becomes 0", 2, 9, 0, 0, 0, 0},
    };
    // In the first row text styles 0, 3 and 4 stay and become 0, 1 and 2, so the current style 3
    // becomes 1, and the previous style 5 is gone and becomes 0. Paragraph styles 0, 2 and 3 stay,
    // so 3 becomes 2. In the second row text styles 0 and 4 stay, and the previous style 4 becomes
    // 1.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        auto sheet = lbtest::MakeFixedAdvanceStyle();
        while (sheet->TextStyles()->Count() < 6) sheet->TextStyles()->Add();
        while (sheet->ParaStyles()->Count() < 5) sheet->ParaStyles()->Add();
        // Styles from 1 up are made non-standard so that the unused ones among them can be
        // deleted. Style 0 is used by "ab" in every row.
        for (Integer i = 1; i < 6; ++i) sheet->TextStyles()->Items(i)->SetStandard(false);
        for (Integer i = 1; i < 5; ++i) sheet->ParaStyles()->Items(i)->SetStandard(false);
        E->SetStyle(sheet.get());
        E->Clear();
        Build("ab/0/0 cd/4/2");
        Format();
        // Something to undo and redo, then the current styles of the row.
        D()->BeginUndoSequence(rvutMiscTyping, true);
        D()->Do_InsertSubstring(0, 1, u"x");
        // Opens a second step, so that undoing it leaves one step to undo and one to redo. Both
        // lists must be empty after the styles are deleted.
        D()->BeginUndoSequence(rvutMiscTyping, true);
        D()->Do_InsertSubstring(0, 1, u"y");
        Undo();
        ASSERT_EQ(D()->RedoList->Count(), 1);
        Format();
        // Placing the caret sets the current styles from the item there, so it has to come before
        // the row's own values are set.
        Caret(0, 1);
        D()->SetCurTextStyleNo(r.Prev);
        // Without a selection this changes the current style and remembers the one before it.
        // Setting Prev first and converting to Cur afterwards is how the row gets its previous
        // style.
        D()->ApplyStyleConversion_(r.Cur, rvscTextStyle, true);
        D()->SetCurParaStyleNo(r.CurPara);
        ASSERT_EQ(D()->PrevTextStyleNo(), r.Prev);
        ASSERT_EQ(D()->CurTextStyleNo(), r.Cur);
        E->Log.clear();
        E->DeleteUnusedStyles(true, true, false);
        EXPECT_EQ(D()->CurTextStyleNo(), r.NewCur);
        EXPECT_EQ(D()->PrevTextStyleNo(), r.NewPrev);
        EXPECT_EQ(D()->CurParaStyleNo(), r.NewPara);
        EXPECT_EQ(D()->UndoList->Count(), 0);
        EXPECT_EQ(D()->RedoList->Count(), 0);
        // Both events are expected in every row, even where the number stays the same, as with
        // text style 0 in the second row.
        EXPECT_EQ(E->Log, (std::vector<std::string>{"curtext " + std::to_string(r.NewCur),
                              "curpara " + std::to_string(r.NewPara)}));
        EXPECT_FALSE(D()->State.Contains(rvstForceStyleChangeEvent));
        E->Clear();
        // The row's sheet is destroyed at the end of this pass, so the editor has to return to the
        // fixture's sheet before that.
        E->SetStyle(Style.get());
    }
}

// ---------------------------------------------------------------- items with sub-documents

namespace {

// A non-text item that stands for an item with sub-documents (a table): it logs what it is asked
// to convert, "UserData SelectedOnly ConvType", and answers Changed.
class TSubDocItem : public TRVTabItemInfo {
public:
    explicit TSubDocItem(TCustomRVData* AData) : TRVTabItemInfo(AData) {}
    RV_ITEM_CLASS(TSubDocItem)
    bool ApplyStyleConversionToSubRVDatas(void* UserData, bool SelectedOnly, Integer ConvType) override {
        // The pointer carries a style number and is never dereferenced. Casting it to an integer
        // gets the number back.
        Asked.push_back(std::to_string(reinterpret_cast<std::intptr_t>(UserData)) + (SelectedOnly ? " selected " : " all ") +
            std::to_string(ConvType));
        return Changed;
    }
    std::vector<std::string> Asked;
    bool Changed = true;
};

}  // namespace

TEST_F(StylesTest, RecursiveConversionsReachItemsWithSubDocuments) {
    struct Row {
        const char* Name;
        bool Para;
        bool Recursive;
        std::vector<std::string> Asked;
    };
    // "3 all 1" means style 3, not limited to a selection, and conversion type 1, which is the
    // number logged for rvscTextStyle; rvscParaStyle is logged as 0. Without recursion the item
    // must not be asked at all.
    const Row rows[] = {
        {"text styles, recursive", false, true, {"3 all 1"}},
        {"text styles, this level only", false, false, {}},
        {"paragraph styles, recursive", true, true, {"3 all 0"}},
        {"paragraph styles, this level only", true, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        E->Clear();
        // Build has no word for this item, so the line is built in two parts with the item added
        // between them. Its ParaNo of -1 makes it continue the line.
        Build("ab/3/3");
        auto* item = new TSubDocItem(D());
        item->SetAssociatedTextStyleNo(3);
        item->ParaNo = -1;
        D()->AddItem(u"", item);
        Build("cd/3/-1");
        Format();
        Select(0, 1, 2, 3);
        // Every style is already 3: only the sub-documents can change.
        const bool changed = r.Para ? ApplyPara(3, rvscParaStyle, r.Recursive, true)
                                    : D()->ApplyStyleConversion_(3, rvscTextStyle, r.Recursive);
        EXPECT_EQ(item->Asked, r.Asked);
        EXPECT_EQ(changed, r.Recursive) << "the sub-documents' answer counts as a change";
        EXPECT_EQ(Sel(), "0:1-2:3");
    }
}

TEST_F(StylesTest, APartlySelectedItemConvertsItsOwnSelection) {
    Build("ab/0/0");
    auto* item = new TSubDocItem(D());
    item->ParaNo = -1;
    D()->AddItem(u"", item);
    Format();
    // Stands for a selection inside the item, such as some cells of a table. The conversions then
    // go to the item with "selected" and leave the outer document alone.
    D()->SetPartialSelectedItem(item);
    item->Changed = false;
    EXPECT_FALSE(D()->ApplyStyleConversion_(2, rvscTextStyleConversion, true));
    item->Changed = true;
    // Recursive is false, yet the item is asked: the selection lies inside it, so this is not a
    // descent into further levels.
    EXPECT_TRUE(ApplyPara(1, rvscParaStyleTemplateReset, false, true));
    EXPECT_EQ(item->Asked, (std::vector<std::string>{"2 selected 3", "1 selected 4"}));
    EXPECT_EQ(Dump(D()), "ab/0/0 /-12/0[S]") << "nothing else changes";
    EXPECT_EQ(D()->CurTextStyleNo(), 0);
    // Cleared so that the document does not keep a pointer to the item as its partly selected one
    // when the test ends.
    D()->SetPartialSelectedItem(nullptr);
}
