// Submenus of the popup menu: items holding items, found by style name at any depth, shown
// through the service with their nesting, and clicked only while they and every submenu that
// holds them are visible; items freed by someone else leave their submenu.
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "fmx/Menus.h"
#include "rtl/SysUtils.h"

namespace {

// Chooses the item whose style name it was told, and records the visible structure it was shown.
class TSubmenuChooser : public fmx::IFMXPopupMenuService {
public:
    String Choose;
    std::string Shown;
    static void Dump(std::string& Out, fmx::TMenuItem* Item) {
        if (!Item->Visible()) return;
        Out += rtl::UTF8Encode(Item->Text());
        if (Item->ItemsCount() > 0) {
            Out += "[";
            for (Integer i = 0; i < Item->ItemsCount(); ++i) {
                if (i > 0) Out += ",";
                Dump(Out, Item->Items(i));
            }
            Out += "]";
        }
    }
    fmx::TMenuItem* Popup(fmx::TPopupMenu* Menu, const fmx::TPointF&) override {
        Shown.clear();
        for (Integer i = 0; i < Menu->ItemsCount(); ++i) {
            if (i > 0) Shown += ",";
            Dump(Shown, Menu->Items(i));
        }
        return Menu->FindItem(Choose);
    }
};

struct TSubmenuServiceInstall {
    std::shared_ptr<TSubmenuChooser> Service = std::make_shared<TSubmenuChooser>();
    std::shared_ptr<fmx::IFMXPopupMenuService> Old;
    TSubmenuServiceInstall() { Old = fmx::SetPopupMenuService(Service); }
    ~TSubmenuServiceInstall() { fmx::SetPopupMenuService(Old); }
};

}  // namespace

TEST(FmxSubmenus, NestingFindingAndClicks) {
    TSubmenuServiceInstall install;
    fmx::TPopupMenu menu;
    std::string clicked;
    auto click = [&](const char* Name) { return [&clicked, Name](rtl::TObject*) { clicked += Name; }; };
    menu.AddItem(u"Cut", u"cut", click("cut"));
    fmx::TMenuItem* spelling = menu.InsertItem(0, u"Spelling", u"spelling", click("spelling"));
    spelling->AddItem(u"Add", u"add", click("add"));
    spelling->InsertItem(0, u"word", u"suggestion", click("word"));
    fmx::TMenuItem* more = spelling->AddItem(u"More", u"more", nullptr);
    more->AddItem(u"Deep", u"deep", click("deep"));
    EXPECT_EQ(spelling->ItemsCount(), 3);
    EXPECT_EQ(spelling->Items(0)->ParentItem(), spelling);
    EXPECT_EQ(spelling->Items(5), nullptr);
    EXPECT_EQ(spelling->Menu(), &menu);
    EXPECT_EQ(spelling->Items(0)->Menu(), nullptr);
    ASSERT_NE(menu.FindItem(u"deep"), nullptr);
    EXPECT_EQ(menu.FindItem(u"deep")->ParentItem(), more);

    const struct {
        const char16_t* Choose;
        bool SpellingVisible;
        std::string Clicked;
    } cases[] = {
        {u"add", true, "add"},
        {u"deep", true, "deep"},
        {u"spelling", true, ""},  // a submenu's own item is never clicked
        {u"add", false, ""},      // nor one inside a hidden submenu
        {u"cut", false, "cut"},
    };
    for (const auto& c : cases) {
        clicked.clear();
        spelling->SetVisible(c.SpellingVisible);
        install.Service->Choose = c.Choose;
        menu.Popup(0, 0);
        EXPECT_EQ(clicked, c.Clicked) << rtl::UTF8Encode(c.Choose) << " " << c.SpellingVisible;
    }
    spelling->SetVisible(true);
    menu.Popup(0, 0);
    EXPECT_EQ(install.Service->Shown, "Spelling[word,Add,More[Deep]],Cut");

    // An item freed by someone else leaves its submenu; a freed submenu takes its items along.
    delete spelling->Items(0);
    EXPECT_EQ(spelling->ItemsCount(), 2);
    EXPECT_EQ(menu.FindItem(u"suggestion"), nullptr);
    delete more;
    EXPECT_EQ(spelling->ItemsCount(), 1);
    EXPECT_EQ(menu.FindItem(u"deep"), nullptr);
    delete spelling;
    EXPECT_EQ(menu.ItemsCount(), 1);
    EXPECT_EQ(menu.FindItem(u"add"), nullptr);
}
