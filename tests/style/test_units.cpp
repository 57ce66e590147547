// Unit conversions of the style sheet, as one table of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "StyleTestUtil.h"

namespace {

// One row of the conversion table: the state a style sheet starts in, the call to make on it, and
// the result that call has to give. Rows are filled by position in braces, so reordering these
// members would silently shift values or break every row.
struct UnitCase {
    // Shown only when a check in the row fails. Rows pass string literals, so the bare pointer
    // stays valid for the whole test.
    const char* Name;
    // The unit the sheet is set to before the call. Calls that name their own unit, such as
    // GetAsTwipsEx(952, rvstuEMU) on a pixel sheet, take the number in that unit instead.
    TRVStyleUnits Units;
    // Pixels per inch given to the sheet, which fixes the size of its pixels. At 96 one pixel is
    // 1440 / 96 = 15 twips, at 72 it is 20, and 60 pixels at 120 become 60 * 96 / 120 = 48 HTML
    // pixels.
    Integer UPPI;
    // The long double return type lets integer and floating-point conversions share one table. The
    // sheet comes in as a non-const reference because the whole-sheet rows change it before they
    // read DefTabWidth back.
    std::function<long double(TRVStyle&)> Compute;
    // Fractions that binary cannot hold exactly need the L suffix, as in 2.54L, or they would be
    // rounded to double before being stored here.
    long double Expected;
    // Rows that leave this out get 0, which selects an exact comparison. Rows whose result is an
    // inexact fraction, such as 96 / 914400, give a small margin instead.
    long double Tolerance = 0;
};

// The rows pin down rounding as well as factors. With 635 EMU in a twip, 952 EMU is 1.499 twips
// and gives 1, while 953 gives 2; ties go to even, so 2.5 pixels give 2 and 3.5 give 4. Where a
// minimum applies, a nonzero length does not vanish and keeps its sign: 7 twips is 0.47 pixel yet
// gives 1, -7 gives -1, and 0 stays 0. PixelsToUnits has no such minimum, so 0.1 pixel becomes 0.
TEST(StyleUnits, ConversionTable) {
    // The device has 600 dots per inch across and 300 down. As these differ, mixing up the axes
    // changes the result: 1440 twips, one inch, must give 600 for X and 300 for Y. Some lambdas
    // below capture this object by reference, so it has to be declared before the table and
    // outlive it.
    const TRVScreenAndDevice printer{96, 96, 600, 300, 96};
    // The whole-sheet rows at the end follow one length through successive conversions: 48 pixels
    // * 15 = 720 twips, 720 * 635 = 457200 EMU, and 457200 / 9525 = 48 pixels again, so the round
    // trip loses nothing.
    const UnitCase cases[] = {
        // From style units.
        {"GetAsTwips(1) px", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsTwips(1); }, 15},
        {"GetAsEMU(1) px", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsEMU(1); }, 9525},
        {"GetAsPoints(4) px", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsPoints(4); }, 3},
        {"GetAsPoints(30) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsPoints(30); }, 1.5},
        {"GetAsPoints(25400) EMU", rvstuEMU, 96, [](TRVStyle& s) { return s.GetAsPoints(25400); }, 2},
        {"GetAsStandardPixels(7) twips, minimum 1", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(7); }, 1},
        {"GetAsStandardPixels(-7) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(-7); }, -1},
        {"GetAsStandardPixels(0) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(0); }, 0},
        {"GetAsStandardPixels(15) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(15); }, 1},
        {"GetAsStandardPixels(30) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(30); }, 2},
        {"GetAsStandardPixels(45) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(45); }, 3},
        {"GetAsStandardPixels(22) twips, 1.47", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsStandardPixels(22); }, 1},
        {"GetAsStandardPixels(37) px stays", rvstuPixels, 120, [](TRVStyle& s) { return s.GetAsStandardPixels(37); }, 37},
        {"GetAsStandardPixelsEx(7, twips, 3) minimum 3", rvstuPixels, 96,
         [](TRVStyle& s) { return s.GetAsStandardPixelsEx(7, rvstuTwips, 3); }, 3},
        {"GetAsHTMLPixels(60) at 120", rvstuPixels, 120, [](TRVStyle& s) { return s.GetAsHTMLPixels(60); }, 48},
        {"GetAsHTMLPixels(1) EMU, minimum 1", rvstuEMU, 96, [](TRVStyle& s) { return s.GetAsHTMLPixels(1); }, 1},
        {"GetAsTwipsEx(952, EMU) 1.499", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsTwipsEx(952, rvstuEMU); }, 1},
        {"GetAsTwipsEx(953, EMU)", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsTwipsEx(953, rvstuEMU); }, 2},
        {"GetAsTwipsEx(1905, EMU) exact", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsTwipsEx(1905, rvstuEMU); }, 3},
        {"GetAsEMUEx(2, twips)", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsEMUEx(2, rvstuTwips); }, 1270},
        {"GetAsPixels(1,96,1) EMU minimum", rvstuEMU, 96, [](TRVStyle& s) { return s.GetAsPixels(1, 96, 1); }, 1},
        {"GetAsPixels(1,96,0) EMU true value", rvstuEMU, 96, [](TRVStyle& s) { return s.GetAsPixels(1, 96, 0); },
         96.0L / 914400, 1e-9L},
        {"GetAsPixels(-1,96,0.5) twips minimum", rvstuTwips, 96, [](TRVStyle& s) { return s.GetAsPixels(-1, 96, 0.5f); }, -0.5},
        {"GetAsPixels(48,192,0) px", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsPixels(48, 192, 0); }, 96},
        {"GetAsDevicePixelsX(1440) twips at 600", rvstuTwips, 96,
         [&](TRVStyle& s) { return s.GetAsDevicePixelsX(1440, printer, 0, false); }, 600},
        {"GetAsDevicePixelsY(1440) twips at 300", rvstuTwips, 96,
         [&](TRVStyle& s) { return s.GetAsDevicePixelsY(1440, printer, 0, false); }, 300},
        {"GetAsDevicePixelsX null record = GetAsPixels", rvstuPixels, 96,
         [](TRVStyle& s) { return s.GetAsDevicePixelsX(10, nullptr, 192, 0, false); }, 20},
        {"GetAsDifferentUnitsEx(1, px, EMU) through twips", rvstuPixels, 96,
         [](TRVStyle& s) { return s.GetAsDifferentUnitsEx(1, rvstuPixels, rvstuEMU); }, 9525},
        {"GetAsDifferentUnitsEx(1, px, EMU) at 72 through twips", rvstuPixels, 72,
         [](TRVStyle& s) { return s.GetAsDifferentUnitsEx(1, rvstuPixels, rvstuEMU); }, 20 * 635},
        {"GetAsDifferentUnitsEx(635, EMU, px) minimum", rvstuPixels, 96,
         [](TRVStyle& s) { return s.GetAsDifferentUnitsEx(635, rvstuEMU, rvstuPixels); }, 1},
        {"GetAsDifferentUnitsEx(1, twips, px) minimum", rvstuPixels, 96,
         [](TRVStyle& s) { return s.GetAsDifferentUnitsEx(1, rvstuTwips, rvstuPixels); }, 1},
        {"GetAsRVUnits(96, inches) px", rvstuPixels, 96, [](TRVStyle& s) { return s.GetAsRVUnits(96, rvuInches); }, 1},
        {"GetAsRVUnits(914400, cm) EMU", rvstuEMU, 96, [](TRVStyle& s) { return s.GetAsRVUnits(914400, rvuCentimeters); },
         2.54L, 1e-12L},
        {"GetAsRVUnits(7, pixels) px unchanged", rvstuPixels, 120, [](TRVStyle& s) { return s.GetAsRVUnits(7, rvuPixels); }, 7},
        // To style units.
        {"TwipsToUnitsExEx(1, px, 96) minimum", rvstuPixels, 96,
         [](TRVStyle&) { return TRVStyle::TwipsToUnitsExEx(1, rvstuPixels, 96); }, 1},
        {"TwipsToUnitsExEx(-1, px, 96)", rvstuPixels, 96,
         [](TRVStyle&) { return TRVStyle::TwipsToUnitsExEx(-1, rvstuPixels, 96); }, -1},
        {"TwipsToUnitsExEx(2, EMU)", rvstuPixels, 96, [](TRVStyle&) { return TRVStyle::TwipsToUnitsExEx(2, rvstuEMU, 96); }, 1270},
        {"EMUToUnitsExEx(9525, px, 96)", rvstuPixels, 96,
         [](TRVStyle&) { return TRVStyle::EMUToUnitsExEx(9525, rvstuPixels, 96); }, 1},
        {"EMUToUnitsExEx(1, px, 96) minimum", rvstuPixels, 96,
         [](TRVStyle&) { return TRVStyle::EMUToUnitsExEx(1, rvstuPixels, 96); }, 1},
        {"EMUToUnits(1905) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.EMUToUnits(1905); }, 3},
        {"PixelsToUnits(0.1, 96) px, no minimum", rvstuPixels, 96, [](TRVStyle& s) { return s.PixelsToUnits(0.1f, 96); }, 0},
        {"PixelsToUnits(1, 96) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.PixelsToUnits(1, 96); }, 15},
        {"HTMLPixelsToUnits(96) at 120", rvstuPixels, 120, [](TRVStyle& s) { return s.HTMLPixelsToUnits(96); }, 120},
        {"StandardPixelsToUnits(2) EMU", rvstuEMU, 96, [](TRVStyle& s) { return s.StandardPixelsToUnits(2); }, 19050},
        {"DifferentUnitsToUnits(15 twips) px", rvstuPixels, 96,
         [](TRVStyle& s) { return s.DifferentUnitsToUnits(15, rvstuTwips); }, 1},
        {"RVUnitsToUnits(1 inch, 0) px", rvstuPixels, 96, [](TRVStyle& s) { return s.RVUnitsToUnits(1, rvuInches, 0); }, 96},
        {"RVUnitsToUnits(1 inch, 0) twips", rvstuTwips, 96, [](TRVStyle& s) { return s.RVUnitsToUnits(1, rvuInches, 0); }, 1440},
        {"RVUnitsToUnits(1 inch, 0) EMU", rvstuEMU, 96, [](TRVStyle& s) { return s.RVUnitsToUnits(1, rvuInches, 0); }, 914400},
        {"RVUnitsToUnits(48 px at 48) px at 96", rvstuPixels, 96,
         [](TRVStyle& s) { return s.RVUnitsToUnits(48, rvuPixels, 48); }, 96},
        {"HTMLRVUnitsToUnits(96 px) twips", rvstuTwips, 120, [](TRVStyle& s) { return s.HTMLRVUnitsToUnits(96, rvuPixels); }, 1440},
        // Pixel kinds.
        {"RVUnitsToStandardPixels(2.5 px) tie to even", rvstuPixels, 96,
         [](TRVStyle& s) { return s.RVUnitsToStandardPixels(2.5L, rvuPixels); }, 2},
        {"RVUnitsToStandardPixels(3.5 px) tie to even", rvstuPixels, 96,
         [](TRVStyle& s) { return s.RVUnitsToStandardPixels(3.5L, rvuPixels); }, 4},
        {"RVUnitsToStandardPixels(1 pt) at 96", rvstuPixels, 96,
         [](TRVStyle& s) { return s.RVUnitsToStandardPixels(1, rvuPoints); }, 1},
        {"RVUnitsToStandardPixels(0.001 inch) at 120 through EMU, minimum 1", rvstuPixels, 120,
         [](TRVStyle& s) { return s.RVUnitsToStandardPixels(0.001L, rvuInches); }, 1},
        {"StandardPixelsToRVUnits(96, inches)", rvstuPixels, 96,
         [](TRVStyle& s) { return s.StandardPixelsToRVUnits(96, rvuInches); }, 1, 1e-15L},
        {"StandardPixelsToRVUnits(120, points) at 120", rvstuPixels, 120,
         [](TRVStyle& s) { return s.StandardPixelsToRVUnits(120, rvuPoints); }, 72, 1e-12L},
        {"StandardPixelsToTwips(1)", rvstuPixels, 96, [](TRVStyle& s) { return s.StandardPixelsToTwips(1); }, 15},
        {"StandardPixelsToEMU(1)", rvstuPixels, 96, [](TRVStyle& s) { return s.StandardPixelsToEMU(1); }, 9525},
        {"TwipsToStandardPixels(-3) minimum", rvstuPixels, 96, [](TRVStyle& s) { return s.TwipsToStandardPixels(-3); }, -1},
        {"EMUToStandardPixels(28575)", rvstuPixels, 96, [](TRVStyle& s) { return s.EMUToStandardPixels(28575); }, 3},
        {"StandardPixelsToPixels(10, 192)", rvstuPixels, 96, [](TRVStyle& s) { return s.StandardPixelsToPixels(10, 192); }, 20},
        {"HTMLPixelsToPixels(96, 300)", rvstuPixels, 120, [](TRVStyle& s) { return s.HTMLPixelsToPixels(96, 300); }, 300},
        {"PixelsToStandardPixels(300, 600)", rvstuPixels, 96,
         [](TRVStyle& s) { return s.PixelsToStandardPixels(300, 600); }, 48},
        {"StandardPixelsToHTMLPixels(120) at 120", rvstuPixels, 120,
         [](TRVStyle& s) { return s.StandardPixelsToHTMLPixels(120); }, 96},
        {"StandardPixelsToDevicePixelsY(96) at 300", rvstuPixels, 96,
         [&](TRVStyle& s) { return s.StandardPixelsToDevicePixelsY(96, printer, 0); }, 300},
        {"StandardPixelsToDevicePixelsX(null, 192)", rvstuPixels, 96,
         [](TRVStyle& s) { return s.StandardPixelsToDevicePixelsX(3, nullptr, 192, 0); }, 6},
        // Whole-sheet conversion of DefTabWidth 48 at 96 pixels per inch.
        {"ConvertToTwips: DefTabWidth", rvstuPixels, 96, [](TRVStyle& s) { s.ConvertToTwips(); return s.DefTabWidth(); }, 720},
        {"ConvertToTwips then EMU", rvstuPixels, 96,
         [](TRVStyle& s) { s.ConvertToTwips(); s.ConvertToEMU(); return s.DefTabWidth(); }, 457200},
        {"twips, EMU, then pixels", rvstuPixels, 96,
         [](TRVStyle& s) { s.ConvertToTwips(); s.ConvertToEMU(); s.ConvertToPixels(); return s.DefTabWidth(); }, 48},
        {"ConvertToPixels when already pixels", rvstuPixels, 96,
         [](TRVStyle& s) { s.ConvertToPixels(); return s.DefTabWidth(); }, 48},
        {"Conversion keeps UnitsPixelsPerInch", rvstuPixels, 120,
         [](TRVStyle& s) { s.ConvertToEMU(); return s.UnitsPixelsPerInch(); }, 120},
    };
    // Taken by reference so that the std::function in each row is not copied.
    for (const UnitCase& c : cases) {
        // The EXPECT checks below do not stop the loop, and all rows share the same source lines,
        // so without this trace a failure would not tell which row it belongs to.
        SCOPED_TRACE(c.Name);
        // A new sheet for each row, because rows such as ConvertToTwips change its units and
        // lengths, which would otherwise leak into the next row.
        TRVStyle st;
        // Units and pixels per inch must both be in place before Compute runs, since the
        // conversions read them from the sheet.
        st.SetUnits(c.Units);
        st.SetUnitsPixelsPerInch(c.UPPI);
        long double v = c.Compute(st);
        // Zero acts as a switch here, not as a margin. The exact branch compares in long double;
        // the other narrows to double because EXPECT_NEAR takes doubles, which still resolves the
        // tightest margin used, 1e-15 around 1.
        if (c.Tolerance == 0)
            EXPECT_EQ(v, c.Expected);
        else
            EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.Expected), static_cast<double>(c.Tolerance));
    }
}

// Checks that converting a sheet reaches lengths nested inside its styles, and leaves alone
// numbers that are not lengths. No units are set, so the expected values rest on a new sheet using
// pixels at 96 per inch, where each length grows by 15. It also needs two paragraph styles and one
// text style to exist from the start.
TEST(StyleUnits, ConvertToDifferentUnitsConvertsStylesAndPlaceholders) {
    TRVStyle st;
    // This pointer is used again after the conversion, so the conversion has to change the
    // existing item in place and not replace it.
    TParaInfo* p = st.ParaStyles()->Items(0);
    p->SetLeftIndent(10);
    p->SetSpaceBefore(4);
    p->SetLineSpacing(150);  // a percentage: not converted
    // Tabs, border and background offsets are separate objects below the paragraph style, so each
    // one checks that the conversion descends into it.
    p->Tabs()->Add()->SetPosition(20);
    p->Border()->SetWidth(2);
    p->Background()->BorderOffsets()->SetLeft(3);
    st.TextStyles()->Items(0)->SetCharSpacing(2);
    // With this type the spacing is a length and not a percentage, so the 5 set next must be
    // converted, unlike the 150 of the first style.
    st.ParaStyles()->Items(1)->SetLineSpacingType(rvlsSpaceBetween);
    st.ParaStyles()->Items(1)->SetLineSpacing(5);
    // Index -1 names no real style but yields a placeholder item. It can be written to like any
    // other, and its lengths must follow the sheet's units too.
    TFontInfo* err = st.TextStyles()->Items(-1);
    err->SetEmptyWidth(1);
    st.ConvertToTwips();
    // The unit has to change together with the numbers; otherwise later calls would read the new
    // values at the wrong scale.
    EXPECT_EQ(st.Units(), rvstuTwips);
    EXPECT_EQ(p->LeftIndent(), 150);
    EXPECT_EQ(p->SpaceBefore(), 60);
    // Scaling the percentage by mistake would give 150 * 15 = 2250.
    EXPECT_EQ(p->LineSpacing(), 150);
    // The tab added above is the first in the list, and its position goes from 20 to 20 * 15 =
    // 300.
    EXPECT_EQ(p->Tabs()->Items(0)->Position(), 300);
    EXPECT_EQ(p->Border()->Width(), 30);
    EXPECT_EQ(p->Background()->BorderOffsets()->Left(), 45);
    // The same property as the untouched 150 above, but here 5 * 15 = 75, because the spacing type
    // decides whether it is converted.
    EXPECT_EQ(st.ParaStyles()->Items(1)->LineSpacing(), 75);
    EXPECT_EQ(st.TextStyles()->Items(0)->CharSpacing(), 30);
    // Fetched again by index instead of through err, so this also requires that the value written
    // earlier is still there on a later lookup, scaled from 1 to 15.
    EXPECT_EQ(st.TextStyles()->Items(-1)->EmptyWidth(), 15);
}

}  // namespace
