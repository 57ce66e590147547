// One cluster model for measuring: per-character advances add up to the width of the text,
// coordinates run monotonically in each direction run, caret positions sit where the shaped
// text puts its cursor, whatever the script; text shaped in pieces or taken from a paragraph's
// tail measures as text shaped whole; the shaped-text cache is bounded and least recently used.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/LruCache.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVGrInFM.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"

using namespace fmx;

namespace {

struct TScene {
    QImage Image{4, 4, QImage::Format_ARGB32_Premultiplied};
    TCanvas Canvas{&Image, ckImage};
    TRVFMXGraphicInterface GI;
    std::unique_ptr<TRVFMXCanvas> RV;
    explicit TScene(bool Rtl, const String& Family = u"DejaVu Sans", float Size = 13) {
        Canvas.Font() = TFont(Family, Size);
        RV = GI.InitDrawing(&Canvas, true);
        if (Rtl) RV->SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    }
    ~TScene() { GI.DoneDrawing(RV, true); }
    TRVCoord Width(const String& S) {
        TRVTextDrawInfo info;
        return GI.TextSizeBasic(RV.get(), S.c_str(), Integer(S.size()), true, info).cx;
    }
};

// A fresh single-line Qt layout of S, as the text is drawn.
struct TQtLine {
    QTextLayout Layout;
    QTextLine Line;
    TQtLine(const String& S, const TFont& F, bool Rtl) : Layout(QString::fromStdU16String(S), ToQFont(F)) {
        QTextOption opt;
        opt.setWrapMode(QTextOption::NoWrap);
        opt.setUseDesignMetrics(true);
        opt.setTextDirection(Rtl ? Qt::RightToLeft : Qt::LeftToRight);
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        Layout.setTextOption(opt);
        Layout.beginLayout();
        Line = Layout.createLine();
        Line.setLineWidth(65535);
        Layout.endLayout();
    }
    float X(Integer Pos, QTextLine::Edge Edge = QTextLine::Leading) {
        int p = Pos;
        return float(Line.cursorToX(&p, Edge));
    }
};

struct TScriptCase {
    const char* Name;
    String Text;
};

const TScriptCase ScriptCases[] = {
    {"Latin with combining marks", u"ae\u0301o\u0308\u0323 x"},
    {"regional-indicator flag", u"a\U0001F1FA\U0001F1F8b"},
    {"Devanagari conjunct", u"\u0915\u094D\u0937"},
    {"Devanagari words", u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F"},
    {"Hangul jamo L+V+T", u"\u1100\u1161\u11A8\u1102\u1162"},
    {"ZWJ family emoji", u"a\U0001F468\u200D\U0001F469\u200D\U0001F467b"},
    {"Arabic with Latin", u"abc \u0627\u0644\u0639\u0631\u0628\u064A\u0629 def"},
    {"Hebrew with Latin", u"abc \u05E9\u05DC\u05D5\u05DD 12 def"},
    {"soft hyphen", u"hy\u00ADphen\u00AD"},
};

}  // namespace

TEST(MeasuringClusters, AdvancesAddUpCoordinatesRunMonotonicallyCaretsSitOnCursorPositions) {
    for (bool rtl : {false, true}) {
        for (const TScriptCase& c : ScriptCases) {
            SCOPED_TRACE(testing::Message() << c.Name << (rtl ? " right-to-left reading" : ""));
            TScene sc(rtl);
            const String& s = c.Text;
            const Integer n = Integer(s.size());
            auto d = sc.GI.GetGlyphDX(sc.RV.get(), s.c_str(), n, 0, 0, true, false, true, true, -1, -1);
            ASSERT_EQ(Integer(d->PDX.size()), n);
            // The sum of the advances is the width of the whole text.
            double sum = 0;
            for (TRVCoord x : d->PDX) sum += x;
            EXPECT_NEAR(sum, sc.Width(s), 0.01);
            // Caret stops of the engine and clusters of the shaper.
            TQtLine qt(s, sc.Canvas.Font(), rtl);
            std::vector<Word> classes(std::size_t(n), 0);
            RVGetCharBiDiClasses(s, std::span<Word>(classes));
            std::vector<TRVCoord> cp(std::size_t(n) + 1);
            ASSERT_TRUE(sc.GI.GetCaretPositions(sc.RV.get(), s.c_str(), n, 0, 0, true, false, cp.data(), -1, -1));
            Integer prev = -1;
            for (Integer p = 0; p < n;) {
                const Integer next = Integer(RVSkipToNextCharW(s.c_str() + p) - s.c_str());
                ASSERT_GT(next, p);
                EXPECT_LE(d->PXL[p], d->PXR[p] + 0.001f);
                if (!qt.Layout.isValidCursorPosition(p)) {
                    // A stop inside a cluster of the shaper: no advance, both edges at the
                    // cluster's right edge.
                    EXPECT_EQ(d->PDX[p], 0) << "unit " << p;
                    EXPECT_EQ(d->PXL[p], d->PXR[p]) << "unit " << p;
                }
                for (Integer k = p + 1; k < next; ++k) {
                    EXPECT_EQ(d->PDX[k], 0);
                    EXPECT_EQ(d->PXL[k], d->PXR[p]);
                    EXPECT_EQ(d->PXR[k], d->PXR[p]);
                }
                // In a run of one direction, coordinates go the run's way.
                if (prev >= 0 && classes[std::size_t(prev)] == classes[std::size_t(p)] && d->PDX[p] > 0) {
                    if (classes[std::size_t(p)] == 1) {
                        EXPECT_GE(d->PXL[p], d->PXR[prev] - 0.01f) << "unit " << p;
                    } else if (classes[std::size_t(p)] == 2) {
                        EXPECT_LE(d->PXR[p], d->PXL[prev] + 0.01f) << "unit " << p;
                    }
                }
                // After a strong character that ends a cluster of the shaper, the caret is at
                // the trailing edge Qt gives that cluster.
                // (Inside a direction run: at its ends Qt's edges are the run's ends.)
                const bool inRun = prev >= 0 && next < n && classes[std::size_t(prev)] == classes[std::size_t(p)] &&
                                   classes[std::size_t(next)] == classes[std::size_t(p)];
                if (inRun && qt.Layout.isValidCursorPosition(next) && qt.Layout.isValidCursorPosition(p) &&
                    classes[std::size_t(p)] != 0) {
                    Integer start = p;
                    EXPECT_NEAR(cp[std::size_t(next)], qt.X(start, QTextLine::Trailing), 0.01) << "position " << next;
                }
                prev = p;
                p = next;
            }
        }
    }
}

TEST(MeasuringClusters, AFlagIsOneClusterOfTwoCaretStops) {
    // "a", the flag of two regional indicators (two surrogate pairs, two caret stops), "b":
    // the first stop of the flag carries its whole advance.
    TScene sc(false);
    const String s = u"a\U0001F1FA\U0001F1F8b";
    auto d = sc.GI.GetGlyphDX(sc.RV.get(), s.c_str(), 6, 0, 0, false, false, true, true, -1, -1);
    EXPECT_GT(d->PDX[1], 5);
    EXPECT_EQ(d->PDX[3], 0);
    EXPECT_EQ(d->PXL[3], d->PXR[1]);
    EXPECT_NEAR(d->PDX[0] + d->PDX[1] + d->PDX[5], sc.Width(s), 0.01);
}

TEST(MeasuringClusters, TextShapedInPiecesMeasuresAsShapedWhole) {
    // Long runs are shaped in pieces cut after spaces, each with a unit of context on both
    // sides; Liberation fonts adjust pairs with a space, so a cut without context would move
    // what follows.
    String latin;
    for (int i = 0; latin.size() < 700; ++i) latin += (i % 3 ? u"AVATAR Ty, " : u"office fly T. Wave ");
    const String mixed = latin.substr(0, 300) + u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD " + latin.substr(300);
    String hebrew;
    while (hebrew.size() < 400) hebrew += u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, ";
    struct TCase {
        String Text;
        bool Rtl;
        bool Mixed;
    } cases[] = {{latin, false, false}, {mixed, false, true}, {hebrew, true, false}, {latin, true, true}};
    for (const String family : {u"Liberation Sans", u"Liberation Serif", u"DejaVu Sans"}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << rtl::ToUTF8(family) << " rtl " << c.Rtl << " length " << c.Text.size());
            const TFont font(family, 13);
            ClearFontCaches();
            const TShapedText sh = ShapeText(font, c.Text, c.Rtl);
            TQtLine qt(c.Text, font, c.Rtl);
            // Where a run of the other direction begins or ends, Qt's two cursor edges of a
            // character are not its extent, and the extents taken instead may differ from Qt's
            // own advance by a glyph's share; such text is compared by its width, roughly.
            if (c.Mixed) {
                EXPECT_NEAR(sh.Width(), qt.Line.horizontalAdvance(), 5);
                continue;
            }
            EXPECT_NEAR(sh.Width(), qt.Line.horizontalAdvance(), 0.01);
            for (Integer i = 0; i < sh.Length(); ++i) {
                ASSERT_EQ(sh.IsClusterStart(i), qt.Layout.isValidCursorPosition(i)) << i;
                if (!sh.IsClusterStart(i)) continue;
                // In text of one direction a cluster reaches from its caret position to the
                // next one (a ligature's share included).
                Integer next = i + 1;
                while (next < sh.Length() && !qt.Layout.isValidCursorPosition(next)) ++next;
                const float a = qt.X(i), b = qt.X(next);
                ASSERT_NEAR(sh.ClusterLeft(i), std::min(a, b), 0.01) << i;
                ASSERT_NEAR(sh.ClusterRight(i), std::max(a, b), 0.01) << i;
            }
        }
    }
}

TEST(MeasuringClusters, TheRestOfAParagraphIsTakenFromTheParagraph) {
    String para;
    while (para.size() < 300) para += u"Yes, AVATAR Type Wave. ";
    const TFont font(u"Liberation Sans", 14);
    for (bool rtl : {false, true}) {
        const String text = rtl ? String(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ").append(40, u'\u05D0') + u" \u05D1\u05D2 \u05D3\u05D4 \u05D5\u05D6 \u05D7\u05D8" : para;
        for (std::size_t cut : {std::size_t(5), std::size_t(10), text.size() / 2, text.size() - 3}) {
            SCOPED_TRACE(testing::Message() << "rtl " << rtl << " cut " << cut);
            ClearFontCaches();
            ShapeText(font, text, rtl);
            const String tail = text.substr(cut);
            const uint64_t tailHits = ShapeCacheStats().TailHits;
            const TShapedText fromParagraph = ShapeText(font, tail, rtl);
            // Left-to-right text without right-to-left letters can be cut after any space;
            // otherwise the space must stand between letters of the reading direction.
            const bool clean = text[cut - 1] == u' ' && (!rtl || (QChar(text[cut - 2]).isLetter() && QChar(text[cut]).isLetter()));
            EXPECT_EQ(ShapeCacheStats().TailHits, tailHits + (clean ? 1 : 0));
            ClearFontCaches();
            const TShapedText fresh = ShapeText(font, tail, rtl);
            ASSERT_EQ(fromParagraph.Length(), fresh.Length());
            EXPECT_NEAR(fromParagraph.Width(), fresh.Width(), 0.01);
            for (Integer i = 0; i < fresh.Length(); ++i) {
                ASSERT_EQ(fromParagraph.IsClusterStart(i), fresh.IsClusterStart(i));
                ASSERT_NEAR(fromParagraph.ClusterLeft(i), fresh.ClusterLeft(i), 0.01) << i;
                ASSERT_NEAR(fromParagraph.ClusterRight(i), fresh.ClusterRight(i), 0.01) << i;
                ASSERT_NEAR(fromParagraph.AdvanceBefore(i), fresh.AdvanceBefore(i), 0.01) << i;
            }
        }
    }
}

// Line fitting takes a piece of a text from its running sums where the shaped text says that
// is safe: a piece from the start, a clean cut or a safe break up to a safe end, and the rest
// of the text from a clean cut, measure alone what the sums say. Checked for every such piece
// of short texts whose cuts are easy to get wrong: a space before a combining mark or a joiner
// (the mark belongs to the space's grapheme), words of a script the font lacks.
TEST(MeasuringClusters, PiecesCutWhereTheShapedTextAllowsMeasureAloneAsTheRunningSumsSay) {
    struct TCase {
        const char* Name;
        const char16_t* Family;
        String Text;
    } cases[] = {
        {"Latin words with kerning and ligatures", u"Liberation Sans", u"Yes, AVATAR office ffi Type. Wave"},
        {"space before a combining mark", u"DejaVu Sans", u"ab ́cd ̈ef gh"},
        {"space before a combining mark, pair kerning", u"Liberation Serif", u"Ta ́Va ̧AT"},
        {"space before joiners and selectors", u"DejaVu Sans", u"ab ‍cd ‌ef ️gh"},
        {"Devanagari words in a Latin font", u"DejaVu Sans",
         u"abc नमस्ते क्षत्रिय def"},
        {"Devanagari vowel signs after spaces in a Latin font", u"DejaVu Sans",
         u"कि िक े र्क ab"},
        {"Thai in a Latin font", u"Liberation Sans", u"ab สวัสดี ครับ cd"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TFont font(c.Family, 13);
        ClearFontCaches();
        const TShapedText whole = ShapeText(font, c.Text, false);
        const Integer n = whole.Length();
        auto alone = [&](Integer From, Integer To) {
            ClearShapedTextCache();  // shaped afresh, not taken from the whole text
            return double(ShapeText(font, c.Text.substr(std::size_t(From), std::size_t(To - From)), false).Width());
        };
        std::vector<Integer> starts{0}, ends;
        for (Integer k = 1; k < n; ++k) {
            if (whole.IsCleanCut(k) || whole.IsSafeBreak(k)) starts.push_back(k);
            if (whole.IsSafeEnd(k)) ends.push_back(k);
        }
        ends.push_back(n);
        for (Integer a : starts) {
            if (a > 0 && whole.IsCleanCut(a))
                EXPECT_NEAR(alone(a, n), whole.AdvanceBefore(n) - whole.AdvanceBefore(a), 0.01) << "the rest from " << a;
            for (Integer b : ends)
                if (b > a)
                    EXPECT_NEAR(alone(a, b), whole.AdvanceBefore(b) - whole.AdvanceBefore(a), 0.01)
                        << "piece " << a << ".." << b;
        }
    }
}

TEST(MeasuringCache, RepeatedWordsAreShapedOnceAndTheLeastRecentlyUsedAreEvicted) {
    // Bounded at 10,000 runs here (the cache's own bound is larger), restored at the end.
    struct TBounds {
        TBounds() { SetShapedTextCacheBounds({10000, ShapedTextCacheBounds().MaxUnits}); }
        ~TBounds() { SetShapedTextCacheBounds(ShapedTextCacheBounds()); }
    } bounds;
    ClearFontCaches();
    const TFont font(u"DejaVu Sans", 12);
    auto word = [](int i) { return u"w" + rtl::IntToStr(i); };
    auto misses = [] { return ShapeCacheStats().Misses; };
    uint64_t m0 = misses();
    const TShapedText a1 = ShapeText(font, u"keep", false);
    ShapeText(font, u"old", false);
    for (int i = 0; i < 9998; ++i) ShapeText(font, word(i), false);
    EXPECT_EQ(misses(), m0 + 10000);
    EXPECT_EQ(ShapeCacheStats().Count, 10000u);
    // "keep" is used again: it becomes the most recently used run and is not shaped again.
    ShapeText(font, u"keep", false);
    EXPECT_EQ(misses(), m0 + 10000);
    for (int i = 10000; i < 19999; ++i) ShapeText(font, word(i), false);
    EXPECT_EQ(ShapeCacheStats().Count, 10000u);  // bounded, never cleared wholesale
    m0 = misses();
    ShapeText(font, u"keep", false);
    EXPECT_EQ(misses(), m0);
    ShapeText(font, u"old", false);  // the least recently used went first
    EXPECT_EQ(misses(), m0 + 1);
    // Another size or style is another run; the cache empties when fonts change.
    ShapeText(TFont(u"DejaVu Sans", 12, {fsBold}), u"keep", false);
    EXPECT_EQ(misses(), m0 + 2);
    ClearFontCaches();
    EXPECT_EQ(ShapeCacheStats().Count, 0u);
    EXPECT_NEAR(ShapeText(font, u"keep", false).Width(), a1.Width(), 1e-4);
}

TEST(MeasuringCache, FontsResolveOncePerStyleAndAgainAfterTheFontsChange) {
    const TFont a(u"DejaVu Sans", 15, {fsItalic});
    const TFont b = a;
    EXPECT_EQ(&a.Resolved(), &b.Resolved());
    EXPECT_EQ(&TFont(u"DejaVu Sans", 15, {fsItalic}).Resolved(), &a.Resolved());
    EXPECT_NE(&TFont(u"DejaVu Sans", 16, {fsItalic}).Resolved(), &a.Resolved());
    const uint64_t id = a.Resolved().Id;
    ClearFontCaches();
    EXPECT_NE(a.Resolved().Id, id);
    // Metrics of more fonts than the cache holds stay right.
    const TFontMetrics first = GetFontMetrics(TFont(u"DejaVu Sans", 10));
    for (int i = 0; i < 600; ++i) GetFontMetrics(TFont(u"DejaVu Sans", 10 + i * 0.25f));
    EXPECT_EQ(GetFontMetrics(TFont(u"DejaVu Sans", 10)).Ascent, first.Ascent);
}

// A family and style is resolved by Qt's font database once; the font at another size is that
// font at the other size. It is the font Qt itself resolves at that size: the same file and
// style, pixel size (Qt asks for whole pixels), line metrics, tables and glyph advances, for
// whole and fractional sizes, names fontconfig substitutes, and families without a bold or an
// upright face (drawn emboldened or slanted).
TEST(MeasuringCache, FontsAtOtherSizesAreTheFontsQtResolvesThere) {
    ClearFontCaches();
    const char16_t* families[] = {u"DejaVu Sans", u"Arial", u"Courier New", u"Lohit Devanagari", u"Z003",
                                  u"Standard Symbols PS", u"NoSuchFamily"};
    const fmx::TFontStyles styles[] = {{}, {fsBold}, {fsItalic}, {fsBold, fsItalic}};
    const float sizes[] = {12, 8, 10.5f, 13.3333f, 7.25f, 1.2f, 24, 100, 15.6f, 0.6f};
    int derived = 0;
    for (const char16_t* family : families)
        for (const fmx::TFontStyles& style : styles)
            for (const float size : sizes) {
                SCOPED_TRACE(QString::fromStdU16String(family).toStdString() + " " + std::to_string(size) + " style " +
                             std::to_string(style.Contains(fsBold)) + std::to_string(style.Contains(fsItalic)));
                const TFont font(family, size, style);
                const TResolvedFont& r = font.Resolved();
                const QRawFont qt = QRawFont::fromFont(r.Font);
                QFontMetricsF metrics(r.Font);
                EXPECT_EQ(r.Ascent, float(metrics.ascent()));
                EXPECT_EQ(r.Descent, float(metrics.descent()));
                if (!r.Raw.isValid()) continue;
                ++derived;
                EXPECT_EQ(r.Raw.pixelSize(), qt.pixelSize());
                EXPECT_EQ(r.Raw.familyName(), qt.familyName());
                EXPECT_EQ(r.Raw.styleName(), qt.styleName());
                EXPECT_EQ(r.Raw.weight(), qt.weight());
                EXPECT_EQ(r.Raw.style(), qt.style());
                EXPECT_EQ(r.Raw.fontTable("head"), qt.fontTable("head"));
                EXPECT_EQ(r.Raw.fontTable("OS/2"), qt.fontTable("OS/2"));
                const QList<quint32> glyphs = qt.glyphIndexesForString(QStringLiteral("Hello, World! fi 0123"));
                EXPECT_EQ(r.Raw.glyphIndexesForString(QStringLiteral("Hello, World! fi 0123")), glyphs);
                EXPECT_EQ(r.Raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics),
                          qt.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics));
            }
    // The five families with TrueType or OpenType files here are taken from their first
    // resolution at every size (the others are Type 1 files, which Qt resolves at each size).
    EXPECT_GE(derived, 5 * 4 * 10);
}

TEST(MeasuringClusters, LongRunsWithoutCleanCutsKeepTheClusterModel) {
    // Text with no space to cut after within hundreds of units is shaped in pieces cut between
    // letters (right-to-left letters, scripts written without spaces, long words); text with
    // tabs or embeddings in one piece. Either way the advances add up to the
    // width, coordinates run the way of their direction run, and text of one direction measures
    // as the whole text laid out by Qt, cluster for cluster.
    auto repeat = [](const String& s, std::size_t n) {
        String r;
        while (r.size() < n) r += s;
        r.resize(n);
        while (!r.empty() && (r.back() >= 0xD800 && r.back() <= 0xDBFF)) r.pop_back();
        return r;
    };
    struct TCase {
        const char* Name;
        String Text;
        bool Rtl;
        bool OneDirection;
    } cases[] = {
        {"Hebrew letters", repeat(u"\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05D0\u05D1\u05D2", 1200), true, true},
        {"Arabic letters", repeat(u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629\u0643\u062A\u0627\u0628", 1200), true, true},
        {"Thai", repeat(u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E02\u0E35\u0E22\u0E19\u0E15\u0E34\u0E14\u0E01\u0E31\u0E19\u0E01\u0E33", 1200), false, true},
        {"Devanagari", repeat(u"\u0928\u092E\u0938\u094D\u0924\u0947\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F\u0930\u094D\u0915", 1200), false, true},
        {"Hangul jamo", repeat(u"\u1100\u1161\u11A8\u1102\u1162", 1200), false, true},
        {"URL-like word", repeat(u"https://example.org/path/to/office_file-AVATAR.html?query=Wave&fly=T#frag/", 1200), false, true},
        {"tabs", repeat(u"ab\tcd\tefficient\t", 600), false, true},
        {"ligatures in a long word", repeat(u"officeffigyafflictfjord", 1200), false, true},
        {"Hebrew with tabs", repeat(u"\u05E9\u05DC\u05D5\u05DD abc\t", 1200), true, false},
        {"embedding", u"\u202B" + repeat(u"\u05E9\u05DC\u05D5\u05DD abc ", 600) + u"\u202C", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScene sc(c.Rtl);
        const String& s = c.Text;
        const Integer n = Integer(s.size());
        auto d = sc.GI.GetGlyphDX(sc.RV.get(), s.c_str(), n, 0, 0, true, false, true, true, -1, -1);
        ASSERT_EQ(Integer(d->PDX.size()), n);
        double sum = 0;
        for (TRVCoord x : d->PDX) sum += x;
        EXPECT_NEAR(sum, sc.Width(s), 0.01);
        std::vector<Word> classes(std::size_t(n), 0);
        RVGetCharBiDiClasses(s, std::span<Word>(classes));
        Integer prev = -1;
        for (Integer p = 0; p < n; ++p) {
            ASSERT_LE(d->PXL[p], d->PXR[p] + 0.001f) << p;
            if (d->PDX[p] <= 0) continue;
            if (prev >= 0 && classes[std::size_t(prev)] == classes[std::size_t(p)]) {
                if (classes[std::size_t(p)] == 1) {
                    ASSERT_GE(d->PXL[p], d->PXR[prev] - 0.01f) << p;
                } else if (classes[std::size_t(p)] == 2) {
                    ASSERT_LE(d->PXR[p], d->PXL[prev] + 0.01f) << p;
                }
            }
            prev = p;
        }
        if (!c.OneDirection) continue;
        const TFont& font = sc.Canvas.Font();
        const TShapedText sh = ShapeText(font, s, c.Rtl);
        TQtLine qt(s, font, c.Rtl);
        EXPECT_NEAR(sh.Width(), qt.Line.horizontalAdvance(), 0.01);
        for (Integer i = 0; i < sh.Length(); ++i) ASSERT_EQ(sh.IsClusterStart(i), qt.Layout.isValidCursorPosition(i)) << i;
    }
}

namespace {

String Repeat(const String& S, std::size_t N) {
    String r;
    while (r.size() < N) r += S;
    r.resize(N);
    return r;
}

// Every unit of A and B: the same cluster starts and extents; the same width.
void ExpectSameShape(const TShapedText& A, const TShapedText& B) {
    ASSERT_EQ(A.Length(), B.Length());
    EXPECT_NEAR(A.Width(), B.Width(), 0.01);
    EXPECT_NEAR(A.Height(), B.Height(), 0.01);
    EXPECT_NEAR(A.Ascent(), B.Ascent(), 0.01);
    EXPECT_EQ(A.MultiLine(), B.MultiLine());
    for (Integer i = 0; i < A.Length(); ++i) {
        ASSERT_EQ(A.IsClusterStart(i), B.IsClusterStart(i)) << i;
        ASSERT_NEAR(A.ClusterLeft(i), B.ClusterLeft(i), 0.01) << i;
        ASSERT_NEAR(A.ClusterRight(i), B.ClusterRight(i), 0.01) << i;
        ASSERT_NEAR(A.AdvanceBefore(i), B.AdvanceBefore(i), 0.01) << i;
    }
}

}  // namespace

TEST(MeasuringSegments, ShortRunsWithTabsEmbeddingsAndLineSeparatorsMeasureAsBefore) {
    // Text with tabs or line separators is shaped line by line in segments between its tabs;
    // text with embeddings is cut only outside them. Short runs answer what the text shaped
    // whole by one Qt layout answers.
    struct TCase {
        const char* Name;
        String Text;
        bool Rtl;
    } cases[] = {
        {"tabs", u"ab\tcd\tefficient\t", false},
        {"tab after spaces", u"Name:  \tAVATAR Ty\t\t1.5", false},
        {"tab at the start and the end", u"\tWave\t", false},
        {"tabs only", u"\t\t\t", false},
        {"line separators", u"first line\u2028second, longer line\u2028", false},
        {"separator then tab", u"a\u2028\tb\tc", false},
        {"a mark after a tab", u"ab\t\u093Fcd\tef\t\u0301x", false},
        {"a mark after a line separator", u"ab\u2028\u0301cd", false},
        {"Hebrew with tabs, read right to left", u"\u05E9\u05DC\u05D5\u05DD\t\u05E2\u05D5\u05DC\u05DD\t\u05D0", true},
        {"Hebrew and Latin between tabs", u"abc \u05E9\u05DC\u05D5\u05DD \tdef\t\u05D0", false},
        {"embedding", u"abc \u202Bdef ghi\u202C jkl", false},
        {"isolate", u"abc \u2067def\u2069 jkl \u2066x\u2069", false},
        {"override", u"abc \u202Edef\u202C ghi", false},
        {"Hebrew line separators", u"\u05E9\u05DC\u05D5\u05DD\u2028\u05E2\u05D5\u05DC\u05DD", true},
        {"paragraph separator", u"ab\u2029cd\tef", false},
        // A tab or line separator inside an open embedding or isolate: the text after it is
        // still inside, where no kerning reaches from "V" to the "o" outside.
        {"isolate open across a tab", u"\u2066\tAV\u2069office ", false},
        {"isolate open across two tabs", u"ab\u2066c\tAV\u2069o\tVo", false},
        {"embedding open across a tab", u"\u202A\tAV\u202Coffice", false},
        {"override open across a tab", u"x\u202D\tTAV\u202Cot", false},
        {"isolate open across a line separator", u"\u2066a\u2028AV\u2069office", false},
        {"embedding and isolate nested across tabs", u"\u202Aa\u2066b\tAV\u2069o\tVo\u202Cx\tAV", false},
        {"first-strong isolate open across a tab", u"\u2068\tWAV\u2069e", false},
        {"embeddings nested deeper than are carried across a tab", Repeat(u"\u202A", 17) + u"\tAV\u202Co", false},
        {"a space before a line separator inside an isolate", u"\u2066Ty AV \u2028Wa\u2069", false},
        {"a space and an isolate before a line separator inside an embedding", u"\u202AAV \u2068\u2069\u2028AV\t12", false},
        {"a space, a joiner and an embedding before a line separator inside an isolate",
            u"\u2066AV \u200D\u202A\u2028Wa", false},
    };
    for (const String family : {u"DejaVu Sans", u"Liberation Serif"}) {
        const TFont font(family, 13);
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << rtl::ToUTF8(family) << ": " << c.Name);
            ClearFontCaches();
            ExpectSameShape(ShapeText(font, c.Text, c.Rtl), ShapeTextInOnePiece(font, c.Text, c.Rtl));
        }
    }
}

TEST(MeasuringSegments, TabsTakeTheRoomUpToTheNextStopAsTheShaperPutsThem) {
    // Mixed text with tabs: each tab reaches from the text before it to the next tab stop
    // (counted along the logical order from the line's start, also when read right to left),
    // and the advances add up to the shaper's width. (Shaped whole, such text gave its tabs no
    // room.)
    const TFont font(u"DejaVu Sans", 13);
    struct TCase {
        String Text;
        bool Rtl;
    } cases[] = {
        {u"a\t\u05D0\u05D1\tb", false},
        {u"abc \u05E9\u05DC\u05D5\u05DD \tdef", false},
        {u"abc\t\u05E9\u05DC\u05D5\u05DD\tdef 12\t", true},
        {u"\u05E9\u05DC\u05D5\u05DD def 12\t\u05E2\u05D5\u05DC\u05DD", true},
        {u"abc 12\t\u05E9\u05DC\u05D5\u05DD\t(x)", false},
        {u"a\t\u05D0\u05D1\tb", true},
        {u"\u05E9\u05DC\u05D5\u05DD abc\t\u05E2\u05D5\u05DC\u05DD\t\t\u05D0", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(rtl::ToUTF8(c.Text));
        ClearFontCaches();
        const TShapedText sh = ShapeText(font, c.Text, c.Rtl);
        TQtLine qt(c.Text, font, c.Rtl);
        EXPECT_NEAR(sh.Width(), qt.Line.horizontalAdvance(), 0.01);
        EXPECT_NEAR(sh.AdvanceBefore(sh.Length()), qt.Line.horizontalAdvance(), 0.01);
        EXPECT_NEAR(ShapeTextInOnePiece(font, c.Text, c.Rtl).Width(), qt.Line.horizontalAdvance(), 0.01);
        double logical = 0;
        for (Integer i = 0; i < sh.Length(); ++i) {
            if (c.Text[std::size_t(i)] == u'\t') {
                // (Qt counts the stops passed as logical / 80 rounded to 1/64, then truncated.)
                const double next = (std::floor(std::round(logical / 80 * 64) / 64) + 1) * 80;
                EXPECT_NEAR(sh.ClusterRight(i) - sh.ClusterLeft(i), next - logical, 0.01) << i;
            }
            logical += sh.ClusterRight(i) - sh.ClusterLeft(i);
            if (!sh.IsClusterStart(i)) logical -= sh.ClusterRight(i) - sh.ClusterLeft(i);
        }
        // The glyphs Qt draws after the last tab start where the measured text puts them.
        const Integer last = Integer(c.Text.rfind(u'\t')) + 1;
        if (last >= sh.Length()) continue;
        int p = last;
        const float qx = float(qt.Line.cursorToX(&p));
        EXPECT_NEAR(c.Rtl ? sh.ClusterRight(last) : sh.ClusterLeft(last), qx, 0.01);
    }
}

TEST(MeasuringSegments, LongRunsWithTabsEmbeddingsAndLineSeparatorsMeasureAsShapedWhole) {
    // Thousands of units: tabs between long segments (themselves cut in pieces), embeddings
    // between words, lines: every cluster where the whole text puts it.
    const String words = u"Yes, AVATAR Type Wave office fly. ";
    struct TCase {
        const char* Name;
        String Text;
        bool Rtl;
    } cases[] = {
        {"long segments between tabs", Repeat(Repeat(words, 600) + u"\t", 2000), false},
        {"short segments between tabs", Repeat(u"ab\tcd\tefficient\t", 2000), false},
        {"embeddings", Repeat(u"word \u202Aleft\u202C \u2067\u05D0\u05D1\u2069 ", 2000), false},
        {"an isolate open across tabs", u"\u2066" + Repeat(u"AV\tVo\u202Aoffice\t\u202CTy ", 500), false},
        {"lines", Repeat(Repeat(words, 500) + u"\u2028", 2000), false},
        {"Hebrew lines", Repeat(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, \u05D0\u2028", 1500), true},
    };
    const TFont font(u"Liberation Sans", 13);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearFontCaches();
        ExpectSameShape(ShapeText(font, c.Text, c.Rtl), ShapeTextInOnePiece(font, c.Text, c.Rtl));
    }
}

TEST(MeasuringSegments, LongRunsOfTheOtherDirectionAreCutBetweenTheirLetters) {
    // A long run of letters of the other direction (no space in it) is one direction run read
    // the other way: it is shaped in pieces cut between its letters and placed the other way
    // round, and measures as the text shaped whole.
    const String hebrew = Repeat(u"\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05D0\u05D1\u05D2", 1100);
    const String arabic = Repeat(u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629\u0643\u062A\u0627\u0628", 1100);
    const String pointed = Repeat(u"\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD", 1100);
    const String latin = Repeat(u"AVATARofficeTypeWave", 1100);
    struct TCase {
        const char* Name;
        String Text;
        bool Rtl;
    } cases[] = {
        {"Hebrew between spaces", u"abc " + hebrew + u" def", false},
        {"Hebrew between letters", u"abc" + hebrew + u"def", false},
        {"Hebrew at both ends", hebrew + u" def " + hebrew, false},
        {"Arabic between spaces", u"abc " + arabic + u" def", false},
        {"pointed Hebrew", u"abc " + pointed + u" def", false},
        {"Latin in right-to-left text", u"\u05D0\u05D1 " + latin + u" \u05D2\u05D3", true},
        {"Latin between right-to-left letters", u"\u05D0\u05D1" + latin + u"\u05D2\u05D3", true},
    };
    const TFont font(u"DejaVu Sans", 13);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearFontCaches();
        const TShapedText sh = ShapeText(font, c.Text, c.Rtl);
        TQtLine qt(c.Text, font, c.Rtl);
        EXPECT_NEAR(sh.Width(), qt.Line.horizontalAdvance(), 0.01);
        if (!c.Rtl) {
            ExpectSameShape(sh, ShapeTextInOnePiece(font, c.Text, c.Rtl));
            continue;
        }
        // Left-to-right text read right to left: shaped whole, the units next to the borders
        // of the Latin run measured from Qt's cursor edges fall short of Qt's own width; inside
        // the run every cluster's left edge is Qt's leading cursor edge.
        for (Integer i = 8; i + 8 < sh.Length(); i += 97) {
            if (!QChar(c.Text[std::size_t(i)]).isLetter() || c.Text[std::size_t(i)] > 0x7F) continue;
            ASSERT_NEAR(sh.ClusterLeft(i), qt.X(i), 0.01) << i;
        }
    }
}

namespace {
std::string_view ViewOfStringKey(const std::string& K) { return K; }
using TStringCache = TLruCache<std::string, std::string_view, int, std::hash<std::string_view>,
                               std::equal_to<std::string_view>, &ViewOfStringKey>;
}  // namespace

TEST(MeasuringCache, AnEntryStoredAgainReplacesTheOldOneAndEvictionFollowsUse) {
    TStringCache cache(3, 100);
    cache.Insert("a", 1, 10);
    cache.Insert("b", 2, 10);
    cache.Insert("a", 3, 30);  // replaces: one entry, the new value and cost
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Cost(), 40u);
    ASSERT_NE(cache.Find("a"), nullptr);
    EXPECT_EQ(*cache.Find("a"), 3);
    cache.Insert("c", 4, 10);
    cache.Insert("d", 5, 10);  // four entries: the least recently used ("b") goes
    EXPECT_EQ(cache.Find("b"), nullptr);
    EXPECT_EQ(cache.Count(), 3u);
    cache.Insert("e", 6, 60);  // four entries again: the oldest ("a") goes; 80 fits the cost
    EXPECT_EQ(cache.Find("a"), nullptr);
    EXPECT_EQ(cache.Cost(), 80u);
    cache.Insert("f", 7, 35);  // over the count and the cost: the oldest ("c", then "d") go
    EXPECT_EQ(cache.Find("c"), nullptr);
    EXPECT_EQ(cache.Find("d"), nullptr);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.Cost(), 95u);
    cache.Insert("e", 8, 200);  // dearer than the whole cache: not kept, the old entry gone
    EXPECT_EQ(cache.Find("e"), nullptr);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.Cost(), 35u);
}

TEST(MeasuringCache, ManyStoresFindsAndEvictionsAgreeWithAPlainRecencyList) {
    // A plain model: entries from the most to the least recently used. Few keys over many
    // operations, so that the table grows, entries are replaced, evicted and stored again, and
    // removals in the middle of probe runs are exercised.
    struct TEntry {
        std::string Key;
        int Value;
        std::size_t Cost;
    };
    std::vector<TEntry> model;
    TStringCache cache(40, 300);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto modelFind = [&model](const std::string& k) {
        return std::find_if(model.begin(), model.end(), [&k](const TEntry& e) { return e.Key == k; });
    };
    for (int op = 0; op < 40000; ++op) {
        const std::string key = "k" + std::to_string(next(120));
        if (next(3) == 0) {
            const int value = int(next(1000));
            const std::size_t cost = next(50) == 0 ? 400 : 1 + next(20);
            cache.Insert(key, value, cost);
            if (auto it = modelFind(key); it != model.end()) model.erase(it);
            if (cost <= 300) {
                model.insert(model.begin(), {key, value, cost});
                std::size_t total = 0;
                for (const TEntry& e : model) total += e.Cost;
                while (model.size() > 40 || total > 300) {
                    total -= model.back().Cost;
                    model.pop_back();
                }
            }
        } else {
            const int* found = cache.Find(key);
            auto it = modelFind(key);
            ASSERT_EQ(found != nullptr, it != model.end()) << op << " " << key;
            if (found) {
                ASSERT_EQ(*found, it->Value) << op;
                TEntry e = *it;
                model.erase(it);
                model.insert(model.begin(), e);
            }
        }
        std::size_t total = 0;
        for (const TEntry& e : model) total += e.Cost;
        ASSERT_EQ(cache.Count(), model.size()) << op;
        ASSERT_EQ(cache.Cost(), total) << op;
    }
    // Tighter bounds evict the least recently used entries.
    ASSERT_GE(model.size(), 5u);
    cache.SetBounds(5, 300);
    EXPECT_EQ(cache.Count(), 5u);
    for (std::size_t i = 0; i < model.size(); ++i)
        EXPECT_EQ(cache.Find(model[i].Key) != nullptr, i < 5) << i;
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Find(model[0].Key), nullptr);
}

// Room made ahead (an empty cache, one that holds entries, more than its bound) changes nothing
// a caller sees: the same entries are found, kept and evicted in the same order as in a cache
// that grew step by step.
TEST(MeasuringCache, RoomMadeAheadChangesNoAnswer) {
    for (const std::size_t room : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(33), std::size_t(500)}) {
        for (const int reserveAt : {0, 25}) {
            SCOPED_TRACE(std::to_string(room) + " at " + std::to_string(reserveAt));
            TStringCache grown(40, 300), reserved(40, 300);
            uint32_t seed = 777;
            auto next = [&seed](uint32_t n) {
                seed = seed * 1664525u + 1013904223u;
                return (seed >> 8) % n;
            };
            for (int op = 0; op < 3000; ++op) {
                if (op == reserveAt) reserved.Reserve(reserved.Count() + room);
                const std::string key = "k" + std::to_string(next(90));
                if (next(2) == 0) {
                    const int value = int(next(1000));
                    const std::size_t cost = 1 + next(15);
                    grown.Insert(key, value, cost);
                    reserved.Insert(key, value, cost);
                } else {
                    const int* a = grown.Find(key);
                    const int* b = reserved.Find(key);
                    ASSERT_EQ(a != nullptr, b != nullptr) << op;
                    if (a) ASSERT_EQ(*a, *b) << op;
                }
                ASSERT_EQ(grown.Count(), reserved.Count()) << op;
                ASSERT_EQ(grown.Cost(), reserved.Cost()) << op;
            }
        }
    }
}

// An entry that leaves the cache (replaced, evicted by count or cost, by tighter bounds, or
// cleared) lets go of its value at once, and a place it left is taken by the next entry
// without disturbing the others.
TEST(MeasuringCache, AnEntryThatLeavesLetsGoOfItsValue) {
    using TSharedCache = TLruCache<std::string, std::string_view, std::shared_ptr<int>, std::hash<std::string_view>,
                                   std::equal_to<std::string_view>, &ViewOfStringKey>;
    struct TCase {
        const char* Name;
        std::function<void(TSharedCache&)> Leave;  // makes the entry "a" leave
    };
    const TCase cases[] = {
        {"replaced", [](TSharedCache& c) { c.Insert("a", std::make_shared<int>(9), 1); }},
        {"evicted by count", [](TSharedCache& c) { c.Insert("d", std::make_shared<int>(4), 1); }},
        {"evicted by cost", [](TSharedCache& c) { c.Insert("d", std::make_shared<int>(4), 8); }},
        {"tighter bounds", [](TSharedCache& c) { c.SetBounds(2, 10); }},
        {"cleared", [](TSharedCache& c) { c.Clear(); }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        TSharedCache cache(3, 10);
        auto a = std::make_shared<int>(1), b = std::make_shared<int>(2), c = std::make_shared<int>(3);
        cache.Insert("a", a, 1);
        cache.Insert("b", b, 1);
        cache.Insert("c", c, 1);
        EXPECT_EQ(a.use_count(), 2);
        t.Leave(cache);
        EXPECT_EQ(a.use_count(), 1);
        // The entries that stayed keep their values; one stored next takes the place left.
        if (cache.Count() > 0) {
            ASSERT_NE(cache.Find("b"), nullptr);
            EXPECT_EQ(*cache.Find("b"), b);
            ASSERT_NE(cache.Find("c"), nullptr);
            EXPECT_EQ(*cache.Find("c"), c);
            cache.Insert("e", std::make_shared<int>(5), 1);
            ASSERT_NE(cache.Find("e"), nullptr);
            EXPECT_EQ(**cache.Find("e"), 5);
            EXPECT_EQ(*cache.Find("c"), c);
        }
    }
}

TEST(MeasuringSegments, ATabJustBeforeAStopGoesOnToTheNextAsTheShaperPutsIt) {
    // Text of every width around a tab stop, then a tab: where the tab ends is where Qt puts
    // the text after it, whether the line is shaped whole or in segments.
    const TFont font(u"DejaVu Sans", 11);
    ClearFontCaches();
    int checked = 0;
    for (int k = 0; k < 40; ++k)
        for (int m = 0; m < 8; ++m) {
            const String s = String(std::size_t(k), u'i') + String(std::size_t(m), u'.') + u"W\tX";
            const TShapedText sh = ShapeText(font, s, false);
            TQtLine qt(s, font, false);
            const Integer tab = Integer(s.size()) - 2;
            ASSERT_NEAR(sh.ClusterRight(tab), qt.X(tab + 1), 0.001) << k << " " << m;
            ++checked;
        }
    EXPECT_EQ(checked, 320);
}
