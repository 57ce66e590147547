// Replay driver for fuzz targets built without libFuzzer: one program holds every target.
// Usage: fuzz_replay TARGET DIR... : runs the LLVMFuzzerTestOneInput of fuzz/fuzz_TARGET.cpp
// on every file of the folders (missing folders are skipped), then on RV_FUZZ_RUNS (default
// 1000) deterministic mutations of them: byte flips, truncations, insertions and splices. A
// crash or sanitizer report fails the test, and so does a programming error caught by a guard
// or a layout that breaks the invariants of layout/fmxRVLayoutCheck.h.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "FuzzReplay.h"
#include "layout/fmxRVLayoutCheck.h"
#include "rtl/Failures.h"

namespace {
const RVFuzzTarget* target = nullptr;

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void run(const std::vector<uint8_t>& d) { target->Run(d.data(), d.size()); }
}  // namespace

int main(int argc, char** argv) {
    for (size_t i = 0; argc > 1 && i < RVFuzzTargetCount; ++i)
        if (std::strcmp(argv[1], RVFuzzTargets[i].Name) == 0) target = &RVFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "usage: %s TARGET DIR...; TARGET is one of:", argv[0]);
        for (size_t i = 0; i < RVFuzzTargetCount; ++i) std::fprintf(stderr, " %s", RVFuzzTargets[i].Name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The target's own arguments follow its name.
    argv[1] = argv[0];
    --argc;
    ++argv;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A programming error caught by a reader's guard is a crash here, not a rejected input.
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    // The application lives on this stack and ends with main, so that the font library frees
    // what it holds; a target's own set-up then finds it and has nothing left to start.
    QGuiApplication app(argc, argv);
    // Every formatting pass is checked; a violation is reported and aborts, as in the
    // coverage-guided builds (FuzzQt.h).
    RVSetLayoutCheck(true);
    if (target->Initialize) target->Initialize(&argc, &argv);
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) continue;
        for (auto& e : std::filesystem::recursive_directory_iterator(argv[i], ec))
            if (e.is_regular_file()) corpus.push_back(readFile(e.path()));
    }
    corpus.push_back({});
    for (auto& c : corpus) run(c);
    const char* env = getenv("RV_FUZZ_RUNS");
    // A thousand mutations: the replay is CI's check that every seed and crasher still passes and
    // that the readers survive a first round of damage; finding new faults is the coverage-guided
    // fuzzers' work (scripts/fuzz). The mutations of a smaller count are the first of a larger.
    long runs = env ? atol(env) : 1000;
    std::mt19937 rng(12345);
    for (long r = 0; r < runs; ++r) {
        std::vector<uint8_t> d = corpus[rng() % corpus.size()];
        int edits = 1 + rng() % 4;
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 5) {
            case 0: if (!d.empty()) d[rng() % d.size()] ^= uint8_t(1u << (rng() % 8)); break;
            case 1: if (!d.empty()) d.resize(rng() % d.size()); break;
            case 2: d.insert(d.begin() + (d.empty() ? 0 : rng() % d.size()), uint8_t(rng())); break;
            case 3: if (!d.empty()) d[rng() % d.size()] = uint8_t(rng() % 2 ? 0xFF : 0x00); break;
            case 4: {
                const auto& o = corpus[rng() % corpus.size()];
                if (!o.empty() && !d.empty()) {
                    size_t at = rng() % d.size(), from = rng() % o.size();
                    d.resize(at);
                    d.insert(d.end(), o.begin() + from, o.end());
                }
                break;
            }
            }
        }
        run(d);
    }
    std::printf("%ld passed, 0 failed\n", long(corpus.size()) + runs);
    return 0;
}
