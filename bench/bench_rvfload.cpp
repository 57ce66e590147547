// Loading a generated document from RVF in memory: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles), binary and text variant,
// with the style records (replacing the style sheet) and items only. Each figure is reported in
// MB/s of RVF read; the baseline copies the same number of bytes from one buffer into a new one.
// The time per item must stay flat from 30 to 300 pages. The plain documents hold text, tabs,
// breaks, tags, hints and checkpoints; the rich ones ("Rich") add list paragraphs, footnotes with
// their own documents, captions with sequence fields and small pictures; "RichTables" adds
// about one table a page to the rich document (a few hundred at 300 pages: short paragraphs in
// cells, merged and coloured cells, heading rows, now and then a nested table), beside the same
// document without them.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "support/RVTestDocGen.h"
#include "tables/fmxRVTable.h"

namespace {

// A root document that owns the sequence list and the marker list of its tree, as the viewer's
// document does, so that sequence fields, notes and list markers register and number as in the
// program.
// The content of a document: plain, rich, rich with tables.
enum TContent { Plain, Rich, RichTables };

rvtest::TRVTestDocGenOptions Options(int Pages, int Content) {
    rvtest::TRVTestDocGenOptions o =
        Content != Plain ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
    o.Pages = Pages;
    o.Tables = Content == RichTables;
    return o;
}

// The saved bytes of a generated document, per page count, variant, whether styles are saved and
// content.
const std::string& Saved(int Pages, bool Binary, bool Styles, int Content, int64_t* Items = nullptr) {
    static std::map<std::tuple<int, bool, bool, int>, std::pair<std::string, int64_t>> cache;
    auto& entry = cache[{Pages, Binary, Styles, Content}];
    if (entry.first.empty()) {
        rvtest::RVTestRegisterItemKinds();
        // The reader makes tables only for a registered table class, as the program's start-up
        // registers it.
        static const bool tables = (fmxRVTableInitialization(), true);
        (void)tables;
        TRVStyle style;
        rvtest::TRVTestDocGenOptions o = Options(Pages, Content);
        rvtest::RVTestFillStyles(&style, o);
        BenchRoot doc(&style);
        rvtest::RVTestGenerateDocument(&doc, o);
        doc.Props.RVFOptions = Styles ? TRVFOptions{rvfoSaveTextStyles, rvfoSaveParaStyles} : TRVFOptions{};
        doc.Props.RVFOptions.Include(rvfoSavePicturesBody);
        if (Binary) doc.Props.RVFOptions.Include(rvfoSaveBinary);
        TRVMemoryStream s;
        doc.SaveRVFToStream(&s, false, 0, nullptr, nullptr, true);
        entry.first.assign(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
        entry.second = doc.ItemCount();
    }
    if (Items) *Items = entry.second;
    return entry.first;
}

void Load(benchmark::State& state, bool Binary, bool Styles, int Content = Plain) {
    int64_t items = 0;
    const std::string& bytes = Saved(static_cast<int>(state.range(0)), Binary, Styles, Content, &items);
    // Items only: the style sheet must already hold the styles the items refer to.
    TRVStyle style;
    rvtest::RVTestFillStyles(&style, Options(1, Content));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        rtl::TBytesStream s(bytes);
        state.ResumeTiming();
        TRVColor color = 0;
        // After an error the loop ends at once (timing may not be paused again).
        if (!doc->LoadRVFFromStream(&s, color, nullptr, nullptr)) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(doc->ItemCount());
        if (doc->ItemCount() != items) {
            state.SkipWithError(("wrong number of items loaded: " + std::to_string(doc->ItemCount()) + " of " +
                                 std::to_string(items)).c_str());
            break;
        }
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
void BM_LoadBinaryRich(benchmark::State& state) { Load(state, true, true, Rich); }
void BM_LoadBinaryItemsOnlyRich(benchmark::State& state) { Load(state, true, false, Rich); }
void BM_LoadTextRich(benchmark::State& state) { Load(state, false, true, Rich); }

// Inserting the 30-page stream into the middle of a document of N pages: the cost must grow with
// the document only by one pass over the items after the insertion point.
void BM_InsertMiddle(benchmark::State& state) {
    const std::string& bytes = Saved(30, true, false, Plain);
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
void Copy(benchmark::State& state, bool Binary, int Content) {
    const std::string& bytes = Saved(static_cast<int>(state.range(0)), Binary, true, Content);
    for (auto _ : state) {
        std::string copy(bytes.size(), '\0');
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_CopyBinaryBytes(benchmark::State& state) { Copy(state, true, Plain); }
void BM_CopyTextBytes(benchmark::State& state) { Copy(state, false, Plain); }
void BM_CopyBinaryBytesRich(benchmark::State& state) { Copy(state, true, Rich); }
void BM_CopyTextBytesRich(benchmark::State& state) { Copy(state, false, Rich); }
void BM_LoadBinaryRichTables(benchmark::State& state) { Load(state, true, true, RichTables); }
void BM_LoadTextRichTables(benchmark::State& state) { Load(state, false, true, RichTables); }
void BM_CopyBinaryBytesRichTables(benchmark::State& state) { Copy(state, true, RichTables); }
void BM_CopyTextBytesRichTables(benchmark::State& state) { Copy(state, false, RichTables); }

}  // namespace

BENCHMARK(BM_LoadBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryItemsOnly)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadText)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMiddle)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryItemsOnlyRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytesRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytesRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinaryRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytesRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytesRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
