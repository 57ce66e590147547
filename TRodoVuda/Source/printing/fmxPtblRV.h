// The print component: turns the document of a source control into pages and draws any page on
// any canvas. It never copies the document: its hidden printing control (TCustomPrintableRV)
// shares the source's items and keeps its own page layout in a main printable document
// (TPrintableRVData). Formatting formats the footnotes first, paginates the main text, moves each
// page's footnotes below its text, lays out the endnotes after the text (on added pages when they
// do not fit) and places the boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"

class TCustomRVPrint;

// OnFormatting and OnSendingToPrinter: the page completed and the step.
using TRVPrintingEvent = std::function<void(rtl::TObject* Sender, Integer PageCompleted, TRVPrintingStep Step)>;
class TRVEndnoteItemInfo;
class TRVDocParameters;
namespace fmx {
class TPrinter;
class TBitmap;
class TControl;
}

// ---------------------------------------------------------------- a canvas's mapping

// The mapping of a canvas a page is drawn on, kept for the drawing's time: its map mode, window
// and viewport extents, viewport origin, matrix and font resolution come back as they were when
// the scope ends, also when drawing raises, so that what the canvas's owner draws next (another
// page, the preview's outlines) is placed as before.
class TRVCanvasMappingScope {
public:
    TRVCanvasMappingScope(TRVGraphicInterface* GI, TRVFMXCanvas* Canvas);
    ~TRVCanvasMappingScope();
    TRVCanvasMappingScope(const TRVCanvasMappingScope&) = delete;
    TRVCanvasMappingScope& operator=(const TRVCanvasMappingScope&) = delete;

private:
    TRVGraphicInterface* FGI;
    TRVFMXCanvas* FCanvas;
    TRVMapMode FMode;
    fmx::TSizeF FWindowExt{}, FViewportExt{};
    fmx::TPointF FViewportOrg{};
    bool FHaveMatrix = false;
    fmx::TMatrix FMatrix;
    Integer FFontPPI = 0;
};

// ---------------------------------------------------------------- the note lists

// One printable document per footnote of the source (owned), ordered by footnote item so that
// a footnote's document is found by bisection.
class TRVFootnoteList {
public:
    explicit TRVFootnoteList(TCustomRVPrint* AOwner) : FOwner(AOwner) {}
    TCustomRVPrint* Owner() const { return FOwner; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TRVFootnotePtblRVData* Items(Integer Index) const { return FItems[static_cast<size_t>(Index)].get(); }
    void Add(std::unique_ptr<TRVFootnotePtblRVData> Data) { FItems.push_back(std::move(Data)); }
    void SortByFootnotes();
    // The document printing Footnote (null when absent); the list must be sorted.
    TRVFootnotePtblRVData* FindByFootnote(const TCustomRVItemInfo* Footnote) const;

private:
    TCustomRVPrint* FOwner;
    std::vector<std::unique_ptr<TRVFootnotePtblRVData>> FItems;
};

// Which endnote's drawing begins at the top of a page's endnote area, and at which of its own
// pages (both -1: no endnote on that page).
struct TRVEndnotePage {
    Integer Index = 0, Page = 1;
};

// The endnote documents in document order (owned) and the endnote page list: entry k stands for
// global page (main-text pages + k), entry 0 for the last page of the main text.
class TRVEndnoteList {
public:
    explicit TRVEndnoteList(TCustomRVPrint* AOwner) : FOwner(AOwner) {}
    TCustomRVPrint* Owner() const { return FOwner; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TRVEndnotePtblRVData* Items(Integer Index) const { return FItems[static_cast<size_t>(Index)].get(); }
    void Add(std::unique_ptr<TRVEndnotePtblRVData> Data) { FItems.push_back(std::move(Data)); }
    std::vector<TRVEndnotePage> Pages;
    // Tells each endnote document the global number of its first page.
    void PostFormat();
    // Draws the endnotes of page-list entry PageIndex on global page GlobalPageNo.
    void DrawPage(Integer GlobalPageNo, Integer PageIndex, TRVFMXCanvas* Canvas, bool Printing, bool Preview,
        bool Correction);

private:
    TCustomRVPrint* FOwner;
    std::vector<std::unique_ptr<TRVEndnotePtblRVData>> FItems;
};

// ---------------------------------------------------------------- settings objects

// A printer that needs no device: a page size in its own pixels and a resolution (0: 96).
class TRVVirtualPrinterProperties {
public:
    bool Active = false;
    Integer PageWidth = 794, PageHeight = 1123, PixelsPerInch = 0;
    fmx::TCanvas* Canvas = nullptr;  // not owned; null: a screen-compatible canvas is made
    Integer GetActualPixelsPerInchX() const { return PixelsPerInch > 0 ? PixelsPerInch : 96; }
    Integer GetActualPixelsPerInchY() const { return GetActualPixelsPerInchX(); }
    // Copies everything but the canvas.
    void Assign(const TRVVirtualPrinterProperties& Source);
};

// The resolution asked of a printer that has none selected.
struct TRVPrinterDPI {
    Integer X = 600, Y = 600;
    void Assign(const TRVPrinterDPI& Source) { X = Source.X; Y = Source.Y; }
};

// OnPrintComponent: the handler may supply the image of control PrintMe (else the control prints
// its screenshot).
using TRVPrintComponentEvent =
    std::function<void(TCustomRVPrint* Sender, fmx::TControl* PrintMe, std::unique_ptr<fmx::TBitmap>& ComponentImage)>;
// OnAfterPrintImage: picture item AItem of ARVData was drawn on ACanvas into device rectangle ARect.
using TRVAfterPrintImageEvent = std::function<void(rtl::TObject* Sender, TCustomRVData* ARVData, TCustomRVItemInfo* AItem,
    TRVFMXCanvas* ACanvas, const fmx::TRectF& ARect, const TRVScreenAndDevice* APSaD)>;

// ---------------------------------------------------------------- the hidden printing control

class TCustomPrintableRV : public TCustomRodoVuda {
public:
    explicit TCustomPrintableRV(TCustomRVPrint* ARVPrint);
    ~TCustomPrintableRV() override;
    String ClassName() const override { return u"TCustomPrintableRV"; }

    TCustomRVPrint* RVPrint() const { return FRVPrint; }
    TPrintableRVData* Data() const { return static_cast<TPrintableRVData*>(RVData.get()); }
    TRVCoord NoteSeparatorHeight() const { return FNoteSeparatorHeight; }
    TRVCoord FNoteSeparatorHeight = 0, FNoteLineWidth = 1;
    std::unique_ptr<TRVEndnoteList> FEndnotes;
    std::unique_ptr<TRVFootnoteList> FFootnotes;

    // Frees both note lists.
    void FreeNotesLists();
    TRVFootnotePtblRVData* GetFootnoteRVData(const TCustomRVItemInfo* Footnote) const;
    // Draws page PageNo (nothing outside the component's FirstPageNo..LastPageNo); the endnotes
    // of the page when the printed range reaches the end of the document.
    void DrawPage(Integer PageNo, TRVFMXCanvas* Canvas, bool Printing, bool Preview, bool Correction);

private:
    TCustomRVPrint* FRVPrint;
};

// Which pages of a range are printed (tested on the page's own number, not the displayed one).
enum TRVPageSet : Byte { rvpsAll, rvpsOdd, rvpsEven };

class TPrintableRV : public TCustomPrintableRV {
public:
    using TCustomPrintableRV::TCustomPrintableRV;
    String ClassName() const override { return u"TPrintableRV"; }

    // PrintPages over the print component's FirstPageNo..LastPageNo.
    void Print(const String& Title, Integer Copies, bool Collate, TRVPageSet PageSet, bool Ascending);
    // Sends pages firstPgNo..lastPgNo (clamped to the printed range, then moved inwards to the
    // page set) to the platform printer as one job: Copies copies, collated or not (a printer
    // that makes copies itself gets the count when not collating), in ascending or descending
    // order. The job is ended and the printer's copy count restored also when drawing raises.
    // Nothing without a printer; raises ERodoVudaError with the virtual printer on.
    void PrintPages(Integer firstPgNo, Integer lastPgNo, const String& Title, Integer Copies, bool Collate,
        TRVPageSet PageSet, bool Ascending);
    // Sends exactly the pages listed, in the order listed, to the platform printer as one job,
    // as PrintPages sends its range (copies, collation, the job ended and the copy count
    // restored also when drawing raises). Pages outside the printed range are left out; nothing
    // is printed when none remains. Nothing without a printer; raises ERodoVudaError with the
    // virtual printer on.
    void PrintPageList(const std::vector<Integer>& Pages, const String& Title, Integer Copies, bool Collate);
    // Draws every page into the print job the caller has begun (a new printer page before each
    // page but the first); pages outside the printed range come out empty.
    void ContinuousPrint();
    // Raises the print component's OnSendingToPrinter.
    void DoPrinting(Integer PageCompleted, TRVPrintingStep Step);

private:
    // The job of PrintPages and PrintPageList over the pages in the order they are sent.
    void PrintInOrder(const std::vector<Integer>& Order, const String& Title, Integer Copies, bool Collate);
};

// Raises ERodoVudaError "This operation is not supported for virtual printer" when RVPrint's
// virtual printer is active.
void RVCheckNotVirtualPrinter(TCustomRVPrint* RVPrint);

// ---------------------------------------------------------------- PDF

// Document information of a PDF. Dates are days since 1899-12-30 (0: not given). All fields go
// to the PDF document: EncodingQuality above 100 keeps pictures lossless, 100 or less lets opaque
// pictures be stored as JPEG; RasterDPI has no effect (nothing is turned into a raster picture).
struct TRVPDFMetadata {
    TRVUnicodeString Title, Author, Subject, Keywords, Creator, Producer;
    double Creation = 0, Modified = 0;
    float RasterDPI = 72;
    bool PDFA = false;
    Integer EncodingQuality = 101;
};
using PRVPDFMetadata = const TRVPDFMetadata*;

// What writes a formatted print component into a PDF file; one is registered at start-up.
class TRVPDFSaver {
public:
    virtual ~TRVPDFSaver() = default;
    virtual bool SaveToPDF(TCustomRVPrint* RVP, const TRVUnicodeString& FileName, Integer PageWidth, Integer PageHeight,
        PRVPDFMetadata PDFInfo) = 0;
};

// The registered saver (null: none); setting replaces (and frees) the previous one.
TRVPDFSaver* RVGetPDFSaver();
void RVSetPDFSaver(std::unique_ptr<TRVPDFSaver> Saver);

// ---------------------------------------------------------------- the print component

class TCustomRVPrint : public rtl::TPersistent {
public:
    TCustomRVPrint();
    ~TCustomRVPrint() override;
    String ClassName() const override { return u"TCustomRVPrint"; }

    bool PreviewCorrection = true;
    TRVPrintComponentEvent OnPrintComponent;
    Integer MinPrintedItemNo = 0, MaxPrintedItemNo = -1;
    bool IgnorePageBreaks = false;
    Integer PageNoFromNumber = 1;
    bool MetafileCompatibility = false;
    bool Ready = false;
    TRVCoord StartAt = 0, EndAt = 0;
    // Counts formattings, 0 to 9999 and round again; FormattingGeneration never wraps (caches
    // compare both).
    Integer FormattingID = 0;
    std::uint64_t FormattingGeneration = 0;
    // The source's item count when the pages were made: pages of a document that has since
    // gained or lost items are not drawn (their draw items may refer past its end).
    Integer FormattedItemCount = -1;

    TCustomPrintableRV* rv() const { return FRV.get(); }
    TPrintableRVData* Data() const { return FRV->Data(); }

    virtual Integer GetOriginalDocumentPixelsPerInch() { return 0; }
    virtual Integer GetDispPageNo(Integer PageNo) { return PageNo + PageNoFromNumber - 1; }
    virtual TCustomRodoVuda* GetSourceRodoVuda() { return FRV.get(); }
    virtual bool IgnoreEndnotes() { return false; }

    bool TransparentBackground() const { return Data()->Transparent; }
    void SetTransparentBackground(bool V) { Data()->Transparent = V; }
    TRVColorMode ColorMode() const { return Data()->ColorMode; }
    void SetColorMode(TRVColorMode V) { Data()->ColorMode = V; }
    bool DarkMode() const { return FRV->DarkMode(); }
    void SetDarkMode(bool V) { FRV->SetDarkMode(V); }
    bool IsDestinationReady() const { return Data()->FIsDestinationReady; }

    // Forgets the layout: the hidden control's document, the note lists; Ready false.
    virtual void Clear();

    // ---- page queries
    Integer MainPagesCount() const;
    Integer PagesCount() const;
    Integer FirstPageNo();
    Integer LastPageNo();
    Integer GetPageNo(TCustomRVData* RVData, Integer ItemNo, Integer OffsetInItem);
    void GetFirstItemOnPage(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem);
    void GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem, Integer& ExtraData);
    bool IsComplexSoftPageBreak(Integer PageNo);
    void AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData);

    // ---- drawing and sizes (device pixels of the formatting)
    // Draws page PgNo scaled into PageRect of any canvas, on a white (dark mode: black) page.
    void DrawPreview(Integer PgNo, TRVFMXCanvas* Canvas, const fmx::TRectF& PageRect);
    // Outlines the text area of page PageNo inside PageRect with the caller's pen and brush.
    void DrawMarginsRect(TRVFMXCanvas* Canvas, const fmx::TRectF& PageRect, Integer PageNo);
    void GetMinimalMargins(fmx::TRectF& MarginsRect, bool ScreenResolution);
    TRVCoord GetPageWidthPix();
    TRVCoord GetPageHeightPix();
    TRVCoord Preview100PercentWidth();
    TRVCoord Preview100PercentHeight();
    TRVCoord Preview100PercentWidth(TRVCoord APixelsPerInch);
    TRVCoord Preview100PercentHeight(TRVCoord APixelsPerInch);
    // At the resolution of the control the preview is shown in.
    TRVCoord Preview100PercentWidth(const rtl::TObject* AControlForDPI);
    TRVCoord Preview100PercentHeight(const rtl::TObject* AControlForDPI);
    // Page PgNo scaled to the whole of Bmp (MakeScaledPreview), or at 100 % for the control's
    // resolution (MakePreview resizes Bmp first when its size differs).
    void MakeScaledPreview(Integer PgNo, fmx::TBitmap* Bmp);
    void MakePreview(Integer PgNo, fmx::TBitmap* Bmp, const rtl::TObject* AControlForDPI);

    // ---- pages as RVF: the page's items (or those from FirstPageNo on) with the hidden
    // control's colour, background and layout.
    bool SavePageAsRVF(rtl::TStream* Stream, Integer PageNo);
    bool SaveFromPageAsRVF(rtl::TStream* Stream, Integer FirstPageNo);

    // ---- the formatting steps (called in this order by FormatPages)
    void FormatFootnotes(TRVFMXCanvas* Canvas);
    void AdjustFootnotesOnPages();
    Integer FormatEndnotes(TRVFMXCanvas* Canvas);

    // Whether the printed item range reaches the end of the source document.
    bool PrintsToEnd();

    // ---- PDF
    // Whether a PDF saver is registered.
    static bool CanSavePDF();
    // The registered saver's result for this component (false without one).
    bool DoSavePDF(const TRVUnicodeString& FileName, Integer PageWidth, Integer PageHeight, PRVPDFMetadata PDFInfo);

protected:
    std::unique_ptr<TCustomPrintableRV> FRV;
    // The document whose items are printed (the source control's; the hidden control's when none).
    TCustomRVData* SourceData();
};

class TRVPrint : public TCustomRVPrint {
public:
    TRVPrint();
    ~TRVPrint() override;
    String ClassName() const override { return u"TRVPrint"; }

    TRVPrintingEvent OnFormatting, OnSendingToPrinter;
    TRVPagePrepaintEvent OnPagePrepaint, OnPagePostpaint;
    TRVAfterPrintImageEvent OnAfterPrintImage;
    bool ClipMargins = false;
    TRVFixMarginsMode FixMarginsMode = rvfmmAutoCorrect;
    TRVVirtualPrinterProperties VirtualPrinter;
    TRVPrinterDPI BestDPI;

    Integer GetOriginalDocumentPixelsPerInch() override { return FPrintMePixelsPerInch; }
    TCustomRodoVuda* GetSourceRodoVuda() override { return FPrintMe; }
    Integer UnitsPixelsPerInch() const { return FUnitsPixelsPerInch; }

    // ---- margins and units (kept in the printable document)
    TRVUnits Units() const { return Data()->Print.Units; }
    void SetUnits(TRVUnits V) { Data()->Print.Units = V; }
    TRVLength LeftMargin() const { return Data()->Print.LeftMargin; }
    TRVLength TopMargin() const { return Data()->Print.TopMargin; }
    TRVLength RightMargin() const { return Data()->Print.RightMargin; }
    TRVLength BottomMargin() const { return Data()->Print.BottomMargin; }
    void SetMargins(TRVLength L, TRVLength T, TRVLength R, TRVLength B);
    TRVLength HeaderY() const { return Data()->HeaderY; }
    TRVLength FooterY() const { return Data()->FooterY; }
    void SetHeaderY(TRVLength V) { Data()->HeaderY = V; }
    void SetFooterY(TRVLength V) { Data()->FooterY = V; }
    bool MirrorMargins() const { return Data()->Print.MirrorMargins; }
    void SetMirrorMargins(bool V) { Data()->Print.MirrorMargins = V; }
    bool FacingPages() const { return Data()->Print.FacingPages; }
    void SetFacingPages(bool V) { Data()->Print.FacingPages = V; }
    bool TitlePage() const { return Data()->Print.TitlePage; }
    void SetTitlePage(bool V) { Data()->Print.TitlePage = V; }
    // Whole millimetres, read rounded and written converted to Units.
    Integer LeftMarginMM() const { return ToMM(LeftMargin()); }
    Integer TopMarginMM() const { return ToMM(TopMargin()); }
    Integer RightMarginMM() const { return ToMM(RightMargin()); }
    Integer BottomMarginMM() const { return ToMM(BottomMargin()); }
    Integer HeaderYMM() const { return ToMM(HeaderY()); }
    Integer FooterYMM() const { return ToMM(FooterY()); }
    void SetLeftMarginMM(Integer V) { Data()->Print.LeftMargin = FromMM(V); }
    void SetTopMarginMM(Integer V) { Data()->Print.TopMargin = FromMM(V); }
    void SetRightMarginMM(Integer V) { Data()->Print.RightMargin = FromMM(V); }
    void SetBottomMarginMM(Integer V) { Data()->Print.BottomMargin = FromMM(V); }
    void SetHeaderYMM(Integer V) { Data()->HeaderY = FromMM(V); }
    void SetFooterYMM(Integer V) { Data()->FooterY = FromMM(V); }
    void ConvertToUnits(TRVUnits AUnits);
    // Margins, HeaderY and FooterY (converted to Units), mirror margins, facing pages and title
    // page from a document's parameters, and the page: its size and orientation become the
    // virtual printer's page (at the virtual printer's resolution) and the paper asked of the
    // printer (PaperWidthPt, PaperHeightPt). A landscape page given higher than wide is turned;
    // a side not given (0 or less, or more than MaxPaperSidePt) is the default page's (A4:
    // TRVDocParameters' default), whatever page was taken before.
    void AssignDocParameters(const TRVDocParameters* DocParameters);
    // The paper FormatPages asks of the platform printer, in points (fmx::TPrinter::SetPaperSize);
    // 0 x 0: the printer's own paper.
    double PaperWidthPt = 0, PaperHeightPt = 0;
    // One pagination for the printer, the preview and Export to PDF: the pages formatted for the
    // platform printer are laid out as the virtual printer lays out its pages (at its resolution,
    // on the printer's paper; a paper within a point and a device pixel of the virtual
    // printer's page is that page), and the printer draws them scaled to its own pixels. Formatted at the
    // printer's resolution instead, fonts take whole pixel sizes of that device and lengths round
    // to its pixels: lines, rows and notes come out of other heights and pages break elsewhere.
    bool LayoutAtVirtualResolution = false;
    static constexpr double MaxPaperSidePt = 14400;  // 200 inches

    // The source control: its items are shared, its margins and style sheet taken.
    void AssignSource(TCustomRodoVuda* PrintMe);
    // The header (footer) of a page kind, over document RVData (null: none).
    void SetHeader(TCustomRVFormattedData* RVData, TRVHFType HeaderType);
    void SetFooter(TCustomRVFormattedData* RVData, TRVHFType FooterType);
    // Formats the pages; answers their number (main text and added endnote pages). Without a
    // printer and without the virtual printer nothing is formatted: 0 and not Ready; so too,
    // with no pages, when the pagination does not end.
    Integer FormatPages();
    void Clear() override;
    // The platform's printer (null when there is none; never raises).
    static fmx::TPrinter* GetPrinter();
    // A printer without a chosen resolution takes BestDPI (or its first resolution).
    void ApplyBestDPI();

    // Draws a page on a canvas that already maps device pixels.
    void DrawPage(Integer APageNo, TRVFMXCanvas* Canvas, bool APreview);
    void DrawPageAt(TRVCoord Left, TRVCoord Top, Integer APageNo, TRVFMXCanvas* Canvas, bool APreview);
    // ---- printing and PDF (the hidden printing control's operations)
    void Print(const String& Title, Integer Copies, bool Collate, TRVPageSet PageSet = rvpsAll, bool Ascending = true);
    void PrintPages(Integer firstPgNo, Integer lastPgNo, const String& Title, Integer Copies, bool Collate,
        TRVPageSet PageSet = rvpsAll, bool Ascending = true);
    void PrintPageList(const std::vector<Integer>& Pages, const String& Title, Integer Copies, bool Collate);
    void ContinuousPrint();
    // Writes every page to FileName, sized as the virtual printer's page (which must be active).
    bool SavePDF(const TRVUnicodeString& FileName, PRVPDFMetadata PDFInfo = nullptr);

    // The rectangles of the normal header and footer on a page (empty without them).
    fmx::TRectF GetHeaderRect(Integer PageNo);
    fmx::TRectF GetFooterRect(Integer PageNo);

private:
    TCustomRodoVuda* FPrintMe = nullptr;
    Integer FPrintMePixelsPerInch = 96, FUnitsPixelsPerInch = 96;
    Integer ToMM(TRVLength V) const;
    TRVLength FromMM(Integer V) const;
    std::unique_ptr<TRVHeaderFooterRVData>& HFSlot(TRVHFType Type, bool IsHeader);
};

// Makes the print classes creatable by name (start-up); the finalization removes them.
void fmxPtblRVInitialization();
void fmxPtblRVFinalization();

// The viewer shows where the print component's pages start (its soft page breaks).
void RVAssignSoftPageBreaks(TCustomRodoVuda* Viewer, TCustomRVPrint* Print);
