// Document-drawn selection handles: geometry, hit-testing, dragging and drawing, over a test
// document whose characters are 10 wide and whose lines are 16 high.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "LineBreakTestUtil.h"
#include "PaintTestUtil.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "layout/fmxRVSelectionHandles.h"
#include "support/RVTestFormat.h"

namespace {

using lbtest::LineBreakTest;

class SelectionHandlesTest : public LineBreakTest {
protected:
    // The handles of the document's current selection, positioned as the root document does.
    void Position(TRVSelectionHandles& H) {
        H.RVData = Doc.get();
        ASSERT_TRUE(Doc->GetSelectionBoundsCoords(H.X1, H.Top1, H.Bottom1, H.X2, H.Top2, H.Bottom2));
        H.CalculatePositions();
    }
    std::string Selection() {
        Integer s, so, e, eo;
        Doc->GetSelectionBounds(s, so, e, eo, true);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }
};

// Circles on one line closer than G + 3 (G = 21) are pushed apart by E = (G - |X1 - X2| + 3) / 2
// each way; wedges never move; lines whose bottoms differ by more than 3 never push.
TEST_F(SelectionHandlesTest, CirclesOnOneLineArePushedApartWedgesNever) {
    const struct {
        TRVSelectionHandleKind Kind;
        TRVCoord X1, X2, Bottom1, Bottom2;
        float Off1, Off2;
    } cases[] = {
        {rvshkCircle, 100, 110, 16, 16, -7, 7},     // E = (21 - 10 + 3) / 2
        {rvshkCircle, 110, 100, 16, 16, 7, -7},     // start right of the end: mirrored
        {rvshkCircle, 100, 100, 16, 16, -12, 12},   // a collapsed selection
        {rvshkCircle, 100, 123.5f, 16, 16, -0.25f, 0.25f},
        {rvshkCircle, 100, 124, 16, 16, 0, 0},      // exactly G + 3 apart: untouched
        {rvshkCircle, 100, 110, 16, 19, -7, 7},     // bottoms 3 apart: one line still
        {rvshkCircle, 100, 110, 16, 19.5f, 0, 0},   // the next line
        {rvshkWedge, 100, 100, 16, 16, 0, 0},
        {rvshkWedge, 100, 110, 16, 16, 0, 0},
    };
    for (const auto& c : cases) {
        Sheet()->SetSelectionHandleKind(c.Kind);
        TRVSelectionHandles h;
        h.RVData = Doc.get();
        h.X1 = c.X1, h.X2 = c.X2, h.Bottom1 = c.Bottom1, h.Bottom2 = c.Bottom2;
        h.Offset1.cx = h.Offset2.cx = 99;  // recalculated from scratch
        h.CalculatePositions();
        SCOPED_TRACE(testing::Message() << int(c.Kind) << " " << c.X1 << "," << c.X2 << " " << c.Bottom2);
        EXPECT_FLOAT_EQ(h.Offset1.cx, c.Off1);
        EXPECT_FLOAT_EQ(h.Offset2.cx, c.Off2);
        EXPECT_EQ(h.Offset1.cy, 0);
        EXPECT_EQ(h.Offset2.cy, 0);
    }
}

TEST_F(SelectionHandlesTest, SizesFollowTheZoom) {
    TRVSelectionHandles h;
    h.RVData = Doc.get();
    EXPECT_FLOAT_EQ(h.GetHandleSize(), 19);
    EXPECT_FLOAT_EQ(h.GetSpacingSize(), 11.5f);
    Sheet()->SetSelectionHandleKind(rvshkCircle);
    EXPECT_FLOAT_EQ(h.GetSpacingSize(), 21);
    Doc->Props.ZoomPercent = 200;
    EXPECT_FLOAT_EQ(h.GetHandleSize(), 38);
    EXPECT_FLOAT_EQ(h.GetSpacingSize(), 42);
}

// Centres: start (X1 - 1, Bottom1 + 9.5), end (X2 + 1, Bottom2 + 9.5); radius D = 19.
TEST_F(SelectionHandlesTest, HitTestTieGoesToTheStartNearerEndWins) {
    TRVSelectionHandles h;
    h.RVData = Doc.get();
    h.X1 = h.X2 = 100;
    h.Bottom1 = h.Bottom2 = 16;
    const struct {
        TRVCoord X, Y;
        bool Hit, Upper;
    } cases[] = {
        {100, 25.5f, true, true},     // exactly between the overlapping handles
        {99, 25.5f, true, true},      // on the start handle's centre
        {100.5f, 25.5f, true, false}, // nearer the end handle
        {101, 40, true, false},
        {99 - 19, 25.5f, true, true}, // on the start handle's rim
        {119.5f, 25.5f, true, false}, // beyond the start handle, inside the end handle
        {121, 25.5f, false, false},
        {100, 60, false, false},
    };
    for (const auto& c : cases) {
        bool upper = !c.Upper;
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(h.GetHandleAt(c.X, c.Y, upper), c.Hit);
        if (c.Hit) EXPECT_EQ(upper, c.Upper);
    }
}

// "abcdefghij" with "c".."e" selected (offsets 3..6, x 20..50). The start handle is dragged
// right past the end: the selection turns round and the dragged handle becomes the end handle,
// so the finger keeps moving the end it holds.
TEST_F(SelectionHandlesTest, DraggingTheStartPastTheEndSwapsRoles) {
    Doc->AddText(u"abcdefghij");
    Doc->AddText(u"klmnopqrst");
    Format(400);
    Doc->SetSelectionBounds(0, 3, 0, 6);
    TRVSelectionHandles h;
    Position(h);
    EXPECT_FLOAT_EQ(h.X1, 20);
    EXPECT_FLOAT_EQ(h.X2, 50);
    bool upper = false;
    ASSERT_TRUE(h.GetHandleAt(19, h.Bottom1 + 9.5f, upper));
    ASSERT_TRUE(upper);
    h.StartDrag(19, h.Bottom1 + 9.5f, upper);
    EXPECT_TRUE(h.Dragging());
    // Left within the first draw item: the start follows.
    EXPECT_TRUE(h.MoveTo(9, h.Bottom1 + 9.5f));
    EXPECT_EQ(Selection(), "0:2-0:6");
    EXPECT_TRUE(h.DraggingUpperBound());
    // Right past the end (the finger at 69 puts the edge at 70).
    EXPECT_TRUE(h.MoveTo(69, h.Bottom1 + 9.5f));
    EXPECT_EQ(Selection(), "0:6-0:8");
    EXPECT_FALSE(h.DraggingUpperBound());
    EXPECT_FLOAT_EQ(h.X2, 70);
    // Further right: the end under the finger moves, the old end stays the start.
    EXPECT_TRUE(h.MoveTo(89, h.Bottom1 + 9.5f));
    EXPECT_EQ(Selection(), "0:6-0:10");
    // No movement that reaches another position: no change.
    EXPECT_FALSE(h.MoveTo(90, h.Bottom1 + 9.5f));
    // Down one line: the end goes into the second paragraph.
    EXPECT_TRUE(h.MoveTo(89, h.Bottom1 + 9.5f + 16));
    EXPECT_EQ(Selection(), "0:6-1:10");
    h.EndDrag();
    EXPECT_FALSE(h.Dragging());
}

TEST_F(SelectionHandlesTest, DraggingTheEndBackPastTheStartSwapsRoles) {
    Doc->AddText(u"abcdefghij");
    Format(400);
    Doc->SetSelectionBounds(0, 5, 0, 8);
    TRVSelectionHandles h;
    Position(h);
    bool upper = true;
    ASSERT_TRUE(h.GetHandleAt(h.X2 + 1, h.Bottom2 + 9.5f, upper));
    ASSERT_FALSE(upper);
    h.StartDrag(h.X2 + 1, h.Bottom2 + 9.5f, upper);
    EXPECT_TRUE(h.MoveTo(h.X2 + 1 - 60, h.Bottom2 + 9.5f));  // edge at 10: offset 2
    EXPECT_EQ(Selection(), "0:2-0:5");
    EXPECT_TRUE(h.DraggingUpperBound());
    EXPECT_TRUE(h.MoveTo(0, h.Bottom1 + 9.5f));  // the start under the finger goes on left
    EXPECT_EQ(Selection(), "0:1-0:5");
    h.EndDrag();
}

// The recording canvas: pen = SelColor (the default blue when 0) at 0.65 of its lightness,
// width 2, inside the frame; brush = SelTextColor at opacity 135 (alpha 0x87).
TEST_F(SelectionHandlesTest, DrawsWedgesAndCirclesBelowTheLine) {
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Sheet()->GraphicInterface());
    ASSERT_NE(gi, nullptr);
    Sheet()->SetSelColor(0);
    Sheet()->SetColorProperty(rvscpSelTextColor, 0xFFFFFFFFu);
    TRVSelectionHandles h;
    h.RVData = Doc.get();
    h.X1 = 20, h.X2 = 50, h.Bottom1 = h.Bottom2 = 16;
    h.CalculatePositions();
    char pen[16];
    std::snprintf(pen, sizeof pen, "%08X", RVScaleColorLightness(0xFF0078FFu, 0.65));
    const std::string style = std::string(" pen=") + pen + " w=2 insideframe brush=87FFFFFF";
    TRVFMXCanvas* rv = TRVTestGraphicInterface::FakeCanvas(0);
    gi->Log.clear();
    h.Draw(rv, 5, 3, Sheet(), true, true);
    EXPECT_EQ(gi->Log, (std::vector<std::string>{
        "Polygon (15,13) (15,32) (5.5,32) (5.5,22.5)" + style,
        "Polygon (45,13) (45,32) (54.5,32) (54.5,22.5)" + style}));
    // Circles, pushed apart on a short selection; the start only.
    Sheet()->SetSelectionHandleKind(rvshkCircle);
    Sheet()->SetSelColor(0xFFFF0000u);
    std::snprintf(pen, sizeof pen, "%08X", RVScaleColorLightness(0xFFFF0000u, 0.65));
    h.X2 = 30;
    h.CalculatePositions();  // E = (21 - 10 + 3) / 2 = 7
    gi->Log.clear();
    h.Draw(rv, 0, 0, Sheet(), true, false);
    h.Draw(rv, 0, 0, Sheet(), false, false);
    EXPECT_EQ(gi->Log, (std::vector<std::string>{std::string("Ellipse 3.5,16,22.5,35 pen=") + pen +
                                                 " w=2 insideframe brush=87FFFFFF"}));
    gi->Log.clear();
    h.Draw(rv, 0, 0, Sheet(), false, true);
    EXPECT_EQ(gi->Log, (std::vector<std::string>{std::string("Ellipse 27.5,16,46.5,35 pen=") + pen +
                                                 " w=2 insideframe brush=87FFFFFF"}));
}

}  // namespace

// ---------------------------------------------------------------- painted through the document

namespace painttest {
namespace {

// A real canvas: the document paints its text and selection, then (step 14 of painting) the
// handles that belong to it. The image is written to build/layout/selection_handles.png.
TEST(SelectionHandlesRendered, PaintingDrawsTheHandlesOfThisDocument) {
    TPaintDoc doc;
    doc.LeftMargin = doc.TopMargin = 20;
    doc.AreaWidth = doc.Width = 240;
    QImage image(240, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    doc.Canvas = &canvas;
    TRVGraphicInterface* gi = doc.GetRVStyle()->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, false);
    ASSERT_NE(rv, nullptr);
    doc.AddText(u"Selection handles");
    doc.AddText(u"hang below the line");
    rvtest::TRVTestFormatOptions o;
    o.Canvas = rv.get();
    rvtest::FormatTestDocument(doc, 200, o);
    doc.SetSelectionBounds(0, 3, 1, 5);
    doc.GetRVStyle()->SetSelectionHandleKind(rvshkCircle);
    doc.GetRVStyle()->SetColorProperty(rvscpSelTextColor, 0xFFFFFFFFu);
    doc.Props.SelectionHandles.reset(new TRVSelectionHandles());
    TRVSelectionHandles* h = doc.GetSelectionHandles();
    ASSERT_EQ(h, doc.Props.SelectionHandles.get());
    h->RVData = &doc;
    ASSERT_TRUE(doc.GetSelectionBoundsCoords(h->X1, h->Top1, h->Bottom1, h->X2, h->Top2, h->Bottom2));
    h->CalculatePositions();
    auto paint = [&] {
        image.fill(Qt::white);
        doc.PaintTo(rv.get(), fmx::TRectF{0, 0, 240, 120}, false, false, false, false, true, 0, 0, 0,
            doc.DrawItems->Count() - 1, nullptr, nullptr, false, false);
    };
    paint();
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/layout");
    QDir().mkpath(dir);
    image.save(dir + "/selection_handles.png");
    // The outline of each circle: a dark blue below the line, left and right of the circle's
    // centre column; white inside (the fill is the white of SelTextColor).
    auto darkBlue = [](QRgb p) { return qBlue(p) > 90 && qRed(p) < 40 && qGreen(p) < 110; };
    auto count = [&](int L, int T, int R, int B) {
        int n = 0;
        for (int y = T; y < B; ++y)
            for (int x = L; x < R; ++x) n += darkBlue(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    const int d = 19;
    for (auto [x, b] : {std::pair{h->X1, h->Bottom1}, std::pair{h->X2, h->Bottom2}}) {
        SCOPED_TRACE(x);
        EXPECT_GT(count(int(x) - 10, int(b), int(x) + 10, int(b) + d + 1), 20);
        EXPECT_TRUE(image.pixel(int(x), int(b) + d / 2) == qRgb(255, 255, 255));
    }
    // Above the lines and far right of the text, no handle colour.
    EXPECT_EQ(count(0, 0, 240, int(h->Top1)), 0);
    // Handles of another document are not this document's to draw.
    TPaintDoc other;
    h->RVData = &other;
    paint();
    EXPECT_EQ(count(0, int(h->Bottom2), 240, int(h->Bottom2) + d), 0);
    h->RVData = &doc;
    gi->DoneDrawing(rv, false);
}

}  // namespace
}  // namespace painttest
