// Selection handles of the root document.
#include "layout/fmxRVRVData.h"

#include "layout/fmxRVSelectionHandles.h"
#include "layout/fmxRVSelectionHandlesFM.h"

void TRodoVudaRVData::CreateSelectionHandles(bool EvenForEmptySelection) { (void)EvenForEmptySelection; }
void TRodoVudaRVData::UpdateSelectionHandles(bool EvenForEmptySelection, bool AllowCaretMoveMove) {
    (void)EvenForEmptySelection; (void)AllowCaretMoveMove;
}
TRVFMXSelectionHandles* TRodoVudaRVData::GetFMXSelectionHandles() { return nullptr; }
void TRodoVudaRVData::CreateSelectionHandlesAfterMultiTap() {}
void TRodoVudaRVData::AfterHScroll() { TRVControlData::AfterHScroll(); }
void TRodoVudaRVData::AfterVScroll() { TRVControlData::AfterVScroll(); }
void TRodoVudaRVData::DoTap(const fmx::TPointF& APoint) { (void)APoint; }
