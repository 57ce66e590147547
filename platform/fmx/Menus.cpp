#include "fmx/Menus.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>

namespace fmx {

namespace {

QString ToQ(const String& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Qt's menu: one QMenu per showing, run modally; the chosen action names the item.
class TQtPopupMenuService : public IFMXPopupMenuService {
public:
    TMenuItem* Popup(TPopupMenu* Menu, const TPointF& ScreenPoint) override {
        QMenu menu;
        std::vector<std::pair<QAction*, TMenuItem*>> actions;
        for (Integer i = 0; i < Menu->ItemsCount(); ++i) {
            TMenuItem* item = Menu->Items(i);
            if (!item->Visible()) continue;
            if (item->Text() == u"-") {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(ToQ(item->Text()));
            action->setEnabled(item->Enabled());
            if (item->FontStyle().Contains(fsBold)) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
            }
            actions.emplace_back(action, item);
        }
        if (actions.empty()) return nullptr;
        QAction* chosen = menu.exec(QPoint(int(ScreenPoint.X), int(ScreenPoint.Y)));
        for (const auto& [action, item] : actions)
            if (action == chosen) return item;
        return nullptr;
    }
};

std::shared_ptr<IFMXPopupMenuService>& InstalledService() {
    static std::shared_ptr<IFMXPopupMenuService> service;
    return service;
}

}  // namespace

TMenuItem::~TMenuItem() {
    if (FMenu) FMenu->ForgetItem(this);
}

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
    for (const auto& item : FItems)
        if (item->StyleName() == StyleName) return item.get();
    return nullptr;
}

void TPopupMenu::Popup(float X, float Y) {
    std::shared_ptr<IFMXPopupMenuService> service = PopupMenuService();
    if (!service) return;
    TMenuItem* chosen = service->Popup(this, {X, Y});
    // The item is clicked after the menu closed, and only when it is still one of ours.
    for (const auto& item : FItems)
        if (item.get() == chosen && item->Visible()) {
            item->Click();
            break;
        }
}

std::shared_ptr<IFMXPopupMenuService> PopupMenuService() {
    if (InstalledService()) return InstalledService();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        static std::shared_ptr<IFMXPopupMenuService> qt = std::make_shared<TQtPopupMenuService>();
        return qt;
    }
    return nullptr;
}

std::shared_ptr<IFMXPopupMenuService> SetPopupMenuService(std::shared_ptr<IFMXPopupMenuService> Service) {
    std::shared_ptr<IFMXPopupMenuService> old = std::move(InstalledService());
    InstalledService() = std::move(Service);
    return old;
}

}  // namespace fmx
