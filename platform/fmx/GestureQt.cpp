#include "fmx/GestureQt.h"

#include <QGesture>
#include <QGestureEvent>
#include <QGestureRecognizer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimerEvent>
#include <QTouchEvent>
#include <QWidget>

#include "fmx/ControlsQt.h"
#include "rtl/Failures.h"

namespace fmx {

namespace {

// A long tap: one finger held still for a while. Qt's own tap-and-hold recogniser also starts
// from a mouse press, so that a press held before a drag would select the word under it; this
// one takes touch input only: touch events, and the mouse events that Qt makes from a finger
// (their device is a touch screen). A real mouse is never looked at.
class TLongTapGesture : public QGesture {
public:
    using QGesture::QGesture;
    int TimerId = 0;
    QPointF Position;  // where the finger went down, in screen coordinates
};

class TTouchLongTapRecognizer : public QGestureRecognizer {
public:
    // Qt's own numbers for a tap and hold: 700 ms, within 40 pixels (Manhattan length).
    static constexpr int kHoldMs = 700, kTapRadius = 40;

    QGesture* create(QObject* Target) override {
        // Widgets only: a graphics scene's items have no use for it.
        if (Target && !Target->isWidgetType()) return nullptr;
        return new TLongTapGesture;
    }

    Result recognize(QGesture* State, QObject* Watched, QEvent* Event) override {
        auto* g = static_cast<TLongTapGesture*>(State);
        if (Watched == State && Event->type() == QEvent::Timer) {
            if (static_cast<QTimerEvent*>(Event)->timerId() != g->TimerId) return Ignore;
            StopTimer(g);
            return FinishGesture | ConsumeEventHint;
        }
        switch (Event->type()) {
            case QEvent::TouchBegin: {
                const auto* touch = static_cast<QTouchEvent*>(Event);
                if (touch->points().isEmpty()) return Ignore;
                return Start(g, touch->points().first().globalPosition());
            }
            case QEvent::TouchUpdate: {
                const auto* touch = static_cast<QTouchEvent*>(Event);
                if (g->TimerId && touch->points().size() == 1 && Near(g, touch->points().first().globalPosition()))
                    return MayBeGesture;
                return CancelGesture;
            }
            case QEvent::TouchEnd:
            case QEvent::TouchCancel: return CancelGesture;
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(Event);
                if (!FromTouch(mouse)) return Ignore;
                if (Event->type() == QEvent::MouseButtonRelease) return CancelGesture;
                if (Event->type() == QEvent::MouseButtonPress)
                    // The press Qt makes from a finger whose touch began it already.
                    return g->TimerId ? MayBeGesture : Start(g, mouse->globalPosition());
                return g->TimerId && Near(g, mouse->globalPosition()) ? MayBeGesture : CancelGesture;
            }
            default: return Ignore;
        }
    }

    void reset(QGesture* State) override {
        StopTimer(static_cast<TLongTapGesture*>(State));
        QGestureRecognizer::reset(State);
    }

private:
    static bool FromTouch(const QMouseEvent* Event) {
        const QInputDevice* device = Event->device();
        return device && device->type() == QInputDevice::DeviceType::TouchScreen;
    }
    static void StopTimer(TLongTapGesture* G) {
        if (G->TimerId) G->killTimer(G->TimerId);
        G->TimerId = 0;
    }
    static Result Start(TLongTapGesture* G, QPointF Screen) {
        StopTimer(G);
        G->Position = Screen;
        G->setHotSpot(Screen);
        G->TimerId = G->startTimer(kHoldMs);
        // Nothing shows until the time is up.
        return MayBeGesture;
    }
    static bool Near(const TLongTapGesture* G, QPointF Screen) {
        return (Screen - G->Position).manhattanLength() <= kTapRadius;
    }
};

// The gesture type Qt gave the recogniser; 0 until it is registered.
Qt::GestureType LongTapType = Qt::GestureType(0);

}  // namespace

Qt::GestureType TouchLongTapGesture() {
    // Registered once, with the first widget that subscribes; Qt owns the recogniser.
    if (LongTapType == Qt::GestureType(0))
        LongTapType = QGestureRecognizer::registerRecognizer(new TTouchLongTapRecognizer);
    return LongTapType;
}

bool GestureFromQt(Qt::GestureType Type, Qt::GestureState State, Integer& GestureID, TInteractiveGestureFlags& Flags) {
    switch (Type) {
        case Qt::PanGesture: GestureID = igiPan; break;
        default:
            if (LongTapType == Qt::GestureType(0) || Type != LongTapType) return false;
            GestureID = igiLongTap;
            break;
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
        // Screen points: where a long tap is (its hot spot), where a pan started plus how far
        // it went.
        QPointF screen = g->hotSpot();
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
    Widget->grabGesture(TouchLongTapGesture());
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
    from->ungrabGesture(TouchLongTapGesture());
    from->ungrabGesture(Qt::PanGesture);
    Subscribe(from);
}

}  // namespace fmx
