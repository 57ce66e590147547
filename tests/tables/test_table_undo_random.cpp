// A seeded random walk over grid operations in an editor's document: random grids with spans,
// a few thousand builds, merges, splits, unmerges, clears and property changes as commands,
// undone and redone at random points. After every step the grid invariant holds and the state
// is the one expected for that point of the history; undoing everything gives back the first
// state.
#include <random>
#include <string>
#include <vector>

#include "TableUndoTestUtil.h"

using namespace gridtest;
using namespace tableundotest;

namespace {

// Drives the grid with commands drawn from one generator and compares the document with a model of
// its history kept beside it. RandomCommand picks an operation, checks its preconditions with the
// helpers and runs it through Command; the test body decides between undo, redo and a new command.
// Every draw goes through Rand, so a seed fixes the whole walk, and adding, removing or reordering
// a draw changes all that follows. The generator must be seeded before the first draw of a walk.
class TableUndoRandom : public TableUndoTest {
protected:
    // No cell spans across the boundary above row B (B = 0 and B = RowCount are clean).
    bool CleanRowBoundary(Integer B) {
        // A cell at row 1 with a row span of 3 covers rows 1 to 3, so boundaries 2 and 3 are
        // rejected while 1 and 4 are accepted. Both comparisons are strict because a cell may
        // start or end on the boundary.
        for (Integer r = 0; r < T->RowCount(); ++r)
            for (Integer c = 0; c < T->ColCount(); ++c)
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c); cell && r < B && B < r + cell->RowSpan())
                    return false;
        return true;
    }
    bool CleanColBoundary(Integer B) {
        for (Integer r = 0; r < T->RowCount(); ++r)
            for (Integer c = 0; c < T->ColCount(); ++c)
                if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c); cell && c < B && B < c + cell->ColSpan())
                    return false;
        return true;
    }
    // The cells standing in the grid, as positions.
    std::vector<std::pair<Integer, Integer>> Cells() {
        std::vector<std::pair<Integer, Integer>> v;
        // Positions without a cell of their own are skipped, so callers may use each result
        // without a null check. The order is row by row, which decides the cell that the unmerge
        // and split cases find first.
        for (Integer r = 0; r < T->RowCount(); ++r)
            for (Integer c = 0; c < T->ColCount(); ++c)
                if (T->Rows()->Get(r)->Get(c)) v.emplace_back(r, c);
        return v;
    }
    // Gives 0 to N - 1. For N <= 0 it gives 0 without using up a draw, so callers that index a
    // list must rule out an empty one first.
    Integer Rand(Integer N) { return N <= 0 ? 0 : static_cast<Integer>(Rng() % static_cast<unsigned>(N)); }

    // One random command; "" when none applies. Raises what the operation raises.
    std::string RandomCommand() {
        TRVTableRows* g = T->Rows();
        const Integer R = T->RowCount(), C = T->ColCount();
        const Integer no = T->GetUndoItemNo();
        switch (Rand(11)) {
        case 0: {
            // Growth stops at 8 rows; 7 rows plus an insertion of 2 gives at most 9. The copy
            // index runs from -1 to R - 1.
            if (R >= 8) return "";
            const Integer r = Rand(R + 1), n = 1 + Rand(2), copy = Rand(R + 1) - 1;
            const bool dec = Rand(2);
            Command([&] { g->InsertRows(r, n, copy, dec); });
            return "InsertRows " + std::to_string(r) + " " + std::to_string(n) + " " + std::to_string(copy);
        }
        case 1: {
            if (C >= 8) return "";
            const Integer c = Rand(C + 1), n = 1 + Rand(2), copy = Rand(C + 1) - 1;
            const bool dec = Rand(2);
            Command([&] { g->InsertCols(c, n, copy, dec); });
            return "InsertCols " + std::to_string(c) + " " + std::to_string(n) + " " + std::to_string(copy);
        }
        case 2: {
            if (R < 2) return "";
            // From row 0 at most R - 1 rows are asked for, so one always remains. From a later row
            // the count may run past the end: with 4 rows, r = 3 and n = 3 asks for rows 3 to 5.
            const Integer r = Rand(R), n = 1 + Rand(r == 0 ? R - 1 : 3);
            Command([&] { g->DeleteRows(r, n, Rand(2)); });
            return "DeleteRows " + std::to_string(r) + " " + std::to_string(n);
        }
        case 3: {
            if (C < 2) return "";
            const Integer c = Rand(C), n = 1 + Rand(c == 0 ? C - 1 : 3);
            Command([&] { g->DeleteCols(c, n, Rand(2)); });
            return "DeleteCols " + std::to_string(c) + " " + std::to_string(n);
        }
        case 4: {
            const Integer from = Rand(R), n = 1 + Rand(R - from), to = Rand(R);
            // p is the boundary where the block lands: below row `to` when moving down, above it
            // when moving up. With from = 1, n = 2 and to = 4 it is 5, and boundaries 1, 3 and 5
            // must all be free of spans. A target inside the block is rejected.
            const Integer p = from < to ? to + 1 : to;
            if ((from < to && to < from + n) || p > R || !CleanRowBoundary(from) || !CleanRowBoundary(from + n) ||
                !CleanRowBoundary(p))
                return "";
            Command([&] { g->MoveRows(from, n, to); });
            return "MoveRows " + std::to_string(from) + " " + std::to_string(n) + " " + std::to_string(to);
        }
        case 5: {
            const Integer from = Rand(C), n = 1 + Rand(C - from), to = Rand(C);
            const Integer p = from < to ? to + 1 : to;
            if ((from < to && to < from + n) || p > C || !CleanColBoundary(from) || !CleanColBoundary(from + n) ||
                !CleanColBoundary(p))
                return "";
            Command([&] { g->MoveCols(from, n, to); });
            return "MoveCols " + std::to_string(from) + " " + std::to_string(n) + " " + std::to_string(to);
        }
        case 6: {
            const auto cells = Cells();
            if (cells.empty()) return "";
            auto [r, c] = cells[Rand(static_cast<Integer>(cells.size()))];
            Integer cs = 1 + Rand(3), rs = 1 + Rand(3);
            if (!g->NormalizeMergeArea(r, c, cs, rs) || !g->CanMergeCells(r, c, cs, rs, false)) return "";
            Command([&] {
                // The undo information is taken while the grid is still unmerged, then handed to
                // the merge itself.
                TRVUndoInfo* ui = g->Do_BeforeMergeCells(no, r, c, cs, rs);
                g->Do_MergeCells(no, r, c, cs, rs, ui, true);
            });
            return "Merge " + std::to_string(r) + "," + std::to_string(c) + " " + std::to_string(cs) + "x" +
                   std::to_string(rs);
        }
        case 7: {
            for (auto [r, c] : Cells()) {
                TRVTableCellData* cell = g->Get(r)->Get(c);
                if (cell->ColSpan() == 1 && cell->RowSpan() == 1) continue;
                // A cell spanning both ways always gets at least one direction: if rows is not
                // drawn, cols is true without a draw. A cell spanning only rows may get neither,
                // and the search goes on to the next one.
                const bool rows = cell->RowSpan() > 1 && Rand(2), cols = cell->ColSpan() > 1 && (!rows || Rand(2));
                if (!rows && !cols) continue;
                Command([&] {
                    g->Do_BeforeUnmergeCell(no, r, c, rows, cols);
                    g->Do_UnmergeCell(no, r, c, rows, cols);
                });
                return "Unmerge " + std::to_string(r) + "," + std::to_string(c);
            }
            return "";
        }
        case 8: {
            for (auto [r, c] : Cells()) {
                TRVTableCellData* cell = g->Get(r)->Get(c);
                if (cell->RowSpan() > 1) {
                    // The split row lies strictly inside the span, so both parts keep at least one
                    // row: a cell at row 2 with span 3 is split at 3 or 4.
                    const Integer r2 = r + 1 + Rand(cell->RowSpan() - 1);
                    Command([&] {
                        g->Do_BeforeSplitCellHorz(no, r, c, r2, true);
                        g->Do_SplitCellHorz(r, c, r2, true);
                    });
                    return "SplitHorz " + std::to_string(r) + "," + std::to_string(c);
                }
                if (cell->ColSpan() > 1) {
                    const Integer c2 = c + 1 + Rand(cell->ColSpan() - 1);
                    Command([&] {
                        g->Do_BeforeSplitCellVert(no, r, c, c2, false);
                        g->Do_SplitCellVert(r, c, c2, false);
                    });
                    return "SplitVert " + std::to_string(r) + "," + std::to_string(c);
                }
            }
            return "";
        }
        case 9: {
            const auto cells = Cells();
            if (cells.empty()) return "";
            TRVIntegerList rows, cols;
            for (Integer i = 0, n = 1 + Rand(2); i < n; ++i) {
                auto [r, c] = cells[Rand(static_cast<Integer>(cells.size()))];
                // The two lists run in parallel, one position per index. A second draw equal to
                // the first is dropped, so no cell is listed twice; comparing with index 0 is
                // enough because at most one entry exists by then.
                if (rows.Count() > 0 && rows.Get(0) == r && cols.Get(0) == c) continue;
                rows.Add(r);
                cols.Add(c);
            }
            Command([&] {
                rtl::TList* list = nullptr;
                TRVUndoInfo* ui = g->Do_BeforeClearCells(no, &rows, &cols, list);
                g->Do_ClearCells(list, &rows, &cols, ui);
            });
            return "Clear";
        }
        // Reached for a draw of 10. The width is one of -40, -20, 0, 20 and 40. Both property
        // changes sit in one Command and must form a single undo group, or the count check in the
        // test fails.
        default: {
            const auto cells = Cells();
            if (cells.empty()) return "";
            auto [r, c] = cells[Rand(static_cast<Integer>(cells.size()))];
            const Integer w = Rand(5) * 20 - 40;
            Command([&] {
                T->ChangeCellIntPropertyEx(-1, u"BestWidth", w, r, c, true, true, nullptr,
                    RVUndoClassOf<TRVUndoModifyCellIntProperty>());
                T->SetRowVAlignEx(-1, static_cast<TRVCellVAlign>(Rand(4)), r);
            });
            return "Properties " + std::to_string(r) + "," + std::to_string(c);
        }
        }
    }

    std::mt19937 Rng;
};

TEST_F(TableUndoRandom, GridsStaySoundAndTheHistoryComesBack) {
    for (unsigned seed : {11u, 23u, 57u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rng.seed(seed);
        // A new editor for each seed, so that no undo history carries over from the walk before.
        E = std::make_unique<editdatatest::TTestEditor>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        const Integer rows = 3 + Rand(3), cols = 3 + Rand(3);
        std::vector<TMerge> merges;
        // The merges are not filtered here: they may overlap or reach past the edge of the grid.
        for (int i = 0; i < 3; ++i) merges.push_back({Rand(rows), Rand(cols), 1 + Rand(3), 1 + Rand(3)});
        MakeTable(rows, cols, merges, "abcdefghijklmnopqrstuvwxy");
        ASSERT_EQ(rvtest::CheckTableGrid(T), "");
        // The back of history is the current state and its front the first one; the back of redo
        // is the state that the next redo must restore. History holds one entry more than the undo
        // list has groups.
        std::vector<std::string> history{State()}, redo;
        std::string lastOp;
        for (int step = 0; step < 1200; ++step) {
            // One draw in ten asks for undo and two for redo; when there is nothing to undo or
            // redo, the step becomes a command instead.
            const Integer pick = Rand(10);
            if (pick == 0 && history.size() > 1) {
                Undo();
                redo.push_back(history.back());
                history.pop_back();
                lastOp = "undo";
            } else if ((pick == 1 || pick == 2) && !redo.empty()) {
                Redo();
                history.push_back(redo.back());
                redo.pop_back();
                lastOp = "redo";
            } else {
                // Counted before the command, since only a longer undo list afterwards means that
                // a new state belongs in the history.
                const Integer groups = D()->UndoList->Count();
                try {
                    lastOp = RandomCommand();
                } catch (const ERodoVudaError&) {
                    lastOp = "refused";
                    D()->UndoList->PopIfEmpty();
                }
                D()->UndoList->PopIfEmpty();
                // A refused or inapplicable command adds no group and records no state, so the
                // comparison below then demands that the document is exactly as it was before.
                if (D()->UndoList->Count() > groups) {
                    history.push_back(State());
                    // A new command ends the undone branch; the model and the editor's redo list
                    // are emptied together to stay in step.
                    redo.clear();
                    D()->RedoList->Clear();
                }
            }
            const std::string fault = rvtest::CheckTableGrid(T);
            ASSERT_EQ(fault, "") << "step " << step << " after " << lastOp << "\n" << rvtest::GridPicture(T);
            ASSERT_EQ(State(), history.back()) << "step " << step << " after " << lastOp;
            ASSERT_EQ(D()->UndoList->Count() + 1, static_cast<Integer>(history.size())) << "step " << step;
        }
        // On the way back only the grid is checked at each stop; the state is compared once, at
        // the very start of the history.
        while (D()->UndoList->Count() > 0) {
            Undo();
            ASSERT_EQ(rvtest::CheckTableGrid(T), "");
        }
        EXPECT_EQ(State(), history.front());
        E->SetTempCanvas(nullptr);
    }
}

}  // namespace
