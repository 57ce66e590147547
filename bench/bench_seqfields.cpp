// Sequence fields in a document: building a document of N fields (under four names, a text item
// before each) through the Add family, renumbering the whole list, and clearing the document.
// The baseline builds and clears the same document with a second text item in place of each
// field. Each figure is the time per field; it must stay flat from 1,000 to 100,000 fields.
// Deleting half of the fields (or of the list markers, in two lists and two levels) of a document
// with one DeleteItems call, beside deleting as many text items of the baseline document; the
// figure is the time per deleted field or marker. Deleting them one call per item is shown for
// the smaller documents only, as the contrast: each call shifts the list and renumbers the rest.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"

namespace {

const char16_t* const Names[] = {u"Figure", u"Table", u"Equation", u"figure"};

void Build(BenchRoot& Doc, int64_t N, bool Fields) {
    for (int64_t i = 0; i < N; ++i) {
        Doc.AddNL(u"See ", 0, 0);
        if (Fields) {
            auto* s = new TRVSeqItemInfo(&Doc, Names[i % 4], rvseqDecimal, 0, 0, false);
            s->ParaNo = -1;
            Doc.AddItem(u"", s);
        } else {
            Doc.AddNL(u"1", 0, -1);
        }
    }
}

void BuildAndClear(benchmark::State& state, bool Fields) {
    TRVStyle style;
    const int64_t n = state.range(0);
    for (auto _ : state) {
        BenchRoot doc(&style);
        Build(doc, n, Fields);
        benchmark::DoNotOptimize(doc.ItemCount());
        doc.Clear();
    }
    state.counters["time_per_field"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_BaselineTextItems(benchmark::State& state) { BuildAndClear(state, false); }
void BM_SequenceFields(benchmark::State& state) { BuildAndClear(state, true); }

// Renumbering every name from the start (the viewer's RefreshSequences).
void BM_RecalcAllNames(benchmark::State& state) {
    TRVStyle style;
    BenchRoot doc(&style);
    Build(doc, state.range(0), true);
    TRVSeqList* list = doc.GetSeqList(false);
    for (auto _ : state) list->RecalcCounters(0, &style, true);
    state.counters["time_per_field"] = benchmark::Counter(static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

enum class TKind { Text, Fields, Markers };

// N paragraphs: a text item, then a field, a second text item, or a list marker paragraph.
void BuildKind(BenchRoot& Doc, TRVStyle& Style, int64_t N, TKind Kind) {
    if (Kind != TKind::Markers) return Build(Doc, N, Kind == TKind::Fields);
    (void)Style;
    for (int64_t i = 0; i < N; ++i) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(&Doc, static_cast<Integer>(i % 2), static_cast<Integer>((i / 2) % 2), 0, false);
        m->ParaNo = 0;
        Doc.AddItem(TRVUnicodeString(), m);
        Doc.DoOnAddSpecialItem(Doc.ItemCount() - 1);
        Doc.AddNL(u"item", 0, -1);
    }
}

void AddLists(TRVStyle& Style) {
    for (int l = 0; l < 2; ++l) {
        TRVListInfo* li = Style.ListStyles()->Add();
        for (const char16_t* fmt : {u"%0:s.", u"%0:s.%1:s."}) {
            TRVListLevel* lv = li->Levels()->Add();
            lv->SetListType(rvlstDecimal);
            lv->SetFormatString(fmt);
        }
    }
}

// A document of 2 x range(0) items; deletes the middle half of its items (half of the fields or
// markers, range(0) / 2 of them).
void DeleteHalf(benchmark::State& state, TKind Kind, bool OneByOne) {
    TRVStyle style;
    AddLists(style);
    const int64_t n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        BuildKind(*doc, style, n, Kind);
        const Integer first = static_cast<Integer>(n / 2), count = static_cast<Integer>(n);
        state.ResumeTiming();
        if (OneByOne)
            for (Integer k = 0; k < count; ++k) doc->DeleteItems(first, 1);
        else
            doc->DeleteItems(first, count);
        benchmark::DoNotOptimize(doc->ItemCount());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["time_per_field"] = benchmark::Counter(static_cast<double>(n / 2),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DeleteHalfBaselineText(benchmark::State& state) { DeleteHalf(state, TKind::Text, false); }
void BM_DeleteHalfFields(benchmark::State& state) { DeleteHalf(state, TKind::Fields, false); }
void BM_DeleteHalfMarkers(benchmark::State& state) { DeleteHalf(state, TKind::Markers, false); }
void BM_DeleteHalfFieldsOneByOne(benchmark::State& state) { DeleteHalf(state, TKind::Fields, true); }
void BM_DeleteHalfMarkersOneByOne(benchmark::State& state) { DeleteHalf(state, TKind::Markers, true); }

}  // namespace

// Documents of 10,000 and 100,000 items (1,000 and 10,000 for the one-by-one contrast).
BENCHMARK(BM_DeleteHalfBaselineText)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfFields)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfMarkers)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfFieldsOneByOne)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteHalfMarkersOneByOne)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineTextItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SequenceFields)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecalcAllNames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
