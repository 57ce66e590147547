#include "rtl/Threads.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace rtl {

namespace {
// The thread that started the program: taken at the first call, which dynamic initialisation
// makes before main (on the starting thread), whatever the order of initialisation of units.
std::thread::id StartThread() {
    static const std::thread::id id = std::this_thread::get_id();
    return id;
}
[[maybe_unused]] const bool StartThreadTaken = (StartThread(), true);
}  // namespace

bool IsMainThread() {
    if (const QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == StartThread();
}

#ifndef NDEBUG
void CheckMainThread(const char* What) {
    if (IsMainThread()) return;
    std::fprintf(stderr, "Thread rule broken: %s used outside the UI thread\n", What);
    std::abort();
}
#endif

}  // namespace rtl
