// The Qt side of the framework's controls, private to the platform layer (its .cpp files and
// tests include this).
#pragma once

#include <Qt>

#include "fmx/Controls.h"

class QWidget;

namespace fmx {

// The widget that mirrors the control; null without a widget application (or for null).
QWidget* ControlWidget(const TControl* Control);

// The Qt pointer shape of a framework cursor number (the arrow for a number without one).
Qt::CursorShape QtCursorShape(TCursor Cursor);

}  // namespace fmx
