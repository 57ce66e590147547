// Markdown export in memory (UTF-8): the generated document of 30 and 300 pages, plain and rich
// (list paragraphs, tables, footnotes, captions with sequence fields, small pictures: the rich
// document of bench_rtfwrite), beside the binary RVF save of the same document in the same run,
// and one paragraph of about 1 MB beside
// the same text in 1,000 paragraphs (line wrapping at 80 characters must stay linear in the
// paragraph's length). Figures: MB/s of Markdown written and pages per second; the cost per page
// must be flat from 30 to 300 pages and within 2x of the RVF save. BM_MarkdownOverRVF measures
// that ratio in pairs of saves (WriterBenchRatio.h), BM_MarkdownWordsOneOverMany the one long
// paragraph against the 1,000 paragraphs the same way: on a loaded machine they are the steadier
// figures.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "WriterBenchRatio.h"

#include <map>
#include <memory>
#include <string>

#include "document/fmxCRVData.h"
#include "document/fmxRVSavingData.h"
#include "document/fmxRVHtmlReadProps.h"
#include "support/RVTestDocGen.h"

namespace {

struct Fixture {
    TRVStyle Style;
    std::unique_ptr<BenchRoot> Doc;
    int Pages = 0;
};

Fixture& Document(int Pages, bool Rich = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Fixture>> docs;
    auto& f = docs[{Pages, Rich}];
    if (!f) {
        rvtest::RVTestRegisterItemKinds();
        f = std::make_unique<Fixture>();
        rvtest::TRVTestDocGenOptions o = Rich ? rvtest::RVTestRichDocGenOptions(Pages) : rvtest::TRVTestDocGenOptions{};
        o.Pages = Pages;
        rvtest::RVTestFillStyles(&f->Style, o);
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        rvtest::RVTestGenerateDocument(f->Doc.get(), o);
        f->Pages = Pages;
    }
    return *f;
}

// About 1 MB of words in Paragraphs paragraphs of one text style.
Fixture& Words(int Paragraphs) {
    static std::map<int, std::unique_ptr<Fixture>> docs;
    auto& f = docs[Paragraphs];
    if (!f) {
        f = std::make_unique<Fixture>();
        f->Style.TextStyles()->Add();
        f->Style.ParaStyles()->Add();
        f->Doc = std::make_unique<BenchRoot>(&f->Style);
        const size_t total = 1 << 20;
        const char16_t* words[] = {u"alpha ", u"be ", u"gamma, ", u"delta. ", u"epsilonic ", u"zeta "};
        for (int p = 0; p < Paragraphs; ++p) {
            TRVUnicodeString s;
            for (size_t i = 0; s.size() < total / static_cast<size_t>(Paragraphs); ++i) s += words[i % 6];
            f->Doc->AddNLW(s, 0, 0, TRVTag(), false);
        }
    }
    return *f;
}

bool SaveMarkdownOnce(BenchRoot* Doc) {
    TRVMemoryStream s;
    const bool ok = Doc->SaveMarkdownToStream(&s, u"", 65001, false);
    benchmark::DoNotOptimize(s.Memory());
    return ok;
}

bool SaveRVFBinaryOnce(BenchRoot* Doc) {
    TRVMemoryStream s;
    const bool ok = Doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, true);
    benchmark::DoNotOptimize(s.Memory());
    return ok;
}

void InlineImages(BenchRoot* Doc) {
    TRVMarkdownProperties* props = Doc->Props.MarkdownProperties();
    TRVMarkdownSaveOptions options = props->SaveOptions();
    options.Include(rvmdsoInlineImages);
    props->SetSaveOptions(options);
}

void SaveMarkdown(benchmark::State& state, BenchRoot* Doc, int Pages) {
    Doc->Props.MarkdownProperties()->SetLineWidth(80);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        if (!Doc->SaveMarkdownToStream(&s, u"", 65001, false)) state.SkipWithError("save failed");
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    if (Pages > 0)
        state.counters["pages/s"] = benchmark::Counter(static_cast<double>(Pages) * static_cast<double>(state.iterations()),
            benchmark::Counter::kIsRate);
    state.counters["md_bytes"] = static_cast<double>(bytes);
}

void BM_MarkdownSave(benchmark::State& state) {
    Fixture& f = Document(static_cast<int>(state.range(0)));
    SaveMarkdown(state, f.Doc.get(), f.Pages);
}

// Baseline: the binary RVF save of the same document.
void RVFSaveBinary(benchmark::State& state, bool Rich) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Rich);
    f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    int64_t bytes = 0;
    for (auto _ : state) {
        TRVMemoryStream s;
        if (!f.Doc->SaveRVFToStream(&s, false, 0, nullptr, nullptr, true)) state.SkipWithError("save failed");
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(f.Pages) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_RVFSaveBinary(benchmark::State& state) { RVFSaveBinary(state, false); }

// The pictures go into the Markdown as data (inline images), as the RVF save keeps them: no
// picture files are written beside the output.
void BM_MarkdownSaveRich(benchmark::State& state) {
    Fixture& f = Document(static_cast<int>(state.range(0)), true);
    InlineImages(f.Doc.get());
    SaveMarkdown(state, f.Doc.get(), f.Pages);
}

void BM_RVFSaveBinaryRich(benchmark::State& state) { RVFSaveBinary(state, true); }

// One paragraph of 1 MB, and the same text in 1,000 paragraphs.
void BM_MarkdownWords(benchmark::State& state) {
    Fixture& f = Words(static_cast<int>(state.range(0)));
    SaveMarkdown(state, f.Doc.get(), 0);
}

// The Markdown save's time over the binary RVF save's, in pairs (the rich document with its
// pictures inline, as above).
void MarkdownOverRVF(benchmark::State& state, bool Rich) {
    Fixture& f = Document(static_cast<int>(state.range(0)), Rich);
    f.Doc->Props.RVFOptions.Include(rvfoSaveBinary);
    f.Doc->Props.MarkdownProperties()->SetLineWidth(80);
    if (Rich) InlineImages(f.Doc.get());
    rvbench::PairedRatio(state, [&] { return SaveMarkdownOnce(f.Doc.get()); }, [&] { return SaveRVFBinaryOnce(f.Doc.get()); });
}

void BM_MarkdownOverRVF(benchmark::State& state) { MarkdownOverRVF(state, false); }
void BM_MarkdownOverRVFRich(benchmark::State& state) { MarkdownOverRVF(state, true); }

// The paragraph of 1 MB over the same text in 1,000 paragraphs, in pairs.
void BM_MarkdownWordsOneOverMany(benchmark::State& state) {
    BenchRoot* one = Words(1).Doc.get();
    BenchRoot* many = Words(1000).Doc.get();
    one->Props.MarkdownProperties()->SetLineWidth(80);
    many->Props.MarkdownProperties()->SetLineWidth(80);
    rvbench::PairedRatio(state, [&] { return SaveMarkdownOnce(one); }, [&] { return SaveMarkdownOnce(many); });
}

}  // namespace

BENCHMARK(BM_MarkdownSave)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RVFSaveBinary)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownSaveRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RVFSaveBinaryRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownWords)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownOverRVF)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownOverRVFRich)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkdownWordsOneOverMany)->Unit(benchmark::kMillisecond);
