// "<Kind> page N of M" in a header's paragraph, in a header's and a footer's table cell and in a
// body table's cell of an RTF document of 150 pages (a page break before every paragraph),
// opened in the window: Export to PDF (every page), Print on a printer of 600 dpi and Print
// Preview (the first and last pages of each number width and the body table's) show each field
// with its own page's number and the page count, one space apart, every digit inked in its place
// (tests/printing/PageFieldWordsUtil.h). Skipped without pdftotext, pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppTestUtil.h"
#include "printing/PageFieldWordsUtil.h"
#include "printing/PrintFilesUtil.h"

using namespace apptest;

namespace {

constexpr int kFieldDigitsPages = 150;
const std::set<int> kFieldDigitsBodyPages{7, 42, 149};

// "<Kind> page {PAGE} of {NUMPAGES}" as RTF.
std::string FieldDigitsRtfField(const std::string& Kind) {
    return Kind + " page {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {1}}} of "
                  "{\\field{\\*\\fldinst { NUMPAGES }}{\\fldrslt {1}}}";
}

// A table row of two cells: Left, and the field of Kind.
std::string FieldDigitsRtfRow(const std::string& Left, const std::string& Kind) {
    return "\\trowd\\trgaph108\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10\\cellx3000\\cellx8500"
           "\\pard\\plain\\intbl\\f0\\fs20 " + Left + "\\cell\\pard\\plain\\intbl\\f0\\fs20 " +
           FieldDigitsRtfField(Kind) + "\\cell\\row\n";
}

std::string FieldDigitsRtf() {
    std::string r = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\n"
                    "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1417\\headery567\\footery567\n"
                    "{\\header\\pard\\plain\\f0\\fs20 " + FieldDigitsRtfField("Headpara") + "\\par\n" +
                    FieldDigitsRtfRow("Crest", "Headcell") + "\\pard\\plain\\f0\\fs4\\par}\n"
                    "{\\footer " + FieldDigitsRtfRow("Address", "Footcell") + "\\pard\\plain\\f0\\fs4\\par}\n";
    for (int p = 1; p <= kFieldDigitsPages; ++p) {
        r += "\\pard\\plain" + std::string(p > 1 ? "\\pagebb" : "") + "\\f0\\fs20 Text of page " + std::to_string(p) +
             ".\\par\n";
        if (kFieldDigitsBodyPages.count(p)) r += FieldDigitsRtfRow("Left", "Bodycell");
    }
    return r + "}\n";
}

}  // namespace

TEST(PrintFieldsDigits, ExportPrintAndPreviewMeasureEveryFieldWithItsPage) {
    for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    TWindowFixture fx;
    TForm1& form = fx.Make();
    const std::string printed = U8(fx.Folders.Path("printed.pdf"));
    printfiles::TPdfFilePrinter printer(printed, 600);
    printfiles::TPrinterScope install(&printer);
    const String rtf = fx.Folders.Path("fields.rtf");
    WriteBytes(rtf, FieldDigitsRtf());
    form.DosyaAc(rtf);
    ASSERT_TRUE(fx.Dialogs->Errors.empty());

    const std::string dir = U8(fx.Folders.Path(""));
    const std::set<std::string> kinds{"Headpara", "Headcell", "Footcell", "Bodycell"};
    auto want = [](int Page) {
        std::set<std::string> k{"Headpara", "Headcell", "Footcell"};
        if (kFieldDigitsBodyPages.count(Page)) k.insert("Bodycell");
        return k;
    };
    std::set<int> ink{1, 9, 10, 99, 100, kFieldDigitsPages};
    ink.insert(kFieldDigitsBodyPages.begin(), kFieldDigitsBodyPages.end());
    const std::vector<int> some(ink.begin(), ink.end());
    std::vector<std::pair<Integer, Integer>> spans;
    for (int p : some) spans.push_back({p, p});

    const String pdf = fx.Folders.Path("fields.pdf");
    fx.Dialogs->PDFAnswers = {pdf};
    form.Action("mitExportPDF")->trigger();
    ASSERT_TRUE(fx.Dialogs->Messages.empty());
    EXPECT_EQ(pagefieldwords::FieldProblems(U8(pdf), kFieldDigitsPages, {}, kinds, want, ink, dir), "")
        << "Export to PDF";

    TPrintChoice choice;
    choice.Range = TPrintRange::PageRange;
    choice.FromPage = some.front();
    choice.ToPage = some.back();
    choice.Pages = spans;
    fx.Dialogs->PrintAnswers = {choice};
    form.Action("actPrint")->trigger();
    ASSERT_TRUE(fx.Dialogs->Errors.empty()) << fx.Dialogs->Errors[0];
    EXPECT_EQ(pagefieldwords::FieldProblems(printed, kFieldDigitsPages, some, kinds, want, ink, dir), "")
        << "printed at 600 dpi";

    form.Action("actPrintPreview")->trigger();
    ASSERT_EQ(fx.Dialogs->Previews, 1);
    const std::string preview = U8(fx.Folders.Path("preview.pdf"));
    ASSERT_TRUE(printfiles::PreviewPdf(form.RVPrint1(), preview, std::vector<Integer>(some.begin(), some.end())));
    EXPECT_EQ(pagefieldwords::FieldProblems(preview, kFieldDigitsPages, some, kinds, want, ink, dir), "")
        << "the preview with that printer";
}
