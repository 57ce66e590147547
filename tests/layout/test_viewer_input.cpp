// The viewer control's input: deferred events through the message queue, triple clicks, the
// auto-scroll steps and timer, the conversions and states of presses and releases, leaving,
// keys, the context menu and the processing after scrolling.
#include <QCursor>

#include "ViewerInputTestUtil.h"
#include "support/RVTestEventLoop.h"
#include "fmx/DragDrop.h"
#include "support/RVTestFailureMode.h"

using namespace viewerinputtest;

namespace {

// Cuts each UTF-16 unit to a char, which keeps ASCII text intact and nothing beyond it.
std::string Narrow(const TRVUnicodeString& s) { return std::string(s.begin(), s.end()); }

// A record that counts its destruction.
template <class T>
struct TCounted : T {
    // The counter is held by reference, so it has to outlive the record, including the time the
    // record waits in the queue.
    explicit TCounted(int& Freed) : FreedCount(Freed) {}
    // The override compiles because the base destructor is virtual, so deleting the record through
    // an rtl::TObject pointer is counted as well.
    ~TCounted() override { ++FreedCount; }
    int& FreedCount;
};

// Ownership passes to the queue: the record is released from its typed pointer and wrapped again
// as an rtl::TObject. All events share one message number, and the record's Event field tells them
// apart.
void Post(rtl::TObject* Target, std::unique_ptr<TRVMessageData> Data) {
    RVPostMessage(Target, RVMSG_POSTEDEVENT, 0, std::unique_ptr<rtl::TObject>(Data.release()), false);
}

// T has to be the class that belongs to the event; a record of the wrong class is freed without
// any action, as a later test shows.
template <class T>
std::unique_ptr<T> Record(TRVEventType Event) {
    auto r = std::make_unique<T>();
    r->Event = Event;
    return r;
}

using InputEvents = InputTest;

TEST_F(InputEvents, PostedEventsAreRaisedInPostingOrderOnlyWhenTheQueueRuns) {
    V->Data()->CallBase = false;
    // The handlers below write to the same log that receives the document's own entries, so one
    // comparison checks the order across both.
    auto& log = V->Log();
    V->OnJump = [&](rtl::TObject* Sender, Integer id) {
        EXPECT_EQ(Sender, V.get());
        log.push_back("jump " + std::to_string(id));
    };
    V->OnRVDblClick = [&](TCustomRodoVuda*, const TRVUnicodeString& Word, Integer StyleNo) {
        log.push_back("rvdblclick " + Narrow(Word) + " " + std::to_string(StyleNo));
    };
    // Builds a handler for either mouse event. Name is captured by value because the parameter is
    // gone when the handler runs, while log is a reference that stays valid for the whole test.
    auto mouse = [&](const char* Name) {
        return [&log, Name](TCustomRodoVuda*, fmx::TMouseButton B, fmx::TShiftState Shift, Integer ItemNo, float X,
                   float Y) {
            log.push_back(std::string(Name) + " " + TMouseLogData::Button(B) + " " + std::to_string(ItemNo) + " " +
                          TMouseLogData::Pt(X, Y) + (Shift.Contains(fmx::ssShift) ? " shift" : ""));
        };
    };
    V->OnRVMouseDown = mouse("rvdown");
    V->OnRVMouseUp = mouse("rvup");
    V->OnClick = [&](rtl::TObject*) { log.push_back("click"); };
    V->OnDblClick = [&](rtl::TObject*) { log.push_back("onDblClick"); };
    V->OnDragDrop = [&](rtl::TObject*, const fmx::TDragObject& D, const fmx::TPointF& P) {
        log.push_back("drop " + Narrow(D.Text) + " " + TMouseLogData::Pt(P.X, P.Y));
    };
    V->OnDragEnd = [&](rtl::TObject*) { log.push_back("dragend"); };

    auto dbl = Record<TRVDblClickMessageData>(rvetRVDblClick);
    dbl->ClickedWord = u"word";
    dbl->StyleNo = 2;
    Post(V.get(), std::move(dbl));
    auto jump = Record<TRVJumpMessageData>(rvetJump);
    jump->id = 5;
    Post(V.get(), std::move(jump));
    auto up = Record<TRVMouseUpDownMessageData>(rvetRVMouseUp);
    up->Button = fmx::mbRight;
    up->ItemNo = 3;
    up->X = 5;
    up->Y = 6;
    up->Shift = {fmx::ssShift};
    Post(V.get(), std::move(up));
    // Button is left unset: the expected "rvdown L 4 7,8" relies on the left button being the
    // record's default.
    auto down = Record<TRVMouseUpDownMessageData>(rvetRVMouseDown);
    down->ItemNo = 4;
    down->X = 7;
    down->Y = 8;
    Post(V.get(), std::move(down));
    Post(V.get(), Record<TRVClickMessageData>(rvetClick));
    // This single record gives two entries, "onDblClick" from the control's event and then
    // "dblclick" from the document.
    Post(V.get(), Record<TRVMessageData>(rvetDblClick));
    Post(V.get(), Record<TRVTripleClickMessageData>(rvetTripleClick));
    auto move = Record<TRVMouseMoveMessageData>(rvetMouseMove);
    move->X = 11;
    move->Y = 12;
    move->Shift = {fmx::ssLeft};
    Post(V.get(), std::move(move));
    auto drop = Record<TRVDNDMessageData>(rvetDragDrop);
    drop->X = 13;
    drop->Y = 14;
    drop->Data.Text = u"text";
    Post(V.get(), std::move(drop));
    Post(V.get(), Record<TRVMessageData>(rvetEndDrag));
    // A tap leaves no trace in the log: nothing is expected after "dragend".
    Post(V.get(), Record<TRVMessageData>(rvetTap));
    // Posted last and recorded in LongTaps instead of the log. Since delivery follows posting
    // order, a filled LongTaps means that the earlier records have been handled, which makes it
    // the condition to wait for.
    auto tap = Record<TRVGestureMessageData>(rvetLongTap);
    tap->Pt = {15, 16};
    Post(V.get(), std::move(tap));

    EXPECT_TRUE(log.empty());  // nothing inside the poster
    ASSERT_TRUE(rvtest::PumpUntil([&] { return !V->LongTaps.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"rvdblclick word 2", "jump 5", "rvup R 3 5,6 shift", "rvdown L 4 7,8",
                       "click", "onDblClick", "dblclick", "tripleclick", "move 11,12 [L]", "drop text 13,14",
                       "dragend"}));
    ASSERT_EQ(V->LongTaps.size(), 1u);
    EXPECT_EQ(V->LongTaps[0].X, 15);
    EXPECT_EQ(V->LongTaps[0].Y, 16);
    EXPECT_EQ(RVMessagingSystem()->PendingCount(), 0);
}

TEST_F(InputEvents, EveryRecordIsFreedAfterDispatchAlsoWhenTheActionRaises) {
    // The application's handler raises: the queued delivery's guard reports it in a program's mode
    // (the test programs abort instead) and goes on.
    rvtest::TUnexpectedErrorModeScope program;
    // Five counted records are posted, and the wait below ends when all five are destroyed,
    // whether they led to an action or not.
    int freed = 0;
    std::vector<Integer> jumps;
    V->OnJump = [&](rtl::TObject*, Integer id) {
        jumps.push_back(id);
        // The first jump fails and the second does not, so a 2 in the list proves that delivery
        // went on after the exception.
        if (id == 1) throw rtl::Exception(u"handler failed");
    };
    // Built by hand because Record creates its object without arguments, while TCounted needs the
    // counter.
    auto first = std::make_unique<TCounted<TRVJumpMessageData>>(freed);
    first->Event = rvetJump;
    first->id = 1;
    Post(V.get(), std::move(first));
    auto second = std::make_unique<TCounted<TRVJumpMessageData>>(freed);
    second->Event = rvetJump;
    second->id = 2;
    Post(V.get(), std::move(second));
    // A tap, a record of the wrong class for its event and an unknown event: freed, no action.
    auto tap = std::make_unique<TCounted<TRVMessageData>>(freed);
    tap->Event = rvetTap;
    Post(V.get(), std::move(tap));
    // The event calls for a double-click record with a word and a style number, which this plain
    // record lacks, so its class must be checked before those fields are read.
    auto wrong = std::make_unique<TCounted<TRVMessageData>>(freed);
    wrong->Event = rvetRVDblClick;
    Post(V.get(), std::move(wrong));
    auto unknown = std::make_unique<TCounted<TRVMessageData>>(freed);
    unknown->Event = TRVEventType(200);
    Post(V.get(), std::move(unknown));
    bool dbl = false;
    // Setting the handler after posting is early enough, because nothing is delivered until the
    // queue is pumped.
    V->OnRVDblClick = [&](TCustomRodoVuda*, const TRVUnicodeString&, Integer) { dbl = true; };

    ASSERT_TRUE(rvtest::PumpUntil([&] { return freed == 5; }));
    EXPECT_EQ(jumps, (std::vector<Integer>{1, 2}));  // the failing handler did not stop the rest
    EXPECT_FALSE(dbl);
    EXPECT_TRUE(V->Log().empty());
}

TEST_F(InputEvents, RecordsWaitingForAFreedControlAreFreedUndelivered) {
    int freed = 0;
    bool raised = false;
    V->OnJump = [&](rtl::TObject*, Integer) { raised = true; };
    for (int i = 0; i < 3; ++i) {
        auto r = std::make_unique<TCounted<TRVJumpMessageData>>(freed);
        r->Event = rvetJump;
        Post(V.get(), std::move(r));
    }
    V->SetTempCanvas(nullptr);
    // Destroying the control must discard its waiting messages at once: the count is checked right
    // after this, without pumping the queue.
    V.reset();
    EXPECT_EQ(freed, 3);
    // A control made afterwards (maybe at the same address) receives nothing.
    V = std::make_unique<TInputViewer>();
    V->OnJump = [&](rtl::TObject*, Integer) { raised = true; };
    // The condition never holds, so the queue is pumped until the limit of 50 runs out, giving a
    // stray message the time to arrive.
    rvtest::PumpUntil([] { return false; }, 50);
    EXPECT_FALSE(raised);
}

// ---------------------------------------------------------------- triple click

TEST_F(InputEvents, ATripleClickIsALeftPressWithin500MsOfTheDoubleClickPress) {
    // The distance in time counts in both directions, so a clock that was set back is handled too:
    // from 100200 to 99700 is 500 and still a triple click, to 99699 is 501 and is not.
    struct Case {
        const char* Name;
        int64_t Delay;  // from the double-click press to the third press
        bool RightPressBetween;
        bool Triple;
    } cases[] = {
        {"at 500 ms", 500, false, true},
        {"at 501 ms", 501, false, false},
        {"at once", 0, false, true},
        {"clock 500 ms back", -500, false, true},
        {"clock 501 ms back", -501, false, false},
        {"a right press between changes nothing", 300, true, true},
    };
    V->Data()->CallBase = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The control reads its time from this field, so the delays are exact and need no waiting.
        V->Now = 100000;
        V->MouseDown(fmx::mbLeft, {}, 10, 10);
        V->MouseUp(fmx::mbLeft, {}, 10, 10);
        // Zero means that no double click is waiting for a third press; a plain press leaves it
        // so.
        EXPECT_EQ(V->DblClickTime(), 0u);
        V->Now += 200;
        // The press marked ssDouble stores its time, 100000 + 200 = 100200, and the release after
        // it does not clear that.
        V->MouseDown(fmx::mbLeft, {fmx::ssDouble}, 10, 10);
        V->MouseUp(fmx::mbLeft, {}, 10, 10);
        EXPECT_EQ(V->DblClickTime(), 100200u);
        if (c.RightPressBetween) {
            V->MouseDown(fmx::mbRight, {}, 10, 10);
            EXPECT_EQ(V->DblClickTime(), 100200u);
        }
        // Computed in 64 bits so that a negative delay is subtracted properly before the result is
        // turned back into the unsigned clock value.
        V->Now = Cardinal(int64_t(100200) + c.Delay);
        V->Log().clear();
        // The point differs from the earlier 10,10, so a small movement between the presses does
        // not prevent a triple click.
        V->MouseDown(fmx::mbLeft, {}, 12, 14);
        // The stored time is used up whether or not the press was in time, so a fourth press
        // cannot count as another triple click.
        EXPECT_EQ(V->DblClickTime(), 0u);
        if (c.Triple) {
            // Posted, not run here, and the press goes no further.
            EXPECT_TRUE(V->Log().empty());
            ASSERT_TRUE(rvtest::PumpUntil([&] { return !V->Log().empty(); }));
            EXPECT_EQ(V->Log(), std::vector<std::string>{"tripleclick"});
        } else {
            // A late press is an ordinary one: it reaches the document directly, and nothing is
            // posted.
            EXPECT_EQ(V->Log(), std::vector<std::string>{"down L 12,14"});
            EXPECT_EQ(RVMessagingSystem()->PendingCount(), 0);
        }
        V->MouseUp(fmx::mbLeft, {}, 12, 14);
        V->Log().clear();
    }
}

// ---------------------------------------------------------------- auto-scroll

TEST_F(InputTest, AutoScrollStepsFollowTheDistanceOutsideTheControl) {
    // Inside the control, edges included, the step is 0; up to 20 outside it is 1, and beyond that
    // 10, negative above or to the left. At Y 320 the distance is 320 - 300 = 20, giving 1, and at
    // 320.5 it is 20.5, giving 10.
    struct Case {
        float P;
        Integer Step;
    };
    // The control is 400 x 300.
    const Case vertical[] = {{-25, -10}, {-20.5f, -10}, {-20, -1}, {-5, -1}, {-0.5f, -1}, {0, 0}, {150, 0},
        {300, 0}, {300.5f, 1}, {320, 1}, {320.5f, 10}, {325, 10}};
    const Case horizontal[] = {{-21, -10}, {-20, -1}, {-1, -1}, {0, 0}, {400, 0}, {401, 1}, {420, 1}, {421, 10}};
    for (const Case& c : vertical) {
        // The other coordinate stays at 100, well inside, so its step must be 0; the loop for X
        // does the same the other way round.
        V->MouseMove({}, 100, c.P);
        EXPECT_EQ(V->VScrollDelta, c.Step) << "Y " << c.P;
        EXPECT_EQ(V->HScrollDelta, 0);
    }
    for (const Case& c : horizontal) {
        V->MouseMove({}, c.P, 100);
        EXPECT_EQ(V->HScrollDelta, c.Step) << "X " << c.P;
        EXPECT_EQ(V->VScrollDelta, 0);
    }
}

TEST_F(InputTest, TheAutoScrollTimerScrollsByTheStepsFromPressToRelease) {
    QCursor::setPos(-1000, -1000);  // the re-sent pointer position stays outside
    V->Data()->CallBase = false;
    AddLines(100);
    // The steps below reach position 21, so the range has to be longer than that, or the expected
    // values would be cut off at the end.
    ASSERT_GT(V->VScrollMax(), 100);
    EXPECT_EQ(V->ScrollTimer(), nullptr);
    V->MouseDown(fmx::mbLeft, {fmx::ssLeft}, 10, 10);
    ASSERT_NE(V->ScrollTimer(), nullptr);
    EXPECT_TRUE(V->ScrollTimerActive);
    EXPECT_TRUE(V->ScrollTimer()->Enabled());
    EXPECT_EQ(V->ScrollTimer()->Interval(), 100u);
    // Positions add up from tick to tick: Y 330 is 30 below the control and adds 10 twice, 310
    // adds 1 for 21, -25 takes 10 for 11, -5 takes 1 for 10, and 100 is inside and leaves 10.
    struct Step {
        float Y;
        float Pos;  // after one tick
    } steps[] = {{150, 0}, {330, 10}, {330, 20}, {310, 21}, {-25, 11}, {-5, 10}, {100, 10}};
    for (const Step& s : steps) {
        V->MouseMove({fmx::ssLeft}, 10, s.Y);
        V->Tick();
        EXPECT_EQ(V->VScrollPos(), s.Pos) << "pointer at " << s.Y;
    }
    V->MouseUp(fmx::mbLeft, {}, 10, 100);
    EXPECT_EQ(V->ScrollTimer(), nullptr);
    EXPECT_FALSE(V->ScrollTimerActive);
}

TEST_F(InputTest, OnlyALeftMousePressStartsTheAutoScrollTimer) {
    V->Data()->CallBase = false;
    V->MouseDown(fmx::mbRight, {}, 10, 10);
    EXPECT_FALSE(V->ScrollTimerActive);
    // A press that comes from touch does not start the timer, although its button is the left one.
    V->MouseDown(fmx::mbLeft, {fmx::ssTouch}, 10, 10);
    EXPECT_FALSE(V->ScrollTimerActive);
    V->SetStyle(nullptr);
    V->MouseDown(fmx::mbLeft, {}, 10, 10);
    EXPECT_FALSE(V->ScrollTimerActive);
    // Slow, and a second activation keeps the running timer.
    V->ActivateScrollTimer(true);
    ASSERT_NE(V->ScrollTimer(), nullptr);
    EXPECT_EQ(V->ScrollTimer()->Interval(), 300u);
    // The timer already runs at the slow interval of 300, and asking for the normal speed does not
    // replace it or change its interval.
    V->ActivateScrollTimer(false);
    EXPECT_EQ(V->ScrollTimer()->Interval(), 300u);
    V->DeactivateScrollTimer();
    EXPECT_EQ(V->ScrollTimer(), nullptr);
    // Deactivating without a timer does nothing, so callers need not check first.
    V->DeactivateScrollTimer();
    EXPECT_FALSE(V->ScrollTimerActive);
}

// ---------------------------------------------------------------- presses and releases

TEST_F(InputTest, APressMarksTheDocumentAndReachesItWithThePoint) {
    V->Data()->CallBase = false;
    TRodoVudaRVData* d = V->RVData.get();
    EXPECT_FALSE(d->State.Contains(rvstDoNotTab));
    V->MouseDown(fmx::mbLeft, {fmx::ssTouch}, 10, 20);
    EXPECT_TRUE(d->State.Contains(rvstDoNotTab));
    EXPECT_TRUE(d->State.Contains(rvstTouchMouseDown));
    // The touch mark describes the latest press, so a press without ssTouch has to clear it even
    // with no release in between.
    V->MouseDown(fmx::mbLeft, {}, 30, 40);
    EXPECT_FALSE(d->State.Contains(rvstTouchMouseDown));
    EXPECT_EQ(V->Log(), (std::vector<std::string>{"down L 10,20", "down L 30,40"}));
}

TEST_F(InputTest, WithoutAStyleSheetTheDocumentSeesNoMouse) {
    V->SetStyle(nullptr);
    V->MouseDown(fmx::mbLeft, {}, 10, 20);
    V->MouseMove({fmx::ssLeft}, 11, 21);
    V->MouseUp(fmx::mbRight, {}, 12, 22);
    EXPECT_TRUE(V->Log().empty());
    // A press marks the document with this state, as the previous test shows, so its absence
    // proves that the press stopped before the document.
    EXPECT_FALSE(V->RVData->State.Contains(rvstDoNotTab));
}

TEST_F(InputTest, AReleaseClearsTheCaretFollowingTheMouseAlsoWhenTheDocumentFails) {
    V->Data()->CallBase = false;
    V->RVData->State.Include(rvstCaretFollowsMouse);
    // Makes the document's release handling throw. The exception must reach the caller, and the
    // caret state must be cleared on that path too.
    V->Data()->FailMouseUp = true;
    EXPECT_THROW(V->MouseUp(fmx::mbLeft, {}, 5, 5), rtl::Exception);
    EXPECT_FALSE(V->RVData->State.Contains(rvstCaretFollowsMouse));
    // Without a style sheet too.
    V->SetStyle(nullptr);
    V->RVData->State.Include(rvstCaretFollowsMouse);
    V->MouseUp(fmx::mbLeft, {}, 5, 5);
    EXPECT_FALSE(V->RVData->State.Contains(rvstCaretFollowsMouse));
}

TEST_F(InputTest, KineticScrollingWaitsWhileTheDocumentMakesASelection) {
    V->Data()->CallBase = false;
    V->AniCalculations()->SetMouseTracking(true);
    V->MouseDown(fmx::mbLeft, {}, 10, 10);
    EXPECT_TRUE(V->AniCalculations()->Down());
    V->MouseUp(fmx::mbLeft, {}, 10, 10);
    EXPECT_FALSE(V->AniCalculations()->Down());
    // Set before the press: while a selection is being made, the press is not passed on to the
    // scrolling calculations, so Down stays false.
    V->RVData->State.Include(rvstMakingSelection);
    V->MouseDown(fmx::mbLeft, {}, 10, 10);
    EXPECT_FALSE(V->AniCalculations()->Down());
}

TEST_F(InputTest, LeavingReachesTheDocumentUnlessTheRootIgnoresIt) {
    V->Data()->CallBase = false;
    int raised = 0;
    V->OnMouseLeave = [&](rtl::TObject*) { ++raised; };
    V->DoMouseLeave();
    // With the flag set the second leave is swallowed, so the log holds a single "leave" for two
    // calls.
    V->Flags.Include(rvflIgnoreMouseLeave);
    V->DoMouseLeave();
    EXPECT_EQ(V->Log(), std::vector<std::string>{"leave"});
    EXPECT_EQ(raised, 0);  // the framework's event is replaced
}

TEST_F(InputTest, ADoubleClickRaisesTheFrameworkEventThenReachesTheDocument) {
    V->Data()->CallBase = false;
    V->OnDblClick = [&](rtl::TObject*) { V->Log().push_back("onDblClick"); };
    V->DblClick();
    EXPECT_EQ(V->Log(), (std::vector<std::string>{"onDblClick", "dblclick"}));
}

TEST_F(InputTest, GenerateMouseMoveResendsThePointerInsideTheClientArea) {
    V->Data()->CallBase = false;
    // The client area is 400 x 300 with its right and bottom edges outside: 399,299 is resent,
    // while X 400 and Y 300 are not.
    struct Case {
        int X, Y;
        const char* Move;  // null: none
    } cases[] = {{30, 40, "move 30,40"}, {0, 0, "move 0,0"}, {399, 299, "move 399,299"}, {400, 40, nullptr},
        {30, 300, nullptr}, {-1, 40, nullptr}};
    for (const Case& c : cases) {
        QCursor::setPos(c.X, c.Y);
        // Some platforms ignore setPos, and the cases would then be judged by a wrong position, so
        // the test is skipped there.
        if (QCursor::pos() != QPoint(c.X, c.Y)) GTEST_SKIP() << "the platform keeps no pointer position";
        V->Log().clear();
        V->GenerateMouseMove();
        EXPECT_EQ(V->Log(), c.Move ? std::vector<std::string>{c.Move} : std::vector<std::string>{})
            << c.X << "," << c.Y;
    }
    QCursor::setPos(30, 40);
    // During a selection the resent move carries the left button, although no button is passed in,
    // so the document sees it as part of the drag.
    V->RVData->State.Include(rvstMakingSelection);
    V->Log().clear();
    V->GenerateMouseMove();
    EXPECT_EQ(V->Log(), std::vector<std::string>{"move 30,40 [L]"});
}

// ---------------------------------------------------------------- keys and focus

TEST_F(InputTest, TabMovesTheFocusOnlyWithTheModifiersOfTheTabNavigation) {
    // Plain Tab navigation accepts Shift but neither Ctrl nor Alt; Ctrl+Tab navigation requires
    // Ctrl, accepts Shift and refuses Alt; rvtnNone does not react to Tab.
    struct Case {
        TRVTabNavigationType Nav;
        fmx::TShiftState Shift;
        bool Navigates;
    } cases[] = {
        {rvtnTab, {}, true},
        {rvtnTab, {fmx::ssShift}, true},
        {rvtnTab, {fmx::ssCtrl}, false},
        {rvtnTab, {fmx::ssAlt}, false},
        {rvtnCtrlTab, {fmx::ssCtrl}, true},
        {rvtnCtrlTab, {fmx::ssCtrl, fmx::ssShift}, true},
        {rvtnCtrlTab, {}, false},
        {rvtnCtrlTab, {fmx::ssCtrl, fmx::ssAlt}, false},
        {rvtnNone, {}, false},
    };
    for (const Case& c : cases) {
        V->SetTabNavigation(c.Nav);
        // Tab navigation clears a pending rvstDoNotTab first; nothing else does here.
        V->RVData->State.Include(rvstDoNotTab);
        // Key and character are variables because KeyDown takes them by reference and may change
        // them.
        Word key = fmx::vkTab;
        char16_t ch = 0;
        V->KeyDown(key, ch, c.Shift);
        EXPECT_EQ(!V->RVData->State.Contains(rvstDoNotTab), c.Navigates)
            << int(c.Nav) << " shift " << c.Shift.Contains(fmx::ssShift) << " ctrl " << c.Shift.Contains(fmx::ssCtrl)
            << " alt " << c.Shift.Contains(fmx::ssAlt);
    }
}

TEST_F(InputTest, TheCopyShortcutCopiesAndConsumesTheKey) {
    AddLines(2);
    // The copy cases need a selection, since without one there is nothing to copy.
    V->RVData->SelectAll();
    int copies = 0, keyEvents = 0;
    V->OnCopy() = [&](rtl::TObject*) { ++copies; };
    V->OnKeyDown = [&](rtl::TObject*, Word&, char16_t&, fmx::TShiftState) { ++keyEvents; };
    // The modifiers must match exactly: Ctrl+C copies, but adding Shift or Alt to it does not.
    struct Case {
        Word Key;
        fmx::TShiftState Shift;
        bool Copies;
    } cases[] = {
        {'C', {fmx::ssCtrl}, true},
        {fmx::vkInsert, {fmx::ssCtrl}, true},
        {'C', {fmx::ssCtrl, fmx::ssShift}, false},
        {'C', {fmx::ssCtrl, fmx::ssAlt}, false},
        {'C', {}, false},
        {'X', {fmx::ssCtrl}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        Word key = c.Key;
        char16_t ch = 0;
        const int before = copies;
        V->KeyDown(key, ch, c.Shift);
        EXPECT_EQ(copies - before, c.Copies ? 1 : 0) << "key " << c.Key;
        // A consumed key is set to 0, which tells the caller that it was handled; any other key
        // comes back unchanged.
        EXPECT_EQ(key, c.Copies ? 0 : c.Key) << "key " << c.Key;
        // OnKeyDown is raised once for each key, including those that the copy shortcut consumes.
        EXPECT_EQ(keyEvents, ++n);
    }
}

TEST_F(InputTest, FocusChangesRepaintOnlyWithAStyleSheet) {
    V->Repaints = 0;
    V->DoEnter();
    V->DoExit();
    // One repaint for gaining the focus and one for losing it.
    EXPECT_EQ(V->Repaints, 2);
    V->SetStyle(nullptr);
    V->Repaints = 0;
    V->DoEnter();
    V->DoExit();
    EXPECT_EQ(V->Repaints, 0);
}

// ---------------------------------------------------------------- context menu

class InputMenu : public InputTest {
protected:
    // The base set-up runs first because the service watches the control it creates. The service
    // replaces the current one for the whole process, so the old one is kept for TearDown.
    void SetUp() override {
        InputTest::SetUp();
        Service = std::make_shared<TRecordingPopupService>();
        Service->Watch = V.get();
        Previous = fmx::SetPopupMenuService(Service);
    }
    // Undone in reverse order: the previous service is back before the base class cleans up.
    void TearDown() override {
        fmx::SetPopupMenuService(Previous);
        InputTest::TearDown();
    }
    std::shared_ptr<TRecordingPopupService> Service;
    std::shared_ptr<fmx::IFMXPopupMenuService> Previous;
};

TEST_F(InputMenu, ARightReleaseShowsTheBuiltInMenuWithCopyOnlyForASelection) {
    AddLines(3);
    V->SetPosition(50, 60);  // a top-level control: its place is its place on the screen
    // The menu point is the control's place plus the release point: 50 + 30 = 80 and 60 + 40 =
    // 100.
    V->MouseUp(fmx::mbRight, {}, 30, 40);
    ASSERT_EQ(Service->Shown.size(), 1u);
    EXPECT_EQ(Service->Shown[0].Menu, V->InternalPopupMenu());
    EXPECT_EQ(Service->Shown[0].Items, "copy:0 selectall:1");
    EXPECT_EQ(Service->Shown[0].Point.X, 80);
    EXPECT_EQ(Service->Shown[0].Point.Y, 100);
    // The service noted the flag while the menu was open; afterwards it must be gone, or the
    // control would go on ignoring the pointer leaving it.
    EXPECT_TRUE(Service->Shown[0].IgnoreMouseLeave);
    EXPECT_FALSE(V->Flags.Contains(rvflIgnoreMouseLeave));
    EXPECT_EQ(V->InternalPopupMenu()->PopupComponent(), V.get());
    V->RVData->SelectAll();
    V->ShowPopupMenu(1, 1);
    ASSERT_EQ(Service->Shown.size(), 2u);
    EXPECT_EQ(Service->Shown[1].Items, "copy:1 selectall:1");
    // A left release shows nothing.
    V->MouseUp(fmx::mbLeft, {}, 30, 40);
    EXPECT_EQ(Service->Shown.size(), 2u);
    // The texts.
    EXPECT_EQ(V->InternalPopupMenu()->Items(0)->Text(), u"Copy");
    EXPECT_EQ(V->InternalPopupMenu()->Items(1)->Text(), u"Select All");
}

TEST_F(InputMenu, TheStandardContextPopupFlagSuppressesTheMenu) {
    V->Flags.Include(rvflStandardWMContextPopup);
    V->MouseUp(fmx::mbRight, {}, 30, 40);
    EXPECT_TRUE(Service->Shown.empty());
    // The suppressed menu must not leave the mouse-leave flag behind either.
    EXPECT_FALSE(V->Flags.Contains(rvflIgnoreMouseLeave));
}

TEST_F(InputMenu, ChosenItemsCopyAndSelectAll) {
    AddLines(3);
    int copies = 0;
    V->OnCopy() = [&](rtl::TObject*) { ++copies; };
    // The service acts as a user who picks this item, so the command has run when ShowPopupMenu
    // returns.
    Service->Choose = u"selectall";
    V->Repaints = 0;
    V->ShowPopupMenu(5, 5);
    EXPECT_TRUE(V->SelectionExists());
    EXPECT_GE(V->Repaints, 1);
    // Relies on the selection made by the previous choice, because Copy is disabled without one.
    Service->Choose = u"copy";
    V->ShowPopupMenu(5, 5);
    EXPECT_EQ(copies, 1);
}

TEST_F(InputMenu, TheControlsOrAParentsMenuComesBeforeTheBuiltInOne) {
    // The panel has no menu of its own, so the search must go on past the direct parent to the
    // form.
    fmx::TControl form, panel;
    panel.SetParent(&form);
    V->SetParent(&panel);
    fmx::TPopupMenu formMenu;
    form.SetPopupMenu(&formMenu);
    V->ShowPopupMenu(1, 1);
    ASSERT_EQ(Service->Shown.size(), 1u);
    EXPECT_EQ(Service->Shown[0].Menu, &formMenu);
    EXPECT_EQ(formMenu.PopupComponent(), V.get());
    {
        // The inner block ends the menu's life while the control still refers to it, which the
        // null check after the block depends on.
        fmx::TPopupMenu own;
        V->SetPopupMenu(&own);
        V->ShowPopupMenu(1, 1);
        ASSERT_EQ(Service->Shown.size(), 2u);
        EXPECT_EQ(Service->Shown[1].Menu, &own);
    }
    // A freed menu is forgotten.
    EXPECT_EQ(V->PopupMenu(), nullptr);
    form.SetPopupMenu(nullptr);
    V->ShowPopupMenu(1, 1);
    ASSERT_EQ(Service->Shown.size(), 3u);
    EXPECT_EQ(Service->Shown[2].Menu, V->InternalPopupMenu());
    EXPECT_EQ(V->InternalPopupMenu()->Parent(), &form);  // the built-in menu's parent: the form
    // The form and the panel are locals that are destroyed before the fixture's control, so it is
    // detached first.
    V->SetParent(nullptr);
}

// ---------------------------------------------------------------- after scrolling

TEST_F(InputTest, ScrollingRunsTheAfterScrollHandlersExceptWhileFormatting) {
    QCursor::setPos(-1000, -1000);
    AddLines(100);
    int vEvents = 0, vHandlers = 0;
    // Two separate ways to hear of scrolling are counted: the control's single event and the
    // handlers registered under an owner.
    V->SetOnVScrolled([&](rtl::TObject*) { ++vEvents; });
    rtl::TComponent owner;
    V->RegisterVScrollHandler(&owner, [&](rtl::TObject*) { ++vHandlers; });
    V->SetVScrollPos(50);
    EXPECT_EQ(vEvents, 1);
    EXPECT_EQ(vHandlers, 1);
    for (TRVState s : {rvstFormatting, rvstFormattingPart}) {
        // The position is still changed in this state, but neither counter may move. The state is
        // removed before the next round so that the two are tested apart.
        V->RVData->State.Include(s);
        V->SetVScrollPos(V->VScrollPos() + 10);
        V->RVData->State.Exclude(s);
        EXPECT_EQ(vEvents, 1);
        EXPECT_EQ(vHandlers, 1);
    }
    // The owner identifies the registration and is a local, as is the counter its handler uses, so
    // the handler is removed before they go.
    V->UnregisterVScrollHandler(&owner);
}

}  // namespace

namespace {

// Through the control to the document's real mouse handling: a drag with the left button selects
// from the press to the release point ("line 0" .. "line 2", 10 per character from x 5, 16 high
// from y 5; the style sheet selects by words, so the end snaps to the end of "line"); a right
// release over that selection keeps it.
TEST_F(InputTest, DraggingThroughTheControlSelectsTheText) {
    QCursor::setPos(-1000, -1000);
    AddLines(3);
    V->MouseDown(fmx::mbLeft, {fmx::ssLeft}, 5, 8);
    // Y 24 lies in the second line, which spans 21 to 37, and X 35 is (35 - 5) / 10 = 3 characters
    // in. That is inside the word "line", so selecting by words takes all four letters.
    V->MouseMove({fmx::ssLeft}, 35, 24);
    V->MouseUp(fmx::mbLeft, {}, 35, 24);
    EXPECT_EQ(Narrow(V->GetSelText()), "line 0\r\nline");
    EXPECT_FALSE(V->ScrollTimerActive);
    V->MouseDown(fmx::mbRight, {fmx::ssRight}, 15, 8);
    V->MouseUp(fmx::mbRight, {}, 15, 8);
    EXPECT_EQ(Narrow(V->GetSelText()), "line 0\r\nline");
    // By characters the end stays where the pointer was released (a press inside the selection
    // would start dragging it instead).
    V->Deselect();
    Style->SetSelectionMode(rvsmChar);
    V->MouseDown(fmx::mbLeft, {fmx::ssLeft}, 5, 8);
    V->MouseMove({fmx::ssLeft}, 35, 24);
    V->MouseUp(fmx::mbLeft, {}, 35, 24);
    // The same drag now ends after exactly three characters, "lin", and the paragraph break
    // between the two lines is returned as "\r\n".
    EXPECT_EQ(Narrow(V->GetSelText()), "line 0\r\nlin");
}

}  // namespace
