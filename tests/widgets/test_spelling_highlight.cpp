// The spelling dialog's walk as the window shows it: while the dialog asks about a word, that word
// is shown selected in the editor, and only that word. The picture is the window as the platform
// last drew it (the offscreen platform's screen is its backing store), after the events the
// modal dialog lets run: a word asked about before and ignored must have been drawn again.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"
#include "fmx/SpellForms.h"
#include "spelling/fmxRVSpellChecker.h"
#include "style/fmxRVStyle.h"

namespace {

void PumpHighlight() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Every word but "is" is asked about; nothing else is done.
class TAskAll : public TRVSpellCheckerHelper {
public:
    TRVStringList Languages;
    TAskAll() { Languages.Add(u"en-US"); }
    const TRVStringList* GetAvailableLanguages() override { return &Languages; }
    void SetLanguage(const String&) override {}
    bool SupportsLanguage(const String& L) override { return L == u"en-US"; }
    String GetLanguage() override { return u"en-US"; }
    bool IsWordValid(const TRVUnicodeString& W) override { return CheckWord(W) == rvwcrOk; }
    TRVWordCheckResult CheckWord(const TRVUnicodeString& W) override { return W == u"is" ? rvwcrOk : rvwcrAsk; }
    std::unique_ptr<TRVStringList> Suggest(const TRVUnicodeString&) override { return nullptr; }
    std::unique_ptr<TRVStringList> SuggestEx(const String&, const TRVUnicodeString&) override { return nullptr; }
    void AddToDictionary(const TRVUnicodeString&) override {}
    void AddToIgnoreList(const TRVUnicodeString&) override {}
    void AddToAutoreplaceList(const TRVUnicodeString&, const TRVUnicodeString&) override {}
    String GetLanguageNameFromCode(const String& L) override { return L; }
    bool GetAutoCorrection(const TRVUnicodeString&, TRVUnicodeString&) override { return false; }
    TRVSpellFormActions SupportsFeatures() override { return {rvsfaIgnore, rvsfaIgnoreAll, rvsfaChange}; }
    std::unique_ptr<TRVStringList> GuessCompletions(const TRVUnicodeString&) override { return nullptr; }
    std::vector<fmx::TTextReplacement> CheckSentence(const String&, const TRVUnicodeString&) override { return {}; }
};

// A dialog that answers Ignore, after looking at the window while it is "shown".
class TLookingForm : public fmx::TfrmRVCustomSpell {
public:
    explicit TLookingForm(std::function<void(const String&)> ALook) : FLook(std::move(ALook)) {}
    fmx::TSpellFormKind Kind() const override { return fmx::sfkClassic; }
    void SetSuggestions(const std::vector<String>&) override {}
    void Init(const String& Word, const String&, Integer, Integer, bool, bool, bool, const fmx::TSpellFormFont&) override {
        FWord = Word;
    }
    Integer ShowModal() override {
        FLook(FWord);
        return fmx::mrSpellIgnore;
    }
    String GetCorrectedText() override { return {}; }
    void SetCaption(const String&) override {}

private:
    std::function<void(const String&)> FLook;
    String FWord;
};

// Not the paper: a selected word's box is filled with the selection colour (of a focused or an
// unfocused editor), while the letters of an unselected word cover a small part of it.
bool IsOffPaper(QRgb p) { return qRed(p) < 235 || qGreen(p) < 235 || qBlue(p) < 235; }

}  // namespace

TEST(SpellingHighlight, OnlyTheWordAskedAboutShowsSelected) {
    auto style = std::make_unique<TRVStyle>();
    if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    TRodoVudaEdit edit;
    edit.SetBounds(0, 0, 500, 200);
    edit.SetStyle(style.get());
    fmx::ShowInWindow(&edit, u"Spelling");
    edit.AddNL(u"Ths is wrnog and bda", 0, 0);
    edit.Format();
    edit.SetFocus();
    edit.SetSelectionBounds(0, 1, 0, 1);
    PumpHighlight();
    QWidget* widget = fmx::ControlWidget(&edit);
    ASSERT_NE(widget, nullptr);
    // Where each word is drawn, in the window's pixels: from the start of the word to its end.
    struct TWord {
        std::u16string Text;
        Integer From, To;
    };
    const std::vector<TWord> words{{u"Ths", 1, 4}, {u"wrnog", 8, 13}, {u"bda", 18, 21}};
    auto boxOf = [&](const TWord& W) {
        TRVCoord x1 = 0, x2 = 0, top = 0, bottom = 0;
        edit.RVData->GetCoordsOf(0, W.From, x1, top, bottom);
        edit.RVData->GetCoordsOf(0, W.To, x2, top, bottom);
        const TRVCoord ox = edit.RVData->GetHOffs(), oy = edit.RVData->GetVOffs();
        return QRect(QPoint(int(x1 - ox) + 1, int(top - oy) + 1), QPoint(int(x2 - ox) - 1, int(bottom - oy) - 1));
    };
    std::string seen;
    auto look = [&](const String& Word) {
        // The events the modal dialog's own loop would let run.
        PumpHighlight();
        QWindow* window = widget->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage();
        const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
        seen += std::string(Word.begin(), Word.end()) + ":";
        for (const TWord& w : words) {
            const QRect r = boxOf(w).translated(at);
            int selected = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (shown.rect().contains(x, y) && IsOffPaper(shown.pixel(x, y))) ++selected;
            if (selected * 10 > r.width() * r.height() * 6) seen += " " + std::string(w.Text.begin(), w.Text.end());
        }
        seen += ";";
    };
    auto checker = std::make_unique<TRVSpellChecker>(std::make_shared<TAskAll>());
    const fmx::TSpellFormFactory old =
        fmx::SetSpellFormFactory([&](fmx::TSpellFormKind) { return std::make_unique<TLookingForm>(look); });
    checker->Execute(&edit, rvesFromStart);
    fmx::SetSpellFormFactory(old);
    EXPECT_EQ(seen, "Ths: Ths;wrnog: wrnog;and:;bda: bda;");
}
