/*
 * Builds popup menus as trees of items, shows them through a replaceable service and clicks the
 * item chosen. A menu owns its top items and an item owns those of its submenu, while a plain back
 * pointer (FMenu or FParentItem) tells an item being freed which list to leave. TPopupMenu::Popup
 * gets a service from PopupMenuService, hands it the menu, and checks the answered pointer against
 * the tree before it calls Click. The installed service is one process-wide pointer that goes
 * before Qt's.
 */
#include "fmx/Menus.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>

#include "rtl/StringQt.h"

namespace fmx {

namespace {

// Qt's menu: one QMenu per showing, run modally; the chosen action names the item.
class TQtPopupMenuService : public IFMXPopupMenuService {
public:
    // The visible items of a list (a menu's or a submenu's) into Menu, submenus as QMenus.
    template <class TList>
    static void AddItems(QMenu& Menu, const TList& List, std::vector<std::pair<QAction*, TMenuItem*>>& Actions) {
        for (Integer i = 0; i < List.ItemsCount(); ++i) {
            TMenuItem* item = List.Items(i);
            // A hidden item is skipped together with its submenu, so nothing below it reaches
            // Actions.
            if (!item->Visible()) continue;
            if (item->Text() == u"-") {
                Menu.addSeparator();
                continue;
            }
            QAction* action = nullptr;
            if (item->ItemsCount() > 0) {
                QMenu* sub = Menu.addMenu(rtl::ToQString(item->Text()));
                AddItems(*sub, *item, Actions);
                action = sub->menuAction();
            } else {
                action = Menu.addAction(rtl::ToQString(item->Text()));
                // Only plain items are recorded; a submenu's own action is not, so Popup can't
                // answer an item that merely opens a submenu.
                Actions.emplace_back(action, item);
            }
            // For a submenu this is its menuAction, so disabling the item keeps the whole submenu
            // from opening.
            action->setEnabled(item->Enabled());
            if (item->FontStyle().Contains(fsBold)) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
            }
        }
    }
    TMenuItem* Popup(TPopupMenu* Menu, const TPointF& ScreenPoint) override {
        QMenu menu;
        std::vector<std::pair<QAction*, TMenuItem*>> actions;
        AddItems(menu, *Menu, actions);
        // Without a plain item nothing is shown, for instance when there are only separators, or a
        // submenu whose items are all hidden.
        if (actions.empty()) return nullptr;
        // exec blocks in its own event loop until the menu closes, and gives null when it is
        // dismissed, which matches no recorded action. The casts drop fractions: 10.9 becomes 10.
        QAction* chosen = menu.exec(QPoint(int(ScreenPoint.X), int(ScreenPoint.Y)));
        for (const auto& [action, item] : actions)
            if (action == chosen) return item;
        return nullptr;
    }
};

std::shared_ptr<IFMXPopupMenuService>& InstalledService() {
    // Answered by reference, so that SetPopupMenuService can move the old service out and a new
    // one in.
    static std::shared_ptr<IFMXPopupMenuService> service;
    return service;
}


// Whether Item is shown with every submenu that holds it.
bool ShownWithItsSubmenus(const TMenuItem* Item) {
    for (; Item; Item = Item->ParentItem())
        if (!Item->Visible()) return false;
    return true;
}

// Whether Wanted is among Items or their submenus.
bool HoldsItem(const std::vector<std::unique_ptr<TMenuItem>>& Items, const TMenuItem* Wanted);

}  // namespace

TMenuItem::~TMenuItem() {
    // The submenu's items go with the item; none of them looks for it on its way out.
    std::vector<std::unique_ptr<TMenuItem>> items = std::move(FItems);
    FItems.clear();
    for (auto& item : items) item->FParentItem = nullptr;
    items.clear();
    // An owner that is itself being destroyed has already nulled this pointer. Otherwise the item
    // must leave its owner's list here, or the owner would free it a second time.
    if (FMenu) FMenu->ForgetItem(this);
    if (FParentItem) FParentItem->ForgetItem(this);
}

TMenuItem* TMenuItem::AddItem(const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick) {
    return InsertItem(ItemsCount(), Text, StyleName, std::move(OnClick));
}

TMenuItem* TMenuItem::InsertItem(Integer Index, const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick) {
    auto item = std::make_unique<TMenuItem>();
    item->SetText(Text);
    item->SetStyleName(StyleName);
    item->OnClick = std::move(OnClick);
    item->FParentItem = this;
    // With 3 items, an Index of 9 becomes 3 and appends, and -1 becomes 0.
    Index = std::clamp(Index, 0, ItemsCount());
    return FItems.insert(FItems.begin() + Index, std::move(item))->get();
}

TMenuItem* TMenuItem::Items(Integer Index) const {
    if (Index < 0 || Index >= ItemsCount()) return nullptr;
    return FItems[size_t(Index)].get();
}

void TMenuItem::ForgetItem(TMenuItem* Item) {
    // The entry is released before it is erased because Item is already in its destructor; erasing
    // an owning entry would delete it again. An Item not in the list changes nothing.
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == Item) {
            (void)it->release();
            FItems.erase(it);
            return;
        }
}

namespace {

bool HoldsItem(const std::vector<std::unique_ptr<TMenuItem>>& Items, const TMenuItem* Wanted) {
    // Wanted is only compared by address, never dereferenced, so it may point to an item freed
    // while the menu was open.
    std::vector<const TMenuItem*> pending;
    for (const auto& item : Items) pending.push_back(item.get());
    while (!pending.empty()) {
        const TMenuItem* item = pending.back();
        pending.pop_back();
        if (item == Wanted) return true;
        for (Integer i = 0; i < item->ItemsCount(); ++i) pending.push_back(item->Items(i));
    }
    return false;
}

}  // namespace

void TMenuItem::Click() {
    if (FEnabled && OnClick) OnClick(this);
}

TPopupMenu::~TPopupMenu() {
    // The items go with the menu; none of them looks for the menu on its way out.
    std::vector<std::unique_ptr<TMenuItem>> items = std::move(FItems);
    FItems.clear();
    for (auto& item : items) item->FMenu = nullptr;
}

TMenuItem* TPopupMenu::AddItem(const String& Text, const String& StyleName, rtl::TNotifyEvent OnClick) {
    return InsertItem(ItemsCount(), Text, StyleName, std::move(OnClick));
}

TMenuItem* TPopupMenu::InsertItem(Integer Index, const String& Text, const String& StyleName,
    rtl::TNotifyEvent OnClick) {
    auto item = std::make_unique<TMenuItem>();
    item->SetText(Text);
    item->SetStyleName(StyleName);
    item->OnClick = std::move(OnClick);
    // FParentItem stays null for a top item, which is where ShownWithItsSubmenus ends its climb.
    item->FMenu = this;
    Index = std::clamp(Index, 0, ItemsCount());
    return FItems.insert(FItems.begin() + Index, std::move(item))->get();
}

void TPopupMenu::ForgetItem(TMenuItem* Item) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == Item) {
            (void)it->release();
            FItems.erase(it);
            return;
        }
}

TMenuItem* TPopupMenu::Items(Integer Index) const {
    if (Index < 0 || Index >= ItemsCount()) return nullptr;
    return FItems[size_t(Index)].get();
}

TMenuItem* TPopupMenu::FindItem(const String& StyleName) const {
    std::vector<TMenuItem*> pending;
    // Pushed last to first, so that the first item is popped first and its submenu is searched
    // before the next item. Among equal style names the first in display order wins.
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        TMenuItem* item = pending.back();
        pending.pop_back();
        if (item->StyleName() == StyleName) return item;
        for (Integer i = item->ItemsCount() - 1; i >= 0; --i) pending.push_back(item->Items(i));
    }
    return nullptr;
}

void TPopupMenu::Popup(float X, float Y) {
    // This copy keeps the service alive if another one is installed while the menu is open.
    std::shared_ptr<IFMXPopupMenuService> service = PopupMenuService();
    if (!service) return;
    // Handlers that run meanwhile may change or free items, so HoldsItem has to come first below:
    // the checks after it dereference chosen.
    TMenuItem* chosen = service->Popup(this, {X, Y});
    // The item is clicked after the menu closed, and only when it is still one of ours, shown
    // with its submenus, and no submenu itself.
    if (chosen && HoldsItem(FItems, chosen) && ShownWithItsSubmenus(chosen) && chosen->ItemsCount() == 0)
        chosen->Click();
}

std::shared_ptr<IFMXPopupMenuService> PopupMenuService() {
    if (InstalledService()) return InstalledService();
    // The cast gives null without an application object and for one that isn't a QApplication,
    // which QMenu needs.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        static std::shared_ptr<IFMXPopupMenuService> qt = std::make_shared<TQtPopupMenuService>();
        return qt;
    }
    return nullptr;
}

std::shared_ptr<IFMXPopupMenuService> SetPopupMenuService(std::shared_ptr<IFMXPopupMenuService> Service) {
    // The result is null when none was installed, even if Qt's was in use; passing it back in
    // restores the former state either way.
    std::shared_ptr<IFMXPopupMenuService> old = std::move(InstalledService());
    InstalledService() = std::move(Service);
    return old;
}

}  // namespace fmx
