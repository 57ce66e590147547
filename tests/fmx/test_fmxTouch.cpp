// Touch on the platform: Qt's gestures mapped to the framework's identifiers and flags and
// delivered to the nearest scroll box, a pan that no handler takes scrolling the box, and the
// loupe this platform draws (its factory, sizes, placement and magnified painting).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "fmx/Canvas.h"
#include "fmx/GestureQt.h"
#include "fmx/Loupe.h"
#include "fmx/ScrollBox.h"

using namespace fmx;

namespace {

TEST(FmxGestureQt, QtGesturesMapToPanAndLongTapWithFlags) {
    struct {
        Qt::GestureType Type;
        Qt::GestureState State;
        bool Known;
        Integer Id;
        TInteractiveGestureFlags Flags;
    } cases[] = {
        {Qt::PanGesture, Qt::GestureStarted, true, 260, {gfBegin}},
        {Qt::PanGesture, Qt::GestureUpdated, true, 260, {}},
        {Qt::PanGesture, Qt::GestureFinished, true, 260, {gfEnd}},
        {Qt::PanGesture, Qt::GestureCanceled, true, 260, {gfEnd}},
        // Qt's own tap-and-hold also starts from a mouse press: it is no long tap (the long tap
        // is TouchLongTapGesture, which needs a widget application: tests/widgets).
        {Qt::TapAndHoldGesture, Qt::GestureStarted, false, 0, {}},
        {Qt::TapAndHoldGesture, Qt::GestureFinished, false, 0, {}},
        {Qt::PanGesture, Qt::NoGesture, false, 0, {}},
        {Qt::PinchGesture, Qt::GestureStarted, false, 0, {}},
        {Qt::SwipeGesture, Qt::GestureFinished, false, 0, {}},
        {Qt::TapGesture, Qt::GestureFinished, false, 0, {}},
    };
    for (const auto& c : cases) {
        Integer id = 0;
        TInteractiveGestureFlags flags;
        const bool known = GestureFromQt(c.Type, c.State, id, flags);
        EXPECT_EQ(known, c.Known) << int(c.Type) << " " << int(c.State);
        if (!known) continue;
        EXPECT_EQ(id, c.Id) << int(c.Type) << " " << int(c.State);
        EXPECT_TRUE(flags == c.Flags) << int(c.Type) << " " << int(c.State);
    }
}

// A box 200 x 400 at (10, 20) inside a parent, with content 300 x 1000.
class TPanBox : public TCustomScrollBox {
public:
    TPanBox() {
        Child.SetBounds(0, 0, 300, 1000);
        Child.SetParent(Content());
        SetBounds(10, 20, 200, 400);
        SetParent(&Top);
    }
    ~TPanBox() override {
        Child.SetParent(nullptr);
        SetParent(nullptr);
    }
    TControl Top, Child;
};

TEST(FmxGestureQt, GesturesReachTheNearestScrollBoxAndUnhandledPansScroll) {
    TPanBox box;
    std::vector<std::string> seen;
    bool take = false;
    box.OnGesture = [&](rtl::TObject*, const TGestureEventInfo& Info, bool& Handled) {
        seen.push_back(std::to_string(Info.GestureID) + "@" + std::to_string(int(Info.Location.Y)));
        Handled = take;
    };
    TControl inner;  // a control inside the box's content, under the finger
    inner.SetParent(box.Content());
    auto pan = [&](float AbsY, TInteractiveGestureFlags Flags) {
        TGestureEventInfo info;
        info.GestureID = igiPan;
        info.Location = {110, AbsY};
        info.Flags = Flags;
        return DeliverGesture(&inner, info);
    };
    // The finger moves up by 150: the content follows it.
    EXPECT_TRUE(pan(320, {gfBegin}));
    EXPECT_TRUE(pan(250, {}));
    EXPECT_EQ(box.ViewportPosition().Y, 70);
    EXPECT_TRUE(pan(170, {gfEnd}));
    EXPECT_EQ(box.ViewportPosition().Y, 150);
    // Inertia after the end does not move it further.
    EXPECT_TRUE(pan(100, {gfInertia}));
    EXPECT_EQ(box.ViewportPosition().Y, 150);
    // A pan a handler took does not scroll.
    take = true;
    EXPECT_TRUE(pan(320, {gfBegin}));
    EXPECT_TRUE(pan(120, {gfEnd}));
    EXPECT_EQ(box.ViewportPosition().Y, 150);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], "260@320");
    inner.SetParent(nullptr);
    // Nothing to deliver to without a scroll box above.
    TControl lone;
    TGestureEventInfo info;
    EXPECT_FALSE(DeliverGesture(&lone, info));
}

// ---------------------------------------------------------------- the drawn loupe

TEST(FmxLoupe, FactoryIsNullHeadlessUnlessOneIsSet) {
    EXPECT_EQ(CreateLoupeService(), nullptr);
    int made = 0;
    auto old = SetLoupeServiceFactory([&] {
        ++made;
        return std::make_unique<TLoupe>();
    });
    EXPECT_NE(CreateLoupeService(), nullptr);
    EXPECT_EQ(made, 1);
    SetLoupeServiceFactory(old);
    EXPECT_EQ(CreateLoupeService(), nullptr);
}

// Paints a red square 10 x 10 at (100, 50) of its own area on white.
class TSquareControl : public TControl {
public:
    void Paint() override {
        TCanvas* c = Canvas();
        c->Fill().SetColor(0xFFFFFFFF);
        c->FillRect(LocalRect(), 1);
        c->Fill().SetColor(0xFFFF0000);
        c->FillRect(TRectF{100, 50, 110, 60}, 1);
    }
};

TEST(FmxLoupe, SizesPlacementAndMagnifiedPainting) {
    TLoupe loupe;
    EXPECT_EQ(loupe.GetWidth(), 120);
    EXPECT_EQ(loupe.GetHeight(), 120);
    loupe.SetLoupeMode(TLoupeMode::Rectangle);
    EXPECT_EQ(loupe.GetWidth(), 160);
    EXPECT_EQ(loupe.GetHeight(), 64);
    loupe.SetZoomFactor(20);
    EXPECT_EQ(loupe.GetZoomFactor(), 8);
    loupe.SetZoomFactor(2);
    EXPECT_FALSE(loupe.IsVisible());

    TControl window;
    window.SetBounds(0, 0, 300, 200);
    TSquareControl doc;
    doc.SetBounds(20, 30, 250, 150);
    doc.SetParent(&window);
    loupe.SetPosition({40, 10});
    loupe.SetZoomRegionCenter({125, 85});  // the square's middle, in the window
    loupe.ShowFor(&doc);
    EXPECT_TRUE(loupe.IsVisible());
    TControl* lc = loupe.Control();
    EXPECT_EQ(lc->Parent(), &window);
    EXPECT_EQ(window.Controls().back(), lc);
    EXPECT_EQ(lc->Left(), 40);
    EXPECT_EQ(lc->Top(), 10);
    EXPECT_EQ(lc->Width(), 160);

    QImage image(160, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        TCanvas canvas(&image, ckImage);
        ASSERT_TRUE(canvas.BeginScene());
        lc->SetTempCanvas(&canvas);
        lc->Paint();
        lc->SetTempCanvas(nullptr);
        canvas.EndScene();
    }
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/fmx");
    QDir().mkpath(dir);
    image.save(dir + "/loupe_rectangle.png");
    // The square (10 wide) shows 20 wide around the middle; white beside it.
    EXPECT_EQ(image.pixel(80, 32), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(71, 32), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(89, 32), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(95, 32), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(80, 20), qRgb(255, 255, 255));
    // Outside the rounded corner nothing is painted.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));

    loupe.Hide();
    EXPECT_FALSE(loupe.IsVisible());
    // The magnified control going away leaves the loupe hidden (and it paints nothing).
    {
        TSquareControl other;
        other.SetParent(&window);
        loupe.ShowFor(&other);
        EXPECT_TRUE(loupe.IsVisible());
    }
    EXPECT_FALSE(loupe.IsVisible());
}

}  // namespace
