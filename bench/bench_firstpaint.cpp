// The window opening a long document: the main window made (with its spell checker over the
// system's dictionary, as the program starts), shown, given a generated DOCX of about 300 pages
// on its command line, until the editor's first paint with the document loaded. Beside it in
// the same program: the same window with no file (the start-up alone), and the document read
// from the same file into a bare editor and laid out (the reading and the layout alone, the
// least the window can do). The command line is read at once instead of after the window's
// 100 ms timer, so that the figure is the work, not the wait. One window per iteration. The same
// two measures are taken for the DOCX files of about 300 pages that three other programs wrote
// (tests/data/e2e/long). The counter read_x is how many times the file's size the process read
// while the window opened it (/proc/self/io): 1 when the file is read once.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "EditorBenchUtil.h"
#include "app/AppTestUtil.h"
#include "fmx/ControlsQt.h"
#include "startup/fmxRVStartup.h"

namespace {

using namespace apptest;

// Notes the first paint of a widget.
class TPaintSeen : public QObject {
public:
    bool Seen = false;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) Seen = true;
        return false;
    }
};

// The bytes the process has read through read calls so far (rchar of /proc/self/io).
double BytesReadSoFar() {
    std::ifstream f("/proc/self/io");
    std::string key;
    long long value = 0;
    while (f >> key >> value)
        if (key == "rchar:") return double(value);
    return 0;
}

double FileSize(const String& Path) {
    std::ifstream f(U8(Path), std::ios::binary | std::ios::ate);
    return f ? double(f.tellg()) : 0;
}

// The generated document of about Pages pages written once as a DOCX file.
struct TDocxFile {
    QTemporaryDir Dir;
    String Path;
    Integer Items = 0;
    explicit TDocxFile(int Pages) {
        rvtest::RVTestRegisterItemKinds();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = Pages;
        o.Lists = true;
        TRVStyle style;
        rvtest::RVTestFillStyles(&style, o);
        TBenchEditor editor;
        editor.SetStyle(&style);
        rvtest::RVTestGenerateDocument(editor.RVData.get(), o);
        Items = editor.ItemCount();
        Path = U16(Dir.path().toStdString() + "/long.docx");
        if (!editor.SaveDocX(Path, false)) std::abort();
    }
};

TDocxFile& Docx() {
    static TDocxFile file(300);
    return file;
}

// The DOCX files of other programs.
const char* const kPeerDocx[] = {"libreoffice/long.docx", "pandoc/long.docx", "abiword/long.docx"};

String PeerDocx(benchmark::State& state) {
    const char* file = kPeerDocx[state.range(0)];
    state.SetLabel(file);
    return U16(std::string(RV_E2E_LONG_DIR "/") + file);
}

// One window from its making to the first paint of its editor with the document at path
// loaded (no document when path is empty).
void OpenWindow(benchmark::State& state, const String& path) {
    const bool WithFile = !path.empty();
    const double size = WithFile ? FileSize(path) : 0;
    Integer items = 0;
    double readTimes = 0;
    for (auto _ : state) {
        TWindowFixture w;
        TPaintSeen paint;
        TForm1& form = w.Make(WithFile ? std::vector<String>{path} : std::vector<String>{}, {}, true);
        fmx::ControlWidget(&form.Editor())->installEventFilter(&paint);
        form.resize(1000, 750);
        form.show();
        const double before = BytesReadSoFar();
        form.TimerParamTimer();
        if (size > 0) readTimes = (BytesReadSoFar() - before) / size;
        while (!paint.Seen) QApplication::processEvents(QEventLoop::AllEvents, 5);
        items = form.Editor().ItemCount();
        state.PauseTiming();
        if (WithFile && (!w.Dialogs->Errors.empty() || form.FileName().empty())) {
            state.SkipWithError("the document did not open");
            break;
        }
        form.Editor().SetModified(false);
        w.Form.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = items;
    if (WithFile) state.counters["read_x"] = readTimes;
}

void BM_WindowFirstPaintEmpty(benchmark::State& state) { OpenWindow(state, String()); }
void BM_WindowFirstPaintDocx300(benchmark::State& state) { OpenWindow(state, Docx().Path); }
void BM_WindowFirstPaintPeerDocx(benchmark::State& state) { OpenWindow(state, PeerDocx(state)); }

// The baseline: the same file read into a bare editor and laid out.
void ReadAndLayout(benchmark::State& state, const String& path) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    Integer items = 0;
    for (auto _ : state) {
        TRVStyle style;
        TBenchEditor editor;
        editor.SetBounds(0, 0, 980, 600);
        editor.SetStyle(&style);
        editor.SetTempCanvas(&canvas);
        if (!editor.LoadDocX(path)) {
            state.SkipWithError("the document did not load");
            break;
        }
        editor.Format();
        items = editor.ItemCount();
        state.PauseTiming();
        editor.SetTempCanvas(nullptr);
        state.ResumeTiming();
    }
    state.counters["items"] = items;
}

void BM_DocxReadAndLayout300(benchmark::State& state) { ReadAndLayout(state, Docx().Path); }
void BM_PeerDocxReadAndLayout(benchmark::State& state) { ReadAndLayout(state, PeerDocx(state)); }

}  // namespace

BENCHMARK(BM_WindowFirstPaintEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WindowFirstPaintDocx300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DocxReadAndLayout300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowFirstPaintPeerDocx)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeerDocxReadAndLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    rv_engine_init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rv_engine_fini();
    return 0;
}
