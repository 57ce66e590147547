// The program's command line: the files it opens and the few options of its own. Qt takes its
// own options (-style NAME, -platform NAME, ...) out of the line first; whatever else starts with
// "-" is an option the program does not know and is refused, never opened as a file. "--" ends
// the options: every argument after it is a file, also one that starts with "-", and Qt never
// sees those.
#pragma once

#include <QString>
#include <QStringList>

enum class TCommandLineInfo { None, Help, Version };

// Whether the arguments before "--" ask for the help or the version (the first of "-h",
// "--help" and "--version" decides). Asked before Qt starts, so that both answer without a
// display.
TCommandLineInfo CommandLineInfoAsked(const QStringList& Options);

// What the program opens: the files of the arguments before "--" (what Qt left of them) in their
// order, then every argument after it. Refused is the first argument before "--" that starts
// with "-" and is more than "-" (an option the program does not know); Files is then empty.
struct TCommandLineFiles {
    QStringList Files;
    QString Refused;
};
TCommandLineFiles CommandLineFiles(const QStringList& BeforeDashes, const QStringList& AfterDashes);

// The texts printed for "--help" (how to start the program named Program), for "--version"
// (the product's name and version) and for a refused option; each ends with a line break.
QString CommandLineHelp(const QString& Program);
QString CommandLineVersion();
QString CommandLineRefusal(const QString& Program, const QString& Option);
