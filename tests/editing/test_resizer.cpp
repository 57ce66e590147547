// The item resizer on its own: handle places (inside, outside, forced outside), hit tests with
// the mouse and the touch radius, cursors (swapped when rotated), the drag rectangle of every
// handle with the minimum, symmetric and proportional rules, ending and cancelling a drag, and
// the drawing of the handles through the recording canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/fmxRVResize.h"
#include "fmx/Bitmap.h"
#include "document/fmxDLines.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestLayoutDump.h"

namespace {

std::string Num(double V) { return RVTestNum(V); }

std::string RectText(const fmx::TRectF& R) {
    return Num(R.Left) + "," + Num(R.Top) + "," + Num(R.Right) + "," + Num(R.Bottom);
}

// A draw item of Width x Height at (Left, Top), item 7.
struct TShownObject {
    TRVDrawLineInfo DrawItem;
    TShownObject(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height) {
        DrawItem.Left = Left;
        DrawItem.Top = Top;
        DrawItem.Width = Width;
        DrawItem.Height = Height;
        DrawItem.ItemNo = 7;
    }
    TRVItemResizer Resizer(TRVCoord Border = 0, bool Rotated = false) {
        return TRVItemResizer(&DrawItem, nullptr, 3, Border, Border, Rotated, nullptr);
    }
};

std::string Handles(TRVItemResizer& R, bool Shifted, float PPI = 96) {
    std::string s;
    for (Integer i = 0; i < RVResizeHandleCount; ++i) {
        TRVCoord x = 0, y = 0;
        R.GetResizeHandleCoords(static_cast<TRVResizeHandleIndex>(i), Shifted, PPI, x, y);
        if (!s.empty()) s += ' ';
        s += Num(x) + "," + Num(y);
    }
    return s;
}

TEST(ItemResizer, TakesTheDrawItem) {
    TShownObject o(10, 20, 100, 50);
    TRVItemResizer r = o.Resizer();
    EXPECT_EQ(r.ItemNo(), 7);
    EXPECT_EQ(r.DrawItemNo(), 3);
    EXPECT_EQ(r.DrawItem(), &o.DrawItem);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_FALSE(r.Dragging());
    EXPECT_EQ(r.Position(), rvhpInside);
}

TEST(ItemResizer, HandlePositions) {
    TShownObject o(10, 20, 100, 50);
    TRVItemResizer r = o.Resizer();
    EXPECT_EQ(Handles(r, false), "0,0 100,0 100,50 0,50 50,0 100,25 50,50 0,25");
    // Inside: half a handle (4) towards the object.
    EXPECT_EQ(Handles(r, true), "4,4 96,4 96,46 4,46 50,4 96,25 50,46 4,25");
    r.SetPosition(rvhpOutside);
    EXPECT_EQ(Handles(r, true), "-4,-4 104,-4 104,54 -4,54 50,-4 104,25 50,54 -4,25");
    // At 192 pixels per inch the handles are 16 wide.
    r.SetPosition(rvhpInside);
    EXPECT_EQ(Handles(r, true, 192), "8,8 92,8 92,42 8,42 50,8 92,25 50,42 8,25");
}

TEST(ItemResizer, NarrowObjectsGetTheirHandlesOutside) {
    struct Case {
        TRVCoord W, H;
        const char* LeftTop;
    };
    const std::vector<Case> cases = {
        {16, 50, "4,4"},       // exactly two handles wide: inside
        {15, 50, "-4,-4"},     // narrower: outside
        {100, 15.9f, "-4,-4"}, // lower: outside
        {100, 16, "4,4"},
    };
    for (const Case& c : cases) {
        TShownObject o(0, 0, c.W, c.H);
        TRVItemResizer r = o.Resizer();
        TRVCoord x = 0, y = 0;
        r.GetResizeHandleCoords(rvrhLeftTop, true, 96, x, y);
        EXPECT_EQ(Num(x) + "," + Num(y), c.LeftTop) << c.W << "x" << c.H;
    }
}

// The handle at a point: "-" for none.
std::string HitAt(TRVItemResizer& R, TRVCoord X, TRVCoord Y, bool Touch) {
    TRVResizeHandleIndex index = rvrhLeftTop;
    if (!R.GetResizeHandleAt(X, Y, Touch, 96, index)) return "-";
    return std::to_string(static_cast<int>(index));
}

TEST(ItemResizer, HitTestMouseAndTouch) {
    // The object at (10, 20), 100 x 50: inside handle centres LT (14, 24), T (60, 24), L (14, 45).
    TShownObject o(10, 20, 100, 50);
    TRVItemResizer r = o.Resizer();
    struct Case {
        TRVCoord X, Y;
        const char* Mouse;
        const char* Touch;
    };
    const std::vector<Case> cases = {
        {14, 24, "0", "0"},
        {18.5f, 28.5f, "0", "0"},  // half of the side plus a half pixel (4.5) away: still in
        {18.6f, 24, "-", "0"},     // just outside the mouse square, well inside the touch radius
        {14 + 17, 24, "-", "0"},   // 17 from LT, far from T
        {14 + 18, 24, "-", "0"},   // the touch radius itself
        {14 + 18.5f, 24, "-", "-"},
        {60, 24, "4", "4"},
        {60, 45, "-", "-"},        // the middle of the object
        {14 + 30, 24, "-", "4"},   // between LT and T: T is nearer (16 against 30)
        {106, 66, "2", "2"},
        {14, 45, "7", "7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HitAt(r, c.X, c.Y, false), c.Mouse) << "mouse at " << c.X << "," << c.Y;
        EXPECT_EQ(HitAt(r, c.X, c.Y, true), c.Touch) << "touch at " << c.X << "," << c.Y;
    }
    // The last answer is kept as the hot handle.
    HitAt(r, 60, 24, false);
    EXPECT_TRUE(r.HasHotHandle());
    EXPECT_EQ(r.HotResizeHandle(), rvrhTop);
    HitAt(r, 60, 45, false);
    EXPECT_FALSE(r.HasHotHandle());
}

TEST(ItemResizer, OverlappingHandlesMouseTakesTheLowerIndexTouchTheNearer) {
    // 20 x 20 at the origin: LT at (4, 4), T at (10, 4), RT at (16, 4); the squares overlap.
    TShownObject o(0, 0, 20, 20);
    TRVItemResizer r = o.Resizer();
    EXPECT_EQ(HitAt(r, 8, 4, false), "0");  // LT 4 away, T 2 away: the lower index
    EXPECT_EQ(HitAt(r, 8, 4, true), "4");   // the nearer
    EXPECT_EQ(HitAt(r, 7, 4, false), "0");
    EXPECT_EQ(HitAt(r, 7, 4, true), "0");   // 3 from both: the lower index
    EXPECT_EQ(HitAt(r, 13, 4, true), "1");  // 3 from T and RT
}

TEST(ItemResizer, CursorsSwapWhenRotated) {
    TShownObject o(0, 0, 100, 50);
    TRVItemResizer plain = o.Resizer(0, false), rotated = o.Resizer(0, true);
    const fmx::TCursor expected[RVResizeHandleCount] = {fmx::crSizeNWSE, fmx::crSizeNESW, fmx::crSizeNWSE,
        fmx::crSizeNESW, fmx::crSizeNS, fmx::crSizeWE, fmx::crSizeNS, fmx::crSizeWE};
    const fmx::TCursor swapped[RVResizeHandleCount] = {fmx::crSizeNESW, fmx::crSizeNWSE, fmx::crSizeNESW,
        fmx::crSizeNWSE, fmx::crSizeWE, fmx::crSizeNS, fmx::crSizeWE, fmx::crSizeNS};
    for (Integer i = 0; i < RVResizeHandleCount; ++i) {
        EXPECT_EQ(plain.GetResizeHandleCursor(static_cast<TRVResizeHandleIndex>(i)), expected[i]) << i;
        EXPECT_EQ(rotated.GetResizeHandleCursor(static_cast<TRVResizeHandleIndex>(i)), swapped[i]) << i;
    }
}

// ---------------------------------------------------------------- dragging

// Presses handle H of R on its (shifted) centre and drags the pointer by (DX, DY).
void Drag(TRVItemResizer& R, TRVDrawLineInfo& D, TRVResizeHandleIndex H, TRVCoord DX, TRVCoord DY,
    fmx::TShiftState Shift) {
    TRVCoord x = 0, y = 0;
    R.GetResizeHandleCoords(H, true, 96, x, y);
    x += D.Left;
    y += D.Top;
    ASSERT_TRUE(R.MouseDown(x, y, false, 96, nullptr));
    EXPECT_TRUE(R.Dragging());
    EXPECT_EQ(R.DraggedResizeHandle(), H);
    R.DragTo(Shift, x + DX, y + DY, nullptr);
}

TEST(ItemResizer, DragRectangles) {
    const fmx::TShiftState none, shift{fmx::ssShift}, ctrl{fmx::ssCtrl};
    struct Case {
        TRVResizeHandleIndex H;
        TRVCoord DX, DY;
        fmx::TShiftState Shift;
        const char* Rect;
    };
    // A 100 x 50 object without borders.
    const std::vector<Case> cases = {
        {rvrhRightBottom, 50, 0, none, "0,0,150,75"},  // a corner keeps the proportions
        {rvrhRight, 50, 0, none, "0,0,150,50"},        // a side does not...
        {rvrhRight, 50, 0, shift, "0,0,150,75"},       // ...unless Shift is held
        {rvrhLeftTop, -50, 0, none, "-50,-25,100,50"}, // the moved top edge takes the growth
        {rvrhLeftBottom, 0, 25, none, "-50,0,100,75"},
        {rvrhTop, 0, -25, shift, "0,-25,150,50"},      // taller: the width grows to the right
        {rvrhLeft, 10, 0, ctrl, "10,0,90,50"},         // symmetric: the right side moves back by 10
        {rvrhRightBottom, 50, 0, ctrl, "-50,-25,150,75"},
        {rvrhRight, -200, 0, none, "0,0,2,50"},        // past the opposite side: width 2
        {rvrhLeft, 200, 0, none, "98,0,100,50"},
        {rvrhBottom, 0, -100, none, "0,0,100,2"},
        {rvrhTop, 0, 100, none, "0,48,100,50"},
        {rvrhRightBottom, -300, -300, none, "0,0,4,2"}, // the minimum, then the proportions
        {rvrhLeft, 70, 0, ctrl, "49,0,51,50"},         // past the centre with Ctrl: 2 around it
    };
    for (const Case& c : cases) {
        TShownObject o(10, 20, 100, 50);
        TRVItemResizer r = o.Resizer();
        Drag(r, o.DrawItem, c.H, c.DX, c.DY, c.Shift);
        EXPECT_EQ(RectText(r.DragRect()), c.Rect) << "handle " << int(c.H) << " by " << c.DX << "," << c.DY;
    }
}

TEST(ItemResizer, ProportionsLeaveTheBordersOut) {
    // 150 x 75 inside borders of 2: dragging the corner to 154 wide gives the inner 150 x 75.
    TShownObject o(0, 0, 104, 54);
    TRVItemResizer r = o.Resizer(2);
    Drag(r, o.DrawItem, rvrhRightBottom, 50, 0, {});
    EXPECT_EQ(RectText(r.DragRect()), "0,0,154,79");
}

TEST(ItemResizer, EveryMoveStartsFromTheObject) {
    TShownObject o(0, 0, 100, 50);
    TRVItemResizer r = o.Resizer();
    Drag(r, o.DrawItem, rvrhRight, 50, 0, {});
    TRVCoord x = 0, y = 0;
    r.GetResizeHandleCoords(rvrhRight, true, 96, x, y);
    r.DragTo({}, x + 10, y, nullptr);
    EXPECT_EQ(RectText(r.DragRect()), "0,0,110,50");
    r.MouseUp(0, 0);
    EXPECT_FALSE(r.Dragging());
    EXPECT_EQ(r.Width(), 110);
    EXPECT_EQ(r.Height(), 50);
}

TEST(ItemResizer, CancelledDragKeepsTheSize) {
    TShownObject o(0, 0, 100, 50);
    TRVItemResizer r = o.Resizer();
    Drag(r, o.DrawItem, rvrhRightBottom, 50, 0, {});
    r.CancelDrag();
    EXPECT_FALSE(r.Dragging());
    EXPECT_TRUE(r.DragCancelled());
    r.MouseUp(0, 0);
    EXPECT_FALSE(r.DragCancelled());
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    // A release without a drag changes nothing either.
    r.MouseUp(0, 0);
    EXPECT_EQ(r.Width(), 100);
}

TEST(ItemResizer, PressOutsideTheHandlesStartsNothing) {
    TShownObject o(0, 0, 100, 50);
    TRVItemResizer r = o.Resizer();
    EXPECT_FALSE(r.MouseDown(50, 25, false, 96, nullptr));
    EXPECT_FALSE(r.Dragging());
    r.DragTo({}, 300, 300, nullptr);
    EXPECT_EQ(RectText(r.DragRect()), "0,0,0,0");
}

// ---------------------------------------------------------------- drawing

class TXorLoggingGI : public TRVTestGraphicInterface {
public:
    void SetPenXorMode(TRVFMXCanvas*, bool Value) override {
        Log.push_back(std::string("PenXor ") + (Value ? "on" : "off"));
    }
};

TEST(ItemResizer, DrawsEightHandlesWithoutClipping) {
    TXorLoggingGI gi;
    gi.Regions = true;
    TShownObject o(10, 20, 100, 50);
    TRVItemResizer r = o.Resizer();
    r.Draw(TRVTestGraphicInterface::FakeCanvas(0), 5, 10, &gi, 96, 0xFF112233, 0xFF445566);
    // The corner on the canvas is (5, 10); squares of 8 around the inside centres; the fill at
    // opacity 150 of 255.
    const std::string pen = " pen=FF112233 w=2 insideframe brush=96445566\n";
    EXPECT_EQ(gi.LogText(),
        "RemoveClipRgn 1\n"
        "Rectangle 5,10,13,18" + pen + "Rectangle 97,10,105,18" + pen + "Rectangle 97,52,105,60" + pen +
        "Rectangle 5,52,13,60" + pen + "Rectangle 51,10,59,18" + pen + "Rectangle 97,31,105,39" + pen +
        "Rectangle 51,52,59,60" + pen + "Rectangle 5,31,13,39" + pen +
        "RestoreClipRgn 1\n"
        "PenXor off\n");
}

TEST(ItemResizer, DrawsWithoutRegionsAndAtHigherResolution) {
    TXorLoggingGI gi;
    TShownObject o(0, 0, 100, 50);
    TRVItemResizer r = o.Resizer();
    r.SetPosition(rvhpOutside);
    r.Draw(TRVTestGraphicInterface::FakeCanvas(0), 0, 0, &gi, 192, 0xFF000000, 0xFFFFFFFF);
    ASSERT_EQ(gi.Log.size(), 9u);
    // Outside handles of 16 at 192 pixels per inch, pen 4 wide.
    EXPECT_EQ(gi.Log[0], "Rectangle -16,-16,0,0 pen=FF000000 w=4 insideframe brush=96FFFFFF");
    EXPECT_EQ(gi.Log[8], "PenXor off");
}

}  // namespace

namespace {

TEST(StrokedRectangle, PaintsItsOutlineInside) {
    TRVStrokedRectangle r;
    EXPECT_FALSE(r.HitTest());
    r.SetBounds(0, 0, 20, 10);
    r.SetStrokeColor(0xFFFF0000);
    fmx::TBitmap bmp(20, 10);
    bmp.Clear(0xFFFFFFFF);
    ASSERT_TRUE(bmp.Canvas()->BeginScene());
    r.SetTempCanvas(bmp.Canvas());
    r.Paint();
    r.SetTempCanvas(nullptr);
    bmp.Canvas()->EndScene();
    // A solid outline on the edge pixels, nothing in the middle.
    EXPECT_EQ(bmp.Pixel(0, 5), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(19, 5), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(10, 0), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(10, 5), 0xFFFFFFFFu);
}

}  // namespace
