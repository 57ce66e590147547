#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <cmath>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include <QString>

#include "rtl/StringQt.h"
#include "rtl/SysUtils.h"
#include "rtl/UTF8Blocks.h"
#include "support/RVTestLocale.h"

using namespace rtl;

namespace {

using rvtest::CommaLocale;

// One row of a Format table: the pattern, the text (or error message) it gives, and the call.
struct FormatCase {
    const char* pattern;
    String expected;
    std::function<String()> run;
};
#define X(pattern, expected, ...) \
    FormatCase { pattern, expected, [] { return Format(pattern, {__VA_ARGS__}); } }

}  // namespace

// ---------------------------------------------------------------- Format

TEST(Format, Table) {
    const FormatCase cases[] = {
        X("plain", u"plain"),
        X("%d", u"42", 42),
        X("%d", u"-2147483648", -2147483647 - 1),
        X("%d", u"-9223372036854775808", -9223372036854775807LL - 1),
        X("%5d|", u"   42|", 42),
        X("%-5d|", u"42   |", 42),
        X("%.3d", u"007", 7),
        X("%.3d", u"-007", -7),
        X("%.1d", u"1234", 1234),
        X("%u", u"4294967295", -1),
        X("%x", u"FF", 255),
        X("%.4x", u"00FF", 255),
        X("%x", u"FFFFFFFF", -1),
        X("%X", u"ABCDEF", 0xABCDEFLL),
        X("%s", u"text", u"text"),
        X("%5s|", u"   ab|", u"ab"),
        X("%-5s|", u"ab   |", u"ab"),
        X("%.1s", u"a", u"ab"),
        X("%s", u"c", 'c'),
        X("%c", u"\u0416", u'\u0416'),
        X("%s", u"utf-8 \u00E9", "utf-8 \xC3\xA9"),
        X("%1:s %0:s", u"b a", u"a", u"b"),
        X("%1:s %s", u"b c", u"a", u"b", u"c"),
        X("%0:s-%0:s", u"x-x", u"x"),
        X("%%%d%%", u"%5%", 5),
        X("%*d|", u"   42|", 5, 42),
        X("%-*d|", u"7   |", 4, 7),
        X("%.*d", u"007", 3, 7),
        X("%*.*d|", u"   007|", 6, 3, 7),
        X("%g", u"1.5", 1.5),
        X("%g", u"1E20", 1e20),
        X("%f", u"1.50", 1.5),
        X("%.3f", u"-0.500", -0.5),
        X("%.0f", u"3", 3.0),
        X("%n", u"1,234,567.89", 1234567.891),
        X("%.0n", u"-1,234,567", -1234567.0),
        X("%n", u"12.50", 12.5),
        X("%e", u"1.50000000000000E+003", 1500.0),
        X("%.3e", u"-1.50E-004", -0.00015),
        // Decimal ties round away from zero, as the run-time does (not C's ties to even); a
        // value just below a tie in binary (2.675, 0.995) rounds down.
        X("%.1f", u"0.3", 0.25),
        X("%.0f", u"3", 2.5),
        X("%.0f", u"-3", -2.5),
        X("%.0f", u"1", 0.5),
        X("%.0f", u"10", 9.5),
        X("%.2f", u"2.69", 2.685),  // 2.68500000000000005...
        X("%.2f", u"2.67", 2.675),
        X("%.2f", u"0.99", 0.995),
        X("%.3f", u"0.125", 0.125),
        X("%.2f", u"0.13", 0.125),
        X("%.0n", u"1,235", 1234.5),
        X("%.1n", u"-1,000.0", -999.95 - 1e-9),
        X("%.1m", u"0.3", 0.25),
        X("%.2e", u"1.3E+000", 1.25),
        X("%.1e", u"1E+001", 9.5),
        X("%.2e", u"-6.3E-001", -0.625),
        X("%.2g", u"0.13", 0.125),
        X("%.1f", u"0.0", 0.04),
        X("%.18f", u"0.100000000000000006", 0.1),
        X("%D and %S", u"1 and s", 1, u"s"),
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(c.run(), c.expected) << c.pattern;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.pattern << ": " << e.what();
        }
    }
}

TEST(Format, ErrorsTable) {
    const FormatCase cases[] = {
        X("%d", u"No argument for format '%d'"),
        X("%s %s", u"No argument for format '%s %s'", u"a"),
        X("%2:s", u"No argument for format '%2:s'", u"a", u"b"),
        X("%*d", u"No argument for format '%*d'", 5),
        X("%.*d", u"No argument for format '%.*d'"),
        X("%d", u"Format '%d' invalid or incompatible with argument", u"x"),
        X("%x", u"Format '%x' invalid or incompatible with argument", 1.5),
        X("%s", u"Format '%s' invalid or incompatible with argument", 5),
        X("%f", u"Format '%f' invalid or incompatible with argument", 5),
        X("%c", u"Format '%c' invalid or incompatible with argument", u"str"),
        X("%*d", u"Format '%*d' invalid or incompatible with argument", u"w", 5),
        X("%", u"Format '%' invalid or incompatible with argument"),
        X("abc%", u"Format 'abc%' invalid or incompatible with argument", 1),
        X("%-", u"Format '%-' invalid or incompatible with argument", 1),
        X("%5.", u"Format '%5.' invalid or incompatible with argument", 1),
        X("%z", u"Format '%z' invalid or incompatible with argument", 1),
        X("%999999d", u"Format '%999999d' invalid or incompatible with argument", 1),
        X("%*d", u"Format '%*d' invalid or incompatible with argument", 2000000000, 1),
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.pattern;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.expected) << c.pattern;
        }
    }
}

TEST(Format, PatternTextIsNeverReinterpreted) {
    // A string argument that looks like a pattern stays as it is.
    EXPECT_EQ(Format("[%s]", {u"%d%s%n"}), u"[%d%s%n]");
    EXPECT_EQ(Format(String(u"a\0b%d", 5), {1}), String(u"a\0b1", 4));
}

// ---------------------------------------------------------------- integers

TEST(Numbers, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
    EXPECT_EQ(UIntToStr(std::numeric_limits<UInt64>::max()), u"18446744073709551615");
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(255, 1), u"FF");
    EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
    EXPECT_EQ(IntToHex(0x100000000LL, 1), u"100000000");
    EXPECT_EQ(IntToHex(std::numeric_limits<Int64>::min(), 1), u"8000000000000000");
    EXPECT_EQ(IntToHex(0, 1000).size(), 64u);
}

TEST(Numbers, StrToIntTable) {
    struct Case {
        const char16_t* text;
        bool ok;
        Integer value;
    };
    const Case cases[] = {
        {u"0", true, 0},
        {u"  12", true, 12},
        {u"+7", true, 7},
        {u"-2147483648", true, std::numeric_limits<Integer>::min()},
        {u"2147483647", true, std::numeric_limits<Integer>::max()},
        {u"2147483648", false, 0},
        {u"-2147483649", false, 0},
        {u"$FF", true, 255},
        {u"0x1f", true, 31},
        {u"$FFFFFFFF", true, -1},
        {u"-$10", true, -16},
        {u"$100000000", false, 0},
        {u"12 ", false, 0},
        {u"1a", false, 0},
        {u"", false, 0},
        {u"-", false, 0},
        {u"$", false, 0},
        {u"1.0", false, 0},
        {u"\u0663", false, 0},  // a digit, but not an ASCII one
        {u"99999999999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        Integer v = 12345;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << ToUTF8(c.text);
        if (c.ok) {
            EXPECT_EQ(v, c.value) << ToUTF8(c.text);
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_EQ(StrToIntDef(c.text, -99), -99) << ToUTF8(c.text);
            try {
                StrToInt(c.text);
                ADD_FAILURE() << ToUTF8(c.text);
            } catch (const EConvertError& e) {
                EXPECT_EQ(e.Message(), u"'" + String(c.text) + u"' is not a valid integer value");
            }
        }
    }
}

TEST(Numbers, StrToInt64Limits) {
    EXPECT_EQ(StrToInt64(u"9223372036854775807"), std::numeric_limits<Int64>::max());
    EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
    EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    // A minus sign before a hexadecimal number negates its bit pattern; the smallest value is
    // reached without overflow (an INI file of two lines carries it).
    EXPECT_EQ(StrToInt64(u"-$8000000000000000"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(StrToInt64(u"-0x8000000000000000"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(StrToInt64(u"-$FFFFFFFFFFFFFFFF"), 1);
    EXPECT_EQ(StrToInt64(u"-$10"), -16);
    EXPECT_EQ(StrToInt(u"-$80000000"), std::numeric_limits<Integer>::min());
    EXPECT_EQ(StrToInt64Def(u"x", 5), 5);
}

// ---------------------------------------------------------------- floats

TEST(Numbers, FloatToStrForms) {
    struct Case {
        long double value;
        const char16_t* text;
    };
    const Case cases[] = {
        {1e20L, u"1E20"},
        {1.5e-7L, u"1.5E-7"},
        {0.0001L, u"0.0001"},
        {0.00001L, u"0.00001"},
        {0.000001L, u"1E-6"},
        {123456789012345.0L, u"123456789012345"},
        {1234567890123456.0L, u"1.23456789012346E15"},
        {1e15L, u"1E15"},
        {0.0L, u"0"},
        {-2.5L, u"-2.5"},
        {100.0L, u"100"},
        {0.1, u"0.1"},
        {1.0L / 3, u"0.333333333333333"},
        {2.0L / 3, u"0.666666666666667"},
        {-1e-300L, u"-1E-300"},
        {9.99999999999999999e22L, u"1E23"},
        {std::numeric_limits<long double>::infinity(), u"INF"},
        {-std::numeric_limits<long double>::infinity(), u"-INF"},
        {std::numeric_limits<long double>::quiet_NaN(), u"NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << ToUTF8(c.text);
    EXPECT_EQ(FloatToStr(3.14159L, 3), u"3.14");
    EXPECT_EQ(FloatToStrF(2.5L, 3), u"2.500");
    EXPECT_EQ(FloatToStrF(static_cast<long double>(-1e30), 0), u"-1000000000000000019884624838656");
    EXPECT_EQ(FloatToStrF(1e300L, 2).size(), 304u);  // every digit of a large value
}

// Infinities and NaN read the same through every float conversion and format: the fixed,
// number and money forms as well as the general and scientific ones.
TEST(Numbers, NonFiniteValuesAreSpelledAlike) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    EXPECT_EQ(FloatToStrF(inf, 2), u"INF");
    EXPECT_EQ(FloatToStrF(-inf, 2), u"-INF");
    EXPECT_EQ(FloatToStrF(nan, 2), u"NAN");
    for (const char16_t* pattern : {u"%f", u"%.1n", u"%m", u"%g", u"%e"}) {
        EXPECT_EQ(Format(pattern, {inf}), u"INF") << ToUTF8(pattern);
        EXPECT_EQ(Format(pattern, {-inf}), u"-INF") << ToUTF8(pattern);
        EXPECT_EQ(Format(pattern, {nan}), u"NAN") << ToUTF8(pattern);
    }
}

TEST(Numbers, StrToFloatTable) {
    struct Case {
        const char16_t* text;
        bool ok;
        long double value;
    };
    const Case cases[] = {
        {u"1.5", true, 1.5L},
        {u" -2.5e3 ", true, -2500.0L},
        {u"+4", true, 4.0L},
        {u"1.", true, 1.0L},
        {u".5", true, 0.5L},
        {u"1E-2", true, 0.01L},
        {u"1e+2", true, 100.0L},
        {u"1,5", false, 0},
        {u"1.5.1", false, 0},
        {u"1e", false, 0},
        {u"1e+", false, 0},
        {u"e5", false, 0},
        {u".", false, 0},
        {u"", false, 0},
        {u"abc", false, 0},
        {u"inf", false, 0},
        {u"nan", false, 0},
        {u"0x10", false, 0},
        {u"1e99999", false, 0},
    };
    for (const auto& c : cases) {
        long double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << ToUTF8(c.text);
        if (c.ok) {
            EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.value), 1e-12) << ToUTF8(c.text);
        }
    }
    EXPECT_EQ(StrToFloat(u"1,5", u','), 1.5L);
    EXPECT_EQ(StrToFloatDef(u"x", 2.0L), 2.0L);
    try {
        StrToFloat(u"1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'1,5' is not a valid floating point value");
    }
}

TEST(Numbers, FloatRoundTripIsExactToFifteenDigits) {
    for (long double v : {0.1L, 1234.5678L, 6.02214076e23L, 1.602176634e-19L, -0.000123L}) {
        long double back = StrToFloat(FloatToStr(v));
        EXPECT_NEAR(static_cast<double>(back / v), 1.0, 1e-14) << static_cast<double>(v);
    }
}

TEST(Numbers, ConversionsIgnoreTheLocale) {
    CommaLocale comma;
    ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be set up: scripts/deps installs "
                                   "the locale sources (package \"locales\") that this test compiles one from";
    // The C library itself now writes a comma: what follows shows that the run-time does not.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5");
    EXPECT_EQ(FloatToStr(1.5L), u"1.5");
    EXPECT_EQ(FloatToStr(1.5e-7L), u"1.5E-7");
    EXPECT_EQ(FloatToStrF(2.25L, 2), u"2.25");
    EXPECT_EQ(StrToFloat(u"2.75"), 2.75L);
    EXPECT_FALSE(TryStrToFloat(u"2,75", *std::make_unique<long double>()));
    EXPECT_EQ(Format("%f %e %n", {1.5, 1500.0, 1234.5}), u"1.50 1.50000000000000E+003 1,234.50");
}

// ---------------------------------------------------------------- UTF-8

TEST(Unicode, StrictUTF8DecodingTable) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        String text;
    };
    const Case cases[] = {
        {"ascii", "abc", true, u"abc"},
        {"empty", "", true, u""},
        {"two byte", "\xC3\xA9", true, u"\u00E9"},
        {"three byte", "\xE2\x82\xAC", true, u"\u20AC"},
        {"four byte", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
        {"max", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
        {"nul kept", std::string("a\0b", 3), true, String(u"a\0b", 3)},
        {"overlong nul", "\xC0\x80", false, u""},
        {"overlong slash", "\xE0\x80\xAF", false, u""},
        {"overlong four", "\xF0\x8F\xBF\xBF", false, u""},
        {"surrogate", "\xED\xA0\x80", false, u""},
        {"low surrogate", "\xED\xBF\xBF", false, u""},
        {"beyond max", "\xF4\x90\x80\x80", false, u""},
        {"lead F8", "\xF8\x88\x80\x80\x80", false, u""},
        {"stray continuation", "a\x80", false, u""},
        {"truncated", "\xE2\x82", false, u""},
        {"bad continuation", "\xE2\x28\xA1", false, u""},
        {"byte FF", "\xFF", false, u""},
    };
    for (const auto& c : cases) {
        String out = u"junk";
        EXPECT_EQ(TryUTF8Decode(c.bytes, out), c.ok) << c.name;
        EXPECT_EQ(out, c.text) << c.name;
    }
}

// Damaged text files still load: each byte that does not start a well-formed sequence becomes
// one U+FFFD and decoding goes on after it.
TEST(Unicode, LenientUTF8DecodingReplacesBadBytesOneByOne) {
    const std::pair<std::string, String> cases[] = {
        {"abc", u"abc"},
        {"a\x80" "b", u"a\uFFFDb"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFF\xF0\x9F\x98\x80", u"\uFFFD\U0001F600"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(UTF8DecodeLenient(bytes), text) << bytes;
}

// The decoders widen ASCII in blocks and decode the rest a sequence at a time: a character of
// 2, 3 or 4 bytes, or a damaged sequence, at every position of ASCII texts of 0 to 40 bytes (so
// at every offset in and across the blocks), alone and with the same text again after it.
TEST(Unicode, DecodingAtEveryPositionOfShortTexts) {
    struct Piece {
        const char* name;
        std::string bytes;
        String text;  // what the lenient decoder gives
        bool valid;  // whether the strict one succeeds
    };
    const String bad(1, Char(0xFFFD));
    const Piece pieces[] = {
        {"two bytes", "\xC3\xA9", u"\u00E9", true},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC", true},
        {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", true},
        {"stray continuation", "\x80", bad, false},
        {"byte FF", "\xFF", bad, false},
        {"truncated three", "\xE2\x82", bad + bad, false},
        {"truncated four", "\xF0\x9F\x98", bad + bad + bad, false},
        {"overlong two", "\xC0\xAF", bad + bad, false},
        {"overlong three", "\xE0\x80\xAF", bad + bad + bad, false},
        {"surrogate", "\xED\xA0\x80", bad + bad + bad, false},
        {"beyond last", "\xF4\x90\x80\x80", bad + bad + bad + bad, false},
        {"lead then ASCII", "\xC3" "A", bad + u"A", false},
    };
    for (size_t len = 0; len <= 40; ++len) {
        // ASCII of every kind, NUL and DEL included.
        std::string ascii;
        for (size_t k = 0; k < len; ++k) ascii += static_cast<char>((k * 37 + 1) % 128);
        for (const Piece& piece : pieces) {
            for (size_t pos = 0; pos <= len; ++pos) {
                const std::string bytes = ascii.substr(0, pos) + piece.bytes + ascii.substr(pos);
                String text;
                for (size_t k = 0; k < pos; ++k) text += static_cast<Char>(ascii[k]);
                text += piece.text;
                for (size_t k = pos; k < len; ++k) text += static_cast<Char>(ascii[k]);
                const std::string where = std::string(piece.name) + " at " + std::to_string(pos) + " of " +
                                          std::to_string(len);
                for (int twice = 0; twice < 2; ++twice) {
                    const std::string in = twice ? bytes + bytes : bytes;
                    const String expected = twice ? text + text : text;
                    String strict = u"junk";
                    EXPECT_EQ(TryUTF8Decode(in, strict), piece.valid) << where << " twice " << twice;
                    EXPECT_EQ(strict, piece.valid ? expected : String()) << where << " twice " << twice;
                    EXPECT_EQ(UTF8DecodeLenient(in), expected) << where << " twice " << twice;
                }
            }
        }
        // The ASCII text alone.
        String plain;
        for (char c : ascii) plain += static_cast<Char>(c);
        String strict = u"junk";
        EXPECT_TRUE(TryUTF8Decode(ascii, strict)) << len;
        EXPECT_EQ(strict, plain) << len;
        EXPECT_EQ(UTF8DecodeLenient(ascii), plain) << len;
    }
}

TEST(Unicode, EncodeRoundTripsAndReplacesLoneSurrogates) {
    String all;
    for (char32_t cp : {U'a', U'\u00FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        if (cp >= 0x10000) {
            all.push_back(static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            all.push_back(static_cast<Char>(cp));
        }
    }
    String back;
    ASSERT_TRUE(TryUTF8Decode(UTF8Encode(all), back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(UTF8Encode(String(1, Char(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(UTF8Encode(String{Char(0xDC00), u'x', Char(0xD800)}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(S("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(S("\xE9"), u"\u00E9");  // not UTF-8: taken byte for byte
}

// The encoding one character at a time, as the definition says: the reference for the encoder
// that works in blocks.
static std::string ReferenceUTF8(const String& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            cp = SurrogatePairToCodePoint(s[i], s[i + 1]);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

TEST(Unicode, BlockEncoderEqualsTheCharacterByCharacterEncoding) {
    // Texts around the block size of 4096 bytes: ASCII runs that end at, before and after a
    // block end, followed by characters of 2, 3 and 4 bytes, pairs and lone surrogates.
    const String pieces[] = {u"a", u"\u00E9", u"\u20AC", u"\U0001F600", String(1, Char(0xD800)),
        String(1, Char(0xDC00)), u"\uFFFF", String(1, Char(0))};
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        String s(static_cast<size_t>(4090 + round % 12) * (1 + round % 3) - round % 7, u'x');
        const size_t extra = next() % 40;
        for (size_t k = 0; k < extra; ++k) {
            const String& p = pieces[next() % std::size(pieces)];
            s.insert(next() % (s.size() + 1), p);
        }
        const std::string expected = ReferenceUTF8(s);
        EXPECT_EQ(UTF8Encode(s), expected) << round;
        std::string appended = "head";
        UTF8EncodeAppend(appended, s);
        EXPECT_EQ(appended, "head" + expected) << round;
        std::string joined;
        bool wholeBlocks = true;
        UTF8EncodeBlocks(s, [&](const char* p, size_t n) {
            String check;
            wholeBlocks = wholeBlocks && n > 0 && n <= 4096 && TryUTF8Decode(std::string_view(p, n), check);
            joined.append(p, n);
        });
        EXPECT_EQ(joined, expected) << round;
        EXPECT_TRUE(wholeBlocks) << round;  // every block ends with a whole character
    }
}

// ---------------------------------------------------------------- case and trimming

TEST(Strings, CaseAndCompare) {
    EXPECT_EQ(UpperCase(u"abc\u00E9"), u"ABC\u00E9");
    EXPECT_EQ(LowerCase(u"ABC\u00C9"), u"abc\u00C9");
    EXPECT_EQ(AnsiUpperCase(u"abc\u00E9\u0436"), u"ABC\u00C9\u0416");
    EXPECT_EQ(AnsiLowerCase(u"\u0416X"), u"\u0436x");
    EXPECT_EQ(UpperCaseA("a\xE9z"), "A\xE9Z");
    EXPECT_EQ(LowerCaseA("A\xC9Z"), "a\xC9z");
    EXPECT_LT(CompareStr(u"B", u"a"), 0);
    EXPECT_GT(CompareStr(u"ab", u"a"), 0);
    EXPECT_EQ(CompareText(u"abc", u"ABC"), 0);
    EXPECT_NE(CompareText(u"\u00E9", u"\u00C9"), 0);
    EXPECT_TRUE(SameText(u"Key", u"kEY"));
    EXPECT_FALSE(SameText(u"Key", u"Keys"));
    EXPECT_EQ(AnsiCompareText(u"\u00E9t\u00E9", u"\u00C9T\u00C9"), 0);
    EXPECT_LT(AnsiCompareText(u"apple", u"Banana"), 0);
    EXPECT_GT(AnsiCompareText(u"b", u"A"), 0);
    EXPECT_LT(AnsiCompareText(u"a", u"ab"), 0);
    EXPECT_EQ(AnsiCompareText(String(u"a\0b", 3), String(u"A\0B", 3)), 0);
}

TEST(Strings, Trim) {
    EXPECT_EQ(Trim(u" \t\r\na b\x01 "), u"a b");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(TrimLeft(u"  a "), u"a ");
    EXPECT_EQ(TrimRight(u"  a \n"), u"  a");
    EXPECT_EQ(Trim(u"\u00A0a\u00A0"), u"\u00A0a\u00A0");  // only units up to the blank
}

TEST(Exceptions, MessagesInBothEncodings) {
    Exception e(u"caf\u00E9");
    EXPECT_STREQ(e.what(), "caf\xC3\xA9");
    e.SetMessage(u"x");
    EXPECT_STREQ(e.what(), "x");
    EReadError r(msg::ReadError);
    EXPECT_EQ(r.Message(), u"Stream read error");
    const EStreamError& base = r;
    EXPECT_EQ(base.Message(), u"Stream read error");
}

// ---------------------------------------------------------------- base 64

TEST(Base64, RoundTripsAndStrictDecoding) {
    const struct {
        std::string bytes, text;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
                 {std::string("\x00\xFF\xFE", 3), "AP/+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        std::string back;
        ASSERT_TRUE(TryBase64Decode(c.text, back)) << c.text;
        EXPECT_EQ(back, c.bytes);
    }
    std::string out;
    EXPECT_FALSE(TryBase64Decode("Zm9v!", out));
    EXPECT_FALSE(TryBase64Decode("Zg==Zg", out));
}

// The platform's one conversion between String and QString keeps every code unit, also an
// unpaired surrogate (a broken name or text from a file) and an embedded NUL.
TEST(StringQt, CopiesCodeUnitsBothWays) {
    const String cases[] = {String(), u"plain", String(u"a\0b", 3), u"\xD800x", u"x\xDC00", u"\U0001F600\u00E9"};
    for (const String& s : cases) {
        const QString q = rtl::ToQString(s);
        ASSERT_EQ(static_cast<size_t>(q.size()), s.size());
        EXPECT_EQ(rtl::FromQString(q), s);
    }
}
