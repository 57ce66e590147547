// The DOCX reader on its own: packages packed in the test (or from tests/data/docx), read with
// the recording sink attached, and the trace of events with the reader's records compared with
// short expected texts. Covers the package (relationships, part paths, failures), the formatting
// layers (document defaults, based-on chains, character styles, theme fonts and colours, direct
// formatting), the content walk (paragraphs, runs, breaks, tabs, alternate content, bookmarks,
// wrappers that hold text), notes, headers and footers, and section properties.
#include <gtest/gtest.h>


#include "import_word/fmxRVDocXReader.h"
#include "support/RVTestHugeDocx.h"
#include "support/RVTestReaderTrace.h"
#include "test_docx_helpers.h"

namespace {

using namespace docxtest;

// Reads the bytes with a fresh reader and the sink attached; the trace, then "-> code".
struct DocxTraceRun {
    // Declared before Trace and so destroyed after it: the reader is still there while the sink
    // that was attached to it goes away. The tests also ask it for its records (styles, theme,
    // document properties) once Run is over.
    TRVDocXReader Reader;
    TRVTestReaderTrace Trace;
    // What ReadFromStream returned, kept apart from the error code so that a test can check that
    // the two agree. It stays false until Run has been called.
    bool Result = false;
    // With Snapshot on, a text event's line also carries the reader's records, as in "| char{}
    // para{TabsReady=1}"; with it off the line ends after the position. The flag is set before the
    // sink is attached.
    explicit DocxTraceRun(bool Snapshot = true) {
        Trace.WithSnapshot = Snapshot;
        // The sink gets the address of this object's own Reader, so use a run where it was built:
        // a copy's Trace would have been attached to the first object's Reader.
        Trace.Attach(&Reader);
    }
    // Nothing here clears Trace, so one object serves one package; a second call would start with
    // the lines of the first. The code is written as its number, so a successful read ends in "->
    // 0".
    std::string Run(const std::string& Bytes) {
        // The stream ends with this call, while the tests go on to examine the reader's records,
        // which therefore must not depend on it.
        rtl::TBytesStream s(Bytes);
        Result = Reader.ReadFromStream(&s);
        return Trace.Text() + "-> " + std::to_string(Reader.ErrorCode()) + "\n";
    }
};

// For tests that need the event text alone. The default is the opposite of DocxTraceRun's: no
// records unless asked for. The reader is gone on return, so a test that also checks its state
// builds a DocxTraceRun itself.
std::string DocxTrace(const std::string& Bytes, bool Snapshot = false) {
    DocxTraceRun r(Snapshot);
    return r.Run(Bytes);
}

// ---------------------------------------------------------------- the package

TEST(DocxReaderPackage, FailuresGiveTheirCodesAndNoEvents) {
    // The w:style element is never closed, so the part is not well-formed XML. It serves the
    // malformed styles case, which must still read the document and report no StyleSheet event.
    const std::string styles = PartXml("w:styles", "<w:style w:type=\"paragraph\" w:styleId=\"A\">");
    struct Case {
        const char* Name;
        std::string Bytes;
        // Gives two expectations: the number at the end of the trace, and the returned result,
        // which is true for rvdocxreOK and false for the other codes.
        TRVDocXErrorCode Code;
        // The events alone; the loop appends the "-> code" line. A failure in the main part can
        // still follow a StyleSheet event, because the styles are read before the main part is
        // looked at.
        const char* Trace;
    } cases[] = {
        {"not a ZIP", "plain text, not an archive", rvdocxreUnpack, ""},
        {"empty input", "", rvdocxreUnpack, ""},
        {"no main part (the styles before it are read)", Pack({{"word/styles.xml", PartXml("w:styles", "")}}),
         rvdocxreDocument, "StyleSheet\n"},
        {"wrong root", Pack({{"word/document.xml", PartXml("w:hdr", "<w:p/>")}}), rvdocxreDocument, ""},
        {"no body", Pack({{"word/document.xml", PartXml("w:document", "")}}), rvdocxreDocument, ""},
        {"main part not XML", Pack({{"word/document.xml", "<w:document><w:body>"}}), rvdocxreDocument, ""},
        {"malformed styles: read with an empty sheet", BodyPackage("<w:p/>", {{"word/styles.xml", styles}}),
         rvdocxreOK, "NewUnicodeText \"\" NewPara\nEndParsing\n"},
        {"styles with a wrong root", BodyPackage("<w:p/>", {{"word/styles.xml", PartXml("w:numbering", "")}}),
         rvdocxreOK, "NewUnicodeText \"\" NewPara\nEndParsing\n"},
        {"minimal", BodyPackage("<w:p><w:r><w:t>x</w:t></w:r></w:p>"), rvdocxreOK,
         "NewUnicodeText \"x\" NewPara\nEndParsing\n"},
    };
    for (const Case& c : cases) {
        // A new reader and sink for each case, so that neither events nor styles of one package
        // can show up in the next.
        DocxTraceRun r(false);
        EXPECT_EQ(r.Run(c.Bytes), std::string(c.Trace) + "-> " + std::to_string(c.Code) + "\n") << c.Name;
        EXPECT_EQ(r.Result, c.Code == rvdocxreOK) << c.Name;
        // Holds for the successful cases too: in this table a styles part is absent, empty,
        // malformed or has a wrong root, and none of these may leave an entry in the sheet.
        EXPECT_EQ(r.Reader.OOXMLStyleSheet()->Count(), 0) << c.Name;
    }
}

// A well-formed package whose main document cannot be read for its size or its depth says so:
// a part that unpacks to more than the ZIP limits (here 300 MB of paragraphs in about 300 KB) is
// too large, one whose elements nest deeper than the XML reader goes is too deep; the part is
// named, without a line. Neither sends an event. (The large part is refused on its stated size,
// before anything is unpacked: ZipUnpacker.WhyAnEntryGaveNothing.)
TEST(DocxReaderPackage, TooLargeAndTooDeepAreTheirOwnCodes) {
    // Each refused package has a readable counterpart made by the same helper: 1,500 levels
    // against 900, and 300 MB against 1 MB. So the codes come from the size or depth and not from
    // the way the package is built.
    const struct {
        const char* Name;
        std::string Bytes;
        TRVDocXErrorCode Code;
    } cases[] = {
        {"a part of 300 MB", rvtest::RVTestHugeDocx(300), rvdocxreTooLarge},
        {"elements 1,500 deep", rvtest::RVTestDeepDocx(1500), rvdocxreTooDeep},
        {"elements 900 deep", rvtest::RVTestDeepDocx(900), rvdocxreOK},
        {"a part of 1 MB", rvtest::RVTestHugeDocx(1), rvdocxreOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DocxTraceRun r(false);
        // The read comes first, since ErrorCode, ErrorPart and ErrorLine below describe the last
        // read of this reader.
        const std::string trace = r.Run(c.Bytes);
        EXPECT_EQ(r.Reader.ErrorCode(), c.Code);
        // The readable counterparts stop here: their traces hold the events of their content, and
        // there is no part to name for them.
        if (c.Code == rvdocxreOK) continue;
        // The whole trace must be the code line, which is how the absence of events is checked.
        EXPECT_EQ(trace, "-> " + std::to_string(c.Code) + "\n");
        EXPECT_EQ(r.Reader.ErrorPart(), "word/document.xml");
        // 0 is the value for "no line": the part was refused as a whole, so no position in it can
        // be given.
        EXPECT_EQ(r.Reader.ErrorLine(), 0);
    }
}

TEST(DocxReaderPackage, AMissingFileIsAFileOpenError) {
    TRVDocXReader reader;
    // The folder does not exist, so opening fails before there is a byte to unpack. That is why
    // the code differs from the rvdocxreUnpack that empty or non-ZIP bytes give in the first test.
    EXPECT_FALSE(reader.ReadFromFile(u"/nonexistent/folder/file.docx"));
    EXPECT_EQ(reader.ErrorCode(), rvdocxreFileOpenError);
}

TEST(DocxReaderPackage, RelationsPathsOfParts) {
    // The folder _rels goes right behind the leading "word/", and ".rels" is added to the end of
    // the name.
    EXPECT_EQ(RVGetPartRelationsPath("word/document.xml"), "word/_rels/document.xml.rels");
    // A deeper folder stays behind _rels instead of in front of it: the insertion point is the
    // "word/" prefix, not the last slash.
    EXPECT_EQ(RVGetPartRelationsPath("word/sub/header1.xml"), "word/_rels/sub/header1.xml.rels");
    // Without the prefix there is nowhere to insert _rels, and the name just gets the extension.
    EXPECT_EQ(RVGetPartRelationsPath("main.xml"), "main.xml.rels");
    // The prefix is compared with its letter case, so "Word/" does not count as "word/" and is
    // treated like a name without it.
    EXPECT_EQ(RVGetPartRelationsPath("Word/document.xml"), "Word/document.xml.rels");
}

TEST(DocxReaderPackage, TheMainPartAndItsPartsAreFoundThroughTheRelationships) {
    // The main document under another name: its relationships come from word/_rels/, and they
    // name the styles part; a type written in another letter case is still found.
    const std::string pkgRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"/word/main.xml\"/></Relationships>";
    // Centring is the visible effect of this style: Alignment=2 in the trace can come from nowhere
    // else, so it shows that the styles part was found under its unusual name.
    const std::string styles = PartXml("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"X\"><w:name w:val=\"X\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
        "</w:style>");
    // Both ways of writing a target are covered: "/word/main.xml" starts at the package root,
    // while "my-styles.xml" is taken relative to the folder of the part that refers to it, giving
    // word/my-styles.xml.
    const std::string bytes = Pack({{"_rels/.rels", pkgRels},
        {"word/_rels/main.xml.rels", Relationships({{"STYLES", "my-styles.xml"}})},
        {"word/my-styles.xml", styles},
        {"word/main.xml", DocumentXml("<w:p><w:pPr><w:pStyle w:val=\"X\"/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>")}});
    DocxTraceRun r;
    // StyleSheetIndex=0 is the first style of the sheet, here the only one. A paragraph without a
    // style would have no such field at all, so 0 and absent must not be confused.
    EXPECT_EQ(r.Run(bytes),
        "StyleSheet\n"
        "NewUnicodeText \"c\" NewPara | char{} para{Alignment=2 StyleSheetIndex=0 TabsReady=1}\n"
        "EndParsing\n-> 0\n");
}

TEST(DocxReaderPackage, EveryPrefixOfAPackageFailsCleanly) {
    const std::string bytes = PackFolder("styles");
    // The uncut package is read first. Without this a package that is broken anyway would let the
    // loop below pass for the wrong reason; the ASSERT ends the test in that case.
    TRVDocXReader full;
    rtl::TBytesStream all(bytes);
    ASSERT_TRUE(full.ReadFromStream(&all));
    // Lengths 0, 7, 14 and so on, always below the full size, so the empty stream is included and
    // the complete package is not.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        TRVDocXReader reader;
        TRVTestReaderTrace trace;
        trace.Attach(&reader);
        rtl::TBytesStream s(bytes.substr(0, n));
        EXPECT_FALSE(reader.ReadFromStream(&s)) << n;
        // A ZIP archive keeps its directory at the end, so a cut at any length loses at least part
        // of it. The code is therefore the unpacking one whatever n is, and never one about the
        // content.
        EXPECT_EQ(reader.ErrorCode(), rvdocxreUnpack) << n;
        // No prefix may send an event, even where whole parts lie before the cut: a host must not
        // receive half a document that is then reported as failed.
        EXPECT_TRUE(trace.Lines().empty()) << n;
    }
}

TEST(DocxReaderPackage, APackageOfManySmallPartsReadsInLinearTimeAndMemory) {
    // 5,000 parts and as many relationships: only the parts the reader needs are extracted.
    TParts parts;
    // Pairs of relationship type and target, in the form the Relationships helper takes. The
    // targets lack "word/" because they are relative to the folder of the main document.
    std::vector<std::pair<std::string, std::string>> rels;
    for (Integer i = 0; i < 5000; ++i) {
        parts.emplace_back("word/media/p" + std::to_string(i) + ".xml", "<x/>");
        rels.emplace_back("image", "media/p" + std::to_string(i) + ".xml");
    }
    // Added after the loop, since the relationships part is one text made from the complete list.
    parts.emplace_back("word/_rels/document.xml.rels", Relationships(rels));
    const std::string bytes = BodyPackage("<w:p><w:r><w:t>x</w:t></w:r></w:p>", parts);
    // The extra parts and relationships leave no mark in the trace: it is the same as for the
    // minimal package of the first test.
    EXPECT_EQ(DocxTrace(bytes), "NewUnicodeText \"x\" NewPara\nEndParsing\n-> 0\n");
}

TEST(DocxReaderPackage, AParagraphOfManyTabsReadsInLinearTime) {
    // 100,000 tab stops (every position distinct) and 100,000 tab characters.
    std::string stops = "<w:tabs>";
    // Positions run from 1 to 100,000. They must differ for the count below to hold, as one stop
    // is expected for each w:tab written.
    for (Integer i = 0; i < 100000; ++i) stops += "<w:tab w:val=\"left\" w:pos=\"" + std::to_string(i + 1) + "\"/>";
    stops += "</w:tabs>";
    std::string tabs;
    for (Integer i = 0; i < 100000; ++i) tabs += "<w:tab/>";
    DocxTraceRun r(false);
    // Declared here and captured by reference: the handler runs during r.Run below, while both
    // counters are alive.
    Integer count = 0, stopCount = 0;
    // Counts while reading instead of comparing a text of 100,000 lines afterwards. The sink calls
    // this with the trace line of an event.
    r.Trace.AfterEvent = [&](const std::string& Line) {
        if (Line.rfind("NewUnicodeText \"\\u0009\"", 0) == 0) {
            ++count;
            // The stops are read inside the event, because CurParaProps describes the paragraph
            // being read at that moment. Once is enough, as all the tabs belong to the same
            // paragraph.
            if (count == 1) stopCount = r.Reader.CurParaProps()->Tabs()->Count();
        }
    };
    r.Run(BodyPackage("<w:p><w:pPr>" + stops + "</w:pPr><w:r>" + tabs + "</w:r></w:p>"));
    EXPECT_TRUE(r.Result);
    EXPECT_EQ(count, 100000);
    // No stop may be dropped or merged, so the paragraph still has all of them when its first text
    // is reported.
    EXPECT_EQ(stopCount, 100000);
}

// ---------------------------------------------------------------- content

TEST(DocxReaderContent, TheContentTrace) {
    // The bodies have no styles part, so a trace starts without a StyleSheet line. Where a case
    // has a w:sectPr it follows the paragraphs, yet it decides how the column break before it is
    // reported: RequiredPageBreak with w:num 1, the next text as NewLine with w:num 2. The section
    // must therefore be known before the content is walked.
    struct Case {
        const char* Name;
        // The children of w:body; BodyPackage makes a complete package around them.
        const char* Body;
        // NewPara marks the first text of a paragraph, NewLine the first after a line break,
        // ContinuePara the rest. A break is not an event; it shows in the position of the next
        // text, so a line with nothing on it needs an empty text: a, break, break, b gives "a"
        // NewPara, "" NewLine, "b" NewLine. In the table cases kind 0 comes first, 5 after each
        // cell's content, 4 after the last cell of the row and 1 at the end.
        const char* Trace;
    } cases[] = {
        {"an empty paragraph reports one empty text", "<w:p/>", "NewUnicodeText \"\" NewPara\n"},
        {"a run without reportable children still leaves the empty paragraph",
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:lastRenderedPageBreak/></w:r></w:p>", "NewUnicodeText \"\" NewPara\n"},
        {"a leading break: an empty text, then the next line", "<w:p><w:r><w:br/><w:t>a</w:t></w:r></w:p>",
         "NewUnicodeText \"\" NewPara\nNewUnicodeText \"a\" NewLine\n"},
        {"textWrapping is a line break, column a page break in a section of one column",
         "<w:p><w:r><w:t>a</w:t><w:br w:type=\"textWrapping\"/><w:t>b</w:t><w:br w:type=\"column\"/><w:t>c</w:t>"
         "</w:r></w:p><w:sectPr><w:cols w:num=\"1\"/></w:sectPr>",
         "NewUnicodeText \"a\" NewPara\nNewUnicodeText \"b\" NewLine\nRequiredPageBreak\n"
         "NewUnicodeText \"c\" ContinuePara\n"},
        {"a column break in a section of columns starts a line",
         "<w:p><w:r><w:t>a</w:t><w:br w:type=\"column\"/><w:t>b</w:t></w:r></w:p>"
         "<w:sectPr><w:cols w:num=\"2\" w:space=\"720\"/></w:sectPr>",
         "NewUnicodeText \"a\" NewPara\nNewUnicodeText \"b\" NewLine\n"},
        {"non-breaking and soft hyphens, a carriage return and an absolute tab",
         "<w:p><w:r><w:t>555</w:t><w:noBreakHyphen/><w:t>1234 hy</w:t><w:softHyphen/><w:t>phen</w:t><w:cr/>"
         "<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/><w:t>x</w:t></w:r></w:p>",
         "NewUnicodeText \"555\" NewPara\nNewUnicodeText \"\\u2011\" ContinuePara\n"
         "NewUnicodeText \"1234 hy\" ContinuePara\nNewUnicodeText \"\\u00AD\" ContinuePara\n"
         "NewUnicodeText \"phen\" ContinuePara\nNewUnicodeText \"\\u0009\" NewLine\n"
         "NewUnicodeText \"x\" ContinuePara\n"},
        {"two breaks in a row give an empty line",
         "<w:p><w:r><w:t>a</w:t><w:br/><w:br/><w:t>b</w:t></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara\nNewUnicodeText \"\" NewLine\nNewUnicodeText \"b\" NewLine\n"},
        {"a page break, then the rest of the paragraph",
         "<w:p><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara\nRequiredPageBreak\nNewUnicodeText \"b\" ContinuePara\n"},
        {"a paragraph holding only a page break keeps its empty paragraph",
         "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>", "RequiredPageBreak\nNewUnicodeText \"\" NewPara\n"},
        {"two tabs are two texts", "<w:p><w:r><w:tab/><w:tab/></w:r></w:p>",
         "NewUnicodeText \"\\u0009\" NewPara\nNewUnicodeText \"\\u0009\" ContinuePara\n"},
        {"an empty w:t counts only at a paragraph start",
         "<w:p><w:r><w:t></w:t><w:t></w:t><w:t>a</w:t></w:r></w:p>",
         "NewUnicodeText \"\" NewPara\nNewUnicodeText \"a\" ContinuePara\n"},
        {"white space is kept as written", "<w:p><w:r><w:t>  a  b </w:t></w:r></w:p>",
         "NewUnicodeText \"  a  b \" NewPara\n"},
        {"a bookmark alone: the bookmark, then the empty paragraph",
         "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"bm\"/><w:bookmarkEnd w:id=\"0\"/></w:p>",
         "BookmarkStart \"bm\"\nNewUnicodeText \"\" NewPara\n"},
        {"a bookmark where it stands among the runs; between paragraphs it is not reported",
         "<w:bookmarkStart w:id=\"1\" w:name=\"out\"/><w:p><w:r><w:t>a</w:t></w:r>"
         "<w:bookmarkStart w:id=\"0\" w:name=\"in\"/><w:r><w:t>b</w:t></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara\nBookmarkStart \"in\"\nNewUnicodeText \"b\" ContinuePara\n"},
        {"alternate content requiring wps: the choice",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>choice</w:t></mc:Choice>"
         "<mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "NewUnicodeText \"choice\" NewPara\n"},
        {"alternate content requiring something else: the fallback",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>choice</w:t></mc:Choice>"
         "<mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "NewUnicodeText \"fallback\" NewPara\n"},
        {"insertions, moves, smart tags, custom XML and content controls are read through; deletions not",
         "<w:sdt><w:sdtContent><w:p><w:r><w:t>toc</w:t></w:r></w:p></w:sdtContent></w:sdt>"
         "<w:p><w:ins><w:r><w:t>i</w:t></w:r></w:ins><w:del><w:r><w:delText>d</w:delText></w:r></w:del>"
         "<w:moveFrom><w:r><w:t>f</w:t></w:r></w:moveFrom><w:moveTo><w:r><w:t>t</w:t></w:r></w:moveTo>"
         "<w:smartTag><w:r><w:t>s</w:t></w:r></w:smartTag><w:customXml><w:r><w:t>c</w:t></w:r></w:customXml>"
         "<w:sdt><w:sdtContent><w:r><w:t>x</w:t></w:r></w:sdtContent></w:sdt></w:p>"
         "<w:customXml><w:p><w:r><w:t>block</w:t></w:r></w:p></w:customXml>",
         "NewUnicodeText \"toc\" NewPara\nNewUnicodeText \"i\" NewPara\nNewUnicodeText \"t\" ContinuePara\n"
         "NewUnicodeText \"s\" ContinuePara\nNewUnicodeText \"c\" ContinuePara\nNewUnicodeText \"x\" ContinuePara\n"
         "NewUnicodeText \"block\" NewPara\n"},
        {"a paragraph of deleted text only is an empty paragraph",
         "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>", "NewUnicodeText \"\" NewPara\n"},
        {"a hyperlink keeps its text; a simple PAGE field is a page number instead of its result",
         "<w:p><w:hyperlink r:id=\"rId5\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
         "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
         "NewUnicodeText \"link\" NewPara\nNewPageNumber ContinuePara type=0\n"},
        {"a TAB written inside the text is a tab of its own",
         "<w:p><w:r><w:t>a\tb\t</w:t><w:t>\tc</w:t></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara\nNewUnicodeText \"\\u0009\" ContinuePara\nNewUnicodeText \"b\" ContinuePara\n"
         "NewUnicodeText \"\\u0009\" ContinuePara\nNewUnicodeText \"\\u0009\" ContinuePara\n"
         "NewUnicodeText \"c\" ContinuePara\n"},
        {"a page break before a paragraph (none when switched off, none in a table cell)",
         "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:pageBreakBefore w:val=\"0\"/></w:pPr></w:p>"
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr><w:tc><w:p><w:pPr><w:pageBreakBefore/></w:pPr>"
         "</w:p></w:tc></w:tr></w:tbl>",
         "NewUnicodeText \"a\" NewPara\nRequiredPageBreak\nNewUnicodeText \"b\" NewPara\nNewUnicodeText \"\" NewPara\n"
         "Table kind=0 root=0 processed=0 -> 0\nNewUnicodeText \"\" NewPara\nTable kind=5 root=0 processed=0 -> 0\n"
         "Table kind=4 root=0 processed=0 -> 0\nTable kind=1 root=0 processed=0 -> 0\n"},
        {"a symbol in a symbol font", "<w:p><w:r><w:sym w:font=\"Symbol\" w:char=\"F061\"/></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara\n"},
        {"a symbol code that is not hex is skipped", "<w:p><w:r><w:sym w:font=\"Symbol\" w:char=\"zz\"/></w:r></w:p>",
         "NewUnicodeText \"\" NewPara\n"},
        {"a table without a grid still reports its cells",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>"
         "</w:tc></w:tr></w:tbl>",
         "Table kind=0 root=0 processed=0 -> 0\nNewUnicodeText \"a\" NewPara\nTable kind=5 root=0 processed=0 -> 0\n"
         "NewUnicodeText \"b\" NewPara\nTable kind=5 root=0 processed=0 -> 0\nTable kind=4 root=0 processed=0 -> 0\n"
         "Table kind=1 root=0 processed=0 -> 0\n"},
        {"math is skipped without a converter", "<w:p><m:oMath xmlns:m=\"x\"><m:r><m:t>x</m:t></m:r></m:oMath></w:p>",
         "NewUnicodeText \"\" NewPara\n"},
        {"elements of another namespace prefix are not content",
         "<w:p><x:r xmlns:x=\"urn:x\"><x:t>no</x:t></x:r><w:r><w:t>yes</w:t></w:r></w:p>",
         "NewUnicodeText \"yes\" NewPara\n"},
    };
    // EndParsing and code 0 are the same for all the cases and are added here. Even the ones with
    // unreadable details, such as the symbol code "zz", count as successful reads.
    for (const Case& c : cases)
        EXPECT_EQ(DocxTrace(BodyPackage(c.Body)), std::string(c.Trace) + "EndParsing\n-> 0\n") << c.Name;
}

TEST(DocxReaderContent, BidiOverridesSetTheDirectionOfTheirRunsOnly) {
    DocxTraceRun r;
    // Mode 2 is in the char record of the first run and gone from the second, and the para record
    // never has it: an override applies to the text inside w:bdo and must neither leak into the
    // next run nor turn the paragraph.
    EXPECT_EQ(r.Run(BodyPackage("<w:p><w:bdo w:val=\"rtl\"><w:r><w:t>r</w:t></w:r></w:bdo><w:r><w:t>l</w:t></w:r>"
                                "</w:p>")),
        "NewUnicodeText \"r\" NewPara | char{BiDiMode=2} para{TabsReady=1}\n"
        "NewUnicodeText \"l\" ContinuePara | char{} para{TabsReady=1}\n"
        "EndParsing\n-> 0\n");
}

// ---------------------------------------------------------------- formatting

const char* const ResolutionStyles =
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" w:hAnsi=\"Plain\"/>"
    "<w:sz w:val=\"22\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\"/></w:pPr>"
    "</w:pPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:pPr><w:jc w:val=\"center\"/><w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"H2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"H\"/>"
    "<w:rPr><w:sz w:val=\"26\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Base\"><w:name w:val=\"Base\"/><w:rPr><w:strike/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Em\"><w:name w:val=\"Em\"/><w:basedOn w:val=\"Base\"/>"
    "<w:rPr><w:caps/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Self\"><w:name w:val=\"Self\"/><w:basedOn w:val=\"Self\"/>"
    "<w:rPr><w:u w:val=\"single\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"C1\"><w:name w:val=\"C1\"/><w:basedOn w:val=\"C2\"/>"
    "<w:pPr><w:jc w:val=\"right\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"C2\"><w:name w:val=\"C2\"/><w:basedOn w:val=\"C1\"/>"
    "<w:pPr><w:keepNext/></w:pPr></w:style>";

// Deliberately incomplete: of the colours it defines only dk1 and accent1. A lookup of another
// one, such as accent2 or background1, shows the built-in default instead, which the theme test
// below relies on.
const char* const ResolutionTheme =
    "<a:themeElements><a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"101010\"/></a:dk1>"
    "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>"
    "<a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"MajorSerif\"/><a:ea typeface=\"\"/>"
    "<a:cs typeface=\"MajorCS\"/></a:majorFont><a:minorFont><a:latin typeface=\"MinorSans\"/>"
    "<a:ea typeface=\"MinorEA\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme></a:themeElements>";

// Puts a body into a package with styles, theme and settings. The cases that use it share these
// layers, so a change to the styles, the theme or the mapping alters nearly all of their expected
// records.
std::string ResolutionPackage(const std::string& Body) {
    const std::string theme = "<?xml version=\"1.0\"?><a:theme "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                              std::string(ResolutionTheme) + "</a:theme>";
    // Paragraph and character styles share one numbering in the order they are written: Normal 0,
    // H 1, H2 2, Base 3, Em 4, Self 5, C1 6, C2 7. The StyleSheetIndex values in the traces are
    // these numbers, so a new style belongs at the end. The settings map t1 to dark1, through
    // which text1 reaches the theme's dk1.
    return BodyPackage(Body, {{"word/styles.xml", PartXml("w:styles", ResolutionStyles)},
                                 {"word/theme/theme1.xml", theme},
                                 {"word/settings.xml", PartXml("w:settings", "<w:clrSchemeMapping w:t1=\"dark1\"/>")}});
}

// Later layers replace single properties of earlier ones. For H2 the size goes 22 from the
// defaults, 32 from H, 26 from H2 itself; italic comes from Normal and bold from H; centring is
// H's, and the 160 after the paragraph is still that of the defaults. The level is 2, from the
// name "heading 2", although H brings an outline level of its own.
TEST(DocxReaderFormatting, TheLayersOfParagraphAndRunFormatting) {
    // StyleNormal is a set of bits, as the cases show: 1 bold, 2 italic, 4 underline, 8 strikeout.
    // H2 gives 0x3, bold and italic. Em gives 0xA, Normal's italic plus the strikeout of Base, and
    // its caps are in StyleEx. Self gives 0x4 alone, because it is not based on Normal. Alignment
    // is 2 for centre and 1 for right.
    struct Case {
        const char* Name;
        // Elements are written in the order that matters to the case: in the highlight case
        // w:highlight stands before w:shd and must survive it, giving yellow. In the second run
        // the highlight is "none", so the fill 00FF00 colours the background. A w:position of -3
        // is in half-points, -1.5 pt, and comes out as -1.
        const char* Body;
        // A field at its default is not written, so the absence of one is also checked: w:wordWrap
        // with "0" leaves no WordWrap field, while "off" gives WordWrap=0. Colours have 0xFF in
        // front of the RGB value: accent1, 4F81BD, becomes 0xFF4F81BD, and the theme colour wins
        // over the "000000" written beside it.
        const char* Trace;
    } cases[] = {
        {"no style: Normal's formatting with index -1 over the document defaults",
         "<w:p><w:r><w:t>n</w:t></w:r></w:p>",
         "NewUnicodeText \"n\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"a based-on chain: document defaults, Normal, the heading; its index; the level of its name",
         "<w:p><w:pPr><w:pStyle w:val=\"H2\"/></w:pPr><w:r><w:t>h</w:t></w:r></w:p>",
         "NewUnicodeText \"h\" NewPara | char{SizeDoubleNormal=26 StyleNormal=0x3 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{OutlineLevel=2 SpaceAfterTw=160 Alignment=2 StyleSheetIndex=2 TabsReady=1}\n"},
        {"w:b w:val=0 switches inherited bold off; direct paragraph formatting on top",
         "<w:p><w:pPr><w:pStyle w:val=\"H\"/><w:jc w:val=\"right\"/></w:pPr><w:r><w:rPr><w:b w:val=\"0\"/></w:rPr>"
         "<w:t>x</w:t></w:r></w:p>",
         "NewUnicodeText \"x\" NewPara | char{SizeDoubleNormal=32 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{OutlineLevel=1 SpaceAfterTw=160 Alignment=1 StyleSheetIndex=1 TabsReady=1}\n"},
        {"a character style chain, farthest base first; its index",
         "<w:p><w:r><w:rPr><w:rStyle w:val=\"Em\"/></w:rPr><w:t>e</w:t></w:r></w:p>",
         "NewUnicodeText \"e\" NewPara | char{StyleSheetIndex=4 SizeDoubleNormal=22 StyleNormal=0xA StyleEx=0x1 "
         "FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"a style based on itself and a loop of two are resolved once each",
         "<w:p><w:pPr><w:pStyle w:val=\"Self\"/></w:pPr></w:p><w:p><w:pPr><w:pStyle w:val=\"C1\"/></w:pPr></w:p>",
         "NewUnicodeText \"\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x4 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 StyleSheetIndex=5 TabsReady=1}\n"
         "NewUnicodeText \"\" NewPara | char{SizeDoubleNormal=22 FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} "
         "para{SpaceAfterTw=160 Alignment=1 StyleSheetIndex=6 KeepWithNext=1 TabsReady=1}\n"},
        {"an unknown paragraph or character style counts as absent",
         "<w:p><w:pPr><w:pStyle w:val=\"Nope\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Nope\"/></w:rPr><w:t>u</w:t>"
         "</w:r></w:p>",
         "NewUnicodeText \"u\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"theme fonts: major, east Asian and complex script; the Ascii slot gives nothing",
         "<w:p><w:r><w:rPr><w:rFonts w:asciiTheme=\"majorHAnsi\" w:eastAsiaTheme=\"minorEastAsia\" "
         "w:csTheme=\"majorBidi\" w:hAnsiTheme=\"minorAscii\" w:hAnsi=\"Given\"/></w:rPr><w:t>f</w:t></w:r></w:p>",
         "NewUnicodeText \"f\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MajorSerif\" "
         "FontNameHANSI=\"Given\" FontNameEastAsia=\"MinorEA\" FontNameCS=\"MajorCS\"} "
         "para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"theme colours through the mapping: text1 is dark1 of the theme; accent1",
         "<w:p><w:r><w:rPr><w:color w:val=\"000000\" w:themeColor=\"text1\"/></w:rPr><w:t>a</w:t></w:r>"
         "<w:r><w:rPr><w:color w:val=\"000000\" w:themeColor=\"accent1\"/></w:rPr><w:t>b</w:t></w:r></w:p>",
         "NewUnicodeText \"a\" NewPara | char{Color=0xFF101010 SizeDoubleNormal=22 StyleNormal=0x2 "
         "FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"
         "NewUnicodeText \"b\" ContinuePara | char{Color=0xFF4F81BD SizeDoubleNormal=22 StyleNormal=0x2 "
         "FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"highlight then shading keeps the highlight; shading alone colours the background; position -3 is -1 pt",
         "<w:p><w:r><w:rPr><w:highlight w:val=\"yellow\"/><w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:rPr>"
         "<w:t>h</w:t></w:r><w:r><w:rPr><w:highlight w:val=\"none\"/><w:shd w:val=\"clear\" w:fill=\"00FF00\"/>"
         "<w:position w:val=\"-3\"/></w:rPr><w:t>s</w:t></w:r></w:p>",
         "NewUnicodeText \"h\" NewPara | char{BackColor=0xFFFFFF00 SizeDoubleNormal=22 HasHighlight=1 StyleNormal=0x2 "
         "FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"
         "NewUnicodeText \"s\" ContinuePara | char{BackColor=0xFF00FF00 SizeDoubleNormal=22 VShiftPt=-1 "
         "StyleNormal=0x2 FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"an empty paragraph takes its paragraph mark's formatting",
         "<w:p><w:pPr><w:rPr><w:rStyle w:val=\"Base\"/><w:sz w:val=\"40\"/></w:rPr></w:pPr></w:p>",
         "NewUnicodeText \"\" NewPara | char{StyleSheetIndex=3 SizeDoubleNormal=40 StyleNormal=0xA "
         "FontNameASCII=\"MinorSans\" FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 TabsReady=1}\n"},
        {"hidden text, word wrap compared with off, widow control, keep lines",
         "<w:p><w:pPr><w:wordWrap w:val=\"0\"/><w:widowControl w:val=\"0\"/><w:keepLines/></w:pPr>"
         "<w:r><w:rPr><w:vanish/></w:rPr><w:t>v</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:wordWrap w:val=\"off\"/></w:pPr><w:r><w:t>w</w:t></w:r></w:p>",
         "NewUnicodeText \"v\" NewPara | char{Hidden=1 SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{SpaceAfterTw=160 KeepLinesTogether=1 WidowOrphanControl=2 TabsReady=1}\n"
         "NewUnicodeText \"w\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{WordWrap=0 SpaceAfterTw=160 TabsReady=1}\n"},
        {"w:start and w:end name the leading and trailing sides: right and left in a right-to-left paragraph, "
         "whether the direction comes before or after the indents",
         "<w:p><w:pPr><w:ind w:start=\"300\" w:end=\"40\"/></w:pPr><w:r><w:t>l</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:bidi/><w:ind w:start=\"300\" w:end=\"40\"/></w:pPr><w:r><w:t>r</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:ind w:start=\"300\"/><w:bidi/></w:pPr><w:r><w:t>s</w:t></w:r></w:p>",
         "NewUnicodeText \"l\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{LeftIndentTw=300 RightIndentTw=40 SpaceAfterTw=160 TabsReady=1}\n"
         "NewUnicodeText \"r\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{LeftIndentTw=40 RightIndentTw=300 SpaceAfterTw=160 Alignment=1 BiDiMode=2 TabsReady=1}\n"
         "NewUnicodeText \"s\" NewPara | char{SizeDoubleNormal=22 StyleNormal=0x2 FontNameASCII=\"MinorSans\" "
         "FontNameHANSI=\"Plain\"} para{RightIndentTw=300 SpaceAfterTw=160 Alignment=1 BiDiMode=2 TabsReady=1}\n"},
    };
    for (const Case& c : cases) {
        // Built with the records on, as the formatting is visible in them only.
        DocxTraceRun r;
        // The StyleSheet line comes first here, since the package has a styles part that can be
        // read; it is sent once, before any content.
        EXPECT_EQ(r.Run(ResolutionPackage(c.Body)), std::string("StyleSheet\n") + c.Trace + "EndParsing\n-> 0\n")
            << c.Name;
    }
}

// The para{} part of each text event of a trace, one a line.
std::string ParaPartsOfTrace(const std::string& Trace) {
    std::string out;
    // Takes the text from "para{" to the end of the line, which works because the para record is
    // the last thing a text event writes. Searching on from at + 1 finds the next one. Lines
    // without a record, such as StyleSheet and EndParsing, add nothing, and a trace made without
    // snapshots gives an empty result.
    for (size_t at = Trace.find("para{"); at != std::string::npos; at = Trace.find("para{", at + 1))
        out += Trace.substr(at, Trace.find('\n', at) - at) + "\n";
    return out;
}

// The sides have to be kept as "start" and "end" until the paragraph's direction is known. For S
// turned right to left, start 300 becomes the right indent and end 40 the left one. If the style
// were turned into left and right when it is read, the paragraph would get 300 on the left.
TEST(DocxReaderFormatting, SidesNamedByDirectionInStylesFollowTheParagraphsOwnDirection) {
    // The defaults and the styles name sides by w:start and w:end without a direction of their
    // own; the paragraphs that turn right to left themselves get those sides mirrored: through
    // a based-on chain, under a style's own w:left, and in a style that runs right to left
    // itself.
    const std::string styles = PartXml("w:styles",
        "<w:docDefaults><w:pPrDefault><w:pPr><w:ind w:end=\"20\"/></w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"S\"><w:name w:val=\"S\"/><w:pPr><w:ind w:start=\"300\" "
        "w:end=\"40\"/><w:pBdr><w:start w:val=\"single\" w:sz=\"8\"/></w:pBdr></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"T\"><w:name w:val=\"T\"/><w:basedOn w:val=\"S\"/><w:pPr>"
        "<w:jc w:val=\"center\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"D\"><w:name w:val=\"D\"/><w:pPr><w:ind w:left=\"100\"/>"
        "</w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"R\"><w:name w:val=\"R\"/><w:pPr><w:bidi/><w:ind "
        "w:start=\"500\"/></w:pPr></w:style>");
    struct Case {
        const char* Name;
        // The children of w:pPr. w:bidi stands after the style in some cases and before it in
        // others; the sides come out the same, so the order in which the two are met must not
        // matter.
        const char* PPr;
        // The styles are numbered Normal 0, S 1, T 2, D 3, R 4. A right-to-left paragraph without
        // an alignment of its own shows Alignment=1, while the centring of T stays 2. In the case
        // of D, the end of the defaults, 20, would be the left side, but the style's own w:left of
        // 100 replaces it and nothing is left for the right.
        const char* Para;
    } cases[] = {
        {"left to right: start is the left side", "<w:pStyle w:val=\"S\"/>",
         "para{LeftIndentTw=300 RightIndentTw=40 StyleSheetIndex=1 TabsReady=1 border{L=1/12700/0xFF000000/0}}"},
        {"the paragraph turns right to left: start is the right side, the border moves with it",
         "<w:pStyle w:val=\"S\"/><w:bidi/>",
         "para{LeftIndentTw=40 RightIndentTw=300 Alignment=1 BiDiMode=2 StyleSheetIndex=1 TabsReady=1 border{R=1/12700/0xFF000000/0}}"},
        {"the same through a based-on style", "<w:bidi/><w:pStyle w:val=\"T\"/>",
         "para{LeftIndentTw=40 RightIndentTw=300 Alignment=2 BiDiMode=2 StyleSheetIndex=2 TabsReady=1 "
         "border{R=1/12700/0xFF000000/0}}"},
        {"a direct w:start still wins over the style's", "<w:pStyle w:val=\"S\"/><w:bidi/><w:ind w:start=\"7\"/>",
         "para{LeftIndentTw=40 RightIndentTw=7 Alignment=1 BiDiMode=2 StyleSheetIndex=1 TabsReady=1 border{R=1/12700/0xFF000000/0}}"},
        {"no style: the defaults' end is the left side", "<w:bidi/>", "para{LeftIndentTw=20 Alignment=1 BiDiMode=2 TabsReady=1}"},
        {"no style, left to right: the defaults' end is the right side", "", "para{RightIndentTw=20 TabsReady=1}"},
        {"a style's own w:left wins over the defaults' end", "<w:pStyle w:val=\"D\"/><w:bidi/>",
         "para{LeftIndentTw=100 Alignment=1 BiDiMode=2 StyleSheetIndex=3 TabsReady=1}"},
        {"a style that runs right to left itself", "<w:pStyle w:val=\"R\"/>",
         "para{LeftIndentTw=20 RightIndentTw=500 Alignment=1 BiDiMode=2 StyleSheetIndex=4 TabsReady=1}"},
    };
    for (const Case& c : cases) {
        DocxTraceRun r;
        // One run with one text gives one text event, so the extracted part is a single line to
        // compare with.
        const std::string body = std::string("<w:p><w:pPr>") + c.PPr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
        // The whole trace is kept beside the extracted part, so that a failing case prints all
        // events and not just the record that differs.
        const std::string trace = r.Run(BodyPackage(body, {{"word/styles.xml", styles}}));
        EXPECT_EQ(ParaPartsOfTrace(trace), std::string(c.Para) + "\n") << c.Name << "\n" << trace;
    }
}

// Three states have to be told apart: BiDiMode=2 for right to left, 1 for a direction switched off
// over an inherited one, and no field where nothing was set. Treating "off" as "not set" would let
// the style's w:bidi show through again.
TEST(DocxReaderFormatting, AParagraphsBidiOffTurnsAnInheritedRightToLeftDirectionBackToLeftToRight) {
    // A right-to-left style with physical sides, a style based on it that switches the direction
    // off, and paragraphs that switch it off themselves: off means left to right (and w:start
    // then names the left side); without an inherited direction, off leaves none.
    const std::string styles = PartXml("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"R\"><w:name w:val=\"R\"/><w:pPr><w:bidi/><w:ind "
        "w:left=\"600\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"L\"><w:name w:val=\"L\"/><w:basedOn w:val=\"R\"/><w:pPr>"
        "<w:bidi w:val=\"0\"/></w:pPr></w:style>");
    struct Case {
        const char* Name;
        // The indent in style R is a w:left, a physical side, so its 600 stays on the left in
        // either direction. In the case with w:start after the switch, start means left again, and
        // its 30 replaces that 600.
        const char* PPr;
        // Alignment=1 comes with the right-to-left direction, as no style here has a w:jc. It must
        // disappear together with the direction and return when a paragraph of style L turns it on
        // again.
        const char* Para;
    } cases[] = {
        {"the style runs right to left", "<w:pStyle w:val=\"R\"/>",
         "para{LeftIndentTw=600 Alignment=1 BiDiMode=2 StyleSheetIndex=1 TabsReady=1}"},
        {"the paragraph switches it off", "<w:pStyle w:val=\"R\"/><w:bidi w:val=\"0\"/>",
         "para{LeftIndentTw=600 BiDiMode=1 StyleSheetIndex=1 TabsReady=1}"},
        {"switched off by w:val false, with w:start after it", "<w:pStyle w:val=\"R\"/><w:bidi w:val=\"false\"/>"
         "<w:ind w:start=\"30\"/>",
         "para{LeftIndentTw=30 BiDiMode=1 StyleSheetIndex=1 TabsReady=1}"},
        {"a style based on it switches it off", "<w:pStyle w:val=\"L\"/>",
         "para{LeftIndentTw=600 BiDiMode=1 StyleSheetIndex=2 TabsReady=1}"},
        {"and a paragraph of that style turns it on again", "<w:pStyle w:val=\"L\"/><w:bidi/>",
         "para{LeftIndentTw=600 Alignment=1 BiDiMode=2 StyleSheetIndex=2 TabsReady=1}"},
        {"nothing inherited: off leaves no direction", "<w:bidi w:val=\"0\"/>", "para{TabsReady=1}"},
    };
    // A run for each case: the styles are the same, but the reader has to resolve them afresh for
    // the paragraph's own settings.
    for (const Case& c : cases) {
        DocxTraceRun r;
        const std::string body = std::string("<w:p><w:pPr>") + c.PPr + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
        const std::string trace = r.Run(BodyPackage(body, {{"word/styles.xml", styles}}));
        EXPECT_EQ(ParaPartsOfTrace(trace), std::string(c.Para) + "\n") << c.Name << "\n" << trace;
    }
}

TEST(DocxReaderFormatting, HeadingStylesWithoutTheirOwnOutlineLevelTakeTheLevelOfTheirName) {
    // "heading N" styles: the name's level over the base's, an own w:outlineLvl over the name's;
    // other names keep what their base gives.
    const std::string styles = PartXml("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"H1\"><w:name w:val=\"heading 1\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"H1\"/>"
        "</w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"H3\"><w:name w:val=\"heading 3\"/><w:basedOn w:val=\"H2\"/>"
        "<w:pPr><w:outlineLvl w:val=\"5\"/></w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"T\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"H1\"/>"
        "</w:style>"
        "<w:style w:type=\"character\" w:styleId=\"C\"><w:name w:val=\"heading 4\"/></w:style>");
    // The four paragraphs below use the four paragraph styles in the order of the sheet, so the
    // line number in the expected text is also the style's index.
    DocxTraceRun r;
    const std::string body =
        "<w:p><w:pPr><w:pStyle w:val=\"H1\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"H2\"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"H3\"/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"T\"/></w:pPr><w:r><w:t>d</w:t></w:r></w:p>";
    const std::string trace = r.Run(BodyPackage(body, {{"word/styles.xml", styles}}));
    // w:outlineLvl counts from 0 and OutlineLevel from 1, so H3's own value 5 is reported as 6 and
    // not as the 3 of its name. Title has no level in its name and keeps the 1 that it gets from
    // H1.
    EXPECT_EQ(ParaPartsOfTrace(trace),
              "para{OutlineLevel=1 StyleSheetIndex=0 TabsReady=1}\n"
              "para{OutlineLevel=2 StyleSheetIndex=1 TabsReady=1}\n"
              "para{OutlineLevel=6 StyleSheetIndex=2 TabsReady=1}\n"
              "para{OutlineLevel=1 StyleSheetIndex=3 TabsReady=1}\n")
        << trace;
    // A character style's name gives no paragraph level.
    EXPECT_FALSE(r.Reader.OOXMLStyleSheet()->Items(4)->FValidParaProperties.Contains(rppOutlineLvl));
}

// Checks the sheet and the theme lookups directly, without going through the formatting of a
// paragraph, so a failure here tells a wrong table from a wrong resolution.
TEST(DocxReaderFormatting, TheStyleSheetEntriesAndTheTheme) {
    DocxTraceRun r;
    r.Run(ResolutionPackage("<w:p/>"));
    // The sheet belongs to the reader, so the pointer is good as long as r is.
    TRVOOXMLStyleSheet* sheet = r.Reader.OOXMLStyleSheet();
    // An ASSERT, since with another number of styles the entries listed below would not line up.
    ASSERT_EQ(sheet->Count(), 8);
    std::string s;
    for (Integer i = 0; i < sheet->Count(); ++i) {
        TRVOOXMLStyleSheetEntry* e = sheet->Items(i);
        // Each entry becomes id:type:base, so one string comparison checks the order, the kinds
        // and the links together.
        s += rtl::ToUTF8(e->StyleId()) + ":" + std::to_string(e->StyleType()) + ":" + std::to_string(e->BasedOnIndex()) +
             " ";
    }
    // Type 1 is a paragraph style and 0 a character style; a base of -1 means none. Em points to
    // entry 3, Base. The sheet keeps the links as written, including Self pointing to itself and
    // C1 and C2 pointing to each other, so whoever follows BasedOnIndex must guard against going
    // round. C1 also shows that a base further down the part is found.
    EXPECT_EQ(s, "Normal:1:-1 H:1:0 H2:1:1 Base:0:-1 Em:0:3 Self:1:5 C1:1:7 C2:1:6 ");
    // Minor or major picks the font group, and the rest of the name picks the Latin, east Asian or
    // complex script font in it.
    EXPECT_EQ(r.Reader.GetThemeFontName(u"minorHAnsi"), u"MinorSans");
    EXPECT_EQ(r.Reader.GetThemeFontName(u"majorBidi"), u"MajorCS");
    // The Ascii form is not among the known names and gives an empty result, exactly like a
    // made-up name. The formatting test above depends on this: there the font written in w:hAnsi,
    // "Given", stays in force.
    EXPECT_EQ(r.Reader.GetThemeFontName(u"minorAscii"), u"");
    EXPECT_EQ(r.Reader.GetThemeFontName(u"other"), u"");
    // The mapping: 16 rows, the short names beside the long ones.
    const TRVStringList* map = r.Reader.ColorSchemeMapping();
    EXPECT_EQ(map->Count(), 24);
    // Two steps: text1 is looked up in the mapping and gives dark1, then the theme gives 101010
    // for it.
    EXPECT_EQ(RVGetThemeColor(u"text1", map, 0), 0xFF101010u);
    // The short name has to lead to the same colour as the long one.
    EXPECT_EQ(RVGetThemeColor(u"t1", map, 0), 0xFF101010u);
    EXPECT_EQ(RVGetThemeColor(u"background1", map, 0), 0xFFFFFFFFu);  // the default: the theme has no light1
    // This theme has no accent2 either, so the value is the built-in one. Accent1, which the theme
    // does define, is covered by the formatting cases above.
    EXPECT_EQ(RVGetThemeColor(u"accent2", map, 0), 0xFFED7D31u);
    // With a null argument the answer is the Latin font of the minor group.
    EXPECT_EQ(r.Reader.GetMarkerFontName(nullptr), u"MinorSans");
}

// The two schemes are taken over together or not at all: dk1 is well formed here, yet without an
// a:fontScheme it is dropped as well.
TEST(DocxReaderFormatting, AThemeWithoutFontsGivesNoColoursEither) {
    const std::string theme = "<?xml version=\"1.0\"?><a:theme "
                              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                              "<a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"101010\"/></a:dk1></a:clrScheme>"
                              "</a:themeElements></a:theme>";
    DocxTraceRun r;
    // The settings part is there but holds no mapping, so the names below go through the default
    // one.
    r.Run(BodyPackage("<w:p/>", {{"word/theme/theme1.xml", theme}, {"word/settings.xml", PartXml("w:settings", "")}}));
    EXPECT_EQ(r.Reader.ColorScheme()->Count(), 0);
    // The theme's dk1 would have given 0xFF101010; plain black shows that the default colour is
    // used.
    EXPECT_EQ(RVGetThemeColor(u"text1", r.Reader.ColorSchemeMapping(), 0), 0xFF000000u);
    // With no theme font to take, the marker font falls back to a fixed name. Compare the previous
    // test, where the same call gives the theme's minor font.
    EXPECT_EQ(r.Reader.GetMarkerFontName(nullptr), u"Arial");
}

// ---------------------------------------------------------------- notes, headers, sections

TEST(DocxReaderNotes, NotesAreReadInlineAndTheTextAfterKeepsItsFormatting) {
    DocxTraceRun r(false);
    // This is the sink's answer to the opening event of a header or footer. With true the reader
    // goes on to report the part's text and a closing event; the test with false further down
    // shows the other course.
    r.Trace.HeaderFooterSupported = true;
    // A note opens with 0 and then 1, an endnote adds 2, and each ends with 3, even where it has
    // no text. A 0 at NewPara without a 1 behind it stands at the head of a note's own text. After
    // a note the paragraph goes on with ContinuePara, so its position outlives the paragraphs
    // inside. Headers and footers come after the whole body and before EndParsing, each between
    // start=1 and start=0.
    EXPECT_EQ(r.Run(PackFolder("notes_hf")),
        "NewUnicodeText \"Text\" NewPara\n"
        "Note what=0 ContinuePara\n"
        "Note what=1 ContinuePara\n"
        "Note what=0 NewPara\n"
        "NewUnicodeText \" The footnote text.\" ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "NewUnicodeText \" more\" ContinuePara\n"
        "NoteText \"*\"\n"
        "Note what=0 ContinuePara\n"
        "Note what=1 ContinuePara\n"
        "NewUnicodeText \"Custom marked footnote.\" NewPara\n"
        "Note what=3 ContinuePara\n"
        "NewUnicodeText \" and\" ContinuePara\n"
        "Note what=0 ContinuePara\n"
        "Note what=1 ContinuePara\n"
        "Note what=2 ContinuePara\n"
        "Note what=0 NewPara\n"
        "NewUnicodeText \" The endnote text.\" ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "Note what=0 ContinuePara\n"
        "Note what=1 ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "NewUnicodeText \".\" ContinuePara\n"
        "HeaderFooter type=1 start=1 supported=0 -> 1\n"
        "NewUnicodeText \"Default header\" NewPara\n"
        "HeaderFooter type=1 start=0 supported=1 -> 1\n"
        "HeaderFooter type=2 start=1 supported=0 -> 1\n"
        "NewUnicodeText \"Default footer\" NewPara\n"
        "HeaderFooter type=2 start=0 supported=1 -> 1\n"
        "HeaderFooter type=3 start=1 supported=0 -> 1\n"
        "NewUnicodeText \"Even header\" NewPara\n"
        "HeaderFooter type=3 start=0 supported=1 -> 1\n"
        "HeaderFooter type=4 start=1 supported=0 -> 1\n"
        "NewUnicodeText \"Even footer\" NewPara\n"
        "HeaderFooter type=4 start=0 supported=1 -> 1\n"
        "HeaderFooter type=5 start=1 supported=0 -> 1\n"
        "NewUnicodeText \"First page header\" NewPara\n"
        "HeaderFooter type=5 start=0 supported=1 -> 1\n"
        "EndParsing\n-> 0\n");
    TRVRTFDocProperties* d = r.Reader.DocProps();
    // The page is wider than high and the Landscape flag below is set as well; the width and
    // height are expected as they are and not swapped because of the flag.
    EXPECT_EQ(d->PaperWidthTw(), 15840);
    EXPECT_EQ(d->PaperHeightTw(), 12240);
    EXPECT_TRUE(d->Landscape());
    EXPECT_EQ(d->LeftMarginTw(), 1300);
    EXPECT_EQ(d->TopMarginTw(), 1000);
    EXPECT_EQ(d->RightMarginTw(), 1100);
    EXPECT_EQ(d->BottomMarginTw(), 1200);
    EXPECT_EQ(d->PageNumberStart(), 5);
    // FacingPages and MirrorMargins are separate properties: here the first is set without the
    // second, and the settings test at the end has it the other way round.
    EXPECT_TRUE(d->FacingPages());
    EXPECT_FALSE(d->MirrorMargins());
    EXPECT_TRUE(d->FootnotePageRestart());
    EXPECT_EQ(d->FootnoteNumbering(), rtf_seqLowerRoman);
    EXPECT_EQ(d->EndnoteNumbering(), rtf_seqUpperAlpha);
    // The distances of the header and footer, the title page flag and the page number format are
    // checked in the section's record, while the paper and margins above are checked in the
    // document properties.
    TRVOOXMLSectionProperties* s = r.Reader.SectionProperties();
    EXPECT_EQ(s->HeaderYTw(), 500);
    EXPECT_EQ(s->FooterYTw(), 600);
    EXPECT_TRUE(s->HasTitlePage());
    EXPECT_EQ(s->PageNumberType(), rtf_pntUpperRoman);
    // The path is recorded although no event came for it: the trace above ends with type 5, the
    // first page header. A recorded path is therefore no promise that the part could be read.
    EXPECT_EQ(s->HeaderFooters[rtf_hf_FooterF], u"word/missing.xml");
}

TEST(DocxReaderNotes, WithoutHandlersNoNotePartOrHeaderIsReported) {
    // No sink here: a plain reader with a single handler, so the handlers for notes and for
    // headers and footers stay unset.
    TRVDocXReader reader;
    std::string text;
    // The bar after each text keeps the events apart, so that a text split differently would also
    // show up as a difference.
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& Text, TRVRTFPosition) {
        text += rtl::ToUTF8(Text) + "|";
    };
    rtl::TBytesStream s(PackFolder("notes_hf"));
    ASSERT_TRUE(reader.ReadFromStream(&s));
    // The same package as in the test before. The texts inside the notes and the headers are left
    // out, and the custom mark "*", which is a NoteText event when notes are handled, arrives as
    // ordinary text so that it is not lost.
    EXPECT_EQ(text, "Text| more|*| and|.|");
    // Without a handler the reader does not even record the path of the header, unlike in the test
    // before, where the path of a footer that gave no event was kept.
    EXPECT_TRUE(reader.SectionProperties()->HeaderFooters[rtf_hf_Header].empty());
}

TEST(DocxReaderNotes, NotesThatReferToEachOtherEnd) {
    // Footnote 1 refers to itself twice and to footnote 2, which refers to 1: every note is read
    // once inside the outermost one.
    const std::string notes = PartXml("w:footnotes",
        "<w:footnote w:id=\"1\"><w:p><w:r><w:t>one</w:t><w:footnoteReference w:id=\"1\"/>"
        "<w:footnoteReference w:id=\"2\"/><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>"
        "<w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>");
    DocxTraceRun r(false);
    // The body refers to note 1 twice in a row. The second reference must give the full text
    // again, so whatever marks a note as already read has to be cleared when the outermost note
    // ends.
    const std::string trace = r.Run(BodyPackage("<w:p><w:r><w:footnoteReference w:id=\"1\"/>"
                                                "<w:footnoteReference w:id=\"1\"/></w:r></w:p>",
                                                {{"word/footnotes.xml", notes}}));
    // Inside note 1, its reference to itself gives 0, 1, 3 with no text between. Note 2 is then
    // read with "two", and its reference back to 1 is closed the same way. The references are thus
    // all reported, while the repeated text is left out, and that is what ends the recursion. The
    // second half is the same sequence, opened at ContinuePara.
    EXPECT_EQ(trace,
        "Note what=0 NewPara\nNote what=1 ContinuePara\n"
        "NewUnicodeText \"one\" NewPara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\n"
        "NewUnicodeText \"two\" NewPara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\n"
        "NewUnicodeText \"one\" NewPara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\n"
        "NewUnicodeText \"two\" NewPara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "Note what=0 ContinuePara\nNote what=1 ContinuePara\nNote what=3 ContinuePara\n"
        "Note what=3 ContinuePara\n"
        "EndParsing\n-> 0\n");
}

// The alignment tells whose formatting is current: 1 for the right-aligned paragraph of the body
// and 2 for the centred one in the note.
TEST(DocxReaderNotes, TheNoteEndFiresAndTheFormattingComesBackWhenANoteRaises) {
    const std::string notes =
        PartXml("w:footnotes", "<w:footnote w:id=\"1\"><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
                               "<w:r><w:rPr><w:b/></w:rPr><w:t>boom</w:t></w:r></w:p></w:footnote>");
    TRVDocXReader reader;
    std::vector<std::string> events;
    reader.OnNewUnicodeText = [&](TCustomRVMSWordReader* R, const String& Text, TRVRTFPosition) {
        // Recorded before the exception is thrown, so the event that fails is itself in the list.
        events.push_back(rtl::ToUTF8(Text) + " al=" + std::to_string(R->CurParaProps()->Alignment()));
        // Raised from inside the host's handler in the middle of a note. It must not leave
        // ReadFromStream as an exception; the reader turns it into a false result and
        // rvdocxreDocument.
        if (Text == u"boom") throw ERVXMLError("raised by the handler");
    };
    // Records the alignment at each note event as well, since the moment at which the formatting
    // comes back is part of what is tested.
    reader.OnNote = [&](TCustomRVMSWordReader* R, TRVRTFNoteEventType What, TRVRTFPosition) {
        events.push_back("note " + std::to_string(What) + " al=" + std::to_string(R->CurParaProps()->Alignment()));
    };
    rtl::TBytesStream s(BodyPackage("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>a</w:t>"
                                    "<w:footnoteReference w:id=\"1\"/><w:t>b</w:t></w:r></w:p>",
                                    {{"word/footnotes.xml", notes}}));
    EXPECT_FALSE(reader.ReadFromStream(&s));
    EXPECT_EQ(reader.ErrorCode(), rvdocxreDocument);
    // The last entry is the point of the test: the closing event is still sent although the note
    // was broken off, and by then the alignment is 1 again. So the formatting is restored before
    // the event, and a host can close the note it has opened. The "b" behind the reference never
    // arrives.
    EXPECT_EQ(events, (std::vector<std::string>{"a al=1", "note 0 al=1", "note 1 al=1", "boom al=2", "note 3 al=1"}));
}

TEST(DocxReaderNotes, OnlyTheBodysLastSectionCountsAndHeadersNeedTheirPart) {
    // The first section sits in the paragraph's properties and ends there; the second is a child
    // of the body itself. They have different sizes, so the record shows which of them was used.
    const std::string body =
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"1000\" w:h=\"2000\"/></w:sectPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:pgSz w:w=\"3000\"/></w:sectPr>";
    DocxTraceRun r(false);
    // The sink turns headers down. The opening event is still sent and answered with 0, but then
    // neither the text "h" nor a closing event follows.
    r.Trace.HeaderFooterSupported = false;
    EXPECT_EQ(r.Run(BodyPackage(body, {{"word/_rels/document.xml.rels", Relationships({{"header", "h.xml"}})},
                                        {"word/h.xml", PartXml("w:hdr", "<w:p><w:r><w:t>h</w:t></w:r></w:p>")}})),
        "NewUnicodeText \"a\" NewPara\n"
        "HeaderFooter type=1 start=1 supported=0 -> 0\n"
        "EndParsing\n-> 0\n");
    EXPECT_EQ(r.Reader.DocProps()->PaperWidthTw(), 3000);
    // The last section gives no height, and the 2000 of the first must not fill the gap: sections
    // are not merged, and the value stays 0.
    EXPECT_EQ(r.Reader.DocProps()->PaperHeightTw(), 0);
}

TEST(DocxReaderNotes, SettingsAndCoreProperties) {
    const std::string core =
        "<?xml version=\"1.0\"?><cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>The title</dc:title><dc:creator>An author"
        "</dc:creator></cp:coreProperties>";
    // The core properties are in an unusual folder and are found through this relationship, so a
    // reader that looked for a fixed path would leave the title and author empty.
    const std::string pkgRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
        "core-properties\" Target=\"/meta/core.xml\"/></Relationships>";
    DocxTraceRun r(false);
    r.Run(BodyPackage("<w:p/>", {{"_rels/.rels", pkgRels}, {"meta/core.xml", core},
                                    {"word/settings.xml", PartXml("w:settings", "<w:zoom w:val=\"bestFit\" "
                                                                                "w:percent=\"85\"/><w:mirrorMargins/>")}}));
    TRVRTFDocProperties* d = r.Reader.DocProps();
    EXPECT_EQ(d->Title(), u"The title");
    EXPECT_EQ(d->Author(), u"An author");
    // The core part has no element for this one; it stays empty and does not disturb the others.
    EXPECT_EQ(d->Comments(), u"");
    // The kind and the percentage come from two attributes of the same w:zoom element, and both
    // are kept: a best fit does not discard the 85.
    EXPECT_EQ(d->ZoomKind(), rtf_zk_BestFit);
    EXPECT_EQ(d->ViewScale(), 85);
    EXPECT_TRUE(d->MirrorMargins());
    EXPECT_FALSE(d->FacingPages());
}

}  // namespace
