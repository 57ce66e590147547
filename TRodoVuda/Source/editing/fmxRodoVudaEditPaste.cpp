// The editor control's paste, cut and drop.
#include "editing/fmxRodoVudaEdit.h"

// ---- placeholder bodies: replaced by the real ones

bool TCustomRodoVudaEdit::CanPaste() { return false; }
void TCustomRodoVudaEdit::Paste() {}
bool TCustomRodoVudaEdit::CutDef() { return false; }
void TCustomRodoVudaEdit::Cut() {}
