// The editor's touch input: a long tap puts the caret at the point under the loupe and the caret
// then follows the finger until it is lifted (which hides the loupe and ends the text service's
// selection); a long tap on a picture, or without a loupe, is the viewer's; a pan that begins on a
// resize handle of the selected picture resizes it as one undo step, elsewhere it is the
// viewer's; the smart popup button goes to the caret item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "editing/fmxRVResize.h"
#include "fmx/Loupe.h"
#include "fmx/ScrollBox.h"
#include "fmx/TextService.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "layout/fmxRVSmartPopup.h"
#include "layout/fmxRVSelectionHandlesFM.h"

namespace {

using editortest::Narrow;

// A loupe that logs where it is shown ("show X,Y": the magnified point) and when it hides.
class TFakeLoupe : public fmx::ILoupeService {
public:
    explicit TFakeLoupe(std::vector<std::string>* ALog) : Log(ALog) {}
    fmx::TLoupeMode GetLoupeMode() const override { return FMode; }
    void SetLoupeMode(fmx::TLoupeMode Value) override { FMode = Value; }
    float GetWidth() const override { return 20; }
    float GetHeight() const override { return 20; }
    fmx::TPointF GetPosition() const override { return FPosition; }
    void SetPosition(const fmx::TPointF& Value) override { FPosition = Value; }
    fmx::TPointF GetZoomRegionCenter() const override { return FCenter; }
    void SetZoomRegionCenter(const fmx::TPointF& Value) override { FCenter = Value; }
    float GetZoomFactor() const override { return 1; }
    void SetZoomFactor(float) override {}
    void ShowFor(fmx::TControl*) override {
        FVisible = true;
        Log->push_back("show " + std::to_string(int(FCenter.X)) + "," + std::to_string(int(FCenter.Y)));
    }
    void Hide() override {
        if (FVisible) Log->push_back("hide");
        FVisible = false;
    }
    bool IsVisible() const override { return FVisible; }

private:
    std::vector<std::string>* Log;
    fmx::TLoupeMode FMode = fmx::TLoupeMode::Circle;
    fmx::TPointF FPosition, FCenter;
    bool FVisible = false;
};

class TCountingTextService : public fmx::TTextService {
public:
    String ClassName() const override { return u"TCountingTextService"; }
    void BeginSelection() override { ++Begins; }
    void EndSelection() override { ++Ends; }
    int Begins = 0, Ends = 0;
};

class EditorTouchTest : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool init = (fmxRVItemGraphicInitialization(), true);
        (void)init;
        // The root properties take their loupe when the editor is made.
        FSavedLoupe = fmx::SetLoupeServiceFactory([this] { return std::make_unique<TFakeLoupe>(&Loupe); });
        EditorControlTest::SetUp();
        auto service = std::make_unique<TCountingTextService>();
        Text = service.get();
        D()->RootEditProperties()->TextService = std::move(service);
    }
    void TearDown() override {
        EditorControlTest::TearDown();
        fmx::SetLoupeServiceFactory(FSavedLoupe);
    }
    // Besides the shared words: "pic" a 20 x 10 picture continuing the paragraph.
    bool BuildWord(const std::string& W) override {
        if (W != "pic") return false;
        fmx::TBitmap bmp(20, 10);
        Picture = new TRVGraphicItemInfo(D(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
        Picture->ParaNo = -1;
        D()->AddItem(u"", Picture);
        return true;
    }
    // The caret as "item:offset", or the selection as "item:offset-item:offset".
    std::string Sel() {
        Integer s = -1, so = 0, e = -1, eo = 0;
        D()->GetSelectionBounds(s, so, e, eo, true);
        std::string r = std::to_string(s) + ":" + std::to_string(so);
        if (s != e || so != eo) r += "-" + std::to_string(e) + ":" + std::to_string(eo);
        return r;
    }
    std::string Caret() const { return std::to_string(E->CurItemNo()) + ":" + std::to_string(E->OffsetInCurItem()); }
    using EditorControlTest::Caret;
    bool Following() const { return D()->GetAbsoluteRootData()->State.Contains(rvstCaretFollowsMouse); }
    bool Gesture(Integer Id, fmx::TInteractiveGestureFlags Flags, const fmx::TPointF& At) {
        fmx::TGestureEventInfo info;
        info.GestureID = Id;
        info.Flags = Flags;
        info.Location = At;
        bool handled = false;
        E->DoGesture(info, handled);
        return handled;
    }
    // The client point of a (shifted) resize handle of the picture's resizer.
    fmx::TPointF HandlePoint(TRVResizeHandleIndex H) {
        TRVItemResizer* r = D()->Resizer();
        TRVCoord x = 0, y = 0;
        r->GetResizeHandleCoords(H, true, D()->GetPixelsPerInch(), x, y);
        return {r->DrawItem()->GetObjectLeft() + x - D()->GetHOffs(), r->DrawItem()->GetObjectTop() + y - D()->GetVOffs()};
    }
    // The framework handles without their caret point (a platform that offers none): a long tap
    // may then place the caret itself.
    void NoCaretHandle() { D()->GetFMXSelectionHandles()->SetCaretPt(nullptr); }
    std::string Size() const { return std::to_string(Picture->ImageWidth) + "x" + std::to_string(Picture->ImageHeight); }

    std::vector<std::string> Loupe;
    TCountingTextService* Text = nullptr;
    TRVGraphicItemInfo* Picture = nullptr;

private:
    fmx::TLoupeServiceFactory FSavedLoupe;
};

// The editor's left margin and top margin are 5; every character is 10 wide.
TEST_F(EditorTouchTest, ALongTapPlacesTheCaretAndTheCaretFollowsTheFingerUntilLifted) {
    D()->AddNL(u"hello world", 0, 0);
    Format();
    Caret(0, 1);
    NoCaretHandle();
    E->DoLongTap({35, 8});
    EXPECT_EQ(Sel(), "0:4");
    EXPECT_TRUE(Following());
    EXPECT_EQ(Text->Begins, 1);
    EXPECT_EQ(Loupe, std::vector<std::string>{"show 35,8"});
    const fmx::TShiftState touch{fmx::ssLeft, fmx::ssTouch};
    E->MouseMove(touch, 75, 8);
    EXPECT_EQ(Sel(), "0:8");
    EXPECT_EQ(Loupe.back(), "show 75,8");
    // Lifting the finger ends the mode first: the caret stays where the finger last moved it.
    E->MouseUp(fmx::mbLeft, touch, 95, 8);
    EXPECT_FALSE(Following());
    EXPECT_EQ(Caret(), "0:8");
    EXPECT_FALSE(E->SelectionExists());
    EXPECT_EQ(Text->Ends, 1);
    EXPECT_EQ(Loupe.back(), "hide");
    // Moving on without the finger down leaves the caret where it is.
    E->MouseMove({}, 25, 8);
    EXPECT_EQ(Caret(), "0:8");
}

TEST_F(EditorTouchTest, ALongTapOnAPictureWithoutALoupeOrWithACaretHandleIsTheViewers) {
    BuildAndFormat("ab/0/0 pic cd/0/-1");
    Caret(0, 1);
    NoCaretHandle();
    // The picture spans 25..45 (after "ab" at 5..25).
    E->DoLongTap({35, 10});
    EXPECT_FALSE(Following());
    EXPECT_EQ(Sel(), "1:0-1:1");
    EXPECT_TRUE(Loupe.empty());
    // The viewer's long tap runs inside the text service's selection.
    EXPECT_EQ(Text->Begins, 1);
    EXPECT_EQ(Text->Ends, 1);

    // Without a loupe the word under the finger is selected.
    E->RootProperties()->LoupeService.reset();
    Caret(0, 1);
    E->DoLongTap({15, 10});
    EXPECT_FALSE(Following());
    EXPECT_EQ(Sel(), "0:1-0:3");

    // With a caret point among the framework handles (handed over after touch input), the
    // word is selected too.
    EditorControlTest::TearDown();
    EditorControlTest::SetUp();
    BuildAndFormat("ab/0/0 pic cd/0/-1");
    Caret(0, 1);
    EXPECT_FALSE(D()->GetFMXSelectionHandles()->IsValid(true));
    E->NoteTouchInput();
    ASSERT_TRUE(D()->GetFMXSelectionHandles()->IsValid(true));
    E->DoLongTap({15, 10});
    EXPECT_FALSE(Following());
    EXPECT_EQ(Sel(), "0:1-0:3");
}

TEST_F(EditorTouchTest, APanFromAResizeHandleResizesThePictureAsOneUndoStep) {
    BuildAndFormat("ab/0/0 pic cd/0/-1");
    D()->SetSelectionBounds(1, 0, 1, 1);
    D()->DoOnSelection(false);
    ASSERT_NE(D()->Resizer(), nullptr);
    const fmx::TPointF h = HandlePoint(rvrhRightBottom);
    const Integer groups = D()->UndoList->Count();
    EXPECT_TRUE(Gesture(fmx::igiPan, {fmx::gfBegin}, h));
    EXPECT_TRUE(D()->Resizer()->Dragging());
    EXPECT_TRUE(Gesture(fmx::igiPan, {}, {h.X + 20, h.Y}));
    // Inertia moves nothing.
    EXPECT_TRUE(Gesture(fmx::igiPan, {fmx::gfInertia}, {h.X + 60, h.Y}));
    EXPECT_TRUE(Gesture(fmx::igiPan, {fmx::gfEnd}, {h.X + 20, h.Y}));
    EXPECT_EQ(Size(), "40x20");
    EXPECT_EQ(D()->UndoList->Count(), groups + 1);
    EXPECT_EQ(E->UndoAction(), rvutResize);
    E->Undo();
    EXPECT_EQ(Size(), "0x0");
}

TEST_F(EditorTouchTest, GesturesAwayFromTheHandlesAreTheViewers) {
    BuildAndFormat("ab/0/0 pic cd/0/-1");
    D()->SetSelectionBounds(1, 0, 1, 1);
    D()->DoOnSelection(false);
    ASSERT_NE(D()->Resizer(), nullptr);
    // A pan that begins elsewhere is left to the scroller.
    EXPECT_FALSE(Gesture(fmx::igiPan, {fmx::gfBegin}, {200, 100}));
    EXPECT_FALSE(Gesture(fmx::igiPan, {fmx::gfEnd}, {220, 100}));
    EXPECT_EQ(Size(), "0x0");
    EXPECT_FALSE(D()->Resizer()->Dragging());
    // A long tap on a handle is taken and does nothing.
    const fmx::TPointF h = HandlePoint(rvrhRightBottom);
    EXPECT_TRUE(Gesture(fmx::igiLongTap, {fmx::gfBegin}, h));
    EXPECT_FALSE(D()->Resizer()->Dragging());
    EXPECT_EQ(Sel(), "1:0-1:1");
    EXPECT_TRUE(Loupe.empty());
    // Without a resizer a pan is the viewer's.
    Caret(0, 1);
    ASSERT_EQ(D()->Resizer(), nullptr);
    EXPECT_FALSE(Gesture(fmx::igiPan, {fmx::gfBegin}, h));
}

TEST_F(EditorTouchTest, TheSmartPopupButtonGoesToTheCaretItem) {
    BuildAndFormat("ab/0/0 pic cd/0/-1");
    Caret(2, 2);
    E->ShowSmartPopup();
    auto* root = dynamic_cast<TRodoVudaRVData*>(D());
    ASSERT_NE(root, nullptr);
    TRVSmartPopupButton* button = root->SmartPopupButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->RVData, D());
    EXPECT_EQ(button->ItemNo, 2);
    EXPECT_EQ(button->Item, D()->GetItem(2));
    Caret(0, 1);
    E->AttachSmartPopupToCurrentItem();
    EXPECT_EQ(button->ItemNo, 0);
    EXPECT_EQ(button->Item, D()->GetItem(0));
}

}  // namespace
