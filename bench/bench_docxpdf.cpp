// DOCX to PDF of a file of about 300 pages, whole process against whole process: our program's
// conversion (this program started again with "--rv-child=convert <docx> <pdf>": the application
// object and the engine start, the main window opens the file as its command line gives it, lays
// it out and exports it with File > Export to PDF, then the process ends) beside LibreOffice's
// `soffice --headless --convert-to pdf` of the same file (its own profile in a temporary folder,
// made by one conversion before the rounds), in turns, round by round. The file is the one
// LibreOffice wrote (tests/data/e2e/long/libreoffice/long.docx, 292 pages in its rendering).
// Without soffice the peer's figures are left out (the benchmark says so) and ours still runs.
// Counters: the medians of both ("ms", "peer_ms") and "times_faster" (peer over ours; the aim is
// at least 12), and the medians of the processor time each whole process took ("cpu_ms",
// "peer_cpu_ms": user and system time of the process and its children, which on a shared machine
// says what the wall times do not).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "app/AppTestUtil.h"
#include "startup/fmxRVStartup.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kDocx = RV_E2E_LONG_DIR "/libreoffice/long.docx";

// The conversion in this process: what the program does for a user who opens the file and
// exports it (the window's dialogs answered by a script: the PDF's name).
int ConvertInChild(int argc, char** argv) {
    if (argc < 4) return 2;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    rv_engine_init();
    bool ok = false;
    {
        apptest::TWindowFixture w;
        TForm1& form = w.Make({apptest::U16(argv[2])});
        form.resize(1000, 750);
        form.show();
        form.TimerParamTimer();  // the command line's file, at once instead of after the timer
        QApplication::processEvents();
        w.Dialogs->PDFAnswers.push_back(apptest::U16(argv[3]));
        form.MenuItem18Click();
        ok = w.Dialogs->Errors.empty() && w.Dialogs->Messages.empty() && !form.FileName().empty() &&
             QFileInfo(QString::fromUtf8(argv[3])).size() > 0;
        form.Editor().SetModified(false);
    }
    rv_engine_fini();
    return ok ? 0 : 1;
}

std::string SelfPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// User and system time of every child process ended and waited for so far, in seconds.
double ChildrenCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs Command through the shell; its wall time in seconds, negative when it failed (and into
// Cpu, when given, the processor time of the shell and what it ran).
double TimedRun(const std::string& Command, double* Cpu = nullptr) {
    const double c0 = ChildrenCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    const int rc = std::system((Command + " >/dev/null 2>&1").c_str());
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (Cpu) *Cpu = ChildrenCpuSeconds() - c0;
    return rc == 0 ? s : -1;
}

bool HaveSoffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    const std::size_t n = V.size();
    return n % 2 ? V[n / 2] : (V[n / 2 - 1] + V[n / 2]) / 2;
}

void BM_DocxToPdfBesideLibreOffice(benchmark::State& State) {
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString();
    const std::string ours = "'" + SelfPath() + "' --rv-child=convert '" + kDocx + "' '" + out + "/ours.pdf'";
    const bool peer = HaveSoffice();
    // LibreOffice's own profile, so that no other running copy takes the job over.
    const std::string soffice = "soffice -env:UserInstallation=file://" + out + "/profile --headless --convert-to pdf --outdir '" +
                                out + "/peer' '" + kDocx + "'";
    if (peer && TimedRun(soffice) < 0) {
        State.SkipWithError("soffice failed");
        return;
    }
    std::vector<double> ourTimes, peerTimes, ourCpu, peerCpu;
    for (auto _ : State) {
        double o = 0, q = 0, oc = 0, qc = 0;
        if (!peer || ourTimes.size() % 2 == 0) {
            o = TimedRun(ours, &oc);
            if (peer) q = TimedRun(soffice, &qc);
        } else {
            q = TimedRun(soffice, &qc);
            o = TimedRun(ours, &oc);
        }
        if (o < 0 || q < 0) {
            State.SkipWithError(o < 0 ? "our conversion failed" : "soffice failed");
            return;
        }
        ourTimes.push_back(o);
        ourCpu.push_back(oc);
        if (peer) {
            peerTimes.push_back(q);
            peerCpu.push_back(qc);
        }
        State.SetIterationTime(o);
    }
    const double om = Median(ourTimes), qm = Median(peerTimes);
    State.counters["ms"] = om * 1000;
    State.counters["cpu_ms"] = Median(ourCpu) * 1000;
    if (peer) {
        State.counters["peer_ms"] = qm * 1000;
        State.counters["peer_cpu_ms"] = Median(peerCpu) * 1000;
        State.counters["times_faster"] = om > 0 ? qm / om : 0;
    } else {
        State.SetLabel("soffice is not installed: no peer");
    }
    State.counters["pdf_MB"] = double(QFileInfo(QString::fromStdString(out + "/ours.pdf")).size()) / 1e6;
}
BENCHMARK(BM_DocxToPdfBesideLibreOffice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--rv-child=convert") == 0) return ConvertInChild(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
