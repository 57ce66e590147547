// The PDF saver registered at start-up: writes a print component page by page into a PDF
// document of the platform (fmx/Pdf), each page drawn by the component's DrawPreview onto the
// page's canvas, text as text with the fonts embedded.
#pragma once

#include "foundation/fmxRVCanvasFM.h"
#include "printing/fmxPtblRV.h"

// The document canvas of a PDF page: pictures are drawn on the page as they are, never first
// copied into a bitmap of the page's canvas kind.
class TRVFMXCanvasPDFSkia : public TRVFMXCanvasSkia {
public:
    using TRVFMXCanvasSkia::TRVFMXCanvasSkia;
    String ClassName() const override { return u"TRVFMXCanvasPDFSkia"; }
    bool CanBeAssignedToBitmap() override { return false; }
};

class TRVSkiaPDFSaver : public TRVPDFSaver {
public:
    // Raises ERodoVudaError "This feature requires VirtualPrinter.Active = True" for a TRVPrint
    // whose virtual printer is off, before the file system is touched. Otherwise true when the
    // whole document was written; any failure gives false and leaves an existing FileName as it
    // was (the document is written beside it and moved into place when complete). A TRVPrint's
    // pages take the virtual printer's page size converted to points; other components give
    // PageWidth x PageHeight in points.
    bool SaveToPDF(TCustomRVPrint* RVP, const TRVUnicodeString& FileName, Integer PageWidth, Integer PageHeight,
        PRVPDFMetadata PDFInfo) override;
    // The same into memory (Bytes receives the document); for measuring and for callers that
    // stream the result themselves.
    bool SaveToPDFBytes(TCustomRVPrint* RVP, std::string& Bytes, Integer PageWidth, Integer PageHeight,
        PRVPDFMetadata PDFInfo);
};

// Start-up: puts a new TRVSkiaPDFSaver in place of the registered saver; shutdown frees it.
void fmxRVPDFSaveSkiaFMInitialization();
void fmxRVPDFSaveSkiaFMFinalization();
