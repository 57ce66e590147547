// The window's Print with the system's print service: a CUPS scheduler of this test's own (its
// configuration, spool and socket in a temporary folder; the machine's CUPS is not touched) that
// starts without a printer. The program is told of it through CUPS_SERVER before Qt looks for
// printers, as a program started while no printer was set up. The user's own CUPS settings (a
// default printer chosen in ~/.cups/lpoptions or /etc/cups/lpoptions, LPDEST, PRINTER) would
// name a printer this scheduler does not have, and lpstat and Qt would find no default: the
// test's CUPS clients read settings of the test's own instead (HOME, XDG_CONFIG_HOME and
// CUPS_SERVERROOT in its folder, LPDEST and PRINTER unset). The test runs as a user who has
// chosen a printer of their own, so that it shows the settings are not read. Needs root (the
// scheduler runs its backends as root) and the packages cups and printer-driver-cups-pdf;
// reports itself skipped without them. Every wait is bounded; the scheduler is stopped by its
// process id.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "../AppTestUtil.h"
#include "rtl/Failures.h"
#include "startup/fmxRVStartup.h"

using namespace apptest;

namespace {

constexpr int kSkip = 77;
const char* const kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

// Runs a CUPS command against the test's scheduler, at most 30 seconds; its exit code (-1 when
// it could not run or took too long) and its output.
int CupsCommand(const QString& Program, const QStringList& Args, QString* Output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Program, Args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (Output) *Output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The scheduler of this test.
class TTestCups {
public:
    bool Start(std::string& Why) {
        if (geteuid() != 0) return (Why = "the scheduler of the test needs root"), false;
        for (const char* f : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat", kPpd,
                 "/usr/lib/cups/backend/cups-pdf"})
            if (access(f, F_OK) != 0) return (Why = std::string(f) + " is missing (cups, printer-driver-cups-pdf)"), false;
        if (!FDir.isValid()) return (Why = "no temporary folder"), false;
        const QString root = FDir.path();
        QFile(root).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                   QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                   QFileDevice::ExeOther);
        for (const char* d : {"spool", "spool/tmp", "cache", "state", "log", "ppd", "home", "client"})
            QDir(root).mkpath(QString::fromUtf8(d));
        UseOwnClientSettings(root);
        FSocket = root + QStringLiteral("/cups.sock");
        if (!Write(root + QStringLiteral("/cups-files.conf"),
                QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                               "StateDir %1/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                               "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                               "User lp\nGroup lp\nSystemGroup root\n")
                    .arg(root)) ||
            !Write(root + QStringLiteral("/cupsd.conf"),
                QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                    .arg(FSocket)))
            return (Why = "cannot write the scheduler's configuration"), false;
        const std::string cf = (root + QStringLiteral("/cupsd.conf")).toStdString();
        const std::string sf = (root + QStringLiteral("/cups-files.conf")).toStdString();
        const char* argv[] = {"/usr/sbin/cupsd", "-f", "-c", cf.c_str(), "-s", sf.c_str(), nullptr};
        FPid = fork();
        if (FPid == 0) {
            // The scheduler ends with this test, also when the test dies, and holds none of its
            // output streams (a runner waiting for them to close would wait for ever).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            execv(argv[0], const_cast<char**>(argv));
            _exit(127);
        }
        if (FPid < 0) {
            FPid = 0;
            return (Why = "cupsd could not be started"), false;
        }
        // The programs of this process (Qt's print support, lpadmin, lpstat) use this scheduler.
        setenv("CUPS_SERVER", FSocket.toUtf8().constData(), 1);
        for (int i = 0; i < 100; ++i) {
            QString out;
            if (QFile::exists(FSocket) && CupsCommand(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &out) == 0 &&
                out.contains(QStringLiteral("scheduler is running")) && !out.contains(QStringLiteral("not running")))
                return true;
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = 0;
                return (Why = "cupsd stopped at once (see its log)"), false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return (Why = "cupsd did not answer within 20 seconds"), false;
    }
    ~TTestCups() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(FPid, nullptr, WNOHANG) == FPid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }

    // A user who has chosen a printer of their own, in every place CUPS clients look: the home
    // folder's lpoptions, LPDEST and PRINTER. UseOwnClientSettings must leave all of them unread.
    void ActAsAUserWithADefaultPrinter() {
        if (!FUser.isValid()) return;
        QDir(FUser.path()).mkpath(QStringLiteral(".cups"));
        Write(FUser.path() + QStringLiteral("/.cups/lpoptions"), QStringLiteral("Default UsersOwnPrinter\n"));
        setenv("HOME", FUser.path().toUtf8().constData(), 1);
        setenv("LPDEST", "UsersOwnPrinter", 1);
        setenv("PRINTER", "UsersOwnPrinter", 1);
    }

private:
    // The CUPS clients of this process and its children (lpadmin, lpstat, Qt's print support,
    // which asks libcups in this process) read no settings of the user's or the machine's: the
    // home folder and the configuration folders are the test's own and empty, and the variables
    // that name a default printer are gone. libcups reads them when a thread first calls it:
    // before the scheduler is asked anything.
    static void UseOwnClientSettings(const QString& Root) {
        setenv("HOME", (Root + QStringLiteral("/home")).toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (Root + QStringLiteral("/home/.config")).toUtf8().constData(), 1);
        setenv("CUPS_SERVERROOT", (Root + QStringLiteral("/client")).toUtf8().constData(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
    }
    static bool Write(const QString& File, const QString& Text) {
        QFile f(File);
        return f.open(QIODevice::WriteOnly) && f.write(Text.toUtf8()) == Text.toUtf8().size();
    }
    QTemporaryDir FDir{QDir::tempPath() + QStringLiteral("/rvcups-XXXXXX")};
    QTemporaryDir FUser{QDir::tempPath() + QStringLiteral("/rvcups-user-XXXXXX")};
    QString FSocket;
    pid_t FPid = 0;
};

}  // namespace

// The program started while the print service had no printer; the user sets one up (a PDF
// printer, made the default) and prints again: the dialog opens at that printer.
TEST(CupsPrint, APrinterAddedAfterAFailedPrintIsFound) {
    TWindowFixture fx;
    TForm1& form = fx.Make();
    fx.Type("A letter to print.");
    form.Action("actPrint")->trigger();
    EXPECT_EQ(fx.Dialogs->Errors, std::vector<std::string>{"There is no printer to print on."});
    EXPECT_TRUE(fx.Dialogs->PrintPageLimits.empty());

    QString out;
    ASSERT_EQ(CupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QStringLiteral("RVTestPDF"),
                                                        QStringLiteral("-E"), QStringLiteral("-v"),
                                                        QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                                                        QString::fromUtf8(kPpd)},
                  &out),
        0)
        << out.toStdString();
    ASSERT_EQ(CupsCommand(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("RVTestPDF")}, &out), 0)
        << out.toStdString();
    ASSERT_EQ(CupsCommand(QStringLiteral("lpstat"), {QStringLiteral("-d")}, &out), 0);
    ASSERT_TRUE(out.contains(QStringLiteral("RVTestPDF"))) << out.toStdString();

    // The dialog is cancelled: the printer found is all this test looks at.
    form.Action("actPrint")->trigger();
    EXPECT_EQ(fx.Dialogs->Errors.size(), 1u);
    ASSERT_EQ(fx.Dialogs->PrintPageLimits.size(), 1u);
    EXPECT_EQ(fx.Dialogs->PrintPageLimits[0], std::make_pair(Integer(1), Integer(1)));
    EXPECT_EQ(U8(fx.Dialogs->PrintProposals.back().PrinterName), "RVTestPDF");
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    QApplication app(argc, argv);
    // Started before anything asks for printers (Qt's print support asks at the first use).
    TTestCups cups;
    cups.ActAsAUserWithADefaultPrinter();
    std::string why;
    if (!cups.Start(why)) {
        std::printf("skipped: %s\n", why.c_str());
        return kSkip;
    }
    rv_engine_init();
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    rv_engine_fini();
    return rc;
}
