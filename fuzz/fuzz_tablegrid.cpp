// Grid commands on a table in an editor, with undo and redo. The first byte chooses the size of
// the table, the next three bytes a merged area each; every following byte (with the bytes
// after it as its arguments) is one step: rows or columns inserted (with a model), deleted or
// moved, cells merged, unmerged, split or cleared, a cell's best width and a row's alignment
// changed, or an undo or a redo. Each command is one undo group in group mode, as the table's
// commands make it. After every step the grid invariant must hold and the table must be in the
// state recorded for that point of the history; at the end, undoing every step must give the
// state of the start. Refused commands (bad positions, areas that cannot be merged) change
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzQt.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "os/Sound.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableUndo.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }

namespace {

// A style sheet of its own for each input: loads and edits may add styles to it, and a sheet
// shared by all inputs would grow and make a run depend on the inputs before it.
std::unique_ptr<TRVStyle> NewStyle() {
    static const bool initialized = [] {
        fmxRVStyleInitialization();
        return true;
    }();
    (void)initialized;
    auto s = std::make_unique<TRVStyle>();
    while (s->TextStyles()->Count() < 2) s->TextStyles()->Add();
    s->SetUseSound(false);
    return s;
}

class TReader {
public:
    TReader(const uint8_t* AData, size_t ASize) : Data(AData), Size(ASize) {}
    bool More() const { return Pos < Size; }
    Integer Next(Integer N) { return N <= 0 ? 0 : (Pos < Size ? Data[Pos++] : 0) % N; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

// The grid with every cell's spans, sizes and items, and the rows' properties.
std::string State(TRVTableItemInfo* T) {
    std::string s;
    for (Integer r = 0; r < T->RowCount(); ++r) {
        TRVTableRow* row = T->Rows()->Get(r);
        s += "|" + std::to_string(row->VAlign()) + ":";
        for (Integer c = 0; c < row->Count(); ++c) {
            TRVTableCellData* cell = row->Get(c);
            if (!cell) {
                s += " .";
                continue;
            }
            s += " " + std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan()) + "/" +
                 std::to_string(cell->BestWidth()) + "/" + std::to_string(cell->BestHeight()) + "[";
            for (Integer i = 0; i < cell->ItemCount(); ++i) {
                const TRVUnicodeString& t = cell->GetItemTextW(i);
                s += std::string(t.begin(), t.end()) + "/" + std::to_string(cell->GetItem(i)->StyleNo) + "/" +
                     std::to_string(cell->GetItem(i)->ParaNo) + (cell->GetItem(i)->SameAsPrev() ? "s" : "") + ",";
            }
            s += "]";
        }
    }
    return s;
}

bool CleanBoundary(TRVTableItemInfo* T, Integer B, bool Rows) {
    for (Integer r = 0; r < T->RowCount(); ++r)
        for (Integer c = 0; c < T->ColCount(); ++c)
            if (TRVTableCellData* cell = T->Rows()->Get(r)->Get(c)) {
                const Integer at = Rows ? r : c, span = Rows ? cell->RowSpan() : cell->ColSpan();
                if (at < B && B < at + span) return false;
            }
    return true;
}

// The first cell standing at or after the position the byte chooses, in row-major order.
TRVTableCellData* PickCell(TRVTableItemInfo* T, Integer Pick, Integer& Row, Integer& Col) {
    const Integer n = T->RowCount() * T->ColCount();
    for (Integer k = 0; k < n; ++k) {
        const Integer i = (Pick + k) % n;
        Row = i / T->ColCount();
        Col = i % T->ColCount();
        if (TRVTableCellData* cell = T->Rows()->Get(Row)->Get(Col)) return cell;
    }
    return nullptr;
}

// One command from the input; false when it does not apply.
bool Step(TRVEditRVData* D, TRVTableItemInfo* T, TReader& In) {
    TRVTableRows* g = T->Rows();
    const Integer R = T->RowCount(), C = T->ColCount(), no = T->GetUndoItemNo();
    auto command = [&](auto&& Op) {
        D->BeginUndoSequence(rvutTable, true);
        D->SetUndoGroupMode(true);
        try {
            Op();
        } catch (...) {
            D->SetUndoGroupMode(false);
            throw;
        }
        D->SetUndoGroupMode(false);
    };
    switch (In.Next(10)) {
    case 0: {
        if (R >= 7) return false;
        const Integer r = In.Next(R + 2), n = In.Next(3), copy = In.Next(R + 1) - 1;
        const bool dec = In.Next(2);
        command([&] { g->InsertRows(r, n, copy, dec); });
        return true;
    }
    case 1: {
        if (C >= 7) return false;
        const Integer c = In.Next(C + 2), n = In.Next(3), copy = In.Next(C + 1) - 1;
        const bool dec = In.Next(2);
        command([&] { g->InsertCols(c, n, copy, dec); });
        return true;
    }
    case 2: {
        if (R < 2) return false;
        const Integer r = In.Next(R), n = 1 + In.Next(r == 0 ? R - 1 : 3);
        command([&] { g->DeleteRows(r, n, In.Next(2)); });
        return true;
    }
    case 3: {
        if (C < 2) return false;
        const Integer c = In.Next(C), n = 1 + In.Next(c == 0 ? C - 1 : 3);
        command([&] { g->DeleteCols(c, n, In.Next(2)); });
        return true;
    }
    case 4: {
        const bool rows = In.Next(2);
        const Integer N = rows ? R : C;
        if (N == 0) return false;
        const Integer from = In.Next(N), n = 1 + In.Next(N - from), to = In.Next(N);
        const Integer p = from < to ? to + 1 : to;
        if ((from < to && to < from + n) || p > N || !CleanBoundary(T, from, rows) ||
            !CleanBoundary(T, from + n, rows) || !CleanBoundary(T, p, rows))
            return false;
        command([&] {
            if (rows)
                g->MoveRows(from, n, to);
            else
                g->MoveCols(from, n, to);
        });
        return true;
    }
    case 5: {
        Integer r, c;
        if (!PickCell(T, In.Next(64), r, c)) return false;
        Integer cs = 1 + In.Next(3), rs = 1 + In.Next(3);
        if (!g->NormalizeMergeArea(r, c, cs, rs) || !g->CanMergeCells(r, c, cs, rs, In.Next(2))) return false;
        command([&] {
            TRVUndoInfo* ui = g->Do_BeforeMergeCells(no, r, c, cs, rs);
            g->Do_MergeCells(no, r, c, cs, rs, ui, true);
        });
        return true;
    }
    case 6: {
        Integer r, c;
        TRVTableCellData* cell = PickCell(T, In.Next(64), r, c);
        if (!cell) return false;
        const bool rows = cell->RowSpan() > 1 && In.Next(2);
        const bool cols = cell->ColSpan() > 1 && In.Next(2);
        const Integer kind = In.Next(3);
        if (kind == 0 && (rows || cols)) {
            command([&] {
                g->Do_BeforeUnmergeCell(no, r, c, rows, cols);
                g->Do_UnmergeCell(no, r, c, rows, cols);
            });
        } else if (kind == 1 && cell->RowSpan() > 1) {
            const Integer r2 = r + 1 + In.Next(cell->RowSpan() - 1);
            const bool dec = In.Next(2);
            command([&] {
                g->Do_BeforeSplitCellHorz(no, r, c, r2, dec);
                g->Do_SplitCellHorz(r, c, r2, dec);
            });
        } else if (kind == 2 && cell->ColSpan() > 1) {
            const Integer c2 = c + 1 + In.Next(cell->ColSpan() - 1);
            const bool dec = In.Next(2);
            command([&] {
                g->Do_BeforeSplitCellVert(no, r, c, c2, dec);
                g->Do_SplitCellVert(r, c, c2, dec);
            });
        } else {
            return false;
        }
        return true;
    }
    case 7: {
        Integer r, c;
        if (!PickCell(T, In.Next(64), r, c)) return false;
        TRVIntegerList rows, cols;
        rows.Add(r);
        cols.Add(c);
        command([&] {
            rtl::TList* cells = nullptr;
            TRVUndoInfo* ui = g->Do_BeforeClearCells(no, &rows, &cols, cells);
            g->Do_ClearCells(cells, &rows, &cols, ui);
        });
        return true;
    }
    default: {
        Integer r, c;
        if (!PickCell(T, In.Next(64), r, c)) return false;
        const Integer w = In.Next(7) * 30 - 90;
        const auto v = static_cast<TRVCellVAlign>(In.Next(4));
        command([&] {
            T->ChangeCellIntPropertyEx(-1, u"BestWidth", w, r, c, true, true, nullptr,
                RVUndoClassOf<TRVUndoModifyCellIntProperty>());
            T->SetRowVAlignEx(-1, v, r);
        });
        return true;
    }
    }
}

void Check(bool Ok, const char* What) {
    if (!Ok) {
        std::fprintf(stderr, "fuzz_tablegrid: %s\n", What);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    os::SetBeeper([] {});
    TReader in(Data, Size);
    const std::unique_ptr<TRVStyle> style = NewStyle();
    fmx::TBitmap screen(10, 10);
    TRodoVudaEdit E;
    E.SetBounds(0, 0, 500, 300);
    E.SetStyle(style.get());
    E.SetTempCanvas(screen.Canvas());
    TRVEditRVData* D = E.EditRVData();
    const Integer rows = 1 + in.Next(4), cols = 1 + in.Next(4);
    D->AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(D, rows, cols);
    for (int i = 0; i < 3; ++i) {
        const Integer r = in.Next(rows), c = in.Next(cols), cs = 1 + in.Next(3), rs = 1 + in.Next(3);
        t->Rows()->MergeCells(r, c, cs, rs, true, false, false);
    }
    Integer letter = 0;
    for (Integer r = 0; r < rows; ++r)
        for (Integer c = 0; c < cols; ++c)
            if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c)) {
                cell->Clear();
                const Integer n = letter++;
                cell->AddNL(TRVUnicodeString(1, static_cast<char16_t>(u'a' + n % 26)), n % 2, 0);
            }
    D->AddItem(u"", t);
    D->AddNL(u"y", 0, 0);
    E.Format();
    // The insertion hooks that mark a table inserted come with the table's document lifecycle.
    t->State().Include(rvtsInserted);
    Check(RVCheckTableGrid(t->Rows()).empty(), "broken start grid");

    std::vector<std::string> history{State(t)}, redo;
    int steps = 0;
    while (in.More() && steps < 48) {
        ++steps;
        const Integer kind = in.Next(8);
        if (kind == 0 && history.size() > 1) {
            E.Format();
            D->UndoList->Undo(D);
            redo.push_back(history.back());
            history.pop_back();
        } else if (kind == 1 && !redo.empty()) {
            E.Format();
            D->RedoList->Redo(D);
            history.push_back(redo.back());
            redo.pop_back();
        } else {
            const Integer groups = D->UndoList->Count();
            const std::string before = State(t);
            try {
                Step(D, t, in);
            } catch (const ERodoVudaError&) {
                Check(State(t) == before, "a refused command changed the table");
            }
            D->UndoList->PopIfEmpty();
            if (D->UndoList->Count() > groups) {
                history.push_back(State(t));
                redo.clear();
                D->RedoList->Clear();
            }
        }
        Check(RVCheckTableGrid(t->Rows()).empty(), "broken grid");
        Check(State(t) == history.back(), "the table is not in the state of its history");
        Check(D->UndoList->Count() + 1 == static_cast<Integer>(history.size()), "undo steps and history differ");
    }
    while (D->UndoList->Count() > 0) {
        E.Format();
        D->UndoList->Undo(D);
        Check(RVCheckTableGrid(t->Rows()).empty(), "broken grid while undoing");
    }
    Check(State(t) == history.front(), "undoing everything does not give the start");
    E.SetTempCanvas(nullptr);
    return 0;
}
