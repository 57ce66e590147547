// Printing tables nested deep must cost each level about the same however deep the nest: the
// print component's FormatPages (the main document formatted at the device resolution and
// paginated, a table that goes on over pages split part by part, each part paginating its cell,
// whose nested table is split in turn) over nests of 8 to 256 one-cell tables, each cell holding
// a paragraph "MK L<n>" and the next table (the documents users opened, of HTML and DOCX) —
// beside the same paragraphs in rows of one table (the baseline: the same text, the same number
// of cells, no nesting), in the same program run. A4 at 600 dpi on the virtual printer, as
// bench_printnotes. The same questions of a cell about the documents above it serve opening,
// layout and editing, measured the same way: the HTML of the nest read into a viewer and laid
// out (BM_OpenNest), the viewer's layout alone (BM_FormatNest), and letters typed into the
// deepest cell in an editor (BM_TypeNest: each key lays out the cell and every table around it),
// each beside the rows of one table (in its last row for typing).
//
// Counters: levels (or rows), pages, parts (the table parts printed: a nest that spans pages has
// a part of every level that goes on over each page) and "us/level" (processor time per level;
// per key and level when typing) beside the baseline's per row; the per-level cost at 8 to 256
// levels is the figure to read (flat when linear in the depth).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <algorithm>
#include <memory>
#include <string>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVMessages.h"
#include "import_html/fmxRVHtmlLoad.h"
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

// Levels and the time per level (per level and key, Keys keys an iteration).
void PerLevel(benchmark::State& State, int Keys = 1) {
    const double levels = static_cast<double>(State.range(0));
    State.counters["levels"] = levels;
    State.counters["us/level"] = benchmark::Counter(levels * Keys * static_cast<double>(State.iterations()) / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Report(benchmark::State& State, Integer Pages, Integer Parts) {
    PerLevel(State);
    State.counters["pages"] = static_cast<double>(Pages);
    State.counters["parts"] = static_cast<double>(Parts);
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

// The HTML users opened: Levels tables each holding the next, or one table of Levels rows.
std::string NestHtml(int Levels, bool Nest) {
    std::string s = "<!DOCTYPE html>\n<html><body>\n";
    if (Nest) {
        for (int level = 1; level <= Levels; ++level)
            s += "<table><tr><td><p>MK L" + std::to_string(level) + "</p>\n";
        for (int level = 1; level <= Levels; ++level) s += "</td></tr></table>\n";
    } else {
        s += "<table>\n";
        for (int row = 1; row <= Levels; ++row) s += "<tr><td><p>MK L" + std::to_string(row) + "</p></td></tr>\n";
        s += "</table>\n";
    }
    return s + "</body></html>\n";
}

// The deepest table of a document (the nest's innermost, or the one table of rows).
TRVTableItemInfo* DeepestTable(TCustomRVData* Data) {
    TRVTableItemInfo* found = nullptr;
    for (bool more = true; more;) {
        more = false;
        for (Integer i = 0; i < Data->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) {
                found = t;
                Data = t->Cells(t->RowCount() - 1, 0);
                more = true;
                break;
            }
    }
    return found;
}

// Argument: the depth of the nest (or rows); Nest: the nest, else the rows of one table.
void OpenHtml(benchmark::State& State, bool Nest) {
    const std::string html = NestHtml(static_cast<int>(State.range(0)), Nest);
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVStyle style;
    TRodoVuda viewer;
    viewer.SetBounds(0, 0, 800, 600);
    viewer.SetStyle(&style);
    viewer.SetTempCanvas(&canvas);
    TRVHTMLReaderProperties props;
    TRVHTMLDocumentLoader loader(&props);
    Integer depth = 0;
    for (auto _ : State) {
        State.PauseTiming();
        viewer.Clear();
        rtl::TBytesStream s(html);
        State.ResumeTiming();
        if (!loader.LoadFromStream(&s, viewer.RVData.get(), false, u"", false, 65001)) {
            State.SkipWithError("load failed");
            break;
        }
        viewer.Format();
    }
    for (TCustomRVData* d = viewer.RVData.get(); d;) {
        TRVTableItemInfo* t = nullptr;
        for (Integer i = 0; i < d->ItemCount() && !t; ++i) t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i));
        if (!t) break;
        ++depth;
        d = t->Cells(0, 0);
    }
    PerLevel(State);
    State.counters["depth"] = static_cast<double>(depth);
    viewer.Clear();
    viewer.SetTempCanvas(nullptr);
}

void BM_OpenNest(benchmark::State& State) { OpenHtml(State, true); }
void BM_OpenRows(benchmark::State& State) { OpenHtml(State, false); }

// The viewer's layout of the nest (Shape 1) or of the rows (Shape 0).
void FormatViewer(benchmark::State& State, int Shape) {
    TNestJob j(static_cast<int>(State.range(0)), Shape);
    j.Viewer->SetBounds(0, 0, 800, 600);
    j.Viewer->SetTempCanvas(&j.Canvas);
    for (auto _ : State) j.Viewer->Format();
    PerLevel(State);
    j.Viewer->SetTempCanvas(nullptr);
}

void BM_FormatNest(benchmark::State& State) { FormatViewer(State, 1); }
void BM_FormatRows(benchmark::State& State) { FormatViewer(State, 0); }

class TNestEdit : public TRodoVudaEdit {
public:
    TRVEditRVData* Data() const { return EditRVData(); }
};

// Letters typed one by one at the end of the deepest cell (the nest's innermost, or the last
// row's) in its cell editor, opened as a click opens it.
void TypeIn(benchmark::State& State, bool Nest) {
    static const bool queue = (fmxRVMessagesInitialization(), true);
    (void)queue;
    constexpr int kKeys = 20;
    const int levels = static_cast<int>(State.range(0));
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVStyle style;
    TNestEdit editor;
    editor.SetBounds(0, 0, 800, 600);
    editor.SetStyle(&style);
    editor.SetTempCanvas(&canvas);
    if (Nest) MakeNest(editor.Data(), levels, false);
    else MakeRows(editor.Data(), levels);
    editor.Format();
    TRVTableItemInfo* deepest = DeepestTable(editor.Data());
    deepest->EditCell(deepest->RowCount() - 1, 0);
    TCustomRodoVudaEdit* cell = editor.TopLevelEditor();
    if (!cell || cell == &editor) {
        State.SkipWithError("the cell editor did not open");
        editor.SetTempCanvas(nullptr);
        return;
    }
    TRVEditRVData* d = cell->EditRVData();
    const Integer last = d->ItemCount() - 1;
    d->SetSelectionBounds(last, d->GetOffsAfterItem(last), last, d->GetOffsAfterItem(last));
    d->DoOnSelection(false);
    for (auto _ : State)
        for (int i = 0; i < kKeys; ++i) {
            Word key = 0;
            char16_t ch = i % 6 == 5 ? u' ' : static_cast<char16_t>(u'a' + i % 26);
            editor.TopLevelEditor()->KeyDown(key, ch, {});
        }
    PerLevel(State, kKeys);
    editor.Data()->DestroyInplace();
    editor.SetTempCanvas(nullptr);
}

void BM_TypeNest(benchmark::State& State) { TypeIn(State, true); }
void BM_TypeRows(benchmark::State& State) { TypeIn(State, false); }

#define RV_LEVELS ->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FormatPagesRows) RV_LEVELS;
BENCHMARK(BM_FormatPagesNest) RV_LEVELS;
BENCHMARK(BM_FormatPagesTightNest) RV_LEVELS;
BENCHMARK(BM_OpenRows) RV_LEVELS;
BENCHMARK(BM_OpenNest) RV_LEVELS;
BENCHMARK(BM_FormatRows) RV_LEVELS;
BENCHMARK(BM_FormatNest) RV_LEVELS;
BENCHMARK(BM_TypeRows) RV_LEVELS;
BENCHMARK(BM_TypeNest) RV_LEVELS;

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
