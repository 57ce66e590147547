// Hostile Markdown: the pathological texts of CommonMark's own test suite and a few of our own
// (tests/support/RVTestMarkdownHostile.h), each at the suite's full size, through the block and
// inline parsers with every event answered and no document (what a load costs before items are
// made). Aim: each under 1 s; the parse is linear in the text, so the time per megabyte is about
// the same for every text. BM_MarkdownEmphasisRuns gives `*a**a**a*` at 8,000, 16,000 and
// 50,000 repetitions: doubling the text must about double the time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "import_html/fmxRVMarkdownParser.h"
#include "support/RVTestMarkdownHostile.h"

namespace {

// Parses Markdown (UTF-8) once; the characters reported.
size_t ParseOnce(const std::string& Markdown) {
    size_t reported = 0;
    TRVMarkdownParser p;
    p.AllowTables = true;
    p.OnText = [&](TRVMarkdownParser*, TRVMDPosition, const String& T, TRVMarkdownBlockType, Integer, PRVMDTextInfo) {
        reported += T.size();
    };
    rtl::TBytesStream s(Markdown);
    if (!p.LoadFromStream(&s)) return 0;
    return reported;
}

void Run(benchmark::State& state, const std::string& Markdown) {
    size_t reported = 0;
    for (auto _ : state) reported = ParseOnce(Markdown);
    if (reported == 0 && !Markdown.empty()) state.SkipWithError("nothing reported");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Markdown.size()));
    state.counters["md_bytes"] = double(Markdown.size());
}

void BM_MarkdownHostile(benchmark::State& state, const rvtest::TRVTestHostileMarkdown* Text) {
    static std::string cached;
    static const rvtest::TRVTestHostileMarkdown* cachedFor = nullptr;
    if (cachedFor != Text) {
        cached = Text->Make(Text->Count);
        cachedFor = Text;
    }
    Run(state, cached);
}

// The inline parser alone over one paragraph's text (LF as the CR line end of a block's text).
// The argument divides the suite's repetition count (1: the full text, 2: half as many).
void BM_MarkdownHostileInline(benchmark::State& state, const rvtest::TRVTestHostileMarkdown* Text) {
    String text = rtl::UTF8DecodeLenient(Text->Make(std::max(1, Text->Count / int(state.range(0)))));
    for (Char& c : text)
        if (c == u'\n') c = u'\r';
    size_t reported = 0;
    for (auto _ : state) {
        TRVMarkdownInlineParser p;
        p.OnText = [&](TRVMarkdownInlineParser*, const String& T, TRVMDPosition, PRVMDTextInfo) { reported += T.size(); };
        p.Parse(text);
        p.Output();
    }
    benchmark::DoNotOptimize(reported);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_MarkdownEmphasisRuns(benchmark::State& state) {
    Run(state, rvtest::RVTestRepeat("*a**a**a*", int(state.range(0))));
}

const bool registered = [] {
    for (const auto& text : rvtest::RVTestHostileMarkdownTexts())
        benchmark::RegisterBenchmark(("BM_MarkdownHostile/" + std::string(text.Name)).c_str(), BM_MarkdownHostile, &text)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    for (const auto& text : rvtest::RVTestHostileMarkdownTexts())
        if (text.Inline)
            benchmark::RegisterBenchmark(("BM_MarkdownHostileInline/" + std::string(text.Name)).c_str(),
                BM_MarkdownHostileInline, &text)
                ->Arg(2)
                ->Arg(1)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
    return true;
}();

}  // namespace

BENCHMARK(BM_MarkdownEmphasisRuns)->Arg(8000)->Arg(16000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

