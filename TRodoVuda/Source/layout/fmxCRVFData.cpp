// The formatted document: construction, clearing, the selection basics and the operations that
// nested documents forward to the absolute root document.
#include "layout/fmxCRVFData.h"

#include <cmath>
#include <vector>

#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRVAnimate.h"
#include "layout/fmxRVFontCache.h"

// ---------------------------------------------------------------- formatting state

TRVFloatingDrawItems* TRVFormattingState::GetFloats() {
    // The list is made on the first request, so this never returns null; the formatting state owns
    // it and the caller must not free it.
    if (!FFloats) FFloats = std::make_unique<TRVFloatingDrawItems>();
    return FFloats.get();
}

// Made on first use in the same way as the list of floats, and owned by the state too.
TRVFloatingDrawItems* TRVFormattingState::GetClearIgnore() {
    if (!FClearIgnore) FClearIgnore = std::make_unique<TRVFloatingDrawItems>();
    return FClearIgnore.get();
}

// Splits a fixed line height into a rounded ascent of four fifths and a descent that takes the
// remainder. For H = 17 the product is 13.6, so the ascent is 14 and the descent 3.
void TRVFormattingState::SetFixedLineHeight(TRVCoord H) {
    // Lower heights, zero and negative ones included, are raised to 4, which gives an ascent of 3
    // and a descent of 1, so both parts stay positive.
    if (H < 4) H = 4;
    // H * 4 / 5 keeps exact halves exact (H * 0.8 would not), so ties really go to even.
    FixedAscent = static_cast<TRVCoord>(std::nearbyint(static_cast<double>(H) * 4 / 5));
    // The descent is subtracted, not rounded on its own, so that the two parts add up to H.
    FixedDescent = H - FixedAscent;
}

// ---------------------------------------------------------------- construction

TCustomRVFormattedData::TCustomRVFormattedData() : DrawItems(std::make_unique<TRVDrawLines>()) {}

TCustomRVFormattedData::~TCustomRVFormattedData() {
    // The draw items go first: they only name items by number, and the base destructor frees
    // the items afterwards without asking this (by then destroyed) class anything.
    ClearTemporal();
    // This must follow ClearTemporal, which returns at once when there are no draw items and would
    // then reset nothing.
    DrawItems.reset();
}

// Drops the results of formatting and the mouse state that points into them; the document's items
// themselves stay. Draw item numbers mean nothing once the list is empty, so they are reset
// together with it.
void TCustomRVFormattedData::ClearTemporal() {
    if (!DrawItems) return;
    DrawItems->Clear();
    // No mouse event is raised here. This call is also what resets LastJumpDIDowned, which
    // ResetTemporalMouseFields leaves alone.
    ClearJumps(false);
    nJmps = 0;
    ResetTemporalMouseFields();
    LastItemFormatted = -1;
    DocumentHeight = 0;
}

// Forgets items and draw item numbers without calling any item. The focused item is therefore not
// told that it loses the focus; a caller that needs this runs Deselect first, as Clear does.
void TCustomRVFormattedData::ResetTemporalMouseFields() {
    FActiveItem = nullptr;
    FCaptureMouseItem = nullptr;
    LastDIMovedAbove = -1;
    LastJumpDIMovedAboveFirst = -1;
    LastJumpDIMovedAboveLast = -1;
    State.Exclude(rvstMakingSelection);
    State.Exclude(rvstCaretFollowsMouse);
    State.Exclude(rvstLineSelection);
    State.Exclude(rvstDrawHover);
    LastRaisedCP = nullptr;
    FClickedDrawItemNo = -1;
    FSelectingInfo.reset();
    FocusedItemNo = -1;
}

// Ends the hover over a jump. With CallEvent, DoRVMouseMove(-1) is called only if a range was set,
// so repeated calls do not repeat the event.
void TCustomRVFormattedData::ClearJumps(bool CallEvent) {
    if (LastJumpDIMovedAboveFirst != -1) {
        State.Exclude(rvstDrawHover);
        if (CallEvent) DoRVMouseMove(-1);
    }
    // The range is reset after the event, so code run by DoRVMouseMove still finds the old
    // numbers.
    LastJumpDIMovedAboveFirst = -1;
    LastJumpDIMovedAboveLast = -1;
    LastJumpDIDowned = -1;
}

void TCustomRVFormattedData::Clear() {
    TRVStateScope clearing(State, rvstClearing);
    ClearSoftPageBreaks();
    // Deselecting comes first because it calls the focused and the partially selected item, which
    // must still exist, and because ClearTemporal would wipe FocusedItemNo before ClearFocus could
    // be called.
    Deselect(nullptr, true);
    ClearTemporal();
    // The items go last, when no selection, focus or draw item refers to them any longer.
    TCustomRVData::Clear();
}

// ---------------------------------------------------------------- forwarding to the root

TCustomRVFormattedData* TCustomRVFormattedData::GetAbsoluteRootFormattedData() {
    // Null for the absolute root itself is what ends the forwarding: without this test a root that
    // runs one of the methods below would call itself without end. Callers take null as "nobody to
    // ask" and use a default or do nothing.
    TCustomRVData* root = GetAbsoluteRootData();
    if (!root || root == this) return nullptr;
    return dynamic_cast<TCustomRVFormattedData*>(root);
}

// The formatted document that a nested document asks for its canvas and font cache (its root
// document); null for the root itself or when the root is not a formatted document.
TCustomRVFormattedData* TCustomRVFormattedData::GetRootFormattedData() {
    TCustomRVData* root = GetRootData();
    if (!root || root == this) return nullptr;
    return dynamic_cast<TCustomRVFormattedData*>(root);
}

namespace {
TCustomRVFormattedData* RootFormatted(TCustomRVFormattedData* Self) { return Self->GetRootFormattedData(); }
}  // namespace

void TCustomRVFormattedData::BeforeSelectionChange() {
    // A document flagged as root stops here; a nested one passes the notice up.
    if (GetFlags().Contains(rvflRoot)) return;
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->BeforeSelectionChange();
}

// StyleNo is passed by reference, so a change made by the root reaches the caller; with no root to
// ask it keeps its value.
void TCustomRVFormattedData::DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo,
    void* UserData, bool ToWholeParagraphs) {
    if (GetFlags().Contains(rvflRoot)) return;
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData())
        root->DoCurrentTextStyleConversion(StyleNo, ParaStyleNo, ItemNo, UserData, ToWholeParagraphs);
}

// RVData is handed up unchanged, not replaced by this document. The result is null when there is
// no root to ask.
TRVFontInfoCache* TCustomRVFormattedData::GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
    TCustomRVFormattedData* RVData) {
    TCustomRVFormattedData* root = RootFormatted(this);
    return root ? root->GetFontInfoCache(AToFormatCanvas, AFormatRVCanvas, RVData) : nullptr;
}

void TCustomRVFormattedData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
    // A nested document gets its cache from its root, so it may hold one that it does not own.
    // Only the owner deletes it; for others both the cache and the pointer stay as they were.
    if (Cache && Cache->Owner() == this) {
        delete Cache;
        Cache = nullptr;
    }
}

TCPEventKind TCustomRVFormattedData::GetCPEventKind() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->GetCPEventKind() : cpeNone;
}

bool TCustomRVFormattedData::AllowAnimation() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->AllowAnimation() : false;
}

void TCustomRVFormattedData::ResetAniBackground() {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->ResetAniBackground();
}

void TCustomRVFormattedData::InsertAnimator(TRVAnimator*& Animator) {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->InsertAnimator(Animator);
}

void TCustomRVFormattedData::UpdateItemAnimator(TCustomRVItemInfo* Item, TRVItemAnimator*& Animator) {
    // When animation is not allowed, which includes the case of no root to ask, an existing
    // animator is freed rather than paused.
    if (!AllowAnimation()) {
        RVFreeAnimator(Animator);
        return;
    }
    // Every item's animator is made by an animator class of fmxRVAnimate; one that is not is
    // freed and the manager decides afresh.
    auto* animator = dynamic_cast<TRVAnimator*>(Animator);
    if (!animator) RVFreeAnimator(Animator);
    RVGetAnimatorsManager()->UpdateAnimatorForItem(Item, this, animator);
    // The manager works on the typed local pointer, so it is copied back to keep the caller's
    // pointer in step with it.
    Animator = animator;
}

bool TCustomRVFormattedData::IsAssignedRVRightClick() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->IsAssignedRVRightClick() : false;
}

bool TCustomRVFormattedData::IsAssignedRVDblClick() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->IsAssignedRVDblClick() : false;
}

void TCustomRVFormattedData::DoGetItemCursor(TCustomRVFormattedData* RVData, Integer ItemNo, TCursor& Cursor) {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->DoGetItemCursor(RVData, ItemNo, Cursor);
}

fmx::TCanvas* TCustomRVFormattedData::GetCanvas() {
    TCustomRVFormattedData* root = RootFormatted(this);
    return root ? root->GetCanvas() : nullptr;
}

TRVDragDropCaretInfo* TCustomRVFormattedData::GetDragDropCaretInfo() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->GetDragDropCaretInfo() : nullptr;
}

TRVFMXSelectionHandles* TCustomRVFormattedData::GetFMXSelectionHandles() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->GetFMXSelectionHandles() : nullptr;
}

// Without a root the caller's own canvas comes back, so DefCanvas is the fallback and may itself
// be null.
fmx::TCanvas* TCustomRVFormattedData::GetFormatCanvasEx(fmx::TCanvas* DefCanvas) {
    TCustomRVFormattedData* root = RootFormatted(this);
    return root ? root->GetFormatCanvasEx(DefCanvas) : DefCanvas;
}

bool TCustomRVFormattedData::CanResizeItems() {
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->CanResizeItems() : false;
}

void TCustomRVFormattedData::DoRVRightClick(const TRVUnicodeString& ClickedWord, Integer StyleNo, TRVCoord X,
    TRVCoord Y) {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->DoRVRightClick(ClickedWord, StyleNo, X, Y);
}

void TCustomRVFormattedData::DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo) {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->DoRVDblClick(ClickedWord, StyleNo);
}

void TCustomRVFormattedData::DoSelect() {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->DoSelect();
}

void TCustomRVFormattedData::CreateSelectionHandlesAfterMultiTap() {
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData()) root->CreateSelectionHandlesAfterMultiTap();
}

// This implementation refuses changes for a document flagged as root and when there is no root to
// ask; otherwise the root decides.
bool TCustomRVFormattedData::AllowChanging() {
    if (GetFlags().Contains(rvflRoot)) return false;
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    return root ? root->AllowChanging() : false;
}

// ---------------------------------------------------------------- sizes and canvases

TRVDocWidthChangeStates TCustomRVFormattedData::GetDocWidthChangeState(const TRVFormattingState& AState) {
    TRVDocWidthChangeStates r;
    // Printing is read from the document's flags, while the other states come from the formatting
    // state passed in.
    if (GetFlags().Contains(rvflPrinting)) r.Include(rvdwcsPrinting);
    if (AState.NoCaching) r.Include(rvdwcsNoCaching);
    if (AState.Reformatting) r.Include(rvdwcsReformatting);
    if (AState.UseFormatCanvas) r.Include(rvdwcsUseFormatCanvas);
    if (AState.ThisLevelOnly) r.Include(rvdwcsThisLevelOnly);
    return r;
}

void TCustomRVFormattedData::InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) {
    (void)Canvas;
    TRVStyle* style = GetRVStyle();
    // Without a style the screen counts as 96 pixels per inch.
    const Integer screen = style ? style->UnitsPixelsPerInch() : 96;
    SaD.ppixScreen = screen;
    // One resolution serves both axes, here and for the device below.
    SaD.ppiyScreen = screen;
    // Ties go to the even neighbour (the default rounding mode), as every layout rounding does.
    const Integer device = static_cast<Integer>(std::lrint(GetPixelsPerInch()));
    SaD.ppixDevice = device;
    SaD.ppiyDevice = device;
    SaD.ppiDocument = device;
}

// For vertical text width and height change places, here and in the two methods below, so callers
// can work along the text direction without testing for it.
TRVCoord TCustomRVFormattedData::GetAreaWidthRot() { return IsVerticalText() ? GetAreaHeight() : GetAreaWidth(); }

TRVCoord TCustomRVFormattedData::GetWidthRot() { return IsVerticalText() ? GetHeight() : GetWidth(); }

TRVCoord TCustomRVFormattedData::GetHeightRot() { return IsVerticalText() ? GetWidth() : GetHeight(); }

// The root is asked first, with this document's canvas as the fallback. A document without a root
// asks itself.
fmx::TCanvas* TCustomRVFormattedData::GetFormatCanvas() {
    TCustomRVFormattedData* root = RootFormatted(this);
    if (!root) root = this;
    return root->GetFormatCanvasEx(GetCanvas());
}

std::unique_ptr<TRVFMXCanvas> TCustomRVFormattedData::InitCanvasForFormatting(fmx::TCanvas* ACanvas) {
    TRVStyle* style = GetRVStyle();
    // Callers must expect null: without a style there is no graphic interface to make the canvas.
    if (!style) return nullptr;
    return style->GraphicInterface()->InitDrawing(ACanvas, true);
}

// The counterpart of InitCanvasForFormatting. It does nothing without a style, in which case that
// method made no canvas either.
void TCustomRVFormattedData::DoneCanvasForFormatting(std::unique_ptr<TRVFMXCanvas>& ARVCanvas) {
    if (TRVStyle* style = GetRVStyle()) style->GraphicInterface()->DoneDrawing(ARVCanvas, true);
}

// ---------------------------------------------------------------- selection basics

void TCustomRVFormattedData::SetPartialSelectedItem(TCustomRVItemInfo* Value) {
    if (FPartialSelectedItem == Value) return;
    // The old selection is removed before the new item is stored. Passing Value keeps Deselect
    // from cancelling the partial selection inside that very item.
    Deselect(Value, true);
    FPartialSelectedItem = Value;
    // Deselect has already called DoSelect once, while no item was stored; this second call
    // reports the new one.
    DoSelect();
}

void TCustomRVFormattedData::DeselectPartiallySelectedItem(TCustomRVItemInfo* Item) {
    if (FPartialSelectedItem && FPartialSelectedItem != Item) {
        // The field is emptied before the item is called, so if DeselectPartial leads back here,
        // the item is not deselected twice.
        TCustomRVItemInfo* partial = FPartialSelectedItem;
        FPartialSelectedItem = nullptr;
        partial->DeselectPartial();
    }
    TCustomRVData* chosen = GetChosenRVData();
    // The chosen document is released unless it belongs to Item. With a null Item any chosen item
    // loses it.
    if (chosen && Item != GetChosenItem()) UnassignChosenRVData(chosen);
}

void TCustomRVFormattedData::DoOnSelection(bool AllowScrolling) {
    (void)AllowScrolling;
    ResetAniBackground();
}

void TCustomRVFormattedData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
    // The calls below can lead back to this method; a nested call returns at once and leaves the
    // work to the outer one.
    if (State.Contains(rvstDeselecting)) return;
    TRVStateScope deselecting(State, rvstDeselecting);
    State.Exclude(rvstMakingSelection);
    State.Exclude(rvstLineSelection);
    // The value -1 in both numbers means that there is no selection.
    FSelStartNo = -1;
    FSelEndNo = -1;
    FSelStartOffs = 0;
    FSelEndOffs = 0;
    // The range test matters because the number may no longer match an item; such a number is just
    // dropped.
    if (FocusedItemNo >= 0 && FocusedItemNo < ItemCount()) GetItem(FocusedItemNo)->ClearFocus();
    FocusedItemNo = -1;
    DeselectPartiallySelectedItem(NewPartiallySelected);
    // The event comes last, so its handlers see a document with nothing selected.
    if (MakeEvent) DoSelect();
}

void TCustomRVFormattedData::SelectAll() {
    // An unformatted document has no draw items to select either.
    if (ItemCount() == 0 || !DrawItems || DrawItems->Count() == 0) return;
    BeforeSelectionChange();
    DestroyInplace();
    // Only the partial selection is cancelled, not the whole one by Deselect: the range is
    // overwritten below, and DoSelect is then called once, for the final state.
    DeselectPartiallySelectedItem(nullptr);
    const Integer last = DrawItems->Count() - 1;
    // The selection is kept in draw item numbers with offsets, from before the first to after the
    // last: five draw items give 0 to 4.
    FSelStartNo = 0;
    FSelStartOffs = GetOffsBeforeDrawItem(0);
    FSelEndNo = last;
    FSelEndOffs = GetOffsAfterDrawItem(last);
    DoOnSelection(false);
    DoSelect();
}

// ---------------------------------------------------------------- items

void TCustomRVFormattedData::Normalize() {
    // From the last item down to item 1, each item merges into its predecessor when the merge
    // test allows it.
    if (ItemCount() < 2) return;
    MergeItemsBackward(0, ItemCount() - 1, false, nullptr);
}

void TCustomRVFormattedData::Hiding() {
    for (Integer i = 0; i < ItemCount(); ++i) GetItem(i)->Hiding(this);
}

bool TCustomRVFormattedData::IsItemSelectedOnSingleClick(Integer ItemNo) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // A resizable item counts only while resizing is allowed; the floating and click-select
    // properties are enough by themselves.
    return (item->GetBoolValue(rvbpResizable) && CanResizeItems()) || item->GetBoolValue(rvbpFloating) ||
           item->GetBoolValue(rvbpClickSelect);
}

// Widens the hovered range to all adjacent draw items with the same tag, so that a link split over
// several of them acts as one. With tags a, b, b, b, c and a range of 2 to 2, the first number
// drops to 1 and the last rises to 3.
void TCustomRVFormattedData::ExtendHoverJumpRange() {
    if (LastJumpDIMovedAboveFirst < 0 || !DrawItems) return;
    const Integer count = DrawItems->Count();
    // Numbers beyond the current list are left alone, since they cannot be looked up.
    if (LastJumpDIMovedAboveFirst >= count || LastJumpDIMovedAboveLast >= count) return;
    const TRVTag tag = GetItemTag(DrawItems->Get(LastJumpDIMovedAboveFirst)->ItemNo);
    // Without this test, neighbouring items that merely have no tag would be joined as one link.
    if (tag.empty()) return;
    // Tags are strings in this system: with rvoTagsArePChars or without, they compare as text.
    auto sameTag = [&](Integer DrawItemNo) {
        return RVAreTagsEqual(GetItemTag(DrawItems->Get(DrawItemNo)->ItemNo), tag);
    };
    while (LastJumpDIMovedAboveFirst > 0 && sameTag(LastJumpDIMovedAboveFirst - 1)) --LastJumpDIMovedAboveFirst;
    // A last number of -1, or any below the first, is raised to the first, so that the upward
    // search starts inside the range. In the example, a range of 2 to -1 becomes 1 to 1 and then 1
    // to 3.
    if (LastJumpDIMovedAboveLast < LastJumpDIMovedAboveFirst) LastJumpDIMovedAboveLast = LastJumpDIMovedAboveFirst;
    while (LastJumpDIMovedAboveLast + 1 < count && sameTag(LastJumpDIMovedAboveLast + 1)) ++LastJumpDIMovedAboveLast;
}
