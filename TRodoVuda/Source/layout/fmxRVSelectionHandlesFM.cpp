// Selection handles made of selection-point controls.
#include "layout/fmxRVSelectionHandlesFM.h"

#include "fmx/Controls.h"
#include "fmx/SelectionPoint.h"
#include "fmx/Timer.h"

TRVFMXSelectionHandles::TRVFMXSelectionHandles(fmx::TControl* AOwner) : FOwner(AOwner) {}
TRVFMXSelectionHandles::~TRVFMXSelectionHandles() = default;
bool TRVFMXSelectionHandles::IsValid(bool CaretMode) const {
    return CaretMode ? FCaretPt != nullptr : (FLeftSelPt && FRightSelPt);
}
bool TRVFMXSelectionHandles::IsVisible() const { return false; }
fmx::TSizeF TRVFMXSelectionHandles::GetSelPtSize() const { return {}; }
void TRVFMXSelectionHandles::Clear() { FLeftSelPt = FRightSelPt = FCaretPt = nullptr; }
void TRVFMXSelectionHandles::SetPositions(bool EvenForEmptySelection) { (void)EvenForEmptySelection; }
void TRVFMXSelectionHandles::UpdatePositions() {}
void TRVFMXSelectionHandles::Hide() {}
void TRVFMXSelectionHandles::SetLeftSelPt(fmx::TSelectionPoint* Value) { FLeftSelPt = Value; }
void TRVFMXSelectionHandles::SetRightSelPt(fmx::TSelectionPoint* Value) { FRightSelPt = Value; }
void TRVFMXSelectionHandles::SetCaretPt(fmx::TSelectionPoint* Value) { FCaretPt = Value; }
void TRVFMXSelectionHandles::SetCaretMoveMode(bool Value) { FCaretMoveMode = Value && IsValid(true); }

void RVGetNextCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo) {
    (void)RVData;
    NewItemNo = ItemNo;
    NewOffs = Offs;
}
void RVGetPrevCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo) {
    (void)RVData;
    NewItemNo = ItemNo;
    NewOffs = Offs;
}
