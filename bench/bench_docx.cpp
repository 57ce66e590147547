// The DOCX import over a generated package of about 300 pages (styles with based-on chains and
// document defaults, theme fonts, paragraphs with direct formatting and runs with character
// styles and direct formatting; on every page numbered and bulleted list items, a 3 x 4 table
// with a table style, a hyperlink and a picture), 30 and 300 pages, in pages/s and MB/s: the reader alone with
// empty handlers, the whole import into a document through the builder, freeing the imported
// document, and beside them the baselines of merely unzipping every part of the same package,
// and of unzipping and parsing its XML. What the builder adds is the import less the reader.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "document/fmxCRVData.h"
#include "import_word/fmxRVDocXReader.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "import_word/fmxRVXmlDoc.h"
#include "foundation/fmxRVZip.h"

namespace {

// Namespace declarations spliced into the root tags of the numbering, styles and document parts.
// The string ends without a space or bracket, so the caller adds the ">" itself. Every prefix used
// in the fragments placed inside those roots must be declared here, or the part is no longer
// namespace-valid XML; Picture alone needs w, wp, a, pic and r.
const char* const NS =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// Defines the two lists that Body refers to by w:numId: 1 is the numbered list with levels 0 and
// 1, 2 is the bulleted list with level 0 only. A w:num merely points at a w:abstractNum, so the
// ids must agree in both places. In the level texts %1 and %2 stand for the counters of the first
// and second level, so the second level reads like "1.a)".
std::string Numbering() {
    return std::string("<?xml version=\"1.0\"?><w:numbering ") + NS + ">"
           "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
           "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
           "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%1.%2)\"/><w:pPr><w:ind "
           "w:left=\"1440\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
           "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/><w:lvlText "
           "w:val=\"o\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Courier New\"/>"
           "</w:rPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
           "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num></w:numbering>";
}

// One page's table: 3 columns, 4 rows, a table style with a heading row and bands.
std::string Table(int Page) {
    // The w:tblLook flags decide which conditional parts of the Grid style apply: firstRow="1"
    // switches on its heading row and noHBand="0" its horizontal bands, both defined in Styles.
    // Clearing them would leave only the borders for the reader to resolve.
    std::string s = "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook "
                    "w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\" w:firstColumn=\"1\" w:lastColumn=\"0\" "
                    "w:noHBand=\"0\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol "
                    "w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>";
    for (int r = 0; r < 4; ++r) {
        s += "<w:tr>";
        // Every cell holds a paragraph, which WordprocessingML requires even of an empty cell. The
        // text is built from page, row and column, so it differs from cell to cell: page 2, row 0,
        // column 1 gives "cell 2.0.1".
        for (int c = 0; c < 3; ++c)
            s += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr><w:p><w:r><w:t>cell " + std::to_string(Page) +
                 "." + std::to_string(r) + "." + std::to_string(c) + "</w:t></w:r></w:p></w:tc>";
        s += "</w:tr>";
    }
    return s + "</w:tbl>";
}

// A complete run, so it may stand only directly inside a paragraph and not within another run. Its
// r:embed id must match the image relationship that Package writes, through which the picture's
// bytes are found.
const char* const Picture =
    "<w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"685800\"/><wp:docPr id=\"1\" name=\"p\"/>"
    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
    "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip "
    "r:embed=\"rIdImg\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";

// Builds the layers that a reader must resolve for each paragraph and run. The space after a
// paragraph, for example, is 160 in the document defaults, 120 in the P styles and 60 in the
// direct formatting Body writes, and the innermost value, 60, wins.
std::string Styles() {
    std::string s = std::string("<?xml version=\"1.0\"?><w:styles ") + NS + ">" +
                    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" "
                    "w:hAnsiTheme=\"minorHAnsi\"/><w:sz w:val=\"22\"/><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault>"
                    "<w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/></w:pPr>"
                    "</w:pPrDefault></w:docDefaults>"
                    "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>";
    // The 60 numbers are shared out between two kinds of style: multiples of three become the 20
    // character styles C3 to C60, the rest the 40 paragraph styles P1 to P59. Body computes these
    // ids by the same rule of three, so a change of the count or the rule has to be made there
    // too.
    for (int i = 1; i <= 60; ++i) {
        const std::string id = std::to_string(i);
        // The colour is a decimal number whose digits are read as hexadecimal RRGGBB; starting
        // from 100000 keeps it at six digits, from 100009 for C3 to 100180 for C60. Sizes are in
        // half-points, and 20 + i % 8 stays within 20 to 27, so P5 gets 25, which is 12.5 pt.
        if (i % 3 == 0)
            s += "<w:style w:type=\"character\" w:styleId=\"C" + id + "\"><w:name w:val=\"Char " + id +
                 "\"/><w:rPr><w:b/><w:color w:val=\"" + std::to_string(100000 + i * 3) + "\"/></w:rPr></w:style>";
        else
            s += "<w:style w:type=\"paragraph\" w:styleId=\"P" + id + "\"><w:name w:val=\"Para " + id +
                 "\"/><w:basedOn w:val=\"" + (i > 3 ? "P" + std::to_string(i - 1 - (i - 1) % 3 / 2) : "Normal") +
                 "\"/><w:pPr><w:ind w:left=\"" + std::to_string(i * 10) + "\"/><w:spacing w:after=\"120\"/></w:pPr>"
                 "<w:rPr><w:sz w:val=\"" + std::to_string(20 + i % 8) + "\"/></w:rPr></w:style>";
    }
    // Holds only borders and the two conditional formats, heading row and odd horizontal band.
    // Cells get their shading from here alone, since Table writes no direct formatting into them.
    s += "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr><w:tblBorders><w:top "
         "w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/><w:bottom w:val=\"single\" w:sz=\"4\"/>"
         "<w:right w:val=\"single\" w:sz=\"4\"/><w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" "
         "w:sz=\"4\"/></w:tblBorders></w:tblPr><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd "
         "w:val=\"clear\" w:fill=\"4472C4\"/></w:tcPr></w:tblStylePr><w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd "
         "w:val=\"clear\" w:fill=\"D9E2F3\"/></w:tcPr></w:tblStylePr></w:style>";
    return s + "</w:styles>";
}

// The content depends on nothing but the page count, so repeated runs measure the same document. A
// page here means 40 paragraphs of source; where a layout engine would really break the pages
// plays no part.
std::string Body(int Pages) {
    const char* Words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit,", "sed",
                           "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore", "magna", "aliqua."};
    std::string s = std::string("<?xml version=\"1.0\"?><w:document ") + NS + "><w:body>";
    // About 40 paragraphs of about 60 words per page.
    for (int p = 0; p < Pages * 40; ++p) {
        // The style cycle is 60 paragraphs long and the page 40, so pages do not all repeat one
        // pattern: page 0 opens with P1 and page 1 (p = 40) with P41.
        int style = 1 + p % 60;
        if (style % 3 == 0) ++style;
        // Per page: a table, numbered items on two levels, bulleted items, a picture and a link.
        if (p % 40 == 20) s += Table(p / 40);
        const int inPage = p % 40;
        std::string numPr;
        // Paragraphs 4 to 7 of a page alternate between levels 0 and 1 of the numbered list, so
        // the reader has to keep the counters of two levels going. Paragraphs 30 to 32 use the
        // bulleted list, which has level 0 only.
        if (inPage >= 4 && inPage < 8) numPr = "<w:numPr><w:ilvl w:val=\"" + std::to_string(inPage % 2) + "\"/><w:numId w:val=\"1\"/></w:numPr>";
        else if (inPage >= 30 && inPage < 33) numPr = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>";
        s += "<w:p><w:pPr><w:pStyle w:val=\"P" + std::to_string(style) + "\"/>" + numPr + "<w:jc w:val=\"both\"/>"
             "<w:spacing w:before=\"60\" w:after=\"60\"/></w:pPr>";
        // The picture and the link are siblings of the text run, so they must be written before
        // that run is opened below.
        if (inPage == 10) s += Picture;
        if (inPage == 12) s += "<w:hyperlink r:id=\"rIdLink\"><w:r><w:t>a link</w:t></w:r></w:hyperlink>";
        // Opens the plain run that the word loop relies on. Without xml:space="preserve" the
        // spaces at either end of a run's text could be dropped, and words on both sides of a
        // formatted one would run together.
        s += "<w:r><w:t xml:space=\"preserve\">";
        for (int w = 0; w < 60; ++w) {
            // The modulus must equal the number of entries in Words. The factor 7 starts each
            // paragraph at another word: p = 1 begins with "elit,".
            const std::string word = Words[(p * 7 + w) % 19];
            // Each special case closes the open run, writes the word in a formatted run and opens
            // a new plain one, so a plain run is open again whenever the switch ends. For p = 0
            // the words 3, 7, 11, 19, 26, 30, 34, 42, 49, 53 and 57 are formatted, which makes 11
            // formatted and 12 plain runs.
            switch ((p + w) % 23) {
                case 3: s += "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>" + word + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                case 7: s += "</w:t></w:r><w:r><w:rPr><w:i/><w:color w:val=\"C00000\"/></w:rPr><w:t>" + word +
                             "</w:t></w:r><w:r><w:t xml:space=\"preserve\">"; break;
                // 3 * (1 + w % 20) yields the multiples of three from 3 to 60, exactly the
                // character style ids of Styles; w = 11 gives C36.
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
    // The section properties come last in the body, as the format demands. The sizes are in twips:
    // a page of 8.5 x 11 inches with margins of 1 inch leaves 9360 for text, enough for the
    // table's three columns of 3000.
    return s + "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
               "w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\"/></w:sectPr></w:body></w:document>";
}

// Builds the package for a page count once and hands out the kept copy afterwards. The reference
// stays valid while other sizes are added, because std::map never moves its elements. Callers
// fetch it before their timing loop, so generation is not measured.
const std::string& Package(int Pages) {
    static std::map<int, std::string> Packages;
    std::string& cached = Packages[Pages];
    // An empty string marks a package not yet built, since operator[] has just created the entry
    // if it was missing.
    if (!cached.empty()) return cached;
    const std::string theme =
        "<?xml version=\"1.0\"?><a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
        "<a:themeElements><a:clrScheme name=\"c\"><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
        "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Georgia\"/></a:majorFont><a:minorFont>"
        "<a:latin typeface=\"Arial\"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>";
    // The ids tie the document to its targets: rIdImg is used by Picture and rIdLink by the
    // hyperlink in Body. The image target is relative to the folder of document.xml, hence
    // word/media/image1.png in the list of parts, while External marks the link's target as an
    // address outside the package.
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/image1.png\"/><Relationship Id=\"rIdLink\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
        "Target=\"http://example.com/\" TargetMode=\"External\"/></Relationships>";
    // The length is passed because the data contains zero bytes, at the first of which the
    // constructor without a length would stop. It has to be changed together with the literal.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x02\x00\x00\x00\x3b\x96\x39\x91\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x47\x0c\x38\x39\x00\xf5\x31\x0b\xf5\x35\x7b\xfb\x82\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82", 73);
    const std::string parts[][2] = {{"word/styles.xml", Styles()}, {"word/theme/theme1.xml", theme},
                                    {"word/numbering.xml", Numbering()}, {"word/_rels/document.xml.rels", rels},
                                    {"word/media/image1.png", png}, {"word/document.xml", Body(Pages)}};
    rtl::TBytesStream out;
    TRVZipPacker zip;
    zip.CreateZipInStream(&out);
    for (const auto& p : parts) zip.Add(p[0], p[1].data(), Cardinal(p[1].size()));
    // A ZIP archive ends with the directory of all its entries, so the bytes are taken only after
    // Close.
    zip.Close();
    cached = out.Bytes();
    return cached;
}

// The smallest document root the import can write into. It does not own the style sheet, which
// must therefore outlive it; the benchmarks create the style first and free it last.
class TBenchDocxRoot : public TCustomRVData {
public:
    explicit TBenchDocxRoot(TRVStyle* AStyle) : FStyle(AStyle) {}
    // Clear is called here while this class's overrides and Props still exist. Once the base
    // destructor runs, virtual calls no longer reach them.
    ~TBenchDocxRoot() override { Clear(); }
    TRVFlags GetFlags() const override { return {rvflRoot}; }
    void SetFlags(TRVFlags) override {}
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVStyle* GetRVStyle() override { return FStyle; }
    TRVDataRootProperties Props;

private:
    TRVStyle* FStyle;
};

// Call it after the timing loop, when the iteration count is final. Bytes is the size of the
// compressed package, so MB/s refers to the zipped file and not to the XML in it. With 300 pages,
// 10 iterations and 2 seconds measured, pages/s is 1500.
void Counters(benchmark::State& State, int Pages, size_t Bytes) {
    State.SetBytesProcessed(State.iterations() * Int64(Bytes));
    State.counters["pages/s"] = benchmark::Counter(double(Pages) * State.iterations(), benchmark::Counter::kIsRate);
}

// Baseline: every entry of the package extracted, nothing parsed.
void BM_DocXUnzip(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    for (auto _ : State) {
        rtl::TBytesStream in(pkg);
        TRVZipUnpacker zip;
        if (!zip.OpenZipStream(&in)) State.SkipWithError("open failed");
        // The extracted part is a temporary freed at the end of the statement, so one unzipped
        // part at a time is held and its release is part of the figure.
        for (Integer i = 0; i < zip.FileCount(); ++i) benchmark::DoNotOptimize(zip.ExtractFileByIndex(i));
    }
    Counters(State, pages, pkg.size());
}
// The argument is the page count read through range(0). All registrations in this file use the
// same two, so rows with equal arguments work on the same kept package and can be subtracted from
// each other.
BENCHMARK(BM_DocXUnzip)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Baseline: every entry of the package extracted and parsed into a DOM, nothing read from it.
void BM_DocXUnzipAndParse(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    for (auto _ : State) {
        // Parsed as the reader parses: in one session, whose end gives back the kept memory.
        TRVXMLParseSession session;
        rtl::TBytesStream in(pkg);
        TRVZipUnpacker zip;
        if (!zip.OpenZipStream(&in)) State.SkipWithError("open failed");
        for (Integer i = 0; i < zip.FileCount(); ++i) {
            // Extraction comes before the test for the picture, so the unzipping here equals that
            // of BM_DocXUnzip and the difference between the two is the XML parsing.
            std::unique_ptr<TRVMemoryStream> part = zip.ExtractFileByIndex(i);
            // The picture is unzipped only; every other entry is XML.
            if (zip.GetFileNames(i).find("media/") != std::string::npos) continue;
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
        // Reset in each iteration, so the counter reports the events of one pass, however many
        // iterations are run.
        runs = 0;
        reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String&, TRVRTFPosition) { ++runs; };
        reader.OnTable = [](TCustomRVMSWordReader*, TRVRTFTableEventKind, bool, bool&) {};
        // The graphic arrives by value in a unique_ptr, so it is freed when the handler returns
        // and that cost stays within the reader's time.
        reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture*, std::unique_ptr<TRVGraphicFM>,
                                  TRVRTFPosition, const String&, bool&) { ++runs; };
        rtl::TBytesStream in(pkg);
        if (!reader.ReadFromStream(&in)) State.SkipWithError("read failed");
    }
    Counters(State, pages, pkg.size());
    State.counters["runs"] = double(runs);
}
BENCHMARK(BM_DocXReader)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// The whole import into a new document with a fresh style sheet. The document and its style
// sheet are created before the timed part and freed after it (BM_DocXFreeDocument times that).
void BM_DocXImport(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    Integer items = 0, styles = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // Both objects are new for each iteration, so no import finds items or styles left by the
        // one before. The root keeps a bare pointer to the style, which fixes the order of
        // creation here and of freeing below.
        auto style = std::make_unique<TRVStyle>();
        auto root = std::make_unique<TBenchDocxRoot>(style.get());
        State.ResumeTiming();
        TRVRTFReaderProperties props(root.get());
        rtl::TBytesStream in(pkg);
        if (!props.ReadFromStream(&in, root.get(), false, rvlfDocX)) State.SkipWithError("import failed");
        State.PauseTiming();
        // Counted while the clock is stopped and before the objects are freed. The counters show
        // the result of the last import, a quick check that a faster run still produced the same
        // document.
        items = root->ItemCount();
        styles = style->TextStyles()->Count() + style->ParaStyles()->Count();
        root.reset();
        style.reset();
        State.ResumeTiming();
    }
    Counters(State, pages, pkg.size());
    State.counters["items"] = items;
    State.counters["styles"] = styles;
    State.counters["MB"] = double(pkg.size()) / 1e6;
}
BENCHMARK(BM_DocXImport)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

// Freeing an imported document: what the import of the next document into the same control
// costs first (the control clears its document), and what the old whole-import figure held.
void BM_DocXFreeDocument(benchmark::State& State) {
    const int pages = static_cast<int>(State.range(0));
    const std::string& pkg = Package(pages);
    for (auto _ : State) {
        State.PauseTiming();
        auto style = std::make_unique<TRVStyle>();
        auto root = std::make_unique<TBenchDocxRoot>(style.get());
        {
            // The inner block ends the import's own objects while the clock is still stopped,
            // leaving only the document and its style sheet to be freed in the timed part.
            TRVRTFReaderProperties props(root.get());
            rtl::TBytesStream in(pkg);
            if (!props.ReadFromStream(&in, root.get(), false, rvlfDocX)) State.SkipWithError("import failed");
        }
        State.ResumeTiming();
        // Both releases are timed, so the figure covers the style sheet as well as the items.
        root.reset();
        style.reset();
    }
    // MB/s is again based on the size of the package that was imported, not on the memory given
    // back.
    Counters(State, pages, pkg.size());
}
BENCHMARK(BM_DocXFreeDocument)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
