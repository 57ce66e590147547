// Line breaking of a generated document of about 100,000 words (some 600,000 characters in
// paragraphs of runs in 200 text styles) into lines 600 units wide:
// - with the fixed-advance measuring interface of the tests (what the breaking itself costs),
//   beside measuring the document's whole text once in one call on the same interface;
// - with real fonts on an image canvas, beside the same single measurement with real fonts.
// The baseline is the least any formatter must do (every character measured once); the fit
// search measures prefixes of each line a few times, so a small multiple of it is expected.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

constexpr TRVCoord LineWidth = 600;

std::unique_ptr<TRVGraphicInterface> MakeFixedGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// A generated document; with Fixed, its style sheet measures with the fixed-advance interface.
struct TDocument {
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    String AllText;
    explicit TDocument(bool Fixed) {
        rvtest::RVTestRegisterItemKinds();
        if (Fixed) RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeFixedGI);
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->GetRVStyle()->GraphicInterface();
        if (Fixed) RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 180;  // about 600,000 characters, 100,000 words
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Doc->GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(Doc.get(), o);
        for (Integer i = 0; i < Doc->ItemCount(); ++i) AllText += Doc->GetItemTextW(i);
    }
    TRVGraphicInterface* GI() { return Doc->GetRVStyle()->GraphicInterface(); }
};

// Real fonts measure on a 1 x 1 image.
struct TImageCanvas {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVFMXCanvas> RV;
    TRVGraphicInterface* GI;
    explicit TImageCanvas(TRVGraphicInterface* AGI) : GI(AGI) { RV = GI->InitDrawing(&Canvas, true); }
    ~TImageCanvas() { GI->DoneDrawing(RV, true); }
};

TDocument& FixedDoc() {
    static TDocument d(true);
    return d;
}
TDocument& RealDoc() {
    static TDocument d(false);
    return d;
}

void Report(benchmark::State& state, TDocument& D) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(D.AllText.size()));
    state.counters["draw items"] = static_cast<double>(D.Doc->DrawItems->Count());
}

void BM_Baseline_MeasureAllTextOnce_Fixed(benchmark::State& state) {
    TDocument& d = FixedDoc();
    TRVFMXCanvas* cv = TRVTestGraphicInterface::FakeCanvas(0);
    for (auto _ : state) benchmark::DoNotOptimize(d.GI()->TextWidth(cv, d.AllText, false, false));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.AllText.size()));
}
BENCHMARK(BM_Baseline_MeasureAllTextOnce_Fixed)->Unit(benchmark::kMillisecond);

void BM_FormatDocument_Fixed(benchmark::State& state) {
    TDocument& d = FixedDoc();
    for (auto _ : state) rvtest::FormatTestDocument(*d.Doc, LineWidth);
    Report(state, d);
}
BENCHMARK(BM_FormatDocument_Fixed)->Unit(benchmark::kMillisecond);

void BM_Baseline_MeasureAllTextOnce_RealFonts(benchmark::State& state) {
    TDocument& d = RealDoc();
    TImageCanvas c(d.GI());
    d.Doc->GetRVStyle()->ApplyStyle(c.RV.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false,
        nullptr, 96);
    for (auto _ : state) benchmark::DoNotOptimize(d.GI()->TextWidth(c.RV.get(), d.AllText, false, false));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.AllText.size()));
}
BENCHMARK(BM_Baseline_MeasureAllTextOnce_RealFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatDocument_RealFonts(benchmark::State& state) {
    TDocument& d = RealDoc();
    TImageCanvas c(d.GI());
    rvtest::TRVTestFormatOptions o;
    o.Canvas = c.RV.get();
    o.MinLineWidth = d.GI()->MinLineWidth(c.RV.get());
    for (auto _ : state) rvtest::FormatTestDocument(*d.Doc, LineWidth, o);
    Report(state, d);
}
BENCHMARK(BM_FormatDocument_RealFonts)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
