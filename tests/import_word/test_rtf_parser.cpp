// The RTF parser: error codes, groups, control words, Unicode with fallback, hexadecimal and
// binary data, skipped destinations, progress, and hostile inputs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/SysUtils.h"
#include "test_rtf_helpers.h"
#include "support/RVTestFailureMode.h"

namespace {

// One input and the whole trace it must give. The first line of Expected is the error code, and
// the reported events follow, one per line, so a missing, extra or reordered event fails the
// comparison just as a wrong code does.
struct TraceCase {
    const char* Name;
    std::string Rtf;
    std::string Expected;
};

// Compares with EXPECT_EQ, so a failing case does not stop the later ones, and C.Name tells which
// case failed. Setup is handed to the read of each case, so cases that need different handlers go
// into separate calls.
void CheckCases(const std::vector<TraceCase>& Cases, const TRTFSetup& Setup = {}) {
    for (const TraceCase& C : Cases) EXPECT_EQ(ReadRTF(C.Rtf, Setup), C.Expected) << C.Name;
}

// Removes the Unicode handler before the read. With no OnNewUnicodeText the reader reports the
// fallback text through OnNewText, which the second half of UnicodeAndFallback relies on.
const TRTFSetup NoUnicodeEvent = [](TRVRTFReader& R, TRVTestReaderTrace&) { R.OnNewUnicodeText = nullptr; };

// Opens the file in binary mode so that line ends and raw bytes reach the parser unchanged. A file
// that cannot be opened gives an empty string, not an error, so the caller has to check for that.
std::string RtfParserReadFixture(const std::string& Name) {
    std::ifstream In(std::string(RV_TEST_DATA_DIR) + "/rtf/" + Name, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

}  // namespace

// Covers how a read ends. After the brace that closes the outermost group nothing more is parsed,
// so the lone "{" in "{A}B{" is no error. In "{A\\par B" the paragraph word has already reported
// "A", but "B" is still waiting for something to end its run when the input stops, so it does not
// appear in the trace. EndParsing is missing from the failed reads and from the empty input.
TEST(RTFParser, ErrorCodes) {
    CheckCases({
        {"empty input", "", "OK\n"},
        {"only an opening brace", "{", "UnmatchedBrace\n"},
        {"a closing brace first", "}", "StackUnderflow\n"},
        {"not a hex digit", "{\\'zq}", "InvalidHex\n"},
        {"ends after a backslash", "{\\", "EndOfFile\n"},
        {"ends after the first letter", "{\\b", "Exception\n"},
        {"ends after a minus sign", "{\\li-", "Exception\n"},
        {"ends after the first digit", "{\\li1", "Exception\n"},
        {"bytes after the outermost group", "{A}B{", "OK\nNewText \"A\" NewPara\nEndParsing\n"},
        {"unmatched brace keeps what was reported", "{A\\par B", "UnmatchedBrace\nNewText \"A\" NewPara\n"},
    });
}

// Differs from the Exception cases in ErrorCodes by one more character: there the input stops
// right after the first letter or digit, here at least one more has been read. What remains is an
// open group, hence UnmatchedBrace.
TEST(RTFParser, InputEndingInsideAControlWordIsReadAsText) {
    // The last byte is pushed back instead of being added to the word.
    EXPECT_EQ(ReadRTF("{\\bold"), "UnmatchedBrace\n");
    // The same with a parameter: "{\\li1" raises an exception, but here the "2" is pushed back and
    // becomes text. That text is not reported, because the group never closes.
    EXPECT_EQ(ReadRTF("{\\li12"), "UnmatchedBrace\n");
}

// Settles where a control word stops and what becomes of the character after it. A single space is
// swallowed as the delimiter, so of the two spaces in "\\b  x" the second is text. A backslash or
// a letter after the digits also ends the word but is not swallowed: "\\f0x" is the word f with
// parameter 0, then the text "x". The star cases show that an unknown word loses its whole group
// only when \\* stands before it.
TEST(RTFParser, ControlWordDelimiters) {
    CheckCases({
        {"one space belongs to the word", "{\\b  x}", "OK\nNewText \" x\" NewPara\nEndParsing\n"},
        {"a backslash ends a word", "{\\b\\i x}", "OK\nNewText \"x\" NewPara\nEndParsing\n"},
        {"a digit run ends a word", "{\\f0x}", "OK\nNewText \"x\" NewPara\nEndParsing\n"},
        {"control symbols", "{a\\{b\\}c\\\\d}", "OK\nNewText \"a{b}c\\\\d\" NewPara\nEndParsing\n"},
        {"line breaks are ignored", "{a\r\nb\n}", "OK\nNewText \"ab\" NewPara\nEndParsing\n"},
        {"backslash and line feed end the paragraph", "{a\\\nb}",
         "OK\nNewText \"a\" NewPara\nNewText \"b\" NewPara\nEndParsing\n"},
        {"unknown word without a star is ignored", "{A\\unknown B}", "OK\nNewText \"AB\" NewPara\nEndParsing\n"},
        {"unknown word after a star skips its group", "{A{\\*\\unknown text}B}",
         "OK\nNewText \"AB\" NewPara\nEndParsing\n"},
        {"a known destination after a star follows its own rule", "{A{\\*\\comment x}B}",
         "OK\nNewText \"AB\" NewPara\nEndParsing\n"},
    });
}

// The first digit is kept while the second is awaited, across line breaks and even across a nested
// group. In "{x\\'4{y}1}" the inner "y" is read as ordinary text and "xy" is reported first; then
// the "1" completes 0x41, so "A" follows as a further run of the same paragraph. A space is no
// digit and is not skipped, so it gives InvalidHex.
TEST(RTFParser, HexEscapes) {
    CheckCases({
        {"two digits make a byte", "{\\'41\\'e9}", "OK\nNewText \"A\\xE9\" NewPara\nEndParsing\n"},
        {"line breaks between the digits", "{\\'4\r\n1}", "OK\nNewText \"A\" NewPara\nEndParsing\n"},
        {"a group between the digits", "{x\\'4{y}1}",
         "OK\nNewText \"xy\" NewPara\nNewText \"A\" ContinuePara\nEndParsing\n"},
        {"a space between the digits", "{\\'4 1}", "InvalidHex\n"},
    });
}

TEST(RTFParser, UnicodeAndFallback) {
    CheckCases({
        {"fallback of two escapes is skipped", "{\\uc2\\u1234\\'41\\'42 x}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \" x\" ContinuePara\nEndParsing\n"},
        {"uc0 skips nothing", "{\\uc0\\u1234 x}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"x\" ContinuePara\nEndParsing\n"},
        {"negative parameter", "{\\u-3913?}", "OK\nNewUnicodeText \"\\uF0B7\" NewPara\nEndParsing\n"},
        {"consecutive characters make one run", "{\\u1078?\\u1079?}",
         "OK\nNewUnicodeText \"\\u0436\\u0437\" NewPara\nEndParsing\n"},
        {"skipping stops at a brace", "{\\u1234{\\'41}}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"A\" ContinuePara\nEndParsing\n"},
        {"character words are fallback text", "{\\u1234\\tab x}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"x\" ContinuePara\nEndParsing\n"},
        {"uc is scoped by groups", "{{\\uc2}\\u1234?x}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"x\" ContinuePara\nEndParsing\n"},
        {"plain keeps uc", "{\\uc2\\plain\\u1234??x}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"x\" ContinuePara\nEndParsing\n"},
        {"wide character words", "{\\emdash\\~}", "OK\nNewUnicodeText \"\\u2014\\u00A0\" NewPara\nEndParsing\n"},
    });
    // Without OnNewUnicodeText the fallback text is read instead.
    CheckCases({
        {"fallback bytes", "{\\uc2\\u1234\\'41\\'42 x}", "OK\nNewText \"AB x\" NewPara\nEndParsing\n"},
        {"wide character words give their fallback byte", "{\\emdash\\~\\zwj}",
         "OK\nNewText \"\\x97\\xA0\" NewPara\nEndParsing\n"},
    },
               NoUnicodeEvent);
}

TEST(RTFParser, BinaryData) {
    CheckCases({
        {"braces and backslashes are data", "{\\bin3 {}\\}", "OK\nNewText \"{}\\\\\" NewPara\nEndParsing\n"},
        {"binary bytes do not consume fallback", "{\\u1234\\bin1 ab}",
         "OK\nNewUnicodeText \"\\u04D2\" NewPara\nNewText \"a\" ContinuePara\nEndParsing\n"},
        {"a negative count reads nothing", "{\\bin-5 ab}", "OK\nNewText \"ab\" NewPara\nEndParsing\n"},
        {"binary data in a skipped group", "{{\\*\\unknown\\bin2 }}}x}", "OK\nNewText \"x\" NewPara\nEndParsing\n"},
        {"a count beyond the input", "{\\bin2000000000 abc}", "UnmatchedBrace\n"},
    });
}

TEST(RTFParser, UnicodeAlternativeIsRead) {
    CheckCases({
        {"upr reads the ud group only", "{\\upr{A}{\\*\\ud{B}}}", "OK\nNewText \"B\" NewPara\nEndParsing\n"},
        {"text after upr", "{{\\upr{A}{\\*\\ud{B}}}C}", "OK\nNewText \"B\" NewPara\nNewText \"C\" ContinuePara\nEndParsing\n"},
    });
}

// The handler sees a keyword before the reader acts on it and can supply text, suppress the
// default action, or both. Its text joins the run in progress before any default action changes
// the formatting, which is why "*" ends the first run and "y" starts the next.
TEST(RTFParser, TranslateKeywordComesFirst) {
    // A handler that raises is no failure of the input: a program's guard reports it and the read
    // fails (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    auto Setup = [](TRVRTFReader& R, TRVTestReaderTrace&) {
        // fParam tells whether a number was written after the word, which Param alone cannot show
        // for a zero. For \\mine12 the handler builds "<12p>".
        R.OnTranslateKeyword = [](TCustomRVMSWordReader*, const TRVAnsiString& Keyword, Integer Param, bool fParam,
                                  TRVAnsiString& Text, bool& DoDefault) {
            if (Keyword == "mine") {
                Text = "<" + std::to_string(Param) + (fParam ? "p" : "") + ">";
                DoDefault = false;
            } else if (Keyword == "b") {
                // Leaves DoDefault as it came in, so \\b keeps its normal effect besides printing
                // the star.
                Text = "*";
            }
        };
    };
    // \b prints "*" and still makes the following text bold (a new run).
    EXPECT_EQ(ReadRTF("{x\\mine12 \\b y}", Setup),
              "OK\nNewText \"x<12p>*\" NewPara\nNewText \"y\" ContinuePara\nEndParsing\n");
    // An exception from the keyword handler ends the read with the code Exception, whereas one
    // from a text handler gives Aborted, as TextHandlerExceptionAborts checks.
    auto Throwing = [](TRVRTFReader& R, TRVTestReaderTrace&) {
        R.OnTranslateKeyword = [](TCustomRVMSWordReader*, const TRVAnsiString&, Integer, bool, TRVAnsiString&, bool&) {
            throw std::runtime_error("handler");
        };
    };
    EXPECT_EQ(ReadRTF("{\\b x}", Throwing), "Exception\n");
}

// The handler throws when \\par ends the run "a", so the read stops there. The trace holds nothing
// but the code, because this handler has taken the place of the one that records text.
TEST(RTFParser, TextHandlerExceptionAborts) {
    // A handler that raises is no failure of the input: a program's guard reports it and the read
    // fails (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    auto Setup = [](TRVRTFReader& R, TRVTestReaderTrace&) {
        R.OnNewText = [](TCustomRVMSWordReader*, const TRVAnsiString&, TRVRTFPosition) { throw std::runtime_error("x"); };
    };
    EXPECT_EQ(ReadRTF("{a\\par b}", Setup), "Aborted\n");
}

// Ties progress reports to the input size. About 10,000 bytes give none, about 30,000 give stages
// 0 and 2 but no running stage 1, and 4096 * 1600 = 6,553,600 letters give stage 1 as well.
TEST(RTFParser, Progress) {
    // Progress lines enter the trace only on request, so the other tests can compare whole traces
    // without them.
    auto Setup = [](TRVRTFReader&, TRVTestReaderTrace& T) { T.LogProgress = true; };
    std::string Small = "{" + std::string(10000, 'a') + "}";
    std::string Trace = ReadRTF(Small, Setup);
    EXPECT_EQ(Trace.find("Progress"), std::string::npos);
    std::string Medium = "{" + std::string(30000, 'a') + "}";
    Trace = ReadRTF(Medium, Setup);
    // The line break in the searched text pins the number, so "percent=0" cannot match the
    // beginning of a longer one. The message is cut to 200 characters because the trace also holds
    // the 30,000 letters.
    EXPECT_NE(Trace.find("Progress stage=0 percent=0\n"), std::string::npos) << Trace.substr(0, 200);
    EXPECT_NE(Trace.find("Progress stage=2 percent=0\n"), std::string::npos);
    EXPECT_EQ(Trace.find("Progress stage=1"), std::string::npos);
    // A large input reports running stages with rising percentages.
    std::string Large = "{" + std::string(4096 * 1600, 'a') + "}";
    Trace = ReadRTF(Large, Setup);
    EXPECT_NE(Trace.find("Progress stage=1 percent=31\n"), std::string::npos);
    EXPECT_NE(Trace.find("Progress stage=1 percent=62\n"), std::string::npos);
}

// A failed open returns false and leaves its reason in ErrorCode(). The same reader is then used
// for a real file, so the failure must not stick to it.
TEST(RTFParser, FileReading) {
    TRVRTFReader Reader;
    EXPECT_FALSE(Reader.ReadFromFile(u"/nonexistent/dir/file.rtf"));
    EXPECT_EQ(Reader.ErrorCode(), rtf_ec_FileOpenError);
    std::string Text;
    // The bar marks the end of each call, so the expected string shows how the text was divided
    // into runs as well as what it says.
    Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& S, TRVRTFPosition) { Text += S + "|"; };
    EXPECT_TRUE(Reader.ReadFromFile(rtl::UTF8DecodeLenient(std::string(RV_TEST_DATA_DIR) + "/rtf/simple.rtf")));
    EXPECT_EQ(Text, "Hello, |world|.|Second paragraph.|");
}

// ---------------------------------------------------------------- hostile inputs

namespace {

// A read with handlers that only count, as a builder would be assigned (the recording sink's
// lines would dominate the time); the builder asks whether each run belongs to a hyperlink.
TRVRTFErrorCode ReadWithLightSink(const std::string& Rtf) {
    TRVRTFReader Reader;
    size_t Count = 0;
    Reader.OnNewText = [&](TCustomRVMSWordReader*, const TRVAnsiString& S, TRVRTFPosition) {
        // Asking IsCurHypertext() for each run is what exercises the hyperlink look-up. Without
        // this call the deep-field case of LargeInputsEndInLinearTime would not test it.
        Count += S.size() + Reader.IsCurHypertext();
    };
    Reader.OnNewUnicodeText = [&](TCustomRVMSWordReader*, const String& S, TRVRTFPosition) { Count += S.size(); };
    Reader.OnNewPicture = [&](TCustomRVMSWordReader*, TRVRTFPicture* P, std::unique_ptr<TRVGraphicFM>, TRVRTFPosition,
                              const String&, bool& Inserted) {
        // P may be null here, so its size is taken only after a check.
        Count += P ? size_t(P->FData()->Size()) : 0;
        Inserted = true;
    };
    Reader.OnStyleSheet = [&](rtl::TObject*) { ++Count; };
    Reader.OnTable = [&](TCustomRVMSWordReader*, TRVRTFTableEventKind, bool, bool&) { ++Count; };
    rtl::TBytesStream Stream(Rtf);
    Reader.ReadFromStream(&Stream);
    // Returns the code, not the success flag of ReadFromStream, since callers expect particular
    // failures such as UnmatchedBrace.
    return Reader.ErrorCode();
}

}  // namespace

// Checks both sides of the limit: MaxGroupDepth groups are read normally and one more gives
// StackOverflow. Code that changes how groups are counted has to keep this exact boundary.
TEST(RTFParserHostile, NestingDepthIsBounded) {
    Integer N = TRVRTFReader::MaxGroupDepth;
    std::string Deep = std::string(N, '{') + "x" + std::string(N, '}');
    EXPECT_EQ(ReadRTF(Deep), "OK\nNewText \"x\" NewPara\nEndParsing\n");
    std::string Deeper = std::string(N + 1, '{') + "x" + std::string(N + 1, '}');
    EXPECT_EQ(ReadRTFCode(Deeper), rtf_ec_StackOverflow);
    // What was reported before the overflow stays reported.
    std::string Trace = ReadRTF("{a\\par " + Deeper + "}");
    EXPECT_EQ(Trace, "StackOverflow\nNewText \"a\" NewPara\n");
}

// Each table is opened again within an entry that is still being read, and more words for that
// entry follow. The style sheet and the font table get the same treatment: \\sbasedon2 and
// \\fcharset204 arrive after the nested \\stylesheet and \\fonttbl. The reader must not go on
// using an entry that the inner group has removed.
TEST(RTFParserHostile, TablesEmptiedInsideTheirOwnEntries) {
    // A list table emptied inside one of its lists, an override table inside an override.
    EXPECT_EQ(ReadRTFCode("{{\\*\\listtable{\\list{\\listtable}{\\listlevel{\\leveltext x}}}}"
                          "{\\*\\listoverridetable{\\listoverride{\\listoverridetable}{\\lfolevel{\\listlevel\\b}}}}"
                          "{\\stylesheet{\\s1{\\stylesheet}\\sbasedon2 x;}}{\\fonttbl{\\f0{\\fonttbl}\\fcharset204 a;}}}"),
              rtf_ec_OK);
}

TEST(RTFParserHostile, SavedStatesStayWithinTheirMemoryBudget) {
    // A row definition of many cells, then deep groups: each group would copy every cell.
    std::string Cells;
    for (int i = 0; i < 1000; ++i) Cells += "\\cellx" + std::to_string(i * 10);
    Integer N = TRVRTFReader::MaxGroupDepth;
    std::string Rtf = "{\\trowd" + Cells + std::string(N, '{') + "x" + std::string(N, '}') + "}";
    EXPECT_EQ(ReadRTFCode(Rtf), rtf_ec_StackOverflow);
    // The same depth with a small state is fine, and cells beyond the bound are not kept.
    TRVRTFReader Reader;
    // Starts at -1, a value no count can have, so a RowEnd event that never came would show up in
    // the last check.
    Integer Count = -1;
    Reader.OnTable = [&](TCustomRVMSWordReader*, TRVRTFTableEventKind Kind, bool, bool&) {
        // The count is taken during the RowEnd event because the \\trowd that follows in the input
        // starts a new row definition.
        if (Kind == rvf_tbl_RowEnd) Count = Reader.CurRowProps()->CellProps()->Count();
    };
    // The second \\trowd drops the many cells before the deep groups begin, so each saved state is
    // small. The outer brace and the N - 1 inner ones make exactly MaxGroupDepth levels.
    rtl::TBytesStream Stream("{\\trowd" + Cells + "\\intbl x\\cell\\row\\trowd\\pard " + std::string(N - 1, '{') + std::string(N - 1, '}') + "}");
    EXPECT_TRUE(Reader.ReadFromStream(&Stream));
    EXPECT_EQ(Count, TRVRTFReader::MaxCells - 1);  // the pending last cell is dropped at the row end
}

// Feeds about 10 MB of one repeated construct at a time, each chosen so that work repeated per
// byte, per group or per run would add up. The expected code is checked too, so giving up early
// does not count as being fast.
TEST(RTFParserHostile, LargeInputsEndInLinearTime) {
    const size_t MB10 = 10 * 1024 * 1024;
    struct Case {
        const char* Name;
        std::string Rtf;
        TRVRTFErrorCode Code;
    };
    std::vector<Case> Cases;
    std::string Groups = "{";
    // The two extra bytes are for the outer braces; the 5,242,880 pairs of "{}" fill the rest.
    Groups.reserve(MB10 + 2);
    for (size_t i = 0; i < MB10 / 2; ++i) Groups += "{}";
    Groups += "}";
    Cases.push_back({"10 MB of empty groups", std::move(Groups), rtf_ec_OK});
    Cases.push_back({"a 10 MB control word", "{\\" + std::string(MB10, 'a') + " x}", rtf_ec_OK});
    // The digits go far beyond what an Integer can hold. The read must still find the end of the
    // number and finish with OK.
    Cases.push_back({"a 10 MB control-word parameter", "{\\li" + std::string(MB10, '9') + " x}", rtf_ec_OK});
    Cases.push_back({"10 MB of hexadecimal picture data", "{\\pict\\wmetafile8 " + std::string(MB10, 'a') + "}", rtf_ec_OK});
    Cases.push_back({"10 MB of hex escapes", "{" + [&] {
                         std::string S;
                         S.reserve(MB10);
                         while (S.size() < MB10) S += "\\'41";
                         return S;
                     }() + "}", rtf_ec_OK});
    Cases.push_back({"a huge binary count", "{\\bin2000000000 abc}", rtf_ec_UnmatchedBrace});
    // Appends whole copies of Part until at least Bytes are reached, so the result can be longer
    // by less than one part. Since parts are never cut, groups inside them stay balanced.
    auto Repeat = [](const std::string& Part, size_t Bytes) {
        std::string S;
        S.reserve(Bytes + Part.size());
        while (S.size() < Bytes) S += Part;
        return S;
    };
    // Texts that many groups add to, one piece at a time.
    Cases.push_back({"10 MB of author groups", "{{\\info" + Repeat("{\\author a}", MB10) + "}}", rtf_ec_OK});
    Cases.push_back({"a 10 MB list level text",
                     "{{\\*\\listtable{\\list{\\listlevel{\\leveltext " + Repeat("a{b}", MB10) + "}}}}}", rtf_ec_OK});
    Cases.push_back({"a 10 MB numbering text", "{{\\*\\pn{\\pntxtb " + Repeat("a{b}", MB10) + "}}x}", rtf_ec_OK});
    // Look-ups that could walk a deep stack.
    Cases.push_back({"Unicode alternatives deep inside \\upr",
                     "{" + Repeat("{\\upr ", 6 * 9000) + Repeat("{\\ud}", MB10 / 2) + Repeat("}", 9000) + "}",
                     rtf_ec_OK});
    // The repeated piece switches bold on and off, so the text breaks into a great many short
    // runs. The handler asks for each of them, 9000 groups below \\fldrslt, whether it belongs to
    // a hyperlink.
    Cases.push_back({"hyperlink look-ups deep inside a field",
                     "{{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt " + Repeat("{", 9000) +
                         Repeat("a\\b b\\b0 ", MB10 / 2) + Repeat("}", 9000) + "}}}",
                     rtf_ec_OK});
    for (const Case& C : Cases) {
        // Each is read to its end; a reader that turned quadratic on one of them would run into
        // the test's time limit. Their speed is measured in bench/bench_rtf.cpp.
        EXPECT_EQ(ReadWithLightSink(C.Rtf), C.Code) << C.Name;
    }
}

// Cuts each fixture at every length before its last brace and then damages single bits. The intact
// file must read as OK first, otherwise the failures of its prefixes would prove nothing.
TEST(RTFParserHostile, PrefixesAndByteFlipsOfValidFiles) {
    for (const char* Name : {"simple.rtf", "fonts.rtf", "styles.rtf", "table.rtf", "objects.rtf"}) {
        std::string Rtf = RtfParserReadFixture(Name);
        ASSERT_FALSE(Rtf.empty()) << Name;
        EXPECT_EQ(ReadRTFCode(Rtf), rtf_ec_OK) << Name;
        // Prefixes run up to this position but leave out the brace itself, so line breaks after
        // the end of the document do not matter.
        size_t End = Rtf.rfind('}');
        // Begins at 1 because an empty input reads as OK, which the check on the prefixes forbids.
        for (size_t Len = 1; Len <= End; ++Len) {
            TRVRTFErrorCode Code = ReadRTFCode(Rtf.substr(0, Len));
            EXPECT_LE(Code, rtf_ec_Aborted) << Name << " prefix " << Len;
            EXPECT_NE(Code, rtf_ec_OK) << Name << " prefix " << Len;  // the outermost group is open
        }
        // A fixed seed, set again for each file, makes the same flips in each run, so a reported
        // position can be reproduced.
        uint32_t Seed = 12345;
        for (int i = 0; i < 200; ++i) {
            std::string Flipped = Rtf;
            // A linear congruential generator; unsigned arithmetic wraps as intended. Its lowest
            // bits repeat after short periods, so the position and the bit number are taken from
            // higher ones by shifting.
            Seed = Seed * 1103515245u + 12345u;
            size_t Pos = (Seed >> 8) % Flipped.size();
            Seed = Seed * 1103515245u + 12345u;
            // Flips one bit, numbered 0 to 7, in a fresh copy, so damage does not pile up from one
            // round to the next.
            Flipped[Pos] = static_cast<char>(Flipped[Pos] ^ (1 << ((Seed >> 16) % 8)));
            TRVRTFErrorCode Code = ReadRTFCode(Flipped);
            // A flipped bit may well leave valid RTF, for instance when it changes a letter of the
            // text, so OK is accepted here, unlike for the prefixes.
            EXPECT_LE(Code, rtf_ec_Aborted) << Name << " flip at " << Pos;
        }
    }
}
