/*
 * Converts numbers, coordinates, text and locations between the forms used on screen, on a device
 * and in saved files. Conversions between units take their factors from RVUnitsPerInch, and those
 * that end in whole twips or EMU finish in RVRoundToInteger, which clamps instead of wrapping. The
 * coordinate comparisons share one tolerance, RVCoordTolerance. The XML and HTML escapers share
 * AppendEntity, and the URL encoders share PercentEncode, whose escapes RVDecodeURL reads back.
 * Nothing is kept between calls, so the functions can be called in any order.
 */
#include "foundation/fmxRVFuncs.h"

#include <cmath>
#include <limits>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fmx/Cursor.h"

namespace {

// TAB, LF and CR count as control characters here, so a caller that wants to keep them tests for
// them first. The last two values are noncharacters that XML does not allow.
bool IsControlW(Char C) { return C < 32 || C == 0xFFFE || C == 0xFFFF; }

// Appends the escape of an XML or HTML special character and answers true, or answers false.
bool AppendEntity(String& Out, Char C) {
    switch (C) {
        case u'&': Out += u"&amp;"; return true;
        case u'>': Out += u"&gt;"; return true;
        case u'<': Out += u"&lt;"; return true;
        case u'"': Out += u"&quot;"; return true;
        case u'\'': Out += u"&apos;"; return true;
        default: return false;
    }
}

// Attribute-value escaping of the HTML writer: the five special characters, every pair of blanks
// as "&nbsp; ", and control characters other than TAB as "?".
String EscapeHTMLStrW(const String& S) {
    String Out;
    Out.reserve(S.size());
    for (std::size_t i = 0; i < S.size(); ++i) {
        const Char C = S[i];
        // Blanks are consumed two at a time: three in a row give one "&nbsp; " and then a plain
        // blank.
        if (C == u' ' && i + 1 < S.size() && S[i + 1] == u' ') {
            Out += u"&nbsp; ";
            ++i;
        } else if (!AppendEntity(Out, C)) {
            Out += (C != u'\t' && IsControlW(C)) ? u'?' : C;
        }
    }
    return Out;
}

// Percent-encodes the characters for which Encode answers true.
template <class Pred>
String PercentEncode(const String& S, Pred Encode) {
    static const char Digits[] = "0123456789ABCDEF";
    String Out;
    Out.reserve(S.size());
    for (Char C : S) {
        // Two hex digits carry only the low eight bits, so Encode must answer true just for
        // characters below 256, as the predicates of both callers do.
        if (Encode(C)) {
            Out += u'%';
            Out += static_cast<Char>(Digits[(C >> 4) & 0xF]);
            Out += static_cast<Char>(Digits[C & 0xF]);
        } else {
            Out += C;
        }
    }
    return Out;
}

}  // namespace

// ---------------------------------------------------------------- numbers and coordinates

Integer RVMulDiv(Integer A, Integer B, Integer C) {
    // A zero divisor and a result out of range are both answered with -1, which is also a possible
    // true result. The product is formed in 64 bits, so it cannot overflow before the division.
    // Halves go away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3, unlike
    // RVRoundToInteger.
    if (C == 0) return -1;
    const double Q = static_cast<double>(static_cast<Int64>(A) * B) / C;
    const double R = std::round(Q);  // halves away from zero
    if (R > std::numeric_limits<Integer>::max() || R < std::numeric_limits<Integer>::min()) return -1;
    return static_cast<Integer>(R);
}

Integer RVRoundToInteger(long double V) {
    // Most values are doubles (lengths, scaled sizes) well inside the Integer range: they are
    // rounded by the processor's conversion in the default rounding mode, halves to even like
    // nearbyint, without going through the long double library routine.
    const double d = static_cast<double>(V);
    // The equality test fails for a NaN and for a value that a double cannot hold exactly, so the
    // narrowing cannot shift a value onto a half and change its rounding. The range test keeps the
    // conversion inside what an Integer can hold. With halves to even, 2.5 gives 2 and 3.5 gives
    // 4.
    if (static_cast<long double>(d) == V && d >= -2147483648.0 && d <= 2147483647.0) {
#if defined(__SSE2__)
        return static_cast<Integer>(_mm_cvtsd_si32(_mm_set_sd(d)));
#else
        return static_cast<Integer>(std::nearbyint(d));
#endif
    }
    if (std::isnan(V)) return 0;
    const long double R = std::nearbyint(V);  // the default rounding mode rounds halves to even
    // Out-of-range values, infinities included, are clamped before the cast, which would be
    // undefined for them.
    if (R >= static_cast<long double>(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    if (R <= static_cast<long double>(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(R);
}

Integer RVRoundCoord(TRVCoord V) { return RVRoundToInteger(V); }
Integer RVRoundFloat(double V) { return RVRoundToInteger(V); }

// Equality within a tolerance does not carry over: two values that both equal a third may still
// differ from each other.
bool RVCoordEqual(TRVCoord A, TRVCoord B) { return std::fabs(double(A) - double(B)) <= RVCoordTolerance; }
bool RVCoordGreater(TRVCoord A, TRVCoord B) { return double(A) > double(B) + RVCoordTolerance; }
bool RVCoordGreaterOrEqual(TRVCoord A, TRVCoord B) { return A > B || RVCoordEqual(A, B); }
bool RVCoordIsZero(TRVCoord V) { return std::fabs(double(V)) <= RVCoordTolerance; }
bool RVCoordIsNegative(TRVCoord V) { return double(V) + RVCoordTolerance < 0; }
bool RVCoordIsPositive(TRVCoord V) { return double(V) > RVCoordTolerance; }
// A value within the tolerance of zero passes both this test and RVCoordIsZeroOrPositive, while
// RVCoordIsNegative and RVCoordIsPositive both reject it.
bool RVCoordIsZeroOrNegative(TRVCoord V) { return V < 0 || RVCoordIsZero(V); }
bool RVCoordIsZeroOrPositive(TRVCoord V) { return V > 0 || RVCoordIsZero(V); }

// The sign is the reverse of the usual comparison: 10 against 4 gives -1, so sorting by it puts
// larger coordinates first.
Integer RVCompareCoords(TRVCoord A, TRVCoord B) {
    if (RVCoordGreater(A, B)) return -1;
    if (RVCoordEqual(A, B)) return 0;
    return 1;
}

bool RVFloatEqualCoarse(double A, double B) { return std::fabs(A - B) <= 0.01; }

bool RVIsRectFZero(const fmx::TRectF& R) {
    return RVCoordIsZero(R.Left) && RVCoordIsZero(R.Top) && RVCoordIsZero(R.Right) && RVCoordIsZero(R.Bottom);
}

bool RVPointInBounds(TRVCoord X, TRVCoord Y, TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
    // The left and top edges belong to the box and the right and bottom edges do not, with the
    // tolerance applied the same way at both ends. A point on the edge shared by two adjacent
    // boxes is therefore in the second one only, and a box of zero width or height holds no point.
    return RVCoordGreaterOrEqual(X, Left) && double(Left) + Width > double(X) + RVCoordTolerance &&
           RVCoordGreaterOrEqual(Y, Top) && double(Top) + Height > double(Y) + RVCoordTolerance;
}

// ---------------------------------------------------------------- resolutions and units

TRVCoord RVScreenToDeviceX(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppixDevice / SD.ppixScreen; }
// Multiplying before dividing keeps the fraction: 10 units from 96 to 600 ppi give 62.5. The
// resolution divided by must not be zero.
TRVCoord RVScreenToDeviceY(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppiyDevice / SD.ppiyScreen; }
TRVCoord RVDocumentToDeviceX(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppixDevice / SD.ppiDocument; }
TRVCoord RVDocumentToDeviceY(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppiyDevice / SD.ppiDocument; }
TRVCoord RVPrintedDescentToDocument(const TRVScreenAndDevice* SD, TRVCoord Descent) {
    // Without usable resolutions the descent is returned unscaled. Otherwise 25 device units at
    // 600 ppi become 4 in a 96 ppi document.
    if (!SD || SD->ppiDocument <= 0 || SD->ppiyDevice <= 0) return Descent;
    return Descent * static_cast<float>(SD->ppiDocument) / static_cast<float>(SD->ppiyDevice);
}
TRVCoord RVDeviceToScreenX(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppixScreen / SD.ppixDevice; }
TRVCoord RVDeviceToScreenY(const TRVScreenAndDevice& SD, TRVCoord V) { return V * SD.ppiyScreen / SD.ppiyDevice; }

void RVDeviceToScreenRect(fmx::TRectF& R, const TRVScreenAndDevice& SD) {
    R.Left = RVDeviceToScreenX(SD, R.Left);
    R.Right = RVDeviceToScreenX(SD, R.Right);
    R.Top = RVDeviceToScreenY(SD, R.Top);
    R.Bottom = RVDeviceToScreenY(SD, R.Bottom);
}

// PPI matters for pixels only. A unit without a case of its own gets the factor 1, so it is
// treated as inches.
TRVLength RVUnitsPerInch(TRVUnits Units, TRVLength PPI) {
    switch (Units) {
        case rvuCentimeters: return 2.54L;
        case rvuMillimeters: return 25.4L;
        case rvuPicas: return 6;
        case rvuPixels: return PPI;
        case rvuPoints: return 72;
        default: return 1;
    }
}

Integer RVUnitsToTwips(TRVUnits Units, TRVLength PPI, TRVLength V) {
    // An inch has 1440 twips, so 2.54 centimetres give 1440 and one point gives 20.
    return RVRoundToInteger(V * 1440 / RVUnitsPerInch(Units, PPI));
}

Integer RVUnitsToEMU(TRVUnits Units, TRVLength PPI, TRVLength V) {
    // An inch has 914400 EMU, so one point gives 12700.
    return RVRoundToInteger(V * 914400 / RVUnitsPerInch(Units, PPI));
}

TRVLength RVTwipsToUnits(TRVLength Twips, TRVUnits Units, TRVLength PPI) {
    return RVUnitsPerInch(Units, PPI) * Twips / 1440;
}

TRVLength RVConvertUnits(TRVLength V, TRVUnits FromUnits, TRVUnits ToUnits, TRVLength PPI) {
    return V * RVUnitsPerInch(ToUnits, PPI) / RVUnitsPerInch(FromUnits, PPI);
}

TRVLength RVUnitsToPixels(TRVLength V, TRVUnits Units, TRVLength PPI, TRVLength UnitsPPI) {
    // PPI is the resolution of the result, while UnitsPPI is that of V and counts only when V is
    // itself in pixels: 10 pixels at a UnitsPPI of 96 become 20 at a PPI of 192.
    return V * PPI / RVUnitsPerInch(Units, UnitsPPI);
}

TRVCoord RVGetUnderlineWidth(TRVCoord Size) {
    // The sign of Size is ignored. The width jumps from 1 to 2 at size 23 and then grows without
    // steps: 38 gives 3.
    const TRVCoord A = std::fabs(Size);
    return A < 23 ? 1 : 2 + (A - 23) / 15;
}

// ---------------------------------------------------------------- text for output formats

String RVReplaceTabsWithSpaces(const String& S, Integer N) {
    if (S.find(u'\t') == String::npos) return S;
    String Out;
    Out.reserve(S.size());
    for (Char C : S) {
        // With N of 0 or less the tabs are simply removed.
        if (C != u'\t')
            Out += C;
        else if (N > 0)
            Out.append(static_cast<std::size_t>(N), u' ');
    }
    return Out;
}

String RVReplaceControlCharsW(const String& S) {
    String Out(S);
    for (Char& C : Out)
        if (C != u'\t' && IsControlW(C)) C = u'?';
    return Out;
}

String RVReplaceControlCharsKeepCRLFW(const String& S) {
    String Out(S);
    for (Char& C : Out)
        if (C != u'\t' && C != u'\n' && C != u'\r' && IsControlW(C)) C = u'?';
    return Out;
}

AnsiString RVReplaceControlCharsA(const AnsiString& S) {
    AnsiString Out(S);
    // The cast matters where char is signed: bytes from 128 up, such as those of UTF-8 text, would
    // otherwise compare as negative and be replaced.
    for (char& C : Out)
        if (static_cast<unsigned char>(C) < 32 && C != '\t') C = '?';
    return Out;
}

void RVReplaceCharsInSetW(String& S, Char Ch, const TRVAnsiCharSet& Set) {
    // Characters from 128 up are skipped before the cast, which would cut U+0141 down to the
    // letter A and match it by mistake.
    for (Char& C : S)
        if (C < 128 && Set.Contains(static_cast<unsigned char>(C))) C = Ch;
}

String RVEscapeXMLChars(const String& S) {
    String Out;
    Out.reserve(S.size());
    for (Char C : S)
        if (!AppendEntity(Out, C)) Out += (C != u'\t' && IsControlW(C)) ? u'?' : C;
    return Out;
}

String RVMakeHintAttribute(TRVSaveFormat Format, const String& Hint) {
    if (Hint.empty()) return String();
    switch (Format) {
        case rvsfHTML:
            return u"title=\"" + EscapeHTMLStrW(Hint) + u"\"";
        case rvsfRTF: {
            String H(Hint);
            // A double quote inside the hint would end the quoted argument early, so it becomes an
            // apostrophe.
            for (Char& C : H)
                if (C == u'"') C = u'\'';
            return u"\\o \"" + H + u"\"";
        }
        case rvsfDocX:
            return u"w:tooltip=\"" + RVEscapeXMLChars(Hint) + u"\"";
        default:
            return Hint;
    }
}

void RVAppendWithSeparatorW(String& S, const String& Add, const String& Sep) {
    // The separator goes only between two parts that are not empty: adding "a", an empty string
    // and "b" with ";" gives "a;b".
    if (S.empty())
        S = Add;
    else if (!Add.empty())
        S += Sep + Add;
}

void RVAppendWithSeparatorA(AnsiString& S, const AnsiString& Add, const AnsiString& Sep) {
    if (S.empty())
        S = Add;
    else if (!Add.empty())
        S += Sep + Add;
}

String RVIntToRoman(Integer N) {
    // The values must stay in descending order with the subtractive pairs among them, because the
    // loop takes the largest that fits: 1994 becomes M, CM, XC, IV.
    static const struct { Integer Value; const char16_t* Text; } Table[] = {
        {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
        {40, u"XL"}, {10, u"X"}, {9, u"IX"}, {5, u"V"}, {4, u"IV"}, {1, u"I"}};
    if (N <= 0) return rtl::IntToStr(N);
    String Out;
    for (const auto& E : Table)
        while (N >= E.Value) {
            Out += E.Text;
            N -= E.Value;
        }
    return Out;
}

String RVIntToAlpha(Integer N) {
    if (N <= 0) return rtl::IntToStr(N);
    String Out;
    while (N > 0) {
        // There is no digit for zero, so 1 is taken off before each division: 26 gives Z, 27 gives
        // AA and 28 gives AB. The last letter is found first, hence the insertion at the front.
        Out.insert(Out.begin(), static_cast<Char>(u'A' + (N - 1) % 26));
        N = (N - 1) / 26;
    }
    return Out;
}

String RVIntToGreek(Integer N) {
    if (N <= 0) return rtl::IntToStr(N);
    String Out;
    while (N > 0) {
        // The same scheme as RVIntToAlpha with 24 letters: 24 gives omega and 25 gives alpha
        // twice.
        const Integer Index = (N - 1) % 24;
        // Final sigma (U+03C2) is not a numbering letter: index 17 is the ordinary sigma.
        Out.insert(Out.begin(), static_cast<Char>(Index < 17 ? 0x03B1 + Index : 0x03C3 + Index - 17));
        N = (N - 1) / 24;
    }
    return Out;
}

String RVDecodeURL(const String& S, bool AllowCRLF) {
    const std::size_t Len = S.size();
    if (Len <= 2) return S;
    String Out;
    Out.reserve(Len);
    std::string Pending;   // bytes of consecutive escapes not yet decoded
    String PendingText;    // the escapes themselves, kept when the bytes are not UTF-8
    // Neighbouring escapes are decoded together because one character may take several bytes:
    // %C3%A9 is a single letter. A run that is not valid UTF-8 is kept whole in its escaped form.
    auto Flush = [&] {
        if (Pending.empty()) return;
        String Decoded;
        // Bytes that are not UTF-8 stay as their escapes, so nothing of the text is lost.
        Out += rtl::TryUTF8Decode(Pending, Decoded) ? Decoded : PendingText;
        Pending.clear();
        PendingText.clear();
    };
    // Only positions up to the third-last are examined: an escape needs two characters after
    // its '%', and plus signs in the last two positions stay as they are.
    std::size_t i = 0;
    for (; i + 2 < Len; ++i) {
        const Char C = S[i];
        const int Hi = C == u'%' ? rtl::HexDigitValue(S[i + 1]) : -1;
        const int Lo = Hi >= 0 ? rtl::HexDigitValue(S[i + 2]) : -1;
        if (Lo >= 0) {
            const int Value = Hi * 16 + Lo;
            if (AllowCRLF || (Value != 13 && Value != 10)) {
                Pending += static_cast<char>(Value);
                PendingText.append(S, i, 3);
                i += 2;
                continue;
            }
            // The bytes gathered so far must go out first to keep the order. The two digits after
            // this '%' are then copied as ordinary characters.
            Flush();
            Out += C;  // the escape of CR or LF stays as text
        } else {
            Flush();
            Out += C == u'+' ? u' ' : C;
        }
    }
    Flush();
    // When the text ends with a decoded escape, i equals Len here and nothing is added.
    Out.append(S, i, String::npos);
    return Out;
}

String RVEncodeURLChars(const String& S) {
    // The content of a data URL may be base64, where '+' is a digit, so it is left alone.
    if (S.rfind(u"data:", 0) == 0) return S;
    return PercentEncode(S, [](Char C) {
        // '%' and '+' are included because RVDecodeURL would read them as an escape and a blank.
        return C == u'\n' || C == u'\r' || C == u' ' || C == u'"' || C == u'%' || C == u'+';
    });
}

String RVEncodeURLWhitespace(const String& S) {
    // '%' is left alone, so escapes already present in S are not encoded a second time.
    return PercentEncode(S, [](Char C) { return C == u'\n' || C == u'\r' || C == u' '; });
}

bool RVIsRemoteLocation(const String& S) {
    if (S.compare(0, 2, u"//") == 0 || S.compare(0, 2, u"\\\\") == 0) return true;
    size_t colon = S.find(u':');
    if (colon == String::npos || colon < 2) return false;  // no scheme, or a drive letter
    // A character that no scheme may hold makes the colon part of a name: "dir/a:b" is not remote.
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = S[i];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                  c == u'-' || c == u'.';
        if (!ok) return false;
    }
    constexpr std::u16string_view File = u"file";
    if (colon != File.size()) return true;
    // Setting bit 0x20 lowers an ASCII letter, so "FILE:" is recognised as well.
    for (size_t i = 0; i < colon; ++i)
        if ((S[i] | 0x20) != File[i]) return true;
    return false;
}

String RVFileURLToPath(const String& S) {
    if (S.size() < 5 || rtl::LowerCase(S.substr(0, 5)) != u"file:") return S;
    std::size_t Start = 5;
    while (Start < S.size() && (S[Start] == u'/' || S[Start] == u'\\')) ++Start;
    String Rest = S.substr(Start);
    const bool DrivePath = Rest.size() >= 2 && Rest[1] == u':' &&
                           ((Rest[0] >= u'A' && Rest[0] <= u'Z') || (Rest[0] >= u'a' && Rest[0] <= u'z'));
    if (DrivePath) {
        for (Char& C : Rest)
            if (C == u'/') C = u'\\';
        return Rest;
    }
    // A local file of this system: a path from the root with '/' separators.
    for (Char& C : Rest)
        if (C == u'\\') C = u'/';
    return u"/" + Rest;
}

// ---------------------------------------------------------------- tags, objects and controls

bool RVIsNotVerticalFontName(const String& Name) { return !Name.empty() && Name[0] != u'@'; }

fmx::TPointF RVGetMousePos() { return fmx::GetCursorPos(); }
