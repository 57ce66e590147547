// Sequence fields: numbering across a document (resets, names regardless of case, interleaved
// names, removals), number strings, format patterns (a pattern that fails shows raw), the list's
// operations, numbered properties and the container's renumbering, undo moves, the RVF record and
// round trip, the RTF field and the DOCX simple field.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVSeqItem.h"

using namespace doctest;

namespace {

// Each test gets a fresh style and an empty document. Fields normally go in through Add, which
// puts them both in the document and in its sequence list, and the tests then compare the one-line
// dump from Numbers. A few tests build items on the stack instead and drive the list or the item
// directly, without adding them to the document.
class Sequences : public ::testing::Test {
protected:
    // Runs before every test in the same process, so both initialization functions have to bear
    // being called repeatedly.
    void SetUp() override {
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        style = MakeStyle();
        doc = std::make_unique<TRVTestRootData>(style.get());
    }
    // Hands the new field to the document and returns the raw pointer for later checks; the tests
    // never delete it. The constructor takes type, text style, start and reset in that order,
    // unlike the parameters here, and the text style is fixed at 0.
    TRVSeqItemInfo* Add(const char16_t* Name, bool Reset = false, Integer StartFrom = 0,
        TRVSeqType Type = rvseqDecimal) {
        auto* s = new TRVSeqItemInfo(doc.get(), Name, Type, 0, StartFrom, Reset);
        doc->AddItem(u"", s);
        return s;
    }
    // "name=text" of every field of the list, in list order.
    std::string Numbers() {
        std::string r;
        // The list can be null, and that shows as "(none)"; a list without fields gives an empty
        // string, so the two states stay distinguishable.
        TRVSeqList* list = doc->GetSeqList(false);
        if (!list) return "(none)";
        for (Integer i = 0; i < list->Count(); ++i) {
            if (!r.empty()) r += " ";
            r += rtl::ToUTF8(list->GetItem(i)->SeqName) + "=" + rtl::ToUTF8(list->GetItem(i)->Text());
        }
        return r;
    }
    // Declared before doc so that it is destroyed after it: the document is built on a raw pointer
    // to this style.
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TRVTestRootData> doc;
};

}  // namespace

TEST_F(Sequences, NumberingTable) {
    struct Field {
        const char16_t* Name;
        bool Reset;
        // Counts only together with Reset. A field with 0 and no reset still starts its name at 1,
        // while a reset to 0 really shows 0.
        Integer StartFrom;
    };
    struct Case {
        const char* Title;
        std::vector<Field> Fields;
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"reset in the middle", {{u"Fig", false, 0}, {u"Fig", true, 10}, {u"Fig", false, 0}}, "Fig=1 Fig=10 Fig=11"},
        {"names regardless of case", {{u"Fig", false, 0}, {u"fig", false, 0}, {u"FIG", false, 0}},
            "Fig=1 fig=2 FIG=3"},
        {"an interleaved name", {{u"A", false, 0}, {u"B", false, 0}, {u"A", false, 0}, {u"B", true, 7}},
            "A=1 B=1 A=2 B=7"},
        {"a reset to 0", {{u"A", true, 0}, {u"A", false, 0}}, "A=0 A=1"},
        {"a first field that resets", {{u"A", true, 4}}, "A=4"},
    };
    for (const Case& c : cases) {
        // Without the clear, the counters of the previous case would run on into the next one.
        doc->Clear();
        for (const Field& f : c.Fields) Add(f.Name, f.Reset, f.StartFrom);
        EXPECT_EQ(Numbers(), c.Expected) << c.Title;
    }
}

TEST_F(Sequences, ARemovalRenumbersTheFieldsOfItsOwnName) {
    Add(u"A");
    Add(u"B");
    Add(u"A");
    Add(u"B");
    // B now stands at the removed index: the A fields after it renumber all the same (an
    // endnote after the last footnote before it must not leave the later footnotes behind).
    doc->DeleteItems(0, 1);
    // The list is now B, A, B. The remaining A drops from 2 to 1, though the field standing at
    // index 0 has another name; both B numbers stay.
    EXPECT_EQ(Numbers(), "B=1 A=1 B=2");
    doc->DeleteItems(0, 1);
    EXPECT_EQ(Numbers(), "A=1 B=1");
    // RefreshSequences of the control: everything from the start, the same numbers.
    TRVSeqList* list = doc->GetSeqList(false);
    list->RecalcCounters(0, style.get(), true);
    EXPECT_EQ(Numbers(), "A=1 B=1");
}

// Letters count without a zero digit: 26 is Z, 27 is 26 + 1 and gives AA, 52 is 26 + 26 and gives
// AZ, 703 is 676 + 26 + 1 and gives AAA. Zero and negative numbers have no letter or Roman form
// and come out as plain digits. A type outside the enumeration gives an empty string.
TEST_F(Sequences, NumberStrings) {
    struct Case {
        Integer N;
        TRVSeqType Type;
        const char16_t* Expected;
    };
    const Case cases[] = {
        {27, rvseqUpperAlpha, u"AA"},   {26, rvseqUpperAlpha, u"Z"},    {52, rvseqUpperAlpha, u"AZ"},
        {703, rvseqUpperAlpha, u"AAA"}, {28, rvseqLowerAlpha, u"ab"},   {4, rvseqLowerRoman, u"iv"},
        {1994, rvseqUpperRoman, u"MCMXCIV"}, {0, rvseqUpperAlpha, u"0"}, {0, rvseqLowerRoman, u"0"},
        {-3, rvseqUpperRoman, u"-3"},   {12, rvseqDecimal, u"12"},      {-5, rvseqDecimal, u"-5"},
        {3, static_cast<TRVSeqType>(9), u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RVGetSeqNumberString(c.N, c.Type), c.Expected) << c.N << " " << int(c.Type);
}

// The counter is set by hand and the display string computed with a null style, so only the
// pattern logic is exercised, with no list or renumbering. An empty pattern means the bare number,
// and a width is honoured: "%5s|" pads "b" with four spaces.
TEST_F(Sequences, FormatPatterns) {
    struct Case {
        const char16_t* Pattern;
        TRVSeqType Type;
        Integer Counter;
        const char16_t* Expected;
    };
    const Case cases[] = {
        {u"(%s)", rvseqUpperRoman, 2, u"(II)"},
        {u"", rvseqDecimal, 3, u"3"},
        {u"Fig. %s:", rvseqDecimal, 3, u"Fig. 3:"},
        {u"no slot", rvseqDecimal, 3, u"no slot"},
        {u"%d", rvseqDecimal, 3, u"%d"},        // not a string slot: shown raw
        {u"%s-%s", rvseqDecimal, 3, u"%s-%s"},  // two slots for one argument: shown raw
        {u"%", rvseqDecimal, 3, u"%"},
        {u"%5s|", rvseqLowerAlpha, 2, u"    b|"},
    };
    for (const Case& c : cases) {
        TRVSeqItemInfo s(doc.get(), u"x", c.Type, 0, 0, false);
        s.FormatString = c.Pattern;
        s.Counter = c.Counter;
        s.CalcDisplayString(nullptr);
        EXPECT_EQ(s.Text(), c.Expected) << rtl::ToUTF8(c.Pattern);
    }
}

TEST_F(Sequences, ConstructionListOperationsAndCounterLimits) {
    TRVSeqItemInfo unnamed(doc.get(), u"", rvseqLowerRoman, 2, 3, true);
    // An empty name passed to the full constructor is replaced by a default one, whereas the
    // constructor that takes only the document leaves the name empty.
    EXPECT_EQ(unnamed.SeqName, u"trodovuda");
    EXPECT_EQ(unnamed.StyleNo, rvsSequence);
    EXPECT_EQ(unnamed.TextStyleNo(), 2);
    EXPECT_EQ(unnamed.NumberType(), rvseqLowerRoman);
    // -1 means the field is in no list.
    EXPECT_EQ(unnamed.CachedIndexInList(), -1);
    TRVSeqItemInfo created(doc.get());
    EXPECT_TRUE(created.SeqName.empty());
    EXPECT_EQ(created.GetIndexInList(nullptr), -1);

    TRVSeqList list;
    // These items live on the stack, so the list must not delete what it holds.
    TRVSeqItemInfo a(doc.get(), u"n", rvseqDecimal, 0, 0, false), b(doc.get(), u"n", rvseqDecimal, 0, 0, false),
        c(doc.get(), u"n", rvseqDecimal, 0, 0, false);
    EXPECT_EQ(list.InsertAfter(&a, nullptr), 0);
    EXPECT_EQ(list.InsertAfter(&c, &a), 1);
    // Pushes c from index 1 to 2 without touching the index c has cached. GetIndexInList notices
    // the mismatch, finds the real place and refreshes the cache, so the cached value must not be
    // relied on by itself.
    EXPECT_EQ(list.InsertAfter(&b, &a), 1);
    EXPECT_EQ(c.CachedIndexInList(), 1);  // stale now
    EXPECT_EQ(c.GetIndexInList(&list), 2);
    EXPECT_EQ(c.CachedIndexInList(), 2);
    TRVSeqItemInfo stranger(doc.get(), u"n", rvseqDecimal, 0, 0, false);
    EXPECT_EQ(list.InsertAfter(&stranger, &unnamed), 0);  // after an item the list does not hold: first
    // Takes the stranger out again, leaving a, b, c at 0, 1, 2 for the numbering checks below.
    list.Delete(0);

    list.RecalcCounters(3, style.get(), true);  // past the end: nothing
    EXPECT_EQ(a.Text(), u"");
    list.RecalcCounters(0, style.get(), false);
    EXPECT_EQ(c.Text(), u"3");
    // Display strings follow a new type without touching the counters.
    b.SetNumberType(rvseqUpperAlpha);
    // Differs from the 2 that counting would give b, so the E below proves that the display
    // refresh uses the stored counter and does not recount.
    b.Counter = 5;
    list.RecalcDisplayStrings(style.get());
    EXPECT_EQ(b.Text(), u"E");
    EXPECT_EQ(a.Text(), u"1");

    // A counter at the top of the range wraps instead of overflowing.
    a.Reset = true;
    a.StartFrom = INT_MAX;
    list.RecalcCounters(0, style.get(), false);
    EXPECT_EQ(a.Text(), u"2147483647");
    // b still has the upper-case letter type, but a negative counter falls back to digits. Signed
    // overflow is undefined in C++, so the increment from INT_MAX cannot be a plain signed
    // addition.
    EXPECT_EQ(b.Text(), u"-2147483648");
}

TEST_F(Sequences, NumberedPropertiesAndTheContainersRenumbering) {
    TRVSeqItemInfo* s1 = Add(u"A");
    TRVSeqItemInfo* s2 = Add(u"A");
    TRVSeqItemInfo* s3 = Add(u"B");
    EXPECT_EQ(Numbers(), "A=1 A=2 B=1");

    // Reset then a start value: renumbered from the field, every name.
    EXPECT_TRUE(doc->SetItemExtraIntPropertyEx(1, rvepSeqReset, 1));
    EXPECT_TRUE(s2->Reset);
    EXPECT_EQ(Numbers(), "A=1 A=0 B=1");
    EXPECT_TRUE(doc->SetItemExtraIntPropertyEx(1, rvepSeqStartFrom, 8));
    EXPECT_EQ(Numbers(), "A=1 A=8 B=1");
    // The type only redraws the number.
    EXPECT_TRUE(doc->SetItemExtraIntPropertyEx(1, rvepSeqNumberType, rvseqLowerRoman));
    EXPECT_EQ(Numbers(), "A=1 A=viii B=1");
    // An invalid type is refused and the old one kept, unlike the RVF reader, which turns it into
    // decimal.
    EXPECT_FALSE(doc->SetItemExtraIntPropertyEx(1, rvepSeqNumberType, 5));
    EXPECT_EQ(s2->NumberType(), rvseqLowerRoman);
    // A new name renumbers every name from the field.
    EXPECT_TRUE(doc->SetItemExtraStrPropertyEx(0, rvespSeqName, u"b"));
    // The renamed field now shares its sequence with B, because case is ignored, so B moves from 1
    // to 2. The A field keeps viii, since it resets to 8 by itself.
    EXPECT_EQ(Numbers(), "b=1 A=viii B=2");
    EXPECT_TRUE(doc->SetItemExtraStrPropertyEx(0, rvespSeqFormatString, u"[%s]"));
    EXPECT_EQ(Numbers(), "b=[1] A=viii B=2");
    // The text is computed, never set.
    EXPECT_FALSE(doc->SetItemExtraStrPropertyEx(0, rvespText, u"x"));
    EXPECT_EQ(s1->Text(), u"[1]");

    Integer v = 0;
    EXPECT_TRUE(s2->GetExtraIntPropertyEx(rvepSeqStartFrom, v));
    EXPECT_EQ(v, 8);
    EXPECT_TRUE(s2->GetExtraIntPropertyEx(rvepSeqReset, v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(s2->GetExtraIntPropertyEx(rvepSeqNumberType, v));
    EXPECT_EQ(v, rvseqLowerRoman);
    TRVUnicodeString str;
    EXPECT_TRUE(s1->GetExtraStrPropertyEx(rvespSeqName, str));
    EXPECT_EQ(str, u"b");
    EXPECT_TRUE(s1->GetExtraStrPropertyEx(rvespSeqFormatString, str));
    EXPECT_EQ(str, u"[%s]");
    // The label's numbers still work.
    EXPECT_TRUE(s3->SetExtraIntPropertyEx(rvepMinWidth, 7));
    EXPECT_EQ(s3->MinWidth(), 7);

    struct Reformat {
        bool Str;
        Integer Id;
        TRVReformatType Expected;
    };
    // Integer and string properties have overlapping ids, 300 and 301 occurring in both, so Str
    // selects which getter is asked.
    for (const Reformat& r : {Reformat{false, 300, rvrfFull}, Reformat{false, 301, rvrfFull},
             Reformat{false, 302, rvrfNormal}, Reformat{true, 300, rvrfFull}, Reformat{true, 301, rvrfNormal}})
        EXPECT_EQ(r.Str ? s1->GetExtraStrPropertyReformat(r.Id) : s1->GetExtraIntPropertyReformat(r.Id), r.Expected)
            << r.Str << " " << r.Id;
}

TEST_F(Sequences, UndoMovesLeaveAndReenterTheList) {
    Add(u"A");
    TRVSeqItemInfo* s2 = Add(u"A");
    Add(u"A");
    // Only the list membership changes: the field stays in the document at index 1. That is how
    // the move back can place it between its neighbours again, turning the last field from 2 back
    // to 3.
    s2->MovingToUndoList(1, doc.get(), nullptr);
    EXPECT_EQ(Numbers(), "A=1 A=2");
    EXPECT_EQ(s2->GetIndexInList(doc->GetSeqList(false)), -1);
    s2->MovingFromUndoList(1, doc.get());
    EXPECT_EQ(Numbers(), "A=1 A=2 A=3");
    EXPECT_EQ(doc->GetSeqList(false)->GetItem(1), s2);
}

TEST_F(Sequences, AssignCopiesTheSequenceProperties) {
    TRVSeqItemInfo src(doc.get(), u"Eq", rvseqUpperAlpha, 1, 4, true);
    src.FormatString = u"(%s)";
    src.Counter = 9;
    std::unique_ptr<TCustomRVItemInfo> copy(src.CreateCopy(doc.get(), false));
    auto* c = dynamic_cast<TRVSeqItemInfo*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->SeqName, u"Eq");
    EXPECT_EQ(c->NumberType(), rvseqUpperAlpha);
    EXPECT_EQ(c->StartFrom, 4);
    EXPECT_TRUE(c->Reset);
    EXPECT_EQ(c->FormatString, u"(%s)");
    EXPECT_EQ(c->TextStyleNo(), 1);
    // The copy carries the properties but not the list membership; it belongs to no list until it
    // is inserted.
    EXPECT_EQ(c->CachedIndexInList(), -1);
}

TEST_F(Sequences, RVFRecordHasTenLinesAndNoText) {
    TRVSeqItemInfo* s = Add(u"Figure", true, 10, rvseqUpperRoman);
    doc->SetItemExtraStrPropertyEx(0, rvespSeqFormatString, u"(%s)");
    s->SetTextStyleNo(1);
    EXPECT_EQ(s->Text(), u"(X)");
    rtl::TBytesStream out;
    s->SaveRVF(&out, doc.get(), 0, 0, "", false);
    // The header announces 11 lines. They hold the name, type, reset flag, start value and text
    // style first, and the item name, format pattern and spacing last. The computed "(X)" is not
    // written, so a loaded field needs renumbering before it shows anything.
    EXPECT_EQ(out.Bytes(),
        "-202 11 0 0 0 0 0\r\nFigure\r\n4\r\n1\r\n10\r\n1\r\n0\r\n0\r\nno-protect\r\n\r\n(%s)\r\nspacing=0\r\n");

    // Read line by line, the field has no text until its counter is computed.
    TRVSeqItemInfo back(doc.get());
    const std::vector<std::string> lines = {"Eq", "2", "1", "4", "1", "0", "2", "protect", "nm", "<%s>", "spacing=3"};
    TRVRawByteString name;
    TRVFReadMode mode = rmText;
    TRVFReadState state = rstData;
    bool assUsed = false;
    // The reader decides what a line means from its index alone, which also lets the calls further
    // down feed single lines again out of order.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(back.ReadRVFLine(lines[i], doc.get(), rmText, static_cast<Integer>(i), 11, name, mode, state, true,
            true, assUsed, 0));
    EXPECT_EQ(back.SeqName, u"Eq");
    EXPECT_EQ(back.NumberType(), rvseqUpperAlpha);
    EXPECT_TRUE(back.Reset);
    EXPECT_EQ(back.StartFrom, 4);
    EXPECT_EQ(back.TextStyleNo(), 1);
    EXPECT_EQ(back.Alignment(), taCenter);
    EXPECT_TRUE(back.ProtectTextStyleNo);
    EXPECT_EQ(name, "nm");
    EXPECT_EQ(back.FormatString, u"<%s>");
    EXPECT_EQ(back.Spacing, 3);
    EXPECT_TRUE(back.Text().empty());
    // Reset is true unless the line is "0"; a type outside the enumeration is decimal.
    back.ReadRVFLine("0", doc.get(), rmText, 2, 11, name, mode, state, true, true, assUsed, 0);
    EXPECT_FALSE(back.Reset);
    back.ReadRVFLine("17", doc.get(), rmText, 1, 11, name, mode, state, true, true, assUsed, 0);
    EXPECT_EQ(back.NumberType(), rvseqDecimal);
    // A start value that is not a number throws instead of falling back to a default.
    EXPECT_THROW(back.ReadRVFLine("x", doc.get(), rmText, 3, 11, name, mode, state, true, true, assUsed, 0),
        rtl::Exception);
}

// Saves three fields whose names differ only in case, as text and as binary, and expects numbers
// right after loading. The first counts 1 and shows "a", the second resets to 5 and shows "#5",
// the third goes on to 6 and shows "VI".
TEST_F(Sequences, RVFRoundTripNumbersTheLoadedFields) {
    for (bool binary : {false, true}) {
        TRVTestRootData src(style.get());
        src.AddNL(u"See ", 0, 0);
        auto* a = new TRVSeqItemInfo(&src, u"Table", rvseqLowerAlpha, 2, 0, false);
        // Keeps the field on the line of the text before it, which the dump below shows as "cont".
        a->ParaNo = -1;
        src.AddItem(u"", a);
        auto* b = new TRVSeqItemInfo(&src, u"table", rvseqDecimal, 0, 5, true);
        b->FormatString = u"#%s";
        b->Tag = u"tg";
        src.AddItem(u"n", b);
        src.AddItem(u"", new TRVSeqItemInfo(&src, u"TABLE", rvseqUpperRoman, 0, 0, false));
        if (binary) src.Props.RVFOptions.Include(rvfoSaveBinary);
        rtl::TBytesStream s;
        ASSERT_TRUE(src.SaveRVFToStreamEx(&s, rvfss_Full, 0, nullptr, nullptr, true));

        TRVTestRootData dst(style.get());
        rtl::TBytesStream in(s.Bytes());
        TRVColor color = 0;
        ASSERT_TRUE(dst.LoadRVFFromStream(&in, color, nullptr, nullptr)) << binary;
        EXPECT_EQ(DumpDocument(&dst),
            "text s0 p0 para \"See \"\n"
            "seq s-202 p0 cont \"\" text=\"a\"\n"
            "seq s-202 p0 para tag=\"tg\" \"n\" text=\"#5\"\n"
            "seq s-202 p0 para \"\" text=\"VI\"\n");
        TRVSeqList* list = dst.GetSeqList(false);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Count(), 3);
        EXPECT_EQ(list->GetItem(0)->TextStyleNo(), 2);
    }
}

TEST_F(Sequences, RTFAndDOCXFields) {
    TRVSeqItemInfo* roman = Add(u"Figure", true, 10, rvseqUpperRoman);
    auto rtf = [&](TRVSeqItemInfo* s, bool hiddenParent = false) {
        rtl::TBytesStream out;
        s->SaveRTF(&out, doc.get(), 0, 0, nullptr, 0, hiddenParent);
        return out.Bytes();
    };
    // RTF needs each backslash of a field switch doubled, and the C++ literal doubles it once
    // more. The start switch appears because the field resets; the plain decimal field below has
    // neither a type nor a start switch, and the braces in its name are escaped.
    EXPECT_EQ(rtf(roman), "{\\field{\\*\\fldinst {SEQ Figure \\\\* ROMAN \\\\r 10 \\\\* MERGEFORMAT }}{\\fldrslt {X}}}");
    TRVSeqItemInfo* plain = Add(u"T{1}");
    EXPECT_EQ(rtf(plain), "{\\field{\\*\\fldinst {SEQ T\\{1\\} \\\\* MERGEFORMAT }}{\\fldrslt {1}}}");
    // A hidden parent wraps the whole field in a hidden group, so instruction and result vanish
    // together.
    EXPECT_EQ(rtf(plain, true), "{\\v{\\field{\\*\\fldinst {SEQ T\\{1\\} \\\\* MERGEFORMAT }}{\\fldrslt {1}}}}");
    struct Word {
        TRVSeqType Type;
        const char* Word;
    };
    // The case of the switch word selects the case of the number, so the words must be compared
    // exactly.
    for (const Word& w : {Word{rvseqLowerAlpha, "alphabetic"}, Word{rvseqUpperAlpha, "ALPHABETIC"},
             Word{rvseqLowerRoman, "roman"}, Word{rvseqUpperRoman, "ROMAN"}}) {
        TRVSeqItemInfo s(doc.get(), u"n", w.Type, 0, 0, false);
        EXPECT_EQ(s.GetNumberTypeSwitch(1), std::string(" \\* ") + w.Word);
    }

    TRVSeqItemInfo* amp = Add(u"A&B", true, 3, rvseqLowerRoman);
    rtl::TBytesStream before, after;
    // The field element is opened before the run and closed after it, while SaveOOXML writes only
    // the number text inside, so the three calls belong together in that order. Switches have
    // single backslashes here, and the ampersand is escaped because the instruction is an XML
    // attribute.
    amp->SaveOOXMLBeforeRun(&before, doc.get(), 0, nullptr, false);
    amp->SaveOOXMLAfterRun(&after, doc.get(), 0, nullptr, false);
    EXPECT_EQ(before.Bytes(), "<w:fldSimple w:instr=\" SEQ A&amp;B \\* roman \\r 3 \\* MERGEFORMAT \">");
    EXPECT_EQ(after.Bytes(), "</w:fldSimple>");
    rtl::TBytesStream run;
    amp->SaveOOXML(&run, doc.get(), 0, nullptr, false);
    EXPECT_EQ(run.Bytes(), "<w:t>iii</w:t>");
}
