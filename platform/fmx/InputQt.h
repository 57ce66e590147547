// Qt's input events in the framework's terms: key codes, shift states and wheel steps. Private to
// the platform layer (its .cpp files and tests include this); the control widgets use it to hand
// Qt's events to the controls.
#pragma once

#include <Qt>

#include "fmx/Controls.h"

namespace fmx {

// The virtual key code of a Qt key (vkXxx, or the letter or digit itself as its upper-case code,
// as the framework numbers them); 0 for a key that has none.
Word VirtualKeyFromQt(int QtKey);
// Modifier keys and mouse buttons as a shift state; Touch adds ssTouch, Double adds ssDouble.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons, bool Touch = false,
                             bool Double = false);
// The framework's mouse button for a Qt button; false for buttons it has no name for.
bool MouseButtonFromQt(Qt::MouseButton Button, TMouseButton& Result);

}  // namespace fmx
