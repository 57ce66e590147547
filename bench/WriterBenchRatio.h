// A writer's save time over the time of its baseline (the binary RVF save of the same document),
// measured in pairs: every iteration makes both saves, one right after the other (which goes
// first alternates), on the thread's CPU clock, and the ratio of the two is kept. The load of a
// shared machine changes from second to second, and it slows both saves of a pair alike, so the
// median of the pairs' ratios moves far less from run to run than the ratio of two medians
// measured seconds apart in separate benchmarks.
// Counters: "ratio" (the median), "ratio_q1" and "ratio_q3" (the quartiles, the spread of the
// pairs), and the median CPU milliseconds of each side ("ms", "base_ms").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace rvbench {

inline double ThreadCPUSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The value at fraction Q (0..1) of the sorted values V (nearest rank).
inline double Quantile(std::vector<double> V, double Q) {
    if (V.empty()) return 0;
    const size_t k = std::min(V.size() - 1, static_cast<size_t>(Q * static_cast<double>(V.size() - 1) + 0.5));
    std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(k), V.end());
    return V[k];
}

// Save() and Baseline() each make one save and return false when it failed.
template <class TSave, class TBaseline>
void PairedRatio(benchmark::State& State, TSave Save, TBaseline Baseline) {
    std::vector<double> ratios, times, baseTimes;
    bool saveFirst = true;
    for (auto _ : State) {
        double t = 0, tb = 0;
        bool ok = true;
        for (int k = 0; k < 2; ++k) {
            const bool doSave = (k == 0) == saveFirst;
            const double t0 = ThreadCPUSeconds();
            ok = (doSave ? Save() : Baseline()) && ok;
            (doSave ? t : tb) = ThreadCPUSeconds() - t0;
        }
        if (!ok) {
            State.SkipWithError("save failed");
            break;
        }
        saveFirst = !saveFirst;
        if (tb > 0) ratios.push_back(t / tb);
        times.push_back(t);
        baseTimes.push_back(tb);
    }
    State.counters["ratio"] = Quantile(ratios, 0.5);
    State.counters["ratio_q1"] = Quantile(ratios, 0.25);
    State.counters["ratio_q3"] = Quantile(ratios, 0.75);
    State.counters["ms"] = Quantile(times, 0.5) * 1e3;
    State.counters["base_ms"] = Quantile(baseTimes, 0.5) * 1e3;
}

}  // namespace rvbench
