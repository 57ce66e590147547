// Printing to the printer through a recording printer: the page range clamped and moved to the
// page set, ascending and descending order, collated and uncollated copies, a printer that makes
// copies itself, the events, a failure while printing (the job still ends and the copy count
// comes back), the virtual-printer guard and the job the caller runs (ContinuousPrint).
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "PrintCompUtil.h"

namespace printcomptest {
namespace {

// A 96-dpi printer of 768 x 1056 pixels that records the job; its pages draw into an image.
class TJobPrinter : public fmx::TPrinter {
public:
    TJobPrinter() : Img(32, 32, QImage::Format_ARGB32_Premultiplied), ImgCanvas(&Img, fmx::ckImage) {}
    QImage Img;
    fmx::TCanvas ImgCanvas;
    Integer Copies_ = 1;
    String Title_;
    bool InDoc = false;
    std::vector<std::string> Log;
    std::vector<fmx::TPoint> Resolutions() const override { return {{96, 96}}; }
    Integer ActiveDPIIndex() const override { return 0; }
    void SetActiveDPIIndex(Integer) override {}
    void SelectDPI(Integer, Integer) override {}
    fmx::TPoint DPI() const override { return {96, 96}; }
    Integer PageWidth() const override { return 768; }
    Integer PageHeight() const override { return 1056; }
    Integer Copies() const override { return Copies_; }
    void SetCopies(Integer V) override {
        Copies_ = V;
        Log.push_back("copies " + std::to_string(V));
    }
    String Title() const override { return Title_; }
    void SetTitle(const String& V) override { Title_ = V; }
    bool BeginDoc() override {
        Log.push_back("begin");
        InDoc = true;
        return true;
    }
    void NewPage() override { Log.push_back("newpage"); }
    void EndDoc() override {
        Log.push_back("end");
        InDoc = false;
    }
    bool Printing() const override { return InDoc; }
    fmx::TCanvas* Canvas() override { return &ImgCanvas; }
};

struct TJobInstall {
    explicit TJobInstall(fmx::TPrinter* P) { fmx::TPrinter::SetPrinter(P); }
    ~TJobInstall() { fmx::TPrinter::SetPrinter(nullptr); }
};

class PrintJob : public PrintCompTest {
protected:
    void SetUp() override {
        PrintCompTest::SetUp();
        Install = std::make_unique<TJobInstall>(&Printer);
        P->VirtualPrinter.Active = false;
        P->OnSendingToPrinter = [this](rtl::TObject* Sender, Integer Page, TRVPrintingStep Step) {
            EXPECT_EQ(Sender, P->rv());
            if (Step == rvpsStarting) Events.push_back("start");
            else if (Step == rvpsFinished) Events.push_back("finish");
            else Events.push_back(std::to_string(Page));
            if (Step == rvpsProceeding && Page == ThrowAt) throw std::runtime_error("paper jam");
        };
    }
    void TearDown() override {
        Install.reset();
        PrintCompTest::TearDown();
    }
    // The pages sent, in order ("start" and "finish" left out).
    std::string Sent() const {
        std::string s;
        for (const std::string& e : Events)
            if (e != "start" && e != "finish") s += (s.empty() ? "" : " ") + e;
        return s;
    }
    TJobPrinter Printer;
    std::unique_ptr<TJobInstall> Install;
    std::vector<std::string> Events;
    Integer ThrowAt = -1;
};

TEST_F(PrintJob, RangesSetsOrderAndCopies) {
    AddLines(400);
    ASSERT_GE(Format(), 8);
    struct Case {
        Integer First, Last, Copies;
        bool Collate;
        TRVPageSet Set;
        bool Ascending;
        const char* Expected;
    } cases[] = {
        {2, 7, 1, false, rvpsOdd, true, "3 5 7"},
        {2, 7, 1, false, rvpsEven, true, "2 4 6"},
        {2, 7, 1, false, rvpsAll, false, "7 6 5 4 3 2"},
        {1, 3, 2, true, rvpsAll, false, "3 2 1 3 2 1"},
        {1, 3, 2, false, rvpsAll, false, "3 3 2 2 1 1"},
        {1, 3, 2, true, rvpsAll, true, "1 2 3 1 2 3"},
        // Clamped to the formatted pages.
        {-5, 2, 1, false, rvpsAll, true, "1 2"},
        {8, 99, 1, false, rvpsEven, true, "8"},
    };
    for (const Case& c : cases) {
        Events.clear();
        Printer.Log.clear();
        P->PrintPages(c.First, c.Last, u"Job", c.Copies, c.Collate, c.Set, c.Ascending);
        EXPECT_EQ(Sent(), c.Expected) << c.First << ".." << c.Last << " set " << int(c.Set);
        EXPECT_EQ(Events.front(), "start");
        EXPECT_EQ(Events.back(), "finish");
        // One printer page per page sent: a new page between them, none after the last.
        Integer newPages = 0;
        for (const std::string& l : Printer.Log) newPages += l == "newpage";
        EXPECT_EQ(newPages + 1, static_cast<Integer>(Events.size()) - 2);
        // The job ends, then the copy count comes back.
        ASSERT_GE(Printer.Log.size(), 2u);
        EXPECT_EQ(Printer.Log[Printer.Log.size() - 2], "end");
        EXPECT_EQ(Printer.Log.back(), "copies 1");
        EXPECT_EQ(Printer.Copies_, 1);
    }
    EXPECT_EQ(Printer.Title_, u"Job");
}

TEST_F(PrintJob, EmptyRangesSendNothing) {
    AddLines(100);
    ASSERT_EQ(Format(), 2);
    for (auto [first, last, set] : {std::tuple{2, 2, rvpsOdd}, std::tuple{3, 9, rvpsAll}, std::tuple{2, 1, rvpsAll}}) {
        P->PrintPages(first, last, u"", 1, false, set, true);
        EXPECT_TRUE(Events.empty());
        EXPECT_TRUE(Printer.Log.empty());
    }
}

TEST_F(PrintJob, APrinterThatMakesCopiesGetsTheCount) {
    AddLines(100);
    ASSERT_EQ(Format(), 2);
    GI->PrinterCopies = 99;
    Printer.Copies_ = 4;
    P->Print(u"", 3, false, rvpsAll, true);
    EXPECT_EQ(Sent(), "1 2");
    EXPECT_EQ(Printer.Log, (std::vector<std::string>{"copies 3", "begin", "newpage", "end", "copies 4"}));
    // Collated copies are always made by sending the pages again.
    Events.clear();
    Printer.Log.clear();
    P->Print(u"", 2, true, rvpsAll, true);
    EXPECT_EQ(Sent(), "1 2 1 2");
    EXPECT_EQ(Printer.Log.front(), "copies 1");
    EXPECT_EQ(Printer.Log.back(), "copies 4");
}

TEST_F(PrintJob, AFailureWhilePrintingEndsTheJob) {
    AddLines(200);
    ASSERT_GE(Format(), 3);
    Printer.Copies_ = 5;
    ThrowAt = 2;
    EXPECT_THROW(P->PrintPages(1, 3, u"", 2, false, rvpsAll, true), std::runtime_error);
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "1", "1", "2", "finish"}));
    EXPECT_EQ(Printer.Log.back(), "copies 5");
    EXPECT_FALSE(Printer.InDoc);
    EXPECT_EQ(P->Data()->PrinterCanvas, nullptr);
}

TEST_F(PrintJob, VirtualPrinterAndNoPrinter) {
    AddLines(10);
    ASSERT_EQ(Format(), 1);
    P->VirtualPrinter.Active = true;
    try {
        P->Print(u"", 1, false);
        FAIL() << "no error";
    } catch (const ERodoVudaError& e) {
        EXPECT_STREQ(e.what(), "This operation is not supported for virtual printer");
    }
    EXPECT_THROW(P->ContinuousPrint(), ERodoVudaError);
    EXPECT_TRUE(Printer.Log.empty());
    // Without a printer object nothing happens, whatever the virtual printer.
    Install.reset();
    TJobInstall none(nullptr);
    if (!fmx::TPrinter::Printer()) {
        P->Print(u"", 1, false);
        P->ContinuousPrint();
    }
    EXPECT_TRUE(Events.empty());
}

TEST_F(PrintJob, ContinuousPrintIntoTheCallersJob) {
    AddLines(200);
    const Integer pages = Format();
    ASSERT_GE(pages, 3);
    Printer.BeginDoc();
    Printer.Log.clear();
    P->ContinuousPrint();
    EXPECT_EQ(Printer.Log, (std::vector<std::string>(static_cast<size_t>(pages - 1), "newpage")));
    EXPECT_TRUE(Events.empty());
    EXPECT_TRUE(Printer.InDoc);
    EXPECT_EQ(P->Data()->PrinterCanvas, nullptr);
}

}  // namespace
}  // namespace printcomptest
