// Replay driver for fuzz targets built without libFuzzer.
// Usage: fuzz_x DIR... : runs LLVMFuzzerTestOneInput on every file of the folders (missing
// folders are skipped), then on RV_FUZZ_RUNS (default 3000) deterministic mutations of them:
// byte flips, truncations, insertions and splices. A crash or sanitizer report fails the test, and
// so does a programming error caught by a guard or a layout that breaks the invariants of
// layout/fmxRVLayoutCheck.h.
#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "layout/fmxRVLayoutCheck.h"
#include "rtl/Failures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that need set-up (the Qt application), as libFuzzer expects it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
std::vector<uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void run(const std::vector<uint8_t>& d) { LLVMFuzzerTestOneInput(d.data(), d.size()); }
}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A programming error caught by a reader's guard is a crash here, not a rejected input.
    rtl::SetUnexpectedErrorMode(rtl::uemAbort);
    // The application lives on this stack and ends with main, so that the font library frees
    // what it holds; a target's own set-up then finds it and has nothing left to start.
    QGuiApplication app(argc, argv);
    // Every formatting pass is checked; a violation is reported and aborts, as in the
    // coverage-guided builds (FuzzQt.h).
    RVSetLayoutCheck(true);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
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
    long runs = env ? atol(env) : 3000;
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
