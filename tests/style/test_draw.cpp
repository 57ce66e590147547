// Drawing with text styles: font selection, colours under every colour mode, hand-drawn
// underlines, checked through the recording canvas.
#include <gtest/gtest.h>

#include "StyleTestUtil.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// Factory function that SetUp registers with the graphic interface factory. A sheet created while
// it is registered draws through the recording interface, which SetUp then gets back with a
// dynamic_cast.
std::unique_ptr<TRVGraphicInterface> MakeTestGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// Stands in for a themed control: ApplyColor receives it as a plain rtl::TObject and can reach the
// text colour through IRVFMXTextColor. The colour differs from the others in the theme test, so
// finding it on the canvas proves that the control was asked.
struct ThemedControl : rtl::TObject, IRVFMXTextColor {
    TRVColor GetTextColor() const override { return 0xFF336699; }
};

class DrawTest : public ::testing::Test {
protected:
    // The order matters: the factory class must be set before the sheet is created and its
    // interface fetched, and is reset right afterwards so that sheets of other tests in the same
    // program do not get the recording interface.
    void SetUp() override {
        styletest::Init();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeTestGI);
        Sheet = std::make_unique<TRVStyle>();
        GI = dynamic_cast<TRVTestGraphicInterface*>(Sheet->GraphicInterface());
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use GI
        // without checking it.
        ASSERT_NE(GI, nullptr);
        // The new style belongs to the sheet's collection; F stays valid only while Sheet lives
        // and the style is not removed.
        F = Sheet->TextStyles()->Add();
    }
    TRVFMXCanvas* Cv() { return TRVTestGraphicInterface::FakeCanvas(0); }
    // Applies the colours of F and reads the result back from the canvas. An invisible brush is
    // reported as rvclNone, because the brush colour alone could be a leftover that says nothing
    // about the background.
    void Colors(TRVTextDrawStates DS, bool Printing, TRVColorMode Mode, TRVColor& Text, TRVColor& Back,
        bool Dark = false, const rtl::TObject* Control = nullptr) {
        F->ApplyColor(Cv(), Sheet.get(), DS, Printing, Mode, Dark, Control);
        Text = GI->GetFontColor(Cv());
        Back = GI->IsBrushVisible(Cv()) ? GI->GetBrushColor(Cv()) : rvclNone;
    }
    // Draws S as a piece at 10,20 that is 30 wide and 16 high. It goes straight to Draw without
    // Apply or ApplyColor, so the canvas font is whatever the test has set before.
    void DrawPiece(const String& S, TRVTextDrawStates DS = {}) {
        F->Draw(S, Cv(), 0, 0, 10, 20, 30, 16, 0, 30, 0, Sheet.get(), DS, false, false, false, rvcmColor, false,
            rvbdUnspecified, nullptr, GI, -1, -1, nullptr, nullptr);
    }

    // Sheet is the owner here; GI and F are plain pointers obtained from it and are not released
    // by the fixture.
    std::unique_ptr<TRVStyle> Sheet;
    TRVTestGraphicInterface* GI = nullptr;
    TFontInfo* F = nullptr;
};

TEST_F(DrawTest, BlackAndWhitePrinting) {
    const struct { TRVColor Color, Back, WantText, WantBack; } cases[] = {
        {0xFF404040, 0xFFFFFFC0, rvclBlack, rvclWhite},  // dark grey on light yellow
        {rvclWhite, 0xFF000080, rvclWhite, rvclBlack},   // white on navy
        {rvclWhite, rvclNone, rvclWhite, rvclNone},      // white, no background
        {0xFF0000FF, rvclNone, rvclBlack, rvclNone},
    };
    // Both colours are set in each round, so no case depends on the one before it. The style's
    // colour is printed in hexadecimal to tell which case failed.
    for (const auto& c : cases) {
        F->SetColor(c.Color);
        F->SetBackColor(c.Back);
        TRVColor t, b;
        Colors({}, true, rvcmBlackAndWhite, t, b);
        EXPECT_EQ(t, c.WantText) << std::hex << c.Color;
        EXPECT_EQ(b, c.WantBack) << std::hex << c.Color;
    }
}

// Each source of colour gets its own value, so the value found on the canvas names the source that
// won: selection over hover, the disabled colour over hover, and hover over the style's own
// colours.
TEST_F(DrawTest, ColourPrecedence) {
    F->SetColor(0xFF111111);
    F->SetBackColor(0xFF222222);
    F->SetHoverColor(0xFF333333);
    F->SetHoverBackColor(0xFF444444);
    Sheet->SetColorProperty(rvscpSelColor, 0xFF000001);
    Sheet->SetColorProperty(rvscpSelTextColor, 0xFF000002);
    Sheet->SetColorProperty(rvscpInactiveSelColor, 0xFF000003);
    Sheet->SetColorProperty(rvscpInactiveSelTextColor, 0xFF000004);
    Sheet->SetColorProperty(rvscpDisabledFontColor, 0xFF000005);
    TRVColor t, b;
    Colors({rvtsSelected, rvtsHover, rvtsControlFocused}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF000002u);
    EXPECT_EQ(b, 0xFF000001u);
    // Without rvtsControlFocused the inactive selection pair is used: text 4 on background 3
    // instead of 2 on 1.
    Colors({rvtsSelected}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF000004u);
    EXPECT_EQ(b, 0xFF000003u);
    Colors({rvtsHover}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF333333u);
    EXPECT_EQ(b, 0xFF444444u);
    // A disabled control overrides the hover text colour; the background of this combination is
    // left unchecked.
    Colors({rvtsHover, rvtstControlDisabled}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF000005u);
    Colors({rvtstControlDisabled}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF000005u);
    // Disabling replaces the text colour alone, the style's own background stays.
    EXPECT_EQ(b, 0xFF222222u);
    // A style without its own hover colour takes the sheet's.
    F->SetHoverColor(rvclNone);
    Sheet->SetColorProperty(rvscpHoverColor, 0xFF000006);
    Colors({rvtsHover}, false, rvcmColor, t, b);
    EXPECT_EQ(t, 0xFF000006u);
    // Printing in black on white: black text, no background.
    Colors({}, true, rvcmBlackOnWhite, t, b);
    EXPECT_EQ(t, rvclBlack);
    // The style still has the background 0xFF222222 here, so rvclNone shows that the mode drops
    // it.
    EXPECT_EQ(b, rvclNone);
}

TEST_F(DrawTest, ThemeColourReplacesOpaqueBlack) {
    ThemedControl ctl;
    TRVColor t, b;
    // F has not been given a colour yet, so this step relies on a new style being opaque black.
    Colors({}, true, rvcmFMXThemeColor, t, b, false, &ctl);
    EXPECT_EQ(t, 0xFF336699u);
    EXPECT_EQ(b, rvclNone);
    // Any colour but black must survive the theme mode: green stays green although the control
    // offers its own.
    F->SetColor(0xFF00FF00);
    Colors({}, true, rvcmFMXThemeColor, t, b, false, &ctl);
    EXPECT_EQ(t, 0xFF00FF00u);
    // Dark mode inverts the lightness: black becomes white.
    F->SetColor(rvclBlack);
    Colors({}, false, rvcmColor, t, b, true);
    EXPECT_EQ(t, rvclWhite);
}

TEST_F(DrawTest, HoverUnderlineEffect) {
    F->SetHoverEffects({rvheUnderline});
    // Starts from a font without underline, so that an underline found later can only come from
    // the hover effect.
    GI->GetFont(Cv())->SetStyle({});
    F->ApplyColor(Cv(), Sheet.get(), {}, false, rvcmColor, false, nullptr);
    EXPECT_FALSE(GI->GetFont(Cv())->Style().Contains(fmx::fsUnderline));
    F->ApplyColor(Cv(), Sheet.get(), {rvtsHover}, false, rvcmColor, false, nullptr);
    EXPECT_TRUE(GI->GetFont(Cv())->Style().Contains(fmx::fsUnderline));
}

// Calls Apply repeatedly on one style, each time changing a few settings; what an earlier step
// sets, such as the character spacing of 2, still holds in the later ones.
TEST_F(DrawTest, ApplyRepairsSizeAndSelectsFont) {
    F->SetSizeDouble(0);
    F->SetStyle({fmx::fsBold});
    F->SetFontName(u"Courier New");
    F->Apply(Cv(), rvbdUnspecified, true, true, nullptr, false, false, false, nullptr, Sheet.get(), 96);
    // Apply writes the repaired size back into the style: 0 becomes 20 half-points, that is 10
    // points, or 10 * 96 / 72 = 13.33 pixels at 96 pixels per inch.
    EXPECT_EQ(F->SizeDouble(), 20);
    // Fetched once and read after each later Apply, so the canvas must keep the same font object.
    fmx::TFont* font = GI->GetFont(Cv());
    EXPECT_NEAR(font->Size(), 10.0 * 96 / 72, 1e-4);
    EXPECT_EQ(font->Family(), u"Courier New");
    EXPECT_TRUE(font->Style().Contains(fmx::fsBold));
    EXPECT_TRUE(GI->GetTextAlign(Cv()).Contains(rvtaoLeft));
    // Twice the pixels per inch, vertical font, right to left by default, superscript.
    F->SetSubSuperScriptType(rvsssSuperScript);
    F->SetCharSpacing(2);
    F->Apply(Cv(), rvbdRightToLeft, true, true, nullptr, false, false, true, nullptr, Sheet.get(), 192);
    // 13.33 pixels doubled for 192 pixels per inch, then two thirds for the superscript: about
    // 17.78. The leading @ of the family name below marks the vertical font.
    EXPECT_NEAR(font->Size(), 10.0 * 96 / 72 * 2 * 2 / 3, 1e-3);
    EXPECT_EQ(font->Family(), u"@Courier New");
    EXPECT_TRUE(GI->GetTextAlign(Cv()).Contains(rvtaoRTLReading));
    // The measured script height wins over two thirds.
    TRVExtraFontInfo extra;
    extra.ScriptHeight = 7;
    F->Apply(Cv(), rvbdUnspecified, true, true, &extra, false, false, false, nullptr, Sheet.get(), 96);
    EXPECT_EQ(font->Size(), 7);
    // The formatting canvas: size (the screen's at 96 pixels per inch) and character spacing at
    // a hundred times the scale.
    F->SetSubSuperScriptType(rvsssNormal);
    F->Apply(Cv(), rvbdUnspecified, true, true, nullptr, false, true, false, nullptr, Sheet.get(), 96);
    EXPECT_NEAR(font->Size(), 10.0 * 96 / 72 * 100, 1e-2);
    // The spacing of 2 set for the superscript step, times 100.
    EXPECT_NEAR(GI->GetTextCharacterExtra(Cv()), 200, 1e-3);
}

// The ends are passed as 40 and 10, and the dashes start at 10. A dash is 9 long (3/4 of 12), so
// the first covers 10 to 19 and the next starts at 10 + 12 = 22.
TEST_F(DrawTest, ThickDashedUnderlineIsTwoUnitsWideWithDashLength12) {
    RVDrawUnderline(Cv(), rvutThickDashed, 0xFFFF0000, GI, 1, 50, 40, 10);
    ASSERT_FALSE(GI->Log.empty());
    // Dashes of 3/4 of the 12-unit pattern, every 12 units, 2 units high.
    EXPECT_EQ(GI->Log[0], "Rectangle 10,49.5,19,51.5 pen=none brush=FFFF0000") << GI->LogText();
    EXPECT_EQ(GI->Log[1], "Rectangle 22,49.5,31,51.5 pen=none brush=FFFF0000") << GI->LogText();
    GI->ClearLog();
    // Both ends are 10, so the line has no length and nothing may be recorded.
    RVDrawUnderline(Cv(), rvutNormal, 0xFFFF0000, GI, 1, 50, 10, 10);
    EXPECT_TRUE(GI->Log.empty());
}

TEST_F(DrawTest, DrawKeepsTheCanvasFontUnderlineState) {
    // Underlined: lines are drawn by hand and the canvas font stays underlined.
    F->SetStyle({fmx::fsUnderline});
    F->SetUnderlineColor(0xFF00FF00);
    // Set by hand because DrawPiece does not select the style's font into the canvas.
    GI->GetFont(Cv())->SetStyle({fmx::fsUnderline});
    DrawPiece(u"abc");
    EXPECT_TRUE(GI->GetFont(Cv())->Style().Contains(fmx::fsUnderline));
    std::string log = GI->LogText();
    EXPECT_NE(log.find("TextOut 10,20 \"abc\""), std::string::npos) << log;
    EXPECT_NE(log.find("FF00FF00"), std::string::npos) << log;
    // Hidden and not underlined: the hidden mark, and the font is not underlined afterwards.
    GI->ClearLog();
    F->SetStyle({});
    F->SetOptions({rvteoHidden});
    GI->GetFont(Cv())->SetStyle({});
    DrawPiece(u"abc");
    EXPECT_FALSE(GI->GetFont(Cv())->Style().Contains(fmx::fsUnderline));
    log = GI->LogText();
    // The mark must start at the left edge of the piece, x = 10. Clearing the log before this step
    // keeps the underline of the first step from matching.
    EXPECT_NE(log.find("Rectangle 10,"), std::string::npos) << log;
}

TEST_F(DrawTest, SpecialCharactersAreMarked) {
    Sheet->SetColorProperty(rvscpSpecialCharactersColor, 0xFF0000AA);
    DrawPiece(u"a b\u00A0", {rvtsSpecialCharacters});
    std::string log = GI->LogText();
    // A middle dot stands for the blank and, below, a degree sign for the no-break space.
    EXPECT_NE(log.find("\u00B7"), std::string::npos) << log;
    EXPECT_NE(log.find("\u00B0"), std::string::npos) << log;
    EXPECT_NE(log.find("font=FF0000AA"), std::string::npos) << log;
    EXPECT_EQ(GI->GetFontColor(Cv()), rvclBlack);  // restored
}

}  // namespace

// With no device given, the size is 12 * 96 / 72 = 16 pixels times target / standard. For the
// printer it is 16 * 600 / 96 = 100. A zero divisor must leave 16 unscaled. The same marker and
// canvas font serve all cases, so each call has to replace the size of the one before.
TEST_F(DrawTest, MarkerFontAppliesToCanvas) {
    TRVFont marker(u"Courier New", 12, fmx::TFontStyles{fmx::fsItalic}, rvclBlack);
    fmx::TFont* font = GI->GetFont(Cv());
    struct Case {
        const TRVScreenAndDevice* sad;
        float target, standard, expected;
    };
    TRVScreenAndDevice printer;
    printer.ppiyScreen = 96;
    printer.ppiyDevice = 600;
    TRVScreenAndDevice unset;
    unset.ppiyScreen = 0;
    const Case cases[] = {
        {nullptr, 96, 96, 16},            // 12 pt at 96 pixels per inch
        {nullptr, 192, 96, 32},           // a document at twice the sheet's resolution
        {nullptr, 96, 1440, 16 * 96.0f / 1440},  // a sheet in twips
        {&printer, 96, 96, 100},          // the device's resolution wins over the two others
        {&unset, 96, 96, 16},             // no screen resolution: unscaled
        {nullptr, 96, 0, 16},             // no standard resolution: unscaled
    };
    for (const Case& c : cases) {
        marker.ApplyToCanvas(Cv(), GI, c.sad, c.target, c.standard);
        EXPECT_NEAR(font->Size(), c.expected, 1e-3) << c.target << " " << c.standard;
        EXPECT_EQ(font->Family(), u"Courier New");
        EXPECT_TRUE(font->Style().Contains(fmx::fsItalic));
    }
}
