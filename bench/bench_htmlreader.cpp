// Throughput of the HTML reader: a generated 300-page document in the shape converters write
// (inline style attributes, a style element, nested lists, tables, notes at the end) read into
// element and text events with computed styles, no document. Baselines in the same program: the
// tokenizer alone over the same bytes, and one pass that only counts "<" (the floor of any reader).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "import_html/fmxRVHtmlReader.h"
#include "rtl/Classes.h"

namespace {

const std::string& Document() {
    static const std::string doc = [] {
        std::string s =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Bench</title><style>\n"
            "p { margin: 0.1in 0 } .c1 { font-weight: bold } td p { margin-left: 0.03in }\n"
            "h1.western { font-family: \"Arial\", sans-serif; font-size: 16pt }\n</style></head><body>\n";
        for (int page = 0; page < 300; ++page) {
            s += "<h1 class=\"western\">Chapter " + std::to_string(page) + "</h1>\n";
            for (int p = 0; p < 8; ++p)
                s += "<p style=\"margin-bottom: 0.08in; line-height: 115%\"><span style=\"font-family: Liberation "
                     "Serif\">Some text of a paragraph with <b>bold</b>, <i>italic</i> and a "
                     "<a href=\"http://example.com/" + std::to_string(p) + "\">link</a> &amp; an entity &#8212; "
                     "and more words to fill the line of the page.</span><sup><a href=\"#n" +
                     std::to_string(page) + "\">" + std::to_string(page) + "</a></sup></p>\n";
            s += "<ul><li><p>one</p><li><p>two</p><ul><li>nested</ul></ul>\n";
            s += "<table border=1 cellpadding=4><col width=100><tr><td><p>a</p><td bgcolor=yellow><p>b</p>"
                 "<tr><td><p>c</p><td><p>d</p></table>\n";
        }
        for (int n = 0; n < 300; ++n)
            s += "<div id=\"n" + std::to_string(n) + "\"><p class=\"c1\">Note " + std::to_string(n) + "</p></div>\n";
        s += "</body></html>\n";
        return s;
    }();
    return doc;
}

void BM_ReadHTML(benchmark::State& state) {
    const std::string& doc = Document();
    TRVHTMLReader reader;
    size_t texts = 0;
    reader.OnText = [&](TRVHTMLReader* R, const String&) { texts += R->CurrentStyle()->FontWeight() > 400; };
    reader.RegisterTagsHandler({u"p", u"li", u"td", u"table"}, [&](TRVHTMLReader*, TRVTagInfo*) { ++texts; },
                               nullptr);
    for (auto _ : state) {
        rtl::TMemoryStream s;
        s.Write(doc.data(), Integer(doc.size()));
        s.SetPosition(0);
        benchmark::DoNotOptimize(reader.LoadFromStream(&s, u"", false, 65001));
    }
    benchmark::DoNotOptimize(texts);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ReadHTML)->Unit(benchmark::kMillisecond);

// The tokenizer alone: the same bytes decoded and cut into tags (with their attributes) and text
// runs, with no structure, styles or events: what the reader's own work is measured against.
void BM_ReadHTMLBaselineTokenizer(benchmark::State& state) {
    const std::string& doc = Document();
    size_t tokens = 0;
    for (auto _ : state) {
        rtl::TMemoryStream s;
        s.Write(doc.data(), Integer(doc.size()));
        s.SetPosition(0);
        TRVStringReader reader(nullptr, &s, 65001, true, 1024);
        std::unique_ptr<TRVTagInfo> tag;
        bool empty = false, closed = false;
        for (;;) {
            String text, fallback;
            const bool more = reader.ReadTo(u"<", false, true, text);
            tokens += !text.empty();
            if (!more) break;
            if (TRVTagParser::ReadTag(reader, empty, closed, tag, fallback) == TRVTagParser::rtrEnd) break;
            ++tokens;
        }
    }
    benchmark::DoNotOptimize(tokens);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ReadHTMLBaselineTokenizer)->Unit(benchmark::kMillisecond);

void BM_ReadHTMLBaselineCountTags(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        size_t tags = 0;
        for (char c : doc) tags += c == '<';
        benchmark::DoNotOptimize(tags);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ReadHTMLBaselineCountTags)->Unit(benchmark::kMillisecond);

}  // namespace
