// The editor's root properties and events, and the keyboard predicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/fmxRVEditRootProps.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

using fmx::TShiftState;

// ---------------------------------------------------------------- root properties

TEST(EditRootProperties, Defaults) {
    // No owner is passed here. TextServiceFactory is a static of the class, so a factory left set
    // by another test would reach this one too; the test that sets it therefore resets it to
    // nullptr.
    TRVEditRootProperties p;
    EXPECT_EQ(p.AltCode, 0);
    EXPECT_EQ(p.DefaultCaretColor, 0xFF000000u);
    EXPECT_EQ(p.TextService, nullptr);
    EXPECT_EQ(p.KeyboardType, vktDefault);
    EXPECT_EQ(p.SpellMenuItems(), nullptr);
    // The three checks below run after this call, so they hold for the state it leaves: the text
    // is stored, the item number is -1, meaning no item, and the ignore-duplicate flag is on.
    p.SetTextServiceLastText(u"ka");
    EXPECT_EQ(p.TextServiceItemNo, -1);
    EXPECT_EQ(p.TextServiceLastText, u"ka");
    EXPECT_TRUE(p.TextServiceIgnoreDuplicate);
}

// A stand-in for the platform's text-input service.
class TFakeTextService : public rtl::TObject {
public:
    // AFreed is borrowed, not owned: the destructor writes through it, so the counter must outlive
    // the service.
    TFakeTextService(rtl::TObject* AOwner, bool AMultiLine, Integer* AFreed)
        : Owner(AOwner), MultiLine(AMultiLine), Freed(AFreed) {}
    // Counting in the destructor lets a test see that the properties object frees its service, and
    // frees it just once.
    ~TFakeTextService() override { ++*Freed; }
    rtl::TObject* Owner;
    bool MultiLine;
    Integer* Freed;
};

TEST(EditRootProperties, TheTextServiceIsMadeWhenThePlatformOffersOne) {
    Integer freed = 0;
    rtl::TObject owner;
    // The factory is static and the lambda refers to the local counter, so it must not stay set
    // after this test returns. The last line of the test clears it.
    TRVEditRootProperties::TextServiceFactory = [&](rtl::TObject* Owner, bool MultiLine) {
        return std::make_unique<TFakeTextService>(Owner, MultiLine, &freed);
    };
    {
        // The inner block ends the life of p before the counter is read. The owner passed here
        // must reach the factory unchanged, which the pointer comparison below checks.
        TRVEditRootProperties p(&owner);
        auto* s = dynamic_cast<TFakeTextService*>(p.TextService.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Owner, &owner);
        EXPECT_TRUE(s->MultiLine);
    }
    EXPECT_EQ(freed, 1);
    TRVEditRootProperties::TextServiceFactory = nullptr;
}

// A menu item that takes itself out of the spelling list when it is destroyed.
class TMenuItem : public rtl::TObject {
public:
    TMenuItem(TRVEditRootProperties* AProps, std::vector<TMenuItem*>* ADestroyed)
        : Props(AProps), Destroyed(ADestroyed) {}
    // The item reports its own destruction first and then calls back into the properties. When
    // ClearSpellMenuItems is what deletes the item, that callback arrives in the middle of the
    // clearing, which is the reentrant case under test.
    ~TMenuItem() override {
        Destroyed->push_back(this);
        Props->RemoveSpellMenuItemWithoutFreeing(this);
    }
    TRVEditRootProperties* Props;
    std::vector<TMenuItem*>* Destroyed;
};

TEST(EditRootProperties, SpellMenuItems) {
    // Declared before p, so it is destroyed after p. The item left at the end of the test is freed
    // by p's destructor and still writes to this vector.
    std::vector<TMenuItem*> destroyed;
    TRVEditRootProperties p;
    auto* a = new TMenuItem(&p, &destroyed);
    auto* b = new TMenuItem(&p, &destroyed);
    p.RemoveSpellMenuItemWithoutFreeing(a);  // no list yet: nothing
    p.AddSpellMenuItem(a);
    p.AddSpellMenuItem(b);
    ASSERT_NE(p.SpellMenuItems(), nullptr);
    EXPECT_EQ(p.SpellMenuItems()->Count(), 2);
    // A destroyed item leaves the list; the emptied list goes.
    delete a;
    EXPECT_EQ(p.SpellMenuItems()->Count(), 1);
    delete b;
    EXPECT_EQ(p.SpellMenuItems(), nullptr);
    // Clearing frees the items; their own removal calls do not touch the list being freed.
    destroyed.clear();
    auto* c = new TMenuItem(&p, &destroyed);
    auto* d = new TMenuItem(&p, &destroyed);
    p.AddSpellMenuItem(c);
    p.AddSpellMenuItem(d);
    p.ClearSpellMenuItems();
    // Items are freed in the order they were added. Only the addresses are compared; both objects
    // are already gone, so the pointers must not be dereferenced.
    EXPECT_EQ(destroyed, (std::vector<TMenuItem*>{c, d}));
    EXPECT_EQ(p.SpellMenuItems(), nullptr);
    // The flag covers just the time of the clearing. If it stayed on, later removals by destroyed
    // items would go on being ignored.
    EXPECT_FALSE(p.ClearingSpellMenuItems());
    // The destructor clears what is left.
    destroyed.clear();
    p.AddSpellMenuItem(new TMenuItem(&p, &destroyed));
}

// ---------------------------------------------------------------- root events

TEST(EditRootEvents, HandlerListsLiveWhileTheyHoldHandlers) {
    TRVEditRootEvents ev;
    // The two components identify the registrations: a handler is later removed by passing the
    // same component and the same list.
    rtl::TComponent c1, c2;
    rtl::TObject sender;
    std::vector<std::string> log;
    ev.ExecuteCaretMove(&sender);  // no list: nothing
    EXPECT_EQ(ev.CaretMoveHandlers, nullptr);
    // The list is still null here. Registration takes the list variable itself, creates the list
    // for the first handler and adds to it for the second. This handler logs "1" only if the
    // sender arrives unchanged.
    TCustomRVDataEvents::RegisterEventHandler(&c1, [&](rtl::TObject* S) { log.push_back(S == &sender ? "1" : "?"); },
        ev.CaretMoveHandlers);
    TCustomRVDataEvents::RegisterEventHandler(&c2, [&](rtl::TObject*) { log.push_back("2"); }, ev.CaretMoveHandlers);
    TCustomRVDataEvents::RegisterEventHandler(&c1, [&](rtl::TObject*) { log.push_back("c"); }, ev.ChangeHandlers);
    TCustomRVDataEvents::RegisterEventHandler(&c2, [&](rtl::TObject*) { log.push_back("p"); },
        ev.CurParaStyleChangeHandlers);
    TCustomRVDataEvents::RegisterEventHandler(&c2, [&](rtl::TObject*) { log.push_back("t"); },
        ev.CurTextStyleChangeHandlers);
    ev.ExecuteCaretMove(&sender);
    ev.ExecuteChange(&sender);
    ev.ExecuteCurParaStyleChange(&sender);
    ev.ExecuteCurTextStyleChange(&sender);
    // The caret list got c1 and then c2, so it runs as "2", "1". The other lists hold one handler
    // each, so "c", "p", "t" simply follow the order of the Execute calls.
    EXPECT_EQ(log, (std::vector<std::string>{"2", "1", "c", "p", "t"}));  // newest first
    TCustomRVDataEvents::UnregisterEventHandler(&c2, ev.CaretMoveHandlers);
    // c1 is still registered, so the list must survive the first removal; removing the last
    // handler frees it and sets the variable back to null.
    ASSERT_NE(ev.CaretMoveHandlers, nullptr);
    TCustomRVDataEvents::UnregisterEventHandler(&c1, ev.CaretMoveHandlers);
    EXPECT_EQ(ev.CaretMoveHandlers, nullptr);
}

// Locks are counted: two locks and one unlock leave one lock in force, and only the second unlock
// allows caret events again.
TEST(EditRootEvents, CaretMoveLockNests) {
    TRVEditRootEvents ev;
    EXPECT_FALSE(ev.IsCaretMoveLocked());
    ev.LockOnCaretMove();
    ev.LockOnCaretMove();
    ev.UnlockOnCaretMove();
    EXPECT_TRUE(ev.IsCaretMoveLocked());
    ev.UnlockOnCaretMove();
    EXPECT_FALSE(ev.IsCaretMoveLocked());
}

// ---------------------------------------------------------------- keyboard predicates

enum Pred { Copy, Cut, Paste, Undo, Redo, UpDown };

// One key press and the predicates that must accept it. An empty True list means that all six must
// reject it.
struct KeyCase {
    const char* Name;
    TShiftState Shift;
    Word Key;
    std::vector<Pred> True;  // every other predicate is false
};

TEST(KeyboardHelpers, ShortcutTable) {
    using namespace fmx;
    // Mouse-button and double-click flags must not affect the result, while an extra Shift, Alt or
    // Ctrl does. Ctrl+C with the left button is still a copy, but Ctrl+Alt+C is nothing. The
    // up/down predicate tolerates Shift, rejects Ctrl and Alt, and also accepts the Shift key
    // itself.
    const KeyCase cases[] = {
        {"Ctrl+C", {ssCtrl}, 'C', {Copy}},
        {"Ctrl+C with a mouse button", {ssCtrl, ssLeft}, 'C', {Copy}},
        {"Ctrl+Alt+C", {ssCtrl, ssAlt}, 'C', {}},
        {"Ctrl+Shift+C", {ssCtrl, ssShift}, 'C', {}},
        {"Ctrl+Insert", {ssCtrl}, vkInsert, {Copy}},
        {"Ctrl+X", {ssCtrl}, 'X', {Cut}},
        {"Shift+Delete", {ssShift}, vkDelete, {Cut}},
        {"Delete", {}, vkDelete, {}},
        {"Ctrl+V", {ssCtrl, ssDouble}, 'V', {Paste}},
        {"Shift+Insert", {ssShift}, vkInsert, {Paste}},
        {"Ctrl+Z", {ssCtrl}, 'Z', {Undo}},
        {"Alt+Backspace", {ssAlt}, vkBack, {Undo}},
        {"Shift+Ctrl+Z", {ssShift, ssCtrl}, 'Z', {Redo}},
        {"Alt+Shift+Backspace", {ssAlt, ssShift}, vkBack, {Redo}},
        {"Ctrl+Alt+Z", {ssCtrl, ssAlt}, 'Z', {}},
        {"Z", {}, 'Z', {}},
        {"Shift+Up", {ssShift}, vkUp, {UpDown}},
        {"Up with a mouse button", {ssRight}, vkUp, {UpDown}},
        {"Down", {}, vkDown, {UpDown}},
        {"Ctrl+Down", {ssCtrl}, vkDown, {}},
        {"Alt+Page Up", {ssAlt}, vkPrior, {}},
        {"Page Up", {}, vkPrior, {UpDown}},
        {"Page Down", {ssShift}, vkNext, {UpDown}},
        {"Shift key", {ssShift}, vkShift, {UpDown}},
        {"Left", {}, vkLeft, {}},
        {"Home", {ssShift}, vkHome, {}},
    };
    // Each row runs through all six predicates, so a key wrongly accepted by a second one fails as
    // well. The trace names the row in the failure message.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto want = [&](Pred p) { return std::find(c.True.begin(), c.True.end(), p) != c.True.end(); };
        EXPECT_EQ(RVIsCopyShortcut(c.Shift, c.Key), want(Copy));
        EXPECT_EQ(RVIsCutShortcut(c.Shift, c.Key), want(Cut));
        EXPECT_EQ(RVIsPasteShortcut(c.Shift, c.Key), want(Paste));
        EXPECT_EQ(RVIsUndoShortcut(c.Shift, c.Key), want(Undo));
        EXPECT_EQ(RVIsRedoShortcut(c.Shift, c.Key), want(Redo));
        EXPECT_EQ(RVIsUpDownMovingKey(c.Shift, c.Key), want(UpDown));
    }
}

TEST(KeyboardHelpers, ShiftStateMasksToShiftAltCtrl) {
    using namespace fmx;
    // The first set is reduced to Shift, Alt and Ctrl before the comparison: {ssShift, ssLeft,
    // ssTouch} becomes {ssShift} and matches. ssCtrl survives the reduction, so the next case
    // fails to match, and {ssMiddle} becomes the empty set.
    EXPECT_TRUE(RVShiftStateIs({ssShift, ssLeft, ssTouch}, {ssShift}));
    EXPECT_FALSE(RVShiftStateIs({ssShift, ssCtrl}, {ssShift}));
    EXPECT_TRUE(RVShiftStateIs({ssMiddle}, {}));
    EXPECT_TRUE(RVIsCtrlOnly({ssCtrl, ssCommand}));
    EXPECT_FALSE(RVIsCtrlOnly({ssCtrl, ssAlt}));
}

TEST(KeyboardHelpers, KeyboardCodePageIsTheUserLocales) {
    // Both sides are asked at run time, so the test does not depend on the locale of the machine
    // it runs on.
    EXPECT_EQ(RVGetKeyboardCodePage(), RVGetLocaleCodePage(0x0400));
}

}  // namespace
