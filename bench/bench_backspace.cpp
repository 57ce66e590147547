// The Backspace key in an editor: characters deleted one by one from a paragraph in the middle of
// a generated document with real fonts (lines 600 units wide, about 45 lines a page), and the
// paragraph after it joined to it at its start. Reported per key: the median and the worst time,
// at about 300 pages beside the same at about 3 pages (the baseline: the time should not grow
// with the document), and beside one reformat of the paragraphs a key formats (the caret line's
// paragraphs with one on each side, the least a key must do).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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

// A generated document in an editor over an image canvas, formatted; the middle paragraph is
// one text item of the same text at every size.
struct TDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TBenchEditor> Editor;
    Integer Edited = 0;

    explicit TDocument(int Pages) {
        rvtest::RVTestRegisterItemKinds();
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
        const Integer mid = d->ItemCount() / 2;
        Integer first = mid;
        while (first > 0 && !d->GetItem(first)->CanBeBorderStart()) --first;
        Integer last = first;
        while (last + 1 < d->ItemCount() && !d->GetItem(last + 1)->CanBeBorderStart()) ++last;
        if (last > first) d->DeleteItems(first + 1, last - first);
        Edited = first;
        d->SetItemTextW(Edited, u"The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly; "
                                u"a mad boxer shot a quick, gloved jab to the jaw of his dizzy opponent.");
        Editor->Format();
    }
    void PlaceCaret(Integer ItemNo, Integer Offs) {
        TRVEditRVData* d = Editor->Data();
        Integer drawItemNo = -1, drawOffs = 0;
        d->Item2DrawItem(ItemNo, Offs, drawItemNo, drawOffs, rvdpBetterBelow);
        d->CaretDrawItemNo = drawItemNo;
        d->OnChangeCaretLine(drawOffs - 2);
        d->ChangeCaret(false, false, false, false);
    }
    // Undoes every step and puts the caret back.
    void Restore(Integer ItemNo, Integer Offs) {
        TRVEditRVData* d = Editor->Data();
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
        Editor->Format();
        PlaceCaret(ItemNo, Offs);
    }
    ~TDocument() {
        if (Editor) Editor->SetTempCanvas(nullptr);
    }
};

TDocument& Document(int Pages) {
    static std::unique_ptr<TDocument> small, large;
    auto& d = Pages < 10 ? small : large;
    if (!d) d = std::make_unique<TDocument>(Pages);
    return *d;
}

void Report(benchmark::State& state, std::vector<double>& times, TRVEditRVData* d) {
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["items"] = d->ItemCount();
}

// 100 characters deleted one by one from the end of the middle paragraph.
void BM_BackspaceCharacters(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer end = static_cast<Integer>(d->GetItemTextW(doc.Edited).size()) + 1;
    doc.PlaceCaret(doc.Edited, end);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            d->OnBackSpacePress_(false, false, false, 0);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        doc.Restore(doc.Edited, end);
        state.ResumeTiming();
    }
    Report(state, times, d);
}
BENCHMARK(BM_BackspaceCharacters)->Arg(3)->Arg(300)->Iterations(3)->Unit(benchmark::kMillisecond);

// The paragraph after the middle one joined to it (Backspace at its start), then undone.
void BM_BackspaceJoin(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer next = doc.Edited + 1;
    doc.PlaceCaret(next, d->GetOffsBeforeItem(next));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->OnBackSpacePress_(false, false, false, 0);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.Restore(next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
    }
    Report(state, times, d);
}
BENCHMARK(BM_BackspaceJoin)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

// Beside the join: the same join made by deleting the selected paragraph break, and a paragraph
// split (Enter) at the same place; all three move every later line.
void BM_DeleteSelectedBreak(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer next = doc.Edited + 1;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        d->SetSelectionBounds(doc.Edited, d->GetOffsAfterItem(doc.Edited), next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        d->DeleteSelection_(true);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.Restore(next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
    }
    Report(state, times, d);
}
BENCHMARK(BM_DeleteSelectedBreak)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_EnterSplit(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    doc.PlaceCaret(doc.Edited, 40);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->OnEnterPress_(false, false);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
    }
    Report(state, times, d);
}
BENCHMARK(BM_EnterSplit)->Arg(3)->Arg(300)->Iterations(20)->Unit(benchmark::kMillisecond);

// The baseline: the paragraphs a key formats, reformatted alone.
void BM_ReformatKeyParagraphs(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    doc.PlaceCaret(doc.Edited, 40);
    Integer first = 0, last = 0;
    d->GetParaBoundsEx(d->CharEnds.Items(0).DrawItemNo, d->CharEnds.Items(d->CharEnds.Count() - 1).DrawItemNo, first,
        last, true);
    for (auto _ : state) {
        d->FormatParas(first, last, 0, true);
        state.PauseTiming();
        doc.PlaceCaret(doc.Edited, 40);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReformatKeyParagraphs)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
