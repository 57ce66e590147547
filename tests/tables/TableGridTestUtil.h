// Grids written as text for the tests of the grid operations. Grid(t) shows one row after the
// other ("|" between rows), each position as the texts of the cell standing there joined by "+"
// ("_" for an empty text) with "/CxR" for a cell spanning C columns and R rows, or "." for a
// covered position:  "a/2x1 . c | d e f".
#pragma once

#include <string>
#include <vector>

#include "tables/fmxRVTable.h"

namespace gridtest {

inline std::string CellLabel(TRVTableCellData* Cell) {
    std::string s;
    TCustomRVData* d = Cell->GetRVData();
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        if (i > 0) s += '+';
        const TRVUnicodeString& t = d->GetItemTextW(i);
        s += t.empty() ? std::string("_") : std::string(t.begin(), t.end());
    }
    return s.empty() ? "()" : s;
}

inline std::string Grid(TRVTableItemInfo* T) {
    std::string s;
    for (Integer r = 0; r < T->RowCount(); ++r) {
        if (r > 0) s += " | ";
        TRVTableRow* row = T->Rows()->Get(r);
        for (Integer c = 0; c < row->Count(); ++c) {
            if (c > 0) s += ' ';
            TRVTableCellData* cell = row->Get(c);
            if (!cell) {
                s += '.';
                continue;
            }
            s += CellLabel(cell);
            if (cell->ColSpan() != 1 || cell->RowSpan() != 1)
                s += "/" + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan());
        }
    }
    return s;
}

// Gives the cells, in row-major order, one text item each: the letters of Letters in order.
inline void Fill(TRVTableItemInfo* T, const std::string& Letters) {
    size_t i = 0;
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c)
            if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c); cell && i < Letters.size()) {
                cell->Clear();
                cell->AddNL(TRVUnicodeString(1, static_cast<char16_t>(Letters[i++])), 0, 0);
            }
}

// The cell as a new cell is: one empty text item of style 0 in paragraph style 0.
inline void ResetCell(TRVTableCellData* Cell) {
    Cell->Clear();
    Cell->AddNL(u"", 0, 0);
}

// A merged area of a starting grid: top-left row and column, column and row span.
struct TMerge {
    Integer Row, Col, ColSpan, RowSpan;
};

// Merges the areas (as a reader does: silently, any area the grid allows), then fills.
inline void Shape(TRVTableItemInfo* T, const std::vector<TMerge>& Merges, const std::string& Letters) {
    for (const TMerge& m : Merges) T->Rows()->MergeCells(m.Row, m.Col, m.ColSpan, m.RowSpan, true, false, false);
    Fill(T, Letters);
}

// Every cell object and item object by position, to see that undo gives back the same ones.
inline std::vector<const void*> Objects(TRVTableItemInfo* T) {
    std::vector<const void*> v;
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c) {
            TRVTableCellData* cell = T->Rows()->Get(r)->Get(c);
            v.push_back(cell);
            if (cell)
                for (Integer i = 0; i < cell->ItemCount(); ++i) v.push_back(cell->GetItem(i));
        }
    return v;
}

}  // namespace gridtest
