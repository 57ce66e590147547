/*
 * Checks the text helpers with tables of inputs and exact expected results, from one-based
 * substring edits and number text to code pages, byte order marks, caret stops, display text and a
 * list of floats kept in a stream. Tests that depend on the system ANSI code page set it through a
 * guard object, which puts the former page back when its scope ends. The larger tests get one
 * result in two ways and compare them: caret walks in both directions, stream conversion against
 * string conversion, and hyphen removal against a plain model. Their random texts come from fixed
 * seeds, so a reported round can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <limits>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVTextPrefix.h"
#include "os/CodePages.h"

using rtl::S;

namespace {

// The largest count, which makes index plus count exceed the Integer range: with index 2 the
// helpers must still stop at the end of the text.
constexpr Integer MaxInt = std::numeric_limits<Integer>::max();

// Holds the system ANSI code page at a given value for one scope. The page is shared state, so
// tests that need several pages put each guard in its own block, and one page is restored before
// the next is set.
class AnsiCodePageGuard {
public:
    // The old page is read in the initialiser list, before the body sets the new one. In the other
    // order the destructor would put back the test's own page.
    explicit AnsiCodePageGuard(Cardinal cp) : saved_(os::GetSystemAnsiCodePage()) { os::SetSystemAnsiCodePage(cp); }
    ~AnsiCodePageGuard() { os::SetSystemAnsiCodePage(saved_); }

private:
    Cardinal saved_;
};

// A stream whose every read fails.
class FailingStream : public rtl::TStream {
public:
    // Throws rather than returning a short count, so the detection functions must turn the
    // exception into a result: false for the UTF-8 test, 4 for the UTF-16 test.
    Integer Read(void*, Integer) override { throw rtl::EReadError(rtl::msg::ReadError); }
    Integer Write(const void*, Integer) override { return 0; }
    Int64 Seek(Int64, rtl::TSeekOrigin) override { return 0; }
    // The size is neither zero nor odd, two cases for which the UTF-16 test has answers of its own
    // (3 and 0). A result of 4 therefore comes from the failed read.
    Int64 GetSize() override { return 10; }
};

// A file in the temporary folder, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(std::string_view bytes) {
        // The process id separates test programs running at the same time, and the object's
        // address separates two files alive in one test, such as utf8 and other below.
        path_ = std::filesystem::temp_directory_path() /
                ("rv_strfuncs_" + std::to_string(::getpid()) + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".txt");
        // Binary mode keeps line-break bytes as given. The unnamed stream is destroyed at the end
        // of this statement, which flushes and closes the file, so the test can open it at once.
        std::ofstream(path_, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::filesystem::remove(path_); }
    String Name() const { return S(path_.string()); }

private:
    std::filesystem::path path_;
};

// Runs f and returns the text of the library exception it raises, so that tests can compare the
// exact wording. Other exception types pass through to the test framework. The fixed text at the
// end makes a missing exception show up as a failed comparison.
template <class F>
std::string messageOf(F f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

}  // namespace

// ---------------------------------------------------------------- wrappers

TEST(StrFuncsWrappers, DeleteCopyInsertKeepPascalBounds) {
    // One row gives both the text left by a delete and the text taken by a copy with the same
    // arguments. From index 1 up the two results add up to the whole text. Below 1 they differ in
    // kind: index -3 with count 2 deletes nothing, yet copies "ab" as if the index were 1.
    struct Case {
        Integer index, count;
        const char16_t* afterDelete;
        const char16_t* copy;
    } cases[] = {
        {1, 2, u"cde", u"ab"},        {4, 10, u"abc", u"de"},     {5, 1, u"abcd", u"e"},
        {6, 1, u"abcde", u""},        {0, 2, u"abcde", u"ab"},    {-3, 2, u"abcde", u"ab"},
        {2, 0, u"abcde", u""},        {2, -1, u"abcde", u""},     {2, MaxInt, u"a", u"bcde"},
    };
    for (const auto& c : cases) {
        // Deletion works in place, so each row starts from a fresh string. The letters are ASCII,
        // one byte or one unit each, and the narrow functions can share the expected texts.
        String s = u"abcde";
        RVDeleteW(s, c.index, c.count);
        EXPECT_EQ(s, c.afterDelete) << c.index << "," << c.count;
        EXPECT_EQ(RVCopyW(u"abcde", c.index, c.count), c.copy) << c.index << "," << c.count;
        std::string a = "abcde";
        RVDeleteA(a, c.index, c.count);
        EXPECT_EQ(S(a), c.afterDelete);
        EXPECT_EQ(S(RVCopyA("abcde", c.index, c.count)), c.copy);
    }
    // An insert position outside the text is moved to the nearest end: 9 appends to the three
    // letters, while 0 and -5 put the text in front.
    struct Ins {
        Integer index;
        const char16_t* result;
    } ins[] = {{1, u"XYabc"}, {2, u"aXYbc"}, {4, u"abcXY"}, {9, u"abcXY"}, {0, u"XYabc"}, {-5, u"XYabc"}};
    for (const auto& c : ins) {
        String s = u"abc";
        RVInsertW(u"XY", s, c.index);
        EXPECT_EQ(s, c.result) << c.index;
        std::string a = "abc";
        RVInsertA("XY", a, c.index);
        EXPECT_EQ(S(a), c.result) << c.index;
    }
    // Length counts storage units, not characters: U+1F600 is a surrogate pair in UTF-16, and the
    // accented letter in the next line takes two bytes in UTF-8.
    EXPECT_EQ(RVLengthW(u"\U0001F600"), 2);
    EXPECT_EQ(RVLengthA("\xC3\xA9"), 2);
}

TEST(StrFuncsWrappers, FloatTextUsesFullStopAndRunTimeExponent) {
    // The text carries at most 15 significant digits. A whole number of 15 digits is written in
    // full, while 1234567890123456 has 16 and is rounded to 1.23456789012346E15. The exponent has
    // neither a plus sign nor leading zeros.
    struct Case {
        long double v;
        const char* text;
    } cases[] = {
        {1e20L, "1E20"},  {1.5e-7L, "1.5E-7"}, {0.1L, "0.1"},  {-2.5L, "-2.5"},
        {100.0L, "100"},  {0.0001L, "0.0001"}, {1.0L / 3.0L, "0.333333333333333"},
        {123456789012345.0L, "123456789012345"}, {1234567890123456.0L, "1.23456789012346E15"},
    };
    for (const auto& c : cases) EXPECT_EQ(RVFloatToStrA(c.v), c.text);
    // Values such as 1.5, 0.25 and -2000 have exact binary forms, so comparing with == is reliable
    // here. Spaces around the number are accepted.
    EXPECT_EQ(RVStrToFloatA("1.5"), 1.5L);
    EXPECT_EQ(RVStrToFloatA(" -2E3 "), -2000.0L);
    EXPECT_EQ(RVStrToFloatW(u"0.25"), 0.25L);
    EXPECT_EQ(RVStrToFloatA(RVFloatToStrA(1e20L)), 1e20L);
    // The functions without a separator argument take only the full stop, and the error text
    // quotes the rejected input in full.
    EXPECT_EQ(messageOf([] { RVStrToFloatA("1,5"); }), "'1,5' is not a valid floating point value");
    EXPECT_THROW(RVStrToFloatA(""), rtl::EConvertError);
    EXPECT_THROW(RVStrToFloatW(u"1.5x"), rtl::EConvertError);
    // The separator is passed in, and the default is returned when the text as a whole is not a
    // number: "12pt" gives -1, not 12. Each default differs from the value a partial parse would
    // give, so the two outcomes can't be confused.
    EXPECT_EQ(RVStrToFloatDefW(u"1,5", u',', 7), 1.5L);
    EXPECT_EQ(RVStrToFloatDefW(u"1.5", u',', 7), 7.0L);
    EXPECT_EQ(RVStrToFloatDefW(u"12pt", u'.', -1), -1.0L);
    // A full settings record works like the single separator. The last check reads the global
    // settings and so needs their decimal separator to be a full stop when this test runs.
    rtl::TFormatSettings comma;
    comma.DecimalSeparator = u',';
    EXPECT_EQ(RVStrToFloatDefFmtW(u"2,5", comma, 0), 2.5L);
    EXPECT_EQ(RVStrToFloatDefFmtW(u"2.5", comma, 9), 9.0L);
    EXPECT_EQ(RVStrToFloatDefFmtW(u"2.5", rtl::FormatSettings(), 9), 2.5L);
}

TEST(StrFuncsWrappers, HexAndIntegers) {
    // The second argument is a minimum width: 255 is padded to 00FF, but 0xABC keeps its three
    // digits with width 1. Negative numbers show all their bits, 8 digits for Integer and 16 for
    // Int64.
    EXPECT_EQ(RVIntToHexW(255, 4), u"00FF");
    EXPECT_EQ(RVIntToHexA(0xABC, 1), "ABC");
    EXPECT_EQ(RVIntToHexW(-1, 2), u"FFFFFFFF");
    EXPECT_EQ(RVInt64ToHexW(-1, 1), u"FFFFFFFFFFFFFFFF");
    EXPECT_EQ(RVInt64ToHexW(0x123456789LL, 12), u"000123456789");
    EXPECT_EQ(RVIntToStrA(-42), "-42");
    EXPECT_EQ(RVIntToStrW(1234567890123LL), u"1234567890123");
    EXPECT_EQ(RVStrToIntA("-17"), -17);
    // A dollar sign introduces hexadecimal digits: $FF is 15 * 16 + 15 = 255.
    EXPECT_EQ(RVStrToIntW(u"$FF"), 255);
    EXPECT_EQ(RVStrToIntRaw("12"), 12);
    EXPECT_THROW(RVStrToIntRaw("1\xFF"), rtl::EConvertError);  // not UTF-8: empty text
    EXPECT_EQ(messageOf([] { RVStrToIntA("x1"); }), "'x1' is not a valid integer value");
    EXPECT_EQ(RVStrToIntDefA("12a", 5), 5);
    EXPECT_EQ(RVStrToIntDefW(u"", 5), 5);
    // 2147483648 is one more than the largest 32-bit Integer, so this form returns the default,
    // while the 64-bit form in the next line can hold the value.
    EXPECT_EQ(RVStrToIntDefW(u"2147483648", 5), 5);
    EXPECT_EQ(RVStrToInt64DefW(u"2147483648", 5), 2147483648LL);
}

TEST(StrFuncsWrappers, UnicodeCaseMappingKeepsTheLength) {
    // Sharp s has no one-unit upper form in the simple mapping and stays as it is; writing SS
    // would lengthen the text and shift the offsets callers hold.
    EXPECT_EQ(RVUpperCaseW(u"stra\u00DFe \u0436"), u"STRA\u00DFE \u0416");
    // U+0130 becomes a plain i. Its full lower-case form is an i followed by a combining dot,
    // which would add a unit.
    EXPECT_EQ(RVLowerCaseW(u"ABC \u0416 \u0130"), u"abc \u0436 i");
    // A supplementary letter is mapped as one code point; lone surrogates stay.
    EXPECT_EQ(RVUpperCaseW(u"\U00010428x"), u"\U00010400X");
    EXPECT_EQ(RVUpperCaseW(u"\u1F80\u1FB3"), u"\u1F88\u1FBC");  // one-character forms of the Greek letters
    // 0xD801 and 0xDC28 would form U+10428 if they were adjacent; with a letter between them they
    // must not be joined. The literal is split because a hex escape takes in all hex digits that
    // follow, and the letter a is one.
    EXPECT_EQ(RVUpperCaseW(String(u"\xD801" u"a\xDC28", 3)), String(u"\xD801" u"A\xDC28", 3));
}

TEST(StrFuncsWrappers, AnsiCaseMappingUsesTheAnsiCodePage) {
    {
        // In 1252 the bytes 0xE9 and 0xC9 are the small and capital e acute. The same bytes mean
        // other letters in other pages, so the expected values hold only while this guard lives.
        AnsiCodePageGuard g(1252);
        EXPECT_EQ(RVUpperCaseA("abc\xE9\xFF"), "ABC\xC9\x9F");  // e acute; y diaeresis is at 0x9F
        EXPECT_EQ(RVUpperCaseA("\xB5"), "\xB5");  // micro sign: its upper form is not in 1252
        EXPECT_EQ(RVLowerCaseA("ABC\xC9"), "abc\xE9");
        EXPECT_EQ(RVLowerCaseA(""), "");
        EXPECT_EQ(RVUpperCaseA("a\x81" "b"), "A\x81" "B");  // an undefined byte does not stop it
    }
    {
        AnsiCodePageGuard g(1251);
        EXPECT_EQ(RVUpperCaseA("\xE0z"), "\xC0Z");
    }
    {
        // In 932 the trail byte 0x61 of a double-byte character is not a letter "a".
        AnsiCodePageGuard g(932);
        // The first two bytes are one character and pass through whole, while the separate "a"
        // after them is raised. Working byte by byte would turn the trail byte into 0x41 and
        // change the character.
        EXPECT_EQ(RVUpperCaseA("\x83\x61" "a"), "\x83\x61" "A");
        EXPECT_EQ(RVUpperCaseA("\x83"), "\x83");  // a broken sequence is kept as it is
    }
}

TEST(StrFuncsWrappers, FormatTrimLineBreaksCompare) {
    // The byte 0xE9 in the format comes out unchanged, so formatting does not depend on the code
    // page. In the next check a byte string is passed with one unit per byte and returns as the
    // same bytes.
    EXPECT_EQ(RVFormatA("\\fs%d\xE9", {24}), "\\fs24\xE9");
    EXPECT_EQ(RVFormatA("%s", {RVAnsiToUnicodeByBytes("\xC3\xA9\xFF")}), "\xC3\xA9\xFF");
    EXPECT_EQ(RVFormatW(u"%s=%d", {u"a", 1}), u"a=1");
    EXPECT_THROW(RVFormatA("%d", {}), rtl::EConvertError);
    // Control characters, including the zero byte, are trimmed like spaces, and the inner space
    // stays. The explicit length 9 is needed because a plain literal would end at the zero.
    EXPECT_EQ(RVTrimA(std::string("\t\x01 a b\r\n\0", 9)), "a b");
    EXPECT_EQ(RVTrimA("   "), "");
    // 0xA0, a no-break space in many ANSI pages, is not trimmed.
    EXPECT_EQ(RVTrimA("\xA0x\xA0"), "\xA0x\xA0");
    // A lone CR, a lone LF and a CR LF pair each become one CR LF. In "\n\r" the order is
    // reversed, so it counts as two breaks and gives an empty line between d and e.
    EXPECT_EQ(RVAdjustLineBreaksW(u"a\rb\nc\r\nd\n\re\r"), u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    EXPECT_EQ(RVCompareTextW(u"ABC", u"abc"), 0);
    EXPECT_LT(RVCompareTextW(u"abc", u"ABD"), 0);
    EXPECT_LT(RVCompareStrA("a", "\xE0"), 0);  // bytes compare unsigned
    EXPECT_LT(RVCompareStrA("ab", "abc"), 0);
    EXPECT_EQ(RVCompareStrA("ab", "ab"), 0);
    EXPECT_EQ(RVCopyStringW(u"x"), u"x");
    // The letter is not in page 1252, yet it comes back intact, so the text is not squeezed
    // through the page that is passed.
    EXPECT_EQ(RVUnicodeToStringCP(u"\u0416", 1252), u"\u0416");
}

TEST(StrFuncsWrappers, Utf8) {
    EXPECT_EQ(RVUTF8ToUnicode("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
    // These are an invalid byte, a cut sequence, an overlong form of a slash, an encoded surrogate
    // (0xD800) and a value above 0x10FFFF. One bad sequence empties the whole result: "a\xFF"
    // loses its valid "a" too.
    for (const char* bad : {"a\xFF", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_EQ(RVUTF8ToUnicode(bad), u"") << bad;
    EXPECT_EQ(RVUTF8ToString("x\x80"), u"");
    EXPECT_EQ(RVUnicodeToUTF8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(RVUnicodeToUTF8(u"\xFEFF"), "\xEF\xBB\xBF");  // a U+FEFF in the text is kept, none is added
    EXPECT_EQ(RVUnicodeToUTF8(u""), "");
}

// ---------------------------------------------------------------- the engine's own routines

TEST(StrFuncsOwn, PointerScans) {
    const Char* t = u"abcab";
    // Pointer results are compared with the start plus an offset. The length limits the scan: 'c'
    // stands at offset 2, so it is not found within the first 2 units.
    EXPECT_EQ(RVStrLScanW(t, u'b', 5), t + 1);
    EXPECT_EQ(RVStrLScanW(t, u'c', 2), nullptr);
    EXPECT_EQ(RVStrLScanW(nullptr, u'a', 3), nullptr);
    EXPECT_EQ(RVStrScanW(t, u'c'), t + 2);
    EXPECT_EQ(RVStrScanW(t, u'z'), nullptr);
    // The terminator counts as part of the text in this search, so looking for zero gives the end
    // of the string rather than null.
    EXPECT_EQ(RVStrScanW(t, 0), t + 5);
    EXPECT_EQ(RVStrScanW(nullptr, u'a'), nullptr);
    EXPECT_EQ(RVStrLCompW(u"abc", u"abd", 2), 0);
    // The result is the difference of the first two units that differ, here 99 - 100 = -1. With a
    // limit of 2 in the line above, that position is not reached.
    EXPECT_EQ(RVStrLCompW(u"abc", u"abd", 3), int(u'c') - int(u'd'));
    EXPECT_EQ(RVStrLCompW(u"ab", u"ab", 10), 0);  // stops at the common terminator
    // Units compare as unsigned numbers: 0xFFFF is 65535 here, where a signed 16-bit view would
    // make it -1 and put it before "a".
    EXPECT_GT(RVStrLCompW(u"\xFFFF", u"a", 1), 0);
    EXPECT_EQ(RVStrLLenA("abc", 10), 3);
    // The result is the smaller of the limit and the distance to the terminator.
    EXPECT_EQ(RVStrLLenA("abc", 2), 2);
    EXPECT_EQ(RVStrLLenA(nullptr, 2), 0);
}

TEST(StrFuncsOwn, BoundedSubstringSearch) {
    const Char* t = u"xxabab";
    // The last two arguments are the lengths of the text and of the pattern. The match at offset 2
    // needs 2 + 2 = 4 units, so a text length of 4 finds it and 3 does not. An empty text, an
    // empty pattern or a pattern longer than the text gives null.
    EXPECT_EQ(RVStrLPosW(t, u"ab", 6, 2), t + 2);
    EXPECT_EQ(RVStrLPosW(t, u"ab", 3, 2), nullptr);  // the match must lie within Len
    EXPECT_EQ(RVStrLPosW(t, u"ab", 4, 2), t + 2);
    EXPECT_EQ(RVStrLPosW(t, u"ab", 6, 0), nullptr);
    EXPECT_EQ(RVStrLPosW(t, u"ab", 0, 2), nullptr);
    EXPECT_EQ(RVStrLPosW(t, u"xxababx", 6, 7), nullptr);
    // A start on a zero unit is skipped.
    const Char z[] = {u'a', 0, u'b', 0};
    // The length of 3 covers a, zero and b, so the zero in the middle does not end the search.
    EXPECT_EQ(RVStrLPosW(z, u"b", 3, 1), z + 2);
}

TEST(StrFuncsOwn, PosAOnTheZeroTerminatedForm) {
    // Both strings are built with explicit lengths, since a conversion from a plain literal would
    // stop at the zero byte.
    const std::string zero("\0", 1), withZero("a\0b", 3);
    // Positions count from 1, and 0 means not found. The text is searched as far as its first zero
    // byte: "b" in "a\0b" is not found, while the zero itself is found at 2. In "abc" the zero is
    // not found, so the terminator of the string does not count as a match.
    struct Case {
        std::string sub, s;
        Integer pos;
    } cases[] = {
        {"b", "abcb", 2},    {"cb", "abcb", 3},  {"", "abc", 0},      {"d", "abc", 0},
        {zero, withZero, 2}, {zero, "abc", 0},   {"b", withZero, 0},  {"ab", withZero, 0},
        {"abc", "ab", 0},    {"a", "a", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(RVPosA(c.sub, c.s), c.pos) << c.sub << " in " << c.s;
    // The offset counts from 1 as well, and the result is measured from the start of the text, not
    // from the offset: starting at 3, the second b is reported at 4. Offsets below 1 give 0.
    EXPECT_EQ(RVPosExA("b", "abcb", 3), 4);
    EXPECT_EQ(RVPosExA("b", "abcb", 1), 2);
    EXPECT_EQ(RVPosExA("b", "abcb", 0), 0);
    EXPECT_EQ(RVPosExA("b", "abcb", -2), 0);
    EXPECT_EQ(RVPosExA("cb", "abcb", 4), 0);  // shorter than Length(Sub) + Offset - 1
    EXPECT_EQ(RVPosExA("b", "abcb", 5), 0);
    // Zeros stand at positions 3 and 5. Starting at 4 skips the first one, so a zero before the
    // offset does not cut the search short.
    EXPECT_EQ(RVPosExA(zero, std::string("ab\0c\0", 5), 4), 5);
}

TEST(StrFuncsOwn, PosW) {
    EXPECT_EQ(RVPosW(u"bc", u"abcbc"), 2);
    EXPECT_EQ(RVPosW(u"", u"abc"), 0);
    EXPECT_EQ(RVPosW(u"b", String(u"a\0b", 3)), 3);  // UTF-16 text is not cut at a zero unit
    // The match at 2 lies before the offset 3 and is passed over; the next one is at 4.
    EXPECT_EQ(RVPosExW(u"bc", u"abcbc", 3), 4);
    EXPECT_EQ(RVPosExW(u"bc", u"abcbc", 0), 0);
    EXPECT_EQ(RVPosExW(u"c", u"abc", 4), 0);
}

TEST(StrFuncsOwn, ReplaceAllNeverRescansInsertedText) {
    // Inserted text is not searched again; otherwise replacing a with aa would find new matches
    // without end.
    EXPECT_EQ(RVReplaceAllW(u"aaa", u"a", u"aa"), u"aaaaaa");
    EXPECT_EQ(RVReplaceAllA("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(RVReplaceAllW(u"abab", u"ab", u""), u"");
    EXPECT_EQ(RVReplaceAllW(u"aXbXc", u"X", u"--"), u"a--b--c");
    // Matches are taken from the left and do not overlap: "aaaa" holds two of them, not three.
    EXPECT_EQ(RVReplaceAllW(u"aaaa", u"aa", u"b"), u"bb");
    // An empty pattern matches nothing, and the text comes back unchanged.
    EXPECT_EQ(RVReplaceAllW(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(RVReplaceAllA("abc", "A", "x"), "abc");  // case-sensitive
    // The replacement works on the full length of the string and goes past the zero byte, unlike
    // the byte search RVPosA.
    EXPECT_EQ(RVReplaceAllA(std::string("a\0a", 3), "a", "b"), std::string("b\0b", 3));
    String s = u"a.b.c";
    RVReplaceCharW(s, u'.', u'/');
    EXPECT_EQ(s, u"a/b/c");
}

TEST(StrFuncsOwn, QuotingRoundTrip) {
    // A quote inside the text is doubled and the whole is enclosed, so it's becomes 'it''s'. The
    // extraction functions below undo this.
    EXPECT_EQ(RVQuotedStrW(u"it's", u'\''), u"'it''s'");
    EXPECT_EQ(RVQuotedStrA("say \"x\"", '"'), "\"say \"\"x\"\"\"");
    EXPECT_EQ(RVQuotedStrA("", '\''), "''");

    std::string text = RVQuotedStrA("it's", '\'') + " more";
    // The pointer is passed by reference and advanced past the closing quote, so a caller can go
    // on with the rest. It points into text, which must stay alive and unchanged meanwhile.
    const char* p = text.c_str();
    EXPECT_EQ(RVExtractQuotedStrRaw(p, '\''), "it's");
    EXPECT_STREQ(p, " more");

    // The closing quote is absent here: the content runs to the terminator, the doubled quote
    // still becomes a single one, and the pointer stops on the terminator.
    std::string open = "'abc''d";
    p = open.c_str();
    EXPECT_EQ(RVExtractQuotedStrRaw(p, '\''), "abc'd");
    EXPECT_EQ(p, open.c_str() + open.size());

    // Without an opening quote nothing is consumed. The empty result alone does not tell this from
    // an empty quoted text; the unmoved pointer does. A null pointer also gives an empty text.
    std::string plain = "abc";
    p = plain.c_str();
    EXPECT_EQ(RVExtractQuotedStrRaw(p, '\''), "");
    EXPECT_EQ(p, plain.c_str());
    const char* null = nullptr;
    EXPECT_EQ(RVExtractQuotedStrRaw(null, '\''), "");

    // Two quotes at the start are an opening and a closing one, not a doubled quote inside the
    // text. The pointer moves past both.
    std::string empty = "''x";
    p = empty.c_str();
    EXPECT_EQ(RVExtractQuotedStrRaw(p, '\''), "");
    EXPECT_STREQ(p, "x");
}

TEST(StrFuncsOwn, ExtractQuotedStrAKeepsDoubleByteCharacters) {
    // 0x95 0x5C is one character in 932 whose trail byte is a backslash.
    std::string text = "\\\x95\x5C" "a\\b";
    {
        AnsiCodePageGuard g(932);
        const char* p = text.c_str();
        // In 932 the second backslash byte belongs to a double-byte character and is copied with
        // it. The extraction ends at the backslash after "a", and "b" is left.
        EXPECT_EQ(RVExtractQuotedStrA(p, '\\'), "\x95\x5C" "a");
        EXPECT_STREQ(p, "b");
        // The lead byte must not pull in the terminator as its trail byte, or the scan would run
        // past the end of the string.
        std::string cut = "'ab\x82";  // a lead byte with no trail byte before the terminator
        p = cut.c_str();
        EXPECT_EQ(RVExtractQuotedStrA(p, '\''), "ab\x82");
        EXPECT_EQ(p, cut.c_str() + cut.size());
    }
    {
        AnsiCodePageGuard g(1252);
        const char* p = text.c_str();
        // In 1252 the same bytes are single characters, so the backslash after 0x95 closes the
        // text. The byte after it is an "a", not a second backslash, so this is no doubled quote.
        EXPECT_EQ(RVExtractQuotedStrA(p, '\\'), "\x95");
        EXPECT_STREQ(p, "a\\b");
    }
}

TEST(StrFuncsOwn, CompareStrWIsOrdinalOnUnsignedUnits) {
    EXPECT_GT(RVCompareStrW(u"\xFFFF", u"a"), 0);
    // Where one text is the beginning of the other, the shorter sorts first. These results are
    // exactly -1, 0 or 1, unlike RVStrLCompW, which gives the difference of the units.
    EXPECT_EQ(RVCompareStrW(u"ab", u"abc"), -1);
    EXPECT_EQ(RVCompareStrW(u"abc", u"ab"), 1);
    EXPECT_EQ(RVCompareStrW(u"abc", u"abc"), 0);
    EXPECT_EQ(RVCompareStrW(u"abd", u"abc"), 1);
}

TEST(StrFuncsOwn, RepeatsAndAffixes) {
    EXPECT_EQ(RVStringOfCharW(u'x', 3), u"xxx");
    // A count of zero or less gives an empty text instead of an error.
    EXPECT_EQ(RVStringOfCharW(u'x', -1), u"");
    EXPECT_EQ(RVStringOfCharA('x', 0), "");
    EXPECT_EQ(RVStringOfCharA('y', 2), "yy");
    EXPECT_EQ(RVDupeStringW(u"ab", 3), u"ababab");
    EXPECT_EQ(RVDupeStringW(u"ab", 0), u"");
    EXPECT_TRUE(RVStartsWithW(u"abc", u"ab"));
    EXPECT_FALSE(RVStartsWithW(u"abc", u"AB"));
    // An empty prefix matches. A prefix longer than the text fails, as the next line shows.
    EXPECT_TRUE(RVStartsWithW(u"abc", u""));
    EXPECT_FALSE(RVStartsWithW(u"a", u"ab"));
    EXPECT_TRUE(RVEndsWithW(u"abc", u"bc"));
    EXPECT_FALSE(RVEndsWithW(u"c", u"bc"));
}

// Keywords of field codes and style-sheet at-rules: ASCII letters match in either case on either
// side, every other character only exactly.
TEST(StrFuncsOwn, StartsWithTextIgnoresOnlyTheCaseOfAsciiLetters) {
    const struct {
        const char16_t* Text;
        const char16_t* Prefix;
        bool Expected;
    } cases[] = {
        {u"INCLUDEPICTURE \"a.png\"", u"INCLUDEPICTURE", true},
        {u"includePicture x", u"INCLUDEPICTURE", true},
        {u"@Media screen", u"@media", true},
        {u"@import", u"@IMPORT", true},
        {u"SEQ", u"SEQ", true},
        {u"SE", u"SEQ", false},
        {u"", u"", true},
        {u"x", u"", true},
        {u"\u00C9t\u00E9", u"\u00E9t", false},  // not ASCII: exact only
        {u"\u00E9t\u00E9", u"\u00E9T", true},
        {u"[url(", u"{URL(", false},             // '[' and '{' differ by 32 but are not letters
    };
    for (const auto& c : cases)
        EXPECT_EQ(RVStartsWithText(c.Text, c.Prefix), c.Expected)
            << rtl::UTF8Encode(c.Text) << " / " << rtl::UTF8Encode(c.Prefix);
}

TEST(StrFuncsOwn, CharInSetLooksOnlyBelow128) {
    // The set contains 200 on purpose, so the false result for that unit comes from the limit at
    // 128 and not from its absence. Cutting 0x141 down to one byte would give 0x41, the code of A.
    rtl::TSysCharSet set{'A', static_cast<unsigned char>(200)};
    EXPECT_TRUE(RVCharInSet(u'A', set));
    EXPECT_FALSE(RVCharInSet(u'B', set));
    EXPECT_FALSE(RVCharInSet(Char(200), set));
    EXPECT_FALSE(RVCharInSet(Char(0x141), set));  // low byte 0x41 is not 'A'
}

TEST(StrFuncsOwn, TextFromTableMatchesWholeKeysExactly) {
    // The key "a" appears twice, and the later entry can't be reached because the table is
    // searched in order. Keys are compared with case and as a whole, so "a" does not match the
    // entry "ab".
    const TRVTextPairs table = {{u"a", u"first"}, {u"A", u"upper"}, {u"ab", u"second"}, {u"a", u"shadowed"}};
    EXPECT_EQ(RVTextFromTable(u"a", table), u"first");  // the first entry with the key wins
    EXPECT_EQ(RVTextFromTable(u"A", table), u"upper");
    EXPECT_EQ(RVTextFromTable(u"ab", table), u"second");
    EXPECT_EQ(RVTextFromTable(u"b", table), u"");
    // The third argument is returned when no key matches; without it the result is empty, as in
    // the line above. An empty key gets no special meaning.
    EXPECT_EQ(RVTextFromTable(u"", table, u"none"), u"none");
    EXPECT_EQ(RVTextFromTable(u"abc", table, u"abc"), u"abc");
}

TEST(StrFuncsOwn, ByteConversions) {
    // Each byte becomes the unit with the same number, without a code page: 0x80 gives U+0080
    // here, not the euro sign it stands for in 1252.
    EXPECT_EQ(RVAnsiToUnicodeByBytes("a\xE9\xFF"), u"a\u00E9\u00FF");
    EXPECT_EQ(RVAnsiToStringByBytes("\x80"), u"\u0080");
    EXPECT_EQ(RVStringToAnsiByBytes(u"12AF"), "12AF");
    // The way back keeps the low byte of each unit: 0x0141 becomes 0x41. It restores the original
    // only for units up to 0xFF.
    EXPECT_EQ(RVUnicodeToAnsiByBytes(u"\u0141"), "\x41");
}

TEST(StrFuncsOwn, TitleCase) {
    // The result is a string because one character can become several: the ligature U+FB03 gives
    // "Ffi" with only the first letter raised. Title case is also not the same as upper case:
    // U+01C6 becomes U+01C5, while the capital form U+01C4 stays.
    struct Case {
        Char ch;
        const char16_t* title;
    } cases[] = {
        {u'a', u"A"},          {u'A', u"A"},          {0x01C6, u"\u01C5"},   {0x01C4, u"\u01C4"},
        {0x01C5, u"\u01C5"},   {0x10D0, u"\u10D0"},   {0x1F80, u"\u1F88"},   {0x1FA7, u"\u1FAF"},
        {0x1F88, u"\u1F88"},   {0x0149, u"\u02BCN"},  {0x0390, u"\u0399\u0308\u0301"},
        {0x1FD3, u"\u0399\u0308\u0301"}, {0xFB03, u"Ffi"}, {0xFB06, u"St"}, {0xFB13, u"\u0544\u0576"},
        {0x1FB3, u"\u1FBC"},   {0x1FF7, u"\u03A9\u0342\u0345"}, {0x00DF, u"\u00DF"}, {0x0436, u"\u0416"},
    };
    for (const auto& c : cases) EXPECT_EQ(RVCharToTitleCaseW(c.ch), c.title) << std::hex << unsigned(c.ch);
    // Only the first character is changed, and the rest, capitals included, is kept. The result
    // can be longer than the input, since the ligature U+FB01 turns into two letters.
    EXPECT_EQ(RVCapitalizeW(u"\uFB01rst word"), u"First word");
    EXPECT_EQ(RVCapitalizeW(u"\u01C6ungla"), u"\u01C5ungla");
    EXPECT_EQ(RVCapitalizeW(u"abc DEF"), u"Abc DEF");
    EXPECT_EQ(RVCapitalizeW(u""), u"");
}

// ---------------------------------------------------------------- code pages and encodings

TEST(StrFuncsCodePages, CharsetTables) {
    // Each row gives the code page and the language for one charset number. Pages 0, 1 and 2 are
    // markers rather than real page numbers; the next test shows them working as the ANSI, OEM and
    // Macintosh pages. Charset 100 gives page 0 and language 1024.
    struct Case {
        TRVFontCharset charset;
        TRVCodePage cp;
        Integer lang;
    } cases[] = {
        {0, 1252, 0},     {1, 0, 0},        {2, 0, 1024},      {77, 2, 1024},    {128, 932, 1041},
        {129, 949, 1042}, {130, 1361, 2066}, {134, 936, 2052}, {136, 950, 1028}, {161, 1253, 1032},
        {162, 1254, 1055}, {163, 1258, 1066}, {177, 1255, 1037}, {178, 1256, 0},  {186, 1257, 0},
        {204, 1251, 1049}, {222, 874, 1054}, {238, 1250, 0},   {254, 1252, 1024}, {255, 1, 1024},
        {100, 0, 1024},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RVCharsetToCodePage(c.charset), c.cp) << int(c.charset);
        EXPECT_EQ(RVCharsetToLanguage(c.charset), c.lang) << int(c.charset);
    }
}

TEST(StrFuncsCodePages, ConversionsAndTheirFallbacks) {
    // Page 0, the fallback for unknown pages and the functions with a false UTF-8 flag all use the
    // system ANSI page, so it is set for the whole test.
    AnsiCodePageGuard g(1252);
    EXPECT_EQ(RVAnsiToUnicode(1251, "\xC0"), u"\u0410");
    // A character the page does not contain becomes a question mark.
    EXPECT_EQ(RVUnicodeToAnsi(1252, u"\u0416"), "?");
    EXPECT_EQ(RVUnicodeToAnsi(1251, u"\u0416a"), "\xC6" "a");
    EXPECT_EQ(RVAnsiToUnicode(1251, ""), u"");
    EXPECT_EQ(RVUnicodeToAnsi(1251, u""), "");
    // An unknown code page falls back to the ANSI code page.
    EXPECT_EQ(RVAnsiToUnicode(12345, "\xC0"), u"\u00C0");
    EXPECT_EQ(RVUnicodeToAnsi(12345, u"\u00E9"), "\xE9");
    // Code page 0 and the pseudo pages.
    EXPECT_EQ(RVAnsiToUnicode(0, "\x80"), u"\u20AC");
    EXPECT_EQ(RVAnsiToUnicode(RVCharsetToCodePage(255), "\x82"), u"\u00E9");  // OEM
    EXPECT_EQ(RVAnsiToUnicode(RVCharsetToCodePage(77), "\x8E"), u"\u00E9");   // Macintosh
    EXPECT_EQ(RVAnsiToUnicode(65001, "\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(RVUnicodeToAnsi(65001, u"\u20AC"), "\xE2\x82\xAC");
    // The bytes are first read in page 1251, where 0xC0 is U+0410, and then written as UTF-8,
    // giving 0xD0 0x90.
    EXPECT_EQ(RVAnsiToUTF8(1251, "\xC0"), "\xD0\x90");
    EXPECT_EQ(RVAnsiToUTF8(1251, ""), "");
    // Each byte is placed in the private-use range at 0xF000 plus its value: 0x41 becomes U+F041.
    EXPECT_EQ(RVAnsiToSymbolUnicode("\x41\xFF"), u"\uF041\uF0FF");
    EXPECT_EQ(RVUTF8OrAnsiToUnicode("\xC3\xA9", true), u"\u00E9");
    // With the flag off, the two bytes of the UTF-8 sequence are read as two separate 1252
    // characters.
    EXPECT_EQ(RVUTF8OrAnsiToUnicode("\xC3\xA9", false), u"\u00C3\u00A9");
    EXPECT_EQ(RVUnicodeToUTF8OrAnsi(u"\u00E9", true), "\xC3\xA9");
    EXPECT_EQ(RVUnicodeToUTF8OrAnsi(u"\u00E9", false), "\xE9");
}

TEST(StrFuncsCodePages, LastFallbackIsQuestionMarks) {
    // With the ANSI page unusable as well, the conversion runs out of pages: the requested one
    // fails, then the ANSI one, and question marks are left.
    AnsiCodePageGuard g(54321);  // an ANSI code page that cannot be used
    EXPECT_EQ(RVAnsiToUnicode(12345, "\xC0\xC1\xC2"), u"???");
    EXPECT_EQ(RVAnsiToUnicode(0, "ab"), u"??");
    // The number of question marks follows the length in units: the surrogate pair counts as two
    // and x as one, which makes three.
    EXPECT_EQ(RVUnicodeToAnsi(12345, u"\U0001F600x"), "???");  // Length(S) question marks
    EXPECT_EQ(RVAnsiToUnicode(1251, "\xC0"), u"\u0410");      // a good page needs no fallback
}

TEST(StrFuncsCodePages, RawBytesAreUtf16le) {
    // The low byte comes first: 0x16 0x04 makes 0x0416. The length is given because the data
    // contains a zero byte.
    EXPECT_EQ(RVRawBytesToUnicode(std::string("A\0\x16\x04", 4)), u"A\u0416");
    EXPECT_EQ(RVUnicodeToRawBytes(u"A\u0416"), std::string("A\0\x16\x04", 4));
    EXPECT_EQ(RVRawBytesToUnicode(""), u"");
    // An odd number of bytes can't be split into whole units and raises an exception, while no
    // bytes at all give an empty text.
    EXPECT_THROW(RVRawBytesToUnicode("abc"), ERodoVudaError);
    EXPECT_EQ(messageOf([] { RVRawBytesToUnicode("abc"); }), "Can't perform Unicode operation");
}

TEST(StrFuncsCodePages, ByteOrderMarks) {
    // The kinds are 0 for no mark, 1 for UTF-8, 2 for UTF-16 with the low byte first and 3 for
    // UTF-16 with the high byte first. In the row with three bytes and kind 2, the string made
    // from the literal holds only two. The pointer form with length 3 also reads the terminator
    // that std::string keeps after its data.
    struct Case {
        std::string bytes;
        Integer len, kind;
    } cases[] = {
        {"\xFF\xFE", 2, 2}, {"\xFE\xFF", 2, 3}, {"\xEF\xBB\xBF", 3, 1}, {"\xEF\xBB", 2, 0},
        {"\xFF", 1, 0},     {"", 0, 0},         {"abc", 3, 0},          {"\xFF\xFE\x00", 3, 2},
        {"\xEF\xBB\xBFx", 4, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RVGetBOMKind(c.bytes.data(), c.len), c.kind) << c.bytes;
        EXPECT_EQ(RVGetStringBOMKind(c.bytes), c.kind) << c.bytes;
    }
    // The third byte of the mark is there in memory, but the length given excludes it, so the
    // length decides.
    EXPECT_EQ(RVGetBOMKind("\xEF\xBB\xBF", 2), 0);
    EXPECT_EQ(RVGetBOMKind(nullptr, 5), 0);
    // The loop goes one past the last kind: 4 gives page 0 and size 0, like no mark.
    for (Integer kind = 0; kind <= 4; ++kind) {
        const TRVCodePage cps[] = {0, 65001, 1200, 1201, 0};
        const Integer sizes[] = {0, 3, 2, 2, 0};
        EXPECT_EQ(RVBOMKindToCodePage(kind), cps[kind]);
        EXPECT_EQ(RVGetBOMSize(kind), sizes[kind]);
    }
}

TEST(StrFuncsCodePages, SkipUnicodeBOM) {
    String le = u"\xFEFF" u"ab";
    // The returned pointer points into the string that was passed, so it is valid only while that
    // string lives unchanged.
    EXPECT_EQ(String(RVSkipUnicodeBOM(le)), u"ab");
    // A swapped mark: the rest of the text is byte-swapped in place.
    String be = u"\xFFFE\x4100\x1604";
    // Swapping turns 0x4100 into 0x0041 and 0x1604 into 0x0416. The mark itself stays 0xFFFE, and
    // the pointer starts right after it. The caller's string is changed by this.
    const Char* p = RVSkipUnicodeBOM(be);
    EXPECT_EQ(String(p), u"A\u0416");
    EXPECT_EQ(p, be.c_str() + 1);
    EXPECT_EQ(be[0], 0xFFFE);
    String none = u"ab";
    EXPECT_EQ(RVSkipUnicodeBOM(none), none.c_str());
    String empty;
    EXPECT_EQ(*RVSkipUnicodeBOM(empty), 0);
    String onlyMark = u"\xFFFE";
    // With nothing after the mark, the pointer stands on the terminator and reads as an empty
    // text.
    EXPECT_EQ(*RVSkipUnicodeBOM(onlyMark), 0);
    Char units[] = {0x1234, 0xABCD, 0};
    // The count leaves out the closing zero, and the result points just past the last swapped
    // unit.
    EXPECT_EQ(RVSwapUnicodeBytes(units, 2), units + 2);
    EXPECT_EQ(units[0], 0x3412);
    EXPECT_EQ(units[1], 0xCDAB);
}

TEST(StrFuncsCodePages, Utf8MarkInStreamsAndFiles) {
    rtl::TBytesStream withMark("\xEF\xBB\xBFtext");
    EXPECT_TRUE(RVIsUTF8Stream(&withMark));
    // The position is set back before the second call because RVSkipUTF8BOM looks for the mark at
    // the current position.
    withMark.SetPosition(0);
    EXPECT_TRUE(RVSkipUTF8BOM(&withMark));
    EXPECT_EQ(withMark.Position(), 3);

    rtl::TBytesStream plain("text");
    EXPECT_FALSE(RVIsUTF8Stream(&plain));
    // Starting from 1 instead of 0 shows that the old position is put back and the stream is not
    // simply rewound.
    plain.SetPosition(1);
    EXPECT_FALSE(RVSkipUTF8BOM(&plain));
    EXPECT_EQ(plain.Position(), 1);  // restored

    rtl::TBytesStream shortMark("\xEF\xBB");
    // Two of the three bytes are not a mark. There is no rewind before the next call, so the final
    // position 0 requires that neither call leaves the stream moved.
    EXPECT_FALSE(RVIsUTF8Stream(&shortMark));
    EXPECT_FALSE(RVSkipUTF8BOM(&shortMark));
    EXPECT_EQ(shortMark.Position(), 0);

    rtl::TBytesStream onlyMark("\xEF\xBB\xBF");
    EXPECT_TRUE(RVIsUTF8Stream(&onlyMark));
    FailingStream failing;
    EXPECT_FALSE(RVIsUTF8Stream(&failing));

    TempFile utf8("\xEF\xBB\xBFx"), other("abc");
    EXPECT_TRUE(RVIsUTF8File(utf8.Name()));
    EXPECT_FALSE(RVIsUTF8File(other.Name()));
    // A file that can't be opened gives false instead of an exception.
    EXPECT_FALSE(RVIsUTF8File(u"/nonexistent/folder/file.txt"));
}

TEST(StrFuncsCodePages, Utf16Detection) {
    // A text of even length without a mark counts as UTF-16 when a zero byte is found early
    // enough. The inspected part is the first two bytes plus 500 more, and index 550 is outside
    // it, while index 100 in the next text is inside.
    std::string zeros(600, 'a');
    zeros[550] = '\0';  // beyond the first 500 bytes after the mark position
    std::string early(600, 'a');
    early[100] = '\0';
    // The results are 0 for not UTF-16 (odd length), 1 for UTF-16, 2 for undecided and 3 for
    // empty. Zero bytes count only from the third byte on: "a\0" is undecided, while "ab\0c" gives
    // 1.
    struct Case {
        std::string bytes;
        Integer result;
    } cases[] = {
        {"", 3},
        {"abc", 0},
        {std::string("a\0", 2), 2},
        {std::string("\0a", 2), 2},
        {"\xFF\xFE", 1},
        {"\xFE\xFF" "ab", 1},
        {std::string("ab\0c", 4), 1},
        {"abcd", 2},
        {zeros, 2},
        {early, 1},
        {std::string(601, 'a'), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RVTestStringUnicode(c.bytes), c.result) << "string of " << c.bytes.size();
        TempFile f(c.bytes);
        // The file test looks at the whole size but only at the first 502 bytes.
        Integer fileResult = RVTestFileUnicode(f.Name());
        // The two tests are compared where the whole text fits into the 502 bytes, so that both
        // see the same data.
        if (c.bytes.size() <= 502) {
            EXPECT_EQ(fileResult, c.result) << "file of " << c.bytes.size();
        }
    }
    // The code 4 reports a failed open and, below, a failed read, so callers get a result instead
    // of an exception.
    EXPECT_EQ(RVTestFileUnicode(u"/nonexistent/folder/file.txt"), 4);
    FailingStream failing;
    EXPECT_EQ(RVTestStreamUnicode(&failing), 4);
    // The stream test reads from the current position but judges the whole size.
    rtl::TBytesStream s(std::string("xx\xFF\xFE", 4));
    // From here the next two bytes are the mark. Read from the start, the test would meet "xx"
    // first.
    s.SetPosition(2);
    EXPECT_EQ(RVTestStreamUnicode(&s), 1);
}

TEST(StrFuncsCodePages, LocaleCodePage) {
    // The guard uses a page that none of the known locales below returns, so 1250 in a result can
    // come only from the fallback.
    AnsiCodePageGuard g(1250);
    EXPECT_EQ(RVGetLocaleCodePage(0x0419), 1251u);
    EXPECT_EQ(RVGetLocaleCodePage(0x0411), 932u);
    EXPECT_EQ(RVGetLocaleCodePage(0x0409), 1252u);
    // Here 0 is an answer of its own, for a known language without an ANSI page, and does not lead
    // to the fallback.
    EXPECT_EQ(RVGetLocaleCodePage(0x0439), 0u);     // Hindi has no ANSI code page
    EXPECT_EQ(RVGetLocaleCodePage(0x03FF), 1250u);  // unknown locale: the system ANSI page
    EXPECT_EQ(RVGetLocaleCodePage(0x0400), 1250u);
}

TEST(StrFuncsCodePages, ReadingStreams) {
    rtl::TBytesStream s(std::string("xxA\0\x16\x04", 6));
    // Reading starts at the current position and runs to the end, so the two leading bytes are
    // left out. A second read at the end gives an empty text.
    s.SetPosition(2);
    EXPECT_EQ(RVReadStreamAsUnicode(&s), u"A\u0416");
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(RVReadStreamAsUnicode(&s), u"");
    s.SetPosition(1);
    EXPECT_EQ(RVReadStreamAsRaw(&s), std::string("xA\0\x16\x04", 5));
    // Five bytes are left from position 1. The raw read above accepts that, while the Unicode read
    // refuses the odd number.
    s.SetPosition(1);
    EXPECT_EQ(messageOf([&] { RVReadStreamAsUnicode(&s); }), "Can't perform Unicode operation");
    // A position beyond the end counts as nothing left to read.
    s.SetPosition(10);
    EXPECT_EQ(RVReadStreamAsRaw(&s), "");

    rtl::TBytesStream u8("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(RVReadStreamAsUTF8(&u8), u"\u00E9t\u00E9");
    rtl::TBytesStream bad("\xC3");
    EXPECT_EQ(RVReadStreamAsUTF8(&bad), u"");

    rtl::TBytesStream wide(std::string("\x16\x04" "a\0", 4));
    EXPECT_EQ(RVReadUnicodeStreamAsAnsi(&wide, 1251), "\xC6" "a");
    // The first conversion left the stream at its end, so it must be rewound before it is used
    // again.
    wide.SetPosition(0);
    rtl::TBytesStream dest;
    // The existing byte shows that the converted text goes in at the destination's current
    // position and leaves earlier content in place.
    dest.WriteBytes("<");
    RVConvertUnicodeStreamToAnsi(&wide, &dest, 1252);
    EXPECT_EQ(dest.Bytes(), "<?a");
}

// A memory stream's units are converted where they lie: from every start position (even and
// odd, inside and past the end) the bytes, the failure for an odd remainder and the position
// afterwards are those of converting the remaining units read as a string.
TEST(StrFuncsCodePages, UnicodeMemoryStreamConvertedFromEveryPosition) {
    // Ten units, so 20 bytes: one-byte and two-byte letters, a real surrogate pair, a lone high
    // and a lone low surrogate, and a Chinese character that page 936 can encode.
    const TRVUnicodeString text = u"a\u00E9\u0416\U0001F600 \xD800z\xDC00\u6587";
    std::string raw;
    for (Char c : text) raw += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    for (TRVCodePage cp : {TRVCodePage(65001), TRVCodePage(1252), TRVCodePage(1251), TRVCodePage(936), TRVCodePage(0)}) {
        // The loop runs two bytes past the end, to 22, so positions at and beyond the end are
        // covered as well as each odd one inside.
        for (Int64 pos = 0; pos <= static_cast<Int64>(raw.size()) + 2; ++pos) {
            TRVMemoryStream src;
            src.WriteBytes(raw);
            src.SetPosition(pos);
            rtl::TBytesStream dest;
            dest.WriteBytes("<");
            // substr throws for a start beyond the size, so such positions are given an empty
            // remainder here.
            const std::string rest = pos < static_cast<Int64>(raw.size()) ? raw.substr(static_cast<size_t>(pos)) : "";
            // An odd start inside the data leaves half a unit: from position 1 there are 19 bytes,
            // and the conversion must fail.
            if (rest.size() % 2 != 0) {
                EXPECT_EQ(messageOf([&] { RVConvertUnicodeStreamToAnsi(&src, &dest, cp); }), "Can't perform Unicode operation")
                    << cp << " at " << pos;
                continue;
            }
            RVConvertUnicodeStreamToAnsi(&src, &dest, cp);
            // The expected bytes come from reading the remainder into a string and converting
            // that, so the result can be checked for any page without fixed tables.
            EXPECT_EQ(dest.Bytes(), "<" + RVUnicodeToAnsi(cp, RVRawBytesToUnicode(rest))) << cp << " at " << pos;
            // The source ends at 20 after a conversion. If it already stood further on, at 22, it
            // stays there and is not pulled back.
            EXPECT_EQ(src.Position(), std::max<Int64>(pos, static_cast<Int64>(raw.size()))) << cp << " at " << pos;
        }
    }
    // Long texts go to UTF-8 in pieces: a surrogate pair, a lone high surrogate and a lone low
    // surrogate at every place around the ends of the pieces, and a stream converted into itself.
    for (const TRVUnicodeString tail : {TRVUnicodeString(u"😀x"), TRVUnicodeString(u"Ø00x"),
                                        TRVUnicodeString(u"Ü00x"), TRVUnicodeString(u"Ø00Ø00Ü00")}) {
        // The seven lengths shift the tail one unit at a time, so that different units of it fall
        // on the same place in the text.
        for (size_t lead = 16380; lead <= 16386; ++lead) {
            const TRVUnicodeString long_ = TRVUnicodeString(lead, u'a') + tail + TRVUnicodeString(40000, u'Ж') + tail;
            TRVMemoryStream src;
            src.WriteBytes(RVUnicodeToRawBytes(long_));
            src.SetPosition(0);
            rtl::TBytesStream dest;
            RVConvertUnicodeStreamToAnsi(&src, &dest, 65001);
            // Comparing inside EXPECT_TRUE reports only the lead length on failure instead of
            // printing both long texts.
            EXPECT_TRUE(dest.Bytes() == RVUnicodeToAnsi(65001, long_)) << lead;
            src.SetPosition(0);
            // Source and destination are the same stream here. The converted bytes go after the
            // original units, and the stream is left at its new end.
            RVConvertUnicodeStreamToAnsi(&src, &src, 65001);
            EXPECT_TRUE(src.ReadRemainingBytes().empty());
            // The original takes two bytes per unit, so the converted text begins at this offset.
            src.SetPosition(static_cast<Int64>(long_.size()) * 2);
            EXPECT_TRUE(src.ReadRemainingBytes() == RVUnicodeToAnsi(65001, long_)) << lead;
        }
    }
}

TEST(StrFuncsCodePages, NewUtf8StreamsArePositionedAfterTheData) {
    auto a = RVAnsiToUTF8Stream("\xC0", 1251);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Size(), 2);
    // The new stream is left after its data, so a caller who wants to read it must first set the
    // position to 0, as the next lines do.
    EXPECT_EQ(a->Position(), 2);
    a->SetPosition(0);
    EXPECT_EQ(RVReadStreamAsRaw(a.get()), "\xD0\x90");

    rtl::TBytesStream src("ab\xC0\xC1");
    // Only the part from the current position is converted; the leading "ab" does not reach the
    // result.
    src.SetPosition(2);
    auto c = RVConvertAnsiStreamToUTF8(&src, 1251);
    EXPECT_EQ(src.Position(), 4);
    EXPECT_EQ(c->Position(), c->Size());
    c->SetPosition(0);
    EXPECT_EQ(RVReadStreamAsUTF8(c.get()), u"\u0410\u0411");

    auto u = RVUnicodeToUTF8Stream(u"\u00E9");
    EXPECT_EQ(u->Size(), 2);
    EXPECT_EQ(u->Position(), 2);
    // An empty text still gives a usable stream of size 0, not a null pointer.
    auto e = RVUnicodeToUTF8Stream(u"");
    EXPECT_EQ(e->Size(), 0);
}

// ---------------------------------------------------------------- surrogates and caret stops

TEST(StrFuncsSurrogates, PairsAndCodePoints) {
    EXPECT_TRUE(RVIsHighSurrogate(0xD800));
    EXPECT_TRUE(RVIsHighSurrogate(0xDBFF));
    EXPECT_FALSE(RVIsHighSurrogate(0xDC00));
    EXPECT_TRUE(RVIsLowSurrogate(0xDFFF));
    EXPECT_FALSE(RVIsLowSurrogate(0xE000));
    // 0x1F600 - 0x10000 = 0xF600. Its upper bits, 0x3D, are added to 0xD800 and its lower ten
    // bits, 0x200, to 0xDC00, which gives 0xD83D 0xDE00.
    EXPECT_EQ(RVCodePointToUnicode(0x1F600), u"\xD83D\xDE00");
    EXPECT_EQ(RVCodePointToUnicode(0x10000), u"\xD800\xDC00");
    EXPECT_EQ(RVCodePointToUnicode(0x10FFFF), u"\xDBFF\xDFFF");
    EXPECT_EQ(RVCodePointToUnicode(0x41), u"A");
    EXPECT_EQ(RVSurrogatePairToCodePoint(0xD83D, 0xDE00), 0x1F600u);
    // Zero reports that the two units are not a high surrogate followed by a low one. No valid
    // pair gives zero, since pairs start at 0x10000.
    EXPECT_EQ(RVSurrogatePairToCodePoint(0xD83D, 0x0041), 0u);
    EXPECT_EQ(RVSurrogatePairToCodePoint(0xDE00, 0xD83D), 0u);
    for (Cardinal cp : {0x10000u, 0x1F600u, 0x10FFFFu, 0x2A6D6u}) {
        String s = RVCodePointToUnicode(cp);
        EXPECT_EQ(RVSurrogatePairToCodePoint(s[0], s[1]), cp);
    }
    EXPECT_TRUE(RVIsApostrophe(u'\''));
    // Besides the plain and the right typographic apostrophe, 0x92 is accepted, the number of that
    // same mark in page 1252. The left quote U+2018 is not.
    EXPECT_TRUE(RVIsApostrophe(0x0092));
    EXPECT_TRUE(RVIsApostrophe(0x2019));
    EXPECT_FALSE(RVIsApostrophe(0x2018));
}

namespace {

// The caret stops of a text, walking forwards from its start (0-based unit positions).
std::vector<int> stopsForward(const String& s) {
    std::vector<int> stops{0};
    const Char* p = s.c_str();
    while (*p) {
        const Char* n = RVSkipToNextCharW(p);
        EXPECT_GT(n, p);
        // EXPECT_GT only records a failure, so this break is needed to keep a step that does not
        // advance from looping without end.
        if (n <= p) break;
        p = n;
        stops.push_back(static_cast<int>(p - s.c_str()));
    }
    return stops;
}

// Walks from the end to the start and puts each stop in front, so the list is in ascending order
// and can be compared directly with the forward one.
std::vector<int> stopsBackward(const String& s) {
    std::vector<int> stops;
    const Char* start = s.c_str();
    const Char* p = start + s.size();
    stops.push_back(static_cast<int>(s.size()));
    while (p > start) {
        const Char* n = RVSkipToPrevCharW(start, p);
        EXPECT_LT(n, p);
        if (n >= p) break;
        p = n;
        stops.insert(stops.begin(), static_cast<int>(p - start));
    }
    return stops;
}

}  // namespace

TEST(StrFuncsCaret, StopsOverMarksAndPairs) {
    // The mark takes two units, so "a" and its mark span offsets 0 to 3. Stops at 1 or 2 would
    // split the letter from its mark or cut the pair.
    const String combiningSupp = u"a\U0001D165b";    // a spacing combining mark outside the BMP
    const String nonSpacingSupp = u"a\U000101FDb";   // a non-spacing mark outside the BMP
    struct Case {
        String text;
        std::vector<int> stops;
    } cases[] = {
        {u"ex", {0, 1, 2}},
        {u"e\u0301x", {0, 2, 3}},
        {u"e\u0301\u0302\u20DDx", {0, 4, 5}},               // several marks, an enclosing one too
        {combiningSupp, {0, 3, 4}},
        {nonSpacingSupp, {0, 3, 4}},
        {u"\U0001F600x", {0, 2, 3}},
        {u"\U0001F600\u0301x", {0, 3, 4}},                   // a pair takes its marks too
        {u"a\u200Bb", {0, 1, 2, 3}},                         // a format character stands alone
        {u"a\u200B\u0301b", {0, 1, 2, 3, 4}},               // and takes no marks
        {u"\u0301a", {0, 1, 2}},                             // a leading mark is a stop of its own
        {u"\U000E0001\u0301a", {0, 2, 3, 4}},                 // a format character outside the BMP
        {u"a\u0007\u0378b", {0, 1, 2, 3, 4}},               // control, unassigned
        {String(u"a\xD800" u"b", 3), {0, 1, 2, 3}},          // broken high surrogate
        {String(u"a\xDC00" u"b", 3), {0, 1, 2, 3}},          // broken low surrogate
        {String(u"a\xDC00\u0301" u"b", 4), {0, 1, 2, 3, 4}}, // broken surrogate takes no marks
        {String(u"\xD800", 1), {0, 1}},
        {u"", {0}},
    };
    // One list serves both directions, so moving right and then left visits the same places.
    for (const auto& c : cases) {
        EXPECT_EQ(stopsForward(c.text), c.stops) << rtl::ToUTF8(c.text);
        EXPECT_EQ(stopsBackward(c.text), c.stops) << rtl::ToUTF8(c.text);
    }
    String t = u"e\u0301x";
    EXPECT_EQ(RVSkipToNextCharW(t.c_str()), t.c_str() + 2);
    // At either end the pointer comes back unchanged, so a loop over characters must check for the
    // end itself.
    EXPECT_EQ(RVGetNextCharPtr(t.c_str() + 3), t.c_str() + 3);  // at the terminator
    EXPECT_EQ(RVGetPrevCharPtr(t.c_str(), t.c_str()), t.c_str());
}

TEST(StrFuncsCaret, NeverStopsInsideAPairFromAnyPosition) {
    const String t = u"x\U0001D165\U000101FD\U0001F600y\u0301\U0001D165z";
    const Char* start = t.c_str();
    // Unlike the full walks above, this starts from each unit in turn, including places between a
    // letter and its mark.
    for (size_t i = 0; i < t.size(); ++i) {
        const Char* from = start + i;
        if (RVIsLowSurrogate(*from)) continue;  // only from positions on a character boundary
        const Char* n = RVSkipToNextCharW(from);
        EXPECT_FALSE(RVIsLowSurrogate(*n)) << "next from " << i << " stopped inside a pair";
        const Char* p = RVSkipToPrevCharW(start, from);
        EXPECT_FALSE(RVIsLowSurrogate(*p)) << "previous from " << i << " stopped inside a pair";
    }
    // A P that cuts a pair: the previous stop is the pair's start.
    const String pair = u"a\U0001F600";
    // Offset 2 lies between the two halves of the pair that begins at 1. Going forward from there,
    // the low half counts as one broken unit, and the next stop is the end at 3.
    EXPECT_EQ(RVSkipToPrevCharW(pair.c_str(), pair.c_str() + 2), pair.c_str() + 1);
    EXPECT_EQ(RVSkipToNextCharW(pair.c_str() + 2), pair.c_str() + 3);
}

// ---------------------------------------------------------------- display text

TEST(StrFuncsDisplayText, SoftHyphensAndOffsets) {
    const String s = u"ab\u00ADcd";
    // Offsets count from 1, and the hyphen is at position 3. Removing it leaves 2 alone and moves
    // 5 to 4. The first call removes nothing, so it must leave both values as they are for the
    // second.
    Integer o1 = 2, o2 = 5;
    EXPECT_EQ(RVPrepareDisplayTextEx(s, false, true, false, false, false, o1, o2), s);
    EXPECT_EQ(RVPrepareDisplayTextEx(s, false, true, false, true, false, o1, o2), u"abcd");
    EXPECT_EQ(o1, 2);
    EXPECT_EQ(o2, 4);
    // Only offsets strictly above the hyphen's position move: 3 stays and 4 becomes 3, so both end
    // on the letter after the hyphen.
    o1 = 3;
    o2 = 4;
    RVPrepareDisplayTextEx(s, false, false, false, true, false, o1, o2);
    EXPECT_EQ(o1, 3);  // the position of the deleted hyphen itself does not move
    EXPECT_EQ(o2, 3);

    // Replacements come before removal, so a hyphen already shown at the line end survives the
    // remove flag. A soft hyphen elsewhere is shown as U+00AC when special characters are visible,
    // and the non-breaking hyphen becomes a plain one. The noChange flag overrides all the others.
    struct Case {
        String text;
        bool allCaps, atLineEnd, showSpecial, removeSpecial, noChange;
        String result;
    } cases[] = {
        {u"ab\u00AD", false, true, false, false, false, u"ab-"},
        {u"ab\u00AD", false, true, true, true, false, u"ab-"},    // the shown hyphen is not removed
        {u"a\u00ADb", false, false, true, false, false, u"a\u00ACb"},
        {u"a\u00ADb\u00AD", false, true, true, false, false, u"a\u00ACb-"},
        {u"a\u00ADb", false, false, false, false, false, u"a\u00ADb"},
        {u"a\u2011b", false, false, false, false, false, u"a-b"},
        {u"a\u00AD\u200B\u2060b\u00AD", false, false, false, true, false, u"a\u200B\u2060b"},
        {u"stra\u00DFe\u00ADx", true, false, false, true, false, u"STRA\u00DFEX"},
        {u"a\u00AD\u2011b", true, true, true, true, true, u"a\u00AD\u2011b"},
        {u"", false, true, true, true, false, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RVPrepareDisplayText(c.text, c.allCaps, c.atLineEnd, c.showSpecial, c.removeSpecial, c.noChange),
                  c.result)
            << rtl::ToUTF8(c.text);
}

TEST(StrFuncsDisplayText, ManyHyphensMoveOffsetsByTheirCount) {
    String s;
    // The hyphens fall on the even positions 2 to 2000. The offset 1000 lies exactly on one of
    // them, which does not count, so it drops by 499 and not by 500.
    for (int i = 0; i < 1000; ++i) s += u"x\u00AD";
    Integer o1 = 1000, o2 = 2001;
    String r = RVPrepareDisplayTextEx(s, false, false, false, true, false, o1, o2);
    EXPECT_EQ(r, String(1000, u'x'));
    EXPECT_EQ(o1, 501);   // the 499 hyphens at 2, 4, ..., 998 lie below 1000
    EXPECT_EQ(o2, 1001);  // all 1000 lie below 2001
}

TEST(StrFuncsDisplayText, SoftHyphenMemberOfVisibleSpecialCharacters) {
    EXPECT_EQ(RVVisibleSpecialCharacters().Count(), 8u);
    // The set is shared by the whole program, so each member removed here is put back before the
    // test ends; later tests rely on the full set.
    RVVisibleSpecialCharacters().Exclude(rvscSoftHyphen);
    String hidden = RVPrepareDisplayText(u"a\u00ADb", false, false, true, false, false);
    String atEnd = RVPrepareDisplayText(u"a\u00AD", false, true, true, false, false);
    RVVisibleSpecialCharacters().Include(rvscSoftHyphen);
    EXPECT_EQ(hidden, u"a\u00ADb");
    // At the line end the hyphen is shown even without its member in the set, because there it is
    // part of the broken word and not a special mark.
    EXPECT_EQ(atEnd, u"a-");
    // Taking out another member must not affect soft hyphens.
    RVVisibleSpecialCharacters().Exclude(rvscTab);
    EXPECT_EQ(RVPrepareDisplayText(u"a\u00ADb", false, false, true, false, false), u"a\u00ACb");
    RVVisibleSpecialCharacters().Include(rvscTab);
}

// ---------------------------------------------------------------- TRVFMXCoordList

namespace {
// Returns the stored bits of a float. Comparing the numbers would not do: -0 equals 0, and a NaN
// is not equal to itself. Copying with memcpy avoids reading the float through a pointer of
// another type.
uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
}  // namespace

TEST(CoordList, CreateFillGetPut) {
    TRVFMXCoordList l(3, 1.5f);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Get(2), 1.5f);
    l.Put(1, -2.25f);
    EXPECT_EQ(l[1], -2.25f);
    // Indexes count from 0, and Add returns the index of the new entry: 3 after three existing
    // ones. Fill then changes the values and keeps the count of 4.
    EXPECT_EQ(l.Add(7.0f), 3);
    l.Fill(0.5f);
    for (Integer i = 0; i < l.Count(); ++i) EXPECT_EQ(l.Get(i), 0.5f);
    // With four entries, 4 is the first index out of range. Reading and writing both check the
    // index and raise an exception.
    EXPECT_THROW(l.Get(4), rtl::EListError);
    EXPECT_THROW(l.Put(-1, 1.0f), rtl::EListError);
    // A negative count gives an empty list instead of an error.
    TRVFMXCoordList empty(-2, 1.0f);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(CoordList, StreamRoundTripKeepsExactBits) {
    TRVFMXCoordList l;
    const float values[] = {0.0f, -0.0f, 1.0f / 3.0f, -1e30f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : values) l.Add(v);
    rtl::TBytesStream s;
    l.SaveToStream(&s);
    // The stream holds a 4-byte count followed by 4 bytes for each value: 4 + 4 * 7 = 32.
    ASSERT_EQ(s.Size(), 4 + 4 * 7);
    // The first eight bytes are the count 7, low byte first, and the first value, +0.
    EXPECT_EQ(s.Bytes().substr(0, 8), std::string("\x07\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(s.Bytes().substr(8, 4), std::string("\0\0\0\x80", 4));  // -0 as little-endian bits
    s.SetPosition(0);
    // The list starts with two entries of its own, so the count of 7 after loading shows that they
    // are replaced and not added to.
    TRVFMXCoordList m(2, 9.0f);
    m.LoadFromStream(&s);
    ASSERT_EQ(m.Count(), 7);
    for (Integer i = 0; i < 7; ++i) EXPECT_EQ(bitsOf(m.Get(i)), bitsOf(values[i])) << i;
    EXPECT_TRUE(std::signbit(m.Get(1)));
}

TEST(CoordList, BadCountsRaiseBeforeAllocating) {
    // The count is checked against the bytes that are left before room is made for it: two entries
    // need 8 bytes, but the first case has only 4 after its count.
    struct Case {
        std::string bytes;
    } cases[] = {
        {std::string("\x02\0\0\0\0\0\x80\x3F", 8)},   // two promised, one present
        {std::string("\xFF\xFF\xFF\x7F", 4)},         // MaxInt entries in no bytes
        {std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8)}, // negative
        {std::string("\x01\0", 2)},                   // the count itself is cut
    };
    for (const auto& c : cases) {
        rtl::TBytesStream s(c.bytes);
        // The list is filled beforehand to show that a failed load leaves it empty and not with
        // its old values.
        TRVFMXCoordList l(3, 1.0f);
        EXPECT_THROW(l.LoadFromStream(&s), rtl::EReadError);
        EXPECT_EQ(l.Count(), 0);
    }
    rtl::TBytesStream zero(std::string("\0\0\0\0", 4));
    TRVFMXCoordList l(3, 1.0f);
    l.LoadFromStream(&zero);
    EXPECT_EQ(l.Count(), 0);
}

TEST(StrFuncsCaret, ForwardAndBackwardWalksAgreeOnRandomTexts) {
    // Letters, marks (also outside the BMP), controls, format characters, unassigned code
    // points, pairs and broken surrogates, in random order.
    const Char alphabet[] = {u'a',   0x0301, 0x20DD, 0x0903, 0x0007, 0x200B, 0x0378, 0xD834,
                             0xDD65, 0xD83D, 0xDE00, 0xD800, 0xDC00, u' ',  0x00AD, 0xE000};
    // A fixed seed gives the same texts in each run. The arithmetic is unsigned, so overflow wraps
    // around and is well defined.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Uses the higher bits, because the low bits of such a generator repeat after short
        // cycles. The result lies between 0 and 32767.
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        String s;
        // Lengths run from 0 to 11, so the empty text occurs too.
        size_t len = next() % 12;
        for (size_t i = 0; i < len; ++i) s.push_back(alphabet[next() % std::size(alphabet)]);
        std::vector<int> forward = stopsForward(s), backward = stopsBackward(s);
        // ASSERT ends the test at the first mismatch, and the round number identifies the text.
        ASSERT_EQ(forward, backward) << "round " << round;
        for (int stop : forward) {
            // Agreement alone would not notice both walks stopping inside a pair, so each stop is
            // also checked for a high surrogate before it and a low one after it.
            bool insidePair = stop > 0 && stop < static_cast<int>(s.size()) && RVIsHighSurrogate(s[stop - 1]) &&
                              RVIsLowSurrogate(s[stop]);
            ASSERT_FALSE(insidePair) << "round " << round << " stop " << stop;
        }
    }
}

TEST(StrFuncsDisplayText, RemovalMatchesDeletingFromTheEnd) {
    // The literal procedure: from the last position down to 1, delete each soft hyphen and
    // decrease every offset above its position.
    auto model = [](String s, Integer& o1, Integer& o2) {
        // Going from the end, an erase moves only units that have already been visited, so i stays
        // correct for the rest. An offset above several hyphens is lowered once for each.
        for (Integer i = static_cast<Integer>(s.size()); i >= 1; --i) {
            if (s[size_t(i - 1)] != 0x00AD) continue;
            s.erase(size_t(i - 1), 1);
            if (o1 > i) --o1;
            if (o2 > i) --o2;
        }
        return s;
    };
    const Char alphabet[] = {u'a', 0x00AD, 0x200B, 0x2060, 0x2011};
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 2000; ++round) {
        String s;
        size_t len = next() % 10;
        for (size_t i = 0; i < len; ++i) s.push_back(alphabet[next() % std::size(alphabet)]);
        // The offsets range from 0 to len + 1, one beyond the text on either side.
        Integer a1 = Integer(next() % (len + 2)), a2 = Integer(next() % (len + 2));
        // The model works on copies, because both it and the tested function change their offsets
        // in place.
        Integer m1 = a1, m2 = a2;
        // This call does the replacements but leaves soft hyphens in the text. The model then has
        // only the removal to do, and the two results can be compared.
        String prepared = RVPrepareDisplayText(s, false, false, false, false, false);
        String expected = model(prepared, m1, m2);
        String got = RVPrepareDisplayTextEx(s, false, false, false, true, false, a1, a2);
        ASSERT_EQ(got, expected) << "round " << round;
        ASSERT_EQ(a1, m1) << "round " << round;
        ASSERT_EQ(a2, m2) << "round " << round;
    }
}
