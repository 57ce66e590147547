#include <gtest/gtest.h>

#include <thread>

#include "rtl/Persistence.h"
#include "rtl/Threads.h"

// One thread owns the engine: the tests run on it, other threads are told apart.
TEST(Threads, TheUiThreadIsTheApplicationsThread) {
    EXPECT_TRUE(rtl::IsMainThread());
    bool other = true;
    std::thread t([&] { other = rtl::IsMainThread(); });
    t.join();
    EXPECT_FALSE(other);
}

#ifndef NDEBUG
// Debug builds stop at once when a registry is used from another thread, naming it.
TEST(ThreadsDeathTest, RegistriesStopOtherThreadsInDebugBuilds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::thread t([] { (void)rtl::GetClass(u"TNoSuchClass"); });
            t.join();
        },
        "Thread rule broken: the class registry used outside the UI thread");
    EXPECT_NO_FATAL_FAILURE(rtl::CheckMainThread("the class registry"));
}
#endif
