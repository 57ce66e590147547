// Typing into the last row of a long table: an editor control over a document of a paragraph, a
// table of Arg rows x 8 columns (each cell one short paragraph, "r12c3"), and a paragraph after
// it, with real fonts, lines 600 units wide. The cell editor is opened on the last row's third
// cell as a click opens it, and 200 letters are typed there one by one, as the window hands a key
// to the innermost editor (KeyDown with the character: written in place, the cell laid out again,
// the table and the document around it told, the caret placed). With the second argument 1 each
// key also goes the rest of the window's way: the posted messages are handled and the view is
// painted (the document over the 600 x 800 viewport scrolled to the caret, then the cell editor
// over it), as a window paints after a key. The baseline: the same letters typed into the
// paragraph after the table of the same document. Reported per key: the median, the mean and the
// worst time in the cell and in the paragraph, and their ratios (cell / paragraph): a key in a
// cell should not cost with the table's length (300, 2,000 and 8,000 rows). Every fifth key is a
// space (the first too) and every 40th an Enter: the typed words, of four letters, stay narrower
// than the column's widest ("r300c3"), whose growth would move every column of this table (its
// width is the window's, spread over the columns by their content), and the cell's lines grow
// (the row grows with each Enter, and with each line its words wrap to). The text typed stays
// (each round types on after the last; undoing it is not what is measured).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVMessages.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestDocGen.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

namespace {

constexpr int kCols = 8;
constexpr int kKeys = 200;

class TEdit : public TRodoVudaEdit {
public:
    TRVEditRVData* Data() const { return EditRVData(); }
};

struct TDoc {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    // The view painted after each key when painting is asked for.
    QImage ViewImage{600, 800, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas ViewCanvas{&ViewImage, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TEdit> Editor;
    TRVTableItemInfo* Table = nullptr;

    explicit TDoc(int Rows) {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        rvtest::RVTestRegisterItemKinds();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 1;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Style.get(), o);
        Editor = std::make_unique<TEdit>();
        Editor->SetBounds(0, 0, 600, 800);
        Editor->SetStyle(Style.get());
        Editor->SetTempCanvas(&Canvas);
        TRVEditRVData* d = Editor->Data();
        d->AddNL(u"The table of prices follows.", 0, 0);
        Table = RVCreateTableItem(d, Rows, kCols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < kCols; ++c) {
                const std::string s = "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1);
                Table->GetCells(r, c)->SetItemTextW(0, TRVUnicodeString(s.begin(), s.end()));
            }
        d->AddItem(u"", Table);
        d->AddNL(u"The paragraph after the table.", 0, 0);
        Editor->Format();
        Table->State().Include(rvtsInserted);
    }
    ~TDoc() {
        if (Editor) {
            Editor->Data()->DestroyInplace();
            Editor->SetTempCanvas(nullptr);
        }
    }
    // The view as a window paints it after a key: the document's visible part, scrolled so that
    // the caret's line is in it, then the cell editor (when one is open) over it.
    void PaintView() {
        TRVGraphicInterface* gi = Style->GraphicInterface();
        if (!gi) return;
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&ViewCanvas, false);
        if (!rv) return;
        const fmx::TRectF view{0, 0, 600, 800};
        TRVEditRVData* d = Editor->Data();
        d->PaintTo(rv.get(), view, false, false, false, false, true, 0, 0, 0,
            d->DrawItems ? d->DrawItems->Count() - 1 : -1, nullptr, nullptr, false, false);
        if (TCustomRodoVudaEdit* e = Editor->TopLevelEditor(); e != Editor.get()) {
            TRVEditRVData* c = e->EditRVData();
            c->PaintTo(rv.get(), fmx::TRectF{0, 0, e->Width(), e->Height()}, false, false, false, false, true, 0, 0, 0,
                c->DrawItems ? c->DrawItems->Count() - 1 : -1, nullptr, nullptr, false, false);
        }
        gi->DoneDrawing(rv, false);
    }
    // Letters typed one by one into the innermost editor; the time of each key (with Paint, the
    // posted messages handled and the view painted after it).
    void Type(std::vector<double>& Times, bool Paint) {
        const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < kKeys; ++i) {
            Word key = 0;
            char16_t ch = i % 5 == 0 ? u' ' : letters[i % 26];
            if (i % 40 == 39) {
                key = fmx::vkReturn;
                ch = 0;
            }
            const auto t0 = std::chrono::steady_clock::now();
            Editor->TopLevelEditor()->KeyDown(key, ch, {});
            if (Paint) {
                QCoreApplication::processEvents();
                PaintView();
            }
            Times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    // The caret at the end of the last row's third cell, its editor open.
    void IntoLastRow() {
        Table->EditCell(Table->RowCount() - 1, 2);
        if (TCustomRodoVudaEdit* e = Editor->TopLevelEditor(); e != Editor.get()) {
            TRVEditRVData* c = e->EditRVData();
            c->SetSelectionBounds(c->ItemCount() - 1, c->GetOffsAfterItem(c->ItemCount() - 1), c->ItemCount() - 1,
                c->GetOffsAfterItem(c->ItemCount() - 1));
            c->DoOnSelection(false);
        }
    }
    // The caret at the end of the paragraph after the table.
    void AfterTable() {
        TRVEditRVData* d = Editor->Data();
        d->DestroyInplace();
        const Integer last = d->ItemCount() - 1;
        d->SetSelectionBounds(last, d->GetOffsAfterItem(last), last, d->GetOffsAfterItem(last));
        d->DoOnSelection(false);
    }
};

// One document of each length, made on first use, freed before the application object goes.
std::map<int, std::unique_ptr<TDoc>> Documents;

TDoc& Document(int Rows) {
    auto& d = Documents[Rows];
    if (!d) d = std::make_unique<TDoc>(Rows);
    return *d;
}

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

double Mean(const std::vector<double>& V) {
    double sum = 0;
    for (double v : V) sum += v;
    return V.empty() ? 0 : sum / static_cast<double>(V.size());
}

double Worst(const std::vector<double>& V) { return V.empty() ? 0 : *std::max_element(V.begin(), V.end()); }

// Arguments: the table's rows; 1 to paint the view after each key.
void BM_TypingInLastRow(benchmark::State& state) {
    TDoc& doc = Document(static_cast<int>(state.range(0)));
    const bool paint = state.range(1) != 0;
    std::vector<double> cell, body;
    bool inCell = true;
    for (auto _ : state) {
        state.PauseTiming();
        doc.IntoLastRow();
        inCell = inCell && doc.Editor->TopLevelEditor() != doc.Editor.get();
        state.ResumeTiming();
        doc.Type(cell, paint);
        state.PauseTiming();
        doc.AfterTable();
        state.ResumeTiming();
        doc.Type(body, paint);
    }
    if (!inCell) state.SkipWithError("the cell editor did not open");
    const double c = Median(cell), b = Median(body), cm = Mean(cell), bm = Mean(body);
    state.counters["cell_median_us"] = c;
    state.counters["body_median_us"] = b;
    state.counters["cell_mean_us"] = cm;
    state.counters["body_mean_us"] = bm;
    state.counters["cell_worst_us"] = Worst(cell);
    state.counters["body_worst_us"] = Worst(body);
    state.counters["ratio"] = b > 0 ? c / b : 0;  // at most 3 the aim, at every length
    state.counters["ratio_mean"] = bm > 0 ? cm / bm : 0;
    state.counters["ratio_worst"] = Worst(body) > 0 ? Worst(cell) / Worst(body) : 0;
    // Where the painted view stood (the document's scroll position): by the table's end.
    state.counters["view_y"] = doc.Editor->VScrollPos();
}
BENCHMARK(BM_TypingInLastRow)
    ->ArgsProduct({{300, 2000, 8000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RVBenchQtMain(argc, argv, [] { Documents.clear(); });
}
