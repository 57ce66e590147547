// The font metrics cache with real fonts on an image canvas, 50 text styles of different sizes
// and faces asked for round-robin, as formatting switches styles from item to item:
// - warm: every entry measured already, so a request only selects the style's font; beside the
//   same ApplyStyle calls alone (the baseline: the cache should cost little more);
// - cold: a new cache each time, so every style is measured once (what the cache saves).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRVFontCache.h"

namespace {

constexpr Integer StyleCount = 50;

struct TSetup {
    TRVStyle Sheet;
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    std::unique_ptr<TRVFMXCanvas> RV;
    TRVScreenAndDevice SaD;  // 96 dpi screen and device: the owner document is not needed
    TSetup() {
        static const char16_t* faces[] = {u"DejaVu Sans", u"DejaVu Serif", u"DejaVu Sans Mono"};
        Sheet.TextStyles()->Clear();
        for (Integer i = 0; i < StyleCount; ++i) {
            TFontInfo* f = Sheet.TextStyles()->Add();
            f->SetFontName(faces[i % 3]);
            f->SetSize(float(8 + i % 17));
            if (i % 7 == 3) f->SetSubSuperScriptType(rvsssSuperScript);
        }
        RV = Sheet.GraphicInterface()->InitDrawing(&Canvas, true);
    }
    ~TSetup() { Sheet.GraphicInterface()->DoneDrawing(RV, true); }
    std::unique_ptr<TRVFontInfoCacheLowResource> MakeCache() {
        auto cache = std::make_unique<TRVFontInfoCacheLowResource>(nullptr, &Sheet, RV.get(), false, false);
        cache->PSaD = &SaD;
        return cache;
    }
};

TSetup& Setup() {
    static TSetup setup;
    return setup;
}

// One pass over every style, each request after another style.
float RequestAll(TRVFontInfoCache& Cache) {
    float sum = 0;
    for (Integer i = 0; i < StyleCount; ++i) {
        Cache.LastTextStyle = i == 0 ? StyleCount - 1 : i - 1;
        sum += Cache.Items(i)->EmptyLineHeight;
    }
    return sum;
}

void BM_Baseline_ApplyStyleRoundRobin(benchmark::State& state) {
    TSetup& s = Setup();
    for (auto _ : state)
        for (Integer i = 0; i < StyleCount; ++i)
            s.Sheet.ApplyStyle(s.RV.get(), i, rvbdUnspecified, false, false, nullptr, false, false, false, &s.SaD, 96);
    state.SetItemsProcessed(state.iterations() * StyleCount);
}
BENCHMARK(BM_Baseline_ApplyStyleRoundRobin);

void BM_FontCacheWarmRoundRobin(benchmark::State& state) {
    TSetup& s = Setup();
    auto cache = s.MakeCache();
    RequestAll(*cache);
    for (auto _ : state) benchmark::DoNotOptimize(RequestAll(*cache));
    state.SetItemsProcessed(state.iterations() * StyleCount);
}
BENCHMARK(BM_FontCacheWarmRoundRobin);

void BM_FontCacheColdRoundRobin(benchmark::State& state) {
    TSetup& s = Setup();
    for (auto _ : state) {
        auto cache = s.MakeCache();
        benchmark::DoNotOptimize(RequestAll(*cache));
    }
    state.SetItemsProcessed(state.iterations() * StyleCount);
}
BENCHMARK(BM_FontCacheColdRoundRobin)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
