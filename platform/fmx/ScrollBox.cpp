#include "fmx/ScrollBox.h"

#include "fmx/GestureQt.h"

#include <algorithm>
#include <cmath>

namespace fmx {

namespace {

float Finite(float Value) { return std::isfinite(Value) ? Value : 0.f; }

}  // namespace

// ---------------------------------------------------------------- TScrollBar

void TScrollBar::SetMin(float Value) {
    FMin = Finite(Value);
    Clamp();
}

void TScrollBar::SetMax(float Value) {
    FMax = Finite(Value);
    Clamp();
}

void TScrollBar::SetViewportSize(float Value) {
    FViewportSize = std::max(0.f, Finite(Value));
    Clamp();
}

void TScrollBar::SetSmallChange(float Value) { FSmallChange = std::max(0.f, Finite(Value)); }

void TScrollBar::SetValue(float Value) {
    const float top = std::max(FMin, FMax - FViewportSize);
    const float v = std::clamp(std::isnan(Value) ? FMin : Value, FMin, top);
    if (v == FValue) return;
    FValue = v;
    if (OnChange) OnChange(this);
}

void TScrollBar::Clamp() { SetValue(FValue); }

// ---------------------------------------------------------------- TScrollContent

TScrollContent::TScrollContent(TCustomScrollBox* AScrollBox) : FScrollBox(AScrollBox) {
    SetCanFocus(false);
    SetStored(false);
    // The mouse reaches the scroll box through its content.
    SetHitTest(false);
    SetParent(AScrollBox);
}

TRectF TScrollContent::GetClipRect() const {
    const TPointF p = FScrollBox->ViewportPosition();
    return {p.X, p.Y, p.X + FScrollBox->ClientWidth(), p.Y + FScrollBox->ClientHeight()};
}

// ---------------------------------------------------------------- TScrollCalculations

void TScrollCalculations::MouseDown(bool Touch, float X, float Y) {
    FDown = false;
    if (!(Touch ? FTouchTracking : FMouseTracking) || !FScrollBox->ShowScrollBars()) return;
    FDown = true;
    FDownPoint = {X, Y};
    FDownPosition = FScrollBox->ViewportPosition();
}

void TScrollCalculations::MouseMove(float X, float Y) {
    if (!FDown) return;
    // The content follows the pointer: dragging down shows what is above.
    FScrollBox->SetViewportPosition({FDownPosition.X - (X - FDownPoint.X), FDownPosition.Y - (Y - FDownPoint.Y)});
}

void TScrollCalculations::MouseUp(float X, float Y) {
    MouseMove(X, Y);
    FDown = false;
}

// ---------------------------------------------------------------- TCustomScrollBox

TCustomScrollBox::TCustomScrollBox()
    : FVScrollBar(std::make_unique<TScrollBar>(orVertical)), FHScrollBar(std::make_unique<TScrollBar>(orHorizontal)) {
    FVScrollBar->SetMax(0);
    FHScrollBar->SetMax(0);
    FVScrollBar->OnChange = [this](rtl::TObject*) { BarChanged(orVertical); };
    FHScrollBar->OnChange = [this](rtl::TObject*) { BarChanged(orHorizontal); };
    FContent = std::make_unique<TScrollContent>(this);
    // No Realign here: it would make the scroll calculations before a descendant could supply
    // its own. The first resize or Realign does it.
    FContent->SetBounds(0, 0, Width(), Height());
    GrabTouchGestures(this);
}

TCustomScrollBox::~TCustomScrollBox() {
    // The bars' handlers call back into this object: no notification from here on.
    FVScrollBar->OnChange = nullptr;
    FHScrollBar->OnChange = nullptr;
    FContent.reset();
}

void TCustomScrollBox::SetShowScrollBars(bool Value) {
    if (FShowScrollBars == Value) return;
    if (!Value) SetViewportPosition({0, 0});
    FShowScrollBars = Value;
    Realign();
}

TPointF TCustomScrollBox::ViewportPosition() const {
    if (!FShowScrollBars) return {0, 0};
    return {FHScrollBar->Value(), FVScrollBar->Value()};
}

void TCustomScrollBox::SetViewportPosition(const TPointF& Value) {
    if (!FShowScrollBars) return;
    FHScrollBar->SetValue(Value.X);
    FVScrollBar->SetValue(Value.Y);
}

TScrollCalculations* TCustomScrollBox::AniCalculations() {
    // Made on first use rather than in the constructor, so that a descendant's override of
    // CreateAniCalculations is the one that runs.
    if (!FAniCalculations) FAniCalculations = CreateAniCalculations();
    return FAniCalculations.get();
}

std::unique_ptr<TScrollCalculations> TCustomScrollBox::CreateAniCalculations() {
    return std::make_unique<TScrollCalculations>(this);
}

void TCustomScrollBox::Realign() {
    // A bar moved by the recalculation may lead a handler back here: one pass at a time.
    if (FRealigning) return;
    const TPointF oldPos = ViewportPosition();
    const TRectF oldBounds = FContentBounds;
    const float oldW = FHScrollBar->ViewportSize(), oldH = FVScrollBar->ViewportSize();
    FRealigning = true;
    try {
        DoRealign();
    } catch (...) {
        FRealigning = false;
        throw;
    }
    FRealigning = false;
    const TPointF newPos = ViewportPosition();
    const bool sizeChanged = !(oldBounds == FContentBounds) || oldW != FHScrollBar->ViewportSize() ||
                             oldH != FVScrollBar->ViewportSize();
    if (sizeChanged || oldPos.X != newPos.X || oldPos.Y != newPos.Y) ViewportPositionChange(oldPos, newPos, sizeChanged);
}

void TCustomScrollBox::ViewportPositionChange(const TPointF& OldViewportPosition, const TPointF& NewViewportPosition,
    bool ContentSizeChanged) {
    if (OnViewportPositionChange) OnViewportPositionChange(this, OldViewportPosition, NewViewportPosition, ContentSizeChanged);
}

TRectF TCustomScrollBox::DoCalcContentBounds() {
    TRectF r;
    for (const TControl* c : FContent->Controls()) {
        if (!c->Visible()) continue;
        r.Right = std::max(r.Right, c->Left() + c->Width());
        r.Bottom = std::max(r.Bottom, c->Top() + c->Height());
    }
    return r;
}

void TCustomScrollBox::DoRealign() {
    FContentBounds = DoCalcContentBounds();
    const float w = std::max(Finite(FContentBounds.Right), ClientWidth());
    const float h = std::max(Finite(FContentBounds.Bottom), ClientHeight());
    FHScrollBar->SetMax(w);
    FHScrollBar->SetViewportSize(ClientWidth());
    FVScrollBar->SetMax(h);
    FVScrollBar->SetViewportSize(ClientHeight());
    PlaceContent();
    AniCalculations()->DoChanged();
}

void TCustomScrollBox::PlaceContent() {
    const TPointF p = ViewportPosition();
    FContent->SetBounds(-p.X, -p.Y, std::max(FHScrollBar->Max(), ClientWidth()),
                        std::max(FVScrollBar->Max(), ClientHeight()));
}

void TCustomScrollBox::BarChanged(TOrientation Orientation) {
    if (!FContent) return;  // still constructing
    PlaceContent();
    if (Orientation == orVertical)
        VScrollChange();
    else
        HScrollChange();
}

void TCustomScrollBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
    if (Button == mbLeft) AniMouseDown(Shift.Contains(ssTouch), X, Y);
}

void TCustomScrollBox::MouseMove(TShiftState Shift, float X, float Y) { AniMouseMove(Shift.Contains(ssTouch), X, Y); }

void TCustomScrollBox::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
    if (Button == mbLeft) AniMouseUp(Shift.Contains(ssTouch), X, Y);
}

void TCustomScrollBox::AniMouseDown(bool Touch, float X, float Y) { AniCalculations()->MouseDown(Touch, X, Y); }

void TCustomScrollBox::AniMouseMove(bool, float X, float Y) { AniCalculations()->MouseMove(X, Y); }

void TCustomScrollBox::AniMouseUp(bool, float X, float Y) {
    if (AniCalculations()->Down()) AniCalculations()->MouseUp(X, Y);
}

void TCustomScrollBox::MouseWheel(TShiftState Shift, Integer WheelDelta, bool& Handled) {
    if (Handled) return;
    const bool horizontal = Shift.Contains(ssShift) || Shift.Contains(ssHorizontal);
    TScrollBar* bar = horizontal ? HScrollBar() : VScrollBar();
    if (!bar) return;
    bar->SetValue(bar->Value() - float(WheelDelta) / 120.f * 3.f * bar->SmallChange());
    Handled = true;
}

void TCustomScrollBox::Resize() {
    TControl::Resize();
    Realign();
}

void TCustomScrollBox::CMGesture(const TGestureEventInfo& EventInfo) {
    bool handled = false;
    if (OnGesture) OnGesture(this, EventInfo, handled);
    if (!handled && EventInfo.GestureID == igiPan) PanScroll(EventInfo);
}

void TCustomScrollBox::PanScroll(const TGestureEventInfo& EventInfo) {
    // Scrolling follows the finger as kinetic scrolling follows a touch press; the flick after
    // the finger lifts (inertia) is not animated.
    if (EventInfo.Flags.Contains(gfInertia)) return;
    const TPointF p = AbsoluteToLocal(EventInfo.Location);
    if (EventInfo.Flags.Contains(gfBegin))
        AniMouseDown(true, p.X, p.Y);
    else if (EventInfo.Flags.Contains(gfEnd))
        AniMouseUp(true, p.X, p.Y);
    else
        AniMouseMove(true, p.X, p.Y);
}

}  // namespace fmx
