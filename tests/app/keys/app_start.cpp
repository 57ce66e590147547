// The built program as a user starts it:
// - from a command line: "--help" and "-h" print how to start it, "--version" its version, both
//   without a display; any other option ("--bogus", "-x", "--help=1") is refused with a message
//   and opens no window; "--" ends the options, so that "-letter.rtf" after it opens in the
//   window (Qt's own options, "-reverse" here, are still taken) and a further "-second.rtf" opens
//   in a copy of the program of its own;
// - on screens of several sizes (each a virtual X display of its own, made by xvfb-run for one
//   run of this program in the role of a helper, "--place"): the first window lies inside the
//   screen's available area, 889 x 480 where that area has room for it, else as large as the
//   area allows; on an 800 x 600 screen also with a panel that takes part of the screen
//   (_NET_WORKAREA on the root window, as a desktop announces its panels).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#ifdef RV_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "UserSession.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph, found on the screen by its colour.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs28\\cf1 A letter whose name starts with a dash.\\par}";

// The program runs from a hard link in a folder of its own (it keeps its settings beside itself).
QString LinkProgram(const QString& Folder, const QString& Program) {
    const QString link = Folder + QStringLiteral("/rvwriter");
    if (::link(QFile::encodeName(Program).constData(), QFile::encodeName(link).constData()) != 0)
        QFile::copy(Program, link);
    return link;
}

bool Has(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

void RunOptions(const QString& Program, const QString& Folder) {
    // The help and the version need no display: they are asked for without one.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("QT_QPA_PLATFORM"));
    struct TCase {
        QStringList Args;
        int Exit;
        const char* Out;  // in the standard output
        const char* Err;  // in the error output
    };
    const TCase cases[] = {
        {{QStringLiteral("--help")}, 0, "Usage: rvwriter [OPTION]... [FILE]...", ""},
        {{QStringLiteral("-h")}, 0, "--version  show the program's version", ""},
        {{QStringLiteral("--version")}, 0, "Scrivolt ", ""},
        {{QStringLiteral("--bogus")}, 2, "", "rvwriter: unknown option --bogus"},
        {{QStringLiteral("-x"), QStringLiteral("file.rtf")}, 2, "", "rvwriter: unknown option -x"},
        {{QStringLiteral("--help=1")}, 2, "", "rvwriter: unknown option --help=1"},
    };
    for (const TCase& c : cases) {
        const std::string what = "rvwriter " + c.Args.join(QLatin1Char(' ')).toStdString();
        QProcess p;
        p.setWorkingDirectory(Folder);
        const bool info = c.Exit == 0;
        if (info) p.setProcessEnvironment(noDisplay);
        p.start(Program, c.Args);
        const bool ended = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        const std::string out = p.readAllStandardOutput().toStdString(), err = p.readAllStandardError().toStdString();
        Check(ended && p.exitCode() == c.Exit, what + ": ends with exit code " + std::to_string(c.Exit) + " (" +
                                                   std::to_string(p.exitCode()) + ")" + (info ? ", without a display" : ""));
        if (*c.Out) Check(Has(out, c.Out), what + ": prints \"" + c.Out + "\" (\"" + out + "\")");
        if (*c.Err) Check(Has(err, c.Err), what + ": says \"" + c.Err + "\" (\"" + err + "\")");
        if (!info) Check(!Has(err, "Cannot open"), what + ": is not taken as a file");
    }
}

// The id of a visible window whose title matches Pattern (a regular expression), waiting up to
// TimeoutMs; empty if none.
QString WaitForWindowNamed(const QString& Pattern, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    do {
        const QString ids =
            Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), Pattern});
        if (!ids.isEmpty()) return ids.split(QLatin1Char('\n')).first();
        Sleep(50);
    } while (clock.elapsed() < TimeoutMs);
    return {};
}

void RunDashedFiles(const QString& Program, const QString& Folder) {
    const std::string name = "rvwriter -reverse -- -letter.rtf -second.rtf";
    WriteBytesTo(Folder + QStringLiteral("/-letter.rtf"), kLetter);
    WriteBytesTo(Folder + QStringLiteral("/-second.rtf"), kLetter);
    QProcess p;
    p.setWorkingDirectory(Folder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(Program, {QStringLiteral("-reverse"), QStringLiteral("--"), QStringLiteral("-letter.rtf"),
                         QStringLiteral("-second.rtf")});
    const QString first = WaitForWindowNamed(QStringLiteral("^[-]letter[.]rtf"), 60000);
    Check(!first.isEmpty(), name + ": the window opens -letter.rtf (its title names it)");
    Check(!WaitForInk(IsMagenta, 60000).isEmpty(), name + ": the window shows the letter's text");
    const QString second = WaitForWindowNamed(QStringLiteral("^[-]second[.]rtf"), 60000);
    Check(!second.isEmpty(), name + ": a copy of the program opens -second.rtf");
    // The copy started by the program is ended by its process id.
    if (!second.isEmpty()) {
        const qint64 pid = Xdotool({QStringLiteral("getwindowpid"), second}).toLongLong();
        if (pid > 0 && pid != p.processId()) ::kill(pid_t(pid), SIGKILL);
    }
    p.kill();
    p.waitForFinished(5000);
}

// ---- the first window on screens of several sizes

#ifdef RV_TEST_X11
// Announces Area as the part of the screen that panels leave to windows.
bool SetWorkArea(const QRect& Area) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const long values[4] = {Area.x(), Area.y(), Area.width(), Area.height()};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(values), 4);
    XCloseDisplay(d);
    return true;
}
#endif

// The helper, run by xvfb-run on a display of its own: the program started without a file, its
// first window's geometry printed ("window X Y W H"), the program ended. WorkArea ("X,Y,W,H"),
// when given, is announced first (the display must be kept from resetting: -noreset).
int Place(const QString& Program, const QString& WorkArea) {
    if (!WorkArea.isEmpty()) {
        const QStringList v = WorkArea.split(QLatin1Char(','));
#ifdef RV_TEST_X11
        if (v.size() != 4 || !SetWorkArea(QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()))) return 3;
#else
        return 3;
#endif
    }
    QProcess p;
    p.setWorkingDirectory(QFileInfo(Program).absolutePath());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(Program, {});
    if (!p.waitForStarted(10000)) return 4;
    QString window;
    QElapsedTimer clock;
    clock.start();
    while (window.isEmpty() && clock.elapsed() < 60000) {
        const QStringList ids = VisibleWindows(p.processId());
        if (!ids.isEmpty()) window = ids.last();
        else Sleep(50);
    }
    const QRect g = window.isEmpty() ? QRect() : WindowGeometry(window);
    std::printf("window %d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
    std::fflush(stdout);
    p.kill();
    p.waitForFinished(5000);
    return window.isEmpty() ? 5 : 0;
}

void RunScreens(const QString& Self, const QString& Program) {
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
        std::printf("skipped: the screens of other sizes are made by xvfb-run\n");
        return;
    }
    struct TScreen {
        int Width, Height;
        QRect WorkArea;  // empty: the whole screen
    };
    const TScreen screens[] = {{800, 600, {}}, {800, 600, QRect(0, 30, 800, 530)}, {1024, 768, {}}, {1366, 768, {}},
        {3840, 2160, {}}};
    for (const TScreen& s : screens) {
        const QRect area = s.WorkArea.isEmpty() ? QRect(0, 0, s.Width, s.Height) : s.WorkArea;
        std::string name = "the first window on a " + std::to_string(s.Width) + " x " + std::to_string(s.Height) + " screen";
        QStringList args{QStringLiteral("-a"), QStringLiteral("-s"),
            QStringLiteral("-noreset -screen 0 %1x%2x24").arg(s.Width).arg(s.Height), Self, QStringLiteral("--place"),
            Program};
        if (!s.WorkArea.isEmpty()) {
#ifndef RV_TEST_X11
            std::printf("skipped: %s with a panel (built without the X11 library)\n", name.c_str());
            continue;
#endif
            name += " whose panels leave " + std::to_string(area.width()) + " x " + std::to_string(area.height()) +
                    " at (" + std::to_string(area.x()) + ", " + std::to_string(area.y()) + ")";
            args << QStringLiteral("%1,%2,%3,%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        }
        QProcess helper;
        helper.setProcessChannelMode(QProcess::SeparateChannels);
        helper.start(QStringLiteral("xvfb-run"), args);
        const bool ended = helper.waitForFinished(120000);
        const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput());
        if (!ended) {
            helper.kill();
            helper.waitForFinished(5000);
        }
        QRect g;
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("window "))) {
                const QStringList v = line.split(QLatin1Char(' '));
                if (v.size() == 5) g = QRect(v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt());
            }
        const std::string shown = std::to_string(g.width()) + " x " + std::to_string(g.height()) + " at (" +
                                  std::to_string(g.x()) + ", " + std::to_string(g.y()) + ")";
        if (g.isEmpty()) {
            Check(false, name + ": the window opens (" + out.toStdString() + ")");
            continue;
        }
        Check(area.contains(g), name + ": the window lies inside the available area (" + shown + ")");
        // 889 x 480 where the area has room for it and a window frame; else (nearly) the area's
        // width or height.
        const bool roomy = area.width() >= 889 + 8 && area.height() >= 480 + 40;
        if (roomy)
            Check(g.size() == QSize(889, 480), name + ": the window is 889 x 480 (" + shown + ")");
        else
            Check(g.width() >= std::min(889, area.width() - 20) && g.height() >= std::min(480, area.height() - 60),
                name + ": the window takes what the area allows (" + shown + ")");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--place") == 0) {
        QCoreApplication app(argc, argv);
        return Place(QString::fromLocal8Bit(argv[2]), argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_start")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_start-XXXXXX"));
    const QString program = LinkProgram(work.path(), RvWriter());
    RunOptions(program, work.path());
    RunDashedFiles(program, work.path());
    RunScreens(QCoreApplication::applicationFilePath(), program);
    return Finish();
}
