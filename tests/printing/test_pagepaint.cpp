// Drawing a whole page of the main printable document on the recording canvas: the fixed paint
// order (background, the prepaint event, header, footer, boxes below the text, the text,
// footnotes and their separator, boxes above the text, the postpaint event), the print area
// clipped between the two events, boxes of an unprinted anchor left out.
#include "PageLayoutUtil.h"

#include <QImage>

#include "document/fmxRVLabelItem.h"
#include "fmx/Canvas.h"

namespace pagelayouttest {
namespace {

class PagePaintTest : public PageLayoutTest {
protected:
    void SetUp() override {
        PageLayoutTest::SetUp();
        // A small page at 96 dpi in pixels: 400 x 300, margins of 40, header and footer 20 from
        // the edges; a note separator band 8 high.
        M()->Print.VirtualPrinterPixelsPerInch = 96;
        M()->Print.VirtualPrinterPageWidth = 400;
        M()->Print.VirtualPrinterPageHeight = 300;
        M()->Print.Units = rvuPixels;
        M()->Print.NoteSeparatorHeight = 8;
        SetMargins(40, 40, 40, 40);
        M()->HeaderY = 20;
        M()->FooterY = 20;
        auto log = [this](const char* What) {
            return [this, What](rtl::TObject*, Integer PageNo, TRVFMXCanvas*, bool, const fmx::TRectF& PageRect,
                       const fmx::TRectF& Area) {
                auto n = [](TRVCoord V) { return RVTestNum(std::round(V * 100) / 100); };
                GI->Log.push_back(std::string("-- ") + What + " " + std::to_string(PageNo) + " page " +
                                  n(PageRect.Right) + "x" + n(PageRect.Bottom) + " area " + n(Area.Left) + "," +
                                  n(Area.Top) + "," + n(Area.Right) + "," + n(Area.Bottom));
            };
        };
        M()->Print.OnPagePrepaint = log("prepaint");
        M()->Print.OnPagePostpaint = log("postpaint");
    }
    TRVTextBoxItemInfo* Box(const char16_t* Text, TRVFloatPositionInText Where, TRVColor Color) {
        auto* box = AddBox<TRVTextBoxItemInfo>(Src.get(), Text);
        box->BoxProperties()->Border()->SetStyle(rvbNone);
        box->BoxProperties()->Border()->BorderOffsets()->SetAll(0);
        box->BoxProperties()->Background()->BorderOffsets()->SetAll(0);
        box->BoxProperties()->Background()->SetColor(Color);
        box->BoxProperties()->SetWidth(50);
        box->BoxPosition()->SetHorizontalAnchor(rvhanPage);
        box->BoxPosition()->SetVerticalAnchor(rvvanPage);
        box->BoxPosition()->SetHorizontalOffset(Where == rvpitBelowText ? 0 : 300);
        box->BoxPosition()->SetPositionInText(Where);
        return box;
    }
};

TEST_F(PagePaintTest, PaintOrder) {
    MakeHF(M()->Header, 1, u"H");
    MakeHF(M()->Footer, 1, u"F");
    Src->AddText(u"body");
    AddFootnote(u"note");
    Box(u"back", rvpitBelowText, 0xFFFFFF00);
    Box(u"front", rvpitAboveText, 0xFF00FFFF);
    M()->Print.ClipMargins = true;
    ASSERT_EQ(FormatAll(), 1);
    // The footnote's reference mark is drawn with the text (clipped to itself); the note sits
    // above the bottom margin, under a separator a third of the text area wide.
    EXPECT_EQ(Draw(1),
        "-- prepaint 1 page 400x300 area 40,40,360,260\n"
        "TextOutWithDX 40,20 \"H\" dx=10 xl=0\n"
        "TextOutWithDX 40,264 \"F\" dx=10 xl=0\n"
        "FillRectAlpha 0,0,51,17 color=FFFFFF00 opacity=255\n"
        "SaveCanvasState 1\n"
        "IntersectClipRect 0,0,50,16\n"
        "TextOutWithDX 0,0 \"back\" dx=10,10,10,10 xl=0,10,20,30\n"
        "RestoreCanvasState 1\n"
        "SaveCanvasState 2\n"
        "IntersectClipRect 40,40,360,260\n"
        "TextOutWithDX 40,40 \"body\" dx=10,10,10,10 xl=0,10,20,30\n"
        "SaveCanvasState 3\n"
        "IntersectClipRect 40,56,50,72\n"
        "TextOut 40,56 \"1\" bg=10x16 brush=none font=FF000000\n"
        "RestoreCanvasState 3\n"
        "RestoreCanvasState 2\n"
        "TextOutWithDX 40,244 \"note\" dx=10,10,10,10 xl=0,10,20,30\n"
        "FillRect 44,239.5,138.66666,240.5 brush=FF808080\n"
        "FillRectAlpha 300,0,351,17 color=FF00FFFF opacity=255\n"
        "SaveCanvasState 4\n"
        "IntersectClipRect 300,0,350,16\n"
        "TextOutWithDX 300,0 \"front\" dx=10,10,10,10,10 xl=0,10,20,30,40\n"
        "RestoreCanvasState 4\n"
        "-- postpaint 1 page 400x300 area 40,40,360,260\n");
}

TEST_F(PagePaintTest, UnprintedItems) {
    MakeHF(M()->Header, 1, u"H");
    Src->AddText(u"body");
    AddFootnote(u"note");
    Box(u"back", rvpitBelowText, 0xFFFFFF00);
    Box(u"front", rvpitAboveText, 0xFF00FFFF);
    // Items 0 (the text) and 1 (the note's reference) are printed, the boxes' anchors are not:
    // the boxes are left out; the header is drawn because the page's first item is printed.
    M()->Print.MaxPrintedItemNo = 1;
    ASSERT_EQ(FormatAll(), 1);
    const std::string all = Draw(1);
    EXPECT_NE(all.find("\"H\""), std::string::npos);
    EXPECT_NE(all.find("\"note\""), std::string::npos);
    EXPECT_EQ(all.find("\"back\""), std::string::npos);
    EXPECT_EQ(all.find("\"front\""), std::string::npos);
    // A page whose first item is not printed has no header and no footnote.
    M()->Print.MinPrintedItemNo = 2;
    M()->Print.MaxPrintedItemNo = -1;
    const std::string none = Draw(1);
    EXPECT_EQ(none.find("\"H\""), std::string::npos);
    EXPECT_EQ(none.find("\"note\""), std::string::npos);
    EXPECT_NE(none.find("\"front\""), std::string::npos);
}

// A label printed as one "#" per page number (a stand-in for a page-number field).
class TPageLabel : public TRVLabelItemInfo {
public:
    using TRVLabelItemInfo::TRVLabelItemInfo;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override {
        return Prop == rvbpHasPrintingWidth || TRVLabelItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
    TRVUnicodeString GetTextForPrinting(TCustomRVData*, TRVDrawLineInfo*, Integer, Integer PageNo) override {
        return TRVUnicodeString(static_cast<size_t>(std::max(PageNo, 0)), u'#');
    }
};

TEST_F(PagePaintTest, FootersAreMeasuredForTheirPage) {
    // Header and footer hold a page label; each is measured again for the page it is drawn on,
    // so the footer's label is as wide as the page's number, as the header's is.
    for (const auto& slot : {&M()->Header, &M()->Footer}) {
        TRVHeaderFooterRVData* hf = MakeHF(*slot, 1, u"P");
        TCustomRVData* src = hf->GetSourceRVDataForPrinting();
        auto* label = new TPageLabel(src, 0, u"#");
        label->SetSameAsPrev(true);
        src->AddItem(u"", label);
    }
    for (int k = 0; k < 3; ++k) {
        const Integer no = Src->AddText(u"x");
        if (k) Src->GetItem(no)->SetPageBreakBefore(true);
    }
    ASSERT_EQ(FormatAll(), 3);
    // Drawing measures on the page's canvas (the printer canvas is released after formatting).
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas platformCanvas(&image, fmx::ckImage);
    GI->SetPlatformCanvas(Canvas(), &platformCanvas);
    for (Integer p : {3, 1, 2}) {
        SCOPED_TRACE(p);
        Draw(p);
        for (TRVHeaderFooterRVData* hf : {M()->Header.get(), M()->Footer.get()}) {
            ASSERT_EQ(hf->DrawItems->Count(), 2);
            EXPECT_EQ(hf->DrawItems->Get(1)->Width, 10 * p);
        }
    }
}

}  // namespace
}  // namespace pagelayouttest
