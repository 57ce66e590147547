// The font box of the tool bar as a user types into it in the built program: the text of a letter
// selected with Ctrl+A, a click into the box, its text selected and a font name typed and
// confirmed with Enter. The letter saved with Ctrl+S has the font; one Ctrl+Z gives the old font
// back, Ctrl+Y the new one again. Typed again after that Ctrl+Z (the box's item is still the font
// chosen before), the name is applied again, and one Ctrl+Z takes it back again.
//
// One run of the program over a letter it is given, under a virtual X display, keys and clicks
// through the X server by xdotool at a person's speed. Where the font box is comes from the window
// itself: the same window, made in this process at the program's size, lays it out as the
// program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>

#include "MainForm.h"
#include "UserSession.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/StringQt.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocDump.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph in Liberation Serif.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs24\\cf1 Some words of a letter, in one font.\\par}";

// The font box's rectangle in the window, from its top left corner.
QRect FontBoxRect(QSize WindowSize) {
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
    QComboBox* box = form.FontBox();
    const QRect r(box->mapTo(&form, QPoint(0, 0)), box->size());
    form.hide();
    return r;
}

// The fonts of the text of a saved letter, "/" between different ones.
std::string SavedFonts(const QString& File) {
    TRVStyle style;
    rvtest::TRVTestRootData doc(&style);
    TRVRTFReaderProperties props(&doc);
    doc.RTFProperties = &props;
    if (!doc.LoadRTF(rtl::FromQString(File))) return "(not read)";
    std::string r, last;
    for (Integer i = 0; i < doc.ItemCount(); ++i) {
        const Integer no = doc.GetItemStyle(i);
        if (no < 0 || doc.GetItemText(i).empty()) continue;
        const std::string s = U8(style.TextStyles()->GetItem(no)->FontName());
        if (s != last) r += (r.empty() ? "" : "/") + s;
        last = s;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_font_box")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_font_box-XXXXXX"));
    const QString letter = work.filePath(QStringLiteral("letter.rtf"));
    {
        QFile f(letter);
        Check(f.open(QIODevice::WriteOnly) && f.write(kLetter) == qint64(std::strlen(kLetter)), "the letter is written");
    }
    TProgram p(letter);
    const bool started = p.Start();
    Check(started, "the window shows the letter");
    if (!started) return Finish();
    const QRect box = FontBoxRect(p.WindowGeometry().size());
    Check(box.width() > 0, "the window has its font box");
    if (box.width() <= 0) return Finish();
    const std::string old = "Liberation Serif";
    Check(SavedFonts(p.File) == old, "the letter is in " + old);
    for (const char* typed : {"DejaVu Sans", "DejaVu Sans", "Liberation Sans"}) {
        const std::string name = std::string("the font ") + typed;
        Keys({QStringLiteral("ctrl+a")});
        // Into the text of the box (its left part: the arrow is at its right), all of it selected.
        Click(p.WindowGeometry().topLeft() + QPoint(box.left() + box.width() / 3, box.center().y()));
        Sleep(200);
        Keys({QStringLiteral("ctrl+a")});
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), QString::fromLatin1(typed)});
        Keys({QStringLiteral("Return")});
        Sleep(300);
        std::string got = p.Save() ? SavedFonts(p.File) : "(not saved)";
        Check(got == typed, name + " typed and Enter: the text has it (" + got + ")");
        Keys({QStringLiteral("ctrl+z")});
        Sleep(300);
        got = p.Save() ? SavedFonts(p.File) : "(not saved)";
        Check(got == old, name + ": one Ctrl+Z gives the old font back (" + got + ")");
        Keys({QStringLiteral("ctrl+y")});
        Sleep(300);
        got = p.Save() ? SavedFonts(p.File) : "(not saved)";
        Check(got == typed, name + ": Ctrl+Y gives the font again (" + got + ")");
        Keys({QStringLiteral("ctrl+z")});
        Sleep(300);
    }
    Check(p.Save() && p.Exit(), "the program ended");
    return Finish();
}
