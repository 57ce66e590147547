// Text measuring through the drawing interface with real fonts, each figure beside its Qt
// baseline in the same program:
// - the width of a 10-character word found in the shaped-text cache, beside reading the
//   word's advances from a QRawFont; of a word never seen, beside one bare QTextLayout;
// - GetGlyphDX and GetCaretPositions at 10 to 10,000 units (time per unit should stay flat),
//   warm (the run is in the cache) and cold (shaped afresh), beside one bare QTextLayout;
// - fitting and breaking a paragraph of 1,000 to 16,000 characters into lines of 400 px by
//   repeated MaxFit on the rest of the paragraph, from empty caches, beside shaping the
//   paragraph once with a bare QTextLayout;
// - per-character geometry of runs of 1,000 to 16,000 units with no space to cut after.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "fmx/Canvas.h"
#include "fmx/FontQt.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVGrInFM.h"

namespace {

const String FontFamily = u"DejaVu Sans";
constexpr float FontSize = 13;

// A paragraph of words with some punctuation, about N UTF-16 units long.
String MakeText(size_t N) {
    static const char16_t* words[] = {u"lorem", u"ipsum,", u"dolor", u"sit", u"amet;", u"(consectetur)",
                                      u"adipiscing", u"élit", u"sed", u"do-eiusmod", u"tempor."};
    String s;
    size_t i = 0;
    while (s.size() < N) {
        s += words[i++ % 11];
        s += u' ';
    }
    s.resize(N);
    return s;
}

// A measuring pass on a 1 x 1 image, as layout measures.
struct TMeasuring {
    QImage Image{1, 1, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    TRVFMXGraphicInterface GI;
    std::unique_ptr<TRVFMXCanvas> RV;
    TMeasuring() {
        Canvas.Font() = fmx::TFont(FontFamily, FontSize);
        RV = GI.InitDrawing(&Canvas, true);
    }
    ~TMeasuring() { GI.DoneDrawing(RV, true); }
};

QTextOption BareOption() {
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    opt.setUseDesignMetrics(true);
    return opt;
}

// One bare QTextLayout of S laid out on one line (on as many as its line separators make):
// what shaping once costs.
qreal BareLayoutWidth(const QString& S, const QFont& F) {
    QTextLayout l(S, F);
    l.setTextOption(BareOption());
    l.beginLayout();
    qreal w = 0;
    for (QTextLine line = l.createLine(); line.isValid(); line = l.createLine()) {
        line.setLineWidth(65535);
        w = std::max(w, line.horizontalAdvance());
    }
    l.endLayout();
    return w;
}

QFont Font() { return fmx::ToQFont(fmx::TFont(FontFamily, FontSize)); }

// ---------------------------------------------------------------- one word

void BM_Qt_RawFontAdvancesOfWord(benchmark::State& state) {
    const QRawFont raw = QRawFont::fromFont(Font());
    const QString word = QStringLiteral("measuring!");
    quint32 glyphs[16];
    QPointF advances[16];
    for (auto _ : state) {
        int count = 16;
        raw.glyphIndexesForChars(word.constData(), int(word.size()), glyphs, &count);
        raw.advancesForGlyphIndexes(glyphs, advances, count);
        qreal w = 0;
        for (int i = 0; i < count; ++i) w += advances[i].x();
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_Qt_RawFontAdvancesOfWord);

void BM_TextWidthOfCachedWord(benchmark::State& state) {
    TMeasuring m;
    const String word = u"measuring!";
    for (auto _ : state) benchmark::DoNotOptimize(m.GI.TextWidth(m.RV.get(), word, false, false));
}
BENCHMARK(BM_TextWidthOfCachedWord);

void BM_Qt_BareLayoutOfWord(benchmark::State& state) {
    uint64_t i = 0;
    for (auto _ : state) {
        const QString word = QStringLiteral("mea%1g").arg(i++, 4, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(BareLayoutWidth(word, Font()));
    }
}
BENCHMARK(BM_Qt_BareLayoutOfWord);

void BM_TextWidthOfNewWord(benchmark::State& state) {
    TMeasuring m;
    uint64_t i = 0;
    for (auto _ : state) {
        const QString word = QStringLiteral("mea%1g").arg(i++, 4, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(m.GI.TextWidth(m.RV.get(), word.toStdU16String(), false, false));
    }
}
BENCHMARK(BM_TextWidthOfNewWord);

// ---------------------------------------------------------------- per-character geometry

void BM_Qt_BareLayout(benchmark::State& state) {
    const QString s = QString::fromStdU16String(MakeText(size_t(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(BareLayoutWidth(s, Font()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Qt_BareLayout)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GlyphDXWarm(benchmark::State& state) {
    TMeasuring m;
    const String s = MakeText(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            m.GI.GetGlyphDX(m.RV.get(), s.c_str(), Integer(s.size()), 0, 0, true, false, true, true, -1, -1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlyphDXWarm)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_GlyphDXCold(benchmark::State& state) {
    TMeasuring m;
    String s = MakeText(size_t(state.range(0)));
    uint16_t k = 0;
    for (auto _ : state) {
        s[0] = Char(u'A' + (k++ % 26));  // a text not in the cache...
        if (k % 26 == 0) fmx::ClearFontCaches();  // ...nor left from a previous round
        benchmark::DoNotOptimize(
            m.GI.GetGlyphDX(m.RV.get(), s.c_str(), Integer(s.size()), 0, 0, true, false, true, true, -1, -1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GlyphDXCold)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CaretPositionsWarm(benchmark::State& state) {
    TMeasuring m;
    const String s = MakeText(size_t(state.range(0)));
    std::vector<TRVCoord> cp(s.size() + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.GI.GetCaretPositions(m.RV.get(), s.c_str(), Integer(s.size()), 0, 0, true, false,
                                                        cp.data(), -1, -1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CaretPositionsWarm)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// ---------------------------------------------------------------- breaking a paragraph

void BM_Qt_ShapeParagraphOnce(benchmark::State& state) {
    const QString s = QString::fromStdU16String(MakeText(size_t(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(BareLayoutWidth(s, Font()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Qt_ShapeParagraphOnce)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// Lines of 400 px: fit the rest of the paragraph, break after the last space that fits.
void BM_BreakParagraphByFits(benchmark::State& state) {
    TMeasuring m;
    const String s = MakeText(size_t(state.range(0)));
    const Integer n = Integer(s.size());
    Integer lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fmx::ClearFontCaches();
        state.ResumeTiming();
        lines = 0;
        for (Integer start = 0; start < n; ++lines) {
            Integer fit = 0;
            fmx::TSizeF size;
            m.GI.MaxFit(m.RV.get(), s.c_str() + start, n - start, 400, true, false, fit, size);
            Integer end = start + std::max<Integer>(fit, 1);
            if (end < n) {
                Integer k = end;
                while (k > start && s[std::size_t(k - 1)] != u' ') --k;
                if (k > start) end = k;
            }
            start = end;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BreakParagraphByFits)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- runs with no space to cut after

// Runs of 1,000 to 16,000 units of text that has no space to cut after (Hebrew letters read
// right to left, Thai, a URL-like word) or that holds tabs, embeddings and isolates, or line
// separators (left-to-right text, and text of both directions with tabs read right to left),
// or a long run of Hebrew letters inside left-to-right text;
// per-character geometry from empty caches (time per unit should stay flat), beside one bare
// QTextLayout.
struct TLongRun {
    const char16_t* Pattern;
    bool Rtl;
};
const TLongRun LongRuns[] = {
    {u"\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05D0\u05D1\u05D2", true},
    {u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E40\u0E02\u0E35\u0E22\u0E19\u0E15\u0E34\u0E14\u0E01", false},
    {u"https://example.org/path/to/some_file-name.html?query=value&other=thing#frag/", false},
    {u"ab\tcd\tefficient\t", false},
    {u"word \u202Aleft\u202C \u2067\u05D0\u05D1\u2069 ", false},
    {u"Yes, AVATAR Type Wave office fly.\u2028", false},
    {u"abc\t\u05E9\u05DC\u05D5\u05DD\tdef 12\t", true},
    {u"\u05E9\u05DC\u05D5\u05DD\u05E2\u05D5\u05DC\u05DD\u05D0\u05D1\u05D2", false},
};
const char* const LongRunNames[] = {"hebrew", "thai", "url", "tabs", "embeddings", "lines", "rtl-tabs", "hebrew-in-ltr"};
constexpr int LongRunKinds = int(std::size(LongRunNames));

String MakeLongRun(int Kind, size_t N) {
    String s;
    // Hebrew letters without a space inside left-to-right text.
    if (Kind == 7) s = u"abc ";
    while (s.size() < N - (Kind == 7 ? 4 : 0)) s += LongRuns[Kind].Pattern;
    s.resize(N - (Kind == 7 ? 4 : 0));
    if (Kind == 7) s += u" def";
    return s;
}

void LongRunArgs(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < LongRunKinds; ++kind)
        for (int n : {1000, 4000, 16000}) b->Args({kind, n});
    b->ArgNames({"kind", "units"})->Unit(benchmark::kMicrosecond);
}

void BM_Qt_BareLayoutLongRun(benchmark::State& state) {
    const QString s = QString::fromStdU16String(MakeLongRun(int(state.range(0)), size_t(state.range(1))));
    for (auto _ : state) benchmark::DoNotOptimize(BareLayoutWidth(s, Font()));
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.SetLabel(LongRunNames[state.range(0)]);
}
BENCHMARK(BM_Qt_BareLayoutLongRun)->Apply(LongRunArgs);

void BM_GlyphDXLongRunCold(benchmark::State& state) {
    TMeasuring m;
    const String s = MakeLongRun(int(state.range(0)), size_t(state.range(1)));
    if (LongRuns[state.range(0)].Rtl) m.RV->SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    for (auto _ : state) {
        fmx::ClearFontCaches();
        benchmark::DoNotOptimize(
            m.GI.GetGlyphDX(m.RV.get(), s.c_str(), Integer(s.size()), 0, 0, true, false, true, true, -1, -1));
    }
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.SetLabel(LongRunNames[state.range(0)]);
}
BENCHMARK(BM_GlyphDXLongRunCold)->Apply(LongRunArgs);

}  // namespace

int main(int argc, char** argv) { return RVBenchQtMain(argc, argv); }
