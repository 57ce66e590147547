// The framework font: family, size and style, and the metrics of that font (ascent, descent,
// underline and strike-out lines).
//
// Sizes are logical pixels (1/96 inch). Every font is resolved at a fixed 96 dpi with hinting
// off and fractional advances, so text measured for a printer or a PDF page lays out exactly as
// on the screen; the painter of each device only scales the outlines.
//
// A font is resolved against the installed fonts once per family, size and style: the result
// (kept behind fmx/FontQt.h, which only the platform's own sources include) is remembered by
// the font value and shared by every copy of it, so measuring never resolves a font per call.
#pragma once

#include <cstdint>
#include <memory>

#include "rtl/Types.h"

namespace fmx {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = rtl::TSet<TFontStyle, 4>;

struct TResolvedFont;

class TFont {
public:
    TFont() = default;
    TFont(const String& Family, float Size, TFontStyles Style = {})
        : FFamily(Family), FSize(Size), FStyle(Style) {}

    const String& Family() const { return FFamily; }
    void SetFamily(const String& Value) {
        FFamily = Value;
        FResolved.reset();
    }
    // Size in logical pixels (1/96 inch).
    float Size() const { return FSize; }
    void SetSize(float Value) {
        FSize = Value;
        FResolved.reset();
    }
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value) {
        FStyle = Value;
        FResolved.reset();
    }
    void Assign(const TFont& Source) { *this = Source; }
    bool operator==(const TFont& o) const { return FFamily == o.FFamily && FSize == o.FSize && FStyle == o.FStyle; }

    // The installed font this font resolves to (see fmx/FontQt.h); resolved on first use and
    // again after the installed fonts change.
    const TResolvedFont& Resolved() const;

private:
    String FFamily = u"Arial";
    float FSize = 12;
    TFontStyles FStyle;
    mutable std::shared_ptr<const TResolvedFont> FResolved;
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
    // The line metrics of the font's own tables, unrounded (LineValid false when it has none):
    // the ascender, the descender (positive, below the baseline) and the line gap that word
    // processors space lines by. They are hhea's ascender, descender and line gap; OS/2's
    // typographic ones when the font asks for them (fsSelection bit 7); OS/2's Windows ascent
    // and descent, without a gap, when hhea gives neither ascender nor descender.
    bool LineValid = false;
    float LineAscent = 0;
    float LineDescent = 0;
    float LineGap = 0;
};

TFontMetrics GetFontMetrics(const TFont& Font);

// Empties the caches of resolved fonts and of shaped text (both per process, UI thread only).
// Called by itself when the installed fonts change; fonts already resolved resolve again on
// their next use.
void ClearFontCaches();

// The resolution at which every font is measured.
inline constexpr double FixedFontDpi = 96.0;

}  // namespace fmx
