// End-to-end look at the print preview control in a real Qt window: a print component formats a
// viewer's document (a header, a footer with page fields, some paragraphs) with the virtual
// printer, and a TRVPrintPreview shows page 1 at full-page zoom, then page 2 zoomed to 100 % by a
// click; both are grabbed into PNGs (build/preview_demo/preview_full.png, preview_100.png; under
// a display also preview_screen.png, taken from the screen).
// Run under a display (xvfb-run) to see it through the windowing system; under the offscreen
// platform the window exists all the same. Checks are golden-free: the background, the white
// paper, ink on the paper.
//
// A widget application is needed, so this program has its own main.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "fmx/ControlsQt.h"
#include "fmx/GraphicsQt.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "document/fmxRVFieldItems.h"
#include "printing/fmxRVPrintPreview.h"
#include "support/RVTestFormattedData.h"

namespace {

int Failures = 0;

void Check(bool Ok, const char* What) {
    std::printf("%s: %s\n", Ok ? "ok" : "FAILED", What);
    if (!Ok) ++Failures;
}

QImage Grab(fmx::TControl& Control) {
    QApplication::processEvents();
    std::unique_ptr<fmx::TBitmap> shot = Control.MakeScreenshot();
    return shot ? fmx::QtImage(*shot).copy() : QImage();
}

int Count(const QImage& Img, bool (*Test)(QRgb)) {
    int n = 0;
    for (int y = 0; y < Img.height(); ++y)
        for (int x = 0; x < Img.width(); ++x) n += Test(Img.pixel(x, y)) ? 1 : 0;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    fmxRVMessagesInitialization();
    fmxRVFieldItemsInitialization();
    const QString outDir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/preview_demo");
    QDir().mkpath(outDir);
    {
        auto style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        style->TextStyles()->GetItem(1)->SetSize(18);
        TRodoVuda viewer;
        viewer.SetStyle(style.get());
        viewer.AddNL(u"The print preview", 1, 0);
        for (int k = 1; k <= 120; ++k)
            viewer.AddNL(u"Paragraph " + QString::number(k).toStdU16String() +
                             u": the preview shows the page as it will be printed.",
                0, 0);
        rvtest::TRVTestFormattedData header(false), footer(false);
        header.SetRVStyle(style.get());
        header.AddText(u"A header on every page");
        footer.SetRVStyle(style.get());
        footer.UseSeqList = true;
        footer.AddText(u"Page ");
        auto* number = new TRVPageNumberItemInfo(&footer);
        footer.AddItem(u"", number);
        number->SetSameAsPrev(true);  // AddItem starts a paragraph
        footer.AddNLW(u" of ", 0, -1);
        auto* count = new TRVPageCountItemInfo(&footer);
        footer.AddItem(u"", count);
        count->SetSameAsPrev(true);  // AddItem starts a paragraph

        QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
        fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
        TRVPrint print;
        print.VirtualPrinter.Active = true;
        print.VirtualPrinter.Canvas = &scratchCanvas;
        print.SetHeader(&header, rvhftNormal);
        print.SetFooter(&footer, rvhftNormal);
        print.AssignSource(&viewer);
        Check(print.FormatPages() >= 2, "the document has pages");

        TRVPrintPreview preview;
        preview.SetBounds(0, 0, 520, 600);
        Check(fmx::ShowInWindow(&preview, u"Print preview"), "the preview is shown in a window");
        preview.SetRVPrint(&print);
        QImage img = Grab(preview);
        img.save(outDir + "/preview_full.png");
        Check(img.width() == 520 && img.height() == 600, "the screenshot has the control's size");
        Check(Count(img, [](QRgb p) { return p == qRgb(255, 255, 255); }) > 100000, "the paper is shown whole");
        Check(Count(img, [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; }) > 500,
            "the page carries text");
        preview.Next();
        preview.MouseDown(fmx::mbLeft, {}, 260, 300);
        preview.Click();
        Check(preview.ZoomPercent() == 100, "a click zooms to 100 %");
        img = Grab(preview);
        img.save(outDir + "/preview_100.png");
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QWidget* w = fmx::ControlWidget(&preview);
            for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
            const QPoint origin = w->mapToGlobal(QPoint(0, 0));
            QApplication::primaryScreen()
                ->grabWindow(0, origin.x(), origin.y(), w->width(), w->height())
                .save(outDir + "/preview_screen.png");
        }
        preview.SetRVPrint(nullptr);
    }
    fmxRVFieldItemsFinalization();
    fmxRVMessagesFinalization();
    std::printf("%s\n", Failures ? "demo FAILED" : "demo passed");
    return Failures ? 1 : 0;
}
