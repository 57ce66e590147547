// The framework's popup menu: a list of items with a text, a style name, an enabled flag, a font
// style and a click handler, shown at a screen point; an item with the text "-" is a separator;
// an item that holds items of its own opens them as a submenu. Showing goes through the popup-menu service: Qt's menu
// inside a widget application, nothing elsewhere; tests put their own service in its place and
// choose an item themselves.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Controls.h"
#include "fmx/Font.h"

namespace fmx {

class TPopupMenu;

class TMenuItem : public rtl::TComponent {
public:
    TMenuItem() = default;
    // An item freed by someone else than its menu leaves the menu first.
    ~TMenuItem() override;
    String ClassName() const override { return u"TMenuItem"; }
    const String& Text() const { return FText; }
    void SetText(const String& Value) { FText = Value; }
    // The name the item is found by in a style (for instance "copy").
    const String& StyleName() const { return FStyleName; }
    void SetStyleName(const String& Value) { FStyleName = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // The style of the item's text (bold for the suggestions of a spelling menu).
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }
    // The menu that holds the item (null once it left it, and for an item of a submenu).
    TPopupMenu* Menu() const { return FMenu; }
    // The item whose submenu holds this one (null for an item of the menu itself).
    TMenuItem* ParentItem() const { return FParentItem; }
    // The items of this item's submenu, owned, in order (none: a plain item).
    TMenuItem* AddItem(const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick);
    // A new submenu item at Index (kept within 0 .. ItemsCount); the items from there on move down.
    TMenuItem* InsertItem(Integer Index, const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick);
    Integer ItemsCount() const { return static_cast<Integer>(FItems.size()); }
    // Null outside 0 .. ItemsCount - 1.
    TMenuItem* Items(Integer Index) const;
    rtl::TNotifyEvent OnClick;
    // Raises OnClick when the item is enabled.
    void Click();

private:
    friend class TPopupMenu;
    void ForgetItem(TMenuItem* Item);
    String FText, FStyleName;
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    TMenuItem* FParentItem = nullptr;
    bool FEnabled = true;
    bool FVisible = true;
    TFontStyles FFontStyle;
    TPopupMenu* FMenu = nullptr;
};

class TPopupMenu : public rtl::TComponent {
public:
    TPopupMenu() = default;
    ~TPopupMenu() override;
    String ClassName() const override { return u"TPopupMenu"; }

    // The items, owned, in the order they were added.
    TMenuItem* AddItem(const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick);
    // A new item at Index (kept within 0 .. ItemsCount); the items from there on move down.
    TMenuItem* InsertItem(Integer Index, const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick);
    Integer ItemsCount() const { return static_cast<Integer>(FItems.size()); }
    // Null outside 0 .. ItemsCount - 1.
    TMenuItem* Items(Integer Index) const;
    // The item whose StyleName is Name, submenus included (depth first); null when none.
    TMenuItem* FindItem(const String& StyleName) const;

    // The control the menu belongs to while it is shown (not owned).
    TControl* Parent() const { return FParent; }
    void SetParent(TControl* Value) { FParent = Value; }
    // The component the menu was last shown for (not owned).
    rtl::TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(rtl::TComponent* Value) { FPopupComponent = Value; }
    // Shows the menu with its top-left corner at the screen point (X, Y) through the service;
    // nothing without one. The chosen item is clicked after the menu closed.
    void Popup(float X, float Y);

private:
    friend class TMenuItem;
    // Takes Item out of the list without freeing it (the item is being freed).
    void ForgetItem(TMenuItem* Item);
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    TControl* FParent = nullptr;
    rtl::TComponent* FPopupComponent = nullptr;
};

class IFMXPopupMenuService {
public:
    virtual ~IFMXPopupMenuService() = default;
    // Shows Menu at the screen point and answers the item chosen (null: none; a disabled or
    // hidden item, or one in a hidden submenu, is never chosen; a submenu's own item neither).
    virtual TMenuItem* Popup(TPopupMenu* Menu, const TPointF& ScreenPoint) = 0;
};

// The service in place: one set with SetPopupMenuService, else Qt's inside a widget
// application, else null.
std::shared_ptr<IFMXPopupMenuService> PopupMenuService();
// Puts Service in place (null: the platform's again); answers the one set before.
std::shared_ptr<IFMXPopupMenuService> SetPopupMenuService(std::shared_ptr<IFMXPopupMenuService> Service);

}  // namespace fmx
