// The framework scroll box and the focus model of controls, headless: bars, content placement,
// wheel, kinetic dragging, gestures, focus enter/exit and coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fmx/ScrollBox.h"

using namespace fmx;

namespace {

// A box 200 x 400 with one child 300 x 1000 in its content; logs the notifications.
class TBox : public TCustomScrollBox {
public:
    TBox() {
        Child.SetBounds(0, 0, 300, 1000);
        Child.SetParent(Content());
        SetBounds(0, 0, 200, 400);
    }
    // Child is a member and is destroyed before the base class part that holds the content, so it
    // is detached here while both still exist.
    ~TBox() override { Child.SetParent(nullptr); }
    // The four overrides only record their call, which lets the tests compare both the number and
    // the order of notifications.
    void VScrollChange() override { Log.push_back("v"); }
    void HScrollChange() override { Log.push_back("h"); }
    void DoEnter() override { Log.push_back("enter"); }
    void DoExit() override { Log.push_back("exit"); }
    TControl Child;
    std::vector<std::string> Log;
};

}  // namespace

TEST(FmxScrollBar, ValueStaysWithinMinAndMaxMinusViewport) {
    struct Case {
        float min, max, viewport, value, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The highest value is max minus viewport: 1000 - 400 = 600, so 700 and infinity both end at
    // 600. With max 300 and viewport 400 that would be -100, and the minimum wins, giving 0. NaN,
    // which no comparison can order, must come out as the minimum too.
    const Case cases[] = {
        {0, 1000, 400, 250, 250}, {0, 1000, 400, 700, 600}, {0, 1000, 400, -3, 0},
        {10, 1000, 400, 0, 10},   {0, 300, 400, 50, 0},     {0, 1000, 400, nan, 0},
        {0, 1000, 400, inf, 600}, {0, 1000, 400, -inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max) + " " + std::to_string(c.value));
        TScrollBar bar(orVertical);
        // The range is set before the value because a value is limited by the range in force when
        // it is set.
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetViewportSize(c.viewport);
        bar.SetValue(c.value);
        EXPECT_FLOAT_EQ(bar.Value(), c.expected);
    }
}

TEST(FmxScrollBar, ShrinkingTheRangePullsTheValueBackAndTellsIt) {
    TScrollBar bar(orHorizontal);
    int changes = 0;
    bar.OnChange = [&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, &bar);
        ++changes;
    };
    bar.SetMax(1000);
    bar.SetViewportSize(100);
    bar.SetValue(800);
    // Only the value's move from 0 to 800 counts; setting the range while the value stayed at 0
    // raised nothing.
    EXPECT_EQ(changes, 1);
    bar.SetValue(800);
    EXPECT_EQ(changes, 1);
    bar.SetMax(500);
    // The new limit is 500 - 100 = 400, so the value drops from 800 and OnChange fires although
    // nobody called SetValue.
    EXPECT_FLOAT_EQ(bar.Value(), 400);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(bar.Visible());
    bar.SetViewportSize(600);
    // A viewport of 600 over a range of 500 leaves nothing to scroll: the bar hides itself and its
    // value returns to the minimum.
    EXPECT_FALSE(bar.Visible());
    EXPECT_FLOAT_EQ(bar.Value(), 0);
}

TEST(FmxScrollBox, BarsSpanTheContentAndTheViewport) {
    TBox box;
    ASSERT_NE(box.VScrollBar(), nullptr);
    ASSERT_NE(box.HScrollBar(), nullptr);
    // The ranges come from the child, 300 x 1000, and the viewports from the box, 200 x 400; the
    // bars take no room away from the viewport.
    EXPECT_FLOAT_EQ(box.VScrollBar()->Max(), 1000);
    EXPECT_FLOAT_EQ(box.VScrollBar()->ViewportSize(), 400);
    EXPECT_FLOAT_EQ(box.HScrollBar()->Max(), 300);
    EXPECT_FLOAT_EQ(box.HScrollBar()->ViewportSize(), 200);
    EXPECT_EQ(box.ContentBounds(), (TRectF{0, 0, 300, 1000}));
    // Content smaller than the viewport: the range is the viewport, nothing scrolls.
    box.Child.SetBounds(0, 0, 50, 60);
    box.Realign();
    // The range is the larger of content and viewport, here 400 against 60, so the furthest
    // position is 400 - 400 = 0 and the request for (30, 30) below ends at the origin.
    EXPECT_FLOAT_EQ(box.VScrollBar()->Max(), 400);
    EXPECT_FLOAT_EQ(box.HScrollBar()->Max(), 200);
    box.SetViewportPosition({30, 30});
    EXPECT_EQ(box.ViewportPosition(), (TPointF{0, 0}));
}

TEST(FmxScrollBox, ContentMayBeLargerThanAHostedControl) {
    TBox box;
    // A hosted control stays within a bitmap's size (it is screenshotted for printing).
    box.Child.SetHeight(1e6f);
    EXPECT_FLOAT_EQ(box.Child.Height(), float(MaxBitmapSize));
    box.Content()->SetHeight(1e6f);
    EXPECT_FLOAT_EQ(box.Content()->Height(), 1e6f);
    box.Content()->SetHeight(1e12f);
    // The content has a limit of its own, far above a hosted control's: 1e6 passes unchanged,
    // while 1e12 is cut.
    EXPECT_FLOAT_EQ(box.Content()->Height(), MaxScrollExtent);
}

TEST(FmxScrollBox, ScrollingMovesTheContentAndNotifiesEachDirection) {
    TBox box;
    // Drops whatever was logged while the box was set up, so that only this scroll is compared.
    box.Log.clear();
    box.SetViewportPosition({40, 250});
    // One call that moves both ways notifies once for each direction, horizontal first.
    EXPECT_EQ(box.Log, (std::vector<std::string>{"h", "v"}));
    EXPECT_EQ(box.Content()->Left(), -40);
    EXPECT_EQ(box.Content()->Top(), -250);
    // The clip rectangle is in the content's own coordinates: it starts at the scroll position and
    // has the box's size, so 40 + 200 = 240 and 250 + 400 = 650.
    EXPECT_EQ(box.Content()->GetClipRect(), (TRectF{40, 250, 240, 650}));
    // A taller box shows more: the position is pulled back into the smaller range.
    box.Log.clear();
    box.SetHeight(900);
    // The vertical limit is now 1000 - 900 = 100, which cuts 250. The horizontal one is still 300
    // - 200 = 100, so 40 stays and only "v" is logged.
    EXPECT_EQ(box.ViewportPosition(), (TPointF{40, 100}));
    EXPECT_EQ(box.Log, (std::vector<std::string>{"v"}));
    EXPECT_EQ(box.Content()->Top(), -100);
}

TEST(FmxScrollBox, ResizeRaisesOnResizeOnlyWhenTheSizeChanges) {
    TBox box;
    int resized = 0;
    box.OnResize = [&](rtl::TObject*) { ++resized; };
    box.SetPosition(5, 5);
    EXPECT_EQ(resized, 0);
    box.SetWidth(250);
    EXPECT_EQ(resized, 1);
    EXPECT_FLOAT_EQ(box.HScrollBar()->ViewportSize(), 250);
}

TEST(FmxScrollBox, WheelScrollsThreeSmallChangesANotch) {
    struct Case {
        TShiftState shift;
        Integer delta;
        TPointF expected;  // from (50, 300), small change 1 on both bars
    };
    // A notch is 120 and moves three small changes, against the sign of the delta: -120 gives 300
    // + 3 = 303, and 240 is two notches, 300 - 6 = 294. Either ssShift or ssHorizontal turns the
    // same step onto the horizontal bar.
    const Case cases[] = {
        {{}, -120, {50, 303}},
        {{}, 240, {50, 294}},
        {{ssShift}, -120, {53, 300}},
        {{ssHorizontal}, 120, {47, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        TBox box;
        box.SetViewportPosition({50, 300});
        bool handled = false;
        box.MouseWheel(c.shift, c.delta, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(box.ViewportPosition(), c.expected);
    }
    // A wheel that someone handled already is left alone.
    TBox box;
    bool handled = true;
    box.MouseWheel({}, -120, handled);
    EXPECT_EQ(box.ViewportPosition(), (TPointF{0, 0}));
}

TEST(FmxScrollBox, WithoutScrollBarsNothingScrolls) {
    TBox box;
    box.SetViewportPosition({10, 100});
    box.SetShowScrollBars(false);
    EXPECT_EQ(box.VScrollBar(), nullptr);
    EXPECT_EQ(box.HScrollBar(), nullptr);
    // Taking the bars away also resets the position, so content that was scrolled does not stay
    // shifted with no bar to bring it back.
    EXPECT_EQ(box.ViewportPosition(), (TPointF{0, 0}));
    EXPECT_EQ(box.Content()->Top(), 0);
    bool handled = false;
    box.MouseWheel({}, -120, handled);
    // A wheel that scrolled nothing stays unhandled, so the caller can still offer it elsewhere.
    EXPECT_FALSE(handled);
    box.MouseDown(mbLeft, {ssLeft, ssTouch}, 10, 100);
    box.MouseMove({ssLeft, ssTouch}, 10, 50);
    EXPECT_EQ(box.ViewportPosition(), (TPointF{0, 0}));
    box.SetShowScrollBars(true);
    ASSERT_NE(box.VScrollBar(), nullptr);
    // Bars shown again pick up the range of the content that is already there.
    EXPECT_FLOAT_EQ(box.VScrollBar()->Max(), 1000);
}

TEST(FmxScrollBox, TouchDragsScrollAndMouseDragsOnlyWithMouseTracking) {
    struct Case {
        TShiftState shift;
        bool mouseTracking;
        TPointF expected;
    };
    // The pointer goes from (100, 200) to (70, 150), and the content follows it, so the position
    // grows by the opposite amount: 0 + 30 and 100 + 50. Without touch or mouse tracking it stays
    // at (0, 100).
    const Case cases[] = {
        {{ssLeft, ssTouch}, false, {30, 150}},
        {{ssLeft}, false, {0, 100}},
        {{ssLeft}, true, {30, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mouseTracking);
        TBox box;
        box.SetViewportPosition({0, 100});
        box.AniCalculations()->SetMouseTracking(c.mouseTracking);
        box.MouseDown(mbLeft, c.shift, 100, 200);
        box.MouseMove(c.shift, 70, 150);
        box.MouseUp(mbLeft, c.shift, 70, 150);
        EXPECT_EQ(box.ViewportPosition(), c.expected);
        EXPECT_FALSE(box.AniCalculations()->Down());
        // Moves after the release do nothing.
        box.MouseMove(c.shift, 0, 0);
        EXPECT_EQ(box.ViewportPosition(), c.expected);
    }
    // The right button never drags.
    TBox box;
    box.MouseDown(mbRight, {ssRight, ssTouch}, 100, 200);
    box.MouseMove({ssRight, ssTouch}, 100, 100);
    EXPECT_EQ(box.ViewportPosition(), (TPointF{0, 0}));
}

namespace {
class TCountingCalculations : public TScrollCalculations {
public:
    using TScrollCalculations::TScrollCalculations;
    // Counts the calls without passing them to the base class.
    void DoChanged() override { ++Changes; }
    int Changes = 0;
};
class TOwnCalcBox : public TCustomScrollBox {
public:
    // The box receives ownership of the object. A virtual call from the base class's constructor
    // would not reach this override, so the object has to be created after construction for the
    // cast in the test to succeed.
    std::unique_ptr<TScrollCalculations> CreateAniCalculations() override {
        return std::make_unique<TCountingCalculations>(this);
    }
};
}  // namespace

TEST(FmxScrollBox, TheDescendantsScrollCalculationsHearEveryRecalculation) {
    TOwnCalcBox box;
    auto* calc = dynamic_cast<TCountingCalculations*>(box.AniCalculations());
    ASSERT_NE(calc, nullptr);
    box.Realign();
    box.SetBounds(0, 0, 100, 100);
    // Realign and the change of bounds count once each; a recalculation that ran twice for one of
    // them would show here.
    EXPECT_EQ(calc->Changes, 2);
}

TEST(FmxScrollBox, GesturesReachOnGesture) {
    TBox box;
    std::vector<Integer> ids;
    // Handled must arrive as false, so that a handler's true is its own answer.
    box.OnGesture = [&](rtl::TObject* Sender, const TGestureEventInfo& Info, bool& Handled) {
        EXPECT_EQ(Sender, &box);
        EXPECT_FALSE(Handled);
        ids.push_back(Info.GestureID);
    };
    TGestureEventInfo info;
    info.GestureID = igiPan;
    box.CMGesture(info);
    info.GestureID = igiLongTap;
    box.CMGesture(info);
    // The literal numbers pin the values of igiPan and igiLongTap, not just their order of
    // arrival.
    EXPECT_EQ(ids, (std::vector<Integer>{260, 264}));
}

TEST(FmxFocus, SetFocusRunsExitOfTheOldAndEnterOfTheNewOwner) {
    TBox a, b;
    a.SetFocus();
    b.SetFocus();
    // The owner that loses the focus hears its exit without any call made on it.
    EXPECT_EQ(a.Log, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(b.Log, (std::vector<std::string>{"enter"}));
    EXPECT_TRUE(b.IsFocused());
    EXPECT_EQ(TControl::Focused(), &b);
    // Focusing the owner again changes nothing.
    b.SetFocus();
    EXPECT_EQ(b.Log.size(), 1u);
    // Hiding the owner takes the focus away.
    b.SetVisible(false);
    EXPECT_EQ(TControl::Focused(), nullptr);
    EXPECT_EQ(b.Log.back(), "exit");
}

TEST(FmxFocus, OnlyFocusableVisibleEnabledControlsTakeTheFocus) {
    TControl parent, child;
    child.SetParent(&parent);
    struct Case {
        const char* name;
        bool canFocus, enabled, parentVisible, parentEnabled, focusable;
    };
    const Case cases[] = {
        {"plain", true, true, true, true, true},
        {"CanFocus off", false, true, true, true, false},
        {"disabled", true, false, true, true, false},
        {"hidden parent", true, true, false, true, false},
        // Enabling is the control's own: a disabled parent alone does not stop the focus.
        {"disabled parent", true, true, true, false, true},
    };
    // Both controls are reused from row to row, so each pass sets all four flags and inherits none
    // from the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TControl().SetFocus();  // no owner left afterwards
        child.SetCanFocus(c.canFocus);
        child.SetEnabled(c.enabled);
        parent.SetVisible(c.parentVisible);
        parent.SetEnabled(c.parentEnabled);
        EXPECT_EQ(child.CanFocus(), c.focusable);
        child.SetFocus();
        EXPECT_EQ(child.IsFocused(), c.focusable);
    }
    child.SetParent(nullptr);
}

TEST(FmxFocus, ADestroyedOwnerLeavesNoFocus) {
    {
        TBox box;
        box.SetFocus();
        EXPECT_EQ(TControl::Focused(), &box);
    }
    // The focused control is kept as a pointer shared by all controls, which would dangle if
    // destruction did not clear it.
    EXPECT_EQ(TControl::Focused(), nullptr);
}

TEST(FmxControls, LocalScreenAndAbsoluteCoordinates) {
    TControl form, panel, button;
    form.SetBounds(100, 50, 800, 600);
    panel.SetBounds(10, 20, 300, 300);
    button.SetBounds(5, 6, 50, 20);
    panel.SetParent(&form);
    button.SetParent(&panel);
    // Absolute coordinates add the offsets up to the form but leave out the form's own: 1 + 5 + 10
    // = 16 and 1 + 6 + 20 = 27. Screen coordinates add the form's position as well, giving 16 +
    // 100 = 116 and 27 + 50 = 77.
    EXPECT_EQ(button.LocalToAbsolute({1, 1}), (TPointF{16, 27}));
    EXPECT_EQ(button.AbsoluteToLocal({16, 27}), (TPointF{1, 1}));
    EXPECT_EQ(button.LocalToScreen({1, 1}), (TPointF{116, 77}));
    EXPECT_EQ(button.ScreenToLocal({116, 77}), (TPointF{1, 1}));
    EXPECT_EQ(form.LocalToScreen({0, 0}), (TPointF{100, 50}));
    button.SetParent(nullptr);
    panel.SetParent(nullptr);
}

TEST(FmxControls, ScrolledContentShiftsCoordinates) {
    TBox box;
    box.SetViewportPosition({0, 300});
    // A point 310 down the child is 10 below the box's top.
    EXPECT_EQ(box.Child.LocalToAbsolute({5, 310}), (TPointF{5, 10}));
}

TEST(FmxControls, KeyCodes) {
    // The order of the array matters: these eight codes run without a gap from 33 to 40.
    const Word keys[] = {vkPrior, vkNext, vkEnd, vkHome, vkLeft, vkUp, vkRight, vkDown};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(keys[i], 33 + i);
    EXPECT_EQ(vkTab, 9);
    EXPECT_EQ(vkReturn, 13);
    EXPECT_EQ(vkEscape, 27);
    EXPECT_EQ(vkDelete, 46);
}

// A move raises OnMouseMove with the position it was given, for a plain control and for the
// scroll box (whose move also drives its kinetic scrolling); without a handler nothing happens.
TEST(FmxScrollBox, MouseMoveRaisesOnMouseMove) {
    TControl plain;
    TBox box;
    std::string heard;
    // Both controls append to the same string through the captured reference, so the final text
    // also proves the order of calls and that each move is reported once.
    auto handler = [&heard](rtl::TObject* Sender, TShiftState Shift, float X, float Y) {
        heard += (Sender ? "s " : "- ") + std::string(Shift.Contains(ssLeft) ? "left " : "") +
                 std::to_string(static_cast<int>(X)) + "," + std::to_string(static_cast<int>(Y)) + ";";
    };
    plain.MouseMove({}, 1, 2);
    box.MouseMove({}, 1, 2);
    EXPECT_EQ(heard, "");
    plain.OnMouseMove = handler;
    box.OnMouseMove = handler;
    plain.MouseMove({}, 3, 4);
    box.MouseMove(TShiftState{ssLeft}, 5, 6);
    EXPECT_EQ(heard, "s 3,4;s left 5,6;");
}
