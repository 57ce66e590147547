// The Backspace key in an editor: characters deleted one by one from a paragraph in the middle of
// a generated document with real fonts (lines 600 units wide, about 45 lines a page), and the
// paragraph after it joined to it at its start. Reported per key: the median and the worst time,
// at about 300 pages beside the same at about 3 pages (the baseline: the time should not grow
// with the document), and beside one reformat of the paragraphs a key formats (the caret line's
// paragraphs with one on each side, the least a key must do).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <memory>
#include <vector>

#include "EditorBenchUtil.h"

namespace {

// The generated document, formatted.
struct TDocument : TEditorBenchDocument {
    explicit TDocument(int Pages) : TEditorBenchDocument(Pages) { Editor->Format(); }
};

TDocument& Document(int Pages) { return SizedDocument<TDocument>(Pages); }

// 100 characters deleted one by one from the end of the middle paragraph.
void BM_BackspaceCharacters(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer end = static_cast<Integer>(d->GetItemTextW(doc.Edited).size()) + 1;
    doc.PlaceCaret(doc.Edited, end);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            d->OnBackSpacePress_(false, false, false, 0);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        doc.Restore(doc.Edited, end);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_BackspaceCharacters)->Arg(3)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

// The paragraph after the middle one joined to it (Backspace at its start), then undone.
void BM_BackspaceJoin(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer next = doc.Edited + 1;
    doc.PlaceCaret(next, d->GetOffsBeforeItem(next));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->OnBackSpacePress_(false, false, false, 0);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.UndoAll(next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_BackspaceJoin)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

// Beside the join: the same join made by deleting the selected paragraph break, and a paragraph
// split (Enter) at the same place; all three move every later line. Each is undone between
// rounds without a full format (UndoAll), as the join is.
void BM_DeleteSelectedBreak(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer next = doc.Edited + 1;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        d->SetSelectionBounds(doc.Edited, d->GetOffsAfterItem(doc.Edited), next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        d->DeleteSelection_(true);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.UndoAll(next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_DeleteSelectedBreak)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_EnterSplit(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    doc.PlaceCaret(doc.Edited, 40);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->OnEnterPress_(false, false);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.UndoAll(doc.Edited, 40);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_EnterSplit)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

// The baseline: the paragraphs a key formats, reformatted alone.
void BM_ReformatKeyParagraphs(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    doc.PlaceCaret(doc.Edited, 40);
    Integer first = 0, last = 0;
    d->GetParaBoundsEx(d->CharEnds.Items(0).DrawItemNo, d->CharEnds.Items(d->CharEnds.Count() - 1).DrawItemNo, first,
        last, true);
    for (auto _ : state) {
        d->FormatParas(first, last, 0, true);
        state.PauseTiming();
        doc.PlaceCaret(doc.Edited, 40);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReformatKeyParagraphs)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
