// The drawing interface on the framework canvas: scenes, mapping, clipping, pens and brushes
// checked on pixels, pixel alignment, and the text operations (sizes, fitting, glyph geometry,
// caret positions, segmented justified output).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <QPainter>

#include "fmx/GraphicsQt.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVGrInFM.h"

using namespace fmx;

namespace {

// A canvas that counts scenes and can refuse to begin one.
class FakeCanvas : public TCanvas {
public:
    explicit FakeCanvas(QImage* im) : TCanvas(im, ckImage) {}
    bool BeginScene() override {
        // Attempts are counted before the outcome is known, so a refused scene still shows up in
        // Begins.
        ++Begins;
        // With Succeed false the base method is not reached, so the scene count of the canvas
        // stays at 0 and no painter is opened.
        return Succeed && TCanvas::BeginScene();
    }
    void EndScene() override {
        ++Ends;
        TCanvas::EndScene();
    }
    bool Succeed = true;
    int Begins = 0;
    int Ends = 0;
};

// The interface with its TextOut calls logged (text and x), still drawing.
class LoggingInterface : public TRVFMXGraphicInterface {
public:
    // Output that the base class splits into pieces comes back through this virtual method, so a
    // test can see the text and x of the pieces. The text is copied by Length because Str may
    // point into a longer string. Forwarding to the base keeps the pixels right for tests that
    // check both.
    void TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height, const Char* Str,
                 Integer Length, bool ForMetafile, rtl::TObject* TextDrawInfo) override {
        Calls.push_back({String(Str, std::size_t(Length)), X});
        TRVFMXGraphicInterface::TextOut(RVCanvas, X, Y, Width, Height, Str, Length, ForMetafile, TextDrawInfo);
    }
    struct Call {
        String Text;
        TRVCoord X;
    };
    std::vector<Call> Calls;
};

// Fixture with one open scene on a small white image. The canvas paints on the image and the
// wrapper works on the canvas, so the members are declared in that order and destroyed in reverse.
// Tests draw through gi and rv, call Finish, and then read pixels.
class GrInFM : public ::testing::Test {
protected:
    QImage image{60, 30, QImage::Format_ARGB32_Premultiplied};
    TCanvas canvas{&image, ckImage};
    LoggingInterface gi;
    std::unique_ptr<TRVFMXCanvas> rv;

    void SetUp() override {
        // The background is filled before InitDrawing opens a scene on the same image.
        image.fill(Qt::white);
        canvas.Font() = TFont(u"DejaVu Sans", 12);
        rv = gi.InitDrawing(&canvas, false);
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use a null wrapper.
        ASSERT_TRUE(rv);
    }
    // This also runs after a test has called Finish. DoneDrawing has then already reset rv to
    // null, so it has to accept an empty pointer.
    void TearDown() override { gi.DoneDrawing(rv, false); }
    // Ends the scene so that the drawing is complete before pixels are read. It resets rv, so
    // drawing calls and checks that need the wrapper have to come before it.
    void Finish() { gi.DoneDrawing(rv, false); }
    // Writes a picture for looking at by eye. Its result is not checked, so a directory that
    // cannot be written does not fail a test.
    static void Save(const QImage& im, const char* name) {
        QDir().mkpath(QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm"));
        // Enlarged 8 times, so that single pixels can be seen.
        im.scaled(im.width() * 8, im.height() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(QStringLiteral(RV_TEST_DATA_DIR "/../../build/canvasfm/") + QLatin1String(name));
    }
    // Measures a text on the fixture's canvas. With the defaults no room is added; otherwise
    // spaces is the number of expandable spaces and extra the room to spread over them, and the
    // same two values have to go to TextOutWithDX.
    std::unique_ptr<TCustomRVGlyphDXData> Glyphs(const String& s, Integer spaces = 0, TRVCoord extra = 0) {
        return gi.GetGlyphDX(rv.get(), s.c_str(), Integer(s.size()), spaces, extra, false, false, true, true, -1, -1);
    }
};

}  // namespace

// ---------------------------------------------------------------- scenes

TEST(GrInFMScenes, BeginAndEndSceneAccounting) {
    // The pixels stay uninitialised, which is fine because this test looks at counters and never
    // at colours.
    QImage im(4, 4, QImage::Format_ARGB32_Premultiplied);
    TRVFMXGraphicInterface gi;
    // Without a canvas there is no wrapper, so callers have to test the result.
    EXPECT_EQ(gi.InitDrawing(nullptr, false), nullptr);
    {
        FakeCanvas c(&im);
        auto rv = gi.InitDrawing(&c, true);  // inside a paint method: no scene of our own
        EXPECT_EQ(c.Begins, 0);
        EXPECT_EQ(rv->BeginSceneCounter, 0);
        EXPECT_EQ(rv->FontColor(), 0xFF000000u);
        // The flag must match the one given to InitDrawing. The wrapper is passed by reference and
        // comes back null.
        gi.DoneDrawing(rv, true);
        EXPECT_EQ(c.Ends, 0);
        EXPECT_EQ(rv, nullptr);
    }
    {
        FakeCanvas c(&im);
        auto rv = gi.InitDrawing(&c, false);
        EXPECT_EQ(c.Begins, 1);
        EXPECT_EQ(rv->BeginSceneCounter, 1);
        gi.DoneDrawing(rv, false);
        EXPECT_EQ(c.Ends, 1);
        EXPECT_EQ(c.SceneCount(), 0);
    }
    {
        FakeCanvas c(&im);
        c.Succeed = false;  // a scene that could not begin is not ended
        // A wrapper is returned even though the scene was refused. Its BeginSceneCounter of 0 is
        // what tells DoneDrawing to leave EndScene out.
        auto rv = gi.InitDrawing(&c, false);
        EXPECT_EQ(rv->BeginSceneCounter, 0);
        gi.DoneDrawing(rv, false);
        EXPECT_EQ(c.Ends, 0);
    }
}

TEST(GrInFMScenes, EveryCanvasKindGetsTheFontTableWrapper) {
    QImage im(4, 4, QImage::Format_ARGB32_Premultiplied);
    TRVFMXGraphicInterface gi;
    // The kind is varied on one and the same image, so the choice of wrapper is shown not to
    // depend on it.
    for (TCanvasKind kind : {ckScreen, ckImage, ckPrinter, ckPdf}) {
        TCanvas c(&im, kind);
        auto rv = gi.InitDrawing(&c, true);
        EXPECT_EQ(rv->ClassName(), u"TRVFMXCanvasSkia");
        EXPECT_EQ(gi.GetCanvas(rv.get()), &c);
        gi.DoneDrawing(rv, true);
    }
    // Without a registered wrapper class nothing is made and no scene is begun.
    TRVFMXCanvasFactory saved = RVFMXCanvasSkiaClass;
    // The variable is shared by the whole test program, so it is put back below before other tests
    // call InitDrawing.
    RVFMXCanvasSkiaClass = nullptr;
    FakeCanvas c(&im);
    try {
        // The flag asks for a scene, so Begins staying at 0 proves that the class is checked
        // before BeginScene is called.
        gi.InitDrawing(&c, false);
        ADD_FAILURE() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Skia canvas is detected. Include fmxRVSkiaFM unit in the project");
    }
    RVFMXCanvasSkiaClass = saved;
    EXPECT_EQ(c.Begins, 0);
}

// ---------------------------------------------------------------- mapping

TEST_F(GrInFM, ViewportAndWindowRectangles) {
    // Starting from -1 shows that the old origin (0,0) was really written and not just left as it
    // was.
    TPointF old{-1, -1};
    gi.SetViewportOrgEx(rv.get(), 10, 20, &old);
    EXPECT_EQ(old, (TPointF{0, 0}));
    // Moving the origin keeps the initial extent of 1 by 1, so the right and bottom edges move
    // along.
    EXPECT_EQ(rv->ViewPortRect, (TRectF{10, 20, 11, 21}));
    TPointF org;
    gi.GetViewportOrgEx(rv.get(), org);
    EXPECT_EQ(org, (TPointF{10, 20}));
    TSizeF oldExt;
    gi.SetViewportExtEx(rv.get(), 200, 100, &oldExt);
    EXPECT_EQ(oldExt, (TSizeF{1, 1}));
    // Changing the extent keeps the origin: 10 + 200 = 210 and 20 + 100 = 120.
    EXPECT_EQ(rv->ViewPortRect, (TRectF{10, 20, 210, 120}));
    gi.SetWindowExtEx(rv.get(), 100, 100, nullptr);
    // Setting the origin after the extent shifts the whole window: (0,0)-(100,100) becomes
    // (5,5)-(105,105).
    gi.SetWindowOrgEx(rv.get(), 5, 5, nullptr);
    EXPECT_EQ(rv->WindowRect, (TRectF{5, 5, 105, 105}));
    TSizeF ext;
    gi.GetWindowExtEx(rv.get(), ext);
    EXPECT_EQ(ext, (TSizeF{100, 100}));

    // Window (5,5)-(105,105) onto viewport (10,20)-(210,120): x*2, y*1 after the shifts.
    gi.ApplyWindowViewportTransform(rv.get());
    TMatrix m;
    ASSERT_TRUE(gi.GetWorldTransform(rv.get(), m));
    EXPECT_EQ(TransformPoint({5, 5}, m), (TPointF{10, 20}));
    // The far corner checks the scale as well as the shift: (105 - 5) * 200 / 100 + 10 = 210 and
    // (105 - 5) * 100 / 100 + 20 = 120.
    EXPECT_EQ(TransformPoint({105, 105}, m), (TPointF{210, 120}));

    // The mode asked for is not stored: the answer is anisotropic before and after. What the call
    // does is reset both rectangles to the unit square, while the world transform applied earlier
    // stays in force.
    EXPECT_EQ(gi.SetMapMode(rv.get(), rvMMText), rvMMAnisotropic);
    EXPECT_EQ(rv->ViewPortRect, (TRectF{0, 0, 1, 1}));
    EXPECT_EQ(rv->WindowRect, (TRectF{0, 0, 1, 1}));
    EXPECT_EQ(gi.GetMapMode(rv.get()), rvMMAnisotropic);
    ASSERT_TRUE(gi.GetWorldTransform(rv.get(), m));
    EXPECT_EQ(TransformPoint({5, 5}, m), (TPointF{10, 20}));  // the identity mapping adds nothing
}

TEST_F(GrInFM, EmptyWindowDoesNotPoisonTheTransform) {
    // The scale is viewport extent divided by window extent, so a window of 0 by 0 would bring
    // infinities or NaN into the matrix. The transform has to stay the identity instead.
    gi.SetWindowExtEx(rv.get(), 0, 0, nullptr);
    gi.ApplyWindowViewportTransform(rv.get());
    TMatrix m;
    gi.GetWorldTransform(rv.get(), m);
    EXPECT_EQ(m, TMatrix());
}

TEST_F(GrInFM, WorldTransforms) {
    gi.MoveWindowOrgAdvanced(rv.get(), 10, 5);
    TRVCanvasStoreTransformParams saved;
    // The former transform is stored in saved, and the number is a divisor: coordinates are
    // divided by 4.
    gi.ScaleCanvasTransform(rv.get(), saved, 4);
    TMatrix m;
    gi.GetWorldTransform(rv.get(), m);
    // 8 / 4 + 10 = 12 and 8 / 4 + 5 = 7. Moving first would give (8 + 10) / 4 = 4.5 for x.
    EXPECT_EQ(TransformPoint({8, 8}, m), (TPointF{12, 7}));  // scaled first, then moved
    gi.RestoreCanvasTransform(rv.get(), saved);
    gi.GetWorldTransform(rv.get(), m);
    // With the scale gone the move remains: 8 + 10 = 18 and 8 + 5 = 13.
    EXPECT_EQ(TransformPoint({8, 8}, m), (TPointF{18, 13}));
    // Drawing follows the transform.
    gi.SetBrush(rv.get(), 0xFFFF0000, 255);
    // The move by (10,5) puts this square on x 10..12 and y 5..7, so pixel (11,6) is inside it.
    gi.FillRect(rv.get(), {0, 0, 2, 2});
    Finish();
    EXPECT_EQ(image.pixel(11, 6), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFFFu);
}

// ---------------------------------------------------------------- brushes, pens, shapes

TEST_F(GrInFM, BrushOpacityAndInvisibleBrush) {
    gi.SetBrush(rv.get(), 0xFF0000FF, 128);
    // The opacity becomes the alpha of the brush colour: 255 * 128 / 255 = 128, or 0x80.
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0x800000FFu);
    gi.FillRect(rv.get(), {0, 0, 10, 10});
    // A colour with alpha 0 stays invisible at full opacity, and the fill below must then paint
    // nothing.
    gi.SetBrush(rv.get(), TRVColor(0), 255);
    EXPECT_FALSE(gi.IsBrushVisible(rv.get()));
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0u);
    gi.FillRect(rv.get(), {20, 0, 30, 10});
    gi.Rectangle(rv.get(), 20, 0, 30, 10);  // pen is visible, brush is not: only the outline
    Finish();
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QRgb p = argb.pixel(5, 5);  // half blue over white
    EXPECT_NEAR(qBlue(p), 255, 1);
    // The blue covers 128 / 255 of the white, leaving 255 * 127 / 255 = 127 of red. The tolerance
    // allows for rounding in premultiplied pixels.
    EXPECT_NEAR(qRed(p), 127, 2);
    EXPECT_EQ(argb.pixel(25, 5), 0xFFFFFFFFu);
}

TEST_F(GrInFM, TwoRoundingsOfOpacity) {
    // 128 * 129 / 255 = 64.75: the solid brush rounds to 65, the gradient brush down to 64.
    gi.SetBrush(rv.get(), 0x80102030, 129);
    EXPECT_EQ(gi.GetBrushColor(rv.get()) >> 24, 65u);
    gi.SetRectangleGradientBrush(rv.get(), 0, 0, 10, 10, 0x80102030, 0xFF405060, true, 129, 255);
    // This is a reference to the gradient of the canvas, so the checks after the second call see
    // the new brush without fetching it again.
    const TGradient& g = canvas.Fill().Gradient();
    // The size is asserted first because the next lines index both points.
    ASSERT_EQ(g.Points.size(), 2u);
    EXPECT_EQ(g.Points[0].Color >> 24, 64u);
    EXPECT_EQ(g.Points[1].Color, 0xFF405060u);
    // A vertical gradient keeps its stop in two forms: as a fraction of the shape, (0,1), on the
    // canvas brush, and in drawing coordinates, (0,10), on the wrapper, from which it can be
    // refitted to another shape.
    EXPECT_EQ(g.StopPosition, (TPointF{0, 1}));
    EXPECT_EQ(rv->EndGradientPoint(), (TPointF{0, 10}));
    gi.SetRectangleGradientBrush(rv.get(), 0, 0, 10, 10, 0xFF000000, 0xFFFFFFFF, false, 255, 255);
    EXPECT_EQ(g.StopPosition, (TPointF{1, 0}));
    EXPECT_EQ(rv->EndGradientPoint(), (TPointF{10, 0}));
    EXPECT_EQ(canvas.Fill().Kind(), bkGradient);
    // Diagonal brushes are a half-transparent fore colour.
    gi.SetDiagonalBrush(rv.get(), 0xFFFFFFFF, 0xFF00FF00, 0, 0);
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0x8000FF00u);
}

TEST_F(GrInFM, GradientRectangleIsStretchedOntoTheRectangle) {
    // With a visible pen the outline would cover the first and last columns, close to where the
    // colours are checked.
    gi.SetPen(rv.get(), 0xFF000000, 1, rvpsClear);
    gi.RectangleGradient(rv.get(), 20, 0, 60, 10, 0xFF000000, 0xFFFFFFFF, false);
    Finish();
    Save(image, "gradient.png");
    // Pixel 21 has its centre 1.5 into a box 40 wide, so red is about 255 * 1.5 / 40 = 10. Pixel
    // 58 lies 38.5 in, giving about 245.
    EXPECT_LT(qRed(image.pixel(21, 5)), 20);
    EXPECT_GT(qRed(image.pixel(58, 5)), 235);
    EXPECT_EQ(image.pixel(10, 5), 0xFFFFFFFFu);
}

TEST_F(GrInFM, InsideFramePenShrinksTheRectangle) {
    gi.SetPen(rv.get(), 0xFF000000, 4, rvpsInsideFrame);
    TRVColor c;
    TRVCoord w;
    TRVPenStyle st;
    gi.GetPen(rv.get(), c, w, st);
    // The style has to be remembered beside the canvas pen settings, and the width comes back in
    // full, not reduced by the inset.
    EXPECT_EQ(st, rvpsInsideFrame);
    EXPECT_EQ(w, 4);
    gi.SetBrush(rv.get(), 0xFFFF0000, 255);
    // The inset is half the pen width: (10,5)-(40,25) becomes (12,7)-(38,23), and the stroke
    // reaches 2 to either side of that.
    gi.Rectangle(rv.get(), 10, 5, 40, 25);
    Finish();
    Save(image, "insideframe.png");
    // The outline of the rectangle shrunk by 2 runs from x 10 to 14 (centred on 12): nothing
    // outside the original rectangle is painted.
    EXPECT_EQ(image.pixel(9, 15), 0xFFFFFFFFu);
    // The right edge runs along x 38 and covers 36 to 40, so column 39 is its last black one.
    EXPECT_EQ(image.pixel(40, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(25, 4), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(10, 15), 0xFF000000u);
    EXPECT_EQ(image.pixel(13, 15), 0xFF000000u);
    EXPECT_EQ(image.pixel(39, 15), 0xFF000000u);
    // The left stroke ends at x 14, so column 15 already shows the brush.
    EXPECT_EQ(image.pixel(15, 15), 0xFFFF0000u);
}

TEST_F(GrInFM, PenStylesMapBothWays) {
    const TRVPenStyle styles[] = {rvpsSolid, rvpsDash, rvpsDot, rvpsDashDot, rvpsDashDotDot, rvpsClear, rvpsInsideFrame};
    for (TRVPenStyle s : styles) {
        // Starting each round from the inside-frame style would expose a flag left over from it: a
        // solid pen would then read back as inside-frame.
        gi.SetPen(rv.get(), 0xFF123456, 2, rvpsInsideFrame);
        gi.SetPen(rv.get(), 0xFF123456, 3, s);  // clears the inside-frame flag first
        TRVColor c;
        TRVCoord w;
        TRVPenStyle back;
        gi.GetPen(rv.get(), c, w, back);
        EXPECT_EQ(back, s);
        EXPECT_EQ(c, 0xFF123456u);
        EXPECT_EQ(w, 3);
    }
    gi.SetPen(rv.get(), 0xFF123456, 1, rvpsClear);
    // A clear pen gives an invisible brush although its colour is opaque, since the style decides
    // before the colour.
    gi.SetPenColorToBrush(rv.get());
    EXPECT_FALSE(gi.IsBrushVisible(rv.get()));
    gi.SetPen(rv.get(), 0xFF123456, 1, rvpsDash);
    gi.SetPenColorToBrush(rv.get());
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0xFF123456u);
    // The copy must be independent of the canvas brush, because SetBrush changes that brush before
    // the copy is put back.
    std::unique_ptr<TBrush> clone = gi.CloneBrush(rv.get());
    gi.SetBrush(rv.get(), 0xFF00FF00, 255);
    // The interface takes over the pointer, so clone is empty after this line.
    gi.SetRVBrush(rv.get(), std::move(clone));
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0xFF123456u);
}

TEST_F(GrInFM, LinesPolylinesAndPaths) {
    gi.SetPen(rv.get(), 0xFF0000FF, 2, rvpsSolid);
    gi.MoveTo(rv.get(), 0, 2);
    gi.LineTo(rv.get(), 20, 2);
    // LineTo leaves the drawing point at its end, which is where a following LineTo would start.
    EXPECT_EQ(rv->DrawingPoint(), (TPointF{20, 2}));
    gi.Polyline(rv.get(), {{30, 10}, {50, 10}, {50, 28}});  // open: no line back to the start
    gi.SetBrush(rv.get(), 0xFF00FF00, 255);
    gi.BeginPath(rv.get());
    // The path is collected between BeginPath and EndPath and painted by FillPath, so the brush
    // has to be set by then.
    gi.PathAddRect(rv.get(), 2, 14, 12, 24);
    gi.EndPath(rv.get());
    gi.FillPath(rv.get(), false, true);
    Finish();
    Save(image, "lines.png");
    EXPECT_EQ(image.pixel(10, 2), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(40, 10), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(50, 20), 0xFF0000FFu);
    // The line from (50,28) back to (30,10) has its middle at (40,19).
    EXPECT_EQ(image.pixel(40, 19), 0xFFFFFFFFu);  // on the closing diagonal, were it drawn
    EXPECT_EQ(image.pixel(7, 19), 0xFF00FF00u);
}

TEST_F(GrInFM, FillRectAlphaAndColourRect) {
    // Either an opacity of 0 or a colour with alpha 0 is enough to suppress the fill.
    gi.FillRectAlpha(rv.get(), {0, 0, 10, 10}, 0xFF000000, 0);  // nothing
    gi.FillRectAlpha(rv.get(), {0, 0, 10, 10}, 0, 255);         // nothing
    gi.FillRectAlpha(rv.get(), {10, 0, 20, 10}, 0xFF000000, 51);
    gi.FillColorRect(rv.get(), {20, 0, 30, 10}, 0xFF00FF00);
    Finish();
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);
    // An opacity of 51 is a fifth of 255, so black over white leaves 255 * 0.8 = 204.
    EXPECT_NEAR(qRed(image.pixel(15, 5)), 204, 2);
    EXPECT_EQ(image.pixel(25, 5), 0xFF00FF00u);
}

// ---------------------------------------------------------------- clipping

TEST_F(GrInFM, RegionsAreNotSupported) {
    EXPECT_FALSE(gi.SupportsRegions());
    Cardinal rgn = 0;
    try {
        // The region methods throw instead of returning a dummy value, so callers have to ask
        // SupportsRegions first and use the clip rectangles otherwise.
        gi.GetClipRgn(rv.get(), rgn);
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "The method is not implemented");
    }
    EXPECT_THROW(gi.CreateRectRgn(rv.get(), 0, 0, 1, 1), rtl::Exception);
    EXPECT_THROW(gi.FreeClipRgn(1), rtl::Exception);
    std::vector<TPointF> pts{{1, 1}};
    EXPECT_THROW(gi.LPtoDP(rv.get(), pts), rtl::Exception);
}

TEST_F(GrInFM, MultiClippingStack) {
    TRVRegionSaveStates st;
    gi.SaveMultiClippingRegions(rv.get(), st);
    // Index is the position of the latest saved state, so one save gives 0.
    EXPECT_EQ(st.Index, 0);
    gi.IntersectClipRect(rv.get(), 0, 0, 30, 30);
    // With the save above this asks for 121 states. Indexes run from 0 to 99, so the first 99
    // rounds are stored and the remaining 21 are not.
    for (int i = 0; i < 120; ++i) {
        gi.SaveAdditionalMultiClippingRegion(rv.get(), st);
        gi.ExcludeClipRect(rv.get(), 0, 0, 1, 1);
    }
    EXPECT_EQ(st.Index, 99);  // further saves are ignored
    // Restoring goes back to the first state, not one step. That also removes the clips made after
    // the stack was full, as they were added on top of the last stored state.
    gi.RestoreMultiClippingRegions(rv.get(), st);
    // Everything is visible again.
    gi.SetBrush(rv.get(), 0xFF000000, 255);
    // Pixel (0,0) was cut out by the exclusions and (55,25) lay outside the intersection, so black
    // on both shows that both kinds of clip are gone.
    gi.FillRect(rv.get(), {0, 0, 60, 30});
    Finish();
    EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image.pixel(55, 25), 0xFF000000u);
}

TEST_F(GrInFM, ClipRectangles) {
    TRVRegionSaveStates st;
    gi.SaveMultiClippingRegions(rv.get(), st);
    gi.IntersectClipRect(rv.get(), 10, 0, 50, 30);
    gi.SaveAdditionalMultiClippingRegion(rv.get(), st);
    gi.ExcludeClipRect(rv.get(), 20, 0, 30, 30);
    gi.SetBrush(rv.get(), 0xFF000000, 255);
    // What is visible is x 10..50 without 20..30, so black appears on 10..20 and 30..50.
    gi.FillRect(rv.get(), {0, 0, 60, 30});
    gi.RestoreMultiClippingRegions(rv.get(), st);
    gi.SetBrush(rv.get(), 0xFFFF0000, 255);
    // This square lies outside the former clip, so it shows up red only if the single restore
    // undid both clips.
    gi.FillRect(rv.get(), {0, 0, 5, 5});
    Finish();
    EXPECT_EQ(image.pixel(5, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(15, 15), 0xFF000000u);
    EXPECT_EQ(image.pixel(25, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(35, 15), 0xFF000000u);
    EXPECT_EQ(image.pixel(55, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(2, 2), 0xFFFF0000u);
}

// ---------------------------------------------------------------- pixel alignment

TEST(GrInFMAlign, AlignToPixel) {
    TRVFMXGraphicInterface gi;
    QImage im1(10, 10, QImage::Format_ARGB32_Premultiplied);
    TCanvas c1(&im1, ckImage);
    // Alignment needs just the scale and matrix of the canvas, so no scene is opened.
    auto rv1 = gi.InitDrawing(&c1, true);
    EXPECT_FLOAT_EQ(gi.AlignToPixelHorizontally(rv1.get(), 10.4f), 10);
    EXPECT_FLOAT_EQ(gi.AlignToPixelVertically(rv1.get(), 10.6f), 11);
    EXPECT_FLOAT_EQ(gi.AlignToPixelHorizontally(rv1.get(), 2.5f), 3);  // the 0.0001 lifts a half
    QImage im2(10, 10, QImage::Format_ARGB32_Premultiplied);
    im2.setDevicePixelRatio(2);
    TCanvas c2(&im2, ckImage);
    auto rv2 = gi.InitDrawing(&c2, true);
    // With two device pixels per unit 10.4 is 20.8, which rounds to 21 and gives 10.5.
    EXPECT_FLOAT_EQ(gi.AlignToPixelHorizontally(rv2.get(), 10.4f), 10.5f);
    // A translation is taken into account; other matrices leave the value alone.
    TMatrix t;
    // A new matrix is the identity, so setting one element makes a pure translation.
    t.m31 = 0.3f;
    gi.SetWorldTransform(rv1.get(), t);
    EXPECT_NEAR(gi.AlignToPixelHorizontally(rv1.get(), 10.4f), 10.7f, 1e-5);  // 10.7 on the device is 11
    // The vertical shift is 0, so y rounds plainly from 3.2 to 3: the two axes are treated
    // separately.
    EXPECT_EQ(gi.AlignPointToPixel(rv1.get(), {10.4f, 3.2f}).Y, 3);
    TMatrix s;
    s.m11 = 2;
    gi.SetWorldTransform(rv1.get(), s);
    EXPECT_FLOAT_EQ(gi.AlignToPixelHorizontally(rv1.get(), 10.4f), 10.4f);
    // Rectangles keep whole device pixels of width and height.
    TRectF r = gi.AlignRectToPixel(rv2.get(), {1.3f, 1.1f, 4.2f, 2.0f});
    // The corner is aligned first: 1.3 * 2 = 2.6 rounds to 3, or 1.5, and 1.1 * 2 = 2.2 rounds to
    // 2, or 1.0.
    EXPECT_FLOAT_EQ(r.Left, 1.5f);
    EXPECT_FLOAT_EQ(r.Top, 1.0f);
    // The width is rounded by itself, so the right edge becomes 1.5 + 3 = 4.5. Aligning that edge
    // separately would give 4.0 and a width of 2.5.
    EXPECT_FLOAT_EQ(r.Width(), 3.0f);  // 2.9 * 2 = 5.8 -> 6 device pixels
    // 2.0 - 1.1 = 0.9 is 1.8 device pixels, rounded to 2, which is one unit.
    EXPECT_FLOAT_EQ(r.Height(), 1.0f);
    gi.DoneDrawing(rv1, true);
    gi.DoneDrawing(rv2, true);
}

// ---------------------------------------------------------------- canvases, font, misc

TEST(GrInFMMisc, ScreenCompatibleCanvasAndAnswers) {
    TRVFMXGraphicInterface gi;
    TCanvas* c = nullptr;
    void* extra = nullptr;
    // The canvas and the extra pointer are filled in together and have to be handed back together
    // to DestroyCompatibleCanvas.
    gi.CreateScreenCompatibleCanvas(c, extra);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->Width(), 1);
    EXPECT_FLOAT_EQ(c->Height(), 1);
    auto rv = gi.InitDrawing(c, false);
    EXPECT_EQ(rv->BeginSceneCounter, 1);
    // The wrapper refers to the canvas, so drawing is finished before the canvas is destroyed.
    gi.DoneDrawing(rv, false);
    gi.DestroyCompatibleCanvas(c, extra);
    // Printer pages are formatted on a canvas of the screen's kind.
    TCanvas* p = nullptr;
    gi.CreatePrinterCanvas(p, extra);
    ASSERT_NE(p, nullptr);
    gi.DestroyCompatibleCanvas(p, extra);
    EXPECT_FALSE(gi.PrinterSupportsCopies(2));
    // The null wrappers show that these answers are fixed and do not depend on a canvas.
    EXPECT_EQ(gi.GetFontPixelsPerInch(nullptr), 96);
    EXPECT_EQ(gi.GetTextCharacterExtra(nullptr), 0);
    EXPECT_FALSE(gi.DoesTextOutSupportSpacing(5, false));
    EXPECT_FALSE(gi.PreferMaxFit(false, false, 5, 3));
    // Both start at a valid-looking 5, so the -1 below, meaning no such character, must have been
    // written by the call.
    Integer l = 5, r = 5;
    gi.GetOutermostNonExpandableCharacters(nullptr, u"a b", 3, false, false, true, true, l, r);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(gi.GetExpandableCharCount(nullptr, u"a b", 3, false, false), 0);
    // A null buffer of size 0 asks for the size needed. The same 84 is passed as the buffer size
    // in MetricsThroughTheInterface.
    EXPECT_EQ(gi.GetOutlineTextMetrics(nullptr, 0, nullptr, nullptr), 84u);
}

// ---------------------------------------------------------------- text

TEST_F(GrInFM, TextOutFillsBackgroundOnlyWithWidthAndHeight) {
    gi.SetBrush(rv.get(), 0xFFFF0000, 255);
    gi.SetFontColor(rv.get(), 0xFF0000FF);
    // The width is given but the height is 0, so no background is painted and pixel (18,18) stays
    // white.
    gi.TextOut(rv.get(), 0, 0, 20, 0, u"ab", 2, false, nullptr);
    // With both given, x 30..55 and y 0..20 are filled with the brush. Pixel (53,18) is in that
    // box, to the right of the two letters.
    gi.TextOut(rv.get(), 30, 0, 25, 20, u"ab", 2, false, nullptr);
    // The fill is restored after drawing.
    EXPECT_EQ(gi.GetBrushColor(rv.get()), 0xFFFF0000u);
    Finish();
    Save(image, "textout.png");
    EXPECT_EQ(image.pixel(18, 18), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(53, 18), 0xFFFF0000u);
    // Letter shapes and smoothing vary, so one clearly blue pixel is enough. Red has to be low as
    // well because the white background has full blue too.
    bool blue = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) blue = blue || (qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 100);
    EXPECT_TRUE(blue) << "the text is drawn in the font colour";
}

TEST_F(GrInFM, TextOutWithALayoutMovesIt) {
    // The layout is made at (0,0), so finding it at x 30 later shows that TextOut moved it and did
    // not draw a copy.
    TRVTextDrawInfo info = gi.TextInit(rv.get(), u"ab", 2, false, false, 0, 0);
    ASSERT_NE(info, nullptr);
    gi.TextOut(rv.get(), 30, 5, 0, 0, u"ab", 2, false, info.get());
    EXPECT_FLOAT_EQ(static_cast<TTextLayout*>(info.get())->TopLeft().X, 30);
    // The pointer is passed by reference and is null after the release.
    gi.TextDone(info);
    EXPECT_EQ(info, nullptr);
    // An empty text gets no layout, so code that uses the result of TextInit has to cope with
    // null.
    EXPECT_EQ(gi.TextInit(rv.get(), u"", 0, false, false, 0, 0), nullptr);
}

TEST_F(GrInFM, TextSizeBasic) {
    TRVTextDrawInfo none;
    // The length decides, not the string: with 0 the size is (0,0) and no layout is made.
    EXPECT_EQ(gi.TextSizeBasic(rv.get(), u"abc", 0, false, none), (TSizeF{0, 0}));
    EXPECT_EQ(none, nullptr);
    TSizeF whole = gi.TextSizeBasic(rv.get(), u"abcdef", 6, false, none);
    EXPECT_NEAR(whole.cx, rv->GetTextSize(u"abcdef", nullptr).cx, 1e-4);
    // A layout that is too short is replaced by one of the whole text.
    TRVTextDrawInfo info = gi.TextInit(rv.get(), u"abc", 3, false, false, 7, 3);
    TSizeF s = gi.TextSizeBasic(rv.get(), u"abcdef", 6, false, info);
    EXPECT_NEAR(s.cx, whole.cx, 1e-3);
    EXPECT_EQ(static_cast<TTextLayout*>(info.get())->Text(), u"abcdef");
    EXPECT_EQ(static_cast<TTextLayout*>(info.get())->TopLeft(), (TPointF{7, 3}));
    // A longer layout measures its start.
    TSizeF start = gi.TextSizeBasic(rv.get(), u"abcdef", 2, false, info);
    EXPECT_NEAR(start.cx, rv->GetTextSize(u"ab", nullptr).cx, 1e-3);
    gi.TextDone(info);
}

TEST_F(GrInFM, FitUsesTheMaximalExtent) {
    const String s = u"abcdef";
    Integer fit = -1;
    TSizeF size;
    // The limit is built from the measured width of three letters, so the test does not depend on
    // the exact metrics of the font.
    const TRVCoord w3 = rv->GetTextSize(u"abc", nullptr).cx;
    // The small surplus keeps rounding from dropping the third letter.
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), 6, w3 + 0.01f, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 3);
    // The size is that of the whole text and not of the part that fits.
    EXPECT_NEAR(size.cx, rv->GetTextSize(s, nullptr).cx, 1e-3);
    // Half a unit less than three letters leaves room for two.
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), 6, w3 - 0.5f, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 2);
    // A limit beyond the text's width yields the length of the text, 6.
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), 6, 1000, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 6);
    gi.GetTextExtentExPoint(rv.get(), s.c_str(), 0, 1000, false, false, nullptr, fit, size);
    EXPECT_EQ(fit, 0);
    EXPECT_EQ(size, (TSizeF{0, 0}));
    // The engine's fitting helper gets the same answer.
    gi.MaxFit(rv.get(), s.c_str(), 6, w3 + 0.01f, false, false, fit, size);
    EXPECT_EQ(fit, 3);
}

TEST_F(GrInFM, GlyphGeometryOfACluster) {
    // The text has three units but two visible characters, since U+0301 is an accent that combines
    // with the e.
    auto d = Glyphs(u"e\u0301x");
    ASSERT_EQ(d->PDX.size(), 3u);
    EXPECT_GT(d->PDX[0], 0);
    // The first unit carries the width of the whole cluster. The accent has width 0, and both its
    // edges lie on the cluster's right edge.
    EXPECT_EQ(d->PDX[1], 0);
    EXPECT_FLOAT_EQ(d->PXL[1], d->PXR[0]);
    EXPECT_FLOAT_EQ(d->PXR[1], d->PXR[0]);
    // Order information is left out for this left-to-right text, so code using it has to allow for
    // an empty array.
    EXPECT_TRUE(d->POrder.empty());
    EXPECT_TRUE(Glyphs(u"")->PDX.empty());
}

TEST_F(GrInFM, GlyphGeometryOfLeftToRightText) {
    auto d = Glyphs(u"abc");
    EXPECT_FLOAT_EQ(d->PXL[0], 0);
    // PXL and PXR are the edges of a character and PDX is the distance between them.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d->PXR[i] - d->PXL[i], d->PDX[i], 1e-4);
    EXPECT_FLOAT_EQ(d->PXL[1], d->PXR[0]);
    // Positions start at 0, so the last right edge is the width of the whole text.
    EXPECT_NEAR(d->PXR[2], rv->GetTextSize(u"abc", nullptr).cx, 1e-3);
}

TEST_F(GrInFM, JustifiedTextIsDrawnInSegments) {
    auto plain = Glyphs(u"a b");
    // One space takes all 6 extra units: its own width grows by 6 and the b after it moves right
    // by 6, while the a stays in place.
    auto spread = Glyphs(u"a b", 1, 6);
    EXPECT_FLOAT_EQ(spread->PXL[0], plain->PXL[0]);
    EXPECT_NEAR(spread->PXL[2], plain->PXL[2] + 6, 1e-4);
    EXPECT_NEAR(spread->PDX[1], plain->PDX[1] + 6, 1e-4);
    gi.Calls.clear();
    // The spacing passed here is the one the geometry was made with, as the segments are placed
    // from that geometry.
    gi.TextOutWithDX(rv.get(), 5, 2, 0, 0, u"a b", 3, 1, 6, false, spread.get());
    // The text is cut at the expandable space, and the space itself is not drawn.
    ASSERT_EQ(gi.Calls.size(), 2u);
    EXPECT_EQ(gi.Calls[0].Text, u"a");
    EXPECT_FLOAT_EQ(gi.Calls[0].X, 5);
    EXPECT_EQ(gi.Calls[1].Text, u"b");
    // A segment starts at the text's x plus the left edge of its first character, which already
    // includes the extra room.
    EXPECT_NEAR(gi.Calls[1].X, 5 + spread->PXL[2], 1e-4);
    // Without spacing it is a plain TextOut of the whole text.
    gi.Calls.clear();
    // The count of spaces is 0, so the extra 6 and the spread geometry are disregarded.
    gi.TextOutWithDX(rv.get(), 5, 2, 0, 0, u"a b", 3, 0, 6, false, spread.get());
    ASSERT_EQ(gi.Calls.size(), 1u);
    EXPECT_EQ(gi.Calls[0].Text, u"a b");
    // Missing geometry falls back to plain output instead of reading beyond it.
    gi.Calls.clear();
    gi.TextOutWithDX(rv.get(), 5, 2, 0, 0, u"a b", 3, 1, 6, false, nullptr);
    ASSERT_EQ(gi.Calls.size(), 1u);
}

TEST(GrInFMText, TextOutWithDXWithoutSpacingDrawsLikeTextOut) {
    // Draws the same text on a fresh image by one of the two routes, so the images can differ only
    // through the route taken.
    auto render = [](bool withDX) {
        QImage im(80, 20, QImage::Format_ARGB32_Premultiplied);
        im.fill(Qt::white);
        TCanvas c(&im, ckImage);
        c.Font() = TFont(u"Liberation Serif", 14);
        TRVFMXGraphicInterface gi;
        auto rv = gi.InitDrawing(&c, false);
        const String s = u"Hello, world";
        if (withDX) {
            auto d = gi.GetGlyphDX(rv.get(), s.c_str(), Integer(s.size()), 0, 0, false, false, true, true, -1, -1);
            gi.TextOutWithDX(rv.get(), 3, 2, 0, 0, s.c_str(), Integer(s.size()), 0, 0, false, d.get());
        } else {
            gi.TextOut(rv.get(), 3, 2, 0, 0, s.c_str(), Integer(s.size()), false, nullptr);
        }
        // The scene has to end before the image is returned, so that the drawing on it is
        // complete.
        gi.DoneDrawing(rv, false);
        return im;
    };
    // This compares the images pixel by pixel, so a shift or a difference in smoothing would fail.
    EXPECT_EQ(render(true), render(false));
}

TEST_F(GrInFM, CaretPositions) {
    // A text of n units has n + 1 caret positions, so three letters need four places.
    TRVCoord cp[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(gi.GetCaretPositions(rv.get(), u"abc", 3, 0, 0, false, false, cp, -1, -1));
    auto d = Glyphs(u"abc");
    EXPECT_FLOAT_EQ(cp[0], d->PXL[0]);
    EXPECT_LT(cp[0], cp[1]);
    EXPECT_LT(cp[1], cp[2]);
    EXPECT_LT(cp[2], cp[3]);
    // The last caret stands on the right edge of the last letter.
    EXPECT_FLOAT_EQ(cp[3], d->PXR[2]);

    // Right-to-left letters: positions decrease; the first caret is at the right edge.
    TRVCoord rtl[4];
    ASSERT_TRUE(gi.GetCaretPositions(rv.get(), u"\u05d0\u05d1\u05d2", 3, 0, 0, true, false, rtl, -1, -1));
    EXPECT_GT(rtl[0], rtl[1]);
    EXPECT_GT(rtl[1], rtl[2]);
    EXPECT_GT(rtl[2], rtl[3]);

    // A cluster repeats its position; a soft hyphen takes no room.
    TRVCoord cl[4];
    gi.GetCaretPositions(rv.get(), u"e\u0301x", 3, 0, 0, false, false, cl, -1, -1);
    // Carets 1 and 2 stand after the e and after the accent. Both are at the right edge of the
    // cluster, so a caret is not shown in the middle of it.
    EXPECT_FLOAT_EQ(cl[2], cl[1]);
    TRVCoord sh[4];
    gi.GetCaretPositions(rv.get(), u"a\u00adb", 3, 0, 0, false, false, sh, -1, -1);
    // Carets 1 and 2 stand before and after the soft hyphen, which has no width inside a line.
    EXPECT_NEAR(sh[2], sh[1], 1e-3);

    // A single neutral character follows the reading direction.
    TRVCoord one[2];
    gi.GetCaretPositions(rv.get(), u" ", 1, 0, 0, false, false, one, -1, -1);
    EXPECT_LT(one[0], one[1]);
    // The reading direction comes from the wrapper's options here: the arguments of the next call
    // are the same as before, yet the order of the two carets is reversed.
    rv->SetTextAlignOptions({rvtaoTop, rvtaoLeft, rvtaoRTLReading});
    gi.GetCaretPositions(rv.get(), u" ", 1, 0, 0, false, false, one, -1, -1);
    EXPECT_GT(one[0], one[1]);

    // Even an empty text writes one position, so the array needs at least one element. The 5 shows
    // that the 0 was written.
    TRVCoord empty[1] = {5};
    EXPECT_TRUE(gi.GetCaretPositions(rv.get(), u"", 0, 0, 0, false, false, empty, -1, -1));
    EXPECT_EQ(empty[0], 0);
}

TEST_F(GrInFM, MetricsThroughTheInterface) {
    TRVFMXTextMetric tm;
    ASSERT_TRUE(gi.GetTextMetrics(rv.get(), tm, nullptr));
    EXPECT_GT(tm.tmAscent, 0);
    TRVFMXOutlineTextmetric otm;
    // The return value is the number of bytes expected for the buffer, the same as the answer to
    // the size query with a null buffer.
    EXPECT_EQ(gi.GetOutlineTextMetrics(rv.get(), 84, &otm, nullptr), 84u);
    EXPECT_FLOAT_EQ(otm.otmTextMetrics.tmAscent, tm.tmAscent);
    // The address is compared, so this is the canvas's own font and not a copy: changing it
    // changes the canvas.
    EXPECT_EQ(gi.GetFont(rv.get()), &canvas.Font());
}

TEST(GrInFMText, MeasuringDoesNotDependOnTheDevice) {
    // The same text measured on a 96-dpi image, on a 2x image and on a 600-dpi page image.
    TRVFMXGraphicInterface gi;
    std::vector<TRVCoord> widths;
    for (int variant = 0; variant < 3; ++variant) {
        QImage im(10, 10, QImage::Format_ARGB32_Premultiplied);
        // Variant 0 stays as created, and the other two change the pixel ratio or the resolution,
        // neither of which may affect a width.
        if (variant == 1) im.setDevicePixelRatio(2);
        if (variant == 2) {
            // 23622 dots per metre times 0.0254 is 600 dots per inch.
            im.setDotsPerMeterX(23622);
            im.setDotsPerMeterY(23622);
        }
        TCanvas c(&im, variant == 2 ? ckPrinter : ckImage);
        // A fractional font size would reveal widths rounded to whole device pixels, because the
        // rounding would differ between the three images.
        c.Font() = TFont(u"Liberation Sans", 15.5f);
        auto rv = gi.InitDrawing(&c, true);
        const String s = u"The quick brown fox";
        // The parameter is a reference to a modifiable pointer, so an empty one is made on the
        // spot. The temporary lives until the end of the whole statement, long enough for the size
        // to be read.
        widths.push_back(gi.TextSizeBasic(rv.get(), s.c_str(), Integer(s.size()), false,
                                          *std::make_unique<TRVTextDrawInfo>()).cx);
        // The wrapper is released while its canvas and image still exist, since both go out of
        // scope with this round.
        gi.DoneDrawing(rv, true);
    }
    EXPECT_FLOAT_EQ(widths[0], widths[1]);
    EXPECT_FLOAT_EQ(widths[0], widths[2]);
}

// ---------------------------------------------------------------- pictures

namespace {

std::unique_ptr<TRVRasterGraphicFM> Picture(int w, int h, TAlphaColor color) {
    TBitmap bmp(w, h);
    bmp.Clear(color);
    // The bitmap is gone when the function returns, so the graphic has to hold pixels that outlive
    // it.
    return TRVRasterGraphicFM::CreateFromBitmap(bmp);
}

}  // namespace

TEST_F(GrInFM, PicturesAtTheirSizeAndStretched) {
    auto pic = Picture(4, 3, 0xFF00FF00);
    // The picture is 4 by 3 and covers x 2..5 and y 2..4. The checks below take its last pixel
    // (5,4) and the neighbours just outside it.
    gi.DrawGraphic(rv.get(), 2, 2, pic.get(), false);
    // Here the target rectangle sets the size: 4 by 3 is enlarged to 40 by 30, up to the last
    // pixel (59,29).
    gi.StretchDrawBitmap(rv.get(), {20, 0, 60, 30}, pic.get(), true);
    gi.DrawGraphic(rv.get(), 0, 0, nullptr, true);  // nothing, no crash
    Finish();
    EXPECT_EQ(image.pixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(5, 4), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(6, 4), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(40, 15), 0xFF00FF00u);
    EXPECT_EQ(image.pixel(59, 29), 0xFF00FF00u);
}

TEST(GrInFMPictures, CopyRectReplacesPixels) {
    TRVFMXGraphicInterface gi;
    auto dest = Picture(6, 6, 0xFFFFFFFF);
    TBitmap src(4, 4);
    src.Clear(0x00000000);
    QPainter p(&fmx::QtImage(src));
    p.fillRect(QRect(2, 2, 2, 2), QColor::fromRgba(0xFFFF0000));
    // The painter has to end before the bitmap is used as a source.
    p.end();
    auto source = TRVRasterGraphicFM::CreateFromBitmap(src);
    // The 3 by 3 block from (1,1) goes to (1,1), so source and target pixels have the same
    // coordinates. It covers 1..3, which leaves (0,0) and (4,4) white.
    gi.CopyRect(dest.get(), 1, 1, source.get(), TRect{1, 1, 4, 4});
    const TBitmap* d = dest->BitmapAsIs();
    EXPECT_EQ(d->Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(d->Pixel(1, 1), 0x00000000u);  // transparent source pixels are copied, not blended
    EXPECT_EQ(d->Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(d->Pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(d->Pixel(4, 4), 0xFFFFFFFFu);
    gi.CopyRect(dest.get(), 0, 0, nullptr, TRect{0, 0, 1, 1});  // nothing
    // Source and target are the same picture here, and the red pixel (2,2) has to arrive at (0,0).
    gi.CopyRect(dest.get(), 0, 0, dest.get(), TRect{2, 2, 4, 4});  // onto itself
    EXPECT_EQ(dest->BitmapAsIs()->Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(GrInFM, EllipsePieArcAndFocusRectangle) {
    // Without an outline the colours checked inside and around the pie and the ellipse come from
    // the brush alone.
    gi.SetPen(rv.get(), 0xFF000000, 1, rvpsClear);
    gi.SetBrush(rv.get(), 0xFFFF0000, 255);
    // Angles run clockwise on the screen from the 3 o'clock direction: 0..90 is the
    // bottom-right quarter.
    gi.Pie(rv.get(), 0, 0, 20, 20, 0, 90);
    gi.Ellipse(rv.get(), 22, 0, 42, 20);
    gi.SetPen(rv.get(), 0xFF0000FF, 2, rvpsSolid);
    // The last two numbers are the start and the sweep: from 9 o'clock at 180 degrees the arc runs
    // 90 degrees clockwise to 12 o'clock.
    gi.Arc(rv.get(), 44, 0, 60, 16, 180, 90);  // the top-left quarter of the circle
    gi.SetPen(rv.get(), 0xFF000000, 1, rvpsSolid);
    // The half coordinates centre a line of width 1 on a pixel row, so the top edge fills row 22
    // instead of being smeared over two.
    gi.DrawFocusRect(rv.get(), {1.5f, 22.5f, 58.5f, 28.5f});
    Finish();
    Save(image, "shapes.png");
    // The pie's centre is (10,10), so this pixel is in its bottom-right quarter, and the next
    // three lines test one pixel in each other quarter.
    EXPECT_EQ(image.pixel(15, 13), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(15, 5), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(5, 15), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(32, 10), 0xFFFF0000u);
    EXPECT_EQ(image.pixel(23, 1), 0xFFFFFFFFu);  // outside the ellipse, inside its box
    // Blue is compared with red because the white background has full blue as well. The margin
    // allows for smoothing at the edge of the arc.
    EXPECT_GT(qBlue(image.pixel(44, 6)) - qRed(image.pixel(44, 6)), 100);  // on the arc, top-left
    EXPECT_EQ(image.pixel(58, 12), 0xFFFFFFFFu);                          // no arc bottom-right
    // The focus rectangle is dotted: its top edge has both ink and gaps.
    int ink = 0;
    // The loop looks at 52 pixels and keeps away from the corners. A solid edge would count 52 and
    // a missing one 0, while dots fall in between.
    for (int x = 4; x < 56; ++x) ink += qRed(image.pixel(x, 22)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 10);
    EXPECT_LT(ink, 42);
}
