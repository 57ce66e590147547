// Calls queued for the UI thread without waiting for them (the counterpart of
// TThread::Synchronize, which waits).
#pragma once

#include <functional>

namespace rtl {

// Runs Method later on the UI thread, never inside the caller: from the event loop, or from
// CheckSynchronize (the UI thread's wait loops), whichever comes first; calls run in the order
// they were queued. Any thread may queue. An exception that leaves Method goes to the
// unexpected-error hook.
void QueueOnMainThread(std::function<void()> Method);

}  // namespace rtl
