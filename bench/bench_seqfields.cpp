// Sequence fields in a document: building a document of N fields (under four names, a text item
// before each) through the Add family, renumbering the whole list, and clearing the document.
// The baseline builds and clears the same document with a second text item in place of each
// field. Each figure is the time per field; it must stay flat from 1,000 to 100,000 fields.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVSeqItem.h"

namespace {

class BenchRoot : public TCustomRVData {
public:
    explicit BenchRoot(TRVStyle* Style) : FStyle(Style) {}
    ~BenchRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVSeqList* GetSeqList(bool AllowCreate) override {
        if (!FList && AllowCreate) FList = std::make_unique<TRVSeqList>();
        return FList.get();
    }
    void DestroySeqList() override { FList.reset(); }
    TRVDataRootProperties Props;

private:
    TRVStyle* FStyle;
    std::unique_ptr<TRVSeqList> FList;
};

const char16_t* const Names[] = {u"Figure", u"Table", u"Equation", u"figure"};

void Build(BenchRoot& Doc, int64_t N, bool Fields) {
    for (int64_t i = 0; i < N; ++i) {
        Doc.AddNL(u"See ", 0, 0);
        if (Fields) {
            auto* s = new TRVSeqItemInfo(&Doc, Names[i % 4], rvseqDecimal, 0, 0, false);
            s->ParaNo = -1;
            Doc.AddItem(u"", s);
        } else {
            Doc.AddNL(u"1", 0, -1);
        }
    }
}

void BuildAndClear(benchmark::State& state, bool Fields) {
    TRVStyle style;
    const int64_t n = state.range(0);
    for (auto _ : state) {
        BenchRoot doc(&style);
        Build(doc, n, Fields);
        benchmark::DoNotOptimize(doc.ItemCount());
        doc.Clear();
    }
    state.counters["time_per_field"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_BaselineTextItems(benchmark::State& state) { BuildAndClear(state, false); }
void BM_SequenceFields(benchmark::State& state) { BuildAndClear(state, true); }

// Renumbering every name from the start (the viewer's RefreshSequences).
void BM_RecalcAllNames(benchmark::State& state) {
    TRVStyle style;
    BenchRoot doc(&style);
    Build(doc, state.range(0), true);
    TRVSeqList* list = doc.GetSeqList(false);
    for (auto _ : state) list->RecalcCounters(0, &style, true);
    state.counters["time_per_field"] = benchmark::Counter(static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BaselineTextItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceFields)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAllNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
