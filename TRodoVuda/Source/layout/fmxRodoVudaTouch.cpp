// Touch gestures, the loupe and the smart popup button of the viewer control.
#include "layout/fmxRodoVuda.h"

void TCustomRodoVuda::SetLoupeAt(float X, float Y, fmx::TLoupeMode AMode) { (void)X; (void)Y; (void)AMode; }
void TCustomRodoVuda::SetLoupeAtSelection(bool LeftSide, fmx::TLoupeMode AMode) { (void)LeftSide; (void)AMode; }
void TCustomRodoVuda::ShowLoupe() {}
void TCustomRodoVuda::HideLoupe() {}
void TCustomRodoVuda::ShowSmartPopup() {}
void TCustomRodoVuda::HideSmartPopup() {}
