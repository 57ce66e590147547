// RTF saving: tables, text encoders, bookmark names, list-marker fonts.
#include "style/fmxRVRTFSave.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "style/fmxRVBufferedOutput.h"
#include "fmx/Font.h"
#include "os/CodePages.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"

namespace {

// Characters written as control words when special words are asked for.
const char* SpecialWord(Char c) {
    switch (c) {
        case 0x00A0: return "\\~";
        case 0x00AD: return "\\-";
        case 0x2002: return "{\\enspace }";
        case 0x2003: return "{\\emspace }";
        case 0x2005: return "{\\qmspace }";
        case 0x200C: return "\\zwnj";
        case 0x200D: return "\\zwj";
        case 0x2013: return "\\endash ";
        case 0x2014: return "\\emdash ";
        case 0x2018: return "\\lquote ";
        case 0x2019: return "\\rquote ";
        case 0x201C: return "\\ldblquote ";
        case 0x201D: return "\\rdblquote ";
        case 0x2022: return "\\bullet ";
        default: return nullptr;
    }
}

// ---- the character classes of bookmark names (inclusive ranges of UTF-16 code units)

struct TCharRange {
    uint16_t First, Last;
};

// Letters and marks by Unicode block, with some symbol blocks; the CJK, Hangul and surrogate
// blocks are members only at the code points listed.
constexpr TCharRange kFirstChars[] = {
    {0x0041, 0x005A}, {0x005F, 0x005F}, {0x0061, 0x007A}, {0x00AA, 0x00AA}, {0x00B5, 0x00B5}, {0x00BA, 0x00BA},
    {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x01BA}, {0x01BC, 0x01BF}, {0x01C4, 0x0293}, {0x0295, 0x0365},
    {0x0370, 0x0373}, {0x0376, 0x0377}, {0x037B, 0x037D}, {0x0386, 0x0386}, {0x0388, 0x038A}, {0x038C, 0x038C},
    {0x038E, 0x03A1}, {0x03A3, 0x03F5}, {0x03F7, 0x0481}, {0x048A, 0x0523}, {0x0531, 0x0556}, {0x0561, 0x0587},
    {0x0591, 0x05A1}, {0x05A3, 0x05B9}, {0x05BB, 0x05C2}, {0x05C4, 0x05C4}, {0x05D0, 0x05EA}, {0x05F0, 0x05F2},
    {0x0621, 0x0652}, {0x066E, 0x066F}, {0x0671, 0x06D3}, {0x06D5, 0x06D5}, {0x06E5, 0x06E6}, {0x06EE, 0x06EF},
    {0x06FA, 0x06FC}, {0x06FF, 0x06FF}, {0x0710, 0x073F}, {0x074D, 0x07A5}, {0x07B1, 0x07B1}, {0x07CA, 0x07EA},
    {0x07F4, 0x07F5}, {0x07FA, 0x07FA}, {0x0901, 0x0939}, {0x093C, 0x094D}, {0x0950, 0x0965}, {0x0970, 0x0972},
    {0x097B, 0x097F}, {0x0981, 0x0983}, {0x0985, 0x098C}, {0x098F, 0x0990}, {0x0993, 0x09A8}, {0x09AA, 0x09B0},
    {0x09B2, 0x09B2}, {0x09B6, 0x09B9}, {0x09BC, 0x09C4}, {0x09C7, 0x09C8}, {0x09CB, 0x09CE}, {0x09D7, 0x09D7},
    {0x09DC, 0x09DD}, {0x09DF, 0x09E3}, {0x09E6, 0x09FA}, {0x0A01, 0x0A03}, {0x0A05, 0x0A0A}, {0x0A0F, 0x0A10},
    {0x0A13, 0x0A28}, {0x0A2A, 0x0A30}, {0x0A32, 0x0A33}, {0x0A35, 0x0A36}, {0x0A38, 0x0A39}, {0x0A3C, 0x0A3C},
    {0x0A3E, 0x0A42}, {0x0A47, 0x0A48}, {0x0A4B, 0x0A4D}, {0x0A51, 0x0A51}, {0x0A59, 0x0A5C}, {0x0A5E, 0x0A5E},
    {0x0A66, 0x0A75}, {0x0A81, 0x0A83}, {0x0A85, 0x0A8D}, {0x0A8F, 0x0A91}, {0x0A93, 0x0AA8}, {0x0AAA, 0x0AB0},
    {0x0AB2, 0x0AB3}, {0x0AB5, 0x0AB9}, {0x0ABC, 0x0AC5}, {0x0AC7, 0x0AC9}, {0x0ACB, 0x0ACD}, {0x0AD0, 0x0AD0},
    {0x0AE0, 0x0AE3}, {0x0AE6, 0x0AEF}, {0x0AF1, 0x0AF1}, {0x0B01, 0x0B03}, {0x0B05, 0x0B0C}, {0x0B0F, 0x0B10},
    {0x0B13, 0x0B28}, {0x0B2A, 0x0B30}, {0x0B32, 0x0B33}, {0x0B35, 0x0B39}, {0x0B3C, 0x0B44}, {0x0B47, 0x0B48},
    {0x0B4B, 0x0B4D}, {0x0B56, 0x0B57}, {0x0B5C, 0x0B5D}, {0x0B5F, 0x0B63}, {0x0B66, 0x0B71}, {0x0B82, 0x0B83},
    {0x0B85, 0x0B8A}, {0x0B8E, 0x0B90}, {0x0B92, 0x0B95}, {0x0B99, 0x0B9A}, {0x0B9C, 0x0B9C}, {0x0B9E, 0x0B9F},
    {0x0BA3, 0x0BA4}, {0x0BA8, 0x0BAA}, {0x0BAE, 0x0BB9}, {0x0BBE, 0x0BC2}, {0x0BC6, 0x0BC8}, {0x0BCA, 0x0BCD},
    {0x0BD0, 0x0BD0}, {0x0BD7, 0x0BD7}, {0x0BE6, 0x0BFA}, {0x0C01, 0x0C03}, {0x0C05, 0x0C0C}, {0x0C0E, 0x0C10},
    {0x0C12, 0x0C28}, {0x0C2A, 0x0C33}, {0x0C35, 0x0C39}, {0x0C3D, 0x0C44}, {0x0C46, 0x0C48}, {0x0C4A, 0x0C4D},
    {0x0C55, 0x0C56}, {0x0C58, 0x0C59}, {0x0C60, 0x0C63}, {0x0C66, 0x0C6F}, {0x0C78, 0x0C7F}, {0x0C82, 0x0C83},
    {0x0C85, 0x0C8C}, {0x0C8E, 0x0C90}, {0x0C92, 0x0CA8}, {0x0CAA, 0x0CB3}, {0x0CB5, 0x0CB9}, {0x0CBC, 0x0CC4},
    {0x0CC6, 0x0CC8}, {0x0CCA, 0x0CCD}, {0x0CD5, 0x0CD6}, {0x0CDE, 0x0CDE}, {0x0CE0, 0x0CE3}, {0x0CE6, 0x0CEF},
    {0x0CF1, 0x0CF2}, {0x0D02, 0x0D03}, {0x0D05, 0x0D0C}, {0x0D0E, 0x0D10}, {0x0D12, 0x0D28}, {0x0D2A, 0x0D39},
    {0x0D3D, 0x0D44}, {0x0D46, 0x0D48}, {0x0D4A, 0x0D4D}, {0x0D57, 0x0D57}, {0x0D60, 0x0D63}, {0x0D66, 0x0D75},
    {0x0D79, 0x0D7F}, {0x0D82, 0x0D83}, {0x0D85, 0x0D96}, {0x0D9A, 0x0DB1}, {0x0DB3, 0x0DBB}, {0x0DBD, 0x0DBD},
    {0x0DC0, 0x0DC6}, {0x0DCA, 0x0DCA}, {0x0DCF, 0x0DD4}, {0x0DD6, 0x0DD6}, {0x0DD8, 0x0DDF}, {0x0DF2, 0x0DF4},
    {0x0E01, 0x0E3A}, {0x0E3F, 0x0E4F}, {0x0E5A, 0x0E5B}, {0x0E81, 0x0E82}, {0x0E84, 0x0E84}, {0x0E86, 0x0E8A},
    {0x0E8C, 0x0EA3}, {0x0EA5, 0x0EA5}, {0x0EA7, 0x0EBD}, {0x0EC0, 0x0EC4}, {0x0EC6, 0x0EC6}, {0x0EC8, 0x0ECD},
    {0x0EDC, 0x0EDD}, {0x0F00, 0x0F17}, {0x0F1A, 0x0F1F}, {0x0F34, 0x0F3D}, {0x0F40, 0x0F47}, {0x0F49, 0x0F6C},
    {0x0F71, 0x0F97}, {0x0F99, 0x0FBC}, {0x0FBE, 0x0FCC}, {0x0FCE, 0x0FD4}, {0x1000, 0x1099}, {0x109E, 0x10C5},
    {0x1100, 0x11FF}, {0x1780, 0x17DD}, {0x1800, 0x180E}, {0x1810, 0x1819}, {0x1820, 0x1877}, {0x1880, 0x18AA},
    {0x1900, 0x191C}, {0x1920, 0x192B}, {0x1930, 0x193B}, {0x1940, 0x1940}, {0x1944, 0x196D}, {0x1970, 0x1974},
    {0x1980, 0x19A9}, {0x19B0, 0x19C9}, {0x19D0, 0x19D9}, {0x19DE, 0x19FF}, {0x1D00, 0x1D2B}, {0x1D62, 0x1D77},
    {0x1D79, 0x1D9A}, {0x1E00, 0x1F15}, {0x1F18, 0x1F1D}, {0x1F20, 0x1F45}, {0x1F48, 0x1F4D}, {0x1F50, 0x1F57},
    {0x1F59, 0x1F59}, {0x1F5B, 0x1F5B}, {0x1F5D, 0x1F5D}, {0x1F5F, 0x1F7D}, {0x1F80, 0x1FB4}, {0x1FB6, 0x1FBC},
    {0x1FBE, 0x1FBE}, {0x1FC2, 0x1FC4}, {0x1FC6, 0x1FCC}, {0x1FD0, 0x1FD3}, {0x1FD6, 0x1FDB}, {0x1FE0, 0x1FEC},
    {0x1FF2, 0x1FF4}, {0x1FF6, 0x1FFC}, {0x2071, 0x2071}, {0x207F, 0x207F}, {0x2102, 0x2102}, {0x2107, 0x2107},
    {0x210A, 0x2113}, {0x2115, 0x2115}, {0x2119, 0x211D}, {0x2124, 0x2124}, {0x2126, 0x2126}, {0x2128, 0x2128},
    {0x212A, 0x212D}, {0x212F, 0x2134}, {0x2139, 0x2139}, {0x213C, 0x213F}, {0x2145, 0x2149}, {0x214E, 0x214E},
    {0x2183, 0x2184}, {0x2460, 0x24FF}, {0x2C00, 0x2C2E}, {0x2C30, 0x2C5E}, {0x2C60, 0x2C6F}, {0x2C71, 0x2C7C},
    {0x2C80, 0x2CE4}, {0x2D00, 0x2D25}, {0x2E80, 0x2E99}, {0x2E9B, 0x2EF3}, {0x2F00, 0x2FD5}, {0x2FF0, 0x2FFF},
    {0x3001, 0x303F}, {0x3041, 0x3096}, {0x3099, 0x30FF}, {0x3105, 0x312F}, {0x3131, 0x318E}, {0x3190, 0x31E5},
    {0x31EF, 0x321E}, {0x3220, 0x3400}, {0x4DBF, 0x4DBF}, {0x4E00, 0x4E00}, {0x9FFF, 0xA48C}, {0xA490, 0xA4C6},
    {0xA640, 0xA65F}, {0xA662, 0xA66D}, {0xA680, 0xA697}, {0xA722, 0xA76F}, {0xA771, 0xA787}, {0xA78B, 0xA78C},
    {0xA960, 0xA97C}, {0xAC00, 0xAC00}, {0xD7A3, 0xD7A3}, {0xD7B0, 0xD7C6}, {0xD7CB, 0xD7FB}, {0xD800, 0xD800},
    {0xDB7F, 0xDB80}, {0xDBFF, 0xDC00}, {0xDFFF, 0xE000}, {0xF900, 0xFA6D}, {0xFA70, 0xFAD9}, {0xFB00, 0xFB06},
    {0xFB13, 0xFB17}, {0xFB1D, 0xFB1D}, {0xFB1F, 0xFB28}, {0xFB2A, 0xFB36}, {0xFB38, 0xFB3C}, {0xFB3E, 0xFB3E},
    {0xFB40, 0xFB41}, {0xFB43, 0xFB44}, {0xFB46, 0xFBB1}, {0xFBD3, 0xFD3D}, {0xFD50, 0xFD8F}, {0xFD92, 0xFDC7},
    {0xFDF0, 0xFDFB}, {0xFE10, 0xFE19}, {0xFE30, 0xFE4F}, {0xFE70, 0xFE74}, {0xFE76, 0xFEFC}, {0xFF01, 0xFF0F},
    {0xFF1A, 0xFF5F}, {0xFF61, 0xFF9F}};

constexpr TCharRange kDigits[] = {{0x0030, 0x0039}, {0x0660, 0x0669}, {0x06F0, 0x06F9}, {0x0966, 0x096F},
    {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F18, 0x0F19}, {0x0F20, 0x0F33}, {0x0F3E, 0x0F3F}, {0x17E0, 0x17E9},
    {0x17F0, 0x17F9}, {0xFF10, 0xFF19}};

template <size_t N>
bool InRanges(const TCharRange (&Ranges)[N], Char c) {
    // The ranges are sorted and disjoint: find the last one that starts at or before c.
    const TCharRange* it = std::upper_bound(std::begin(Ranges), std::end(Ranges), c,
        [](Char v, const TCharRange& r) { return v < r.First; });
    return it != std::begin(Ranges) && c <= (it - 1)->Last;
}

bool IsFirstChar(Char c) { return InRanges(kFirstChars, c); }
bool IsLaterChar(Char c) { return IsFirstChar(c) || InRanges(kDigits, c); }

TRVUnicodeString FontKey(const TRVUnicodeString& FontName, TRVFontCharset Charset) {
    TRVUnicodeString k = RVLowerCaseW(FontName);
    k += static_cast<Char>(0xF000u + Charset);
    return k;
}

}  // namespace

// ---------------------------------------------------------------- 8-bit escaping

namespace {

// Writes byte c made safe as RTF text (the rules of RVEscapeRTFString) at p, at most four bytes;
// returns the end. Text is written a byte at a time, so this is the writer's innermost step.
inline char* PutEscaped(char* p, unsigned char c, bool Raw, bool AllowNBSP, bool HexSpecials, bool EscapeQuotes) {
    static const char Hex[] = "0123456789abcdef";
    const bool special = c == '\\' || c == '{' || c == '}';
    if (special && HexSpecials) {
        *p++ = '\\';
        *p++ = '\'';
        *p++ = Hex[c >> 4];
        *p++ = Hex[c & 15];
        return p;
    }
    if (special && !Raw) *p++ = '\\';
    if (c == '"' && EscapeQuotes && !Raw) {
        *p++ = '\\';
        *p++ = '\\';
    }
    if (c >= 0x20 && c <= 0x7F) {
        *p++ = static_cast<char>(c);
    } else if (c == 0xA0 && AllowNBSP) {
        *p++ = '\\';
        *p++ = '~';
    } else {
        *p++ = '\\';
        *p++ = '\'';
        *p++ = Hex[c >> 4];
        *p++ = Hex[c & 15];
    }
    return p;
}

}  // namespace

TRVAnsiString RVEscapeRTFString(const TRVAnsiString& S, bool Raw, bool AllowNBSP, bool HexSpecials, bool EscapeQuotes) {
    TRVAnsiString r(S.size() * 4, '\0');
    char* p = r.data();
    for (unsigned char c : S) p = PutEscaped(p, c, Raw, AllowNBSP, HexSpecials, EscapeQuotes);
    r.resize(static_cast<size_t>(p - r.data()));
    return r;
}

// ---------------------------------------------------------------- Unicode text

namespace {

// The 8-bit fallback of c in CodePage ("?" when it has none). Conversions are remembered (per
// thread, a bounded number): text repeats its characters, and converting one character at a
// time is the costliest step of writing text outside ASCII.
const TRVAnsiString& Fallback(TRVCodePage CodePage, Char c) {
    thread_local std::unordered_map<uint64_t, TRVAnsiString> cache;
    // The conversion falls back to the system's ANSI code page, which is a setting: part of the key.
    const uint64_t key = (static_cast<uint64_t>(os::GetSystemAnsiCodePage()) << 40) |
                         (static_cast<uint64_t>(CodePage & 0xFFFFFFu) << 16) | c;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 4096) cache.clear();
    TRVAnsiString fb = RVUnicodeToAnsi(CodePage, TRVUnicodeString(1, c));
    if (fb.empty()) fb.assign(1, '?');
    return cache.emplace(key, std::move(fb)).first->second;
}

// Writes "\uN " for unit c at p (at most eight bytes); returns the end. N is the unit's number,
// 0..65535: the readers this system's files go to take it so, and stored files hold it so.
inline char* PutUnicodeWord(char* p, Char c) {
    *p++ = '\\';
    *p++ = 'u';
    p = std::to_chars(p, p + 5, static_cast<unsigned>(static_cast<uint16_t>(c))).ptr;
    *p++ = ' ';
    return p;
}

// The unit written for the surrogate at Text[I]: itself when it is half of a pair, else U+FFFD
// (a lone surrogate is no character, and a reader would join it with whatever follows).
inline Char PairedOrReplacement(const Char* Text, size_t N, size_t I) {
    const Char c = Text[I];
    if (c < 0xDC00) return I + 1 < N && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF ? c : Char(0xFFFD);
    return I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00 ? c : Char(0xFFFD);
}

// The RTF form of one unit in one kind of text: printable ASCII as it is, the specials escaped,
// special words, or "\uN " with (when fallbacks are written) the fallback's bytes escaped. Made
// once per unit and kind of text, then copied.
struct TUnitForm {
    uint8_t Len = 0;  // bytes of Bytes; 0: not made yet; kLong: too long to keep (made on each use)
    uint8_t UC = 0;   // bytes of the fallback (what "\ucN" announces)
    // What the form needs before it, as one byte the encoder compares: kAsItIs for a form
    // without a fallback, UC + kUCBase for one whose fallback needs "\ucUC" in force, and 0
    // (never in force) for a form not made yet or too long.
    uint8_t Need = 0;
    char Bytes[21];
    static constexpr uint8_t kLong = 0xFF, kAsItIs = 1, kUCBase = 2;
};

// What decides the forms of a kind of text.
struct TTextKind {
    TRVCodePage CodePage;
    bool Fallback, Raw, HexSpecials, EscapeQuotes, FieldBackslashes, SpecialWords;
};

// The forms of one kind of text, by the high and the low byte of the unit. Blocks of 256 units
// are made on first use; until then the table points to a block of forms not made.
struct TUnitForms {
    uint64_t Key = ~uint64_t(0);
    TTextKind Kind{};
    const TUnitForm* Table[256];
    std::unique_ptr<TUnitForm[]> Blocks[256];

    TUnitForms() { std::fill(std::begin(Table), std::end(Table), kNotMade); }
    // The form of c, made or not.
    const TUnitForm& Peek(Char c) const { return Table[c >> 8][c & 0xFF]; }
    // The form of c, made when it was not.
    const TUnitForm& Get(Char c) {
        const TUnitForm& f = Peek(c);
        return f.Len != 0 ? f : MakeForm(c);
    }

private:
    static inline const TUnitForm kNotMade[256] = {};

    __attribute__((noinline)) const TUnitForm& MakeForm(Char c) {
        auto& block = Blocks[c >> 8];
        if (!block) {
            block = std::make_unique<TUnitForm[]>(256);
            Table[c >> 8] = block.get();
        }
        TUnitForm& f = block[c & 0xFF];
        Make(f, c);
        return f;
    }
    void Make(TUnitForm& f, Char c) const {
        const TTextKind& k = Kind;
        char tmp[8 + 4 * 32];
        char* p = tmp;
        f.Need = TUnitForm::kAsItIs;
        if (c >= 1 && c <= 127) {
            if (k.FieldBackslashes && !k.Raw && c == u'\\')
                p = std::copy_n("\\\\\\\\", 4, p);
            else
                p = PutEscaped(p, static_cast<unsigned char>(c), k.Raw, false, k.HexSpecials, k.EscapeQuotes);
        } else if (const char* w = k.SpecialWords && !k.Raw ? SpecialWord(c) : nullptr) {
            while (*w) *p++ = *w++;
        } else {
            p = PutUnicodeWord(p, c);
            if (k.Fallback) {
                const TRVAnsiString& fb = Fallback(k.CodePage, c);
                if (fb.size() > 32) {
                    f.Len = TUnitForm::kLong;
                    f.Need = 0;
                    return;
                }
                for (unsigned char b : fb) p = PutEscaped(p, b, false, true, false, k.EscapeQuotes);
                f.UC = static_cast<uint8_t>(fb.size());
                f.Need = static_cast<uint8_t>(f.UC + TUnitForm::kUCBase);
            }
        }
        const size_t len = static_cast<size_t>(p - tmp);
        if (len > sizeof f.Bytes) {
            f.Len = TUnitForm::kLong;
            f.Need = 0;
            return;
        }
        std::copy(tmp, p, f.Bytes);
        f.Len = static_cast<uint8_t>(len);
    }
};

// The forms of the kinds of text written lately on this thread (a document uses few).
TUnitForms& FormsFor(const TTextKind& K) {
    constexpr size_t kKinds = 8;
    thread_local std::unique_ptr<TUnitForms> kinds[kKinds];
    thread_local size_t next = 0;
    const uint64_t key = (static_cast<uint64_t>(os::GetSystemAnsiCodePage() & 0xFFFFFFu) << 40) |
                         (static_cast<uint64_t>(K.CodePage & 0xFFFFFFFu) << 8) | (K.Fallback ? 1u : 0u) |
                         (K.Raw ? 2u : 0u) | (K.HexSpecials ? 4u : 0u) | (K.EscapeQuotes ? 8u : 0u) |
                         (K.FieldBackslashes ? 16u : 0u) | (K.SpecialWords ? 32u : 0u);
    for (auto& k : kinds)
        if (k && k->Key == key) return *k;
    auto& slot = kinds[next];
    next = (next + 1) % kKinds;
    slot = std::make_unique<TUnitForms>();
    slot->Key = key;
    slot->Kind = K;
    return *slot;
}

// Writes "\ucN" at p; returns the end.
inline char* PutUC(char* p, Integer N) {
    *p++ = '\\';
    *p++ = 'u';
    *p++ = 'c';
    return std::to_chars(p, p + 11, N).ptr;
}

// A block of sixteen units looked at together: their low bytes, and a mask (bit k for unit k) of
// the units that are not written as those bytes, that is everything but printable ASCII other
// than the RTF specials and the quote. Only the first Count units are looked at (the others
// count as plain and are not read).
struct TUnitBlock {
    alignas(16) char Bytes[32];  // the sixteen bytes, then room for a 16-byte copy from any of them
    unsigned Other;
};

inline void ReadBlock(TUnitBlock& B, const Char* U, size_t Count) {
#if defined(__SSE2__)
    __m128i lo, hi;
    if (Count == 16) {
        lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(U));
        hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(U + 8));
    } else {
        // The end of a text: its units go through a block of spaces, not read past the text.
        alignas(16) Char tail[16];
        std::fill_n(tail, 16, u' ');
        std::memcpy(tail, U, Count * sizeof(Char));
        lo = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
        hi = _mm_load_si128(reinterpret_cast<const __m128i*>(tail + 8));
    }
    // Units of 0x100 and more become 0xFF, units of 0x8000 and more 0: never plain bytes.
    // Bytes of 0x80 and more are negative to the signed compares, so not printable.
    const __m128i b = _mm_packus_epi16(lo, hi);
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(b, _mm_set1_epi8(0x7F)));
    const __m128i specials = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(b, _mm_set1_epi8('{'))),
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('}')), _mm_cmpeq_epi8(b, _mm_set1_epi8('"'))));
    _mm_store_si128(reinterpret_cast<__m128i*>(B.Bytes), b);
    B.Other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(specials, printable))) & 0xFFFFu;
#else
    unsigned other = 0;
    for (size_t k = 0; k < 16; ++k) {
        const Char c = k < Count ? U[k] : u' ';
        if (c < 0x20 || c >= 0x7F || c == u'\\' || c == u'{' || c == u'}' || c == u'"') other |= 1u << k;
        B.Bytes[k] = static_cast<char>(c);
    }
    B.Other = other;
#endif
    if (Count < 16) B.Other &= (1u << Count) - 1;
}

// The Need of the forms whose fallback has UC bytes (a "\uc" above the forms' range matches
// none of them).
inline uint8_t UCNeed(Integer UC) {
    return UC >= 0 && UC <= 32 ? static_cast<uint8_t>(UC + TUnitForm::kUCBase) : 0xFF;
}

// Where the encoder writes: Begin(N) gives room for N bytes, End(p) takes the end of what was
// written there. Into a string, through a buffer on the stack:
class TStringSink {
public:
    explicit TStringSink(TRVAnsiString& AOut) : FOut(AOut) {}
    static constexpr size_t kRoom = 256 * 40 + 16;
    char* Begin(size_t N) { return N <= kRoom ? FBuf : (FLong.resize(N), FLong.data()); }
    void End(char* p) {
        const char* const start = FLong.empty() ? FBuf : FLong.data();
        FOut.append(start, static_cast<size_t>(p - start));
        FLong.clear();
    }
    void Expect(size_t N) { FOut.reserve(FOut.size() + N); }

private:
    TRVAnsiString& FOut;
    TRVAnsiString FLong;  // room for a unit whose fallback is long
    char FBuf[kRoom];
};

// Straight into the buffer of a writer.
class TBufferSink {
public:
    explicit TBufferSink(TRVBufferedOutput& AOut) : FOut(AOut) {}
    char* Begin(size_t N) { return FOut.Reserve(N); }
    void End(char* p) { FOut.Commit(p); }
    void Expect(size_t) {}

private:
    TRVBufferedOutput& FOut;
};

// The function starts on a 64-byte line: its loop's speed depends on where the loop lies
// relative to such lines, and unrelated changes of other code moved it (the RTF save became
// several per cent slower without any change of its own). It is not inlined into its callers,
// which would place it anywhere.
template <class TSink>
__attribute__((aligned(64), noinline)) void EncodeUnicodeInto(TSink& Out, std::u16string_view Text, TRVCodePage CodePage, const TRVRTFUnicodeTextOptions& O) {
    const bool fallback = O.DuplicateUnicode || O.ForceFallback;
    const Integer startUC = O.DuplicateUnicode ? 1 : 0;
    Integer uc = startUC;
    uint8_t ucNeed = UCNeed(uc);  // the Need of a form with a fallback of uc bytes
    const size_t n = Text.size();
    if (n == 0) return;
    TUnitForms& forms =
        FormsFor(TTextKind{CodePage, fallback, O.Raw, O.HexSpecials, O.EscapeQuotes, O.FieldBackslashes, O.SpecialWords});
    // The text is written in pieces of at most kPiece units: every unit takes at most kUnitMax
    // bytes ("\ucN" and a whole form slot), and a copy of plain bytes writes at most sixteen past
    // the end, so the loop writes without checks. The units are looked at sixteen at a time:
    // the plain bytes of a block are copied from the block as they stand between the other
    // units, which are copied from their forms (text of mixed scripts changes between the two
    // all the time).
    constexpr size_t kPiece = 256, kUnitMax = 40;
    TUnitBlock block{};
    const Char* const text = Text.data();
    size_t i = 0;
    Out.Expect(n + n / 4);
    while (i < n) {
        const size_t end = std::min(n, i + kPiece);
        char* p = Out.Begin((end - i) * kUnitMax + 16);
        while (i < end) {
            const size_t count = std::min<size_t>(16, end - i);
            const Char* const units = text + i;
            ReadBlock(block, units, count);
            unsigned other = block.Other;
            size_t from = 0;  // the first unit of the block not written yet
            while (other != 0) {
                const size_t k = static_cast<size_t>(__builtin_ctz(other));
                other &= other - 1;
                std::memcpy(p, block.Bytes + from, 16);
                p += k - from;
                from = k + 1;
                Char c = units[k];
                if ((c & 0xF800u) == 0xD800u) [[unlikely]]
                    c = PairedOrReplacement(text, n, i + k);
                const TUnitForm* f = &forms.Peek(c);
                // One test for the usual case: a form made, kept, and needing no other "\uc".
                if (!((f->Need == TUnitForm::kAsItIs) | (f->Need == ucNeed))) [[unlikely]] {
                    if (f->Len == 0) f = &forms.Get(c);
                    if (f->Len == TUnitForm::kLong) {
                        // A fallback of many bytes: written with room of its own.
                        Out.End(p);
                        const TRVAnsiString& fb = Fallback(CodePage, c);
                        p = Out.Begin(32 + 4 * fb.size());
                        if (static_cast<Integer>(fb.size()) != uc) {
                            uc = static_cast<Integer>(fb.size());
                            ucNeed = UCNeed(uc);
                            p = PutUC(p, uc);
                        }
                        p = PutUnicodeWord(p, c);
                        for (unsigned char b : fb) p = PutEscaped(p, b, false, true, false, O.EscapeQuotes);
                        Out.End(p);
                        p = Out.Begin((end - i) * kUnitMax + 16);
                        continue;
                    }
                    if (f->Need != TUnitForm::kAsItIs && f->Need != ucNeed) {
                        uc = f->UC;
                        ucNeed = f->Need;
                        p = PutUC(p, uc);
                    }
                }
                // The whole slot is copied (a fixed size copies faster); the unit's room holds
                // it, and only Len bytes count.
                std::memcpy(p, f->Bytes, sizeof f->Bytes);
                p += f->Len;
            }
            std::memcpy(p, block.Bytes + from, 16);
            p += count - from;
            i += count;
        }
        Out.End(p);
    }
    if (uc != startUC) {
        char* p = Out.Begin(16);
        Out.End(PutUC(p, startUC));
    }
}

TRVAnsiString EncodeUnicode(std::u16string_view Text, TRVCodePage CodePage, const TRVRTFUnicodeTextOptions& O) {
    TRVAnsiString r;
    TStringSink sink(r);
    EncodeUnicodeInto(sink, Text, CodePage, O);
    return r;
}

// The options of plain text (RVEncodeRTFText): every unit with its fallback, the special
// characters as control words.
TRVRTFUnicodeTextOptions PlainTextOptions(bool DuplicateUnicode) {
    return {.DuplicateUnicode = DuplicateUnicode, .ForceFallback = true, .SpecialWords = true};
}

}  // namespace

void RVAppendRTFUnicodeText(TRVAnsiString& Out, std::u16string_view Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options) {
    TStringSink sink(Out);
    EncodeUnicodeInto(sink, Text, CodePage, Options);
}

void RVWriteRTFUnicodeText(TRVBufferedOutput& Out, std::u16string_view Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options) {
    TBufferSink sink(Out);
    EncodeUnicodeInto(sink, Text, CodePage, Options);
}

void RVWriteRTFUnicodeText(rtl::TStream* Stream, const TRVUnicodeString& Text, TRVCodePage CodePage,
    const TRVRTFUnicodeTextOptions& Options) {
    // One buffer for all calls: no allocation per call.
    thread_local TRVAnsiString buffer;
    buffer.clear();
    RVAppendRTFUnicodeText(buffer, Text, CodePage, Options);
    Stream->WriteBytes(buffer);
    if (buffer.capacity() > (1u << 20)) TRVAnsiString().swap(buffer);  // a huge text does not stay
}

TRVAnsiString RVEncodeRTFTextEx(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode,
    bool ForceFallback, bool Raw, bool HexSpecials, bool SpecialWords) {
    return EncodeUnicode(Text, CodePage,
        {.DuplicateUnicode = DuplicateUnicode,
            .ForceFallback = ForceFallback,
            .SpecialWords = SpecialWords,
            .Raw = Raw,
            .HexSpecials = HexSpecials});
}

TRVAnsiString RVEncodeRTFText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode) {
    return EncodeUnicode(Text, CodePage, PlainTextOptions(DuplicateUnicode));
}

TRVAnsiString RVEncodeRTFFieldText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode) {
    // As RVEncodeRTFText, with the quotes and backslashes of a field instruction escaped too.
    TRVRTFUnicodeTextOptions o = PlainTextOptions(DuplicateUnicode);
    o.EscapeQuotes = true;
    o.FieldBackslashes = true;
    return EncodeUnicode(Text, CodePage, o);
}

// ---------------------------------------------------------------- bookmark names

TRVUnicodeString RVMakeBookmarkName(const TRVUnicodeString& Name) {
    if (Name.empty()) return Name;
    TRVUnicodeString r = Name;
    size_t from = 1;
    if (!IsFirstChar(r[0])) {
        r = u"bmk" + r;
        from = 3;
    }
    for (size_t i = from; i < r.size(); ++i)
        if (!IsLaterChar(r[i])) r[i] = u'_';
    if (r.size() > 43) r.resize(43);
    return r;
}

TRVUnicodeString TRVBookmarkNameMap::Get(const TRVUnicodeString& Name) {
    if (auto it = FNames.find(Name); it != FNames.end()) return it->second;
    const TRVUnicodeString base = RVMakeBookmarkName(Name);
    if (base.empty()) return base;
    TRVUnicodeString made = base;
    for (Integer n = 2; FUsed.count(made); ++n) {
        // "_n" after as much of the base name as leaves at most 43 units (built by appending:
        // a literal put before a string makes GCC warn of overlapping copies that cannot happen).
        TRVUnicodeString suffix(1, u'_');
        for (const char d : std::to_string(n)) suffix += static_cast<Char>(d);
        made.assign(base, 0, std::min<size_t>(base.size(), 43 - suffix.size()));
        made += suffix;
    }
    FUsed.insert(made);
    FNames.emplace(Name, made);
    return made;
}

void TRVBookmarkNameMap::Clear() {
    FNames.clear();
    FUsed.clear();
}

// ---------------------------------------------------------------- tables

Integer TRVRTFFontTable::Find(const TRVUnicodeString& FontName, TRVFontCharset Charset) const {
    const TRVUnicodeString name = RVLowerCaseW(FontName);
    for (Integer i = 0; i < Count(); ++i) {
        const TRVRTFFontTableItem* it = Items(i);
        if (it->Charset == Charset && RVLowerCaseW(it->FontName) == name) return i;
    }
    return -1;
}

Integer TRVRTFFontTable::AddUnique(const TRVUnicodeString& FontName, TRVFontCharset Charset) {
    const Integer i = Find(FontName, Charset);
    if (i >= 0) return i;
    auto* item = new TRVRTFFontTableItem;
    item->FontName = FontName;
    item->Charset = Charset;
    return Add(item);
}

// Look-ups by value for the tables, so that many styles cost linear time; the lists keep the
// order of first use.
struct TRVRTFColorIndex {
    std::unordered_map<uint32_t, Integer> Colors;
    std::unordered_map<TRVUnicodeString, Integer> Fonts;
};

TRVRTFTables::TRVRTFTables()
    : FontTable(std::make_unique<TRVRTFFontTable>()), ColorList(std::make_unique<TRVColorList>()),
      StyleSheetMap(std::make_unique<TRVIntegerList>()), FColorIndex(std::make_unique<TRVRTFColorIndex>()) {}

TRVRTFTables::~TRVRTFTables() = default;

void TRVRTFTables::ClearColors() {
    ColorList->Clear();
    FColorIndex->Colors.clear();
}

void TRVRTFTables::ClearFonts() {
    FontTable->Clear();
    FColorIndex->Fonts.clear();
}

void TRVRTFTables::AddColor(TRVColor Color) {
    if (FColorIndex->Colors.count(Color)) return;
    FColorIndex->Colors.emplace(Color, ColorList->Count());
    ColorList->AddColor(Color);
}

Integer TRVRTFTables::GetColorIndex(TRVColor Color) {
    auto it = FColorIndex->Colors.find(Color);
    return it == FColorIndex->Colors.end() ? -1 : it->second;
}

namespace {

Integer AddFontTo(TRVRTFFontTable* Table, std::unordered_map<TRVUnicodeString, Integer>& Index,
    const TRVUnicodeString& Name, TRVFontCharset Charset) {
    const TRVUnicodeString key = FontKey(Name, Charset);
    auto it = Index.find(key);
    if (it != Index.end()) return it->second;
    auto* item = new TRVRTFFontTableItem;
    item->FontName = Name;
    item->Charset = Charset;
    const Integer n = Table->Add(item);
    Index.emplace(key, n);
    return n;
}

Integer FindFontIn(const std::unordered_map<TRVUnicodeString, Integer>& Index, const TRVUnicodeString& Name,
    TRVFontCharset Charset) {
    auto it = Index.find(FontKey(Name, Charset));
    return it == Index.end() ? -1 : it->second;
}

TRVFontCharset FrameworkFontCharset(const fmx::TFont* Font) {
    Integer index = 0;
    return RVIsSymbolFont(Font->Family(), index) ? 2 : 1;
}

}  // namespace

Integer TRVRTFTables::AddFontFromStyle(const TCustomRVFontInfo* TextStyle) {
    if (!TextStyle) return -1;
    return AddFontTo(FontTable.get(), FColorIndex->Fonts, TextStyle->FontName(), TextStyle->Charset());
}

Integer TRVRTFTables::AddFontFromStyleEx(const TCustomRVFontInfo* TextStyle, const TRVFontInfoProperties& ValidProperties,
    bool Root) {
    if (!TextStyle) return -1;
    const bool nameValid = ValidProperties.Contains(rvfiFontName), charsetValid = ValidProperties.Contains(rvfiCharset);
    if (!nameValid && !charsetValid && !Root) return -1;
    return AddFontTo(FontTable.get(), FColorIndex->Fonts, nameValid ? TextStyle->FontName() : TRVUnicodeString(u"Arial"),
        charsetValid ? TextStyle->Charset() : TRVFontCharset(1));
}

Integer TRVRTFTables::AddFont(const fmx::TFont* Font) {
    if (!Font) return -1;
    return AddFontTo(FontTable.get(), FColorIndex->Fonts, Font->Family(), FrameworkFontCharset(Font));
}

Integer TRVRTFTables::GetFontIndex(const fmx::TFont* Font) {
    if (!Font) return -1;
    return FindFontIn(FColorIndex->Fonts, Font->Family(), FrameworkFontCharset(Font));
}

Integer TRVRTFTables::AddMarkerFont(const TRVMarkerFont* Font) {
    if (!Font) return -1;
    return AddFontTo(FontTable.get(), FColorIndex->Fonts, Font->Name(), Font->Charset());
}

Integer TRVRTFTables::GetMarkerFontIndex(const TRVMarkerFont* Font) {
    if (!Font) return -1;
    return FindFontIn(FColorIndex->Fonts, Font->Name(), Font->Charset());
}

Integer TRVRTFTables::GetFontStyleIndex(const TCustomRVFontInfo* TextStyle) {
    if (!TextStyle) return -1;
    return FindFontIn(FColorIndex->Fonts, TextStyle->FontName(), TextStyle->Charset());
}

void TRVRTFTables::ClearStyleSheetMap() { StyleSheetMap->Clear(); }

void TRVRTFTables::AddStyleSheetMap(Integer StyleTemplateNo) { StyleSheetMap->Add(StyleTemplateNo); }

Integer TRVRTFTables::GetStyleSheetIndex(Integer StyleTemplateNo, bool CharStyle) {
    const Integer p = StyleSheetMap->IndexOf(StyleTemplateNo);
    if (p < 0) return -1;
    if (CharStyle && p + 1 < StyleSheetMap->Count() && StyleSheetMap->Get(p + 1) == StyleTemplateNo) return p + 1;
    return p;
}

// ---------------------------------------------------------------- list-marker fonts

void RVWriteRTFMarkerFont(rtl::TStream* Stream, const TRVMarkerFont* Font, TCustomRVRTFTables* RTFTables,
    const TRVStyle* RVStyle) {
    if (!Font) return;
    TRVAnsiString s;
    const Integer f = RTFTables ? RTFTables->GetMarkerFontIndex(Font) : -1;
    if (f >= 0) s += "\\f" + RVIntToStrA(f);
    const fmx::TFontStyles st = Font->Style();
    if (st.Contains(fmx::fsBold)) s += "\\b";
    if (st.Contains(fmx::fsItalic)) s += "\\i";
    if (st.Contains(fmx::fsUnderline)) s += "\\ul";
    if (st.Contains(fmx::fsStrikeOut)) s += "\\strike";
    s += "\\fs" + RVIntToStrA(static_cast<Int64>(std::nearbyint(static_cast<double>(Font->FontSize()) * 2)));
    if (Font->Charset() != 1) {
        const TRVFontCharset base =
            RVStyle && RVStyle->TextStyles()->Count() > 0 ? RVStyle->TextStyles()->GetItem(0)->Charset() : TRVFontCharset(1);
        const Integer lang = RVCharsetToLanguage(Font->Charset());
        if (Font->Charset() != base && lang != 0) s += "\\lang" + RVIntToStrA(lang);
    }
    if (Font->Color() != 0xFF000000u && RTFTables) {
        const Integer c = RTFTables->GetColorIndex(Font->Color());
        if (c >= 0) s += "\\cf" + RVIntToStrA(c);
    }
    Stream->WriteBytes(s);
}
