// Document services of the formatted document: repainting, the canvas transformation of rotated
// and vertically aligned documents, the formatting state bracket and the after-formatting hook.
#include "layout/fmxCRVFData.h"

void TCustomRVFormattedData::EnterFormattingState() {
    State.Include(rvstSkipFormatting);
    State.Include(rvstFormatting);
}

void TCustomRVFormattedData::LeaveFormattingState() {
    State.Exclude(rvstSkipFormatting);
    State.Exclude(rvstFormatting);
}

void TCustomRVFormattedData::DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress) {
    (void)Partial;  // a partial reformatting reports its item range like a full one
    if (Suppress) return;
    if (TRVDataRootEvents* events = GetRootEvents()) events->AfterFormatting(this, FirstItemNo, LastItemNo);
}
