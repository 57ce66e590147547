// Draw-item queries, protection and drag and drop: questions the mouse code, the editor,
// painting, pagination and line breaking ask about draw items and item positions.
#include <algorithm>

#include "layout/fmxCRVFData.h"

namespace {

// Whether draw item No exists and starts a paragraph (an empty slot of a batch replacement
// starts nothing).
bool StartsPara(const TRVDrawLines* DrawItems, Integer No) {
    const TRVDrawLineInfo* dli = DrawItems->Get(No);
    return dli && dli->FromNewPara;
}

}  // namespace

void TCustomRVFormattedData::GetParaBoundsEx(Integer DINo1, Integer DINo2, Integer& ParaStart, Integer& ParaEnd,
    bool IncludeAdjacent) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) {
        ParaStart = 0;
        ParaEnd = -1;
        return;
    }
    // Back from DINo1 to the draw item that starts its paragraph (draw item 0 at the latest).
    ParaStart = std::clamp(DINo1, Integer(0), count - 1);
    while (ParaStart > 0 && !StartsPara(DrawItems.get(), ParaStart)) --ParaStart;
    if (IncludeAdjacent && ParaStart > 0) {
        --ParaStart;
        while (ParaStart > 0 && !StartsPara(DrawItems.get(), ParaStart)) --ParaStart;
    }
    // Forward from DINo2 + 1 to the next paragraph start; the range ends before it.
    Integer next = std::clamp(DINo2, Integer(-1), count - 1) + 1;
    while (next < count && !StartsPara(DrawItems.get(), next)) ++next;
    if (IncludeAdjacent && next < count) {
        ++next;
        while (next < count && !StartsPara(DrawItems.get(), next)) ++next;
    }
    ParaEnd = std::min(next - 1, count - 1);
}
