// Mouse input through a real viewer control's root document: the jump and the start of dragging
// reach the control through the message queue, after the mouse handler has returned; the drag
// threshold, the cursor and the line margin come from the control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RootDataTestUtil.h"
#include "foundation/fmxRVMessages.h"
#include "support/RVTestEventLoop.h"

using namespace rootdatatest;

namespace {

class MouseViewer : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        fmxRVMessagesInitialization();
        // A control made while the queue exists registers its handlers: made again here.
        V = std::make_unique<TTestViewer>();
        V->SetBounds(0, 0, 400, 300);
        V->SetStyle(Style.get());
        V->SetTempCanvas(Screen.Canvas());
        TFontInfo* link = Style->TextStyles()->Add();
        link->SetJump(true);
        link->SetJumpCursor(55);
        LinkStyle = Style->TextStyles()->Count() - 1;
        V->SetOptions({rvoAllowSelection});
        V->SetCursor(11);
        Style->SetSelectionMode(rvsmChar);
        V->AddNLW(u"hello world", 0, 0);
        V->AddNLW(u"link", LinkStyle, 0);
        V->Format();
        ASSERT_EQ(D()->DrawItems->Count(), 2);
        // The control's own handlers are replaced to see what arrives.
        RVMessagingSystem()->UnRegister(V.get());
        RVMessagingSystem()->RegisterMessageHandler(V.get(), RVMSG_POSTEDEVENT, [this](TRVMessage& M) {
            std::unique_ptr<TRVJumpMessageData> data = RVMessageData<TRVJumpMessageData>(M);
            Got.push_back("jump " + std::to_string(data ? data->id : -99));
        });
        RVMessagingSystem()->RegisterMessageHandler(V.get(), 1040, [this](TRVMessage& M) {
            Got.push_back("drag " + std::to_string(M.WParam) + " " + std::to_string(M.LParam));
        });
    }
    void TearDown() override {
        ViewerTest::TearDown();
        fmxRVMessagesFinalization();
    }
    // The client point of offset Offs (1-based caret offset) in the middle of draw item DI.
    TRVCoord X(Integer DI, Integer Offs) const { return D()->DrawItems->Get(DI)->Left + 10 * (Offs - 1) + 1; }
    TRVCoord Y(Integer DI) const { return D()->DrawItems->Get(DI)->Top + 5; }
    std::string Sel() const {
        return std::to_string(D()->FSelStartNo) + ":" + std::to_string(D()->FSelStartOffs) + "-" +
               std::to_string(D()->FSelEndNo) + ":" + std::to_string(D()->FSelEndOffs);
    }

    Integer LinkStyle = 0;
    std::vector<std::string> Got;
};

}  // namespace

TEST_F(MouseViewer, TheJumpArrivesAfterTheReleaseReturns) {
    std::vector<Integer> jumps;
    V->OnJump = [&](rtl::TObject*, Integer id) { jumps.push_back(id); };
    const Integer id = D()->GetItem(1)->JumpID + D()->FirstJumpNo();
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, X(1, 2), Y(1));
    D()->MouseUp(fmx::mbLeft, {}, X(1, 2), Y(1));
    EXPECT_TRUE(Got.empty()) << "not inside the mouse handler";
    EXPECT_TRUE(rvtest::PumpUntil([&] { return !Got.empty(); }));
    EXPECT_EQ(Got, std::vector<std::string>{"jump " + std::to_string(id)});
    // Without an OnJump handler nothing is posted.
    V->OnJump = nullptr;
    Got.clear();
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, X(1, 2), Y(1));
    D()->MouseUp(fmx::mbLeft, {}, X(1, 2), Y(1));
    rvtest::PumpUntil([] { return false; }, 100);
    EXPECT_TRUE(Got.empty());
}

TEST_F(MouseViewer, MovingAPressedSelectionPostsTheDragStart) {
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, X(0, 2), Y(0));
    D()->MouseMove({fmx::ssLeft}, X(0, 7), Y(0));
    D()->MouseUp(fmx::mbLeft, {}, X(0, 7), Y(0));
    ASSERT_EQ(Sel(), "0:2-0:7");
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, X(0, 4), Y(0));
    EXPECT_TRUE(D()->State.Contains(rvstStartingDragDrop));
    // The control's threshold: half of the 4 x 4 drag rectangle.
    D()->MouseMove({fmx::ssLeft}, X(0, 4) + 1, Y(0));
    rvtest::PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(Got.empty()) << "one pixel is below the threshold";
    D()->MouseMove({fmx::ssLeft}, X(0, 4), Y(0) + 2);
    EXPECT_TRUE(Got.empty()) << "posted, not sent";
    EXPECT_TRUE(rvtest::PumpUntil([&] { return !Got.empty(); }));
    EXPECT_EQ(Got, std::vector<std::string>{"drag 0 0"});
    EXPECT_EQ(Sel(), "0:2-0:7") << "the selection stays for the drag";
    // rvoDisallowDrag: a press on the selection starts a new one.
    D()->State.Exclude(rvstStartingDragDrop);
    V->SetOptions({rvoAllowSelection, rvoDisallowDrag});
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, X(0, 4), Y(0));
    EXPECT_EQ(Sel(), "0:4-0:4");
}

TEST_F(MouseViewer, CursorsComeFromTheControlAndTheStyleSheet) {
    D()->MouseMove({}, X(0, 3), Y(0));
    EXPECT_EQ(D()->ControlCursor(), 11) << "the control's cursor";
    D()->MouseMove({}, X(1, 2), Y(1));
    EXPECT_EQ(D()->ControlCursor(), 55) << "a link";
    EXPECT_EQ(static_cast<fmx::TControl*>(V.get())->Cursor(), 55) << "the control shows it";
    V->OnGetItemCursor = [](TCustomRodoVuda*, TCustomRVData*, Integer ItemNo, TCursor& C) {
        if (ItemNo == 0) C = 33;
    };
    D()->MouseMove({}, X(0, 3), Y(0));
    EXPECT_EQ(D()->ControlCursor(), 33) << "OnGetItemCursor";
    // The control's left margin (5 pixels) is the line-selection margin.
    Style->SetLineSelectCursor(77);
    D()->MouseMove({}, 2, Y(0));
    EXPECT_EQ(D()->ControlCursor(), 77);
    EXPECT_EQ(static_cast<fmx::TControl*>(V.get())->Cursor(), 77);
    EXPECT_EQ(V->Cursor(), 11) << "the normal cursor stays";
    D()->MouseDown(fmx::mbLeft, {fmx::ssLeft}, 2, Y(0));
    EXPECT_EQ(Sel(), "0:1-0:12") << "the whole line";
}
