#include "document/fmxRVSavingData.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "document/fmxRVMarkdownFuncs.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "document/fmxRVSaveSharedImages.h"
#include "document/fmxRVWriterCPU.h"
#include "foundation/fmxRVZip.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "document/fmxRVHtmlReadProps.h"
#include "document/fmxRVItemAnimator.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

void Write(rtl::TStream* Stream, const TRVAnsiString& S) {
    if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<Int64>(S.size()));
}

// Blanks and control characters only (an alternative text that says nothing).
bool IsBlankText(const TRVUnicodeString& S) {
    return std::all_of(S.begin(), S.end(), [](Char c) { return c <= 0x20; });
}

}  // namespace

// ---------------------------------------------------------------- Markdown

TRVMarkdownSavingData::TRVMarkdownSavingData() : SharedImages(std::make_unique<TRVSharedImageSaveInfoList>()) {}

TRVMarkdownSavingData::~TRVMarkdownSavingData() = default;

TRVMarkdownSavingData::TRVMarkdownSavingData(const TRVMarkdownProperties* Properties) : TRVMarkdownSavingData() {
    if (!Properties) return;
    LineWidth = Properties->LineWidth();
    imgSavePrefix = Properties->ImagesPrefix();
    Options = Properties->SaveOptions();
    Extensions = Properties->Extensions();
    TableSyntax = Properties->TableSyntax();
    NotesAsReferences = Properties->NotesSavedAsFootnotes();
    SaveHiddenText = Properties->SaveHiddenText();
}

namespace {

const TRVUnicodeString kNbsp = u"&nbsp;";
// The hair space as a character reference: it separates an emphasis marker from punctuation
// on the other side, where the marker would otherwise not be read as one.
const TRVUnicodeString kHairSpace = u"&#8202;";

TRVUnicodeString Repeat(Char C, Integer Count) { return TRVUnicodeString(static_cast<size_t>(std::max(Count, 0)), C); }

bool IsWhitespaceUnit(Char C) { return RVIsUnicodeWhitespace(C); }

// Inserts M before the whitespace at the end of S (at its start when S is all whitespace).
void InsertBeforeTrailingWhitespace(TRVUnicodeString& S, const TRVUnicodeString& M) {
    size_t p = S.size();
    while (p > 0 && IsWhitespaceUnit(S[p - 1])) --p;
    S.insert(p, M);
}

#if defined(__SSE2__)
// The characters that Encode escapes among the eight units at U: two bits a unit, as
// _mm_movemask_epi8 gives them. Quote is all ones when double quotes are escaped too.
inline unsigned MarkdownSpecialMask8(const Char* U, __m128i Quote) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(U));
    auto eq = [&v](char c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(c)); };
    // "[", "\", "]", "^", "_" and the grave accent are U+005B..U+0060.
    const __m128i range = _mm_cmpeq_epi16(
        _mm_subs_epu16(_mm_sub_epi16(v, _mm_set1_epi16(0x5B)), _mm_set1_epi16(5)), _mm_setzero_si128());
    __m128i hit = _mm_or_si128(_mm_or_si128(range, _mm_or_si128(eq('!'), eq('&'))),
        _mm_or_si128(_mm_or_si128(eq('*'), eq('<')), _mm_or_si128(eq('>'), eq('|'))));
    hit = _mm_or_si128(hit, _mm_and_si128(eq('"'), Quote));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

bool IsMarkdownSpecial(Char c, bool EncodeDblQuotes) {
    switch (c) {
        case u'!': case u'&': case u'*': case u'<': case u'>': case u'[': case u'\\': case u']': case u'^':
        case u'_': case u'`': case u'|':
            return true;
        case u'"': return EncodeDblQuotes;
        default: return false;
    }
}

#if defined(RV_WRITER_SSSE3)
// AppendMarkdownEscaped sixteen units at a time: the units are narrowed to bytes (units above
// U+00FF become bytes that are no character to escape) and classified by their two halves
// through two small tables: a bit for each row of the ASCII table (0x2_, 0x3_, 0x5_, 0x6_,
// 0x7_) that the high half selects, and the rows holding the low half among the characters.
__attribute__((target("ssse3"))) void AppendMarkdownEscapedSSSE3(TRVUnicodeString& Out, std::u16string_view S,
    bool EncodeDblQuotes) {
    const __m128i rows = _mm_setr_epi8(0, 0, 1, 2, 0, 4, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0);
    // ! " & * in row 2; < > in row 3; [ \ ] ^ _ in row 5; the grave accent in row 6; | in row 7.
    const __m128i columns = _mm_setr_epi8(8, 1, EncodeDblQuotes ? 1 : 0, 0, 0, 0, 1, 0, 0, 0, 1, 4, 2 | 4 | 16, 4, 2 | 4, 4);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const Char* p = S.data();
    const size_t n = S.size();
    size_t from = 0;
    // The last units (fewer than sixteen) are looked at from a copy padded with U+0000.
    Char last[16] = {};
    for (size_t i = 0; i < n; i += 16) {
        const Char* u = p + i;
        unsigned valid = 0xFFFFu;
        if (i + 16 > n) {
            std::copy(p + i, p + n, last);
            u = last;
            valid = (1u << (n - i)) - 1;
        }
        const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8)));
        const __m128i cls = _mm_and_si128(_mm_shuffle_epi8(rows, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble)),
            _mm_shuffle_epi8(columns, _mm_and_si128(bytes, nibble)));
        for (unsigned m = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(cls, _mm_setzero_si128()))) & valid;
             m != 0; m &= m - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(m));
            Out.append(p + from, at - from);
            Out += u'\\';
            from = at;
        }
    }
    Out.append(p + from, n - from);
}
#endif

// Appends S to Out with a backslash before every character that Encode escapes; text between
// them is copied in runs.
void AppendMarkdownEscaped(TRVUnicodeString& Out, std::u16string_view S, bool EncodeDblQuotes) {
#if defined(RV_WRITER_SSSE3)
    if (RVWriterHasSSSE3()) {
        AppendMarkdownEscapedSSSE3(Out, S, EncodeDblQuotes);
        return;
    }
#endif
    auto special = [EncodeDblQuotes](Char c) { return IsMarkdownSpecial(c, EncodeDblQuotes); };
    size_t from = 0;
    const size_t n = S.size();
    size_t i = 0;
#if defined(__SSE2__)
    // Eight units at a time: the positions of the characters to escape come as bits.
    const __m128i quote = EncodeDblQuotes ? _mm_set1_epi16(-1) : _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        for (unsigned m = MarkdownSpecialMask8(S.data() + i, quote); m != 0; m &= m - 1, m &= m - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(m)) / 2;
            Out.append(S.data() + from, at - from);
            Out += u'\\';
            from = at;
        }
    }
#endif
    for (; i < n; ++i) {
        if (!special(S[i])) continue;
        Out.append(S.data() + from, i - from);
        Out += u'\\';
        from = i;
    }
    Out.append(S.data() + from, n - from);
}

// The line-start protection of EncodeLineStart applied to the character at At of S.
void EncodeLineStartAt(TRVUnicodeString& S, size_t At) {
    if (At >= S.size()) return;
    const Char c = S[At];
    if (c >= u'0' && c <= u'9') {
        S.replace(At, 1, u"&#" + rtl::IntToStr(static_cast<Integer>(c)) + u";");
    } else if (RVIsMarkdownBlank(c)) {
        S.replace(At, 1, kNbsp);
    } else if (c == u'#' || c == u'+' || c == u'-' || c == u'=' || c == u'~') {
        S.insert(S.begin() + static_cast<std::ptrdiff_t>(At), u'\\');
    }
}

// The Markdown blanks (space, tab, vertical tab, form feed) among eight units at U: two bits a
// unit, as _mm_movemask_epi8 gives them.
#if defined(__SSE2__)
inline unsigned MarkdownBlankMask8(const Char* U) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(U));
    const __m128i b = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x20)), _mm_cmpeq_epi16(v, _mm_set1_epi16(0x09))),
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(0x0B)), _mm_cmpeq_epi16(v, _mm_set1_epi16(0x0C))));
    return static_cast<unsigned>(_mm_movemask_epi8(b));
}
#endif

inline bool IsMarkdownBlankUnit(Char c) { return c == 0x20 || c == 0x09 || c == 0x0B || c == 0x0C; }

// The first position in [From, To) where two Markdown blanks stand next to each other (the
// second one may be at To), or To. Eight units without such a pair are passed over at once.
size_t FindAdjacentMarkdownBlanks(const Char* P, size_t From, size_t To, size_t Size) {
    size_t i = From;
#if defined(__SSE2__)
    // Sixteen units at a time while no two units up to U+0020 stand together; eight at a time
    // from where some do.
    const __m128i space = _mm_set1_epi16(0x20);
    for (; i + 17 <= Size && i + 16 <= To; i += 16) {
        const __m128i a = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i)), space), _mm_setzero_si128());
        const __m128i b = _mm_cmpeq_epi16(
            _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i + 8)), space), _mm_setzero_si128());
        const unsigned low = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
        if ((low & (low >> 1)) != 0 || ((low & 0x8000u) && P[i + 16] <= 0x20)) break;
    }
    for (; i + 9 <= Size && i + 8 <= To; i += 8) {
        // Units up to U+0020 first (every blank is one): text has them one at a time.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + i));
        const unsigned low = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x20)), _mm_setzero_si128())));
        if ((low & (low >> 2)) == 0 && !((low & 0x8000u) && P[i + 8] <= 0x20)) continue;
        const unsigned m = MarkdownBlankMask8(P + i);
        if (m == 0) continue;
        if ((m & (m >> 2)) == 0 && !((m & 0x8000u) && IsMarkdownBlankUnit(P[i + 8]))) continue;
        break;
    }
#endif
    for (; i < To; ++i)
        if (IsMarkdownBlankUnit(P[i]) && i + 1 < Size && IsMarkdownBlankUnit(P[i + 1])) return i;
    return To;
}

// Every U+0001 (a protected blank) of S made a blank again.
void UnprotectBlanks(TRVUnicodeString& S) {
    Char* p = S.data();
    const size_t n = S.size();
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_set1_epi16(1))) == 0) continue;
        for (size_t k = i; k < i + 8; ++k)
            if (p[k] == u'\x0001') p[k] = u' ';
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'\x0001') p[i] = u' ';
}

// The class of the first character of S (whitespace for an empty S).
TRVMarkdownCharClass FirstCharClass(std::u16string_view S) {
    if (S.empty()) return rvmdccWhitespace;
    if (RVIsHighSurrogate(S[0]) && S.size() > 1 && RVIsLowSurrogate(S[1]))
        return RVGetMarkdownCharClass(RVSurrogatePairToCodePoint(S[0], S[1]));
    return RVGetMarkdownCharClass(S[0]);
}

TRVMarkdownCharClass LastCharClass(const TRVUnicodeString& S) {
    return RVGetMarkdownCharClassBefore(S, static_cast<Integer>(S.size()));
}

}  // namespace

void TRVMarkdownSavingData::EncodeLineStart(TRVUnicodeString& S) { EncodeLineStartAt(S, 0); }

void TRVMarkdownSavingData::EncodeLineBeforeSplitting(TRVUnicodeString& S, bool NonSpaceAfter) {
    // Walking from the end, the blanks of a run alternate between "&nbsp;" and plain, starting
    // with "&nbsp;" only for a run that ends the text when nothing follows it: a single blank
    // inside the text stays as it is. The runs that change are the trailing one and those of
    // two or more blanks, found front to back (eight units at a time where there are none);
    // most texts have none and stay as they are, the others are rebuilt once.
    const size_t len = S.size();
    const Char* p = S.data();
    size_t tail = len;
    while (tail > 0 && IsMarkdownBlankUnit(p[tail - 1])) --tail;
    const bool tailChanges = len - tail >= 2 || (len > tail && !NonSpaceAfter);
    size_t a = FindAdjacentMarkdownBlanks(p, 0, tail, len);
    if (a >= tail && !tailChanges) return;
    TRVUnicodeString r;
    r.reserve(len + len / 8 + kNbsp.size());
    size_t from = 0;
    // The run [A, E), its last blank getting "&nbsp;" when Flag.
    auto putRun = [&](size_t A, size_t E, bool Flag) {
        r.append(p + from, A - from);
        for (size_t k = A; k < E; ++k) {
            const bool odd = ((E - 1 - k) & 1u) != 0;
            if (odd != Flag)
                r += kNbsp;
            else
                r += p[k];
        }
        from = E;
    };
    while (a < tail) {
        size_t e = a + 2;
        while (e < tail && IsMarkdownBlankUnit(p[e])) ++e;
        putRun(a, e, false);
        a = FindAdjacentMarkdownBlanks(p, e, tail, len);
    }
    if (tailChanges) putRun(tail, len, !NonSpaceAfter);
    r.append(p + from, len - from);
    S.swap(r);
}

void TRVMarkdownSavingData::EncodeLineBeforeSaving(TRVUnicodeString& S, Integer OutlineLevel, bool ParaHasMarker,
    bool AEncodeLineStart, bool IsParaSectionStart, bool IsParaSectionEnd) const {
    if (AEncodeLineStart) {
        if (S.empty())
            S = kNbsp;
        else if (RVIsMarkdownBlank(S[0]))
            S.replace(0, 1, kNbsp);
    }
    UnprotectBlanks(S);
    const bool atx = UseATXHeadingFor(OutlineLevel, ParaHasMarker);
    if (IsParaSectionStart && atx) {
        TRVUnicodeString h = Repeat(u'#', OutlineLevel);
        h += u' ';
        h += S;
        S.swap(h);
    }
    if (IsParaSectionEnd && !Options.Contains(rvmdsoCompact) && atx) {
        S += u' ';
        S.append(static_cast<size_t>(std::max(OutlineLevel, 0)), u'#');
    }
}

void TRVMarkdownSavingData::AppendString(TRVUnicodeString& CurS, const TRVUnicodeString& S,
    fmx::TFontStyles& CurStyle, fmx::TFontStyles Style, bool EncodeS, bool IsParaSectionStart) const {
    if (S.empty()) return;
    bool openBold = Style.Contains(fmx::fsBold) && !CurStyle.Contains(fmx::fsBold);
    bool closeBold = !Style.Contains(fmx::fsBold) && CurStyle.Contains(fmx::fsBold);
    bool openItalic = Style.Contains(fmx::fsItalic) && !CurStyle.Contains(fmx::fsItalic);
    bool closeItalic = !Style.Contains(fmx::fsItalic) && CurStyle.Contains(fmx::fsItalic);
    // Emphasis spans nest in CommonMark: when one of bold and italic ends while the other goes
    // on, the other may be the inner one, and closing only the first would give overlapping
    // markers that a reader pairs differently. Both are closed and the one that goes on is
    // opened again.
    const bool partialClose = (closeBold && Style.Contains(fmx::fsItalic) && CurStyle.Contains(fmx::fsItalic)) ||
                              (closeItalic && Style.Contains(fmx::fsBold) && CurStyle.Contains(fmx::fsBold));
    if (partialClose) {
        if (!closeBold) closeBold = openBold = true;
        if (!closeItalic) closeItalic = openItalic = true;
    }
    const bool opening = openBold || openItalic;
    bool closedHere = false;  // the closing markers were appended at the end of CurS
    TRVUnicodeString waiting;
    if (opening || closeBold || closeItalic) {
        const TRVMarkdownCharClass L = LastCharClass(CurS);
        const TRVMarkdownCharClass F = FirstCharClass(S);
        TRVUnicodeString m = TRVUnicodeString(closeBold ? u"**" : u"") + (closeItalic ? u"*" : u"");
        if (!m.empty()) {
            if (L != rvmdccWhitespace && L >= F) {
                CurS += m;
                closedHere = true;
            } else if (L == rvmdccPunctuation)
                CurS += m + kHairSpace;
            else
                InsertBeforeTrailingWhitespace(CurS, m);
            if (closeBold) CurStyle.Exclude(fmx::fsBold);
            if (closeItalic) CurStyle.Exclude(fmx::fsItalic);
        }
        m = TRVUnicodeString(openBold ? u"**" : u"") + (openItalic ? u"*" : u"");
        if (!m.empty()) {
            if (F != rvmdccWhitespace && L <= F) {
                // A reopening right after the closing markers would join them into one run.
                // (Between two punctuation characters such a run could also be read as an
                // opener and a closer at once.)
                if (closedHere && (partialClose || L == rvmdccPunctuation)) CurS += kHairSpace;
                CurS += m;
            }
            else if (F == rvmdccPunctuation)
                CurS += kHairSpace + m;
            else
                waiting = m;
        }
    }
    // The run's text is escaped straight onto the end of CurS; its start (at base) is then
    // protected and gets the waiting opening markers there.
    const size_t base = CurS.size();
    if (EncodeS)
        AppendMarkdownEscaped(CurS, S, false);
    else
        CurS += S;
    if (EncodeS && IsParaSectionStart) EncodeLineStartAt(CurS, base);
    if (opening) {
        bool opened = true;
        if (!waiting.empty()) {
            size_t p = base;
            while (p < CurS.size() && IsWhitespaceUnit(CurS[p])) ++p;
            if (p < CurS.size())
                CurS.insert(p, waiting);
            else
                opened = false;  // only whitespace: the next run tries again
        }
        if (opened) {
            if (openBold) CurStyle.Include(fmx::fsBold);
            if (openItalic) CurStyle.Include(fmx::fsItalic);
        }
    }
}

void TRVMarkdownSavingData::FinalizeFormatting(TRVUnicodeString& CurS, fmx::TFontStyles& CurStyle) {
    const bool bold = CurStyle.Contains(fmx::fsBold), italic = CurStyle.Contains(fmx::fsItalic);
    if (!bold && !italic) return;
    const TRVUnicodeString m = TRVUnicodeString(bold ? u"**" : u"") + (italic ? u"*" : u"");
    if (!CurS.empty() && !IsWhitespaceUnit(CurS.back()))
        CurS += m;
    else
        InsertBeforeTrailingWhitespace(CurS, m);
    CurStyle.Exclude(fmx::fsBold);
    CurStyle.Exclude(fmx::fsItalic);
}

bool TRVMarkdownSavingData::UseATXHeadingFor(Integer OutlineLevel, bool ParaHasMarker) const {
    if (SingleLine || OutlineLevel < 1 || OutlineLevel > 6) return false;
    return ParaHasMarker || !Options.Contains(rvmdsoUseSetextHeadings) || OutlineLevel > 2;
}

bool TRVMarkdownSavingData::UseSetextHeadingFor(Integer OutlineLevel, bool ParaHasMarker) const {
    return !SingleLine && (OutlineLevel == 1 || OutlineLevel == 2) && !ParaHasMarker &&
           Options.Contains(rvmdsoUseSetextHeadings);
}

TRVUnicodeString TRVMarkdownSavingData::GetSetextHeadingString(Integer OutlineLevel, Integer TextLength,
    bool IsMarker) const {
    if (!UseSetextHeadingFor(OutlineLevel, IsMarker)) return {};
    const Char c = OutlineLevel == 1 ? u'=' : u'-';
    if (Options.Contains(rvmdsoCompact)) return TRVUnicodeString(1, c);
    Integer n = TextLength;
    if (LineWidth > 0 && LineWidth < n) n = LineWidth;
    return Repeat(c, n);
}

void TRVMarkdownSavingData::ExtractFirstLine(TRVUnicodeString& CurS, TRVUnicodeString& S, Integer Indent,
    Integer OutlineLevel, bool ParaHasMarker, bool LineHasMarker, bool LineHasQuote) const {
    (void)LineHasMarker; (void)LineHasQuote;
    size_t start = 0;
    TRVUnicodeString head;
    ExtractFirstLine(CurS, start, head, S, Indent, OutlineLevel, ParaHasMarker);
    CurS = head + CurS.substr(std::min(start, CurS.size()));
}

void TRVMarkdownSavingData::ExtractFirstLine(const TRVUnicodeString& Text, size_t& Start, TRVUnicodeString& Head,
    TRVUnicodeString& S, Integer Indent, Integer OutlineLevel, bool ParaHasMarker) const {
    S.clear();
    if (Start > Text.size()) Start = Text.size();
    // The rest is Head + Text[Start..]; positions p count from 1 over it. Head never holds a
    // blank: it is a protected line start ("&nbsp;", a character reference, a backslash and a
    // mark) or empty.
    const Integer hlen = static_cast<Integer>(Head.size());
    const Integer len = hlen + static_cast<Integer>(Text.size() - Start);
    auto at = [&](Integer p) -> Char {
        return p <= hlen ? Head[static_cast<size_t>(p - 1)] : Text[Start + static_cast<size_t>(p - hlen - 1)];
    };
    auto takeAll = [&] {
        S = Head;
        S.append(Text, Start, TRVUnicodeString::npos);
        Head.clear();
        Start = Text.size();
    };
    const bool fits = SingleLine || LineWidth <= 0 || UseATXHeadingFor(OutlineLevel, ParaHasMarker) ||
                      LineWidth - Indent >= len || (len == 1 && RVIsMarkdownBlank(at(1)));
    if (fits) {
        takeAll();
        return;
    }
    // The last blank within the width, else the first one after it.
    Integer b = 0;
    const Integer e = 1 + LineWidth - Indent;
    if (e >= 2)
        for (Integer p = std::min(e, len); p >= std::max<Integer>(2, hlen + 1) && b == 0; --p)
            if (RVIsMarkdownBlank(at(p))) b = p;
    if (b == 0)
        for (Integer p = std::max({Integer(1), e + 1, hlen + 1}); p <= len && b == 0; ++p)
            if (RVIsMarkdownBlank(at(p))) b = p;
    if (b == 0) {
        takeAll();
        return;
    }
    // The line is the text before the blank; the blank goes; the rest's first character is
    // protected as a line start and kept in Head when that changes it.
    S = Head;
    S.append(Text, Start, static_cast<size_t>(b - 1 - hlen));
    Start += static_cast<size_t>(b - hlen);
    Head.clear();
    if (Start < Text.size()) {
        TRVUnicodeString first(1, Text[Start]);
        EncodeLineStart(first);
        if (first.size() != 1 || first[0] != Text[Start]) {
            Head = std::move(first);
            ++Start;
        }
    }
}

void TRVMarkdownSavingData::ChangeSpaces(TRVUnicodeString& S) { std::replace(S.begin(), S.end(), u' ', u'\x0001'); }

TRVUnicodeString TRVMarkdownSavingData::Encode(const TRVUnicodeString& S, bool EncodeDblQuotes) {
    TRVUnicodeString r;
    r.reserve(S.size() + 8);
    AppendMarkdownEscaped(r, S, EncodeDblQuotes);
    return r;
}

TRVUnicodeString TRVMarkdownSavingData::GetImageStr(const TRVUnicodeString& Location, const TRVUnicodeString& Alt,
    const TRVUnicodeString& Title) {
    if (Location.empty()) return {};
    TRVUnicodeString loc = Encode(RVEncodeURLChars(Location), false);
    TRVUnicodeString alt = Encode(IsBlankText(Alt) ? TRVUnicodeString(u"Image") : Alt, true);
    ChangeSpaces(alt);
    TRVUnicodeString r = u"![" + alt + u"](<" + loc + u">";
    if (!Title.empty()) {
        TRVUnicodeString title = Encode(Title, true);
        ChangeSpaces(title);
        r += u"\x0001\"" + title + u"\"";
    }
    return r + u")";
}

// ---------------------------------------------------------------- DOCX

TRVStringList* TRVDocXRelationCatalog::Hyperlinks() {
    if (!FHyperlinks) FHyperlinks = std::make_unique<TRVStringList>();
    return FHyperlinks.get();
}

TRVStringList* TRVDocXRelationCatalog::Images() {
    if (!FImages) FImages = std::make_unique<TRVStringList>();
    return FImages.get();
}

TRVDocXParts TRVDocXPartsList::GetParts(Integer Index) const {
    TRVDocXParts r;
    const Integer v = Get(Index);
    for (Integer p = 0; p < 10; ++p)
        if (v & (1 << p)) r.Include(static_cast<TRVDocXPart>(p));
    return r;
}

void TRVDocXPartsList::IncludePart(Integer Index, TRVDocXPart Part) {
    Put(Index, (Get(Index) | (1 << Integer(Part))) & 0xFFFF);
}

TRVDocXSavingData::TRVDocXSavingData(TRVZipPacker* Zip) : FZip(Zip) {}

TRVDocXSavingData::~TRVDocXSavingData() = default;

TRVDocXRelationCatalog* TRVDocXSavingData::Catalogs(TRVDocXPart Part) {
    auto& c = FCatalogs[Integer(Part) < 10 ? Integer(Part) : 0];
    if (!c) c = std::make_unique<TRVDocXRelationCatalog>();
    return c.get();
}

const TRVDocXRelationCatalog* TRVDocXSavingData::CatalogIfAny(TRVDocXPart Part) const {
    return Integer(Part) < 10 ? FCatalogs[Integer(Part)].get() : nullptr;
}

void TRVDocXSavingData::AddGraphic(TRVGraphicFM* Graphic, const TRVRawByteString& FileName) {
    if (!Graphic) return;
    rtl::TMemoryStream data;
    Graphic->SaveToStream(&data, true);
    if (FZip) {
        if (!FZip->Add("word/media/" + FileName, data.Memory(), static_cast<Cardinal>(data.Size())))
            throw ERodoVudaError(u"Error while saving image to DocX");
        return;
    }
    TRVDocXMediaFile f;
    f.FileName = FileName;
    f.Data.assign(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
    FMedia.push_back(std::move(f));
}

void TRVDocXSavingData::AddImageListImage(fmx::TCustomImageList* ImageList, Integer AImageIndex, Integer AImageWidth,
    Integer AImageHeight, String& FileName, TRVAnsiString& RelId) {
    FileName.clear();
    RelId.clear();
    if (!ImageList || AImageIndex < 0 || AImageIndex >= ImageList->Count()) return;
    Integer n = -1;
    for (size_t i = 0; i < FImageLists.size(); ++i)
        if (FImageLists[i]->ImageList == ImageList && FImageLists[i]->PicsType == rvdxilptPng) {
            n = static_cast<Integer>(i);
            break;
        }
    if (n < 0) {
        FImageLists.push_back(std::make_unique<TRVDocXImageListItem>(ImageList, rvdxilptPng, ImageList->Count()));
        n = static_cast<Integer>(FImageLists.size()) - 1;
    }
    TRVDocXImageListItem* item = FImageLists[size_t(n)].get();
    // An index past the count the list had when it was registered (images added meanwhile)
    // cannot be recorded; it is not written.
    if (AImageIndex >= item->SavedIndices->Count()) return;
    const bool isNew = item->SavedIndices->Get(AImageIndex) == 0;
    FileName = u"bullet" + rtl::IntToStr(n) + u"_" + rtl::IntToStr(AImageIndex) + u".png";
    if (isNew) {
        // Drawn before it is recorded: an image that cannot be drawn leaves no relationship to a
        // missing media file.
        std::unique_ptr<TRVRasterGraphicFM> gr = RVRenderImageListImage(ImageList, AImageIndex, AImageWidth,
            AImageHeight, 0);
        if (!gr) {
            FileName.clear();
            return;
        }
        std::unique_ptr<TRVGraphicFM> png = RVGetGraphicHandler()->GraphicToPng(gr.get());
        TRVGraphicFM* stored = png ? png.get() : static_cast<TRVGraphicFM*>(gr.get());
        stored->SetGraphicType(rvgtPNG);
        AddGraphic(stored, rtl::ToUTF8(FileName));
    }
    item->SavedIndices->IncludePart(AImageIndex, CurPart);
    RelId = "prId" + std::to_string(n) + "_" + std::to_string(AImageIndex);
}

bool TRVDocXSavingData::HasImageListImagesFor(TRVDocXPart Part) const {
    for (const auto& item : FImageLists)
        for (Integer i = 0; i < item->SavedIndices->Count(); ++i)
            if (item->SavedIndices->GetParts(i).Contains(Part)) return true;
    return false;
}

TRVAnsiString RVEncodeOOXMLDrawingAttr(const String& S) { return RVEncodeOOXMLStr(S); }

void RVWriteOOXMLDrawing(rtl::TStream* Stream, const TRVAnsiString& FileNameAttr, const TRVAnsiString& RelId,
    bool IsSvg, TRVColor FillColor, Integer BorderWidth, Integer DocPrId, Integer DistLR, Integer DistTB,
    Integer VAlign, Integer Height, Integer Width, const String& Name, const String& Title) {
    const TRVAnsiString ext = "<wp:effectExtent l=\"" + RVIntToStrA(BorderWidth) + "\" t=\"" + RVIntToStrA(BorderWidth) + "\" r=\"" +
                              RVIntToStrA(BorderWidth) + "\" b=\"" + RVIntToStrA(BorderWidth) + "\"/>";
    const TRVAnsiString dist = "distT=\"" + RVIntToStrA(DistTB) + "\" distB=\"" + RVIntToStrA(DistTB) + "\" distL=\"" + RVIntToStrA(DistLR) +
                               "\" distR=\"" + RVIntToStrA(DistLR) + "\"";
    const TRVAnsiString extent = "<wp:extent cx=\"" + RVIntToStrA(Width) + "\" cy=\"" + RVIntToStrA(Height) + "\"/>";
    TRVAnsiString head, tail;
    if (VAlign == 5 || VAlign == 6) {  // floating at the left or right side
        const bool left = VAlign == 5;
        head = "<wp:anchor " + dist +
               " behindDoc=\"0\" locked=\"0\" simplePos=\"0\" layoutInCell=\"1\" allowOverlap=\"0\" relativeHeight=\"1\">"
               "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:align>" +
               (left ? "left" : "right") +
               "</wp:align></wp:positionH><wp:positionV relativeFrom=\"line\"><wp:posOffset>0</wp:posOffset>"
               "</wp:positionV>" +
               extent + ext + "<wp:wrapSquare wrapText=\"" + (left ? "right" : "left") + "\"/>";
        tail = "</wp:anchor>";
    } else {
        head = "<wp:inline " + dist + ">" + extent + ext;
        tail = "</wp:inline>";
    }
    TRVAnsiString blip;
    if (IsSvg)
        blip = "<a:blip r:embed=\"" + RelId +
               "\"><a:extLst><a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\"><a14:useLocalDpi xmlns:a14=\""
               "http://schemas.microsoft.com/office/drawing/2010/main\" val=\"0\"/></a:ext>"
               "<a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip xmlns:asvg=\""
               "http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"" +
               RelId + "\"/></a:ext></a:extLst></a:blip>";
    else
        blip = "<a:blip r:embed=\"" + RelId + "\" cstate=\"print\"/>";
    const TRVAnsiString fill =
        FillColor != 0 ? "<a:solidFill><a:srgbClr val=\"" + RVGetOOXMLColor(FillColor, false) + "\"/></a:solidFill>" : "";
    const TRVAnsiString ns = "http://schemas.openxmlformats.org/drawingml/2006/";
    const TRVAnsiString title = Title.empty() ? "" : " title=\"" + RVEncodeOOXMLDrawingAttr(Title) + "\"";
    const TRVAnsiString nameAttr = FileNameAttr.empty() ? "" : " name=\"" + FileNameAttr + "\"";
    Write(Stream, "<w:drawing>" + head + "<wp:docPr id=\"" + RVIntToStrA(DocPrId) + "\" name=\"" + RVEncodeOOXMLDrawingAttr(Name) +
                      "\" " + title + "/><wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a=\"" + ns +
                      "main\" noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic xmlns:a=\"" + ns +
                      "main\"><a:graphicData uri=\"" + ns + "picture\"><pic:pic xmlns:pic=\"" + ns +
                      "picture\"><pic:nvPicPr><pic:cNvPr id=\"0\"" + nameAttr +
                      "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>" + blip +
                      "<a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
                      "<a:ext cx=\"" + RVIntToStrA(Width) + "\" cy=\"" + RVIntToStrA(Height) +
                      "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fill +
                      "</pic:spPr></pic:pic></a:graphicData></a:graphic>" + tail + "</w:drawing>");
}

// ---------------------------------------------------------------- RTF

namespace {

void WriteRTFData(rtl::TStream* Stream, const TRVRawByteString& Bytes, bool Binary) {
    if (Bytes.empty()) return;
    if (Binary) {
        Write(Stream, "{\\bin" + RVIntToStrA(static_cast<Int64>(Bytes.size())) + " ");
        Write(Stream, Bytes);
        Write(Stream, "}");
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    TRVAnsiString hex;
    hex.reserve(Bytes.size() * 2);
    for (unsigned char b : Bytes) {
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    Write(Stream, hex);
}

TRVRawByteString SaveBytes(TRVGraphicFM* Graphic) {
    rtl::TMemoryStream data;
    Graphic->SaveToStream(&data, true);
    return TRVRawByteString(static_cast<const char*>(data.Memory()), static_cast<size_t>(data.Size()));
}

// The graphic saved as Type (its own type is restored afterwards, also on failure).
TRVRawByteString SaveBytesAs(TRVGraphicFM* Graphic, TRVGraphicType Type) {
    const TRVGraphicType saved = Graphic->GraphicType();
    Graphic->SetGraphicType(Type);
    TRVRawByteString r;
    try {
        r = SaveBytes(Graphic);
    } catch (...) {
        Graphic->SetGraphicType(saved);
        throw;
    }
    Graphic->SetGraphicType(saved);
    return r;
}

// "\pngblip" with the picture (converted when it is no PNG); false when no PNG can be made.
bool WritePNGForm(rtl::TStream* Stream, TRVGraphicFM* Graphic, bool Binary) {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    std::unique_ptr<TRVRasterGraphicFM> converted;
    TRVGraphicFM* png = Graphic;
    if (handler->GetWritableGraphicType(Graphic) != rvgtPNG) {
        converted = handler->GraphicToPng(Graphic);
        if (!converted) return false;
        png = converted.get();
    }
    Write(Stream, "\\pngblip\\picw" + RVIntToStrA(png->Width()) + "\\pich" + RVIntToStrA(png->Height()) + " ");
    WriteRTFData(Stream, SaveBytesAs(png, rvgtPNG), Binary);
    return true;
}

// "\dibitmap0" with the bitmap saved as a bitmap file less its 14-byte file header.
void WriteDIBForm(rtl::TStream* Stream, TRVGraphicFM* Graphic, bool Binary) {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    Write(Stream, "\\dibitmap0\\wbmwidthbytes" + RVIntToStrA(handler->GetBitmapScanLineWidth(Graphic)) + "\\picw" +
                      RVIntToStrA(Graphic->Width()) + "\\pich" + RVIntToStrA(Graphic->Height()) + " ");
    const TRVRawByteString bytes = SaveBytesAs(Graphic, rvgtBitmap);
    if (bytes.size() > 14) WriteRTFData(Stream, bytes.substr(14), Binary);
}

// A raster bitmap: PNG when asked for (or when no bitmap writer exists) and PNG is available;
// otherwise a copy on opaque white (transparent parts would turn black) in DIB form.
void WriteRasterBitmap(rtl::TStream* Stream, TRVGraphicFM* Bitmap, TRVRTFOptions Options, bool BitmapWriter) {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    const bool binary = Options.Contains(rvrtfSavePicturesBinary);
    if ((Options.Contains(rvrtfPNGInsteadOfBitmap) || !BitmapWriter) && handler->IsPngClassAssigned() &&
        WritePNGForm(Stream, Bitmap, binary))
        return;
    std::unique_ptr<TRVRasterGraphicFM> copy = handler->CreateBitmap(Bitmap->Width(), Bitmap->Height(), true, 0xFFFFFFFFu);
    handler->AssignToBitmap(Bitmap, copy.get(), 0xFFFFFFFFu, true);
    WriteDIBForm(Stream, copy.get(), binary);
}

// The animator's export image: a bitmap of its export size that the animator draws into; null
// when the size is empty or too large for a bitmap.
std::unique_ptr<TRVRasterGraphicFM> AnimatorExportImage(TRVItemAnimator* Animator) {
    Integer w = 0, h = 0;
    Animator->GetExportImageSize(w, h);
    if (w <= 0 || h <= 0 || w > fmx::MaxBitmapSize || h > fmx::MaxBitmapSize) return nullptr;
    auto bmp = std::make_unique<fmx::TBitmap>(w, h);
    bmp->Clear(0);
    fmx::TCanvas* canvas = bmp->Canvas();
    if (canvas && canvas->BeginScene()) {
        try {
            Animator->DrawForExport(canvas);
        } catch (...) {
            canvas->EndScene();
            throw;
        }
        canvas->EndScene();
    }
    return TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
}

}  // namespace

void RVGetRTFPictureGoalSize(TRVStyle* RVStyle, TRVGraphicFM* Graphic, TRVStyleLength Width, TRVStyleLength Height,
    TRVItemAnimator* Animator, Int64& GoalWidth, Int64& GoalHeight) {
    GoalWidth = GoalHeight = 0;
    if (!Graphic) return;
    auto pixelsToTwips = [RVStyle](Integer v) -> Int64 { return RVStyle ? RVStyle->StandardPixelsToTwips(v) : Int64(v) * 15; };
    Int64 gw = pixelsToTwips(Graphic->Width());
    Int64 gh = pixelsToTwips(Graphic->Height());
    if (Animator && Animator->ExportIgnoresScale()) {
        // The animator's image is written at its own size.
        Integer ew = 0, eh = 0;
        Animator->GetExportImageSize(ew, eh);
        if (Width > 0 && ew > 0) gw = pixelsToTwips(ew);
        if (Height > 0 && eh > 0) gh = pixelsToTwips(eh);
    } else {
        if (Width > 0 && gw > 0) gw = RVStyle ? RVStyle->GetAsTwips(Width) : Int64(Width) * 15;
        if (Height > 0 && gh > 0) gh = RVStyle ? RVStyle->GetAsTwips(Height) : Int64(Height) * 15;
    }
    const Int64 larger = std::max(gw, gh);
    if (larger >= 31682) {
        gw = gw * 31681 / larger;
        gh = gh * 31681 / larger;
    }
    GoalWidth = gw;
    GoalHeight = gh;
}

void RVWriteRTFPicture(rtl::TStream* Stream, TRVStyle* RVStyle, TRVGraphicFM* Graphic, TRVStyleLength Width,
    TRVStyleLength Height, TRVRTFOptions RTFOptions, TRVItemAnimator* Animator, bool HasBlipTag, Integer BlipTag) {
    if (!Graphic) return;
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    const Integer pw = Graphic->Width(), ph = Graphic->Height();
    Int64 gw = 0, gh = 0;
    RVGetRTFPictureGoalSize(RVStyle, Graphic, Width, Height, Animator, gw, gh);
    Write(Stream, "{\\pict\\picwgoal" + RVIntToStrA(gw) + "\\pichgoal" + RVIntToStrA(gh));
    if (HasBlipTag) Write(Stream, "\\bliptag" + RVIntToStrA(BlipTag));
    const bool binary = RTFOptions.Contains(rvrtfSavePicturesBinary);
    const bool bitmapWriter = handler->CanWriteGraphicType(rvgtBitmap);
    const TRVGraphicType type = handler->GetWritableGraphicType(Graphic);
    if (Animator) {
        if (std::unique_ptr<TRVRasterGraphicFM> frame = AnimatorExportImage(Animator))
            WriteRasterBitmap(Stream, frame.get(), RTFOptions, bitmapWriter);
    } else if (type == rvgtJPEG && RTFOptions.Contains(rvrtfSaveJpegAsJpeg)) {
        Write(Stream, "\\jpegblip\\picw" + RVIntToStrA(pw) + "\\pich" + RVIntToStrA(ph) + " ");
        WriteRTFData(Stream, SaveBytes(Graphic), binary);
    } else if (type == rvgtPNG && (RTFOptions.Contains(rvrtfSavePngAsPng) || !bitmapWriter)) {
        WritePNGForm(Stream, Graphic, binary);
    } else if (type != rvgtBitmap) {
        // Any other picture: PNG when asked for (or without a bitmap writer), else painted into a
        // bitmap.
        if (!((RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) || !bitmapWriter) && WritePNGForm(Stream, Graphic, binary))) {
            std::unique_ptr<TRVRasterGraphicFM> bmp = handler->ToBitmap(Graphic, 0xFFFFFFFFu, true);
            if (bmp) WriteRasterBitmap(Stream, bmp.get(), RTFOptions, bitmapWriter);
        }
    } else if (RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) && handler->IsPngClassAssigned()) {
        WritePNGForm(Stream, Graphic, binary);
    } else {
        WriteDIBForm(Stream, Graphic, binary);
    }
    Write(Stream, "}");
}

String TRVMarkdownSavingData::SaveSharedImage(fmx::TCustomImageList* ImageList, Integer ImageIndex,
    TRVGraphicFM* Graphic, TCustomRVData* RVData, Integer ItemNo, Integer ImageListWidth, Integer ImageListHeight) {
    if (!RVData) return {};
    return SharedImages->SaveSharedImage(ImageList, ImageIndex, Graphic, rvclWhite, RVData, ItemNo, Path,
        imgSavePrefix, imgSaveNo, Options.Contains(rvmdsoOverrideImages), false, rvsfMarkdown, ImageListWidth,
        ImageListHeight);
}

TRVUnicodeString TRVMarkdownSavingData::GetSharedImgStr(fmx::TCustomImageList* ImageList, Integer ImageIndex,
    TRVGraphicFM* Graphic, TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& Alt,
    const TRVUnicodeString& Title, Integer ImageListWidth, Integer ImageListHeight) {
    return GetImageStr(SaveSharedImage(ImageList, ImageIndex, Graphic, RVData, ItemNo, ImageListWidth, ImageListHeight),
        Alt, Title);
}

void RVWriteRTFImageListImage(rtl::TStream* Stream, fmx::TCustomImageList* ImageList, Integer ImageIndex,
    Integer Width, Integer Height, bool HasBlipTag, Integer BlipTag, TRVRTFOptions RTFOptions) {
    if (!ImageList || ImageIndex < 0 || ImageIndex >= ImageList->Count()) return;
    std::unique_ptr<TRVRasterGraphicFM> image = RVRenderImageListImage(ImageList, ImageIndex, Width, Height, 0);
    if (!image) return;
    Write(Stream, "{\\pict");
    if (HasBlipTag) Write(Stream, "\\bliptag" + RVIntToStrA(BlipTag));
    Write(Stream, "\\picwgoal" + RVIntToStrA(Int64(image->Width()) * 15) + "\\pichgoal" + RVIntToStrA(Int64(image->Height()) * 15));
    WriteRasterBitmap(Stream, image.get(), RTFOptions, RVGetGraphicHandler()->CanWriteGraphicType(rvgtBitmap));
    Write(Stream, "}");
}
