// The editor control's keyboard input.
//
// KeyDown runs a fixed pipeline of stages; a stage that consumes the key ends it:
//   the viewer's handling (shortcuts through ProcessCopyShortcut, a focused item's action),
//   Alt+keypad code collection, Esc and the Enter filter, the end of a resize with Esc,
//   Ctrl+Up/Down scrolling (ProcessScrollKeys), the editing keys (ProcessEditingKey: deleting
//   a selection, Ctrl for hyperlinks, starting Shift selections), the navigation keys
//   (ProcessNavigationKey: Backspace, Delete, Enter and the caret keys, remapped for rotated and
//   right-to-left documents), and the character stage (ProcessCharKey: typing, Tab, Alt codes).
// A key that comes with a character always reaches the character stage, so a letter typed over
// a selection first deletes it (editing stage) and then is typed.
#include "editing/fmxRodoVudaEdit.h"

#include "foundation/fmxRVStrFuncs.h"
#include "style/fmxRVStyle.h"

namespace {

// Key codes of the framework that have no constant of their own in fmx/Controls.h.
constexpr Word kKeyCapital = 20, kKeySnapshot = 44, kKeyX = 88;
constexpr Word kKeyNumpad0 = 96, kKeyNumpad9 = 105;
constexpr Word kKeyStop = 137;
// The last Unicode code point; a longer Alt code is dropped.
constexpr Int64 kMaxCodePoint = 0x10FFFF;

// Keys that have no meaning for the editor: they neither edit nor move the caret, and above all
// never delete the selection (which every other key without Alt or Ctrl does before its
// character is typed). Shift, Alt, Pause, Caps Lock, Esc, Print Screen, the Windows and menu
// keys, F1 to F24, Num Lock, Scroll Lock, the left/right Shift and Ctrl/Alt codes and the
// browser and media keys, the input-method process key and the OEM keys 246 to 255.
bool IsIgnoredKey(Word Key) {
    return Key == fmx::vkShift || (Key >= fmx::vkMenu && Key <= kKeyCapital) || Key == fmx::vkEscape ||
           Key == kKeySnapshot || (Key >= 91 && Key <= 93) || (Key >= 112 && Key <= 135) || Key == 144 ||
           Key == 145 || Key == 160 || Key == 161 || (Key >= 164 && Key <= 183) || Key == 229 || Key >= 246;
}

// Page Up, Page Down, End, Home and the arrows: with Shift they extend the selection.
bool IsCaretKey(Word Key) { return Key >= fmx::vkPrior && Key <= fmx::vkDown; }

// The code point of an Alt+keypad code: 128 to 159 are read as bytes of the Windows-1252 code
// page, whose five undefined positions (129, 141, 143, 144, 157) keep their value; every other
// code is a code point already.
Cardinal RVAltCodeToCodePoint(Int64 Code) {
    static constexpr Cardinal kCp1252[32] = {
        0x20AC, 129,    0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 128..135
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 141,    0x017D, 143,     // 136..143
        144,    0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 144..151
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 157,    0x017E, 0x0178,  // 152..159
    };
    if (Code >= 128 && Code <= 159) return kCp1252[Code - 128];
    return static_cast<Cardinal>(Code);
}

}  // namespace

// ---------------------------------------------------------------- KeyDown and KeyUp

void TCustomRodoVudaEdit::KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) {
    RunGuardedEdit([&] {
        TRVEditRVData* data = EditRVData();
        data->PrepareForEdit();
        // The viewer's keys: OnKeyDown, the shortcut hook (ProcessCopyShortcut), a focused item.
        TCustomRodoVuda::KeyDown(Key, KeyChar, Shift);
        if (Key == kKeyStop) return;
        AccumulateAltCode(Key, Shift);
        // Esc would reset an attached data link that is editing; this program attaches none.
        if (Key == fmx::vkReturn && FEditorOptions.Contains(rvoDoNotWantReturns)) Key = 0;
        if (Key == 0 && KeyChar == 0) return;
        // Esc during a resize with the mouse only ends the resize.
        if (Key == fmx::vkEscape && data->CancelResize()) {
            Key = 0;
            return;
        }
        if (ProcessScrollKeys(Key, Shift) && KeyChar == 0) {
            Key = 0;
            return;
        }
        if (!RVIsUpDownMovingKey(Shift, Key)) data->ResetUpDownMovingX();
        bool SelFlag = false;
        if (ProcessEditingKey(Key, Shift, SelFlag) && KeyChar == 0) {
            Key = 0;
            return;
        }
        if (ProcessNavigationKey(Key, Shift, SelFlag) && KeyChar == 0) {
            Key = 0;
            return;
        }
        // A caret key with Shift ends the selection it made. Shift with any other key (Shift
        // alone, a capital letter) makes no selection and leaves the caret where it is, so the
        // style chosen for the text typed next stays too.
        if (Shift.Contains(fmx::ssShift) && IsCaretKey(Key)) data->EndShiftMoving();
        if (SelFlag) {
            data->DoOnSelection(true);
            Repaint();
        }
        if (KeyChar != 0) ProcessCharKey(KeyChar);
        Key = 0;
    });
}

void TCustomRodoVudaEdit::KeyUp(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) {
    if (Key == fmx::vkControl) {
        // Hyperlinks that were live while Ctrl was held become text again. The caret stays
        // where it is, and so does the style of the text typed next: a Ctrl shortcut may just
        // have set it (bold, italic, underline with nothing selected), and its Ctrl is released
        // only after it.
        TRVEditRVData* data = EditRVData();
        data->ClearJumpsInfo();
        GenerateMouseMove();
        data->ChangeCaret(false, false, true, true);
    }
    if (OnKeyUp) OnKeyUp(this, Key, KeyChar, Shift);
    TCustomRodoVuda::KeyUp(Key, KeyChar, Shift);
}

// ---------------------------------------------------------------- shortcuts and scrolling

bool TCustomRodoVudaEdit::WantsShortcutKey(Word Key, char16_t KeyChar, fmx::TShiftState Shift) const {
    if (RVIsUndoShortcut(Shift, Key) || RVIsRedoShortcut(Shift, Key) || RVIsCutShortcut(Shift, Key) ||
        RVIsPasteShortcut(Shift, Key) || RVIsCopyShortcut(Shift, Key))
        return true;
    if (Key == kKeyX && RVShiftStateIs(Shift, fmx::TShiftState{fmx::ssAlt})) return true;
    if (Shift.Contains(fmx::ssAlt)) return false;
    switch (Key) {
        case fmx::vkBack:
        case fmx::vkDelete:
        case fmx::vkReturn:
        case fmx::vkTab:
        case fmx::vkInsert:
        case fmx::vkLeft:
        case fmx::vkRight:
        case fmx::vkUp:
        case fmx::vkDown:
        case fmx::vkHome:
        case fmx::vkEnd:
        case fmx::vkPrior:
        case fmx::vkNext: return true;
        default: break;
    }
    return KeyChar != 0 && !Shift.Contains(fmx::ssCtrl);
}

void TCustomRodoVudaEdit::ProcessCopyShortcut(Word& Key, fmx::TShiftState Shift) {
    if (Key == kKeyX && RVShiftStateIs(Shift, fmx::TShiftState{fmx::ssAlt})) {
        EditRVData()->ReplaceCharCode();
        Key = 0;
    } else if (RVIsUndoShortcut(Shift, Key)) {
        Undo();
        Key = 0;
    } else if (RVIsRedoShortcut(Shift, Key)) {
        Redo();
        Key = 0;
    } else if (RVIsCutShortcut(Shift, Key) && (Key != fmx::vkDelete || SelectionExists())) {
        // Shift+Delete cuts only a selection; without one it is an ordinary Delete.
        CutDef();
        Key = 0;
    } else if (RVIsPasteShortcut(Shift, Key)) {
        Paste();
        Key = 0;
    } else {
        TCustomRodoVuda::ProcessCopyShortcut(Key, Shift);
    }
}

bool TCustomRodoVudaEdit::ProcessScrollKeys(Word Key, fmx::TShiftState Shift) {
    if (!RVIsCtrlOnly(Shift) || (Key != fmx::vkUp && Key != fmx::vkDown)) return false;
    TCustomRodoVudaEdit* root = RootEditor();
    if (!root) root = this;
    root->SetVScrollPos(root->VScrollPos() + (Key == fmx::vkUp ? -1.f : 1.f));
    return true;
}

// ---------------------------------------------------------------- editing keys

bool TCustomRodoVudaEdit::ProcessEditingKey(Word Key, fmx::TShiftState Shift, bool& SelFlag) {
    TRVEditRVData* data = EditRVData();
    switch (Key) {
        case fmx::vkBack:
        case fmx::vkDelete:
            // Without a selection the navigation stage deletes a character.
            SelFlag = SelectionExists();
            if (!SelFlag) return false;
            if (Key == fmx::vkDelete && RVIsCutShortcut(Shift, Key)) {
                CutDef();
            } else if (BeforeChange(false)) {
                data->DeleteSelection_(Key == fmx::vkBack);
                data->Refresh();
            }
            return true;
        case fmx::vkControl:
            // Hyperlinks react to the mouse while Ctrl is held.
            if (FEditorOptions.Contains(rvoCtrlJumps) && !data->GetAbsoluteRootData()->GetFlags().Contains(rvflUseJumps)) {
                data->BuildJumpsInfo(false);
                GenerateMouseMove();
            }
            return false;
        case fmx::vkPrior:
        case fmx::vkNext:
        case fmx::vkEnd:
        case fmx::vkHome:
        case fmx::vkLeft:
        case fmx::vkUp:
        case fmx::vkRight:
        case fmx::vkDown:
            // The word being left is checked now rather than when the checker comes back to it.
            if (TRVEditRVData::IRVEditServicesControl* s = data->RootEditRVData()->ServicesControl())
                s->LiveSpellingCheckCurrentItem();
            if (Shift.Contains(fmx::ssShift)) {
                data->StartShiftMoving();
                SelFlag = true;
            } else {
                SelFlag = SelectionExists();
                if (SelFlag) Deselect();
            }
            return false;
        default: break;
    }
    if (IsIgnoredKey(Key)) return false;
    // Every other key (character keys, Key 0 of a character, Tab, Enter, Insert).
    Word k = Key;
    ProcessCopyShortcut(k, Shift);
    if (k == 0) return true;
    // The editor has no overwrite mode: Insert alone does nothing.
    if (Shift.Contains(fmx::ssAlt) || Shift.Contains(fmx::ssCtrl) || Key == fmx::vkInsert) return false;
    if (data->PartialSelectedItem()) {
        SelFlag = false;
        return false;
    }
    SelFlag = SelectionExists();
    if (!SelFlag) return false;
    // The key replaces the selection: it goes now, and the key's character is typed afterwards.
    if (!BeforeChange(false)) return true;
    data->DeleteSelection_(false);
    return false;
}

// ---------------------------------------------------------------- navigation keys

Word TCustomRodoVudaEdit::AdjustNavigationKey(Word Key) {
    TRVEditRVData* data = EditRVData();
    // The arrows follow the screen: in a document turned by 90 degrees, Left goes down the page.
    auto turn = [&Key](Word Left, Word Up, Word Right, Word Down) {
        switch (Key) {
            case fmx::vkLeft: Key = Left; break;
            case fmx::vkUp: Key = Up; break;
            case fmx::vkRight: Key = Right; break;
            case fmx::vkDown: Key = Down; break;
            default: break;
        }
    };
    switch (data->GetRealRotation(true)) {
        case rvrot90: turn(fmx::vkDown, fmx::vkLeft, fmx::vkUp, fmx::vkRight); break;
        case rvrot180: turn(fmx::vkRight, fmx::vkDown, fmx::vkLeft, fmx::vkUp); break;
        case rvrot270: turn(fmx::vkUp, fmx::vkRight, fmx::vkDown, fmx::vkLeft); break;
        default: break;
    }
    auto swap = [&Key](Word A, Word B) {
        if (Key == A)
            Key = B;
        else if (Key == B)
            Key = A;
    };
    if (BiDiMode() == rvbdRightToLeft) swap(fmx::vkLeft, fmx::vkRight);
    if (data->IsLineOrderReversed()) {
        swap(fmx::vkPrior, fmx::vkNext);
        swap(fmx::vkUp, fmx::vkDown);
    }
    return Key;
}

bool TCustomRodoVudaEdit::ProcessNavigationKey(Word Key, fmx::TShiftState Shift, bool SelFlag) {
    TRVEditRVData* data = EditRVData();
    const bool shift = Shift.Contains(fmx::ssShift), ctrl = Shift.Contains(fmx::ssCtrl);
    const Word key = AdjustNavigationKey(Key);
    // A caret key leaves the typed text: what is typed next is a new undo step.
    switch (key) {
        case fmx::vkPrior: case fmx::vkNext: case fmx::vkHome: case fmx::vkEnd:
        case fmx::vkLeft: case fmx::vkRight: case fmx::vkUp: case fmx::vkDown: data->UndoList->CloseTyping(); break;
        default: break;
    }
    switch (key) {
        case fmx::vkBack: DoBackSpacePress(ctrl); return true;
        case fmx::vkDelete: DoDeletePress(ctrl); return true;
        case fmx::vkReturn:
            if (!(shift && FEditorOptions.Contains(rvoDoNotWantShiftReturns))) DoEnterPress(shift);
            return true;
        // Tab is typed as the character #9.
        case fmx::vkTab: return false;
        case fmx::vkPrior: data->OnPgUpPress(shift); return false;
        case fmx::vkNext: data->OnPgDownPress(shift); return false;
        case fmx::vkHome:
            if (data->OnHomePress(shift, ctrl)) DoCaretGetOutEx(rvdTop, shift);
            return false;
        case fmx::vkEnd:
            if (data->OnEndPress(shift, ctrl)) DoCaretGetOutEx(rvdBottom, shift);
            return false;
        case fmx::vkLeft:
            if (data->OnLeftPress(shift, ctrl)) DoCaretGetOutEx(rvdLeft, shift);
            return false;
        case fmx::vkRight:
            if (data->OnRightPress(shift, ctrl)) DoCaretGetOutEx(rvdRight, shift);
            return false;
        case fmx::vkUp:
            if (data->OnUpPress(shift, ctrl)) DoCaretGetOutEx(rvdUp, shift);
            return false;
        case fmx::vkDown:
            if (data->OnDownPress(shift, ctrl)) DoCaretGetOutEx(rvdDown, shift);
            return false;
        default:
            if (SelFlag) Repaint();
            return true;
    }
}

// Backspace and Delete without a selection announce one change per key press: the editing
// core announces each change it makes itself; when it made none (nothing to delete, or the
// deletion was refused), the editor announces the key press here. That announcement keeps the
// redo list, since nothing was done that would make a redo step wrong.
// The core announces what its key changed; a key that changed nothing is announced here (keeping
// the redo list), so that every press is announced exactly once.
void TCustomRodoVudaEdit::DoBackSpacePress(bool Ctrl) {
    const Cardinal changes = FChangeCount;
    EditRVData()->OnBackSpacePress_(Ctrl, false, false, 0);
    if (!ReadOnly() && FChangeCount == changes) DoChange(false);
}

void TCustomRodoVudaEdit::DoDeletePress(bool Ctrl) {
    const Cardinal changes = FChangeCount;
    EditRVData()->OnDeletePress_(Ctrl, false);
    if (!ReadOnly() && FChangeCount == changes) DoChange(false);
}

void TCustomRodoVudaEdit::DoEnterPress(bool Shift) {
    if (!BeforeChange(false)) return;
    TRVEditRVData* data = EditRVData();
    if (!data->OnEnterPress_(Shift, false)) return;
    Change();
    data->Refresh();
}

// ---------------------------------------------------------------- characters

void TCustomRodoVudaEdit::ProcessCharKey(char16_t& KeyChar) {
    TRVEditRVData* data = EditRVData();
    if (data->State.Contains(rvstIgnoreNextChar)) return;
    if (InsertAltCodeChar()) {
        KeyChar = 0;
        return;
    }
    bool allowed;
    {
        // The gate of a typed character: live spelling goes on where it was.
        TRVStateScope keyPress(data->State, rvstKeyPress);
        allowed = BeforeChange(false);
    }
    if (!allowed) return;
    // A table with selected cells takes no characters.
    if (data->PartialSelectedItem()) {
        data->Beep();
        return;
    }
    DeleteSelection();
    if (KeyChar != u'\t') {
        Char c = KeyChar;
        data->KeyPress(c);
        return;
    }
    const Integer spaces = Style() ? Style()->SpacesInTab() : 0;
    if (spaces <= 0)
        InsertTab();
    else
        InsertTextW(TRVUnicodeString(static_cast<size_t>(spaces), u' '), false);
}

// ---------------------------------------------------------------- Alt codes

void TCustomRodoVudaEdit::AccumulateAltCode(Word Key, fmx::TShiftState Shift) {
    Int64& code = EditRVData()->RootEditProperties()->AltCode;
    if (!Shift.Contains(fmx::ssAlt) || Key < kKeyNumpad0 || Key > kKeyNumpad9) {
        code = -1;
        return;
    }
    // A code starts with Alt+keypad 0; digits without a code being typed are not collected.
    if (Key == kKeyNumpad0 && code < 0) code = 0;
    if (code >= 0) code = code * 10 + (Key - kKeyNumpad0);
    if (code > kMaxCodePoint) code = -1;
}

bool TCustomRodoVudaEdit::InsertAltCodeChar() {
    Int64& code = EditRVData()->RootEditProperties()->AltCode;
    if (code > 0 && !FEditorOptions.Contains(rvoAlt0CodesUseKeyboardCodepage)) {
        const Cardinal cp = RVAltCodeToCodePoint(code);
        code = -1;
        // A surrogate code is no character: nothing is inserted, and the typed character
        // (the platform's reading of the same code) is dropped as well.
        if (cp < 0xD800 || cp > 0xDFFF) InsertTextW(RVCodePointToUnicode(cp), false);
        return true;
    }
    if (code == 0) code = -1;
    return false;
}
