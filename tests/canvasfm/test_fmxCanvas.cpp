// The framework canvas over QPainter: scenes, brushes, matrices, saved states and clipping,
// checked on pixels of small images.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "fmx/GraphicsQt.h"
#include "fmx/Canvas.h"

using namespace fmx;

namespace {

QImage WhiteImage(int w, int h) {
    QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill gives the tests a known opaque
    // background to compare with.
    im.fill(Qt::white);
    return im;
}

}  // namespace

TEST(FmxCanvas, ScenesNestAndDrawOnlyInside) {
    QImage im = WhiteImage(10, 10);
    TCanvas c(&im, ckImage);
    c.Fill().SetColor(0xFFFF0000);
    c.FillRect({0, 0, 10, 10}, 1);  // outside a scene: nothing
    EXPECT_EQ(im.pixel(5, 5), 0xFFFFFFFFu);
    ASSERT_TRUE(c.BeginScene());
    // The nested call raises the count to 2, and the painter has to survive until the count is
    // back at 0.
    ASSERT_TRUE(c.BeginScene());
    EXPECT_EQ(c.SceneCount(), 2);
    c.EndScene();
    ASSERT_NE(c.Painter(), nullptr);  // still inside the outer scene
    c.FillRect({0, 0, 10, 10}, 1);
    c.EndScene();
    EXPECT_EQ(c.Painter(), nullptr);
    EXPECT_EQ(im.pixel(5, 5), 0xFFFF0000u);
    c.EndScene();  // unbalanced: ignored
    EXPECT_EQ(c.SceneCount(), 0);
}

TEST(FmxCanvas, BeginSceneFailsOnNullImage) {
    QImage none;
    TCanvas c(&none, ckImage);
    EXPECT_FALSE(c.BeginScene());
    EXPECT_EQ(c.SceneCount(), 0);
    c.FillRect({0, 0, 1, 1}, 1);  // harmless
}

TEST(FmxCanvas, OuterPainterCountsScenes) {
    QImage im = WhiteImage(4, 4);
    // This painter belongs to the test, so the canvas must leave it active when its own scene
    // ends.
    QPainter p(&im);
    p.translate(1, 1);
    {
        TCanvas c(&p, ckScreen);
        EXPECT_TRUE(c.BeginScene());
        c.Fill().SetColor(0xFF0000FF);
        c.FillRect({0, 0, 1, 1}, 1);  // lands at (1,1): the outer transform stays under ours
        c.EndScene();
        EXPECT_TRUE(p.isActive());
    }
    p.end();
    EXPECT_EQ(im.pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(im.pixel(0, 0), 0xFFFFFFFFu);
}

TEST(FmxCanvas, SavedStateRestoresClipMatrixAndBrushes) {
    QImage im = WhiteImage(20, 10);
    TCanvas c(&im, ckImage);
    ASSERT_TRUE(c.BeginScene());
    TCanvasSaveState* s = c.SaveState();
    c.IntersectClipRect({0, 0, 5, 10});
    // The clip was set before the matrix and stays at x 0..5. The shifted rectangle starts at x 2,
    // so green lands on x 2..5: pixel 3 is painted and pixel 7 is not.
    c.SetMatrix(FromQTransform(QTransform::fromTranslate(2, 0)));
    c.Fill().SetColor(0xFF00FF00);
    c.FillRect({0, 0, 20, 10}, 1);  // clipped to x 0..5
    c.RestoreState(s);
    EXPECT_EQ(c.Matrix(), TMatrix());
    // White is the fill colour that was current when the state was saved.
    EXPECT_EQ(c.Fill().Color(), 0xFFFFFFFFu);
    c.Fill().SetColor(0xFFFF0000);
    c.FillRect({10, 0, 20, 10}, 1);  // no clip any more
    c.RestoreState(s);               // already released: ignored
    c.EndScene();
    EXPECT_EQ(im.pixel(3, 5), 0xFF00FF00u);
    EXPECT_EQ(im.pixel(7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(im.pixel(15, 5), 0xFFFF0000u);
}

TEST(FmxCanvas, ExcludeClipRectMakesAHole) {
    QImage im = WhiteImage(20, 10);
    TCanvas c(&im, ckImage);
    ASSERT_TRUE(c.BeginScene());
    c.ExcludeClipRect({5, 0, 10, 10});
    c.Fill().SetColor(0xFF000000);
    c.FillRect({0, 0, 20, 10}, 1);
    c.EndScene();
    EXPECT_EQ(im.pixel(2, 5), 0xFF000000u);
    EXPECT_EQ(im.pixel(7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(im.pixel(12, 5), 0xFF000000u);
}

TEST(FmxCanvas, GradientFillUsesTheShapesBox) {
    QImage im = WhiteImage(100, 10);
    TCanvas c(&im, ckImage);
    ASSERT_TRUE(c.BeginScene());
    c.Fill().SetKind(bkGradient);
    c.Fill().Gradient().Points = {{0xFF000000, 0}, {0xFFFFFFFF, 1}};
    // The positions are fractions of the filled shape's box, here x 50 to 100. Pixel 51 has its
    // centre at 51.5, 3% of the way, which gives a red of about 8. Pixel 98 lies at 97%, about
    // 247.
    c.Fill().Gradient().StartPosition = {0, 0};
    c.Fill().Gradient().StopPosition = {1, 0};
    c.FillRect({50, 0, 100, 10}, 1);
    c.EndScene();
    EXPECT_LT(qRed(im.pixel(51, 5)), 20);
    EXPECT_GT(qRed(im.pixel(98, 5)), 235);
    EXPECT_EQ(im.pixel(25, 5), 0xFFFFFFFFu);
}

TEST(FmxCanvas, ScaleAndPixelAlignment) {
    QImage im = WhiteImage(20, 20);
    im.setDevicePixelRatio(2);
    TCanvas c(&im, ckImage);
    EXPECT_FLOAT_EQ(c.Scale(), 2);
    // The width is in logical units: 20 pixels at a ratio of 2 make 10.
    EXPECT_FLOAT_EQ(c.Width(), 10);
    // On the device 10.3 is 20.6, rounded to 21 and divided back to 10.5. Likewise 1.2 becomes
    // 2.4, then 2, then 1.0.
    EXPECT_EQ(c.AlignToPixel({10.3f, 1.2f}), (TPointF{10.5f, 1.0f}));
    c.SetMatrix(FromQTransform(QTransform::fromTranslate(0.25, 0)));
    // The shift is added before rounding and taken off afterwards: (10.3 + 0.25) * 2 = 21.1,
    // rounded to 21, is 10.5, less 0.25 is 10.25.
    EXPECT_FLOAT_EQ(c.AlignToPixel({10.3f, 0}).X, 10.25f);
    c.SetMatrix(FromQTransform(QTransform::fromScale(2, 1)));
    // Under a scaling matrix the value comes back unchanged.
    EXPECT_FLOAT_EQ(c.AlignToPixel({10.3f, 0}).X, 10.3f);
}
