// Pagination with footnotes must cost each page about the same however long the document: the
// print component's FormatPages (footnotes formatted, the main document formatted at the device
// resolution and paginated, the notes placed on their pages) over documents of about N and 2N
// pages, A4 at 600 dpi on the virtual printer, with a footnote on every paragraph (one or two
// lines) and, every 60th paragraph, a long note of 40 to 160 lines that goes on over pages (the
// notes referenced meanwhile wait behind it) — beside the same documents without the notes, in the
// same program run (the baseline: formatting and pagination of the text alone).
//
// Counters: pages, pages per second, and "ms/page" (processor time per page) beside the
// baseline's; the per-page cost at N, 2N and 4N pages is the figure to read (flat when linear).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <memory>
#include <string>

#include "document/fmxRVNote.h"
#include "fmx/Canvas.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"

namespace {

// A linear congruential generator, the same documents on every machine.
struct TNotesRandom {
    unsigned X;
    int Below(int N) {
        X = X * 1103515245u + 12345u;
        return static_cast<int>((X >> 8) % static_cast<unsigned>(N));
    }
};

const char16_t* const kNoteWords[] = {u"page", u"note", u"line", u"text", u"printed", u"paragraph", u"under",
    u"reference", u"the", u"of", u"and", u"continues", u"margin", u"separator", u"area"};

std::u16string NoteWords(TNotesRandom& R, int Chars) {
    std::u16string s;
    while (static_cast<int>(s.size()) < Chars) {
        if (!s.empty()) s += u' ';
        s += kNoteWords[R.Below(static_cast<int>(std::size(kNoteWords)))];
    }
    return s;
}

// Paragraphs of 250 to 650 characters (about 35 to a page), each followed, with Notes, by a
// footnote; the text is the same with and without notes.
void MakeNotesDocument(TCustomRVData* Data, int Paragraphs, bool Notes) {
    TNotesRandom text{7u}, notes{11u};
    for (int p = 0; p < Paragraphs; ++p) {
        Data->AddNLW(NoteWords(text, 250 + text.Below(400)), 0, 0, TRVTag(), false);
        if (!Notes) continue;
        auto* note = new TRVFootnoteItemInfo(Data);
        if (p % 60 == 17) {
            // A long note: one-line paragraphs, over one to three pages.
            for (int k = 40 + notes.Below(120); k > 0; --k) note->Document()->AddNLW(NoteWords(notes, 20), 0, 0);
        } else {
            note->Document()->AddNLW(NoteWords(notes, 30 + notes.Below(120)), 0, 0);
        }
        note->SetSameAsPrev(true);
        Data->AddItem(u"", note);
    }
}

// The print component over a viewer holding the document.
struct TNotesJob {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TRodoVuda> Viewer;
    std::unique_ptr<TRVPrint> Print;

    TNotesJob(int Paragraphs, bool Notes) {
        Style = std::make_unique<TRVStyle>();
        Viewer = std::make_unique<TRodoVuda>();
        Viewer->SetStyle(Style.get());
        MakeNotesDocument(Viewer->RVData.get(), Paragraphs, Notes);
        Print = std::make_unique<TRVPrint>();
        Print->VirtualPrinter.Active = true;
        Print->VirtualPrinter.PixelsPerInch = 600;
        Print->VirtualPrinter.PageWidth = 4961;   // A4 at 600 dpi
        Print->VirtualPrinter.PageHeight = 7016;
        Print->VirtualPrinter.Canvas = &Canvas;
        Print->AssignSource(Viewer.get());
    }
    ~TNotesJob() {
        Print.reset();
        Viewer.reset();
        Style.reset();
    }
};

// Arguments: paragraphs, notes (0 or 1).
void BM_FormatPagesNotes(benchmark::State& State) {
    TNotesJob j(static_cast<int>(State.range(0)), State.range(1) != 0);
    Integer pages = 0;
    for (auto _ : State) pages = j.Print->FormatPages();
    State.counters["pages"] = pages;
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(pages) * State.iterations(), benchmark::Counter::kIsRate);
    State.counters["ms/page"] = benchmark::Counter(static_cast<double>(pages) * State.iterations() / 1000,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// About 100, 200 and 400 pages of text (the notes add some).
BENCHMARK(BM_FormatPagesNotes)
    ->Args({1300, 0})
    ->Args({1300, 1})
    ->Args({2600, 0})
    ->Args({2600, 1})
    ->Args({5200, 0})
    ->Args({5200, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
