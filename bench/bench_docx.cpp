// The DOCX import over a generated package of about 300 pages (styles with based-on chains and
// document defaults, theme fonts, paragraphs with direct formatting and runs with character
// styles and direct formatting), 30 and 300 pages, in pages/s and MB/s: the reader alone with
// empty handlers, the whole import into a document through the builder, and beside them the
// baseline of merely unzipping every part of the same package and parsing its XML.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "document/fmxCRVData.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "import_word/fmxRVXmlDoc.h"
#include "import_word/fmxRVZip.h"

namespace {

const char* const NS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string Styles() {
    std::string s = std::string("<?xml version=\"1.0\"?><w:styles ") + NS + ">" +
                    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" "
                    "w:hAnsiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault>"
                    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr>"
                    "</w:pPrDefault></w:docDefaults>"
                    "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
    for (int i = 1; i <= 60; ++i) {
        const std::string id = std::to_string(i);
        if (i % 3 == 0)
            s += "<w:style w:type=\"character\" w:styleId=\"C" + id + "\"><w:name w:val=\"Char " + id +
                 "\"/><w:rPr><w:b/><w:color w:val=\"" + std::to_string(100000 + i * 3) + "\"/></w:rPr></w:style>";
        else
            s += "<w:style w:type=\"paragraph\" w:styleId=\"P" + id + "\"><w:name w:val=\"Para " + id +
                 "\"/><w:basedOn w:val=\"" + (i > 3 ? "P" + std::to_string(i - 1 - (i - 1) % 3 / 2) : "Normal") +
                 "\"/><w:pPr><w:ind w:left=\"" + std::to_string(i * 10) + "\"/><w:spacing w:after=\"120\"/></w:pPr>"
                 "<w:rPr><w:sz w:val=\"" + std::to_string(20 + i % 8) + "\"/></w:rPr></w:style>";
    }
    return s + "</w:styles>";
}

std::string Body(int Pages) {
    const char* Words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit,", "sed",
                           "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua."};
    std::string s = std::string("<?xml version=\"1.0\"?><w:document ") + NS + "><w:body>";
    // About 40 paragraphs of about 60 words per page.
    for (int p = 0; p < Pages * 40; ++p) {
        int style = 1 + p % 60;
        if (style % 3 == 0) ++style;
        s += "<w:p><w:pPr><w:pStyle w:val=\"P" + std::to_string(style) + "\"/><w:jc w:val=\"both\"/>"
             "<w:spacing w:before=\"60\" w:after=\"60\"/></w:pPr><w:r><w:t xml:space=\"preserve\">";
        for (int w = 0; w < 60; ++w) {
            const std::string word = Words[(p * 7 + w) % 19];
            switch ((p + w) % 23) {
                case 3: s += "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>" + word + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                case 7: s += "</w:t></w:r><w:r><w:rPr><w:i/><w:color w:val=\"C00000\"/></w:rPr><w:t>" + word +
                             "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                case 11: s += "</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"C" + std::to_string(3 * (1 + w % 20)) +
                              "\"/></w:rPr><w:t>" + word + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                case 19: s += "</w:t></w:r><w:r><w:rPr><w:u w:val=\"single\"/><w:sz w:val=\"28\"/></w:rPr><w:t>" + word +
                              "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                default: s += word;
            }
            s += " ";
        }
        s += "</w:t></w:r></w:p>";
    }
    return s + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
               "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr></w:body></w:document>";
}

const std::string& Package(int Pages) {
    static std::map<int, std::string> Packages;
    std::string& cached = Packages[Pages];
    if (!cached.empty()) return cached;
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
        "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Georgia\"/></a:majorFont><a:minorFont>"
        "<a:latin typeface=\"Arial\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    const std::string parts[][2] = {{"word/styles.xml", Styles()}, {"word/theme/theme1.xml", theme},
                                    {"word/document.xml", Body(Pages)}};
    rtl::TBytesStream out;
    TRVZipPacker zip;
    zip.CreateZipInStream(&out);
    for (const auto& p : parts) zip.Add(p[0], p[1].data(), Cardinal(p[1].size()));
    zip.Close();
    cached = out.Bytes();
    return cached;
}

class TBenchDocxRoot : public TCustomRVData {
public:
    explicit TBenchDocxRoot(TRVStyle* AStyle) : FStyle(AStyle) {}
    ~TBenchDocxRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVDataRootProperties Props;

private:
    TRVStyle* FStyle;
};

void Counters(benchmark::State& State, int Pages, size_t Bytes) {
    State.SetBytesProcessed(State.iterations() * Int64(Bytes));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// Baseline: every entry of the package extracted and parsed into a DOM, nothing read from it.
void BM_DocXUnzipAndParse(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    for (auto _ : State) {
        rtl::TBytesStream in(pkg);
        TRVZipUnpacker zip;
        if (!zip.OpenZipStream(&in)) State.SkipWithError("open failed");
        for (Integer i = 0; i < zip.FileCount(); ++i) {
            std::unique_ptr<TRVMemoryStream> part = zip.ExtractFileByIndex(i);
            TRVXMLDocumentRef doc = RVLoadXMLDocument(part.get());
            benchmark::DoNotOptimize(doc);
        }
    }
    Counters(State, pages, pkg.size());
}
BENCHMARK(BM_DocXUnzipAndParse)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The reader with empty handlers: package, styles, resolution of every paragraph and run.
void BM_DocXReader(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    size_t runs = 0;
    for (auto _ : State) {
        TRVDocXReader reader;
        runs = 0;
        reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String&, TRVRTFPosition) { ++runs; };
        rtl::TBytesStream in(pkg);
        if (!reader.ReadFromStream(&in)) State.SkipWithError("read failed");
    }
    Counters(State, pages, pkg.size());
    State.counters["runs"] = double(runs);
}
BENCHMARK(BM_DocXReader)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The whole import into a new document with a fresh style sheet.
void BM_DocXImport(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    Integer items = 0, styles = 0;
    for (auto _ : State) {
        TRVStyle style;
        TBenchDocxRoot root(&style);
        TRVRTFReaderProperties props(&root);
        rtl::TBytesStream in(pkg);
        if (!props.ReadFromStream(&in, &root, false, rvlfDocX)) State.SkipWithError("import failed");
        items = root.ItemCount();
        styles = style.TextStyles()->Count() + style.ParaStyles()->Count();
    }
    Counters(State, pages, pkg.size());
    State.counters["items"] = items;
    State.counters["styles"] = styles;
    State.counters["MB"] = double(pkg.size()) / 1e6;
}
BENCHMARK(BM_DocXImport)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
