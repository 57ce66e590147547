// Drawing routines that items, backgrounds, list markers and the table painter share, all
// drawing through the drawing interface: outline text metrics, pictures at device resolution,
// the rotation matrix of rotated documents and pictures, styled underlines, a connector line
// between two rectangles, and bevel borders (left and top sides in one colour, right and
// bottom in another, any side hidden).
#pragma once

#include <memory>

#include "fmx/Types.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVTypes.h"

class TRVBooleanRect;

// A zeroed outline-metrics record filled by GraphicInterface, or null when the back end reports
// no record. An underscore size of 0 becomes 1.
std::unique_ptr<TRVFMXOutlineTextmetric> RVAllocOutlineTextMetrics(TRVFMXCanvas* RVCanvas,
    TRVGraphicInterface* GraphicInterface, rtl::TObject* TextDrawInfo);

// Bit 7 of the outline metrics' selection flags: the font asks for its typographic ascent,
// descent and line gap to space its lines.
constexpr Cardinal RVUseTypoMetricsFlag = 0x80;

// Canvas units per twip of a font of Points points selected on a canvas as Font (its size there
// over its size in twips): the grid the line metrics of text are rounded to. 0 when either size
// is unusable.
double RVFontUnitsPerTwip(const fmx::TFont* Font, double Points);

// The outline metrics a line of text takes in the canvas's selected font, the same for every item
// that shows text (text runs, list markers, note numbers and the other labels): those of
// RVAllocOutlineTextMetrics, where a font that asks for its typographic metrics
// (RVUseTypoMetricsFlag) has its ascent, descent and line gap each rounded to whole twips of
// UnitsPerTwip canvas units (RVFontUnitsPerTwip of its full-size font; 0 leaves them as measured),
// as the programs that write word-processing files compute line heights: the same pitch on every
// canvas, whatever its resolution. Null when the back end gives no record.
std::unique_ptr<TRVFMXOutlineTextmetric> RVAllocLineTextMetrics(TRVFMXCanvas* RVCanvas,
    TRVGraphicInterface* GraphicInterface, rtl::TObject* TextDrawInfo, double UnitsPerTwip);

// Draws Graphic into (X, Y, Width, Height), stretched or printed. A Width or Height of 0 or
// less takes the picture's own; with SD that size is converted from screen to device units
// (the position is not).
void RVDrawOrPrintBitmap(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* SD,
    TRVGraphicFM* Graphic, bool SmoothScaling, TRVGraphicInterface* GraphicInterface,
    bool Stretch, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height);

// The transform of rotation 0..3 (quarter turns) with the vertical alignment VAlign 0..2
// (top, centre, bottom) of a document of height DocHeight in a box of Width x Height.
void RVMakeRotationMatrix(fmx::TMatrix& M, Integer Rotation, Integer VAlign, TRVCoord DocHeight,
    TRVCoord Height, TRVCoord Width, TRVCoord OffY, TRVCoord OffX);

// Replaces Graphic by a raster copy of it turned by Rotation 0..3 (the other way from the
// document), 2 pixels smaller on each axis.
void RVRotateBitmap(std::unique_ptr<TRVGraphicFM>& Graphic, Integer Rotation,
    TRVGraphicInterface* GraphicInterface);

// A horizontal line of thickness W from X1 to X2 centred on Y, of Kind 0..6: solid, circular
// dots, dots, dashes, dash-dot, dash-dot-dot, sparse dots. Base (when not 0) is the pattern
// length in 96-dpi pixels.
void RVDrawStyledLine(TRVFMXCanvas* RVCanvas, TRVColor Color, Integer Kind, TRVCoord W,
    TRVCoord X1, TRVCoord X2, TRVCoord Y, TRVCoord Base, TRVGraphicInterface* GraphicInterface);

// A line joining the nearest edges of rectangles A and B (left, top, width, height).
void RVDrawLineBetweenRects(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface,
    TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight, TRVCoord BLeft,
    TRVCoord BTop, TRVCoord BWidth, TRVCoord BHeight);

// The sides of a bevel border to draw: those of VisibleBorders (all when null), without the
// bottom when Rect is less than Width high and without the right when it is less than Width
// wide.
void RVGetVisibleBorderSides(const TRVBooleanRect* VisibleBorders, const fmx::TRectF& Rect,
    bool& Left, bool& Top, bool& Right, bool& Bottom, TRVCoord Width);

// The border of Rect, Width thick, left and top in Color, right and bottom in Color2:
// RVDrawBevelBorderPoly joins the sides with diagonal corners, RVDrawBevelBorderRect with
// rectangles.
void RVDrawBevelBorderPoly(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GraphicInterface, TRVCoord Width,
    TRVColor Color2);
void RVDrawBevelBorderRect(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GraphicInterface, TRVCoord Width,
    TRVColor Color2);

// The thin variant: lines half a device pixel inside Rect.
void RVDrawBevelBorderLines(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    TRVColor Color2, bool Left, bool Top, bool Right, bool Bottom,
    TRVGraphicInterface* GraphicInterface, TRVCoord Width);
