/*
 * Turns colours, numbers, font settings and text into the pieces of HTML and CSS that a writer
 * puts into its output. Text enters through RVEncodeHTMLText, which resolves the font name to a
 * symbol-font index, or directly through RVAppendHTMLText. From there it takes one of four ways:
 * symbol-font conversion, plain UTF-8 for raw code, a fast UTF-8 encoder working in blocks, or a
 * character loop for 8-bit output that writes numeric references. Runs of blanks are kept visible
 * by mixing plain blanks with no-break ones, which is why the text functions carry a flag for the
 * preceding blank. The functions keep no state between calls apart from constant tables, so they
 * can be called in any order.
 */
#include "style/fmxRVHtmlSave.h"
#include "rtl/UTF8Blocks.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/SysUtils.h"

// rvclNone gives an empty string, also when quotes are asked for. The top byte (alpha) is dropped:
// 0xFF0000FF gives #0000ff. Callers that need transparency use RVGetCSSColorWithOpacity().
TRVAnsiString RVGetHTMLColor(TRVColor Color, bool Quoted) {
    if (Color == rvclNone) return TRVAnsiString();
    char buf[8];
    // The number sign, six digits and the closing zero fill the eight bytes exactly.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned((Color >> 16) & 0xFF), unsigned((Color >> 8) & 0xFF),
        unsigned(Color & 0xFF));
    if (!Quoted) return TRVAnsiString(buf);
    // Built by appending: a literal put before a string makes GCC warn of overlapping copies.
    TRVAnsiString r(1, '"');
    r += buf;
    r += '"';
    return r;
}

TRVAnsiString RVGetCSSColor(TRVColor Color) {
    return Color == rvclNone ? TRVAnsiString("transparent") : RVGetHTMLColor(Color, false);
}

// Writes a number with at most two decimals, no trailing zeros and a point whatever the locale:
// 1.5 stays 1.5, 0.05 stays 0.05 and 3.0 becomes 3.
TRVAnsiString RVGetCSSNumber(long double Value) {
    // Infinities, NaN and huge values become 0. The bound also keeps the conversion to UInt64
    // below within its range.
    if (!std::isfinite(Value) || std::fabs(Value) > 9e15L) Value = 0;
    bool neg = Value < 0;
    long double a = std::fabs(Value);
    long double ip = std::floor(a);
    // Hundredths are rounded by the current rounding mode, by default halves to even: 0.375 gives
    // 37.5 and then 38.
    long double h = std::nearbyint((a - ip) * 100 + 1e-19L);
    UInt64 whole = static_cast<UInt64>(ip);
    unsigned frac = static_cast<unsigned>(h);
    // Rounding can reach a full unit: 2.999 gives whole 2 and frac 100, which has to become 3 and
    // not "2.100".
    if (frac >= 100) { ++whole; frac = 0; }
    TRVAnsiString s;
    // The sign depends on the rounded digits, so -0.001 is written as 0 and not as -0.
    if (neg && (whole != 0 || frac != 0)) s += '-';
    s += std::to_string(whole);
    if (frac != 0) {
        s += '.';
        // The tenths digit is written even when it is zero, since 5 hundredths must read ".05"; a
        // zero in the hundredths is left out, so 50 reads ".5".
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    return s;
}

TRVAnsiString RVGetCSSPointSize(long double Value) { return RVGetCSSNumber(Value) + "pt"; }

// Opacity counts in thousandths of a percent, 100000 being opaque, and is multiplied by the
// colour's own alpha byte. Opacity 50000 with alpha 0x80 gives 0.5 * 128 / 255 = 0.251, written as
// 0.25.
TRVAnsiString RVGetCSSRGBA(TRVColor Color, TRVOpacity Opacity) {
    long double alpha = (long double)Opacity / 100000 * ((Color >> 24) & 0xFF) / 255;
    return "rgba(" + std::to_string((Color >> 16) & 0xFF) + "," + std::to_string((Color >> 8) & 0xFF) + "," +
           std::to_string(Color & 0xFF) + "," + RVGetCSSNumber(alpha) + ")";
}

TRVAnsiString RVGetCSSColorWithOpacity(TRVColor Color, TRVOpacity Opacity) {
    if (Color == rvclNone) return "transparent";
    // The short form carries no alpha, so it may be used only when both the opacity and the alpha
    // byte are full.
    if (Opacity == 100000 && ((Color >> 24) & 0xFF) == 0xFF) return RVGetCSSColor(Color);
    return RVGetCSSRGBA(Color, Opacity);
}

// Replaces characters that would end a quoted CSS string, or that HTML would read as markup, by
// CSS hexadecimal escapes. The result has no quotes around it; the caller adds them.
String RVEscapeCSSString(const String& S) {
    String r;
    r.reserve(S.size());
    for (char16_t c : S) {
        if (c < 0x20 || c == 0x7F || c == u'\'' || c == u'"' || c == u'\\' || c == u'*' || c == u'<' ||
            c == u'>' || c == u'&') {
            char buf[8];
            // The blank after the digits belongs to the escape and ends it. Without it a following
            // letter could be read as another digit: a'b becomes a\27 b, where \27b would be a
            // different character.
            std::snprintf(buf, sizeof buf, "\\%X ", unsigned(c));
            for (const char* p = buf; *p; ++p) r += static_cast<char16_t>(*p);
        } else {
            r += c;
        }
    }
    return r;
}

String RVGetCSSFontFamily(const String& FontName) {
    // The values are returned as they stand, quotes included and without escaping, so a new row
    // must already be valid CSS. The result takes the spelling of the table, not that of FontName.
    static const struct { const char16_t* Name; const char16_t* Value; } table[] = {
        {u"Arial", u"'Arial', 'Helvetica', sans-serif"},
        {u"Trebuchet MS", u"'Trebuchet MS', 'Helvetica', sans-serif"},
        {u"Times New Roman", u"'Times New Roman', 'Times', serif"},
        {u"Verdana", u"'Verdana', 'Geneva', sans-serif"},
        {u"Tahoma", u"'Tahoma', 'Geneva', sans-serif"},
        {u"MS Sans Serif", u"'MS Sans Serif', 'Geneva', sans-serif"},
        {u"Arial Black", u"'Arial Black', 'Gadget', sans-serif"},
        {u"MS Serif", u"'MS Serif', 'New York', serif"},
        {u"Book Antiqua", u"'Book Antiqua', 'Palatino', serif"},
        {u"Palatino Linotype", u"'Palatino Linotype', 'Palatino', serif"},
        {u"Georgia", u"'Georgia', serif"},
        {u"Lucida Console", u"'Lucida Console', 'Monaco', monospace"},
        {u"Courier New", u"'Courier New', 'Courier', monospace"},
        {u"Comic Sans MS", u"'Comic Sans MS', cursive"},
        {u"Impact", u"'Impact', 'Charcoal', fantasy"},
        {u"Arial Unicode MS", u"'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
    };
    for (const auto& e : table)
        if (rtl::SameText(FontName, e.Name)) return e.Value;
    // A font that is not in the table gets no generic family after it, just its own escaped name
    // in quotes.
    return u"'" + RVEscapeCSSString(FontName) + u"'";
}

// Modes other than the two explicit directions leave the direction to the parent element.
TRVAnsiString RVGetCSSDirection(TRVBiDiMode BiDiMode) {
    switch (BiDiMode) {
        case rvbdLeftToRight: return "ltr";
        case rvbdRightToLeft: return "rtl";
        default: return "inherit";
    }
}

// Builds the declarations for a list marker's font, each ended by a semicolon and separated by one
// blank. Font must not be null. The size is rounded to whole points. Without UseFontName no family
// is written, so the marker takes the one around it.
String RVGetMarkerFontCSS(const TRVFont* Font, bool UseFontName) {
    String r;
    auto add = [&r](const String& Decl) {
        if (!r.empty()) r += u' ';
        r += Decl;
    };
    const fmx::TFontStyles st = Font->Style();
    if (st.Contains(fmx::fsBold)) add(u"font-weight: bold;");
    if (st.Contains(fmx::fsItalic)) add(u"font-style: italic;");
    add(u"font-size: " + rtl::IntToStr(RVRoundToInteger(Font->FontSize())) + u"pt;");
    if (UseFontName) {
        // Just the yes or no answer matters here; the index is not used. For a symbol font the
        // family list names fonts that have the Unicode characters, instead of the symbol font
        // itself.
        Integer idx = -1;
        add(u"font-family: " +
            (RVIsSymbolFont(Font->Name(), idx) ? String(u"Symbola, 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif")
                                               : RVGetCSSFontFamily(Font->Name())) +
            u";");
    }
    // Both lines must go into one declaration, because a second text-decoration would replace the
    // first: underline and strikeout together give "underline line-through".
    String deco;
    if (st.Contains(fmx::fsUnderline)) deco = u"underline";
    if (st.Contains(fmx::fsStrikeOut)) deco += deco.empty() ? u"line-through" : u" line-through";
    if (!deco.empty()) add(u"text-decoration: " + deco + u";");
    const TRVAnsiString color = RVGetCSSColor(Font->Color());  // ASCII
    add(u"color: " + String(color.begin(), color.end()) + u";");
    return r;
}

// The style supplies the code page and may be null, in which case code page 0 is passed on. The
// code page has no effect unless ANSI is true.
TRVAnsiString RVEncodeOutputString(const String& s, bool ANSI, const TRVStyle* ARVStyle) {
    return RVEncodeOutputString(s, ANSI, ARVStyle ? ARVStyle->DefCodePage() : TRVCodePage(0));
}

TRVAnsiString RVEncodeOutputString(const String& s, bool ANSI, TRVCodePage CodePage) {
    if (ANSI) return RVUnicodeToAnsi(CodePage, s);
    return RVUnicodeToUTF8(s);
}

// The simple form of text encoding: markup characters and the double quote become entities, blanks
// get no special treatment, and the rest depends on Encoding. U+00E9 becomes the two bytes C3 A9
// in UTF-8 and "&#233;" otherwise.
TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& s, TRVHTMLEncoding Encoding) {
    TRVAnsiString r;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        switch (c) {
        case u'&': r += "&amp;"; continue;
        case u'<': r += "&lt;"; continue;
        case u'>': r += "&gt;"; continue;
        case u'"': r += "&quot;"; continue;
        default: break;
        }
        if (c < 0x80) {
            r += static_cast<char>(c);
            continue;
        }
        // A whole character (a surrogate pair together).
        size_t n = 1;
        // The bound is tested before the next unit is read. The units D83D DE00 form one
        // character, U+1F600, written as "&#128512;" outside UTF-8.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) n = 2;
        const TRVUnicodeString ch = s.substr(i, n);
        if (Encoding == rvhtmleUTF8) {
            r += rtl::ToUTF8(ch);
        } else {
            // A lone surrogate is no character: U+FFFD, as the UTF-8 form writes it.
            const uint32_t cp = n == 2 ? 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) +
                                             (static_cast<uint32_t>(s[i + 1]) - 0xDC00u)
                                : c >= 0xD800 && c < 0xE000 ? 0xFFFDu
                                                            : c;
            r += "&#" + std::to_string(cp) + ";";
        }
        // Steps over the second half of a pair; the loop's own increment covers the first.
        i += n - 1;
    }
    return r;
}

// ---------------------------------------------------------------- escaping

namespace {

// Replaces from left to right in one pass and does not search the inserted text again, so
// replacing "&" by "&amp;" ends. An empty From is refused because it would match at the same place
// for ever.
void ReplaceAll(TRVAnsiString& S, std::string_view From, std::string_view To) {
    if (From.empty()) return;
    TRVAnsiString r;
    r.reserve(S.size());
    size_t pos = 0;
    for (;;) {
        size_t p = S.find(From, pos);
        if (p == TRVAnsiString::npos) break;
        r.append(S, pos, p - pos);
        r += To;
        pos = p + From.size();
    }
    r.append(S, pos, TRVAnsiString::npos);
    S.swap(r);
}

// The wide form has no test for an empty From, which would never advance, so callers must pass a
// non-empty string; those in this unit pass literals.
void ReplaceAllW(String& S, std::u16string_view From, std::u16string_view To) {
    String r;
    r.reserve(S.size());
    size_t pos = 0;
    for (;;) {
        size_t p = S.find(From, pos);
        if (p == String::npos) break;
        r.append(S, pos, p - pos);
        r += To;
        pos = p + From.size();
    }
    r.append(S, pos, String::npos);
    S.swap(r);
}

// The entry of the Symbol font's byte Code (32..254) in the entity table: a name or numeric
// reference (written as "&" + entry + ";"), one character (written as itself), or empty.
const char* SymbolEntity(unsigned Code) {
    // Indexed by Code - 65. The order is that of the font's Latin key positions, not of the Greek
    // alphabet: code 67, the letter C, is Chi.
    static const char* const kCapitals[26] = {"Alpha", "Beta", "Chi", "Delta", "Epsilon", "Phi", "Gamma", "Eta",
        "Iota", "thetasym", "Kappa", "Lambda", "Mu", "Nu", "Omicron", "Pi", "Theta", "Rho", "Sigma", "Tau",
        "Upsilon", "sigmaf", "Omega", "Xi", "Psi", "Zeta"};
    static const char* const kSmall[26] = {"alpha", "beta", "chi", "delta", "epsilon", "#981", "gamma", "eta",
        "iota", "phi", "kappa", "lambda", "mu", "nu", "omicron", "pi", "theta", "rho", "sigma", "tau", "upsilon",
        "#982", "omega", "xi", "psi", "zeta"};
    // Indexed by Code - 161, so the 79 entries cover 161 to 239. Code 240 has no entry, and kTop
    // goes on at 241. Removing or adding an entry would shift all those after it.
    static const char* const kHigh[79] = {"upsih", "prime", "le", "frasl", "infin", "fnof", "clubs", "diams",
        "hearts", "spades", "harr", "larr", "uarr", "rarr", "darr", "deg", "plusmn", "Prime", "ge", "times", "prop",
        "part", "#9679", "divide", "ne", "equiv", "asymp", "hellip", "#9168", "#9135", "crarr", "alefsym", "image",
        "real", "weierp", "otimes", "oplus", "empty", "cap", "cup", "sup", "supe", "nsub", "sub", "sube", "isin",
        "notin", "ang", "nabla", "reg", "copy", "trade", "prod", "radic", "sdot", "not", "and", "or", "hArr", "lArr",
        "uArr", "rArr", "dArr", "loz", "lang", "reg", "copy", "trade", "sum", "#9115", "#9116", "#9117", "#9121",
        "#9122", "#9123", "#9127", "#9128", "#9129", "#9130"};
    static const char* const kTop[14] = {"rang", "int", "#8992", "#9134", "#8993", "#9118", "#9119", "#9120",
        "#9124", "#9125", "#9126", "#9131", "#9132", "#9133"};
    // One-character strings for codes that stand for themselves. They are static because the
    // function returns a pointer into them; the initializer of the static flag below fills them
    // exactly once, even with several threads.
    static char single[128][2];
    static const bool init = [] {
        for (unsigned i = 0; i < 128; ++i) single[i][0] = static_cast<char>(i), single[i][1] = 0;
        return true;
    }();
    (void)init;
    // These exceptions must come before the range tests: their codes lie within 32 to 126 and
    // would otherwise be returned as the ASCII character itself.
    switch (Code) {
        case 34: return "forall";
        case 36: return "exist";
        case 38: return "amp";
        case 39: return "#8717";
        case 60: return "lt";
        case 62: return "gt";
        case 64: return "cong";
        case 92: return "there4";
        case 94: return "perp";
        case 96: return "-";
        default: break;
    }
    if (Code >= 65 && Code <= 90) return kCapitals[Code - 65];
    if (Code >= 97 && Code <= 122) return kSmall[Code - 97];
    if (Code >= 32 && Code <= 126) return single[Code];
    if (Code >= 161 && Code <= 239) return kHigh[Code - 161];
    if (Code >= 241 && Code <= 254) return kTop[Code - 241];
    return "";
}

}  // namespace

// Escapes text that is already encoded in bytes. Quotes are left alone, so the result suits
// element content and not a quoted attribute value. Raw returns S unchanged, and FinalBlankAsNbsp
// has no effect without SpecialSpaces.
TRVAnsiString RVEscapeHTMLStr(const TRVAnsiString& S, bool Raw, bool FinalBlankAsNbsp, bool SpecialSpaces) {
    if (Raw) return S;
    TRVAnsiString r = S;
    // The ampersand has to go first; later it would also hit the entities just inserted and turn
    // "&gt;" into "&amp;gt;".
    ReplaceAll(r, "&", "&amp;");
    ReplaceAll(r, ">", "&gt;");
    ReplaceAll(r, "<", "&lt;");
    if (SpecialSpaces) {
        ReplaceAll(r, "  ", "&nbsp; ");
        // Runs after the pairs are replaced, since a pair leaves a plain blank at its end: "a" and
        // two blanks become "a&nbsp; " and then "a&nbsp;&nbsp;".
        if (FinalBlankAsNbsp && !r.empty() && r.back() == ' ') {
            r.pop_back();
            r += "&nbsp;";
        }
    }
    return RVReplaceControlCharsA(r);
}

// Unlike the byte form, this one also escapes both kinds of quotes, so the result can stand in a
// quoted attribute. Here too the ampersand goes first.
String RVEscapeHTMLStrW(const String& S) {
    String r = S;
    ReplaceAllW(r, u"&", u"&amp;");
    ReplaceAllW(r, u">", u"&gt;");
    ReplaceAllW(r, u"<", u"&lt;");
    ReplaceAllW(r, u"  ", u"&nbsp; ");
    ReplaceAllW(r, u"\"", u"&quot;");
    ReplaceAllW(r, u"'", u"&apos;");
    return RVReplaceControlCharsW(r);
}

// Maps a Windows font charset number to the name used for an HTML encoding, such as 204 to
// Windows-1251. A charset that is not listed, the symbol charset 2 among them, gives an empty
// name.
TRVAnsiString RVGetHTMLCharsetName(TRVFontCharset Charset) {
    switch (Charset) {
        case 0: return "Windows-1252";
        case 128: return "shift_jis";
        case 129: return "EUC-KR";
        case 130: return "CP1361";
        case 134: return "gb2312";
        case 136: return "big5";
        case 161: return "Windows-1253";
        case 162: return "Windows-1254";
        case 163: return "Windows-1258";
        case 177: return "Windows-1255";
        case 178: return "Windows-1256";
        case 186: return "Windows-1257";
        case 204: return "Windows-1251";
        case 222: return "Windows-874";
        case 238: return "Windows-1250";
        case 255: return "ascii";
        default: return {};
    }
}

String RVGetHTMLColorW(TRVColor Color, bool Quoted) {
    const TRVAnsiString s = RVGetHTMLColor(Color, Quoted);  // ASCII
    return String(s.begin(), s.end());
}

// Maps points to the seven steps of the HTML font size. A size between two steps takes the upper
// one: 11 pt gives 3, and anything above 24 gives 7. Zero and negative sizes give 1.
Integer RVGetHTMLFontSize(float PointSize) {
    const Integer s = RVRoundToInteger(PointSize);
    if (s <= 8) return 1;
    if (s <= 10) return 2;
    if (s <= 12) return 3;
    if (s <= 14) return 4;
    if (s <= 18) return 5;
    if (s <= 24) return 6;
    return 7;
}

namespace {

// Writes the eight units at U at p as bytes and returns how many of them, from the first, are
// ASCII that HTML text keeps as it is (no control character, quote or markup character); Blanks
// gets a bit per unit that is a blank (they need a look at their neighbours).
inline size_t PutHTMLPlainPrefix8(char* p, const char16_t* U, unsigned& Blanks) {
#if defined(__SSE2__)
    // Reads eight units and later stores eight bytes whatever the result, so the caller must have
    // that many units left and that much room at p.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(U));
    // The comparisons are signed: units from 0x8000 up count as negative, fail the first test and
    // so are rightly not taken for ASCII.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x1F)), _mm_cmplt_epi16(v, _mm_set1_epi16(0x7F)));
    const __m128i markup = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')), _mm_cmpeq_epi16(v, _mm_set1_epi16('<'))),
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('>')),
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\'')))));
    // Packing saturates: units above 0xFF become 0xFF, or 0 when negative as signed numbers.
    // Neither value is a blank, so the blank bits below cannot come from a non-ASCII unit.
    const __m128i bytes = _mm_packus_epi16(v, v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
    Blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) & 0xFFu;
    // The mask has two bits per unit, hence the division by two: if the third unit is "<", the
    // lowest set bit is 4 and the result is 2. Zero is handled apart because __builtin_ctz is
    // undefined for it.
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(markup, printable))) & 0xFFFFu;
    return other == 0 ? 8 : static_cast<size_t>(__builtin_ctz(other)) / 2;
#else
    // Here Blanks covers just the prefix, while the vector form may also set bits after it. The
    // caller must therefore rely on no bit at or beyond the returned count.
    size_t k = 0;
    Blanks = 0;
    for (; k < 8; ++k) {
        const char16_t c = U[k];
        if (c < 0x20 || c >= 0x7F || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'') break;
        if (c == u' ') Blanks |= 1u << k;
        p[k] = static_cast<char>(c);
    }
    return k;
#endif
}

// Text as UTF-8 HTML text (not raw code, no symbol font), appended to Out: the rules of the
// character loop of RVAppendHTMLText, written through a buffer on the stack in pieces, plain
// ASCII eight units at a time.
void AppendHTMLTextUTF8(TRVAnsiString& Out, std::u16string_view s, bool NextItemFromSpace, bool IsFromNewLine,
    bool SpecialSpaces, bool EncodeQuotes) {
    // A unit gives at most six bytes, so a piece fills 1536 of the 2048 bytes at most. The rest
    // leaves room for the stores that write more than they keep, eight bytes in the fast path and
    // four in the multi-byte one.
    constexpr size_t kPiece = 256, kUnitMax = 8;  // "&nbsp;", four bytes of UTF-8, eight for eight units
    char buf[kPiece * kUnitMax];
    const size_t n = s.size();
    Out.reserve(Out.size() + n + n / 4);
    // The start of a line counts as following a blank, so a leading blank becomes "&nbsp;" instead
    // of being dropped by the browser.
    bool prevBlank = IsFromNewLine;
    auto put = [](char* p, const char* e, size_t len) {
        std::memcpy(p, e, len);
        return p + len;
    };
    size_t i = 0;
    while (i < n) {
        char* p = buf;
        const size_t end = std::min(n, i + kPiece);
        while (i < end) {
            if (i + 8 <= end) {
                unsigned blanks = 0;
                size_t k = PutHTMLPlainPrefix8(p, s.data() + i, blanks);
                // For "a", two blanks and "b" the blank bits are 1 and 2; shifted and combined
                // they leave bit 2, so k becomes 2. The second blank then goes through the
                // single-unit code below, which writes "&nbsp;".
                if (SpecialSpaces) {
                    // A blank after a blank, or one that ends the text before a blank, is no
                    // plain blank: the prefix ends before it.
                    unsigned bad = blanks & ((blanks << 1) | (prevBlank ? 1u : 0u));
                    // Bit 7 is the last unit of the whole text here, not merely of the piece.
                    if (NextItemFromSpace && i + 8 == n) bad |= blanks & 0x80u;
                    if (bad) k = std::min(k, static_cast<size_t>(__builtin_ctz(bad)));
                }
                // With k zero nothing was taken, so the flag of the unit before stays valid, and
                // the shift by k - 1 would be undefined.
                if (k != 0) prevBlank = (blanks >> (k - 1)) & 1u;
                p += k;
                i += k;
                // With fewer than eight taken, i stands on a unit of the same piece that needs
                // care. The code below writes that one unit, and the loop then tries the fast path
                // again.
                if (k == 8) continue;
            }
            const char16_t c = s[i];
            bool blank = false;
            if (c < 0x80) {
                switch (c) {
                    case u' ':
                        // A blank written as "&nbsp;" leaves blank false, so the two forms
                        // alternate: three blanks inside a text become a plain one, a no-break one
                        // and a plain one, which also allows the line to wrap.
                        if (!SpecialSpaces || (!prevBlank && (!NextItemFromSpace || i + 1 != n))) {
                            *p++ = ' ';
                            blank = true;
                        } else {
                            p = put(p, "&nbsp;", 6);
                        }
                        break;
                    case u'"':
                        if (EncodeQuotes) p = put(p, "&quot;", 6);
                        else *p++ = '"';
                        break;
                    case u'\'':
                        if (EncodeQuotes) p = put(p, "&apos;", 6);
                        else *p++ = '\'';
                        break;
                    case u'&': p = put(p, "&amp;", 5); break;
                    case u'<': p = put(p, "&lt;", 4); break;
                    case u'>': p = put(p, "&gt;", 4); break;
                    default:
                        // Control characters (a tab aside) are not text in HTML and end an XML
                        // parse: a question mark, as the attribute escaping writes them.
                        *p++ = c < 0x20 && c != u'\t' ? '?' : static_cast<char>(c);
                        break;
                }
            } else if (c < 0xD800 && c != 0xA0) {
                // Two or three bytes, chosen without a branch (scripts alternate within a text).
                const uint32_t two = (0xC0u | (c >> 6)) | ((0x80u | (c & 0x3Fu)) << 8);
                // The first output byte sits in the lowest bits. U+20AC gives E2, 82 and AC in
                // this order.
                const uint32_t three =
                    (0xE0u | (c >> 12)) | ((0x80u | ((c >> 6) & 0x3Fu)) << 8) | ((0x80u | (c & 0x3Fu)) << 16);
                const bool short2 = c < 0x800;
                const uint32_t v = short2 ? two : three;
                const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                    static_cast<unsigned char>(v >> 16), 0};
                // Four bytes are stored in either case, but p moves on by two or three; the
                // surplus is overwritten by the next unit or left out of the append.
                std::memcpy(p, b, 4);
                p += short2 ? 2 : 3;
            } else if (c == 0xA0) {
                // A no-break space does not count as a preceding blank, so a blank after it may
                // stay plain.
                p = put(p, "&nbsp;", 6);
            } else {
                uint32_t cp = c;
                // The bound is the end of the text, not of the piece. A pair that straddles a
                // piece's end is taken whole, i passes end by one, and the next piece starts after
                // the pair.
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
                    cp = 0x10000u + ((cp - 0xD800u) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00u);
                    ++i;
                } else if (c >= 0xD800 && c < 0xE000) {
                    cp = 0xFFFD;  // a lone surrogate
                }
                if (cp < 0x800) {
                    *p++ = static_cast<char>(0xC0 | (cp >> 6));
                    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
                } else if (cp < 0x10000) {
                    *p++ = static_cast<char>(0xE0 | (cp >> 12));
                    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
                } else {
                    *p++ = static_cast<char>(0xF0 | (cp >> 18));
                    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
                }
            }
            prevBlank = blank;
            ++i;
        }
        Out.append(buf, static_cast<size_t>(p - buf));
    }
}

// Text in a symbol font as HTML text: the characters it shows.
TRVAnsiString SymbolFontHTMLText(const TRVUnicodeString& s, bool NextItemFromSpace, bool SpecialSpaces, bool utf8,
    Integer SymbolIndex) {
    // For UTF-8 the symbols are first mapped to ordinary Unicode characters, after which the
    // general escaping applies. The 8-bit way below works on the font's byte codes instead.
    if (utf8)
        return RVEscapeHTMLStr(rtl::ToUTF8(RVSymbolPUAToUnicode(s, SymbolIndex)), false, NextItemFromSpace, SpecialSpaces);
    const TRVAnsiString bytes = RVUnicodeToAnsiKeepSymbols(s, false);
    TRVAnsiString r;
    bool prevPlainBlank = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned code = static_cast<unsigned char>(bytes[i]);
        if (code == 32 && SpecialSpaces) {
            // A blank that opens the text is made no-break without asking whether a line starts
            // here. After it the flag is false, so two opening blanks give "&nbsp; ".
            if (i == 0 || prevPlainBlank) {
                r += "&nbsp;";
                prevPlainBlank = false;
            } else {
                r += ' ';
                prevPlainBlank = true;
            }
            continue;
        }
        prevPlainBlank = false;
        if (code < 32 || code == 255) {
            r += '?';
            continue;
        }
        // Index 0 is served by the entity table of SymbolEntity(); the other symbol fonts are
        // mapped to Unicode values one code at a time.
        if (SymbolIndex == 0) {
            const char* e = SymbolEntity(code);
            // The length tells the kind of entry: "alpha" is written as "&alpha;", a single
            // character as itself, and an empty entry as a question mark.
            const size_t n = std::strlen(e);
            if (n == 0)
                r += '?';
            else if (n == 1)
                r += e;
            else
                r += "&" + TRVAnsiString(e) + ";";
        } else {
            const Cardinal u = RVSymbolCharToUnicode(static_cast<Integer>(code), SymbolIndex);
            // The characters that would end text or open markup stay entities.
            if (u == '&') r += "&amp;";
            else if (u == '<') r += "&lt;";
            else if (u == '>') r += "&gt;";
            else if (u > 127) r += "&#" + std::to_string(u) + ";";
            else r += static_cast<char>(u);
        }
    }
    // The loop writes a last blank as a plain one. The flag is still set only if that blank was
    // the last thing appended, so pop_back() removes exactly it.
    if (SpecialSpaces && NextItemFromSpace && prevPlainBlank) {
        r.pop_back();
        r += "&nbsp;";
    }
    return r;
}

}  // namespace

// Resolves the font name to an index, which stays -1 for an ordinary font, and returns the text as
// a new string. Callers that hold the index already can append straight to their output with
// RVAppendHTMLText().
TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& s, bool HTMLCode, bool NextItemFromSpace, bool IsFromNewLine,
    bool IsLineEnd, bool SpecialSpaces, bool EncodeQuotes, TRVHTMLEncoding Encoding, const String& FontName) {
    Integer symbolIndex = -1;
    RVIsSymbolFont(FontName, symbolIndex);
    TRVAnsiString r;
    RVAppendHTMLText(r, s, HTMLCode, NextItemFromSpace, IsFromNewLine, IsLineEnd, SpecialSpaces, EncodeQuotes, Encoding,
        symbolIndex);
    return r;
}

// Chooses the way the text is encoded and adds the result to Out, keeping what is there. A
// SymbolIndex below zero means an ordinary font.
void RVAppendHTMLText(TRVAnsiString& Out, const TRVUnicodeString& s, bool HTMLCode, bool NextItemFromSpace,
    bool IsFromNewLine, bool IsLineEnd, bool SpecialSpaces, bool EncodeQuotes, TRVHTMLEncoding Encoding,
    Integer SymbolIndex) {
    const bool utf8 = Encoding == rvhtmleUTF8;
    // Tested before HTMLCode, so symbol text is converted even when raw code is asked for. The
    // flags for a new line, a line end and quotes do not reach this branch.
    if (SymbolIndex >= 0) {
        Out += SymbolFontHTMLText(s, NextItemFromSpace, SpecialSpaces, utf8, SymbolIndex);
        return;
    }
    if (HTMLCode && utf8) {
        rtl::UTF8EncodeAppend(Out, s);
        return;
    }
    // A blank at the end of a line would vanish like one before another blank, so both cases share
    // the flag and write the last blank as "&nbsp;".
    if (IsLineEnd) NextItemFromSpace = true;
    if (utf8) {
        AppendHTMLTextUTF8(Out, s, NextItemFromSpace, IsFromNewLine, SpecialSpaces, EncodeQuotes);
        return;
    }
    // 8-bit output: character references for everything beyond ASCII.
    TRVAnsiString& r = Out;
    r.reserve(r.size() + s.size());
    // Has the same role as in the UTF-8 encoder: true at a line start, later true only after a
    // blank written as a plain one.
    bool prevBlank = IsFromNewLine;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const char* entity = nullptr;
        bool blank = false;
        if (c == u' ') {
            if (HTMLCode) {
                // Raw code (8-bit output): copied.
            } else if (!SpecialSpaces || (!prevBlank && (!NextItemFromSpace || i + 1 != s.size()))) {
                blank = true;
            } else {
                entity = "&nbsp;";
            }
        } else if (!HTMLCode) {
            switch (c) {
                case u'"': if (EncodeQuotes) entity = "&quot;"; break;
                case u'\'': if (EncodeQuotes) entity = "&apos;"; break;
                case u'&': entity = "&amp;"; break;
                case u'<': entity = "&lt;"; break;
                case u'>': entity = "&gt;"; break;
                case 0xA0: entity = "&nbsp;"; break;
                default:
                    // Control characters (a tab aside) are not text in HTML and end an XML
                    // parse: a question mark, as the attribute escaping writes them.
                    if (c < 0x20 && c != u'\t') entity = "?";
                    break;
            }
        }
        // An entity chosen above takes precedence; the branches after it deal with units that got
        // none, raw code included. Characters beyond ASCII thus become numeric references in raw
        // 8-bit code as well.
        if (entity) {
            r += entity;
        } else if (c < 0x20) {
            r += '?';
        } else if (c < 0x80) {
            r += static_cast<char>(c);
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) +
                                (static_cast<uint32_t>(s[i + 1]) - 0xDC00u);
            r += "&#" + std::to_string(cp) + ";";
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A lone surrogate is no character: U+FFFD, as the UTF-8 form writes it.
            r += "&#65533;";
        } else {
            // A single unit is its own code point here, as surrogates were dealt with above:
            // U+20AC gives "&#8364;".
            r += "&#" + std::to_string(unsigned(c)) + ";";
        }
        prevBlank = blank;
    }
}
