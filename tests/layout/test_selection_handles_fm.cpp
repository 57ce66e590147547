// Selection handles made of the control's selection points: placing the points, dragging them
// through synthetic mouse events on the points, auto-scrolling at the control's edge, the
// root document's choice between the two kinds of handles, and the caret stops the points
// keep a selection to.
#include <gtest/gtest.h>

#include "RootDataTestUtil.h"
#include "fmx/SelectionPoint.h"
#include "fmx/Timer.h"
#include "layout/fmxRVSelectionHandles.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "support/RVTestFormattedData.h"

namespace {

using rootdatatest::ViewerTest;

// Reaches the auto-scroll steps and the timer handler.
class TTestFMXHandles : public TRVFMXSelectionHandles {
public:
    using TRVFMXSelectionHandles::TRVFMXSelectionHandles;
    using TRVFMXSelectionHandles::AutoScrollTimer;
    using TRVFMXSelectionHandles::CheckAutoScroll;
    fmx::TTimer* Timer() const { return FTimer.get(); }
    Integer DX() const { return FScrollDX; }
    Integer DY() const { return FScrollDY; }
};

// Lines "line 00" .. of 7 characters; the control's margins are 5, every character 10 wide,
// every line 16 high: character C of line L spans x 5 + 10 C .. and y 5 + 16 L ...
class FMXHandlesTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        for (int i = 0; i < 40; ++i) {
            char16_t text[] = u"line 00";
            text[5] = char16_t(u'0' + i / 10);
            text[6] = char16_t(u'0' + i % 10);
            V->AddNL(text, 0, 0);
        }
        V->Format();
    }
    TRVFMXSelectionHandles* Handles() { return V->RVData->GetFMXSelectionHandles(); }
    fmx::TSelectionPoint* Left() { return V->SelectionPoint(rvsptLeft); }
    fmx::TSelectionPoint* Right() { return V->SelectionPoint(rvsptRight); }
    fmx::TSelectionPoint* Caret() { return V->SelectionPoint(rvsptCaret); }
    std::string Selection() {
        Integer s, so, e, eo;
        V->RVData->GetSelectionBounds(s, so, e, eo, false);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }
    static std::string Pos(fmx::TSelectionPoint* P) {
        return std::to_string(int(P->Position().X)) + "," + std::to_string(int(P->Position().Y));
    }
    // A drag of point P by (DX, DY) in moves of at most Step, through its own mouse events.
    static void Drag(fmx::TSelectionPoint* P, float DX, float DY, bool Release = true, float Step = 10) {
        const fmx::TPointF start = P->Position();
        // Press on the grip's centre (in the point's own coordinates).
        P->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssLeft, fmx::ssTouch}, start.X - P->Left(), start.Y - P->Top());
        const int steps = int(std::max(std::abs(DX), std::abs(DY)) / Step) + 1;
        fmx::TPointF finger = start;
        for (int i = 1; i <= steps; ++i) {
            finger = {start.X + DX * i / steps, start.Y + DY * i / steps};
            P->MouseMove(fmx::TShiftState{fmx::ssLeft, fmx::ssTouch}, finger.X - P->Left(), finger.Y - P->Top());
        }
        if (Release) P->MouseUp(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, finger.X - P->Left(), finger.Y - P->Top());
    }
};

TEST_F(FMXHandlesTest, TheControlHandsOverItsThreePoints) {
    TRVFMXSelectionHandles* h = Handles();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h, Handles());  // made once
    EXPECT_TRUE(h->IsValid(false));
    EXPECT_TRUE(h->IsValid(true));
    for (fmx::TSelectionPoint* p : {Left(), Right(), Caret()}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Parent(), V.get());
        EXPECT_FALSE(p->Visible());
        EXPECT_TRUE(p->PanOnly());
    }
    EXPECT_EQ(h->LeftSelPt(), Left());
    EXPECT_EQ(h->RightSelPt(), Right());
    EXPECT_EQ(h->CaretPt(), Caret());
    EXPECT_FALSE(h->IsVisible());
    EXPECT_EQ(h->GetSelPtSize().cx, Left()->Width());
    h->Clear();
    EXPECT_FALSE(h->IsValid(false));
    EXPECT_FALSE(h->IsValid(true));
    EXPECT_EQ(h->GetSelPtSize().cx, 0);
}

// The left point's grip sits 2 grips above the line top of the selection start, the right
// point's 2 grips below the line bottom of the end; a selection event places them.
TEST_F(FMXHandlesTest, ASelectionPlacesThePointsAtItsEnds) {
    int selects = 0;
    V->OnSelect = [&](rtl::TObject*) { ++selects; };
    V->SetSelectionBounds(2, 2, 3, 5);  // "ine 02" .. "line" of line 3
    V->RVData->DoSelect();
    EXPECT_EQ(selects, 1);
    TRVFMXSelectionHandles* h = Handles();
    EXPECT_TRUE(h->IsVisible());
    EXPECT_TRUE(Left()->Visible());
    EXPECT_TRUE(Right()->Visible());
    EXPECT_FALSE(Caret()->Visible());
    const float g = Left()->GripSize();
    EXPECT_EQ(Left()->Position(), (fmx::TPointF{15, 5 + 2 * 16 - 2 * g}));
    EXPECT_EQ(Right()->Position(), (fmx::TPointF{45, 5 + 4 * 16 + 2 * g}));
    // Scrolled down by 16: the points follow the text.
    V->SetVScrollPos(16);
    EXPECT_EQ(Left()->Position(), (fmx::TPointF{15, 5 + 16 - 2 * g}));
    // The first line's left point lies above the control: hidden, the right one shown.
    V->SetVScrollPos(0);
    V->SetSelectionBounds(0, 1, 0, 3);
    V->RVData->DoSelect();
    EXPECT_FALSE(Left()->Visible());
    EXPECT_TRUE(Right()->Visible());
    // No selection: both hidden.
    V->SetSelectionBounds(0, 3, 0, 3);
    V->RVData->DoSelect();
    EXPECT_FALSE(Left()->Visible());
    EXPECT_FALSE(Right()->Visible());
    EXPECT_FALSE(h->IsVisible());
}

// Dragging the left point right follows the finger through the text; dragged past the right
// point it leaves one character before the right point selected.
TEST_F(FMXHandlesTest, DraggingTheLeftPointPastTheRightLeavesOneCharacter) {
    V->SetSelectionBounds(2, 2, 2, 5);  // "ine" of "line 02"
    V->RVData->DoSelect();
    Drag(Left(), 10, 0, false);
    EXPECT_TRUE(Handles()->IsDragging());
    EXPECT_EQ(Selection(), "2:3-2:5");
    EXPECT_EQ(Left()->Position().X, 25);  // snapped to the text
    Drag(Left(), 60, 0);
    EXPECT_FALSE(Handles()->IsDragging());
    EXPECT_EQ(Selection(), "2:4-2:5");
    EXPECT_TRUE(Left()->Visible());
    EXPECT_TRUE(Right()->Visible());
}

TEST_F(FMXHandlesTest, DraggingTheRightPointBeforeTheLeftLeavesOneCharacter) {
    V->SetSelectionBounds(2, 3, 2, 6);
    V->RVData->DoSelect();
    Drag(Right(), 10, 0);
    EXPECT_EQ(Selection(), "2:3-2:7");
    Drag(Right(), -70, 0);
    EXPECT_EQ(Selection(), "2:3-2:4");
    // Down a line: the end follows the finger into line 3.
    Drag(Right(), 0, 16);
    EXPECT_EQ(Selection(), "2:3-3:4");
}

// A selection made backwards (the anchor after the active end): the left point shows the
// active end, and moving it keeps the anchor.
TEST_F(FMXHandlesTest, AnInvertedSelectionMovesItsActiveEndWithTheLeftPoint) {
    V->SetSelectionBounds(2, 6, 2, 3);
    V->RVData->DoSelect();
    Drag(Left(), -10, 0);
    EXPECT_EQ(Selection(), "2:6-2:2");
    // Past the right point (the anchor) in one move: one character after the anchor.
    Drag(Left(), 80, 0, true, 100);
    EXPECT_EQ(Selection(), "2:6-2:7");
}

// During the input-method update nothing moves; afterwards the points follow the selection.
TEST_F(FMXHandlesTest, UpdatePositionsWaitsForTheInputMethodUpdate) {
    V->SetSelectionBounds(2, 2, 2, 5);
    V->RVData->DoSelect();
    const std::string left = Pos(Left()), right = Pos(Right());
    V->RVData->SetSelectionBounds(3, 1, 3, 6);  // no selection event
    V->RVData->State.Include(rvstUpdatingIME);
    Handles()->UpdatePositions();
    EXPECT_EQ(Pos(Left()), left);
    EXPECT_EQ(Pos(Right()), right);
    V->RVData->State.Exclude(rvstUpdatingIME);
    Handles()->UpdatePositions();
    EXPECT_NE(Pos(Left()), left);
    // Hidden handles stay hidden: UpdatePositions only moves placed ones.
    Handles()->Hide();
    V->RVData->SetSelectionBounds(2, 2, 2, 5);
    Handles()->UpdatePositions();
    EXPECT_FALSE(Left()->Visible());
}

// At the bottom edge: five silent ticks, then 10 units a tick; leaving the edge stops, and
// coming back waits again. The steps: 10 at or beyond the left/top edge, -10 at or beyond the
// right/bottom edge.
TEST_F(FMXHandlesTest, AutoScrollWaitsFiveTicksThenScrollsTenATick) {
    TTestFMXHandles h(V.get());
    h.CheckAutoScroll(100, 300);
    EXPECT_EQ(h.DX(), 0);
    EXPECT_EQ(h.DY(), -10);
    ASSERT_NE(h.Timer(), nullptr);
    EXPECT_TRUE(h.Timer()->Enabled());
    EXPECT_EQ(h.Timer()->Interval(), 100u);
    std::vector<float> ys;
    for (int i = 0; i < 8; ++i) {
        h.AutoScrollTimer(h.Timer());
        ys.push_back(V->ViewportPosition().Y);
    }
    EXPECT_EQ(ys, (std::vector<float>{0, 0, 0, 0, 0, 10, 20, 30}));
    // A new direction waits on its own while the running one goes on.
    h.CheckAutoScroll(0, 300);
    EXPECT_EQ(h.DX(), 10);
    h.AutoScrollTimer(h.Timer());
    EXPECT_EQ(V->ViewportPosition().Y, 40);
    // Inside: stopped.
    h.CheckAutoScroll(100, 100);
    EXPECT_FALSE(h.Timer()->Enabled());
    EXPECT_EQ(h.DY(), 0);
    // The top edge: up again after another five ticks.
    h.CheckAutoScroll(100, -3);
    EXPECT_EQ(h.DY(), 10);
    for (int i = 0; i < 5; ++i) h.AutoScrollTimer(h.Timer());
    EXPECT_EQ(V->ViewportPosition().Y, 40);
    h.AutoScrollTimer(h.Timer());
    EXPECT_EQ(V->ViewportPosition().Y, 30);
}

// A point dragged down to the bottom edge takes the end along, line by line; a selection
// event while it is held does not move it; the release ends the drag.
TEST_F(FMXHandlesTest, DraggingTheRightPointDownToTheEdge) {
    V->SetSelectionBounds(2, 2, 2, 5);
    V->RVData->DoSelect();
    Drag(Right(), 0, 300 - Right()->Position().Y, false);
    ASSERT_TRUE(Handles()->IsDragging());
    // The probe 2 grips and 2 units above the finger at 300: y 284, line 17.
    EXPECT_EQ(Selection(), "2:2-17:5");
    const fmx::TPointF held = Right()->Position();
    V->RVData->DoSelect();
    EXPECT_EQ(Right()->Position(), held);
    Right()->MouseUp(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 0, 0);
    EXPECT_FALSE(Handles()->IsDragging());
    // Snapped below line 17 (y 307), more than 5 below the control: hidden once released.
    EXPECT_FALSE(Right()->Visible());
    EXPECT_TRUE(Left()->Visible());
}

// The document-drawn handles are made only while the points are not available; the root
// document then positions them, and the control's mouse input stops at them.
TEST_F(FMXHandlesTest, DocumentDrawnHandlesWhenTheControlHasNoPoints) {
    auto* root = static_cast<TRodoVudaRVData*>(V->RVData.get());
    V->SetSelectionBounds(2, 2, 2, 5);
    root->CreateSelectionHandles(false);
    EXPECT_EQ(root->GetSelectionHandles(), nullptr);  // the points are valid
    Handles()->Clear();
    root->CreateSelectionHandles(false);
    TRVSelectionHandles* h = root->GetSelectionHandles();
    ASSERT_NE(h, nullptr);
    root->UpdateSelectionHandles(false, false);
    EXPECT_EQ(h->RVData, root);
    EXPECT_FLOAT_EQ(h->X1, 15);
    EXPECT_FLOAT_EQ(h->X2, 45);
    EXPECT_FLOAT_EQ(h->Bottom1, 5 + 3 * 16);
    // A press goes to the handles, not to the document.
    const std::string before = Selection();
    V->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssLeft}, 100, 200);
    EXPECT_EQ(Selection(), before);
    // The selection going away hides (frees) them.
    V->SetSelectionBounds(2, 2, 2, 2);
    root->UpdateSelectionHandles(false, false);
    EXPECT_EQ(root->GetSelectionHandles(), nullptr);
    // Without a selection none are made, unless asked for even so.
    root->CreateSelectionHandles(false);
    EXPECT_EQ(root->GetSelectionHandles(), nullptr);
    root->CreateSelectionHandles(true);
    EXPECT_NE(root->GetSelectionHandles(), nullptr);
    EXPECT_FALSE(V->RVData->GetRootProperties()->IsDraggingSelectionHandles());
}

// ---------------------------------------------------------------- caret stops

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestStart;

// "ab" | marker "c" + combining acute, "d" | tab | "x" U+1F600 "y".
TEST(CaretStops, StepOverMarkersSurrogatePairsAndCombiningMarks) {
    TRVTestFormattedData doc;
    doc.AddText(u"ab");                                // 0
    doc.AddListMarker();                               // 1
    doc.AddText(u"c\u0301d", 0, TRVTestStart::Same);  // 2: offsets 1, 3, 4
    doc.AddTab();                                      // 3: offsets 0, 1
    doc.AddText(u"x\U0001F600y", 0, TRVTestStart::Same);  // 4: offsets 1, 2, 4, 5
    const struct {
        bool Next;
        Integer ItemNo, Offs, WantItemNo, WantOffs;
    } cases[] = {
        {true, 0, 1, 0, 2},
        {true, 0, 3, 2, 3},   // from the end of "ab" over the marker: after "c" and its mark
        {true, 2, 1, 2, 3},
        {true, 2, 3, 2, 4},
        {true, 2, 4, 3, 1},   // into the tab: its end
        {true, 3, 1, 4, 2},   // after the first character of the next text item
        {true, 4, 2, 4, 4},   // the surrogate pair is one stop
        {true, 4, 5, 4, 5},   // the end of the last item stays
        {false, 2, 1, 0, 2},  // from the start of "c" over the marker: before "b"
        {false, 2, 4, 2, 3},
        {false, 2, 3, 2, 1},  // "c" with its mark is one stop
        {false, 4, 4, 4, 2},
        {false, 4, 1, 3, 0},  // into the tab: before it
        {false, 3, 0, 2, 3},  // before "d"
        {false, 0, 1, 0, 1},  // the start of item 0 stays
    };
    for (const auto& c : cases) {
        Integer no = -7, offs = -7;
        if (c.Next)
            RVGetNextCaretStop(&doc, c.ItemNo, c.Offs, offs, no);
        else
            RVGetPrevCaretStop(&doc, c.ItemNo, c.Offs, offs, no);
        SCOPED_TRACE(testing::Message() << (c.Next ? "next " : "prev ") << c.ItemNo << ":" << c.Offs);
        EXPECT_EQ(no, c.WantItemNo);
        EXPECT_EQ(offs, c.WantOffs);
    }
}

}  // namespace
