// Loading HTML into a document: a generated document of 30 and 300 pages in the shape converters
// write (inline style attributes, a style element, nested lists, tables, notes at the end) read
// by the HTML loader into items and styles, in MB/s and pages/s. Baselines in the same program:
// the HTML reader alone on the same bytes (events only, no document) and the binary RVF load of
// the document the loader made. The loader's own cost is the difference to the reader; the time
// per page must stay flat from 30 to 300 pages, also when every table holds lists in its cells
// (BM_LoadHTMLCellLists).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "support/RVTestDocGen.h"

namespace {

// CellLists: every table's cells hold a numbered and a bulleted list (whose markers join the
// document's list when the table is placed), and a numbered list follows each table.
const std::string& Document(int Pages, bool CellLists = false) {
    static std::map<std::pair<int, bool>, std::string> cache;
    std::string& s = cache[{Pages, CellLists}];
    if (!s.empty()) return s;
    s = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Bench</title><style>\n"
        "p { margin: 0.1in 0 } .c1 { font-weight: bold } td p { margin-left: 0.03in }\n"
        "h1.western { font-family: \"Arial\", sans-serif; font-size: 16pt }\n</style></head><body>\n";
    for (int page = 0; page < Pages; ++page) {
        s += "<h1 class=\"western\">Chapter " + std::to_string(page) + "</h1>\n";
        for (int p = 0; p < 8; ++p)
            s += "<p style=\"margin-bottom: 0.08in; line-height: 115%\"><span style=\"font-family: Liberation "
                 "Serif\">Some text of a paragraph with <b>bold</b>, <i>italic</i> and a "
                 "<a href=\"http://example.com/" + std::to_string(p) + "\">link</a> &amp; an entity &#8212; "
                 "and more words to fill the line of the page.</span><sup><a href=\"#n" +
                 std::to_string(page) + "\">" + std::to_string(page) + "</a></sup></p>\n";
        s += "<ul><li><p>one</p><li><p>two</p><ul><li>nested</ul></ul>\n";
        if (CellLists)
            s += "<table border=1 cellpadding=4><col width=100><tr><td><ol><li>a<li>b</ol><td bgcolor=yellow>"
                 "<ul><li>b</ul><tr><td><ol><li>c</ol><td><p>d</p></table>\n<ol><li>after<li>table</ol>\n";
        else
            s += "<table border=1 cellpadding=4><col width=100><tr><td><p>a</p><td bgcolor=yellow><p>b</p>"
                 "<tr><td><p>c</p><td><p>d</p></table>\n";
    }
    for (int n = 0; n < Pages; ++n)
        s += "<div id=\"n" + std::to_string(n) + "\"><p class=\"c1\">Note " + std::to_string(n) + "</p></div>\n";
    s += "</body></html>\n";
    return s;
}

void Report(benchmark::State& state, size_t Bytes) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes));
    state.counters["pages/s"] =
        benchmark::Counter(double(state.iterations()) * double(state.range(0)), benchmark::Counter::kIsRate);
}

void LoadHTML(benchmark::State& state, bool CellLists) {
    rvtest::RVTestRegisterItemKinds();
    const std::string& html = Document(int(state.range(0)), CellLists);
    TRVStyle style;
    TRVHTMLReaderProperties props;
    TRVHTMLDocumentLoader loader(&props);
    Integer items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        rtl::TBytesStream s(html);
        state.ResumeTiming();
        if (!loader.LoadFromStream(&s, doc.get(), false, u"", false, 65001)) state.SkipWithError("load failed");
        items = doc->ItemCount();
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    Report(state, html.size());
}

void BM_LoadHTML(benchmark::State& state) { LoadHTML(state, false); }
BENCHMARK(BM_LoadHTML)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Lists in every table's cells and after every table: the time per page stays flat from 30 to
// 300 pages, and near BM_LoadHTML's.
void BM_LoadHTMLCellLists(benchmark::State& state) { LoadHTML(state, true); }
BENCHMARK(BM_LoadHTMLCellLists)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ReaderAloneBaseline(benchmark::State& state) {
    const std::string& html = Document(int(state.range(0)));
    TRVHTMLReader reader;
    size_t texts = 0;
    reader.OnText = [&](TRVHTMLReader*, const String& T) { texts += T.size(); };
    for (auto _ : state) {
        rtl::TBytesStream s(html);
        benchmark::DoNotOptimize(reader.LoadFromStream(&s, u"", false, 65001));
    }
    benchmark::DoNotOptimize(texts);
    Report(state, html.size());
}
BENCHMARK(BM_ReaderAloneBaseline)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RVFLoadBaseline(benchmark::State& state) {
    rvtest::RVTestRegisterItemKinds();
    const std::string& html = Document(int(state.range(0)));
    TRVStyle style;
    std::string rvf;
    {
        BenchRoot doc(&style);
        TRVHTMLReaderProperties props;
        TRVHTMLDocumentLoader loader(&props);
        rtl::TBytesStream s(html);
        loader.LoadFromStream(&s, &doc, false, u"", false, 65001);
        doc.Props.RVFOptions = TRVFOptions{rvfoSaveBinary};
        rtl::TBytesStream out;
        doc.SaveRVFToStream(&out, false, 0, nullptr, nullptr, true);
        rvf = out.Bytes();
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<BenchRoot>(&style);
        rtl::TBytesStream s(rvf);
        state.ResumeTiming();
        TRVColor color = 0;
        if (!doc->LoadRVFFromStream(&s, color, nullptr, nullptr)) state.SkipWithError("load failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["rvf_bytes"] = double(rvf.size());
    Report(state, html.size());
}
BENCHMARK(BM_RVFLoadBaseline)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
