// Selection bounds and vertical lookups of the formatted document: the selection read as
// draw-item or item positions and set back from item positions after the draw items were
// rebuilt, and the binary search for the draw item at a vertical position that scrolling,
// painting and the formatting driver use to find the visible draw items.
#include <utility>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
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

Integer TCustomRVFormattedData::FindDrawItemByItem(Integer ItemNo) {
    if (ItemNo < 0 || !DrawItems) return -1;
    const Integer count = DrawItems->Count();
    for (Integer i = 0; i < count; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (d && d->ItemNo == ItemNo) return i;
    }
    return -1;
}

Integer TCustomRVFormattedData::GetFirstVisible(TRVCoord TopLine) { return GetDrawItemNo(TopLine, 1); }

namespace {

// The item of a draw item found by GetDrawItemNo, clamped to the last draw item.
Integer ItemNoOfDrawItem(TCustomRVFormattedData* D, Integer DrawItemNo) {
    const Integer count = D->DrawItems ? D->DrawItems->Count() : 0;
    if (DrawItemNo > count - 1) DrawItemNo = count - 1;
    if (DrawItemNo < 0) return -1;
    return D->DrawItems->Get(DrawItemNo)->ItemNo;
}

}  // namespace

Integer TCustomRVFormattedData::GetFirstItemVisible() { return ItemNoOfDrawItem(this, GetDrawItemNo(GetVOffs(), 1)); }

Integer TCustomRVFormattedData::GetLastItemVisible() {
    return ItemNoOfDrawItem(this, GetDrawItemNo(GetVOffs() + GetHeight(), 3));
}

// ---------------------------------------------------------------- lines

void TCustomRVFormattedData::GetLineDrawItemRange(Integer Index, Integer& First, Integer& Last) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (Index < 0 || Index >= count) {
        First = Last = -1;
        return;
    }
    First = Index;
    while (First > 0 && !DrawItems->Get(First)->FromNewLine) --First;
    Last = Index;
    while (Last + 1 < count && !DrawItems->Get(Last + 1)->FromNewLine) ++Last;
}

void TCustomRVFormattedData::GetLineVerticalBoundsOrig(Integer FirstDrawItemNo, TRVCoord& LineTopY,
    TRVCoord& LineBottomY, Integer& LastDrawItemNo) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    LineTopY = LineBottomY = 0;
    LastDrawItemNo = -1;
    if (FirstDrawItemNo < 0 || FirstDrawItemNo >= count) return;
    TRVDrawLineInfo* d = DrawItems->Get(FirstDrawItemNo);
    LineTopY = d->Top;
    LineBottomY = d->Top + d->Height + d->GetExtraSpaceBelow();
    Integer i = FirstDrawItemNo + 1;
    for (; i < count && !DrawItems->Get(i)->FromNewLine; ++i) {
        d = DrawItems->Get(i);
        if (d->Top < LineTopY) LineTopY = d->Top;
        const TRVCoord bottom = d->Top + d->Height + d->GetExtraSpaceBelow();
        if (bottom > LineBottomY) LineBottomY = bottom;
    }
    LastDrawItemNo = i - 1;
}

void TCustomRVFormattedData::GetLineVerticalBoundsOrigEx(Integer DrawItemNo, TRVCoord& LineTopY,
    TRVCoord& LineBottomY, Integer& FirstDrawItemNo, Integer& LastDrawItemNo) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    FirstDrawItemNo = DrawItemNo;
    if (DrawItemNo >= 0 && DrawItemNo < count)
        while (FirstDrawItemNo > 0 && !DrawItems->Get(FirstDrawItemNo)->FromNewLine) --FirstDrawItemNo;
    GetLineVerticalBoundsOrig(FirstDrawItemNo, LineTopY, LineBottomY, LastDrawItemNo);
    if (LastDrawItemNo < 0) FirstDrawItemNo = -1;
}

std::unique_ptr<TRVFMXCoordList> TCustomRVFormattedData::BuildTransformedYCoords() {
    if (!IsLineOrderReversed() || !DrawItems) return nullptr;
    auto list = std::make_unique<TRVFMXCoordList>();
    const Integer count = DrawItems->Count();
    Integer first = 0;
    while (first < count) {
        TRVCoord lineTop = 0, lineBottom = 0;
        Integer last = first;
        GetLineVerticalBoundsOrig(first, lineTop, lineBottom, last);
        for (Integer i = first; i <= last; ++i) list->Add(GetTransformedY(DrawItems->Get(i)->Top, lineTop, lineBottom));
        first = last + 1;
    }
    return list;
}
