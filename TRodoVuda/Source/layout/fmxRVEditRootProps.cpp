/*
 * Keeps an editor's text-input state and spelling menu items, forwards editor notifications to
 * handler lists, and classifies key presses. The constructor asks a replaceable factory for the
 * text service, and the destructor releases that service before the menu items. Clearing the menu
 * items raises a flag that the removal routine checks, because freeing an item can call back into
 * removal. The shortcut tests all compare modifiers through one exact-match helper, while the
 * vertical-movement test checks Alt and Ctrl itself.
 */
#include "layout/fmxRVEditRootProps.h"

#include "fmx/Controls.h"
#include "fmx/TextService.h"
#include "foundation/fmxRVStrFuncs.h"

// ---------------------------------------------------------------- TRVEditRootProperties

// The platform's service: made only where input methods can reach the control (a widget
// application).
TRVEditRootProperties::TTextServiceFactory TRVEditRootProperties::TextServiceFactory =
    [](rtl::TObject* Owner, bool MultiLine) -> std::unique_ptr<rtl::TObject> {
    return fmx::CreatePlatformTextService(Owner, MultiLine);
};

TRVEditRootProperties::TRVEditRootProperties(rtl::TObject* AOwner) {
    // An empty factory is skipped because calling an empty std::function throws; TextService then
    // stays null, so its users must allow for that.
    if (TextServiceFactory) TextService = TextServiceFactory(AOwner, true);
}

TRVEditRootProperties::~TRVEditRootProperties() {
    TextService.reset();
    ClearSpellMenuItems();
}

void TRVEditRootProperties::SetTextServiceLastText(const TRVUnicodeString& S) {
    TextServiceItemNo = -1;
    TextServiceLastText = S;
    TextServiceIgnoreDuplicate = true;
}

void TRVEditRootProperties::AddSpellMenuItem(rtl::TObject* AItem) {
    if (!FSpellMenuItems) FSpellMenuItems = std::make_unique<TRVList>();
    FSpellMenuItems->Add(AItem);
}

void TRVEditRootProperties::RemoveSpellMenuItemWithoutFreeing(rtl::TObject* AItem) {
    if (!FSpellMenuItems || FClearingSpellMenuItems) return;
    FSpellMenuItems->Remove(AItem);
    // Dropping the emptied list makes SpellMenuItems() return null again, so a list that exists
    // holds at least one item.
    if (FSpellMenuItems->Count() == 0) FSpellMenuItems.reset();
}

void TRVEditRootProperties::ClearSpellMenuItems() {
    // The items' own removal calls, made while they are freed, must not touch the list.
    struct TClearing {
        bool& Flag;
        explicit TClearing(bool& AFlag) : Flag(AFlag) { Flag = true; }
        ~TClearing() { Flag = false; }
    } clearing(FClearingSpellMenuItems);
    // The list is detached before its items are freed, so SpellMenuItems() already returns null
    // during their destruction. The explicit reset frees them while the flag is still up; the
    // guard lowers it at scope exit, even on an exception.
    std::unique_ptr<TRVList> items = std::move(FSpellMenuItems);
    items.reset();
}

// ---------------------------------------------------------------- TRVEditRootEvents

TRVEditRootEvents::~TRVEditRootEvents() = default;

namespace {
void executeList(std::unique_ptr<TRVEventHandlerList>& List, rtl::TObject* Sender) {
    RVExecuteHandlerList(List, Sender);
}
}  // namespace

void TRVEditRootEvents::ExecuteCaretMove(rtl::TObject* Sender) { executeList(CaretMoveHandlers, Sender); }

void TRVEditRootEvents::ExecuteChange(rtl::TObject* Sender) { executeList(ChangeHandlers, Sender); }

void TRVEditRootEvents::ExecuteCurParaStyleChange(rtl::TObject* Sender) {
    executeList(CurParaStyleChangeHandlers, Sender);
}

void TRVEditRootEvents::ExecuteCurTextStyleChange(rtl::TObject* Sender) {
    executeList(CurTextStyleChangeHandlers, Sender);
}

// ---------------------------------------------------------------- keyboard helpers

namespace {
const fmx::TShiftState kShiftAltCtrl{fmx::ssShift, fmx::ssAlt, fmx::ssCtrl};
const fmx::TShiftState kCtrl{fmx::ssCtrl};
const fmx::TShiftState kShift{fmx::ssShift};
const fmx::TShiftState kAlt{fmx::ssAlt};
const fmx::TShiftState kCtrlShift{fmx::ssCtrl, fmx::ssShift};
const fmx::TShiftState kAltShift{fmx::ssAlt, fmx::ssShift};
}  // namespace

// The match is exact after masking: Ctrl+Shift with a mouse button held reduces to {Ctrl, Shift},
// which equals kCtrlShift but not kCtrl. This is why Ctrl+Shift+Z counts as redo and not also as
// undo.
bool RVShiftStateIs(fmx::TShiftState Shift, fmx::TShiftState S) { return (Shift * kShiftAltCtrl) == S; }

bool RVIsCtrlOnly(fmx::TShiftState Shift) { return RVShiftStateIs(Shift, kCtrl); }

bool RVIsCopyShortcut(fmx::TShiftState Shift, Word Key) {
    // Key is compared as a key code, so the letter is upper case whether or not Shift is down.
    return RVIsCtrlOnly(Shift) && (Key == 'C' || Key == fmx::vkInsert);
}

bool RVIsCutShortcut(fmx::TShiftState Shift, Word Key) {
    return (RVIsCtrlOnly(Shift) && Key == 'X') || (RVShiftStateIs(Shift, kShift) && Key == fmx::vkDelete);
}

bool RVIsPasteShortcut(fmx::TShiftState Shift, Word Key) {
    return (RVIsCtrlOnly(Shift) && Key == 'V') || (RVShiftStateIs(Shift, kShift) && Key == fmx::vkInsert);
}

bool RVIsUndoShortcut(fmx::TShiftState Shift, Word Key) {
    return (RVIsCtrlOnly(Shift) && Key == 'Z') || (RVShiftStateIs(Shift, kAlt) && Key == fmx::vkBack);
}

bool RVIsRedoShortcut(fmx::TShiftState Shift, Word Key) {
    return (RVShiftStateIs(Shift, kCtrlShift) && Key == 'Z') || (RVShiftStateIs(Shift, kAltShift) && Key == fmx::vkBack);
}

bool RVIsUpDownMovingKey(fmx::TShiftState Shift, Word Key) {
    // Shift is deliberately let through, so Shift+Down counts as vertical movement just as Down
    // does, while Ctrl+Down does not.
    if (Shift.Contains(fmx::ssAlt) || Shift.Contains(fmx::ssCtrl)) return false;
    return Key == fmx::vkShift || Key == fmx::vkPrior || Key == fmx::vkNext || Key == fmx::vkUp || Key == fmx::vkDown;
}

TRVCodePage RVGetKeyboardCodePage() {
    // LOCALE_USER_DEFAULT
    return RVGetLocaleCodePage(0x0400);
}
