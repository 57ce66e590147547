// Selection bounds and vertical lookups of the formatted document: the selection read as
// draw-item or item positions and set back from item positions after the draw items were
// rebuilt, and the binary search for the draw item at a vertical position that scrolling,
// painting and the formatting driver use to find the visible draw items.
#include <utility>

#include "foundation/fmxRVFuncs.h"
#include "layout/fmxCRVFData.h"

// ---------------------------------------------------------------- selection bounds

void TCustomRVFormattedData::GetSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs,
    bool ANormalize) {
    StartNo = FSelStartNo;
    EndNo = FSelEndNo;
    StartOffs = FSelStartOffs;
    EndOffs = FSelEndOffs;
    if (!ANormalize) return;
    // The earlier bound first: by draw item, then by offset inside one draw item.
    if (StartNo > EndNo || (StartNo == EndNo && StartOffs > EndOffs)) {
        std::swap(StartNo, EndNo);
        std::swap(StartOffs, EndOffs);
    }
}

void TCustomRVFormattedData::StoreSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs,
    bool ANormalize) {
    Integer dStartNo = -1, dEndNo = -1, dStartOffs = 0, dEndOffs = 0;
    GetSelBounds(dStartNo, dEndNo, dStartOffs, dEndOffs, ANormalize);
    // A bound without a draw item keeps its offset; its item number is -1.
    StartOffs = dStartOffs;
    EndOffs = dEndOffs;
    DrawItem2Item(dStartNo, dStartOffs, StartNo, StartOffs);
    DrawItem2Item(dEndNo, dEndOffs, EndNo, EndOffs);
}

void TCustomRVFormattedData::RestoreSelBounds(Integer StartNo, Integer EndNo, Integer StartOffs, Integer EndOffs,
    bool PreferLineBeginning) {
    Item2DrawItem(StartNo, StartOffs, FSelStartNo, FSelStartOffs, rvdpBetterBelow);
    Item2DrawItem(EndNo, EndOffs, FSelEndNo, FSelEndOffs, rvdpBetterBelow);
    // A bound that no draw item shows is "no selection" there, never a stale offset.
    if (FSelStartNo < 0) FSelStartOffs = 0;
    if (FSelEndNo < 0) FSelEndOffs = 0;
    if (PreferLineBeginning) {
        ShiftPosToTheNewLine(FSelStartNo, FSelStartOffs);
        ShiftPosToTheNewLine(FSelEndNo, FSelEndOffs);
    }
}

void TCustomRVFormattedData::ShiftPosToTheNewLine(Integer& DItemNo, Integer& DOffs) {
    if (!DrawItems || DItemNo < 0 || DItemNo + 1 >= DrawItems->Count()) return;
    TRVDrawLineInfo* dli = DrawItems->Get(DItemNo);
    TRVDrawLineInfo* next = DrawItems->Get(DItemNo + 1);
    if (!dli || !next || dli->ItemNo < 0 || dli->ItemNo >= ItemCount()) return;
    if (DOffs != GetOffsAfterDrawItem(DItemNo)) return;
    // Only text continues from one draw item into the next one of the same item.
    if (next->ItemNo != dli->ItemNo || next->Offs != dli->Offs + dli->TextLength) return;
    if (GetItem(dli->ItemNo)->StyleNo < 0) return;
    ++DItemNo;
    DOffs = GetOffsBeforeDrawItem(DItemNo);
}

// ---------------------------------------------------------------- vertical lookups

Integer TCustomRVFormattedData::GetDrawItemNo(TRVCoord BoundLine, Integer Option) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) return -1;
    auto top = [this](Integer i) { return DrawItems->Get(i)->Top; };
    if (RVCoordGreaterOrEqual(top(0), BoundLine)) return 0;
    if (Option == 3 && RVCoordGreater(BoundLine, top(count - 1))) return count - 1;
    // Nothing uses Option 2; it never answers past the last draw item.
    if (Option == 2) return count > 1 ? 1 : 0;

    // The first draw item from 1 on whose top is at or below BoundLine (the one before it lies
    // above BoundLine); count when every top is above it.
    Integer lo = 1, hi = count;
    while (lo < hi) {
        const Integer mid = lo + (hi - lo) / 2;
        if (RVCoordGreaterOrEqual(top(mid), BoundLine)) {
            if (RVCoordGreater(BoundLine, top(mid - 1))) {
                lo = hi = mid;
                break;
            }
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    Integer m = lo;
    if (m > count - 1) m = count - 1;

    auto toLineStart = [this](Integer i) {
        while (i > 0 && !DrawItems->Get(i)->FromNewLine) --i;
        return i;
    };
    switch (Option) {
        case 1:
            // The last draw item of the line two lines above m's line.
            m = toLineStart(m);
            if (m > 0) --m;
            m = toLineStart(m);
            if (m > 0) --m;
            break;
        case 4: {
            // Back over up to two lines above that reach down across BoundLine.
            m = toLineStart(m);
            for (int step = 0; step < 2 && m > 0; ++step) {
                const Integer prevStart = toLineStart(m - 1);
                bool reaches = false;
                for (Integer i = prevStart; i < m && !reaches; ++i) {
                    TRVDrawLineInfo* d = DrawItems->Get(i);
                    reaches = RVCoordGreater(d->Top + d->Height, BoundLine);
                }
                if (!reaches) break;
                m = prevStart;
            }
            break;
        }
        default:
            // The first draw item from m on whose top is not above BoundLine.
            while (m < count - 1 && RVCoordGreater(BoundLine, top(m))) ++m;
            break;
    }
    return m;
}
