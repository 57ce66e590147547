/*
 * Checks the cell layout of a table by working out anew which cells cover each position. Coverage
 * collects, for every grid position, the origins of the cells whose spans reach it. CheckTableGrid
 * turns that map into a verdict, and GridPicture draws it for the failure message.
 */
#include "support/RVTestTableGrid.h"

#include <vector>

#include "tables/fmxRVTable.h"

namespace rvtest {

namespace {

// For every position, the cells covering it (by the cells' own rectangles).
std::vector<std::vector<std::vector<std::pair<int, int>>>> Coverage(const TRVTableItemInfo* Table, std::string& Error) {
    const TRVTableRows* rows = Table->Rows();
    const int nRows = rows->Count();
    // The first row sets the width that all other rows are measured against.
    const int nCols = nRows > 0 ? rows->Get(0)->Count() : 0;
    std::vector<std::vector<std::vector<std::pair<int, int>>>> cover(nRows, std::vector<std::vector<std::pair<int, int>>>(nCols));
    for (int r = 0; r < nRows; ++r) {
        if (rows->Get(r)->Count() != nCols) {
            if (Error.empty())
                Error = "row " + std::to_string(r) + " has " + std::to_string(rows->Get(r)->Count()) + " entries";
            // The cells of a row with a different length are not collected; its positions count as
            // uncovered unless a cell from another row reaches them.
            continue;
        }
        for (int c = 0; c < nCols; ++c) {
            const TRVTableCellData* cell = rows->Get(r)->Get(c);
            if (!cell) continue;
            for (int dr = 0; dr < cell->RowSpan(); ++dr)
                for (int dc = 0; dc < cell->ColSpan(); ++dc) {
                    // Keeps the write below inside the map. The parts of the cell that do fit are
                    // still recorded.
                    if (r + dr >= nRows || c + dc >= nCols) {
                        if (Error.empty()) Error = "cell " + std::to_string(r) + "," + std::to_string(c) + " sticks out";
                        continue;
                    }
                    // A cell at 0,1 with RowSpan 2 adds {0,1} to both position 0,1 and position
                    // 1,1.
                    cover[r + dr][c + dc].push_back({r, c});
                }
        }
    }
    return cover;
}

}  // namespace

std::string CheckTableGrid(const TRVTableItemInfo* Table) {
    std::string error;
    auto cover = Coverage(Table, error);
    // Must come before the loops, which index every row up to the common width.
    if (!error.empty()) return error;
    const TRVTableRows* rows = Table->Rows();
    for (size_t r = 0; r < cover.size(); ++r)
        for (size_t c = 0; c < cover[r].size(); ++c) {
            const std::string at = std::to_string(r) + "," + std::to_string(c);
            if (cover[r][c].size() != 1)
                return at + " is covered " + std::to_string(cover[r][c].size()) + " times";
            const bool own = cover[r][c][0] == std::pair<int, int>(int(r), int(c));
            // A stray cell with spans of at least 1 also covers itself and was reported above as
            // covered twice, so this catches one with a smaller span.
            if (!own && rows->Get(int(r))->Get(int(c))) return at + " holds a cell inside another cell";
            // Coverage records origins of existing cells only, so an own position is never null
            // here.
            if (own && rows->Get(int(r))->Get(int(c))->Row() != rows->Get(int(r)))
                return at + " holds a cell of another row";
        }
    return {};
}

// Draws the map even after an error and appends the message. A 2x2 table with its top row merged
// gives "0,0|0,0" and "1,0|1,1".
std::string GridPicture(const TRVTableItemInfo* Table) {
    std::string error, out;
    auto cover = Coverage(Table, error);
    for (const auto& row : cover) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) out += "|";
            if (row[c].empty())
                out += "?";
            else if (row[c].size() > 1)
                out += "!";
            else
                out += std::to_string(row[c][0].first) + "," + std::to_string(row[c][0].second);
        }
        out += "\n";
    }
    return out + error;
}

}  // namespace rvtest
