// "Page N of M" in table cells: a letterhead whose header is a table of two cells, the right one
// reading "Header page N of M", a footer paragraph "Footer page N of M", a body table with
// "Body page N of M" in a cell and a table nested in a body cell with "Nested page N of M"
// (letterhead.fodt, written by LibreOffice as DOCX and RTF); and the same built in code, with
// a table nested in a cell of the header's table as Word's letterheads have. Every field shows
// the number of the page it is printed on, in the PDF, in the print preview's pages and on the
// printer's pages, read back with pdftotext. Skipped without pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "PrintFilesUtil.h"
#include "document/fmxRVFieldItems.h"
#include "tables/fmxRVTable.h"

namespace {

using namespace printfiles;

// What each "<Kind> page N of M" of the pages says, as "Kind:page:N:M" blank-separated, page by
// page (each page's in the order of their kinds' names; pdftotext reads the cells of a row in
// an order of its own): each field must give its own page's number.
std::string FieldsOfPages(const std::vector<std::string>& Pages) {
    static const std::regex field(R"((Header|Inner|Footer|Body|Nested) page ([0-9]+) of ([0-9]+))");
    std::string out;
    for (size_t p = 0; p < Pages.size(); ++p) {
        std::vector<std::string> found;
        for (auto it = std::sregex_iterator(Pages[p].begin(), Pages[p].end(), field); it != std::sregex_iterator();
             ++it)
            found.push_back((*it)[1].str() + ":" + std::to_string(p + 1) + ":" + (*it)[2].str() + ":" + (*it)[3].str());
        std::sort(found.begin(), found.end());
        for (const std::string& f : found) out += (out.empty() ? "" : " ") + f;
    }
    return out;
}

// The fields as they must read: every page's header and footer, and the others on the pages
// that hold them, numbered with their page.
std::string ExpectedFields(const std::vector<std::string>& Pages) {
    const std::string m = std::to_string(Pages.size());
    std::string out;
    for (size_t p = 0; p < Pages.size(); ++p) {
        const std::string n = std::to_string(p + 1);
        // Sorted by the kinds' names, as FieldsOfPages gives them.
        for (const char* kind : {"Body", "Footer", "Header", "Inner", "Nested"})
            if (std::string(kind) == "Header" || std::string(kind) == "Footer" ||
                Pages[p].find(std::string(kind) + " page ") != std::string::npos)
                out += (out.empty() ? "" : " ") + std::string(kind) + ":" + n + ":" + n + ":" + m;
    }
    return out;
}

// Every field of the pages of File's print component numbered with its page: in the PDF, in
// the preview of its formatting, on the printer at 600 dpi and in the preview of that
// formatting. Holding: the kinds that must be there.
void CheckFieldsEverywhere(TRVPrint& Print, const std::string& Dir, const std::vector<std::string>& Holding) {
    const std::string pdf = Dir + "/export.pdf";
    ASSERT_TRUE(ExportPdf(Print, pdf));
    const std::vector<std::string> pages = PdfPageTexts(pdf);
    ASSERT_GE(pages.size(), 3u);
    const std::string expected = ExpectedFields(pages);
    for (const std::string& kind : Holding) EXPECT_NE(expected.find(kind + ":"), std::string::npos) << kind;
    EXPECT_EQ(FieldsOfPages(pages), expected) << "Export to PDF";

    const std::string preview = Dir + "/preview.pdf";
    ASSERT_TRUE(PreviewPdf(Print, preview));
    EXPECT_EQ(FieldsOfPages(PdfPageTexts(preview)), expected) << "the preview of the PDF's formatting";

    const std::string printed = Dir + "/printed.pdf";
    ASSERT_GE(PrinterPdf(Print, printed, 600), 3);
    const std::vector<std::string> paper = PdfPageTexts(printed);
    EXPECT_EQ(FieldsOfPages(paper), ExpectedFields(paper)) << "on the printer";
    const std::string printerPreview = Dir + "/printer_preview.pdf";
    ASSERT_TRUE(PreviewPdf(Print, printerPreview));
    EXPECT_EQ(FieldsOfPages(PdfPageTexts(printerPreview)), ExpectedFields(paper)) << "the preview with a printer";
}

// Appends "<Kind> page <number> of <count>" as a paragraph of Doc.
void AddFieldParagraph(TCustomRVData* Doc, const std::string& Kind) {
    Doc->AddNLW(U(Kind + " page "), 0, 0);
    auto* number = new TRVPageNumberItemInfo(Doc);
    Doc->AddItem(u"", number);
    number->SetSameAsPrev(true);  // AddItem starts a paragraph
    Doc->AddNLW(u" of ", 0, -1);
    auto* count = new TRVPageCountItemInfo(Doc);
    Doc->AddItem(u"", count);
    count->SetSameAsPrev(true);
}

// A table of one row of two cells: the left one says Left (or holds Nested when given), the
// right one "<Kind> page N of M" (nothing when Kind is empty).
TRVTableItemInfo* FieldTable(TCustomRVData* Doc, const std::u16string& Left, const std::string& Kind,
    TRVTableItemInfo* Nested = nullptr) {
    TRVTableItemInfo* t = RVCreateTableItem(Doc, 1, 2);
    t->SetBorderWidth(1);
    t->SetCellBorderWidth(1);
    t->Cells(0, 0)->Clear();
    if (Nested)
        t->Cells(0, 0)->AddItem(u"", Nested);
    else
        t->Cells(0, 0)->AddNLW(Left, 0, 0);
    t->Cells(0, 1)->Clear();
    if (Kind.empty())
        t->Cells(0, 1)->AddNLW(u"Right cell", 0, 0);
    else
        AddFieldParagraph(t->Cells(0, 1), Kind);
    return t;
}

}  // namespace

TEST(PageFieldsInTables, LibreOfficesLetterheadShowsEachPagesNumber) {
    for (const char* program : {"pdftotext", "pdfinfo"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    for (const char* name : {"letterhead.docx", "letterhead.rtf"}) {
        SCOPED_TRACE(name);
        TOpenedFile file(FixturePath(name));
        ASSERT_TRUE(file.Loaded);
        CheckFieldsEverywhere(file.Print, tmp.path().toStdString(), {"Header", "Footer", "Body", "Nested"});
    }
}

// The tables built in code: the header a table whose left cell holds a table of its own ("Inner
// page N of M"), its right cell "Header page N of M"; a body table and a table nested in a body
// cell with their fields.
TEST(PageFieldsInTables, TablesBuiltInCodeShowEachPagesNumber) {
    for (const char* program : {"pdftotext", "pdfinfo"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    fmxRVTableInitialization();
    fmxRVFieldItemsInitialization();
    TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    TRVStyle style;
    TRodoVuda header, footer, body;
    for (TRodoVuda* d : {&header, &footer, &body}) {
        d->SetStyle(&style);
        d->SetLeftMargin(0);
        d->SetRightMargin(0);
    }
    TCustomRVData* h = header.RVData.get();
    h->AddItem(u"", FieldTable(h, u"", "Header", FieldTable(h, u"Crest", "Inner")));
    AddFieldParagraph(footer.RVData.get(), "Footer");
    TCustomRVData* doc = body.RVData.get();
    for (Integer k = 1; k <= 150; ++k) {
        doc->AddNLW(u"Paragraph " + U(std::to_string(k)) + u" of a letter that goes on over several pages.", 0, 0);
        if (k == 60) doc->AddItem(u"", FieldTable(doc, u"Body cell", "Body"));
        if (k == 110) doc->AddItem(u"", FieldTable(doc, u"", "", FieldTable(doc, u"Inner cell", "Nested")));
    }
    TRVPrint print;
    print.VirtualPrinter.PixelsPerInch = kPdfPixelsPerInch;
    print.VirtualPrinter.PageWidth = 11906;  // A4 in twips
    print.VirtualPrinter.PageHeight = 16838;
    print.VirtualPrinter.Active = true;
    print.AssignSource(&body);
    print.SetHeader(header.RVData.get(), rvhftNormal);
    print.SetFooter(footer.RVData.get(), rvhftNormal);
    CheckFieldsEverywhere(print, tmp.path().toStdString(), {"Header", "Inner", "Footer", "Body", "Nested"});
    print.SetHeader(nullptr, rvhftNormal);
    print.SetFooter(nullptr, rvhftNormal);
}
