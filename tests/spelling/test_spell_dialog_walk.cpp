// The dialog-driven spell check in a real editor, with a fake back end (a few word lists) and a
// spelling dialog that answers from a script: which words are asked about and where, what each
// answer does to the document, undo of a replacement, and the main window's close request
// during the walk.
#include <QMetaObject>
#include <QObject>
#include <deque>
#include <functional>
#include <map>
#include <set>

#include "document/fmxRVItemBreaks.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/SpellForms.h"
#include "spelling/fmxRVSpellChecker.h"
#include "spelling/fmxRVWordEnumerator.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

using editortest::Narrow;

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A back end over word lists: Bad words are asked about (AllBad: every word), Replace words are
// replaced by their pair, Delete words removed. Ignore, add and auto-replace are logged and
// take effect.
class TFakeBackEnd : public TRVSpellCheckerHelper {
public:
    std::set<std::u16string> Bad, Delete, Ok;
    std::map<std::u16string, std::u16string> Replace;
    std::map<std::u16string, std::vector<std::u16string>> Suggestions;
    bool AllBad = false;
    TRVSpellFormActions Features{rvsfaIgnore, rvsfaIgnoreAll, rvsfaChange, rvsfaChangeAll, rvsfaAdd};
    std::string Log;
    TRVStringList Languages;

    TFakeBackEnd() { Languages.Add(u"en-US"); }
    const TRVStringList* GetAvailableLanguages() override { return &Languages; }
    void SetLanguage(const String&) override {}
    bool SupportsLanguage(const String& L) override { return L == u"en-US"; }
    String GetLanguage() override { return u"en-US"; }
    bool IsWordValid(const TRVUnicodeString& AWord) override { return CheckWord(AWord) == rvwcrOk; }
    TRVWordCheckResult CheckWord(const TRVUnicodeString& w) override {
        if (Ok.count(w)) return rvwcrOk;
        if (Replace.count(w)) return rvwcrReplace;
        if (Delete.count(w)) return rvwcrDelete;
        return AllBad || Bad.count(w) ? rvwcrAsk : rvwcrOk;
    }
    std::unique_ptr<TRVStringList> Suggest(const TRVUnicodeString& w) override {
        std::vector<std::u16string> s;
        if (Replace.count(w)) s.push_back(Replace[w]);
        if (Suggestions.count(w)) s = Suggestions[w];
        if (s.empty()) return nullptr;
        auto r = std::make_unique<TRVStringList>();
        for (auto& x : s) r->Add(x);
        return r;
    }
    std::unique_ptr<TRVStringList> SuggestEx(const String&, const TRVUnicodeString& w) override { return Suggest(w); }
    void AddToDictionary(const TRVUnicodeString& w) override {
        Log += "add:" + spelltest::Narrow(w) + " ";
        Ok.insert(w);
    }
    void AddToIgnoreList(const TRVUnicodeString& w) override {
        Log += "ignoreall:" + spelltest::Narrow(w) + " ";
        Ok.insert(w);
    }
    void AddToAutoreplaceList(const TRVUnicodeString& a, const TRVUnicodeString& b) override {
        Log += "auto:" + spelltest::Narrow(a) + ">" + spelltest::Narrow(b) + " ";
        Replace[a] = b;
    }
    String GetLanguageNameFromCode(const String& L) override { return L; }
    bool GetAutoCorrection(const TRVUnicodeString&, TRVUnicodeString&) override { return false; }
    TRVSpellFormActions SupportsFeatures() override { return Features; }
    std::unique_ptr<TRVStringList> GuessCompletions(const TRVUnicodeString&) override { return nullptr; }
    std::vector<fmx::TTextReplacement> CheckSentence(const String&, const TRVUnicodeString&) override { return {}; }
};

// One scripted answer of the dialog; Before runs while the dialog is "shown".
struct TAnswer {
    Integer Result = fmx::mrSpellIgnore;
    std::u16string Corrected;
    bool ReplacingText = false;
    std::function<void()> Before;
};

// What the scripted dialogs saw and answer; shared by every dialog a factory makes.
struct TScript {
    std::deque<TAnswer> Answers;  // when empty: Ignore
    std::vector<std::string> Asked;  // "word@item:start+length" (the editor's selection)
    std::string Init;                // the last Init: "text|start|length|add ignoreall changeall|sugg,..."
    int Created = 0;
    std::function<std::string()> Where;  // the editor's selection, as "item:start+length"
};

class TScriptForm : public fmx::TfrmRVCustomSpell {
public:
    TScriptForm(TScript* AScript, fmx::TSpellFormKind AKind) : FScript(AScript), FKind(AKind) {}
    fmx::TSpellFormKind Kind() const override { return FKind; }
    void SetSuggestions(const std::vector<String>& S) override { FSuggestions = S; }
    void Init(const String& Word, const String& Text, Integer Start, Integer Length, bool CanAdd,
        bool CanIgnoreAll, bool CanChangeAll, const fmx::TSpellFormFont&) override {
        std::string s = spelltest::Narrow(Text) + "|" + std::to_string(Start) + "|" + std::to_string(Length) + "|" +
                        (CanAdd ? "A" : "-") + (CanIgnoreAll ? "I" : "-") + (CanChangeAll ? "C" : "-") + "|";
        for (size_t i = 0; i < FSuggestions.size(); ++i) s += (i ? "," : "") + spelltest::Narrow(FSuggestions[i]);
        FScript->Init = s;
        FWord = Word;
    }
    Integer ShowModal() override {
        FScript->Asked.push_back(spelltest::Narrow(FWord) + "@" + (FScript->Where ? FScript->Where() : ""));
        FAnswer = TAnswer();
        if (!FScript->Answers.empty()) {
            FAnswer = FScript->Answers.front();
            FScript->Answers.pop_front();
        }
        if (FAnswer.Before) FAnswer.Before();
        return FAnswer.Result;
    }
    String GetCorrectedText() override { return FAnswer.Corrected; }
    bool IsReplacingItemText() override { return FAnswer.ReplacingText; }
    void SetCaption(const String&) override {}

private:
    TScript* FScript;
    fmx::TSpellFormKind FKind;
    std::vector<String> FSuggestions;
    String FWord;
    TAnswer FAnswer;
};

class SpellDialogWalk : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        EditorControlTest::SetUp();
        fmxRVItemBreaksInitialization();  // tab items
        Back = std::make_shared<TFakeBackEnd>();
        Checker = std::make_unique<TRVSpellChecker>(Back);
        Script.Where = [this] {
            Integer sn, so, en, eo;
            E->TCustomRodoVuda::GetSelectionBounds(sn, so, en, eo, true);
            return std::to_string(sn) + ":" + std::to_string(so) + "+" + std::to_string(eo - so);
        };
        FOldFactory = fmx::SetSpellFormFactory([this](fmx::TSpellFormKind K) {
            ++Script.Created;
            return std::make_unique<TScriptForm>(&Script, K);
        });
        // Style 1 hidden, style 2 in the symbol character set, style 3 a link.
        Style->TextStyles()->GetItem(1)->SetOptions(TRVTextOptions{rvteoHidden});
        Style->TextStyles()->GetItem(2)->SetCharset(2);
        Style->TextStyles()->GetItem(3)->SetJump(true);
    }
    void TearDown() override {
        fmx::SetSpellFormFactory(FOldFactory);
        Checker.reset();
        EditorControlTest::TearDown();
    }
    std::string Asked() const {
        std::string r;
        for (auto& a : Script.Asked) r += (r.empty() ? "" : " ") + a;
        return r;
    }
    void Check(TRVEnumScope Scope = rvesFromStart) { Checker->Execute(E.get(), Scope); }

    std::shared_ptr<TFakeBackEnd> Back;
    std::unique_ptr<TRVSpellChecker> Checker;
    TScript Script;

private:
    fmx::TSpellFormFactory FOldFactory;
};

}  // namespace

// Every word is asked about: where each word starts and ends, by the word rules.
TEST_F(SpellDialogWalk, WordsFoundInEachKindOfText) {
    struct Case {
        std::u16string Text;
        Integer StyleNo;
        bool ShowHidden;
        std::string Expected;
    } cases[] = {
        {u"don't stop", 0, false, "don't@0:1+5 stop@0:7+4"},
        {u"can\u2019t go", 0, false, "can?t@0:1+5 go@0:7+2"},
        {u"dogs' tail", 0, false, "dogs@0:1+4 tail@0:7+4"},
        {u"'quoted'", 0, false, "quoted@0:2+6"},
        {u"a&b", 0, false, "a@0:1+1 b@0:3+1"},
        {u"one\ttwo", 0, false, "one@0:1+3 two@2:1+3"},  // a tab is an item of its own
        {u"hidden words", 1, false, ""},
        {u"hidden words", 1, true, "hidden@0:1+6 words@0:8+5"},
        {u"symbol text", 2, true, ""},
        {u"link text", 3, false, "link@0:1+4 text@0:6+4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(spelltest::Narrow(c.Text));
        D()->Clear();
        const size_t tab = c.Text.find(u'\t');
        if (tab == std::u16string::npos) {
            D()->AddNL(c.Text, c.StyleNo, 0);
        } else {
            D()->AddNL(c.Text.substr(0, tab), c.StyleNo, 0);
            D()->AddTab(c.StyleNo, -1);
            D()->AddNL(c.Text.substr(tab + 1), c.StyleNo, -1);
        }
        TRVOptions o = E->Options();
        if (c.ShowHidden) o.Include(rvoShowHiddenText); else o.Exclude(rvoShowHiddenText);
        E->SetOptions(o);
        Format();
        Back->AllBad = true;
        Script.Asked.clear();
        Check();
        for (auto& a : Script.Asked)
            for (auto& ch : a)
                if (static_cast<unsigned char>(ch) > 127 || ch == '\x19') ch = '?';
        EXPECT_EQ(Asked(), c.Expected);
    }
}

// From the caret the walk starts at the start of the caret's word and never wraps; a caret at
// the very end checks the whole document.
TEST_F(SpellDialogWalk, FromTheCaretToTheEndWithoutWrapping) {
    BuildAndFormat("aa/0/0 bb/0/0 cc/0/0");
    Back->AllBad = true;
    struct Case {
        Integer ItemNo, Offs;
        std::string Expected;
    } cases[] = {
        {1, 2, "bb@1:1+2 cc@2:1+2"},   // inside "bb": from its start
        {1, 3, "cc@2:1+2"},            // after "bb": the next item
        {0, 1, "aa@0:1+2 bb@1:1+2 cc@2:1+2"},
        {2, 3, "aa@0:1+2 bb@1:1+2 cc@2:1+2"},  // the end of the document: all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ItemNo) + ":" + std::to_string(c.Offs));
        Caret(c.ItemNo, c.Offs);
        Script.Asked.clear();
        Check(rvesFromCursor);
        EXPECT_EQ(Asked(), c.Expected);
    }
}

// Each answer, its effect on the document, the back end and the walk.
TEST_F(SpellDialogWalk, AnswersChangeTheDocumentAndTheLists) {
    struct Case {
        std::string Name;
        std::vector<TAnswer> Answers;
        std::string Doc, Asked, Log;
    } cases[] = {
        {"ignore", {{fmx::mrSpellIgnore}}, "helo wrld helo/0/0", "helo@0:1+4 wrld@0:6+4 helo@0:11+4", ""},
        {"change continues after the new word",
            {{fmx::mrSpellChange, u"hello"}},
            "hello wrld helo/0/0", "helo@0:1+4 wrld@0:7+4 helo@0:12+4", ""},
        {"change all: the later one without a question",
            {{fmx::mrSpellChangeAll, u"hello"}},
            "hello wrld hello/0/0", "helo@0:1+4 wrld@0:7+4", "auto:helo>hello "},
        {"ignore all", {{fmx::mrSpellIgnoreAll}}, "helo wrld helo/0/0", "helo@0:1+4 wrld@0:6+4", "ignoreall:helo "},
        {"add", {{fmx::mrSpellAdd}}, "helo wrld helo/0/0", "helo@0:1+4 wrld@0:6+4", "add:helo "},
        {"cancel stops with the word unchanged", {{fmx::mrSpellCancel}}, "helo wrld helo/0/0", "helo@0:1+4", ""},
        {"change to a shorter word",
            {{fmx::mrSpellIgnore}, {fmx::mrSpellChange, u"w"}},
            "helo w helo/0/0", "helo@0:1+4 wrld@0:6+4 helo@0:8+4", ""},
        {"the whole text edited: checked again from the first difference",
            {{fmx::mrSpellIgnore}, {fmx::mrSpellChange, u"helo world helo", true}},
            "helo world helo/0/0", "helo@0:1+4 wrld@0:6+4 helo@0:12+4", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        D()->Clear();
        Back = std::make_shared<TFakeBackEnd>();
        Checker = std::make_unique<TRVSpellChecker>(Back);
        Back->Bad = {u"helo", u"wrld"};
        D()->AddNL(u"helo wrld helo", 0, 0);
        Format();
        Script.Asked.clear();
        Script.Answers.assign(c.Answers.begin(), c.Answers.end());
        Check();
        EXPECT_EQ(Dump(), c.Doc);
        EXPECT_EQ(Asked(), c.Asked);
        EXPECT_EQ(Back->Log, c.Log);
        EXPECT_TRUE(Checker->DialogShown());
    }
}

// Words the back end replaces or deletes go without a dialog; DialogShown stays false.
TEST_F(SpellDialogWalk, ReplaceAndDeleteWithoutADialog) {
    Back->Replace = {{u"teh", u"the"}};
    Back->Delete = {u"xx"};
    D()->AddNL(u"teh cat xx sat teh", 0, 0);
    Format();
    Check();
    EXPECT_EQ(Dump(), "the cat  sat the/0/0");
    EXPECT_EQ(Script.Created, 0);
    EXPECT_FALSE(Checker->DialogShown());
}

// The dialog is made once and gets the word's sentence, offset and suggestions; buttons of
// actions the back end lacks are hidden.
TEST_F(SpellDialogWalk, OneDialogPreparedForEachWord) {
    Back->Bad = {u"helo", u"wrld"};
    Back->Suggestions = {{u"wrld", {u"world", u"wild"}}};
    Back->Features = TRVSpellFormActions{rvsfaIgnore, rvsfaChange, rvsfaAdd};
    D()->AddNL(u"helo wrld", 0, 0);
    Format();
    int localize = 0, created = 0;
    std::string order;
    Checker->OnSpellFormLocalize = [&](TRVSpellChecker*, fmx::TfrmRVCustomSpell*) { order += "L"; ++localize; };
    Checker->OnSpellForm = [&](TRVSpellChecker*, fmx::TfrmRVCustomSpell*) { order += "F"; ++created; };
    std::vector<std::string> actions;
    Checker->OnSpellFormAction = [&](TRVSpellChecker*, const TRVUnicodeString& w, const TRVUnicodeString& to,
                                     TRVSpellFormAction a) {
        actions.push_back(spelltest::Narrow(w) + ">" + spelltest::Narrow(to) + ":" + std::to_string(a));
    };
    Checker->SetSpellFormStyle(rvsfsMSWord);
    Script.Answers = {{fmx::mrSpellIgnore}, {fmx::mrSpellChange, u"world"}};
    Check();
    EXPECT_EQ(Script.Created, 1);
    EXPECT_EQ(order, "LF");
    EXPECT_EQ(Script.Init, "helo wrld|6|4|A--|world,wild");
    EXPECT_EQ((std::vector<std::string>{"helo>:0", "wrld>world:2"}), actions);
    EXPECT_EQ(Dump(), "helo world/0/0");
}

// A change that alters the number of items goes on from the caret, and the words after it are
// still checked.
TEST_F(SpellDialogWalk, AChangeThatMergesItemsGoesOnFromTheCaret) {
    Back->Bad = {u"helo", u"wrld"};
    BuildAndFormat("a/0/0 helo/0/-1 b/0/-1 wrld/0/0");
    // "helo" in the same style as its neighbours: replacing it merges the three items.
    Script.Answers = {{fmx::mrSpellChange, u"hello"}};
    Check();
    EXPECT_EQ(Asked(), "helo@1:1+4 wrld@1:1+4");
    EXPECT_EQ(Dump(), "ahellob/0/0 wrld/0/0");
}

// The application changes the item while the dialog is up: nothing is replaced at the stale
// position, and the walk looks on from the caret.
TEST_F(SpellDialogWalk, AnItemChangedDuringTheDialogIsNotReplacedBlindly) {
    Back->Bad = {u"helo", u"wrld"};
    D()->AddNL(u"helo wrld", 0, 0);
    Format();
    Script.Answers = {{fmx::mrSpellChange, u"hello", false, [this] {
                           E->SetReadOnly(false);
                           Caret(0, 1);
                           E->InsertText(u"xy ");
                           E->SetReadOnly(true);
                       }},
        {fmx::mrSpellIgnore}, {fmx::mrSpellIgnore}};
    Check();
    EXPECT_EQ(Dump(), "xy helo wrld/0/0");
    EXPECT_EQ(Asked(), "helo@0:1+4 helo@0:4+4 wrld@0:9+4");
}

// An editor that is read-only is checked but never changed, and stays read-only.
TEST_F(SpellDialogWalk, AReadOnlyEditorIsNotChanged) {
    Back->Bad = {u"helo"};
    Back->Replace = {{u"teh", u"the"}};
    D()->AddNL(u"teh helo", 0, 0);
    Format();
    E->SetReadOnly(true);
    Script.Answers = {{fmx::mrSpellChange, u"hello"}};
    Check();
    EXPECT_EQ(Asked(), "helo@0:5+4");
    EXPECT_EQ(Dump(), "teh helo/0/0");
    EXPECT_TRUE(E->ReadOnly());
}

// A replacement is one undo step that brings the word back.
TEST_F(SpellDialogWalk, AReplacementIsUndoneAsOneStep) {
    Back->Bad = {u"helo", u"wrld"};
    D()->AddNL(u"helo wrld", 0, 0);
    Format();
    Script.Answers = {{fmx::mrSpellChange, u"hello"}, {fmx::mrSpellChange, u"world"}};
    Check();
    EXPECT_EQ(Dump(), "hello world/0/0");
    E->Undo();
    EXPECT_EQ(Dump(), "hello wrld/0/0");
    E->Undo();
    EXPECT_EQ(Dump(), "helo wrld/0/0");
}

// Words in table cells: asked about after the text before the table and before the text after
// it, cell by cell; a change opens the cell's editor and is made there, as typing in the cell
// would be (its own undo step); a cell whose editing the table refuses keeps its word and the
// walk goes on.
namespace {

// "teh start", a 1 x 3 table ("one wrod", "an othr", "no wrod"), "teh end"; the table in an
// editor's document as the editor puts it there.
TRVTableItemInfo* WalkTable(TRVEditRVData* Data) {
    Data->AddNL(u"teh start", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(Data, 1, 3);
    const char16_t* texts[] = {u"one wrod", u"an othr", u"no wrod"};
    for (Integer c = 0; c < 3; ++c) {
        TRVTableCellData* cell = t->Rows()->Get(0)->Get(c);
        cell->Clear();
        cell->AddNL(texts[c], 0, 0);
    }
    Data->AddItem(u"", t);
    Data->AddNL(u"teh end", 0, 0);
    return t;
}

std::string WalkCellText(TRVTableItemInfo* T, Integer Col) {
    TCustomRVData* d = T->Rows()->Get(0)->Get(Col)->GetRVData();
    std::string r;
    for (Integer i = 0; i < d->ItemCount(); ++i) r += (i ? "|" : "") + spelltest::Narrow(d->GetItemTextW(i));
    return r;
}

// The words asked about, without their places.
std::string WalkWords(const std::vector<std::string>& Asked) {
    std::string r;
    for (const std::string& a : Asked) r += (r.empty() ? "" : " ") + a.substr(0, a.find('@'));
    return r;
}

}  // namespace

TEST_F(SpellDialogWalk, WordsInCellsAreReplacedInTheCellEditor) {
    // Undo in a cell runs on a posted message: the queue runs, and the editor is made again
    // after it so that it registers its handlers.
    static const bool queue = (fmxRVMessagesInitialization(), true);
    (void)queue;
    E = std::make_unique<editortest::TTestRodoVudaEdit>();
    E->SetBounds(0, 0, 400, 300);
    E->SetStyle(Style.get());
    E->SetTempCanvas(Screen.Canvas());
    TRVTableItemInfo* t = WalkTable(D());
    Format();
    t->State().Include(rvtsInserted);
    t->State().Include(rvtsEditMode);
    // The last cell may not be edited.
    t->OnCellEditing = [](TRVTableItemInfo*, Integer, Integer Col, bool, bool& Allow) { Allow = Col != 2; };
    Back->Bad = {u"teh", u"wrod", u"othr"};
    Script.Answers = {{fmx::mrSpellChange, u"the"}, {fmx::mrSpellChange, u"word"}, {fmx::mrSpellIgnore},
        {fmx::mrSpellChange, u"word"}, {fmx::mrSpellChange, u"the"}};
    Check();
    EXPECT_EQ(WalkWords(Script.Asked), "teh wrod othr wrod teh");
    EXPECT_EQ(WalkCellText(t, 0), "one word");
    EXPECT_EQ(WalkCellText(t, 1), "an othr");
    EXPECT_EQ(WalkCellText(t, 2), "no wrod");
    EXPECT_EQ(spelltest::Narrow(D()->GetItemTextW(0)), "the start");
    EXPECT_EQ(spelltest::Narrow(D()->GetItemTextW(D()->ItemCount() - 1)), "the end");
    EXPECT_FALSE(E->ReadOnly());

    // Undone step by step: the text after the table; the cell's step (the document hands it to
    // the cell's editor, opened again, where it is undone); the text before the table.
    E->Undo();
    EXPECT_EQ(spelltest::Narrow(D()->GetItemTextW(D()->ItemCount() - 1)), "teh end");
    EXPECT_EQ(WalkCellText(t, 0), "one word");
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    ASSERT_NE(E->InplaceEdit(), nullptr);
    EXPECT_EQ(WalkCellText(t, 0), "one wrod");
    EXPECT_EQ(spelltest::Narrow(D()->GetItemTextW(0)), "the start");
    t->DestroyInplace();
    E->Undo();
    EXPECT_EQ(spelltest::Narrow(D()->GetItemTextW(0)), "teh start");
    EXPECT_EQ(WalkCellText(t, 0), "one wrod");
}

// The walk started inside an open cell editor begins at its caret and goes on after the table.
TEST_F(SpellDialogWalk, FromTheCaretInAnEditedCell) {
    TRVTableItemInfo* t = WalkTable(D());
    Format();
    t->State().Include(rvtsInserted);
    t->State().Include(rvtsEditMode);
    t->EditCell(0, 1);
    ASSERT_NE(E->InplaceEdit(), nullptr);
    E->TopLevelEditor()->SetSelectionBounds(0, 1, 0, 1);
    Back->Bad = {u"teh", u"wrod", u"othr"};
    Script.Answers = {{fmx::mrSpellChange, u"other"}};
    Check(rvesFromCursor);
    EXPECT_EQ(WalkWords(Script.Asked), "othr wrod teh");
    EXPECT_EQ(WalkCellText(t, 1), "an other");
}

// A cell in a read-only editor is not opened or changed.
TEST_F(SpellDialogWalk, CellsOfAReadOnlyEditorStayAsTheyAre) {
    TRVTableItemInfo* t = WalkTable(D());
    Format();
    t->State().Include(rvtsInserted);
    t->State().Include(rvtsEditMode);
    E->SetReadOnly(true);
    Back->Bad = {u"wrod"};
    Script.Answers = {{fmx::mrSpellChange, u"word"}, {fmx::mrSpellChange, u"word"}};
    Check();
    EXPECT_EQ(WalkWords(Script.Asked), "wrod wrod");
    EXPECT_EQ(WalkCellText(t, 0), "one wrod");
    EXPECT_EQ(E->InplaceEdit(), nullptr);
    EXPECT_TRUE(E->ReadOnly());
}

// OnSpellFormAction hears each answer that does something, with the word and the text typed in
// the dialog; Cancel is no action: it is not reported, and the walk stops there.
TEST_F(SpellDialogWalk, SpellFormActionsUpToCancel) {
    std::string heard;
    Checker->OnSpellFormAction = [&](TRVSpellChecker*, const TRVUnicodeString& Word, const TRVUnicodeString& To,
                                     TRVSpellFormAction Action) {
        heard += std::to_string(static_cast<int>(Action)) + ":" + spelltest::Narrow(Word) + ">" +
                 spelltest::Narrow(To) + " ";
    };
    Back->Bad = {u"aa", u"bb", u"cc", u"dd"};
    D()->AddNL(u"aa bb cc dd", 0, 0);
    Format();
    Script.Answers = {{fmx::mrSpellIgnore, u""}, {fmx::mrSpellChange, u"BB"}, {fmx::mrSpellCancel, u"CC"}};
    Check();
    EXPECT_EQ(Asked(), "aa@0:1+2 bb@0:4+2 cc@0:7+2");
    EXPECT_EQ(heard, std::to_string(static_cast<int>(rvsfaIgnore)) + ":aa> " +
                         std::to_string(static_cast<int>(rvsfaChange)) + ":bb>BB ");
    EXPECT_EQ(Dump(), "aa BB cc dd/0/0");
    EXPECT_TRUE(Checker->DialogShown());
}

// Every 500 words the walk lets the application's events run (so that the window repaints):
// an event posted before the walk runs after the 500th word, one posted then after the 1000th.
TEST_F(SpellDialogWalk, EventsRunEveryFiveHundredWords) {
    std::u16string text;
    for (int i = 0; i < 1200; ++i) text += u"w ";
    D()->AddNL(text, 0, 0);
    Format();
    Back->AllBad = true;
    std::vector<size_t> ranAt;
    QObject context;
    std::function<void()> post = [&] {
        QMetaObject::invokeMethod(&context, [&] {
            ranAt.push_back(Script.Asked.size());
            if (ranAt.size() < 2) post();
        }, Qt::QueuedConnection);
    };
    post();
    Check();
    EXPECT_EQ(Script.Asked.size(), 1200u);
    EXPECT_EQ(ranAt, (std::vector<size_t>{500, 1000}));
}

// While the dialog is up the main window refuses to close, with a beep, and the editor takes no
// input; both come back afterwards, also when the walk ends by an exception.
TEST_F(SpellDialogWalk, TheWindowCannotCloseDuringTheWalk) {
    int asked = 0;
    auto old = fmx::SetMainFormCloseQuery([&](bool& CanClose) {
        ++asked;
        CanClose = true;
    });
    Back->Bad = {u"helo"};
    D()->AddNL(u"helo", 0, 0);
    Format();
    bool couldClose = true, readOnly = false;
    const int beeps = Beeps;
    Script.Answers = {{fmx::mrSpellIgnore, u"", false, [&] {
                           couldClose = fmx::QueryMainFormClose();
                           readOnly = E->ReadOnly();
                       }}};
    Check();
    EXPECT_FALSE(couldClose);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(Beeps, beeps + 1);
    EXPECT_FALSE(E->ReadOnly());
    EXPECT_TRUE(fmx::QueryMainFormClose());
    EXPECT_EQ(asked, 1) << "the window's own handler is back";

    Script.Answers = {{fmx::mrSpellIgnore, u"", false, [] { throw std::runtime_error("boom"); }}};
    EXPECT_THROW(Check(), std::runtime_error);
    EXPECT_TRUE(fmx::QueryMainFormClose());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(E->ReadOnly());
    fmx::SetMainFormCloseQuery(old);
}

// The walk over the system's en_US dictionary: the misspelt words are asked about with
// suggestions, and a Change All pair answers the same word later without a question.
TEST_F(SpellDialogWalk, OverTheSystemDictionary) {
    TRVSpellChecker checker{String()};
    checker.SetLanguage(u"en-US");
    if (checker.CurrentLanguage() != u"en-US") GTEST_SKIP() << "the en_US dictionary is not installed";
    D()->AddNL(u"The quick borwn fox and the borwn dog", 0, 0);
    Format();
    Script.Answers = {{fmx::mrSpellChangeAll, u"brown"}};
    checker.Execute(E.get(), rvesFromStart);
    EXPECT_EQ(Asked(), "borwn@0:11+5");
    EXPECT_NE(Script.Init.find("|brown"), std::string::npos) << Script.Init;
    EXPECT_EQ(Dump(), "The quick brown fox and the brown dog/0/0");
}
