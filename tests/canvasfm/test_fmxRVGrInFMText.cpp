// Text operations of the framework drawing interface on awkward text (lone surrogates, marks,
// controls, mixed directions, zero-width characters), and the base class's range helpers on
// this back end: clipping and filling a character range, drawing with reference geometry.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>

#include <QDir>

#include "foundation/fmxRVGrInFM.h"

using namespace fmx;

namespace {

// Units that tend to break text code: surrogates (paired and not), combining marks, controls,
// NUL, invisible characters, Hebrew and Arabic letters, digits, spaces and tabs.
const Char Pool[] = {u'a', u'b', u' ', u' ', u'1', 0x0301, 0x0308, 0xD83D, 0xDE00, 0xDC00, 0xD800, 0x05D0, 0x05D1,
                     0x0627, 0x0644, 0x00AD, 0x200B, 0x2060, 0x200F, 0x202E, 0x2028, 0x0000, 0x0009, 0x000D,
                     0xFFFF, 0xFEFF, 0x0E01, 0x0E31};

// The length is drawn from 1 to maxLen, so the result is never empty. Both bounds of the
// distribution are inclusive, hence the size minus 1 for the index. The space stands twice in Pool
// and comes up twice as often as any other unit.
String RandomText(std::mt19937& rng, int maxLen) {
    std::uniform_int_distribution<int> len(1, maxLen);
    std::uniform_int_distribution<int> pick(0, int(std::size(Pool)) - 1);
    String s;
    for (int i = len(rng); i > 0; --i) s.push_back(Pool[pick(rng)]);
    return s;
}

}  // namespace

TEST(GrInFMTextRobust, AwkwardTextKeepsItsInvariants) {
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image, ckImage);
    canvas.Font() = TFont(u"DejaVu Sans", 13);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    // The fixed seed gives the same strings on every run, so the round number in the trace is
    // enough to find a failing text again.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        const String s = RandomText(rng, 24);
        const Integer n = Integer(s.size());
        SCOPED_TRACE(round);
        // Every third round reads right to left. Together with round % 4 in the calls below this
        // gives 12 combinations, each met 25 times in the 300 rounds.
        rv->SetTextAlignOptions(round % 3 == 0 ? TRVTextAlignOptions{rvtaoTop, rvtaoLeft, rvtaoRTLReading}
                                               : TRVTextAlignOptions{rvtaoTop, rvtaoLeft});
        auto d = gi.GetGlyphDX(rv.get(), s.c_str(), n, round % 4, 5, true, false, true, true, -1, -1);
        // The sizes are asserted, not just expected, because the loop below indexes all three
        // arrays up to n - 1.
        ASSERT_EQ(Integer(d->PDX.size()), n);
        ASSERT_EQ(Integer(d->PXL.size()), n);
        ASSERT_EQ(Integer(d->PXR.size()), n);
        for (Integer i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(d->PXL[i]) && std::isfinite(d->PXR[i]) && std::isfinite(d->PDX[i]));
            // PXL and PXR are the visual left and right edges, so this order holds for
            // right-to-left characters too. Equality is allowed because marks and invisible
            // characters may take no room.
            EXPECT_LE(d->PXL[i], d->PXR[i] + 0.001f);
            EXPECT_GE(d->PDX[i], -0.001f);
        }
        // A text of n characters has n + 1 caret positions, one before each character and one
        // after the last. The filler value shows up any entry the call leaves untouched.
        std::vector<TRVCoord> cp(std::size_t(n) + 1, -12345);
        ASSERT_TRUE(gi.GetCaretPositions(rv.get(), s.c_str(), n, round % 4, 5, true, false, cp.data(), -1, -1));
        for (TRVCoord x : cp) EXPECT_NE(x, -12345);  // every position is written
        TRVTextDrawInfo info = gi.TextInit(rv.get(), s.c_str(), n, true, false, 0, 0);
        TSizeF size = gi.TextSizeBasic(rv.get(), s.c_str(), n, true, info);
        EXPECT_TRUE(std::isfinite(size.cx) && size.cx >= 0);
        // The same info serves a prefix of the text. For n = 1 the prefix is empty, and for longer
        // texts the cut may fall inside a surrogate pair or before a combining mark.
        size = gi.TextSizeBasic(rv.get(), s.c_str(), n / 2, true, info);
        EXPECT_TRUE(std::isfinite(size.cx) && size.cx >= 0);
        gi.TextDone(info);
        // Starting at -1, outside the accepted range of 0 to n, makes the check fail if the call
        // never sets fit.
        Integer fit = -1;
        gi.GetTextExtentExPoint(rv.get(), s.c_str(), n, 20, true, false, nullptr, fit, size);
        EXPECT_GE(fit, 0);
        EXPECT_LE(fit, n);
        // Here d was built from the same text, count, round % 4 and 5, so its arrays match the
        // characters drawn.
        gi.TextOutWithDX(rv.get(), 2, 2, 100, 20, s.c_str(), n, round % 4, 5, false, d.get());
    }
    gi.DoneDrawing(rv, false);
}

TEST(GrInFMTextRobust, NegativeAndNullInputs) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas(&image, ckImage);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    TRVTextDrawInfo info;
    EXPECT_EQ(gi.TextSizeBasic(rv.get(), u"abc", -3, false, info), (TSizeF{0, 0}));
    EXPECT_EQ(gi.TextSizeBasic(rv.get(), nullptr, 3, false, info), (TSizeF{0, 0}));
    // Null text still yields an object to dereference, with empty arrays in place of the 5 entries
    // asked for.
    EXPECT_TRUE(gi.GetGlyphDX(rv.get(), nullptr, 5, 0, 0, false, false, true, true, -1, -1)->PDX.empty());
    gi.TextOut(rv.get(), 0, 0, 0, 0, nullptr, 4, false, nullptr);
    gi.TextOut(nullptr, 0, 0, 0, 0, u"a", 1, false, nullptr);
    EXPECT_FALSE(gi.GetCaretPositions(rv.get(), u"a", 1, 0, 0, false, false, nullptr, -1, -1));
    gi.DoneDrawing(rv, false);
}

// ---------------------------------------------------------------- range helpers on this back end

namespace {

// The canvas is built on the address of image, so image has to be declared before it. Members are
// destroyed in reverse order, which lets rv go before the interface, canvas and image it was made
// from.
struct Scene {
    QImage image{120, 20, QImage::Format_ARGB32_Premultiplied};
    TCanvas canvas{&image, ckImage};
    TRVFMXGraphicInterface gi;
    std::unique_ptr<TRVFMXCanvas> rv;
    Scene() {
        image.fill(Qt::white);
        canvas.Font() = TFont(u"DejaVu Sans", 14);
        rv = gi.InitDrawing(&canvas, false);
    }
    void End() { gi.DoneDrawing(rv, false); }
    // The match is exact, so a pixel blended with the white background does not count. Callers
    // therefore sample a little away from the edges of the painted area.
    bool ColumnHas(int x, QRgb c) const {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == c) return true;
        return false;
    }
};

}  // namespace

TEST(GrInFMRanges, ClippingToACharacterRange) {
    Scene sc;
    const String s = u"abcdef";
    auto d = sc.gi.GetGlyphDX(sc.rv.get(), s.c_str(), 6, 0, 0, false, false, true, true, -1, -1);
    const TRVCoord x0 = 10;
    TRVRegionSaveStates st;
    sc.gi.SaveMultiClippingRegions(sc.rv.get(), st);
    // The range is given by its first and last index, both included: 2 and 3 mean "cd". Read as a
    // start and a count it would take in "e" as well, which the last check of this test rules out.
    ASSERT_TRUE(sc.gi.ApplyTextRangeRegion(sc.rv.get(), sc.rv.get(), s.c_str(), 6, 0, 0, false, false, 2, 3, x0, x0, 0,
                                           120, 20, -1, -1, st));
    sc.gi.SetBrush(sc.rv.get(), 0xFF0000FF, 255);
    // The rectangle covers the whole image, so only the clipping set above limits what turns blue.
    sc.gi.FillRect(sc.rv.get(), {0, 0, 120, 20});
    sc.gi.RestoreMultiClippingRegions(sc.rv.get(), st);
    sc.End();
    // Only "cd" is painted.
    EXPECT_FALSE(sc.ColumnHas(int(x0 + d->PXR[1]) - 1, 0xFF0000FF));
    EXPECT_TRUE(sc.ColumnHas(int(x0 + d->PXL[2]) + 1, 0xFF0000FF));
    EXPECT_TRUE(sc.ColumnHas(int(x0 + d->PXR[3]) - 1, 0xFF0000FF));
    EXPECT_FALSE(sc.ColumnHas(int(x0 + d->PXL[4]) + 1, 0xFF0000FF));
}

TEST(GrInFMRanges, FillingASelection) {
    Scene sc;
    const String s = u"abcdef";
    auto d = sc.gi.GetGlyphDX(sc.rv.get(), s.c_str(), 6, 0, 0, false, false, true, true, -1, -1);
    sc.gi.FillTextRangeRegion(sc.rv.get(), sc.rv.get(), s.c_str(), 6, 0, 0, false, false, 1, 2, 10, 10, 0, 120, 20, -1,
                              -1, 0xFFFF0000, 255);
    sc.End();
    EXPECT_TRUE(sc.ColumnHas(int(10 + (d->PXL[1] + d->PXR[2]) / 2), 0xFFFF0000));
    // The truncated edge may fall in a partly covered pixel, so the next one outward is read. With
    // a left edge at 18.6 pixel 18 is shared and 17 is clear; with a right edge at 27.3 pixel 28
    // is clear.
    EXPECT_FALSE(sc.ColumnHas(int(10 + d->PXL[1]) - 1, 0xFFFF0000));
    EXPECT_FALSE(sc.ColumnHas(int(10 + d->PXR[2]) + 1, 0xFFFF0000));
}

TEST(GrInFMRanges, DrawingWithReferenceGeometryOfTheSameResolution) {
    // With both canvases at 96 pixels per inch the text lands where the reference measured it.
    Scene a, b;
    QImage refImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    TCanvas refCanvas(&refImage, ckImage);
    refCanvas.Font() = TFont(u"DejaVu Sans", 14);
    // The reference has the same font as the scenes, so its measurements apply to the text drawn
    // on a. It is opened with true and must be closed with the same flag.
    auto ref = a.gi.InitDrawing(&refCanvas, true);
    const String s = u"Wave";
    a.gi.TextOutRef(a.rv.get(), ref.get(), 5, 2, 0, 0, s.c_str(), 4, false, false, false, -1, -1);
    b.gi.TextOut(b.rv.get(), 5, 2, 0, 0, s.c_str(), 4, false, nullptr);
    a.gi.DoneDrawing(ref, true);
    a.End();
    b.End();
    EXPECT_EQ(a.image, b.image);
}

TEST(GrInFMRanges, CaretsOfMixedTextSitOnCharacterEdges) {
    QImage image(160, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image, ckImage);
    canvas.Font() = TFont(u"DejaVu Sans", 14);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, false);
    // The indices used below: "abc" is 0 to 2, a space 3, the Hebrew letters 4 to 6, a space 7 and
    // the digits 8 and 9.
    const String s = u"abc \u05d0\u05d1\u05d2 12";
    const Integer n = Integer(s.size());
    std::vector<TRVCoord> cp(std::size_t(n) + 1);
    ASSERT_TRUE(gi.GetCaretPositions(rv.get(), s.c_str(), n, 0, 0, true, false, cp.data(), -1, -1));
    auto d = gi.GetGlyphDX(rv.get(), s.c_str(), n, 0, 0, true, false, true, true, -1, -1);
    // After a left-to-right letter the caret is at its right edge, after a Hebrew letter at
    // its left edge.
    EXPECT_FLOAT_EQ(cp[1], d->PXR[0]);
    // Entry i + 1 is the caret after character i, so cp[5] belongs to the first Hebrew letter, at
    // index 4, and cp[7] to the last, at index 6.
    EXPECT_FLOAT_EQ(cp[5], d->PXL[4]);
    EXPECT_FLOAT_EQ(cp[7], d->PXL[6]);
    EXPECT_LT(cp[7], cp[5]);  // the Hebrew run goes right to left
    // Draw the text and its caret positions for a look.
    gi.TextOut(rv.get(), 4, 2, 0, 0, s.c_str(), n, false, nullptr);
    gi.SetPen(rv.get(), 0xFFFF0000, 1, rvpsSolid);
    // Caret positions count from the start of the text, which was drawn at x = 4, so the same 4 is
    // added here.
    for (TRVCoord x : cp) gi.Line(rv.get(), 4 + x, 0, 4 + x, 3);
    gi.DoneDrawing(rv, false);
    // QImage does not create missing folders when it saves, so the path is made first.
    QDir().mkpath(QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm"));
    image.scaled(image.width() * 6, image.height() * 6)
        .save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm/carets.png"));
}

TEST(GrInFMFit, RightToLeftTextFitsByTheRoomOfItsLeadingCharacters) {
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    TCanvas canvas(&image, ckImage);
    canvas.Font() = TFont(u"DejaVu Sans", 16);
    TRVFMXGraphicInterface gi;
    auto rv = gi.InitDrawing(&canvas, true);
    const String heb = u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5";
    for (bool rtlReading : {false, true}) {
        SCOPED_TRACE(rtlReading);
        rv->SetTextAlignOptions(rtlReading ? TRVTextAlignOptions{rvtaoTop, rvtaoLeft, rvtaoRTLReading}
                                           : TRVTextAlignOptions{rvtaoTop, rvtaoLeft});
        // The width of the first two letters is the room offered below. The extra 0.05 absorbs
        // rounding and is far too little for a third letter, so both fitting calls must answer 2
        // in either reading order.
        const TRVCoord w2 = gi.TextWidth(rv.get(), heb.substr(0, 2), true, true);
        Integer fit = -1;
        TSizeF size;
        gi.GetTextExtentExPoint(rv.get(), heb.c_str(), 6, w2 + 0.05f, true, false, nullptr, fit, size);
        EXPECT_EQ(fit, 2);
        gi.MaxFit(rv.get(), heb.c_str(), 6, w2 + 0.05f, true, false, fit, size);
        EXPECT_EQ(fit, 2);
    }
    gi.DoneDrawing(rv, true);
}
