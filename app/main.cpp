// The word processor's entry point: the command line is read (the help and the version are
// answered before anything else starts), the engine starts (after the application object, which
// the engine's timers and deferred calls need), the main window opens with the files of the
// command line, and the engine stops when the event loop ends.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <vector>

#include "AppSettings.h"
#include "CommandLine.h"
#include "MainForm.h"
#include "versioninfo.h"
#include "rtl/StringQt.h"
#include "startup/fmxRVStartup.h"

namespace {

void Print(std::FILE* To, const QString& Text) {
    const QByteArray bytes = Text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), To);
    std::fflush(To);
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments after "--" are files, whatever they look like: Qt never sees them (it would
    // take "-style" or "-reverse" there as its own options).
    int qtArgc = argc;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            qtArgc = i;
            break;
        }
    QStringList options, afterDashes;
    for (int i = 1; i < qtArgc; ++i) options.push_back(QString::fromLocal8Bit(argv[i]));
    for (int i = qtArgc + 1; i < argc; ++i) afterDashes.push_back(QString::fromLocal8Bit(argv[i]));
    const QString program = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QStringLiteral("rvwriter");
    // The help and the version need no display.
    switch (CommandLineInfoAsked(options)) {
        case TCommandLineInfo::Help: Print(stdout, CommandLineHelp(program)); return 0;
        case TCommandLineInfo::Version: Print(stdout, CommandLineVersion()); return 0;
        case TCommandLineInfo::None: break;
    }
    // Qt's copy of the arguments before "--", which it keeps for the program's life.
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication app(qtArgc, qtArgv.data());
    // What Qt left of the options is the program's: files, or an option it does not know.
    QStringList left = QCoreApplication::arguments();
    if (!left.isEmpty()) left.removeFirst();
    const TCommandLineFiles files = CommandLineFiles(left, afterDashes);
    if (!files.Refused.isEmpty()) {
        Print(stderr, CommandLineRefusal(program, files.Refused));
        return 2;
    }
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
        // The files, as given: each reaches the window (or a further copy) unchanged.
        for (const QString& f : files.Files) env.Arguments.push_back(rtl::FromQString(f));
        TForm1 form(std::move(env));
        form.show();
        rc = QApplication::exec();
    }
    rv_engine_fini();
    return rc;
}
