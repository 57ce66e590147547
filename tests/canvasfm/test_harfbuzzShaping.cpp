// Text shaped by the platform's own shaper (HarfBuzz over the fonts Qt chooses): the widths and
// cluster sums of the shaped text are the advances of the glyphs that are drawn, the glyphs and
// their places are those Qt's own layout of the text gives, and the text drawn from them is the
// picture Qt's layout draws. Per script, with fallback fonts for characters the font lacks.
#include <gtest/gtest.h>

#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ShapeDataExpect.h"
#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/GraphicsQt.h"
#include "fmx/ShapingQt.h"
#include "fmx/TextLayout.h"

using namespace fmx;

namespace {

struct TCase {
    const char* Name;
    const char16_t* Family;
    String Text;
    bool RightToLeft;
    bool Fallback;  // some glyphs come from another font than the one asked for
};

const TCase Cases[] = {
    {"Latin with kerning", u"DejaVu Sans", u"AVAWAY To Ty. Wa", false, false},
    {"Latin with ligatures", u"DejaVu Serif", u"office afflux fjord", false, false},
    {"Latin serif", u"Liberation Serif", u"AVAWAY office Tyrol", false, false},
    {"Arabic", u"DejaVu Sans", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0644\u0627 \u0643\u062A\u0627\u0628", true, false},
    {"Arabic in Latin text", u"DejaVu Sans", u"abc \u0627\u0644\u0639\u0631\u0628\u064A\u0629 def", false, false},
    {"Hebrew with points and numbers", u"DejaVu Sans", u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD 12 \u05E2\u05D5\u05DC\u05DD", true, false},
    {"Hebrew in Latin text", u"DejaVu Sans", u"abc \u05E9\u05DC\u05D5\u05DD 12 def", false, false},
    {"Hebrew and Latin words alternating", u"DejaVu Sans",
     u"a \u05E9\u05DC\u05D5\u05DD b \u05E2\u05D5\u05DC\u05DD c \u05E9\u05DC\u05D5\u05DD", false, false},
    {"a Latin word in a right-to-left line", u"DejaVu Sans", u"\u05E9\u05DC\u05D5\u05DD abc \u05E2\u05D5\u05DC\u05DD", true, false},
    // Numbers with separators and terminators (the weak rules of the bidirectional algorithm).
    {"Arabic with numbers, separators and terminators", u"DejaVu Sans",
     u"\u0627\u0644 12.5% \u0661\u0662,\u0663 $3 4+5 1,2 \u0643 7:8", true, false},
    {"Hebrew with numbers, separators and terminators in Latin text", u"DejaVu Sans",
     u"abc \u05D0 1,5 2.5% $3 4+5 #6 \u05D1 6:7 -8", false, false},
    {"numbers in Latin text with a Hebrew word", u"DejaVu Sans", u"12.5% of $3 \u05E9\u05DC\u05D5\u05DD", false, false},
    {"Greek and digits in a Latin font", u"DejaVu Sans", u"abc \u03B1\u03B2\u03B3 12 def", false, false},
    {"Devanagari", u"Lohit Devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F \u0939\u093F\u0928\u094D\u0926\u0940", false, false},
    {"Thai", u"DejaVu Sans", u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E01\u0E33", false, false},
    {"emoji ZWJ sequence", u"DejaVu Sans", u"a\U0001F468\u200D\U0001F469\u200D\U0001F467b \u2764", false, false},
    {"regional-indicator flags", u"DejaVu Sans", u"a\U0001F1FA\U0001F1F8\U0001F1E9\U0001F1EAb", false, false},
    {"Devanagari in a Latin font", u"DejaVu Sans", u"abc \u0928\u092E\u0938\u094D\u0924\u0947 def", false, true},
    {"CJK in a Latin font", u"DejaVu Sans", u"abc \u4E2D\u6587 def", false, false},
    {"vowel signs without a base after a space, in a Latin font", u"DejaVu Sans",
     u"Type, \u093F\u093F\u093F\u093F\u093F\u093F\u093F\u093F office", false, true},
    {"a Latin letter with a Devanagari sign, in a Latin font", u"Liberation Serif", u"ab\u093F\u0902c fi", false, true},
    {"vowel signs after an emoji sequence no font has", u"DejaVu Sans",
     u"a\U0001F468\u200D\U0001F469\u200D\U0001F467\u093F\u093F b", false, true},
    // A mark with nothing but common characters before it starts an item of its own script,
    // which a Latin font does not serve: the whole item, spaces, digits, punctuation and
    // emoji no font has included, is shaped in the script's font.
    {"a vowel sign alone, in a Latin font", u"DejaVu Sans", u"\u093F", false, true},
    {"vowel signs after a space, in a Latin font", u"DejaVu Sans", u" \u093F\u093F", false, true},
    {"vowel signs after digits and a comma, in a Latin font", u"DejaVu Sans", u"1, \u093F x", false, true},
    {"a vowel sign after an emoji with a skin tone, in a Latin font", u"DejaVu Sans",
     u"\U0001F44D\U0001F3FD\u093F", false, true},
    {"a conjunct, emoji and vowel signs, in a Latin font", u"DejaVu Sans",
     u"\u0915\u094D\u0937\U0001F44D\U0001F3FD\u093F\u093F", false, true},
    {"a Devanagari word before punctuation and emoji, in a Latin font", u"DejaVu Sans",
     u"\u0915-\U0001F1E9 \u0915\u094D\u0937 \U0001F44D x", false, true},
    {"a flag before a vowel sign, in a serif font", u"Liberation Serif", u"\U0001F1E9\u093F a", false, true},
};

struct TQtGlyph {
    uint32_t Id;
    float X, Y;
    QString Family;
};

// Qt's own single-line layout of the text, as the text layer laid text out before.
struct TQtLayout {
    QTextLayout Layout;
    TQtLayout(const String& S, const QFont& F, bool Rtl) : Layout(QString::fromStdU16String(S), F) {
        QTextOption opt;
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setUseDesignMetrics(true);
        opt.setTextDirection(Rtl ? Qt::RightToLeft : Qt::LeftToRight);
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        Layout.setTextOption(opt);
        Layout.beginLayout();
        QTextLine line = Layout.createLine();
        line.setLineWidth(65535);
        Layout.endLayout();
    }
    std::vector<TQtGlyph> Glyphs() const {
        std::vector<TQtGlyph> r;
        const float ascent = float(Layout.lineAt(0).ascent());
        for (const QGlyphRun& run : Layout.lineAt(0).glyphRuns()) {
            const QList<quint32> ids = run.glyphIndexes();
            const QList<QPointF> pos = run.positions();
            for (qsizetype k = 0; k < ids.size(); ++k)
                r.push_back({ids[k], float(pos[k].x()), float(pos[k].y()) - ascent, run.rawFont().familyName()});
        }
        return r;
    }
};

std::vector<TQtGlyph> OurGlyphs(const TShapeData& D) {
    std::vector<TQtGlyph> r;
    for (const TShapedGlyphs& g : D.Glyphs)
        for (std::size_t k = 0; k < g.Glyphs.size(); ++k) r.push_back({g.Glyphs[k], g.X[k], g.Y[k], QString()});
    return r;
}

QImage Draw(const std::function<void(QPainter&)>& Paint, int W) {
    QImage img(W, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    Paint(p);
    return img;
}

}  // namespace

TEST(HarfBuzzShaping, WidthsClusterSumsAndDrawnGlyphsAgreeWithQtPerScript) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TFont font(c.Family, 13);
        const TShapedText s = ShapeText(font, c.Text, c.RightToLeft);
        const TShapeData& d = s.Data();
        ASSERT_TRUE(d.Drawable) << "shaped by the platform's shaper";
        ASSERT_FALSE(d.Glyphs.empty());
        // The cluster widths add up to the width.
        EXPECT_NEAR(s.AdvanceBefore(s.Length()), s.Width(), 0.01);
        // The width is Qt's advance of the same text, and the glyphs drawn are Qt's glyphs at
        // Qt's places.
        TQtLayout qt(c.Text, ToQFont(font), c.RightToLeft);
        EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
        const std::vector<TQtGlyph> ours = OurGlyphs(d), theirs = qt.Glyphs();
        ASSERT_EQ(ours.size(), theirs.size());
        // Qt lists its runs in visual order of items, ours too; compare as sets of (id, x).
        auto sorted = [](std::vector<TQtGlyph> v) {
            std::sort(v.begin(), v.end(), [](const TQtGlyph& a, const TQtGlyph& b) {
                return a.X != b.X ? a.X < b.X : a.Id < b.Id;
            });
            return v;
        };
        const auto a = sorted(ours), b = sorted(theirs);
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].Id, b[k].Id) << "glyph " << k;
            EXPECT_NEAR(a[k].X, b[k].X, 0.02) << "glyph " << k;
            EXPECT_NEAR(a[k].Y, b[k].Y, 0.02) << "glyph " << k;
        }
        // Fallback fonts: the glyphs come from more than one face exactly when Qt's do.
        bool qtFallback = false;
        for (const TQtGlyph& g : theirs) qtFallback |= g.Family != theirs[0].Family;
        qtFallback |= !theirs.empty() && theirs[0].Family != QString::fromStdU16String(c.Family);
        EXPECT_EQ(qtFallback, c.Fallback);
        // The drawn glyphs stand inside the measured width.
        for (const TQtGlyph& g : ours) {
            EXPECT_GE(g.X, -2.0f);
            EXPECT_LE(g.X, s.Width() + 0.01f);
        }
        // Drawn from the measured glyphs, the text is the picture Qt's layout draws.
        const int w = int(std::ceil(s.Width())) + 8;
        const QImage mine = Draw(
            [&](QPainter& p) { DrawShapedGlyphs(p, d, ToQFont(font), QPointF(4, 4 + d.Ascent)); }, w);
        const QImage qts = Draw([&](QPainter& p) { qt.Layout.draw(&p, QPointF(4, 4)); }, w);
        int differ = 0;
        for (int y = 0; y < mine.height(); ++y)
            for (int x = 0; x < mine.width(); ++x) differ += mine.pixel(x, y) != qts.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// The fonts Qt falls back to, and the fonts of scripts a font lacks, are asked once per family
// and style and then taken at every other size: at each size and style the glyphs, their places
// and the width are still Qt's own (the sizes after the first use the remembered answers).
TEST(HarfBuzzShaping, FallbackAndScriptFontsAtOtherSizesAndStylesAreQtsOwn) {
    ClearFontCaches();
    const float sizes[] = {13, 9, 21.5f, 7};
    const fmx::TFontStyles styles[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    for (const TCase& c : Cases) {
        for (const fmx::TFontStyles& style : styles)
            for (float size : sizes) {
                SCOPED_TRACE(std::string(c.Name) + " at " + std::to_string(size) + " style " +
                             std::to_string(style.Contains(fsBold)) + std::to_string(style.Contains(fsItalic)));
                TFont font(c.Family, size);
                font.SetStyle(style);
                const TShapedText s = ShapeText(font, c.Text, c.RightToLeft);
                const TShapeData& d = s.Data();
                ASSERT_TRUE(d.Drawable);
                TQtLayout qt(c.Text, ToQFont(font), c.RightToLeft);
                EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
                std::vector<TQtGlyph> a = OurGlyphs(d), b = qt.Glyphs();
                ASSERT_EQ(a.size(), b.size());
                auto byPlace = [](const TQtGlyph& x, const TQtGlyph& y) { return x.X != y.X ? x.X < y.X : x.Id < y.Id; };
                std::sort(a.begin(), a.end(), byPlace);
                std::sort(b.begin(), b.end(), byPlace);
                for (std::size_t k = 0; k < a.size(); ++k) {
                    EXPECT_EQ(a[k].Id, b[k].Id) << "glyph " << k;
                    EXPECT_NEAR(a[k].X, b[k].X, 0.02) << "glyph " << k;
                }
            }
    }
}

// A safe break divides the text into two pieces that, each shaped alone, measure what the
// running sums of the whole text give them (so line pieces between safe breaks are read from the
// sums). Per script of the table above, and in a few cases that must have none or some.
TEST(HarfBuzzShaping, SafeBreaksSplitTheTextIntoPiecesThatMeasureAsInTheWhole) {
    auto check = [](const TFont& Font, const String& Text, bool Rtl) {
        const TShapedText s = ShapeText(Font, Text, Rtl);
        int safe = 0;
        const std::u16string_view t(Text);
        for (Integer k = 1; k < s.Length(); ++k) {
            if (!s.IsSafeEnd(k)) continue;
            EXPECT_TRUE(s.IsClusterStart(k)) << "at " << k;
            // Every piece that ends here and starts at the text's start or a safe break (in a
            // right-to-left paragraph, which has none, at a clean cut after a space between
            // two of its words, where its line pieces start).
            for (Integer j = 0; j < k; ++j) {
                if (j > 0 && !s.IsSafeBreak(j) && !(Rtl && s.IsCleanCut(j))) continue;
                const float piece = ShapeText(Font, t.substr(std::size_t(j), std::size_t(k - j)), Rtl).Width();
                EXPECT_NEAR(piece, s.AdvanceBefore(k) - s.AdvanceBefore(j), 0.001) << j << " to " << k;
            }
            if (!s.IsSafeBreak(k)) continue;
            ++safe;
            const float tail = ShapeText(Font, t.substr(std::size_t(k)), Rtl).Width();
            EXPECT_NEAR(tail, s.AdvanceBefore(s.Length()) - s.AdvanceBefore(k), 0.001) << "from " << k;
        }
        return safe;
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const int safe = check(TFont(c.Family, 13), c.Text, c.RightToLeft);
        if (c.RightToLeft) EXPECT_EQ(safe, 0) << "right-to-left paragraphs have none";
    }
    // Right-to-left paragraphs: a piece may end after each word (Hebrew, Arabic whose last
    // letter joins nothing after it, a Latin word among them), not inside an Arabic word.
    const TFont sans(u"DejaVu Sans", 13);
    const String hebrew = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD abc \u05D0\u05D1 12 \u05D2";
    check(sans, hebrew, true);
    const TShapedText h = ShapeText(sans, hebrew, true);
    for (Integer k : {4, 9, 13, 16}) EXPECT_TRUE(h.IsSafeEnd(k)) << "after the word before " << k;
    const String arabic = u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0643\u062A\u0627\u0628 \u0633\u0644\u0627\u0645";
    check(sans, arabic, true);
    check(sans, arabic, false);
    const TShapedText a = ShapeText(sans, arabic, true);
    EXPECT_TRUE(a.IsSafeEnd(7) && a.IsSafeEnd(12)) << "after each word";
    for (Integer k = 1; k < 7; ++k) EXPECT_FALSE(a.IsSafeEnd(k)) << "inside the joined word at " << k;
    // Plain words: safe between letters and after spaces.
    EXPECT_GT(check(sans, u"plain words in a line", false), 10);
    // A kerned pair ("AV", "To") is not safe inside; ligatures are not taken apart.
    const TShapedText kerned = ShapeText(sans, u"AV To", false);
    EXPECT_FALSE(kerned.IsSafeBreak(1));
    EXPECT_FALSE(kerned.IsSafeBreak(4));
    const TFont serif(u"DejaVu Serif", 13);
    const TShapedText liga = ShapeText(serif, u"office", false);
    EXPECT_FALSE(liga.IsSafeBreak(2)) << "inside the ligature";
    // Before a space, a digit or a right-to-left letter there is none (what follows would
    // itemise differently alone).
    const TShapedText mixed = ShapeText(sans, u"ab 12 \u05E9\u05DC cd", false);
    for (Integer k : {2, 3, 6}) EXPECT_FALSE(mixed.IsSafeBreak(k)) << "at " << k;
    EXPECT_TRUE(mixed.IsSafeBreak(1) || mixed.IsSafeBreak(9)) << "letters do have them";
    check(sans, u"ab 12 \u05E9\u05DC cd", false);
    // Words of many scripts (as documents mix them): a piece may end after each left-to-right
    // word, before the space, the emoji, the Hebrew or the ideographs that follow it.
    const String words = u"with \u05E9\u05DC\u05D5\u05DD and \u6587\u5B57 \u0441\u043B\u043E\u0432\u043E caf\u00E9 "
                         u"\U0001F600 AVAWAY. office";
    check(sans, words, false);
    check(serif, words, false);
    const TShapedText mixedWords = ShapeText(sans, words, false);
    for (Integer k : {4, 13, 16, 22, 27})
        EXPECT_TRUE(mixedWords.IsSafeEnd(k)) << "after the word before " << k;
}

TEST(HarfBuzzShaping, FallbackRunTakesTheFontQtFallsBackToAndItsHeight) {
    const TFont font(u"DejaVu Sans", 13);
    const String text = u"abc \u0928\u092E\u0938\u094D\u0924\u0947 def";
    const TShapedText s = ShapeText(font, text, false);
    ASSERT_TRUE(s.Data().Drawable);
    // Latin, Devanagari in the fallback font, Latin: three runs in visual order.
    // Latin, the Devanagari word in the fallback font with the space after it (one run: its
    // letters share the face), the Latin word.
    const TShapeData d = s.Data();
    const auto& runs = d.Glyphs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NE(runs[0].Face, runs[1].Face);
    EXPECT_EQ(runs[0].Face, runs[2].Face);
    EXPECT_EQ(runs[1].Glyphs.size(), 6u);
    // The line is as tall as the tallest font on it, as Qt's line is.
    TQtLayout qt(text, ToQFont(font), false);
    EXPECT_NEAR(s.Height(), qt.Layout.lineAt(0).ascent() + qt.Layout.lineAt(0).descent(), 0.02);
    EXPECT_NEAR(s.Ascent(), qt.Layout.lineAt(0).ascent(), 0.02);
}

// Fonts for characters a font lacks, and for scripts it does not serve, are found from the
// fonts' coverage (fontconfig's sorted families and character sets, the faces' character maps
// and layout tables) as Qt's font database finds them: per family (names fontconfig
// substitutes among them) and style, a character laid out alone, and a character followed by a
// space (the face its script's items start from), take their glyphs from the fonts Qt's own
// layout takes them from.
TEST(HarfBuzzShaping, FontsFoundFromCoverageAreTheFontsQtTakes) {
    ClearFontCaches();
    const char16_t* families[] = {u"Arial",       u"Times New Roman", u"Courier New",     u"DejaVu Sans",
                                  u"DejaVu Serif", u"Liberation Mono", u"Lohit Devanagari", u"DejaVu Sans Mono"};
    const fmx::TFontStyles styles[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    // Hebrew, Greek, Cyrillic, a CJK ideograph no font has, Arabic, Devanagari, Thai, an emoji,
    // Georgian, Armenian, a snowman, a check mark, the rupee sign, a Devanagari vowel sign.
    const char32_t chars[] = {0x5D0, 0x3B1, 0x441, 0x6587, 0x628, 0x915, 0xE01, 0x1F600,
                              0x10D0, 0x531, 0x2603, 0x2713, 0x20B9, 0x93F};
    auto faceName = [](const QRawFont& Raw) { return Raw.familyName() + u'/' + Raw.styleName(); };
    for (const char16_t* family : families)
        for (const fmx::TFontStyles& style : styles)
            for (const char32_t c : chars)
                for (const bool space : {false, true}) {
                    String text = QString::fromUcs4(&c, 1).toStdU16String();
                    if (space) text += u' ';
                    SCOPED_TRACE(QString::fromStdU16String(family).toStdString() + " style " +
                                 std::to_string(style.Contains(fsBold)) + std::to_string(style.Contains(fsItalic)) +
                                 " U+" + QString::number(uint(c), 16).toStdString() + (space ? " and a space" : ""));
                    TFont font(family, 15);
                    font.SetStyle(style);
                    const TShapedText s = ShapeText(font, text, false);
                    const TShapeData& d = s.Data();
                    ASSERT_TRUE(d.Drawable);
                    std::vector<std::pair<float, QString>> ours, theirs;
                    for (const TShapedGlyphs& g : d.Glyphs)
                        for (std::size_t k = 0; k < g.Glyphs.size(); ++k)
                            ours.emplace_back(g.X[k], faceName(FaceRawFont(*g.Face)));
                    TQtLayout qt(text, ToQFont(font), false);
                    for (const QGlyphRun& run : qt.Layout.lineAt(0).glyphRuns())
                        for (const QPointF& p : run.positions()) theirs.emplace_back(float(p.x()), faceName(run.rawFont()));
                    std::sort(ours.begin(), ours.end());
                    std::sort(theirs.begin(), theirs.end());
                    ASSERT_EQ(ours.size(), theirs.size());
                    for (std::size_t k = 0; k < ours.size(); ++k) {
                        EXPECT_EQ(ours[k].second.toStdString(), theirs[k].second.toStdString()) << "glyph " << k;
                        EXPECT_NEAR(ours[k].first, theirs[k].first, 0.02) << "glyph " << k;
                    }
                    EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
                }
}

// The font a character falls back to is that character's, whatever grapheme it was first met
// in: flags first met with vowel signs after them (which Qt draws in another font) measure as
// Qt measures them alone afterwards.
TEST(HarfBuzzShaping, FallbackFontOfACharacterDoesNotDependOnWhereItWasFirstMet) {
    ClearFontCaches();
    const TFont font(u"DejaVu Sans", 11);
    const String first = u"x\U0001F1FA\U0001F1F8\u093F\u093F\u093F y";
    const String later = u"office \U0001F1FA\U0001F1F8 z";
    for (const String& text : {first, later}) {
        const TShapedText s = ShapeText(font, text, false);
        TQtLayout qt(text, ToQFont(font), false);
        EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
    }
}

TEST(HarfBuzzShaping, TextWithTabsIsDrawnFromItsSegmentsGlyphs) {
    const TFont font(u"DejaVu Sans", 13);
    // The last three: marks the font lacks after a tab and a space (measured in the font Qt
    // falls back to for them, in each segment as in the whole), and vowel signs that start a
    // segment, after a flag or after emoji (shaped in the font of their script's item).
    for (const String& text : {String(u"ab\tcd\tAVA"), String(u"\tx"),
                               String(u"fi\tType, \u093F\u093F\u093F\u093F\u093F\u093F\tAV"),
                               String(u"fi\t \u093F\u093F\U0001F1E9a\u093F\u093F\tWo."),
                               String(u"AV\t\u0915\u094D\u0937\U0001F44D\U0001F3FD\u093F office \u093F\tType")}) {
        const TShapedText s = ShapeText(font, text, false);
        EXPECT_TRUE(s.Data().Drawable);
        TQtLayout qt(text, ToQFont(font), false);
        EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
        const std::vector<TQtGlyph> theirs = qt.Glyphs();
        std::vector<TQtGlyph> ours = OurGlyphs(s.Data());
        // Neither draws a glyph for a tab.
        EXPECT_EQ(ours.size(), theirs.size());
    }
}

// Segments between tabs that hold a direction control are laid out by Qt alone, which takes no
// script from the text around them: where the whole text gives their characters other scripts
// (a vowel sign after an isolate continues the Latin before the tab; common characters before
// the first tab take the script after it), the text measures as Qt lays it out whole; so do
// the pieces of long text that Qt lays out.
TEST(HarfBuzzShaping, TabSegmentsWithDirectionControlsTakeTheirScriptsFromTheWholeText) {
    const struct {
        const char16_t* Family;
        String Text;
    } cases[] = {
        {u"DejaVu Sans", u"fi\t\u2066\u093F"},
        {u"DejaVu Sans", u"fi\t\u2066\u2066\u2066\u093F\u093F\u093F Wo.\tAV\toffice"},
        {u"Liberation Serif", u"Type, \t\u2066\u093F\u2069\tAV\t\u202A\u093F\u093F\u202C x"},
        {u"DejaVu Sans", u"\u2066 12\u2069\t\u0915\u094D\u0937 x\tAV"},
        {u"DejaVu Sans", u"\u0915\u094D\u0937\t\u2066\u093F 1\tWo."},
        // Long text with a direction control is laid out by Qt in pieces cut after spaces: not
        // before a vowel sign that continues the Latin before the space, nor after digits whose
        // script comes from the Devanagari after them.
        {u"DejaVu Sans", [] {
             String t;
             for (int k = 0; k < 35; ++k) t += u"office ";
             return t + u"\u2066a\u2069aaaaaaa \u093F\u093F office office";
         }()},
        {u"DejaVu Sans", [] {
             String t = u"\u2066";
             for (int k = 0; k < 140; ++k) t += u"12 ";
             return t + u"\u2069\u0928\u092E\u0938\u094D\u0924\u0947 x";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.Text).toUtf8().toHex(' ').toStdString());
        const TFont font(c.Family, 11);
        const TShapedText s = ShapeText(font, c.Text, false);
        TQtLayout qt(c.Text, ToQFont(font), false);
        EXPECT_NEAR(s.Width(), qt.Layout.lineAt(0).horizontalAdvance(), 0.02);
        EXPECT_NEAR(s.Width(), ShapeTextInOnePiece(font, c.Text, false).Width(), 0.01);
        EXPECT_NEAR(s.AdvanceBefore(s.Length()), s.Width(), 0.01);
    }
}

// A paragraph of mixed scripts drawn by the text layout (the shaped glyphs) and by Qt's own
// layout of the same text (how the text layer drew before it shaped by itself): the same
// picture. Written to build/canvasfm/ for a look.
TEST(HarfBuzzShaping, MixedScriptParagraphDrawsAsQtsLayoutDid) {
    const String text = u"Office AVA \u05E9\u05DC\u05D5\u05DD 42 \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
                        u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0E20\u0E32\u0E29\u0E32 a\U0001F1FA\U0001F1F8 \u4E2D z\u0301";
    const TFont font(u"DejaVu Sans", 16);
    TTextLayout layout;
    layout.SetFont(font);
    layout.SetText(text);
    layout.SetTopLeft({6, 6});
    const int w = int(std::ceil(layout.TextWidth())) + 12;
    QImage after(w, 36, QImage::Format_ARGB32_Premultiplied), before(w, 36, QImage::Format_ARGB32_Premultiplied);
    after.fill(Qt::white);
    before.fill(Qt::white);
    {
        TCanvas canvas(&after, ckImage);
        ASSERT_TRUE(canvas.BeginScene());
        layout.RenderLayout(&canvas);
        canvas.EndScene();
    }
    {
        QPainter p(&before);
        p.setPen(Qt::black);
        TQtLayout qt(text, ToQFont(font), false);
        qt.Layout.draw(&p, QPointF(6, 6));
    }
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm");
    QDir().mkpath(dir);
    before.save(dir + "/mixed_scripts_before.png");
    after.save(dir + "/mixed_scripts_after.png");
    int differ = 0, ink = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            differ += after.pixel(x, y) != before.pixel(x, y);
            ink += qGray(after.pixel(x, y)) < 128;
        }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(differ, 0);
}

// Where a font's space takes part in nothing but pair kerning (or in nothing at all), the words
// of a text are shaped one by one and kept per thread: every text below, in every font, shapes
// to exactly what shaping it whole gives (glyphs, places, cluster extents, flags and widths),
// both when its words are shaped afresh and when they come from the words kept, whatever texts
// the words were met in before. The fonts are of every kind the system has: spaces in no
// lookup (DejaVu), spaces in kerning pairs (Liberation Sans and Serif: "A T", "T A"), fonts
// with ligatures and fonts of other scripts.
TEST(HarfBuzzShaping, WordsShapedAloneGiveWhatTheWholeTextGives) {
    struct TText {
        const char* Name;
        String Text;
        bool RightToLeft;
    };
    const TText texts[] = {
        {"kerning pairs around spaces", u"AVAWAY To Ty. Wa A T Y V W L T, Y. A\u2019 \u201CA\u201D", false},
        {"the same words elsewhere", u"T A Y A To AVAWAY Wa Ty. V A", false},
        {"ligatures at the edges of words", u"office afflux fjord fi fl ffi ff official", false},
        {"double and triple spaces", u"A  T   Y  a  fi   office", false},
        {"spaces at both ends", u"  AVA To  ", false},
        {"spaces only", u"   ", false},
        {"a space only", u" ", false},
        {"a word only", u"AVAWAY", false},
        {"non-breaking spaces", u"A\u00A0T Y\u00A0A To\u00A0Ty \u00A0A", false},
        {"a soft hyphen", u"Ta\u00ADble AV\u00ADA To", false},
        {"digits and punctuation", u"1 2 3 A1 T1 (A) [T] \"A\" 'Y' A. T, Y; V: W! 7/8 1\u20442", false},
        {"Greek and Cyrillic", u"\u0391\u0392 \u03A4\u03A5 \u03B1\u03B2\u03B3 \u0441\u043B\u043E\u0432\u043E \u0422\u0410 \u0413\u0410", false},
        {"combining marks after spaces", u"a \u0301b e\u0301 A \u0308T \u0301 x", false},
        {"precomposed letters", u"caf\u00E9 na\u00EFve \u00C0 \u00C5T \u0176A", false},
        {"Arabic", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 \u0644\u0627 \u0643\u062A\u0627\u0628", true},
        {"Arabic between Latin words", u"To \u0627\u0644\u0639\u0631\u0628\u064A\u0629 AV \u0644\u0627 Ty", false},
        {"Hebrew with Latin words", u"\u05E9\u05DC\u05D5\u05DD AVA To Ty \u05E2\u05D5\u05DC\u05DD 12", true},
        {"Hebrew words", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD  \u05E9\u05DC\u05D5\u05DD   \u05D0", true},
        {"Hebrew words with spaces at both ends", u"  \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD  ", true},
        {"Hebrew words in a left-to-right line", u"To \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D0 AV", false},
        {"Hebrew words with punctuation and brackets",
         u"(\u05E9\u05DC\u05D5\u05DD) \u05E2\u05D5\u05DC\u05DD, [\u05E9\u05DC\u05D5\u05DD]. \u00AB\u05D0\u00BB \u05D1!", true},
        {"Hebrew words with points", u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD \u05E9\u05DC\u05D5\u05DD", true},
        {"Hebrew words with an emoji, CJK and Cyrillic",
         u"\u05E9\u05DC\u05D5\u05DD \U0001F600 \u05E2\u05D5\u05DC\u05DD \u6587\u5B57 \u05D0 \u0441\u043B\u043E\u0432\u043E", true},
        {"Hebrew words with a soft hyphen", u"\u05E9\u05DC\u00AD\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true},
        // The same bracket after a Hebrew word in either direction (mirrored right to left).
        {"a bracket after Hebrew, left to right", u"\u05E9\u05DC\u05D5\u05DD (x", false},
        {"a bracket after Hebrew, right to left", u"\u05E9\u05DC\u05D5\u05DD (", true},
        {"Devanagari", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F AV", false},
        {"Thai", u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E01\u0E33 To", false},
        {"emoji", u"A \U0001F600 T \U0001F468\u200D\U0001F469 Y \u2764 V", false},
        {"emoji words", u"\U0001F600\U0001F600 \U0001F44D x\U0001F600y \U0001F600 \U0001F44D\U0001F3FD \u2764\uFE0F", false},
        {"CJK words", u"\u6587\u5B57 \u4E2D\u6587 \u6587\u5B57\u3002 \u4E2D", false},
        {"CJK between words", u"To \u6587\u5B57 AV \u4E2D\u6587 Ty", false},
        {"a tab", u"AV\tTo Ty\tA T", false},
        {"joiners and invisible characters", u"A\u200DT Y\u200CA f\u200Di \u200BT A\u2060V", false},
        {"a long run of words", u"the document engine paragraph style of and text in a layout page line break "
                                u"with several words To AVAWAY Ty. Wa the document engine paragraph", false},
    };
    const char16_t* families[] = {u"DejaVu Sans", u"DejaVu Serif", u"Liberation Sans", u"Liberation Serif",
                                  u"Liberation Mono", u"Nimbus Roman", u"C059", u"URW Bookman", u"Lohit Devanagari"};
    for (const float size : {13.0f, 9.5f, 37.0f}) {
        // Whole, every text in every font.
        SetShapeWordsAlone(false);
        ClearShapedTextCache();
        std::vector<TShapeData> whole;
        for (const char16_t* family : families)
            for (const TText& t : texts) whole.push_back(ShapeText(TFont(family, size), t.Text, t.RightToLeft).Data());
        // Word by word: first with no word kept, then with all of them kept (the words of
        // each text met in all the texts before it).
        SetShapeWordsAlone(true);
        for (const bool kept : {false, true}) {
            std::size_t k = 0;
            for (const char16_t* family : families)
                for (const TText& t : texts) {
                    SCOPED_TRACE(QString::fromStdU16String(family).toStdString() + " " + std::to_string(size) + ": " +
                                 t.Name + (kept ? ", words kept" : ", words afresh"));
                    ClearShapedTextCache();
                    if (!kept) ClearShapedWords();
                    ExpectSameShapeData(ShapeText(TFont(family, size), t.Text, t.RightToLeft).Data(), whole[k++]);
                }
        }
    }
}

// The cluster starts of shaped text are the grapheme boundaries Qt finds, for texts whose
// characters each make a grapheme (read without asking Qt) and for texts beside them where
// they do not (combining marks, joiners, skin tones, flags, Hangul, a carriage return).
TEST(HarfBuzzShaping, ClusterStartsAreQtsGraphemeBoundaries) {
    const String texts[] = {
        u"plain text, 12 (3)",
        u"caf\u00E9 \u03B1\u03B2\u03B3 \u0441\u043B\u043E\u0432\u043E \u05E9\u05DC\u05D5\u05DD",
        u"\u201Cquoted\u201D \u2014 dash\u2026 \u2030 \u2060x",
        u"\u6587\u5B57 \u4E2D\u6587",
        u"a\U0001F600b\U0001F600\U0001F600 \U0001F3FA\U0001F44D",
        u"\U0001F44D\U0001F3FD skin tone",
        u"\U0001F468\u200D\U0001F469 joined",
        u"\U0001F1FA\U0001F1F8\U0001F1E9\U0001F1EA flags",
        u"e\u0301 a\u0308 \u0441\u0483",
        u"\u05E9\u05B8\u05C1 points",
        u"\u1100\u1161\u11A8 \uAC00 Hangul",
        u"line\r\nfeed",
        u"\u0928\u092E\u0938\u094D\u0924\u0947",
        u"x\uFE0F \u2764\uFE0F",
    };
    for (const String& t : texts) {
        SCOPED_TRACE(QString::fromStdU16String(t).toStdString());
        const TShapeData d = ShapeText(TFont(u"DejaVu Sans", 13), t, false).Data();
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, reinterpret_cast<const QChar*>(t.data()), qsizetype(t.size()));
        std::vector<uint8_t> qt(t.size(), 0), ours(t.size(), 0);
        for (qsizetype p = 0; p >= 0 && p < qsizetype(t.size()); p = f.toNextBoundary()) qt[std::size_t(p)] = 1;
        for (std::size_t i = 0; i < t.size(); ++i) ours[i] = (d.Flags[i] & TShapeData::ClusterStart) != 0;
        EXPECT_EQ(ours, qt);
    }
}
