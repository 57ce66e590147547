// Text files in UTF-8 and UTF-16 (either byte order, told by the byte-order mark) read by the
// string lists and INI files.
#include <gtest/gtest.h>

#include <string>

#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

using namespace rtl;

namespace {

// The UTF-16 bytes of Text in one byte order, after the mark.
std::string Utf16(const String& Text, bool Little) {
    std::string r = Little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
    // Works on 16-bit code units, not characters: a surrogate pair goes out as two units, high one
    // first in both byte orders, and a lone surrogate passes through unchanged. U+0416 becomes 16
    // 04 in little-endian and 04 16 in big-endian.
    for (Char c : Text) {
        char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        r += Little ? lo : hi;
        r += Little ? hi : lo;
    }
    return r;
}

}  // namespace

// The mark selects the decoding, and bytes without one are taken as UTF-8. Bad input never fails:
// a stray byte, a lone surrogate or half a code unit each becomes U+FFFD. A single 0xFF is too
// short for a mark, so it counts as damaged UTF-8.
TEST(TextFileEncodings, DecodeTable) {
    struct Case {
        const char* name;
        std::string bytes;
        String text;
    } cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBFz\xC3\xA9", u"z\u00E9"},
        {"UTF-8 without a mark", "z\xC3\xA9", u"z\u00E9"},
        {"damaged UTF-8", "a\xFF" "b", u"a\uFFFDb"},
        {"UTF-16LE", Utf16(u"\u0416\U0001F600x", true), u"\u0416\U0001F600x"},
        {"UTF-16BE", Utf16(u"\u0416\U0001F600x", false), u"\u0416\U0001F600x"},
        {"UTF-16LE with an odd last byte", Utf16(u"ab", true) + "c", u"ab\uFFFD"},
        {"lone surrogates", Utf16(u"a\xD800" u"b\xDC00", true), u"a\uFFFDb\uFFFD"},
        {"only a mark", "\xFE\xFF", u""},
        {"empty", "", u""},
        {"one byte 0xFF", "\xFF", u"\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeTextFileBytes(c.bytes), c.text) << c.name;
}

TEST(TextFileEncodings, StringListsReadUTF16) {
    for (bool little : {true, false}) {
        // In UTF-16 a line break is four bytes, so lines can be split correctly only after
        // decoding. The last line has no break and must still be counted.
        TBytesStream in(Utf16(u"first\r\n\u0432\u0442\u043E\u0440\u043E\u0439\r\nthird", little));
        TStringList list;
        list.LoadFromStream(&in);
        // Stops the test here, since the indexes below need three lines.
        ASSERT_EQ(list.Count(), 3) << little;
        EXPECT_EQ(list.Strings(0), u"first");
        EXPECT_EQ(list.Strings(1), u"\u0432\u0442\u043E\u0440\u043E\u0439");
        EXPECT_EQ(list.Strings(2), u"third");
    }
}

TEST(TextFileEncodings, IniFilesReadUTF16) {
    for (bool little : {true, false}) {
        TBytesStream in(Utf16(u"[Settings]\r\nTheme=Dark\r\nName=\u00C5sa\r\n", little));
        TMemIniFile ini(&in);
        EXPECT_EQ(ini.ReadString(u"Settings", u"Theme", u""), u"Dark") << little;
        // Section and key are found whatever their case.
        EXPECT_EQ(ini.ReadString(u"settings", u"name", u""), u"\u00C5sa");
        // Written back as UTF-8.
        TMemoryStream out;
        ini.SaveToStream(&out);
        std::string bytes(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
        // The ten characters match from byte 0, so no mark precedes them and no zero bytes lie
        // between them.
        EXPECT_EQ(bytes.substr(0, 10), "[Settings]");
    }
}
