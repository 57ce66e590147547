// The PDF saver: page size, document information, the per-page drawing through DrawPreview.
#include "printing/fmxRVPDFSaveSkiaFM.h"

#include "fmx/Canvas.h"
#include "fmx/Pdf.h"
#include "fmx/TextLayout.h"
#include "rtl/Failures.h"
#include "rtl/StartupCode.h"

namespace {

fmx::TPdfMetadata ToPdfMetadata(const TRVPDFMetadata& M) {
    fmx::TPdfMetadata r;
    r.Title = M.Title;
    r.Author = M.Author;
    r.Subject = M.Subject;
    r.Keywords = M.Keywords;
    r.Creator = M.Creator;
    r.Producer = M.Producer;
    r.Creation = M.Creation;
    r.Modified = M.Modified;
    r.RasterDPI = M.RasterDPI;
    r.PDFA = M.PDFA;
    r.EncodingQuality = M.EncodingQuality;
    return r;
}

void CheckVirtualPrinter(TCustomRVPrint* RVP) {
    if (auto* p = dynamic_cast<TRVPrint*>(RVP); p && !p->VirtualPrinter.Active)
        throw ERodoVudaError(std::string_view("This feature requires VirtualPrinter.Active = True"));
}

// The page size in points: a TRVPrint's virtual printer page at its resolution (which makes
// 794 x 1123 pixels at 96 dpi the A4 page, 595.5 x 842.25 points); else the sizes given.
void GetPageSize(TCustomRVPrint* RVP, Integer PageWidth, Integer PageHeight, float& W, float& H) {
    if (auto* p = dynamic_cast<TRVPrint*>(RVP)) {
        const float ppi = static_cast<float>(p->VirtualPrinter.GetActualPixelsPerInchX());
        W = static_cast<float>(p->VirtualPrinter.PageWidth) * 72.0f / ppi;
        H = static_cast<float>(p->VirtualPrinter.PageHeight) * 72.0f / ppi;
    } else {
        W = static_cast<float>(PageWidth);
        H = static_cast<float>(PageHeight);
    }
}

// Draws page PageNo on a new page of Doc; page 1 formats the component first, on the page's
// canvas as the virtual printer's canvas. False when the page cannot be started (the PDF
// writer's failure), or when page 1's formatting leaves the component not Ready (a pagination
// that did not end).
bool DrawPDFPage(TCustomRVPrint* RVP, fmx::TPdfDocument& Doc, Integer PageNo, float W, float H) {
    fmx::TCanvas* canvas = Doc.BeginPage(W, H);
    if (!canvas) return false;
    auto* vp = dynamic_cast<TRVPrint*>(RVP);
    struct TPageEnd {
        fmx::TPdfDocument& Doc;
        TRVPrint* VP;
        ~TPageEnd() {
            if (VP) {
                VP->VirtualPrinter.Canvas = nullptr;
                VP->Data()->Print.VirtualPrinterCanvas = nullptr;  // the copy formatting took
            }
            Doc.EndPage();
        }
    } pageEnd{Doc, vp};
    TRVFMXCanvasPDFSkia rvCanvas(canvas, rvclBlack);
    canvas->BeginScene();
    struct TSceneEnd {
        fmx::TCanvas* C;
        ~TSceneEnd() { C->EndScene(); }
    } sceneEnd{canvas};
    if (vp) {
        vp->VirtualPrinter.Canvas = canvas;
        // A document that could not be laid out on pages is not written at all.
        if (PageNo == 1 && (vp->FormatPages(), !vp->Ready)) return false;
    }
    RVP->DrawPreview(PageNo, &rvCanvas, fmx::TRectF{0, 0, W, H});
    return true;
}

// Writes every page of RVP into Doc and closes it.
bool WriteDocument(TCustomRVPrint* RVP, fmx::TPdfDocument& Doc, float W, float H) {
    // The long texts the formatting on page 1 shapes stay for the pages' drawing, which reads
    // each line from its paragraph's glyphs.
    const fmx::TShapeKeeping keep;
    if (!DrawPDFPage(RVP, Doc, 1, W, H)) return false;
    // Writing page 1 formatted the component: only now is the page count known.
    const Integer count = RVP->PagesCount();
    for (Integer p = 2; p <= count; ++p)
        if (!DrawPDFPage(RVP, Doc, p, W, H)) return false;
    return Doc.Close();
}

}  // namespace

namespace {

// The body of SaveToPDF and SaveToPDFBytes: the page size, the metadata, the document that
// Create makes for them, every page, then Finish with the written document. False when the
// document cannot be made or written; a failure that raises is reported by the failure hook
// when it is no input failure (a file that cannot be written, memory), and answers false too.
template <class FCreate, class FFinish>
bool SavePDF(TCustomRVPrint* RVP, Integer PageWidth, Integer PageHeight, PRVPDFMetadata PDFInfo, FCreate&& Create,
    FFinish&& Finish) {
    CheckVirtualPrinter(RVP);
    try {
        float w = 0, h = 0;
        GetPageSize(RVP, PageWidth, PageHeight, w, h);
        fmx::TPdfMetadata meta;
        if (PDFInfo) meta = ToPdfMetadata(*PDFInfo);
        std::unique_ptr<fmx::TPdfDocument> doc = Create(PDFInfo ? &meta : nullptr);
        return doc && WriteDocument(RVP, *doc, w, h) && Finish(*doc);
    } catch (...) {
        rtl::InputFailureOnly();
        return false;
    }
}

}  // namespace

bool TRVSkiaPDFSaver::SaveToPDF(TCustomRVPrint* RVP, const TRVUnicodeString& FileName, Integer PageWidth,
    Integer PageHeight, PRVPDFMetadata PDFInfo) {
    if (!RVP) return false;
    return SavePDF(
        RVP, PageWidth, PageHeight, PDFInfo,
        [&](const fmx::TPdfMetadata* Meta) { return fmx::TPdfDocument::CreateOnFile(FileName, Meta); },
        [](fmx::TPdfDocument&) { return true; });
}

bool TRVSkiaPDFSaver::SaveToPDFBytes(TCustomRVPrint* RVP, std::string& Bytes, Integer PageWidth, Integer PageHeight,
    PRVPDFMetadata PDFInfo) {
    Bytes.clear();
    if (!RVP) return false;
    const bool ok = SavePDF(
        RVP, PageWidth, PageHeight, PDFInfo,
        [](const fmx::TPdfMetadata* Meta) { return fmx::TPdfDocument::CreateInMemory(Meta); },
        [&](fmx::TPdfDocument& Doc) {
            Bytes = Doc.Bytes();
            return true;
        });
    if (!ok) Bytes.clear();
    return ok;
}

RTL_STARTUP_CODE void fmxRVPDFSaveSkiaFMInitialization() { RVSetPDFSaver(std::make_unique<TRVSkiaPDFSaver>()); }

RTL_STARTUP_CODE void fmxRVPDFSaveSkiaFMFinalization() { RVSetPDFSaver(nullptr); }
