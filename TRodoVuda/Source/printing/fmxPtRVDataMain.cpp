// The main printable document: page geometry at the device resolution (margins, page kinds,
// headers and footers), the formatting sequence, and the drawing hooks of a page (see
// fmxPtRVData.h and the unit README).
#include <algorithm>
#include <cmath>

#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVCanvasFM.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"
#include "style/fmxRVStyle.h"

namespace {

// Computes the text area of each page kind in device pixels, runs the formatting and draws what
// surrounds the text of a page. The order is InitFormatPages, which gets a canvas, calls
// PrepareFormatting and formats the text; then FormatPages, which cuts it into pages; then
// FinalizeFormatPages, which settles the page-dependent parts and releases the canvas.
// PrepareFormatting fills PrnSad, the TmpM margins and the content heights, which pagination and
// drawing read later. When a page is drawn, the prepaint hook handles headers, footers and
// clipping, and the postpaint hook handles footnotes.
constexpr std::string_view InvalidPageNo = "Invalid page number is specified for printing";

// Limits a margin pair (A, B) to a size S: A is at most S, A + B at most S. A negative size
// (a damaged page size) counts as 0.
void LimitPair(TRVCoord& A, TRVCoord& B, TRVCoord S) {
    S = std::max<TRVCoord>(0, S);
    if (A > S) A = S;
    // A has priority and B takes the cut: 700 and 500 on a size of 1000 become 700 and 300, while
    // 1200 and 500 become 1000 and 0.
    if (A + B > S) B = S - A;
}

}  // namespace

// ---------------------------------------------------------------- TCustomMainPtblRVData

TCustomMainPtblRVData::TCustomMainPtblRVData(TCustomRodoVuda* ARodoVuda) : TCustomMultiPagePtblRVData(ARodoVuda) {}

TCustomMainPtblRVData::~TCustomMainPtblRVData() = default;

// Created on first use and kept until Clear, so repeated calls return the same list.
TRVMarkerList* TCustomMainPtblRVData::GetPrevMarkers() {
    if (!FPrevMarkers) FPrevMarkers = std::make_unique<TRVMarkerList>();
    return FPrevMarkers.get();
}

// The marker list is fetched with a qualified call, because the override in TPrintableRVData could
// return the list of the source document instead.
void TCustomMainPtblRVData::Clear() {
    TCustomMultiPagePtblRVData::Clear();
    // An own marker list (made only without a source) links to the list freed here.
    if (TRVMarkerList* own = TRodoVudaRVData::GetMarkers(false); own && own->PrevMarkerList == FPrevMarkers.get())
        own->PrevMarkerList = nullptr;
    // Freed last, since the comparison above needs the pointer.
    FPrevMarkers.reset();
}

// With both options on, page 1 is a first page, page 2 an even page and page 3 a normal one.
TRVHFType TCustomMainPtblRVData::GetPageKind(Integer PageNo) const {
    TRVHFType kind = rvhftNormal;
    if (Print.FacingPages && PageNo % 2 == 0) kind = rvhftEvenPages;
    if (Print.TitlePage && PageNo == 1) kind = rvhftFirstPage;  // last: the title page wins
    return kind;
}

// The values are those of the last PrepareFormatting; a kind other than first or even gets the
// normal margins.
fmx::TRectF TCustomMainPtblRVData::GetTmpM(TRVHFType HFType) const {
    switch (HFType) {
    case rvhftFirstPage: return TmpMFirstPage;
    case rvhftEvenPages: return TmpMEvenPages;
    default: return TmpMNormal;
    }
}

TRVCoord TCustomMainPtblRVData::GetContentHeight(TRVHFType HFType) const {
    switch (HFType) {
    case rvhftFirstPage: return ContentHeightFirstPage;
    case rvhftEvenPages: return ContentHeightEvenPages;
    default: return ContentHeightNormal;
    }
}

// The margin follows GlobalPageNo, while the StartAt offset follows PageNo and applies to page 1
// only. With a base shift of 1000, a top margin of 200, TmpTMPix 10 and StartAt 50, page 1 gets
// 740 and another page 790.
TRVCoord TCustomMainPtblRVData::GetPageShiftY(Integer PageNo, Integer GlobalPageNo) {
    TRVCoord r = TCustomMultiPagePtblRVData::GetPageShiftY(PageNo, GlobalPageNo) -
                 GetTmpMForPage(GlobalPageNo).Top - TmpTMPix;
    if (PageNo == 1) r -= Print.StartAt;
    return r;
}

TRVCoord TCustomMainPtblRVData::GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) {
    TRVCoord r = TCustomMultiPagePtblRVData::GetPageShiftY2(PageNo, GlobalPageNo) -
                 GetTmpMForPage(GlobalPageNo).Top - TmpTMPix;
    if (PageNo == 1) r -= Print.StartAt;
    return r;
}

TRVColor TCustomMainPtblRVData::GetColor() { return Transparent ? rvclNone : TCustomMultiPagePtblRVData::GetColor(); }

void TCustomMainPtblRVData::GetPrintableItemsRange(Integer& MinItemNo, Integer& MaxItemNo) {
    MinItemNo = Print.MinPrintedItemNo;
    // A negative maximum means up to the last item. In an empty document that gives -1, so the
    // range holds nothing.
    MaxItemNo = Print.MaxPrintedItemNo < 0 ? ItemCount() - 1 : Print.MaxPrintedItemNo;
}

// Pages must exist before this is called. Unlike DrawPage, which ignores numbers below 1, it
// reports a bad number with an exception.
void TCustomMainPtblRVData::CheckPageNo(Integer PageNo) {
    if (PageNo < 1 || PageNo > Pages->Count()) throw ERodoVudaError(std::string(InvalidPageNo));
}

void TCustomMainPtblRVData::DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing,
    bool Preview, bool Correction) {
    if (PageNo < 1) return;
    TCustomMultiPagePtblRVData::DrawPage(PageNo, GlobalPageNo, RVCanvas, Printing, Preview, Correction);
}

void TCustomMainPtblRVData::DoAfterPrintImage(TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
    const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) {
    if (Print.OnAfterPrintImage) Print.OnAfterPrintImage(Print.Sender, RVData, AItem, Canvas, R, PSaD);
}

void TCustomMainPtblRVData::DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& Rect) {
    if (Print.OnDrawHyperlink) Print.OnDrawHyperlink(Print.Sender, RVData, ItemNo, Rect);
}

void TCustomMainPtblRVData::DoDrawCheckpoint(TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y) {
    if (Print.OnDrawCheckpoint) Print.OnDrawCheckpoint(Print.Sender, RVData, ItemNo, X, Y);
}

// This event passes the control itself as the sender, where the other events here pass
// Print.Sender.
void TCustomMainPtblRVData::DoFormatting(Integer PageCompleted, TRVPrintingStep Step) {
    if (Print.OnFormatting) Print.OnFormatting(RodoVuda(), PageCompleted, Step);
}

// The end point of the lookup for table cells, which forward their request to the root document.
// Without a callback there is no note document and the result is null.
TRVFootnotePtblRVData* TCustomMainPtblRVData::GetFootnoteRVData(TCustomRVItemInfo* Footnote) {
    return Print.FootnoteRVData ? Print.FootnoteRVData(Footnote) : nullptr;
}

bool TCustomMainPtblRVData::ItemInPrintableRange(TCustomRVData* RVData, Integer ItemNo) {
    // Items of documents nested in this one (table cells) count as printed: the range is a
    // range of this document's items.
    if (RVData != this && RVData != FSourceRVData) return true;
    // Starts as an empty range, 0 to -1.
    Integer minItem = 0, maxItem = -1;
    GetPrintableItemsRange(minItem, maxItem);
    return ItemNo >= minItem && ItemNo <= maxItem;
}

// Stacks the notes upwards from the bottom of the text area: the page's own notes from last to
// first, then the carried ones above them. Without either there is nothing to place.
void TCustomMainPtblRVData::CalcFootnotesCoords(TRVFootnoteRefList* References, Integer PageNo) {
    TRVPageInfo* page = Pages && PageNo >= 1 && PageNo <= Pages->Count() ? Pages->Items(PageNo - 1) : nullptr;
    if (!References && !(page && !page->Carried.empty())) return;
    // The trailing space of the lowest note may hang below the text area. With page height 3000,
    // bottom margin 200 and trailing space 10, stacking starts at 2810; notes of heights 100 and
    // 60 then get the tops 2650 and 2750.
    TRVCoord bottom = GetPageHeight() - GetTmpMForPage(PageNo).Bottom + Print.NoteTrailingSpace;
    const TRVCoord left = GetPrintableAreaLeft(PageNo) +
                          RVScreenToDeviceX(PrnSad, static_cast<TRVCoord>(TCustomMultiPagePtblRVData::GetLeftMargin()));
    if (References) {
        // Both the stacking order and IndexOnPage come from the position in the list, so it has to
        // be sorted first.
        References->Sort();
        for (Integer i = References->Count() - 1; i >= 0; --i) {
            TRVFootnotePtblRVData* note = References->Get(i);
            if (!note) continue;
            // The first lines of a note that goes on to the next page end at the bottom of the
            // text area.
            if (page && page->LastNotePart > 0 && i == References->Count() - 1)
                bottom -= Print.NoteTrailingSpace + page->LastNotePart;
            else
                bottom -= note->DocumentHeight;
            note->Top = bottom;
            note->Left = left;
            // Numbering starts at 1 for the highest note.
            note->IndexOnPage = i + 1;
        }
    }
    // The notes carried over from earlier pages, above the page's own notes, the first highest.
    if (page)
        for (auto it = page->Carried.rbegin(); it != page->Carried.rend(); ++it) {
            bottom -= it->Height;
            // Kept in the page's entry and not in the note, because a note in parts has a
            // different top on each page; DrawNotePart applies it while drawing.
            it->Top = bottom;
            it->Note->Left = left;
        }
}

// Lends the note another Top for one drawing and puts the old one back, also when drawing throws,
// so the place computed for its own page survives.
void TCustomMainPtblRVData::DrawNotePart(TRVFootnotePtblRVData* Note, TRVFMXCanvas* Canvas, Integer PageNo,
    TRVCoord Top, Integer NotePage, bool Printing, bool Preview, bool Correction) {
    const TRVCoord top = Note->Top;
    Note->Top = Top;
    try {
        Note->DrawPage(NotePage, PageNo, Canvas, Printing, Preview, Correction);
    } catch (...) {
        Note->Top = top;
        throw;
    }
    Note->Top = top;
}

void TCustomMainPtblRVData::DrawNoteSeparatorAbove(Integer PageNo, TRVCoord Y, TRVFMXCanvas* Canvas, bool FullSize) {
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    const TRVCoord sepH = Print.NoteSeparatorHeight;
    // The control is as wide as the text area in device pixels; its margins are screen pixels.
    TRVCoord l = GetPrintableAreaLeft(PageNo) +
                 RVScreenToDeviceX(PrnSad, static_cast<TRVCoord>(TCustomMultiPagePtblRVData::GetLeftMargin()));
    TRVCoord w = GetWidth() - RVScreenToDeviceX(PrnSad, static_cast<TRVCoord>(TCustomMultiPagePtblRVData::GetLeftMargin() +
                                                                             TCustomMultiPagePtblRVData::GetRightMargin()));
    // The line runs through the middle of the separator's height, which lies directly above Y.
    const TRVCoord yc = Y - sepH / 2;
    if (!FullSize) {
        // Must come before the width is divided. For a text width of 900 the line's area is 300
        // wide, and from right to left it starts 600 further right, at the opposite edge.
        if (GetBiDiMode() == rvbdRightToLeft) l += w - w / 3;
        w /= 3;
    }
    gi->SetPen(Canvas, rvclNone, 0, rvpsClear);
    gi->SetBrush(Canvas, 0xFF808080, 255);
    // The line is inset in its area: with sepH 20, l 100 and w 300 it runs from 110 to 380.
    gi->FillRect(Canvas, fmx::TRectF{l + sepH / 2, yc - Print.NoteLineWidth / 2, l + w - sepH, yc + Print.NoteLineWidth / 2});
    gi->SetBrush(Canvas, rvclNone, 255);
}

void TCustomMainPtblRVData::DoPagePrepaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview,
    bool Correction, bool PageInRange) {
    (void)PageInRange;
    if (PageNo < 1 || PageNo > Pages->Count()) return;
    // DoPagePostpaint makes the same call with the fifth argument false, so the side notes are
    // drawn in two groups, one in each hook.
    RVDrawSidenotes(this, Canvas, PageNo, false, true, Printing, Preview, Correction, PageNo);
}

void TCustomMainPtblRVData::DoPagePostpaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview,
    bool Correction, bool PageInRange) {
    (void)PageInRange;
    if (PageNo < 1 || PageNo > Pages->Count()) return;
    // Footnotes whose reference is printed, then the separator above the first of them.
    if (TRVFootnoteRefList* notes = Pages->Items(PageNo - 1)->FootnoteRVDataList.get()) {
        // A note without a known reference document counts as printed. Otherwise its reference
        // must be an existing drawn line whose item lies in the printed range, so a note does not
        // appear without its reference.
        auto printed = [&](TRVFootnotePtblRVData* n) {
            if (!n || !n->FootnoteItemRVData) return n != nullptr;
            const Integer d = n->FootnoteDItemNo;
            TCustomMultiPagePtblRVData* ref = n->FootnoteItemRVData;
            if (d < 0 || d >= ref->DrawItems->Count()) return false;
            // A reference inside a table cell is passed with the cell's own document, which
            // ItemInPrintableRange accepts whatever the item number.
            return ItemInPrintableRange(ref == this ? static_cast<TCustomRVData*>(this) : ref,
                ref->DrawItems->Get(d)->ItemNo);
        };
        // (A note that goes on to the next page prints its first lines only: its page 1.)
        for (Integer i = 0; i < notes->Count(); ++i)
            if (printed(notes->Get(i))) notes->Get(i)->DrawPage(1, PageNo, Canvas, Printing, Preview, Correction);
        // With carried notes on the page, the separator belongs above them and is drawn further
        // down.
        if (notes->Count() > 0 && printed(notes->Get(0)) && Pages->Items(PageNo - 1)->Carried.empty())
            DrawNoteSeparatorAbove(PageNo, notes->Get(0)->Top, Canvas, false);
    }
    // The notes carried over from earlier pages: each its part (the rest of a note printed in
    // parts is its later page; a note printed whole here, page 1), the separator above them.
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    for (const TRVPageInfo::TCarriedNote& c : page->Carried) {
        // NotePage 0 stands for a note printed whole, which is its page 1.
        const Integer notePage = c.NotePage > 0 ? c.NotePage : 1;
        // A later part is skipped when the note has no such page, for example part 3 of a note
        // with 2 pages.
        if (c.NotePage > 0 && !(c.Note->Pages && c.NotePage <= c.Note->Pages->Count())) continue;
        DrawNotePart(c.Note, Canvas, PageNo, c.Top, notePage, Printing, Preview, Correction);
    }
    if (!page->Carried.empty()) DrawNoteSeparatorAbove(PageNo, page->Carried.front().Top, Canvas, false);
    RVDrawSidenotes(this, Canvas, PageNo, false, false, Printing, Preview, Correction, PageNo);
}

// ---- the formatting sequence

void TCustomMainPtblRVData::PrepareFormatting(fmx::TPoint DPI, TRVFMXCanvas* Canvas) {
    (void)Canvas;
    TRVStyle* style = GetRVStyle();
    // Without a style the screen resolution falls back to 96.
    PrnSad.ppixScreen = PrnSad.ppiyScreen = style ? style->UnitsPixelsPerInch() : 96;
    PrnSad.ppiDocument = Print.OriginalDocumentPixelsPerInch;
    PrnSad.ppixDevice = DPI.X;
    PrnSad.ppiyDevice = DPI.Y;
    // The conversion reads PrnSad, so the resolutions above must be set first. At 96 pixels per
    // inch on screen and 600 on the device, a margin of 5 becomes about 31.
    TmpTMPix = RVScreenToDeviceY(PrnSad, static_cast<TRVCoord>(FTopMarginPix));
    TmpBMPix = RVScreenToDeviceY(PrnSad, static_cast<TRVCoord>(FBottomMarginPix));
}

// This class offers no canvas of its own, so InitFormatPages returns null unless a derived class
// supplies one here.
void TCustomMainPtblRVData::InitPrinterCanvas() {
    PrinterCanvas = nullptr;
    PrinterCanvasExtraData = nullptr;
}

void TCustomMainPtblRVData::DonePrinterCanvas() {
    PrinterCanvas = nullptr;
    PrinterCanvasExtraData = nullptr;
}

// A null result means that nothing was formatted; the starting event has been sent by then. On
// success the caller owns the returned canvas, and PrinterCanvas stays set until
// FinalizeFormatPages.
std::unique_ptr<TRVFMXCanvas> TCustomMainPtblRVData::InitFormatPages(fmx::TPoint DPI) {
    DoFormatting(0, rvpsStarting);
    InitPrinterCanvas();
    FIsDestinationReady = PrinterCanvas != nullptr;
    TRVStyle* style = GetRVStyle();
    if (!PrinterCanvas || !style) {
        ClearTemporal();
        return nullptr;
    }
    std::unique_ptr<TRVFMXCanvas> canvas = style->GraphicInterface()->InitDrawing(PrinterCanvas, false);
    PrepareFormatting(DPI, canvas.get());
    TCustomRodoVuda* control = RodoVuda();
    // PrepareFormatting must have run, as it sets the resolutions and may resize the control. The
    // client width is in device pixels and the margins in screen pixels: 4800 at 600 per inch is
    // 768 at 96, less margins of 5 and 5 gives 758.
    control->SetMaxTextWidth(static_cast<TRVPixelLength>(std::lround(
        RVDeviceToScreenX(PrnSad, control->ClientWidth()) - control->LeftMargin() - control->RightMargin())));
    ClearTemporal();
    Format(true, false, canvas.get());
    return canvas;
}

// The height is passed as a function because it changes with the page kind. Before the first page
// exists Pages->Count() is 0, and the maximum with 1 makes it ask for page 1. The document's own
// top and bottom margins come off each page.
Integer TCustomMainPtblRVData::FormatPages(TRVCoord MinLineWidth) {
    // Each page is as high as the content area of its kind (the page being filled).
    return PaginateAll(
        [this] { return GetContentHeightForPage(std::max(1, Pages->Count())) - (TmpTMPix + TmpBMPix); },
        rvpsProceeding, false, MinLineWidth);
}

// Side notes and footnotes are post-formatted with the number of the page that lists them, so this
// can happen only after pagination. It comes before the canvas is released, while there is still
// one to measure on.
void TCustomMainPtblRVData::FinalizeFormatPages() {
    PostFormat(1);
    for (Integer p = 1; p <= Pages->Count(); ++p) {
        TRVPageInfo* page = Pages->Items(p - 1);
        if (page->Sidenotes)
            for (Integer k = 0; k < page->Sidenotes->Count(); ++k) page->Sidenotes->GetItems(k)->PostFormat(p);
        if (page->FootnoteRVDataList)
            for (Integer k = 0; k < page->FootnoteRVDataList->Count(); ++k)
                if (TRVFootnotePtblRVData* n = page->FootnoteRVDataList->Get(k)) n->PostFormat(p);
    }
    DonePrinterCanvas();
    PrinterCanvas = nullptr;
    // The finishing event carries the total number of pages.
    DoFormatting(Pages->Count(), rvpsFinished);
}

// ---------------------------------------------------------------- TPrintableRVData

TPrintableRVData::TPrintableRVData(TCustomRodoVuda* ARodoVuda) : TCustomMainPtblRVData(ARodoVuda) {}

TPrintableRVData::~TPrintableRVData() {
    // The header and footer documents (and their boxes) go before the main document.
    Header.reset();
    Footer.reset();
    FirstPageHeader.reset();
    FirstPageFooter.reset();
    EvenPagesHeader.reset();
    EvenPagesFooter.reset();
}

// A kind without its own document gives null; the normal header or footer does not take its place
// here.
TRVHeaderFooterRVData* TPrintableRVData::GetHeaderOrFooter(TRVHFType HFType, bool IsHeader) const {
    switch (HFType) {
    case rvhftFirstPage: return (IsHeader ? FirstPageHeader : FirstPageFooter).get();
    case rvhftEvenPages: return (IsHeader ? EvenPagesHeader : EvenPagesFooter).get();
    default: return (IsHeader ? Header : Footer).get();
    }
}

TRVCoord TPrintableRVData::GetPageWidth() {
    if (Print.VirtualPrinterActive) return Print.VirtualPrinterPageWidth;
    return Print.PrinterPageWidth;
}

TRVCoord TPrintableRVData::GetPageHeight() {
    if (Print.VirtualPrinterActive) return Print.VirtualPrinterPageHeight;
    return Print.PrinterPageHeight;
}

// Goes up to the root of the source, so a nested source yields its outermost document. Without a
// source the result is this document.
TCustomRVData* TPrintableRVData::GetSourceRVDataForPrintingEx() {
    return FSourceRVData ? FSourceRVData->GetAbsoluteRootData() : this;
}

// AllowCreate matters only without a source. A source's list is used as it is and never created
// from here, so callers must expect null.
TRVMarkerList* TPrintableRVData::GetMarkers(bool AllowCreate) {
    TCustomRVData* source = GetSourceRVDataForPrintingEx();
    if (!source || source == this) return TCustomMainPtblRVData::GetMarkers(AllowCreate);
    return source->GetMarkers(false);
}

// On even pages the right margin becomes the left one: with margins of 300 and 200, odd pages
// start at 300 and even pages at 200.
TRVCoord TPrintableRVData::GetPrintableAreaLeft(Integer PageNo) {
    if (Print.MirrorMargins && PageNo % 2 == 0) return TmpLMMir;
    return TCustomMainPtblRVData::GetPrintableAreaLeft(PageNo);
}

void TPrintableRVData::InitPrinterCanvas() {
    PrinterCanvas = nullptr;
    PrinterCanvasExtraData = nullptr;
    // Records whether DonePrinterCanvas has to destroy the canvas. It stays false for a canvas
    // supplied through Print.VirtualPrinterCanvas, which belongs to someone else.
    FOwnsPrinterCanvas = false;
    TRVStyle* style = GetRVStyle();
    if (!style) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    if (Print.VirtualPrinterActive) {
        if (Print.VirtualPrinterCanvas) {
            PrinterCanvas = Print.VirtualPrinterCanvas;
        } else {
            gi->CreateScreenCompatibleCanvas(PrinterCanvas, PrinterCanvasExtraData);
            FOwnsPrinterCanvas = PrinterCanvas != nullptr;
        }
        // PrepareFormatting uses the same fallback of 96; the two must agree, or text would be
        // measured at a different resolution than the margins.
        if (PrinterCanvas)
            gi->SetFontPixelsPerInch2(PrinterCanvas,
                Print.VirtualPrinterPixelsPerInch > 0 ? Print.VirtualPrinterPixelsPerInch : 96);
        return;
    }
    gi->CreatePrinterCanvas(PrinterCanvas, PrinterCanvasExtraData);
    FOwnsPrinterCanvas = PrinterCanvas != nullptr;
}

void TPrintableRVData::DonePrinterCanvas() {
    // The virtual printer's own canvas is never destroyed here.
    if (PrinterCanvas && FOwnsPrinterCanvas)
        if (TRVStyle* style = GetRVStyle())
            style->GraphicInterface()->DestroyCompatibleCanvas(PrinterCanvas, PrinterCanvasExtraData);
    PrinterCanvas = nullptr;
    PrinterCanvasExtraData = nullptr;
    // With the flag and the pointers cleared, a second call does nothing.
    FOwnsPrinterCanvas = false;
}

void TPrintableRVData::PrepareFormatting(fmx::TPoint DPI, TRVFMXCanvas* Canvas) {
    // 1. Resolutions.
    Integer ppx = DPI.X, ppy = DPI.Y;
    if (Print.VirtualPrinterActive) {
        const Integer ppi = Print.VirtualPrinterPixelsPerInch > 0 ? Print.VirtualPrinterPixelsPerInch : 96;
        // The virtual printer's resolution replaces DPI altogether, so everything the inherited
        // method would set is set here, and ppx and ppy follow for the margins below.
        PrnSad.ppixDevice = PrnSad.ppiyDevice = ppi;
        PrnSad.ppixScreen = PrnSad.ppiyScreen = Print.UnitsPixelsPerInch;
        PrnSad.ppiDocument = Print.OriginalDocumentPixelsPerInch;
        TmpTMPix = RVScreenToDeviceY(PrnSad, static_cast<TRVCoord>(FTopMarginPix));
        TmpBMPix = RVScreenToDeviceY(PrnSad, static_cast<TRVCoord>(FBottomMarginPix));
        ppx = ppy = ppi;
    } else {
        TCustomMainPtblRVData::PrepareFormatting(DPI, Canvas);
    }
    // All zero, so the subtractions of PhysM below leave the values unchanged.
    PhysM = fmx::TRectF{0, 0, 0, 0};
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    // 2. Fonts are measured at the device's vertical resolution.
    if (gi && Canvas) gi->SetFontPixelsPerInch(Canvas, ppy);

    // 3. Margins of normal pages.
    auto px = [&](TRVLength V, Integer PPI) {
        return static_cast<TRVCoord>(RVUnitsToPixels(V, Print.Units, PPI, Print.UnitsPixelsPerInch));
    };
    fmx::TRectF& m = TmpMNormal;
    m.Left = px(Print.LeftMargin, ppx) - PhysM.Left;
    m.Top = px(Print.TopMargin, ppy) - PhysM.Top;
    m.Right = px(Print.RightMargin, ppx) - PhysM.Right;
    m.Bottom = px(Print.BottomMargin, ppy) - PhysM.Bottom;
    // The left margin of mirrored even pages, taken from the right margin.
    TmpLMMir = px(Print.RightMargin, ppx) - PhysM.Left;

    // 4. Auto-correction: a negative margin moves into the opposite one.
    if (Print.FixMarginsMode == rvfmmAutoCorrect) {
        // A left margin of -30 with a right one of 200 becomes 0 and 170. With a right margin of
        // 20 the sum is -10, which the limits below raise to 0.
        if (m.Left < 0) {
            m.Right += m.Left;
            m.Left = 0;
        }
        if (m.Top < 0) {
            m.Bottom += m.Top;
            m.Top = 0;
        }
        m.Right = std::max<TRVCoord>(0, m.Right);
        m.Bottom = std::max<TRVCoord>(0, m.Bottom);
        TmpLMMir = std::max<TRVCoord>(0, TmpLMMir);
    }

    // 5. Margins larger than the page are cut to it.
    const TRVCoord pw = GetPageWidth(), ph = GetPageHeight();
    LimitPair(m.Left, m.Right, pw);
    LimitPair(TmpLMMir, m.Left, pw);
    // Copied after the corrections, so all three kinds start alike; from here on each is pushed
    // only by its own header and footer.
    TmpMFirstPage = TmpMNormal;
    TmpMEvenPages = TmpMNormal;

    // 6.-7. Headers and footers push the text area.
    for (TRVHFType kind : {rvhftNormal, rvhftFirstPage, rvhftEvenPages}) {
        fmx::TRectF& km = kind == rvhftFirstPage ? TmpMFirstPage : kind == rvhftEvenPages ? TmpMEvenPages : TmpMNormal;
        if (TRVHeaderFooterRVData* h = GetHeaderOrFooter(kind, true)) {
            h->Left = km.Left;
            h->Width = std::max<TRVCoord>(0, pw - (km.Left + km.Right));
            h->Top = std::max<TRVCoord>(0, px(HeaderY, ppy) - PhysM.Top);
            h->FormatInRect(Canvas);
            // The text moves down only when the header reaches past the margin. With a top margin
            // of 300 and a header at 150, a height of 200 gives 350, while a height of 100 leaves
            // 300.
            km.Top = std::max(km.Top, h->Top + h->DocumentHeight);
        }
        if (TRVHeaderFooterRVData* f = GetHeaderOrFooter(kind, false)) {
            f->Left = km.Left;
            f->Width = std::max<TRVCoord>(0, pw - (km.Left + km.Right));
            // Provisional: the real position is measured from the page bottom and needs the height
            // that formatting yields.
            f->Top = 0;
            f->FormatInRect(Canvas);
            // The distance from the page bottom to the footer's top. With FooterY at 150 and a
            // height of 100 it is 250, so on a page of 3000 the footer starts at 2750 and the
            // bottom margin grows to at least 250.
            const TRVCoord o = px(FooterY, ppy) - PhysM.Bottom + f->DocumentHeight;
            f->Top = std::max<TRVCoord>(0, ph - o);
            km.Bottom = std::max(km.Bottom, o);
        }
    }

    // 8. Content heights; a page too small for its margins has none.
    LimitPair(TmpMNormal.Top, TmpMNormal.Bottom, ph);
    LimitPair(TmpMFirstPage.Top, TmpMFirstPage.Bottom, ph);
    LimitPair(TmpMEvenPages.Top, TmpMEvenPages.Bottom, ph);
    // These heights are what FormatPages fills, so they are taken only after headers and footers
    // have moved the margins.
    ContentHeightNormal = std::max<TRVCoord>(0, ph - (TmpMNormal.Top + TmpMNormal.Bottom));
    ContentHeightFirstPage = std::max<TRVCoord>(0, ph - (TmpMFirstPage.Top + TmpMFirstPage.Bottom));
    ContentHeightEvenPages = std::max<TRVCoord>(0, ph - (TmpMEvenPages.Top + TmpMEvenPages.Bottom));

    // 9. The printing control takes the text area of a normal page, without formatting.
    if (TCustomRodoVuda* control = RodoVuda()) {
        State.Include(rvstSkipFormatting);
        // Clears the state flag on leaving the block, even if resizing throws; left set, it would
        // keep later formatting switched off.
        struct TSkipOff {
            TCustomMainPtblRVData* D;
            ~TSkipOff() { D->State.Exclude(rvstSkipFormatting); }
        } skipOff{this};
        // One width serves all page kinds, because headers and footers change only the top and
        // bottom margins.
        control->SetBounds(0, 0, std::max<TRVCoord>(0, pw - (TmpMNormal.Left + TmpMNormal.Right)), ContentHeightNormal);
        control->SetShowScrollBars(false);
    }

    // 10. The boxes of the headers and footers, placed with their page kind's geometry (boxes
    // of an earlier formatting go first, so that a box is never placed twice).
    for (TRVHFType kind : {rvhftNormal, rvhftFirstPage, rvhftEvenPages})
        for (bool isHeader : {true, false})
            if (TRVHeaderFooterRVData* hf = GetHeaderOrFooter(kind, isHeader)) {
                hf->Sidenotes.reset();
                RVFormatSidenotes(hf, this, kind, Canvas);
            }
}

void TPrintableRVData::DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing,
    bool Preview, bool Correction) {
    try {
        TCustomMainPtblRVData::DrawPage(PageNo, GlobalPageNo, RVCanvas, Printing, Preview, Correction);
    } catch (...) {
        // If drawing fails between the two paint hooks, the postpaint hook never lifts the
        // clipping, so it is lifted here before the exception goes on.
        if (FClipped) {
            FClipped = false;
            if (TRVStyle* style = GetRVStyle()) style->GraphicInterface()->RestoreClippingRegion(RVCanvas, RgnSaveState);
        }
        throw;
    }
}

void TPrintableRVData::PageRects(Integer PageNo, fmx::TRectF& PageRect, fmx::TRectF& PrintAreaRect) {
    const TRVCoord left = GetPrintableAreaLeft(PageNo), top = GetPrintableAreaTop(PageNo);
    const TRVCoord w = GetWidth(), h = GetContentHeightForPage(PageNo);
    PrintAreaRect = fmx::TRectF{left, top, left + w, top + h};
    const fmx::TRectF m = GetTmpMForPage(PageNo);
    // The page is rebuilt from the text area plus its margins: a width of 2000 with margins of 300
    // and 200 gives 2500.
    PageRect = fmx::TRectF{0, 0, w + m.Left + m.Right, h + m.Top + m.Bottom};
}

// Lends the drawing canvas to the main document for measuring, for the lifetime of this object. A
// canvas already in place is left alone, and FSet makes the destructor clear only what was set
// here.
TRVMeasureOnPageCanvas::TRVMeasureOnPageCanvas(TCustomMainPtblRVData* Main, TRVFMXCanvas* Canvas) : FMain(Main) {
    if (!FMain || FMain->PrinterCanvas) return;
    if (TRVStyle* style = FMain->GetRVStyle()) {
        FMain->PrinterCanvas = style->GraphicInterface()->GetCanvas(Canvas);
        FSet = FMain->PrinterCanvas != nullptr;
    }
}

TRVMeasureOnPageCanvas::~TRVMeasureOnPageCanvas() {
    if (FSet) FMain->PrinterCanvas = nullptr;
}

void TPrintableRVData::DrawHeaderOrFooter(TRVHeaderFooterRVData* HF, TRVFMXCanvas* Canvas, Integer PageNo,
    bool IsHeader, bool Printing, bool Preview, bool Correction) {
    (void)IsHeader;
    if (!HF) return;
    // Has to live until the end of the method: FinalizeFormatPages has cleared PrinterCanvas, and
    // PostFormat below measures again.
    const TRVMeasureOnPageCanvas measureOn(this, Canvas);
    // Set for each page, since mirrored margins give odd and even pages a different left edge.
    HF->Left = GetPrintableAreaLeft(PageNo);
    RVDrawSidenotes(HF, Canvas, 1, true, true, Printing, Preview, Correction, PageNo);
    // Page-number fields are measured for this page, in footers as in headers (a footer
    // measured once would keep the width of the first page's number).
    HF->PostFormat(PageNo);
    HF->DrawPage(1, PageNo, Canvas, Printing, Preview, Correction);
    RVDrawSidenotes(HF, Canvas, 1, true, false, Printing, Preview, Correction, PageNo);
}

void TPrintableRVData::DoPagePrepaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview,
    bool Correction, bool PageInRange) {
    fmx::TRectF pageRect, printArea;
    PageRects(PageNo, pageRect, printArea);
    // Sent for pages outside the printed range too, unlike the event at the end of
    // DoPagePostpaint.
    if (Print.OnPagePrepaint) Print.OnPagePrepaint(Print.Sender, PageNo, Canvas, Preview || !Printing, pageRect, printArea);
    if (PageInRange) {
        DrawHeaderOrFooter(GetHeaderForPage(PageNo), Canvas, PageNo, true, Printing, Preview, Correction);
        DrawHeaderOrFooter(GetFooterForPage(PageNo), Canvas, PageNo, false, Printing, Preview, Correction);
    }
    TCustomMainPtblRVData::DoPagePrepaint(Canvas, PageNo, Printing, Preview, Correction, PageInRange);
    // Clipping starts last, because headers and footers lie outside the print area and would be
    // cut off.
    if (Print.ClipMargins)
        if (TRVStyle* style = GetRVStyle()) {
            style->GraphicInterface()->IntersectClipRectEx(Canvas, printArea.Left, printArea.Top, printArea.Right,
                printArea.Bottom, RgnSaveState);
            FClipped = true;
        }
}

void TPrintableRVData::DoPagePostpaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview,
    bool Correction, bool PageInRange) {
    if (FClipped) {
        // Cleared before the restore, so that the handler in DrawPage does not restore a second
        // time if this throws.
        FClipped = false;
        if (TRVStyle* style = GetRVStyle()) style->GraphicInterface()->RestoreClippingRegion(Canvas, RgnSaveState);
    }
    // Runs unclipped, after the region has been restored, so side notes placed in the margins are
    // not cut.
    TCustomMainPtblRVData::DoPagePostpaint(Canvas, PageNo, Printing, Preview, Correction, PageInRange);
    if (PageInRange && Print.OnPagePostpaint) {
        fmx::TRectF pageRect, printArea;
        PageRects(PageNo, pageRect, printArea);
        Print.OnPagePostpaint(Print.Sender, PageNo, Canvas, Preview || !Printing, pageRect, printArea);
    }
}
