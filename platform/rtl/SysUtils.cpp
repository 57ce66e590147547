#include "rtl/SysUtils.h"
#include "rtl/StringQt.h"
#include "rtl/UTF8Blocks.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace rtl {

namespace {
// The "C" locale: number conversions use '.' whatever locale the program runs in (the GUI
// framework sets the user's locale at start-up).
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// printf-style formatting of numbers in the "C" locale, any length.
std::string FormatC(const char* fmt, ...) {
    locale_t old = uselocale(CLocale());
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    char small[128];
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    std::string out;
    if (n >= 0 && size_t(n) < sizeof small) {
        out.assign(small, size_t(n));
    } else if (n >= 0) {
        out.resize(size_t(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap2);
        out.resize(size_t(n));
    }
    va_end(ap2);
    uselocale(old);
    return out;
}
}  // namespace

// ---------------------------------------------------------------- text literals

String S(std::string_view utf8) {
    String out;
    if (TryUTF8Decode(utf8, out)) return out;
    // Not valid UTF-8: take the bytes as Latin-1 so that nothing is lost silently.
    out.clear();
    for (unsigned char c : utf8) out.push_back(c);
    return out;
}

std::string ToUTF8(const String& s) { return UTF8Encode(s); }

// ---------------------------------------------------------------- exceptions

Exception::Exception(const String& msg) : message_(msg), utf8_(UTF8Encode(msg)) {}
Exception::Exception(std::string_view utf8msg) : message_(S(utf8msg)), utf8_(utf8msg) {}
void Exception::SetMessage(const String& msg) {
    message_ = msg;
    utf8_ = UTF8Encode(msg);
}

// ---------------------------------------------------------------- Unicode

namespace {

// Widens the run of ASCII bytes that starts at Src[I] into Dest[O...] and moves both on to the
// first byte that is not ASCII (or the end). Dest has room for N - I units from O on (O <= I).
inline void WidenASCIIRun(const unsigned char* Src, size_t N, size_t& I, Char* Dest, size_t& O) {
#if defined(__SSE2__)
    // Sixteen bytes at a time, each widened by interleaving with zero bytes; a block with a byte
    // of its high bit set is stored whole, and only its ASCII start counted.
    const __m128i zero = _mm_setzero_si128();
    while (I + 16 <= N) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + I));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + O), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dest + O + 8), _mm_unpackhi_epi8(bytes, zero));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if (high != 0) {
            const size_t ascii = static_cast<size_t>(__builtin_ctz(high));
            I += ascii;
            O += ascii;
            return;
        }
        I += 16;
        O += 16;
    }
#else
    // Eight bytes at a time where none has its high bit set.
    while (I + 8 <= N) {
        uint64_t word;
        std::memcpy(&word, Src + I, sizeof word);
        if (word & 0x8080808080808080ull) break;
        for (int k = 0; k < 8; ++k) Dest[O + k] = static_cast<Char>(Src[I + k]);
        I += 8;
        O += 8;
    }
#endif
    while (I < N && Src[I] < 0x80) Dest[O++] = static_cast<Char>(Src[I++]);
}

// UTF-8 to UTF-16 in one pass into a string of the input's length (no text is longer in UTF-16
// units than in UTF-8 bytes, and a replaced byte is one unit), cut to the decoded length at the
// end. Runs of ASCII are widened in blocks. A byte that does not start a well-formed sequence
// (an overlong form, a surrogate, beyond U+10FFFF, a truncated or interrupted sequence) ends a
// strict decoding with false; a lenient one writes U+FFFD for that byte and goes on after it.
template <bool Lenient>
bool DecodeUTF8(std::string_view B, String& Out) {
    const auto* p = reinterpret_cast<const unsigned char*>(B.data());
    const size_t n = B.size();
    Out.clear();
    Out.resize(n);
    Char* d = Out.data();
    size_t i = 0, o = 0;
    while (true) {
        WidenASCIIRun(p, n, i, d, o);
        if (i >= n) break;
        const unsigned c = p[i];
        auto cont = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
        uint32_t cp = 0;
        size_t len = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            if (cont(i + 1)) {
                cp = ((c & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
                len = 2;
            }
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (cont(i + 1) && cont(i + 2)) {
                cp = ((c & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
                if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (cont(i + 1) && cont(i + 2) && cont(i + 3)) {
                cp = ((c & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
                if (cp >= 0x10000 && cp <= 0x10FFFF) len = 4;
            }
        }
        if (len == 0) {
            if constexpr (!Lenient) {
                Out.clear();
                return false;
            }
            cp = 0xFFFD;
            len = 1;
        }
        if (cp < 0x10000) {
            d[o++] = static_cast<Char>(cp);
        } else {
            d[o++] = static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10));
            d[o++] = static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        i += len;
    }
    Out.resize(o);
    return true;
}

}  // namespace

bool TryUTF8Decode(std::string_view b, String& out) { return DecodeUTF8<false>(b, out); }

// UTF-8 to UTF-16; a byte that does not start a valid sequence becomes U+FFFD, as the run-time's
// decoder does, so that a damaged file still yields its readable lines.
String DecodeTextFileBytes(std::string_view bytes) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        const bool little = at(0) == 0xFF;
        String out;
        out.reserve((bytes.size() - 1) / 2);
        size_t i = 2;
        for (; i + 1 < bytes.size(); i += 2)
            out += static_cast<Char>(little ? at(i) | (at(i + 1) << 8) : (at(i) << 8) | at(i + 1));
        if (i < bytes.size()) out += u'\uFFFD';
        // A surrogate without its partner is damage, as a malformed UTF-8 sequence is.
        for (size_t k = 0; k < out.size(); ++k) {
            const bool high = out[k] >= 0xD800 && out[k] <= 0xDBFF, low = out[k] >= 0xDC00 && out[k] <= 0xDFFF;
            if (high && k + 1 < out.size() && out[k + 1] >= 0xDC00 && out[k + 1] <= 0xDFFF) ++k;
            else if (high || low) out[k] = u'\uFFFD';
        }
        return out;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return UTF8DecodeLenient(bytes);
}

String UTF8DecodeLenient(std::string_view b) {
    String out;
    DecodeUTF8<true>(b, out);
    return out;
}

void UTF8EncodeBlocks(std::u16string_view s, const std::function<void(const char*, size_t)>& Sink) {
    // Encoded into a block on the stack and handed on a block at a time: no allocation, and no
    // per-byte growth checks of a string.
    char buf[4096];
    size_t b = 0;
    const Char* p = s.data();
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        // Room for a whole character (4 bytes) is left at every step.
        if (b > sizeof buf - 4) {
            Sink(buf, b);
            b = 0;
        }
        // A run of ASCII as far as the block allows.
        const size_t asciiEnd = std::min(n, i + (sizeof buf - b));
        while (i < asciiEnd && p[i] < 0x80) buf[b++] = static_cast<char>(p[i++]);
        // Done, the block is full, or a character that needs more room than is left.
        if (i >= n || p[i] < 0x80 || b > sizeof buf - 4) continue;
        uint32_t cp = p[i];
        if (IsHighSurrogate(p[i]) && i + 1 < n && IsLowSurrogate(p[i + 1])) {
            cp = SurrogatePairToCodePoint(p[i], p[i + 1]);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        ++i;
        b = static_cast<size_t>(UTF8PutCodePoint(buf + b, cp) - buf);
    }
    if (b > 0) Sink(buf, b);
}

void UTF8EncodeAppend(std::string& out, std::u16string_view s) {
    out.reserve(out.size() + s.size());
    UTF8EncodeBlocks(s, [&out](const char* p, size_t n) { out.append(p, n); });
}

std::string UTF8Encode(const String& s) {
    std::string out;
    UTF8EncodeAppend(out, s);
    return out;
}

// ---------------------------------------------------------------- case and trimming

namespace {
Char asciiUpper(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }
Char asciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }
}  // namespace

String UpperCase(const String& s) {
    String r(s);
    for (auto& c : r) c = asciiUpper(c);
    return r;
}
String LowerCase(const String& s) {
    String r(s);
    for (auto& c : r) c = asciiLower(c);
    return r;
}
String AnsiUpperCase(const String& s) { return FromQString(ToQString(s).toUpper()); }
String AnsiLowerCase(const String& s) { return FromQString(ToQString(s).toLower()); }
std::string UpperCaseA(std::string_view s) {
    std::string r(s);
    for (auto& c : r) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}
std::string LowerCaseA(std::string_view s) {
    std::string r(s);
    for (auto& c : r) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}
int CompareStr(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    return int(a.size()) - int(b.size());
}
int CompareText(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        Char x = asciiUpper(a[i]), y = asciiUpper(b[i]);
        if (x != y) return int(x) - int(y);
    }
    return int(a.size()) - int(b.size());
}
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }
int AnsiCompareText(const String& a, const String& b) {
    QStringView va(a.data(), static_cast<qsizetype>(a.size())), vb(b.data(), static_cast<qsizetype>(b.size()));
    return va.compare(vb, Qt::CaseInsensitive);
}
String Trim(const String& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= u' ') ++b;
    while (e > b && s[e - 1] <= u' ') --e;
    return s.substr(b, e - b);
}
String TrimLeft(const String& s) {
    size_t b = 0;
    while (b < s.size() && s[b] <= u' ') ++b;
    return s.substr(b);
}
String TrimRight(const String& s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] <= u' ') --e;
    return s.substr(0, e);
}

// ---------------------------------------------------------------- base 64

std::string Base64Encode(std::string_view bytes) {
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QByteArray b64 = raw.toBase64();
    return std::string(b64.constData(), static_cast<size_t>(b64.size()));
}

bool TryBase64Decode(std::string_view text, std::string& bytes) {
    const QByteArray in = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
    auto decoded = QByteArray::fromBase64Encoding(in, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    bytes.assign(decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()));
    return true;
}

// ---------------------------------------------------------------- numbers

String IntToStr(Int64 v) { return S(std::to_string(v)); }
String UIntToStr(UInt64 v) { return S(std::to_string(v)); }

String IntToHex(Int64 v, int digits) {
    uint64_t u = (v < 0 && v >= std::numeric_limits<int32_t>::min()) ? uint64_t(uint32_t(int32_t(v))) : uint64_t(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(u));
    std::string r(buf);
    if (digits > 64) digits = 64;
    if (int(r.size()) < digits) r.insert(0, size_t(digits) - r.size(), '0');
    return S(r);
}

bool TryStrToInt64(const String& s, Int64& value) {
    size_t i = 0, n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool neg = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) { neg = s[i] == u'-'; ++i; }
    int base = 10;
    if (i < n && s[i] == u'$') { base = 16; ++i; }
    else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) { base = 16; i += 2; }
    if (i >= n) return false;
    unsigned __int128 acc = 0;
    for (; i < n; ++i) {
        Char c = s[i];
        const int d = HexDigitValue(c);
        if (d < 0 || d >= base) return false;
        acc = acc * base + d;
        if (acc > (unsigned __int128)std::numeric_limits<uint64_t>::max()) return false;
    }
    if (base == 10) {
        if (neg ? acc > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1
                : acc > (unsigned __int128)std::numeric_limits<int64_t>::max())
            return false;
        value = neg ? static_cast<Int64>(-static_cast<__int128>(acc)) : static_cast<Int64>(acc);
    } else {
        // Hexadecimal keeps the bit pattern, as the run-time does ("$FFFFFFFF" is -1 as Integer).
        // The minus sign negates that pattern in unsigned arithmetic: "-$8000000000000000" is
        // INT64_MIN, not a negation of INT64_MIN.
        uint64_t u = static_cast<uint64_t>(acc);
        value = static_cast<Int64>(neg ? 0 - u : u);
    }
    return true;
}

bool TryStrToInt(const String& s, Integer& value) {
    Int64 v;
    if (!TryStrToInt64(s, v)) return false;
    bool hex = s.find(u'$') != String::npos || s.find(u'x') != String::npos || s.find(u'X') != String::npos;
    if (hex) {
        if (v > int64_t(0xFFFFFFFFLL) || v < std::numeric_limits<int32_t>::min()) return false;
        value = static_cast<Integer>(static_cast<uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<Integer>(v);
    return true;
}

Integer StrToInt(const String& s) {
    Integer v;
    if (!TryStrToInt(s, v)) throw EConvertError(Format(msg::InvalidInteger, {s}));
    return v;
}
Int64 StrToInt64(const String& s) {
    Int64 v;
    if (!TryStrToInt64(s, v)) throw EConvertError(Format(msg::InvalidInteger, {s}));
    return v;
}
Integer StrToIntDef(const String& s, Integer def) {
    Integer v;
    return TryStrToInt(s, v) ? v : def;
}
Int64 StrToInt64Def(const String& s, Int64 def) {
    Int64 v;
    return TryStrToInt64(s, v) ? v : def;
}

namespace {
// A positive finite value as the run-time's decimal record sees it: the first 18 significant
// digits of the binary value (correctly rounded), Digits = d1 d2 ... and v = 0.d1d2... * 10^Exp.
// Rounding to fewer digits then works on these decimal digits with halves away from zero, as the
// run-time's Format does: 0.25 to one decimal is 0.3 and 2.5 to none is 3, where the C library
// rounds the binary value with ties to even. A value just below a tie in binary (2.675 is
// 2.67499999999999982...) shows that in its 18 digits and rounds down, as there.
struct TDecimal {
    std::string Digits;
    int Exp = 0;
};

TDecimal ToDecimal(long double v) {
    const std::string s = FormatC("%.17Le", v);  // d.ddddddddddddddddde[+-]xx
    const size_t e = s.find('e');
    TDecimal d;
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9') d.Digits.push_back(s[i]);
    d.Exp = std::atoi(s.c_str() + e + 1) + 1;
    return d;
}

// Keeps the first Keep digits, rounding half away from zero; Keep 0 or less leaves "1" one place
// up or nothing ("" means zero).
void RoundDecimal(TDecimal& d, int keep) {
    if (keep >= int(d.Digits.size())) return;
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[size_t(keep)] >= '5';
    d.Digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[size_t(i)] == '9') d.Digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++d.Digits[size_t(i)];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exp;
        }
    }
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// Fixed notation with `decimals` decimals of a finite value below 1E18 in magnitude.
std::string FixedDecimal(long double v, int decimals) {
    const bool neg = std::signbit(v);
    TDecimal d;
    if (v != 0) {
        d = ToDecimal(neg ? -v : v);
        RoundDecimal(d, d.Exp + decimals);
    }
    auto digitAt = [&](int pos) { return pos >= 0 && pos < int(d.Digits.size()) ? d.Digits[size_t(pos)] : '0'; };
    std::string out = neg ? "-" : "";
    if (d.Digits.empty() || d.Exp <= 0) out += '0';
    else
        for (int i = 0; i < d.Exp; ++i) out += digitAt(i);
    if (decimals > 0) {
        out += '.';
        for (int i = 0; i < decimals; ++i) out += digitAt(d.Exp + i);
    }
    return out;
}
}  // namespace

String FloatToStr(long double v, int precision) {
    if (std::isnan(v)) return u"NAN";
    if (std::isinf(v)) return v > 0 ? u"INF" : u"-INF";
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (v == 0) return u"0";
    bool neg = v < 0;
    TDecimal d = ToDecimal(neg ? -v : v);
    RoundDecimal(d, precision);
    const std::string& digits = d.Digits;
    const int exp = d.Exp;
    std::string out = neg ? "-" : "";
    if (exp > precision || exp < -4) {
        // Scientific: d[.ddd]E[-]x
        out += digits[0];
        if (digits.size() > 1) { out += '.'; out += digits.substr(1); }
        out += 'E';
        out += std::to_string(exp - 1);
    } else if (exp <= 0) {
        out += "0.";
        out.append(size_t(-exp), '0');
        out += digits;
    } else {
        if (int(digits.size()) <= exp) {
            out += digits;
            out.append(size_t(exp) - digits.size(), '0');
        } else {
            out += digits.substr(0, size_t(exp));
            out += '.';
            out += digits.substr(size_t(exp));
        }
    }
    return S(out);
}

String FloatToStrF(long double v, int digits) {
    // Spelled as FloatToStr spells them, not in the C library's lower case.
    if (std::isnan(v) || std::isinf(v)) return FloatToStr(v);
    if (digits < 0) digits = 0;
    if (digits > 18) digits = 18;
    // Beyond 18 integer digits there is no decimal part to round: the C library's digits.
    if (std::fabs(v) >= 1e18L) return S(FormatC("%.*Lf", digits, v));
    return S(FixedDecimal(v, digits));
}

bool TryStrToFloat(const String& s, long double& value, Char decimalSeparator) {
    String t = Trim(s);
    if (t.empty()) return false;
    std::string a;
    size_t i = 0;
    if (t[i] == u'+' || t[i] == u'-') a.push_back(char(t[i++]));
    bool digitsSeen = false, dot = false, expSeen = false;
    for (; i < t.size(); ++i) {
        Char c = t[i];
        if (c >= u'0' && c <= u'9') { a.push_back(char(c)); digitsSeen = true; }
        else if (c == decimalSeparator && !dot && !expSeen) { a.push_back('.'); dot = true; }
        else if ((c == u'e' || c == u'E') && digitsSeen && !expSeen) {
            expSeen = true;
            a.push_back('e');
            if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-')) a.push_back(char(t[++i]));
            if (i + 1 >= t.size()) return false;
        } else return false;
    }
    if (!digitsSeen) return false;
    char* end = nullptr;
    errno = 0;
    long double v = strtold_l(a.c_str(), &end, CLocale());
    if (end != a.c_str() + a.size() || std::isinf(v)) return false;
    value = v;
    return true;
}
long double StrToFloat(const String& s, Char decimalSeparator) {
    long double v;
    if (!TryStrToFloat(s, v, decimalSeparator)) throw EConvertError(Format(msg::InvalidFloat, {s}));
    return v;
}
long double StrToFloatDef(const String& s, long double def, Char decimalSeparator) {
    long double v;
    return TryStrToFloat(s, v, decimalSeparator) ? v : def;
}

// ---------------------------------------------------------------- Format

namespace {
[[noreturn]] void formatError(const String& pattern) {
    throw EConvertError(Format(msg::InvalidFormat, {pattern}));
}

String withThousands(const String& num) {
    // num: [-]digits[.digits]
    size_t start = (!num.empty() && num[0] == u'-') ? 1 : 0;
    size_t dot = num.find(u'.');
    size_t intEnd = dot == String::npos ? num.size() : dot;
    String out = num.substr(0, start);
    size_t nd = intEnd - start;
    for (size_t i = 0; i < nd; ++i) {
        if (i > 0 && (nd - i) % 3 == 0) out.push_back(u',');
        out.push_back(num[start + i]);
    }
    out += num.substr(intEnd);
    return out;
}
}  // namespace

namespace {
String FormatArgs(const String& pattern, const std::vector<const TVarRec*>& av);
}

String Format(const String& pattern, std::initializer_list<TVarRec> args) {
    std::vector<const TVarRec*> av;
    av.reserve(args.size());
    for (auto& a : args) av.push_back(&a);
    return FormatArgs(pattern, av);
}

String Format(const String& pattern, const std::vector<TVarRec>& args) {
    std::vector<const TVarRec*> av;
    av.reserve(args.size());
    for (auto& a : args) av.push_back(&a);
    return FormatArgs(pattern, av);
}

namespace {
String FormatArgs(const String& pattern, const std::vector<const TVarRec*>& av) {
    String out;
    size_t argIndex = 0, i = 0, n = pattern.size();
    auto takeArg = [&](size_t idx) -> const TVarRec& {
        if (idx >= av.size()) throw EConvertError(Format(msg::ArgumentMissing, {pattern}));
        return *av[idx];
    };
    while (i < n) {
        Char c = pattern[i++];
        if (c != u'%') { out.push_back(c); continue; }
        if (i >= n) formatError(pattern);
        if (pattern[i] == u'%') { out.push_back(u'%'); ++i; continue; }
        // [index:]
        auto readNum = [&](long& v) -> bool {
            if (i < n && pattern[i] == u'*') {
                ++i;
                const TVarRec& a = takeArg(argIndex++);
                if (a.kind() != TVarRec::vtInteger) formatError(pattern);
                // The same bound as a written number: a width never allocates without limit.
                if (a.AsInt() > 100000 || a.AsInt() < -100000) formatError(pattern);
                v = static_cast<long>(a.AsInt());
                return true;
            }
            bool any = false;
            v = 0;
            while (i < n && pattern[i] >= u'0' && pattern[i] <= u'9') {
                v = v * 10 + (pattern[i] - u'0');
                if (v > 100000) formatError(pattern);
                ++i;
                any = true;
            }
            return any;
        };
        // A leading number is the argument index when ':' follows, else the width. It is read
        // only once, since '*' takes an argument.
        long width = -1, prec = -1;
        bool left = false;
        long num;
        if (readNum(num)) {
            if (i < n && pattern[i] == u':') {
                if (num < 0) formatError(pattern);
                argIndex = static_cast<size_t>(num);
                ++i;
                if (i < n && pattern[i] == u'-') { left = true; ++i; }
                if (!readNum(width)) width = -1;
            } else {
                width = num;
            }
        } else {
            if (i < n && pattern[i] == u'-') { left = true; ++i; }
            if (!readNum(width)) width = -1;
        }
        if (i < n && pattern[i] == u'.') {
            ++i;
            if (!readNum(prec)) prec = -1;
        }
        if (i >= n) formatError(pattern);
        Char t = pattern[i++];
        if (t >= u'a' && t <= u'z') t = Char(t - 32);
        const TVarRec& a = takeArg(argIndex++);
        String piece;
        switch (t) {
        case u'D':
        case u'U': {
            if (a.kind() != TVarRec::vtInteger) formatError(pattern);
            long long v = a.AsInt();
            if (t == u'U' && v < 0) v = static_cast<long long>(static_cast<uint32_t>(v));
            bool neg = v < 0;
            unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            String digits = S(std::to_string(mag));
            if (prec > 0 && long(digits.size()) < prec) digits.insert(0, size_t(prec) - digits.size(), u'0');
            piece = (neg ? u"-" : u"") + digits;
            break;
        }
        case u'X': {
            if (a.kind() != TVarRec::vtInteger) formatError(pattern);
            piece = IntToHex(a.AsInt(), prec > 0 ? int(prec) : 0);
            break;
        }
        case u'P': {
            if (a.kind() != TVarRec::vtPointer && a.kind() != TVarRec::vtInteger) formatError(pattern);
            piece = IntToHex(a.AsInt(), 16);
            break;
        }
        case u'S': {
            if (a.kind() != TVarRec::vtString && a.kind() != TVarRec::vtChar) formatError(pattern);
            piece = a.AsString();
            if (prec >= 0 && long(piece.size()) > prec) piece.resize(size_t(prec));
            break;
        }
        case u'C': {
            if (a.kind() != TVarRec::vtChar) formatError(pattern);
            piece = a.AsString();
            break;
        }
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': {
            long double v;
            if (a.kind() == TVarRec::vtFloat) v = a.AsFloat();
            else formatError(pattern);
            if (t == u'G') piece = FloatToStr(v, prec < 0 ? 15 : int(prec));
            else if (t == u'E') {
                // Precision counts all digits: one before the point, the rest after it.
                int decimals = prec < 0 ? 14 : int(std::clamp<long>(prec, 1, 18)) - 1;
                std::string s;
                if (std::isfinite(v) && v != 0) {
                    // The mantissa's digits rounded as decimal digits (halves away from zero).
                    const bool neg = v < 0;
                    TDecimal d = ToDecimal(neg ? -v : v);
                    RoundDecimal(d, decimals + 1);
                    d.Digits.resize(size_t(decimals) + 1, '0');
                    const int x = d.Exp - 1;
                    s = std::string(neg ? "-" : "") + d.Digits[0] + (decimals > 0 ? "." + d.Digits.substr(1) : "") +
                        (x < 0 ? "E-" : "E+") + std::to_string(x < 0 ? -x : x);
                } else {
                    s = FormatC("%.*LE", decimals, v);
                }
                // The run-time writes at least three exponent digits: 1.5E+003.
                size_t e = s.find('E');
                if (e != std::string::npos) {
                    std::string ex = s.substr(e + 2);
                    if (ex.size() < 3) ex = std::string(3 - ex.size(), '0') + ex;
                    s = s.substr(0, e + 2) + ex;
                }
                piece = S(s);
            } else {
                piece = FloatToStrF(v, prec < 0 ? 2 : int(prec));
                if (t == u'N' || t == u'M') piece = withThousands(piece);
            }
            break;
        }
        default:
            formatError(pattern);
        }
        if (width > 0 && long(piece.size()) < width) {
            String pad(size_t(width) - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}
}  // namespace

String Format(std::string_view pattern, std::initializer_list<TVarRec> args) {
    return Format(S(pattern), args);
}

}  // namespace rtl
