// Real files on real pages: a RTF or DOCX file opened as the window opens it (its page, its
// headers and footers in documents of their own), a print component laid out as the window's
// (the virtual printer in twips for Export to PDF), and the three ways pages leave it, each
// written as a PDF whose text pdftotext reads back page by page: Export to PDF, the print
// preview's pages (every page drawn with DrawPreview, as the preview control draws it, onto a
// PDF page) and the printer (Qt's printer in PDF mode at a chosen resolution).
#pragma once

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "e2e/E2ETestUtil.h"
#include "fmx/Canvas.h"
#include "fmx/Pdf.h"
#include "fmx/Printer.h"
#include "fmx/TextLayout.h"
#include "foundation/fmxRVCanvasFM.h"
#include "printing/fmxPtblRV.h"
#include "printing/fmxRVPDFSaveSkiaFM.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "support/RVTestWordImport.h"

namespace printfiles {

inline std::string FixturePath(const std::string& Name) { return std::string(RV_TEST_DATA_DIR) + "/printing/" + Name; }

inline String U(const std::string& S) { return QString::fromStdString(S).toStdU16String(); }

// The window's resolution of Export to PDF: twips.
constexpr Integer kPdfPixelsPerInch = 1440;

// A file opened with its page, headers and footers, and a print component over it laid out as
// the window lays it out for Export to PDF.
class TOpenedFile {
public:
    explicit TOpenedFile(const std::string& Path) {
        FStyle.ConvertToDifferentUnits(rvstuTwips);
        FViewer.SetStyle(&FStyle);
        FViewer.SetLeftMargin(0);
        FViewer.SetRightMargin(0);
        FViewer.SetTopMargin(0);
        FViewer.SetBottomMargin(0);
        FViewer.RTFReadProperties()->SetReadDocParameters(true);
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
            for (bool header : {true, false}) {
                auto doc = std::make_unique<TRodoVuda>();
                doc->SetStyle(&FStyle);
                doc->SetLeftMargin(0);
                doc->SetRightMargin(0);
                doc->SetTopMargin(0);
                doc->SetBottomMargin(0);
                if (header)
                    FViewer.SetHeader(doc->RVData.get(), t);
                else
                    FViewer.SetFooter(doc->RVData.get(), t);
                FPageDocs.push_back(std::move(doc));
            }
        TRVLoadFormat loaded = rvlfOther;
        Loaded = e2etest::LoadBytes(FViewer, e2etest::ReadFile(Path), loaded);
        Print.VirtualPrinter.PixelsPerInch = kPdfPixelsPerInch;
        Print.VirtualPrinter.Active = true;
        Print.LayoutAtVirtualResolution = true;
        Print.AssignSource(&FViewer);
        Print.rv()->SetLeftMargin(0);
        Print.rv()->SetRightMargin(0);
        if (TRVDocParameters* params = FViewer.RVData->GetDocParameters(false)) Print.AssignDocParameters(params);
        Integer k = 0;
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
            for (bool header : {true, false}) {
                TRodoVuda* doc = FPageDocs[static_cast<size_t>(k++)].get();
                TCustomRVFormattedData* data = doc->ItemCount() > 0 ? doc->RVData.get() : nullptr;
                if (header)
                    Print.SetHeader(data, t);
                else
                    Print.SetFooter(data, t);
            }
    }
    ~TOpenedFile() {
        // The component shares the items of the documents: it goes first.
        for (TRVHFType t : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
            Print.SetHeader(nullptr, t);
            Print.SetFooter(nullptr, t);
        }
        Print.Clear();
    }
    TRodoVuda& Viewer() { return FViewer; }

    bool Loaded = false;

private:
    TRVStyle FStyle;
    rvtest::TWordImportInstalled FWordImport;
    TRodoVuda FViewer;
    std::vector<std::unique_ptr<TRodoVuda>> FPageDocs;

public:
    TRVPrint Print;  // after the documents it shares
};

// The PDF saver registered for the test's time.
struct TPdfSaverScope {
    TPdfSaverScope() { fmxRVPDFSaveSkiaFMInitialization(); }
    ~TPdfSaverScope() { fmxRVPDFSaveSkiaFMFinalization(); }
};

// A printer of this test's own installed for its time.
struct TPrinterScope {
    explicit TPrinterScope(fmx::TPrinter* P) { fmx::TPrinter::SetPrinter(P); }
    ~TPrinterScope() { fmx::TPrinter::SetPrinter(nullptr); }
};

// Export to PDF into Pdf.
inline bool ExportPdf(TRVPrint& Print, const std::string& Pdf) {
    Print.VirtualPrinter.Active = true;
    return Print.SavePDF(U(Pdf));
}

// The print preview's pages of the formatting Print holds (those of Only when given, in its
// order), each drawn as the preview control draws a page (DrawPreview into the page's
// rectangle), on the pages of a PDF of the same page size in points.
inline bool PreviewPdf(TRVPrint& Print, const std::string& Pdf, const std::vector<Integer>& Only = {}) {
    const fmx::TShapeKeeping keep;
    const Integer pages = Print.PagesCount();
    if (!Print.Ready || pages < 1) return false;
    const float w = Print.GetPageWidthPix() * 72.0f / static_cast<float>(Print.Data()->PrnSad.ppixDevice);
    const float h = Print.GetPageHeightPix() * 72.0f / static_cast<float>(Print.Data()->PrnSad.ppiyDevice);
    std::unique_ptr<fmx::TPdfDocument> doc = fmx::TPdfDocument::CreateOnFile(U(Pdf), nullptr);
    if (!doc) return false;
    std::vector<Integer> shown = Only;
    if (shown.empty())
        for (Integer p = 1; p <= pages; ++p) shown.push_back(p);
    for (Integer p : shown) {
        fmx::TCanvas* canvas = doc->BeginPage(w, h);
        if (!canvas) return false;
        {
            TRVFMXCanvasPDFSkia rvCanvas(canvas, rvclBlack);
            canvas->BeginScene();
            Print.DrawPreview(p, &rvCanvas, fmx::TRectF{0, 0, w, h});
            canvas->EndScene();
        }
        doc->EndPage();
    }
    return doc->Close();
}

// A printer device of a fixed resolution that prints into a PDF file: Qt's printer in PDF mode
// at PerInch dots per inch (Qt's own PDF printer offers 72 only), with the paper the document
// asks for, so that its pages are a printer's pages at 300 or 600 dpi.
class TPdfFilePrinter : public fmx::TPrinter {
public:
    TPdfFilePrinter(const std::string& Pdf, Integer PerInch) : FPerInch(PerInch) {
        FPrinter.setOutputFormat(QPrinter::PdfFormat);
        FPrinter.setOutputFileName(QString::fromStdString(Pdf));
        FPrinter.setPageSize(QPageSize(QPageSize::A4));
        FPrinter.setResolution(PerInch);
        FPrinter.setFullPage(true);
    }
    std::vector<fmx::TPoint> Resolutions() const override { return {{FPerInch, FPerInch}}; }
    Integer ActiveDPIIndex() const override { return 0; }
    void SetActiveDPIIndex(Integer) override {}
    void SelectDPI(Integer, Integer) override {}
    fmx::TPoint DPI() const override { return {FPerInch, FPerInch}; }
    Integer PageWidth() const override { return Integer(FPrinter.pageLayout().fullRectPixels(FPerInch).width()); }
    Integer PageHeight() const override { return Integer(FPrinter.pageLayout().fullRectPixels(FPerInch).height()); }
    Integer Copies() const override { return 1; }
    void SetCopies(Integer) override {}
    String Title() const override { return {}; }
    void SetTitle(const String&) override {}
    bool BeginDoc() override {
        FCanvas = std::make_unique<fmx::TCanvas>(&FPrinter, fmx::ckPrinter);
        return true;
    }
    void NewPage() override { FPrinter.newPage(); }
    void EndDoc() override { FCanvas.reset(); }
    bool Printing() const override { return FCanvas != nullptr; }
    fmx::TCanvas* Canvas() override { return FCanvas.get(); }
    bool SetPaperSize(double WidthPt, double HeightPt) override {
        if (FCanvas) return false;
        if (WidthPt <= 0 || HeightPt <= 0) return FPrinter.setPageSize(QPageSize(QPageSize::A4));
        const QPageSize size(QSizeF(std::min(WidthPt, HeightPt), std::max(WidthPt, HeightPt)), QPageSize::Point,
            QString(), QPageSize::FuzzyMatch);
        return FPrinter.setPageLayout(QPageLayout(size,
            WidthPt > HeightPt ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    }

private:
    Integer FPerInch;
    QPrinter FPrinter{QPrinter::HighResolution};
    std::unique_ptr<fmx::TCanvas> FCanvas;
};

// Formats Print for a printer of PerInch dots per inch (TPdfFilePrinter) and prints every page
// into Pdf; the page count, 0 on failure.
inline Integer PrinterPdf(TRVPrint& Print, const std::string& Pdf, Integer PerInch) {
    TPdfFilePrinter printer(Pdf, PerInch);
    TPrinterScope install(&printer);
    Print.VirtualPrinter.Active = false;
    const Integer pages = Print.FormatPages();
    if (pages < 1) return 0;
    Print.Print(u"Printed", 1, false, rvpsAll, true);
    return pages;
}

// The text of each page of Pdf, its white space made single blanks.
inline std::vector<std::string> PdfPageTexts(const std::string& Pdf) {
    std::vector<std::string> pages;
    const std::string info = rvtest::CommandOutput("pdfinfo '" + Pdf + "'");
    std::smatch m;
    static const std::regex count(R"(Pages:\s+([0-9]+))");
    if (!std::regex_search(info, m, count)) return pages;
    const int n = std::stoi(m[1]);
    for (int p = 1; p <= n; ++p) {
        const std::string raw = rvtest::CommandOutput(
            "pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + Pdf + "' -");
        std::string text;
        for (char c : raw) {
            const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
            if (blank) {
                if (!text.empty() && text.back() != ' ') text += ' ';
            } else {
                text += c;
            }
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        pages.push_back(text);
    }
    return pages;
}

}  // namespace printfiles
