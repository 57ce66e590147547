// Rotation of coordinates: a document laid out unrotated in a box W x H (here 200 x 100, the
// content 40 high) and shown rotated by 0, 90, 180 or 270 degrees with its content aligned to
// the top, middle or bottom; points converted to the screen and back, nested documents with
// origins, rectangles, and hit-testing through a rotation.
#include <memory>

#include "FmtTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "support/RVTestGraphicInterface.h"

using namespace fmttest;
using rvtest::TRVTestNestedFormattedData;

namespace {

struct TRotDoc : TDoc {
    TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
    TRVVerticalAlign VAlign = rvveraTop;
};

// A rotated cell-like document at an origin inside its root.
struct TRotCell : TRVTestNestedFormattedData {
    using TRVTestNestedFormattedData::TRVTestNestedFormattedData;
    TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
    void GetOriginEx(TRVCoord& L, TRVCoord& T) override {
        L = OriginX;
        T = OriginY;
    }
    TRVVerticalAlign VAlign = rvveraTop;
    TRVCoord OriginX = 0, OriginY = 0;
};

struct TPt {
    TRVCoord X, Y;
    bool operator==(const TPt&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TPt& p) { return os << "(" << p.X << ", " << p.Y << ")"; }

const char* Name(TRVDocRotation R) {
    switch (R) {
        case rvrot90: return "90";
        case rvrot180: return "180";
        case rvrot270: return "270";
        default: return "none";
    }
}

}  // namespace

TEST(CoordsRotation, DocToScreenValues) {
    // W 200, H 100, content 40 high: v(W) middle 80, bottom 160; v(H) middle 30, bottom 60;
    // the middle offset towards the screen rounds up by half a unit (80.5, 30.5).
    TRotDoc doc;
    doc.Width = 200;
    doc.Height = 100;
    doc.DocumentHeight = 40;
    const struct {
        TRVDocRotation Rot;
        TRVVerticalAlign Align;
        TPt Want;
    } cases[] = {
        {rvrotNone, rvveraTop, {10, 20}},
        {rvrotNone, rvveraMiddle, {10, 50.5f}},
        {rvrotNone, rvveraBottom, {10, 80}},
        {rvrot90, rvveraTop, {180, 10}},
        {rvrot90, rvveraMiddle, {100, 10}},
        {rvrot90, rvveraBottom, {20, 10}},
        {rvrot180, rvveraTop, {190, 80}},
        {rvrot180, rvveraMiddle, {190, 50}},
        {rvrot180, rvveraBottom, {190, 20}},
        {rvrot270, rvveraTop, {20, 90}},
        {rvrot270, rvveraMiddle, {100.5f, 90}},
        {rvrot270, rvveraBottom, {180, 90}},
    };
    for (const auto& c : cases) {
        doc.Rotation = c.Rot;
        doc.VAlign = c.Align;
        for (TRVTransformBase base : {rvtrbLocal, rvtrbAbsRoot}) {
            TPt p{10, 20};
            doc.RotateCoordsFromDocToScreen(p.X, p.Y, base);
            EXPECT_EQ(p, c.Want) << Name(c.Rot) << " align " << int(c.Align) << " base " << int(base);
        }
    }
}

TEST(CoordsRotation, RoundTripsForEveryRotationAndAlignment) {
    TRotDoc doc;
    doc.Width = 200;
    doc.Height = 100;
    doc.DocumentHeight = 40;
    const TPt points[] = {{0, 0}, {10, 20}, {199, 39}, {57.25f, 3.5f}};
    for (TRVDocRotation rot : {rvrotNone, rvrot90, rvrot180, rvrot270})
        for (TRVVerticalAlign align : {rvveraTop, rvveraMiddle, rvveraBottom}) {
            doc.Rotation = rot;
            doc.VAlign = align;
            // Towards the screen the middle offset is half a unit larger in the unrotated and
            // 270-degree cases; back from the screen it is not.
            const TRVCoord drift = align == rvveraMiddle && (rot == rvrotNone || rot == rvrot270) ? 0.5f : 0;
            for (const TPt& p0 : points) {
                TPt p = p0;
                doc.RotateCoordsFromDocToScreen(p.X, p.Y, rvtrbLocal);
                doc.RotateCoordsFromScreenToDoc(p.X, p.Y, true, false);
                EXPECT_EQ(p, (TPt{p0.X, p0.Y + drift})) << Name(rot) << " align " << int(align) << " from " << p0;
                // The absolute form of a root is the local one.
                TPt q = p0;
                doc.RotateCoordsFromDocToScreen(q.X, q.Y, rvtrbLocal);
                doc.RotateCoordsFromScreenToDocAbs(q.X, q.Y);
                EXPECT_EQ(q, p);
            }
        }
}

TEST(CoordsRotation, ScreenToDocUsesTheRealRotationUnlessLocal) {
    TRotDoc doc;
    doc.Width = 200;
    doc.Height = 100;
    doc.DocumentHeight = 40;
    doc.VAlign = rvveraBottom;
    // Without a rotation a root converts nothing by default (the alignment is not undone)...
    TPt p{10, 80};
    doc.RotateCoordsFromScreenToDoc(p.X, p.Y, false, false);
    EXPECT_EQ(p, (TPt{10, 80}));
    // ... but does when asked for its own terms.
    doc.RotateCoordsFromScreenToDoc(p.X, p.Y, true, false);
    EXPECT_EQ(p, (TPt{10, 20}));
    // A rotated root converts either way.
    doc.Rotation = rvrot180;
    p = {190, 20};
    doc.RotateCoordsFromScreenToDoc(p.X, p.Y, false, false);
    EXPECT_EQ(p, (TPt{10, 20}));
    // ParentInplace: the absolute parent's rotation (none for a root), no alignment.
    p = {190, 20};
    doc.RotateCoordsFromScreenToDoc(p.X, p.Y, false, true);
    EXPECT_EQ(p, (TPt{190, 20}));
}

TEST(CoordsRotation, RectanglesKeepTheirCornersOrdered) {
    TRotDoc doc;
    doc.Width = 200;
    doc.Height = 100;
    doc.DocumentHeight = 100;
    const struct {
        TRVDocRotation Rot;
        fmx::TRectF Want;
    } cases[] = {
        {rvrotNone, {10, 20, 30, 60}},
        {rvrot90, {140, 10, 180, 30}},
        {rvrot180, {170, 40, 190, 80}},
        {rvrot270, {20, 70, 60, 90}},
    };
    for (const auto& c : cases) {
        doc.Rotation = c.Rot;
        fmx::TRectF r{10, 20, 30, 60};
        doc.RotateRectFromDocToScreen(r, rvtrbLocal);
        EXPECT_EQ((TPt{r.Left, r.Top}), (TPt{c.Want.Left, c.Want.Top})) << Name(c.Rot);
        EXPECT_EQ((TPt{r.Right, r.Bottom}), (TPt{c.Want.Right, c.Want.Bottom})) << Name(c.Rot);
    }
}

TEST(CoordsRotation, NestedDocumentsGoThroughTheirOrigins) {
    TRotDoc root;
    root.Width = 400;
    root.Height = 300;
    root.DocumentHeight = 300;
    TRotCell cell(&root);
    cell.Width = 200;
    cell.Height = 100;
    cell.DocumentHeight = 40;
    cell.OriginX = 30;
    cell.OriginY = 50;
    for (TRVDocRotation rot : {rvrotNone, rvrot90, rvrot180, rvrot270})
        for (TRVVerticalAlign align : {rvveraTop, rvveraMiddle, rvveraBottom}) {
            cell.Rotation = rot;
            cell.VAlign = align;
            const TRVCoord drift = align == rvveraMiddle && rot == rvrot270 ? 0.5f : 0;
            TPt local{10, 20};
            cell.RotateCoordsFromDocToScreen(local.X, local.Y, rvtrbLocal);
            for (TRVTransformBase base : {rvtrbRoot, rvtrbAbsRoot}) {
                TPt p{10, 20};
                cell.RotateCoordsFromDocToScreen(p.X, p.Y, base);
                // A nested unrotated document is not aligned on the way up.
                TPt want = local;
                if (rot == rvrotNone) want = {10, 20};
                EXPECT_EQ(p, (TPt{want.X + 30, want.Y + 50})) << Name(rot) << " align " << int(align);
                // And not aligned on the way back either: the two conversions are inverses.
                cell.RotateCoordsFromScreenToDocAbs(p.X, p.Y);
                const TRVCoord back = rot == rvrotNone ? 0 : drift;
                EXPECT_EQ(p, (TPt{10, 20 + back})) << Name(rot) << " align " << int(align);
            }
        }
    // The root's own rotation applies on top of the cell's.
    root.Rotation = rvrot180;
    cell.Rotation = rvrotNone;
    cell.VAlign = rvveraTop;
    TPt p{10, 20};
    cell.RotateCoordsFromDocToScreen(p.X, p.Y, rvtrbAbsRoot);
    EXPECT_EQ(p, (TPt{400 - 40, 300 - 70}));
    cell.RotateCoordsFromScreenToDocAbs(p.X, p.Y);
    EXPECT_EQ(p, (TPt{10, 20}));
}

namespace {

std::unique_ptr<TRVGraphicInterface> MakeGI() { return std::make_unique<TRVTestGraphicInterface>(); }

}  // namespace

TEST(CoordsRotation, HitTestingThroughARotation) {
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(MakeGI);
    TRotDoc doc;
    ASSERT_NE(dynamic_cast<TRVTestGraphicInterface*>(doc.GetRVStyle()->GraphicInterface()), nullptr);
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    fmx::TBitmap screen(10, 10);
    doc.Canvas = screen.Canvas();
    doc.Width = 200;
    doc.Height = 100;
    doc.AddText(u"abcdef");
    doc.AddText(u"ghij", 0, TRVTestStart::Para);
    doc.Layout("0 | 1");
    doc.DocumentHeight = 20;
    doc.Rotation = rvrot180;
    // Document point (25, 15) ("gh|ij", between positions 20 and 30: the earlier) is shown at
    // (175, 85); (14, 4) in "abcdef" at (186, 96).
    Integer no = -7, offs = -7;
    doc.FindDrawItemForSel(175, 85, no, offs, false, false, false, false);
    EXPECT_EQ(no, 1);
    EXPECT_EQ(offs, 3);
    doc.FindDrawItemForSel(186, 96, no, offs, false, false, false, false);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(offs, 2);
    // Already in document coordinates.
    doc.FindDrawItemForSel(14, 4, no, offs, false, false, true, false);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(offs, 2);
}
