// The paper of the Qt printer: a document's page in points (Letter landscape), the printer's own
// paper back with (0, 0), no change during a job or for sizes that are no paper.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <unistd.h>
#include <limits>
#include <memory>
#include <string>

#include "fmx/Printer.h"
#include "rtl/SysUtils.h"

namespace {

std::string PaperTempPath(const std::string& Name) {
    return (std::filesystem::temp_directory_path() /
            ("rv_printer_paper_" + std::to_string(::getpid()) + "_" + Name))
        .string();
}

// The page in inches, to a hundredth.
std::string PaperInches(const fmx::TPrinter& P) {
    const double dpi = P.DPI().X;
    auto in = [&](Integer Pixels) { return std::to_string(std::lround(Pixels * 100 / dpi)); };
    return in(P.PageWidth()) + "x" + in(P.PageHeight());
}

TEST(PrinterPaper, DocumentsPaperAndTheOwnOneBack) {
    const std::string file = PaperTempPath("paper.pdf");
    std::unique_ptr<fmx::TPrinter> printer = fmx::CreateQtPdfPrinter(rtl::UTF8DecodeLenient(file));
    ASSERT_NE(printer, nullptr);
    ASSERT_GT(printer->DPI().X, 0);
    EXPECT_EQ(PaperInches(*printer), "826x1169");  // A4 (Qt keeps it as 595 x 842 points)
    EXPECT_TRUE(printer->SetPaperSize(792, 612));  // Letter landscape
    EXPECT_EQ(PaperInches(*printer), "1100x850");
    EXPECT_TRUE(printer->SetPaperSize(612, 792));  // a second page replaces it, the own one is kept
    EXPECT_EQ(PaperInches(*printer), "850x1100");
    // Sizes that are no paper change nothing.
    EXPECT_FALSE(printer->SetPaperSize(std::numeric_limits<double>::infinity(), 500));
    EXPECT_FALSE(printer->SetPaperSize(1e7, 500));
    EXPECT_EQ(PaperInches(*printer), "850x1100");
    // Nothing changes while a job runs.
    ASSERT_TRUE(printer->BeginDoc());
    EXPECT_FALSE(printer->SetPaperSize(792, 612));
    EXPECT_FALSE(printer->SetPaperSize(0, 0));
    printer->EndDoc();
    EXPECT_EQ(PaperInches(*printer), "850x1100");
    EXPECT_TRUE(printer->SetPaperSize(0, 0));
    EXPECT_EQ(PaperInches(*printer), "826x1169");
    EXPECT_TRUE(printer->SetPaperSize(0, 0));  // already its own
    EXPECT_EQ(PaperInches(*printer), "826x1169");
    std::filesystem::remove(file);
}

}  // namespace
