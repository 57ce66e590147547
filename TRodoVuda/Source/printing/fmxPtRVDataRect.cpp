// Documents drawn inside a rectangle of a page (headers, footers, footnotes, sidenotes and text
// boxes) and endnotes that continue the main text's pages (see fmxPtRVData.h).
#include <algorithm>

#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"

// ---------------------------------------------------------------- box lists

TRVSidenoteList::TRVSidenoteList() = default;
TRVSidenoteList::~TRVSidenoteList() = default;

// The list takes ownership, and the caller's pointer is empty afterwards.
void TRVSidenoteList::Add(std::unique_ptr<TRVSidenotePtblRVData> Item) { FItems.push_back(std::move(Item)); }

// The boxes are destroyed with their pointers, so raw pointers to them must not be kept past this
// call.
void TRVSidenoteList::Clear() { FItems.clear(); }

// PageNo is 1-based. The result is null for a page out of range and for a page without a list. The
// page record keeps ownership, so the pointer is good only as long as that record and its list.
TRVSidenoteList* TCustomMultiPagePtblRVData::GetSidenoteList(Integer PageNo) {
    if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return nullptr;
    return Pages->Items(PageNo - 1)->Sidenotes.get();
}

// ---------------------------------------------------------------- rectangle documents

TRectPtblRVData::TRectPtblRVData(TCustomRodoVuda* ARodoVuda, TCustomRVData* SourceDataForPrinting,
    TCustomPrintableRVData* ParentPrintData)
    : TRVOwnerPlacedRVData(ARodoVuda), FParentPrintData(ParentPrintData) {
    // A rectangle is not paginated unless a descendant makes page records.
    Pages.reset();
    if (SourceDataForPrinting) SetSourceRVData(SourceDataForPrinting);
}

TRectPtblRVData::~TRectPtblRVData() = default;

// The main document is looked up through the control on each call and is not stored. Null comes
// back when there is no control or when its document is of another kind, so every caller needs a
// fallback.
TCustomMainPtblRVData* TRectPtblRVData::MainPrintData() const {
    TCustomRodoVuda* control = RodoVuda();
    return control ? dynamic_cast<TCustomMainPtblRVData*>(control->RVData.get()) : nullptr;
}

TRVCoord TRectPtblRVData::GetPageShiftY(Integer PageNo, Integer GlobalPageNo) {
    // The rectangle's own offset is folded into the page shift. With an inherited shift of 0, Top
    // 100 and DY 20 the result is -120.
    return TCustomMultiPagePtblRVData::GetPageShiftY(PageNo, GlobalPageNo) - (Top + DY);
}

TRVCoord TRectPtblRVData::GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) {
    // This must subtract the same offset as GetPageShiftY, or the two shifts would disagree about
    // where the rectangle stands.
    return TCustomMultiPagePtblRVData::GetPageShiftY2(PageNo, GlobalPageNo) - (Top + DY);
}

void TRectPtblRVData::InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) {
    TCustomMainPtblRVData* main = MainPrintData();
    if (main) {
        // The main document's metrics go both to the caller and to this document's own PrnSad, so
        // the rectangle is measured in the same units as the page around it. Canvas is used only
        // when there is no main document.
        SaD = main->PrnSad;
        PrnSad = main->PrnSad;
    } else {
        TCustomPrintableRVData::InitScreenAndDevice(Canvas, SaD);
    }
}

fmx::TCanvas* TRectPtblRVData::GetCanvas() {
    TCustomMainPtblRVData* main = MainPrintData();
    // Null is a normal result when there is no main document, or while it has no printer canvas,
    // so callers must test it.
    return main ? main->PrinterCanvas : nullptr;
}

TRVColorMode TRectPtblRVData::GetColorMode() {
    TCustomMainPtblRVData* main = MainPrintData();
    return main ? main->ColorMode : TCustomMultiPagePtblRVData::GetColorMode();
}

TRVDocRotation TRectPtblRVData::GetRotation() {
    // Rotation belongs to the source document; the inherited value serves only when there is no
    // source.
    return FSourceRVData ? FSourceRVData->GetRotation() : TCustomMultiPagePtblRVData::GetRotation();
}

TRVStyle* TRectPtblRVData::GetRVStyle() {
    // A header made on another style sheet measures with its own document's.
    return FSourceRVData ? FSourceRVData->GetRVStyle() : TCustomMultiPagePtblRVData::GetRVStyle();
}

bool TRectPtblRVData::UseVerticalFonts() {
    // Only a formatted source can answer this. Any other kind, or no source at all, makes the cast
    // null and gives false.
    auto* f = dynamic_cast<TCustomRVFormattedData*>(FSourceRVData);
    return f ? f->UseVerticalFonts() : false;
}

bool TRectPtblRVData::AllowTransparentDrawing() {
    return FParentPrintData ? FParentPrintData->AllowTransparentDrawing() : false;
}

void TRectPtblRVData::DoAfterPrintImage(TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
    const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) {
    // Print events are handed up through the parents with RVData unchanged, so the receiver learns
    // which document the item belongs to. Without a parent the event is dropped.
    if (FParentPrintData) FParentPrintData->DoAfterPrintImage(RVData, AItem, Canvas, R, PSaD);
}

void TRectPtblRVData::DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& Rect) {
    if (FParentPrintData) FParentPrintData->DoDrawHyperlink(RVData, ItemNo, Rect);
}

void TRectPtblRVData::DoDrawCheckpoint(TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y) {
    if (FParentPrintData) FParentPrintData->DoDrawCheckpoint(RVData, ItemNo, X, Y);
}

bool TRectPtblRVData::IgnoreFootnotes() {
    // The parent decides, so nested documents follow the same footnote rule as the document that
    // contains them.
    return FParentPrintData ? FParentPrintData->IgnoreFootnotes() : false;
}

bool TRectPtblRVData::GetNoMetafiles() {
    auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
    // A rectangle without a parent is its own absolute root. The comparison with this keeps the
    // call from recursing endlessly in that case.
    return root && root != this ? root->GetNoMetafiles() : false;
}

Integer TRectPtblRVData::MetafilePixelsPerInch() {
    auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
    // The same guard against calling itself applies here; 0 is the answer when there is no other
    // printable root.
    return root && root != this ? root->MetafilePixelsPerInch() : 0;
}

// Climbs through parents that are rectangles and stops at the outermost one. For a text box in a
// header of the main document, the box and the header both answer the header. The result is
// cached, so a parent changed after the first call would not be noticed.
TRectPtblRVData* TRectPtblRVData::TopRect() {
    if (!FTopRect) {
        auto* up = dynamic_cast<TRectPtblRVData*>(FParentPrintData);
        FTopRect = up ? up->TopRect() : this;
    }
    return FTopRect;
}

// Every rectangle between this one and its top rectangle answers its parent's roots.
TCustomRVData* TRectPtblRVData::GetRootData() {
    TRectPtblRVData* top = TopRect();
    // The question skips the rectangles in between and goes straight to the parent of the top one.
    // A top rectangle without a parent is itself the root.
    return top->FParentPrintData ? top->FParentPrintData->GetRootData() : top;
}

TCustomRVData* TRectPtblRVData::GetAbsoluteRootData() {
    TRectPtblRVData* top = TopRect();
    return top->FParentPrintData ? top->FParentPrintData->GetAbsoluteRootData() : top;
}

// Nothing is created here because GetFontInfoCache takes the cache from the parent.
void TRectPtblRVData::CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) {
    (void)AToFormatCanvas;
    (void)AFormatRVCanvas;
}

TRVFontInfoCache* TRectPtblRVData::GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
    TCustomRVFormattedData* RVData) {
    // Sharing the parent's cache spares each small rectangle from building its own. The inherited
    // lookup is used only when there is no parent.
    if (FParentPrintData) return FParentPrintData->GetFontInfoCache(AToFormatCanvas, AFormatRVCanvas, RVData);
    return TCustomMultiPagePtblRVData::GetFontInfoCache(AToFormatCanvas, AFormatRVCanvas, RVData);
}

void TRectPtblRVData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
    // Only a cache this document owns goes; the parent's stays with the parent.
    TCustomMultiPagePtblRVData::DestroyFontInfoCache(Cache);
}

void TRectPtblRVData::FormatInRect(TRVFMXCanvas* Canvas) {
    // GetAreaHeight reports this field to the formatting passes, so it is reset before Format;
    // otherwise a second formatting would start from the height of the previous one.
    Height = 1;
    ClearTemporal();
    Format(true, false, Canvas);
}

// The area the formatting passes ask about is the rectangle; a rectangle never scrolls or
// resizes the printing control.
TRVCoord TRectPtblRVData::GetAreaWidth() { return Width; }
TRVCoord TRectPtblRVData::GetAreaHeight() { return Height; }
// Deliberately empty: the size computed by formatting must not reach the control, whose area
// belongs to the main document.
void TRectPtblRVData::SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) {
    (void)AWidth; (void)AHeight; (void)UpdateH; (void)AllowEvents;
}

// ---------------------------------------------------------------- headers and footers

TRVHeaderFooterRVData::~TRVHeaderFooterRVData() = default;

void TRVHeaderFooterRVData::CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) {
    // This call and the two below name TRodoVudaRVData directly to bypass the rectangle's
    // versions, which create nothing and borrow the parent's cache. Creating, getting and
    // destroying must all keep to the same base, or a cache could be requested from one place and
    // released in another.
    TRodoVudaRVData::CreateFontInfoCache(AToFormatCanvas, AFormatRVCanvas);
}

TRVFontInfoCache* TRVHeaderFooterRVData::GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
    TCustomRVFormattedData* RVData) {
    return TRodoVudaRVData::GetFontInfoCache(AToFormatCanvas, AFormatRVCanvas, RVData);
}

void TRVHeaderFooterRVData::DestroyFontInfoCache(TRVFontInfoCache*& Cache) {
    TRodoVudaRVData::DestroyFontInfoCache(Cache);
}

// ---------------------------------------------------------------- endnotes

TRVEndnotePtblRVData::TRVEndnotePtblRVData(TCustomRodoVuda* ARodoVuda) : TCustomMultiPagePtblRVData(ARodoVuda) {
    ParentDrawsBack = true;
}

TCustomMainPtblRVData* TRVEndnotePtblRVData::MainPrintData() const {
    TCustomRodoVuda* control = RodoVuda();
    return control ? dynamic_cast<TCustomMainPtblRVData*>(control->RVData.get()) : nullptr;
}

// Without a main document the endnote is its own parent, so the result is never null, and code
// climbing the parents must be ready to meet the same object again.
TCustomRVData* TRVEndnotePtblRVData::GetParentData() {
    TCustomMainPtblRVData* main = MainPrintData();
    return main ? static_cast<TCustomRVData*>(main) : this;
}

TCustomRVData* TRVEndnotePtblRVData::GetAbsoluteRootData() { return GetParentData(); }

void TRVEndnotePtblRVData::InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) {
    if (TCustomMainPtblRVData* main = MainPrintData()) {
        // Endnotes continue the main text's pages, so they take over its metrics, in the caller's
        // record as well as in their own PrnSad.
        SaD = main->PrnSad;
        PrnSad = main->PrnSad;
    } else {
        TCustomMultiPagePtblRVData::InitScreenAndDevice(Canvas, SaD);
    }
}

fmx::TCanvas* TRVEndnotePtblRVData::GetCanvas() {
    TCustomMainPtblRVData* main = MainPrintData();
    return main ? main->PrinterCanvas : nullptr;
}

TRVCoord TRVEndnotePtblRVData::GetPrintableAreaLeft(Integer PageNo) {
    TCustomMainPtblRVData* main = MainPrintData();
    // The left edge comes from the main document's page, so PageNo here is passed on as that
    // document's page number. Without a main document the edge is 0.
    return main ? main->GetPrintableAreaLeft(PageNo) : 0;
}

TRVCoord TRVEndnotePtblRVData::GetPrintableAreaTop(Integer PageNo) {
    TCustomMainPtblRVData* main = MainPrintData();
    return main ? main->GetPrintableAreaTop(PageNo) : 0;
}

// An endnote's page P starts below the main document's top margin of the global page's kind,
// its own top margin and what is already printed there (StartAt on its first page).
TRVCoord TRVEndnotePtblRVData::GetPageShiftY(Integer PageNo, Integer GlobalPageNo) {
    TCustomMainPtblRVData* main = MainPrintData();
    const TRVCoord top = main ? main->GetTmpMForPage(GlobalPageNo).Top + main->TmpTMPix : 0;
    // With a margin of 100, TmpTMPix 20, StartAt 300, NextStartAt 0 and an inherited shift of 0,
    // page 1 gives -420 and page 2 gives -120. GlobalPageNo selects the margin, while the
    // endnote's own PageNo selects the start position, so the two must not be swapped.
    return TCustomMultiPagePtblRVData::GetPageShiftY(PageNo, GlobalPageNo) - top -
           (PageNo == 1 ? StartAt : NextStartAt);
}

TRVCoord TRVEndnotePtblRVData::GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) {
    TCustomMainPtblRVData* main = MainPrintData();
    const TRVCoord top = main ? main->GetTmpMForPage(GlobalPageNo).Top + main->TmpTMPix : 0;
    // The terms match those of GetPageShiftY except for the inherited call; a change to the margin
    // or start position has to be made in both.
    return TCustomMultiPagePtblRVData::GetPageShiftY2(PageNo, GlobalPageNo) - top -
           (PageNo == 1 ? StartAt : NextStartAt);
}
