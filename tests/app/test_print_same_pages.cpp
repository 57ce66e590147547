// The window's Print, Print Preview and Export to PDF give the same pages: LibreOffice's thesis
// (tests/data/printing/thesis.docx: a 40-row bordered table and 80 footnotes over some 30 A4
// pages) exported to PDF, printed on a printer of 600 dpi (Qt's printer writing PDF) and
// previewed; each page holds the same paragraphs, rows and notes (pdftotext). Skipped without
// pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "AppTestUtil.h"
#include "PreviewFrm.h"
#include "printing/PrintFilesUtil.h"

using namespace apptest;

namespace {

// A line per page: the marks "P<n>", "Row <n>" and "Note <n>" the page shows.
std::string SamePagesMarks(const std::vector<std::string>& Pages) {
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

}  // namespace

TEST(PrintSamePages, PrintAndPreviewBreakPagesAsExportToPDF) {
    for (const char* program : {"pdftotext", "pdfinfo"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    TWindowFixture fx;
    TForm1& form = fx.Make();
    const std::string printed = U8(fx.Folders.Path("printed.pdf"));
    printfiles::TPdfFilePrinter printer(printed, 600);
    printfiles::TPrinterScope install(&printer);
    form.DosyaAc(U16(printfiles::FixturePath("thesis.docx")));
    ASSERT_TRUE(fx.Dialogs->Errors.empty());

    const String pdf = fx.Folders.Path("thesis.pdf");
    fx.Dialogs->PDFAnswers = {pdf};
    form.Action("mitExportPDF")->trigger();
    ASSERT_TRUE(fx.Dialogs->Messages.empty());
    const std::string exported = SamePagesMarks(printfiles::PdfPageTexts(U8(pdf)));
    ASSERT_NE(exported.find("Row 40"), std::string::npos);

    fx.Dialogs->PrintAnswers = {TPrintChoice{TPrintRange::All, 1, 1, 1, false, u"", u""}};
    form.Action("actPrint")->trigger();
    ASSERT_TRUE(fx.Dialogs->Errors.empty()) << fx.Dialogs->Errors[0];
    EXPECT_EQ(SamePagesMarks(printfiles::PdfPageTexts(printed)), exported) << "printed at 600 dpi";

    form.Action("actPrintPreview")->trigger();
    ASSERT_EQ(fx.Dialogs->Previews, 1);
    const std::string preview = U8(fx.Folders.Path("preview.pdf"));
    ASSERT_TRUE(printfiles::PreviewPdf(form.RVPrint1(), preview));
    EXPECT_EQ(SamePagesMarks(printfiles::PdfPageTexts(preview)), exported) << "the preview with that printer";
}
