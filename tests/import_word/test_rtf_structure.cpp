// The structure events that reach the builder through the parser's hooks: tables, fields,
// notes, headers and footers, pictures and objects. (The detailed rules of each are tested
// with their own features; here the event sequences of small documents.)
#include <gtest/gtest.h>

#include "foundation/fmxRVGraphicsFM.h"
#include "test_rtf_helpers.h"

// Two rows with the same cell widths make one table, so kind=0 comes once, before the first text.
// Each \cell ends its paragraph and gives kind=5, each \row gives kind=4. The table is closed by
// kind=1 only when the paragraph after \pard, without \intbl, brings its text E, so that event
// stands between the last row and E.
TEST(RTFStructure, SimpleTableSequence) {
    std::string Rtf = "{\\trowd\\cellx1000\\cellx2000 \\pard\\intbl A\\cell B\\cell\\row "
                      "\\trowd\\cellx1000\\cellx2000 \\pard\\intbl C\\cell D\\cell\\row \\pard E\\par}";
    std::vector<std::string> Cells;
    std::string Trace = ReadRTF(Rtf, [&](TRVRTFReader& R, TRVTestReaderTrace& T) {
        // Runs after each traced event, while the reader still holds the properties of the row
        // just ended. Reading them after ReadRTF returns would be too late to see each row by
        // itself.
        T.AfterEvent = [&R, &Cells](const std::string& Line) {
            // Finding the prefix at position 0 picks out the row-end events, whatever the rest of
            // the line holds.
            if (Line.rfind("Table kind=4", 0) == 0) {
                TRVRTFCellPropsList* C = R.CurRowProps()->CellProps();
                std::string S;
                // A space follows every boundary, the last one too, hence the trailing space in
                // the expected "1000 2000 ".
                for (Integer i = 0; i < C->Count(); ++i) S += std::to_string(C->Items(i)->RightBoundaryTw()) + " ";
                Cells.push_back(S);
            }
        };
    });
    EXPECT_EQ(Trace,
              "OK\n"
              "Table kind=0 root=0 processed=1 -> 1\n"
              "NewText \"A\" NewPara\n"
              "Table kind=5 root=1 processed=1 -> 1\n"
              "NewText \"B\" NewPara\n"
              "Table kind=5 root=1 processed=1 -> 1\n"
              "Table kind=4 root=1 processed=1 -> 1\n"
              "NewText \"C\" NewPara\n"
              "Table kind=5 root=1 processed=1 -> 1\n"
              "NewText \"D\" NewPara\n"
              "Table kind=5 root=1 processed=1 -> 1\n"
              "Table kind=4 root=1 processed=1 -> 1\n"
              "Table kind=1 root=0 processed=1 -> 1\n"
              "NewText \"E\" NewPara\n"
              "EndParsing\n");
    // The second row shows two boundaries and not four: its \trowd starts the cell list afresh.
    EXPECT_EQ(Cells, std::vector<std::string>({"1000 2000 ", "1000 2000 "}));
}

// \itap2 opens two levels at once, so kind=0 comes twice before the text. As no \cell, \row or
// later paragraph closes them, both levels end with kind=2, and only after EndParsing: a handler
// must expect table events after that one.
TEST(RTFStructure, DocumentEndingInsideATable) {
    EXPECT_EQ(ReadRTF("{\\trowd\\cellx100\\pard\\intbl\\itap2 x}"),
              "OK\nTable kind=0 root=0 processed=1 -> 1\nTable kind=0 root=0 processed=1 -> 1\n"
              "NewText \"x\" NewPara\nEndParsing\nTable kind=2 root=0 processed=1 -> 1\n"
              "Table kind=2 root=0 processed=1 -> 1\n");
}

// The result of a hyperlink field arrives as ordinary text, and the handler has to ask the reader
// for the field code while it is being called.
TEST(RTFStructure, HyperlinkFieldResultIsText) {
    TRVRTFReader Reader;
    std::vector<std::string> Seen;
    Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& Text, TRVRTFPosition) {
        String Code;
        // The answer depends on where the reader stands: true for "link" inside the field, false
        // for "a " and " b" on either side of it.
        bool Link = Reader.GetCurHypertextFieldCode(Code);
        Seen.push_back(Text + (Link ? "@" + rtl::ToUTF8(Code) : ""));
    };
    rtl::TBytesStream Stream(std::string("{a {\\field{\\*\\fldinst { HYPERLINK \"http://x/\" }}{\\fldrslt {\\ul link}}} b}"));
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    // The code keeps the spaces inside its group, one before HYPERLINK and one after the closing
    // quote.
    EXPECT_EQ(Seen, std::vector<std::string>({"a ", "link@ HYPERLINK \"http://x/\" ", " b"}));
}

TEST(RTFStructure, FieldsWithHandlers) {
    // Collecting makes the field event come twice: first with an empty result, then with first=0
    // and the whole result. "res" and the bold "ult" are joined to "result", their formatting does
    // not split them, and no NewText is sent for them.
    auto Collect = [](TRVRTFReader&, TRVTestReaderTrace& T) { T.FieldResultMode = rtf_frm_CollectText; };
    EXPECT_EQ(ReadRTF("{{\\field{\\*\\fldinst MYFIELD x}{\\fldrslt res{\\b ult}}}}", Collect),
              "OK\nField \"MYFIELD x\" \"\" NewPara first=1 mode=1 -> mode=2 NewPara\n"
              "Field \"MYFIELD x\" \"result\" NewPara first=0 mode=1 -> mode=2 NewPara\nEndParsing\n");
    // With skipping, the first call is also the last one: the result is neither collected nor sent
    // as text.
    auto Skip = [](TRVRTFReader&, TRVTestReaderTrace& T) { T.FieldResultMode = rtf_frm_Skip; };
    EXPECT_EQ(ReadRTF("{{\\field{\\*\\fldinst MYFIELD}{\\fldrslt result}}}", Skip),
              "OK\nField \"MYFIELD\" \"\" NewPara first=1 mode=1 -> mode=0 NewPara\nEndParsing\n");
    // PAGE and NUMPAGES have events of their own instead of the Field event, and the stored
    // results 1 and 9 are dropped. The doubled backslash in the RTF is an escaped one, so the
    // field code reads \* roman, which gives type=5.
    EXPECT_EQ(ReadRTF("{{\\field{\\*\\fldinst PAGE \\\\* roman}{\\fldrslt 1}} of {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}}"),
              "OK\nNewPageNumber NewPara type=5\nNewText \" of \" ContinuePara\nNewPageCount ContinuePara type=0\n"
              "EndParsing\n");
    // SYMBOL also bypasses the Field event: its number becomes one character of text, 183 being
    // 0xB7, and the stored result x is not used.
    EXPECT_EQ(ReadRTF("{{\\fonttbl{\\f1 Symbol;}}{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\"}{\\fldrslt x}}}"),
              "OK\nNewText \"\\xB7\" NewPara\nEndParsing\n");
}

// The note mark gives what=0 both in the body and inside the note. The \footnote group is framed
// by what=1 and what=3, with the note's text between them as normal text events.
TEST(RTFStructure, NotesHeadersAndBookkeeping) {
    EXPECT_EQ(ReadRTF("{Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} The note.}\\par}"),
              "OK\nNewText \"Text\" NewPara\nNote what=0 ContinuePara\nNote what=1 ContinuePara\n"
              "Note what=0 NewPara\nNewText \" The note.\" ContinuePara\nNote what=3 ContinuePara\n"
              "EndParsing\n");
    // A header is framed by start=1 and start=0. The second \header group gives no events at all,
    // not even its text.
    EXPECT_EQ(ReadRTF("{{\\header H\\par}{\\header second}Body}"),
              "OK\nHeaderFooter type=1 start=1 supported=1 -> 1\nNewText \"H\" NewPara\n"
              "HeaderFooter type=1 start=0 supported=1 -> 1\nNewText \"Body\" NewPara\nEndParsing\n");
}

TEST(RTFStructure, PicturesAndObjects) {
    // Line breaks and spaces between hex digits are ignored and the unpaired 5 at the end is
    // dropped, leaving bytes 1 to 4. The second picture takes three raw bytes after \bin3, and the
    // object data 0a0B makes size=2.
    std::string Rtf = "{a{\\pict\\wmetafile8\\picw10\\pich20\\picwgoal300\\pichgoal400 0102\r\n0304 5}"
                      "{\\pict\\emfblip\\bin3 xyz}"
                      "{\\object\\objemb\\objw100\\objh50{\\*\\objdata 0a0B}{\\result shown}}b}";
    std::vector<std::string> Data;
    std::string Trace = ReadRTF(Rtf, [&](TRVRTFReader& R, TRVTestReaderTrace& T) {
        // Reporting the object as not inserted makes the reader fall back to the \result group,
        // which is why "shown" appears as text.
        T.ObjectInserted = false;
        // The trace's own handler is copied before it is replaced; without the call to it below,
        // the NewPicture lines would be missing from the trace.
        auto Old = R.OnNewPicture;
        R.OnNewPicture = [Old, &Data](TCustomRVMSWordReader* S, TRVRTFPicture* P, std::unique_ptr<TRVGraphicFM> G,
                                      TRVRTFPosition Pos, const String& F, bool& Inserted) {
            TRVMemoryStream* M = P->FData();
            // The length is passed explicitly because picture data is binary and may hold zero
            // bytes.
            Data.push_back(std::string(static_cast<const char*>(M->Memory()), size_t(M->Size())));
            Old(S, P, std::move(G), Pos, F, Inserted);
        };
    });
    EXPECT_EQ(Trace,
              "OK\n"
                  "NewText \"a\" NewPara\nNewPicture pict=yes graphic=none ContinuePara file=\"\" -> Inserted=1\n"
                  "NewPicture pict=yes graphic=none ContinuePara file=\"\" -> Inserted=1\n"
                  "NewObject type=0 w=100 h=50 size=2 ContinuePara -> Inserted=0\n"
                  "NewText \"shown\" ContinuePara\nNewText \"b\" ContinuePara\nEndParsing\n");
    // Two entries only: the object data goes through another event.
    EXPECT_EQ(Data, std::vector<std::string>({"\x01\x02\x03\x04", "xyz"}));
}

// The marker text of a list paragraph (\listtext) is skipped; a \listtext group that holds a
// paragraph end (a whole list paragraph, as some programs write it) is read as document text.
// A "par" that is escaped, stands in binary data or in a group that never closes counts not.
TEST(RTFStructure, ListTextGroupsAreSkippedUnlessTheyHoldAParagraph) {
    struct Case {
        const char* Rtf;
        const char* Trace;
    };
    // The nested case gives "AC": the outer group is read for the \par after C, while the inner
    // one is dropped although it holds a \par too. With \bin4 the four data bytes are \par itself.
    // With \bin3 they are the brace, the backslash and the p, so the group closes at the later
    // brace and "ar" is skipped with it.
    const Case cases[] = {
        {"{\\rtf1 {\\listtext\\pard\\plain \\'b7\\tab}Item\\par}", "OK\nNewText \"Item\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext\\pard\\fi-360\\li720{\\tab First}{\\par}\n}Next\\par}",
            "OK\nNewText \"\\x09First\" NewPara\nNewText \"Next\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext A{\\listtext B\\par}C\\par}D\\par}",
            "OK\nNewText \"AC\" NewPara\nNewText \"D\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext \\\\par\\{ x}y\\par}", "OK\nNewText \"y\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext \\bin4 \\par x}y\\par}", "OK\nNewText \"y\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext \\bin3 }\\par}y\\par}", "OK\nNewText \"y\" NewPara\nEndParsing\n"},
        {"{\\rtf1 {\\listtext a\\par b", "UnmatchedBrace\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadRTF(c.Rtf), c.Trace) << c.Rtf;
}

// HTML encapsulated in RTF: with the encapsulation type HTML the text events carry the HTML
// source (the tag groups and the text outside \htmlrtf blocks); without it the tags are skipped
// and the RTF is read as RTF.
TEST(RTFStructure, EncapsulatedHTMLGivesTheHTMLSourceOnlyWhenAskedFor) {
    // The visible text stands in \htmlrtf0 stretches, while the bold group's start and the final
    // \par are marked as RTF only. Each reading must therefore drop a different part of the same
    // source.
    const std::string Rtf =
        "{\\rtf1\\ansi\\fromhtml1 \\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl\\red0\\green0\\blue0;}"
        "{\\*\\htmltag64 <p>}\\htmlrtf {\\htmlrtf0 Hi {\\*\\htmltag84 <b>}\\htmlrtf {\\b \\htmlrtf0 bold\\htmlrtf }"
        "\\htmlrtf0 {\\*\\htmltag92 </b>}\\u1078?{\\*\\htmltag72 </p>}\\htmlrtf \\par}\\htmlrtf0 }";
    auto html = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetEncapsulationType(rtf_enc_HTML); };
    EXPECT_EQ(ReadRTF(Rtf, html),
        "OK\nNewText \"<p>\" NewPara\nNewText \"Hi <b>\" ContinuePara\nNewText \"bold</b>\" ContinuePara\n"
        "NewUnicodeText \"\\u0436\" ContinuePara\nNewText \"</p>\" ContinuePara\nEndParsing\n");
    // Read as RTF, the \htmlrtf marks hide nothing: \b takes effect and splits "Hi " from "bold",
    // and the tag groups leave no text.
    EXPECT_EQ(ReadRTF(Rtf),
        "OK\nNewText \"Hi \" NewPara\nNewText \"bold\" ContinuePara\nNewUnicodeText \"\\u0436\" ContinuePara\n"
        "EndParsing\n");
    // Without \fromhtml (or \fromtext) a file is RTF: its tags are skipped even when HTML is
    // asked for; \fromtext turns the reading of the source on as well.
    EXPECT_EQ(ReadRTF("{\\rtf1 {\\*\\htmltag <i>}x\\par}", html), "OK\nNewText \"x\" NewPara\nEndParsing\n");
    EXPECT_EQ(ReadRTF("{\\rtf1\\fromtext {\\*\\htmltag <i>}x\\par}", html),
        "OK\nNewText \"<i>\" NewPara\nNewText \"x\" ContinuePara\nEndParsing\n");
}
