// Colour routines: luminance and grey, hue-lightness-saturation on the 0..240 scale, the
// dark-mode inversion of lightness, the colour modes of printing and themes, the legacy colour
// value of component streams, and opacity to alpha.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// How colours are adapted when drawing and printing.
enum TRVColorMode { rvcmColor, rvcmFMXThemeColor, rvcmPrinterColor, rvcmGrayScale, rvcmBlackAndWhite, rvcmBlackOnWhite };

// Implemented by a control that has a theme text colour (the viewer control): in the theme
// colour mode, opaque black is drawn in this colour.
class IRVFMXTextColor {
public:
    virtual ~IRVFMXTextColor() = default;
    virtual TRVColor GetTextColor() const = 0;
};

// 0 for the colour 0; else 0.3 R + 0.59 G + 0.11 B, rounded.
Integer RVGetColorLuminance(TRVColor Color);
// 0 for 0; else the grey of the luminance, alpha kept.
TRVColor RVColorToGrayscale(TRVColor Color);
// Hue, lightness and saturation (0..240) of the colour; alpha is ignored. Greys have hue 160.
void RVColorToHLS(TRVColor Color, Integer& H, Integer& L, Integer& S);
TRVColor RVHLSToColor(Integer H, Integer L, Integer S, Byte Alpha);
// The dark-mode colour: the same hue, saturation and alpha with lightness 240 - L; 0 stays 0.
TRVColor RVInvertColorLightness(TRVColor Color);
// The colour with its lightness multiplied by Factor (capped at 240), always opaque.
TRVColor RVScaleColorLightness(TRVColor Color, double Factor);
inline TRVColor RVColorToRGB(TRVColor Color) { return Color; }
// The colour with its alpha byte replaced by the low byte of Alpha (0 transparent, 255 opaque).
inline TRVColor RVColorWithAlpha(TRVColor Color, Integer Alpha) {
    return (Color & 0x00FFFFFFu) | (static_cast<TRVColor>(Alpha & 0xFF) << 24);
}
// The legacy colour value of component streams: red in the low byte, alpha dropped;
// the colour 0 gives 0x1FFFFFFF (the legacy value for none).
Integer RVAlphaColorToTColor(TRVColor Color);
// Near-white and light greys adjusted for printing.
TRVColor RVGetPrinterColor(TRVColor Color);
// A foreground colour (lines, borders, markers) adapted to a colour mode, then inverted for
// dark mode. Control answers the theme text colour when it implements IRVFMXTextColor.
TRVColor RVApplyColorModeToColor(const rtl::TObject* Control, TRVColor Color, TRVColorMode ColorMode, bool DarkMode);
// The same for a background colour: black-and-white modes make every background white.
TRVColor RVApplyColorModeToBackColor(const rtl::TObject* Control, TRVColor Color, TRVColorMode ColorMode, bool DarkMode);
Byte RVOpacityToAlpha(TRVOpacity Opacity);
TRVOpacity RVAlphaToOpacity(Byte Alpha);
