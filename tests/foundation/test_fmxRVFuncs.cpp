/*
 * Pins down the exact results of the basic helpers for rounding, tolerant coordinate comparison,
 * rectangles, unit conversion, text filtering, numbering and URL coding. Most tests run a table of
 * inputs or a few direct calls and compare with fixed answers, so a change in rounding mode,
 * tolerance or escape order shows up at once. Each test builds its own data, and none depends on
 * another having run. Edge values such as zero divisors, NaN, the Integer limits and empty text
 * have defined answers here that callers may rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/fmxRVFuncs.h"

using rtl::S;

TEST(RVFuncs, MulDivRoundsHalfAwayFromZero) {
    // Halves move away from zero: 3*5/2 is 7.5 and gives 8, and -7.5 gives -8, while 7/3 goes to
    // the nearest value, 2. A zero divisor answers -1, the same value as a quotient that is out of
    // range.
    struct { Integer A, B, C, Expected; } Cases[] = {
        {3, 5, 2, 8}, {-3, 5, 2, -8}, {1, 1, 0, -1}, {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 1, 3, 2},
        {-7, 1, 3, -2}, {3, 5, -2, -8},
        // The product is computed in 64 bits: no overflow before the division.
        {2000000000, 3, 4, 1500000000}, {65536, 65536, 65536, 65536},
        // A quotient outside the Integer range is answered as an error, not wrapped.
        {2000000000, 2000000000, 1, -1}};
    for (const auto& C : Cases)
        EXPECT_EQ(RVMulDiv(C.A, C.B, C.C), C.Expected) << C.A << "*" << C.B << "/" << C.C;
}

TEST(RVFuncs, RoundingIsHalfToEven) {
    // Unlike RVMulDiv, an exact half goes to the even neighbour, so 1.5 and 2.5 both give 2.
    EXPECT_EQ(RVRoundCoord(0.5f), 0);
    EXPECT_EQ(RVRoundCoord(1.5f), 2);
    EXPECT_EQ(RVRoundCoord(2.5f), 2);
    EXPECT_EQ(RVRoundCoord(-2.5f), -2);
    EXPECT_EQ(RVRoundCoord(2.6f), 3);
    EXPECT_EQ(RVRoundFloat(3.5), 4);
    // Values beyond the Integer range stop at its limit and NaN becomes 0; a plain cast would be
    // undefined behaviour for both.
    EXPECT_EQ(RVRoundFloat(1e300), std::numeric_limits<Integer>::max());
    EXPECT_EQ(RVRoundFloat(std::nan("")), 0);
}

// Rounding of long doubles: values a double holds (most come from doubles) and values it does
// not, halves of both signs, the ends of the Integer range and beyond them.
TEST(RVFuncs, RoundToIntegerTable) {
    constexpr Integer kMax = std::numeric_limits<Integer>::max(), kMin = std::numeric_limits<Integer>::min();
    // At the edges the tie rule and the clamp meet: 2147483646.5 goes down to the even 2147483646,
    // while 2147483647.5 would go up to 2147483648 and is held at kMax. The rows marked as not
    // doubles need a long double more precise than double; in a double, 0.5 + 1e-19 is exactly 0.5
    // and would round to 0 instead of 1.
    struct { long double V; Integer Expected; } Cases[] = {
        {0.0L, 0}, {-0.0L, 0}, {0.5L, 0}, {-0.5L, 0}, {1.5L, 2}, {-1.5L, -2}, {2.5L, 2}, {-2.5L, -2},
        {3.5L, 4}, {-3.5L, -4}, {0.49999999999999994L, 0}, {-0.49999999999999994L, 0},
        {0.5000000000000001L, 1}, {-0.5000000000000001L, -1}, {2.4999L, 2}, {-2.5001L, -3},
        {1234.5L, 1234}, {1235.5L, 1236}, {-1234.5L, -1234}, {-1235.5L, -1236}, {7.0L, 7}, {-7.0L, -7},
        {1e-300L, 0}, {-1e-300L, 0},
        // Not doubles: the long double's own precision decides.
        {0.5L + 1e-19L, 1}, {-(0.5L + 1e-19L), -1}, {2.5L - 1e-18L, 2}, {1073741824.5L + 1e-10L, 1073741825},
        // The ends of the range and beyond.
        {2147483647.0L, kMax}, {2147483646.5L, 2147483646}, {2147483647.4L, kMax}, {2147483647.5L, kMax},
        {2147483648.0L, kMax}, {1e300L, kMax}, {-2147483648.0L, kMin}, {-2147483647.5L, kMin},
        {-2147483648.5L, kMin}, {-2147483649.0L, kMin}, {-1e300L, kMin},
        {std::numeric_limits<long double>::infinity(), kMax}, {-std::numeric_limits<long double>::infinity(), kMin},
        {std::numeric_limits<long double>::quiet_NaN(), 0}};
    for (const auto& C : Cases) EXPECT_EQ(RVRoundToInteger(C.V), C.Expected) << static_cast<double>(C.V);
    // Every half between -1000.5 and 1000.5 goes to the even neighbour, from doubles and floats.
    for (int k = -1001; k <= 1000; ++k) {
        const double v = k + 0.5;
        // v lies between k and k + 1, so the even one of the two is expected. For k = -3, v is
        // -2.5 and the answer is -2; the remainder of a negative odd number is -1, so comparing
        // with 0 works for both signs.
        const Integer even = (k % 2 == 0) ? k : k + 1;
        EXPECT_EQ(RVRoundToInteger(v), even) << v;
        EXPECT_EQ(RVRoundFloat(v), even) << v;
        // Halves of this size are exact in a float, so the cast cannot move a value off the tie.
        EXPECT_EQ(RVRoundCoord(static_cast<float>(v)), even) << v;
    }
}

TEST(RVFuncs, CoordinateTolerance) {
    // Differences up to 0.0009 count as equal here and 0.002 does not. The strict tests need a
    // difference beyond the tolerance, and the "or equal" tests accept one within it: 0.9995 is
    // still greater than or equal to 1, but 1.0005 is not greater than 1.
    EXPECT_TRUE(RVCoordEqual(1.0f, 1.0005f));
    EXPECT_FALSE(RVCoordEqual(1.0f, 1.002f));
    EXPECT_FALSE(RVCoordGreater(1.0005f, 1.0f));
    EXPECT_TRUE(RVCoordGreater(1.002f, 1.0f));
    EXPECT_TRUE(RVCoordGreaterOrEqual(0.9995f, 1.0f));
    EXPECT_FALSE(RVCoordGreaterOrEqual(0.998f, 1.0f));
    EXPECT_TRUE(RVCoordIsZero(-0.0009f));
    EXPECT_FALSE(RVCoordIsNegative(-0.0009f));
    EXPECT_TRUE(RVCoordIsNegative(-0.002f));
    EXPECT_FALSE(RVCoordIsPositive(0.0009f));
    EXPECT_TRUE(RVCoordIsPositive(0.002f));
    EXPECT_TRUE(RVCoordIsZeroOrNegative(0.0009f));
    EXPECT_FALSE(RVCoordIsZeroOrNegative(0.002f));
    EXPECT_TRUE(RVCoordIsZeroOrPositive(-0.0009f));
    EXPECT_FALSE(RVCoordIsZeroOrPositive(-0.002f));
    // The comparison answers -1 when the first is the greater one.
    EXPECT_EQ(RVCompareCoords(2, 1), -1);
    EXPECT_EQ(RVCompareCoords(1, 2), 1);
    EXPECT_EQ(RVCompareCoords(1, 1.0005f), 0);
    // The coarse comparison is about ten times wider: 0.009 apart is equal, 0.02 is not.
    EXPECT_TRUE(RVFloatEqualCoarse(10.0, 10.009));
    EXPECT_FALSE(RVFloatEqualCoarse(10.0, 10.02));
    EXPECT_EQ(RVSign(-7), -1);
    EXPECT_EQ(RVSign(0), 0);
    EXPECT_EQ(RVSign(9), 1);
}

TEST(RVFuncs, PointInBoundsIsHalfOpen) {
    // Arguments are the point, then left, top, width and height, so this box spans 10 to 15 and 20
    // to 25.
    EXPECT_TRUE(RVPointInBounds(10, 20, 10, 20, 5, 5));      // left/top edge
    EXPECT_FALSE(RVPointInBounds(15, 22, 10, 20, 5, 5));     // right edge
    EXPECT_FALSE(RVPointInBounds(12, 25, 10, 20, 5, 5));     // bottom edge
    EXPECT_TRUE(RVPointInBounds(9.9995f, 22, 10, 20, 5, 5)); // within the tolerance left of it
    // The tolerance shifts the right edge as well: 14.9995 counts as 15, which is already outside.
    // Adjoining boxes therefore do not both claim a point on their common edge.
    EXPECT_FALSE(RVPointInBounds(14.9995f, 22, 10, 20, 5, 5));
    EXPECT_TRUE(RVPointInBounds(14.99f, 24.99f, 10, 20, 5, 5));
}

TEST(RVFuncs, Rectangles) {
    // The last two numbers are a width and height here, giving 1+3 and 2+4; RVMakeRectF takes them
    // as right and bottom.
    EXPECT_EQ(RVMakeRectFBounds(1, 2, 3, 4), (fmx::TRectF{1, 2, 4, 6}));
    EXPECT_EQ(RVMakeRectF(1, 2, 3, 4), (fmx::TRectF{1, 2, 3, 4}));
    EXPECT_TRUE(RVIsRectFZero({0.0005f, -0.0005f, 0, 0}));
    EXPECT_FALSE(RVIsRectFZero({0, 0, 0.01f, 0}));
    fmx::TRectF R{0, 0, 10, 10};
    RVInflateRectF(R, 2, 1);
    EXPECT_EQ(R, (fmx::TRectF{-2, -1, 12, 11}));
    RVOffsetRectF(R, 2, 1);
    EXPECT_EQ(R, (fmx::TRectF{0, 0, 14, 12}));
    // Without an overlap the result is false and R is reset to an empty rectangle, so the old
    // contents of R do not survive.
    EXPECT_FALSE(RVIntersectRectF(R, {0, 0, 5, 5}, {6, 6, 8, 8}));
    EXPECT_EQ(R, fmx::TRectF{});
    EXPECT_TRUE(RVUnionRectF(R, {0, 0, 5, 5}, {6, 6, 8, 8}));
    EXPECT_EQ(R, (fmx::TRectF{0, 0, 8, 8}));
}

TEST(RVFuncs, ResolutionsAndUnits) {
    // Horizontal and vertical resolutions differ on purpose, so swapped axes would give wrong
    // numbers. Each conversion multiplies by the target resolution and divides by the source one:
    // 96 * 600 / 96 = 600 across and 120 * 300 / 120 = 300 down.
    TRVScreenAndDevice SD{96, 120, 600, 300, 72};
    EXPECT_FLOAT_EQ(RVScreenToDeviceX(SD, 96), 600);
    EXPECT_FLOAT_EQ(RVScreenToDeviceY(SD, 120), 300);
    EXPECT_FLOAT_EQ(RVDocumentToDeviceX(SD, 72), 600);
    EXPECT_FLOAT_EQ(RVDocumentToDeviceY(SD, 72), 300);
    EXPECT_FLOAT_EQ(RVDeviceToScreenX(SD, 600), 96);
    EXPECT_FLOAT_EQ(RVDeviceToScreenY(SD, 300), 120);
    fmx::TRectF R{600, 300, 1200, 600};
    // Converts in place, each edge by its own axis: 1200 * 96 / 600 = 192 and 600 * 120 / 300 =
    // 240.
    RVDeviceToScreenRect(R, SD);
    EXPECT_EQ(R, (fmx::TRectF{96, 120, 192, 240}));
    // With no control the resolution falls back to 96, which leaves 96-based pixels unchanged in
    // the next check.
    EXPECT_EQ(RVGetControlPPI(nullptr), 96);
    EXPECT_FLOAT_EQ(RVPixel96ToControl(nullptr, 8), 8);
    EXPECT_FLOAT_EQ(RVPixel96ToPPI(144, 8), 12);

    EXPECT_EQ(RVUnitsPerInch(rvuCentimeters, 0), 2.54L);
    EXPECT_EQ(RVUnitsPerInch(rvuPixels, 120), 120);
    EXPECT_EQ(RVUnitsPerInch(static_cast<TRVUnits>(42), 120), 1);  // unknown counts as inches
    // An inch is 1440 twips, so a point is 20 and a pixel at 96 per inch is 15.
    EXPECT_EQ(RVUnitsToTwips(rvuInches, 96, 1), 1440);
    EXPECT_EQ(RVUnitsToTwips(rvuPoints, 96, 12), 240);
    EXPECT_EQ(RVUnitsToTwips(rvuCentimeters, 96, 2.54L), 1440);
    EXPECT_EQ(RVUnitsToTwips(rvuPixels, 96, 1), 15);
    // 1440 / 2880 px-per-inch = 0.5 twips and 3 × 0.5: halves go to the even neighbour.
    EXPECT_EQ(RVUnitsToTwips(rvuPixels, 2880, 1), 0);
    EXPECT_EQ(RVUnitsToTwips(rvuPixels, 2880, 3), 2);
    EXPECT_EQ(RVUnitsToEMU(rvuMillimeters, 96, 25.4L), 914400);
    EXPECT_NEAR(static_cast<double>(RVTwipsToUnits(1440, rvuMillimeters, 96)), 25.4, 1e-12);
    EXPECT_NEAR(static_cast<double>(RVConvertUnits(1, rvuInches, rvuPixels, 120)), 120, 1e-12);
    EXPECT_NEAR(static_cast<double>(RVConvertUnits(96, rvuPixels, rvuPoints, 96)), 72, 1e-12);
    EXPECT_NEAR(static_cast<double>(RVUnitsToPixels(72, rvuPoints, 96, 0)), 96, 1e-12);
    // The third argument is the resolution of the result and the fourth that of pixel input: 60
    // pixels at 120 per inch are half an inch, or 48 at 96. For points, as in the line before, the
    // fourth is not needed and may be 0.
    EXPECT_NEAR(static_cast<double>(RVUnitsToPixels(60, rvuPixels, 96, 120)), 48, 1e-12);
    EXPECT_FLOAT_EQ(RVGetSubSuperScriptSize(12), 8);
}

TEST(RVFuncs, UnderlineWidth) {
    EXPECT_FLOAT_EQ(RVGetUnderlineWidth(22.9f), 1);
    EXPECT_FLOAT_EQ(RVGetUnderlineWidth(38), 3);
    EXPECT_FLOAT_EQ(RVGetUnderlineWidth(-38), 3);
    EXPECT_FLOAT_EQ(RVGetUnderlineWidth(23), 2);
    EXPECT_FLOAT_EQ(RVGetUnderlineWidth(30.5f), 2.5f);  // not an integer division
}

TEST(RVFuncs, ControlCharacterFilters) {
    // The NUL is added as a Char because one inside the literal would end the text there. The four
    // units from NUL to U+FFFF are all replaced below, while the tab and U+00E9 stay.
    const String Src = String(u"a\tb\nc\rd") + Char(0) + Char(0x1F) + Char(0xFFFE) + Char(0xFFFF) + u"\u00E9";
    EXPECT_EQ(RVReplaceControlCharsW(Src), u"a\tb?c?d????\u00E9");
    EXPECT_EQ(RVReplaceControlCharsKeepCRLFW(Src + u"\x0B\x0C"), u"a\tb\nc\rd????\u00E9??");
    // The explicit length of 6 covers every byte of the literal; the byte 0xE9 is above the
    // control range and is kept.
    EXPECT_EQ(RVReplaceControlCharsA(std::string("a\tb\n\x01\xE9", 6)), std::string("a\tb??\xE9"));
    // A tab becomes a fixed number of spaces, not a move to the next tab stop, and a count of 0
    // removes tabs altogether.
    EXPECT_EQ(RVReplaceTabsWithSpaces(u"a\tb", 4), u"a    b");
    EXPECT_EQ(RVReplaceTabsWithSpaces(u"\ta\t\tb\t", 0), u"ab");
    EXPECT_EQ(RVReplaceTabsWithSpaces(u"no tabs \u00E9", 4), u"no tabs \u00E9");
    EXPECT_EQ(RVReplaceTabsWithSpaces(u"", 4), u"");
    String T = u"a<b>c\u00E9\u0100";
    TRVAnsiCharSet Set{'<', '>'};
    // The set holds 8-bit characters only, so U+0100 cannot be a member and must pass through
    // unchanged.
    RVReplaceCharsInSetW(T, u'_', Set);
    EXPECT_EQ(T, u"a_b_c\u00E9\u0100");
}

TEST(RVFuncs, EscapeXMLCharsAmpersandFirst) {
    EXPECT_EQ(RVEscapeXMLChars(u"a&b<c>d\"e'f"), u"a&amp;b&lt;c&gt;d&quot;e&apos;f");
    // An existing entity is escaped again: the ampersand goes first.
    EXPECT_EQ(RVEscapeXMLChars(u"&lt;"), u"&amp;lt;");
    // Control characters are filtered as well as escaped: U+0001 is not allowed in XML 1.0 and
    // becomes a question mark, while the tab is kept.
    EXPECT_EQ(RVEscapeXMLChars(String(u"x\ty") + Char(1)), u"x\ty?");
}

TEST(RVFuncs, HintAttribute) {
    // An empty hint gives no attribute at all, not one with an empty value.
    EXPECT_EQ(RVMakeHintAttribute(rvsfHTML, u""), u"");
    EXPECT_EQ(RVMakeHintAttribute(rvsfRTF, u""), u"");
    // The first of two adjoining spaces becomes a non-breaking one, because HTML would otherwise
    // show the pair as a single space.
    EXPECT_EQ(RVMakeHintAttribute(rvsfHTML, u"a \"b\" & c  d"), u"title=\"a &quot;b&quot; &amp; c&nbsp; d\"");
    // Double quotes delimit the RTF argument, so those inside the hint turn into single ones.
    EXPECT_EQ(RVMakeHintAttribute(rvsfRTF, u"say \"hi\""), u"\\o \"say 'hi'\"");
    EXPECT_EQ(RVMakeHintAttribute(rvsfDocX, u"<a'>"), u"w:tooltip=\"&lt;a&apos;&gt;\"");
    EXPECT_EQ(RVMakeHintAttribute(rvsfText, u"<x>"), u"<x>");
}

TEST(RVFuncs, AppendWithSeparator) {
    String W;
    // The separator is written only between two non-empty parts: nothing precedes the first "a",
    // and appending an empty string adds no stray comma.
    RVAppendWithSeparatorW(W, u"a", u", ");
    RVAppendWithSeparatorW(W, u"", u", ");
    RVAppendWithSeparatorW(W, u"b", u", ");
    EXPECT_EQ(W, u"a, b");
    RVAppendWithSpaceW(W, u"c");
    EXPECT_EQ(W, u"a, b c");
    AnsiString A;
    RVAppendWithSpaceA(A, "");
    RVAppendWithSpaceA(A, "x");
    RVAppendWithSpaceA(A, "y");
    EXPECT_EQ(A, "x y");
}

TEST(RVFuncs, Numbering) {
    // Letters count without a zero digit, so Z is followed by AA. 702 is 26*26 + 26, or "ZZ"; with
    // 24 Greek letters it is 1*576 + 5*24 + 6, the first, fifth and sixth letters. Zero and
    // negative numbers come back as plain decimal text, and Roman numbers past 3999 simply repeat
    // M.
    struct { Integer N; const char16_t *Roman, *Alpha, *Greek; } Cases[] = {
        {1, u"I", u"A", u"\u03B1"},
        {4, u"IV", u"D", u"\u03B4"},
        {17, u"XVII", u"Q", u"\u03C1"},
        {18, u"XVIII", u"R", u"\u03C3"},   // final sigma is skipped
        {24, u"XXIV", u"X", u"\u03C9"},
        {25, u"XXV", u"Y", u"\u03B1\u03B1"},
        {26, u"XXVI", u"Z", u"\u03B1\u03B2"},
        {27, u"XXVII", u"AA", u"\u03B1\u03B3"},
        {28, u"XXVIII", u"AB", u"\u03B1\u03B4"},
        {600, u"DC", u"WB", u"\u03C9\u03C9"},
        {702, u"DCCII", u"ZZ", u"\u03B1\u03B5\u03B6"},
        {703, u"DCCIII", u"AAA", u"\u03B1\u03B5\u03B7"},
        {1994, u"MCMXCIV", u"BXR", u"\u03B3\u03BB\u03B2"},
        {4000, u"MMMM", u"EWV", u"\u03B6\u03C7\u03C0"},
        {0, u"0", u"0", u"0"},
        {-5, u"-5", u"-5", u"-5"}};
    for (const auto& C : Cases) {
        EXPECT_EQ(RVIntToRoman(C.N), C.Roman) << C.N;
        EXPECT_EQ(RVIntToAlpha(C.N), C.Alpha) << C.N;
        EXPECT_EQ(RVIntToGreek(C.N), C.Greek) << C.N;
    }
    // 24 × 24 + 24 = 600 is the last two-letter Greek number; 601 starts three letters.
    EXPECT_EQ(RVIntToGreek(601), u"\u03B1\u03B1\u03B1");
    // U+03C2 is the final sigma. It sits between rho and sigma in Unicode, so adding an offset to
    // alpha without a skip would produce it.
    for (Integer N = 1; N < 2000; ++N) {
        for (Char C : RVIntToGreek(N)) EXPECT_NE(C, 0x03C2) << N;
    }
    // The largest Integer must convert without overflowing on the way.
    EXPECT_EQ(RVIntToAlpha(std::numeric_limits<Integer>::max()), u"FXSHRXW");
}

TEST(RVFuncs, DecodeURL) {
    // Escapes are decoded to bytes and read together as UTF-8. In "%C3%20" the first byte lacks
    // its continuation, so both escapes stay as written. Line breaks are decoded only when
    // AllowCRLF is set, and a refused one does not stop its neighbours from being decoded.
    struct { const char16_t* In; bool AllowCRLF; const char16_t* Out; } Cases[] = {
        {u"a%20b", false, u"a b"},
        {u"caf%C3%A9", false, u"caf\u00E9"},
        {u"%C3%A9x", false, u"\u00E9x"},
        {u"a%0Ab", false, u"a%0Ab"},
        {u"a%0Ab", true, u"a\nb"},
        {u"a%0D%0Ab", false, u"a%0D%0Ab"},
        {u"x%C3%A9%0A%C3%A9", false, u"x\u00E9%0A\u00E9"},
        {u"a+b+c", false, u"a b+c"},       // plus signs in the last two positions stay
        {u"a+b", false, u"a+b"},
        {u"a+bc", false, u"a bc"},
        {u"++", false, u"++"},             // two characters or fewer: unchanged
        {u"%2", false, u"%2"},
        {u"%41", false, u"A"},
        {u"%4G1", false, u"%4G1"},
        {u"%e2%82%ac!", false, u"\u20AC!"},
        {u"%25%32%30", false, u"%20"},     // decoding runs once
        {u"a%FFb", false, u"a%FFb"},       // bytes that are not UTF-8 stay escaped
        {u"%C3%20", false, u"%C3%20"},
        {u"%F0%9F%98%80", false, u"\U0001F600"},
        {u"ab%", false, u"ab%"},
        {u"ab%4", false, u"ab%4"}};
    for (const auto& C : Cases)
        EXPECT_EQ(RVDecodeURL(C.In, C.AllowCRLF), C.Out) << rtl::ToUTF8(C.In);
}

TEST(RVFuncs, EncodeURL) {
    EXPECT_EQ(RVEncodeURLChars(u"a b"), u"a%20b");
    // Text starting with lowercase "data:" is returned as it is, even with a space in it; the
    // prefix is matched by case, so "Data:" below is encoded normally.
    EXPECT_EQ(RVEncodeURLChars(u"data:image/png;base64,ab+c/d= x"), u"data:image/png;base64,ab+c/d= x");
    EXPECT_EQ(RVEncodeURLChars(u"Data:a+b"), u"Data:a%2Bb");
    EXPECT_EQ(RVEncodeURLChars(u"\n\r \"%+a\u00E9"), u"%0A%0D%20%22%25%2Ba\u00E9");
    // This variant escapes spaces and line breaks even in a data URL, but leaves quotes, percent
    // and plus signs alone.
    EXPECT_EQ(RVEncodeURLWhitespace(u"data:a b\n\"%+"), u"data:a%20b%0A\"%+");
    // Encoding then decoding gives the text back.
    const String T = u"a b+c%d\"e";
    // The round trip works because percent and plus are escaped too: a bare "+" could come back as
    // a space and "%d" could be taken for an escape.
    EXPECT_EQ(RVDecodeURL(RVEncodeURLChars(T), false), T);
}

TEST(RVFuncs, FileURLToPath) {
    // The prefix matches in any case, and a drive letter after it selects backslashes. Percent
    // escapes are not decoded here.
    EXPECT_EQ(RVFileURLToPath(u"FILE:///C:/Docs/a%20b.png"), u"C:\\Docs\\a%20b.png");
    EXPECT_EQ(RVFileURLToPath(u"file:\\\\d:\\x/y"), u"d:\\x\\y");
    EXPECT_EQ(RVFileURLToPath(u"file:///home/user/pic.png"), u"/home/user/pic.png");
    // A host name is not dropped; it becomes the first folder of the path.
    EXPECT_EQ(RVFileURLToPath(u"file://localhost/x"), u"/localhost/x");
    EXPECT_EQ(RVFileURLToPath(u"http://host/a"), u"http://host/a");
    EXPECT_EQ(RVFileURLToPath(u"fil"), u"fil");
}

namespace {
struct FakeGraphic {
    int Id;
    // Reads Other without a null test, so RVGraphicsAreEqual has to settle null pointers before it
    // calls this.
    bool Equals(const FakeGraphic* Other) const { return Other->Id == Id; }
};
}  // namespace

TEST(RVFuncs, ObjectsAndTags) {
    FakeGraphic A{1}, B{1}, C{2};
    // A typed null pointer is used so that both arguments have the type FakeGraphic*.
    FakeGraphic* Null = nullptr;
    EXPECT_TRUE(RVGraphicsAreEqual(Null, Null));
    EXPECT_FALSE(RVGraphicsAreEqual(&A, Null));
    EXPECT_FALSE(RVGraphicsAreEqual(Null, &A));
    EXPECT_TRUE(RVGraphicsAreEqual(&A, &B));
    EXPECT_FALSE(RVGraphicsAreEqual(&A, &C));

    auto P = std::make_unique<int>(5);
    RVFreeAndNil(P);
    EXPECT_EQ(P, nullptr);

    TRVTag T;
    RVCopyTag(u"Tag", T);
    EXPECT_TRUE(RVAreTagsEqual(T, u"Tag"));
    EXPECT_FALSE(RVAreTagsEqual(T, u"tag"));
    AnsiString X = "x", Y = "y";
    RVSwapA(X, Y);
    EXPECT_EQ(X + Y, "yx");
    EXPECT_TRUE(RVIsNotVerticalFontName(u"Arial"));
    // Windows marks vertical fonts with a leading "@". An empty name also answers false.
    EXPECT_FALSE(RVIsNotVerticalFontName(u"@MS Mincho"));
    EXPECT_FALSE(RVIsNotVerticalFontName(u""));
    EXPECT_TRUE(RVGetKeyboardShiftState().Empty());
    (void)RVGetMousePos();
}
