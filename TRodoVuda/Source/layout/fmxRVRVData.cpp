// The root document of a viewer control: answers from the control, events of the control, the
// per-document lists and the font metrics cache.
#include "layout/fmxRVRVData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxRVDataRootPropsEx.h"
#include "layout/fmxRVFontCache.h"
#include "layout/fmxRodoVuda.h"
#include "document/fmxRVCustomRTFReadProps.h"

// ---------------------------------------------------------------- construction

TRodoVudaRVData::TRodoVudaRVData(TCustomRodoVuda* ARodoVuda)
    : FRootProperties(std::make_unique<TRVDataRootProperties>(ARodoVuda)),
      FRootEvents(CreateRootEvents(ARodoVuda)),
      FRodoVuda(ARodoVuda) {}

// Teardown goes in a fixed order while the control pointer is still usable: the marker and
// sequence lists, the font cache, the print-field list, then the animation. IsRoot is still
// answered from the control here, so the control must outlive this object.
TRodoVudaRVData::~TRodoVudaRVData() {
    FMarkers.reset();
    FSeqList.reset();
    // The member is set to null before the delete, so whatever asks this object for its kept cache
    // while the cache is being destroyed finds none instead of a half-destroyed one.
    TRVFontInfoCache* cache = FFontInfoCache;
    FFontInfoCache = nullptr;
    delete cache;
    FPrintFieldList.reset();
    // The animators leave the list here and are freed with their items below.
    if (IsRoot()) FRodoVuda->StopAnimation();
    // The control's animation has been stopped just above, while the list still existed; dropping
    // the list first would leave a running animation without its animators.
    FAnimatorList.reset();
    // The base destructors free the items afterwards; by then they answer as a document
    // without a control (no lists, no root objects), so nothing reaches the members freed here
    // or the root events and properties, which go with this object.
}

// The constructor calls this from its initializer list, before FRodoVuda is set (that member is
// declared after FRootEvents). The control therefore comes in as AOwner, and the body must not
// read FRodoVuda.
std::unique_ptr<TRVDataRootEvents> TRodoVudaRVData::CreateRootEvents(TCustomRodoVuda* AOwner) {
    return std::make_unique<TRVDataRootEventsEx>(AOwner);
}

// A true answer also proves that FRodoVuda is not null, which is why code behind this test uses
// the pointer without checking it again. The flag is read from the control at each call, so the
// answer can change during the life of the object.
bool TRodoVudaRVData::IsRoot() const { return FRodoVuda && FRodoVuda->Flags.Contains(rvflRoot); }

// ---------------------------------------------------------------- document settings

TRVDataRootProperties* TRodoVudaRVData::GetRootProperties() {
    // FRootProperties exists even while rvflRoot is off; in that state it is just not handed out,
    // and the inherited answer is given instead.
    return IsRoot() ? FRootProperties.get() : TRVControlData::GetRootProperties();
}

TRVDataRootEvents* TRodoVudaRVData::GetRootEvents() {
    return IsRoot() ? FRootEvents.get() : TRVControlData::GetRootEvents();
}

TRVOptions TRodoVudaRVData::GetOptions() { return FRodoVuda ? FRodoVuda->Options() : TRVOptions(); }

void TRodoVudaRVData::SetOptions(TRVOptions Value) {
    if (FRodoVuda) FRodoVuda->SetOptions(Value);
}

// The set is returned by value: changing the result does not change the control. SetFlags writes a
// whole set back.
TRVFlags TRodoVudaRVData::GetFlags() const { return FRodoVuda ? FRodoVuda->Flags : TRVFlags(); }

// IsRoot reads the same field, so a value without rvflRoot switches this object to the inherited
// answers from the next call on.
void TRodoVudaRVData::SetFlags(TRVFlags Value) {
    if (FRodoVuda) FRodoVuda->Flags = Value;
}

rtl::TObject* TRodoVudaRVData::GetParentControl() { return FRodoVuda; }

Integer TRodoVudaRVData::GetMaxLength() { return FRodoVuda ? FRodoVuda->MaxLength() : 0; }

// Without a control, text wraps: true is the neutral answer here, where the numeric settings fall
// back to 0.
bool TRodoVudaRVData::GetWordWrap() { return FRodoVuda ? FRodoVuda->WordWrap() : true; }

TRVColor TRodoVudaRVData::GetColor() {
    if (!FRodoVuda) return 0;
    // 0 is the null (transparent) colour: the style sheet's colour is used instead.
    TRVColor c = FRodoVuda->Color();
    // A nonzero colour of the control wins and the style sheet is not asked. With colour 0 and no
    // style sheet the result stays 0, so callers must still expect the transparent colour.
    if (c == 0)
        if (TRVStyle* style = FRodoVuda->Style()) c = style->Color();
    return c;
}

TRVStyle* TRodoVudaRVData::GetRVStyle() { return FRodoVuda ? FRodoVuda->Style() : nullptr; }

TRVCustomRTFReaderProperties* TRodoVudaRVData::GetRTFProperties() {
    return FRodoVuda ? FRodoVuda->RTFReadProperties() : nullptr;
}

TRVBiDiMode TRodoVudaRVData::GetBiDiMode() { return FRodoVuda ? FRodoVuda->BiDiMode() : rvbdUnspecified; }

// Unlike most root-only answers, this one does not ask the base class: a document that is not the
// root has no collection, and the caller gets null.
rtl::TCollection* TRodoVudaRVData::GetDocObjects() {
    return IsRoot() ? FRodoVuda->DocObjects() : nullptr;
}

TRVUnicodeString TRodoVudaRVData::GetNoteText() {
    return IsRoot() ? FRootProperties->NoteText : TRVControlData::GetNoteText();
}

// The parameters are made at most once and then stay with the root properties, so the pointer is
// borrowed and must not be freed by the caller. With AllowCreate false the call changes nothing
// and returns null until some other call has made them.
TRVDocParameters* TRodoVudaRVData::GetDocParameters(bool AllowCreate) {
    if (!IsRoot()) return TRVControlData::GetDocParameters(AllowCreate);
    if (!AllowCreate && !FRootProperties->DocParameters) return nullptr;
    if (!FRootProperties->DocParameters) FRootProperties->DocParameters = std::make_unique<TRVDocParameters>();
    return FRootProperties->DocParameters.get();
}

// There is no root test here: the document always goes to this object's own root properties, even
// while GetRootProperties answers with the inherited ones. The same holds for SetFooter.
void TRodoVudaRVData::SetHeader(TCustomRVData* RVData, TRVHFType HeaderType) {
    FRootProperties->SetHeader(RVData, HeaderType);
}

void TRodoVudaRVData::SetFooter(TCustomRVData* RVData, TRVHFType FooterType) {
    FRootProperties->SetFooter(RVData, FooterType);
}

// ---------------------------------------------------------------- sizes, margins, scrolling

TRVCoord TRodoVudaRVData::GetWidth() { return FRodoVuda ? FRodoVuda->ClientWidth() : 0; }

TRVCoord TRodoVudaRVData::GetHeight() { return FRodoVuda ? FRodoVuda->ClientHeight() : 0; }

TRVCoord TRodoVudaRVData::GetAreaWidth() { return FRodoVuda ? FRodoVuda->AreaWidth() : 0; }

TRVCoord TRodoVudaRVData::GetAreaHeight() { return FRodoVuda ? FRodoVuda->AreaHeight() : 0; }

TRVCoord TRodoVudaRVData::GetFullDocumentHeight() {
    return IsRoot() ? GetAreaHeight() : TRVControlData::GetFullDocumentHeight();
}

Integer TRodoVudaRVData::GetLeftMargin() { return FRodoVuda ? FRodoVuda->LeftMargin() : 0; }
Integer TRodoVudaRVData::GetRightMargin() { return FRodoVuda ? FRodoVuda->RightMargin() : 0; }
Integer TRodoVudaRVData::GetTopMargin() { return FRodoVuda ? FRodoVuda->TopMargin() : 0; }
Integer TRodoVudaRVData::GetBottomMargin() { return FRodoVuda ? FRodoVuda->BottomMargin() : 0; }
Integer TRodoVudaRVData::GetMinTextWidth() { return FRodoVuda ? FRodoVuda->MinTextWidth() : 0; }
Integer TRodoVudaRVData::GetMaxTextWidth() { return FRodoVuda ? FRodoVuda->MaxTextWidth() : 0; }

TRVCoord TRodoVudaRVData::GetHOffs() { return FRodoVuda ? FRodoVuda->HScrollPos() : 0; }

// The result is negative when a short document is pushed down. With a scroll position of 0 and 100
// units of free space above the document it is -100, which places the start of the document 100
// units below the top edge.
TRVCoord TRodoVudaRVData::GetVOffs() {
    return (FRodoVuda ? FRodoVuda->VScrollPos() : 0) - GetRVDataExtraVOffs();
}

// With a client height of 500 and a document height of 300, tlCenter gives (500 - 300) / 2 = 100
// and tlBottom gives 200. The other alignment leaves r at 0.
TRVCoord TRodoVudaRVData::GetRVDataExtraVOffs() {
    if (!FRodoVuda) return 0;
    TRVCoord r = 0;
    switch (FRodoVuda->VAlign()) {
        case tlCenter: r = (FRodoVuda->ClientHeight() - DocumentHeight) / 2; break;
        case tlBottom: r = FRodoVuda->ClientHeight() - DocumentHeight; break;
        default: break;
    }
    // A document taller than the control gives a negative difference: 500 against 800 makes -150
    // when centred. It is cut to 0, since otherwise GetVOffs would add 150 to the scroll position
    // and hide the beginning of the document.
    return r < 0 ? 0 : r;
}

void TRodoVudaRVData::GetOrigin(TRVCoord& ALeft, TRVCoord& ATop) {
    // The platform scroll box has no content layout of its own: the document starts at the
    // control's top-left corner.
    ALeft = 0;
    ATop = 0;
}

void TRodoVudaRVData::GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) { GetOrigin(ALeft, ATop); }

// Without a content layout (no margins, no padding around it) client and document-area
// coordinates are the same.
void TRodoVudaRVData::AdjustFromClientCoordinates(TRVCoord& X, TRVCoord& Y) { (void)X; (void)Y; }

void TRodoVudaRVData::AdjustToClientCoordinates(TRVCoord& X, TRVCoord& Y) { (void)X; (void)Y; }

void TRodoVudaRVData::SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) {
    (void)AllowEvents;
    if (FRodoVuda) FRodoVuda->UpdateScrollBars(AWidth, AHeight, UpdateH, true);
}

void TRodoVudaRVData::ScrollTo(TRVCoord Y, bool Redraw) {
    // rvstNoScroll blocks both branches, so code that sets this state can format or move things
    // without the view jumping.
    if (State.Contains(rvstNoScroll) || !FRodoVuda) return;
    // Only the redrawing branch rounds the position to a whole number; ScrollToNoRedraw receives Y
    // as it came.
    if (Redraw)
        FRodoVuda->SetVPos(float(RVRoundToInteger(Y)), true);
    else
        FRodoVuda->ScrollToNoRedraw(Y);
}

void TRodoVudaRVData::HScrollTo(TRVCoord X) {
    if (State.Contains(rvstNoScroll) || !FRodoVuda) return;
    FRodoVuda->SetHScrollPos(float(RVRoundToInteger(X)));
}

bool TRodoVudaRVData::HasAutoHideScrollBars() {
    // The platform's bars show only while there is something to scroll: they always hide
    // automatically when shown at all.
    return FRodoVuda && FRodoVuda->ShowScrollBars();
}

// A horizontal bar that does not exist counts as hidden, while a missing vertical bar makes the
// answer false.
bool TRodoVudaRVData::OnlyVScrollBarVisible() {
    if (!FRodoVuda) return false;
    fmx::TScrollBar* v = FRodoVuda->VScrollBar();
    fmx::TScrollBar* h = FRodoVuda->HScrollBar();
    return v && v->Visible() && !(h && h->Visible());
}

// ---------------------------------------------------------------- canvas, style, background

fmx::TCanvas* TRodoVudaRVData::GetCanvas() { return FRodoVuda ? FRodoVuda->Canvas() : nullptr; }

// The control chooses the canvas and gets DefCanvas as a proposal; without a control the proposal
// itself is the answer, so null in can mean null out.
fmx::TCanvas* TRodoVudaRVData::GetFormatCanvasEx(fmx::TCanvas* DefCanvas) {
    return FRodoVuda ? FRodoVuda->GetFormatCanvas(DefCanvas) : DefCanvas;
}

TRVBackgroundProperties* TRodoVudaRVData::GetBackground() {
    return FRodoVuda ? FRodoVuda->BackgroundProperties() : nullptr;
}

TCursor TRodoVudaRVData::GetNormalCursor() { return FRodoVuda ? FRodoVuda->Cursor() : crDefault; }

TCPEventKind TRodoVudaRVData::GetCPEventKind() { return FRodoVuda ? FRodoVuda->CPEventKind() : cpeNone; }

// ---------------------------------------------------------------- in-place editor, chosen data

rtl::TObject* TRodoVudaRVData::GetInplaceEditor() { return FRodoVuda ? FRodoVuda->InplaceEditor() : nullptr; }

void TRodoVudaRVData::DestroyInplace() {
    if (FRodoVuda) FRodoVuda->DestroyInplace();
}

TCustomRVData* TRodoVudaRVData::GetChosenRVData() { return FRodoVuda ? FRodoVuda->ChosenRVData() : nullptr; }

TCustomRVItemInfo* TRodoVudaRVData::GetChosenItem() { return FRodoVuda ? FRodoVuda->ChosenItem() : nullptr; }

// The control is told first and the inherited part second; UnassignChosenRVData undoes the two in
// the opposite order.
void TRodoVudaRVData::AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) {
    if (FRodoVuda) FRodoVuda->AssignChosenRVData(RVData, Item);
    TRVControlData::AssignChosenRVData(RVData, Item);
}

// Only the control's reference is exchanged. The inherited assignment and unassignment are not
// run, in contrast to AssignChosenRVData.
void TRodoVudaRVData::SilentReplaceChosenRVData(TCustomRVFormattedData* RVData) {
    if (FRodoVuda) FRodoVuda->SilentReplaceChosenRVData(RVData);
}

void TRodoVudaRVData::UnassignChosenRVData(TCustomRVData* RVData) {
    // The state flag is the guard against recursion: a call that comes back here while the
    // inherited code or the control is unassigning returns at once.
    if (State.Contains(rvstUnAssigningChosen)) return;
    State.Include(rvstUnAssigningChosen);
    try {
        TRVControlData::UnassignChosenRVData(RVData);
        if (FRodoVuda) FRodoVuda->UnassignChosenRVData(RVData);
    } catch (...) {
        // The flag has to be cleared on failure too. If it stayed set, each later call would
        // return at the guard and the chosen document could no longer be unassigned.
        State.Exclude(rvstUnAssigningChosen);
        throw;
    }
    State.Exclude(rvstUnAssigningChosen);
}

// ---------------------------------------------------------------- events of the control

bool TRodoVudaRVData::IsAssignedRVMouseUp() { return FRodoVuda && FRodoVuda->OnRVMouseUp; }
bool TRodoVudaRVData::IsAssignedRVMouseDown() { return FRodoVuda && FRodoVuda->OnRVMouseDown; }
bool TRodoVudaRVData::IsAssignedRVRightClick() { return FRodoVuda && FRodoVuda->OnRVRightClick; }
bool TRodoVudaRVData::IsAssignedJump() { return FRodoVuda && FRodoVuda->OnJump; }
bool TRodoVudaRVData::IsAssignedRVDblClick() { return FRodoVuda && FRodoVuda->OnRVDblClick; }
bool TRodoVudaRVData::IsAssignedCheckpointVisible() { return FRodoVuda && FRodoVuda->OnCheckpointVisible; }

// This method and the five event methods after it need only a control and an assigned handler.
// They do not test rvflRoot, so the handler is called for a document that is not the root as well.
void TRodoVudaRVData::DoRVMouseMove(Integer id) {
    if (FRodoVuda && FRodoVuda->OnRVMouseMove) FRodoVuda->OnRVMouseMove(FRodoVuda, id);
}

void TRodoVudaRVData::DoRVMouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X,
    TRVCoord Y) {
    if (FRodoVuda && FRodoVuda->OnRVMouseDown) FRodoVuda->OnRVMouseDown(FRodoVuda, Button, Shift, ItemNo, X, Y);
}

void TRodoVudaRVData::DoRVMouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X,
    TRVCoord Y) {
    if (FRodoVuda && FRodoVuda->OnRVMouseUp) FRodoVuda->OnRVMouseUp(FRodoVuda, Button, Shift, ItemNo, X, Y);
}

void TRodoVudaRVData::DoRVRightClick(const TRVUnicodeString& ClickedWord, Integer StyleNo, TRVCoord X, TRVCoord Y) {
    if (FRodoVuda && FRodoVuda->OnRVRightClick) FRodoVuda->OnRVRightClick(FRodoVuda, ClickedWord, StyleNo, X, Y);
}

void TRodoVudaRVData::DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo) {
    if (FRodoVuda && FRodoVuda->OnRVDblClick) FRodoVuda->OnRVDblClick(FRodoVuda, ClickedWord, StyleNo);
}

void TRodoVudaRVData::DoCheckpointVisible(TCheckpointData CheckpointData) {
    if (FRodoVuda && FRodoVuda->OnCheckpointVisible) FRodoVuda->OnCheckpointVisible(FRodoVuda, CheckpointData);
}

// Cursor is passed by reference and keeps the caller's value when no handler is assigned, so the
// caller must set it beforehand.
void TRodoVudaRVData::DoGetItemCursor(TCustomRVFormattedData* RVData, Integer ItemNo, TCursor& Cursor) {
    if (!IsRoot()) {
        TRVControlData::DoGetItemCursor(RVData, ItemNo, Cursor);
        return;
    }
    if (FRodoVuda->OnGetItemCursor) FRodoVuda->OnGetItemCursor(FRodoVuda, RVData, ItemNo, Cursor);
}

void TRodoVudaRVData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
    TCustomRVData* RVData) {
    if (!IsRoot()) {
        TRVControlData::ItemAction(Action, Item, Text, RVData);
        return;
    }
    if (FRodoVuda->OnItemAction) FRodoVuda->OnItemAction(FRodoVuda, Action, Item, Text, RVData);
}

void TRodoVudaRVData::ControlAction2(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo,
    rtl::TObject* Control) {
    if (!IsRoot()) {
        TRVControlData::ControlAction2(RVData, Action, ItemNo, Control);
        return;
    }
    // Leaving here keeps the style sheet's RVData field untouched when nobody listens.
    if (!FRodoVuda->OnControlAction) return;
    // The handler may look at the document through the style sheet's public RVData field.
    if (TRVStyle* style = FRodoVuda->Style()) style->RVData = RVData;
    // The cast gives null when Control is null or not a framework control. The event is raised all
    // the same, so handlers must be ready for a null control.
    fmx::TControl* ctrl = dynamic_cast<fmx::TControl*>(Control);
    FRodoVuda->OnControlAction(FRodoVuda, Action, ItemNo, ctrl);
}

void TRodoVudaRVData::AfterAddStyle(TCustomRVInfo* StyleInfo) {
    if (!IsRoot()) {
        TRVControlData::AfterAddStyle(StyleInfo);
        return;
    }
    if (FRodoVuda->OnAddStyle) FRodoVuda->OnAddStyle(FRodoVuda, StyleInfo);
}

void TRodoVudaRVData::DoStyleTemplatesChange() {
    if (!IsRoot()) {
        TRVControlData::DoStyleTemplatesChange();
        return;
    }
    FRootEvents->ExecuteStyleTemplatesChange();
}

// The inherited preparation runs for any document and comes first; the control is told afterwards,
// and only for its own root document.
void TRodoVudaRVData::DoBeforeSaving() {
    TRVControlData::DoBeforeSaving();
    if (IsRoot()) FRodoVuda->DoBeforeSaving();
}

void TRodoVudaRVData::DoJump(Integer id) {
    // The absolute root is asked, not FRodoVuda, so the jump goes to the control of the outermost
    // document. If there is no root or it has no control, the jump is dropped silently.
    TCustomRVData* root = GetAbsoluteRootData();
    rtl::TObject* control = root ? root->GetParentControl() : nullptr;
    if (!control) return;
    auto data = std::make_unique<TRVJumpMessageData>();
    data->Event = rvetJump;
    data->id = id;
    // Ownership of the record moves into the message, so data must not be used after this call.
    RVPostMessage(control, RVMSG_POSTEDEVENT, 0, std::move(data), false);
}

void TRodoVudaRVData::DoSelect() {
    if (!IsRoot()) {
        TRVControlData::DoSelect();
        return;
    }
    // This test comes before everything else, so neither the handles nor the handler are touched
    // while the control is being torn down.
    if (FRodoVuda->Destroying()) return;
    // The handles are refreshed before the lock is tested: they follow the selection even while
    // OnSelect is held back. While the user drags a handle they are left alone, because the drag
    // itself is what changes the selection.
    if (!FRootProperties->IsDraggingSelectionHandles()) UpdateSelectionHandles(false, false);
    if (FRootEvents->IsOnSelectLocked()) return;
    if (FRodoVuda->OnSelect) FRodoVuda->OnSelect(FRodoVuda);
}

TRVUnicodeString TRodoVudaRVData::GetItemHint(TCustomRVData* RVData, Integer ItemNo,
    const TRVUnicodeString& UpperRVDataHint) {
    TRVUnicodeString hint;
    // A negative number, a number past the last item or a null document skips both the item and
    // the handler, and the hint of the enclosing level is used.
    if (ItemNo >= 0 && RVData && ItemNo < RVData->ItemCount()) {
        hint = RVData->GetItem(ItemNo)->Hint;
        // The handler receives the item's hint in a variable it can change. If it empties the
        // text, the fallback below applies, so a handler cannot suppress a nonempty
        // UpperRVDataHint by clearing the hint.
        if (FRodoVuda && FRodoVuda->OnItemHint) FRodoVuda->OnItemHint(FRodoVuda, RVData, ItemNo, hint);
    }
    if (hint.empty()) hint = UpperRVDataHint;
    return hint;
}

void TRodoVudaRVData::SetControlHint(const TRVUnicodeString& Hint) {
    if (!IsRoot()) {
        TRVControlData::SetControlHint(Hint);
        return;
    }
    FRodoVuda->SetHint(Hint);
}

// ---------------------------------------------------------------- clearing

void TRodoVudaRVData::Clear() {
    // Live spelling ends with the document it checked; animation started by formatting stops.
    if (FRodoVuda) FRodoVuda->ClearLiveSpellingResults();
    if (FRodoVuda && FRodoVuda->AnimationMode() == rvaniOnFormat) FRodoVuda->StopAnimation();
    // The test is made once, so the root steps before and after the inherited Clear always go
    // together, even if the flags change in between.
    const bool root = IsRoot();
    // The button is tied to an item of the document, so it has to go before the items are freed.
    FreeSmartPopupButton();
    if (root) FRootProperties->ClearThumbnailCache();
    TRVControlData::Clear();
    // By now the inherited Clear has run, so handlers called from here meet the document after
    // clearing, not before.
    if (root) FRodoVuda->DoOnClear();
}

// ---------------------------------------------------------------- per-document lists

TRVSeqList* TRodoVudaRVData::GetSeqList(bool AllowCreate) {
    if (!IsRoot()) return TRVControlData::GetSeqList(AllowCreate);
    // With AllowCreate false the result may be null. The list stays owned by this object, and the
    // pointer is valid only until DestroySeqList or the destructor.
    if (!FSeqList && AllowCreate) FSeqList.reset(new TRVSeqList());
    return FSeqList.get();
}

TRVMarkerList* TRodoVudaRVData::GetMarkers(bool AllowCreate) {
    if (!IsRoot()) return TRVControlData::GetMarkers(AllowCreate);
    if (!FMarkers && AllowCreate) {
        FMarkers.reset(new TRVMarkerList());
        // The link to the preceding list is taken once, when the list is made. A list fetched
        // later is not linked again; DestroyMarkers followed by a creating call builds a new list
        // with a fresh link.
        FMarkers->PrevMarkerList = GetPrevMarkers();
    }
    return FMarkers.get();
}

rtl::TList* TRodoVudaRVData::GetPrintFieldList(bool AllowCreate) {
    if (!IsRoot()) return TRVControlData::GetPrintFieldList(AllowCreate);
    if (!FPrintFieldList && AllowCreate) FPrintFieldList = std::make_unique<rtl::TList>();
    return FPrintFieldList.get();
}

// Pointers obtained earlier from GetSeqList become invalid here. The next call that allows
// creation starts with a new list.
void TRodoVudaRVData::DestroySeqList() {
    if (!IsRoot()) {
        TRVControlData::DestroySeqList();
        return;
    }
    FSeqList.reset();
}

void TRodoVudaRVData::DestroyMarkers() {
    if (!IsRoot()) {
        TRVControlData::DestroyMarkers();
        return;
    }
    FMarkers.reset();
}

void TRodoVudaRVData::DestroyPrintFieldList() {
    if (!IsRoot()) {
        TRVControlData::DestroyPrintFieldList();
        return;
    }
    FPrintFieldList.reset();
}

void TRodoVudaRVData::SetRVFUseUnits(bool Val) {
    if (Val)
        State.Include(rvstRVFUsesUnits);
    else
        State.Exclude(rvstRVFUsesUnits);
}

// ---------------------------------------------------------------- font metrics cache

void TRodoVudaRVData::CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) {
    // The old cache goes before the style sheet and canvas are checked. When either is missing the
    // document is left with no kept cache, not with one measured for earlier settings.
    TRVFontInfoCache* old = FFontInfoCache;
    FFontInfoCache = nullptr;
    delete old;
    TRVStyle* style = GetRVStyle();
    // A cache measures on a canvas with a style sheet; without them there is nothing to keep.
    if (!style || !AFormatRVCanvas) return;
    FFontInfoCache = new TRVFontInfoCacheLowResource(this, style, AFormatRVCanvas, AToFormatCanvas,
        GetFlags().Contains(rvflCanUseCustomPPI));
}

TRVFontInfoCache* TRodoVudaRVData::GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
    TCustomRVFormattedData* RVData) {
    // A kept cache is returned whatever the arguments say; the canvas, AToFormatCanvas and RVData
    // matter only when a new one has to be made.
    if (FFontInfoCache) return FFontInfoCache;
    TRVStyle* style = GetRVStyle();
    // Callers must handle null, which is the answer when there is no kept cache and the style
    // sheet or canvas is missing.
    if (!style || !AFormatRVCanvas) return nullptr;
    TCustomRVFormattedData* owner = RVData ? RVData : this;
    // This cache is not stored in FFontInfoCache, so each such call makes another one, and the
    // caller has to give it back through DestroyFontInfoCache.
    return new TRVFontInfoCacheLowResource(owner, style, AFormatRVCanvas, AToFormatCanvas,
        GetFlags().Contains(rvflCanUseCustomPPI));
}

void TRodoVudaRVData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
    // The member is cleared before the inherited call frees the object, so it never points at
    // freed memory. A temporary cache does not match, and the kept one then stays in use.
    if (Cache && Cache == FFontInfoCache) FFontInfoCache = nullptr;
    TRVControlData::DestroyFontInfoCache(Cache);
}

// ---------------------------------------------------------------- animation, dragging

bool TRodoVudaRVData::AllowAnimation() {
    if (!IsRoot()) return TRVControlData::AllowAnimation();
    return FRodoVuda->AnimationMode() != rvaniDisabled;
}

// Has to be called at the press, since CanStartDragging measures from this point; until the first
// call the point is (0, 0).
void TRodoVudaRVData::SetClickCoords(TRVCoord X, TRVCoord Y) {
    FClickX = X;
    FClickY = Y;
}

bool TRodoVudaRVData::CanStartDragging(TRVCoord X, TRVCoord Y) {
    // The integer division gives (4 + 1) / 2 = 2. After a press at (10, 10), a pointer at (11, 11)
    // starts no drag, while (12, 10) or (10, 8) does: one axis is enough and the direction does
    // not matter.
    return std::fabs(X - FClickX) >= (RVSystemDragWidth + 1) / 2 ||
           std::fabs(Y - FClickY) >= (RVSystemDragHeight + 1) / 2;
}

// Without a control GetOptions returns an empty set, so dragging counts as allowed.
bool TRodoVudaRVData::IsDragAllowed() { return !GetOptions().Contains(rvoDisallowDrag); }

rtl::TObject* TRodoVudaRVData::GetScaleRodoVudaInterface() {
    // Only a document without a parent asks its control; a nested one leaves the answer to the
    // inherited code.
    if (GetAbsoluteParentData()) return TRVControlData::GetScaleRodoVudaInterface();
    // No component of this system assigns the event: the answer is null.
    rtl::TObject* ifc = nullptr;
    if (FRodoVuda && FRodoVuda->OnGetScaleRodoVudaInterface) FRodoVuda->OnGetScaleRodoVudaInterface(ifc);
    return ifc;
}
