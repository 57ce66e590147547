// Typing while live spelling runs over the system's en_US dictionary: a generated 300-page
// document in an editor control and 200 keystrokes into a paragraph in its middle, one every
// 60 ms (the events of the program, the live-spelling thread's synchronised calls among them,
// run in between, as when a user types); the typing is undone after each round, so that every
// round types into the same paragraph.
//
// BM_TypingWhileSpelling types with spelling off (the baseline) and on at the same time, into two
// editor controls that hold the same document: one with live spelling, one without. Each gets a
// key every 60 ms, the two 30 ms apart (in every other round the editor without spelling first),
// so that the keys of both cases meet the same state of the machine: a burst of load from other
// programs, of a few hundred milliseconds to seconds, weighs on both alike. Each editor's keys
// come 60 ms apart as before, so the thread of the one with spelling waits and checks between
// its keys as it would for a user (it waits 50 ms after an edit of its own editor; the keys of
// the other editor do not touch it). A round starts live spelling afresh, so the thread marks the
// document while the keys are typed. One untimed round comes first (page faults of the first
// touch, caches). Its argument is the number of measured rounds: 5 (1,000 keys of each case, about
// a minute and a half) for a quick look, 20 (4,000 keys, the 99th percentile the 40th-slowest key,
// about four minutes) for the aim, since the 99th percentile of 1,000 keys moves by about 0.1
// between runs of the same build, whatever the spelling does. Counters, over the keystrokes of
// all measured rounds of a case (prefix "off_" or "on_"): "median_us" and "p99_us", the median
// and 99th-percentile time of a key (with 5 rounds, the 99th percentile is about the tenth
// slowest of 1,000 keys), and "median_ratio" and "p99_ratio", on divided by off (the aim: within
// 1.1). A key's time runs from the start of its handling; "arrival_p99_us" is the 99th
// percentile from the key's arrival (its due time), which adds the time the UI thread took to
// get to it: a synchronised call or an event still running, or the UI thread waiting for a
// processor ("arrival_p99_ratio": on divided by off). Keystrokes during which the UI thread gave
// up the processor itself (it waited for a lock or an event) are counted as "waited", those during which the system took the processor from it
// as "preempted", those that met a page fault as "faulted", and those during which another
// thread of the program (the live-spelling thread) ran as "others". The benchmark's own time is
// that of the whole run. With RV_SLOW_KEYS=1 in the environment, the keys of each case at or
// above its 99th percentile are listed on the standard error (with RV_SLOW_KEYS=2 every key):
// their time beside the UI thread's own processor time, the processor time of the program's
// other threads, the time of a fixed computation just before the key (a slow one: the processor
// was slow for everything then), faults, switches, a move to another processor, whether the
// spelling thread was checking (running, not waiting after an edit) and where its walk was
// against the caret's item, how many rounds of synchronised calls the UI thread ran since the
// case's previous key and how long before the key the last of them ended, the processor time of
// the other threads since the previous key of either case and whether one of them last ran on
// the key's processor, how late the handling started after the key's arrival, the longest round
// of synchronised calls or of events in the 30 ms before the key, and how long the UI thread
// waited for a processor in those 30 ms (schedstat).
//
// Before, the cases typed whole rounds of 200 keys (12 s) one after the other, alternately
// (off, on, then on, off), into one editor. Their ratios moved by 0.1-0.3 between runs of the
// same build: the 99th percentile, the tenth-slowest key, was decided by one or two bursts of
// slow keys that fell on one case's round (seven of the ten slowest keys of a run from one round
// with spelling on, while the spelling added no work to the keys: callgrind counted the same
// instructions per key with spelling on and off, +0.5 %). Earlier still, BM_TypingWhileSpelling/0
// (off) and /1 (on) ran one after the other, each with "median_us" and "p99_us" of its last run
// of 200 keys and "median_pooled_us" and "p99_pooled_us" over all its repetitions.
//
// BM_EditWhileBusy times changes that are not typing while every processor is busy, as a program
// without the privilege to raise the thread (see its comment).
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
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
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
#include "support/RVTestNicePrivilege.h"

namespace {

using Clock = std::chrono::steady_clock;

class TEdit : public TRodoVudaEdit {
public:
    TRVEditRVData* Data() const { return EditRVData(); }
};

// Runs the program's events and the threads' synchronised calls until End, or until Done answers
// true. Served, when given, counts the rounds that ran synchronised or queued calls, and
// LastServed is when the last of them ended. It waits for calls 1 ms at a time, and sleeps through
// the last part of a millisecond before End, as an event loop sleeps until the next event comes
// (a thread that polled instead would be busy and lose the processor more readily).
template <class F>
bool PumpUntil(Clock::time_point End, F Done, int* Served = nullptr, Clock::time_point* LastServed = nullptr,
    double* LongestUs = nullptr) {
    for (auto now = Clock::now(); now < End; now = Clock::now()) {
        if (End - now < std::chrono::milliseconds(1)) {
            std::this_thread::sleep_until(End);
            continue;
        }
        const auto t0 = Clock::now();
        if (rtl::CheckSynchronize(1)) {
            const auto t1 = Clock::now();
            if (Served) ++*Served;
            if (LastServed) *LastServed = t1;
            if (LongestUs) *LongestUs = std::max(*LongestUs, std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        const auto t2 = Clock::now();
        QCoreApplication::processEvents();
        if (LongestUs) *LongestUs = std::max(*LongestUs, std::chrono::duration<double, std::micro>(Clock::now() - t2).count());
        if (Done()) return true;
    }
    return Done();
}

// Time the calling thread has waited for a processor while runnable, in us (0 when unknown).
double RunQueueWaitUs() {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(syscall(SYS_gettid)));
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    unsigned long long run = 0, wait = 0;
    const int n = std::fscanf(f, "%llu %llu", &run, &wait);
    std::fclose(f);
    return n == 2 ? double(wait) / 1e3 : 0;
}

template <class F>
bool Pump(int Ms, F Done) {
    return PumpUntil(Clock::now() + std::chrono::milliseconds(Ms), Done);
}

struct TDoc {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVStyle> Style = std::make_unique<TRVStyle>();
    rvtest::TRVTestDocGenOptions Options;
    std::unique_ptr<TEdit> Editor;  // the one that live spelling checks
    std::unique_ptr<TEdit> Plain;   // the same document without spelling (made when asked for)
    std::unique_ptr<TRVSpellChecker> Checker;
    Integer Middle = 0;

    TDoc() {
        rvtest::RVTestRegisterItemKinds();
        // The live-spelling thread class, as the engine's start-up sets it.
        RVRegisterWordEnumThreadClass();
        Options.Pages = 300;
        Options.NonTextItems = false;
        Options.Extras = false;
        rvtest::RVTestFillStyles(Style.get(), Options);
        Editor = MakeEditor();
        Middle = Editor->Data()->ItemCount() / 2;
        while (Middle > 0 && Editor->Data()->GetItemStyle(Middle) < 0) --Middle;
        Checker = std::make_unique<TRVSpellChecker>(String());
        Checker->SetLanguage(u"en-US");
    }
    ~TDoc() {
        Editor->ClearLiveSpellingResults();
        Checker.reset();
        Editor->SetTempCanvas(nullptr);
        if (Plain) Plain->SetTempCanvas(nullptr);
    }
    std::unique_ptr<TEdit> MakeEditor() {
        auto e = std::make_unique<TEdit>();
        e->SetBounds(0, 0, 600, 800);
        e->SetStyle(Style.get());
        e->SetTempCanvas(&Canvas);
        rvtest::RVTestGenerateDocument(e->Data(), Options);
        e->Format();
        return e;
    }
    TEdit& PlainEditor() {
        if (!Plain) Plain = MakeEditor();
        return *Plain;
    }
    bool Available() { return Checker->CurrentLanguage() == u"en-US"; }
    static void Caret(TEdit& E, Integer ItemNo, Integer Offs) {
        E.Data()->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
        E.Data()->DoOnSelection(false);
    }
    static void UndoAll(TEdit& E) {
        TRVEditRVData* data = E.Data();
        while (data->UndoList->Count() > 0) data->UndoList->Undo(data);
        data->RedoList->Clear();
    }
    bool Checked() {
        TRVWordEnumThread* t = RVWordEnumThreadOf(Editor.get());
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

// The program's other threads (the live-spelling thread among them) and their processor-time
// clocks. A thread's own clock is exact also while it runs; the process's clock is not (it adds
// the time of a thread running elsewhere only at the next tick). The clock of a thread by its
// id is made as pthread_getcpuclockid makes it.
struct TOtherThread {
    pid_t Tid = 0;
    clockid_t Clock = 0;
};

std::vector<TOtherThread> OtherThreads() {
    std::vector<TOtherThread> threads;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(e->d_name));
            if (tid > 0 && tid != self)
                threads.push_back({tid, static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6)});
        }
        closedir(dir);
    }
    return threads;
}

double ThreadCpuUs(const TOtherThread& T) {
    timespec t{};
    return clock_gettime(T.Clock, &t) == 0 ? double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3 : 0;
}

double SumCpuUs(const std::vector<TOtherThread>& Threads) {
    double sum = 0;
    for (const TOtherThread& t : Threads) sum += ThreadCpuUs(t);
    return sum;
}

// The processor a thread last ran on (-1 when unknown).
int LastProcessor(pid_t Tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(Tid));
    FILE* f = std::fopen(path, "r");
    if (!f) return -1;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');
    // The processor is the 39th field; the fields after the name's ")" start with the 3rd.
    for (int field = 2; p && field < 39; ++field) {
        p = std::strchr(p + 1, ' ');
    }
    return p ? std::atoi(p + 1) : -1;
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
    double BetweenUs = 0;  // processor time of the other threads since the previous key (of either case)
    bool SameCpu = false;  // one of them that ran since then last ran on the key's processor
    double LateUs = 0;  // from the key's arrival (its due time) to the start of its handling
    double LongestServedUs = 0;  // the longest round of synchronised calls in the 30 ms before the key
    double RunQueueUs = 0;  // time the UI thread waited for a processor in the 30 ms before the key
};

// One round: 200 keys typed into the middle paragraph of each editor, the keys of the two
// alternating 30 ms apart (OffFirst: the editor without spelling first), then undone. Keys[0]
// gets the keys of the editor without spelling, Keys[1] those of the one with it.
void TypeRound(TDoc& D, bool OffFirst, int Round, std::vector<TKey>* Keys) {
    static const char16_t text[] = u"typing into the middle wrod ";
    TEdit* editors[2] = {&D.PlainEditor(), D.Editor.get()};
    D.Editor->ClearLiveSpellingResults();
    D.Checker->RegisterEditor(D.Editor.get());
    D.Editor->StartLiveSpelling();
    for (TEdit* e : editors) TDoc::Caret(*e, D.Middle, 1);
    const std::vector<TOtherThread> others = OtherThreads();
    std::vector<double> othersAfter(others.size());
    for (size_t t = 0; t < others.size(); ++t) othersAfter[t] = ThreadCpuUs(others[t]);
    int served[2] = {};
    Clock::time_point lastServed{};
    // The keys come at fixed times, as from a steady typist: one every 30 ms, whatever the
    // previous ones took.
    const auto start = Clock::now();
    for (int i = 0; i < 200; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const int c = (turn == 0) == OffFirst ? 0 : 1;
            int s = 0;
            const auto arrival = start + std::chrono::milliseconds(30 * (2 * i + turn + 1));
            double longest = 0;
            const double wait0 = RunQueueWaitUs();
            PumpUntil(arrival, [] { return false; }, &s, &lastServed, &longest);
            const auto handled = Clock::now();
            const double runQueue = RunQueueWaitUs() - wait0;
            served[0] += s;
            served[1] += s;
            TEdit& e = *editors[c];
            Char ch = text[i % (sizeof(text) / sizeof(text[0]) - 1)];
            Word key = 0;
            TKey k;
            k.Round = Round;
            k.Index = i;
            k.ProbeUs = ProbeUs();
            if (TRVWordEnumThread* t = RVWordEnumThreadOf(&e)) {
                k.ThreadChecking = t->GetStatus() == TRVWordEnumThread::rvtsRunning && !t->IsDelaying();
                const Integer caret = e.Data()->GetCurItemNo();
                k.Walk = t->CurrentItemNo() < caret ? -1 : t->CurrentItemNo() > caret ? 1 : 0;
            }
            rusage r0{}, r1{};
            getrusage(RUSAGE_THREAD, &r0);
            const int cpu0 = sched_getcpu();
            for (size_t t = 0; t < others.size(); ++t) {
                const double ran = ThreadCpuUs(others[t]) - othersAfter[t];
                k.BetweenUs += ran;
                if (ran > 0 && LastProcessor(others[t].Tid) == cpu0) k.SameCpu = true;
            }
            const double own0 = CpuUs(CLOCK_THREAD_CPUTIME_ID), others0 = SumCpuUs(others);
            const auto t0 = Clock::now();
            e.KeyDown(key, ch, {});
            const auto t1 = Clock::now();
            const double own1 = CpuUs(CLOCK_THREAD_CPUTIME_ID), others1 = SumCpuUs(others);
            const int cpu1 = sched_getcpu();
            getrusage(RUSAGE_THREAD, &r1);
            for (size_t t = 0; t < others.size(); ++t) othersAfter[t] = ThreadCpuUs(others[t]);
            k.Us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            k.LateUs = std::chrono::duration<double, std::micro>(handled - arrival).count();
            k.LongestServedUs = longest;
            k.RunQueueUs = runQueue;
            k.Served = served[c];
            served[c] = 0;
            if (k.Served > 0) k.SinceServedUs = std::chrono::duration<double, std::micro>(t0 - lastServed).count();
            k.CpuUs = own1 - own0;
            k.OthersUs = others1 - others0;
            k.Waited = r1.ru_nvcsw > r0.ru_nvcsw;
            k.Preempted = r1.ru_nivcsw > r0.ru_nivcsw;
            k.Faulted = r1.ru_minflt > r0.ru_minflt || r1.ru_majflt > r0.ru_majflt;
            k.Migrated = cpu0 != cpu1;
            if (Keys) Keys[c].push_back(k);
        }
    }
    // The typed text goes again, so that every round types into the same paragraph.
    D.Editor->ClearLiveSpellingResults();
    for (TEdit* e : editors) TDoc::UndoAll(*e);
}

void ListSlowKeys(const char* Case, const std::vector<TKey>& Keys, double P99, bool All) {
    std::vector<double> probes;
    for (const TKey& k : Keys) probes.push_back(k.ProbeUs);
    std::fprintf(stderr, "%s: %zu keys, p99 %.0f us, median probe %.1f us; keys at or above the p99 (or all):\n", Case,
        Keys.size(), P99, Percentile(probes, 0.5));
    std::fprintf(stderr,
        "  round key      us  own_cpu  others  probe faulted waited preempted migrated checking walk served"
        " since_us between_us same_cpu late_us longest_us rq_us\n");
    for (const TKey& k : Keys)
        if (All || k.Us >= P99)
            std::fprintf(stderr, "  %5d %3d %7.0f %8.0f %7.0f %6.1f %7d %6d %9d %8d %8d %4d %6d %8.0f %10.0f %8d %7.0f %10.0f %6.0f\n",
                k.Round, k.Index, k.Us, k.CpuUs, k.OthersUs, k.ProbeUs, k.Faulted, k.Waited, k.Preempted, k.Migrated,
                k.ThreadChecking, k.Walk, k.Served, k.SinceServedUs, k.BetweenUs, k.SameCpu, k.LateUs, k.LongestServedUs, k.RunQueueUs);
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
        TypeRound(d, false, -1, nullptr);  // untimed
        for (int r = 0; r < rounds; ++r) TypeRound(d, r % 2 != 0, r, keys);
    }
    const char* names[2] = {"off", "on"};
    double median[2] = {}, p99[2] = {}, arrivalP99[2] = {};
    for (int c = 0; c < 2; ++c) {
        std::vector<double> times, fromArrival;
        int waited = 0, preempted = 0, faulted = 0, others = 0;
        for (const TKey& k : keys[c]) {
            times.push_back(k.Us);
            fromArrival.push_back(k.LateUs + k.Us);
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
        arrivalP99[c] = Percentile(fromArrival, 0.99);
        State.counters[n + "_arrival_p99_us"] = arrivalP99[c];
        State.counters[n + "_waited"] = waited;
        State.counters[n + "_preempted"] = preempted;
        State.counters[n + "_faulted"] = faulted;
        State.counters[n + "_others"] = others;
        if (const char* e = std::getenv("RV_SLOW_KEYS"); e && (*e == '1' || *e == '2'))
            ListSlowKeys(names[c], keys[c], p99[c], *e == '2');
    }
    State.counters["median_ratio"] = median[0] > 0 ? median[1] / median[0] : 0;
    State.counters["p99_ratio"] = p99[0] > 0 ? p99[1] / p99[0] : 0;
    State.counters["arrival_p99_ratio"] = arrivalP99[0] > 0 ? arrivalP99[1] / arrivalP99[0] : 0;
    State.counters["keys"] = double(keys[0].size());
    State.counters["items"] = d.Editor->Data()->ItemCount();
}
BENCHMARK(BM_TypingWhileSpelling)->Arg(5)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

// Changes that are not typing (text put in by the program, as a paste is) while the thread
// walks the document, with every processor the program may use kept busy by other programs: one
// busy process per processor, of normal priority and in the program's own session (so that no
// group of the scheduler shares out the time between them and the program). Such a change waits
// for the thread to pause (`Pause`), and the thread, in the idle class while it checks, gets the
// processor only when nothing else of normal priority wants it. The program runs as an
// unprivileged one does: the privilege to raise priorities is dropped from the UI thread for the
// run and the nice limit (RLIMIT_NICE) set to 0, as most systems set it, so the thread cannot be
// raised for the wait. Each editor gets a change every 60 ms, the two 30 ms apart, as the keys of
// BM_TypingWhileSpelling; a round starts live spelling afresh and makes 50 changes in each editor.
// Arg: rounds. Counters per case ("off_", "on_"): "median_us", "p90_us", "max_us" of a change,
// and "on_checking", the changes that found the thread checking (not waiting after an edit).
namespace {

// Busy processes, one per processor of the affinity mask; ended with the object.
struct TBusyProcesses {
    std::vector<pid_t> Pids;
    TBusyProcesses() {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int n = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long x = 0;
                for (;;) x = x + 1;
            }
            if (pid > 0) Pids.push_back(pid);
        }
    }
    ~TBusyProcesses() {
        for (pid_t pid : Pids) kill(pid, SIGKILL);
        for (pid_t pid : Pids) waitpid(pid, nullptr, 0);
    }
};

}  // namespace

void BM_EditWhileBusy(benchmark::State& State) {
    TDoc& d = Doc();
    if (!d.Available()) {
        State.SkipWithError("the en_US dictionary is not installed");
        return;
    }
    const int rounds = static_cast<int>(State.range(0));
    std::vector<double> times[2];  // off, on
    int checking = 0;
    TEdit* editors[2] = {&d.PlainEditor(), d.Editor.get()};
    rvtest::TWithoutNicePrivilege unprivileged;
    for (auto _ : State) {
        TBusyProcesses busy;
        for (int r = 0; r < rounds; ++r) {
            d.Editor->ClearLiveSpellingResults();
            d.Checker->RegisterEditor(d.Editor.get());
            d.Editor->StartLiveSpelling();
            for (TEdit* e : editors) TDoc::Caret(*e, d.Middle, 1);
            const auto start = Clock::now();
            for (int i = 0; i < 50; ++i) {
                for (int turn = 0; turn < 2; ++turn) {
                    const int c = (turn == 0) == (r % 2 != 0) ? 0 : 1;
                    PumpUntil(start + std::chrono::milliseconds(30 * (2 * i + turn + 1)), [] { return false; });
                    if (TRVWordEnumThread* t = RVWordEnumThreadOf(editors[c]))
                        checking += t->GetStatus() == TRVWordEnumThread::rvtsRunning && !t->IsDelaying();
                    const auto t0 = Clock::now();
                    editors[c]->InsertText(u"x");
                    times[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
                }
            }
            d.Editor->ClearLiveSpellingResults();
            for (TEdit* e : editors) TDoc::UndoAll(*e);
        }
    }
    const char* names[2] = {"off", "on"};
    for (int c = 0; c < 2; ++c) {
        const std::string n = names[c];
        State.counters[n + "_median_us"] = Percentile(times[c], 0.5);
        State.counters[n + "_p90_us"] = Percentile(times[c], 0.9);
        State.counters[n + "_max_us"] = times[c].empty() ? 0 : *std::max_element(times[c].begin(), times[c].end());
    }
    State.counters["on_checking"] = checking;
    State.counters["privilege_dropped"] = unprivileged.Dropped();
}
BENCHMARK(BM_EditWhileBusy)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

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
