// Random edits of a table in the editor control. The first byte chooses the table's shape (3 x 3,
// with or without merged cells) and the control's width; every following byte (with the bytes
// after it as its arguments) is one step: a table, cell or row property set through the table,
// a column or row resized, rows or columns inserted or deleted, cells merged, unmerged or split,
// a cell selection cleared with Delete, a rule dragged with the mouse, a click into a cell (which
// opens the cell editor there, the pointer then moving over it), a paragraph or text style
// applied to a block of selected cells (each cell converted on the table's workbench editor), or
// an undo followed by a redo (which must give the same RVF bytes back). The posted messages (the cell editor's, and undo that closes it first) are delivered
// after every step. After every step the grid must be sound; at
// the end, undoing every step must give the exact RVF bytes of the start, and redoing them all
// the bytes after the last step. Refusals (a bad position raising "Invalid row or column index")
// are expected and change nothing. No input may crash or hang.
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQt.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVMessages.h"
#include "os/Sound.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const int r = RVFuzzStartQt(argc, argv);
    fmxRVMessagesInitialization();
    return r;
}

namespace {

// A style sheet of its own for each input: loads and edits may add styles to it, and a sheet
// shared by all inputs would grow and make a run depend on the inputs before it.
std::unique_ptr<TRVStyle> NewStyle() {
    static const bool initialized = [] {
        fmxRVStyleInitialization();
        fmxRVTableInitialization();
        return true;
    }();
    (void)initialized;
    auto s = std::make_unique<TRVStyle>();
    while (s->TextStyles()->Count() < 3) s->TextStyles()->Add();
    while (s->ParaStyles()->Count() < 3) s->ParaStyles()->Add();
    s->SetUseSound(false);
    return s;
}

std::string TableRvf(TRodoVudaEdit& E) {
    rtl::TMemoryStream s;
    if (!E.SaveRVFToStream(&s, false)) __builtin_trap();
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

class TBytes {
public:
    TBytes(const uint8_t* AData, size_t ASize) : Data(AData), Size(ASize) {}
    bool More() const { return Pos < Size; }
    uint8_t Next() { return Pos < Size ? Data[Pos++] : 0; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
};

TRVTableItemInfo* TheTable(TCustomRVData* D) {
    for (Integer i = 0; i < D->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) return t;
    return nullptr;
}

void CheckGrid(TCustomRVData* D) {
    if (TRVTableItemInfo* t = TheTable(D))
        if (!RVCheckTableGrid(t->Rows()).empty()) __builtin_trap();
}

// Delivers the posted messages (a bounded number of passes: a message may post another).
void DeliverPosted() {
    TRVMessagingSystem* queue = RVMessagingSystem();
    for (int i = 0; queue && queue->PendingCount() > 0 && i < 200; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Undo or redo in the document, the cell editor closed first where it must be.
void UndoStep(TRodoVudaEdit& E, bool IsRedo) {
    if (IsRedo)
        E.Redo();
    else
        E.Undo();
    DeliverPosted();
}

bool CanUndoAny(TRodoVudaEdit& E) {
    TCustomRodoVudaEdit* top = E.TopLevelEditor();
    return E.UndoAction() != rvutNone || (top != &E && top->UndoAction() != rvutNone);
}

bool CanRedoAny(TRodoVudaEdit& E) {
    TCustomRodoVudaEdit* top = E.TopLevelEditor();
    return E.RedoAction() != rvutNone || (top != &E && top->RedoAction() != rvutNone);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 384) return 0;
    static const bool init = [] {
        os::SetBeeper([] {});
        return true;
    }();
    (void)init;
    const uint8_t flags = Data[0];
    TBytes in(Data + 1, Size - 1);

    const std::unique_ptr<TRVStyle> style = NewStyle();
    fmx::TBitmap screen(10, 10);
    auto editor = std::make_unique<TRodoVudaEdit>();
    TRodoVudaEdit& E = *editor;
    E.SetBounds(0, 0, (flags & 1) ? 300 : 800, 400);
    E.SetStyle(style.get());
    E.SetTempCanvas(screen.Canvas());
    // Moves over the cell editor reach the document's control's handler.
    int moves = 0;
    E.OnMouseMove = [&moves](rtl::TObject*, fmx::TShiftState, float, float) { ++moves; };
    TCustomRVFormattedData* D = E.RVData.get();
    D->AddNL(u"x", 0, 0);
    TRVTableItemInfo* made = RVCreateTableItem(D, 3, 3);
    if (flags & 2) made->MergeCells(0, 0, 2, 1, true, false);
    if (flags & 4) made->MergeCells(1, 2, 1, 2, true, false);
    for (Integer r = 0; r < 3; ++r)
        for (Integer c = 0; c < 3; ++c)
            if (TRVTableCellData* cell = made->Rows()->Get(r)->Get(c)) {
                cell->Clear();
                cell->AddNL(std::u16string(1, char16_t(u'a' + r * 3 + c)), 0, 0);
            }
    D->AddItem(u"", made);
    D->AddNL(u"y", 0, 0);
    E.Format();
    const std::string start = TableRvf(E);

    int steps = 0;
    while (in.More() && steps < 40) {
        ++steps;
        TRVTableItemInfo* t = TheTable(D);
        if (!t) break;  // the table itself was deleted
        const Integer rows = t->RowCount(), cols = t->ColCount();
        if (rows == 0 || cols == 0) break;
        const uint8_t op = in.Next() % 18;
        const uint8_t a = in.Next(), b = in.Next(), v = in.Next();
        const Integer row = a % rows, col = b % cols;
        try {
            switch (op) {
                case 0: t->SetBorderWidth(v % 6); break;
                case 1: t->SetCellPadding(v % 8); break;
                case 2: t->SetColor(static_cast<TRVTableColorProperty>(v % RVTableColorPropertyCount), 0xFF000000u | (v * 0x010203u)); break;
                case 3:
                    if (t->GetCells(row, col)) t->SetCellColor(0xFF000000u | (v * 0x030201u), row, col);
                    break;
                case 4:
                    if (t->GetCells(row, col)) t->SetCellBestWidth(v % 2 ? v : -(v % 100) - 1, row, col);
                    break;
                case 5:
                    if (t->GetCells(row, col)) t->SetCellVAlign(static_cast<TRVCellVAlign>(v % 4), row, col);
                    break;
                case 6: t->SetRowKeepTogether(v % 2, row); break;
                case 7:
                    if (t->GetCells(row, col)) t->SetCellVisibleBorders(v & 1, v & 2, v & 4, v & 8, row, col);
                    break;
                case 8: t->ResizeCol(col, static_cast<TRVCoord>(v % 120) - 10, (a & 1) != 0); break;
                case 9: t->ResizeRow(row, static_cast<TRVCoord>(v % 80) - 5); break;
                case 10:
                    if (v % 2)
                        t->InsertRows(row, 1 + v % 2, row, false);
                    else
                        t->InsertCols(col, 1 + v % 2, col, false);
                    break;
                case 11:
                    if (v % 2 && rows > 1)
                        t->DeleteRows(row, 1, true);
                    else if (cols > 1)
                        t->DeleteCols(col, 1, true);
                    break;
                case 12: t->MergeCells(row, col, 1 + v % 2, 1 + (v >> 1) % 2, true); break;
                case 13:
                    t->Select(row, col, v % 2, (v >> 1) % 2);
                    if (v & 4)
                        t->UnmergeSelectedCells(true, true);
                    else if (v & 8)
                        t->SplitSelectedCellsVertically(2);
                    else if (t->CanDeletePartiallySelected(false))
                        t->DeletePartiallySelected(false);
                    t->Deselect();
                    break;
                case 14: {
                    // A rule dragged with the mouse (table coordinates).
                    const TRVTableItemFormattingInfo* L = t->GetFormattingInfo();
                    if (L->ColStarts.Count() < cols) break;
                    const Integer no = t->GetMyItemNo();
                    const TRVCoord x = col > 0 ? L->ColStarts[col] - 1 : L->FWidth - 1;
                    const TRVCoord y = L->FHeight / 2;
                    fmx::TShiftState down{fmx::ssLeft};
                    if (a & 1) down.Include(fmx::ssShift);
                    t->MouseDown(fmx::mbLeft, static_cast<Integer>(down.ToMask()), x, y, no, D);
                    t->MouseUp(fmx::mbLeft, 0, x + static_cast<TRVCoord>(v % 40) - 20, y, no, D);
                    break;
                }
                case 15: {
                    // A click into a cell (table coordinates) and its release in the cell editor.
                    const TRVTableItemFormattingInfo* L = t->GetFormattingInfo();
                    if (L->ColStarts.Count() < cols || L->RowStarts.Count() < rows) break;
                    const TRVCoord x = L->ColStarts[col] + static_cast<TRVCoord>(v % 40);
                    const TRVCoord y = L->RowStarts[row] + static_cast<TRVCoord>(a % 20);
                    fmx::TShiftState down{(b & 1) ? fmx::ssRight : fmx::ssLeft};
                    if (v & 64) down.Include(fmx::ssShift);
                    const auto button = (b & 1) ? fmx::mbRight : fmx::mbLeft;
                    t->MouseDown(button, static_cast<Integer>(down.ToMask()), x, y, t->GetMyItemNo(), D);
                    if (TCustomRodoVudaEdit* cell = E.InplaceEdit()) {
                        cell->MouseUp(button, {}, 1, 1);
                        cell->MouseMove({}, static_cast<float>(v % 30), static_cast<float>(a % 30));
                    }
                    else
                        t->MouseUp(button, 0, x, y, t->GetMyItemNo(), D);
                    break;
                }
                case 16:
                    // A style applied to a block of cells (a partly selected table).
                    t->Select(row, col, v % 3, (v >> 2) % 3);
                    if (v & 32)
                        E.ApplyTextStyle((v >> 4) % 3);
                    else
                        E.ApplyParaStyle((v >> 4) % 3);
                    t->Deselect();
                    break;
                default: {
                    if (!CanUndoAny(E)) break;
                    E.DestroyInplace();
                    E.Format();
                    const std::string before = TableRvf(E);
                    UndoStep(E, false);
                    E.DestroyInplace();
                    if (!CanRedoAny(E)) __builtin_trap();
                    UndoStep(E, true);
                    E.DestroyInplace();
                    E.Format();
                    if (TableRvf(E) != before) __builtin_trap();
                    break;
                }
            }
        } catch (const ERodoVudaError&) {
            // A refused position: nothing changed.
        }
        DeliverPosted();
        CheckGrid(D);
        E.Format();
    }
    E.DestroyInplace();
    E.Format();
    const std::string end = TableRvf(E);
    for (int guard = 0; CanUndoAny(E); ++guard) {
        if (guard > 1000) __builtin_trap();
        UndoStep(E, false);
        CheckGrid(D);
    }
    E.DestroyInplace();
    E.Format();
    if (TableRvf(E) != start) __builtin_trap();
    for (int guard = 0; CanRedoAny(E); ++guard) {
        if (guard > 1000) __builtin_trap();
        UndoStep(E, true);
        CheckGrid(D);
    }
    E.DestroyInplace();
    E.Format();
    if (TableRvf(E) != end) __builtin_trap();
    return 0;
}
