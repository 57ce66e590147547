// Printable documents: a second formatted view of a document, laid out for a fixed-resolution
// output device (printer, virtual printer, PDF page, preview bitmap) and drawn one page at a time.
//
// A printable document never copies the items it prints: it shares the item list of its source
// document (SharesItems answers true; ShareItemsFrom makes the link) and formats that list into
// draw items of its own, in device pixels. TCustomPrintableRVData draws a page (DrawPage) in a
// fixed order: page background, the prepaint hook, paragraph and text backgrounds, the items,
// the postpaint hook. TCustomMultiPagePtblRVData splits its draw items into pages (FormatNextPage,
// called by its owner until every draw item is placed), keeps one TRVPageInfo per page and
// answers the page questions (which draw items a page holds, on which page an item is printed,
// where a page starts inside an item that continues over pages) and saves a page as RVF.
//
// Coordinates: a draw item at document (Left, Top) lands on the page at
// (Left + GetPrintableAreaLeft, Top - GetPageShiftY); on a page that starts inside a multi-page
// draw item, every draw item after the first uses GetPageShiftY2 instead.
#pragma once

#include <memory>
#include <vector>

#include "document/fmxRVBack.h"
#include "layout/fmxRVMultiImagePrint.h"
#include "layout/fmxRVRVData.h"

class TRVFootnotePtblRVData;
class TRVFootnoteItemInfo;
class TCustomMultiPagePtblRVData;

// How far a pagination has come (the progress hook DoFormatting).
enum TRVPrintingStep : Byte { rvpsStarting, rvpsProceeding, rvpsFinished };

// The printable footnote documents referenced on one page, in reference order. Refers to the
// documents; never frees them.
class TRVFootnoteRefList : public rtl::TList {
public:
    String ClassName() const override { return u"TRVFootnoteRefList"; }
    TRVFootnotePtblRVData* Get(Integer Index) const { return static_cast<TRVFootnotePtblRVData*>(rtl::TList::Get(Index)); }
    void Put(Integer Index, TRVFootnotePtblRVData* Value) { rtl::TList::Put(Index, Value); }
    // The index of the document printing Footnote, searched from the end; -1 when absent.
    Integer GetFootnoteIndex(const TRVFootnoteItemInfo* Footnote) const;
    // Removes the last entry printing Footnote (nothing when there is none).
    void DeleteByFootnote(const TRVFootnoteItemInfo* Footnote);
    // Orders the entries by their footnote item's Counter, ascending (stable).
    void Sort();
};

// One printed page of a multi-page printable document.
class TRVPageInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVPageInfo"; }
    // Document y of the page top: the top of its first line (less the extra space above) less
    // the space before that paragraph; for a page starting with a part, the item's top less it.
    TRVCoord StartY = 0;
    // Only for a page that starts with a part: places the draw items after the part under it.
    TRVCoord StartY2 = 0;
    // Height of the page's content, from StartY (or StartY2 when StartPart is not 0).
    TRVCoord DocumentHeight = 0;
    Integer StartDrawItemNo = 0;
    // 0: the page starts at the beginning of StartDrawItemNo; k >= 1: with its part k - 1.
    Integer StartPart = 0;
    // The footnote documents referenced on the page (null when none); owned by the record.
    std::unique_ptr<TRVFootnoteRefList> FootnoteRVDataList;
    // Copies the five numbers and makes a new footnote list holding the same documents.
    void Assign(const TRVPageInfo& Source);
};

// The page records of a document, in page order (0-based here; pages count from 1 outside).
class TRVPageCollection {
public:
    TRVPageInfo* Add();
    TRVPageInfo* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TRVPageInfo>> FItems;
};

// The base of every printable document.
class TCustomPrintableRVData : public TRodoVudaRVData {
public:
    explicit TCustomPrintableRVData(TCustomRodoVuda* ARodoVuda);
    ~TCustomPrintableRVData() override;
    String ClassName() const override { return u"TCustomPrintableRVData"; }

    // The source's items are printed, never copied.
    bool SharesItems() const override { return true; }
    // The device resolution record of the print job (copied from the main document's PrnSad);
    // formatting and pagination use it instead of the screen's.
    void InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) override;
    // The resolution record this document formats and prints with.
    TRVScreenAndDevice PrnSad;
    // The parent printable document paints this document's background.
    bool ParentDrawsBack = false;

    // ---- virtual operations of printable documents, in slot order (base answers)
    // The page background: none here (the main document answers the print component's).
    TRVBackgroundProperties* GetBackground() override { return nullptr; }
    virtual TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) { (void)PageNo; (void)GlobalPageNo; return 0; }
    virtual TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) { (void)PageNo; (void)GlobalPageNo; return 0; }
    virtual TRVCoord GetPrintableAreaTop(Integer PageNo) { (void)PageNo; return 0; }
    virtual TRVCoord GetVOffsInRotatedCell() { return 0; }
    virtual void DoPagePrepaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) {
        (void)Canvas; (void)PageNo; (void)Printing; (void)Preview; (void)Correction; (void)PageInRange;
    }
    virtual void DoPagePostpaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) {
        (void)Canvas; (void)PageNo; (void)Printing; (void)Preview; (void)Correction; (void)PageInRange;
    }
    virtual void CheckPageNo(Integer PageNo) { (void)PageNo; }
    virtual TRVColorMode GetColorMode() { return rvcmPrinterColor; }
    virtual void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& Rect) {
        (void)RVData; (void)ItemNo; (void)Rect;
    }
    virtual void DoDrawCheckpoint(TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y) {
        (void)RVData; (void)ItemNo; (void)X; (void)Y;
    }
    virtual bool PageExists(Integer PageNo) { (void)PageNo; return true; }
    virtual bool IgnoreFootnotes() { return false; }
    virtual bool GetNoMetafiles() { return false; }
    virtual Integer MetafilePixelsPerInch() { return 0; }
    // The document whose items are printed (the one ShareItemsFrom linked; null before).
    virtual TCustomRVData* GetSourceRVDataForPrinting() { return FSourceRVData; }
    virtual TCustomRVData* GetSourceRVDataForPrintingEx() { return GetSourceRVDataForPrinting(); }
    // The draw items of page PageNo and the part of the first one (-1: from its beginning).
    virtual void GetDrawItemsRange(Integer PageNo, Integer& StartNo, Integer& EndNo, Integer& Part);
    virtual TRVCoord GetPrintableAreaLeft(Integer PageNo) { (void)PageNo; return 0; }
    // Paints page PageNo (GlobalPageNo: its number in the whole print job) on RVCanvas.
    virtual void DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing, bool Preview,
        bool Correction);
    virtual void GetPrintableItemsRange(Integer& MinItemNo, Integer& MaxItemNo);
    virtual TRVCoord GetContentHeightForPage(Integer PageNo);
    // After pagination: items whose printed width depends on the page (page-number fields)
    // are measured again for each page (this base: one page numbered GlobalPageNo).
    virtual void PostFormat(Integer GlobalPageNo) { AdjustPrintingWidthForPage(1, GlobalPageNo, 1); }
    virtual bool AllowTransparentDrawing() { return true; }

    // The source document: its items become this document's items.
    void SetSourceRVData(TCustomRVData* Source);
    // Re-measures the page-dependent items of page PageNo for display number DispPageNo of
    // PageCount pages.
    void AdjustPrintingWidthForPage(Integer PageNo, Integer DispPageNo, Integer PageCount);
    // Whether the item of the page's first (Last false) or last draw item lies in the printable
    // item range; true for an empty page.
    bool PageInRange(Integer StartNo, Integer EndNo, bool Last);

protected:
    TCustomRVData* FSourceRVData = nullptr;
    // The draw item being drawn (only inside DrawPage's item loop).
    TRVDrawLineInfo* FDrawItem = nullptr;
    TParaInfo* FParaStyle = nullptr;
    TRVCoord FItemTop = 0;

private:
    // The passes of DrawPage.
    void DrawPageBackground(TRVFMXCanvas* RVCanvas, TRVStyle* Style, Integer GlobalPageNo, bool DarkMode);
    void DrawPageParaBackgrounds(TRVFMXCanvas* RVCanvas, TRVStyle* Style, const TRVScreenAndDevice& SaD,
        Integer PageNo, Integer GlobalPageNo, Integer StartNo, Integer EndNo, Integer Part, Integer MinItemNo,
        Integer MaxItemNo, bool Printing, bool DarkMode);
    void DrawPageItems(TRVFMXCanvas* RVCanvas, TRVStyle* Style, const TRVScreenAndDevice& SaD, Integer PageNo,
        Integer GlobalPageNo, Integer StartNo, Integer EndNo, Integer Part, Integer MinItemNo, Integer MaxItemNo,
        bool Printing, bool Preview, bool Correction, bool DarkMode);
};

// A printable document split into pages.
class TCustomMultiPagePtblRVData : public TCustomPrintableRVData {
public:
    explicit TCustomMultiPagePtblRVData(TCustomRodoVuda* ARodoVuda);
    ~TCustomMultiPagePtblRVData() override;
    String ClassName() const override { return u"TCustomMultiPagePtblRVData"; }

    // The page used by GetRangeForSaving while a page is saved as RVF.
    Integer StreamSavePage = 0;
    // The page records (null for documents that are never paginated).
    std::unique_ptr<TRVPageCollection> Pages;

    // ---- virtual operations, in slot order (base answers)
    virtual void DoFormatting(Integer PageCompleted, TRVPrintingStep Step) { (void)PageCompleted; (void)Step; }
    virtual TRVCoord GetStartAt() { return 0; }
    virtual TRVCoord GetNextStartAt() { return 0; }
    virtual void SetEndAt(TRVCoord Value) { (void)Value; }
    virtual void AdjustEndAt(Integer PageCount) { (void)PageCount; }
    virtual bool CanLeavePageStartEmpty() { return true; }
    // The printing control's footnote document of Footnote (null: the footnote takes no room;
    // the footnote documents of the print component answer here).
    virtual TRVFootnotePtblRVData* GetFootnoteRVData(TCustomRVItemInfo* Footnote) { (void)Footnote; return nullptr; }
    // The height of the separator line above the footnotes of a page.
    virtual TRVCoord GetNoteSeparatorHeight() { return 0; }
    // Whether this is the main document of a print job (only it records footnotes on pages).
    virtual bool IsMainPrintableDocument() { return false; }

    // ---- overrides
    TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) override;
    bool PageExists(Integer PageNo) override;
    void GetDrawItemsRange(Integer PageNo, Integer& StartNo, Integer& EndNo, Integer& Part) override;
    // Every page's page-dependent items, page k numbered GlobalPageNo + k - 1.
    void PostFormat(Integer GlobalPageNo) override;

    // ---- pagination (fmxPtRVDataPages.cpp)
    // Places draw items from i on the current page and adds the next page's record when the
    // content goes on. The caller keeps every var argument between calls, sets
    // FootnoteRVDataList to null and MaxHeight to the page's height before each call, and calls
    // again while i is below the draw-item count.
    void FormatNextPage(Integer& i, TRVCoord& StartAt, TRVCoord& StartY, TRVCoord& Y, bool& Splitting,
        TRVCoord& MaxHeight, TRVFootnoteRefList*& FootnoteRVDataList, bool FootnotesChangeHeight,
        TRVCoord MinLineWidth);
    // Clears the pages and paginates the whole document with pages PageHeight high; answers the
    // page count. Each page takes at least one line or part, so a tiny page cannot loop.
    Integer Paginate(TRVCoord PageHeight, TRVCoord MinLineWidth = 1);

    // ---- page queries (fmxPtRVDataQueries.cpp)
    bool CanPlaceFirstPageHere(TRVCoord& Height, bool ParentIsFirstItemOnPage, const TRVScreenAndDevice& sad,
        bool ThisPageHasFootnotes, bool FootnotesChangeHeight, TRVCoord MinLineWidth);
    bool GetPageNo(TCustomRVData* RVData, Integer ItemNo, Integer OffsetInItem, Integer& PageNo,
        Integer& LocalPageNo, Integer& LocalPageCount, TCustomMultiPagePtblRVData*& APtRVData);
    void GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem, Integer& ExtraData) override;
    bool IsComplexSoftPageBreak(Integer PageNo) override;
    void AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData) override;
    bool SavePageAsRVF(rtl::TStream* Stream, Integer PageNo, TRVColor Color, TRVBackgroundProperties* Background,
        TRVLayoutInfo* Layout);
    bool SaveFromPageAsRVF(rtl::TStream* Stream, Integer FirstPageNo, TRVColor Color,
        TRVBackgroundProperties* Background, TRVLayoutInfo* Layout);
    void GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override;

protected:
    // Space before (after) the paragraph of draw item DItemNo in device pixels.
    TRVCoord SpaceBefore(Integer DItemNo, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    TRVCoord SpaceAfter(Integer DItemNo, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    TParaInfo* DrawItemPara(Integer DItemNo);
    // The top of the line that draw item b starts, less the space before its paragraph.
    TRVCoord PageTopOf(Integer b, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    // The bottom of the content up to draw item k (floats included), plus k's space after.
    TRVCoord ContentBottom(Integer k, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    void FinishPage(Integer PageNo, TRVCoord B);
    void RecordFootnotes(Integer PageNo, TRVFootnoteRefList*& FootnoteRVDataList);
    TRVPageInfo* AddPage(Integer StartDrawItemNo, TRVCoord AStartY, Integer AStartPart);
    // The page-break search: decides the first draw item of the next page (see the unit README).
    bool PageBreakSearch(bool Flag, bool Flag2, bool UseBottom, Integer& i, Integer PageNo, TRVCoord& StartAt,
        TRVCoord& StartY, TRVCoord MaxHeight, bool& Splitting, TRVFootnoteRefList*& FootnoteRVDataList,
        TRVCoord& MaxHeightVar, bool FootnotesChangeHeight, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
};

// The text of one footnote as printed at the bottom of a page. Placing it in its rectangle is
// the job of the print component; pagination reads its height and where it is referenced.
class TRVFootnotePtblRVData : public TCustomMultiPagePtblRVData {
public:
    using TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData;
    String ClassName() const override { return u"TRVFootnotePtblRVData"; }
    TRVFootnoteItemInfo* Footnote = nullptr;
    // The printable document and draw item that reference it on the page being paginated.
    TCustomMultiPagePtblRVData* FootnoteItemRVData = nullptr;
    Integer FootnoteDItemNo = -1;
};
