// The selection point: its bounds around the grip, dragging through synthetic mouse events
// (the track handler may move the proposed centre), stacking and its painting.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/SelectionPoint.h"

using namespace fmx;

namespace {

std::string Pt(float X, float Y) { return std::to_string(int(X)) + "," + std::to_string(int(Y)); }

// A parent with a point whose events are logged.
struct TPointFixture {
    TControl Parent;
    TSelectionPoint Point;
    std::vector<std::string> Log;
    TPointFixture() {
        Parent.SetBounds(0, 0, 300, 200);
        Point.SetParent(&Parent);
        Point.OnTrack = [this](rtl::TObject* S, float& X, float& Y) {
            EXPECT_EQ(S, &Point);
            Log.push_back("track " + Pt(X, Y));
        };
        Point.OnMouseDown = [this](rtl::TObject*, TMouseButton, TShiftState, float X, float Y) {
            Log.push_back("down " + Pt(X, Y));
        };
        Point.OnMouseUp = [this](rtl::TObject*, TMouseButton, TShiftState, float X, float Y) {
            Log.push_back("up " + Pt(X, Y));
        };
    }
    ~TPointFixture() { Point.SetParent(nullptr); }
    // The mouse at a point of the parent, in the point's own coordinates.
    void Down(float X, float Y, TMouseButton B = mbLeft) { Point.MouseDown(B, {}, X - Point.Left(), Y - Point.Top()); }
    void Move(float X, float Y) { Point.MouseMove({}, X - Point.Left(), Y - Point.Top()); }
    void Up(float X, float Y) { Point.MouseUp(mbLeft, {}, X - Point.Left(), Y - Point.Top()); }
};

}  // namespace

TEST(FmxSelectionPoint, BoundsHoldTheGripAndItsStem) {
    TSelectionPoint p;
    EXPECT_FALSE(p.CanFocusFlag());
    p.SetGripSize(6);
    p.SetPosition({100, 50});
    // Stem below: the circle 94..106 x 44..56, the stem down to 62.
    EXPECT_EQ(p.LocalRect(), (TRectF{0, 0, 12, 18}));
    EXPECT_EQ(p.Left(), 94);
    EXPECT_EQ(p.Top(), 44);
    // Stem above: the stem from 38, the circle below it.
    p.SetStemBelow(false);
    EXPECT_EQ(p.Top(), 38);
    EXPECT_EQ(p.Position(), (TPointF{100, 50}));
    p.SetGripSize(0);  // at least 1
    EXPECT_EQ(p.GripSize(), 1);
}

// A press on the grip off its centre, moves, a release: each move proposes the centre kept at
// the press offset; what the handler leaves is where the point goes.
TEST(FmxSelectionPoint, DragThroughMouseEventsTracks) {
    TPointFixture f;
    f.Point.SetPosition({100, 50});
    f.Move(120, 60);  // no press: nothing
    f.Down(102, 53);
    EXPECT_TRUE(f.Point.Pressed());
    f.Move(112, 53);
    EXPECT_EQ(f.Point.Position(), (TPointF{110, 50}));
    // The handler snaps x to 130.
    f.Point.OnTrack = [&](rtl::TObject*, float& X, float& Y) {
        f.Log.push_back("track " + Pt(X, Y));
        X = 130;
    };
    f.Move(122, 63);
    EXPECT_EQ(f.Point.Position(), (TPointF{130, 60}));
    f.Up(122, 63);
    EXPECT_FALSE(f.Point.Pressed());
    f.Move(150, 80);  // released: nothing
    EXPECT_EQ(f.Log, (std::vector<std::string>{"down 9,10", "track 110,50", "track 120,60", "up -1,10"}));
}

TEST(FmxSelectionPoint, OtherButtonsDoNotDrag) {
    TPointFixture f;
    f.Point.SetPosition({100, 50});
    f.Down(100, 50, mbRight);
    f.Move(110, 50);
    f.Point.MouseUp(mbRight, {}, 0, 0);
    EXPECT_TRUE(f.Log.empty());
    EXPECT_EQ(f.Point.Position(), (TPointF{100, 50}));
}

TEST(FmxSelectionPoint, BringToFrontMakesItTheLastChild) {
    TControl parent, other;
    TSelectionPoint p;
    p.SetParent(&parent);
    other.SetParent(&parent);
    p.SetVisible(true);
    p.BringToFront();
    ASSERT_EQ(parent.Controls().size(), 2u);
    EXPECT_EQ(parent.Controls().back(), &p);
    EXPECT_TRUE(p.Visible());
    p.BringToFront();  // already there
    EXPECT_EQ(parent.Controls().back(), &p);
    p.SetParent(nullptr);
    other.SetParent(nullptr);
}

TEST(FmxSelectionPoint, PaintsAFilledCircleWithAStem) {
    TSelectionPoint p;
    p.SetGripSize(10);
    p.SetColor(0xFF0000FFu);  // blue
    p.SetPosition({10, 10});
    QImage image(20, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas(&image, ckImage);
    ASSERT_TRUE(canvas.BeginScene());
    p.SetTempCanvas(&canvas);
    p.Paint();
    p.SetTempCanvas(nullptr);
    canvas.EndScene();
    const QRgb blue = qRgb(0, 0, 255);
    EXPECT_EQ(image.pixel(10, 10), blue);  // the circle's centre
    EXPECT_EQ(image.pixel(10, 27), blue);  // the stem below it
    EXPECT_EQ(image.pixel(2, 27), qRgb(255, 255, 255));  // beside the stem
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));   // outside the circle
}
