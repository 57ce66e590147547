// Shapes: a filled rectangle control (the drop caret of a document while something is dragged
// over it) and a line control (the rule of a table while it is dragged). Like every control it keeps its state in the object; a Qt widget mirrors it inside
// a widget application.
#pragma once

#include "fmx/Canvas.h"
#include "fmx/Controls.h"

namespace fmx {

class TRectangle : public TControl {
public:
    TRectangle();
    String ClassName() const override { return u"TRectangle"; }
    // The colour that fills the rectangle (opaque black by default); it has no outline.
    TAlphaColor FillColor() const { return FFillColor; }
    void SetFillColor(TAlphaColor Value);

private:
    TAlphaColor FFillColor = 0xFF000000;
};

// The direction of a line control's line.
enum TLineType { ltDiagonal, ltTop, ltLeft };

// A line across the control: ltLeft a vertical line along its left side, ltTop a horizontal
// one along its top, ltDiagonal from the top-left to the bottom-right corner; stroked with the
// colour, thickness and dash of its stroke. It takes no mouse input and is never streamed.
class TLine : public TControl {
public:
    TLine();
    String ClassName() const override { return u"TLine"; }
    TLineType LineType() const { return FLineType; }
    void SetLineType(TLineType Value);
    TAlphaColor StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(TAlphaColor Value);
    float StrokeThickness() const { return FStrokeThickness; }
    void SetStrokeThickness(float Value);
    TStrokeDash StrokeDash() const { return FStrokeDash; }
    void SetStrokeDash(TStrokeDash Value);
    // The line on Canvas(), in the middle of the first StrokeThickness pixels.
    void Paint() override;

private:
    TLineType FLineType = ltDiagonal;
    TAlphaColor FStrokeColor = 0xFF000000;
    float FStrokeThickness = 1;
    TStrokeDash FStrokeDash = sdSolid;
};

}  // namespace fmx
