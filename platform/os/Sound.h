// The desktop's alert sound.
#pragma once

#include <functional>

namespace os {

// Plays a sound; replaceable so that tests can count alerts without a sound device.
using TBeeper = std::function<void()>;

// Replaces the player (an empty function restores the desktop's alert sound); answers the one
// that was in place.
TBeeper SetBeeper(TBeeper Beeper);

// Plays the desktop's default alert sound through the current player. Without a running GUI
// application (or on a platform without sound, such as the offscreen one) nothing is heard.
void MessageBeep();

}  // namespace os
