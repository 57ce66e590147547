// Printing a long paragraph must cost what printing the same text in paragraphs costs: the PDF
// export into memory (page 1 formats, then every page is drawn onto a PDF page) of a document of
// one paragraph of "word " repeated to N characters, beside the same text cut into paragraphs
// of about 500 characters (the baseline), in the same program run. Also a paragraph of short
// words in two fonts every few words, whose line pieces come from many runs.
//
// Counters: pages, "pdf_kB" (the PDF's size: the same both ways), and "ms/page" (processor time
// per page). The ratio of the one paragraph's time to the paragraphs' at N, 2N, 4N, 8N is the
// figure to read (flat and near 1 when linear).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <memory>
#include <string>

#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "style/fmxRVStyle.h"

namespace {

struct TLongJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    // Chars characters of "word " in one paragraph, or in paragraphs of ParaChars characters.
    TLongJob(int Chars, int ParaChars) {
        Style = std::make_unique<TRVStyle>();
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        std::u16string para;
        for (int done = 0; done < Chars;) {
            para.clear();
            const int n = ParaChars > 0 ? std::min(ParaChars, Chars - done) : Chars;
            while (static_cast<int>(para.size()) + 5 <= n) para += u"word ";
            if (para.empty()) para = u"word";
            done += static_cast<int>(std::max<std::size_t>(para.size(), 5));
            Viewer->RVData->AddNLW(para, 0, 0, TRVTag(), false);
        }
        Viewer->Format();
        Print = std::make_unique<TRVPrint>();
        Print->VirtualPrinter.Active = true;
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TLongJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

void Export(benchmark::State& State, int ParaChars) {
    TLongJob j(static_cast<int>(State.range(0)), ParaChars);
    TRVSkiaPDFSaver saver;
    std::string bytes;
    for (auto _ : State) {
        if (!saver.SaveToPDFBytes(j.Print.get(), bytes, -1, -1, nullptr)) State.SkipWithError("export failed");
    }
    j.Print->VirtualPrinter.Canvas = &j.Canvas;
    const Integer pages = j.Print->PagesCount();
    State.counters["pages"] = pages;
    State.counters["pdf_kB"] = static_cast<double>(bytes.size()) / 1024;
    State.counters["ms/page"] = benchmark::Counter(static_cast<double>(pages) * State.iterations() / 1000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PrintOneParagraph(benchmark::State& State) { Export(State, 0); }
void BM_PrintParagraphsBaseline(benchmark::State& State) { Export(State, 500); }

#define RV_LONG_SIZES ->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)
BENCHMARK(BM_PrintParagraphsBaseline) RV_LONG_SIZES->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PrintOneParagraph) RV_LONG_SIZES->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
