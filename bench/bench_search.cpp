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

namespace {

// A root formatted document with no view: nothing to scroll or repaint.
class TSearchDoc : public TCustomRVFormattedData {
public:
    explicit TSearchDoc(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TSearchDoc() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVOptions GetOptions() override { return {}; }
    TRVCoord GetAreaWidth() override { return 600; }
    TRVCoord GetAreaHeight() override { return 600; }
    Integer GetLeftMargin() override { return 0; }
    Integer GetRightMargin() override { return 0; }
    Integer GetTopMargin() override { return 0; }
    Integer GetBottomMargin() override { return 0; }
    Integer GetMinTextWidth() override { return 0; }
    Integer GetMaxTextWidth() override { return 0; }
    TRVCoord GetWidth() override { return 600; }
    TRVCoord GetHeight() override { return 600; }
    void SetDocumentAreaSize(TRVCoord, TRVCoord, bool, bool) override {}
    void AdjustVScrollUnits() override {}
    void ScrollTo(TRVCoord, bool) override {}
    void HScrollTo(TRVCoord) override {}
    TRVCoord GetVSmallStep() override { return 10; }
    bool IsAssignedRVMouseUp() override { return false; }
    bool IsAssignedRVMouseDown() override { return false; }
    bool IsAssignedJump() override { return false; }
    bool IsAssignedCheckpointVisible() override { return false; }
    void DoCheckpointVisible(TCheckpointData) override {}
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    void DoRVMouseUp(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoRVMouseDown(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoJump(Integer) override {}
    void DoRVMouseMove(Integer) override {}
    TCursor GetNormalCursor() override { return crDefault; }
    TRVDataRootProperties Props;
    TRVDataRootEvents Events;

private:
    TRVStyle* FStyle;
};

struct TDocument {
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TSearchDoc> Doc;
    int64_t Chars = 0;
    TDocument() {
        rvtest::RVTestRegisterItemKinds();
        Style = std::make_unique<TRVStyle>();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 100;
        rvtest::RVTestFillStyles(Style.get(), o);
        Doc = std::make_unique<TSearchDoc>(Style.get());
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
