// The common reader base: field processors in order, widow control, Clear, the field-code
// helpers, the sequence and page events, and INCLUDEPICTURE loading from files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/fmxRVGrHandler.h"
#include "document/fmxRVRTFProps.h"
#include "rtl/FileUtils.h"
#include "support/RVTestReaderTrace.h"
#include "support/RVTestFailureMode.h"

namespace {

// A reader with one parser state, a settable field code and field processors that record their
// calls and answer as told.
class TTestWordReader : public TCustomRVMSWordReader {
public:
    // The one parser state behind the four Cur...Props accessors. A test that changes
    // CurCharProps() or CurParaProps() changes the record that the methods of the reader base see.
    TRVRTFReaderState State;
    // The answer of GetCurFieldCode. The Parse helpers take no field code as an argument, so a
    // test has to store it here before it calls them.
    String FieldCode;
    std::vector<std::string> Calls;
    std::string Handles;  // the name of the processor that answers true

    TRVRTFCharProperties* CurCharProps() override { return State.CharProps(); }
    TRVRTFParaProperties* CurParaProps() override { return State.ParaProps(); }
    TRVRTFRowProperties* CurRowProps() override { return State.RowProps(); }
    TRVRTFSectionProperties* CurSectProps() override { return State.SectProps(); }
    // Like the five overrides below, this hands its own name to Call and leaves the position
    // alone, so ProcessField is tested for order and result without real field work.
    bool ProcessIncludePictureField(TRVRTFPosition&) override { return Call("IncludePicture"); }
    bool ProcessSymbolField(TRVRTFPosition&) override { return Call("Symbol"); }
    bool ProcessSeqField(TRVRTFPosition&) override { return Call("Seq"); }
    bool ProcessPageField(TRVRTFPosition&) override { return Call("Page"); }
    bool ProcessDocPropertyPagesField(TRVRTFPosition&) override { return Call("DocPropertyPages"); }
    bool ProcessCustomField(TRVRTFPosition&) override { return Call("Custom"); }
    bool ReadFromStream(rtl::TStream*) override { return false; }
    bool ReadFromFile(const String&) override { return false; }
    String GetMarkerFontName(const TRVRTFMarkerProperties*) override { return String(); }
    Byte GetMarkerCharset(const TRVRTFMarkerProperties*) override { return 0; }
    bool IsCurHypertext() override { return false; }
    bool GetCurHypertextFieldCode(String&) override { return false; }
    bool GetCurMergeFieldCode(String&) override { return false; }
    String GetCurFieldCode() override { return FieldCode; }

private:
    bool Call(const std::string& Name) {
        // The name is stored before it is compared, so the processor that answers true is in the
        // list too. The expected k + 1 entries depend on that.
        Calls.push_back(Name);
        return Name == Handles;
    }
};

// Turns a field code into bytes that gtest can stream, so that a failing row of a table names its
// code.
std::string Utf8(const String& S) { return rtl::UTF8Encode(S); }

}  // namespace

// ---------------------------------------------------------------- base operations

TEST(ReaderBase, ProcessFieldTriesProcessorsInOrder) {
    const std::vector<std::string> order = {"IncludePicture", "Symbol", "Seq", "Page", "DocPropertyPages", "Custom"};
    // The loop runs one step past the last name. For k = 6 no processor has the name "none", so
    // all six must be asked and ProcessField must answer false.
    for (size_t k = 0; k <= order.size(); ++k) {
        TTestWordReader r;
        r.Handles = k < order.size() ? order[k] : "none";
        TRVRTFPosition pos = rtf_ts_NewPara;
        EXPECT_EQ(r.ProcessField(pos), k < order.size());
        // The names up to and including the one that handles the field: k = 2 expects
        // IncludePicture, Symbol and Seq, and nothing after them. The min keeps k = 6 within the
        // six names.
        std::vector<std::string> want(order.begin(), order.begin() + std::min(k + 1, order.size()));
        EXPECT_EQ(r.Calls, want);
    }
}

// A paragraph set to On or Off decides for itself, and just the Default setting falls back to the
// flag of the document. So Off gives false although the document says true, while Default gives
// whatever the document has.
TEST(ReaderBase, WidowOrphanControlAndClear) {
    TTestWordReader r;
    TRVRTFParaProperties p;
    struct Case {
        TRVRTFParaWidowOrphanControl Para;
        bool Doc, Want;
    } cases[] = {{rtf_woc_On, false, true},   {rtf_woc_Off, true, false},  {rtf_woc_Default, true, true},
                 {rtf_woc_Default, false, false}};
    for (const Case& c : cases) {
        p.SetWidowOrphanControl(c.Para);
        r.SetWidowOrphanControl(c.Doc);
        EXPECT_EQ(r.GetWidowOrphanControl(&p), c.Want);
        // The same setting goes into the current paragraph, because GetCurrentWidowOrphanControl
        // takes no argument and must agree with the form that is given a paragraph.
        r.CurParaProps()->SetWidowOrphanControl(c.Para);
        EXPECT_EQ(r.GetCurrentWidowOrphanControl(), c.Want);
    }

    // StyleSheet() hands out a base type, so the cast is needed for AddEntry and Count.
    // FontAndMarkerDefaults checks with a dynamic_cast that the object really is a
    // TRVRTFStyleSheet.
    auto* ss = static_cast<TRVRTFStyleSheet*>(r.StyleSheet());
    ss->AddEntry(1);
    r.ListTable()->AddNew();
    r.ListOverrideTable()->AddNew();
    r.DocProps()->SetPaperWidthTw(1);
    r.SetWidowOrphanControl(true);
    // Clear works in place: ss was fetched before the call and is still used after it, so the
    // style sheet object must be emptied and not replaced.
    r.Clear();
    EXPECT_EQ(ss->Count(), 0);
    EXPECT_EQ(r.ListTable()->Count(), 0);
    EXPECT_EQ(r.ListOverrideTable()->Count(), 0);
    // Document properties go back to their defaults, not to zero: the width of 1 set above becomes
    // 12240 again.
    EXPECT_EQ(r.DocProps()->PaperWidthTw(), 12240);
    EXPECT_FALSE(r.WidowOrphanControl());
}

TEST(ReaderBase, FontAndMarkerDefaults) {
    TTestWordReader r;
    r.CurCharProps()->SetFontNameDef(u"Arial");
    String name;
    Byte charset = 0;
    r.GetCurFont(name, charset);
    EXPECT_EQ(name, u"Arial");
    // No charset was given, so 1 is answered. The variable starts at 0, which shows that
    // GetCurFont writes it.
    EXPECT_EQ(charset, 1);
    TRVRTFMarkerProperties m;
    // A fresh marker has level 0 and does not count as a marker. Setting the level to 1 is enough
    // to make it valid, with no list type or text.
    EXPECT_FALSE(r.IsMarkerValid(&m));
    m.SetLevel(1);
    EXPECT_TRUE(r.IsMarkerValid(&m));
    EXPECT_NE(dynamic_cast<TRVRTFStyleSheet*>(r.StyleSheet()), nullptr);
    EXPECT_FALSE(r.SkipHiddenText());
    EXPECT_FALSE(r.TabAsSeparateChar());
    EXPECT_EQ(r.BasePath(), u"");
}

// ---------------------------------------------------------------- field-code helpers

TEST(ReaderFieldHelpers, GetFieldCommandValueEx) {
    // Start counts from 1 and points at the opening quote, and Len includes both quotes. In the
    // first row HYPERLINK and a space take 10 characters, so the argument starts at 11, and 12
    // characters between two quotes give 14. An escaped quote does not end the argument, and its
    // backslash stays in the value.
    struct Case {
        const char16_t* Code;
        // With false, a switch in front of the argument ends the search with an empty value and
        // zeros. With true the switch is passed over: after HYPERLINK, a space, \l and another
        // space the quote is character 14.
        bool IgnorePrefixes;
        const char16_t* Want;
        Integer Start, Len;
    } cases[] = {
        {u"HYPERLINK \"http://x/a b\" \\o tip", true, u"http://x/a b", 11, 14},
        {u"HYPERLINK \"say \\\"hi\\\" now\" \\t", true, u"say \\\"hi\\\" now", 11, 16},
        {u"HYPERLINK \\l \"anchor\"", false, u"", 0, 0},
        {u"HYPERLINK \\l \"anchor\"", true, u"anchor", 14, 8},
        {u"HYPERLINK \\\\server\\x", false, u"", 0, 0},  // "\\\\" is not a switch, and no argument follows a space
        {u"REF  bm1 \\h", true, u"bm1", 6, 3},
        {u"SEQ Figure", true, u"Figure", 5, 6},
        {u"PAGE", true, u"", 0, 0},
        {u"PAGE ", true, u"", 0, 0},
        {u"", true, u"", 0, 0},
        {u" x", true, u"x", 2, 1},
        {u"X \"open quote", true, u"open quote", 3, 11},   // a quote left open ends at the end
        {u"X \"", true, u"\"", 3, 1},                     // one quote alone is kept
        {u"X \"a\"", true, u"a", 3, 3},
        {u"X \"\" y", true, u"", 3, 2},
        {u"X \"a\\\" b\" c", true, u"a\\\" b", 3, 7},
    };
    for (const Case& c : cases) {
        // Neither -5 is a possible result, so the rows that expect 0 prove that both outputs are
        // written even when no argument is found.
        Integer start = -5, len = -5;
        EXPECT_EQ(TCustomRVMSWordReader::GetFieldCommandValueEx(c.Code, start, len, c.IgnorePrefixes), c.Want)
            << Utf8(c.Code);
        EXPECT_EQ(start, c.Start) << Utf8(c.Code);
        EXPECT_EQ(len, c.Len) << Utf8(c.Code);
    }
    // The short form gives no positions and passes over switches, as the long form does with
    // IgnorePrefixes set to true.
    EXPECT_EQ(TCustomRVMSWordReader::GetFieldCommandValue(u"HYPERLINK \\l \"a\""), u"a");
}

TEST(ReaderFieldHelpers, ParsePageField) {
    // The keyword may be in any case and may have spaces around it, while the case of the format
    // carries the meaning: roman and ROMAN give different types. An unknown format such as
    // MERGEFORMAT leaves the type as it is, so it may follow ALPHABETIC without undoing it.
    struct Case {
        const char16_t* Code;
        // Result tells whether the code is a page field at all, and IsPage tells PAGE from
        // NUMPAGES. PAGEREF starts with the same letters as PAGE and must still be refused, so the
        // keyword has to be compared as a whole word.
        bool Result, IsPage;
        TRVRTFPageNumberType Type;
    } cases[] = {
        {u"PAGE", true, true, rtf_pntDefault},
        {u" page  \\* MERGEFORMAT ", true, true, rtf_pntDefault},
        {u"PAGE \\* ArabicDash", true, true, rtf_pntDecimalDash},
        {u"PAGE \\* Arabic", true, true, rtf_pntDecimal},
        {u"PAGE \\*Arabic", true, true, rtf_pntDecimal},
        {u"PAGE \\* roman", true, true, rtf_pntLowerRoman},
        {u"PAGE \\* ROMAN", true, true, rtf_pntUpperRoman},
        {u"PAGE \\* alphabetic", true, true, rtf_pntLowerAlpha},
        {u"PAGE \\* ALPHABETIC \\* MERGEFORMAT", true, true, rtf_pntUpperAlpha},
        {u"PAGE \\* Roman", true, true, rtf_pntDefault},  // formats are case-sensitive
        {u"NUMPAGES \\* roman", true, false, rtf_pntLowerRoman},
        {u"numpages", true, false, rtf_pntDefault},
        {u"PAGEREF bm \\h", false, false, rtf_pntDefault},
        {u"pageref bm", false, false, rtf_pntDefault},
        {u"SECTIONPAGES", false, false, rtf_pntDefault},
        {u"", false, false, rtf_pntDefault},
    };
    for (const Case& c : cases) {
        // A new reader for each row, so that no state can pass from one field code to the next.
        TTestWordReader r;
        r.FieldCode = c.Code;
        bool isPage = false;
        TRVRTFPageNumberType type = rtf_pntDefault;
        EXPECT_EQ(r.ParsePageField(isPage, type), c.Result) << Utf8(c.Code);
        // For a refused code the outputs are not checked; callers should use them only after a
        // true result.
        if (!c.Result) continue;
        EXPECT_EQ(isPage, c.IsPage) << Utf8(c.Code);
        EXPECT_EQ(type, c.Type) << Utf8(c.Code);
    }
}

TEST(ReaderFieldHelpers, ParseSeqField) {
    // The name is the first argument after the keyword, with its quotes taken off. A bare SEQ is
    // accepted with an empty name, so a caller that needs a name has to test for that itself.
    struct Case {
        const char16_t* Code;
        bool Result;
        const char16_t* Name;
        TRVRTFSeqType Type;
        // Reset is true just when digits follow \r. Reading stops at the first other character, so
        // 12x gives 12, and a number too large for an Integer stops at 2147483647 instead of
        // wrapping around.
        bool Reset;
        Integer Start;
    } cases[] = {
        {u"SEQ Table \\* ROMAN \\r 3", true, u"Table", rtf_seqUpperRoman, true, 3},
        {u"SEQ Figure \\* ARABIC", true, u"Figure", rtf_seqDecimal, false, 0},
        {u"seq Figure \\*alphabetic", true, u"Figure", rtf_seqLowerAlpha, false, 0},
        {u"SEQ Figure \\* roman \\* ALPHABETIC", true, u"Figure", rtf_seqUpperAlpha, false, 0},  // forward order
        {u"SEQ Eq \\r ", true, u"Eq", rtf_seqDecimal, false, 0},                                // no digits
        {u"SEQ Eq \\r 12x", true, u"Eq", rtf_seqDecimal, true, 12},
        {u"SEQ Eq \\r 99999999999999999999", true, u"Eq", rtf_seqDecimal, true, 2147483647},
        {u"SEQ \"My List\" \\r 0", true, u"My List", rtf_seqDecimal, true, 0},
        {u"SEQ", true, u"", rtf_seqDecimal, false, 0},
        {u"SEQUENCE x", true, u"x", rtf_seqDecimal, false, 0},
        {u"PAGE", false, u"", rtf_seqDecimal, false, 0},
    };
    for (const Case& c : cases) {
        TTestWordReader r;
        r.FieldCode = c.Code;
        String name;
        // The starting values are ones that no row expects for the type and the number, so a
        // parser that forgot to write its outputs would fail here.
        TRVRTFSeqType type = rtf_seqLowerRoman;
        bool reset = true;
        Integer start = -1;
        EXPECT_EQ(r.ParseSeqField(name, type, reset, start), c.Result) << Utf8(c.Code);
        if (!c.Result) continue;
        EXPECT_EQ(name, c.Name) << Utf8(c.Code);
        EXPECT_EQ(type, c.Type) << Utf8(c.Code);
        EXPECT_EQ(reset, c.Reset) << Utf8(c.Code);
        EXPECT_EQ(start, c.Start) << Utf8(c.Code);
    }
}

TEST(ReaderFieldHelpers, ParseSymbolField) {
    // The character code must be a decimal number that fits an Integer and is followed by a space.
    // A switch with a bad value, such as an open quote after \f or a word after \s, makes the
    // whole field fail, while \f with nothing after it just leaves the font empty.
    struct Case {
        const char16_t* Code;
        bool Result;
        Integer CharCode;
        bool IsUnicode;
        // Twice the number after \s, rounded to the nearest whole with halves going to the even
        // one: 10.75 gives 21.5 and so 22, and 11.25 gives 22.5 and also 22. Without \s it is -1,
        // which a caller must not take for a size.
        Integer SizeDouble;
        const char16_t* Font;
    } cases[] = {
        {u"SYMBOL 183 \\f \"Symbol\" \\s 10", true, 183, false, 20, u"Symbol"},
        {u"  symbol 61623 \\f Wingdings \\u", true, 61623, true, -1, u"Wingdings"},
        {u"SYMBOL 65 \\s 10.25", true, 65, false, 20, u""},  // 20.5 rounds to the even 20
        {u"SYMBOL 65 \\s 10.75", true, 65, false, 22, u""},
        {u"SYMBOL 65 \\s 11.25 \\f \"Times New Roman\"", true, 65, false, 22, u"Times New Roman"},
        {u"SYMBOL 65 \\f", true, 65, false, -1, u""},
        {u"SYMBOL 183", false, 0, false, 0, u""},              // no space after the code
        {u"SYMBOL abc \\f Symbol", false, 0, false, 0, u""},    // not a decimal number: no exception
        {u"SYMBOL 0xF0B7 \\f Symbol", false, 0, false, 0, u""},
        {u"SYMBOL 99999999999 \\f x", false, 0, false, 0, u""},
        {u"SYMBOL 65 \\f \"Unclosed", false, 0, false, 0, u""},
        {u"SYMBOL 65 \\s big", false, 0, false, 0, u""},
        {u"SYMBOL 65 \\s 1e300", false, 0, false, 0, u""},
        {u"SYMBOL", false, 0, false, 0, u""},
        {u"SYM 65 x", false, 0, false, 0, u""},
    };
    for (const Case& c : cases) {
        TTestWordReader r;
        r.FieldCode = c.Code;
        Integer code = 0, size = 0;
        bool unicode = false;
        String font;
        bool ok = false;
        // Field codes come from the document being read, so text that is no number or is out of
        // range, such as 99999999999 or 1e300, must give false and must not raise an exception.
        EXPECT_NO_THROW(ok = r.ParseSymbolField(code, unicode, size, font)) << Utf8(c.Code);
        EXPECT_EQ(ok, c.Result) << Utf8(c.Code);
        if (!c.Result) continue;
        EXPECT_EQ(code, c.CharCode) << Utf8(c.Code);
        EXPECT_EQ(unicode, c.IsUnicode) << Utf8(c.Code);
        EXPECT_EQ(size, c.SizeDouble) << Utf8(c.Code);
        EXPECT_EQ(font, c.Font) << Utf8(c.Code);
    }
}

TEST(ReaderFieldHelpers, IsDocPropertyPagesField) {
    // The keyword is compared without regard to case, but the property name must be exactly Pages,
    // with or without quotes. That is why the row with pages in small letters expects false.
    struct Case {
        const char16_t* Code;
        bool Want;
    } cases[] = {
        {u"DOCPROPERTY Pages", true},        {u" docproperty  Pages \\* MERGEFORMAT", true},
        {u"DOCPROPERTY \"Pages\"", true},    {u"DOCPROPERTY pages", false},
        {u"DOCPROPERTY Words", false},       {u"DOCPROPERTY", false},
        {u"NUMPAGES", false},
    };
    for (const Case& c : cases) {
        TTestWordReader r;
        r.FieldCode = c.Code;
        EXPECT_EQ(r.IsDocPropertyPagesField(), c.Want) << Utf8(c.Code);
    }
}

// ---------------------------------------------------------------- sequence and page events

TEST(ReaderEvents, NewSeqAndPageEventsFinalizeTheParagraph) {
    // With a handler assigned, these methods first finalize the current paragraph, then raise the
    // event with the position they were given, and then set the position to rtf_ts_ContinuePara,
    // so that what follows stays in the same paragraph.
    TTestWordReader r;
    TRVRTFPosition pos = rtf_ts_NewPara;
    // Not assigned: false, nothing changes.
    EXPECT_FALSE(r.DoNewSeq(pos, u"Figure", rtf_seqDecimal, false, 0));
    EXPECT_FALSE(r.DoNewPageNumber(pos, rtf_pntDecimal));
    EXPECT_FALSE(r.DoNewPageCount(pos, rtf_pntDecimal));
    EXPECT_EQ(pos, rtf_ts_NewPara);

    TRVTestReaderTrace trace;
    // Attaching the trace assigns the events, and from here on the same three calls answer true.
    trace.Attach(&r);
    TRVRTFParaProperties* p = r.CurParaProps();
    // No colour is set, so white is mixed with the default black pattern colour. Half of 255 in
    // whole numbers is 127, which is the 7F in each channel of the log.
    p->SetShading(5000);
    p->Tabs()->AddNew()->SetPositionTW(720);
    // Finalize takes the last tab for an unfinished one and drops it. Without this extra tab the
    // one at 720 would be lost.
    p->Tabs()->AddNew();  // pending
    EXPECT_TRUE(r.DoNewSeq(pos, u"Table", rtf_seqUpperRoman, true, 3));
    EXPECT_EQ(pos, rtf_ts_ContinuePara);
    // The position is both input and output, so it is set anew before each call. The log then
    // shows the value passed in, and the check after the call shows the change.
    pos = rtf_ts_NewLine;
    EXPECT_TRUE(r.DoNewPageNumber(pos, rtf_pntDecimalDash));
    EXPECT_EQ(pos, rtf_ts_ContinuePara);
    pos = rtf_ts_NewPara;
    EXPECT_TRUE(r.DoNewPageCount(pos, rtf_pntLowerAlpha));
    EXPECT_EQ(pos, rtf_ts_ContinuePara);
    // Types are logged as ordinals, so rtf_seqUpperRoman appears as 4. The paragraph is the same
    // in the three lines although it was finalized before each event: the shading is used up and
    // TabsReady guards the tabs, so repeating it does no harm.
    EXPECT_EQ(trace.Text(),
              "NewSeq NewPara \"Table\" type=4 reset=1 start=3 | char{} "
              "para{Color=0xFF7F7F7F TabsReady=1 tabs{720}}\n"
              "NewPageNumber NewLine type=2 | char{} para{Color=0xFF7F7F7F TabsReady=1 tabs{720}}\n"
              "NewPageCount NewPara type=3 | char{} para{Color=0xFF7F7F7F TabsReady=1 tabs{720}}\n");
}

// The events are raised by hand, without a parser, to fix the text format of the trace. A change
// of that format shows up here first, apart from any change in what a reader does.
TEST(ReaderEvents, TraceRecordsEveryBaseEvent) {
    TTestWordReader r;
    TRVTestReaderTrace trace;
    trace.Attach(&r);
    // The answers of the trace are chosen to differ from the values passed in below (Insert, true
    // and true), so both the part after the arrow in the log and the variables show that the trace
    // wrote them.
    trace.FieldResultMode = rtf_frm_CollectText;
    trace.HeaderFooterSupported = false;
    trace.TableProcessed = false;
    // A snapshot lists just the values that differ from the defaults. These three calls therefore
    // account for the whole of snap.
    r.CurCharProps()->SetColor(0xFFFF0000u);
    r.CurCharProps()->ChangeFontStyleNormal(fmx::fsBold, true);
    r.CurParaProps()->SetAlignment(rtf_al_Center);

    r.OnStyleSheet(&r);
    r.OnNewUnicodeText(&r, u"Hi \u00e9\"", rtf_ts_NewPara);
    bool inserted = false;
    r.OnNewPicture(&r, nullptr, nullptr, rtf_ts_ContinuePara, u"a.png", inserted);
    EXPECT_TRUE(inserted);
    TRVRTFObject obj;
    obj.SetWidthTw(10);
    inserted = false;
    r.OnNewObject(&r, &obj, rtf_ts_NewLine, inserted);
    TRVRTFPosition pos = rtf_ts_NewPara;
    TRVRTFFieldResultMode mode = rtf_frm_Insert;
    r.OnField(&r, u"MERGEFIELD x", u"", pos, true, mode);
    EXPECT_EQ(mode, rtf_frm_CollectText);
    r.OnRequiredPageBreak(&r);
    bool supported = true;
    r.OnHeaderFooter(&r, rtf_hf_HeaderF, true, supported);
    EXPECT_FALSE(supported);
    r.OnNote(&r, rtf_ne_Start, rtf_ts_NewPara);
    r.OnNoteText(&r, u"1");
    std::unique_ptr<TRVGraphicFM> g;
    bool invalid = false;
    r.OnImportPicture(&r, u"http://x/p.png", g, invalid);
    r.OnBookmarkStart(&r, u"bm");
    r.OnProgress(&r, rvprtfprRunning, 50);  // not logged by default
    r.OnNewHorizontalLine(&r, 0xFF808080u, true, 12700);
    bool processed = true;
    r.OnTable(&r, rvf_tbl_RowEnd, true, processed);
    EXPECT_FALSE(processed);
    // The set is logged as a bit mask by ordinal: rtf_ump_Indents is bit 0 and rtf_ump_StrikeOut
    // is bit 7, which gives 0x81.
    r.OnUpdateMarker(&r, TRVUpdateMarkerParts{rtf_ump_Indents, rtf_ump_StrikeOut});
    TRVRTFTextBox box;
    box.BoxProperties()->SetWidth(100);
    r.OnTextBox(&r, rtf_tbe_Start, rtf_ts_NewPara, &box);
    r.OnMathObject(&r, nullptr, rtf_ts_ContinuePara);
    r.OnEndParsing(&r);
    // Switched off for the last event, whose log line then ends after the position, without char
    // and para.
    trace.WithSnapshot = false;
    r.OnNewUnicodeText(&r, u"", rtf_ts_NewLine);

    const std::string snap = " | char{Color=0xFFFF0000 StyleNormal=0x1} para{Alignment=2}";
    EXPECT_EQ(trace.Text(),
              "StyleSheet\n"
              "NewUnicodeText \"Hi \\u00E9\\\"\" NewPara" + snap + "\n"
              "NewPicture pict=no graphic=none ContinuePara file=\"a.png\" -> Inserted=1" + snap + "\n"
              "NewObject type=0 w=10 h=0 size=0 NewLine -> Inserted=1" + snap + "\n"
              "Field \"MERGEFIELD x\" \"\" NewPara first=1 mode=1 -> mode=2 NewPara" + snap + "\n"
              "RequiredPageBreak\n"
              "HeaderFooter type=5 start=1 supported=1 -> 0\n"
              "Note what=1 NewPara\n"
              "NoteText \"1\"\n"
              "ImportPicture \"http://x/p.png\"\n"
              "BookmarkStart \"bm\"\n"
              "NewHorizontalLine color=0xFF808080 threeD=1 width=12700" + snap + "\n"
              "Table kind=4 root=1 processed=1 -> 0\n"
              "UpdateMarker parts=0x81\n"
              "TextBox what=0 NewPara box{Width=100} pos{}" + snap + "\n"
              "MathObject item=no ContinuePara" + snap + "\n"
              "EndParsing\n"
              "NewUnicodeText \"\" NewLine\n");
}

// ---------------------------------------------------------------- INCLUDEPICTURE

class IncludePicture : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six X at the end and overwrites them in place, so the path is complete
        // only after the call.
        std::string templ = testing::TempDir() + "rvincpict_XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        // The slash belongs to Dir, because file names are simply appended to it and it also
        // serves as the base path.
        Dir = templ + "/";
        std::ifstream in(RV_TEST_DATA_DIR "/pictures/tiny.png", std::ios::binary);
        Png.assign(std::istreambuf_iterator<char>(in), {});
        // Stops at once if the test data cannot be read. Otherwise empty files would be written,
        // and the picture tests would fail far from the cause.
        ASSERT_FALSE(Png.empty());
        Write("pic.png", Png);
        Write("a b.png", Png);
        ::mkdir((Dir + "sub").c_str(), 0700);
        Write("sub/in sub.png", Png);
        // An empty file and one with other content: both exist and can be read, but no picture
        // comes out of them.
        Write("empty.png", "");
        Write("junk.png", "not a picture");
    }
    // rm removes the pipe and the symbolic links that a test may have made without opening or
    // following them.
    void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }
    void Write(const std::string& Name, const std::string& Bytes) {
        std::ofstream out(Dir + Name, std::ios::binary);
        out << Bytes;
    }
    String D() const { return rtl::S(Dir); }
    // Runs GetIncludePicture for the code; returns "WxH" or "none", and the file name.
    std::string Run(TTestWordReader& R, const String& Code, String* FileName = nullptr, bool* Invalid = nullptr) {
        R.FieldCode = Code;
        std::unique_ptr<TRVGraphicFM> g;
        bool invalid = true;
        // A value that no result can equal, so the rows for codes without a picture show that the
        // name is set to empty and not just left alone.
        String name = u"unset";
        R.GetIncludePicture(g, invalid, name);
        if (FileName) *FileName = name;
        if (Invalid) *Invalid = invalid;
        return g ? std::to_string(g->GetWidth()) + "x" + std::to_string(g->GetHeight()) : "none";
    }

    std::string Dir;
    std::string Png;
};

TEST_F(IncludePicture, RelativeAbsoluteAndFileURL) {
    TTestWordReader r;
    r.SetBasePath(D());
    // The expected size comes from loading the same file directly, so the test holds no fixed
    // dimensions of the sample picture.
    const std::string size = [&] {
        auto g = RVGetGraphicHandler()->LoadFromFile(D() + u"pic.png");
        return std::to_string(g->GetWidth()) + "x" + std::to_string(g->GetHeight());
    }();
    String name;
    // A relative name is joined to the base path, and doubled backslashes in the code become one
    // slash in the path. Drive, share and URL locations are not joined. A %20 is first taken
    // literally and is decoded only when no such file is found, so files with a percent sign in
    // their name stay reachable.
    struct Case {
        String Code;
        std::string Want;
        String WantName;
    } cases[] = {
        {u"INCLUDEPICTURE \"pic.png\" \\* MERGEFORMAT", size, D() + u"pic.png"},
        {u" \\includepicture pic.png", size, D() + u"pic.png"},
        {u"IMPORT pic.png", size, D() + u"pic.png"},
        {u"INCLUDEPICTURE \"sub\\\\in sub.png\"", size, D() + u"sub/in sub.png"},
        {u"INCLUDEPICTURE \"" + D() + u"pic.png\"", size, D() + u"pic.png"},      // absolute: not joined
        {u"INCLUDEPICTURE \"file://" + D() + u"pic.png\"", size, D() + u"pic.png"},
        {u"INCLUDEPICTURE \"file://" + D() + u"a%20b.png\"", size, D() + u"a b.png"},
        {u"INCLUDEPICTURE \"a%20b.png\"", size, D() + u"a b.png"},            // retried decoded
        {u"INCLUDEPICTURE \"missing.png\"", "none", D() + u"missing.png"},
        {u"INCLUDEPICTURE \"empty.png\"", "none", D() + u"empty.png"},
        {u"INCLUDEPICTURE \"junk.png\"", "none", D() + u"junk.png"},
        {u"INCLUDEPICTURE \"sub\"", "none", D() + u"sub"},                    // a folder
        {u"INCLUDEPICTURE \"C:\\\\pics\\\\pic.png\"", "none", u"C:\\pics\\pic.png"},
        {u"INCLUDEPICTURE \"\\\\\\\\server\\\\share\\\\pic.png\"", "none", u"\\\\server\\share\\pic.png"},
        {u"INCLUDEPICTURE \"file:///C:/pics/pic.png\"", "none", u"C:\\pics\\pic.png"},
        {u"INCLUDEPICTURE \"http://example.invalid/pic.png\"", "none", u"http://example.invalid/pic.png"},
        {u"INCLUDEPICTURE", "none", u""},
        {u"HYPERLINK pic.png", "none", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(r, c.Code, &name), c.Want) << Utf8(c.Code);
        // The name is filled in after a failed load too and tells which location was tried, here
        // with the base path in front for missing.png.
        EXPECT_EQ(name, c.WantName) << Utf8(c.Code);
    }
}

TEST_F(IncludePicture, ImportPictureEventComesFirst) {
    // A handler that raises is no failure of the input: a program's guard reports it and the read
    // fails (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    TTestWordReader r;
    r.SetBasePath(D());
    std::vector<String> asked;
    std::string mode;
    // The handler captures mode by reference, so each step below steers the same handler by
    // changing the string. With a mode it does not know it just notes the location and gives
    // nothing.
    r.OnImportPicture = [&](TCustomRVMSWordReader*, const String& Location, std::unique_ptr<TRVGraphicFM>& Graphic,
                            bool& Invalid) {
        asked.push_back(Location);
        if (mode == "give") Graphic = RVGetGraphicHandler()->LoadFromFile(D() + u"pic.png");
        if (mode == "empty") Graphic = RVGetGraphicHandler()->CreateGraphicByType(rvgtPNG);
        if (mode == "invalid") Invalid = true;
        if (mode == "throw") throw rtl::Exception("handler failed");
    };
    String name;
    bool invalid = false;

    // A remote address goes to the application only.
    mode = "give";
    // No file stands behind this address, so a picture can have come from the handler alone.
    EXPECT_NE(Run(r, u"INCLUDEPICTURE \"https://example.invalid/x.png\"", &name), "none");
    EXPECT_EQ(asked, std::vector<String>{u"https://example.invalid/x.png"});

    // The handler's picture wins over the file; a Windows path is offered as written.
    asked.clear();
    EXPECT_NE(Run(r, u"INCLUDEPICTURE \"C:\\\\x.png\""), "none");
    EXPECT_EQ(asked, std::vector<String>{u"C:\\x.png"});

    // Any other scheme is remote too, also without "//" (a mail part, "cid:"): offered as
    // written and never read from the base folder, even where a file of that name lies.
    asked.clear();
    mode = "none";
    // This file would be found if the name were joined to the base path, so the result "none"
    // proves that the scheme was recognized.
    Write("cid:pic.png", Png);
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE \"cid:pic.png\""), "none");
    EXPECT_EQ(asked, std::vector<String>{u"cid:pic.png"});

    // An empty picture from the handler is dropped (the file is not loaded instead: the handler
    // gave a picture).
    asked.clear();
    mode = "empty";
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE pic.png"), "none");

    // Invalid makes the reader retry with the decoded name, which also goes to the handler.
    asked.clear();
    mode = "invalid";
    // The handler sets Invalid in both rounds and gives no picture. The first round asks for
    // a%20b.png, the second for the decoded name, and that file is then loaded. Invalid therefore
    // stays true even though a picture is returned, and a caller cannot take it as a sign of
    // failure.
    EXPECT_NE(Run(r, u"INCLUDEPICTURE a%20b.png", &name, &invalid), "none");
    EXPECT_EQ(asked, (std::vector<String>{D() + u"a%20b.png", D() + u"a b.png"}));
    EXPECT_TRUE(invalid);
    EXPECT_EQ(name, D() + u"a b.png");

    // An exception of the handler is swallowed.
    mode = "throw";
    // The file pic.png exists, so "none" also shows that it is not loaded in place of a picture
    // when the handler throws.
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE pic.png"), "none");
}

TEST_F(IncludePicture, FifoAndDeviceAreRefusedAtOnce) {
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test. The link to /dev/zero leads to a source without an end, which no
    // reading up to the end of the file would finish.
    ASSERT_EQ(::mkfifo((Dir + "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (Dir + "zero.png").c_str()), 0);
    TTestWordReader r;
    r.SetBasePath(D());
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE pipe.png"), "none");
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE zero.png"), "none");
    EXPECT_EQ(Run(r, u"INCLUDEPICTURE /dev/zero"), "none");

    // The string is filled beforehand to show that a refusal also empties the output, leaving no
    // old bytes for a caller to use.
    std::string bytes = "x";
    EXPECT_FALSE(rtl::ReadRegularFile(D() + u"pipe.png", 1 << 20, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(rtl::ReadRegularFile(u"/dev/zero", 1 << 20, bytes));
    EXPECT_FALSE(rtl::ReadRegularFile(D(), 1 << 20, bytes));
    // The limit is inclusive: one byte less than the size of the file is refused, and exactly its
    // size is read whole. A limit of 0 still accepts an empty file.
    EXPECT_FALSE(rtl::ReadRegularFile(D() + u"pic.png", Int64(Png.size()) - 1, bytes));  // over the limit
    EXPECT_TRUE(rtl::ReadRegularFile(D() + u"pic.png", Int64(Png.size()), bytes));
    EXPECT_EQ(bytes, Png);
    EXPECT_TRUE(rtl::ReadRegularFile(D() + u"empty.png", 0, bytes));
    EXPECT_EQ(bytes, "");
}
