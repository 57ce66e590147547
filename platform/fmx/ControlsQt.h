// The Qt side of the framework's controls, private to the platform layer (its .cpp files and
// tests include this).
#pragma once

#include <Qt>

#include "fmx/Controls.h"

class QWidget;

namespace fmx {

// The widget that mirrors the control; null without a widget application (or for null).
QWidget* ControlWidget(const TControl* Control);

// Puts a top-level control (one without a parent) inside Host, a widget of the application
// (a main window's central area): the control's widget becomes Host's child, the control keeps
// Host's size from then on and has a scene canvas as a control shown in its own window has.
// False when the control has no widget or a parent. The control must outlive nothing of Host's
// but its own widget, which it deletes itself.
bool HostControlInWidget(TControl* Control, QWidget* Host);

// The Qt pointer shape of a framework cursor number (the arrow for a number without one).
Qt::CursorShape QtCursorShape(TCursor Cursor);

}  // namespace fmx
