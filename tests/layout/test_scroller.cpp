// The scroller: scroll positions in document units, keyboard scrolling, the limits of
// ScrollToPosition, scroll events, kinetic scrolling switched off, the document area, focus
// through the chain of in-place editors and the chosen sub-document.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItem.h"
#include "layout/fmxRVScroll.h"
#include "support/RVTestFormattedData.h"

using namespace fmx;

namespace {

// A scroller 300 x 400 over a document 1000 wide and 2000 high; counts its events.
class TTestScroller : public TRVScroller {
public:
    // The bounds come before the document size because the scroll ranges are the document minus
    // the viewport: 1000 - 300 across and 2000 - 400 down. The event handlers are attached last,
    // so nothing raised by the two set-up calls is counted.
    TTestScroller() {
        SetBounds(0, 0, 300, 400);
        UpdateScrollBars(1000, 2000, true, false);
        SetOnVScrolled([this](rtl::TObject* Sender) {
            EXPECT_EQ(Sender, this);
            ++VScrolled;
        });
        SetOnHScrolled([this](rtl::TObject*) { ++HScrolled; });
    }
    void Repaint() override { ++Repaints; }
    // The flag is read before the inherited call because that call can pass the focus on to an
    // in-place editor. Each entry is thus recorded with the state it began in, and the vector
    // keeps the entries in order.
    void DoEnter() override {
        EnteredSilently.push_back(SilentFocusing());
        TRVScroller::DoEnter();
    }
    // The inherited method is not called, and Handled is overwritten whatever it held before. With
    // HandledGesture at its initial -1, a gesture is reported as unhandled unless its own ID is
    // -1.
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override {
        ++Gestures;
        Handled = EventInfo.GestureID == HandledGesture;
    }
    // Writes the guard field directly, so a test can imitate a bar update in progress without
    // running one. The flag stays as set until the next call.
    void SetUpdatingScrollBars(bool Value) { FUpdatingScrollBars = Value; }
    // Drives the framework's kinetic-scroll entry points as a mouse or touch drag would.
    void Drag(TShiftState Shift, TPointF From, TPointF To) {
        // The same Shift goes to all three calls, so a caller that wants a touch drag must include
        // ssTouch itself. The document moves against the pointer: from (200, 200) to (160, 140)
        // the positions grow by 40 across and 60 down.
        MouseDown(mbLeft, Shift, From.X, From.Y);
        MouseMove(Shift, To.X, To.Y);
        MouseUp(mbLeft, Shift, To.X, To.Y);
    }
    int VScrolled = 0, HScrolled = 0, Repaints = 0, Gestures = 0;
    Integer HandledGesture = -1;
    std::vector<bool> EnteredSilently;
};

// Key is a local copy that KeyDown may change. Returning it afterwards lets a test see whether the
// key was altered to mark it as handled.
Word Press(TRVScroller& S, Word Key, TShiftState Shift = {}) {
    char16_t ch = 0;
    S.KeyDown(Key, ch, Shift);
    return Key;
}

}  // namespace

TEST(Scroller, CreatedAsAFocusableTabStopWithItsDocumentAreaInTheContent) {
    TRVScroller s;
    EXPECT_TRUE(s.TabStop());
    EXPECT_TRUE(s.CanFocus());
    EXPECT_TRUE(s.KeyboardScroll);
    EXPECT_EQ(s.FScrollFactor, 1);
    EXPECT_EQ(s.StyleLookup(), u"memostyle");
    EXPECT_EQ(s.BiDiMode(), rvbdUnspecified);
    EXPECT_FALSE(s.NoVScroll());
    EXPECT_FALSE(s.NoHScroll());
    TCustomRVDocumentArea* area = s.DocumentArea();
    // An assertion rather than an expectation, because the lines below dereference the area.
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Parent(), s.Content());
    EXPECT_EQ(area->RVControl(), &s);
    EXPECT_FALSE(area->HitTest());
    EXPECT_FALSE(area->Stored());
    EXPECT_TRUE(area->Locked());
    EXPECT_EQ(s.GetParentForChildControls(), area);
    EXPECT_EQ(s.ChosenRVData(), nullptr);
    EXPECT_EQ(s.ChosenItem(), nullptr);
    EXPECT_EQ(s.InplaceEditor(), nullptr);
    EXPECT_EQ(s.GetDefaultScrollStep(), 10);
}

namespace {
class TOwnArea : public TCustomRVDocumentArea {
public:
    String ClassName() const override { return u"TOwnArea"; }
};
class TOwnAreaScroller : public TRVScroller {
public:
    // While the base constructor runs, a virtual call cannot reach this class's
    // CreateDocumentArea. Asking for the area in this body, when the object already has its own
    // type, lets the override supply it.
    TOwnAreaScroller() { DocumentArea(); }
    std::unique_ptr<TCustomRVDocumentArea> CreateDocumentArea() override { return std::make_unique<TOwnArea>(); }
};
}  // namespace

TEST(Scroller, ADescendantMakesItsOwnDocumentArea) {
    TOwnAreaScroller s;
    EXPECT_EQ(s.DocumentArea()->ClassName(), u"TOwnArea");
    EXPECT_EQ(s.DocumentArea()->RVControl(), &s);
    // One child shows that the area of the descendant is the only one, with no default area left
    // beside it.
    EXPECT_EQ(s.Content()->Controls().size(), 1u);
}

TEST(Scroller, UpdateScrollBarsSizesTheDocumentAreaAndTheBars) {
    TTestScroller s;
    EXPECT_FLOAT_EQ(s.AreaWidth(), 1000);
    EXPECT_FLOAT_EQ(s.AreaHeight(), 2000);
    EXPECT_FLOAT_EQ(s.VScrollMax(), 1600);  // 2000 - 400
    EXPECT_FLOAT_EQ(s.HScrollMax(), 700);   // 1000 - 300
    // Without UpdateH only the height follows.
    s.UpdateScrollBars(50, 900, false, true);
    EXPECT_FLOAT_EQ(s.AreaWidth(), 1000);
    EXPECT_FLOAT_EQ(s.AreaHeight(), 900);
    // The range follows the new height: 900 - 400 = 500.
    EXPECT_FLOAT_EQ(s.VScrollMax(), 500);
    // While the bars are being updated elsewhere, nothing changes.
    s.SetUpdatingScrollBars(true);
    // UpdateH is true here, so without the guard both the width and the height would become 10.
    s.UpdateScrollBars(10, 10, true, false);
    EXPECT_FLOAT_EQ(s.AreaHeight(), 900);
    EXPECT_FLOAT_EQ(s.VScrollMax(), 500);
}

TEST(Scroller, ADocumentFarTallerThanABitmapScrollsToItsEnd) {
    TTestScroller s;
    s.UpdateScrollBars(1000, 250000, true, false);
    EXPECT_FLOAT_EQ(s.AreaHeight(), 250000);
    EXPECT_FLOAT_EQ(s.VScrollMax(), 249600);
    Press(s, vkEnd);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 249600);
    // The clip rectangle starts at the scroll position and is one viewport in size, so its bottom
    // is 249600 + 400 = 250000, exactly the document's end. Whole numbers of this size are exact
    // in a float, which allows the plain equality.
    EXPECT_EQ(s.DocumentArea()->GetClipRect(), (TRectF{0, 249600, 300, 250000}));
    // Sizes that are not numbers count as 0.
    s.UpdateScrollBars(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), true, false);
    EXPECT_FLOAT_EQ(s.AreaHeight(), 0);
    EXPECT_FLOAT_EQ(s.VScrollMax(), 0);
    // The position was 249600 before the call, so this also shows that it is pulled back when the
    // range shrinks to nothing.
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
}

TEST(Scroller, SmallChangeIsTenAfterEveryRecalculation) {
    TTestScroller s;
    ASSERT_NE(s.VScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(s.VScrollBar()->SmallChange(), 10);
    EXPECT_FLOAT_EQ(s.HScrollBar()->SmallChange(), 10);
    EXPECT_EQ(s.AniCalculations()->ClassName(), u"TRVScrollCalculations");
    // Steps other than 10 are put in first, so finding 10 after the resize proves that realigning
    // sets them again and does not merely leave them alone.
    s.VScrollBar()->SetSmallChange(3);
    s.HScrollBar()->SetSmallChange(4);
    s.SetHeight(350);  // a resize realigns
    EXPECT_FLOAT_EQ(s.VScrollBar()->SmallChange(), 10);
    EXPECT_FLOAT_EQ(s.HScrollBar()->SmallChange(), 10);
}

TEST(Scroller, KeyboardScrollingTable) {
    struct Case {
        const char* name;
        Word key;
        float v, h;  // positions after the key, from v 500, h 50
    };
    // The page step is 400 * 3/4 = 300, so 500 becomes 800 or 200, and an arrow moves by 10. From
    // v 500 and h 50 no page or arrow key reaches a limit, so those rows show the bare step; End
    // and Home show the limits themselves.
    const Case cases[] = {
        {"Page Down: three quarters of 400", vkNext, 800, 50},
        {"Page Up", vkPrior, 200, 50},
        {"End: the maximum", vkEnd, 1600, 50},
        {"Home", vkHome, 0, 50},
        {"Up", vkUp, 490, 50},
        {"Down", vkDown, 510, 50},
        {"Left", vkLeft, 500, 40},
        {"Right", vkRight, 500, 60},
        {"another key", vkTab, 500, 50},
    };
    for (const Case& c : cases) {
        // Every key runs once plain and once with all three modifiers, against the same expected
        // positions: modifiers make no difference to scrolling.
        for (TShiftState shift : {TShiftState{}, TShiftState{ssShift, ssCtrl, ssAlt}}) {
            SCOPED_TRACE(std::string(c.name) + (shift.Contains(ssCtrl) ? " with modifiers" : ""));
            TTestScroller s;
            s.SetVScrollPos(500);
            s.SetHScrollPos(50);
            // The key is never marked handled: later handlers still see it.
            EXPECT_EQ(Press(s, c.key, shift), c.key);
            EXPECT_FLOAT_EQ(s.VScrollPos(), c.v);
            EXPECT_FLOAT_EQ(s.HScrollPos(), c.h);
        }
    }
}

TEST(Scroller, PageKeysRoundThreeQuartersOfTheHeightHalvesToEven) {
    struct Case {
        float height, expected;
    };
    // 402 * 3/4 = 301.5 -> 302; 406 * 3/4 = 304.5 -> 304; 401 * 3/4 = 300.75 -> 301.
    for (const Case& c : {Case{402, 302}, Case{406, 304}, Case{401, 301}}) {
        SCOPED_TRACE(c.height);
        TTestScroller s;
        // The new height also changes the range, for example to 2000 - 402 = 1598. That is far
        // above one page step, so the result is the rounded step and not a clamped one.
        s.SetHeight(c.height);
        Press(s, vkNext);
        EXPECT_FLOAT_EQ(s.VScrollPos(), c.expected);
    }
}

TEST(Scroller, KeyboardScrollOffLeavesPositionsAlone) {
    TTestScroller s;
    s.KeyboardScroll = false;
    s.SetVScrollPos(500);
    // The keys do not cancel out. If they worked, the run would go 800, 500, 1600, 0, 0, 10
    // vertically and end at 10 horizontally, so one check after the loop is enough.
    for (Word key : {vkNext, vkPrior, vkEnd, vkHome, vkUp, vkDown, vkLeft, vkRight}) Press(s, key);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 500);
    EXPECT_FLOAT_EQ(s.HScrollPos(), 0);
}

TEST(Scroller, ScrollToPositionKeepsWithinZeroAndTheMaximum) {
    struct Case {
        float y, expected;
    };
    // Values outside the range are clamped to 0 or 1600. Inside it they are rounded to whole units
    // with halves going to the even number: 123.5 gives 124, but 122.5 gives 122.
    const Case cases[] = {{-5, 0}, {5000, 1600}, {1600, 1600}, {300, 300}, {123.5f, 124}, {122.5f, 122}, {0.4f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TTestScroller s;
        // Starting from 700 makes the rows that expect 0 meaningful, since a call that did nothing
        // would leave 700.
        s.SetVScrollPos(700);
        s.ScrollToPosition(c.y, true);
        EXPECT_FLOAT_EQ(s.VScrollPos(), c.expected);
    }
    TTestScroller s;
    s.ScrollToNoRedraw(250.5f);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 250);
}

TEST(Scroller, NoVScrollMakesScrollToPositionDoNothingAndSetVPosZero) {
    TTestScroller s;
    s.SetVScrollPos(500);
    // Switching vertical scrolling off does not move the position by itself. It stays at 500
    // through ScrollToPosition, which does nothing, and drops to 0 only when SetVPos is called,
    // whatever value that is given.
    s.SetNoVScroll(true);
    s.ScrollToPosition(100, false);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 500);
    s.SetVPos(300, true);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
    s.SetVScrollPos(900);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
    Press(s, vkNext);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
}

TEST(Scroller, NoHScrollSetsTheHorizontalPositionToZero) {
    TTestScroller s;
    s.SetHScrollPos(200);
    s.SetNoHScroll(true);
    s.SetHScrollPos(300);
    EXPECT_FLOAT_EQ(s.HScrollPos(), 0);
}

TEST(Scroller, WithoutScrollBarsPositionsAndMaximaReadZero) {
    TTestScroller s;
    s.SetVScrollPos(500);
    // With the bars hidden the bar object is null, so each getter has to answer 0 and each setter
    // has to do nothing instead of reaching through it.
    s.SetShowScrollBars(false);
    EXPECT_EQ(s.VScrollBar(), nullptr);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
    EXPECT_FLOAT_EQ(s.VScrollMax(), 0);
    EXPECT_FLOAT_EQ(s.HScrollPos(), 0);
    EXPECT_FLOAT_EQ(s.HScrollMax(), 0);
    s.SetVScrollPos(100);
    s.ScrollToPosition(100, false);
    Press(s, vkNext);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
    bool handled = false;
    s.MouseWheel({}, -120, handled);
    // The wheel is left unhandled because there is no bar to move, unlike the case with bars,
    // where it counts as handled even at the limit.
    EXPECT_FALSE(handled);
}

TEST(Scroller, ScrollEventsFollowEveryChangeOfABar) {
    TTestScroller s;
    s.VScrolled = s.HScrolled = 0;
    s.SetVScrollPos(100);
    EXPECT_EQ(s.VScrolled, 1);
    s.SetVScrollPos(100);  // unchanged: no event
    EXPECT_EQ(s.VScrolled, 1);
    // Changing the bar directly raises the same event as SetVScrollPos, so the event hangs on the
    // bar's value and not on the scroller's setter.
    s.VScrollBar()->SetValue(150);  // the framework's own scrolling
    EXPECT_EQ(s.VScrolled, 2);
    s.SetHScrollPos(30);
    EXPECT_EQ(s.HScrolled, 1);
    EXPECT_EQ(s.VScrolled, 2);
    // A resize that pulls the position back inside the range reports it too.
    s.UpdateScrollBars(1000, 450, true, false);
    // The new range is 450 - 400 = 50, so the position falls from 150 to 50 and one more event is
    // raised.
    EXPECT_FLOAT_EQ(s.VScrollPos(), 50);
    EXPECT_EQ(s.VScrolled, 3);
}

TEST(Scroller, AHandledWheelRaisesVScrolledEvenWhenNothingMoved) {
    TTestScroller s;
    s.VScrolled = 0;
    bool handled = false;
    s.MouseWheel({}, 120, handled);  // up, already at the top
    EXPECT_TRUE(handled);
    EXPECT_FLOAT_EQ(s.VScrollPos(), 0);
    EXPECT_EQ(s.VScrolled, 1);
    handled = false;
    s.MouseWheel({}, -120, handled);  // down: three small changes
    // One notch down is three steps of 10, so the position goes from 0 to 30.
    EXPECT_FLOAT_EQ(s.VScrollPos(), 30);
    // Only a lower bound is checked: the first notch gave one event, and the second, which does
    // move the bar, must add at least one more.
    EXPECT_GE(s.VScrolled, 2);
}

TEST(Scroller, KineticScrollingIsOffOnlyWhenBothDirectionsAreOff) {
    struct Case {
        bool noV, noH;
        float v, h;  // positions after dragging up-left by (40, 60) from (100, 100)
    };
    const Case cases[] = {{false, false, 160, 140}, {true, true, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noV * 2 + c.noH);
        TTestScroller s;
        s.SetVScrollPos(100);
        s.SetHScrollPos(100);
        // The directions are switched off after the positions are set, because a setter called
        // with its direction off would put 0 there instead of 100.
        s.SetNoVScroll(c.noV);
        s.SetNoHScroll(c.noH);
        s.Drag({ssLeft, ssTouch}, {200, 200}, {160, 140});
        EXPECT_FALSE(s.AniCalculations()->Down());
        EXPECT_FLOAT_EQ(s.VScrollPos(), c.v);
        EXPECT_FLOAT_EQ(s.HScrollPos(), c.h);
        // Halfway through the drag the tracking state shows whether it started.
        s.MouseDown(mbLeft, {ssLeft, ssTouch}, 10, 10);
        // The press alone starts tracking unless both directions are off, so one blocked direction
        // is not enough to prevent it.
        EXPECT_EQ(s.AniCalculations()->Down(), !(c.noV && c.noH));
    }
}

TEST(Scroller, DocumentAreaClipsToTheViewport) {
    TTestScroller s;
    s.SetVScrollPos(500);
    s.SetHScrollPos(20);
    // The rectangle is the viewport in document units: left 20, top 500, then 20 + 300 and 500 +
    // 400. The content itself is shifted by the negated positions.
    EXPECT_EQ(s.DocumentArea()->GetClipRect(), (TRectF{20, 500, 320, 900}));
    EXPECT_EQ(s.Content()->Top(), -500);
    EXPECT_EQ(s.Content()->Left(), -20);
}

TEST(Scroller, EnabledExNeedsEveryParentEnabledAndTheSetterRepaints) {
    TControl form, panel;
    panel.SetParent(&form);
    TTestScroller s;
    s.SetParent(&panel);
    EXPECT_TRUE(s.EnabledEx());
    // Only the grandparent is disabled; the scroller's own flag and the panel's stay on, so
    // EnabledEx has to walk the whole parent chain.
    form.SetEnabled(false);
    EXPECT_FALSE(s.EnabledEx());
    form.SetEnabled(true);
    s.Repaints = 0;
    s.SetEnabled(false);
    EXPECT_FALSE(s.EnabledEx());
    EXPECT_EQ(s.Repaints, 1);
    s.RepaintControl(false);
    EXPECT_EQ(s.Repaints, 2);
    s.SetParent(nullptr);
}

TEST(Scroller, ClientAndScreenCoordinatesRoundTrip) {
    TControl form;
    form.SetBounds(100, 50, 800, 600);
    TTestScroller s;
    s.SetParent(&form);
    s.SetPosition(10, 20);
    // The offsets of the form and the scroller add up: 100 + 10 + 1 = 111 and 50 + 20 + 2 = 72.
    EXPECT_EQ(s.ClientToScreen({1, 2}), (TPointF{111, 72}));
    EXPECT_EQ(s.ScreenToClient({111, 72}), (TPointF{1, 2}));
    s.SetParent(nullptr);
}

TEST(Scroller, GesturesGoToDoGestureFirstAndOnlyUnhandledOnesGoOn) {
    TTestScroller s;
    int framework = 0;
    s.OnGesture = [&](rtl::TObject*, const TGestureEventInfo&, bool&) { ++framework; };
    s.HandledGesture = igiLongTap;
    TGestureEventInfo info;
    info.GestureID = igiLongTap;
    s.CMGesture(info);
    EXPECT_EQ(s.Gestures, 1);
    EXPECT_EQ(framework, 0);
    // This ID differs from HandledGesture, so DoGesture answers unhandled and the gesture goes on
    // to OnGesture. The long tap before it stopped at DoGesture.
    info.GestureID = igiPan;
    s.CMGesture(info);
    EXPECT_EQ(s.Gestures, 2);
    EXPECT_EQ(framework, 1);
}

TEST(Scroller, SetFocusSilentFlagsTheFocusingWhileItRuns) {
    TTestScroller s, other;
    s.SetFocusSilent();
    // Moves the focus away so that the next SetFocus enters the scroller a second time, this time
    // without the silent flag.
    other.SetFocus();
    s.SetFocus();
    EXPECT_EQ(s.EnteredSilently, (std::vector<bool>{true, false}));
    EXPECT_FALSE(s.SilentFocusing());
    other.SetFocus();
}

TEST(Scroller, BiDiModeIsStored) {
    TRVScroller s;
    s.SetBiDiMode(rvbdRightToLeft);
    EXPECT_EQ(s.BiDiMode(), rvbdRightToLeft);
}

// ---------------------------------------------------------------- chosen sub-document

namespace {

// A cell-like document whose in-place editor is another scroller; logs Deselect calls.
class TChosenData : public rvtest::TRVTestFormattedData {
public:
    rtl::TObject* GetEditor() override { return Editor; }
    // The call is logged before the inherited work as "deselect nil" or "deselect item", with "
    // event" added when MakeEvent is set, so tests can compare both arguments as text.
    void Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) override {
        Log(std::string("deselect ") + (NewPartiallySelected ? "item" : "nil") + (MakeEvent ? " event" : ""));
        rvtest::TRVTestFormattedData::Deselect(NewPartiallySelected, MakeEvent);
    }
    // Answers the document itself unless Inner is set, which lets a test separate the chosen
    // document from the one that does the work for it.
    TCustomRVData* GetRVData() override { return Inner ? Inner : this; }
    rtl::TObject* Editor = nullptr;
    TCustomRVData* Inner = nullptr;
};

class TChosenItem : public TRVTextItemInfo {
public:
    TChosenItem() : TRVTextItemInfo(nullptr) {}
    void CleanUpChosen() override { ++CleanUps; }
    int CleanUps = 0;
};

// An in-place editor that clears its document's link when it is freed, as a cell editor does.
class TEditorScroller : public TRVScroller {
public:
    explicit TEditorScroller(TChosenData* AData, bool* AFreed) : Data(AData), Freed(AFreed) {}
    ~TEditorScroller() override {
        // Clearing the link here is what makes the owner see no editor after the deletion. Either
        // pointer may be null: a test that unlinks by hand sets Data to null, and Freed is given
        // only where the deletion is checked.
        if (Data) Data->Editor = nullptr;
        if (Freed) *Freed = true;
    }
    TChosenData* Data;
    bool* Freed;
};

}  // namespace

TEST(ScrollerChosen, AssignStoresAndReplacingUnassignsTheOldChoice) {
    TTestScroller s;
    TChosenData a, b;
    TChosenItem itemA, itemB;
    s.AssignChosenRVData(&a, &itemA);
    EXPECT_EQ(s.ChosenRVData(), &a);
    EXPECT_EQ(s.ChosenItem(), &itemA);
    // Choosing the same document again changes nothing.
    s.AssignChosenRVData(&a, &itemB);
    EXPECT_EQ(s.ChosenItem(), &itemA);
    EXPECT_TRUE(a.Events.empty());
    s.AssignChosenRVData(&b, &itemB);
    EXPECT_EQ(s.ChosenRVData(), &b);
    EXPECT_EQ(s.ChosenItem(), &itemB);
    // The old document is deselected with no new item and no event, and its own item is cleaned up
    // once. The new item is untouched.
    EXPECT_EQ(a.EventsText(), "deselect nil");
    EXPECT_EQ(itemA.CleanUps, 1);
    EXPECT_EQ(itemB.CleanUps, 0);
}

TEST(ScrollerChosen, UnassignActsOnlyForTheChosenDocumentOrItsRVData) {
    TTestScroller s;
    TChosenData chosen, stranger, inner;
    chosen.Inner = &inner;
    TChosenItem item;
    s.AssignChosenRVData(&chosen, &item);
    EXPECT_EQ(s.ChosenRVData(), &inner);  // the GetRVData of the chosen document
    // Neither an unrelated document nor null matches the choice, so both calls leave the item in
    // place and uncleaned.
    s.UnassignChosenRVData(&stranger);
    s.UnassignChosenRVData(nullptr);
    EXPECT_EQ(s.ChosenItem(), &item);
    EXPECT_EQ(item.CleanUps, 0);
    s.UnassignChosenRVData(&inner);
    EXPECT_EQ(s.ChosenRVData(), nullptr);
    EXPECT_EQ(s.ChosenItem(), nullptr);
    EXPECT_EQ(item.CleanUps, 1);
    // The document deselected is the chosen one's GetRVData, without event.
    EXPECT_EQ(inner.EventsText(), "deselect nil");
    EXPECT_TRUE(chosen.Events.empty());
    // Nothing chosen: nothing happens.
    s.UnassignChosenRVData(&inner);
    EXPECT_EQ(item.CleanUps, 1);
}

TEST(ScrollerChosen, SilentReplaceKeepsTheItemUnlessNil) {
    TTestScroller s;
    TChosenData a, b;
    TChosenItem item;
    s.AssignChosenRVData(&a, &item);
    // Unlike AssignChosenRVData, this swaps the document without deselecting the old one or
    // cleaning up the item, which then belongs to the new document.
    s.SilentReplaceChosenRVData(&b);
    EXPECT_EQ(s.ChosenRVData(), &b);
    EXPECT_EQ(s.ChosenItem(), &item);
    s.SilentReplaceChosenRVData(nullptr);
    EXPECT_EQ(s.ChosenRVData(), nullptr);
    EXPECT_EQ(s.ChosenItem(), nullptr);
    EXPECT_TRUE(a.Events.empty());
    EXPECT_EQ(item.CleanUps, 0);
}

namespace {
class TDyingScroller : public TRVScroller {
public:
    ~TDyingScroller() override {
        // The mark must be set before unassigning, since it is what suppresses the Deselect call.
        // The item's clean-up does not depend on it.
        MarkDestroying();
        UnassignChosenRVData(Data);
    }
    TChosenData* Data = nullptr;
};
}  // namespace

TEST(ScrollerChosen, ADyingControlDoesNotDeselectButStillCleansUp) {
    TChosenData data;
    TChosenItem item;
    {
        // The inner block ends the scroller's life while the document and the item still exist, so
        // both can be examined afterwards.
        TDyingScroller s;
        s.Data = &data;
        s.AssignChosenRVData(&data, &item);
    }
    EXPECT_TRUE(data.Events.empty());
    EXPECT_EQ(item.CleanUps, 1);
}

TEST(ScrollerChosen, DestroyInplaceFreesTheEditorAndFocusesSilently) {
    TTestScroller s;
    TChosenData data;
    TChosenItem item;
    bool freed = false;
    s.AssignChosenRVData(&data, &item);
    // The editor has to come from the heap because DestroyInplace deletes it. Its destructor
    // resets data.Editor, so the scroller then finds no editor through the document.
    data.Editor = new TEditorScroller(&data, &freed);  // freed by DestroyInplace
    EXPECT_EQ(s.InplaceEditor(), data.Editor);
    s.DestroyInplace();
    EXPECT_TRUE(freed);
    EXPECT_EQ(s.InplaceEditor(), nullptr);
    EXPECT_TRUE(s.IsFocused());
    EXPECT_EQ(s.EnteredSilently, (std::vector<bool>{true}));
    // Nothing to free: nothing happens.
    s.DestroyInplace();
    // The count stays at 1 because without an editor the second call does not take the focus
    // again.
    EXPECT_EQ(s.EnteredSilently.size(), 1u);
    // The chosen document stays chosen.
    EXPECT_EQ(s.ChosenRVData(), &data);
}

TEST(ScrollerChosen, FocusedExFollowsTheChainOfInplaceEditors) {
    TTestScroller root;
    TChosenData cell, innerCell;
    TEditorScroller editor(&cell, nullptr), innerEditor(&innerCell, nullptr);
    root.AssignChosenRVData(&cell, nullptr);
    cell.Editor = &editor;
    // The middle editor is itself a scroller with a chosen document, which forms the chain root,
    // cell, editor, innerCell, innerEditor that FocusedEx follows.
    editor.AssignChosenRVData(&innerCell, nullptr);
    innerCell.Editor = &innerEditor;

    TControl elsewhere;
    elsewhere.SetFocus();
    EXPECT_FALSE(root.FocusedEx());
    innerEditor.SetFocus();
    EXPECT_TRUE(root.FocusedEx());
    EXPECT_TRUE(editor.FocusedEx());
    EXPECT_TRUE(innerEditor.FocusedEx());
    // Entering a control of the chain hands the focus down to its innermost editor.
    root.SetFocus();
    EXPECT_TRUE(innerEditor.IsFocused());
    // A chain that ends at the middle editor.
    innerCell.Editor = nullptr;
    editor.SetFocus();
    EXPECT_TRUE(root.FocusedEx());
    EXPECT_TRUE(editor.FocusedEx());
    // The innermost editor is out of the chain and without focus, while the root still finds the
    // focused middle editor through its own chosen cell.
    EXPECT_FALSE(innerEditor.FocusedEx());
    elsewhere.SetFocus();
    cell.Editor = nullptr;
    innerCell.Editor = nullptr;
    // With Data null the destructors of these editors skip their link reset, as the links were
    // already cut by hand above.
    editor.Data = innerEditor.Data = nullptr;
}

TEST(ScrollerChosen, EnteringHandsTheFocusToTheInplaceEditor) {
    TTestScroller root;
    TChosenData cell;
    TEditorScroller editor(&cell, nullptr);
    root.AssignChosenRVData(&cell, nullptr);
    cell.Editor = &editor;
    TControl elsewhere;
    elsewhere.SetFocus();
    root.SetFocus();
    EXPECT_TRUE(editor.IsFocused());
    // The root no longer has the focus itself, yet FocusedEx is true because its in-place editor
    // has it.
    EXPECT_TRUE(root.FocusedEx());
    elsewhere.SetFocus();
    cell.Editor = nullptr;
    editor.Data = nullptr;
}
