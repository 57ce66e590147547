// Edits that change the number of lines, at about 5, 50 and 510 pages of a generated document with
// real fonts (lines 600 units wide, about 45 lines a page): Enter splitting the middle paragraph
// (then adding empty paragraphs before the caret's line), Backspace joining the paragraph after
// the middle one to it, and the middle paragraph's text made one line longer or shorter and
// reformatted alone (FormatParas). Each must cost about the same at every size: what follows the
// edit is moved, not re-laid out, and moving it must not walk the rest of the document.
//
// Beside them: the peak memory of a document of about 300 pages loaded and formatted, against a
// QTextDocument made from the same text in the same character and paragraph formats and laid out
// at the same width. Each is measured in a fresh process of its own (this program started again),
// as the rise of its peak resident size over its size before the work, so that neither reuses the
// other's pages.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EditorBenchUtil.h"
#include "fmx/Font.h"

namespace {

// The generated document, formatted, with the middle paragraph one text item.
struct TDocument : TEditorBenchDocument {
    explicit TDocument(int Pages) : TEditorBenchDocument(Pages) { Editor->Format(); }
};

TDocument& Document(int Pages) {
    static std::map<int, std::unique_ptr<TDocument>> docs;
    auto& d = docs[Pages];
    if (!d) d = std::make_unique<TDocument>(Pages);
    return *d;
}

// Enter: 50 presses, the first splitting the middle paragraph, the later ones adding an empty
// paragraph at the caret; then the document is put back (untimed).
void BM_Enter(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    doc.PlaceCaret(doc.Edited, 40);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            d->OnEnterPress_(false, false);
            times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.PauseTiming();
        doc.Restore(doc.Edited, 40);
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_Enter)->Arg(5)->Arg(50)->Arg(510)->Iterations(4)->Unit(benchmark::kMillisecond);

// Backspace at the start of the paragraph after the middle one: the two paragraphs joined. The
// join is undone between presses (untimed) without formatting the whole document again (UndoAll),
// so that every size keeps the joined text's shapes in the cache after the first press (which,
// in the worst time, shapes it at every size).
void BM_BackspaceJoin(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const Integer next = doc.Edited + 1;
    doc.PlaceCaret(next, d->GetOffsBeforeItem(next));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        d->OnBackSpacePress_(false, false, false, 0);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        doc.UndoAll(next, d->GetOffsBeforeItem(next));
        state.ResumeTiming();
    }
    ReportKeyTimes(state, times, d);
}
BENCHMARK(BM_BackspaceJoin)->Arg(5)->Arg(50)->Arg(510)->Iterations(20)->Unit(benchmark::kMillisecond);

// The middle paragraph's text made alternately one line longer and back, each time reformatted
// alone: a reformat whose line count changes by one.
void BM_OneMoreLine(benchmark::State& state) {
    TDocument& doc = Document(static_cast<int>(state.range(0)));
    TRVEditRVData* d = doc.Editor->Data();
    const TRVUnicodeString shortText = d->GetItemTextW(doc.Edited);
    bool longer = false;
    std::vector<double> times;
    auto range = [&](Integer& First, Integer& Last) {
        First = d->GetItem(doc.Edited)->DrawItemNo;
        Last = First;
        while (Last + 1 < d->DrawItems->Count() && d->DrawItems->Get(Last + 1)->ItemNo == doc.Edited) ++Last;
    };
    auto setText = [&](const TRVUnicodeString& Text) {
        d->SetItemTextW(doc.Edited, Text);
        Integer first = 0, last = 0;
        range(first, last);
        d->FormatParas(first, last, 0, true);
        range(first, last);
        return last - first + 1;
    };
    // Words added until the paragraph has one line more (untimed).
    const Integer lines0 = setText(shortText);
    TRVUnicodeString longText = shortText;
    while (setText(longText) == lines0) longText += u" word";
    setText(shortText);
    for (auto _ : state) {
        state.PauseTiming();
        longer = !longer;
        d->SetItemTextW(doc.Edited, longer ? longText : shortText);
        Integer first = 0, last = 0;
        range(first, last);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        d->FormatParas(first, last, 0, true);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    d->SetItemTextW(doc.Edited, shortText);
    Integer first = 0, last = 0;
    range(first, last);
    d->FormatParas(first, last, 0, true);
    ReportKeyTimes(state, times, d);
    state.counters["lines"] = lines0;
}
BENCHMARK(BM_OneMoreLine)->Arg(5)->Arg(50)->Arg(510)->Iterations(200)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- peak memory

// A field of /proc/self/status in KiB.
long StatusKiB(const char* Key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long v = -1;
    const size_t n = std::strlen(Key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, Key, n) == 0 && line[n] == ':') {
            v = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return v;
}

// The document as runs: the text and text style of each text item, whether it starts a
// paragraph and its paragraph style; the text styles as Qt character formats (font, size, bold,
// italic, underline, strike-out and colour, as ours draws them) and the paragraph styles as Qt
// block formats (first-line and left indent, space before), so that both documents carry the
// same formatting.
struct TRun {
    QString Text;
    Integer StyleNo;
    Integer ParaNo;
    bool ParaStart;
};

void TakeRuns(int Pages, std::vector<TRun>& Runs, std::vector<QTextCharFormat>& Formats,
    std::vector<QTextBlockFormat>& ParaFormats) {
    TEditorBenchDocument doc(Pages, false);
    TRVEditRVData* d = doc.Editor->Data();
    for (Integer i = 0; i < d->ItemCount(); ++i) {
        const TCustomRVItemInfo* item = d->GetItem(i);
        const bool paraStart = d->IsParaStart(i);
        if (item->StyleNo < 0) {
            if (paraStart) Runs.push_back({QString(), 0, item->ParaNo, true});
            continue;
        }
        const TRVUnicodeString t = d->GetItemTextW(i);
        Runs.push_back(
            {QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())), item->StyleNo, item->ParaNo, paraStart});
    }
    TFontInfos* fonts = doc.Style->TextStyles();
    for (Integer i = 0; i < fonts->Count(); ++i) {
        TFontInfo* f = fonts->Items(i);
        QTextCharFormat cf;
        QFont font(QString::fromUtf16(f->FontName().data(), static_cast<qsizetype>(f->FontName().size())));
        font.setPointSizeF(f->Size());
        font.setBold(f->Style().Contains(fmx::fsBold));
        font.setItalic(f->Style().Contains(fmx::fsItalic));
        font.setUnderline(f->Style().Contains(fmx::fsUnderline));
        font.setStrikeOut(f->Style().Contains(fmx::fsStrikeOut));
        cf.setFont(font);
        const TRVColor c = f->Color();
        cf.setForeground(QColor::fromRgba(c));
        Formats.push_back(cf);
    }
    TParaInfos* paras = doc.Style->ParaStyles();
    for (Integer i = 0; i < paras->Count(); ++i) {
        TParaInfo* p = paras->Items(i);
        auto px = [&](TRVStyleLength v) { return double(doc.Style->GetAsPixels(v, 96, 0)); };
        QTextBlockFormat bf;
        bf.setTextIndent(px(p->FirstIndent()));
        bf.setLeftMargin(px(p->LeftIndent()));
        bf.setTopMargin(px(p->SpaceBefore()));
        ParaFormats.push_back(bf);
    }
}

// The child process of the memory benchmark (a fresh process, started as "--peak-child=ours N"
// or "--peak-child=qt N"): both first take the runs of the document (so that both start from the
// same heap), free what that made and reset the peak; then ours generates and formats the
// document, Qt builds a QTextDocument of the runs and lays it out 600 wide. Prints the rise of
// the peak resident size over the resident size before the work, in KiB.
int PeakChild(bool Ours, int Pages) {
    std::vector<TRun> runs;
    std::vector<QTextCharFormat> formats;
    std::vector<QTextBlockFormat> paraFormats;
    TakeRuns(Pages, runs, formats, paraFormats);
    fmx::ClearFontCaches();
    malloc_trim(0);
    const int c = open("/proc/self/clear_refs", O_WRONLY);
    if (c >= 0) {
        (void)!write(c, "5", 1);
        close(c);
    }
    const long base = StatusKiB("VmRSS");
    // With RV_BENCH_VERBOSE set, where our memory goes (heap in use, MiB): the document made,
    // formatted, and with the shaped-text and font caches emptied.
    const bool verbose = std::getenv("RV_BENCH_VERBOSE") != nullptr;
    auto inUse = [] { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / 1048576.0; };
    if (Ours) {
        const double heap0 = inUse();
        TEditorBenchDocument doc(Pages, true);
        const double made = inUse();
        doc.Editor->Format();
        const double formatted = inUse();
        const Integer drawItems = doc.Editor->Data()->DrawItems->Count();
        // The draw items' own records (the heap blocks they take) and the list's slots.
        double drawItemBytes = double(doc.Editor->Data()->DrawItems->Capacity()) * sizeof(void*);
        for (Integer i = 0; verbose && i < drawItems; ++i)
            drawItemBytes += double(malloc_usable_size(doc.Editor->Data()->DrawItems->Get(i)) + sizeof(size_t));
        fmx::ClearFontCaches();
        const double cachesEmptied = inUse();
        if (verbose)
            std::fprintf(stderr,
                "ours: items %d, draw items %d (%.1f MiB with their list); heap MiB: document %.1f, layout and "
                "what the font caches keep %.1f, caches emptied %.1f\n",
                doc.Editor->Data()->ItemCount(), drawItems, drawItemBytes / 1048576.0, made - heap0,
                cachesEmptied - made, formatted - cachesEmptied);
    } else {
        QTextDocument qdoc;
        qdoc.setUndoRedoEnabled(false);
        QTextCursor cur(&qdoc);
        bool first = true;
        for (const TRun& r : runs) {
            if (r.ParaStart) {
                const QTextBlockFormat& bf = paraFormats[static_cast<size_t>(r.ParaNo) % paraFormats.size()];
                if (first) cur.setBlockFormat(bf);
                else cur.insertBlock(bf);
            }
            first = false;
            if (!r.Text.isEmpty()) cur.insertText(r.Text, formats[static_cast<size_t>(r.StyleNo) % formats.size()]);
        }
        qdoc.setTextWidth(600);
        (void)qdoc.documentLayout()->documentSize();
    }
    const long peak = StatusKiB("VmHWM");
    if (std::getenv("RV_BENCH_VERBOSE"))
        std::fprintf(stderr, "%s: peak rise %ld KiB\n", Ours ? "ours" : "qt", peak - base);
    std::printf("%ld\n", base < 0 || peak < 0 ? -1L : peak - base);
    return 0;
}

// The child's answer in MiB (-1 when it failed).
double RunPeakChild(const char* Which, int Pages) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    const std::string cmd = "'" + std::string(self) + "' --peak-child=" + std::string(Which) + " " + std::to_string(Pages) + (std::getenv("RV_BENCH_VERBOSE") ? "" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    long kib = -1;
    if (std::fscanf(p, "%ld", &kib) != 1) kib = -1;
    pclose(p);
    return kib < 0 ? -1.0 : double(kib) / 1024.0;
}

// Peak memory: our document generated and formatted (as opening a document does), beside a
// QTextDocument of the same text, runs and fonts laid out at the same width.
void BM_PeakMemory(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    double ours = -1, qt = -1;
    for (auto _ : state) {
        ours = RunPeakChild("ours", pages);
        qt = RunPeakChild("qt", pages);
    }
    state.counters["ours_MiB"] = ours;
    state.counters["qt_MiB"] = qt;
    state.counters["ratio"] = qt > 0 ? ours / qt : 0;
}
BENCHMARK(BM_PeakMemory)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--peak-child=", 13) == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        QGuiApplication app(argc, argv);
        return PeakChild(std::strcmp(argv[1] + 13, "ours") == 0, std::atoi(argv[2]));
    }
    return RVBenchQtMain(argc, argv);
}
