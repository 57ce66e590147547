// Typing into an editor: 1,000 characters typed one by one (KeyPress: the character written in
// place, recorded as typing, the caret line's paragraphs reformatted, the caret placed) into a
// paragraph in the middle of a generated document with real fonts, lines 600 units wide (about
// 45 lines make a page). Reported per keystroke: the median and the worst time, at about 300
// pages beside the same at about 3 pages (the baseline: the time should not grow with the
// document), and beside one reformat of the caret paragraph alone (FormatParas, the least a
// keystroke must do).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "fmx/Canvas.h"
#include "fmx/TextLayout.h"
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
// middle paragraph (one text item of the same text at every size).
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
        PlaceCaret(40);
    }
    void PlaceCaret(Integer Offs) {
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

TDocument& Document(int Pages) {
    static std::unique_ptr<TDocument> small, large;
    auto& d = Pages < 10 ? small : large;
    if (!d) d = std::make_unique<TDocument>(Pages);
    return *d;
}

void BM_Typing(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const char16_t text[] = u"typing into the middle ";
    std::vector<double> times;
    const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    for (auto _ : state) {
        state.PauseTiming();
        times.clear();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            Char c = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
            const auto t0 = std::chrono::steady_clock::now();
            d->KeyPress(c);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        // Back to the paragraph as it was, for the next round.
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
        doc.Editor->Format();
        doc.PlaceCaret(40);
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["items"] = d->ItemCount();
    // Per keystroke: texts found in the shaped-text cache and texts shaped afresh (a long
    // document fills the cache to its bound, and every keystroke's new paragraph text then
    // pushes entries out).
    const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
    const double keys = 1000.0 * double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cached_runs"] = double(after.Count);
    state.counters["hits_per_key"] = double(after.Hits - before.Hits) / keys;
    state.counters["shaped_per_key"] = double(after.Misses - before.Misses) / keys;
}
BENCHMARK(BM_Typing)->Arg(3)->Arg(300)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the caret paragraph reformatted alone, as each keystroke does.
void BM_ReformatCaretParagraph(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer first = d->CharEnds.Items(0).DrawItemNo;
    const Integer last = d->CharEnds.Items(d->CharEnds.Count() - 1).DrawItemNo;
    for (auto _ : state) {
        d->FormatParas(first, last, 0, true);
        state.PauseTiming();
        doc.PlaceCaret(40);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReformatCaretParagraph)->Arg(3)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
