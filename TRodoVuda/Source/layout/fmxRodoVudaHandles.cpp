// The viewer control's selection points. This desktop has no platform selection points in the
// control's look, so the control makes its own: a left point above the selection start (its
// stem reaching down to the line), a right point below the selection end and a caret point
// below the caret (their stems reaching up).
#include "layout/fmxRodoVuda.h"

#include "layout/fmxRVSelectionHandlesFM.h"

void TCustomRodoVuda::AssignSelectionPoints(TRVFMXSelectionHandles* Handles) {
    if (!Handles) return;
    for (int kind = 0; kind < 3; ++kind) {
        if (FSelectionPoints[kind]) continue;
        FSelectionPoints[kind] = std::make_unique<fmx::TSelectionPoint>();
        FSelectionPoints[kind]->SetVisible(false);
        FSelectionPoints[kind]->SetStemBelow(kind == rvsptLeft);
    }
    Handles->SetLeftSelPt(FSelectionPoints[rvsptLeft].get());
    Handles->SetRightSelPt(FSelectionPoints[rvsptRight].get());
    Handles->SetCaretPt(FSelectionPoints[rvsptCaret].get());
}
