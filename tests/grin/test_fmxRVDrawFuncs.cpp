// The engine drawing routines, checked through the recording fixture.
#include <gtest/gtest.h>

#include <QImage>

#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestGraphicInterface.h"

namespace {

using Lines = std::vector<std::string>;

TRVFMXCanvas* const DrawFuncsC1 = TRVTestGraphicInterface::FakeCanvas(1);

// ---------------------------------------------------------------- outline metrics

TEST(DrawFuncs, OutlineMetricsAreAllocatedAndFilled) {
    TRVTestGraphicInterface GI;
    auto OTM = RVAllocOutlineTextMetrics(DrawFuncsC1, &GI, nullptr);
    ASSERT_NE(OTM, nullptr);
    EXPECT_EQ(OTM->otmTextMetrics.tmAscent, 12);
    EXPECT_EQ(OTM->otmsStrikeoutPosition, 6.5f);
    EXPECT_EQ(OTM->otmsUnderscoreSize, 1);

    GI.OutlineMetrics.otmsUnderscoreSize = 0;
    GI.OutlineMetrics.otmsUnderscorePosition = -3;
    OTM = RVAllocOutlineTextMetrics(DrawFuncsC1, &GI, nullptr);
    ASSERT_NE(OTM, nullptr);
    EXPECT_EQ(OTM->otmsUnderscoreSize, 1);  // a zero thickness would draw nothing
    EXPECT_EQ(OTM->otmsUnderscorePosition, -3);

    GI.OutlineMetricsSize = 0;
    EXPECT_EQ(RVAllocOutlineTextMetrics(DrawFuncsC1, &GI, nullptr), nullptr);
}

// ---------------------------------------------------------------- rotation

TEST(DrawFuncs, RotationMatricesForEachQuarterTurn) {
    struct Case {
        Integer Rotation, VAlign;
        fmx::TMatrix M;
    };
    // DocHeight 100 in a box of 200 x 150, offsets y 5 and x 7.
    const Case Cases[] = {
        {0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {0, 1, {1, 0, 0, 0, 1, 0, 0, 25, 1}},
        {0, 2, {1, 0, 0, 0, 1, 0, 0, 50, 1}},
        {1, 0, {0, 1, 0, -1, 0, 0, 188, 2, 1}},
        {1, 2, {0, 1, 0, -1, 0, 0, 88, 2, 1}},
        {2, 0, {-1, 0, 0, 0, -1, 0, 186, 140, 1}},
        {2, 1, {-1, 0, 0, 0, -1, 0, 186, 115, 1}},
        {3, 0, {0, -1, 0, 1, 0, 0, -2, 138, 1}},
        {3, 1, {0, -1, 0, 1, 0, 0, 48, 138, 1}},
        {3, 2, {0, -1, 0, 1, 0, 0, 98, 138, 1}},
    };
    for (const Case& C : Cases) {
        fmx::TMatrix M{9, 9, 9, 9, 9, 9, 9, 9, 9};
        RVMakeRotationMatrix(M, C.Rotation, C.VAlign, 100, 150, 200, 5, 7);
        EXPECT_EQ(M, C.M) << "rotation " << C.Rotation << " valign " << C.VAlign;
    }
}

TEST(DrawFuncs, RotationMatricesTurnTheBoxOntoItself) {
    // Without offsets and shifts, each rotation maps the document's corners onto the corners of
    // the turned box.
    auto Map = [](Integer Rotation, fmx::TPointF P) {
        fmx::TMatrix M;
        RVMakeRotationMatrix(M, Rotation, 0, 40, 40, 40, 0, 0);
        return fmx::TransformPoint(P, M);
    };
    EXPECT_EQ(Map(1, {0, 0}), (fmx::TPointF{40, 0}));
    EXPECT_EQ(Map(1, {40, 0}), (fmx::TPointF{40, 40}));
    EXPECT_EQ(Map(2, {0, 0}), (fmx::TPointF{40, 40}));
    EXPECT_EQ(Map(3, {0, 0}), (fmx::TPointF{0, 40}));
    EXPECT_EQ(Map(3, {0, 40}), (fmx::TPointF{40, 40}));
}

std::unique_ptr<TRVGraphicFM> Picture(Integer W, Integer H) {
    return RVGetGraphicHandler()->CreateBitmap(W, H, true, 0xFF00FF00u);
}

TEST(DrawFuncs, RotatingAPictureTurnsItTheOtherWayAndCropsItsFrame) {
    struct Case {
        Integer Rotation;
        Integer NewW, NewH;
        std::string Transform, Draw;
    };
    // A 12 x 8 picture: rotations 1 and 3 are exchanged, and the new picture is 2 smaller.
    const Case Cases[] = {
        {1, 6, 10, "SetWorldTransform 0,-1,1,0,0,10", "DrawGraphic -1,-1 12x8 smooth"},
        {2, 10, 6, "SetWorldTransform -1,0,0,-1,12,6", "DrawGraphic 1,-1 12x8 smooth"},
        {3, 6, 10, "SetWorldTransform 0,1,-1,0,6,0", "DrawGraphic -1,-1 12x8 smooth"},
    };
    for (const Case& C : Cases) {
        TRVTestGraphicInterface GI;
        std::unique_ptr<TRVGraphicFM> G = Picture(12, 8);
        RVRotateBitmap(G, C.Rotation, &GI);
        ASSERT_NE(G, nullptr);
        EXPECT_EQ(G->Width(), C.NewW) << C.Rotation;
        EXPECT_EQ(G->Height(), C.NewH) << C.Rotation;
        EXPECT_EQ(GI.Log, (Lines{"InitDrawing", C.Transform, C.Draw, "DoneDrawing"}))
            << C.Rotation;
        EXPECT_FALSE(GI.IsAdvancedGraphicsMode(nullptr)) << "graphics mode restored";
    }
}

TEST(DrawFuncs, RotationZeroKeepsThePicture) {
    TRVTestGraphicInterface GI;
    std::unique_ptr<TRVGraphicFM> G = Picture(12, 8);
    TRVGraphicFM* Before = G.get();
    RVRotateBitmap(G, 0, &GI);
    EXPECT_EQ(G.get(), Before);
    EXPECT_TRUE(GI.Log.empty());
}

// A back end whose drawing fails.
class TFailingDraw : public TRVTestGraphicInterface {
public:
    void DrawGraphic(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVGraphicFM*, bool) override {
        throw rtl::Exception("draw failed");
    }
};

TEST(DrawFuncs, RotationReplacesThePictureAndEndsDrawingWhenDrawingFails) {
    TFailingDraw GI;
    std::unique_ptr<TRVGraphicFM> G = Picture(12, 8);
    EXPECT_THROW(RVRotateBitmap(G, 2, &GI), rtl::Exception);
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->Width(), 10);
    EXPECT_EQ(GI.Log.back(), "DoneDrawing");
    EXPECT_FALSE(GI.IsAdvancedGraphicsMode(nullptr));
}

TEST(DrawFuncs, RotatingATinyPictureGivesAnEmptyOne) {
    TRVTestGraphicInterface GI;
    std::unique_ptr<TRVGraphicFM> G = Picture(2, 1);
    RVRotateBitmap(G, 1, &GI);
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->Width(), 0);
    EXPECT_EQ(G->Height(), 0);
}

// ---------------------------------------------------------------- pictures at device size

// Records PrintBitmap apart from StretchDrawGraphic.
class TPrintRecorder : public TRVTestGraphicInterface {
public:
    void PrintBitmap(TRVFMXCanvas*, const fmx::TRectF& R, TRVGraphicFM*, bool Smooth) override {
        Log.push_back("PrintBitmap " + RVTestNum(R.Left) + "," + RVTestNum(R.Top) + "," +
                      RVTestNum(R.Right) + "," + RVTestNum(R.Bottom) + (Smooth ? " smooth" : ""));
    }
};

TEST(DrawFuncs, PicturesTakeTheirOwnSizeAndConvertOnlyTheSize) {
    TPrintRecorder GI;
    std::unique_ptr<TRVGraphicFM> G = Picture(30, 20);
    RVDrawOrPrintBitmap(DrawFuncsC1, nullptr, G.get(), true, &GI, true, 5, 6, 0, -1);
    RVDrawOrPrintBitmap(DrawFuncsC1, nullptr, G.get(), false, &GI, false, 5, 6, 8, 9);
    TRVScreenAndDevice SD;
    SD.ppixDevice = 192;
    SD.ppiyDevice = 288;
    RVDrawOrPrintBitmap(DrawFuncsC1, &SD, G.get(), false, &GI, false, 5, 6, 0, 0);
    RVDrawOrPrintBitmap(DrawFuncsC1, &SD, G.get(), false, &GI, true, 5, 6, 10, 10);
    RVDrawOrPrintBitmap(DrawFuncsC1, &SD, nullptr, false, &GI, true, 5, 6, 10, 10);
    EXPECT_EQ(GI.Log, (Lines{
                          "StretchDrawGraphic 5,6,35,26 smooth",
                          "PrintBitmap 5,6,13,15",
                          "PrintBitmap 5,6,65,66",
                          "StretchDrawGraphic 5,6,25,36",
                      }));
}

// ---------------------------------------------------------------- styled lines

TEST(DrawFuncs, StyledLinesUseAPenPatternOnlyForTheCanonicalGeometry) {
    struct Case {
        Integer Kind;
        TRVCoord W, X2, Base;
        Integer PPI;
        Lines Expected;
    };
    const std::string Pen = " pen=FF0000FF w=";
    const std::string Fill = " pen=none brush=FF0000FF";
    const Case Cases[] = {
        {0, 2, 20, 0, 96, {"MoveTo 0,5", "LineTo 20,5" + Pen + "2 solid"}},
        {2, 1, 20, 0, 96, {"MoveTo 0,5", "LineTo 20,5" + Pen + "1 dot"}},
        {2, 4, 20, 8, 96, {"MoveTo 0,5", "LineTo 20,5" + Pen + "4 dot"}},
        {2, 1, 20, 8, 96,
            {"Rectangle 0,4.5,4,5.5" + Fill, "Rectangle 8,4.5,12,5.5" + Fill,
                "Rectangle 16,4.5,20,5.5" + Fill}},
        {2, 1, 20, 8, 192, {"Rectangle 0,4.5,8,5.5" + Fill, "Rectangle 16,4.5,20,5.5" + Fill}},
        {3, 1, 20, 0, 96, {"MoveTo 0,5", "LineTo 20,5" + Pen + "1 dash"}},
        {3, 1, 20, 8, 96,
            {"Rectangle 0,4.5,6,5.5" + Fill, "Rectangle 8,4.5,14,5.5" + Fill,
                "Rectangle 16,4.5,20,5.5" + Fill}},
        {4, 1, 30, 0, 96, {"MoveTo 0,5", "LineTo 30,5" + Pen + "1 dashdot"}},
        {4, 1, 30, 14, 96,
            {"Rectangle 0,4.5,8,5.5" + Fill, "Rectangle 10,4.5,12,5.5" + Fill,
                "Rectangle 14,4.5,22,5.5" + Fill, "Rectangle 24,4.5,26,5.5" + Fill,
                "Rectangle 28,4.5,30,5.5" + Fill}},
        {5, 1, 30, 0, 96, {"MoveTo 0,5", "LineTo 30,5" + Pen + "1 dashdotdot"}},
        {5, 1, 20, 16, 96,
            {"Rectangle 0,4.5,6,5.5" + Fill, "Rectangle 8,4.5,10,5.5" + Fill,
                "Rectangle 12,4.5,14,5.5" + Fill, "Rectangle 16,4.5,20,5.5" + Fill}},
        {6, 2, 13, 0, 96,
            {"Rectangle 0,4,2,6" + Fill, "Rectangle 6,4,8,6" + Fill, "Rectangle 12,4,13,6" + Fill}},
        {1, 2, 10, 0, 96, {"Rectangle 0,4,2,6" + Fill, "Rectangle 4,4,6,6" + Fill}},
        {1, 3, 10, 0, 96, {"Ellipse 0,3.5,4,7.5" + Fill, "Ellipse 6,3.5,10,7.5" + Fill}},
        {7, 1, 20, 0, 96, {}},
        {6, 0, 20, 0, 96, {}},   // no thickness: the pattern would never advance
        {2, 1, 20, -8, 96, {}},  // a negative pattern length likewise
    };
    for (const Case& C : Cases) {
        TRVTestGraphicInterface GI;
        GI.SetPixelsPerInch(DrawFuncsC1, C.PPI);
        RVDrawStyledLine(DrawFuncsC1, 0xFF0000FF, C.Kind, C.W, 0, C.X2, 5, C.Base, &GI);
        EXPECT_EQ(GI.Log, C.Expected) << "kind " << C.Kind << " W " << C.W << " base " << C.Base
                                      << " ppi " << C.PPI;
    }
}

TEST(DrawFuncs, StyledLinesFarAwayEndInsteadOfStalling) {
    TRVTestGraphicInterface GI;
    // At 1e9 a float step of 0.003 changes nothing: the walk must still end.
    RVDrawStyledLine(DrawFuncsC1, 0xFF0000FF, 6, 0.001f, 1e9f, 1e9f + 100, 5, 0, &GI);
    RVDrawStyledLine(DrawFuncsC1, 0xFF0000FF, 4, 0.001f, 1e9f, 1e9f + 100, 5, 0.01f, &GI);
    EXPECT_LE(GI.Log.size(), 4u);
}

// ---------------------------------------------------------------- connector

TEST(DrawFuncs, ConnectorJoinsTheNearestEdges) {
    TRVTestGraphicInterface GI;
    RVDrawLineBetweenRects(DrawFuncsC1, &GI, 0, 0, 10, 10, 20, 30, 5, 5);
    RVDrawLineBetweenRects(DrawFuncsC1, &GI, 0, 0, 10, 10, 5, 5, 0, 0);  // ties: start-start wins
    RVDrawLineBetweenRects(DrawFuncsC1, &GI, 50, 50, 10, 10, 0, 0, 10, 10);
    EXPECT_EQ(GI.Log, (Lines{
                          "MoveTo 10,10",
                          "LineTo 20,30 pen=FF000000 w=1 solid",
                          "MoveTo 0,0",
                          "LineTo 5,5 pen=FF000000 w=1 solid",
                          "MoveTo 50,50",
                          "LineTo 10,10 pen=FF000000 w=1 solid",
                      }));
}

// ---------------------------------------------------------------- bevel borders

using BevelFunc = void (*)(TRVFMXCanvas*, const fmx::TRectF&, TRVColor, const TRVBooleanRect*,
    TRVGraphicInterface*, TRVCoord, TRVColor);

TEST(DrawFuncs, VisibleSidesDropWhatDoesNotFit) {
    bool L, T, R, B;
    RVGetVisibleBorderSides(nullptr, fmx::TRectF{0, 0, 10, 2}, L, T, R, B, 3);
    EXPECT_TRUE(L && T && R);
    EXPECT_FALSE(B);
    RVGetVisibleBorderSides(nullptr, fmx::TRectF{0, 0, 2.9995f, 10}, L, T, R, B, 3);
    EXPECT_TRUE(R);  // within the tolerance
    RVGetVisibleBorderSides(nullptr, fmx::TRectF{0, 0, 2.99f, 10}, L, T, R, B, 3);
    EXPECT_FALSE(R);
    TRVBooleanRect Vis;
    Vis.SetValues(false, true, false, true);
    RVGetVisibleBorderSides(&Vis, fmx::TRectF{0, 0, 10, 10}, L, T, R, B, 1);
    EXPECT_EQ((std::vector<bool>{L, T, R, B}), (std::vector<bool>{false, true, false, true}));
}

TEST(DrawFuncs, BevelBordersOfOneColourAreOneInsideFrameRectangle) {
    for (BevelFunc F : {&RVDrawBevelBorderPoly, &RVDrawBevelBorderRect}) {
        TRVTestGraphicInterface GI;
        TRVBooleanRect All;
        F(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, nullptr, &GI, 3, 0xFF445566);
        F(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &All, &GI, 0, 0xFF112233);
        TRVBooleanRect None(false);
        F(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &None, &GI, 3, 0xFF445566);
        EXPECT_EQ(GI.Log, (Lines{
                              "Rectangle 0,0,20,10 pen=FF112233 w=3 insideframe brush=none",
                              "Rectangle 0,0,20,10 pen=FF112233 w=1 insideframe brush=none",
                          }));
    }
}

TEST(DrawFuncs, ThinBevelBorderWithTheLeftHiddenStartsWithAMove) {
    TRVTestGraphicInterface GI;
    TRVBooleanRect Vis;
    Vis.SetLeft(false);
    RVDrawBevelBorderPoly(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &Vis, &GI, 1, 0xFF445566);
    EXPECT_EQ(GI.Log, (Lines{
                          "MoveTo 0.5,9.5",
                          "MoveTo 0.5,0.5",
                          "LineTo 19.5,0.5 pen=FF112233 w=1 solid",
                          "LineTo 19.5,9.5 pen=FF445566 w=1 solid",
                          "LineTo 0.5,9.5 pen=FF445566 w=1 solid",
                      }));
}

TEST(DrawFuncs, ThinBevelBorderLinesLieHalfADevicePixelInside) {
    TRVTestGraphicInterface GI;
    QImage Image(40, 40, QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(2);
    fmx::TCanvas Canvas(&Image, fmx::ckImage);
    GI.SetPlatformCanvas(DrawFuncsC1, &Canvas);
    TRVBooleanRect Vis;
    Vis.SetValues(true, true, false, false);
    RVDrawBevelBorderRect(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &Vis, &GI, 0.5f, 0xFF445566);
    EXPECT_EQ(GI.Log, (Lines{
                          "MoveTo 0.25,9.75",
                          "LineTo 0.25,0.25 pen=FF112233 w=0.5 solid",
                          "LineTo 19.75,0.25 pen=FF112233 w=0.5 solid",
                      }));
}

TEST(DrawFuncs, WideBevelBorderAroundAFlatRectangleHasNoBottom) {
    TRVBooleanRect All;
    {
        TRVTestGraphicInterface GI;
        RVDrawBevelBorderPoly(DrawFuncsC1, fmx::TRectF{0, 0, 20, 2}, 0xFF112233, &All, &GI, 3, 0xFF445566);
        EXPECT_EQ(GI.Log,
            (Lines{
                "Polygon (0,2) (0,0) (20,0) (17,3) (3,3) (3,-1) pen=none brush=FF112233",
                "Polygon (20,0) (20,2) (17,-1) (17,3) pen=none brush=FF445566",
            }));
    }
    {
        TRVTestGraphicInterface GI;
        RVDrawBevelBorderRect(DrawFuncsC1, fmx::TRectF{0, 0, 20, 2}, 0xFF112233, &All, &GI, 3, 0xFF445566);
        EXPECT_EQ(GI.Log, (Lines{
                              "Rectangle 0,0,3,2 pen=none brush=FF112233",
                              "Rectangle 0,0,20,3 pen=none brush=FF112233",
                              "Rectangle 17,3,20,2 pen=none brush=FF445566",
                          }));
    }
}

TEST(DrawFuncs, WideBevelBorderShapesFollowTheVisibleSides) {
    struct Case {
        bool L, T, R, B;
        Lines Poly, Rect;
    };
    const std::string C = " pen=none brush=FF112233", D = " pen=none brush=FF445566";
    const Case Cases[] = {
        {true, true, true, true,
            {"Polygon (0,10) (0,0) (20,0) (18,2) (2,2) (2,8)" + C,
                "Polygon (20,0) (20,10) (0,10) (2,8) (18,8) (18,2)" + D},
            {"Rectangle 0,0,2,8" + C, "Rectangle 0,0,20,2" + C, "Rectangle 18,2,20,10" + D,
                "Rectangle 0,8,20,10" + D}},
        {true, false, false, true,
            {"Polygon (0,10) (0,0) (2,2) (2,8)" + C, "Polygon (20,10) (0,10) (2,8) (18,8)" + D},
            {"Rectangle 0,0,2,8" + C, "Rectangle 0,8,20,10" + D}},
        {false, true, true, false,
            {"Polygon (0,0) (20,0) (18,2) (2,2)" + C, "Polygon (20,0) (20,10) (18,8) (18,2)" + D},
            {"Rectangle 0,0,20,2" + C, "Rectangle 18,2,20,10" + D}},
        {false, false, true, false, {"Polygon (20,0) (20,10) (18,8) (18,2)" + D},
            {"Rectangle 18,0,20,10" + D}},
        {true, false, false, false, {"Polygon (0,10) (0,0) (2,2) (2,8)" + C},
            {"Rectangle 0,0,2,10" + C}},
    };
    for (const Case& K : Cases) {
        TRVBooleanRect Vis;
        Vis.SetValues(K.L, K.T, K.R, K.B);
        TRVTestGraphicInterface P, R;
        RVDrawBevelBorderPoly(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &Vis, &P, 2, 0xFF445566);
        RVDrawBevelBorderRect(DrawFuncsC1, fmx::TRectF{0, 0, 20, 10}, 0xFF112233, &Vis, &R, 2, 0xFF445566);
        EXPECT_EQ(P.Log, K.Poly) << K.L << K.T << K.R << K.B;
        EXPECT_EQ(R.Log, K.Rect) << K.L << K.T << K.R << K.B;
    }
}

// ---------------------------------------------------------------- visible sides record

TEST(BooleanRect, ComparesAndCopiesBySide) {
    TRVBooleanRect A, B(false);
    EXPECT_TRUE(A.IsAllEqual(true));
    EXPECT_TRUE(B.IsAllEqual(false));
    B.AssignValidProperties(A, true, false, true, false);
    EXPECT_TRUE(B.IsEqual2(true, false, true, false));
    EXPECT_FALSE(B.IsEqual(A));
    EXPECT_TRUE(B.IsEqualEx(A, false, true, false, true));
    EXPECT_FALSE(B.IsEqualEx(A, true, false, true, false));
    B.Assign(&A);
    EXPECT_TRUE(B.IsEqual(A));
    B.SetAll(false);
    bool L, T, R, Bo;
    B.GetValues(L, T, R, Bo);
    EXPECT_FALSE(L || T || R || Bo);
    rtl::TPersistent Other;
    EXPECT_THROW(B.Assign(&Other), rtl::EConvertError);
}

}  // namespace
