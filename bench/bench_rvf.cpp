// Saving a generated document as RVF in memory: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles), binary and text variant.
// The plain documents hold text, tabs, breaks, tags, hints and checkpoints; the rich ones
// ("Rich") add list paragraphs, footnotes with their own documents, captions with sequence
// fields and small pictures; "RichTables" adds about one table a page to the rich document (a
// few hundred at 300 pages: short paragraphs in cells, merged cells, coloured cells, heading
// rows, now and then a nested table), beside the same document without them.
// Each figure is reported in MB/s of RVF written; the baseline copies the same number of bytes
// from one buffer into a new one. The time per item must stay flat from 30 to 300 pages.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"
#include "support/RVTestDocGen.h"

namespace {

// A root document that owns the sequence list and the marker list of its tree, as the viewer's
// document does, so that sequence fields, notes and list markers register and number as in the
// program.
struct Fixture {
    TRVStyle Style;
    std::unique_ptr<BenchRoot> Doc;
    int64_t Chars = 0;
};

// The content of a document: plain, rich, rich with tables.
enum TContent { Plain, Rich, RichTables };

// One document per page count and content, built on first use.
Fixture& Document(int Pages, int Content) {
    static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> docs;
    auto& f = docs[{Pages, Content}];
    if (!f) {
        rvtest::RVTestRegisterItemKinds();
        f = std::make_unique<Fixture>();
        rvtest::TRVTestDocGenOptions o =
            Content != Plain ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
        o.Pages = Pages;
        o.Tables = Content == RichTables;
        rvtest::RVTestFillStyles(&f->Style, o);
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        f->Chars = rvtest::RVTestGenerateDocument(f->Doc.get(), o);
    }
    return *f;
}

void Save(benchmark::State& state, bool Binary, int Content) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Content);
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
    int tables = 0;
    for (Integer i = 0; i < f.Doc->ItemCount(); ++i) tables += f.Doc->GetItem(i)->StyleNo == rvsTable ? 1 : 0;
    state.counters["tables"] = tables;
    state.counters["rvf_bytes"] = static_cast<double>(bytes);
}

void BM_SaveBinary(benchmark::State& state) { Save(state, true, Plain); }
void BM_SaveBinaryRich(benchmark::State& state) { Save(state, true, Rich); }

// Items alone (no style, property or parameter records): the cost per item, flat from 30 to 300
// pages.
void ItemsOnly(benchmark::State& state, int Content) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Content);
    TRVFOptions saved = f.Doc->Props.RVFOptions;
    f.Doc->Props.RVFOptions = TRVFOptions{rvfoSaveBinary, rvfoSavePicturesBody};
    Save(state, true, Content);
    f.Doc->Props.RVFOptions = saved;
}
void BM_SaveBinaryItemsOnly(benchmark::State& state) { ItemsOnly(state, Plain); }
void BM_SaveBinaryItemsOnlyRich(benchmark::State& state) { ItemsOnly(state, Rich); }
void BM_SaveText(benchmark::State& state) { Save(state, false, Plain); }
void BM_SaveTextRich(benchmark::State& state) { Save(state, false, Rich); }

// Baseline: copying as many bytes as the save wrote, into a new buffer each time.
void Copy(benchmark::State& state, bool Binary, int Content) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Content);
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

void BM_CopyBinaryBytes(benchmark::State& state) { Copy(state, true, Plain); }
void BM_CopyBinaryBytesRich(benchmark::State& state) { Copy(state, true, Rich); }
void BM_CopyTextBytes(benchmark::State& state) { Copy(state, false, Plain); }
void BM_CopyTextBytesRich(benchmark::State& state) { Copy(state, false, Rich); }
void BM_SaveBinaryRichTables(benchmark::State& state) { Save(state, true, RichTables); }
void BM_CopyBinaryBytesRichTables(benchmark::State& state) { Copy(state, true, RichTables); }
void BM_SaveTextRichTables(benchmark::State& state) { Save(state, false, RichTables); }
void BM_CopyTextBytesRichTables(benchmark::State& state) { Copy(state, false, RichTables); }

}  // namespace

BENCHMARK(BM_SaveBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryItemsOnly)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveText)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytes)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryItemsOnlyRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytesRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTextRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytesRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBinaryRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBinaryBytesRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTextRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextBytesRichTables)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
