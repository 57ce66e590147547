#include "fmx/ScrollBox.h"

#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "fmx/ControlsQt.h"
#include "fmx/GestureQt.h"
#include "fmx/ScrollBoxQt.h"
#include "rtl/Failures.h"

namespace fmx {

namespace {

float Finite(float Value) { return std::isfinite(Value) ? Value : 0.f; }

// Scroll bar widgets take whole numbers.
int BarInt(float Value) { return int(std::lround(std::clamp(Finite(Value), 0.f, float(INT_MAX / 2)))); }

}  // namespace

struct TCustomScrollBox::TBarWidgets {
    QPointer<QScrollBar> V, H;
    // The square between the two bars when both are shown: it covers the content there, which
    // would otherwise show through beside the bars.
    QPointer<QWidget> Corner;
};

QScrollBar* ScrollBarWidget(const TCustomScrollBox* Box, TOrientation Orientation) {
    if (!Box || !Box->BarWidgets()) return nullptr;
    return Orientation == orVertical ? Box->BarWidgets()->V.data() : Box->BarWidgets()->H.data();
}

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
    if (QWidget* box = ControlWidget(this)) {
        // The platform's own scroll bars, children of the box's widget made after the content, so
        // above it (controls placed on the box later, such as popups, stay above them). A bar
        // moved by the user sets the framework bar's value (which moves the content); the
        // widgets' own signals are blocked while they follow the framework bars.
        FBarWidgets = std::make_unique<TBarWidgets>();
        for (TOrientation o : {orVertical, orHorizontal}) {
            auto* w = new QScrollBar(o == orVertical ? Qt::Vertical : Qt::Horizontal, box);
            w->setFocusPolicy(Qt::NoFocus);  // the document keeps the focus
            w->setRange(0, 0);
            w->hide();
            TScrollBar* bar = o == orVertical ? FVScrollBar.get() : FHScrollBar.get();
            QObject::connect(w, &QScrollBar::valueChanged, w, [this, bar](int Value) {
                try {
                    if (FShowScrollBars) bar->SetValue(float(Value));
                } catch (...) {
                    // Nothing may leave a Qt signal handler; the bar keeps its value.
                    rtl::EventLoopError();
                }
                SyncBarWidgets();
            });
            (o == orVertical ? FBarWidgets->V : FBarWidgets->H) = w;
        }
        auto* corner = new QWidget(box);
        corner->setObjectName(QStringLiteral("ScrollBoxCorner"));
        corner->setBackgroundRole(QPalette::Window);
        corner->setAutoFillBackground(true);
        corner->hide();
        FBarWidgets->Corner = corner;
        FBarThickness = float(FBarWidgets->V->sizeHint().width());
    }
    // No Realign here: it would make the scroll calculations before a descendant could supply
    // its own. The first resize or Realign does it.
    FContent->SetBounds(0, 0, Width(), Height());
    GrabTouchGestures(this);
}

TCustomScrollBox::~TCustomScrollBox() {
    // The bars' handlers call back into this object: no notification from here on.
    FVScrollBar->OnChange = nullptr;
    FHScrollBar->OnChange = nullptr;
    if (FBarWidgets) {
        delete FBarWidgets->V.data();
        delete FBarWidgets->H.data();
        delete FBarWidgets->Corner.data();
    }
    FContent.reset();
}

void TCustomScrollBox::SetShowScrollBars(bool Value) {
    if (FShowScrollBars == Value) return;
    if (!Value) SetViewportPosition({0, 0});
    FShowScrollBars = Value;
    Realign();
}

float TCustomScrollBox::ClientWidth() const {
    return std::max(0.f, Width() - (FVBarShown ? FBarThickness : 0.f));
}

float TCustomScrollBox::ClientHeight() const {
    return std::max(0.f, Height() - (FHBarShown ? FBarThickness : 0.f));
}

void TCustomScrollBox::SetStyleLookup(const String& Value) {
    FStyleLookup = Value;
    QWidget* w = ControlWidget(this);
    if (!w) return;
    // A text area shows the palette's paper and ink; other boxes keep the window's colours
    // (and, as children, let their parent's background show).
    const bool textArea = Value == u"memostyle";
    w->setBackgroundRole(textArea ? QPalette::Base : QPalette::Window);
    w->setForegroundRole(textArea ? QPalette::Text : QPalette::WindowText);
    w->setAutoFillBackground(textArea);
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
    SyncBarWidgets();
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

void TCustomScrollBox::FitBars() {
    const float w = Finite(FContentBounds.Right), h = Finite(FContentBounds.Bottom);
    FVBarShown = FHBarShown = false;
    if (!FShowScrollBars || FBarThickness <= 0) return;
    // A bar that appears narrows the viewport, which may call for the other bar; bars only
    // appear from one round to the next, so three rounds settle it.
    for (int round = 0; round < 3; ++round) {
        FVBarShown = h > ClientHeight();
        FHBarShown = w > ClientWidth();
    }
}

void TCustomScrollBox::SyncBarWidgets() {
    if (!FBarWidgets) return;
    for (TOrientation o : {orVertical, orHorizontal}) {
        QScrollBar* w = ScrollBarWidget(this, o);
        if (!w) continue;
        const TScrollBar& bar = o == orVertical ? *FVScrollBar : *FHScrollBar;
        const bool shown = o == orVertical ? FVBarShown : FHBarShown;
        const QSignalBlocker block(w);
        w->setRange(BarInt(bar.Min()), std::max(BarInt(bar.Min()), BarInt(bar.Max() - bar.ViewportSize())));
        w->setPageStep(std::max(1, BarInt(bar.ViewportSize())));
        w->setSingleStep(std::max(1, BarInt(bar.SmallChange())));
        w->setValue(BarInt(bar.Value()));
        const int t = BarInt(FBarThickness);
        if (o == orVertical)
            w->setGeometry(BarInt(Width()) - t, 0, t, BarInt(ClientHeight()));
        else
            w->setGeometry(0, BarInt(Height()) - t, BarInt(ClientWidth()), t);
        w->setVisible(shown);
    }
    if (QWidget* corner = FBarWidgets->Corner.data()) {
        const int t = BarInt(FBarThickness);
        corner->setGeometry(BarInt(ClientWidth()), BarInt(ClientHeight()), t, t);
        corner->setVisible(FVBarShown && FHBarShown);
    }
}

void TCustomScrollBox::DoRealign() {
    FContentBounds = DoCalcContentBounds();
    FitBars();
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
    SyncBarWidgets();
    if (Orientation == orVertical)
        VScrollChange();
    else
        HScrollChange();
}

void TCustomScrollBox::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
    if (Button == mbLeft) AniMouseDown(Shift.Contains(ssTouch), X, Y);
}

void TCustomScrollBox::MouseMove(TShiftState Shift, float X, float Y) {
    AniMouseMove(Shift.Contains(ssTouch), X, Y);
    TControl::MouseMove(Shift, X, Y);
}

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
    // The content follows the finger from where the pan began; the flick after the finger
    // lifts (inertia) is not animated. The pan keeps its own start: the kinetic tracking of the
    // mouse handlers follows the pointer, which need not be where the fingers are.
    if (EventInfo.Flags.Contains(gfInertia)) return;
    const TPointF p = AbsoluteToLocal(EventInfo.Location);
    if (EventInfo.Flags.Contains(gfBegin)) {
        FPanning = ShowScrollBars();
        FPanStart = p;
        FPanPosition = ViewportPosition();
        return;
    }
    if (!FPanning) return;
    SetViewportPosition({FPanPosition.X - (p.X - FPanStart.X), FPanPosition.Y - (p.Y - FPanStart.Y)});
    if (EventInfo.Flags.Contains(gfEnd)) FPanning = false;
}

}  // namespace fmx
