/*
 * Sorts characters into whitespace, punctuation and other, and from the characters on both sides
 * of a run of "*" or "_" decides whether the run can open or close emphasis. The single-character
 * tests take a code point; the two position functions read UTF-16 text, join surrogate pairs and
 * pass the result to RVGetMarkdownCharClass. The flanking tests compare the classes before and
 * after the run, and the emphasis tests combine them by marker character. No state is kept between
 * calls.
 */
#include "document/fmxRVMarkdownFuncs.h"

#include <algorithm>
#include <iterator>

#include "foundation/fmxRVStrFuncs.h"

namespace {

// An inclusive range. The ranges of the table ascend and do not overlap, which the binary search
// in RVIsUnicodePunctuation relies on.
struct TPunctuationRange {
    Cardinal First, Last;
};

// The punctuation of the Unicode Character Database 13.0: the four ASCII ranges, then every code
// point from U+0080 on in the categories Pc, Pd, Ps, Pe, Pi, Pf and Po. 180 ranges, 807 code
// points. Characters added in later versions (U+061D, U+2E53.., U+11B00..) are not here, so a
// text reads the same on every system.
constexpr TPunctuationRange kPunctuation[] = {
    {0x0021, 0x002F}, {0x003A, 0x0040}, {0x005B, 0x0060}, {0x007B, 0x007E}, {0x00A1, 0x00A1}, {0x00A7, 0x00A7},
    {0x00AB, 0x00AB}, {0x00B6, 0x00B7}, {0x00BB, 0x00BB}, {0x00BF, 0x00BF}, {0x037E, 0x037E}, {0x0387, 0x0387},
    {0x055A, 0x055F}, {0x0589, 0x058A}, {0x05BE, 0x05BE}, {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05C6, 0x05C6},
    {0x05F3, 0x05F4}, {0x0609, 0x060A}, {0x060C, 0x060D}, {0x061B, 0x061B}, {0x061E, 0x061F}, {0x066A, 0x066D},
    {0x06D4, 0x06D4}, {0x0700, 0x070D}, {0x07F7, 0x07F9}, {0x0830, 0x083E}, {0x085E, 0x085E}, {0x0964, 0x0965},
    {0x0970, 0x0970}, {0x09FD, 0x09FD}, {0x0A76, 0x0A76}, {0x0AF0, 0x0AF0}, {0x0C77, 0x0C77}, {0x0C84, 0x0C84},
    {0x0DF4, 0x0DF4}, {0x0E4F, 0x0E4F}, {0x0E5A, 0x0E5B}, {0x0F04, 0x0F12}, {0x0F14, 0x0F14}, {0x0F3A, 0x0F3D},
    {0x0F85, 0x0F85}, {0x0FD0, 0x0FD4}, {0x0FD9, 0x0FDA}, {0x104A, 0x104F}, {0x10FB, 0x10FB}, {0x1360, 0x1368},
    {0x1400, 0x1400}, {0x166E, 0x166E}, {0x169B, 0x169C}, {0x16EB, 0x16ED}, {0x1735, 0x1736}, {0x17D4, 0x17D6},
    {0x17D8, 0x17DA}, {0x1800, 0x180A}, {0x1944, 0x1945}, {0x1A1E, 0x1A1F}, {0x1AA0, 0x1AA6}, {0x1AA8, 0x1AAD},
    {0x1B5A, 0x1B60}, {0x1BFC, 0x1BFF}, {0x1C3B, 0x1C3F}, {0x1C7E, 0x1C7F}, {0x1CC0, 0x1CC7}, {0x1CD3, 0x1CD3},
    {0x2010, 0x2027}, {0x2030, 0x2043}, {0x2045, 0x2051}, {0x2053, 0x205E}, {0x207D, 0x207E}, {0x208D, 0x208E},
    {0x2308, 0x230B}, {0x2329, 0x232A}, {0x2768, 0x2775}, {0x27C5, 0x27C6}, {0x27E6, 0x27EF}, {0x2983, 0x2998},
    {0x29D8, 0x29DB}, {0x29FC, 0x29FD}, {0x2CF9, 0x2CFC}, {0x2CFE, 0x2CFF}, {0x2D70, 0x2D70}, {0x2E00, 0x2E2E},
    {0x2E30, 0x2E4F}, {0x2E52, 0x2E52}, {0x3001, 0x3003}, {0x3008, 0x3011}, {0x3014, 0x301F}, {0x3030, 0x3030},
    {0x303D, 0x303D}, {0x30A0, 0x30A0}, {0x30FB, 0x30FB}, {0xA4FE, 0xA4FF}, {0xA60D, 0xA60F}, {0xA673, 0xA673},
    {0xA67E, 0xA67E}, {0xA6F2, 0xA6F7}, {0xA874, 0xA877}, {0xA8CE, 0xA8CF}, {0xA8F8, 0xA8FA}, {0xA8FC, 0xA8FC},
    {0xA92E, 0xA92F}, {0xA95F, 0xA95F}, {0xA9C1, 0xA9CD}, {0xA9DE, 0xA9DF}, {0xAA5C, 0xAA5F}, {0xAADE, 0xAADF},
    {0xAAF0, 0xAAF1}, {0xABEB, 0xABEB}, {0xFD3E, 0xFD3F}, {0xFE10, 0xFE19}, {0xFE30, 0xFE52}, {0xFE54, 0xFE61},
    {0xFE63, 0xFE63}, {0xFE68, 0xFE68}, {0xFE6A, 0xFE6B}, {0xFF01, 0xFF03}, {0xFF05, 0xFF0A}, {0xFF0C, 0xFF0F},
    {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF20}, {0xFF3B, 0xFF3D}, {0xFF3F, 0xFF3F}, {0xFF5B, 0xFF5B}, {0xFF5D, 0xFF5D},
    {0xFF5F, 0xFF65}, {0x10100, 0x10102}, {0x1039F, 0x1039F}, {0x103D0, 0x103D0}, {0x1056F, 0x1056F},
    {0x10857, 0x10857}, {0x1091F, 0x1091F}, {0x1093F, 0x1093F}, {0x10A50, 0x10A58}, {0x10A7F, 0x10A7F},
    {0x10AF0, 0x10AF6}, {0x10B39, 0x10B3F}, {0x10B99, 0x10B9C}, {0x10EAD, 0x10EAD}, {0x10F55, 0x10F59},
    {0x11047, 0x1104D}, {0x110BB, 0x110BC}, {0x110BE, 0x110C1}, {0x11140, 0x11143}, {0x11174, 0x11175},
    {0x111C5, 0x111C8}, {0x111CD, 0x111CD}, {0x111DB, 0x111DB}, {0x111DD, 0x111DF}, {0x11238, 0x1123D},
    {0x112A9, 0x112A9}, {0x1144B, 0x1144F}, {0x1145A, 0x1145B}, {0x1145D, 0x1145D}, {0x114C6, 0x114C6},
    {0x115C1, 0x115D7}, {0x11641, 0x11643}, {0x11660, 0x1166C}, {0x1173C, 0x1173E}, {0x1183B, 0x1183B},
    {0x11944, 0x11946}, {0x119E2, 0x119E2}, {0x11A3F, 0x11A46}, {0x11A9A, 0x11A9C}, {0x11A9E, 0x11AA2},
    {0x11C41, 0x11C45}, {0x11C70, 0x11C71}, {0x11EF7, 0x11EF8}, {0x11FFF, 0x11FFF}, {0x12470, 0x12474},
    {0x16A6E, 0x16A6F}, {0x16AF5, 0x16AF5}, {0x16B37, 0x16B3B}, {0x16B44, 0x16B44}, {0x16E97, 0x16E9A},
    {0x16FE2, 0x16FE2}, {0x1BC9F, 0x1BC9F}, {0x1DA87, 0x1DA8B}, {0x1E95E, 0x1E95F}
};

// Checks only the number of ranges; after a change to the table, their order and bounds still have
// to be checked by hand.
static_assert(std::size(kPunctuation) == 180, "punctuation table of the Unicode 13.0 database");

}  // namespace

// Includes symbols such as "$", "+" and "<", which Markdown counts as punctuation though Unicode
// does not. Symbols from U+0080 on, such as U+20AC, are not in the table and class as other.
bool RVIsASCIIPunctuation(Char Ch) {
    return (Ch >= 0x21 && Ch <= 0x2F) || (Ch >= 0x3A && Ch <= 0x40) || (Ch >= 0x5B && Ch <= 0x60) ||
           (Ch >= 0x7B && Ch <= 0x7E);
}

bool RVIsUnicodePunctuation(Cardinal CodePoint) {
    if (CodePoint < 0x80) return RVIsASCIIPunctuation(static_cast<Char>(CodePoint));
    // The first range whose last code point is not below CodePoint.
    const TPunctuationRange* r = std::lower_bound(std::begin(kPunctuation), std::end(kPunctuation), CodePoint,
        [](const TPunctuationRange& R, Cardinal C) { return R.Last < C; });
    // U+00B0 and U+00B7 both stop at {00B6, 00B7}: the first lies below First and fails, the
    // second passes. Above U+1E95F the search gives the end, which must be ruled out before r is
    // read.
    return r != std::end(kPunctuation) && r->First <= CodePoint;
}

bool RVIsUnicodeWhitespace(Cardinal CodePoint) {
    switch (CodePoint) {
    case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680: case 0x202F: case 0x205F:
    case 0x3000:
        return true;
    default:
        // The zero width space U+200B lies just outside and classes as other.
        return CodePoint >= 0x2000 && CodePoint <= 0x200A;
    }
}

// Not interchangeable with RVIsUnicodeWhitespace: U+000B is a blank only here, while LF, CR and
// U+00A0 are whitespace only there.
bool RVIsMarkdownBlank(Char Ch) { return Ch == 0x09 || Ch == 0x0B || Ch == 0x0C || Ch == 0x20; }

// Whitespace and punctuation share no code point, so the order of the two tests does not affect
// the result.
TRVMarkdownCharClass RVGetMarkdownCharClass(Cardinal CodePoint) {
    if (RVIsUnicodeWhitespace(CodePoint)) return rvmdccWhitespace;
    if (RVIsUnicodePunctuation(CodePoint)) return rvmdccPunctuation;
    return rvmdccOther;
}

TRVMarkdownCharClass RVGetMarkdownCharClassAt(const TRVUnicodeString& S, Integer Pos) {
    const Integer len = static_cast<Integer>(S.size());
    if (Pos < 1 || Pos > len) return rvmdccWhitespace;
    const Char c = S[static_cast<size_t>(Pos - 1)];
    // S[Pos] is the unit after c, as Pos counts from 1. With D800 DD00 at positions 1 and 2, Pos =
    // 1 gives U+10100, punctuation. An unpaired surrogate is classed by its own value, which is
    // other.
    if (RVIsHighSurrogate(c) && Pos < len && RVIsLowSurrogate(S[static_cast<size_t>(Pos)]))
        return RVGetMarkdownCharClass(RVSurrogatePairToCodePoint(c, S[static_cast<size_t>(Pos)]));
    return RVGetMarkdownCharClass(c);
}

TRVMarkdownCharClass RVGetMarkdownCharClassBefore(const TRVUnicodeString& S, Integer Pos) {
    const Integer len = static_cast<Integer>(S.size());
    if (Pos < 1 || Pos > len) return rvmdccWhitespace;
    const Char c = S[static_cast<size_t>(Pos - 1)];
    // The partner is sought to the left, so with D800 DD00 at 1 and 2, Pos = 2 gives U+10100.
    // RVGetMarkdownCharClassAt would see only the low half there and answer other.
    if (RVIsLowSurrogate(c) && Pos > 1 && RVIsHighSurrogate(S[static_cast<size_t>(Pos - 2)]))
        return RVGetMarkdownCharClass(RVSurrogatePairToCodePoint(S[static_cast<size_t>(Pos - 2)], c));
    return RVGetMarkdownCharClass(c);
}

// First and Last must enclose the whole run: if the second "*" of "**" were left out, it would be
// taken for the following character and count as punctuation.
bool RVIsLeftFlankingRun(const TRVUnicodeString& S, Integer First, Integer Last) {
    const TRVMarkdownCharClass after = RVGetMarkdownCharClassAt(S, Last + 1);
    if (after == rvmdccWhitespace) return false;
    // In a*"b" the run has a letter before it and a quote after it, so it is not left-flanking;
    // with a space in place of the letter it is.
    if (after == rvmdccPunctuation) return RVGetMarkdownCharClassBefore(S, First - 1) < rvmdccOther;
    return true;
}

bool RVIsRightFlankingRun(const TRVUnicodeString& S, Integer First, Integer Last) {
    const TRVMarkdownCharClass before = RVGetMarkdownCharClassBefore(S, First - 1);
    if (before == rvmdccWhitespace) return false;
    // In *b.*c the second run follows a full stop and precedes a letter, so it is not
    // right-flanking; if the text ended after the run, it would be.
    if (before == rvmdccPunctuation) return RVGetMarkdownCharClassAt(S, Last + 1) < rvmdccOther;
    return true;
}

bool RVMarkdownCanOpenEmphasis(const TRVUnicodeString& S, Integer First, Integer Last) {
    // Guards the subscript below. Last needs no such test, since a position past the end classes
    // as whitespace.
    if (First < 1 || First > static_cast<Integer>(S.size())) return false;
    switch (S[static_cast<size_t>(First - 1)]) {
    case u'*':
        // A "*" between letters, as in a*b*c, passes this test and the closing one, so pairing the
        // runs is up to the caller.
        return RVIsLeftFlankingRun(S, First, Last);
    case u'_':
        // An underscore inside a word must not open: in a_b_c both runs flank on both sides after
        // a letter. In (_"b"_) the first run also flanks on both sides, but opens because "("
        // precedes it.
        return RVIsLeftFlankingRun(S, First, Last) &&
               (!RVIsRightFlankingRun(S, First, Last) ||
                   RVGetMarkdownCharClassBefore(S, First - 1) == rvmdccPunctuation);
    default:
        return false;
    }
}

bool RVMarkdownCanCloseEmphasis(const TRVUnicodeString& S, Integer First, Integer Last) {
    if (First < 1 || First > static_cast<Integer>(S.size())) return false;
    switch (S[static_cast<size_t>(First - 1)]) {
    case u'*':
        return RVIsRightFlankingRun(S, First, Last);
    case u'_':
        // Mirrors the opening rule with the character after the run: the last run of (_"b"_)
        // closes because ")" follows, while the second one in a_b_c does not, because a letter
        // follows.
        return RVIsRightFlankingRun(S, First, Last) &&
               (!RVIsLeftFlankingRun(S, First, Last) ||
                   RVGetMarkdownCharClassAt(S, Last + 1) == rvmdccPunctuation);
    default:
        return false;
    }
}
