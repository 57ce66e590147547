// Searching a generated document of about 330,000 characters (100 pages of paragraphs of runs in
// 200 text styles, with tabs) for a string it does not hold, so that every item is read: down and
// up, ignoring case or matching it, whole words, and across items (multi-item).
// The baseline is the least any search must do: copy and upper-case every text item's text once
// and look for the pattern in it (std::u16string::find).
#include <benchmark/benchmark.h>

#include <memory>

#include "document/fmxRVItem.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"

namespace {

struct TDocument {
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    int64_t Chars = 0;
    TDocument() {
        rvtest::RVTestRegisterItemKinds();
        Style = std::make_unique<TRVStyle>();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 100;
        rvtest::RVTestFillStyles(Style.get(), o);
        // A root document with no view, 600 wide, on the generated style sheet.
        Doc = std::make_unique<rvtest::TRVTestFormattedData>(false);
        Doc->SetRVStyle(Style.get());
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->AreaWidth = Doc->AreaHeight = Doc->Width = Doc->Height = 600;
        Chars = rvtest::RVTestGenerateDocument(Doc.get(), o);
    }
};

TDocument& Document() {
    static TDocument* d = new TDocument();  // lives as long as the process
    return *d;
}

// Not in the document: every item is read.
const TRVUnicodeString Pattern = u"zq\u4E00x";

void Run(benchmark::State& State, bool Down, bool MatchCase, bool WholeWord, bool MultiItem) {
    TDocument& d = Document();
    for (auto _ : State) {
        const bool found = d.Doc->SearchText(Down, MatchCase, WholeWord, true, MultiItem, false, false, Pattern);
        benchmark::DoNotOptimize(found);
        if (found) State.SkipWithError("the pattern was found");
    }
    State.counters["chars"] = static_cast<double>(d.Chars);
    State.SetItemsProcessed(State.iterations() * d.Chars);
}

void BM_Baseline_UpperCaseAndFind(benchmark::State& State) {
    TDocument& d = Document();
    const TRVUnicodeString p = RVUpperCaseW(Pattern);
    for (auto _ : State) {
        size_t hits = 0;
        for (Integer i = 0; i < d.Doc->ItemCount(); ++i) {
            if (d.Doc->GetItemStyle(i) < 0) continue;
            const TRVUnicodeString t = RVUpperCaseW(d.Doc->GetItemTextW(i));
            hits += t.find(p) != TRVUnicodeString::npos;
        }
        benchmark::DoNotOptimize(hits);
    }
    State.SetItemsProcessed(State.iterations() * d.Chars);
}
BENCHMARK(BM_Baseline_UpperCaseAndFind)->Unit(benchmark::kMillisecond);

void BM_SearchDown(benchmark::State& S) { Run(S, true, false, false, false); }
void BM_SearchDownMatchCase(benchmark::State& S) { Run(S, true, true, false, false); }
void BM_SearchUpWholeWord(benchmark::State& S) { Run(S, false, false, true, false); }
void BM_SearchDownMultiItem(benchmark::State& S) { Run(S, true, false, false, true); }
void BM_SearchUpMultiItem(benchmark::State& S) { Run(S, false, false, false, true); }
BENCHMARK(BM_SearchDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDownMatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchUpWholeWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchDownMultiItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchUpMultiItem)->Unit(benchmark::kMillisecond);

}  // namespace
