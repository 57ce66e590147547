// The main window as a user sees it: the program's window opened with a document of
// tests/data/app through its command line (as `rvwriter FILE` does), under a real display with
// real fonts when run by xvfb-run, in the light and the dark theme. Each window is grabbed as a
// PNG in build/app_window/ to be looked at; the checks are the document loaded (or the message
// that its format is not available yet), the theme's colours and the time to the first paint,
// which is printed, not judged. One more window is typed into: an address that becomes a link,
// a numbered list and a bold word under the caret (Bold and Numbering pressed, the status line).
// Before that, the caret: shown where the text goes after typing, blinking, drawn in both themes.
// Then the preview window at "Full page" and at "200%" (printed on Qt's PDF printer), and the
// editor's context menu on a misspelt word with its "Spelling" submenu open, and misspelt words
// underlined in both themes.
//
// A widget application is needed, so this program has its own main.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "../AppTestUtil.h"
#include "PreviewFrm.h"
#include "fmx/Menus.h"
#include "fmx/Printer.h"
#include "printing/fmxRVPrintPreview.h"
#include "support/RVTestEventLoop.h"
#include "fmx/ControlsQt.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"

namespace {

int Failures = 0;

void Check(bool Ok, const std::string& What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What.c_str());
    std::fflush(stdout);
    if (!Ok) ++Failures;
}

// Notes the first paint of a widget.
class TFirstPaint : public QObject {
public:
    QElapsedTimer Clock;
    qint64 Ms = -1;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint && Ms < 0) Ms = Clock.elapsed();
        return false;
    }
};

double Lightness(const QImage& Img, const QRect& Area) {
    double sum = 0;
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom() && y < Img.height(); y += 3)
        for (int x = Area.left(); x <= Area.right() && x < Img.width(); x += 3) {
            sum += qGray(Img.pixel(x, y));
            ++n;
        }
    return n ? sum / n : 0;
}

struct TCase {
    const char* File;        // below tests/data, empty: no file
    bool Dark;
    const char* Expect;      // the document's text (its start), or null when the format may be missing
};

void Run(const TCase& C, const QString& OutDir) {
    using namespace apptest;
    TWindowFixture w;
    const std::string file = C.File[0] ? std::string(RV_TEST_DATA_DIR "/") + C.File : std::string();
    const std::string name = (C.File[0] ? QFileInfo(QString::fromStdString(file)).fileName().toStdString() : "empty") +
                             (C.Dark ? "-dark" : "-light");
    if (C.Dark) {
        w.Folders.ProgramDir();
        WriteBytes(w.Folders.Path("prog/settings.ini"), "[Settings]\nTheme=Dark\n");
    }
    TFirstPaint paint;
    paint.Clock.start();
    std::vector<String> args;
    if (!file.empty()) args.push_back(U16(file));
    TForm1& form = w.Make(args, {}, true);
    QWidget* editor = fmx::ControlWidget(&form.Editor());
    editor->installEventFilter(&paint);
    form.show();
    form.activateWindow();
    // The command line is read 100 ms after the start; the window paints on its own time.
    const bool loaded = rvtest::PumpUntil([&] {
        return (file.empty() || !form.FileName().empty() || !w.Dialogs->Errors.empty()) && paint.Ms >= 0;
    }, 10000);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    Check(loaded, name + ": the window showed the document");
    std::printf("%s: first paint after %lld ms\n", name.c_str(), static_cast<long long>(paint.Ms));
    const std::string text = DocText(form.Editor());
    if (!w.Dialogs->Errors.empty()) {
        const std::string& e = w.Dialogs->Errors.front();
        std::printf("%s: message \"%s\"\n", name.c_str(), e.c_str());
        Check(C.Expect == nullptr && e.find("is not available in this version") != std::string::npos,
            name + ": only a format that is not built yet fails, and it says so");
    } else if (C.Expect) {
        Check(text.rfind(C.Expect, 0) == 0, name + ": the document is \"" + C.Expect + "...\" (it is \"" + text + "\")");
    }
    const QImage shot = form.grab().toImage();
    const QString out = OutDir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png");
    Check(shot.save(out), name + ": screenshot " + out.toStdString());
    // The editor's paper: light in the light theme, dark in the dark one.
    const QRect area = editor->geometry().translated(editor->mapTo(&form, QPoint(0, 0)) - editor->pos());
    const double paper = Lightness(shot, area.adjusted(area.width() / 2, area.height() / 2, -5, -5));
    Check(C.Dark ? paper < 110 : paper > 180, name + ": the paper's lightness " + std::to_string(int(paper)));
    // The spelling menus over the system's dictionaries: one item per language, the current one
    // checked; without a dictionary the menu and the spelling check stay disabled.
    const QList<QAction*> languages = form.DictionaryMenu()->actions();
    int checked = 0;
    for (QAction* a : languages) checked += a->isChecked() ? 1 : 0;
    std::printf("%s: %d dictionaries\n", name.c_str(), int(languages.size()));
    Check(languages.isEmpty() ? !form.DictionaryMenu()->isEnabled() : form.DictionaryMenu()->isEnabled() && checked == 1,
        name + ": the dictionary menu lists the languages, the current one checked");
    const QString title = form.windowTitle();
    std::printf("%s: title \"%s\"\n", name.c_str(), title.toStdString().c_str());
    form.Editor().SetModified(false);
    form.close();
}

// Key presses on the editor's widget: ASCII characters, "\n" for Enter.
void TypeOnEditor(TForm1& Form, const std::string& Text) {
    QWidget* target = fmx::ControlWidget(&Form.Editor());
    for (char c : Text) {
        int key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        QString text = QString(QChar(c));
        if (c == '\n') {
            key = Qt::Key_Return;
            text = QStringLiteral("\r");
        } else if (c == ' ') {
            key = Qt::Key_Space;
        }
        const Qt::KeyboardModifiers mods = c >= 'A' && c <= 'Z' ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &up);
    }
}

// The everyday editing surface: an address typed into a link, a numbered list, a bold word with
// the caret in it (Bold and Numbering pressed), the status line; a screenshot to look at.
void RunFormatting(const QString& OutDir) {
    using namespace apptest;
    TWindowFixture w;
    TForm1& form = w.Make({}, {}, false);
    form.show();
    form.activateWindow();
    rvtest::PumpUntil([&] { return form.isVisible(); }, 5000);
    TRodoVudaEdit& e = form.Editor();
    TypeOnEditor(form, "Visit www.example.com for the news.\nFirst item with a bold word\nSecond item");
    // Numbering over the last two paragraphs.
    const Integer n = e.ItemCount();
    e.SetSelectionBounds(n - 2, 1, n - 1, 1);
    form.Action("btnNumbering")->trigger();
    // "bold" in the first item: select it and press Bold.
    Integer item = -1;
    for (Integer i = 0; i < e.ItemCount(); ++i)
        if (e.GetItemStyle(i) >= 0 && U8(e.GetItemText(i)).find("bold") != std::string::npos) item = i;
    Check(item >= 0, "formatting: the list item with \"bold\" exists");
    if (item < 0) return;
    const std::string t = U8(e.GetItemText(item));
    const Integer at = Integer(t.find("bold")) + 1;
    e.SetSelectionBounds(item, at, item, at + 4);
    form.Action("actBold")->trigger();
    e.SetSelectionBounds(item + 1, 3, item + 1, 3);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::string dump = DocText(e);
    std::printf("formatting: document \"%s\"\n", dump.c_str());
    Check(form.Action("actBold")->isChecked(), "formatting: Bold is pressed with the caret in the bold word");
    Check(form.Action("btnNumbering")->isChecked(), "formatting: Numbering is pressed in the numbered list");
    Check(U8(e.GetItemText(item + 1)) == "bold", "formatting: the bold word is an item of its own");
    bool link = false;
    for (Integer i = 0; i < e.ItemCount(); ++i)
        if (e.GetItemStyle(i) >= 0 && form.Style().TextStyles()->GetItem(e.GetItemStyle(i))->Jump() &&
            U8(e.GetItemText(i)) == "www.example.com" && U8(e.RVData->GetItemTag(i)) == "www.example.com")
            link = true;
    Check(link, "formatting: the typed address is a link");
    const std::string info = U8(form.InfoLabel());
    std::printf("formatting: status \"%s\"\n", info.c_str());
    Check(info.rfind("Line: ", 0) == 0, "formatting: the status line shows line and column");
    const QString out = OutDir + QStringLiteral("/formatting-light.png");
    Check(form.grab().toImage().save(out), "formatting: screenshot " + out.toStdString());
    form.Editor().SetModified(false);
    form.close();
}

// The preview window over a document of several pages, printed on Qt's PDF printer (this machine
// may have no printer): grabbed at "Full page" and at "200%".
void RunPreview(const QString& OutDir) {
    using namespace apptest;
    QTemporaryDir dir;
    std::unique_ptr<fmx::TPrinter> printer = fmx::CreateQtPdfPrinter(U16(dir.filePath(QStringLiteral("p.pdf")).toStdString()));
    fmx::TPrinter::SetPrinter(printer.get());
    {
        TWindowFixture w;
        TForm1& form = w.Make({}, {}, false);
        form.show();
        rvtest::PumpUntil([&] { return form.isVisible(); }, 5000);
        std::string text = "The print preview\n";
        for (int i = 1; i <= 120; ++i)
            text += "Paragraph " + std::to_string(i) + ": the preview shows the page as it will be printed.\n";
        w.Type(text);
        w.Dialogs->OnPreview = [&](TfrmPreview& p) {
            p.show();
            rvtest::PumpUntil([&] { return p.isVisible(); }, 5000);
            for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
            const std::string pages = p.lblPageCount()->text().toStdString();
            std::printf("preview: %s\n", pages.c_str());
            Check(pages != "of 1", "preview: the document has several pages (" + pages + ")");
            for (const auto& [zoom, name] : {std::pair{u"Full page", "preview-fullpage.png"}, std::pair{u"200%", "preview-200.png"}}) {
                p.cmbZoomChange(zoom);
                for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
                const QImage shot = p.grab().toImage();
                const QString out = OutDir + QStringLiteral("/") + QString::fromLatin1(name);
                Check(shot.save(out), "preview: screenshot " + out.toStdString());
                Check(p.cmbZoom()->currentText() == QString::fromUtf16(zoom), "preview: the zoom box shows " + U8(zoom));
            }
            p.close();
        };
        form.Action("actPrintPreview")->trigger();
        Check(w.Dialogs->Previews == 1, "preview: the window was shown");
        form.Editor().SetModified(false);
        form.close();
    }
    fmx::TPrinter::SetPrinter(nullptr);
}

// Shows the editor's context menu as Qt's menu would, opens its "Spelling" submenu, grabs the
// screen and closes it again without choosing.
class TShotPopupService : public fmx::IFMXPopupMenuService {
public:
    QString Out;
    bool Shot = false;
    static void Fill(QMenu& Menu, fmx::TMenuItem* Item) {
        for (Integer i = 0; i < Item->ItemsCount(); ++i) {
            fmx::TMenuItem* it = Item->Items(i);
            if (!it->Visible()) continue;
            if (it->Text() == u"-") {
                Menu.addSeparator();
                continue;
            }
            QAction* a = Menu.addAction(QString::fromStdU16String(it->Text()));
            QFont f = a->font();
            f.setBold(it->FontStyle().Contains(fmx::fsBold));
            a->setFont(f);
        }
    }
    fmx::TMenuItem* Popup(fmx::TPopupMenu* Menu, const fmx::TPointF& P) override {
        QMenu menu;
        QMenu* spelling = nullptr;
        for (Integer i = 0; i < Menu->ItemsCount(); ++i) {
            fmx::TMenuItem* it = Menu->Items(i);
            if (!it->Visible()) continue;
            if (it->Text() == u"-") {
                menu.addSeparator();
                continue;
            }
            if (it->ItemsCount() > 0) {
                QMenu* sub = menu.addMenu(QString::fromStdU16String(it->Text()));
                Fill(*sub, it);
                if (it->StyleName() == u"spelling") spelling = sub;
            } else {
                menu.addAction(QString::fromStdU16String(it->Text()));
            }
        }
        menu.popup(QPoint(int(P.X), int(P.Y)));
        for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (spelling) {
            menu.setActiveAction(spelling->menuAction());
            spelling->popup(menu.geometry().topRight() + QPoint(0, menu.actionGeometry(spelling->menuAction()).top()));
            for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QRect area = menu.geometry();
        if (spelling) area = area.united(spelling->geometry());
        Shot = QApplication::primaryScreen()->grabWindow(0, area.x() - 40, area.y() - 40, area.width() + 80,
                                                          area.height() + 80).save(Out);
        if (spelling) spelling->close();
        menu.close();
        return nullptr;
    }
};

// The context menu on a misspelt word: the "Spelling" submenu with its suggestions.
void RunSpellingPopup(const QString& OutDir) {
    using namespace apptest;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    TWindowFixture w;
    TForm1& form = w.Make({}, {}, true);
    if (!form.Action("actSpellingCheck")->isEnabled()) {
        std::printf("spelling popup: no dictionary, not shown\n");
        return;
    }
    form.show();
    rvtest::PumpUntil([&] { return form.isVisible(); }, 5000);
    w.Type("Ths is a sentence.");
    TRodoVudaEdit& e = form.Editor();
    e.SetSelectionBounds(0, 2, 0, 2);
    const bool marked = rvtest::PumpUntil([&] {
        TRVUnicodeString word;
        Integer st = -1;
        return e.GetCurrentMisspelling(false, word, st);
    }, 10000);
    Check(marked, "spelling popup: \"Ths\" is marked as misspelt");
    auto service = std::make_shared<TShotPopupService>();
    service->Out = OutDir + QStringLiteral("/spelling-popup.png");
    std::shared_ptr<fmx::IFMXPopupMenuService> old = fmx::SetPopupMenuService(service);
    e.UpdatePopupMenu();
    const QPoint at = fmx::ControlWidget(&e)->mapToGlobal(QPoint(40, 40));
    e.InternalPopupMenu()->Popup(float(at.x()), float(at.y()));
    fmx::SetPopupMenuService(old);
    Check(service->Shot, "spelling popup: screenshot " + service->Out.toStdString());
    e.SetModified(false);
    form.close();
}

// Misspelt words underlined by live spelling, in the light and the dark theme: the editor
// grabbed once every word of the line has been checked.
void RunUnderlinedWords(const QString& OutDir, bool Dark) {
    using namespace apptest;
    const std::string name = Dark ? "spelling-underlined-dark" : "spelling-underlined-light";
    TWindowFixture w;
    if (Dark) {
        w.Folders.ProgramDir();
        WriteBytes(w.Folders.Path("prog/settings.ini"), "[Settings]\nTheme=Dark\n");
    }
    TForm1& form = w.Make({}, {}, true);
    if (!form.Action("actSpellingCheck")->isEnabled()) {
        std::printf("%s: no dictionary, not shown\n", name.c_str());
        return;
    }
    form.show();
    rvtest::PumpUntil([&] { return form.isVisible(); }, 5000);
    w.Type("Ths sentense has a fw misspelt wrods in it.\nThe second line is spelt well.");
    TRodoVudaEdit& e = form.Editor();
    // "wrods", the last misspelt word of the first line, marked: the line has been checked.
    const std::string first = U8(e.GetItemText(0));
    const Integer at = Integer(first.find("wrods")) + 2;
    e.SetSelectionBounds(0, at, 0, at);
    const bool marked = rvtest::PumpUntil([&] {
        TRVUnicodeString word;
        Integer st = -1;
        return e.GetCurrentMisspelling(false, word, st);
    }, 10000);
    Check(marked, name + ": \"wrods\" is marked as misspelt");
    e.SetSelectionBounds(1, 1, 1, 1);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QWidget* editor = fmx::ControlWidget(&e);
    const QImage shot = editor->grab().toImage();
    // The marks' colour is the one strongly red thing in the editor.
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            if (qRed(p) > qGreen(p) + 80 && qRed(p) > qBlue(p) + 80) ++red;
        }
    std::printf("%s: %d red pixels\n", name.c_str(), red);
    Check(red > 0, name + ": the misspelt words are underlined");
    const QString out = OutDir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png");
    Check(form.grab().toImage().save(out), name + ": screenshot " + out.toStdString());
    e.SetModified(false);
    form.close();
}

// The caret in the main window: after typing into the focused editor it stands after the text,
// its widget is shown there, it blinks (shown and hidden in turn), and the editor's picture has
// the caret's ink at its place while it is on. Screenshots of the window with the caret on.
void RunCaret(const QString& OutDir) {
    using namespace apptest;
    for (bool dark : {false, true}) {
        const std::string name = dark ? "caret-dark" : "caret-light";
        TWindowFixture w;
        if (dark) {
            w.Folders.ProgramDir();
            WriteBytes(w.Folders.Path("prog/settings.ini"), "[Settings]\nTheme=Dark\n");
        }
        TForm1& form = w.Make({}, {}, false);
        form.show();
        form.activateWindow();
        rvtest::PumpUntil([&] { return form.isVisible() && form.isActiveWindow(); }, 5000);
        for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        TRodoVudaEdit& e = form.Editor();
        QWidget* editor = fmx::ControlWidget(&e);
        Check(QApplication::focusWidget() == editor, name + ": the editor has the keyboard focus at start");
        TypeOnEditor(form, "Hello");
        for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
        TRVCaret* caret = e.Caret();
        Check(caret && caret->Shown(), name + ": the caret is shown after typing");
        if (!caret) continue;
        Check(caret->Pos().X > 20, name + ": the caret stands after the typed word");
        // The caret's widget: a child of the editor's widget tree at the caret's place.
        const QRect want(qRound(caret->ShownPos().X), qRound(caret->ShownPos().Y), std::max(1, qRound(caret->Size().cx)),
            std::max(1, qRound(caret->Size().cy)));
        bool seen = false;
        int onSamples = 0, offSamples = 0;
        QImage onShot;
        // Samples over two and a half seconds: the caret's widget shown, then hidden, and so on.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2500) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            bool visible = false;
            for (QWidget* child : editor->findChildren<QWidget*>())
                if (child->isVisible() && child->mapTo(editor, QPoint(0, 0)) == want.topLeft() &&
                    child->width() == want.width() && child->height() == want.height())
                    visible = true;
            seen = seen || visible;
            (visible ? onSamples : offSamples)++;
            if (visible && onShot.isNull()) onShot = editor->grab().toImage();
        }
        std::printf("%s: caret at %d,%d size %dx%d, blink %u ms, on %d off %d\n", name.c_str(), want.x(), want.y(),
            want.width(), want.height(), caret->BlinkInterval(), onSamples, offSamples);
        Check(seen, name + ": the caret's widget is shown at the caret");
        Check(caret->BlinkInterval() == 0 || (onSamples > 0 && offSamples > 0), name + ": the caret blinks");
        if (!onShot.isNull()) {
            // The caret's column in the picture carries the text colour of the theme (dark on the
            // light paper, light on the dark one).
            int ink = 0;
            for (int y = want.top() + 2; y < want.bottom() - 2 && y < onShot.height(); ++y)
                for (int x = want.left(); x <= want.right() && x < onShot.width(); ++x) {
                    const int g = qGray(onShot.pixel(x, y));
                    ink += dark ? (g > 160 ? 1 : 0) : (g < 90 ? 1 : 0);
                }
            Check(ink > 4, name + ": the caret is drawn (" + std::to_string(ink) + " pixels of ink)");
            const QString out = OutDir + QStringLiteral("/") + QString::fromStdString(name) + QStringLiteral(".png");
            Check(onShot.save(out), name + ": screenshot " + out.toStdString());
        }
        e.SetModified(false);
        form.close();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rv_engine_init();
    const QString outDir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/app_window");
    QDir().mkpath(outDir);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    const TCase cases[] = {
        {"", false, ""},
        {"app/sample.txt", false, "A plain text sample.|Second line: caf\xC3\xA9."},
        {"rvf/viewer_demo.rvf", false, nullptr},
        {"app/sample.docx", false, nullptr},
        {"app/sample.html", false, nullptr},
        {"app/sample.md", false, nullptr},
        {"app/sample.txt", true, "A plain text sample."},
        {"rvf/viewer_demo.rvf", true, nullptr},
        {"app/sample.md", true, nullptr},
    };
    for (const TCase& c : cases) Run(c, outDir);
    RunCaret(outDir);
    RunFormatting(outDir);
    RunPreview(outDir);
    RunSpellingPopup(outDir);
    RunUnderlinedWords(outDir, false);
    RunUnderlinedWords(outDir, true);
    rv_engine_fini();
    std::printf("%d failed\n", Failures);
    return Failures ? 1 : 0;
}
