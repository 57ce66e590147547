// The advances the shaping faces give every glyph of an outline font: the font's own advances
// (its hmtx table, read here byte by byte) scaled as Qt's font engine scales them at design
// metrics, for every glyph of the font and at every size, small, fractional and large; and
// the same as Qt's own advances for the glyphs of a text.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "fmx/Font.h"
#include "fmx/FontQt.h"
#include "fmx/ShapingQt.h"

using namespace fmx;

namespace {

struct TAdvanceFont {
    const char16_t* Family;
    TFontStyles Style;
    const char16_t* Text;  // of the font's script
};

const char16_t LatinSample[] = u"Wavy office, 0123 AVAWAY m.";
const TAdvanceFont AdvanceFonts[] = {
    {u"DejaVu Sans", {}, LatinSample},
    {u"DejaVu Sans", TFontStyles{fsBold}, LatinSample},
    {u"Liberation Serif", {}, LatinSample},
    {u"Liberation Serif", TFontStyles{fsItalic}, LatinSample},
    {u"Lohit Devanagari", {}, u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937 1,2"},
};

// The raw font of Family at Size px as the text layer makes it (in whole pixels), set to the
// fraction of a pixel it asks for.
QRawFont RawFontOf(const char16_t* Family, double Size, TFontStyles Style = {}) {
    QRawFont raw = QRawFont::fromFont(ToQFont(TFont(Family, float(Size), Style)));
    if (raw.pixelSize() != Size) raw.setPixelSize(Size);
    return raw;
}

const double AdvanceSizes[] = {7, 13.33, 16, 37.5, 300};

unsigned BigEndian16(const QByteArray& Table, int At) {
    return (unsigned(uint8_t(Table[At])) << 8) | uint8_t(Table[At + 1]);
}

// The advance of every glyph in font units, from the font's hhea and hmtx tables (glyphs after
// the last long metric take its advance).
std::vector<int64_t> HmtxAdvances(const QRawFont& Raw) {
    const QByteArray hhea = Raw.fontTable("hhea"), hmtx = Raw.fontTable("hmtx"), maxp = Raw.fontTable("maxp");
    if (hhea.size() < 36 || maxp.size() < 6) return {};
    const unsigned metrics = BigEndian16(hhea, 34), glyphs = BigEndian16(maxp, 4);
    if (metrics == 0 || hmtx.size() < int(metrics * 4)) return {};
    std::vector<int64_t> r(glyphs);
    for (unsigned g = 0; g < glyphs; ++g) r[g] = BigEndian16(hmtx, int(std::min(g, metrics - 1) * 4));
    return r;
}

// Qt's font engine's advance at design metrics: U units times the 16.16 scale of the pixel
// size in 1/64 px over the units per em, rounded to 16.16 px and cut to 1/64 px.
int32_t EngineAdvance(int64_t U, double PixelSize, int64_t Upem) {
    const int64_t scale = ((std::llround(PixelSize * 64) << 16) + Upem / 2) / Upem;
    return int32_t(((U * scale + 32) / 64) >> 10);
}

}  // namespace

TEST(ShapingAdvances, EveryGlyphIsTheFontsUnitAdvanceScaledAsQtsEngineScalesIt) {
    for (const TAdvanceFont& font : AdvanceFonts)
        for (const double size : AdvanceSizes) {
            const QString family = QString::fromStdU16String(font.Family);
            SCOPED_TRACE(testing::Message() << family.toStdString() << (font.Style.Contains(fsBold) ? " bold" : "")
                                            << (font.Style.Contains(fsItalic) ? " italic" : "") << " at " << size << " px");
            const QRawFont raw = RawFontOf(font.Family, size, font.Style);
            ASSERT_EQ(raw.familyName(), family);
            ASSERT_NEAR(raw.pixelSize(), size, 0.01);
            const double px = raw.pixelSize();
            const std::vector<int64_t> units = HmtxAdvances(raw);
            ASSERT_GT(units.size(), 100u);
            const std::vector<int32_t> ours = ShapingAdvances(raw);
            ASSERT_EQ(ours.size(), units.size());
            const int64_t upem = int64_t(raw.unitsPerEm());
            int differing = 0;
            for (std::size_t g = 0; g < units.size(); ++g)
                if (ours[g] != EngineAdvance(units[g], px, upem) && ++differing <= 5)
                    ADD_FAILURE() << "glyph " << g << ": " << ours[g] << " instead of " << EngineAdvance(units[g], px, upem);
            EXPECT_EQ(differing, 0);
            // And Qt's own advances for the glyphs of a text of the font's script.
            const QList<quint32> ids = raw.glyphIndexesForString(QString::fromStdU16String(font.Text));
            const QList<QPointF> qt = raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
            ASSERT_EQ(qt.size(), ids.size());
            for (qsizetype k = 0; k < ids.size(); ++k) EXPECT_EQ(ours[ids[k]], std::llround(qt[k].x() * 64)) << "glyph " << ids[k];
        }
}

// Faces of one font file at many sizes share its unit advances: each size keeps its own
// scale, and a face made later does not change the advances of one made before.
TEST(ShapingAdvances, FacesOfOneFontAtManySizesKeepTheirOwnAdvances) {
    std::vector<std::vector<int32_t>> first;
    const double sizes[] = {9, 9.5, 10, 150, 9};
    for (const double size : sizes) first.push_back(ShapingAdvances(RawFontOf(u"DejaVu Sans", size)));
    for (std::size_t k = 0; k < std::size(sizes); ++k)
        EXPECT_EQ(ShapingAdvances(RawFontOf(u"DejaVu Sans", sizes[k])), first[k]) << sizes[k] << " px";
    EXPECT_EQ(first[0], first[4]);
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}
