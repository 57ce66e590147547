// The style sheet over large collections: 10,000 text styles and 10,000 paragraph styles to
// component-stream bytes and back, and FindTextStyle over them. Every figure is per style; the
// baseline copies the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "style/fmxRVStyle.h"

namespace {

// Fills style collections by a fixed rule from the index, so separate fills give equal content,
// then times streaming, reading and searching them. The write, read and copy runs share one byte
// layout, text styles before paragraph styles, and count 2 x 10,000 items per pass, so their rates
// compare directly. The search runs take probes filled by the same rule and check the sheet's
// count to tell matching from appending. Each benchmark calls Init before it creates a TRVStyle.
constexpr int kStyles = 10000;

void Init() {
    // The static makes the call run once, however many benchmarks ask for it.
    static const bool done = (fmxRVStyleInitialization(), true);
    (void)done;
}

// Distinct styles: sizes, colours, fonts and flags vary with the index.
void FillText(TFontInfos* C, int N) {
    C->Clear();
    for (int i = 0; i < N; ++i) {
        TFontInfo* f = C->Add();
        f->SetSizeDouble(16 + static_cast<float>(i % 40));
        // The product wraps at 32 bits and the mask keeps the low 24. The multiplier is odd, so no
        // two indexes below 2^24 share a colour; index 1 gives 0xFF3779B1.
        f->SetColor(0xFF000000u | static_cast<TRVColor>(i * 2654435761u & 0xFFFFFF));
        f->SetFontName(i % 3 == 0 ? u"Arial" : i % 3 == 1 ? u"Times New Roman" : u"Courier New");
        if (i % 5 == 0) f->SetStyle({fmx::fsBold});
        if (i % 7 == 0) f->SetBackColor(0x80FFFF00);
        f->SetStyleName(u"Style " + rtl::IntToStr(i));
    }
}

void FillPara(TParaInfos* C, int N) {
    C->Clear();
    for (int i = 0; i < N; ++i) {
        TParaInfo* p = C->Add();
        // Indent and space split the index, so no two of the 10,000 styles share both: 1234 gives
        // 34 and 12.
        p->SetLeftIndent(i % 100);
        p->SetSpaceBefore(i / 100);
        p->SetAlignment(static_cast<TRVAlignment>(i % 4));
        // Every tenth style also streams a border and a tab; style 10 has its tab at 51.
        if (i % 10 == 0) {
            p->Border()->SetStyle(rvbSingle);
            p->Tabs()->Add()->SetPosition(48 + i % 7);
        }
    }
}

std::string Bytes(TRVStyle& St) {
    rtl::TBytesStream s;
    TRVWriter w(&s, 4096);
    w.WriteCollection(St.TextStyles());
    w.WriteCollection(St.ParaStyles());
    return s.Bytes();
}

void BM_WriteStyles(benchmark::State& state) {
    Init();
    TRVStyle st;
    FillText(st.TextStyles(), kStyles);
    FillPara(st.ParaStyles(), kStyles);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string b = Bytes(st);
        size = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kStyles);
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteStyles)->Unit(benchmark::kMillisecond);

void BM_ReadStyles(benchmark::State& state) {
    Init();
    TRVStyle src;
    FillText(src.TextStyles(), kStyles);
    FillPara(src.ParaStyles(), kStyles);
    std::string bytes = Bytes(src);
    TRVStyle dst;
    for (auto _ : state) {
        rtl::TBytesStream s(bytes);
        rtl::TReader r(&s, 4096);
        // The collection mark is consumed before each read, in the order Bytes wrote the
        // collections.
        r.CheckValue(rtl::vaCollection);
        r.ReadCollection(dst.TextStyles());
        r.CheckValue(rtl::vaCollection);
        r.ReadCollection(dst.ParaStyles());
    }
    // The target is reused by every pass, so the counts hold only if a read replaces the earlier
    // styles instead of adding to them.
    if (dst.TextStyles()->Count() != kStyles || dst.ParaStyles()->Count() != kStyles) state.SkipWithError("count");
    state.SetItemsProcessed(state.iterations() * 2 * kStyles);
}
BENCHMARK(BM_ReadStyles)->Unit(benchmark::kMillisecond);

// Baseline: copying as many bytes as the two collections take.
void BM_BaselineCopyBytes(benchmark::State& state) {
    Init();
    TRVStyle src;
    FillText(src.TextStyles(), kStyles);
    FillPara(src.ParaStyles(), kStyles);
    std::string bytes = Bytes(src);
    std::string copy(bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the copied bytes count as used, so the copy can't be optimized away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kStyles);
}
BENCHMARK(BM_BaselineCopyBytes)->Unit(benchmark::kMillisecond);

// A reader's work per run of text: find the style of each run in a sheet that already holds it.
void BM_FindTextStyleExisting(benchmark::State& state) {
    Init();
    const int n = static_cast<int>(state.range(0));
    TRVStyle st;
    FillText(st.TextStyles(), n);
    TFontInfos probes;
    FillText(&probes, n);
    for (auto _ : state)
        for (int i = n - 1; i >= 0; --i) benchmark::DoNotOptimize(st.FindTextStyle(probes.Items(i)));
    // A probe that found no equal style would have been appended, and the run would have timed the
    // wrong case.
    if (st.TextStyles()->Count() != n) state.SkipWithError("appended");
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_FindTextStyleExisting)->Arg(1000)->Arg(kStyles)->Unit(benchmark::kMillisecond)->Complexity();

// The same searches when every style is new: each search appends one style.
void BM_FindTextStyleAppending(benchmark::State& state) {
    Init();
    const int n = static_cast<int>(state.range(0));
    TFontInfos probes;
    FillText(&probes, n);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a new sheet, since a second pass over the same one would find every
        // style.
        auto st = std::make_unique<TRVStyle>();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(st->FindTextStyle(probes.Items(i)));
        state.PauseTiming();
        if (st->TextStyles()->Count() < n) state.SkipWithError("not appended");
        // Destroyed while the clock is stopped; at the end of the scope it would be timed.
        st.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_FindTextStyleAppending)->Arg(1000)->Arg(kStyles)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
