// The print component, its hidden printing control and the footnote and endnote lists.
#include "printing/fmxPtblRV.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVNote.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVCanvasFM.h"
#include "fmx/Printer.h"
#include "rtl/Persistence.h"
#include "foundation/fmxRVFuncs.h"
#include "style/fmxRVStyle.h"
#include "rtl/StartupCode.h"

// ---------------------------------------------------------------- controls on printed pages

std::unique_ptr<fmx::TBitmap> TCustomPrintableRVData::GetPrintComponentImage(fmx::TControl* Control) {
    // The result stays null when there is no control, no print component, no handler or an empty
    // picture, so a caller needs to test only the pointer.
    std::unique_ptr<fmx::TBitmap> image;
    if (!Control) return image;
    // Documents inside the page (table cells) belong to the print component of their root.
    auto* rv = dynamic_cast<TCustomPrintableRV*>(GetAbsoluteRootData()->GetParentControl());
    TCustomRVPrint* print = rv ? rv->RVPrint() : nullptr;
    if (print && print->OnPrintComponent) print->OnPrintComponent(print, Control, image);
    if (image && image->IsEmpty()) image.reset();
    return image;
}

// ---------------------------------------------------------------- TRVFootnoteList

void TRVFootnoteList::SortByFootnotes() {
    // Any fixed total order on the footnote items serves the bisection.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto& A, const auto& B) {
        // std::less gives a total order even for pointers to unrelated objects, which the plain <
        // operator does not promise.
        return std::less<const void*>()(A->Footnote, B->Footnote);
    });
}

// Bisection by address, so the list must have been sorted by SortByFootnotes after the last note
// was added; FormatFootnotes does this. In an unsorted list a note could be missed.
TRVFootnotePtblRVData* TRVFootnoteList::FindByFootnote(const TCustomRVItemInfo* Footnote) const {
    auto it = std::lower_bound(FItems.begin(), FItems.end(), static_cast<const void*>(Footnote),
        [](const auto& A, const void* F) { return std::less<const void*>()(A->Footnote, F); });
    // lower_bound stops at the first entry that is not smaller, which may belong to another note,
    // so the address is compared once more.
    if (it == FItems.end() || static_cast<const void*>((*it)->Footnote) != static_cast<const void*>(Footnote))
        return nullptr;
    return it->get();
}

// ---------------------------------------------------------------- TRVEndnoteList

void TRVEndnoteList::PostFormat() {
    // The first endnote page is the last main page itself. With 10 main pages and 3 entries in
    // Pages, PagesCount is 12 and p starts at 12 - 3 + 1 = 10.
    Integer p = FOwner->PagesCount() - static_cast<Integer>(Pages.size()) + 1;  // the last main page
    for (auto& d : FItems) {
        // Each note gets the number of the page it starts on, so this can run only when the whole
        // list and its page entries are complete.
        d->PostFormat(d->FromNewPage ? p + 1 : p);
        // Moves p to the page where the note ends. From p = 10, a note that starts on a new page
        // and takes 2 pages starts on 11 and leaves p at 12; a one-page note on the same page
        // leaves p unchanged.
        p += (d->FromNewPage ? 1 : 0) + d->Pages->Count() - 1;
    }
}

// Draws the endnotes of one page. PageIndex 0 is the last main page. An entry of Pages names only
// the first note shown on its page and which page of that note it is; notes that start further
// down are found by walking on through the list.
void TRVEndnoteList::DrawPage(Integer GlobalPageNo, Integer PageIndex, TRVFMXCanvas* Canvas, bool Printing,
    bool Preview, bool Correction) {
    if (PageIndex < 0 || PageIndex >= static_cast<Integer>(Pages.size())) return;
    const TRVEndnotePage e = Pages[static_cast<size_t>(PageIndex)];
    // An entry with Index -1 stands for a last main page on which no endnote found room.
    if (e.Index < 0 || e.Index >= Count()) return;
    TPrintableRVData* main = FOwner->Data();
    TRVEndnotePtblRVData* d = Items(e.Index);
    if (e.Page < 1 || e.Page > d->Pages->Count()) return;
    // The separator goes above the first endnotes, above a note continued from the page before,
    // and above a note that opened a new page.
    if (PageIndex == 0 || e.Page > 1 || d->FromNewPage) {
        // A continued note starts at NextStartAt, its first page at StartAt. Both count from the
        // top of the text area, so the page's margin and the document's own top margin are added.
        const TRVCoord y =
            (e.Page > 1 ? d->NextStartAt : d->StartAt) + main->GetTmpMForPage(GlobalPageNo).Top + main->TmpTMPix;
        main->DrawNoteSeparatorAbove(GlobalPageNo, y, Canvas, e.Page > 1 || d->FromNewPage);
    }
    d->DrawPage(e.Page, GlobalPageNo, Canvas, Printing, Preview, Correction);
    // A note that goes on to the next page fills this one to the end, so nothing can follow it.
    if (e.Page != d->Pages->Count()) return;
    // The short endnotes that follow on the same page.
    for (Integer k = e.Index + 1; k < Count(); ++k) {
        TRVEndnotePtblRVData* n = Items(k);
        // A note that opened a new page belongs to a later entry of Pages.
        if (n->FromNewPage || n->Pages->Count() < 1) break;
        n->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
        // This note starts here and goes on; its other pages have their own entries.
        if (n->Pages->Count() > 1) break;
    }
}

// ---------------------------------------------------------------- settings objects

void TRVVirtualPrinterProperties::Assign(const TRVVirtualPrinterProperties& Source) {
    // Copies the page settings but not Canvas, which stays as it was in the target.
    Active = Source.Active;
    PageWidth = Source.PageWidth;
    PageHeight = Source.PageHeight;
    PixelsPerInch = Source.PixelsPerInch;
}

// ---------------------------------------------------------------- TCustomPrintableRV

TCustomPrintableRV::TCustomPrintableRV(TCustomRVPrint* ARVPrint)
    : TCustomRodoVuda(TRodoVudaRVDataClass{
          [](TCustomRodoVuda* Owner) -> TRodoVudaRVData* { return new TPrintableRVData(Owner); },
          [](TRodoVudaRVData* Data) { delete Data; }}),
      FRVPrint(ARVPrint) {
    Flags.Include(rvflShareContents);
    Flags.Include(rvflAllowCustomDrawItems);
    Flags.Include(rvflPrinting);
    Flags.Exclude(rvflUseJumps);
    Flags.Exclude(rvflCanUseCustomPPI);
    Flags.Exclude(rvflCanProcessGetText);
    // The control's own vertical margins stay 0. AssignSource hands the source's top and bottom
    // margins to the printable data, which counts them as part of each page's height.
    SetTopMargin(0);
    SetBottomMargin(0);
    // The callbacks hold plain pointers to the component and to this control. This works because
    // the component owns the control, so the control does not outlive it.
    Data()->Print.Sender = ARVPrint;
    Data()->Print.FootnoteRVData = [this](TCustomRVItemInfo* Item) { return GetFootnoteRVData(Item); };
    Data()->Print.DispPageNo = [ARVPrint](Integer GlobalPageNo) { return ARVPrint->GetDispPageNo(GlobalPageNo); };
    Data()->Print.PagesCount = [ARVPrint] { return ARVPrint->PagesCount(); };
}

TCustomPrintableRV::~TCustomPrintableRV() {
    // The note documents are printable documents of this control: they go first.
    FreeNotesLists();
    if (TPrintableRVData* d = Data()) {
        d->Clear();
    }
}

void TCustomPrintableRV::FreeNotesLists() {
    // Page records refer to footnote documents: they go before the documents.
    if (TPrintableRVData* d = Data()) d->Pages->Clear();
    // With the page records gone the page counts drop to 0, so whatever was formatted before has
    // to be formatted again.
    FEndnotes.reset();
    FFootnotes.reset();
}

// Gives null before footnotes are formatted and for an item that has no footnote document.
TRVFootnotePtblRVData* TCustomPrintableRV::GetFootnoteRVData(const TCustomRVItemInfo* Footnote) const {
    return FFootnotes ? FFootnotes->FindByFootnote(Footnote) : nullptr;
}

// Draws one page: the main document's part, and from the last main page on the endnotes as well.
// Nothing is drawn without a finished formatting or for a page outside the printed range.
void TCustomPrintableRV::DrawPage(Integer PageNo, TRVFMXCanvas* Canvas, bool Printing, bool Preview, bool Correction) {
    // A changed item count means that the document was edited after formatting, so the page
    // records may refer to items that are no longer there.
    if (!FRVPrint->Ready || Data()->ItemCount() != FRVPrint->FormattedItemCount) return;
    if (PageNo < FRVPrint->FirstPageNo() || PageNo > FRVPrint->LastPageNo()) return;
    if (PageNo > FRVPrint->PagesCount()) return;
    TPrintableRVData* d = Data();
    // Releases the printer canvas only if this call made it. A canvas that was there before
    // belongs to the caller, and later pages may still need it.
    struct TCanvasFor {
        TPrintableRVData* D;
        bool Made = false;
        ~TCanvasFor() {
            if (Made) D->DonePrinterCanvas();
        }
    } canvasFor{d};
    if (!d->PrinterCanvas) {
        // The virtual printer's canvas as it is now: the one formatting saw may be gone (a PDF
        // page's canvas lives only while its page is drawn).
        if (auto* vp = dynamic_cast<TRVPrint*>(FRVPrint)) d->Print.VirtualPrinterCanvas = vp->VirtualPrinter.Canvas;
        d->InitPrinterCanvas();
        canvasFor.Made = true;
    }
    d->DrawPage(PageNo, PageNo, Canvas, Printing, Preview, Correction);
    const Integer mainPages = d->Pages->Count();
    // With 10 main pages, page 10 has endnote index 0 and page 11 index 1. Endnotes are left out
    // when printing stops before the document's last item.
    if (FEndnotes && PageNo >= mainPages && FRVPrint->PrintsToEnd())
        FEndnotes->DrawPage(PageNo, PageNo - mainPages, Canvas, Printing, Preview, Correction);
}

// ---------------------------------------------------------------- TCustomRVPrint

TCustomRVPrint::TCustomRVPrint() : FRV(std::make_unique<TPrintableRV>(this)) {
    Data()->ColorMode = rvcmPrinterColor;
}

TCustomRVPrint::~TCustomRVPrint() = default;

TCustomRVData* TCustomRVPrint::SourceData() {
    TCustomRodoVuda* src = GetSourceRodoVuda();
    return src ? static_cast<TCustomRVData*>(src->RVData.get()) : nullptr;
}

// Drops the layout but keeps the source, so the same document can be formatted again. With Ready
// off, DrawPage refuses every page until then.
void TCustomRVPrint::Clear() {
    FRV->FreeNotesLists();
    Data()->Pages->Clear();
    Data()->ClearTemporal();
    Ready = false;
}

Integer TCustomRVPrint::MainPagesCount() const { return Data()->Pages->Count(); }

Integer TCustomRVPrint::PagesCount() const {
    Integer n = MainPagesCount();
    // The first endnote page is also the last main page and must not be counted twice: 10 main
    // pages and 3 endnote pages make 12.
    if (FRV->FEndnotes && !FRV->FEndnotes->Pages.empty()) n += static_cast<Integer>(FRV->FEndnotes->Pages.size()) - 1;
    return n;
}

// True if the range of printed items includes the last item. For 50 items, a maximum of -1 (no
// limit) or 49 gives true and 48 gives false; a minimum of 50 gives false, since nothing is
// printed.
bool TCustomRVPrint::PrintsToEnd() {
    TCustomRVData* src = SourceData();
    const Integer count = src ? src->ItemCount() : Data()->ItemCount();
    return MinPrintedItemNo <= count - 1 && (MaxPrintedItemNo < 0 || MaxPrintedItemNo >= count - 1);
}

// Returns -1 for an item without a page; FirstPageNo and LastPageNo test for that and fall back.
Integer TCustomRVPrint::GetPageNo(TCustomRVData* RVData, Integer ItemNo, Integer OffsetInItem) {
    Integer pageNo = -1, localPageNo = 0, localCount = 0;
    TCustomMultiPagePtblRVData* ptData = nullptr;
    if (!Data()->GetPageNo(RVData, ItemNo, OffsetInItem, pageNo, localPageNo, localCount, ptData)) return -1;
    return pageNo;
}

// The first page to print is the one with the start of item MinPrintedItemNo. If that item's page
// is not found, printing starts at page 1.
Integer TCustomRVPrint::FirstPageNo() {
    if (MinPrintedItemNo < 1) return 1;
    TCustomRVData* src = SourceData();
    if (src && MinPrintedItemNo < src->ItemCount()) {
        const Integer p = GetPageNo(src, MinPrintedItemNo, src->GetOffsBeforeItem(MinPrintedItemNo));
        return p > 0 ? p : 1;
    }
    // The minimum lies beyond the last item: a number after the last page makes every page fail
    // the range test in DrawPage.
    return std::max(1, PagesCount() + 1);
}

// Only a maximum before the last item limits the pages, and then the page where that item ends is
// the last. Otherwise the endnote pages are included too.
Integer TCustomRVPrint::LastPageNo() {
    TCustomRVData* src = SourceData();
    if (src && MaxPrintedItemNo >= 0 && MaxPrintedItemNo < src->ItemCount() - 1) {
        const Integer p = GetPageNo(src, MaxPrintedItemNo, src->GetOffsAfterItem(MaxPrintedItemNo));
        if (p > 0) return p;
    }
    return PagesCount();
}

void TCustomRVPrint::GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem, Integer& ExtraData) {
    // The outputs are set to -1 first, so a page that holds only endnotes, or does not exist,
    // gives "no item" and not old values.
    ItemNo = OffsetInItem = ExtraData = -1;
    if (PageNo < 1 || PageNo > MainPagesCount()) return;
    Data()->GetFirstItemOnPageEx(PageNo, ItemNo, OffsetInItem, ExtraData);
}

void TCustomRVPrint::GetFirstItemOnPage(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem) {
    Integer extra = -1;
    GetFirstItemOnPageEx(PageNo, ItemNo, OffsetInItem, extra);
}

bool TCustomRVPrint::IsComplexSoftPageBreak(Integer PageNo) {
    // Soft page breaks exist between main pages only, so pages added for endnotes give false.
    if (PageNo < 1 || PageNo > MainPagesCount()) return false;
    return Data()->IsComplexSoftPageBreak(PageNo);
}

void TCustomRVPrint::AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData) {
    if (PageNo < 1 || PageNo > MainPagesCount()) return;
    Data()->AssignComplexSoftPageBreakToItem(PageNo, RVData);
}

// The whole width in printer pixels, put together from the text area and the margins of a normal
// page. Without a formatting it can be 0, which DrawPreview tests for.
TRVCoord TCustomRVPrint::GetPageWidthPix() {
    return static_cast<TRVCoord>(FRV->ClientWidth()) + Data()->TmpMNormal.Left + Data()->TmpMNormal.Right;
}

TRVCoord TCustomRVPrint::GetPageHeightPix() {
    return static_cast<TRVCoord>(FRV->ClientHeight()) + Data()->TmpMNormal.Top + Data()->TmpMNormal.Bottom;
}

TRVCoord TCustomRVPrint::Preview100PercentWidth() { return RVDeviceToScreenX(Data()->PrnSad, GetPageWidthPix()); }

TRVCoord TCustomRVPrint::Preview100PercentHeight() { return RVDeviceToScreenY(Data()->PrnSad, GetPageHeightPix()); }

TRVCoord TCustomRVPrint::Preview100PercentWidth(TRVCoord APixelsPerInch) {
    const Integer dev = Data()->PrnSad.ppixDevice;
    // Scales from printer pixels to the given resolution: a page 4960 wide at 600 per inch is
    // 793.6 wide at 96. Before a resolution is known the result is 0 and there is no division by
    // zero.
    return dev > 0 ? GetPageWidthPix() * APixelsPerInch / dev : 0;
}

TRVCoord TCustomRVPrint::Preview100PercentHeight(TRVCoord APixelsPerInch) {
    const Integer dev = Data()->PrnSad.ppiyDevice;
    return dev > 0 ? GetPageHeightPix() * APixelsPerInch / dev : 0;
}

TRVCoord TCustomRVPrint::Preview100PercentWidth(const rtl::TObject* AControlForDPI) {
    return Preview100PercentWidth(static_cast<TRVCoord>(RVGetControlPPI(AControlForDPI)));
}

TRVCoord TCustomRVPrint::Preview100PercentHeight(const rtl::TObject* AControlForDPI) {
    return Preview100PercentHeight(static_cast<TRVCoord>(RVGetControlPPI(AControlForDPI)));
}

// Draws the page stretched to the bitmap as it is, whatever its proportions. The caller sets the
// size first, as MakePreview does.
void TCustomRVPrint::MakeScaledPreview(Integer PgNo, fmx::TBitmap* Bmp) {
    TRVStyle* style = Data()->GetRVStyle();
    if (!Bmp || Bmp->IsEmpty() || !style || !style->GraphicInterface()) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(Bmp->Canvas(), false);
    if (!rv) return;
    // The document canvas is closed also when drawing raises.
    TRVDrawingScope done{gi, rv, false};
    DrawPreview(PgNo, rv.get(),
        fmx::TRectF{0, 0, static_cast<float>(Bmp->Width()), static_cast<float>(Bmp->Height())});
}

void TCustomRVPrint::MakePreview(Integer PgNo, fmx::TBitmap* Bmp, const rtl::TObject* AControlForDPI) {
    if (!Bmp) return;
    const Integer w = static_cast<Integer>(std::lround(Preview100PercentWidth(AControlForDPI)));
    const Integer h = static_cast<Integer>(std::lround(Preview100PercentHeight(AControlForDPI)));
    // The bitmap is resized only when its size differs, so repeated previews of equal pages reuse
    // it.
    if (Bmp->Width() != w || Bmp->Height() != h) Bmp->SetSize(w, h);
    MakeScaledPreview(PgNo, Bmp);
}

bool TCustomRVPrint::SavePageAsRVF(rtl::TStream* Stream, Integer PageNo) {
    // Saving borrows the layout through a plain pointer, so the unique_ptr must live until the
    // call returns.
    std::unique_ptr<TRVLayoutInfo> layout = FRV->CreateLayoutInfo();
    return Data()->SavePageAsRVF(Stream, PageNo, FRV->Color(), FRV->BackgroundProperties(), layout.get());
}

bool TCustomRVPrint::SaveFromPageAsRVF(rtl::TStream* Stream, Integer FirstPageNo) {
    std::unique_ptr<TRVLayoutInfo> layout = FRV->CreateLayoutInfo();
    return Data()->SaveFromPageAsRVF(Stream, FirstPageNo, FRV->Color(), FRV->BackgroundProperties(), layout.get());
}

void TCustomRVPrint::GetMinimalMargins(fmx::TRectF& MarginsRect, bool ScreenResolution) {
    // These are printer pixels; they are converted only if the caller asks for screen resolution.
    MarginsRect = Data()->PhysM;
    if (!ScreenResolution) return;
    const TRVScreenAndDevice& sad = Data()->PrnSad;
    MarginsRect.Left = RVDeviceToScreenX(sad, MarginsRect.Left);
    MarginsRect.Right = RVDeviceToScreenX(sad, MarginsRect.Right);
    MarginsRect.Top = RVDeviceToScreenY(sad, MarginsRect.Top);
    MarginsRect.Bottom = RVDeviceToScreenY(sad, MarginsRect.Bottom);
}

// Draws the outline of page PageNo's text area inside PageRect. The page size is put together from
// the margins and the content height, and positions are then scaled from that size to PageRect.
void TCustomRVPrint::DrawMarginsRect(TRVFMXCanvas* Canvas, const fmx::TRectF& PageRect, Integer PageNo) {
    TRVStyle* style = FRV->Style();
    if (!style) return;
    TPrintableRVData* d = Data();
    const fmx::TRectF m = d->GetTmpMForPage(PageNo);
    const TRVCoord cw = static_cast<TRVCoord>(FRV->ClientWidth());
    const TRVCoord pw = cw + m.Left + m.Right;
    const TRVCoord h = d->GetContentHeightForPage(PageNo);
    const TRVCoord ph = m.Top + h + m.Bottom;
    if (pw <= 0 || ph <= 0) return;  // nothing formatted
    const TRVCoord x0 = d->GetPrintableAreaLeft(PageNo);
    const TRVCoord w = PageRect.Right - PageRect.Left, hh = PageRect.Bottom - PageRect.Top;
    // With a page 1000 wide shown 500 wide at 0, a text area that starts at 100 and is 800 wide
    // runs from 50 to 450. The two axes are scaled separately.
    fmx::TRectF r{PageRect.Left + x0 * w / pw, PageRect.Top + m.Top * hh / ph, PageRect.Left + (cw + x0) * w / pw,
        PageRect.Top + (m.Top + h) * hh / ph};
    TRVGraphicInterface* gi = style->GraphicInterface();
    // Scaling gives fractions of a pixel; aligning the rectangle keeps its thin lines sharp.
    r = gi->AlignRectToPixel(Canvas, r);
    gi->Rectangle(Canvas, r.Left, r.Top, r.Right, r.Bottom);
}

// Remembers the canvas's mapping and font resolution, and the destructor puts them back. It holds
// plain pointers, so the interface and the canvas must outlive it.
TRVCanvasMappingScope::TRVCanvasMappingScope(TRVGraphicInterface* GI, TRVFMXCanvas* Canvas)
    : FGI(GI), FCanvas(Canvas), FMode(GI->GetMapMode(Canvas)) {
    // Remembers whether a matrix could be read; otherwise the destructor must not set one, as
    // FMatrix would hold nothing useful.
    FHaveMatrix = FGI->GetWorldTransform(FCanvas, FMatrix);
    FGI->GetWindowExtEx(FCanvas, FWindowExt);
    FGI->GetViewportExtEx(FCanvas, FViewportExt);
    FGI->GetViewportOrgEx(FCanvas, FViewportOrg);
    FFontPPI = FGI->GetFontPixelsPerInch(FCanvas);
}

TRVCanvasMappingScope::~TRVCanvasMappingScope() {
    FGI->SetFontPixelsPerInch(FCanvas, FFontPPI);
    FGI->SetMapMode(FCanvas, FMode);
    FGI->SetWindowExtEx(FCanvas, FWindowExt.cx, FWindowExt.cy, nullptr);
    FGI->SetViewportExtEx(FCanvas, FViewportExt.cx, FViewportExt.cy, nullptr);
    FGI->SetViewportOrgEx(FCanvas, FViewportOrg.X, FViewportOrg.Y, nullptr);
    // The page's mapping was multiplied into the matrix: the matrix itself comes back (applying
    // the old extents again would multiply once more).
    if (FHaveMatrix) FGI->SetWorldTransform(FCanvas, FMatrix);
}

// Fills PageRect with paper and then draws the page over it, scaled so that the layout's printer
// pixels fit the rectangle. The canvas gets its old mapping back on return.
void TCustomRVPrint::DrawPreview(Integer PgNo, TRVFMXCanvas* Canvas, const fmx::TRectF& PageRect) {
    TRVStyle* style = FRV->Style();
    if (!style || !Canvas) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    const TRVCanvasMappingScope keep(gi, Canvas);
    // The paper is filled in plain coordinates, because PageRect is given in those of the canvas
    // and not in printer pixels.
    gi->SetMapMode(Canvas, rvMMText);
    const TRVColor paper = DarkMode() ? 0xFF000000u : 0xFFFFFFFFu;
    gi->SetPen(Canvas, paper, 1, rvpsSolid);
    gi->SetBrush(Canvas, paper, 255);
    gi->FillRect(Canvas, PageRect);
    gi->SetBrush(Canvas, rvclNone, 255);
    const TRVCoord pw = GetPageWidthPix(), ph = GetPageHeightPix();
    if (pw <= 0 || ph <= 0) return;  // no formatting: the blank page only
    gi->SetMapMode(Canvas, rvMMAnisotropic);
    // The window is the page in printer pixels and the viewport is PageRect: with a page 5000 wide
    // shown 500 wide, position 1000 lands 100 from the rectangle's left side.
    gi->SetWindowExtEx(Canvas, pw, ph, nullptr);
    gi->SetViewportExtEx(Canvas, PageRect.Right - PageRect.Left, PageRect.Bottom - PageRect.Top, nullptr);
    gi->SetViewportOrgEx(Canvas, PageRect.Left, PageRect.Top, nullptr);
    // The mapping takes effect here, so the extents and the origin have to be set before.
    gi->ApplyWindowViewportTransform(Canvas);
    // The layout was measured at the printer's resolution, so fonts must be sized at it too; the
    // mapping then shrinks them together with everything else.
    gi->SetFontPixelsPerInch(Canvas, Data()->PrnSad.ppiyDevice);
    // A page number out of range leaves the blank paper.
    if (PgNo >= 1 && PgNo <= PagesCount()) FRV->DrawPage(PgNo, Canvas, true, true, PreviewCorrection);
}

// ---- the note lists

// The band between a page's text and its footnotes (and above endnotes), in twips: the footnote
// area of the page styles of the program whose DOCX and RTF files are read most (and which keeps
// it for the files it reads): 1 mm (57 twips) from the text to the separator line, the line of
// 0.5 pt (10 twips), 1 mm from the line to the first note. Pages with notes end where that
// program ends them only with this band; a line of text in its place took a line or two more.
constexpr TRVCoord kNoteSeparatorBandTwips = 57 + 10 + 57;

// Formats each footnote as a document of its own and sets the separator sizes that pagination
// reads. It has to run before the pages are made, because a page must know the heights of its
// notes to leave room for them.
void TCustomRVPrint::FormatFootnotes(TRVFMXCanvas* Canvas) {
    TPrintableRVData* d = Data();
    TRVStyle* style = FRV->Style();
    TCustomRVData* src = SourceData();
    if (!style || !src || !Canvas) return;
    // The band is 124 twips and an inch has 1440, so at 600 pixels per inch it is 124 x 600 /
    // 1440, about 51.7 pixels.
    FRV->FNoteSeparatorHeight = kNoteSeparatorBandTwips * TRVCoord(d->PrnSad.ppiyDevice) / 1440;
    FRV->FNoteLineWidth = RVScreenToDeviceY(d->PrnSad, 1);
    d->Print.NoteSeparatorHeight = FRV->FNoteSeparatorHeight;
    d->Print.NoteLineWidth = FRV->FNoteLineWidth;
    d->Print.NoteTrailingSpace = 0;
    // -1 means that no note has been measured yet. Starting at 0 would make the minimum 0 for any
    // set of notes.
    TRVCoord trailing = -1;
    const TRVCoord width = d->GetPageWidth() - (d->TmpMNormal.Left + d->TmpMNormal.Right);
    for (TRVFootnoteItemInfo* note = RVGetFirstFootnote(src, true); note; note = RVGetNextFootnote(src, note, true)) {
        auto doc = std::make_unique<TRVFootnotePtblRVData>(FRV.get(), note->Document(), d);
        doc->Footnote = note;
        doc->ParentDrawsBack = true;
        doc->Transparent = true;
        doc->FColor = 0;
        // Notes have the same left side and width as the text of a normal page.
        doc->Left = d->TmpMNormal.Left;
        doc->Width = width;
        doc->Top = 0;
        doc->Height = 1;
        doc->FormatInRect(Canvas);
        // The space below the note's last line: the space after its last paragraph.
        TRVCoord textBottom = 0;
        for (Integer i = 0; i < doc->DrawItems->Count(); ++i) {
            const TRVDrawLineInfo* di = doc->DrawItems->Get(i);
            // The lowest edge over all draw items is needed, since the last one in the list need
            // not reach down the furthest.
            textBottom = std::max(textBottom, di->Top + di->Height + di->GetExtraSpaceBelow());
        }
        const TRVCoord t = std::max<TRVCoord>(0, doc->DocumentHeight - textBottom);
        // With a height of 120 and text down to 110 this note has 10 below its text; if another
        // has 6, the result is 6.
        trailing = trailing < 0 ? t : std::min(trailing, t);
        if (!FRV->FFootnotes) FRV->FFootnotes = std::make_unique<TRVFootnoteList>(this);
        FRV->FFootnotes->Add(std::move(doc));
    }
    // Sorting has to wait until the last note is added and must come before pagination, which
    // finds the notes by bisection through GetFootnoteRVData.
    if (FRV->FFootnotes) FRV->FFootnotes->SortByFootnotes();
    // Below a page's last note the program whose files are read most keeps no space: the notes
    // end at the top of the bottom margin. The notes' spaces after are alike as a rule (their
    // paragraph style's), so the least of them is left out whichever note comes last.
    d->Print.NoteTrailingSpace = std::max<TRVCoord>(trailing, 0);
    // A note reserves at most the note area of a normal page (a share of its text height, so
    // that the page keeps text); a longer one goes on over the next pages.
    const TRVCoord maxReserved = RVNoteAreaShare * (d->GetContentHeight(rvhftNormal) - (d->TmpTMPix + d->TmpBMPix)) -
                                 (FRV->FNoteSeparatorHeight - d->Print.NoteTrailingSpace) + d->Print.NoteTrailingSpace;
    // The limit is kept at 1 or more, so that a very low page does not give a note a zero or
    // negative height.
    for (Integer k = 0; FRV->FFootnotes && k < FRV->FFootnotes->Count(); ++k)
        if (TRVFootnotePtblRVData* n = FRV->FFootnotes->Items(k)) n->MaxReserved = std::max<TRVCoord>(maxReserved, 1);
}

// Moves the notes of a page down where they would begin above the end of the text plus the
// separator band. It runs after pagination and before FormatEndnotes, which takes the top of the
// last page's notes as the limit for endnotes.
void TCustomRVPrint::AdjustFootnotesOnPages() {
    TPrintableRVData* d = Data();
    for (Integer p = 1; p <= d->Pages->Count(); ++p) {
        TRVPageInfo* page = d->Pages->Items(p - 1);
        TRVFootnoteRefList* list = page->FootnoteRVDataList.get();
        if (!page->HasNotes()) continue;
        const TRVCoord top = page->NotesTop();
        // The lowest point the text reaches, without the space after its last paragraph, plus the
        // band: notes must not start above it.
        const TRVCoord limit = d->GetTmpMForPage(p).Top + d->TmpTMPix + page->DocumentHeight - page->SpaceAfterText +
                               FRV->FNoteSeparatorHeight;
        if (top >= limit) continue;
        // Notes carried over from the page before and the page's own notes move by the same
        // amount, so their distances stay: a top of 900 with a limit of 930 moves them all by 30.
        for (TRVPageInfo::TCarriedNote& c : page->Carried) c.Top += limit - top;
        for (Integer k = 0; list && k < list->Count(); ++k)
            if (TRVFootnotePtblRVData* n = list->Get(k)) n->Top += limit - top;
    }
}

// Places the endnotes one after another below the end of the text, adding pages as needed, and
// records in Pages which note comes first on each page. Returns the number of pages added after
// the last main page. It needs EndAt from pagination and the separator height from
// FormatFootnotes.
Integer TCustomRVPrint::FormatEndnotes(TRVFMXCanvas* Canvas) {
    TPrintableRVData* d = Data();
    if (d->Pages->Count() == 0) return 0;
    TRVStyle* style = FRV->Style();
    TCustomRVData* src = SourceData();
    Integer lastPage = d->Pages->Count();
    TRVPageInfo* rec = d->Pages->Items(lastPage - 1);
    const TRVCoord sepH = FRV->FNoteSeparatorHeight;
    // The content height of a page: every page kind counts the document's own top and bottom
    // margins as the last main page does.
    auto contentHeight = [d](Integer PageNo) {
        const fmx::TRectF m = d->GetTmpMForPage(PageNo);
        return d->GetPageHeight() - (d->TmpTMPix + d->TmpBMPix + m.Top + m.Bottom);
    };
    const TRVCoord contentH = contentHeight(lastPage);
    TRVCoord limit = contentH;
    const bool hasFootnotes = rec->HasNotes();
    if (hasFootnotes) {
        const fmx::TRectF m = d->GetTmpMForPage(lastPage);
        // On a last page with footnotes the endnotes must end above them and their separator; the
        // limit is turned into a height counted from the top of the text area.
        limit = rec->NotesTop() - sepH - m.Top - (d->TmpTMPix + d->TmpBMPix);
    }
    const bool allowHidden = FRV->Options().Contains(rvoShowHiddenText);
    TRVEndnoteItemInfo* first = (IgnoreEndnotes() || !src) ? nullptr : RVGetFirstEndnote(src, allowHidden);
    if (!first) {
        // Footnotes stand at the bottom, so without endnotes the page counts as used down to its
        // end.
        if (hasFootnotes) EndAt = contentH;
        return 0;
    }
    if (style && Canvas && style->TextStyles()->Count() > 0)
        style->ApplyStyle(Canvas, 0, rvbdUnspecified, true, false, nullptr, false, false, false, nullptr,
            static_cast<float>(d->PrnSad.ppiyScreen));
    const TRVCoord minLine = style && Canvas ? style->GraphicInterface()->MinLineWidth(Canvas) : 1;
    // The first endnote starts below the text, after the separator band. From here on y is the end
    // of the previous note.
    TRVCoord y = EndAt + sepH;
    FRV->FEndnotes = std::make_unique<TRVEndnoteList>(this);
    TRVEndnoteList* list = FRV->FEndnotes.get();
    // The entry for the first note waits until it is known whether that note fits on the last main
    // page.
    std::unique_ptr<TRVEndnotePage> pending = std::make_unique<TRVEndnotePage>(TRVEndnotePage{0, 1});
    for (TRVEndnoteItemInfo* e = first; e; e = RVGetNextEndnote(src, e, allowHidden)) {
        auto doc = std::make_unique<TRVEndnotePtblRVData>(FRV.get());
        doc->Endnote = e;
        doc->SetSourceRVData(e->Document());
        doc->ParentDrawsBack = true;
        doc->Format(true, false, Canvas);
        TRVCoord room = limit - y;
        // If not even the start of the note fits in the room left, it opens a new page, at the top
        // below the separator.
        if (!doc->CanPlaceFirstPageHere(room, false, d->PrnSad, false, false, minLine)) {
            ++lastPage;
            limit = contentHeight(lastPage);
            y = sepH;
            doc->FromNewPage = true;
            // Only the first note can still be pending here. The entry with -1 keeps index 0 for
            // the last main page, so a first note that does not fit gives the entries (-1, -1) and
            // (0, 1).
            if (pending) list->Pages.push_back(TRVEndnotePage{-1, -1});
            // The note is added to the list only at the end of the loop, so the present count is
            // the index it will get.
            pending = std::make_unique<TRVEndnotePage>(TRVEndnotePage{list->Count(), 1});
        }
        if (pending) {
            list->Pages.push_back(*pending);
            pending.reset();
        }
        doc->StartAt = y;
        // If the note goes on over more pages, it starts there below the separator, like a note
        // that opens a page.
        doc->NextStartAt = sepH;
        doc->Pages->Clear();
        const Integer count = doc->DrawItems->Count();
        Integer i = 0;
        TRVCoord startAt = 0, startY = 0, yy = 0;
        bool splitting = false;
        // The bound only stops a layout that makes no progress: 50 draw items allow about 100200
        // rounds, while a normal note leaves through the break below.
        for (Integer n = 1; count > 0 && doc->ItemCount() > 0 && n < 4 * count + 100000; ++n) {
            // The first round fills the page the note starts on; each later one adds a page with
            // its own limit and entry.
            if (n > 1) {
                ++lastPage;
                limit = contentHeight(lastPage);
                list->Pages.push_back(TRVEndnotePage{list->Count(), n});
            }
            TRVNoteListOwner refs;
            TRVCoord maxHeight = limit;
            // Carries its state from page to page in i, startAt, startY, yy and splitting, so
            // these must live outside the loop.
            doc->FormatNextPage(i, startAt, startY, yy, splitting, maxHeight, refs, false, minLine);
            // The note is finished when the last draw item is placed and no item is still being
            // split between pages.
            if (i >= count && !splitting) break;
        }
        y = doc->EndAt;
        list->Add(std::move(doc));
    }
    EndAt = y;
    // Index 0 is the last main page, which the main count includes already. The two entries of a
    // first note that did not fit thus give 1 added page.
    return static_cast<Integer>(list->Pages.size()) - 1;
}

// ---------------------------------------------------------------- TRVPrint

TRVPrint::TRVPrint() {
    // Unit and margins are set together, because the margin values are read in the current unit.
    TRVPrintSettings& p = Data()->Print;
    p.Units = rvuMillimeters;
    p.LeftMargin = p.TopMargin = p.RightMargin = p.BottomMargin = 20;
}

TRVPrint::~TRVPrint() = default;

// Rounds to whole millimeters, so converting a length with ToMM and back with FromMM can change it
// slightly.
Integer TRVPrint::ToMM(TRVLength V) const {
    return static_cast<Integer>(std::lround(RVConvertUnits(V, Units(), rvuMillimeters, FUnitsPixelsPerInch)));
}

TRVLength TRVPrint::FromMM(Integer V) const {
    return RVConvertUnits(static_cast<TRVLength>(V), rvuMillimeters, Units(), FUnitsPixelsPerInch);
}

void TRVPrint::SetMargins(TRVLength L, TRVLength T, TRVLength R, TRVLength B) {
    TRVPrintSettings& p = Data()->Print;
    p.LeftMargin = L;
    p.TopMargin = T;
    p.RightMargin = R;
    p.BottomMargin = B;
}

// Takes over margins, header and footer positions and the page size, converted to the component's
// own unit, which stays as it is. The layout is not touched, so the new values take effect with
// the next FormatPages.
void TRVPrint::AssignDocParameters(const TRVDocParameters* DocParameters) {
    if (!DocParameters) return;
    const TRVUnits from = DocParameters->Units;
    auto conv = [&](TRVLength V) { return RVConvertUnits(V, from, Units(), FUnitsPixelsPerInch); };
    TRVPrintSettings& p = Data()->Print;
    p.LeftMargin = conv(DocParameters->LeftMargin);
    p.TopMargin = conv(DocParameters->TopMargin);
    p.RightMargin = conv(DocParameters->RightMargin);
    p.BottomMargin = conv(DocParameters->BottomMargin);
    Data()->HeaderY = conv(DocParameters->HeaderY);
    Data()->FooterY = conv(DocParameters->FooterY);
    p.MirrorMargins = DocParameters->MirrorMargins;
    p.FacingPages = DocParameters->FacingPages;
    p.TitlePage = DocParameters->TitlePage;
    // The page: its sides in points, turned when the orientation says landscape but the sides
    // say otherwise. A side the parameters do not give (none, or beyond MaxPaperSidePt) is the
    // default page's side, never the side of a page taken before.
    const TRVDocParameters defaults;
    auto side = [&](TRVLength Given, TRVLength Default) {
        const double pt = static_cast<double>(RVConvertUnits(Given, from, rvuPoints, FUnitsPixelsPerInch));
        if (pt > 0 && pt <= MaxPaperSidePt) return pt;
        return static_cast<double>(RVConvertUnits(Default, defaults.Units, rvuPoints, FUnitsPixelsPerInch));
    };
    double w = side(DocParameters->PageWidth, defaults.PageWidth);
    double h = side(DocParameters->PageHeight, defaults.PageHeight);
    // A page of 595 x 842 points marked as landscape becomes 842 x 595. Sides that are already
    // wider than high stay, and so does any page marked as portrait.
    if (DocParameters->Orientation == rvpoLandscape && w < h) std::swap(w, h);
    // Points are kept for the paper of a real printer, set in FormatPages; the pixels below are
    // for the virtual one.
    PaperWidthPt = w;
    PaperHeightPt = h;
    const double ppi = VirtualPrinter.GetActualPixelsPerInchX();
    // 595 points at 96 per inch are 793.33 and so 793 pixels. At least 1 is kept, because
    // FormatPages formats nothing for a page size of 0.
    VirtualPrinter.PageWidth = std::max<Integer>(1, static_cast<Integer>(std::lround(w * ppi / 72)));
    VirtualPrinter.PageHeight = std::max<Integer>(1, static_cast<Integer>(std::lround(h * ppi / 72)));
}

// Converts the margins and the header and footer positions, so the printed result stays the same.
// The page size needs no change, being kept in points and pixels.
void TRVPrint::ConvertToUnits(TRVUnits AUnits) {
    const TRVUnits from = Units();
    if (AUnits == from) return;
    auto conv = [&](TRVLength V) { return RVConvertUnits(V, from, AUnits, FUnitsPixelsPerInch); };
    TRVPrintSettings& p = Data()->Print;
    p.LeftMargin = conv(p.LeftMargin);
    p.TopMargin = conv(p.TopMargin);
    p.RightMargin = conv(p.RightMargin);
    p.BottomMargin = conv(p.BottomMargin);
    Data()->HeaderY = conv(Data()->HeaderY);
    Data()->FooterY = conv(Data()->FooterY);
    p.Units = AUnits;
}

// Connects a document for printing without formatting it. The printable data reads the viewer's
// own contents, so the viewer must live as long as it is the source; passing null just drops the
// old layout and the link.
void TRVPrint::AssignSource(TCustomRodoVuda* PrintMe) {
    // The old layout refers to the old source's items.
    TCustomRVPrint::Clear();
    FPrintMe = PrintMe;
    if (!PrintMe) return;
    TRVStyle* style = PrintMe->Style();
    // Lengths in the styles count in this resolution, so the later unit conversions must use the
    // same one.
    if (style) FPrintMePixelsPerInch = FUnitsPixelsPerInch = style->UnitsPixelsPerInch();
    TPrintableRVData* d = Data();
    d->SetSourceRVData(PrintMe->RVData.get());
    FRV->SetLeftMargin(PrintMe->LeftMargin());
    FRV->SetRightMargin(PrintMe->RightMargin());
    FRV->SetTopMargin(0);
    FRV->SetBottomMargin(0);
    // The vertical margins go to the data and not to the control, where they stay 0; pagination
    // takes them off the height of each page.
    d->FTopMarginPix = PrintMe->TopMargin();
    d->FBottomMarginPix = PrintMe->BottomMargin();
    FRV->SetStyle(style);
    FRV->SetColor(PrintMe->Color());
    FRV->SetBiDiMode(PrintMe->BiDiMode());
}

// Returns a reference to the owning pointer itself, so that SetHeader and SetFooter can free and
// replace what it holds.
std::unique_ptr<TRVHeaderFooterRVData>& TRVPrint::HFSlot(TRVHFType Type, bool IsHeader) {
    TPrintableRVData* d = Data();
    switch (Type) {
        case rvhftFirstPage: return IsHeader ? d->FirstPageHeader : d->FirstPageFooter;
        case rvhftEvenPages: return IsHeader ? d->EvenPagesHeader : d->EvenPagesFooter;
        default: return IsHeader ? d->Header : d->Footer;
    }
}

void TRVPrint::SetHeader(TCustomRVFormattedData* RVData, TRVHFType HeaderType) {
    auto& slot = HFSlot(HeaderType, true);
    // The old header is freed before the new one is made, and a null RVData just removes it. The
    // new object is owned here, while RVData is only its source.
    slot.reset();
    if (RVData) slot = std::make_unique<TRVHeaderFooterRVData>(FRV.get(), RVData, Data());
}

void TRVPrint::SetFooter(TCustomRVFormattedData* RVData, TRVHFType FooterType) {
    auto& slot = HFSlot(FooterType, false);
    slot.reset();
    if (RVData) slot = std::make_unique<TRVHeaderFooterRVData>(FRV.get(), RVData, Data());
}

// Makes the whole layout: copies the settings, finds the page size and resolution, formats the
// footnotes, paginates the text, then places endnotes and text boxes. Each step reads what the one
// before left behind, so their order matters. Returns the number of pages, or 0 with the layout
// cleared if there is nothing to format or pagination fails.
Integer TRVPrint::FormatPages() {
    if (FPrintMe) FPrintMe->DoBeforeSaving();
    // The number runs from 0 to 9999 and starts again: after 9999 comes 0. FormattingGeneration
    // does not start again here.
    FormattingID = FormattingID + 1 >= 10000 ? 0 : FormattingID + 1;
    ++FormattingGeneration;
    TPrintableRVData* d = Data();
    // Text boxes are added to the lists of headers and footers, so without this reset a second
    // formatting would show each of them twice.
    for (auto* hf : {d->Header.get(), d->Footer.get(), d->FirstPageHeader.get(), d->FirstPageFooter.get(),
             d->EvenPagesHeader.get(), d->EvenPagesFooter.get()})
        if (hf) hf->Sidenotes.reset();
    // What the printable document reads from the component.
    TRVPrintSettings& p = d->Print;
    // The printable data works on a copy of the settings. A value changed on the component after
    // this point counts only from the next formatting.
    p.MinPrintedItemNo = MinPrintedItemNo;
    p.MaxPrintedItemNo = MaxPrintedItemNo;
    p.IgnorePageBreaks = IgnorePageBreaks;
    p.ClipMargins = ClipMargins;
    p.StartAt = StartAt;
    p.UnitsPixelsPerInch = FUnitsPixelsPerInch;
    p.OriginalDocumentPixelsPerInch = FPrintMePixelsPerInch;
    p.FixMarginsMode = FixMarginsMode;
    p.OnPagePrepaint = OnPagePrepaint;
    p.OnPagePostpaint = OnPagePostpaint;
    p.OnAfterPrintImage = OnAfterPrintImage;
    p.OnFormatting = OnFormatting;
    p.Background = FPrintMe ? FPrintMe->BackgroundProperties() : nullptr;
    p.VirtualPrinterActive = VirtualPrinter.Active;
    p.VirtualPrinterPixelsPerInch = VirtualPrinter.PixelsPerInch;
    p.VirtualPrinterPageWidth = VirtualPrinter.PageWidth;
    p.VirtualPrinterPageHeight = VirtualPrinter.PageHeight;
    p.VirtualPrinterCanvas = VirtualPrinter.Canvas;
    fmx::TPoint dpi{VirtualPrinter.PixelsPerInch, VirtualPrinter.PixelsPerInch};
    // 0 means that the layout uses the device's own resolution; the values are set below only when
    // the two differ.
    p.PrinterDeviceDPIX = p.PrinterDeviceDPIY = 0;
    if (!VirtualPrinter.Active) {
        fmx::TPrinter* printer = GetPrinter();
        if (!printer) {
            // No printer: nothing to format; the old pages go so that nothing stale is drawn.
            Clear();
            return 0;
        }
        // The document's paper (or the printer's own again), before the page is measured.
        printer->SetPaperSize(PaperWidthPt, PaperHeightPt);
        // The resolution has to be chosen before the DPI and the page size in pixels are read,
        // since both depend on it.
        ApplyBestDPI();
        dpi = printer->DPI();
        // A printer that reports no resolution is taken to have the preferred one.
        if (dpi.X <= 0) dpi = fmx::TPoint{BestDPI.X, BestDPI.Y};
        p.PrinterPageWidth = printer->PageWidth();
        p.PrinterPageHeight = printer->PageHeight();
        // Lays the text out at the virtual printer's resolution, so that lines and pages break the
        // same on different printers.
        if (LayoutAtVirtualResolution && dpi.X > 0 && dpi.Y > 0) {
            const fmx::TPoint layout{VirtualPrinter.GetActualPixelsPerInchX(), VirtualPrinter.GetActualPixelsPerInchY()};
            // A side of the printer's paper in pixels of the layout; within a point and a device
            // pixel of the virtual printer's page it is that page (printers keep their paper in
            // whole points, A4 as 595 x 842, and round it to their pixels).
            auto side = [](Integer Device, Integer DeviceDPI, Integer LayoutDPI, Integer Virtual) {
                const double exact = double(Device) * LayoutDPI / DeviceDPI;
                // Example: 4958 device pixels at 600 per inch are 793.28 at 96. The virtual page
                // of 794 is 0.72 away, within the allowed 96/72 + 96/600 = 1.49, so 794 is used
                // and the layout matches the virtual printer's.
                if (std::abs(exact - Virtual) <= double(LayoutDPI) / 72 + double(LayoutDPI) / DeviceDPI)
                    return TRVCoord(Virtual);
                return TRVCoord(std::lround(exact));
            };
            p.PrinterPageWidth = side(printer->PageWidth(), dpi.X, layout.X, VirtualPrinter.PageWidth);
            p.PrinterPageHeight = side(printer->PageHeight(), dpi.Y, layout.Y, VirtualPrinter.PageHeight);
            if (layout.X != dpi.X || layout.Y != dpi.Y) {
                p.PrinterDeviceDPIX = dpi.X;
                p.PrinterDeviceDPIY = dpi.Y;
            }
            // From here on dpi is the resolution of the layout, not of the device.
            dpi = layout;
        }
    }
    // Page sizes of 0 (or less) format nothing.
    if (VirtualPrinter.Active ? (VirtualPrinter.PageWidth <= 0 || VirtualPrinter.PageHeight <= 0)
                              : (p.PrinterPageWidth <= 0 || p.PrinterPageHeight <= 0)) {
        // The old layout goes too, so that DrawPage cannot show pages that belong to other
        // settings.
        Clear();
        return 0;
    }
    FRV->FreeNotesLists();
    EndAt = 0;
    // Stays off until the very end: if a step raises an exception, the half-made layout cannot be
    // drawn.
    Ready = false;
    std::unique_ptr<TRVFMXCanvas> canvas = d->InitFormatPages(dpi);
    if (!canvas) {
        Clear();
        return 0;
    }
    TRVGraphicInterface* gi = FRV->Style()->GraphicInterface();
    // Closes both canvases on each way out, also when pagination fails or an exception is raised.
    // The drawing canvas is held by reference, so the destructor works on its state at that
    // moment.
    struct TDone {
        TRVGraphicInterface* GI;
        std::unique_ptr<TRVFMXCanvas>& C;
        TPrintableRVData* D;
        ~TDone() {
            // The drawing canvas goes before the printer canvas it draws on.
            GI->DoneDrawing(C, false);
            if (D->PrinterCanvas) D->DonePrinterCanvas();
        }
    } done{gi, canvas, d};
    FormatFootnotes(canvas.get());
    const Integer pages = d->FormatPages(gi->MinLineWidth(canvas.get()));
    if (pages < 0) {
        // The pagination did not end: no pages rather than a document cut short.
        Clear();
        return 0;
    }
    // The end of the text on the last main page: FormatEndnotes starts from this value and then
    // moves it to the end of the notes.
    EndAt = d->Print.EndAt;
    AdjustFootnotesOnPages();
    const Integer extra = FormatEndnotes(canvas.get());
    // Boxes need the finished page records and the positions of their anchors, so they come after
    // pagination.
    RVFormatSidenotes(d, d, rvhftNormal, canvas.get());
    // Here the page count is final, and the page numbers of the notes are worked out from it.
    if (FRV->FEndnotes) FRV->FEndnotes->PostFormat();
    // Finalizing releases the printer canvas (one made for formatting is freed): the drawing
    // canvas over it is closed first.
    gi->DoneDrawing(canvas, false);
    d->FinalizeFormatPages();
    // DrawPage compares this with the count at drawing time to notice a document edited since.
    FormattedItemCount = d->ItemCount();
    Ready = true;
    // The pages added by endnotes follow the main ones: 10 main pages and 2 added ones give 12.
    return pages + extra;
}

// Asking for the printer can raise an exception where none is installed; this becomes null, which
// the callers test for.
fmx::TPrinter* TRVPrint::GetPrinter() {
    try {
        return fmx::TPrinter::Printer();
    } catch (...) {
        return nullptr;
    }
}

void TRVPrint::ApplyBestDPI() {
    fmx::TPrinter* printer = GetPrinter();
    // A resolution already chosen on the printer is left alone, as is a printer that offers none.
    if (!printer || printer->ActiveDPIIndex() >= 0 || printer->Resolutions().empty()) return;
    // Without a preferred resolution the first one in the printer's list is taken.
    if (BestDPI.X <= 0 || BestDPI.Y <= 0)
        printer->SetActiveDPIIndex(0);
    else
        printer->SelectDPI(BestDPI.X, BestDPI.Y);
}

// Also frees the text boxes of headers and footers, which the base version does not reach because
// they lie outside the page records. The headers and footers themselves stay.
void TRVPrint::Clear() {
    TCustomRVPrint::Clear();
    TPrintableRVData* d = Data();
    for (auto* hf : {d->Header.get(), d->Footer.get(), d->FirstPageHeader.get(), d->FirstPageFooter.get(),
             d->EvenPagesHeader.get(), d->EvenPagesFooter.get()})
        if (hf) hf->Sidenotes.reset();
}

// Draws at the printer's resolution with no scaling, unlike DrawPreview, which fits the page into
// a rectangle. APreview decides whether the page counts as printed or as previewed.
void TRVPrint::DrawPage(Integer APageNo, TRVFMXCanvas* Canvas, bool APreview) {
    TRVStyle* style = FRV->Style();
    if (!style || !Canvas) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    // Puts the canvas's font resolution back, also when drawing raises an exception.
    struct TFontPPI {
        TRVGraphicInterface* GI;
        TRVFMXCanvas* C;
        Integer Old;
        ~TFontPPI() { GI->SetFontPixelsPerInch(C, Old); }
    } keep{gi, Canvas, gi->GetFontPixelsPerInch(Canvas)};
    gi->SetFontPixelsPerInch(Canvas, Data()->PrnSad.ppiyDevice);
    FRV->DrawPage(APageNo, Canvas, !APreview, APreview, PreviewCorrection);
}

void TRVPrint::DrawPageAt(TRVCoord Left, TRVCoord Top, Integer APageNo, TRVFMXCanvas* Canvas, bool APreview) {
    TRVStyle* style = FRV->Style();
    if (!style || !Canvas) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    fmx::TPointF old{};
    // A negative window origin moves the drawing the other way: with Left 50, what the page draws
    // at 0 appears at 50. The old origin is kept for the destructor below.
    gi->SetWindowOrgEx(Canvas, -Left, -Top, &old);
    struct TOrg {
        TRVGraphicInterface* GI;
        TRVFMXCanvas* C;
        fmx::TPointF Old;
        ~TOrg() { GI->SetWindowOrgEx(C, Old.X, Old.Y, nullptr); }
    } restore{gi, Canvas, old};
    DrawPage(APageNo, Canvas, APreview);
}

fmx::TRectF TRVPrint::GetHeaderRect(Integer PageNo) {
    (void)PageNo;
    TRVHeaderFooterRVData* h = Data()->Header.get();
    if (!h) return fmx::TRectF{0, 0, 0, 0};
    // DX and DY are the shift from the header's own position to its place on the page. The height
    // is that of its formatted text, so it is known only after formatting.
    return fmx::TRectF{h->Left + h->DX, h->Top + h->DY, h->Left + h->DX + h->Width, h->Top + h->DY + h->DocumentHeight};
}

fmx::TRectF TRVPrint::GetFooterRect(Integer PageNo) {
    (void)PageNo;
    TRVHeaderFooterRVData* f = Data()->Footer.get();
    if (!f) return fmx::TRectF{0, 0, 0, 0};
    return fmx::TRectF{f->Left + f->DX, f->Top + f->DY, f->Left + f->DX + f->Width, f->Top + f->DY + f->DocumentHeight};
}

// ---------------------------------------------------------------- start-up and the viewer

namespace {
// The print classes are named without making an instance: a print component makes a whole
// viewer with its scroll box, menus and printable data, and doing so at every start-up read in
// the code of all of it.
rtl::TPersistentClass PtblRVCustomPrintClass() { return rtl::NamedClassOf<TCustomRVPrint>(u"TCustomRVPrint"); }
rtl::TPersistentClass PtblRVPrintClass() { return rtl::NamedClassOf<TRVPrint>(u"TRVPrint"); }
}  // namespace

// Registers the classes by name, so that they can be found when a stored component is read.
RTL_STARTUP_CODE void fmxPtblRVInitialization() {
    rtl::RegisterClass(PtblRVCustomPrintClass());
    rtl::RegisterClass(PtblRVPrintClass());
}

RTL_STARTUP_CODE void fmxPtblRVFinalization() {
    // Unregisters in the reverse order of registration, the derived class first.
    rtl::UnRegisterClass(PtblRVPrintClass());
    rtl::UnRegisterClass(PtblRVCustomPrintClass());
}

// Shows in the viewer where the printed pages break. The marks come from the last formatting, so
// this is called again after each FormatPages.
void RVAssignSoftPageBreaks(TCustomRodoVuda* Viewer, TCustomRVPrint* Print) {
    if (!Viewer || !Print) return;
    auto* data = dynamic_cast<TCustomRVFormattedData*>(static_cast<TCustomRVData*>(Viewer->RVData.get()));
    if (!data) return;
    // Without a formatting there are no pages to show.
    if (!Print->Ready) {
        // Marks of an earlier formatting would point to breaks that no longer hold.
        data->ClearSoftPageBreaks();
        return;
    }
    // Only main pages are passed on, since pages added for endnotes do not break the viewer's
    // text.
    data->AssignSoftPageBreaks(Print->Data(), Print->MainPagesCount());
}
