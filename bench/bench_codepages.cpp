// Code-page conversion throughput for each kind of page, on 10-byte words (the cost of one
// conversion call) and on 1 MB buffers (the cost per byte), beside a memcpy of the same bytes.
// Kinds: single-byte pages (tables), a composing page on text without accents (tables) and with
// accents (converter), multi-byte and stateful pages and UTF-8 (cached converters). The last
// figure is the former way, an iconv converter opened for each word, for comparison.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstring>
#include <string>

#include "os/CodePages.h"

namespace {

struct Sample {
    const char* name;
    Cardinal cp;
    const char16_t* text;  // repeated to make the word and the buffer
};

const Sample samples[] = {
    {"1252", 1252, u"Précis élan café naïve "},
    {"28592", 28592, u"Zażółć gęślą jaźń "},
    {"20866", 20866, u"Съешь же ещё этих мягких "},
    {"1258-plain", 1258, u"Đơn ưa Ơn à é ê ô â đ "},
    {"1258-accents", 1258, u"Tiếng Việt có dấu "},
    {"932", 932, u"日本語のテキストです。"},
    {"50220", 50220, u"日本語のテキストです。"},
    {"54936", 54936, u"中文文本的例子。"},
    {"65001", 65001, u"Précis 日本語 Съешь "},
};

// Text of the sample whose encoding is at least `bytes` bytes long (a 10-byte word: whole
// characters up to 10 bytes or just past; a buffer: the sample repeated), and its bytes.
void make(const Sample& s, size_t bytes, String& text, std::string& encoded) {
    const String unit = s.text;
    text.clear();
    if (bytes <= 64) {
        for (size_t i = 0; encoded.size() < bytes; ++i) {
            text += unit[i % unit.size()];
            os::WideToMultiByte(s.cp, text, encoded);
        }
        return;
    }
    os::WideToMultiByte(s.cp, unit, encoded);
    const size_t repeats = (bytes + encoded.size() - 1) / encoded.size();
    for (size_t i = 0; i < repeats; ++i) text += unit;
    os::WideToMultiByte(s.cp, text, encoded);
}

size_t sizeOf(int64_t arg) { return arg == 0 ? 10 : size_t(1) << 20; }

void BM_Decode(benchmark::State& state, const Sample* s) {
    String text;
    std::string bytes;
    make(*s, sizeOf(state.range(0)), text, bytes);
    String out;
    for (auto _ : state) {
        os::MultiByteToWide(s->cp, bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != text) state.SkipWithError("decoding does not give the text back");
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

void BM_Encode(benchmark::State& state, const Sample* s) {
    String text;
    std::string bytes;
    make(*s, sizeOf(state.range(0)), text, bytes);
    std::string out;
    for (auto _ : state) {
        os::WideToMultiByte(s->cp, text, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}

// Baseline: copying the same number of bytes into a new string.
void BM_Memcpy(benchmark::State& state) {
    const std::string bytes(sizeOf(state.range(0)), 'x');
    for (auto _ : state) {
        std::string copy(bytes.size(), '\0');
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Memcpy)->ArgName("MB")->Arg(0)->Arg(1);

// The former way: an iconv converter opened and closed for each 10-byte word.
void BM_IconvOpenPerWord(benchmark::State& state) {
    const std::string bytes = "caf\xE9 na\xEFve";
    char16_t out[32];
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-16LE", "CP1252");
        char* in = const_cast<char*>(bytes.data());
        char* o = reinterpret_cast<char*>(out);
        size_t inLeft = bytes.size(), outLeft = sizeof out;
        iconv(cd, &in, &inLeft, &o, &outLeft);
        iconv_close(cd);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_IconvOpenPerWord);

const int registered = [] {
    for (const Sample& s : samples) {
        benchmark::RegisterBenchmark((std::string("BM_Decode/") + s.name).c_str(), BM_Decode, &s)
            ->ArgName("MB")->Arg(0)->Arg(1);
        benchmark::RegisterBenchmark((std::string("BM_Encode/") + s.name).c_str(), BM_Encode, &s)
            ->ArgName("MB")->Arg(0)->Arg(1);
    }
    return 0;
}();

}  // namespace
