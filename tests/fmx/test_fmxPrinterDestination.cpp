// Where the Qt printer sends its jobs: a file chosen after it was made, a system printer by name
// (refused when the system has none of that name), and no change while a job runs.
#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fmx/Canvas.h"
#include "fmx/Printer.h"
#include "rtl/SysUtils.h"

namespace {

// The process id keeps test runs going on at the same time apart, and Name keeps the files of one
// process apart.
std::string DestTempPath(const std::string& Name) {
    return (std::filesystem::temp_directory_path() /
            ("rv_printer_dest_" + std::to_string(::getpid()) + "_" + Name))
        .string();
}

// Gives an empty string when the file is missing or shorter than five bytes, so a comparison with
// the PDF signature then fails as an ordinary expectation.
std::string DestHead(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    std::string head(5, '\0');
    if (!in.read(head.data(), 5)) return {};
    return head;
}

// One page through the document protocol, with a rectangle on it.
void DestPrintOnePage(fmx::TPrinter& P) {
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // runs on and fails at its own file checks.
    ASSERT_TRUE(P.BeginDoc());
    fmx::TCanvas* c = P.Canvas();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->BeginScene());
    c->FillRect(fmx::TRectF{10, 10, 200, 100}, 1);
    c->EndScene();
    P.EndDoc();
}

TEST(PrinterDestination, AFileChosenLaterReceivesTheJob) {
    const std::string first = DestTempPath("first.pdf"), second = DestTempPath("second.pdf");
    // A leftover file would falsify the checks on which file was written.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    std::unique_ptr<fmx::TPrinter> printer = fmx::CreateQtPdfPrinter(rtl::UTF8DecodeLenient(first));
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(printer->PrinterName().empty());  // a file is not a system printer
    // An empty printer name with a path selects a file as the destination.
    ASSERT_TRUE(printer->SetDestination(u"", rtl::UTF8DecodeLenient(second)));
    DestPrintOnePage(*printer);
    EXPECT_EQ(DestHead(second), "%PDF-");
    // Neither creating the printer nor choosing another file may write to the first path.
    EXPECT_FALSE(std::filesystem::exists(first));
    std::filesystem::remove(second);
}

TEST(PrinterDestination, UnknownPrinterAndRunningJobChangeNothing) {
    const std::string file = DestTempPath("kept.pdf"), other = DestTempPath("other.pdf");
    std::filesystem::remove(file);
    std::filesystem::remove(other);
    std::unique_ptr<fmx::TPrinter> printer = fmx::CreateQtPdfPrinter(rtl::UTF8DecodeLenient(file));
    ASSERT_NE(printer, nullptr);
    EXPECT_FALSE(printer->SetDestination(u"No printer of this name 7f3a", u""));
    EXPECT_TRUE(printer->PrinterName().empty());
    ASSERT_TRUE(printer->BeginDoc());
    // Between BeginDoc and EndDoc the destination is fixed, even for a path that would be accepted
    // otherwise.
    EXPECT_FALSE(printer->SetDestination(u"", rtl::UTF8DecodeLenient(other)));
    printer->EndDoc();
    // A whole job after both refusals shows where the printer really sends its output: still to
    // the first file, with the other one never created.
    DestPrintOnePage(*printer);
    EXPECT_EQ(DestHead(file), "%PDF-");
    EXPECT_FALSE(std::filesystem::exists(other));
    std::filesystem::remove(file);
}

TEST(PrinterDestination, PrintersNotOfTheSystemKeepTheirDestination) {
    // The stub overrides neither SetDestination nor PrinterName, so the checks below meet the base
    // class's own answers: false for a printer name and for a file alike, and an empty name.
    struct TPlain : fmx::TPrinter {
        std::vector<fmx::TPoint> Resolutions() const override { return {}; }
        Integer ActiveDPIIndex() const override { return -1; }
        void SetActiveDPIIndex(Integer) override {}
        void SelectDPI(Integer, Integer) override {}
        fmx::TPoint DPI() const override { return {0, 0}; }
        Integer PageWidth() const override { return 0; }
        Integer PageHeight() const override { return 0; }
        Integer Copies() const override { return 1; }
        void SetCopies(Integer) override {}
        String Title() const override { return {}; }
        void SetTitle(const String&) override {}
        bool BeginDoc() override { return false; }
        void NewPage() override {}
        void EndDoc() override {}
        bool Printing() const override { return false; }
        fmx::TCanvas* Canvas() override { return nullptr; }
    } plain;
    EXPECT_FALSE(plain.SetDestination(u"Office", u""));
    EXPECT_FALSE(plain.SetDestination(u"", u"/tmp/x.pdf"));
    EXPECT_TRUE(plain.PrinterName().empty());
}

}  // namespace
