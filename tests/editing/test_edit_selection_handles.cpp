// The editor and the touch selection handles: edits hide them, the "selection point size" the
// text input asks for, the text service told of a touch selection, and a tap that puts the
// caret and shows the caret point.
#include <gtest/gtest.h>

#include "EditorControlTestUtil.h"
#include "fmx/SelectionPoint.h"
#include "fmx/TextService.h"
#include "layout/fmxRVSelectionHandles.h"
#include "layout/fmxRVSelectionHandlesFM.h"

using namespace editortest;

namespace {

// Counts the touch selections it is told of.
class TRecordingTextService : public fmx::TTextService {
public:
    static inline int Begins = 0, Ends = 0;
    void BeginSelection() override { ++Begins; }
    void EndSelection() override { ++Ends; }
};

class EditSelectionHandlesTest : public EditorControlTest {
protected:
    void SetUp() override {
        TRecordingTextService::Begins = TRecordingTextService::Ends = 0;
        TRVEditRootProperties::TextServiceFactory = [](rtl::TObject*, bool) -> std::unique_ptr<rtl::TObject> {
            return std::make_unique<TRecordingTextService>();
        };
        EditorControlTest::SetUp();
        TRVEditRootProperties::TextServiceFactory = nullptr;
        // Three paragraphs of 16-high lines from y 5; characters 10 wide from x 5.
        BuildAndFormat("first/0/0 second/0/0 third/0/0");
        E->NoteTouchInput();  // the points are handed over after touch input only
    }
    TRodoVudaRVData* Root() const { return static_cast<TRodoVudaRVData*>(E->RVData.get()); }
    TRVFMXSelectionHandles* Touch() const { return Root()->GetFMXSelectionHandles(); }
    fmx::TSelectionPoint* Point(int Kind) const { return E->SelectionPoint(Kind); }
    void Select(Integer S, Integer SO, Integer EN, Integer EO) {
        D()->SetSelectionBounds(S, SO, EN, EO);
        D()->DoSelect();
    }
};

TEST_F(EditSelectionHandlesTest, AnEditHidesTheHandles) {
    Select(1, 2, 1, 5);
    ASSERT_NE(Touch(), nullptr);
    EXPECT_TRUE(Point(rvsptLeft)->Visible());
    EXPECT_TRUE(Point(rvsptRight)->Visible());
    E->InsertText(u"x");
    EXPECT_FALSE(Point(rvsptLeft)->Visible());
    EXPECT_FALSE(Point(rvsptRight)->Visible());
    // The document-drawn handles (made when the control has no points) are freed by an edit.
    Touch()->Clear();
    Select(1, 2, 1, 5);
    Root()->CreateSelectionHandles(false);
    Root()->UpdateSelectionHandles(false, false);
    ASSERT_NE(Root()->GetSelectionHandles(), nullptr);
    E->InsertText(u"y");
    EXPECT_EQ(Root()->GetSelectionHandles(), nullptr);
    EXPECT_EQ(Narrow(D()->GetItemTextW(1)), "sy");
}

// Without points: 0 x 0 without a style sheet, else by the handle kind; with the points,
// the left point's size.
TEST_F(EditSelectionHandlesTest, SelectionPointSizeForTheTextInput) {
    TRVDataRootProperties* props = Root()->GetRootProperties();
    props->FMXSelectionHandles.reset();
    EXPECT_EQ(E->GetSelectionPointSize(), (fmx::TSizeF{19, 19}));
    Style->SetSelectionHandleKind(rvshkCircle);
    EXPECT_EQ(E->GetSelectionPointSize(), (fmx::TSizeF{9.5f, 19}));
    E->SetStyle(nullptr);
    EXPECT_EQ(E->GetSelectionPointSize(), (fmx::TSizeF{0, 0}));
    E->SetStyle(Style.get());
    ASSERT_NE(Touch(), nullptr);
    EXPECT_EQ(E->GetSelectionPointSize(), (fmx::TSizeF{Point(rvsptLeft)->Width(), Point(rvsptLeft)->Height()}));
}

// A press on a selection point begins a touch selection for the text service and the release
// ends it; so does a drag of a document-drawn handle. Moving the caret point is no selection.
TEST_F(EditSelectionHandlesTest, TheTextServiceHearsOfTouchSelections) {
    Select(1, 2, 1, 5);
    fmx::TSelectionPoint* left = Point(rvsptLeft);
    left->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
    EXPECT_TRUE(Touch()->IsDragging());
    EXPECT_EQ(TRecordingTextService::Begins, 1);
    left->MouseUp(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
    EXPECT_EQ(TRecordingTextService::Ends, 1);
    // The caret point in caret-move mode.
    Select(1, 3, 1, 3);
    Root()->UpdateSelectionHandles(true, true);
    ASSERT_TRUE(Touch()->CaretMoveMode());
    fmx::TSelectionPoint* caret = Point(rvsptCaret);
    EXPECT_TRUE(caret->Visible());
    caret->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
    caret->MouseUp(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
    EXPECT_EQ(TRecordingTextService::Begins, 1);
    EXPECT_EQ(TRecordingTextService::Ends, 1);
    // Document-drawn handles.
    Touch()->Clear();
    Select(1, 2, 1, 5);
    Root()->CreateSelectionHandles(false);
    Root()->UpdateSelectionHandles(false, false);
    TRVSelectionHandles* h = Root()->GetSelectionHandles();
    ASSERT_NE(h, nullptr);
    bool upper = true;
    h->StartDrag(h->X1, h->Bottom1 + 5, upper);
    EXPECT_EQ(TRecordingTextService::Begins, 2);
    EXPECT_TRUE(Root()->GetRootProperties()->IsDraggingSelectionHandles());
    h->EndDrag();
    EXPECT_EQ(TRecordingTextService::Ends, 2);
}

// Dragging the caret point moves the caret (both ends) along the line it sits on.
TEST_F(EditSelectionHandlesTest, TheCaretPointMovesTheCaret) {
    Select(1, 3, 1, 3);
    Root()->UpdateSelectionHandles(true, true);
    fmx::TSelectionPoint* caret = Point(rvsptCaret);
    ASSERT_TRUE(caret->Visible());
    EXPECT_EQ(caret->Position(), (fmx::TPointF{25, 5 + 32}));
    caret->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
    caret->MouseMove(fmx::TShiftState{fmx::ssTouch}, 7 + 20, 7);
    Integer s, so, e, eo;
    D()->GetSelectionBounds(s, so, e, eo, false);
    EXPECT_EQ((std::vector<Integer>{s, so, e, eo}), (std::vector<Integer>{1, 5, 1, 5}));
    EXPECT_EQ(caret->Position(), (fmx::TPointF{45, 5 + 32}));  // snapped to the caret
    caret->MouseUp(fmx::mbLeft, fmx::TShiftState{fmx::ssTouch}, 7, 7);
}

// A tap collapses the selection at the tapped place; in an editor the caret point shows there.
// After a long tap, taps do nothing.
TEST_F(EditSelectionHandlesTest, ATapPutsTheCaretAndShowsTheCaretPoint) {
    Select(0, 1, 0, 4);
    Root()->DoTap(fmx::TPointF{5 + 32, 5 + 16 + 8});  // "sec|ond"
    Integer s, so, e, eo;
    D()->GetSelectionBounds(s, so, e, eo, false);
    EXPECT_EQ((std::vector<Integer>{s, so, e, eo}), (std::vector<Integer>{1, 4, 1, 4}));
    EXPECT_TRUE(Touch()->CaretMoveMode());
    EXPECT_TRUE(Point(rvsptCaret)->Visible());
    EXPECT_FALSE(Point(rvsptLeft)->Visible());
    Root()->State.Include(rvstLongTap);
    Root()->DoTap(fmx::TPointF{5 + 12, 5 + 32 + 8});
    D()->GetSelectionBounds(s, so, e, eo, false);
    EXPECT_EQ(s, 1);
    Root()->State.Exclude(rvstLongTap);
}

}  // namespace
