// The per-paint wrapper of a framework canvas.
//
// TRVFMXCanvas carries, for one drawing or measuring pass, the state a device-context interface
// needs that the framework canvas lacks (font colour, current point, gradient geometry, a path
// under construction, text alignment, the inside-frame pen flag, a stack of saved canvas
// states, viewport and window rectangles, the BeginScene count). It makes the text layouts that
// all text measuring and drawing use, and answers the questions whose answers differ between
// canvas implementations. TRVFMXCanvasSkia takes its text metrics from the font's own tables;
// the drawing interface (fmxRVGrInFM) creates it for every canvas of this system.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVGrIn.h"

// Text flags of the framework's text drawing.
enum TFillTextFlag { ftRightToLeft };
using TFillTextFlags = rtl::TSet<TFillTextFlag, 1>;

class TRVFMXCanvas : public rtl::TObject {
public:
    TRVFMXCanvas(fmx::TCanvas* ACanvas, TRVColor AFontColor);
    ~TRVFMXCanvas() override;
    String ClassName() const override { return u"TRVFMXCanvas"; }

    fmx::TCanvas* Canvas() const { return FCanvas; }
    TRVColor FontColor() const { return FFontColor; }
    void SetFontColor(TRVColor Value) { FFontColor = Value; }
    fmx::TPointF DrawingPoint() const { return FDrawingPoint; }
    void SetDrawingPoint(const fmx::TPointF& Value) { FDrawingPoint = Value; }
    fmx::TPointF StartGradientPoint() const { return FStartGradientPoint; }
    void SetStartGradientPoint(const fmx::TPointF& Value) { FStartGradientPoint = Value; }
    fmx::TPointF EndGradientPoint() const { return FEndGradientPoint; }
    void SetEndGradientPoint(const fmx::TPointF& Value) { FEndGradientPoint = Value; }
    fmx::TPathData* Path() const { return FPath.get(); }
    void SetPath(std::unique_ptr<fmx::TPathData> Value) { FPath = std::move(Value); }
    TRVTextAlignOptions TextAlignOptions() const { return FTextAlignOptions; }
    void SetTextAlignOptions(TRVTextAlignOptions Value) { FTextAlignOptions = Value; }
    bool IsInsideFrame() const { return FIsInsideFrame; }
    void SetIsInsideFrame(bool Value) { FIsInsideFrame = Value; }
    // The extra room after every caret stop of the text this wrapper measures and draws (the
    // character spacing of a text style, set through SetTextCharacterExtra); 0 for none.
    TRVCoord CharExtra() const { return FCharExtra; }
    void SetCharExtra(TRVCoord Value) { FCharExtra = Value; }
    // Whether lower-case letters are measured and drawn as smaller capitals (a text style's
    // small capitals, set through SetTextSmallCaps).
    bool SmallCaps() const { return FSmallCaps; }
    void SetSmallCaps(bool Value) { FSmallCaps = Value; }

    // Viewport and window of the mapping; both (0, 0, 1, 1) after creation.
    fmx::TRectF ViewPortRect{0, 0, 1, 1};
    fmx::TRectF WindowRect{0, 0, 1, 1};
    // The number of successful BeginScene calls made by InitDrawing.
    Integer BeginSceneCounter = 0;

    // ---- virtual operations
    virtual std::unique_ptr<fmx::TTextLayout> NewTextLayout();
    // ATextLayout may be null: a layout of "Wg" is measured then.
    virtual void GetTextMetrics(TRVFMXTextMetric& ATextMetric, fmx::TTextLayout* ATextLayout);
    virtual void GetOutlineTextMetrics(TRVFMXOutlineTextmetric& OTM, fmx::TTextLayout* ATextLayout);
    virtual void SetPenAntiAliasing(bool Value);
    virtual bool DrawJustifiedText(fmx::TTextLayout* ATextLayout, TRVCoord ExtraSpaceWidth);
    virtual Integer GetPenAntiAliasing();
    virtual void RestorePenAntiAliasing(Integer Value);
    virtual bool FastImageScaling();
    virtual bool NeedsLinePatternOffset();
    virtual bool SupportsJustifiedText();
    virtual bool CanBeAssignedToBitmap();

    // ---- text layouts
    TFillTextFlags GetFillTextFlags() const;
    // A new single-line layout of S at (Left, Top) in the canvas font and the font colour.
    // With AdjustCoord its x moves by GetTextXShift, so the first glyph starts at Left.
    // At: where S stands in the caller's text (null: unknown); a text inside the piece of a
    // text source is answered from its whole text's shaped form where that is exact.
    std::unique_ptr<fmx::TTextLayout> CreateTextLayout(const String& S, TRVCoord Left, TRVCoord Top,
                                                       bool AdjustCoord, const Char* At = nullptr);
    // The text source of the piece being drawn: the piece [Piece, Piece + PieceLength) is
    // Whole[Offset, ...), Whole being the text the formatting measured the piece in (its item's
    // text). While it is set, a text drawn from inside the piece is read from the shaped form
    // of Whole (fmx::ShapedPiece) instead of being shaped on its own, where that gives the
    // same glyphs; its units are compared with Whole's first. Whole must stay unchanged while
    // it is set (the drawing interface's SetTextSource, for one piece).
    void SetTextSource(const Char* Piece, Integer PieceLength, std::u16string_view Whole, Integer Offset);
    void ClearTextSource() { FSourcePiece = nullptr; }
    // The shaped form of S standing at At, from the text source; unassigned when S is not
    // inside the piece or cannot be read from the whole text.
    fmx::TShapedText ShapeFromSource(const Char* At, std::u16string_view S);
    TRVCoord GetTextXShift(fmx::TTextLayout* ATextLayout);
    // The shaped form of S in the canvas font and reading direction (from the shaped-text
    // cache); what a layout of S would answer, without making one.
    fmx::TShapedText ShapeText(std::u16string_view S);
    // Uses ATextLayout, or a layout of S when it is null.
    fmx::TSizeF GetTextSize(std::u16string_view S, fmx::TTextLayout* ATextLayout);
    // The size of the first ALength units of the layout (a text layout held by ATextLayout);
    // may replace the layout with a layout of only those units, at the same place.
    fmx::TSizeF GetTextStartSize(TRVTextDrawInfo& ATextLayout, Integer ALength);
    TRVCoord GetTextRangeWidth(fmx::TTextLayout* ATextLayout, Integer APos, Integer ALength);

    // ---- saved states (a stack; element 0 is never used)
    void SaveState();
    // Raises ERodoVudaError "Unmatched restore canvas state" when nothing is saved.
    void RestoreState();

    // ---- gradients: stretch the fill's gradient onto the shape being filled
    void AdjustGradientFor(const fmx::TRectF& R);
    void AdjustGradientFor(const fmx::TPolygon& P);

    // Rectangles that touch (one's right edge on the other's left edge) become one.
    static void MergeTouchingRects(std::vector<fmx::TRectF>& Rects);

protected:
    // The canvas font, or a default font for a wrapper without a canvas.
    fmx::TFont& CanvasFont();

private:
    // The canvas font as text is laid out and shaped in it (Courier switched to Courier New);
    // the canvas font itself is switched, so that later measuring agrees.
    fmx::TFont& ShapingFont();

    fmx::TCanvas* FCanvas = nullptr;  // not owned
    TRVColor FFontColor = 0;
    fmx::TPointF FDrawingPoint;
    fmx::TPointF FStartGradientPoint;
    fmx::TPointF FEndGradientPoint;
    std::unique_ptr<fmx::TPathData> FPath;
    TRVTextAlignOptions FTextAlignOptions{rvtaoTop, rvtaoLeft};
    bool FIsInsideFrame = false;
    TRVCoord FCharExtra = 0;
    bool FSmallCaps = false;
    const Char* FSourcePiece = nullptr;
    Integer FSourcePieceLength = 0;
    std::u16string_view FSourceWhole;
    Integer FSourceOffset = 0;
    Integer FSaveStateIndex = 0;
    std::vector<fmx::TCanvasSaveState*> FSaveStates;  // owned by the canvas
    fmx::TFont FNoCanvasFont;
};

// The wrapper for the canvases of this system: metrics from the font's ascent and descent and
// from its underline and strike-out tables.
class TRVFMXCanvasSkia : public TRVFMXCanvas {
public:
    using TRVFMXCanvas::TRVFMXCanvas;
    String ClassName() const override { return u"TRVFMXCanvasSkia"; }
    void GetTextMetrics(TRVFMXTextMetric& ATextMetric, fmx::TTextLayout* ATextLayout) override;
    void GetOutlineTextMetrics(TRVFMXOutlineTextmetric& OTM, fmx::TTextLayout* ATextLayout) override;
};

// The registered class of the wrapper for outline-font canvases, as a factory; the drawing
// interface raises an error when it is cleared. It starts as TRVFMXCanvasSkia's.
using TRVFMXCanvasFactory = std::unique_ptr<TRVFMXCanvas> (*)(fmx::TCanvas* ACanvas, TRVColor AFontColor);
extern TRVFMXCanvasFactory RVFMXCanvasSkiaClass;
std::unique_ptr<TRVFMXCanvas> RVCreateFMXCanvasSkia(fmx::TCanvas* ACanvas, TRVColor AFontColor);

// Documents often name "Courier", which outline-font systems only know as "Courier New": switches
// Font's family to that (any case of "courier"). The canvas does it before it lays out or shapes
// text, and shaping ahead of time must do the same to ask for the same fonts.
void RVSwitchCourierFont(fmx::TFont& Font);
