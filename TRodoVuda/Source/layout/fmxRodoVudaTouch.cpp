// Touch gestures, the loupe and the smart popup button of the viewer control, and the root
// document's side of the smart popup button (keeping it, placing it at its item).
//
// Gestures arrive from the framework's gesture manager in absolute coordinates (the control's
// top-level control). A pan that starts on a document-drawn selection handle drags it; any
// other pan is left to the scroller, so the framework scrolls. A long tap selects the word under
// the finger and shows the document-drawn handles.
#include <algorithm>
#include <cmath>

#include "fmx/Menus.h"
#include "layout/fmxRVSmartPopup.h"
#include "layout/fmxRodoVuda.h"

namespace {

TRodoVudaRVData* AbsRootData(const TCustomRodoVuda* Control) {
    if (!Control->RVData) return nullptr;
    return dynamic_cast<TRodoVudaRVData*>(Control->RVData->GetAbsoluteRootData());
}

// The control of the absolute root document (the control itself when it has none).
TCustomRodoVuda* AbsRootControl(TCustomRodoVuda* Control) {
    TRodoVudaRVData* root = AbsRootData(Control);
    return root && root->RodoVuda() ? root->RodoVuda() : Control;
}

bool Same(float A, float B) { return std::fabs(A - B) < 0.001f; }

}  // namespace

// ---------------------------------------------------------------- loupe

void TCustomRodoVuda::SetLoupeAt(float X, float Y, fmx::TLoupeMode AMode) {
    fmx::ILoupeService* loupe = RootProperties() ? RootProperties()->LoupeService.get() : nullptr;
    if (!loupe) return;
    TCustomRodoVuda* root = AbsRootControl(this);
    // A loupe may take its real size only once shown: then it is placed again with that size.
    for (int pass = 0; pass < 2; ++pass) {
        loupe->SetLoupeMode(AMode);
        const float w = loupe->GetWidth(), h = loupe->GetHeight();
        loupe->SetPosition(LocalToAbsolute({X - w / 2, Y - h}));
        loupe->SetZoomRegionCenter(LocalToAbsolute({X, Y}));
        loupe->ShowFor(root);
        if (Same(loupe->GetWidth(), w) && Same(loupe->GetHeight(), h)) break;
    }
}

void TCustomRodoVuda::SetLoupeAtSelection(bool LeftSide, fmx::TLoupeMode AMode) {
    TCustomRVFormattedData* d = InnermostChosenRVData();
    if (!d) return;
    if (auto* owner = dynamic_cast<TCustomRodoVuda*>(d->GetParentControl()); owner && owner != this) {
        owner->SetLoupeAtSelection(LeftSide, AMode);
        return;
    }
    fmx::ILoupeService* loupe = RootProperties() ? RootProperties()->LoupeService.get() : nullptr;
    if (!loupe) return;
    loupe->SetLoupeMode(AMode);
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    d->GetSelectionBoundsEx(startNo, startOffs, endNo, endOffs, true);
    if (startNo < 0) return;
    TRVCoord x = 0, top = 0, bottom = 0;
    if (LeftSide)
        d->GetCoordsOf(startNo, startOffs, x, top, bottom);
    else
        d->GetCoordsOf(endNo, endOffs, x, top, bottom);
    fmx::TRectF r{x, top, x, bottom};
    d->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    x = LeftSide ? r.Left : r.Right;
    top = r.Top;
    const TRVCoord height = r.Bottom - r.Top;
    const float w = loupe->GetWidth(), h = loupe->GetHeight();
    TCustomRodoVuda* root = AbsRootControl(this);
    loupe->SetZoomRegionCenter(root->LocalToAbsolute(root->DocumentToClient({x, top + height / 2})));
    loupe->SetPosition(root->LocalToAbsolute(root->DocumentToClient({x - w / 2, top - h - 10})));
}

void TCustomRodoVuda::ShowLoupe() {
    if (TRVDataRootProperties* props = RootProperties()) props->ShowLoupe(AbsRootControl(this));
}

void TCustomRodoVuda::HideLoupe() {
    if (TRVDataRootProperties* props = RootProperties()) props->HideLoupe();
}

// ---------------------------------------------------------------- smart popup button

void TCustomRodoVuda::ShowSmartPopup() {
    TRodoVudaRVData* root = AbsRootData(this);
    if (!root) return;
    if (!root->SmartPopupButton()) {
        auto button = std::make_unique<TRVSmartPopupButton>(this);
        button->SetVisible(false);
        // The scrolled content of the root control: the button scrolls with the document, and
        // SetSmartPopupCoords places it in content coordinates.
        TCustomRodoVuda* rootControl = root->RodoVuda() ? root->RodoVuda() : this;
        button->SetParent(rootControl->Content());
        button->SetSmartPopupProperties(SmartPopupProperties());
        root->SetSmartPopupButton(std::move(button));
    }
    AttachSmartPopupToCurrentItem();
    // Attaching may have freed it (its item shows no draw item).
    if (TRVSmartPopupButton* button = root->SmartPopupButton()) {
        button->SetVisible(true);
        button->BringToFront();
    }
}

void TCustomRodoVuda::HideSmartPopup() {
    if (TRodoVudaRVData* root = AbsRootData(this)) root->FreeSmartPopupButton();
}

TRVSmartPopupProperties* TCustomRodoVuda::SmartPopupProperties() {
    if (!FSmartPopupProperties) FSmartPopupProperties = std::make_unique<TRVSmartPopupProperties>(this);
    return FSmartPopupProperties.get();
}

void TCustomRodoVuda::SetSmartPopupProperties(const TRVSmartPopupProperties* Value) {
    if (!Value) {
        FSmartPopupProperties.reset();
        return;
    }
    if (Value == FSmartPopupProperties.get()) return;
    SmartPopupProperties()->Assign(Value);
}

bool TCustomRodoVuda::SmartPopupVisible() const {
    const TRodoVudaRVData* root = AbsRootData(this);
    return root && root->SmartPopupButton();
}

void TCustomRodoVuda::SetSmartPopupVisible(bool Value) {
    if (!RVData) return;
    if (Value && !IsBeingDesigned())
        ShowSmartPopup();
    else
        HideSmartPopup();
}

bool TCustomRodoVuda::ProcessSmartPopupShortcut(Word Key, fmx::TShiftState Shift) {
    TRodoVudaRVData* root = AbsRootData(this);
    if (!root || !root->SmartPopupButton() || !fmx::PopupMenuService()) return false;
    TCustomRodoVuda* rootControl = root->RodoVuda() ? root->RodoVuda() : this;
    Word key = 0;
    fmx::TShiftState shift;
    RVShortCutToKey(rootControl->SmartPopupProperties()->ShortCut(), key, shift);
    if (key != Key || !(shift == Shift)) return false;
    root->SmartPopupButton()->Click();
    return true;
}

// ---------------------------------------------------------------- gestures

void TCustomRodoVuda::DoLongTap(const fmx::TPointF& P) {
    fmx::TPointF p = AbsoluteToLocal(P);
    RVData->AdjustFromClientCoordinates(p.X, p.Y);
    LongTapAt(p);
}

void TCustomRodoVuda::LongTapAt(const fmx::TPointF& P) {
    if (!RVData->SelectWordAt(P.X, P.Y, true)) return;
    if (TRodoVudaRVData* root = AbsRootData(this)) {
        root->CreateSelectionHandles(false);
        root->UpdateSelectionHandles(false, false);
    }
    FullInvalidate();
}

void TCustomRodoVuda::DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) {
    if (!RVData) return;
    TCustomRVData* absRoot = RVData->GetAbsoluteRootData();
    const bool pan = EventInfo.GestureID == fmx::igiPan;
    // A mouse selection is running: the pan is taken and ignored.
    if (pan && absRoot->State.Contains(rvstCaretFollowsMouse)) {
        Handled = true;
        return;
    }
    // A control that edits a sub-document (a cell editor) lets the enclosing viewer handle pans.
    if (!IsRootControl()) {
        if (!pan) return;
        for (fmx::TControl* p = Parent(); p; p = p->Parent())
            if (auto* outer = dynamic_cast<TCustomRodoVuda*>(p)) {
                const fmx::TGestureEventInfo copy = EventInfo;
                outer->DoGesture(copy, Handled);
                return;
            }
        return;
    }
    if (EventInfo.GestureID != fmx::igiLongTap) {
        TRVScroller::DoGesture(EventInfo, Handled);
        return;
    }
    if (EventInfo.Flags.Contains(fmx::gfBegin)) {
        DoLongTap(EventInfo.Location);
        absRoot->State.Include(rvstLongTap);
    }
    Handled = true;
}

// ---------------------------------------------------------------- the root document's button

void TRodoVudaRVData::SetSmartPopupButton(std::unique_ptr<TRVSmartPopupButton> Value) {
    FSmartPopupButton = std::move(Value);
}

void TRodoVudaRVData::FreeSmartPopupButton() { FSmartPopupButton.reset(); }

void TRodoVudaRVData::SetSmartPopupCoords() {
    TRVSmartPopupButton* button = FSmartPopupButton.get();
    if (!button || !button->RVData) return;
    if (TCustomRVData* absRoot = GetAbsoluteRootData(); absRoot && absRoot->State.Contains(rvstFormattingPart)) return;
    auto* data = dynamic_cast<TCustomRVFormattedData*>(button->RVData);
    if (!data) data = dynamic_cast<TCustomRVFormattedData*>(button->RVData->GetRVData());
    Integer drawItemNo = -1;
    if (data && data->DrawItems) data->Item2LastDrawItem(button->ItemNo, drawItemNo);
    // Item2LastDrawItem falls back on a neighbour for a hidden item: only the item's own counts.
    if (drawItemNo < 0 || data->DrawItems->Get(drawItemNo)->ItemNo != button->ItemNo) {
        FreeSmartPopupButton();
        return;
    }
    const TRVDrawLineInfo* di = data->DrawItems->Get(drawItemNo);
    fmx::TRectF r{di->Left, di->Top, di->Left + di->Width, di->Top + di->Height};
    data->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    const float w = button->Width(), h = button->Height();
    float x = 0, y = 0;
    switch (button->SmartPopupProperties() ? button->SmartPopupProperties()->Position() : rvsppBottomRight) {
        case rvsppTopLeft: x = r.Left - w; y = r.Top - h; break;
        case rvsppTopRight: x = r.Right; y = r.Top - h; break;
        case rvsppBottomRight: x = r.Right; y = r.Bottom; break;
        case rvsppBottomLeft: x = r.Left - w; y = r.Bottom; break;
    }
    TCustomRodoVuda* control = FRodoVuda;
    if (!control) return;
    x = std::max(0.f, std::min(x, std::max(control->AreaWidth(), control->ClientWidth()) - w));
    y = std::max(0.f, std::min(y, std::max(control->AreaHeight(), control->ClientHeight()) - h));
    const fmx::TPointF client = control->DocumentToClient({x, y});
    button->SetPosition(std::nearbyint(client.X + control->HScrollPos()), std::nearbyint(client.Y + control->VScrollPos()));
}

void TRodoVudaRVData::AdjustSpecialControlsCoords(TCustomRVFormattedData* RVData) {
    TRVSmartPopupButton* button = FSmartPopupButton.get();
    if (!button || !RVData || !button->RVData || button->RVData != RVData->GetSourceRVData()) return;
    TCustomRVData* data = button->RVData;
    if (button->ItemNo < 0 || button->ItemNo >= data->ItemCount() || data->GetItem(button->ItemNo) != button->Item)
        button->ItemNo = button->Item ? data->GetItemNo(button->Item) : -1;
    SetSmartPopupCoords();
}

void TRodoVudaRVData::RepaintSmartPopup() {
    if (FSmartPopupButton) FSmartPopupButton->RepaintControl(false);
}
