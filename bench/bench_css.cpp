// Throughput of the CSS reader: reading a generated 1 MB style sheet (many rules with classes and
// descendant selectors) into rules and cascade-ordered selectors, and matching those selectors
// against every element of a 10,000-element tree. Each figure has a baseline in this program:
// one pass over the same text that only counts braces (the floor of any reader), and a match
// loop that compares only the element names of the last compounds.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/fmxRVStrFuncs.h"
#include "import_html/fmxRVCSSReader.h"
#include "import_html/fmxRVHtmlReader.h"

namespace {

const char16_t* const kTags[] = {u"div", u"p", u"span", u"ul", u"li", u"a", u"em", u"td", u"section", u"h2"};

String MakeSheet(size_t Bytes) {
    String s;
    for (size_t i = 0; s.size() * 2 < Bytes; ++i) {
        const String n = RVIntToStrW(Int64(i % 997));
        s += String(u".c") + n + u" " + kTags[i % 10] + u".k" + RVIntToStrW(Int64(i % 31)) + u" " + kTags[(i / 10) % 10];
        if (i % 3 == 0) s += String(u", ul > li.item") + n;
        if (i % 7 == 0) s += u", #id" + n + u" a[href^=http], li a[href^=http]";
        if (i % 5 == 0) s += String(u", ") + kTags[i % 10] + u" .k" + RVIntToStrW(Int64(i % 31));
        s += u" { color: red; margin: 1px 2px; font-family: \"Times New Roman\" }\n";
        if (i % 50 == 0) s += u"@media screen { p.m" + n + u" { a: b } }\n/* a comment */\n";
    }
    return s;
}

const String& Sheet() {
    static const String sheet = MakeSheet(1 << 20);
    return sheet;
}

class TNullHost : public TRVCSSReaderHost {
public:
    bool CheckMediaQueries(const TRVStringList*) override { return true; }
    bool CheckMediaQueriesStr(const String&) override { return true; }

protected:
    void DoLoadExternalCSS(const String&, TRVCodePage) override {}
};

void BM_ReadCSS(benchmark::State& state) {
    const String& sheet = Sheet();
    TNullHost host;
    for (auto _ : state) {
        TRVCSSList rules(true);
        TRVCSSReader::ReadCSS(sheet, &rules, 1, false, u"", &host);
        TRVCSSComplexSelectorList selectors;
        selectors.AddFromList(&rules, 0);
        benchmark::DoNotOptimize(selectors.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sheet.size() * 2));
}
BENCHMARK(BM_ReadCSS)->Unit(benchmark::kMillisecond);

void BM_ReadCSSBaselineCountBraces(benchmark::State& state) {
    const String& sheet = Sheet();
    for (auto _ : state) {
        size_t braces = 0;
        for (Char c : sheet) braces += c == u'{';
        benchmark::DoNotOptimize(braces);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(sheet.size() * 2));
}
BENCHMARK(BM_ReadCSSBaselineCountBraces)->Unit(benchmark::kMillisecond);

// Walks a tree of 10,000 elements depth-first (fan-out 4 below a few levels of wrappers), calling
// Visit(element, stack of ancestors) for each before pushing it.
template <typename F>
void WalkTree(F Visit) {
    TRVTagInfoStack stack;
    int made = 0;
    std::vector<int> children;  // children still to open at each level
    auto open = [&](int level) {
        TRVTagInfo* tag = new TRVTagInfo(kTags[(made * 7 + level) % 10]);
        tag->Attributes()->Add(u"class=c" + RVIntToStrW(made % 997) + u" k" + RVIntToStrW(made % 31) + u" item" +
                               RVIntToStrW(made % 997));
        if (made % 13 == 0) tag->Attributes()->Add(u"href=https://example.com/" + RVIntToStrW(made));
        tag->FillClassesAndID();
        TRVTagInfo::DoOnInsertChild(stack.Last(), tag, false);
        Visit(tag, &stack);
        stack.Push(tag);
        ++made;
    };
    while (made < 10000) {
        if (stack.Count() < 7) {
            open(stack.Count());
            children.push_back(4);
        } else if (children.back() > 0) {
            --children.back();
            open(stack.Count());
            children.push_back(0);
        } else {
            stack.Pop();
            children.pop_back();
        }
    }
}

void BM_MatchTree(benchmark::State& state) {
    TNullHost host;
    TRVCSSList rules(true);
    TRVCSSReader::ReadCSS(Sheet(), &rules, 1, false, u"", &host);
    TRVCSSComplexSelectorList selectors;
    selectors.AddFromList(&rules, 0);
    for (auto _ : state) {
        size_t matched = 0;
        WalkTree([&](TRVTagInfo* tag, TRVTagInfoStack* stack) {
            for (Integer i = 0; i < selectors.Count(); ++i) matched += selectors.GetItem(i)->IsTagMatched(tag, stack);
        });
        benchmark::DoNotOptimize(matched);
        state.counters["matched"] = double(matched);
    }
    state.counters["selectors"] = double(selectors.Count());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_MatchTree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MatchTreeBaselineNamesOnly(benchmark::State& state) {
    TNullHost host;
    TRVCSSList rules(true);
    TRVCSSReader::ReadCSS(Sheet(), &rules, 1, false, u"", &host);
    TRVCSSComplexSelectorList selectors;
    selectors.AddFromList(&rules, 0);
    std::vector<String> lastNames;
    for (Integer i = 0; i < selectors.Count(); ++i) {
        const TRVCSSComplexSelector* s = selectors.GetItem(i);
        lastNames.push_back(s->GetItem(s->Count() - 1)->TagName());
    }
    for (auto _ : state) {
        size_t matched = 0;
        WalkTree([&](TRVTagInfo* tag, TRVTagInfoStack*) {
            for (const String& n : lastNames) matched += n == tag->TagName();
        });
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_MatchTreeBaselineNamesOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Hostile sheets that once made the reader quadratic, at 200,000 and 2,000,000 characters: the
// time per character must stay flat (Google Benchmark fits the complexity; expect O(N)). The
// baseline is the brace count above.
namespace {

String Repeated(const char16_t* Piece, size_t Chars) {
    const String p(Piece);
    String s;
    s.reserve(Chars + p.size());
    while (s.size() < Chars) s += p;
    return s;
}

void RunPathological(benchmark::State& state, const char16_t* Piece) {
    const String text = Repeated(Piece, size_t(state.range(0)));
    TNullHost host;
    for (auto _ : state) {
        TRVCSSList rules(true);
        TRVCSSReader::ReadCSS(text, &rules, 1, false, u"", &host);
        TRVCSSComplexSelectorList selectors;
        selectors.AddFromList(&rules, 0);
        benchmark::DoNotOptimize(selectors.Count());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * 2));
}

}  // namespace

BENCHMARK_CAPTURE(RunPathological, nested_braces, u"{")->Arg(200000)->Arg(2000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPathological, nested_media, u"@media{")->Arg(200000)->Arg(2000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPathological, semicolons, u";")->Arg(200000)->Arg(2000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPathological, selector_list, u"a.b > c,")->Arg(200000)->Arg(2000000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunPathological, imports, u"@import 'x.css';")->Arg(200000)->Arg(2000000)->Complexity()->Unit(benchmark::kMillisecond);

namespace {

// The same tree matched through the selector index (what the computed styles do): only the
// candidates of each element's ID, classes and name are tried. Compare with BM_MatchTree and
// the names-only baseline above.
void BM_MatchTreeIndexed(benchmark::State& state) {
    TNullHost host;
    TRVCSSList rules(true);
    TRVCSSReader::ReadCSS(Sheet(), &rules, 1, false, u"", &host);
    TRVCSSComplexSelectorList selectors;
    selectors.AddFromList(&rules, 0);
    std::vector<Integer> candidates;
    for (auto _ : state) {
        size_t matched = 0;
        WalkTree([&](TRVTagInfo* tag, TRVTagInfoStack* stack) {
            selectors.GetCandidates(tag, stack, candidates);
            for (Integer i : candidates) matched += selectors.GetItem(i)->IsTagMatched(tag, stack);
        });
        benchmark::DoNotOptimize(matched);
        state.counters["matched"] = double(matched);
    }
    state.counters["selectors"] = double(selectors.Count());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_MatchTreeIndexed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
