// The editor control's style applications (text styles, conversions, style templates), undo and
// redo through the control, page breaks and text flow, caret movement, line and column, search.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "test_editor_ops_fixture.h"

namespace editoropstest {
namespace {

TEST_F(EditorOpsTest, ApplyTextStyleLeavesStyleProtectedText) {
    Style->TextStyles()->GetItem(1)->SetProtection({rvprStyleProtect});
    Prepare("ab/0/0 cd/1/-1 ef/3/-1", 0, 1);
    Select(0, 1, 2, 3);
    EXPECT_TRUE(E->ApplyTextStyle(2));
    EXPECT_EQ(State(), "ab/2/0 cd/1/0[S] ef/2/0[S]");
    EXPECT_EQ(E->UndoAction(), rvutStyleNo);
}

TEST_F(EditorOpsTest, ApplyParaStyleIsOneParagraphStep) {
    Prepare("ab/0/0 cd/0/0 ef/0/0", 0, 1);
    Select(0, 2, 1, 2);
    EXPECT_TRUE(E->ApplyParaStyle(2));
    EXPECT_EQ(State(), "ab/0/2 cd/0/2 ef/0/0");
    EXPECT_EQ(E->UndoAction(), rvutPara);
    EXPECT_EQ(UndoGroups(), 1);
    AllowChanging = false;
    EXPECT_FALSE(E->ApplyParaStyle(3));
    EXPECT_EQ(State(), "ab/0/2 cd/0/2 ef/0/0");
    AllowChanging = true;
    // Nothing to change: false, and the undo list keeps its last real step.
    EXPECT_FALSE(E->ApplyParaStyle(2));
    EXPECT_EQ(UndoGroups(), 1);
    E->Undo();
    EXPECT_EQ(State(), "ab/0/0 cd/0/0 ef/0/0");
}

TEST_F(EditorOpsTest, ApplyStyleConversionAsksTheGateOnlyWithASelection) {
    Prepare("abcd/0/0", 0, 3);
    std::vector<std::string> calls;
    // Without a handler nothing happens.
    EXPECT_FALSE(E->ApplyStyleConversion(7, true));
    E->OnStyleConversion = [&](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool AppliedToText,
                               Integer& NewStyleNo) {
        calls.push_back(std::to_string(StyleNo) + ">" + std::to_string(UserData) + (AppliedToText ? " text" : ""));
        NewStyleNo = UserData;
    };
    // No selection: only the current text style changes, and OnChanging is not asked.
    const int changing = ChangingCalls;
    E->ApplyStyleConversion(3, true);
    EXPECT_EQ(ChangingCalls, changing);
    EXPECT_EQ(State(), "abcd/0/0");
    EXPECT_EQ(E->CurTextStyleNo(), 3);
    // A selection on a read-only editor: false.
    Select(0, 2, 0, 4);
    E->SetReadOnly(true);
    EXPECT_FALSE(E->ApplyStyleConversion(2, true));
    EXPECT_EQ(State(), "abcd/0/0");
    E->SetReadOnly(false);
    calls.clear();
    EXPECT_TRUE(E->ApplyStyleConversion(2, true));
    EXPECT_EQ(State(), "a/0/0 bc/2/0[S] d/0/0[S]");
    // The document's text converted (the current text style too).
    EXPECT_NE(std::find(calls.begin(), calls.end(), "0>2 text"), calls.end());
}

// A conversion that gives every selected item the style it has (a size applied twice, a style
// applied to text that has it) changes nothing and leaves no empty step: the step before it is
// the one Undo takes back.
TEST_F(EditorOpsTest, TextStyleChangingNothingLeavesNoEmptyStep) {
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = UserData;
    };
    const struct {
        const char* Name;
        Integer S, SO, E, EO;  // the selection
    } selections[] = {{"in one item", 0, 1, 0, 3}, {"over items", 0, 1, 2, 3}, {"inside an item", 1, 2, 1, 3}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.Name);
        Prepare("ab/0/0 cd/1/0[S] ef/0/1", 0, 1);
        const std::string before = State();
        Select(s.S, s.SO, s.E, s.EO);
        ASSERT_TRUE(E->ApplyStyleConversion(2, true));
        const std::string once = State();
        const Integer steps = UndoGroups();
        // The selection is the converted text again.
        EXPECT_FALSE(E->ApplyStyleConversion(2, true));
        EXPECT_EQ(State(), once);
        EXPECT_EQ(UndoGroups(), steps);
        EXPECT_FALSE(E->ApplyTextStyle(2));
        EXPECT_EQ(UndoGroups(), steps);
        E->Undo();
        EXPECT_EQ(State(), before) << "one Undo";
    }
}

TEST_F(EditorOpsTest, ApplyParaStyleConversionNeedsAHandler) {
    Prepare("ab/0/0 cd/0/1", 1, 1);
    EXPECT_FALSE(E->ApplyParaStyleConversion(5, true));
    E->OnParaStyleConversion = [](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool, Integer& NewStyleNo) {
        NewStyleNo = StyleNo + UserData;
    };
    EXPECT_TRUE(E->ApplyParaStyleConversion(2, true));
    EXPECT_EQ(State(), "ab/0/0 cd/0/3");
    EXPECT_EQ(E->UndoAction(), rvutPara);
}

// Without style templates in use, -1 gives paragraph style 0 (text style 0); any template
// number is refused with a beep.
TEST_F(EditorOpsTest, TemplateNumberMinusOneWithoutTemplatesGivesStyleZero) {
    Prepare("ab/2/1 cd/3/2", 0, 1);
    Select(0, 1, 1, 3);
    EXPECT_TRUE(E->ApplyParaStyleTemplate(-1, true, true));
    EXPECT_EQ(State(), "ab/2/0 cd/3/0");
    EXPECT_TRUE(E->ApplyTextStyleTemplate(-1, true, true));
    EXPECT_EQ(State(), "ab/0/0 cd/0/0");
    const int beeps = Beeps;
    EXPECT_FALSE(E->ApplyParaStyleTemplate(0, true, true));
    EXPECT_FALSE(E->ApplyTextStyleTemplate(0, true, true));
    EXPECT_FALSE(E->ApplyStyleTemplate(0, true));
    EXPECT_EQ(Beeps, beeps + 3);
}

// Style templates in use: "Normal", a paragraph, a text and a combined template.
class EditorTemplatesTest : public EditorOpsTest {
protected:
    void SetUp() override {
        EditorOpsTest::SetUp();
        TRVStyleTemplateCollection* t = Style->StyleTemplates();
        Normal = t->Add();
        Normal->SetName(u"Normal");
        Heading = t->Add();
        Heading->SetName(u"Heading");
        Heading->SetKind(rvstkPara);
        Emphasis = t->Add();
        Emphasis->SetName(u"Emphasis");
        Emphasis->SetKind(rvstkText);
        Combined = t->Add();
        Combined->SetName(u"Combined");
        Combined->SetKind(rvstkParaText);
        E->SetUseStyleTemplates(true);
    }
    // The template of the style by its Id: its name, or "-" for none.
    std::string Name(TRVStyleTemplateId Id) const {
        const TRVStyleTemplate* t = Style->StyleTemplates()->FindItemById(Id);
        return t ? Narrow(t->Name()) : "-";
    }
    // "paragraph templates | text templates" of the items, one per item.
    std::string Templates() {
        std::string paras, texts;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            TCustomRVItemInfo* it = D()->GetItem(i);
            if (!paras.empty()) paras += ' ', texts += ' ';
            paras += Name(Style->ParaStyles()->GetItem(it->ParaNo)->StyleTemplateId());
            texts += it->StyleNo >= 0 ? Name(Style->TextStyles()->GetItem(it->StyleNo)->StyleTemplateId()) : "?";
        }
        return paras + " | " + texts;
    }
    Integer No(const TRVStyleTemplate* T) const { return T->Index(); }

    TRVStyleTemplate* Normal = nullptr;
    TRVStyleTemplate* Heading = nullptr;
    TRVStyleTemplate* Emphasis = nullptr;
    TRVStyleTemplate* Combined = nullptr;
};

TEST_F(EditorTemplatesTest, ApplyStyleTemplateRestylesParagraphsOrText) {
    enum Sel { NoSelection, InsideParagraph, WholeParagraphs };
    struct Case {
        const char* Template;
        Sel Selection;
        const char* Expected;
    };
    const Case cases[] = {
        {"Heading", NoSelection, "Heading - | - -"},
        {"Heading", InsideParagraph, "Heading - | - -"},
        {"Heading", WholeParagraphs, "Heading Heading | - -"},
        {"Emphasis", NoSelection, "- - | - -"},
        {"Emphasis", InsideParagraph, "- - - - | - Emphasis - -"},
        {"Emphasis", WholeParagraphs, "- - | Emphasis Emphasis"},
        {"Combined", NoSelection, "Combined - | - -"},
        {"Combined", InsideParagraph, "- - - - | - Combined - -"},
        {"Combined", WholeParagraphs, "Combined Combined | - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Template) + " " + std::to_string(c.Selection));
        // Two paragraphs; the selection inside the first one splits its text.
        Prepare("abcd/0/0 efgh/0/0", 0, 3);
        if (c.Selection == InsideParagraph) Select(0, 2, 0, 4);
        if (c.Selection == WholeParagraphs) Select(0, 1, 1, 5);
        const Integer no = Style->StyleTemplates()->FindByName(String(c.Template, c.Template + strlen(c.Template)));
        ASSERT_GE(no, 0);
        E->ApplyStyleTemplate(no, true);
        EXPECT_EQ(Templates(), c.Expected);
        EXPECT_EQ(D()->UndoList->GroupModeCount, 0);
        EXPECT_LE(UndoGroups(), 1);
        if (UndoGroups() == 1) {
            EXPECT_EQ(E->UndoAction(), rvutStyleTemplate);
        }
    }
}

TEST_F(EditorTemplatesTest, NoTemplateAndNormalClearText) {
    // The text of the first paragraph carries the text template.
    Prepare("abcd/0/0 efgh/0/0", 0, 3);
    Select(0, 2, 0, 4);
    ASSERT_TRUE(E->ApplyStyleTemplate(No(Emphasis), true));
    ASSERT_EQ(Templates(), "- - - - | - Emphasis - -");
    // "Normal" applied to text inside a paragraph clears the text's template.
    Select(1, 1, 1, 3);
    E->ApplyStyleTemplate(No(Normal), true);
    EXPECT_EQ(Templates().find("Emphasis"), std::string::npos) << Templates();
    EXPECT_EQ(Templates().substr(0, 4), "- - ") << "paragraphs untouched";

    // -1 on whole paragraphs clears the paragraph formatting (back to "Normal") and the text
    // template.
    Prepare("abcd/0/0 efgh/0/0", 0, 3);
    Select(0, 1, 1, 5);
    ASSERT_TRUE(E->ApplyStyleTemplate(No(Combined), true));
    Select(0, 2, 0, 4);
    ASSERT_TRUE(E->ApplyStyleTemplate(No(Emphasis), true));
    ASSERT_EQ(Templates(), "Combined Combined Combined Combined | - Emphasis - -");
    Select(0, 1, 3, 5);
    E->ApplyStyleTemplate(-1, true);
    for (Integer i = 0; i < D()->ItemCount(); ++i) {
        TCustomRVItemInfo* it = D()->GetItem(i);
        EXPECT_EQ(Name(Style->ParaStyles()->GetItem(it->ParaNo)->StyleTemplateId()), "Normal") << i;
        EXPECT_EQ(Name(Style->TextStyles()->GetItem(it->StyleNo)->StyleTemplateId()), "-") << i;
    }
}

TEST_F(EditorTemplatesTest, TemplatesOfTheWrongKindAreRefused) {
    Prepare("abcd/0/0", 0, 3);
    Select(0, 2, 0, 4);
    const int beeps = Beeps;
    EXPECT_FALSE(E->ApplyParaStyleTemplate(No(Emphasis), true, true));
    EXPECT_FALSE(E->ApplyTextStyleTemplate(No(Heading), true, true));
    // An unknown number is refused too.
    EXPECT_FALSE(E->ApplyStyleTemplate(99, true));
    EXPECT_FALSE(E->ApplyParaStyleTemplate(99, true, true));
    EXPECT_EQ(Beeps, beeps + 4);
    EXPECT_EQ(UndoGroups(), 0);
    // The Normal template is allowed for text although it is no text template; here it changes
    // nothing, and no empty step is left for Undo.
    E->ApplyTextStyleTemplate(No(Normal), true, true);
    EXPECT_EQ(Beeps, beeps + 4);
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_TRUE(E->ApplyParaStyleTemplate(No(Heading), false, true));
    EXPECT_EQ(Templates().substr(0, 8), "Heading ") << Templates();
}

// ---------------------------------------------------------------- undo and redo

TEST_F(EditorOpsTest, UndoAndRedoThroughTheControl) {
    Prepare("abcd/0/0", 0, 5);
    // Nothing to undo: a beep.
    E->Undo();
    EXPECT_EQ(Beeps, 1);
    E->InsertText(u"X");
    ASSERT_EQ(State(), "abcdX/0/0");
    // Read-only: a beep, nothing undone.
    E->SetReadOnly(true);
    E->Undo();
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(State(), "abcdX/0/0");
    E->SetReadOnly(false);
    // OnChanging refuses: nothing undone.
    AllowChanging = false;
    E->Undo();
    EXPECT_EQ(State(), "abcdX/0/0");
    AllowChanging = true;
    E->Undo();
    EXPECT_EQ(State(), "abcd/0/0");
    EXPECT_EQ(E->RedoAction(), rvutInsert);
    E->Redo();
    EXPECT_EQ(State(), "abcdX/0/0");
    EXPECT_EQ(E->UndoAction(), rvutInsert);
    E->ClearUndo();
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_EQ(E->RedoAction(), rvutNone);
}

TEST_F(EditorOpsTest, CustomGroupsAreNamed) {
    Prepare("abcd/0/0", 0, 5);
    E->BeginUndoCustomGroup(u"Two words");
    E->SetUndoGroupMode(true);
    E->InsertText(u"X");
    E->InsertText(u"Y");
    E->SetUndoGroupMode(false);
    EXPECT_EQ(State(), "abcdXY/0/0");
    EXPECT_EQ(UndoGroups(), 1);
    EXPECT_EQ(E->UndoAction(), rvutCustom);
    EXPECT_EQ(Narrow(E->UndoName()), "Two words");
    E->Undo();
    EXPECT_EQ(State(), "abcd/0/0");
    EXPECT_EQ(Narrow(E->RedoName()), "Two words");
    E->ClearRedo();
    EXPECT_EQ(E->RedoAction(), rvutNone);
}

// ---------------------------------------------------------------- page breaks, text flow

TEST_F(EditorOpsTest, PageBreakInsertedAndRemoved) {
    Prepare("ab/0/0 cd/0/0", 1, 2);
    // Inside a paragraph the paragraph is split first.
    E->InsertPageBreak();
    EXPECT_EQ(State(), "ab/0/0 c/0/0 d/0/0[P]");
    E->RemoveCurrentPageBreak();
    EXPECT_EQ(State(), "ab/0/0 c/0/0 d/0/0");
    EXPECT_EQ(E->UndoAction(), rvutRemovePageBreak);
    E->Undo();
    EXPECT_EQ(State(), "ab/0/0 c/0/0 d/0/0[P]");
}

TEST_F(EditorOpsTest, ClearTextFlowChangesTheFirstParagraphSectionOnly) {
    Prepare("ab/0/0 cd/0/0 ef/0/0", 0, 1);
    Select(0, 2, 2, 2);
    E->ClearTextFlow(true, true);
    EXPECT_EQ(State(), "ab/0/0[LR] cd/0/0 ef/0/0");
    EXPECT_EQ(E->UndoAction(), rvutTextFlow);
    Select(1, 2, 2, 2);
    E->ClearTextFlow(true, false);
    EXPECT_EQ(State(), "ab/0/0[LR] cd/0/0[L] ef/0/0");
}

// ---------------------------------------------------------------- caret, lines, search

TEST_F(EditorOpsTest, CurrentLineAndColumn) {
    struct Case {
        Integer ItemNo, Offs, Line, Column;
    };
    const Case cases[] = {{0, 1, 1, 1}, {0, 4, 1, 4}, {1, 1, 2, 1}, {1, 3, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ItemNo) + ":" + std::to_string(c.Offs));
        Prepare("abc/0/0 xyz/0/0", c.ItemNo, c.Offs);
        Integer line = 0, column = 0;
        E->GetCurrentLineCol(line, column);
        EXPECT_EQ(line, c.Line);
        EXPECT_EQ(column, c.Column);
        EXPECT_EQ(E->IsCaretAtTheBeginningOfLine(), c.Column == 1);
    }
}

TEST_F(EditorOpsTest, MoveCaretMapsEachDirection) {
    struct Case {
        TRVCaretMovement Direction;
        bool Select;
        const char* Expected;  // caret, then the selected text
    };
    const Case cases[] = {
        {rvcmRight, false, "0:4 "},
        {rvcmLeft, false, "0:2 "},
        {rvcmRight, true, "0:4 c"},
        {rvcmLeft, true, "0:2 b"},
        {rvcmHome, false, "0:1 "},
        {rvcmEnd, false, "0:5 "},
        {rvcmTop, false, "0:1 "},
        {rvcmBottom, false, "2:3 "},
        {rvcmDown, false, "1:3 "},
        {rvcmNextParaBeginning, false, "1:1 "},
        {rvcmEnd, true, "0:5 cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Direction) + (c.Select ? " select" : ""));
        Prepare("abcd/0/0 efgh/0/0 ij/0/0", 0, 3);
        E->MoveCaret(c.Direction, c.Select);
        EXPECT_EQ(std::to_string(D()->GetCurItemNo()) + ":" + std::to_string(D()->GetOffsetInCurItem()) + " " +
                      Narrow(D()->GetSelTextW(false)),
            c.Expected);
    }
}

TEST_F(EditorOpsTest, SearchSelectsTheMatch) {
    Prepare("one,two/0/0 three,two/0/0", 0, 1);
    EXPECT_TRUE(E->SearchText(u"TWO", {rvseoDown, rvseoFromStart}));
    EXPECT_EQ(Narrow(D()->GetSelTextW(false)), "two");
    Integer s = -1, so = 0, e = -1, eo = 0;
    D()->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(so, 5);
    EXPECT_FALSE(E->SearchText(u"TWO", {rvseoDown, rvseoFromStart, rvseoMatchCase}));
    EXPECT_TRUE(E->SearchTextA("two", {rvseoDown}));
    D()->GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(s, 1);
}

TEST_F(EditorOpsTest, CurrentWordAndSplit) {
    Prepare("one,two/0/0", 0, 6);
    EXPECT_EQ(Narrow(E->GetCurrentWord()), "two");
    E->SelectCurrentWord();
    EXPECT_EQ(Narrow(D()->GetSelTextW(false)), "two");
    SetCaret(0, 3);
    EXPECT_TRUE(E->SplitAtCaret());
    EXPECT_EQ(State(), "on/0/0 e,two/0/0[S]");
    EXPECT_EQ(Changes, 1);
}

}  // namespace
}  // namespace editoropstest
