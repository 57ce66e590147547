// The grid invariant of a table, checked from outside: every row has ColCount entries, every
// position is covered by exactly one cell (a cell covers the ColSpan x RowSpan rectangle from
// the position where it stands), and every covered position other than a cell's own holds nil.
// Table tests run it after every operation; EXPECT_GRID_OK reports the first violation.
#pragma once

#include <string>

class TRVTableItemInfo;

namespace rvtest {

// Empty for a sound grid, else the first violation found.
std::string CheckTableGrid(const TRVTableItemInfo* Table);

// The grid as a picture, one line per row, "|" between entries: the position of the cell that
// covers each entry ("0,0"), "?" for an uncovered one and "!" for one covered twice.
std::string GridPicture(const TRVTableItemInfo* Table);

}  // namespace rvtest

#define EXPECT_GRID_OK(table) EXPECT_EQ(rvtest::CheckTableGrid(table), "") << rvtest::GridPicture(table)
