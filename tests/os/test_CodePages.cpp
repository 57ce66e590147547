/*
 * Checks conversions between byte strings and UTF-16 by code page number against fixed expected
 * values, then lead bytes, the code page of a locale, and Unicode categories and case mappings.
 * The conversion tests go through two helpers that report a failed call and hand back its output
 * for comparison. Page 0 and locale 0x0400 resolve through one system ANSI setting that outlives a
 * single test, so a test that changes it holds a guard. The tests cover text that converts cleanly
 * as well as undefined bytes, unmappable characters, truncated input and output beyond one buffer.
 */
#include <gtest/gtest.h>

#include "os/CodePages.h"
#include "rtl/Character.h"

namespace {

// Restores the system ANSI code page a test changes.
class AnsiCodePageGuard {
public:
    // The value is read here, so the guard must be declared before the test calls
    // SetSystemAnsiCodePage. The destructor then also runs when an ASSERT leaves the test early.
    AnsiCodePageGuard() : saved_(os::GetSystemAnsiCodePage()) {}
    ~AnsiCodePageGuard() { os::SetSystemAnsiCodePage(saved_); }

private:
    Cardinal saved_;
};

String decodeCodePages(Cardinal cp, std::string_view bytes) {
    String out;
    EXPECT_TRUE(os::MultiByteToWide(cp, bytes, out)) << "code page " << cp;
    return out;
}

// The flag pointer is passed on as it is, so a call without it also exercises the conversion with
// a null usedDefault.
std::string encodeCodePages(Cardinal cp, const String& text, bool* usedDefault = nullptr) {
    std::string out;
    EXPECT_TRUE(os::WideToMultiByte(cp, text, out, usedDefault)) << "code page " << cp;
    return out;
}

}  // namespace

TEST(CodePages, DecodesEveryKnownPage) {
    struct Case {
        Cardinal cp;
        // The 1200 and 1201 rows give a length because their bytes contain a zero, at which a
        // plain literal would end.
        std::string bytes;
        String text;
    } cases[] = {
        {1250, "\x8A", u"\u0160"},           {1251, "\xC0", u"\u0410"},
        {1252, "\x80\xE9", u"\u20AC\u00E9"}, {1253, "\xC1", u"\u0391"},
        {1254, "\xD0", u"\u011E"},           {1255, "\xE0", u"\u05D0"},
        {1256, "\xC7", u"\u0627"},           {1257, "\xC0", u"\u0104"},
        {1258, "\xC3", u"\u0102"},           {874, "\xA1", u"\u0E01"},
        {932, "\x82\xA0", u"\u3042"},        {936, "\xC4\xE3", u"\u4F60"},
        {949, "\xB0\xA1", u"\uAC00"},        {950, "\xA4\x40", u"\u4E00"},
        {1361, "\x88\x61", u"\uAC00"},       {65001, "\xE2\x82\xAC", u"\u20AC"},
        {1200, std::string("A\0", 2), u"A"}, {1201, std::string("\0A", 2), u"A"},
        {437, "\x82", u"\u00E9"},            {850, "\x9B", u"\u00F8"},
        {866, "\x80", u"\u0410"},            {10000, "\x8E", u"\u00E9"},
        {1, "\x82", u"\u00E9"},              {2, "\x8E", u"\u00E9"},
    };
    // Pages 1 and 2 are expected to decode like 437 and 10000: 0x82 and 0x8E both give U+00E9.
    for (const auto& c : cases) EXPECT_EQ(decodeCodePages(c.cp, c.bytes), c.text) << "code page " << c.cp;
}

TEST(CodePages, CodePageZeroFollowsTheSystemAnsiSetting) {
    AnsiCodePageGuard guard;
    // This holds only while every earlier test in the process has put the setting back to 1252.
    EXPECT_EQ(os::GetSystemAnsiCodePage(), 1252u);
    EXPECT_EQ(decodeCodePages(0, "\xC0"), u"\u00C0");
    os::SetSystemAnsiCodePage(1251);
    EXPECT_EQ(decodeCodePages(0, "\xC0"), u"\u0410");
    EXPECT_EQ(encodeCodePages(0, u"\u0416"), "\xC6");
}

TEST(CodePages, UnknownCodePageFails) {
    // Both outputs start non-empty, so the first page of the loop proves that a failed call clears
    // them.
    String w = u"x";
    std::string a = "x";
    for (Cardinal cp : {4u, 42u, 1249u, 1259u, 99999u}) {
        EXPECT_FALSE(os::IsCodePageSupported(cp)) << cp;
        EXPECT_FALSE(os::MultiByteToWide(cp, "abc", w)) << cp;
        EXPECT_TRUE(w.empty());
        EXPECT_FALSE(os::WideToMultiByte(cp, u"abc", a)) << cp;
        EXPECT_TRUE(a.empty());
    }
    AnsiCodePageGuard guard;
    // An unknown page in the setting shows up as a failure when page 0 is converted.
    os::SetSystemAnsiCodePage(12345);
    EXPECT_FALSE(os::MultiByteToWide(0, "abc", w));
}

TEST(CodePages, UnmappableCharacterBecomesQuestionMark) {
    bool usedDefault = false;
    EXPECT_EQ(encodeCodePages(1252, u"a\u0416b", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    // The flag is still true from the call before, so the conversion itself has to write false.
    encodeCodePages(1252, u"abc", &usedDefault);
    EXPECT_FALSE(usedDefault);
    // A supplementary character is one default character; lone surrogates are one each.
    EXPECT_EQ(encodeCodePages(1251, u"\U0001F600|\xD800|\xDC00|\xD800"), "?|?|?|?");
    // UTF-8 can hold U+FFFD, so its replacement is the three bytes EF BF BD and not "?".
    EXPECT_EQ(encodeCodePages(65001, u"a\xD800"), "a\xEF\xBF\xBD");
    EXPECT_EQ(encodeCodePages(65001, u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(encodeCodePages(1200, u"\u0416"), std::string("\x16\x04", 2));
    // The literal is split because "\xA0a" would be read as one hex escape. Page 932 has Cyrillic,
    // so U+0416 becomes 84 47 while the Thai letter below becomes "?".
    EXPECT_EQ(encodeCodePages(932, u"\u3042a\u0416"), "\x82\xA0" "a\x84\x47");
    EXPECT_EQ(encodeCodePages(932, u"\u0E01"), "?");
}

TEST(CodePages, UndefinedBytesDecodeAsWindowsDoes) {
    // The five holes of 1252 are the C1 controls of the same value.
    EXPECT_EQ(decodeCodePages(1252, "\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
    // 0xAA lies above the C1 range 0x80..0x9F, so this hole gives U+FFFD instead of a control of
    // the same value.
    EXPECT_EQ(decodeCodePages(1253, "a\xAA" "b"), u"a\uFFFD" "b");
    // ... and go back to the same bytes; a C1 control whose byte is a character stays "?".
    EXPECT_EQ(encodeCodePages(1252, u"\u0081\u008D\u009D"), "\x81\x8D\x9D");
    // Byte 0x80 is the euro sign in 1252; writing it for U+0080 would change the character on the
    // way back.
    EXPECT_EQ(encodeCodePages(1252, u"\u0080"), "?");
    EXPECT_EQ(encodeCodePages(1251, u"\u0098"), "\x98");
    EXPECT_EQ(encodeCodePages(437, u"\u0081"), "?");
    // 0xFF costs one U+FFFD and decoding goes on with "b"; the lead byte 0xC3 cut off at the end
    // costs another.
    EXPECT_EQ(decodeCodePages(65001, "a\xFF" "b\xC3"), u"a\uFFFD" "b\uFFFD");
    EXPECT_EQ(decodeCodePages(932, "\x82"), u"\uFFFD");
    EXPECT_EQ(decodeCodePages(1200, std::string("A\0B", 3)), u"A\uFFFD");
}

TEST(CodePages, VietnameseComposesBaseAndAccent) {
    // 1258 stores "e" and the grave accent apart; the result is the precomposed letter,
    // also when an undefined byte follows (it comes out after the letter, not before).
    EXPECT_EQ(decodeCodePages(1258, "e\xCC"), u"\u00E8");
    EXPECT_EQ(decodeCodePages(1258, "e\xCC\x81"), u"\u00E8\u0081");
    // Letters with no accent after them must come out unchanged, including the last one, which no
    // further byte follows.
    EXPECT_EQ(decodeCodePages(1258, "ab"), u"ab");
}

TEST(CodePages, EveryByteOfTheAnsiPagesRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // The pages whose undefined bytes all lie in 0x80..0x9F (1253, 1255 and 1257 have holes
    // above, which decode to U+FFFD).
    for (Cardinal cp : {1250u, 1251u, 1252u, 1254u, 1256u}) {
        String w = decodeCodePages(cp, all);
        // One unit per byte is the precondition for the round trip: 0x81 in 1252 becomes U+0081
        // and goes back to 0x81.
        ASSERT_EQ(w.size(), 256u) << cp;
        EXPECT_EQ(encodeCodePages(cp, w), all) << cp;
    }
}

TEST(CodePages, LongTextsRoundTrip) {
    std::string bytes;
    // The bytes cycle through 0xC0..0xFF, which 1251 fills with the 64 letters U+0410..U+044F, one
    // unit each.
    for (int i = 0; i < 20000; ++i) bytes.push_back(static_cast<char>(0xC0 + i % 64));
    String w = decodeCodePages(1251, bytes);
    ASSERT_EQ(w.size(), bytes.size());
    EXPECT_EQ(encodeCodePages(1251, w), bytes);
    String cjk(5000, u'\u3042');
    EXPECT_EQ(decodeCodePages(932, encodeCodePages(932, cjk)), cjk);
    // Output three times longer than the input: the buffer has to grow.
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "\xE3\x81\x82";
    EXPECT_EQ(encodeCodePages(65001, cjk), utf8);
    EXPECT_EQ(decodeCodePages(65001, utf8), cjk);
    // Replacement characters past the first buffer.
    String broken(9000, u'\xD800');
    // Two high surrogates in a row never pair, so each of the 9000 becomes three bytes: 27000.
    EXPECT_EQ(encodeCodePages(65001, broken).size(), 27000u);
    EXPECT_EQ(decodeCodePages(1253, std::string(9000, '\xAA')), String(9000, u'\xFFFD'));
}

TEST(CodePages, LeadBytes) {
    EXPECT_TRUE(os::IsDBCSLeadByte(932, 0x82));
    EXPECT_FALSE(os::IsDBCSLeadByte(932, 0xA1));  // half-width katakana: one byte
    EXPECT_TRUE(os::IsDBCSLeadByte(936, 0xC4));
    EXPECT_FALSE(os::IsDBCSLeadByte(936, 0x80));
    EXPECT_FALSE(os::IsDBCSLeadByte(1252, 0x82));
    // 0xE2 does start a three-byte UTF-8 sequence, but UTF-8 is not a double-byte page.
    EXPECT_FALSE(os::IsDBCSLeadByte(65001, 0xE2));
}

TEST(CodePages, LocaleCodePages) {
    struct Case {
        Cardinal lcid;
        // Zero is a successful answer for locales that have no ANSI page, such as 0x0439. The
        // sublanguage counts: 0x081A and 0x0C1A share a primary language but use 1250 and 1251. In
        // 0x10407 the bits above the low 16 are a sort order and must not affect the result.
        Cardinal cp;
    } cases[] = {
        {0x0409, 1252}, {0x0809, 1252}, {0x0419, 1251}, {0x0411, 932},  {0x0412, 949},
        {0x0804, 936},  {0x0404, 950},  {0x0C04, 950},  {0x0408, 1253}, {0x041F, 1254},
        {0x040D, 1255}, {0x0401, 1256}, {0x0425, 1257}, {0x042A, 1258}, {0x041E, 874},
        {0x0405, 1250}, {0x081A, 1250}, {0x0C1A, 1251}, {0x042C, 1254}, {0x082C, 1251},
        {0x0439, 0},    {0x0437, 0},    {0x10407, 1252},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a call that returns true without writing the page is caught, also
        // in the rows that expect 0.
        Cardinal cp = 99;
        EXPECT_TRUE(os::GetLocaleAnsiCodePage(c.lcid, cp)) << std::hex << c.lcid;
        EXPECT_EQ(cp, c.cp) << std::hex << c.lcid;
    }
    Cardinal cp = 0;
    EXPECT_FALSE(os::GetLocaleAnsiCodePage(0x03FF, cp));
    AnsiCodePageGuard guard;
    os::SetSystemAnsiCodePage(1250);
    // 0x0400 stands for the user's default locale, so its page follows the setting made just
    // above.
    EXPECT_TRUE(os::GetLocaleAnsiCodePage(0x0400, cp));
    EXPECT_EQ(cp, 1250u);
}

TEST(Character, Categories) {
    using namespace rtl;
    struct Case {
        char32_t cp;
        TUnicodeCategory cat;
    } cases[] = {
        {U'a', ucLowercaseLetter}, {U'A', ucUppercaseLetter}, {0x01C5, ucTitlecaseLetter},
        {0x0301, ucNonSpacingMark}, {0x0903, ucCombiningMark}, {0x20DD, ucEnclosingMark},
        {0x1D165, ucCombiningMark}, {0x101FD, ucNonSpacingMark}, {0x0007, ucControl},
        {0x200B, ucFormat},         {0x0378, ucUnassigned},     {0xE000, ucPrivateUse},
        {0xD800, ucSurrogate},      {U' ', ucSpaceSeparator},   {U'5', ucDecimalNumber},
        {0x1F600, ucOtherSymbol},   {0x110000, ucUnassigned},
    };
    // The cast is needed because C++20 deletes stream output of char32_t to a narrow stream.
    for (const auto& c : cases) EXPECT_EQ(GetUnicodeCategory(c.cp), c.cat) << std::hex << unsigned(c.cp);
}

TEST(Character, SimpleCaseMappings) {
    using namespace rtl;
    EXPECT_EQ(ToUpper(U'a'), U'A');
    EXPECT_EQ(ToUpper(U'\u00DF'), U'\u00DF');  // no one-character upper form
    EXPECT_EQ(ToLower(U'\u0416'), U'\u0436');
    EXPECT_EQ(ToUpper(0x10428), char32_t(0x10400));
    // The title form U+01C5 differs from the upper form U+01C4, so ToTitle can't simply reuse
    // ToUpper.
    EXPECT_EQ(ToTitle(0x01C6), char32_t(0x01C5));
    // A value past the last code point, U+10FFFF, comes back unchanged.
    EXPECT_EQ(ToUpper(0x110000), char32_t(0x110000));
    // One-character mappings of letters whose full mapping is longer.
    EXPECT_EQ(ToLower(0x0130), char32_t(0x0069));
    // The full upper form of U+1F80 is two letters, U+1F08 U+0399; the one-character mapping gives
    // U+1F88, which maps back below.
    EXPECT_EQ(ToUpper(0x1F80), char32_t(0x1F88));
    EXPECT_EQ(ToUpper(0x1FA7), char32_t(0x1FAF));
    EXPECT_EQ(ToUpper(0x1FB3), char32_t(0x1FBC));
    EXPECT_EQ(ToUpper(0x1FF3), char32_t(0x1FFC));
    EXPECT_EQ(ToLower(0x1F88), char32_t(0x1F80));
    EXPECT_EQ(ToUpper(0x00DF), char32_t(0x00DF));
}
