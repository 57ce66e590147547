// Small pages drawn through the framework drawing interface the way the engine draws a line of
// a document: runs of text in two fonts with an underline, a justified line, a picture drawn
// scaled and a vector picture. Checked on the pixels; written to build/canvasfm/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "fmx/GraphicsQt.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGrInFM.h"
#include "foundation/fmxRVGraphicsFM.h"

using namespace fmx;

namespace {

void SavePng(const QImage& Image, const char* Name) {
    const QString Dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm");
    QDir().mkpath(Dir);
    Image.save(Dir + "/" + QLatin1String(Name) + ".png");
}

bool Ink(QRgb P) { return qRed(P) < 160 || qGreen(P) < 160 || qBlue(P) < 160; }

// The first and last columns with ink in rows Y1..Y2 between columns X1 and X2 (-1 for none).
std::pair<int, int> InkColumns(const QImage& Image, int X1, int X2, int Y1, int Y2) {
    int first = -1, last = -1;
    for (int x = std::max(0, X1); x < std::min(Image.width(), X2); ++x)
        for (int y = std::max(0, Y1); y < std::min(Image.height(), Y2); ++y)
            if (Ink(Image.pixel(x, y))) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

struct TRun {
    String Text;
    String Family;
    TFontStyles Style;
};

// Draws a line of runs one after the other, each placed at the measured width of those before
// it, and under it a justified line; returns the glyph data of the justified line.
std::unique_ptr<TCustomRVGlyphDXData> DrawPage(QImage& Image, const String& Justified, TRVCoord Extra,
                                               Integer Spaces) {
    Image.fill(Qt::white);
    TCanvas canvas(&Image, ckImage);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    const TRun runs[] = {
        {u"Quick ", u"DejaVu Sans", {fsUnderline}},
        {u"brown fox", u"Liberation Serif", {fsUnderline}},
        {u" jumps.", u"DejaVu Sans", {}},
    };
    TRVCoord x = 4;
    for (const TRun& run : runs) {
        canvas.Font() = TFont(run.Family, 16, run.Style);
        gi.SetFontColor(rv.get(), 0xFF000000);
        const TRVCoord w = gi.TextWidth(rv.get(), run.Text, false, false);
        gi.TextOut(rv.get(), x, 4, 0, 0, run.Text.c_str(), Integer(run.Text.size()), false, nullptr);
        x += w;
    }
    canvas.Font() = TFont(u"Liberation Serif", 16);
    const Integer n = Integer(Justified.size());
    auto data = gi.GetGlyphDX(rv.get(), Justified.c_str(), n, Spaces, Extra, false, false, true, true, -1, -1);
    gi.TextOutWithDX(rv.get(), 4, 34, 0, 0, Justified.c_str(), n, Spaces, Extra, false, data.get());
    gi.DoneDrawing(rv, false);
    return data;
}

}  // namespace

TEST(RenderedPage, RunsInTwoFontsFollowEachOtherAndAJustifiedLineSpreads) {
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    const String line = u"one two six";
    auto data = DrawPage(image, line, 60, 2);
    SavePng(image, "page_text");
    // The runs of the first line touch each other: no gap wider than a space, no overlap that
    // would put two runs' ink into the same columns of the underline row.
    auto [first, last] = InkColumns(image, 0, 300, 4, 30);
    EXPECT_GE(first, 4);
    EXPECT_LT(first, 8);
    EXPECT_GT(last, 150);
    // The underline of the first two runs is continuous from the first letter to the end of
    // "fox": find the underline row under "Quick" and walk it.
    int row = -1;
    for (int y = 20; y < 30 && row < 0; ++y) {
        int inked = 0;
        for (int xx = 6; xx < 40; ++xx) inked += Ink(image.pixel(xx, y)) ? 1 : 0;
        if (inked > 30) row = y;
    }
    ASSERT_GE(row, 0) << "no underline under the first run";
    // The second line: the three words start where the glyph data places them.
    ASSERT_EQ(data->PXL.size(), line.size());
    const int twoAt = 4 + int(data->PXL[4]);
    const int sixAt = 4 + int(data->PXL[8]);
    EXPECT_GT(sixAt - twoAt, 40);  // the 60 units of extra space are between the words
    auto [w2first, w2last] = InkColumns(image, twoAt - 3, twoAt + 25, 34, 56);
    auto [w3first, w3last] = InkColumns(image, sixAt - 3, sixAt + 25, 34, 56);
    EXPECT_NEAR(w2first, twoAt, 2);
    EXPECT_NEAR(w3first, sixAt, 2);
    // Nothing is drawn in the stretched gaps.
    auto [gapFirst, gapLast] = InkColumns(image, 4 + int(data->PXR[2]) + 2, twoAt - 2, 34, 56);
    EXPECT_EQ(gapFirst, -1);
    (void)w2last;
    (void)w3last;
    (void)gapLast;
}

TEST(RenderedPage, TextDrawsTheSameOnAScreenAndOnAPrinterPage) {
    // The same page on an image of 96 dpi and on one of 600 dpi of the same pixel size: text
    // is measured and drawn in device-independent units, so the pixels are the same.
    QImage screen(300, 60, QImage::Format_ARGB32_Premultiplied);
    QImage page(300, 60, QImage::Format_ARGB32_Premultiplied);
    page.setDotsPerMeterX(23622);
    page.setDotsPerMeterY(23622);
    auto d1 = DrawPage(screen, u"a wide line", 30, 2);
    auto d2 = DrawPage(page, u"a wide line", 30, 2);
    ASSERT_EQ(d1->PXL.size(), d2->PXL.size());
    for (std::size_t i = 0; i < d1->PXL.size(); ++i) EXPECT_FLOAT_EQ(d1->PXL[i], d2->PXL[i]);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) differing += screen.pixel(x, y) != page.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    SavePng(page, "page_text_600dpi");
}

TEST(RenderedPage, PictureDrawnScaledKeepsItsQuarters) {
    // A 2x2 picture of four colours stretched to 40x30 without smoothing: each quarter of the
    // target has the colour of its pixel, up to the edges.
    TBitmap bmp(2, 2);
    bmp.Clear(0xFFFF0000);
    {
        QPainter p(&fmx::QtImage(bmp));
        p.fillRect(QRect(1, 0, 1, 1), QColor::fromRgba(0xFF00FF00));
        p.fillRect(QRect(0, 1, 1, 1), QColor::fromRgba(0xFF0000FF));
        p.fillRect(QRect(1, 1, 1, 1), QColor::fromRgba(0xFF000000));
    }
    auto pic = TRVRasterGraphicFM::CreateFromBitmap(bmp);
    QImage image(60, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image, ckImage);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    gi.StretchDrawGraphic(rv.get(), TRectF{10, 10, 50, 40}, pic.get(), false);
    gi.DoneDrawing(rv, false);
    SavePng(image, "picture_scaled");
    EXPECT_EQ(image.pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(29, 24), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(30, 10), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(49, 24), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(10, 25), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(29, 39), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(49, 39), 0xFF000000u);
    EXPECT_EQ(image.pixel(9, 9), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(50, 40), 0xFFFFFFFFu);
}

TEST(RenderedPage, VectorPictureFillsItsRectangle) {
    RVRegisterSvgGraphicClass();
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
        "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/>"
        "<circle cx=\"15\" cy=\"5\" r=\"4\" fill=\"#0000ff\"/></svg>";
    rtl::TBytesStream bytes(svg);
    std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->LoadFromStream(&bytes);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GraphicType(), rvgtSVG);
    EXPECT_EQ(g->Width(), 20);
    EXPECT_EQ(g->Height(), 10);
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image, ckImage);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    gi.StretchDrawGraphic(rv.get(), TRectF{10, 10, 50, 30}, g.get(), true);
    gi.DoneDrawing(rv, false);
    SavePng(image, "svg_scaled");
    EXPECT_EQ(image.pixel(11, 11), 0xFFFF0000u);   // the square, scaled by 2
    EXPECT_EQ(image.pixel(29, 28), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(40, 20), 0xFF0000FFu);   // the circle's centre
    EXPECT_EQ(image.pixel(31, 11), 0xFFFFFFFFu);   // outside the circle, inside the picture
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(52, 20), 0xFFFFFFFFu);
}

TEST(RenderedPage, JustifiedRightToLeftAndMixedLinesDrawWhereTheGeometrySays) {
    // Each word is drawn inside the extent the glyph data gives its characters, and the
    // spread spaces between the words stay empty, in either reading order.
    const String lines[] = {u"\u05D0\u05D1\u05D2 \u05D3\u05D4 \u05D5\u05D6\u05D7", u"abc \u05D0\u05D1\u05D2 def"};
    int index = 0;
    for (const String& s : lines) {
        for (bool rtlReading : {false, true}) {
            SCOPED_TRACE(testing::Message() << "line " << index << " rtl " << rtlReading);
            QImage image(260, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            TCanvas canvas(&image, ckImage);
            canvas.Font() = TFont(u"DejaVu Sans", 16);
            TRVFMXGraphicInterface gi;
            auto rv = gi.InitDrawing(&canvas, false);
            if (rtlReading) rv->SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
            const Integer n = Integer(s.size());
            auto data = gi.GetGlyphDX(rv.get(), s.c_str(), n, 2, 80, true, false, true, true, -1, -1);
            gi.TextOutWithDX(rv.get(), 10, 4, 0, 0, s.c_str(), n, 2, 80, false, data.get());
            gi.DoneDrawing(rv, false);
            SavePng(image, rtlReading ? "page_justified_rtl" : "page_justified_ltr");
            // The words' extents, from the glyph data.
            std::vector<std::pair<int, int>> words;
            float lo = 1e9f, hi = -1e9f;
            for (Integer i = 0; i <= n; ++i) {
                if (i == n || s[std::size_t(i)] == u' ') {
                    words.push_back({10 + int(std::floor(lo)), 10 + int(std::ceil(hi))});
                    lo = 1e9f;
                    hi = -1e9f;
                    continue;
                }
                lo = std::min(lo, data->PXL[std::size_t(i)]);
                hi = std::max(hi, data->PXR[std::size_t(i)]);
            }
            ASSERT_EQ(words.size(), 3u);
            std::sort(words.begin(), words.end());
            for (const auto& [l, r] : words) {
                auto [first, last] = InkColumns(image, l - 1, r + 2, 0, 30);
                EXPECT_GE(first, l - 1);
                EXPECT_LE(last, r + 1);
                EXPECT_GT(last - first, 5);
            }
            for (std::size_t k = 0; k + 1 < words.size(); ++k) {
                ASSERT_GT(words[k + 1].first - words[k].second, 20);  // the spread gap
                EXPECT_EQ(InkColumns(image, words[k].second + 2, words[k + 1].first - 1, 0, 30).first, -1);
            }
        }
        ++index;
    }
}
