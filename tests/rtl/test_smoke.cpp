#include <gtest/gtest.h>

#include "rtl/Classes.h"

using namespace rtl;

TEST(RtlSmoke, FormatAndStreams) {
    EXPECT_EQ(Format("%d-%s %.3d %1:s %%", {5, u"x", 7}), u"5-x 007 x %");
    TMemoryStream m;
    EXPECT_EQ(m.Write("ab", 2), 2);
    EXPECT_EQ(m.Size(), 2);
    EXPECT_THROW(Format("%d", {}), EConvertError);
    EXPECT_EQ(FloatToStr(1e20L), u"1E20");
}
