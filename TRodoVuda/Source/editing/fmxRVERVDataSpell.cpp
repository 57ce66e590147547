// Live-spelling adjustments of the editing core: typing and deleting move the word marks of the
// edited item through the viewer control, which tells its live-spelling thread what to check
// again.
#include "editing/fmxRVERVData.h"

#include "layout/fmxRodoVuda.h"

void TRVEditRVData::AdjustLiveSpellingOnKeyPress(Integer ItemNo, Integer Index, Char ch) {
    if (FRodoVuda) FRodoVuda->AdjustLiveSpellingOnKeyPress(GetSourceRVData(), ItemNo, Index, ch);
}

void TRVEditRVData::AdjustLiveSpellingOnDelete(Integer ItemNo, Integer Index, Integer Count) {
    if (FRodoVuda) FRodoVuda->AdjustLiveSpellingOnDelete(this, ItemNo, Index, Count);
}
