// The Enter key in an editor (OnEnterPress_): 200 presses, the first splitting a paragraph in the
// middle of a generated document with real fonts (lines 600 units wide, about 45 lines a page),
// each later one adding an empty paragraph before the caret's line, each with its reformat of
// the caret line's paragraphs and the caret placed; and 200 presses at the end of a list item
// in a list of 500 numbered paragraphs (a marker copied, the markers after it renumbered).
// Reported per press: the median and the worst time, at about 300 pages beside the same at
// about 3 pages, beside the same paragraphs added as inserted text (CR through InsertTextW:
// adding a paragraph in the middle of a long document costs the layout a renumbering of every
// later draw item, whatever adds it) and beside one reformat of the caret paragraph alone
// (FormatParas, the least a press must do).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "document/fmxRVMarker.h"
#include "editing/fmxRVERVData.h"
#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "support/RVTestDocGen.h"

namespace {

class TBenchEditor : public TCustomRodoVuda {
public:
    TBenchEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TRVEditRVData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TBenchEditor"; }
    TRVEditRVData* Data() const { return static_cast<TRVEditRVData*>(RVData.get()); }
};

// A generated document in an editor over an image canvas, formatted, with the caret inside the
// middle paragraph (one text item of the same text at every size); List: a numbered list of
// 500 paragraphs added at the end, the caret at the end of its 250th item.
struct TDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TBenchEditor> Editor;
    Integer Edited = 0;
    Integer Offs = 40;

    TDocument(int Pages, bool List) {
        rvtest::RVTestRegisterItemKinds();
        fmxRVMarkerInitialization();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = Pages;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Style.get(), o);
        Editor = std::make_unique<TBenchEditor>();
        Editor->SetBounds(0, 0, 600, 800);
        Editor->SetStyle(Style.get());
        Editor->SetTempCanvas(&Canvas);
        TRVEditRVData* d = Editor->Data();
        rvtest::RVTestGenerateDocument(d, o);
        if (List) {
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
        } else {
            const Integer mid = d->ItemCount() / 2;
            Integer first = mid;
            while (first > 0 && !d->GetItem(first)->CanBeBorderStart()) --first;
            Integer last = first;
            while (last + 1 < d->ItemCount() && !d->GetItem(last + 1)->CanBeBorderStart()) ++last;
            if (last > first) d->DeleteItems(first + 1, last - first);
            Edited = first;
            d->SetItemTextW(Edited, u"The quick brown fox jumps over the lazy dog while five boxing wizards jump "
                                    u"quickly; a mad boxer shot a quick, gloved jab to the jaw of his dizzy opponent.");
        }
        Editor->Format();
        PlaceCaret();
    }
    void PlaceCaret() {
        TRVEditRVData* d = Editor->Data();
        Integer drawItemNo = -1, drawOffs = 0;
        d->Item2DrawItem(Edited, Offs, drawItemNo, drawOffs, rvdpBetterBelow);
        d->CaretDrawItemNo = drawItemNo;
        d->OnChangeCaretLine(drawOffs - 2);
        d->ChangeCaret(false, false, false, false);
    }
    ~TDocument() {
        if (Editor) Editor->SetTempCanvas(nullptr);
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
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
        doc.Editor->Format();
        doc.PlaceCaret();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["items"] = d->ItemCount();
}

void BM_Enter(benchmark::State& state) { RunEnter(state, false); }
BENCHMARK(BM_Enter)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline of a paragraph added in the middle of a long document: every later draw item is
// renumbered by the layout, whatever adds the paragraph.
void BM_ParagraphBreakAsText(benchmark::State& state) { RunEnter(state, false, true); }
BENCHMARK(BM_ParagraphBreakAsText)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_EnterInAList(benchmark::State& state) { RunEnter(state, true); }
BENCHMARK(BM_EnterInAList)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the caret paragraph reformatted alone, as each press does at least.
void BM_ReformatCaretParagraph(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)), false);
    TRVEditRVData* d = doc.Editor->Data();
    const Integer first = d->CharEnds.Items(0).DrawItemNo;
    const Integer last = d->CharEnds.Items(d->CharEnds.Count() - 1).DrawItemNo;
    for (auto _ : state) {
        d->FormatParas(first, last, 0, true);
        state.PauseTiming();
        doc.PlaceCaret();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReformatCaretParagraph)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
