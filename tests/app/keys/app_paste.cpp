// Pictures into the word processor as a user puts them there, through the built program under a
// virtual X display:
// - a file list on the X clipboard (what a file manager's copy offers: "text/uri-list", served
//   by xclip) pasted with Ctrl+V, Shift+Insert, the Edit menu's Paste and the editor's context
//   menu's Paste: its picture appears at the caret, no question or message comes, the window
//   keeps its document; a list with a picture and a DOCX gives the picture; a list with only a
//   DOCX, or only a damaged picture, pastes nothing; Ctrl+S then saves the document's own file,
//   with the pasted picture, and the pasted files are as they were;
// - Insert Image with a damaged PNG, JPEG or SVG, an empty file and a file that is no picture:
//   "Cannot open image file" comes (a message box) and nothing is inserted; a good picture is
//   inserted; the saved document holds that one picture.
// The pictures are green (tests/support/RVTestPictureFiles.h) and the document's text magenta:
// both are found on the screen by their colour, and the Insert Image button and the context
// menu's Paste by their captions; the file dialog takes the path typed into it.
//
// Without xdotool or an X display the test reports itself skipped; without xclip it runs the
// Insert Image part and then reports itself skipped.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <string>

#include "UserSession.h"
#include "support/RVTestPictureFiles.h"

using namespace rvuser;

namespace {

// A document of one paragraph of magenta text.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs28\\cf1 Before the picture.\\par}";

bool WriteFile(const QString& Name, const std::string& Bytes) {
    QFile f(Name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(Bytes.data(), qint64(Bytes.size())) == qint64(Bytes.size());
}

std::string ReadFile(const QString& Name) {
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray a = f.readAll();
    return std::string(a.constData(), size_t(a.size()));
}

bool GreenShown() { return !InkBox(Screen(), IsGreen).isEmpty(); }

// The pixels of the crossed box drawn for a picture that cannot be decoded: its grey frame and
// diagonals (128, 128, 128), counted in the editor's part of the window.
int PlaceholderPixels(const QRect& Editor) {
    const QImage img = Screen().copy(Editor);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(128, 128, 128)) ++n;
    return n;
}

// Waits until green is on the screen (Shown) or gone from it.
bool WaitForGreen(bool Shown, int TimeoutMs) {
    return WaitUntil([&] { return GreenShown() == Shown; }, TimeoutMs);
}

QString WindowName(const QString& Id) { return Xdotool({QStringLiteral("getwindowname"), Id}); }

// Gives the keyboard back to the main window: without a window manager nobody does so when a
// dialog closes.
void Refocus(TProgram& P) { Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), P.WindowId()}); }

// The window the program shows besides its main window, waited for up to TimeoutMs; empty when
// none comes.
QString OtherWindow(TProgram& P, int TimeoutMs) {
    QString other;
    WaitUntil(
        [&] {
            for (const QString& id : VisibleWindows(P.ProcessId()))
                if (id != P.WindowId()) other = id;
            return !other.isEmpty();
        },
        TimeoutMs);
    return other;
}

bool WaitUntilGone(TProgram& P, const QString& Window, int TimeoutMs) {
    return WaitUntil([&] { return !VisibleWindows(P.ProcessId()).contains(Window); }, TimeoutMs);
}

// A file list on the X clipboard, as a file manager's copy offers it.
bool OfferFiles(TClipboardOffer& Clipboard, const QStringList& Files) {
    std::string list;
    for (const QString& f : Files) list += QUrl::fromLocalFile(f).toEncoded().toStdString() + "\r\n";
    return Clipboard.Offer(QByteArray::fromStdString(list), QStringLiteral("text/uri-list"));
}

// One way of asking for Paste, and whether the picture came, with nothing else shown.
void PasteBy(TProgram& P, const char* How, const QStringList& Keys, bool PictureExpected, const QString& Title) {
    const std::string how = How;
    for (const QString& k : Keys) {
        Xdotool({QStringLiteral("key"), k});
        Settle();
    }
    Check(WaitForGreen(PictureExpected, PictureExpected ? 10000 : 2000),
        how + (PictureExpected ? ": the picture appears at the caret" : ": no picture appears"));
    Check(VisibleWindows(P.ProcessId()).size() == 1, how + ": no question or message is shown");
    Check(WindowName(P.WindowId()) == Title, how + ": the window still shows its document (" +
                                                 WindowName(P.WindowId()).toStdString() + ")");
}

void RunPasteFiles(const QString& Work) {
    const std::string name = "paste a file list";
    const QString letter = Work + QStringLiteral("/letter.rtf");
    const QString picture = Work + QStringLiteral("/small.png"), damaged = Work + QStringLiteral("/damaged.png");
    const QString report = Work + QStringLiteral("/report.docx");
    const std::string png = rvtest::GreenPictureBytes("PNG", 60, 40);
    WriteFile(letter, kLetter);
    WriteFile(picture, png);
    WriteFile(damaged, rvtest::DamagedPicture(png));
    QFile::copy(QStringLiteral(RV_TEST_DATA_DIR "/app/keys/table-lo.docx"), report);
    const std::string reportBytes = ReadFile(report);

    TProgram p(letter);
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    const QString title = WindowName(p.WindowId());
    Check(title.startsWith(QStringLiteral("letter.rtf")),
        name + ": the window shows letter.rtf (" + title.toStdString() + ")");
    Keys({QStringLiteral("ctrl+End")});
    TClipboardOffer clipboard(Work);
    Check(OfferFiles(clipboard, {picture}), name + ": xclip offers the picture as a file list");
    PasteBy(p, "Ctrl+V", {QStringLiteral("ctrl+v")}, true, title);
    Keys({QStringLiteral("ctrl+z")});
    Check(WaitForGreen(false, 5000), name + ": Ctrl+Z takes the picture back");
    PasteBy(p, "Shift+Insert", {QStringLiteral("shift+Insert")}, true, title);
    Keys({QStringLiteral("ctrl+z")});
    WaitForGreen(false, 5000);
    // The Edit menu: Alt+T opens Tools, Left goes to View and to Edit, P is its "&Paste".
    PasteBy(p, "Edit > Paste",
        {QStringLiteral("alt+t"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("p")}, true, title);
    Keys({QStringLiteral("ctrl+z")});
    WaitForGreen(false, 5000);
    // The editor's context menu, opened right of the text; its "Paste" found by its caption.
    const QRect text = WaitForInk(IsMagenta, 5000);
    const QPoint menuAt(text.right() + 40, text.center().y());
    Click(menuAt, 3);
    const QPoint paste = FindLabel(QRect(menuAt, QSize(300, 300)), QStringLiteral("Paste"), qRgb(255, 255, 255));
    Check(!paste.isNull(), name + ": the context menu shows Paste");
    if (!paste.isNull()) Click(paste);
    PasteBy(p, "context menu > Paste", {}, true, title);
    Keys({QStringLiteral("ctrl+z")});
    WaitForGreen(false, 5000);
    Keys({QStringLiteral("ctrl+End")});

    // Lists with a document in them, and a damaged picture.
    Check(OfferFiles(clipboard, {report}), name + ": xclip offers a DOCX alone");
    PasteBy(p, "a DOCX alone", {QStringLiteral("ctrl+v")}, false, title);
    Check(OfferFiles(clipboard, {damaged}), name + ": xclip offers a damaged picture");
    PasteBy(p, "a damaged picture", {QStringLiteral("ctrl+v")}, false, title);
    Check(OfferFiles(clipboard, {picture, report}), name + ": xclip offers a picture and a DOCX");
    PasteBy(p, "a picture and a DOCX", {QStringLiteral("ctrl+v")}, true, title);
    clipboard.Stop();

    Refocus(p);
    Type(" typed");
    Check(p.Save(), name + ": Ctrl+S saved the document");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    const TSavedDocument s = ReadSavedDocument(p.File);
    Check(s.Read && s.Text == "Before the picture. typed" && s.Pictures == 1,
        name + ": the saved letter holds its text, what was typed and the one pasted picture (text \"" + s.Text +
            "\", " + std::to_string(s.Pictures) + " pictures)");
    Check(ReadFile(report) == reportBytes, name + ": the pasted DOCX is as it was");
    Check(ReadFile(picture) == png, name + ": the pasted picture file is as it was");
}

// Opens the Insert Image dialog with a click on its tool button, found by its caption in the
// tool bar (between the menu bar and the editor); the dialog's window, empty when none opens.
QString OpenInsertImage(TProgram& P) {
    const QRect w = P.WindowGeometry();
    // The pointer off the tool bar: a button under it is drawn raised.
    Xdotool({QStringLiteral("mousemove"), QString::number(w.center().x()), QString::number(w.bottom() - 60)});
    Settle();
    const QPoint button = FindLabel(QRect(w.left(), w.top(), w.width(), 160), QStringLiteral("Insert Image"));
    if (button.isNull()) return {};
    Click(button);
    return OtherWindow(P, 10000);
}

// Types the file's path into the open file dialog and confirms it; true when the dialog closed.
bool ChooseFile(TProgram& P, const QString& Dialog, const QString& File) {
    Type(File.toUtf8().constData());
    // A completion list open under the name takes a Return, and on a loaded machine the dialog
    // may not yet take the name it shows (its Open button still off): Return again while the
    // dialog stays.
    for (int tries = 0; tries < 5; ++tries) {
        Keys({QStringLiteral("Return")});
        if (WaitUntilGone(P, Dialog, 2000)) return true;
    }
    return false;
}

void RunInsertImage(const QString& Work) {
    const std::string name = "insert image";
    const QString letter = Work + QStringLiteral("/picture-letter.rtf");
    WriteFile(letter, kLetter);
    const std::string png = rvtest::GreenPictureBytes("PNG", 60, 40), jpg = rvtest::GreenPictureBytes("JPEG", 60, 40),
                      svg = rvtest::GreenSvgText(60, 40);
    const struct {
        const char* File;
        std::string Bytes;
    } broken[] = {
        {"damaged.png", rvtest::DamagedPicture(png)},
        {"damaged.jpg", rvtest::DamagedPicture(jpg)},
        {"damaged.svg", rvtest::DamagedPicture(svg)},
        {"empty.png", ""},
        {"notes.png", "These are notes, not a picture."},
    };
    TProgram p(letter);
    if (!p.Start()) {
        Check(false, name + ": the window shows the document");
        return;
    }
    Keys({QStringLiteral("ctrl+End")});
    for (const auto& b : broken) {
        const std::string what = name + ", " + b.File;
        const QString file = Work + QStringLiteral("/") + QString::fromLatin1(b.File);
        WriteFile(file, b.Bytes);
        const QRect editor = p.WindowGeometry().adjusted(0, 120, 0, -30);
        const int crossed = PlaceholderPixels(editor);
        const QString dialog = OpenInsertImage(p);
        if (dialog.isEmpty()) {
            Check(false, what + ": the Insert Image dialog opens");
            continue;
        }
        Check(ChooseFile(p, dialog, file), what + ": the file dialog takes the file");
        const QString message = OtherWindow(p, 5000);
        Check(!message.isEmpty(), what + ": a message box says the file cannot be opened");
        if (!message.isEmpty()) {
            Keys({QStringLiteral("Return")});
            Check(WaitUntilGone(p, message, 5000), what + ": Return closes the message box");
        }
        Refocus(p);
        Settle();
        Check(!GreenShown() && PlaceholderPixels(editor) == crossed, what + ": nothing is inserted");
    }
    const QString good = Work + QStringLiteral("/good.png");
    WriteFile(good, png);
    const QString dialog = OpenInsertImage(p);
    Check(!dialog.isEmpty() && ChooseFile(p, dialog, good), name + ", good.png: the file dialog takes the file");
    Check(WaitForGreen(true, 10000), name + ", good.png: the picture appears");
    {
        // The file dialog may take a moment to go on a loaded machine: a message would stay.
        QStringList shown = VisibleWindows(p.ProcessId());
        for (int waited = 0; shown.size() > 1 && waited < 5000; waited += 250) {
            Sleep(250);
            shown = VisibleWindows(p.ProcessId());
        }
        QString names;
        for (const QString& w : shown)
            names += QStringLiteral(" \"") + Xdotool({QStringLiteral("getwindowname"), w}).trimmed() + QStringLiteral("\"");
        Check(shown.size() == 1, name + ", good.png: no message is shown (windows:" + names.toStdString() + ")");
    }
    Refocus(p);
    Check(p.Save(), name + ": Ctrl+S saved the document");
    Check(p.Exit(), name + ": Alt+F4 closed the program");
    const TSavedDocument s = ReadSavedDocument(p.File);
    Check(s.Read && s.Pictures == 1, name + ": the saved document holds the one good picture (" +
                                         std::to_string(s.Pictures) + " pictures)");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_paste")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_paste-XXXXXX"));
    const bool xclip = !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
    if (xclip) RunPasteFiles(work.path());
    else std::printf("skipped: pasting a file list needs xclip\n");
    RunInsertImage(work.path());
    const int rc = Finish();
    // What could not run makes the run a skipped one, unless something failed.
    return rc == 0 && !xclip ? kSkip : rc;
}
