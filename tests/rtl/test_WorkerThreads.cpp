// Worker threads and their synchronised calls with the UI thread, and events.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/ThreadQueue.h"
#include "support/RVTestNicePrivilege.h"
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

// ---------------------------------------------------------------- applied priorities

namespace {

// The nice value of the system thread Tid.
int NiceOfThread(pid_t Tid) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(Tid));
    EXPECT_FALSE(nice == -1 && errno != 0) << "getpriority failed";
    return nice;
}

// What a thread's scheduling is read back as: its class (I idle, N normal) and nice value.
std::string SchedOfThread(pid_t Tid) {
    const int policy = sched_getscheduler(Tid);
    const char* cls = policy == SCHED_IDLE ? "I" : policy == SCHED_OTHER ? "N" : "?";
    return std::string(cls) + std::to_string(NiceOfThread(Tid));
}

// A worker that records its system id and stays alive until released.
class TNiceThread : public rtl::TThread {
public:
    TNiceThread() : rtl::TThread(true) {}
    ~TNiceThread() override {
        Release.SetEvent();
        WaitFor();
    }
    rtl::TEvent Running, Release;
    std::atomic<pid_t> Tid{0};
    std::string SchedAtStart;  // read by the thread itself; written before Running is set

protected:
    void Execute() override {
        Tid.store(gettid());
        SchedAtStart = SchedOfThread(gettid());
        Running.SetEvent();
        Release.WaitFor(-1);
    }
};

struct TPriorityStep {
    rtl::TThreadPriority Priority;
    const char* Sched;  // read back after SetPriority
};

struct TPriorityCase {
    const char* Name;
    // Without the privilege to raise nice values and with this soft RLIMIT_NICE (the lowest nice
    // value allowed is 20 minus it); nullopt: with the privilege.
    std::optional<int> NiceLimit;
    std::optional<rtl::TThreadPriority> BeforeStart;
    const char* SchedAtStart;
    std::vector<TPriorityStep> Steps;
};

}  // namespace

TEST(WorkerThreads, PrioritiesAreAppliedAsTheThreadsClassAndNiceValue) {
    using namespace rtl;
    const std::vector<TPriorityCase> cases = {
        {"privileged: every level", std::nullopt, std::nullopt, "N0",
            {{tpIdle, "I19"}, {tpLowest, "I19"}, {tpLower, "N5"}, {tpNormal, "N0"}, {tpHigher, "N-5"},
                {tpHighest, "N-10"}, {tpTimeCritical, "N-15"}, {tpLowest, "I10"}, {tpHigher, "N-5"},
                {tpNormal, "N0"}}},
        {"privileged: set before start", std::nullopt, tpLowest, "I10", {{tpHigher, "N-5"}, {tpLowest, "I10"}}},
        // The idle class cannot be left again without a limit that allows the thread's nice value.
        {"no raise allowed", 0, std::nullopt, "N0",
            {{tpHigher, "N0"}, {tpTimeCritical, "N0"}, {tpLower, "N5"}, {tpNormal, "N5"}, {tpLowest, "I10"},
                {tpHigher, "I10"}, {tpNormal, "I10"}, {tpIdle, "I19"}, {tpLowest, "I19"}}},
        {"no raise allowed: set before start", 0, tpLowest, "I10", {{tpHigher, "I10"}, {tpIdle, "I19"}}},
        {"limit down to 5: raised as far as allowed", 15, tpIdle, "I19",
            {{tpLowest, "I19"}, {tpHigher, "N5"}, {tpLowest, "I10"}, {tpNormal, "N5"}, {tpLower, "N5"},
                {tpIdle, "I19"}, {tpLower, "N5"}}},
        {"limit down to 15: the idle class at nice 10 stays", 5, tpLowest, "I10",
            {{tpHigher, "I10"}, {tpIdle, "I19"}, {tpHigher, "N15"}, {tpLower, "N15"}}},
    };
    ASSERT_EQ(getpriority(PRIO_PROCESS, 0), 0) << "the test expects to start at nice 0";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &saved), 0);
    for (const TPriorityCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Run on a thread of its own, whose capabilities the case may change.
        std::thread runner([&c, &saved] {
            if (!c.NiceLimit) {
                if (!rvtest::ThreadHasNicePrivilege() && saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < 40) {
                    std::printf("[ skipped  ] %s: the test is not privileged\n", c.Name);
                    return;
                }
            } else {
                if (saved.rlim_max != RLIM_INFINITY && static_cast<rlim_t>(*c.NiceLimit) > saved.rlim_max) {
                    std::printf("[ skipped  ] %s: the hard nice limit is below %d\n", c.Name, *c.NiceLimit);
                    return;
                }
            }
            std::optional<rvtest::TWithoutNicePrivilege> unprivileged;
            if (c.NiceLimit) unprivileged.emplace(static_cast<rlim_t>(*c.NiceLimit));
            {
                TNiceThread t;
                if (c.BeforeStart) t.SetPriority(*c.BeforeStart);
                t.Start();
                ASSERT_TRUE(t.Running.WaitFor(10000));
                EXPECT_EQ(t.SchedAtStart, c.SchedAtStart);
                EXPECT_EQ(SchedOfThread(t.Tid.load()), c.SchedAtStart);
                for (const TPriorityStep& step : c.Steps) {
                    t.SetPriority(step.Priority);
                    EXPECT_EQ(t.Priority(), step.Priority) << "what was asked is reported";
                    EXPECT_EQ(SchedOfThread(t.Tid.load()), step.Sched) << "after priority " << int(step.Priority);
                }
                // The thread that asked is left as it was.
                EXPECT_EQ(SchedOfThread(static_cast<pid_t>(gettid())), "N0");
            }
        });
        runner.join();
    }
}

TEST(WorkerThreads, PriorityOfAnEndedThreadIsOnlyKept) {
    TNiceThread t;
    t.Start();
    ASSERT_TRUE(t.Running.WaitFor(10000));
    t.Release.SetEvent();
    t.WaitFor();
    // Its system id may belong to another thread by now: nothing is applied.
    t.SetPriority(rtl::tpIdle);
    EXPECT_EQ(t.Priority(), rtl::tpIdle);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
}
