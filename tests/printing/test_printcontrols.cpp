// Controls on printed pages: the print component's OnPrintComponent handler may supply the image
// a control prints; without one (or when it supplies none) the control prints its screenshot.
#include "PrintCompUtil.h"

#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"

namespace printcomptest {
namespace {

class PrintControlTest : public PrintCompTest {
protected:
    void SetUp() override {
        PrintCompTest::SetUp();
        static const bool init = (fmxRVItemControlInitialization(), true);
        (void)init;
        auto* button = new fmx::TButton();
        button->SetText(u"Print");
        button->SetBounds(0, 0, 40, 20);
        Button = button;
        AddLines(2);
        Doc()->AddControlExTag(u"ctl", button, 0, rvvaBaseline, {});
        Item = static_cast<TRVControlItemInfo*>(Doc()->GetItem(Doc()->ItemCount() - 1));
        AddLines(2);
    }
    fmx::TControl* Button = nullptr;
    TRVControlItemInfo* Item = nullptr;
};

TEST_F(PrintControlTest, HandlerSuppliesTheImage) {
    std::vector<fmx::TControl*> asked;
    P->OnPrintComponent = [&](TCustomRVPrint* Sender, fmx::TControl* PrintMe,
                              std::unique_ptr<fmx::TBitmap>& Image) {
        EXPECT_EQ(Sender, P.get());
        asked.push_back(PrintMe);
        Image = std::make_unique<fmx::TBitmap>(30, 10);
        Image->Clear(0xFFFF0000);
    };
    ASSERT_EQ(Format(), 1);
    // The supplied image, centred in a larger background.
    fmx::TBitmap bk(50, 30);
    bk.Clear(0xFFFFFFFF);
    EXPECT_TRUE(Item->PrintToBitmap(&bk, false, -1, nullptr, P->Data()));
    EXPECT_EQ(asked, std::vector<fmx::TControl*>{Button});
    EXPECT_EQ(bk.Pixel(25, 15), 0xFFFF0000u);
    EXPECT_EQ(bk.Pixel(5, 15), 0xFFFFFFFFu) << "outside the image";
    EXPECT_EQ(bk.Width(), 50);
    // Drawing the page asks the handler for the control too.
    asked.clear();
    Draw(1);
    EXPECT_EQ(asked, std::vector<fmx::TControl*>{Button});
}

TEST_F(PrintControlTest, WithoutAnImageTheControlPrintsItsScreenshot) {
    Integer calls = 0;
    ASSERT_EQ(Format(), 1);
    for (const bool handler : {false, true}) {
        SCOPED_TRACE(handler ? "a handler that supplies nothing" : "no handler");
        if (handler)
            P->OnPrintComponent = [&](TCustomRVPrint*, fmx::TControl*, std::unique_ptr<fmx::TBitmap>&) { ++calls; };
        fmx::TBitmap bk(10, 10);
        EXPECT_TRUE(Item->PrintToBitmap(&bk, false, -1, nullptr, P->Data()));
        EXPECT_EQ(bk.Width(), 40);
        EXPECT_EQ(bk.Height(), 20);
    }
    EXPECT_EQ(calls, 1);
    // A document that is not printed never asks the print component.
    fmx::TBitmap bk(10, 10);
    EXPECT_TRUE(Item->PrintToBitmap(&bk, false, -1, nullptr, Doc()));
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace printcomptest

namespace printcomptest {
namespace {

// Each picture drawn on a page is reported to OnAfterPrintImage with its device rectangle
// (inside its border); other items are not.
TEST_F(PrintControlTest, PicturesAreReportedAfterTheyArePrinted) {
    fmx::TBitmap bmp(30, 12);
    bmp.Clear(0xFF00FF00);
    auto* pic = new TRVGraphicItemInfo(Doc(), TRVRasterGraphicFM::CreateFromBitmap(bmp).release(), rvvaBaseline);
    pic->BorderWidth = 2;
    Doc()->AddItem(u"", pic);
    std::vector<std::pair<TCustomRVItemInfo*, fmx::TRectF>> seen;
    P->OnAfterPrintImage = [&](rtl::TObject* Sender, TCustomRVData* RVData, TCustomRVItemInfo* AItem,
                               TRVFMXCanvas* Canvas, const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) {
        EXPECT_EQ(Sender, P.get());
        EXPECT_NE(RVData, nullptr);
        EXPECT_NE(Canvas, nullptr);
        EXPECT_NE(PSaD, nullptr);
        seen.emplace_back(AItem, R);
    };
    ASSERT_EQ(Format(), 1);
    Draw(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, pic);
    EXPECT_FLOAT_EQ(seen[0].second.Width(), 30);
    EXPECT_FLOAT_EQ(seen[0].second.Height(), 12);
    // Inside the item's spacing (1) and its two-pixel border, right of the page's left margin.
    TPrintableRVData* d = P->Data();
    const TRVDrawLineInfo* di = nullptr;
    for (Integer k = 0; k < d->DrawItems->Count() && !di; ++k)
        if (d->GetItem(d->DrawItems->Get(k)->ItemNo) == pic) di = d->DrawItems->Get(k);
    ASSERT_NE(di, nullptr);
    EXPECT_FLOAT_EQ(seen[0].second.Left, di->GetObjectLeft() + d->GetPrintableAreaLeft(1) + 3);
}

}  // namespace
}  // namespace printcomptest
