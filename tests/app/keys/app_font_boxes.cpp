// The font and size boxes of the tool bar as a user types into them in the built program: the
// text of a letter selected with Ctrl+A, a click into a box, its text selected and a font name or
// size typed and confirmed with Enter, then typed and confirmed once more (as by a user who saw
// it cut, or who typed it again after Ctrl+Z while the box's item was still that one). The letter
// saved with Ctrl+S has the font or size; one Ctrl+Z gives the old one back, Ctrl+Y the new one
// again; the size box shows every size whole (drawn with every digit, none cut off at its left
// edge); and closed with a size typed into the box and not confirmed, the program ends as ever.
//
// One run of the program over a letter it is given, under a virtual X display, keys and clicks
// through the X server by xdotool at a person's speed. Where the boxes are comes from the window
// itself: the same window, made in this process at the program's size, lays them out as the
// program does.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <string>

#include "UserSession.h"
#include "WindowLayout.h"
#include "document/fmxCRVData.h"
#include "style/fmxRVStyle.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph in Liberation Serif, 10 points.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs20\\cf1 Some words of a letter, in one font and size.\\par}";

// The fonts or the sizes of the text of a saved letter, "/" between different ones ("10",
// "13.5", "DejaVu Sans").
std::string SavedLooks(const QString& File, bool Sizes) {
    std::string r = "(not read)";
    ReadSavedWith(File, [&](TCustomRVData& Doc, TRVStyle& Style) {
        r.clear();
        std::string last;
        QLocale c(QLocale::C);
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        for (Integer i = 0; i < Doc.ItemCount(); ++i) {
            const Integer no = Doc.GetItemStyle(i);
            if (no < 0 || Doc.GetItemText(i).empty()) continue;
            const TFontInfo* f = Style.TextStyles()->GetItem(no);
            const std::string s = Sizes ? c.toString(double(f->Size())).toStdString() : U8(f->FontName());
            if (s != last) r += (r.empty() ? "" : "/") + s;
            last = s;
        }
    });
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_font_boxes")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_font_boxes-XXXXXX"));
    const QString letter = work.filePath(QStringLiteral("letter.rtf"));
    Check(WriteBytesTo(letter, kLetter), "the letter is written");
    TProgram p(letter);
    const bool started = p.Start();
    Check(started, "the window shows the letter");
    if (!started) return Finish();
    QRect fontBox, sizeBox;
    WithWindowLaidOut(p.WindowGeometry().size(), [&](TForm1& Form) {
        fontBox = QRect(Form.FontBox()->mapTo(&Form, QPoint(0, 0)), Form.FontBox()->size());
        sizeBox = QRect(Form.FontSizeBox()->mapTo(&Form, QPoint(0, 0)), Form.FontSizeBox()->size());
    });
    Check(fontBox.width() > 0 && sizeBox.width() > 0, "the window has its font and size boxes");
    if (fontBox.width() <= 0 || sizeBox.width() <= 0) return Finish();
    // Into the text of a box (its left part: the arrow is at its right), all of it selected.
    auto typeInto = [&](const QRect& Box, const char* Typed, bool Enter) {
        Click(p.WindowGeometry().topLeft() + QPoint(Box.left() + Box.width() / 3, Box.center().y()));
        Settle();
        Keys({QStringLiteral("ctrl+a")});
        Type(Typed);
        if (Enter) Keys({QStringLiteral("Return")});
        Settle();
    };
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const struct {
        bool Size;
        const char* Typed;
        const char* Old;
    } rows[] = {{true, "13.5", "10"}, {true, "14", "10"}, {true, "100.5", "10"}, {true, "9", "10"},
        {true, "1637.5", "10"}, {false, "DejaVu Sans", "Liberation Serif"},
        {false, "Liberation Sans", "Liberation Serif"}};
    for (const auto& r : rows) {
        const std::string name = std::string(r.Size ? "the size " : "the font ") + r.Typed;
        const QRect& box = r.Size ? sizeBox : fontBox;
        Keys({QStringLiteral("ctrl+a")});
        typeInto(box, r.Typed, true);
        std::string got = p.Save() ? SavedLooks(p.File, r.Size) : "(not saved)";
        Check(got == r.Typed, name + " typed and Enter: the text has it (" + got + ")");
        if (r.Size) {
            const QString shown = locale.toString(QLocale(QLocale::C).toDouble(QString::fromLatin1(r.Typed)));
            const QRect onScreen(p.WindowGeometry().topLeft() + box.topLeft(), box.size());
            Check(!FindLabel(onScreen, shown, qRgb(255, 255, 255)).isNull(),
                name + ": the box shows \"" + shown.toStdString() + "\" whole");
        }
        // Typed and confirmed once more: the text keeps it, and that adds no step for Undo.
        typeInto(box, r.Typed, true);
        // The editor has the keyboard again: the keys go to the document.
        Keys({QStringLiteral("ctrl+z")});
        Settle();
        got = p.Save() ? SavedLooks(p.File, r.Size) : "(not saved)";
        Check(got == r.Old, name + ": one Ctrl+Z gives the old one back (" + got + ")");
        Keys({QStringLiteral("ctrl+y")});
        Settle();
        got = p.Save() ? SavedLooks(p.File, r.Size) : "(not saved)";
        Check(got == r.Typed, name + ": Ctrl+Y gives it again (" + got + ")");
        Keys({QStringLiteral("ctrl+z")});
        Settle();
        // Typed again after that Ctrl+Z, while the box's item is still the one typed.
        Keys({QStringLiteral("ctrl+a")});
        typeInto(box, r.Typed, true);
        got = p.Save() ? SavedLooks(p.File, r.Size) : "(not saved)";
        Check(got == r.Typed, name + " typed again after Ctrl+Z: the text has it (" + got + ")");
        Keys({QStringLiteral("ctrl+z")});
        Settle();
    }
    // A size the list holds typed into the box but not confirmed when the window is closed: the
    // program ends as ever (the box losing the keyboard as the window goes answers nobody).
    Check(p.Save(), "the letter is saved before the window is closed");
    typeInto(sizeBox, "12", false);
    Check(p.Exit(), "the program ended with a size typed into the box");
    return Finish();
}
