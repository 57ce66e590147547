#include "fmx/Shapes.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "fmx/ControlsQt.h"

namespace fmx {

TRectangle::TRectangle() {
    SetCanFocus(false);
    SetStored(false);
    SetFillColor(FFillColor);
}

void TRectangle::SetFillColor(TAlphaColor Value) {
    FFillColor = Value;
    if (QWidget* w = ControlWidget(this)) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(Value));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

}  // namespace fmx
