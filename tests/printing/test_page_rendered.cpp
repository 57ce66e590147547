// A small real document formatted by the printing control with real fonts, paginated into
// short pages and each page drawn on an image. The images are written to build/printing/ for a
// look; the checks are golden-free (every page has ink, the heading's background colour is on
// page 1 only, the picture's colour only on the page that holds it).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "document/fmxRVItemGraphic.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestPrintable.h"

namespace {

using rvtest::TRVTestStart;

class PageRenderedTest : public ::testing::Test {
protected:
    static constexpr int PageW = 300, PageH = 90;
    void SetUp() override {
        Src = std::make_unique<rvtest::TRVTestFormattedData>();
        Ctrl = std::make_unique<rvtest::TRVTestPrintControl>();
        Ctrl->SetStyle(Src->GetRVStyle());
        Ctrl->SetBounds(0, 0, PageW, PageH);
        Ctrl->SetLeftMargin(10);
        Ctrl->SetRightMargin(10);
        Ctrl->Data()->DocColor = 0xFFFFFFFF;
        Scratch = QImage(PageW, PageH, QImage::Format_ARGB32_Premultiplied);
        ScratchCanvas = std::make_unique<fmx::TCanvas>(&Scratch, fmx::ckImage);
        Ctrl->SetTempCanvas(ScratchCanvas.get());
    }
    void TearDown() override {
        Ctrl->SetTempCanvas(nullptr);
        Ctrl.reset();
        Src.reset();
    }
    QImage DrawPage(Integer PageNo) {
        QImage img(PageW, PageH, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        fmx::TCanvas canvas(&img, fmx::ckImage);
        TRVGraphicInterface* gi = Src->GetRVStyle()->GraphicInterface();
        auto rv = gi->InitDrawing(&canvas, false);
        Ctrl->Data()->DrawPage(PageNo, PageNo, rv.get(), true, false, false);
        gi->DoneDrawing(rv, false);
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing");
        QDir().mkpath(dir);
        img.save(dir + QStringLiteral("/page%1.png").arg(PageNo));
        return img;
    }
    template <class F>
    static int Count(const QImage& Img, F Test) {
        int n = 0;
        for (int y = 0; y < Img.height(); ++y)
            for (int x = 0; x < Img.width(); ++x) n += Test(Img.pixel(x, y)) ? 1 : 0;
        return n;
    }

    std::unique_ptr<rvtest::TRVTestFormattedData> Src;
    std::unique_ptr<rvtest::TRVTestPrintControl> Ctrl;
    QImage Scratch;
    std::unique_ptr<fmx::TCanvas> ScratchCanvas;
};

TEST_F(PageRenderedTest, ShortPages) {
    TRVStyle* st = Src->GetRVStyle();
    TParaInfo* heading = st->ParaStyles()->Add();
    const Integer headingPara = st->ParaStyles()->Count() - 1;
    heading->Background()->SetColor(0xFFFFF0B0);  // light yellow
    heading->Border()->SetStyle(rvbSingle);
    heading->Border()->SetColor(0xFF2040C0);
    Src->AddText(u"Printed pages", 0, TRVTestStart::Para, headingPara);
    Src->AddText(u"A paragraph long enough to wrap over several lines of this narrow page, so that "
                 u"it continues on the next page where the page is full. The lines that do not fit "
                 u"on the first page go to the second one, and a line is never cut between two pages; "
                 u"each page starts with a whole line.");
    auto pic = RVGetGraphicHandler()->CreateBitmap(40, 220, true, 0xFF20A040u);  // green, taller than a page
    auto* item = new TRVGraphicItemInfo(Src.get(), pic.release(), rvvaBaseline);
    Src->AddItemAsIs(u"", item);
    Src->AddText(u"After the tall picture.");
    Ctrl->Data()->SetSourceRVData(Src.get());
    Ctrl->Format();
    ASSERT_GT(Ctrl->Data()->DrawItems->Count(), 4);
    const Integer pages = Ctrl->Data()->Paginate(PageH);
    std::cout << rvtest::DumpPages(Ctrl->Data());
    ASSERT_GE(pages, 4);

    auto yellow = [](QRgb p) { return qRed(p) > 240 && qGreen(p) > 230 && qBlue(p) > 150 && qBlue(p) < 200; };
    auto green = [](QRgb p) { return qGreen(p) > 140 && qRed(p) < 60 && qBlue(p) < 90; };
    auto ink = [](QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; };
    int greenPages = 0;
    for (Integer p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QImage img = DrawPage(p);
        EXPECT_GT(Count(img, ink) + Count(img, green), 0);
        EXPECT_EQ(Count(img, yellow) > 0, p == 1);
        greenPages += Count(img, green) > 0 ? 1 : 0;
    }
    // The picture does not split: it stands on one page of its own, cut at the page bottom.
    EXPECT_EQ(greenPages, 1);
}

}  // namespace

namespace {

TEST_F(PageRenderedTest, DeviceResolutionScalesTheLayout) {
    // The same line formatted for the screen (96 dpi) and for a device of 192 dpi (the page
    // twice as wide): the device's line is twice as wide and twice as high.
    Src->AddText(u"Printed at twice the resolution");
    Ctrl->Data()->SetSourceRVData(Src.get());
    Ctrl->SetBounds(0, 0, 2000, 400);
    Ctrl->Format();
    ASSERT_EQ(Ctrl->Data()->DrawItems->Count(), 1);
    const TRVCoord screenW = Ctrl->Data()->DrawItems->Get(0)->Width, screenH = Ctrl->Data()->DrawItems->Get(0)->Height;
    Ctrl->Data()->PrnSad.ppixDevice = Ctrl->Data()->PrnSad.ppiyDevice = 192;
    Ctrl->Data()->ClearTemporal();
    Ctrl->SetBounds(0, 0, 4000, 800);
    Ctrl->Format();
    ASSERT_EQ(Ctrl->Data()->DrawItems->Count(), 1);
    const TRVDrawLineInfo* device = Ctrl->Data()->DrawItems->Get(0);
    // Glyph advances are rounded at each pixel size, so the widths differ by a few per cent.
    EXPECT_NEAR(device->Width, 2 * screenW, 0.08 * screenW);
    EXPECT_NEAR(device->Height, 2 * screenH, 2);
}

}  // namespace
