/*
 * Provides text operations on UTF-16 and 8-bit strings, conversion between encodings, caret
 * stepping and a list of coordinates that can be streamed. The W and A forms of an operation often
 * share one template from the anonymous namespace, and string positions count from 1, with 0 for
 * "not found". Code page conversions go through RVAnsiToUnicode and unicodeToAnsi, which share one
 * fallback order; the stream readers fetch the bytes and hand them to the string converters. Byte
 * order marks are first turned into a small kind number, from which the code page and the mark's
 * size follow. The only changeable state kept here is the set of visible special characters, which
 * belongs to the main thread.
 */
#include "foundation/fmxRVStrFuncs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVInputError.h"
#include "os/CodePages.h"
#include "rtl/Character.h"
#include "rtl/Threads.h"

// Returns a reference to the one set, so a caller can change it for everybody. No lock guards it;
// the main thread check on entry is what keeps two threads from using it at once.
TRVSpecialCharacters& RVVisibleSpecialCharacters() {
    rtl::CheckMainThread("the visible special characters");
    static TRVSpecialCharacters visible{rvscSpace,       rvscNBSP,       rvscTab,           rvscParagraph,
                                        rvscSoftHyphen,  rvscParagraphAttrs, rvscPlaceholders, rvscFloatingLines};
    return visible;
}

namespace {

constexpr std::string_view UnicodeOperationError = "Can't perform Unicode operation";

// Raised where bytes meant as UTF-16 have an odd count and so cannot be split into whole units.
[[noreturn]] void unicodeError() { throw ERodoVudaInputError(UnicodeOperationError); }

// Index counts from 1. A start outside the text deletes nothing, while a Count that runs past the
// end is cut: with "abcdef", Index 5 and Count 10, n is min(10, 6 - 5 + 1) = 2 and "ef" goes.
template <class Str>
void deleteChars(Str& S, Integer Index, Integer Count) {
    Int64 len = static_cast<Int64>(S.size());
    if (Index < 1 || Index > len || Count <= 0) return;
    // The sum is done in 64 bits, so a very large Count or Index cannot overflow it.
    Int64 n = std::min<Int64>(Count, len - Index + 1);
    S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(n));
}

// Unlike deleteChars, a start below 1 is moved to 1 and Count is not reduced for it: Index -2 with
// Count 3 still gives the first three characters.
template <class Str>
Str copyChars(const Str& S, Integer Index, Integer Count) {
    Int64 len = static_cast<Int64>(S.size());
    Int64 from = Index < 1 ? 1 : Index;
    if (from > len || Count <= 0) return Str();
    Int64 n = std::min<Int64>(Count, len - from + 1);
    return S.substr(static_cast<size_t>(from - 1), static_cast<size_t>(n));
}

// The position is clamped, never refused: below 1 inserts at the front, and beyond the length
// appends.
template <class Str>
void insertChars(const Str& Source, Str& S, Integer Index) {
    Int64 len = static_cast<Int64>(S.size());
    Int64 at = Index < 1 ? 1 : std::min<Int64>(Index, len + 1);
    S.insert(static_cast<size_t>(at - 1), Source);
}

// Scans once from left to right and never looks again at text it has inserted, so a NewPattern
// that contains OldPattern does not loop. Matches do not overlap: replacing "aa" by "b" in "aaa"
// gives "ba".
template <class Str>
Str replaceAll(const Str& S, const Str& OldPattern, const Str& NewPattern) {
    // An empty pattern would be found at every position without moving pos on, and the loop would
    // not end.
    if (OldPattern.empty()) return S;
    Str result;
    size_t pos = 0;
    for (;;) {
        size_t found = S.find(OldPattern, pos);
        if (found == Str::npos) break;
        result.append(S, pos, found - pos);
        result += NewPattern;
        pos = found + OldPattern.size();
    }
    result.append(S, pos, Str::npos);
    return result;
}

// Doubles each quote inside the text, the form that extractQuoted turns back into single quotes.
template <class Str, class Ch>
Str quoted(const Str& S, Ch Quote) {
    Str result(1, Quote);
    for (Ch c : S) {
        result.push_back(c);
        if (c == Quote) result.push_back(Quote);
    }
    result.push_back(Quote);
    return result;
}

// Digits is a minimum width: longer values are not cut, and 0x1A with Digits 4 gives "001A".
// Callers cast to the unsigned type of the right width first, since that decides how many digits a
// negative number has.
String hexDigits(UInt64 Value, Integer Digits) {
    static const char digits[] = "0123456789ABCDEF";
    String r;
    // The body runs once even for zero, which therefore gives "0" and not an empty string.
    do {
        r.insert(r.begin(), static_cast<Char>(digits[Value & 0xF]));
        Value >>= 4;
    } while (Value != 0);
    // The width is capped at 64. A zero or negative Digits fails the comparison below, so it is
    // never converted to a huge unsigned count.
    Integer pad = std::min<Integer>(Digits, 64);
    if (static_cast<Integer>(r.size()) < pad) r.insert(0, static_cast<size_t>(pad) - r.size(), u'0');
    return r;
}

// Case mapping of 8-bit text in the system ANSI code page. A character changes only when its
// other case encodes in the code page without a default character; text that does not decode
// and encode back to the same bytes is returned unchanged, so no byte is ever lost.
std::string mapAnsiCase(const std::string& S, char32_t (*map)(char32_t)) {
    if (S.empty()) return S;
    String w;
    std::string back;
    // The round trip is the test that the code page can carry this text without loss; if any byte
    // would come back different, the case mapping is not tried.
    if (!os::MultiByteToWide(os::CP_ACP, S, w) || !os::WideToMultiByte(os::CP_ACP, w, back) || back != S)
        return S;
    // Remembers for each mapped character whether the code page has it, so a long text asks the
    // system once per distinct letter.
    std::unordered_map<Char, bool> encodable;
    bool changed = false;
    for (Char& c : w) {
        // The map works on single code points, so halves of surrogate pairs are left as they are.
        if (RVIsHighSurrogate(c) || RVIsLowSurrogate(c)) continue;
        char32_t m = map(c);
        // Only a result that fits in one UTF-16 unit can be written back in place; anything longer
        // keeps the original letter.
        if (m == c || m > 0xFFFF || (m >= 0xD800 && m <= 0xDFFF)) continue;
        Char mc = static_cast<Char>(m);
        auto it = encodable.find(mc);
        if (it == encodable.end()) {
            std::string one;
            bool usedDefault = false;
            // The call can succeed and still have put in the default character, so both the result
            // and the flag must be checked.
            bool ok = os::WideToMultiByte(os::CP_ACP, std::u16string_view(&mc, 1), one, &usedDefault) && !usedDefault;
            it = encodable.emplace(mc, ok).first;
        }
        if (it->second) {
            c = mc;
            changed = true;
        }
    }
    if (!changed) return S;
    std::string r;
    os::WideToMultiByte(os::CP_ACP, w, r);
    return r;
}

// Widens each byte to the character with the same number, with no code page involved. The cast to
// unsigned char matters: where char is signed, byte 0xE9 would otherwise become 0xFFE9 and not
// 0x00E9.
String bytesToChars(const std::string& S) {
    String r(S.size(), u'\0');
    for (size_t i = 0; i < S.size(); ++i) r[i] = static_cast<unsigned char>(S[i]);
    return r;
}

// Reads a quoted string at P and moves P behind it. Without an opening quote the result is empty
// and P stays put; without a closing quote the result is all text up to the zero byte, where P
// then stands. For the input 'it''s' followed by a space it returns it's and leaves P at the
// space.
template <class Pred>
std::string extractQuoted(const char*& P, char Quote, Pred isLeadByte) {
    std::string result;
    if (!P || *P != Quote) return result;
    ++P;
    while (*P) {
        if (*P == Quote) {
            ++P;
            if (*P != Quote) return result;  // the closing quote
            result.push_back(Quote);
            ++P;
        } else if (isLeadByte(static_cast<unsigned char>(*P)) && P[1]) {
            // Both bytes of a double-byte character are copied together, so a second byte equal to
            // Quote does not end the string. The test of P[1] keeps a lead byte at the very end
            // from carrying P over the terminator.
            result.push_back(*P++);
            result.push_back(*P++);
        } else {
            result.push_back(*P++);
        }
    }
    return result;
}

// Position (1-based) of Sub in the zero-terminated text starting at S[From], or 0.
Integer posZ(const std::string& Sub, const std::string& S, size_t From) {
    if (Sub.empty()) return 0;
    size_t zEnd = S.find('\0', From);
    if (zEnd == std::string::npos) zEnd = S.size();
    if (Sub.size() == 1) {
        // A search for the zero byte itself finds the one that ends the text, provided it lies
        // inside S; the terminator behind the string's own size does not count.
        if (Sub[0] == '\0') return zEnd < S.size() ? static_cast<Integer>(zEnd + 1) : 0;
        size_t f = S.find(Sub[0], From);
        // When nothing is found, f is npos, which is larger than any zEnd, so one comparison
        // covers both "absent" and "only after the zero byte".
        return f < zEnd ? static_cast<Integer>(f + 1) : 0;
    }
    // The pattern is zero-terminated too: only its bytes before a zero byte count.
    std::string_view sub(Sub.data(), std::min(Sub.size(), std::strlen(Sub.c_str())));
    if (sub.empty()) return 0;
    std::string_view hay(S.data() + From, zEnd - From);
    size_t f = hay.find(sub);
    // f counts from From, so From is added back: the result is a position in the whole of S.
    return f == std::string_view::npos ? 0 : static_cast<Integer>(From + f + 1);
}

// Characters of these categories form a caret stop alone: they neither take marks after them nor
// join the character before. The zero width joiner, U+200D, has the Format category and so falls
// under this rule.
bool isCaretStopBreaker(rtl::TUnicodeCategory c) {
    return c == rtl::ucControl || c == rtl::ucFormat || c == rtl::ucUnassigned;
}

// Marks belong to the character before them, so the caret functions pass over them together with
// it.
bool isMark(rtl::TUnicodeCategory c) {
    return c == rtl::ucCombiningMark || c == rtl::ucEnclosingMark || c == rtl::ucNonSpacingMark;
}

}  // namespace

// ---------------------------------------------------------------- wrappers over the run-time

Integer RVLengthW(const TRVUnicodeString& S) { return static_cast<Integer>(S.size()); }
Integer RVLengthA(const TRVAnsiString& S) { return static_cast<Integer>(S.size()); }
void RVDeleteW(TRVUnicodeString& S, Integer Index, Integer Count) { deleteChars(S, Index, Count); }
void RVDeleteA(TRVAnsiString& S, Integer Index, Integer Count) { deleteChars(S, Index, Count); }
TRVUnicodeString RVCopyW(const TRVUnicodeString& S, Integer Index, Integer Count) { return copyChars(S, Index, Count); }
TRVAnsiString RVCopyA(const TRVAnsiString& S, Integer Index, Integer Count) { return copyChars(S, Index, Count); }
void RVInsertW(const TRVUnicodeString& Source, TRVUnicodeString& S, Integer Index) { insertChars(Source, S, Index); }
void RVInsertA(const TRVAnsiString& Source, TRVAnsiString& S, Integer Index) { insertChars(Source, S, Index); }

TRVAnsiString RVFloatToStrA(long double Value) { return RVStringToAnsiByBytes(rtl::FloatToStr(Value, 15)); }

long double RVStrToFloatA(const TRVAnsiString& S) {
    long double v;
    // Parsing needs no code page, so the bytes are simply widened. The error text is decoded with
    // the ANSI page instead, because a person will read it. The decimal separator is always a
    // point, whatever the format settings say.
    if (!rtl::TryStrToFloat(RVAnsiToUnicodeByBytes(S), v, u'.'))
        throw rtl::EConvertError(rtl::Format(rtl::msg::InvalidFloat, {RVAnsiToUnicode(0, S)}));
    return v;
}

long double RVStrToFloatW(const TRVUnicodeString& S) { return rtl::StrToFloat(S, u'.'); }

long double RVStrToFloatDefW(const TRVUnicodeString& S, Char DecimalSeparator, long double Default) {
    // Works on a copy, so the separator given here does not leak into the settings of the program.
    rtl::TFormatSettings settings = rtl::FormatSettings();
    settings.DecimalSeparator = DecimalSeparator;
    return RVStrToFloatDefFmtW(S, settings, Default);
}
long double RVStrToFloatDefFmtW(const TRVUnicodeString& S, const rtl::TFormatSettings& Settings, long double Default) {
    // The separator is the only part of Settings that is used.
    return rtl::StrToFloatDef(S, Default, Settings.DecimalSeparator);
}

TRVAnsiString RVIntToHexA(Integer Value, Integer Digits) { return RVStringToAnsiByBytes(RVIntToHexW(Value, Digits)); }
TRVUnicodeString RVIntToHexW(Integer Value, Integer Digits) {
    // The step through 32 bits stops sign extension: -1 gives FFFFFFFF, not sixteen F digits.
    return hexDigits(static_cast<uint32_t>(Value), Digits);
}
TRVUnicodeString RVInt64ToHexW(Int64 Value, Integer Digits) { return hexDigits(static_cast<UInt64>(Value), Digits); }
TRVAnsiString RVIntToStrA(Int64 Value) { return std::to_string(Value); }
TRVUnicodeString RVIntToStrW(Int64 Value) { return rtl::IntToStr(Value); }

Integer RVStrToIntA(const TRVAnsiString& S) { return rtl::StrToInt(RVAnsiToUnicode(0, S)); }
Integer RVStrToIntRaw(const TRVRawByteString& S) { return rtl::StrToInt(RVUTF8ToUnicode(S)); }
Integer RVStrToIntW(const TRVUnicodeString& S) { return rtl::StrToInt(S); }
Integer RVStrToIntDefA(const TRVAnsiString& S, Integer Default) {
    return rtl::StrToIntDef(RVAnsiToUnicode(0, S), Default);
}
Integer RVStrToIntDefW(const TRVUnicodeString& S, Integer Default) { return rtl::StrToIntDef(S, Default); }
Int64 RVStrToInt64DefW(const TRVUnicodeString& S, Int64 Default) { return rtl::StrToInt64Def(S, Default); }

TRVUnicodeString RVUpperCaseW(const TRVUnicodeString& S) { return rtl::UpperCaseSimple(S); }
TRVUnicodeString RVLowerCaseW(const TRVUnicodeString& S) { return rtl::LowerCaseSimple(S); }
TRVAnsiString RVUpperCaseA(const TRVAnsiString& S) { return mapAnsiCase(S, rtl::ToUpper); }
TRVAnsiString RVLowerCaseA(const TRVAnsiString& S) { return mapAnsiCase(S, rtl::ToLower); }

TRVAnsiString RVFormatA(const TRVAnsiString& Pattern, std::initializer_list<rtl::TVarRec> Args) {
    // The pattern's bytes pass through formatting as characters 0 to 255 and come back as the same
    // bytes. Characters from the arguments that lie above 0xFF have no byte here and become a
    // question mark below.
    String r = rtl::Format(bytesToChars(Pattern), Args);
    std::string out(r.size(), '\0');
    for (size_t i = 0; i < r.size(); ++i) out[i] = r[i] <= 0xFF ? static_cast<char>(r[i]) : '?';
    return out;
}

TRVUnicodeString RVFormatW(const TRVUnicodeString& Pattern, std::initializer_list<rtl::TVarRec> Args) {
    return rtl::Format(Pattern, Args);
}

TRVAnsiString RVTrimA(const TRVAnsiString& S) {
    // Cuts control characters as well as spaces. Compared as signed char, bytes from 0x80 up would
    // be negative and would be trimmed as if they were blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t b = 0, e = S.size();
    while (b < e && blank(S[b])) ++b;
    while (e > b && blank(S[e - 1])) --e;
    return S.substr(b, e - b);
}

// Turns a lone CR, a lone LF and the pair CR LF into CR LF. The units CR CR LF therefore make two
// breaks, and LF CR also makes two, since only an LF directly after a CR is taken with it.
TRVUnicodeString RVAdjustLineBreaksW(const TRVUnicodeString& S) {
    String r;
    r.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        Char c = S[i];
        if (c == u'\r' || c == u'\n') {
            r += u"\r\n";
            if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') ++i;
        } else {
            r.push_back(c);
        }
    }
    return r;
}

Integer RVCompareTextW(const TRVUnicodeString& S1, const TRVUnicodeString& S2) { return rtl::AnsiCompareText(S1, S2); }

// Lead bytes are judged by the system ANSI code page, so the same bytes may be split differently
// on systems with different pages.
TRVAnsiString RVExtractQuotedStrA(const char*& P, char Quote) {
    Cardinal cp = os::GetSystemAnsiCodePage();
    return extractQuoted(P, Quote, [cp](unsigned char b) { return os::IsDBCSLeadByte(cp, b); });
}

// Compares by unsigned byte value, with no code page or locale. When one string begins with the
// other, the shorter one is less.
Integer RVCompareStrA(const TRVAnsiString& S1, const TRVAnsiString& S2) {
    size_t n = std::min(S1.size(), S2.size());
    for (size_t i = 0; i < n; ++i) {
        auto a = static_cast<unsigned char>(S1[i]), b = static_cast<unsigned char>(S2[i]);
        if (a != b) return Integer(a) - Integer(b);
    }
    return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

TRVUnicodeString RVCopyStringW(const TRVUnicodeString& S) { return S; }
// Both sides are UTF-16 already, so the code page has nothing to act on and is ignored, here and
// in the next function.
TRVUnicodeString RVUnicodeToStringCP(const TRVUnicodeString& S, TRVCodePage) { return S; }
TRVUnicodeString RVStringToUnicodeCP(const TRVUnicodeString& S, TRVCodePage) { return S; }
TRVUnicodeString RVUnicodeToString(const TRVUnicodeString& S) { return S; }
TRVUnicodeString RVStringToUnicode(const TRVUnicodeString& S) { return S; }

// Decoding is all or nothing: malformed UTF-8 gives an empty string, not the part before the
// error, so the caller cannot tell it from empty input.
TRVUnicodeString RVUTF8ToUnicode(const TRVRawByteString& S) {
    String r;
    if (!rtl::TryUTF8Decode(S, r)) r.clear();
    return r;
}
TRVUnicodeString RVUTF8ToString(const TRVRawByteString& S) { return RVUTF8ToUnicode(S); }
TRVRawByteString RVUnicodeToUTF8(const TRVUnicodeString& S) { return rtl::UTF8Encode(S); }

// ---------------------------------------------------------------- the engine's own routines

const Char* RVStrLScanW(const Char* P, Char Ch, Integer Count) {
    if (!P) return nullptr;
    // A zero unit does not stop the search, so P must have Count readable units unless Ch is met
    // earlier.
    for (Integer i = 0; i < Count; ++i)
        if (P[i] == Ch) return P + i;
    return nullptr;
}

const Char* RVStrScanW(const Char* P, Char Ch) {
    if (!P) return nullptr;
    for (;; ++P) {
        // Ch is tested before the terminator, so a search for zero returns the address of the
        // terminator and not null.
        if (*P == Ch) return P;
        if (*P == 0) return nullptr;
    }
}

// Compares at most Count units and stops early where both texts end, so it accepts zero-terminated
// strings shorter than Count. Only the sign of the result carries meaning.
Integer RVStrLCompW(const Char* A, const Char* B, Integer Count) {
    for (Integer i = 0; i < Count; ++i) {
        if (A[i] != B[i]) return Integer(A[i]) - Integer(B[i]);
        if (A[i] == 0) return 0;
    }
    return 0;
}

const Char* RVStrLPosW(const Char* Str, const Char* SubStr, Integer Len, Integer SubLen) {
    if (!Str || !SubStr || Len <= 0 || SubLen <= 0 || Len < SubLen) return nullptr;
    // The last start is Len - SubLen, which keeps the comparison inside Str. With Len 5 and SubLen
    // 2 the starts are 0 to 3.
    for (Integer i = 0; i <= Len - SubLen; ++i) {
        // A match never starts at a zero unit: if SubStr began with zero too, RVStrLCompW would
        // call them equal at once. The search goes on behind the zero.
        if (Str[i] == 0) continue;
        if (RVStrLCompW(Str + i, SubStr, SubLen) == 0) return Str + i;
    }
    return nullptr;
}

Integer RVStrLLenA(const char* P, Integer MaxLen) {
    if (!P) return 0;
    Integer n = 0;
    while (n < MaxLen && P[n]) ++n;
    return n;
}

Integer RVPosA(const TRVAnsiString& Sub, const TRVAnsiString& S) { return posZ(Sub, S, 0); }

Integer RVPosExA(const TRVAnsiString& Sub, const TRVAnsiString& S, Integer Offset) {
    // The sum is made in 64 bits so a large Offset cannot overflow. With 5 bytes in S, 2 in Sub
    // and Offset 5, the need is 2 + 5 - 1 = 6 bytes, so there can be no match.
    if (Offset <= 0 || static_cast<Int64>(S.size()) < static_cast<Int64>(Sub.size()) + Offset - 1) return 0;
    // An empty Sub with Offset one past the end passes the test above; this one keeps the start
    // index inside S.
    if (static_cast<size_t>(Offset) > S.size()) return 0;
    return posZ(Sub, S, static_cast<size_t>(Offset - 1));
}

Integer RVPosW(const TRVUnicodeString& Sub, const TRVUnicodeString& S) { return RVPosExW(Sub, S, 1); }

Integer RVPosExW(const TRVUnicodeString& Sub, const TRVUnicodeString& S, Integer Offset) {
    // Zero units are ordinary characters in this search, whereas the 8-bit searches stop at the
    // first zero byte.
    if (Sub.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
    size_t f = S.find(Sub, static_cast<size_t>(Offset - 1));
    return f == String::npos ? 0 : static_cast<Integer>(f + 1);
}

TRVAnsiString RVReplaceAllA(const TRVAnsiString& S, const TRVAnsiString& OldPattern, const TRVAnsiString& NewPattern) {
    return replaceAll(S, OldPattern, NewPattern);
}

TRVUnicodeString RVReplaceAllW(const TRVUnicodeString& S, const TRVUnicodeString& OldPattern,
                               const TRVUnicodeString& NewPattern) {
    return replaceAll(S, OldPattern, NewPattern);
}

void RVReplaceCharW(TRVUnicodeString& S, Char OldChar, Char NewChar) { std::replace(S.begin(), S.end(), OldChar, NewChar); }

TRVRawByteString RVExtractQuotedStrRaw(const char*& P, char Quote) {
    // No byte is taken as a lead byte. That suits UTF-8, where the bytes of a longer sequence
    // never equal an ASCII quote.
    return extractQuoted(P, Quote, [](unsigned char) { return false; });
}

TRVUnicodeString RVQuotedStrW(const TRVUnicodeString& S, Char Quote) { return quoted(S, Quote); }
TRVAnsiString RVQuotedStrA(const TRVAnsiString& S, char Quote) { return quoted(S, Quote); }

// Orders by UTF-16 unit, not by language. If one text begins with the other, the result is the
// difference in length, so "abc" against "a" gives 2; use the sign only.
Integer RVCompareStrW(const TRVUnicodeString& S1, const TRVUnicodeString& S2) {
    size_t n = std::min(S1.size(), S2.size());
    for (size_t i = 0; i < n; ++i)
        if (S1[i] != S2[i]) return Integer(S1[i]) - Integer(S2[i]);
    return static_cast<Integer>(static_cast<Int64>(S1.size()) - static_cast<Int64>(S2.size()));
}

TRVUnicodeString RVStringOfCharW(Char Ch, Integer Count) { return Count <= 0 ? String() : String(size_t(Count), Ch); }
TRVAnsiString RVStringOfCharA(char Ch, Integer Count) { return Count <= 0 ? std::string() : std::string(size_t(Count), Ch); }

TRVUnicodeString RVDupeStringW(const TRVUnicodeString& S, Integer Count) {
    String r;
    if (Count <= 0 || S.empty()) return r;
    r.reserve(S.size() * static_cast<size_t>(Count));
    for (Integer i = 0; i < Count; ++i) r += S;
    return r;
}

bool RVStartsWithW(const TRVUnicodeString& S, const TRVUnicodeString& Prefix) {
    return S.size() >= Prefix.size() && S.compare(0, Prefix.size(), Prefix) == 0;
}

bool RVEndsWithW(const TRVUnicodeString& S, const TRVUnicodeString& Suffix) {
    return S.size() >= Suffix.size() && S.compare(S.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
}

// The range test must come before the cast: cut to a byte, 0x0141 would become 0x41 and pass for
// the letter A.
bool RVCharInSet(Char Ch, const rtl::TSysCharSet& Set) { return Ch < 128 && Set.Contains(static_cast<unsigned char>(Ch)); }

TRVUnicodeString RVTextFromTable(const TRVUnicodeString& Key, TRVTextPairs Table, const TRVUnicodeString& Default) {
    // The table is searched in order and compared exactly, so with duplicate keys the first entry
    // wins.
    for (const auto& [key, text] : Table)
        if (Key == key) return text;
    return Default;
}

TRVUnicodeString RVAnsiToUnicodeByBytes(const TRVAnsiString& S) { return bytesToChars(S); }
TRVUnicodeString RVAnsiToStringByBytes(const TRVAnsiString& S) { return bytesToChars(S); }
TRVAnsiString RVStringToAnsiByBytes(const TRVUnicodeString& S) { return RVUnicodeToAnsiByBytes(S); }

// Keeps the low byte of each unit and drops the high one: 0x0141 becomes 0x41. It undoes
// bytesToChars exactly, but text with characters above 0xFF is changed silently, where RVFormatA
// would put a question mark.
TRVAnsiString RVUnicodeToAnsiByBytes(const TRVUnicodeString& S) {
    std::string r(S.size(), '\0');
    for (size_t i = 0; i < S.size(); ++i) r[i] = static_cast<char>(S[i] & 0xFF);
    return r;
}

TRVUnicodeString RVCapitalizeW(const TRVUnicodeString& S) {
    if (S.empty()) return S;
    // The first unit may grow into several, so the result can be longer than S: the ligature
    // U+FB01 followed by "sh" gives "Fish", four units from three.
    return RVCharToTitleCaseW(S[0]) + S.substr(1);
}

// Tries the cases from special to general: letters that are their own title form, the digraphs,
// the Greek block with a fixed distance, the forms that expand to several characters, and last the
// plain upper case. A letter handled early never reaches the later rules.
TRVUnicodeString RVCharToTitleCaseW(Char Ch) {
    auto in = [Ch](Char a, Char b) { return Ch >= a && Ch <= b; };
    // Letters whose title form is themselves: the title-case digraphs, Georgian letters (which
    // have no title case of their own) and the Greek letters with prosgegrammeni.
    if (Ch == 0x01C5 || Ch == 0x01C8 || Ch == 0x01CB || Ch == 0x01F2 || in(0x10D0, 0x10FA) ||
        in(0x10FD, 0x10FF) || in(0x1F88, 0x1F8F) || in(0x1F98, 0x1F9F) || in(0x1FA8, 0x1FAF) ||
        Ch == 0x1FBC || Ch == 0x1FCC || Ch == 0x1FFC)
        return String(1, Ch);
    // The small digraphs go to their title-case form, where only the first part is a capital, and
    // not to the full upper case that the default branch would look for.
    switch (Ch) {
    case 0x01C6: return u"\u01C5";
    case 0x01C9: return u"\u01C8";
    case 0x01CC: return u"\u01CB";
    case 0x01F3: return u"\u01F2";
    default: break;
    }
    // In these three blocks the title form lies exactly 8 places higher, for example 0x1F80 gives
    // 0x1F88.
    if (in(0x1F80, 0x1F87) || in(0x1F90, 0x1F97) || in(0x1FA0, 0x1FA7)) return String(1, Char(Ch + 8));
    // These characters have no single title-case character, so up to three units come back. Only
    // the first letter is made a capital: the ligature 0xFB03 gives "Ffi", not "FFI".
    switch (Ch) {
    case 0x0149: return u"\u02BC\u004E";
    case 0x01F0: return u"\u004A\u030C";
    case 0x0390:
    case 0x1FD3: return u"\u0399\u0308\u0301";
    case 0x03B0:
    case 0x1FE3: return u"\u03A5\u0308\u0301";
    case 0x0587: return u"\u0535\u0582";
    case 0x1E96: return u"\u0048\u0331";
    case 0x1E97: return u"\u0054\u0308";
    case 0x1E98: return u"\u0057\u030A";
    case 0x1E99: return u"\u0059\u030A";
    case 0x1E9A: return u"\u0041\u02BE";
    case 0x1F50: return u"\u03A5\u0313";
    case 0x1F52: return u"\u03A5\u0313\u0300";
    case 0x1F54: return u"\u03A5\u0313\u0301";
    case 0x1F56: return u"\u03A5\u0313\u0342";
    case 0x1FB2: return u"\u1FBA\u0345";
    case 0x1FB3: return u"\u1FBC";
    case 0x1FB4: return u"\u0386\u0345";
    case 0x1FB6: return u"\u0391\u0342";
    case 0x1FB7: return u"\u0391\u0342\u0345";
    case 0x1FC2: return u"\u1FCA\u0345";
    case 0x1FC3: return u"\u1FCC";
    case 0x1FC4: return u"\u0389\u0345";
    case 0x1FC6: return u"\u0397\u0342";
    case 0x1FC7: return u"\u0397\u0342\u0345";
    case 0x1FD2: return u"\u0399\u0308\u0300";
    case 0x1FD6: return u"\u0399\u0342";
    case 0x1FD7: return u"\u0399\u0308\u0342";
    case 0x1FE2: return u"\u03A5\u0308\u0300";
    case 0x1FE4: return u"\u03A1\u0313";
    case 0x1FE6: return u"\u03A5\u0342";
    case 0x1FE7: return u"\u03A5\u0308\u0342";
    case 0x1FF2: return u"\u1FFA\u0345";
    case 0x1FF3: return u"\u1FFC";
    case 0x1FF4: return u"\u038F\u0345";
    case 0x1FF6: return u"\u03A9\u0342";
    case 0x1FF7: return u"\u03A9\u0342\u0345";
    case 0xFB00: return u"Ff";
    case 0xFB01: return u"Fi";
    case 0xFB02: return u"Fl";
    case 0xFB03: return u"Ffi";
    case 0xFB04: return u"Ffl";
    case 0xFB05:
    case 0xFB06: return u"St";
    case 0xFB13: return u"\u0544\u0576";
    case 0xFB14: return u"\u0544\u0565";
    case 0xFB15: return u"\u0544\u056B";
    case 0xFB16: return u"\u054E\u0576";
    case 0xFB17: return u"\u0544\u056D";
    default: return RVUpperCaseW(String(1, Ch));
    }
}

// ---------------------------------------------------------------- code pages and encodings

TRVCodePage RVCharsetToCodePage(TRVFontCharset Charset) {
    switch (Charset) {
    case 0:
    case 254: return 1252;
    case 77: return 2;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 1;
    // An unlisted charset gives 0, the page that the conversions below also use as their fallback.
    default: return 0;
    }
}

Integer RVCharsetToLanguage(TRVFontCharset Charset) {
    switch (Charset) {
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    case 0:
    case 1:
    case 178:
    case 186:
    case 238: return 0;
    // Listed charsets with result 0 and unlisted ones with 1024 are different answers. The list is
    // not the same as in RVCharsetToCodePage: 77, 254 and 255 have a code page there but end up
    // here.
    default: return 1024;
    }
}

// Tries the given page, then page 0, and at last returns one question mark for each byte. Text
// that is not empty therefore never becomes empty, and a bad page number is not reported.
TRVUnicodeString RVAnsiToUnicode(TRVCodePage CodePage, const TRVAnsiString& S) {
    if (S.empty()) return {};
    String r;
    if (os::MultiByteToWide(CodePage, S, r) && !r.empty()) return r;
    if (CodePage != 0 && os::MultiByteToWide(0, S, r) && !r.empty()) return r;
    return String(S.size(), u'?');
}

namespace {
// Follows the same fallback order as RVAnsiToUnicode, with one question mark for each UTF-16 unit
// at the end. It takes a view so that RVConvertUnicodeStreamToAnsi can pass parts of a stream's
// memory without copying them.
TRVAnsiString unicodeToAnsi(TRVCodePage CodePage, std::u16string_view S) {
    if (S.empty()) return {};
    std::string r;
    if (os::WideToMultiByte(CodePage, S, r) && !r.empty()) return r;
    if (CodePage != 0 && os::WideToMultiByte(0, S, r) && !r.empty()) return r;
    return std::string(S.size(), '?');
}
}  // namespace

TRVAnsiString RVUnicodeToAnsi(TRVCodePage CodePage, const TRVUnicodeString& S) { return unicodeToAnsi(CodePage, S); }

TRVUnicodeString RVAnsiToSymbolUnicode(const TRVAnsiString& S) {
    String r(S.size(), u'\0');
    // Moves each byte into the private use range that starts at 0xF000: byte 0x41 becomes 0xF041.
    // No code page takes part.
    for (size_t i = 0; i < S.size(); ++i) r[i] = static_cast<Char>(0xF000 + static_cast<unsigned char>(S[i]));
    return r;
}

TRVRawByteString RVAnsiToUTF8(TRVCodePage CodePage, const TRVAnsiString& S) {
    if (S.empty()) return {};
    return rtl::UTF8Encode(RVAnsiToUnicode(CodePage, S));
}

TRVUnicodeString RVUTF8OrAnsiToUnicode(const TRVRawByteString& S, bool UTF8) {
    return UTF8 ? RVUTF8ToUnicode(S) : RVAnsiToUnicode(0, S);
}

TRVRawByteString RVUnicodeToUTF8OrAnsi(const TRVUnicodeString& S, bool UTF8) {
    return UTF8 ? RVUnicodeToUTF8(S) : RVUnicodeToAnsi(0, S);
}

TRVUnicodeString RVRawBytesToUnicode(const TRVRawByteString& S) {
    if (S.size() % 2 != 0) unicodeError();
    String r(S.size() / 2, u'\0');
    // The bytes are UTF-16LE: on a little-endian machine they are the characters as they lie.
    if constexpr (std::endian::native == std::endian::little) {
        if (!S.empty()) std::memcpy(r.data(), S.data(), S.size());
    } else {
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = static_cast<Char>(static_cast<unsigned char>(S[2 * i]) | (static_cast<unsigned char>(S[2 * i + 1]) << 8));
    }
    return r;
}

// Writes the low byte first on every machine, so 0x0416 gives the bytes 16 04. RVRawBytesToUnicode
// reads the same order back.
TRVRawByteString RVUnicodeToRawBytes(const TRVUnicodeString& S) {
    std::string r(S.size() * 2, '\0');
    for (size_t i = 0; i < S.size(); ++i) {
        r[2 * i] = static_cast<char>(S[i] & 0xFF);
        r[2 * i + 1] = static_cast<char>(S[i] >> 8);
    }
    return r;
}

// Swaps in place, 0x1234 becoming 0x3412, and returns the address behind the last unit it swapped,
// not the start.
Char* RVSwapUnicodeBytes(Char* P, Integer Count) {
    for (Integer i = 0; i < Count; ++i, ++P) *P = static_cast<Char>((*P << 8) | (*P >> 8));
    return P;
}

// The result points into S and is good only until S is changed or destroyed. S itself may be
// altered, so the caller must not expect its old contents.
const Char* RVSkipUnicodeBOM(TRVUnicodeString& S) {
    if (S.empty()) return S.c_str();
    if (S[0] == 0xFEFF) return S.c_str() + 1;
    if (S[0] == 0xFFFE) {
        // The mark stays unswapped at S[0], so a second call on the same string would swap the
        // text back again. Call this once for each string.
        RVSwapUnicodeBytes(S.data() + 1, static_cast<Integer>(S.size() - 1));
        return S.c_str() + 1;
    }
    return S.c_str();
}

Integer RVGetBOMKind(const char* P, Integer Len) {
    // Two bytes are the shortest mark; the UTF-8 mark needs a third, which is tested separately
    // before b(2) is read.
    if (!P || Len <= 1) return 0;
    auto b = [P](int i) { return static_cast<unsigned char>(P[i]); };
    if (b(0) == 0xFF && b(1) == 0xFE) return 2;
    if (b(0) == 0xFE && b(1) == 0xFF) return 3;
    if (Len > 2 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 1;
    return 0;
}

Integer RVGetStringBOMKind(const TRVRawByteString& S) {
    // No mark is longer than three bytes, and the cut also keeps the size of a huge string within
    // Integer.
    return RVGetBOMKind(S.data(), static_cast<Integer>(std::min<size_t>(S.size(), 3)));
}

// Translates the kinds from RVGetBOMKind: 1 is UTF-8, 2 is UTF-16 with the low byte first, 3 with
// the high byte first. No mark gives 0.
TRVCodePage RVBOMKindToCodePage(Integer BOMKind) {
    switch (BOMKind) {
    case 1: return 65001;
    case 2: return 1200;
    case 3: return 1201;
    default: return 0;
    }
}

Integer RVGetBOMSize(Integer BOMKind) {
    switch (BOMKind) {
    case 1: return 3;
    case 2:
    case 3: return 2;
    default: return 0;
    }
}

bool RVIsUTF8File(const TRVUnicodeString& FileName) {
    try {
        rtl::TFileStream fs(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return RVIsUTF8Stream(&fs);
    } catch (...) {
        // The answer false is given only when this call returns normally; the same holds for the
        // other handlers that use it.
        rtl::InputFailureOnly();
        return false;
    }
}

// Reads at the current position and does not go back, so afterwards the stream stands behind the
// bytes it looked at.
bool RVIsUTF8Stream(rtl::TStream* Stream) {
    try {
        if (!Stream || Stream->Size() <= 2) return false;
        unsigned char b[3] = {0, 0, 0};
        if (Stream->Read(b, 3) != 3) return false;
        return b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

// With a mark present the stream is left just behind it, ready for the text. In the other cases, a
// short read included, it goes back to where it was.
bool RVSkipUTF8BOM(rtl::TStream* Stream) {
    Int64 pos = Stream->Position();
    if (Stream->Size() - pos >= 3) {
        unsigned char b[3] = {0, 0, 0};
        if (Stream->Read(b, 3) == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
    }
    Stream->SetPosition(pos);
    return false;
}

// Answers 0 for an odd size, 1 for signs of UTF-16, 2 for an even size without such signs, 3 for
// an empty stream and 4 when reading fails. The size is that of the whole stream but the reading
// begins at the current position, so the stream should stand at its start; the position is not
// restored.
Integer RVTestStreamUnicode(rtl::TStream* Stream) {
    try {
        Int64 size = Stream->Size();
        if (size == 0) return 3;
        if (size % 2 != 0) return 0;
        unsigned char bom[2];
        Stream->ReadBuffer(bom, 2);
        Word w = static_cast<Word>(bom[0] | (bom[1] << 8));
        // Either byte order of the mark counts as UTF-16.
        if (w == 0xFEFF || w == 0xFFFE) return 1;
        // The first two bytes are already read, so at most 500 of the rest are sampled. With a
        // size of 2 nothing is left, and the answer is 2.
        Int64 n = std::clamp<Int64>(size - 2, 0, 500);
        unsigned char buf[500];
        Stream->ReadBuffer(buf, n);
        // A guess from the bytes: in UTF-16, Latin letters have a zero high byte, while plain
        // 8-bit text normally has no zeros. UTF-16 text without any zero byte in the sample gives
        // 2.
        return std::find(buf, buf + n, 0) != buf + n ? 1 : 2;
    } catch (...) {
        rtl::InputFailureOnly();
        return 4;
    }
}

Integer RVTestFileUnicode(const TRVUnicodeString& FileName) {
    try {
        rtl::TFileStream fs(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        return RVTestStreamUnicode(&fs);
    } catch (...) {
        rtl::InputFailureOnly();
        return 4;
    }
}

Integer RVTestStringUnicode(const TRVRawByteString& S) {
    // The parity must be taken from the full string, because the 500-byte sample below is even for
    // every longer string.
    if (S.size() % 2 != 0) return 0;
    rtl::TBytesStream stream(std::string_view(S).substr(0, 500));
    return RVTestStreamUnicode(&stream);
}

TRVCodePage RVGetLocaleCodePage(Cardinal Locale) {
    Cardinal cp = 0;
    return os::GetLocaleAnsiCodePage(Locale, cp) ? cp : os::GetSystemAnsiCodePage();
}

TRVRawByteString RVReadStreamAsRaw(rtl::TStream* Stream) { return Stream->ReadRemainingBytes(); }

TRVUnicodeString RVReadStreamAsUnicode(rtl::TStream* Stream) {
    Int64 n = Stream->Size() - Stream->Position();
    // Checked before anything is read, so on failure the stream keeps its position.
    if (n > 0 && n % 2 != 0) unicodeError();
    return RVRawBytesToUnicode(RVReadStreamAsRaw(Stream));
}

TRVUnicodeString RVReadStreamAsUTF8(rtl::TStream* Stream) { return RVUTF8ToUnicode(RVReadStreamAsRaw(Stream)); }

TRVAnsiString RVReadUnicodeStreamAsAnsi(rtl::TStream* Stream, TRVCodePage CodePage) {
    return RVUnicodeToAnsi(CodePage, RVReadStreamAsUnicode(Stream));
}

// Converts everything from the current position of Source to its end. There are two routes with
// the same aim: straight from the memory of a memory stream, or through strings for anything else.
// A Source that is also Dest takes the second route, since writing could change the memory being
// read.
void RVConvertUnicodeStreamToAnsi(rtl::TStream* Source, rtl::TStream* Dest, TRVCodePage CodePage) {
    // The units of a memory stream are converted where they lie (little-endian, as written),
    // not copied twice into new strings first: for a long text those copies and the fresh
    // memory they take cost more than the conversion.
    auto* memory = Dest != Source ? dynamic_cast<rtl::TCustomMemoryStream*>(Source) : nullptr;
    if constexpr (std::endian::native == std::endian::little) {
        const Int64 pos = memory ? memory->Position() : 0, size = memory ? memory->Size() : 0;
        // A position outside the stream gives null here, which leads to the general route at the
        // end.
        const Byte* at = memory && pos >= 0 && pos <= size ? static_cast<const Byte*>(memory->Memory()) + pos : nullptr;
        // Char needs an aligned address. A stream standing at an odd position may fail this test,
        // and then the bytes are copied into a string first.
        if (at && reinterpret_cast<uintptr_t>(at) % alignof(Char) == 0) {
            const Int64 n = size - pos;
            if (n % 2 != 0) unicodeError();
            std::u16string_view units(reinterpret_cast<const Char*>(at), static_cast<size_t>(n / 2));
            // Leaves Source at its end, as reading it through would.
            memory->SetPosition(size);
            // Other pages are converted in a single call: unicodeToAnsi chooses its fallback for
            // the whole text it is given, so separate blocks could end up in different encodings.
            if (CodePage != 65001) {
                Dest->WriteBytes(unicodeToAnsi(CodePage, units));
                return;
            }
            // UTF-8 depends on nothing before a character: the text goes in blocks, whose
            // conversion takes little memory, used again from block to block. A block does not
            // end between the two units of a surrogate pair.
            constexpr size_t kBlock = 16384;
            while (!units.empty()) {
                size_t k = std::min(units.size(), kBlock);
                // If the block would end on a high surrogate, that unit moves to the next block:
                // 16384 becomes 16383, so k never reaches zero and the loop goes on. In the last
                // block nothing follows, and the unit stays.
                if (k < units.size() && RVIsHighSurrogate(units[k - 1])) --k;
                Dest->WriteBytes(unicodeToAnsi(CodePage, units.substr(0, k)));
                units.remove_prefix(k);
            }
            return;
        }
    }
    Dest->WriteBytes(RVReadUnicodeStreamAsAnsi(Source, CodePage));
}

namespace {
// The caller owns the new stream and gets it as the write leaves it; nothing here sets the
// position back to the start.
std::unique_ptr<TRVMemoryStream> streamOf(const std::string& bytes) {
    auto stream = std::make_unique<TRVMemoryStream>();
    stream->WriteBytes(bytes);
    return stream;
}
}  // namespace

std::unique_ptr<TRVMemoryStream> RVAnsiToUTF8Stream(const TRVAnsiString& S, TRVCodePage CodePage) {
    return streamOf(RVAnsiToUTF8(CodePage, S));
}

std::unique_ptr<TRVMemoryStream> RVConvertAnsiStreamToUTF8(rtl::TStream* Stream, TRVCodePage CodePage) {
    // Takes only the bytes from the current position on, so anything the caller has already read
    // is left out.
    return RVAnsiToUTF8Stream(RVReadStreamAsRaw(Stream), CodePage);
}

std::unique_ptr<TRVMemoryStream> RVUnicodeToUTF8Stream(const TRVUnicodeString& S) { return streamOf(RVUnicodeToUTF8(S)); }

// ---------------------------------------------------------------- surrogates, caret stops

Cardinal RVSurrogatePairToCodePoint(Char Hi, Char Lo) {
    // Zero is a clear sign of "not a pair", because real pairs start at 0x10000.
    if (!RVIsHighSurrogate(Hi) || !RVIsLowSurrogate(Lo)) return 0;
    // Each half gives ten bits. For D83D and DE00 these are 0x3D and 0x200, so 0xF400 + 0x200 +
    // 0x10000 = 0x1F600.
    return (((Cardinal(Hi) & 0x3FF) << 10) | (Cardinal(Lo) & 0x3FF)) + 0x10000;
}

TRVUnicodeString RVCodePointToUnicode(Cardinal CodePoint) {
    if (CodePoint <= 0xFFFF) return String(1, static_cast<Char>(CodePoint));
    String r(2, u'\0');
    r[0] = static_cast<Char>(0xD800 | (((CodePoint - 0x10000) >> 10) & 0x3FF));
    // The low ten bits need no subtraction, since those of 0x10000 are zero. For 0x1F600 the
    // halves are D83D and DE00.
    r[1] = static_cast<Char>(0xDC00 | (CodePoint & 0x3FF));
    return r;
}

// Returns the next caret stop in zero-terminated text. From the letter e followed by U+0301 and x,
// it goes straight to x. At the terminator it stays where it is, so a caller's loop must test for
// that.
const Char* RVSkipToNextCharW(const Char* P) {
    if (!P || *P == 0) return P;
    // A broken surrogate is a stop of its own.
    if (RVIsLowSurrogate(*P) || (RVIsHighSurrogate(*P) && !RVIsLowSurrogate(P[1]))) return P + 1;
    const Char* cur = P;
    while (*cur != 0) {
        char32_t cp = *cur;
        int len = 1;
        // Reading cur[1] is fine because cur[0] is not zero, so at least the terminator follows.
        if (RVIsHighSurrogate(cur[0]) && RVIsLowSurrogate(cur[1])) {
            cp = RVSurrogatePairToCodePoint(cur[0], cur[1]);
            len = 2;
        }
        rtl::TUnicodeCategory cat = rtl::GetUnicodeCategory(cp);
        // As the first character it is passed alone, without any marks behind it; met later, it
        // ends the step in front of itself.
        if (isCaretStopBreaker(cat)) return cur == P ? cur + len : cur;
        if (!isMark(cat) && cur != P) return cur;
        cur += len;  // a mark joins the character before it; the first character is stepped over
    }
    return cur;
}

const Char* RVGetNextCharPtr(const Char* P) { return RVSkipToNextCharW(P); }

const Char* RVSkipToPrevCharW(const Char* Start, const Char* P) {
    // Start is the lower limit of every result; P must point into the same text.
    if (P <= Start) return Start;
    const Char* cur = P - 1;
    // The stop after a character that stands alone, unless that is P itself.
    auto alone = [P](const Char* pos, int len) { return pos + len < P ? pos + len : pos; };
    // Goes back over marks until it meets the character they belong to. RVSkipToNextCharW sees the
    // same breakers, marks and broken surrogates, and the two must agree, or the caret would stop
    // at different places in each direction.
    while (cur >= Start) {
        const Char* pos = cur;
        int len = 1;
        char32_t cp = *cur;
        if (RVIsLowSurrogate(*cur)) {
            if (cur == Start || !RVIsHighSurrogate(cur[-1])) return alone(cur, 1);
            // pos moves to the high half, so the next step back passes over the whole pair.
            pos = cur - 1;
            len = 2;
            cp = RVSurrogatePairToCodePoint(cur[-1], cur[0]);
        } else if (RVIsHighSurrogate(*cur)) {
            // A high surrogate with its low one after it is met only at P - 1 (P cuts the pair);
            // anywhere else it is broken.
            if (!RVIsLowSurrogate(cur[1])) return alone(cur, 1);
            cp = RVSurrogatePairToCodePoint(cur[0], cur[1]);
            len = 2;
        }
        rtl::TUnicodeCategory cat = rtl::GetUnicodeCategory(cp);
        // Marks after such a character do not belong to it. With a line feed, then U+0301, then P,
        // the stop lies between the two; with P right after the line feed, the stop is the line
        // feed itself.
        if (isCaretStopBreaker(cat)) return alone(pos, len);
        if (!isMark(cat)) return pos;
        // Only marks lie between Start and P. Leaving here keeps cur from moving in front of the
        // text.
        if (pos == Start) break;
        cur = pos - 1;
    }
    return Start;
}

const Char* RVGetPrevCharPtr(const Char* Start, const Char* P) { return RVSkipToPrevCharW(Start, P); }

// ---------------------------------------------------------------- display text

TRVUnicodeString RVPrepareDisplayTextEx(const TRVUnicodeString& S, bool AllCaps, bool AtLineEnd,
                                        bool ShowSpecialChars, bool RemoveSpecial, bool NoChange,
                                        Integer& Offs1, Integer& Offs2) {
    String r = S;
    // Returns before any change, and both offsets keep their values.
    if (NoChange) return r;
    // The offsets refer to positions in S and are not corrected here, so they stay right only
    // while upper-casing keeps the length.
    if (AllCaps) r = RVUpperCaseW(r);
    // The shared set, and with it the main thread check, is reached only when special characters
    // are to be shown.
    const bool showSoftHyphen = ShowSpecialChars && RVVisibleSpecialCharacters().Contains(rvscSoftHyphen);
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] == 0x00AD) {
            // A soft hyphen replaced here, by a hyphen at the line end or by the visible sign, is
            // no longer 0x00AD and so survives the removal below.
            if (AtLineEnd && i + 1 == r.size()) r[i] = u'-';
            else if (showSoftHyphen) r[i] = 0x00AC;
        } else if (r[i] == 0x2011) {
            r[i] = u'-';
        }
    }
    if (RemoveSpecial) {
        // One pass: the kept units move down, and each offset loses one for every soft hyphen
        // at a position below it (the same as deleting from the last position down to 1).
        Integer dec1 = 0, dec2 = 0;
        size_t out = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            if (r[i] == 0x00AD) {
                Integer pos = static_cast<Integer>(i + 1);
                // Strictly greater: an offset on the soft hyphen itself is not lowered for it and
                // then points to the next kept character. With soft hyphens at positions 2 and 4,
                // offset 5 becomes 3 and offset 4 also becomes 3.
                if (Offs1 > pos) ++dec1;
                if (Offs2 > pos) ++dec2;
            } else {
                // out never runs ahead of i, so no unit is overwritten before it has been read.
                r[out++] = r[i];
            }
        }
        r.resize(out);
        Offs1 -= dec1;
        Offs2 -= dec2;
    }
    return r;
}

TRVUnicodeString RVPrepareDisplayText(const TRVUnicodeString& S, bool AllCaps, bool AtLineEnd,
                                      bool ShowSpecialChars, bool RemoveSpecial, bool NoChange) {
    Integer o1 = 0, o2 = 0;
    return RVPrepareDisplayTextEx(S, AllCaps, AtLineEnd, ShowSpecialChars, RemoveSpecial, NoChange, o1, o2);
}

// ---------------------------------------------------------------- TRVFMXCoordList

namespace {
// TList holds pointers, so a coordinate's 32 bits are kept in the pointer value itself. Such a
// slot is not an address: it must never be followed or freed. memcpy moves the bits without any
// numeric conversion.
void* coordToSlot(TRVCoord v) {
    uint32_t bits;
    // A wider coordinate type would lose bits in the slot and change the stream format, so the
    // build stops instead.
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return reinterpret_cast<void*>(static_cast<uintptr_t>(bits));
}
TRVCoord slotToCoord(void* p) {
    auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
    TRVCoord v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
}  // namespace

// A zero or negative count gives an empty list.
TRVFMXCoordList::TRVFMXCoordList(Integer ACount, TRVCoord AValue) {
    if (ACount <= 0) return;
    SetCapacity(ACount);
    // The base class Add is named outright because the slot is already packed, while this class's
    // own Add takes a coordinate.
    for (Integer i = 0; i < ACount; ++i) TList::Add(coordToSlot(AValue));
}

// Overwrites the existing items only; the count stays the same.
void TRVFMXCoordList::Fill(TRVCoord Value) {
    for (Integer i = 0; i < Count(); ++i) TList::Put(i, coordToSlot(Value));
}

TRVCoord TRVFMXCoordList::Get(Integer Index) const { return slotToCoord(TList::Get(Index)); }
void TRVFMXCoordList::Put(Integer Index, TRVCoord Value) { TList::Put(Index, coordToSlot(Value)); }
Integer TRVFMXCoordList::Add(TRVCoord Value) { return TList::Add(coordToSlot(Value)); }

// Writes a 32-bit count and then the raw 32 bits of each value, so three coordinates take 16
// bytes. LoadFromStream relies on exactly this layout.
void TRVFMXCoordList::SaveToStream(rtl::TStream* Stream) const {
    Stream->WriteValue<int32_t>(Count());
    for (Integer i = 0; i < Count(); ++i)
        Stream->WriteValue<uint32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(TList::Get(i))));
}

void TRVFMXCoordList::LoadFromStream(rtl::TStream* Stream) {
    // The old items go first, so a failed load does not bring them back.
    Clear();
    int32_t n = Stream->ReadValue<int32_t>();
    // The count is checked against the bytes that remain before memory is reserved for it. With 10
    // bytes left, 10 / 4 allows at most 2 values. Dividing, and not multiplying n, avoids an
    // overflow.
    if (n < 0 || static_cast<Int64>(n) > Stream->Remaining() / 4) throw rtl::EReadError(rtl::msg::ReadError);
    SetCapacity(n);
    for (int32_t i = 0; i < n; ++i)
        TList::Add(reinterpret_cast<void*>(static_cast<uintptr_t>(Stream->ReadValue<uint32_t>())));
}
