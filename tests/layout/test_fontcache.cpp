// The font metrics cache: one entry per text style and one shared entry for bad indices, growth
// when styles are added, when the font is selected again and when the metrics are measured
// again, the values taken from plain, outline and typographic metrics, the reference-canvas
// scale, and sub/superscript metrics with and without outline metrics (ties to even). Measured
// over the fixed-width fixture; one check measures real fonts on an image canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/GraphicsQt.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRVFontCache.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// The fixture with the outline-metrics queries counted.
class TCountingGI : public TRVTestGraphicInterface {
public:
    Cardinal GetOutlineTextMetrics(TRVFMXCanvas* RVCanvas, Cardinal Size, PRVOutlineTextmetric POTM,
        rtl::TObject* TextDrawInfo) override {
        ++OutlineCalls;
        return TRVTestGraphicInterface::GetOutlineTextMetrics(RVCanvas, Size, POTM, TextDrawInfo);
    }
    Integer OutlineCalls = 0;
};

std::unique_ptr<TRVGraphicInterface> MakeCountingGI() { return std::make_unique<TCountingGI>(); }

class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeCountingGI);
        Sheet = std::make_unique<TRVStyle>();
        GI = dynamic_cast<TCountingGI*>(Sheet->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        ASSERT_NE(GI, nullptr);
        Sheet->TextStyles()->Clear();
        for (int i = 0; i < 3; ++i) Sheet->TextStyles()->Add();
        Sheet->OnAfterApplyStyle = [this](TRVStyle*, TRVFMXCanvas*, Integer StyleNo) { Applied.push_back(StyleNo); };
        Doc = std::make_unique<rvtest::TRVTestRootData>(Sheet.get());
    }
    std::unique_ptr<TRVFontInfoCacheLowResource> Make(bool Reference = false) {
        return std::make_unique<TRVFontInfoCacheLowResource>(Doc.get(), Sheet.get(), Cv(), Reference, false);
    }
    static TRVFMXCanvas* Cv() { return TRVTestGraphicInterface::FakeCanvas(0); }
    TFontInfo* Style(Integer I) { return Sheet->TextStyles()->GetItem(I); }
    // Measurements so far: each one asks for the height of "-X" once.
    Integer Measured() const { return GI->TextSizeBasicCalls; }

    std::unique_ptr<TRVStyle> Sheet;
    TCountingGI* GI = nullptr;
    std::unique_ptr<rvtest::TRVTestRootData> Doc;
    std::vector<Integer> Applied;
};

}  // namespace

TEST_F(FontCache, OneEmptySlotPerStyleAndOnePlaceholderEntryForBadIndices) {
    auto cache = Make();
    ASSERT_EQ(cache->Count(), 3);
    for (Integer i = 0; i < 3; ++i) EXPECT_EQ(cache->Get(i), nullptr);
    EXPECT_EQ(cache->LastTextStyle, -1);
    EXPECT_EQ(cache->Owner(), Doc.get());

    TRVFontInfoCacheItem* bad = cache->Items(5);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->FontInfo, Sheet->TextStyles()->InvalidItem());
    EXPECT_EQ(bad->Canvas, Cv());
    EXPECT_EQ(cache->Items(-1), bad);
    EXPECT_EQ(cache->Items(3), bad);
    EXPECT_EQ(cache->Items(1000), bad);
    EXPECT_EQ(cache->Count(), 3);  // bad indices take no slot
    EXPECT_EQ(Measured(), 1);      // the shared entry is measured once

    TRVFontInfoCacheItem* one = cache->Items(1);
    EXPECT_NE(one, bad);
    EXPECT_EQ(one->FontInfo, Style(1));
    EXPECT_EQ(cache->Get(1), one);
    EXPECT_EQ(cache->Items(1), one);
}

TEST_F(FontCache, GrowsWhenStylesAreAddedAndNeverShrinks) {
    auto cache = Make();
    TRVFontInfoCacheItem* bad = cache->Items(3);
    Sheet->TextStyles()->Add();
    Sheet->TextStyles()->Add();
    TRVFontInfoCacheItem* three = cache->Items(3);
    EXPECT_NE(three, bad);
    EXPECT_EQ(three->FontInfo, Style(3));
    EXPECT_EQ(cache->Count(), 4);
    EXPECT_EQ(cache->Items(4)->FontInfo, Style(4));
    EXPECT_EQ(cache->Count(), 5);
    EXPECT_EQ(cache->Items(5), bad);

    Sheet->TextStyles()->Delete(4);
    Sheet->TextStyles()->Delete(3);
    EXPECT_EQ(cache->Items(2)->FontInfo, Style(2));
    EXPECT_EQ(cache->Count(), 5);
    // The slot of a removed style stays, and its entry no longer names the freed style.
    EXPECT_EQ(cache->Items(3), three);
    EXPECT_EQ(three->FontInfo, Sheet->TextStyles()->InvalidItem());

    cache->Clear();
    EXPECT_EQ(cache->Count(), 0);
    EXPECT_EQ(cache->Items(1)->FontInfo, Style(1));
    EXPECT_EQ(cache->Count(), 2);
    EXPECT_NE(cache->Items(7), nullptr);
}

TEST_F(FontCache, FontIsSelectedForAnotherStyleOrParagraphDirection) {
    auto cache = Make();
    struct Step {
        Integer LastTextStyle;
        TRVBiDiMode ParaBiDi;
        Integer Index;
        std::vector<Integer> Applies;  // styles applied by this request
    };
    const Step steps[] = {
        {-1, rvbdUnspecified, 1, {1}},       // new entry, another style
        {1, rvbdUnspecified, 1, {}},         // the selected style, same direction
        {1, rvbdRightToLeft, 1, {1}},        // the paragraph direction changed
        {1, rvbdRightToLeft, 1, {}},
        {1, rvbdRightToLeft, 2, {2}},        // another style
        {2, rvbdRightToLeft, 1, {1}},        // back to the first style
        {1, rvbdLeftToRight, 1, {1}},
        {1, rvbdUnspecified, 1, {1}},
        {0, rvbdUnspecified, 0, {}},         // new entry of the selected style: measured only
        {0, rvbdUnspecified, 9, {9}},        // a bad index applies the placeholder
    };
    int n = 0;
    for (const Step& s : steps) {
        Applied.clear();
        cache->LastTextStyle = s.LastTextStyle;
        cache->CurParaBiDiMode = s.ParaBiDi;
        TRVFontInfoCacheItem* item = cache->Items(s.Index);
        EXPECT_EQ(Applied, s.Applies) << "step " << n;
        EXPECT_EQ(item->LastBiDiMode, s.Applies.empty() ? item->LastBiDiMode : s.ParaBiDi) << "step " << n;
        ++n;
    }
    // The direction reaches the canvas through the style.
    cache->LastTextStyle = -1;
    cache->CurParaBiDiMode = rvbdRightToLeft;
    cache->Items(2);
    EXPECT_TRUE(GI->GetTextAlign(Cv()).Contains(rvtaoRTLReading));
}

TEST_F(FontCache, MeasuredOncePerRotationAndVerticalSetting) {
    auto cache = Make();
    TRVFontInfoCacheItem* item = cache->Items(0);
    EXPECT_EQ(Measured(), 1);
    const Integer outline = GI->OutlineCalls;
    EXPECT_GT(outline, 0);
    cache->LastTextStyle = 0;
    cache->Items(1);
    cache->LastTextStyle = 1;
    cache->Items(0);
    cache->CurParaBiDiMode = rvbdRightToLeft;
    cache->Items(0);
    EXPECT_EQ(Measured(), 2);  // style 1 once; style 0 not again
    EXPECT_EQ(GI->OutlineCalls, 2 * outline);

    cache->Rotation = rvrot90;
    EXPECT_EQ(cache->Items(0), item);
    EXPECT_EQ(item->Rotation, rvrot90);
    EXPECT_EQ(Measured(), 3);
    cache->Items(0);
    EXPECT_EQ(Measured(), 3);

    // Vertical writing: measured again with the vertical variant selected, even when the
    // caller says the style's font is selected already.
    cache->LastTextStyle = 0;
    Applied.clear();
    cache->UseVerticalFonts = true;
    cache->Items(0);
    EXPECT_EQ(Measured(), 4);
    EXPECT_TRUE(item->UseVerticalFont);
    EXPECT_EQ(Applied, std::vector<Integer>{0});
    EXPECT_EQ(GI->GetFont(Cv())->Family(), u"@Arial");
    cache->Items(0);
    EXPECT_EQ(Measured(), 4);
}

TEST_F(FontCache, AFontNamedForVerticalWritingHasNoVerticalVariant) {
    Style(1)->SetFontName(u"@Gothic");
    auto cache = Make();
    cache->Items(1);
    cache->UseVerticalFonts = true;
    TRVFontInfoCacheItem* item = cache->Items(1);
    EXPECT_FALSE(item->UseVerticalFont);
    EXPECT_EQ(Measured(), 1);
    EXPECT_EQ(GI->GetFont(Cv())->Family(), u"@Gothic");
}

TEST_F(FontCache, MetricsFromPlainOutlineAndTypographicValues) {
    struct Case {
        const char* Name;
        Cardinal OutlineSize;  // 0: the canvas gives no outline metrics
        Cardinal Selection;
        bool Reference;
        TRVFMXTextMetric Expected;
        float EmptyLineHeight, DrawOffsetY;
    };
    // Plain metrics {20, 15, 5, 1, 2}; outline metrics {16, 12, 4, 3, 0} with ascent 14,
    // descent -5, line gap 3; "-X" is 18 high. With typographic metrics the text's height is the
    // whole line: ascent + descent + line gap.
    const Case cases[] = {
        {"plain", 0, 0, false, {20, 15, 5, 1, 2}, 18, 0},
        {"outline", RVOutlineTextmetricSize, 0, false, {16, 12, 4, 3, 0}, 18, 0},
        {"outline, bit 6 only", RVOutlineTextmetricSize, 0x40, false, {16, 12, 4, 3, 0}, 18, 0},
        {"typographic", RVOutlineTextmetricSize, 0x80, false, {22, 17, 5, 3, 0}, 22, -5},
        {"typographic, other bits", RVOutlineTextmetricSize, 0x1C1, false, {22, 17, 5, 3, 0}, 22, -5},
        // Reference canvas: heights, ascent and the offset / 100; descent = empty line - ascent;
        // the leadings stay. There the font is 100 times the screen size, so the typographic
        // 14, 5 and 3 units are 2.1, 0.75 and 0.45 twips of the 10 pt font, taken in whole twips
        // (2, 1 and 0; a twip is 20/3 units): a line of 3 twips, 0.2 pixels after the division.
        {"plain, reference", 0, 0, true, {0.2f, 0.15f, 0.03f, 1, 2}, 0.18f, 0},
        {"outline, reference", RVOutlineTextmetricSize, 0, true, {0.16f, 0.12f, 0.06f, 3, 0}, 0.18f, 0},
        {"typographic, reference", RVOutlineTextmetricSize, 0x80, true, {0.2f, 0.4f / 3, 0.2f / 3, 3, 0}, 0.2f,
            -0.04f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GI->CharHeight = 18;
        GI->Metrics = {20, 15, 5, 1, 2};
        GI->OutlineMetrics.otmTextMetrics = {16, 12, 4, 3, 0};
        GI->OutlineMetrics.otmAscent = 14;
        GI->OutlineMetrics.otmDescent = -5;
        GI->OutlineMetrics.otmLineGap = 3;
        GI->OutlineMetrics.otmfsSelection = c.Selection;
        GI->OutlineMetricsSize = c.OutlineSize;
        auto cache = Make(c.Reference);
        const TRVFontInfoCacheItem* item = cache->Items(0);
        EXPECT_FLOAT_EQ(item->TextMetric.tmHeight, c.Expected.tmHeight);
        EXPECT_FLOAT_EQ(item->TextMetric.tmAscent, c.Expected.tmAscent);
        EXPECT_FLOAT_EQ(item->TextMetric.tmDescent, c.Expected.tmDescent);
        EXPECT_FLOAT_EQ(item->TextMetric.tmInternalLeading, c.Expected.tmInternalLeading);
        EXPECT_FLOAT_EQ(item->TextMetric.tmExternalLeading, c.Expected.tmExternalLeading);
        EXPECT_FLOAT_EQ(item->EmptyLineHeight, c.EmptyLineHeight);
        // (Near: on the reference canvas the offset is a difference of values in whole twips
        // of 20/3 units, a few float steps from the exact thirds.)
        EXPECT_NEAR(item->DrawOffsetY, c.DrawOffsetY, 1e-7);
        EXPECT_FLOAT_EQ(item->VerticalOffset, 0);
    }
}

// The font's ascender and descender are each taken in whole twips of its size in points, as
// the programs that write word-processing files space lines: a 12 pt font of 1901 and 483 units
// of 2048 (222.77 and 56.60 twips) takes 223 + 57 twips, a line of 14 pt (18.67 pixels at 96
// pixels per inch) rather than 13.97 pt. Measured on the reference canvas (a 12 pt font is 1600
// units there, a twip 20/3 units) and divided by 100.
TEST_F(FontCache, TypographicMetricsInWholeTwips) {
    Style(0)->SetSize(12);
    GI->CharHeight = 1800;
    GI->OutlineMetrics.otmTextMetrics = {1800, 1400, 400, 0, 0};
    GI->OutlineMetrics.otmAscent = 1901.0f * 1600 / 2048;
    GI->OutlineMetrics.otmDescent = -483.0f * 1600 / 2048;
    GI->OutlineMetrics.otmLineGap = 0;
    GI->OutlineMetrics.otmfsSelection = 0x80;
    GI->OutlineMetricsSize = RVOutlineTextmetricSize;
    auto cache = Make(true);
    const TRVFontInfoCacheItem* item = cache->Items(0);
    EXPECT_NEAR(item->EmptyLineHeight, 280.0 / 15, 1e-4);
    EXPECT_NEAR(item->TextMetric.tmHeight, 280.0 / 15, 1e-4);
    EXPECT_NEAR(item->TextMetric.tmAscent, 223.0 / 15, 1e-4);
    EXPECT_NEAR(item->TextMetric.tmDescent, 57.0 / 15, 1e-4);
}

TEST_F(FontCache, HyphenAndCharacterWidthsOfOneMeasuredText) {
    struct Case {
        bool Reference;
        TRVCoord Hyphen, X;
        float HyphenWidth, HyphenWidthFC, AverageCharWidth;
    };
    const Case cases[] = {
        {false, 4, 11, 4, 4, 11},
        {false, 4, 0, 4, 4, 1},          // the average width is at least 1
        {false, 0, 0.5f, 0, 0, 1},
        {true, 1200, 850, 12, 1200, 850},  // reference canvas: only HyphenWidth is / 100
        {true, 1200, 0, 12, 1200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Reference << " " << c.Hyphen << " " << c.X);
        GI->SetCharWidth(u'-', c.Hyphen);
        GI->SetCharWidth(u'X', c.X);
        auto cache = Make(c.Reference);
        const TRVFontInfoCacheItem* item = cache->Items(2);
        EXPECT_FLOAT_EQ(item->HyphenWidth, c.HyphenWidth);
        EXPECT_FLOAT_EQ(item->HyphenWidthFC, c.HyphenWidthFC);
        EXPECT_FLOAT_EQ(item->AverageCharWidth, c.AverageCharWidth);
    }
}

TEST_F(FontCache, SymbolFontsAreMeasuredAsSymbolFonts) {
    Style(1)->SetFontName(u"Wingdings");
    auto cache = Make();
    EXPECT_TRUE(cache->Items(1)->IsSymbolFont);
    EXPECT_FALSE(cache->Items(0)->IsSymbolFont);
}

TEST_F(FontCache, VerticalShiftIsAPercentageOfTheHeightRecomputedAtEachMeasurement) {
    struct Case {
        bool Reference;
        Integer VShift;
        float Height;  // tmHeight of the canvas
        float Expected;
    };
    const Case cases[] = {
        {false, 50, 16, 8}, {false, -25, 16, -4}, {false, 0, 16, 0}, {true, 50, 1600, 8}, {true, 10, 2000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Reference << " " << c.VShift);
        GI->OutlineMetrics.otmTextMetrics.tmHeight = c.Height;
        Style(0)->SetVShift(c.VShift);
        auto cache = Make(c.Reference);
        TRVFontInfoCacheItem* item = cache->Items(0);
        EXPECT_FLOAT_EQ(item->VerticalOffset, c.Expected);
        cache->Rotation = rvrot180;
        cache->Items(0);
        cache->Rotation = rvrotNone;
        cache->Items(0);
        EXPECT_FLOAT_EQ(item->VerticalOffset, c.Expected);  // not accumulated
    }
}

TEST_F(FontCache, ScriptMetricsFromOutlineMetrics) {
    struct Case {
        const char* Name;
        TRVSubSuperScriptType Kind;
        float Size, Offset;  // of the outline record for this kind
        Integer VShift;
        bool Reference;
        float ScriptHeight, VerticalOffset;
    };
    // The full-size font's ascent is 12 (height 16).
    const Case cases[] = {
        {"subscript", rvsssSubscript, 7, 2, 0, false, 7, -2},
        {"subscript with shift", rvsssSubscript, 7, 2, 25, false, 7, 2},
        {"superscript below the ascent", rvsssSuperScript, 8, 3, 0, false, 8, 3},
        {"superscript reaching the ascent", rvsssSuperScript, 8, 4, 0, false, 8, 4},
        {"superscript passing the ascent", rvsssSuperScript, 8, 6, 0, false, 8, 4},
        {"superscript on the reference canvas", rvsssSuperScript, 800, 600, 0, true, 8, 4},
        {"subscript on the reference canvas", rvsssSubscript, 700, 250, 0, true, 7, -2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVFMXOutlineTextmetric& otm = GI->OutlineMetrics;
        const float scale = c.Reference ? 100 : 1;
        otm.otmTextMetrics = {16 * scale, 12 * scale, 4 * scale, 0, 0};
        otm.otmptSubscriptSize = {0, c.Kind == rvsssSubscript ? c.Size : 99};
        otm.otmptSubscriptOffset = {0, c.Kind == rvsssSubscript ? c.Offset : 99};
        otm.otmptSuperscriptSize = {0, c.Kind == rvsssSuperScript ? c.Size : 99};
        otm.otmptSuperscriptOffset = {0, c.Kind == rvsssSuperScript ? c.Offset : 99};
        Style(1)->SetSubSuperScriptType(c.Kind);
        Style(1)->SetVShift(c.VShift);
        auto cache = Make(c.Reference);
        Applied.clear();
        const TRVFontInfoCacheItem* item = cache->Items(1);
        EXPECT_FLOAT_EQ(item->ExtraFontInfo.ScriptHeight, c.ScriptHeight);
        EXPECT_FLOAT_EQ(item->VerticalOffset, c.VerticalOffset);
        // Selected, then selected at full size for the script metrics, then selected again.
        EXPECT_EQ(Applied, (std::vector<Integer>{1, 1, 1}));
    }
}

TEST_F(FontCache, ScriptFallbackRatiosRoundTiesToEven) {
    struct Case {
        float SizeDouble;  // of the style, in half points
        bool Reference;
        bool Device;       // formatting for a device of twice the screen resolution
        float ScriptHeight, Subscript, Superscript;
    };
    // The canvas font size S is 10, 18, 3.75 or 20 px (1050 on the reference canvas);
    // 2.5, 4.5, 262.5 and 472.5 round down to the even neighbour.
    const Case cases[] = {
        {15, false, false, 7, -2, 4},            // S 10: 6.67, 2.5, 4.5
        {27, false, false, 12, -4, 8},           // S 18: 12, 4.5, 8.1
        {5.625f, false, false, 2, -1, 2},        // S 3.75: 2.5, 0.9375, 1.6875
        {15, false, true, 13, -5, 9},            // S 20: 13.3, 5, 9
        {15.75f, true, false, 7, -2.62f, 4.72f},  // S 1050: 700, 262.5, 472.5, then / 100
    };
    GI->OutlineMetricsSize = 0;
    TRVScreenAndDevice sad;
    sad.ppiyDevice = 192;
    sad.ppixDevice = 192;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.SizeDouble << " " << c.Reference << " " << c.Device);
        for (TRVSubSuperScriptType kind : {rvsssSubscript, rvsssSuperScript}) {
            Style(2)->SetSizeDouble(c.SizeDouble);
            Style(2)->SetSubSuperScriptType(kind);
            auto cache = Make(c.Reference);
            cache->PSaD = c.Device ? &sad : nullptr;
            const TRVFontInfoCacheItem* item = cache->Items(2);
            EXPECT_FLOAT_EQ(item->ExtraFontInfo.ScriptHeight, c.ScriptHeight);
            EXPECT_FLOAT_EQ(item->VerticalOffset, kind == rvsssSubscript ? c.Subscript : c.Superscript);
        }
    }
}

TEST_F(FontCache, NormalTextHasNoScriptOffset) {
    GI->OutlineMetrics.otmptSuperscriptOffset = {0, 5};
    GI->OutlineMetrics.otmptSubscriptOffset = {0, 5};
    auto cache = Make();
    Applied.clear();
    const TRVFontInfoCacheItem* item = cache->Items(0);
    EXPECT_FLOAT_EQ(item->VerticalOffset, 0);
    EXPECT_FLOAT_EQ(item->ExtraFontInfo.ScriptHeight, 0);
    EXPECT_EQ(Applied, std::vector<Integer>{0});
}

// Without style events, a style selected again is restored from what its first selection left
// on the canvas: the canvas must then hold what applying the style gives, whatever was selected
// before (another family, size, weight, character spacing, reading order or script size). A
// canvas font that names the style's family in other letter case keeps that spelling, as
// applying the style keeps it.
TEST_F(FontCache, SelectingAStyleAgainLeavesTheCanvasAsApplyingIt) {
    Sheet->OnAfterApplyStyle = nullptr;
    Style(0)->SetFontName(u"Arial");
    Style(1)->SetFontName(u"Times New Roman");
    Style(1)->SetStyle(fmx::TFontStyles{fmx::fsBold});
    Style(1)->SetCharSpacing(3);
    Style(2)->SetFontName(u"Arial");
    Style(2)->SetSizeDouble(27);
    Style(2)->SetBiDiMode(rvbdRightToLeft);
    TFontInfo* script = Sheet->TextStyles()->Add();
    script->SetFontName(u"Arial");
    script->SetSubSuperScriptType(rvsssSuperScript);
    auto cache = Make();

    struct TCanvasState {
        fmx::TFont Font;
        TRVTextAlignOptions Align;
        TRVCoord Extra;
    };
    auto state = [&] {
        return TCanvasState{*GI->GetFont(Cv()), GI->GetTextAlign(Cv()), GI->GetTextCharacterExtra(Cv())};
    };
    auto put = [&](const TCanvasState& S) {
        *GI->GetFont(Cv()) = S.Font;
        GI->SetTextAlign(Cv(), S.Align);
        GI->SetTextCharacterExtra(Cv(), S.Extra);
    };
    const struct {
        Integer Index;
        TRVBiDiMode ParaBiDi;
        const char16_t* CanvasFamily;  // set on the canvas before the request
    } steps[] = {
        {0, rvbdUnspecified, nullptr}, {1, rvbdUnspecified, nullptr}, {0, rvbdUnspecified, nullptr},
        {2, rvbdUnspecified, nullptr}, {0, rvbdUnspecified, nullptr}, {3, rvbdUnspecified, nullptr},
        {1, rvbdUnspecified, nullptr}, {3, rvbdUnspecified, nullptr}, {0, rvbdRightToLeft, nullptr},
        {1, rvbdRightToLeft, nullptr}, {0, rvbdRightToLeft, nullptr}, {0, rvbdUnspecified, nullptr},
        {2, rvbdLeftToRight, nullptr}, {0, rvbdUnspecified, u"ARIAL"}, {1, rvbdUnspecified, nullptr},
        {0, rvbdUnspecified, nullptr}, {1, rvbdUnspecified, u"Courier New"}, {0, rvbdUnspecified, nullptr},
    };
    int n = 0;
    for (const auto& s : steps) {
        if (s.CanvasFamily) {
            GI->GetFont(Cv())->SetFamily(s.CanvasFamily);
            cache->LastTextStyle = -1;
        }
        const TCanvasState before = state();
        cache->CurParaBiDiMode = s.ParaBiDi;
        cache->Items(s.Index);
        cache->LastTextStyle = s.Index;  // as the caller keeps it
        const TCanvasState selected = state();
        put(before);
        Sheet->ApplyStyle(Cv(), s.Index, s.ParaBiDi, false, false, nullptr, false, false, false, nullptr,
            Doc->GetPixelsPerInch());
        const TCanvasState applied = state();
        EXPECT_EQ(selected.Font.Family(), applied.Font.Family()) << "step " << n;
        EXPECT_EQ(selected.Font.Size(), applied.Font.Size()) << "step " << n;
        EXPECT_EQ(selected.Font.Style(), applied.Font.Style()) << "step " << n;
        EXPECT_EQ(selected.Align, applied.Align) << "step " << n;
        EXPECT_EQ(selected.Extra, applied.Extra) << "step " << n;
        put(selected);
        ++n;
    }
}

// Real fonts through the framework's drawing interface on an image canvas.
TEST(FontCacheRendered, MeasuresRealFonts) {
    TRVStyle sheet;
    sheet.TextStyles()->Clear();
    TFontInfo* normal = sheet.TextStyles()->Add();
    normal->SetFontName(u"DejaVu Sans");
    normal->SetSize(12);
    TFontInfo* super = sheet.TextStyles()->Add();
    super->Assign(normal);
    super->SetSubSuperScriptType(rvsssSuperScript);
    rvtest::TRVTestRootData doc(&sheet);

    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVGraphicInterface* gi = sheet.GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, true);
    ASSERT_NE(rv, nullptr);

    for (bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference canvas" : "screen canvas");
        TRVFontInfoCacheLowResource cache(&doc, &sheet, rv.get(), reference, false);
        const TRVFontInfoCacheItem* item = cache.Items(0);
        EXPECT_GT(item->TextMetric.tmAscent, 0);
        EXPECT_GT(item->TextMetric.tmAscent + item->TextMetric.tmDescent, 0);
        EXPECT_GT(item->EmptyLineHeight, 0);
        EXPECT_GT(item->HyphenWidth, 0);
        EXPECT_LT(item->HyphenWidth, item->TextMetric.tmHeight);
        EXPECT_GE(item->AverageCharWidth, 1);
        EXPECT_FLOAT_EQ(item->HyphenWidthFC, reference ? item->HyphenWidth * 100 : item->HyphenWidth);
        // Both widths come from one layout of "-X" (with the pair's kerning): together they
        // are that text's width.
        EXPECT_NEAR(item->HyphenWidthFC + item->AverageCharWidth, gi->TextWidth(rv.get(), u"-X", false, false),
            item->AverageCharWidth * 0.001f);
        EXPECT_LE(item->HyphenWidthFC, gi->TextWidth(rv.get(), u"-", false, false) + 0.001f);
        EXPECT_GT(item->AverageCharWidth, item->HyphenWidthFC);
        if (!reference) {
            EXPECT_LT(item->TextMetric.tmHeight, 40);
        }

        cache.LastTextStyle = 0;
        const TRVFontInfoCacheItem* sup = cache.Items(1);
        EXPECT_GT(sup->ExtraFontInfo.ScriptHeight, 0);
        EXPECT_GT(sup->VerticalOffset, 0);
        EXPECT_LE(sup->VerticalOffset + sup->ExtraFontInfo.ScriptHeight,
            item->TextMetric.tmAscent + 0.001f);
    }
    gi->DoneDrawing(rv, true);
}
