/*
 * Checks the translation of text set in five symbol fonts, numbered 0 to 4, into Unicode, ANSI
 * bytes and plain text. Input arrives either as byte codes or as private-use units, where U+F000
 * plus the code stands for the symbol, so U+F061 and byte 0x61 give the same result. The tests
 * start with font lookup and the per-code table, then cover the string conversions that give the
 * same results as these. Codes without a translation come out as a question mark. The system ANSI
 * code page is process-wide state, so the test that depends on it sets it through a scoped guard.
 */
#include <gtest/gtest.h>

#include "foundation/fmxRVSymbolFonts.h"
#include "os/CodePages.h"

namespace {

// Restores the system ANSI code page a test changes.
class SymbolFontsAnsiCodePageGuard {
public:
    // The initializer list reads the current page before the body replaces it; with the order
    // reversed, the destructor would restore the test's own page.
    explicit SymbolFontsAnsiCodePageGuard(Cardinal cp) : saved_(os::GetSystemAnsiCodePage()) { os::SetSystemAnsiCodePage(cp); }
    ~SymbolFontsAnsiCodePageGuard() { os::SetSystemAnsiCodePage(saved_); }

private:
    Cardinal saved_;
};

// Matching ignores case but needs the whole name: a trailing space, a missing space or an extra
// word gives false and -1.
TEST(SymbolFonts, IsSymbolFont) {
    const struct {
        const char16_t* Name;
        bool Is;
        Integer Index;
    } cases[] = {
        {u"Symbol", true, 0},       {u"SYMBOL", true, 0},     {u"Wingdings", true, 1},
        {u"wingdings 2", true, 2},  {u"WINGDINGS 3", true, 3}, {u"webdings", true, 4},
        {u"Wingdings2", false, -1}, {u"Wingdings ", false, -1}, {u"Arial", false, -1},
        {u"", false, -1},           {u"Symbol MT", false, -1},
        {u"sYmBoL", true, 0},       {u"Segoe UI Symbol", false, -1}, {u"Times New Roman", false, -1},
        {u"W", false, -1},
    };
    for (const auto& c : cases) {
        // 99 is neither a font index nor -1, so the check below also proves that the index is
        // written when the lookup fails.
        Integer index = 99;
        EXPECT_EQ(RVIsSymbolFont(c.Name, index), c.Is) << rtl::ToUTF8(c.Name);
        EXPECT_EQ(index, c.Index) << rtl::ToUTF8(c.Name);
    }
}

TEST(SymbolFonts, CharToUnicodeTable) {
    const struct {
        Integer Code, Index;
        // A full code point rather than a 16-bit unit, because entries such as 0x1F589 lie above
        // U+FFFF.
        Cardinal Expected;
    } cases[] = {
        {0x41, 0, 0x0391},   {0x61, 0, 0x03B1},  {0xA7, 0, 0x2663},  {0xAE, 0, 0x2192},  {0xB7, 0, 0x2022},
        {0x4A, 1, 0x263A},   {0x41, 1, 0x270C},  {0x78, 1, 0x2327},  {0x21, 1, 0x1F589}, {0x21, 2, 0x1F58A},
        {0x21, 3, 0x2B60},   {0x61, 4, 0x2714},  {0xFF, 4, 0x1F54A},
        // space in every font
        {0x20, 0, 0x20},     {0x20, 1, 0x20},    {0x20, 2, 0x20},    {0x20, 3, 0x20},    {0x20, 4, 0x20},
        // codes without a Unicode equivalent
        {0xFF, 0, u'?'},     {0xFF, 1, u'?'},    {0xFE, 2, u'?'},    {0xFF, 2, u'?'},    {0xFE, 3, u'?'},
        {0xFF, 3, u'?'},     {0x80, 0, u'?'},
        // out of range codes and fonts
        {0x1F, 0, u'?'},     {0x1F, 1, u'?'},    {0, 4, u'?'},       {256, 0, u'?'},     {-1, 0, u'?'},
        {0x41, 5, u'?'},     {0x41, -1, u'?'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RVSymbolCharToUnicode(c.Code, c.Index), c.Expected) << std::hex << c.Code << " font " << c.Index;
}

TEST(SymbolFonts, TableHasSixtyTwoCodesWithoutEquivalent) {
    int missing = 0;
    for (Integer font = 0; font < 5; ++font)
        for (Integer code = 32; code <= 255; ++code) {
            const Cardinal cp = RVSymbolCharToUnicode(code, font);
            // Code 0x3F is the question mark itself, so that result there is not counted as a
            // missing entry.
            if (cp == u'?' && code != u'?') ++missing;
            // No entry may be a control character, a surrogate or a private-use character.
            EXPECT_FALSE(cp < 0x20 || (cp >= 0xD800 && cp <= 0xF8FF) || cp > 0x10FFFF)
                << std::hex << code << " font " << font;
        }
    // The exact count makes the test fail when an entry is lost or gained, even if no case above
    // names it.
    EXPECT_EQ(missing, 62);
}

TEST(SymbolFonts, AnsiToUnicodeWritesSurrogatePairs) {
    EXPECT_EQ(RVSymbolAnsiToUnicode("\x21\x4A", 1), u"\U0001F589\u263A");
    EXPECT_EQ(RVSymbolAnsiToUnicode(std::string("a\x1F\xFF", 3), 0), u"\u03B1??");
    EXPECT_EQ(RVSymbolAnsiToUnicode("", 0), u"");
    EXPECT_EQ(RVFontAnsiToUnicode("a", u"symbol"), u"\u03B1");
}

TEST(SymbolFonts, PrivateUseToUnicode) {
    EXPECT_EQ(RVSymbolPUAToUnicode(u"\uF061", 0), u"\u03B1");
    EXPECT_EQ(RVSymbolPUAToUnicode(u"\uF04A", 1), u"\u263A");
    const String pair = RVSymbolPUAToUnicode(u"\uF021", 1);
    // Stops the test here on a wrong length, since the next lines index both units.
    ASSERT_EQ(pair.size(), 2u);
    // U+1F589 less 0x10000 is 0xF589; its top ten bits, 0x3D, give 0xD83D and its low ten, 0x189,
    // give 0xDD89.
    EXPECT_EQ(pair[0], Char(0xD83D));
    EXPECT_EQ(pair[1], Char(0xDD89));
    // Units at or above U+F100 are not symbol codes.
    EXPECT_EQ(RVSymbolPUAToUnicode(u"\uF161\uFFFF", 0), u"??");
    EXPECT_EQ(RVNormalizeSymbolFontText(u"\uF041\uF042", u"SYMBOL"), u"\u0391\u0392");
    EXPECT_EQ(RVNormalizeSymbolFontText(u"\uF041", u"Arial"), u"\uF041");
}

TEST(SymbolFonts, UnicodeToAnsiKeepSymbols) {
    {
        SymbolFontsAnsiCodePageGuard cp(1252);
        // U+F0E9 yields its low byte E9, while U+00E9 and U+20AC go through page 1252 to E9 and
        // 80. U+0416 is not in that page and U+F200 is past the symbol range, so both become
        // question marks. The expected literal is split after \xE9 because the hex escape would
        // otherwise take in the letter A.
        EXPECT_EQ(RVUnicodeToAnsiKeepSymbols(u"\uF0E9A\u00E9\u20AC\u0416\uF200", false),
                  std::string("\xE9" "A\xE9\x80?", 5) + "?");
        EXPECT_EQ(RVUnicodeToAnsiKeepSymbols(u"\u00E9", true), "\xE9");
    }
    {
        SymbolFontsAnsiCodePageGuard cp(65001);
        // KeepLatin1 keeps the units below 256 as single bytes in a UTF-8 system page.
        EXPECT_EQ(RVUnicodeToAnsiKeepSymbols(u"\u00E9\u0416\uF0E9", true), "\xE9?\xE9");
        // Without it each unit becomes its UTF-8 bytes.
        EXPECT_EQ(RVUnicodeToAnsiKeepSymbols(u"\u00E9", false), "\xC3\xA9");
    }
}

TEST(SymbolFonts, PlainText) {
    // Not a symbol font: unchanged.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF061", true, u"Arial"), u"\uF061");
    // Unicode output.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF061", false, u"Symbol"), u"\u03B1");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF061", false, u"Webdings"), u"\u2714");
    // ASCII output of Symbol text.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF061", true, u"Symbol"), u"?");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF0A7\uF0AB\uF0AC\uF0AE\uF0B1\uF0DB\uF0DC\uF0DE\uF0E0", true, u"Symbol"),
              u"*<-><-->+/-<=><==>*");
    // ASCII output of Wingdings text.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF082", true, u"Wingdings"), u"(2)");
    // Two runs of eleven codes, from 0x80 and from 0x8B, each count up from '0'; offset 10 gives
    // the colon, the character after '9'.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF080\uF089\uF08A\uF08B\uF094\uF095", true, u"Wingdings"),
              u"(0)(9)(:)(0)(9)(:)");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF04A\uF04B\uF04C\uF06A\uF06B", true, u"Wingdings"), u":):|:(et&");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF06F\uF078\uF0FD\uF0FE\uF06C\uF0C2\uF0C3", true, u"Wingdings"),
              u"[ ][x][x][v]**?");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF0D7\uF0E0\uF0F1\uF0FC\uF0E7\uF0F0\uF0F3", true, u"Wingdings"),
              u"<-->^v=><=<=>");
    // The other symbol fonts keep their text as it is.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF061", true, u"Webdings"), u"\uF061");
    // With the ASCII flag set, fonts 2 and 4 return their private-use units, so callers can still
    // receive non-ASCII text.
    EXPECT_EQ(RVGetSymbolFontPlainText(u"\uF021", true, u"Wingdings 2"), u"\uF021");
    EXPECT_EQ(RVGetSymbolFontPlainText(u"", true, u"Symbol"), u"");
}

}  // namespace
