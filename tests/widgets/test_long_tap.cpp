// The long tap inside a widget application, from touch input as Qt delivers it to the editor's
// window: a finger held still on a word is a long tap, a short touch is not; the gesture type is
// our own touch-only one (Qt's tap-and-hold also starts from a mouse press).
#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/ControlsQt.h"
#include "fmx/GestureQt.h"
#include "rtl/SysUtils.h"

namespace {

// An editor that counts the long taps the platform raises.
class TLongTapEdit : public TRodoVudaEdit {
public:
    int LongTaps = 0;
    void DoLongTap(const fmx::TPointF& Pt) override {
        ++LongTaps;
        TRodoVudaEdit::DoLongTap(Pt);
    }
};

// "Alpha beta gamma delta epsilon." in an editor hosted in a shown window, as the main window
// hosts its editor.
class LongTapWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (Style.TextStyles()->Count() < 1) Style.TextStyles()->Add();
        if (Style.ParaStyles()->Count() < 1) Style.ParaStyles()->Add();
        Style.TextStyles()->GetItem(0)->SetSize(14);
        Window.resize(600, 200);
        Host = new QWidget(&Window);
        Host->setGeometry(0, 0, 600, 200);
        Edit.SetStyle(&Style);
        ASSERT_TRUE(fmx::HostControlInWidget(&Edit, Host));
        Window.show();
        QApplication::setActiveWindow(&Window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Edit.AddNL(u"Alpha beta gamma delta epsilon.", 0, 0);
        Edit.Format();
        Edit.SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        Edit.SetModified(false);
        if (Touch) QTest::touchEvent(Window.windowHandle(), Touch).release(0, Last);
    }
    // The window point in the middle of the line before character Offs (1-based) of the text.
    QPoint At(Integer Offs) {
        TRVCoord x = 0, top = 0, bottom = 0;
        Edit.RVData->GetCoordsOf(0, Offs, x, top, bottom);
        const fmx::TPointF c = Edit.DocumentToClient({x, (top + bottom) / 2});
        return fmx::ControlWidget(&Edit)->mapTo(&Window, QPoint(qRound(c.X), qRound(c.Y)));
    }
    QWindow* Win() { return Window.windowHandle(); }

    TRVStyle Style;
    QWidget Window;
    QWidget* Host = nullptr;
    TLongTapEdit Edit;
    QPointingDevice* Touch = nullptr;
    QPoint Last;
};

TEST(LongTapGesture, TheTouchLongTapMapsToTheFrameworksLongTap) {
    const Qt::GestureType type = fmx::TouchLongTapGesture();
    EXPECT_NE(type, Qt::TapAndHoldGesture);
    EXPECT_EQ(fmx::TouchLongTapGesture(), type);  // registered once
    for (auto [state, flag] : {std::pair{Qt::GestureStarted, fmx::gfBegin}, std::pair{Qt::GestureFinished, fmx::gfEnd},
             std::pair{Qt::GestureCanceled, fmx::gfEnd}}) {
        Integer id = 0;
        fmx::TInteractiveGestureFlags flags;
        ASSERT_TRUE(fmx::GestureFromQt(type, state, id, flags));
        EXPECT_EQ(id, 264);
        EXPECT_TRUE(flags == fmx::TInteractiveGestureFlags{flag});
    }
}

TEST_F(LongTapWindow, AFingerHeldStillIsALongTap) {
    Touch = QTest::createTouchDevice();
    Touch->setParent(&Window);  // freed with the window
    Last = At(14);  // inside "gamma"
    QTest::touchEvent(Win(), Touch).press(0, Last);
    QTest::qWait(1000);
    EXPECT_EQ(Edit.LongTaps, 1);
    QTest::touchEvent(Win(), Touch).release(0, Last);
    QApplication::processEvents();
    // A short touch is no long tap.
    Last = At(3);
    QTest::touchEvent(Win(), Touch).press(0, Last);
    QTest::qWait(200);
    QTest::touchEvent(Win(), Touch).release(0, Last);
    QTest::qWait(800);
    EXPECT_EQ(Edit.LongTaps, 1);
    Touch = nullptr;
}

}  // namespace
