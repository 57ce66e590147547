// The measuring and recording fixture that later layout and painting tests build on: its
// geometry and its log lines are part of their expectations.
#include <gtest/gtest.h>

#include "support/RVTestGraphicInterface.h"

namespace {

TRVFMXCanvas* const C1 = TRVTestGraphicInterface::FakeCanvas(1);
using Coords = std::vector<TRVCoord>;

TEST(Fixture, GlyphGeometryKeepsClustersTogether) {
    TRVTestGraphicInterface GI;
    const String S = u"e\u0301\U0001F600x";
    auto D = GI.GetGlyphDX(C1, S.data(), 5, 0, 0, false, false, true, true, -1, -1);
    EXPECT_EQ(D->PDX, (Coords{10, 0, 10, 0, 10}));
    EXPECT_EQ(D->PXL, (Coords{0, 10, 10, 20, 20}));
    EXPECT_EQ(D->PXR, (Coords{10, 10, 20, 20, 30}));
    EXPECT_TRUE(D->POrder.empty());
    EXPECT_TRUE(GI.GetGlyphDX(C1, S.data(), 0, 0, 0, false, false, true, true, -1, -1)->PDX.empty());
}

TEST(Fixture, GlyphGeometrySpreadsSpacingOverSpaces) {
    TRVTestGraphicInterface GI;
    auto D = GI.GetGlyphDX(C1, u"a b", 3, 1, 6, false, false, true, true, -1, -1);
    EXPECT_EQ(D->PXL, (Coords{0, 10, 26}));
    EXPECT_EQ(D->PDX, (Coords{10, 16, 10}));
}

TEST(Fixture, CaretPositionsAndFitting) {
    TRVTestGraphicInterface GI;
    GI.SetCharWidth(0x00AD, 5);
    Coords CP(5, -1);
    EXPECT_TRUE(GI.GetCaretPositions(C1, u"ab\u00ADc", 4, 0, 0, false, false, CP.data(), -1, -1));
    EXPECT_EQ(CP, (Coords{0, 10, 20, 20, 30}));  // the soft hyphen takes no caret width
    Integer Fit = 0;
    fmx::TSizeF Size;
    Coords Right(4, 0);
    GI.GetTextExtentExPoint(C1, u"abcd", 4, 29.9f, false, false, Right.data(), Fit, Size);
    EXPECT_EQ(Fit, 2);
    EXPECT_EQ(Right, (Coords{10, 20, 30, 40}));
    EXPECT_EQ(Size, (fmx::TSizeF{40, 16}));
}

TEST(Fixture, LogLinesShowStateWithEachShape) {
    TRVTestGraphicInterface GI;
    GI.Rectangle(C1, 0, 0, 10, 10);
    GI.SetPen(C1, 0xFF102030, 2.5f, rvpsDash);
    GI.SetBrush(C1, 0xFF0000FF, 128);
    GI.Ellipse(C1, 1, 2, 3, 4);
    GI.SetBrush(C1, rvclNone, 255);
    GI.SetPen(C1, rvclBlack, 1, rvpsClear);
    GI.Rectangle(C1, -0.5f, 0, 1e-3f, 7);
    GI.SetFontColor(C1, 0xFF00FF00);
    GI.TextOut(C1, 3, 4, 0, 0, u"abc", 3, false, nullptr);
    GI.TextOut(C1, 3, 4, 30, 16, u"\u00e9", 1, false, nullptr);
    EXPECT_EQ(GI.LogText(),
        "Rectangle 0,0,10,10 pen=FF000000 w=1 solid brush=FFFFFFFF\n"
        "Ellipse 1,2,3,4 pen=FF102030 w=2.5 dash brush=800000FF\n"
        "Rectangle -0.5,0,0.001,7 pen=none brush=none\n"
        "TextOut 3,4 \"abc\" font=FF00FF00\n"
        "TextOut 3,4 \"\xC3\xA9\" bg=30x16 brush=none font=FF00FF00\n");
}

}  // namespace
