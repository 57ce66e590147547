// The print component: defaults and units, formatting a viewer's document into pages with the
// virtual printer, the page queries over the printed item range, footnotes at the bottom of
// their pages, endnotes after the text, and the geometry of pages and previews.
#include <cmath>

#include "PrintCompUtil.h"

namespace printcomptest {
namespace {

TEST_F(PrintCompTest, Defaults) {
    TRVPrint p;
    EXPECT_EQ(p.MinPrintedItemNo, 0);
    EXPECT_EQ(p.MaxPrintedItemNo, -1);
    EXPECT_EQ(p.PageNoFromNumber, 1);
    EXPECT_TRUE(p.PreviewCorrection);
    EXPECT_EQ(p.ColorMode(), rvcmPrinterColor);
    EXPECT_EQ(p.Units(), rvuMillimeters);
    EXPECT_EQ(p.LeftMargin(), 20);
    EXPECT_EQ(p.BottomMargin(), 20);
    EXPECT_EQ(p.HeaderY(), 10);
    EXPECT_EQ(p.UnitsPixelsPerInch(), 96);
    EXPECT_FALSE(p.VirtualPrinter.Active);
    EXPECT_EQ(p.VirtualPrinter.PageWidth, 794);
    EXPECT_EQ(p.VirtualPrinter.PageHeight, 1123);
    EXPECT_EQ(p.VirtualPrinter.PixelsPerInch, 0);
    EXPECT_EQ(p.VirtualPrinter.GetActualPixelsPerInchX(), 96);
    EXPECT_EQ(p.BestDPI.X, 600);
    EXPECT_EQ(p.BestDPI.Y, 600);
    EXPECT_FALSE(p.Ready);
    EXPECT_EQ(p.PagesCount(), 0);
    EXPECT_EQ(p.GetDispPageNo(3), 3);
    p.PageNoFromNumber = 10;
    EXPECT_EQ(p.GetDispPageNo(3), 12);
    EXPECT_TRUE(p.rv()->Flags.Contains(rvflPrinting));
    EXPECT_FALSE(p.rv()->Flags.Contains(rvflUseJumps));
}

TEST_F(PrintCompTest, MarginsInUnits) {
    TRVPrint p;
    p.SetUnits(rvuInches);
    p.SetLeftMarginMM(25);
    EXPECT_NEAR(p.LeftMargin(), 25 / 25.4, 1e-5);
    EXPECT_EQ(p.LeftMarginMM(), 25);
    // Round trips through other units keep the millimetres.
    const TRVUnits units[] = {rvuCentimeters, rvuPoints, rvuPicas, rvuPixels, rvuMillimeters, rvuInches};
    p.SetTopMarginMM(13);
    p.SetHeaderYMM(7);
    for (TRVUnits u : units) {
        p.ConvertToUnits(u);
        EXPECT_EQ(p.Units(), u);
        EXPECT_EQ(p.LeftMarginMM(), 25) << int(u);
        EXPECT_EQ(p.TopMarginMM(), 13) << int(u);
        EXPECT_EQ(p.HeaderYMM(), 7) << int(u);
    }
    p.ConvertToUnits(rvuMillimeters);
    EXPECT_NEAR(p.LeftMargin(), 25, 1e-4);
}

TEST_F(PrintCompTest, FormatsThePagesOfTheSource) {
    AddLines(130);
    EXPECT_EQ(Format(), 3);
    EXPECT_TRUE(P->Ready);
    EXPECT_EQ(P->PagesCount(), 3);
    EXPECT_EQ(rvtest::DumpPages(P->Data()),
        "page 1: di 0 y=0 h=960\n"
        "page 2: di 60 y=960 h=960\n"
        "page 3: di 120 y=1920 h=160\n");
    EXPECT_EQ(P->FormattingID, 1);
    EXPECT_EQ(EndnotePages(), "-");
    EXPECT_EQ(P->rv()->FFootnotes, nullptr);
    // The first item of each page; beyond the pages nothing.
    std::string firsts;
    for (Integer pg = 1; pg <= 4; ++pg) {
        Integer item = 0, offs = 0;
        P->GetFirstItemOnPage(pg, item, offs);
        firsts += std::to_string(item) + " ";
    }
    EXPECT_EQ(firsts, "0 60 120 -1 ");
}

TEST_F(PrintCompTest, NoPrinterLeavesNoStalePages) {
    AddLines(70);
    EXPECT_EQ(Format(), 2);
    P->VirtualPrinter.Active = false;
    if (!fmx::TPrinter::Printer()) {
        EXPECT_EQ(P->FormatPages(), 0);
        EXPECT_FALSE(P->Ready);
        EXPECT_EQ(P->PagesCount(), 0);
        EXPECT_EQ(Draw(1), "");
    }
    // A page of no size formats nothing.
    P->VirtualPrinter.Active = true;
    P->VirtualPrinter.PageHeight = 0;
    EXPECT_EQ(P->FormatPages(), 0);
    EXPECT_FALSE(P->Ready);
}

TEST_F(PrintCompTest, PagesOfAChangedDocumentAreNotDrawn) {
    AddLines(70);
    Format();
    EXPECT_NE(Draw(2), "");
    // Items deleted after formatting: the pages' draw items would refer past the end.
    Doc()->DeleteItems(3, Doc()->ItemCount() - 3);
    EXPECT_EQ(Draw(2), "");
    EXPECT_EQ(Draw(1), "");
    Format();
    EXPECT_EQ(P->PagesCount(), 1);
    EXPECT_NE(Draw(1), "");
}

TEST_F(PrintCompTest, FormattingIDWraps) {
    AddLines(1);
    P->AssignSource(Src.get());
    P->FormattingID = 9998;
    P->FormatPages();
    EXPECT_EQ(P->FormattingID, 9999);
    const auto gen = P->FormattingGeneration;
    P->FormatPages();
    EXPECT_EQ(P->FormattingID, 0);
    EXPECT_EQ(P->FormattingGeneration, gen + 1);
}

TEST_F(PrintCompTest, PrintedItemRange) {
    AddLines(130);
    struct Case {
        Integer Min, Max, First, Last;
    } cases[] = {
        {0, -1, 1, 3},
        {61, -1, 2, 3},
        {130, -1, 4, 3},  // past the end: nothing is printed
        {0, 59, 1, 1},
        {0, 60, 1, 2},
        {0, 129, 1, 3},
    };
    for (const Case& c : cases) {
        P->MinPrintedItemNo = c.Min;
        P->MaxPrintedItemNo = c.Max;
        Format();
        EXPECT_EQ(P->FirstPageNo(), c.First) << c.Min << ".." << c.Max;
        EXPECT_EQ(P->LastPageNo(), c.Last) << c.Min << ".." << c.Max;
    }
    // Pages outside the range draw nothing.
    P->MinPrintedItemNo = 61;
    P->MaxPrintedItemNo = -1;
    Format();
    EXPECT_EQ(Draw(1), "");
    EXPECT_NE(Draw(2), "");
}

TEST_F(PrintCompTest, Geometry) {
    AddLines(1);
    Format();
    EXPECT_FLOAT_EQ(P->GetPageWidthPix(), 794);
    EXPECT_FLOAT_EQ(P->GetPageHeightPix(), 1123);
    EXPECT_FLOAT_EQ(P->Preview100PercentWidth(), 794);
    EXPECT_FLOAT_EQ(P->Preview100PercentWidth(192), 1588);
    // The text area of a page drawn at half size from (10, 10): margins of 75.59 pixels.
    GI->ClearLog();
    P->DrawMarginsRect(TRVTestGraphicInterface::FakeCanvas(0), fmx::TRectF{10, 10, 407, 571.5f}, 1);
    EXPECT_EQ(GI->LogText(), "Rectangle 47.795273,47.795277,369.2047,533.7047 pen=FF000000 w=1 solid brush=FFFFFFFF\n");
    // At 300 dpi the page has 300/96 as many device pixels and the same size at 100 per cent.
    P->VirtualPrinter.PixelsPerInch = 300;
    P->VirtualPrinter.PageWidth = 2480;
    P->VirtualPrinter.PageHeight = 3508;
    Format();
    EXPECT_FLOAT_EQ(P->GetPageWidthPix(), 2480);
    EXPECT_FLOAT_EQ(P->Preview100PercentWidth(), 793.6f);
    EXPECT_FLOAT_EQ(P->Preview100PercentHeight(), 3508 * 96 / 300.f);
}

}  // namespace
}  // namespace printcomptest
