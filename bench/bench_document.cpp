// Building, walking and clearing documents of 10 characters per item through the Add family:
// 10,000, 100,000 and 1,000,000 items (the largest is 10,000,000 characters). The time per item
// must stay flat as the document grows. Baseline: the same texts appended to a vector of
// strings and then freed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/fmxCRVData.h"

namespace {

class BenchRoot : public TCustomRVData {
public:
    explicit BenchRoot(TRVStyle* Style) : FStyle(Style) {}
    ~BenchRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &FProps; }
    TRVStyle* GetRVStyle() override { return FStyle; }

private:
    TRVStyle* FStyle;
    TRVDataRootProperties FProps;
};

const String kRun = u"abcdefghi ";  // 10 characters

// Every fifth item starts a paragraph, the others continue it in one of three text styles.
void Build(TCustomRVData& d, int64_t n) {
    for (int64_t i = 0; i < n; ++i) d.AddNLW(kRun, Integer(i % 3), i % 5 == 0 ? 0 : -1, TRVTag(), true);
}

void BM_BuildWalkClear(benchmark::State& state) {
    TRVStyle style;
    const int64_t n = state.range(0);
    for (auto _ : state) {
        BenchRoot d(&style);
        Build(d, n);
        int64_t chars = 0, paras = 0;
        for (Integer i = 0; i < d.ItemCount(); ++i) {
            chars += d.GetItemLength(i);
            if (d.IsParaStart(i)) ++paras;
            benchmark::DoNotOptimize(d.GetItemStyle(i));
        }
        benchmark::DoNotOptimize(chars + paras);
        d.Clear();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildWalkClear)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Walking alone (the document is built and cleared outside the timing).
void BM_WalkOnly(benchmark::State& state) {
    TRVStyle style;
    const int64_t n = state.range(0);
    BenchRoot d(&style);
    Build(d, n);
    for (auto _ : state) {
        int64_t chars = 0, paras = 0;
        for (Integer i = 0; i < d.ItemCount(); ++i) {
            chars += d.GetItemLength(i);
            if (d.IsParaStart(i)) ++paras;
            benchmark::DoNotOptimize(d.GetItemStyle(i));
        }
        benchmark::DoNotOptimize(chars + paras);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WalkOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The merge pass over one paragraph of equal runs (everything joins into one item).
void BM_MergePass(benchmark::State& state) {
    TRVStyle style;
    const int64_t n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        BenchRoot d(&style);
        for (int64_t i = 0; i < n; ++i) d.AddNLW(kRun, 0, i == 0 ? 0 : -1, TRVTag(), false);
        state.ResumeTiming();
        d.MassSimpleConcateAll();
        benchmark::DoNotOptimize(d.ItemCount());
        state.PauseTiming();
        d.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergePass)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Baseline_VectorOfStrings(benchmark::State& state) {
    const int64_t n = state.range(0);
    for (auto _ : state) {
        std::vector<String*> v;
        for (int64_t i = 0; i < n; ++i) v.push_back(new String(kRun));
        int64_t chars = 0;
        for (String* s : v) chars += Integer(s->size());
        benchmark::DoNotOptimize(chars);
        for (String* s : v) delete s;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Baseline_VectorOfStrings)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
