// A selection point: the grip a finger or the mouse drags to move one end of a text selection
// (or the caret). It is a small control drawn by itself, a filled circle of radius GripSize with
// a short stem towards the text line, that follows the pointer while it is dragged.
//
// Position is the centre of the grip in the parent's coordinates; the control's bounds are
// placed around it (the circle and the stem, above or below the circle as StemBelow says).
// While the point is dragged each pointer move proposes a new centre (the press offset kept),
// OnTrack may change it (snap it to the text), and the point moves to what OnTrack leaves.
#pragma once

#include <functional>

#include "fmx/Controls.h"
#include "fmx/Types.h"

namespace fmx {

class TSelectionPoint : public TControl {
public:
    using TTrackEvent = std::function<void(rtl::TObject* Sender, float& X, float& Y)>;
    using TMouseEvent = std::function<void(rtl::TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;

    // A new point: not focusable, grip 7, stem below.
    TSelectionPoint();
    String ClassName() const override { return u"TSelectionPoint"; }

    // The radius of the grip circle (at least 1); the stem is as long as the radius.
    float GripSize() const { return FGripSize; }
    void SetGripSize(float Value);
    // The stem hangs below the circle (a point above the text) or rises above it (a point below).
    bool StemBelow() const { return FStemBelow; }
    void SetStemBelow(bool Value);
    // The fill colour of the grip and its stem.
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value);

    // The centre of the grip, in the parent's coordinates.
    TPointF Position() const { return FPosition; }
    void SetPosition(const TPointF& Value);
    // Puts the point above its siblings.
    void BringToFront();
    // Only the pan gesture reaches the point (the framework's other gestures go to the parent).
    bool PanOnly() const { return FPanOnly; }
    void SetPanOnly(bool Value) { FPanOnly = Value; }
    // A press on the point is being dragged.
    bool Pressed() const { return FPressed; }

    // While dragged: the proposed centre (parent coordinates); the handler may change it.
    TTrackEvent OnTrack;
    // The press and the release (points in the control's own coordinates).
    TMouseEvent OnMouseDown, OnMouseUp;

    void Paint() override;
    // A left press (mouse or touch) starts a drag; moves with the press held track; the release
    // ends it. Other buttons are ignored.
    void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
    void MouseMove(TShiftState Shift, float X, float Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;

private:
    // Places the bounds around the grip centre.
    void PlaceBounds();
    TPointF FPosition;
    float FGripSize = 7;
    bool FStemBelow = true;
    bool FPanOnly = false;
    bool FPressed = false;
    // The press point relative to the grip centre.
    TPointF FPressOffset;
    TAlphaColor FColor = 0xFF0078FFu;
};

}  // namespace fmx
