// Page geometry of the main printable document at 600 dpi: margins from millimetres, page kinds
// with their headers and footers, headers and footers that push the text area, and the
// arithmetic of page shifts and endnote ends.
#include "PageLayoutUtil.h"

namespace pagelayouttest {
namespace {

std::string Margins(const fmx::TRectF& R) {
    return MM(R.Left) + " " + MM(R.Top) + " " + MM(R.Right) + " " + MM(R.Bottom);
}

struct TMarginCase {
    const char* Name;
    TRVLength L, T, R, B;
    TRVCoord PageWidth, PageHeight;  // device pixels
    TRVFixMarginsMode Mode;
    const char* Expected;  // "left top right bottom h=content height" in mm; "mir=" mirrored left
};

TEST_F(PageLayoutTest, MarginTable) {
    const TMarginCase cases[] = {
        {"plain A4", 20, 20, 20, 20, 4960, 7016, rvfmmAutoCorrect, "20 20 20 20 h=257.01 mir=20"},
        {"negative left moves into the right", -5, 20, 20, 20, 4960, 7016, rvfmmAutoCorrect,
            "0 20 15 20 h=257.01 mir=20"},
        {"negative top moves into the bottom", 20, -5, 20, 20, 4960, 7016, rvfmmAutoCorrect,
            "20 0 20 15 h=282.01 mir=20"},
        {"a negative right margin becomes 0", 20, 20, -5, 20, 4960, 7016, rvfmmAutoCorrect, "20 20 0 20 h=257.01 mir=0"},
        {"no correction", -5, 20, 20, 20, 4960, 7016, rvfmmIgnore, "-5 20 20 20 h=257.01 mir=20"},
        // The page is 209.97 mm wide: the right margin is cut to what the left leaves, then the
        // mirrored pair (the right margin's 100 mm as the left, the left as the right) cuts the
        // left one.
        {"margins wider than the page are cut", 150, 200, 100, 200, 4960, 7016, rvfmmAutoCorrect,
            "109.97 200 59.97 97.01 h=0 mir=100"},
        {"a top margin below the page", 20, 400, 20, 20, 4960, 7016, rvfmmAutoCorrect, "20 297.01 20 0 h=0 mir=20"},
        {"a page of no size", 20, 20, 20, 20, 0, 0, rvfmmAutoCorrect, "0 0 0 0 h=0 mir=0"},
        {"a negative page size", 20, 20, 20, 20, -100, -100, rvfmmAutoCorrect, "0 0 0 0 h=0 mir=0"},
    };
    for (const TMarginCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetMargins(c.L, c.T, c.R, c.B);
        M()->Print.VirtualPrinterPageWidth = c.PageWidth;
        M()->Print.VirtualPrinterPageHeight = c.PageHeight;
        M()->Print.FixMarginsMode = c.Mode;
        Prepare();
        EXPECT_EQ(Margins(M()->TmpMNormal) + " h=" + MM(M()->ContentHeightNormal) + " mir=" + MM(M()->TmpLMMir),
            c.Expected);
        EXPECT_GE(M()->ContentHeightNormal, 0);
        EXPECT_GE(Ctrl->ClientWidth(), 0);
    }
}

struct THFCase {
    const char* Name;
    Integer HeaderLines, FooterLines;  // 0: none; each line is 16 device pixels
    const char* Expected;  // "top bottom" margins and the header and footer tops, device pixels
};

TEST_F(PageLayoutTest, HeadersAndFootersPushTheTextArea) {
    // Margins 20 mm (472.44 px); header and footer 10 mm (236.22 px) from the page edges.
    const THFCase cases[] = {
        {"none", 0, 0, "472.44 472.44 h=6071.12"},
        {"short header and footer leave the margins", 10, 10, "472.44 472.44 h=6071.12 ht=236.22 ft=6619.78"},
        {"a tall header pushes the text down", 20, 0, "556.22 472.44 h=5987.34 ht=236.22"},
        {"a tall footer pushes the text up", 0, 20, "472.44 556.22 h=5987.34 ft=6459.78"},
        {"a header taller than the page leaves no room", 500, 0, "7016 0 h=0 ht=236.22"},
    };
    for (const THFCase& c : cases) {
        SCOPED_TRACE(c.Name);
        M()->Header.reset();
        M()->Footer.reset();
        if (c.HeaderLines) MakeHF(M()->Header, c.HeaderLines);
        if (c.FooterLines) MakeHF(M()->Footer, c.FooterLines);
        Prepare();
        std::string s = RVTestNum(std::round(M()->TmpMNormal.Top * 100) / 100) + " " +
                        RVTestNum(std::round(M()->TmpMNormal.Bottom * 100) / 100) + " h=" +
                        RVTestNum(std::round(M()->ContentHeightNormal * 100) / 100);
        if (M()->Header) s += " ht=" + RVTestNum(std::round(M()->Header->Top * 100) / 100);
        if (M()->Footer) s += " ft=" + RVTestNum(std::round(M()->Footer->Top * 100) / 100);
        EXPECT_EQ(s, c.Expected);
    }
}

TEST_F(PageLayoutTest, HeaderTallerThanThePageStillPaginates) {
    // No room for text on any page: pagination still moves forward, one line a page.
    for (int k = 0; k < 3; ++k) Src->AddText(u"x");
    MakeHF(M()->Header, 500);
    EXPECT_EQ(FormatAll(), 3);
    EXPECT_EQ(M()->ContentHeightNormal, 0);
}

struct TKindCase {
    bool Facing, Title, FirstHeader, Mirror;
    const char* Expected;  // per page: header and footer names, the text area's left and top
};

TEST_F(PageLayoutTest, PageKindTable) {
    // Headers N (1 line), E (2 lines), F (3 lines) 10 mm from the top; a 5 mm top margin, so the
    // text starts under the header: 236.22 + 16, 32 or 48 px. Left margin 10 mm, right 30 mm.
    const TKindCase cases[] = {
        {false, false, true, false, "1:N/n 236.22,252.22 | 2:N/n 236.22,252.22 | 3:N/n 236.22,252.22"},
        {true, false, true, false, "1:N/n 236.22,252.22 | 2:E/e 236.22,268.22 | 3:N/n 236.22,252.22"},
        {false, true, true, false, "1:F/f 236.22,284.22 | 2:N/n 236.22,252.22 | 3:N/n 236.22,252.22"},
        {true, true, true, false, "1:F/f 236.22,284.22 | 2:E/e 236.22,268.22 | 3:N/n 236.22,252.22"},
        // A title page without a header of its own has none, though a normal header exists; its
        // top margin stays as set (5 mm).
        {true, true, false, false, "1:-/- 236.22,118.11 | 2:E/e 236.22,268.22 | 3:N/n 236.22,252.22"},
        // Mirror margins: even pages start their text at the right margin's width.
        {false, false, true, true, "1:N/n 236.22,252.22 | 2:N/n 708.66,252.22 | 3:N/n 236.22,252.22"},
    };
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        M()->Print.FacingPages = c.Facing;
        M()->Print.TitlePage = c.Title;
        M()->Print.MirrorMargins = c.Mirror;
        SetMargins(10, 5, 30, 20);
        MakeHF(M()->Header, 1);
        MakeHF(M()->EvenPagesHeader, 2);
        MakeHF(M()->Footer, 1);
        MakeHF(M()->EvenPagesFooter, 1);
        if (c.FirstHeader) {
            MakeHF(M()->FirstPageHeader, 3);
            MakeHF(M()->FirstPageFooter, 1);
        } else {
            M()->FirstPageHeader.reset();
            M()->FirstPageFooter.reset();
        }
        Prepare();
        auto name = [&](TRVHeaderFooterRVData* d, bool Header) -> std::string {
            if (!d) return "-";
            std::string n = d == M()->Header.get() || d == M()->Footer.get()                   ? "N"
                            : d == M()->EvenPagesHeader.get() || d == M()->EvenPagesFooter.get() ? "E"
                                                                                                 : "F";
            if (!Header) n[0] = static_cast<char>(n[0] - 'A' + 'a');
            return n;
        };
        std::string s;
        for (Integer p = 1; p <= 3; ++p) {
            if (p > 1) s += " | ";
            s += std::to_string(p) + ":" + name(M()->GetHeaderForPage(p), true) + "/" +
                 name(M()->GetFooterForPage(p), false) + " " +
                 RVTestNum(std::round(M()->GetPrintableAreaLeft(p) * 100) / 100) + "," +
                 RVTestNum(std::round(M()->GetPrintableAreaTop(p) * 100) / 100);
        }
        EXPECT_EQ(s, c.Expected);
    }
}

TEST_F(PageLayoutTest, PageShiftAndEndAt) {
    // 20 lines of 16 px; the page has room for 6 lines (96 px content height from the margins),
    // less the print component's StartAt on the first page and the document's own top and
    // bottom margins (10 screen px each: 62.5 device px) on every page.
    for (int k = 0; k < 20; ++k) Src->AddText(u"x");
    SetMargins(0, 0, 0, 0);
    M()->Print.VirtualPrinterPageHeight = 96 + 125;
    M()->FTopMarginPix = M()->FBottomMarginPix = 10;
    M()->Print.StartAt = 32;
    FormatAll();
    // Page 1 takes 4 lines (96 - 32 = 64 px), the next pages 6 lines each.
    std::string pages;
    for (Integer p = 1; p <= M()->Pages->Count(); ++p)
        pages += std::to_string(M()->Pages->Items(p - 1)->StartDrawItemNo) + " ";
    EXPECT_EQ(pages, "0 4 10 16 ");
    // Page 1 is shifted by its top margin, the document's own margin and StartAt; page 2 only
    // by the first two.
    EXPECT_EQ(M()->GetPageShiftY(1, 1), 0 - 62.5f - 32);
    EXPECT_EQ(M()->GetPageShiftY(2, 2), 64 - 62.5f);
    // EndAt: the height used on the last page (4 lines), without StartAt on a later page.
    EXPECT_EQ(M()->Print.EndAt, 64);
    // A document that fits on its first page ends StartAt lower.
    Src->Clear();
    Src->AddText(u"x");
    Src->AddText(u"y");
    FormatAll();
    EXPECT_EQ(M()->Pages->Count(), 1);
    EXPECT_EQ(M()->Print.EndAt, 32 + 32);
}

TEST_F(PageLayoutTest, InvalidPageNumbers) {
    Src->AddText(u"x");
    FormatAll();
    for (Integer p : {0, 2, -1}) {
        try {
            M()->CheckPageNo(p);
            ADD_FAILURE() << p;
        } catch (const ERodoVudaError& e) {
            EXPECT_STREQ(e.what(), "Invalid page number is specified for printing");
        }
    }
    M()->CheckPageNo(1);
    // Drawing page 0 draws nothing at all.
    EXPECT_EQ(Draw(0), "");
}

TEST_F(PageLayoutTest, EndnoteEndAt) {
    // An endnote that starts 300 px down its first page and continues 20 px down later pages,
    // on pages of 1000 px and lines of 100 px.
    struct TCase {
        Integer Lines;
        const char* Pages;
        TRVCoord EndAt;
    };
    const TCase cases[] = {
        // 7 lines fit under the first 300 px; the rest go 9 to a page. EndAt counts from the
        // top of the last page: 9 lines + NextStartAt.
        {25, "0 7 16 ", 900 + 20},
        // A note that fits on its first page ends StartAt lower.
        {5, "0 ", 500 + 300},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lines);
        TRVTestFormattedData* src = MakeSource(c.Lines);
        TRVEndnotePtblRVData note(Ctrl.get());
        note.SetSourceRVData(src);
        note.StartAt = 300;
        note.NextStartAt = 20;
        std::string layout;
        for (Integer k = 0; k < c.Lines; ++k) layout += (k ? " | " : "") + std::to_string(k);
        rvtest::LayoutPrintable(&note, layout, 100);
        note.Paginate(1000);
        std::string pages;
        for (Integer p = 1; p <= note.Pages->Count(); ++p)
            pages += std::to_string(note.Pages->Items(p - 1)->StartDrawItemNo) + " ";
        EXPECT_EQ(pages, c.Pages);
        EXPECT_EQ(note.EndAt, c.EndAt);
        // Its first page starts StartAt under the main document's top margin, later pages
        // NextStartAt under it.
        const TRVCoord top = M()->GetTmpMForPage(1).Top + M()->TmpTMPix;
        EXPECT_EQ(note.GetPageShiftY(1, 1), -top - 300);
        if (note.Pages->Count() > 1) EXPECT_EQ(note.GetPageShiftY(2, 2), note.Pages->Items(1)->StartY - top - 20);
    }
}

TEST_F(PageLayoutTest, RectangleDocumentAnswers) {
    TRVTestFormattedData* src = MakeSource(1);
    // Without a printable parent: no transparent drawing and no metafile settings.
    TRectPtblRVData orphan(Ctrl.get(), src, nullptr);
    EXPECT_FALSE(orphan.AllowTransparentDrawing());
    EXPECT_FALSE(orphan.GetNoMetafiles());
    EXPECT_EQ(orphan.MetafilePixelsPerInch(), 0);
    EXPECT_EQ(orphan.GetAbsoluteRootData(), &orphan);
    // Inside the main document: its settings, resolutions and colour mode.
    M()->FNoMetafiles = true;
    M()->FMetafilePixelsPerInch = 300;
    M()->ColorMode = rvcmGrayScale;
    M()->PrnSad.ppiyDevice = 600;
    TRectPtblRVData inside(Ctrl.get(), src, M());
    EXPECT_TRUE(inside.AllowTransparentDrawing());
    EXPECT_TRUE(inside.GetNoMetafiles());
    EXPECT_EQ(inside.MetafilePixelsPerInch(), 300);
    EXPECT_EQ(inside.GetColorMode(), rvcmGrayScale);
    TRVScreenAndDevice sad;
    inside.InitScreenAndDevice(nullptr, sad);
    EXPECT_EQ(sad.ppiyDevice, 600);
    EXPECT_EQ(inside.GetAbsoluteRootData(), M());
    // A header made on another style sheet measures with its own document's.
    TRVStyle other;
    src->SetRVStyle(&other);
    TRVHeaderFooterRVData header(Ctrl.get(), src, M());
    EXPECT_EQ(header.GetRVStyle(), &other);
    // Footnotes referenced from a header or footer are not collected for the page.
    EXPECT_TRUE(header.IgnoreFootnotes());
    EXPECT_FALSE(M()->IgnoreFootnotes());
    src->SetRVStyle(Style());
}

}  // namespace
}  // namespace pagelayouttest
