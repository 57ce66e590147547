// Printing tables nested deep must cost each level about the same however deep the nest: the
// print component's FormatPages (the main document formatted at the device resolution and
// paginated, a table that goes on over pages split part by part, each part paginating its cell,
// whose nested table is split in turn) over nests of 8, 16, 32, 64 and 128 one-cell tables, each
// cell holding a paragraph "MK L<n>" and the next table (the documents users opened, of HTML and
// DOCX) — beside the same paragraphs in rows of one table (the baseline: the same text, the same
// number of cells, no nesting), in the same program run. A4 at 600 dpi on the virtual printer,
// as bench_printnotes.
//
// Counters: levels (or rows), pages, parts (the table parts printed: a nest that spans pages has
// a part of every level that goes on over each page) and "us/level" (processor time per level)
// beside the baseline's per row; the per-level cost at 8 to 128 levels is the figure to read
// (flat when linear in the depth).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

TRVUnicodeString LevelLine(int Level) {
    const std::string s = "MK L" + std::to_string(Level);
    return TRVUnicodeString(s.begin(), s.end());
}

// Levels tables, each one cell holding the level's paragraph and the next table. Tight: no
// padding, spacing or borders, so that every level's cell is as wide as the page's text and the
// nest takes one line per level (the default lengths narrow each level: deep levels wrap).
void MakeNest(TCustomRVData* Data, int Levels, bool Tight) {
    TCustomRVData* into = Data;
    TRVTableItemInfo* outer = nullptr;
    for (int level = 1; level <= Levels; ++level) {
        TRVTableItemInfo* t = RVCreateTableItem(into, 1, 1);
        if (Tight) {
            t->SetCellPadding(0);
            t->SetCellHSpacing(0);
            t->SetCellVSpacing(0);
            t->SetBorderHSpacing(0);
            t->SetBorderVSpacing(0);
            t->SetBorderWidth(0);
            t->SetCellBorderWidth(0);
        }
        TRVTableCellData* cell = t->Cells(0, 0);
        cell->Clear();
        cell->AddNLW(LevelLine(level), 0, 0);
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
        cell->AddNLW(LevelLine(r + 1), 0, 0);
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

    // Shape: 0 rows of one table, 1 a nest, 2 a tight nest.
    TNestJob(int Levels, int Shape) {
        Style = std::make_unique<TRVStyle>();
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        if (Shape == 0) MakeRows(Viewer->RVData.get(), Levels);
        else MakeNest(Viewer->RVData.get(), Levels, Shape == 2);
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

// The table parts printed: those of the tables of Doc, and of the tables in their cells.
Integer PartsOf(TCustomRVFormattedData* Doc) {
    Integer n = 0;
    if (!Doc || !Doc->DrawItems) return 0;
    for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) {
        auto* info = dynamic_cast<TRVTablePrintInfo*>(Doc->DrawItems->Get(i));
        if (!info) continue;
        n += std::max<Integer>(1, info->PartCount());
        for (Integer r = 0; r < info->FTable->RowCount(); ++r)
            for (Integer c = 0; c < info->FTable->ColCount(); ++c) n += PartsOf(info->GetPrintableCell(r, c));
    }
    return n;
}

void Report(benchmark::State& State, Integer Pages, Integer Parts) {
    const double levels = static_cast<double>(State.range(0));
    State.counters["levels"] = levels;
    State.counters["pages"] = static_cast<double>(Pages);
    State.counters["parts"] = static_cast<double>(Parts);
    State.counters["us/level"] = benchmark::Counter(levels * static_cast<double>(State.iterations()) / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument: the depth of the nest.
void BM_FormatPagesNest(benchmark::State& State) {
    TNestJob j(static_cast<int>(State.range(0)), 1);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    Report(State, pages, PartsOf(j.Print->Data()));
}

// Argument: the depth of a nest without padding, spacing and borders.
void BM_FormatPagesTightNest(benchmark::State& State) {
    TNestJob j(static_cast<int>(State.range(0)), 2);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    Report(State, pages, PartsOf(j.Print->Data()));
}

// Argument: the rows of one table (the baseline of the same depth).
void BM_FormatPagesRows(benchmark::State& State) {
    TNestJob j(static_cast<int>(State.range(0)), 0);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    Report(State, pages, PartsOf(j.Print->Data()));
}

BENCHMARK(BM_FormatPagesRows)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatPagesNest)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatPagesTightNest)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
