// The table's side of the cell editor: opening it over a cell, closing it and taking the cell's
// items back, keeping its state across a command that closes it, relaying its changes (and
// laying the table out again when its content changes size), leaving a cell with the keyboard,
// entering the table from a side, numbering hyperlinks through the cells and moving the focus
// between focusable items inside cells.
#include <cmath>

#include "document/fmxRVItemControl.h"
#include "fmx/DragDrop.h"
#include "editing/fmxRVERVData.h"
#include "foundation/fmxRVMessages.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTableInplace.h"

namespace {

TRVTableInplaceEdit* InplaceOf(const TRVTableItemInfo* T) {
    return dynamic_cast<TRVTableInplaceEdit*>(T->FInplaceEditor);
}

// A state flag held on a document for a scope (left as it was when it was set before).
class TStateHold {
public:
    TStateHold(TCustomRVData* D, TRVState S) : FData(D), FState(S), FHad(D && D->State.Contains(S)) {
        if (FData) FData->State.Include(S);
    }
    ~TStateHold() {
        if (FData && !FHad) FData->State.Exclude(FState);
    }
    TStateHold(const TStateHold&) = delete;
    TStateHold& operator=(const TStateHold&) = delete;

private:
    TCustomRVData* FData;
    TRVState FState;
    bool FHad;
};

// Where the cell editors over Doc's tables live: the document area of the root document's control
// (its container for child controls), which the scroll box moves with the document. An editor
// placed there in document coordinates stays over its cell at every scroll position; a child of
// the control itself would stay where it was put while the document scrolls under it.
fmx::TControl* InplaceHost(TCustomRVData* Doc) {
    fmx::TControl* control = RVGetParentForChildControls(Doc);
    if (auto* rv = dynamic_cast<TCustomRVControl*>(control)) return rv->GetParentForChildControls();
    return control;
}

// Tables among Data's items belong to Data (after the items moved between a cell and its editor).
void RebindTables(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) t->Rows()->SetMainRVData(Data);
}

}  // namespace

// ---------------------------------------------------------------- opening

bool TRVTableItemInfo::DoCellEditing(Integer Row, Integer Col, bool Automatic) {
    bool allow = true;
    if (OnCellEditing) OnCellEditing(this, Row, Col, Automatic, allow);
    return allow;
}

void TRVTableItemInfo::CreateInplace(Integer ItemNo, Integer Row, Integer Col, bool ABuildJumps, bool CaretAtStart,
    bool CaretAtEnd, bool SetTime, bool Unquestioning) {
    if (!FState.Contains(rvtsInserted) || !IsInEditor()) return;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc) return;
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= ColCount() || !FRows->Get(Row)->Get(Col)) return;
    if (!Unquestioning && !DoCellEditing(Row, Col, false)) return;
    TCustomRVData* root = doc->GetAbsoluteRootData();
    TRVTableInplaceEdit* editor = nullptr;
    {
        TStateHold creating(root, rvstCreatingInplace);
        const bool lock = CaretAtStart || CaretAtEnd;
        if (lock) doc->LockSelectionEvents();
        try {
            if (ItemNo == -1) ItemNo = GetMyItemNo();
            DestroyInplace(true);
            DeselectPartial();
            doc->SetPartialSelectedItem(nullptr);
            doc->FActiveItem = nullptr;
            doc->RestoreSelBounds(ItemNo, ItemNo, 1, 1, false);
            doc->DoOnSelection(false);
            TRVTableCellData* cell = FRows->Get(Row)->Get(Col);
            const TRVCoord extraV = cell->GetExtraVOffs();
            auto* parentControl = dynamic_cast<TCustomRodoVuda*>(doc->GetParentControl());
            auto* parentEditor = dynamic_cast<TCustomRodoVudaEdit*>(parentControl);
            if (parentEditor && parentEditor->ReadOnly()) ABuildJumps = true;
            FMinWidthPlus = doc->CalculateMinItemWidthPlusEx(ItemNo);
            editor = RVTableInplaceEditFactory();
            FInplaceEditor = editor;
            FStoredInplace.Row = Row;
            FStoredInplace.Col = Col;
            editor->OnChangeEx = [this](TCustomRodoVudaEdit* Sender, bool ClearRedo) { InplaceChanged(Sender, ClearRedo); };
            if (parentControl) {
                editor->SetBiDiMode(parentControl->BiDiMode());
                editor->SetCursor(parentControl->Cursor());
                editor->AssignEvents(parentControl);
                InstallInplaceForwarders(editor);
                // The RVF read modes live in the root document's properties, which the editor's
                // document shares.
                if (parentEditor) {
                    TRVEditorOptions o = parentEditor->EditorOptions();
                    o.Include(rvoWantTabs);
                    editor->SetEditorOptions(o);
                    editor->SetUndoLimit(parentEditor->UndoLimit() != 0 ? -1 : 0);
                }
            }
            editor->SetParentRVData(doc);
            editor->SetColor(GetCellColor(Row, Col, true, true));
            editor->FTransparent = IsCellBackgroundTransparent(Row, Col);
            editor->SetParent(InplaceHost(doc));
            // The cell's items move into the editor; SetCell makes the editor's document answer
            // for the cell from here on.
            TRVStyle* style = GetRVStyle();
            editor->SetCell(Row, Col, this, style ? style->GetAsStandardPixels(FCellHPadding) : 0,
                style ? style->GetAsStandardPixels(FCellVPadding) : 0);
            editor->EditRVData()->DrainFrom(cell);
            RebindTables(editor->EditRVData());
            GetItemCoords(MyLeft, MyTop);
            PlaceInplaceEditor(extraV);
            editor->Format();
            // The platform reports a double click itself (ssDouble on the second press), so the
            // press that opens the editor starts no click timing there: the editor's click time
            // detects triple clicks, and a press right after this one would be taken for one.
            (void)SetTime;
            if (ABuildJumps) editor->InplaceRVData()->ReallyBuildJumpsInfo();
            editor->SetVisible(true);
            doc->AssignChosenRVData(cell, this);
            ChosenCellRow = Row;
            ChosenCellCol = Col;
            FInplaceMinWidthPlus = cell->GetMinWidth(nullptr, nullptr, FMinLineWidth);
        } catch (...) {
            if (lock) doc->UnlockSelectionEvents();
            throw;
        }
        if (lock) doc->UnlockSelectionEvents();
        if (!editor || FInplaceEditor != editor) return;
        // The editor shows its background as it is now (the cell's, and its own colour).
        editor->DoOnBackgroundPictureChange(nullptr);
        TRVEditRVData* ed = editor->EditRVData();
        if (ed->ItemCount() > 0) {
            if (CaretAtEnd) {
                const Integer last = ed->ItemCount() - 1;
                ed->SetSelectionBounds(last, ed->GetOffsAfterItem(last), last, ed->GetOffsAfterItem(last));
            }
            if (CaretAtStart) ed->SetSelectionBounds(0, ed->GetOffsBeforeItem(0), 0, ed->GetOffsBeforeItem(0));
            if (CaretAtStart || CaretAtEnd) {
                editor->CurTextStyleChange();
                editor->CurParaStyleChange();
            }
        }
        {
            TStateHold noKill(root, rvstNoKillFocusEvents);
            if (auto* p = dynamic_cast<TRVScroller*>(doc->GetParentControl()); p && p->FocusedEx())
                editor->SetFocusSilent();
        }
        if (root->GetFlags().Contains(rvflUseJumps))
            if (auto* r = dynamic_cast<TRVEditRVData*>(root)) r->BuildJumpsInfo(false);
        // The control of the table's document paints the area the editor now covers again (the
        // cell's content has left it; the document area and the editors in it are repainted with
        // it), and the editor lays its content out to its size and paints.
        if (auto* under = dynamic_cast<fmx::TControl*>(doc->GetParentControl())) {
            const fmx::TPointF at = under->AbsoluteToLocal(editor->LocalToAbsolute({0, 0}));
            under->RepaintRect({at.X, at.Y, at.X + editor->Width(), at.Y + editor->Height()});
        }
        editor->UpdateCaretColor();
        editor->Realign();
        editor->Repaint();
        if (auto* ed2 = dynamic_cast<TRVEditRVData*>(doc)) {
            // The document's own caret goes now that the editor holds the caret: the selection set
            // above (after the table) showed it before the editor was chosen, and a press on a
            // rule reopens the editor on its release, when nothing else updates the document's
            // caret: it stayed blinking after the table beside the editor's.
            ed2->ChangeCaret(false, false, true, false);
            ed2->UpdateTextService();
        }
    }
}

// The number of the item of the root document that holds this table (itself, or the table of
// the cell it lies in, and so on outwards).
Integer TRVTableItemInfo::GetOutermostItemNo() {
    TCustomRVData* data = FRows->MainRVData();
    return data ? data->GetAbsoluteRootItemNo(GetMyItemNo()) : GetMyItemNo();
}

// The cell editor's mouse events are the parent control's: its press and release are posted to
// that control (message 1039) with the position in its client coordinates and the number of the
// outermost item; moves and drags over the editor reach the parent control's handlers.
void TRVTableItemInfo::InstallInplaceForwarders(TRVTableInplaceEdit* Editor) {
    auto upDown = [this, Editor](TRVEventType Event, fmx::TMouseButton Button, fmx::TShiftState Shift, float X,
                      float Y) {
        auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
        auto* control = doc ? doc->GetParentControl() : nullptr;
        if (!control) return;
        Editor->ConvertCoordToParentEditor(X, Y);
        auto data = std::make_unique<TRVMouseUpDownMessageData>();
        data->Event = Event;
        data->X = X;
        data->Y = Y;
        data->ItemNo = GetOutermostItemNo();
        data->Shift = Shift;
        data->Button = Button;
        RVPostMessage(control, RVMSG_POSTEDEVENT, 0, std::move(data), false);
    };
    Editor->OnRVMouseDown = [upDown](TCustomRodoVuda*, fmx::TMouseButton Button, fmx::TShiftState Shift, Integer,
                                float X, float Y) { upDown(rvetRVMouseDown, Button, Shift, X, Y); };
    Editor->OnRVMouseUp = [upDown](TCustomRodoVuda*, fmx::TMouseButton Button, fmx::TShiftState Shift, Integer,
                              float X, float Y) { upDown(rvetRVMouseUp, Button, Shift, X, Y); };
    // A move over the editor is a move over the control showing the table's document: its
    // handler hears of it with that control as the sender, at the position in its coordinates.
    Editor->OnMouseMove = [this, Editor](rtl::TObject*, fmx::TShiftState Shift, float X, float Y) {
        auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
        auto* control = doc ? dynamic_cast<fmx::TControl*>(doc->GetParentControl()) : nullptr;
        if (!control || !control->OnMouseMove) return;
        Editor->ConvertCoordToParentEditor(X, Y);
        control->OnMouseMove(control, Shift, X, Y);
    };
    // Drags over the editor reach the handlers of that control at the point in its client
    // coordinates: the editor lies in the document's area, which scrolls (the editor's own place
    // is in the document's coordinates), and a nested editor is not inside the outer one.
    Editor->OnDragOver = [Editor](rtl::TObject*, const fmx::TDragObject& Data, const fmx::TPointF& Point,
                             fmx::TDragOperation& Operation) {
        if (TCustomRodoVuda* parent = Editor->ParentRVControl(); parent && parent->OnDragOver)
            parent->OnDragOver(parent, Data, parent->AbsoluteToLocal(Editor->LocalToAbsolute(Point)), Operation);
    };
    Editor->OnDragDrop = [Editor](rtl::TObject*, const fmx::TDragObject& Data, const fmx::TPointF& Point) {
        if (TCustomRodoVuda* parent = Editor->ParentRVControl(); parent && parent->OnDragDrop)
            parent->OnDragDrop(parent, Data, parent->AbsoluteToLocal(Editor->LocalToAbsolute(Point)));
    };
}

void TRVTableItemInfo::GetInplaceTableOrigin(TRVCoord& X, TRVCoord& Y) {
    X = Y = 0;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc) return;
    TRVCoord ox = 0, oy = 0;
    doc->GetOriginForInsertedControls(ox, oy);
    TRVCoord l = 0, t = 0;
    GetItemCoords(l, t);
    X = l + ox;
    Y = t + oy + doc->GetRVDataExtraVOffs();
}

void TRVTableItemInfo::PlaceInplaceEditor(std::optional<TRVCoord> ExtraVOffs, TRVFMXCanvas* Canvas) {
    TRVTableInplaceEdit* editor = InplaceOf(this);
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!editor || !doc || !editor->FCell) return;
    TRVTableCellData* cell = editor->FCell;
    // A given offset holds as it is, a negative one too (content as tall as the cell comes out a
    // fraction above it). Computed again while the editor opens, before it has laid its content
    // out, it would come from a document without height and put a centred cell's content half
    // the cell lower, where the press that opened the editor then lands.
    const TRVCoord extraV = ExtraVOffs ? *ExtraVOffs : cell->GetExtraVOffs();
    TRVCoord x = 0, y = 0;
    GetInplaceTableOrigin(x, y);
    // Centred over the cell: the editor's whole-pixel margins stand where the cell's paddings are.
    // Its corner goes to a whole pixel, where the control's window lies (a place between pixels
    // would be rounded there): the press that opens it (ClickIntoCell) is handed over in the
    // coordinates in which the release will reach it.
    const TRVCoord w = editor->WidthForCell();
    const float oldLeft = editor->Left(), oldTop = editor->Top();
    editor->SetBounds(std::round(x + cell->Left() + (cell->Width() - w) / 2),
        std::round(y + cell->Top() + extraV), w, cell->Height() - extraV);
    // What lies in the editor's document (the editor of a table inside the cell, controls) is
    // placed from the editor's corner, in the same parent: it moves with the editor.
    if (editor->Left() != oldLeft || editor->Top() != oldTop)
        if (TRVEditRVData* d = editor->EditRVData(); d && d->DrawItems && d->DrawItems->Count() > 0)
            d->AdjustChildrenCoords(Canvas);
}

void TRVTableItemInfo::EditCell_(Integer Row, Integer Col, bool Unquestioning) {
    if (!FState.Contains(rvtsInserted)) return;
    TCustomRVData* docData = FRows->MainRVData();
    if (!FState.Contains(rvtsEditMode)) {
        if (auto* doc = dynamic_cast<TCustomRVFormattedData*>(docData)) {
            if (Row >= 0 && Row < RowCount() && Col >= 0 && Col < ColCount())
                if (TRVTableCellData* cell = FRows->Get(Row)->Get(Col)) {
                    doc->AssignChosenRVData(cell, this);
                    ChosenCellRow = Row;
                    ChosenCellCol = Col;
                }
        }
        return;
    }
    if (!Unquestioning && !FOptions.Contains(rvtoEditing)) return;
    if (auto* outerCell = dynamic_cast<TRVTableCellData*>(docData)) {
        TRVTableItemInfo* outer = outerCell->GetTable();
        Integer r = -1, c = -1;
        if (!outer || !outer->GetCellPosition(outerCell, r, c)) throw ERodoVudaError(u"Internal error");
        outer->EditCell_(r, c, Unquestioning);
    }
    if (!dynamic_cast<TRVTableCellData*>(FRows->MainRVData()))
        CreateInplace(-1, Row, Col, false, true, false, false, Unquestioning);
}

// ---------------------------------------------------------------- closing

void TRVTableItemInfo::CleanUpChosen() {
    Integer mr = -1, mc = -1;
    TRVTableCellData* chosen = nullptr;
    if (ChosenCellRow >= 0 && ChosenCellRow < RowCount() && ChosenCellCol >= 0 && ChosenCellCol < ColCount())
        chosen = FRows->GetMainCell(ChosenCellRow, ChosenCellCol, mr, mc);
    if (chosen)
        if (auto* current = dynamic_cast<TCustomRVFormattedData*>(chosen->GetRVData()))
            current->Deselect(nullptr, false);
    ChosenCellRow = -1;
    ChosenCellCol = -1;
    TRVTableInplaceEdit* editor = InplaceOf(this);
    // The editor goes with its cell; an editor just opened over another cell (its cell becomes
    // the chosen one after the old one is forgotten) stays.
    if (!editor || (chosen && editor->Cell() != chosen)) return;
    // Not while the editor is busy: the table closes it when its cell selection is updated, or
    // takes the cell back when the editor's own reformat let it go (InplaceChanged), and the
    // posted close catches any other caller.
    if (InplaceMustStay(editor)) {
        FInplaceClosePending = true;
        RVPostMessage(editor, WM_RVINPLACECLOSE, InplaceCloseWithdrawable, 0, false);
        return;
    }
    DestroyInplace(true);
}

bool TRVTableItemInfo::InplaceMustStay(TRVTableInplaceEdit* Editor) const {
    if (!Editor) return false;
    // Inside the deselection of the editor's own document (which still holds its state on it).
    TRVEditRVData* ed = Editor->EditRVData();
    if (ed && (ed->State.Contains(rvstDeselecting) || ed->State.Contains(rvstUnAssigningChosen))) return true;
    // Inside one of the editor's edits (a key, an insertion), or inside the reformat of the
    // table's document that the edit's change started: when the typing makes the document taller
    // than the window, the scroll bar that appears narrows the window and the whole document is
    // formatted again, which deselects it and lets the edited cell go.
    return FState.Contains(rvtsInplaceIsReformatting) || Editor->EditRunning();
}

void TRVTableItemInfo::KeepInplaceChosen(TRVTableInplaceEdit* Editor) {
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (!doc || !Editor->FCell) return;
    FInplaceClosePending = false;
    doc->AssignChosenRVData(Editor->FCell, this);
    ChosenCellRow = Editor->FRow;
    ChosenCellCol = Editor->FCol;
}

void TRVTableItemInfo::DestroyInplace(bool UnassignChosen) {
    const bool letGo = FInplaceClosePending;
    FInplaceClosePending = false;
    TRVTableInplaceEdit* editor = InplaceOf(this);
    if (!editor || editor->FDestroying) return;
    // A close that waited (CleanUpChosen): the document let the cell go and deselected it, but
    // the deselection of the editor's document did not reach it while the editor had to stay
    // (the cell's own deselection holds that document). Dropped now, the editor's selection does
    // not go back into the cell, where no one would take it away: a cell that is not the chosen
    // one would show it until the next click into the table.
    if (letGo)
        if (TRVEditRVData* own = editor->EditRVData()) own->Deselect(nullptr, false);
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    if (UnassignChosen) {
        if (doc) doc->UnassignChosenRVData(editor->FCell);
    } else {
        editor->SetClearingState();
    }
    // The X kept for Up and Down survives the editor.
    auto* ed = dynamic_cast<TRVEditRVData*>(doc);
    const bool keepX = ed && ed->UpDownMovingXSet();
    const float x = keepX ? ed->GetUpDownMovingX() : 0;
    // The chosen document may have closed the editor already.
    if (FInplaceEditor == editor) {
        delete editor;
        FInplaceEditor = nullptr;
    }
    if (keepX) ed->SetUpDownMovingX(x);
}

void TRVTableItemInfo::InplaceDeleted(bool Clearing) {
    TRVTableInplaceEdit* editor = InplaceOf(this);
    if (!editor) return;
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(FRows->MainRVData());
    TCustomRVData* root = doc ? doc->GetAbsoluteRootData() : nullptr;
    if (root && root->State.Contains(rvstClearing)) Clearing = true;
    // The text style in force in the cell survives the editor, however it closes (by the table,
    // or freed by its control when a click lands outside the cell): a caret placed next to the
    // table (after it, where no text gives a style) falls back on it, and typing there goes on in
    // the look of the text just left, not in that of wherever the caret stood before the cell
    // was entered.
    if (auto* around = dynamic_cast<TRVEditRVData*>(doc))
        if (TRVEditRVData* own = editor->EditRVData()) around->SetPrevTextStyleNo(own->CurTextStyleNo());
    MergeInplaceUndo(true);
    TRVTableCellData* cell = editor->FCell;
    const Integer row = editor->FRow, col = editor->FCol;
    TRVTableInplaceParamStorage sel;
    StoreInplaceSelection(editor->EditRVData(), sel);
    if (cell) {
        TStateHold clearing(Clearing ? cell : nullptr, rvstClearing);
        // The items go back while the editor still answers for the cell.
        editor->FTable = nullptr;
        cell->DrainFrom(editor->EditRVData());
        RebindTables(cell);
    }
    editor->FCell = nullptr;
    RVItemDataTreeChanged();
    if (!Clearing && cell && doc) {
        const Integer no = GetMyItemNo();
        if (no >= 0) doc->GetItemClientCoords(no, MyClientLeft, MyClientTop);
        FInplaceEditor = nullptr;
        {
            TStateHold part(root, rvstFormattingPart);
            cell->Format(false, false, nullptr);
        }
        RestoreInplaceSelection(cell, sel);
    }
    FInplaceEditor = nullptr;
    if (!Clearing && doc) {
        doc->Invalidate();
        if (auto* ed = dynamic_cast<TRVEditRVData*>(root)) {
            ed->AfterCaretMove();
            if (auto* re = dynamic_cast<TCustomRodoVudaEdit*>(root->GetParentControl()); re && re->ReadOnly())
                ed->BuildJumpsInfo(false);
        }
    }
    if (OnCellEndEdit) OnCellEndEdit(this, row, col, Clearing);
}

void TRVTableItemInfo::StoreInplaceSelection(TCustomRVFormattedData* RVData, TRVTableInplaceParamStorage& Storage) {
    RVData->GetSelectionBoundsEx(Storage.StartNo, Storage.StartOffs, Storage.EndNo, Storage.EndOffs, false);
    Storage.PartialSelected = RVData->PartialSelectedItem();
}

void TRVTableItemInfo::RestoreInplaceSelection(TCustomRVFormattedData* RVData, const TRVTableInplaceParamStorage& Storage) {
    try {
        RVData->SetSelectionBounds(Storage.StartNo, Storage.StartOffs, Storage.EndNo, Storage.EndOffs);
        if (Storage.PartialSelected) RVData->SetPartialSelectedItem(Storage.PartialSelected);
    } catch (const std::exception&) {
        // Bounds stored before the cell changed may no longer fit: the selection stays as is.
    }
}

void TRVTableItemInfo::SaveInplace() {
    TRVTableInplaceEdit* editor = InplaceOf(this);
    if (!editor) return;
    StoreInplaceSelection(editor->EditRVData(), FStoredInplace);
    FStoredInplace.Row = editor->FRow;
    FStoredInplace.Col = editor->FCol;
    FStoredInplace.Stored = true;
    DestroyInplace(true);
}

void TRVTableItemInfo::RestoreInplace() {
    if (!FStoredInplace.Stored) return;
    const TRVTableInplaceParamStorage stored = FStoredInplace;
    FStoredInplace.Stored = false;
    CreateInplace(-1, stored.Row, stored.Col, false, true, false, false, true);
    if (TRVTableInplaceEdit* editor = InplaceOf(this)) {
        RestoreInplaceSelection(editor->EditRVData(), stored);
        editor->Repaint();
    }
}

void TRVTableItemInfo::UpdateStoredInplaceSelection() {
    TRVTableInplaceEdit* editor = InplaceOf(this);
    if (!editor) return;
    FStoredInplace.Stored = true;
    FStoredInplace.Row = editor->FRow;
    FStoredInplace.Col = editor->FCol;
    StoreInplaceSelection(editor->EditRVData(), FStoredInplace);
}

// ---------------------------------------------------------------- changes in the editor

void TRVTableItemInfo::InplaceChanged(TCustomRodoVudaEdit* Sender, bool ClearRedo) {
    (void)Sender;
    auto* doc = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    TRVTableInplaceEdit* editor = InplaceOf(this);
    if (!doc) return;
    if (FState.Contains(rvtsInplaceIsReformatting) || !editor) {
        doc->ChangeEx(ClearRedo);
        return;
    }
    // The table is laid out again when the cell's document changed its height (the editor's
    // document area was resized) or its minimum width: the column widths follow the cells'
    // minimum widths, so an edit that keeps the height may still move the columns. The width is
    // the cell's as the column computation reads it (not the editor document's bare measure: an
    // empty cell answers its indents, content needing no width 10 pixels).
    const bool resized = editor->resized();
    const TRVCoord w = editor->FCell ? editor->FCell->GetMinWidth(nullptr, nullptr, FMinLineWidth)
                                     : editor->EditRVData()->CalculateMinDocWidthPlus(0, nullptr, nullptr);
    if (!resized && RVCoordEqual(w, FInplaceMinWidthPlus)) {
        doc->ChangeEx(ClearRedo);
        return;
    }
    FState.Include(rvtsInplaceIsReformatting);
    const fmx::TRectF oldBounds{editor->Left(), editor->Top(), editor->Left() + editor->Width(),
        editor->Top() + editor->Height()};
    const Integer row = editor->FRow, col = editor->FCol;
    // The table's next layout starts from the edited cell (FormatAfterCellEdit): the other cells
    // did not change.
    FEditedCellRow = row;
    FEditedCellCol = col;
    bool fullFormat = false;
    const Integer itemNo = GetMyItemNo();
    if (!RVCoordEqual(w, FInplaceMinWidthPlus)) {
        FInplaceMinWidthPlus = w;
        // The table's minimum width changes only with a column's widest cell minimum (or a
        // spanning cell's): when the kept widths say the columns stay, the table is not measured.
        if (!KeptColumnsStay(row, col, w)) {
            const TRVCoord t = doc->CalculateMinItemWidthPlusEx(itemNo);
            fullFormat =
                !RVCoordEqual(t, FMinWidthPlus) && (t > doc->DocumentWidth || FMinWidthPlus >= doc->DocumentWidth);
            FMinWidthPlus = t;
        }
    }
    const bool closePending = FInplaceClosePending;
    auto finish = [&] {
        if (TRVTableInplaceEdit* e = InplaceOf(this)) {
            e->resized();
            // The reformat let the edited cell go while the editor's change was running (the
            // close was only posted): editing goes on in the same editor, at its caret.
            if (FInplaceClosePending && !closePending) KeepInplaceChosen(e);
        } else if (row < RowCount() && col < ColCount()) {
            EditCell(row, col);
        }
        FState.Exclude(rvtsInplaceIsReformatting);
    };
    try {
        doc->LockSelectionEvents();
        try {
            doc->Reformat(fullFormat, false, true, itemNo, false, false);
        } catch (...) {
            doc->UnlockSelectionEvents();
            throw;
        }
        doc->UnlockSelectionEvents();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    PlaceInplaceEditor();
    if (TRVTableInplaceEdit* e = InplaceOf(this)) {
        if (!RVCoordEqual(e->Left(), oldBounds.Left) || !RVCoordEqual(e->Top(), oldBounds.Top) ||
            !RVCoordEqual(e->Width(), oldBounds.Width()) || !RVCoordEqual(e->Height(), oldBounds.Height()))
            doc->Refresh();
    }
    doc->ChangeEx(ClearRedo);
}

void TRVTableItemInfo::AdjustInserted(TRVCoord Adjusty, TCustomRVData* ARVData, TRVFMXCanvas* RVCanvas, TRVCoord X,
    TRVCoord Y) {
    TRVFullLineItemInfo::AdjustInserted(Adjusty, ARVData, RVCanvas, X, Y);
    if (TRVTableInplaceEdit* editor = InplaceOf(this); editor && editor->FCell && !editor->FDestroying &&
        !FState.Contains(rvtsInplaceIsReformatting)) {
        if (FState.Contains(rvtsFormatInplace)) {
            FState.Exclude(rvtsFormatInplace);
            PlaceInplaceEditor(std::nullopt, RVCanvas);
            editor->Format();
        } else {
            PlaceInplaceEditor(std::nullopt, RVCanvas);
        }
    }
    MyClientLeft = X;
    MyClientTop = Y;
    AdjustCellsChildrenCoords(RVCanvas);
}

// ---------------------------------------------------------------- leaving a cell

void TRVTableItemInfo::InplaceGetOut(TRVTableInplaceEdit* Editor, TRVCellDirection Dir) {
    auto* doc = dynamic_cast<TRVEditRVData*>(FRows->MainRVData());
    if (!doc || Editor != FInplaceEditor) return;
    TCustomRodoVudaEdit* parent = Editor->ParentEditor();
    const Integer row = Editor->FRow, col = Editor->FCol;
    const bool upDown = Dir == rvcdUp || Dir == rvcdDown;
    // The x kept for Up and Down lives in the table's document: kept across the editors; without
    // one, the caret's x in the cell being left. Taken before the target is looked up: appending
    // a row closes this editor.
    const bool haveX = upDown && doc->UpDownMovingXSet();
    const float keptX = haveX ? doc->GetUpDownMovingX() : 0;
    TRVCoord oldX = 0;
    if (upDown && !haveX) {
        TRVEditRVData* ed = Editor->EditRVData();
        if (ed->CaretOffs >= 0 && ed->CaretOffs < ed->CharEnds.Count()) oldX = ed->CharEnds.Items(ed->CaretOffs).X;
        oldX += Editor->FCell->Left();
    }
    Integer newRow = -1, newCol = -1;
    if (!GetCellTo(row, col, Dir, newRow, newCol, false, RVTableRowColumnKeys)) {
        TRVTableCellData* cell = FRows->Get(row)->Get(col);
        const Integer itemNo = GetMyItemNo();
        Integer offs = -1;
        if ((Dir == rvcdLeft && row == 0 && col == 0) || (Dir == rvcdUp && row == 0))
            offs = 0;
        else if (cell && ((Dir == rvcdRight && col + cell->ColSpan() >= ColCount()) ||
                             (Dir == rvcdDown && row + cell->RowSpan() >= RowCount())))
            offs = 1;
        if (offs < 0) return;
        DestroyInplace(true);  // frees Editor
        doc->SetSelectionBounds(itemNo, offs, itemNo, offs);
        doc->DoOnSelection(true);
        if (parent) parent->SetFocusSilent();
        return;
    }
    const bool atStart = Dir == rvcdRight || Dir == rvcdDown || Dir == rvcdNext;
    CreateInplace(GetMyItemNo(), newRow, newCol, false, atStart, !atStart, false, false);
    TRVTableInplaceEdit* e = InplaceOf(this);
    if (!e) return;
    e->SetFocusSilent();
    if (upDown && e->FRow == newRow && e->FCol == newCol) {
        TRVEditRVData* ed = e->EditRVData();
        TRVCoord localX = oldX - e->FCell->Left();
        if (haveX) {
            doc->SetUpDownMovingX(keptX);
            localX = ed->GetUpDownMovingX();
        }
        const TRVCoord y = Dir == rvcdUp ? ed->DocumentHeight - 1 : 0;
        Integer dno = -1, doffs = 0;
        ed->FindDrawItemForSel(localX, y, dno, doffs, false, true, false, false);
        if (dno >= 0) {
            Integer no = -1, offs = 0;
            ed->DrawItem2Item(dno, doffs, no, offs);
            ed->SetSelectionBounds(no, offs, no, offs);
        }
        if (haveX) doc->SetUpDownMovingX(keptX);
    }
}

// ---------------------------------------------------------------- entering and focus

bool TRVTableItemInfo::EnterItem(Integer From, TRVCoord Coord) {
    if (RowCount() == 0 || !FOptions.Contains(rvtoEditing)) return false;
    Integer mr = -1, mc = -1;
    switch (From) {
    case TRVEditRVData::rvedLeft:
        CreateInplace(-1, 0, 0, false, true, false, false, false);
        return true;
    case TRVEditRVData::rvedRight:
        if (FRows->GetMainCell(RowCount() - 1, ColCount() - 1, mr, mc))
            CreateInplace(-1, mr, mc, false, false, true, false, false);
        return true;
    case TRVEditRVData::rvedTop:
    case TRVEditRVData::rvedBottom: {
        const bool top = From == TRVEditRVData::rvedTop;
        const Integer col = ColumnAt(Coord);
        if (col < 0) return false;
        if (!FRows->GetMainCell(top ? 0 : RowCount() - 1, col, mr, mc)) return false;
        CreateInplace(-1, mr, mc, false, top, !top, false, false);
        if (TRVTableInplaceEdit* e = InplaceOf(this); e && e->FRow == mr && e->FCol == mc) {
            TRVEditRVData* ed = e->EditRVData();
            Integer dno = -1, doffs = 0;
            const TRVTableCellData* cell = FRows->Get(mr)->Get(mc);
            const TRVCoord x = Coord - (cell ? cell->Left() : Fmt->ColStarts[mc]);
            ed->FindDrawItemForSel(x, top ? 0 : ed->GetHeightRot(), dno, doffs, false, true, false, false);
            if (dno >= 0) {
                Integer no = -1, offs = 0;
                ed->DrawItem2Item(dno, doffs, no, offs);
                ed->SetSelectionBounds(no, offs, no, offs);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

void TRVTableItemInfo::BuildJumps(Integer& StartJumpNo) {
    TCustomRVData* docData = FRows->MainRVData();
    const Integer docFirst = docData ? docData->FirstJumpNo() : 0;
    TRVTableInplaceEdit* editor = InplaceOf(this);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) continue;
            cell->SetFirstJumpNo(docFirst);
            if (editor && editor->FCell == cell) {
                TRVTableInplaceRVData* ed = editor->InplaceRVData();
                ed->SetFirstJumpNo(StartJumpNo + docFirst);
                const Integer n = ed->ReallyBuildJumpsInfo();
                StartJumpNo = ed->FirstJumpNo() + n - docFirst;
            } else {
                cell->TCustomRVFormattedData::BuildJumps(StartJumpNo);
            }
        }
}

void TRVTableItemInfo::ValidateFocusedCell() {
    if (FFocusedCellRow >= RowCount() || FFocusedCellCol >= ColCount() || FFocusedCellRow < 0 || FFocusedCellCol < 0 ||
        !FRows->Get(FFocusedCellRow)->Get(FFocusedCellCol)) {
        FFocusedCellRow = -1;
        FFocusedCellCol = -1;
    }
}

bool TRVTableItemInfo::MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, Integer& TopLevelItemNo) {
    ValidateFocusedCell();
    if (RowCount() == 0 || ColCount() == 0) return false;
    if (FFocusedCellRow < 0) {
        if (GoForward) {
            FFocusedCellRow = 0;
            FFocusedCellCol = 0;
        } else if (!FRows->GetMainCell(RowCount() - 1, ColCount() - 1, FFocusedCellRow, FFocusedCellCol)) {
            FFocusedCellRow = FFocusedCellCol = -1;
            return false;
        }
    }
    for (;;) {
        TRVTableCellData* cell = FRows->Get(FFocusedCellRow)->Get(FFocusedCellCol);
        if (cell) {
            TCustomRVFormattedData* top = nullptr;
            const Integer next = cell->GetNextFocusedItem(cell->FocusedItemNo, GoForward, top, TopLevelItemNo);
            cell->FocusedItemNo = next;
            if (next != -1) {
                TopLevelRVData = top;
                return true;
            }
        }
        Integer r = -1, c = -1;
        if (!GetCellTo(FFocusedCellRow, FFocusedCellCol, GoForward ? rvcdNext : rvcdPrev, r, c, true, false)) {
            FFocusedCellRow = FFocusedCellCol = -1;
            return false;
        }
        FFocusedCellRow = r;
        FFocusedCellCol = c;
    }
}

void TRVTableItemInfo::ClearFocus() {
    ValidateFocusedCell();
    if (FFocusedCellRow < 0) return;
    if (TRVTableCellData* cell = FRows->Get(FFocusedCellRow)->Get(FFocusedCellCol)) cell->ClearFocus();
    FFocusedCellRow = FFocusedCellCol = -1;
}

bool TRVTableItemInfo::AdjustFocusToControl(const rtl::TObject* Control, TCustomRVData*& TopLevelRVData,
    Integer& TopLevelItemNo) {
    Integer r = -1, c = -1, no = -1;
    if (!GetCellWhichOwnsControl(Control, r, c, no)) return false;
    FFocusedCellRow = r;
    FFocusedCellCol = c;
    TRVTableCellData* cell = FRows->Get(r)->Get(c);
    cell->FocusedItemNo = no;
    TCustomRVItemInfo* item = cell->GetItem(no);
    item->AdjustFocusToControl(Control, TopLevelRVData, TopLevelItemNo);
    if (item->GetBoolValue(rvbpImmediateControlOwner)) {
        TopLevelItemNo = no;
        TopLevelRVData = cell;
    }
    return true;
}
