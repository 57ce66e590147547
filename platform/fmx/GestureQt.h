// Qt's touch gestures in the framework's terms: a pan becomes the framework's pan (260) and a
// finger held still its long tap (264), with the begin and end flags, at a point in absolute
// coordinates, delivered to the nearest scroll box at or above the control under the finger.
// The long tap is recognised from touch input only (TouchLongTapGesture): a mouse press held
// still, however long, stays a mouse press (Qt's own tap-and-hold would also take the mouse).
// Private to the platform layer (its .cpp files and tests include this).
#pragma once

#include <Qt>

#include "fmx/ScrollBox.h"

class QGestureEvent;
class QWidget;

namespace fmx {

// The Qt gesture type of the long tap: a finger held still for 700 ms within 40 pixels, from
// touch events or the mouse events Qt makes from a finger, never from a mouse. Registered with
// Qt on the first call, which needs the widget application.
Qt::GestureType TouchLongTapGesture();
// The gesture identifier and flags of a Qt gesture in the given state; false for a gesture
// type the framework does not use or a state that carries nothing (no gesture yet).
bool GestureFromQt(Qt::GestureType Type, Qt::GestureState State, Integer& GestureID, TInteractiveGestureFlags& Flags);
// Hands Info to the nearest TCustomScrollBox from Receiver up (its CMGesture); false when there
// is none.
bool DeliverGesture(TControl* Receiver, const TGestureEventInfo& Info);
// Every gesture of a Qt gesture event that reached Receiver's widget: converted (screen points
// to absolute coordinates of Receiver's top-level control) and delivered; the gestures
// delivered are accepted.
void DeliverGesturesFromQt(TControl* Receiver, QGestureEvent* Event);
// Subscribes the control's widget (when it has one) to Qt's pan and to the touch long tap,
// also when they start on its child widgets.
void GrabTouchGestures(TControl* Control);
// A press that reached Pressed goes on in Grabber, which took the mouse while the button is down
// (a cell editor opened by the press): Pressed's recognisers never see the release, so the
// gestures they began from the press end here. Otherwise a touch press (Qt sends its mouse
// press there) starts a long tap whose timer fires 700 ms later, while the user types, where the
// finger was (it selects the word there). Nothing happens when both widgets' events reach the
// same recognisers.
void EndGesturesOfPress(QWidget* Pressed, QWidget* Grabber);

}  // namespace fmx
