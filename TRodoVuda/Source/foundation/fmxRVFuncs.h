// General engine routines: integer and floating-point scaling, coordinate comparison with a
// tolerance, rectangle helpers, resolution and unit conversions, text clean-up for output
// formats, hyperlink hints, list numbering strings and the URL codec.
#pragma once

#include <memory>
#include <utility>

#include "fmx/Types.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// Resolutions that convert lengths between the screen, an output device and the document
// (pixels per inch).
struct TRVScreenAndDevice {
    Integer ppixScreen = 96;
    Integer ppiyScreen = 96;
    Integer ppixDevice = 96;
    Integer ppiyDevice = 96;
    Integer ppiDocument = 96;
};
using PRVScreenAndDevice = TRVScreenAndDevice*;

// Units of document lengths (TRVLength).
enum TRVUnits { rvuInches = 0, rvuCentimeters = 1, rvuMillimeters = 2, rvuPicas = 3, rvuPixels = 4, rvuPoints = 5 };

// Document formats by number.
enum TRVSaveFormat { rvsfText = 0, rvsfHTML = 1, rvsfRTF = 2, rvsfRVF = 3, rvsfDocX = 4, rvsfMarkdown = 5, rvsfXML = 6 };

// A set of 8-bit characters.
using TRVAnsiCharSet = rtl::TSet<unsigned char, 256>;

// Coordinates are equal when they differ by at most this much.
inline constexpr double RVCoordTolerance = 0.001;

// ---------------------------------------------------------------- numbers and coordinates
// A × B / C rounded half away from zero (the product is exact); -1 when C is 0 or when the
// result does not fit an Integer.
Integer RVMulDiv(Integer A, Integer B, Integer C);
inline TRVCoord RVMulDivF(TRVCoord V, TRVCoord Num, TRVCoord Den) { return V * Num / Den; }
inline TRVCoord RVDivCoord(TRVCoord V, TRVCoord D) { return V / D; }
inline double RVDivFloat(double V, double D) { return V / D; }
inline TRVCoord RVFloatToCoord(double V) { return static_cast<TRVCoord>(V); }
inline float RVFloatToFontSize(double V) { return static_cast<float>(V); }
// Nearest integer, halves to even; values beyond the Integer range are held at its ends and NaN
// gives 0, so lengths from a damaged file never overflow.
Integer RVRoundToInteger(long double V);
Integer RVRoundCoord(TRVCoord V);
Integer RVRoundFloat(double V);
inline TRVCoord RVNonNegativeF(TRVCoord V) { return V < 0 ? 0 : V; }
bool RVCoordEqual(TRVCoord A, TRVCoord B);
bool RVCoordGreater(TRVCoord A, TRVCoord B);
bool RVCoordGreaterOrEqual(TRVCoord A, TRVCoord B);
bool RVCoordIsZero(TRVCoord V);
bool RVCoordIsNegative(TRVCoord V);
bool RVCoordIsPositive(TRVCoord V);
bool RVCoordIsZeroOrNegative(TRVCoord V);
bool RVCoordIsZeroOrPositive(TRVCoord V);
// -1 when A > B beyond the tolerance, 0 when equal within it, else 1.
Integer RVCompareCoords(TRVCoord A, TRVCoord B);
// Equality with the tolerance 0.01 used for font sizes in output formats.
bool RVFloatEqualCoarse(double A, double B);
inline Integer RVSign(Integer N) { return N > 0 ? 1 : (N < 0 ? -1 : 0); }

inline fmx::TRectF RVMakeRectFBounds(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
    return {Left, Top, Left + Width, Top + Height};
}
inline fmx::TRectF RVMakeRectF(TRVCoord Left, TRVCoord Top, TRVCoord Right, TRVCoord Bottom) {
    return {Left, Top, Right, Bottom};
}
inline fmx::TPointF RVMakePointF(TRVCoord X, TRVCoord Y) { return {X, Y}; }
inline fmx::TSizeF RVMakeSizeF(TRVCoord Width, TRVCoord Height) { return {Width, Height}; }
bool RVIsRectFZero(const fmx::TRectF& R);
inline void RVOffsetRectF(fmx::TRectF& R, TRVCoord DX, TRVCoord DY) { R.Offset(DX, DY); }
inline void RVInflateRectF(fmx::TRectF& R, TRVCoord DX, TRVCoord DY) { R.Inflate(DX, DY); }
inline bool RVIntersectRectF(fmx::TRectF& R, const fmx::TRectF& A, const fmx::TRectF& B) { return fmx::IntersectRect(R, A, B); }
inline bool RVUnionRectF(fmx::TRectF& R, const fmx::TRectF& A, const fmx::TRectF& B) { return fmx::UnionRect(R, A, B); }
// Half-open bounds with the coordinate tolerance: the left and top edges are inside, the right
// and bottom edges are not.
bool RVPointInBounds(TRVCoord X, TRVCoord Y, TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height);

// ---------------------------------------------------------------- resolutions and units
TRVCoord RVScreenToDeviceX(const TRVScreenAndDevice& SD, TRVCoord V);
TRVCoord RVScreenToDeviceY(const TRVScreenAndDevice& SD, TRVCoord V);
TRVCoord RVDocumentToDeviceX(const TRVScreenAndDevice& SD, TRVCoord V);
TRVCoord RVDocumentToDeviceY(const TRVScreenAndDevice& SD, TRVCoord V);
// A printed item's descent measured on the device, in the document units in which the formatter
// takes it (it scales it to the device itself); unchanged without a record or its resolutions.
TRVCoord RVPrintedDescentToDocument(const TRVScreenAndDevice* SD, TRVCoord Descent);
TRVCoord RVDeviceToScreenX(const TRVScreenAndDevice& SD, TRVCoord V);
TRVCoord RVDeviceToScreenY(const TRVScreenAndDevice& SD, TRVCoord V);
void RVDeviceToScreenRect(fmx::TRectF& R, const TRVScreenAndDevice& SD);
// Controls are laid out at 96 pixels per inch.
inline Integer RVGetControlPPI(const rtl::TObject* /*Control*/) { return 96; }
inline TRVCoord RVPixel96ToControl(const rtl::TObject* Control, TRVCoord V) { return V * RVGetControlPPI(Control) / 96; }
inline TRVCoord RVPixel96ToPPI(TRVCoord PPI, TRVCoord V) { return V * PPI / 96; }
// Units per inch; PPI serves rvuPixels; an unknown value counts as inches.
TRVLength RVUnitsPerInch(TRVUnits Units, TRVLength PPI);
// Rounded to the nearest integer, halves to even.
Integer RVUnitsToTwips(TRVUnits Units, TRVLength PPI, TRVLength V);
Integer RVUnitsToEMU(TRVUnits Units, TRVLength PPI, TRVLength V);
TRVLength RVTwipsToUnits(TRVLength Twips, TRVUnits Units, TRVLength PPI);
TRVLength RVConvertUnits(TRVLength V, TRVUnits FromUnits, TRVUnits ToUnits, TRVLength PPI);
TRVLength RVUnitsToPixels(TRVLength V, TRVUnits Units, TRVLength PPI, TRVLength UnitsPPI);
inline TRVCoord RVGetSubSuperScriptSize(TRVCoord Size) { return Size * 2 / 3; }
TRVCoord RVGetUnderlineWidth(TRVCoord Size);

// ---------------------------------------------------------------- text for output formats
String RVReplaceTabsWithSpaces(const String& S, Integer N);
String RVReplaceControlCharsW(const String& S);
String RVReplaceControlCharsKeepCRLFW(const String& S);
AnsiString RVReplaceControlCharsA(const AnsiString& S);
void RVReplaceCharsInSetW(String& S, Char Ch, const TRVAnsiCharSet& Set);
String RVEscapeXMLChars(const String& S);
String RVMakeHintAttribute(TRVSaveFormat Format, const String& Hint);
void RVAppendWithSeparatorW(String& S, const String& Add, const String& Sep);
void RVAppendWithSeparatorA(AnsiString& S, const AnsiString& Add, const AnsiString& Sep);
inline void RVAppendWithSpaceW(String& S, const String& Add) { RVAppendWithSeparatorW(S, Add, u" "); }
inline void RVAppendWithSpaceA(AnsiString& S, const AnsiString& Add) { RVAppendWithSeparatorA(S, Add, " "); }
String RVIntToRoman(Integer N);
String RVIntToAlpha(Integer N);
String RVIntToGreek(Integer N);
String RVDecodeURL(const String& S, bool AllowCRLF);
String RVEncodeURLChars(const String& S);
String RVEncodeURLWhitespace(const String& S);
// The local path of a "file:" URL: a drive path carried by a document ("file:///C:/a/b") keeps
// the drive form with backslashes; anything else becomes a path from the root with '/'.
String RVFileURLToPath(const String& S);
// An address the engine never fetches itself: a network path ("//host", "\\\\host") or a scheme
// of two or more characters other than "file:" ("http://...", "mailto:..."); a drive letter
// ("C:") is not a scheme.
bool RVIsRemoteLocation(const String& S);

// ---------------------------------------------------------------- tags, objects and controls
inline void RVCopyTag(const TRVTag& Src, TRVTag& Dest) { Dest = Src; }
inline bool RVAreTagsEqual(const TRVTag& A, const TRVTag& B) { return A == B; }
template <class T>
void RVFreeAndNil(std::unique_ptr<T>& Obj) { Obj.reset(); }
// True when both are null; false when one is; otherwise A's Equals(B).
template <class G>
bool RVGraphicsAreEqual(G* A, G* B) { return (A == nullptr || B == nullptr) ? A == B : A->Equals(B); }
inline void RVSwapA(AnsiString& A, AnsiString& B) { std::swap(A, B); }
bool RVIsNotVerticalFontName(const String& Name);
// The pointer position in screen coordinates.
fmx::TPointF RVGetMousePos();
inline fmx::TShiftState RVGetKeyboardShiftState() { return {}; }
