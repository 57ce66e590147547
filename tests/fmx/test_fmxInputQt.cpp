// Qt's keys, modifiers and buttons in the framework's terms.
#include <gtest/gtest.h>

#include "fmx/InputQt.h"

#include <string>

using namespace fmx;

namespace {

// The framework's codes that editors and viewers treat as keys of no meaning (a press of one
// neither types nor deletes a selection): 0 and the modifier, lock, system and function keys.
bool IsIgnoredCode(Word Key) {
    return Key == 0 || Key == 16 || (Key >= 18 && Key <= 20) || Key == 27 || Key == 44 || (Key >= 91 && Key <= 93) ||
           (Key >= 112 && Key <= 135) || Key == 144 || Key == 145;
}

}  // namespace

TEST(FmxInputQt, KeysMapToTheFrameworksCodes) {
    struct Case {
        int qt;
        Word vk;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, vkPrior}, {Qt::Key_PageDown, vkNext}, {Qt::Key_End, vkEnd},     {Qt::Key_Home, vkHome},
        {Qt::Key_Left, vkLeft},    {Qt::Key_Up, vkUp},         {Qt::Key_Right, vkRight}, {Qt::Key_Down, vkDown},
        {Qt::Key_Tab, vkTab},      {Qt::Key_Backtab, vkTab},   {Qt::Key_Return, vkReturn}, {Qt::Key_Enter, vkReturn},
        {Qt::Key_Escape, vkEscape}, {Qt::Key_Backspace, vkBack}, {Qt::Key_Delete, vkDelete}, {Qt::Key_Insert, vkInsert},
        {Qt::Key_Space, vkSpace},  {Qt::Key_A, 'A'},           {Qt::Key_Z, 'Z'},         {Qt::Key_0, '0'},
        {Qt::Key_F13, 124},        {Qt::Key_unknown, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.qt), c.vk) << c.qt;
}

TEST(FmxInputQt, ModifiersButtonsTouchAndDoubleFormTheShiftState) {
    const TShiftState s = ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::MiddleButton,
                                           true, true);
    EXPECT_EQ(s, (TShiftState{ssShift, ssCtrl, ssLeft, ssMiddle, ssTouch, ssDouble}));
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier | Qt::MetaModifier, Qt::RightButton),
              (TShiftState{ssAlt, ssCommand, ssRight}));
    EXPECT_TRUE(ShiftStateFromQt(Qt::NoModifier, Qt::NoButton).Empty());
}

TEST(FmxInputQt, OnlyTheThreeNamedButtonsAreMouseButtons) {
    TMouseButton b = mbMiddle;
    EXPECT_TRUE(MouseButtonFromQt(Qt::LeftButton, b));
    EXPECT_EQ(b, mbLeft);
    EXPECT_TRUE(MouseButtonFromQt(Qt::RightButton, b));
    EXPECT_EQ(b, mbRight);
    EXPECT_TRUE(MouseButtonFromQt(Qt::MiddleButton, b));
    EXPECT_EQ(b, mbMiddle);
    EXPECT_FALSE(MouseButtonFromQt(Qt::BackButton, b));
    EXPECT_EQ(b, mbMiddle);
}


TEST(FmxInputQt, KeypadFunctionLockAndSystemKeysHaveTheirCodes) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        Word vk;
    };
    const Qt::KeyboardModifiers kp = Qt::KeypadModifier, none = Qt::NoModifier;
    const Case cases[] = {
        // digits: the keypad's own codes only with the keypad flag
        {Qt::Key_0, kp, 96}, {Qt::Key_5, kp, 101}, {Qt::Key_9, kp, 105}, {Qt::Key_7, none, '7'},
        {Qt::Key_9, kp | Qt::AltModifier, 105},
        // keypad operators; the same characters elsewhere on the keyboard have no code
        {Qt::Key_Asterisk, kp, 106}, {Qt::Key_Plus, kp, 107}, {Qt::Key_Minus, kp, 109},
        {Qt::Key_Period, kp, 110}, {Qt::Key_Comma, kp, 110}, {Qt::Key_Slash, kp, 111},
        {Qt::Key_Asterisk, none, 0}, {Qt::Key_Plus, none, 0}, {Qt::Key_Minus, none, 0}, {Qt::Key_Slash, none, 0},
        // the keypad's Enter and navigation keys (NumLock off) are the ordinary keys
        {Qt::Key_Enter, kp, 13}, {Qt::Key_Home, kp, 36}, {Qt::Key_Left, kp, 37}, {Qt::Key_Delete, kp, 46},
        {Qt::Key_Insert, kp, 45},
        // function keys F1 to F24; nothing beyond
        {Qt::Key_F1, none, 112}, {Qt::Key_F12, none, 123}, {Qt::Key_F24, none, 135}, {Qt::Key_F25, none, 0},
        {Qt::Key_F35, none, 0},
        // modifier, lock and system keys
        {Qt::Key_Shift, none, 16}, {Qt::Key_Control, none, 17}, {Qt::Key_Alt, none, 18}, {Qt::Key_AltGr, none, 18},
        {Qt::Key_Pause, none, 19}, {Qt::Key_CapsLock, none, 20}, {Qt::Key_Print, none, 44},
        {Qt::Key_SysReq, none, 44}, {Qt::Key_Meta, none, 91}, {Qt::Key_Super_L, none, 91},
        {Qt::Key_Super_R, none, 92}, {Qt::Key_Menu, none, 93}, {Qt::Key_NumLock, none, 144},
        {Qt::Key_ScrollLock, none, 145},
    };
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromQt(c.qt, c.mods), c.vk) << std::hex << c.qt;
}

// Keys that mean nothing to a control must not come with a code that acts (Clear, keypad 5
// without NumLock, would otherwise look like a character key and delete a selection).
TEST(FmxInputQt, KeysWithoutMeaningGetAnIgnoredCode) {
    const int keys[] = {Qt::Key_Clear,      Qt::Key_VolumeUp,  Qt::Key_MediaPlay, Qt::Key_LaunchMail, Qt::Key_Hyper_L,
                        Qt::Key_Mode_switch, Qt::Key_Dead_Acute, Qt::Key_Cancel,   Qt::Key_F30,        Qt::Key_Help,
                        Qt::Key_Pause,      Qt::Key_Print,     Qt::Key_Super_R,   Qt::Key_Menu,       Qt::Key_F7,
                        Qt::Key_CapsLock,   Qt::Key_NumLock,   Qt::Key_ScrollLock, Qt::Key_Shift,     Qt::Key_AltGr};
    for (int k : keys) {
        const std::vector<TKeyCall> calls = KeyCallsFromQt(k, Qt::NoModifier, u"");
        ASSERT_EQ(calls.size(), 1u) << std::hex << k;
        EXPECT_TRUE(IsIgnoredCode(calls[0].Key)) << std::hex << k << " -> " << std::dec << calls[0].Key;
        EXPECT_EQ(calls[0].KeyChar, 0) << std::hex << k;
    }
}

// The calls of one key press, written as "key/char" with the character as text ("-" for none)
// and "." between calls.
std::string Calls(int QtKey, Qt::KeyboardModifiers Mods, std::u16string_view Text) {
    std::string r;
    for (const TKeyCall& c : KeyCallsFromQt(QtKey, Mods, Text)) {
        if (!r.empty()) r += ' ';
        r += std::to_string(c.Key) + '/';
        if (c.KeyChar == 0)
            r += '-';
        else if (c.KeyChar >= 0x20 && c.KeyChar < 0x7F)
            r += char(c.KeyChar);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "#%X", unsigned(c.KeyChar));
            r += buf;
        }
    }
    return r;
}

TEST(FmxInputQt, KeyPressesTypeOnlyRealCharacters) {
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        std::u16string text;
        const char* calls;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier, kp = Qt::KeypadModifier;
    const Case cases[] = {
        {Qt::Key_A, none, u"a", "65/a"},
        {Qt::Key_A, shift, u"A", "65/A"},
        {Qt::Key_Space, none, u" ", "32/ "},
        {Qt::Key_5, kp, u"5", "101/5"},
        {Qt::Key_Plus, kp, u"+", "107/+"},
        {Qt::Key_Exclam, shift, u"!", "0/!"},
        {Qt::Key_Adiaeresis, none, u"\u00e4", "0/#E4"},
        // keys whose text is a control character type nothing
        {Qt::Key_Delete, none, u"\x7f", "46/-"},
        {Qt::Key_Backspace, none, u"\b", "8/-"},
        {Qt::Key_Return, none, u"\r", "13/-"},
        {Qt::Key_Enter, kp, u"\r", "13/-"},
        {Qt::Key_Escape, none, u"\x1b", "27/-"},
        {Qt::Key_unknown, none, u"\u0085", "0/-"},
        {Qt::Key_unknown, none, u"\u009f", "0/-"},
        {Qt::Key_unknown, none, u"\u00a0", "0/#A0"},
        // Tab and Shift+Tab type a tab, but not as a shortcut
        {Qt::Key_Tab, none, u"\t", "9/#9"},
        {Qt::Key_Tab, none, u"", "9/#9"},
        {Qt::Key_Backtab, shift, u"", "9/#9"},
        {Qt::Key_Tab, ctrl, u"\t", "9/-"},
        {Qt::Key_Tab, alt, u"\t", "9/-"},
        {Qt::Key_Tab, ctrl | alt, u"\t", "9/-"},
        // shortcuts: Ctrl alone or Alt alone types nothing; Ctrl and Alt together (AltGr) types
        {Qt::Key_Z, ctrl, u"\x1a", "90/-"},
        {Qt::Key_1, ctrl, u"1", "49/-"},
        {Qt::Key_X, alt, u"x", "88/-"},
        {Qt::Key_0, alt | kp, u"0", "96/-"},
        {Qt::Key_E, ctrl | alt, u"\u20ac", "69/#20AC"},
        // a surrogate pair: the key with the high half, then the low half alone
        {Qt::Key_unknown, none, u"\U0001F600", "0/#D83D 0/#DE00"},
        // composed text: one call per character, control characters and lone halves dropped
        {Qt::Key_unknown, none, u"ab", "0/a 0/b"},
        {Qt::Key_A, none, u"\x01" "b", "65/b"},
        {Qt::Key_unknown, none, u"\xd83d" "a", "0/a"},
        {Qt::Key_unknown, none, u"\xde00", "0/-"},
        {Qt::Key_unknown, none, u"\xde00\xd83d", "0/-"},
        // no text at all: one call with the key alone
        {Qt::Key_Left, shift, u"", "37/-"},
        {Qt::Key_VolumeUp, none, u"", "0/-"},
    };
    for (const Case& c : cases) EXPECT_EQ(Calls(c.qt, c.mods, c.text), c.calls) << std::hex << c.qt;
}

TEST(FmxInputQt, BacktabCarriesShift) {
    EXPECT_EQ(KeyShiftStateFromQt(Qt::Key_Backtab, Qt::NoModifier), TShiftState{ssShift});
    EXPECT_EQ(KeyShiftStateFromQt(Qt::Key_Tab, Qt::ControlModifier), TShiftState{ssCtrl});
    EXPECT_EQ(KeyShiftStateFromQt(Qt::Key_A, Qt::AltModifier | Qt::KeypadModifier), TShiftState{ssAlt});
}
