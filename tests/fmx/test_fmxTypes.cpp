#include <gtest/gtest.h>

#include "fmx/Types.h"

using namespace fmx;

TEST(FmxTypes, RectFBasics) {
    TRectF r{1, 2, 11, 7};
    EXPECT_FLOAT_EQ(r.Width(), 10);
    EXPECT_FLOAT_EQ(r.Height(), 5);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(r.Contains({1, 2}));     // left/top edges are inside
    EXPECT_FALSE(r.Contains({11, 3}));   // right edge is outside
    EXPECT_FALSE(r.Contains({3, 7}));    // bottom edge is outside
    r.Offset(1, -2);
    EXPECT_EQ(r, (TRectF{2, 0, 12, 5}));
    r.Inflate(1, 2);
    EXPECT_EQ(r, (TRectF{1, -2, 13, 7}));
    EXPECT_TRUE((TRectF{5, 5, 5, 9}).IsEmpty());
    EXPECT_TRUE((TRectF{5, 5, 4, 9}).IsEmpty());
}

TEST(FmxTypes, IntersectAndUnion) {
    TRectF r{9, 9, 9, 9};
    EXPECT_TRUE(IntersectRect(r, TRectF{0, 0, 10, 10}, TRectF{5, 5, 20, 20}));
    EXPECT_EQ(r, (TRectF{5, 5, 10, 10}));
    // Touching rectangles share no area: the result is cleared.
    EXPECT_FALSE(IntersectRect(r, TRectF{0, 0, 10, 10}, TRectF{10, 0, 20, 10}));
    EXPECT_EQ(r, TRectF{});

    EXPECT_TRUE(UnionRect(r, TRectF{0, 0, 1, 1}, TRectF{5, 5, 6, 6}));
    EXPECT_EQ(r, (TRectF{0, 0, 6, 6}));
    // An empty operand adds nothing, even when it lies far away.
    EXPECT_TRUE(UnionRect(r, TRectF{100, 100, 100, 100}, TRectF{5, 5, 6, 6}));
    EXPECT_EQ(r, (TRectF{5, 5, 6, 6}));
    EXPECT_FALSE(UnionRect(r, TRectF{1, 1, 1, 5}, TRectF{3, 3, 2, 2}));
    EXPECT_EQ(r, TRectF{});

    TRect ri;
    EXPECT_TRUE(IntersectRect(ri, TRect{0, 0, 4, 4}, TRect{2, -1, 8, 3}));
    EXPECT_EQ(ri, (TRect{2, 0, 4, 3}));
    EXPECT_TRUE(UnionRect(ri, TRect{0, 0, 4, 4}, TRect{2, -1, 8, 3}));
    EXPECT_EQ(ri, (TRect{0, -1, 8, 4}));
    EXPECT_TRUE((TRect{0, 0, 2, 2}).Contains({0, 0}));
    EXPECT_FALSE((TRect{0, 0, 2, 2}).Contains({2, 1}));
}
