// RTF between the word processor and other programs through the X clipboard, through the built
// program under a virtual X display:
// - copied here: the program opens a document with bold text, two colours, a bulleted list and a
//   table (tests/data/app/keys/clipboard.html), Ctrl+A and Ctrl+C copy it all; xclip then reads
//   the clipboard as "text/rtf" and as "application/rtf", the names other programs ask for, and
//   the RTF read (through the engine) holds the bold word, the colours, the list and the table;
// - pasted here: the RTF LibreOffice wrote of the same document (clipboard-lo.rtf) is offered by
//   xclip under "text/rtf", and under "application/rtf", alone; Ctrl+V in a letter pastes it, and
//   the letter saved with Ctrl+S holds the same bold word, colours, list and table.
//
// Without xdotool or an X display the test reports itself skipped, and without xclip too.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "UserSession.h"
#include "rtl/StringQt.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs28\\cf1 Before the paste.\\par}";

// What a document holds of the formatting that must pass: the bold text ("+" between separate
// runs), the text of each colour other than black ("RRGGBB"), the paragraphs of lists (their text
// after the marker) and the cells of its first table, row by row; everything outside tables,
// "|" between paragraphs.
struct TLooks {
    bool Read = false;
    std::string Bold, Text;
    std::map<std::string, std::string> Colours;
    std::vector<std::string> ListParas, Cells;
};

void AddLooks(TCustomRVData& Doc, TRVStyle& Style, TLooks& r) {
    bool lastBold = false, inList = false, tableSeen = false;
    for (Integer i = 0; i < Doc.ItemCount(); ++i) {
        TCustomRVItemInfo* item = Doc.GetItem(i);
        if (Doc.IsParaStart(i)) {
            if (i > 0) r.Text += "|";
            inList = item->StyleNo == rvsListMarker;
            if (inList) r.ListParas.emplace_back();
            lastBold = false;
        }
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item); t && !tableSeen) {
            tableSeen = true;
            for (Integer row = 0; row < t->RowCount(); ++row)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(row, c)) r.Cells.push_back(DataText(cell->GetRVData()));
            continue;
        }
        if (item->StyleNo < 0) continue;
        const std::string text = U8(Doc.GetItemText(i));
        const TFontInfo* f = Style.TextStyles()->GetItem(item->StyleNo);
        r.Text += text;
        if (inList) r.ListParas.back() += text;
        const bool bold = f->Style().Contains(fmx::fsBold);
        if (bold) r.Bold += (lastBold || r.Bold.empty() ? "" : "+") + text;
        lastBold = bold;
        const TRVColor c = f->Color() & 0xFFFFFF;
        if (c != 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", unsigned(c));
            r.Colours[hex] += text;
        }
    }
}

TLooks LooksOf(const QString& RtfFile) {
    TLooks r;
    r.Read = ReadSavedWith(RtfFile, [&](TCustomRVData& Doc, TRVStyle& Style) { AddLooks(Doc, Style, r); });
    return r;
}

// Checks the looks against what the document of clipboard.html holds; Before is the text of the
// magenta paragraph in front of it (the letter the RTF was pasted into).
void CheckLooks(const TLooks& L, const std::string& What, const std::string& Before = {}) {
    Check(L.Read, What + ": the RTF is read");
    Check(L.Bold == "board", What + ": the bold word is bold (bold: \"" + L.Bold + "\")");
    auto colour = [&](const char* Hex) {
        const auto it = L.Colours.find(Hex);
        return it == L.Colours.end() ? std::string() : it->second;
    };
    const std::string magenta = colour("E600E6"), blue = colour("0000C8");
    Check(magenta == Before + "Letter to the board about  plans.",
        What + ": the magenta text is magenta (\"" + magenta + "\")");
    Check(blue == "blue", What + ": the blue word is blue (\"" + blue + "\")");
    std::string list;
    for (const std::string& p : L.ListParas) list += "[" + p + "]";
    Check(list == "[First point][Second point]", What + ": the list is a list (" + list + ")");
    std::string cells;
    for (const std::string& c : L.Cells) cells += "[" + c + "]";
    Check(cells == "[North][South][East][West]", What + ": the table is a table (" + cells + ")");
    Check(L.Text.find("The end.") != std::string::npos, What + ": the last paragraph is there");
}

// xclip reading the clipboard as Target; false when it cannot (no such target offered).
bool ReadClipboard(const QString& Target, std::string& Bytes) {
    QProcess out;
    out.start(QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), Target});
    if (!out.waitForFinished(10000) || out.exitStatus() != QProcess::NormalExit || out.exitCode() != 0) return false;
    const QByteArray a = out.readAllStandardOutput();
    Bytes.assign(a.constData(), size_t(a.size()));
    return true;
}

// A file on the X clipboard under one target, served by xclip until it ends or another program
// takes the clipboard. xclip runs in the foreground (-quiet), so that it is this process's child
// and is ended by its process id.
class TClipboardOffer {
public:
    ~TClipboardOffer() { Stop(); }
    bool Offer(const QString& File, const QString& Target) {
        Stop();
        QFile f(File);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = f.readAll();
        FXclip.setProcessChannelMode(QProcess::MergedChannels);
        FXclip.setStandardOutputFile(QProcess::nullDevice());
        FXclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-t"), Target,
                                                QStringLiteral("-i"), File});
        if (!FXclip.waitForStarted(5000)) return false;
        // Served once another client reads it back.
        for (int i = 0; i < 50; ++i) {
            std::string read;
            if (ReadClipboard(Target, read) && read == bytes.toStdString()) return true;
            Sleep(100);
        }
        return false;
    }
    void Stop() {
        if (FXclip.state() == QProcess::NotRunning) return;
        FXclip.terminate();
        if (!FXclip.waitForFinished(3000)) {
            FXclip.kill();
            FXclip.waitForFinished(3000);
        }
    }

private:
    QProcess FXclip;
};

// Copied here, read by another program as "text/rtf" and "application/rtf".
void RunCopy(const QString& Work) {
    const std::string name = "copy";
    TProgram p(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/clipboard.html"));
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    Settle();
    std::string targets;
    Check(ReadClipboard(QStringLiteral("TARGETS"), targets), name + ": xclip lists what the clipboard offers");
    for (const char* target : {"text/rtf", "application/rtf"}) {
        const std::string what = name + ", read as " + target;
        Check(targets.find(std::string(target) + "\n") != std::string::npos, what + ": the clipboard offers it");
        std::string rtf;
        Check(ReadClipboard(QString::fromLatin1(target), rtf), what + ": xclip reads it");
        Check(rtf.rfind("{\\rtf", 0) == 0, what + ": it is RTF");
        const QString file = Work + QStringLiteral("/copied-") + QString::fromLatin1(target).replace('/', '-') +
                             QStringLiteral(".rtf");
        WriteBytesTo(file, rtf);
        CheckLooks(LooksOf(file), what);
    }
    Check(p.Exit(), name + ": Alt+F4 closed the program");
}

// RTF that LibreOffice wrote, offered by another program under Target alone, pasted here.
void RunPaste(const QString& Work, const char* Target) {
    const std::string name = std::string("paste of ") + Target;
    const QString letter = Work + QStringLiteral("/letter-") + QString::fromLatin1(Target).replace('/', '-') +
                           QStringLiteral(".rtf");
    WriteBytesTo(letter, kLetter);
    TProgram p(letter);
    if (!p.Start()) {
        Check(false, name + ": the window shows the letter");
        return;
    }
    Keys({QStringLiteral("ctrl+End"), QStringLiteral("Return")});
    TClipboardOffer offer;
    Check(offer.Offer(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/clipboard-lo.rtf"), QString::fromLatin1(Target)),
        name + ": xclip offers LibreOffice's RTF");
    Keys({QStringLiteral("ctrl+v")});
    Settle();
    offer.Stop();
    Check(p.Save(), name + ": Ctrl+S saved the letter");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    CheckLooks(LooksOf(p.File), name + ", the saved letter", "Before the paste.");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_clipboard_rtf")) return rc;
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        std::printf("skipped: the X clipboard is read and written with xclip\n");
        Finish();
        return kSkip;
    }
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_clipboard_rtf-XXXXXX"));
    RunCopy(work.path());
    for (const char* target : {"text/rtf", "application/rtf"}) RunPaste(work.path(), target);
    return Finish();
}
