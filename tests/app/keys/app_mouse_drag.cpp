// Selecting and moving text with the mouse as people do it, through the built program under a
// virtual X display: the button pressed, held still a moment (0.2, 0.8 and 1.5 s), then the
// pointer moved in steps at a hand's speed and the button released.
// - A press held before a drag is no long tap: the drag selects from the press to where the
//   pointer goes (Ctrl+C, the X clipboard read with xclip holds the whole line).
// - A press inside a selection, held, then a drag moves the whole selection: within a
//   paragraph, into another paragraph, a selection across two paragraphs, into a table cell, out
//   of one, within one and from one cell into the other. The saved file holds the moved text;
//   one Ctrl+Z gives back the text as it was, one Ctrl+Y moves it again (each read back from the
//   saved file).
//
// - A word dragged into a cell of a table inside a table cell, between the two cells of such a
//   table and from the outer cell into an inner one; and a word dragged out of such a cell into
//   the first paragraph, below the table, into the outer cell of the other row and into the
//   other inner table (one program start for these rows): one Ctrl+Z gives back the document as
//   it was, one Ctrl+Y moves the word again. The same word dropped onto itself, and dragged to
//   the first paragraph but cancelled with Escape, stays where it was.
//
// Places are found through the program itself: a word is selected with the keys and the box the
// program paints in the selection colour is where that word stands (the press goes into the
// middle of the dragged selection's box, the drop just inside the left edge of the target
// word's box). The fixture is tests/data/app/keys/mouse-drag.docx; the rows of tables inside
// cells use mouse-drag-nested.docx, whose words are found by their colours, and select the
// dragged word with a double click.
//
// Without xdotool or an X display the test reports itself skipped; without xclip too, since
// the selections are read back from the clipboard.
#include <QGuiApplication>
#include <QStyleHints>
#include <QProcess>
#include <QStandardPaths>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "UserSession.h"
#include "tables/fmxRVTable.h"

using namespace rvuser;

namespace {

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

// What Ctrl+C copies now (Keys waits until the program has handled the key, which puts the
// copy on the clipboard).
std::string Copied() {
    Keys({QStringLiteral("ctrl+c")});
    return Clipboard();
}

// The selection colour of the light theme (0078FF).
bool IsSelectionBlue(QRgb p) { return qRed(p) < 60 && qGreen(p) >= 90 && qGreen(p) <= 150 && qBlue(p) > 220; }

// The document's area of the screen: from just above its first line (the magenta paragraph) to
// the bottom of the window, so that nothing of the tool bar counts.
QRect DocumentArea(TProgram& P) {
    const QRect first = InkBox(Screen(), IsMagenta);
    const QRect w = P.WindowGeometry();
    if (first.isEmpty() || w.isEmpty()) return {};
    return QRect(QPoint(w.left(), first.top() - 8), w.bottomRight());
}

// The box painted in the selection colour inside Area; empty when there is none.
QRect SelectionBox(const QRect& Area) {
    const QImage s = Screen().copy(Area);
    const QRect box = InkBox(s, IsSelectionBlue);
    return box.isEmpty() ? box : box.translated(Area.topLeft());
}

QStringList Repeat(const char* Key, int Times) {
    QStringList r;
    for (int i = 0; i < Times; ++i) r << QString::fromLatin1(Key);
    return r;
}

// The keys that go into the first cell ("Sigma") and into the second ("Phi"), the caret at the
// start of the cell's text: up from the last line ("The end."), below the table.
QStringList ToFirstCell() { return {QStringLiteral("ctrl+End"), QStringLiteral("Up"), QStringLiteral("Home")}; }
QStringList ToSecondCell() { return ToFirstCell() << QStringLiteral("End") << QStringLiteral("Right"); }

// Where the keys select: the caret first put at the start of the document by a click on its
// first line and Ctrl+Home, then the keys; the box of the selection they make, which a click
// on the first line takes away again.
class TFinder {
public:
    explicit TFinder(TProgram& P) : FArea(DocumentArea(P)), FFirstLine(InkBox(Screen(), IsMagenta)) {}
    bool Ready() const { return !FArea.isEmpty() && !FFirstLine.isEmpty(); }
    void Home() const {
        Click(QPoint(FFirstLine.left() + 2, FFirstLine.center().y()));
        Keys({QStringLiteral("ctrl+Home")});
    }
    QRect Box(const QStringList& KeysToPress) const {
        Home();
        Keys(KeysToPress);
        WaitForStillScreen(FArea);
        const QRect box = SelectionBox(FArea);
        Home();
        return box;
    }
    // Selects with the keys from the start of the document; leaves the selection.
    void Select(const QStringList& KeysToPress) const {
        Home();
        Keys(KeysToPress);
    }

private:
    QRect FArea, FFirstLine;
};

// A point just inside a box's left edge (the caret goes before the word), its middle.
QPoint Before(const QRect& B) { return {B.left() + 2, B.center().y()}; }
QPoint Middle(const QRect& B) { return B.center(); }

void MoveTo(QPoint P) { Xdotool({QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y())}); }

// The left button pressed at From (once the program has taken the pointer's move there), held
// still HoldMs after the program has taken the press, moved to To in ten steps of 50 ms (a
// hand's speed), a last small wiggle there (so that the last position reaches a drag in
// progress), each taken by the program before the next, released; then the program has handled
// the drop.
void DragHeld(QPoint From, int HoldMs, QPoint To) {
    MoveTo(From);
    Settle();
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Settle();
    Sleep(HoldMs);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        MoveTo(From + (To - From) * i / steps);
        Sleep(50);
    }
    Settle();
    MoveTo(To + QPoint(1, 0));
    Settle();
    MoveTo(To);
    Settle();
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Settle();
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

// Presses held 0.2, 0.8 and 1.5 s at the start of "Zeta", then a drag past the end of its
// line: the whole line is selected (copied).
void RunHeldSelection() {
    const std::string name = "a held press, then a drag";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/mouse-drag.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const TFinder find(p);
    const QRect line = find.Ready() ? find.Box({QStringLiteral("Down"), QStringLiteral("shift+End")}) : QRect();
    Check(!line.isEmpty(), name + ": the second line is found where the keys select it");
    if (line.isEmpty()) return;
    for (int hold : {200, 800, 1500}) {
        const std::string what = name + " (held " + std::to_string(hold) + " ms)";
        DragHeld(Before(line), hold, QPoint(line.right() + 40, line.center().y()));
        const std::string copied = Copied();
        Check(copied == kParas[1], what + ": the line is selected (the clipboard holds \"" + copied + "\")");
        find.Home();
    }
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

struct TMoveCase {
    const char* Name;
    int Hold;
    QStringList Select;    // keys from the start of the document that select what is dragged
    const char* Selected;  // the selection's text, as copied
    QStringList PressAt;   // keys that select where the press goes (its middle)
    QStringList DropAt;    // keys that select the word before which it is dropped
    std::array<const char*, 3> Paras;
    std::array<const char*, 2> Cells;
};

void RunMove(const TMoveCase& C) {
    const std::string name = std::string(C.Name) + " (held " + std::to_string(C.Hold) + " ms)";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/mouse-drag.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const TFinder find(p);
    const QRect press = find.Ready() ? find.Box(C.PressAt) : QRect();
    const QRect drop = find.Ready() ? find.Box(C.DropAt) : QRect();
    Check(!press.isEmpty() && !drop.isEmpty(), name + ": the press and the drop point are found");
    if (press.isEmpty() || drop.isEmpty()) return;
    find.Select(C.Select);
    const std::string copied = Copied();
    Check(copied == C.Selected, name + ": selected \"" + C.Selected + "\" (copied \"" + copied + "\")");
    DragHeld(Middle(press), C.Hold, Before(drop));
    const std::string moved = Joined(C.Paras, C.Cells), original = Joined(kParas, kCells);
    std::string saved = SavedText(p);
    Check(saved == moved, name + ": the whole selection moved (saved \"" + saved + "\")");
    Keys({QStringLiteral("ctrl+z")});
    saved = SavedText(p);
    Check(saved == original, name + ": one Ctrl+Z gives back the text as it was (saved \"" + saved + "\")");
    Keys({QStringLiteral("ctrl+y")});
    saved = SavedText(p);
    Check(saved == moved, name + ": one Ctrl+Y moves it again (saved \"" + saved + "\")");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

// ---- tables inside table cells (mouse-drag-nested.docx): one program start for all rows

bool IsOrange(QRgb p) { return qRed(p) > 190 && qGreen(p) >= 90 && qGreen(p) <= 170 && qBlue(p) < 80; }
bool IsCyan(QRgb p) { return qRed(p) < 80 && qGreen(p) > 120 && qBlue(p) > 120 && std::abs(qGreen(p) - qBlue(p)) < 40; }
// Olive (808000) and azure (0060C0): neither they nor their edges on white pass the other words'
// tests, nor do the other words pass theirs. The selection's blue passes IsAzure: the words are
// looked for with nothing selected.
bool IsOlive(QRgb p) { return std::abs(qRed(p) - qGreen(p)) < 30 && qRed(p) - qBlue(p) > 90 && qRed(p) < 200; }
bool IsAzure(QRgb p) { return qRed(p) < 60 && qGreen(p) >= 70 && qGreen(p) <= 140 && qBlue(p) - qGreen(p) > 60; }

// The text of a document: "/" between paragraphs, a table in brackets with " " between its cells
// and " | " between its rows, a cell's paragraphs joined by "/" too.
std::string TextWithTables(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (i > 0 && D->IsParaStart(i)) r += "/";
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
            r += "[";
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(row, c)) {
                        if (row > 0 && c == 0) r += " | ";
                        else if (c > 0) r += " ";
                        r += TextWithTables(cell->GetRVData());
                    }
            r += "]";
        } else if (D->GetItemStyle(i) >= 0) {
            r += U8(D->GetItemText(i));
        }
    }
    return r;
}

// The whole saved document as TextWithTables gives it.
std::string SavedNested(TProgram& P) {
    if (!P.Save()) return "(not saved)";
    std::string r = "(not read)";
    ReadSavedWith(P.File, [&r](TCustomRVData& Doc, TRVStyle&) { r = TextWithTables(&Doc); });
    return r;
}

// The box of the word drawn in a colour in the document's area; empty when it is not there.
QRect WordBox(const QRect& Area, bool (*Test)(QRgb)) {
    const QRect box = InkBox(Screen().copy(Area), Test);
    return box.isEmpty() ? box : box.translated(Area.topLeft());
}

// A double click, handled by the program; then a pause longer than the double-click interval, as
// a person makes before pressing again: a press sooner would be taken as the third click.
void DoubleClick(QPoint P) {
    MoveTo(P);
    Settle();
    Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
        QStringLiteral("80"), QStringLiteral("1")});
    Settle();
    Sleep(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
}

// How a row drags its word: dropped behind the target word, dropped onto itself, or taken
// towards the target word and the drag cancelled with Escape before the button is let go.
enum class TNestedDrop { Behind, OnItself, Cancelled };

struct TNestedMoveCase {
    const char* Name;
    bool (*Word)(QRgb);    // the colour of the word dragged (selected by a double click)
    bool (*Target)(QRgb);  // the colour of the word it is dropped behind
    const char* Moved;     // the saved document afterwards (null: as it was)
    TNestedDrop How = TNestedDrop::Behind;
    int Hold = 800;        // how long the press on the word is held before the pointer moves
};

// As DragHeld, but Escape is pressed before the button is let go.
void DragHeldCancelled(QPoint From, int HoldMs, QPoint To) {
    MoveTo(From);
    Settle();
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Settle();
    Sleep(HoldMs);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        MoveTo(From + (To - From) * i / steps);
        Sleep(50);
    }
    Settle();
    Keys({QStringLiteral("Escape")});
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Settle();
}

// A word dragged into, out of and between the cells of a table inside a table cell: the saved
// document holds the moved word; one Ctrl+Z gives back the document as it was, one Ctrl+Y moves
// the word again, and a last Ctrl+Z readies the document for the next row. A word dropped onto
// itself, and a drag cancelled with Escape, change nothing.
void RunNestedMoves() {
    const std::string name = "tables inside cells";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/mouse-drag-nested.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const QRect area = DocumentArea(p);
    const QRect firstLine = InkBox(Screen(), IsMagenta);
    Check(!area.isEmpty(), name + ": the document is found");
    if (area.isEmpty()) return;
    const std::string original = SavedNested(p);
    Check(original == "Alpha beta gamma./[Sigma tau./[in3 in4]/ Phi chi. | Omega psi. [in5 in6]/]/Bottom line./The end.",
        name + ": the document as it was saved (\"" + original + "\")");
    const std::vector<TNestedMoveCase> cases = {
        {"\"Bottom\" dragged into an inner cell", IsCyan, IsGreen,
            "Alpha beta gamma./[Sigma tau./[in3 in4Bottom]/ Phi chi. | Omega psi. [in5 in6]/]/ line./The end."},
        {"\"in3\" dragged into the other inner cell", IsBlue, IsGreen,
            "Alpha beta gamma./[Sigma tau./[ in4in3]/ Phi chi. | Omega psi. [in5 in6]/]/Bottom line./The end."},
        {"\"Sigma\" dragged from the outer cell into an inner one", IsOrange, IsBlue,
            "Alpha beta gamma./[ tau./[in3Sigma in4]/ Phi chi. | Omega psi. [in5 in6]/]/Bottom line./The end."},
        {"\"in4\" dragged out of its cell into the first paragraph", IsGreen, IsMagenta,
            "Alpha beta gamma.in4/[Sigma tau./[in3 ]/ Phi chi. | Omega psi. [in5 in6]/]/Bottom line./The end.", TNestedDrop::Behind, 200},
        {"\"in4\" dragged out of its cell below the table", IsGreen, IsCyan,
            "Alpha beta gamma./[Sigma tau./[in3 ]/ Phi chi. | Omega psi. [in5 in6]/]/Bottomin4 line./The end.", TNestedDrop::Behind, 200},
        {"\"in4\" dragged into the outer cell of the other row", IsGreen, IsOlive,
            "Alpha beta gamma./[Sigma tau./[in3 ]/ Phi chi. | Omegain4 psi. [in5 in6]/]/Bottom line./The end.", TNestedDrop::Behind, 200},
        {"\"in4\" dragged into the other inner table", IsGreen, IsAzure,
            "Alpha beta gamma./[Sigma tau./[in3 ]/ Phi chi. | Omega psi. [in5in4 in6]/]/Bottom line./The end.", TNestedDrop::Behind, 200},
        {"\"in4\" dropped onto itself", IsGreen, IsGreen, nullptr, TNestedDrop::OnItself, 200},
        {"\"in4\" dragged to the first paragraph, Escape before the drop", IsGreen, IsMagenta, nullptr,
            TNestedDrop::Cancelled, 200},
    };
    for (const TNestedMoveCase& c : cases) {
        const std::string row = name + ", " + c.Name;
        // Nothing selected (a selection hides the words' colours).
        Click(QPoint(firstLine.left() + 2, firstLine.center().y()));
        WaitForStillScreen(area);
        const QRect word = WordBox(area, c.Word), target = WordBox(area, c.Target);
        Check(!word.isEmpty() && !target.isEmpty(), row + ": the words are found");
        if (word.isEmpty() || target.isEmpty()) continue;
        DoubleClick(Middle(word));
        const QPoint behind(target.right() + 3, target.center().y());
        if (c.How == TNestedDrop::Cancelled)
            DragHeldCancelled(Middle(word), c.Hold, behind);
        else if (c.How == TNestedDrop::OnItself)
            // Far enough to begin the drag, still on the word.
            DragHeld(Middle(word), c.Hold, QPoint(word.right() - 2, word.center().y()));
        else
            DragHeld(Middle(word), c.Hold, behind);
        const std::string moved = SavedNested(p);
        if (!c.Moved) {
            Check(moved == original, row + ": nothing moved (saved \"" + moved + "\")");
            if (moved != original) break;
            continue;
        }
        Check(moved == c.Moved, row + ": the word moved (saved \"" + moved + "\")");
        Keys({QStringLiteral("ctrl+z")});
        std::string saved = SavedNested(p);
        Check(saved == original, row + ": one Ctrl+Z gives back the document as it was (saved \"" + saved + "\")");
        Keys({QStringLiteral("ctrl+y")});
        saved = SavedNested(p);
        Check(saved == moved, row + ": one Ctrl+Y moves it again (saved \"" + saved + "\")");
        Keys({QStringLiteral("ctrl+z")});
        saved = SavedNested(p);
        Check(saved == original, row + ": Ctrl+Z once more gives it back (saved \"" + saved + "\")");
        if (saved != original) break;  // the next rows would start from another document
    }
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_mouse_drag")) return rc;
    if (!HasXclip()) {
        std::printf("skipped: the selections are read from the clipboard, which needs xclip\n");
        Finish();
        return kSkip;
    }
    RunHeldSelection();

    const QString cr = QStringLiteral("ctrl+Right"), scr = QStringLiteral("shift+ctrl+Right");
    std::vector<TMoveCase> cases;
    // "beta gamma " of the first paragraph.
    const QStringList betaGamma = QStringList{cr, scr, scr};
    const QStringList beforeMu = QStringList{QStringLiteral("Down"), QStringLiteral("Down"), cr, scr};
    for (int hold : {200, 800, 1500})
        cases.push_back({"\"beta gamma \" dragged into the third paragraph", hold, betaGamma, "beta gamma ",
            betaGamma, beforeMu, {"Alpha delta epsilon.", kParas[1], "Lambda beta gamma mu nu xi omicron."}, kCells});
    cases.push_back({"\"beta \" dragged within its paragraph", 800, {cr, scr}, "beta ", {cr, scr},
        Repeat("ctrl+Right", 4) << scr, {"Alpha gamma delta beta epsilon.", kParas[1], kParas[2]}, kCells});
    cases.push_back({"a selection across two paragraphs dragged into the third", 800,
        Repeat("ctrl+Right", 3) << QStringLiteral("shift+End") << QStringLiteral("shift+Right") << scr << scr,
        "delta epsilon.\nZeta eta ", Repeat("ctrl+Right", 3) << scr,
        QStringList{QStringLiteral("Down"), QStringLiteral("Down")} << cr << cr << cr << scr,
        {"Alpha beta gamma theta iota kappa.", "Lambda mu nu delta epsilon.", "Zeta eta xi omicron."}, kCells});
    cases.push_back({"\"gamma \" dragged into a table cell", 800, {cr, cr, scr}, "gamma ", {cr, cr, scr},
        ToFirstCell() << cr << scr, {"Alpha beta delta epsilon.", kParas[1], kParas[2]},
        {"Sigma gamma tau upsilon.", kCells[1]}});
    cases.push_back({"\"chi \" dragged out of a table cell", 800, ToSecondCell() << cr << scr, "chi ",
        ToSecondCell() << cr << scr, QStringList{QStringLiteral("Down")} << cr << cr << cr << scr,
        {kParas[0], "Zeta eta theta chi iota kappa.", kParas[2]}, {kCells[0], "Phi psi omega."}});
    cases.push_back({"\"Sigma \" dragged within its cell", 800, ToFirstCell() << scr, "Sigma ",
        ToFirstCell() << scr, ToFirstCell() << cr << cr << scr, kParas, {"tau Sigma upsilon.", kCells[1]}});
    cases.push_back({"\"chi \" dragged from one cell into the other", 800, ToSecondCell() << cr << scr, "chi ",
        ToSecondCell() << cr << scr, ToFirstCell() << cr << cr << scr, kParas,
        {"Sigma tau chi upsilon.", "Phi psi omega."}});
    for (const TMoveCase& c : cases) RunMove(c);
    RunNestedMoves();
    return Finish();
}
