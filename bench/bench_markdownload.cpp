// Markdown import: the generated document of 30 and 300 pages, written by the Markdown writer,
// loaded into a new document; beside it, in the same run, the block and inline parsers alone
// (every event answered, no document) and the binary RVF load of the same document. Figures:
// MB/s of Markdown read and pages per second; the cost per page must be flat from 30 to 300
// pages. Aim: the 300 pages in about 0.15 s or less.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <map>
#include <memory>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "import_html/fmxRVMarkdownLoad.h"
#include "style/fmxRVDefReadProps.h"
#include "support/RVTestDocGen.h"

namespace {

struct Corpus {
    int Pages = 0;
    std::string Markdown, RVF;
};

const Corpus& Get(int Pages) {
    static std::map<int, std::unique_ptr<Corpus>> corpora;
    auto& c = corpora[Pages];
    if (!c) {
        rvtest::RVTestRegisterItemKinds();
        fmxRVDefReadPropsInitialization();
        c = std::make_unique<Corpus>();
        c->Pages = Pages;
        rvtest::TRVTestDocGenOptions o;
        o.Pages = Pages;
        TRVStyle style;
        rvtest::RVTestFillStyles(&style, o);
        BenchRoot doc(&style);
        rvtest::RVTestGenerateDocument(&doc, o);
        TRVMemoryStream md;
        doc.SaveMarkdownToStream(&md, u"", 65001, false);
        c->Markdown.assign(static_cast<const char*>(md.Memory()), size_t(md.Size()));
        doc.Props.RVFOptions.Include(rvfoSaveBinary);
        TRVMemoryStream rvf;
        doc.SaveRVFToStream(&rvf, false, 0, nullptr, nullptr, true);
        c->RVF.assign(static_cast<const char*>(rvf.Memory()), size_t(rvf.Size()));
    }
    return *c;
}

void Rates(benchmark::State& state, const Corpus& C, size_t Bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes));
    state.counters["pages/s"] =
        benchmark::Counter(double(C.Pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MarkdownLoad(benchmark::State& state) {
    const Corpus& c = Get(int(state.range(0)));
    for (auto _ : state) {
        TRVStyle style;
        BenchRoot doc(&style);
        rtl::TBytesStream s(c.Markdown);
        TRVMarkdownItemLoader loader(doc.Props.MarkdownProperties());
        if (!loader.LoadFromStream(&s, &doc, u"")) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Rates(state, c, c.Markdown.size());
    state.counters["md_bytes"] = double(c.Markdown.size());
}

// The block and inline parsers alone.
void BM_MarkdownParse(benchmark::State& state) {
    const Corpus& c = Get(int(state.range(0)));
    size_t events = 0;
    for (auto _ : state) {
        TRVMarkdownParser p;
        p.AllowTables = true;
        p.OnText = [&](TRVMarkdownParser*, TRVMDPosition, const String& T, TRVMarkdownBlockType, Integer,
                       PRVMDTextInfo) { events += T.size(); };
        rtl::TBytesStream s(c.Markdown);
        if (!p.LoadFromStream(&s)) state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(events);
    Rates(state, c, c.Markdown.size());
}

// Baseline: the binary RVF load of the same document.
void BM_RVFLoadBinary(benchmark::State& state) {
    const Corpus& c = Get(int(state.range(0)));
    for (auto _ : state) {
        TRVStyle style;
        BenchRoot doc(&style);
        rtl::TBytesStream s(c.RVF);
        TRVColor color = 0;
        if (!doc.LoadRVFFromStream(&s, color, nullptr, nullptr)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.ItemCount());
    }
    Rates(state, c, c.RVF.size());
}

}  // namespace

BENCHMARK(BM_MarkdownLoad)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownParse)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RVFLoadBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
