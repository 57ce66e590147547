// Numbering over a whole document, as the tool bar's Numbering button does it after Select All:
// ApplyListStyle over every paragraph of documents of 800 and 8,000 paragraphs (the markers
// made and registered in the document's marker list, numbered, the undo step recorded, the
// paragraphs laid out again), and the same with half the paragraphs already numbered (every
// other one: markers replaced and registered between existing ones). Beside them the baseline
// of the same selection given another paragraph style (ApplyParaStyle: the same paragraphs,
// undo step and layout, no markers). Each round is undone untimed. Reported per paragraph: work
// linear in the paragraphs keeps the time per paragraph flat from 800 to 8,000.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>

#include "EditorBenchUtil.h"
#include "document/fmxRVMarker.h"

namespace {

struct TNumberingDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TBenchEditor> Editor;
    Integer ListNo = -1;

    TNumberingDocument(int Paragraphs, bool HalfNumbered) {
        rvtest::RVTestRegisterItemKinds();
        rvtest::TRVTestDocGenOptions o;
        o.ParaStyles = 2;
        rvtest::RVTestFillStyles(Style.get(), o);
        TRVListInfo* li = Style->ListStyles()->Add();
        TRVListLevel* l = li->Levels()->Add();
        l->SetListType(rvlstDecimal);
        l->SetFormatString(u"%0:s.");
        l->SetLeftIndent(24);
        ListNo = Style->ListStyles()->Count() - 1;
        Editor = std::make_unique<TBenchEditor>();
        Editor->SetBounds(0, 0, 600, 800);
        Editor->SetStyle(Style.get());
        Editor->SetTempCanvas(&Canvas);
        TRVEditRVData* d = Editor->Data();
        for (int i = 0; i < Paragraphs; ++i) {
            if (HalfNumbered && i % 2 == 1) {
                auto* m = new TRVMarkerItemInfo(d, ListNo, 0, 1, false);
                m->ParaNo = 0;
                d->AddItem(u"", m);
                d->AddMarkerInList(d->ItemCount() - 1);
                d->AddNL(u"A paragraph of a long document, one line.", 0, -1);
            } else {
                d->AddNL(u"A paragraph of a long document, one line.", 0, 0);
            }
        }
        Editor->Format();
    }
    TNumberingDocument(const TNumberingDocument&) = delete;
    TNumberingDocument& operator=(const TNumberingDocument&) = delete;
    ~TNumberingDocument() {
        if (Editor) Editor->SetTempCanvas(nullptr);
    }
    void Undo() {
        TRVEditRVData* d = Editor->Data();
        while (d->UndoList->Count() > 0) d->UndoList->Undo(d);
        d->RedoList->Clear();
    }
};

TNumberingDocument& Document(int Paragraphs, bool HalfNumbered) {
    static std::unique_ptr<TNumberingDocument> docs[2][2];
    auto& d = docs[Paragraphs < 1000 ? 0 : 1][HalfNumbered ? 1 : 0];
    if (!d) d = std::make_unique<TNumberingDocument>(Paragraphs, HalfNumbered);
    return *d;
}

enum TOperation { opNumbering, opParaStyle };

void RunOverAll(benchmark::State& state, TOperation Op, bool HalfNumbered) {
    const int paragraphs = static_cast<int>(state.range(0));
    TNumberingDocument& doc = Document(paragraphs, HalfNumbered);
    TRVEditRVData* d = doc.Editor->Data();
    for (auto _ : state) {
        doc.Editor->SelectAll();
        if (Op == opNumbering)
            d->ApplyListStyle(doc.ListNo, 0, 1, false, false, rvplopChange);
        else {
            // As the editor's command does it: the step opened, then the paragraphs changed.
            d->BeginUndoSequence(rvutPara, true);
            d->ApplyParaStyle(1, rvscParaStyle, false, true);
        }
        state.PauseTiming();
        doc.Undo();
        state.ResumeTiming();
    }
    state.counters["per_para"] = benchmark::Counter(static_cast<double>(paragraphs),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["items"] = d->ItemCount();
}

void BM_NumberingAll(benchmark::State& state) { RunOverAll(state, opNumbering, false); }
void BM_NumberingHalfNumbered(benchmark::State& state) { RunOverAll(state, opNumbering, true); }
void BM_ParaStyleAll(benchmark::State& state) { RunOverAll(state, opParaStyle, false); }

}  // namespace

BENCHMARK(BM_NumberingAll)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberingHalfNumbered)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParaStyleAll)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
