// Typing while live spelling runs over the system's en_US dictionary: a generated 300-page
// document in an editor control and 200 keystrokes into a paragraph in its middle, one every
// 60 ms (the events of the program, the live-spelling thread's synchronised calls among them,
// run in between, as when a user types); the typing is undone after each round, so that every
// round types into the same paragraph.
//
// BM_TypingWhileSpelling types rounds of 200 keys with spelling off (the baseline) and on,
// alternately in one run (off, on, then on, off, and so on, so that a drift of the machine's load
// weighs on both alike), after one untimed round of each (page faults of the first touch, caches).
// A round with spelling on starts live spelling afresh, so the thread marks the document while
// the keys are typed. Its argument is the number of measured rounds of each case. Counters, over
// the keystrokes of all measured rounds of a case (prefix "off_" or "on_"): "median_us" and
// "p99_us", the median and 99th-percentile time of a key (with 5 rounds, the 99th percentile is
// about the tenth slowest of 1,000 keys), and "median_ratio" and "p99_ratio", on divided by off
// (the aim: within 1.1). Keystrokes during which the UI thread gave up the processor itself (it
// waited for a lock or an event) are counted as "waited", those during which the system took
// the processor from it as "preempted", those that met a page fault as "faulted", and those
// during which another thread of the program (the live-spelling thread) ran as "others". The
// benchmark's own time is that of the whole run. With RV_SLOW_KEYS=1 in the environment, the
// keys of each case at or above its 99th percentile are listed on the standard error (with
// RV_SLOW_KEYS=2 every key): their time beside the UI thread's own processor time, the
// processor time of the program's other threads, the time of a fixed computation just before
// the key (a slow one: the processor was slow for everything then), faults, switches, a move to
// another processor, whether the spelling thread was checking (running, not waiting after an
// edit) and where its walk was against the caret's item, how many rounds of synchronised calls
// the UI thread ran in the pause before the key and how long before the key the last ended.
//
// Before the cases were interleaved, BM_TypingWhileSpelling/0 (off) and /1 (on) ran one after
// the other, each with "median_us" and "p99_us" of its last run of 200 keys, the same over the
// keys of all its repetitions as "median_pooled_us" and "p99_pooled_us", and "faulted",
// "waited" and "preempted" as above for its last run; only the first run of each case had page
// faults, and all runs of "off" came before those of "on".
//
// BM_MarkWholeDocument measures how long the thread takes to check and mark the whole document,
// beside checking the same words directly with the checker on one thread
// (BM_CheckWordsDirectly).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/resource.h>
#include <time.h>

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
// Done answers true. Served, when given, counts the rounds that ran synchronised or queued
// calls, and LastServed is when the last of them ended.
template <class F>
bool Pump(int Ms, F Done, int* Served = nullptr, Clock::time_point* LastServed = nullptr) {
    const auto end = Clock::now() + std::chrono::milliseconds(Ms);
    while (Clock::now() < end) {
        if (rtl::CheckSynchronize(1)) {
            if (Served) ++*Served;
            if (LastServed) *LastServed = Clock::now();
        }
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

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

double CpuUs(clockid_t Clock) {
    timespec t{};
    clock_gettime(Clock, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The processor-time clocks of the program's other threads (the live-spelling thread among
// them). A thread's own clock is exact also while it runs; the process's clock is not (it adds
// the time of a thread running elsewhere only at the next tick). The clock of a thread by its
// id is made as pthread_getcpuclockid makes it.
std::vector<clockid_t> OtherThreadClocks() {
    std::vector<clockid_t> clocks;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
            if (tid > 0 && tid != self)
                clocks.push_back(static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6));
        }
        closedir(dir);
    }
    return clocks;
}

double SumCpuUs(const std::vector<clockid_t>& Clocks) {
    double sum = 0;
    for (clockid_t c : Clocks) {
        timespec t{};
        if (clock_gettime(c, &t) == 0) sum += double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    }
    return sum;
}

// A fixed computation of some 10-20 us: its time tells how fast the processor ran for this
// thread just then.
double ProbeUs() {
    const auto t0 = Clock::now();
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

// One keystroke and what came with it.
struct TKey {
    int Round = 0, Index = 0;
    double Us = 0;        // wall time
    double CpuUs = 0;     // the UI thread's processor time
    double OthersUs = 0;  // processor time of the program's other threads meanwhile
    double ProbeUs = 0;   // the fixed computation just before the key
    bool Faulted = false, Waited = false, Preempted = false, Migrated = false;
    bool ThreadChecking = false;  // the spelling thread was running and not waiting after an edit
    int Served = 0;          // rounds of synchronised calls the UI thread ran since the last key
    double SinceServedUs = -1;  // time from the end of the last of them to the key (-1: none)
    int Walk = 0;  // the walk of live spelling before (-1), at (0) or past (1) the caret's item
};

// One round: 200 keys typed into the middle paragraph with live spelling on or off, then undone.
void TypeRound(TDoc& D, bool Spelling, int Round, std::vector<TKey>* Keys) {
    static const char16_t text[] = u"typing into the middle wrod ";
    D.Editor->ClearLiveSpellingResults();
    if (Spelling) {
        D.Checker->RegisterEditor(D.Editor.get());
        D.Editor->StartLiveSpelling();
    } else {
        D.Checker->UnregisterEditor(D.Editor.get());
    }
    D.Caret(D.Middle, 1);
    const std::vector<clockid_t> others = OtherThreadClocks();
    for (int i = 0; i < 200; ++i) {
        int served = 0;
        Clock::time_point lastServed{};
        Pump(60, [] { return false; }, &served, &lastServed);
        Char c = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
        Word key = 0;
        TKey k;
        k.Round = Round;
        k.Index = i;
        k.ProbeUs = ProbeUs();
        if (TRVWordEnumThread* t = D.Editor->WordEnumThread()) {
            k.ThreadChecking = t->GetStatus() == TRVWordEnumThread::rvtsRunning && !t->IsDelaying();
            const Integer caret = D.Editor->Data()->GetCurItemNo();
            k.Walk = t->CurrentItemNo() < caret ? -1 : t->CurrentItemNo() > caret ? 1 : 0;
        }
        rusage r0{}, r1{};
        getrusage(RUSAGE_THREAD, &r0);
        const int cpu0 = sched_getcpu();
        const double own0 = CpuUs(CLOCK_THREAD_CPUTIME_ID), others0 = SumCpuUs(others);
        const auto t0 = Clock::now();
        D.Editor->KeyDown(key, c, {});
        const auto t1 = Clock::now();
        const double own1 = CpuUs(CLOCK_THREAD_CPUTIME_ID), others1 = SumCpuUs(others);
        const int cpu1 = sched_getcpu();
        getrusage(RUSAGE_THREAD, &r1);
        k.Us = std::chrono::duration<double, std::micro>(t1 - t0).count();
        k.Served = served;
        if (served > 0) k.SinceServedUs = std::chrono::duration<double, std::micro>(t0 - lastServed).count();
        k.CpuUs = own1 - own0;
        k.OthersUs = others1 - others0;
        k.Waited = r1.ru_nvcsw > r0.ru_nvcsw;
        k.Preempted = r1.ru_nivcsw > r0.ru_nivcsw;
        k.Faulted = r1.ru_minflt > r0.ru_minflt || r1.ru_majflt > r0.ru_majflt;
        k.Migrated = cpu0 != cpu1;
        if (Keys) Keys->push_back(k);
    }
    // The typed text goes again, so that every round types into the same paragraph.
    D.Editor->ClearLiveSpellingResults();
    D.UndoAll();
}

void ListSlowKeys(const char* Case, const std::vector<TKey>& Keys, double P99, bool All) {
    std::vector<double> probes;
    for (const TKey& k : Keys) probes.push_back(k.ProbeUs);
    std::fprintf(stderr, "%s: %zu keys, p99 %.0f us, median probe %.1f us; keys at or above the p99 (or all):\n", Case,
        Keys.size(), P99, Percentile(probes, 0.5));
    std::fprintf(stderr,
        "  round key      us  own_cpu  others  probe faulted waited preempted migrated checking walk served"
        " since_us\n");
    for (const TKey& k : Keys)
        if (All || k.Us >= P99)
            std::fprintf(stderr, "  %5d %3d %7.0f %8.0f %7.0f %6.1f %7d %6d %9d %8d %8d %4d %6d %8.0f\n", k.Round,
                k.Index, k.Us, k.CpuUs, k.OthersUs, k.ProbeUs, k.Faulted, k.Waited, k.Preempted, k.Migrated,
                k.ThreadChecking, k.Walk, k.Served, k.SinceServedUs);
}

// Arg: measured rounds of each case.
void BM_TypingWhileSpelling(benchmark::State& State) {
    TDoc& d = Doc();
    if (!d.Available()) {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    const int rounds = static_cast<int>(State.range(0));
    std::vector<TKey> keys[2];  // off, on
    for (auto _ : State) {
        keys[0].clear();
        keys[1].clear();
        // Both cases warmed alike: one untimed round each.
        TypeRound(d, false, -1, nullptr);
        TypeRound(d, true, -1, nullptr);
        for (int r = 0; r < rounds; ++r) {
            const bool onFirst = r % 2 != 0;
            TypeRound(d, onFirst, r, &keys[onFirst ? 1 : 0]);
            TypeRound(d, !onFirst, r, &keys[onFirst ? 0 : 1]);
        }
    }
    const char* names[2] = {"off", "on"};
    double median[2] = {}, p99[2] = {};
    for (int c = 0; c < 2; ++c) {
        std::vector<double> times;
        int waited = 0, preempted = 0, faulted = 0, others = 0;
        for (const TKey& k : keys[c]) {
            times.push_back(k.Us);
            waited += k.Waited;
            preempted += k.Preempted;
            faulted += k.Faulted;
            others += k.OthersUs > 0;
        }
        median[c] = Percentile(times, 0.5);
        p99[c] = Percentile(times, 0.99);
        const std::string n = names[c];
        State.counters[n + "_median_us"] = median[c];
        State.counters[n + "_p99_us"] = p99[c];
        State.counters[n + "_waited"] = waited;
        State.counters[n + "_preempted"] = preempted;
        State.counters[n + "_faulted"] = faulted;
        State.counters[n + "_others"] = others;
        if (const char* e = std::getenv("RV_SLOW_KEYS"); e && (*e == '1' || *e == '2'))
            ListSlowKeys(names[c], keys[c], p99[c], *e == '2');
    }
    State.counters["median_ratio"] = median[0] > 0 ? median[1] / median[0] : 0;
    State.counters["p99_ratio"] = p99[0] > 0 ? p99[1] / p99[0] : 0;
    State.counters["keys"] = double(keys[0].size());
    State.counters["items"] = d.Editor->Data()->ItemCount();
}
BENCHMARK(BM_TypingWhileSpelling)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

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
