// The print preview control, headless: zoom modes (full page, page width), click zoom that keeps
// the clicked point, OnZoomChanged, the click mode, pinch gestures, page navigation, the painted
// picture (background only until the component is ready, and again after a pagination that
// failed; shadow, paper, border outside the paper) in an image, and the cached page image of a
// printer canvas of another kind.
#include <QDir>

#include <cmath>

#include "PrintCompUtil.h"
#include "document/fmxRVItemControl.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "printing/fmxRVPrintPreview.h"

namespace printcomptest {
namespace {

class PreviewTest : public PrintCompTest {
protected:
    void SetUp() override {
        PrintCompTest::SetUp();
        // The page is painted on a real canvas: the style sheet draws through the platform's
        // interface instead of the recording one.
        auto style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 1) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 1) style->ParaStyles()->Add();
        Src->SetStyle(style.get());
        Style = std::move(style);
        GI = nullptr;
        Preview = std::make_unique<TRVPrintPreview>();
        Preview->SetBounds(0, 0, 600, 800);
    }
    void TearDown() override {
        Preview.reset();
        PrintCompTest::TearDown();
    }
    void Link(Integer Lines = 200) {
        AddLines(Lines);
        ASSERT_GT(Format(), 0);
        Preview->SetRVPrint(P.get());
    }
    // The page point (unzoomed) under the client point (X, Y).
    fmx::TPointF PagePoint(float X, float Y) {
        const fmx::TRectF r = Preview->GetPageRect(false);
        const float z = Preview->ZoomPercent() / 100;
        return {(X - r.Left) / z, (Y - r.Top) / z};
    }
    void ClickAt(float X, float Y) {
        Preview->MouseDown(fmx::mbLeft, {}, X, Y);
        Preview->Click();
    }
    // The control painted into a new image of its size.
    QImage Paint() {
        QImage img(static_cast<int>(Preview->AreaWidth()), static_cast<int>(Preview->AreaHeight()),
            QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        fmx::TCanvas canvas(&img, fmx::ckImage);
        canvas.BeginScene();
        TCustomRVDocumentArea* area = Preview->DocumentArea();
        area->SetTempCanvas(&canvas);
        area->Paint();
        area->SetTempCanvas(nullptr);
        canvas.EndScene();
        return img;
    }
    std::unique_ptr<TRVPrintPreview> Preview;
};

TEST_F(PreviewTest, FullPageAndPageWidth) {
    Link();
    EXPECT_NEAR(Preview->GetPreview100PercentWidth(), 794, 0.01);
    // min(560 * 100 / 794, 760 * 100 / 1123) - 1
    EXPECT_NEAR(Preview->ZoomPercent(), 760.0f * 100 / 1123 - 1, 0.01);
    EXPECT_NEAR(Preview->ZoomPercent(), 66.68, 0.01);
    // The page is centred and nothing scrolls.
    const fmx::TRectF r = Preview->GetPageRect(false);
    EXPECT_NEAR(r.Left + r.Right, 600, 0.01);
    EXPECT_NEAR(r.Top + r.Bottom, 800, 0.01);
    Preview->SetZoomMode(rvzmPageWidth);
    EXPECT_NEAR(Preview->ZoomPercent(), 560.0f * 100 / 794, 0.01);
    EXPECT_NEAR(Preview->PhysPageWidth(), 560, 0.01);
    // A tiny window never zooms to nothing.
    Preview->SetZoomMode(rvzmFullPage);
    Preview->SetBounds(0, 0, 10, 10);
    EXPECT_EQ(Preview->ZoomPercent(), TCustomRVPrintPreview::MinZoomPercent);
    Preview->SetZoom(5000);
    EXPECT_EQ(Preview->ZoomPercent(), TCustomRVPrintPreview::MaxZoomPercent);
    EXPECT_EQ(Preview->ZoomMode(), rvzmCustom);
}

TEST_F(PreviewTest, ClickZoomKeepsThePoint) {
    Link();
    const float full = Preview->ZoomPercent();
    const fmx::TPointF before = PagePoint(250, 300);
    ClickAt(250, 300);
    EXPECT_EQ(Preview->ZoomPercent(), 100);
    EXPECT_NEAR(Preview->SavedZoomPercent, full, 0.001);
    EXPECT_EQ(Preview->ZoomMode(), rvzmCustom);
    const fmx::TPointF after = PagePoint(250, 300);
    EXPECT_NEAR(after.X, before.X, 1.0);
    EXPECT_NEAR(after.Y, before.Y, 1.0);
    ClickAt(250, 300);
    EXPECT_NEAR(Preview->ZoomPercent(), full, 0.001);
    // Right after construction a click at 100 % goes to 50 %.
    TRVPrintPreview fresh;
    fresh.MouseDown(fmx::mbLeft, {}, 10, 10);
    fresh.Click();
    EXPECT_EQ(fresh.ZoomPercent(), 50);
}

TEST_F(PreviewTest, ZoomChangedOnlyOnRealChanges) {
    Link();
    Integer events = 0;
    Preview->OnZoomChanged = [&](rtl::TObject*) { ++events; };
    Preview->SetZoom(50);
    EXPECT_EQ(events, 1);
    Preview->SetZoomPercent(50.0005f);
    EXPECT_EQ(events, 1);
    Preview->SetZoomPercent(50.01f);
    EXPECT_EQ(events, 2);
}

TEST_F(PreviewTest, ClickModeNoneAndCursors) {
    Link();
    Preview->SetZoomInCursor(fmx::crCross);
    Preview->SetZoomOutCursor(fmx::crArrow);
    EXPECT_EQ(Preview->Cursor(), fmx::crCross);  // a click would zoom in to 100 %
    Preview->SetZoom(100);
    Preview->SavedZoomPercent = 40;
    Preview->SetZoomOutCursor(fmx::crArrow);
    EXPECT_EQ(Preview->Cursor(), fmx::crArrow);
    Preview->SetClickMode(rvcmNone);
    EXPECT_EQ(Preview->Cursor(), fmx::crDefault);
    ClickAt(100, 100);
    EXPECT_EQ(Preview->ZoomPercent(), 100);
    bool handled = false;
    fmx::TGestureEventInfo g;
    g.GestureID = fmx::igiZoom;
    g.Flags.Include(fmx::gfBegin);
    g.Distance = 100;
    Preview->DoGesture(g, handled);
    g.Flags = {};
    g.Distance = 200;
    Preview->DoGesture(g, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(Preview->ZoomPercent(), 100);
}

TEST_F(PreviewTest, PinchZoomsAboutTheGesturePoint) {
    Link();
    Preview->SetZoom(60);
    fmx::TGestureEventInfo g;
    g.GestureID = fmx::igiZoom;
    g.Location = {300, 400};
    g.Distance = 100;
    g.Flags.Include(fmx::gfBegin);
    bool handled = false;
    const fmx::TPointF before = PagePoint(300, 400);
    Preview->DoGesture(g, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Preview->ZoomPercent(), 60);  // nothing zooms at the begin
    g.Flags = {};
    g.Distance = 151;
    Preview->DoGesture(g, handled);
    EXPECT_EQ(Preview->ZoomPercent(), 91);  // 60 * 151 / 100 rounded
    const fmx::TPointF after = PagePoint(300, 400);
    EXPECT_NEAR(after.X, before.X, 1.5);
    EXPECT_NEAR(after.Y, before.Y, 1.5);
    // A distance of 0 counts as 1 and the zoom stays above 0.
    g.Distance = 0;
    Preview->DoGesture(g, handled);
    EXPECT_GE(Preview->ZoomPercent(), TCustomRVPrintPreview::MinZoomPercent);
}

TEST_F(PreviewTest, Navigation) {
    Preview->Next();
    EXPECT_EQ(Preview->PageNo(), 1);  // nothing to show yet
    Preview->Last();
    EXPECT_EQ(Preview->PageNo(), 1);
    Link(200);
    const Integer pages = P->PagesCount();
    ASSERT_GE(pages, 3);
    Preview->Next();
    Preview->Next();
    EXPECT_EQ(Preview->PageNo(), 3);
    Preview->Last();
    EXPECT_EQ(Preview->PageNo(), pages);
    Preview->Next();
    EXPECT_EQ(Preview->PageNo(), pages);
    Preview->Prev();
    EXPECT_EQ(Preview->PageNo(), pages - 1);
    Preview->First();
    EXPECT_EQ(Preview->PageNo(), 1);
    Preview->Prev();
    EXPECT_EQ(Preview->PageNo(), 1);
    Preview->SetPageNo(9);  // not checked: a blank page
    EXPECT_EQ(Preview->PageNo(), 9);
}

TEST_F(PreviewTest, PaintedPicture) {
    // Before the component is ready: the background only.
    Preview->SetRVPrint(P.get());
    QImage img = Paint();
    const QRgb back = img.pixel(300, 400);
    EXPECT_EQ(img.pixel(5, 5), back);
    EXPECT_EQ(qRed(back), 0xA9);

    Link();
    img = Paint();
    const fmx::TRectF p = Preview->GetPageRect(true);
    const int cx = static_cast<int>((p.Left + p.Right) / 2), cy = static_cast<int>((p.Top + p.Bottom) / 2);
    // Whole pixels inside the 2-pixel border (which lies just outside the paper), inside the
    // shadow (4 pixels right and down, beyond the border) and beyond it.
    const int borderLeft = static_cast<int>(std::ceil(p.Left - 2)), borderTop = static_cast<int>(std::ceil(p.Top - 2));
    const int shadowRight = static_cast<int>(std::ceil(p.Right + 2)), shadowBottom = static_cast<int>(std::ceil(p.Bottom + 2));
    const int beyond = static_cast<int>(std::ceil(p.Right + 4)) + 1;
    EXPECT_EQ(img.pixel(cx, cy), qRgb(255, 255, 255)) << "paper";
    EXPECT_EQ(img.pixel(static_cast<int>(std::ceil(p.Left)) + 1, cy), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(5, 5), back) << "background";
    EXPECT_EQ(img.pixel(borderLeft, cy), qRgb(0x00, 0x78, 0xFF));
    EXPECT_EQ(img.pixel(cx, borderTop), qRgb(0x00, 0x78, 0xFF));
    EXPECT_EQ(img.pixel(shadowRight, cy), qRgb(0x69, 0x69, 0x69));
    EXPECT_EQ(img.pixel(cx, shadowBottom), qRgb(0x69, 0x69, 0x69));
    EXPECT_EQ(img.pixel(beyond, cy), back);
    EXPECT_EQ(img.pixel(borderLeft - 2, cy), back) << "no shadow on the left";
    QDir().mkpath(QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing"));
    img.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing/preview.png"));
    // Without shadow and border colour, none of either.
    Preview->ShadowWidth = 0;
    Preview->PageBorderColor = 0;
    img = Paint();
    EXPECT_EQ(img.pixel(shadowRight, cy), back);
    EXPECT_EQ(img.pixel(borderLeft, cy), back);
}

TEST_F(PreviewTest, CachedPageImageForAnotherCanvasKind) {
    Link();
    Preview->PrinterCanvasDiffers = [] { return true; };
    Paint();
    ASSERT_NE(Preview->PageImage(), nullptr);
    EXPECT_EQ(Preview->PageImagesMade, 1);
    Paint();
    EXPECT_EQ(Preview->PageImagesMade, 1);  // same page, formatting and size
    ASSERT_GT(P->FormatPages(), 0);         // a new formatting, same page and zoom
    Paint();
    EXPECT_EQ(Preview->PageImagesMade, 2);
    Preview->Next();
    Paint();
    EXPECT_EQ(Preview->PageImagesMade, 3);
    // A rectangle without width caches nothing.
    Preview->UpdatePageImage(1, fmx::TRectF{10, 10, 10.2f, 500});
    EXPECT_EQ(Preview->PageImage(), nullptr);
    EXPECT_EQ(Preview->PageImagesMade, 3);
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// The paper and its border are aligned to whole device pixels: with the page centred between
// pixels, no pixel at its edges is a blend of paper, border, shadow and background.
TEST_F(PreviewTest, PageEdgesFallOnWholePixels) {
    Link();
    Preview->SetBounds(0, 0, 601, 803);
    const fmx::TRectF p = Preview->GetPageRect(true);
    ASSERT_NE(p.Left, std::floor(p.Left)) << "the centred page starts between pixels";
    QImage img = Paint();
    const QRgb back = img.pixel(2, 2);
    auto pure = [&](QRgb c) {
        return c == back || c == qRgb(255, 255, 255) || c == qRgb(0x00, 0x78, 0xFF) || c == qRgb(0x69, 0x69, 0x69);
    };
    const int cx = static_cast<int>((p.Left + p.Right) / 2), cy = static_cast<int>((p.Top + p.Bottom) / 2);
    for (float edge : {p.Left, p.Right})
        for (int x = static_cast<int>(std::floor(edge)) - 4; x <= static_cast<int>(std::ceil(edge)) + 6; ++x)
            EXPECT_TRUE(pure(img.pixel(x, cy))) << "x " << x << " near " << edge;
    for (float edge : {p.Top, p.Bottom})
        for (int y = static_cast<int>(std::floor(edge)) - 4; y <= static_cast<int>(std::ceil(edge)) + 6; ++y)
            EXPECT_TRUE(pure(img.pixel(cx, y))) << "y " << y << " near " << edge;
}

// Reading the control from a stream ends with Loaded: the zoom follows the mode again, here for
// a page that has become twice as tall since the component was linked.
TEST_F(PreviewTest, LoadedRecomputesTheZoom) {
    Link();
    EXPECT_NEAR(Preview->ZoomPercent(), 760.0f * 100 / 1123 - 1, 0.01);
    P->VirtualPrinter.PageHeight = 2246;
    ASSERT_GT(Format(), 0);
    Preview->Loaded();
    EXPECT_NEAR(Preview->ZoomPercent(), 760.0f * 100 / 2246 - 1, 0.01);
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// A size change of the content area updates the view once, with the control's painting held
// back meanwhile; a realignment that cannot have changed the size, or a size already handled,
// leaves the zoom alone.
TEST_F(PreviewTest, ContentResizeUpdatesTheViewWithPaintingSuspended) {
    Link();
    int events = 0;
    bool suspended = true;
    Preview->OnZoomChanged = [&](rtl::TObject*) {
        ++events;
        suspended = suspended && Preview->IsUpdating();
    };
    const float before = Preview->ZoomPercent();
    Preview->SetBounds(0, 0, 600, 400);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(Preview->IsUpdating());
    EXPECT_LT(Preview->ZoomPercent(), before);
    const float resized = Preview->ZoomPercent();
    // No size change reported, or the same size again: nothing happens.
    Preview->SetZoomPercent(50);
    events = 0;
    Preview->ViewportPositionChange({0, 0}, {0, 10}, false);
    Preview->ViewportPositionChange({0, 0}, {0, 0}, true);
    EXPECT_EQ(events, 0);
    EXPECT_FLOAT_EQ(Preview->ZoomPercent(), 50);
    Preview->SetBounds(0, 0, 600, 800);
    Preview->SetBounds(0, 0, 600, 400);
    EXPECT_FLOAT_EQ(Preview->ZoomPercent(), resized);
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// A button taller than a hosted control may be (a picture of it could not be made, but its
// pages can be laid out): 120,000,000 pixels, split over pages at least a pixel each, take more
// parts than the pagination's bound of calls allows.
class TPreviewTallButton : public fmx::TButton {
protected:
    float MaxExtent() const override { return 1e9f; }
};

// A pagination that fails (the tall button above, more parts than its bound of calls allows) leaves the component with no pages and not
// ready: the preview, which showed the pages of the formatting before, now paints its background
// only and pages nowhere, instead of a page of a document cut short.
TEST_F(PreviewTest, AFailedPaginationShowsNoPage) {
    static const bool init = (fmxRVItemControlInitialization(), true);
    (void)init;
    Link(200);
    QImage img = Paint();
    const QRgb back = img.pixel(5, 5);
    EXPECT_EQ(img.pixel(300, 400), qRgb(255, 255, 255)) << "paper";
    auto* tall = new TPreviewTallButton();
    tall->SetBounds(0, 0, 40, 120000000);
    Doc()->AddControlExTag(u"tall", tall, 0, rvvaBaseline, {});
    static_cast<TRVControlItemInfo*>(Doc()->GetItem(Doc()->ItemCount() - 1))->SetMinHeightOnPage(1);
    EXPECT_EQ(Format(), 0);
    EXPECT_FALSE(P->Ready);
    EXPECT_EQ(P->PagesCount(), 0);
    img = Paint();
    EXPECT_EQ(img.pixel(300, 400), back) << "no paper";
    Preview->First();
    Preview->Next();
    Preview->Last();
    EXPECT_EQ(Preview->PageNo(), 1);
}

}  // namespace
}  // namespace printcomptest
