/*
 * Shows a rectangle's colour through its Qt widget's palette, whereas a line is stroked on the
 * canvas at each paint from stored fields, its setters only storing a value and asking for a
 * repaint.
 */
#include "fmx/Shapes.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "fmx/ControlsQt.h"

namespace fmx {

TRectangle::TRectangle() {
    SetCanFocus(false);
    SetStored(false);
    // The field's initial value alone would not reach the widget's palette.
    SetFillColor(FFillColor);
}

void TRectangle::SetFillColor(TAlphaColor Value) {
    FFillColor = Value;
    if (QWidget* w = ControlWidget(this)) {
        QPalette pal = w->palette();
        // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb ignores.
        pal.setColor(QPalette::Window, QColor::fromRgba(Value));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

TLine::TLine() {
    SetCanFocus(false);
    SetStored(false);
    SetHitTest(false);
}

void TLine::SetLineType(TLineType Value) {
    FLineType = Value;
    Repaint();
}

void TLine::SetStrokeColor(TAlphaColor Value) {
    FStrokeColor = Value;
    Repaint();
}

void TLine::SetStrokeThickness(float Value) {
    FStrokeThickness = Value;
    Repaint();
}

void TLine::SetStrokeDash(TStrokeDash Value) {
    FStrokeDash = Value;
    Repaint();
}

void TLine::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas || Width() <= 0 || Height() <= 0) return;
    canvas->Stroke().SetKind(bkSolid);
    canvas->Stroke().SetColor(FStrokeColor);
    canvas->Stroke().SetThickness(FStrokeThickness);
    canvas->Stroke().SetDash(FStrokeDash);
    // Insets the stroke's centre by half its thickness: at thickness 3, h is 1.5 and the stroke
    // covers 0 to 3.
    const float h = FStrokeThickness / 2;
    switch (FLineType) {
    case ltLeft: canvas->DrawLine({h, 0}, {h, Height()}, 1); break;
    case ltTop: canvas->DrawLine({0, h}, {Width(), h}, 1); break;
    case ltDiagonal: canvas->DrawLine({0, 0}, {Width(), Height()}, 1); break;
    }
}

}  // namespace fmx
