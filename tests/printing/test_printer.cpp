// The printer seen by the print component: a fake printer that records what is printed stands
// in for the system's (build machines have none); the resolution asked of a printer without
// one; the print classes created by name; the viewer's soft page breaks from the component.
#include <cmath>
#include <string>
#include <vector>

#include "PrintCompUtil.h"
#include "document/fmxRVDocParams.h"
#include "rtl/Persistence.h"

namespace printcomptest {
namespace {

// A printer that records the document: the pages begun and the copies asked.
class TFakePrinter : public fmx::TPrinter {
public:
    std::vector<fmx::TPoint> Res{{300, 300}, {600, 600}, {1200, 1200}};
    Integer Active = -1, Copies_ = 1, Pages = 0;
    String Title_;
    std::vector<std::string> Log;
    std::vector<fmx::TPoint> Resolutions() const override { return Res; }
    Integer ActiveDPIIndex() const override { return Active; }
    void SetActiveDPIIndex(Integer Index) override { Active = Index; }
    void SelectDPI(Integer X, Integer Y) override {
        for (size_t k = 0; k < Res.size(); ++k)
            if (Res[k].X == X && Res[k].Y == Y) Active = static_cast<Integer>(k);
    }
    fmx::TPoint DPI() const override {
        return Active < 0 ? fmx::TPoint{0, 0} : Res[static_cast<size_t>(Active)];
    }
    Integer PageWidth() const override { return DPI().X * 8; }
    Integer PageHeight() const override { return DPI().Y * 11; }
    Integer Copies() const override { return Copies_; }
    void SetCopies(Integer V) override { Copies_ = V; }
    String Title() const override { return Title_; }
    void SetTitle(const String& V) override { Title_ = V; }
    bool BeginDoc() override {
        Log.push_back("begin");
        Pages = 1;
        return true;
    }
    void NewPage() override {
        Log.push_back("page");
        ++Pages;
    }
    void EndDoc() override { Log.push_back("end"); }
    bool Printing() const override { return false; }
    fmx::TCanvas* Canvas() override { return nullptr; }
};

struct TInstall {
    explicit TInstall(fmx::TPrinter* P) { fmx::TPrinter::SetPrinter(P); }
    ~TInstall() { fmx::TPrinter::SetPrinter(nullptr); }
};

// A printer that takes the paper it is asked for: its page is that paper at its resolution.
class TPaperPrinter : public TFakePrinter {
public:
    double PaperW = 0, PaperH = 0;
    std::vector<std::string> PaperLog;
    bool SetPaperSize(double WidthPt, double HeightPt) override {
        PaperLog.push_back(std::to_string(std::lround(WidthPt)) + "x" + std::to_string(std::lround(HeightPt)));
        PaperW = WidthPt;
        PaperH = HeightPt;
        return true;
    }
    Integer PageWidth() const override {
        return PaperW > 0 ? Integer(std::lround(PaperW * DPI().X / 72)) : TFakePrinter::PageWidth();
    }
    Integer PageHeight() const override {
        return PaperH > 0 ? Integer(std::lround(PaperH * DPI().Y / 72)) : TFakePrinter::PageHeight();
    }
};

// Pages formatted for the printer ask it for the document's paper first (AssignDocParameters),
// and for its own paper again once no document's page is assigned.
TEST_F(PrintCompTest, FormattingAsksThePrinterForTheDocumentsPaper) {
    TPaperPrinter printer;
    TInstall install(&printer);
    AddLines(5);
    P->VirtualPrinter.Active = false;
    TRVDocParameters params(Style.get());
    params.PageWidth = 11;
    params.PageHeight = 8.5;
    params.Orientation = rvpoLandscape;
    P->AssignDocParameters(&params);
    ASSERT_GE(Format(), 1);
    EXPECT_EQ(printer.PaperLog, std::vector<std::string>{"792x612"});
    EXPECT_FLOAT_EQ(P->GetPageWidthPix(), 11 * 600);
    EXPECT_FLOAT_EQ(P->GetPageHeightPix(), 8.5 * 600);
    P->PaperWidthPt = P->PaperHeightPt = 0;
    ASSERT_GE(Format(), 1);
    EXPECT_EQ(printer.PaperLog.back(), "0x0");
    EXPECT_FLOAT_EQ(P->GetPageWidthPix(), 8 * 600);
}

TEST_F(PrintCompTest, BestDPIIsAskedOfAPrinterWithoutAResolution) {
    struct Case {
        Integer Active, BestX, BestY, ExpectedActive;
    } cases[] = {
        {-1, 600, 600, 1},   // the best resolution
        {-1, 1200, 1200, 2},
        {-1, 0, 600, 0},     // no best: the first
        {2, 300, 300, 2},    // a chosen resolution stays
    };
    for (const Case& c : cases) {
        TFakePrinter printer;
        printer.Active = c.Active;
        TInstall install(&printer);
        ASSERT_EQ(TRVPrint::GetPrinter(), &printer);
        P->BestDPI.X = c.BestX;
        P->BestDPI.Y = c.BestY;
        P->ApplyBestDPI();
        EXPECT_EQ(printer.Active, c.ExpectedActive) << c.BestX;
    }
    // A printer without resolutions is left alone.
    TFakePrinter none;
    none.Res.clear();
    TInstall install(&none);
    P->ApplyBestDPI();
    EXPECT_EQ(none.Active, -1);
}

TEST_F(PrintCompTest, FakePrinterRecordsTheDocument) {
    TFakePrinter printer;
    TInstall install(&printer);
    fmx::TPrinter* p = fmx::TPrinter::Printer();
    p->SetTitle(u"Report");
    p->SetCopies(2);
    p->BeginDoc();
    p->NewPage();
    p->EndDoc();
    EXPECT_EQ(printer.Title(), u"Report");
    EXPECT_EQ(printer.Copies(), 2);
    EXPECT_EQ(printer.Pages, 2);
    EXPECT_EQ(printer.Log, (std::vector<std::string>{"begin", "page", "end"}));
}

TEST(PrintClasses, CreatedByName) {
    fmxPtblRVInitialization();
    for (const char16_t* name : {u"TRVPrint", u"TCustomRVPrint"}) {
        rtl::TPersistentClass c = rtl::GetClass(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Create()->ClassName(), name);
    }
    fmxPtblRVFinalization();
    EXPECT_EQ(rtl::GetClass(u"TRVPrint"), nullptr);
}

TEST_F(PrintCompTest, ViewerShowsThePageStarts) {
    AddLines(130);
    auto* data = dynamic_cast<TCustomRVFormattedData*>(Doc());
    ASSERT_NE(data, nullptr);
    RVAssignSoftPageBreaks(Src.get(), P.get());  // no formatting: none
    EXPECT_FALSE(data->ClearSoftPageBreaks());
    Format();
    RVAssignSoftPageBreaks(Src.get(), P.get());
    ASSERT_NE(data->SoftPageBreaks(), nullptr);
    std::string starts;
    for (Integer k = 0; k < data->SoftPageBreaks()->Count(); ++k)
        starts += std::to_string(data->SoftPageBreaks()->Info(k)->ItemNo) + " ";
    EXPECT_EQ(starts, "60 120 ");
}

}  // namespace
}  // namespace printcomptest
