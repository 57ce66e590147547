// Throughput of the foundation routines that every large document goes through: writing into
// the memory stream, code-page and UTF-8 conversion, line-break search over long paragraphs,
// and splitting long CSS-like value lists.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

// A paragraph of words with some punctuation, about n UTF-16 units long.
String MakeText(size_t n) {
    static const char16_t* words[] = {u"lorem", u"ipsum,", u"dolor", u"sit", u"amet;", u"(consectetur)",
                                      u"adipiscing", u"élit", u"sed", u"do-eiusmod", u"tempor."};
    String s;
    size_t i = 0;
    while (s.size() < n) {
        s += words[i++ % 11];
        s += u' ';
    }
    return s;
}

void BM_MemoryStreamSmallWrites(benchmark::State& state) {
    const std::string chunk(64, 'x');
    for (auto _ : state) {
        TRVMemoryStream m;
        for (int64_t i = 0; i < state.range(0); ++i) m.WriteBuffer(chunk.data(), Int64(chunk.size()));
        benchmark::DoNotOptimize(m.Memory());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 64);
}
BENCHMARK(BM_MemoryStreamSmallWrites)->Arg(1 << 14)->Arg(1 << 18);

void BM_AnsiToUnicode1252(benchmark::State& state) {
    std::string bytes;
    for (int64_t i = 0; i < state.range(0); ++i) bytes.push_back(char(32 + i % 200));
    for (auto _ : state) benchmark::DoNotOptimize(RVAnsiToUnicode(1252, bytes));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnsiToUnicode1252)->Arg(1 << 20);

void BM_UTF8RoundTrip(benchmark::State& state) {
    String text = MakeText(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(RVUTF8ToUnicode(RVUnicodeToUTF8(text)));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_UTF8RoundTrip)->Arg(1 << 20);

// Breaking one long paragraph into lines of about 80 units, as line formatting does.
void BM_BreakLinesBackward(benchmark::State& state) {
    String text = MakeText(size_t(state.range(0)));
    for (auto _ : state) {
        Integer start = 0, lines = 0;
        const Integer len = Integer(text.size());
        while (start + 80 < len) {
            PRVUnicodeChar p = RVFindBreakPosBackward(text.data() + start, 80, false, true);
            start = p ? Integer(p - text.data()) + 1 : start + 80;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BreakLinesBackward)->Arg(1 << 16)->Arg(1 << 20);

void BM_ExtractFrom(benchmark::State& state) {
    String value;
    for (int64_t i = 0; i < state.range(0); ++i) value += u"'Font " + rtl::IntToStr(i) + u"', ";
    rtl::TSysCharSet seps{','}, ws{' '}, brackets{'('};
    for (auto _ : state) {
        TRVStringList list;
        benchmark::DoNotOptimize(list.ExtractFrom(seps, ws, value, brackets));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExtractFrom)->Arg(1 << 12)->Arg(1 << 16);

}  // namespace
