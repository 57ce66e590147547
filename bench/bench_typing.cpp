// Typing into an editor: 1,000 characters typed one by one (KeyPress: the character written in
// place, recorded as typing, the caret line's paragraphs reformatted, the caret placed) into a
// paragraph in the middle of a generated document with real fonts, lines 600 units wide (about
// 45 lines make a page). Reported per keystroke: the median and the worst time, at about 300
// pages beside the same at about 3 pages (the baseline: the time should not grow with the
// document), and beside one reformat of the caret paragraph alone (FormatParas, the least a
// keystroke must do). The first round is reported on its own as well (first_median_us,
// first_worst_us): the rounds after it type texts the shaped-text cache already holds.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "EditorBenchUtil.h"
#include "fmx/TextLayout.h"

namespace {

// The generated document, formatted, with the caret inside the middle paragraph.
struct TDocument : TEditorBenchDocument {
    explicit TDocument(int Pages) : TEditorBenchDocument(Pages) {
        Editor->Format();
        PlaceCaret(Edited, 40);
    }
};

TDocument& Document(int Pages) { return SizedDocument<TDocument>(Pages); }

void BM_Typing(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const char16_t text[] = u"typing into the middle ";
    std::vector<double> times, firstRound;
    // The shaped-text cache during the keystrokes only (restoring the document between rounds
    // formats it completely and is not counted).
    uint64_t hits = 0, misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        times.clear();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            Char c = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
            const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
            const auto t0 = std::chrono::steady_clock::now();
            d->KeyPress(c);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
            hits += after.Hits - before.Hits;
            misses += after.Misses - before.Misses;
        }
        state.PauseTiming();
        if (firstRound.empty()) firstRound = times;
        // Back to the paragraph as it was, for the next round.
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
    // The first round alone: its texts are not yet in the shaped-text cache (the later rounds
    // type the same texts again and find them there).
    std::sort(firstRound.begin(), firstRound.end());
    if (!firstRound.empty()) {
        state.counters["first_median_us"] = firstRound[firstRound.size() / 2];
        state.counters["first_worst_us"] = firstRound.back();
    }
    // Per keystroke: texts found in the shaped-text cache and texts shaped afresh.
    const double keys = 1000.0 * double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cached_runs"] = double(fmx::ShapeCacheStats().Count);
    state.counters["hits_per_key"] = double(hits) / keys;
    state.counters["shaped_per_key"] = double(misses) / keys;
}
BENCHMARK(BM_Typing)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the caret paragraph reformatted alone, as each keystroke does.
void BM_ReformatCaretParagraph(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    RunReformatCaretParagraph(state, doc, doc.Edited, 40);
}
BENCHMARK(BM_ReformatCaretParagraph)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
