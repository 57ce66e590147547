// Spell checking the words of a generated document of about 1,000,000 characters (300 pages)
// with the system's en_US dictionary, on one thread: IsWordValid for every word, as live
// spelling asks it. The aim is the whole document in under a second.
// The baseline is a hash-set lookup of every word (the least a per-word check can cost).
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_set>

#include "document/fmxRVItem.h"
#include "spelling/fmxRVSpellCheckerSys.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"

namespace {

struct TWords {
    std::vector<TRVUnicodeString> Words;
    std::unique_ptr<TRVSysSpellCheckerHelper> Helper;
    TWords() {
        rvtest::RVTestRegisterItemKinds();
        TRVStyle style;
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 300;
        rvtest::RVTestFillStyles(&style, o);
        rvtest::TRVTestFormattedData doc(false);
        doc.SetRVStyle(&style);
        rvtest::RVTestGenerateDocument(&doc, o);
        // The words as the live-spelling thread takes them from each text item.
        for (Integer i = 0; i < doc.ItemCount(); ++i) {
            if (doc.GetItemStyle(i) < 0) continue;
            const TRVUnicodeString text = doc.GetItemTextW(i);
            size_t pos = 0;
            Integer offs = 0, len = 0;
            while (TRVWordEnumThread::GetNextWord(&doc, text, pos, offs, len))
                Words.push_back(text.substr(static_cast<size_t>(offs - 1), static_cast<size_t>(len)));
        }
        Helper = std::make_unique<TRVSysSpellCheckerHelper>(TRVSysSpellCheckerHelper::DefaultFolders(), String());
        Helper->SetLanguage(u"en-US");
    }
};

TWords& Words() {
    static TWords* w = new TWords();  // lives as long as the process
    return *w;
}

void BM_IsWordValid_enUS(benchmark::State& State) {
    TWords& w = Words();
    if (w.Helper->GetLanguage() != u"en-US") {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    size_t misspelt = 0;
    for (auto _ : State) {
        misspelt = 0;
        for (const TRVUnicodeString& word : w.Words)
            if (!w.Helper->IsWordValid(word)) ++misspelt;
        benchmark::DoNotOptimize(misspelt);
    }
    State.counters["words"] = static_cast<double>(w.Words.size());
    State.counters["misspelt"] = static_cast<double>(misspelt);
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(w.Words.size()));
}
BENCHMARK(BM_IsWordValid_enUS)->Unit(benchmark::kMillisecond);

void BM_Baseline_HashSetLookup(benchmark::State& State) {
    TWords& w = Words();
    const std::unordered_set<TRVUnicodeString> known(w.Words.begin(), w.Words.begin() + w.Words.size() / 2);
    for (auto _ : State) {
        size_t missing = 0;
        for (const TRVUnicodeString& word : w.Words)
            if (!known.count(word)) ++missing;
        benchmark::DoNotOptimize(missing);
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(w.Words.size()));
}
BENCHMARK(BM_Baseline_HashSetLookup)->Unit(benchmark::kMillisecond);

}  // namespace
