/*
 * Converts ARGB colours to an integer hue, lightness and saturation scale and back, and adapts
 * them for screen and print. The two ApplyColorModeTo functions share ApplyColorMode, which first
 * maps a colour for the theme, printer, grey or black-and-white mode and then inverts lightness
 * for dark mode. Inverting and scaling take the same path: RVColorToHLS, a change of L, then
 * RVHLSToColor. The functions keep no state between calls.
 */
#include "foundation/fmxRVColorFuncs.h"

#include <algorithm>
#include <cmath>

#include "foundation/fmxRVFuncs.h"

namespace {

constexpr Integer HLSMax = 240;   // hue, lightness and saturation run 0..240
constexpr Integer RGBMax = 255;
constexpr Integer UndefinedHue = HLSMax * 2 / 3;  // 160: the hue of greys

Integer RedOf(TRVColor C) { return (C >> 16) & 0xFF; }
Integer GreenOf(TRVColor C) { return (C >> 8) & 0xFF; }
Integer BlueOf(TRVColor C) { return C & 0xFF; }

// Channels are shifted without masking, so each must already lie in 0..255; a larger or negative
// value would spill into its neighbours.
TRVColor MakeColor(Byte A, Integer R, Integer G, Integer B) {
    return (TRVColor(A) << 24) | (TRVColor(R) << 16) | (TRVColor(G) << 8) | TRVColor(B);
}

// The clamp absorbs overshoot from the half-step terms in RVHLSToColor: (240 * 255 + 120) / 240 is
// 255.5, which may round to 256.
Integer ToChannel(double V) { return std::clamp<Integer>(RVRoundFloat(V), 0, RGBMax); }

double HueToRGB(double Magic1, double Magic2, double Hue) {
    // RVHLSToColor passes H plus or minus 80, so with H in 0..240 one turn either way is enough.
    if (Hue < 0) Hue += HLSMax;
    if (Hue > HLSMax) Hue -= HLSMax;
    double R;
    // The channel climbs from Magic1 to Magic2 over hues 0..40, stays there to 120, falls back by
    // 160 and rests at Magic1 for the remainder.
    if (Hue < HLSMax / 6)
        R = Magic1 + ((Magic2 - Magic1) * Hue + HLSMax / 12) / (HLSMax / 6);
    else if (Hue < HLSMax / 2)
        R = Magic2;
    else if (Hue < HLSMax * 2 / 3)
        R = Magic1 + ((Magic2 - Magic1) * (HLSMax * 2 / 3 - Hue) + HLSMax / 12) / (HLSMax / 6);
    else
        R = Magic1;
    return RVRoundFloat(R);
}

TRVColor ApplyColorMode(const rtl::TObject* Control, TRVColor Color, TRVColorMode ColorMode, bool DarkMode,
                        bool Background) {
    // None must leave here first, or the black-and-white modes would turn a missing colour into a
    // solid one.
    if (Color == rvclNone) return Color;
    switch (ColorMode) {
        case rvcmFMXThemeColor:
            if (Color == rvclBlack && Control != nullptr)
                if (auto* Themed = dynamic_cast<const IRVFMXTextColor*>(Control)) Color = Themed->GetTextColor();
            break;
        case rvcmPrinterColor: Color = RVGetPrinterColor(Color); break;
        case rvcmGrayScale: Color = RVColorToGrayscale(RVGetPrinterColor(Color)); break;
        case rvcmBlackAndWhite:
        case rvcmBlackOnWhite:
            Color = (Background || Color == rvclWhite) ? rvclWhite : rvclBlack;
            break;
        default: break;
    }
    // Inversion comes last and so acts on the mapped colour: a black-and-white background, made
    // white above, ends black in dark mode.
    return DarkMode ? RVInvertColorLightness(Color) : Color;
}

}  // namespace

Integer RVGetColorLuminance(TRVColor Color) {
    if (Color == rvclNone) return 0;
    return RVRoundFloat(0.3 * RedOf(Color) + 0.59 * GreenOf(Color) + 0.11 * BlueOf(Color));
}

TRVColor RVColorToGrayscale(TRVColor Color) {
    if (Color == rvclNone) return 0;
    const Integer Grey = std::min(RVGetColorLuminance(Color), RGBMax);
    return (Color & 0xFF000000u) | MakeColor(0, Grey, Grey, Grey);
}

void RVColorToHLS(TRVColor Color, Integer& H, Integer& L, Integer& S) {
    const Integer R = RedOf(Color), G = GreenOf(Color), B = BlueOf(Color);
    const Integer Max = std::max({R, G, B}), Min = std::min({R, G, B});
    L = ((Max + Min) * HLSMax + RGBMax) / (2 * RGBMax);
    if (Max == Min) {
        S = 0;
        H = UndefinedHue;
        return;
    }
    // Max and Min differ from here on, so Diff, Sum and 2 * RGBMax - Sum are above zero and can
    // divide. For pure red, Sum and Diff are 255, L is 120, S is 240 and H is 0.
    const Integer Sum = Max + Min, Diff = Max - Min;
    if (L <= HLSMax / 2)
        S = (Diff * HLSMax + Sum / 2) / Sum;
    else
        S = (Diff * HLSMax + (2 * RGBMax - Sum) / 2) / (2 * RGBMax - Sum);
    const Integer RDelta = ((Max - R) * (HLSMax / 6) + Diff / 2) / Diff;
    const Integer GDelta = ((Max - G) * (HLSMax / 6) + Diff / 2) / Diff;
    const Integer BDelta = ((Max - B) * (HLSMax / 6) + Diff / 2) / Diff;
    if (R == Max)
        H = BDelta - GDelta;
    else if (G == Max)
        H = HLSMax / 3 + RDelta - BDelta;
    else
        H = 2 * HLSMax / 3 + GDelta - RDelta;
    // With red greatest and blue above green the difference is negative: R 255, G 0, B 128 gives
    // 20 - 40 = -20, stored as 220.
    if (H < 0) H += HLSMax;
    if (H > HLSMax) H -= HLSMax;
}

TRVColor RVHLSToColor(Integer H, Integer L, Integer S, Byte Alpha) {
    if (S == 0) {
        const Integer Grey = ToChannel(double(L) * RGBMax / HLSMax);
        return MakeColor(Alpha, Grey, Grey, Grey);
    }
    const double Lf = L, Sf = S;
    const double Magic2 = L <= HLSMax / 2 ? (Lf * (HLSMax + Sf) + HLSMax / 2) / HLSMax
                                          : Lf + Sf - (Lf * Sf + HLSMax / 2) / HLSMax;
    const double Magic1 = 2 * Lf - Magic2;
    auto Channel = [&](double Hue) {
        return ToChannel((HueToRGB(Magic1, Magic2, Hue) * RGBMax + HLSMax / 2) / HLSMax);
    };
    return MakeColor(Alpha, Channel(H + HLSMax / 3.0), Channel(H), Channel(H - HLSMax / 3.0));
}

TRVColor RVInvertColorLightness(TRVColor Color) {
    if (Color == rvclNone) return Color;
    Integer H, L, S;
    RVColorToHLS(Color, H, L, S);
    return RVHLSToColor(H, HLSMax - L, S, static_cast<Byte>(Color >> 24));
}

TRVColor RVScaleColorLightness(TRVColor Color, double Factor) {
    Integer H, L, S;
    RVColorToHLS(Color, H, L, S);
    const double Product = L * Factor;
    // NaN, such as zero lightness times an infinite factor, has no place in the range and counts
    // as 0; a negative product also ends at 0.
    const double Scaled = std::isnan(Product) ? 0.0 : std::clamp<double>(RVRoundFloat(Product), 0.0, HLSMax);
    return RVHLSToColor(H, static_cast<Integer>(Scaled), S, 0xFF);
}

Integer RVAlphaColorToTColor(TRVColor Color) {
    if (Color == rvclNone) return 0x1FFFFFFF;
    return static_cast<Integer>((BlueOf(Color) << 16) | (GreenOf(Color) << 8) | RedOf(Color));
}

TRVColor RVGetPrinterColor(TRVColor Color) {
    // The match includes the alpha byte, so a half-transparent dark grey passes unchanged.
    switch (Color) {
        case 0xFFF5F5F5u:   // white smoke
        case 0xFFFFFFFFu: return 0xFFFFFFFFu;   // white
        case 0xFFA9A9A9u: return 0xFF808080u;   // dark grey -> grey
        case 0xFFD3D3D3u: return 0xFFC0C0C0u;   // light grey -> silver
        default: return Color;
    }
}

TRVColor RVApplyColorModeToColor(const rtl::TObject* Control, TRVColor Color, TRVColorMode ColorMode, bool DarkMode) {
    return ApplyColorMode(Control, Color, ColorMode, DarkMode, false);
}

TRVColor RVApplyColorModeToBackColor(const rtl::TObject* Control, TRVColor Color, TRVColorMode ColorMode, bool DarkMode) {
    return ApplyColorMode(Control, Color, ColorMode, DarkMode, true);
}

Byte RVOpacityToAlpha(TRVOpacity Opacity) {
    if (Opacity <= 0) return 0;
    if (Opacity >= 100000) return 255;
    // Opacity counts thousandths of a percent: 20000 gives 51, and RVAlphaToOpacity turns 51 back
    // into 20000.
    return static_cast<Byte>(RVRoundFloat(Opacity * 255.0 / 100000));
}

TRVOpacity RVAlphaToOpacity(Byte Alpha) { return static_cast<TRVOpacity>(RVRoundFloat(Alpha / 255.0 * 100000)); }
