// Throughput of the foundation routines that every large document goes through: writing into
// the memory stream, code-page and UTF-8 conversion (the run-time's decoders beside Qt's),
// line-break search over long paragraphs, and splitting long CSS-like value lists.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"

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

// The run-time's UTF-8 decoders over the texts readers hand them: a megabyte in pieces of 20
// bytes (the words and runs of an XML part) and in one piece, all ASCII or with a two-byte
// character every 60 bytes; beside them Qt's decoder of the same pieces in the same run.
std::vector<std::string> UTF8Pieces(int64_t PieceBytes, bool Mixed) {
    std::string all;
    for (size_t i = 0; all.size() < (size_t(1) << 20); ++i) {
        if (Mixed && i % 59 == 58) all += "\xC3\xA9";
        else all += char('a' + i % 26);
    }
    std::vector<std::string> pieces;
    // Cut between characters, never inside one.
    for (size_t at = 0; at < all.size();) {
        size_t end = std::min(all.size(), at + size_t(PieceBytes));
        while (end < all.size() && (static_cast<unsigned char>(all[end]) & 0xC0) == 0x80) ++end;
        pieces.push_back(all.substr(at, end - at));
        at = end;
    }
    return pieces;
}

template <bool Lenient>
void BM_UTF8Decode(benchmark::State& state) {
    const std::vector<std::string> pieces = UTF8Pieces(state.range(0), state.range(1) != 0);
    size_t bytes = 0;
    for (const std::string& p : pieces) bytes += p.size();
    String out;
    for (auto _ : state)
        for (const std::string& p : pieces) {
            if constexpr (Lenient) {
                benchmark::DoNotOptimize(rtl::UTF8DecodeLenient(p));
            } else {
                benchmark::DoNotOptimize(rtl::TryUTF8Decode(p, out));
                benchmark::DoNotOptimize(out.data());
            }
        }
    state.SetBytesProcessed(state.iterations() * Int64(bytes));
}
BENCHMARK_TEMPLATE(BM_UTF8Decode, true)->ArgNames({"piece", "mixed"})->ArgsProduct({{20, 1 << 20}, {0, 1}});
BENCHMARK_TEMPLATE(BM_UTF8Decode, false)->ArgNames({"piece", "mixed"})->ArgsProduct({{20, 1 << 20}, {0, 1}});

// Baseline: Qt's UTF-8 decoder over the same pieces.
void BM_UTF8DecodeQt(benchmark::State& state) {
    const std::vector<std::string> pieces = UTF8Pieces(state.range(0), state.range(1) != 0);
    size_t bytes = 0;
    for (const std::string& p : pieces) bytes += p.size();
    for (auto _ : state)
        for (const std::string& p : pieces)
            benchmark::DoNotOptimize(QString::fromUtf8(p.data(), qsizetype(p.size())));
    state.SetBytesProcessed(state.iterations() * Int64(bytes));
}
BENCHMARK(BM_UTF8DecodeQt)->ArgNames({"piece", "mixed"})->ArgsProduct({{20, 1 << 20}, {0, 1}});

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
