// Selecting and moving text with the mouse as people do it, through the built program under a
// virtual X display: the button pressed, held still a moment (0.2, 0.8 and 1.5 s), then the
// pointer moved in steps at a hand's speed and the button released.
// - A press held before a drag is no long tap: the drag selects from the press to where the
//   pointer goes (Ctrl+C, the X clipboard read with xclip holds all of it).
// - A press inside a selection, held, then a drag moves the whole selection: within a
//   paragraph, into another paragraph, a selection across two paragraphs, into a table cell and
//   out of one. The saved file holds the moved text; one Ctrl+Z gives back the text as it was,
//   one Ctrl+Y moves it again (each read back from the saved file), where the selection and the
//   drop point are in the same document (into and out of a cell each editor keeps its own step).
// The fixture (tests/data/app/keys/mouse-drag.docx) colours each paragraph and cell of its own:
// the words are found on the screen by their colour, before anything is selected.
//
// Without xdotool or an X display the test reports itself skipped; without xclip the clipboard
// checks report themselves skipped.
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

bool IsOrange(QRgb p) { return qRed(p) > 180 && qGreen(p) > 80 && qGreen(p) < 170 && qBlue(p) < 70; }
bool IsCyan(QRgb p) { return qRed(p) < 70 && qGreen(p) > 140 && qBlue(p) > 140 && std::abs(qGreen(p) - qBlue(p)) < 40; }

bool HasXclip() { return !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(); }

// The plain text on the X clipboard, line ends as "\n".
std::string Clipboard() {
    QProcess p;
    p.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    p.waitForFinished(5000);
    std::string s = p.readAllStandardOutput().toStdString();
    std::erase(s, '\r');
    return s;
}

// The words of the one line drawn in a colour, left to right: runs of columns with ink of
// that colour, apart by 4 columns or more (a space; letters of a word stand closer).
std::vector<QRect> WordsOf(const QImage& S, bool (*Test)(QRgb)) {
    const QRect box = InkBox(S, Test);
    std::vector<QRect> words;
    if (box.isEmpty()) return words;
    int start = -1, gap = 0;
    for (int x = box.left(); x <= box.right() + 4; ++x) {
        bool ink = false;
        for (int y = box.top(); y <= box.bottom() && x <= box.right() && !ink; ++y) ink = Test(S.pixel(x, y));
        if (ink) {
            if (start < 0) start = x;
            gap = 0;
        } else if (start >= 0 && ++gap >= 4) {
            words.emplace_back(QPoint(start, box.top()), QPoint(x - gap, box.bottom()));
            start = -1;
        }
    }
    return words;
}

// The words of the fixture on the screen: its three paragraphs and the two cells.
struct TWords {
    std::vector<QRect> P1, P2, P3, A1, B1;
    bool Found() const { return P1.size() == 5 && P2.size() == 5 && P3.size() == 5 && A1.size() == 3 && B1.size() == 4; }
    std::string Counts() const {
        return std::to_string(P1.size()) + " " + std::to_string(P2.size()) + " " + std::to_string(P3.size()) + " " +
               std::to_string(A1.size()) + " " + std::to_string(B1.size());
    }
};

TWords FindWords() {
    const QImage s = Screen();
    return {WordsOf(s, IsMagenta), WordsOf(s, IsBlue), WordsOf(s, IsGreen), WordsOf(s, IsOrange), WordsOf(s, IsCyan)};
}

// A point just inside a word's left edge (the caret goes before it), its middle.
QPoint Before(const QRect& W) { return {W.left() + 1, W.center().y()}; }
QPoint Inside(const QRect& W) { return W.center(); }

void MoveTo(QPoint P) { Xdotool({QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y())}); }

// The left button pressed at From, held still HoldMs, moved to To in ten steps of 50 ms, a last
// small wiggle there (so that the last position reaches a drag in progress), released.
void DragHeld(QPoint From, int HoldMs, QPoint To) {
    MoveTo(From);
    Sleep(150);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Sleep(HoldMs);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        MoveTo(From + (To - From) * i / steps);
        Sleep(50);
    }
    MoveTo(To + QPoint(1, 0));
    Sleep(100);
    MoveTo(To);
    Sleep(150);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Sleep(500);
}

const std::array<const char*, 3> kParas = {
    "Alpha beta gamma delta epsilon.", "Zeta eta theta iota kappa.", "Lambda mu nu xi omicron."};
const std::array<const char*, 2> kCells = {"Sigma tau upsilon.", "Phi chi psi omega."};

// What the saved file holds: its first three paragraphs and the two cells, " / " between.
std::string SavedText(TProgram& P) {
    if (!P.Save()) return "(not saved)";
    const TSaved s = ReadSaved(P.File);
    if (!s.Read) return "(not read)";
    std::string r;
    for (size_t i = 0; i < 3 && i < s.Paras.size(); ++i) r += s.Paras[i] + " / ";
    if (s.Cells.size() == 1 && s.Cells[0].size() == 2) r += s.Cells[0][0] + " / " + s.Cells[0][1];
    return r;
}

std::string Joined(const std::array<const char*, 3>& Paras, const std::array<const char*, 2>& Cells) {
    return std::string(Paras[0]) + " / " + Paras[1] + " / " + Paras[2] + " / " + Cells[0] + " / " + Cells[1];
}

// Presses held 0.2, 0.8 and 1.5 s on the start of "Zeta", then a drag past the end of its
// line: the whole line is selected (copied).
void RunHeldSelection() {
    const std::string name = "a held press, then a drag";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/mouse-drag.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const TWords w = FindWords();
    Check(w.Found(), name + ": the words are found on the screen (" + w.Counts() + ")");
    if (!w.Found()) return;
    for (int hold : {200, 800, 1500}) {
        const std::string what = name + " (held " + std::to_string(hold) + " ms)";
        DragHeld(Before(w.P2[0]) + QPoint(1, 0), hold, QPoint(w.P2[4].right() + 40, w.P2[4].center().y()));
        Keys({QStringLiteral("ctrl+c")});
        Check(Clipboard() == kParas[1], what + ": the line is selected (the clipboard holds \"" + Clipboard() + "\")");
        // A click right of the last paragraph: nothing selected any more.
        Click(QPoint(w.P3[4].right() + 60, w.P3[4].center().y()));
    }
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

struct TMoveCase {
    const char* Name;
    int Hold;
    // Selects, with keys or the mouse.
    std::function<void(const TWords&)> Select;
    const char* Selected;  // the selection's text, as copied
    std::function<QPoint(const TWords&)> Press, Drop;
    std::array<const char*, 3> Paras;
    std::array<const char*, 2> Cells;
    // Whether the move is checked to be one undo step.
    bool OneStep = true;
};

void RunMove(const TMoveCase& C) {
    const std::string name = std::string(C.Name) + " (held " + std::to_string(C.Hold) + " ms)";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/mouse-drag.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const TWords w = FindWords();
    Check(w.Found(), name + ": the words are found on the screen (" + w.Counts() + ")");
    if (!w.Found()) return;
    C.Select(w);
    if (HasXclip()) {
        Keys({QStringLiteral("ctrl+c")});
        Check(Clipboard() == C.Selected, name + ": selected \"" + C.Selected + "\" (copied \"" + Clipboard() + "\")");
    }
    DragHeld(C.Press(w), C.Hold, C.Drop(w));
    const std::string moved = Joined(C.Paras, C.Cells), original = Joined(kParas, kCells);
    std::string saved = SavedText(p);
    Check(saved == moved, name + ": the whole selection moved (saved \"" + saved + "\")");
    if (!C.OneStep) {
        Check(p.Exit(), name + ": Alt+F4 closed the program");
        return;
    }
    Keys({QStringLiteral("ctrl+z")});
    saved = SavedText(p);
    Check(saved == original, name + ": one Ctrl+Z gives back the text as it was (saved \"" + saved + "\")");
    Keys({QStringLiteral("ctrl+y")});
    saved = SavedText(p);
    Check(saved == moved, name + ": one Ctrl+Y moves it again (saved \"" + saved + "\")");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

// "beta gamma " of the first paragraph, selected by keys.
void SelectBetaGamma(const TWords&) {
    Keys({QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+Right"), QStringLiteral("shift+ctrl+Right"),
        QStringLiteral("shift+ctrl+Right")});
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_mouse_drag")) return rc;
    const bool xclip = HasXclip();
    if (xclip) RunHeldSelection();
    else std::printf("skipped: the held selection is read from the clipboard, which needs xclip\n");

    std::vector<TMoveCase> cases;
    for (int hold : {200, 800, 1500})
        cases.push_back({"\"beta gamma \" dragged into the third paragraph", hold, SelectBetaGamma, "beta gamma ",
            [](const TWords& W) { return Inside(W.P1[2]); }, [](const TWords& W) { return Before(W.P3[1]); },
            {"Alpha delta epsilon.", kParas[1], "Lambda beta gamma mu nu xi omicron."}, kCells});
    cases.push_back({"\"beta \" dragged within its paragraph", 800,
        [](const TWords&) {
            Keys({QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+Right"), QStringLiteral("shift+ctrl+Right")});
        },
        "beta ", [](const TWords& W) { return Inside(W.P1[1]); }, [](const TWords& W) { return Before(W.P1[4]); },
        {"Alpha gamma delta beta epsilon.", kParas[1], kParas[2]}, kCells});
    cases.push_back({"a selection across two paragraphs dragged into the third", 800,
        [](const TWords& W) { DragHeld(Before(W.P1[3]), 150, Before(W.P2[2])); }, "delta epsilon.\nZeta eta ",
        [](const TWords& W) { return Inside(W.P1[4]); }, [](const TWords& W) { return Before(W.P3[3]); },
        {"Alpha beta gamma theta iota kappa.", "Lambda mu nu delta epsilon.", "Zeta eta xi omicron."}, kCells});
    cases.push_back({"\"gamma \" dragged into a table cell", 800,
        [](const TWords&) {
            Keys({QStringLiteral("ctrl+Home"), QStringLiteral("ctrl+Right"), QStringLiteral("ctrl+Right"),
                QStringLiteral("shift+ctrl+Right")});
        },
        "gamma ", [](const TWords& W) { return Inside(W.P1[2]); }, [](const TWords& W) { return Before(W.A1[1]); },
        {"Alpha beta delta epsilon.", kParas[1], kParas[2]}, {"Sigma gamma tau upsilon.", kCells[1]}, false});
    cases.push_back({"\"chi \" dragged out of a table cell", 800,
        [](const TWords& W) { DragHeld(Before(W.B1[1]), 150, Before(W.B1[2])); }, "chi ",
        [](const TWords& W) { return Inside(W.B1[1]); }, [](const TWords& W) { return Before(W.P2[3]); },
        {kParas[0], "Zeta eta theta chi iota kappa.", kParas[2]}, {kCells[0], "Phi psi omega."}, false});
    for (const TMoveCase& c : cases) RunMove(c);
    const int rc = Finish();
    return rc == 0 && !xclip ? kSkip : rc;
}
