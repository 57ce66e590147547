// Print, Print Preview and Export to PDF break pages alike. A student's thesis written by
// LibreOffice (thesis.fodt as DOCX: some 30 A4 pages of justified paragraphs, 80 footnotes, a
// bordered table of 40 rows from page 6 to 8) is exported to PDF, as the window does (its
// virtual printer in twips), and printed on printers of 300 and 600 dpi (Qt's printer writing
// PDF at that resolution), and the print preview's pages of that formatting are drawn: every
// page holds the same paragraphs, rows and notes as the PDF's page of that number (pdftotext),
// and the printer's page shows them where the PDF's does; the table's borders, of 0.5 pt each,
// come out as one width in the printer's pixels. Skipped without pdftotext, pdfinfo and
// pdftoppm.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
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

// The lengths of the dark runs down the column X (points) of page Page of Pdf rendered at
// PerInch pixels per inch in grey: across a table's rows inside a cell's padding, its borders.
std::vector<int> DarkRunsDown(const std::string& Pdf, int Page, double X, int PerInch, const std::string& Dir) {
    const std::string base = Dir + "/page";
    rvtest::CommandOutput("pdftoppm -gray -r " + std::to_string(PerInch) + " -f " + std::to_string(Page) + " -l " +
                          std::to_string(Page) + " -singlefile '" + Pdf + "' '" + base + "'");
    QFile f(QString::fromStdString(base + ".pgm"));
    std::vector<int> runs;
    if (!f.open(QIODevice::ReadOnly)) return runs;
    const QByteArray bytes = f.readAll();
    // P5, width, height, maximum, one blank, then the rows.
    std::istringstream head(bytes.left(64).toStdString());
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    const qsizetype start = bytes.size() - qsizetype(w) * h;
    const int x = int(std::lround(X * PerInch / 72.0));
    if (magic != "P5" || start < 0 || x < 0 || x >= w) return runs;
    int run = 0;
    for (int y = 0; y < h; ++y) {
        const bool dark = static_cast<unsigned char>(bytes[start + qsizetype(y) * w + x]) < 128;
        if (dark) ++run;
        if ((!dark || y == h - 1) && run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

// The page of Pdf that shows the word "Row" most often, and the left of those words (points).
std::pair<int, double> RowsPage(const std::string& Pdf) {
    std::istringstream in(rvtest::CommandOutput("pdftotext -bbox '" + Pdf + "' -"));
    static const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="[-0-9.]+" xMax="[-0-9.]+" yMax="[-0-9.]+">Row</word>)re");
    std::string line;
    int page = 0, best = 0, bestCount = 0, count = 0;
    double left = 0, bestLeft = 0;
    std::smatch m;
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos) {
            ++page;
            count = 0;
        } else if (std::regex_search(line, m, word)) {
            left = std::stod(m[1]);
            if (++count > bestCount) {
                bestCount = count;
                best = page;
                bestLeft = left;
            }
        }
    }
    return {best, bestLeft};
}

}  // namespace

TEST(PrinterPages, ThePrinterAndThePreviewGetThePdfsPagesAt300And600Dpi) {
    for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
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
        // Down the table's first column, inside its cells' left padding, only the rows'
        // borders are dark: every one as many pixels high.
        const auto [rowsPage, rowLeft] = RowsPage(printed);
        ASSERT_GT(rowsPage, 0);
        const std::vector<int> borders = DarkRunsDown(printed, rowsPage, rowLeft - 1.2, int(dpi), dir);
        EXPECT_GE(borders.size(), 20u);
        EXPECT_EQ(std::set<int>(borders.begin(), borders.end()).size(), 1u)
            << ::testing::PrintToString(borders);
        // The preview shows the formatting for the printer (once: it is the same at both).
        if (dpi != 600) continue;
        const std::string preview = dir + "/preview.pdf";
        ASSERT_TRUE(PreviewPdf(file.Print, preview));
        EXPECT_EQ(ThesisPageMarks(PdfPageTexts(preview)), pdf) << "the preview's pages with this printer";
    }
}
