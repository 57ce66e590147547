// The word processor as a user drives it: the built program started with a document as its
// argument, under a virtual X display, keys and clicks sent through the X server by xdotool at
// a person's speed, the document saved with Ctrl+S and the saved file read back through the
// engine. Checked:
// - typing into table cells right after the click that puts the caret there (End, then a
//   sentence at 10, 60 and 120 ms per key) in a LibreOffice-written table with merged cells
//   on a Letter landscape page and in a pandoc-written one: each cell holds its text and the
//   sentence, nothing lost or moved;
// - one Ctrl+Z takes back a typed sentence; typing after a caret move, after a Backspace or after
//   an Undo is a step of its own;
// - a zoom chosen in the status bar and a theme chosen in the View menu leave the caret where it
//   was: the text typed next lands there.
// The cells are found on the screen by the colour of their text (the fixtures colour A3 blue,
// B3 green and C3 magenta, none of them the red of the spelling marks; see
// tests/data/app/keys/README.md).
//
// The program runs from a hard link in a folder of its own, since it keeps its settings next to
// itself. Without xdotool, or without an X display, the test reports itself skipped.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/StringQt.h"
#include "rtl/SysUtils.h"

namespace {

constexpr int kSkip = 77;
int Failures = 0;
QString RvWriter;

void Check(bool Ok, const std::string& What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What.c_str());
    std::fflush(stdout);
    if (!Ok) ++Failures;
}

void Sleep(int Ms) { QThread::msleep(static_cast<unsigned long>(Ms)); }

// Runs xdotool with the arguments; its standard output.
QString Xdotool(const QStringList& Args, int TimeoutMs = 60000) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), Args);
    p.waitForFinished(TimeoutMs);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The whole screen as the X server shows it.
QImage Screen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

bool IsMagenta(QRgb p) { return qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 90; }
bool IsGreen(QRgb p) { return qGreen(p) > 110 && qRed(p) < 90 && qBlue(p) < 90; }
bool IsBlue(QRgb p) { return qBlue(p) > 170 && qRed(p) < 90 && qGreen(p) < 90; }

// The box of the pixels of one colour (the text of one cell); empty when there are too few.
QRect InkBox(const QImage& Img, bool (*Test)(QRgb)) {
    int l = Img.width(), t = Img.height(), r = -1, b = -1, n = 0;
    for (int y = 0; y < Img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(Img.constScanLine(y));
        for (int x = 0; x < Img.width(); ++x)
            if (Test(line[x])) {
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                ++n;
            }
    }
    return n >= 8 ? QRect(QPoint(l, t), QPoint(r, b)) : QRect();
}

QRect WaitForInk(bool (*Test)(QRgb), int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        const QRect box = InkBox(Screen(), Test);
        if (!box.isEmpty()) return box;
        Sleep(200);
    }
    return {};
}

std::string U8(const String& S) { return rtl::UTF8Encode(S); }

// The text of a document: "|" between paragraphs.
std::string DataText(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (i > 0 && D->IsParaStart(i)) r += "|";
        if (D->GetItemStyle(i) >= 0) r += U8(D->GetItemText(i));
    }
    return r;
}

// The saved document: the text of its paragraphs outside the table, and of each table cell.
struct TSaved {
    bool Read = false;
    std::vector<std::string> Paras;  // outside the table, in order
    std::vector<std::vector<std::string>> Cells;
};

TSaved ReadSaved(const QString& File) {
    TSaved s;
    TRVStyle style;
    rvtest::TRVTestRootData doc(&style);
    TRVRTFReaderProperties props(&doc);
    doc.RTFProperties = &props;
    if (!doc.LoadDocX(rtl::FromQString(File))) return s;
    s.Read = true;
    std::string para;
    bool open = false;
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(doc.GetItem(i))) {
            s.Cells.assign(static_cast<size_t>(t->RowCount()), std::vector<std::string>(static_cast<size_t>(t->ColCount())));
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) s.Cells[size_t(r)][size_t(c)] = DataText(cell->GetRVData());
            continue;
        }
        if (doc.IsParaStart(i)) {
            if (open) s.Paras.push_back(para);
            para.clear();
            open = true;
        }
        if (doc.GetItemStyle(i) >= 0) para += U8(doc.GetItemText(i));
    }
    if (open) s.Paras.push_back(para);
    return s;
}

// One run of the program over a copy of a fixture.
class TProgram {
public:
    explicit TProgram(const QString& Fixture) : FDir(QDir::currentPath() + QStringLiteral("/app_keys-XXXXXX")) {
        FProgram = FDir.filePath(QStringLiteral("rvwriter"));
        // The program keeps settings.ini in its own folder: a hard link gives it a fresh one.
        if (::link(QFile::encodeName(RvWriter).constData(), QFile::encodeName(FProgram).constData()) != 0)
            QFile::copy(RvWriter, FProgram);
        File = FDir.filePath(QFileInfo(Fixture).fileName());
        QFile::copy(Fixture, File);
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
        FProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        FProcess.start(FProgram, {File});
    }
    ~TProgram() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    // Waits for the window, gives it the keyboard and waits for the document on the screen.
    bool Start() {
        if (!FProcess.waitForStarted(10000)) return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && FWindow.isEmpty()) {
            const QString ids = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(FProcess.processId())});
            if (!ids.isEmpty()) FWindow = ids.split(QLatin1Char('\n')).last();
            else Sleep(200);
        }
        if (FWindow.isEmpty()) return false;
        Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), FWindow});
        return !WaitForInk(IsMagenta, 60000).isEmpty();
    }
    // Saves with Ctrl+S and waits until the file was written.
    bool Save() {
        const QDateTime before = QFileInfo(File).lastModified();
        const qint64 sizeBefore = QFileInfo(File).size();
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")});
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000) {
            const QFileInfo now(File);
            if (now.lastModified() != before || now.size() != sizeBefore) {
                Sleep(500);  // the rest of the writing
                return true;
            }
            Sleep(100);
        }
        return false;
    }
    // Closes the window with its Exit key and waits for the program to end.
    bool Exit() {
        Xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        return FProcess.waitForFinished(30000) && FProcess.exitStatus() == QProcess::NormalExit &&
               FProcess.exitCode() == 0;
    }
    QRect WindowGeometry() {
        const QString out = Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), FWindow});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const QStringList kv = line.split(QLatin1Char('='));
            if (kv.size() != 2) continue;
            if (kv[0] == QLatin1String("X")) x = kv[1].toInt();
            if (kv[0] == QLatin1String("Y")) y = kv[1].toInt();
            if (kv[0] == QLatin1String("WIDTH")) w = kv[1].toInt();
            if (kv[0] == QLatin1String("HEIGHT")) h = kv[1].toInt();
        }
        return {x, y, w, h};
    }
    QString File;

private:
    QTemporaryDir FDir;
    QString FProgram;
    QProcess FProcess;
    QString FWindow;
};

const char* const kSentence = " this is a much longer text that should wrap inside the cell";

// A click behind the text of the cell whose text has the colour, End, and the sentence typed at
// once after them, Delay ms per key: one xdotool command, as a person clicks and types on.
bool TypeIntoCell(bool (*Colour)(QRgb), int Delay) {
    const QRect ink = WaitForInk(Colour, 10000);
    if (ink.isEmpty()) return false;
    const QPoint at(ink.right() + 20, ink.center().y());
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
        QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("type"), QStringLiteral("--delay"),
        QString::number(Delay), QString::fromLatin1(kSentence)});
    Sleep(300);
    return true;
}

// Typing into the three cells of the right column, bottom up, at 10, 60 and 120 ms per key;
// the saved cells hold their text and the sentence exactly.
void RunCells(const char* Fixture, const char* Name) {
    const std::string name = Name;
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/") + QString::fromLatin1(Fixture));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    struct {
        bool (*Colour)(QRgb);
        int Delay, Row;
        const char* Text;
    } const cells[] = {{IsMagenta, 10, 2, "C3"}, {IsGreen, 60, 1, "B3"}, {IsBlue, 120, 0, "A3"}};
    for (const auto& c : cells) Check(TypeIntoCell(c.Colour, c.Delay), name + ": cell " + c.Text + " found on the screen");
    Check(p.Save(), name + ": Ctrl+S saved the document");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    const TSaved s = ReadSaved(p.File);
    Check(s.Read && s.Cells.size() == 3 && s.Cells[0].size() == 3, name + ": the saved document has the 3 x 3 table");
    if (!s.Read || s.Cells.size() != 3 || s.Cells[0].size() != 3) return;
    for (const auto& c : cells) {
        const std::string want = std::string(c.Text) + kSentence, got = s.Cells[size_t(c.Row)][2];
        Check(got == want, name + ": typed at " + std::to_string(c.Delay) + " ms per key, cell " + c.Text + " is \"" +
                               want + "\"" + (got == want ? std::string() : " (it is \"" + got + "\")"));
    }
}

void Keys(const QStringList& Keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    args << Keys;
    Xdotool(args);
    Sleep(200);
}

void Type(const char* Text) {
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QString::fromLatin1(Text)});
    Sleep(200);
}

std::string LastPara(const TSaved& S) { return S.Paras.empty() ? std::string() : S.Paras.back(); }

// Undo steps of typing, then a zoom and a theme chosen with the caret at the end of the document.
void RunUndoZoomTheme() {
    const std::string name = "undo, zoom, theme";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-lo.docx"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    // The caret at the end of "After the table.".
    Keys({QStringLiteral("ctrl+End")});
    // One Ctrl+Z takes back the whole sentence.
    Type(" One two three four five six seven eight nine.");
    Keys({QStringLiteral("ctrl+z")});
    // A caret move away and back ends the step: Ctrl+Z takes back only what was typed after it.
    Type(" alpha");
    Keys({QStringLiteral("Left"), QStringLiteral("Right")});
    Type(" beta");
    Keys({QStringLiteral("ctrl+z")});
    // A Backspace ends the step too.
    Type(" gamma");
    Keys({QStringLiteral("BackSpace")});
    Type("de");
    Keys({QStringLiteral("ctrl+z")});
    // After an Undo the next typing is a step of its own.
    Type("xy");
    Keys({QStringLiteral("ctrl+z")});
    Check(p.Save(), name + ": Ctrl+S saved the document");
    TSaved s = ReadSaved(p.File);
    const std::string wantUndo = "After the table. alpha gamm";
    Check(LastPara(s) == wantUndo, name + ": after the Undo steps the last paragraph is \"" + wantUndo + "\" (it is \"" +
                                       LastPara(s) + "\")");

    // A zoom chosen in the status bar: the box stands right of the line/column and the modified
    // labels (200 + 100 pixels wide) at the window's bottom.
    const QRect magenta = InkBox(Screen(), IsMagenta);
    const QRect w = p.WindowGeometry();
    const QPoint zoomBox(w.left() + 345, w.bottom() - 11);
    Xdotool({QStringLiteral("mousemove"), QString::number(zoomBox.x()), QString::number(zoomBox.y()), QStringLiteral("click"),
        QStringLiteral("1")});
    Sleep(700);
    // The list opens at "100%": two down is "200%".
    Keys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    Sleep(500);
    const QRect zoomed = WaitForInk(IsMagenta, 5000);
    Check(!magenta.isEmpty() && zoomed.height() > magenta.height() * 3 / 2,
        name + ": the zoom box made the text larger (C3 " + std::to_string(magenta.height()) + " -> " +
            std::to_string(zoomed.height()) + " pixels high)");
    Type(" zoom");
    Check(p.Save(), name + ": Ctrl+S saved the document after the zoom");
    s = ReadSaved(p.File);
    Check(LastPara(s) == wantUndo + " zoom", name + ": text typed after the zoom lands at the caret: \"" + wantUndo +
                                                  " zoom\" (it is \"" + LastPara(s) + "\")");
    // A theme chosen in the View menu (Alt+T opens Tools, Left goes to View, whose first entry is
    // "Dark Theme").
    Keys({QStringLiteral("alt+t")});
    Sleep(300);
    Keys({QStringLiteral("Left")});
    Sleep(300);
    Keys({QStringLiteral("Return")});
    Sleep(500);
    Type(" theme");
    Check(p.Save(), name + ": Ctrl+S saved the document after the theme");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    s = ReadSaved(p.File);
    const std::string want = wantUndo + " zoom theme";
    Check(LastPara(s) == want, name + ": text typed after the theme lands at the caret: \"" + want + "\" (it is \"" +
                                   LastPara(s) + "\")");
    Check(!s.Paras.empty() && s.Paras.front() == "Before the table.",
        name + ": the first paragraph is still \"Before the table.\" (it is \"" +
            (s.Paras.empty() ? std::string() : s.Paras.front()) + "\")");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: test_app_keys RVWRITER\n");
        return 2;
    }
    RvWriter = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("skipped: needs an X display and xdotool (platform %s)\n", qPrintable(QGuiApplication::platformName()));
        return kSkip;
    }
    rv_engine_init();
    RunCells("table-lo.docx", "LibreOffice table");
    RunCells("table-pandoc.docx", "pandoc table");
    RunUndoZoomTheme();
    rv_engine_fini();
    std::printf("%d failed\n", Failures);
    return Failures ? 1 : 0;
}
