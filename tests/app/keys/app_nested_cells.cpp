// Clicks into the cells of tables inside table cells, at the zoom levels of the status bar (50 to
// 300 %), in the built program: cells aligned top, centre and bottom, outer and inner alike
// (table-valign.docx), and a table of centred cells whose middle cell holds a table, no row taller
// than its content (table-centred.docx; tests/data/app/keys/README.md). A click just right of a
// word of an inner cell puts the caret into that cell and the text typed goes there; while the
// caret is in the cell the table is drawn as without it: its word and its borders stay where they
// were (within the pixels that the cell editors' whole-pixel places allow). The cells are found
// by the colours of their words; the typed text is read from the saved document.
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

// The innermost pixel rows and columns of the borders around a point inside a cell.
QRect CellAround(const QImage& S, QPoint P) {
    const int l = WalkToInk(S, P, -1, 0), r = WalkToInk(S, P, 1, 0), t = WalkToInk(S, P, 0, -1),
              b = WalkToInk(S, P, 0, 1);
    if (l < 0 || r < l + 3 || t < 0 || b < t + 3) return {};
    return QRect(QPoint(l, t), QPoint(r, b));
}

// The pixels of a cell's border lines.
std::vector<QPoint> BorderLines(const QRect& C) {
    std::vector<QPoint> out;
    for (int y = C.top(); y <= C.bottom(); ++y) out.insert(out.end(), {QPoint(C.left(), y), QPoint(C.right(), y)});
    for (int x = C.left(); x <= C.right(); ++x) out.insert(out.end(), {QPoint(x, C.top()), QPoint(x, C.bottom())});
    return out;
}

// The colours of the words, also where their strokes are thin and blend into the white (at
// 50 % hardly a pixel of a word is fully coloured).
bool IsBluish(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }
bool IsGreenish(QRgb p) { return qGreen(p) - std::max(qRed(p), qBlue(p)) > 50; }
bool IsMagentaish(QRgb p) { return std::min(qRed(p), qBlue(p)) - qGreen(p) > 60; }

// The box of the pixels of one colour inside R.
QRect ColourBox(const QImage& S, const QRect& R, bool (*Test)(QRgb)) {
    QRect box;
    for (int y = R.top(); y <= R.bottom(); ++y)
        for (int x = R.left(); x <= R.right(); ++x)
            if (S.rect().contains(x, y) && Test(S.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Two boxes that lie within two pixels of each other on every side: the cell editors lie on
// whole pixels, and the editor of an inner cell lies in the editor of the outer one, so what
// they draw may stand a pixel over for each.
bool WithinTwoPixels(const QRect& A, const QRect& B) {
    return !A.isEmpty() && !B.isEmpty() && std::abs(A.left() - B.left()) <= 2 && std::abs(A.top() - B.top()) <= 2 &&
           std::abs(A.right() - B.right()) <= 2 && std::abs(A.bottom() - B.bottom()) <= 2;
}

std::string Text(const QRect& R) {
    return "(" + std::to_string(R.left()) + "," + std::to_string(R.top()) + ")-(" + std::to_string(R.right()) + "," +
           std::to_string(R.bottom()) + ")";
}

struct TAligned {
    const char* Name;
    const char* Word;
    bool (*Colour)(QRgb);    // the word's full colour, by which it is found
    bool (*Tinted)(QRgb);    // its pixels, the blended ones too
};

// A fixture, its first table as the saved document gives it (SavedTableText), and its coloured
// words in the cells of the inner tables.
struct TFixture {
    const char* File;
    std::string Original;
    std::vector<TAligned> Cells;
};

const TFixture Fixtures[] = {
    // Three cells of the second row aligned top, centre and bottom, each with a 2 x 2 table whose
    // cells are aligned the same way; the word of each inner table's first row, second column is
    // coloured.
    {"table-valign.docx",
        "A1 B1 C1 | Top outer|[t11 t12 | t21 t22]| Mid outer|[m11 m12 | m21 m22]| Low outer|[b11 b12 | b21 b22]|",
        {{"top", "t12", IsBlue, IsBluish}, {"centre", "m12", IsGreen, IsGreenish}, {"bottom", "b12", IsMagenta, IsMagentaish}}},
    // A 3 x 3 table with every cell centred, whose middle cell holds a 2 x 2 table.
    {"table-centred.docx", "A1 B1 C1 | A2 B2 outer|[n11 n12 | n21 n22]| C2 | A3 B3 C3",
        {{"centre (every cell centred)", "n12", IsGreen, IsGreenish}}},
};

std::string Typed(std::string Text, const std::string& Word) {
    Text.replace(Text.find(Word), Word.size(), Word + "gg");
    return Text;
}

// Clicks below the document's text: the caret leaves the table.
void ClickAway(TProgram& P) {
    const QRect w = P.WindowGeometry();
    Click(QPoint(w.left() + w.width() / 2, w.bottom() - 60));
    Settle();
}

void CheckClick(TProgram& P, const TFixture& F, int Zoom, const TAligned& C) {
    const std::string name = std::string(F.File) + ", " + std::to_string(Zoom) + " %, the " + C.Name + " aligned cell \"" + C.Word + "\"";
    const QImage before = Screen();
    const QRect word = InkBox(before, C.Colour);
    const QRect cell = word.isEmpty() ? QRect() : CellAround(before, word.center());
    if (word.isEmpty() || cell.isEmpty()) {
        Check(false, name + ": the word and its cell's borders are on the screen (" + Text(word) + " " + Text(cell) + ")");
        return;
    }
    const std::vector<QPoint> borders = BorderLines(cell);
    const int inked = CountInk(before, borders);
    const QRect around = cell.adjusted(-2, -cell.height(), 2, cell.height());
    const QRect drawn = ColourBox(before, around, C.Tinted);
    // Just right of the word, inside its cell.
    const int gap = std::max(3, Zoom * 6 / 100);
    Click(QPoint(std::min(word.right() + gap, cell.right() - 2), word.center().y()));
    Settle();
    // The caret blinks: several looks, each with the word where it was and the borders whole.
    QRect moved;
    int leastInked = inked;
    for (int i = 0; i < 6; ++i) {
        const QImage s = Screen();
        const QRect now = ColourBox(s, around, C.Tinted);
        if (!WithinTwoPixels(now, drawn) && moved.isEmpty()) moved = now.isEmpty() ? QRect(0, 0, 1, 1) : now;
        leastInked = std::min(leastInked, CountInkNear(s, borders));
        Sleep(150);
    }
    Check(moved.isEmpty(), name + ": with the caret in the cell its word stays where it was (" + Text(drawn) +
                               ", drawn at " + Text(moved) + ")");
    Check(leastInked == inked, name + ": with the caret in the cell its borders keep their pixels (" +
                                   std::to_string(leastInked) + " of " + std::to_string(inked) + " dark)");
    Type("gg");
    Settle();
    const std::string typed = P.Save() ? SavedTableText(P.File) : "(not saved)";
    Check(typed == Typed(F.Original, C.Word), name + ": the click and \"gg\" typed give \"" + C.Word + "gg\" (" + typed + ")");
    Keys({QStringLiteral("ctrl+z")});
    Settle();
    ClickAway(P);
}

void RunZoomedClicks(const TFixture& F) {
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/") + QString::fromLatin1(F.File));
    if (!p.Start(F.Cells.front().Colour)) {
        Check(false, std::string(F.File) + ": the window shows the document");
        return;
    }
    // Room for the table at 300 %, the whole window on the screen.
    Xdotool({QStringLiteral("windowmove"), p.WindowId(), QStringLiteral("0"), QStringLiteral("0")});
    Xdotool({QStringLiteral("windowsize"), p.WindowId(), QStringLiteral("1280"), QStringLiteral("1000")});
    Settle();
    int current = 100;
    for (int zoom : {50, 75, 100, 150, 200, 300}) {
        ChooseZoom(p, current, zoom);
        // The caret away from the table.
        Keys({QStringLiteral("ctrl+Home")});
        Settle();
        for (const TAligned& c : F.Cells) CheckClick(p, F, zoom, c);
    }
    const std::string last = p.Save() ? SavedTableText(p.File) : "(not saved)";
    Check(last == F.Original, std::string(F.File) + ": every Ctrl+Z took its \"gg\" away (" + last + ")");
    Check(p.Exit(), std::string(F.File) + ": the program ends");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_nested_cells")) return rc;
    const QByteArray only = qgetenv("RV_FIXTURE");
    for (const TFixture& f : Fixtures)
        if (only.isEmpty() || only == f.File) RunZoomedClicks(f);
    return Finish();
}
