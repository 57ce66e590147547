// The editor control's keyboard input.
#include "editing/fmxRodoVudaEdit.h"

// ---- placeholder bodies: replaced by the real ones

void TCustomRodoVudaEdit::KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) { (void)Key; (void)KeyChar; (void)Shift; }
void TCustomRodoVudaEdit::KeyUp(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) { (void)Key; (void)KeyChar; (void)Shift; }
void TCustomRodoVudaEdit::ProcessCopyShortcut(Word& Key, fmx::TShiftState Shift) { (void)Key; (void)Shift; }
bool TCustomRodoVudaEdit::ProcessScrollKeys(Word Key, fmx::TShiftState Shift) { (void)Key; (void)Shift; return false; }
bool TCustomRodoVudaEdit::ProcessEditingKey(Word Key, fmx::TShiftState Shift, bool& SelFlag) { (void)Key; (void)Shift; (void)SelFlag; return false; }
bool TCustomRodoVudaEdit::ProcessNavigationKey(Word Key, fmx::TShiftState Shift, bool SelFlag) { (void)Key; (void)Shift; (void)SelFlag; return false; }
Word TCustomRodoVudaEdit::AdjustNavigationKey(Word Key) { (void)Key; return 0; }
void TCustomRodoVudaEdit::ProcessCharKey(char16_t& KeyChar) { (void)KeyChar; }
void TCustomRodoVudaEdit::AccumulateAltCode(Word Key, fmx::TShiftState Shift) { (void)Key; (void)Shift; }
bool TCustomRodoVudaEdit::InsertAltCodeChar() { return false; }
void TCustomRodoVudaEdit::DoBackSpacePress(bool Ctrl) { (void)Ctrl; }
void TCustomRodoVudaEdit::DoDeletePress(bool Ctrl) { (void)Ctrl; }
void TCustomRodoVudaEdit::DoEnterPress(bool Shift) { (void)Shift; }
