// Shapes: a filled rectangle control (the drop caret of a document while something is dragged
// over it). Like every control it keeps its state in the object; a Qt widget mirrors it inside
// a widget application.
#pragma once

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

}  // namespace fmx
