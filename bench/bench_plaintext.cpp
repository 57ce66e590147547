// Plain-text import and export of a 10 MB text (lines of about 60 characters) into and out of a
// document, in UTF-16 and in 8-bit code pages (windows-1251 and the multi-byte 936), each beside
// the code-page conversion of the same bytes alone: the difference is the cost of building or
// walking the items.
#include <benchmark/benchmark.h>

#include <string>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVStrFuncs.h"

namespace {

class TBenchRootData : public TCustomRVData {
public:
    explicit TBenchRootData(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TBenchRootData() override { Clear(); }
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &FProps; }
    TRVDataRootEvents* GetRootEvents() override { return &FEvents; }
    TRVStyle* GetRVStyle() override { return FStyle; }

private:
    TRVStyle* FStyle;
    TRVFlags FFlags{rvflRoot};
    TRVDataRootProperties FProps;
    TRVDataRootEvents FEvents;
};

constexpr size_t TextBytes = 10u << 20;

// About TextBytes bytes of text in the code page (UTF-16 counts two bytes a unit), in lines.
String MakeText(TRVCodePage CodePage) {
    const String line = CodePage == 936 ? String(u"\u4E2D\u6587\u6587\u672C\u7684\u4F8B\u5B50\uFF0C\u4E00\u884C\u53C8\u4E00\u884C\u3002"
                                                 u"\u4E2D\u6587\u6587\u672C\u7684\u4F8B\u5B50\uFF0C\u4E00\u884C\u53C8\u4E00\u884C\u3002\r\n")
                                        : String(u"\u0421\u044A\u0435\u0448\u044C \u0436\u0435 \u0435\u0449\u0451 \u044D\u0442\u0438\u0445 "
                                                 u"\u043C\u044F\u0433\u043A\u0438\u0445 \u0444\u0440\u0430\u043D\u0446\u0443\u0437\u0441\u043A\u0438\u0445 "
                                                 u"\u0431\u0443\u043B\u043E\u043A, \u0434\u0430 \u0432\u044B\u043F\u0435\u0439 \u0447\u0430\u044E.\r\n");
    const size_t unitBytes = CodePage == 1200 ? 2 : (CodePage == 936 ? 2 : 1);
    String text;
    text.reserve(TextBytes / unitBytes + line.size());
    while (text.size() * unitBytes < TextBytes) text += line;
    return text;
}


std::string Encode(const String& Text, TRVCodePage CodePage) {
    if (CodePage == 1200) return RVUnicodeToRawBytes(Text);
    return RVUnicodeToAnsi(CodePage, Text);
}

// Import: the file's bytes into a document (cleared outside the timing).
void BM_Import(benchmark::State& state) {
    const TRVCodePage cp = static_cast<TRVCodePage>(state.range(0));
    const std::string bytes = Encode(MakeText(cp), cp);
    TRVStyle style;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TBenchRootData>(&style);
        rtl::TBytesStream in(bytes);
        state.ResumeTiming();
        if (cp == 1200) doc->LoadTextFromStreamW(&in, 0, 0, false);
        else doc->LoadTextFromStream(&in, 0, 0, false, cp);
        benchmark::DoNotOptimize(doc->ItemCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Baseline of the import: the conversion of the same bytes alone.
void BM_ImportConversionOnly(benchmark::State& state) {
    const TRVCodePage cp = static_cast<TRVCodePage>(state.range(0));
    const std::string bytes = Encode(MakeText(cp), cp);
    for (auto _ : state) {
        String text = cp == 1200 ? RVRawBytesToUnicode(bytes) : RVAnsiToUnicode(cp, bytes);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

// Export: the document back to bytes (UTF-16 directly, a code page through the second pass).
void BM_Export(benchmark::State& state) {
    const TRVCodePage cp = static_cast<TRVCodePage>(state.range(0));
    TRVStyle style;
    TBenchRootData doc(&style);
    doc.AddTextNLW(MakeText(cp), 0, 0, 0, false);
    size_t size = 0;
    for (auto _ : state) {
        TRVMemoryStream out;
        if (cp == 1200) doc.SaveTextToStreamW(u"", &out, 80, false, false, false, true, true);
        else doc.SaveTextToStreamA(u"", &out, 80, false, false, cp, true);
        size = static_cast<size_t>(out.Size());
        benchmark::DoNotOptimize(out.Memory());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// Baseline of the export: the conversion of the same text alone.
void BM_ExportConversionOnly(benchmark::State& state) {
    const TRVCodePage cp = static_cast<TRVCodePage>(state.range(0));
    const String text = MakeText(cp);
    size_t size = 0;
    for (auto _ : state) {
        std::string bytes = Encode(text, cp);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace

BENCHMARK(BM_Import)->Arg(1200)->Arg(1251)->Arg(936)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportConversionOnly)->Arg(1200)->Arg(1251)->Arg(936)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(1200)->Arg(1251)->Arg(936)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportConversionOnly)->Arg(1200)->Arg(1251)->Arg(936)->Unit(benchmark::kMillisecond);
