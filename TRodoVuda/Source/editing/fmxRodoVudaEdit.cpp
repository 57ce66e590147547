// The editor control: structure, properties, events, the change gate and the change
// notification, read-only mode, focus, caret colour and the editing core's interfaces.
#include "editing/fmxRodoVudaEdit.h"

#include "foundation/fmxRVColorFuncs.h"
#include "fmx/Menus.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "layout/fmxRVLiveSpellThread.h"

namespace {

TRodoVudaRVData* CreateEditData(TCustomRodoVuda* Owner) { return new TRVEditRVData(Owner); }
void FreeEditData(TRodoVudaRVData* Data) { delete Data; }

// Posted messages of the editor: leave the cell editor, then undo (redo); bring the text-input
// service up to date.
constexpr Cardinal WM_RVUNDOFROMINPLACE = 1037;
constexpr Cardinal WM_RVREDOFROMINPLACE = 1038;
constexpr Cardinal WM_RVUPDATETEXTSERVICE = 1044;

constexpr fmx::TAlphaColor OpaqueBlack = 0xFF000000u;

}  // namespace

// ---------------------------------------------------------------- the caret

void TRVCaret::AssignDefaultColor(fmx::TAlphaColor Value) {
    FDefaultColor = Value;
    SetColor(Value);
}

void TRVCaret::AssignSettings(const fmx::TCaret* Source) {
    if (!Source || Source == this) return;
    SetColor(Source->Color());
    if (const auto* c = dynamic_cast<const TRVCaret*>(Source)) {
        FDefaultColor = c->FDefaultColor;
        FReadOnly = c->FReadOnly;
        FVisible = c->FVisible;
    }
}

// ---------------------------------------------------------------- construction

TCustomRodoVudaEdit::TCustomRodoVudaEdit() : TCustomRodoVudaEdit(TRodoVudaRVDataClass{CreateEditData, FreeEditData}) {}

TCustomRodoVudaEdit::TCustomRodoVudaEdit(TRodoVudaRVDataClass DataClass) : TCustomRodoVuda(DataClass) {
    KeyboardScroll = false;
    Flags.Include(rvflRootEditor);
    Flags.Include(rvflEditor);
    Flags.Exclude(rvflUseJumps);
    Flags.Exclude(rvflUseExternalLeading);
    SetCursor(fmx::crIBeam);
    FEditorOptions = TRVEditorOptions{rvoCtrlJumps, rvoWantTabs};
    SetUndoLimit(-1);
    FAcceptDragDropFormats = TRVDragDropFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles};
    FAcceptPasteFormats = TRVDragDropFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles, rvddHTML};
    SetLiveSpellingMode(rvlspOnChange);
    // Drags from this and other programs reach DragOver and DragDrop.
    SetAcceptsDrops(true);
    // Tab types a tab character in an editor; it never moves the focus between items.
    TCustomRodoVuda::SetTabNavigation(rvtnNone);
    if (TRVMessagingSystem* queue = RVMessagingSystem()) {
        queue->RegisterMessageHandler(this, WM_RVUNDOFROMINPLACE, [this](TRVMessage& M) { WMUndoFromInplace(M); });
        queue->RegisterMessageHandler(this, WM_RVREDOFROMINPLACE, [this](TRVMessage& M) { WMRedoFromInplace(M); });
        queue->RegisterMessageHandler(this, WM_RVUPDATETEXTSERVICE, [this](TRVMessage& M) { WMUpdateTextService(M); });
    }
    FCaret = std::make_unique<TRVCaret>(DocumentArea());
    FCaret->AssignDefaultColor(OpaqueBlack);
    FCaret->SetReadOnly(ReadOnly());
    FCaret->SetVisible(true);
    if (TRVDocumentProperty* doc = Document()) doc->SetCheckEquality(true);
    // The viewer's constructor made the viewer's menu: the editor's replaces it.
    CreateInternalPopupMenu();
}

TCustomRodoVudaEdit::~TCustomRodoVudaEdit() {
    // The documents are cleared by the viewer's destructor: from here on they must not raise the
    // editor's events nor reach the caret that goes now.
    MarkDestroying();
    // The spelling items are freed while this editor can still hear of them leaving its menu.
    if (Flags.Contains(rvflRoot)) ClearSpellingMenuItems();
    FCaret.reset();
    if (TRVMessagingSystem* queue = RVMessagingSystem()) queue->UnRegister(this);
}

TRVEditRVData* TCustomRodoVudaEdit::EditRVData() const { return static_cast<TRVEditRVData*>(RVData.get()); }

TRodoVudaRVDataClass TCustomRodoVudaEdit::GetDataClass() { return TRodoVudaRVDataClass{CreateEditData, FreeEditData}; }

// ---------------------------------------------------------------- the chain of editors

TCustomRodoVudaEdit* TCustomRodoVudaEdit::InplaceEdit() { return dynamic_cast<TCustomRodoVudaEdit*>(InplaceEditor()); }

TCustomRodoVudaEdit* TCustomRodoVudaEdit::TopLevelEditor() {
    TCustomRodoVudaEdit* editor = this;
    while (TCustomRodoVudaEdit* inner = editor->InplaceEdit()) editor = inner;
    return editor;
}

TCustomRodoVudaEdit* TCustomRodoVudaEdit::RootEditor() const {
    if (!RVData) return nullptr;
    TCustomRVData* root = RVData->GetAbsoluteRootData();
    return dynamic_cast<TCustomRodoVudaEdit*>(root ? root->GetParentControl() : nullptr);
}

// ---------------------------------------------------------------- properties

void TCustomRodoVudaEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (!RVData) return;
    TRVEditRVData* data = EditRVData();
    if (!FEditorOptions.Contains(rvoNoReadOnlyJumps)) {
        // A read-only editor's hyperlinks react to the mouse as in the viewer.
        if (Value) data->BuildJumpsInfo(true);
        else data->ClearJumpsInfo();
    }
    if (FCaret) FCaret->SetReadOnly(Value);
    TopLevelEditor()->EditRVData()->ChangeCaret(false, false, false, true);
    Repaint();
}

TRVVAlign TCustomRodoVudaEdit::DefaultPictureVAlign() const {
    TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr;
    return props ? props->DefaultPictureVAlign : rvvaBaseline;
}

void TCustomRodoVudaEdit::SetDefaultPictureVAlign(TRVVAlign Value) {
    if (TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr)
        props->DefaultPictureVAlign = Value;
}

TRVVirtualKeyboardType TCustomRodoVudaEdit::KeyboardType() const {
    TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr;
    return props ? props->KeyboardType : vktDefault;
}

void TCustomRodoVudaEdit::SetKeyboardType(TRVVirtualKeyboardType Value) {
    if (TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr)
        props->KeyboardType = Value;
}

bool TCustomRodoVudaEdit::CheckSpelling() const {
    TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr;
    return props && props->CheckSpelling;
}

void TCustomRodoVudaEdit::SetCheckSpelling(bool Value) {
    if (Value != CheckSpelling()) SetSpellService(Value);
}

Integer TCustomRodoVudaEdit::UndoLimit() const {
    TRVEditRVData* data = EditRVData();
    return data && data->UndoList ? data->UndoList->Limit : -1;
}

void TCustomRodoVudaEdit::SetUndoLimit(Integer Value) {
    TRVEditRVData* data = EditRVData();
    if (data && data->UndoList) data->UndoList->Limit = Value;
}

void TCustomRodoVudaEdit::SetTabNavigation(TRVTabNavigationType Value) {
    if (Value != rvtnNone) throw ERodoVudaError(u"Not supported in editor");
    TCustomRodoVuda::SetTabNavigation(Value);
}

void TCustomRodoVudaEdit::SetCaret(const fmx::TCaret* Value) {
    if (FCaret) FCaret->AssignSettings(Value);
}

// ---------------------------------------------------------------- current item and styles

Integer TCustomRodoVudaEdit::CurItemNo() const { return EditRVData()->GetCurItemNo(); }

Integer TCustomRodoVudaEdit::OffsetInCurItem() const { return EditRVData()->GetOffsetInCurItem(); }

Integer TCustomRodoVudaEdit::CurItemStyle() {
    TCustomRodoVudaEdit* top = TopLevelEditor();
    TRVEditRVData* data = top->EditRVData();
    data->PrepareForEdit();
    const Integer itemNo = data->GetCurItemNo();
    // No caret item (no style sheet, nothing formatted): no style to report.
    if (itemNo < 0 || itemNo >= data->ItemCount()) return -1;
    return data->GetItemStyle(itemNo);
}

Integer TCustomRodoVudaEdit::CurParaStyleNo() { return TopLevelEditor()->EditRVData()->CurParaStyleNo(); }

void TCustomRodoVudaEdit::SetCurParaStyleNo(Integer Value) {
    TCustomRodoVudaEdit* top = TopLevelEditor();
    if (top != this) {
        top->SetCurParaStyleNo(Value);
        return;
    }
    TRVEditRVData* data = EditRVData();
    // The data tells the control (CurParaStyleChanged -> CurParaStyleChange).
    if (Value != data->CurParaStyleNo() || data->State.Contains(rvstForceStyleChangeEvent))
        data->SetCurParaStyleNo(Value);
}

Integer TCustomRodoVudaEdit::CurTextStyleNo() {
    TRVEditRVData* top = TopLevelEditor()->EditRVData();
    return EditRVData()->GetActualStyleEx(top->CurTextStyleNo(), top->CurParaStyleNo());
}

void TCustomRodoVudaEdit::SetCurTextStyleNo(Integer Value) {
    TCustomRodoVudaEdit* top = TopLevelEditor();
    if (top != this) {
        top->SetCurTextStyleNo(Value);
        return;
    }
    TRVEditRVData* data = EditRVData();
    if (Value != data->CurTextStyleNo() || data->State.Contains(rvstForceStyleChangeEvent)) {
        data->State.Exclude(rvstForceStyleChangeEvent);
        // The data tells the control (CurTextStyleChanged -> CurTextStyleChange).
        data->SetCurTextStyleNo(Value);
        UpdateTextService();
    }
}

Integer TCustomRodoVudaEdit::ActualCurTextStyleNo() { return TopLevelEditor()->EditRVData()->CurTextStyleNo(); }

// ---------------------------------------------------------------- events and handler lists

namespace {

TRVEditRootEvents* EditRootEvents(const TCustomRodoVudaEdit* Editor) {
    TRVEditRVData* data = Editor ? Editor->EditRVData() : nullptr;
    return data ? data->RootEditEvents() : nullptr;
}

}  // namespace

void TCustomRodoVudaEdit::RegisterCurTextStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::RegisterEventHandler(Component, std::move(Event), ev->CurTextStyleChangeHandlers);
}

void TCustomRodoVudaEdit::RegisterCurParaStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::RegisterEventHandler(Component, std::move(Event), ev->CurParaStyleChangeHandlers);
}

void TCustomRodoVudaEdit::RegisterCaretMoveHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::RegisterEventHandler(Component, std::move(Event), ev->CaretMoveHandlers);
}

void TCustomRodoVudaEdit::RegisterChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::RegisterEventHandler(Component, std::move(Event), ev->ChangeHandlers);
}

void TCustomRodoVudaEdit::UnregisterCurTextStyleChangeHandler(rtl::TComponent* Component) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::UnregisterEventHandler(Component, ev->CurTextStyleChangeHandlers);
}

void TCustomRodoVudaEdit::UnregisterCurParaStyleChangeHandler(rtl::TComponent* Component) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::UnregisterEventHandler(Component, ev->CurParaStyleChangeHandlers);
}

void TCustomRodoVudaEdit::UnregisterCaretMoveHandler(rtl::TComponent* Component) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::UnregisterEventHandler(Component, ev->CaretMoveHandlers);
}

void TCustomRodoVudaEdit::UnregisterChangeHandler(rtl::TComponent* Component) {
    if (TRVEditRootEvents* ev = EditRootEvents(this))
        TCustomRVDataEvents::UnregisterEventHandler(Component, ev->ChangeHandlers);
}

void TCustomRodoVudaEdit::AssignEvents(TCustomRodoVuda* Source) {
    TCustomRodoVuda::AssignEvents(Source);
    const auto* src = dynamic_cast<const TCustomRodoVudaEdit*>(Source);
    if (!src || src == this) return;
    // OnChange and OnCaretGetOut stay this editor's own.
    OnStyleConversion = src->OnStyleConversion;
    OnParaStyleConversion = src->OnParaStyleConversion;
    OnPaste = src->OnPaste;
    OnItemTextEdit = src->OnItemTextEdit;
    OnCurParaStyleChanged = src->OnCurParaStyleChanged;
    OnCurTextStyleChanged = src->OnCurTextStyleChanged;
    OnCaretMove = src->OnCaretMove;
    OnDrawCurrentLine = src->OnDrawCurrentLine;
    OnDropFiles = src->OnDropFiles;
    OnDropFile = src->OnDropFile;
    OnMeasureCustomCaret = src->OnMeasureCustomCaret;
    OnItemResize = src->OnItemResize;
    OnCheckStickingItems = src->OnCheckStickingItems;
    OnChanging = src->OnChanging;
    OnDeleting = src->OnDeleting;
    OnSaveCustomFormat = src->OnSaveCustomFormat;
}

// ---------------------------------------------------------------- the change gate and notification

bool TCustomRodoVudaEdit::BeforeChange(bool FromOutside) {
    TRVEditRVData* data = EditRVData();
    // The conditions in this order: OnChanging is asked only when everything else allows.
    const bool allowed = data && !ReadOnly() && Style() && (FromOutside || !data->CaptureMouseItem()) && DoChanging();
    if (!allowed) {
        if (data) data->Beep();
        return false;
    }
    // Live spelling waits while the document changes; an edit that is not typing makes it
    // check the edited item again. Smart-popup buttons and touch selection handles do not exist.
    if (TRVCustomWordEnumThread* t = GetRootWordEnumThread()) {
        TRVEditRVData* top = TopLevelEditor()->EditRVData();
        const bool typing = top && top->State.Contains(rvstKeyPress);
        // Typing does not wait for the thread: what it checks meanwhile is dropped.
        if (typing)
            t->RequestPause();
        else
            t->Pause(true, false);
        if (!typing && top) t->SetBackToCurItem(top->GetSourceRVData(), top->GetCurItemNo());
    }
    data->PrepareForEdit();
    if (TCustomRodoVudaEdit* root = RootEditor()) root->ClearSoftPageBreaks();
    if (TRVDataRootProperties* props = data->GetRootProperties()) props->HideSelectionHandles();
    return true;
}

bool TCustomRodoVudaEdit::DoChanging() {
    bool canEdit = true;
    if (OnChanging) {
        TCustomRodoVudaEdit* root = RootEditor();
        OnChanging(root ? root : this, canEdit);
    }
    return canEdit;
}

void TCustomRodoVudaEdit::DoCaretGetOut(TRVGetOutDirection Direction) {
    if (OnCaretGetOut) OnCaretGetOut(this, Direction);
}

void TCustomRodoVudaEdit::DoChange(bool AClearRedo) {
    TRVEditRVData* data = EditRVData();
    if (data) data->CreateResizer();
    if (TRVDataRootProperties* props = data ? data->GetRootProperties() : nullptr) props->HideSelectionHandles();
    ++FChangeCount;
    FModified = true;
    ClearSoftPageBreaks();
    if (data) data->ClearJumpsInfo();
    if (AClearRedo) ClearRedo();
    if (TRVEditRootEvents* ev = EditRootEvents(this)) ev->ExecuteChange(this);
    if (OnChange) OnChange(this);
    // Live spelling: inside an undo group only the restart position is taken; otherwise the
    // thread continues after its delay, or starts with the first change in rvlspOnChange.
    TRVUndoList* undo = data ? data->GetUndoList() : nullptr;
    TRVEditRVData* top = TopLevelEditor()->EditRVData();
    TRVUndoList* topUndo = top ? top->GetUndoList() : nullptr;
    if ((undo && undo->GroupModeCount > 0) || (topUndo && topUndo->GroupModeCount > 0)) {
        if (TRVCustomWordEnumThread* t = GetRootWordEnumThread()) t->ContinueCheckWithoutResuming();
    } else if (FWordEnumThread) {
        ResumeLiveSpelling();
    } else if (LiveSpellingMode() == rvlspOnChange) {
        StartLiveSpelling();
    }
}

void TCustomRodoVudaEdit::CurParaStyleChange() {
    if (!Style() || Destroying()) return;
    TCustomRodoVudaEdit* root = RootEditor();
    if (!root) root = this;
    if (OnCurParaStyleChanged) OnCurParaStyleChanged(root);
    if (TRVEditRootEvents* ev = EditRootEvents(root)) ev->ExecuteCurParaStyleChange(root);
}

void TCustomRodoVudaEdit::CurTextStyleChange() {
    if (!Style() || Destroying()) return;
    TCustomRodoVudaEdit* root = RootEditor();
    if (!root) root = this;
    if (OnCurTextStyleChanged) OnCurTextStyleChanged(root);
    if (TRVEditRootEvents* ev = EditRootEvents(root)) ev->ExecuteCurTextStyleChange(root);
}

void TCustomRodoVudaEdit::AfterCaretMove() {
    if (Destroying()) return;
    TCustomRodoVudaEdit* root = RootEditor();
    if (!root) root = this;
    TRVEditRootEvents* ev = EditRootEvents(root);
    if (ev && ev->IsCaretMoveLocked()) return;
    if (OnCaretMove) OnCaretMove(root);
    if (ev) ev->ExecuteCaretMove(root);
    UpdateTextService();
}

// ---------------------------------------------------------------- focus, scrolling, enabling

void TCustomRodoVudaEdit::DoEnter() {
    TCustomRodoVuda::DoEnter();
    TRVEditRVData* data = EditRVData();
    if (!data || data->State.Contains(rvstFormatting) || data->State.Contains(rvstFormattingPart)) return;
    data->PrepareForEdit();
    TCustomRVData* root = data->GetAbsoluteRootData();
    if (Style() && !data->NotFormatted() && !(root && root->State.Contains(rvstClearing))) {
        // The caret is shown again where it was: the style chosen for the text typed next (Bold
        // with nothing selected, a font chosen in a box of the window) stays.
        data->ChangeCaret(true, false, true, true);
        Repaint();
    }
}

void TCustomRodoVudaEdit::DoExit() {
    TCustomRodoVuda::DoExit();
    TRVEditRVData* data = EditRVData();
    if (Destroying() || !data) return;
    TCustomRVData* root = data->GetAbsoluteRootData();
    if (root && root->State.Contains(rvstNoKillFocusEvents)) return;
    data->ClearJumpsInfo();
    if (!ReadOnly()) {
        // A cell editor inside an editor: the outer document forgets its highlighted hyperlink.
        if (auto* parent = dynamic_cast<TRVEditRVData*>(data->GetAbsoluteParentData())) {
            parent->ClearJumps(true);
            TRVFlags flags = parent->GetFlags();
            flags.Exclude(rvflUseJumps);
            parent->SetFlags(flags);
            parent->State.Exclude(rvstDrawHover);
        }
    }
    GenerateMouseMove();
}

void TCustomRodoVudaEdit::SetFocus() {
    if (InplaceEdit()) TopLevelEditor()->fmx::TControl::SetFocus();
    else fmx::TControl::SetFocus();
}

void TCustomRodoVudaEdit::SetEnabled(bool Value) {
    TCustomRodoVuda::SetEnabled(Value);
    Repaint();
}

// Scrolling moves the view, not the caret: the caret is drawn at its new place on the screen and
// the style chosen for the text typed next stays.
void TCustomRodoVudaEdit::DoVScrolled() {
    if (TRVEditRVData* data = EditRVData()) data->ChangeCaret(false, false, true, false);
    TCustomRodoVuda::DoVScrolled();
}

void TCustomRodoVudaEdit::DoHScrolled() {
    if (TRVEditRVData* data = EditRVData()) data->ChangeCaret(false, false, true, false);
    TCustomRodoVuda::DoHScrolled();
}

namespace {

// Kinetic scrolling must not move the view while an item's resize handle is dragged.
bool ResizerDragging(TCustomRodoVudaEdit* Editor) {
    TRVEditRVData* data = Editor->TopLevelEditor()->EditRVData();
    TRVItemResizer* resizer = data ? data->Resizer() : nullptr;
    return resizer && resizer->Dragging();
}

}  // namespace

void TCustomRodoVudaEdit::AniMouseDown(bool Touch, float X, float Y) {
    if (!ResizerDragging(this)) TCustomRodoVuda::AniMouseDown(Touch, X, Y);
}

void TCustomRodoVudaEdit::AniMouseMove(bool Touch, float X, float Y) {
    if (!ResizerDragging(this)) TCustomRodoVuda::AniMouseMove(Touch, X, Y);
}

// ---------------------------------------------------------------- caret colour

namespace {

// The caret's default colour for the stored colour C (inverted in dark mode); the root edit
// properties keep C itself.
void ApplyCaretColor(TCustomRodoVudaEdit* Editor, fmx::TAlphaColor C) {
    if (TRVCaret* caret = Editor->Caret())
        caret->AssignDefaultColor(Editor->DarkMode() ? RVInvertColorLightness(C) : C);
    if (TRVEditRVData* data = Editor->EditRVData())
        if (TRVEditRootProperties* props = data->RootEditProperties()) props->DefaultCaretColor = C;
}

}  // namespace

void TCustomRodoVudaEdit::ApplyStyleLookup() {
    TCustomRodoVuda::ApplyStyleLookup();
    if (!FCaret) return;
    if (Flags.Contains(rvflRoot)) {
        // The platform offers no style resources ("caretcolor"): the caret is opaque black.
        ApplyCaretColor(this, OpaqueBlack);
    } else if (TCustomRodoVudaEdit* root = RootEditor(); root && root != this && root->Caret()) {
        FCaret->AssignDefaultColor(root->Caret()->DefaultColor());
    }
}

void TCustomRodoVudaEdit::UpdateCaretColor() {
    TRVEditRootProperties* props = RVData ? EditRVData()->RootEditProperties() : nullptr;
    if (FCaret && props) ApplyCaretColor(this, props->DefaultCaretColor);
    if (TCustomRodoVudaEdit* inner = InplaceEdit()) inner->UpdateCaretColor();
}

void TCustomRodoVudaEdit::DarkModeChanged() {
    UpdateCaretColor();
    TCustomRodoVuda::DarkModeChanged();
}

void TCustomRodoVudaEdit::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TCustomRodoVuda::Notification(AComponent, Operation);
    // A component being removed is past its own destructor: a spelling menu item can no longer
    // be told by its class, only found in the list.
    if (Operation != rtl::opRemove || !RVData) return;
    if (TRVEditRootProperties* props = EditRVData()->RootEditProperties())
        props->RemoveSpellMenuItemWithoutFreeing(AComponent);
}

// ---------------------------------------------------------------- the framework's text roles

void TCustomRodoVudaEdit::ResetSelection() {
    TCustomRodoVudaEdit* top = TopLevelEditor();
    TRVEditRVData* data = top->EditRVData();
    const Integer itemNo = data->GetCurItemNo();
    if (itemNo < 0) return;
    const Integer offs = data->GetOffsetInCurItem();
    data->SetSelectionBounds(itemNo, offs, itemNo, offs);
    top->Repaint();
}

void TCustomRodoVudaEdit::GoToTextEnd() { MoveCaret(rvcmBottom, false); }

void TCustomRodoVudaEdit::GoToTextBegin() { MoveCaret(rvcmTop, false); }

fmx::TPointF TCustomRodoVudaEdit::GetTargetClausePointF() {
    fmx::TCaret* caret = EditRVData()->Caret();
    const fmx::TPointF p{caret->Pos().X - HScrollPos(), caret->Pos().Y + caret->Size().Height() - VScrollPos()};
    return LocalToAbsolute(p);
}

void TCustomRodoVudaEdit::StartIMEInput() { DeleteSelection(); }

void TCustomRodoVudaEdit::IMEStateUpdated() {
    // The drawn caret goes after the composition (or back to its place when it ended).
    if (RVData) EditRVData()->UpdateMarkedTextCaret();
    Repaint();
}

fmx::TRectF TCustomRodoVudaEdit::GetSelectionRect() {
    if (!Flags.Contains(rvflRoot))
        if (TCustomRodoVudaEdit* root = RootEditor(); root && root != this) return root->GetSelectionRect();
    if (SelectionExists()) return TCustomRodoVuda::GetSelectionRect();
    TCustomRodoVudaEdit* top = TopLevelEditor();
    fmx::TCaret* caret = top->EditRVData()->Caret();
    fmx::TPointF p{caret->Pos().X - top->HScrollPos(), caret->Pos().Y - top->VScrollPos()};
    if (top != this) p = AbsoluteToLocal(top->LocalToAbsolute(p));
    return fmx::TRectF{p.X, p.Y, p.X + caret->Size().Width(), p.Y + caret->Size().Height()};
}

fmx::TSizeF TCustomRodoVudaEdit::GetSelectionPointSize() {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    if (props && props->FMXSelectionHandles) return props->FMXSelectionHandles->GetSelPtSize();
    if (!Style()) return fmx::TSizeF{0, 0};
    return Style()->SelectionHandleKind() == rvshkWedge ? fmx::TSizeF{19, 19} : fmx::TSizeF{9.5f, 19};
}

bool TCustomRodoVudaEdit::HasText() { return RVData && !EditRVData()->IsEmpty(); }

void TCustomRodoVudaEdit::ShowCaret() { EditRVData()->Caret_Show(); }

void TCustomRodoVudaEdit::HideCaret() { EditRVData()->Caret_Hide(); }

// ---------------------------------------------------------------- the editing core's interfaces

// Repainting happens on request only, so there is nothing to hold back between the groups of
// a bracketed undo.
void TCustomRodoVudaEdit::BeginUpdate() {}
void TCustomRodoVudaEdit::EndUpdate() {}

IRVUndoControl* TCustomRodoVudaEdit::GetTopLevelEditor() { return TopLevelEditor(); }

// Every step of every list counts: a cell editor's Undo may run its own list, a cell editor's
// inside it or (having closed the cell editors) the list of the document.
Cardinal TCustomRodoVudaEdit::UndoStepsRun() { return RVUndoStepsRun(); }

IRVUndoControl* TCustomRodoVudaEdit::GetParentEditor() {
    TCustomRVData* parent = RVData ? RVData->GetAbsoluteParentData() : nullptr;
    if (!parent || parent == RVData.get()) return nullptr;
    auto* editor = dynamic_cast<IRVUndoControl*>(parent->GetParentControl());
    return editor == this ? nullptr : editor;
}

void TCustomRodoVudaEdit::DoMeasureCustomCaret(fmx::TRectF& Rect) {
    if (!OnMeasureCustomCaret) return;
    TCustomRodoVudaEdit* root = RootEditor();
    OnMeasureCustomCaret(root ? root : this, Rect);
}

void TCustomRodoVudaEdit::DoDeleting(bool& CanDelete) {
    if (!OnDeleting) return;
    TCustomRodoVudaEdit* root = RootEditor();
    OnDeleting(root ? root : this, CanDelete);
}

bool TCustomRodoVudaEdit::DoCurStyleConversion(Integer StyleNo, Integer ParaStyleNo, Integer UserData,
    bool AppliedToText, Integer& NewStyleNo) {
    if (!FCurStyleConversion) return false;
    FCurStyleConversion(this, StyleNo, ParaStyleNo, UserData, AppliedToText, NewStyleNo);
    return true;
}

void TCustomRodoVudaEdit::DoItemResize(TCustomRVFormattedData* RVData, Integer ItemNo, Integer OldWidth,
    Integer OldHeight) {
    TCustomRodoVudaEdit* root = RootEditor();
    if (!root) root = this;
    if (root->OnItemResize) root->OnItemResize(root, RVData, ItemNo, OldWidth, OldHeight);
}

void TCustomRodoVudaEdit::DoDrawCurrentLine(TRVFMXCanvas* RVCanvas, TCustomRVFormattedData* RVData,
    Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs, const fmx::TRectF& Rect,
    bool Prepaint) {
    if (!OnDrawCurrentLine) return;
    TCustomRodoVudaEdit* root = RootEditor();
    OnDrawCurrentLine(root ? root : this, RVCanvas, RVData, StartItemNo, StartOffs, EndItemNo, EndOffs, Rect,
        Prepaint);
}

bool TCustomRodoVudaEdit::DoCheckStickingItems(TCustomRVFormattedData* RVData, Integer FirstItemNo, bool& Sticking) {
    if (!OnCheckStickingItems) return false;
    TCustomRodoVudaEdit* root = RootEditor();
    OnCheckStickingItems(root ? root : this, RVData, FirstItemNo, Sticking);
    return true;
}

bool TCustomRodoVudaEdit::ControlItemTextEdit(TCustomRVData* RVData, const TRVUnicodeString& OldText,
    Integer ItemNo, TRVTag& NewTag, Integer& NewStyleNo) {
    if (!OnItemTextEdit) return false;
    TCustomRodoVudaEdit* root = RootEditor();
    OnItemTextEdit(root ? root : this, OldText, RVData, ItemNo, NewTag, NewStyleNo);
    return true;
}

bool TCustomRodoVudaEdit::ControlInsertTextW(const TRVUnicodeString& Text) {
    InsertTextW(Text, false);
    return true;
}

// ---------------------------------------------------------------- posted messages

void TCustomRodoVudaEdit::WMUndoFromInplace(TRVMessage& Message) {
    (void)Message;
    DestroyInplace();
    Undo();
}

void TCustomRodoVudaEdit::WMRedoFromInplace(TRVMessage& Message) {
    (void)Message;
    DestroyInplace();
    Redo();
}

void TCustomRodoVudaEdit::WMUpdateTextService(TRVMessage& Message) {
    (void)Message;
    UpdateTextService();
}
