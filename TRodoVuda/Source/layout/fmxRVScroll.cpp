/*
 * Scrolls a document by giving one child area the document's size and letting the framework's
 * scroll box move over it. A new size enters through UpdateScrollBars, which resizes the area and
 * realigns, and DoCalcContentBounds hands that size to the box. Keyboard and programmatic
 * scrolling set the bar values, and the bars' change notifications raise the scroll events. The
 * scroller also tracks a chosen sub-document, its item and, through it, an in-place editor; the
 * editor has to be closed before the choice is cleared, because it is found through that choice.
 */
#include "layout/fmxRVScroll.h"

#include <algorithm>

#include "document/fmxRVItem.h"
#include "foundation/fmxRVFuncs.h"
#include "layout/fmxCRVFData.h"

// ---------------------------------------------------------------- TCustomRVDocumentArea

TCustomRVDocumentArea::TCustomRVDocumentArea() {
    // With hit testing off, mouse input passes the area by and reaches the control behind it. The
    // scroller makes the area at run time, so it is not stored.
    SetHitTest(false);
    SetStored(false);
    SetLocked(true);
    SetCanFocus(false);
}

fmx::TRectF TCustomRVDocumentArea::GetClipRect() const {
    return Parent() ? Parent()->GetClipRect() : LocalRect();
}

// ---------------------------------------------------------------- TRVScrollCalculations

void TRVScrollCalculations::DoChanged() {
    // The small change is set after the inherited call so that the step of 10 is what remains; it
    // equals the arrow key step in KeyDown.
    fmx::TScrollCalculations::DoChanged();
    if (fmx::TScrollBar* bar = ScrollBox()->VScrollBar()) bar->SetSmallChange(10);
    if (fmx::TScrollBar* bar = ScrollBox()->HScrollBar()) bar->SetSmallChange(10);
}

// ---------------------------------------------------------------- TRVScroller: life

TRVScroller::TRVScroller() {
    SetTabStop(true);
    SetCanFocus(true);
    SetStyleLookup(u"memostyle");
}

TRVScroller::~TRVScroller() {
    // Marking comes first: freeing the area can cause a realign, and DoCalcContentBounds then
    // returns an empty rectangle instead of making a new area.
    MarkDestroying();
    FDocumentArea.reset();
}

TCustomRVDocumentArea* TRVScroller::DocumentArea() {
    if (!FDocumentArea) {
        FDocumentArea = CreateDocumentArea();
        // The field is already set when SetParent runs, so a realign caused by the new parent
        // finds this area and does not create a second one.
        FDocumentArea->SetRVControl(this);
        FDocumentArea->SetParent(Content());
    }
    return FDocumentArea.get();
}

std::unique_ptr<TCustomRVDocumentArea> TRVScroller::CreateDocumentArea() {
    return std::make_unique<TCustomRVDocumentArea>();
}

// ---------------------------------------------------------------- scroll positions

float TRVScroller::VScrollPos() const {
    const fmx::TScrollBar* bar = VScrollBar();
    return bar ? bar->Value() : 0.f;
}

float TRVScroller::HScrollPos() const {
    const fmx::TScrollBar* bar = HScrollBar();
    return bar ? bar->Value() : 0.f;
}

float TRVScroller::VScrollMax() const {
    const fmx::TScrollBar* bar = VScrollBar();
    // The largest value still shows a full viewport: with Max 1000 and a viewport of 300 it is
    // 700.
    return bar ? bar->Max() - bar->ViewportSize() : 0.f;
}

float TRVScroller::HScrollMax() const {
    const fmx::TScrollBar* bar = HScrollBar();
    return bar ? bar->Max() - bar->ViewportSize() : 0.f;
}

void TRVScroller::SetBiDiMode(TRVBiDiMode Value) {
    if (FBiDiMode != Value) FBiDiMode = Value;
}

void TRVScroller::SetVPos(float p, bool Redraw) {
    (void)Redraw;
    if (fmx::TScrollBar* bar = VScrollBar()) bar->SetValue(FNoVScroll ? 0.f : p);
}

void TRVScroller::SetHScrollPos(float Value) {
    if (fmx::TScrollBar* bar = HScrollBar()) bar->SetValue(FNoHScroll ? 0.f : Value);
}

void TRVScroller::DoVScrolled() {
    if (FOnVScrolled) FOnVScrolled(this);
}

void TRVScroller::DoHScrolled() {
    if (FOnHScrolled) FOnHScrolled(this);
}

void TRVScroller::DoResizeEvent() {
    if (OnResize) OnResize(this);
}

// XS is ignored unless UpdateH is set, so the area keeps its width. Asking for the area creates it
// if needed.
void TRVScroller::UpdateScrollBars(float XS, float YS, bool UpdateH, bool UseDNS) {
    (void)UseDNS;
    if (FUpdatingScrollBars) return;
    TCustomRVDocumentArea* area = DocumentArea();
    if (UpdateH)
        area->SetBounds(area->Left(), area->Top(), XS, YS);
    else
        area->SetHeight(YS);
    Realign();
}

// Rounds but does not limit Y, unlike ScrollToPosition.
void TRVScroller::ScrollToNoRedraw(float Y) { SetVPos(float(RVRoundToInteger(Y)), false); }

void TRVScroller::ScrollToPosition(float Y, bool SmoothScroll) {
    (void)SmoothScroll;
    if (FNoVScroll) return;
    const float y = float(std::max(0, RVRoundToInteger(Y)));
    // With a VScrollMax of 700, a Y of 812.4 rounds to 812 and ends at 700, while -5 has already
    // become 0.
    SetVPos(std::min(VScrollMax(), y), true);
}

// ---------------------------------------------------------------- the chosen sub-document

TCustomRVData* TRVScroller::ChosenRVData() { return FChosenRVData ? FChosenRVData->GetRVData() : nullptr; }

rtl::TObject* TRVScroller::InplaceEditor() { return FChosenRVData ? FChosenRVData->GetEditor() : nullptr; }

void TRVScroller::AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) {
    // Choosing the same document again changes nothing, so a different Item passed with it is not
    // stored.
    if (RVData == FChosenRVData) return;
    // The editor goes first, while FChosenRVData still leads to it. If freeing it clears the
    // choice, the next call gets null and returns.
    DestroyInplace();
    UnassignChosenRVData(FChosenRVData);
    FChosenRVData = RVData;
    FChosenItem = Item;
}

// Swaps the document without deselecting the old one or calling CleanUpChosen. A non-null RVData
// keeps the current item, so it has to belong to that same item.
void TRVScroller::SilentReplaceChosenRVData(TCustomRVFormattedData* RVData) {
    FChosenRVData = RVData;
    if (!RVData) FChosenItem = nullptr;
}

void TRVScroller::UnassignChosenRVData(TCustomRVData* RVData) {
    if (!FChosenRVData || !RVData) return;
    // A call for some other document is ignored, so a late call from an earlier choice cannot
    // clear the present one.
    if (RVData != FChosenRVData && RVData != FChosenRVData->GetRVData()) return;
    if (!Destroying())
        if (auto* data = dynamic_cast<TCustomRVFormattedData*>(FChosenRVData->GetRVData()))
            data->Deselect(nullptr, false);
    // Cleared before CleanUpChosen, so code reached from there already finds no chosen document.
    FChosenRVData = nullptr;
    // Read after deselecting: a handler reached from Deselect may have unassigned already.
    if (TCustomRVItemInfo* item = FChosenItem) item->CleanUpChosen();
    FChosenItem = nullptr;
}

void TRVScroller::DestroyInplace() {
    rtl::TObject* editor = InplaceEditor();
    if (!editor) return;
    // An in-place editor belongs to no one: freeing it is what closes it (its destructor hands
    // the cell's content back to its table).
    std::unique_ptr<rtl::TObject> doomed(editor);
    doomed.reset();
    // Focus moves after the editor is gone, because DoEnter would pass it on to an editor that
    // still existed.
    SetFocusSilent();
}

// ---------------------------------------------------------------- focus and enabling

bool TRVScroller::FocusedEx() {
    // Editors nest no deeper than tables do; the bound only guards against a cycle.
    constexpr int MaxChain = 1000;
    TRVScroller* control = this;
    for (int i = 0; control && i < MaxChain; ++i) {
        if (control->IsFocused()) return true;
        // The walk ends at an editor that is not a TRVScroller; focus inside such an editor is not
        // reported.
        control = dynamic_cast<TRVScroller*>(control->InplaceEditor());
    }
    return false;
}

bool TRVScroller::EnabledEx() const {
    for (const fmx::TControl* c = this; c; c = c->Parent())
        if (!c->Enabled()) return false;
    return true;
}

void TRVScroller::SetFocusSilent() {
    // A nested call returns without touching the flag, which the outer call clears. It is cleared
    // on an exception too, or later calls would all return here.
    if (FSilentFocusing) return;
    FSilentFocusing = true;
    try {
        SetFocus();
    } catch (...) {
        FSilentFocusing = false;
        throw;
    }
    FSilentFocusing = false;
}

// ---------------------------------------------------------------- framework overrides

void TRVScroller::SetEnabled(bool Value) {
    TCustomRVControl::SetEnabled(Value);
    Repaint();
}

void TRVScroller::KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) {
    TCustomRVControl::KeyDown(Key, KeyChar, Shift);
    if (!KeyboardScroll) return;
    // Modifiers are not looked at, and the key stays unhandled for the handlers after this one.
    const float page = float(RVRoundToInteger(ClientHeight() * 3.0L / 4.0L));
    switch (Key) {
        case fmx::vkPrior: SetVScrollPos(VScrollPos() - page); break;
        case fmx::vkNext: SetVScrollPos(VScrollPos() + page); break;
        case fmx::vkEnd: SetVScrollPos(VScrollMax()); break;
        case fmx::vkHome: SetVScrollPos(0); break;
        case fmx::vkLeft: SetHScrollPos(HScrollPos() - 10); break;
        case fmx::vkRight: SetHScrollPos(HScrollPos() + 10); break;
        case fmx::vkUp: SetVScrollPos(VScrollPos() - 10); break;
        case fmx::vkDown: SetVScrollPos(VScrollPos() + 10); break;
        default: break;
    }
}

void TRVScroller::MouseWheel(fmx::TShiftState Shift, Integer WheelDelta, bool& Handled) {
    TCustomRVControl::MouseWheel(Shift, WheelDelta, Handled);
    // VScrollChange raises the same event, so a handler may be called more than once for one wheel
    // turn.
    if (Handled) DoVScrolled();
}

void TRVScroller::VScrollChange() {
    TCustomRVControl::VScrollChange();
    DoVScrolled();
}

void TRVScroller::HScrollChange() {
    TCustomRVControl::HScrollChange();
    DoHScrolled();
}

void TRVScroller::AniMouseDown(bool Touch, float X, float Y) {
    // Kinetic input is dropped when both directions are off; with one still allowed, the framework
    // gets the events.
    if (KineticOff()) return;
    TCustomRVControl::AniMouseDown(Touch, X, Y);
}

void TRVScroller::AniMouseMove(bool Touch, float X, float Y) {
    if (KineticOff()) return;
    TCustomRVControl::AniMouseMove(Touch, X, Y);
}

void TRVScroller::AniMouseUp(bool Touch, float X, float Y) {
    if (KineticOff()) return;
    TCustomRVControl::AniMouseUp(Touch, X, Y);
}

void TRVScroller::DoRealign() {
    TCustomRVControl::DoRealign();
    if (fmx::TScrollBar* bar = VScrollBar()) bar->SetSmallChange(10);
    if (fmx::TScrollBar* bar = HScrollBar()) bar->SetSmallChange(10);
}

std::unique_ptr<fmx::TScrollCalculations> TRVScroller::CreateAniCalculations() {
    return std::make_unique<TRVScrollCalculations>(this);
}

fmx::TRectF TRVScroller::DoCalcContentBounds() {
    // A realign while the control is being freed must not make the area again.
    if (Destroying() && !FDocumentArea) return {};
    // The scrollable size is the area's own, whatever else lies in the content.
    return DocumentArea()->LocalRect();
}

void TRVScroller::DoEnter() {
    TCustomRVControl::DoEnter();
    // Entering the scroller while a cell is being edited sends the focus on to its editor, so
    // typing continues there.
    if (auto* editor = dynamic_cast<fmx::TControl*>(InplaceEditor())) editor->SetFocus();
}

void TRVScroller::CMGesture(const fmx::TGestureEventInfo& EventInfo) {
    bool handled = false;
    // DoGesture can claim the gesture by setting handled; otherwise the framework processes it as
    // usual.
    DoGesture(EventInfo, handled);
    if (!handled) TCustomRVControl::CMGesture(EventInfo);
}
