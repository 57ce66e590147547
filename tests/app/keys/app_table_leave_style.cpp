// The look of text typed where the caret stands after leaving a table, in the built program: a
// letter (written by the test as RTF) whose first line is bold, then plain text, a table of plain
// cells (its last cell a blue "Cairo") and a plain paragraph after it. The caret is
// put on the bold line first (Ctrl+Home), then into the cell, then out of the table: by Down out
// of the last row, and by End and Right out of the cell. The letter typed then is plain, like all
// text around it: the saved document tells.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <algorithm>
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

struct TWay {
    const char* Name;
    const char* Letter;
    void (*Leave)();
};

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
        {"Down out of the last row", "E", [] { Keys({QStringLiteral("Down")}); }},
        {"End and Right out of the cell", "F",
         [] { Keys({QStringLiteral("End"), QStringLiteral("Right")}); }},
    };
    for (const TWay& way : ways) {
        Keys({QStringLiteral("ctrl+Home")});
        const QImage shot = WaitForStillScreen(view);
        const QRect box = InkBox(shot.copy(view), IsBluish);
        if (box.isEmpty()) {
            Check(false, std::string(way.Name) + ": \"Cairo\" is on the screen");
            continue;
        }
        const QRect word = box.translated(view.topLeft());
        const QPoint mid = word.center();
        Click(QPoint(word.right() + 2, mid.y()));
        way.Leave();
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
        Check(after.find(way.Letter) != std::string::npos,
              std::string(way.Name) + ": \"" + way.Letter + "\" is after the table: " + paras);
    Check(after.find('{') == std::string::npos, "every letter typed after the table is plain: " + paras);
    Check(p.Exit(), "the program ends");
    return Finish();
}
