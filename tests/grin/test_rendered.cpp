// The drawing routines on the framework back end, checked on the pixels of small images. The
// images are also written to build/grin/ for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QImage>

#include "fmx/GraphicsQt.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGrInFM.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "style/fmxRVStyle.h"

namespace {

constexpr TRVColor Red = 0xFFFF0000u, Blue = 0xFF0000FFu, White = 0xFFFFFFFFu;

// An image canvas with one drawing pass open on it.
class Rendered : public ::testing::Test {
protected:
    QImage Image{60, 50, QImage::Format_ARGB32_Premultiplied};
    fmx::TCanvas Canvas{&Image, fmx::ckImage};
    TRVFMXGraphicInterface GI;
    std::unique_ptr<TRVFMXCanvas> RV;

    void SetUp() override {
        Image.fill(Qt::white);
        RV = GI.InitDrawing(&Canvas, false);
        ASSERT_NE(RV, nullptr);
    }
    // Ends the pass and saves the image as build/grin/<Name>.png.
    void Finish(const char* Name) {
        GI.DoneDrawing(RV, false);
        const QString Dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/grin");
        QDir().mkpath(Dir);
        Image.save(Dir + "/" + QLatin1String(Name) + ".png");
    }
    TRVColor At(int X, int Y) const { return Image.pixel(X, Y); }
};

TEST_F(Rendered, BevelBorderWithDiagonalCorners) {
    TRVBooleanRect All;
    RVDrawBevelBorderPoly(RV.get(), fmx::TRectF{10, 10, 50, 40}, Red, &All, &GI, 4, Blue);
    Finish("bevel_poly");
    EXPECT_EQ(At(11, 25), Red);    // left side
    EXPECT_EQ(At(30, 11), Red);    // top
    EXPECT_EQ(At(48, 25), Blue);   // right
    EXPECT_EQ(At(30, 38), Blue);   // bottom
    EXPECT_EQ(At(30, 25), White);  // inside
    EXPECT_EQ(At(8, 25), White);   // outside
    // The top-right corner is cut diagonally: above the diagonal top, below it right.
    EXPECT_EQ(At(47, 10), Red);
    EXPECT_EQ(At(48, 12), Blue);
}

TEST_F(Rendered, BevelBorderWithRectangles) {
    TRVBooleanRect All;
    RVDrawBevelBorderRect(RV.get(), fmx::TRectF{10, 10, 50, 40}, Red, &All, &GI, 4, Blue);
    Finish("bevel_rect");
    EXPECT_EQ(At(11, 25), Red);
    EXPECT_EQ(At(48, 25), Blue);
    EXPECT_EQ(At(30, 38), Blue);
    EXPECT_EQ(At(48, 12), Red);   // the top runs over the whole width
    EXPECT_EQ(At(11, 38), Blue);  // the bottom runs under the left side
    EXPECT_EQ(At(30, 25), White);
}

TEST_F(Rendered, ThinBevelBorderHitsWholePixels) {
    TRVBooleanRect Vis;
    Vis.SetLeft(false);
    RVDrawBevelBorderPoly(RV.get(), fmx::TRectF{10, 10, 50, 40}, Red, &Vis, &GI, 1, Blue);
    Finish("bevel_lines");
    EXPECT_EQ(At(30, 10), Red);    // top, on the pixel row inside the rectangle
    EXPECT_EQ(At(30, 9), White);
    EXPECT_EQ(At(30, 11), White);
    EXPECT_EQ(At(49, 25), Blue);   // right
    EXPECT_EQ(At(30, 39), Blue);   // bottom
    EXPECT_EQ(At(10, 25), White);  // the hidden left side
}

TEST_F(Rendered, DashedUnderlineWithAPatternLength) {
    // Kind 3 with a pattern of 8: dashes of 6 every 8, 1 thick, on the pixel row 20.
    RVDrawStyledLine(RV.get(), Blue, 3, 1, 4, 40, 20.5f, 8, &GI);
    Finish("styled_dashes");
    EXPECT_EQ(At(5, 20), Blue);
    EXPECT_EQ(At(5, 19), White);
    EXPECT_EQ(At(5, 21), White);
    EXPECT_EQ(At(9, 20), Blue);    // 4..10 is the first dash
    EXPECT_EQ(At(10, 20), White);  // the gap 10..12
    EXPECT_EQ(At(11, 20), White);
    EXPECT_EQ(At(12, 20), Blue);   // the second dash
    EXPECT_EQ(At(39, 20), Blue);   // the last dash 36..44 is cut at 40
    EXPECT_EQ(At(40, 20), White);
    EXPECT_EQ(At(3, 20), White);
}

TEST_F(Rendered, PictureAtItsOwnSizeAndStretched) {
    auto G = RVGetGraphicHandler()->CreateBitmap(4, 3, true, Red);
    RVDrawOrPrintBitmap(RV.get(), nullptr, G.get(), false, &GI, false, 10, 10, 0, 0);
    RVDrawOrPrintBitmap(RV.get(), nullptr, G.get(), false, &GI, true, 30, 10, 8, 6);
    Finish("pictures");
    EXPECT_EQ(At(10, 10), Red);
    EXPECT_EQ(At(13, 12), Red);
    EXPECT_EQ(At(14, 12), White);
    EXPECT_EQ(At(13, 13), White);
    EXPECT_EQ(At(37, 15), Red);
    EXPECT_EQ(At(38, 15), White);
    EXPECT_EQ(At(37, 16), White);
}

// A 12 x 8 green picture whose pixel (1, 1), the first inside the 1-pixel frame that rotation
// crops, is red.
std::unique_ptr<TRVGraphicFM> MarkedPicture() {
    auto G = RVGetGraphicHandler()->CreateBitmap(12, 8, true, 0xFF00FF00u);
    fmx::QtImage(*G->Bitmap()).setPixel(1, 1, Red);
    G->Bitmap()->Changed();
    return G;
}

TEST(RenderedRotation, PictureTurnsAgainstTheDocumentRotation) {
    struct Case {
        Integer Rotation, W, H, MarkX, MarkY;
    };
    // Rotation 1 turns the document clockwise, so the picture turns counter-clockwise: its
    // top-left goes to the bottom-left. Rotation 2 turns it upside down.
    const Case Cases[] = {{1, 6, 10, 0, 9}, {2, 10, 6, 9, 5}, {3, 6, 10, 5, 0}};
    for (const Case& C : Cases) {
        TRVFMXGraphicInterface GI;
        std::unique_ptr<TRVGraphicFM> G = MarkedPicture();
        RVRotateBitmap(G, C.Rotation, &GI);
        auto* Raster = dynamic_cast<TRVRasterGraphicFM*>(G.get());
        ASSERT_NE(Raster, nullptr);
        const QImage& Im = fmx::QtImage(*Raster->Bitmap());
        ASSERT_EQ(Im.width(), C.W);
        ASSERT_EQ(Im.height(), C.H);
        Im.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/grin/rotated_") +
                QString::number(C.Rotation) + ".png");
        int Reds = 0;
        for (int Y = 0; Y < Im.height(); ++Y)
            for (int X = 0; X < Im.width(); ++X)
                if (qRed(Im.pixel(X, Y)) > 200 && qGreen(Im.pixel(X, Y)) < 60) ++Reds;
        EXPECT_EQ(Reds, 1) << C.Rotation;
        // Smooth drawing may shade the mark a little.
        EXPECT_GT(qRed(Im.pixel(C.MarkX, C.MarkY)), 200) << C.Rotation;
        EXPECT_LT(qGreen(Im.pixel(C.MarkX, C.MarkY)), 60) << C.Rotation;
        // Everything else is the green of the picture: nothing of the frame is left.
        EXPECT_EQ(Im.pixel(C.W / 2, C.H / 2), 0xFF00FF00u) << C.Rotation;
    }
}

}  // namespace

namespace {

// Fills the whole image red while the clipping of a character range is applied, and checks,
// column by column away from the clip edges, that exactly the range's extents were filled.
void CheckRangeClip(const String& Text, Integer From, Integer To, const char* Name) {
    QImage Image(220, 30, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    fmx::TCanvas Canvas(&Image, fmx::ckImage);
    Canvas.Font().SetFamily(u"DejaVu Sans");
    Canvas.Font().SetSize(20);
    TRVFMXGraphicInterface GI;
    auto RV = GI.InitDrawing(&Canvas, false);
    const Integer N = static_cast<Integer>(Text.size());
    const TRVCoord Left = 5, TextLeft = 10;

    TRVCoordRangeRecord Coords;
    GI.GetTextRangeCoords(RV.get(), Text.data(), N, 0, 0, true, false, From, To, Coords, -1, -1);
    // The item ends where its text ends.
    auto Data = GI.GetGlyphDX(RV.get(), Text.data(), N, 0, 0, true, false, true, true, -1, -1);
    const TRVCoord Right = TextLeft + *std::max_element(Data->PXR.begin(), Data->PXR.end());
    std::vector<std::pair<TRVCoord, TRVCoord>> Inside;
    for (const TRVCoordRangeRecord* R = &Coords; R; R = R->PNext.get())
        Inside.push_back({TextLeft + R->Left, TextLeft + R->Right});

    TRVRegionSaveStates State;
    GI.SaveMultiClippingRegions(RV.get(), State);
    EXPECT_TRUE(GI.ApplyTextRangeRegion(RV.get(), RV.get(), Text.data(), N, 0, 0, true, false,
        From, To, Left, TextLeft, 0, Right, 30, -1, -1, State));
    GI.FillColorRect(RV.get(), fmx::TRectF{0, 0, 220, 30}, Red);
    GI.RestoreMultiClippingRegions(RV.get(), State);
    GI.FillColorRect(RV.get(), fmx::TRectF{0, 25, 220, 30}, Blue);  // clipping is gone again
    GI.DoneDrawing(RV, false);
    Image.save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/grin/") + QLatin1String(Name) +
               ".png");

    int Checked = 0;
    for (int X = 0; X < 215; ++X) {
        const float C = X + 0.5f;
        bool In = false, NearEdge = false;
        for (auto [L, R] : Inside) {
            if (C > L && C < R) In = true;
            if (std::fabs(C - L) < 1.5f || std::fabs(C - R) < 1.5f) NearEdge = true;
        }
        if (NearEdge) continue;
        ++Checked;
        EXPECT_EQ(Image.pixel(X, 10), In ? Red : White) << Name << " column " << X;
    }
    EXPECT_GT(Checked, 150);
    EXPECT_LT(Right, 150);
    EXPECT_EQ(Image.pixel(100, 27), Blue);
}

TEST(RenderedRangeClip, LeftToRightRangeIsOneClipRectangle) {
    CheckRangeClip(u"abcdefgh", 2, 4, "range_ltr");
}

TEST(RenderedRangeClip, MixedDirectionRangeExcludesTheOutside) {
    // "abc" then three Hebrew letters shown right to left: characters 2..4 form two visual runs.
    CheckRangeClip(u"abc \u05D0\u05D1\u05D2", 2, 5, "range_bidi");
}

}  // namespace
