// The print component's output: pages sent to the platform printer (range, page set, order,
// copies and collation, or all pages into a job the caller runs) and the registered PDF saver.
#include <exception>
#include <vector>

#include "fmx/Printer.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"
#include "printing/fmxPtblRV.h"
#include "style/fmxRVStyle.h"
#include "rtl/StartupCode.h"

namespace {

std::unique_ptr<TRVPDFSaver>& PDFSaverSlot() {
    static std::unique_ptr<TRVPDFSaver> saver;
    return saver;
}

bool InPageSet(Integer PageNo, TRVPageSet PageSet) {
    switch (PageSet) {
    case rvpsOdd: return PageNo % 2 != 0;
    case rvpsEven: return PageNo % 2 == 0;
    default: return true;
    }
}

// The printer canvas of the hidden control's document and the document canvas on it, for the
// time pages are drawn; closed in the reverse order.
struct TPrinterDrawing {
    TPrintableRVData* Data;
    TRVGraphicInterface* GI;
    std::unique_ptr<TRVFMXCanvas> Canvas;

    TPrinterDrawing(TPrintableRVData* AData, TRVGraphicInterface* AGI, fmx::TCanvas* PrinterCanvas)
        : Data(AData), GI(AGI) {
        Data->PrinterCanvas = PrinterCanvas;
        if (GI) {
            GI->PreparePrinterCanvas(PrinterCanvas);
            Canvas = GI->InitDrawing(PrinterCanvas, false);
            // The printer's canvas is in device pixels: fonts are sized at its resolution.
            if (Canvas) GI->SetFontPixelsPerInch(Canvas.get(), Data->PrnSad.ppiyDevice);
        }
    }
    void Close() {
        if (GI) GI->DoneDrawing(Canvas, false);
        Canvas.reset();
        Data->PrinterCanvas = nullptr;
    }
};

// Draws page PageNo of Control on the printer's canvas. Pages laid out at another resolution
// than the printer's (the virtual printer's) are drawn scaled to its pixels, the page's corner
// on the paper's, as the preview and the PDF scale the same pages.
void DrawPrinterPage(TCustomPrintableRV* Control, TPrintableRVData* Data, TRVGraphicInterface* GI,
    TRVFMXCanvas* Canvas, Integer PageNo) {
    const TRVPrintSettings& p = Data->Print;
    if (!GI || p.PrinterDeviceDPIX <= 0 || p.PrinterDeviceDPIY <= 0 || Data->PrnSad.ppixDevice <= 0 ||
        Data->PrnSad.ppiyDevice <= 0) {
        Control->DrawPage(PageNo, Canvas, true, false, false);
        return;
    }
    // The mapping is multiplied into the canvas's matrix: the matrix and the extents come back
    // after the page, so that every page of the job is scaled once.
    const TRVCanvasMappingScope keep(GI, Canvas);
    const TRVCoord w = Data->GetPageWidth(), h = Data->GetPageHeight();
    GI->SetMapMode(Canvas, rvMMAnisotropic);
    GI->SetWindowExtEx(Canvas, w, h, nullptr);
    GI->SetViewportExtEx(Canvas, w * TRVCoord(p.PrinterDeviceDPIX) / TRVCoord(Data->PrnSad.ppixDevice),
        h * TRVCoord(p.PrinterDeviceDPIY) / TRVCoord(Data->PrnSad.ppiyDevice), nullptr);
    GI->SetViewportOrgEx(Canvas, 0, 0, nullptr);
    GI->ApplyWindowViewportTransform(Canvas);
    Control->DrawPage(PageNo, Canvas, true, false, false);
}

}  // namespace

TRVPDFSaver* RVGetPDFSaver() { return PDFSaverSlot().get(); }

RTL_STARTUP_CODE void RVSetPDFSaver(std::unique_ptr<TRVPDFSaver> Saver) { PDFSaverSlot() = std::move(Saver); }

void RVCheckNotVirtualPrinter(TCustomRVPrint* RVPrint) {
    if (auto* p = dynamic_cast<TRVPrint*>(RVPrint); p && p->VirtualPrinter.Active)
        throw ERodoVudaError(std::string_view("This operation is not supported for virtual printer"));
}

// ---------------------------------------------------------------- TPrintableRV

void TPrintableRV::DoPrinting(Integer PageCompleted, TRVPrintingStep Step) {
    if (auto* p = dynamic_cast<TRVPrint*>(RVPrint()); p && p->OnSendingToPrinter)
        p->OnSendingToPrinter(this, PageCompleted, Step);
}

void TPrintableRV::Print(const String& Title, Integer Copies, bool Collate, TRVPageSet PageSet, bool Ascending) {
    PrintPages(RVPrint()->FirstPageNo(), RVPrint()->LastPageNo(), Title, Copies, Collate, PageSet, Ascending);
}

void TPrintableRV::PrintPages(Integer firstPgNo, Integer lastPgNo, const String& Title, Integer Copies, bool Collate,
    TRVPageSet PageSet, bool Ascending) {
    TCustomRVPrint* rvp = RVPrint();
    if (!TRVPrint::GetPrinter()) return;
    RVCheckNotVirtualPrinter(rvp);
    firstPgNo = std::max(firstPgNo, rvp->FirstPageNo());
    lastPgNo = std::min(lastPgNo, rvp->LastPageNo());
    if (!InPageSet(firstPgNo, PageSet)) ++firstPgNo;
    if (!InPageSet(lastPgNo, PageSet)) --lastPgNo;
    if (lastPgNo < firstPgNo) return;
    // The pages in the order they are sent.
    std::vector<Integer> order;
    for (Integer p = firstPgNo; p <= lastPgNo; ++p)
        if (InPageSet(p, PageSet)) order.push_back(p);
    if (!Ascending) std::reverse(order.begin(), order.end());
    PrintInOrder(order, Title, Copies, Collate);
}

void TPrintableRV::PrintPageList(const std::vector<Integer>& Pages, const String& Title, Integer Copies, bool Collate) {
    TCustomRVPrint* rvp = RVPrint();
    if (!TRVPrint::GetPrinter()) return;
    RVCheckNotVirtualPrinter(rvp);
    std::vector<Integer> order;
    for (Integer p : Pages)
        if (p >= rvp->FirstPageNo() && p <= rvp->LastPageNo()) order.push_back(p);
    if (order.empty()) return;
    PrintInOrder(order, Title, Copies, Collate);
}

void TPrintableRV::PrintInOrder(const std::vector<Integer>& Order, const String& Title, Integer Copies, bool Collate) {
    TCustomRVPrint* rvp = RVPrint();
    fmx::TPrinter* printer = TRVPrint::GetPrinter();
    // A copy count below one would begin and end an empty job.
    Copies = std::max(Copies, 1);
    rvp->StartAt = 0;
    DoPrinting(0, rvpsStarting);
    TRVGraphicInterface* gi = Style() ? Style()->GraphicInterface() : nullptr;
    printer->SetTitle(Title);
    const Integer savedCopies = printer->Copies();
    Integer loops = 1;
    if (Collate || !gi || !gi->PrinterSupportsCopies(Copies)) {
        loops = Copies;
        printer->SetCopies(1);
    } else {
        printer->SetCopies(Copies);
    }
    std::exception_ptr failure;
    std::unique_ptr<TPrinterDrawing> drawing;
    try {
        printer->BeginDoc();
        drawing = std::make_unique<TPrinterDrawing>(Data(), gi, printer->Canvas());
        const size_t total = Order.size() * static_cast<size_t>(loops);
        size_t sent = 0;
        auto send = [&](Integer PageNo) {
            // Without a page canvas (the printer could not start the job) nothing is drawn.
            if (drawing->Canvas) DrawPrinterPage(this, Data(), gi, drawing->Canvas.get(), PageNo);
            DoPrinting(PageNo, rvpsProceeding);
            if (++sent < total) printer->NewPage();
        };
        if (Collate)
            for (Integer copy = 0; copy < loops; ++copy)
                for (Integer p : Order) send(p);
        else
            for (Integer p : Order)
                for (Integer copy = 0; copy < loops; ++copy) send(p);
    } catch (...) {
        failure = std::current_exception();
    }
    // The job ends and the copy count comes back whatever happened while drawing.
    try {
        if (drawing) drawing->Close();
        else Data()->PrinterCanvas = nullptr;
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    try {
        printer->EndDoc();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    printer->SetCopies(savedCopies);
    DoPrinting(0, rvpsFinished);
    if (failure) std::rethrow_exception(failure);
}

void TPrintableRV::ContinuousPrint() {
    TCustomRVPrint* rvp = RVPrint();
    fmx::TPrinter* printer = TRVPrint::GetPrinter();
    if (!printer) return;
    RVCheckNotVirtualPrinter(rvp);
    TRVGraphicInterface* gi = Style() ? Style()->GraphicInterface() : nullptr;
    TPrinterDrawing drawing(Data(), gi, printer->Canvas());
    try {
        const Integer count = rvp->PagesCount();
        for (Integer p = 1; p <= count; ++p) {
            if (p > 1) printer->NewPage();
            if (drawing.Canvas) DrawPrinterPage(this, Data(), gi, drawing.Canvas.get(), p);
        }
    } catch (...) {
        drawing.Close();
        throw;
    }
    drawing.Close();
}

// ---------------------------------------------------------------- the print component

bool TCustomRVPrint::CanSavePDF() { return RVGetPDFSaver() != nullptr; }

bool TCustomRVPrint::DoSavePDF(const TRVUnicodeString& FileName, Integer PageWidth, Integer PageHeight,
    PRVPDFMetadata PDFInfo) {
    TRVPDFSaver* saver = RVGetPDFSaver();
    if (!saver) return false;
    return saver->SaveToPDF(this, FileName, PageWidth, PageHeight, PDFInfo);
}

void TRVPrint::Print(const String& Title, Integer Copies, bool Collate, TRVPageSet PageSet, bool Ascending) {
    static_cast<TPrintableRV*>(FRV.get())->Print(Title, Copies, Collate, PageSet, Ascending);
}

void TRVPrint::PrintPages(Integer firstPgNo, Integer lastPgNo, const String& Title, Integer Copies, bool Collate,
    TRVPageSet PageSet, bool Ascending) {
    static_cast<TPrintableRV*>(FRV.get())->PrintPages(firstPgNo, lastPgNo, Title, Copies, Collate, PageSet, Ascending);
}

void TRVPrint::PrintPageList(const std::vector<Integer>& Pages, const String& Title, Integer Copies, bool Collate) {
    static_cast<TPrintableRV*>(FRV.get())->PrintPageList(Pages, Title, Copies, Collate);
}

void TRVPrint::ContinuousPrint() { static_cast<TPrintableRV*>(FRV.get())->ContinuousPrint(); }

bool TRVPrint::SavePDF(const TRVUnicodeString& FileName, PRVPDFMetadata PDFInfo) {
    return DoSavePDF(FileName, -1, -1, PDFInfo);
}
