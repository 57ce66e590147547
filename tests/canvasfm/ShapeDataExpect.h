// Comparing two shaped texts in tests: every field, glyph run by glyph run.
#pragma once

#include <gtest/gtest.h>

#include "fmx/TextLayout.h"

inline void ExpectSameShapeData(const fmx::TShapeData& A, const fmx::TShapeData& B) {
    EXPECT_EQ(A.Text, B.Text);
    EXPECT_EQ(A.FontId, B.FontId);
    EXPECT_EQ(A.RightToLeft, B.RightToLeft);
    EXPECT_EQ(A.HasRTL, B.HasRTL);
    EXPECT_EQ(A.MultiLine, B.MultiLine);
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    EXPECT_EQ(A.Ascent, B.Ascent);
    EXPECT_EQ(A.Flags, B.Flags);
    EXPECT_EQ(A.Left, B.Left);
    EXPECT_EQ(A.Right, B.Right);
    EXPECT_EQ(A.Advance, B.Advance);  // exactly: the same sums in the same order
    EXPECT_EQ(A.Drawable, B.Drawable);
    ASSERT_EQ(A.Glyphs.size(), B.Glyphs.size());
    for (std::size_t r = 0; r < A.Glyphs.size(); ++r) {
        EXPECT_EQ(A.Glyphs[r].Face, B.Glyphs[r].Face) << "run " << r;
        EXPECT_EQ(A.Glyphs[r].Glyphs, B.Glyphs[r].Glyphs) << "run " << r;
        EXPECT_EQ(A.Glyphs[r].X, B.Glyphs[r].X) << "run " << r;
        EXPECT_EQ(A.Glyphs[r].Y, B.Glyphs[r].Y) << "run " << r;
    }
}
