// Shaping the texts of a generated document afresh, as the first formatting of a document does:
// every text item's text in its own font, each through the shaped-text cache emptied before the
// pass, beside one bare QTextLayout of each text laid out on one line in the same font (what
// shaping each text once costs Qt, the least any measuring of it must do). The texts are split
// into those of one direction and those with right-to-left letters, whose clusters are read
// differently. Rates are in text units per second.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <QTextLayout>
#include <memory>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestDocGen.h"
#include "style/fmxRVStyle.h"

namespace {

struct TRun {
    fmx::TFont Font;
    String Text;
};

// The text items of a generated document of about 30 pages with their fonts, in two groups:
// [0] text of one direction, [1] text with right-to-left letters.
struct TRuns {
    std::vector<TRun> Groups[2];
    TRuns() {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        fmx::TCanvas canvas(&image, fmx::ckImage);
        TRVStyle style;
        BenchRoot doc(&style);
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 18;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(doc.GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(&doc, o);
        TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, true);
        for (Integer i = 0; i < doc.ItemCount(); ++i) {
            const Integer style = doc.GetItem(i)->StyleNo;
            if (style < 0) continue;
            const String text = doc.GetItemTextW(i);
            if (text.empty()) continue;
            doc.GetRVStyle()->ApplyStyle(rv.get(), style, rvbdUnspecified, false, false, nullptr, false, false, false,
                nullptr, 96);
            // Shaped once through the canvas, which settles the font it measures with.
            const bool rtl = rv->ShapeText(text).HasRTL();
            Groups[rtl ? 1 : 0].push_back({*gi->GetFont(rv.get()), text});
        }
        gi->DoneDrawing(rv, true);
    }
    static TRuns& Get() {
        static TRuns runs;
        return runs;
    }
};

void SetCounters(benchmark::State& state, const std::vector<TRun>& runs) {
    int64_t units = 0;
    for (const TRun& r : runs) units += int64_t(r.Text.size());
    state.counters["texts"] = double(runs.size());
    state.counters["units/s"] = benchmark::Counter(double(units * int64_t(state.iterations())),
        benchmark::Counter::kIsRate);
}

void BM_Qt_BareLayoutOfEachText(benchmark::State& state) {
    const std::vector<TRun>& runs = TRuns::Get().Groups[state.range(0)];
    std::vector<std::pair<QFont, QString>> texts;
    for (const TRun& r : runs) texts.push_back({fmx::ToQFont(r.Font), QString::fromStdU16String(r.Text)});
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    for (auto _ : state)
        for (const auto& [font, text] : texts) {
            QTextLayout l(text, font);
            l.setTextOption(opt);
            l.beginLayout();
            QTextLine line = l.createLine();
            line.setLineWidth(65535);
            l.endLayout();
            benchmark::DoNotOptimize(line.horizontalAdvance());
        }
    SetCounters(state, runs);
}
BENCHMARK(BM_Qt_BareLayoutOfEachText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShapeEachTextUncached(benchmark::State& state) {
    const std::vector<TRun>& runs = TRuns::Get().Groups[state.range(0)];
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearShapedTextCache();
        state.ResumeTiming();
        for (const TRun& r : runs) benchmark::DoNotOptimize(fmx::ShapeText(r.Font, r.Text, false).Width());
    }
    SetCounters(state, runs);
}
BENCHMARK(BM_ShapeEachTextUncached)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
