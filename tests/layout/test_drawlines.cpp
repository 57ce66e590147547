// Draw items: the base answers its box for the object rectangle and ignores justification
// values; the justified kind keeps them, and a list marker's offset shares the text width.
#include <gtest/gtest.h>

#include "layout/fmxDLines.h"

TEST(DrawLines, BaseBoxAndIgnoredJustification) {
    TRVDrawLineInfo d(3, 4, 50, 20, 7, true);
    EXPECT_EQ(d.GetTypeCode(), 0);
    EXPECT_FLOAT_EQ(d.GetObjectLeft(), 3);
    EXPECT_FLOAT_EQ(d.GetObjectTop(), 4);
    EXPECT_FLOAT_EQ(d.GetObjectWidth(), 50);
    EXPECT_FLOAT_EQ(d.GetObjectHeight(), 20);
    EXPECT_EQ(d.ItemNo, 7);
    EXPECT_TRUE(d.FromNewLine);
    d.SetTextWidth(10);
    d.SetSpaceCount(3);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), 50);  // the box width
    EXPECT_EQ(d.GetSpaceCount(), 0);
}

TEST(DrawLines, JustifiedLineKeepsTextWidthAndMarkerOffsetSharesIt) {
    TRVJustifyDrawLineInfo d(0, 0, 80, 12, 1, false);
    EXPECT_EQ(d.GetTypeCode(), 1);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), 0);
    d.SetTextWidth(61.5f);
    EXPECT_FLOAT_EQ(d.GetMarkerOffset(), 61.5f);
    d.SetMarkerOffset(-4);
    EXPECT_FLOAT_EQ(d.GetTextWidth(), -4);
    d.SetSpaceCount(5);
    d.SetLeftNoExpandIndex(2);
    d.SetRightNoExpandIndex(9);
    EXPECT_EQ(d.GetSpaceCount(), 5);
    EXPECT_EQ(d.GetLeftNoExpandIndex(), 2);
    EXPECT_EQ(d.GetRightNoExpandIndex(), 9);
    EXPECT_FLOAT_EQ(d.Width, 80);
}
