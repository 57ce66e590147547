#include "rtl/Threads.h"
#include "rtl/ThreadQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "rtl/Failures.h"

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

// ---------------------------------------------------------------- TEvent

void TEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(FLock);
        FSet = true;
    }
    FSignal.notify_one();
}

void TEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(FLock);
    FSet = false;
}

bool TEvent::WaitFor(int TimeoutMs) {
    std::unique_lock<std::mutex> lock(FLock);
    if (TimeoutMs < 0)
        FSignal.wait(lock, [this] { return FSet; });
    else if (!FSignal.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return FSet; }))
        return false;
    FSet = false;
    return true;
}

// ---------------------------------------------------------------- synchronised calls

namespace {

// A call of a worker thread waiting to run on the UI thread.
struct TSyncCall {
    const std::function<void()>* Method = nullptr;
    bool Done = false;
    std::exception_ptr Error;
};

// The calls waiting, in the order they were made, under one lock: workers add and wait for
// Done, the UI thread takes them out, runs them outside the lock and sets Done.
struct TSyncQueue {
    std::mutex Lock;
    std::condition_variable Arrived;  // the UI thread waits for a call
    std::condition_variable Served;   // workers wait for their call to be done
    std::deque<TSyncCall*> Calls;
    std::deque<std::function<void()>> Queued;  // QueueOnMainThread: nobody waits for them
};

TSyncQueue& SyncQueue() {
    static TSyncQueue queue;
    return queue;
}

}  // namespace

bool CheckSynchronize(int TimeoutMs) {
    TSyncQueue& q = SyncQueue();
    std::deque<TSyncCall*> calls;
    std::deque<std::function<void()>> queued;
    {
        std::unique_lock<std::mutex> lock(q.Lock);
        if (q.Calls.empty() && q.Queued.empty() && TimeoutMs > 0)
            q.Arrived.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                [&q] { return !q.Calls.empty() || !q.Queued.empty(); });
        calls.swap(q.Calls);
        queued.swap(q.Queued);
    }
    for (std::function<void()>& method : queued) {
        try {
            method();
        } catch (...) {
            UnexpectedError();
        }
    }
    if (calls.empty()) return !queued.empty();
    for (TSyncCall* call : calls) {
        try {
            (*call->Method)();
        } catch (...) {
            call->Error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(q.Lock);
        call->Done = true;
    }
    q.Served.notify_all();
    return true;
}

void QueueOnMainThread(std::function<void()> Method) {
    if (!Method) return;
    TSyncQueue& q = SyncQueue();
    {
        std::lock_guard<std::mutex> lock(q.Lock);
        q.Queued.push_back(std::move(Method));
    }
    q.Arrived.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- TThread

namespace {

int NiceOfPriority(TThreadPriority Priority) {
    switch (Priority) {
        case tpIdle: return 19;
        case tpLowest: return 10;
        case tpLower: return 5;
        case tpNormal: return 0;
        case tpHigher: return -5;
        case tpHighest: return -10;
        case tpTimeCritical: return -15;
    }
    return 0;
}

// The two lowest levels run in the idle scheduling class: a thread of the normal class woken on
// the same processor takes it at once. A nice value alone does not do that: the lower priority
// only shortens the thread's share, and a thread woken to handle input still waits until the
// slice the other thread was given has run out (a few milliseconds).
bool IsIdleClass(TThreadPriority Priority) { return Priority == tpIdle || Priority == tpLowest; }

// The lowest nice value the soft RLIMIT_NICE allows without the privilege (20 minus the limit).
int LowestAllowedNice() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return 20;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40) return -20;
    return 20 - static_cast<int>(limit.rlim_cur);
}

bool SetNice(pid_t Tid, int Nice) { return setpriority(PRIO_PROCESS, static_cast<id_t>(Tid), Nice) == 0; }

bool SetPolicy(pid_t Tid, int Policy) {
    sched_param param{};
    return sched_setscheduler(Tid, Policy, &param) == 0;
}

// Applies Priority to thread Tid: its scheduling class and its nice value (kept in the idle
// class too, where it decides whether the thread may leave the class again). Lowering is always
// allowed. A lower nice value than the thread has, and leaving the idle class, need the
// privilege or a nice limit that allows the value; refused, the thread gets the nearest nice
// value the limit allows when that is still lower than its own, and otherwise stays as it is
// (in the idle class when it cannot leave it).
void ApplyThreadPriority(pid_t Tid, TThreadPriority Priority) {
    const int wanted = NiceOfPriority(Priority);
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(Tid));
    if (current == -1 && errno != 0) return;
    const int policy = sched_getscheduler(Tid);
    if (policy < 0) return;
    if (IsIdleClass(Priority)) {
        // A higher nice value first (always allowed), then the class.
        if (wanted > current) SetNice(Tid, wanted);
        if (policy != SCHED_IDLE) SetPolicy(Tid, SCHED_IDLE);
        return;
    }
    // Leaving the idle class is allowed as far as lowering the nice value the thread has.
    if (policy == SCHED_IDLE && !SetPolicy(Tid, SCHED_OTHER)) return;
    if (SetNice(Tid, wanted)) return;
    const int nice = std::max(wanted, std::min(current, LowestAllowedNice()));
    if (nice < current) SetNice(Tid, nice);
}

}  // namespace

struct TThread::TImpl {
    std::thread Thread;
    std::mutex StartLock;
    // The system's id of the thread while Run runs, 0 before and after: SetPriority from another
    // thread applies the priority through it, under PriorityLock so that the id cannot be
    // reused by another thread meanwhile.
    std::mutex PriorityLock;
    pid_t Tid = 0;
};

TThread::TThread(bool CreateSuspended) : FImpl(std::make_unique<TImpl>()) {
    // Starting here would run Execute before the descendant exists.
    assert(CreateSuspended);
    (void)CreateSuspended;
}

TThread::~TThread() {
    // A descendant's destructor has already run: its owner ends Execute before freeing it. This
    // only keeps a thread from outliving its object.
    Terminate();
    WaitFor();
}

void TThread::Start() {
    std::lock_guard<std::mutex> lock(FImpl->StartLock);
    if (FStarted.load()) return;
    FImpl->Thread = std::thread([this] { Run(); });
    FStarted.store(true);
}

void TThread::Run() {
    {
        std::lock_guard<std::mutex> lock(FImpl->PriorityLock);
        FImpl->Tid = gettid();
        ApplyThreadPriority(FImpl->Tid, FPriority.load());
    }
    try {
        Execute();
    } catch (...) {
        // Nothing above Execute could handle it: a failure of the input is dropped, any other
        // error goes to the hook.
        InputFailureOnly();
    }
    {
        std::lock_guard<std::mutex> lock(FImpl->PriorityLock);
        FImpl->Tid = 0;
    }
    FFinished.store(true);
}

void TThread::SetPriority(TThreadPriority Value) {
    FPriority.store(Value);
    // The value read under the lock: of two calls at once, the later value is the one applied.
    std::lock_guard<std::mutex> lock(FImpl->PriorityLock);
    if (FImpl->Tid != 0) ApplyThreadPriority(FImpl->Tid, FPriority.load());
}

bool TThread::InIdleClass() const {
    std::lock_guard<std::mutex> lock(FImpl->PriorityLock);
    return FImpl->Tid != 0 && sched_getscheduler(FImpl->Tid) == SCHED_IDLE;
}

void TThread::WaitFor() {
    std::lock_guard<std::mutex> lock(FImpl->StartLock);
    if (FImpl->Thread.joinable() && FImpl->Thread.get_id() != std::this_thread::get_id()) FImpl->Thread.join();
}

void TThread::Synchronize(const std::function<void()>& Method) {
    if (IsMainThread()) {
        Method();
        return;
    }
    TSyncQueue& q = SyncQueue();
    TSyncCall call;
    call.Method = &Method;
    {
        std::lock_guard<std::mutex> lock(q.Lock);
        q.Calls.push_back(&call);
    }
    q.Arrived.notify_all();
    // The event loop runs the call when the UI thread is not waiting in CheckSynchronize.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(0); }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(q.Lock);
    q.Served.wait(lock, [&call] { return call.Done; });
    if (call.Error) std::rethrow_exception(call.Error);
}

}  // namespace rtl
