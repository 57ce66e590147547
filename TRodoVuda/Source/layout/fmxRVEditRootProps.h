// The editor's root objects beside the viewer's root properties and events: the editor-wide
// state of text input, the Alt+numpad code, the spelling menu items and a few defaults
// (TRVEditRootProperties); the multicast handler lists through which other components follow the
// editor's caret, changes and current styles (TRVEditRootEvents); and the routines with which
// the viewer and the editor classify keys.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVItemRects.h"
#include "fmx/Types.h"

// The framework's virtual-keyboard kinds (the editor keeps the one it asks for).
enum TRVVirtualKeyboardType : Byte {
    vktDefault, vktNumbersAndPunctuation, vktNumberPad, vktPhonePad, vktAlphabet, vktURL, vktNamePhonePad,
    vktEmailAddress, vktDecimalNumberPad
};

// The framework's answer to a drag over a control.
enum TRVDragOperation : Byte { rvdoNone, rvdoMove, rvdoCopy, rvdoLink };

class TRVEditRootProperties : public TCustomRVDataProperties {
public:
    // Makes the text-input service (input-method composition) of an editor control, multi-line;
    // null when the platform offers none. It starts as the platform's
    // (fmx::CreatePlatformTextService: a service inside a widget application); unset: no service.
    using TTextServiceFactory = std::function<std::unique_ptr<rtl::TObject>(rtl::TObject* Owner, bool MultiLine)>;
    static TTextServiceFactory TextServiceFactory;

    // AOwner: the editor control; TextService is created for it when the platform offers one.
    explicit TRVEditRootProperties(rtl::TObject* AOwner = nullptr);
    ~TRVEditRootProperties() override;
    String ClassName() const override { return u"TRVEditRootProperties"; }

    // Composition text to come: item -1, S remembered, a duplicate of it ignored once.
    void SetTextServiceLastText(const TRVUnicodeString& S);
    // Takes AItem (created on first use, the list owns its items).
    void AddSpellMenuItem(rtl::TObject* AItem);
    // Takes AItem out of the list without freeing it (a menu item being destroyed calls this);
    // nothing without a list or while the items are being cleared. An emptied list is freed.
    void RemoveSpellMenuItemWithoutFreeing(rtl::TObject* AItem);
    // Frees the list with its items.
    void ClearSpellMenuItems();
    TRVList* SpellMenuItems() const { return FSpellMenuItems.get(); }
    bool ClearingSpellMenuItems() const { return FClearingSpellMenuItems; }

    // The character code collected while Alt and numpad digits are held.
    Int64 AltCode = 0;
    fmx::TAlphaColor DefaultCaretColor = 0xFF000000u;
    std::unique_ptr<rtl::TObject> TextService;
    Integer TextServiceItemNo = 0;
    TRVUnicodeString TextServiceLastText;
    bool TextServiceIgnoreDuplicate = false, TextServiceUseTextItem = false;
    bool CheckSpelling = false;
    // The vertical alignment given to inserted pictures.
    TRVVAlign DefaultPictureVAlign = rvvaBaseline;
    TRVVirtualKeyboardType KeyboardType = vktDefault;
    TRVDragOperation LastUserDragOverOperation = rvdoNone;

private:
    bool FClearingSpellMenuItems = false;
    std::unique_ptr<TRVList> FSpellMenuItems;
};

class TRVEditRootEvents : public TCustomRVDataEvents {
public:
    TRVEditRootEvents() = default;
    ~TRVEditRootEvents() override;
    String ClassName() const override { return u"TRVEditRootEvents"; }

    // Run every handler of the list with Sender, the newest registration first; nothing when
    // the list does not exist.
    void ExecuteCaretMove(rtl::TObject* Sender);
    void ExecuteChange(rtl::TObject* Sender);
    void ExecuteCurParaStyleChange(rtl::TObject* Sender);
    void ExecuteCurTextStyleChange(rtl::TObject* Sender);

    // While locked the editor raises no caret-move notification (a nesting count).
    void LockOnCaretMove() { ++FCaretMoveLockCounter; }
    void UnlockOnCaretMove() { --FCaretMoveLockCounter; }
    bool IsCaretMoveLocked() const { return FCaretMoveLockCounter > 0; }

    // Created by the first registration (RegisterEventHandler), freed with the last one.
    std::unique_ptr<TRVEventHandlerList> CurTextStyleChangeHandlers, CurParaStyleChangeHandlers, CaretMoveHandlers,
        ChangeHandlers;

private:
    Integer FCaretMoveLockCounter = 0;
};

// ---------------------------------------------------------------- keyboard helpers

// Shift masked to Shift, Alt and Ctrl equals S (mouse buttons and other flags are ignored).
bool RVShiftStateIs(fmx::TShiftState Shift, fmx::TShiftState S);
bool RVIsCtrlOnly(fmx::TShiftState Shift);
// Ctrl+C, Ctrl+Insert.
bool RVIsCopyShortcut(fmx::TShiftState Shift, Word Key);
// Ctrl+X, Shift+Delete.
bool RVIsCutShortcut(fmx::TShiftState Shift, Word Key);
// Ctrl+V, Shift+Insert.
bool RVIsPasteShortcut(fmx::TShiftState Shift, Word Key);
// Ctrl+Z, Alt+Backspace.
bool RVIsUndoShortcut(fmx::TShiftState Shift, Word Key);
// Ctrl+Shift+Z, Alt+Shift+Backspace.
bool RVIsRedoShortcut(fmx::TShiftState Shift, Word Key);
// Shift, Page Up, Page Down, Up or Down without Alt and Ctrl: the keys that keep the remembered
// horizontal position of vertical caret movement.
bool RVIsUpDownMovingKey(fmx::TShiftState Shift, Word Key);
// The ANSI code page of the current keyboard language; the user's default locale stands for the
// keyboard layout's language (falling back to the system ANSI code page).
TRVCodePage RVGetKeyboardCodePage();
