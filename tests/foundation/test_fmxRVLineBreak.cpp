#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/fmxRVLineBreak.h"

namespace {

struct ClassRange {
    Char First, Last;
    int Class;
};

// The members each class is known by, including the characters the engine folds away from
// their Unicode line-breaking property ('(' '$' '!' '|' U+000B ...).
const ClassRange ClassMembers[] = {
    {0x28, 0x28, 0}, {0x5B, 0x5B, 0}, {0x7B, 0x7B, 0},
    {0x201A, 0x201A, 1}, {0x201E, 0x201E, 1}, {0x2329, 0x2329, 1}, {0x300C, 0x300C, 1}, {0xFF08, 0xFF08, 1},
    {0x29, 0x29, 2}, {0x5D, 0x5D, 2}, {0x7D, 0x7D, 2}, {0x232A, 0x232A, 2}, {0x3001, 0x3002, 2},
    {0xFF09, 0xFF09, 2}, {0xFF0C, 0xFF0C, 2},
    {0x22, 0x22, 3}, {0x27, 0x27, 3}, {0xAB, 0xAB, 3}, {0xBB, 0xBB, 3}, {0x2018, 0x2019, 3},
    {0x201B, 0x201D, 3}, {0x201F, 0x201F, 3}, {0x2039, 0x203A, 3}, {0x23B6, 0x23B6, 3}, {0x275B, 0x275E, 3},
    {0x24, 0x24, 4}, {0xA0, 0xA0, 4}, {0x0F0C, 0x0F0C, 4}, {0x2007, 0x2007, 4}, {0x2011, 0x2011, 4},
    {0x202F, 0x202F, 4}, {0x2060, 0x2060, 4}, {0xFEFF, 0xFEFF, 4},
    {0x3041, 0x3041, 5}, {0x30C3, 0x30C3, 5}, {0x3005, 0x3005, 5}, {0x301C, 0x301C, 5}, {0x309D, 0x309E, 5},
    {0x203C, 0x203C, 5}, {0x2044, 0x2044, 5},
    {0x3F, 0x3F, 6}, {0x2762, 0x2763, 6}, {0xFE56, 0xFE57, 6}, {0xFF01, 0xFF01, 6}, {0xFF1F, 0xFF1F, 6},
    {0x2F, 0x2F, 7},
    {0x2B, 0x2B, 9}, {0x5C, 0x5C, 9}, {0xA3, 0xA5, 9}, {0xB1, 0xB1, 9}, {0x20A0, 0x20A6, 9},
    {0x20A8, 0x20B1, 9}, {0x2116, 0x2116, 9}, {0x2212, 0x2213, 9},
    {0x25, 0x25, 10}, {0xA2, 0xA2, 10}, {0xB0, 0xB0, 10}, {0x2030, 0x2037, 10}, {0x20A7, 0x20A7, 10},
    {0x2103, 0x2103, 10}, {0x2109, 0x2109, 10}, {0x2126, 0x2126, 10},
    {0x30, 0x39, 11}, {0x660, 0x669, 11}, {0x6F0, 0x6F9, 11},
    {0x41, 0x5A, 12}, {0x61, 0x7A, 12}, {0xC0, 0xD6, 12}, {0xD8, 0xF6, 12}, {0xF8, 0xFF, 12}, {0x100, 0x17F, 12}, {0x20, 0x20, 12}, {0x0A, 0x0A, 12}, {0x0D, 0x0D, 12}, {0x5D0, 0x5D0, 12},
    {0x21, 0x21, 13}, {0x2C, 0x2C, 13}, {0x2E, 0x2E, 13}, {0x3A, 0x3B, 13}, {0x589, 0x589, 13},
    {0x4E00, 0x4E00, 14}, {0x2E80, 0x2E80, 14}, {0x3042, 0x3042, 14}, {0x30A2, 0x30A2, 14}, {0xAC00, 0xAC00, 14},
    {0xD7A3, 0xD7A3, 14}, {0x1100, 0x1100, 14}, {0xFF21, 0xFF21, 14},
    {0x2024, 0x2026, 15},
    {0x2D, 0x2D, 16},
    {0x09, 0x09, 17}, {0x7C, 0x7C, 17}, {0xAD, 0xAD, 17}, {0x58A, 0x58A, 17}, {0x0F0B, 0x0F0B, 17},
    {0x1361, 0x1361, 17}, {0x1680, 0x1680, 17}, {0x17D5, 0x17D5, 17}, {0x2000, 0x2006, 17}, {0x2008, 0x200A, 17},
    {0x2010, 0x2010, 17}, {0x2012, 0x2013, 17}, {0x2027, 0x2027, 17}, {0x205F, 0x205F, 17},
    {0xB4, 0xB4, 18}, {0x2C8, 0x2C8, 18}, {0x2CC, 0x2CC, 18}, {0x1806, 0x1806, 18},
    {0x2014, 0x2014, 19},
    {0x200B, 0x200B, 20},
    {0x00, 0x08, 21}, {0x0B, 0x0B, 21}, {0x0E, 0x1F, 21}, {0x7F, 0x9F, 21}, {0x300, 0x34F, 21},
    {0xDC00, 0xDFFF, 22},
    {0xD800, 0xDBFF, 23},
};

TEST(LineBreakClass, KnownMembersOfEveryClass) {
    for (const auto& r : ClassMembers)
        for (uint32_t c = r.First; c <= r.Last; ++c)
            EXPECT_EQ(RVGetLineBreakClass(static_cast<Char>(c)), r.Class) << std::hex << "U+" << c;
    EXPECT_EQ(RVGetSupplementaryLineBreakClass(), 12);
}

TEST(LineBreakClass, NoUnitFallsInTheEmptyClassOrOutsideTheTable) {
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        const int cls = RVGetLineBreakClass(static_cast<Char>(c));
        EXPECT_TRUE(cls >= 0 && cls <= 23 && cls != 8) << std::hex << "U+" << c << " class " << cls;
        if (HasFailure()) break;
    }
}

String Units(std::initializer_list<Char> units) { return String(units); }

// ---------------------------------------------------------------- backward search

struct BackwardCase {
    const char16_t* Text;
    Integer Pos;
    bool StopAtSpace, SkipSpaces;
    Integer Expected;  // index of the last unit that stays on the line; -1 for none
};

TEST(LineBreakBackward, Cases) {
    const BackwardCase cases[] = {
        {u"ab cd", 4, false, false, 2},      // break after the space; the space stays on the line
        {u"ab(cd", 4, false, false, -1},     // a letter before '(' needs a space between them
        {u"ab (cd", 5, false, false, 2},     // ... and with the space it breaks before '('
        {u"abcde", 4, false, false, -1},     // letters only: no opportunity
        {u"ab   cd", 6, false, false, 4},    // over all the spaces up to the character at i
        {u"ab cd ", 5, true, false, 5},      // StopAtSpace on a space answers that space
        {u"ab cd ", 5, false, false, 4},     // without it: after "cd", before the space at Pos
        {u"ab cd  ", 6, false, true, 2},     // SkipSpaces goes back to 'd' first
        {u"   ", 2, false, true, -1},        // spaces only: nothing to break before
        {u"a-b", 2, false, false, 1},        // after a hyphen
        {u"a\u4E00\u4E01", 2, false, false, 1},  // between two ideographs
        {u"\u4E00a", 1, false, false, 0},    // ideograph before a letter
        {u"a\u200Bb", 2, false, false, 1},   // after a zero-width space
        {u"12.5", 3, false, false, -1},      // decimal number: no break
        {u"a\u00ADb", 2, false, false, 1},   // after a soft hyphen
        {u"a\u2014b", 2, false, false, 1},   // after an em dash
        {u"x(y", 2, false, false, -1},       // not after an opening bracket
        {u"x) y", 3, false, false, 2},       // after the closing bracket and its space
    };
    for (const auto& c : cases) {
        const String s(c.Text);
        PRVUnicodeChar r = RVFindBreakPosBackward(s.c_str(), c.Pos, c.StopAtSpace, c.SkipSpaces);
        const Integer got = r ? static_cast<Integer>(r - s.c_str()) : -1;
        EXPECT_EQ(got, c.Expected) << rtl::ToUTF8(s) << " from " << c.Pos;
    }
}

TEST(LineBreakBackward, SurrogatePairIsNeverSplit) {
    // U+1F600 (a pair, class 12) before an ideograph: a break is allowed after the pair, and
    // the result must point at the pair's second unit so the pair stays whole.
    const String s = Units({u'a', 0xD83D, 0xDE00, 0x4E00});
    PRVUnicodeChar r = RVFindBreakPosBackward(s.c_str(), 3, false, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r - s.c_str(), 2);
    // The pair followed by spaces: the result is the last space before the character at Pos.
    const String t = Units({0xD83D, 0xDE00, u' ', u' ', u'b'});
    r = RVFindBreakPosBackward(t.c_str(), 4, false, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r - t.c_str(), 3);
    // A pair in the middle of letters is alphabetic: no break around it.
    const String u = Units({u'a', 0xD83D, 0xDE00, u'b'});
    EXPECT_EQ(RVFindBreakPosBackward(u.c_str(), 3, false, false), nullptr);
    // Starting on the high half of a pair: no break between the halves or before it.
    EXPECT_EQ(RVFindBreakPosBackward(u.c_str(), 1, false, false), nullptr);
    // Starting on the low half: the halves never separate.
    EXPECT_EQ(RVFindBreakPosBackward(u.c_str(), 2, false, false), nullptr);
}

// A surrogate without its partner is shown as U+FFFD and breaks as that character: at the spaces
// beside it, and before an ideograph; the halves of a pair still never separate.
TEST(LineBreakBackward, LoneSurrogateBreaksAsTheReplacementCharacter) {
    const struct {
        std::vector<Char> Text;
        Integer Pos, Expected;
    } cases[] = {
        {{u'a', 0xD800, u' ', u'b'}, 3, 2},           // a lone high surrogate before a space
        {{u'a', 0xDC00, u' ', u'b'}, 3, 2},           // a lone low one
        {{u'a', u' ', 0xD800, u'b'}, 3, 1},           // after the space before it
        {{u'a', u' ', 0xDC00}, 2, 1},                 // a lone low one at Pos
        {{0xDC00, 0xD800, u' ', u'b'}, 3, 2},         // two lone halves in the wrong order
        {{u'a', 0xD800, u'b'}, 2, -1},                // inside a word: none, as for U+FFFD
        {{0xD800, 0x4E00}, 1, 0},                     // before an ideograph
        {{u'a', 0xD83D, 0xDE00, u' ', u'b'}, 4, 3},   // a pair before a space
        {{u'a', 0xD83D, 0xDE00}, 2, -1},              // inside a pair
    };
    for (const auto& c : cases) {
        const String s(c.Text.begin(), c.Text.end());
        PRVUnicodeChar r = RVFindBreakPosBackward(s.c_str(), c.Pos, false, false);
        EXPECT_EQ(r ? static_cast<Integer>(r - s.c_str()) : -1, c.Expected) << rtl::ToUTF8(s) << " from " << c.Pos;
    }
}

TEST(LineBreakBackward, NeverReadsPastPos) {
    // Only Text[0..Pos] may be read: the buffer ends right at Pos (checked by the sanitizer).
    std::vector<Char> buf = {u'a', u'b', u' ', u'c'};
    PRVUnicodeChar r = RVFindBreakPosBackward(buf.data(), 3, false, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r - buf.data(), 2);
    EXPECT_EQ(RVFindBreakPosBackward(buf.data(), 0, false, false), nullptr);
}

// ---------------------------------------------------------------- forward search

struct ForwardCase {
    const char16_t* Text;
    bool HasPrevClass;
    int PrevClass;
    bool SpaceBefore;
    Integer Expected;
    int LastClass;    // checked when no opportunity is found (Expected >= 0 and at the end)
    Char LastChar;
};

TEST(LineBreakForward, Cases) {
    const ForwardCase cases[] = {
        {u"abc", false, 0, false, 3, 12, u'c'},        // no opportunity: continue in the next run
        {u"a", true, 12, true, -1, 0, 0},              // the run may start a new line
        {u"a", true, 12, false, 1, 12, u'a'},          // glued to what precedes
        {u"   ", false, 0, false, 0, 12, u' '},        // spaces only
        {u"   ", true, 12, false, 0, 12, u' '},
        {u"ab cd", false, 0, false, 2, 0, 0},          // break after "ab", trailing space excluded
        {u"ab   cd", false, 0, false, 2, 0, 0},
        {u"  cd", true, 12, false, 0, 0, 0},           // the break comes before the run's spaces
        {u" cd", true, 12, true, -1, 0, 0},
        {u"a-b", false, 0, false, 2, 0, 0},            // after the hyphen
        {u"\u4E00\u4E01", false, 0, false, 1, 0, 0},   // between ideographs
        {u"\u4E00", true, 14, false, 0, 0, 0},         // before the run: index 0
        {u"(a", true, 12, false, 2, 12, u'a'},         // '(' after a letter needs a space
        {u"ab ", false, 0, false, 2, 12, u'b'},        // trailing spaces are not counted
        {u"x", true, 99, false, 1, 12, u'x'},          // a class out of range counts as alphabetic
    };
    for (const auto& c : cases) {
        int lastClass = -7;
        Char lastChar = u'#';
        const Integer got =
            RVFindBreakPosForward(c.Text, c.HasPrevClass, c.PrevClass, lastClass, lastChar, c.SpaceBefore);
        EXPECT_EQ(got, c.Expected) << rtl::ToUTF8(c.Text);
        if (c.LastChar) {
            EXPECT_EQ(lastClass, c.LastClass) << rtl::ToUTF8(c.Text);
            EXPECT_EQ(lastChar, c.LastChar) << rtl::ToUTF8(c.Text);
        }
    }
    int lc = -1;
    Char ch = 0;
    EXPECT_EQ(RVFindBreakPosForward(u"", false, 0, lc, ch, false), 0);
}

TEST(LineBreakForward, SurrogatePairs) {
    int lc = -1;
    Char ch = 0;
    // A pair before an ideograph: the break comes after both units.
    EXPECT_EQ(RVFindBreakPosForward(Units({0xD83D, 0xDE00, 0x4E00}), false, 0, lc, ch, false), 2);
    // An ideograph before a pair (class 12): the break comes before the pair.
    EXPECT_EQ(RVFindBreakPosForward(Units({0x4E00, 0xD83D, 0xDE00}), false, 0, lc, ch, false), 1);
    // No opportunity, the run ends with a pair: its second unit and class 12 are reported.
    EXPECT_EQ(RVFindBreakPosForward(Units({u'a', 0xD83D, 0xDE00}), false, 0, lc, ch, false), 3);
    EXPECT_EQ(lc, 12);
    EXPECT_EQ(ch, Char(0xDE00));
    // A lone low surrogate at the end also reports class 12.
    EXPECT_EQ(RVFindBreakPosForward(Units({u'a', 0xDE00}), false, 0, lc, ch, false), 2);
    EXPECT_EQ(lc, 12);
    // A lone high surrogate at the end: the next run starts with its low half.
    EXPECT_EQ(RVFindBreakPosForward(Units({u'a', 0xD83D}), false, 0, lc, ch, false), 2);
    EXPECT_EQ(lc, 23);
    // The halves of a pair split over two runs never separate, and the table allows no break
    // right after a low half classed on its own.
    EXPECT_EQ(RVFindBreakPosForward(Units({0xDE00, 0x4E00}), true, lc, lc, ch, false), 2);
    EXPECT_EQ(lc, 14);
}

// The forward search treats a lone surrogate as U+FFFD too, also one that ends the run before.
TEST(LineBreakForward, LoneSurrogateBreaksAsTheReplacementCharacter) {
    int lc = -1;
    Char ch = 0;
    EXPECT_EQ(RVFindBreakPosForward(Units({u'a', 0xD800, u' ', u'b'}), false, 0, lc, ch, false), 2);
    EXPECT_EQ(RVFindBreakPosForward(Units({u'a', 0xDC00, u' ', u'b'}), false, 0, lc, ch, false), 2);
    EXPECT_EQ(RVFindBreakPosForward(Units({0xD800, u' ', u'b'}), false, 0, lc, ch, false), 1);
    EXPECT_EQ(RVFindBreakPosForward(Units({0xD800, 0x4E00}), false, 0, lc, ch, false), 1);
    // The run before ended with a high surrogate (class 23) whose low half does not come.
    EXPECT_EQ(RVFindBreakPosForward(Units({u' ', u'b'}), true, 23, lc, ch, false), 0);
    EXPECT_EQ(RVFindBreakPosForward(Units({u'b'}), true, 23, lc, ch, true), -1);
    EXPECT_EQ(RVFindBreakPosForward(Units({0x4E00}), true, 23, lc, ch, false), 0);
    // ... and when it does come, the pair stays whole.
    EXPECT_EQ(RVFindBreakPosForward(Units({0xDE00, u'b'}), true, 23, lc, ch, false), 2);
}

TEST(LineBreakForward, ContinuesAcrossRuns) {
    // "ab" then " cd": the second run starts with a space, so it may start a new line.
    int lc = -1;
    Char ch = 0;
    EXPECT_EQ(RVFindBreakPosForward(u"ab", false, 0, lc, ch, false), 2);
    EXPECT_EQ(RVFindBreakPosForward(u" cd", true, lc, lc, ch, false), 0);
    // The same second run when the caller already knows a space ended the first one.
    EXPECT_EQ(RVFindBreakPosForward(u"cd", true, 12, lc, ch, true), -1);
}

// ---------------------------------------------------------------- BiDi

TEST(BiDiClass, KnownCodePoints) {
    const std::pair<uint32_t, int> cases[] = {
        {0x41, 1},    {0x30, 0},    {0x39, 0},    {0x20, 0},     {0x5D0, 2},    {0x627, 2},
        {0x660, 0},   {0x200E, 1},  {0x200F, 2},  {0x61C, 2},    {0x300, 0},    {0x10900, 2},
        {0x1D400, 1}, {0x1E900, 2}, {0x5FF, 2},   {0x7BF, 2},    {0x85F, 2},    {0xFB1D, 2},
        {0x10D3F, 2}, {0x20000, 1}, {0x3134A, 1}, {0xF0000, 1},  {0x10FFFD, 1}, {0x1F170, 1},
        {0x1F1AC, 1}, {0x1F1E6, 1}, {0x1F251, 1}, {0x4E00, 1},   {0x2E, 0},     {0x110000, 0},
    };
    for (const auto& [cp, cls] : cases) EXPECT_EQ(RVGetStrongBiDiClass(cp), cls) << std::hex << "U+" << cp;
}

TEST(BiDiClass, CharClassesOfAText) {
    std::array<Word, 3> cls{9, 9, 9};
    EXPECT_EQ(RVGetCharBiDiClasses(u"a\u05D0" u"1", cls), 3);
    EXPECT_EQ(cls, (std::array<Word, 3>{1, 2, 0}));

    // A pair gives both units its class (U+10900 is right-to-left); a lone high surrogate gives 0.
    const String s = Units({0xD802, 0xDD00, 0xD802, u'a', 0xDD00});
    std::array<Word, 5> c5{};
    c5.fill(9);
    EXPECT_EQ(RVGetCharBiDiClasses(s, c5), 5);
    EXPECT_EQ(c5, (std::array<Word, 5>{2, 2, 0, 1, 1}));

    // Fewer slots than units: only the slots given are written.
    std::array<Word, 4> guard{9, 9, 9, 9};
    EXPECT_EQ(RVGetCharBiDiClasses(Units({u'a', 0xD802, 0xDD00}), std::span<Word>(guard.data(), 2)), 3);
    EXPECT_EQ(guard, (std::array<Word, 4>{1, 2, 9, 9}));
}

}  // namespace

namespace {

// Random texts over characters of many classes, with whole surrogate pairs only.
String RandomText(std::mt19937& rng, bool firstNotSpace) {
    static const char16_t* const pieces[] = {
        u"a", u"b", u" ", u" ", u"(", u")", u"-", u"1", u".", u"!", u"?", u"/", u"$", u"%", u"\"",
        u"\u4E00", u"\u3001", u"\u3041", u"\u200B", u"\u00AD", u"\u0300", u"\u2014", u"\u00B4", u"\u2024",
        u"\t", u"\U0001F600",
    };
    const size_t n = 1 + rng() % 10;
    String s;
    for (size_t i = 0; i < n; ++i) {
        const char16_t* p = pieces[rng() % std::size(pieces)];
        if (i == 0 && firstNotSpace)
            while (p[0] == u' ') p = pieces[rng() % std::size(pieces)];
        s += p;
    }
    return s;
}

bool SplitsPair(const String& s, Integer lastOnLine) {
    return lastOnLine >= 0 && lastOnLine + 1 < Integer(s.size()) && rtl::IsHighSurrogate(s[lastOnLine]) &&
           rtl::IsLowSurrogate(s[lastOnLine + 1]);
}

}  // namespace

TEST(LineBreakSearches, ForwardAndBackwardAgree) {
    // The first opportunity the forward search finds is the one the backward search finds from
    // the first character after it: the backward result is the last unit before that character.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 20000; ++round) {
        const String s = RandomText(rng, true);
        int lc = -1;
        Char ch = 0;
        const Integer k = RVFindBreakPosForward(s, false, 0, lc, ch, false);
        ASSERT_GE(k, 0) << rtl::ToUTF8(s);
        ASSERT_FALSE(SplitsPair(s, k - 1)) << rtl::ToUTF8(s);
        Integer pos = k;
        while (pos < Integer(s.size()) && s[pos] == u' ') ++pos;
        if (pos >= Integer(s.size())) continue;  // no opportunity inside the text
        ASSERT_GT(k, 0) << rtl::ToUTF8(s);
        PRVUnicodeChar r = RVFindBreakPosBackward(s.c_str(), pos, false, false);
        ASSERT_NE(r, nullptr) << rtl::ToUTF8(s) << " k=" << k;
        EXPECT_EQ(r - s.c_str(), pos - 1) << rtl::ToUTF8(s) << " k=" << k;
    }
}

TEST(LineBreakSearches, BackwardStaysInRangeAndKeepsPairs) {
    std::mt19937 rng(7);
    for (int round = 0; round < 5000; ++round) {
        const String s = RandomText(rng, false);
        for (Integer pos = 0; pos < Integer(s.size()); ++pos)
            for (int flags = 0; flags < 4; ++flags) {
                // A buffer that ends at pos: reading beyond it is caught by the sanitizer.
                std::vector<Char> buf(s.begin(), s.begin() + pos + 1);
                PRVUnicodeChar r = RVFindBreakPosBackward(buf.data(), pos, flags & 1, flags & 2);
                if (!r) continue;
                const Integer at = Integer(r - buf.data());
                ASSERT_TRUE(at >= 0 && at <= pos) << rtl::ToUTF8(s);
                ASSERT_FALSE(SplitsPair(s, at)) << rtl::ToUTF8(s) << " pos " << pos;
            }
    }
}
