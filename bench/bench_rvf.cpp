// Saving a generated document as RVF in memory: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles), binary and text variant.
// Each figure is reported in MB/s of RVF written; the baseline copies the same number of bytes
// from one buffer into a new one. The time per item must stay flat from 30 to 300 pages.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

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

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<BenchRoot> Doc;
    int64_t Chars = 0;
};

// One document per page count, built on first use.
Fixture& Document(int Pages) {
    static std::map<int, std::unique_ptr<Fixture>> docs;
    auto& f = docs[Pages];
    if (!f) {
        f = std::make_unique<Fixture>();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = Pages;
        rvtest::RVTestFillStyles(&f->Style, o);
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        f->Chars = rvtest::RVTestGenerateDocument(f->Doc.get(), o);
    }
    return *f;
}

void Save(benchmark::State& state, bool Binary) {
    Fixture& f = Document(static_cast<int>(state.range(0)));
    if (Binary)
        f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    else
        f.Doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        if (!f.Doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, true)) state.SkipWithError("save failed");
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * f.Doc->ItemCount());
    state.counters["items"] = f.Doc->ItemCount();
    state.counters["chars"] = static_cast<double>(f.Chars);
    state.counters["rvf_bytes"] = static_cast<double>(bytes);
}

void BM_SaveBinary(benchmark::State& state) { Save(state, true); }

// Items alone (no style, property or parameter records): the cost per item, flat from 30 to 300
// pages.
void BM_SaveBinaryItemsOnly(benchmark::State& state) {
    Fixture& f = Document(static_cast<int>(state.range(0)));
    TRVFOptions saved = f.Doc->Props.RVFOptions;
    f.Doc->Props.RVFOptions = TRVFOptions{rvfoSaveBinary};
    Save(state, true);
    f.Doc->Props.RVFOptions = saved;
}
void BM_SaveText(benchmark::State& state) { Save(state, false); }

// Baseline: copying as many bytes as the save wrote, into a new buffer each time.
void Copy(benchmark::State& state, bool Binary) {
    Fixture& f = Document(static_cast<int>(state.range(0)));
    if (Binary)
        f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    else
        f.Doc->Props.RVFOptions.Exclude(rvfoSaveBinary);
    TRVMemoryStream saved;
    f.Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, true);
    const int64_t size = saved.Size();
    for (auto _ : state) {
        std::string copy(static_cast<size_t>(size), '\0');
        std::memcpy(copy.data(), saved.Memory(), static_cast<size_t>(size));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_CopyBinaryBytes(benchmark::State& state) { Copy(state, true); }
void BM_CopyTextBytes(benchmark::State& state) { Copy(state, false); }

}  // namespace

BENCHMARK(BM_SaveBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryItemsOnly)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveText)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
