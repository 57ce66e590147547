// Printing tables nested deep must cost each level about the same however deep the nest: the
// print component's FormatPages (the main document formatted at the device resolution and
// paginated, a table that goes on over pages split part by part, each part paginating its cell,
// whose nested table is split in turn) over nests of 8, 16, 32, 64 and 128 one-cell tables, each
// cell holding a few paragraphs "MK L<n> ..." and the next table — beside the same paragraphs in
// rows of one table (the baseline: the same text, the same number of cells, no nesting), in the
// same program run. A4 at 600 dpi on the virtual printer, as bench_printnotes.
//
// Counters: levels (or rows), pages, and "us/level" (processor time per level) beside the
// baseline's "us/level" per row; the per-level cost at 8 to 128 levels is the figure to read
// (flat when linear in the depth).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

// Paragraphs per level: with the cells' padding a nest of 16 levels spans two pages at 600 dpi,
// one of 128 levels about thirteen.
constexpr int kLinesPerLevel = 4;

TRVUnicodeString LevelLine(int Level, int Line) {
    const std::string s = "MK L" + std::to_string(Level) + " line " + std::to_string(Line) + " of the level";
    return TRVUnicodeString(s.begin(), s.end());
}

// Levels tables, each one cell holding the level's paragraphs and the next table.
void MakeNest(TCustomRVData* Data, int Levels) {
    TCustomRVData* into = Data;
    TRVTableItemInfo* outer = nullptr;
    for (int level = 1; level <= Levels; ++level) {
        TRVTableItemInfo* t = RVCreateTableItem(into, 1, 1);
        TRVTableCellData* cell = t->Cells(0, 0);
        cell->Clear();
        for (int k = 0; k < kLinesPerLevel; ++k) cell->AddNLW(LevelLine(level, k), 0, 0);
        if (!outer) Data->AddItem(u"", t);
        else into->AddItem(u"", t);
        outer = t;
        into = cell;
    }
}

// One table of Rows one-cell rows holding the same paragraphs.
void MakeRows(TCustomRVData* Data, int Rows) {
    TRVTableItemInfo* t = RVCreateTableItem(Data, Rows, 1);
    for (int r = 0; r < Rows; ++r) {
        TRVTableCellData* cell = t->Cells(r, 0);
        cell->Clear();
        for (int k = 0; k < kLinesPerLevel; ++k) cell->AddNLW(LevelLine(r + 1, k), 0, 0);
    }
    Data->AddItem(u"", t);
}

// The print component over a viewer holding the document.
struct TNestJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    TNestJob(int Levels, bool Nested) {
        Style = std::make_unique<TRVStyle>();
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        if (Nested) MakeNest(Viewer->RVData.get(), Levels);
        else MakeRows(Viewer->RVData.get(), Levels);
        Viewer->Format();
        Print = std::make_unique<TRVPrint>();
        Print->VirtualPrinter.Active = true;
        Print->VirtualPrinter.PixelsPerInch = 600;
        Print->VirtualPrinter.PageWidth = 4961;  // A4 at 600 dpi
        Print->VirtualPrinter.PageHeight = 7016;
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TNestJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

void Report(benchmark::State& State, Integer Pages) {
    const double levels = static_cast<double>(State.range(0));
    State.counters["levels"] = levels;
    State.counters["pages"] = static_cast<double>(Pages);
    State.counters["us/level"] = benchmark::Counter(levels * static_cast<double>(State.iterations()) / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument: the depth of the nest.
void BM_FormatPagesNest(benchmark::State& State) {
    TNestJob j(static_cast<int>(State.range(0)), true);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    Report(State, pages);
}

// Argument: the rows of one table (the baseline of the same depth).
void BM_FormatPagesRows(benchmark::State& State) {
    TNestJob j(static_cast<int>(State.range(0)), false);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    Report(State, pages);
}

BENCHMARK(BM_FormatPagesRows)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatPagesNest)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
