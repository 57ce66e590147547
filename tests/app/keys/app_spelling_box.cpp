// The box that ends the spelling check ("Spelling check complete") takes input only while it is
// on the screen. The window with Qt's own dialogs, under a virtual X display: F7's check runs
// over a misspelt word, its dialog is cancelled (as Escape does), and the instant the box is
// shown, before the X server has mapped it, Return is pressed through the X server (xdotool), as
// a user who answers the box at once does. The key must reach the box, and when it does the box
// must be visible, exposed and the active window; the box then closes by it. The spelling
// dialog must stay on top of the main window (its transient parent).
//
// Without xdotool, an X display or a dictionary, the test reports itself skipped.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <string>

#include "MainForm.h"
#include "UserSession.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"
#include "rtl/StringQt.h"
#include "startup/fmxRVStartup.h"

using namespace rvuser;

namespace {

// Watches the dialogs of the check: cancels the spelling dialog, presses Return as the box
// comes, and records the box's state when the key reaches it.
class TBoxWatch : public QObject {
public:
    QWindow* MainWindow = nullptr;
    bool SpellingShown = false, SpellingOnMain = false, BoxShown = false, KeyReached = false, Visible = false,
         Exposed = false, Active = false, ClosedByWatch = false;
    QPointer<QMessageBox> Box;
    QElapsedTimer BoxClock;

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (!Watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Show && w->isWindow()) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                if (!BoxShown) {
                    BoxShown = true;
                    Box = box;
                    BoxClock.start();
                    // At once: the X server queues the key before the box is even mapped.
                    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
                }
            } else if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->windowTitle() == QLatin1String("Spelling")) {
                SpellingShown = true;
                SpellingOnMain = dialog->windowHandle() && dialog->windowHandle()->transientParent() == MainWindow;
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            }
        }
        if (Event->type() == QEvent::KeyPress && Box && w->window() == Box && !KeyReached) {
            KeyReached = true;
            Visible = Box->isVisible();
            Exposed = Box->windowHandle() && Box->windowHandle()->isExposed();
            Active = Box->isActiveWindow();
        }
        return false;
    }
    // A box the key never reached is closed after a while, so that the test ends.
    void CloseStaleBox() {
        if (Box && Box->isVisible() && BoxClock.elapsed() > 5000) {
            ClosedByWatch = true;
            Box->done(QMessageBox::Ok);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_spelling_box")) return rc;
    QTemporaryDir dir;
    TAppEnvironment env;
    env.ProgramFile = rtl::FromQString(dir.filePath(QStringLiteral("rvwriter")));
    env.ProgramDir = rtl::FromQString(dir.path());
    env.ConfigHome = rtl::FromQString(dir.path());
    env.SpellChecking = true;
    int rc = 0;
    {
        TForm1 form(env);
        if (!form.Action("actSpellingCheck")->isEnabled()) {
            std::printf("skipped: no dictionary\n");
            rc = kSkip;
        } else {
            form.show();
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 10000 && !(form.windowHandle() && form.windowHandle()->isExposed())) {
                QApplication::processEvents();
                Sleep(20);
            }
            const QString id = QString::number(form.winId());
            Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            // The pointer over the window, away from its middle where the dialogs come.
            const QPoint corner = form.mapToGlobal(QPoint(60, form.height() - 60));
            Xdotool({QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y())});
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                Sleep(20);
            }
            form.Editor().InsertText(u"Ths is wrong");
            form.Editor().SetSelectionBounds(0, 1, 0, 1);
            TBoxWatch watch;
            watch.MainWindow = form.windowHandle();
            app.installEventFilter(&watch);
            QTimer stale;
            QObject::connect(&stale, &QTimer::timeout, [&watch] { watch.CloseStaleBox(); });
            stale.start(100);
            form.Action("actSpellingCheck")->trigger();
            app.removeEventFilter(&watch);
            Check(watch.SpellingShown, "F7 showed the spelling dialog");
            Check(watch.SpellingOnMain, "the spelling dialog stays on top of the main window (its transient parent)");
            Check(watch.BoxShown, "the check ended with its box");
            Check(watch.KeyReached, "Return pressed as the box came reached the box");
            Check(watch.KeyReached && watch.Visible && watch.Exposed && watch.Active,
                "when the key reached the box, the box was visible (" + std::to_string(watch.Visible) + "), exposed (" +
                    std::to_string(watch.Exposed) + ") and the active window (" + std::to_string(watch.Active) + ")");
            Check(!watch.ClosedByWatch, "the box closed by that Return");
        }
    }
    if (rc) {
        rv_engine_fini();
        return rc;
    }
    return Finish();
}
