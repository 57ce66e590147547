// Saving a generated document as RTF in memory, beside the binary RVF save and the plain-text
// save of the same document in the same run: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles; the document of
// bench_rvf), plain and rich (list paragraphs, footnotes, captions with sequence fields, small
// pictures). Each figure is reported in MB/s of output and in pages per second; the cost per
// page must stay flat from 30 to 300 pages, and the RTF save within twice the time of the RVF
// save. BM_RTFOverRVF measures that ratio in pairs of saves (WriterBenchRatio.h): on a loaded
// machine it is the steadier figure.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "WriterBenchRatio.h"

#include <map>
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVSavingData.h"
#include "support/RVTestDocGen.h"

namespace {

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<BenchRoot> Doc;
    int64_t Chars = 0;
};

// One document per page count and content, built on first use.
Fixture& Document(int Pages, bool Rich) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Fixture>> docs;
    auto& f = docs[{Pages, Rich}];
    if (!f) {
        rvtest::RVTestRegisterItemKinds();
        f = std::make_unique<Fixture>();
        rvtest::TRVTestDocGenOptions o = Rich ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
        o.Pages = Pages;
        rvtest::RVTestFillStyles(&f->Style, o);
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        f->Chars = rvtest::RVTestGenerateDocument(f->Doc.get(), o);
    }
    return *f;
}

enum TFormat { fmtRTF, fmtRVF, fmtText };

bool SaveAs(BenchRoot& D, TFormat Format, TRVMemoryStream& S) {
    switch (Format) {
    case fmtRTF: {
        TRVRTFSavingData sd;
        return D.SaveRTFToStream(&S, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false);
    }
    case fmtRVF: return D.SaveRVFToStream(&S, false, 0, nullptr, nullptr, true);
    case fmtText: return D.SaveTextToStreamA(u"", &S, 0, false, false, 65001, true);
    }
    return false;
}

void Save(benchmark::State& state, TFormat Format, bool Rich) {
    const int pages = static_cast<int>(state.range(0));
    Fixture& f = Document(pages, Rich);
    if (Format == fmtRVF) f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        if (!SaveAs(*f.Doc, Format, s)) state.SkipWithError("save failed");
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * pages,
        benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["items"] = f.Doc->ItemCount();
}

// The RTF save's time over the binary RVF save's, in pairs.
void RTFOverRVF(benchmark::State& state, bool Rich) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Rich);
    f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    auto save = [&f](TFormat Format) {
        TRVMemoryStream s;
        const bool ok = SaveAs(*f.Doc, Format, s);
        benchmark::DoNotOptimize(s.Memory());
        return ok;
    };
    rvbench::PairedRatio(state, [&] { return save(fmtRTF); }, [&] { return save(fmtRVF); });
}

void BM_SaveRTF(benchmark::State& state) { Save(state, fmtRTF, false); }
void BM_SaveRVFBinary(benchmark::State& state) { Save(state, fmtRVF, false); }
void BM_SavePlainText(benchmark::State& state) { Save(state, fmtText, false); }
void BM_SaveRTFRich(benchmark::State& state) { Save(state, fmtRTF, true); }
void BM_SaveRVFBinaryRich(benchmark::State& state) { Save(state, fmtRVF, true); }
void BM_SavePlainTextRich(benchmark::State& state) { Save(state, fmtText, true); }
void BM_RTFOverRVF(benchmark::State& state) { RTFOverRVF(state, false); }
void BM_RTFOverRVFRich(benchmark::State& state) { RTFOverRVF(state, true); }

}  // namespace

BENCHMARK(BM_SaveRTF)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRVFBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlainText)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRTFRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRVFBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePlainTextRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFOverRVF)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RTFOverRVFRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
