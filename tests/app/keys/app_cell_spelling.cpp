// Misspelt words in a table cell while the cell is being edited, in the built program under a
// virtual X display: a document whose table has a misspelt word in a cell ("Zqxwvy", in blue)
// opens with that word underlined in the red of the spelling marks. A click into the cell, right
// of the word, leaves the underline where it is; a misspelt word typed there (" Vqzkrp", in the
// word's blue) is underlined while the caret is still in the cell. The same in a cell of a table
// inside a table cell (its word in green), and at 200 %.
//
// The document is an RTF file the test writes (two tables: one plain, one whose cell holds a
// table; their cells have room above and below the text). The same for a table LibreOffice wrote
// (cell-spelling-lo.docx, tests/data/app/keys/README.md), whose cells have no room above and below
// their text, the misspelt word on the last line of its cell: right above the cell's bottom
// border, where a mark drawn below the line's box would be cut off by the cell or covered by its
// border. Without xdotool or an X display the test reports itself skipped.
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

// The red of the spelling marks (a dotted line, so its pixels may be blended with the paper).
bool IsSpellingMark(QRgb p) { return qRed(p) > 170 && qRed(p) - std::max(qGreen(p), qBlue(p)) > 90; }
bool IsGreenWord(QRgb p) { return qGreen(p) - std::max(qRed(p), qBlue(p)) > 50; }
bool IsBlueWord(QRgb p) { return qBlue(p) - std::max(qRed(p), qGreen(p)) > 60; }

// The pixels of the spelling marks in the band below a line of text (from the middle of Word's
// box to a few pixels below it), between the columns FromX and ToX.
int MarkPixels(const QImage& S, const QRect& Word, int FromX, int ToX) {
    int n = 0;
    const int bottom = Word.bottom() + std::max(4, Word.height() / 2);
    for (int y = Word.center().y(); y <= bottom; ++y)
        for (int x = FromX; x <= ToX; ++x)
            if (S.rect().contains(x, y) && IsSpellingMark(S.pixel(x, y))) ++n;
    return n;
}

// The box of the words in a colour inside View; empty when they are not shown.
QRect WordsBox(const QRect& View, bool (*Colour)(QRgb)) {
    const QRect box = InkBox(Screen().copy(View), Colour);
    return box.isEmpty() ? box : box.translated(View.topLeft());
}

const char kDocument[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Sans;}}"
    "{\\colortbl;\\red0\\green0\\blue255;\\red0\\green150\\blue0;}\\f0\\fs24\n"
    "\\pard Before the table.\\par\n"
    "\\trowd\\trgaph108\\trpaddt72\\trpaddb72\\trpaddft3\\trpaddfb3\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3600"
    "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx7200\n"
    "\\pard\\intbl {\\cf1 Zqxwvy}\\cell\\pard\\intbl Right cell\\cell\\row\n"
    "\\pard Between the tables.\\par\n"
    // A table in a table cell: its cell holds the green word.
    "\\pard\\intbl\\itap1 Outer cell\\par\n"
    "\\pard\\intbl\\itap2 {\\cf2 Wqzvxk}\\nestcell\\pard\\intbl\\itap2 Inner\\nestcell\n"
    "{\\*\\nesttableprops\\trowd\\trgaph108\\trpaddt72\\trpaddb72\\trpaddft3\\trpaddfb3\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx3000"
    "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx5000\\nestrow}{\\nonesttables\\par}\n"
    "\\pard\\intbl\\itap1 \\cell\n"
    "\\trowd\\trgaph108\\trpaddt72\\trpaddb72\\trpaddft3\\trpaddfb3\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx7200\\row\n"
    "\\pard After the tables.\\par\n}\n";

// One cell: the word of Colour is underlined when shown, after a click right of it in its cell,
// and a misspelt word typed there is underlined while the caret stays in the cell.
void RunCell(TProgram& P, const QRect& View, bool (*Colour)(QRgb), const std::string& Name) {
    QRect word;
    const bool shown = WaitUntil([&] { return !(word = WordsBox(View, Colour)).isEmpty(); }, 10000);
    Check(shown, Name + ": the word is on the screen");
    if (!shown) return;
    Check(WaitUntil([&] { return MarkPixels(Screen(), word, word.left(), word.right()) >= 3; }, 20000),
        Name + ": the misspelt word is underlined");
    // The caret goes to the end of the cell's line.
    Click(QPoint(word.right() + 12, word.center().y()));
    WaitForStillScreen(View);
    const int after = MarkPixels(Screen(), word, word.left(), word.right());
    Check(after >= 3, Name + ": after a click into the cell the word is still underlined (" + std::to_string(after) +
                          " pixels of the mark)");
    Type(" Vqzkrp");
    QRect typed;
    const bool grew = WaitUntil([&] {
        typed = WordsBox(View, Colour);
        return !typed.isEmpty() && typed.right() > word.right() + 20;
    });
    Check(grew, Name + ": the typed word is shown in the cell");
    if (!grew) return;
    // Only the part right of the first word: the typed one.
    const bool marked =
        WaitUntil([&] { return MarkPixels(Screen(), typed, word.right() + 8, typed.right()) >= 3; }, 10000);
    Check(marked, Name + ": the misspelt word typed into the cell is underlined while the caret is there");
    // The caret is still in the cell: a key typed now goes on after the typed word.
    Type("z");
    const bool still = WaitUntil([&] {
        const QRect now = WordsBox(View, Colour);
        return !now.isEmpty() && now.right() > typed.right() + 2;
    });
    Check(still, Name + ": the caret was still in the cell");
    // The caret leaves the table: the marks stay.
    Keys({QStringLiteral("ctrl+Home")});
    const bool kept = WaitUntil([&] {
        const QImage s = Screen();
        return MarkPixels(s, typed, word.left(), word.right()) >= 3 &&
               MarkPixels(s, typed, word.right() + 8, typed.right()) >= 3;
    });
    Check(kept, Name + ": both words are underlined after the caret left the cell");
}

// The cells of a document to check, each by the colour of its misspelt word.
struct TCell {
    bool (*Colour)(QRgb);
    const char* Name;
};

void Run(const QString& File, int Zoom, const std::vector<TCell>& Cells) {
    const std::string at = " at " + std::to_string(Zoom) + " %";
    TProgram p(File);
    if (!p.Start(IsBlueWord)) {
        Check(false, "the window shows the document" + at);
        return;
    }
    const QRect view = PlaceLargeAndFindView(p);
    Check(!view.isEmpty(), "the document's part of the window is found" + at);
    if (view.isEmpty()) return;
    if (Zoom != 100) {
        int zoom = 100;
        const QImage before = Screen();
        ChooseZoom(p, zoom, Zoom);
        WaitForScreenChange(before, view);
        WaitForStillScreen(view);
    }
    for (const TCell& c : Cells) RunCell(p, view, c.Colour, c.Name + at);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_cell_spelling")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_cell_spelling-XXXXXX"));
    const QString file = work.filePath(QStringLiteral("cell-spelling.rtf"));
    Check(WriteBytesTo(file, kDocument), "the document is written");
    for (int zoom : {100, 200})
        Run(file, zoom, {{IsBlueWord, "a table's cell"}, {IsGreenWord, "the cell of a table inside a table cell"}});
    const QString lo = QStringLiteral(RV_TEST_DATA_DIR "/app/keys/cell-spelling-lo.docx");
    for (int zoom : {100, 200, 300})
        Run(lo, zoom, {{IsBlueWord, "the last line of a LibreOffice table's cell without vertical padding"}});
    return Finish();
}
