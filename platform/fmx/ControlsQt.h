// The Qt side of the framework's controls, private to the platform layer (its .cpp files and
// tests include this).
#pragma once

#include "fmx/Controls.h"

class QWidget;

namespace fmx {

// The widget that mirrors the control; null without a widget application (or for null).
QWidget* ControlWidget(const TControl* Control);

}  // namespace fmx
