// The size box of the tool bar as a user types into it in the built program: the text of a
// letter selected with Ctrl+A, a click into the box, its text selected and a size typed and
// confirmed with Enter, one the list holds or not, then typed and confirmed once more. The letter
// saved with Ctrl+S has the size; one Ctrl+Z gives the old size back, Ctrl+Y the new one again;
// and the box shows the size whole (drawn with every digit of it, none cut off at its left edge).
// Closed with a size typed into the box and not confirmed, the program ends as ever.
//
// One run of the program over a letter it is given, under a virtual X display, keys and clicks
// through the X server by xdotool at a person's speed. Where the size box is comes from the window
// itself: the same window, made in this process at the program's size, lays it out as the
// program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <string>

#include "MainForm.h"
#include "UserSession.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/StringQt.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph in 10 points.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs20\\cf1 Some words of a letter, in one size.\\par}";

// The size box's rectangle in the window, from its top left corner.
QRect SizeBoxRect(QSize WindowSize) {
    QTemporaryDir dir;
    TAppEnvironment env;
    env.ProgramFile = rtl::FromQString(dir.filePath(QStringLiteral("rvwriter")));
    env.ProgramDir = rtl::FromQString(dir.path());
    env.ConfigHome = rtl::FromQString(dir.path());
    env.SpellChecking = false;
    TForm1 form(env);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.resize(WindowSize);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QComboBox* box = form.FontSizeBox();
    const QRect r(box->mapTo(&form, QPoint(0, 0)), box->size());
    form.hide();
    return r;
}

// The sizes of the text of a saved letter, "/" between different ones ("10", "13.5").
std::string SavedSizes(const QString& File) {
    TRVStyle style;
    rvtest::TRVTestRootData doc(&style);
    TRVRTFReaderProperties props(&doc);
    doc.RTFProperties = &props;
    if (!doc.LoadRTF(rtl::FromQString(File))) return "(not read)";
    std::string r, last;
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        const Integer no = doc.GetItemStyle(i);
        if (no < 0 || doc.GetItemText(i).empty()) continue;
        const std::string s = c.toString(double(style.TextStyles()->GetItem(no)->Size())).toStdString();
        if (s != last) r += (r.empty() ? "" : "/") + s;
        last = s;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_size_box")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_size_box-XXXXXX"));
    const QString letter = work.filePath(QStringLiteral("letter.rtf"));
    {
        QFile f(letter);
        Check(f.open(QIODevice::WriteOnly) && f.write(kLetter) == qint64(std::strlen(kLetter)), "the letter is written");
    }
    TProgram p(letter);
    const bool started = p.Start();
    Check(started, "the window shows the letter");
    if (!started) return Finish();
    const QRect box = SizeBoxRect(p.WindowGeometry().size());
    Check(box.width() > 0, "the window has its size box");
    if (box.width() <= 0) return Finish();
    // The sizes typed, listed in the box ("14", "9") or not; the box writes them as the user's
    // locale does.
    auto typeSize = [&](const char* Typed) {
        // Into the text of the box (its left part: the arrow is at its right), all of it selected.
        Click(p.WindowGeometry().topLeft() + QPoint(box.left() + box.width() / 3, box.center().y()));
        Sleep(200);
        Keys({QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QString::fromLatin1(Typed)});
        Keys({QStringLiteral("Return")});
        Sleep(300);
    };
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const char* typed : {"13.5", "14", "100.5", "9", "1637.5"}) {
        const std::string name = std::string("the size ") + typed;
        Keys({QStringLiteral("ctrl+a")});
        typeSize(typed);
        std::string got = p.Save() ? SavedSizes(p.File) : "(not saved)";
        Check(got == typed, name + " typed and Enter: the text has it (" + got + ")");
        const QString shown = locale.toString(QLocale(QLocale::C).toDouble(QString::fromLatin1(typed)));
        const QRect onScreen(p.WindowGeometry().topLeft() + box.topLeft(), box.size());
        Check(!FindLabel(onScreen, shown, qRgb(255, 255, 255)).isNull(),
            name + ": the box shows \"" + shown.toStdString() + "\" whole");
        // Typed and confirmed once more, as by a user who saw it cut: the text keeps it, and
        // that adds no step for Undo.
        typeSize(typed);
        // The editor has the keyboard again: the keys go to the document.
        Keys({QStringLiteral("ctrl+z")});
        Sleep(300);
        got = p.Save() ? SavedSizes(p.File) : "(not saved)";
        Check(got == "10", name + ": one Ctrl+Z gives the old size back (" + got + ")");
        Keys({QStringLiteral("ctrl+y")});
        Sleep(300);
        got = p.Save() ? SavedSizes(p.File) : "(not saved)";
        Check(got == typed, name + ": Ctrl+Y gives the size again (" + got + ")");
        Keys({QStringLiteral("ctrl+z")});
        Sleep(300);
    }
    // A size the list holds typed into the box but not confirmed when the window is closed: the
    // program ends as ever (the box losing the keyboard as the window goes answers nobody).
    Check(p.Save(), "the letter is saved before the window is closed");
    Click(p.WindowGeometry().topLeft() + QPoint(box.left() + box.width() / 3, box.center().y()));
    Sleep(200);
    Keys({QStringLiteral("ctrl+a")});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("12")});
    Sleep(300);
    Check(p.Exit(), "the program ended with a size typed into the box");
    return Finish();
}
