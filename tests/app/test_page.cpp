// The page a document asks for, through the real window: a Letter landscape letter with a header
// "page N of M" (written by LibreOffice as DOCX and RTF, tests/data/app/page) exported to PDF,
// previewed without a printer, saved as DOCX and RTF and opened again; a new document goes back
// to the window's page. PDF files are checked with pdfinfo and pdftotext (skipped without them).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppTestUtil.h"
#include "PreviewFrm.h"
#include "document/fmxRVDocParams.h"
#include "fmx/Canvas.h"
#include "fmx/ControlsQt.h"
#include "fmx/Printer.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPrintPreview.h"
#include "support/RVTestOutside.h"

using namespace apptest;

namespace {

const char* const kPageHeaderText = "Quarterly letter header, page";

String PageFixture(const std::string& Name) { return U16(std::string(RV_TEST_DATA_DIR "/app/page/") + Name); }

// No printer for the test's duration (the machine's own, if any, is not used).
struct TPageNoPrinter {
    TPageNoPrinter() { fmx::TPrinter::SetPrinter(nullptr); }
    bool MachineHasOne() const { return fmx::TPrinter::Printer() != nullptr; }
};

// Runs a poppler tool; false when it is not installed or fails.
bool PageRunTool(const char* Tool, const QStringList& Args, QString& Out) {
    QProcess p;
    p.start(QString::fromLatin1(Tool), Args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    Out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

// Records a missing program, so the run is reported as skipped.
bool PagePopplerAvailable() {
    const bool info = rvtest::RequireProgram("pdfinfo");
    const bool text = rvtest::RequireProgram("pdftotext");
    return info && text;
}

// "W x H" of the first page and the page count, from pdfinfo.
struct TPagePdfInfo {
    std::string Size;
    int Pages = 0;
};
TPagePdfInfo PagePdfInfo(const String& Pdf) {
    TPagePdfInfo r;
    QString out;
    if (!PageRunTool("pdfinfo", {QString::fromStdString(U8(Pdf))}, out)) return r;
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(out);
    if (size.hasMatch()) r.Size = (size.captured(1) + " x " + size.captured(2)).toStdString();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch()) r.Pages = pages.captured(1).toInt();
    return r;
}

std::string PagePdfText(const String& Pdf, int Page) {
    QString out;
    PageRunTool("pdftotext", {QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"), QString::number(Page),
                                 QString::fromStdString(U8(Pdf)), QStringLiteral("-")},
        out);
    return out.simplified().toStdString();
}

// A copy of an output in build/app_page/, for a look.
void PageKeepForALook(const String& File, const std::string& Name) {
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/app_page");
    QDir().mkpath(dir);
    QFile::remove(dir + "/" + QString::fromStdString(Name));
    QFile::copy(QString::fromStdString(U8(File)), dir + "/" + QString::fromStdString(Name));
}

// The page of the document's parameters in twips: "width height orientation left right top
// bottom".
std::string PageOf(TForm1& Form) {
    TRVDocParameters* p = Form.Editor().DocParameters();
    if (!p) return "none";
    std::string r = std::to_string(p->ToTwips(p->PageWidth)) + " " + std::to_string(p->ToTwips(p->PageHeight)) +
                    (p->Orientation == rvpoLandscape ? " landscape" : " portrait");
    for (TRVLength v : {p->LeftMargin, p->RightMargin, p->TopMargin, p->BottomMargin})
        r += " " + std::to_string(p->ToTwips(v));
    return r;
}

// The text of the normal header document.
std::string PageHeaderText(TForm1& Form) {
    TCustomRodoVuda* h = Form.HeaderFooterDocument(true, rvhftNormal);
    std::string r;
    for (Integer i = 0; h && i < h->ItemCount(); ++i)
        if (h->GetItemStyle(i) >= 0) r += U8(h->GetItemText(i));
    return r;
}

const std::string kLetterLandscape = "15840 12240 landscape 1440 1440";

// A printer at 96 dpi whose paper is what it is asked for (its own: 8 x 11 inches); it records
// the papers asked and the jobs.
class TPagePrinter : public fmx::TPrinter {
public:
    TPagePrinter() : Img(32, 32, QImage::Format_ARGB32_Premultiplied), ImgCanvas(&Img, fmx::ckImage) {}
    QImage Img;
    fmx::TCanvas ImgCanvas;
    double PaperW = 0, PaperH = 0;
    std::vector<std::string> Papers;
    int Jobs = 0, Pages = 0;
    bool InDoc = false;
    std::vector<fmx::TPoint> Resolutions() const override { return {{96, 96}}; }
    Integer ActiveDPIIndex() const override { return 0; }
    void SetActiveDPIIndex(Integer) override {}
    void SelectDPI(Integer, Integer) override {}
    fmx::TPoint DPI() const override { return {96, 96}; }
    Integer PageWidth() const override { return PaperW > 0 ? Integer(std::lround(PaperW * 96 / 72)) : 768; }
    Integer PageHeight() const override { return PaperH > 0 ? Integer(std::lround(PaperH * 96 / 72)) : 1056; }
    Integer Copies() const override { return 1; }
    void SetCopies(Integer) override {}
    String Title() const override { return {}; }
    void SetTitle(const String&) override {}
    bool BeginDoc() override {
        ++Jobs;
        Pages = 1;
        InDoc = true;
        return true;
    }
    void NewPage() override { ++Pages; }
    void EndDoc() override { InDoc = false; }
    bool Printing() const override { return InDoc; }
    fmx::TCanvas* Canvas() override { return &ImgCanvas; }
    String PrinterName() const override { return u"Desk"; }
    bool SetPaperSize(double W, double H) override {
        if (InDoc) return false;
        Papers.push_back(std::to_string(std::lround(W)) + "x" + std::to_string(std::lround(H)));
        PaperW = W;
        PaperH = H;
        return true;
    }
};

}  // namespace

// Print asks the printer for the file's paper and formats the pages on it, laid out as Export to
// PDF lays them out (in twips, whatever the printer's resolution); a new document goes back to
// the printer's own paper.
TEST(AppPage, PrintOnTheFilesPaper) {
    TPagePrinter printer;
    fmx::TPrinter::SetPrinter(&printer);
    struct TUninstall {
        ~TUninstall() { fmx::TPrinter::SetPrinter(nullptr); }
    } uninstall;
    TWindowFixture fx;
    TForm1& form = fx.Make();
    form.DosyaAc(PageFixture("letter_landscape.docx"));
    ASSERT_TRUE(fx.Dialogs->Errors.empty());
    fx.Dialogs->PrintAnswers = {TPrintChoice{TPrintRange::All, 1, 1, 1, false, u"Desk", u""}};
    form.Action("actPrint")->trigger();
    ASSERT_TRUE(fx.Dialogs->Errors.empty()) << fx.Dialogs->Errors[0];
    EXPECT_EQ(printer.Papers.front(), "792x612");
    EXPECT_EQ(printer.Jobs, 1);
    EXPECT_EQ(printer.Pages, form.RVPrint1().PagesCount());
    EXPECT_FLOAT_EQ(form.RVPrint1().GetPageWidthPix(), 11 * 1440);
    EXPECT_FLOAT_EQ(form.RVPrint1().GetPageHeightPix(), 8.5 * 1440);
    EXPECT_NEAR(form.RVPrint1().rv()->Width(), 9 * 1440, 1);  // the page less its 1-inch margins
    // The normal header is printed: its rectangle lies in the top margin.
    const fmx::TRectF header = form.RVPrint1().GetHeaderRect(1);
    EXPECT_GT(header.Height(), 0);
    EXPECT_NEAR(header.Top, 720, 1);  // half an inch from the top

    form.New();
    fx.Type("A new document.");
    fx.Dialogs->PrintAnswers = {TPrintChoice{TPrintRange::All, 1, 1, 1, false, u"Desk", u""}};
    form.Action("actPrint")->trigger();
    EXPECT_EQ(printer.Papers.back(), "0x0");
    EXPECT_EQ(printer.Jobs, 2);
    EXPECT_FLOAT_EQ(form.RVPrint1().GetPageWidthPix(), 8 * 1440);
    EXPECT_EQ(form.RVPrint1().GetHeaderRect(1).Height(), 0);
}

// Export to PDF lays out the file's page: Letter landscape, 792 x 612 points, with the header
// and its page fields on every page; the text is as wide as the page less the margins.
TEST(AppPage, ExportToPDFOnTheFilesPageWithItsHeader) {
    if (!PagePopplerAvailable()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    for (const char* name : {"letter_landscape.docx", "letter_landscape.rtf"}) {
        SCOPED_TRACE(name);
        TPageNoPrinter noPrinter;
        TWindowFixture fx;
        TForm1& form = fx.Make();
        form.DosyaAc(PageFixture(name));
        ASSERT_TRUE(fx.Dialogs->Errors.empty()) << fx.Dialogs->Errors[0];
        EXPECT_EQ(PageOf(form).substr(0, kLetterLandscape.size()), kLetterLandscape);
        EXPECT_NE(PageHeaderText(form).find(kPageHeaderText), std::string::npos) << PageHeaderText(form);

        const String pdf = fx.Folders.Path("letter.pdf");
        fx.Dialogs->PDFAnswers = {pdf};
        form.Action("mitExportPDF")->trigger();
        ASSERT_TRUE(fx.Dialogs->Messages.empty()) << fx.Dialogs->Messages[0];
        // Text width: 11 in less two 1 in margins in the virtual printer's twips; the editor's
        // own 5-pixel margins are not inside.
        EXPECT_NEAR(form.RVPrint1().rv()->Width(), 9 * 1440, 1);
        PageKeepForALook(pdf, std::string(name) + ".pdf");
        const TPagePdfInfo info = PagePdfInfo(pdf);
        EXPECT_EQ(info.Size, "792 x 612");
        ASSERT_GE(info.Pages, 2);
        for (int page = 1; page <= info.Pages; ++page) {
            const std::string text = PagePdfText(pdf, page);
            const std::string header = std::string(kPageHeaderText) + " " + std::to_string(page) + " of " +
                                       std::to_string(info.Pages);
            EXPECT_NE(text.find(header), std::string::npos) << "page " << page << ": " << text.substr(0, 200);
        }
        // The first page starts with the header, the body below it.
        EXPECT_EQ(PagePdfText(pdf, 1).rfind(kPageHeaderText, 0), 0u);

        // A new document prints on the window's page again: A4 portrait, no header.
        form.New();
        fx.Type("A new document.");
        const String again = fx.Folders.Path("new.pdf");
        fx.Dialogs->PDFAnswers = {again};
        form.Action("mitExportPDF")->trigger();
        EXPECT_EQ(PagePdfInfo(again).Size, "595 x 842");
        const std::string text = PagePdfText(again, 1);
        EXPECT_NE(text.find("A new document."), std::string::npos) << text;
        EXPECT_EQ(text.find(kPageHeaderText), std::string::npos) << text;
    }
}

// A page that gives its height but no width (height_only.docx, 11 in high) is printed on the
// default page's width (A4) and its own height, the same after the Letter landscape file as in a
// fresh window: nothing of the page before is kept.
TEST(AppPage, PageWithoutAWidthKeepsNothingOfThePageBefore) {
    if (!PagePopplerAvailable()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    TPageNoPrinter noPrinter;
    auto exported = [](TWindowFixture& Fx, TForm1& Form, const char* File) {
        Form.DosyaAc(PageFixture(File));
        EXPECT_TRUE(Fx.Dialogs->Errors.empty()) << Fx.Dialogs->Errors[0];
        const String pdf = Fx.Folders.Path(std::string(File) + ".pdf");
        Fx.Dialogs->PDFAnswers = {pdf};
        Form.Action("mitExportPDF")->trigger();
        EXPECT_TRUE(Fx.Dialogs->Messages.empty());
        return PagePdfInfo(pdf).Size;
    };
    std::string fresh;
    {
        TWindowFixture fx;
        TForm1& form = fx.Make();
        fresh = exported(fx, form, "height_only.docx");
    }
    EXPECT_EQ(fresh, "595 x 792");
    TWindowFixture fx;
    TForm1& form = fx.Make();
    EXPECT_EQ(exported(fx, form, "letter_landscape.docx"), "792 x 612");
    EXPECT_EQ(exported(fx, form, "height_only.docx"), fresh);
    // The paper asked of a printer is that page too.
    EXPECT_NEAR(form.RVPrint1().PaperWidthPt, 595.28, 0.01);
    EXPECT_NEAR(form.RVPrint1().PaperHeightPt, 792, 0.01);
}

// A title page with a header and footer of its own (DOCX by LibreOffice, and the same saved as
// DOCX and RTF by the window): page 1 has them, the later pages the normal header and footer with
// the page number; the A5 page and its uneven side margins hold.
TEST(AppPage, TitlePageHeadersInThePDF) {
    if (!PagePopplerAvailable()) GTEST_SKIP() << "pdfinfo and pdftotext (poppler-utils) are not installed";
    for (const char* saveAs : {"", "title.rtf", "title.docx"}) {
        SCOPED_TRACE(saveAs);
        TWindowFixture fx;
        TForm1& form = fx.Make();
        form.DosyaAc(PageFixture("report_a5_title.docx"));
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        if (*saveAs) {
            fx.Dialogs->SaveAnswers.push_back(fx.Folders.Path(saveAs));
            form.SaveAs();
            form.New();
            form.DosyaAc(fx.Folders.Path(saveAs));
            ASSERT_TRUE(fx.Dialogs->Errors.empty());
        }
        EXPECT_EQ(PageOf(form), "8391 11906 portrait 850 1417 1126 1126");
        EXPECT_TRUE(form.Editor().DocParameters()->TitlePage);
        const String pdf = fx.Folders.Path("title.pdf");
        fx.Dialogs->PDFAnswers = {pdf};
        form.Action("mitExportPDF")->trigger();
        ASSERT_TRUE(fx.Dialogs->Messages.empty());
        EXPECT_NEAR(form.RVPrint1().rv()->Width(), 8391 - 850 - 1417, 1);
        const TPagePdfInfo info = PagePdfInfo(pdf);
        EXPECT_EQ(info.Size, "420 x 595");  // 419.55 x 595.3 in the file's twips, whole points in the PDF
        ASSERT_GE(info.Pages, 3);
        const std::string first = PagePdfText(pdf, 1);
        EXPECT_EQ(first.rfind("Title page head", 0), 0u) << first.substr(0, 100);
        EXPECT_NE(first.find("Title page foot"), std::string::npos);
        EXPECT_EQ(first.find("Running head"), std::string::npos);
        for (int page = 2; page <= info.Pages; ++page) {
            const std::string text = PagePdfText(pdf, page);
            EXPECT_EQ(text.rfind("Running head of the report", 0), 0u) << page << ": " << text.substr(0, 100);
            EXPECT_NE(text.find("Footer of page " + std::to_string(page)), std::string::npos) << page;
            EXPECT_EQ(text.find("Title page"), std::string::npos) << page;
        }
    }
}

// Save As DOCX and RTF keep the page and the header: opened again, the same page size,
// orientation and margins, the same header text.
TEST(AppPage, SaveAsKeepsThePage) {
    const struct {
        const char* From;
        const char* To;
    } cases[] = {
        {"letter_landscape.docx", "saved.docx"},
        {"letter_landscape.rtf", "saved.rtf"},
        {"letter_landscape.docx", "saved.rtf"},
        {"letter_landscape.rtf", "saved.docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.From) + " -> " + c.To);
        TWindowFixture fx;
        TForm1& form = fx.Make();
        form.DosyaAc(PageFixture(c.From));
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        const std::string page = PageOf(form);
        const std::string header = PageHeaderText(form);
        ASSERT_NE(header.find(kPageHeaderText), std::string::npos);
        fx.Dialogs->SaveAnswers.push_back(fx.Folders.Path(c.To));
        form.SaveAs();
        ASSERT_TRUE(fx.Dialogs->Errors.empty()) << fx.Dialogs->Errors[0];
        if (std::string(c.To).find(".rtf") != std::string::npos) {
            const std::string rtf = ReadBytes(fx.Folders.Path(c.To));
            for (const char* word : {"\\landscape", "\\paperw15840", "\\paperh12240", "\\margl1440", "\\margr1440", "{\\header "})
                EXPECT_NE(rtf.find(word), std::string::npos) << word;
        }
        form.New();
        EXPECT_EQ(PageHeaderText(form), "");
        form.DosyaAc(fx.Folders.Path(c.To));
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        EXPECT_EQ(PageOf(form), page);
        EXPECT_EQ(PageHeaderText(form), header);
    }
}

// The page's switches survive a save: mirrored margins, facing pages (even-page headers), a
// title page, and the header and footer distances.
TEST(AppPage, SaveAsKeepsThePagesSwitches) {
    for (const char* to : {"switches.docx", "switches.rtf", "switches.rvf"}) {
        SCOPED_TRACE(to);
        TWindowFixture fx;
        TForm1& form = fx.Make();
        form.DosyaAc(PageFixture("letter_landscape.docx"));
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        TRVDocParameters* p = form.Editor().DocParameters();
        p->MirrorMargins = true;
        p->FacingPages = true;
        p->TitlePage = true;
        p->HeaderY = p->FromTwips(600);
        p->FooterY = p->FromTwips(500);
        fx.Dialogs->SaveAnswers.push_back(fx.Folders.Path(to));
        form.SaveAs();
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        form.New();
        form.DosyaAc(fx.Folders.Path(to));
        ASSERT_TRUE(fx.Dialogs->Errors.empty());
        p = form.Editor().DocParameters();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PageOf(form).substr(0, kLetterLandscape.size()), kLetterLandscape);
        EXPECT_TRUE(p->MirrorMargins);
        EXPECT_TRUE(p->FacingPages);
        EXPECT_TRUE(p->TitlePage);
        EXPECT_EQ(p->ToTwips(p->HeaderY), 600);
        EXPECT_EQ(p->ToTwips(p->FooterY), 500);
        // The print component takes them.
        form.AssignPrintSource();
        EXPECT_TRUE(form.RVPrint1().MirrorMargins());
        EXPECT_TRUE(form.RVPrint1().FacingPages());
        EXPECT_TRUE(form.RVPrint1().TitlePage());
        EXPECT_NEAR(form.RVPrint1().HeaderYMM(), 11, 0.5);  // 600 twips: 10.58 mm
    }
}

// Print Preview without a printer shows the document's pages on the virtual printer: the
// file's landscape page, its page count, and page 1 has ink.
TEST(AppPage, PreviewWithoutAPrinter) {
    TPageNoPrinter noPrinter;
    if (noPrinter.MachineHasOne()) GTEST_SKIP() << "this machine has a printer";
    TWindowFixture fx;
    TForm1& form = fx.Make();
    form.DosyaAc(PageFixture("letter_landscape.docx"));
    ASSERT_TRUE(fx.Dialogs->Errors.empty());
    int dark = 0;
    fx.Dialogs->OnPreview = [&](TfrmPreview& p) {
        EXPECT_TRUE(form.RVPrint1().Ready);
        EXPECT_EQ(form.RVPrint1().VirtualPrinter.PageWidth, 15840);
        EXPECT_EQ(form.RVPrint1().VirtualPrinter.PageHeight, 12240);
        const Integer pages = form.RVPrint1().PagesCount();
        EXPECT_GE(pages, 2);
        EXPECT_EQ(p.lblPageCount()->text().toStdString(), "of " + std::to_string(pages));
        EXPECT_EQ(p.spbPages()->maximum(), pages);
        EXPECT_EQ(p.cmbZoom()->currentText().toStdString(), "Full page");
        p.show();
        QWidget* w = fmx::ControlWidget(&p.RVPrintPreview1());
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/app_page");
        QDir().mkpath(dir);
        img.save(dir + QStringLiteral("/preview_page1.png"));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                if (qRed(px) < 110 && qGreen(px) < 110 && qBlue(px) < 110) ++dark;
            }
        p.close();
    };
    form.Action("actPrintPreview")->trigger();
    EXPECT_EQ(fx.Dialogs->Previews, 1);
    EXPECT_GT(dark, 50);
    EXPECT_TRUE(fx.Dialogs->Errors.empty());
    // The virtual printer is off again for Print.
    EXPECT_FALSE(form.RVPrint1().VirtualPrinter.Active);
}
