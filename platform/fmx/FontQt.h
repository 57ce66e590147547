// The Qt side of the framework font, for the platform layer's own sources only: engine code
// never includes this header (it reaches fonts through fmx/Font.h).
#pragma once

#include <QFont>
#include <QRawFont>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fmx/Font.h"

namespace fmx {

struct TShaperFont;  // its faces for shaping (fmx/ShapingQt.h)

// A font resolved at the fixed 96 dpi. Made once per family, size and style and shared by
// every TFont that names them; immutable except for the metrics read on first demand.
struct TResolvedFont {
    QFont Font;
    // The font Qt draws Font in, at its size (QRawFont::fromFont), where it is taken from the
    // family's resolution at another size (see ResolvedFamilyFace); invalid where Qt is asked
    // for it at this size when shaping first needs it.
    QRawFont Raw;
    // Distinct for every resolution in the process: the font's part of the shaped-text key.
    uint64_t Id = 0;
    // The font-cache generation it belongs to; a font of an older generation resolves again.
    uint64_t Generation = 0;
    // Line metrics (QFontMetricsF), used for the height of empty text.
    float Ascent = 0;
    float Descent = 0;
    mutable bool HaveMetrics = false;
    mutable TFontMetrics Metrics;
    // The distance between the default tab stops of a text layout, measured on first demand.
    mutable double TabStop = 0;
    // The faces HarfBuzz shapes it in, made on first demand on the UI thread.
    mutable std::shared_ptr<TShaperFont> Shaper;
};

// The font Qt draws Font in (a QFont of the fixed 96 dpi, its family, weight and slant as
// asked): for an outline font, the font Qt resolved for the same family and style at another
// size, taken at Font's size (see Font.cpp); invalid where Qt is to be asked at this size. UI
// thread.
QRawFont ResolvedFamilyFace(const QFont& Font);

// The Qt font of Font, resolved at the fixed 96 dpi (a copy: the resolved font may be released
// when the caches are emptied).
inline QFont ToQFont(const TFont& Font) { return Font.Resolved().Font; }

// The generation of the font caches; it grows each time they are emptied.
uint64_t FontCacheGeneration();

// Empties the shaped-text cache (defined with the text layout).
void ClearShapedTextCache();

// The shaped-text cache's bounds: at most MaxRuns runs and about MaxUnits UTF-16 units
// (defined with the text layout; the least recently used runs beyond new bounds are evicted).
// ShapedTextCacheBounds() gives the bounds the cache starts with. For tests.
struct TShapedTextCacheBounds {
    std::size_t MaxRuns;
    std::size_t MaxUnits;
};
TShapedTextCacheBounds ShapedTextCacheBounds();
void SetShapedTextCacheBounds(TShapedTextCacheBounds Bounds);

// Text shaped whole by one Qt layout and read unit by unit, past the cache (defined with the
// text layout): what pieces and segments must agree with. For tests; its cost grows with the
// square of the text.
class TShapedText;
TShapedText ShapeTextInOnePiece(const TFont& Font, std::u16string_view Text, bool RightToLeft);

}  // namespace fmx
