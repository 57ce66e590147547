// What the editing benchmarks share: an editor control over editor document data, a generated
// document in it over an image canvas with real fonts (lines 600 units wide, about 45 lines a
// page), the caret placed at an item position, the document brought back after a round, and the
// per-key figures (median and worst time, item count).
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "support/RVTestDocGen.h"

class TBenchEditor : public TCustomRodoVuda {
public:
    TBenchEditor()
        : TCustomRodoVuda(TRodoVudaRVDataClass{
              [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TRVEditRVData(Owner); },
              [](TRodoVudaRVData* Data) { delete Data; }}) {}
    String ClassName() const override { return u"TBenchEditor"; }
    TRVEditRVData* Data() const { return static_cast<TRVEditRVData*>(RVData.get()); }
};

// A generated document of about Pages pages (text only) in an editor over an image canvas, not
// yet formatted. With MiddleParagraph, the paragraph in the middle, the one before it and the two
// after it are each made one text item of the same text in the same text and paragraph style (the
// first of each) at every size, so that a key there, which reformats the caret's paragraph with
// its neighbours, does the same work whatever the document's size; Edited is the middle one.
struct TEditorBenchDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TBenchEditor> Editor;
    Integer Edited = 0;

    explicit TEditorBenchDocument(int Pages, bool MiddleParagraph = true) {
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
        if (!MiddleParagraph) return;
        Integer first = d->ItemCount() / 2;
        while (first > 0 && !d->GetItem(first)->CanBeBorderStart()) --first;
        MakeOneItem(first, u"The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly; "
                           u"a mad boxer shot a quick, gloved jab to the jaw of his dizzy opponent.");
        if (first + 1 < d->ItemCount())
            MakeOneItem(first + 1, u"Pack my box with five dozen liquor jugs, and how vexingly quick daft zebras "
                                   u"jump over the sphinx of black quartz in the early morning light.");
        if (first + 2 < d->ItemCount())
            MakeOneItem(first + 2, u"Sphinx of black quartz, judge my vow; the five boxing wizards jump quickly over "
                                   u"the lazy dog that sleeps by the old mill.");
        Integer before = first - 1;
        while (before > 0 && !d->GetItem(before)->CanBeBorderStart()) --before;
        if (before >= 0 && before < first) {
            MakeOneItem(before, u"Jackdaws love my big sphinx of quartz, and a wizard's job is to vex chumps "
                                u"quickly in fog while the quick onyx goblin jumps over the lazy dwarf.");
            first = before + 1;
        }
        Edited = first;
    }
    TEditorBenchDocument(const TEditorBenchDocument&) = delete;
    TEditorBenchDocument& operator=(const TEditorBenchDocument&) = delete;
    ~TEditorBenchDocument() {
        if (Editor) Editor->SetTempCanvas(nullptr);
    }
    // The paragraph that starts at First made one text item of Text in the first text and
    // paragraph styles.
    void MakeOneItem(Integer First, const TRVUnicodeString& Text) {
        TRVEditRVData* d = Editor->Data();
        Integer last = First;
        while (last + 1 < d->ItemCount() && !d->GetItem(last + 1)->CanBeBorderStart()) ++last;
        if (last > First) d->DeleteItems(First + 1, last - First);
        d->GetItem(First)->StyleNo = 0;
        d->GetItem(First)->ParaNo = 0;
        d->SetItemTextW(First, Text);
    }
    // The caret at an item position, as the caret code puts it there.
    void PlaceCaret(Integer ItemNo, Integer Offs) {
        TRVEditRVData* d = Editor->Data();
        Integer drawItemNo = -1, drawOffs = 0;
        d->Item2DrawItem(ItemNo, Offs, drawItemNo, drawOffs, rvdpBetterBelow);
        d->CaretDrawItemNo = drawItemNo;
        d->OnChangeCaretLine(drawOffs - 2);
        d->ChangeCaret(false, false, false, false);
    }
    // Undoes every step (each undo reformats what it changed) and puts the caret back, without
    // formatting the whole document again: a full format of a large document pushes the edited
    // paragraph's shaped text out of the cache, so that the next key would shape it anew there
    // but not in a small document.
    void UndoAll(Integer ItemNo, Integer Offs) {
        TRVEditRVData* d = Editor->Data();
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
        PlaceCaret(ItemNo, Offs);
    }
    // Undoes every step, reformats and puts the caret back, for the next round.
    void Restore(Integer ItemNo, Integer Offs) {
        TRVEditRVData* d = Editor->Data();
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
        Editor->Format();
        PlaceCaret(ItemNo, Offs);
    }
};

// One document of each size, made on first use and kept.
template <class TDocument>
TDocument& SizedDocument(int Pages) {
    static std::map<int, std::unique_ptr<TDocument>> documents;
    auto& d = documents[Pages];
    if (!d) d = std::make_unique<TDocument>(Pages);
    return *d;
}

// Timed: the draw items of the caret line reformatted alone (FormatParas), the least a key must
// do; untimed, the caret put back at (ItemNo, Offs) after each round.
inline void RunReformatCaretParagraph(benchmark::State& state, TEditorBenchDocument& doc, Integer ItemNo, Integer Offs) {
    TRVEditRVData* d = doc.Editor->Data();
    const Integer first = d->CharEnds.Items(0).DrawItemNo;
    const Integer last = d->CharEnds.Items(d->CharEnds.Count() - 1).DrawItemNo;
    for (auto _ : state) {
        d->FormatParas(first, last, 0, true);
        state.PauseTiming();
        doc.PlaceCaret(ItemNo, Offs);
        state.ResumeTiming();
    }
}

// The figures of one run of keys: the median and the worst time of a key (microseconds) and the
// items of the document.
inline void ReportKeyTimes(benchmark::State& state, std::vector<double>& times, TRVEditRVData* d) {
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["worst_us"] = times.back();
    state.counters["items"] = d->ItemCount();
}
