// The engine's thread rule: one thread, the UI thread, owns the engine (documents, styles,
// pictures, canvases, caches and registries); nothing of it is locked. docs/ARCHITECTURE.md
// ("Threads") lists the few things that may run elsewhere.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace rtl {

// True on the UI thread: the thread of the Qt application object, or before there is one, the
// thread that started the program.
bool IsMainThread();

// Debug builds stop the program with a message naming What when called on another thread than
// the UI thread; release builds do nothing. Placed where a use from another thread would be a
// data race: registries, global engine objects, caches, canvas scenes.
#ifdef NDEBUG
inline void CheckMainThread(const char*) {}
#else
void CheckMainThread(const char* What);
#endif

}  // namespace rtl

// ---------------------------------------------------------------- worker threads

namespace rtl {

// Thread priorities, applied to the thread itself (Linux schedules each thread on its own):
// tpIdle and tpLowest put it in the system's idle class (nice 19 and 10 kept beside), where it
// gets a processor only when no thread of the normal class wants one, and a normal thread woken
// on its processor takes the processor at once; the others are nice values of the normal class:
// tpLower 5, tpNormal 0, tpHigher -5, tpHighest -10, tpTimeCritical -15. (A nice value alone
// does not keep a thread out of the way: it shortens the thread's share, but a thread woken to
// handle input still waits until the slice the other was given has run out, a few ms.)
// Lowering is always allowed. A lower nice value than the thread has, and leaving the idle class,
// need a privilege or a nice limit (RLIMIT_NICE) that allows the value; when the system refuses,
// the thread gets the nearest nice value it allows, or stays as it is (in the idle class when it
// cannot leave it), and Priority() still reports what was asked.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// An event that one thread signals and another waits for. Automatic reset: a wait that ends
// because the event was signalled resets it; a signal with nobody waiting is kept until the
// next wait.
class TEvent {
public:
    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    void SetEvent();
    void ResetEvent();
    // TimeoutMs < 0 waits without limit. True when the event was signalled.
    bool WaitFor(int TimeoutMs = -1);

private:
    std::mutex FLock;
    std::condition_variable FSignal;
    bool FSet = false;
};

// A worker thread (Execute on its own thread), created suspended: CreateSuspended must be true, as a base constructor
// cannot start Execute before the descendant exists; Start runs it. The destructor terminates and waits for Execute;
// a descendant whose Execute uses its members or waits for the UI thread ends it in its own destructor first.
class TThread {
public:
    explicit TThread(bool CreateSuspended);
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a suspended thread; nothing for a started one. When the system cannot make the
    // thread (no memory for its stack, too many threads) the error (std::system_error) passes
    // to the caller and the thread stays suspended.
    void Start();
    bool Suspended() const { return !FStarted.load(); }
    // Sets Terminated; Execute checks it and returns.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    // Execute has returned.
    bool Finished() const { return FFinished.load(); }
    // Waits until Execute has returned (nothing for a thread that never started).
    void WaitFor();
    TThreadPriority Priority() const { return FPriority.load(); }
    // Applied at once to a started thread that has not ended; a thread not started yet takes
    // it when it starts. Never fails: a refused raise is applied as far as allowed.
    void SetPriority(TThreadPriority Value);
    // Whether the system runs the thread in its idle class now (false before it starts and after
    // it ends). A thread left there, a raise being refused, gets a processor only when nothing
    // of the normal class wants one: while other programs keep every processor busy, waiting
    // for it can take tens of milliseconds or more.
    bool InIdleClass() const;

protected:
    // The thread's work. An exception that leaves it is caught and dropped.
    virtual void Execute() = 0;
    // Runs Method on the UI thread and waits until it has run: the UI thread runs it from its
    // event loop or from CheckSynchronize. Called on the UI thread itself, Method runs at once.
    // An exception that leaves Method is raised again here.
    void Synchronize(const std::function<void()>& Method);

private:
    void Run();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<TThreadPriority> FPriority{tpNormal};
};

// UI thread only: runs the synchronised calls of worker threads that are waiting, after
// waiting up to TimeoutMs for the first one when none is waiting yet. True when any ran. Code
// on the UI thread that waits for a worker thread calls it in its wait loop, so that a worker
// waiting in Synchronize can go on.
bool CheckSynchronize(int TimeoutMs = 0);

}  // namespace rtl
