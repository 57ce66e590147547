// Peak memory and start-up: whole processes side by side. Each figure is taken in a child
// process of this program (started again with "--rv-child=<what> <file>"), which does one thing
// and reports the peak of its resident memory (VmHWM), the time of its work and the heap in use
// at its end (the rest of the peak is code, fonts and other mapped pages); the benchmark
// runs ours and the peer's children in turns, round by round, and reports the medians and
// their ratios from the same rounds.
// - BM_PeakGenerated: the generated document of about 300 pages (the bench_open document, lines
//   600 units wide) opened from its RVF file and laid out in an editor, beside QTextDocument
//   built from the same runs in the same fonts (read from a file of runs) and laid out at the
//   same width.
// - BM_MarkdownBesideSetMarkdown: the same generated document with lists written as Markdown,
//   opened into an editor and laid out, beside QTextDocument::setMarkdown of the same file laid
//   out at the same width: peak memory and the time of reading and laying out.
// - BM_LongLineBesideParagraphs: a plain text file of one line of 10 MB ("word " two million
//   times; /1: ten million letters without a space) opened into an editor and laid out, beside
//   the same text in paragraphs of 100 words (a line break in place of every hundredth space;
//   /1: of 500 letters); the same as Markdown (/2, /3). The aim: the long line within 3 times the
//   paragraphs' peak memory, and opened in seconds.
// - BM_EmptyProcess: the engine's start-up alone (the Qt application object and the engine's
//   units, what every program of ours does before a document) beside the Qt application object
//   alone.
// The children share this program's libraries, so the peaks differ only in what each does.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "EditorBenchUtil.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "style/fmxRVDefReadProps.h"
#include "support/RVTestDocGen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int LineWidth = 600;
constexpr int GenPages = 180;  // about 300 pages of 45 lines at this width (bench_open's document)

// ---------------------------------------------------------------- the children

// The peak of this process's resident memory in KiB.
long PeakResidentKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

std::string ReadFileBytes(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Our editor over Path (RVF or Markdown), laid out 600 units wide.
bool OpenOurs(const std::string& Path, bool Markdown) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVStyle style;
    TBenchEditor editor;
    editor.SetBounds(0, 0, LineWidth, 800);
    editor.SetStyle(&style);
    editor.SetTempCanvas(&canvas);
    const String path = String(Path.begin(), Path.end());
    const bool ok = Markdown ? editor.LoadMarkdown(path, 65001) : editor.LoadRVF(path);
    if (!ok) return false;
    editor.Format();
    return editor.ItemCount() > 0;
}

// Our editor over the plain text file Path (UTF-8), laid out 600 units wide.
bool OpenOursText(const std::string& Path) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRVStyle style;
    TBenchEditor editor;
    editor.SetBounds(0, 0, LineWidth, 800);
    editor.SetStyle(&style);
    editor.SetTempCanvas(&canvas);
    const String path = String(Path.begin(), Path.end());
    const bool ok = editor.LoadText(path, 0, 0, false, 65001);
    if (!ok) return false;
    editor.Format();
    return editor.ItemCount() > 0;
}

// The runs file: per text style a line "F <QFont::toString()> <underline 0/1>", per paragraph a
// line "P <first indent> <left indent> <space before>" (pixels), per run a line
// "R <style> <bytes>" followed by that many bytes of UTF-8 text and a line break.
bool OpenQtRuns(const std::string& Path) {
    std::ifstream f(Path, std::ios::binary);
    std::vector<QTextCharFormat> formats;
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setDocumentMargin(0);
    doc.setTextWidth(LineWidth);
    QTextCursor c(&doc);
    bool firstPara = true;
    std::string line, text;
    while (std::getline(f, line)) {
        if (line.size() < 2) continue;
        std::istringstream in(line.substr(2));
        if (line[0] == 'F') {
            const std::size_t tab = line.rfind('\t');
            QFont font;
            font.fromString(QString::fromStdString(line.substr(2, tab - 2)));
            QTextCharFormat cf;
            cf.setFont(font);
            cf.setFontUnderline(line.substr(tab + 1) == "1");
            formats.push_back(cf);
        } else if (line[0] == 'P') {
            double first = 0, left = 0, before = 0;
            in >> first >> left >> before;
            QTextBlockFormat bf;
            bf.setTextIndent(first);
            bf.setLeftMargin(left);
            bf.setTopMargin(before);
            if (firstPara)
                c.setBlockFormat(bf);
            else
                c.insertBlock(bf);
            firstPara = false;
        } else if (line[0] == 'R') {
            std::size_t style = 0, bytes = 0;
            in >> style >> bytes;
            text.resize(bytes);
            f.read(text.data(), std::streamsize(bytes));
            if (style < formats.size()) c.insertText(QString::fromUtf8(text.data(), qsizetype(bytes)), formats[style]);
        }
    }
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    return doc.blockCount() > 1;
}

bool OpenQtMarkdown(const std::string& Path) {
    QFile f(QString::fromStdString(Path));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setMarkdown(QString::fromUtf8(f.readAll()));
    doc.setDocumentMargin(0);
    doc.setTextWidth(LineWidth);
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
    return doc.blockCount() > 1;
}

// Runs one child's work; prints "<peak KiB> <ms> <heap KiB>" on success.
int RunChild(int argc, char** argv) {
    const std::string what = argv[1] + std::strlen("--rv-child=");
    const std::string path = argc > 2 ? argv[2] : "";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const bool ours = what.rfind("ours", 0) == 0;
    const Clock::time_point t0 = Clock::now();
    if (ours) rv_engine_init();
    bool ok = true;
    if (what == "ours-rvf")
        ok = OpenOurs(path, false);
    else if (what == "ours-md")
        ok = OpenOurs(path, true);
    else if (what == "ours-text")
        ok = OpenOursText(path);
    else if (what == "qt-runs")
        ok = OpenQtRuns(path);
    else if (what == "qt-md")
        ok = OpenQtMarkdown(path);
    else if (what != "ours-empty" && what != "qt-empty")
        ok = false;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const long peak = PeakResidentKiB();
    const struct mallinfo2 heap = mallinfo2();
    if (ours) rv_engine_fini();
    if (!ok) return 2;
    std::printf("%ld %.3f %zu\n", peak, ms, (heap.uordblks + heap.hblkhd) / 1024);
    return 0;
}

// ---------------------------------------------------------------- the files

struct TFiles {
    QTemporaryDir Dir;
    std::string Rvf, Runs, Markdown;

    TFiles() {
        rvtest::RVTestRegisterItemKinds();
        fmxRVDefReadPropsInitialization();
        const std::string dir = Dir.path().toStdString();
        // With RV_BENCH_CHILD_ERRORS set, the children's errors are shown and the files kept.
        if (std::getenv("RV_BENCH_CHILD_ERRORS")) {
            Dir.setAutoRemove(false);
            std::fprintf(stderr, "files in %s\n", dir.c_str());
        }
        Rvf = dir + "/generated.rvf";
        Runs = dir + "/generated.runs";
        Markdown = dir + "/generated.md";
        {
            rvtest::TRVTestDocGenOptions o;
            o.Pages = GenPages;
            o.NonTextItems = false;
            o.Extras = false;
            TRVStyle style;
            rvtest::RVTestFillStyles(&style, o);
            BenchRoot doc(&style);
            rvtest::RVTestGenerateDocument(&doc, o);
            doc.Props.RVFOptions.Include(rvfoSaveBinary);
            TRVMemoryStream rvf;
            doc.SaveRVFToStream(&rvf, false, 0, nullptr, nullptr, true);
            std::ofstream(Rvf, std::ios::binary).write(static_cast<const char*>(rvf.Memory()), rvf.Size());
            WriteRuns(doc, style);
        }
        {
            rvtest::TRVTestDocGenOptions o;
            o.Pages = GenPages;
            o.Lists = true;
            TRVStyle style;
            rvtest::RVTestFillStyles(&style, o);
            BenchRoot doc(&style);
            rvtest::RVTestGenerateDocument(&doc, o);
            TRVMemoryStream md;
            doc.SaveMarkdownToStream(&md, u"", 65001, false);
            std::ofstream(Markdown, std::ios::binary).write(static_cast<const char*>(md.Memory()), md.Size());
        }
    }

    // The runs of Doc for QTextDocument, in the fonts our canvas selects for each text style.
    void WriteRuns(BenchRoot& Doc, TRVStyle& Style) {
        std::ofstream f(Runs, std::ios::binary);
        for (Integer i = 0; i < Style.TextStyles()->Count(); ++i) {
            fmx::TFont font;
            Style.TextStyles()->GetItem(i)->AssignToFont(font);
            if (font.Family() == u"Courier") font.SetFamily(u"Courier New");
            f << "F " << fmx::ToQFont(font).toString().toStdString() << '\t'
              << (font.Style().Contains(fmx::fsUnderline) ? 1 : 0) << '\n';
        }
        auto px = [&](TRVStyleLength v) { return double(Style.GetAsPixels(v, 96, 0)); };
        for (Integer i = 0; i < Doc.ItemCount(); ++i) {
            TCustomRVItemInfo* item = Doc.GetItem(i);
            if (Doc.IsParaStart(i)) {
                TParaInfo* para = Style.ParaStyles()->Items(item->ParaNo);
                f << "P " << px(para->FirstIndent()) << ' ' << px(para->LeftIndent()) << ' '
                  << px(para->SpaceBefore()) << '\n';
            }
            if (item->StyleNo < 0) continue;
            const QByteArray text = QString::fromStdU16String(Doc.GetItemTextW(i)).toUtf8();
            f << "R " << Doc.GetActualStyle(item) << ' ' << text.size() << '\n';
            f.write(text.data(), text.size());
            f << '\n';
        }
    }
};

TFiles& Files() {
    static TFiles files;
    return files;
}

// ---------------------------------------------------------------- the parent

std::string SelfPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

struct TChildResult {
    bool Ok = false;
    double PeakMiB = 0, Ms = 0, HeapMiB = 0;
};

TChildResult RunChildProcess(const std::string& What, const std::string& Path) {
    const std::string cmd = "'" + SelfPath() + "' --rv-child=" + What + (Path.empty() ? "" : " '" + Path + "'") +
                            (std::getenv("RV_BENCH_CHILD_ERRORS") ? "" : " 2>/dev/null");
    TChildResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    long peak = 0;
    double ms = 0;
    std::size_t heap = 0;
    const bool read = std::fscanf(p, "%ld %lf %zu", &peak, &ms, &heap) == 3;
    const int status = pclose(p);
    r.Ok = status == 0 && read;
    if (!r.Ok && std::getenv("RV_BENCH_CHILD_ERRORS"))
        std::fprintf(stderr, "%s: status %d, %s\n", cmd.c_str(), status, read ? "read" : "nothing read");
    r.PeakMiB = double(peak) / 1024.0;
    r.Ms = ms;
    r.HeapMiB = double(heap) / 1024.0;
    return r;
}

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    const std::size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

// Ours and the peer's children in turns (the first of the two alternating between rounds); the
// benchmark's time is our child's work.
void Beside(benchmark::State& State, const char* Ours, const std::string& OurPath, const char* Peer,
            const std::string& PeerPath) {
    std::vector<double> ourPeak, peerPeak, ourMs, peerMs, ourHeap, peerHeap;
    for (auto _ : State) {
        TChildResult o, q;
        if (ourPeak.size() % 2 == 0) {
            o = RunChildProcess(Ours, OurPath);
            q = RunChildProcess(Peer, PeerPath);
        } else {
            q = RunChildProcess(Peer, PeerPath);
            o = RunChildProcess(Ours, OurPath);
        }
        if (!o.Ok || !q.Ok) {
            State.SkipWithError(o.Ok ? "the peer's child failed" : "our child failed");
            return;
        }
        ourPeak.push_back(o.PeakMiB);
        peerPeak.push_back(q.PeakMiB);
        ourMs.push_back(o.Ms);
        peerMs.push_back(q.Ms);
        ourHeap.push_back(o.HeapMiB);
        peerHeap.push_back(q.HeapMiB);
        State.SetIterationTime(o.Ms / 1000.0);
    }
    const double op = Median(ourPeak), qp = Median(peerPeak), om = Median(ourMs), qm = Median(peerMs);
    State.counters["peak_MiB"] = op;
    State.counters["peer_peak_MiB"] = qp;
    State.counters["peak_ratio"] = qp > 0 ? op / qp : 0;  // at most 1 is the aim
    State.counters["ms"] = om;
    State.counters["peer_ms"] = qm;
    State.counters["times_faster"] = om > 0 ? qm / om : 0;
    State.counters["heap_MiB"] = Median(ourHeap);  // the C library's heap in use at the work's end
    State.counters["peer_heap_MiB"] = Median(peerHeap);
}

void BM_PeakGenerated(benchmark::State& State) { Beside(State, "ours-rvf", Files().Rvf, "qt-runs", Files().Runs); }
BENCHMARK(BM_PeakGenerated)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MarkdownBesideSetMarkdown(benchmark::State& State) {
    Beside(State, "ours-md", Files().Markdown, "qt-md", Files().Markdown);
}
BENCHMARK(BM_MarkdownBesideSetMarkdown)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The long-line files and their paragraphs, made on first use.
struct TLongLineFiles {
    QTemporaryDir Dir;
    // By the benchmark's argument: the line and the paragraphs.
    std::string Line[4], Paragraphs[4];

    TLongLineFiles() {
        const std::string dir = Dir.path().toStdString();
        constexpr std::size_t Bytes = 10000000;
        for (int spaces = 0; spaces < 2; ++spaces) {
            std::string line, paras;
            line.reserve(Bytes);
            paras.reserve(Bytes);
            for (std::size_t i = 0; line.size() < Bytes; ++i) {
                if (spaces == 0) {
                    line += "word ";
                    paras += i % 100 == 99 ? "word\n" : "word ";
                } else {
                    line += "abcdefghij";
                    paras += "abcdefghij";
                    if (i % 50 == 49) paras += '\n';
                }
            }
            for (int md = 0; md < 2; ++md) {
                const int at = spaces + 2 * md;
                const std::string ext = md ? ".md" : ".txt";
                Line[at] = dir + "/line" + std::to_string(spaces) + ext;
                Paragraphs[at] = dir + "/paragraphs" + std::to_string(spaces) + ext;
                std::ofstream(Line[at], std::ios::binary) << line;
                // Markdown paragraphs are divided by an empty line.
                std::string p = paras;
                if (md) {
                    std::string doubled;
                    doubled.reserve(p.size() + p.size() / 400);
                    for (char c : p) {
                        doubled += c;
                        if (c == '\n') doubled += '\n';
                    }
                    p.swap(doubled);
                }
                std::ofstream(Paragraphs[at], std::ios::binary) << p;
            }
        }
    }
};

TLongLineFiles& LongLineFiles() {
    static TLongLineFiles files;
    return files;
}

void BM_LongLineBesideParagraphs(benchmark::State& State) {
    const int at = static_cast<int>(State.range(0));
    const char* what = at >= 2 ? "ours-md" : "ours-text";
    Beside(State, what, LongLineFiles().Line[at], what, LongLineFiles().Paragraphs[at]);
}
BENCHMARK(BM_LongLineBesideParagraphs)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_EmptyProcess(benchmark::State& State) { Beside(State, "ours-empty", {}, "qt-empty", {}); }
BENCHMARK(BM_EmptyProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--rv-child=", 11) == 0) return RunChild(argc, argv);
    return RVBenchQtMain(argc, argv);
}
