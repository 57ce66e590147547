// RVF field codecs and stream helpers.
#include "DocTestUtil.h"

#include "foundation/fmxRVGrHandler.h"

using namespace doctest;

TEST(Codecs, HexOfBytesAndUnicode) {
    EXPECT_EQ(RVEncodeBytesToHex("abc"), "616263");
    // The length is passed explicitly because the first byte is zero; built from the bare literal,
    // the string would be empty. The digits A to F come out in upper case.
    EXPECT_EQ(RVEncodeBytesToHex(std::string("\x00\xff\x10", 3)), "00FF10");
    // UTF-16LE bytes of "abc" (low byte first) versus the code units high digits first.
    EXPECT_EQ(RVEncodeBytesToHex(std::string("a\0b\0c\0", 6)), "610062006300");
    TRVRawByteString hex;
    // The Unicode encoder writes each 16-bit unit as four digits, high byte first, so "a" gives
    // 0061 here, while its raw UTF-16LE bytes give 6100 above.
    RVEncodeUnicodeToHex(u"abc", hex);
    EXPECT_EQ(hex, "006100620063");
    TRVUnicodeString hexW;
    RVEncodeUnicodeToHexW(u"\u05D0z", hexW);
    EXPECT_EQ(hexW, u"05D0007A");
    TRVUnicodeString back;
    // The decoder takes digits of either case, so "05d0" and "05D0" mean the same unit.
    EXPECT_TRUE(RVDecodeHexToUnicode("05d0007A", back));
    EXPECT_EQ(back, u"\u05D0z");
}

TEST(Codecs, HexDecodingRejectsBadInput) {
    // Two digits make one byte, so an odd count such as "616" fails, as does a character that is
    // not a hexadecimal digit, a space included. Empty input is valid and gives empty output. For
    // failing rows the bytes column is not compared.
    struct Case { const char* hex; bool ok; const char* bytes; } cases[] = {
        {"616263", true, "abc"}, {"6a6B", true, "jk"}, {"", true, ""},
        {"616", false, ""}, {"61G2", false, ""}, {"6 ", false, ""},
    };
    for (const auto& c : cases) {
        // Starting from "junk" shows that success replaces the old content; the row with empty
        // input would pass unnoticed if the string began empty.
        TRVRawByteString out = "junk";
        EXPECT_EQ(RVDecodeHexToString(c.hex, out), c.ok) << c.hex;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.hex;
        }
        TRVMemoryStream s;
        EXPECT_EQ(RVDecodeHexToStream(c.hex, &s), c.ok) << c.hex;
    }
    // A failed decode must add nothing to a stream that already holds data: three digits are
    // rejected and the size stays 2.
    TRVMemoryStream untouched;
    untouched.WriteBuffer("xy", 2);
    EXPECT_FALSE(RVDecodeHexToStream("123", &untouched));
    EXPECT_EQ(untouched.Size(), 2);
    TRVUnicodeString u = u"keep";
    // A Unicode unit takes four digits. "00610" has one too many, and "006X" has the right length
    // but a wrong digit.
    EXPECT_FALSE(RVDecodeHexToUnicode("00610", u));
    EXPECT_FALSE(RVDecodeHexToUnicode("006X", u));
}

TEST(Codecs, StreamToHexAndBack) {
    TRVMemoryStream s;
    s.WriteBuffer("\x01\xAB", 2);
    EXPECT_EQ(RVEncodeStreamToHex(&s), "01AB");
    auto m = RVBytesToMemoryStream("hello");
    // The stream comes back rewound, so a caller can read it at once without seeking.
    EXPECT_EQ(m->Position(), 0);
    EXPECT_EQ(m->Size(), 5);
}

TEST(Codecs, StringFieldsKeepLineBreaksOutOfLines) {
    // CR becomes byte 1 and LF byte 2, which keeps a field on one line. The literal is split
    // before "b" because b is a hexadecimal digit and would otherwise join the \x02 escape.
    EXPECT_EQ(RVEncodeStringField(u"a\r\nb"), "a\x01\x02" "b");
    EXPECT_EQ(RVDecodeStringField("a\x01\x02" "b", true, 0), u"a\r\nb");
    EXPECT_EQ(RVEncodeStringField(u"\u00E9"), "\xC3\xA9");
    // A zero would end the line for the reader: it is written as "?", in tags too.
    EXPECT_EQ(RVEncodeStringField(std::u16string(u"a\0b", 3)), "a?b");
    EXPECT_EQ(RVEncodeTagField(std::u16string(u"t\0", 2)), "\"t?\"");
    // Invalid UTF-8 decodes to nothing; 8-bit text goes through its code page.
    EXPECT_EQ(RVDecodeStringField("\xC3(", true, 0), u"");
    // With the Unicode flag off, the last argument is the code page: E9 in 1252 is U+00E9. The
    // UTF-8 calls pass 0 there.
    EXPECT_EQ(RVDecodeStringField("\xE9", false, 1252), u"\u00E9");
}

TEST(Codecs, TagFieldsRoundTrip) {
    // An empty tag is written as a bare 0, so a tag whose text is "0" needs its quotes to stay
    // distinct. Inner quotes are doubled, and line breaks use the same bytes 1 and 2 as string
    // fields.
    struct Case { const char16_t* tag; const char* encoded; } cases[] = {
        {u"", "0"},
        {u"0", "\"0\""},
        {u"say \"hi\"", "\"say \"\"hi\"\"\""},
        {u"two\r\nlines", "\"two\x01\x02lines\""},
        {u"http://x y", "\"http://x y\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RVEncodeTagField(c.tag), c.encoded);
        // The extra word checks where the cursor stops: after the field and its one separating
        // space, ready for the next field.
        std::string line = std::string(c.encoded) + " next";
        const char* p = line.c_str();
        TRVTag tag = u"junk";
        ASSERT_TRUE(RVParseTagField(p, true, true, 0, tag)) << c.encoded;
        EXPECT_EQ(tag, TRVTag(c.tag));
        EXPECT_STREQ(p, "next");
    }
    // Unquoted tokens are tags too; an empty token is not.
    const char* p = "abc";
    TRVTag tag;
    EXPECT_TRUE(RVParseTagField(p, true, true, 0, tag));
    EXPECT_EQ(tag, u"abc");
    p = " x";
    EXPECT_FALSE(RVParseTagField(p, true, true, 0, tag));
}

TEST(Codecs, ParseInteger) {
    const char* p = "-12 x";
    Integer v = 0;
    ASSERT_TRUE(RVParseInteger(p, v));
    EXPECT_EQ(v, -12);
    EXPECT_STREQ(p, "x");
    // A number must end at a space or at the end of the text, so "12a" fails even though it starts
    // with digits. Both ends of the 32-bit range parse, and a larger value fails instead of
    // wrapping.
    struct Case { const char* s; bool ok; Integer v; } cases[] = {
        {"7", true, 7}, {"0 ", true, 0}, {"2147483647", true, 2147483647}, {"-2147483648", true, INT_MIN},
        {"12a", false, 0}, {"x1", false, 0}, {"", false, 0}, {"-", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        const char* q = c.s;
        Integer n = 0;
        EXPECT_EQ(RVParseInteger(q, n), c.ok) << c.s;
        if (c.ok) {
            EXPECT_EQ(n, c.v) << c.s;
        } else {
            // An unmoved cursor lets the caller try to read the same field in another way.
            EXPECT_EQ(q, c.s) << "cursor moved on failure: " << c.s;
        }
    }
    const Char* w = u"42 rest";
    ASSERT_TRUE(RVParseIntegerW(w, v));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(TRVUnicodeString(w), u"rest");
}

TEST(Codecs, TokensAndStyleFields) {
    auto style = MakeStyle(3, 2);
    style->TextStyles()->GetItem(1)->SetStyleName(u"Say \"x\"");
    EXPECT_EQ(RVEncodeTextStyleField(style.get(), true, 1), "\"Say \"\"x\"\"\"");
    EXPECT_EQ(RVEncodeTextStyleField(style.get(), false, 1), "1");
    // With names requested, INT_MAX and -1 are still written as numbers, because they stand for no
    // entry in the style list.
    EXPECT_EQ(RVEncodeTextStyleField(style.get(), true, INT_MAX), "2147483647");
    EXPECT_EQ(RVEncodeParaStyleField(style.get(), true, -1), "-1");
    EXPECT_EQ(RVEncodeParaStyleField(style.get(), true, 1), "\"P1\"");

    // One cursor runs through both fields: the quoted name is looked up and gives index 1, then
    // the bare 5 is taken as a number and clears the named flag.
    const char* p = "\"Say \"\"x\"\"\" 5";
    Integer no = -1;
    bool named = false;
    ASSERT_TRUE(RVParseTextStyleField(p, style.get(), true, no, named));
    EXPECT_EQ(no, 1);
    EXPECT_TRUE(named);
    ASSERT_TRUE(RVParseTextStyleField(p, style.get(), true, no, named));
    EXPECT_EQ(no, 5);
    EXPECT_FALSE(named);
    // An unknown name is not a parse error: the index falls back to 0 and the flag still says that
    // a name was read.
    p = "\"nobody\"";
    ASSERT_TRUE(RVParseTextStyleField(p, style.get(), true, no, named));
    EXPECT_EQ(no, 0);
    EXPECT_TRUE(named);
    p = "\"P1\"";
    ASSERT_TRUE(RVParseParaStyleField(p, style.get(), true, no, named));
    EXPECT_EQ(no, 1);

    TRVRawByteString tok;
    p = "ab cd";
    ASSERT_TRUE(RVParseToken(p, tok));
    EXPECT_EQ(tok, "ab");
    ASSERT_TRUE(RVParseToken(p, tok));
    EXPECT_EQ(tok, "cd");
    // At the end of the text there is no token left, so a loop over tokens can stop on this
    // result.
    EXPECT_FALSE(RVParseToken(p, tok));
    // An unterminated quote ends at the terminating zero.
    p = "\"open";
    ASSERT_TRUE(RVParseQuotedField(p, tok));
    EXPECT_EQ(tok, "open");
    EXPECT_EQ(*p, 0);
}

TEST(Codecs, LineWriters) {
    // Zeros become "?" per character: one byte in 8-bit text, a whole unit in Unicode text, so
    // 0000 turns into 3F00 in byte order. Hexadecimal lines end with CR LF, but raw Unicode lines
    // end with the bytes 29 20, which is U+2029 low byte first.
    struct Case { std::string in; bool unicode, hex; std::string out; } cases[] = {
        {std::string("a\0b", 3), false, false, "a?b\r\n"},
        {std::string("a\0\0\0", 4), true, true, "61003F00\r\n"},
        {std::string("a\0\0\0", 4), true, false, std::string("a\0?\0\x29\x20", 6)},
        {"", false, false, "\r\n"},
    };
    for (const auto& c : cases) {
        rtl::TBytesStream s;
        RVWriteRVFTextLine(&s, c.in, c.unicode, c.hex);
        EXPECT_EQ(s.Bytes(), c.out);
    }
    rtl::TBytesStream s;
    RVWriteLine(&s, "x");
    // The string goes out as bare units, low byte first, with no length and no terminator: U+0102
    // gives 02 01.
    RVWriteUnicodeString(&s, u"\u0102");
    RVWriteAnsiString(&s, "");
    EXPECT_EQ(s.Bytes(), std::string("x\r\n\x02\x01", 5));
    TRVMemoryStream src;
    src.WriteBuffer("abc", 3);
    rtl::TBytesStream blk;
    // The block is a four-byte count, low byte first, followed by the data. The source is not
    // rewound here after being filled, yet its three bytes are copied from the start.
    RVWriteStreamBlock(&src, &blk);
    EXPECT_EQ(blk.Bytes(), std::string("\x03\0\0\0abc", 7));
}

TEST(Codecs, GraphicBlockRoundTrip) {
    std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->CreateGraphicByType(rvgtPNG);
    ASSERT_TRUE(g);
    g->SetWidth(3);
    g->SetHeight(2);
    TRVRawByteString bytes = RVGraphicToBytes(g.get());
    ASSERT_FALSE(bytes.empty());
    // Written in the middle of a stream: the block is patched and the stream left after it.
    rtl::TBytesStream s;
    s.WriteBytes("HEAD");
    RVWriteGraphicBlock(&s, g.get());
    s.WriteBytes("TAIL");
    std::string all = s.Bytes();
    ASSERT_EQ(all.size(), 4 + 4 + bytes.size() + 4);
    Integer count = 0;
    // The count covers only the picture bytes, not its own four. It is copied out with memcpy
    // because it sits inside a character buffer.
    memcpy(&count, all.data() + 4, 4);
    EXPECT_EQ(static_cast<size_t>(count), bytes.size());
    EXPECT_EQ(all.substr(all.size() - 4), "TAIL");
    // Offset 4 is just past "HEAD", where the count begins; the reader starts from the current
    // position.
    s.SetPosition(4);
    auto back = RVReadGraphicBlock(&s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), 3);
    EXPECT_EQ(back->GetHeight(), 2);
    // A null graphic gives an empty block; a block longer than the stream is an error.
    rtl::TBytesStream empty;
    RVWriteGraphicBlock(&empty, nullptr);
    EXPECT_EQ(empty.Bytes(), std::string(4, '\0'));
    // The count says 16 but only two bytes follow.
    rtl::TBytesStream bad(std::string("\x10\0\0\0ab", 6));
    EXPECT_THROW(RVReadGraphicBlock(&bad), rtl::EReadError);
    // Hexadecimal forms.
    EXPECT_EQ(RVGraphicToHex(g.get()), RVEncodeBytesToHex(bytes));
    EXPECT_TRUE(RVGraphicToHex(nullptr).empty());
    auto fromHex = RVCreateGraphicFromHex(RVGraphicToHex(g.get()));
    ASSERT_TRUE(fromHex);
    EXPECT_EQ(fromHex->GetWidth(), 3);
    // Bad input to the creating functions gives a null result and no exception, whether the digits
    // are odd in number or the bytes match no picture format.
    EXPECT_FALSE(RVCreateGraphicFromHex("6"));
    EXPECT_FALSE(RVCreateGraphicFromBytes("not a picture"));
}

TEST(Codecs, ControlsThroughComponentStreams) {
    rtl::TComponent c;
    c.SetName(u"Edit1");
    TRVRawByteString hex = RVSaveControlToHex(&c);
    rtl::TComponent target;
    // The loader takes the pointer by reference so that it can reset it. The target lives on the
    // stack, so the freeing flag must stay false here.
    rtl::TComponent* p = &target;
    EXPECT_TRUE(RVLoadControlFromHex(hex, p, String(), false, nullptr, nullptr));
    EXPECT_EQ(target.Name(), u"Edit1");
    EXPECT_FALSE(RVLoadControlFromHex("zz", p, String(), false, nullptr, nullptr));
    // Damaged bytes: the component is freed when asked.
    rtl::TComponent* owned = new rtl::TComponent();
    EXPECT_FALSE(RVLoadControlFromBytes("TPF0\x7f", owned, String(), true, nullptr, nullptr));
    EXPECT_EQ(owned, nullptr);
}
