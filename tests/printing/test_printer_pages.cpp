// Print, Print Preview and Export to PDF break pages alike. A student's thesis written by
// LibreOffice (thesis.fodt as DOCX: some 30 A4 pages of justified paragraphs, 80 footnotes, a
// bordered table of 40 rows from page 6 to 8) is exported to PDF, as the window does (its
// virtual printer in twips), and printed on printers of 300 and 600 dpi (Qt's printer writing
// PDF at that resolution), and the print preview's pages of that formatting are drawn: every
// page holds the same paragraphs, rows and notes as the PDF's page of that number (pdftotext),
// and the printer's page shows them where the PDF's does. Skipped without pdftotext and
// pdfinfo.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PrintFilesUtil.h"

namespace {

using namespace printfiles;

// The marks of each page, a line per page: "P<n>" of each paragraph, "Row <n>" of each row and
// "Note <n>" of each footnote the page shows.
std::string ThesisPageMarks(const std::vector<std::string>& Pages) {
    static const std::regex mark(R"((P[0-9]+)\.|(Row [0-9]+)|(Note [0-9]+)\.)");
    std::string out;
    for (size_t p = 0; p < Pages.size(); ++p) {
        out += std::to_string(p + 1) + ":";
        for (auto it = std::sregex_iterator(Pages[p].begin(), Pages[p].end(), mark); it != std::sregex_iterator(); ++it)
            out += " " + (*it)[0].str();
        out += "\n";
    }
    return out;
}

// The place of each page's first word, (xMin, yMin) in points, from pdftotext -bbox.
std::vector<std::pair<double, double>> FirstWordPlaces(const std::string& Pdf) {
    std::vector<std::pair<double, double>> places;
    std::istringstream in(rvtest::CommandOutput("pdftotext -bbox '" + Pdf + "' -"));
    static const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)")re");
    std::string line;
    bool pageStarted = false;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            pageStarted = true;
        } else if (pageStarted && std::regex_search(line, m, word)) {
            places.emplace_back(std::stod(m[1]), std::stod(m[2]));
            pageStarted = false;
        }
    }
    return places;
}

}  // namespace

TEST(PrinterPages, ThePrinterAndThePreviewGetThePdfsPagesAt300And600Dpi) {
    for (const char* program : {"pdftotext", "pdfinfo"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    TOpenedFile file(FixturePath("thesis.docx"));
    ASSERT_TRUE(file.Loaded);
    const std::string exported = dir + "/export.pdf";
    ASSERT_TRUE(ExportPdf(file.Print, exported));
    const std::string pdf = ThesisPageMarks(PdfPageTexts(exported));
    // The table and the notes are on the pages compared.
    ASSERT_NE(pdf.find("Row 40"), std::string::npos);
    ASSERT_NE(pdf.find("Note 80"), std::string::npos);
    const std::vector<std::pair<double, double>> pdfPlaces = FirstWordPlaces(exported);
    for (Integer dpi : {300, 600}) {
        SCOPED_TRACE(std::to_string(dpi) + " dpi");
        const std::string printed = dir + "/printed.pdf";
        ASSERT_GE(PrinterPdf(file.Print, printed, dpi), 1);
        EXPECT_EQ(ThesisPageMarks(PdfPageTexts(printed)), pdf) << "the printer's pages";
        // Each page is the PDF's page scaled to the printer: its first word stands where the
        // PDF's does, within a device pixel.
        const std::vector<std::pair<double, double>> places = FirstWordPlaces(printed);
        ASSERT_EQ(places.size(), pdfPlaces.size());
        for (size_t p = 0; p < places.size(); ++p) {
            EXPECT_NEAR(places[p].first, pdfPlaces[p].first, 72.0 / dpi) << "page " << p + 1;
            EXPECT_NEAR(places[p].second, pdfPlaces[p].second, 72.0 / dpi) << "page " << p + 1;
        }
        const std::string preview = dir + "/preview.pdf";
        ASSERT_TRUE(PreviewPdf(file.Print, preview));
        EXPECT_EQ(ThesisPageMarks(PdfPageTexts(preview)), pdf) << "the preview's pages with this printer";
    }
}
