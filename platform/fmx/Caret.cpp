#include "fmx/Caret.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <QStyle>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "fmx/ControlsQt.h"

namespace fmx {

namespace {

// Half of the desktop's cursor flash time (a full on-off period); 0 when it does not blink.
Cardinal DesktopBlinkInterval() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    const int period = QGuiApplication::styleHints()->cursorFlashTime();
    return period > 0 ? static_cast<Cardinal>(period / 2) : 0;
}

}  // namespace

TCaret::TCaret(TControl* AParent) : FShape(std::make_unique<TRectangle>()) {
    FShape->SetVisible(false);
    FShape->SetHitTest(false);
    FShape->SetParent(AParent);
    FBlink.SetEnabled(false);
    FBlink.SetInterval(DesktopBlinkInterval());
    FBlink.SetOnTimer([this](rtl::TObject* Sender) { Toggle(Sender); });
}

TCaret::~TCaret() = default;

void TCaret::SetPos(const TPointF& Value) {
    FPos = Value;
    UpdateShape();
}

void TCaret::SetShownOffset(const TPointF& Value) {
    if (!std::isfinite(Value.X) || !std::isfinite(Value.Y)) return;
    if (Value.X == FShownOffset.X && Value.Y == FShownOffset.Y) return;
    FShownOffset = Value;
    UpdateShape();
}

void TCaret::SetSize(const TSizeF& Value) {
    FSize = {std::max(0.0f, Value.cx), std::max(0.0f, Value.cy)};
    UpdateShape();
}

void TCaret::Show() {
    FShown = true;
    KeepShapeColor();
    FShape->SetVisible(true);
    // Blinking starts over, with the caret on, after every move.
    FBlink.SetEnabled(false);
    FBlink.SetEnabled(FBlink.Interval() > 0);
}

void TCaret::Hide() {
    FShown = false;
    FBlink.SetEnabled(false);
    FShape->SetVisible(false);
}

void TCaret::UpdateShape() {
    const TPointF p = ShownPos();
    FShape->SetBounds(p.X, p.Y, FSize.cx, FSize.cy);
    if (FShown) Show();
}

void TCaret::KeepShapeColor() {
    // The shape's widget fills itself with its palette's colour of its background role. That
    // role is inherited from the parent unless set: inside a text area (whose role is the
    // paper's, Base) the caret would be filled with the paper, so the role is the window colour
    // that holds the caret's colour. A palette given to every widget of a window (a theme)
    // would paint the caret in the window's background colour: the caret's own colour is set
    // again when it is not the one shown.
    QWidget* w = ControlWidget(FShape.get());
    if (!w) return;
    if (w->backgroundRole() != QPalette::Window) w->setBackgroundRole(QPalette::Window);
    if (w->palette().color(QPalette::Window) != QColor::fromRgba(FShape->FillColor()))
        FShape->SetFillColor(FShape->FillColor());
}

void TCaret::Toggle(rtl::TObject*) {
    if (FShown) FShape->SetVisible(!FShape->Visible());
}

float TCaret::SystemCaretWidth() {
    int width = 1;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        if (QStyle* style = QApplication::style()) width = style->pixelMetric(QStyle::PM_TextCursorWidth);
    return static_cast<float>(std::max(1, width));
}

}  // namespace fmx
