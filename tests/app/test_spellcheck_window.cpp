// The dialog-driven spell check started from the window (F7) over the system's dictionary, with
// a spelling dialog that answers from a script: the words asked about, the replacements, the
// window's commands and font boxes off while the walk runs and back afterwards (also after
// Cancel and after an exception), the close request refused meanwhile, "Spelling check
// complete" at the end.
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeySequence>
#include <gtest/gtest.h>
#include <deque>
#include <functional>
#include <stdexcept>

#include "AppTestUtil.h"
#include "fmx/SpellForms.h"

using namespace apptest;

namespace {

// One answer of the scripted dialog; While runs while the dialog is "shown".
struct TWinSpellAnswer {
    Integer Result = fmx::mrSpellIgnore;
    std::string Corrected;
    std::function<void()> While;
};

struct TWinSpellScript {
    std::deque<TWinSpellAnswer> Answers;  // none left: Ignore
    std::string Asked;                    // the words, separated by spaces
};

class TWinSpellForm : public fmx::TfrmRVCustomSpell {
public:
    TWinSpellForm(TWinSpellScript* S, fmx::TSpellFormKind K) : FScript(S), FKind(K) {}
    fmx::TSpellFormKind Kind() const override { return FKind; }
    void SetSuggestions(const std::vector<String>&) override {}
    void Init(const String& Word, const String&, Integer, Integer, bool, bool, bool, const fmx::TSpellFormFont&) override {
        FWord = Word;
    }
    Integer ShowModal() override {
        FScript->Asked += (FScript->Asked.empty() ? "" : " ") + U8(FWord);
        FAnswer = TWinSpellAnswer();
        if (!FScript->Answers.empty()) {
            FAnswer = FScript->Answers.front();
            FScript->Answers.pop_front();
        }
        if (FAnswer.While) FAnswer.While();
        return FAnswer.Result;
    }
    String GetCorrectedText() override { return U16(FAnswer.Corrected); }
    void SetCaption(const String&) override {}

private:
    TWinSpellScript* FScript;
    fmx::TSpellFormKind FKind;
    String FWord;
    TWinSpellAnswer FAnswer;
};

// Installs the scripted dialogs for one test.
struct TWinSpellFactory {
    TWinSpellScript Script;
    fmx::TSpellFormFactory Old;
    TWinSpellFactory() {
        Old = fmx::SetSpellFormFactory([this](fmx::TSpellFormKind K) {
            return std::make_unique<TWinSpellForm>(&Script, K);
        });
    }
    ~TWinSpellFactory() { fmx::SetSpellFormFactory(Old); }
};

// Commands that change the document or its file, and the check itself.
const char* const kWinSpellCommands[] = {"actNew", "actOpen", "actSave", "actSaveAs", "actPaste", "actSelectAll",
    "actBold", "actParaCenter", "actInsertImage", "mitSortAlphabetical", "btnNumbering", "actSpellingCheck"};

std::string WinSpellEnabledCommands(TForm1& Form) {
    std::string r;
    for (const char* name : kWinSpellCommands)
        if (Form.Action(name)->isEnabled()) r += std::string(r.empty() ? "" : " ") + name;
    if (Form.FontBox()->isEnabled()) r += " font";
    if (Form.FontSizeBox()->isEnabled()) r += " size";
    return r;
}

// A window with a dictionary and a line with three misspelt words; the caret at its start.
bool WinSpellReady(TWindowFixture& Fx) {
    TForm1& form = Fx.Make({}, {}, true);
    if (!form.Action("actSpellingCheck")->isEnabled()) return false;
    Fx.Type("Ths is a tset of the chek");
    form.Editor().SetSelectionBounds(0, 1, 0, 1);
    return true;
}

}  // namespace

TEST(AppSpellCheck, F7WalksTheDocumentWithTheCommandsOff) {
    TWindowFixture fx;
    if (!WinSpellReady(fx)) GTEST_SKIP() << "no dictionary";
    TForm1& form = *fx.Form;
    EXPECT_EQ(form.Action("actSpellingCheck")->shortcut(), QKeySequence(Qt::Key_F7));
    const std::string before = WinSpellEnabledCommands(form);
    EXPECT_NE(before.find("mitSortAlphabetical"), std::string::npos) << before;
    EXPECT_NE(before.find("font size"), std::string::npos) << before;

    TWinSpellFactory dialogs;
    std::string during;
    bool checkingDuring = false, closeAccepted = true;
    std::string textDuring;
    dialogs.Script.Answers = {
        {fmx::mrSpellChange, "This",
            [&] {
                during = WinSpellEnabledCommands(form);
                checkingDuring = form.SpellChecking();
                QCloseEvent close;
                QCoreApplication::sendEvent(&form, &close);
                closeAccepted = close.isAccepted();
                // Keys reach a read-only editor: nothing is typed.
                fx.TypeKeys("zz");
                textDuring = DocText(form.Editor());
            }},
        {fmx::mrSpellIgnore, ""},
        {fmx::mrSpellChange, "check"},
    };
    form.Action("actSpellingCheck")->trigger();
    EXPECT_EQ(dialogs.Script.Asked, "Ths tset chek");
    EXPECT_EQ(DocText(form.Editor()), "This is a tset of the check");
    EXPECT_TRUE(checkingDuring);
    EXPECT_EQ(during, "");
    EXPECT_FALSE(closeAccepted);
    EXPECT_FALSE(form.CanClose());
    EXPECT_EQ(textDuring, "Ths is a tset of the chek");
    EXPECT_EQ(fx.Dialogs->Informations, std::vector<std::string>{"Spelling check complete"});

    // Afterwards: the commands as they were, the close request the window's own again.
    EXPECT_FALSE(form.SpellChecking());
    EXPECT_EQ(WinSpellEnabledCommands(form), before);
    EXPECT_TRUE(fmx::QueryMainFormClose());
    // Each replacement is an undo step of its own.
    ASSERT_TRUE(form.Action("actUndo")->isEnabled());
    form.Action("actUndo")->trigger();
    EXPECT_EQ(DocText(form.Editor()), "This is a tset of the chek");
    form.Action("actUndo")->trigger();
    EXPECT_EQ(DocText(form.Editor()), "Ths is a tset of the chek");
}

TEST(AppSpellCheck, CancelStopsAndStillReportsTheEnd) {
    TWindowFixture fx;
    if (!WinSpellReady(fx)) GTEST_SKIP() << "no dictionary";
    TForm1& form = *fx.Form;
    const std::string before = WinSpellEnabledCommands(form);
    TWinSpellFactory dialogs;
    dialogs.Script.Answers = {{fmx::mrSpellIgnore, ""}, {fmx::mrSpellCancel, "test"}};
    form.Action("actSpellingCheck")->trigger();
    EXPECT_EQ(dialogs.Script.Asked, "Ths tset");
    EXPECT_EQ(DocText(form.Editor()), "Ths is a tset of the chek");
    EXPECT_EQ(fx.Dialogs->Informations, std::vector<std::string>{"Spelling check complete"});
    EXPECT_EQ(WinSpellEnabledCommands(form), before);
    EXPECT_FALSE(form.Editor().ReadOnly());
}

TEST(AppSpellCheck, CommandsComeBackAfterAnException) {
    TWindowFixture fx;
    if (!WinSpellReady(fx)) GTEST_SKIP() << "no dictionary";
    TForm1& form = *fx.Form;
    const std::string before = WinSpellEnabledCommands(form);
    TWinSpellFactory dialogs;
    dialogs.Script.Answers = {{fmx::mrSpellIgnore, "", [] { throw std::runtime_error("dialog failed"); }}};
    EXPECT_THROW(form.actSpellingCheckExecute(), std::runtime_error);
    EXPECT_FALSE(form.SpellChecking());
    EXPECT_EQ(WinSpellEnabledCommands(form), before);
    EXPECT_TRUE(fmx::QueryMainFormClose());
    EXPECT_FALSE(form.Editor().ReadOnly());
    EXPECT_TRUE(fx.Dialogs->Informations.empty());
}
