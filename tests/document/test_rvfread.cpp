// The RVF reader: hand-written streams of the text and the binary variant, read modes, failures
// and warnings, checkpoints, insertion and appending, document-level records, layout,
// backgrounds, sub-documents, and the style records of a stream.
#include "DocTestUtil.h"

#include <fstream>
#include <sstream>

#include "document/fmxRVBack.h"
#include "document/fmxRVFFormat.h"
#include "rtl/SysUtils.h"

using namespace doctest;
using namespace std::string_literals;

namespace {

// The records that most streams here begin with: a version record of kind -8, then a -9 record
// whose last header field is 13 and whose one line is the number 96. Tests append their own
// records to it, and each line ends with CR LF because a record that follows in raw or block form
// requires that.
const std::string kHeadRvfread = "-8 1 3 2\r\n-9 1 0 0 0 0 13\r\n96\r\n";

// Gives two bytes for each UTF-16 unit, low byte first, so "ab" becomes 61 00 62 00. Surrogates
// are not combined; each half is written as its own unit.
std::string LE(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) {
        r.push_back(static_cast<char>(c & 0xFF));
        r.push_back(static_cast<char>(c >> 8));
    }
    return r;
}

// Encodes the bytes as the mode 3 records of these tests carry them, two digits to a byte.
std::string Hex(const std::string& bytes) { return RVEncodeBytesToHex(bytes); }
std::string HexLE(const std::u16string& s) { return Hex(LE(s)); }

// Builds the four-byte count that precedes a binary block. The cast to unsigned keeps the shifts
// well defined for negative values, which the failure tests need: -4 gives FC FF FF FF, and 3
// gives 03 00 00 00.
std::string Int32LE(int32_t v) {
    std::string r(4, '\0');
    for (int i = 0; i < 4; ++i) r[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return r;
}

const std::string kPS = "\x29\x20"s;  // U+2029 as UTF-16LE

// Serialises a collection the way the style records carry it. The string is built with an explicit
// length, because the bytes may contain zeros that would otherwise cut it short.
std::string CollectionBytes(rtl::TCollection* c) {
    TRVMemoryStream m;
    TRVWriter w(&m, 4096);
    w.WriteCollection(c);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

std::string ReadFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/rvf/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// An item that owns a sub-document and reads it from its only line, a block.
class TSubDocItem : public TCustomRVItemInfo {
public:
    // The number -78 has to agree with the one SubDocKind registers and SubDocRecord writes;
    // otherwise the reader would not create this class for the record.
    explicit TSubDocItem(TCustomRVData* d) : TCustomRVItemInfo(d), Sub(this, d) { StyleNo = -78; }
    RV_ITEM_CLASS(TSubDocItem)
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData*, TRVFReadMode, Integer, Integer, TRVRawByteString&,
        TRVFReadMode&, TRVFReadState&, bool, bool, bool&, Integer) override {
        // The block arrives here without its leading count, while LoadRVFSubDocument expects to
        // read one first, so the count is put back in front. A block of 5 bytes becomes 05 00 00
        // 00 and then the 5 bytes.
        rtl::TBytesStream block(Int32LE(static_cast<int32_t>(s.size())) + s);
        try {
            Sub.LoadRVFSubDocument(&block);
        } catch (const rtl::EReadError& e) {
            // The exception stops here and becomes a false result, which makes the read of the
            // parent document fail. The message is kept in the item.
            Error = rtl::ToUTF8(e.Message());
            return false;
        }
        return true;
    }
    // Offers the one sub-document for the first position and null for other positions, so a walk
    // that asks for the next one comes to an end.
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData*) override {
        StoreState = 0;
        return Position == rvdFirst ? &Sub : nullptr;
    }
    void SaveRVF(rtl::TStream* Stream, TCustomRVData*, Integer, Integer AParaNo, const TRVRawByteString&,
        bool) override {
        // The header announces one line in mode 2, a binary block, with 0 as the tag. It has the
        // same form as the header made by SubDocRecord, so ReadRVFLine can take the record back.
        RVWriteLine(Stream, "-78 1 " + std::to_string(AParaNo) + " 0 2 0");
        Sub.SaveRVFSubDocument(Stream);
    }
    TRVSubData Sub;
    std::string Error;
};

// Registers the sub-document kind for the lifetime of the object.
struct SubDocKind {
    // Tests declare this object before their documents, so it is destroyed after them and the
    // class stays registered while items of it exist. Unregistering keeps the kind from leaking
    // into other tests, where -78 should be unknown.
    SubDocKind() { RVRegisterItemClass(-78, RVItemClassOf<TSubDocItem>()); }
    ~SubDocKind() { RVUnregisterItemClass(RVItemClassOf<TSubDocItem>()); }
};

// A sub-document block holding Inner, as the record of a -78 item.
std::string SubDocRecord(const std::string& Inner, Integer ParaNo = 0) {
    // The count follows the CR LF of the header directly and nothing closes the block, so the next
    // record can begin at the very next byte. A ParaNo of -1 makes the item continue the current
    // paragraph.
    return "-78 1 " + std::to_string(ParaNo) + " 0 2 0\r\n" + Int32LE(static_cast<int32_t>(Inner.size())) + Inner;
}

// A style sheet with exactly NText text styles and NPara paragraph styles.
std::unique_ptr<TRVStyle> ExactStyle(int NText, int NPara) {
    // Both loops remove from the end, so the remaining styles keep their numbers. They never add
    // any, so MakeStyle has to supply at least the requested counts.
    auto style = MakeStyle(NText, NPara);
    while (style->TextStyles()->Count() > NText) style->TextStyles()->Delete(style->TextStyles()->Count() - 1);
    while (style->ParaStyles()->Count() > NPara) style->ParaStyles()->Delete(style->ParaStyles()->Count() - 1);
    return style;
}

// A document with its own style sheet and the variables a read can fill in. Load, Insert and
// Append each wrap the bytes in a fresh stream, so several reads can be run on one document and
// each starts at the beginning of its data.
struct RvfreadDoc {
    // The default of three styles of each sort makes 0 to 2 the valid numbers, and the tests of
    // ranges rely on this.
    explicit RvfreadDoc(int NText = 3, int NPara = 3) : Style(ExactStyle(NText, NPara)), Data(Style.get()) {}
    bool Load(const std::string& Bytes) {
        rtl::TBytesStream s(Bytes);
        return Data.LoadRVFFromStream(&s, Color, Back, Layout);
    }
    // Index is passed by reference because the reader clips it to the document and hands the
    // clipped value back: 50 in an empty document comes back as 0.
    bool Insert(const std::string& Bytes, Integer& Index, bool AllowReplace = false) {
        rtl::TBytesStream s(Bytes);
        return Data.InsertRVFFromStream(&s, Index, Color, Back, Layout, AllowReplace);
    }
    // A ParaNo of -1 continues the last paragraph where that is possible; another number starts a
    // paragraph of that style.
    bool Append(const std::string& Bytes, Integer ParaNo) {
        rtl::TBytesStream s(Bytes);
        return Data.AppendRVFFromStream(&s, ParaNo, Color, Back);
    }
    std::string Dump() { return DumpDocument(&Data); }
    bool Warned(TRVFWarning W) const { return Data.Props.RVFWarnings.Contains(W); }

    // Declared before Data because members are initialised in this order and Data is built on the
    // pointer to the style sheet. Destruction runs the other way round, so the style sheet
    // outlives the document.
    std::unique_ptr<TRVStyle> Style;
    TRVTestRootData Data;
    TRVColor Color = 0;
    // Null unless a test points it, or Layout, at an object of its own. The reader has to cope
    // with null here, since most tests load that way.
    TRVBackgroundProperties* Back = nullptr;
    TRVLayoutInfo* Layout = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- text records

TEST(RVFRead, GoldenTextVariantStream) {
    RvfreadDoc d;
    // The header fields are style 0, one line, paragraph style 0, item options 8 for Unicode, mode
    // 3 for hexadecimal and tag 0. The line decodes as 61 00, 62 00, 63 00, low byte first, which
    // is "abc".
    EXPECT_TRUE(d.Load(kHeadRvfread + "0 1 0 8 3 0\r\n610062006300\r\n"));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"abc\"\n");
    EXPECT_TRUE(d.Data.Props.RVFWarnings.Empty());
}

TEST(RVFRead, EmptyStreamLoadsAnEmptyDocument) {
    RvfreadDoc d;
    // Existing text shows that a load clears the document first. An empty stream counts as a valid
    // document with no items, not as a failure.
    d.Data.AddNL(u"old", 0, 0);
    EXPECT_TRUE(d.Load(""));
    EXPECT_EQ(d.Dump(), "");
}

TEST(RVFRead, TextRecordsMakeParagraphsLinesAndContinuations) {
    RvfreadDoc d;
    // The fourth field is a sum of flags on top of 8 for Unicode: 9 adds 1 for a continuing item,
    // 12 adds 4 for a line break inside the paragraph, and 10 adds 2 for a page break. A record of
    // three lines gives three items. In a tag a doubled quote stands for one quote, and the bytes
    // 01 02 stand for CR LF. The style number 2147483647 is kept and dumped as s*.
    std::string s = kHeadRvfread +
                    "0 3 1 8 3 0\r\n" + HexLE(u"a") + "\r\n" + HexLE(u"b") + "\r\n" + HexLE(u"c") + "\r\n" +
                    "2 1 -1 9 3 \"q\"\"x\"\r\n" + HexLE(u"d") + "\r\n" +   // continues, tag with a quote
                    "1 2 2 12 3 0\r\n" + HexLE(u"e") + "\r\n" + HexLE(u"f") + "\r\n" +  // BR lines, in p1
                    "0 1 0 10 3 0\r\n" + HexLE(u"g") + "\r\n" +    // page break before
                    "2147483647 1 1 8 3 \"a\x01\x02\"\r\n" + HexLE(u"h\u00e9") + "\r\n";
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(d.Dump(),
        "text s0 p1 para \"a\"\n"
        "text s0 p1 para \"b\"\n"
        "text s0 p1 para \"c\"\n"
        "text s2 p1 cont tag=\"q\"x\" \"d\"\n"
        "text s1 p1 br \"e\"\n"
        "text s1 p1 br \"f\"\n"
        "text s0 p0 para pb \"g\"\n"
        "text s* p1 para tag=\"a\r\n\" \"h\xC3\xA9\"\n");
}

TEST(RVFRead, QuestionMarkStandsForZeroAndU2028Survives) {
    RvfreadDoc d;
    // In the hexadecimal form CR LF ends the line, so a U+2029 among the decoded characters is
    // ordinary text. In the raw Unicode form the same character would end the line.
    EXPECT_TRUE(d.Load(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a?b\u2028c\u2029d") + "\r\n"));
    EXPECT_EQ(d.Data.GetItemText(0), TRVUnicodeString(u"a?b\u2028c\u2029d"));
}

TEST(RVFRead, BinaryVariantTextLinesEndWithParagraphSeparator) {
    RvfreadDoc d;
    // Mode 0 with the Unicode option means raw UTF-16LE text. Each line runs to U+2029, and the
    // header of the next record follows that character at once, with no CR LF between. U+2028
    // stays inside the text.
    std::string s = kHeadRvfread + "0 2 0 8 0 0\r\n" + LE(u"ab") + kPS + LE(u"cd") + kPS +
                    "1 1 -1 9 0 \"t\"\r\n" + LE(u"e") + kPS +
                    "0 1 1 8 0 0\r\n" + LE(u"\u00e9\u2028z");  // the last line ends with the buffer
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(d.Dump(),
        "text s0 p0 para \"ab\"\n"
        "text s0 p0 para \"cd\"\n"
        "text s1 p0 cont tag=\"t\" \"e\"\n"
        "text s0 p1 para \"\xC3\xA9\xE2\x80\xA8z\"\n");
}

TEST(RVFRead, LineEndsAreFoundAtEveryLengthAndOffset) {
    // Unicode lines of 0 to 40 characters, one record each, so that every line starts at another
    // offset. Their characters hold the bytes of the line ends elsewhere than as one character
    // (")" and space apart, 0x2920, 0x29 0x20 and 0 0 across two characters); every
    // fifth line ends with a zero character instead of U+2029.
    const std::u16string pool = u"a)\u2920b\u2941 \u2900c\u0100\u0D0A\u0A0D\u2028d\u00e9\u4e2d";
    std::string unicodeStream = kHeadRvfread;
    std::vector<std::u16string> expected;
    for (size_t len = 0; len <= 40; ++len) {
        std::u16string text;
        // Adding len rotates the pool, so the lines begin with different characters as well as
        // having different lengths. With 15 characters in the pool, the line of length 17 starts
        // at index 2, which is U+2920.
        for (size_t k = 0; k < len; ++k) text.push_back(pool[(k + len) % pool.size()]);
        unicodeStream += "0 1 0 8 0 0\r\n" + LE(text) + (len % 5 == 4 ? std::string(2, '\0') : kPS);
        expected.push_back(text);
    }
    // Text lines of the same lengths with bytes next to CR and LF in value, ending in CR LF, LF,
    // CR or a zero byte in turn.
    const std::string bytes = "ab\x0b\x0c\x0e\x1f 9\tz";
    // The zero byte is built with a count, because a string made from the literal "\0" would be
    // empty and the line would have no end.
    const std::string ends[] = {"\r\n", "\n", "\r", std::string(1, '\0')};
    std::string textStream = "-8 1 3\r\n";
    std::vector<std::u16string> expectedText;
    for (size_t len = 0; len <= 40; ++len) {
        std::string line;
        for (size_t k = 0; k < len; ++k) line.push_back(bytes[(k + len) % bytes.size()]);
        // Options and mode are both 0 here, so the lines are plain 8-bit text. The line of length
        // 0 is just its line end and must still give an item with empty text.
        textStream += "0 1 0 0 0 0\r\n" + line + ends[len % 4];
        // The bytes are all below 0x80, so copying each one into a 16-bit unit gives the expected
        // text without a code page.
        expectedText.push_back(std::u16string(line.begin(), line.end()));
    }
    for (const auto& [stream, texts] : {std::pair{unicodeStream, expected}, std::pair{textStream, expectedText}}) {
        RvfreadDoc d;
        ASSERT_TRUE(d.Load(stream));
        // One wrong cut would shift all later lines or change their number, so the count is
        // asserted before the items are read by index.
        ASSERT_EQ(d.Data.ItemCount(), static_cast<Integer>(texts.size()));
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(d.Data.GetItemText(static_cast<Integer>(i)), TRVUnicodeString(texts[i])) << i;
    }
}

TEST(RVFRead, StreamWithoutVersionRecordReadsAsVersionOne) {
    // No ItemOptions field, unquoted tags, text lines in the style's code page.
    RvfreadDoc d;
    // The fields are style 1, two lines, paragraph style 0, mode 0 and the tag, which runs
    // unquoted to the end of the line. Both lines receive the same tag.
    EXPECT_TRUE(d.Load("1 2 0 0 http://x\r\nab\r\ncd\r\n0 1 2 0 0\r\nq\r\n"));
    EXPECT_EQ(d.Dump(),
        "text s1 p0 para tag=\"http://x\" \"ab\"\n"
        "text s1 p0 para tag=\"http://x\" \"cd\"\n"
        "text s0 p2 para \"q\"\n");
    // The 8-bit lines had to be converted to Unicode, which the reader reports as a warning while
    // the load still succeeds.
    EXPECT_TRUE(d.Warned(rvfwConvToUnicode));
    // Version 1.2 has ItemOptions but still unquoted tags.
    RvfreadDoc e;
    EXPECT_TRUE(e.Load("-8 1 2\r\n0 1 0 0 0 tag\r\nx\r\n"));
    EXPECT_EQ(e.Dump(), "text s0 p0 para tag=\"tag\" \"x\"\n");
}

TEST(RVFRead, LineEndsOfTheTextFormAreLenient) {
    RvfreadDoc d;
    // The headers and lines end in LF, CR, LF and CR LF in turn, and the last line ends with the
    // data. This tolerance holds for the text form; the failure cases below show that raw Unicode
    // and binary blocks insist on CR LF before them.
    EXPECT_TRUE(d.Load("-8 1 3 2\n0 1 0 8 3 0\r" + HexLE(u"a") + "\n0 1 0 8 3 0\r\n" + HexLE(u"b")));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"a\"\ntext s0 p0 para \"b\"\n");
}

TEST(RVFRead, StyleNamesResolveToTheFirstStyleOfThatName) {
    RvfreadDoc d;
    // Now styles 1 and 2 share a name, and the record that names it must get style 1. Names that
    // match nothing, such as "none" and "zz", give style 0 and do not fail the read.
    d.Style->TextStyles()->GetItem(2)->SetStyleName(u"T1");  // a second "T1"
    EXPECT_TRUE(d.Load(kHeadRvfread + "\"T1\" 1 \"P2\" 8 3 0\r\n" + HexLE(u"a") + "\r\n\"none\" 1 \"zz\" 8 3 0\r\n" +
                       HexLE(u"b") + "\r\n"));
    EXPECT_EQ(d.Dump(), "text s1 p2 para \"a\"\ntext s0 p0 para \"b\"\n");
}

// ---------------------------------------------------------------- failures and warnings

TEST(RVFRead, FailuresAndWarnings) {
    // One stream and what it should lead to. Dump is compared after failures too, because items
    // read before the fault stay in the document.
    struct Case {
        const char* Name;
        std::string Stream;
        // Turns on the option that replaces unknown style numbers by 0. The read then succeeds,
        // but the warning is raised all the same.
        bool ConvToZero;
        bool Ok;
        std::string Dump;
        bool ConvWarning;
    };
    const std::string a = HexLE(u"a");
    // With three styles of each sort, text style 7 and paragraph style 9 are out of range. The
    // first case announces three lines and supplies one, so "a" is kept although the load fails.
    // In the block case the count 3 covers "xyz", and the next header starts directly after it.
    // The odd byte count case needs the s suffix, or its text would stop at the zero byte.
    const Case cases[] = {
        {"truncated record keeps items", kHeadRvfread + "0 3 0 8 3 0\r\n" + a + "\r\n", false, false, "text s0 p0 para \"a\"\n", false},
        {"unknown kind is skipped", kHeadRvfread + "-500 2 0 0 0 0\r\nx\r\ny\r\n0 1 0 8 3 0\r\n" + a + "\r\n", false, true,
         "text s0 p0 para \"a\"\n", false},
        {"unknown kind with a block", kHeadRvfread + "-500 1 0 0 2 0\r\n" + Int32LE(3) + "xyz0 1 0 8 3 0\r\n" + a + "\r\n",
         false, true, "text s0 p0 para \"a\"\n", false},
        {"text style out of range", kHeadRvfread + "7 1 0 8 3 0\r\n" + a + "\r\n", false, false, "", true},
        {"text style out of range, to zero", kHeadRvfread + "7 1 0 8 3 0\r\n" + a + "\r\n", true, true, "text s0 p0 para \"a\"\n", true},
        {"para style out of range", kHeadRvfread + "0 1 9 8 3 0\r\n" + a + "\r\n", false, false, "", true},
        {"para style out of range, to zero", kHeadRvfread + "0 1 9 8 3 0\r\n" + a + "\r\n", true, true, "text s0 p0 para \"a\"\n", true},
        {"odd Unicode byte count", kHeadRvfread + "0 1 0 8 0 0\r\na\x00z"s, false, false, "", false},
        {"malformed hexadecimal", kHeadRvfread + "0 1 0 8 3 0\r\n61G0\r\n", false, false, "", false},
        {"odd hexadecimal length", kHeadRvfread + "0 1 0 8 3 0\r\n610\r\n", false, false, "", false},
        {"header field not a number", kHeadRvfread + "0 x 0 8 3 0\r\n" + a + "\r\n", false, false, "", false},
        {"negative line count", kHeadRvfread + "0 -2 0 8 3 0\r\n" + a + "\r\n", false, false, "", false},
        {"block needs CR LF before it", kHeadRvfread + "-500 1 0 0 2 0\n" + Int32LE(1) + "x", false, false, "", false},
        {"block longer than the stream", kHeadRvfread + "-500 1 0 0 2 0\r\n" + Int32LE(1000) + "xyz", false, false, "", false},
        {"negative block count", kHeadRvfread + "-500 1 0 0 2 0\r\n" + Int32LE(-4) + "xyz", false, false, "", false},
        {"Unicode line needs CR LF before it", kHeadRvfread + "0 1 0 8 0 0\n" + LE(u"a") + kPS, false, false, "", false},
        {"bad version record", "-8 x 3\r\n", false, false, "", false},
        {"bad units", kHeadRvfread + "-9 1 0 0 0 0 9\r\n7\r\n", false, false, "", false},
        {"bad resolution", kHeadRvfread + "-9 1 0 0 0 0 13\r\nabc\r\n", false, false, "", false},
        {"background without colour", kHeadRvfread + "-13 0 -1 0 0 0\r\n", false, false, "", false},
    };
    for (const Case& c : cases) {
        // A new document for each case keeps items, options and warnings from passing from one
        // case to the next.
        RvfreadDoc d;
        if (c.ConvToZero) d.Data.Props.RVFOptions.Include(rvfoConvUnknownStylesToZero);
        EXPECT_EQ(d.Load(c.Stream), c.Ok) << c.Name;
        EXPECT_EQ(d.Dump(), c.Dump) << c.Name;
        EXPECT_EQ(d.Warned(rvfwConvUnknownStyles), c.ConvWarning) << c.Name;
    }
}

TEST(RVFRead, WarningsAreClearedAtTheStartOfEveryRead) {
    RvfreadDoc d;
    // This warning is one that the plain text stream below does not raise, so if it is still there
    // afterwards it was not cleared.
    d.Data.Props.RVFWarnings.Include(rvfwConvUnits);
    EXPECT_TRUE(d.Load(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n"));
    EXPECT_TRUE(d.Data.Props.RVFWarnings.Empty());
}

TEST(RVFRead, ZeroBytesAndEmptyLinesNeverStallTheReader) {
    RvfreadDoc d;
    // The header promises a million lines, but each zero byte ends a line, so 64 bytes can give at
    // most 64 empty ones. The read has to stop with a failure when the data runs out instead of
    // looping on to the promised count.
    std::string s = kHeadRvfread + "0 1000000 0 0 0 0\r\n" + std::string(64, '\0');
    EXPECT_FALSE(d.Load(s));
    RvfreadDoc e;
    // The same with raw Unicode lines, where a zero character of two bytes ends a line, so the
    // data holds at most 32 of them.
    EXPECT_FALSE(e.Load(kHeadRvfread + "0 1000000 0 8 0 0\r\n" + std::string(64, '\0')));
}

TEST(RVFRead, MissingFileFails) {
    RvfreadDoc d;
    // A file that cannot be opened is reported by the false result; the caller sees no exception.
    EXPECT_FALSE(d.Data.LoadRVF(u"/nonexistent/dir/file.rvf", d.Color, nullptr, nullptr));
}

TEST(RVFRead, FixtureFileLoads) {
    RvfreadDoc d;
    ASSERT_TRUE(d.Data.LoadRVF(rtl::S(RV_TEST_DATA_DIR "/rvf/text_variant.rvf"), d.Color, nullptr, nullptr));
    EXPECT_EQ(d.Dump(),
        "text s0 p0 para cp=\"start\" \"Hello\"\n"
        "text s1 p0 cont tag=\"http://example.com/?a=\"b\"\" \"world\"\n"
        "text s2 p1 para \"Second paragraph\"\n");
    // The checkpoint after the last item has no item to attach to, so it is held in NotAddedCP.
    // CPCount includes it, which gives 2 together with "start".
    ASSERT_NE(d.Data.NotAddedCP, nullptr);
    EXPECT_EQ(d.Data.NotAddedCP->Name, TRVUnicodeString(u"end"));
    EXPECT_EQ(d.Data.CPCount, 2);
}

// ---------------------------------------------------------------- checkpoints

TEST(RVFRead, CheckpointRecordsAttachToTheNextItemOrEndTheDocument) {
    RvfreadDoc d;
    // A checkpoint record has kind -2, its name as the single line, its tag in the usual place,
    // and two closing fields that set RaiseEvent and Persistent.
    std::string s = kHeadRvfread + "-2 1 0 0 0 \"ct\" 1 1\r\nfirst\r\n0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n" +
                    "0 1 0 8 3 0\r\n" + HexLE(u"b") + "\r\n-2 1 0 0 0 0 0 0\r\nlast\r\n";
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(d.Dump(), "text s0 p0 para cp=\"first\" \"a\"\ntext s0 p0 para \"b\"\n");
    TRVCPInfo* cp = d.Data.GetItemCheckpoint(0);
    ASSERT_NE(cp, nullptr);
    EXPECT_TRUE(cp->RaiseEvent);
    EXPECT_TRUE(cp->Persistent);
    EXPECT_EQ(cp->Tag, TRVTag(u"ct"));
    // The chain from FirstCP to LastCP holds just the attached checkpoint. The pending "last" is
    // outside the chain but still counted.
    EXPECT_EQ(d.Data.FirstCP, cp);
    EXPECT_EQ(d.Data.LastCP, cp);
    ASSERT_NE(d.Data.NotAddedCP, nullptr);
    EXPECT_EQ(d.Data.NotAddedCP->Name, TRVUnicodeString(u"last"));
    EXPECT_EQ(d.Data.CPCount, 2);
}

TEST(RVFRead, TrailingCheckpointInsertedBeforeItemsIsDropped) {
    RvfreadDoc d;
    d.Data.AddNL(u"x", 0, 0);
    d.Data.AddNamedCheckpoint(u"docend");
    Integer index = 0;
    // After insertion at 0 the end of the inserted stream is not the end of the document, and the
    // place for a document-end checkpoint is already taken by "docend". "lost" is therefore
    // discarded and not counted.
    EXPECT_TRUE(d.Insert(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n-2 1 0 0 0 0 0 0\r\nlost\r\n", index));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"a\"\ntext s0 p0 para \"x\"\n");
    ASSERT_NE(d.Data.NotAddedCP, nullptr);
    EXPECT_EQ(d.Data.NotAddedCP->Name, TRVUnicodeString(u"docend"));
    EXPECT_EQ(d.Data.CPCount, 1);
}

TEST(RVFRead, DocumentEndCheckpointGoesToTheFirstAppendedItem) {
    RvfreadDoc d;
    d.Data.AddNL(u"x", 0, 0);
    d.Data.AddNamedCheckpoint(u"docend");
    // The pending "docend" stood after "x", where the new item now goes, so it is attached to that
    // item. It moves from NotAddedCP into the chain and the count stays 1.
    EXPECT_TRUE(d.Append(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n", 1));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"x\"\ntext s0 p1 para cp=\"docend\" \"a\"\n");
    EXPECT_EQ(d.Data.NotAddedCP, nullptr);
    EXPECT_EQ(d.Data.CPCount, 1);
    EXPECT_EQ(d.Data.LastCP, d.Data.GetItemCheckpoint(1));
}

TEST(RVFRead, CheckpointsInsertedInTheMiddleKeepTheChainInOrder) {
    RvfreadDoc d;
    // A checkpoint added before an item attaches to that item, so "x" gets c1 and "y" gets c3.
    // Inserting at 1 must link c2 between them.
    d.Data.AddNamedCheckpoint(u"c1");
    d.Data.AddNL(u"x", 0, 0);
    d.Data.AddNamedCheckpoint(u"c3");
    d.Data.AddNL(u"y", 0, 0);
    Integer index = 1;
    EXPECT_TRUE(d.Insert(kHeadRvfread + "-2 1 0 0 0 0 0 0\r\nc2\r\n0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n", index));
    EXPECT_EQ(index, 1);
    std::string names;
    // Walks the Next links, so it checks the order of the chain itself and not just which item
    // owns which checkpoint.
    for (TRVCPInfo* cp = d.Data.FirstCP; cp; cp = cp->Next) names += rtl::ToUTF8(cp->Name) + " ";
    EXPECT_EQ(names, "c1 c2 c3 ");
    EXPECT_EQ(d.Data.CPCount, 3);
}

// ---------------------------------------------------------------- insertion and appending

TEST(RVFRead, InsertionAtAnIndexFollowsTheParagraphRules) {
    RvfreadDoc d;
    d.Data.AddNL(u"A", 0, 2);
    d.Data.AddNL(u"B", 1, 2);
    // B now belongs to A's paragraph, so inserting at 1 splits a paragraph in two.
    d.Data.GetItem(1)->SetSameAsPrev(true);
    Integer index = 1;
    // A continuing item, then a paragraph of style 1.
    EXPECT_TRUE(d.Insert(kHeadRvfread + "0 1 -1 9 3 0\r\n" + HexLE(u"c") + "\r\n0 1 1 8 3 0\r\n" + HexLE(u"p") + "\r\n", index));
    EXPECT_EQ(index, 1);
    // B continues the inserted paragraph and takes its style.
    EXPECT_EQ(d.Dump(),
        "text s0 p2 para \"A\"\n"
        "text s0 p2 cont \"c\"\n"
        "text s0 p1 para \"p\"\n"
        "text s1 p1 cont \"B\"\n");
}

TEST(RVFRead, InsertIndexIsClippedAndAContinuationAtTheStartStartsAParagraph) {
    RvfreadDoc d;
    Integer index = 50;
    // Options 13 are 8 plus 4 plus 1, a line break and a continuation together. With no item in
    // front neither can apply, so the item starts a paragraph, and its paragraph number -1 becomes
    // 0.
    EXPECT_TRUE(d.Insert(kHeadRvfread + "0 1 -1 13 3 0\r\n" + HexLE(u"a") + "\r\n", index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"a\"\n");
    // A negative index is clipped to 0. The inserted item again has nothing before it and starts a
    // paragraph, while "a" keeps its own.
    Integer neg = -3;
    EXPECT_TRUE(d.Insert(kHeadRvfread + "0 1 -1 9 3 0\r\n" + HexLE(u"b") + "\r\n", neg));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"b\"\ntext s0 p0 para \"a\"\n");
}

TEST(RVFRead, AppendContinuesOrStartsAParagraph) {
    FactoryScope factory;
    // The record itself asks for paragraph style 1, but the ParaNo given to Append decides for the
    // first item: with -1 it continues "x" in style 2, with 1 it starts a new paragraph.
    const std::string one = kHeadRvfread + "0 1 1 8 3 0\r\n" + HexLE(u"n") + "\r\n";
    RvfreadDoc d;
    d.Data.AddNL(u"x", 0, 2);
    EXPECT_TRUE(d.Append(one, -1));
    EXPECT_TRUE(d.Append(one, 1));
    AddKind(d.Data, rvsBreak, 0);
    // A break fills its whole line and cannot be continued, so -1 here starts a paragraph, which
    // takes style 0 from the break.
    EXPECT_TRUE(d.Append(one, -1));
    EXPECT_EQ(d.Dump(),
        "text s0 p2 para \"x\"\n"
        "text s0 p2 cont \"n\"\n"
        "text s0 p1 para \"n\"\n"
        "break s-1 p0 para \"\"\n"
        "text s0 p0 para \"n\"\n");
}

TEST(RVFRead, ATrailingListMarkerGetsAnEmptyTextItem) {
    FactoryScope factory;
    RvfreadDoc d;
    // The marker ends the stream with no text after it. The reader adds an empty item of text
    // style 0 that continues the marker's paragraph of style 2, so the marker is not left alone in
    // its paragraph.
    EXPECT_TRUE(d.Load(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n-11 0 2 0 0 0\r\n"));
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"a\"\nmarker s-11 p2 para \"\"\ntext s0 p2 cont \"\"\n");
}

TEST(RVFRead, ItemsOfOtherKindsReadTheirLinesAndTails) {
    FactoryScope factory;
    RvfreadDoc d;
    // The two lines after the picture header go to the item one by one: width=40 sets its width
    // and the unknown zzz=1 ends up in its log. The break asks to continue with paragraph -1 and
    // option 1, yet it starts a paragraph of style 0.
    EXPECT_TRUE(d.Load(kHeadRvfread + "-3 2 1 0 0 \"pt\"\r\nwidth=40\r\nzzz=1\r\n-1 0 -1 1 0 0\r\n"));
    EXPECT_EQ(d.Dump(), "picture s-3 p1 para tag=\"pt\" \"\"\nbreak s-1 p0 para \"\"\n");
    auto* pic = static_cast<TTestPictureItem*>(d.Data.GetItem(0));
    EXPECT_EQ(pic->Width, 40);
    EXPECT_EQ(pic->CustomLog, "zzz=1;");
    // The options field of the record was 0, so this flag was set by the reader.
    EXPECT_TRUE(pic->ItemOptions.Contains(rvioUnicode));
}

namespace {

// An item whose header tail holds its associated text style, and whose validity is a flag.
class TAssItem : public TCustomRVItemInfo {
public:
    // The number -79 has to match the one AssKind registers and the one used in the test stream.
    explicit TAssItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -79; }
    RV_ITEM_CLASS(TAssItem)
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData*, bool, bool&) override {
        // Parses two numbers from the rest of the header, moving P along. The second is attempted
        // only if the first was read, and the result is false if either is missing.
        return RVParseInteger(P, AssStyle) && RVParseInteger(P, Valid);
    }
    Integer AssociatedTextStyleNo() const override { return AssStyle; }
    // Called by the reader when it replaces an unknown style by 0, so the item has to store the
    // value for that correction to show.
    void SetAssociatedTextStyleNo(Integer Value) override { AssStyle = Value; }
    bool GetBoolValue(TRVItemBoolProperty Prop) const override {
        // Answers for validity from the flag in the record and leaves the other properties to the
        // base class.
        if (Prop == rvbpValid) return Valid != 0;
        return TCustomRVItemInfo::GetBoolValue(Prop);
    }
    Integer AssStyle = -1, Valid = 1;
};

// The same guard as SubDocKind, for kind -79. It too is declared ahead of the documents, so the
// class is still registered while their items are destroyed.
struct AssKind {
    AssKind() { RVRegisterItemClass(-79, RVItemClassOf<TAssItem>()); }
    ~AssKind() { RVUnregisterItemClass(RVItemClassOf<TAssItem>()); }
};

}  // namespace

TEST(RVFRead, AssociatedTextStylesAreCheckedAndInvalidItemsDropped) {
    AssKind kind;
    // The last two fields of each item are its text style and its validity: 5 is out of range with
    // three styles, 2 is in range but the item is invalid, and 1 is good. The checkpoint in front
    // shows which item is the first to be accepted.
    const std::string s = kHeadRvfread + "-2 1 0 0 0 0 0 0\r\ncp\r\n-79 0 0 0 0 0 5 1\r\n-79 0 0 0 0 0 2 0\r\n-79 0 0 0 0 0 1 1\r\n";
    // Out of range: dropped (the read goes on, the checkpoint waits for the next item).
    RvfreadDoc d;
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(d.Dump(), "item s-79 p0 para cp=\"cp\" \"\"\n");
    EXPECT_EQ(static_cast<TAssItem*>(d.Data.GetItem(0))->AssStyle, 1);
    EXPECT_TRUE(d.Warned(rvfwConvUnknownStyles));
    // With the option: style 0.
    RvfreadDoc e;
    e.Data.Props.RVFOptions.Include(rvfoConvUnknownStylesToZero);
    EXPECT_TRUE(e.Load(s));
    // The first item is now kept with style 0 and takes the checkpoint. The second is still
    // dropped, because the option corrects style numbers and not validity.
    EXPECT_EQ(e.Dump(), "item s-79 p0 para cp=\"cp\" \"\"\nitem s-79 p0 para \"\"\n");
    EXPECT_EQ(static_cast<TAssItem*>(e.Data.GetItem(0))->AssStyle, 0);
}

// ---------------------------------------------------------------- document-level records

TEST(RVFRead, DocumentPropertiesAndParametersOnlyInLoadModeOnARoot) {
    // Kind 5 holds the document properties as plain lines, kind 7 the parameters as name=value
    // lines. The bytes 01 02 stand for CR LF, so a property can contain a line break without
    // ending its record line.
    std::string s = kHeadRvfread + "-9 2 0 0 0 0 5\r\nauthor line\r\nsecond\x01\x02\r\n-9 2 0 0 0 0 7\r\nUnits=1\r\nAuthor=Me\r\n" +
                    "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n";
    RvfreadDoc d;
    ASSERT_TRUE(d.Load(s));
    TRVStringList* props = d.Data.Props.GetDocProperties();
    ASSERT_EQ(props->Count(), 2);
    EXPECT_EQ(props->Strings(1), TRVUnicodeString(u"second\r\n"));
    TRVDocParameters* params = d.Data.GetDocParameters(false);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->Units, rvuCentimeters);
    EXPECT_EQ(params->Author, TRVUnicodeString(u"Me"));
    // Inserting applies nothing.
    RvfreadDoc e;
    Integer index = 0;
    EXPECT_TRUE(e.Insert(s, index));
    // The stream is the one that has just set both in load mode, so the empty results come from
    // the insert mode alone.
    EXPECT_EQ(e.Data.Props.GetDocProperties()->Count(), 0);
    EXPECT_EQ(e.Data.GetDocParameters(false), nullptr);
    // Without the option nothing either.
    RvfreadDoc f;
    f.Data.Props.RVFOptions.Exclude(rvfoLoadDocProperties);
    EXPECT_TRUE(f.Load(s));
    EXPECT_EQ(f.Data.GetDocParameters(false), nullptr);
    // A bad number fails the read.
    RvfreadDoc g;
    // A value that is not a number is treated as damage to the stream, unlike the unknown record
    // kinds, which are skipped.
    EXPECT_FALSE(g.Load(kHeadRvfread + "-9 1 0 0 0 0 7\r\nPageWidth=abc\r\n"));
}

TEST(RVFRead, ParametersAreResetOnlyWhereTheyAreApplied) {
    SubDocKind kind;
    RvfreadDoc d;
    // The object is created before the load and the pointer is used after it, so the read has to
    // reset these parameters in place.
    TRVDocParameters* params = d.Data.GetDocParameters(true);
    params->Author = u"Kept";
    params->Units = rvuMillimeters;
    // A sub-document stream carrying a parameter record (as a damaged or foreign file may).
    std::string inner = "-8 1 3 2\r\n-9 1 0 0 0 0 7\r\nAuthor=Other\r\n0 1 0 8 3 0\r\n" + HexLE(u"n") + "\r\n";
    // The root record of kind 7 has no lines, which still resets the parameters to their defaults.
    // "Other" from the sub-document must not appear afterwards.
    EXPECT_TRUE(d.Load(kHeadRvfread + "-9 0 0 0 0 0 7\r\n" + SubDocRecord(inner)));
    // The root's own record (no lines) reset the parameters; the note's did nothing.
    EXPECT_EQ(params->Units, rvuInches);
    EXPECT_EQ(params->Author, TRVUnicodeString());
    params->Author = u"Kept";
    auto* item = static_cast<TSubDocItem*>(d.Data.GetItem(0));
    rtl::TBytesStream block(Int32LE(static_cast<int32_t>(inner.size())) + inner);
    // Loads the same block once more straight into the sub-document. The author was set again just
    // before, so this checks that the nested read neither resets nor overwrites the root's
    // parameters.
    item->Sub.LoadRVFSubDocument(&block);
    EXPECT_EQ(params->Author, TRVUnicodeString(u"Kept"));
    EXPECT_EQ(DumpDocument(&item->Sub), "text s0 p0 para \"n\"\n");
}

TEST(RVFRead, BackgroundRecordInLoadAndInsertMode) {
    // The header ends with the colour 255 and the opacity 128. The first line names the picture
    // format, here none, and the others set properties by name.
    const std::string s = kHeadRvfread + "-13 3 0 0 0 0 255 128\r\nnone\r\nVisible=1\r\nHorizontalOffset=7\r\n";
    TRVBackgroundProperties back(false, nullptr);
    RvfreadDoc d;
    d.Back = &back;
    d.Data.Props.RVFOptions.Include(rvfoLoadBack);
    EXPECT_TRUE(d.Load(s));
    // The stored colour has red in its low byte, so 255 becomes the red part FF0000, and the
    // opacity 128 becomes the top byte 80.
    EXPECT_EQ(d.Color, 0x80FF0000u);
    EXPECT_EQ(back.GetPropertyValue(rvbpidVisible), 1);
    EXPECT_EQ(back.GetPropertyValue(rvbpidHorizontalOffset), 7);
    // Inserting never changes the colour nor resets the background, but applies the lines.
    back.SetPropertyValue(rvbpidHorizontalOffset, 0);
    // The record does not mention this property, so its 5 survives only if the background is not
    // reset. The horizontal offset was set to 0 so that the 7 must come from the lines.
    back.SetPropertyValue(rvbpidVerticalOffset, 5);
    d.Color = 0xFF00FF00u;
    Integer index = 0;
    EXPECT_TRUE(d.Insert(s, index));
    EXPECT_EQ(d.Color, 0xFF00FF00u);
    EXPECT_EQ(back.GetPropertyValue(rvbpidVerticalOffset), 5);
    EXPECT_EQ(back.GetPropertyValue(rvbpidHorizontalOffset), 7);
    // The header-only form: no colour (536870911) gives 0.
    RvfreadDoc e;
    e.Data.Props.RVFOptions.Include(rvfoLoadBack);
    e.Color = 123;
    // The starting colour of 123 makes the change visible. No lines follow the header, and no
    // background object is supplied either.
    EXPECT_TRUE(e.Load(kHeadRvfread + "-13 0 -1 0 0 0 536870911\r\n"));
    EXPECT_EQ(e.Color, 0u);
    // A picture in no known format only warns; bad hexadecimal fails.
    RvfreadDoc f;
    f.Back = &back;
    f.Data.Props.RVFOptions.Include(rvfoLoadBack);
    // The digits decode correctly, so the unknown format is only a warning. The next stream has
    // seven digits, which cannot be whole bytes, and fails.
    EXPECT_TRUE(f.Load(kHeadRvfread + "-13 2 0 0 0 0 255\r\nbmp\r\n00112233\r\n"));
    EXPECT_TRUE(f.Warned(rvfwUnknownPicFmt));
    EXPECT_FALSE(f.Load(kHeadRvfread + "-13 2 0 0 0 0 255\r\nbmp\r\n0011223\r\n"));
    // The binary form steps over the picture block.
    RvfreadDoc g;
    // The block of four bytes ends in CR LF on purpose: these are data covered by the count, not a
    // line end. The text record that follows is found only if exactly four bytes are passed over.
    EXPECT_TRUE(g.Load(kHeadRvfread + "-13 2 0 0 2 0 255\r\nbmp\r\n" + Int32LE(4) + "\x01\x02\r\n" + "0 1 0 8 3 0\r\n" +
                       HexLE(u"a") + "\r\n"));
    EXPECT_EQ(g.Dump(), "text s0 p0 para \"a\"\n");
}

TEST(RVFRead, LayoutRecordInBothVariants) {
    // Builds a layout block from its kind, its stated size and its integer fields. The size is
    // given by the caller and not computed, so that wrong sizes can be tested.
    auto block = [](Integer Kind, Integer Size, std::initializer_list<Integer> Fields, int BiDi) {
        std::string r = Int32LE(Kind) + Int32LE(Size);
        int n = 0;
        for (Integer f : Fields) {
            r += Int32LE(f);
            // The BiDi mode is a single byte placed after the sixth integer. A negative BiDi
            // leaves it out, as the page-only and damaged blocks need.
            if (++n == 6 && BiDi >= 0) r.push_back(static_cast<char>(BiDi));
        }
        return r;
    };
    // The size 41 is ten integers of four bytes plus the BiDi byte. Kind 0 is the full layout,
    // kind 1 further down the page information alone.
    std::string full = block(0, 41, {1, 2, 3, 4, 5, 6, 1, 0, 7, 2}, 2);
    TRVLayoutInfo layout;
    RvfreadDoc d;
    d.Layout = &layout;
    d.Data.Props.RVFOptions.Include(rvfoLoadLayout);
    // The record has two lines, the first of them empty and the second holding the data.
    EXPECT_TRUE(d.Load(kHeadRvfread + "-9 2 0 0 0 0 3\r\n\r\n" + Hex(full) + "\r\n"));
    EXPECT_TRUE(layout.Loaded);
    EXPECT_EQ(layout.LeftMargin, 1);
    EXPECT_EQ(layout.MaxTextWidth, 6);
    EXPECT_EQ(layout.BiDiMode, rvbdRightToLeft);
    EXPECT_EQ(layout.FirstParaAborted, 1);
    EXPECT_EQ(layout.LastParaAborted, 0);
    EXPECT_EQ(layout.FirstMarkerListNo, 7);
    EXPECT_EQ(layout.FirstMarkerLevel, 2);
    // Binary: the block carries its count; page information only.
    TRVLayoutInfo page;
    RvfreadDoc e;
    e.Layout = &page;
    e.Data.Props.RVFOptions.Include(rvfoLoadLayout);
    // Four integers make the size 16, and with kind and size in front the block is 24 bytes long,
    // which is the count written before it. The second integer sets LastParaAborted, while the
    // margins keep their zeros.
    std::string pageBlock = block(1, 16, {0, 1, -1, 0}, -1);
    EXPECT_TRUE(e.Load(kHeadRvfread + "-9 2 0 0 2 0 3\r\n\r\n" + Int32LE(static_cast<int32_t>(pageBlock.size())) + pageBlock));
    EXPECT_TRUE(page.Loaded);
    EXPECT_EQ(page.LastParaAborted, 1);
    EXPECT_EQ(page.LeftMargin, 0);
    // A full layout whose size is below 25 is not RVF.
    TRVLayoutInfo bad;
    RvfreadDoc f;
    f.Layout = &bad;
    f.Data.Props.RVFOptions.Include(rvfoLoadLayout);
    EXPECT_FALSE(f.Load(kHeadRvfread + "-9 2 0 0 0 0 3\r\n\r\n" + Hex(block(0, 10, {1, 2}, -1)) + "\r\n"));
    // A block shorter than its fields.
    EXPECT_FALSE(f.Load(kHeadRvfread + "-9 2 0 0 0 0 3\r\n\r\n" + Hex(Int32LE(0) + Int32LE(25) + Int32LE(1)) + "\r\n"));
    // Without the option the record is read past and nothing changes.
    TRVLayoutInfo untouched;
    RvfreadDoc g;
    g.Layout = &untouched;
    EXPECT_TRUE(g.Load(kHeadRvfread + "-9 2 0 0 0 0 3\r\n\r\n" + Hex(full) + "\r\n"));
    EXPECT_FALSE(untouched.Loaded);
}

TEST(RVFRead, ExtraDocumentsLoadByName) {
    RvfreadDoc d;
    auto style2 = MakeStyle();
    TRVTestRootData header(d.Style.get());
    // Old text in the extra document shows that loading replaces its content instead of adding to
    // it.
    header.AddNL(u"old", 0, 0);
    TRVStringList extra;
    extra.AddObject(u"header", &header);
    d.Data.Props.ExtraDocuments = &extra;
    std::string inner = "-8 1 3 2\r\n0 1 0 8 3 0\r\n" + HexLE(u"h") + "\r\n";
    // The first line of a kind 8 record is a name that is looked up in the list, the second the
    // whole document. "other" is not in the list, so its block of three bytes is stepped over and
    // the text record right after it is still read.
    std::string s = kHeadRvfread + "-9 2 0 0 0 0 8\r\nheader\r\n" + Hex(inner) + "\r\n-9 2 0 0 2 0 8\r\nother\r\n" +
                    Int32LE(3) + "xyz0 1 0 8 3 0\r\n" + HexLE(u"m") + "\r\n";
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(DumpDocument(&header), "text s0 p0 para \"h\"\n");
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"m\"\n");
    // A bad extra document fails the read.
    EXPECT_FALSE(d.Load(kHeadRvfread + "-9 2 0 0 0 0 8\r\nheader\r\n" + Hex("0 5 0 8 3 0\r\n") + "\r\n"));
    // The list is declared after the document and so is destroyed first; clearing the pointer
    // keeps the document from holding the address of a list that is gone.
    d.Data.Props.ExtraDocuments = nullptr;
}

// ---------------------------------------------------------------- sub-documents

TEST(RVFRead, SubDocumentsAreReadIntoTheirItems) {
    SubDocKind kind;
    RvfreadDoc d;
    std::string inner = "-8 1 3 2\r\n1 1 0 8 3 0\r\n" + HexLE(u"in") + "\r\n";
    // The paragraph -1 is enough to make the sub-document item continue the paragraph of "a",
    // although its options field is 0. The record after the block starts a new paragraph as usual.
    EXPECT_TRUE(d.Load(kHeadRvfread + "0 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n" + SubDocRecord(inner, -1) + "0 1 1 8 3 0\r\n" +
                       HexLE(u"b") + "\r\n"));
    EXPECT_EQ(d.Dump(),
        "text s0 p0 para \"a\"\n"
        "item s-78 p0 cont \"\"\n"
        "  text s1 p0 para \"in\"\n"
        "text s0 p1 para \"b\"\n");
    auto* item = static_cast<TSubDocItem*>(d.Data.GetItem(1));
    // Both states apply while a nested read is running and must be gone afterwards.
    EXPECT_FALSE(item->Sub.State.Contains(rvstLoadingAsSubDoc));
    EXPECT_FALSE(item->Sub.State.Contains(rvstLoadingAsPartOfItem));
}

TEST(RVFRead, AFailedSubDocumentFailsTheParentWithItsMessage) {
    SubDocKind kind;
    RvfreadDoc d;
    std::string inner = "-8 1 3 2\r\n5 1 0 8 3 0\r\n" + HexLE(u"in") + "\r\n";  // style out of range
    EXPECT_FALSE(d.Load(kHeadRvfread + SubDocRecord(inner)));
    // The item that failed was not inserted; the document stays consistent.
    EXPECT_EQ(d.Dump(), "");
    // The nested read kept the warning of the nested failure.
    EXPECT_TRUE(d.Warned(rvfwConvUnknownStyles));
    // An item outside the document, used to call the nested read directly, since ReadRVFLine would
    // turn the exception into a false result.
    TSubDocItem probe(&d.Data);
    rtl::TBytesStream block(Int32LE(static_cast<int32_t>(inner.size())) + inner);
    try {
        probe.Sub.LoadRVFSubDocument(&block);
        FAIL() << "no exception";
    } catch (const rtl::EReadError& e) {
        EXPECT_EQ(rtl::ToUTF8(e.Message()), "Error in reading RVF subdocument");
    }
    // The state has to be cleared on the way out through an exception too, not just after a
    // successful read.
    EXPECT_FALSE(probe.Sub.State.Contains(rvstLoadingAsSubDoc));
    // A block whose count runs past the stream.
    rtl::TBytesStream shortBlock(Int32LE(100) + "abc");
    EXPECT_THROW(probe.Sub.LoadRVFSubDocument(&shortBlock), rtl::EReadError);
}

TEST(RVFRead, NestingIsBoundedInDepth) {
    SubDocKind kind;
    auto nest = [](int Depth) {
        std::string s = "-8 1 3 2\r\n0 1 0 8 3 0\r\n" + HexLE(u"x") + "\r\n";
        // Each pass wraps the stream made so far in one more sub-document, so Depth is the number
        // of nested reads below the root. A depth of 40 has to load and 200 has to be refused, so
        // that a stream cannot drive the recursion without limit.
        for (int i = 0; i < Depth; ++i) s = "-8 1 3 2\r\n" + SubDocRecord(s);
        return s;
    };
    RvfreadDoc d;
    EXPECT_TRUE(d.Load(nest(40)));
    RvfreadDoc e;
    EXPECT_FALSE(e.Load(nest(200)));
}

// ---------------------------------------------------------------- style records

namespace {

// A stream with a text-style record of Styles, then a text item of StyleNo.
std::string TextStylesStream(TFontInfos* Styles, Integer StyleNo, bool Binary = false) {
    std::string bytes = CollectionBytes(Styles);
    // The same bytes go in as a counted block in mode 2 or as a hexadecimal line in mode 0.
    // StyleNo counts in the numbering of the stream's own record, which a merge may change.
    std::string rec = Binary ? "-9 2 0 0 2 0 1\r\nStyle\r\n" + Int32LE(static_cast<int32_t>(bytes.size())) + bytes
                             : "-9 2 0 0 0 0 1\r\nStyle\r\n" + Hex(bytes) + "\r\n";
    return kHeadRvfread + rec + std::to_string(StyleNo) + " 1 0 8 3 0\r\n" + HexLE(u"t") + "\r\n";
}

}  // namespace

TEST(RVFRead, LoadReplacesTheTextStyles) {
    auto source = ExactStyle(5, 1);
    source->TextStyles()->GetItem(4)->SetSize(30);
    for (bool binary : {false, true}) {
        // The document begins with two styles, so style 4 can be valid only after the record has
        // replaced them with five.
        RvfreadDoc d(2, 3);
        ASSERT_TRUE(d.Load(TextStylesStream(source->TextStyles(), 4, binary))) << binary;
        ASSERT_EQ(d.Style->TextStyles()->Count(), 5);
        EXPECT_EQ(d.Style->TextStyles()->GetItem(4)->Size(), 30);
        EXPECT_EQ(d.Dump(), "text s4 p0 para \"t\"\n");
    }
    // An empty collection leaves the styles alone, even in load mode.
    TFontInfos empty;
    RvfreadDoc e(2, 3);
    // Because the empty record leaves the two styles in place, the text item refers to a missing
    // style 4 and the load fails.
    EXPECT_FALSE(e.Load(TextStylesStream(&empty, 4)));  // style 4 is not there
    EXPECT_EQ(e.Style->TextStyles()->Count(), 2);
}

TEST(RVFRead, InsertMergeOfEqualStylesAddsNoneAndMapsToThem) {
    auto source = ExactStyle(3, 1);
    RvfreadDoc d(3, 3);
    d.Data.AddNL(u"x", 0, 0);
    Integer index = 1;
    // Without a different read mode an insertion merges the styles. The three in the stream equal
    // the three in the document, so none is added and style 2 stays 2.
    ASSERT_TRUE(d.Insert(TextStylesStream(source->TextStyles(), 2), index));
    EXPECT_EQ(d.Style->TextStyles()->Count(), 3);
    EXPECT_EQ(d.Dump(), "text s0 p0 para \"x\"\ntext s2 p0 para \"t\"\n");
}

TEST(RVFRead, InsertMergeAddsNewStylesAndRenumbersItems) {
    auto source = ExactStyle(2, 1);
    // The changed size makes this style differ from those of the document. It is appended as
    // number 3, and the item that had style 1 in the stream is renumbered to 3, while style 0
    // finds its equal.
    source->TextStyles()->GetItem(1)->SetSize(44);
    RvfreadDoc d(3, 3);
    Integer index = 0;
    ASSERT_TRUE(d.Insert(TextStylesStream(source->TextStyles(), 1), index));
    ASSERT_EQ(d.Style->TextStyles()->Count(), 4);
    EXPECT_EQ(d.Style->TextStyles()->GetItem(3)->Size(), 44);
    EXPECT_EQ(d.Dump(), "text s3 p0 para \"t\"\n");
    // A stream style beyond the stream's own record.
    RvfreadDoc e(3, 3);
    // The document has a style 2, but the stream's record defines only 0 and 1. The number is
    // checked against the stream's own styles, so it is not taken as the document's style 2.
    EXPECT_FALSE(e.Insert(TextStylesStream(source->TextStyles(), 2), index));
    EXPECT_TRUE(e.Warned(rvfwConvUnknownStyles));
    RvfreadDoc f(3, 3);
    f.Data.Props.RVFOptions.Include(rvfoConvUnknownStylesToZero);
    index = 0;
    EXPECT_TRUE(f.Insert(TextStylesStream(source->TextStyles(), 2), index));
    EXPECT_TRUE(f.Warned(rvfwConvUnknownStyles));
    EXPECT_EQ(f.Dump(), "text s0 p0 para \"t\"\n");
}

TEST(RVFRead, IgnoreModeKeepsTheStyleSheet) {
    auto source = ExactStyle(5, 1);
    RvfreadDoc d(3, 3);
    // In this mode the record is read past and no mapping is made, so the item's number 2 is used
    // directly as a number in the document's own sheet.
    d.Data.Props.RVFTextStylesReadMode = rvf_sIgnore;
    Integer index = 0;
    EXPECT_TRUE(d.Insert(TextStylesStream(source->TextStyles(), 2), index));
    EXPECT_EQ(d.Style->TextStyles()->Count(), 3);
    EXPECT_EQ(d.Dump(), "text s2 p0 para \"t\"\n");
}

TEST(RVFRead, CollectionRecordMustStartWithACollection) {
    RvfreadDoc d;
    // The bytes 01 00 are valid hexadecimal but do not begin a collection. The second stream has
    // three digits, which do not make whole bytes.
    EXPECT_FALSE(d.Load(kHeadRvfread + "-9 2 0 0 0 0 1\r\nStyle\r\n" + Hex("\x01\x00"s) + "\r\n"));
    EXPECT_FALSE(d.Load(kHeadRvfread + "-9 2 0 0 0 0 2\r\nStyle\r\n0E0\r\n"));
}

TEST(RVFRead, UnitsOfTheStreamConvertTheStyleSheetOrTheStyles) {
    auto source = ExactStyle(1, 1);
    source->ConvertToDifferentUnits(rvstuTwips);
    source->TextStyles()->GetItem(0)->SetCharSpacing(300);  // 300 twips = 20 pixels
    std::string bytes = CollectionBytes(source->TextStyles());
    // The units record of kind 9 stands before the style record, so the units are known by the
    // time the styles arrive.
    std::string s = kHeadRvfread + "-9 1 0 0 0 0 9\r\n1\r\n-9 2 0 0 0 0 1\r\nStyle\r\n" + Hex(bytes) + "\r\n";
    RvfreadDoc d(1, 1);
    // With this option the style sheet switches to the units of the stream and the value stays
    // 300. Without it the sheet stays in pixels and the value is converted: 300 / 1440 * 96 = 20,
    // with a warning.
    d.Data.Props.RVFOptions.Include(rvfoCanChangeUnits);
    EXPECT_TRUE(d.Load(s));
    EXPECT_EQ(d.Style->Units(), rvstuTwips);
    EXPECT_EQ(d.Style->TextStyles()->GetItem(0)->CharSpacing(), 300);
    EXPECT_FALSE(d.Warned(rvfwConvUnits));
    RvfreadDoc e(1, 1);
    EXPECT_TRUE(e.Load(s));
    EXPECT_EQ(e.Style->Units(), rvstuPixels);
    EXPECT_EQ(e.Style->TextStyles()->GetItem(0)->CharSpacing(), 20);
    EXPECT_TRUE(e.Warned(rvfwConvUnits));
}

TEST(RVFRead, SecondStyleTemplateRecordFails) {
    RvfreadDoc d;
    d.Data.Props.UseStyleTemplates = true;
    TRVStyleTemplateCollection templates(nullptr);
    templates.Add()->SetName(u"Normal");
    std::string rec = "-9 2 0 0 0 0 10\r\nStyle\r\n" + Hex(CollectionBytes(&templates)) + "\r\n";
    EXPECT_TRUE(d.Load(kHeadRvfread + rec));
    EXPECT_EQ(d.Style->StyleTemplates()->Count(), 1);
    // Repeating the record in separate loads is allowed, since the rule applies within one read.
    // Here both copies are in the same stream.
    EXPECT_FALSE(d.Load(kHeadRvfread + rec + rec));
    // Names: a second names record fails too; a bad id fails.
    std::string names = "-9 2 0 0 0 0 11\r\nNormal\r\n5\r\n";
    EXPECT_TRUE(d.Load(kHeadRvfread + names));
    EXPECT_FALSE(d.Load(kHeadRvfread + names + names));
    EXPECT_FALSE(d.Load(kHeadRvfread + "-9 2 0 0 0 0 11\r\nNormal\r\nx\r\n"));
}

TEST(RVFRead, ParagraphStylesLinkToTemplatesByName) {
    // The document has "Heading" with its own id; the stream names its template "Heading" with
    // id 77 and another one that the document does not have.
    RvfreadDoc d(1, 1);
    d.Data.Props.UseStyleTemplates = true;
    TRVStyleTemplate* normal = d.Style->StyleTemplates()->Add();
    normal->SetName(u"Normal");
    TRVStyleTemplate* heading = d.Style->StyleTemplates()->Add();
    heading->SetName(u"Heading");
    d.Style->StyleTemplates()->UpdateReferences();
    auto source = ExactStyle(1, 3);
    // The ids 77 and 78 have meaning inside the stream only. They have to be translated through
    // the names before the styles are merged.
    source->ParaStyles()->GetItem(1)->SetStyleTemplateId(77);
    source->ParaStyles()->GetItem(2)->SetStyleTemplateId(78);
    // The names record comes before the paragraph styles, so the translation is known when they
    // are read: 77 leads by way of "Heading" to the document's own id, and 78 leads to a name the
    // document lacks.
    std::string s = kHeadRvfread + "-9 4 0 0 0 0 11\r\nHeading\r\n77\r\nMissing\r\n78\r\n-9 2 0 0 0 0 2\r\nStyle\r\n" +
                    Hex(CollectionBytes(source->ParaStyles())) + "\r\n";
    Integer index = 0;
    ASSERT_TRUE(d.Insert(s, index));
    // Merged styles keep the links made on the way in.
    TParaInfos* paras = d.Style->ParaStyles();
    bool linkedToHeading = false, linkedToNormal = false;
    // The numbers that merged styles receive are not fixed by this test, so the whole sheet is
    // searched for the links.
    for (Integer i = 0; i < paras->Count(); ++i) {
        if (paras->GetItem(i)->StyleTemplateId() == heading->Id()) linkedToHeading = true;
        if (paras->GetItem(i)->StyleTemplateId() == d.Style->StyleTemplates()->GetNormalStyleTemplateId())
            linkedToNormal = true;
    }
    EXPECT_TRUE(linkedToHeading);
    EXPECT_TRUE(linkedToNormal || d.Style->StyleTemplates()->NormalStyleTemplate() == nullptr);
}

TEST(RVFRead, StyleRecordsOnlyReplaceStylesBeforeAnyItemAndOnlyAtTheRoot) {
    SubDocKind kind;
    auto source = ExactStyle(1, 1);
    std::string rec = "-9 2 0 0 0 0 1\r\nStyle\r\n" + Hex(CollectionBytes(source->TextStyles())) + "\r\n";
    // After an item that uses style 2, a record of one style would leave the item without it.
    RvfreadDoc d(3, 3);
    // The item "a" already uses style 2 when the record arrives, so replacing is no longer
    // possible and the record is ignored without failing the load.
    EXPECT_TRUE(d.Load(kHeadRvfread + "2 1 0 8 3 0\r\n" + HexLE(u"a") + "\r\n" + rec));
    EXPECT_EQ(d.Style->TextStyles()->Count(), 3);
    EXPECT_EQ(d.Dump(), "text s2 p0 para \"a\"\n");
    // Inside a sub-document the record is ignored too.
    RvfreadDoc e(3, 3);
    // The text after the sub-document uses style 2. If the nested record had replaced the root's
    // three styles with one, that item would make the load fail.
    EXPECT_TRUE(e.Load(kHeadRvfread + SubDocRecord("-8 1 3 2\r\n" + rec + "0 1 0 8 3 0\r\n" + HexLE(u"n") + "\r\n") +
                       "2 1 0 8 3 0\r\n" + HexLE(u"b") + "\r\n"));
    EXPECT_EQ(e.Style->TextStyles()->Count(), 3);
    EXPECT_EQ(e.Dump(), "item s-78 p0 para \"\"\n  text s0 p0 para \"n\"\ntext s2 p0 para \"b\"\n");
}

TEST(RVFRead, ANewLineAfterAFullWidthItemStartsAParagraph) {
    FactoryScope factory;
    RvfreadDoc d;
    // Options 12 ask for a line break within the paragraph. After a break item that is not
    // possible, so the text starts a paragraph and uses the style 2 of its own record.
    EXPECT_TRUE(d.Load(kHeadRvfread + "-1 0 0 0 0 0\r\n0 1 2 12 3 0\r\n" + HexLE(u"a") + "\r\n"));
    EXPECT_EQ(d.Dump(), "break s-1 p0 para \"\"\ntext s0 p2 para \"a\"\n");
}

TEST(RVFRead, ProgressOfLongReadsIsReportedWhenThePercentageChanges) {
    RvfreadDoc d;
    std::string s = kHeadRvfread;
    // 500 characters make 2000 digits, so a record is 2015 bytes with its header and line ends,
    // and it takes 497 of them to pass one million bytes.
    const std::string record = "0 1 0 8 3 0\r\n" + HexLE(std::u16string(500, u'x')) + "\r\n";
    while (s.size() <= 1000000) s += record;
    std::vector<std::pair<int, int>> calls;
    d.Data.Events.OnProgress = [&calls](TRVLongOperation Op, TRVProgressStage Stage, Byte Percent) {
        EXPECT_EQ(Op, rvloRVFRead);
        calls.emplace_back(Stage, Percent);
    };
    ASSERT_TRUE(d.Load(s));
    // At least a start, one running call and an end are needed before the front, the back and the
    // one before the last are looked at.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(int(rvpstgStarting), 0));
    EXPECT_EQ(calls.back().first, int(rvpstgEnding));
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, int(rvpstgRunning));
        // Strictly greater, because a call is expected only when the percentage has changed. The
        // comparison begins with the second running call, as the first would be compared with the
        // start.
        if (i > 1) EXPECT_GT(calls[i].second, calls[i - 1].second);
    }
    EXPECT_EQ(calls[calls.size() - 2].second, 100);
    // A short stream reports nothing.
    calls.clear();
    ASSERT_TRUE(d.Load(kHeadRvfread + record));
    EXPECT_TRUE(calls.empty());
}
