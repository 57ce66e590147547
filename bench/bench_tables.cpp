// Table layout over a generated document of many tables, with real fonts on an image canvas,
// lines 600 units wide. Every cell holds one short paragraph ("Cell 12 of table 7").
// - the whole document formatted from scratch (every table told it changed first, so that no
//   table keeps its previous layout) with 100, 1,000 and 4,000 tables of 10 x 10 cells and with
//   250 tables of 20 x 20 cells; reported as the time per cell;
// - beside it, the baseline: a document of the same texts as plain paragraphs, formatted from
//   scratch in the same run; reported as the time per paragraph;
// - the same with a shaped-text cache that holds every text of the document, and the
//   shaped-text cache's hits and misses per cell: past the cache's bound every pass over the
//   document's texts shapes them again;
// - one cell's text changed and its table's paragraph reformatted, at 100 and 1,000 tables: the
//   time should be about one table's, whatever the document's size.
// Aim: cost linear in cells, 100,000 cells formatted in under a second.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "support/RVTestFormattedData.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr TRVCoord LineWidth = 600;

TRVUnicodeString CellText(Integer Cell, Integer Table) {
    const std::string s = "Cell " + std::to_string(Cell) + " of table " + std::to_string(Table);
    return TRVUnicodeString(s.begin(), s.end());
}

// A document of Tables tables of Rows x Cols cells, or (AsParagraphs) of the same texts as
// plain paragraphs, formatted once.
struct TTableDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    std::vector<TRVTableItemInfo*> TableItems;
    Integer Cells = 0;

    TTableDocument(Integer Tables, Integer Rows, Integer Cols, bool AsParagraphs) {
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->Width = LineWidth;
        Doc->Height = 800;
        Doc->Canvas = &Canvas;
        for (Integer t = 0; t < Tables; ++t) {
            if (AsParagraphs) {
                for (Integer c = 0; c < Rows * Cols; ++c) Doc->AddNL(CellText(c, t), 0, 0);
                Cells += Rows * Cols;
                continue;
            }
            TRVTableItemInfo* table = RVCreateTableItem(Doc.get(), Rows, Cols);
            for (Integer r = 0; r < Rows; ++r)
                for (Integer c = 0; c < Cols; ++c) table->GetCells(r, c)->SetItemTextW(0, CellText(r * Cols + c, t));
            Doc->AddItem(u"", table);
            TableItems.push_back(table);
            Cells += Rows * Cols;
        }
        Doc->Format(false, false, nullptr);
    }
    // Every table forgets its layout.
    void ForgetLayouts() {
        for (TRVTableItemInfo* t : TableItems) t->Changed();
    }
    // One cell of the middle table gets Text; that table's paragraph is reformatted.
    void ChangeOneCell(const TRVUnicodeString& Text) {
        TRVTableItemInfo* t = TableItems[TableItems.size() / 2];
        t->GetCells(0, 0)->SetItemTextW(0, Text);
        t->Changed();
        const Integer no = t->GetMyItemNo();
        Integer first = -1, last = -1;
        Doc->Item2FirstDrawItem(no, first);
        Doc->Item2LastDrawItem(no, last);
        Doc->FormatParas(first, last, 0, false);
    }
};

TTableDocument& Document(Integer Tables, Integer Rows, Integer Cols, bool AsParagraphs) {
    static std::map<std::tuple<Integer, Integer, Integer, bool>, std::unique_ptr<TTableDocument>> docs;
    auto& d = docs[{Tables, Rows, Cols, AsParagraphs}];
    if (!d) d = std::make_unique<TTableDocument>(Tables, Rows, Cols, AsParagraphs);
    return *d;
}

void Report(benchmark::State& state, TTableDocument& d, const char* PerName) {
    state.counters["cells"] = d.Cells;
    state.counters[PerName] = benchmark::Counter(d.Cells * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Shaped-text cache look-ups per cell of the formatting: answered from the cache ("hits") and
// shaped ("misses"). A document of more distinct texts than the cache holds runs that are shaped
// once per pass over them.
void FormatFromScratch(benchmark::State& state, TTableDocument& d) {
    const fmx::TShapeCacheStats s0 = fmx::ShapeCacheStats();
    for (auto _ : state) {
        state.PauseTiming();
        d.ForgetLayouts();
        state.ResumeTiming();
        d.Doc->Format(false, false, nullptr);
    }
    const fmx::TShapeCacheStats s1 = fmx::ShapeCacheStats();
    const double n = static_cast<double>(d.Cells) * static_cast<double>(state.iterations());
    state.counters["hits/cell"] = static_cast<double>(s1.Hits - s0.Hits) / n;
    state.counters["misses/cell"] = static_cast<double>(s1.Misses - s0.Misses) / n;
    state.counters["cached runs"] = static_cast<double>(s1.Count);
    Report(state, d, "s/cell");
}

// Tables of 10 x 10 cells (range 0: the number of tables).
void BM_FormatTables10x10(benchmark::State& state) {
    FormatFromScratch(state, Document(static_cast<Integer>(state.range(0)), 10, 10, false));
}
BENCHMARK(BM_FormatTables10x10)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with a shaped-text cache large enough for every text of the document: what the
// tables cost when no text is shaped again.
void BM_FormatTables10x10_LargeShapeCache(benchmark::State& state) {
    TTableDocument& d = Document(static_cast<Integer>(state.range(0)), 10, 10, false);
    const fmx::TShapedTextCacheBounds saved = fmx::ShapedTextCacheBounds();
    fmx::SetShapedTextCacheBounds({std::size_t(1) << 22, std::size_t(1) << 28});
    // One pass first, untimed: the document was formatted under the usual bounds, and the runs
    // evicted then are shaped again once.
    d.ForgetLayouts();
    d.Doc->Format(false, false, nullptr);
    FormatFromScratch(state, d);
    fmx::SetShapedTextCacheBounds(saved);
}
BENCHMARK(BM_FormatTables10x10_LargeShapeCache)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormatTables20x20(benchmark::State& state) {
    FormatFromScratch(state, Document(250, 20, 20, false));
}
BENCHMARK(BM_FormatTables20x20)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same texts as plain paragraphs (range 0: the number of tables they stand for).
void BM_Baseline_Paragraphs(benchmark::State& state) {
    TTableDocument& d = Document(static_cast<Integer>(state.range(0)), 10, 10, true);
    const fmx::TShapeCacheStats s0 = fmx::ShapeCacheStats();
    for (auto _ : state) d.Doc->Format(false, false, nullptr);
    const fmx::TShapeCacheStats s1 = fmx::ShapeCacheStats();
    const double n = static_cast<double>(d.Cells) * static_cast<double>(state.iterations());
    state.counters["misses/paragraph"] = static_cast<double>(s1.Misses - s0.Misses) / n;
    Report(state, d, "s/paragraph");
}
BENCHMARK(BM_Baseline_Paragraphs)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One cell changed: its table's paragraph reformatted (twice per iteration: changed and back).
void BM_ReformatAfterOneCellChanged(benchmark::State& state) {
    TTableDocument& d = Document(static_cast<Integer>(state.range(0)), 10, 10, false);
    for (auto _ : state) {
        d.ChangeOneCell(u"Changed text in one cell");
        d.ChangeOneCell(CellText(0, 0));
    }
    state.counters["cells"] = d.Cells;
    state.counters["s/reformat"] = benchmark::Counter(2 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReformatAfterOneCellChanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
