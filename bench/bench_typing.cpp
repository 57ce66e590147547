// Typing into an editor: 1,000 characters typed one by one (KeyPress: the character written in
// place, recorded as typing, the caret line's paragraphs reformatted, the caret placed) into a
// paragraph in the middle of a generated document with real fonts, lines 600 units wide (about
// 45 lines make a page). Reported per keystroke: the median and the worst time, at about 300
// pages beside the same at about 3 pages (the baseline: the time should not grow with the
// document), and beside one reformat of the caret paragraph alone (FormatParas, the least a
// keystroke must do). The first round is reported on its own as well (first_median_us,
// first_worst_us): the rounds after it type texts the shaped-text cache already holds.
// BM_TypingWord: 400 letters typed into the middle of the same paragraph of a document of about
// 1,000 pages, as one word without a space (an address, a hash, a chemical name: soon longer
// than a line) beside the same letters as short words (a space after every fifth): a key that
// extends a long word should cost what a key in a short word costs. Reported per key: the
// median and the worst time, and the median of the last 100 keys (where the long word is
// longest), each beside the short words' (the ratios, at most 2 the aim).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "EditorBenchUtil.h"
#include "fmx/TextLayout.h"

namespace {

// The generated document, formatted, with the caret inside the middle paragraph.
struct TDocument : TEditorBenchDocument {
    explicit TDocument(int Pages) : TEditorBenchDocument(Pages) {
        Editor->Format();
        PlaceCaret(Edited, 40);
    }
};

TDocument& Document(int Pages) { return SizedDocument<TDocument>(Pages); }

void BM_Typing(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const char16_t text[] = u"typing into the middle ";
    std::vector<double> times, firstRound;
    // The shaped-text cache during the keystrokes only (restoring the document between rounds
    // formats it completely and is not counted).
    uint64_t hits = 0, misses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        times.clear();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            Char c = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
            const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
            const auto t0 = std::chrono::steady_clock::now();
            d->KeyPress(c);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
            hits += after.Hits - before.Hits;
            misses += after.Misses - before.Misses;
        }
        state.PauseTiming();
        if (firstRound.empty()) firstRound = times;
        // Back to the paragraph as it was, for the next round.
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
    // The first round alone: its texts are not yet in the shaped-text cache (the later rounds
    // type the same texts again and find them there).
    std::sort(firstRound.begin(), firstRound.end());
    if (!firstRound.empty()) {
        state.counters["first_median_us"] = firstRound[firstRound.size() / 2];
        state.counters["first_worst_us"] = firstRound.back();
    }
    // Per keystroke: texts found in the shaped-text cache and texts shaped afresh.
    const double keys = 1000.0 * double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cached_runs"] = double(fmx::ShapeCacheStats().Count);
    state.counters["hits_per_key"] = double(hits) / keys;
    state.counters["shaped_per_key"] = double(misses) / keys;
}
BENCHMARK(BM_Typing)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// 400 letters typed at the caret, one by one; the per-key times in Times.
void TypeLetters(TRVEditRVData* D, bool Spaces, std::vector<double>& Times) {
    const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 400; ++i) {
        Char c = Spaces && i % 6 == 5 ? u' ' : letters[i % 26];
        const auto t0 = std::chrono::steady_clock::now();
        D->KeyPress(c);
        Times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
}

double MedianOf(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

// Arg: the pages of the document (600 generator pages make about 1,000 pages of 45 lines at this
// width, as bench_memory's 180 make about 300).
void BM_TypingWord(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    std::vector<double> word, words;
    for (auto _ : state) {
        std::vector<double> w, s;
        TypeLetters(d, false, w);
        state.PauseTiming();
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
        TypeLetters(d, true, s);
        state.PauseTiming();
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
        word.insert(word.end(), w.begin(), w.end());
        words.insert(words.end(), s.begin(), s.end());
    }
    // The last 100 keys of each round.
    std::vector<double> wordTail, wordsTail;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (i % 400 >= 300) {
            wordTail.push_back(word[i]);
            wordsTail.push_back(words[i]);
        }
    const double m = MedianOf(word), ms = MedianOf(words), t = MedianOf(wordTail), ts = MedianOf(wordsTail);
    state.counters["word_median_us"] = m;
    state.counters["words_median_us"] = ms;
    state.counters["word_last100_us"] = t;
    state.counters["words_last100_us"] = ts;
    state.counters["word_worst_us"] = *std::max_element(word.begin(), word.end());
    state.counters["words_worst_us"] = *std::max_element(words.begin(), words.end());
    state.counters["median_ratio"] = ms > 0 ? m / ms : 0;     // at most 2 the aim
    state.counters["last100_ratio"] = ts > 0 ? t / ts : 0;    // at most 2 the aim
    state.counters["items"] = d->ItemCount();
}
BENCHMARK(BM_TypingWord)->Arg(3)->Arg(600)->Iterations(2)->Unit(benchmark::kMillisecond);

// Keys typed at the end of one paragraph of Arg characters ("word " repeated: a text file of one
// line), beside the same keys at the end of a paragraph of 1,000: what a key costs in a paragraph
// of megabytes (the paragraph is laid out again at each key).
void BM_TypingAtLongParagraphEnd(benchmark::State& state) {
    TEditorBenchDocument doc(1, false);
    TRVEditRVData* d = doc.Editor->Data();
    std::u16string text;
    while (text.size() < std::size_t(state.range(0))) text += u"word ";
    d->Clear();
    d->AddNL(text, 0, 0);
    doc.Editor->Format();
    std::vector<double> times;
    for (auto _ : state) {
        doc.PlaceCaret(0, Integer(d->GetItemTextW(0).size()) + 1);
        for (int i = 0; i < 10; ++i) {
            Char c = u"abcdefghij"[i];
            const auto t0 = std::chrono::steady_clock::now();
            d->KeyPress(c);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_TypingAtLongParagraphEnd)->Arg(1000)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The baseline: the caret paragraph reformatted alone, as each keystroke does.
void BM_ReformatCaretParagraph(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    RunReformatCaretParagraph(state, doc, doc.Edited, 40);
}
BENCHMARK(BM_ReformatCaretParagraph)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
