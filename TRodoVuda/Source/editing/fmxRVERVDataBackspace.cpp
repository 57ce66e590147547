// The Delete and Backspace keys (placeholder bodies until the key code lands).
#include "editing/fmxRVERVData.h"

void TRVEditRVData::OnDeletePress_(bool Ctrl, bool MovedFromLineEnd) { (void)Ctrl; (void)MovedFromLineEnd; }
bool TRVEditRVData::OnBackSpacePress_(bool Ctrl, bool MultiDelete, bool FromNextLine, Integer ForceDeleteCount) {
    (void)Ctrl; (void)MultiDelete; (void)FromNextLine; (void)ForceDeleteCount;
    return false;
}
