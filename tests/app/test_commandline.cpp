// The program's command line read as a user writes it: "-h", "--help" and "--version" are
// answered wherever they stand before "--"; what Qt leaves of the other arguments are files,
// unless one starts with "-" (then it is refused and nothing opens); after "--" everything is a
// file. The texts printed name the program as it was started. (The built program with these
// lines: tests/app/keys/app_start.cpp.)
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "versioninfo.h"

namespace {

QStringList ClArgs(std::initializer_list<const char*> Args) {
    QStringList r;
    for (const char* a : Args) r.push_back(QString::fromUtf8(a));
    return r;
}

}  // namespace

TEST(CommandLine, HelpAndVersionAreAskedForBeforeTheDashes) {
    struct TCase {
        QStringList Options;
        TCommandLineInfo Want;
    };
    const TCase cases[] = {
        {ClArgs({}), TCommandLineInfo::None},
        {ClArgs({"letter.rtf"}), TCommandLineInfo::None},
        {ClArgs({"--help"}), TCommandLineInfo::Help},
        {ClArgs({"-h"}), TCommandLineInfo::Help},
        {ClArgs({"--version"}), TCommandLineInfo::Version},
        {ClArgs({"letter.rtf", "--version"}), TCommandLineInfo::Version},
        // The first of them decides; an option the program does not know does not hide them.
        {ClArgs({"--version", "--help"}), TCommandLineInfo::Version},
        {ClArgs({"--bogus", "-h"}), TCommandLineInfo::Help},
        {ClArgs({"--help=1"}), TCommandLineInfo::None},
        {ClArgs({"-help"}), TCommandLineInfo::None},
        {ClArgs({"-v"}), TCommandLineInfo::None},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(CommandLineInfoAsked(c.Options), c.Want) << c.Options.join(QLatin1Char(' ')).toStdString();
}

TEST(CommandLine, FilesAndRefusedOptions) {
    struct TCase {
        QStringList Before, After;
        QStringList Files;
        QString Refused;
    };
    const TCase cases[] = {
        {ClArgs({}), ClArgs({}), ClArgs({}), {}},
        {ClArgs({"a.rtf", "b c.docx"}), ClArgs({}), ClArgs({"a.rtf", "b c.docx"}), {}},
        // "-" alone is a name, not an option.
        {ClArgs({"-"}), ClArgs({}), ClArgs({"-"}), {}},
        {ClArgs({"a.rtf", "--bogus", "b.rtf"}), ClArgs({}), ClArgs({}), QStringLiteral("--bogus")},
        {ClArgs({"-x", "-y"}), ClArgs({"c.rtf"}), ClArgs({}), QStringLiteral("-x")},
        // After "--" every argument is a file, in its order after those before it.
        {ClArgs({"a.rtf"}), ClArgs({"-notes.rtf", "--help", "--"}), ClArgs({"a.rtf", "-notes.rtf", "--help", "--"}), {}},
        {ClArgs({}), ClArgs({"-notes.rtf"}), ClArgs({"-notes.rtf"}), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE((c.Before.join(QLatin1Char(' ')) + QStringLiteral(" -- ") + c.After.join(QLatin1Char(' '))).toStdString());
        const TCommandLineFiles r = CommandLineFiles(c.Before, c.After);
        EXPECT_EQ(r.Files, c.Files);
        EXPECT_EQ(r.Refused, c.Refused);
    }
}

TEST(CommandLine, TextsNameTheProgramAsStarted) {
    const QString help = CommandLineHelp(QStringLiteral("scrivolt"));
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: scrivolt [OPTION]... [FILE]...\n")));
    for (const char* part : {"-h, --help", "--version", "scrivolt -- -notes.rtf"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(CommandLineVersion(), QStringLiteral("Scrivolt %1.%2\n").arg(AppVersionMajor()).arg(AppVersionMinor()));
    const QString refusal = CommandLineRefusal(QStringLiteral("scrivolt"), QStringLiteral("-x"));
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("scrivolt: unknown option -x\n"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("scrivolt -- -x"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith(QLatin1Char('\n')));
}
