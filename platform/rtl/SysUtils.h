// Run-time library layer: exceptions with their fixed texts, the bounds-checked Format,
// number conversions that always use '.', UTF-8/UTF-16 conversions and simple string helpers.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Types.h"

namespace rtl {

// ---------------------------------------------------------------- text literals
// An ASCII or UTF-8 literal as a String: rtl::S("abc").
String S(std::string_view utf8);
// A String as UTF-8 (lone surrogates become U+FFFD); for messages and diagnostics.
std::string ToUTF8(const String& s);

// ---------------------------------------------------------------- exceptions
// Base of every exception of the run-time layer and of the engine.
class Exception : public std::exception {
public:
    explicit Exception(const String& msg);
    explicit Exception(std::string_view utf8msg);
    const String& Message() const { return message_; }
    void SetMessage(const String& msg);
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    String message_;
    std::string utf8_;
};

#define RTL_DECLARE_EXCEPTION(Name, Base)          \
    class Name : public Base {                     \
    public:                                        \
        using Base::Base;                          \
    };

RTL_DECLARE_EXCEPTION(EStreamError, Exception)
RTL_DECLARE_EXCEPTION(EReadError, EStreamError)
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError)
RTL_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
RTL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
RTL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
RTL_DECLARE_EXCEPTION(EConvertError, Exception)
RTL_DECLARE_EXCEPTION(EListError, Exception)
RTL_DECLARE_EXCEPTION(EStringListError, Exception)
RTL_DECLARE_EXCEPTION(EAbstractError, Exception)
RTL_DECLARE_EXCEPTION(EOutOfMemory, Exception)
RTL_DECLARE_EXCEPTION(EArgumentException, Exception)
RTL_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception)
RTL_DECLARE_EXCEPTION(EInvalidPointer, Exception)
RTL_DECLARE_EXCEPTION(EEncodingError, Exception)
// A broken internal rule (a misused operation or an impossible state), with the unit and line.
RTL_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// Fixed texts of the run-time layer's errors.
namespace msg {
inline constexpr std::string_view ListIndexError = "List index out of bounds (%d)";
inline constexpr std::string_view ListCapacityError = "List capacity out of bounds (%d)";
inline constexpr std::string_view ListCountError = "List count out of bounds (%d)";
inline constexpr std::string_view SortedListError = "Operation not allowed on sorted list";
inline constexpr std::string_view DuplicateString = "String list does not allow duplicates";
inline constexpr std::string_view ReadError = "Stream read error";
inline constexpr std::string_view WriteError = "Stream write error";
inline constexpr std::string_view FOpenError = "Cannot open file \"%s\". %s";
inline constexpr std::string_view FCreateError = "Cannot create file \"%s\". %s";
inline constexpr std::string_view InvalidInteger = "'%s' is not a valid integer value";
inline constexpr std::string_view InvalidFloat = "'%s' is not a valid floating point value";
inline constexpr std::string_view InvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr std::string_view ArgumentMissing = "No argument for format '%s'";
inline constexpr std::string_view AssignError = "Cannot assign a %s to a %s";
inline constexpr std::string_view AbstractError = "Abstract Error";
inline constexpr std::string_view NotImplemented = "The method is not implemented";
inline constexpr std::string_view OutOfMemory = "Out of memory";
inline constexpr std::string_view AssertionFailed = "Assertion failed (%s, line %d)";
inline constexpr std::string_view NoUnicodeTranslation = "No mapping for the Unicode character exists in the target multi-byte code page";
}  // namespace msg

// ---------------------------------------------------------------- Format
// One argument of Format: an integer, a floating-point value, a string, a character or a
// pointer. Built implicitly from the usual C++ values.
class TVarRec {
public:
    enum Kind { vtInteger, vtFloat, vtString, vtChar, vtPointer };
    TVarRec(int v) : kind_(vtInteger), i_(v) {}
    TVarRec(long v) : kind_(vtInteger), i_(v) {}
    TVarRec(long long v) : kind_(vtInteger), i_(v) {}
    TVarRec(unsigned v) : kind_(vtInteger), i_(v) {}
    TVarRec(unsigned long v) : kind_(vtInteger), i_(static_cast<long long>(v)) {}
    TVarRec(unsigned long long v) : kind_(vtInteger), i_(static_cast<long long>(v)) {}
    TVarRec(double v) : kind_(vtFloat), f_(v) {}
    TVarRec(long double v) : kind_(vtFloat), f_(v) {}
    TVarRec(float v) : kind_(vtFloat), f_(v) {}
    TVarRec(const String& v) : kind_(vtString), s_(v) {}
    TVarRec(const char16_t* v) : kind_(vtString), s_(v ? v : u"") {}
    TVarRec(std::string_view utf8) : kind_(vtString), s_(S(utf8)) {}
    TVarRec(const char* utf8) : kind_(vtString), s_(S(utf8 ? utf8 : "")) {}
    TVarRec(const std::string& utf8) : kind_(vtString), s_(S(utf8)) {}
    TVarRec(char16_t c) : kind_(vtChar), s_(1, c) {}
    TVarRec(char c) : kind_(vtChar), s_(1, static_cast<char16_t>(static_cast<unsigned char>(c))) {}
    TVarRec(const void* p) : kind_(vtPointer), i_(static_cast<long long>(reinterpret_cast<uintptr_t>(p))) {}
    Kind kind() const { return kind_; }
    long long AsInt() const { return i_; }
    long double AsFloat() const { return f_; }
    const String& AsString() const { return s_; }

private:
    Kind kind_;
    long long i_ = 0;
    long double f_ = 0;
    String s_;
};

// Expands a pattern in the run-time's Format syntax:
//   %[index:][-][width][.precision]type   with type d u x e f g n m p s c, and %%.
// '*' takes width or precision from the arguments. The output never reads past the argument
// list: a missing argument or an argument of the wrong kind raises EConvertError.
// Numbers use '.' as decimal separator and ',' as thousands separator (type n).
String Format(const String& pattern, std::initializer_list<TVarRec> args);
String Format(std::string_view pattern, std::initializer_list<TVarRec> args);
// The same with an argument array built at run time (for patterns that index many arguments).
String Format(const String& pattern, const std::vector<TVarRec>& args);

// ---------------------------------------------------------------- numbers
String IntToStr(Int64 v);
String UIntToStr(UInt64 v);
// Upper-case hexadecimal, zero-padded to at least Digits digits; a negative value is shown as
// its two's complement in 32 bits (64 for values outside 32-bit range).
String IntToHex(Int64 v, int digits);
// Parses a decimal integer (optional sign, optional leading blanks; '$' or "0x" for hex).
// Raises EConvertError "'%s' is not a valid integer value".
Integer StrToInt(const String& s);
Int64 StrToInt64(const String& s);
Integer StrToIntDef(const String& s, Integer def);
Int64 StrToInt64Def(const String& s, Int64 def);
bool TryStrToInt(const String& s, Integer& value);
bool TryStrToInt64(const String& s, Int64& value);

// The general format with up to `precision` significant digits (15 by default), '.' as decimal
// separator whatever the locale, and the run-time's exponent form ("1E20", "1.5E-7").
String FloatToStr(long double v, int precision = 15);
// Fixed format with `digits` decimals.
String FloatToStrF(long double v, int digits);
// Parses a floating-point value with the given decimal separator (blanks around are allowed;
// no thousands separators). Raises EConvertError "'%s' is not a valid floating point value".
// The number-format settings record that parsing routines take. The run-time's global settings
// are fixed here: '.' as decimal separator whatever the locale, ',' between thousands.
struct TFormatSettings {
    Char DecimalSeparator = u'.';
    Char ThousandSeparator = u',';
};
inline const TFormatSettings& FormatSettings() {
    static const TFormatSettings settings;
    return settings;
}
long double StrToFloat(const String& s, Char decimalSeparator = u'.');
bool TryStrToFloat(const String& s, long double& value, Char decimalSeparator = u'.');
long double StrToFloatDef(const String& s, long double def, Char decimalSeparator = u'.');

// ---------------------------------------------------------------- Unicode
// Strict UTF-8 decoding: false for any malformed, overlong or surrogate sequence.
bool TryUTF8Decode(std::string_view bytes, String& out);
// UTF-8 decoding for text files that may be damaged: valid text exactly, and each byte that
// does not start a well-formed sequence as U+FFFD, so that the readable rest still loads.
String UTF8DecodeLenient(std::string_view bytes);
// The text of a text file: UTF-16 (little- or big-endian) when it starts with that byte-order
// mark, else UTF-8 as UTF8DecodeLenient, a UTF-8 byte-order mark skipped. The mark is not part of
// the text; a last odd byte of UTF-16 and a surrogate without its partner become U+FFFD.
String DecodeTextFileBytes(std::string_view bytes);
// UTF-8 encoding without byte-order mark; a lone surrogate becomes U+FFFD.
std::string UTF8Encode(const String& s);
// True for a UTF-16 high (lead) / low (trail) surrogate unit.
inline bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The value 0..15 of a hexadecimal digit (either case), or -1 for any other character.
inline int HexDigitValue(Char c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}
// The code point of a well-formed surrogate pair.
inline char32_t SurrogatePairToCodePoint(Char Hi, Char Lo) {
    return 0x10000 + ((char32_t(Hi) - 0xD800) << 10) + (char32_t(Lo) - 0xDC00);
}
// Appends a code point (0..0x10FFFF) as one unit or as a surrogate pair.
inline void AppendCodePoint(String& S, char32_t Cp) {
    if (Cp < 0x10000) {
        S.push_back(static_cast<Char>(Cp));
    } else {
        S.push_back(static_cast<Char>(0xD800 + ((Cp - 0x10000) >> 10)));
        S.push_back(static_cast<Char>(0xDC00 + ((Cp - 0x10000) & 0x3FF)));
    }
}

// ---------------------------------------------------------------- base 64
// Standard base-64 (RFC 4648) with padding.
std::string Base64Encode(std::string_view bytes);
// Decodes standard base-64 text (no white space); false for any character outside the
// alphabet or misplaced padding.
bool TryBase64Decode(std::string_view text, std::string& bytes);

// ---------------------------------------------------------------- case and trimming
String UpperCase(const String& s);      // ASCII letters only
String LowerCase(const String& s);      // ASCII letters only
String AnsiUpperCase(const String& s);  // full Unicode case mapping
String AnsiLowerCase(const String& s);  // full Unicode case mapping
std::string UpperCaseA(std::string_view s);  // ASCII letters of a byte string
std::string LowerCaseA(std::string_view s);
int CompareStr(const String& a, const String& b);         // ordinal
int CompareText(const String& a, const String& b);        // ASCII case-insensitive
bool SameText(const String& a, const String& b);          // ASCII case-insensitive
int AnsiCompareText(const String& a, const String& b);    // Unicode case-insensitive
String Trim(const String& s);       // removes units <= ' ' at both ends
String TrimLeft(const String& s);
String TrimRight(const String& s);

// The run-time's line break of text it produces (the engine's files use CR LF).
inline const String sLineBreak = u"\r\n";

}  // namespace rtl
