// Mouse capture: while a control holds it, the pointer's moves and releases go to that control
// wherever the pointer is (its widget grabs the mouse when a widget application runs). One
// control at a time holds it: capturing takes it from the previous holder, and a control that
// is freed or hidden loses it.
#pragma once

namespace fmx {

class TControl;

void CaptureMouse(TControl* Control);
// Releases the capture when Control holds it (nothing otherwise).
void ReleaseMouse(TControl* Control);
// The control holding the capture (null for none).
TControl* MouseCaptureControl();

}  // namespace fmx
