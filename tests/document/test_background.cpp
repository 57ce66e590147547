// Background properties: defaults, writers and their coupling, RVF lines, simple styles, percent
// texts, unit conversion, size and position rules, and drawing through the recording interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/fmxRVBack.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVThumbMaker.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestFailureMode.h"

namespace {

std::string RVF(const TRVBackgroundProperties& b) {
    rtl::TBytesStream s;
    b.SaveToRVF(&s);
    return s.Bytes();
}

std::unique_ptr<TRVGraphicFM> Picture(int w, int h) {
    return TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(w, h));
}

// A background with a picture object holding a W x H picture.
struct Bg {
    TRVBackgroundProperties b{true, nullptr};
    TRVStyle style;
    Bg(int w, int h) {
        auto p = Picture(w, h);
        b.AssignImage(p.get(), nullptr, true, nullptr);
        b.SetVisible(true);
    }
    std::pair<TRVCoord, TRVCoord> Size(TRVCoord aw, TRVCoord ah) const {
        TRVCoord w, h;
        b.GetImageSize(aw, ah, &style, 96, 1, 1, w, h);
        return {w, h};
    }
};

std::vector<std::string> DrawLog(TRVBackgroundProperties& b, const TRVStyle& style, fmx::TRectF clip,
                                 fmx::TRectF owner, TRVColor color = 0, bool clipping = false) {
    TRVTestGraphicInterface gi;
    b.Draw(TRVTestGraphicInterface::FakeCanvas(0), clip, owner, owner, color, 100000, clipping, false, &gi, nullptr,
           nullptr, false, &style, 96, 1, 1);
    return gi.Log;
}

}  // namespace

TEST(Background, FreshObject) {
    TRVBackgroundProperties b(false, nullptr);
    EXPECT_TRUE(b.AreAllPropertiesDefault());
    EXPECT_EQ(b.GetRVFLineCount(), 0);
    EXPECT_EQ(RVF(b), "");
    EXPECT_FALSE(b.IsVisible());
    EXPECT_EQ(b.ImageWidth(), -100000);
    EXPECT_EQ(b.ImageHeight(), -100000);
    EXPECT_EQ(b.GetItemBackgroundStyle(), rvbsColor);
    EXPECT_EQ(b.GetBackgroundStyle(), bsNoBitmap);
}

TEST(Background, CenteredWritesFiveLinesAndReadsBack) {
    TRVBackgroundProperties b(false, nullptr);
    b.SetItemBackgroundStyle(rvbsCentered);
    EXPECT_EQ(RVF(b), "HorizontalAlignment=1\r\nVerticalAlignment=1\r\nHorizontalRepeat=1\r\nVerticalRepeat=1\r\n"
                      "Visible=1\r\n");
    EXPECT_EQ(b.GetRVFLineCount(), 5);
    EXPECT_EQ(b.GetItemBackgroundStyle(), rvbsCentered);
    TRVBackgroundProperties c(false, nullptr);
    for (const char* l : {"HorizontalAlignment=1", "VerticalAlignment=1", "HorizontalRepeat=1", "VerticalRepeat=1",
                          "Visible=1", "Unknown=3", "NoEquals"})
        c.ReadProperyFromString(l);
    EXPECT_TRUE(c.IsEqual(b));
    EXPECT_THROW(c.ReadProperyFromString("Visible=yes"), rtl::EConvertError);
    // Ordinals outside their enumeration are refused.
    EXPECT_THROW(c.ReadProperyFromString("HorizontalRepeat=7"), rtl::EConvertError);
    EXPECT_THROW(c.ReadProperyFromString("Attachment=-1"), rtl::EConvertError);
    EXPECT_TRUE(c.IsEqual(b));
}

TEST(Background, EveryPropertyRoundTripsThroughRVF) {
    TRVBackgroundProperties b(false, nullptr);
    int notified = 0;
    b.OnChange = [&](rtl::TObject*) { notified++; };
    b.SetHorizontalAlignment(rvbhaRight);
    b.SetVerticalAlignment(rvbvaBottom);
    b.SetHorizontalSizeKind(rvbszValue);
    b.SetVerticalSizeKind(rvbszValue);
    b.SetHorizontalOffsetKind(rvdslkPercent);
    b.SetVerticalOffsetKind(rvdslkPercent);
    b.SetHorizontalOffset(-250);
    b.SetVerticalOffset(300);
    b.SetImageWidth(500);
    b.SetImageHeight(-25000);
    b.SetAttachment(rvbatOwner);
    b.SetHorizontalRepeat(rvbrpSpace);
    b.SetVerticalRepeat(rvbrpNoRepeat);
    b.SetVisible(true);
    EXPECT_EQ(notified, 14);
    b.SetVisible(true);  // equal value: no notification
    EXPECT_EQ(notified, 14);
    std::string out = RVF(b);
    EXPECT_EQ(out.substr(0, 44), "HorizontalAlignment=2\r\nVerticalAlignment=2\r\n");
    EXPECT_NE(out.find("ImageHeight=-25000\r\nAttachment=1\r\n"), std::string::npos);
    TRVBackgroundProperties c(false, nullptr);
    size_t pos = 0;
    while (pos < out.size()) {
        size_t e = out.find("\r\n", pos);
        c.ReadProperyFromString(out.substr(pos, e - pos));
        pos = e + 2;
    }
    EXPECT_TRUE(c.IsEqual(b));
    EXPECT_EQ(c.GetRVFLineCount(), 14);
    EXPECT_EQ(b.GetDifferentProperties(TRVBackgroundProperties(false, nullptr)), (1u << 14) - 1);
    TRVBackgroundProperties d(false, nullptr);
    d.Assign(&b);
    EXPECT_TRUE(d.IsEqual(b));
}

TEST(Background, SizeKindsKeepTheAxesConsistent) {
    TRVBackgroundProperties b(false, nullptr);
    b.SetHorizontalSizeKind(rvbszCover);
    EXPECT_EQ(b.VerticalSizeKind(), rvbszCover);
    b.SetVerticalSizeKind(rvbszValue);
    EXPECT_EQ(b.HorizontalSizeKind(), rvbszAuto);
    b.SetVerticalSizeKind(rvbszContain);
    EXPECT_EQ(b.HorizontalSizeKind(), rvbszContain);
    b.SetHorizontalSizeKind(rvbszAuto);
    EXPECT_EQ(b.VerticalSizeKind(), rvbszAuto);
}

TEST(Background, PercentTexts) {
    EXPECT_EQ(TRVBackgroundProperties::GetPercentStr_DL(-12500), u"12.5%");
    EXPECT_EQ(TRVBackgroundProperties::GetPercentStr_DSL(50000), u"50%");
    EXPECT_EQ(TRVBackgroundProperties::GetPercentStr_DSL(12050), u"12.05%");
    EXPECT_EQ(TRVBackgroundProperties::GetPercentStr_DL(-100000), u"100%");
}

TEST(Background, SimpleStylesBothWays) {
    struct Case { TBackgroundStyle s; } cases[] = {{bsStretched}, {bsTiled}, {bsTiledAndScrolled}, {bsCentered},
                                                  {bsTopLeft}, {bsTopRight}, {bsBottomLeft}, {bsBottomRight}};
    for (auto c : cases) {
        TRVBackgroundProperties b(false, nullptr);
        b.SetBackgroundStyle(c.s);
        EXPECT_EQ(b.GetBackgroundStyle(), c.s) << c.s;
    }
    TRVBackgroundProperties b(false, nullptr);
    b.SetBackgroundStyle(bsTopLeft);
    b.SetVerticalAlignment(rvbvaTop);
    b.SetVerticalOffsetKind(rvdslkPercent);
    b.SetVerticalOffset(100000);  // top alignment pushed down by 100 %: the bottom edge
    EXPECT_EQ(b.GetBackgroundStyle(), bsBottomLeft);
    b.SetVerticalOffset(50000);
    EXPECT_EQ(b.GetBackgroundStyle(), bsOther);
    for (auto s : {rvbsStretched, rvbsTiled, rvbsCentered}) {
        TRVBackgroundProperties i(false, nullptr);
        i.SetItemBackgroundStyle(s);
        EXPECT_EQ(i.GetItemBackgroundStyle(), s);
    }
    TRVBackgroundProperties o(false, nullptr);
    o.SetItemBackgroundStyle(rvbsTiled);
    o.SetHorizontalRepeat(rvbrpSpace);
    EXPECT_EQ(o.GetItemBackgroundStyle(), rvbsOther);
    o.SetItemBackgroundStyle(rvbsOther);  // changes nothing but Visible
    EXPECT_EQ(o.HorizontalRepeat(), rvbrpSpace);
    o.SetItemBackgroundStyle(rvbsColor);
    EXPECT_TRUE(o.AreAllNonImagePropertiesDefault());
}

TEST(Background, ConvertToDifferentUnitsLeavesPercentagesAlone) {
    TRVStyle style;
    TRVBackgroundProperties b(false, nullptr);
    b.SetHorizontalSizeKind(rvbszValue);
    b.SetImageWidth(96);       // 96 pixels = 1440 twips
    b.SetImageHeight(-50000);  // a percentage
    b.SetHorizontalOffset(48);
    b.SetVerticalOffsetKind(rvdslkPercent);
    b.SetVerticalOffset(25000);
    b.ConvertToDifferentUnits(&style, rvstuPixels, rvstuTwips);
    EXPECT_EQ(b.ImageWidth(), 1440);
    EXPECT_EQ(b.ImageHeight(), -50000);
    EXPECT_EQ(b.HorizontalOffset(), 720);
    EXPECT_EQ(b.VerticalOffset(), 25000);
}

TEST(Background, PictureSizeRules) {
    Bg g(100, 50);
    EXPECT_EQ(g.Size(400, 400), (std::pair<TRVCoord, TRVCoord>{100, 50}));
    g.b.SetHorizontalSizeKind(rvbszContain);
    EXPECT_EQ(g.Size(400, 400), (std::pair<TRVCoord, TRVCoord>{400, 200}));
    g.b.SetHorizontalSizeKind(rvbszCover);
    EXPECT_EQ(g.Size(400, 400), (std::pair<TRVCoord, TRVCoord>{800, 400}));
    g.b.SetHorizontalSizeKind(rvbszValue);
    g.b.SetVerticalSizeKind(rvbszValue);
    g.b.SetImageWidth(-50000);
    EXPECT_EQ(g.Size(400, 300), (std::pair<TRVCoord, TRVCoord>{200, 300}));
    g.b.SetVerticalSizeKind(rvbszAuto);  // keeps the aspect ratio from the width
    EXPECT_EQ(g.Size(400, 300), (std::pair<TRVCoord, TRVCoord>{200, 100}));
    g.b.SetImageWidth(30);  // a length: 30 pixels
    EXPECT_EQ(g.Size(400, 300), (std::pair<TRVCoord, TRVCoord>{30, 15}));
    EXPECT_EQ(g.Size(0, 300), (std::pair<TRVCoord, TRVCoord>{0, 0}));
    Bg none(0, 0);
    EXPECT_EQ(none.Size(400, 300), (std::pair<TRVCoord, TRVCoord>{0, 0}));
}

TEST(Background, PositionRules) {
    Bg g(100, 50);
    TRVCoord x, y;
    g.b.SetHorizontalOffset(30);
    g.b.GetImagePosition(400, 400, 100, 50, &g.style, 96, x, y);
    EXPECT_EQ(x, -70);  // repeat: the first tile starts before the edge
    EXPECT_EQ(y, 0);
    g.b.SetHorizontalRepeat(rvbrpNoRepeat);
    g.b.SetVerticalRepeat(rvbrpNoRepeat);
    g.b.SetHorizontalAlignment(rvbhaRight);
    g.b.SetVerticalAlignment(rvbvaCenter);
    g.b.SetVerticalOffset(20);  // ignored for the centre
    g.b.GetImagePosition(400, 400, 100, 50, &g.style, 96, x, y);
    EXPECT_EQ(x, 270);
    EXPECT_EQ(y, 175);
    g.b.SetHorizontalOffsetKind(rvdslkPercent);
    g.b.SetHorizontalOffset(50000);
    g.b.GetImagePosition(400, 400, 100, 50, &g.style, 96, x, y);
    EXPECT_EQ(x, 150);
}

TEST(Background, DrawSpaceColumnsAndRepeatRows) {
    Bg g(100, 50);
    g.b.SetHorizontalRepeat(rvbrpSpace);
    g.b.SetVerticalRepeat(rvbrpNoRepeat);
    auto log = DrawLog(g.b, g.style, {0, 0, 350, 100}, {0, 0, 350, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"DrawGraphic 0,0 100x50 smooth", "DrawGraphic 125,0 100x50 smooth",
                                             "DrawGraphic 250,0 100x50 smooth"}));
    // Repeat from -70 in an area at 10,20: the column at -60..40 lies left of the clip, the one
    // at 340 starts beyond it.
    Bg r(100, 50);
    r.b.SetHorizontalOffset(30);
    r.b.SetVerticalRepeat(rvbrpNoRepeat);
    log = DrawLog(r.b, r.style, {100, 0, 250, 100}, {10, 20, 410, 120});
    EXPECT_EQ(log, (std::vector<std::string>{"DrawGraphic 40,20 100x50 smooth", "DrawGraphic 140,20 100x50 smooth",
                                             "DrawGraphic 240,20 100x50 smooth"}));
}

TEST(Background, DrawFillsAndClips) {
    Bg g(100, 50);
    g.b.SetItemBackgroundStyle(rvbsStretched);
    auto log = DrawLog(g.b, g.style, {0, 0, 1000, 1000}, {0, 0, 200, 100}, 0xFF00FF00, true);
    ASSERT_EQ(log.size(), 5u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].substr(0, 15), "SaveCanvasState");
    EXPECT_EQ(log[1], "IntersectClipRect 0,0,200,100");
    EXPECT_EQ(log[2].substr(0, 28), "FillRectAlpha 0,0,200,100 co");
    EXPECT_EQ(log[3], "StretchDrawGraphic 0,0,200,100 smooth");
    EXPECT_EQ(log[4].substr(0, 18), "RestoreCanvasState");
    // Invisible: only the colour.
    g.b.SetVisible(false);
    log = DrawLog(g.b, g.style, {0, 0, 1000, 1000}, {0, 0, 200, 100}, 0xFF00FF00);
    ASSERT_EQ(log.size(), 1u);
    // An empty area draws nothing.
    log = DrawLog(g.b, g.style, {0, 0, 1000, 1000}, {0, 0, 0, 100}, 0xFF00FF00);
    EXPECT_TRUE(log.empty());
}

class TTestUndoableBackground : public TRVUndoableBackgroundProperties {
public:
    TTestUndoableBackground() : TRVUndoableBackgroundProperties(false, nullptr) {}
    bool Undoable = true;
    std::vector<std::string> Recorded;
    bool UndoableMode() const override { return Undoable; }
    void ChangeUndoableProperty(const TRVAnsiString& Name, Integer Value) override {
        Recorded.push_back(Name + "=" + std::to_string(Value));
    }
};

TEST(Background, UndoableWritersGoThroughTheOwner) {
    TTestUndoableBackground b;
    b.SetVisible(true);
    b.SetImageWidth(-5000);
    b.SetPropertyValue(rvbpidHorizontalRepeat, rvbrpSpace);
    EXPECT_EQ(b.Recorded, (std::vector<std::string>{"Visible=1", "ImageWidth=-5000", "HorizontalRepeat=2"}));
    EXPECT_TRUE(b.AreAllNonImagePropertiesDefault());
    b.Undoable = false;
    b.SetVisible(true);
    EXPECT_TRUE(b.Visible());
}

namespace {
// Fails on every picture it is asked to draw.
class TFailingGraphicInterface : public TRVTestGraphicInterface {
public:
    void DrawGraphic(TRVFMXCanvas*, TRVCoord, TRVCoord, TRVGraphicFM*, bool) override {
        throw rtl::Exception(u"cannot draw");
    }
};
}  // namespace

TEST(Background, DrawingFailureIsSwallowedAndStateRestored) {
    // The interface's error is no failure of the picture's data: a program's guard reports it and
    // draws on (the test programs abort instead).
    rvtest::TUnexpectedErrorModeScope program;
    Bg g(100, 50);
    TFailingGraphicInterface gi;
    g.b.Draw(TRVTestGraphicInterface::FakeCanvas(0), {0, 0, 300, 300}, {0, 0, 300, 300}, {0, 0, 300, 300}, 0, 0,
             true, false, &gi, nullptr, nullptr, false, &g.style, 96, 1, 1);
    ASSERT_EQ(gi.Log.size(), 3u);
    EXPECT_EQ(gi.Log[2].substr(0, 18), "RestoreCanvasState");
}

TEST(Background, ThumbnailsForReducedPictures) {
    // The thumbnail maker is a process-wide object made at start-up.
    bool made = !RVThumbnailMaker();
    RVCreateThumbnailMaker();
    struct Release { bool made; ~Release() { if (made) RVFreeThumbnailMaker(); } } release{made};
    Bg g(100, 50);
    g.b.UpdateThumbnail(nullptr, nullptr, 40, 20, &g.style, 96);
    ASSERT_TRUE(g.b.HasThumbnail());
    EXPECT_EQ(g.b.Thumbnail()->Width(), 40);
    EXPECT_EQ(g.b.Thumbnail()->Height(), 20);
    g.b.UpdateThumbnail(nullptr, nullptr, 100, 50, &g.style, 96);  // its own size: no thumbnail
    EXPECT_FALSE(g.b.HasThumbnail());
    // Drawing stretched into 40 x 20 with thumbnails allowed draws the thumbnail unscaled.
    g.b.SetItemBackgroundStyle(rvbsStretched);
    TRVTestGraphicInterface gi;
    g.b.Draw(TRVTestGraphicInterface::FakeCanvas(0), {0, 0, 40, 20}, {0, 0, 40, 20}, {0, 0, 40, 20}, 0, 0, false,
             false, &gi, nullptr, nullptr, true, &g.style, 96, 1, 1);
    EXPECT_EQ(gi.Log, (std::vector<std::string>{"DrawBitmap 0,0 40x20 smooth"}));
    g.b.SetVisible(false);
    g.b.UpdateThumbnail(nullptr, nullptr, 40, 20, &g.style, 96);
    EXPECT_FALSE(g.b.HasThumbnail());
}

TEST(Background, PrintPlacesInScreenUnitsAndDrawsInDeviceUnits) {
    Bg g(100, 50);
    g.b.SetItemBackgroundStyle(rvbsCentered);
    TRVScreenAndDevice sad;
    sad.ppixDevice = sad.ppiyDevice = 192;
    TRVTestGraphicInterface gi;
    g.b.Print(TRVTestGraphicInterface::FakeCanvas(0), {0, 0, 800, 400}, {0, 0, 800, 400}, sad, 0xFF0000FF, 100000,
              true, false, nullptr, false, &gi, 1, rvcmColor);
    ASSERT_EQ(gi.Log.size(), 5u) << ::testing::PrintToString(gi.Log);
    EXPECT_EQ(gi.Log[1].substr(0, 26), "FillRectAlpha 0,0,800,400 ");
    EXPECT_EQ(gi.Log[2], "IntersectClipRect 0,0,800,400");
    // 400 x 200 screen pixels; the 100 x 50 picture centred at 150,75 = 300,150 on the device.
    EXPECT_EQ(gi.Log[3], "StretchDrawGraphic 300,150,500,250 smooth");
    EXPECT_EQ(gi.Log[4].substr(0, 18), "RestoreCanvasState");
}
