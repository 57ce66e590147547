// Opening a document: the full layout of a generated document of about 300 pages (lines 600
// units wide, about 45 lines a page) with real fonts, beside Qt's QTextDocument laying out the
// same document in the same formats at the same width in this program.
// - cold: the font and shaped-text caches emptied before each pass (every text shaped anew, as
//   when a document is opened), with one shaping thread (everything shaped by the pass itself
//   on the UI thread) and with all of them (the texts shaped ahead on the worker pool);
// - warm: the same pass again with everything in the shaped-text cache;
// - QTextDocument: a fresh copy of the same document (the same runs in the same fonts, sizes
//   and styles, the same paragraph indents and spacing) laid out whole each time (Qt's own font
//   caches stay warm, as ours do for the faces).
// Each reports pages/s; the ratios to QTextDocument are what to read. The machine's speed drifts
// between benchmarks run one after another (QTextDocument alone has taken from 223 to 388 ms in
// different runs), so BM_Open_ColdBesideQt also lays the document out cold and by QTextDocument
// in turns, round by round, and reports both medians and their ratio from the same rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "BenchSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextDocument>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"

namespace {

constexpr TRVCoord LineWidth = 600;
constexpr double LinesPerPage = 45;
constexpr int GenPages = 180;  // about 300 of our pages

struct TDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    std::unique_ptr<QTextDocument> Qt;

    TDocument() {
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
        Doc->Format(false, false, nullptr);

        // The same document for Qt: every text item as a run in the font, size and style its
        // text style gives (the same face our canvas selects), every paragraph with its first
        // line indent, left indent and space before, laid out at the same width.
        TRVStyle* rvStyle = Doc->GetRVStyle();
        std::vector<QTextCharFormat> runFormats;
        for (Integer i = 0; i < rvStyle->TextStyles()->Count(); ++i) {
            fmx::TFont font;
            rvStyle->TextStyles()->GetItem(i)->AssignToFont(font);
            if (font.Family() == u"Courier") font.SetFamily(u"Courier New");
            QTextCharFormat cf;
            cf.setFont(fmx::ToQFont(font));
            cf.setFontUnderline(font.Style().Contains(fmx::fsUnderline));
            runFormats.push_back(cf);
        }
        const float ppi = float(Doc->GetPixelsPerInch());
        auto px = [&](TRVStyleLength v) { return qreal(rvStyle->GetAsPixels(v, ppi, 0)); };
        Qt = std::make_unique<QTextDocument>();
        Qt->setUndoRedoEnabled(false);
        Qt->setDocumentMargin(0);
        Qt->setTextWidth(LineWidth);
        QTextCursor c(Qt.get());
        for (Integer i = 0; i < Doc->ItemCount(); ++i) {
            TCustomRVItemInfo* item = Doc->GetItem(i);
            if (Doc->IsNonHiddenParaStart(i)) {
                TParaInfo* para = rvStyle->ParaStyles()->Items(item->ParaNo);
                QTextBlockFormat bf;
                bf.setTextIndent(px(para->FirstIndent()));
                bf.setLeftMargin(px(para->LeftIndent()));
                bf.setTopMargin(px(para->SpaceBefore()));
                if (i == 0)
                    c.setBlockFormat(bf);
                else
                    c.insertBlock(bf);
            }
            if (item->StyleNo < 0) continue;
            c.insertText(QString::fromStdU16String(Doc->GetItemTextW(i)),
                         runFormats[static_cast<std::size_t>(Doc->GetActualStyle(item))]);
        }
    }
    double Pages() const {
        Integer lines = 0;
        for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) lines += Doc->DrawItems->Get(i)->FromNewLine ? 1 : 0;
        return lines / LinesPerPage;
    }
    static double QtPages(const QTextDocument& Doc) {
        int lines = 0;
        for (QTextBlock b = Doc.begin(); b.isValid(); b = b.next()) lines += b.layout()->lineCount();
        return lines / LinesPerPage;
    }
};

TDocument& Document() {
    static TDocument d;
    return d;
}

void Report(benchmark::State& state, double Pages) {
    state.counters["pages"] = Pages;
    state.counters["pages/s"] =
        benchmark::Counter(Pages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Arg: shaping threads (0: all; 4294967295: the default, ShapingThreadsAuto).
void BM_Open_Cold(benchmark::State& state) {
    TDocument& d = Document();
    const unsigned old = fmx::ShapingThreadsSetting();
    fmx::SetShapingThreads(static_cast<unsigned>(state.range(0)));
    const fmx::TShapeCacheStats before = fmx::ShapeCacheStats();
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearFontCaches();
        // The C library gathers the many small blocks the caches freed into larger ones on
        // the next large request; that belongs to emptying the caches, not to the pass (in a
        // fresh process there is nothing to gather).
        void* block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
        state.ResumeTiming();
        d.Doc->Format(false, false, nullptr);
    }
    const fmx::TShapeCacheStats after = fmx::ShapeCacheStats();
    const double n = static_cast<double>(state.iterations());
    state.counters["shaped by the pass"] = static_cast<double>(after.Misses - before.Misses) / n;
    state.counters["shaped ahead"] = static_cast<double>(after.AheadShaped - before.AheadShaped) / n;
    state.counters["waits"] = static_cast<double>(after.AheadWaits - before.AheadWaits) / n;
    state.counters["taken over"] = static_cast<double>(after.AheadTakenOver - before.AheadTakenOver) / n;
    state.counters["threads"] = fmx::ShapingThreads();
    fmx::SetShapingThreads(old);
    Report(state, d.Pages());
}
BENCHMARK(BM_Open_Cold)->Arg(1)->Arg(0)->Arg(int64_t(fmx::ShapingThreadsAuto))->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Open_Warm(benchmark::State& state) {
    TDocument& d = Document();
    const unsigned old = fmx::ShapingThreadsSetting();
    fmx::SetShapingThreads(static_cast<unsigned>(state.range(0)));
    d.Doc->Format(false, false, nullptr);
    for (auto _ : state) d.Doc->Format(false, false, nullptr);
    state.counters["threads"] = fmx::ShapingThreads();
    fmx::SetShapingThreads(old);
    Report(state, d.Pages());
}
BENCHMARK(BM_Open_Warm)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Warm with the shaped-text cache bounded to Arg units (at most 65,536 runs as always): what a
// formatting pass again costs when the cache holds only part of the document's texts, beside
// the heap the cache then holds (MiB, after a pass) and the texts shaped again per pass.
void BM_Open_WarmBounded(benchmark::State& state) {
    TDocument& d = Document();
    const fmx::TShapedTextCacheBounds old = fmx::ShapedTextCacheBounds();
    fmx::ClearFontCaches();
    d.Doc->Format(false, false, nullptr);  // the fonts made before the cache is measured
    fmx::ClearShapedTextCache();
    malloc_trim(0);
    const double heap0 = double(mallinfo2().uordblks + mallinfo2().hblkhd);
    fmx::SetShapedTextCacheBounds({old.MaxRuns, static_cast<std::size_t>(state.range(0))});
    d.Doc->Format(false, false, nullptr);
    const double heap = double(mallinfo2().uordblks + mallinfo2().hblkhd) - heap0;
    const uint64_t misses = fmx::ShapeCacheStats().Misses;
    for (auto _ : state) d.Doc->Format(false, false, nullptr);
    state.counters["cache_MiB"] = heap / 1048576.0;
    state.counters["cached runs"] = static_cast<double>(fmx::ShapeCacheStats().Count);
    state.counters["shaped by the pass"] =
        static_cast<double>(fmx::ShapeCacheStats().Misses - misses) / static_cast<double>(state.iterations());
    fmx::SetShapedTextCacheBounds(old);
    Report(state, d.Pages());
}
BENCHMARK(BM_Open_WarmBounded)->Arg(2000000)->Arg(1000000)->Arg(500000)->Arg(250000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Baseline_QTextDocument(benchmark::State& state) {
    TDocument& d = Document();
    double pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextDocument> doc(d.Qt->clone());
        doc->setTextWidth(LineWidth);
        doc->setDocumentMargin(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
        state.PauseTiming();
        pages = TDocument::QtPages(*doc);
        doc.reset();
        state.ResumeTiming();
    }
    Report(state, pages);
}
BENCHMARK(BM_Baseline_QTextDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

double MedianOf(std::vector<double> Values) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

// A cold full layout (as BM_Open_Cold, Arg: shaping threads, 0 for all) and QTextDocument's
// layout of a fresh copy (as BM_Baseline_QTextDocument), one of each per round, the first of
// the two alternating between rounds. The benchmark's time is ours; the counters give the
// median of each ("ms", "qt_ms"), "times_faster" (Qt's median over ours) and the median of the
// rounds' own ratios ("round_ratio"), which a change of the machine's speed between rounds
// does not move.
void BM_Open_ColdBesideQt(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TDocument& d = Document();
    const unsigned old = fmx::ShapingThreadsSetting();
    fmx::SetShapingThreads(static_cast<unsigned>(state.range(0)));
    std::vector<double> ours, qt, ratios;
    double qtPages = 0;
    auto runOurs = [&] {
        fmx::ClearFontCaches();
        void* block = std::malloc(4096);  // as in BM_Open_Cold
        benchmark::DoNotOptimize(block);
        std::free(block);
        const Clock::time_point t0 = Clock::now();
        d.Doc->Format(false, false, nullptr);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto runQt = [&] {
        std::unique_ptr<QTextDocument> doc(d.Qt->clone());
        doc->setTextWidth(LineWidth);
        doc->setDocumentMargin(0);
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        qtPages = TDocument::QtPages(*doc);
        return t;
    };
    for (auto _ : state) {
        double o = 0, q = 0;
        if (ours.size() % 2 == 0) {
            o = runOurs();
            q = runQt();
        } else {
            q = runQt();
            o = runOurs();
        }
        ours.push_back(o);
        qt.push_back(q);
        ratios.push_back(o > 0 ? q / o : 0);
        state.SetIterationTime(o);
    }
    const double oursMedian = MedianOf(ours), qtMedian = MedianOf(qt);
    state.counters["ms"] = oursMedian * 1000;
    state.counters["qt_ms"] = qtMedian * 1000;
    state.counters["qt_pages"] = qtPages;
    state.counters["times_faster"] = oursMedian > 0 ? qtMedian / oursMedian : 0;
    state.counters["round_ratio"] = MedianOf(ratios);
    state.counters["threads"] = fmx::ShapingThreads();
    fmx::SetShapingThreads(old);
    Report(state, d.Pages());
}
BENCHMARK(BM_Open_ColdBesideQt)->Arg(1)->Arg(0)->Arg(int64_t(fmx::ShapingThreadsAuto))->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
