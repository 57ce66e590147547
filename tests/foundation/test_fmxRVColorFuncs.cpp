#include <gtest/gtest.h>

#include <cmath>

#include "foundation/fmxRVColorFuncs.h"

namespace {

struct HLS {
    Integer H, L, S;
};

HLS ToHLS(TRVColor C) {
    HLS R{};
    RVColorToHLS(C, R.H, R.L, R.S);
    return R;
}

// A control with a theme text colour, as the viewer control.
class ThemedControl : public rtl::TObject, public IRVFMXTextColor {
public:
    TRVColor GetTextColor() const override { return 0xFF336699u; }
};

}  // namespace

TEST(RVColorFuncs, ColorToHLS) {
    struct { TRVColor C; Integer H, L, S; } Cases[] = {
        {0xFFFF0000u, 0, 120, 240},   // red
        {0xFF00FF00u, 80, 120, 240},  // green
        {0xFF0000FFu, 160, 120, 240}, // blue
        {0xFF808080u, 160, 120, 0},   // grey: undefined hue
        {0xFF000000u, 160, 0, 0},
        {0xFFFFFFFFu, 160, 240, 0},
        {0x00FF0000u, 0, 120, 240},   // alpha is ignored
        {0xFFFF00FFu, 200, 120, 240}, // magenta: hue wraps below zero
        {0xFF336699u, 140, 96, 120},
    };
    for (const auto& C : Cases) {
        const HLS R = ToHLS(C.C);
        EXPECT_EQ(R.H, C.H) << std::hex << C.C;
        EXPECT_EQ(R.L, C.L) << std::hex << C.C;
        EXPECT_EQ(R.S, C.S) << std::hex << C.C;
    }
}

TEST(RVColorFuncs, HLSToColor) {
    EXPECT_EQ(RVHLSToColor(0, 120, 240, 255), 0xFFFF0000u);
    EXPECT_EQ(RVHLSToColor(80, 120, 240, 255), 0xFF00FF00u);
    EXPECT_EQ(RVHLSToColor(160, 120, 240, 0x80), 0x800000FFu);
    EXPECT_EQ(RVHLSToColor(160, 240, 0, 255), 0xFFFFFFFFu);
    EXPECT_EQ(RVHLSToColor(160, 0, 0, 255), 0xFF000000u);
    EXPECT_EQ(RVHLSToColor(160, 120, 0, 255), 0xFF808080u);  // 127.5 rounds to the even 128
    // Saturated colours survive the round trip exactly.
    for (TRVColor C : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu}) {
        const HLS R = ToHLS(C);
        EXPECT_EQ(RVHLSToColor(R.H, R.L, R.S, 255), C) << std::hex << C;
    }
    // Any colour comes back within a few steps per channel.
    for (TRVColor C : {0xFF336699u, 0xFF123456u, 0xFFFEDCBAu, 0xFF010203u, 0xFFF0F0F1u}) {
        const HLS R = ToHLS(C);
        const TRVColor Back = RVHLSToColor(R.H, R.L, R.S, 255);
        for (int Shift : {0, 8, 16})
            EXPECT_NEAR(int((Back >> Shift) & 0xFF), int((C >> Shift) & 0xFF), 4) << std::hex << C;
    }
}

TEST(RVColorFuncs, LightnessInversionAndScaling) {
    EXPECT_EQ(RVInvertColorLightness(0xFF000000u), 0xFFFFFFFFu);
    EXPECT_EQ(RVInvertColorLightness(0xFFFFFFFFu), 0xFF000000u);
    EXPECT_EQ(RVInvertColorLightness(0), 0u);
    EXPECT_EQ(RVInvertColorLightness(0x80000000u), 0x80FFFFFFu);  // alpha kept
    EXPECT_EQ(RVInvertColorLightness(0xFFFF0000u), 0xFFFF0000u);  // L 120 maps to itself
    EXPECT_EQ(RVScaleColorLightness(0x40808080u, 2), 0xFFFFFFFFu);  // capped, and opaque
    EXPECT_EQ(RVScaleColorLightness(0x00FF0000u, 1), 0xFFFF0000u);
    EXPECT_EQ(RVScaleColorLightness(0xFFFF0000u, 0), 0xFF000000u);
    EXPECT_EQ(RVScaleColorLightness(0xFFFF0000u, -1), 0xFF000000u);
    EXPECT_EQ(RVScaleColorLightness(0xFFFF0000u, std::nan("")), 0xFF000000u);
}

TEST(RVColorFuncs, LuminanceAndGrey) {
    EXPECT_EQ(RVGetColorLuminance(0xFF000000u), 0);
    EXPECT_EQ(RVGetColorLuminance(0), 0);
    EXPECT_EQ(RVGetColorLuminance(0xFFFFFFFFu), 255);
    EXPECT_EQ(RVGetColorLuminance(0xFFFF0000u), 76);   // 76.5 rounds to even
    EXPECT_EQ(RVGetColorLuminance(0xFF00FF00u), 150);  // 150.45
    EXPECT_EQ(RVGetColorLuminance(0xFF0000FFu), 28);   // 28.05
    EXPECT_EQ(RVColorToGrayscale(0x80FF0000u), 0x804C4C4Cu);
    EXPECT_EQ(RVColorToGrayscale(0), 0u);
    EXPECT_EQ(RVColorToGrayscale(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(RVColorToRGB(0x12345678u), 0x12345678u);
}

TEST(RVColorFuncs, LegacyColorAndPrinterColor) {
    EXPECT_EQ(RVAlphaColorToTColor(0xFF112233u), 0x00332211);
    EXPECT_EQ(RVAlphaColorToTColor(0x00112233u), 0x00332211);
    EXPECT_EQ(RVAlphaColorToTColor(0), 0x1FFFFFFF);
    EXPECT_EQ(RVAlphaColorToTColor(0xFF000000u), 0);  // black is a colour, not "none"
    EXPECT_EQ(RVGetPrinterColor(0xFFF5F5F5u), 0xFFFFFFFFu);
    EXPECT_EQ(RVGetPrinterColor(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(RVGetPrinterColor(0xFFA9A9A9u), 0xFF808080u);
    EXPECT_EQ(RVGetPrinterColor(0xFFD3D3D3u), 0xFFC0C0C0u);
    EXPECT_EQ(RVGetPrinterColor(0x80D3D3D3u), 0x80D3D3D3u);
    EXPECT_EQ(RVGetPrinterColor(0xFF123456u), 0xFF123456u);
}

TEST(RVColorFuncs, ColorModes) {
    struct { TRVColorMode Mode; TRVColor In, Fore, Back; } Cases[] = {
        {rvcmColor, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u},
        {rvcmBlackAndWhite, 0xFFFF0000u, 0xFF000000u, 0xFFFFFFFFu},
        {rvcmBlackAndWhite, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {rvcmBlackAndWhite, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu},
        {rvcmBlackOnWhite, 0xFF00FF00u, 0xFF000000u, 0xFFFFFFFFu},
        {rvcmBlackOnWhite, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {rvcmBlackAndWhite, 0, 0, 0},                       // no colour stays none
        {rvcmPrinterColor, 0xFFD3D3D3u, 0xFFC0C0C0u, 0xFFC0C0C0u},
        {rvcmGrayScale, 0xFFA9A9A9u, 0xFF808080u, 0xFF808080u},  // printer colour first
        {rvcmGrayScale, 0xFFFF0000u, 0xFF4C4C4Cu, 0xFF4C4C4Cu},
        {rvcmFMXThemeColor, 0xFF000000u, 0xFF000000u, 0xFF000000u},  // no control: unchanged
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(RVApplyColorModeToColor(nullptr, C.In, C.Mode, false), C.Fore) << C.Mode << " " << std::hex << C.In;
        EXPECT_EQ(RVApplyColorModeToBackColor(nullptr, C.In, C.Mode, false), C.Back) << C.Mode << " " << std::hex << C.In;
    }
}

TEST(RVColorFuncs, ThemeColorAndDarkMode) {
    ThemedControl Themed;
    rtl::TObject Plain;
    EXPECT_EQ(RVApplyColorModeToColor(&Themed, 0xFF000000u, rvcmFMXThemeColor, false), 0xFF336699u);
    EXPECT_EQ(RVApplyColorModeToBackColor(&Themed, 0xFF000000u, rvcmFMXThemeColor, false), 0xFF336699u);
    // Only opaque black is replaced, and only by a control that has a theme colour.
    EXPECT_EQ(RVApplyColorModeToColor(&Themed, 0x80000000u, rvcmFMXThemeColor, false), 0x80000000u);
    EXPECT_EQ(RVApplyColorModeToColor(&Themed, 0xFF000001u, rvcmFMXThemeColor, false), 0xFF000001u);
    EXPECT_EQ(RVApplyColorModeToColor(&Plain, 0xFF000000u, rvcmFMXThemeColor, false), 0xFF000000u);
    EXPECT_EQ(RVApplyColorModeToColor(&Themed, 0xFF000000u, rvcmColor, false), 0xFF000000u);
    // Dark mode inverts last: black-and-white gives black, which turns white.
    EXPECT_EQ(RVApplyColorModeToColor(nullptr, 0xFFFF0000u, rvcmBlackAndWhite, true), 0xFFFFFFFFu);
    EXPECT_EQ(RVApplyColorModeToBackColor(nullptr, 0xFFFF0000u, rvcmBlackOnWhite, true), 0xFF000000u);
    EXPECT_EQ(RVApplyColorModeToColor(&Themed, 0xFF000000u, rvcmFMXThemeColor, true),
              RVInvertColorLightness(0xFF336699u));
    EXPECT_EQ(RVApplyColorModeToColor(nullptr, 0, rvcmColor, true), 0u);
}

TEST(RVColorFuncs, OpacityAndAlpha) {
    struct { TRVOpacity Opacity; Byte Alpha; } ToAlpha[] = {
        {-5, 0}, {0, 0}, {50000, 128}, {100000, 255}, {250000, 255}, {1, 0}, {99999, 255}, {196, 0}, {197, 1}};
    for (const auto& C : ToAlpha) EXPECT_EQ(RVOpacityToAlpha(C.Opacity), C.Alpha) << C.Opacity;
    EXPECT_EQ(RVAlphaToOpacity(128), 50196);
    EXPECT_EQ(RVAlphaToOpacity(0), 0);
    EXPECT_EQ(RVAlphaToOpacity(255), 100000);
    for (int A = 0; A <= 255; ++A) EXPECT_EQ(RVOpacityToAlpha(RVAlphaToOpacity(Byte(A))), A);
}

TEST(RVColorFuncs, EveryGreyHasTheUndefinedHueAndComesBack) {
    Integer PrevL = -1;
    for (int G = 0; G <= 255; ++G) {
        const TRVColor C = 0xFF000000u | (TRVColor(G) << 16) | (TRVColor(G) << 8) | TRVColor(G);
        const HLS R = ToHLS(C);
        EXPECT_EQ(R.H, 160) << G;
        EXPECT_EQ(R.S, 0) << G;
        EXPECT_GE(R.L, PrevL) << G;  // lightness never decreases as the grey gets lighter
        PrevL = R.L;
        // Lightness has fewer steps than a channel: the grey comes back within one step.
        const TRVColor Back = RVHLSToColor(R.H, R.L, R.S, 0xFF);
        EXPECT_NEAR(int(Back & 0xFF), G, 1) << G;
        EXPECT_EQ(Back >> 8 & 0xFF, Back & 0xFF);
    }
}
