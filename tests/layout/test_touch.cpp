// The viewer's touch side: placing the loupe at a point and at the selection, and routing
// gestures (pans left to the scroller, pans of a sub-document control handed to the enclosing
// viewer, long taps selecting a word).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "ViewerInputTestUtil.h"
#include "fmx/Loupe.h"

namespace {

using viewerinputtest::InputTest;
using viewerinputtest::TInputViewer;

// Logs what the control asks of the loupe; grows to the second size when first shown (as a
// platform loupe may).
class TFakeLoupe : public fmx::ILoupeService {
public:
    std::vector<std::string> Log;
    float W = 100, H = 50;
    float GrowW = 0, GrowH = 0;  // 0: never grows
    fmx::TLoupeMode Mode = fmx::TLoupeMode::Circle;
    fmx::TPointF Pos, Center;
    float Zoom = 1;
    bool Shown = false;
    fmx::TControl* ShownFor = nullptr;

    static std::string Pt(const fmx::TPointF& P) {
        std::ostringstream s;
        s << P.X << "," << P.Y;
        return s.str();
    }
    fmx::TLoupeMode GetLoupeMode() const override { return Mode; }
    void SetLoupeMode(fmx::TLoupeMode Value) override {
        Mode = Value;
        Log.push_back(Value == fmx::TLoupeMode::Circle ? "mode circle" : "mode rect");
    }
    float GetWidth() const override { return W; }
    float GetHeight() const override { return H; }
    fmx::TPointF GetPosition() const override { return Pos; }
    void SetPosition(const fmx::TPointF& Value) override {
        Pos = Value;
        Log.push_back("pos " + Pt(Value));
    }
    fmx::TPointF GetZoomRegionCenter() const override { return Center; }
    void SetZoomRegionCenter(const fmx::TPointF& Value) override {
        Center = Value;
        Log.push_back("centre " + Pt(Value));
    }
    float GetZoomFactor() const override { return Zoom; }
    void SetZoomFactor(float Value) override { Zoom = Value; }
    void ShowFor(fmx::TControl* AControl) override {
        Log.push_back("show");
        Shown = true;
        ShownFor = AControl;
        if (GrowW > 0) {
            W = GrowW;
            H = GrowH;
            GrowW = 0;
        }
    }
    void Hide() override {
        Log.push_back("hide");
        Shown = false;
    }
    bool IsVisible() const override { return Shown; }
};

class TouchTest : public InputTest {
protected:
    void SetUp() override {
        SavedFactory = fmx::SetLoupeServiceFactory([this] {
            auto l = std::make_unique<TFakeLoupe>();
            Loupe = l.get();
            return l;
        });
        InputTest::SetUp();
        fmx::SetLoupeServiceFactory(SavedFactory);
    }
    std::string LogText() const {
        std::string s;
        for (const auto& l : Loupe->Log) s += l + "\n";
        return s;
    }
    fmx::TLoupeServiceFactory SavedFactory;
    TFakeLoupe* Loupe = nullptr;
};

TEST_F(TouchTest, LoupeAtAPointIsPlacedAgainOnlyWhenItGrew) {
    ASSERT_NE(Loupe, nullptr);
    Loupe->GrowW = 120;
    Loupe->GrowH = 60;
    V->SetLoupeAt(50, 80, fmx::TLoupeMode::Rectangle);
    EXPECT_EQ(LogText(),
        "mode rect\npos 0,30\ncentre 50,80\nshow\n"       // 100 x 50: bottom middle at the point
        "mode rect\npos -10,20\ncentre 50,80\nshow\n");  // grew to 120 x 60: placed once more
    EXPECT_EQ(Loupe->ShownFor, V.get());
    Loupe->Log.clear();
    V->SetLoupeAt(60, 100, fmx::TLoupeMode::Circle);
    EXPECT_EQ(LogText(), "mode circle\npos 0,40\ncentre 60,100\nshow\n");

    // A loupe that keeps growing is still placed at most twice.
    Loupe->Log.clear();
    struct TGrowing : TFakeLoupe {
        void ShowFor(fmx::TControl* C) override {
            TFakeLoupe::ShowFor(C);
            W += 10;
        }
    };
    TGrowing growing;
    std::unique_ptr<fmx::ILoupeService> saved = std::move(V->RootProperties()->LoupeService);
    V->RootProperties()->LoupeService.reset(&growing);
    V->SetLoupeAt(0, 0, fmx::TLoupeMode::Circle);
    (void)V->RootProperties()->LoupeService.release();
    V->RootProperties()->LoupeService = std::move(saved);
    int shows = 0;
    for (const auto& l : growing.Log) shows += l == "show" ? 1 : 0;
    EXPECT_EQ(shows, 2);
}

TEST_F(TouchTest, ShowAndHideLoupeThroughTheRootProperties) {
    V->ShowLoupe();
    EXPECT_TRUE(Loupe->Shown);
    EXPECT_EQ(Loupe->ShownFor, V.get());
    EXPECT_FLOAT_EQ(Loupe->Zoom, 1.4f);
    V->HideLoupe();
    EXPECT_FALSE(Loupe->Shown);
}

TEST_F(TouchTest, LoupeAtTheSelectionSitsTenAboveTheLineAndIsNotShown) {
    AddLines(3);
    // "line 1" (item 1, 5,21 .. 65,37): characters 3..4 selected.
    V->SetSelectionBounds(1, 3, 1, 5);
    V->SetLoupeAtSelection(true, fmx::TLoupeMode::Rectangle);
    // Start: x = 5 + 2 * 10; centre at the middle of the line; top-left 10 above the line.
    EXPECT_EQ(LogText(), "mode rect\ncentre 25,29\npos -25,-39\n");
    EXPECT_FALSE(Loupe->Shown);
    Loupe->Log.clear();
    V->SetLoupeAtSelection(false, fmx::TLoupeMode::Circle);
    EXPECT_EQ(LogText(), "mode circle\ncentre 45,29\npos -5,-39\n");
    // Scrolled: the points follow the view.
    AddLines(40);
    V->SetVScrollPos(20);
    V->SetSelectionBounds(1, 3, 1, 5);
    Loupe->Log.clear();
    V->SetLoupeAtSelection(true, fmx::TLoupeMode::Rectangle);
    EXPECT_EQ(LogText(), "mode rect\ncentre 25,9\npos -25,-59\n");
    // Without a selection: only the mode.
    V->Deselect();
    Loupe->Log.clear();
    V->SetLoupeAtSelection(true, fmx::TLoupeMode::Circle);
    EXPECT_EQ(LogText(), "mode circle\n");
}

TEST(TouchNoLoupe, NothingHappensWithoutALoupeService) {
    fmxRVMessagesInitialization();
    {
        TInputViewer v;
        ASSERT_EQ(v.RootProperties()->LoupeService, nullptr);
        v.SetLoupeAt(10, 10, fmx::TLoupeMode::Circle);
        v.SetLoupeAtSelection(true, fmx::TLoupeMode::Circle);
        v.ShowLoupe();
        v.HideLoupe();
    }
    fmxRVMessagesFinalization();
}

// ---------------------------------------------------------------- gestures

fmx::TGestureEventInfo Gesture(Integer Id, float X, float Y, fmx::TInteractiveGestureFlags Flags) {
    fmx::TGestureEventInfo g;
    g.GestureID = Id;
    g.Location = {X, Y};
    g.Flags = Flags;
    return g;
}

// A viewer whose gestures and long taps are recorded (the long tap then runs as usual).
class TGestureViewer : public TCustomRodoVuda {
public:
    std::vector<std::string> Log;
    void DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) override {
        Log.push_back("gesture " + std::to_string(EventInfo.GestureID));
        TCustomRodoVuda::DoGesture(EventInfo, Handled);
    }
    void DoLongTap(const fmx::TPointF& P) override {
        Log.push_back("longtap " + std::to_string(int(P.X)) + "," + std::to_string(int(P.Y)));
        TCustomRodoVuda::DoLongTap(P);
    }
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        fmxRVMessagesInitialization();
        Style = lbtest::MakeFixedAdvanceStyle();
        V = std::make_unique<TGestureViewer>();
        V->SetBounds(0, 0, 400, 300);
        V->SetStyle(Style.get());
        V->SetTempCanvas(Screen.Canvas());
        for (int i = 0; i < 40; ++i) V->AddNL(u"word pair " + TRVUnicodeString(1, char16_t(u'a' + i % 26)), 0, 0);
        V->Format();
    }
    void TearDown() override {
        V->SetTempCanvas(nullptr);
        V.reset();
        Style.reset();
        fmxRVMessagesFinalization();
    }
    fmx::TBitmap Screen{10, 10};
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<TGestureViewer> V;
};

TEST_F(GestureTest, PanWithoutHandlesScrollsTheDocument) {
    V->CMGesture(Gesture(fmx::igiPan, 100, 250, {fmx::gfBegin}));
    V->CMGesture(Gesture(fmx::igiPan, 100, 200, {}));
    V->CMGesture(Gesture(fmx::igiPan, 100, 150, {fmx::gfEnd}));
    EXPECT_EQ(V->VScrollPos(), 100);
    EXPECT_EQ(V->Log.size(), 3u);
}

TEST_F(GestureTest, PanDuringAMouseSelectionIsTakenAndIgnored) {
    V->RVData->State.Include(rvstCaretFollowsMouse);
    V->CMGesture(Gesture(fmx::igiPan, 100, 250, {fmx::gfBegin}));
    V->CMGesture(Gesture(fmx::igiPan, 100, 150, {fmx::gfEnd}));
    EXPECT_EQ(V->VScrollPos(), 0);
    V->RVData->State.Exclude(rvstCaretFollowsMouse);
}

TEST_F(GestureTest, PanOfASubDocumentControlGoesToTheEnclosingViewer) {
    // A control that is not a root (as a cell editor is), inside the viewer's document area.
    TGestureViewer inner;
    inner.Flags.Exclude(rvflRoot);
    inner.SetBounds(10, 10, 100, 50);
    inner.SetParent(V->DocumentArea());
    bool handled = false;
    const fmx::TGestureEventInfo begin = Gesture(fmx::igiPan, 100, 250, {fmx::gfBegin});
    inner.DoGesture(begin, handled);
    EXPECT_EQ(inner.Log, (std::vector<std::string>{"gesture 260"}));
    EXPECT_EQ(V->Log, (std::vector<std::string>{"gesture 260"}));
    EXPECT_FALSE(handled);  // what the outer viewer left: the scroller's handling
    // The outer viewer marks it handled while its mouse selection runs.
    V->RVData->State.Include(rvstCaretFollowsMouse);
    inner.DoGesture(begin, handled);
    EXPECT_TRUE(handled);
    V->RVData->State.Exclude(rvstCaretFollowsMouse);
    // A long tap stays with the inner control.
    handled = false;
    inner.DoGesture(Gesture(fmx::igiLongTap, 20, 20, {fmx::gfBegin}), handled);
    EXPECT_EQ(V->Log.size(), 2u);
    EXPECT_TRUE(handled);
    inner.SetParent(nullptr);
}

TEST_F(GestureTest, LongTapSelectsTheWordUnderTheFinger) {
    // "word pair c" is item 2 (y 37 .. 53); the finger on "pair" (x 55 .. 95).
    bool handled = false;
    V->DoGesture(Gesture(fmx::igiLongTap, 70, 45, {fmx::gfBegin}), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(V->Log.back(), "longtap 70,45");
    EXPECT_EQ(V->GetSelTextW(), u"pair");
    EXPECT_TRUE(V->RVData->State.Contains(rvstLongTap));
    // Without the begin flag nothing more happens.
    V->Deselect();
    V->RVData->State.Exclude(rvstLongTap);
    handled = false;
    V->DoGesture(Gesture(fmx::igiLongTap, 70, 45, {fmx::gfEnd}), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(V->GetSelTextW(), u"");
    EXPECT_FALSE(V->RVData->State.Contains(rvstLongTap));
}

TEST_F(GestureTest, LongTapConvertsFromAbsoluteCoordinates) {
    // The viewer inside a window at (30, 40): the same word from the window's coordinates.
    fmx::TControl window;
    window.SetBounds(0, 0, 500, 400);
    V->SetBounds(30, 40, 400, 300);
    V->SetParent(&window);
    V->DoLongTap({100, 85});
    EXPECT_EQ(V->GetSelTextW(), u"pair");
    V->SetParent(nullptr);
}

}  // namespace
