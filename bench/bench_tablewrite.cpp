// Tables written as HTML (CSS and simplified), RTF, Markdown, plain text and DOCX (the document
// part, without the package and its deflate): one table of N rows
// x 10 columns (N = 100, 1,000, 4,000), every cell one short paragraph ("Cell 12 of row 7"),
// laid out once; beside it, the baseline: the same texts as plain paragraphs written by the
// same writer in the same run. Reported as the time per cell (per paragraph for the baseline).
// Aim: cost linear in cells, near the baseline's cost per paragraph.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "document/fmxRVSavingData.h"
#include "fmx/Canvas.h"
#include "support/RVTestFormattedData.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr Integer Cols = 10;

TRVUnicodeString CellText(Integer Cell, Integer Row) {
    const std::string s = "Cell " + std::to_string(Cell) + " of row " + std::to_string(Row);
    return TRVUnicodeString(s.begin(), s.end());
}

struct TWriteDocument {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    Integer Cells = 0;

    TWriteDocument(Integer Rows, bool AsParagraphs) {
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->LeftMargin = Doc->RightMargin = Doc->TopMargin = Doc->BottomMargin = 0;
        Doc->Width = 800;
        Doc->Height = 800;
        Doc->Canvas = &Canvas;
        Cells = Rows * Cols;
        if (AsParagraphs) {
            for (Integer r = 0; r < Rows; ++r)
                for (Integer c = 0; c < Cols; ++c) Doc->AddNL(CellText(c, r), 0, 0);
        } else {
            TRVTableItemInfo* table = RVCreateTableItem(Doc.get(), Rows, Cols);
            for (Integer r = 0; r < Rows; ++r)
                for (Integer c = 0; c < Cols; ++c) table->GetCells(r, c)->SetItemTextW(0, CellText(c, r));
            Doc->AddItem(u"", table);
        }
        Doc->Format(false, false, nullptr);
    }
};

TWriteDocument& Document(Integer Rows, bool AsParagraphs) {
    static std::map<std::tuple<Integer, bool>, std::unique_ptr<TWriteDocument>> docs;
    auto& d = docs[{Rows, AsParagraphs}];
    if (!d) d = std::make_unique<TWriteDocument>(Rows, AsParagraphs);
    return *d;
}

enum TFormat : int { fHTML, fSimpleHTML, fRTF, fMarkdown, fText, fDocX };

void Write(TWriteDocument& d, TFormat Format) {
    TRVMemoryStream ms;
    switch (Format) {
        case fHTML: {
            TRVHTMLSavingData sd;
            d.Doc->SaveHTMLToStreamEx(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr);
            break;
        }
        case fSimpleHTML: {
            TRVHTMLSavingData sd;
            sd.HTMLSavingType = rvhtmlstSimplified;
            d.Doc->SaveHTMLToStream(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr);
            break;
        }
        case fRTF: {
            TRVRTFSavingData sd;
            d.Doc->SaveRTFToStream(&ms, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false);
            break;
        }
        case fMarkdown: d.Doc->SaveMarkdownToStream(&ms, u"", 65001, false); break;
        case fText: d.Doc->SaveTextToStreamW(u"", &ms, 80, false, false, false, false, true); break;
        case fDocX: {
            TRVDocXSavingData sd;
            d.Doc->SaveOOXMLDocumentToStream(&ms, u"", false, true, false, false, 0xFFFFFFFFu, nullptr, &sd);
            break;
        }
    }
    benchmark::DoNotOptimize(ms.Size());
}

// range 0: rows of the table; range 1: the format.
void BM_WriteTable(benchmark::State& state) {
    TWriteDocument& d = Document(static_cast<Integer>(state.range(0)), false);
    for (auto _ : state) Write(d, static_cast<TFormat>(state.range(1)));
    state.counters["cells"] = d.Cells;
    state.counters["s/cell"] = benchmark::Counter(d.Cells * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Baseline_WriteParagraphs(benchmark::State& state) {
    TWriteDocument& d = Document(static_cast<Integer>(state.range(0)), true);
    for (auto _ : state) Write(d, static_cast<TFormat>(state.range(1)));
    state.counters["paragraphs"] = d.Cells;
    state.counters["s/paragraph"] = benchmark::Counter(d.Cells * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int f = fHTML; f <= fDocX; ++f)
        for (int rows : {100, 1000, 4000}) b->Args({rows, f});
}
BENCHMARK(BM_WriteTable)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_WriteParagraphs)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
