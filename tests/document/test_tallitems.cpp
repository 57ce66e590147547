// Printing tall items across pages: whether a control that prints through a bitmap can start on
// a page, where it is cut, the parts' heights in device units, and the items that are never cut.
#include <gtest/gtest.h>

#include <memory>

#include "DocTestUtil.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemGraphic.h"
#include "fmx/Bitmap.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "document/fmxRVMultiImagePrint.h"

namespace {

class TallItems : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVItemControlInitialization();
        fmxRVItemGraphicInitialization();
        style = doctest::MakeStyle();
        doc = std::make_unique<doctest::TRVTestRootData>(style.get());
        auto* c = new fmx::TButton();
        c->SetBounds(0, 0, 50, 1000);
        doc->AddControlEx(u"tall", c, 0, rvvaBaseline);
        item = static_cast<TRVControlItemInfo*>(doc->GetItem(0));
        item->SetMinHeightOnPage(200);
        item->Spacing = 0;  // no border unless a test sets one
    }
    TRVNoteListOwner noFootnotes;
    std::unique_ptr<TRVMultiImagePrintInfo> Info() { return item->CreatePrintingDrawItem(doc.get(), sad); }
    bool CanStart(TRVCoord Y) {
        auto info = Info();
        return info && info->CanSplitFirst(Y, sad, false, false, false, false, 1);
    }
    // The parts as "top+height" in screen pixels and their device heights.
    static std::string Parts(const TRVMultiImagePrintInfo& info) {
        std::string r;
        for (size_t i = 0; i < info.PartsList.size(); ++i) {
            auto* p = info.Part(static_cast<Integer>(i));
            r += std::to_string(p->ImgTop) + "+" + std::to_string(p->ImgHeight) + "=" +
                 std::to_string(static_cast<int>(p->Height)) + " ";
        }
        return r;
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<doctest::TRVTestRootData> doc;
    TRVControlItemInfo* item = nullptr;
    TRVScreenAndDevice sad;
};

}  // namespace

TEST_F(TallItems, WhereAControlCanStart) {
    struct Case { TRVCoord left; bool can; } cases[] = {
        {300, true},     // 700 remain for the next pages
        {150, false},    // below the minimum of a page
        {900, false},    // the rest (100) would be too small, and the control does not fit whole
        {1000, false},   // exactly fits: not more than the whole control
        {1001, true},    // the whole control fits
        {800, true},     // the rest is exactly the minimum
        {200, true},     // exactly the minimum
        {199.9995f, true},  // within the tolerance
        {0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanStart(c.left), c.can) << c.left;
}

TEST_F(TallItems, SplitTable) {
    auto info = Info();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->InitSplit(sad, false, 1));
    EXPECT_EQ(Parts(*info), "0+1000=1000 ");
    TRVCoord maxH = 0;
    EXPECT_TRUE(info->SplitAt(300, sad, true, noFootnotes, maxH, false, false, 1));
    EXPECT_EQ(Parts(*info), "0+300=300 300+700=700 ");
    EXPECT_FALSE(info->SplitAt(600, sad, true, noFootnotes, maxH, false, false, 1)) << "the rest would be 100";
    EXPECT_FALSE(info->SplitAt(150, sad, true, noFootnotes, maxH, false, false, 1)) << "the cut would be 150";
    EXPECT_TRUE(info->SplitAt(300, sad, true, noFootnotes, maxH, false, false, 1));
    EXPECT_EQ(Parts(*info), "0+300=300 300+300=300 600+400=400 ");
    EXPECT_TRUE(info->SplitAt(200, sad, true, noFootnotes, maxH, false, false, 1));
    EXPECT_EQ(Parts(*info), "0+300=300 300+300=300 600+200=200 800+200=200 ");
    EXPECT_FALSE(info->SplitAt(100, sad, true, noFootnotes, maxH, false, false, 1)) << "200 is not above the minimum";
    EXPECT_EQ(info->Part(3)->GetSoftPageBreakInfo(), 800);
    EXPECT_EQ(info->Part(3)->GetImageHeight(), 200);
}

TEST_F(TallItems, CutsRoundHalvesToEven) {
    struct Case { TRVCoord y; int first; } cases[] = {{300.5f, 300}, {301.5f, 302}, {300.4f, 300}, {300.6f, 301}};
    for (const Case& c : cases) {
        auto info = Info();
        ASSERT_TRUE(info->InitSplit(sad, false, 1));
        TRVCoord maxH = 0;
        ASSERT_TRUE(info->SplitAt(c.y, sad, true, noFootnotes, maxH, false, false, 1));
        EXPECT_EQ(info->Part(0)->ImgHeight, c.first) << c.y;
        EXPECT_EQ(info->Part(1)->ImgTop, c.first);
        EXPECT_EQ(info->Part(1)->ImgHeight, 1000 - c.first);
    }
}

TEST_F(TallItems, BordersAndDeviceUnits) {
    item->Spacing = 5;  // 5 pixels above and below each part
    EXPECT_FALSE(CanStart(209)) << "the minimum plus both borders is 210";
    EXPECT_TRUE(CanStart(210));
    sad.ppiyDevice = 192;  // device units are half screen pixels
    EXPECT_FALSE(CanStart(419));
    EXPECT_TRUE(CanStart(420));
    auto info = Info();
    ASSERT_TRUE(info->InitSplit(sad, false, 1));
    EXPECT_EQ(Parts(*info), "0+1000=2020 ");
    TRVCoord maxH = 0;
    ASSERT_TRUE(info->SplitAt(620, sad, true, noFootnotes, maxH, false, false, 1));
    EXPECT_EQ(Parts(*info), "0+300=620 300+700=1420 ");
}

TEST_F(TallItems, ItemsThatAreNeverCut) {
    item->VAlign = rvvaLeft;  // floating
    EXPECT_FALSE(CanStart(300));
    item->VAlign = rvvaBaseline;
    item->SetMinHeightOnPage(0);
    EXPECT_EQ(Info(), nullptr) << "the ordinary printing item";
    TRVMultiImagePrintInfo direct(item, doc.get());
    EXPECT_FALSE(direct.InitSplit(sad, false, 1));
    EXPECT_FALSE(direct.CanSplitFirst(300, sad, false, false, false, false, 1));
    TRVCoord maxH = 0;
    EXPECT_FALSE(direct.SplitAt(300, sad, true, noFootnotes, maxH, false, false, 1));

    // A picture prints whole whatever its minimum height.
    doc->AddPictureEx(u"pic", TRVRasterGraphicFM::CreateFromBitmap(fmx::TBitmap(10, 1000)).release(), 0, rvvaBaseline);
    auto* pic = static_cast<TRVGraphicItemInfo*>(doc->GetItem(1));
    pic->SetMinHeightOnPage(200);
    TRVMultiImagePrintInfo picInfo(pic, doc.get());
    EXPECT_FALSE(picInfo.CanSplitFirst(300, sad, false, false, false, false, 1));
}

TEST_F(TallItems, SplittingBeforeStartingIsAnError) {
    auto info = Info();
    TRVCoord maxH = 0;
    try {
        info->SplitAt(300, sad, true, noFootnotes, maxH, false, false, 1);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Internal printing error");
    }
}
