// Document parameters: defaults, unit conversions, RVF lines both ways, RTF and DOCX fragments.
#include <gtest/gtest.h>

#include "support/RVTestLocale.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "document/fmxRVDocParams.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

// Gives the parameters in their RVF text form; several tests compare two objects by this text
// instead of field by field.
std::string RVF(const TRVDocParameters& p) {
    rtl::TBytesStream s;
    p.SaveToRVF(&s);
    return s.Bytes();
}

// Splits at CR LF and drops the separators. A last piece without a terminator is kept but marked,
// so a writer that forgets the final CR LF fails the comparison. Empty input gives no lines.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> r;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t e = s.find("\r\n", pos);
        if (e == std::string::npos) { r.push_back(s.substr(pos) + "<no CR LF>"); break; }
        r.push_back(s.substr(pos, e - pos));
        pos = e + 2;
    }
    return r;
}

// Hands over one line at a time, without its CR LF. Parameters that have no line keep the value
// they had, so callers start with a fresh object.
void ReadAll(TRVDocParameters& p, const std::string& rvf) {
    for (const auto& l : Lines(rvf)) p.ReadProperyFromString(l, true, 0);
}

std::string RTF(const TRVDocParameters& p, bool ansi = false) {
    rtl::TBytesStream s;
    p.SaveToRTF(&s, ansi);
    return s.Bytes();
}

}  // namespace

TEST(DocParams, FreshObjectIsA4InInchesAndWritesNothing) {
    TRVDocParameters p;
    EXPECT_TRUE(p.AreAllValuesDefault());
    EXPECT_EQ(p.GetRVFLineCount(), 0);
    EXPECT_EQ(RVF(p), "");
    EXPECT_EQ(p.Units, rvuInches);
    EXPECT_EQ(p.ZoomMode, rvzmCustom);
    EXPECT_EQ(p.ZoomPercent, 100);
    // A4 is 210 by 297 mm: 210 / 25.4 * 1440 = 11905.5, rounded to 11906, and 297 / 25.4 * 1440 =
    // 16837.8, rounded to 16838.
    EXPECT_EQ(p.ToTwips(p.PageWidth), 11906);
    EXPECT_EQ(p.ToTwips(p.PageHeight), 16838);
}

TEST(DocParams, TwipsConversions) {
    TRVDocParameters p;
    EXPECT_EQ(p.ToTwips(1.25L), 1800);
    p.Units = rvuCentimeters;
    EXPECT_EQ(p.ToTwips(2.54L), 1440);
    EXPECT_NEAR(static_cast<double>(p.FromTwips(1440)), 2.54, 1e-12);
    // Halves round to even.
    p.Units = rvuPoints;  // 20 twips per point
    EXPECT_EQ(p.ToTwips(0.025L), 0);   // 0.5 twip
    EXPECT_EQ(p.ToTwips(0.075L), 2);   // 1.5 twips
    // Lengths from a damaged file are held inside the Integer range.
    EXPECT_EQ(p.ToTwips(6.7e115L), std::numeric_limits<Integer>::max());
    // In C++ converting a floating value beyond the integer's range is undefined, so the limit
    // must apply before the conversion, at both ends.
    EXPECT_EQ(p.ToTwips(-6.7e115L), std::numeric_limits<Integer>::min());
    // Pixels follow the style sheet's pixels per inch, 96 without one.
    p.Units = rvuPixels;
    EXPECT_EQ(p.ToTwips(96), 1440);
    TRVStyle style;
    style.SetUnitsPixelsPerInch(72);
    // The style sheet is declared before the parameters that refer to it, so it is destroyed after
    // them.
    TRVDocParameters q(&style);
    q.Units = rvuPixels;
    // At 72 pixels per inch, 72 pixels are one inch; the fallback of 96 would give 1080 twips.
    EXPECT_EQ(q.ToTwips(72), 1440);
}

TEST(DocParams, ResetLayoutInCentimetresWritesEveryLengthAfterUnits) {
    TRVDocParameters p;
    p.ZoomPercent = 150;
    p.Title = u"T";
    p.MirrorMargins = true;
    p.Orientation = rvpoLandscape;
    p.Units = rvuCentimeters;
    // The reset keeps the chosen unit and expresses the default lengths in it: the 1.25 inch
    // margin becomes 1.25 * 2.54 = 3.175.
    p.ResetLayout();
    EXPECT_NEAR(static_cast<double>(p.PageWidth), 21.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(p.LeftMargin), 3.175, 1e-12);
    EXPECT_EQ(p.Orientation, rvpoPortrait);
    EXPECT_FALSE(p.MirrorMargins);
    EXPECT_EQ(p.ZoomPercent, 150);  // zoom and information stay
    EXPECT_EQ(p.Title, u"T");
    auto lines = Lines(RVF(p));
    // Stops the test on a mismatch, because fixed positions in the list are read below.
    ASSERT_EQ(static_cast<int>(lines.size()), p.GetRVFLineCount());
    std::vector<std::string> names;
    for (auto& l : lines) names.push_back(l.substr(0, l.find('=')));
    // Units comes first, since the numbers after it have no meaning without it. All eight lengths
    // follow although they were just reset to their defaults, while Orientation and MirrorMargins,
    // back at theirs, have no line.
    EXPECT_EQ(names, (std::vector<std::string>{"Units", "PageHeight", "PageWidth", "LeftMargin", "RightMargin",
                                              "TopMargin", "BottomMargin", "HeaderY", "FooterY", "ZoomPercent",
                                              "Title"}));
    EXPECT_EQ(lines[0], "Units=1");
    EXPECT_EQ(lines[3], "LeftMargin=3.175");
    TRVDocParameters q;
    ReadAll(q, RVF(p));
    EXPECT_EQ(q.Units, rvuCentimeters);
    // The lengths pass through decimal text, so they are compared with a tolerance.
    for (auto [a, b] : {std::pair{p.PageWidth, q.PageWidth}, {p.PageHeight, q.PageHeight},
                        {p.BottomMargin, q.BottomMargin}, {p.FooterY, q.FooterY}})
        EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b), 1e-12);
}

TEST(DocParams, ConvertToUnitsKeepsThePhysicalSize) {
    TRVDocParameters p;
    // Unlike a plain assignment to Units, this rescales the stored lengths too: HeaderY goes from
    // 0.5 inch to 0.5 * 25.4 = 12.7.
    p.ConvertToUnits(rvuMillimeters);
    EXPECT_EQ(p.Units, rvuMillimeters);
    EXPECT_NEAR(static_cast<double>(p.PageWidth), 210.0, 1e-8);
    EXPECT_NEAR(static_cast<double>(p.HeaderY), 12.7, 1e-12);
    EXPECT_EQ(p.ToTwips(p.LeftMargin), 1800);
    // The second conversion starts from millimetres, so it also shows that converting in steps
    // does not drift: 25.4 mm gives 72 points.
    p.ConvertToUnits(rvuPoints);
    EXPECT_NEAR(static_cast<double>(p.TopMargin), 72.0, 1e-10);
}

TEST(DocParams, RVFLinesTable) {
    // Each case pairs a change to a fresh object with the exact text expected. Full-page zoom
    // suppresses the ZoomPercent line, the lines follow the writer's order and not that of the
    // assignments, and a line break inside Comments becomes the bytes 1 and 2, so that the value
    // stays on one line.
    struct Case {
        void (*set)(TRVDocParameters&);
        std::string rvf;
    } cases[] = {
        {[](TRVDocParameters& p) { p.ZoomMode = rvzmFullPage; p.ZoomPercent = 150; }, "ZoomMode=0\r\n"},
        {[](TRVDocParameters& p) { p.ZoomMode = rvzmPageWidth; }, "ZoomMode=1\r\n"},
        {[](TRVDocParameters& p) { p.ZoomPercent = 150; }, "ZoomPercent=150\r\n"},
        {[](TRVDocParameters& p) { p.Orientation = rvpoLandscape; }, "Orientation=1\r\n"},
        {[](TRVDocParameters& p) { p.PageWidth = 8.5L; p.PageHeight = 11; p.FooterY = 0.75L; },
         "PageHeight=11\r\nPageWidth=8.5\r\nFooterY=0.75\r\n"},
        {[](TRVDocParameters& p) { p.TitlePage = p.FacingPages = p.MirrorMargins = true; },
         "MirrorMargins=1\r\nFacingPages=1\r\nTitlePage=1\r\n"},
        {[](TRVDocParameters& p) { p.Comments = u"a\r\nb"; p.Author = u"\u00C9ve"; },
         "Author=\xC3\x89ve\r\nComments=a\x01\x02" "b\r\n"},
        {[](TRVDocParameters& p) { p.LeftMargin = 1.0L / 3; }, "LeftMargin=0.333333333333333\r\n"},
    };
    for (const auto& c : cases) {
        TRVDocParameters p;
        c.set(p);
        EXPECT_FALSE(p.AreAllValuesDefault());
        std::string out = RVF(p);
        EXPECT_EQ(out, c.rvf);
        EXPECT_EQ(p.GetRVFLineCount(), static_cast<int>(Lines(out).size()));
        TRVDocParameters q;
        ReadAll(q, out);
        // Compares the text written again, not every field: a third of an inch is cut to 15
        // digits, and the percentage set beside full-page zoom is not written at all, yet both
        // cases must reproduce the same lines.
        EXPECT_EQ(RVF(q), out);
        EXPECT_EQ(q.Author, p.Author);
        EXPECT_EQ(q.Comments, p.Comments);
        EXPECT_EQ(q.ZoomMode, p.ZoomMode);
    }
}

TEST(DocParams, ReadingLines) {
    TRVDocParameters p;
    p.Title = u"x";
    // An empty value is still a value: it clears the title instead of being skipped.
    p.ReadProperyFromString("Title=", true, 0);
    EXPECT_EQ(p.Title, u"");
    // Unknown names, an empty name and a line without "=" are passed over without an exception and
    // change nothing.
    p.ReadProperyFromString("Nonsense=5", true, 0);
    p.ReadProperyFromString("=5", true, 0);
    p.ReadProperyFromString("NoEquals", true, 0);
    p.ReadProperyFromString("units=1", true, 0);  // names are case-sensitive
    EXPECT_TRUE(p.AreAllValuesDefault());
    p.ReadProperyFromString("MirrorMargins=0", true, 0);
    EXPECT_FALSE(p.MirrorMargins);
    p.ReadProperyFromString("MirrorMargins=yes", true, 0);
    EXPECT_TRUE(p.MirrorMargins);
    p.ReadProperyFromString("PageWidth=7.25", true, 0);
    EXPECT_EQ(p.PageWidth, 7.25L);
    p.ReadProperyFromString("Comments=a=b", true, 0);  // the value is everything after the first "="
    EXPECT_EQ(p.Comments, u"a=b");
    // A decimal comma raises an error; the number is not cut short to 7.
    EXPECT_THROW(p.ReadProperyFromString("PageWidth=7,25", true, 0), rtl::EConvertError);
    EXPECT_THROW(p.ReadProperyFromString("ZoomPercent=abc", true, 0), rtl::EConvertError);
    // Enumerations out of range are refused instead of stored.
    EXPECT_THROW(p.ReadProperyFromString("Units=9", true, 0), rtl::EConvertError);
    EXPECT_THROW(p.ReadProperyFromString("ZoomMode=-1", true, 0), rtl::EConvertError);
    // The refused Units=9 has left the earlier unit in place.
    EXPECT_EQ(p.Units, rvuInches);
    // Indexes start at 1, which leaves 0 to mean that there is no such key.
    EXPECT_EQ(TRVDocParameters::GetRVFKeyIndex("Units"), 1);
    EXPECT_EQ(TRVDocParameters::GetRVFKeyIndex("Comments"), 18);
    EXPECT_EQ(TRVDocParameters::GetRVFKeyIndex(""), 0);
}

TEST(DocParams, CommaLocaleStillUsesFullStop) {
    std::string out;
    TRVDocParameters q;
    {
        // The block keeps the comma locale in force for both writing and reading.
        rvtest::CommaLocale comma;
        // Without a working comma locale the checks below would pass without proving anything, so
        // its absence is a failure.
        ASSERT_TRUE(comma.Active()) << "no locale with a decimal comma could be set up";
        TRVDocParameters p;
        p.TopMargin = 0.5L;
        out = RVF(p);
        ReadAll(q, out);
    }
    EXPECT_EQ(out, "TopMargin=0.5\r\n");
    EXPECT_EQ(q.TopMargin, 0.5L);
}

TEST(DocParams, AssignCopiesEverythingButTheStyleSheet) {
    TRVStyle style;
    style.SetUnitsPixelsPerInch(72);
    TRVDocParameters a(&style), b;
    a.Units = rvuPixels;
    a.PageWidth = 500;
    a.ZoomMode = rvzmPageWidth;
    a.TitlePage = true;
    a.Author = u"A";
    a.Comments = u"C";
    b.Assign(&a);
    // The numbers are copied unscaled: 500 pixels stay 500, although the two objects convert
    // pixels differently.
    EXPECT_EQ(RVF(b), RVF(a));
    // Had the style sheet been copied as well, the result would be 96 / 72 * 1440 = 1920.
    EXPECT_EQ(b.ToTwips(96), 1440);  // b still converts with 96 pixels per inch
}

TEST(DocParams, RTFFragment) {
    TRVDocParameters p;
    // Unlike RVF, RTF states page size, margins and zoom even at their defaults; the header and
    // footer distances are left out here.
    EXPECT_EQ(RTF(p), "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"
                      "\\viewscale100\\viewzk0\r\n");
    p.Orientation = rvpoLandscape;
    p.HeaderY = 0.25L;
    p.ZoomMode = rvzmPageWidth;
    p.FacingPages = p.TitlePage = p.MirrorMargins = true;
    p.Author = u"Ann {B}";
    p.Comments = u"x\ny";
    // Landscape adds a keyword but does not swap width and height. HeaderY appears now that it
    // differs from its default: 0.25 * 1440 = 360. Page-width zoom drops the percentage, braces in
    // the text are escaped, and a lone line feed becomes a CR LF pair.
    EXPECT_EQ(RTF(p), "\\landscape\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440"
                      "\\headery360\\viewzk2\\facingp\\titlepg\\margmirror"
                      "{\\info{\\author Ann \\{B\\}}{\\doccomm x\\'0d\\'0ay}}\r\n");
    TRVDocParameters f;
    f.ZoomMode = rvzmFullPage;
    // A character outside ASCII makes the title appear twice, in an 8-bit form and in a Unicode
    // form; plain ASCII, as in the last check of this test, is written once.
    f.Title = u"Caf\u00E9";
    std::string r = RTF(f);
    EXPECT_NE(r.find("\\viewzk1{\\info{\\upr{\\title Caf"), std::string::npos) << r;
    // The Unicode text announces its one-byte fallback itself ("\uc1" ... "\uc0"): the document
    // around it has "\uc0" in force when 8-bit text is not duplicated, so a bare fallback would be
    // read as text.
    EXPECT_NE(r.find("}{\\*\\ud{\\title Caf\\uc1\\u233 \\'e9\\uc0}}}}\r\n"), std::string::npos) << r;
    // With duplicated 8-bit text ("\uc1" in force) the fallback follows at once.
    r = RTF(f, true);
    EXPECT_NE(r.find("}{\\*\\ud{\\title Caf\\u233 \\'e9}}}}\r\n"), std::string::npos) << r;
    TRVDocParameters a;
    a.Title = u"Plain";
    EXPECT_NE(RTF(a).find("{\\info{\\title Plain}}"), std::string::npos);
}

TEST(DocParams, DOCXFragments) {
    TRVDocParameters p;
    rtl::TBytesStream s1, s2, s3;
    p.SaveOOXMLSectionProperties(&s1);
    // Lengths are in twips here as well, so the default half inch for header and footer gives 720.
    EXPECT_EQ(s1.Bytes(), "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" "
                          "w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/>");
    p.SaveOOXMLDocumentSettings(&s2);
    EXPECT_EQ(s2.Bytes(), "<w:zoom w:percent=\"100\"/>");
    EXPECT_FALSE(p.HasOOXMLCoreProperties());
    // Without any document information the call is harmless and leaves the stream empty.
    p.SaveOOXMLCoreProperties(&s3);
    EXPECT_EQ(s3.Bytes(), "");

    p.Orientation = rvpoLandscape;
    // These three flags part ways: TitlePage goes to the section properties, the other two to the
    // document settings.
    p.TitlePage = p.MirrorMargins = p.FacingPages = true;
    p.ZoomMode = rvzmFullPage;
    p.ZoomPercent = 80;
    p.Author = u"A&B";
    // In OOXML "_x" can open a character escape, so its underscore is itself written as "_x005f_"
    // to be read back as text.
    p.Comments = u"a_xb\nc<";
    rtl::TBytesStream t1, t2, t3;
    p.SaveOOXMLSectionProperties(&t1);
    EXPECT_NE(t1.Bytes().find("w:h=\"16838\" w:orient=\"landscape\"/><w:pgMar"), std::string::npos);
    EXPECT_NE(t1.Bytes().find("w:gutter=\"0\"/><w:titlePg/>"), std::string::npos);
    p.SaveOOXMLDocumentSettings(&t2);
    // The percentage is written next to the full-page mode, which RVF does not do.
    EXPECT_EQ(t2.Bytes(), "<w:zoom w:val=\"fullPage\" w:percent=\"80\"/><w:mirrorMargins/><w:evenAndOddHeaders/>");
    ASSERT_TRUE(p.HasOOXMLCoreProperties());
    p.SaveOOXMLCoreProperties(&t3);
    EXPECT_EQ(t3.Bytes(), "<dc:creator>A&amp;B</dc:creator><dc:description>a_x005f_xb\r\nc&lt;</dc:description>");
    p.ZoomMode = rvzmPageWidth;
    rtl::TBytesStream t4;
    p.SaveOOXMLDocumentSettings(&t4);
    // The first 37 characters end right after the number 80, so only the zoom mode and percentage
    // are compared.
    EXPECT_EQ(t4.Bytes().substr(0, 37), "<w:zoom w:val=\"bestFit\" w:percent=\"80");
}
