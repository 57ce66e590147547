// Running the UI thread's event loop in tests that wait for posted messages or timers.
#pragma once

#include <functional>

namespace rvtest {

// Runs the UI thread's event loop until Done answers true; false after TimeoutMs.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 5000);

}  // namespace rvtest
