// Messages posted to a control arrive later on the UI thread, and never after the control is
// gone: not even when a new control of the same class is made at the same address and registers
// the same message number before the old message's turn (a cell editor closed and another one
// opened at once).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "foundation/fmxRVMessages.h"
#include "support/RVTestEventLoop.h"
#include "layout/fmxRVScroll.h"

namespace {

using rvtest::PumpUntil;

void PumpFor(int Ms) { PumpUntil([] { return false; }, Ms); }

// A data object that counts its destructions.
class TCountedData : public rtl::TObject {
public:
    explicit TCountedData(int* AFreed) : Freed(AFreed) {}
    ~TCountedData() override { ++*Freed; }
    int* Freed;
};

// A control that registers a handler for 1039 when it is made and unregisters when it is freed,
// as the viewer and editor controls do; counts what reaches it.
class TMessageScroller : public TRVScroller {
public:
    explicit TMessageScroller(TRVMessagingSystem& AQueue) : Queue(AQueue) {
        Queue.RegisterMessageHandler(this, 1039, [this](TRVMessage& M) {
            RVMessageData<rtl::TObject>(M);  // the handler frees the data object
            ++Received;
        });
    }
    ~TMessageScroller() override { Queue.UnRegister(this); }
    TRVMessagingSystem& Queue;
    int Received = 0;
};

// The control lives in one place, so that a remade control has the address of the old one.
struct TFixture {
    TFixture() { Queue.Start(); }
    void Remake() {
        Control.reset();
        Control.emplace(Queue);
    }
    TRVMessagingSystem Queue;
    std::optional<TMessageScroller> Control;
    rtl::TObject Helper;
    int Freed = 0;
};

}  // namespace

TEST(ScrollerMessages, ALiveControlReceivesItsMessageLaterOnTheUIThread) {
    TFixture f;
    f.Control.emplace(f.Queue);
    f.Queue.PostMessage(&*f.Control, 1039, 0, std::make_unique<TCountedData>(&f.Freed), false);
    f.Queue.PostMessage(&*f.Control, 1039, 0, std::make_unique<TCountedData>(&f.Freed), true);
    EXPECT_EQ(f.Control->Received, 0);  // never inside the posting call
    ASSERT_TRUE(PumpUntil([&] { return f.Control->Received == 2; }));
    EXPECT_EQ(f.Freed, 2);
}

TEST(ScrollerMessages, AMessageWaitingInTheQueueIsDroppedWhenItsControlIsFreed) {
    TFixture f;
    f.Control.emplace(f.Queue);
    rtl::TObject* old = &*f.Control;
    f.Queue.PostMessage(old, 1039, 0, std::make_unique<TCountedData>(&f.Freed), false);
    f.Queue.PostMessage(old, 1039, 0, std::make_unique<TCountedData>(&f.Freed), true);
    f.Remake();
    ASSERT_EQ(&*f.Control, old);  // the new control has the old one's address
    EXPECT_EQ(f.Freed, 2);        // the data objects went with the messages
    PumpFor(50);
    EXPECT_EQ(f.Control->Received, 0);
    EXPECT_EQ(f.Queue.PendingCount(), 0);
}

TEST(ScrollerMessages, AMessageLaterInTheBatchBeingDeliveredIsDroppedWhenItsControlIsFreed) {
    TFixture f;
    f.Control.emplace(f.Queue);
    bool remade = false;
    // A handler that closes the control and opens a new one, as closing a cell editor from an
    // event does.
    f.Queue.RegisterMessageHandler(&f.Helper, 1, [&](TRVMessage&) {
        f.Remake();
        remade = true;
    });
    f.Queue.PostMessage(&f.Helper, 1, 0, 0, false);
    f.Queue.PostMessage(&*f.Control, 1039, 0, std::make_unique<TCountedData>(&f.Freed), false);
    ASSERT_TRUE(PumpUntil([&] { return remade && f.Freed == 1; }));
    PumpFor(30);
    EXPECT_EQ(f.Control->Received, 0);
    f.Queue.UnRegister(&f.Helper);
}

TEST(ScrollerMessages, AMessageHeldByItsTimerIsDroppedWhenItsControlIsFreed) {
    TFixture f;
    f.Control.emplace(f.Queue);
    bool remade = false;
    f.Queue.RegisterMessageHandler(&f.Helper, 1, [&](TRVMessage&) {
        f.Remake();
        remade = true;
    });
    // The timer message leaves the batch first (into its 10 ms timer); the plain one after it
    // remakes the control before the timer fires.
    f.Queue.PostMessage(&*f.Control, 1039, 0, std::make_unique<TCountedData>(&f.Freed), true);
    f.Queue.PostMessage(&f.Helper, 1, 0, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return remade && f.Queue.PendingCount() == 0; }));
    PumpFor(30);
    EXPECT_EQ(f.Control->Received, 0);
    EXPECT_EQ(f.Freed, 1);
    f.Queue.UnRegister(&f.Helper);
}

TEST(ScrollerMessages, UnregisteringOnAnotherThreadDropsTheQueuedMessagesAtOnce) {
    TFixture f;
    f.Control.emplace(f.Queue);
    rtl::TObject* target = &*f.Control;
    for (int i = 0; i < 3; ++i)
        f.Queue.PostMessage(target, 1039, i, std::make_unique<TCountedData>(&f.Freed), false);
    std::thread([&] { f.Queue.UnRegister(target); }).join();
    EXPECT_EQ(f.Freed, 3);
    EXPECT_EQ(f.Queue.PendingCount(), 0);
    // The control registers again (as a new control at this address would): nothing arrives.
    f.Queue.RegisterMessageHandler(target, 1039, [&](TRVMessage&) { ++f.Control->Received; });
    PumpFor(30);
    EXPECT_EQ(f.Control->Received, 0);
}
