// End-to-end look at the editor control in a real Qt window: a TRodoVudaEdit is shown in a
// window and focused, and key events go to the focused widget the way the windowing system
// delivers them (a key press with the text the desktop gives it, then the release). They type
// "Hello", Enter, "World", Backspace, select two characters with Shift+Left, type over them,
// delete a character with Delete and undo the three steps with Ctrl+Z. The document is checked after every step,
// the caret after typing, and a screenshot (build/editor_demo/editor.png) for ink where the text
// is. Run under a display (xvfb-run) to go through the windowing system's focus; there, when
// xdotool is installed, keys are also typed through the X server (its key codes, its keyboard
// map's texts). Under the offscreen platform the window exists all the same.
//
// A widget application is needed, so this program has its own main.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "editing/fmxRodoVudaEdit.h"
#include "layout/fmxRVLayoutCheck.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"
#include "foundation/fmxRVMessages.h"

namespace {

int Failures = 0;

void Check(bool Ok, const std::string& What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What.c_str());
    std::fflush(stdout);  // the leak checker ends the program without flushing
    if (!Ok) ++Failures;
}

std::string Utf8(const TRVUnicodeString& S) {
    return QString::fromUtf16(S.data(), qsizetype(S.size())).toStdString();
}

// The document as text: "|" starts every paragraph after the first, "/" separates items of one
// paragraph; a non-text item shows as its style number in angle brackets.
std::string DumpText(TCustomRodoVudaEdit& Edit) {
    std::string r;
    for (Integer i = 0; i < Edit.ItemCount(); ++i) {
        if (i > 0) r += Edit.IsParaStart(i) ? "|" : "/";
        if (Edit.GetItemStyle(i) >= 0)
            r += Utf8(Edit.GetItemText(i));
        else
            r += "<" + std::to_string(Edit.GetItemStyle(i)) + ">";
    }
    return r;
}

std::unique_ptr<TRVStyle> DemoStyle() {
    auto style = std::make_unique<TRVStyle>();
    if (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
    if (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
    style->TextStyles()->GetItem(0)->SetSize(14);
    style->SetColor(0xFFFFFFF0u);  // a faint ivory behind the document
    return style;
}

void Pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The widget the windowing system sends keys to: the application's focus widget, else the
// editor's own widget.
QWidget* KeyTarget(QWidget* EditorWidget) {
    QWidget* w = QApplication::focusWidget();
    return w ? w : EditorWidget;
}

// A key press and its release with the text the desktop gives that key (X11's: "\r" for Enter,
// "\b" for Backspace, "\x7f" for Delete, a control character for Ctrl+letter).
void Press(QWidget* EditorWidget, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString& Text = {}) {
    QKeyEvent down(QEvent::KeyPress, Key, Mods, Text);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Mods, Text);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &up);
    Pump();
}

void Type(QWidget* EditorWidget, const char* Letters) {
    for (const char* p = Letters; *p; ++p) {
        const char c = *p;
        const bool upper = c >= 'A' && c <= 'Z';
        const int key = upper ? c : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        Press(EditorWidget, key, upper ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
    }
}

// Shift+Left: the Shift key goes down, the arrow is pressed, Shift comes up.
void ShiftLeft(QWidget* EditorWidget) {
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &shiftDown);
    Press(EditorWidget, Qt::Key_Left, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &shiftUp);
    Pump();
}

// Ctrl+Z as typed: Ctrl down, Z with the control character, Ctrl up.
void CtrlZ(QWidget* EditorWidget) {
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &ctrlDown);
    Press(EditorWidget, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(KeyTarget(EditorWidget), &ctrlUp);
    Pump();
}

void CheckText(TCustomRodoVudaEdit& Edit, const std::string& Expected, const std::string& Step) {
    const std::string text = DumpText(Edit);
    Check(text == Expected, Step + ": the document is \"" + Expected + "\"" +
                                (text == Expected ? std::string() : " (it is \"" + text + "\")"));
}

// The visible caret widget: a shown child widget of the caret's control at the caret's place.
QWidget* ShownCaretWidget(TRVCaret* Caret) {
    QWidget* host = fmx::ControlWidget(Caret->Parent());
    if (!host) return nullptr;
    const QRect want(qRound(Caret->Pos().X), qRound(Caret->Pos().Y), qRound(Caret->Size().cx),
        qRound(Caret->Size().cy));
    for (QObject* o : host->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            if (w->geometry() == want && !w->isHidden()) return w;
    return nullptr;
}

int Count(const QImage& Img, int L, int T, int R, int B, bool (*Test)(QRgb)) {
    int n = 0;
    for (int y = std::max(0, T); y < std::min(B, Img.height()); ++y)
        for (int x = std::max(0, L); x < std::min(R, Img.width()); ++x) n += Test(Img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool Dark(QRgb p) { return qRed(p) < 120 && qGreen(p) < 120 && qBlue(p) < 160; }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fmxRVMessagesInitialization();
    // Every formatting pass is checked; a violation is a failed check.
    RVSetLayoutCheck(true);
    RVSetLayoutCheckHandler([](const std::string& Message) { Check(false, Message.c_str()); });
    const QString outDir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/editor_demo");
    QDir().mkpath(outDir);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    {
        std::unique_ptr<TRVStyle> style = DemoStyle();
        TRodoVudaEdit edit;
        edit.SetName(u"Editor1");
        edit.SetBounds(0, 0, 420, 200);
        edit.SetStyle(style.get());
        Check(fmx::ShowInWindow(&edit, u"Editor demo"), "the editor is shown in a window");
        edit.Format();
        QWidget* widget = fmx::ControlWidget(&edit);
        Check(widget != nullptr, "the editor has a widget");
        if (!widget) return 1;
        QWidget* window = widget->window();
        window->activateWindow();
        edit.SetFocus();
        // The windowing system activates the window in its own time; a bounded number of rounds.
        for (int i = 0; i < 100 && !window->isActiveWindow(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        Pump();
        std::printf("window active: %s\n", window->isActiveWindow() ? "yes" : "no");
        Check(edit.IsFocused(), "the editor has the focus");
        Check(QApplication::focusWidget() == widget, "the editor's widget is Qt's focus widget");

        Type(widget, "Hello");
        CheckText(edit, "Hello", "typing Hello");
        TRVCaret* caret = edit.Caret();
        Check(caret && caret->Shown(), "the caret is shown");
        Check(caret && ShownCaretWidget(caret) != nullptr, "the caret's widget is shown at the caret");
        const float caretXAfterHello = caret ? caret->Pos().X : 0;
        const float caretYLine1 = caret ? caret->Pos().Y : 0;
        Check(caretXAfterHello > 30, "the caret stands after the typed word");

        Press(widget, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        CheckText(edit, "Hello|", "Enter");
        Check(caret && caret->Pos().Y > caretYLine1, "after Enter the caret is on the next line");

        Type(widget, "World");
        CheckText(edit, "Hello|World", "typing World");
        Press(widget, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        CheckText(edit, "Hello|Worl", "Backspace");

        ShiftLeft(widget);
        ShiftLeft(widget);
        Check(Utf8(edit.GetSelText()) == "rl", "Shift+Left twice selects \"rl\" (selected: \"" +
                                                   Utf8(edit.GetSelText()) + "\")");
        Type(widget, "X");
        CheckText(edit, "Hello|WoX", "typing X over the selection");

        // Delete's text is the DEL character: it deletes, and nothing is typed.
        Press(widget, Qt::Key_Left);
        Press(widget, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        CheckText(edit, "Hello|Wo", "Left, Delete");

        // Undo goes back one step at a time: the deletion, the typed X, the replaced selection.
        CtrlZ(widget);
        CheckText(edit, "Hello|WoX", "Ctrl+Z undoes the Delete");
        CtrlZ(widget);
        CheckText(edit, "Hello|Wo", "Ctrl+Z undoes the typed X");
        CtrlZ(widget);
        CheckText(edit, "Hello|Worl", "Ctrl+Z brings back the replaced selection");

        QApplication::processEvents();
        std::unique_ptr<fmx::TBitmap> shot = edit.MakeScreenshot();
        const QImage img = shot ? fmx::QtImage(*shot).copy() : QImage();
        img.save(outDir + "/editor.png");
        Check(img.width() == 420 && img.height() == 200, "the screenshot has the control's size");
        // Two lines of 14-point text from the top-left margin: ink in each line's band, none
        // far to the right of the text or below the second line.
        const int lineH = int(caretYLine1 > 0 ? caret->Pos().Y - caretYLine1 : 20);
        const int top1 = int(caretYLine1), top2 = int(caretYLine1) + lineH;
        Check(Count(img, 0, top1, 120, top1 + lineH, Dark) > 30, "the first line (Hello) carries ink");
        Check(Count(img, 0, top2, 120, top2 + lineH, Dark) > 30, "the second line (Worl) carries ink");
        Check(Count(img, 200, 0, 420, 200, Dark) == 0, "right of the text there is no ink");
        Check(Count(img, 0, top2 + lineH + 4, 420, 200, Dark) == 0, "below the text there is no ink");
        std::printf("line height %d, caret at %.1f,%.1f\n", lineH, caret ? double(caret->Pos().X) : 0.0,
            caret ? double(caret->Pos().Y) : 0.0);

        // Real keys through the X server: Home, two characters, Delete (its text must not be
        // typed), Backspace.
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (QGuiApplication::platformName() == QLatin1String("xcb") && !xdotool.isEmpty()) {
            auto xkeys = [&](const QStringList& Args, const std::string& Expected, const std::string& Step) {
                const std::string before = DumpText(edit);
                const int rc = QProcess::execute(xdotool, Args);
                // The X server hands the keys on in its own time: wait a bounded number of rounds
                // for the change, or (a key that changes nothing) a few rounds in any case.
                for (int i = 0; i < 100 && (i < 10 || DumpText(edit) == before); ++i) {
                    QThread::msleep(10);
                    QApplication::processEvents();
                }
                Check(rc == 0, "xdotool " + Args.join(' ').toStdString() + " ran");
                CheckText(edit, Expected, Step);
            };
            xkeys({"key", "Home"}, "Hello|Worl", "X11: Home");
            xkeys({"type", "--delay", "20", "!?"}, "Hello|!?Worl", "X11: typing !?");
            xkeys({"key", "Delete"}, "Hello|!?orl", "X11: Delete");
            xkeys({"key", "BackSpace"}, "Hello|!orl", "X11: Backspace");
        } else {
            std::printf("(keys through the X server skipped: %s)\n",
                xdotool.isEmpty() ? "no xdotool" : "not an X11 display");
        }

        // Text dragged from another program and dropped right of the first line: the editor's
        // window takes drops, answers the drag with a copy and inserts the text at the line's end.
        Check(widget->acceptDrops(), "the editor's window takes drops");
        {
            QMimeData mime;
            mime.setText(QStringLiteral("drop"));
            const QPoint at(300, int(caretYLine1) + 5);
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &enter);
            Check(enter.isAccepted() && enter.dropAction() == Qt::CopyAction,
                "a drag from another program is answered with a copy");
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &move);
            QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &drop);
            QApplication::processEvents();
            const std::string text = DumpText(edit);
            Check(text.rfind("Hellodrop|", 0) == 0 || text.rfind("Hello/drop|", 0) == 0, "the dropped text ends the first line (document: \"" + text + "\")");
        }

        // An input method composes and commits: the editor's widget takes input methods (the
        // editor has a text service), the composition is the service's marked text and stays
        // out of the document, the committed text is typed at the caret.
        Check(widget->testAttribute(Qt::WA_InputMethodEnabled), "the editor's widget takes input methods");
        {
            Press(widget, Qt::Key_End);  // no selection: a composition would replace it
            fmx::TTextService* service = edit.GetTextService();
            Check(service != nullptr, "the editor has a text service");
            const std::string before = DumpText(edit);
            QInputMethodEvent compose(QStringLiteral("ime"), {});
            QCoreApplication::sendEvent(widget, &compose);
            Check(service && service->MarkedText() == u"ime", "a composition becomes the marked text");
            Check(DumpText(edit) == before, "a composition leaves the document as it is");
            // The composition is painted right of the caret.
            QApplication::processEvents();
            std::unique_ptr<fmx::TBitmap> composed = edit.MakeScreenshot();
            const QImage composedImg = composed ? fmx::QtImage(*composed).copy() : QImage();
            composedImg.save(outDir + "/editor_ime.png");
            const int cx = caret ? int(caret->Pos().X) : 0, cy = caret ? int(caret->Pos().Y) : 0;
            Check(Count(composedImg, cx + 1, cy, cx + 40, cy + lineH, Dark) > 10,
                "the composition is drawn right of the caret");
            Check(widget->inputMethodQuery(Qt::ImSurroundingText).isValid(),
                "the widget answers the input method with the text around the caret");
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("IME"));
            QCoreApplication::sendEvent(widget, &commit);
            QApplication::processEvents();
            const std::string text = DumpText(edit);
            Check(service && !service->HasMarkedText(), "a commit ends the composition");
            Check(text.find("IME") != std::string::npos, "the committed text is typed (document: \"" + text + "\")");
        }
    }
    fmxRVMessagesFinalization();
    std::printf("%s\n", Failures ? "demo FAILED" : "demo passed");
    return Failures ? 1 : 0;
}
