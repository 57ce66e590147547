// List markers registered one after another at the end of a document, as the readers add them:
// each marker paragraph appended to the document, the marker entered into the document's marker
// list (AddMarkerInList: found after the previous marker, numbered, its text made). The markers
// mix three levels, a second list interleaved with the first, restarts and, now and then, a
// marker of a negative level. Beside them the baseline of the same paragraphs appended without
// markers, and the marker list alone (InsertAfter and RecalcCounters for each marker, no
// document). Reported per marker: work linear in the markers keeps the time per marker flat
// from 1,000 to 100,000.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <vector>

#include "EditorBenchUtil.h"
#include "document/fmxRVMarker.h"

namespace {

struct TMarkerBenchStyle {
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    TMarkerBenchStyle() {
        rvtest::RVTestRegisterItemKinds();
        rvtest::TRVTestDocGenOptions o;
        o.ParaStyles = 2;
        rvtest::RVTestFillStyles(Style.get(), o);
        const char16_t* patterns[] = {u"%0:s.", u"%0:s.%1:s.", u"%0:s.%1:s.%2:s."};
        for (int list = 0; list < 2; ++list) {
            TRVListInfo* li = Style->ListStyles()->Add();
            for (const char16_t* p : patterns) {
                TRVListLevel* l = li->Levels()->Add();
                l->SetListType(rvlstDecimal);
                l->SetFormatString(p);
                l->SetLeftIndent(24);
            }
        }
    }
};

TRVStyle* MarkerBenchStyle() {
    static TMarkerBenchStyle s;
    return s.Style.get();
}

// The K-th marker of the sequence: list, level, restart.
void MarkerSpec(int K, Integer& ListNo, Integer& Level, bool& Reset) {
    static const Integer levels[] = {0, 1, 1, 2, 2, 1, 0, 1, 2, 0};
    ListNo = K % 7 == 3 ? 1 : 0;
    Level = K % 97 == 50 ? -1 : levels[K % 10];
    Reset = K % 1000 == 500;
}

// Arg: the number of marker paragraphs. WithMarkers false: the baseline without markers.
void AppendParagraphs(benchmark::State& state, bool WithMarkers) {
    const int n = static_cast<int>(state.range(0));
    TRVStyle* style = MarkerBenchStyle();
    Integer markers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = std::make_unique<TBenchEditor>();
        editor->SetStyle(style);
        TRVEditRVData* d = editor->Data();
        state.ResumeTiming();
        for (int k = 0; k < n; ++k) {
            if (WithMarkers) {
                Integer listNo = 0, level = 0;
                bool reset = false;
                MarkerSpec(k, listNo, level, reset);
                auto* m = RVCreateMarkerItem(d, listNo, level, 1, reset);
                m->ParaNo = 0;
                d->AddItem(u"", m);
                d->AddMarkerInList(d->ItemCount() - 1);
                d->AddNL(u"A list paragraph.", 0, -1);
            } else {
                d->AddNL(u"A list paragraph.", 0, 0);
            }
        }
        state.PauseTiming();
        TRVMarkerList* list = d->GetMarkers(false);
        markers = list ? list->Count() : 0;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["per_marker"] = benchmark::Counter(static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["markers"] = static_cast<double>(markers);
}

void BM_AppendMarkerParagraphs(benchmark::State& state) { AppendParagraphs(state, true); }
void BM_AppendPlainParagraphs(benchmark::State& state) { AppendParagraphs(state, false); }

// The marker list alone: each marker inserted after the last one and numbered.
void BM_MarkerListAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TRVStyle* style = MarkerBenchStyle();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<TRVMarkerItemInfo>> owned;
        owned.reserve(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            Integer listNo = 0, level = 0;
            bool reset = false;
            MarkerSpec(k, listNo, level, reset);
            owned.push_back(std::make_unique<TRVMarkerItemInfo>(nullptr, listNo, level, 1, reset));
        }
        auto list = std::make_unique<TRVMarkerList>();
        state.ResumeTiming();
        for (int k = 0; k < n; ++k) {
            const Integer i = list->InsertAfter(owned[static_cast<size_t>(k)].get(), k > 0 ? owned[static_cast<size_t>(k - 1)].get() : nullptr);
            list->RecalcCounters(i, style, false);
        }
        benchmark::DoNotOptimize(list->GetItem(n - 1)->Counter);
        state.PauseTiming();
        list.reset();
        owned.clear();
        state.ResumeTiming();
    }
    state.counters["per_marker"] = benchmark::Counter(static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_AppendMarkerParagraphs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPlainParagraphs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkerListAppend)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
