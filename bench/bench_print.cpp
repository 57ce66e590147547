// Printing a generated document with real fonts on an image canvas through the hidden printing
// control at 600 dpi (the virtual printer: CI has no printer), A4 pages:
// - the device formatting of the whole document (Format of the printing control), in pages per
//   second, beside the screen formatting of the same document (a formatted document of the
//   engine at 96 dpi, lines as wide as the page's) in the same run;
// - pagination alone (Paginate over the formatted draw items), in pages per second, at about 30,
//   100 and 300 pages: the cost per page should stay flat, since each page's break search
//   looks back no further than the page's start; beside one plain walk over the draw items
//   reading what pagination reads (the memory-bound least);
// - the print component's FormatPages of a viewer's document (footnotes, device formatting,
//   pagination, notes and boxes) with the virtual printer at 96 and at 600 dpi, and its
//   DrawPreview of every page into an image, in pages per second.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <map>
#include <memory>

#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "foundation/fmxRVCanvasFM.h"
#include "support/RVTestDocGen.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestPrintable.h"

namespace {

const rvtest::TRVTestVirtualPrinter Printer;  // 600 dpi, A4
// The printable area: A4 less margins of 2 cm, in device pixels.
constexpr TRVCoord MarginPx = 600.0f * 2 / 2.54f;

struct TJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Src;
    std::unique_ptr<rvtest::TRVTestPrintControl> Ctrl;

    explicit TJob(int GenPages) {
        rvtest::RVTestRegisterItemKinds();
        Src = std::make_unique<rvtest::TRVTestFormattedData>();
        Src->LeftMargin = Src->RightMargin = Src->TopMargin = Src->BottomMargin = 0;
        Src->Width = (Printer.PageWidth - 2 * MarginPx) * 96 / 600;
        Src->Canvas = &Canvas;
        rvtest::TRVTestDocGenOptions o;
        o.Pages = GenPages;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Src->GetRVStyle(), o);
        rvtest::RVTestGenerateDocument(Src.get(), o);
        Ctrl = std::make_unique<rvtest::TRVTestPrintControl>();
        Ctrl->SetStyle(Src->GetRVStyle());
        Ctrl->SetBounds(0, 0, Printer.PageWidth - 2 * MarginPx, PageHeight());
        Ctrl->Data()->PrnSad = Printer.Sad();
        Ctrl->SetTempCanvas(&Canvas);
        Ctrl->Data()->SetSourceRVData(Src.get());
    }
    ~TJob() {
        Ctrl->SetTempCanvas(nullptr);
        Ctrl.reset();
        Src.reset();
    }
    static TRVCoord PageHeight() { return Printer.PageHeight - 2 * MarginPx; }
    void FormatDevice() {
        Ctrl->Data()->ClearTemporal();
        Ctrl->Format();
    }
};

TJob& Job(int GenPages) {
    static std::map<int, std::unique_ptr<TJob>> jobs;
    auto& j = jobs[GenPages];
    if (!j) {
        j = std::make_unique<TJob>(GenPages);
        j->FormatDevice();
    }
    return *j;
}

void BM_ScreenFormat(benchmark::State& State) {
    TJob& j = Job(static_cast<int>(State.range(0)));
    for (auto _ : State) j.Src->Format(false, false, nullptr);
    State.counters["pages/s"] = benchmark::Counter(static_cast<double>(State.range(0)) * State.iterations(),
        benchmark::Counter::kIsRate);
}

void BM_DeviceFormat(benchmark::State& State) {
    TJob& j = Job(static_cast<int>(State.range(0)));
    Integer pages = 0;
    for (auto _ : State) {
        j.FormatDevice();
        State.PauseTiming();
        pages = j.Ctrl->Data()->Paginate(TJob::PageHeight());
        State.ResumeTiming();
    }
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_Paginate(benchmark::State& State) {
    TJob& j = Job(static_cast<int>(State.range(0)));
    Integer pages = 0;
    for (auto _ : State) pages = j.Ctrl->Data()->Paginate(TJob::PageHeight());
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// The baseline of pagination: one walk over the draw items reading what pagination reads of
// each (its box, its item's paragraph style and options).
void BM_WalkDrawItems(benchmark::State& State) {
    TJob& j = Job(static_cast<int>(State.range(0)));
    rvtest::TRVTestPrintableData* d = j.Ctrl->Data();
    const Integer pages = d->Paginate(TJob::PageHeight());
    for (auto _ : State) {
        double sum = 0;
        for (Integer k = 0; k < d->DrawItems->Count(); ++k) {
            TRVDrawLineInfo* di = d->DrawItems->Get(k);
            TCustomRVItemInfo* item = d->GetItem(di->ItemNo);
            sum += di->Top + di->Height + di->GetExtraSpaceBelow() + item->ParaNo + (item->PageBreakBefore() ? 1 : 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// The print component over a viewer holding the generated document.
struct TComponentJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    TComponentJob(int GenPages, Integer PPI) {
        rvtest::RVTestRegisterItemKinds();
        Style = std::make_unique<TRVStyle>();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = GenPages;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Style.get(), o);
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        rvtest::RVTestGenerateDocument(Viewer->RVData.get(), o);
        Print = std::make_unique<TRVPrint>();
        Print->VirtualPrinter.Active = true;
        Print->VirtualPrinter.PixelsPerInch = PPI;
        Print->VirtualPrinter.PageWidth = static_cast<Integer>(Printer.PageWidth * PPI / 600);
        Print->VirtualPrinter.PageHeight = static_cast<Integer>(Printer.PageHeight * PPI / 600);
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TComponentJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

void BM_ComponentFormatPages(benchmark::State& State) {
    TComponentJob j(static_cast<int>(State.range(0)), static_cast<Integer>(State.range(1)));
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_ComponentDrawPreview(benchmark::State& State) {
    TComponentJob j(static_cast<int>(State.range(0)), 96);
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

BENCHMARK(BM_ScreenFormat)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeviceFormat)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkDrawItems)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paginate)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentFormatPages)->Args({300, 96})->Args({300, 600})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComponentDrawPreview)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
