// The DOCX reader's numbering, tables, fields, hyperlinks, pictures, horizontal lines and text
// boxes, read with the recording sink attached: the list tables the numbering part gives, the
// OnTable events with the row records at each row end, the field stack through the events and
// queries, and the picture, line and text-box events with their records.
#include <gtest/gtest.h>

#include "foundation/fmxRVGrHandler.h"
#include "import_word/fmxRVDocXReader.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestReaderTrace.h"
#include "test_docx_helpers.h"

namespace {

using namespace docxtest;

// Google Test calls the two static functions once around the whole suite, so the tests share one
// started engine. Process-wide engine state that a test alters, such as the registered SVG class,
// is therefore still altered for the tests that run after it, unless that test puts it back.
class DocxObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// A reader with the sink attached; Run gives the trace and "-> code".
struct ObjectsRun {
    // The reader is declared before the trace, so the trace is destroyed first, while the reader
    // it was attached to still exists. Swapping the two members would turn that order round.
    TRVDocXReader Reader;
    TRVTestReaderTrace Trace;
    // With Snapshot the text lines also carry the character and paragraph records, as in "| char{}
    // para{TabsReady=1}". Attach is given the address of the member Reader, so an ObjectsRun has
    // to stay where it was built; a copy's trace would still be tied to the reader of the source.
    explicit ObjectsRun(bool Snapshot = false) {
        Trace.WithSnapshot = Snapshot;
        Trace.Attach(&Reader);
    }
    // The stream lives just for this call, so what a test examines afterwards (list tables, field
    // count) has to be held by the reader itself. The closing "-> 0" line puts the reader's error
    // code into the compared text, so a failed read shows up even if its events match.
    std::string Run(const std::string& Bytes) {
        rtl::TBytesStream s(Bytes);
        Reader.ReadFromStream(&s);
        return Trace.Text() + "-> " + std::to_string(Reader.ErrorCode()) + "\n";
    }
};

// Builds a package from the inner XML of the numbering part and of the body. The numbering part is
// always present, even for an empty Numbering; the styles part is optional.
std::string NumberingPackage(const std::string& Numbering, const std::string& Body, const std::string& Styles = {}) {
    TParts parts{{"word/numbering.xml", PartXml("w:numbering", Numbering)}};
    // An empty styles part would not be the same as none: packages with a styles part give a
    // "StyleSheet" line at the head of the trace, as the loop test below expects, and those
    // without it do not.
    if (!Styles.empty()) parts.emplace_back("word/styles.xml", PartXml("w:styles", Styles));
    return BodyPackage(Body, parts);
}

// One line per list: id, simple flag, style link, then its levels (type, start, text as codes,
// indents, restart, font, picture).
std::string DescribeLists(TRVDocXReader& R) {
    // Walks the reader's tables after a read, so it must be called after Run on the same reader.
    // The order of the lines is the order of the tables, which lets the index after "num N ->" be
    // checked by counting the "list" lines from 0.
    std::string s;
    for (Integer i = 0; i < R.ListTable()->Count(); ++i) {
        TRVRTFList97* list = R.ListTable()->Items(i);
        s += "list " + std::to_string(list->Id()) + (list->Simple() ? " simple" : "") + " levels=" +
             std::to_string(list->Count()) + "\n";
        // At most three levels are printed, while the heading gives the full count: "levels=9" is
        // followed by three level lines. A wrong value in a deeper level does not show here.
        for (Integer k = 0; k < list->Count() && k < 3; ++k) {
            TRVRTFListLevel97* l = list->Items(k);
            std::string text;
            // Level text holds control codes as well as characters. Codes below 32 are printed as
            // % and the number, and those from 127 up as U+ and the number in decimal, so U+61623
            // is the character 0xF0B7. The first code is the length of what follows: "%2%0." is
            // length 2, the placeholder for level 0 and a full stop, while "%4%0.%1)" counts the
            // four items 0, full stop, 1 and bracket.
            for (Char c : l->Text())
                text += c < 32 ? "%" + std::to_string(int(c)) : c < 127 ? std::string(1, char(c)) : "U+" + std::to_string(int(c));
            s += "  " + std::to_string(k) + ": type=" + std::to_string(int(l->ListType())) + " start=" +
                 std::to_string(l->Start()) + " text=" + text + " li=" + std::to_string(l->LeftIndentTw()) +
                 " fi=" + std::to_string(l->FirstIndentTw()) + (l->NoRestart() ? " norestart" : "") +
                 (l->FontName().empty() ? "" : " font=" + rtl::ToUTF8(l->FontName())) +
                 (l->Graphic() ? " picture" : "") + "\n";
        }
    }
    // An override ties the w:numId used by paragraphs to a position in the list table, not to a
    // list's id. A position of -1 means that the number leads to no list.
    for (Integer i = 0; i < R.ListOverrideTable()->Count(); ++i)
        s += "num " + std::to_string(R.ListOverrideTable()->Items(i)->Number()) + " -> " +
             std::to_string(R.ListOverrideTable()->Items(i)->ListIndex()) + "\n";
    return s;
}

// ---------------------------------------------------------------- numbering

TEST_F(DocxObjects, TheNumberingFixtureGivesItsListsAndOverrides) {
    ObjectsRun r;
    r.Run(PackFolder("lists"));
    // The indexes are positions: num 7 -> 3 is the fourth list, whose id is 40, and num 1 and num
    // 3 share the list at position 0. num 8 has no list and keeps its entry with -1, so the
    // entries after such a number would not shift. Levels that have no definition still exist in
    // the nine-level lists, with type, start and indents at 0.
    EXPECT_EQ(DescribeLists(r.Reader), "list 10 levels=9\n"
          "  0: type=1 start=1 text=%2%0. li=720 fi=-360\n"
          "  1: type=3 start=1 text=%4%0.%1) li=1440 fi=-360\n"
          "  2: type=6 start=3 text=%1%2 li=2160 fi=-180 norestart\n"
          "list 20 simple levels=1\n"
          "  0: type=7 start=1 text=%1U+61623 li=360 fi=-360 font=Symbol\n"
          "list 30 levels=9\n"
          "  0: type=7 start=1 text=%1o li=720 fi=-360 picture\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "list 40 simple levels=1\n"
          "  0: type=7 start=1 text= li=720 fi=0\n"
          "list 50 levels=9\n"
          "  0: type=4 start=1 text=%2%0: li=500 fi=-250\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "list 60 levels=9\n"
          "  0: type=4 start=1 text=%2%0: li=500 fi=-250\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "num 1 -> 0\n"
          "num 2 -> 1\n"
          "num 3 -> 0\n"
          "num 4 -> 2\n"
          "num 5 -> 4\n"
          "num 6 -> 5\n"
          "num 7 -> 3\n"
          "num 8 -> -1\n");
}

TEST_F(DocxObjects, ListParagraphsAndTheirMarkerUpdates) {
    // Snapshots are needed here because the list index and level of a paragraph appear in the
    // paragraph record and not in the event line.
    ObjectsRun r(true);
    // w:num 3 leads to the one abstract list, which defines level 0 alone. w:num 4 names abstract
    // list 77, which is not defined, so it stands for a number without a list.
    const std::string numbering =
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText "
        "w:val=\"%1.\"/></w:lvl></w:abstractNum><w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"77\"/></w:num>";
    // The bold sits in the w:rPr inside w:pPr, so it formats the paragraph mark and not the run.
    // That is why the text events show an empty char{} although the paragraph has bold in it; for
    // a listed paragraph it comes out as a separate UpdateMarker event after the text.
    auto para = [](const char* ilvl, const char* numId, const char* text) {
        return std::string("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"") + ilvl + "\"/><w:numId w:val=\"" + numId +
               "\"/></w:numPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    // Just the first paragraph gets a list index and a marker update. The number without an
    // abstract list, the level 9 (levels run from 0 to 8) and w:numId 0 each leave the paragraph
    // without an index, and their bold marks raise no UpdateMarker. The level 9 is still kept in
    // the record as it was read, so a consumer must not take ListLevel alone as a sign of a list.
    EXPECT_EQ(r.Run(NumberingPackage(numbering, para("0", "3", "item") + para("0", "4", "no abstract") +
                                                    para("9", "3", "level nine") + para("0", "0", "zero"))),
              "NewUnicodeText \"item\" NewPara | char{} para{ListOverrideIndex=0 TabsReady=1}\n"
          "UpdateMarker parts=0x10\n"
          "NewUnicodeText \"no abstract\" NewPara | char{} para{TabsReady=1}\n"
          "NewUnicodeText \"level nine\" NewPara | char{} para{ListLevel=9 TabsReady=1}\n"
          "NewUnicodeText \"zero\" NewPara | char{} para{TabsReady=1}\n"
          "EndParsing\n"
          "-> 0\n");
}

// The chain is list, style link, numbering style, w:num, list. List 1 goes through style A and num
// 2 to list 2, which goes through style B and num 1 back to list 1. List 3 goes through style C
// and num 3 straight to itself. Following the links without a stop would not end.
TEST_F(DocxObjects, NumberingStyleLinksThatLoopEnd) {
    ObjectsRun r;
    // Lists 1 and 2 each link to a numbering style whose numbering leads to the other.
    const std::string numbering =
        "<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"A\"/></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"2\"><w:numStyleLink w:val=\"B\"/><w:lvl w:ilvl=\"0\"><w:start "
        "w:val=\"4\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"3\"><w:numStyleLink w:val=\"C\"/></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"3\"/></w:num>";
    // Each numbering style carries nothing but a w:numId, which is the step that closes the loop:
    // A gives 2, B gives 1 and C gives 3.
    const std::string styles =
        "<w:style w:type=\"numbering\" w:styleId=\"A\"><w:pPr><w:numPr><w:numId w:val=\"2\"/></w:numPr></w:pPr>"
        "</w:style><w:style w:type=\"numbering\" w:styleId=\"B\"><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr>"
        "</w:pPr></w:style><w:style w:type=\"numbering\" w:styleId=\"C\"><w:pPr><w:numPr><w:numId w:val=\"3\"/>"
        "</w:numPr></w:pPr></w:style>";
    // A loop in the links is not an error: the read ends with code 0 and the paragraph arrives as
    // usual.
    EXPECT_EQ(r.Run(NumberingPackage(numbering, "<w:p/>", styles)), "StyleSheet\n"
          "NewUnicodeText \"\" NewPara\n"
          "EndParsing\n"
          "-> 0\n");
    // List 1 has no level of its own and takes list 2's, hence start=4 in both; list 2 keeps its
    // own level in spite of its link. List 3 finds nothing but itself and stays with undefined
    // levels. The one defined level gives just w:start, so type=1 and the empty text, printed as
    // its length %0, are what a level has when the XML leaves them out.
    EXPECT_EQ(DescribeLists(r.Reader), "list 1 levels=9\n"
          "  0: type=1 start=4 text=%0 li=0 fi=0\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "list 2 levels=9\n"
          "  0: type=1 start=4 text=%0 li=0 fi=0\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "list 3 levels=9\n"
          "  0: type=0 start=0 text= li=0 fi=0\n"
          "  1: type=0 start=0 text= li=0 fi=0\n"
          "  2: type=0 start=0 text= li=0 fi=0\n"
          "num 1 -> 0\n"
          "num 2 -> 1\n"
          "num 3 -> 2\n");
}

// ---------------------------------------------------------------- tables

// The trace with, at each row end, the row record (left edge, then each cell's right edge,
// spans, merges and colours).
std::string TableTrace(const std::string& Bytes, bool Snapshot = false) {
    // In these traces kind 0 opens a table, 5 closes a cell, 4 closes a row and 1 closes the
    // table. A cell's paragraphs come before its kind 5, and a nested table's whole sequence lies
    // between two events of the outer cell.
    ObjectsRun r(Snapshot);
    // The hook runs after each event has been written, so the note lands directly below the
    // event's line. It holds r by reference and is stored inside r, so the two end together.
    r.Trace.AfterEvent = [&r](const std::string& Line) {
        // The comparison with 0 makes this a test for a prefix: rfind with position 0 can match at
        // the start of the line and nowhere else.
        if (Line.rfind("Table kind=4", 0) != 0) return;
        // The record has to be read inside the event, since CurRowProps is the current row of the
        // table being read. With nested tables it is the inner row at the inner row end and the
        // outer row again at the outer one.
        r.Trace.Note("  row " + TRVTestReaderTrace::DescribeRowProps(r.Reader.CurRowProps()));
    };
    return r.Run(Bytes);
}

// The first table has column edges at 2000, 5000 and 6500. A cell over two columns ends at 5000
// with ColSpan=2, and the third row starts at LeftTw=2000 and spans two columns to 6500. VMerge=1
// starts a vertical merge and VMerge=2 continues it. The table without a grid has a row of three
// cells, so it is parted into three columns: the first takes its stated 2500, the other two share
// 9000 - 2500 = 6500, which gives the edges 2500, 5750 and 9000. The two-cell row above it uses
// the same edges.
TEST_F(DocxObjects, TheTablesFixtureEvents) { EXPECT_EQ(TableTrace(PackFolder("tables")), "StyleSheet\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"Spans two\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"Tall\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 BestWidth=-5000 AssumedLastCell=0 cells[cell{BestWidth=5000 RightBoundaryTw=5000 ColSpan=2 border{T=4/9525/0xFFFF0000/0}} cell{VMerge=1 VAlign=2 RightBoundaryTw=6500 border{T=4/9525/0xFFFF0000/0}}]}\n"
          "NewUnicodeText \"a\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"b\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 BestWidth=-5000 AssumedLastCell=0 cells[cell{BestWidth=2000 Color=0xFFFFFF00 RightBoundaryTw=2000} cell{BestWidth=-50 RightBoundaryTw=5000 TextFlow=2} cell{VMerge=2 RightBoundaryTw=6500}]}\n"
          "NewUnicodeText \"after one\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{ExactHeight=1 NewCellProps=0 LeftTw=2000 HeightTw=400 BestWidth=-5000 AssumedLastCell=0 cells[cell{RightBoundaryTw=6500 ColSpan=2 border{B=1/12700/0xFF0000FF/0}}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"H1\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"H2\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{Color=0xFF4472C4 RightBoundaryTw=1000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}} cell{Color=0xFF4472C4 RightBoundaryTw=2000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}}]}\n"
          "NewUnicodeText \"r1\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"r1b\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{Color=0xFFD9E2F3 RightBoundaryTw=1000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}} cell{Color=0xFFD9E2F3 RightBoundaryTw=2000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"Head\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"Last col\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{Color=0xFF4472C4 RightBoundaryTw=1000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}} cell{Color=0xFF4472C4 RightBoundaryTw=2000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}}]}\n"
          "NewUnicodeText \"band\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"x\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{Color=0xFFD9E2F3 RightBoundaryTw=1000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}} cell{Color=0xFFD9E2F3 RightBoundaryTw=2000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}}]}\n"
          "NewUnicodeText \"no band\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"y\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}} cell{RightBoundaryTw=2000 border{L=1/6350/0xFF000000/0 T=1/6350/0xFF000000/0 R=1/6350/0xFF000000/0 B=1/6350/0xFF000000/0}}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"before inner\" NewPara\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"in1\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"in2\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1200} cell{RightBoundaryTw=2400}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"after inner\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 LeftTw=144 AssumedLastCell=0 cells[cell{RightBoundaryTw=3144 border{L=1/6350/0xFF00FF00/0 T=1/6350/0xFF00FF00/0 R=1/6350/0xFF00FF00/0 B=1/6350/0xFF00FF00/0}}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"no grid\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"equal\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{BestWidth=2500 RightBoundaryTw=2500} cell{RightBoundaryTw=5750}]}\n"
          "NewUnicodeText \"wider\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"row\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"span zero\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=2500} cell{RightBoundaryTw=5750} cell{RightBoundaryTw=9000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"End\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"); }

// The cases give small bodies whose edges can be worked out by hand. A right edge is the table's
// indent plus the widths of the columns up to it: indent 720 and a column of 1000 give 1720, and
// columns of 2000 and 3000 under a span of 2 give 5000.
TEST_F(DocxObjects, TableCases) {
    struct Case {
        const char* Name;
        // Without grids or widths a table gets 9000 twips, which is 6.25 inches at 1440 each: two
        // cells make 4500 each. A table inside one of them starts from that 4500, so its three
        // cells end at 1500, 3000 and 4500, measured from its own left edge.
        const char* Body;
        // The expected text covers order as well as values. A row without cells still gives its
        // row end, with an empty cell list. A text box in a cell puts its own table between
        // TextBox what=0 and what=1, after which the text goes on with ContinuePara and the outer
        // row still ends with both of its cells, at 1000 and 3000.
        const char* Trace;
    } cases[] = {
        {"grid edges and a span", "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
         "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=5000 ColSpan=2}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a row wider than its grid extends the grid",
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc>"
         "</w:tr></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1000} cell{RightBoundaryTw=2000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"an indented table: edges from the indent",
         "<w:tbl><w:tblPr><w:tblInd w:w=\"720\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/>"
         "</w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 LeftTw=720 AssumedLastCell=0 cells[cell{RightBoundaryTw=1720}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a row without cells", "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr/></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"nested tables: the inner events inside the outer cell",
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>o</w:t></w:r></w:p>"
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"500\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>i</w:t></w:r></w:p>"
         "</w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"o\" NewPara\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"i\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=500}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"tables without grids or widths: the outer one parts 6.25 inches, the inner one its cell",
         "<w:tbl><w:tr><w:tc><w:p/></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc><w:tc><w:p/>"
         "</w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1500} cell{RightBoundaryTw=3000} cell{RightBoundaryTw=4500}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=4500} cell{RightBoundaryTw=9000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a text box in a cell (holding a table of its own) keeps the cell's records for what follows",
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r>"
         "<w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:shape style=\"width:10pt;height:10pt;\"><v:textbox>"
         "<w:txbxContent><w:tbl><w:tblGrid><w:gridCol w:w=\"300\"/></w:tblGrid><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"
         "</w:txbxContent></v:textbox></v:shape></w:pict></w:r><w:r><w:t>after</w:t></w:r></w:p></w:tc><w:tc><w:p/>"
         "</w:tc></w:tr></w:tbl>",
         "Table kind=0 root=0 processed=0 -> 0\n"
          "TextBox what=0 NewPara box{Width=127000 HeightType=0 Height=127000 BorderType=1 BorderColor=0x00000000} pos{PositionInText=1}\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=300}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "TextBox what=1 NewPara box{Width=127000 HeightType=0 Height=127000 BorderType=1 BorderColor=0x00000000} pos{PositionInText=1}\n"
          "NewUnicodeText \"after\" ContinuePara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1000} cell{RightBoundaryTw=3000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
        {"rows and cells inside content controls",
         "<w:tbl><w:tblGrid><w:gridCol w:w=\"1000\"/></w:tblGrid><w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent>"
         "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt>"
         "</w:tbl>", "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"c\" NewPara\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "  row row{NewCellProps=0 AssumedLastCell=0 cells[cell{RightBoundaryTw=1000}]}\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "EndParsing\n"
          "-> 0\n"},
    };
    // TableTrace makes a new reader for each case, so no table state passes from one to the next.
    // EXPECT lets the remaining cases run after a failure, and the name tells which one it was.
    for (const Case& c : cases) EXPECT_EQ(TableTrace(BodyPackage(c.Body)), c.Trace) << c.Name;
}

TEST_F(DocxObjects, StartAndEndSidesOfARightToLeftTableAreReadInTheTablesLogicalOrder) {
    // A visually right-to-left table keeps its cells in logical order, and its table-level and
    // cell properties apply as in a left-to-right table before the whole is mirrored; the table
    // is imported in that logical order, so w:start and w:end of the table's borders, its cell
    // margins and the cells' borders are its left and right sides, also when the cells hold
    // right-to-left paragraphs.
    auto table = [](const std::string& Start, const std::string& End, const std::string& TblPr) {
        // The side names are put in at three places: the table borders, the default cell margins
        // and the first cell's own border. The same XML can thus be written with left and right or
        // with start and end, and the two results compared as text. Both cells hold right-to-left
        // paragraphs in every variant.
        return "<w:tbl><w:tblPr>" + TblPr + "<w:tblBorders><w:" + Start + " w:val=\"single\" w:sz=\"8\" "
               "w:color=\"FF0000\"/><w:" + End + " w:val=\"double\" w:sz=\"4\"/></w:tblBorders><w:tblCellMar><w:" +
               Start + " w:w=\"50\" w:type=\"dxa\"/><w:" + End + " w:w=\"70\" w:type=\"dxa\"/></w:tblCellMar>"
               "</w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
               "<w:tcPr><w:tcBorders><w:" + Start + " w:val=\"dotted\" w:sz=\"12\"/></w:tcBorders></w:tcPr><w:p>"
               "<w:pPr><w:bidi/></w:pPr><w:r><w:t>one</w:t></w:r></w:p></w:tc><w:tc><w:p><w:pPr><w:bidi/></w:pPr><w:r><w:t>two"
               "</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
    };
    // The trace, with each row's cell margins beside it.
    auto trace = [](const std::string& Bytes) {
        // Snapshots are on so that the comparison also covers the character and paragraph records,
        // which a swap of sides in the right-to-left paragraphs would change.
        ObjectsRun r(true);
        r.Trace.AfterEvent = [&r](const std::string& Line) {
            if (Line.rfind("Table kind=4", 0) != 0) return;
            TRVRTFRowProperties* row = r.Reader.CurRowProps();
            // The margins are written out here next to the row description, so that a swap of left
            // and right margins makes the traces differ even where the borders agree.
            r.Trace.Note("  row " + TRVTestReaderTrace::DescribeRowProps(row) + " padding L=" +
                         std::to_string(row->FPaddingTw[rtf_side_Left]) + " R=" +
                         std::to_string(row->FPaddingTw[rtf_side_Right]));
        };
        return r.Run(Bytes);
    };
    // The table written with left and right, and without a direction, is the yardstick for both
    // other variants.
    const std::string physical = trace(BodyPackage(table("left", "right", "")));
    // The table's direction is the one difference: a row property of its own.
    std::string mirrored = trace(BodyPackage(table("start", "end", "<w:bidiVisual/>")));
    // The flag must be present for two reasons: it shows that the direction was read, and the
    // erase below would throw out_of_range if it were given npos as its position.
    const size_t flag = mirrored.find(" RightToLeft=1");
    ASSERT_NE(flag, std::string::npos) << mirrored;
    // One erase is enough because the table has one row, and the flag belongs to the row record. A
    // second row would bring a second flag and need a loop.
    mirrored.erase(flag, std::string(" RightToLeft=1").size());
    EXPECT_EQ(mirrored, physical);
    // Without w:bidiVisual, start and end must give the same sides, so the meaning of the two
    // names does not depend on the table's direction.
    EXPECT_EQ(trace(BodyPackage(table("start", "end", ""))), physical);
    // The sides did arrive: the first cell's own border on its left, the table's trailing
    // border on the second cell's right, the margins on their sides.
    EXPECT_NE(physical.find("cell{RightBoundaryTw=1000 border{L=5/19050/0xFFFF0000/0}}"), std::string::npos) << physical;
    // Without this check the equal traces above could also mean that the margins were dropped in
    // all three variants.
    EXPECT_NE(physical.find("padding L=50 R=70"), std::string::npos) << physical;
    // A border prints as type, width in EMU and colour. Sizes are in eighths of a point: the
    // table's 4 is half a point, 6350 EMU, and the cell's 12 is 1.5 points, 19050. The first
    // cell's left border gives no colour of its own and shows the table border's red, so the
    // cell's values are laid over the table's and do not replace the whole border.
    EXPECT_NE(physical.find("cell{RightBoundaryTw=3000 border{R=4/6350/0xFF000000/0}}"), std::string::npos) << physical;
}

// Formatting comes in layers: the Normal style gives the spacing, the table style the centring and
// colour, and its conditional parts the bold of the first row and the italics of the last column.
// The paragraph after the table must come back with the spacing alone, which shows that the
// table's layers end with it.
TEST_F(DocxObjects, ParagraphsInAStyledTableTakeTheConditionalParts) {
    const std::string styles =
        "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:pPr><w:spacing "
        "w:after=\"200\"/></w:pPr></w:style>"
        "<w:style w:type=\"table\" w:styleId=\"T\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:color "
        "w:val=\"00FF00\"/></w:rPr><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"lastCol\"><w:rPr><w:i/></w:rPr></w:tblStylePr></w:style>";
    // The table's look switches on the first row but not the last column, as the plain "x" in the
    // second row shows. The paragraph "lc" names the last column in its own w:cnfStyle, and that
    // adds the part for this paragraph alone.
    const std::string body =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"T\"/><w:tblLook w:val=\"0420\"/></w:tblPr><w:tblGrid><w:gridCol "
        "w:w=\"1000\"/><w:gridCol w:w=\"1000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>h</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:pPr><w:cnfStyle w:lastColumn=\"1\" w:firstRow=\"0\" w:lastRow=\"0\" w:firstColumn=\"0\" "
        "w:oddVBand=\"0\" w:evenVBand=\"0\" w:oddHBand=\"0\" w:evenHBand=\"0\" w:firstRowFirstColumn=\"0\" "
        "w:firstRowLastColumn=\"0\" w:lastRowFirstColumn=\"0\" w:lastRowLastColumn=\"0\"/></w:pPr><w:r><w:t>lc"
        "</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>body</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r>"
        "<w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>out</w:t></w:r></w:p>";
    ObjectsRun r(true);
    // StyleNormal is a set of bits, with 0x1 for bold and 0x3 for bold and italic. "lc" has both,
    // although its w:cnfStyle says firstRow="0": the flags of the paragraph add to the parts found
    // from the cell's position and do not take them away.
    EXPECT_EQ(r.Run(BodyPackage(body, {{"word/styles.xml", PartXml("w:styles", styles)}})), "StyleSheet\n"
          "Table kind=0 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"h\" NewPara | char{Color=0xFF00FF00 StyleNormal=0x1} para{SpaceAfterTw=200 Alignment=2 TabsReady=1}\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"lc\" NewPara | char{Color=0xFF00FF00 StyleNormal=0x3} para{SpaceAfterTw=200 Alignment=2 TabsReady=1}\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"body\" NewPara | char{Color=0xFF00FF00} para{SpaceAfterTw=200 Alignment=2 TabsReady=1}\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"x\" NewPara | char{Color=0xFF00FF00} para{SpaceAfterTw=200 Alignment=2 TabsReady=1}\n"
          "Table kind=5 root=0 processed=0 -> 0\n"
          "Table kind=4 root=0 processed=0 -> 0\n"
          "Table kind=1 root=0 processed=0 -> 0\n"
          "NewUnicodeText \"out\" NewPara | char{} para{SpaceAfterTw=200 TabsReady=1}\n"
          "EndParsing\n"
          "-> 0\n");
}

// ---------------------------------------------------------------- fields

TEST_F(DocxObjects, TheFieldsFixtureEvents) {
    ObjectsRun r;
    // The link is asked for after each text event, because the query answers for the fields open
    // at that moment. After the read there would be nothing left to ask about.
    r.Trace.AfterEvent = [&r](const std::string& Line) {
        if (Line.rfind("NewUnicodeText", 0) != 0) return;
        String code;
        // The result is true when the text stands inside a link, whether it comes from a
        // w:hyperlink element or from a complex field. A REF field with the \h switch counts as a
        // link too.
        if (r.Reader.GetCurHypertextFieldCode(code)) r.Trace.Note("  link " + TRVTestReaderTrace::Quote(code));
    };
    // Fields the reader knows, such as page numbers and sequences, come as events of their own,
    // and their stored result text is dropped. Others raise a Field event and, in mode 1, their
    // result follows as text. A w:hyperlink element raises no Field event; its code is made up
    // from its target and attributes. The Field event gives the code with its outer blanks, while
    // the link query gives it trimmed.
    EXPECT_EQ(r.Run(PackFolder("fields")), "NewUnicodeText \"Page \" NewPara\n"
          "NewPageNumber ContinuePara type=0\n"
          "NewUnicodeText \" of \" ContinuePara\n"
          "NewPageCount ContinuePara type=0\n"
          "NewUnicodeText \"Figure \" NewPara\n"
          "NewSeq ContinuePara \"Figure\" type=0 reset=0 start=0\n"
          "NewUnicodeText \" and \" ContinuePara\n"
          "NewPageNumber ContinuePara type=6\n"
          "BookmarkStart \"target\"\n"
          "NewUnicodeText \"Go to \" NewPara\n"
          "NewUnicodeText \"the link\" ContinuePara\n"
          "  link \"HYPERLINK \\\"http://example.com/page?a=1&b=2\\\" \\\\l \\\"sec\\\" \\\\o \\\"Tip\\\"\"\n"
          "NewUnicodeText \" or \" ContinuePara\n"
          "NewUnicodeText \"inside\" ContinuePara\n"
          "  link \"HYPERLINK \\\\l \\\"target\\\"\"\n"
          "Field \" HYPERLINK \\\"http://example.org/\\\" \" \"\" NewPara first=1 mode=1 -> mode=1 NewPara\n"
          "NewUnicodeText \"complex link\" NewPara\n"
          "  link \"HYPERLINK \\\"http://example.org/\\\"\"\n"
          "NewUnicodeText \", \" ContinuePara\n"
          "Field \" REF target \\\\h \" \"\" ContinuePara first=1 mode=1 -> mode=1 ContinuePara\n"
          "NewUnicodeText \"reference\" ContinuePara\n"
          "  link \"REF target \\\\h\"\n"
          "NewPageNumber NewPara type=0\n"
          "NewUnicodeText \"after\" ContinuePara\n"
          "NewUnicodeText \"a\" NewPara\n"
          "NewUnicodeText \" unknown: \" ContinuePara\n"
          "Field \" DATE \" \"\" ContinuePara first=1 mode=1 -> mode=1 ContinuePara\n"
          "NewUnicodeText \"2020-01-01\" ContinuePara\n"
          "NewUnicodeText \" stray end ignored\" ContinuePara\n"
          "EndParsing\n"
          "-> 0\n");
}

// The number after "-> mode=" is the handler's choice for the result: 0 skips it, 1 lets it
// through as text, 2 collects it. A collected field is reported twice, first with first=1 and an
// empty result, then with first=0 and the text, as in "My", a tab and "title". A field without a
// separator has no result, so both calls come at its end with empty text.
TEST_F(DocxObjects, FieldCases) {
    struct Case {
        const char* Name;
        // With nullopt the handler sets no mode and the one the reader offers, mode=1, stands.
        // That is different from setting one: the first two cases need collecting and the third
        // needs skipping to show the other paths.
        std::optional<TRVRTFFieldResultMode> Mode;
        const char* Body;
        // Where the result was skipped or collected, the next text still has NewPara, since no
        // text from the field has begun the paragraph. The page field that spans two paragraphs
        // drops both "1" and "2" from its result, yet the paragraph break inside it still counts,
        // so "3" starts a new paragraph.
        const char* Trace;
    } cases[] = {
        {"a field without a separator is processed at its end; collected at once", rtf_frm_CollectText,
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>AUTHOR</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>", "Field \"AUTHOR\" \"\" NewPara first=1 mode=1 -> mode=2 NewPara\n"
          "Field \"AUTHOR\" \"\" NewPara first=0 mode=1 -> mode=2 NewPara\n"
          "NewUnicodeText \"\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a collected result", rtf_frm_CollectText,
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>TITLE</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>My</w:t><w:tab/></w:r><w:r><w:t>title</w:t>"
         "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>after</w:t></w:r></w:p>", "Field \"TITLE\" \"\" NewPara first=1 mode=1 -> mode=2 NewPara\n"
          "Field \"TITLE\" \"My\\u0009title\" NewPara first=0 mode=1 -> mode=2 NewPara\n"
          "NewUnicodeText \"after\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a skipped result", rtf_frm_Skip,
         "<w:p><w:fldSimple w:instr=\"DATE\"><w:r><w:t>today</w:t></w:r></w:fldSimple><w:r><w:t>x</w:t></w:r>"
         "</w:p>", "Field \"DATE\" \"\" NewPara first=1 mode=1 -> mode=0 NewPara\n"
          "NewUnicodeText \"x\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a merge field", std::nullopt,
         "<w:p><w:fldSimple w:instr=\" MERGEFIELD Name \"><w:r><w:t>«Name»</w:t></w:r></w:fldSimple></w:p>", "Field \" MERGEFIELD Name \" \"\" NewPara first=1 mode=1 -> mode=1 NewPara\n"
          "NewUnicodeText \"\\u00ABName\\u00BB\" NewPara\n"
          "  merge \" MERGEFIELD Name \"\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a SYMBOL code that is not a number is left to the next processors", std::nullopt,
         "<w:p><w:fldSimple w:instr=\"SYMBOL x\"><w:r><w:t>r</w:t></w:r></w:fldSimple></w:p>", "Field \"SYMBOL x\" \"\" NewPara first=1 mode=1 -> mode=1 NewPara\n"
          "NewUnicodeText \"r\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a hyperlink without a target or anchor is plain text", std::nullopt,
         "<w:p><w:hyperlink r:id=\"rIdNone\"><w:r><w:t>plain</w:t></w:r></w:hyperlink></w:p>", "NewUnicodeText \"plain\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
        {"a field spanning paragraphs", std::nullopt,
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r></w:p><w:p><w:r><w:t>2</w:t>"
         "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>3</w:t></w:r></w:p>", "NewPageNumber NewPara type=0\n"
          "NewUnicodeText \"3\" NewPara\n"
          "EndParsing\n"
          "-> 0\n"},
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps fields, modes and trace text apart.
        ObjectsRun r;
        // This has to be set before Run, because the mode is used while the Field events arrive.
        r.Trace.FieldResultMode = c.Mode;
        r.Trace.AfterEvent = [&r](const std::string& Line) {
            if (Line.rfind("NewUnicodeText", 0) != 0) return;
            String code;
            // Unlike the link query, this one returns the code as it was written, blanks included:
            // " MERGEFIELD Name " in the expected text has a blank at both ends.
            if (r.Reader.GetCurMergeFieldCode(code)) r.Trace.Note("  merge " + TRVTestReaderTrace::Quote(code));
        };
        EXPECT_EQ(r.Run(BodyPackage(c.Body)), c.Trace) << c.Name;
    }
}

TEST_F(DocxObjects, DeeplyNestedFieldsAndManyLinksReadInLinearTime) {
    // 50,000 complex fields open at once, each showing its result, then all closed; and 20,000
    // hyperlinks to as many relationships.
    std::string body = "<w:p>";
    // Even numbers open a MERGEFIELD and odd ones a HYPERLINK, so the outermost field, number 0,
    // is a merge field and number 1 is the first link. Each field puts its own "t" into its result
    // before the next one opens, so the text events come at depths from 1 to 50,000.
    for (Integer i = 0; i < 50000; ++i)
        body += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>" +
                std::string(i % 2 ? "HYPERLINK \"x\"" : "MERGEFIELD m") +
                "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>t</w:t></w:r>";
    // The ends come after all the results, so the whole stack is open at once before the first
    // field closes. Closing each field within the loop above would keep the depth at 1.
    for (Integer i = 0; i < 50000; ++i) body += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    std::vector<std::pair<std::string, std::string>> rels;
    // The links stand after the last field end, so they are outside the nested fields.
    // Relationship ids count from 1 while the addresses count from 0: the last link uses rId20000
    // and must lead to the address that ends in 19999.
    for (Integer i = 0; i < 20000; ++i) {
        rels.emplace_back("hyperlink", "http://example.com/" + std::to_string(i));
        body += "<w:hyperlink r:id=\"rId" + std::to_string(i + 1) + "\"><w:r><w:t>l</w:t></w:r></w:hyperlink>";
    }
    body += "<w:r><w:t>end</w:t></w:r></w:p>";
    ObjectsRun r;
    Integer texts = 0, links = 0, merges = 0;
    String lastLink;
    // Both queries run at every text event. If either walked the whole stack each time, the nested
    // part alone would take about 50,000 * 50,000 / 2, or 1.25 billion steps, so their cost must
    // not grow with the depth.
    r.Trace.AfterEvent = [&](const std::string& Line) {
        if (Line.rfind("NewUnicodeText", 0) != 0) return;
        ++texts;
        String code;
        if (r.Reader.GetCurHypertextFieldCode(code)) {
            // The last code found is kept besides the count, so that the test can tell a right
            // lookup of the relationship from one that merely found some link.
            ++links;
            lastLink = code;
        }
        if (r.Reader.GetCurMergeFieldCode(code)) ++merges;
    };
    r.Trace.Clear();
    r.Run(BodyPackage(body, {{"word/_rels/document.xml.rels", Relationships(rels)}}));
    // One text for each field, one for each link and the closing "end". Neighbouring runs with the
    // same formatting are thus not joined across field boundaries.
    EXPECT_EQ(texts, 50000 + 20000 + 1);
    EXPECT_EQ(links, 49999 + 20000);  // every result from the first HYPERLINK on, and every link
    // Field 0 encloses all the nested texts, so each of the 50,000 is inside a merge field even
    // when its nearest field is a link. The texts of the 20,000 links come after the stack is
    // empty and add none.
    EXPECT_EQ(merges, 50000);
    EXPECT_EQ(rtl::ToUTF8(lastLink), "HYPERLINK \"http://example.com/19999\"");
    // The stack must be empty after the read: the complex fields and the w:hyperlink elements have
    // each removed what they put on it.
    EXPECT_EQ(r.Reader.FieldCount(), 0);
}

TEST_F(DocxObjects, HyperlinkCodesAreBuiltAsWritten) {
    // The parts come in the fixed order of target, \l with the bookmark and \o with the tip.
    // Quotes inside a part are neither doubled nor escaped, so the tip t "q" gives three quotes
    // close together, and code that reads the result back has to allow for that.
    EXPECT_EQ(rtl::ToUTF8(TRVDocXReader::MakeHyperlinkFieldCode(u"http://a/b c", u"bm", u"t \"q\"")),
              "HYPERLINK \"http://a/b c\" \\l \"bm\" \\o \"t \"q\"\"");
    // An empty target is left out altogether, with no pair of empty quotes, so a link inside the
    // document starts directly with \l.
    EXPECT_EQ(rtl::ToUTF8(TRVDocXReader::MakeHyperlinkFieldCode(u"", u"bm", u"")), "HYPERLINK \\l \"bm\"");
    // A tip cannot make a link by itself. Without a target and a bookmark the code is empty, which
    // agrees with the field case where a hyperlink that has neither is read as plain text.
    EXPECT_EQ(rtl::ToUTF8(TRVDocXReader::MakeHyperlinkFieldCode(u"", u"", u"tip")), "");
}

// ---------------------------------------------------------------- pictures, lines, text boxes

TEST_F(DocxObjects, TheDrawingsFixtureEvents) {
    ObjectsRun r;
    r.Trace.AfterEvent = [&r](const std::string& Line) {
        // The pictures are the events of interest here, because a picture can itself be the
        // content of a link.
        if (Line.rfind("NewPicture", 0) != 0) return;
        String code;
        // The return value is not needed: code starts out empty, and the expected lines for
        // pictures outside a link show it still empty. The field count beside it tells the two
        // situations apart as well, with 1 inside the link and 0 elsewhere.
        r.Reader.GetCurHypertextFieldCode(code);
        r.Trace.Note("  fields=" + std::to_string(r.Reader.FieldCount()) + " link=" + TRVTestReaderTrace::Quote(code));
    };
    // The picture of 8x6 comes from the SVG alternative, so this test needs the SVG class to be
    // registered. A remote picture gives no picture event, and just its paragraph's text arrives.
    // A text box sends the same records at its start (what=0) and its end (what=1), with its
    // paragraphs in between, and the outer paragraph then goes on with ContinuePara. Sizes are in
    // EMU: 1828800 is 2 inches, and a border of 12700 is 1 point.
    EXPECT_EQ(r.Run(PackFolder("drawings")), "NewUnicodeText \"Inline \" NewPara\n"
          "NewPicture pict=yes graphic=4x3 ContinuePara file=\"\" -> Inserted=1\n"
          "  fields=0 link=\"\"\n"
          "NewUnicodeText \" after\" ContinuePara\n"
          "NewPicture pict=yes graphic=2x2 NewPara file=\"\" -> Inserted=1\n"
          "  fields=1 link=\"HYPERLINK \\\"http://example.com/\\\" \\\\o \\\"Open\\\"\"\n"
          "NewPicture pict=yes graphic=8x6 NewPara file=\"\" -> Inserted=1\n"
          "  fields=0 link=\"\"\n"
          "NewUnicodeText \"remote not fetched\" NewPara\n"
          "NewUnicodeText \"Above the line\" NewPara\n"
          "NewHorizontalLine color=0xFFA0A0A0 threeD=1 width=19050\n"
          "NewUnicodeText \"below\" NewPara\n"
          "NewPicture pict=yes graphic=4x3 NewPara file=\"\" -> Inserted=1\n"
          "  fields=0 link=\"\"\n"
          "NewUnicodeText \"Box: \" NewPara\n"
          "TextBox what=0 ContinuePara box{Width=1828800 Color=0xFFFFFF00 HeightType=0 Height=914400 BorderType=1 BorderColor=0xFFFF0000 BorderWidthEMU=12700 PaddingTopEMU=45720 PaddingLeftEMU=91440} pos{VerticalOffset=228600 HorizontalOffset=457200}\n"
          "NewUnicodeText \"VML box text\" NewPara\n"
          "TextBox what=1 ContinuePara box{Width=1828800 Color=0xFFFFFF00 HeightType=0 Height=914400 BorderType=1 BorderColor=0xFFFF0000 BorderWidthEMU=12700 PaddingTopEMU=45720 PaddingLeftEMU=91440} pos{VerticalOffset=228600 HorizontalOffset=457200}\n"
          "NewUnicodeText \"after box\" ContinuePara\n"
          "TextBox what=0 NewPara box{Width=1828800 Color=0xFFFFFF00 HeightType=0 VAlign=1 Height=914400 BorderType=1 BorderWidthEMU=9525 PaddingTopEMU=45720 PaddingLeftEMU=91440 PaddingRightEMU=91440 PaddingBottomEMU=45720} pos{VerticalAnchor=1 HorizontalAnchor=2 PositionInText=1 RelativeToCell=0 HorizontalOffset=457200}\n"
          "NewUnicodeText \"Drawing box text\" NewPara\n"
          "TextBox what=1 NewPara box{Width=1828800 Color=0xFFFFFF00 HeightType=0 VAlign=1 Height=914400 BorderType=1 BorderWidthEMU=9525 PaddingTopEMU=45720 PaddingLeftEMU=91440 PaddingRightEMU=91440 PaddingBottomEMU=45720} pos{VerticalAnchor=1 HorizontalAnchor=2 PositionInText=1 RelativeToCell=0 HorizontalOffset=457200}\n"
          "EndParsing\n"
          "-> 0\n");
}

TEST_F(DocxObjects, SVGIsPreferredOnlyWhenItsClassIsRegistered) {
    // Counts the places where What begins in the trace. The search moves on by one character after
    // a match, so overlapping matches would count separately; the texts looked for here cannot
    // overlap themselves.
    auto count = [](const std::string& Text, const std::string& What) {
        size_t n = 0;
        for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
        return n;
    };
    // The registration belongs to the process and not to a reader, so it has to be changed before
    // the read that should see it.
    RVUnregisterSvgGraphicClass();
    ObjectsRun without;
    const std::string raster = without.Run(PackFolder("drawings"));
    // This sets up the second read and also puts the class back for later tests; the drawings
    // fixture test expects the 8x6 picture and would fail without it.
    RVRegisterSvgGraphicClass();
    ObjectsRun with;
    const std::string svg = with.Run(PackFolder("drawings"));
    EXPECT_EQ(count(raster, "graphic=8x6"), 0u);
    // The same picture is counted on both sides: without the class it falls back to its 4x3 raster
    // form, which makes three of them, and with the class it is one 8x6 and two 4x3. The choice
    // therefore changes the graphic but not the number of pictures.
    EXPECT_EQ(count(raster, "graphic=4x3"), 3u);
    EXPECT_EQ(count(svg, "graphic=8x6"), 1u);
    EXPECT_EQ(count(svg, "graphic=4x3"), 2u);
}

// Gives eight hexadecimal digits with leading zeros, the alpha part first, so opaque red is
// FFFF0000 and an unset background is 00000000. Eight digits and the closing zero fit in the 16
// characters of the buffer.
std::string ObjectsHex(Cardinal V) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", V);
    return buf;
}

// The picture records as the reader hands them over: sizes, margins, alignment, colours, border,
// alternative text.
std::string PictureRecords(const std::string& Body) {
    // A plain reader is used here instead of ObjectsRun, because this function puts its own
    // handler on OnNewPicture and needs none of the other events.
    TRVDocXReader reader;
    std::string s;
    // The handler is given the graphic as a unique_ptr by value, so it owns it and the graphic is
    // freed when the call returns. The record P is a plain pointer, so its values are written into
    // s during the call and the pointer is not kept. A null graphic is marked as "no graphic" in
    // the line.
    reader.OnNewPicture = [&s](TCustomRVMSWordReader*, TRVRTFPicture* P, std::unique_ptr<TRVGraphicFM> G,
                               TRVRTFPosition, const String& File, bool& Inserted) {
        Inserted = true;
        s += "goal=" + std::to_string(P->PicWGoalTw()) + "x" + std::to_string(P->PicHGoalTw()) + " suggested=" +
             std::to_string(P->SuggestedWidthTw()) + "x" + std::to_string(P->SuggestedHeightTw()) + " margins=" +
             std::to_string(P->MarginLeftEMU()) + "," + std::to_string(P->MarginTopEMU()) + "," +
             std::to_string(P->MarginRightEMU()) + "," + std::to_string(P->MarginBottomEMU()) +
             " align=" + std::to_string(int(P->AlignH())) + " border=" + std::to_string(P->BorderWidthEMU()) + "/" +
             ObjectsHex(P->BorderColor()) + " bg=" + ObjectsHex(P->BackgroundColor()) +
             " alt=" + TRVTestReaderTrace::Quote(P->AltText()) +
             " file=" + TRVTestReaderTrace::Quote(File) + (G ? "" : " no graphic") + "\n";
    };
    // The parts come from the drawings fixture and just the document part is replaced. The
    // relationships and the image files stay, which is what lets the bodies below refer to rIdImg
    // without adding a picture of their own.
    TParts parts = FolderParts("drawings");
    for (auto& part : parts)
        if (part.first == "word/document.xml") part.second = PartXml("w:document", "<w:body>" + Body + "</w:body>");
    rtl::TBytesStream stream(Pack(parts));
    reader.ReadFromStream(&stream);
    return s;
}

TEST_F(DocxObjects, PictureRecords) {
    // The prefixes for drawings and VML are declared here and put on the w:drawing or w:pict
    // element itself, so each body carries the declarations it needs.
    const char* ns = " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                     "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                     "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
                     "xmlns:v=\"urn:schemas-microsoft-com:vml\"";
    // Wrapper is the name of the element together with its attributes, but the closing tag may
    // hold the name alone, so it is cut at the first blank: "wp:inline distL=..." closes as
    // "wp:inline". Without a blank, find returns npos and substr keeps the whole string. wp:docPr
    // has no description here, so the expected alt="inner" can come just from the picture's own
    // properties.
    auto inlinePic = [&](const std::string& Wrapper, const std::string& Extent, const std::string& Inner) {
        return "<w:p><w:r><w:drawing" + std::string(ns) + "><" + Wrapper + ">" + Extent +
               "<wp:docPr id=\"1\" name=\"p\"/><a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" "
               "descr=\"inner\"/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdImg\"/></pic:blipFill>" + Inner +
               "</pic:pic></a:graphicData></a:graphic></" + Wrapper.substr(0, Wrapper.find(' ')) + "></w:drawing></w:r></w:p>";
    };
    // Goal sizes are in twips and the sources in other units: 914400 EMU / 635 = 1440, and in VML
    // 72pt * 20 = 1440 and 36pt * 20 = 720. Margins stay in EMU as written. Both sizes must be
    // above 0 for a suggested size: a width of 0 with a height of 914400 gives the goal 0x1440 but
    // suggested=0x0.
    struct Case {
        const char* Name;
        std::string Body;
        // An empty string means that no picture event is expected, as for a VML picture whose
        // relationship does not exist. For align, 0 is inline, 1 left and 2 right; an anchor with
        // just an offset stays at 0. The VML fill colour "#00ff00 [123]" must come out as
        // FF00FF00, with the bracketed index left out.
        const char* Records;
    } cases[] = {
        {"one inch square: 1440 twips goal and suggested",
         inlinePic("wp:inline distL=\"1\" distT=\"2\" distR=\"3\" distB=\"4\"", "<wp:extent cx=\"914400\" cy=\"914400\"/>",
                   "<pic:spPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill>"
                   "<a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></pic:spPr>"),
         "goal=1440x1440 suggested=1440x1440 margins=1,2,3,4 align=0 border=12700/FFFF0000 bg=FF102030 alt=\"inner\" file=\"\"\n"},
        {"a width of 0 leaves the suggested sizes unset",
         inlinePic("wp:inline", "<wp:extent cx=\"0\" cy=\"914400\"/>", ""), "goal=0x1440 suggested=0x0 margins=0,0,0,0 align=0 border=0/FF000000 bg=00000000 alt=\"inner\" file=\"\"\n"},
        {"an anchor with an offset stays inline; one aligned left is left",
         inlinePic("wp:anchor", "<wp:positionH><wp:posOffset>100</wp:posOffset></wp:positionH>", "") +
             inlinePic("wp:anchor", "<wp:positionH><wp:align>left</wp:align></wp:positionH>", ""),
         "goal=0x0 suggested=0x0 margins=0,0,0,0 align=0 border=0/FF000000 bg=00000000 alt=\"inner\" file=\"\"\n"
          "goal=0x0 suggested=0x0 margins=0,0,0,0 align=1 border=0/FF000000 bg=00000000 alt=\"inner\" file=\"\"\n"},
        {"VML: sizes from a style that ends with its separator",
         std::string("<w:p><w:r><w:pict") + ns + "><v:shape style=\"width:72pt;height:36pt;mso-position-horizontal:right;\" "
         "filled=\"t\" fillcolor=\"#00ff00 [123]\" stroked=\"t\" strokecolor=\"red\" strokeweight=\"1pt\" alt=\"v\">"
         "<v:imagedata r:id=\"rIdImg\"/></v:shape></w:pict></w:r></w:p>",
         "goal=1440x720 suggested=1440x720 margins=0,0,0,0 align=2 border=12700/FFFF0000 bg=FF00FF00 alt=\"v\" file=\"\"\n"},
        {"VML: a missing picture is not reported",
         std::string("<w:p><w:r><w:pict") + ns + "><v:shape style=\"width:1in\"><v:imagedata r:id=\"rIdNone\"/></v:shape>"
         "</w:pict></w:r></w:p>",
         ""},
    };
    // A case may hold more than one picture; their records are then compared together, one line
    // for each in the order of the document, as in the case of the two anchors.
    for (const Case& c : cases) EXPECT_EQ(PictureRecords(c.Body), c.Records) << c.Name;
}

}  // namespace
