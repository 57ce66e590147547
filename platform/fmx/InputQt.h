// Qt's input events in the framework's terms: key codes, shift states and wheel steps. Private to
// the platform layer (its .cpp files and tests include this); the control widgets use it to hand
// Qt's events to the controls.
#pragma once

#include <Qt>
#include <string_view>
#include <vector>

#include "fmx/Controls.h"

namespace fmx {

// Virtual key codes beyond those of fmx/Controls.h that Qt's keys are translated to.
enum : Word {
    vkPause = 19, vkCapital = 20, vkSnapshot = 44, vkLWin = 91, vkRWin = 92, vkApps = 93,
    vkNumpad0 = 96, vkNumpad9 = 105, vkMultiply = 106, vkAdd = 107, vkSeparator = 108,
    vkSubtract = 109, vkDecimal = 110, vkDivide = 111, vkF1 = 112, vkF24 = 135, vkNumLock = 144,
    vkScroll = 145
};

// The virtual key code of a Qt key (vkXxx, or the letter or digit itself as its upper-case code,
// as the framework numbers them). Digits and operators of the numeric keypad (Qt's
// KeypadModifier) are the keypad's own codes. A key without a code (media keys, F25 and above,
// keypad 5 without NumLock, ...) is 0: with no character it is a key press controls ignore.
Word VirtualKeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

// One call of TControl::KeyDown: the key code and the typed character (0: none).
struct TKeyCall {
    Word Key = 0;
    char16_t KeyChar = 0;
    bool operator==(const TKeyCall&) const = default;
};

// The KeyDown calls of one Qt key press, Text being the event's text. The first call carries the
// key and the first character typed; every further character comes in a call of its own with key
// 0 (the low half of a surrogate pair, the rest of a composed text). What is not typed text is
// dropped: control characters (below U+0020, U+007F, U+0080 to U+009F: Delete's "\x7f" must not
// be typed) and unpaired surrogates. Tab and Shift+Tab type the tab character. A key held with
// Ctrl alone or Alt alone (a shortcut) types nothing; Ctrl and Alt together are AltGr on some
// desktops and type what the layout gives. There is always at least one call.
std::vector<TKeyCall> KeyCallsFromQt(int QtKey, Qt::KeyboardModifiers Modifiers, std::u16string_view Text);

// The shift state of a key event: the modifiers, and Shift for Qt's Backtab (Shift+Tab), which
// some desktops report without the Shift modifier.
TShiftState KeyShiftStateFromQt(int QtKey, Qt::KeyboardModifiers Modifiers);
// Modifier keys and mouse buttons as a shift state; Touch adds ssTouch, Double adds ssDouble.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons, bool Touch = false,
                             bool Double = false);
// The framework's mouse button for a Qt button; false for buttons it has no name for.
bool MouseButtonFromQt(Qt::MouseButton Button, TMouseButton& Result);

}  // namespace fmx
