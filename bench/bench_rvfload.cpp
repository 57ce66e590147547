// Loading a generated document from RVF in memory: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles), binary and text variant,
// with the style records (replacing the style sheet) and items only. Each figure is reported in
// MB/s of RVF read; the baseline copies the same number of bytes from one buffer into a new one.
// The time per item must stay flat from 30 to 300 pages.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "document/fmxCRVData.h"
#include "support/RVTestDocGen.h"

namespace {

class BenchRoot : public TCustomRVData {
public:
    explicit BenchRoot(TRVStyle* Style) : FStyle(Style) {}
    ~BenchRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVDataRootProperties Props;

private:
    TRVStyle* FStyle;
};

// The saved bytes of a generated document, per page count, variant and whether styles are saved.
const std::string& Saved(int Pages, bool Binary, bool Styles, int64_t* Items = nullptr) {
    static std::map<std::tuple<int, bool, bool>, std::pair<std::string, int64_t>> cache;
    auto& entry = cache[{Pages, Binary, Styles}];
    if (entry.first.empty()) {
        TRVStyle style;
        rvtest::TRVTestDocGenOptions o;
        o.Pages = Pages;
        rvtest::RVTestFillStyles(&style, o);
        BenchRoot doc(&style);
        rvtest::RVTestGenerateDocument(&doc, o);
        doc.Props.RVFOptions = Styles ? TRVFOptions{rvfoSaveTextStyles, rvfoSaveParaStyles} : TRVFOptions{};
        if (Binary) doc.Props.RVFOptions.Include(rvfoSaveBinary);
        TRVMemoryStream s;
        doc.SaveRVFToStream(&s, false, 0, nullptr, nullptr, true);
        entry.first.assign(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
        entry.second = doc.ItemCount();
    }
    if (Items) *Items = entry.second;
    return entry.first;
}

void Load(benchmark::State& state, bool Binary, bool Styles) {
    int64_t items = 0;
    const std::string& bytes = Saved(static_cast<int>(state.range(0)), Binary, Styles, &items);
    // Items only: the style sheet must already hold the styles the items refer to.
    TRVStyle style;
    rvtest::TRVTestDocGenOptions o;
    rvtest::RVTestFillStyles(&style, o);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        rtl::TBytesStream s(bytes);
        state.ResumeTiming();
        TRVColor color = 0;
        if (!doc->LoadRVFFromStream(&s, color, nullptr, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc->ItemCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["items"] = static_cast<double>(items);
    state.counters["rvf_bytes"] = static_cast<double>(bytes.size());
}

void BM_LoadBinary(benchmark::State& state) { Load(state, true, true); }
void BM_LoadBinaryItemsOnly(benchmark::State& state) { Load(state, true, false); }
void BM_LoadText(benchmark::State& state) { Load(state, false, true); }

// Inserting the 30-page stream into the middle of a document of N pages: the cost must grow with
// the document only by one pass over the items after the insertion point.
void BM_InsertMiddle(benchmark::State& state) {
    const std::string& bytes = Saved(30, true, false);
    TRVStyle style;
    rvtest::TRVTestDocGenOptions o;
    o.Pages = static_cast<int>(state.range(0));
    rvtest::RVTestFillStyles(&style, o);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        rvtest::RVTestGenerateDocument(doc.get(), o);
        Integer index = doc->ItemCount() / 2;
        rtl::TBytesStream s(bytes);
        state.ResumeTiming();
        TRVColor color = 0;
        if (!doc->InsertRVFFromStream(&s, index, color, nullptr, nullptr, false)) state.SkipWithError("insert failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Baseline: copying as many bytes as the load read, into a new buffer each time.
void Copy(benchmark::State& state, bool Binary) {
    const std::string& bytes = Saved(static_cast<int>(state.range(0)), Binary, true);
    for (auto _ : state) {
        std::string copy(bytes.size(), '\0');
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_CopyBinaryBytes(benchmark::State& state) { Copy(state, true); }
void BM_CopyTextBytes(benchmark::State& state) { Copy(state, false); }

}  // namespace

BENCHMARK(BM_LoadBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryItemsOnly)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadText)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMiddle)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
