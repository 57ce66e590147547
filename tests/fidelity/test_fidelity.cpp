// Page fidelity: the files of tests/data/fidelity (DOCX and RTF written by LibreOffice, pandoc
// and AbiWord from the same sources: headings, lists, tables with merged cells, notes, footnotes
// on most pages, headers and footers, right-to-left text, chapter breaks; A4, Letter, A5 and
// landscape pages; made by scripts/gen_fidelity_corpus with the fonts the tests have) are each
// opened with their page size and margins, paginated on
// that page with their header and footer and exported to PDF; the text of each page
// (pdftotext) is compared with the text of the same page of LibreOffice's PDF of the file,
// stored beside it as F.pages (pages parted by form feeds).
//
// Measured: how many files get LibreOffice's page count (aims: 90 % of the files LibreOffice
// wrote, 85 % of the others) and the mean similarity of the pages' words (aim 0.97: the words
// two pages share, counted with repeats, twice over the words of both). The figures are printed;
// the test fails when they fall below what is reached today (the floors below), so that a change
// that loses pages shows. No word processor runs here: the files and LibreOffice's pages are
// stored. Our PDFs are kept in build/fidelity/. Without pdftotext (poppler-utils) the test is skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RVTestOutside.h"

#include "e2e/E2ETestUtil.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"

namespace {

using namespace e2etest;

// Files whose LibreOffice rendering is not their content are left out (the words are in the
// files; LibreOffice's PDF lacks them):
// - abiword/lists.rtf: LibreOffice drops about half of the text (247 of 517 words: the heading,
//   the header and most list paragraphs);
// - abiword/tables.docx: LibreOffice drops the text of table cells (122 of 234 words).
const char* const kFidelityLeftOut[] = {"abiword/lists.rtf", "abiword/tables.docx", nullptr};

// What is reached today less one file (16 of 16, 24 of 26, 0.960 measured; a file of two pages
// that lost half its words would cost 0.008); the aims are 0.90, 0.85 and 0.97. The files with
// footnotes on most pages pull the figures down (pandoc's and AbiWord's notes). Raise them as the
// pages come closer.
constexpr double kFloorPagesLibreOffice = 0.93;
constexpr double kFloorPagesOthers = 0.88;
constexpr double kFloorMeanSimilarity = 0.952;

// The pages of pdftotext's output: parted by form feeds (the last one ends the last page).
std::vector<std::string> SplitPages(const std::string& Text) {
    std::vector<std::string> pages;
    std::string cur;
    for (char c : Text) {
        if (c == '\f') {
            pages.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (cur.find_first_not_of(" \n\r\t") != std::string::npos) pages.push_back(cur);
    return pages;
}

std::map<std::string, int> WordCounts(const std::string& Page) {
    std::map<std::string, int> words;
    std::istringstream in(Page);
    std::string w;
    while (in >> w) ++words[w];
    return words;
}

// Twice the words both pages hold (with repeats) over the words of both; 1 for two empty pages.
double PageSimilarity(const std::string& A, const std::string& B) {
    const std::map<std::string, int> a = WordCounts(A), b = WordCounts(B);
    int na = 0, nb = 0, common = 0;
    for (const auto& [w, n] : a) {
        na += n;
        if (auto it = b.find(w); it != b.end()) common += std::min(n, it->second);
    }
    for (const auto& [w, n] : b) nb += n;
    return na + nb == 0 ? 1.0 : 2.0 * common / (na + nb);
}

struct TFidelityResult {
    std::string File;
    int Ours = 0, Theirs = 0;
    double Similarity = 0;  // summed over max(Ours, Theirs) pages
};

// Opens the file with its page and header and footer, exports it to PDF and answers the text of
// each page.
std::vector<std::string> OurPages(const std::string& File, const std::string& PdfPath) {
    TRVStyle style;
    // As in the window: the style sheet keeps the file's lengths in twips, not rounded to pixels.
    style.ConvertToDifferentUnits(rvstuTwips);
    TRodoVuda viewer, header, footer;
    for (TRodoVuda* v : {&viewer, &header, &footer}) v->SetStyle(&style);
    // As in the window: the headers and footers have no margins of their own.
    for (TRodoVuda* v : {&header, &footer}) {
        v->SetLeftMargin(0);
        v->SetRightMargin(0);
        v->SetTopMargin(0);
        v->SetBottomMargin(0);
    }
    viewer.SetHeader(header.RVData.get(), rvhftNormal);
    viewer.SetFooter(footer.RVData.get(), rvhftNormal);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    const bool ok = LoadBytes(viewer, ReadFile(File), loaded);
    viewer.SetHeader(nullptr, rvhftNormal);
    viewer.SetFooter(nullptr, rvhftNormal);
    if (!ok) return {};
    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    // The window's virtual printer works in twips, so that the file's page is exactly its size.
    constexpr int kPrinterPerInch = 1440;
    const int pageW = int(std::lround(double(params->PageWidth) * kPrinterPerInch / perInch));
    const int pageH = int(std::lround(double(params->PageHeight) * kPrinterPerInch / perInch));
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PixelsPerInch = kPrinterPerInch;
    print.VirtualPrinter.PageWidth = pageW;
    print.VirtualPrinter.PageHeight = pageH;
    print.VirtualPrinter.Canvas = &scratchCanvas;
    print.AssignSource(&viewer);
    // The page margins hold the text: the viewer's own margins on screen are not added inside
    // them (as the window prints).
    print.rv()->SetLeftMargin(0);
    print.rv()->SetRightMargin(0);
    print.Data()->FTopMarginPix = 0;
    print.Data()->FBottomMarginPix = 0;
    print.AssignDocParameters(params);
    print.SetHeader(header.RVData.get(), rvhftNormal);
    print.SetFooter(footer.RVData.get(), rvhftNormal);
    if (print.FormatPages() < 1) return {};
    if (!print.SavePDF(QString::fromStdString(PdfPath).toStdU16String())) return {};
    return SplitPages(rvtest::CommandOutput("pdftotext -enc UTF-8 '" + PdfPath + "' -"));
}

// Every program's files of each source, and LibreOffice's of the longer one with notes on every
// page (18 pages: its layout and pdftotext take about 2 of the test's seconds).
std::vector<std::string> FidelityFiles() {
    std::vector<std::string> files;
    for (const char* program : {"libreoffice", "pandoc", "abiword"})
        for (const char* doc : {"essay", "lists", "tables", "notes", "rtl", "chapters", "footnotes"})
            for (const char* ext : {".docx", ".rtf"}) {
                const std::string f = std::string(program) + "/" + doc + ext;
                bool out = false;
                for (const char* const* p = kFidelityLeftOut; *p; ++p) out = out || f == *p;
                if (!out) files.push_back(f);
            }
    for (const char* ext : {".docx", ".rtf"}) files.push_back(std::string("libreoffice/longnotes") + ext);
    return files;
}

class PageFidelity : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_F(PageFidelity, PagesAsLibreOfficeDrawsThem) {
    if (rvtest::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(TCustomRVPrint::CanSavePDF());
    // Our PDFs stay in build/fidelity/ to be looked at beside LibreOffice's.
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/fidelity");
    ASSERT_TRUE(QDir().mkpath(dir));
    const std::string data = std::string(RV_TEST_DATA_DIR) + "/fidelity/";
    std::vector<TFidelityResult> results;
    for (const std::string& f : FidelityFiles()) {
        const std::string theirsText = ReadFile(data + f + ".pages");
        ASSERT_FALSE(theirsText.empty()) << f << ": no stored pages";
        const std::vector<std::string> theirs = SplitPages(theirsText);
        std::string pdf = f;
        for (char& ch : pdf)
            if (ch == '/' || ch == '.') ch = '_';
        const std::vector<std::string> ours = OurPages(data + f, dir.toStdString() + "/" + pdf + ".pdf");
        EXPECT_FALSE(ours.empty()) << f << ": not opened or not exported";
        TFidelityResult r{f, int(ours.size()), int(theirs.size()), 0};
        const std::size_t n = std::max(ours.size(), theirs.size());
        for (std::size_t i = 0; i < n; ++i)
            r.Similarity += PageSimilarity(i < ours.size() ? ours[i] : std::string(),
                                           i < theirs.size() ? theirs[i] : std::string());
        results.push_back(r);
    }

    int loFiles = 0, loEqual = 0, otherFiles = 0, otherEqual = 0, pages = 0;
    double similarity = 0;
    for (const TFidelityResult& r : results) {
        const bool lo = r.File.rfind("libreoffice/", 0) == 0;
        const bool equal = r.Ours == r.Theirs;
        (lo ? loFiles : otherFiles)++;
        if (equal) (lo ? loEqual : otherEqual)++;
        pages += std::max(r.Ours, r.Theirs);
        similarity += r.Similarity;
        std::printf("  %-24s pages %2d (LibreOffice %2d)  similarity %.3f\n", r.File.c_str(), r.Ours, r.Theirs,
                    r.Similarity / std::max(1, std::max(r.Ours, r.Theirs)));
    }
    const double loShare = loFiles ? double(loEqual) / loFiles : 1;
    const double otherShare = otherFiles ? double(otherEqual) / otherFiles : 1;
    const double mean = pages ? similarity / pages : 1;
    std::printf("page counts equal: %d of %d LibreOffice-written files (%.0f %%, aim 90 %%), %d of %d others "
                "(%.0f %%, aim 85 %%); mean page similarity %.3f (aim 0.97)\n",
                loEqual, loFiles, 100 * loShare, otherEqual, otherFiles, 100 * otherShare, mean);
    EXPECT_GE(loShare, kFloorPagesLibreOffice);
    EXPECT_GE(otherShare, kFloorPagesOthers);
    EXPECT_GE(mean, kFloorMeanSimilarity);
}

// The long files that "scripts/gen_fidelity_corpus --long DIR" makes (about 300 pages, not kept
// in the repository; long-mixed has footnotes, nested lists, pipe tables and words of several
// languages): measured only when RV_FIDELITY_LONG names DIR, otherwise skipped. Prints our page
// count beside LibreOffice's and the difference in per cent (aim: within 1 %).
TEST_F(PageFidelity, LongFileWhenAsked) {
    const char* dir = std::getenv("RV_FIDELITY_LONG");
    if (!dir || !*dir) GTEST_SKIP() << "RV_FIDELITY_LONG does not name the folder of the long files";
    if (rvtest::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char* name : {"long.docx", "long.rtf", "pandoc-long.docx", "long-notes.docx", "long-notes.rtf",
                             "long-mixed.docx", "long-mixed.rtf"}) {
        const std::string f = std::string(dir) + "/" + name;
        const std::string theirsText = ReadFile(f + ".pages");
        if (theirsText.empty()) continue;
        const std::vector<std::string> theirs = SplitPages(theirsText);
        const std::vector<std::string> ours = OurPages(f, f + ".ours.pdf");
        ASSERT_FALSE(ours.empty()) << f << ": not opened or not exported";
        double similarity = 0;
        const std::size_t n = std::max(ours.size(), theirs.size());
        for (std::size_t i = 0; i < n; ++i)
            similarity += PageSimilarity(i < ours.size() ? ours[i] : std::string(),
                                         i < theirs.size() ? theirs[i] : std::string());
        std::printf("  %-18s pages %3zu (LibreOffice %3zu, %+.1f %%)  similarity %.3f\n", name, ours.size(),
                    theirs.size(), 100.0 * (double(ours.size()) - double(theirs.size())) / double(theirs.size()),
                    similarity / double(n));
    }
}

}  // namespace
