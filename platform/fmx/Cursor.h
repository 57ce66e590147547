// The mouse pointer of the windowing system.
#pragma once

#include "fmx/Types.h"

namespace fmx {

// The pointer's position on the screen, in screen pixels ((0, 0) on a platform without one,
// such as the offscreen platform of the tests).
TPointF GetCursorPos();

}  // namespace fmx
