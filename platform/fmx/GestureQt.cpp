#include "fmx/GestureQt.h"

#include <QGesture>
#include <QGestureEvent>
#include <QWidget>

#include "fmx/ControlsQt.h"
#include "rtl/Failures.h"

namespace fmx {

bool GestureFromQt(Qt::GestureType Type, Qt::GestureState State, Integer& GestureID, TInteractiveGestureFlags& Flags) {
    switch (Type) {
        case Qt::PanGesture: GestureID = igiPan; break;
        case Qt::TapAndHoldGesture: GestureID = igiLongTap; break;
        default: return false;
    }
    Flags = {};
    switch (State) {
        case Qt::GestureStarted: Flags.Include(gfBegin); break;
        case Qt::GestureUpdated: break;
        // A cancelled gesture ends too, so that a drag it began is finished.
        case Qt::GestureFinished:
        case Qt::GestureCanceled: Flags.Include(gfEnd); break;
        default: return false;
    }
    return true;
}

bool DeliverGesture(TControl* Receiver, const TGestureEventInfo& Info) {
    for (TControl* c = Receiver; c; c = c->Parent())
        if (auto* box = dynamic_cast<TCustomScrollBox*>(c)) {
            box->CMGesture(Info);
            return true;
        }
    return false;
}

void DeliverGesturesFromQt(TControl* Receiver, QGestureEvent* Event) {
    if (!Receiver || !Event) return;
    const QList<QGesture*> gestures = Event->gestures();
    for (QGesture* g : gestures) {
        TGestureEventInfo info;
        if (!GestureFromQt(g->gestureType(), g->state(), info.GestureID, info.Flags)) continue;
        // Screen points: where a tap-and-hold is, where a pan started plus how far it went.
        QPointF screen = g->hotSpot();
        if (auto* tap = qobject_cast<QTapAndHoldGesture*>(g)) screen = tap->position();
        if (auto* pan = qobject_cast<QPanGesture*>(g)) screen += pan->offset();
        info.Location = Receiver->LocalToAbsolute(Receiver->ScreenToLocal({float(screen.x()), float(screen.y())}));
        info.TapLocation = info.Location;
        try {
            if (DeliverGesture(Receiver, info)) Event->accept(g);
        } catch (...) {
            // Nothing may leave a Qt event handler: the error is reported.
            rtl::EventLoopError();
        }
    }
}

namespace {

// Marks the widgets that subscribed to the gestures (Qt does not tell).
constexpr const char* kGesturesProperty = "fmxTouchGestures";

void Subscribe(QWidget* Widget) {
    Widget->grabGesture(Qt::PanGesture);
    Widget->grabGesture(Qt::TapAndHoldGesture);
}

// The widget whose recognisers see an input event delivered to Widget: the nearest subscribed
// one from it up to its window.
QWidget* GestureTargetOf(QWidget* Widget) {
    for (QWidget* w = Widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(kGesturesProperty).toBool()) return w;
    return nullptr;
}

}  // namespace

void GrabTouchGestures(TControl* Control) {
    if (QWidget* w = ControlWidget(Control)) {
        w->setAttribute(Qt::WA_AcceptTouchEvents, true);
        Subscribe(w);
        w->setProperty(kGesturesProperty, true);
    }
}

void EndGesturesOfPress(QWidget* Pressed, QWidget* Grabber) {
    QWidget* from = GestureTargetOf(Pressed);
    if (!from || from == GestureTargetOf(Grabber)) return;
    // Unsubscribing drops the gestures Qt keeps for the widget (a tap-and-hold's timer with
    // them); subscribing again serves the next press.
    from->ungrabGesture(Qt::TapAndHoldGesture);
    from->ungrabGesture(Qt::PanGesture);
    Subscribe(from);
}

}  // namespace fmx
