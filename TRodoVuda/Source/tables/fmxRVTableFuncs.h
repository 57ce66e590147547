// Small helpers that several units of tables/ share: the grid's index error, an emptied cell,
// the recording editor's document of a table, the covering cell's rectangle, a scope that
// takes a table out of the "inserted" state and the item number of a table being read.
#pragma once

#include "editing/fmxRVERVData.h"
#include "tables/fmxRVTable.h"

// The cached item number of a table whose record is being read as a new item
// (TRVTableItemInfo::ReadRVFLine): not in any document's items yet, so GetMyItemNo answers -1.
inline constexpr Integer RVTableItemNoWhileReadAsNew = -2;

[[noreturn]] inline void RVRaiseInvalidRowCol() { throw ERodoVudaError(rvmsg::InvalidRowCol); }

// A cell emptied and given one empty text item of the given styles.
inline void RVResetCellContent(TRVTableCellData* Cell, Integer StyleNo, Integer ParaNo) {
    Cell->Clear();
    Cell->AddNLW(u"", StyleNo, ParaNo, {}, false);
}

// The editor's document of a table that may record (inserted, in an editor's document).
inline TRVEditRVData* RVTableEditDoc(const TRVTableItemInfo* Table) {
    if (!Table || !Table->State().Contains(rvtsInserted)) return nullptr;
    return dynamic_cast<TRVEditRVData*>(Table->Rows()->MainRVData());
}

// The rectangle of the cell covering (Row, Col), as first and last row and column; False
// where nothing covers it.
inline bool RVCoveringCellRect(const TRVTableRows* Rows, Integer Row, Integer Col, Integer& Top, Integer& Left,
    Integer& Bottom, Integer& Right) {
    Integer mr = -1, mc = -1;
    const TRVTableCellData* cell = Rows->GetMainCell(Row, Col, mr, mc);
    if (!cell) return false;
    Top = mr;
    Left = mc;
    Bottom = mr + cell->RowSpan() - 1;
    Right = mc + cell->ColSpan() - 1;
    return true;
}

// Takes the table out of the "inserted" state for the scope (its changes then record nothing)
// and puts it back when it was set.
// The cell at (Row, Col); an index error where there is none.
inline TRVTableCellData* RVTableCellOrRaise(const TRVTableItemInfo* Table, Integer Row, Integer Col) {
    TRVTableCellData* cell = Table->GetCells(Row, Col);
    if (!cell) RVRaiseInvalidRowCol();
    return cell;
}

class TRVTableInsertedOff {
public:
    explicit TRVTableInsertedOff(TRVTableStates& S) : FState(S), FWas(S.Contains(rvtsInserted)) {
        S.Exclude(rvtsInserted);
    }
    ~TRVTableInsertedOff() {
        if (FWas) FState.Include(rvtsInserted);
    }
    TRVTableInsertedOff(const TRVTableInsertedOff&) = delete;
    TRVTableInsertedOff& operator=(const TRVTableInsertedOff&) = delete;

private:
    TRVTableStates& FState;
    bool FWas;
};
