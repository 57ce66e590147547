// Qt's keys, modifiers and buttons in the framework's terms.
#include <gtest/gtest.h>

#include "fmx/InputQt.h"

using namespace fmx;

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
        {Qt::Key_F13, 0},          {Qt::Key_unknown, 0},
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
