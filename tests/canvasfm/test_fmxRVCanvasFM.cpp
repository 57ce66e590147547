// The per-paint canvas wrapper: Courier substitution, sizes of texts and of their starts,
// range widths, the save-state stack, gradient stretching and the metrics of both wrappers.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "foundation/fmxRVCanvasFM.h"

using namespace fmx;

namespace {

class CanvasFM : public ::testing::Test {
protected:
    QImage image{40, 20, QImage::Format_ARGB32_Premultiplied};
    TCanvas canvas{&image, ckImage};
    void SetUp() override {
        image.fill(Qt::white);
        canvas.Font() = TFont(u"DejaVu Sans", 12);
    }
};

}  // namespace

TEST_F(CanvasFM, CourierBecomesCourierNewOnTheCanvasFont) {
    for (const String family : {u"Courier", u"COURIER", u"courier"}) {
        canvas.Font().SetFamily(family);
        TRVFMXCanvas w(&canvas, rvclBlack);
        auto layout = w.CreateTextLayout(u"abc", 0, 0, false);
        EXPECT_EQ(canvas.Font().Family(), u"Courier New");
        EXPECT_EQ(layout->Font().Family(), u"Courier New");
    }
    // Measured as the metric twin of "Courier New": every letter equally wide.
    canvas.Font().SetFamily(u"Courier");
    TRVFMXCanvas m(&canvas, rvclBlack);
    const float courier = m.GetTextSize(u"iiii", nullptr).cx;
    EXPECT_NEAR(courier, m.GetTextSize(u"WWWW", nullptr).cx, 0.01);
    canvas.Font().SetFamily(u"Liberation Mono");
    EXPECT_NEAR(courier, m.GetTextSize(u"iiii", nullptr).cx, 0.01);
    canvas.Font().SetFamily(u"DejaVu Sans");
    EXPECT_GT(std::fabs(courier - m.GetTextSize(u"iiii", nullptr).cx), 1);  // the check can fail
    canvas.Font().SetFamily(u"Courier10");  // only the exact name is switched
    TRVFMXCanvas w(&canvas, rvclBlack);
    w.CreateTextLayout(u"abc", 0, 0, false);
    EXPECT_EQ(canvas.Font().Family(), u"Courier10");
}

TEST_F(CanvasFM, LayoutTakesFontColourAlignmentAndReadingOrder) {
    TRVFMXCanvas w(&canvas, 0xFF112233);
    auto ltr = w.CreateTextLayout(u"abc", 5, 7, true);
    EXPECT_EQ(ltr->Color(), 0xFF112233u);
    EXPECT_FALSE(ltr->RightToLeft());
    EXPECT_EQ(ltr->HorizontalAlign(), taLeading);
    EXPECT_FLOAT_EQ(ltr->TextRect().Left, 5);
    EXPECT_FLOAT_EQ(ltr->TextRect().Top, 7);
    EXPECT_FALSE(ltr->WordWrap());
    EXPECT_EQ(ltr->MaxSize(), (TPointF{65535, 65535}));
    w.SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    EXPECT_TRUE(w.GetFillTextFlags().Contains(ftRightToLeft));
    auto rtl = w.CreateTextLayout(u"\u05d0\u05d1", 5, 7, true);
    EXPECT_TRUE(rtl->RightToLeft());
    EXPECT_EQ(rtl->HorizontalAlign(), taTrailing);
    EXPECT_FLOAT_EQ(rtl->TextRect().Left, 5);  // trailing in right-to-left reading is the left
}

TEST_F(CanvasFM, TextStartSizeKeepsOrReplacesTheLayout) {
    TRVFMXCanvas w(&canvas, rvclBlack);
    TRVTextDrawInfo info = w.CreateTextLayout(u"abcdefghij", 0, 0, true);
    rtl::TObject* before = info.get();
    TSizeF start = w.GetTextStartSize(info, 3);
    EXPECT_EQ(info.get(), before);
    EXPECT_NEAR(start.cx, w.GetTextSize(u"abc", nullptr).cx, 0.01);
    EXPECT_FLOAT_EQ(start.cy, static_cast<TTextLayout*>(info.get())->TextRect().Height());

    // "ab" + a Hebrew letter: the first three characters are "a", "b" and the Hebrew letter
    // followed, in the full text, by a Latin letter: the Hebrew letter stands apart.
    info = w.CreateTextLayout(u"ab \u05d0 \u05d1cdefg", 0, 0, true);
    std::vector<TRectF> region = static_cast<TTextLayout*>(info.get())->RegionForRange(0, 4);
    TRVFMXCanvas::MergeTouchingRects(region);
    if (region.size() >= 2) {
        before = info.get();
        TSizeF s = w.GetTextStartSize(info, 4);
        EXPECT_NE(info.get(), before);  // replaced by a layout of the first 4 units
        EXPECT_EQ(static_cast<TTextLayout*>(info.get())->Text(), u"ab \u05d0");
        EXPECT_NEAR(s.cx, w.GetTextSize(u"ab \u05d0", nullptr).cx, 0.01);
    } else {
        ADD_FAILURE() << "the start of the mixed text should be two pieces";
    }
}

TEST_F(CanvasFM, RangeWidthAndTextSize) {
    TRVFMXCanvas w(&canvas, rvclBlack);
    auto layout = w.CreateTextLayout(u"abcdef", 0, 0, true);
    EXPECT_EQ(w.GetTextRangeWidth(layout.get(), 2, 0), 0);
    EXPECT_NEAR(w.GetTextRangeWidth(layout.get(), 0, 6), w.GetTextSize(u"abcdef", nullptr).cx, 0.01);
    EXPECT_NEAR(w.GetTextRangeWidth(layout.get(), 0, 2) + w.GetTextRangeWidth(layout.get(), 2, 4),
                w.GetTextRangeWidth(layout.get(), 0, 6), 0.05);
    TSizeF s = w.GetTextSize(u"abcdef", nullptr);
    EXPECT_NEAR(s.cx, layout->TextWidth(), 0.01);
    EXPECT_GT(s.cy, 12);
}

TEST(CanvasFMMerge, TouchingRectanglesBecomeOne) {
    std::vector<TRectF> r{{10, 0, 20, 5}, {20, 0, 30, 5}, {0, 0, 10, 5}, {40, 0, 50, 5}};
    TRVFMXCanvas::MergeTouchingRects(r);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (TRectF{0, 0, 30, 5}));
    EXPECT_EQ(r[1], (TRectF{40, 0, 50, 5}));
}

TEST_F(CanvasFM, SaveStateStack) {
    ASSERT_TRUE(canvas.BeginScene());
    TRVFMXCanvas w(&canvas, rvclBlack);
    w.SaveState();
    w.SaveState();
    w.RestoreState();
    w.RestoreState();
    try {
        w.RestoreState();
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Unmatched restore canvas state");
    }
    // Eleven saves grow the stack past its first ten elements; each state still restores.
    for (int i = 0; i < 11; ++i) {
        canvas.Fill().SetColor(0xFF000000u + uint32_t(i));
        w.SaveState();
    }
    for (int i = 10; i >= 0; --i) {
        canvas.Fill().SetColor(0);
        w.RestoreState();
        EXPECT_EQ(canvas.Fill().Color(), 0xFF000000u + uint32_t(i));
    }
    EXPECT_THROW(w.RestoreState(), ERodoVudaError);
    canvas.EndScene();
}

TEST_F(CanvasFM, GradientIsStretchedOntoTheShape) {
    TRVFMXCanvas w(&canvas, rvclBlack);
    canvas.Fill().SetKind(bkGradient);
    w.SetStartGradientPoint({10, 0});
    w.SetEndGradientPoint({30, 0});
    w.AdjustGradientFor(TRectF{0, 0, 40, 10});
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StartPosition.X, 0.25f);
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.X, 0.75f);
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.Y, 1);  // y untouched: same y
    // A polygon uses its bounding box; an empty one does nothing.
    w.AdjustGradientFor(TPolygon{{10, 0}, {50, 5}, {30, 10}});
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StartPosition.X, 0);
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.X, 0.5f);
    w.AdjustGradientFor(TPolygon{});
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.X, 0.5f);
    // A shape of width 0 leaves the positions alone.
    w.AdjustGradientFor(TRectF{5, 0, 5, 10});
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.X, 0.5f);
    // Only gradients are touched.
    canvas.Fill().SetKind(bkSolid);
    w.AdjustGradientFor(TRectF{0, 0, 80, 10});
    EXPECT_FLOAT_EQ(canvas.Fill().Gradient().StopPosition.X, 0.5f);
}

TEST_F(CanvasFM, CapabilityAnswers) {
    TRVFMXCanvas plain(&canvas, rvclBlack);
    TRVFMXCanvasSkia skia(&canvas, rvclBlack);
    for (TRVFMXCanvas* w : {&plain, static_cast<TRVFMXCanvas*>(&skia)}) {
        EXPECT_TRUE(w->NeedsLinePatternOffset());
        EXPECT_FALSE(w->SupportsJustifiedText());
        EXPECT_FALSE(w->FastImageScaling());
        EXPECT_TRUE(w->CanBeAssignedToBitmap());
        EXPECT_EQ(w->GetPenAntiAliasing(), 0);
        EXPECT_FALSE(w->DrawJustifiedText(nullptr, 5));
    }
    EXPECT_EQ(plain.TextAlignOptions(), (TRVTextAlignOptions{rvtaoTop, rvtaoLeft}));
    EXPECT_EQ(plain.ViewPortRect, (TRectF{0, 0, 1, 1}));
    EXPECT_EQ(plain.WindowRect, (TRectF{0, 0, 1, 1}));
}

TEST_F(CanvasFM, PlainMetricsAreDerived) {
    TRVFMXCanvas w(&canvas, rvclBlack);
    TRVFMXOutlineTextmetric otm;
    w.GetOutlineTextMetrics(otm, nullptr);
    const TRVFMXTextMetric& tm = otm.otmTextMetrics;
    auto wg = w.CreateTextLayout(u"Wg", 0, 0, true);
    EXPECT_FLOAT_EQ(tm.tmHeight, wg->TextRect().Height());
    EXPECT_FLOAT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmInternalLeading, 0);
    EXPECT_FLOAT_EQ(otm.otmptSubscriptSize.Y, 8);
    EXPECT_FLOAT_EQ(otm.otmptSuperscriptSize.Y, 8);
    EXPECT_FLOAT_EQ(otm.otmptSubscriptOffset.Y, tm.tmDescent);
    EXPECT_FLOAT_EQ(otm.otmptSuperscriptOffset.Y, tm.tmHeight * 3 / 4);
    // The typographic values are the line metrics of the font's tables, flagged by bit 7: lines
    // are spaced by them.
    const fmx::TFontMetrics lm = fmx::GetFontMetrics(wg->Font());
    ASSERT_TRUE(lm.LineValid);
    EXPECT_EQ(otm.otmfsSelection & 0x80, 0x80u);
    EXPECT_FLOAT_EQ(otm.otmAscent, lm.LineAscent);
    EXPECT_FLOAT_EQ(otm.otmDescent, -lm.LineDescent);
    EXPECT_FLOAT_EQ(otm.otmLineGap, lm.LineGap);
    EXPECT_FLOAT_EQ(otm.otmsUnderscoreSize, 1);  // size 12 is below 23
    EXPECT_FLOAT_EQ(otm.otmsUnderscorePosition, -0.5f);
    EXPECT_FLOAT_EQ(otm.otmsStrikeoutPosition, (tm.tmAscent + 1) / 2);
}

TEST_F(CanvasFM, FontTableMetrics) {
    TRVFMXCanvasSkia w(&canvas, rvclBlack);
    TRVFMXOutlineTextmetric otm;
    w.GetOutlineTextMetrics(otm, nullptr);
    const TRVFMXTextMetric& tm = otm.otmTextMetrics;
    const TFontMetrics fm = GetFontMetrics(canvas.Font());
    EXPECT_FLOAT_EQ(tm.tmAscent, fm.Ascent);
    EXPECT_FLOAT_EQ(tm.tmDescent, fm.Descent);
    EXPECT_FLOAT_EQ(tm.tmHeight, fm.Ascent + fm.Descent);
    // DejaVu Sans has its underline and strike-out in its tables (2048 units per em):
    // underline at -40 of thickness 90.
    EXPECT_NEAR(otm.otmsUnderscorePosition, -40 * 12 / 2048.0, 1e-4);
    EXPECT_NEAR(otm.otmsUnderscoreSize, 90 * 12 / 2048.0, 1e-4);
    EXPECT_GT(otm.otmsStrikeoutPosition, 0);
    EXPECT_GT(otm.otmsStrikeoutSize, 0);
    // The line drawn from these metrics lies below the baseline.
    const float centre = tm.tmAscent - otm.otmsUnderscorePosition + otm.otmsUnderscoreSize / 2;
    EXPECT_GT(centre, tm.tmAscent);
    EXPECT_LT(centre, tm.tmHeight);
}

TEST(CanvasFMNoCanvas, WorksWithoutAPlatformCanvas) {
    TRVFMXCanvas w(nullptr, rvclBlack);
    auto layout = w.CreateTextLayout(u"abc", 0, 0, true);
    EXPECT_GT(layout->TextWidth(), 0);
    w.SaveState();
    w.RestoreState();
    w.AdjustGradientFor(TRectF{0, 0, 1, 1});
}
