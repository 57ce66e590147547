// The framework font: family, size and style, turned into a Qt font that measures the same on
// every device, and the metrics of that font (ascent, descent, underline and strike-out lines).
//
// Sizes are logical pixels (1/96 inch). Every font is resolved at a fixed 96 dpi with hinting
// off and fractional advances, so text measured for a printer or a PDF page lays out exactly as
// on the screen; the painter of each device only scales the outlines.
#pragma once

#include <QFont>

#include "rtl/Types.h"

namespace fmx {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle, 4>;

class TFont {
public:
    TFont() = default;
    TFont(const String& Family, float Size, TFontStyles Style = {})
        : FFamily(Family), FSize(Size), FStyle(Style) {}

    const String& Family() const { return FFamily; }
    void SetFamily(const String& Value) { FFamily = Value; }
    // Size in logical pixels (1/96 inch).
    float Size() const { return FSize; }
    void SetSize(float Value) { FSize = Value; }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) { FStyle = Value; }
    void Assign(const TFont& Source) { *this = Source; }
    bool operator==(const TFont&) const = default;

    // The Qt font for this font, resolved at the fixed 96 dpi (family substitution through
    // fontconfig happens inside Qt when the family is not installed).
    QFont ToQFont() const;

private:
    String FFamily = u"Arial";
    float FSize = 12;
    TFontStyles FStyle;
};

// Metrics of a font in logical pixels. Ascent and descent are positive distances from the
// baseline. The underline and strike-out lines come from the font's tables when it has valid
// ones (the Valid flags); positions are y-up distances from the baseline to the top edge of
// the line (so an underline below the baseline has a negative position).
struct TFontMetrics {
    float Ascent = 0;
    float Descent = 0;
    float Size = 0;  // the font's pixel size
    bool UnderlineValid = false;
    float UnderlinePosition = 0;
    float UnderlineThickness = 0;
    bool StrikeOutValid = false;
    float StrikeOutPosition = 0;
    float StrikeOutThickness = 0;
};

TFontMetrics GetFontMetrics(const TFont& Font);

// The resolution at which every font is measured.
inline constexpr double FixedFontDpi = 96.0;

}  // namespace fmx
