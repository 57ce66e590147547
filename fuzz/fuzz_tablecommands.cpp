// The table's public commands on a table in an editor, with undo and redo. The first byte chooses
// the size of the table, the next three bytes a merged area each; every following byte (with the
// bytes after it as its arguments) is one step: a cell selection made or dropped, rows or columns
// inserted beside it or at a position, deleted (selected ones, empty ones, at a position), moved,
// cells merged, unmerged or split, a partial selection deleted with Delete or Backspace, a row
// appended by moving past the last cell, or an undo or a redo. Each command makes at most one
// undo group; a refused one makes none and changes nothing. After every step the grid invariant
// must hold and the table must be in the state recorded for that point of the history; at the
// end, undoing every step must give the state of the start.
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

// One command from the input.
void Step(TRVTableItemInfo* T, TReader& In) {
    const Integer R = T->RowCount(), C = T->ColCount();
    Integer top, left, cs, rs;
    const bool sel = T->GetNormalizedSelectionBounds(false, top, left, cs, rs);
    switch (In.Next(16)) {
    case 0: {
        const Integer r = In.Next(R), c = In.Next(C), ro = In.Next(4) - 1, co = In.Next(4) - 1;
        T->Select(r, c, ro, co);
        return;
    }
    case 1: T->Deselect(); return;
    case 2:
        if (C < 7) T->InsertColsLeft(1 + In.Next(2));
        return;
    case 3:
        if (C < 7) T->InsertColsRight(1 + In.Next(2));
        return;
    case 4:
        if (R < 7) T->InsertRowsAbove(1 + In.Next(2));
        return;
    case 5:
        if (R < 7) T->InsertRowsBelow(1 + In.Next(2));
        return;
    case 6:
        if (R > 1 && !(sel && rs == R)) T->DeleteSelectedRows();
        return;
    case 7:
        if (C > 1 && !(sel && cs == C)) T->DeleteSelectedCols();
        return;
    case 8:
        // As the importers and Backspace call them: inside one group of the caller's (each
        // deleted row or column is a group of its own otherwise).
        T->BeginUndoGroup(rvutDelete);
        T->DeleteEmptyRows();
        T->DeleteEmptyCols();
        T->EndUndoGroup();
        return;
    case 9: {
        const bool rows = In.Next(2);
        const Integer N = rows ? R : C;
        const Integer from = In.Next(N), n = 1 + In.Next(N - from), to = In.Next(N);
        if (to >= from && to < from + n) return;
        if (rows) T->MoveRows(from, n, to);
        else T->MoveCols(from, n, to);
        return;
    }
    case 10: T->MergeSelectedCells(In.Next(2)); return;
    case 11: T->UnmergeSelectedCells(In.Next(2), In.Next(2)); return;
    case 12:
        if (sel && C + cs * 3 <= 10) T->SplitSelectedCellsVertically(In.Next(5));
        return;
    case 13:
        if (sel && R + rs * 3 <= 10) T->SplitSelectedCellsHorizontally(In.Next(5));
        return;
    case 14: {
        const bool back = In.Next(2);
        // Not the whole table with Backspace: the table item itself would go.
        if (sel && back && rs == R && cs == C) return;
        if (T->CanDeletePartiallySelected(back)) T->DeletePartiallySelected(back);
        return;
    }
    default: {
        Integer r = -1, c = -1;
        if (R < 7) T->GetCellTo(R - 1, 0, rvcdNext, r, c, In.Next(2), true);
        return;
    }
    }
}

void Check(bool Ok, const char* What) {
    if (!Ok) {
        std::fprintf(stderr, "fuzz_tablecommands: %s\n", What);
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
                cell->AddNL(TRVUnicodeString(1, static_cast<char16_t>(u'a' + letter % 26)), (letter + 1) % 2, 0);
                ++letter;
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
                Step(t, in);
            } catch (const ERodoVudaError&) {
                Check(State(t) == before, "a refused command changed the table");
            }
            // Deleting rows or columns goes on editing a cell; the cell editor holds that
            // cell's items until it closes.
            t->DestroyInplace(true);
            Check(D->UndoList->Count() <= groups + 1, "more than one undo group for a command");
            if (D->UndoList->Count() == groups) Check(State(t) == before, "a change without an undo group");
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
