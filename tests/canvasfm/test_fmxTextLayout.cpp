// The text layout: one unwrapped line measured at the fixed font resolution, regions of
// character ranges per visual run, fitting and hit tests.
#include <gtest/gtest.h>

#include <QImage>

#include "fmx/Canvas.h"
#include "fmx/TextLayout.h"

using namespace fmx;

namespace fmx {
// The whole texts ShapedPiece looked up by their contents so far (TextLayout.cpp; for tests).
uint64_t ShapedPieceSourceLookups();
}  // namespace fmx

namespace {

std::unique_ptr<TTextLayout> Make(const String& s, bool rtl = false, const String& family = u"DejaVu Sans") {
    auto l = std::make_unique<TTextLayout>();
    l->SetFont(TFont(family, 12));
    l->SetText(s);
    l->SetRightToLeft(rtl);
    if (rtl) l->SetHorizontalAlign(taTrailing);
    return l;
}

}  // namespace

TEST(FmxFont, SizesAreLogicalPixelsAtAFixedResolution) {
    // DejaVu Sans "a" advances 1255/2048 em: at 12 px that is 7.35.
    auto l = Make(u"a");
    EXPECT_NEAR(l->TextWidth(), 12 * 1255.0 / 2048, 0.02);
    TFontMetrics m = GetFontMetrics(TFont(u"DejaVu Sans", 12));
    EXPECT_NEAR(m.Size, 12, 1e-4);
    EXPECT_GT(m.Ascent, 10);
    EXPECT_GT(m.Descent, 2);
    ASSERT_TRUE(m.UnderlineValid);
    EXPECT_GT(m.UnderlineThickness, 0);
    EXPECT_LT(m.UnderlinePosition, 0);  // below the baseline
    ASSERT_TRUE(m.StrikeOutValid);
    EXPECT_GT(m.StrikeOutPosition, 0);  // above the baseline
}

TEST(FmxFont, MissingFamiliesAreSubstituted) {
    // "Times New Roman" is not installed; fontconfig gives its metric twin.
    auto a = Make(u"Hello world", false, u"Times New Roman");
    auto b = Make(u"Hello world", false, u"Liberation Serif");
    EXPECT_NEAR(a->TextWidth(), b->TextWidth(), 0.01);
}

TEST(FmxFont, AbsurdSizesDoNotBreakMeasuring) {
    for (float size : {0.0f, -5.0f, 1e30f, std::nanf("")}) {
        TTextLayout l;
        l.SetFont(TFont(u"DejaVu Sans", size));
        l.SetText(u"abc");
        EXPECT_TRUE(std::isfinite(l.TextWidth())) << size;
    }
}

TEST(FmxTextLayout, RegionOfLeftToRightRangeIsOneRect) {
    auto l = Make(u"abcdefghij");
    l->SetTopLeft({100, 50});
    TRectF all = l->TextRect();
    EXPECT_FLOAT_EQ(all.Left, 100);
    EXPECT_FLOAT_EQ(all.Top, 50);
    auto r = l->RegionForRange(0, 3);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].Left, 100);
    EXPECT_NEAR(r[0].Width(), Make(u"abc")->TextWidth(), 0.01);
    EXPECT_FLOAT_EQ(r[0].Top, all.Top);
    EXPECT_FLOAT_EQ(r[0].Bottom, all.Bottom);
    EXPECT_TRUE(l->RegionForRange(3, 0).empty());
    EXPECT_TRUE(l->RegionForRange(20, 5).empty());
    EXPECT_EQ(l->RegionForRange(8, 100).size(), 1u);  // clipped to the text
}

TEST(FmxTextLayout, RegionOfMixedDirectionsSplitsIntoRuns) {
    // "ab " then three Hebrew letters, then " cd": the range "b" + " " + first Hebrew letter
    // is two visual pieces, since that letter stands at the right end of the Hebrew run.
    auto l = Make(u"ab \u05d0\u05d1\u05d2 cd");
    auto r = l->RegionForRange(1, 3);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_LT(r[0].Right, r[1].Left);
    // The whole Hebrew run is one piece.
    EXPECT_EQ(l->RegionForRange(3, 3).size(), 1u);
}

TEST(FmxTextLayout, RightToLeftLayoutIsPlacedAtTheLeftWithTrailingAlignment) {
    auto l = Make(u"\u05d0\u05d1\u05d2", true);
    l->SetTopLeft({10, 0});
    EXPECT_FLOAT_EQ(l->TextRect().Left, 10);
    auto first = l->RegionForRange(0, 1);
    auto last = l->RegionForRange(2, 1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_GT(first[0].Left, last[0].Left);  // the first letter is the rightmost
}

TEST(FmxTextLayout, ClusterRangeCoversTheWholeCluster) {
    auto l = Make(u"e\u0301x");
    auto inside = l->RegionForRange(1, 1);
    auto whole = l->RegionForRange(0, 2);
    ASSERT_EQ(inside.size(), 1u);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_FLOAT_EQ(inside[0].Left, whole[0].Left);
    EXPECT_FLOAT_EQ(inside[0].Right, whole[0].Right);
}

TEST(FmxTextLayout, SoftHyphenTakesNoRoom) {
    EXPECT_NEAR(Make(u"ab\u00adcd")->TextWidth(), Make(u"abcd")->TextWidth(), 0.01);
    EXPECT_NEAR(Make(u"\u00ad")->TextWidth(), 0, 0.01);
}

TEST(FmxTextLayout, FitCountAndHitTest) {
    auto l = Make(u"abcdef");
    l->SetTopLeft({30, 0});
    float w3 = Make(u"abc")->TextWidth();
    EXPECT_EQ(l->FitCount(w3), 3);
    EXPECT_EQ(l->FitCount(w3 - 0.5f), 2);
    EXPECT_EQ(l->FitCount(0), 0);
    EXPECT_EQ(l->FitCount(1000), 6);
    EXPECT_EQ(l->PositionAtPoint({30 + w3 + 0.2f, 5}), 3);
    EXPECT_EQ(Make(u"e\u0301x")->FitCount(Make(u"e\u0301")->TextWidth() - 1), 0);  // never half a cluster
}

TEST(FmxTextLayout, LineSeparatorDoesNotLoseText) {
    auto l = Make(u"ab\u2028cd");
    EXPECT_FALSE(l->RegionForRange(3, 2).empty());
    EXPECT_GT(l->TextHeight(), Make(u"ab")->TextHeight());
}

TEST(FmxTextLayout, RendersInItsColour) {
    QImage im(60, 20, QImage::Format_ARGB32_Premultiplied);
    im.fill(Qt::white);
    TCanvas c(&im, ckImage);
    auto l = Make(u"\u2588\u2588");  // full blocks
    l->SetColor(0xFFFF0000);
    l->SetTopLeft({5, 2});
    ASSERT_TRUE(c.BeginScene());
    l->RenderLayout(&c);
    c.EndScene();
    TRectF r = l->TextRect();
    QRgb mid = im.pixel(int(r.Left + r.Width() / 2), int(r.Top + r.Height() / 2));
    EXPECT_GT(qRed(mid), 200);
    EXPECT_LT(qGreen(mid), 60);
    EXPECT_EQ(im.pixel(2, 10), 0xFFFFFFFFu);
}

TEST(FmxTextLayout, WholeMixedTextIsOnePiece) {
    auto l = Make(u"ab \u05d0\u05d1\u05d2 cd");
    auto r = l->RegionForRange(0, 9);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], l->TextRect());
    // The pieces of its parts add up to the same width.
    float sum = 0;
    for (const TRectF& x : l->RegionForRange(0, 4)) sum += x.Width();
    for (const TRectF& x : l->RegionForRange(4, 5)) sum += x.Width();
    EXPECT_NEAR(sum, l->TextWidth(), 0.01);
}

TEST(FmxTextLayout, FitCountOfRightToLeftAndMixedTextCountsLeadingCharacters) {
    // The leading k characters fit exactly when the room they take is within the width,
    // wherever the reading order puts them on the line: at the right end for right-to-left
    // text, at the far end of a right-to-left run for mixed text.
    const String texts[] = {u"\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5", u"ab \u05D0\u05D1\u05D2 cd"};
    for (const String& s : texts) {
        for (bool rtl : {false, true}) {
            auto l = Make(s, rtl);
            const Integer n = Integer(s.size());
            for (Integer k = 1; k < n; ++k) {
                SCOPED_TRACE(testing::Message() << "rtl " << rtl << " k " << k << " of " << n);
                const float w = Make(s.substr(0, std::size_t(k)), rtl)->TextWidth();
                EXPECT_EQ(l->FitCount(w + 0.05f), k);
                EXPECT_EQ(l->FitCount(w - 0.5f), k - 1);
            }
            EXPECT_EQ(l->FitCount(0), 0);
            EXPECT_EQ(l->FitCount(l->TextWidth() + 1), n);
        }
    }
}

// The pieces of a long text are asked for one line after another. Where the text is not held,
// or is held but too wide to draw pieces from, it is looked up once or twice, not once a piece
// (each look-up reads the whole text); where it is held and drawable every piece is answered
// from it, also when it became held after its pieces were refused.
TEST(FmxTextLayout, PiecesOfALongTextLookItUpOnce) {
    const TFont font(u"DejaVu Sans", 12);
    auto words = [](std::size_t Units) {
        String s;
        while (s.size() + 5 <= Units) s += u"word ";
        return s;
    };
    struct TCase {
        const char* Name;
        std::size_t Units;
        bool ShapedWhole;       // the whole text shaped (held) before its pieces are asked for
        bool ShapedMidway;      // shaped after half of its pieces were asked for
        bool Answered;          // pieces answered from the whole text's glyphs
    };
    const TCase cases[] = {
        {"not held", 40000, false, false, false},
        {"held, too wide for pieces", 30000, true, false, false},
        {"held and drawable", 10000, true, false, true},
        {"held after its first pieces", 10000, false, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearFontCaches();
        const String text = words(c.Units);
        if (c.ShapedWhole) ASSERT_TRUE(ShapeText(font, text, false).IsAssigned());
        const TShapeCacheStats s0 = ShapeCacheStats();
        const uint64_t lookups0 = ShapedPieceSourceLookups();
        const std::size_t pieces = 400, line = 60;
        uint64_t answeredLater = 0;
        for (std::size_t k = 0; k < pieces; ++k) {
            if (c.ShapedMidway && k == pieces / 2) ASSERT_TRUE(ShapeText(font, text, false).IsAssigned());
            const std::size_t begin = k * ((text.size() - line) / pieces) / 5 * 5;
            const bool answered = ShapedPiece(font, text, begin, line, false).IsAssigned();
            if (!c.ShapedMidway) EXPECT_EQ(answered, c.Answered) << k;
            if (k >= pieces / 2) answeredLater += answered;
        }
        const TShapeCacheStats s1 = ShapeCacheStats();
        if (c.Answered && !c.ShapedMidway) EXPECT_EQ(s1.PiecesFromWhole - s0.PiecesFromWhole, pieces);
        if (c.ShapedMidway) EXPECT_EQ(answeredLater, pieces / 2);
        if (!c.Answered) EXPECT_LE(ShapedPieceSourceLookups() - lookups0, 3u);
    }
    ClearFontCaches();
}

// A grapheme of many combining marks (shaped in parts past 256 units) takes the room of its
// letter: the marks add nothing to the width, and every unit inside it stands at its right edge,
// in fonts whose marks attach to their letter (DejaVu) and others.
TEST(FmxTextLayout, AGraphemeOfThousandsOfMarksTakesTheRoomOfItsLetter) {
    for (const char16_t* family : {u"DejaVu Sans", u"Liberation Serif"}) {
        const TFont font(family, 12);
        const TShapedText letter = ShapeText(font, u"MK a", false);
        for (std::size_t marks : {100u, 256u, 257u, 1000u, 3000u}) {
            SCOPED_TRACE(std::to_string(marks));
            const String text = u"MK a" + String(marks, u'\u0301');
            const TShapedText s = ShapeText(font, text, false);
            ASSERT_TRUE(s.IsAssigned());
            EXPECT_EQ(s.Width(), letter.Width());
            for (std::size_t k : {std::size_t(4), std::min<std::size_t>(261, text.size()), text.size() - 1, text.size()})
                EXPECT_EQ(s.AdvanceBefore(k), letter.Width()) << k;
            EXPECT_EQ(s.AdvanceBefore(3), letter.AdvanceBefore(3));
        }
    }
}
