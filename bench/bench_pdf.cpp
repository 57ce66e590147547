// PDF export of a generated document through the print component with the virtual printer
// (96 dpi, A4), in pages per second, beside two baselines in the same run:
// - the component's FormatPages alone (formatting and pagination, what export does first);
// - DrawPreview of every page into an A4 image at 72 dpi (the same drawing onto a raster
//   canvas);
// - the whole export into memory (page 1 formats, then every page is drawn onto a PDF page),
//   and the same with the heap's limits raised beforehand (the process's own setting, last).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <malloc.h>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "support/RVTestDocGen.h"

namespace {

struct TPdfJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    explicit TPdfJob(int GenPages) {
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
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TPdfJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

void BM_PdfBaseFormatPages(benchmark::State& State) {
    TPdfJob j(static_cast<int>(State.range(0)));
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_PdfBaseDrawPreviewToImage(benchmark::State& State) {
    TPdfJob j(static_cast<int>(State.range(0)));
    const Integer pages = j.Print->FormatPages();
    QImage img(596, 843, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&img, fmx::ckImage);
    TRVGraphicInterface* gi = j.Style->GraphicInterface();
    for (auto _ : State) {
        auto rv = gi->InitDrawing(&canvas, false);
        for (Integer p = 1; p <= pages; ++p) j.Print->DrawPreview(p, rv.get(), fmx::TRectF{0, 0, 595.5f, 842.25f});
        gi->DoneDrawing(rv, false);
    }
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

void BM_PdfExportInMemory(benchmark::State& State) {
    TPdfJob j(static_cast<int>(State.range(0)));
    TRVSkiaPDFSaver saver;
    std::string bytes;
    for (auto _ : State) {
        if (!saver.SaveToPDFBytes(j.Print.get(), bytes, -1, -1, nullptr)) State.SkipWithError("export failed");
    }
    j.Print->VirtualPrinter.Canvas = &j.Canvas;
    const Integer pages = j.Print->PagesCount();
    State.counters["pages"] = pages;
    State.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// The same export with the heap's limits raised as the export itself once did (the heap keeping
// up to 64 MiB of freed memory and serving blocks up to 32 MiB itself): the export no longer
// changes them, this shows what that gave. Registered last: the C library has no way to give
// back its own adjustment of the limits once they were set.
void BM_PdfExportInMemoryHeapLimitsRaised(benchmark::State& State) {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    BM_PdfExportInMemory(State);
}

BENCHMARK(BM_PdfBaseFormatPages)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfBaseDrawPreviewToImage)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfExportInMemory)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfExportInMemoryHeapLimitsRaised)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
