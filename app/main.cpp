// The word processor's entry point: the engine starts (after the application object, which the
// engine's timers and deferred calls need), the main window opens with the files of the command
// line, and the engine stops when the event loop ends.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "AppSettings.h"
#include "MainForm.h"
#include "versioninfo.h"
#include "rtl/StringQt.h"
#include "startup/fmxRVStartup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program's one name (and its maker's), as the window's title and the settings folder
    // show them.
    TEXEVersionData version;
    GetEXEVersionData(version);
    QApplication::setApplicationName(QString::fromStdU16String(version.ProductName));
    QApplication::setOrganizationName(QString::fromStdU16String(version.CompanyName));
    rv_engine_init();
    int rc = 0;
    {
        TAppEnvironment env;
        env.ProgramFile = rtl::FromQString(QCoreApplication::applicationFilePath());
        env.ProgramDir = rtl::FromQString(QCoreApplication::applicationDirPath());
        env.ConfigHome = UserConfigFolder();
        const QStringList args = QCoreApplication::arguments();
        // The files, as given: each reaches the window (or a further copy) unchanged.
        for (qsizetype i = 1; i < args.size(); ++i) env.Arguments.push_back(rtl::FromQString(args[i]));
        TForm1 form(std::move(env));
        form.show();
        rc = QApplication::exec();
    }
    rv_engine_fini();
    return rc;
}
