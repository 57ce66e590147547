// The spelling dialogs as widgets: the word dialog's editing rules (editing the sentence turns
// Change into "replace the whole text" and disables what no longer applies; Undo Edit brings the
// word back; only single-line text is pasted), the answers and corrected texts of both dialogs,
// the hidden buttons of unsupported actions, and pictures of both for a look.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include "fmx/SpellForms.h"

namespace {

std::string N(const String& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString(); }

// The one dialog window that holds a widget of this name.
QDialog* Dialog(const char* ChildName) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->findChild<QWidget*>(QString::fromUtf8(ChildName)))
            return d;
    return nullptr;
}
template <class T>
T* Child(QDialog* D, const char* Name) {
    return D->findChild<T*>(QString::fromUtf8(Name));
}

// Which of the controls are enabled, as "Ignore ChangeAll Add Undo Suggestions Label" flags.
std::string Enabled(QDialog* D) {
    std::string r;
    for (const char* n : {"btnIgnore", "btnChangeAll", "btnAdd", "btnUndoEdit", "lstCorrections", "lblCmb"})
        r += Child<QWidget>(D, n)->isEnabled() ? '1' : '0';
    return r;
}

std::string DefaultButton(QDialog* D) {
    for (QPushButton* b : D->findChildren<QPushButton*>())
        if (b->isDefault()) return b->objectName().toStdString();
    return "";
}

void Grab(QDialog* D, const char* Name) {
    const char* dir = std::getenv("RV_SPELL_DIALOG_PNG");
    if (!dir) return;
    D->show();
    QApplication::processEvents();
    D->grab().save(QString::fromUtf8(dir) + "/" + QString::fromUtf8(Name));
    D->hide();
}

fmx::TSpellFormFont Arial10() { return {}; }

}  // namespace

TEST(SpellWordDialog, EditingTheSentenceReplacesTheWholeText) {
    auto f = fmx::CreateQtSpellForm(fmx::sfkWord);
    ASSERT_NE(f, nullptr);
    f->SetSuggestions({u"world", u"wild"});
    f->Init(u"wrld", u"hello wrld again", 7, 4, true, true, true, Arial10());
    QDialog* d = Dialog("btnUndoEdit");
    ASSERT_NE(d, nullptr);
    auto* rve = Child<QTextEdit>(d, "rve");
    EXPECT_EQ(rve->toPlainText().toStdString(), "hello wrld again");
    EXPECT_EQ(Enabled(d), "111011");
    EXPECT_EQ(DefaultButton(d), "btnIgnore");
    EXPECT_EQ(N(f->GetCorrectedText()), "world") << "the first suggestion is chosen";
    EXPECT_FALSE(f->IsReplacingItemText());
    Grab(d, "spell_word_dialog.png");

    // An edit: everything about the single word is off, Undo Edit on and the default.
    QTextCursor c = rve->textCursor();
    c.setPosition(0);
    c.insertText(QStringLiteral("Oh, "));
    EXPECT_TRUE(f->IsReplacingItemText());
    EXPECT_EQ(Enabled(d), "000100");
    EXPECT_EQ(DefaultButton(d), "btnUndoEdit");
    EXPECT_EQ(N(f->GetCorrectedText()), "Oh, hello wrld again");

    // Pasting: a line with a line break is refused, a single line goes in as plain text.
    rve->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral(" two\nlines"));
    rve->paste();
    EXPECT_EQ(rve->toPlainText().toStdString(), "Oh, hello wrld again");
    QApplication::clipboard()->setText(QStringLiteral(" now"));
    rve->paste();
    EXPECT_EQ(rve->toPlainText().toStdString(), "Oh, hello wrld again now");

    // Undo Edit: the original text and the single-word controls again.
    Child<QPushButton>(d, "btnUndoEdit")->click();
    EXPECT_EQ(rve->toPlainText().toStdString(), "hello wrld again");
    EXPECT_FALSE(f->IsReplacingItemText());
    EXPECT_EQ(Enabled(d), "111011");
    EXPECT_EQ(DefaultButton(d), "btnIgnore");
}

// Each button closes the dialog with its answer; the corrected text comes with it.
TEST(SpellDialogs, ButtonsAnswerWithTheirModalResults) {
    struct Case {
        fmx::TSpellFormKind Kind;
        const char* Button;
        Integer Result;
    } cases[] = {
        {fmx::sfkClassic, "btnIgnore", 7},     {fmx::sfkClassic, "btnIgnoreAll", 13},
        {fmx::sfkClassic, "btnChange", 6},     {fmx::sfkClassic, "btnChangeAll", 14},
        {fmx::sfkClassic, "btnAdd", 1},        {fmx::sfkClassic, "btnCancel", 2},
        {fmx::sfkWord, "btnChange", 6},        {fmx::sfkWord, "btnCancel", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        auto f = fmx::CreateQtSpellForm(c.Kind);
        f->SetSuggestions({u"world"});
        f->Init(u"wrld", u"wrld", 1, 4, true, true, true, Arial10());
        QDialog* d = Dialog(c.Kind == fmx::sfkWord ? "rve" : "txtWrongWord");
        ASSERT_NE(d, nullptr);
        QTimer::singleShot(0, [d, &c] { Child<QPushButton>(d, c.Button)->click(); });
        EXPECT_EQ(f->ShowModal(), c.Result);
        EXPECT_EQ(N(f->GetCorrectedText()), "world");
    }
}

// The classic dialog: the word in its box, a chosen suggestion in the correction box, typing a
// suggestion selects it, and a double click on a suggestion answers Change.
TEST(SpellClassicDialog, CorrectionFollowsTheSuggestions) {
    auto f = fmx::CreateQtSpellForm(fmx::sfkClassic);
    f->SetSuggestions({u"world", u"wild"});
    f->Init(u"wrld", u"a wrld", 3, 4, true, true, true, Arial10());
    QDialog* d = Dialog("txtWrongWord");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Child<QLineEdit>(d, "txtWrongWord")->text().toStdString(), "wrld");
    auto* list = Child<QListWidget>(d, "lstCorrections");
    list->setCurrentRow(1);
    EXPECT_EQ(N(f->GetCorrectedText()), "wild");
    auto* box = Child<QLineEdit>(d, "txtCorrection");
    box->clear();
    box->setFocus();
    for (QChar ch : QStringLiteral("world")) box->insert(QString(ch)), emit box->textEdited(box->text());
    EXPECT_EQ(list->currentRow(), 0);
    Grab(d, "spell_classic_dialog.png");
    QTimer::singleShot(0, [list] { emit list->itemDoubleClicked(list->item(0)); });
    EXPECT_EQ(f->ShowModal(), fmx::mrSpellChange);
    EXPECT_EQ(N(f->GetCorrectedText()), "world");
}

// Buttons of the actions the back end lacks are hidden.
TEST(SpellDialogs, UnsupportedActionsAreHidden) {
    auto f = fmx::CreateQtSpellForm(fmx::sfkClassic);
    f->Init(u"wrld", u"wrld", 1, 4, false, true, false, Arial10());
    QDialog* d = Dialog("txtWrongWord");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(Child<QPushButton>(d, "btnAdd")->isHidden());
    EXPECT_FALSE(Child<QPushButton>(d, "btnIgnoreAll")->isHidden());
    EXPECT_TRUE(Child<QPushButton>(d, "btnChangeAll")->isHidden());
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
