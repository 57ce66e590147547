/*
 * Sorts the program's arguments and builds the texts it prints about them. CommandLineInfoAsked
 * looks only for help and version requests, while CommandLineFiles splits the rest into files and
 * a refused option, which CommandLineRefusal can then explain. The functions share no state.
 */
#include "CommandLine.h"

#include "versioninfo.h"

namespace {

// A lone "-" has size 1 and so counts as a file name.
bool IsOption(const QString& Arg) { return Arg.size() > 1 && Arg.startsWith(QLatin1Char('-')); }

}  // namespace

TCommandLineInfo CommandLineInfoAsked(const QStringList& Options) {
    // Other arguments are passed over without complaint: "-x --help" still gives Help, and
    // "--version -h" gives Version.
    for (const QString& a : Options) {
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) return TCommandLineInfo::Help;
        if (a == QLatin1String("--version")) return TCommandLineInfo::Version;
    }
    return TCommandLineInfo::None;
}

TCommandLineFiles CommandLineFiles(const QStringList& BeforeDashes, const QStringList& AfterDashes) {
    TCommandLineFiles r;
    for (const QString& a : BeforeDashes) {
        if (IsOption(a)) {
            r.Refused = a;
            // Files gathered so far are dropped: "a.rtf -x b.rtf" leaves Refused "-x" and no
            // files.
            r.Files.clear();
            return r;
        }
        r.Files.push_back(a);
    }
    // Appended without the IsOption test, so "-notes.rtf" stays a file here.
    r.Files += AfterDashes;
    return r;
}

QString CommandLineHelp(const QString& Program) {
    return QStringLiteral(
               "Usage: %1 [OPTION]... [FILE]...\n"
               "Opens the first FILE in the window and each further FILE in a copy of the program of its own\n"
               "(RVF, RTF, DOCX, HTML, Markdown and text files).\n"
               "\n"
               "  -h, --help     show this help and end\n"
               "      --version  show the program's version and end\n"
               "      --         end of the options: every argument after it is a FILE, also one that\n"
               "                 starts with \"-\" (%1 -- -notes.rtf)\n"
               "\n"
               "The options of Qt programs (-style NAME, -platform NAME, ...) are taken as well.\n")
        .arg(Program);
}

QString CommandLineVersion() {
    TEXEVersionData version;
    GetEXEVersionData(version);
    return QString::fromStdU16String(version.ProductName) + QLatin1Char(' ') +
           QString::fromStdU16String(version.ProductVersion) + QLatin1Char('\n');
}

QString CommandLineRefusal(const QString& Program, const QString& Option) {
    // Both values go into one arg call, so a "%1" typed inside Option is printed as it stands
    // instead of being replaced by Program.
    return QStringLiteral(
               "%1: unknown option %2\n"
               "A file whose name starts with \"-\" opens after \"--\" (%1 -- %2); %1 --help lists the options.\n")
        .arg(Program, Option);
}
