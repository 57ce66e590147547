// The smart popup button and its settings: defaults and assignment, size and hot state, what a
// click does (posted, then popup, menu or event), placement at the item's corner, the key that
// clicks it, and its painting (recorded, and one rendered image).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "ViewerInputTestUtil.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVSmartPopup.h"
#include "support/RVTestEventLoop.h"
#include "support/RVTestGraphicInterface.h"
#include "support/RVTestFailureMode.h"

namespace {

using viewerinputtest::InputTest;
using viewerinputtest::TRecordingPopupService;

TEST(SmartPopupProperties, DefaultsAndAssignCopiesAllButPopup) {
    TRVSmartPopupProperties a;
    EXPECT_EQ(a.ImageIndex(), 0);
    EXPECT_EQ(a.Color(), 0xFFFFFFFFu);
    EXPECT_EQ(a.HoverLineColor(), 0xFF000000u);
    EXPECT_EQ(a.LineColor(), 0xFF0078FFu);
    EXPECT_EQ(a.HoverColor(), 0xFFFFFFE0u);
    EXPECT_EQ(a.ShortCut(), 24616);  // Ctrl+Shift+Down
    EXPECT_EQ(a.ButtonType(), rvsptDropDown);
    EXPECT_EQ(a.Position(), rvsppBottomRight);
    EXPECT_FALSE(a.IsHintStored());
    a.SetIsMenuPopupOpen(true);
    EXPECT_FALSE(a.IsMenuPopupOpen());

    fmx::TCustomImageList list;
    fmx::TPopupMenu menu;
    fmx::TPopup popup;
    TRVSmartPopupProperties b;
    b.SetImageList(&list);
    b.SetImageIndex(3);
    b.SetColor(1);
    b.SetHoverColor(2);
    b.SetLineColor(3);
    b.SetHoverLineColor(4);
    b.SetShortCut(5);
    b.SetButtonType(rvsptShowDialog);
    b.SetHint(u"Table");
    b.SetMenu(&menu);
    b.SetPopup(&popup);
    b.SetPosition(rvsppTopLeft);
    a.Assign(&b);
    EXPECT_EQ(a.ImageList(), &list);
    EXPECT_EQ(a.ImageIndex(), 3);
    EXPECT_EQ(a.Color(), 1u);
    EXPECT_EQ(a.HoverColor(), 2u);
    EXPECT_EQ(a.LineColor(), 3u);
    EXPECT_EQ(a.HoverLineColor(), 4u);
    EXPECT_EQ(a.ShortCut(), 5);
    EXPECT_EQ(a.ButtonType(), rvsptShowDialog);
    EXPECT_EQ(a.Hint(), u"Table");
    EXPECT_EQ(a.Menu(), &menu);
    EXPECT_EQ(a.Position(), rvsppTopLeft);
    EXPECT_EQ(a.Popup(), nullptr);
    // Something else is refused as the base class refuses it.
    fmx::TCustomImageList other;
    EXPECT_THROW(a.Assign(&other), rtl::Exception);
}

TEST(SmartPopupProperties, ShortCutSplitsIntoKeyAndShift) {
    struct {
        TShortCut Cut;
        Word Key;
        fmx::TShiftState Shift;
    } cases[] = {
        {24616, fmx::vkDown, {fmx::ssCtrl, fmx::ssShift}},
        {scAlt | 'X', Word('X'), {fmx::ssAlt}},
        {fmx::vkReturn, fmx::vkReturn, {}},
    };
    for (const auto& c : cases) {
        Word key = 0;
        fmx::TShiftState shift;
        RVShortCutToKey(c.Cut, key, shift);
        EXPECT_EQ(key, c.Key) << c.Cut;
        EXPECT_TRUE(shift == c.Shift) << c.Cut;
    }
}

class SmartPopupTest : public InputTest {
protected:
    TRVSmartPopupButton* Button() const { return V->Data()->SmartPopupButton(); }
    // Shows the button for item ItemNo of the root document and places it.
    TRVSmartPopupButton* ShowFor(Integer ItemNo) {
        V->ShowSmartPopup();
        TRVSmartPopupButton* b = Button();
        if (!b) return nullptr;
        b->RVData = V->RVData.get();
        b->ItemNo = ItemNo;
        b->Item = ItemNo >= 0 && ItemNo < V->RVData->ItemCount() ? V->RVData->GetItem(ItemNo) : nullptr;
        V->Data()->SetSmartPopupCoords();
        return Button();
    }
};

TEST_F(SmartPopupTest, TwentySquareAndThirtyWideWhileHovered) {
    AddLines(1);
    V->SetSmartPopupVisible(true);
    ASSERT_TRUE(V->SmartPopupVisible());
    TRVSmartPopupButton* b = Button();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Parent(), V->Content());
    EXPECT_EQ(b->SmartPopupProperties(), V->SmartPopupProperties());
    EXPECT_EQ(V->SmartPopupProperties()->Button(), b);
    EXPECT_EQ(b->Width(), 20);
    EXPECT_EQ(b->Height(), 20);
    b->DoMouseEnter();
    EXPECT_TRUE(b->Hot());
    EXPECT_EQ(b->Width(), 30);
    b->DoMouseEnter();  // already hot: no further growth
    EXPECT_EQ(b->Width(), 30);
    b->DoMouseLeave();
    EXPECT_FALSE(b->Hot());
    EXPECT_EQ(b->Width(), 20);

    V->SmartPopupProperties()->SetButtonType(rvsptSimple);
    b->DoMouseEnter();
    EXPECT_TRUE(b->Hot());
    EXPECT_EQ(b->Width(), 20);
    b->DoMouseLeave();
    EXPECT_EQ(b->Width(), 20);

    V->SmartPopupProperties()->SetHint(u"More");
    EXPECT_EQ(b->Hint(), u"More");
    V->SetSmartPopupVisible(false);
    EXPECT_FALSE(V->SmartPopupVisible());
    EXPECT_EQ(V->SmartPopupProperties()->Button(), nullptr);
}

TEST_F(SmartPopupTest, ImageListSizesTheButton) {
    fmx::TCustomImageList list(16, 16);
    list.Add(fmx::TBitmap(16, 8));
    V->SmartPopupProperties()->SetImageList(&list);
    V->SmartPopupProperties()->SetImageIndex(7);  // out of range: the size of image 0
    TRVSmartPopupButton b(V.get());
    b.SetBounds(0, 0, 30, 12);
    b.SetSmartPopupProperties(V->SmartPopupProperties());
    // Image 0 (16 x 8) fitted into a square of the current height (12): 12 x 6, plus 4 each way.
    EXPECT_EQ(b.Width(), 16);
    EXPECT_EQ(b.Height(), 10);
    // A list whose image cannot be sized: 16 x 16 plus 4.
    fmx::TCustomImageList empty;
    V->SmartPopupProperties()->SetImageList(&empty);
    b.SetSmartPopupProperties(V->SmartPopupProperties());
    EXPECT_EQ(b.Width(), 20);
    EXPECT_EQ(b.Height(), 20);
}

TEST_F(SmartPopupTest, ClickRaisesTheEventOnceAfterTheClickReturns) {
    AddLines(1);
    V->ShowSmartPopup();
    TRVSmartPopupButton* b = Button();
    ASSERT_NE(b, nullptr);
    std::vector<std::pair<TCustomRodoVuda*, fmx::TControl*>> clicks;
    V->OnSmartPopupClick = [&](TCustomRodoVuda* Sender, fmx::TControl* Btn) { clicks.emplace_back(Sender, Btn); };
    b->Click();
    EXPECT_TRUE(clicks.empty());  // posted, not raised inside the click
    ASSERT_TRUE(rvtest::PumpUntil([&] { return !clicks.empty(); }));
    rvtest::PumpUntil([] { return RVMessagingSystem()->PendingCount() == 0; });
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].first, V.get());
    EXPECT_EQ(clicks[0].second, b);
}

TEST_F(SmartPopupTest, FreedButtonReceivesNoPostedClick) {
    AddLines(1);
    V->ShowSmartPopup();
    int clicks = 0;
    V->OnSmartPopupClick = [&](TCustomRodoVuda*, fmx::TControl*) { ++clicks; };
    Button()->Click();
    V->HideSmartPopup();
    rvtest::PumpUntil([] { return RVMessagingSystem()->PendingCount() == 0; });
    EXPECT_EQ(clicks, 0);
}

// Records whether the button was hot while its menu showed; may fail the way a handler can.
class THotWatchingService : public fmx::IFMXPopupMenuService {
public:
    TRVSmartPopupButton* Watch = nullptr;
    std::vector<bool> HotWhileShown;
    std::vector<fmx::TPointF> Points;
    bool Fail = false;
    fmx::TMenuItem* Popup(fmx::TPopupMenu*, const fmx::TPointF& P) override {
        HotWhileShown.push_back(Watch->Hot() && Watch->AlwaysHot());
        Points.push_back(P);
        // The pointer leaving the button while the menu is open does not cool it down.
        Watch->DoMouseLeave();
        if (Fail) throw rtl::Exception(u"menu failed");
        return nullptr;
    }
};

TEST_F(SmartPopupTest, MenuShowsUnderTheButtonWhichStaysHotUntilItReturns) {
    // A menu service that raises: the queued click's guard reports it in a program's mode (the
    // test programs abort instead) and the button is restored.
    rvtest::TUnexpectedErrorModeScope program;
    AddLines(1);
    fmx::TPopupMenu menu;
    V->SmartPopupProperties()->SetMenu(&menu);
    TRVSmartPopupButton* b = ShowFor(0);
    ASSERT_NE(b, nullptr);
    auto service = std::make_shared<THotWatchingService>();
    service->Watch = b;
    auto saved = fmx::SetPopupMenuService(service);
    int clicks = 0;
    V->OnSmartPopupClick = [&](TCustomRodoVuda*, fmx::TControl*) { ++clicks; };
    for (bool fail : {false, true}) {
        service->Fail = fail;
        b->Click();
        rvtest::PumpUntil([&] { return RVMessagingSystem()->PendingCount() == 0; });
        ASSERT_EQ(service->HotWhileShown.size(), fail ? 2u : 1u);
        EXPECT_TRUE(service->HotWhileShown.back());
        EXPECT_FALSE(b->Hot()) << fail;
        EXPECT_FALSE(b->AlwaysHot());
        EXPECT_EQ(b->Width(), 20);
    }
    // Under the button: its bottom-left corner on the screen.
    const fmx::TPointF expected = b->LocalToScreen({0, b->Height()});
    EXPECT_FLOAT_EQ(service->Points[0].X, expected.X);
    EXPECT_FLOAT_EQ(service->Points[0].Y, expected.Y);
    EXPECT_EQ(clicks, 0);
    fmx::SetPopupMenuService(saved);
}

TEST_F(SmartPopupTest, PopupOpensWithTheButtonAsTarget) {
    AddLines(1);
    fmx::TPopup popup;
    fmx::TPopupMenu menu;
    V->SmartPopupProperties()->SetPopup(&popup);
    V->SmartPopupProperties()->SetMenu(&menu);  // the popup wins
    TRVSmartPopupButton* b = ShowFor(0);
    ASSERT_NE(b, nullptr);
    auto service = std::make_shared<TRecordingPopupService>();
    auto saved = fmx::SetPopupMenuService(service);
    b->Click();
    rvtest::PumpUntil([&] { return RVMessagingSystem()->PendingCount() == 0; });
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_EQ(popup.PlacementTarget(), b);
    EXPECT_TRUE(service->Shown.empty());
    // Freeing the button leaves the popup without a target.
    V->HideSmartPopup();
    EXPECT_EQ(popup.PlacementTarget(), nullptr);
    fmx::SetPopupMenuService(saved);
}

class TDesignedViewer : public viewerinputtest::TInputViewer {
public:
    bool Designing = false;
    bool IsBeingDesigned() const override { return Designing; }
};

TEST(SmartPopupDesign, ShowingOnADesignedControlOnlyHides) {
    fmxRVMessagesInitialization();
    {
        TDesignedViewer v;
        v.SetSmartPopupVisible(true);
        EXPECT_TRUE(v.SmartPopupVisible());
        v.Designing = true;
        v.SetSmartPopupVisible(true);
        EXPECT_FALSE(v.SmartPopupVisible());
    }
    fmxRVMessagesFinalization();
}

TEST_F(SmartPopupTest, PlacedAtTheCornerThatPositionNames) {
    // Item 0 "line 0": draw item 5,5 .. 65,21 (margins 5, 10 a character, 16 high); the
    // button is 20 x 20; the area is 400 x 300.
    AddLines(3);
    V->AddNL(TRVUnicodeString(39, u'x'), 0, 0);  // item 3: 5,53 .. 395,69
    V->Format();
    struct {
        TRVSmartPopupPosition Pos;
        Integer ItemNo;
        float X, Y;
    } cases[] = {
        {rvsppBottomRight, 0, 65, 21},
        {rvsppTopRight, 0, 65, 0},     // above the top: kept at 0
        {rvsppTopLeft, 1, 0, 1},       // left of 5: kept at 0; 21 - 20
        {rvsppBottomLeft, 0, 0, 21},
        {rvsppBottomRight, 3, 380, 69},  // right of 400 - 20: kept there
        {rvsppTopRight, 3, 380, 33},
    };
    for (const auto& c : cases) {
        V->SmartPopupProperties()->SetPosition(c.Pos);
        TRVSmartPopupButton* b = ShowFor(c.ItemNo);
        ASSERT_NE(b, nullptr) << int(c.Pos);
        EXPECT_EQ(b->Left(), c.X) << int(c.Pos) << " item " << c.ItemNo;
        EXPECT_EQ(b->Top(), c.Y) << int(c.Pos) << " item " << c.ItemNo;
    }
}

TEST_F(SmartPopupTest, PlacementScrollsWithTheDocumentAndFollowsItsItem) {
    AddLines(40);  // 16 high each from y 5
    V->SmartPopupProperties()->SetPosition(rvsppBottomRight);
    V->SetVScrollPos(100);
    ASSERT_EQ(V->VScrollPos(), 100);
    TRVSmartPopupButton* b = ShowFor(10);
    ASSERT_NE(b, nullptr);
    // In the scrolled content: the item's own corner (5 + 16 * 11 = 181), not the view's.
    EXPECT_EQ(b->Top(), 181);
    EXPECT_EQ(b->Left(), 75);  // "line 10" ends at 5 + 70

    // The item moved (one paragraph deleted before it): found again by its object.
    TCustomRVItemInfo* item = b->Item;
    b->ItemNo = 3;
    V->Data()->AdjustSpecialControlsCoords(V->RVData.get());
    ASSERT_EQ(Button(), b);
    EXPECT_EQ(b->ItemNo, 10);
    EXPECT_EQ(b->Item, item);

    // An item that is gone: the button goes too.
    b->Item = nullptr;
    b->ItemNo = 99;
    V->Data()->AdjustSpecialControlsCoords(V->RVData.get());
    EXPECT_EQ(Button(), nullptr);
    EXPECT_FALSE(V->SmartPopupVisible());
}

TEST_F(SmartPopupTest, ClearFreesTheButton) {
    AddLines(2);
    ASSERT_NE(ShowFor(1), nullptr);
    V->Clear();
    EXPECT_EQ(Button(), nullptr);
    EXPECT_EQ(V->SmartPopupProperties()->Button(), nullptr);
}

TEST_F(SmartPopupTest, ShortcutClicksAShownButtonWhenTheMenuServiceExists) {
    AddLines(1);
    int clicks = 0;
    V->OnSmartPopupClick = [&](TCustomRodoVuda*, fmx::TControl*) { ++clicks; };
    auto press = [&](Word Key, fmx::TShiftState Shift) {
        char16_t ch = 0;
        V->KeyDown(Key, ch, Shift);
        rvtest::PumpUntil([] { return RVMessagingSystem()->PendingCount() == 0; });
    };
    const fmx::TShiftState ctrlShift{fmx::ssCtrl, fmx::ssShift};
    press(fmx::vkDown, ctrlShift);  // no button yet
    EXPECT_EQ(clicks, 0);
    ASSERT_NE(ShowFor(0), nullptr);
    press(fmx::vkDown, ctrlShift);  // no menu service on this platform (headless)
    EXPECT_EQ(clicks, 0);
    auto saved = fmx::SetPopupMenuService(std::make_shared<TRecordingPopupService>());
    press(fmx::vkDown, {fmx::ssCtrl});  // every shift bit counts
    EXPECT_EQ(clicks, 0);
    press(fmx::vkDown, ctrlShift);
    EXPECT_EQ(clicks, 1);
    fmx::SetPopupMenuService(saved);
}

TEST_F(SmartPopupTest, PaintDrawsFaceFrameChevronAndDots) {
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_NE(gi, nullptr);
    fmx::TBitmap bmp(40, 30);
    TRVSmartPopupButton b(V.get());
    b.SetSmartPopupProperties(V->SmartPopupProperties());
    b.SetTempCanvas(bmp.Canvas());
    auto paint = [&] {
        gi->ClearLog();
        b.Paint();
        std::string s;
        for (const auto& l : gi->Log)
            if (l.rfind("InitDrawing", 0) != 0 && l.rfind("DoneDrawing", 0) != 0) s += l + "\n";
        return s;
    };
    EXPECT_EQ(paint(), "Rectangle 0,0,20,20 pen=FF0078FF w=1 solid brush=FFFFFFFF\n");
    b.DoMouseEnter();  // 30 x 20
    EXPECT_EQ(paint(),
        "Rectangle 0,0,30,20 pen=FF000000 w=1 solid brush=FFFFFFE0\n"
        "MoveTo 23,12\n"
        "LineTo 20,9 pen=FF0078FF w=1 solid\n"
        "MoveTo 23,12\n"
        "LineTo 26,9 pen=FF0078FF w=1 solid\n");
    V->SmartPopupProperties()->SetButtonType(rvsptShowDialog);
    EXPECT_EQ(paint(),
        "Rectangle 0,0,30,20 pen=FF000000 w=1 solid brush=FFFFFFE0\n"
        "Ellipse 19,11,21,13 pen=none brush=FF0078FF\n"
        "Ellipse 22,11,24,13 pen=none brush=FF0078FF\n"
        "Ellipse 25,11,27,13 pen=none brush=FF0078FF\n");
    V->SmartPopupProperties()->SetButtonType(rvsptSimple);
    EXPECT_EQ(paint(), "Rectangle 0,0,30,20 pen=FF000000 w=1 solid brush=FFFFFFE0\n");
    b.SetTempCanvas(nullptr);
}

TEST(SmartPopupRendered, HotDropDownButton) {
    fmxRVMessagesInitialization();
    {
        QImage image(34, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        fmx::TCanvas canvas(&image, fmx::ckImage);
        TCustomRodoVuda owner;  // no style sheet: the platform's own drawing interface
        TRVSmartPopupProperties props(&owner);
        TRVSmartPopupButton b(&owner);
        b.SetSmartPopupProperties(&props);
        b.DoMouseEnter();
        ASSERT_TRUE(canvas.BeginScene());
        b.SetTempCanvas(&canvas);
        b.Paint();
        b.SetTempCanvas(nullptr);
        canvas.EndScene();
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/layout");
        QDir().mkpath(dir);
        image.save(dir + "/smartpopup_hot.png");
        // The face is the hover colour, the frame black, the chevron blue.
        EXPECT_EQ(image.pixel(5, 15), qRgb(0xFF, 0xFF, 0xE0));
        EXPECT_LT(qRed(image.pixel(0, 10)), 140);  // the frame (half a pixel wide at the edge)
        int blue = 0;
        for (int y = 8; y < 14; ++y)
            for (int x = 19; x < 28; ++x) {
                const QRgb p = image.pixel(x, y);
                blue += qBlue(p) > 180 && qRed(p) < 120 ? 1 : 0;
            }
        EXPECT_GE(blue, 5);
    }
    fmxRVMessagesFinalization();
}

}  // namespace
