#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fmx/Timer.h"
#include "foundation/fmxRVEventHandlers.h"
#include "foundation/fmxRVMessages.h"
#include "support/RVTestEventLoop.h"
#include "support/RVTestFailureMode.h"
#include "rtl/Threads.h"

namespace {

using rvtest::PumpUntil;

// Runs the event loop for a while (for checks that something does NOT happen).
void PumpFor(int Ms) {
    PumpUntil([] { return false; }, Ms);
}

class TTarget : public rtl::TObject {};

// A data object that counts its destructions.
class TCountedData : public rtl::TObject {
public:
    explicit TCountedData(int* Freed, int Value = 0) : Value(Value), FFreed(Freed) {}
    ~TCountedData() override { ++*FFreed; }
    int Value;

private:
    int* FFreed;
};

// A queue with handlers that log (number, WParam) of every message delivered to one target.
struct LoggingQueue {
    TRVMessagingSystem Queue;
    TTarget Target;
    std::vector<std::pair<Cardinal, intptr_t>> Log;
    LoggingQueue(std::initializer_list<Cardinal> Numbers, bool Start = true) {
        for (Cardinal n : Numbers)
            Queue.RegisterMessageHandler(&Target, n, [this](TRVMessage& m) { Log.emplace_back(m.Msg, m.WParam); });
        if (Start) Queue.Start();
    }
    std::vector<intptr_t> WParams() const {
        std::vector<intptr_t> r;
        for (auto& e : Log) r.push_back(e.second);
        return r;
    }
};

}  // namespace

TEST(MessageQueue, MessagesPostedBeforeTheWakeArriveLaterInPostingOrder) {
    LoggingQueue q({1034, 1035, 1124});
    q.Queue.PostMessage(&q.Target, 1034, 1, 0, false);
    q.Queue.PostMessage(&q.Target, 1124, 2, 0, false);
    q.Queue.PostMessage(&q.Target, 1034, 3, 0, false);
    q.Queue.PostMessage(&q.Target, 1035, 4, 0, false);
    EXPECT_TRUE(q.Log.empty());  // posting never delivers at once
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 4; }));
    const std::vector<std::pair<Cardinal, intptr_t>> expected = {{1034, 1}, {1124, 2}, {1034, 3}, {1035, 4}};
    EXPECT_EQ(q.Log, expected);
    EXPECT_EQ(q.Queue.PendingCount(), 0);
}

TEST(MessageQueue, APostDuringDeliveryGoesIntoTheNextBatch) {
    LoggingQueue q({2, 3});
    // Message 1 posts 2; 3 was posted before the wake, so it belongs to the first batch.
    q.Queue.RegisterMessageHandler(&q.Target, 1, [&](TRVMessage& m) {
        q.Log.emplace_back(m.Msg, m.WParam);
        q.Queue.PostMessage(&q.Target, 2, 20, 0, false);
    });
    q.Queue.PostMessage(&q.Target, 1, 10, 0, false);
    q.Queue.PostMessage(&q.Target, 3, 30, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 3; }));
    EXPECT_EQ(q.WParams(), (std::vector<intptr_t>{10, 30, 20}));
}

TEST(MessageQueue, ATimerMessageArrivesAfterThePlainOnesOfItsBatch) {
    LoggingQueue q({1, 2, 3});
    QElapsedTimer clock;
    std::vector<qint64> at;
    q.Queue.RegisterMessageHandler(&q.Target, 9, [&](TRVMessage& m) {
        q.Log.emplace_back(m.Msg, m.WParam);
        at.push_back(clock.elapsed());
    });
    clock.start();
    q.Queue.PostMessage(&q.Target, 9, 1, 0, true);
    q.Queue.PostMessage(&q.Target, 2, 2, 0, false);
    q.Queue.PostMessage(&q.Target, 3, 3, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 3; }));
    EXPECT_EQ(q.WParams(), (std::vector<intptr_t>{2, 3, 1}));
    ASSERT_EQ(at.size(), 1u);
    EXPECT_GE(at[0], 5);  // about 10 ms: the delivery went through the timer
    EXPECT_EQ(q.Queue.PendingCount(), 0);  // the timer freed itself
}

TEST(MessageQueue, ASuspendedQueueCollectsAndDeliversOnceStarted) {
    LoggingQueue q({1}, /*Start=*/false);
    q.Queue.PostMessage(&q.Target, 1, 1, 0, false);
    q.Queue.PostMessage(&q.Target, 1, 2, 0, false);
    PumpFor(30);
    EXPECT_TRUE(q.Log.empty());
    EXPECT_EQ(q.Queue.PendingCount(), 2);
    q.Queue.Start();
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 2; }));
    EXPECT_EQ(q.WParams(), (std::vector<intptr_t>{1, 2}));
}

TEST(MessageQueue, PostsFromSeveralThreadsAllArriveOnTheUIThreadInEachThreadsOrder) {
    TRVMessagingSystem queue;
    TTarget target;
    constexpr int kThreads = 4, kPerThread = 300;
    std::vector<std::vector<intptr_t>> seen(kThreads);
    int total = 0;
    bool allOnUIThread = true;
    queue.RegisterMessageHandler(&target, 1040, [&](TRVMessage& m) {
        allOnUIThread = allOnUIThread && rtl::IsMainThread();
        seen[static_cast<size_t>(m.WParam)].push_back(m.LParam);
        ++total;
    });
    queue.Start();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) queue.PostMessage(&target, 1040, t, i, false);
        });
    // The UI thread keeps delivering while the others post.
    ASSERT_TRUE(PumpUntil([&] { return total == kThreads * kPerThread; }));
    for (auto& th : threads) th.join();
    EXPECT_TRUE(allOnUIThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(MessageQueue, MessagesOfATargetThatUnregisteredAreDroppedAndTheirDataFreed) {
    LoggingQueue q({1, 2});
    TTarget other;
    int otherCount = 0;
    q.Queue.RegisterMessageHandler(&other, 1, [&](TRVMessage&) { ++otherCount; });
    int freed = 0;
    q.Queue.PostMessage(&q.Target, 1, 1, 0, false);
    q.Queue.PostMessage(&q.Target, 2, 2, std::make_unique<TCountedData>(&freed), false);
    q.Queue.PostMessage(&q.Target, 2, 3, std::make_unique<TCountedData>(&freed), true);
    q.Queue.PostMessage(&other, 1, 0, 0, false);
    q.Queue.UnRegister(&q.Target);
    ASSERT_TRUE(PumpUntil([&] { return otherCount == 1 && q.Queue.PendingCount() == 0; }));
    PumpFor(30);
    EXPECT_TRUE(q.Log.empty());
    EXPECT_EQ(freed, 2);
    // A number without a handler is dropped the same way.
    q.Queue.PostMessage(&other, 77, 0, std::make_unique<TCountedData>(&freed), false);
    ASSERT_TRUE(PumpUntil([&] { return freed == 3; }));
    EXPECT_EQ(otherCount, 1);
}

TEST(MessageQueue, TheHandlerTakesOverTheDataObject) {
    TRVMessagingSystem queue;
    TTarget target;
    int freed = 0, value = 0, calls = 0;
    queue.RegisterMessageHandler(&target, 1039, [&](TRVMessage& m) {
        std::unique_ptr<TCountedData> data = RVMessageData<TCountedData>(m);
        ASSERT_NE(data, nullptr);
        value = data->Value;
        EXPECT_EQ(freed, calls++);  // alive until the handler lets it go
    });
    queue.Start();
    queue.PostMessage(&target, 1039, 0, std::make_unique<TCountedData>(&freed, 42), false);
    queue.PostMessage(&target, 1039, 0, std::make_unique<TCountedData>(&freed, 43), true);
    ASSERT_TRUE(PumpUntil([&] { return freed == 2; }));
    PumpFor(20);
    EXPECT_EQ(freed, 2);  // freed once each, by the handler
    EXPECT_EQ(value, 43);
}

TEST(MessageQueue, AThrowingHandlerDoesNotStopLaterDeliveries) {
    // Errors that input cannot cause go to the hook for programming errors: in a program's mode
    // it reports them and the delivery goes on.
    rvtest::TUnexpectedErrorModeScope program;
    LoggingQueue q({2, 3});
    q.Queue.RegisterMessageHandler(&q.Target, 1, [](TRVMessage& m) {
        if (m.WParam == 0) throw std::runtime_error("handler failure");
        throw rtl::EListError("List index out of bounds (5)");
    });
    q.Queue.PostMessage(&q.Target, 2, 1, 0, false);
    q.Queue.PostMessage(&q.Target, 1, 0, 0, false);
    q.Queue.PostMessage(&q.Target, 3, 2, 0, false);
    q.Queue.PostMessage(&q.Target, 1, 1, 0, true);  // from a timer too
    q.Queue.PostMessage(&q.Target, 2, 3, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 3 && q.Queue.PendingCount() == 0; }));
    EXPECT_EQ(q.WParams(), (std::vector<intptr_t>{1, 2, 3}));
    // The queue still works afterwards.
    q.Queue.PostMessage(&q.Target, 3, 4, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return q.Log.size() == 4; }));
}

TEST(MessageQueue, DestroyingTheQueueFreesWaitingMessagesUndelivered) {
    int freed = 0, delivered = 0;
    // Up to a few attempts: the check needs the first pass to run before the 10 ms timer fires,
    // which a very busy machine may not give.
    for (int attempt = 0; attempt < 5; ++attempt) {
        freed = delivered = 0;
        bool timerStillPending = false;
        {
            auto queue = std::make_unique<TRVMessagingSystem>();
            TTarget target;
            queue->RegisterMessageHandler(&target, 1, [&](TRVMessage& m) {
                RVMessageData<TCountedData>(m);
                ++delivered;
            });
            queue->Start();
            queue->PostMessage(&target, 1, 0, std::make_unique<TCountedData>(&freed), true);  // held by a timer
            QCoreApplication::processEvents();  // the first pass: the timer starts
            timerStillPending = delivered == 0 && queue->PendingCount() == 1;
            queue->PostMessage(&target, 1, 0, std::make_unique<TCountedData>(&freed), false);  // waits in the queue
            queue->PostMessage(&target, 1, 0, 5, false);
            EXPECT_EQ(delivered, 0);
            queue.reset();
            if (!timerStillPending) continue;
            EXPECT_EQ(freed, 2);
        }
        PumpFor(40);  // nothing arrives later from a freed queue or its timer
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(freed, 2);
        return;
    }
    GTEST_SKIP() << "the timer fired before the first pass was over on every attempt";
}

TEST(MessageQueue, RegisteringANumberTwiceForOneObjectRaises) {
    TRVMessagingSystem queue;
    TTarget a, b;
    EXPECT_TRUE(queue.RegisterMessageHandler(&a, 1034, [](TRVMessage&) {}));
    EXPECT_TRUE(queue.RegisterMessageHandler(&a, 1035, [](TRVMessage&) {}));
    EXPECT_TRUE(queue.RegisterMessageHandler(&b, 1034, [](TRVMessage&) {}));
    try {
        queue.RegisterMessageHandler(&a, 1034, [](TRVMessage&) {});
        FAIL() << "no exception";
    } catch (const rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "Duplicates not allowed");
    }
    // After UnRegister the number is free again.
    queue.UnRegister(&a);
    EXPECT_TRUE(queue.RegisterMessageHandler(&a, 1034, [](TRVMessage&) {}));
}

TEST(MessageQueue, DeliverMessageCallsTheHandlerWithACopyAndAnswersItsResult) {
    TRVMessagingSystem queue;
    TTarget target, nobody;
    queue.RegisterMessageHandler(&target, 1044, [](TRVMessage& m) {
        m.Result = m.WParam + m.LParam;
        m.WParam = -1;
    });
    TRVMessage msg;
    msg.Msg = 1044;
    msg.WParam = 40;
    msg.LParam = 2;
    EXPECT_EQ(queue.DeliverMessage(&target, msg), 42);
    EXPECT_EQ(msg.WParam, 40);  // the handler changed a copy
    EXPECT_EQ(queue.DeliverMessage(&nobody, msg), 0);
    msg.Msg = 1045;
    EXPECT_EQ(queue.DeliverMessage(&target, msg), 0);
}

TEST(MessageQueue, AHandlerMayUnregisterItsObjectAndPost) {
    TRVMessagingSystem queue;
    TTarget a, b;
    std::vector<int> log;
    queue.RegisterMessageHandler(&a, 1, [&](TRVMessage&) {
        log.push_back(1);
        queue.UnRegister(&a);  // frees this very handler while it runs
        queue.PostMessage(&b, 2, 0, 0, false);
    });
    queue.RegisterMessageHandler(&b, 2, [&](TRVMessage&) { log.push_back(2); });
    queue.Start();
    queue.PostMessage(&a, 1, 0, 0, false);
    queue.PostMessage(&a, 1, 0, 0, false);  // dropped: a has unregistered by then
    ASSERT_TRUE(PumpUntil([&] { return log.size() == 2; }));
    PumpFor(20);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST(MessageQueue, TheGlobalQueueExistsBetweenInitializationAndFinalization) {
    int freed = 0;
    EXPECT_EQ(RVMessagingSystem(), nullptr);
    RVPostMessage(nullptr, 1, 0, std::make_unique<TCountedData>(&freed), false);  // no queue: dropped
    EXPECT_EQ(freed, 1);
    fmxRVMessagesInitialization();
    fmxRVMessagesInitialization();  // counted
    TRVMessagingSystem* q = RVMessagingSystem();
    ASSERT_NE(q, nullptr);
    TTarget target;
    int got = 0;
    q->RegisterMessageHandler(&target, 1124, [&](TRVMessage& m) { got = static_cast<int>(m.WParam); });
    RVPostMessage(&target, 1124, 7, 0, false);
    ASSERT_TRUE(PumpUntil([&] { return got == 7; }));
    fmxRVMessagesFinalization();
    EXPECT_EQ(RVMessagingSystem(), q);
    RVPostMessage(&target, 1124, 8, std::make_unique<TCountedData>(&freed), false);
    fmxRVMessagesFinalization();  // frees the waiting message
    EXPECT_EQ(RVMessagingSystem(), nullptr);
    EXPECT_EQ(freed, 2);
    PumpFor(20);
    EXPECT_EQ(got, 7);
}

TEST(MessageQueue, MessagingObjectAssignCopiesTargetMessageAndTimerFlag) {
    TTarget t;
    TRVMessagingObject a, b;
    a.Obj = &t;
    a.Msg = {1037, 1, 2, 3};
    a.UseTimer = true;
    b.Assign(&a);
    EXPECT_EQ(b.Obj, &t);
    EXPECT_EQ(b.Msg.Msg, 1037u);
    EXPECT_EQ(b.Msg.WParam, 1);
    EXPECT_EQ(b.Msg.LParam, 2);
    EXPECT_EQ(b.Msg.Result, 3);
    EXPECT_TRUE(b.UseTimer);
}

TEST(MessageQueue, LParamHoldsAFullPointer) {
    TRVMessagingSystem queue;
    TTarget target;
    static_assert(sizeof(TRVMessage::LParam) == sizeof(void*) && sizeof(TRVMessage::WParam) == sizeof(void*));
    intptr_t got = 0;
    queue.RegisterMessageHandler(&target, 1, [&](TRVMessage& m) { got = m.LParam; });
    queue.Start();
    const intptr_t big = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(&target));
    queue.PostMessage(&target, 1, 0, big, false);
    ASSERT_TRUE(PumpUntil([&] { return got != 0; }));
    EXPECT_EQ(got, big);
}

// ---------------------------------------------------------------- the framework timer

TEST(FrameworkTimer, RunsWhileEnabledAndMayFreeItselfFromItsHandler) {
    auto timer = std::make_unique<fmx::TTimer>();
    fmx::TTimer* raw = timer.get();
    int ticks = 0;
    raw->SetInterval(5);
    raw->SetOnTimer([&](rtl::TObject* Sender) {
        EXPECT_EQ(Sender, raw);
        if (++ticks == 3) timer.reset();
    });
    ASSERT_TRUE(PumpUntil([&] { return ticks == 3; }));
    EXPECT_EQ(timer, nullptr);
    PumpFor(30);
    EXPECT_EQ(ticks, 3);
}

TEST(FrameworkTimer, ADisabledTimerDoesNotRun) {
    fmx::TTimer timer;
    int ticks = 0;
    timer.SetEnabled(false);
    timer.SetInterval(1);
    timer.SetOnTimer([&](rtl::TObject*) { ++ticks; });
    PumpFor(30);
    EXPECT_EQ(ticks, 0);
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
}

// ---------------------------------------------------------------- TRVEventHandlerList

TEST(EventHandlerList, RegisteringAgainReplacesAndExecuteRunsLastToFirst) {
    rtl::TComponent a, b, c;
    TRVEventHandlerList list;
    std::vector<std::string> log;
    rtl::TObject sender;
    list.RegisterHandler(&a, [&](rtl::TObject* s) { log.push_back("a1"); EXPECT_EQ(s, &sender); });
    list.RegisterHandler(&b, [&](rtl::TObject*) { log.push_back("b"); });
    list.RegisterHandler(&c, [&](rtl::TObject*) { log.push_back("c"); });
    list.RegisterHandler(&a, [&](rtl::TObject*) { log.push_back("a2"); });
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Find(&a), 0);
    EXPECT_EQ(list.Find(&c), 2);
    list.Execute(&sender);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a2"}));
    list.UnregisterHandler(&b);
    list.UnregisterHandler(&b);  // not there any more: nothing happens
    EXPECT_EQ(list.Find(&b), -1);
    EXPECT_EQ(list.Items(1)->Component, &c);
    log.clear();
    list.Execute(&sender);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a2"}));
}

TEST(EventHandlerList, AHandlerMayUnregisterItselfOrOthersDuringExecute) {
    rtl::TComponent a, b, c;
    TRVEventHandlerList list;
    std::vector<std::string> log;
    list.RegisterHandler(&a, [&](rtl::TObject*) { log.push_back("a"); });
    list.RegisterHandler(&b, [&](rtl::TObject*) { log.push_back("b"); });
    list.RegisterHandler(&c, [&](rtl::TObject*) {
        log.push_back("c");
        list.UnregisterHandler(&c);
        list.UnregisterHandler(&b);
    });
    list.Execute(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(list.Count(), 1);
}
