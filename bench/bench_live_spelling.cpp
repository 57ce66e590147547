// Typing while live spelling runs over the system's en_US dictionary: a generated 300-page
// document in an editor control, live spelling started, then 200 keystrokes into a paragraph in
// its middle, one every 60 ms (the events of the program, the live-spelling thread's
// synchronised calls among them, run in between, as when a user types); the typing is undone
// after each run, so that every run types into the same paragraph. Reported per keystroke:
// the median and the 99th-percentile time, beside the same keystrokes with spelling off (the
// baseline; the aim is within 10 %). BM_MarkWholeDocument measures how long the thread takes to
// check and mark the whole document, beside checking the same words directly with the checker
// on one thread (BM_CheckWordsDirectly). Waits are told apart from a busy processor by the
// counters "waited" (keystrokes during which the UI thread gave up the processor itself: it
// waited for a lock or an event) and "preempted" (keystrokes during which the system took the
// processor from it); "faulted" counts keystrokes that met a page fault. "median_pooled_us" and
// "p99_pooled_us" are taken over the keystrokes of all repetitions so far of the same case (the
// figures of the last repetition cover them all), steadier than one run's second slowest key.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <sys/resource.h>

#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "rtl/Threads.h"
#include "spelling/fmxRVSpellChecker.h"
#include "spelling/fmxRVWordEnumThread.h"
#include "support/RVTestDocGen.h"

namespace {

using Clock = std::chrono::steady_clock;

class TEdit : public TRodoVudaEdit {
public:
    TRVEditRVData* Data() const { return EditRVData(); }
};

// Runs the program's events and the threads' synchronised calls for Ms milliseconds, or until
// Done answers true.
template <class F>
bool Pump(int Ms, F Done) {
    const auto end = Clock::now() + std::chrono::milliseconds(Ms);
    while (Clock::now() < end) {
        rtl::CheckSynchronize(1);
        QCoreApplication::processEvents();
        if (Done()) return true;
    }
    return Done();
}

struct TDoc {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    std::unique_ptr<TEdit> Editor;
    std::unique_ptr<TRVSpellChecker> Checker;
    Integer Middle = 0;

    TDoc() {
        rvtest::RVTestRegisterItemKinds();
        rvtest::TRVTestDocGenOptions o;
        o.Pages = 300;
        o.NonTextItems = false;
        o.Extras = false;
        rvtest::RVTestFillStyles(Style.get(), o);
        Editor = std::make_unique<TEdit>();
        Editor->SetBounds(0, 0, 600, 800);
        Editor->SetStyle(Style.get());
        Editor->SetTempCanvas(&Canvas);
        rvtest::RVTestGenerateDocument(Editor->Data(), o);
        Editor->Format();
        Middle = Editor->Data()->ItemCount() / 2;
        while (Middle > 0 && Editor->Data()->GetItemStyle(Middle) < 0) --Middle;
        Checker = std::make_unique<TRVSpellChecker>(String());
        Checker->SetLanguage(u"en-US");
    }
    ~TDoc() {
        Editor->ClearLiveSpellingResults();
        Checker.reset();
        Editor->SetTempCanvas(nullptr);
    }
    bool Available() { return Checker->CurrentLanguage() == u"en-US"; }
    void Caret(Integer ItemNo, Integer Offs) {
        Editor->Data()->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        Editor->Data()->DoOnSelection(false);
    }
    void UndoAll() {
        TRVEditRVData* data = Editor->Data();
        while (data->UndoList->Count() > 0) data->UndoList->Undo(data);
        data->RedoList->Clear();
    }
    bool Checked() {
        TRVWordEnumThread* t = Editor->WordEnumThread();
        return t && t->GetStatus() == TRVWordEnumThread::rvtsPaused && !t->IsDelaying();
    }
};

TDoc* TheDoc = nullptr;

TDoc& Doc() {
    if (!TheDoc) TheDoc = new TDoc();  // lives as long as the process
    return *TheDoc;
}

double Percentile(std::vector<double>& v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

// Arg 1: live spelling on; 0: off.
void BM_TypingWhileSpelling(benchmark::State& State) {
    TDoc& d = Doc();
    if (!d.Available()) {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    const bool spelling = State.range(0) != 0;
    const char16_t text[] = u"typing into the middle wrod ";
    std::vector<double> times;
    // Every keystroke of every repetition (a run's 99th percentile of 200 keys is its second
    // slowest key, which varies much from run to run).
    static std::vector<double> pooled[2];
    int waited = 0, preempted = 0, faulted = 0;
    for (auto _ : State) {
        State.PauseTiming();
        d.Editor->ClearLiveSpellingResults();
        if (spelling) {
            d.Checker->RegisterEditor(d.Editor.get());
            d.Editor->StartLiveSpelling();
        } else {
            d.Checker->UnregisterEditor(d.Editor.get());
        }
        d.Caret(d.Middle, 1);
        times.clear();
        waited = 0;
        preempted = 0;
        faulted = 0;
        for (int i = 0; i < 200; ++i) {
            Pump(60, [] { return false; });
            Char c = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
            Word key = 0;
            rusage r0{}, r1{};
            getrusage(RUSAGE_THREAD, &r0);
            const auto t0 = Clock::now();
            State.ResumeTiming();
            d.Editor->KeyDown(key, c, {});
            State.PauseTiming();
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            getrusage(RUSAGE_THREAD, &r1);
            if (r1.ru_nvcsw > r0.ru_nvcsw) ++waited;
            if (r1.ru_nivcsw > r0.ru_nivcsw) ++preempted;
            if (r1.ru_minflt > r0.ru_minflt || r1.ru_majflt > r0.ru_majflt) ++faulted;
        }
        // The typed text goes again, so that every run types into the same paragraph.
        d.Editor->ClearLiveSpellingResults();
        d.UndoAll();
        State.ResumeTiming();
    }
    State.counters["median_us"] = Percentile(times, 0.5);
    State.counters["p99_us"] = Percentile(times, 0.99);
    std::vector<double>& all = pooled[spelling ? 1 : 0];
    all.insert(all.end(), times.begin(), times.end());
    State.counters["median_pooled_us"] = Percentile(all, 0.5);
    State.counters["p99_pooled_us"] = Percentile(all, 0.99);
    State.counters["faulted"] = faulted;
    State.counters["waited"] = waited;
    State.counters["preempted"] = preempted;
    State.counters["items"] = d.Editor->Data()->ItemCount();
}
BENCHMARK(BM_TypingWhileSpelling)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the start of live spelling until the thread has checked the whole document.
void BM_MarkWholeDocument(benchmark::State& State) {
    TDoc& d = Doc();
    if (!d.Available()) {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    d.Checker->RegisterEditor(d.Editor.get());
    bool done = true;
    for (auto _ : State) {
        d.Editor->ClearLiveSpellingResults();
        d.Editor->StartLiveSpelling();
        done = Pump(60000, [&d] { return d.Checked(); }) && done;
    }
    if (!done) State.SkipWithError("the document was not checked within a minute");
    Integer marks = 0;
    TRVEditRVData* data = d.Editor->Data();
    for (Integer i = 0; i < data->ItemCount(); ++i)
        if (data->GetItem(i)->WordPaintList) marks += data->GetItem(i)->WordPaintList->Count();
    State.counters["marks"] = marks;
}
BENCHMARK(BM_MarkWholeDocument)->Iterations(2)->Unit(benchmark::kMillisecond);

// The baseline: the same document's words checked directly, on this thread.
void BM_CheckWordsDirectly(benchmark::State& State) {
    TDoc& d = Doc();
    if (!d.Available()) {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    std::vector<TRVUnicodeString> words;
    TRVEditRVData* data = d.Editor->Data();
    for (Integer i = 0; i < data->ItemCount(); ++i) {
        if (data->GetItemStyle(i) < 0) continue;
        const TRVUnicodeString text = data->GetItemTextW(i);
        size_t pos = 0;
        Integer offs = 0, len = 0;
        while (TRVWordEnumThread::GetNextWord(data, text, pos, offs, len))
            words.push_back(text.substr(static_cast<size_t>(offs - 1), static_cast<size_t>(len)));
    }
    size_t misspelt = 0;
    for (auto _ : State) {
        misspelt = 0;
        for (const TRVUnicodeString& w : words)
            if (!d.Checker->IsWordValid(w)) ++misspelt;
        benchmark::DoNotOptimize(misspelt);
    }
    State.counters["words"] = double(words.size());
    State.counters["misspelt"] = double(misspelt);
}
BENCHMARK(BM_CheckWordsDirectly)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The live-spelling thread ends before the program: a thread left waiting in a synchronised
    // call would keep the program from exiting.
    return RVBenchQtMain(argc, argv, [] {
        if (TheDoc) TheDoc->Editor->ClearLiveSpellingResults();
    });
}
