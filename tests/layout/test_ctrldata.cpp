// The control data: tab navigation among focusable items (wrapping round, the swallowed Tab,
// controls in the tab order after the control), the focus rectangle, executing the focused
// item, and buffered painting with its error text and its pauses during formatting.
#include <gtest/gtest.h>

#include <QImage>

#include "document/fmxRVItemRects.h"
#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "layout/fmxRVCtrlData.h"
#include "rtl/SysUtils.h"
#include "support/RVTestGraphicInterface.h"

namespace {

// A focusable item that logs what happens to its focus.
class TFocusItem : public TRVRectItemInfo {
public:
    explicit TFocusItem(TCustomRVData* D) : TRVRectItemInfo(D) { StyleNo = rvsPicture; }
    RV_ITEM_CLASS(TFocusItem)
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        // One switch answers both focus properties, so an item made with Focusable false is passed
        // over by tab navigation. Other properties keep the base item's answers.
        if (P == rvbpAllowsFocus || P == rvbpXORFocus) return Focusable;
        return TRVRectItemInfo::GetBoolValueEx(P, S);
    }
    void Focusing() override { Write("focus "); }
    void ClearFocus() override { Write("clear "); }
    void Execute(TCustomRVData*) override { Write("execute "); }
    // Appends to the log of the owning control data, so focus changes, scrolling and painting
    // stand in one string in the order they happened. An item with no log attached stays silent.
    void Write(const std::string& What) {
        if (Log) *Log += What + Name + "; ";
    }
    std::string Name;
    // Not owned: AddFocus points it at the Log of the control data that holds the item.
    std::string* Log = nullptr;
    bool Focusable = true;
};

// The recording interface with the focus rectangle written to its log.
class TFocusGI : public TRVTestGraphicInterface {
public:
    void DrawFocusRect(TRVFMXCanvas*, const fmx::TRectF& R) override {
        // The cast drops the fraction, so the logged edges are exact only for whole coordinates,
        // which the test uses.
        auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
        Log.push_back("DrawFocusRect " + n(R.Left) + "," + n(R.Top) + "," + n(R.Right) + "," + n(R.Bottom));
    }
};

// A control data with settable answers; scrolling and painting are logged.
class TTestCtrlData : public TRVControlData {
public:
    TTestCtrlData() {
        // The static makes the style unit's initialization run once per process, before the first
        // document is used, however many fixtures are built.
        static const bool init = (fmxRVStyleInitialization(), true);
        (void)init;
        // AddFocus adds draw items to this list directly, without any formatting, so the list must
        // exist from the start.
        DrawItems = std::make_unique<TRVDrawLines>();
    }
    // Clearing here, and not later in a base destructor, lets the items go while Log, which they
    // point to, is still alive and while virtual calls still reach this class's overrides.
    ~TTestCtrlData() override { Clear(); }
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TRVDataRootProperties* GetRootProperties() override { return &Props; }
    TRVDataRootEvents* GetRootEvents() override { return &Events; }
    TRVStyle* GetRVStyle() override { return Style; }
    rtl::TObject* GetParentControl() override { return Parent; }
    fmx::TCanvas* GetCanvas() override { return Canvas; }
    TRVCoord GetAreaWidth() override { return 400; }
    TRVCoord GetAreaHeight() override { return 300; }
    Integer GetLeftMargin() override { return 0; }
    Integer GetRightMargin() override { return 0; }
    Integer GetTopMargin() override { return 0; }
    Integer GetBottomMargin() override { return 0; }
    Integer GetMinTextWidth() override { return 0; }
    Integer GetMaxTextWidth() override { return 0; }
    TRVCoord GetWidth() override { return 400; }
    TRVCoord GetHeight() override { return ViewHeight; }
    void SetDocumentAreaSize(TRVCoord, TRVCoord, bool, bool) override {}
    void AdjustVScrollUnits() override {}
    TRVCoord GetVOffs() override { return VOffs; }
    // Keeps the new offset as well as logging it, because GetVOffs answers it and the next
    // navigation step decides from it whether the item is already in view.
    void ScrollTo(TRVCoord Y, bool) override {
        Log += "scroll " + std::to_string(static_cast<int>(Y)) + "; ";
        VOffs = Y;
    }
    void HScrollTo(TRVCoord) override {}
    TRVCoord GetVSmallStep() override { return 1; }
    bool IsAssignedRVMouseUp() override { return false; }
    bool IsAssignedRVMouseDown() override { return false; }
    bool IsAssignedJump() override { return false; }
    bool IsAssignedCheckpointVisible() override { return false; }
    void DoCheckpointVisible(TCheckpointData) override {}
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    void DoRVMouseUp(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoRVMouseDown(fmx::TMouseButton, fmx::TShiftState, Integer, TRVCoord, TRVCoord) override {}
    void DoJump(Integer) override {}
    void DoRVMouseMove(Integer) override {}
    TCursor GetNormalCursor() override { return crDefault; }

    // Painting: logged, or failing with Failure.
    void DrawBackground(TRVFMXCanvas*, TRVGraphicInterface*, bool AllowThumbnails, bool Printing,
        const fmx::TRectF& R, const fmx::TPointF& O) override {
        Log += "background " + Num(R.Left) + "," + Num(R.Top) + "," + Num(R.Right) + "," + Num(R.Bottom) + " origin " +
               Num(O.X) + "," + Num(O.Y) + (AllowThumbnails ? " thumbs" : "") + (Printing ? " printing" : "") + "; ";
    }
    void PaintTo(TRVFMXCanvas*, const fmx::TRectF& Clip, bool, bool, bool, bool PrintMode, bool UseWordPainters,
        TRVCoord, TRVCoord, Integer MinDItemNo, Integer MaxDItemNo, TRVPaintItemPart*, TRVPaintItemPart*, bool,
        bool) override {
        // The translation is read from the Canvas field and not from the canvas passed in; with no
        // canvas set, the identity is logged as "moved 0,0".
        fmx::TMatrix m = Canvas ? Canvas->Matrix() : fmx::TMatrix();
        Log += "paint " + std::to_string(MinDItemNo) + ".." + std::to_string(MaxDItemNo) + " clip " + Num(Clip.Left) +
               "," + Num(Clip.Top) + " moved " + Num(m.m31) + "," + Num(m.m32) + (PrintMode ? " print" : "") +
               (UseWordPainters ? " words" : "") + "; ";
        // Thrown after the log entry is written, so a failing paint still leaves its "paint" text
        // behind. The two exception types test two paths: rtl::Exception becomes error text on the
        // canvas, while std::runtime_error passes through.
        if (!Failure.empty()) throw rtl::Exception(Failure);
        if (Foreign) throw std::runtime_error("foreign");
    }
    static std::string Num(float V) { return std::to_string(static_cast<int>(V)); }

    // Builds an item and its draw item by hand, so that no layout is needed. Item n gets draw item
    // n at (30n, 100n), sized 20x10: the third item, number 2, lies at x 60..80, y 200..210. The
    // vertical gaps let a small ViewHeight push later items out of view.
    TFocusItem* AddFocus(const std::string& Name, bool Focusable = true) {
        auto* it = new TFocusItem(this);
        it->Name = Name;
        it->Log = &Log;
        it->Focusable = Focusable;
        // Every item but the first continues the same paragraph, matching the draw items, of which
        // only number 0 starts a line.
        if (ItemCount() > 0) it->SetSameAsPrev(true);
        AddItemAsIs(u"", it);
        Integer no = ItemCount() - 1;
        DrawItems->Add(new TRVDrawLineInfo(no * 30.0f, no * 100.0f, 20, 10, no, no == 0));
        // Links the item back to its draw item; the two numbers are equal because each call adds
        // exactly one of each.
        it->DrawItemNo = no;
        return it;
    }

    TRVDataRootProperties Props;
    TRVDataRootEvents Events;
    TRVFlags FFlags{rvflRoot};
    TRVStyle* Style = nullptr;
    rtl::TObject* Parent = nullptr;
    fmx::TCanvas* Canvas = nullptr;
    TRVCoord VOffs = 0, ViewHeight = 300;
    std::string Log;
    std::string Failure;
    bool Foreign = false;
};

class CtrlData : public ::testing::Test {
protected:
    // The control needs a parent form and a tab stop to take part in the form's tab order.
    // Doc.Parent is what GetParentControl answers, which ties the document to that control.
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Doc.Style = Style.get();
        Form.SetCanFocus(true);
        Control.SetParent(&Form);
        Control.SetTabStop(true);
        Doc.Parent = &Control;
    }
    // Empties the log while returning it, so each check sees only what happened since the previous
    // call.
    std::string Take() { return std::exchange(Doc.Log, std::string()); }

    // Declared before Doc and so destroyed after it: Doc holds raw pointers to the style and the
    // control, and its destructor still clears the items.
    std::unique_ptr<TRVStyle> Style;
    fmx::TControl Form;
    fmx::TControl Control;
    TTestCtrlData Doc;
};

TEST_F(CtrlData, Defaults) {
    EXPECT_EQ(Doc.TabNavigation, rvtnTab);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, -1);
    EXPECT_EQ(Doc.TopLevelFocusedRVData, nullptr);
}

TEST_F(CtrlData, TabWalksTheItemsAndWrapsRound) {
    Doc.AddFocus("a");
    Doc.AddFocus("x", false);  // cannot take the focus: skipped
    Doc.AddFocus("b");
    Doc.ViewHeight = 100;  // item b (y 200..210) lies below the view
    // Each Tab, as the control's key handling gives it (PrevCtrl = the control).
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 0);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, 0);
    EXPECT_EQ(Doc.TopLevelFocusedRVData, &Doc);
    EXPECT_EQ(Take(), "focus a; ");
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 2);
    // Item b ends at y 210, so the offset becomes 210 + 1 - 100 = 111. The first Tab logged no
    // scrolling because item a, at y 0..10, was already in view.
    EXPECT_EQ(Take(), "clear a; focus b; scroll 111; ");  // its bottom + 1 at the view's bottom
    // At the last item with no other control in the tab order: round to the first.
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 0);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, 0);
    // With the offset at 111, item a lies above the view, so focusing it scrolls back to the top.
    EXPECT_EQ(Take(), "clear b; focus a; scroll 0; ");
    // Shift+Tab from the first wraps to the last.
    Doc.DoTabNavigation(true, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 2);
    EXPECT_EQ(Take(), "clear a; focus b; scroll 111; ");
}

TEST_F(CtrlData, TabLeavesForTheNextControlInTheTabOrder) {
    fmx::TControl next;
    next.SetParent(&Form);
    next.SetTabStop(true);
    Doc.AddFocus("a");
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 0);
    // Item a is the last one, but unlike in the wrapping test the form has another tab stop, so
    // the focus leaves the document and both focused item numbers return to -1.
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, -1);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, -1);
    EXPECT_TRUE(next.IsFocused());
}

TEST_F(CtrlData, DoNotTabSwallowsOneTab) {
    Doc.AddFocus("a");
    Doc.State.Include(rvstDoNotTab);
    Doc.DoTabNavigation(false, &Control);
    // The flag works once: the Tab that meets it removes it and moves nothing, and the following
    // Tab navigates normally.
    EXPECT_FALSE(Doc.State.Contains(rvstDoNotTab));
    EXPECT_EQ(Doc.FocusedItemNo, -1);
    EXPECT_EQ(Take(), "");
    Doc.DoTabNavigation(false, &Control);
    EXPECT_EQ(Doc.FocusedItemNo, 0);
}

TEST_F(CtrlData, PrevControlOnAnotherFormDoesNothing) {
    fmx::TControl otherForm, stranger;
    stranger.SetParent(&otherForm);
    Doc.AddFocus("a");
    Doc.DoTabNavigation(false, &stranger);
    EXPECT_EQ(Doc.FocusedItemNo, -1);
    EXPECT_EQ(Take(), "");
}

TEST_F(CtrlData, NoFocusableItemGivesTheFocusToTheControl) {
    Doc.AddFocus("x", false);
    fmx::TControl sibling;
    sibling.SetParent(&Form);
    sibling.SetTabStop(true);
    // The sibling holds the focus first, so the check below proves that navigation moved it to the
    // control.
    sibling.SetFocus();
    Doc.DoTabNavigation(false, &sibling);  // coming from a sibling: the control takes it
    EXPECT_TRUE(Control.IsFocused());
    EXPECT_EQ(Doc.FocusedItemNo, -1);
}

TEST_F(CtrlData, ExecuteAndFocusRectangle) {
    Doc.AddFocus("a");
    Doc.AddFocus("b");
    Doc.ExecuteFocused();  // nothing focused
    EXPECT_EQ(Take(), "");
    Doc.DoTabNavigation(false, &Control);
    Doc.DoTabNavigation(false, &Control);
    // Drops the entries of the two Tabs, leaving only the execution to be checked.
    Take();
    Doc.ExecuteFocused();
    EXPECT_EQ(Take(), "execute b; ");

    // The focus rectangle: the draw item (30,100 20x10) grown by 1, minus the scroll offset.
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(
        [] { return std::unique_ptr<TRVGraphicInterface>(new TFocusGI()); });
    // The factory setting is shared by all styles, so it stays in force just until this style has
    // given out its interface. It is reset before the assertion, so that a failure there can't
    // leave the recording class installed for later tests.
    TRVStyle recording;
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(recording.GraphicInterface());
    RVGetGraphicInterfaceFactory()->SetTextGraphicInterfaceClass(nullptr);
    ASSERT_NE(gi, nullptr);
    Doc.Style = &recording;
    Doc.VOffs = 95;
    Doc.DrawFocusedRect(TRVTestGraphicInterface::FakeCanvas(0));
    std::string log = gi->LogText();
    // Left 30 - 1 = 29, top 100 - 1 - 95 = 4, right 30 + 20 + 1 = 51, bottom 100 + 10 + 1 - 95 =
    // 16.
    EXPECT_NE(log.find("DrawFocusRect 29,4,51,16"), std::string::npos) << log;
    // The recording style is local to this test, while Doc lives on until the fixture is
    // destroyed, so the pointer must go back to the fixture's style.
    Doc.Style = Style.get();
}

TEST_F(CtrlData, DeselectAndClearingResetTheFocus) {
    Doc.AddFocus("a");
    Doc.DoTabNavigation(false, &Control);
    Take();
    Doc.Deselect(nullptr, false);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, -1);
    EXPECT_EQ(Doc.TopLevelFocusedRVData, nullptr);
    EXPECT_EQ(Doc.FocusedItemNo, -1);
    // Only the first nine characters, the length of "clear a; ", are compared; entries after the
    // item's loss of focus don't matter here.
    EXPECT_EQ(Take().substr(0, 9), "clear a; ");
    // AdjustFocus stores the new focus after the old one lost it.
    Doc.AdjustFocus(0, &Doc, 0);
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, 0);
    Doc.AdjustFocus(0, &Doc, 0);
    // The single entry comes from the second AdjustFocus call, which takes the focus from item a
    // before storing it again. The first call had nothing to clear, and neither one writes "focus
    // a", so AdjustFocus doesn't itself call Focusing.
    EXPECT_EQ(Take(), "clear a; ");
    Doc.ClearTemporal();
    EXPECT_EQ(Doc.TopLevelFocusedItemNo, -1);
}

// ---------------------------------------------------------------- buffered painting

class Buffered : public CtrlData {
protected:
    void SetUp() override {
        CtrlData::SetUp();
        Image = QImage(300, 200, QImage::Format_ARGB32_Premultiplied);
        // Gray passes neither the Red nor the White test, so untouched pixels are never counted as
        // error text or its ground.
        Image.fill(Qt::gray);
        Canvas = std::make_unique<fmx::TCanvas>(&Image, fmx::ckImage);
        Doc.Canvas = Canvas.get();
        Doc.AddFocus("a");
        // Leaves a scene open for the test body; TearDown ends it, so a test that ends the scene
        // itself must begin another.
        ASSERT_TRUE(Canvas->BeginScene());
    }
    void TearDown() override { Canvas->EndScene(); }
    // Pixels of the rectangle that satisfy Test.
    template <class F>
    int Count(int L, int T, int R, int B, F Test) {
        // The right and bottom edges are excluded, and the rectangle must stay inside the 300 x
        // 200 image.
        int n = 0;
        for (int y = T; y < B; ++y)
            for (int x = L; x < R; ++x) n += Test(Image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90; }
    static bool White(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }
    // Declared before the canvas that draws on it, so the image is destroyed last.
    QImage Image;
    std::unique_ptr<fmx::TCanvas> Canvas;
};

TEST_F(Buffered, PaintsBackgroundThenDocumentTranslatedByTheClip) {
    Doc.PaintBuffered(fmx::TRectF{40, 30, 240, 130}, fmx::TRectF{0, 0, 1, 1});
    // The clip is 200 x 100 at (40, 30). The background is drawn in coordinates that start at the
    // clip's corner, hence 0,0,200,100, while the document gets the clip in its own coordinates
    // with the canvas moved by 40,30.
    EXPECT_EQ(Take(), "background 0,0,200,100 origin 0,0 thumbs; paint 0..0 clip 40,30 moved 40,30 words; ");
    EXPECT_TRUE(fmx::IsTranslation(Canvas->Matrix()));
    EXPECT_EQ(Canvas->Matrix().m31, 0);  // restored
}

TEST_F(Buffered, NothingWhileFormatting) {
    // Each state alone must be enough to suppress painting, so one is removed before the next is
    // set.
    for (TRVState s : {rvstSkipFormatting, rvstFormattingPart}) {
        Doc.State.Include(s);
        Doc.PaintBuffered(fmx::TRectF{0, 0, 100, 100}, fmx::TRectF());
        EXPECT_EQ(Take(), "");
        Doc.State.Exclude(s);
    }
    // Painting resumes once formatting is over.
    Doc.PaintBuffered(fmx::TRectF{0, 0, 100, 100}, fmx::TRectF());
    EXPECT_NE(Take(), "");
}

TEST_F(Buffered, FailureShowsErrorTextInRedAtTheClipOrigin) {
    Doc.Failure = "bad picture";
    EXPECT_NO_THROW(Doc.PaintBuffered(fmx::TRectF{40, 30, 240, 130}, fmx::TRectF()));
    Canvas->EndScene();
    // Red ink and its white ground start at the clip's top-left; nothing above or left of it.
    EXPECT_GT(Count(40, 30, 240, 50, Red), 5);
    // The white ground is wider than the glyphs, so its threshold is higher. Both are loose lower
    // limits, since the exact pixel counts depend on the font.
    EXPECT_GT(Count(40, 30, 240, 50, White), 50);
    EXPECT_EQ(Count(0, 0, 300, 30, [](QRgb p) { return Red(p) || White(p); }), 0);
    EXPECT_EQ(Count(0, 0, 40, 200, [](QRgb p) { return Red(p) || White(p); }), 0);
    // Reopens the scene that was ended for reading the pixels; the next paint and TearDown both
    // rely on it.
    Canvas->BeginScene();
    // The control keeps working: the next paint runs normally.
    Doc.Failure.clear();
    Canvas->SetMatrix(fmx::TMatrix());
    // The failed paint also logged "paint 0..0" before throwing, so without this the last check
    // would pass even if the second paint did nothing.
    Take();
    Doc.PaintBuffered(fmx::TRectF{0, 0, 100, 100}, fmx::TRectF());
    EXPECT_NE(Take().find("paint 0..0"), std::string::npos);
}

TEST_F(Buffered, OtherExceptionsPropagate) {
    Doc.Foreign = true;
    EXPECT_THROW(Doc.PaintBuffered(fmx::TRectF{0, 0, 100, 100}, fmx::TRectF()), std::runtime_error);
}

}  // namespace
