// Line breaking of a generated document of about 100,000 words (some 600,000 characters in
// paragraphs of runs in 200 text styles) into lines 600 units wide:
// - with the fixed-advance measuring interface of the tests (what the breaking itself costs),
//   beside measuring the document's whole text once in one call on the same interface;
// - with real fonts on an image canvas, beside the same single measurement with real fonts;
//   also from scratch (font and shaped-text caches emptied before each pass), with the number
//   of texts shaped and found in the cache per pass.
// - one word of 25,000 and of 100,000 characters cut into lines with real fonts, beside measuring
//   the word once.
// The baseline is the least any formatter must do (every character measured once); the fit
// search measures each item's text once as a whole and then only the words at the line ends on
// their own, so a small multiple of it is expected (measuring item by item costs more than one
// call over all the text).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "fmx/Canvas.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrInFM.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormat.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

constexpr TRVCoord LineWidth = 600;

std::unique_ptr<TRVGraphicInterface> MakeFixedGI() { return std::make_unique<TRVTestGraphicInterface>(); }

// The framework's interface measuring every probed piece of a text anew (the base interface's
// MeasureTextPieces), as line breaking did before it measured each text once: the figure the
// shaped-once pieces are compared with.
class TMeasureEachPieceGI : public TRVFMXGraphicInterface {
public:
    std::unique_ptr<TRVTextPieceWidths> MeasureTextPieces(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        bool BiDi, bool IgnoreSpecialChars) override {
        return TRVGraphicInterface::MeasureTextPieces(RVCanvas, Str, Length, BiDi, IgnoreSpecialChars);
    }
};
std::unique_ptr<TRVGraphicInterface> MakeMeasureEachPieceGI() { return std::make_unique<TMeasureEachPieceGI>(); }

// A generated document whose style sheet measures with the interface GIClass makes (null: the
// framework's).
struct TDocument {
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    String AllText;
    explicit TDocument(TRVGraphicInterfaceClass GIClass) {
        rvtest::RVTestRegisterItemKinds();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(GIClass);
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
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
    static TDocument d(MakeFixedGI);
    return d;
}
TDocument& RealDoc() {
    static TDocument d(nullptr);
    return d;
}
TDocument& RealDocMeasureEachPiece() {
    static TDocument d(MakeMeasureEachPieceGI);
    return d;
}

void Report(benchmark::State& state, TDocument& D) {
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(D.AllText.size()));
    state.counters["draw items"] = static_cast<double>(D.Doc->DrawItems->Count());
    state.counters["items"] = static_cast<double>(D.Doc->ItemCount());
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

// Formats d's document with real fonts, emptying the font and shaped-text caches before each
// pass (not timed) when Cold; counts the texts shaped and found in the cache per pass.
void FormatRealFonts(benchmark::State& state, TDocument& d, bool Cold) {
    TImageCanvas c(d.GI());
    rvtest::TRVTestFormatOptions o;
    o.Canvas = c.RV.get();
    o.MinLineWidth = d.GI()->MinLineWidth(c.RV.get());
    fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    for (auto _ : state) {
        if (Cold) {
            state.PauseTiming();
            fmx::ClearFontCaches();
            state.ResumeTiming();
        }
        rvtest::FormatTestDocument(*d.Doc, LineWidth, o);
    }
    Report(state, d);
    const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
    const double n = static_cast<double>(state.iterations());
    state.counters["shaped"] = static_cast<double>(after.Misses - before.Misses) / n;
    state.counters["cache hits"] = static_cast<double>(after.Hits + after.TailHits - before.Hits - before.TailHits) / n;
}

void BM_FormatDocument_RealFonts(benchmark::State& state) { FormatRealFonts(state, RealDoc(), false); }
BENCHMARK(BM_FormatDocument_RealFonts)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_FormatDocument_RealFonts_MeasureEachPiece(benchmark::State& state) {
    FormatRealFonts(state, RealDocMeasureEachPiece(), false);
}
BENCHMARK(BM_FormatDocument_RealFonts_MeasureEachPiece)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same from scratch: the font and shaped-text caches are emptied before every pass (not
// timed), as when a document is first opened; beside it the single measurement, also cold.
void BM_Baseline_MeasureAllTextOnce_RealFonts_Cold(benchmark::State& state) {
    TDocument& d = RealDoc();
    TImageCanvas c(d.GI());
    d.Doc->GetRVStyle()->ApplyStyle(c.RV.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false,
        nullptr, 96);
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearFontCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(d.GI()->TextWidth(c.RV.get(), d.AllText, false, false));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.AllText.size()));
}
BENCHMARK(BM_Baseline_MeasureAllTextOnce_RealFonts_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatDocument_RealFonts_Cold(benchmark::State& state) { FormatRealFonts(state, RealDoc(), true); }
BENCHMARK(BM_FormatDocument_RealFonts_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_FormatDocument_RealFonts_Cold_MeasureEachPiece(benchmark::State& state) {
    FormatRealFonts(state, RealDocMeasureEachPiece(), true);
}
BENCHMARK(BM_FormatDocument_RealFonts_Cold_MeasureEachPiece)->Unit(benchmark::kMillisecond)->Iterations(3);

// One word of N characters (no break opportunity anywhere) cut into lines 600 wide with real
// fonts, beside measuring the word once: cutting is linear in the length of the word, so the
// figure per character stays the same from 25,000 to 100,000 characters.
struct TLongWord {
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    String Word;
    explicit TLongWord(Integer N) : Word(std::size_t(N), u'a') {
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        TRVFlags f = Doc->GetFlags();
        f.Include(rvflTrim);
        Doc->SetFlags(f);
        Doc->AddText(Word);
    }
    TRVGraphicInterface* GI() { return Doc->GetRVStyle()->GraphicInterface(); }
};

void BM_Baseline_MeasureLongWordOnce_RealFonts(benchmark::State& state) {
    TLongWord w(static_cast<Integer>(state.range(0)));
    TImageCanvas c(w.GI());
    w.Doc->GetRVStyle()->ApplyStyle(c.RV.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false,
        nullptr, 96);
    for (auto _ : state) benchmark::DoNotOptimize(w.GI()->TextWidth(c.RV.get(), w.Word, false, false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Baseline_MeasureLongWordOnce_RealFonts)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FormatLongWord_RealFonts(benchmark::State& state) {
    TLongWord w(static_cast<Integer>(state.range(0)));
    TImageCanvas c(w.GI());
    rvtest::TRVTestFormatOptions o;
    o.Canvas = c.RV.get();
    o.MinLineWidth = w.GI()->MinLineWidth(c.RV.get());
    for (auto _ : state) rvtest::FormatTestDocument(*w.Doc, LineWidth, o);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["draw items"] = static_cast<double>(w.Doc->DrawItems->Count());
}
BENCHMARK(BM_FormatLongWord_RealFonts)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
