// "<Kind> page N of M" in a header's paragraph, in a header's table cell, in a footer's table
// cell, in a body table's cell and in a cell of a table nested in a body cell, in documents of
// 7, 42, 150 and 1,003 pages (a page break before every paragraph: the counts and numbers take
// 1, 2, 3 and 4 digits), read as a reader sees the pages: each field's words (pdftotext -bbox)
// are "page", its own page number, "of" and the page count, one space apart (a field measured
// for fewer digits than it prints overlaps the next word, one measured for more leaves a gap),
// and each digit of both numbers has ink in its place (a field cut to the width measured for
// other digits leaves its last digit out of the picture, also where the PDF's text still holds
// it). Export to PDF, Print Preview's pages and the printer at 600 dpi. Skipped without
// pdftotext, pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PageFieldWordsUtil.h"
#include "PrintFilesUtil.h"
#include "document/fmxRVFieldItems.h"
#include "tables/fmxRVTable.h"

namespace {

using namespace printfiles;
using pagefieldwords::FieldProblems;

// Appends "<Kind> page <number> of <count>" as a paragraph of Doc.
void AddDigitsField(TCustomRVData* Doc, const std::string& Kind) {
    Doc->AddNLW(U(Kind + " page "), 0, 0);
    auto* number = new TRVPageNumberItemInfo(Doc);
    Doc->AddItem(u"", number);
    number->SetSameAsPrev(true);  // AddItem starts a paragraph
    Doc->AddNLW(u" of ", 0, -1);
    auto* count = new TRVPageCountItemInfo(Doc);
    Doc->AddItem(u"", count);
    count->SetSameAsPrev(true);
}

// A table of one row of two cells: the left one says Left (or holds Nested), the right one
// "<Kind> page N of M".
TRVTableItemInfo* DigitsTable(TCustomRVData* Doc, const std::u16string& Left, const std::string& Kind,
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
        t->Cells(0, 1)->AddNLW(u"Right", 0, 0);
    else
        AddDigitsField(t->Cells(0, 1), Kind);
    return t;
}

// A document of Pages pages, one paragraph each; the body and nested tables on BodyPages. Its
// header holds a field paragraph and a field table, its footer a field table.
class TDigitsDocument {
public:
    TDigitsDocument(Integer Pages, const std::set<Integer>& BodyPages) {
        fmxRVTableInitialization();
        fmxRVFieldItemsInitialization();
        for (TRodoVuda* d : {&FHeader, &FFooter, &FBody}) {
            d->SetStyle(&FStyle);
            d->SetLeftMargin(0);
            d->SetRightMargin(0);
        }
        TCustomRVData* h = FHeader.RVData.get();
        AddDigitsField(h, "Headpara");
        h->AddItem(u"", DigitsTable(h, u"Crest", "Headcell"));
        TCustomRVData* f = FFooter.RVData.get();
        f->AddItem(u"", DigitsTable(f, u"Address", "Footcell"));
        TCustomRVData* doc = FBody.RVData.get();
        for (Integer p = 1; p <= Pages; ++p) {
            doc->AddNLW(u"Text of page " + U(std::to_string(p)) + u".", 0, 0);
            if (p > 1) doc->GetItem(doc->ItemCount() - 1)->SetPageBreakBefore(true);
            if (!BodyPages.count(p)) continue;
            doc->AddItem(u"", DigitsTable(doc, u"Left", "Bodycell"));
            doc->AddItem(u"", DigitsTable(doc, u"", "", DigitsTable(doc, u"Inner", "Nestcell")));
        }
        Print.VirtualPrinter.PixelsPerInch = kPdfPixelsPerInch;
        Print.VirtualPrinter.PageWidth = 11906;  // A4 in twips
        Print.VirtualPrinter.PageHeight = 16838;
        Print.VirtualPrinter.Active = true;
        Print.LayoutAtVirtualResolution = true;
        Print.AssignSource(&FBody);
        Print.SetHeader(FHeader.RVData.get(), rvhftNormal);
        Print.SetFooter(FFooter.RVData.get(), rvhftNormal);
    }
    ~TDigitsDocument() {
        Print.SetHeader(nullptr, rvhftNormal);
        Print.SetFooter(nullptr, rvhftNormal);
        Print.Clear();
    }

private:
    TRVStyle FStyle;
    TRodoVuda FHeader, FFooter, FBody;

public:
    TRVPrint Print;  // after the documents it shares
};

// Formats Print for a printer of PerInch dots per inch and prints the pages Pages into Pdf, one
// job; the job's page count, 0 on failure.
Integer PrinterPdfPages(TRVPrint& Print, const std::string& Pdf, Integer PerInch, const std::vector<Integer>& Pages) {
    TPdfFilePrinter printer(Pdf, PerInch);
    TPrinterScope install(&printer);
    Print.VirtualPrinter.Active = false;
    const Integer count = Print.FormatPages();
    if (count < 1) return 0;
    Print.PrintPageList(Pages, u"Printed", 1, false);
    return count;
}

struct TDigitsCase {
    int Pages;
    std::set<int> BodyPages;
    bool ExportAll;        // every page exported to PDF (drawing each page costs more than formatting)
    bool PrinterPreview;   // the preview of the printer's formatting too
};

}  // namespace

// A table of cases: the page count at 1, 2, 3 and 4 digits, each document with its body and
// nested tables on pages numbered with as many digits as it has. The short documents are
// exported to PDF whole; of every document the first and last pages of each number width and
// the body's pages are previewed and printed.
TEST(PageFieldsDigits, EveryFieldIsMeasuredWithItsPagesNumbers) {
    for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    const std::vector<TDigitsCase> cases{
        {7, {1, 5}, true, false},
        {42, {5, 42}, true, false},
        {150, {5, 42, 150}, false, false},
        {1003, {5, 42, 150, 1001}, false, true},
    };
    const std::set<std::string> kinds{"Headpara", "Headcell", "Footcell", "Bodycell", "Nestcell"};
    for (const TDigitsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Pages) + " pages");
        auto want = [&](int Page) {
            std::set<std::string> k{"Headpara", "Headcell", "Footcell"};
            if (c.BodyPages.count(Page)) k.insert({"Bodycell", "Nestcell"});
            return k;
        };
        // The pages whose digits are looked at: the first and last of each number width.
        std::set<int> ink{1, c.Pages};
        for (int p : {9, 10, 99, 100, 999, 1000})
            if (p <= c.Pages) ink.insert(p);
        ink.insert(c.BodyPages.begin(), c.BodyPages.end());
        const std::vector<int> some(ink.begin(), ink.end());
        const std::vector<Integer> somePages(ink.begin(), ink.end());
        TDigitsDocument doc(c.Pages, c.BodyPages);
        if (c.ExportAll) {
            const std::string pdf = dir + "/export.pdf";
            ASSERT_TRUE(ExportPdf(doc.Print, pdf));
            EXPECT_EQ(FieldProblems(pdf, c.Pages, {}, kinds, want, ink, dir), "") << "Export to PDF";
        } else {
            doc.Print.VirtualPrinter.Active = true;
            ASSERT_EQ(doc.Print.FormatPages(), c.Pages);
        }
        const std::string preview = dir + "/preview.pdf";
        ASSERT_TRUE(PreviewPdf(doc.Print, preview, somePages));
        EXPECT_EQ(FieldProblems(preview, c.Pages, some, kinds, want, ink, dir), "") << "Print Preview";
        const std::string printed = dir + "/printed.pdf";
        ASSERT_EQ(PrinterPdfPages(doc.Print, printed, 600, somePages), c.Pages);
        EXPECT_EQ(FieldProblems(printed, c.Pages, some, kinds, want, ink, dir), "") << "on the printer at 600 dpi";
        if (!c.PrinterPreview) continue;
        const std::string printerPreview = dir + "/printer_preview.pdf";
        ASSERT_TRUE(PreviewPdf(doc.Print, printerPreview, somePages));
        EXPECT_EQ(FieldProblems(printerPreview, c.Pages, some, kinds, want, ink, dir), "")
            << "the preview with a printer";
    }
}

// A field in a table's heading row, repeated on every page the table goes on over: pages 8 to
// 12, whose numbers take one and two digits; each page shows its own number in the heading row
// (one document per cell, drawn on every page: measured for the page being drawn).
TEST(PageFieldsDigits, ARepeatedHeadingRowShowsEachPagesNumber) {
    for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    fmxRVTableInitialization();
    fmxRVFieldItemsInitialization();
    TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    TRVStyle style;
    TRodoVuda body;
    body.SetStyle(&style);
    body.SetLeftMargin(0);
    body.SetRightMargin(0);
    TCustomRVData* doc = body.RVData.get();
    for (int p = 1; p <= 8; ++p) {
        doc->AddNLW(u"Text of page " + U(std::to_string(p)) + u".", 0, 0);
        if (p > 1) doc->GetItem(doc->ItemCount() - 1)->SetPageBreakBefore(true);
    }
    const Integer rows = 200;
    TRVTableItemInfo* t = RVCreateTableItem(doc, rows, 2);
    t->SetBorderWidth(1);
    t->SetCellBorderWidth(1);
    t->SetHeadingRowCount(1);
    t->SetPrintOptions(TRVTablePrintOptions{rvtoRowsSplit});
    for (Integer r = 0; r < rows; ++r)
        for (Integer c = 0; c < 2; ++c) {
            t->Cells(r, c)->Clear();
            if (r == 0 && c == 1)
                AddDigitsField(t->Cells(r, c), "Headrow");
            else
                t->Cells(r, c)->AddNLW(u"Row " + U(std::to_string(r)), 0, 0);
        }
    doc->AddItem(u"", t);
    doc->AddNLW(u"After the table.", 0, 0);
    TRVPrint print;
    print.VirtualPrinter.PixelsPerInch = kPdfPixelsPerInch;
    print.VirtualPrinter.PageWidth = 11906;
    print.VirtualPrinter.PageHeight = 16838;
    print.VirtualPrinter.Active = true;
    print.LayoutAtVirtualResolution = true;
    print.AssignSource(&body);
    const std::string pdf = dir + "/export.pdf";
    ASSERT_TRUE(ExportPdf(print, pdf));
    const int pages = longnotesrun::PdfPageCount(pdf);
    std::set<int> holding;
    for (const longnotesrun::TWord& w : longnotesrun::PdfWords(pdf))
        if (w.Text == "Headrow") holding.insert(w.Page);
    EXPECT_EQ(holding, (std::set<int>{8, 9, 10, 11, 12})) << "the table's pages";
    std::set<int> ink(holding.begin(), holding.end());
    auto want = [&](int Page) { return holding.count(Page) ? std::set<std::string>{"Headrow"} : std::set<std::string>{}; };
    EXPECT_EQ(FieldProblems(pdf, pages, {}, {"Headrow"}, want, ink, dir), "") << "Export to PDF";
    const std::string preview = dir + "/preview.pdf";
    ASSERT_TRUE(PreviewPdf(print, preview));
    EXPECT_EQ(FieldProblems(preview, pages, {}, {"Headrow"}, want, ink, dir), "") << "Print Preview";
    const std::string printed = dir + "/printed.pdf";
    ASSERT_EQ(PrinterPdf(print, printed, 600), pages);
    EXPECT_EQ(FieldProblems(printed, pages, {}, {"Headrow"}, want, ink, dir), "") << "on the printer at 600 dpi";
}
