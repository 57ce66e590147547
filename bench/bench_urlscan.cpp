// Pasted plain text scanned for addresses (ScanURLs, the scan of the window's paste): N lines,
// each with a web address, an e-mail address and ordinary words, as the paste's document holds
// them (one text item a paragraph), at 1,000 and 10,000 lines; and the same addresses in one
// single paragraph (one item split into 20,000 links). The time should grow with the text, not
// with its square: compare the ratio of the times with the ratio of the sizes.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <string>

#include "URLScan.h"
#include "style/fmxRVStyle.h"

namespace {

// The document of the paste: Lines paragraphs, or one paragraph holding them all.
void BuildPaste(BenchRoot& Doc, int Lines, bool OneParagraph) {
    TRVUnicodeString all;
    for (int i = 0; i < Lines; ++i) {
        const std::string n = std::to_string(i);
        const std::string line =
            "see www.site" + n + ".org, or write to user" + n + "@mail.example.com for more words here ";
        const TRVUnicodeString text(line.begin(), line.end());
        if (OneParagraph)
            all += text;
        else
            Doc.AddNL(text, 0, 0);
    }
    if (OneParagraph) Doc.AddNL(all, 0, 0);
}

void BM_ScanURLs(benchmark::State& State) {
    const int lines = int(State.range(0));
    const bool one = State.range(1) != 0;
    TRVStyle style;
    TFontInfo* link = style.TextStyles()->Add();
    link->SetJump(true);
    const Integer linkNo = style.TextStyles()->Count() - 1;
    const TRVLinkStyleCallback callback = [linkNo](Integer StyleNo, bool MakeLink) {
        return MakeLink ? linkNo : StyleNo;
    };
    for (auto _ : State) {
        State.PauseTiming();
        BenchRoot doc(&style);
        BuildPaste(doc, lines, one);
        State.ResumeTiming();
        benchmark::DoNotOptimize(ScanURLs(&doc, true, callback));
        State.PauseTiming();
        doc.Clear();
        State.ResumeTiming();
    }
    State.counters["links"] = double(lines) * 2;
}
BENCHMARK(BM_ScanURLs)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
