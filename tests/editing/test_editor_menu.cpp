// The editor's context menu and spelling menu: the items and their enabling (a new document, a
// selection, something to undo, the clipboard, read-only mode), the suggestions for a misspelled
// word at the caret in bold at the top, choosing one (one undo step; nothing once the caret left
// the word), where the menu opens, which word counts as the one at the caret, the lifetime of the
// spelling items, the platform spell-checker service and the text spell-check roles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Clipboard.h"
#include "fmx/Menus.h"
#include "fmx/SpellCheckerService.h"
#include "foundation/fmxRVGraphicsFM.h"

namespace {

using editortest::Narrow;

// Records each menu shown as "text:enabled" items ("*" after a bold text, "-" for a separator)
// and chooses the item whose text is Choose.
class TMenuRecorder : public fmx::IFMXPopupMenuService {
public:
    struct TShown {
        std::string Items;
        fmx::TPointF Point;
    };
    std::vector<TShown> Shown;
    String Choose;
    fmx::TMenuItem* Popup(fmx::TPopupMenu* Menu, const fmx::TPointF& ScreenPoint) override {
        Shown.push_back({Items(Menu), ScreenPoint});
        for (Integer i = 0; i < Menu->ItemsCount(); ++i)
            if (!Choose.empty() && Menu->Items(i)->Text() == Choose) return Menu->Items(i);
        return nullptr;
    }
    static std::string Items(fmx::TPopupMenu* Menu) {
        std::string r;
        for (Integer i = 0; i < Menu->ItemsCount(); ++i) {
            fmx::TMenuItem* item = Menu->Items(i);
            if (!r.empty()) r += ' ';
            if (item->Text() == u"-") {
                r += '-';
                continue;
            }
            r += Narrow(item->Text());
            if (item->FontStyle().Contains(fmx::fsBold)) r += '*';
            r += item->Enabled() ? ":1" : ":0";
        }
        return r;
    }
};

// A spell checker that knows one misspelling.
class TFakeSpellService : public fmx::IFMXSpellCheckerService {
public:
    std::vector<String> CheckSpelling(const String& Word) override {
        Asked.push_back(Word);
        if (Word == u"wrold") return {u"world", u"wold"};
        return {};
    }
    std::vector<String> Asked;
};

const char* const StandardItems = "Undo:0 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1";

class EditorMenuTest : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool init = (fmxRVItemGraphicInitialization(), true);
        (void)init;
        EditorControlTest::SetUp();
        fmx::SetClipboardContent({});
        Recorder = std::make_shared<TMenuRecorder>();
        FSavedMenus = fmx::SetPopupMenuService(Recorder);
        FSavedSpell = fmx::SetPlatformSpellCheckerService(nullptr);
    }
    void TearDown() override {
        fmx::SetPopupMenuService(FSavedMenus);
        fmx::SetPlatformSpellCheckerService(FSavedSpell);
        fmx::SetClipboardContent({});
        EditorControlTest::TearDown();
    }
    // Besides the shared words: "pic" a 20 x 10 picture continuing the paragraph.
    bool BuildWord(const std::string& W) override {
        if (W != "pic") return false;
        fmx::TBitmap bmp(20, 10);
        auto* item = new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
        item->ParaNo = -1;
        D()->AddItem(u"", item);
        return true;
    }
    // "hello wrold x" with "wrold" marked misspelled, the caret inside it (offset 9), and three
    // suggestions from the application's handler (which records the words it is asked for).
    void BuildMisspelling() {
        D()->AddNL(u"hello wrold x", 0, 0);
        Format();
        D()->GetItem(0)->AddMisspelling(7, 5);
        Caret(0, 9);
        E->OnGetSpellingSuggestions() = [this](const TRVUnicodeString& Word, Integer StyleNo,
                                            std::vector<TRVUnicodeString>& Suggestions) {
            Asked.push_back(Narrow(Word) + "/" + std::to_string(StyleNo));
            Suggestions = {u"world", u"would", u"wold"};
        };
    }
    // The menu the right button shows over the document.
    std::string RightClickMenu() {
        E->ShowPopupMenu(30, 5);
        return Recorder->Shown.empty() ? std::string("(none)") : Recorder->Shown.back().Items;
    }
    std::string Text() const { return Narrow(D()->GetItemText(0)); }
    TRVEditRootProperties* Props() const { return D()->RootEditProperties(); }
    Integer SpellItems() const { return Props()->SpellMenuItems() ? Props()->SpellMenuItems()->Count() : 0; }

    std::shared_ptr<TMenuRecorder> Recorder;
    std::vector<std::string> Asked;

private:
    std::shared_ptr<fmx::IFMXPopupMenuService> FSavedMenus;
    std::shared_ptr<fmx::IFMXSpellCheckerService> FSavedSpell;
};

// ---------------------------------------------------------------- items and enabling

TEST_F(EditorMenuTest, ItemsAndTheirEnablingFollowTheEditorsState) {
    struct Case {
        const char* What;
        std::function<void()> Prepare;
        const char* Items;
    };
    const std::vector<Case> cases = {
        {"a new document", [] {}, StandardItems},
        {"a selection", [this] { D()->SetSelectionBounds(0, 1, 0, 3); },
            "Undo:0 - Cut:1 Copy:1 Paste:0 Delete:1 - Select All:1"},
        {"something to undo", [this] { E->InsertTextW(u"x"); }, "Undo:1 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1"},
        {"text on the clipboard",
            [] {
                fmx::TClipboardContent c;
                c.Set(fmx::ClipboardTextFormat, "pasted");
                fmx::SetClipboardContent(c);
            },
            "Undo:0 - Cut:0 Copy:0 Paste:1 Delete:0 - Select All:1"},
        {"text on the clipboard, read-only",
            [this] {
                fmx::TClipboardContent c;
                c.Set(fmx::ClipboardTextFormat, "pasted");
                fmx::SetClipboardContent(c);
                E->SetReadOnly(true);
            },
            "Undo:0 - Cut:0 Copy:0 Paste:1 Delete:0 - Select All:1"},
        {"text on the clipboard that the editor does not accept",
            [this] {
                fmx::TClipboardContent c;
                c.Set(fmx::ClipboardTextFormat, "pasted");
                fmx::SetClipboardContent(c);
                E->SetAcceptPasteFormats(TRVDragDropFormats{rvddRVF});
            },
            "Undo:0 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1"},
    };
    for (const Case& c : cases) {
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        fmx::SetClipboardContent({});
        BuildAndFormat("hello/0/0");
        Caret(0, 1);
        c.Prepare();
        EXPECT_EQ(RightClickMenu(), c.Items) << c.What;
    }
}

TEST_F(EditorMenuTest, TheRightButtonShowsTheEditorsMenuAndItsItemsAct) {
    BuildAndFormat("hello/0/0");
    Caret(0, 6);
    E->MouseUp(fmx::mbRight, {}, 30, 5);
    ASSERT_EQ(Recorder->Shown.size(), 1u);
    EXPECT_EQ(Recorder->Shown[0].Items, StandardItems);
    Recorder->Choose = u"Select All";
    E->ShowPopupMenu(30, 5);
    EXPECT_TRUE(E->SelectionExists());
    Recorder->Choose = u"Delete";
    E->ShowPopupMenu(30, 5);
    EXPECT_EQ(Text(), "");
    Recorder->Choose = u"Undo";
    E->ShowPopupMenu(30, 5);
    EXPECT_EQ(Text(), "hello");
}

TEST_F(EditorMenuTest, PasteFromTheMenuOfAReadOnlyEditorBeepsAndChangesNothing) {
    BuildAndFormat("hello/0/0");
    Caret(0, 6);
    fmx::TClipboardContent c;
    c.Set(fmx::ClipboardTextFormat, "pasted");
    fmx::SetClipboardContent(c);
    E->SetReadOnly(true);
    Recorder->Choose = u"Paste";
    E->ShowPopupMenu(30, 5);
    EXPECT_EQ(Text(), "hello");
    EXPECT_EQ(Beeps, 1);
    E->SetReadOnly(false);
    E->ShowPopupMenu(30, 5);
    EXPECT_EQ(Text(), "hellopasted");
}

// ---------------------------------------------------------------- the spelling menu

TEST_F(EditorMenuTest, SuggestionsForTheMisspelledWordComeFirstInBold) {
    BuildMisspelling();
    EXPECT_EQ(RightClickMenu(),
        "world*:1 would*:1 wold*:1 - Undo:0 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1");
    EXPECT_EQ(Asked, std::vector<std::string>{"wrold/0"});
    EXPECT_EQ(SpellItems(), 4);
    // Showing it again replaces the spelling items instead of adding more.
    EXPECT_EQ(RightClickMenu(),
        "world*:1 would*:1 wold*:1 - Undo:0 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1");
    EXPECT_EQ(SpellItems(), 4);
    // Showing the menu selects nothing.
    EXPECT_FALSE(E->SelectionExists());
}

TEST_F(EditorMenuTest, NoSpellingItemsWithoutAMisspellingOrWithoutSuggestions) {
    BuildMisspelling();
    Caret(0, 3);  // inside "hello"
    EXPECT_EQ(RightClickMenu(), StandardItems);
    EXPECT_TRUE(Asked.empty());
    Caret(0, 9);
    E->OnGetSpellingSuggestions() = [](const TRVUnicodeString&, Integer, std::vector<TRVUnicodeString>&) {};
    EXPECT_EQ(RightClickMenu(), StandardItems);
    EXPECT_EQ(SpellItems(), 0);
}

TEST_F(EditorMenuTest, ChoosingASuggestionReplacesTheWordAsOneUndoStep) {
    BuildMisspelling();
    const Integer groups = D()->UndoList->Count();
    Recorder->Choose = u"would";
    RightClickMenu();
    EXPECT_EQ(Text(), "hello would x");
    EXPECT_GE(Changes, 1);
    EXPECT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(E->UndoAction(), rvutInsert);
    E->Undo();
    EXPECT_EQ(Text(), "hello wrold x");
    EXPECT_EQ(D()->UndoList->Count(), groups);
}

TEST_F(EditorMenuTest, ASuggestionClickedAfterTheCaretLeftTheWordDoesNothing) {
    BuildMisspelling();
    RightClickMenu();
    fmx::TMenuItem* would = E->InternalPopupMenu()->Items(1);
    ASSERT_EQ(would->Text(), u"would");
    Caret(0, 2);
    would->Click();
    EXPECT_EQ(Text(), "hello wrold x");
    EXPECT_EQ(Changes, 0);
    EXPECT_FALSE(E->SelectionExists());
}

TEST_F(EditorMenuTest, TheMenuOfAMisspelledWordOpensBelowItsLine) {
    // Three lines of 80 pixels (8 characters of 10) each; the misspelled word is on the second.
    D()->AddNL(u"aaaaaaa bbbbbbb wrold cc", 0, 0);
    E->SetBounds(0, 0, 100, 300);
    Format();
    D()->GetItem(0)->AddMisspelling(17, 5);
    E->OnGetSpellingSuggestions() = [](const TRVUnicodeString&, Integer, std::vector<TRVUnicodeString>& S) {
        S = {u"world"};
    };
    Integer drawItemNo = -1, drawOffs = 0;
    D()->Item2DrawItem(0, 17, drawItemNo, drawOffs, rvdpBetterBelow);
    ASSERT_GE(drawItemNo, 1);
    const TRVDrawLineInfo* line = D()->DrawItems->Get(drawItemNo);
    Caret(0, 18);
    E->ShowPopupMenu(7, 3);
    ASSERT_EQ(Recorder->Shown.size(), 1u);
    EXPECT_EQ(Recorder->Shown[0].Point.X, 7);
    EXPECT_EQ(Recorder->Shown[0].Point.Y, line->Top + line->Height);
    // Without a misspelling at the caret the point stays where it was.
    Caret(0, 2);
    E->ShowPopupMenu(7, 3);
    EXPECT_EQ(Recorder->Shown[1].Point.Y, 3);
}

TEST_F(EditorMenuTest, AfterAPictureTheTextThatContinuesItsLineCounts) {
    struct Case {
        const char* Words;
        bool Counts;
    } cases[] = {
        {"ab/0/0 pic wrold/0/-1", true},
        {"ab/0/0 pic wrold/0/0", false},
    };
    for (const Case& c : cases) {
        D()->Clear();
        BuildAndFormat(c.Words);
        D()->GetItem(2)->AddMisspelling(1, 5);
        Caret(1, 1);
        TRVUnicodeString word;
        Integer styleNo = -1;
        EXPECT_EQ(E->GetCurrentMisspelling(false, word, styleNo), c.Counts) << c.Words;
        EXPECT_EQ(Narrow(word), c.Counts ? "wrold" : "") << c.Words;
        EXPECT_EQ(E->IsCurrentWordWrong(), c.Counts) << c.Words;
    }
    // With SelectIt the word is selected.
    D()->Clear();
    BuildAndFormat("ab/0/0 pic wrold/0/-1");
    D()->GetItem(2)->AddMisspelling(1, 5);
    Caret(1, 1);
    TRVUnicodeString word;
    Integer styleNo = -1;
    ASSERT_TRUE(E->GetCurrentMisspelling(true, word, styleNo));
    EXPECT_EQ(Narrow(E->GetSelTextW()), "wrold");
}

TEST_F(EditorMenuTest, AMarkBeyondTheItemsTextIsNoMisspelling) {
    // A mark the live spelling left behind after the text became shorter.
    BuildAndFormat("hello/0/0");
    D()->GetItem(0)->AddMisspelling(4, 9);
    Caret(0, 5);
    TRVUnicodeString word;
    Integer styleNo = -1;
    EXPECT_FALSE(E->GetCurrentMisspelling(true, word, styleNo));
    EXPECT_FALSE(E->SelectionExists());
}

TEST_F(EditorMenuTest, SpellingItemsLeaveTheirMenuAndTheListWhicheverGoesFirst) {
    BuildMisspelling();
    auto menu = std::make_unique<fmx::TPopupMenu>();
    menu->AddItem(u"Mine", u"mine", [](rtl::TObject*) {});
    E->AddSpellingMenuItems(menu.get());
    EXPECT_EQ(TMenuRecorder::Items(menu.get()), "world*:1 would*:1 wold*:1 - Mine:1");
    // Clearing the list frees the items: they leave the menu.
    E->ClearSpellingMenuItems();
    EXPECT_EQ(TMenuRecorder::Items(menu.get()), "Mine:1");
    // A menu freed first takes its items out of the list.
    E->AddSpellingMenuItems(menu.get());
    EXPECT_EQ(SpellItems(), 4);
    menu.reset();
    EXPECT_EQ(Props()->SpellMenuItems(), nullptr);
    // An editor freed first frees the items it made.
    menu = std::make_unique<fmx::TPopupMenu>();
    E->AddSpellingMenuItems(menu.get());
    EXPECT_EQ(menu->ItemsCount(), 4);
    E->SetTempCanvas(nullptr);
    E.reset();
    EXPECT_EQ(menu->ItemsCount(), 0);
}

// ---------------------------------------------------------------- the spell-checker service

TEST_F(EditorMenuTest, CheckSpellingNeedsARegisteredService) {
    BuildAndFormat("hello/0/0");
    TRVDataRootEvents* events = D()->GetRootEvents();
    E->SetCheckSpelling(true);
    EXPECT_FALSE(E->CheckSpelling());
    EXPECT_EQ(events->SpellService, nullptr);
    auto service = std::make_shared<TFakeSpellService>();
    fmx::SetPlatformSpellCheckerService(service);
    E->SetCheckSpelling(true);
    EXPECT_TRUE(E->CheckSpelling());
    EXPECT_EQ(events->SpellService, service);
    EXPECT_TRUE(events->CanCheckSpelling());
    E->SetCheckSpelling(false);
    EXPECT_FALSE(E->CheckSpelling());
    EXPECT_EQ(events->SpellService, nullptr);
}

TEST_F(EditorMenuTest, WithoutAHandlerTheServiceSuggests) {
    fmx::SetPlatformSpellCheckerService(std::make_shared<TFakeSpellService>());
    D()->AddNL(u"hello wrold x", 0, 0);
    Format();
    D()->GetItem(0)->AddMisspelling(7, 5);
    Caret(0, 8);
    E->SetCheckSpelling(true);
    EXPECT_EQ(RightClickMenu(),
        "world*:1 wold*:1 - Undo:0 - Cut:0 Copy:0 Paste:0 Delete:0 - Select All:1");
}

TEST_F(EditorMenuTest, TheTextSpellCheckRoles) {
    BuildMisspelling();
    std::vector<TRVUnicodeString> suggestions;
    EXPECT_TRUE(E->IsCurrentWordWrong());
    E->GetCurrentWordSuggestions(suggestions);
    EXPECT_EQ(suggestions.size(), 3u);
    EXPECT_EQ(Asked, std::vector<std::string>{"wrold/0"});
    // The word at the caret is asked for, misspelled or not.
    Caret(0, 3);
    EXPECT_FALSE(E->IsCurrentWordWrong());
    E->GetCurrentWordSuggestions(suggestions);
    EXPECT_EQ(Asked.back(), "hello/0");
    // No word at the caret: no suggestions, nobody asked.
    D()->Clear();
    BuildAndFormat("_/0/0");
    Caret(0, 1);
    Asked.clear();
    E->GetCurrentWordSuggestions(suggestions);
    EXPECT_TRUE(suggestions.empty());
    EXPECT_TRUE(Asked.empty());
}

}  // namespace
