// The magnifier (loupe) the controls show over their own content during touch selection.
#pragma once

#include <cstdint>

namespace fmx {

enum class TLoupeMode : uint8_t { Circle, Rectangle };

}  // namespace fmx
