// Worker threads and their synchronised calls with the UI thread, and events.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/ThreadQueue.h"
#include "rtl/Threads.h"
#include "support/RVTestEventLoop.h"

namespace {

// A worker that runs Body on its thread; Body may call Sync.
class TTestThread : public rtl::TThread {
public:
    TTestThread() : rtl::TThread(true) {}
    ~TTestThread() override { WaitFor(); }
    std::function<void(TTestThread&)> Body;
    std::atomic<bool> Ran{false};
    void Sync(const std::function<void()>& Method) { Synchronize(Method); }

protected:
    void Execute() override {
        Ran.store(true);
        if (Body) Body(*this);
    }
};

}  // namespace

TEST(WorkerThreads, ASuspendedThreadRunsOnlyAfterStart) {
    rtl::TEvent started;
    TTestThread t;
    t.Body = [&](TTestThread&) { started.SetEvent(); };
    EXPECT_TRUE(t.Suspended());
    EXPECT_FALSE(started.WaitFor(20));
    EXPECT_FALSE(t.Ran.load());
    t.Start();
    t.Start();  // a second start changes nothing
    EXPECT_TRUE(started.WaitFor(10000));
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(t.Suspended());
}

TEST(WorkerThreads, SynchronisedCallsRunOnTheUiThreadInOrder) {
    std::vector<std::string> log;  // written on the UI thread only
    std::atomic<bool> onUi{true};
    TTestThread t;
    t.Body = [&](TTestThread& self) {
        for (int i = 0; i < 3; ++i)
            self.Sync([&, i] {
                if (!rtl::IsMainThread()) onUi.store(false);
                log.push_back("call " + std::to_string(i));
            });
    };
    t.Start();
    // Served by the event loop, or by CheckSynchronize on the waiting UI thread.
    ASSERT_TRUE(rvtest::PumpUntil([&] { return t.Finished(); }, 10000));
    t.WaitFor();
    EXPECT_TRUE(onUi.load());
    EXPECT_EQ(log, (std::vector<std::string>{"call 0", "call 1", "call 2"}));
}

TEST(WorkerThreads, CheckSynchronizeServesAWaitingWorker) {
    int served = 0;
    TTestThread t;
    t.Body = [&](TTestThread& self) { self.Sync([&] { ++served; }); };
    t.Start();
    // No event loop runs here: only CheckSynchronize lets the worker go on.
    while (!t.Finished()) rtl::CheckSynchronize(10);
    t.WaitFor();
    EXPECT_EQ(served, 1);
    EXPECT_FALSE(rtl::CheckSynchronize(0)) << "nothing left to run";
}

TEST(WorkerThreads, QueuedCallsRunLaterOnTheUiThreadInOrder) {
    std::vector<std::string> log;
    rtl::QueueOnMainThread([&log] { log.push_back("first"); });
    rtl::QueueOnMainThread([&log] { log.push_back("second"); });
    EXPECT_TRUE(log.empty()) << "never inside the caller";
    EXPECT_TRUE(rtl::CheckSynchronize(0));
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(rtl::CheckSynchronize(0)) << "each runs once";
    // Queued by a worker, which does not wait: a UI thread waiting in CheckSynchronize wakes.
    std::atomic<bool> onUi{false};
    TTestThread t;
    t.Body = [&](TTestThread&) { rtl::QueueOnMainThread([&onUi] { onUi.store(rtl::IsMainThread()); }); };
    t.Start();
    t.WaitFor();
    EXPECT_TRUE(rtl::CheckSynchronize(5000));
    EXPECT_TRUE(onUi.load());
    // Or the event loop runs it.
    bool looped = false;
    rtl::QueueOnMainThread([&looped] { looped = true; });
    EXPECT_TRUE(rvtest::PumpUntil([&] { return looped; }, 10000));
}

TEST(WorkerThreads, AnExceptionOfASynchronisedCallReachesTheWorker) {
    std::string caught;
    TTestThread t;
    t.Body = [&](TTestThread& self) {
        try {
            self.Sync([] { throw std::runtime_error("from the UI thread"); });
        } catch (const std::exception& e) {
            caught = e.what();
        }
    };
    t.Start();
    while (!t.Finished()) rtl::CheckSynchronize(10);
    t.WaitFor();
    EXPECT_EQ(caught, "from the UI thread");
}

TEST(WorkerThreads, OnTheUiThreadSynchronizeRunsAtOnce) {
    TTestThread t;  // never started
    bool ran = false;
    t.Sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(WorkerThreads, EventsResetThemselvesAndKeepAnEarlySignal) {
    rtl::TEvent e;
    EXPECT_FALSE(e.WaitFor(0));
    e.SetEvent();
    EXPECT_TRUE(e.WaitFor(0)) << "a signal before the wait is kept";
    EXPECT_FALSE(e.WaitFor(0)) << "the wait reset it";
    e.SetEvent();
    e.ResetEvent();
    EXPECT_FALSE(e.WaitFor(0));

    std::atomic<int> woken{0};
    TTestThread t;
    t.Body = [&](TTestThread&) {
        e.WaitFor(-1);
        woken.store(1);
    };
    t.Start();
    e.SetEvent();
    t.WaitFor();
    EXPECT_EQ(woken.load(), 1);
}

TEST(WorkerThreads, PriorityIsKept) {
    TTestThread t;
    EXPECT_EQ(t.Priority(), rtl::tpNormal);
    t.SetPriority(rtl::tpLowest);
    EXPECT_EQ(t.Priority(), rtl::tpLowest);
}
