// Page fields in table cells: the print component's FormatPages (which measures every page's
// fields with its numbers) and DrawPreview of every page, of a table of N rows going on over
// pages (a heading row and every row holding "Page N of M"), at N, 2N and 4N rows, beside the
// same text and fields as paragraphs, in pages per second: the cost per page should stay flat
// and near the paragraphs'.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <memory>
#include <string>

#include "document/fmxRVFieldItems.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

String FieldsBenchText(const std::string& S) { return String(S.begin(), S.end()); }

// "Row <k> page {page} of {count}" at the end of Doc.
void FieldsBenchAddLine(TCustomRVData* Doc, Integer Row) {
    Doc->AddNLW(FieldsBenchText("Row " + std::to_string(Row) + " page "), 0, 0);
    auto* number = new TRVPageNumberItemInfo(Doc);
    Doc->AddItem(u"", number);
    number->SetSameAsPrev(true);
    Doc->AddNLW(u" of ", 0, -1);
    auto* count = new TRVPageCountItemInfo(Doc);
    Doc->AddItem(u"", count);
    count->SetSameAsPrev(true);
}

struct TFieldsJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    TFieldsJob(Integer Rows, bool InTable) {
        static const bool init = (fmxRVTableInitialization(), fmxRVFieldItemsInitialization(), true);
        (void)init;
        Style = std::make_unique<TRVStyle>();
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        TCustomRVData* doc = Viewer->RVData.get();
        doc->AddNLW(u"Fields in a table.", 0, 0);
        if (InTable) {
            TRVTableItemInfo* t = RVCreateTableItem(doc, Rows + 1, 2);
            t->SetBorderWidth(1);
            t->SetCellBorderWidth(1);
            t->SetHeadingRowCount(1);
            t->SetPrintOptions(TRVTablePrintOptions{rvtoRowsSplit});
            for (Integer r = 0; r <= Rows; ++r) {
                t->Cells(r, 0)->Clear();
                t->Cells(r, 0)->AddNLW(FieldsBenchText("Cell " + std::to_string(r)), 0, 0);
                t->Cells(r, 1)->Clear();
                FieldsBenchAddLine(t->Cells(r, 1), r);
            }
            doc->AddItem(u"", t);
        } else {
            for (Integer r = 0; r <= Rows; ++r) {
                doc->AddNLW(FieldsBenchText("Cell " + std::to_string(r)), 0, 0);
                FieldsBenchAddLine(doc, r);
            }
        }
        Print = std::make_unique<TRVPrint>();
        Print->VirtualPrinter.Active = true;
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TFieldsJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

void BM_FieldsFormatPages(benchmark::State& State) {
    TFieldsJob j(static_cast<Integer>(State.range(0)), State.range(1) != 0);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_FieldsDrawPreview(benchmark::State& State) {
    TFieldsJob j(static_cast<Integer>(State.range(0)), State.range(1) != 0);
    const Integer pages = j.Print->FormatPages();
    QImage img(397, 561, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&img, fmx::ckImage);
    TRVGraphicInterface* gi = j.Style->GraphicInterface();
    for (auto _ : State) {
        auto rv = gi->InitDrawing(&canvas, false);
        for (Integer p = 1; p <= pages; ++p) j.Print->DrawPreview(p, rv.get(), fmx::TRectF{0, 0, 397, 561});
        gi->DoneDrawing(rv, false);
    }
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// Args: rows, in a table (1) or as paragraphs (0).
BENCHMARK(BM_FieldsFormatPages)
    ->Args({1000, 0})->Args({1000, 1})->Args({2000, 0})->Args({2000, 1})->Args({4000, 0})->Args({4000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsDrawPreview)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
