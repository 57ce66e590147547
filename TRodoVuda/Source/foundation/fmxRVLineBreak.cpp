#include "foundation/fmxRVLineBreak.h"

#include "foundation/fmxRVUnicodeData.h"

namespace {

// Row = class of the character before the opportunity, column = class of the character after
// it. 0: a break is allowed; 1: allowed only when a space stands between the two; 2: no break;
// 4: no break (surrogate halves).
const char* const BreakPairs[24] = {
    "222222222222222222222144",  // 0
    "222222222222222222222144",  // 1
    "002112222010020011002144",  // 2
    "222111222111111111112144",  // 3
    "112111222111111111112144",  // 4
    "002111222000000011002144",  // 5
    "002111222000000011002144",  // 6
    "002111222001100011002144",  // 7
    "002111222001000011002144",  // 8
    "112111222001111011002144",  // 9
    "002111222000010011002144",  // 10
    "102111222111110111002144",  // 11
    "102111222101110111002144",  // 12
    "002111222001120111002144",  // 13
    "002111222010000111002144",  // 14
    "002111222000000111002144",  // 15
    "002111222000000011002144",  // 16
    "002111222000000011002144",  // 17
    "112111222111111111112144",  // 18
    "002111222000000011022144",  // 19
    "000000000000000000002144",  // 20
    "002111222001110111002144",  // 21
    "444444444444444444444444",  // 22
    "444444444444444444444424",  // 23
};

constexpr Char Space = u' ';
constexpr int AlphabeticClass = 12;
constexpr int LowSurrogateClass = 22, HighSurrogateClass = 23;
constexpr Char ReplacementChar = 0xFFFD;

int PairValue(int Before, int After) {
    return BreakPairs[Before][After] - '0';
}

int LineBreakClassOf(Char Ch) {
    switch (Ch) {
    // ASCII opening brackets apart from the other opening punctuation
    case u'(': case u'[': case u'{':
        return 0;
    // glue: '$' sticks to the number after it; no-break space, word joiner, zero-width no-break space
    case u'$': case 0x00A0: case 0x2060: case 0xFEFF:
        return 4;
    case u'!':
        return 13;
    // break after: TAB, '|', soft hyphen
    case 0x0009: case u'|': case 0x00AD:
        return 17;
    // control characters go with the combining marks, and so does the grapheme joiner
    case 0x000B: case 0x0085: case 0x034F:
        return 21;
    // members of the engine's classes that later Unicode versions moved elsewhere
    case 0x23B6:
        return 3;
    case 0x2044:
        return 5;
    case 0x2126:
        return 10;
    default:
        return RVUnicodeLineBreakClass(Ch);
    }
}

// The classes of the Latin-1 units, made once from the same rules: the break searches ask for
// a class per character, and the range search of the Unicode table costs far more than a
// look-up here.
struct TLatin1BreakClasses {
    unsigned char Class[256];
    TLatin1BreakClasses() {
        for (int c = 0; c < 256; ++c) Class[c] = static_cast<unsigned char>(LineBreakClassOf(static_cast<Char>(c)));
    }
};

const TLatin1BreakClasses& Latin1BreakClasses() {
    static const TLatin1BreakClasses classes;
    return classes;
}

}  // namespace

int RVGetLineBreakClass(Char Ch) {
    if (Ch < 256) return Latin1BreakClasses().Class[Ch];
    return LineBreakClassOf(Ch);
}

namespace {

// The classes of the surrogate halves keep the two units of a pair together and forbid every
// break beside them. A surrogate without its partner is no half of anything: it is shown as
// U+FFFD and breaks as that character does (else it would glue the words beside it together,
// across spaces too, and a line holding a few of them could break only inside a word).
int LoneSurrogateClass() { return RVGetLineBreakClass(ReplacementChar); }

}  // namespace

PRVUnicodeChar RVFindBreakPosBackward(PRVUnicodeChar Text, Integer Pos, bool StopAtSpace, bool SkipSpaces) {
    if (!Text || Pos < 0) return nullptr;
    if (StopAtSpace && !SkipSpaces && Text[Pos] == Space) return Text + Pos;
    Integer i = Pos;
    if (SkipSpaces) {
        while (i >= 0 && Text[i] == Space) --i;
        if (i < 0) i = Pos;
    }
    int After = rtl::IsHighSurrogate(Text[i]) ? AlphabeticClass : RVGetLineBreakClass(Text[i]);
    // A low surrogate at i is the second half of a pair only after a high one.
    if (rtl::IsLowSurrogate(Text[i]) && !(i > 0 && rtl::IsHighSurrogate(Text[i - 1]))) After = LoneSurrogateClass();
    for (Integer e = i - 1; e >= 0; --e) {
        if (Text[e] == Space) continue;
        int Before = RVGetLineBreakClass(Text[e]);
        bool Pair = false;
        if (rtl::IsLowSurrogate(Text[e]) && e > 0 && rtl::IsHighSurrogate(Text[e - 1])) {
            Before = AlphabeticClass;
            Pair = true;
            --e;
        } else if (rtl::IsLowSurrogate(Text[e]) || (rtl::IsHighSurrogate(Text[e]) && !rtl::IsLowSurrogate(Text[e + 1]))) {
            // (Text[e + 1] is at most Text[i]: a high surrogate there is the first half of the
            // pair whose second half is at i.)
            Before = LoneSurrogateClass();
        }
        const Integer Next = Pair ? e + 2 : e + 1;  // the unit after the character; Next <= i
        int Value = PairValue(Before, After);
        if (Value == 1) Value = Text[Next] == Space ? 0 : 2;
        if (Value == 0) {
            // The whole pair stays on the line: pointing at its first unit would split it.
            if (Pair) ++e;
            while (e + 1 < i && Text[e + 1] == Space) ++e;
            return Text + e;
        }
        After = Before;
    }
    return nullptr;
}

Integer RVFindBreakPosForward(const String& S, bool HasPrevClass, int PrevClass, int& LastClass, Char& LastChar,
                              bool SpaceBefore) {
    const Integer Len = static_cast<Integer>(S.size());
    if (Len == 0) return 0;
    Integer j = 0;
    if (!HasPrevClass) {
        // A leading surrogate pair is one alphabetic character, as everywhere else in the scan.
        if (Len > 1 && rtl::IsHighSurrogate(S[0]) && rtl::IsLowSurrogate(S[1])) {
            PrevClass = AlphabeticClass;
            j = 2;
        } else {
            PrevClass = rtl::IsHighSurrogate(S[0]) || rtl::IsLowSurrogate(S[0]) ? LoneSurrogateClass()
                                                                               : RVGetLineBreakClass(S[0]);
            j = 1;
        }
        SpaceBefore = false;
    } else if (PrevClass < 0 || PrevClass > 23) {
        PrevClass = AlphabeticClass;
    } else if (PrevClass == HighSurrogateClass && (SpaceBefore || !rtl::IsLowSurrogate(S[0]))) {
        // The run before ended with a high surrogate whose low half is not here: a lone one.
        PrevClass = LoneSurrogateClass();
    } else if (PrevClass == LowSurrogateClass) {
        PrevClass = LoneSurrogateClass();
    }
    bool AtStart = SpaceBefore;
    bool SpacePrecedes = SpaceBefore;
    for (; j < Len; ++j) {
        if (S[j] == Space) {
            SpacePrecedes = true;
            continue;
        }
        const Integer Start = j;
        int Class;
        if (rtl::IsHighSurrogate(S[j]) && j + 1 < Len && rtl::IsLowSurrogate(S[j + 1])) {
            Class = AlphabeticClass;
            ++j;
        } else if (j == 0 && PrevClass == HighSurrogateClass) {
            Class = LowSurrogateClass;  // the second half of a pair whose first half ended the run before
        } else if (rtl::IsHighSurrogate(S[j]) || rtl::IsLowSurrogate(S[j])) {
            Class = LoneSurrogateClass();
        } else {
            Class = RVGetLineBreakClass(S[j]);
        }
        const int Value = PairValue(PrevClass, Class);
        if (Value == 0 || (Value == 1 && SpacePrecedes)) {
            if (AtStart) return -1;
            Integer k = Start;
            while (k > 0 && S[k - 1] == Space) --k;
            return k;
        }
        AtStart = false;
        SpacePrecedes = false;
        PrevClass = Class;
    }
    Integer Last = Len - 1;
    while (Last >= 0 && S[Last] == Space) --Last;
    if (Last < 0) {
        LastChar = Space;
        LastClass = RVGetLineBreakClass(Space);
        return 0;
    }
    LastChar = S[Last];
    LastClass = rtl::IsLowSurrogate(S[Last]) ? AlphabeticClass : RVGetLineBreakClass(S[Last]);
    return Last + 1;
}

int RVGetStrongBiDiClass(uint32_t CodePoint) {
    // Ideographic planes, private-use planes, enclosed alphanumerics and regional indicators
    // are left-to-right whether assigned or not.
    if ((CodePoint >= 0x20000 && CodePoint <= 0x3134A) || (CodePoint >= 0xF0000 && CodePoint <= 0x10FFFD) ||
        (CodePoint >= 0x1F170 && CodePoint <= 0x1F1AC) || (CodePoint >= 0x1F1E6 && CodePoint <= 0x1F251))
        return 1;
    return RVUnicodeStrongBiDiClass(CodePoint);
}

Integer RVGetCharBiDiClasses(const String& S, std::span<Word> Classes) {
    const std::size_t Len = S.size();
    const std::size_t Room = Classes.size();
    for (std::size_t i = 0; i < Len && i < Room; ++i) {
        const Char c = S[i];
        if (rtl::IsHighSurrogate(c)) {
            if (i + 1 < Len && rtl::IsLowSurrogate(S[i + 1])) {
                const uint32_t cp = rtl::SurrogatePairToCodePoint(c, S[i + 1]);
                const Word cls = static_cast<Word>(RVGetStrongBiDiClass(cp));
                Classes[i] = cls;
                if (i + 1 < Room) Classes[i + 1] = cls;
                ++i;
            } else {
                Classes[i] = 0;
            }
        } else {
            Classes[i] = static_cast<Word>(RVGetStrongBiDiClass(c));
        }
    }
    return static_cast<Integer>(Len);
}
