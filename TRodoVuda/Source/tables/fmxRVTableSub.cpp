// The table's cells as sub-documents: walking them in reading order, naming them row by row for
// the item base's walks (style maintenance, unit conversion), placing the table into a document
// (insertion hooks), converting the table's own lengths, and the page-break queries that read
// the layout.
#include <algorithm>

#include "editing/fmxRVERVData.h"
#include "layout/fmxCRVFData.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"

namespace {

// The first position holding a cell after (Row, Col) in reading order (Forward) or before it in
// reverse reading order: the walk of GetCellTo's next and previous directions, quietly and
// without adding rows.
bool FindCellInReadingOrder(const TRVTableItemInfo* T, Integer Row, Integer Col, bool Forward, Integer& NewRow,
    Integer& NewCol) {
    const Integer nCols = T->ColCount();
    const Integer n = T->RowCount() * nCols;
    const Integer step = Forward ? 1 : -1;
    for (Integer i = Row * nCols + Col + step; i >= 0 && i < n; i += step)
        if (T->Rows()->Get(i / nCols)->Get(i % nCols)) {
            NewRow = i / nCols;
            NewCol = i % nCols;
            return true;
        }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- walking the cells

bool TRVTableItemInfo::DecodeCellPosition(Integer StoreState, Integer& Row, Integer& Col) const {
    const Integer nCols = ColCount();
    if (nCols <= 0 || StoreState < 0 || StoreState >= RowCount() * nCols) return false;
    Row = StoreState / nCols;
    Col = StoreState % nCols;
    return true;
}

void TRVTableItemInfo::ValidateChosenCell() {
    if (ChosenCellRow < 0 || ChosenCellRow >= RowCount() || ChosenCellCol < 0 || ChosenCellCol >= ColCount()) {
        ChosenCellRow = -1;
        ChosenCellCol = -1;
        return;
    }
    Integer mr = -1, mc = -1;
    if (FRows->GetMainCell(ChosenCellRow, ChosenCellCol, mr, mc)) {
        ChosenCellRow = mr;
        ChosenCellCol = mc;
    } else {
        ChosenCellRow = -1;
        ChosenCellCol = -1;
    }
}

// StoreState holds a cell position (EncodeCellPosition). "No position" is 0 with a null answer:
// callers stop walking at the first null answer.
TCustomRVData* TRVTableItemInfo::GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) {
    if (RowCount() == 0 || ColCount() == 0) {
        StoreState = 0;
        return nullptr;
    }
    switch (Position) {
    case rvdFirst:
        StoreState = 0;
        return FRows->Get(0)->Get(0);
    case rvdLast: {
        Integer r = RowCount() - 1, c = ColCount() - 1;
        if (!FRows->Get(r)->Get(c) && !FindCellInReadingOrder(this, r, c, false, r, c)) {
            StoreState = 0;
            return nullptr;
        }
        StoreState = EncodeCellPosition(r, c);
        return FRows->Get(r)->Get(c);
    }
    case rvdNext:
    case rvdPrev: {
        Integer r = -1, c = -1;
        if (CurRVData) {
            // A walk gives back the cell it was answered with the position stored then: that
            // position is taken when it holds the cell, else the cell is looked for.
            const bool stored = DecodeCellPosition(StoreState, r, c) && FRows->Get(r)->Get(c) == CurRVData;
            if (!stored) {
                auto* cell = dynamic_cast<TRVTableCellData*>(CurRVData->GetSourceRVData());
                if (!cell || !GetCellPosition(cell, r, c)) return nullptr;
            }
        } else if (!DecodeCellPosition(StoreState, r, c)) {
            return nullptr;
        }
        // At the end StoreState keeps its value.
        if (!FindCellInReadingOrder(this, r, c, Position == rvdNext, r, c)) return nullptr;
        StoreState = EncodeCellPosition(r, c);
        return FRows->Get(r)->Get(c);
    }
    case rvdChosenUp:
    case rvdChosenDown: {
        StoreState = 0;
        Integer r = -1, c = -1;
        if (FState.Contains(rvtsSelExists) && FSelStartRow >= 0 && FSelStartCol >= 0) {
            // The selection's normalized bounds: its bottom-right corner upwards, its top-left
            // downwards, taken to the cell that covers it.
            const Integer r1 = std::min(FSelStartRow, FSelStartRow + FSelRowOffs);
            const Integer r2 = std::max(FSelStartRow, FSelStartRow + FSelRowOffs);
            const Integer c1 = std::min(FSelStartCol, FSelStartCol + FSelColOffs);
            const Integer c2 = std::max(FSelStartCol, FSelStartCol + FSelColOffs);
            const bool up = Position == rvdChosenUp;
            if (!FRows->GetMainCell(up ? r2 : r1, up ? c2 : c1, r, c)) return nullptr;
        } else {
            ValidateChosenCell();
            if (ChosenCellRow < 0) return nullptr;
            r = ChosenCellRow;
            c = ChosenCellCol;
        }
        StoreState = EncodeCellPosition(r, c);
        return FRows->Get(r)->Get(c);
    }
    }
    return nullptr;
}

void TRVTableItemInfo::ResetSubCoords() {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    const Integer no = GetMyItemNo();
    if (doc && no >= 0) doc->GetItemClientCoords(no, MyClientLeft, MyClientTop);
}

// ---------------------------------------------------------------- insertion

void TRVTableItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
    FRows->SetMainRVData(ARVData);
    if (ARVData)
        FState.Include(rvtsInserted);
    else
        FState.Exclude(rvtsInserted);
    TCustomRVData* root = ARVData ? ARVData->GetAbsoluteRootData() : nullptr;
    // Background pictures of the table and its cells live in the graphic cache of the document's
    // root while the table is inserted, and in none otherwise.
    TRVDataRootProperties* rootProps = ARVData ? ARVData->GetRootProperties() : nullptr;
    TRVGraphicCache* cache = rootProps ? rootProps->GetGraphicCache() : nullptr;
    FBackgroundProperties->SetGraphicCache(cache);
    if (FState.Contains(rvtsInserted) && dynamic_cast<TRVEditRVData*>(root))
        FState.Include(rvtsEditMode);
    else
        FState.Exclude(rvtsEditMode);
    for (Integer r = 0; r < RowCount(); ++r) {
        TRVTableRow* row = FRows->Get(r);
        for (Integer c = 0; c < row->Count(); ++c) {
            TRVTableCellData* cell = row->Get(c);
            if (!cell) continue;
            if (cell->ItemCount() == 0) cell->AddNL(u"", 0, 0);
            cell->SetList(row);
            // The cell's items live in the cell (a table inside it belongs to the cell).
            cell->Inserting(ARVData ? static_cast<TCustomRVData*>(cell) : nullptr, Safe);
            if (TRVBackgroundProperties* bp = cell->BackgroundProperties()) bp->SetGraphicCache(cache);
        }
    }
    TRVFullLineItemInfo::Inserting(ARVData, AText, Safe);
}

void TRVTableItemInfo::Inserted(TCustomRVData* ARVData, Integer ItemNo) {
    TRVFullLineItemInfo::Inserted(ARVData, ItemNo);
    if (!FState.Contains(rvtsJustCreated)) return;
    struct TClearJustCreated {
        TRVTableStates& S;
        ~TClearJustCreated() { S.Exclude(rvtsJustCreated); }
    } clear{FState};
    if (ARVData && !ARVData->GetFlags().Contains(rvflRoot)) {
        Integer parentNo = -1;
        std::unique_ptr<TRVStoreSubRVData> location;
        ARVData->GetParentInfo(parentNo, location);
        if (parentNo < 0) return;
    }
    ForEachSubDocument([](TCustomRVData* cell) {
        TCustomRVData* doc = cell->GetRVData();
        for (Integer i = 0; i < doc->ItemCount(); ++i) {
            doc->DoOnAddSpecialItem(i);
            doc->GetItem(i)->Inserted(doc, i);
        }
    });
}

// ---------------------------------------------------------------- style maintenance

TCustomRVData* TRVTableItemInfo::SubDocument(Integer Index) const {
    const Integer cols = ColCount();
    if (Index < 0 || cols == 0 || Index >= RowCount() * cols) return nullptr;
    return FRows->Get(Index / cols)->Get(Index % cols);
}

// The lengths are written directly, with rvtsInserted off meanwhile: a conversion of units is
// not an edit and records no undo step. A percentage preferred width stays.
void TRVTableItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TRVFullLineItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);  // and the cells
    if (!RVStyle) return;
    TRVTableInsertedOff off(FState);
    auto conv = [&](TRVStyleLength v) { return RVStyle->GetAsDifferentUnitsEx(v, OldUnits, NewUnits); };
    SetBorderWidth(conv(FBorderWidth));
    SetBorderVSpacing(conv(FBorderVSpacing));
    SetBorderHSpacing(conv(FBorderHSpacing));
    SetCellBorderWidth(conv(FCellBorderWidth));
    SetCellHPadding(conv(FCellHPadding));
    SetCellVPadding(conv(FCellVPadding));
    SetVRuleWidth(conv(FVRuleWidth));
    SetHRuleWidth(conv(FHRuleWidth));
    SetCellVSpacing(conv(FCellVSpacing));
    SetCellHSpacing(conv(FCellHSpacing));
    if (FBestWidth > 0) SetBestWidth(conv(FBestWidth));
}

// ---------------------------------------------------------------- page breaks

TRVCoord TRVTableItemInfo::GetSoftPageBreakDY(Integer Data) {
    if (Data >= 0 && Data < Fmt->RowStarts.Count()) return Fmt->RowStarts[Data];
    return Fmt->FHeight;
}

void TRVTableItemInfo::ClearSoftPageBreaks() {
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) cell->ClearSoftPageBreaks();
}
