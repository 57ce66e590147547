// The print component's own page operations: pages saved as RVF through the hidden control,
// previews made into bitmaps (scaled, and at 100 % for a control's resolution), and margins
// taken from a document's parameters.
#include <QImage>

#include "PrintCompUtil.h"
#include "document/fmxRVDocParams.h"
#include "document/fmxRVMarker.h"
#include "fmx/Bitmap.h"
#include "fmx/GraphicsQt.h"
#include "foundation/fmxRVClasses.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestFormattedData.h"

namespace printcomptest {
namespace {

class PrintCompPagesTest : public PrintCompTest {
protected:
    // The source measures and draws with the platform's fonts (previews draw into bitmaps).
    void UseRealFonts() {
        Real = std::make_unique<TRVStyle>();
        while (Real->TextStyles()->Count() < 1) Real->TextStyles()->Add();
        while (Real->ParaStyles()->Count() < 1) Real->ParaStyles()->Add();
        Src->SetStyle(Real.get());
    }
    std::unique_ptr<TRVStyle> Real;  // outlives the source (freed after the fixture's TearDown)
    // The paragraphs "0", "1", ... (one line each).
    void AddNumbered(Integer Lines) {
        for (Integer k = 0; k < Lines; ++k) {
            const std::string n = std::to_string(k);
            Doc()->AddNLW(TRVUnicodeString(n.begin(), n.end()), 0, 0);
        }
    }
    // Page PageNo (or the pages from it on) saved by the component and loaded into a new
    // document: its paragraphs' texts, blank-separated; "failed" when saving failed.
    std::string SaveAndLoad(Integer PageNo, bool FromPage) {
        TRVMemoryStream stream;
        const bool ok = FromPage ? P->SaveFromPageAsRVF(&stream, PageNo) : P->SavePageAsRVF(&stream, PageNo);
        if (!ok) return "failed";
        EXPECT_FALSE(P->Data()->State.Contains(rvstSavingPage));
        stream.SetPosition(0);
        rvtest::TRVTestRootData loaded(Style.get());
        TRVColor color = 0;
        if (!loaded.LoadRVFFromStream(&stream, color, nullptr, nullptr)) return "not loaded";
        std::string s;
        for (Integer i = 0; i < loaded.ItemCount(); ++i) {
            const TRVUnicodeString& t = loaded.GetItemTextW(i);
            s += (s.empty() ? "" : " ") + std::string(t.begin(), t.end());
        }
        return s;
    }
};

TEST_F(PrintCompPagesTest, SavePageAsRVFHoldsThePage) {
    AddNumbered(130);  // 60 lines a page
    ASSERT_EQ(Format(), 3);
    std::string page3;
    for (Integer k = 120; k < 130; ++k) page3 += (page3.empty() ? "" : " ") + std::to_string(k);
    EXPECT_EQ(SaveAndLoad(3, false), page3);
    const std::string page2 = SaveAndLoad(2, false);
    EXPECT_EQ(page2.substr(0, 6), "60 61 ");
    EXPECT_EQ(page2.substr(page2.size() - 4), " 119");
    EXPECT_EQ(SaveAndLoad(2, true).substr(page2.size()), " " + page3);
}

// A saved page of a list carries the markers printed before it, so that a paragraph of a nested
// level numbers under its parent when the page is read with its layout: the printed document
// works with the source's marker list (it makes none of its own) and keeps the markers read
// before a page in a list that Clear frees.
TEST_F(PrintCompPagesTest, SavedPageCarriesTheMarkersBeforeIt) {
    fmxRVMarkerInitialization();  // list markers are read back
    TRVListInfo* list = Style->ListStyles()->Add();
    const char16_t* formats[] = {u"%0:s.", u"%0:s.%1:s."};
    for (const char16_t* f : formats) {
        TRVListLevel* level = list->Levels()->Add();
        level->SetListType(rvlstDecimal);
        level->SetFormatString(f);
    }
    // "1." then "1.1." ... "1.129.", one line each: page 2 starts with "1.60.".
    for (Integer k = 0; k < 130; ++k) {
        Doc()->SetListMarkerInfo(-1, 0, k == 0 ? 0 : 1, 1, 0, false);
        Doc()->AddNLW(u"h", 0, -1);
    }
    ASSERT_EQ(Format(), 3);
    TCustomMainPtblRVData* printed = P->Data();
    TRVMarkerList* source = Doc()->GetMarkers(false);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(printed->GetMarkers(true), source);
    EXPECT_EQ(rtl::ToUTF8(source->GetItem(60)->DisplayString), "1.60.");

    TRVMemoryStream stream;
    ASSERT_TRUE(P->SavePageAsRVF(&stream, 2));
    stream.SetPosition(0);
    TRVMarkerList prev;
    rvtest::TRVTestRootData loaded(Style.get());
    loaded.PrevMarkers = &prev;
    loaded.Props.RVFOptions.Include(rvfoLoadLayout);
    TRVColor color = 0;
    ASSERT_TRUE(loaded.LoadRVFFromStream(&stream, color, nullptr, nullptr));
    EXPECT_EQ(prev.Count(), 60);
    TRVMarkerList* read = loaded.GetMarkers(false);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 60);
    EXPECT_EQ(rtl::ToUTF8(read->GetItem(0)->DisplayString), "1.60.");
    EXPECT_EQ(rtl::ToUTF8(read->GetItem(59)->DisplayString), "1.119.");
    loaded.Clear();

    // The printed document's own list of preceding markers: made once, freed by Clear; the
    // source's list is left as it is.
    TRVMarkerList* before = printed->GetPrevMarkers();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(printed->GetPrevMarkers(), before);
    printed->Clear();
    EXPECT_EQ(Doc()->GetMarkers(false), source);
    EXPECT_EQ(source->Count(), 130);
    EXPECT_NE(printed->GetPrevMarkers(), nullptr);
}

TEST_F(PrintCompPagesTest, ScaledPreviewFillsTheBitmap) {
    UseRealFonts();
    AddNumbered(10);
    ASSERT_EQ(Format(), 1);
    fmx::TBitmap bmp(100, 141);
    P->MakeScaledPreview(1, &bmp);
    const QImage img = fmx::QtImage(bmp);
    // White paper over the whole bitmap, with the text's dark pixels in its top-left part.
    EXPECT_EQ(img.pixel(99, 140), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(50, 120), qRgb(255, 255, 255));
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x)
            if (qGray(img.pixel(x, y)) < 250) ++dark;  // small, smoothed text
    EXPECT_GT(dark, 0);
    // Nothing happens without a bitmap or for an empty one.
    P->MakeScaledPreview(1, nullptr);
    fmx::TBitmap empty;
    P->MakeScaledPreview(1, &empty);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(PrintCompPagesTest, PreviewAtTheControlsResolution) {
    UseRealFonts();
    AddNumbered(10);
    Format();
    // A control of the default resolution (96): the page's own size at 96 dpi.
    EXPECT_FLOAT_EQ(P->Preview100PercentWidth(static_cast<const rtl::TObject*>(nullptr)), 794);
    EXPECT_FLOAT_EQ(P->Preview100PercentHeight(static_cast<const rtl::TObject*>(nullptr)), 1123);
    fmx::TBitmap bmp(10, 10);
    P->MakePreview(1, &bmp, nullptr);
    EXPECT_EQ(bmp.Width(), 794);
    EXPECT_EQ(bmp.Height(), 1123);
    EXPECT_EQ(fmx::QtImage(bmp).pixel(700, 1000), qRgb(255, 255, 255));
}

TEST_F(PrintCompPagesTest, AssignDocParametersTakesMarginsAndThePage) {
    TRVDocParameters params(Style.get());
    params.Units = rvuInches;
    params.LeftMargin = 1;
    params.RightMargin = 0.5;
    params.TopMargin = 2;
    params.BottomMargin = 0.25;
    params.HeaderY = 0.4;
    params.FooterY = 0.3;
    params.PageWidth = 20;
    params.MirrorMargins = true;
    params.FacingPages = true;
    params.TitlePage = true;
    P->AssignDocParameters(&params);
    EXPECT_EQ(P->Units(), rvuMillimeters);
    EXPECT_NEAR(P->LeftMargin(), 25.4, 1e-4);
    EXPECT_NEAR(P->RightMargin(), 12.7, 1e-4);
    EXPECT_NEAR(P->TopMargin(), 50.8, 1e-4);
    EXPECT_NEAR(P->BottomMargin(), 6.35, 1e-4);
    EXPECT_NEAR(P->HeaderY(), 10.16, 1e-4);
    EXPECT_NEAR(P->FooterY(), 7.62, 1e-4);
    EXPECT_TRUE(P->MirrorMargins());
    EXPECT_TRUE(P->FacingPages());
    EXPECT_TRUE(P->TitlePage());
    // The page: 20 x 11.69 inches (the default height), at the virtual printer's 96 dpi.
    EXPECT_EQ(P->VirtualPrinter.PageWidth, 1920);
    EXPECT_EQ(P->VirtualPrinter.PageHeight, 1123);
    EXPECT_NEAR(P->PaperWidthPt, 1440, 1e-3);
    EXPECT_NEAR(P->PaperHeightPt, 841.89, 1e-2);
    P->AssignDocParameters(nullptr);              // nothing to take
    EXPECT_NEAR(P->LeftMargin(), 25.4, 1e-4);
    EXPECT_EQ(P->VirtualPrinter.PageWidth, 1920);
}

// The page size and orientation of the parameters: the sides as given, turned for a landscape
// page given higher than wide; a side not given, or beyond 200 inches, is the default page's
// (A4), whatever page was taken before (here a Letter landscape page).
TEST_F(PrintCompPagesTest, AssignDocParametersPageSizeAndOrientation) {
    const struct {
        TRVUnits Units;
        double W, H;
        TRVPrinterOrientation Orientation;
        Integer PPI, PageW, PageH;  // the virtual printer's resolution and the page it gets
        double PaperW, PaperH;
    } cases[] = {
        {rvuInches, 11, 8.5, rvpoLandscape, 0, 1056, 816, 792, 612},      // Letter landscape
        {rvuInches, 8.5, 11, rvpoLandscape, 0, 1056, 816, 792, 612},      // given portrait: turned
        {rvuInches, 8.5, 11, rvpoPortrait, 0, 816, 1056, 612, 792},
        {rvuInches, 11, 8.5, rvpoPortrait, 0, 1056, 816, 792, 612},       // wide sides stay wide
        {rvuMillimeters, 210, 297, rvpoPortrait, 600, 4961, 7016, 595.28, 841.89},  // A4 at 600 dpi
        {rvuPoints, 0, 792, rvpoPortrait, 0, 794, 1056, 595.28, 792},      // no width: A4's
        {rvuPoints, 0, 792, rvpoLandscape, 0, 1056, 794, 792, 595.28},     // no width, turned
        {rvuPoints, 612, -5, rvpoPortrait, 0, 816, 1123, 612, 841.89},     // no height: A4's
        {rvuInches, 0, 0, rvpoPortrait, 0, 794, 1123, 595.28, 841.89},     // no page: A4
        {rvuInches, 300, 8, rvpoPortrait, 0, 794, 768, 595.28, 576},       // beyond the bound
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        P->VirtualPrinter.PixelsPerInch = c.PPI;
        P->VirtualPrinter.PageWidth = 1056;
        P->VirtualPrinter.PageHeight = 816;
        P->PaperWidthPt = 792;
        P->PaperHeightPt = 612;
        TRVDocParameters params(Style.get());
        params.ConvertToUnits(c.Units);
        params.PageWidth = TRVLength(c.W);
        params.PageHeight = TRVLength(c.H);
        params.Orientation = c.Orientation;
        P->AssignDocParameters(&params);
        EXPECT_EQ(P->VirtualPrinter.PageWidth, c.PageW);
        EXPECT_EQ(P->VirtualPrinter.PageHeight, c.PageH);
        EXPECT_NEAR(P->PaperWidthPt, c.PaperW, 1e-2);
        EXPECT_NEAR(P->PaperHeightPt, c.PaperH, 1e-2);
    }
}

}  // namespace
}  // namespace printcomptest
