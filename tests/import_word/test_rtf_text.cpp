// Text output of the RTF reader: runs and their positions, breaks, hidden text, page breaks,
// tabs as separate runs, and the code page of each run.
#include <gtest/gtest.h>

#include "foundation/fmxRVStrFuncs.h"
#include "test_rtf_helpers.h"

namespace {

// Feeds small RTF strings to the reader and checks the runs it reports: their text, their position
// in the paragraph, the code page and font behind them. Most tests compare the whole trace that
// ReadRTF returns, so an extra, missing or reordered event fails as surely as wrong text. Where
// the trace doesn't show enough, a test builds its own TRVRTFReader, sets options and handlers
// before ReadFromStream, and queries the reader inside the handler, while the state of that run is
// current. The conversion tables and the highlight palette are checked directly, without parsing.
struct RtfTextTraceCase {
    const char* Name;
    std::string Rtf;
    std::string Expected;
};

// Setup is applied to every case in the list. A mismatch is reported under the name of its case
// and the loop goes on, so one run shows all failing cases.
void RtfTextCheckCases(const std::vector<RtfTextTraceCase>& Cases, const TRTFSetup& Setup = {}) {
    for (const RtfTextTraceCase& C : Cases) EXPECT_EQ(ReadRTF(C.Rtf, Setup), C.Expected) << C.Name;
}

}  // namespace

TEST(RTFText, RunsAndPositions) {
    // Breaks have no event of their own here: they show in the position of the next run. In
    // "{A\par B\par}" the first \par makes B a NewPara, while the last has no run after it and
    // leaves nothing in the trace.
    RtfTextCheckCases({
        {"two paragraphs", "{A\\par B\\par}", "OK\nNewText \"A\" NewPara\nNewText \"B\" NewPara\nEndParsing\n"},
        {"a line break", "{one\\line two}", "OK\nNewText \"one\" NewPara\nNewText \"two\" NewLine\nEndParsing\n"},
        {"a bold word inside a word makes three runs", "{ab\\b c\\b0 d}",
         "OK\nNewText \"ab\" NewPara\nNewText \"c\" ContinuePara\nNewText \"d\" ContinuePara\nEndParsing\n"},
        {"a paragraph word does not split", "{ab\\qc cd}", "OK\nNewText \"abcd\" NewPara\nEndParsing\n"},
        {"two paragraph ends report one empty run", "{A\\par\\par B}",
         "OK\nNewText \"A\" NewPara\nNewText \"\" NewPara\nNewText \"B\" NewPara\nEndParsing\n"},
        {"section end is a paragraph end", "{A\\sect B}", "OK\nNewText \"A\" NewPara\nNewText \"B\" NewPara\nEndParsing\n"},
        {"group ends cut runs, group starts do not", "{a{b}c}",
         "OK\nNewText \"ab\" NewPara\nNewText \"c\" ContinuePara\nEndParsing\n"},
        {"a tab is text", "{a\\tab b}", "OK\nNewText \"a\\x09b\" NewPara\nEndParsing\n"},
        {"character and Unicode runs alternate", "{a\\u1078?b}",
         "OK\nNewText \"a\" NewPara\nNewUnicodeText \"\\u0436\" ContinuePara\nNewText \"b\" ContinuePara\nEndParsing\n"},
    });
}

TEST(RTFText, FinalParagraphEnd) {
    // With this option the closing \par also counts, and it comes out as an empty NewPara run just
    // before EndParsing.
    auto Final = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetProcessFinalPar(true); };
    EXPECT_EQ(ReadRTF("{A\\par}", Final), "OK\nNewText \"A\" NewPara\nNewText \"\" NewPara\nEndParsing\n");
    EXPECT_EQ(ReadRTF("{A\\par}"), "OK\nNewText \"A\" NewPara\nEndParsing\n");
}

TEST(RTFText, TabAsSeparateRun) {
    // The tab now cuts the text: "a", the tab and "b" arrive as three runs, the last two with
    // ContinuePara. By default the same input is one run with the tab inside.
    auto Setup = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetTabAsSeparateChar(true); };
    EXPECT_EQ(ReadRTF("{a\\tab b}", Setup),
              "OK\nNewText \"a\" NewPara\nNewText \"\\x09\" ContinuePara\nNewText \"b\" ContinuePara\nEndParsing\n");
}

TEST(RTFText, HiddenText) {
    // A pending paragraph break is reported before hidden text starts.
    EXPECT_EQ(ReadRTF("{A\\par{\\v hidden}B}"),
              "OK\nNewText \"A\" NewPara\nNewText \"\" NewPara\nNewText \"hidden\" ContinuePara\n"
              "NewText \"B\" ContinuePara\nEndParsing\n");
    // Skipped text doesn't force the pending break out, so no empty run appears: the break waits
    // for B, which becomes the NewPara run.
    auto Skip = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.SetSkipHiddenText(true); };
    EXPECT_EQ(ReadRTF("{A\\par{\\v hidden}B}", Skip), "OK\nNewText \"A\" NewPara\nNewText \"B\" NewPara\nEndParsing\n");
    EXPECT_EQ(ReadRTF("{A{\\v hid\\u1078?den}B\\v0 C}", Skip), "OK\nNewText \"A\" NewPara\nNewText \"BC\" ContinuePara\nEndParsing\n");
}

TEST(RTFText, PageBreaks) {
    EXPECT_EQ(ReadRTF("{a\\page b}"),
              "OK\nNewText \"a\" NewPara\nRequiredPageBreak\nNewText \"b\" ContinuePara\nEndParsing\n");
    // Without OnRequiredPageBreak only \spltpgpar makes the paragraph carry the break.
    for (bool Split : {false, true}) {
        TRVRTFReader Reader;
        std::vector<bool> Breaks;
        // The paragraph properties are read during the call, when they describe the paragraph of
        // the run being reported.
        Reader.OnNewText = [&](TCustomRVMSWordReader* S, const TRVAnsiString&, TRVRTFPosition) {
            Breaks.push_back(S->CurParaProps()->PageBreakPara());
        };
        rtl::TBytesStream Stream(std::string("{") + (Split ? "\\spltpgpar " : "") + "a\\page b\\par}");
        ASSERT_TRUE(Reader.ReadFromStream(&Stream));
        // One element means OnNewText was called exactly once: with no page break handler, \page
        // doesn't add a run, whether or not \spltpgpar is present.
        EXPECT_EQ(Breaks, std::vector<bool>({Split})) << Split;
    }
}

TEST(RTFText, PC437AndMacintoshFontsGiveWindows1252Bytes) {
    // The same byte gives different results by font: \'81 becomes FC under charset 254 but stays
    // 81 under charset 0. The trace spells high bytes as \xHH text, hence the doubled backslashes
    // in the expected string.
    EXPECT_EQ(ReadRTF("{{\\fonttbl{\\f0\\fcharset254 Terminal;}{\\f1\\fcharset77 Geneva;}{\\f2\\fcharset0 Arial;}}"
                      "{\\f0\\'81\\'c4 x}{\\f1\\'8a\\'a5}{\\f2\\'81}}"),
              "OK\nNewText \"\\xFC- x\" NewPara\nNewText \"\\xE4\\x95\" ContinuePara\nNewText \"\\x81\" ContinuePara\n"
              "EndParsing\n");
    // Every byte of both tables (a few rows checked against the published code pages).
    EXPECT_EQ(RVConvertPC437ToAnsiA[0x81 - 0x80], 0xFC);
    // The tables hold only the upper half of the byte range, so the index is the byte minus 0x80:
    // E1 is looked up at 0x61.
    EXPECT_EQ(RVConvertPC437ToAnsiA[0xE1 - 0x80], 0xDF);
    EXPECT_EQ(RVConvertPC437ToAnsiA[0xFF - 0x80], 0xA0);
    EXPECT_EQ(RVConvertMacToAnsiA[0x8A - 0x80], 0xE4);
    EXPECT_EQ(RVConvertMacToAnsiA[0xDB - 0x80], 0x80);
    EXPECT_EQ(RVConvertMacToAnsiA[0xF5 - 0x80], 0x49);
    // The string is converted in place. The "a" is below 0x80 and must come through untouched,
    // while 80 and FF are the first and last bytes the table covers.
    TRVAnsiString S = "a\x80\xFF";
    RVConvertAnsiByTable(S, RVConvertMacToAnsiA);
    EXPECT_EQ(S, "a\xC4\x3F");
}

TEST(RTFText, HighlightPalette) {
    // Indexes 1 to 16 are colours with FF in the top byte, so black (FF000000) stays distinct from
    // the plain 0 returned for index 0 and for values outside the range, such as 17 and -1.
    struct Row {
        Integer Index;
        TRVColor Color;
    } Rows[] = {{0, 0},           {1, 0xFF000000}, {2, 0xFF0000FF}, {6, 0xFFFF0000}, {7, 0xFFFFFF00},
                {8, 0xFFFFFFFF},  {9, 0xFF000080}, {15, 0xFF808080}, {16, 0xFFC0C0C0}, {17, 0}, {-1, 0}};
    for (const Row& R : Rows) EXPECT_EQ(RVGetHighlightColor(R.Index), R.Color) << R.Index;
}

namespace {

// The runs of a document decoded the way the builder decodes them: bytes with the reader's
// GetCurrentCodePage, Unicode as it is.
std::vector<std::u16string> DecodedRuns(const std::string& Rtf, bool WithUnicodeEvent) {
    TRVRTFReader Reader;
    std::vector<std::u16string> Runs;
    // The code page has to be asked for here, since it follows the font of the current run; after
    // parsing it could no longer be matched to the earlier runs.
    Reader.OnNewText = [&](TCustomRVMSWordReader* S, const TRVAnsiString& Text, TRVRTFPosition) {
        Runs.push_back(RVAnsiToUnicode(static_cast<TRVRTFReader*>(S)->GetCurrentCodePage(), Text));
    };
    // Both handlers append to the same vector, so byte and Unicode runs keep their document order.
    if (WithUnicodeEvent)
        Reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& Text, TRVRTFPosition) { Runs.push_back(Text); };
    rtl::TBytesStream Stream(Rtf);
    // EXPECT rather than ASSERT, because the ASSERT macros of GoogleTest can't be used in a
    // function that returns a value.
    EXPECT_TRUE(Reader.ReadFromStream(&Stream));
    return Runs;
}

}  // namespace

TEST(RTFText, RunsDecodeThroughTheirFontsCharsets) {
    std::string Rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Times Cyr;}"
                      "{\\f2\\fcharset128 Mincho;}{\\f3\\fcharset1 Default;}}"
                      "\\f0 caf\\'e9 {\\f1\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2} {\\f2\\'93\\'fa\\'96\\'7b}{\\f9 \\'e9}}";
    std::vector<std::u16string> Runs = DecodedRuns(Rtf, false);
    // The five runs are the \f0 text, the Cyrillic group, the lone space between the two groups,
    // the Japanese group and the \f9 group. The space is Runs[2], counted here but not compared
    // below.
    ASSERT_EQ(Runs.size(), 5u);
    EXPECT_EQ(Runs[0], u"caf\u00E9 ");
    EXPECT_EQ(Runs[1], u"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(Runs[3], u"\u65E5\u672C");
    EXPECT_EQ(Runs[4], u"\u00E9");  // font 9 is not in the table: the first font (charset 0)
}

TEST(RTFText, CurrentCodePageRules) {
    // A specific charset decides by itself: charset 0 gives 1252 even when the document says
    // \ansicpg1251. Charset 1, or none given, takes DefCharsetCodePage, and if that is 0, the code
    // page of the document. Charset 300 doesn't fit a byte, and it is treated as 77 rather than
    // cut down to 44.
    struct Case {
        const char* Name;
        std::string Rtf;
        TRVCodePage DefCharsetCodePage;
        TRVCodePage Expected;
    } Cases[] = {
        {"no font table: the document code page", "{\\ansicpg1250 x}", 0, 1250},
        {"charset 204", "{{\\fonttbl{\\f0\\fcharset204 A;}}x}", 0, 1251},
        {"charset 0", "{{\\fonttbl{\\f0\\fcharset0 A;}}\\ansicpg1251 x}", 0, 1252},
        {"charset 1 uses DefCharsetCodePage", "{{\\fonttbl{\\f0\\fcharset1 A;}}x}", 1253, 1253},
        {"no charset given is charset 1", "{{\\fonttbl{\\f0 A;}}x}", 874, 874},
        {"charset 1 without DefCharsetCodePage: the document code page", "{\\ansicpg1253{\\fonttbl{\\f0\\fcharset1 A;}}x}", 0,
         1253},
        {"no charset given, no DefCharsetCodePage: the document code page", "{\\ansicpg1251{\\fonttbl{\\f0 A;}}x}", 0,
         1251},
        {"charset 77", "{{\\fonttbl{\\f0\\fcharset77 A;}}x}", 0, 2},
        {"charset 300 counts as 77", "{{\\fonttbl{\\f0\\fcharset300 A;}}x}", 0, 2},
    };
    for (const Case& C : Cases) {
        TRVRTFReader Reader;
        Reader.SetDefCharsetCodePage(C.DefCharsetCodePage);
        // A value no case expects, so a document that never reaches OnNewText fails instead of
        // passing by chance.
        TRVCodePage Seen = 12345;
        Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) {
            Seen = Reader.GetCurrentCodePage();
        };
        rtl::TBytesStream Stream(C.Rtf);
        EXPECT_TRUE(Reader.ReadFromStream(&Stream)) << C.Name;
        EXPECT_EQ(Seen, C.Expected) << C.Name;
    }
}

TEST(RTFText, FontNames) {
    // A script suffix is removed from the name only when it agrees with the charset, in either
    // letter case: "Arial Cyr" becomes "Arial" under 204 but stays whole under 0. Nested \panose
    // and \falt groups add nothing to the name, and the text on both sides of them is joined.
    struct Case {
        const char* Entry;
        const char16_t* Name;
        Byte Charset;
    } Cases[] = {
        {"\\f0\\fcharset204 Arial Cyr;", u"Arial", 204},
        {"\\f0\\fcharset204 Arial CYR;", u"Arial", 204},
        {"\\f0\\fcharset0 Arial Cyr;", u"Arial Cyr", 0},
        {"\\f0\\fcharset238 Arial CE;", u"Arial", 238},
        {"\\f0\\fcharset177 Arial (Hebrew);", u"Arial", 177},
        {"\\f0\\fcharset161 Greek;", u"Greek", 161},  // not longer than " greek"
        {"\\f0\\fcharset300 Mac;", u"Mac", 77},
        {"\\f0\\fcharset0{\\*\\panose 0203}Times{\\*\\falt Roman} New;", u"Times New", 0},
        {"\\f0\\fcharset0 Caf\\'e9;", u"Caf\u00E9", 0},
        {"\\f0\\fcharset0 A\\u1078?B;", u"A\u0436B", 0},
    };
    for (const Case& C : Cases) {
        TRVRTFReader Reader;
        rtl::TBytesStream Stream(std::string("{\\ansicpg1252{\\fonttbl{") + C.Entry + "}}}");
        ASSERT_TRUE(Reader.ReadFromStream(&Stream)) << C.Entry;
        // Stops the test here if the entry is missing, since the next checks read Items(0).
        ASSERT_EQ(Reader.FontTable()->Count(), 1) << C.Entry;
        EXPECT_EQ(Reader.FontTable()->Items(0)->Name(), C.Name) << C.Entry;
        EXPECT_EQ(Reader.FontTable()->Items(0)->Charset(), C.Charset) << C.Entry;
    }
}

TEST(RTFText, FontOfCharacterProperties) {
    TRVRTFReader Reader;
    rtl::TBytesStream Stream(std::string("{{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f5\\fcharset204 Times;}{\\f6\\fcharset0;}}}"));
    ASSERT_TRUE(Reader.ReadFromStream(&Stream));
    // FontIndex is a position in the table, not the \f number: index 1 finds Times, declared as
    // \f5. A negative index falls back to the first entry. Index 2 has an entry without a name, so
    // the name is replaced but its charset 0 is kept; index 7 is past the end and gets both the
    // default name and charset 1.
    struct Case {
        Integer FontIndex;
        const char16_t* Name;
        Byte Charset;
    } Cases[] = {{0, u"Arial", 0}, {1, u"Times", 204}, {-3, u"Arial", 0}, {2, u"Times New Roman", 0}, {7, u"Times New Roman", 1}};
    for (const Case& C : Cases) {
        TRVRTFCharProperties CP;
        CP.SetFontIndex(C.FontIndex);
        String Name;
        Byte Charset;
        Reader.GetFontFromCharProps(&CP, Name, Charset);
        EXPECT_EQ(Name, C.Name) << C.FontIndex;
        EXPECT_EQ(Charset, C.Charset) << C.FontIndex;
    }
    TRVRTFCharProperties Named;
    Named.SetFontIndex(1);
    // A name set on the properties wins over the table, but the charset still comes from the entry
    // at FontIndex, here 204.
    Named.SetFontNameDef(u"Given");
    String Name;
    Byte Charset;
    Reader.GetFontFromCharProps(&Named, Name, Charset);
    EXPECT_EQ(Name, u"Given");
    EXPECT_EQ(Charset, 204);
}
