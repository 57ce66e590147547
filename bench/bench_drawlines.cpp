// Replacing the draw items of one paragraph in the middle of a document of 100,000 draw items, as
// partial reformatting does: the paragraph's 20 lines become 21, then 20 again. Batch
// replacement (the new draw items fill the freed slots; the rest moves once) against deleting
// and inserting one draw item at a time (every call moves the tail). Baseline: one copy of the
// list's pointer array, the cost of a single move of the tail.
#include <benchmark/benchmark.h>

#include <vector>

#include "document/fmxDLines.h"

namespace {

constexpr Integer kRun = 20;

void Fill(TRVDrawLines& L, Integer N) {
    L.SetCapacity(N + 2 * kRun);
    for (Integer i = 0; i < N; ++i) L.Add(new TRVJustifyDrawLineInfo(0, TRVCoord(i) * 12, 100, 12, i / 4, true));
}

// Replaces the run at First (Old draw items) by New new draw items.
void ReplaceBatch(TRVDrawLines& L, Integer First, Integer Old, Integer New) {
    L.MarkForDelete(First, First + Old - 1);
    for (Integer i = 0; i < New; ++i) L.Insert(First + i, new TRVJustifyDrawLineInfo(0, 0, 100, 12, 0, i == 0));
    L.DeleteMarked();
}

void ReplacePlain(TRVDrawLines& L, Integer First, Integer Old, Integer New) {
    for (Integer i = Old - 1; i >= 0; --i) L.Delete(First + i);
    for (Integer i = 0; i < New; ++i) L.Insert(First + i, new TRVJustifyDrawLineInfo(0, 0, 100, 12, 0, i == 0));
}

void BM_ReplaceParagraph_Batch(benchmark::State& state) {
    TRVDrawLines L;
    Fill(L, Integer(state.range(0)));
    const Integer mid = L.Count() / 2;
    for (auto _ : state) {
        ReplaceBatch(L, mid, kRun, kRun + 1);
        ReplaceBatch(L, mid, kRun + 1, kRun);
        benchmark::DoNotOptimize(L.Get(mid));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ReplaceParagraph_Batch)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ReplaceParagraph_DeleteInsert(benchmark::State& state) {
    TRVDrawLines L;
    Fill(L, Integer(state.range(0)));
    const Integer mid = L.Count() / 2;
    for (auto _ : state) {
        ReplacePlain(L, mid, kRun, kRun + 1);
        ReplacePlain(L, mid, kRun + 1, kRun);
        benchmark::DoNotOptimize(L.Get(mid));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ReplaceParagraph_DeleteInsert)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Baseline: copying the 100,000 pointers once.
void BM_Baseline_CopyPointerArray(benchmark::State& state) {
    std::vector<void*> src(size_t(state.range(0)), nullptr), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = &src[i];
    for (auto _ : state) {
        std::copy(src.begin(), src.end(), dst.begin());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_CopyPointerArray)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
