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

#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "document/fmxRVBack.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "document/fmxRVBoxProps.h"
#include "document/fmxRVMultiImagePrint.h"
#include "layout/fmxRVRVData.h"

class TRVFootnotePtblRVData;
class TRVFootnoteItemInfo;
class TRVEndnoteItemInfo;
class TRVSidenoteItemInfo;
class TRVSidenotePtblRVData;
class TCustomMultiPagePtblRVData;
class TCustomMainPtblRVData;
class TPrintableRVData;

// The boxes (sidenotes and text boxes) placed on one page or in one header or footer; owns its
// documents.
class TRVSidenoteList {
public:
    TRVSidenoteList();
    ~TRVSidenoteList();
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TRVSidenotePtblRVData* GetItems(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    void Add(std::unique_ptr<TRVSidenotePtblRVData> Item);
    void Clear();

private:
    std::vector<std::unique_ptr<TRVSidenotePtblRVData>> FItems;
};

// The share of a page's text height that its footnotes may take at most: a page whose notes go on
// to the next page keeps a fifth of it for text, as LibreOffice's pages do.
constexpr TRVCoord RVNoteAreaShare = 0.8f;

// What the notes carried over to a page took of it: nothing, some of its note area, or the
// whole page (a note line that leaves no room for a line of text).
enum TRVQueuedNotesResult : Byte { rvqnNone, rvqnPlaced, rvqnNotesOnly };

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

// Takes the printed note of Footnote out of the page's list (held by List as a
// TRVFootnoteRefList), giving its height back to Height when ChangeHeight; a list left empty is
// deleted, giving back SeparatorHeight too. Does nothing when the note is not in the list or
// there is no list.
void RVReleaseListedFootnote(TRVNoteListOwner& List, const TRVFootnoteItemInfo* Footnote, TRVCoord& Height,
                             bool ChangeHeight, TRVCoord SeparatorHeight);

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
    // The space after the page's last paragraph that DocumentHeight ends with (it may reach
    // below the text area: the band above the page's footnotes starts above it).
    TRVCoord SpaceAfterText = 0;
    Integer StartDrawItemNo = 0;
    // 0: the page starts at the beginning of StartDrawItemNo; k >= 1: with its part k - 1.
    Integer StartPart = 0;
    // The footnote documents referenced on the page (null when none); owned by the record.
    std::unique_ptr<TRVFootnoteRefList> FootnoteRVDataList;
    // The sidenotes and text boxes placed on the page (null when none); owned, never copied.
    std::unique_ptr<TRVSidenoteList> Sidenotes;
    // The footnotes carried over from earlier pages, printed first in the page's note area, in
    // order: the rest of a note whose first lines are printed on an earlier page, and notes
    // referenced on an earlier page that could not start there (a note before them went on).
    // Each is one part: from the note's y From, Height high on the page (the last one, when it
    // goes on again, ends at the top of the bottom margin), drawn as the note's page NotePage
    // (0: the whole note), at Top.
    struct TCarriedNote {
        TRVFootnotePtblRVData* Note = nullptr;
        TRVCoord From = 0, Height = 0, Top = 0;
        Integer NotePage = 0;
        bool GoesOn = false;
    };
    std::vector<TCarriedNote> Carried;
    // The height of the page's last footnote printed on this page when it goes on to the next
    // one (its first lines); 0 when every footnote of the page is printed whole.
    TRVCoord LastNotePart = 0;
    // Whether the page prints footnotes (its own or carried over), and the top of the first of
    // them (a carried one first; 0 when none).
    bool HasNotes() const;
    TRVCoord NotesTop() const;
    // Copies the numbers and the carried notes, and makes a new footnote list holding the same
    // documents.
    void Assign(const TRVPageInfo& Source);
};

// The page records of a document, in page order (0-based here; pages count from 1 outside).
class TRVPageCollection {
public:
    TRVPageInfo* Add();
    TRVPageInfo* Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    void Clear() { FItems.clear(); }
    // Keeps the first Count records.
    void Truncate(Integer Count) {
        if (Count >= 0 && Count < this->Count()) FItems.resize(static_cast<size_t>(Count));
    }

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
    // A page or cell that starts inside a paragraph continued from an earlier page
    // (rvstFirstParaAborted): the list and level of that paragraph's marker, when it has one.
    bool GetFirstParaListInfo(Integer& ListNo, Integer& Level) override;
    // The image this document's print component supplies for Control (OnPrintComponent).
    std::unique_ptr<fmx::TBitmap> GetPrintComponentImage(fmx::TControl* Control) override;
    // The device resolution record of the print job (copied from the main document's PrnSad);
    // formatting and pagination use it instead of the screen's.
    void InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) override;
    // The resolution record this document formats and prints with.
    TRVScreenAndDevice PrnSad;
    // The sidenote or text box whose box is being drawn (page-number fields in it ask).
    TRVSidenoteItemInfo* FTextBoxItem = nullptr;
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
    // After picture item AItem of RVData was drawn into device rectangle R (the main document
    // raises the print component's OnAfterPrintImage; documents inside it ask their parent).
    virtual void DoAfterPrintImage(TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
        const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) {
        (void)RVData; (void)AItem; (void)Canvas; (void)R; (void)PSaD;
    }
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
    virtual void PostFormat(Integer GlobalPageNo);
    virtual bool AllowTransparentDrawing() { return true; }

    // The source document: its items become this document's items.
    void SetSourceRVData(TCustomRVData* Source);
    // Re-measures the page-dependent items of page PageNo for display number DispPageNo of
    // PageCount pages.
    void AdjustPrintingWidthForPage(Integer PageNo, Integer DispPageNo, Integer PageCount);
    // What page fields print on global page GlobalPageNo: its displayed number and the job's page
    // count, as the main printable document's settings answer them; without a main document or
    // without answers the values given are left as they are.
    void GetPrintPageNumbers(Integer GlobalPageNo, Integer& DispPageNo, Integer& PageCount);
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
    // Draws draw item k (part Part, -1: whole) through a bitmap the item paints into; false when
    // the item painted nothing.
    bool PrintItemThroughBitmap(TRVFMXCanvas* RVCanvas, TRVStyle* Style, const TRVScreenAndDevice& SaD, Integer k,
        Integer Part, TRVCoord AreaLeft, bool Preview, bool DarkMode);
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
    // The space after the notes' last paragraphs that is not kept below a page's last note.
    virtual TRVCoord GetNoteTrailingSpace() { return 0; }
    // Whether this is the main document of a print job (only it records footnotes on pages).
    virtual bool IsMainPrintableDocument() { return false; }
    // A document paginated page by page by an item of another document (a table cell) leaves
    // the page's footnote list to its caller instead of freeing it at the end of a page.
    virtual bool PassesFootnotesToCaller() { return false; }
    // The boxes placed on page PageNo (null when none).
    virtual TRVSidenoteList* GetSidenoteList(Integer PageNo);
    // The rectangles, in this document's page coordinates, of the object that item ItemNo of
    // APtRVData is anchored to on page CurPageNo (its line, its paragraph or itself); RHorz and
    // RVert are the same rectangle here. False when the item is not on that page.
    bool GetAnchorObjectCoords(TCustomPrintableRVData* APtRVData, Integer ItemNo, Integer CurPageNo,
        Integer PageNoInPtRVData, TRVHorizontalAnchor HorObject, TRVVerticalAnchor VertObject, bool RelativeToCell,
        fmx::TRectF& RHorz, fmx::TRectF& RVert, bool& FoundHere, TRVCoord MinLineWidth);
    // Places the footnotes referenced on page PageNo (a main printable document stacks them
    // above the page's bottom margin; others do nothing).
    virtual void CalcFootnotesCoords(TRVFootnoteRefList* References, Integer PageNo) { (void)References; (void)PageNo; }

    // ---- overrides
    TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) override;
    bool PageExists(Integer PageNo) override;
    void GetDrawItemsRange(Integer PageNo, Integer& StartNo, Integer& EndNo, Integer& Part) override;
    // Every page's page-dependent items, page k numbered GlobalPageNo + k - 1.
    void PostFormat(Integer GlobalPageNo) override;

    // ---- pagination (fmxPtRVDataPages.cpp)
    // Places draw items from i on the current page and adds the next page's record when the
    // content goes on. The caller keeps every var argument between calls, passes an empty
    // FootnoteRVDataList (a page record takes the list it fills; what no page took is deleted with
    // the caller's owner) and MaxHeight set to the page's height before each call, and calls
    // again while i is below the draw-item count.
    void FormatNextPage(Integer& i, TRVCoord& StartAt, TRVCoord& StartY, TRVCoord& Y, bool& Splitting,
        TRVCoord& MaxHeight, TRVNoteListOwner& FootnoteRVDataList, bool FootnotesChangeHeight,
        TRVCoord MinLineWidth);
    // Clears the pages and paginates the whole document with pages PageHeight high; answers the
    // page count (-1 as PaginateAll). Each page takes at least one line or part, so a tiny page
    // cannot loop.
    Integer Paginate(TRVCoord PageHeight, TRVCoord MinLineWidth = 1);
    // The loop of Paginate: clears the pages and calls FormatNextPage until every draw item is
    // placed, each page PageHeight() high (asked before each page); FirstStep is reported before
    // the first page, rvpsFinished after the last when ReportFinished. Answers the page count
    // (0, reporting nothing, for a document without draw items), or -1 with no pages when the
    // pagination did not end within its bound of calls (a multi-page item that never ends).
    Integer PaginateAll(const std::function<TRVCoord()>& PageHeight, TRVPrintingStep FirstStep,
        bool ReportFinished, TRVCoord MinLineWidth);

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
    // The top of the line that draw item b starts, less the space before its paragraph when the
    // item asks for a page break before it.
    TRVCoord PageTopOf(Integer b, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    // The bottom of the content up to draw item k (floats included), plus k's space after.
    TRVCoord ContentBottom(Integer k, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    // The bottom of the text of the line holding draw item k: the lowest of its draw items (less
    // the space after the paragraph); LineEnd answers the line's last draw item.
    TRVCoord LineTextBottom(Integer k, Integer& LineEnd);
    void FinishPage(Integer PageNo, TRVCoord B);
    // FinishPage at the bottom of draw item k (ContentBottom), noting the space after it.
    void FinishPageAfter(Integer PageNo, Integer k, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);
    void RecordFootnotes(Integer PageNo, TRVNoteListOwner& FootnoteRVDataList);
    // Whether the footnote referenced by draw item DItemNo, whose whole text no longer fits, may
    // print its first lines on this page and the rest on the next one (as LibreOffice and Word
    // continue notes): Room is the height left for it; Part answers the height of its lines
    // that fit, Cut the top of the first line that goes on and CutItem its first draw item.
    // Never for a note followed by another reference on the same line, nor on the document's
    // last line (unless Long: the note is longer than the note area). With Force the note's
    // first line is taken even when it does not fit in Room.
    bool CanContinueFootnote(Integer DItemNo, TRVFootnotePtblRVData* Note, TRVCoord Room, TRVCoord& Part,
        TRVCoord& Cut, Integer& CutItem, bool Long, bool Force);
    // The lines of Note from its line FromItem (whose top is From) that fit in Room: Part
    // answers their height from From, Cut the top and CutItem the first draw item of the first
    // line that does not fit (CutItem: the draw item count when all fit). With ForceOne the
    // first line is taken even when it does not fit. False when not even one line is taken.
    static bool FitNoteLines(TRVFootnotePtblRVData* Note, Integer FromItem, TRVCoord From, TRVCoord Room,
        bool ForceOne, TRVCoord& Part, TRVCoord& Cut, Integer& CutItem);
    TRVPageInfo* AddPage(Integer StartDrawItemNo, TRVCoord AStartY, Integer AStartPart);
    // The page-break search: decides the first draw item of the next page (see the unit README).
    bool PageBreakSearch(bool Flag, bool Flag2, bool UseBottom, Integer& i, Integer PageNo, TRVCoord& StartAt,
        TRVCoord& StartY, TRVCoord MaxHeight, bool& Splitting, TRVNoteListOwner& FootnoteRVDataList,
        TRVCoord& MaxHeightVar, bool FootnotesChangeHeight, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth);

    // A footnote whose first lines end the page being paginated (kept when the page records it
    // with its reference).
    TRVFootnotePtblRVData* FSplitNote = nullptr;
    TRVCoord FSplitNotePart = 0, FSplitNoteCut = 0;
    Integer FSplitNoteCutItem = 0;
    // The notes still to be printed, in order, at the top of the next pages' note areas: the
    // rest of a note that goes on (from its y From, its line CutItem on) and notes whose
    // reference is on a page where a note before them goes on (From 0). Each page takes what fits
    // of them within its note area's share of the page (NoteAreaShare), so every page keeps
    // body text; after the last line of text, pages of notes only are added.
    struct TQueuedNote {
        TRVFootnotePtblRVData* Note = nullptr;
        TRVCoord From = 0;
        Integer CutItem = 0;
        Integer DItemNo = -1;  // the reference's draw item, while its page is being made
    };
    std::deque<TQueuedNote> FNoteQueue;
    // Notes referenced on the page being paginated that wait behind a note going on.
    std::vector<TQueuedNote> FDeferredNotes;
    // The height of page FPageHeightOf before anything was reserved on it.
    Integer FPageHeightOf = 0;
    TRVCoord FPageHeight = 0;
    // Places the queued notes on page PageNo at the start of its pagination, lowering MaxHeight
    // by what they take (and the band above the notes), above the page's first line of text,
    // FirstLine high (0: none to keep room for). The first note takes at least its next line;
    // answers whether any was placed, and whether a line too tall to leave room for that text
    // line takes the page alone (rvqnNotesOnly). A page that starts inside an item going on from
    // the page before (InsideItem: a table whose heading rows FirstLine is) cannot be left to
    // notes alone, as the item's parts take consecutive pages: such a line waits instead.
    TRVQueuedNotesResult PlaceQueuedNotes(Integer PageNo, TRVCoord& MaxHeight, TRVCoord FirstLine,
        bool InsideItem = false);
    static constexpr TRVCoord NoteAreaShare = RVNoteAreaShare;
};


// ---------------------------------------------------------------- documents inside a rectangle

// A printable document drawn inside a rectangle of a parent printable document: a header, a
// footer, a footnote, a sidenote or text box, a table cell. A draw item at document (x, y)
// lands on the page at (x + Left + DX, y + Top + DY - StartY of the page), whatever page of the
// parent it is drawn on. Resolutions, canvas and colour mode come from the main printable
// document of the printing control; the font cache is the parent's. Page records are null
// unless a descendant paginates (table cells continue over pages).
class TRectPtblRVData : public TRVOwnerPlacedRVData<TCustomMultiPagePtblRVData> {
public:
    TRectPtblRVData(TCustomRodoVuda* ARodoVuda, TCustomRVData* SourceDataForPrinting = nullptr,
        TCustomPrintableRVData* ParentPrintData = nullptr);
    ~TRectPtblRVData() override;
    String ClassName() const override { return u"TRectPtblRVData"; }

    // The printable document this one is placed in, fixed when it is made.
    TCustomPrintableRVData* const FParentPrintData = nullptr;
    TRVCoord Left = 0, Top = 0, DX = 0, DY = 0, Width = 0, Height = 0;
    TRVCoord VOffsInRotatedCell = 0;
    bool Transparent = false;
    bool ComplexBackground = false;
    TRVColor FColor = 0;

    // The main printable document of the printing control (null when the control's root
    // document is no main printable document).
    TCustomMainPtblRVData* MainPrintData() const;

    TRVCoord GetPrintableAreaLeft(Integer PageNo) override { (void)PageNo; return Left + DX; }
    TRVCoord GetPrintableAreaTop(Integer PageNo) override { (void)PageNo; return Top + DY; }
    TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetVOffsInRotatedCell() override { return VOffsInRotatedCell; }
    void InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) override;
    fmx::TCanvas* GetCanvas() override;
    TRVColorMode GetColorMode() override;
    TRVColor GetColor() override { return FColor; }
    TRVCoord GetWidth() override { return Width; }
    TRVCoord GetHeight() override { return Height; }
    TRVDocRotation GetRotation() override;
    TRVStyle* GetRVStyle() override;
    bool UseVerticalFonts() override;
    bool AllowTransparentDrawing() override;
    void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& Rect) override;
    void DoDrawCheckpoint(TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoAfterPrintImage(TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
        const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) override;
    bool IgnoreFootnotes() override;
    bool GetNoMetafiles() override;
    Integer MetafilePixelsPerInch() override;
    TCustomRVData* GetParentData() override { return FParentPrintData; }
    TCustomRVData* GetAbsoluteParentData() override { return FParentPrintData; }
    TCustomRVData* GetRootData() override;
    TCustomRVData* GetAbsoluteRootData() override;
    // The outermost rectangle document of the rectangles this one is placed in, one inside the
    // next (the printable cells of nested tables): it answers the roots for all of them, found
    // once, since the parents are fixed.
    TRectPtblRVData* TopRect();
    // The parent's cache: a rectangle makes none of its own.
    void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) override;
    TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData) override;
    // Frees only a cache this document owns; the parent's is left alone.
    void DestroyFontInfoCache(TRVFontInfoCache*& Cache) override;

    TRVCoord GetAreaWidth() override;
    TRVCoord GetAreaHeight() override;
    void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) override;
    TRVCoord GetHOffs() override { return 0; }
    TRVCoord GetVOffs() override { return 0; }
    TRVCoord GetRVDataExtraVOffs() override { return 0; }

    // Formats the document at Width (Height 1) on Canvas; DocumentHeight is then its content
    // height.
    void FormatInRect(TRVFMXCanvas* Canvas);

private:
    TRectPtblRVData* FTopRect = nullptr;  // TopRect's answer once found
};

class TRVHeaderFooterRVData : public TRectPtblRVData {
public:
    using TRectPtblRVData::TRectPtblRVData;
    ~TRVHeaderFooterRVData() override;
    String ClassName() const override { return u"TRVHeaderFooterRVData"; }

    // The boxes placed in the header or footer (created on demand; owned).
    std::unique_ptr<TRVSidenoteList> Sidenotes;
    // Margins in screen pixels (the left and right ones from the source document).
    TRVPixelLength FLeftMargin = 0, FRightMargin = 0, FTopMargin = 0, FBottomMargin = 0;

    Integer GetLeftMargin() override { return FLeftMargin; }
    Integer GetRightMargin() override { return FRightMargin; }
    Integer GetTopMargin() override { return FTopMargin; }
    Integer GetBottomMargin() override { return FBottomMargin; }
    // Footnotes referenced in a header or footer are not collected for the page.
    bool IgnoreFootnotes() override { return true; }
    TRVSidenoteList* GetSidenoteList(Integer PageNo) override { return PageNo == 1 ? Sidenotes.get() : nullptr; }
    // A font cache of its own.
    void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) override;
    TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData) override;
    void DestroyFontInfoCache(TRVFontInfoCache*& Cache) override;
};

// The text of one footnote as printed at the bottom of a page. It is formatted before
// pagination (so that pagination knows its height) and placed by CalcFootnotesCoords.
class TRVFootnotePtblRVData : public TRectPtblRVData {
public:
    using TRectPtblRVData::TRectPtblRVData;
    String ClassName() const override { return u"TRVFootnotePtblRVData"; }
    Integer IndexOnPage = 0;
    Integer GetFootnoteIndexOnPage() const override { return IndexOnPage; }
    TRVFootnoteItemInfo* Footnote = nullptr;
    // The printable document and draw item that reference it on the page being paginated.
    TCustomMultiPagePtblRVData* FootnoteItemRVData = nullptr;
    Integer FootnoteDItemNo = -1;
    bool IgnoreFootnotes() override { return true; }
    // The most a note reserves on its reference's page (0: no bound): a note taller than a
    // page's note area reserves that area only, and its lines go on over the next pages.
    TRVCoord MaxReserved = 0;
    TRVCoord ReservedHeight() const { return MaxReserved > 0 && MaxReserved < DocumentHeight ? MaxReserved : DocumentHeight; }
};

// A sidenote or text box placed on a page: FullRect is its content rectangle (padding and
// border lie outside it).
class TRVSidenotePtblRVData : public TRectPtblRVData {
public:
    using TRectPtblRVData::TRectPtblRVData;
    String ClassName() const override { return u"TRVSidenotePtblRVData"; }
    fmx::TRectF FullRect{};
    TRVSidenoteItemInfo* Sidenote = nullptr;
    TCustomRVFormattedData* SidenoteItemRVData = nullptr;
    Integer SidenoteItemNo = -1;
    bool IgnoreFootnotes() override { return true; }
};

// The continuation state of a table cell's pagination before its last formatted page.
struct TRVPageFormatSaveRec {
    Integer DrawItemNo = 0;
    TRVCoord StartAt = 0, StartY = 0, Y = 0, EndAt = 0;
    bool Splitting = false;
    Integer PagesCount = 0;
    // The saved pagination state (all but PagesCount) in the order of the cell's
    // PageFormatFields, to be read or assigned together.
    auto PageFormatFields() { return std::tie(DrawItemNo, StartAt, StartY, Y, EndAt, Splitting); }
};

// The printable copy of a table cell: a rectangle document sharing the items of the cell's
// document, placed by the table on each printed part. Its content is paginated page by page by
// the table while the table is split across pages (FormatNextPage), and it keeps the state
// between pages so that the last page can be taken back (UnformatLastPage). Footnotes of the
// cell go into the page's list of the table's document, which stays the caller's.
class TCellPtblRVData : public TRectPtblRVData {
public:
    using TRectPtblRVData::TRectPtblRVData;
    String ClassName() const override { return u"TCellPtblRVData"; }

    Integer DrawItemNo = 0;
    TRVCoord StartAt = 0, StartY = 0, Y = 0, EndAt = 0;
    bool Splitting = false;
    Integer CurPageNo = 0;
    TRVPageFormatSaveRec PrevPageInfo;

    // Every draw item is placed (or there are none).
    bool Finished() const;
    // Formats the next page of the content into AMaxHeight (lowered by the footnotes met when
    // FootnotesChangeHeight); false when the content is already finished.
    bool FormatNextPage(TRVCoord& AMaxHeight, TRVNoteListOwner& FootnoteRVDataList, bool FootnotesChangeHeight,
        TRVCoord MinLineWidth);
    // Takes back the last formatted page (its footnotes leave the list).
    void UnformatLastPage(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeight, bool FootnotesChangeHeight);
    // Forgets every page; the footnotes of the formatted draw items (all draw items for a
    // heading cell, InHeader) leave the list.
    void ResetPages(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeight, bool FootnotesChangeHeight,
        bool InHeader);
    // The height of the content on page PageNo (the whole content without pages).
    TRVCoord PageContentHeight(Integer PageNo);

    // The first page, formatted from nothing into AMaxHeight to measure the cell's row, is kept
    // with the cell (its notes go to Placed and leave the list again), so that the row's cut,
    // which asks for the same page, takes it instead of formatting it again: a cell's page
    // paginates the tables nested in it, and formatting it twice would double the work at every
    // level of nesting. A page kept for the same room, the same FootnotesChangeHeight and the
    // same existence of the list is taken as it is (it would come out the same).
    void MeasureFirstPage(TRVCoord& AMaxHeight, TRVNoteListOwner& FootnoteRVDataList, bool FootnotesChangeHeight,
        TRVCoord MinLineWidth, std::vector<TRVFootnotePtblRVData*>& Placed);
    // Whether a first page is kept by MeasureFirstPage.
    bool HasMeasuredFirstPage() const { return static_cast<bool>(FMeasured); }
    // The kept first page becomes the cell's page when it was formatted with these arguments
    // (its notes join the list, as formatting it would add them; true); otherwise it is dropped.
    bool TakeMeasuredFirstPage(TRVCoord AMaxHeight, TRVNoteListOwner& FootnoteRVDataList,
        bool FootnotesChangeHeight);
    // Drops the kept first page (the cell has no pages again).
    void DropMeasuredFirstPage(TRVNoteListOwner& FootnoteRVDataList);

    void SetEndAt(TRVCoord Value) override { EndAt = Value; }
    // Footnotes are those of the job (the root printable document answers).
    TRVFootnotePtblRVData* GetFootnoteRVData(TCustomRVItemInfo* Footnote) override;
    TRVCoord GetNoteSeparatorHeight() override;
    bool PassesFootnotesToCaller() override { return true; }
    bool IsLineOrderReversed() override;

private:
    // The cell's pagination state, saved to PrevPageInfo before a page and restored from it.
    auto PageFormatFields() { return std::tie(DrawItemNo, StartAt, StartY, Y, EndAt, Splitting); }
    // The arguments a kept first page was formatted with, the room it left and its notes.
    struct TMeasuredPage {
        TRVCoord Room = 0, RoomAfter = 0;
        bool ChangeHeight = false, HadList = false;
        std::vector<TRVFootnotePtblRVData*> Notes;
    };
    std::unique_ptr<TMeasuredPage> FMeasured;
    // Removes the footnotes of draw items From.. (all when All) from the list; nested split
    // items reset their pages (undo the last one when UndoLast and it ends the range).
    void RemoveFootnotes(Integer From, bool All, bool UndoLast, TRVNoteListOwner& FootnoteRVDataList,
        TRVCoord& ReleasedHeight, bool FootnotesChangeHeight);
};

// One endnote, paginated after the main text: it starts StartAt below the top of the content
// area of its first page and NextStartAt below it on later pages.
class TRVEndnotePtblRVData : public TCustomMultiPagePtblRVData {
public:
    explicit TRVEndnotePtblRVData(TCustomRodoVuda* ARodoVuda);
    String ClassName() const override { return u"TRVEndnotePtblRVData"; }
    TRVEndnoteItemInfo* Endnote = nullptr;
    TRVCoord StartAt = 0, NextStartAt = 0, EndAt = 0;
    bool FromNewPage = false;

    TCustomMainPtblRVData* MainPrintData() const;
    TCustomRVData* GetParentData() override;
    TCustomRVData* GetRootData() override { return GetParentData(); }
    TCustomRVData* GetAbsoluteParentData() override { return GetParentData(); }
    TCustomRVData* GetAbsoluteRootData() override;
    TRVCoord GetStartAt() override { return StartAt; }
    TRVCoord GetNextStartAt() override { return NextStartAt; }
    void SetEndAt(TRVCoord Value) override { EndAt = Value; }
    // The height used on the last page, counted from the page's content top.
    void AdjustEndAt(Integer PageCount) override { EndAt += PageCount == 1 ? StartAt : NextStartAt; }
    bool CanLeavePageStartEmpty() override { return false; }
    bool IgnoreFootnotes() override { return true; }
    void InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) override;
    fmx::TCanvas* GetCanvas() override;
    TRVCoord GetPrintableAreaLeft(Integer PageNo) override;
    TRVCoord GetPrintableAreaTop(Integer PageNo) override;
    TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) override;
};

// ---------------------------------------------------------------- the main printable document

enum TRVFixMarginsMode : Byte { rvfmmAutoCorrect, rvfmmIgnore };

// OnPagePrepaint and OnPagePostpaint of the print component.
using TRVPagePrepaintEvent = std::function<void(rtl::TObject* Sender, Integer PageNo, TRVFMXCanvas* Canvas,
    bool Preview, const fmx::TRectF& PageRect, const fmx::TRectF& PrintAreaRect)>;

// What the main printable document reads from the print component and from its printing
// control (the print component keeps it filled; tests fill it directly).
struct TRVPrintSettings {
    // ---- of the printing control
    TRVUnits Units = rvuMillimeters;
    TRVLength LeftMargin = 20, TopMargin = 20, RightMargin = 20, BottomMargin = 20;
    bool MirrorMargins = false, FacingPages = false, TitlePage = false;
    TRVBackgroundProperties* Background = nullptr;  // not owned
    // ---- of the print component
    rtl::TObject* Sender = nullptr;  // the print component, passed to its events
    Integer MinPrintedItemNo = 0, MaxPrintedItemNo = -1;
    bool IgnorePageBreaks = false;
    bool ClipMargins = false;
    TRVCoord StartAt = 0, EndAt = 0;
    Integer UnitsPixelsPerInch = 96, OriginalDocumentPixelsPerInch = 96;
    TRVFixMarginsMode FixMarginsMode = rvfmmAutoCorrect;
    TRVPagePrepaintEvent OnPagePrepaint, OnPagePostpaint;
    std::function<void(rtl::TObject* Sender, TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& R)> OnDrawHyperlink;
    std::function<void(rtl::TObject* Sender, TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y)>
        OnDrawCheckpoint;
    std::function<void(rtl::TObject* Sender, TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
        const fmx::TRectF& R, const TRVScreenAndDevice* PSaD)>
        OnAfterPrintImage;
    std::function<void(rtl::TObject* Sender, Integer PageCompleted, TRVPrintingStep Step)> OnFormatting;
    // ---- the virtual printer (CI has no printer) and the platform printer
    bool VirtualPrinterActive = false;
    Integer VirtualPrinterPixelsPerInch = 0;  // 0: 96
    TRVCoord VirtualPrinterPageWidth = 794, VirtualPrinterPageHeight = 1123;
    fmx::TCanvas* VirtualPrinterCanvas = nullptr;  // not owned
    TRVCoord PrinterPageWidth = 0, PrinterPageHeight = 0;  // 0: no printer
    // The printer's own resolution when the pages for it were laid out at another one (the
    // virtual printer's, TRVPrint::LayoutAtVirtualResolution): the printer draws them scaled to
    // its pixels. 0: laid out at the printer's resolution (or for the virtual printer).
    Integer PrinterDeviceDPIX = 0, PrinterDeviceDPIY = 0;
    // ---- notes (device pixels)
    TRVCoord NoteSeparatorHeight = 0, NoteLineWidth = 1;
    // The space after the last paragraph of every footnote (the least of them): below a page's
    // last note it is not kept, so that note ends at the top of the bottom margin.
    TRVCoord NoteTrailingSpace = 0;
    // The footnote document of a footnote item (null: none).
    std::function<TRVFootnotePtblRVData*(TCustomRVItemInfo* Footnote)> FootnoteRVData;
    // ---- page fields: the displayed number of a global page, and the job's page count
    std::function<Integer(Integer GlobalPageNo)> DispPageNo;
    std::function<Integer()> PagesCount;
};

// The root document of the printing control: page geometry at the device resolution,
// formatting and pagination, drawing of a page's footnotes and boxes.
class TCustomMainPtblRVData : public TCustomMultiPagePtblRVData {
public:
    explicit TCustomMainPtblRVData(TCustomRodoVuda* ARodoVuda);
    ~TCustomMainPtblRVData() override;
    String ClassName() const override { return u"TCustomMainPtblRVData"; }

    TRVPrintSettings Print;
    fmx::TCanvas* PrinterCanvas = nullptr;
    void* PrinterCanvasExtraData = nullptr;
    TRVCoord TmpTMPix = 0, TmpBMPix = 0;
    TRVPixelLength FTopMarginPix = 0, FBottomMarginPix = 0;
    bool Transparent = false;
    fmx::TRectF TmpMNormal{}, TmpMFirstPage{}, TmpMEvenPages{};
    fmx::TRectF PhysM{};
    TRVCoord ContentHeightNormal = 0, ContentHeightFirstPage = 0, ContentHeightEvenPages = 0;
    TRVColorMode ColorMode = rvcmPrinterColor;
    bool FIsDestinationReady = false;
    bool FNoMetafiles = false;
    Integer FMetafilePixelsPerInch = 0;

    // ---- virtual operations introduced here
    virtual void PrepareFormatting(fmx::TPoint DPI, TRVFMXCanvas* Canvas);
    virtual TRVCoord GetPageWidth() { return 0; }
    virtual TRVCoord GetPageHeight() { return 0; }
    virtual void FinalizeFormatPages();
    virtual void InitPrinterCanvas();
    virtual void DonePrinterCanvas();

    // ---- the formatting sequence
    // Obtains the printer canvas, prepares the page geometry and formats the document; answers
    // the drawing canvas (null without a printer canvas), which the caller ends.
    std::unique_ptr<TRVFMXCanvas> InitFormatPages(fmx::TPoint DPI);
    // Paginates with the content height of each page's kind; answers the page count (-1 when
    // the pagination did not end, see PaginateAll).
    Integer FormatPages(TRVCoord MinLineWidth);

    // ---- page kinds
    // rvhftFirstPage for the title page, rvhftEvenPages for an even page with facing pages,
    // else rvhftNormal (the title test comes last and wins).
    TRVHFType GetPageKind(Integer PageNo) const;
    fmx::TRectF GetTmpM(TRVHFType HFType) const;
    fmx::TRectF GetTmpMForPage(Integer PageNo) const { return GetTmpM(GetPageKind(PageNo)); }
    TRVCoord GetContentHeight(TRVHFType HFType) const;

    // ---- answers to the printable document's questions
    TCustomRVData* GetSourceRVDataForPrinting() override { return this; }
    TRVCoord GetPrintableAreaLeft(Integer PageNo) override { return GetTmpMForPage(PageNo).Left; }
    TRVCoord GetPrintableAreaTop(Integer PageNo) override { return GetTmpMForPage(PageNo).Top; }
    TRVCoord GetContentHeightForPage(Integer PageNo) override { return GetContentHeight(GetPageKind(PageNo)); }
    TRVCoord GetPageShiftY(Integer PageNo, Integer GlobalPageNo) override;
    TRVCoord GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) override;
    TRVBackgroundProperties* GetBackground() override { return Print.Background; }
    TRVColor GetColor() override;
    TRVColorMode GetColorMode() override { return ColorMode; }
    bool GetNoMetafiles() override { return FNoMetafiles; }
    Integer MetafilePixelsPerInch() override { return FMetafilePixelsPerInch; }
    fmx::TCanvas* GetCanvas() override { return PrinterCanvas; }
    void GetPrintableItemsRange(Integer& MinItemNo, Integer& MaxItemNo) override;
    bool IgnorePageBreaks() override { return Print.IgnorePageBreaks; }
    TRVCoord GetStartAt() override { return Print.StartAt; }
    void SetEndAt(TRVCoord Value) override { Print.EndAt = Value; }
    void AdjustEndAt(Integer PageCount) override {
        if (PageCount == 1) Print.EndAt += Print.StartAt;
    }
    // Raises ERodoVudaError "Invalid page number is specified for printing" outside 1..count.
    void CheckPageNo(Integer PageNo) override;
    void DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing, bool Preview,
        bool Correction) override;
    void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& Rect) override;
    void DoDrawCheckpoint(TCustomRVData* RVData, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoAfterPrintImage(TCustomRVData* RVData, TCustomRVItemInfo* AItem, TRVFMXCanvas* Canvas,
        const fmx::TRectF& R, const TRVScreenAndDevice* PSaD) override;
    bool IsMainPrintableDocument() override { return true; }
    TRVFootnotePtblRVData* GetFootnoteRVData(TCustomRVItemInfo* Footnote) override;
    // What the first footnote of a page takes from its text besides its own height: the band
    // above the notes, less the space after the last note, which is not kept.
    TRVCoord GetNoteSeparatorHeight() override { return Print.NoteSeparatorHeight - Print.NoteTrailingSpace; }
    TRVCoord GetNoteTrailingSpace() override { return Print.NoteTrailingSpace; }
    // Stacks the page's footnotes upwards from the top of its bottom margin, the last lowest
    // (its space after, NoteTrailingSpace, reaching into the margin; the first lines of a note
    // that goes on to the next page end at the top of the margin), and the notes carried over
    // from earlier pages above them (TRVPageInfo::Carried, each its Top).
    void CalcFootnotesCoords(TRVFootnoteRefList* References, Integer PageNo) override;
    // The grey bar above notes that start at Y (a third of the text width unless FullSize).
    void DrawNoteSeparatorAbove(Integer PageNo, TRVCoord Y, TRVFMXCanvas* Canvas, bool FullSize);
    // Draws Note at Top: the lines of its page NotePage (1: all of a note printed whole, or
    // the first lines of one that goes on; 2, 3, ...: its lines on each later page).
    void DrawNotePart(TRVFootnotePtblRVData* Note, TRVFMXCanvas* Canvas, Integer PageNo, TRVCoord Top,
        Integer NotePage, bool Printing, bool Preview, bool Correction);
    // The page's boxes below the text.
    void DoPagePrepaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) override;
    // The page's footnotes, the note separator, then the boxes above the text.
    void DoPagePostpaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) override;

    void DoFormatting(Integer PageCompleted, TRVPrintingStep Step) override;
    // Whether item ItemNo of RVData, counted in the absolute root document, is printed.
    bool ItemInPrintableRange(TCustomRVData* RVData, Integer ItemNo);

    // The list markers that come before this document (a saved page's layout carries them, so
    // that its list paragraphs number on); made on first use. Clear frees it with its markers.
    TRVMarkerList* GetPrevMarkers() override;
    void Clear() override;

private:
    std::unique_ptr<TRVMarkerList> FPrevMarkers;
};

// After formatting the printer canvas is gone: page fields measured for the page being drawn
// (in headers and footers, in the heading rows a table repeats on its parts) are measured on
// the canvas the page is drawn on, for the scope's time.
class TRVMeasureOnPageCanvas {
public:
    TRVMeasureOnPageCanvas(TCustomMainPtblRVData* Main, TRVFMXCanvas* Canvas);
    ~TRVMeasureOnPageCanvas();
    TRVMeasureOnPageCanvas(const TRVMeasureOnPageCanvas&) = delete;
    TRVMeasureOnPageCanvas& operator=(const TRVMeasureOnPageCanvas&) = delete;

private:
    TCustomMainPtblRVData* FMain;
    bool FSet = false;
};

// The main printable document with margins in user units, mirror margins, facing pages and a
// title page, and their headers and footers.
class TPrintableRVData : public TCustomMainPtblRVData {
public:
    explicit TPrintableRVData(TCustomRodoVuda* ARodoVuda);
    ~TPrintableRVData() override;
    String ClassName() const override { return u"TPrintableRVData"; }

    TRVRegionSaveState RgnSaveState{};
    TRVCoord TmpLMMir = 0;
    std::unique_ptr<TRVHeaderFooterRVData> Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader,
        EvenPagesFooter;
    TRVLength HeaderY = 10, FooterY = 10;

    TRVHeaderFooterRVData* GetHeaderOrFooter(TRVHFType HFType, bool IsHeader) const;
    TRVHeaderFooterRVData* GetHeaderForPage(Integer PageNo) const { return GetHeaderOrFooter(GetPageKind(PageNo), true); }
    TRVHeaderFooterRVData* GetFooterForPage(Integer PageNo) const { return GetHeaderOrFooter(GetPageKind(PageNo), false); }

    void PrepareFormatting(fmx::TPoint DPI, TRVFMXCanvas* Canvas) override;
    // The page; a clipped print area is given back also when drawing raises.
    void DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing, bool Preview,
        bool Correction) override;
    TRVCoord GetPageWidth() override;
    TRVCoord GetPageHeight() override;
    void InitPrinterCanvas() override;
    void DonePrinterCanvas() override;
    TCustomRVData* GetSourceRVDataForPrintingEx() override;
    // The marker list of the source document (never made here): the printed items are the
    // source's, and so are their markers; without a source, the document's own list.
    TRVMarkerList* GetMarkers(bool AllowCreate) override;
    TRVCoord GetPrintableAreaLeft(Integer PageNo) override;
    // The page's background, the print component's prepaint event, header and footer, the
    // page's boxes below the text; then the print area is clipped when ClipMargins is set.
    void DoPagePrepaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) override;
    void DoPagePostpaint(TRVFMXCanvas* Canvas, Integer PageNo, bool Printing, bool Preview, bool Correction,
        bool PageInRange) override;

private:
    bool FClipped = false;
    bool FOwnsPrinterCanvas = false;
    void DrawHeaderOrFooter(TRVHeaderFooterRVData* HF, TRVFMXCanvas* Canvas, Integer PageNo, bool IsHeader,
        bool Printing, bool Preview, bool Correction);
    void PageRects(Integer PageNo, fmx::TRectF& PageRect, fmx::TRectF& PrintAreaRect);
};

// ---------------------------------------------------------------- sidenotes and text boxes

// Creates, formats and places the boxes anchored in PtblData's source (the main document after
// pagination with rvhftNormal; a header or footer with its kind, placed with that page kind's
// geometry).
void RVFormatSidenotes(TCustomMultiPagePtblRVData* PtblData, TPrintableRVData* MainData, TRVHFType HFType,
    TRVFMXCanvas* Canvas);
// Draws the boxes of page PageNo of PtblData that lie below (BelowText) or above the text.
void RVDrawSidenotes(TCustomMultiPagePtblRVData* PtblData, TRVFMXCanvas* Canvas, Integer PageNo, bool PostFormatIt,
    bool BelowText, bool Printing, bool Preview, bool Correction, Integer GlobalPageNo);
