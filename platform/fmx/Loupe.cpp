/*
 * Magnifies part of a window by painting its control tree a second time, through a scaling matrix,
 * into an image that is then drawn clipped to the loupe's shape. TLoupe holds mode, position,
 * centre and zoom; its inner control reads them back when it paints, so the setters only store a
 * value and ask for a repaint or a new placement. ShowFor must run before anything appears, as it
 * gives the control its target and its parent. CreateLoupeService chooses between a replaceable
 * factory and this loupe.
 */
#include "fmx/Loupe.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "fmx/GraphicsQt.h"
#include "rtl/Failures.h"

namespace fmx {

namespace {

// Built on first use, so it is ready even for a caller running during static initialisation. The
// reference lets SetLoupeServiceFactory replace the content in place.
TLoupeServiceFactory& Factory() {
    static TLoupeServiceFactory factory;
    return factory;
}

TControl* TopLevelOf(TControl* C) {
    while (C->Parent()) C = C->Parent();
    return C;
}

// Paints Control and its visible children (Skip and its children left out) on Canvas, whose
// matrix maps absolute coordinates; each control paints in its own coordinates, clipped to its
// bounds.
void PaintTree(TControl* Control, TCanvas& Canvas, const TMatrix& Base, const TControl* Skip, int Depth) {
    if (Control == Skip || !Control->Visible() || Depth > 64) return;
    const TPointF origin = Control->LocalToAbsolute({0, 0});
    TMatrix move;
    move.m31 = origin.X;
    move.m32 = origin.Y;
    TCanvasSaveState* state = Canvas.SaveState();
    // Row vectors: the left factor applies first, so a local point becomes absolute and then goes
    // through Base. Each control starts from its own absolute origin, so parents' offsets are not
    // added up along the recursion.
    Canvas.SetMatrix(move * Base);
    Canvas.IntersectClipRect(Control->LocalRect());
    // The control's previous temporary canvas is put back afterwards, also when Paint throws, so
    // that it does not keep a pointer to this short-lived one.
    TCanvas* saved = Control->TempCanvas();
    Control->SetTempCanvas(&Canvas);
    try {
        Control->Paint();
    } catch (...) {
        // What fails to paint stays unpainted in the loupe too; the error is reported.
        rtl::EventLoopError();
    }
    Control->SetTempCanvas(saved);
    // Restored before the children, so each starts from the caller's matrix and clip.
    Canvas.RestoreState(state);
    // A copy: painting may not change the children, but a list that does must not break this.
    const std::vector<TControl*> children = Control->Controls();
    for (TControl* child : children) PaintTree(child, Canvas, Base, Skip, Depth + 1);
}

}  // namespace

// A factory in place has the last word: a null it returns is passed on, without falling back to
// TLoupe. The cast fails when there is no application object or it is not a widget application.
std::unique_ptr<ILoupeService> CreateLoupeService() {
    if (Factory()) return Factory()();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) return std::make_unique<TLoupe>();
    return nullptr;
}

TLoupeServiceFactory SetLoupeServiceFactory(TLoupeServiceFactory AFactory) {
    TLoupeServiceFactory old = std::move(Factory());
    Factory() = std::move(AFactory);
    return old;
}

// ---------------------------------------------------------------- TLoupe

class TLoupe::TLoupeControl : public TControl {
public:
    explicit TLoupeControl(TLoupe* AOwner) : FOwner(AOwner) {
        SetCanFocus(false);
        SetHitTest(false);
        SetStored(false);
        SetVisible(false);
    }
    // Withdraws the free notification, so the target is not left holding a pointer to this
    // control.
    ~TLoupeControl() override { SetTarget(nullptr); }
    String ClassName() const override { return u"TLoupeControl"; }
    // The control magnified (not owned; forgotten when it is freed).
    TControl* Target = nullptr;
    void SetTarget(TControl* Value) {
        if (Value == Target) return;
        if (Target) Target->RemoveFreeNotification(this);
        Target = Value;
        if (Target) Target->FreeNotification(this);
    }
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override {
        TControl::Notification(AComponent, Operation);
        if (Operation == rtl::opRemove && AComponent && AComponent == Target) {
            // Cleared directly, not through SetTarget, which would call back into the control
            // being freed.
            Target = nullptr;
            SetVisible(false);
        }
    }

    void Paint() override {
        TCanvas* canvas = Canvas();
        if (!canvas || !Target || FPainting) return;
        QPainter* painter = canvas->Painter();
        if (!painter) return;
        // A loupe inside what it magnifies would paint itself again: once at a time.
        FPainting = true;
        const float w = Width(), h = Height(), zoom = FOwner->FZoom;
        const int iw = std::max(1, int(std::ceil(w))), ih = std::max(1, int(std::ceil(h)));
        QImage image(iw, ih, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; white is what shows where no control paints, such as
        // beyond the window's edge.
        image.fill(Qt::white);
        {
            TCanvas source(&image, ckScreen);
            if (source.BeginScene()) {
                // Absolute point P shows at (P - centre) * zoom + the loupe's middle.
                TMatrix toCentre, scale, toMiddle;
                toCentre.m31 = -FOwner->FCenter.X;
                toCentre.m32 = -FOwner->FCenter.Y;
                scale.m11 = zoom;
                scale.m22 = zoom;
                toMiddle.m31 = w / 2;
                toMiddle.m32 = h / 2;
                // The factors apply from left to right. With centre (200, 100), zoom 1.4 and a 120
                // x 120 loupe, point (210, 100) moves to (10, 0), scales to (14, 0) and lands at
                // (74, 60). Target only selects the window: painting starts at its top-level
                // control, so neighbouring controls show too.
                PaintTree(TopLevelOf(Target), source, toCentre * scale * toMiddle, this, 0);
                source.EndScene();
            }
        }
        QPainterPath shape;
        // Inset by half a pixel, so the one-pixel frame centred on this outline stays inside the
        // control.
        const QRectF r(0.5, 0.5, w - 1, h - 1);
        if (FOwner->FMode == TLoupeMode::Circle)
            shape.addEllipse(r);
        else
            shape.addRoundedRect(r, 6, 6);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setClipPath(shape, Qt::IntersectClip);
        painter->drawImage(QPointF(0, 0), image);
        // With the shape still clipping, the outer half of the frame's stroke would be cut off;
        // restore brings back the painter's earlier clip.
        painter->setClipping(false);
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(shape);
        painter->restore();
        FPainting = false;
    }

private:
    TLoupe* FOwner;
    bool FPainting = false;
};

TLoupe::TLoupe() : FControl(std::make_unique<TLoupeControl>(this)) { Place(); }

// Defined here because unique_ptr needs the complete TLoupeControl to delete it, and the header
// only declares that class.
TLoupe::~TLoupe() = default;

float TLoupe::GetWidth() const { return FMode == TLoupeMode::Circle ? 120.f : 160.f; }

float TLoupe::GetHeight() const { return FMode == TLoupeMode::Circle ? 120.f : 64.f; }

void TLoupe::SetLoupeMode(TLoupeMode Value) {
    // The size follows from the mode, so the control is placed again; its top-left corner stays.
    FMode = Value;
    Place();
}

void TLoupe::SetPosition(const TPointF& Value) {
    FPosition = Value;
    Place();
}

void TLoupe::SetZoomRegionCenter(const TPointF& Value) {
    FCenter = Value;
    FControl->Repaint();
}

void TLoupe::SetZoomFactor(float Value) {
    // NaN would pass through clamp unchanged, so non-finite values become 1 first; 0.5 gives 1 and
    // 20 gives 8.
    FZoom = std::isfinite(Value) ? std::clamp(Value, 1.f, 8.f) : 1.f;
    FControl->Repaint();
}

void TLoupe::ShowFor(TControl* AControl) {
    if (!AControl) return;
    TControl* top = TopLevelOf(AControl);
    // A loupe without a parent is its own top-level control and must not become its own parent.
    if (top == FControl.get()) return;
    FControl->SetTarget(AControl);
    // The parent is set before Place, whose absolute position is only right as bounds within the
    // top-level control.
    FControl->SetParent(top);
    Place();
    FControl->SetVisible(true);
    FControl->BringToFront();
    FControl->Repaint();
}

// Target and parent are kept; only visibility changes.
void TLoupe::Hide() { FControl->SetVisible(false); }

bool TLoupe::IsVisible() const { return FControl->Visible(); }

TControl* TLoupe::Control() const { return FControl.get(); }

void TLoupe::Place() {
    // The loupe's parent is the top-level control, so absolute coordinates are its own.
    FControl->SetBounds(FPosition.X, FPosition.Y, GetWidth(), GetHeight());
    FControl->Repaint();
}

}  // namespace fmx
