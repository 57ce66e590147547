// End-to-end look at the viewer control in a real Qt window: a TRodoVuda is shown in a window,
// loads an RVF file from tests/data, formats it and is grabbed into a PNG
// (build/viewer_demo/viewer.png, and viewer_nostyle.png for a control without a style sheet), and
// a document three windows long shows its scroll bar (viewer_scroll.png; under a display also
// viewer_scroll_screen.png, taken from the screen).
// Run under a display (xvfb-run) to see it through the windowing system; under the offscreen
// platform the window exists all the same. Checks are golden-free: the background colour where
// nothing is written, dark ink where the text lines are.
//
// A widget application is needed, so this program has its own main.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"
#include "fmx/ScrollBoxQt.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxRodoVuda.h"
#include "layout/fmxRVLayoutCheck.h"

namespace {

int Failures = 0;

void Check(bool Ok, const char* What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What);
    if (!Ok) ++Failures;
}

std::unique_ptr<TRVStyle> DemoStyle() {
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 3) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    TFontInfo* heading = style->TextStyles()->GetItem(1);
    heading->SetSize(16);
    heading->SetStyle(fmx::TFontStyles{fmx::fsBold});
    heading->SetColor(0xFF1040A0u);
    TFontInfo* accent = style->TextStyles()->GetItem(2);
    accent->SetColor(0xFFB02020u);
    accent->SetStyle(fmx::TFontStyles{fmx::fsItalic});
    style->ParaStyles()->GetItem(1)->SetSpaceBefore(6);
    style->SetColor(0xFFFFFFF0u);  // a faint ivory behind the document
    return style;
}

QImage Grab(fmx::TControl& Control) {
    QApplication::processEvents();
    std::unique_ptr<fmx::TBitmap> shot = Control.MakeScreenshot();
    return shot ? fmx::QtImage(*shot).copy() : QImage();
}

int Count(const QImage& Img, int L, int T, int R, int B, bool (*Test)(QRgb)) {
    int n = 0;
    for (int y = std::max(0, T); y < std::min(B, Img.height()); ++y)
        for (int x = std::max(0, L); x < std::min(R, Img.width()); ++x) n += Test(Img.pixel(x, y)) ? 1 : 0;
    return n;
}

bool Dark(QRgb p) { return qRed(p) < 120 && qGreen(p) < 120 && qBlue(p) < 160; }
bool Ivory(QRgb p) { return qRed(p) == 0xFF && qGreen(p) == 0xFF && qBlue(p) == 0xF0; }

}  // namespace

// Builds the demo document with the control's Add operations and saves it as RVF (how
// tests/data/rvf/viewer_demo.rvf was made: viewer_demo --write-fixture PATH).
bool WriteFixture(const String& Path) {
    std::unique_ptr<TRVStyle> style = DemoStyle();
    TRodoVuda v;
    v.SetStyle(style.get());
    v.AddNL(u"The viewer control", 1, 1);
    v.AddNL(u"A read-only document shown in a scroll box: ", 0, 0);
    v.Add(u"this part is italic and red", 2);
    v.Add(u", and the rest of the paragraph wraps at the width of the window when it is long enough.", 0);
    v.AddNL(u"A second paragraph after it.", 0, 0);
    return v.SaveRVF(Path, false);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fmxRVMessagesInitialization();
    // Every formatting pass is checked; a violation is a failed check.
    RVSetLayoutCheck(true);
    RVSetLayoutCheckHandler([](const std::string& Message) { Check(false, Message.c_str()); });
    if (argc == 3 && std::string(argv[1]) == "--write-fixture") {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const bool ok = WriteFixture(String(reinterpret_cast<const char16_t*>(path.utf16()), path.size()));
        fmxRVMessagesFinalization();
        return ok ? 0 : 1;
    }
    const QString outDir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/viewer_demo");
    QDir().mkpath(outDir);
    {
        std::unique_ptr<TRVStyle> style = DemoStyle();
        TRodoVuda viewer;
        viewer.SetName(u"Viewer1");
        viewer.SetBounds(0, 0, 420, 260);
        viewer.SetStyle(style.get());
        Check(fmx::ShowInWindow(&viewer, u"Viewer demo"), "the control is shown in a window");
        const String file = u"" RV_TEST_DATA_DIR "/rvf/viewer_demo.rvf";
        Check(viewer.LoadRVF(file), "the RVF file loads");
        Check(viewer.ItemCount() >= 3, "the document has its items");
        viewer.Format();
        Check(viewer.DocumentHeight() > 40, "the document is formatted");
        const QImage img = Grab(viewer);
        img.save(outDir + "/viewer.png");
        Check(img.width() == 420 && img.height() == 260, "the screenshot has the control's size");
        // The top margin (5 pixels) shows the style sheet's colour; text makes ink below it.
        Check(Count(img, 0, 0, 420, 4, Ivory) > 400, "the background has the style sheet's colour");
        Check(Count(img, 5, 5, 415, 60, Dark) > 30, "the first lines carry ink");
        std::printf("document height %.1f, first visible item %d\n", double(viewer.DocumentHeight()),
            int(viewer.FirstItemVisible()));
    }
    {
        // A document three windows long: the vertical bar shows at the right edge, its thumb a
        // third of the track, and follows scrolling.
        std::unique_ptr<TRVStyle> style = DemoStyle();
        TRodoVuda viewer;
        viewer.SetName(u"Viewer3");
        viewer.SetBounds(0, 0, 420, 260);
        viewer.SetStyle(style.get());
        fmx::ShowInWindow(&viewer, u"Viewer with a scroll bar");
        for (int i = 0; viewer.DocumentHeight() < 3 * 260; ++i) {
            viewer.AddNL(u"The viewer control", 1, 1);
            viewer.AddNL(u"A read-only document shown in a scroll box: ", 0, 0);
            viewer.Add(u"this part is italic and red", 2);
            viewer.Add(u", and the rest of the paragraph wraps at the width of the window.", 0);
            viewer.Format();
            if (i > 100) break;
        }
        Check(viewer.DocumentHeight() >= 3 * 260, "the document is three windows long");
        viewer.ScrollToPosition(viewer.VScrollMax() / 2, false);
        QScrollBar* bar = fmx::ScrollBarWidget(&viewer, fmx::orVertical);
        Check(bar && bar->isVisible(), "the vertical scroll bar is shown");
        Check(bar && bar->value() == int(viewer.VScrollPos()) && bar->value() > 0, "its thumb is at the scroll position");
        const QImage img = Grab(viewer);
        img.save(outDir + "/viewer_scroll.png");
        // Ink only left of the bar: the text is formatted for the viewport beside it.
        const int barLeft = 420 - int(viewer.ScrollBarThickness());
        Check(Count(img, 5, 0, barLeft, 260, Dark) > 100, "the text is shown beside the bar");
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QWidget* w = fmx::ControlWidget(&viewer);
            for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
            const QPoint origin = w->mapToGlobal(QPoint(0, 0));
            QApplication::primaryScreen()
                ->grabWindow(0, origin.x(), origin.y(), w->width(), w->height())
                .save(outDir + "/viewer_scroll_screen.png");
        }
    }
    {
        TRodoVuda bare;
        bare.SetName(u"Viewer2");
        bare.SetBounds(0, 0, 420, 120);
        fmx::ShowInWindow(&bare, u"Viewer without a style sheet");
        const QImage img = Grab(bare);
        img.save(outDir + "/viewer_nostyle.png");
        Check(Count(img, 0, 0, 420, 120, [](QRgb p) { return p == qRgb(255, 255, 255); }) > 20000,
            "without a style sheet the area is white");
        Check(Count(img, 0, 0, 420, 40, Dark) > 30, "and carries the message");
    }
    fmxRVMessagesFinalization();
    std::printf("%s\n", Failures ? "demo FAILED" : "demo passed");
    return Failures ? 1 : 0;
}
