#include "fmx/SelectionPoint.h"

#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"

namespace fmx {

TSelectionPoint::TSelectionPoint() {
    SetCanFocus(false);
    SetStored(false);
    PlaceBounds();
}

void TSelectionPoint::SetGripSize(float Value) {
    FGripSize = std::isfinite(Value) ? std::max(Value, 1.f) : 1.f;
    PlaceBounds();
}

void TSelectionPoint::SetStemBelow(bool Value) {
    FStemBelow = Value;
    PlaceBounds();
}

void TSelectionPoint::SetColor(TAlphaColor Value) {
    FColor = Value;
    Repaint();
}

void TSelectionPoint::SetPosition(const TPointF& Value) {
    FPosition = Value;
    PlaceBounds();
}

// The bounds hold the circle (2 x GripSize square) and the stem (GripSize long) above or below it.
void TSelectionPoint::PlaceBounds() {
    const float g = FGripSize;
    const float top = FStemBelow ? FPosition.Y - g : FPosition.Y - 2 * g;
    SetBounds(FPosition.X - g, top, 2 * g, 3 * g);
}

void TSelectionPoint::BringToFront() {
    // Taking the point out of its parent and putting it back makes it the last child, painted
    // over the others (its widget, when there is one, goes on top too).
    TControl* parent = Parent();
    if (!parent || parent->Controls().back() == this) return;
    SetParent(nullptr);
    SetParent(parent);
}

void TSelectionPoint::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    const float g = FGripSize;
    // The circle's top in local coordinates: at 0 with the stem below, after the stem otherwise.
    const float circleTop = FStemBelow ? 0 : g;
    const float stemTop = FStemBelow ? g : 0;
    const float stemWidth = std::max(1.f, g / 3);
    canvas->Fill().SetKind(bkSolid);
    canvas->Fill().SetColor(FColor);
    canvas->FillRect(TRectF{g - stemWidth / 2, stemTop, g + stemWidth / 2, stemTop + 2 * g}, 1);
    canvas->FillEllipse(TRectF{0, circleTop, 2 * g, circleTop + 2 * g}, 1);
}

void TSelectionPoint::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
    if (Button != mbLeft) return;
    FPressed = true;
    // The press point relative to the centre, so that the grip does not jump to the pointer.
    FPressOffset = TPointF{Left() + X - FPosition.X, Top() + Y - FPosition.Y};
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TSelectionPoint::MouseMove(TShiftState Shift, float X, float Y) {
    (void)Shift;
    if (!FPressed) return;
    float nx = Left() + X - FPressOffset.X;
    float ny = Top() + Y - FPressOffset.Y;
    if (OnTrack) OnTrack(this, nx, ny);
    // A handler may have ended the drag (hidden or released the point); the point still moves.
    SetPosition(TPointF{nx, ny});
}

void TSelectionPoint::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
    if (Button != mbLeft || !FPressed) return;
    FPressed = false;
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

}  // namespace fmx
