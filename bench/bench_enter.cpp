// The Enter key in an editor (OnEnterPress_): 200 presses, the first splitting a paragraph in the
// middle of a generated document with real fonts (lines 600 units wide, about 45 lines a page),
// each later one adding an empty paragraph before the caret's line, each with its reformat of
// the caret line's paragraphs and the caret placed; and 200 presses at the end of a list item
// in a list of 500 numbered paragraphs (a marker copied, the markers after it renumbered).
// Reported per press: the median and the worst time, at about 300 pages beside the same at
// about 3 pages, beside the same paragraphs added as inserted text (CR through InsertTextW, the
// insertion code's way of adding a paragraph; the layout moves and renumbers what follows
// lazily, whatever adds it) and beside one reformat of the caret paragraph alone
// (FormatParas, the least a press must do).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <chrono>
#include <memory>
#include <vector>

#include "EditorBenchUtil.h"
#include "document/fmxRVMarker.h"

namespace {

// The generated document, formatted, with the caret inside the middle paragraph; List: a
// numbered list of 500 paragraphs added at the end instead, the caret at the end of its 250th
// item.
struct TDocument : TEditorBenchDocument {
    Integer Offs = 40;

    TDocument(int Pages, bool List) : TEditorBenchDocument(Pages, !List) {
        if (List) {
            TRVEditRVData* d = Editor->Data();
            TRVListInfo* li = Style->ListStyles()->Add();
            TRVListLevel* l = li->Levels()->Add();
            l->SetListType(rvlstDecimal);
            l->SetFormatString(u"%0:s.");
            const Integer listNo = Style->ListStyles()->Count() - 1;
            for (int i = 0; i < 500; ++i) {
                auto* m = new TRVMarkerItemInfo(d, listNo, 0, 1, false);
                m->ParaNo = 0;
                d->AddItem(u"", m);
                d->AddMarkerInList(d->ItemCount() - 1);
                d->AddNL(u"a list item", 0, -1);
                if (i == 249) Edited = d->ItemCount() - 1;
            }
            Offs = 12;
        }
        Editor->Format();
        PlaceCaret(Edited, Offs);
    }
};

TDocument& Document(int Pages, bool List) {
    static std::unique_ptr<TDocument> docs[2][2];
    auto& d = docs[Pages < 10 ? 0 : 1][List ? 1 : 0];
    if (!d) d = std::make_unique<TDocument>(Pages, List);
    return *d;
}

// Press: one Enter, or for the baseline one paragraph break inserted as text (InsertTextW of a
// CR in its own undo step), which adds a paragraph at the caret through the insertion code.
void RunEnter(benchmark::State& state, bool List, bool AsText = false) {
    TDocument& doc = Document(static_cast<int>(state.range(0)), List);
    TRVEditRVData* d = doc.Editor->Data();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        times.clear();
        state.ResumeTiming();
        for (int i = 0; i < 200; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (AsText) {
                d->BeginUndoSequence(rvutInsert, true);
                d->InsertTextW(u"\r", false, false);
            } else {
                d->OnEnterPress_(false, false);
            }
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        // Back to the document as it was, for the next round.
        doc.Restore(doc.Edited, doc.Offs);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}

void BM_Enter(benchmark::State& state) { RunEnter(state, false); }
BENCHMARK(BM_Enter)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline of a paragraph added in the middle of a long document through the insertion
// code.
void BM_ParagraphBreakAsText(benchmark::State& state) { RunEnter(state, false, true); }
BENCHMARK(BM_ParagraphBreakAsText)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_EnterInAList(benchmark::State& state) { RunEnter(state, true); }
BENCHMARK(BM_EnterInAList)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the caret paragraph reformatted alone, as each press does at least.
void BM_ReformatCaretParagraph(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)), false);
    RunReformatCaretParagraph(state, doc, doc.Edited, doc.Offs);
}
BENCHMARK(BM_ReformatCaretParagraph)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
