// The guards where the event loop calls into the program (a timer's handler, a queued call)
// report every exception, whatever its type, with a warning and abort in debug builds, instead of
// dropping it silently.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <stdexcept>

#include "fmx/Timer.h"
#include "rtl/MainThreadQueue.h"
#include "rtl/SysUtils.h"

namespace {

// Runs the event loop until Done answers true or a second has passed.
template <class F>
bool PumpUntil(F Done) {
    QElapsedTimer t;
    t.start();
    while (!Done() && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Done();
}

using TRaise = void (*)();
const TRaise kRaises[] = {
    [] { throw rtl::EListError("List index out of bounds (5)"); },
    [] { throw std::runtime_error("not the run time's"); },
    [] { throw 7; },
};

}  // namespace

#ifndef NDEBUG

TEST(EventLoopGuards, ATimersHandlerThatRaisesIsReportedAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (TRaise raise : kRaises) {
        EXPECT_DEATH(
            {
                fmx::TTimer timer;
                timer.SetInterval(1);
                timer.SetOnTimer([raise](rtl::TObject*) { raise(); });
                PumpUntil([] { return false; });
            },
            "Error in an event handler at .*Timer.cpp");
    }
}

TEST(EventLoopGuards, AQueuedCallThatRaisesIsReportedAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (TRaise raise : kRaises) {
        EXPECT_DEATH(
            {
                rtl::TMainThreadQueue queue;
                queue.Queue([raise] { raise(); });
                PumpUntil([] { return false; });
            },
            "Error in an event handler at .*MainThreadQueue.cpp");
    }
}

#endif

TEST(EventLoopGuards, HandlersThatDoNotRaiseRun) {
    int ticks = 0, calls = 0;
    fmx::TTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&](rtl::TObject*) { ++ticks; });
    rtl::TMainThreadQueue queue;
    queue.Queue([&] { ++calls; });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2 && calls == 1; }));
}
