#include "fmx/Popup.h"

namespace fmx {

TPopup::TPopup() { SetVisible(false); }

TPopup::~TPopup() { SetPlacementTarget(nullptr); }

void TPopup::SetPlacementTarget(TControl* Value) {
    if (Value == FPlacementTarget) return;
    if (FPlacementTarget) FPlacementTarget->RemoveFreeNotification(this);
    FPlacementTarget = Value;
    if (FPlacementTarget) FPlacementTarget->FreeNotification(this);
}

void TPopup::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
    TControl::Notification(AComponent, Operation);
    if (Operation == rtl::opRemove && AComponent && AComponent == FPlacementTarget) FPlacementTarget = nullptr;
}

void TPopup::Popup() {
    if (FPlacementTarget) {
        // The target's bottom-left corner, in the coordinates of the popup's parent (or of the
        // target's top-level control when the popup has no parent).
        const TPointF abs = FPlacementTarget->LocalToAbsolute({0, FPlacementTarget->Height()});
        const TPointF p = Parent() ? Parent()->AbsoluteToLocal(abs) : abs;
        SetPosition(p.X, p.Y);
    }
    FIsOpen = true;
    SetVisible(true);
    if (OnPopup) OnPopup(this);
}

void TPopup::ClosePopup() {
    if (!FIsOpen) return;
    FIsOpen = false;
    SetVisible(false);
    if (OnClosePopup) OnClosePopup(this);
}

}  // namespace fmx
