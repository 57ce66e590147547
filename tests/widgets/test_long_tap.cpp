// The long tap inside a widget application, from input as Qt delivers it to the editor's window:
// a finger held still on a word is a long tap; a mouse button held still, however long, is not:
// the press, the pause and the drag that follows select from the press point to where the
// pointer goes, and a press inside a selection, held, then dragged drags the whole selection.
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
#include "fmx/DragDrop.h"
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

// Records what a drag would carry instead of running the platform's drag.
class TRecordingDrag : public fmx::IFMXDragDropService {
public:
    std::vector<std::u16string> Texts;
    void BeginDragDrop(fmx::TControl*, const fmx::TDragObject& Data, const fmx::TBitmap&) override {
        Texts.push_back(Data.Text);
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
    // A left press at From held HoldMs still, then moved to To in steps and released there; the
    // events go to the widget under From (the pressed widget keeps the mouse), as Qt sends them.
    void MouseDrag(QPoint From, int HoldMs, QPoint To) {
        QWidget* w = Window.childAt(From);
        ASSERT_NE(w, nullptr);
        auto local = [&](QPoint P) { return w->mapFrom(&Window, P); };
        QTest::mousePress(w, Qt::LeftButton, {}, local(From));
        QTest::qWait(HoldMs);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(w, local(From + (To - From) * i / steps));
            QTest::qWait(20);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, local(To));
        QApplication::processEvents();
    }
    std::string SelText() { return rtl::UTF8Encode(Edit.GetSelTextW()); }

    TRVStyle Style;
    QWidget Window;
    QWidget* Host = nullptr;
    TLongTapEdit Edit;
    QPointingDevice* Touch = nullptr;
    QPoint Last;
};

TEST_F(LongTapWindow, AHeldMouseButtonIsNoLongTapAndTheDragSelects) {
    // "beta" pressed (between "b" and "e"), held, dragged to the end of "delta": the selection
    // runs from the start of "beta" (whole words once the drag left the first one).
    for (int hold : {200, 800, 1500}) {
        SCOPED_TRACE(hold);
        Edit.Deselect();
        MouseDrag(At(8), hold, At(23));
        EXPECT_EQ(Edit.LongTaps, 0);
        EXPECT_EQ(SelText(), "beta gamma delta");
        QTest::qWait(100);
    }
}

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

TEST_F(LongTapWindow, APressInsideTheSelectionHeldThenDraggedDragsTheWholeSelection) {
    auto drag = std::make_shared<TRecordingDrag>();
    auto old = fmx::SetDragDropService(drag);
    for (int hold : {200, 800, 1500}) {
        SCOPED_TRACE(hold);
        Edit.SetSelectionBounds(0, 7, 0, 18);  // "beta gamma "
        QApplication::processEvents();
        // Pressed inside "gamma", dragged down and right.
        MouseDrag(At(14), hold, At(14) + QPoint(120, 40));
        EXPECT_EQ(Edit.LongTaps, 0);
        ASSERT_FALSE(drag->Texts.empty());
        EXPECT_EQ(rtl::UTF8Encode(String(drag->Texts.back())), "beta gamma ");
        drag->Texts.clear();
        QTest::qWait(100);
    }
    fmx::SetDragDropService(old);
}

}  // namespace
