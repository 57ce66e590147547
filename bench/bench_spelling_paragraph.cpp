// Live spelling of one long paragraph beside the same text in paragraphs: "word " repeated to
// 2.5, 5 and 10 MB of text (the argument, in tenths of a MB), with the system's en_US dictionary,
// in an editor control as the window has it, from the start of live spelling until the thread
// has checked the whole document and paused. The baseline is the same text in paragraphs of 100
// words, checked in the same run. The walk hands the thread a few hundred words at a time: its
// work must grow with the text, not with the text times the number of hand-overs, so the cost
// per MB of the one paragraph stays within 2x of the paragraphs' ("ratio", one paragraph's
// processor time per MB divided by the paragraphs'), whatever the size.
//
// Counters: "para_cpu_ms_per_MB" and "paras_cpu_ms_per_MB", the processor time of the whole
// program (both threads) per MB of text; "para_ms_per_MB" and "paras_ms_per_MB", the time on
// the clock; "ratio" as above.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <chrono>
#include <memory>
#include <thread>
#include <time.h>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "rtl/Threads.h"
#include "spelling/fmxRVSpellChecker.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "support/RVTestDocGen.h"

namespace {

using Clock = std::chrono::steady_clock;

class TParaEdit : public TRodoVudaEdit {
public:
    TRVEditRVData* Data() const { return EditRVData(); }
};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct TSpellTimes {
    bool Done = false;
    double Seconds = 0, CpuSeconds = 0;
};

// Builds the document (Words words of "word ", in paragraphs of WordsPerPara, 0: one paragraph),
// formats it, and times live spelling over it until the thread has paused at the end.
TSpellTimes TimeLiveSpelling(TRVStyle* Style, TRVSpellChecker& Checker, size_t Words, size_t WordsPerPara) {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    auto e = std::make_unique<TParaEdit>();
    e->SetBounds(0, 0, 600, 800);
    e->SetStyle(Style);
    e->SetTempCanvas(&canvas);
    const size_t per = WordsPerPara ? WordsPerPara : Words;
    TRVUnicodeString para;
    for (size_t i = 0; i < per; ++i) para += u"word ";
    for (size_t done = 0; done < Words; done += per) {
        if (Words - done < per) para.resize((Words - done) * 5);
        e->AddNL(para, 0, 0);
    }
    e->Format();
    Checker.RegisterEditor(e.get());
    TSpellTimes r;
    const auto t0 = Clock::now();
    const double c0 = ProcessCpuSeconds();
    e->StartLiveSpelling();
    const auto end = t0 + std::chrono::minutes(5);
    for (;;) {
        TRVWordEnumThread* t = RVWordEnumThreadOf(e.get());
        if (!t || (t->GetStatus() == TRVWordEnumThread::rvtsPaused && !t->IsDelaying())) {
            r.Done = t != nullptr;
            break;
        }
        if (Clock::now() > end) break;
        rtl::CheckSynchronize(1);
    }
    r.CpuSeconds = ProcessCpuSeconds() - c0;
    r.Seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    e->ClearLiveSpellingResults();
    Checker.UnregisterEditor(e.get());
    e->SetTempCanvas(nullptr);
    return r;
}

void BM_LongParagraphSpelling(benchmark::State& State) {
    rvtest::RVTestRegisterItemKinds();
    RVRegisterWordEnumThreadClass();
    TRVStyle style;
    rvtest::TRVTestDocGenOptions o;
    rvtest::RVTestFillStyles(&style, o);
    TRVSpellChecker checker{String()};
    checker.SetLanguage(u"en-US");
    if (checker.CurrentLanguage() != u"en-US") {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    const double mb = double(State.range(0)) / 10.0;
    const size_t words = size_t(mb * 1024 * 1024 / 5);
    TSpellTimes para, paras;
    for (auto _ : State) {
        paras = TimeLiveSpelling(&style, checker, words, 100);
        para = TimeLiveSpelling(&style, checker, words, 0);
    }
    if (!para.Done || !paras.Done) State.SkipWithError("the document was not checked within five minutes");
    State.counters["para_cpu_ms_per_MB"] = para.CpuSeconds * 1000 / mb;
    State.counters["paras_cpu_ms_per_MB"] = paras.CpuSeconds * 1000 / mb;
    State.counters["para_ms_per_MB"] = para.Seconds * 1000 / mb;
    State.counters["paras_ms_per_MB"] = paras.Seconds * 1000 / mb;
    State.counters["ratio"] = paras.CpuSeconds > 0 ? para.CpuSeconds / paras.CpuSeconds : 0;
}
BENCHMARK(BM_LongParagraphSpelling)->Arg(25)->Arg(50)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
