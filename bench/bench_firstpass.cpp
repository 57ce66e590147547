// The first layout pass of a process beside a cold pass in the same process: the generated
// document of bench_open (about 300 pages, lines 600 units wide, real fonts), laid out once
// right after it is made (the process has asked Qt for no font yet: the font database, the
// fonts' files and faces, the fallback fonts and the shape plans are all made by this pass),
// then again with the font and shaped-text caches emptied before each pass (what Qt keeps for
// itself stays). Both with the shaping pool as set by default. Aim: the first pass at most
// twice a cold pass ("first_over_cold").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <memory>
#include <vector>

#include "BenchSupport.h"

#include <QImage>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"

namespace {

using TFirstPassClock = std::chrono::steady_clock;

// The processor time of the calling thread, in seconds (the pass runs on it; with the shaping
// pool on, the workers' time is not counted).
double FirstPassThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The page faults the calling thread has taken so far (the heap's growth shows as faults: a
// count that, unlike time, the machine's load does not change).
long FirstPassThreadFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

struct TFirstPassDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    double FirstPassSeconds = 0;
    double FirstPassThreadCpu = 0;
    long FirstPassFaults = 0;

    TFirstPassDocument() {
        rvtest::RVTestRegisterItemKinds();
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->Width = 600;
        Doc->Height = 800;
        Doc->Canvas = &Canvas;
        TRVFlags f = Doc->GetFlags();
        f.Include(rvflTrim);
        Doc->SetFlags(f);
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 180;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Doc->GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(Doc.get(), o);
        const long f0 = FirstPassThreadFaults();
        const double c0 = FirstPassThreadSeconds();
        const TFirstPassClock::time_point t0 = TFirstPassClock::now();
        Doc->Format(false, false, nullptr);
        FirstPassSeconds = std::chrono::duration<double>(TFirstPassClock::now() - t0).count();
        FirstPassThreadCpu = FirstPassThreadSeconds() - c0;
        FirstPassFaults = FirstPassThreadFaults() - f0;
    }
};

TFirstPassDocument* FirstPassDocument = nullptr;

void MakeFirstPassDocument() { FirstPassDocument = new TFirstPassDocument(); }
void FreeFirstPassDocument() { delete FirstPassDocument; }

void BM_FirstPassBesideCold(benchmark::State& state) {
    TFirstPassDocument& d = *FirstPassDocument;
    std::vector<double> cold, coldCpu;
    std::vector<long> coldFaults;
    for (auto _ : state) {
        fmx::ClearFontCaches();
        const long f0 = FirstPassThreadFaults();
        const double c0 = FirstPassThreadSeconds();
        const TFirstPassClock::time_point t0 = TFirstPassClock::now();
        d.Doc->Format(false, false, nullptr);
        const double t = std::chrono::duration<double>(TFirstPassClock::now() - t0).count();
        coldCpu.push_back(FirstPassThreadSeconds() - c0);
        coldFaults.push_back(FirstPassThreadFaults() - f0);
        cold.push_back(t);
        state.SetIterationTime(t);
    }
    std::sort(cold.begin(), cold.end());
    std::sort(coldCpu.begin(), coldCpu.end());
    std::sort(coldFaults.begin(), coldFaults.end());
    const double median = cold.empty() ? 0 : cold[cold.size() / 2];
    // The UI thread's processor time of each pass: on a loaded machine, the part of the wall
    // time that is not waiting for a core.
    state.counters["first_cpu_ms"] = d.FirstPassThreadCpu * 1000;
    state.counters["cold_cpu_ms"] = coldCpu.empty() ? 0 : coldCpu[coldCpu.size() / 2] * 1000;
    // The UI thread's page faults in each pass (the first pass grows the heap, a cold one
    // reuses what the emptied caches freed).
    state.counters["first_faults"] = double(d.FirstPassFaults);
    state.counters["cold_faults"] = coldFaults.empty() ? 0 : double(coldFaults[coldFaults.size() / 2]);
    state.counters["first_ms"] = d.FirstPassSeconds * 1000;
    state.counters["cold_ms"] = median * 1000;
    state.counters["first_over_cold"] = median > 0 ? d.FirstPassSeconds / median : 0;
    state.counters["threads"] = fmx::ShapingThreads();
}
BENCHMARK(BM_FirstPassBesideCold)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RVBenchRun(argc, argv, MakeFirstPassDocument, FreeFirstPassDocument); }
