// The CSS value and OOXML element helpers shared by the writers and the style fragments, and
// the writers' output buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "style/fmxRVBufferedOutput.h"
#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "foundation/fmxRVClasses.h"

TEST(CSSValues, PointSizes) {
    // The L suffix keeps each literal in long double, so 10.05 is not first rounded to the nearest
    // double. Two decimals are kept and closing zeros dropped: 10.996 rounds to 11.00 and comes
    // out as 11pt.
    const struct { long double In; const char* Out; } cases[] = {
        {10, "10pt"}, {10.5L, "10.5pt"}, {10.05L, "10.05pt"}, {10.25L, "10.25pt"}, {10.996L, "11pt"},
        {-14.15L, "-14.15pt"}, {-0.5L, "-0.5pt"}, {0, "0pt"}};
    for (const auto& c : cases) EXPECT_EQ(RVGetCSSPointSize(c.In), c.Out) << (double)c.In;
}

TEST(CSSValues, Colours) {
    // The top byte is alpha, then come red, green and blue. The value 0 means no colour: HTML gets
    // an empty string for it, CSS the word transparent.
    EXPECT_EQ(RVGetHTMLColor(0xFF1A2B3C), "#1a2b3c");
    EXPECT_EQ(RVGetHTMLColor(0xFF1A2B3C, true), "\"#1a2b3c\"");
    EXPECT_EQ(RVGetHTMLColor(0), "");
    EXPECT_EQ(RVGetCSSColor(0), "transparent");
    EXPECT_EQ(RVGetCSSColorWithOpacity(0, 50000), "transparent");
    EXPECT_EQ(RVGetCSSColorWithOpacity(0xFF102030, 100000), "#102030");
    // Full opacity is 100000, so 25000 gives 0.25, and 0x10, 0x20, 0x30 become 16, 32, 48.
    EXPECT_EQ(RVGetCSSColorWithOpacity(0xFF102030, 25000), "rgba(16,32,48,0.25)");
    // At full opacity the colour's own alpha still counts: 0x80 is 128, and 128 / 255 = 0.50196 is
    // written as 0.5.
    EXPECT_EQ(RVGetCSSColorWithOpacity(0x80102030, 100000), "rgba(16,32,48,0.5)");
}

TEST(CSSValues, FontFamilyAndDirection) {
    EXPECT_EQ(RVGetCSSFontFamily(u"courier new"), u"'Courier New', 'Courier', monospace");
    EXPECT_EQ(RVGetCSSFontFamily(u"My Font"), u"'My Font'");
    // The space after each escape closes its hexadecimal number. Without it, \22 and the letter b
    // behind it would be read as one number, 22b.
    EXPECT_EQ(RVGetCSSFontFamily(u"a\"b\\c\n"), u"'a\\22 b\\5C c\\A '");
    EXPECT_EQ(RVGetCSSDirection(rvbdLeftToRight), "ltr");
    EXPECT_EQ(RVGetCSSDirection(rvbdRightToLeft), "rtl");
    EXPECT_EQ(RVGetCSSDirection(rvbdUnspecified), "inherit");
}

TEST(OOXMLHelpers, Elements) {
    EXPECT_EQ(RVGetOOXMLOnOffTag("b", true), "<w:b/>");
    EXPECT_EQ(RVGetOOXMLOnOffTag("b", false), "<w:b w:val=\"0\"/>");
    EXPECT_EQ(RVGetOOXMLIntValTag("sz", -3), "<w:sz w:val=\"-3\"/>");
    // With true, opaque black and no colour both become auto; with false, black is written out.
    EXPECT_EQ(RVGetOOXMLColor(0xFF000000, true), "auto");
    EXPECT_EQ(RVGetOOXMLColor(0, true), "auto");
    EXPECT_EQ(RVGetOOXMLColor(0xFF000000, false), "000000");
    EXPECT_EQ(RVGetOOXMLColor(0x7Fa1b2c3, true), "A1B2C3");
    EXPECT_EQ(RVGetOOXMLColorValTag("color", 0xFF010203), "<w:color w:val=\"010203\"/>");
}

TEST(OOXMLHelpers, Escaping) {
    EXPECT_EQ(RVEscapeXMLStr("a&<>\"'", false), "a&amp;&lt;&gt;\"'");
    EXPECT_EQ(RVEscapeXMLStr("\"'", true), "&quot;&apos;");
    // U+0001, the line feed and U+FFFE each become one question mark, while the tab passes. The
    // multi-line form below also keeps line feeds and carriage returns, and leaves the quote
    // unescaped.
    EXPECT_EQ(RVEncodeOOXMLStr(u"x\u0001\t\n\uFFFE\u00E9\""), "x?\t??\xC3\xA9&quot;");
    EXPECT_EQ(RVEncodeOOXMLMultiLineStr(u"x\u0001\t\n\r\u000B\""), "x?\t\n\r?\"");
    EXPECT_EQ(RVGetOOXMLFontsTag(u"F<"),
        "<w:rFonts w:ascii=\"F&lt;\" w:hAnsi=\"F&lt;\" w:cs =\"F&lt;\" w:eastAsia=\"F&lt;\"/>");
}

// The writers' output buffer: pieces written, appended through its string, written into room
// reserved in it, or written to the stream it hands out reach the stream once each and in
// order, whatever their sizes beside the buffer's and however full the buffer is.
TEST(BufferedOutput, PiecesReachTheStreamOnceAndInOrder) {
    enum TWay { wayWrite, wayText, wayReserve, wayStream };
    const char* const wayNames[] = {"Write", "Buffer/Check", "Reserve/Commit", "Stream"};
    // Short pieces are copied in moves of their own sizes: each size up to and past 32.
    const size_t sizes[] = {0, 1, 2, 3, 4, 7, 8, 15, 16, 17, 31, 32, 33, 100, 32767, 32768, 32769, 70000};
    char fill = 0;
    // The counter runs on from piece to piece with an extra step of 7, so a piece does not simply
    // continue the alphabet of the one before, and a lost or swapped piece shows up in the
    // comparison.
    auto piece = [&fill](size_t n) {
        std::string s(n, ' ');
        for (char& c : s) c = static_cast<char>('a' + (fill++ % 26));
        fill = static_cast<char>(fill + 7);
        return s;
    };
    auto put = [](TRVBufferedOutput& out, TWay way, const std::string& s) {
        switch (way) {
        case wayWrite: out.Write(s); break;
        case wayText:
            out.Buffer() += s;
            out.Check();
            break;
        case wayReserve: {
            // Commit takes the address just past the last byte written, which for an empty piece
            // is the reserved address itself.
            char* p = out.Reserve(s.size());
            if (!s.empty()) std::memcpy(p, s.data(), s.size());
            out.Commit(p + s.size());
            break;
        }
        case wayStream:
            if (!s.empty()) out.Stream()->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
            break;
        }
    };
    // Two fill levels, four ways first, four ways second and 18 by 18 sizes make 10368 runs.
    for (size_t before : {size_t(0), size_t(32000)}) {
        for (TWay first : {wayWrite, wayText, wayReserve, wayStream}) {
            for (TWay second : {wayWrite, wayText, wayReserve, wayStream}) {
                for (size_t a : sizes) {
                    for (size_t b : sizes) {
                        TRVMemoryStream m;
                        std::string expected;
                        {
                            TRVBufferedOutput out(&m);
                            const std::string p0 = piece(before), p1 = piece(a), p2 = piece(b), p3 = piece(40);
                            out.Write(p0);
                            put(out, first, p1);
                            put(out, second, p2);
                            put(out, first, p3);
                            expected = p0 + p1 + p2 + p3;
                        }  // the destructor writes what is left
                        const std::string written(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
                        // The strings can reach 32000 + 70000 + 70000 + 40 = 172040 bytes, so they
                        // are compared as a truth value and only their lengths are printed.
                        ASSERT_TRUE(written == expected)
                            << wayNames[first] << " " << a << ", " << wayNames[second] << " " << b << " after " << before
                            << ": " << written.size() << " bytes written of " << expected.size();
                    }
                }
            }
        }
    }
}
