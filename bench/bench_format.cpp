// The formatting driver over a generated document with real fonts on an image canvas, lines 600
// units wide (about 45 lines make a page):
// - the whole document formatted from scratch (Format) at about 300 pages, beside measuring the
//   document's whole text once in one call (the least any formatter must do); the rate is
//   reported in pages per second (and the part of it that finds the minimal document width),
//   with the runs shaped and the runs found in the shaped-text cache per pass; the same with
//   that cache emptied before each pass (every text shaped anew, as on opening a document);
// - one paragraph in the middle (about six lines, the same text at every size) reformatted
//   (FormatParas) after its text changed, at about 30 and about 300 pages: with its height kept (one letter swapped for one of the same width:
//   nothing after it moves; also with the shaped-text cache emptied first) and with one line
//   more and back (everything after it moves), beside measuring that paragraph's text once
//   (uncached). The time per reformat should not grow with the
//   document when nothing after the paragraph moves.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <map>
#include <memory>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"

namespace {

constexpr TRVCoord LineWidth = 600;
constexpr double LinesPerPage = 45;

// A generated document over an image canvas, formatted once.
struct TDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    String AllText;
    // The paragraph in the middle: its items, and the text item whose text the edits change.
    Integer ParaFirst = 0, ParaLast = 0, Edited = 0;
    TRVUnicodeString Original, SameWidth, Longer;

    explicit TDocument(int GenPages) {
        rvtest::RVTestRegisterItemKinds();
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->Width = LineWidth;
        Doc->Height = 800;
        Doc->Canvas = &Canvas;
        TRVFlags f = Doc->GetFlags();
        f.Include(rvflTrim);
        Doc->SetFlags(f);
        rvtest::TRVTestDocGenOptions o;
        o.Pages = GenPages;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Doc->GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(Doc.get(), o);

        // The middle paragraph becomes one item with the same text in every document size, so
        // that the reformats compare (about six lines).
        const Integer mid = Doc->ItemCount() / 2;
        ParaFirst = Doc->GetNonHiddenParaStart(mid);
        ParaLast = ParaFirst;
        while (ParaLast + 1 < Doc->ItemCount() && !Doc->IsNonHiddenParaStart(ParaLast + 1)) ++ParaLast;
        if (ParaLast > ParaFirst) Doc->DeleteItems(ParaFirst + 1, ParaLast - ParaFirst);
        ParaLast = ParaFirst;
        Edited = ParaFirst;
        Original = u"The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly; "
                   u"a mad boxer shot a quick, gloved jab to the jaw of his dizzy opponent. Pack my box "
                   u"with five dozen liquor jugs, and how vexingly quick daft zebras jump! Sphinx of black "
                   u"quartz, judge my vow. The five boxing wizards jump quickly, and jackdaws love my big "
                   u"sphinx of quartz.";
        Doc->SetItemTextW(Edited, Original);
        for (Integer i = 0; i < Doc->ItemCount(); ++i) AllText += Doc->GetItemTextW(i);
        Doc->Format(false, false, nullptr);
        // One letter swapped for another of the same width in this font.
        SameWidth = Original;
        TRVGraphicInterface* gi = Doc->GetRVStyle()->GraphicInterface();
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&Canvas, true);
        Doc->GetRVStyle()->ApplyStyle(rv.get(), Doc->GetItem(Edited)->StyleNo, rvbdUnspecified, false, false,
            nullptr, false, false, false, nullptr, 96);
        const TRVCoord w = gi->TextWidth(rv.get(), Original, false, false);
        for (size_t i = 0; i < SameWidth.size() && SameWidth == Original; ++i) {
            for (Char c : u"abcdefghijklmnopqrstuvwxyz") {
                if (c == 0 || c == Original[i] || Original[i] == u' ') continue;
                TRVUnicodeString t = Original;
                t[i] = c;
                if (gi->TextWidth(rv.get(), t, false, false) == w) {
                    SameWidth = t;
                    break;
                }
            }
        }
        gi->DoneDrawing(rv, true);
        Longer = Original + u" " + Original.substr(0, std::min<size_t>(Original.size(), 90));
    }

    double Pages() const {
        Integer lines = 0;
        for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) lines += Doc->DrawItems->Get(i)->FromNewLine ? 1 : 0;
        return lines / LinesPerPage;
    }
    // Changes the edited item's text and reformats its paragraph.
    void Reformat(const TRVUnicodeString& Text) {
        Doc->SetItemTextW(Edited, Text);
        Integer first = -1, last = -1;
        Doc->Item2FirstDrawItem(ParaFirst, first);
        Doc->Item2LastDrawItem(ParaLast, last);
        Doc->FormatParas(first, last, 0, false);
    }
};

// Documents by the generator's page count (its pages are shorter than ours).
TDocument& Document(int GenPages) {
    static std::map<int, std::unique_ptr<TDocument>> docs;
    auto& d = docs[GenPages];
    if (!d) d = std::make_unique<TDocument>(GenPages);
    return *d;
}
// About 300 and 30 pages of 45 lines.
constexpr int Large = 180;
constexpr int Small = 18;

void BM_Baseline_MeasureAllTextOnce(benchmark::State& state) {
    TDocument& d = Document(Large);
    TRVGraphicInterface* gi = d.Doc->GetRVStyle()->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&d.Canvas, true);
    d.Doc->GetRVStyle()->ApplyStyle(rv.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr,
        96);
    for (auto _ : state) benchmark::DoNotOptimize(gi->TextWidth(rv.get(), d.AllText, false, false));
    gi->DoneDrawing(rv, true);
    state.counters["pages"] = d.Pages();
    state.counters["pages/s"] = benchmark::Counter(d.Pages() * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Baseline_MeasureAllTextOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatFromScratch(benchmark::State& state) {
    TDocument& d = Document(Large);
    const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    for (auto _ : state) d.Doc->Format(false, false, nullptr);
    const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
    const double n = static_cast<double>(state.iterations());
    state.counters["shaped"] = static_cast<double>(after.Misses - before.Misses) / n;
    state.counters["cached"] = static_cast<double>(after.Hits - before.Hits + after.TailHits - before.TailHits) / n;
    state.counters["pages"] = d.Pages();
    state.counters["draw items"] = d.Doc->DrawItems->Count();
    state.counters["pages/s"] = benchmark::Counter(d.Pages() * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormatFromScratch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The same with the shaped-text cache emptied before each pass, so that every text is shaped
// anew (as when a document is opened).
void BM_FormatFromScratch_Uncached(benchmark::State& state) {
    TDocument& d = Document(Large);
    const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearShapedTextCache();
        state.ResumeTiming();
        d.Doc->Format(false, false, nullptr);
    }
    const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
    state.counters["shaped"] = static_cast<double>(after.Misses - before.Misses) / static_cast<double>(state.iterations());
    state.counters["pages"] = d.Pages();
    state.counters["pages/s"] = benchmark::Counter(d.Pages() * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormatFromScratch_Uncached)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of a full pass that finds the document's minimal width (every word measured once).
void BM_FormatFromScratch_MinimalWidthPart(benchmark::State& state) {
    TDocument& d = Document(Large);
    TRVGraphicInterface* gi = d.Doc->GetRVStyle()->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&d.Canvas, true);
    TRVScreenAndDevice sad;
    d.Doc->InitScreenAndDevice(rv.get(), sad);
    for (auto _ : state) benchmark::DoNotOptimize(d.Doc->CalculateMinDocWidthPlus(0, &sad, rv.get()));
    gi->DoneDrawing(rv, true);
}
BENCHMARK(BM_FormatFromScratch_MinimalWidthPart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_MeasureParagraphOnce(benchmark::State& state) {
    TDocument& d = Document(static_cast<int>(state.range(0)));
    TRVUnicodeString text;
    for (Integer i = d.ParaFirst; i <= d.ParaLast; ++i) text += d.Doc->GetItemTextW(i);
    TRVGraphicInterface* gi = d.Doc->GetRVStyle()->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&d.Canvas, true);
    d.Doc->GetRVStyle()->ApplyStyle(rv.get(), 0, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr,
        96);
    for (auto _ : state) {
        // Measured afresh each time (the shaped-text cache would answer a repeated text).
        state.PauseTiming();
        fmx::ClearShapedTextCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(gi->TextWidth(rv.get(), text, false, false));
    }
    gi->DoneDrawing(rv, true);
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Baseline_MeasureParagraphOnce)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

// Each iteration reformats twice (changed, then back); the counter gives the time of one.
void BM_ReformatParagraph_HeightKept(benchmark::State& state) {
    TDocument& d = Document(static_cast<int>(state.range(0)));
    const TRVCoord height = d.Doc->DocumentHeight;
    bool moved = false;
    for (auto _ : state) {
        d.Reformat(d.SameWidth);
        moved = moved || d.Doc->DocumentHeight != height;
        d.Reformat(d.Original);
    }
    state.counters["pages"] = d.Pages();
    state.counters["height changed"] = moved ? 1 : 0;
    state.counters["s/reformat"] = benchmark::Counter(2 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReformatParagraph_HeightKept)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

// The same with the shaped-text cache emptied before each reformat (as when the text is new).
void BM_ReformatParagraph_HeightKept_Uncached(benchmark::State& state) {
    TDocument& d = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearShapedTextCache();
        state.ResumeTiming();
        d.Reformat(d.SameWidth);
        state.PauseTiming();
        fmx::ClearShapedTextCache();
        state.ResumeTiming();
        d.Reformat(d.Original);
    }
    state.counters["s/reformat"] = benchmark::Counter(2 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReformatParagraph_HeightKept_Uncached)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

void BM_ReformatParagraph_OneLineMore(benchmark::State& state) {
    TDocument& d = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        d.Reformat(d.Longer);
        d.Reformat(d.Original);
    }
    state.counters["pages"] = d.Pages();
    state.counters["s/reformat"] = benchmark::Counter(2 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReformatParagraph_OneLineMore)->Arg(Small)->Arg(Large)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
