// A text file of one line of 10 MB opened in the word processor as a user opens it, through the
// built program under a virtual X display: "word " two million times, and ten million letters
// without a space. The window shows the file (its name in the title, its text drawn) within the
// wait, a key typed at its end and Ctrl+S save the whole line with that key, byte for byte.
// (The line was once laid out with its whole text shaped at once: minutes and gigabytes, and
// for the line without spaces an empty window.)
//
// Without xdotool or an X display the test reports itself skipped.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "UserSession.h"

using namespace rvuser;

namespace {

std::string ReadLongLine(const QString& Name) {
    QFile f(Name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray a = f.readAll();
    return std::string(a.constData(), size_t(a.size()));
}

// Waits until the window's title is Title; false when it is not within TimeoutMs.
bool WaitForTitle(const TProgram& P, const QString& Title, int TimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        if (Xdotool({QStringLiteral("getwindowname"), P.WindowId()}).trimmed() == Title) return true;
        Sleep(250);
    }
    return false;
}

void RunLongLine(const QString& Folder, const char* Name, const std::string& Line) {
    const QString fixture = Folder + QStringLiteral("/") + QString::fromLatin1(Name);
    Check(WriteBytesTo(fixture, Line), std::string(Name) + ": the file is written");
    TProgram p(fixture);
    const bool started = p.Start(IsPaintInk);
    Check(started, std::string(Name) + ": the window shows text");
    if (!started) return;
    const QString title = QString::fromLatin1(Name) + QStringLiteral(" - Brovell - Scrivolt");
    // The title comes when the whole line is read and laid out; the wait ends as soon as it is
    // there, and its bound only limits a failing run (on two busy cores a sanitized build takes
    // minutes for the 10 MB).
    Check(WaitForTitle(p, title, 300000), std::string(Name) + ": the window is titled with the file");
    Keys({QStringLiteral("ctrl+End")});
    Type("Z");
    Check(p.Save(), std::string(Name) + ": Ctrl+S writes the file");
    const std::string saved = ReadLongLine(p.File);
    Check(saved == Line + "Z", std::string(Name) + ": the saved file is the line and the key typed at its end (" +
                                   std::to_string(saved.size()) + " bytes)");
    Check(p.Exit(), std::string(Name) + ": the program ends");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_long_line")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_long_line-XXXXXX"));
    std::string words;
    words.reserve(10000000);
    while (words.size() < 10000000) words += "word ";
    RunLongLine(work.path(), "words.txt", words);
    std::string letters;
    letters.reserve(10000000);
    while (letters.size() < 10000000) letters += "abcdefghij";
    RunLongLine(work.path(), "letters.txt", letters);
    return Finish();
}
