// Drawing a page on the recording canvas: the fixed order (background, prepaint, paragraph
// backgrounds, items, postpaint), the shifts of a page that starts inside an item continuing
// over pages, the printable item range, ParentDrawsBack and the missing style sheet.
#include "PrintTestUtil.h"

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"

namespace printtest {
namespace {

class DrawPageTest : public PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        P()->Log = &GI->Log;
        // Paragraph style 4: a yellow background inside a black frame.
        TParaInfo* boxed = Style()->ParaStyles()->Items(4);
        boxed->Background()->SetColor(0xFFFFFF00);
        boxed->Border()->SetStyle(rvbSingle);
        boxed->Border()->SetColor(0xFF000000);
    }
    std::string Draw(Integer PageNo) {
        GI->ClearLog();
        P()->DrawPage(PageNo, PageNo, TRVTestGraphicInterface::FakeCanvas(0), true, false, false);
        return GI->LogText();
    }
};

TEST_F(DrawPageTest, FixedOrder) {
    P()->DocColor = 0xFFFFFFFF;
    Src->AddText(u"ab", 0, TRVTestStart::Para, 4);
    Src->AddText(u"cd");
    LayoutPrintable(P(), "0 | 1", 100);
    P()->Paginate(1000);
    // The paragraph group of item 0 is one line: its background fills the line, its frame
    // goes around the rectangle shrunk by 1 on the right and bottom.
    EXPECT_EQ(Draw(1),
        "FillRect 0,0,400,1000 brush=FFFFFFFF\n"
        "-- prepaint 1 inrange\n"
        "FillRectAlpha 0,0,20,100 color=FFFFFF00 opacity=255\n"
        "FillRect -1,-1,21,0 brush=FF000000\n"
        "FillRect -1,100,21,101 brush=FF000000\n"
        "FillRect 20,-1,21,101 brush=FF000000\n"
        "FillRect -1,-1,0,101 brush=FF000000\n"
        "TextOutWithDX 0,0 \"ab\" dx=10,10 xl=0,10\n"
        "TextOutWithDX 0,100 \"cd\" dx=10,10 xl=0,10\n"
        "-- postpaint 1 inrange\n");
}

TEST_F(DrawPageTest, PageStartingInsidePartUsesSecondShiftAfterIt) {
    Src->AddText(u"a");
    Src->AddText(u"b");
    Src->AddText(u"c");
    LayoutPrintable(P(), "0 | 1*2500 | 2", 100);
    rvtest::MakeTallDrawItem(P(), 1);
    P()->Paginate(1000);
    ASSERT_EQ(DumpPages(P()),
        "page 1: di 0 y=0 h=1000\n"
        "page 2: di 1 part 2 y=100 y2=1600 h=1000\n"
        "page 3: di 1 part 3 y=100 y2=2000 h=700\n");
    // Page 3: the item is placed with StartY (its top at 0), the line after it with StartY2,
    // directly under the 600-pixel last part.
    EXPECT_EQ(Draw(3),
        "-- prepaint 3 inrange\n"
        "TextOutWithDX 0,0 \"b\" dx=10 xl=0\n"
        "TextOutWithDX 0,600 \"c\" dx=10 xl=0\n"
        "-- postpaint 3 inrange\n");
}

TEST_F(DrawPageTest, PrintableItemRange) {
    P()->DocColor = 0xFFFFFFFF;
    for (const char16_t* s : {u"a", u"b", u"c", u"d"}) Src->AddText(s);
    LayoutPrintable(P(), "0 | 1 | 2 | 3", 100);
    P()->Paginate(200);
    P()->MinPrintedItemNo = 1;
    P()->MaxPrintedItemNo = 2;
    // Page 1 starts with item 0, outside the range: no background and item 0 is skipped.
    EXPECT_EQ(Draw(1), "-- prepaint 1\nTextOutWithDX 0,100 \"b\" dx=10 xl=0\n-- postpaint 1 inrange\n");
    // Page 2 starts inside the range; item 3 is after it and not drawn.
    EXPECT_EQ(Draw(2),
        "FillRect 0,0,400,1000 brush=FFFFFFFF\n-- prepaint 2 inrange\nTextOutWithDX 0,0 \"c\" dx=10 xl=0\n"
        "-- postpaint 2\n");
}

TEST_F(DrawPageTest, ParentDrawsBackAndEmptyBackground) {
    Src->AddText(u"a");
    LayoutPrintable(P(), "0", 100);
    P()->Paginate(1000);
    P()->DocColor = 0xFFFF0000;
    P()->ParentDrawsBack = true;
    const char* noBackground = "-- prepaint 1 inrange\nTextOutWithDX 0,0 \"a\" dx=10 xl=0\n-- postpaint 1 inrange\n";
    EXPECT_EQ(Draw(1), noBackground);
    P()->ParentDrawsBack = false;
    P()->DocColor = 0;
    EXPECT_EQ(Draw(1), noBackground);
}

TEST_F(DrawPageTest, PageBeyondTheLastGetsOnlyTheHooks) {
    P()->DocColor = 0xFFFFFFFF;
    Src->AddText(u"a");
    LayoutPrintable(P(), "0", 100);
    P()->Paginate(1000);
    // An empty page: the background and both hooks, in range.
    EXPECT_EQ(Draw(2), "FillRect 0,0,400,1000 brush=FFFFFFFF\n-- prepaint 2 inrange\n-- postpaint 2 inrange\n");
}

TEST_F(DrawPageTest, MissingStyleSheet) {
    Src->AddText(u"a");
    LayoutPrintable(P(), "0", 100);
    P()->Paginate(1000);
    Ctrl->SetStyle(nullptr);
    try {
        Draw(1);
        FAIL() << "no exception";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "Style of printable TRodoVuda component is not assigned");
    }
    EXPECT_EQ(GI->LogText(), "");
}

}  // namespace
}  // namespace printtest

namespace printtest {
namespace {

TEST_F(DrawPageTest, PicturesPrintAtDeviceResolution) {
    // A 20 x 10 picture on a page of twice the screen's resolution is printed 40 x 20, inside
    // its border (spacing 1 at the screen's resolution: 2 device pixels).
    auto pic = RVGetGraphicHandler()->CreateBitmap(20, 10, true, 0xFF20A040u);
    auto* item = new TRVGraphicItemInfo(Src.get(), pic.release(), rvvaBaseline);
    item->Spacing = 1;
    item->BorderWidth = 0;
    item->OuterHSpacing = item->OuterVSpacing = 0;
    Src->AddItemAsIs(u"", item);
    P()->PrnSad.ppixDevice = P()->PrnSad.ppiyDevice = 192;
    LayoutPrintable(P(), "0*24", 100);
    P()->Paginate(1000);
    EXPECT_EQ(Draw(1), "-- prepaint 1 inrange\nStretchDrawGraphic 2,2,42,22 smooth\n-- postpaint 1 inrange\n");
}

}  // namespace
}  // namespace printtest
