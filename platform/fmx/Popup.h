// The framework's popup: a control shown on demand next to its placement target (below its
// bottom-left corner) until it is closed. The smart popup button of the document controls opens
// one when the application gave it one.
#pragma once

#include "fmx/Controls.h"

namespace fmx {

class TPopup : public TControl {
public:
    // Hidden until Popup.
    TPopup();
    ~TPopup() override;
    String ClassName() const override { return u"TPopup"; }

    // The control the popup opens next to (not owned; forgotten when it is freed).
    TControl* PlacementTarget() const { return FPlacementTarget; }
    void SetPlacementTarget(TControl* Value);
    bool IsOpen() const { return FIsOpen; }
    // Opens the popup: placed below its placement target's bottom-left corner (in its parent's
    // coordinates, when both have one), shown, then OnPopup.
    void Popup();
    // Hides an open popup, then OnClosePopup.
    void ClosePopup();
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

    rtl::TNotifyEvent OnPopup, OnClosePopup;

private:
    TControl* FPlacementTarget = nullptr;
    bool FIsOpen = false;
};

}  // namespace fmx
