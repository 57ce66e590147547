// The cell editor itself (see fmxRVTableInplace.h); the table's side of its life is in
// fmxRVTableInplaceTable.cpp.
#include "tables/fmxRVTableInplace.h"

#include "fmx/Capture.h"
#include "fmx/DragDrop.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVMessages.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTableUndo.h"

namespace {

TRodoVudaRVData* CreateInplaceData(TCustomRodoVuda* Owner) { return new TRVTableInplaceRVData(Owner); }
void FreeInplaceData(TRodoVudaRVData* Data) { delete Data; }

TRVTableInplaceEdit* CreateDefaultInplaceEdit() { return new TRVTableInplaceEdit(); }

}  // namespace

TRVTableInplaceEditFactory RVTableInplaceEditFactory = CreateDefaultInplaceEdit;

// ---------------------------------------------------------------- the editor's document

TRVTableInplaceEdit* TRVTableInplaceRVData::InplaceEdit() const {
    return dynamic_cast<TRVTableInplaceEdit*>(RodoVuda());
}

TRVTableCellData* TRVTableInplaceRVData::Cell() const {
    TRVTableInplaceEdit* e = InplaceEdit();
    return e ? e->FCell : nullptr;
}

TCustomRVData* TRVTableInplaceRVData::GetSourceRVData() {
    if (TRVTableCellData* c = Cell()) return c;
    return TRVEditRVData::GetSourceRVData();
}

TCustomRVData* TRVTableInplaceRVData::GetAbsoluteParentData() {
    TRVTableCellData* c = Cell();
    return c ? c->GetAbsoluteParentData() : nullptr;
}

TCustomRVData* TRVTableInplaceRVData::GetAbsoluteRootData() {
    if (TRVTableCellData* c = Cell()) return c->GetAbsoluteRootData();
    return TRVEditRVData::GetAbsoluteRootData();
}

void TRVTableInplaceRVData::GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) {
    if (TRVTableCellData* c = Cell()) {
        c->GetParentInfo(ParentItemNo, Location);
        return;
    }
    ParentItemNo = -1;
    Location.reset();
}

TCustomRVItemInfo* TRVTableInplaceRVData::GetOwnerItem() {
    TRVTableCellData* c = Cell();
    return c ? c->GetOwnerItem() : nullptr;
}

TRVUnicodeString TRVTableInplaceRVData::GetItemHint(TCustomRVData* RVData, Integer ItemNo,
    const TRVUnicodeString& UpperRVDataHint) {
    if (TRVTableCellData* c = Cell()) return c->GetItemHint(RVData, ItemNo, UpperRVDataHint);
    return TRVEditRVData::GetItemHint(RVData, ItemNo, UpperRVDataHint);
}

Integer TRVTableInplaceRVData::BuildJumpsInfo(bool IgnoreReadOnly) {
    TRVTableInplaceEdit* e = InplaceEdit();
    if (e && e->FRVData) {
        if (auto* parent = dynamic_cast<TRVEditRVData*>(e->FRVData->GetAbsoluteRootData()))
            parent->BuildJumpsInfo(IgnoreReadOnly);
    }
    return -100;
}

void TRVTableInplaceRVData::ClearJumpsInfo() {
    TRVTableInplaceEdit* e = InplaceEdit();
    if (e && e->FRVData)
        if (auto* parent = dynamic_cast<TRVEditRVData*>(e->FRVData->GetAbsoluteRootData())) parent->ClearJumpsInfo();
    TRVEditRVData::ClearJumpsInfo();
}

void TRVTableInplaceRVData::SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) {
    TRVEditRVData::SetDocumentAreaSize(AWidth, AHeight, UpdateH, AllowEvents);
    resized = true;
}

void TRVTableInplaceRVData::DrawBackground(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface,
    bool AllowThumbnails, bool Printing, const fmx::TRectF& ARect, const fmx::TPointF& AOrigin) {
    (void)RVCanvas, (void)GraphicInterface, (void)AllowThumbnails, (void)Printing, (void)ARect, (void)AOrigin;
}

TRVBackgroundProperties* TRVTableInplaceRVData::GetBackground() {
    TRVTableCellData* c = Cell();
    if (c && !State.Contains(rvstCompletelySelected) && c->BackgroundProperties()) return c->BackgroundProperties();
    return TRVEditRVData::GetBackground();
}

void TRVTableInplaceRVData::GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
    std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface, bool AllowThumbnails,
    bool Printing, Integer LocalPageNo) {
    // The cell answers with its items where they are now: in this document.
    if (TRVTableCellData* c = Cell()) {
        c->GetItemBackground(ItemNo, R, MakeImageRect, Color, bmp, UseBitmap, GraphicInterface, AllowThumbnails,
            Printing, LocalPageNo);
        return;
    }
    TRVEditRVData::GetItemBackground(ItemNo, R, MakeImageRect, Color, bmp, UseBitmap, GraphicInterface,
        AllowThumbnails, Printing, LocalPageNo);
}

void TRVTableInplaceRVData::ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
    TRVTableInplaceEdit* e = InplaceEdit();
    if (!e || !Cell() || !e->FRVData) return;
    auto* root = dynamic_cast<TCustomRVFormattedData*>(e->FRVData->GetAbsoluteRootData());
    if (!root) return;
    // Where the rectangle is shown in the root document, through the rotations of the cell and
    // of the documents it lies in.
    fmx::TRectF r{Left, Top, Left + Width, Top + Height};
    RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    root->ShowRectangle(r.Left, r.Top, r.Width(), r.Height());
}

void TRVTableInplaceRVData::GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) {
    TRVTableCellData* c = Cell();
    if (!c) {
        TRVEditRVData::GetOriginEx(ALeft, ATop);
        return;
    }
    c->GetOriginEx(ALeft, ATop);
    TRVCoord h = 0, v = 0;
    PaddingPixels(h, v);
    ALeft -= h;
    ATop -= v;
}

void TRVTableInplaceRVData::PaddingPixels(TRVCoord& H, TRVCoord& V) {
    H = V = 0;
    TRVTableInplaceEdit* e = InplaceEdit();
    TRVStyle* style = GetRVStyle();
    if (!e || !e->FTable || !style) return;
    const float ppi = GetPixelsPerInch();
    H = style->StandardPixelsToPixels(style->GetAsStandardPixels(e->FTable->CellHPadding()), ppi);
    V = style->StandardPixelsToPixels(style->GetAsStandardPixels(e->FTable->CellVPadding()), ppi);
}

void TRVTableInplaceRVData::GetOriginForInsertedControls(TRVCoord& ALeft, TRVCoord& ATop) {
    TRVTableInplaceEdit* e = InplaceEdit();
    ALeft = e ? e->Left() : 0;
    ATop = e ? e->Top() : 0;
}

// Painted by the table, the document stands where the cell's content would: the cell's offsets
// (which skip its padding) less the padding. For vertical text the margins are the paddings
// exchanged; the table moves the document by their difference (its extra offsets).
TRVCoord TRVTableInplaceRVData::GetHOffs() {
    if (DrawOnParentMode)
        if (TRVTableCellData* c = Cell()) {
            TRVCoord h = 0, v = 0;
            PaddingPixels(h, v);
            return c->GetHOffs() + h;
        }
    return TRVEditRVData::GetHOffs();
}

TRVCoord TRVTableInplaceRVData::GetVOffs() {
    if (DrawOnParentMode)
        if (TRVTableCellData* c = Cell()) {
            TRVCoord h = 0, v = 0;
            PaddingPixels(h, v);
            return c->GetVOffs() + v;
        }
    return TRVEditRVData::GetVOffs();
}

TRVCoord TRVTableInplaceRVData::MarginPixels(Integer Margin) {
    TRVStyle* style = GetRVStyle();
    return style ? style->StandardPixelsToPixels(Margin, GetPixelsPerInch()) : TRVCoord(Margin);
}

fmx::TCanvas* TRVTableInplaceRVData::GetCanvas() {
    if (fmx::TCanvas* own = TRVEditRVData::GetCanvas()) return own;
    TRVTableInplaceEdit* e = InplaceEdit();
    return e && e->FRVData ? e->FRVData->GetCanvas() : nullptr;
}

TRVDocRotation TRVTableInplaceRVData::GetRotation() {
    TRVTableCellData* c = Cell();
    return c ? c->GetRotation() : TRVEditRVData::GetRotation();
}

bool TRVTableInplaceRVData::UseVerticalFonts() {
    TRVTableCellData* c = Cell();
    return c ? c->UseVerticalFonts() : TRVEditRVData::UseVerticalFonts();
}

bool TRVTableInplaceRVData::IsLineOrderReversed() {
    TRVTableCellData* c = Cell();
    return c ? c->IsLineOrderReversed() : TRVEditRVData::IsLineOrderReversed();
}

TRVSoftPageBreakList* TRVTableInplaceRVData::GetSoftPageBreaks() {
    TRVTableCellData* c = Cell();
    return c ? c->GetSoftPageBreaks() : TRVEditRVData::GetSoftPageBreaks();
}

void TRVTableInplaceRVData::GetPrerotatedSize(TRVCoord& W, TRVCoord& H) {
    TRVTableCellData* c = Cell();
    if (!c) {
        TRVEditRVData::GetPrerotatedSize(W, H);
        return;
    }
    // The cell measures its box inside the paddings, which lie inside this document.
    c->GetPrerotatedSize(W, H);
    TRVCoord h = 0, v = 0;
    PaddingPixels(h, v);
    W += 2 * h;
    H += 2 * v;
}

TRVCoord TRVTableInplaceRVData::GetAreaWidthRot() {
    return IsReallyVerticalText() ? GetAreaHeight() : GetAreaWidth();
}

TRVCoord TRVTableInplaceRVData::GetWidthRot() { return IsReallyVerticalText() ? GetHeight() : GetWidth(); }

TRVCoord TRVTableInplaceRVData::GetHeightRot() { return IsReallyVerticalText() ? GetWidth() : GetHeight(); }

TRVCoord TRVTableInplaceRVData::GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) {
    return RVReversedLinesY(this, MarginPixels(GetTopMargin()), MarginPixels(GetBottomMargin()), Y, LineTopY,
        LineBottomY);
}

TRVCoord TRVTableInplaceRVData::GetTransformedDItemTop(Integer DrawItemNo) {
    return RVReversedLinesDItemTop(this, DrawItemNo, false);
}

TRVCoord TRVTableInplaceRVData::GetTransformedDItemObjectTop(Integer DrawItemNo) {
    return RVReversedLinesDItemTop(this, DrawItemNo, true);
}

void TRVTableInplaceRVData::PaintTo(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, bool StrictTop,
    bool StrictBottom, bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, TRVCoord ExtraXOffs,
    TRVCoord ExtraYOffs, Integer MinDItemNo, Integer MaxDItemNo, TRVPaintItemPart* MinItemPart,
    TRVPaintItemPart* MaxItemPart, bool ForMetafile, bool NoMetafiles) {
    TRVStoreDocTransform saved;
    const bool own = !DrawOnParentMode && RVCanvas;
    if (own) PrepareTransform(RVCanvas, saved, AClipRect.Left, AClipRect.Top, rvtrbAbsRoot, 0);
    try {
        TRVEditRVData::PaintTo(RVCanvas, AClipRect, StrictTop, StrictBottom, InplaceOnMainCanvas, PrintMode,
            UseWordPainters, ExtraXOffs, ExtraYOffs, MinDItemNo, MaxDItemNo, MinItemPart, MaxItemPart, ForMetafile,
            NoMetafiles);
    } catch (...) {
        if (own) RestoreTransform(RVCanvas, saved);
        throw;
    }
    if (own) RestoreTransform(RVCanvas, saved);
    // A translucent selection colour shows a completely selected cell through an overlay (an
    // opaque one is the editor's colour, SelectCompletely).
    TRVStyle* style = GetRVStyle();
    if (!style || !RVCanvas || PrintMode || !State.Contains(rvstCompletelySelected) || style->SelOpacity() >= 100000)
        return;
    const TRVColor color = GetActualColor(style->GetSelectionColor(IsParentControlFocused(), true));
    style->GraphicInterface()->FillRectAlpha(RVCanvas, AClipRect, color, RVOpacityToAlpha(style->SelOpacity()));
}

// ---------------------------------------------------------------- the editor

TRVTableInplaceEdit::TRVTableInplaceEdit() : TCustomRodoVudaEdit(TRodoVudaRVDataClass{CreateInplaceData, FreeInplaceData}) {
    SetVisible(false);
    Flags.Exclude(rvflRootEditor);
    Flags.Exclude(rvflRoot);
    Flags.Include(rvflProcessedWidthHeight);
    if (TRVMessagingSystem* queue = RVMessagingSystem()) {
        queue->RegisterMessageHandler(this, WM_RVINPLACEGETOUT, [this](TRVMessage& M) { WMInplaceGetOut(M); });
        queue->RegisterMessageHandler(this, WM_RVINPLACEUNDO, [this](TRVMessage&) { WMInplaceUndoRedo(false); });
        queue->RegisterMessageHandler(this, WM_RVINPLACEREDO, [this](TRVMessage&) { WMInplaceUndoRedo(true); });
        queue->RegisterMessageHandler(this, WM_RVINPLACESELGETOUT, [this](TRVMessage& M) { WMInplaceSelGetOut(M); });
        queue->RegisterMessageHandler(this, WM_RVINPLACECLOSE, [this](TRVMessage& M) { WMInplaceClose(M); });
    }
    // No style of a text area: its window fills itself with no paper of its own (Paint).
    SetStyleLookup(u"");
    SetNoVScroll(true);
    SetNoHScroll(true);
    // No scroll bars either: a bar shown inside the cell would narrow the editor's viewport
    // (its document would wrap at another width than the cell's) and flicker while typing.
    SetShowScrollBars(false);
    FDocument.reset();
}

TRVTableInplaceEdit::~TRVTableInplaceEdit() {
    FDestroying = true;
    // Messages still queued for this editor are dropped from here on.
    if (TRVMessagingSystem* queue = RVMessagingSystem()) queue->UnRegister(this);
    TCustomRodoVudaEdit* parent = ParentEditor();
    const bool returnFocus = !FClearing && parent && (IsFocused() || parent->FocusedEx());
    // A table being edited inside this cell goes first, in the same state.
    if (TRVEditRVData* d = EditRVData())
        for (Integer i = 0; i < d->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i)); t && t->GetInplaceEditor())
                t->DestroyInplace(!FClearing);
    if (FRVData && FCell) FRVData->UnassignChosenRVData(FCell);
    if (FTable) FTable->InplaceDeleted(FClearing);
    if (returnFocus && parent) {
        TCustomRVData* root = parent->RVData ? parent->RVData->GetAbsoluteRootData() : nullptr;
        if (!root || !root->State.Contains(rvstCreatingInplace)) parent->SetFocusSilent();
    }
}

TRVCustomRTFReaderProperties* TRVTableInplaceEdit::RTFReadProperties() {
    if (TCustomRodoVuda* parent = ParentRVControl()) return parent->RTFReadProperties();
    return TCustomRodoVudaEdit::RTFReadProperties();
}

bool TRVTableInplaceEdit::DocParametersAssigned() const {
    if (TCustomRodoVuda* parent = ParentRVControl()) return parent->DocParametersAssigned();
    return TCustomRodoVudaEdit::DocParametersAssigned();
}

void TRVTableInplaceEdit::ForceRealignContent() {
    if (fmx::TScrollContent* content = Content()) content->SetBounds(0, 0, Width(), Height());
}

// The table paints the cell's background and borders under the editor (the cell's own document
// is empty while the editor holds its items); the editor's document draws no background either
// (TRVTableInplaceRVData::DrawBackground). Filling the control with its colour would hide the
// pixels of the borders that its window covers: it lies on whole pixels and is as wide as the
// cell's content and its own whole-pixel margins, so its edges need not fall on the cell's.
void TRVTableInplaceEdit::Paint() {
    TRVEditRVData* d = EditRVData();
    if (!Style() || (d && d->State.Contains(rvstCompletelySelected))) TCustomRodoVudaEdit::Paint();
}

void TRVTableInplaceEdit::RefreshWithInplace(bool Repaint) {
    if (FTransparent) TCustomRodoVudaEdit::RefreshWithInplace(Repaint);
}

TRodoVudaRVDataClass TRVTableInplaceEdit::GetDataClass() {
    return TRodoVudaRVDataClass{CreateInplaceData, FreeInplaceData};
}

void TRVTableInplaceEdit::SetCell(Integer Row, Integer Col, TRVTableItemInfo* Table, TRVPixelLength CellHPadding,
    TRVPixelLength CellVPadding) {
    FRow = Row;
    FCol = Col;
    FTable = Table;
    FCell = Table->Cells(Row, Col);
    // The cells in this editor's document now have their absolute root through FCell.
    RVItemDataTreeChanged();
    FTableItemNo = Table->GetMyItemNo();
    SetCellPaddings(CellHPadding, CellVPadding);
    UpdateVerticalAlignment();
    TRVEditRVData* data = EditRVData();
    RVBindTableEditorUndoLists(data);
    if (FCell->State.Contains(rvstNoSpecialCharacters)) data->State.Include(rvstNoSpecialCharacters);
}

void TRVTableInplaceEdit::SetCellPaddings(TRVPixelLength CellHPadding, TRVPixelLength CellVPadding) {
    if (RVData && RVData->IsVerticalText()) std::swap(CellHPadding, CellVPadding);
    SetLeftMargin(CellHPadding);
    SetRightMargin(CellHPadding);
    SetTopMargin(CellVPadding);
    SetBottomMargin(CellVPadding);
}

void TRVTableInplaceEdit::UpdateVerticalAlignment() {
    TRVTableInplaceRVData* d = InplaceRVData();
    if (!d || !FCell) return;
    d->VAlignment = FCell->GetRotation() != rvrotNone ? FCell->GetVerticalAlign() : rvveraTop;
}

void TRVTableInplaceEdit::SetParentRVData(TCustomRVFormattedData* ARVData) {
    FRVData = ARVData;
    if (!ARVData) return;
    TRVOptions o = ARVData->GetOptions();
    o.Exclude(rvoClientTextWidth);
    SetOptions(o);
    SetStyle(ARVData->GetRVStyle());
}

bool TRVTableInplaceEdit::resized() {
    TRVTableInplaceRVData* d = InplaceRVData();
    const bool r = d && d->resized;
    if (d) d->resized = false;
    return r;
}

TRVCoord TRVTableInplaceEdit::WidthForCell() const {
    if (!FCell) return Width();
    if (FCell->IsVerticalText()) return FCell->Width();
    // The margins are standard pixels; the cell's width is in the document's pixels, which are
    // not standard ones at a zoom other than 100 %.
    TRVTableInplaceRVData* d = InplaceRVData();
    if (!d) return FCell->GetWidth() + static_cast<TRVCoord>(LeftMargin() + RightMargin());
    return FCell->GetWidth() + d->MarginPixels(LeftMargin()) + d->MarginPixels(RightMargin());
}

TCustomRodoVudaEdit* TRVTableInplaceEdit::ParentEditor() const {
    for (fmx::TControl* c = Parent(); c; c = c->Parent())
        if (auto* e = dynamic_cast<TCustomRodoVudaEdit*>(c)) return e;
    return nullptr;
}

void TRVTableInplaceEdit::ConvertCoordToParentEditor(float& X, float& Y) {
    auto* parentControl = FRVData ? dynamic_cast<fmx::TControl*>(FRVData->GetParentControl()) : nullptr;
    if (!parentControl) return;
    const fmx::TPointF p = parentControl->ScreenToLocal(LocalToScreen(fmx::TPointF{X, Y}));
    X = p.X;
    Y = p.Y;
}

void TRVTableInplaceEdit::SelectCompletely(bool Select) {
    TRVEditRVData* d = EditRVData();
    if (!d || d->State.Contains(rvstCompletelySelected) == Select) return;
    if (Select) {
        d->State.Include(rvstCompletelySelected);
        FColor = Color();
        if (TRVStyle* s = Style(); s && s->SelOpacity() >= 100000) SetColor(s->SelColor());
    } else {
        d->State.Exclude(rvstCompletelySelected);
        SetColor(FColor);
    }
    d->ChangeCaret(false, false, false, false);
}

void TRVTableInplaceEdit::CaptureMouseInput() { fmx::CaptureMouse(this); }

void TRVTableInplaceEdit::ReleaseMouseInput() { fmx::ReleaseMouse(this); }

bool TRVTableInplaceEdit::HasMouseCapture() const { return fmx::MouseCaptureControl() == this; }

bool TRVTableInplaceEdit::GetReadOnly() const {
    if (TCustomRodoVudaEdit::GetReadOnly()) return true;
    if (FRVData && dynamic_cast<TRVEditRVData*>(FRVData))
        if (TCustomRodoVudaEdit* p = ParentEditor()) return p->ReadOnly();
    return false;
}

void TRVTableInplaceEdit::SetReadOnly(bool Value) {
    if (TCustomRodoVudaEdit* p = ParentEditor()) p->SetReadOnly(Value);
}

// ---------------------------------------------------------------- keys

void TRVTableInplaceEdit::KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) {
    if (Key != fmx::vkTab) {
        TCustomRodoVudaEdit::KeyDown(Key, KeyChar, Shift);
        // The character is this editor's, typed or refused here. The editor lies inside the
        // control of the table's document, which gets a key its child left untouched, and a call
        // that carries only a character (no key code, as for "#") comes out of the editing
        // pipeline unchanged: passed on, it was typed a second time at that document's caret
        // (after the table) or refused there with a beep.
        KeyChar = 0;
        return;
    }
    if (OnKeyDown) OnKeyDown(this, Key, KeyChar, Shift);
    if (Key != fmx::vkTab) return;
    if (Shift.Contains(fmx::ssCtrl)) {
        TCustomRodoVudaEdit::KeyDown(Key, KeyChar, Shift);
    } else {
        RVPostMessage(this, WM_RVINPLACEGETOUT, Shift.Contains(fmx::ssShift) ? rvcdPrev : rvcdNext, 0, false);
    }
    Key = 0;
    KeyChar = 0;
}

void TRVTableInplaceEdit::DoCaretGetOutEx(TRVGetOutDirection Direction, bool Selecting) {
    // The directions of the caret and of the cells are in the same order.
    const auto dir = static_cast<TRVCellDirection>(Direction);
    if (!Selecting) {
        RVPostMessage(this, WM_RVINPLACEGETOUT, dir, 0, false);
        return;
    }
    Word key = 0;
    switch (dir) {
    case rvcdLeft: key = fmx::vkLeft; break;
    case rvcdUp: key = fmx::vkUp; break;
    case rvcdRight: key = fmx::vkRight; break;
    case rvcdDown: key = fmx::vkDown; break;
    default: return;
    }
    RVPostMessage(this, WM_RVINPLACESELGETOUT, key, 0, false);
}

// ---------------------------------------------------------------- changes, undo and redo

void TRVTableInplaceEdit::DoChange(bool AClearRedo) {
    TCustomRodoVudaEdit::DoChange(AClearRedo);
    if (OnChangeEx) OnChangeEx(this, AClearRedo);
}

void TRVTableInplaceEdit::Undo() {
    if (UndoAction() != rvutNone)
        TCustomRodoVudaEdit::Undo();
    else if (TCustomRodoVudaEdit* p = ParentEditor())
        p->Undo();
}

void TRVTableInplaceEdit::Redo() {
    if (RedoAction() != rvutNone)
        TCustomRodoVudaEdit::Redo();
    else if (TCustomRodoVudaEdit* p = ParentEditor())
        p->Redo();
}

bool TRVTableInplaceEdit::BeforeChange(bool FromOutside) {
    (void)FromOutside;
    if (!dynamic_cast<TRVEditRVData*>(FRVData)) return false;
    if (TCustomRVData* root = FRVData->GetAbsoluteRootData())
        if (auto* p = dynamic_cast<TCustomRodoVudaEdit*>(root->GetParentControl()))
            if (!p->BeforeChange(true)) return false;
    // The editor's own field is set only while handed-back groups wait for their message.
    if (TCustomRodoVudaEdit::GetReadOnly()) {
        EditRVData()->Beep();
        return false;
    }
    EditRVData()->PrepareForEdit();
    return true;
}

// ---------------------------------------------------------------- mouse

void TRVTableInplaceEdit::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    TRVEditRVData* d = EditRVData();
    if (Button == fmx::mbLeft && d && d->State.Contains(rvstMakingSelection)) {
        fmx::TShiftState up = Shift;
        up.Exclude(fmx::ssLeft);
        MouseUp(fmx::mbLeft, up, X, Y);
    }
    TCustomRodoVudaEdit::MouseDown(Button, Shift, X, Y);
    if (Button != fmx::mbLeft || !FTable || !FRVData) return;
    TCustomRVData* root = FRVData->GetAbsoluteRootData();
    if (root && root->State.Contains(rvstStartingDragDrop)) return;
    FTable->StartSelecting(FRow, FCol, false);
}

void TRVTableInplaceEdit::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    if ((Button == fmx::mbLeft || Button == fmx::mbRight) && HasMouseCapture()) ReleaseMouseInput();
    TCustomRodoVudaEdit::MouseUp(Button, Shift, X, Y);
    if (Button != fmx::mbLeft || !FTable) return;
    EndCellSelection();
    // A press into a cell of a table inside a cell went through the editors of the cells around
    // it, and each began a cell selection in its table, which holds the mouse of that table's
    // document. The release comes to this editor only (it took the mouse), so it ends those
    // selections too. Left going, an outer table would keep its document's mouse, and that
    // document's editor refuses every change of its own while an item holds the mouse: a
    // selection moved out of this cell into it would be deleted here and inserted nowhere.
    for (auto* outer = dynamic_cast<TRVTableInplaceEdit*>(ParentRVControl()); outer;
         outer = dynamic_cast<TRVTableInplaceEdit*>(outer->ParentRVControl()))
        if (outer->FTable && outer->FTable->FMakingSelection) outer->EndCellSelection();
}

void TRVTableInplaceEdit::EndCellSelection() {
    if (FTable->FMakingSelection) {
        // The table ends its cell selection (the drag may have left the cell).
        FTable->FMakingSelection = false;
        if (FRVData) FRVData->ReleaseMouseCapture(FTable);
    }
    TRVEditRVData* d = EditRVData();
    if (d && d->State.Contains(rvstCompletelySelected))
        RVPostMessage(this, WM_RVINPLACECLOSE, 0, 0, false);
    else
        SelectCompletely(false);
}

void TRVTableInplaceEdit::MouseMove(fmx::TShiftState Shift, float X, float Y) {
    TRVEditRVData* d = EditRVData();
    if (!Shift.Contains(fmx::ssLeft) && d && d->State.Contains(rvstMakingSelection)) {
        fmx::TShiftState up = Shift;
        up.Exclude(fmx::ssRight);
        up.Exclude(fmx::ssMiddle);
        MouseUp(fmx::mbLeft, up, X, Y);
    }
    if (Shift.Contains(fmx::ssLeft) && FTable && FTable->FMakingSelection)
        if (TCustomRodoVuda* parent = ParentRVControl(); parent && dynamic_cast<TRodoVudaRVData*>(FRVData)) {
            float px = X, py = Y;
            ConvertCoordToParentEditor(px, py);
            // The table's move handler grows the cell selection (the editor stays, shown
            // completely selected while the selection holds more than its cell).
            parent->MouseMove(Shift, px, py);
        }
    TCustomRodoVudaEdit::MouseMove(Shift, X, Y);
}

TCustomRodoVuda* TRVTableInplaceEdit::ParentRVControl() const {
    return FRVData ? dynamic_cast<TCustomRodoVuda*>(FRVData->GetParentControl()) : nullptr;
}

TCustomRodoVuda* TRVTableInplaceEdit::RootRVControl() const {
    TCustomRVData* root = FRVData ? FRVData->GetAbsoluteRootData() : nullptr;
    return root ? dynamic_cast<TCustomRodoVuda*>(root->GetParentControl()) : nullptr;
}

namespace {

void PostEvent(TCustomRodoVuda* Control, std::unique_ptr<TRVMessageData> Data) {
    if (Control) RVPostMessage(Control, RVMSG_POSTEDEVENT, 0, std::move(Data), false);
}

}  // namespace

void TRVTableInplaceEdit::Click() {
    auto data = std::make_unique<TRVClickMessageData>();
    data->Event = rvetClick;
    PostEvent(RootRVControl(), std::move(data));
}

void TRVTableInplaceEdit::DragEnd() {
    auto data = std::make_unique<TRVDNDMessageData>();
    data->Event = rvetEndDrag;
    PostEvent(RootRVControl(), std::move(data));
}

void TRVTableInplaceEdit::DragDrop(const fmx::TDragObject& Data, const fmx::TPointF& Point) {
    TCustomRodoVuda* root = RootRVControl();
    if (!root) return;
    auto data = std::make_unique<TRVDNDMessageData>();
    data->Event = rvetDragDrop;
    // The message owns its copy of what was dropped.
    data->Data.Source = Data.Source;
    data->Data.Files = Data.Files;
    data->Data.Text = Data.Text;
    if (Data.Bitmap) {
        data->Data.Bitmap = std::make_unique<fmx::TBitmap>();
        data->Data.Bitmap->Assign(Data.Bitmap.get());
    }
    const fmx::TPointF p = root->ScreenToLocal(LocalToScreen(Point));
    data->X = p.X;
    data->Y = p.Y;
    PostEvent(root, std::move(data));
}

void TRVTableInplaceEdit::DoLongTap(const fmx::TPointF& P) {
    auto data = std::make_unique<TRVGestureMessageData>();
    data->Event = rvetLongTap;
    data->Pt = P;
    PostEvent(RootRVControl(), std::move(data));
}

void TRVTableInplaceRVData::DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo) {
    TRVTableInplaceEdit* e = InplaceEdit();
    if (!e) return;
    auto data = std::make_unique<TRVDblClickMessageData>();
    data->Event = rvetRVDblClick;
    data->ClickedWord = ClickedWord;
    data->StyleNo = StyleNo;
    PostEvent(e->RootRVControl(), std::move(data));
}

// ---------------------------------------------------------------- posted messages

void TRVTableInplaceEdit::WMInplaceGetOut(TRVMessage& Message) {
    TRVTableItemInfo* table = FTable;
    TCustomRVFormattedData* doc = FRVData;
    if (!table || !doc) return;
    const auto dir = static_cast<TRVCellDirection>(Message.WParam);
    TCustomRodoVudaEdit* parent = ParentEditor();
    if (dir == rvcdDocTop || dir == rvcdDocBottom) {
        auto* root = dynamic_cast<TCustomRVFormattedData*>(doc->GetAbsoluteRootData());
        if (!root || root->ItemCount() == 0) return;
        // Destroys this editor (the chosen document changes).
        if (dir == rvcdDocTop)
            root->SetSelectionBounds(0, root->GetOffsBeforeItem(0), 0, root->GetOffsBeforeItem(0));
        else {
            const Integer last = root->ItemCount() - 1;
            root->SetSelectionBounds(last, root->GetOffsAfterItem(last), last, root->GetOffsAfterItem(last));
        }
        if (parent) parent->SetFocusSilent();
        return;
    }
    table->InplaceGetOut(this, dir);
}

void TRVTableInplaceEdit::WMInplaceUndoRedo(bool IsRedo) {
    SetFReadOnly(false);
    SetFocusSilent();
    if (IsRedo)
        Redo();
    else
        Undo();
}

void TRVTableInplaceEdit::WMInplaceSelGetOut(TRVMessage& Message) {
    TRVTableItemInfo* table = FTable;
    if (!table) return;
    const Integer row = FRow, col = FCol;
    TCustomRodoVudaEdit* parent = ParentEditor();
    table->StartSelecting(row, col, true);
    table->DestroyInplace(true);  // frees this editor
    if (parent) parent->SetFocusSilent();
    table->KeyDown(static_cast<Word>(Message.WParam), true);
}

void TRVTableInplaceEdit::WMInplaceClose(TRVMessage& Message) {
    TRVTableItemInfo* table = FTable;
    if (!table) return;
    // A close the table withdrew: it took the cell back for this editor.
    if (Message.WParam == InplaceCloseWithdrawable && !table->FInplaceClosePending) return;
    TCustomRodoVudaEdit* parent = ParentEditor();
    table->UpdateStoredInplaceSelection();
    table->DestroyInplace(true);  // frees this editor
    if (parent && parent->Visible()) parent->SetFocusSilent();
}
