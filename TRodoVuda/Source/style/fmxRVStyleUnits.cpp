// Unit conversions of the style sheet. Arithmetic is done in long double (the 80-bit extended
// format on x86-64) in the order the conversions are defined, and rounded half to even.
#include <cmath>
#include <limits>

#include "style/fmxRVStyle.h"

#include "foundation/fmxRVFuncs.h"

namespace {

using LD = long double;

// Round half to even, held inside the Integer range (NaN gives 0).
Integer RoundInt(LD V) { return RVRoundToInteger(V); }

// Minimum rule for float results: a result below M in magnitude becomes ±M by the input's sign.
float MinRule(float Result, LD Input, float M) {
    // A zero input returns here untouched, so a minimum never turns a zero length into a visible
    // one.
    if (Input == 0) return Result;
    // The sign comes from Input, because a tiny Result may already have become zero. With M = 1, a
    // Result of 0.4 from a negative input gives -1. With M = 0 the test can't succeed, which
    // switches the rule off.
    if (std::fabs(Result) < M) return Input > 0 ? M : -M;
    return Result;
}

// Minimum rule 1 for integer results: 0 from a non-zero input becomes ±1.
Integer MinRule1(Integer Result, LD Input) {
    // The input is tested, not the rounded result, so an exact zero stays 0. Seven twips at 96
    // pixels per inch are 0.467, which rounds to 0 and is then raised to 1.
    if (Result == 0 && Input != 0) return Input > 0 ? 1 : -1;
    return Result;
}

// Stored as Single, raised to ±1 below 1 for a non-zero input, then rounded.
Integer SingleMinOneRound(LD V, LD Input) {
    // The cast to float comes before rounding and can change the outcome: 2.50000001 becomes
    // exactly 2.5 as a float and then rounds to the even 2, where rounding V directly would give
    // 3. Whole values above 16777216 may also lose their lowest digits.
    float f = static_cast<float>(V);
    if (Input != 0 && std::fabs(f) < 1) f = Input > 0 ? 1.f : -1.f;
    return RoundInt(f);
}

// Gives 0 for a value outside the enumeration. Callers divide or multiply by the result, so they
// test for 0 first.
LD UnitsPerInch(TRVStyleUnits U, LD UPPI) {
    switch (U) {
    case rvstuPixels: return UPPI;
    case rvstuTwips: return 1440;
    case rvstuEMU: return 914400;
    }
    return 0;
}

// Units per inch of a document unit; pixels counted at PPI.
LD RVUnitsF(TRVUnits U, LD PPI) {
    switch (U) {
    case rvuInches: return 1;
    // The L suffix keeps the constants at long double precision. A plain 2.54 would bring the
    // error of a double into each conversion.
    case rvuCentimeters: return 2.54L;
    case rvuMillimeters: return 25.4L;
    case rvuPicas: return 6;
    case rvuPixels: return PPI;
    case rvuPoints: return 72;
    }
    // An unknown unit counts as inches, so callers that divide by the factor don't meet a zero
    // from this path.
    return 1;
}

}  // namespace

// The result stays fractional. PixelsPerInch is the target density, while a length held in pixels
// is counted at UnitsPixelsPerInch and rescaled by the ratio of the two. 720 twips at 96 give 48.
float TRVStyle::GetAsPixels(TRVStyleLength Value, float PixelsPerInch, float MinNonZeroValue) const {
    LD r;
    switch (Units()) {
    case rvstuPixels: r = static_cast<LD>(Value) * PixelsPerInch / UnitsPixelsPerInch(); break;
    case rvstuTwips: r = PixelsPerInch * (static_cast<LD>(Value) / 1440); break;
    case rvstuEMU: r = PixelsPerInch * (static_cast<LD>(Value) / 914400); break;
    default: return 0;
    }
    return MinRule(static_cast<float>(r), Value, MinNonZeroValue);
}

// With a device, its ppixDevice sets the density and PixelsPerInch is ignored; without one, the
// call falls back to GetAsPixels. 720 twips are half an inch, so a device with 300 pixels per inch
// gives 150.
float TRVStyle::GetAsDevicePixelsX(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
    float MinNonZeroValue, bool Aligned) const {
    (void)Aligned;  // callers pass it false, or true with no minimum, where it changes nothing
    if (!PSaD) return GetAsPixels(Value, PixelsPerInch, MinNonZeroValue);
    LD upi = UnitsPerInch(Units(), UnitsPixelsPerInch());
    if (upi == 0) return 0;
    return MinRule(static_cast<float>(static_cast<LD>(Value) / upi * PSaD->ppixDevice), Value, MinNonZeroValue);
}

float TRVStyle::GetAsDevicePixelsX(TRVStyleLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue,
    bool Aligned) const {
    // The 0 for PixelsPerInch is never read, since the address of a reference isn't null.
    return GetAsDevicePixelsX(Value, &SaD, 0, MinNonZeroValue, Aligned);
}

// Kept apart from the X version because a device may have different horizontal and vertical
// densities; this one scales by ppiyDevice.
float TRVStyle::GetAsDevicePixelsY(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
    float MinNonZeroValue, bool Aligned) const {
    (void)Aligned;
    if (!PSaD) return GetAsPixels(Value, PixelsPerInch, MinNonZeroValue);
    LD upi = UnitsPerInch(Units(), UnitsPixelsPerInch());
    if (upi == 0) return 0;
    return MinRule(static_cast<float>(static_cast<LD>(Value) / upi * PSaD->ppiyDevice), Value, MinNonZeroValue);
}

float TRVStyle::GetAsDevicePixelsY(TRVStyleLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue,
    bool Aligned) const {
    return GetAsDevicePixelsY(Value, &SaD, 0, MinNonZeroValue, Aligned);
}

// The target density is fixed at 96 whatever the sheet uses. 50 twips are 3.33 and give 3; 5 twips
// are 0.33 and are raised to 1.
TRVPixel96Length TRVStyle::GetAsHTMLPixels(TRVStyleLength Value) const {
    LD v = Value;
    switch (Units()) {
    case rvstuPixels: return SingleMinOneRound(v * 96 / UnitsPixelsPerInch(), v);
    case rvstuTwips: return SingleMinOneRound(v / 1440 * 96, v);
    case rvstuEMU: return SingleMinOneRound(v / 914400 * 96, v);
    }
    return 0;
}

TRVPixelLength TRVStyle::GetAsStandardPixels(TRVStyleLength Value) const {
    LD v = Value;
    switch (Units()) {
    // Returned as it is, so a pixel length avoids the trip through float that the other two units
    // take.
    case rvstuPixels: return Value;
    case rvstuTwips: return SingleMinOneRound(UnitsPixelsPerInch() * (v / 1440), v);
    case rvstuEMU: return SingleMinOneRound(UnitsPixelsPerInch() * (v / 914400), v);
    }
    return 0;
}

// The unit comes from AUnits, not from the sheet, and the value is rounded straight from long
// double.
TRVPixelLength TRVStyle::GetAsStandardPixelsEx(TRVStyleLength Value, TRVStyleUnits AUnits,
    Integer MinNonZeroValue) const {
    Integer r;
    switch (AUnits) {
    case rvstuPixels: return Value;
    case rvstuTwips: r = RoundInt(UnitsPixelsPerInch() * (static_cast<LD>(Value) / 1440)); break;
    case rvstuEMU: r = RoundInt(UnitsPixelsPerInch() * (static_cast<LD>(Value) / 914400)); break;
    default: return 0;
    }
    // The minimum replaces only a result that rounded to 0; it doesn't lift small non-zero
    // results. At 96 with a minimum of 5, 7 twips (0.467) give 5, but 10 twips (0.667) give 1.
    if (r == 0 && Value != 0) r = Value > 0 ? MinNonZeroValue : -MinNonZeroValue;
    return r;
}

// No minimum applies, so a small length can become 0: 300 EMU are 0.47 twips. The divisor 635 is
// 914400 / 1440, the EMU in one twip.
Integer TRVStyle::GetAsTwipsEx(TRVStyleLength Value, TRVStyleUnits AUnits) const {
    switch (AUnits) {
    case rvstuPixels: return RoundInt(static_cast<LD>(Value) / UnitsPixelsPerInch() * 1440);
    case rvstuTwips: return Value;
    case rvstuEMU: return RoundInt(static_cast<LD>(Value) / 635);
    }
    return 0;
}

Integer TRVStyle::GetAsEMUEx(TRVStyleLength Value, TRVStyleUnits AUnits) const {
    switch (AUnits) {
    case rvstuPixels: return RoundInt(static_cast<LD>(Value) / UnitsPixelsPerInch() * 914400);
    // Widened before multiplying, so the product can't overflow Integer arithmetic; RoundInt then
    // holds it within range.
    case rvstuTwips: return RoundInt(static_cast<LD>(Value) * 635);
    case rvstuEMU: return Value;
    }
    return 0;
}

// Not rounded to whole points: 30 twips give 1.5. A point is 20 twips or 12700 EMU.
TRVLength TRVStyle::GetAsPoints(TRVStyleLength Value) const {
    switch (Units()) {
    case rvstuPixels: return static_cast<LD>(Value) / UnitsPixelsPerInch() * 72;
    case rvstuTwips: return static_cast<LD>(Value) / 20;
    case rvstuEMU: return static_cast<LD>(Value) / 12700;
    }
    return 0;
}

// Reads Value in the sheet's current Units(), so it must be called before those units are
// switched.
TRVStyleLength TRVStyle::GetAsDifferentUnits(TRVStyleLength Value, TRVStyleUnits AUnits) const {
    switch (AUnits) {
    case rvstuPixels: return GetAsStandardPixels(Value);
    case rvstuTwips: return GetAsTwips(Value);
    case rvstuEMU: return GetAsEMU(Value);
    }
    return 0;
}

TRVStyleLength TRVStyle::GetAsDifferentUnitsEx(TRVStyleLength Value, TRVStyleUnits OldUnits,
    TRVStyleUnits NewUnits) const {
    switch (OldUnits) {
    case rvstuPixels:
        switch (NewUnits) {
        case rvstuPixels: return Value;
        case rvstuTwips: return StandardPixelsToTwips(Value);
        // Through whole twips: pixels become EMU in steps of 635.
        case rvstuEMU: return RoundInt(static_cast<LD>(StandardPixelsToTwips(Value)) * 635);
        }
        break;
    case rvstuTwips:
        switch (NewUnits) {
        case rvstuPixels: return TwipsToStandardPixels(Value);
        case rvstuTwips: return Value;
        case rvstuEMU: return RoundInt(static_cast<LD>(Value) * 635);
        }
        break;
    case rvstuEMU:
        switch (NewUnits) {
        // Rounds twice, first to whole twips. 300 EMU become 0 twips and so 0 pixels, while
        // EMUToStandardPixels would raise the same length to 1.
        case rvstuPixels: return TwipsToStandardPixels(RoundInt(static_cast<LD>(Value) / 635));
        case rvstuTwips: return RoundInt(static_cast<LD>(Value) / 635);
        case rvstuEMU: return Value;
        }
        break;
    }
    return 0;
}

TRVLength TRVStyle::GetAsRVUnitsEx(TRVStyleLength Value, TRVStyleUnits AUnits, TRVUnits RVUnits) const {
    // Returning early also avoids the rounding to twips below. At 110 pixels per inch, 1 pixel
    // would become 13 twips and come back as 0.993.
    if (AUnits == rvstuPixels && RVUnits == rvuPixels) return Value;
    LD F = RVUnitsF(RVUnits, UnitsPixelsPerInch());
    if (AUnits == rvstuEMU) return static_cast<LD>(Value) * F / 914400;
    if (AUnits != rvstuPixels && AUnits != rvstuTwips) return 0;
    // Pixels pass through whole twips here. At 110 pixels per inch, 1 pixel is 13.09 twips, cut to
    // 13, which gives 0.65 points.
    LD T = GetAsTwipsEx(Value, AUnits);
    return T * F / 1440;
}

// Takes the pixel density as an argument instead of reading the sheet's. Only the pixel case needs
// the minimum, as the step to EMU multiplies and can't shrink a length to 0.
TRVStyleLength TRVStyle::TwipsToUnitsExEx(Integer Value, TRVStyleUnits AUnits, Integer AUnitsPixelsPerInch) {
    switch (AUnits) {
    case rvstuPixels: return MinRule1(RoundInt(static_cast<LD>(Value) / 1440 * AUnitsPixelsPerInch), Value);
    case rvstuTwips: return Value;
    case rvstuEMU: return RoundInt(static_cast<LD>(Value) * 635);
    }
    return 0;
}

TRVStyleLength TRVStyle::EMUToUnitsExEx(Integer Value, TRVStyleUnits AUnits, Integer AUnitsPixelsPerInch) {
    switch (AUnits) {
    case rvstuPixels: return MinRule1(RoundInt(static_cast<LD>(Value) / 914400 * AUnitsPixelsPerInch), Value);
    // No minimum here, unlike the pixel case: 300 EMU give 0 twips but 1 pixel.
    case rvstuTwips: return RoundInt(static_cast<LD>(Value) / 635);
    case rvstuEMU: return Value;
    }
    return 0;
}

// PixelsPerInch is the density Value was measured at and is used as a divisor, so it must not be
// zero. 48 pixels at 96 give 720 twips.
TRVStyleLength TRVStyle::PixelsToUnitsEx(float Value, float PixelsPerInch, TRVStyleUnits AUnits) const {
    LD upi = UnitsPerInch(AUnits, UnitsPixelsPerInch());
    if (upi == 0) return 0;
    return RoundInt(static_cast<LD>(Value) / PixelsPerInch * upi);
}

TRVStyleLength TRVStyle::StandardPixelsToUnits(TRVPixelLength Value) const {
    switch (Units()) {
    case rvstuPixels: return Value;
    case rvstuTwips: return StandardPixelsToTwips(Value);
    case rvstuEMU: return StandardPixelsToEMU(Value);
    }
    return 0;
}

// The reverse of GetAsDifferentUnits: AUnits is the source and the sheet's unit the target. A
// round trip may not restore the length: at 96, 7 twips become 1 pixel, which comes back as 15
// twips.
TRVStyleLength TRVStyle::DifferentUnitsToUnits(TRVStyleLength Value, TRVStyleUnits AUnits) const {
    switch (AUnits) {
    case rvstuPixels: return StandardPixelsToUnits(Value);
    case rvstuTwips: return TwipsToUnits(Value);
    case rvstuEMU: return EMUToUnits(Value);
    }
    return 0;
}

TRVStyleLength TRVStyle::RVUnitsToUnits(TRVLength Value, TRVUnits RVUnits, Integer ARVUnitsPixelsPerInch) const {
    // A density of zero or less stands for the sheet's own.
    if (ARVUnitsPixelsPerInch <= 0) ARVUnitsPixelsPerInch = UnitsPixelsPerInch();
    return RVUnitsToUnitsEx(Value, RVUnits, Units(), ARVUnitsPixelsPerInch);
}

TRVStyleLength TRVStyle::RVUnitsToUnitsEx(TRVLength Value, TRVUnits RVUnits, TRVStyleUnits AUnits,
    Integer ARVUnitsPixelsPerInch) const {
    // Repeated here because this method can also be called directly, without RVUnitsToUnits.
    if (ARVUnitsPixelsPerInch < 1) ARVUnitsPixelsPerInch = UnitsPixelsPerInch();
    // Pixels to pixels is a rescaling between two densities: 10 pixels counted at 96 become 15 on
    // a sheet with 144.
    if (AUnits == rvstuPixels && RVUnits == rvuPixels)
        return RoundInt(UnitsPixelsPerInch() * (Value / ARVUnitsPixelsPerInch));
    LD F = RVUnitsF(RVUnits, ARVUnitsPixelsPerInch);
    // EMU are computed directly to keep their finer step. One millimetre is exactly 36000 EMU;
    // through whole twips it would be 57 * 635 = 36195.
    if (AUnits == rvstuEMU) return RoundInt(Value * 914400 / F);
    // Other targets go through whole twips, so one millimetre (56.69 twips) is already 57 before
    // the final conversion.
    Integer T = RoundInt(Value * 1440 / F);
    return TwipsToUnitsEx(T, AUnits);
}

// Applies no minimum, so a small length may come out well below one pixel.
float TRVStyle::StandardPixelsToPixels(TRVPixelLength Value, float PixelsPerInch) const {
    return static_cast<float>(static_cast<LD>(Value) / UnitsPixelsPerInch() * PixelsPerInch);
}

float TRVStyle::HTMLPixelsToPixels(TRVPixel96Length Value, float PixelsPerInch) const {
    return static_cast<float>(static_cast<LD>(Value) / 96 * PixelsPerInch);
}

TRVPixelLength TRVStyle::PixelsToStandardPixels(float Value, float PixelsPerInch) const {
    return RoundInt(UnitsPixelsPerInch() * (static_cast<LD>(Value) / PixelsPerInch));
}

// No minimum, unlike GetAsHTMLPixels: on a sheet with 240 pixels per inch, 1 pixel is 0.4 and
// gives 0.
TRVPixel96Length TRVStyle::StandardPixelsToHTMLPixels(TRVPixelLength Value) const {
    return RoundInt(StandardPixelsToPixels(Value, 96));
}

float TRVStyle::StandardPixelsToDevicePixelsX(TRVPixelLength Value, const TRVScreenAndDevice& SaD,
    float MinNonZeroValue) const {
    return MinRule(static_cast<float>(static_cast<LD>(Value) / UnitsPixelsPerInch() * SaD.ppixDevice), Value,
                   MinNonZeroValue);
}

float TRVStyle::StandardPixelsToDevicePixelsX(TRVPixelLength Value, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinNonZeroValue) const {
    if (PSaD) return StandardPixelsToDevicePixelsX(Value, *PSaD, MinNonZeroValue);
    // MinNonZeroValue has no effect without a device.
    return StandardPixelsToPixels(Value, PixelsPerInch);
}

float TRVStyle::StandardPixelsToDevicePixelsY(TRVPixelLength Value, const TRVScreenAndDevice& SaD,
    float MinNonZeroValue) const {
    return MinRule(static_cast<float>(static_cast<LD>(Value) / UnitsPixelsPerInch() * SaD.ppiyDevice), Value,
                   MinNonZeroValue);
}

float TRVStyle::StandardPixelsToDevicePixelsY(TRVPixelLength Value, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinNonZeroValue) const {
    if (PSaD) return StandardPixelsToDevicePixelsY(Value, *PSaD, MinNonZeroValue);
    return StandardPixelsToPixels(Value, PixelsPerInch);
}

// At 96 a pixel is exactly 15 twips and nothing is lost; at other densities the result may be
// rounded.
Integer TRVStyle::StandardPixelsToTwips(TRVPixelLength Value) const {
    return RoundInt(static_cast<LD>(Value) / UnitsPixelsPerInch() * 1440);
}

Integer TRVStyle::StandardPixelsToEMU(TRVPixelLength Value) const {
    return RoundInt(static_cast<LD>(Value) / UnitsPixelsPerInch() * 914400);
}

// A non-zero length gives at least one pixel in magnitude, so converting it doesn't make it
// vanish.
TRVPixelLength TRVStyle::TwipsToStandardPixels(Integer Value) const {
    return MinRule1(RoundInt(UnitsPixelsPerInch() * (static_cast<LD>(Value) / 1440)), Value);
}

TRVPixelLength TRVStyle::EMUToStandardPixels(Integer Value) const {
    return MinRule1(RoundInt(UnitsPixelsPerInch() * (static_cast<LD>(Value) / 914400)), Value);
}

TRVPixelLength TRVStyle::RVUnitsToStandardPixels(TRVLength Value, TRVUnits RVUnits) const {
    if (RVUnits == rvuPixels) return RoundInt(Value);
    Integer uppi = UnitsPixelsPerInch();
    LD F = RVUnitsF(RVUnits, uppi);
    // The length is first rounded to whole twips at 96 and to whole EMU at other densities. The
    // minimum looks at that rounded value, not at Value: 0.01 points are 0.2 twips and give 0 at
    // 96, but at 120 they are 127 EMU and give 1.
    if (uppi == 96) {
        Integer T = RoundInt(Value * 1440 / F);
        return MinRule1(RoundInt(static_cast<LD>(T) / 1440 * uppi), T);
    }
    Integer E = RoundInt(Value * 914400 / F);
    return MinRule1(RoundInt(static_cast<LD>(E) / 914400 * uppi), E);
}

TRVLength TRVStyle::StandardPixelsToRVUnits(TRVPixelLength Value, TRVUnits RVUnits) const {
    if (RVUnits == rvuPixels) return Value;
    Integer uppi = UnitsPixelsPerInch();
    LD F = RVUnitsF(RVUnits, uppi);
    // Uses the same intermediate steps as RVUnitsToStandardPixels. At 96, 1 pixel is 15 twips or
    // 0.75 points; at 144 it is 6350 EMU or 0.5 points.
    if (uppi == 96) {
        Integer T = RoundInt(static_cast<LD>(Value) / uppi * 1440);
        return T * F / 1440;
    }
    Integer E = RoundInt(static_cast<LD>(Value) / uppi * 914400);
    return E * F / 914400;
}

void TRVStyle::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
    TRVStyleUnits old = Units();
    if (NewUnits == old) return;
    // Must run while the sheet still has its old units, since GetAsDifferentUnits reads the
    // current Units().
    SetDefTabWidth(GetAsDifferentUnits(DefTabWidth(), NewUnits));
    // The invalid item is converted by a call of its own, made only when HasInvalidItem reports
    // one.
    if (FTextStyles->HasInvalidItem()) FTextStyles->InvalidItem()->ConvertToDifferentUnits(this, old, NewUnits);
    if (FParaStyles->HasInvalidItem()) FParaStyles->InvalidItem()->ConvertToDifferentUnits(this, old, NewUnits);
    FTextStyles->ConvertToDifferentUnits(this, old, NewUnits);
    FParaStyles->ConvertToDifferentUnits(this, old, NewUnits);
    FListStyles->ConvertToDifferentUnits(this, old, NewUnits);
    // A sheet that uses a main sheet's settings leaves the shared templates alone.
    if (!FMainRVStyle) StyleTemplates()->ConvertToDifferentUnits(old, NewUnits);
    // Switched last, after the stored lengths have been converted. Set earlier, a tab width of 720
    // twips would be read as 720 of the new unit.
    SetUnits(NewUnits);
}
