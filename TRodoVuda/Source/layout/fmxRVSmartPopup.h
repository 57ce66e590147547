// The smart popup button: a small control that a viewer or editor shows next to the current item
// (beside a table or a picture, for instance) to offer a drop-down menu, a popup or a dialog for
// that item, and the settings object that describes its look and what a click does.
//
// The control creates the button when it is shown (TCustomRodoVuda::ShowSmartPopup), its root
// document owns and places it (TRodoVudaRVData::SetSmartPopupCoords) and frees it when it is
// hidden, when the document is cleared, or when its item has no draw item any more. A click is
// posted to the button itself (message 1124), so that the menu opens, or OnSmartPopupClick is
// raised, after the mouse handling has finished.
#pragma once

#include "fmx/Controls.h"
#include "fmx/ImageList.h"
#include "fmx/Menus.h"
#include "fmx/Popup.h"
#include "foundation/fmxRVMessages.h"
#include "foundation/fmxRVTypes.h"

class TCustomRodoVuda;
class TCustomRVData;
class TCustomRVItemInfo;
class TRVSmartPopupButton;

// What the button offers: a drop-down (an arrow while hot), a dialog (three dots while hot), or
// nothing drawn beside the image.
enum TRVSmartPopupType : Byte { rvsptDropDown, rvsptShowDialog, rvsptSimple };
// The corner of the item's box the button is placed at.
enum TRVSmartPopupPosition : Byte { rvsppTopLeft, rvsppTopRight, rvsppBottomRight, rvsppBottomLeft };

// A key with its modifiers in one number: the virtual key code in the low byte, and the
// modifier bits below.
using TShortCut = Word;
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// Splits a shortcut into its key code and shift state (Shift, Ctrl and Alt only).
void RVShortCutToKey(TShortCut ShortCut, Word& Key, fmx::TShiftState& Shift);

// The message the button posts to itself for a click.
inline constexpr Cardinal RVMSG_SMARTPOPUPCLICK = 1124;

class TRVSmartPopupProperties : public rtl::TPersistent {
public:
    explicit TRVSmartPopupProperties(TCustomRodoVuda* AOwnerRodoVuda = nullptr) : FOwnerRodoVuda(AOwnerRodoVuda) {}
    // A button still using these settings forgets them.
    ~TRVSmartPopupProperties() override;
    String ClassName() const override { return u"TRVSmartPopupProperties"; }
    // From other settings: ImageList, ImageIndex, the four colours, ShortCut, ButtonType, Hint,
    // Menu and Position (not Popup, not the button); anything else as inherited.
    void Assign(const rtl::TPersistent* Source) override;

    // The writers of the image and the colours store a changed value and repaint the button.
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    // Not owned.
    fmx::TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(fmx::TCustomImageList* Value);
    // The face colour (opaque white).
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor Value);
    // The frame colour while hot (opaque black).
    TRVColor HoverLineColor() const { return FHoverLineColor; }
    void SetHoverLineColor(TRVColor Value);
    // The frame colour (0xFF0078FF).
    TRVColor LineColor() const { return FLineColor; }
    void SetLineColor(TRVColor Value);
    // The face colour while hot (0xFFFFFFE0).
    TRVColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TRVColor Value);
    // Shown under the button by a click when no Popup is set (not owned).
    fmx::TPopupMenu* Menu() const { return FMenu; }
    void SetMenu(fmx::TPopupMenu* Value) { FMenu = Value; }
    // Opened by a click with the button as its placement target (not owned).
    fmx::TPopup* Popup() const { return FPopup; }
    void SetPopup(fmx::TPopup* Value) { FPopup = Value; }
    // Also set as the button's hint; stored only when not empty.
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    bool IsHintStored() const { return !FHint.empty(); }
    // The key that clicks a shown button (Ctrl+Shift+Down).
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    TRVSmartPopupType ButtonType() const { return FButtonType; }
    void SetButtonType(TRVSmartPopupType Value) { FButtonType = Value; }
    TRVSmartPopupPosition Position() const { return FPosition; }
    void SetPosition(TRVSmartPopupPosition Value) { FPosition = Value; }
    // The button using these settings (not owned; null when none).
    TRVSmartPopupButton* Button() const { return FButton; }
    TCustomRodoVuda* OwnerRodoVuda() const { return FOwnerRodoVuda; }
    // Always false; writing it has no effect.
    bool IsMenuPopupOpen() const { return false; }
    void SetIsMenuPopupOpen(bool Value) { (void)Value; }
    // With a button: keeps it hot (Hot) or lets it go, through its mouse-enter or mouse-leave
    // behaviour.
    void SetButtonState(bool Hot);

private:
    friend class TRVSmartPopupButton;
    void RepaintButton();

    Integer FImageIndex = 0;
    fmx::TCustomImageList* FImageList = nullptr;
    TRVColor FColor = 0xFFFFFFFFu;
    TRVColor FHoverLineColor = 0xFF000000u;
    TRVColor FLineColor = 0xFF0078FFu;
    TRVColor FHoverColor = 0xFFFFFFE0u;
    fmx::TPopupMenu* FMenu = nullptr;
    fmx::TPopup* FPopup = nullptr;
    String FHint;
    TShortCut FShortCut = 24616;
    TRVSmartPopupType FButtonType = rvsptDropDown;
    TRVSmartPopupButton* FButton = nullptr;
    TRVSmartPopupPosition FPosition = rvsppBottomRight;
    TCustomRodoVuda* FOwnerRodoVuda;
};

class TRVSmartPopupButton : public fmx::TControl {
public:
    // Registers the handler of message 1124 with the message queue.
    explicit TRVSmartPopupButton(TCustomRodoVuda* AOwner);
    // The settings' popup loses this button as its placement target, the handler is removed
    // from the queue, and the settings forget the button.
    ~TRVSmartPopupButton() override;
    String ClassName() const override { return u"TRVSmartPopupButton"; }

    TCustomRodoVuda* Owner() const { return FOwner; }
    // Links settings and button both ways, sets the hint and sizes the button: 20 x 20 without
    // an image list; with one, the list's best size for ImageIndex (index 0 when out of range)
    // within the current height, or 16 x 16 when the list cannot tell, plus 4 each way.
    TRVSmartPopupProperties* SmartPopupProperties() const { return FSmartPopupProperties; }
    void SetSmartPopupProperties(TRVSmartPopupProperties* Value);
    bool Hot() const { return FHot; }
    bool AlwaysHot() const { return FAlwaysHot; }
    void RepaintControl(bool OnlyInvalidate);

    // Posts message 1124 to the button: what a click does runs after the mouse handling.
    void Click() override;
    // Hot: 10 wider (room for the arrow or dots) unless Simple.
    void DoMouseEnter() override;
    // Unless held hot: back to the normal width and look.
    void DoMouseLeave() override;
    // The face and frame, the image, and the arrow or dots while hot.
    void Paint() override;

    // The item the button belongs to: set by the editor, looked up again by the root document
    // when items move.
    TCustomRVItemInfo* Item = nullptr;
    TCustomRVData* RVData = nullptr;
    Integer ItemNo = -1;

protected:
    // The handler of message 1124: opens the settings' popup, else shows their menu under the
    // button (held hot meanwhile), else raises the root control's OnSmartPopupClick.
    virtual void WMShowPopup(TRVMessage& Message);

private:
    friend class TRVSmartPopupProperties;
    bool FHot = false;
    bool FAlwaysHot = false;
    TRVSmartPopupProperties* FSmartPopupProperties = nullptr;
    TCustomRodoVuda* FOwner;
};
