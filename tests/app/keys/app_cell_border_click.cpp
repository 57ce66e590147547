// Clicks beside the borders inside a long table, at 100 to 300 %, in the built program: a table of
// 300 rows and three columns with black borders (written by the test as RTF), whose cell of the
// third row and second column holds a blue "Cairo". At every pixel from the border's inner edge
// to 3 pixels into that cell, below the border between the second and third rows and right of
// the border between the first and second columns, a click and a digit typed. A press near a
// rule starts the rule's drag; released where it was pressed it is a click, and the digit goes
// into the cell under the pointer: on the border's own edge into one of the two cells it
// divides, inside the cell into that cell. Never into a new paragraph after the table (where the
// view would jump). The saved document tells where each digit went; the digit is undone then.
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

constexpr int kRows = 300;

bool IsBluish(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }

// "Before the table.", the table, "After the table.": US Letter landscape, 1 in margins, three
// 1.5 in columns with 0.5 pt borders.
std::string TableRtf() {
    std::string s =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\paperw15840\\paperh12240\\margl1440\\margr1440\\margt1440\\margb1440\\landscape\n"
        "\\pard\\plain\\f0\\fs22 Before the table.\\par\n";
    const char* border = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrs\\brdrw10\\brdrcf1"
                         "\\clbrdrb\\brdrs\\brdrw10\\brdrcf1\\clbrdrr\\brdrs\\brdrw10\\brdrcf1";
    for (int r = 1; r <= kRows; ++r) {
        s += "\\trowd\\trgaph108\\trleft0";
        for (int c = 1; c <= 3; ++c) s += std::string(border) + "\\cellx" + std::to_string(2160 * c);
        s += "\n";
        for (int c = 1; c <= 3; ++c) {
            s += "\\pard\\plain\\intbl\\f0\\fs22 ";
            // The other cells' words hold no digit, which the test types.
            s += r == 3 && c == 2 ? "{\\cf2 Cairo}" : "cell";
            s += "\\cell ";
        }
        s += "\\row\n";
    }
    s += "\\pard\\plain\\f0\\fs22 After the table.\\par\n}";
    return s;
}

int Count(const std::string& S, char C) { return int(std::count(S.begin(), S.end(), C)); }

struct TSession {
    TProgram& P;
    QRect View;
};

// The blue word's box on the screen; empty when it is not shown whole.
QRect FindCairo(const TSession& S) {
    const QRect box = InkBox(Screen().copy(S.View), IsBluish);
    if (box.isEmpty()) return box;
    const QRect at = box.translated(S.View.topLeft());
    return S.View.adjusted(0, 1, 0, -1).contains(at) ? at : QRect();
}

// What a click at a distance from a border is expected to do with the digit typed after it.
struct TClick {
    bool RowBorder;  // below the border between rows 2 and 3; else right of the one between columns 1 and 2
    int Distance;    // pixels from the border's inner edge into the cell
    char Digit;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_cell_border_click")) return rc;
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("long-table.rtf"));
    if (!WriteBytesTo(fixture, TableRtf())) {
        Check(false, "the table is written");
        return Finish();
    }
    TProgram p(fixture);
    if (!p.Start(IsBlue)) {
        Check(false, "the window shows the document");
        return Finish();
    }
    TSession s{p, PlaceLargeAndFindView(p)};
    if (s.View.isEmpty()) {
        Check(false, "the document's part of the window is found");
        return Finish();
    }
    // Each click far from the one before (below a row border, then right of a column border), so
    // that no two make a double click.
    const std::vector<TClick> clicks = {{true, 0, '1'}, {false, 0, '5'}, {true, 1, '2'}, {false, 1, '6'},
                                        {true, 2, '3'}, {false, 2, '7'}, {true, 3, '4'}, {false, 3, '8'}};
    int zoom = 100;
    for (int z : {100, 150, 200, 300}) {
        if (z != zoom) {
            const QImage before = Screen();
            ChooseZoom(p, zoom, z);
            WaitForScreenChange(before, s.View);
        }
        const std::string name = std::to_string(z) + " %";
        for (const TClick& c : clicks) {
            const std::string what = name + ", " + std::to_string(c.Distance) + " px " +
                                     (c.RowBorder ? "below the border between rows 2 and 3"
                                                  : "right of the border between columns 1 and 2");
            Keys({QStringLiteral("ctrl+Home")});
            WaitForStillScreen(s.View);
            const QRect word = FindCairo(s);
            if (word.isEmpty()) {
                Check(false, what + ": \"Cairo\" is on the screen");
                continue;
            }
            const QImage shot = Screen();
            const QPoint mid = word.center();
            // The inner edge of the border: the first dark pixel from the word towards it.
            QPoint at;
            if (c.RowBorder) {
                const int top = WalkToInk(shot, QPoint(word.right() + 4, mid.y()), 0, -1);
                if (top < 0) {
                    Check(false, what + ": the border above \"Cairo\" is found");
                    continue;
                }
                at = QPoint(word.right() + 4, top + c.Distance);
            } else {
                const int left = WalkToInk(shot, mid, -1, 0);
                if (left < 0) {
                    Check(false, what + ": the border left of \"Cairo\" is found");
                    continue;
                }
                at = QPoint(left + c.Distance, mid.y());
            }
            Click(at);
            Type(std::string(1, c.Digit).c_str());
            // Where the digit went, from the saved document; then undone, for the next click (a
            // click in the cell's left margin selects its line, which the digit replaced).
            if (!p.Save()) {
                Check(false, what + ": the document is saved");
                continue;
            }
            const TSaved saved = ReadSaved(p.File);
            // Typing over a selection is undone in two steps: the digit, then the deletion.
            for (int i = 0; i < 3; ++i) {
                Keys({QStringLiteral("ctrl+z")});
                if (WaitUntil([&] { return !FindCairo(s).isEmpty(); }, 1000)) break;
            }
            if (!saved.Read || saved.Cells.size() != size_t(kRows)) {
                Check(false, what + ": the saved document holds the table");
                continue;
            }
            std::string paras;
            for (const std::string& t : saved.Paras) paras += "[" + t + "]";
            const std::string& cell = saved.Cells[2][1];
            const std::string& other = c.RowBorder ? saved.Cells[1][1] : saved.Cells[2][0];
            const int inCell = Count(cell, c.Digit), inOther = Count(other, c.Digit);
            const std::string where = " (\"" + cell + "\", \"" + other + "\", " + paras + ")";
            Check(paras == "[Before the table.][After the table.]", what + ": nothing went outside the table" + where);
            if (c.Distance == 0)
                Check(inCell + inOther == 1, what + ": the digit went into a cell beside the border" + where);
            else
                Check(inCell == 1 && inOther == 0, what + ": the digit went into the cell" + where);
        }
    }
    // The last undo left the document changed: saved, it closes without a question.
    Check(p.Save() && p.Exit(), "the program ends");
    return Finish();
}
