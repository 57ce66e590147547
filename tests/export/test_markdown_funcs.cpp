// The Markdown character classes and delimiter rules, and the text tools of the Markdown saving
// data: escaping, line-start protection, blanks, emphasis markers, headings, wrapping, images.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/fmxRVMarkdownFuncs.h"
#include "document/fmxRVSavingData.h"
#include "rtl/SysUtils.h"

namespace {

std::string U8(const TRVUnicodeString& s) { return rtl::ToUTF8(s); }
TRVUnicodeString U16(const char* s) { return rtl::S(s); }

}  // namespace

// ---------------------------------------------------------------- character classes

TEST(MarkdownChars, PunctuationOfTheUnicode13Database) {
    for (Cardinal c : {0xA1u, 0xA7u, 0xABu, 0xB6u, 0xB7u, 0xBBu, 0xBFu, 0x37Eu, 0x387u, 0x55Au, 0x55Fu, 0x2010u, 0x2027u,
             0x3001u, 0x3003u, 0xFF01u, 0x1E95Eu, 0x2E52u, Cardinal('$'), Cardinal('+'), Cardinal('<'), Cardinal('='),
             Cardinal('>'), Cardinal('^'), Cardinal('`'), Cardinal('|'), Cardinal('~'), Cardinal('!'), Cardinal('/')})
        EXPECT_TRUE(RVIsUnicodePunctuation(c)) << std::hex << c;
    // Symbols that are not punctuation, and punctuation added after Unicode 13.0.
    for (Cardinal c : {0xA2u, 0xA9u, 0x2E50u, 0x2E51u, 0x61Du, 0x2E53u, 0x2E5Du, 0x1B7Du, 0x11B00u, 0x1E5FFu,
             Cardinal('a'), Cardinal('0'), Cardinal(' '), 0x80u, 0x10FFFFu, 0x110000u})
        EXPECT_FALSE(RVIsUnicodePunctuation(c)) << std::hex << c;
    // 807 code points in all.
    Integer n = 0;
    for (Cardinal c = 0; c < 0x110000; ++c) n += RVIsUnicodePunctuation(c) ? 1 : 0;
    EXPECT_EQ(n, 807);
}

TEST(MarkdownChars, WhitespaceBlanksAndClasses) {
    for (Cardinal c : {0x09u, 0x0Au, 0x0Cu, 0x0Du, 0x20u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x202Fu, 0x205Fu, 0x3000u})
        EXPECT_TRUE(RVIsUnicodeWhitespace(c)) << std::hex << c;
    for (Cardinal c : {0x0Bu, 0x200Bu, 0x2028u, Cardinal('a')}) EXPECT_FALSE(RVIsUnicodeWhitespace(c)) << std::hex << c;
    for (Char c : {u'\t', u'\v', u'\f', u' '}) EXPECT_TRUE(RVIsMarkdownBlank(c));
    for (Char c : {u'\n', u'\r', u'\x00A0', u'a'}) EXPECT_FALSE(RVIsMarkdownBlank(c));
    EXPECT_EQ(RVGetMarkdownCharClass(' '), rvmdccWhitespace);
    EXPECT_EQ(RVGetMarkdownCharClass('.'), rvmdccPunctuation);
    EXPECT_EQ(RVGetMarkdownCharClass(0x1F600), rvmdccOther);
}

TEST(MarkdownChars, ClassAtAndBeforeJoinSurrogatePairs) {
    const TRVUnicodeString s = u"a\U0001F600!\xD800";  // a, emoji (2 units), !, lone high surrogate
    EXPECT_EQ(RVGetMarkdownCharClassAt(s, 2), rvmdccOther);       // the pair is one code point
    EXPECT_EQ(RVGetMarkdownCharClassBefore(s, 3), rvmdccOther);   // ends at its low surrogate
    EXPECT_EQ(RVGetMarkdownCharClassAt(s, 4), rvmdccPunctuation);
    EXPECT_EQ(RVGetMarkdownCharClassAt(s, 5), rvmdccOther);       // a lone surrogate by its own value
    EXPECT_EQ(RVGetMarkdownCharClassAt(s, 0), rvmdccWhitespace);  // outside the text
    EXPECT_EQ(RVGetMarkdownCharClassAt(s, 6), rvmdccWhitespace);
    EXPECT_EQ(RVGetMarkdownCharClassBefore(s, 0), rvmdccWhitespace);
    EXPECT_EQ(RVGetMarkdownCharClassAt(u"", 1), rvmdccWhitespace);
    // A "*" followed by an emoji opens: the emoji is "other", not two lone surrogates.
    EXPECT_TRUE(RVMarkdownCanOpenEmphasis(u" *\U0001F600", 2, 2));
}

TEST(MarkdownChars, DelimiterRunsAsCommonMarkReadsThem) {
    const struct {
        const char16_t* Text;
        Integer First, Last;
        bool Left, Right, Open, Close;
    } cases[] = {
        {u"**a", 1, 2, true, false, true, false},     // at the start of the text before a letter
        {u"a*b", 2, 2, true, true, true, true},       // "*" between letters does both
        {u"a_b", 2, 2, true, true, false, false},     // "_" between letters does neither
        {u"a**", 2, 3, false, true, false, true},     // at the end after a letter
        {u" * ", 2, 2, false, false, false, false},   // surrounded by blanks
        {u"a *\"b\"", 3, 3, true, false, true, false},  // punctuation after, blank before
        {u"a*\"b\"", 2, 2, false, true, false, true},   // punctuation after, letter before
        {u"\"_a", 2, 2, true, false, true, false},
        {u"(_)", 2, 2, true, true, true, true},        // "_" with punctuation on both sides
        {u"a_(", 2, 2, false, true, false, true},
        {u"", 1, 1, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.Text));
        EXPECT_EQ(RVIsLeftFlankingRun(c.Text, c.First, c.Last), c.Left);
        EXPECT_EQ(RVIsRightFlankingRun(c.Text, c.First, c.Last), c.Right);
        EXPECT_EQ(RVMarkdownCanOpenEmphasis(c.Text, c.First, c.Last), c.Open);
        EXPECT_EQ(RVMarkdownCanCloseEmphasis(c.Text, c.First, c.Last), c.Close);
    }
    EXPECT_FALSE(RVMarkdownCanOpenEmphasis(u"a~b", 2, 2));  // not a delimiter character
}

// ---------------------------------------------------------------- escaping

TEST(MarkdownText, EncodeAndLineStart) {
    EXPECT_EQ(U8(TRVMarkdownSavingData::Encode(u"a*b_c!&<>[\\]^`|\"", false)),
        "a\\*b\\_c\\!\\&\\<\\>\\[\\\\\\]\\^\\`\\|\"");
    EXPECT_EQ(U8(TRVMarkdownSavingData::Encode(u"\"x\"", true)), "\\\"x\\\"");
    // The neighbours of the escaped characters stay as they are, within eight units and after.
    EXPECT_EQ(U8(TRVMarkdownSavingData::Encode(u"Z[a`{@}~ZZ\"ZZZ_Z\u015B*", false)),
        "Z\\[a\\`{@}~ZZ\"ZZZ\\_Z\xC5\x9B\\*");
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"2. x", "&#50;. x"}, {"0", "&#48;"}, {"-x", "\\-x"}, {"#", "\\#"}, {"+", "\\+"}, {"=", "\\="}, {"~", "\\~"},
        {"\tx", "&nbsp;x"}, {" x", "&nbsp;x"}, {"\fx", "&nbsp;x"}, {"x-", "x-"}, {"", ""}, {"*", "*"},
    };
    for (const auto& c : cases) {
        TRVUnicodeString s = U16(c.In);
        TRVMarkdownSavingData::EncodeLineStart(s);
        EXPECT_EQ(U8(s), c.Out) << c.In;
    }
}

TEST(MarkdownText, BlanksBeforeSplitting) {
    const struct {
        const char* In;
        bool NonSpaceAfter;
        const char* Out;
    } cases[] = {
        {"a b", false, "a b"},
        {"a  b", false, "a&nbsp; b"},          // the rightmost of a run before text stays plain
        {"a   b", false, "a &nbsp; b"},
        {"a ", false, "a&nbsp;"},              // at the end of a text nothing follows
        {"a ", true, "a "},                    // text follows after this piece
        {"a  ", false, "a &nbsp;"},
        {"a  ", true, "a&nbsp; "},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        TRVUnicodeString s = U16(c.In);
        TRVMarkdownSavingData::EncodeLineBeforeSplitting(s, c.NonSpaceAfter);
        EXPECT_EQ(U8(s), c.Out) << "'" << c.In << "' " << c.NonSpaceAfter;
    }
}

// Long texts with blanks of every kind, alone and in runs, at every position relative to the
// eight units looked at together: the result equals the rule walked from the end, one unit at a
// time.
TEST(MarkdownText, BlanksBeforeSplittingInLongTexts) {
    auto byRule = [](const TRVUnicodeString& S, bool NonSpaceAfter) {
        auto blank = [](Char c) { return c == 0x20 || c == 0x09 || c == 0x0B || c == 0x0C; };
        std::vector<bool> nbsp(S.size(), false);
        bool flag = !NonSpaceAfter;
        for (size_t i = S.size(); i-- > 0;) {
            if (blank(S[i])) {
                nbsp[i] = flag;
                flag = !flag;
            } else {
                flag = false;
            }
        }
        TRVUnicodeString r;
        for (size_t i = 0; i < S.size(); ++i) r += nbsp[i] ? TRVUnicodeString(u"&nbsp;") : TRVUnicodeString(1, S[i]);
        return r;
    };
    const Char units[] = {u'a', u'b', u' ', u'\t', u'\x0B', u'\x0C', u'\x1F', u'!', Char(0x0420), Char(0x2028)};
    uint32_t r = 7u;
    for (int round = 0; round < 400; ++round) {
        TRVUnicodeString s;
        const size_t len = static_cast<size_t>(round % 40);
        // Mostly words with single blanks; now and then a run of blanks.
        for (size_t i = 0; i < len; ++i) {
            r = r * 1103515245u + 12345u;
            const uint32_t k = (r >> 16) % 16;
            s += k < 10 ? units[k] : (k < 14 ? u'x' : u' ');
        }
        for (const bool after : {false, true}) {
            TRVUnicodeString got = s;
            TRVMarkdownSavingData::EncodeLineBeforeSplitting(got, after);
            EXPECT_EQ(U8(got), U8(byRule(s, after))) << "round " << round << " " << after;
        }
    }
}

TEST(MarkdownText, LineBeforeSaving) {
    TRVMarkdownSavingData sd;  // no Setext headings: levels 1..6 are ATX
    TRVUnicodeString s;
    sd.EncodeLineBeforeSaving(s, 0, false, true, true, true);
    EXPECT_EQ(U8(s), "&nbsp;");  // an empty line survives as a paragraph
    s = u" a\x0001" u"b";
    sd.EncodeLineBeforeSaving(s, 0, false, true, true, true);
    EXPECT_EQ(U8(s), "&nbsp;a b");
    s = u"Title";
    sd.EncodeLineBeforeSaving(s, 2, false, false, true, true);
    EXPECT_EQ(U8(s), "## Title ##");
    s = u"Title";
    sd.EncodeLineBeforeSaving(s, 2, false, false, false, true);
    EXPECT_EQ(U8(s), "Title ##");
    sd.Options.Include(rvmdsoCompact);
    s = u"Title";
    sd.EncodeLineBeforeSaving(s, 3, false, false, true, true);
    EXPECT_EQ(U8(s), "### Title");
    s = u"x";
    sd.EncodeLineBeforeSaving(s, 7, false, false, true, true);  // no heading level
    EXPECT_EQ(U8(s), "x");
}

// ---------------------------------------------------------------- emphasis

namespace {

constexpr fmx::TFontStyles kNone{};
const fmx::TFontStyles kBold{fmx::fsBold};
const fmx::TFontStyles kItalic{fmx::fsItalic};
const fmx::TFontStyles kBoldItalic{fmx::fsBold, fmx::fsItalic};

struct Run {
    const char* Text;
    fmx::TFontStyles Style;
};

// The runs appended one after another, then the emphasis closed.
std::string Append(std::initializer_list<Run> Runs, bool Encode = true) {
    TRVMarkdownSavingData sd;
    TRVUnicodeString cur;
    fmx::TFontStyles curStyle;
    for (const Run& r : Runs) sd.AppendString(cur, U16(r.Text), curStyle, r.Style, Encode, false);
    TRVMarkdownSavingData::FinalizeFormatting(cur, curStyle);
    EXPECT_TRUE(curStyle.Empty());
    return U8(cur);
}

}  // namespace

TEST(MarkdownText, EmphasisMarkersAreReadAsMeant) {
    const struct {
        std::string Got;
        const char* Want;
    } cases[] = {
        {Append({{"plain ", kNone}, {"bold", kBold}}), "plain **bold**"},
        {Append({{"a", kNone}, {"(b)", kBold}}), "a&#8202;**(b)**"},        // punctuation after a letter
        {Append({{"end.", kBold}, {"x", kNone}}), "**end.**&#8202;x"},      // punctuation before a letter
        {Append({{"a", kNone}, {"b", kBold}, {"c", kNone}}), "a**b**c"},
        {Append({{"a ", kNone}, {"b ", kItalic}, {"c", kNone}}), "a *b* c"},  // closed before the blank
        {Append({{"x", kBoldItalic}}), "***x***"},
        {Append({{"a", kBold}, {"b", kBoldItalic}}), "**a*b***"},
        {Append({{"a ", kNone}, {"  ", kBold}, {"b", kBold}}), "a   **b**"},  // blanks only: opened later
        {Append({{"a", kNone}, {" b", kItalic}}), "a *b*"},                   // opened at the first letter
        {Append({{"*", kNone}, {"x", kBold}}), "\\***x**"},
        {Append({{"a_b", kItalic}}), "*a\\_b*"},
        {Append({{"a_b", kItalic}}, false), "*a_b*"},
        {Append({{"", kBold}, {"x", kNone}}), "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want);
}

TEST(MarkdownText, FirstRunOfALineIsProtected) {
    TRVMarkdownSavingData sd;
    TRVUnicodeString cur;
    fmx::TFontStyles st;
    sd.AppendString(cur, u"1. x", st, kNone, true, true);
    EXPECT_EQ(U8(cur), "&#49;. x");
    cur.clear();
    sd.AppendString(cur, u"1. x", st, kNone, false, true);  // event text is taken as it is
    EXPECT_EQ(U8(cur), "1. x");
}

// ---------------------------------------------------------------- headings and wrapping

TEST(MarkdownText, HeadingKinds) {
    TRVMarkdownSavingData sd;
    sd.Options = TRVMarkdownSaveOptions{rvmdsoUseSetextHeadings};
    EXPECT_FALSE(sd.UseATXHeadingFor(1, false));
    EXPECT_TRUE(sd.UseSetextHeadingFor(1, false));
    EXPECT_TRUE(sd.UseATXHeadingFor(1, true));  // with a list marker
    EXPECT_FALSE(sd.UseSetextHeadingFor(1, true));
    EXPECT_TRUE(sd.UseATXHeadingFor(3, false));
    EXPECT_FALSE(sd.UseATXHeadingFor(0, false));
    EXPECT_FALSE(sd.UseATXHeadingFor(7, false));
    EXPECT_EQ(U8(sd.GetSetextHeadingString(1, 12, false)), "============");
    EXPECT_EQ(U8(sd.GetSetextHeadingString(2, 3, false)), "---");
    EXPECT_EQ(U8(sd.GetSetextHeadingString(1, 100, false)), std::string(80, '='));  // at most LineWidth
    EXPECT_EQ(U8(sd.GetSetextHeadingString(3, 5, false)), "");
    sd.Options.Include(rvmdsoCompact);
    EXPECT_EQ(U8(sd.GetSetextHeadingString(1, 12, false)), "=");
    sd.SingleLine = true;
    EXPECT_FALSE(sd.UseATXHeadingFor(3, false));
    EXPECT_FALSE(sd.UseSetextHeadingFor(1, false));
}

TEST(MarkdownText, ExtractFirstLine) {
    TRVMarkdownSavingData sd;  // LineWidth 80
    // Blanks at positions 75 and 90 of a 100-character text: broken at 75.
    TRVUnicodeString text(100, u'x');
    text[74] = u' ';
    text[89] = u' ';
    TRVUnicodeString cur = text, line;
    sd.ExtractFirstLine(cur, line, 0, 0, false, false, false);
    EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(cur.size(), 25u);
    // A word of 100 characters stays whole.
    cur = TRVUnicodeString(100, u'y');
    sd.ExtractFirstLine(cur, line, 0, 0, false, false, false);
    EXPECT_EQ(line.size(), 100u);
    EXPECT_TRUE(cur.empty());
    // The indent counts; the rest has its line start protected.
    cur = u"aaaa 1bbb";
    sd.LineWidth = 8;
    sd.ExtractFirstLine(cur, line, 2, 0, false, false, false);
    EXPECT_EQ(U8(line), "aaaa");
    EXPECT_EQ(U8(cur), "&#49;bbb");
    // The first blank after the width when none fits.
    cur = u"abcdefghij klm";
    sd.ExtractFirstLine(cur, line, 0, 0, false, false, false);
    EXPECT_EQ(U8(line), "abcdefghij");
    EXPECT_EQ(U8(cur), "klm");
    // Nothing wraps: no width, single-line mode, ATX headings.
    for (int k = 0; k < 3; ++k) {
        TRVMarkdownSavingData d2;
        d2.LineWidth = k == 0 ? 0 : 4;
        d2.SingleLine = k == 1;
        cur = u"aa bb cc";
        d2.ExtractFirstLine(cur, line, 0, k == 2 ? 3 : 0, false, false, false);
        EXPECT_EQ(U8(line), "aa bb cc") << k;
    }
}

TEST(MarkdownText, ImageLinks) {
    EXPECT_EQ(U8(TRVMarkdownSavingData::GetImageStr(u"", u"a", u"b")), "");
    EXPECT_EQ(U8(TRVMarkdownSavingData::GetImageStr(u"img 1.png", u" ", u"two words")),
        "![Image](<img%201.png>\x01\"two\x01words\")");
    EXPECT_EQ(U8(TRVMarkdownSavingData::GetImageStr(u"a.png", u"x*y", u"")), "![x\\*y](<a.png>)");
}
