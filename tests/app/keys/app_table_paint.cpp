// Table cells as the window paints them while the user works in them: at the status bar's zoom
// levels, the cell that holds the caret (a cell of the table, and a cell of a table inside a cell)
// keeps every pixel of its borders, shows its caret as a thin line and no selection, and looks as
// before once the caret has left it; a selection made in a cell goes when the document's own
// selection takes over, also after the table was cut and brought back by Undo. Everything is
// found on the screen by its colour (tests/data/app/keys/README.md).
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

// The selection colour of the light theme (0078FF).
bool IsSelectionBlue(QRgb p) { return qRed(p) < 60 && qGreen(p) >= 90 && qGreen(p) <= 150 && qBlue(p) > 220; }
// The text "Row2 red" (E00000), not the brighter red of the spelling marks under its words.
bool IsCellRed(QRgb p) { return qRed(p) >= 190 && qRed(p) <= 240 && qGreen(p) < 50 && qBlue(p) < 50; }

// A cell on the screen: the innermost pixel rows and columns of its four borders.
struct TCellBox {
    int L = -1, T = -1, R = -1, B = -1;
    bool Found() const { return L >= 0 && T >= 0 && R > L + 2 && B > T + 2; }
    QRect Whole() const { return QRect(QPoint(L, T), QPoint(R, B)); }
    // The pixels inside the borders, Margin pixels away from them.
    QRect Inside(int Margin = 1) const { return QRect(QPoint(L + Margin, T + Margin), QPoint(R - Margin, B - Margin)); }
    std::string Text() const {
        return "(" + std::to_string(L) + "," + std::to_string(T) + ")-(" + std::to_string(R) + "," +
               std::to_string(B) + ")";
    }
};

// The cell around a point inside it whose ways to the four borders cross no black.
TCellBox CellAround(const QImage& S, QPoint P) {
    TCellBox c;
    c.L = WalkToInk(S, P, -1, 0);
    c.R = WalkToInk(S, P, 1, 0);
    c.T = WalkToInk(S, P, 0, -1);
    c.B = WalkToInk(S, P, 0, 1);
    return c;
}

// The pixels of the cells' border lines.
std::vector<QPoint> BorderLines(const std::vector<TCellBox>& Cells) {
    std::vector<QPoint> out;
    for (const TCellBox& c : Cells) {
        for (int y = c.T; y <= c.B; ++y) out.insert(out.end(), {QPoint(c.L, y), QPoint(c.R, y)});
        for (int x = c.L; x <= c.R; ++x) out.insert(out.end(), {QPoint(x, c.T), QPoint(x, c.B)});
    }
    return out;
}

int Count(const QImage& S, const QRect& R, bool (*Test)(QRgb)) {
    int n = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if (S.rect().contains(x, y) && Test(S.pixel(x, y))) ++n;
    return n;
}

// The box of the dark pixels inside R (empty when there are none).
QRect InkInside(const QImage& S, const QRect& R) {
    QRect box;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if (S.rect().contains(x, y) && IsPaintInk(S.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

int Differing(const QImage& A, const QImage& B, const QRect& R) {
    int n = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if (A.pixel(x, y) != B.pixel(x, y)) ++n;
    return n;
}

// The zoom box of the status bar: right of the line/column and the modified labels (200 + 100
// pixels wide) at the window's bottom. Its list opens at the current entry.
const int ZoomLevels[] = {25, 50, 75, 100, 150, 200, 300};

void PickZoom(TProgram& P, int& Current, int Target) {
    const QRect w = P.WindowGeometry();
    Click(QPoint(w.left() + 345, w.bottom() - 11));
    QStringList keys;
    for (int i = Current; i < Target; ++i) keys << QStringLiteral("Down");
    for (int i = Current; i > Target; --i) keys << QStringLiteral("Up");
    keys << QStringLiteral("Return");
    Keys(keys);
    Current = Target;
}

// A cell to click into, and the cells whose borders must stay whole while it holds the caret:
// those the table of the document draws, and those drawn inside an open cell editor (the
// editor of the cell around a table in a cell draws that table, a pixel over at most, since the
// editor lies on whole pixels).
struct TZoomTarget {
    std::string Name;
    TCellBox Cell;
    std::vector<TCellBox> Framed, FramedInEditor;
    QPoint At;
};

void CheckCaretCell(TProgram& P, const std::string& Zoom, const QImage& Before, const TZoomTarget& T) {
    const std::string name = Zoom + ", " + T.Name;
    const std::vector<QPoint> lines = BorderLines(T.Framed), nearLines = BorderLines(T.FramedInEditor);
    const int inked = CountInk(Before, lines) + CountInk(Before, nearLines);
    const int all = int(lines.size() + nearLines.size());
    Check(inked * 10 >= all * 9, name + ": the borders are found before the click (" + std::to_string(inked) + " of " +
                                     std::to_string(all) + " pixels dark)");
    Click(T.At);
    // The caret blinks: several looks, each with the borders whole and no selection.
    int leastInked = all, selected = 0;
    QRect caret;
    for (int i = 0; i < 8; ++i) {
        const QImage s = Screen();
        leastInked = std::min(leastInked, CountInk(s, lines) + CountInkNear(s, nearLines));
        selected = std::max(selected, Count(s, T.Cell.Inside(), IsSelectionBlue));
        const QRect ink = InkInside(s, T.Cell.Inside(T.FramedInEditor.empty() ? 1 : 3));
        if (!ink.isEmpty() && (caret.isEmpty() || ink.width() > caret.width())) caret = ink;
        Sleep(150);
    }
    Check(leastInked == inked, name + ": with the caret in the cell its borders keep all their pixels (" +
                                   std::to_string(leastInked) + " of " + std::to_string(inked) + " dark)");
    Check(!caret.isEmpty() && caret.width() <= 2 && caret.height() * 3 >= T.Cell.Inside().height(),
        name + ": the caret is a thin line (" + std::to_string(caret.width()) + " x " + std::to_string(caret.height()) +
            " pixels)");
    Check(selected == 0, name + ": no selection colour in the cell (" + std::to_string(selected) + " pixels)");
    // The caret leaves with a click below the document's text: the cells look as before.
    const QRect w = P.WindowGeometry();
    Click(QPoint(w.left() + w.width() / 2, w.bottom() - 60));
    int differing = 0;
    WaitUntil([&] {
        const QImage after = Screen();
        differing = 0;
        for (const TCellBox& c : T.Framed) differing += Differing(Before, after, c.Whole());
        for (const TCellBox& c : T.FramedInEditor) differing += Differing(Before, after, c.Whole());
        return differing == 0;
    });
    Check(differing == 0, name + ": after the caret left, the cells look as before (" + std::to_string(differing) +
                              " pixels differ)");
}

void RunZoomedCaretCells() {
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-nested.docx"));
    if (!p.Start(IsGreen)) {
        Check(false, "zoom: the window shows the document");
        return;
    }
    // Room for the table at 200 %, the whole window on the screen.
    Xdotool({QStringLiteral("windowmove"), p.WindowId(), QStringLiteral("0"), QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), p.WindowId(), QStringLiteral("1200"), QStringLiteral("900")});
    Settle();
    int current = 3;  // 100%
    for (int zoom : {50, 75, 150, 200}) {
        const int index = int(std::find(std::begin(ZoomLevels), std::end(ZoomLevels), zoom) - std::begin(ZoomLevels));
        PickZoom(p, current, index);
        const std::string name = std::to_string(zoom) + " %";
        // The caret away from the table.
        Keys({QStringLiteral("ctrl+End")});
        const QImage before = Screen();
        const QRect green = InkBox(before, IsGreen), magenta = InkBox(before, IsMagenta);
        if (green.isEmpty() || magenta.isEmpty()) {
            Check(false, name + ": the green and the magenta cell are on the screen");
            continue;
        }
        // The outer cell with green text, the cell below it (which holds the inner table: found
        // along its empty right side), and the inner cell with magenta text.
        const TCellBox outer = CellAround(before, green.center());
        TCellBox holder;
        holder.L = outer.L;
        holder.R = outer.R;
        holder.T = outer.B;
        holder.B = WalkToInk(before, QPoint(outer.R - 3, outer.B + 2), 0, 1);
        const TCellBox inner = CellAround(before, magenta.center());
        if (!outer.Found() || !holder.Found() || !inner.Found()) {
            Check(false, name + ": the cells' borders are found (" + outer.Text() + " " + holder.Text() + " " +
                             inner.Text() + ")");
            continue;
        }
        CheckCaretCell(p, name, before, TZoomTarget{"a cell of the table", outer, {outer}, {}, green.center()});
        CheckCaretCell(p, name, before,
            TZoomTarget{"a cell of the table in a cell", inner, {holder}, {inner}, magenta.center()});
    }
}

// No selection colour left in the cell "Row2 red", whose text shows in its own colour.
void CheckCellUnselected(const std::string& Name, const TCellBox& Cell) {
    const QImage s = Screen();
    const int selected = Count(s, Cell.Inside(), IsSelectionBlue);
    const int red = Count(s, Cell.Inside(), IsCellRed);
    Check(selected == 0 && red >= 8, Name + ": \"Row2 red\" shows unselected (" + std::to_string(selected) +
                                         " pixels of the selection colour, " + std::to_string(red) + " red)");
}

void RunCellSelectionAfterUndo() {
    const std::string name = "selection";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-row2.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const QImage start = Screen();
    const QRect red = InkBox(start, IsCellRed), above = InkBox(start, IsBlue), below = InkBox(start, IsGreen);
    const TCellBox cell = CellAround(start, red.center());
    if (red.isEmpty() || above.isEmpty() || below.isEmpty() || !cell.Found()) {
        Check(false, name + ": the cell \"Row2 red\" and the texts above and below the table are on the screen");
        return;
    }
    // A drag over the words of the cell selects them in the cell.
    Drag(QPoint(red.left() + 1, red.center().y()), QPoint(red.right() - 1, red.center().y()));
    Check(Count(Screen(), cell.Inside(), IsSelectionBlue) > 0, name + ": the drag selected the cell's text");
    // A drag from the text above the table to the text below it selects the table whole.
    Drag(above.center(), below.center());
    Check(Count(Screen(), cell.Inside(), IsSelectionBlue) > 0, name + ": the drag over the table selected it");
    Keys({QStringLiteral("ctrl+x")});
    Settle();
    Check(InkBox(Screen(), IsCellRed).isEmpty(), name + ": Ctrl+X cut the table");
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("ctrl+v")});
    Settle();
    Keys({QStringLiteral("ctrl+z"), QStringLiteral("ctrl+z")});
    Settle();
    const std::vector<QPoint> frame = BorderLines({cell});
    const int framed = CountInk(Screen(), frame);
    Check(framed == CountInk(start, frame), name + ": two Undo steps brought the table back to its place (" +
                                                std::to_string(framed) + " of the cell's " +
                                                std::to_string(frame.size()) + " border pixels dark)");
    Keys({QStringLiteral("Right")});
    Settle();
    CheckCellUnselected(name + ": after an arrow key", cell);
    Type("x");
    CheckCellUnselected(name + ": after typing", cell);
    Click(QPoint(below.right() + 40, below.center().y()));
    Settle();
    CheckCellUnselected(name + ": after a click below the table", cell);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_table_paint")) return rc;
    RunZoomedCaretCells();
    RunCellSelectionAfterUndo();
    return Finish();
}
