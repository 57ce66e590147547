// Worker threads and their synchronised calls with the UI thread, and events.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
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

// ---------------------------------------------------------------- applied priorities

namespace {

// The nice value of the system thread Tid.
int NiceOfThread(pid_t Tid) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(Tid));
    EXPECT_FALSE(nice == -1 && errno != 0) << "getpriority failed";
    return nice;
}

// The effective capability set of the calling thread (capabilities are per thread on Linux).
bool ThreadCanRaiseNice() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

// Takes the privilege to raise nice values out of the calling thread's effective set (it stays
// permitted; threads it creates inherit the set).
bool DropNicePrivilegeOfThisThread() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return syscall(SYS_capset, &header, data) == 0;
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
    std::atomic<int> NiceAtStart{0};

protected:
    void Execute() override {
        Tid.store(gettid());
        NiceAtStart.store(getpriority(PRIO_PROCESS, 0));
        Running.SetEvent();
        Release.WaitFor(-1);
    }
};

struct TPriorityStep {
    rtl::TThreadPriority Priority;
    int Nice;  // read back after SetPriority
};

struct TPriorityCase {
    const char* Name;
    // Without the privilege to raise nice values and with this soft RLIMIT_NICE (the lowest nice
    // value allowed is 20 minus it); nullopt: with the privilege.
    std::optional<int> NiceLimit;
    std::optional<rtl::TThreadPriority> BeforeStart;
    int NiceAtStart;
    std::vector<TPriorityStep> Steps;
};

}  // namespace

TEST(WorkerThreads, PrioritiesAreAppliedAsNiceValuesOfTheThread) {
    using namespace rtl;
    const std::vector<TPriorityCase> cases = {
        {"privileged: every level", std::nullopt, std::nullopt, 0,
            {{tpIdle, 19}, {tpLowest, 10}, {tpLower, 5}, {tpNormal, 0}, {tpHigher, -5}, {tpHighest, -10},
                {tpTimeCritical, -15}, {tpLowest, 10}, {tpNormal, 0}}},
        {"privileged: set before start", std::nullopt, tpLowest, 10, {{tpHigher, -5}, {tpLowest, 10}}},
        {"no raise allowed: lowering only", 0, std::nullopt, 0,
            {{tpHigher, 0}, {tpTimeCritical, 0}, {tpLower, 5}, {tpLowest, 10}, {tpHigher, 10}, {tpNormal, 10},
                {tpIdle, 19}, {tpLowest, 19}}},
        {"no raise allowed: set before start", 0, tpLowest, 10, {{tpHigher, 10}, {tpIdle, 19}}},
        {"limit down to 5: raised as far as allowed", 15, tpIdle, 19,
            {{tpLowest, 10}, {tpHigher, 5}, {tpIdle, 19}, {tpNormal, 5}, {tpLower, 5}, {tpLowest, 10}}},
    };
    ASSERT_EQ(getpriority(PRIO_PROCESS, 0), 0) << "the test expects to start at nice 0";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &saved), 0);
    for (const TPriorityCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Run on a thread of its own, whose capabilities the case may change.
        std::thread runner([&c, &saved] {
            if (!c.NiceLimit) {
                if (!ThreadCanRaiseNice() && saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < 40) {
                    std::printf("[ skipped  ] %s: the test is not privileged\n", c.Name);
                    return;
                }
            } else {
                if (saved.rlim_max != RLIM_INFINITY && static_cast<rlim_t>(*c.NiceLimit) > saved.rlim_max) {
                    std::printf("[ skipped  ] %s: the hard nice limit is below %d\n", c.Name, *c.NiceLimit);
                    return;
                }
                ASSERT_TRUE(DropNicePrivilegeOfThisThread());
                rlimit limit = saved;
                limit.rlim_cur = static_cast<rlim_t>(*c.NiceLimit);
                ASSERT_EQ(setrlimit(RLIMIT_NICE, &limit), 0);
            }
            {
                TNiceThread t;
                if (c.BeforeStart) t.SetPriority(*c.BeforeStart);
                t.Start();
                ASSERT_TRUE(t.Running.WaitFor(10000));
                EXPECT_EQ(t.NiceAtStart.load(), c.NiceAtStart);
                EXPECT_EQ(NiceOfThread(t.Tid.load()), c.NiceAtStart);
                for (const TPriorityStep& step : c.Steps) {
                    t.SetPriority(step.Priority);
                    EXPECT_EQ(t.Priority(), step.Priority) << "what was asked is reported";
                    EXPECT_EQ(NiceOfThread(t.Tid.load()), step.Nice) << "after priority " << int(step.Priority);
                }
                // The thread that asked is left as it was.
                EXPECT_EQ(getpriority(PRIO_PROCESS, 0), 0);
            }
            setrlimit(RLIMIT_NICE, &saved);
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
