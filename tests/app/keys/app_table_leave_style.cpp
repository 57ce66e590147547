// The look of text typed where the caret stands after leaving a table, in the built program: a
// letter (written by the test as RTF) whose first line is bold, then plain text, a table of plain
// cells (its last cell a blue "Cairo") and a plain paragraph after it. The caret is
// put on the bold line first (Ctrl+Home), then into the cell, then out of the table: by Down out
// of the last row, by End and Right out of the cell, by a click right of the table (beside the
// cell's row) and by a click below it (in the paragraph after it, right of its text). The letter
// typed then goes where the caret went, not into the cell just left, and is plain, like all text
// around it: the saved document tells.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

bool IsBluish(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }

std::string LetterRtf() {
    std::string s =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\paperw15840\\paperh12240\\margl1440\\margr1440\\margt1440\\margb1440\\landscape\n"
        "\\pard\\plain\\f0\\fs22\\b Dear Sir,\\b0\\par\n"
        "\\pard\\plain\\f0\\fs22 The prices are these.\\par\n";
    const char* border = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrs\\brdrw10\\brdrcf1"
                         "\\clbrdrb\\brdrs\\brdrw10\\brdrcf1\\clbrdrr\\brdrs\\brdrw10\\brdrcf1";
    for (int r = 1; r <= 3; ++r) {
        s += "\\trowd\\trgaph108\\trleft0";
        for (int c = 1; c <= 3; ++c) s += std::string(border) + "\\cellx" + std::to_string(2160 * c);
        s += "\n";
        for (int c = 1; c <= 3; ++c) {
            s += "\\pard\\plain\\intbl\\f0\\fs22 ";
            s += r == 3 && c == 3 ? "{\\cf2 Cairo}" : "r" + std::to_string(r) + "c" + std::to_string(c);
            s += "\\cell ";
        }
        s += "\\row\n";
    }
    s += "\\pard\\plain\\f0\\fs22 Yours faithfully.\\par\n}";
    return s;
}

// A way out of the cell, given where its word ("Cairo") is on the screen.
struct TWay {
    const char* Name;
    const char* Letter;
    const char* Where;  // the text after the table that holds the letter
    std::function<void(const QRect& Word)> Leave;
};

// The first pixel from P in the direction (DX, DY) past the caret's columns that is darker than
// the paper (a border of half a point is grey at 100 %); -1 when none.
int WalkToLine(QPoint P, int DX, int DY) {
    const QImage s = Screen();
    for (QPoint q = P + QPoint(DX, DY) * 4; s.rect().contains(q); q += QPoint(DX, DY))
        if (qGray(s.pixel(q)) < 200) return DX ? q.x() : q.y();
    return -1;
}

// The table's border right of the word and the one below it (the last row's), found on the
// screen; -1 when not found.
int BorderRightOf(const QRect& Word) { return WalkToLine(QPoint(Word.right(), Word.center().y()), 1, 0); }
int BorderBelow(const QRect& Word) { return WalkToLine(QPoint(Word.center().x(), Word.bottom()), 0, 1); }

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_table_leave_style")) return rc;
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("letter.rtf"));
    if (!WriteBytesTo(fixture, LetterRtf())) {
        Check(false, "the letter is written");
        return Finish();
    }
    TProgram p(fixture);
    if (!p.Start(IsBlue)) {
        Check(false, "the window shows the document");
        return Finish();
    }
    const QRect view = PlaceLargeAndFindView(p);
    if (view.isEmpty()) {
        Check(false, "the document's part of the window is found");
        return Finish();
    }
    const TWay ways[] = {
        // On the line after the table ("Yours faithfully."), under the cell and right of that
        // line's text: the caret goes to the end of that paragraph. First, before the other ways
        // add paragraphs after the table.
        {"a click below the table", "H", "Yours faithfully.H",
         [](const QRect& Word) {
             const int border = BorderBelow(Word);
             Check(border > Word.bottom(), "the table's bottom border is found");
             Click(QPoint(Word.center().x(), std::max(border, Word.bottom()) + Word.height()));
         }},
        {"Down out of the last row", "E", "E", [](const QRect&) { Keys({QStringLiteral("Down")}); }},
        {"End and Right out of the cell", "F", "F",
         [](const QRect&) { Keys({QStringLiteral("End"), QStringLiteral("Right")}); }},
        // Beside the last row, well right of the table: the caret goes after the table.
        {"a click right of the table", "G", "G",
         [](const QRect& Word) {
             const int border = BorderRightOf(Word);
             Check(border > Word.right(), "the table's right border is found");
             Click(QPoint(std::max(border, Word.right()) + 40, Word.center().y()));
         }},
    };
    for (const TWay& way : ways) {
        Keys({QStringLiteral("ctrl+Home")});
        // "Cairo" in the table's last column: the letters typed after the table, at the page's
        // left edge, may take its colour.
        const QRect column = view.adjusted(250, 0, 0, 0);
        const QImage shot = WaitForStillScreen(view);
        const QRect box = InkBox(shot.copy(column), IsBluish);
        if (box.isEmpty()) {
            Check(false, std::string(way.Name) + ": \"Cairo\" is on the screen");
            continue;
        }
        const QRect word = box.translated(column.topLeft());
        const QPoint mid = word.center();
        Click(QPoint(word.right() + 2, mid.y()));
        way.Leave(word);
        Type(way.Letter);
    }
    if (!p.Save()) {
        Check(false, "the document is saved");
        return Finish();
    }
    const TSavedRuns saved = ReadSavedRuns(p.File);
    std::string paras;
    for (const std::string& s : saved.Paras) paras += "[" + s + "]";
    Check(saved.Read, "the saved document is read");
    Check(saved.Cells.size() == 3 && saved.Cells[2][2] == "Cairo",
          "the cell keeps its word only (\"" + (saved.Cells.size() == 3 ? saved.Cells[2][2] : std::string()) + "\")");
    // Each letter is in the text after the table, and no bold starts anywhere but on the first line.
    Check(saved.Paras.size() >= 3 && saved.Paras[0] == "{b}Dear Sir,", "the first line stays bold: " + paras);
    std::string after;
    for (size_t i = 2; i < saved.Paras.size(); ++i) after += saved.Paras[i];
    for (const TWay& way : ways)
        Check(after.find(way.Where) != std::string::npos,
              std::string(way.Name) + ": \"" + way.Letter + "\" is after the table, in \"" + way.Where + "\": " + paras);
    Check(after.find('{') == std::string::npos, "every letter typed after the table is plain: " + paras);
    Check(p.Exit(), "the program ends");
    return Finish();
}
