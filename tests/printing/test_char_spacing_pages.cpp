// Letter-spaced text of a real file, on its page, as LibreOffice breaks it: tests/data/printing/
// char_spacing.docx and .rtf were written by LibreOffice from char_spacing.fodt (Liberation
// Serif 12 pt on A4 with 2 cm margins: a plain paragraph, text expanded by 1.5 pt and by 3 pt,
// text condensed by 0.5 pt, and a few spread words inside a plain sentence), with
//     soffice --headless --convert-to docx char_spacing.fodt   (and --convert-to rtf)
// Each is opened with its page, exported to PDF and its lines (pdftotext) compared with the lines
// of LibreOffice's PDF of the same file (soffice --convert-to pdf), stored below. Spacing splits
// words in the extracted text of both PDFs differently ("laz y d o g"), so white space is left out
// of the comparison: it is the line breaks that must agree. Without pdftotext the test is skipped.
// The style sheet measures in twips (see below).
#include <gtest/gtest.h>

#include <QDir>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/E2ETestUtil.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "support/RVTestWordImport.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"

namespace {

// The lines of LibreOffice's PDF of either file.
const char* const kCharSpacingLibreOfficeLines[] = {
    "Plain text without spacing, for comparison: the quick brown fox jumps over the lazy dog while the",
    "five boxing wizards jump quickly past the river bank.",
    "Expanded by one and a half points: the quick brown fox jumps over the lazy",
    "dog while the five boxing wizards jump quickly past the river bank.",
    "Expanded by three points: the quick brown fox jumps over the",
    "lazy dog while the five boxing wizards jump quickly.",
    "Condensed by half a point: the quick brown fox jumps over the lazy dog while the five boxing wizards jump",
    "quickly past the river bank and far away.",
    "Mixed: some words are spread wide apart inside a sentence that otherwise keeps its",
    "normal spacing between all of its letters.",
};

std::string WithoutWhiteSpace(const std::string& S) {
    std::string r;
    for (char c : S)
        if (c != ' ' && c != '\t' && c != '\f' && c != '\r') r += c;
    return r;
}

// The non-empty lines of the file's one page as this system exports it, without white space;
// Failure says what went wrong when there are none.
std::vector<std::string> CharSpacingOurLines(const std::string& File, const std::string& PdfPath,
                                             std::string& Failure) {
    TRVStyle style;
    // In twips the files' spacings are kept exactly; a style sheet in pixels keeps whole pixels
    // (0.75 pt), which turns the condensed 0.5 pt into 0.75 pt and fits a word more on its line.
    style.SetUnits(rvstuTwips);
    rvtest::TWordImportInstalled wordImport;  // the viewer reads through the import builder
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    // The page's margins are the file's; the control's own margins (5 pixels each) would make
    // the lines narrower than LibreOffice's.
    viewer.SetLeftMargin(0);
    viewer.SetRightMargin(0);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    if (!e2etest::LoadBytes(viewer, e2etest::ReadFile(File), loaded)) {
        Failure = "not opened";
        return {};
    }
    TRVDocParameters* params = viewer.DocParameters();
    const double perInch = double(params->UnitsPerInch(params->Units));
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = int(std::lround(double(params->PageWidth) * 96 / perInch));
    print.VirtualPrinter.PageHeight = int(std::lround(double(params->PageHeight) * 96 / perInch));
    print.VirtualPrinter.Canvas = &scratchCanvas;
    print.AssignSource(&viewer);
    print.AssignDocParameters(params);
    const Integer pages = print.FormatPages();
    if (pages != 1) {
        Failure = "pages: " + std::to_string(pages);
        return {};
    }
    if (!print.SavePDF(QString::fromStdString(PdfPath).toStdU16String())) {
        Failure = "no PDF";
        return {};
    }
    std::vector<std::string> lines;
    std::string text = rvtest::CommandOutput("pdftotext -enc UTF-8 '" + PdfPath + "' -"), line;
    for (char c : text + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!WithoutWhiteSpace(line).empty()) lines.push_back(WithoutWhiteSpace(line));
        line.clear();
    }
    return lines;
}

}  // namespace

TEST(CharSpacingPages, LinesBreakAsLibreOfficeBreaksThem) {
    if (!rvtest::RequireProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    fmxRVPDFSaveSkiaFMInitialization();
    struct TSaverGuard {
        ~TSaverGuard() { fmxRVPDFSaveSkiaFMFinalization(); }
    } saverGuard;
    std::vector<std::string> want;
    for (const char* l : kCharSpacingLibreOfficeLines) want.push_back(WithoutWhiteSpace(l));
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/printing");
    QDir().mkpath(dir);
    for (const char* name : {"char_spacing.docx", "char_spacing.rtf"}) {
        const std::string pdf = dir.toStdString() + "/" + name + ".pdf";
        std::string failure;
        const std::vector<std::string> got =
            CharSpacingOurLines(std::string(RV_TEST_DATA_DIR) + "/printing/" + name, pdf, failure);
        ASSERT_EQ(got.size(), want.size()) << name << " " << failure;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << name << " line " << i + 1;
    }
}
