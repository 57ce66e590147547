// Selection handles of the root document.
#include "layout/fmxRVRVData.h"

void TRodoVudaRVData::CreateSelectionHandles(bool EvenForEmptySelection) { (void)EvenForEmptySelection; }
void TRodoVudaRVData::UpdateSelectionHandles(bool EvenForEmptySelection, bool AllowCaretMoveMove) {
    (void)EvenForEmptySelection; (void)AllowCaretMoveMove;
}
