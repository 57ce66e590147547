// String, number and code-page routines of the engine. Every unit manipulates text through these
// instead of calling the run-time library directly. Names ending in W work on UTF-16 text
// (TRVUnicodeString), in A on 8-bit text in a code page (TRVAnsiString), in Raw on UTF-8 bytes.
// Positions are 1-based; a search answers 0 when nothing is found. Routines that take a pointer
// work on zero-terminated text (or on the given number of units) and answer pointers into it.
// The routines hold no state, except RVVisibleSpecialCharacters().
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

// ---------------------------------------------------------------- indexing

inline constexpr Integer RVStrLowIndex() { return 1; }
inline constexpr Integer RVStrNotFoundIndex() { return 0; }
inline constexpr Integer RVPosToStrIndex(Integer Pos) { return Pos; }
inline constexpr Integer RVStrIndexToPos(Integer Index) { return Index; }

// ---------------------------------------------------------------- wrappers over the run-time

Integer RVLengthW(const TRVUnicodeString& S);
Integer RVLengthA(const TRVAnsiString& S);
// Deletes Count characters at Index in place (nothing when Index is outside 1..Length or
// Count <= 0; at most to the end).
void RVDeleteW(TRVUnicodeString& S, Integer Index, Integer Count);
void RVDeleteA(TRVAnsiString& S, Integer Index, Integer Count);
// Count characters from Index (an Index below 1 counts as 1; Count runs at most to the end, so
// MaxInt takes the rest).
TRVUnicodeString RVCopyW(const TRVUnicodeString& S, Integer Index, Integer Count);
TRVAnsiString RVCopyA(const TRVAnsiString& S, Integer Index, Integer Count);
// Inserts Source into S before Index (Index below 1: at the start; beyond the end: appended).
void RVInsertW(const TRVUnicodeString& Source, TRVUnicodeString& S, Integer Index);
void RVInsertA(const TRVAnsiString& Source, TRVAnsiString& S, Integer Index);
// General format, 15 significant digits, '.' as decimal separator, "1E20" exponent form.
TRVAnsiString RVFloatToStrA(long double Value);
// Parse with '.'; raise rtl::EConvertError "'%s' is not a valid floating point value".
long double RVStrToFloatA(const TRVAnsiString& S);
long double RVStrToFloatW(const TRVUnicodeString& S);
// Parses with the given decimal separator; Default on failure (CSS and OOXML numbers).
long double RVStrToFloatDefW(const TRVUnicodeString& S, Char DecimalSeparator, long double Default);
// The worker of RVStrToFloatDefW: parses with the given settings record.
long double RVStrToFloatDefFmtW(const TRVUnicodeString& S, const rtl::TFormatSettings& Settings, long double Default);
// Upper-case hexadecimal, zero-padded to Digits (a negative Integer shows its 32 bits, a
// negative Int64 its 64 bits).
TRVAnsiString RVIntToHexA(Integer Value, Integer Digits);
TRVUnicodeString RVIntToHexW(Integer Value, Integer Digits);
TRVUnicodeString RVInt64ToHexW(Int64 Value, Integer Digits);
TRVAnsiString RVIntToStrA(Int64 Value);
TRVUnicodeString RVIntToStrW(Int64 Value);
// Integer parses ("$" or "0x" for hexadecimal); the non-Def forms raise rtl::EConvertError
// "'%s' is not a valid integer value". The A forms decode with the ANSI code page first,
// RVStrToIntRaw as UTF-8.
Integer RVStrToIntA(const TRVAnsiString& S);
Integer RVStrToIntRaw(const TRVRawByteString& S);
Integer RVStrToIntW(const TRVUnicodeString& S);
Integer RVStrToIntDefA(const TRVAnsiString& S, Integer Default);
Integer RVStrToIntDefW(const TRVUnicodeString& S, Integer Default);
Int64 RVStrToInt64DefW(const TRVUnicodeString& S, Int64 Default);
// Case mapping one character to one character (the text keeps its length; a supplementary
// character is mapped as one code point).
TRVUnicodeString RVUpperCaseW(const TRVUnicodeString& S);
TRVUnicodeString RVLowerCaseW(const TRVUnicodeString& S);
// Case mapping of 8-bit text in the system ANSI code page: a character changes only when its
// other case exists in the code page; text the code page cannot decode exactly is unchanged.
TRVAnsiString RVUpperCaseA(const TRVAnsiString& S);
TRVAnsiString RVLowerCaseA(const TRVAnsiString& S);
// The run-time's Format (rtl::Format). RVFormatA takes the pattern's bytes as the characters
// 0..255 and gives each character of the result back as its low byte (a character above 255
// becomes "?"): pass 8-bit text arguments through RVAnsiToUnicodeByBytes to keep their bytes.
TRVAnsiString RVFormatA(const TRVAnsiString& Pattern, std::initializer_list<rtl::TVarRec> Args);
TRVUnicodeString RVFormatW(const TRVUnicodeString& Pattern, std::initializer_list<rtl::TVarRec> Args);
// Removes the bytes up to and including space (0..32) from both ends.
TRVAnsiString RVTrimA(const TRVAnsiString& S);
// Every line break (CR, LF, CR LF) becomes CR LF.
TRVUnicodeString RVAdjustLineBreaksW(const TRVUnicodeString& S);
// Case-insensitive comparison (below 0, 0, above 0).
Integer RVCompareTextW(const TRVUnicodeString& S1, const TRVUnicodeString& S2);
// Extracts a quoted string at P (as RVExtractQuotedStrRaw, but a lead byte of the ANSI code
// page takes its trail byte with it, so a trail byte equal to Quote is not a quote).
TRVAnsiString RVExtractQuotedStrA(const char*& P, char Quote);
// Ordinal comparison of the bytes (unsigned), then of the lengths.
Integer RVCompareStrA(const TRVAnsiString& S1, const TRVAnsiString& S2);
// Plain copies between the string types (the code page is not used: both are UTF-16).
TRVUnicodeString RVCopyStringW(const TRVUnicodeString& S);
TRVUnicodeString RVUnicodeToStringCP(const TRVUnicodeString& S, TRVCodePage CodePage);
TRVUnicodeString RVStringToUnicodeCP(const TRVUnicodeString& S, TRVCodePage CodePage);
TRVUnicodeString RVUnicodeToString(const TRVUnicodeString& S);
TRVUnicodeString RVStringToUnicode(const TRVUnicodeString& S);
// UTF-8 decoding; empty when the bytes are not valid UTF-8.
TRVUnicodeString RVUTF8ToUnicode(const TRVRawByteString& S);
TRVUnicodeString RVUTF8ToString(const TRVRawByteString& S);
// UTF-8 encoding without byte-order mark.
TRVRawByteString RVUnicodeToUTF8(const TRVUnicodeString& S);

// ---------------------------------------------------------------- the engine's own routines

const Char* RVStrLScanW(const Char* P, Char Ch, Integer Count);
const Char* RVStrScanW(const Char* P, Char Ch);
Integer RVStrLCompW(const Char* A, const Char* B, Integer Count);
const Char* RVStrLPosW(const Char* Str, const Char* SubStr, Integer Len, Integer SubLen);
Integer RVStrLLenA(const char* P, Integer MaxLen);
// The search runs on the zero-terminated form of S: a match is found only before the first
// zero byte of S, and searching for the one byte #0 finds the first embedded zero byte.
Integer RVPosA(const TRVAnsiString& Sub, const TRVAnsiString& S);
Integer RVPosExA(const TRVAnsiString& Sub, const TRVAnsiString& S, Integer Offset);
Integer RVPosW(const TRVUnicodeString& Sub, const TRVUnicodeString& S);
Integer RVPosExW(const TRVUnicodeString& Sub, const TRVUnicodeString& S, Integer Offset);
// Replaces every OldPattern by NewPattern from left to right; inserted text is never searched.
TRVAnsiString RVReplaceAllA(const TRVAnsiString& S, const TRVAnsiString& OldPattern, const TRVAnsiString& NewPattern);
TRVUnicodeString RVReplaceAllW(const TRVUnicodeString& S, const TRVUnicodeString& OldPattern,
                               const TRVUnicodeString& NewPattern);
void RVReplaceCharW(TRVUnicodeString& S, Char OldChar, Char NewChar);
// P at a Quote: the text up to the closing quote (a doubled quote gives one), P after it; no
// closing quote: the text to the terminator, P on the terminator. Otherwise empty, P unchanged.
TRVRawByteString RVExtractQuotedStrRaw(const char*& P, char Quote);
TRVUnicodeString RVQuotedStrW(const TRVUnicodeString& S, Char Quote);
TRVAnsiString RVQuotedStrA(const TRVAnsiString& S, char Quote);
Integer RVCompareStrW(const TRVUnicodeString& S1, const TRVUnicodeString& S2);
TRVUnicodeString RVStringOfCharW(Char Ch, Integer Count);
TRVAnsiString RVStringOfCharA(char Ch, Integer Count);
TRVUnicodeString RVDupeStringW(const TRVUnicodeString& S, Integer Count);
bool RVStartsWithW(const TRVUnicodeString& S, const TRVUnicodeString& Prefix);
bool RVEndsWithW(const TRVUnicodeString& S, const TRVUnicodeString& Suffix);
bool RVCharInSet(Char Ch, const rtl::TSysCharSet& Set);
// The text that Table pairs with Key (compared exactly, case included), or Default when no entry
// has that key: the small fixed mappings of names between formats.
using TRVTextPairs = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;
TRVUnicodeString RVTextFromTable(const TRVUnicodeString& Key, TRVTextPairs Table,
                                 const TRVUnicodeString& Default = TRVUnicodeString());
TRVUnicodeString RVAnsiToUnicodeByBytes(const TRVAnsiString& S);
TRVUnicodeString RVAnsiToStringByBytes(const TRVAnsiString& S);
TRVAnsiString RVStringToAnsiByBytes(const TRVUnicodeString& S);
TRVAnsiString RVUnicodeToAnsiByBytes(const TRVUnicodeString& S);
TRVUnicodeString RVCapitalizeW(const TRVUnicodeString& S);
// The title-case form of one unit (may be longer than one unit).
TRVUnicodeString RVCharToTitleCaseW(Char Ch);

// ---------------------------------------------------------------- code pages and encodings

TRVCodePage RVCharsetToCodePage(TRVFontCharset Charset);
Integer RVCharsetToLanguage(TRVFontCharset Charset);
// Never fail: the given code page, then code page 0, then Length(S) question marks.
TRVUnicodeString RVAnsiToUnicode(TRVCodePage CodePage, const TRVAnsiString& S);
TRVAnsiString RVUnicodeToAnsi(TRVCodePage CodePage, const TRVUnicodeString& S);
TRVUnicodeString RVAnsiToSymbolUnicode(const TRVAnsiString& S);
TRVRawByteString RVAnsiToUTF8(TRVCodePage CodePage, const TRVAnsiString& S);
TRVUnicodeString RVUTF8OrAnsiToUnicode(const TRVRawByteString& S, bool UTF8);
TRVRawByteString RVUnicodeToUTF8OrAnsi(const TRVUnicodeString& S, bool UTF8);
// The bytes as UTF-16LE; an odd count raises ERodoVudaError "Can't perform Unicode operation".
TRVUnicodeString RVRawBytesToUnicode(const TRVRawByteString& S);
TRVRawByteString RVUnicodeToRawBytes(const TRVUnicodeString& S);
Char* RVSwapUnicodeBytes(Char* P, Integer Count);
const Char* RVSkipUnicodeBOM(TRVUnicodeString& S);
Integer RVGetBOMKind(const char* P, Integer Len);
Integer RVGetStringBOMKind(const TRVRawByteString& S);
TRVCodePage RVBOMKindToCodePage(Integer BOMKind);
Integer RVGetBOMSize(Integer BOMKind);
// True when the file or stream is longer than 2 bytes and the three bytes at the current
// position are EF BB BF; false on any failure. The stream is left after the bytes read.
bool RVIsUTF8File(const TRVUnicodeString& FileName);
bool RVIsUTF8Stream(rtl::TStream* Stream);
bool RVSkipUTF8BOM(rtl::TStream* Stream);
// 0 odd size (not UTF-16), 1 UTF-16, 2 not UTF-16, 3 empty, 4 read failure.
Integer RVTestStreamUnicode(rtl::TStream* Stream);
Integer RVTestFileUnicode(const TRVUnicodeString& FileName);
Integer RVTestStringUnicode(const TRVRawByteString& S);
TRVCodePage RVGetLocaleCodePage(Cardinal Locale);
TRVRawByteString RVReadStreamAsRaw(rtl::TStream* Stream);
TRVUnicodeString RVReadStreamAsUnicode(rtl::TStream* Stream);
TRVUnicodeString RVReadStreamAsUTF8(rtl::TStream* Stream);
TRVAnsiString RVReadUnicodeStreamAsAnsi(rtl::TStream* Stream, TRVCodePage CodePage);
void RVConvertUnicodeStreamToAnsi(rtl::TStream* Source, rtl::TStream* Dest, TRVCodePage CodePage);
// New streams owned by the caller, positioned after their data.
std::unique_ptr<TRVMemoryStream> RVAnsiToUTF8Stream(const TRVAnsiString& S, TRVCodePage CodePage);
std::unique_ptr<TRVMemoryStream> RVConvertAnsiStreamToUTF8(rtl::TStream* Stream, TRVCodePage CodePage);
std::unique_ptr<TRVMemoryStream> RVUnicodeToUTF8Stream(const TRVUnicodeString& S);

// ---------------------------------------------------------------- surrogates, caret stops

inline bool RVIsAsciiLetter(Char Ch) { return (Ch >= u'a' && Ch <= u'z') || (Ch >= u'A' && Ch <= u'Z'); }
inline bool RVIsHighSurrogate(Char Ch) { return Ch >= 0xD800 && Ch <= 0xDBFF; }
inline bool RVIsLowSurrogate(Char Ch) { return Ch >= 0xDC00 && Ch <= 0xDFFF; }
Cardinal RVSurrogatePairToCodePoint(Char Hi, Char Lo);
TRVUnicodeString RVCodePointToUnicode(Cardinal CodePoint);
// The next caret stop after P in a zero-terminated text: a character with the marks that
// follow it, or a surrogate pair, is one stop.
const Char* RVSkipToNextCharW(const Char* P);
const Char* RVGetNextCharPtr(const Char* P);
// The previous caret stop before P (Start is the beginning of the text).
const Char* RVSkipToPrevCharW(const Char* Start, const Char* P);
const Char* RVGetPrevCharPtr(const Char* Start, const Char* P);

// ---------------------------------------------------------------- special characters

inline constexpr Char SpaceChar = u' ';
inline constexpr Char SoftHyphen = 0x00AD;

// An apostrophe a word may hold: U+0027, U+2019 and the code-page 1252 apostrophe U+0092.
inline bool RVIsApostrophe(Char Ch) { return Ch == 0x0027 || Ch == 0x0092 || Ch == 0x2019; }

// The next word of Text by the rules of spelling, from the 0-based position Pos: words are
// separated by the characters IsDelimiter accepts; an apostrophe belongs to a word only between
// two word characters (one at either end of a word is not part of it). The word is Text[Start,
// Pos); false at the end of Text.
template <class TIsDelimiter>
bool RVNextSpellingWord(const TRVUnicodeString& Text, size_t& Pos, size_t& Start, TIsDelimiter IsDelimiter) {
    const size_t n = Text.size();
    while (Pos < n && (IsDelimiter(Text[Pos]) || RVIsApostrophe(Text[Pos]))) ++Pos;
    if (Pos >= n) return false;
    Start = Pos;
    while (Pos < n) {
        const Char ch = Text[Pos];
        if (RVIsApostrophe(ch)) {
            if (Pos + 1 >= n || IsDelimiter(Text[Pos + 1])) break;
        } else if (IsDelimiter(ch)) {
            break;
        }
        ++Pos;
    }
    return true;
}

// The special characters drawn while a control shows special characters (bit order).
enum TRVSpecialCharacter {
    rvscSpace,
    rvscNBSP,
    rvscTab,
    rvscParagraph,
    rvscSoftHyphen,
    rvscParagraphAttrs,
    rvscPlaceholders,
    rvscFloatingLines,
};
using TRVSpecialCharacters = rtl::TSet<TRVSpecialCharacter, 8>;

// The special characters that are drawn; all members are on at start. Process-wide, on the UI
// thread only.
TRVSpecialCharacters& RVVisibleSpecialCharacters();

// ---------------------------------------------------------------- display text

// The text of a text item as drawn and measured. AllCaps tells that the item's text style has
// rvfsAllCaps among its extra styles. AtLineEnd: the item ends a line (its last soft hyphen is
// drawn as "-"). ShowSpecialChars: the control shows special characters (soft hyphens as U+00AC).
// RemoveSpecial deletes the remaining soft hyphens and moves Offs1 and Offs2 (1-based positions
// in S) into the shortened text. NoChange returns S as it is.
TRVUnicodeString RVPrepareDisplayTextEx(const TRVUnicodeString& S, bool AllCaps, bool AtLineEnd,
                                        bool ShowSpecialChars, bool RemoveSpecial, bool NoChange,
                                        Integer& Offs1, Integer& Offs2);
TRVUnicodeString RVPrepareDisplayText(const TRVUnicodeString& S, bool AllCaps, bool AtLineEnd,
                                      bool ShowSpecialChars, bool RemoveSpecial, bool NoChange);

// ---------------------------------------------------------------- TRVFMXCoordList

// A list of coordinates (table column widths and row heights), each stored as its 32-bit
// pattern in one slot of the pointer list.
class TRVFMXCoordList : public rtl::TList {
public:
    TRVFMXCoordList() = default;
    // ACount copies of AValue.
    TRVFMXCoordList(Integer ACount, TRVCoord AValue);
    String ClassName() const override { return u"TRVFMXCoordList"; }

    void Fill(TRVCoord Value);
    TRVCoord Get(Integer Index) const;
    void Put(Integer Index, TRVCoord Value);
    TRVCoord operator[](Integer Index) const { return Get(Index); }
    Integer Add(TRVCoord Value);
    // The count as int32 LE, then each value as its 4-byte IEEE pattern.
    void SaveToStream(rtl::TStream* Stream) const;
    // Clears the list and reads what SaveToStream wrote. A count that is negative or larger
    // than the bytes left allow raises rtl::EReadError before anything is allocated.
    void LoadFromStream(rtl::TStream* Stream);
};
