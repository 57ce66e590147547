// Random typing in table cells through the cell editor of the editor control. The first byte
// chooses the table's shape (3 x 3, with or without merged cells) and the control's width; every
// following byte (with the two after it as arguments) is one step: a cell opened with EditCell,
// a character or a line typed into the innermost editor, a key pressed there (Tab, Shift+Tab,
// the arrows, Backspace, Delete, Enter), undo or redo through the root editor, a table property
// changed (which merges the cell's typing into the document's undo), a paragraph or text style
// applied where the caret or selection is (across selected cells too), the pointer moved over
// the innermost editor, the cell editor's background picture and placement changed, or the
// editor closed. The
// posted messages are delivered after every step. After every step the grid must be sound; at
// the end the editor is closed, every step undone (the cell editor reopening where it must) must
// give the exact RVF bytes of the start; redoing them all must give the bytes after the last
// step (steps left undone at the end are redone before these bytes are taken). No input may
// crash or hang.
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
#include "tables/fmxRVTableInplace.h"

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
    while (s->TextStyles()->Count() < 2) s->TextStyles()->Add();
    while (s->ParaStyles()->Count() < 2) s->ParaStyles()->Add();
    s->SetUseSound(false);
    return s;
}

std::string Rvf(TRodoVudaEdit& E) {
    rtl::TMemoryStream s;
    if (!E.SaveRVFToStream(&s, false)) __builtin_trap();
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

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
void Pump() {
    TRVMessagingSystem* queue = RVMessagingSystem();
    for (int i = 0; queue && queue->PendingCount() > 0 && i < 200; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool CanUndo(TRodoVudaEdit& E) {
    TCustomRodoVudaEdit* top = E.TopLevelEditor();
    return E.UndoAction() != rvutNone || (top != &E && top->UndoAction() != rvutNone);
}

bool CanRedo(TRodoVudaEdit& E) {
    TCustomRodoVudaEdit* top = E.TopLevelEditor();
    return E.RedoAction() != rvutNone || (top != &E && top->RedoAction() != rvutNone);
}

void CloseEditor(TRodoVudaEdit& E) {
    E.DestroyInplace();
    Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1 || Size > 256) return 0;
    static const bool init = [] {
        os::SetBeeper([] {});
        return true;
    }();
    (void)init;
    const uint8_t flags = Data[0];
    size_t pos = 1;
    auto next = [&]() -> uint8_t { return pos < Size ? Data[pos++] : 0; };

    const std::unique_ptr<TRVStyle> style = NewStyle();
    fmx::TBitmap screen(10, 10);
    auto editor = std::make_unique<TRodoVudaEdit>();
    TRodoVudaEdit& E = *editor;
    E.SetBounds(0, 0, (flags & 1) ? 300 : 800, 400);
    E.SetStyle(style.get());
    E.SetTempCanvas(screen.Canvas());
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
    // Rotated cells, their lines in reversed order on request: an editor over one of them lays
    // out, paints and hit-tests along the cell's rotation.
    if (flags & 8) {
        static const TRVDocRotation turns[] = {rvrot90, rvrot270, rvrot180};
        for (Integer i = 0; i < 3; ++i)
            if (TRVTableCellData* cell = made->Rows()->Get(i)->Get(2 - i)) {
                cell->SetRotation(turns[i]);
                if (flags & 16) cell->SetCellOptions(TRVTableCellOptions{rvtcoReverseLineOrder});
            }
    }
    D->AddItem(u"", made);
    D->AddNL(u"y", 0, 0);
    E.Format();
    const std::string start = Rvf(E);

    int steps = 0;
    while (pos < Size && steps < 48) {
        ++steps;
        TRVTableItemInfo* t = TheTable(D);
        if (!t) break;
        const Integer rows = t->RowCount(), cols = t->ColCount();
        if (rows == 0 || cols == 0) break;
        const uint8_t op = next() % 14;
        const uint8_t a = next(), b = next();
        try {
            TCustomRodoVudaEdit* top = E.TopLevelEditor();
            switch (op) {
            case 0:
            case 1: t->EditCell(a % rows, b % cols); break;
            case 2:
            case 3: top->InsertText(std::u16string(1, char16_t(u'A' + a % 26))); break;
            case 4: top->InsertText(a & 1 ? u"\f" : u"p q\r\nr"); break;
            case 5: {
                static const Word keys[] = {fmx::vkTab, fmx::vkLeft, fmx::vkRight, fmx::vkUp, fmx::vkDown,
                    fmx::vkBack, fmx::vkDelete, fmx::vkReturn, fmx::vkHome, fmx::vkEnd};
                Word key = keys[a % 10];
                char16_t ch = 0;
                fmx::TShiftState shift;
                if (b & 1) shift.Include(fmx::ssShift);
                if (b & 2) shift.Include(fmx::ssCtrl);
                top->KeyDown(key, ch, shift);
                break;
            }
            case 6: E.Undo(); break;
            case 7: E.Redo(); break;
            case 8: t->SetBorderWidth(a % 5); break;
            case 9: t->SetCellColor(0xFF000000u | (a * 0x010101u), a % rows, b % cols); break;
            case 10: CloseEditor(E); break;
            case 12:
                if (b & 1)
                    top->ApplyTextStyle(a % 2);
                else
                    top->ApplyParaStyle(a % 2);
                break;
            case 13:
                if (b & 0x80) {
                    // A click in the innermost editor, then a refresh of the document with it.
                    const float x = static_cast<float>(a % 60), y = static_cast<float>((b & 0x7F) % 40);
                    top->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssLeft}, x, y);
                    E.TopLevelEditor()->MouseUp(fmx::mbLeft, {}, x, y);
                    E.RefreshWithInplace(false);
                } else {
                    top->MouseMove({}, static_cast<float>(a % 40), static_cast<float>(b % 40));
                }
                break;
            case 11:
                // The cell editor's background picture and placement changed while it is open.
                if (auto* cellEditor = dynamic_cast<TRVTableInplaceEdit*>(top); cellEditor && (b & 1)) {
                    if (a & 1) {
                        const fmx::TBitmap picture(2, 2);
                        cellEditor->SetBackgroundBitmap(&picture);
                    } else {
                        cellEditor->SetBackgroundBitmap(nullptr);
                    }
                    cellEditor->SetBackgroundStyle(static_cast<TBackgroundStyle>((a >> 1) % 9));
                    break;
                }
                top->SelectAll();
                break;
            default: top->SelectAll(); break;
            }
        } catch (const ERodoVudaError&) {
            // A refused position: nothing changed.
        }
        Pump();
        CheckGrid(D);
    }
    // Steps undone at the end are redone first: redoing everything after undoing everything
    // must come back to this state.
    CloseEditor(E);
    for (int guard = 0; CanRedo(E); ++guard) {
        if (guard > 2000) __builtin_trap();
        E.Redo();
        Pump();
        CheckGrid(D);
    }
    CloseEditor(E);
    E.Format();
    const std::string end = Rvf(E);
    for (int guard = 0; CanUndo(E); ++guard) {
        if (guard > 2000) __builtin_trap();
        E.Undo();
        Pump();
        CheckGrid(D);
    }
    CloseEditor(E);
    if (Rvf(E) != start) __builtin_trap();
    for (int guard = 0; CanRedo(E); ++guard) {
        if (guard > 2000) __builtin_trap();
        E.Redo();
        Pump();
        CheckGrid(D);
    }
    CloseEditor(E);
    E.Format();
    if (Rvf(E) != end) __builtin_trap();
    return 0;
}
