// Calls queued from any thread and run later on the UI thread, from its event loop.
#pragma once

#include <functional>
#include <memory>

namespace rtl {

// A channel of deferred calls to the UI thread. Calls run one at a time, in the order they were
// queued, each when the UI thread's event loop next gets to it; a call queued while another one
// runs waits for a later turn of the loop. Nothing runs while no event loop is processing events.
class TMainThreadQueue {
public:
    // Made on the UI thread.
    TMainThreadQueue();
    // Freed on the UI thread: calls that have not run yet are dropped, never run. The owner makes
    // sure that no other thread is inside Queue meanwhile.
    ~TMainThreadQueue();
    TMainThreadQueue(const TMainThreadQueue&) = delete;
    TMainThreadQueue& operator=(const TMainThreadQueue&) = delete;

    // Callable from any thread. An exception that leaves Fn is caught and dropped: it must never
    // unwind through the event loop.
    void Queue(std::function<void()> Fn);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

}  // namespace rtl
