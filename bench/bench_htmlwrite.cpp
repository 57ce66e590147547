// Saving a generated document as HTML in memory: 30 and 300 pages (about 100,000 and 1,000,000
// characters, 200 text styles, 100 paragraph styles, 10 list styles), with the writer that uses
// CSS (a style sheet in the head) and with the simplified one (font tags), beside the binary RVF
// save of the same document in the same program as the baseline. The rich documents add list
// paragraphs, footnotes, captions with sequence fields and small pictures (written inline as
// data URIs, so that nothing goes to disk).
// Each figure is reported in MB/s of output and in pages per second; the time per page must stay
// flat from 30 to 300 pages.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <map>
#include <memory>
#include <utility>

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

void Report(benchmark::State& state, int64_t Bytes, const Fixture& f) {
    const auto pages = static_cast<double>(state.range(0));
    state.SetBytesProcessed(state.iterations() * Bytes);
    state.counters["pages_per_s"] =
        benchmark::Counter(pages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["out_bytes"] = static_cast<double>(Bytes);
    state.counters["chars"] = static_cast<double>(f.Chars);
}

enum class Kind { RVF, CSS, Simplified };

void Save(benchmark::State& state, Kind K, bool Rich) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Rich);
    f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        bool ok = false;
        if (K == Kind::RVF) {
            ok = f.Doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, true);
        } else {
            TRVHTMLSavingData sd;
            sd.Title = u"Benchmark";
            sd.ImageOptions.Include(rvhtmlsioInlineImages);
            ok = K == Kind::CSS ? f.Doc->SaveHTMLToStreamEx(&s, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr)
                                : f.Doc->SaveHTMLToStream(&s, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr);
        }
        if (!ok) state.SkipWithError("save failed");
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    Report(state, bytes, f);
}

void BM_SaveRVFBinary(benchmark::State& state) { Save(state, Kind::RVF, false); }
void BM_SaveHTMLWithCSS(benchmark::State& state) { Save(state, Kind::CSS, false); }
void BM_SaveHTMLSimplified(benchmark::State& state) { Save(state, Kind::Simplified, false); }
void BM_SaveRVFBinaryRich(benchmark::State& state) { Save(state, Kind::RVF, true); }
void BM_SaveHTMLWithCSSRich(benchmark::State& state) { Save(state, Kind::CSS, true); }
void BM_SaveHTMLSimplifiedRich(benchmark::State& state) { Save(state, Kind::Simplified, true); }

}  // namespace

BENCHMARK(BM_SaveRVFBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHTMLWithCSS)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHTMLSimplified)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRVFBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHTMLWithCSSRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHTMLSimplifiedRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
