// The smart popup button and its settings.
#include "layout/fmxRVSmartPopup.h"

#include <algorithm>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

// The low byte is the key code. Shift is emptied first, so modifiers the caller had in it do not
// survive, and then each bit that is set adds its member. The default 24616 is 0x6028: key 0x28,
// with 0x2000 giving ssShift and 0x4000 giving ssCtrl.
void RVShortCutToKey(TShortCut ShortCut, Word& Key, fmx::TShiftState& Shift) {
    Key = Word(ShortCut & 0xFF);
    Shift = {};
    if (ShortCut & scShift) Shift.Include(fmx::ssShift);
    if (ShortCut & scCtrl) Shift.Include(fmx::ssCtrl);
    if (ShortCut & scAlt) Shift.Include(fmx::ssAlt);
}

// ---------------------------------------------------------------- TRVSmartPopupProperties

TRVSmartPopupProperties::~TRVSmartPopupProperties() {
    // The button tests its settings pointer for null when it paints and when a click arrives, so
    // clearing it here is enough to make it inert.
    if (FButton) FButton->FSmartPopupProperties = nullptr;
}

// The image, the colours and the hint go through their setters so that a linked button is
// repainted or gets the new hint; the other fields are only stored. The image list and the menu
// are shared by pointer, as neither is owned.
void TRVSmartPopupProperties::Assign(const rtl::TPersistent* Source) {
    const auto* src = dynamic_cast<const TRVSmartPopupProperties*>(Source);
    if (!src) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    SetImageList(src->FImageList);
    SetImageIndex(src->FImageIndex);
    SetColor(src->FColor);
    SetHoverColor(src->FHoverColor);
    SetLineColor(src->FLineColor);
    SetHoverLineColor(src->FHoverLineColor);
    FShortCut = src->FShortCut;
    FButtonType = src->FButtonType;
    SetHint(src->FHint);
    FMenu = src->FMenu;
    FPosition = src->FPosition;
}

// Without a linked button nothing happens, so the setters can be used before a button exists.
void TRVSmartPopupProperties::RepaintButton() {
    if (FButton) FButton->RepaintControl(false);
}

void TRVSmartPopupProperties::SetImageIndex(Integer Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetImageList(fmx::TCustomImageList* Value) {
    if (Value == FImageList) return;
    FImageList = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetColor(TRVColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetHoverLineColor(TRVColor Value) {
    if (Value == FHoverLineColor) return;
    FHoverLineColor = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetLineColor(TRVColor Value) {
    if (Value == FLineColor) return;
    FLineColor = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetHoverColor(TRVColor Value) {
    if (Value == FHoverColor) return;
    FHoverColor = Value;
    RepaintButton();
}

void TRVSmartPopupProperties::SetHint(const String& Value) {
    FHint = Value;
    if (FButton) FButton->SetHint(Value);
}

void TRVSmartPopupProperties::SetButtonState(bool Hot) {
    if (!FButton) return;
    // The flag has to change before the handlers run: DoMouseLeave returns at once while it is
    // set, so releasing the button with the old value would leave it hot and wide.
    FButton->FAlwaysHot = Hot;
    if (Hot)
        FButton->DoMouseEnter();
    else
        FButton->DoMouseLeave();
}

// ---------------------------------------------------------------- TRVSmartPopupButton

TRVSmartPopupButton::TRVSmartPopupButton(TCustomRodoVuda* AOwner) : FOwner(AOwner) {
    // Without the ability to take focus, the button leaves it where it was when clicked.
    SetCanFocus(false);
    SetStored(false);
    if (TRVMessagingSystem* queue = RVMessagingSystem())
        queue->RegisterMessageHandler(this, RVMSG_SMARTPOPUPCLICK, [this](TRVMessage& M) { WMShowPopup(M); });
    // The framework's glow effect around the button has no counterpart on this platform.
}

// The popup and the queue's handler both hold this button's address, so both let go of it here.
// The popup is changed only while it still points at this button, because another control may have
// become its target since.
TRVSmartPopupButton::~TRVSmartPopupButton() {
    MarkDestroying();
    if (FSmartPopupProperties) {
        if (fmx::TPopup* popup = FSmartPopupProperties->Popup(); popup && popup->PlacementTarget() == this)
            popup->SetPlacementTarget(nullptr);
    }
    if (TRVMessagingSystem* queue = RVMessagingSystem()) queue->UnRegister(this);
    if (FSmartPopupProperties) FSmartPopupProperties->FButton = nullptr;
}

// Keeps the link one to one: the old settings drop this button, the former button of the new
// settings drops them, and only then are the two joined. Null just unlinks, leaving the hint and
// the size as they were.
void TRVSmartPopupButton::SetSmartPopupProperties(TRVSmartPopupProperties* Value) {
    if (FSmartPopupProperties && FSmartPopupProperties != Value && FSmartPopupProperties->FButton == this)
        FSmartPopupProperties->FButton = nullptr;
    FSmartPopupProperties = Value;
    if (!Value) return;
    // Settings serve one button at a time: the one that used them before lets them go.
    if (Value->FButton && Value->FButton != this) Value->FButton->FSmartPopupProperties = nullptr;
    Value->FButton = this;
    SetHint(Value->Hint());
    TRVCoord w = 20, h = 20;
    if (fmx::TCustomImageList* list = Value->ImageList()) {
        Integer index = Value->ImageIndex();
        if (index < 0 || index >= list->Count()) index = 0;
        // The current height is the box offered to BestSize, at least 1 so that a button without a
        // height still asks for a real size. A best size of 16 x 16 becomes 20 x 20 with the
        // margin.
        const Integer box = std::max<Integer>(1, Integer(Height()));
        Integer bw = box, bh = box;
        if (!list->BestSize(index, bw, bh)) bw = bh = 16;
        w = TRVCoord(bw + 4);
        h = TRVCoord(bh + 4);
    }
    SetBounds(Left(), Top(), RVPixel96ToControl(this, w), RVPixel96ToControl(this, h));
}

void TRVSmartPopupButton::RepaintControl(bool OnlyInvalidate) {
    (void)OnlyInvalidate;
    Repaint();
}

void TRVSmartPopupButton::Click() { RVPostMessage(this, RVMSG_SMARTPOPUPCLICK, 0, 0, false); }

void TRVSmartPopupButton::DoMouseEnter() {
    const bool simple = FSmartPopupProperties && FSmartPopupProperties->ButtonType() == rvsptSimple;
    // FHot guards the width: a second enter, such as SetButtonState(true) on a button already
    // under the mouse, must not widen it again. At 96 pixels per inch a width of 20 becomes 30.
    if (!FHot && !simple) SetWidth(Width() + RVPixel96ToControl(this, 10));
    FHot = true;
    RepaintControl(false);
}

void TRVSmartPopupButton::DoMouseLeave() {
    if (FAlwaysHot) return;
    const bool simple = FSmartPopupProperties && FSmartPopupProperties->ButtonType() == rvsptSimple;
    // Mirrors DoMouseEnter: the extra width is taken back only from a hot button, so repeated
    // leaves do not shrink it.
    if (FHot && !simple) SetWidth(Width() - RVPixel96ToControl(this, 10));
    FHot = false;
    RepaintControl(false);
    TControl::DoMouseLeave();
}

void TRVSmartPopupButton::WMShowPopup(TRVMessage& Message) {
    (void)Message;
    TRVSmartPopupProperties* props = FSmartPopupProperties;
    // The click was posted, so the settings may have been unlinked before it arrives.
    if (!props) return;
    if (fmx::TPopup* popup = props->Popup()) {
        // No virtual keyboard exists on this platform to be hidden first.
        popup->SetPlacementTarget(this);
        popup->Popup();
        return;
    }
    if (fmx::TPopupMenu* menu = props->Menu()) {
        const fmx::TPointF p = LocalToScreen({0, Height()});
        props->SetButtonState(true);
        // The hot look is released when the menu returns, also when an item's handler raised.
        struct TRelease {
            TRVSmartPopupButton* Button;
            ~TRelease() {
                // The settings are read again from the button, not taken from props, since a menu
                // item's handler may have replaced or removed them.
                if (Button->FSmartPopupProperties) Button->FSmartPopupProperties->SetButtonState(false);
            }
        } release{this};
        menu->Popup(p.X, p.Y);
        return;
    }
    // The control of the document root the button belongs to raises the event.
    TCustomRodoVuda* root = FOwner;
    // A button without its own RVData uses the owner's document. From a nested document the climb
    // leads to the control of the absolute root; if a step finds nothing, the owner itself raises
    // the event.
    TCustomRVData* data = RVData ? RVData : (FOwner ? static_cast<TCustomRVData*>(FOwner->RVData.get()) : nullptr);
    if (data)
        if (TCustomRVData* abs = data->GetAbsoluteRootData())
            if (auto* c = dynamic_cast<TCustomRodoVuda*>(abs->GetParentControl())) root = c;
    if (root && root->OnSmartPopupClick) root->OnSmartPopupClick(root, this);
}

void TRVSmartPopupButton::Paint() {
    fmx::TCanvas* canvas = Canvas();
    if (!canvas || !FSmartPopupProperties) return;
    const TRVSmartPopupProperties& p = *FSmartPopupProperties;
    // The drawing interface of the owner's style sheet, else the platform's own.
    std::unique_ptr<TRVGraphicInterface> own;
    TRVGraphicInterface* gi = FOwner && FOwner->Style() ? FOwner->Style()->GraphicInterface() : nullptr;
    if (!gi) {
        own = TRVStyle::CreateSystemGraphicInterface();
        gi = own.get();
    }
    if (!gi) return;
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(canvas, true);
    if (!rv) return;
    // Locals go in reverse order: first this scope, then the canvas rv, and last the interface in
    // own, which the other two still use.
    TRVDrawingScope done{gi, rv, true};

    const TRVCoord w = Width(), h = Height();
    gi->SetPen(rv.get(), FHot ? p.HoverLineColor() : p.LineColor(), 1, rvpsSolid);
    gi->SetBrush(rv.get(), FHot ? p.HoverColor() : p.Color(), 255);
    gi->Rectangle(rv.get(), 0, 0, w, h);
    // The image fills a square of the button's height at the left, so the width added while hot
    // stays free for the arrow or the dots.
    if (fmx::TCustomImageList* list = p.ImageList())
        if (p.ImageIndex() >= 0 && p.ImageIndex() < list->Count())
            list->Draw(canvas, fmx::TRectF{0, 0, h, h}, p.ImageIndex(), 1);
    if (!FHot) return;
    auto px = [this](TRVCoord V) { return RVPixel96ToControl(this, V); };
    switch (p.ButtonType()) {
        case rvsptDropDown: {
            // A down-pointing chevron: two strokes meeting below the middle.
            gi->SetPen(rv.get(), p.LineColor(), 1, rvpsSolid);
            // For a 30 x 20 button at 96 pixels per inch the tip is at (23, 12) and the arms end
            // at (20, 9) and (26, 9).
            const TRVCoord tipX = w - px(7), tipY = h / 2 + px(2), armY = h / 2 - px(1);
            gi->MoveTo(rv.get(), tipX, tipY);
            gi->LineTo(rv.get(), w - px(10), armY);
            gi->MoveTo(rv.get(), tipX, tipY);
            gi->LineTo(rv.get(), w - px(4), armY);
            break;
        }
        case rvsptShowDialog: {
            // Three dots of 2 x 2.
            gi->SetPen(rv.get(), p.LineColor(), 1, rvpsClear);
            gi->SetBrush(rv.get(), p.LineColor(), 255);
            const TRVCoord cy = h / 2 + px(2), r = px(1);
            for (TRVCoord d : {TRVCoord(10), TRVCoord(7), TRVCoord(4)}) {
                const TRVCoord cx = w - px(d);
                gi->Ellipse(rv.get(), cx - r, cy - r, cx + r, cy + r);
            }
            break;
        }
        case rvsptSimple: break;
    }
}
