// The line control: a dashed or solid line along its left side or top, no mouse input, not
// streamed.
#include <gtest/gtest.h>

#include <memory>

#include "fmx/Bitmap.h"
#include "fmx/Shapes.h"

namespace {

// The control painted on a white bitmap of its size.
std::unique_ptr<fmx::TBitmap> PaintLine(fmx::TLine& Line) {
    auto bmp = std::make_unique<fmx::TBitmap>(static_cast<int>(Line.Width()), static_cast<int>(Line.Height()));
    bmp->Clear(0xFFFFFFFF);
    EXPECT_TRUE(bmp->Canvas()->BeginScene());
    Line.SetTempCanvas(bmp->Canvas());
    Line.Paint();
    Line.SetTempCanvas(nullptr);
    bmp->Canvas()->EndScene();
    return bmp;
}

TEST(LineControl, DrawsAlongItsLeftSideOrTop) {
    fmx::TLine line;
    EXPECT_FALSE(line.HitTest());
    EXPECT_FALSE(line.Stored());
    line.SetStrokeColor(0xFF0000FF);
    line.SetLineType(fmx::ltLeft);
    line.SetBounds(0, 0, 3, 20);
    auto v = PaintLine(line);
    EXPECT_EQ(v->Pixel(0, 10), 0xFF0000FFu);
    EXPECT_EQ(v->Pixel(2, 10), 0xFFFFFFFFu);
    line.SetLineType(fmx::ltTop);
    line.SetBounds(0, 0, 20, 3);
    auto h = PaintLine(line);
    EXPECT_EQ(h->Pixel(10, 0), 0xFF0000FFu);
    EXPECT_EQ(h->Pixel(10, 2), 0xFFFFFFFFu);
}

TEST(LineControl, ADashedLineHasGaps) {
    fmx::TLine line;
    line.SetStrokeColor(0xFF000000);
    line.SetStrokeDash(fmx::sdDash);
    line.SetLineType(fmx::ltTop);
    line.SetBounds(0, 0, 60, 2);
    auto bmp = PaintLine(line);
    int ink = 0, paper = 0;
    for (int x = 0; x < 60; ++x) (bmp->Pixel(x, 0) == 0xFFFFFFFFu ? paper : ink)++;
    EXPECT_GT(ink, 10);
    EXPECT_GT(paper, 10);
}

}  // namespace
