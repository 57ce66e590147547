// Shaped text as the cache keeps it: packed into one block, it answers every unit's flags,
// extents and running sums, fits a width and gives back its glyphs exactly as the shaped text
// it was packed from; a packed word stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ShapeDataExpect.h"
#include "fmx/TextLayout.h"

using namespace fmx;

namespace {

// Shaped data made by hand: N units, a cluster start at every unit but those where Joined
// says no, extents of varying width (some clusters with none, some with their extent
// backwards), running sums as shaping makes them, and glyph runs (with vertical offsets when
// Marks). On the grid: widths of whole 1/64 px, none backwards, one glyph at the left edge of
// each cluster (spread over the runs), as shaped words and lines mostly are; Reversed: the
// clusters of the middle third then stand right to left, as a word of the other direction.
TShapeData HandMadeShape(std::size_t N, bool Marks, bool Drawable, std::size_t Runs, bool Grid = false,
                         bool Reversed = false) {
    TShapeData d;
    for (std::size_t i = 0; i < N; ++i) d.Text.push_back(Char(u'a' + i % 26));
    d.FontId = 77;
    d.RightToLeft = N % 2 == 1;
    d.HasRTL = N % 3 == 0;
    d.MultiLine = N == 40;
    d.Height = 15.5f;
    d.Ascent = 12.25f;
    d.Flags.assign(N, 0);
    d.Left.assign(N, 0);
    d.Right.assign(N, 0);
    d.Advance.assign(N + 1, 0);
    float x = 0;
    std::size_t cluster = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const bool start = i == 0 || i % 5 != 3;
        d.Flags[i] = uint8_t((start ? TShapeData::ClusterStart : 0) | (i % 7 == 2 ? TShapeData::CleanCut : 0) |
                             (i % 4 == 1 ? TShapeData::SafeBreak : 0) | (i % 6 == 5 ? TShapeData::SafeEnd : 0));
        if (start) {
            cluster = i;
            const float w = i % 9 == 4 ? 0.0f : Grid ? float(200 + 37 * (i % 11)) / 64 : 3.1f + 0.37f * float(i % 11);
            const bool backwards = !Grid && i % 13 == 6;
            d.Left[i] = backwards ? x + w : x;
            d.Right[i] = backwards ? x : x + w;  // backwards: adds nothing
            x += w;
        } else {
            d.Left[i] = d.Left[cluster];
            d.Right[i] = d.Right[cluster];
        }
        d.Advance[i + 1] =
            d.Advance[i] + (start ? std::max(0.0f, d.Right[i] - d.Left[i]) : 0.0f);
    }
    d.Width = float(d.Advance[N]);
    d.Drawable = Drawable;
    if (Grid && Reversed) {
        const std::size_t from = N / 3, to = 2 * N / 3;
        const double right = d.Advance[to];
        for (std::size_t i = from; i < to; ++i) {
            if (!(d.Flags[i] & TShapeData::ClusterStart)) continue;
            const float w = d.Right[i] - d.Left[i];
            d.Right[i] = float(d.Advance[from] + (right - d.Advance[i]));
            d.Left[i] = d.Right[i] - w;
        }
        for (std::size_t i = 1; i < N; ++i)
            if (!(d.Flags[i] & TShapeData::ClusterStart)) {
                d.Left[i] = d.Left[i - 1];
                d.Right[i] = d.Right[i - 1];
            }
    }
    if (Grid) {
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < N; ++i)
            if (d.Flags[i] & TShapeData::ClusterStart) starts.push_back(i);
        for (std::size_t r = 0; r < Runs; ++r) {
            TShapedGlyphs g;
            for (std::size_t k = starts.size() * r / Runs; k < starts.size() * (r + 1) / Runs; ++k) {
                g.Glyphs.push_back(uint32_t(3 + k));
                g.X.push_back(d.Left[starts[k]]);
                g.Y.push_back(Marks && k == 1 ? -2.75f : 0.0f);
            }
            d.Glyphs.push_back(std::move(g));
        }
        return d;
    }
    for (std::size_t r = 0; r < Runs; ++r) {
        TShapedGlyphs g;
        for (std::size_t k = 0; k < 3 + r; ++k) {
            g.Glyphs.push_back(uint32_t(100 * r + k * 7 + 65000 * (k == 2)));
            g.X.push_back(1.5f * float(k + r));
            g.Y.push_back(Marks && k == 1 ? -2.75f : 0.0f);
        }
        d.Glyphs.push_back(std::move(g));
    }
    return d;
}


}  // namespace

TEST(PackedShape, AnswersWhatItWasPackedFromAndFitsWidthsAsTheSumsDo) {
    // Compact: whether the compact form is expected (only text on the grid, on one line).
    struct TCase {
        std::size_t Length;
        bool Marks, Drawable;
        std::size_t Runs;
        bool Grid, Compact;
        bool Reversed = false;
    };
    const TCase cases[] = {{0, false, false, 0},          {1, false, true, 1},           {15, true, true, 2},
                           {16, false, true, 1},          {17, true, true, 3},           {40, false, false, 0},
                           {203, true, true, 4},          {1, false, true, 1, true, true}, {17, false, true, 1, true, true},
                           {17, true, true, 2, true, true}, {40, false, true, 1, true, false},
                           {203, false, true, 3, true, true}, {203, false, false, 0, true, true},
                           {17, false, true, 1, true, true, true}, {203, true, true, 2, true, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << (c.Grid ? " on the grid" : "") << (c.Reversed ? " reversed" : ""));
        const TShapeData d = HandMadeShape(c.Length, c.Marks, c.Drawable, c.Runs, c.Grid, c.Reversed);
        const TShapedText whole(TPackedShapeRef(TPackedShape::Make(d)), 0, Integer(c.Length), 0);
        const TPackedShape& p = whole.Packed();
        EXPECT_EQ(p.Length(), c.Length);
        EXPECT_EQ(p.Compact(), c.Compact);
        EXPECT_EQ(std::u16string_view(d.Text), p.Text());
        for (std::size_t i = 0; i <= c.Length; ++i) {
            ASSERT_EQ(p.Advance(i), d.Advance[i]) << i;
            if (i == c.Length) break;
            ASSERT_EQ(p.Flags(i), d.Flags[i]) << i;
            ASSERT_EQ(p.Left(i), d.Left[i]) << i;
            ASSERT_EQ(p.Right(i), d.Right[i]) << i;
        }
        TShapeData expected = d;
        if (!c.Drawable) expected.Glyphs.clear();
        for (TShapedGlyphs& g : expected.Glyphs)
            for (uint32_t& id : g.Glyphs) id &= 0xFFFF;
        ExpectSameShapeData(whole.Data(), expected);
        // Fitting, from the start and from units further on (tails of the text): the most
        // units whose sums stay within the width, then back to a cluster start.
        for (std::size_t from : {std::size_t(0), std::size_t(3), std::size_t(17), std::size_t(100)}) {
            if (from > c.Length) continue;
            const TShapedText view(TPackedShapeRef(&p), Integer(from), Integer(c.Length - from), 0);
            for (float w : {-1.0f, 0.0f, 2.0f, 3.1f, 9.5f, 40.0f, 123.4f, 1e6f}) {
                Integer want = 0;
                if (view.Length() > 0 && w + 0.001 >= 0) {
                    Integer k = 0;
                    while (k < view.Length() && view.AdvanceBefore(k + 1) <= double(w) + 0.001) ++k;
                    want = view.PrevClusterStart(k);
                }
                EXPECT_EQ(view.FitCount(w), want) << from << " " << w;
            }
        }
    }
}

TEST(PackedShape, RealShapedTextPacksAgainUnchangedAndAWordStaysSmall) {
    const TFont font(u"DejaVu Sans", 13);
    for (const String text : {String(u"office"), String(u"AV To \u05E9\u05DC\u05D5\u05DD cd"),
                              String(u"a\u0301e\u0308 \u0928\u092E\u0938\u094D\u0924\u0947 x\ty"),
                              String(u"The quick brown fox jumps over the lazy dog, again and again and again.")}) {
        const TShapedText s = ShapeText(font, text, false);
        const TShapeData d = s.Data();
        const TShapedText again(TPackedShapeRef(TPackedShape::Make(d)), 0, Integer(d.Text.size()), 0);
        ExpectSameShapeData(again.Data(), d);
        EXPECT_EQ(again.Packed().Bytes(), s.Packed().Bytes());
    }
    // A word: a header of a few dozen bytes, one run of glyphs, and per unit its text, flags,
    // width and glyph id (the compact form: no extents, no glyph positions) and a share of the
    // kept sums.
    const TShapedText word = ShapeText(font, u"shaped", false);
    EXPECT_TRUE(word.Packed().Compact());
    // Words of the other direction in a line keep it compact too.
    EXPECT_TRUE(ShapeText(font, u"AV To \u05E9\u05DC\u05D5\u05DD cd \u05E2\u05D5\u05DC\u05DD", false).Packed().Compact());
    EXPECT_LE(word.Packed().Bytes(), 64u + 24u + 6u * 7u + 16u);
}

// What shaping keeps of real text: neighbouring items drawn in one face (Greek or digits in a
// Latin font, the space after a word of the other direction) are one glyph run, items in
// other faces (a fallback font, emoji) runs of their own; where every glyph stands at its
// cluster's left edge, in either direction, no glyph position is kept (the glyphs read back
// are compared with Qt's in test_harfbuzzShaping); and where moreover every glyph is the one
// its character maps to in its face (no ligature, mark, mirrored or substituted glyph) in text
// of one direction, no glyph id is kept either, and the ids read back are the ones shaped.
TEST(PackedShape, GlyphRunsPerFaceAndGlyphPositionsAndIdsReadBackFromTheText) {
    struct TCase {
        const char* Name;
        const char16_t* Family;
        String Text;
        bool RightToLeft;
        std::size_t Runs;
        bool FromClusters, IdsFromText;
    };
    const TCase cases[] = {
        {"Latin", u"DejaVu Sans", u"plain words", false, 1, true, true},
        {"Latin with kerning", u"DejaVu Sans", u"AVAWAY To", false, 1, true, true},
        {"Greek and digits in a Latin font", u"DejaVu Sans", u"abc \u03B1\u03B2\u03B3 12 def", false, 1, true, true},
        {"an emoji the font has (a surrogate pair)", u"DejaVu Sans", u"ab \U0001F600 cd", false, 1, true, true},
        {"a soft hyphen (shaped as a word joiner)", u"DejaVu Sans", u"ab\u00ADcd", false, 1, true, false},
        {"a Hebrew word in Latin text", u"DejaVu Sans", u"abc \u05E9\u05DC\u05D5\u05DD def", false, 1, true, false},
        {"Hebrew and Latin words alternating", u"DejaVu Sans",
         u"a \u05E9\u05DC\u05D5\u05DD b \u05E2\u05D5\u05DC\u05DD c \u05E9\u05DC\u05D5\u05DD", false, 1, true, false},
        {"a Latin word in a right-to-left line", u"DejaVu Sans", u"\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD", true, 1,
         true, false},
        {"an Arabic word in Latin text", u"DejaVu Sans", u"abc \u0627\u0644\u0639\u0631\u0628\u064A\u0629 def", false, 1,
         true, false},
        {"Hebrew points (marks with offsets)", u"DejaVu Sans", u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD ab", false, 1,
         false, false},
        {"a ligature", u"DejaVu Serif", u"office", false, 1, false, false},
        {"Devanagari in its fallback font", u"DejaVu Sans", u"abc \u0928\u092E\u0938\u094D\u0924\u0947 def", false, 3,
         false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFont font(c.Family, 13);
        const TShapedText s = ShapeText(font, c.Text, c.RightToLeft);
        const TPackedShape& p = s.Packed();
        ASSERT_TRUE(p.Drawable());
        const TShapeData d = s.Data();
        EXPECT_EQ(d.Glyphs.size(), c.Runs);
        for (std::size_t r = 1; r < d.Glyphs.size(); ++r) EXPECT_NE(d.Glyphs[r].Face, d.Glyphs[r - 1].Face) << r;
        EXPECT_EQ(p.GlyphsFromClusters(), c.FromClusters);
        EXPECT_EQ(p.GlyphIdsFromText(), c.IdsFromText);
        if (!c.IdsFromText) continue;
        // The ids read back are the glyphs shaping gave: the same text inside a longer one
        // whose glyph ids are kept (a word of the other direction after it) has them at its
        // start.
        const TShapedText longer = ShapeText(font, c.Text + u" \u05E9\u05DC\u05D5\u05DD", c.RightToLeft);
        const TShapeData ld = longer.Data();
        ASSERT_FALSE(longer.Packed().GlyphIdsFromText());
        std::vector<uint32_t> ours, kept;
        for (const TShapedGlyphs& g : d.Glyphs) ours.insert(ours.end(), g.Glyphs.begin(), g.Glyphs.end());
        for (const TShapedGlyphs& g : ld.Glyphs) kept.insert(kept.end(), g.Glyphs.begin(), g.Glyphs.end());
        ASSERT_GE(kept.size(), ours.size());
        kept.resize(ours.size());
        EXPECT_EQ(ours, kept);
    }
}
