// Rectangles, borders and paragraph backgrounds: widths, comparison, similarity, unit
// conversion, stream properties and the draw calls they make.
#include <gtest/gtest.h>

#include "support/RVTestGraphicInterface.h"
#include "StyleTestUtil.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

// Runs one border through Draw at 96 dpi against an interface that logs its calls, and returns the
// log, so that tests compare geometry as text. Style, border and interface are local, so no state
// passes between calls. Setup comes after the three basic properties and can override them.
std::string DrawBorder(TRVBorderStyle Style, TRVStyleLength Width, TRVStyleLength Gap,
    const std::function<void(TRVBorder&)>& Setup = nullptr) {
    TRVStyle st;
    TRVBorder b;
    b.SetStyle(Style);
    b.SetWidth(Width);
    b.SetInternalWidth(Gap);
    if (Setup) Setup(b);
    TRVTestGraphicInterface gi;
    b.Draw(fmx::TRectF{10, 10, 50, 30}, TRVTestGraphicInterface::FakeCanvas(0), &st, &gi, rvcmColor, false, 96,
           nullptr);
    return gi.LogText();
}

TEST(Frames, TotalWidths) {
    struct Row {
        TRVBorderStyle Style;
        TRVStyleLength Total;
    };
    // With width 2 and gap 1, double is 2 + 1 + 2 = 5 and triple 3 * 2 + 2 * 1 = 8. Both thick
    // styles count one doubled line: 2 + 1 + 4 = 7.
    const Row rows[] = {{rvbNone, 0}, {rvbSingle, 2}, {rvbDouble, 5}, {rvbTriple, 8}, {rvbThickInside, 7},
                        {rvbThickOutside, 7}};
    for (const Row& r : rows) {
        TRVBorder b;
        b.SetStyle(r.Style);
        b.SetWidth(2);
        b.SetInternalWidth(1);
        EXPECT_EQ(b.GetTotalWidth(), r.Total) << r.Style;
    }
}

TEST(Frames, SingleBorderDrawsBandsTopBottomRightLeft) {
    // Logged numbers are left, top, right, bottom. The rectangle first grows to 51,31 on the right
    // and bottom, then the bands lie outside it. Horizontal and vertical bands both run to the
    // outer edge, so the corners are filled twice.
    EXPECT_EQ(DrawBorder(rvbSingle, 1, 1),
              "FillRect 9,9,52,10 brush=FF000000\n"
              "FillRect 9,31,52,32 brush=FF000000\n"
              "FillRect 51,9,52,32 brush=FF000000\n"
              "FillRect 9,9,10,32 brush=FF000000\n");
    EXPECT_EQ(DrawBorder(rvbNone, 1, 1), "");
}

TEST(Frames, OffsetsVisibleSidesAndColour) {
    std::string log = DrawBorder(rvbSingle, 2, 1, [](TRVBorder& b) {
        b.SetColor(0xFF00FF00);
        b.BorderOffsets()->SetAll(3);
        b.VisibleBorders()->SetValues(false, true, false, false);
    });
    // Widened by 3, grown by one pixel on the right and bottom, then a band 2 wide.
    EXPECT_EQ(log, "FillRect 5,5,56,7 brush=FF00FF00\n");
}

TEST(Frames, ThickBordersDoubleOneLine) {
    auto topOnly = [](TRVBorder& b) { b.VisibleBorders()->SetValues(false, true, false, false); };
    // Lines are logged from the inside out: a single line at 9 to 10, a gap down to 8, then the
    // doubled line at 6 to 8. The thick inside style swaps the two lines, so both styles reach 4
    // out from the edge at 10.
    EXPECT_EQ(DrawBorder(rvbThickOutside, 1, 1, topOnly),
              "FillRect 9,9,52,10 brush=FF000000\n"
              "FillRect 6,6,55,8 brush=FF000000\n");
    EXPECT_EQ(DrawBorder(rvbThickInside, 1, 1, topOnly),
              "FillRect 8,8,53,10 brush=FF000000\n"
              "FillRect 6,6,55,7 brush=FF000000\n");
    // Three lines of 1 and two gaps of 2 reach 7 outwards, which puts the outermost top edge at 10
    // - 7 = 3.
    EXPECT_EQ(DrawBorder(rvbTriple, 1, 2, topOnly),
              "FillRect 9,9,52,10 brush=FF000000\n"
              "FillRect 6,6,55,7 brush=FF000000\n"
              "FillRect 3,3,58,4 brush=FF000000\n");
}

TEST(Frames, BorderInDevicePixels) {
    TRVStyle st;
    st.SetUnits(rvstuTwips);
    TRVBorder b;
    b.SetStyle(rvbSingle);
    b.SetWidth(15);  // one pixel at 96: 2 at 192 dpi horizontally, 3 at 288 vertically
    b.VisibleBorders()->SetValues(true, true, false, false);
    TRVTestGraphicInterface gi;
    // The rectangle is already in device pixels and only the border is scaled: left is 10 - 2 = 8,
    // top 10 - 3 = 7, right 50 + 1 + 2 = 53.
    TRVScreenAndDevice sad{96, 96, 192, 288, 96};
    b.DrawSaD(fmx::TRectF{10, 10, 50, 30}, TRVTestGraphicInterface::FakeCanvas(0), &st, sad, rvcmColor, false, &gi,
              nullptr);
    EXPECT_EQ(gi.LogText(),
              "FillRect 8,7,53,10 brush=FF000000\n"
              "FillRect 8,7,10,34 brush=FF000000\n");
}

TEST(Frames, BackgroundDrawing) {
    TRVStyle st;
    TRVBackgroundRect bg;
    TRVTestGraphicInterface gi;
    TRVFMXCanvas* cv = TRVTestGraphicInterface::FakeCanvas(0);
    bg.Draw(fmx::TRectF{0, 0, 10, 10}, cv, false, rvcmColor, false, &gi, true, nullptr);
    EXPECT_EQ(gi.LogText(), "");  // no colour
    bg.SetColor(0xFF336699);
    bg.BorderOffsets()->SetLeft(2);
    fmx::TRectF r{0, 0, 10, 10};
    // PrepareDraw gets the style and dpi that Draw is not given, so it goes first with the same
    // rectangle. Both draws then log the left edge at -2: repeating Draw does not add the offset
    // again.
    bg.PrepareDraw(r, &st, 96, cv, &gi);
    bg.Draw(r, cv, false, rvcmColor, false, &gi, true, nullptr);
    bg.Draw(r, cv, false, rvcmColor, false, &gi, false, nullptr);
    EXPECT_EQ(gi.LogText(),
              "FillRectAlpha -2,0,11,11 color=FF336699 opacity=255\n"
              "FillRectAlpha -2,0,11,11 color=FF336699 opacity=255\n");
    gi.ClearLog();
    bg.SetOpacity(0);
    bg.Draw(r, cv, false, rvcmColor, false, &gi, true, nullptr);
    bg.SetOpacity(100000);
    bg.Draw(r, cv, true, rvcmBlackAndWhite, false, &gi, true, nullptr);
    bg.Draw(r, cv, true, rvcmBlackOnWhite, false, &gi, true, nullptr);
    EXPECT_EQ(gi.LogText(), "");
    bg.SetOpacity(50000);
    EXPECT_TRUE(bg.IsSemitransparent());
}

TEST(Frames, BorderComparisonAndPartialCopy) {
    TRVBorder a, b;
    a.SetColor(0xFF0000FF);
    EXPECT_FALSE(a.IsEqual(b));
    // The set names properties to leave out of the comparison, so the differing colour is ignored.
    EXPECT_TRUE(a.IsEqual_Para(b, {rvpiBorder_Color}));
    a.BorderOffsets()->SetTop(2);
    EXPECT_FALSE(a.IsEqual_Para(b, {rvpiBorder_Color}));
    EXPECT_TRUE(a.IsEqual_Para(b, {rvpiBorder_Color, rvpiBorder_BO_Top}));
    // Here the set works the other way and names what to copy: the top offset moves over while the
    // colour of b keeps its default.
    b.AssignValidProperties(a, {rvpiBorder_BO_Top});
    EXPECT_EQ(b.BorderOffsets()->Top(), 2);
    EXPECT_EQ(b.Color(), 0xFF000000u);
    b.Assign(&a);
    EXPECT_TRUE(a.IsEqual(b));
    b.Reset();
    EXPECT_TRUE(b.IsEqual(TRVBorder()));
}

TEST(Frames, BorderSimilarity) {
    TRVBorder none1, none2, single;
    EXPECT_EQ(none1.SimilarityValue(none2, 1), 4 * 20000);
    single.SetStyle(rvbSingle);
    EXPECT_EQ(none1.SimilarityValue(single, 1), -4 * 20000);
    TRVBorder single2;
    single2.SetStyle(rvbSingle);
    // Four shared sides: (3000 + 1000 + 1000 + 1000) each, plus 100 per equal offset.
    EXPECT_EQ(single.SimilarityValue(single2, 1), 4 * 6000 + 4 * 100);
    single2.VisibleBorders()->SetLeft(false);
    // The sum is -1700: a side visible on only one border costs 20000, more than the other three
    // earn, and its offset no longer counts.
    EXPECT_EQ(single.SimilarityValue(single2, 1), 3 * 6000 - 20000 + 3 * 100);
    // Even against itself the border scores less with 9525: two of the 1000 terms and the 100 per
    // offset vanish, as they would under integer division by it.
    EXPECT_EQ(single.SimilarityValue(single, 9525), 4 * (3000 + 1000) + 0);
}

TEST(Frames, RectHelpers) {
    TRVRect r;
    r.SetLeft(1);
    r.SetTop(2);
    r.SetRight(3);
    r.SetBottom(4);
    EXPECT_EQ(r.GetSide(rvsdRight), 3);
    fmx::TRect ir{0, 5, 0, 1};
    r.AssignToRectIfGreater(ir);
    EXPECT_TRUE(RVIsSameRect(ir, fmx::TRect{1, 5, 3, 4}));
    TRVRect s;
    // A true flag skips its side, so four of them make these different rectangles equal. With the
    // last one false, bottom 4 against 0 decides.
    EXPECT_TRUE(r.IsEqualEx(s, true, true, true, true));
    EXPECT_FALSE(r.IsEqualEx(s, true, true, true, false));
    EXPECT_EQ(r.SimilarityValue(r, 100, 2), 200);
    TRVStyle st;
    fmx::TRectF f{10, 10, 20, 20};
    TRVRect neg;
    neg.SetAll(-2);
    // Negative amounts shrink the rectangle, but only when the flag is true.
    neg.InflateRect(f, &st, false, 96, nullptr, nullptr);
    EXPECT_EQ(f.Left, 10);
    neg.InflateRect(f, &st, true, 96, nullptr, nullptr);
    EXPECT_EQ(f.Left, 12);
    EXPECT_EQ(f.Right, 18);
}

TEST(Frames, UnitsRectConversion) {
    TRVUnitsRect r;
    r.SetAll(1);
    r.ConvertToUnits(rvuInches, rvuCentimeters, 96);
    EXPECT_NEAR(static_cast<double>(r.Left()), 2.54, 1e-12);
    r.SetAll(72);
    r.ConvertToUnits(rvuPoints, rvuPixels, 96);
    EXPECT_NEAR(static_cast<double>(r.Bottom()), 96, 1e-12);
}

TEST(Frames, BorderColourWithAlphaStreams) {
    TParaInfos c;
    c.Add()->Border()->SetColor(0x80123456);
    std::string bytes = styletest::CollectionBytes(&c);
    // 0x13 is 19, the length of the name; 3 marks a 16-bit integer and 80 00 is 128, low byte
    // first. The literal is split because the B would otherwise join the hex escape, and the s
    // suffix keeps the final zero byte in the search.
    EXPECT_NE(bytes.find("\x13" "Border.ColorOpacity\x03\x80\x00"s), std::string::npos);
    TParaInfos back;
    styletest::ReadCollectionBytes(bytes, &back);
    EXPECT_EQ(back.Items(0)->Border()->Color(), 0x80123456u);
    // A background colour is written when set, its opacity byte only below 255.
    TParaInfos d;
    d.Add()->Background()->SetColor(0xFF000001);
    bytes = styletest::CollectionBytes(&d);
    EXPECT_NE(bytes.find("Background.Color"), std::string::npos);
    EXPECT_EQ(bytes.find("Background.ColorOpacity"), std::string::npos);
}

TEST(Frames, BackgroundSimilarityAndIni) {
    TRVBackgroundRect a, b;
    EXPECT_EQ(a.SimilarityValue(b, 1), 80000 + 1000 + 400 / 1);
    TMemIniFile ini(u"");
    a.SetColor(0xFF010203);
    a.SetOpacity(70000);
    a.BorderOffsets()->SetRight(4);
    a.SaveToINI(&ini, u"S", u"Para%s0", RVAllParaInfoProperties());
    // The colour is stored as a signed 32-bit number: 4278256131 - 4294967296 = -16711165. Offsets
    // that are still zero are not written.
    EXPECT_EQ(styletest::IniText(ini), "[S]\nParaColor0=-16711165\nParaOpacity0=70000\nParaOffsetsRight0=4\n\n");
    b.LoadFromINI(&ini, u"S", u"Para%s0");
    EXPECT_TRUE(a.IsEqual(b));
}

}  // namespace

namespace {

TEST(Frames, HugeWidthsDoNotOverflow) {
    TRVBorder b;
    b.SetStyle(rvbTriple);
    b.SetWidth(2000000000);
    b.SetInternalWidth(2000000000);
    // The true sum, 3 * 2000000000 + 2 * 2000000000, does not fit 32 bits, so the total stops at
    // the largest value instead of wrapping.
    EXPECT_EQ(b.GetTotalWidth(), 2147483647);
    TParaInfo p;
    p.Border()->Assign(&b);
    p.Border()->BorderOffsets()->SetTop(2000000000);
    p.SetSpaceBefore(5);
    EXPECT_EQ(p.GetSpaceBeforeOutsideBorder(), 0);
}

}  // namespace
