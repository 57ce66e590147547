// Table cells selected in the built program as a user selects them, and what the commands and
// keys then do (tests/data/app/keys/README.md has the fixtures):
// - a drag with the mouse from a cell into other cells (along a row, down a column, from an
//   outer cell over a nested table and out of it) selects the cells, and Ctrl+C, Ctrl+X, Delete,
//   Ctrl+V, the Edit menu and the context menu act on all of them, as after Shift and the arrows;
//   once nothing is selected, no cell is shown selected;
// - keys over cells selected with Shift+Right: a letter, Tab and Enter ring the bell and change
//   nothing, Delete clears the cells and Backspace deletes the selected row, each undone by one
//   Ctrl+Z.
// - what a copy of selected cells offers other programs (outer cells and cells of a nested table,
//   selected with the mouse and with Shift+Right): every target on the X clipboard holds data,
//   and the RTF is those cells as a table, read by our reader and by LibreOffice (converted to
//   DOCX in one run at the end; skipped without soffice).
// The cells are found by the colours of their words; what was done is read from the clipboard
// and from the saved document.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "UserSession.h"

using namespace rvuser;

namespace {

// The selection colour of the light theme (0078FF).
bool IsSelectionBlue(QRgb p) { return qRed(p) < 60 && qGreen(p) >= 90 && qGreen(p) <= 150 && qBlue(p) > 220; }

// Pixels of the selection colour in a box of 40 x 12 pixels from a point at the start of a word.
int SelectedNear(const QImage& S, QPoint At) {
    int n = 0;
    for (int y = At.y() - 6; y <= At.y() + 6; ++y)
        for (int x = At.x() - 2; x <= At.x() + 38; ++x)
            if (S.rect().contains(x, y) && IsSelectionBlue(S.pixel(x, y))) ++n;
    return n;
}

// A drag with the left button held through the points, at a hand's speed.
void DragThrough(const std::vector<QPoint>& Points) {
    Xdotool({QStringLiteral("mousemove"), QString::number(Points.front().x()), QString::number(Points.front().y())});
    Sleep(150);
    Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    Sleep(150);
    for (size_t i = 1; i < Points.size(); ++i) {
        constexpr int steps = 8;
        for (int k = 1; k <= steps; ++k) {
            const QPoint p = Points[i - 1] + (Points[i] - Points[i - 1]) * k / steps;
            Xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
            Sleep(50);
        }
    }
    Sleep(150);
    Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    Settle();
}

// The clipboard's text after the keys; a mark is put there first, so that a copy that copies
// nothing leaves the mark.
std::string CopiedBy(const QStringList& KeysToPress) {
    QGuiApplication::clipboard()->setText(QStringLiteral("(nothing copied)"));
    Sleep(200);
    Keys(KeysToPress);
    for (int i = 0; i < 10; ++i) QGuiApplication::processEvents();
    return QGuiApplication::clipboard()->text().toStdString();
}

bool HasAll(const std::string& Text, const std::vector<std::string>& Words) {
    for (const std::string& w : Words)
        if (Text.find(w) == std::string::npos) return false;
    return true;
}

std::string Joined(const std::vector<std::vector<std::string>>& Cells) {
    std::string s;
    for (const auto& row : Cells) {
        if (!s.empty()) s += " | ";
        for (size_t c = 0; c < row.size(); ++c) s += (c ? " " : "") + (row[c].empty() ? std::string("_") : row[c]);
    }
    return s;
}

// The bell rung so many times since the counter was made (not checked where bells cannot be
// heard).
void CheckBell(TBellCounter& Bells, int Want, const std::string& What) {
    if (!Bells.Heard()) {
        std::printf("skipped: %s: the bell (the X keyboard extension cannot be reached)\n", What.c_str());
        return;
    }
    const int rings = Bells.Rings();
    Check(rings == Want, What + (Want ? " rings the bell" : " rings no bell") + " (" + std::to_string(rings) + ")");
}

// The cells of the saved document after saving it now.
std::string SavedCells(TProgram& P) {
    if (!P.Save()) return "(not saved)";
    const TSaved s = ReadSaved(P.File);
    return s.Read ? Joined(s.Cells) : "(not read)";
}

const std::string Whole = "one two three | four five six | seven eight nine";

// ---- what other programs get from a copy of cells

// xclip reading the clipboard as Target; false when it cannot (no such target offered).
bool ReadTarget(const QString& Target, std::string& Bytes) {
    QProcess out;
    out.start(QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), Target});
    if (!out.waitForFinished(10000) || out.exitStatus() != QProcess::NormalExit || out.exitCode() != 0) return false;
    const QByteArray a = out.readAllStandardOutput();
    Bytes.assign(a.constData(), size_t(a.size()));
    return true;
}

// The RTF copies of the run, each with the table it must hold, for LibreOffice to read at the end.
struct TCopiedRTF {
    std::string What;
    QString File;
    std::string Want;
};
std::vector<TCopiedRTF> CopiedRTFs;
QTemporaryDir* CopyFolder = nullptr;

// After a copy of cells: every target the clipboard offers holds data (the X server's own
// targets aside), and the RTF, under both its names, is a table of Want (its cells " " apart,
// rows " | ", a nested table in brackets) as our reader reads it; the RTF is kept for LibreOffice.
void CheckCellsOffered(const std::string& What, const std::string& Want) {
    std::string list;
    if (!ReadTarget(QStringLiteral("TARGETS"), list)) {
        Check(false, What + ": xclip lists what the clipboard offers");
        return;
    }
    bool rtf = false;
    for (const QString& t : QString::fromStdString(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (t == QLatin1String("TARGETS") || t == QLatin1String("MULTIPLE") || t == QLatin1String("TIMESTAMP") ||
            t == QLatin1String("SAVE_TARGETS"))
            continue;
        std::string bytes;
        const bool read = ReadTarget(t, bytes);
        Check(read && !bytes.empty(), What + ": the clipboard's " + t.toStdString() + " holds data (" +
                                          std::to_string(bytes.size()) + " bytes)");
        if (t != QLatin1String("text/rtf") && t != QLatin1String("application/rtf")) continue;
        rtf = true;
        if (bytes.empty()) continue;
        const QString file = CopyFolder->path() + QStringLiteral("/copy-%1.rtf").arg(CopiedRTFs.size());
        WriteBytesTo(file, bytes);
        const std::string table = SavedTableText(file);
        Check(table == Want, What + ": its " + t.toStdString() + " is a table of the cells (" + table + ")");
        if (t == QLatin1String("text/rtf")) CopiedRTFs.push_back({What, file, Want});
    }
    std::printf("%s: the clipboard %s RTF\n", What.c_str(), rtf ? "offers" : "offers no");
}

// LibreOffice reads each RTF copy of the run as a table of its cells: all of them converted to
// DOCX in one run, each DOCX read back.
void CheckLibreOfficeReadsCopies() {
    if (CopiedRTFs.empty()) return;
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
        std::printf("skipped: LibreOffice reading the copied RTF (no soffice)\n");
        return;
    }
    const QString out = CopyFolder->path() + QStringLiteral("/lo");
    QDir().mkpath(out);
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + CopyFolder->path() + QStringLiteral("/lo-profile"),
        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"), QStringLiteral("--outdir"),
        out};
    for (const TCopiedRTF& c : CopiedRTFs) args << c.File;
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    lo.start(QStringLiteral("soffice"), args);
    const bool ran = lo.waitForFinished(180000) && lo.exitStatus() == QProcess::NormalExit;
    Check(ran, "LibreOffice converts the copied RTF");
    for (const TCopiedRTF& c : CopiedRTFs) {
        const QString docx = out + QLatin1Char('/') + QFileInfo(c.File).completeBaseName() + QStringLiteral(".docx");
        const std::string table = SavedTableText(docx);
        Check(table == c.Want, c.What + ": LibreOffice reads the copied RTF as a table of the cells (" + table + ")");
    }
}

// Where the words of the 3 x 3 table start: "four" blue, "six" green, "eight" magenta; the
// others found from them (a point a little right of the start of each word).
struct TNine {
    QPoint Two, Four, Five, Six, Seven, Eight;
    bool Found = false;
};

TNine FindNine() {
    TNine n;
    const QImage s = Screen();
    const QRect four = InkBox(s, IsBlue), six = InkBox(s, IsGreen), eight = InkBox(s, IsMagenta);
    if (four.isEmpty() || six.isEmpty() || eight.isEmpty()) return n;
    const int row = eight.center().y() - four.center().y();
    n.Four = QPoint(four.left() + 3, four.center().y());
    n.Six = QPoint(six.left() + 3, six.center().y());
    n.Eight = QPoint(eight.left() + 3, eight.center().y());
    n.Five = QPoint(n.Eight.x(), n.Four.y());
    n.Two = QPoint(n.Eight.x(), n.Four.y() - row);
    n.Seven = QPoint(n.Four.x(), n.Eight.y());
    n.Found = row > 5;
    return n;
}

// The window shows table-cells.docx and the words of its table are found.
bool StartNine(TProgram& P, const std::string& Name, TNine& N) {
    if (!P.Start(IsGreen)) {
        Check(false, Name + ": the window shows the document");
        return false;
    }
    N = FindNine();
    if (!N.Found) Check(false, Name + ": the coloured words of the table are on the screen");
    return N.Found;
}

// Clicks where nothing is (below the document's text): the caret leaves the table.
void ClickAway(TProgram& P) {
    const QRect w = P.WindowGeometry();
    Click(QPoint(w.left() + w.width() / 2, w.bottom() - 60));
    Settle();
}

void RunMouseSelections() {
    const std::string name = "drag";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-cells.docx"));
    TNine n;
    if (!StartNine(p, name, n)) return;
    // Along a row: every cell shows selected, Ctrl+C copies every word.
    DragThrough({n.Four, n.Five, n.Six});
    {
        const QImage s = Screen();
        Check(SelectedNear(s, n.Four) > 0 && SelectedNear(s, n.Five) > 0 && SelectedNear(s, n.Six) > 0,
            name + " along a row: the three cells show selected");
    }
    const std::string copied = CopiedBy({QStringLiteral("ctrl+c")});
    Check(HasAll(copied, {"four", "five", "six"}), name + " along a row: Ctrl+C copies the three cells (\"" + copied + "\")");
    CheckCellsOffered(name + " along a row, Ctrl+C", "four five six");
    // Ctrl+X takes all three; Ctrl+Z brings them back, and what is shown selected afterwards is
    // what Copy takes.
    const std::string cut = CopiedBy({QStringLiteral("ctrl+x")});
    Check(HasAll(cut, {"four", "five", "six"}), name + " along a row: Ctrl+X cuts the three cells (\"" + cut + "\")");
    std::string cells = SavedCells(p);
    Check(cells == "one two three | _ _ _ | seven eight nine", name + " along a row: Ctrl+X empties the three cells (" + cells + ")");
    Keys({QStringLiteral("ctrl+z")});
    Settle();
    cells = SavedCells(p);
    Check(cells == Whole, name + " along a row: Ctrl+Z brings them back (" + cells + ")");
    {
        const QImage s = Screen();
        const bool shown = SelectedNear(s, n.Four) + SelectedNear(s, n.Five) + SelectedNear(s, n.Six) > 0;
        const std::string again = CopiedBy({QStringLiteral("ctrl+c")});
        const bool copies = again != "(nothing copied)";
        Check(shown == copies, name + " along a row: after Ctrl+Z the cells show selected " +
                                   std::string(shown ? "and" : "nor") + " does Copy take them (\"" + again + "\")");
        if (shown) Check(HasAll(again, {"four", "five", "six"}), name + " along a row: after Ctrl+Z Copy takes what is shown");
    }
    ClickAway(p);
    Check(SelectedNear(Screen(), n.Five) == 0, name + ": after a click away no cell shows selected");

    // Down a column, deleted through the Edit menu (Alt+T opens Tools, Left twice goes to Edit,
    // D is its "&Delete").
    DragThrough({n.Two, n.Five, n.Eight});
    Keys({QStringLiteral("alt+t"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("d")});
    Settle();
    cells = SavedCells(p);
    Check(cells == "one _ three | four _ six | seven _ nine", name + " down a column: Edit > Delete empties the column (" + cells + ")");
    Keys({QStringLiteral("ctrl+z")});
    Settle();
}

void RunNestedSelection() {
    const std::string name = "drag over a nested table";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-nested.docx"));
    if (!p.Start(IsGreen)) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const QImage s = Screen();
    const QRect green = InkBox(s, IsGreen), magenta = InkBox(s, IsMagenta);
    if (green.isEmpty() || magenta.isEmpty()) {
        Check(false, name + ": the green and the magenta words are on the screen");
        return;
    }
    // "Green words here" starts the outer table, "Magenta words" the table inside the cell
    // below it; "Second cell" and "Fourth cell" stand in the outer table's right column, to
    // the right of the green words' cell (its columns are 3 inches wide: 288 pixels at 100 %).
    const QPoint start(green.left() + 3, green.center().y());
    const QPoint inner(magenta.left() + 3, magenta.center().y());
    const QPoint fourth(green.left() + 288 + 20, magenta.center().y());
    // The two cells of the nested table ("Magenta words", "Inner": its columns are 1.25 inches
    // wide), selected with the mouse and with Shift+Right, copied.
    const std::string nestedCells = "Magenta words Inner";
    DragThrough({inner, inner + QPoint(120, 0)});
    const std::string nested = CopiedBy({QStringLiteral("ctrl+c")});
    Check(HasAll(nested, {"Magenta words", "Inner"}), name + ": a drag over the nested cells copies both (\"" + nested + "\")");
    CheckCellsOffered("a drag over the cells of a nested table, Ctrl+C", nestedCells);
    ClickAway(p);
    Click(inner);
    Keys({QStringLiteral("End"), QStringLiteral("shift+Right")});
    Settle();
    const std::string nestedByKeys = CopiedBy({QStringLiteral("ctrl+c")});
    Check(HasAll(nestedByKeys, {"Magenta words", "Inner"}),
        name + ": Shift+Right over the nested cells copies both (\"" + nestedByKeys + "\")");
    CheckCellsOffered("the cells of a nested table selected with Shift+Right, Ctrl+C", nestedCells);
    ClickAway(p);
    DragThrough({start, inner, fourth});
    const std::string copied = CopiedBy({QStringLiteral("ctrl+c")});
    Check(HasAll(copied, {"Green words here", "Second cell", "Magenta words", "Fourth cell"}),
        name + ": Ctrl+C copies the four cells of the outer table (\"" + copied + "\")");
    CheckCellsOffered(name + ", Ctrl+C",
        "Green words here Second cell | Outer cell|[" + nestedCells + "]|Below inner Fourth cell");
    Keys({QStringLiteral("Delete")});
    Settle();
    if (!p.Save()) {
        Check(false, name + ": the document is saved");
        return;
    }
    const TSaved saved = ReadSaved(p.File);
    const std::string cells = Joined(saved.Cells);
    Check(saved.Read && cells == "_ _ | _ _", name + ": Delete empties the four cells (" + cells + ")");
    Check(p.Exit(), name + ": the program ends");
}

// The row "four five six" selected with Shift+Right from the end of "four".
void SelectRowByKeys(const TNine& N) {
    Click(QPoint(N.Four.x() + 40, N.Four.y()));
    Keys({QStringLiteral("End"), QStringLiteral("shift+Right"), QStringLiteral("shift+Right")});
    Settle();
}

void RunKeysOverSelectedCells() {
    const std::string name = "keys over selected cells";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-cells.docx"));
    TNine n;
    if (!StartNine(p, name, n)) return;
    SelectRowByKeys(n);
    {
        const QImage s = Screen();
        Check(SelectedNear(s, n.Four) > 0 && SelectedNear(s, n.Five) > 0 && SelectedNear(s, n.Six) > 0,
            name + ": Shift+Right twice selects the row");
    }
    const std::string copied = CopiedBy({QStringLiteral("ctrl+c")});
    Check(HasAll(copied, {"four", "five", "six"}), name + ": Ctrl+C copies the three cells (\"" + copied + "\")");
    CheckCellsOffered(name + ": Ctrl+C", "four five six");
    // Keys that insert something cannot act over selected cells: the program rings the bell and
    // the cells stay as they are.
    struct TKeyCase {
        const char* Name;
        QStringList Keys;
    };
    for (const TKeyCase& c : {TKeyCase{"a letter (W)", {QStringLiteral("shift+w")}},
             TKeyCase{"Tab", {QStringLiteral("Tab")}}, TKeyCase{"Enter", {QStringLiteral("Return")}}}) {
        TBellCounter bells;
        Keys(c.Keys);
        Settle();
        CheckBell(bells, 1, name + ": " + c.Name);
        const std::string cells = SavedCells(p);
        Check(cells == Whole, name + ": " + c.Name + " changes nothing (" + cells + ")");
        const TSaved s = ReadSaved(p.File);
        Check(s.Paras == std::vector<std::string>{"Before the table.", "After the table."},
            name + ": " + c.Name + " adds no paragraph around the table");
        SelectRowByKeys(n);
    }
    // Delete clears the cells, Backspace deletes the whole selected row; one Ctrl+Z each.
    struct TDeleteCase {
        const char* Name;
        const char* Key;
        std::string Want;
    };
    for (const TDeleteCase& c : {TDeleteCase{"Delete", "Delete", "one two three | _ _ _ | seven eight nine"},
             TDeleteCase{"Backspace", "BackSpace", "one two three | seven eight nine"}}) {
        TBellCounter bells;
        Keys({QString::fromLatin1(c.Key)});
        Settle();
        CheckBell(bells, 0, name + ": " + c.Name);
        std::string cells = SavedCells(p);
        Check(cells == c.Want, name + ": " + c.Name + " gives " + c.Want + " (" + cells + ")");
        Keys({QStringLiteral("ctrl+z")});
        Settle();
        cells = SavedCells(p);
        Check(cells == Whole, name + ": one Ctrl+Z undoes " + c.Name + " (" + cells + ")");
        ClickAway(p);
        SelectRowByKeys(n);
    }
    Check(p.Exit(), name + ": the program ends");
}

// Paste and the context menu's commands over cells selected with the mouse act as over cells
// selected with Shift+Right: Copy takes every selected cell, Cut and Delete empty them all (one
// Ctrl+Z each), and Paste (Ctrl+V or the menu's) rings the bell and changes nothing, as selected
// cells take no pasted text.
void RunCommandsOverMouseSelectedCells() {
    const std::string name = "commands over cells selected with the mouse";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-cells.docx"));
    TNine n;
    if (!StartNine(p, name, n)) return;
    const std::string emptied = "one two three | _ _ _ | seven eight nine";
    TClipboardOffer clip(p.Folder());
    auto byMouse = [&] { DragThrough({n.Four, n.Five, n.Six}); };
    auto byKeys = [&] { SelectRowByKeys(n); };
    // Ctrl+V with text on the clipboard, over the row selected either way.
    for (const auto& [how, select] : {std::pair<const char*, std::function<void()>>{"with the mouse", byMouse},
             std::pair<const char*, std::function<void()>>{"with Shift+Right", byKeys}}) {
        ClickAway(p);
        select();
        if (!clip.Offer("pasted words")) {
            Check(false, name + ": xclip offers text on the clipboard");
            break;
        }
        TBellCounter bells;
        Keys({QStringLiteral("ctrl+v")});
        Settle();
        CheckBell(bells, 1, name + ": Ctrl+V over cells selected " + how);
        const std::string cells = SavedCells(p);
        Check(cells == Whole, name + ": Ctrl+V over cells selected " + how + " changes nothing (" + cells + ")");
    }
    // The context menu, opened with a right click on a selected cell; its items found by their
    // captions.
    struct TMenuCase {
        const char* Item;
        std::string Want;
        bool Copies;
        int Bells;
    };
    for (const TMenuCase& c : {TMenuCase{"Copy", Whole, true, 0}, TMenuCase{"Cut", emptied, true, 0},
             TMenuCase{"Delete", emptied, false, 0}, TMenuCase{"Paste", Whole, false, 1}}) {
        const std::string what = name + ": the context menu's " + c.Item;
        ClickAway(p);
        byMouse();
        if (std::string(c.Item) == "Paste" && !clip.Offer("pasted words")) {
            Check(false, name + ": xclip offers text on the clipboard");
            break;
        }
        Click(n.Five, 3);
        Settle();
        const QPoint item = FindLabel(QRect(n.Five - QPoint(40, 40), QSize(360, 360)), QString::fromLatin1(c.Item),
            qRgb(255, 255, 255));
        if (item.isNull()) {
            Check(false, what + " is shown");
            Keys({QStringLiteral("Escape")});
            continue;
        }
        TBellCounter bells;
        Click(item);
        Settle();
        for (int i = 0; i < 10; ++i) QGuiApplication::processEvents();
        CheckBell(bells, c.Bells, what);
        const std::string clip = QGuiApplication::clipboard()->text().toStdString();
        if (c.Copies)
            Check(HasAll(clip, {"four", "five", "six"}) && clip.find("one") == std::string::npos,
                what + " copies the three cells (\"" + clip + "\")");
        std::string cells = SavedCells(p);
        Check(cells == c.Want, what + " gives " + c.Want + " (" + cells + ")");
        if (c.Want != Whole) {
            Keys({QStringLiteral("ctrl+z")});
            Settle();
            cells = SavedCells(p);
            Check(cells == Whole, what + ": one Ctrl+Z brings the cells back (" + cells + ")");
        }
    }
    Check(p.Exit(), name + ": the program ends");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_cell_select")) return rc;
    QTemporaryDir copies(QDir::currentPath() + QStringLiteral("/app_cell_select-XXXXXX"));
    CopyFolder = &copies;
    RunMouseSelections();
    RunNestedSelection();
    RunKeysOverSelectedCells();
    RunCommandsOverMouseSelectedCells();
    CheckLibreOfficeReadsCopies();
    return Finish();
}
