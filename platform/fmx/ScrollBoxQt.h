// The Qt side of the scroll box, private to the platform layer (its .cpp files and tests include
// this).
#pragma once

#include "fmx/ScrollBox.h"

class QScrollBar;

namespace fmx {

// The scroll bar widget that mirrors the box's bar of that orientation; null without a widget
// application (or for null).
QScrollBar* ScrollBarWidget(const TCustomScrollBox* Box, TOrientation Orientation);

}  // namespace fmx
