// A long word typed into a cell of a table inside a table cell, at 200 and 300 %, in the built
// program: the letter (written by the test as RTF) is a landscape page whose table's right cell
// holds a table of a wide and a narrow column; the narrow cell, far right on the page, holds a
// magenta "Nord". At those zooms the cell lies right of what the window shows first. A click
// into the cell at 100 % (right of its word), the zoom box, End (which shows the caret); then
// a long word typed a letter at a time, so that the cell's line breaks inside the word and again.
// After every letter the cell's text is in view: the view follows the caret there and never goes
// back to the page's left edge. The saved document holds every letter.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "UserSession.h"

using namespace rvuser;

namespace {

bool IsMagentaish(QRgb p) { return std::min(qRed(p), qBlue(p)) - qGreen(p) > 60; }

std::string LetterRtf() {
    const char* border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                         "\\clbrdrr\\brdrs\\brdrw10";
    std::string b(border);
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
           "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue192;}"
           "\\paperw15840\\paperh12240\\margl1440\\margr1440\\margt1440\\margb1440\\landscape\\f0\\fs22\n"
           "\\pard The table below.\\par\n"
           "\\pard\\intbl\\itap1 Outer left\\cell\n"
           "\\pard\\intbl\\itap2 Inner wide\\nestcell\\pard\\intbl\\itap2 {\\cf2 Nord}\\nestcell\n"
           "{\\*\\nesttableprops\\trowd\\trgaph108" + b + "\\cellx6480" + b + "\\cellx8640\\nestrow}{\\nonesttables\\par}\n"
           "\\pard\\intbl\\itap1 \\cell\n"
           "\\trowd\\trgaph108" + b + "\\cellx4320" + b + "\\cellx12960\\row\n"
           "\\pard The end.\\par\n}";
}

// The box of the magenta text inside View; empty when none of it is shown.
QRect MagentaBox(const QImage& S, const QRect& View) {
    const QRect box = InkBox(S.copy(View), IsMagentaish);
    return box.isEmpty() ? box : box.translated(View.topLeft());
}

// Types Letters one at a time at Zoom; after each the cell's text is in view. The letters typed
// are added to Typed.
void TypeLongWord(const QRect& View, int Zoom, const std::string& Letters, std::string& Typed) {
    const std::string at = " at " + std::to_string(Zoom) + " %";
    int lost = 0;
    std::string first;
    for (char c : Letters) {
        const char letter[2] = {c, 0};
        Type(letter);
        Typed += c;
        const QImage s = WaitForStillScreen(View);
        if (MagentaBox(s, View).isEmpty()) {
            if (lost++ == 0) {
                first = Typed;
                s.copy(View).save(QStringLiteral("app_nested_long_word-%1.png").arg(Zoom));
            }
        }
    }
    Check(lost == 0, "the cell's text stays in view after every letter of a long word" + at + " (" +
                         std::to_string(lost) + " of " + std::to_string(Letters.size()) + " letters out of view" +
                         (lost ? ", first after \"" + first + "\"" : std::string()) + ")");
    const std::vector<QRect> carets = BlinkingCarets(View);
    const QRect text = MagentaBox(Screen(), View);
    bool near = false;
    for (const QRect& c : carets) near = near || (!text.isEmpty() && c.intersects(text.adjusted(-8, -8, 8, 8)));
    Check(near, "the caret is in view at the end of the typed text" + at);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_nested_long_word")) return rc;
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("nested.rtf"));
    if (!WriteBytesTo(fixture, LetterRtf())) {
        Check(false, "the letter is written");
        return Finish();
    }
    TProgram p(fixture);
    if (!p.Start(IsMagentaish)) {
        Check(false, "the window shows the document");
        return Finish();
    }
    const QRect view = PlaceLargeAndFindView(p);
    if (view.isEmpty()) {
        Check(false, "the document's part of the window is found");
        return Finish();
    }
    const QRect word = MagentaBox(WaitForStillScreen(view), view);
    if (word.isEmpty()) {
        Check(false, "\"Nord\" is on the screen at 100 %");
        return Finish();
    }
    Click(QPoint(word.right() + 3, word.center().y()));
    std::string typed = "Nord";
    int zoom = 100;
    for (const auto& [z, letters] : {std::pair<int, std::string>{200, "abcdefghijklmnopqrstuvwxyz"},
                                     std::pair<int, std::string>{300, "abcdefghijklmnopqrstuvwxyz"}}) {
        const QImage before = Screen();
        ChooseZoom(p, zoom, z);
        WaitForScreenChange(before, view);
        // End shows the caret, which the zoom left out of view.
        Keys({QStringLiteral("End")});
        const bool shown = WaitUntil([&] { return !MagentaBox(Screen(), view).isEmpty(); });
        Check(shown, "the cell is in view after End at " + std::to_string(z) + " %");
        if (!shown) continue;
        // The cell lies right of the first screen: the view was scrolled to show it.
        TypeLongWord(view, z, letters, typed);
    }
    if (!p.Save()) {
        Check(false, "the document is saved");
        return Finish();
    }
    const std::string table = SavedTableText(p.File);
    Check(table.find(typed) != std::string::npos, "every letter is kept in the cell (" + table + ")");
    Check(p.Exit(), "the program ends");
    return Finish();
}
