// Hit-testing in a formatted document of 100,000 lines (200,000 draw items, two text items per
// line): the draw item under a point (FindDrawItemAtPoint), the caret position for a click
// (FindDrawItemForSel: the line search plus measuring one draw item with the fixed-advance
// interface of the tests) and the first visible draw item (GetDrawItemNo). Baseline: a plain
// scan of the draw items for the one whose box holds the point, which is what the binary
// searches replace; its cost grows with the document, theirs with its logarithm.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "support/RVTestFormattedData.h"
#include "support/RVTestGraphicInterface.h"

namespace {

constexpr int kLines = 100000;

std::unique_ptr<TRVGraphicInterface> MakeFixedGI() { return std::make_unique<TRVTestGraphicInterface>(); }

struct TDocument {
    std::unique_ptr<rvtest::TRVTestFormattedData> Doc;
    fmx::TBitmap Screen{10, 10};
    std::vector<std::pair<TRVCoord, TRVCoord>> Points;
    TDocument() {
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeFixedGI);
        Doc = std::make_unique<rvtest::TRVTestFormattedData>();
        Doc->GetRVStyle()->GraphicInterface();
        RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
        std::string layout;
        for (int i = 0; i < kLines; ++i) {
            Doc->AddText(u"abcdefghij", 0, rvtest::TRVTestStart::Para);
            Doc->AddText(u"klmnopqrst", 0, rvtest::TRVTestStart::Same);
            layout += (i ? " | " : "") + std::to_string(2 * i) + " " + std::to_string(2 * i + 1);
        }
        Doc->Layout(layout);
        Doc->Canvas = Screen.Canvas();
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> ux(0, 199), uy(0, kLines * 10 - 1);
        for (int i = 0; i < 1024; ++i) Points.emplace_back(ux(rng), uy(rng));
    }
};

TDocument& Document() {
    static TDocument d;
    return d;
}

void BM_FindDrawItemAtPoint(benchmark::State& state) {
    TDocument& d = Document();
    size_t k = 0;
    for (auto _ : state) {
        const auto& p = d.Points[k++ & 1023];
        benchmark::DoNotOptimize(d.Doc->FindDrawItemAtPoint(p.first, p.second));
    }
}
BENCHMARK(BM_FindDrawItemAtPoint);

void BM_FindDrawItemForSel(benchmark::State& state) {
    TDocument& d = Document();
    size_t k = 0;
    Integer no = 0, offs = 0;
    for (auto _ : state) {
        const auto& p = d.Points[k++ & 1023];
        d.Doc->FindDrawItemForSel(p.first, p.second, no, offs, false, false, true, false);
        benchmark::DoNotOptimize(offs);
    }
}
BENCHMARK(BM_FindDrawItemForSel);

void BM_GetFirstVisible(benchmark::State& state) {
    TDocument& d = Document();
    size_t k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(d.Doc->GetFirstVisible(d.Points[k++ & 1023].second));
}
BENCHMARK(BM_GetFirstVisible);

// Baseline: scanning the draw items in order for the box that holds the point.
void BM_Baseline_ScanForBox(benchmark::State& state) {
    TDocument& d = Document();
    TRVDrawLines* items = d.Doc->DrawItems.get();
    const Integer count = items->Count();
    size_t k = 0;
    for (auto _ : state) {
        const auto& p = d.Points[k++ & 1023];
        Integer found = -1;
        for (Integer i = 0; i < count && found < 0; ++i) {
            const TRVDrawLineInfo* di = items->Get(i);
            if (p.first >= di->Left && p.first < di->Left + di->Width && p.second >= di->Top &&
                p.second < di->Top + di->Height)
                found = i;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Baseline_ScanForBox)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
