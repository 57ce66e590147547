// The zoom box of the print preview as a user uses it in the built program: File > Print Preview
// over a letter, then zooms chosen from the box's list with the arrow keys ("20%", "50%") and
// typed and confirmed with Enter ("30", "250"). The page is drawn at each zoom's size: its white
// on the screen is as wide as the zoom says (30 % half as wide again as 20 %, 50 % two and a half
// times as wide), and at 250 % it fills the view from side to side.
//
// One run of the program under a virtual X display, keys and clicks through the X server by
// xdotool at a person's speed; the page is measured on the screen.
//
// Without xdotool, or without an X display, the test reports itself skipped.
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "UserSession.h"

using namespace rvuser;

namespace {

// A letter of one magenta paragraph.
const char* const kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}{\\colortbl;\\red230\\green0\\blue230;}"
    "\\f0\\fs28\\cf1 A letter to be looked at before it is printed.\\par}";

// The width of the white page in the view of the preview window (below its tool bar of 40
// pixels, without the scroll bars' edges): the widest span from the first to the last white
// pixel of a row.
int PageWidth(const QRect& Window) {
    const QImage s = Screen();
    int widest = 0;
    for (int y = Window.top() + 45; y < Window.bottom() - 20; y += 3) {
        int first = -1, last = -1;
        for (int x = Window.left(); x <= Window.right() - 18; ++x)
            if (s.rect().contains(x, y) && s.pixel(x, y) == qRgb(255, 255, 255)) {
                if (first < 0) first = x;
                last = x;
            }
        if (first >= 0) widest = std::max(widest, last - first + 1);
    }
    return widest;
}


}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (const int rc = Init(argc, argv, "test_app_preview_zoom")) return rc;
    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/app_preview_zoom-XXXXXX"));
    const QString letter = work.filePath(QStringLiteral("letter.rtf"));
    Check(WriteBytesTo(letter, kLetter), "the letter is written");
    TProgram p(letter);
    const bool started = p.Start();
    Check(started, "the window shows the letter");
    if (!started) return Finish();
    // File > Print Preview: the menu bar through Tools (Alt+T), three menus to the left.
    Keys({QStringLiteral("alt+t"), QStringLiteral("Left"), QStringLiteral("Left"), QStringLiteral("Left"),
        QStringLiteral("r")});
    const bool shown = WaitForWindowCount(p.ProcessId(), 2, 20000);
    Check(shown, "File > Print Preview shows the preview window");
    if (!shown) return Finish();
    QString preview;
    for (const QString& id : VisibleWindows(p.ProcessId()))
        if (id != p.WindowId()) preview = id;
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), preview});
    Settle();
    const QRect window = WindowGeometry(preview);
    // The zoom box follows the label "Zoom:" at the left of the tool bar (8 pixels in, the
    // layout's spacing after the label): a click into its text.
    const QPoint box = window.topLeft() +
        QPoint(8 + QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Zoom:")) + 6 + 15, 20);
    auto typed = [&](const char* Zoom) {
        Click(box);
        Settle();
        Keys({QStringLiteral("ctrl+a")});
        Type(Zoom);
        Keys({QStringLiteral("Return")});
        Settle();
        return PageWidth(window);
    };
    // Chosen with the arrow keys: Up as far as the first item ("20%"), Down to the next ("50%").
    // With no item chosen yet (as at the start) Up goes nowhere: Down first.
    auto chosen = [&](int Downs) {
        Click(box);
        Settle();
        Keys({QStringLiteral("Down")});
        for (int i = 0; i < 9; ++i) Keys({QStringLiteral("Up")});
        for (int i = 0; i < Downs; ++i) Keys({QStringLiteral("Down")});
        Settle();
        return PageWidth(window);
    };
    const int w20 = chosen(0);
    Check(w20 > 100 && w20 < window.width() / 2, "\"20%\" chosen: the page is small (" + std::to_string(w20) + " pixels)");
    const int w30 = typed("30");
    Check(std::abs(w30 * 2 - w20 * 3) <= 6,
        "\"30\" typed: the page is half as wide again as at 20 % (" + std::to_string(w30) + " pixels)");
    const int w50 = chosen(1);
    Check(std::abs(w50 * 2 - w20 * 5) <= 10,
        "\"50%\" chosen: the page is two and a half times as wide as at 20 % (" + std::to_string(w50) + " pixels)");
    const int w20Again = chosen(0);
    Check(std::abs(w20Again - w20) <= 2, "\"20%\" chosen again: the page is as small as before (" +
                                             std::to_string(w20Again) + " pixels)");
    const int w250 = typed("250");
    Check(w250 >= window.width() - 40,
        "\"250\" typed: the page fills the view from side to side (" + std::to_string(w250) + " of " +
            std::to_string(window.width()) + " pixels)");
    Keys({QStringLiteral("Escape")});
    Check(WaitForWindowCount(p.ProcessId(), 1, 15000), "Escape closes the preview");
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), p.WindowId()});
    Settle();
    Check(p.Exit(), "the program ended");
    return Finish();
}
