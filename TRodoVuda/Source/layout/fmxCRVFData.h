// The formatted document: a document container with a layout. TCustomRVFormattedData holds the
// draw items that formatting produced (grouped in lines), the formatted size, the selection in
// draw-item positions and the temporary state of mouse interaction. It is the base of every
// document that is shown or printed (the control's root document, table cells, printable
// documents, the editing data).
//
// This file declares the class with its fields and its virtual interface, the record a
// formatting pass carries from item to item (TRVFormattingState), the "as displayed" queries
// over hidden items that every layout, hit-testing, search and painting step goes through, and
// the conversions between item positions and draw-item positions.
//
// Nested documents (cells, notes, headers) own no settings and raise no events: the operations
// marked "root" below forward to the absolute root document when that is a formatted document;
// the root itself answers the neutral value here and its own class supplies the real answer.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "document/fmxCRVData.h"
#include "fmx/Types.h"
#include "foundation/fmxRVGrIn.h"
#include "document/fmxDLines.h"

class TRVFontInfoCache;
class TRVFMXCanvas;
class TRVFMXCoordList;
class TRVBackgroundProperties;
class TRVFMXSelectionHandles;
class TRVAnimator;
class TRVSelectionHandles;
class TCustomRVFormattedData;
// The part of a full-width item that one page of the page view paints (items split across
// pages derive their own, a table its rows).
class TRVPaintItemPart : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVPaintItemPart"; }
};
struct TRVPaintCallState;
namespace fmx {
class TCanvas;
}  // namespace fmx

// ---------------------------------------------------------------- shared types

// What to do when an item position lies in an item that is hidden and has no draw item: no
// position, the nearest shown item before it (at its end; else the nearest after, at its
// start), or the nearest shown item after it (at its start; else the nearest before, at its end).
enum TRVDrawItemPosition : Byte { rvdpStrict = 0, rvdpBetterAbove = 1, rvdpBetterBelow = 2 };

// Vertical placement of a document inside its area (table cells align their content).
enum TRVVerticalAlign : Byte { rvveraTop = 0, rvveraMiddle = 1, rvveraBottom = 2 };

// How far up a coordinate conversion or canvas transformation goes: the document's own
// rotation, its real rotation relative to its root or to the absolute root, the parents'
// transformations first and then its own, or the background of an in-place editor (the
// absolute parent's rotation, no vertical alignment).
enum TRVTransformBase : Byte {
    rvtrbLocal = 0,
    rvtrbRoot = 1,
    rvtrbAbsRoot = 2,
    rvtrbRecursive = 3,
    rvtrbInplaceBackground = 4
};

// The canvas transformation saved before a rotated or vertically aligned document is drawn or
// measured: whether one was applied (and must be restored), whether the canvas was already in
// advanced graphics mode, and its world transformation then.
struct TRVStoreDocTransform {
    bool Used = false;
    bool AdvancedMode = false;
    fmx::TMatrix XForm;
};

// When the control raises checkpoint events: never, for a checkpoint that starts the visible
// section, or whenever one comes into view.
enum TCPEventKind : Byte { cpeNone, cpeAsSectionStart, cpeWhenVisible };

// The state of one end of a word-wise mouse selection.
enum TRVSelectingState : Byte { rvsesInWord, rvsesOutsideWord, rvsesFreeMode, rvsesParaMode };

// Draws resize feedback (a table border being dragged) so that drawing it twice erases it.
using TRVXorDrawingEvent = std::function<void(rtl::TObject* Sender, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y,
    TRVFMXCanvas* RVCanvas, bool PostPaint)>;

// Word-wise selection state while the mouse selects: the start (S) and end (E) positions and
// the bounds of the word at each. Its operations come with mouse selection.
class TRVSelectingInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVSelectingInfo"; }
    Integer DrawItemSOffs = 0, DrawItemEOffs = 0;
    Integer DrawItemSWordOffs1 = 0, DrawItemSWordOffs2 = 0;
    Integer DrawItemEWordOffs1 = 0, DrawItemEWordOffs2 = 0;
    Integer DrawItemSNo = 0, DrawItemENo = 0;
    TRVSelectingState SWordState = rvsesInWord, EWordState = rvsesInWord;

    // (fmxCRVFDataMouse.cpp) Copies the start into the end; rvsesParaMode sets both states to
    // it, any other ASWordState becomes SWordState with EWordState rvsesInWord.
    void InitE(TRVSelectingState ASWordState);
    // The position is in the start word (bounds included), before it, or after it.
    bool IsInSWord(Integer DINo, Integer DIOffs) const;
    bool IsAboveSWord(Integer DINo, Integer DIOffs) const;
    bool IsBelowSWord(Integer DINo, Integer DIOffs) const;
    // The end word is the start word.
    bool AreWordsEqual() const;
    bool IsEWord(Integer DINo, Integer WordOffs1, Integer WordOffs2) const;
    // The end turned back towards the start inside its word.
    bool IsEFreeStateNeeded(Integer DINo, Integer DIOffs) const;
};

// The one drop caret of a control while something is dragged over it. Rectangle is the visual
// marker of the caret (an fmx::TRectangle, owned): RVShowDragDropCaret makes it, hidden and not
// hit-testable, in the control's document area when the record has none yet.
class TRVDragDropCaretInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDragDropCaretInfo"; }
    TRVCoord X = 0, Y = 0, Height = 0;
    Integer ItemNo = 0, ItemOffs = 0;
    TCustomRVData* RVData = nullptr;  // the document that holds the caret
    Integer RefCount = 0;
    std::unique_ptr<rtl::TObject> Rectangle;
};

// A page start for display: the item and item offset where the page starts, and the part of a
// multi-page item (-1 when the page does not start inside one).
class TRVSoftPageBreakInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVSoftPageBreakInfo"; }
    Integer ItemNo = 0, Offset = 0, ExtraData = -1;
};
// Page starts in page order (page 2 first); owns its entries.
class TRVSoftPageBreakList : public TRVList {
public:
    String ClassName() const override { return u"TRVSoftPageBreakList"; }
    TRVSoftPageBreakInfo* Info(Integer Index) const { return static_cast<TRVSoftPageBreakInfo*>(Get(Index)); }
};

// ---------------------------------------------------------------- formatting state

// The record one formatting pass (full or partial) carries from item to item; line breaking
// and line finishing read and write it. Coordinates are in the format canvas's units.
class TRVFormattingState {
public:
    TRVFormattingState() = default;
    TRVFormattingState(const TRVFormattingState&) = delete;
    TRVFormattingState& operator=(const TRVFormattingState&) = delete;

    // Horizontal position of the next draw item, relative to the line's left edge.
    TRVCoord X = 0;
    // The line's baseline once it holds a draw item; before that, its top (the caller sets it:
    // the top margin, or the bottom of the line above for a partial pass).
    TRVCoord Y = 0;
    // Vertical space still to add below the baseline (descent, paragraph spacing).
    TRVCoord PendingSpace = 0;
    TRVCoord Ascent = 0;
    // Thinnest line of the format canvas: the smallest non-zero result of unit conversions.
    TRVCoord MinLineWidth = 0;
    Integer ParaNo = -1;
    // The text style whose font is selected on the canvas (-1: none).
    Integer TextStyleNo = -1;
    // Where the next draw item is inserted (the caller sets the number of draw items).
    Integer DrawItemIndex = 0;
    // The next line starts because of a paragraph start or line break, not because of wrapping.
    bool StructuralBreak = true;
    TRVCoord LineWidth = -1;
    TRVCoord LineLeft = 0;
    TRVCoord LineTop = 0;
    TRVCoord Leading = 0;
    TRVCoord LeftIndent = 0, RightIndent = 0, FirstIndent = 0;
    // Edges of the line before floating boxes narrow it.
    TRVCoord AreaLeft = 0, AreaRight = 0;
    Integer ParaStartItemNo = -1;
    TRVBiDiMode BiDiMode = rvbdUnspecified;
    // At-least and exact line heights: the height split above and below the baseline.
    TRVCoord FixedAscent = 0, FixedDescent = 0;
    // Characters placed on the line (a non-text item counts 1); the limit (0 or less: none).
    Integer LineCharCount = 0;
    Integer MaxLength = 0;
    bool NoCaching = false, Reformatting = false;
    // The first line-finishing call of the pass has not happened yet (it finishes nothing).
    bool FirstLine = true;
    bool NeedsVAlign = false;
    bool FloatPlaced = false, PlaceholderPlaced = false;
    // The pending right, center or decimal tab of the line (-1: none).
    Integer TabDrawItemNo = -1;
    TRVTabAlign TabAlign = rvtaLeft;
    TRVCoord TabPosition = -1;
    // The space at the line break has been consumed already.
    bool TrailingSpaceDone = false;
    // The last text item broke the line at its own end by leaving out its last character, a
    // space (with trimming, the space at a wrap belongs to no line): the next item that is not
    // a floating box starts a new line, whatever room is left.
    bool WrapAfterItem = false;
    TRVFontInfoCache* FontCache = nullptr;  // not owned
    TRVFMXCanvas* Canvas = nullptr;         // not owned
    // Metrics of the selected text style, copied from the font cache.
    TRVFMXTextMetric FontMetrics;
    bool WordWrap = true;
    bool IgnoreSpecialChars = false;
    bool LineOnlyFloats = false;
    bool MovedByFloats = false;
    // Measuring goes to a separate reference canvas (sizes come back at 100 times scale).
    bool UseFormatCanvas = false;
    bool ThisLevelOnly = false;
    TRVCoord LeftMargin = 0, RightMargin = 0;
    float PixelsPerInch = 96;
    // The widths of pieces of the next shown item's display text, made when the item before it
    // was fitted with the run that continues into it: that item's formatting measures with them
    // when it finds its style, direction, canvas and text the same.
    struct TNextPieces {
        Integer ItemNo = -1;
        Integer TextStyleNo = -1;
        TRVBiDiMode BiDiMode = rvbdUnspecified;
        bool IgnoreSpecialChars = false;
        TRVFMXCanvas* Canvas = nullptr;
        TRVUnicodeString Display;
        std::unique_ptr<TRVTextPieceWidths> Pieces;
        Integer Units = 0;  // the first units of Display that Pieces measures (a long text's window)
    };
    TNextPieces NextPieces;
    // What fitting the run after item After found on the current line: the run that no break
    // interrupts continues from item After + 1, the walk measured it up to item Last (the run's
    // end when it Fits, else the item that took it past the line's end), and Ends holds the line
    // position (X) at the end of each item After + 1 ... Last (a hidden item repeats the one
    // before it), Start the position where the run begins. An item of that run placed on the
    // same line exactly where these widths put it gets the same answer, since what is left of
    // the line after it is what was left after item After less the same widths: the run is not
    // walked and measured again from each of its items (a word of many differently formatted
    // letters would measure a line's worth of items from every one of them).
    struct TFollowingRun {
        const void* Data = nullptr;
        TRVCoord LineTop = 0, LineLeft = 0, LineWidth = -1;
        Integer After = -1, Last = -1;
        bool Fits = false;
        TRVCoord Start = 0;
        std::vector<TRVCoord> Ends;
    };
    TFollowingRun FollowingRun;

    // The floating boxes crossing the current line, and the boxes placed in the current
    // paragraph that clearing ignores; each is created on first use and owned here.
    TRVFloatingDrawItems* Floats() const { return FFloats.get(); }
    TRVFloatingDrawItems* GetFloats();
    TRVFloatingDrawItems* ClearIgnore() const { return FClearIgnore.get(); }
    TRVFloatingDrawItems* GetClearIgnore();
    void FreeFloats() { FFloats.reset(); }
    void FreeClearIgnore() { FClearIgnore.reset(); }

    // An at-least or exact line height H (at least 4): 80 % of it, rounded to the nearest
    // integer with ties to even, above the baseline, the rest below.
    void SetFixedLineHeight(TRVCoord H);

private:
    std::unique_ptr<TRVFloatingDrawItems> FFloats;
    std::unique_ptr<TRVFloatingDrawItems> FClearIgnore;
};

// ---------------------------------------------------------------- the formatted document

class TCustomRVFormattedData : public TCustomRVData {
public:
    TCustomRVFormattedData();
    ~TCustomRVFormattedData() override;
    String ClassName() const override { return u"TCustomRVFormattedData"; }

    // ---- fields
    TRVCPInfo* LastRaisedCP = nullptr;  // the checkpoint last reported as visible
    TCustomRVItemInfo* FCaptureMouseItem = nullptr;
    std::unique_ptr<TRVSelectingInfo> FSelectingInfo;
    TRVXorDrawingEvent FXORDrawing;
    bool XorImageDrawn = false;
    TRVCoord MouseX = 0, MouseY = 0;
    // Hypertext jumps numbered so far (each jump item gets JumpID = the value, then it grows).
    Integer nJmps = 0;
    Integer LastJumpDIDowned = -1;
    TCustomRVItemInfo* FPartialSelectedItem = nullptr;
    // Skips the formatting request of the resize that follows formatting, once.
    bool AlreadyFormatted = false;
    std::unique_ptr<TRVSoftPageBreakList> FSoftPageBreaks;
    TCustomRVItemInfo* FActiveItem = nullptr;
    TRVCoord DocumentWidth = -1;
    TRVCoord DocumentHeight = 0;  // including the top and bottom margins
    TRVCoord TextWidth = -1;      // the width lines are wrapped in
    Integer LastItemFormatted = -1;
    Integer FocusedItemNo = -1;
    std::unique_ptr<TRVDrawLines> DrawItems;
    Integer FSelStartNo = -1, FSelEndNo = -1;
    Integer FSelStartOffs = 0, FSelEndOffs = 0;
    Integer LastJumpDIMovedAboveFirst = -1, LastJumpDIMovedAboveLast = -1;
    Integer LastDIMovedAbove = -1;
    Integer FClickedDrawItemNo = -1;

    TCustomRVItemInfo* PartialSelectedItem() const { return FPartialSelectedItem; }
    TCustomRVItemInfo* CaptureMouseItem() const { return FCaptureMouseItem; }

    // ---- virtual operations ("root": asks the absolute root document)
    // Tells a scaled view about reformatted paragraphs; this system has none.
    virtual void NotifyFormatParas() {}
    virtual TRVSoftPageBreakList* GetSoftPageBreaks() { return FSoftPageBreaks.get(); }
    virtual rtl::TObject* GetInplaceEditor() { return nullptr; }
    virtual void DestroyInplace() {}
    virtual void DrawCaretAndResizer(TRVFMXCanvas* RVCanvas, Integer FirstDrawItemNo, TRVCoord XShift, TRVCoord YShift,
        Integer LastDrawItemNo, bool PrintMode, TRVCoord StrictTop, TRVCoord StrictBottom,
        TRVFMXCoordList* TransformedY) {
        (void)RVCanvas; (void)FirstDrawItemNo; (void)XShift; (void)YShift; (void)LastDrawItemNo; (void)PrintMode;
        (void)StrictTop; (void)StrictBottom; (void)TransformedY;
    }
    // Deselects keeping Value, stores it and raises the selection event; nothing when unchanged.
    virtual void SetPartialSelectedItem(TCustomRVItemInfo* Value);
    virtual TRVDocWidthChangeStates GetDocWidthChangeState(const TRVFormattingState& State);
    // Screen resolution: the style sheet's UnitsPixelsPerInch (96 without a sheet) on both
    // axes; device and document resolution: the document's pixels per inch, rounded to the
    // nearest integer with ties to even.
    virtual void InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD);
    virtual void AfterFormat() {}
    // -1, -1, false (a printed page reports a list continued from the previous page).
    virtual bool GetFirstParaListInfo(Integer& ListNo, Integer& Level) {
        ListNo = -1;
        Level = -1;
        return false;
    }
    // Root (a nested document passes it up; the root's own class acts).
    virtual void BeforeSelectionChange();
    virtual bool HasAutoHideScrollBars() { return false; }
    virtual bool OnlyVScrollBarVisible() { return false; }
    virtual void DrawMarkedText(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift) {
        (void)RVCanvas; (void)XShift; (void)YShift;
    }
    // The root document creates the cache; nothing here.
    virtual void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) {
        (void)AToFormatCanvas; (void)AFormatRVCanvas;
    }
    // Frees Cache and leaves null when this document owns it; another owner's cache stays.
    virtual void DestroyFontInfoCache(TRVFontInfoCache*& Cache);
    // Root: the root document's cache for RVData.
    virtual TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData);
    virtual void ClearTemporal();
    // Root; the root answers false here.
    bool AllowAnimation() override;
    // The draw items (what the items read back when they paint and print).
    TRVDrawLines* GetDrawLines() override { return DrawItems.get(); }
    // A picture item's animator through the animators manager (fmxRVAnimate) when this
    // document allows animation, else freed.
    void UpdateItemAnimator(TCustomRVItemInfo* Item, TRVItemAnimator*& Animator) override;
    virtual void ResetAniBackground();
    // Root: the root document's list takes Animator (which may be freed and left nil there).
    virtual void InsertAnimator(TRVAnimator*& Animator);
    virtual void GetOrigin(TRVCoord& ALeft, TRVCoord& ATop) { ALeft = 0; ATop = 0; }
    virtual void GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) { ALeft = 0; ATop = 0; }
    virtual void GetOriginForInsertedControls(TRVCoord& ALeft, TRVCoord& ATop) { ALeft = 0; ATop = 0; }
    // GetAreaHeight for vertical text (rotation 90 or 270), else GetAreaWidth.
    virtual TRVCoord GetAreaWidthRot();
    // The area available to the document, its margins (whole pixels), the minimal and maximal
    // text width (whole pixels, 0: none) and the visible size.
    virtual TRVCoord GetAreaWidth() = 0;
    virtual TRVCoord GetAreaHeight() = 0;
    virtual Integer GetLeftMargin() = 0;
    virtual Integer GetRightMargin() = 0;
    virtual Integer GetTopMargin() = 0;
    virtual Integer GetBottomMargin() = 0;
    virtual Integer GetMinTextWidth() = 0;
    virtual Integer GetMaxTextWidth() = 0;
    // The width of the document area; the style sheet's page-break mark is drawn across it
    // (GetStyleDocumentWidth).
    virtual TRVCoord GetWidth() = 0;
    TRVCoord GetStyleDocumentWidth() override { return GetWidth(); }
    virtual TRVCoord GetHeight() = 0;
    virtual TRVCoord GetFullDocumentHeight() { return DocumentHeight; }
    // Width and height exchanged for vertical text.
    virtual TRVCoord GetWidthRot();
    virtual TRVCoord GetHeightRot();
    virtual void GetPrerotatedSize(TRVCoord& W, TRVCoord& H) {
        W = GetWidth();
        H = GetHeight();
    }
    // The owner resizes its scrollable area.
    virtual void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) = 0;
    virtual void ResetSubCoords() {}
    virtual TRVVerticalAlign GetVerticalAlign() { return rvveraTop; }
    virtual void AdjustSpecialControlsCoords(TCustomRVFormattedData* RVData) { (void)RVData; }
    virtual void AdjustVScrollUnits() = 0;
    virtual TRVCoord GetHOffs() { return 0; }
    virtual TRVCoord GetVOffs() { return 0; }
    virtual TRVCoord GetRVDataExtraVOffs() { return 0; }
    virtual void ScrollTo(TRVCoord Y, bool Redraw) = 0;
    virtual void HScrollTo(TRVCoord X) = 0;
    virtual TRVCoord GetVSmallStep() = 0;
    virtual void AfterHScroll() {}
    // Whether the matching event of the control is handled. Right click and double click ask
    // the root (the root answers false here).
    virtual bool IsAssignedRVMouseUp() = 0;
    virtual bool IsAssignedRVMouseDown() = 0;
    virtual bool IsAssignedRVRightClick();
    virtual bool IsAssignedJump() = 0;
    virtual bool IsAssignedRVDblClick();
    virtual bool IsAssignedCheckpointVisible() = 0;
    // Root: the cursor for an item (Cursor stays as given at the root here).
    virtual void DoGetItemCursor(TCustomRVFormattedData* RVData, Integer ItemNo, TCursor& Cursor);
    virtual void DoCheckpointVisible(TCheckpointData CheckpointData) = 0;
    // Root: when checkpoint events fire (cpeNone at the root here).
    virtual TCPEventKind GetCPEventKind();
    // A nested document passes it to the absolute root.
    void DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, void* UserData,
        bool ToWholeParagraphs) override;
    virtual TRVBackgroundProperties* GetBackground() = 0;
    // Root: the framework canvas the document is shown on (none at the root here).
    virtual fmx::TCanvas* GetCanvas();
    virtual rtl::TObject* GetEditor() { return nullptr; }
    virtual void AdjustFromClientCoordinates(TRVCoord& X, TRVCoord& Y) { (void)X; (void)Y; }
    virtual void AdjustToClientCoordinates(TRVCoord& X, TRVCoord& Y) { (void)X; (void)Y; }
    // Root: the drop caret and the touch selection handles of the control.
    virtual TRVDragDropCaretInfo* GetDragDropCaretInfo();
    virtual TRVFMXSelectionHandles* GetFMXSelectionHandles();
    // The root properties' document-drawn selection handles (null when none).
    TRVSelectionHandles* GetSelectionHandles();
    // Root: the canvas to format on, given the canvas the document is shown on (DefCanvas at
    // the root here).
    virtual fmx::TCanvas* GetFormatCanvasEx(fmx::TCanvas* DefCanvas);
    virtual TRVCoord GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) {
        (void)LineTopY; (void)LineBottomY;
        return Y;
    }
    virtual TRVCoord GetTransformedDItemTop(Integer DrawItemNo) { return DrawItems->Get(DrawItemNo)->Top; }
    virtual TRVCoord GetTransformedDItemObjectTop(Integer DrawItemNo) {
        return DrawItems->Get(DrawItemNo)->GetObjectTop();
    }
    virtual bool IsLineOrderReversed() { return false; }
    virtual void StartPartialFormatting() {}
    // The chosen sub-document: nothing here, except that unassigning asks for a style-change
    // event (the control's document handles all three).
    virtual void AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) { (void)RVData; (void)Item; }
    virtual void SilentReplaceChosenRVData(TCustomRVFormattedData* RVData) { (void)RVData; }
    virtual void UnassignChosenRVData(TCustomRVData* RVData) {
        (void)RVData;
        State.Include(rvstForceStyleChangeEvent);
    }
    virtual void DoOnSelection(bool AllowScrolling);
    // False for a root document or when the absolute root is not a formatted document;
    // otherwise the absolute root's answer.
    virtual bool AllowChanging();
    virtual bool IgnorePageBreaks() { return false; }

    // ---- further virtual operations
    // Ends the inner selection of the partially selected item (unless it is Item) and
    // unassigns the chosen sub-document (unless Item is the chosen item).
    virtual void DeselectPartiallySelectedItem(TCustomRVItemInfo* Item);
    // Root; the root answers false here.
    virtual bool CanResizeItems();
    virtual void DoRVMouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) = 0;
    virtual void DoRVMouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) = 0;
    // Root.
    virtual void DoRVRightClick(const TRVUnicodeString& ClickedWord, Integer StyleNo, TRVCoord X, TRVCoord Y);
    virtual void DoJump(Integer id) = 0;
    // The hypertext id under the mouse, -1 when it leaves hypertext.
    virtual void DoRVMouseMove(Integer id) = 0;
    // Root.
    virtual void DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo);
    // The selection changed: the absolute root raises the control's selection event.
    virtual void DoSelect();
    virtual TCursor GetNormalCursor() = 0;
    virtual bool GetForceFieldHighlight() { return false; }
    virtual void AdjustMouseUpSelection() {}
    // Root.
    virtual void CreateSelectionHandlesAfterMultiTap();
    // Removes the selection: nothing while already deselecting (a handler of this call may call
    // it again). Drops the item focus, ends the partial selection (keeping NewPartiallySelected)
    // and, with MakeEvent, raises the selection event.
    virtual void Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent);

    // ---- construction and clearing
    // Frees the selecting state and clears the mouse and hover markers.
    void ResetTemporalMouseFields();
    // Ends the highlight of a hovered jump (with CallEvent, the mouse-move event for -1).
    void ClearJumps(bool CallEvent);
    // Soft page breaks, the selection, the layout, then the items.
    void Clear() override;
    // Selects everything (nothing and no event for an empty document).
    void SelectAll();
    void Normalize();
    void Hiding();
    // The canvas to format on: the root's choice for the canvas the document is shown on.
    fmx::TCanvas* GetFormatCanvas();
    std::unique_ptr<TRVFMXCanvas> InitCanvasForFormatting(fmx::TCanvas* ACanvas);
    void DoneCanvasForFormatting(std::unique_ptr<TRVFMXCanvas>& ARVCanvas);
    bool IsItemSelectedOnSingleClick(Integer ItemNo);
    // Grows the highlighted jump range over neighbouring draw items with the same tag.
    void ExtendHoverJumpRange();
    // The formatted document above in the tree (the absolute root) when it is one; null for
    // the root itself. A nested document may keep the answer (a table cell does, within a
    // formatting pass: the canvas, the font cache and the indents of every line it lays out
    // ask for it).
    virtual TCustomRVFormattedData* GetAbsoluteRootFormattedData();
    // The same for the root document (GetRootData), which a nested document asks for its canvas
    // and font cache.
    virtual TCustomRVFormattedData* GetRootFormattedData();

    // ---- draw-item positions
    Integer GetOffsBeforeDrawItem(Integer DrawItemNo);
    Integer GetOffsAfterDrawItem(Integer DrawItemNo);
    // Item -1 for a draw item outside the list; a text offset counts from the draw item's
    // first character.
    void DrawItem2Item(Integer DrawItemNo, Integer DrawItemOffs, Integer& ItemNo, Integer& ItemOffs);
    void Item2DrawItem(Integer ItemNo, Integer ItemOffs, Integer& DrawItemNo, Integer& DrawItemOffs,
        TRVDrawItemPosition PosIfHidden);
    void Item2FirstDrawItem(Integer ItemNo, Integer& DrawItemNo);
    void Item2LastDrawItem(Integer ItemNo, Integer& DrawItemNo);

    // ---- items as displayed (hidden items skipped unless rvoShowHiddenText)
    bool IsItemSkippedAsHidden(Integer ItemNo);
    bool IsItemObjectHidden(TCustomRVItemInfo* Item);
    bool IsHiddenUpToLineEnd(Integer ItemNo);
    bool AreSpecialCharactersShown();
    Integer GetNonHiddenParaNo(Integer ItemNo);
    Integer GetNonHiddenParaNoEx(Integer ItemNo, Integer DefParaNo);
    bool IsNonHiddenParaStart(Integer ItemNo);
    bool IsNonHiddenFromNewLine(Integer ItemNo);
    bool IsNextItemFromNewLine(Integer ItemNo);
    bool IsNextItemParaStart(Integer ItemNo);
    Integer GetNonHiddenParaStart(Integer ItemNo);
    Integer GetNonHiddenLineStart(Integer ItemNo);
    Integer GetFirstNonHiddenItemNo();
    Integer GetLastNonHiddenItemNo();
    Integer GetPrevNonHiddenItemNo(Integer ItemNo);
    Integer GetNextNonHiddenItemNo(Integer ItemNo);
    void ExpandToNonHiddenParas(Integer& StartItemNo, Integer& EndItemNo);
    void ExpandToNonHiddenLines(Integer& StartItemNo, Integer& EndItemNo);
    // The whole lines (as draw items) that hold the range of item positions; a leading list
    // marker stays out of the range.
    void ExpandToLines(Integer ItemNo1, Integer Offs1, Integer ItemNo2, Integer Offs2, Integer& DItemNo1,
        Integer& DItemNo2);

    // ---- line breaking and placing items on lines (fmxCRVFDataFormat.cpp)
    // Appends the draw items of the shown item ItemNo (Text: its text) to the current line of
    // the pass State, starting new lines as needed: a text item is cut into pieces at the break
    // positions that fit, a non-text item is placed inline, a full-width item takes a line of
    // its own.
    void FormatItem(const TRVUnicodeString& Text, Integer ItemNo, TRVFormattingState& State,
        const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas);
    // Makes StyleNo the text style selected on the canvas (font, metrics, leading) unless it is
    // selected already; BiDiMode is the reading direction the text is measured with.
    void SelectTextStyle(TRVFormattingState& State, const TRVScreenAndDevice& SaD, TRVBiDiMode BiDiMode,
        Integer StyleNo);
    // The same for the resolved text style of ItemNo, when it differs from the selected one.
    void SelectItemTextStyle(TRVFormattingState& State, const TRVScreenAndDevice& SaD, TRVBiDiMode BiDiMode,
        Integer ItemNo);
    // The draw-item class of Item in paragraph style ParaNo: floating boxes get theirs, line
    // spacing decides between the plain, justifying, simple and complex line-height classes.
    TRVDrawLineInfoClass GetStandardDrawLineInfoClass(TCustomRVItemInfo* Item, Integer ParaNo) override;
    // Finishes the current line and starts the next for ItemNo (FromWrap: the line ends by
    // wrapping, not by a paragraph start or line break): trailing space and soft hyphen of a
    // wrapped line, the pending tab, FinishLine, indents, paragraph spacing, the line's width
    // and left edge, floating boxes, fixed line heights.
    void FormatItem_NewLine(Integer ItemNo, bool FromWrap, TRVFormattingState& State, const TRVScreenAndDevice& SaD,
        TRVFMXCanvas* RVCanvas);
    // Fits the new line whose top is LineTop around the floating boxes crossing it (LineTop
    // may move down), then takes the first indent off the width and sets the left edge.
    void FormatItem_NarrowLine(Integer ItemNo, TRVCoord& LineTop, TRVFormattingState& State,
        const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas);
    // Makes room above the baseline for an item NewAscent high on the current line: the line's
    // draw items and the baseline move down (not for exact line heights).
    void FormatItem_RaiseLine(TRVCoord NewAscent, TRVFormattingState& State);
    // Where the run of characters that no break opportunity separates, starting at the end of
    // item ItemNo, ends: ItemNo and Offs become that item and the offset in it; true. With
    // StopAfter (an item number, -1 for none) the walk stops once the run is known to reach
    // that item's end or beyond: ItemNo and Offs are then the end of the run so far, at or after
    // StopAfter, and the answer is false (the run may go on). A caller that needs only so much
    // of a run that spans many items does not walk to its end (every item of the run asking
    // would cost the square of its length).
    bool FindUnbreakableRunEnd(Integer& ItemNo, Integer& Offs, Integer StopAfter = -1);
    // The items FindUnbreakableRunEnd has looked at in this process (for tests of the work
    // line breaking does).
    static Int64 UnbreakableRunSteps();

    // ---- end of line breaking and placing items



    // ---- finishing lines, tab stops and paragraph indents (fmxCRVFDataLines.cpp)
    // The smallest height of a line box that holds floating boxes or placeholders.
    static constexpr TRVCoord MinFloatLineHeight = 5;
    // Gives the line that ends with draw item State.DrawItemIndex - 1 its final form: vertical
    // alignment of absolutely aligned items, line spacing, alignment or justification,
    // right-to-left order, floating boxes and placeholders. LastLine: the line ends its
    // paragraph section. ExtraHeight receives the height the line adds below itself. The first
    // call of a pass (State.FirstLine) only clears the flag.
    // The space between the paragraph that ends with the shown item PrevItemNo and the paragraph
    // of style ParaNo that follows it, in device units: the one's space after and the other's
    // space before, combined as their spacing options ask (the layout README gives the rule).
    TRVCoord GetSpaceBetweenParas(Integer PrevItemNo, Integer ParaNo, const TRVScreenAndDevice& SaD,
        TRVCoord MinLineWidth);
    void FinishLine(const TRVScreenAndDevice& SaD, bool LastLine, TRVFMXCanvas* RVCanvas, TRVFormattingState& State,
        TRVCoord& ExtraHeight);
    // Gives the pending right, center or decimal tab of the line its width and moves the draw
    // items after it; nothing without a pending tab.
    void FinishPendingTab(TRVFormattingState& State, const TRVScreenAndDevice& SaD);
    // Tab items, first step: finishes a pending tab, then answers the width the tab item of
    // ItemNo takes for the wrap test when it is placed at State.X.
    TRVCoord FormatItem_MeasureTab(Integer ItemNo, TRVFormattingState& State, const TRVScreenAndDevice& SaD);
    // Tab items, second step: DrawItem (about to be inserted at State.DrawItemIndex, its Left
    // final) gets its width from the next tab stop; the item stores the stop's leader and
    // alignment; right, center and decimal tabs become the line's pending tab.
    void FormatItem_PlaceTab(Integer ItemNo, TRVDrawLineInfo* DrawItem, TRVFormattingState& State,
        const TRVScreenAndDevice& SaD);
    // The first decimal separator in draw items FromDrawItemNo..ToDrawItemNo: its 1-based
    // character index inside the draw item and the draw item (false when there is none).
    bool FindDecimalSeparator(Integer FromDrawItemNo, Integer ToDrawItemNo, Integer& CharIndex, Integer& DrawItemNo);
    // Horizontal offset (format canvas units) of the 1-based character CharIndex from the start
    // of text draw item DrawItemNo, as painted.
    TRVCoord GetCharOffsetInDrawItem(Integer DrawItemNo, Integer CharIndex, TRVFormattingState& State,
        const TRVScreenAndDevice& SaD);
    // Indents (style units) of the line that starts with ItemNo (IsParaStart: the paragraph's
    // first line). ParaStartItemNo: the paragraph's first shown item, found when -1.
    void GetParaIndents(Integer ItemNo, bool IsParaStart, TRVStyleLength& FirstIndent, TRVStyleLength& LeftIndent,
        TRVStyleLength& RightIndent, Integer& ParaStartItemNo);
    // The list level of the paragraph of ItemNo, or null.
    TRVListLevel* GetParaListLevel(Integer ItemNo);
    // Horizontal space (device units with PSaD, else document units) the indents of a line of
    // the paragraph of ItemNo take, list marker included.
    TRVCoord GetParaIndentsWidth(Integer ItemNo, Integer& ParaStartItemNo, bool IsParaStart, TRVFMXCanvas* RVCanvas,
        const TRVScreenAndDevice* PSaD);
    // Sets the width of draw item DItemNo and realigns its finished line (tabs first, then the
    // alignment or justification).
    void ChangeDItemWidth(Integer DItemNo, TRVCoord NewWidth);
    // Gives draw items of non-text items their printed widths (and their sub-documents theirs).
    void AdjustItemsPrintingWidth(Integer FirstDrawItemNo, Integer LastDrawItemNo, Integer FirstItemPart,
        Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD);
    void AdjustAllItemsPrintingWidth(Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD);
    // Root: the application may change the indents (style units) of the line that starts with
    // ItemNo of RVData; a nested document passes it up, the root raises the root events'
    // OnAdjustIndentsOnFormatting.
    virtual void AdjustIndentsOnFormatting(TCustomRVFormattedData* RVData, Integer ItemNo, TRVStyleLength& LeftIndent,
        TRVStyleLength& RightIndent);
    // A floating box that follows other draw items of its line is positioned once the line is
    // finished, with its anchor at AnchorY (below the line): PlaceFloatingDrawItem
    // (fmxCRVFDataFloats.cpp).
    virtual void FinishLine_PositionFloatingBox(Integer DrawItemNo, TRVCoord AnchorY, TRVFormattingState& State,
        const TRVScreenAndDevice& SaD);
    // ---- end of finishing lines, tab stops and paragraph indents

    // ---- minimum widths (fmxCRVFDataMinWidth.cpp)
    // Widths in device pixels (screen pixels when PSaD is null), hidden items skipped. A null
    // canvas makes each call measure on a canvas of its own over the format canvas.
    // FirstParaItemNo carries the shown paragraph start of the section being measured from one
    // call to the next (-1: not known yet).
    //
    // The minimal width of the line that starts with FirstItemNo, for fitting it beside
    // floating boxes: in a no-wrap paragraph its items side by side, else its first item (the
    // item after a list marker); a plain paragraph's first line adds the first indent.
    TRVCoord CalculateMinLineWidth(Integer FirstItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas);
    // The largest section minimum over the whole lines that cover StartItemNo..EndItemNo.
    TRVCoord CalculateParaSectionsMinWidth(Integer StartItemNo, Integer EndItemNo, Integer& FirstParaItemNo,
        const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas);
    TRVCoord CalculateParaSectionsMinWidthDef(Integer StartItemNo, Integer EndItemNo);
    // The width the indents of the line holding ItemNo take (0 when the whole line is hidden).
    // EventNegativeFirstIndent: a first indent below 1 counts too.
    TRVCoord CalculateEmptyParaSectionWidth(Integer ItemNo, Integer& FirstParaItemNo, const TRVScreenAndDevice* PSaD,
        TRVFMXCanvas* RVCanvas, bool EventNegativeFirstIndent);
    // The minimum of the section that holds StartItemNo: indents plus the items side by side in
    // a no-wrap paragraph, else the widest item plus the indents of its line.
    TRVCoord CalculateParaSectionMinWidth(Integer StartItemNo, Integer& FirstParaItemNo, const TRVScreenAndDevice* PSaD,
        TRVFMXCanvas* ARVCanvas);
    TRVCoord CalculateParaSectionMinWidthDef(Integer StartItemNo);
    // The width of the items side by side with tabs resolved (a right or decimal tab pulls the
    // text after it back by its width, a center tab by half, never more than the tab's own
    // width); floating items only raise the result to their width. Hidden items get DrawItemNo
    // -1 unless the items are shared.
    TRVCoord CalculateMinItemsWidthNoWrap(Integer StartItemNo, Integer EndItemNo, const TRVScreenAndDevice* PSaD,
        TRVFMXCanvas* RVCanvas, bool IgnoreFloating, bool IgnoreMarkers);
    // The minimum of one item in a wrapping paragraph (text: its widest unbreakable piece); an
    // item that follows its paragraph's list marker adds the marker's width unless IgnoreMarkers.
    TRVCoord CalculateMinItemWidthWrap(Integer ItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas,
        bool IgnoreFloating, bool IgnoreMarkers);
    // The largest need (indent of its line + its minimum) of the items of a wrapping range.
    TRVCoord CalculateMinItemsWidthPlusWrap(Integer StartItemNo, Integer EndItemNo, Integer& FirstParaItemNo,
        const TRVScreenAndDevice* PSaD, TRVFMXCanvas* ARVCanvas);
    TRVCoord CalculateMinItemWidthPlusEx(Integer ItemNo);
    // What the items StartItemNo..EndItemNo need: the two end sections partly (wholly when they
    // do not wrap), the sections between wholly.
    TRVCoord CalculateMinItemsWidthPlusEx(Integer StartItemNo, Integer EndItemNo);
    // The minimal width of the document from FirstItemNo on.
    TRVCoord CalculateMinDocWidthPlus(Integer FirstItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas);
    // The width the document's lines need from FirstItemNo on: CalculateMinDocWidthPlus, except
    // that text in a wrapping paragraph needs nothing beyond the indents of its line, since line
    // breaking cuts a word longer than the line at a caret stop. The formatting driver widens
    // the document to it; the editor compares it with DocumentWidth to tell whether a change
    // moves the document's width. (A long word so never widens the document.)
    TRVCoord CalculateDocWidthNeeded(Integer FirstItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas);
    // The same need of the section that holds ItemNo (CalculateParaSectionMinWidthDef with text
    // in a wrapping paragraph cut), and of the items StartItemNo..EndItemNo
    // (CalculateMinItemsWidthPlusEx so cut): what an edit there asks of the document's width.
    // Text in a wrapping paragraph is then not measured at all, so a key typed into a long word
    // costs no measuring of the word.
    TRVCoord CalculateParaSectionWidthNeeded(Integer ItemNo);
    TRVCoord CalculateItemsWidthNeeded(Integer StartItemNo, Integer EndItemNo);
    // Whether CalculateDocWidthNeeded(FirstItemNo, PSaD, RVCanvas) is known, without measuring,
    // to be at most Width (false: not known). The formatting driver then takes Width as it is.
    // A table cell knows it from what its table measured in the same formatting pass.
    virtual bool IsDocWidthNeededWithin(Integer FirstItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas,
        TRVCoord Width) {
        (void)FirstItemNo, (void)PSaD, (void)RVCanvas, (void)Width;
        return false;
    }
    // What inserting Item at InsertItemNo needs: its own minimum (0 when hidden), in a no-wrap
    // paragraph plus the section it goes into.
    TRVCoord CalculateMinWidthAfterInsert(TCustomRVItemInfo* Item, Integer InsertItemNo);
    // Moves the platform controls of control items to their draw items.
    void AdjustChildrenCoords(TRVFMXCanvas* RVCanvas);
    // ---- end of minimum widths

    // ---- floating boxes (fmxCRVFDataFloats.cpp)
    // Positions the box of floating draw item DrawItemNo whose anchor is at Y: the box goes
    // down from Y past earlier boxes (and below the boxes its clear flags name) until a strip as
    // wide as the box is free beside them; a left box takes the strip's left end, a right box
    // its right end. Y receives the box's top. The box joins State's Floats and ClearIgnore
    // lists (created on first use).
    void PlaceFloatingDrawItem(TRVFormattingState& State, const TRVScreenAndDevice& SaD, TRVCoord& Y,
        Integer DrawItemNo);
    // A floating item ItemNo met while its line holds only floating boxes, its draw item just
    // inserted at State.DrawItemIndex: the box is positioned at the line's top, the line is
    // narrowed again beside it and the draw items of the line so far take the new left edge.
    void FormatItem_PlaceFloatAtLineTop(Integer ItemNo, TRVFormattingState& State, const TRVScreenAndDevice& SaD,
        TRVFMXCanvas* RVCanvas);
    // ---- end of floating boxes

    // ---- formatting driver (fmxCRVFDataDriver.cpp)
    // Formats the whole document for the current width on its format canvas (ARVCanvas: an
    // already prepared drawing canvas to use instead; it is not released).
    void Format(bool NoCaching, bool AbsRotation, TRVFMXCanvas* ARVCanvas);
    // Full formatting; answers whether the draw items were rebuilt. OnlyResized: the control
    // was resized (rebuild only when the wrapping width changed; the view and the selection are
    // kept). ForceFormat: rebuild in any case. NoScroll: leave the scroll position alone.
    // depth: nesting of the call (0 from outside; the one nested pass after the visible size
    // changed is 1). Canvas: the framework canvas to prepare (null: the format canvas), or
    // ARVCanvas, a prepared one. OnlyTail: format the items after LastItemFormatted below the
    // formatted part. AbsRotation: the canvas transform relative to the absolute root.
    // CallOnFormat is not used. Refused (false) at depth > 1, without a style sheet, while
    // rvstSkipFormatting is set, and for a tail with nothing after LastItemFormatted; a request
    // made by the area resize that follows formatting (AlreadyFormatted) is skipped once.
    virtual bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation);
    // Reformats the paragraphs that hold draw items StartDrawItemNo..EndDrawItemNo (numbers from
    // before the edit); ItemsInserted: items added (negative: removed) inside them since.
    void FormatParas(Integer StartDrawItemNo, Integer EndDrawItemNo, Integer ItemsInserted, bool ThisLevelOnly);
    // Widens a draw-item range to whole paragraphs (the adjacent ones not included).
    void AdjustDrawItemsForFormatParas(Integer& StartDrawItemNo, Integer& EndDrawItemNo, Integer ItemsInserted);
    // Reformats exactly the draw items StartDrawItemNo..EndDrawItemNo (whole paragraphs, made
    // before ItemsInserted items were added or, negative, removed inside them), plus following
    // lines while floating boxes are involved, and moves what follows by the change in height.
    // When the top and the counts of what follows are unchanged, nothing after is touched. The
    // changed area is invalidated; a root whose client width changed is formatted again fully.
    void FormatParasExact(Integer StartDrawItemNo, Integer EndDrawItemNo, Integer ItemsInserted, bool NoCaching,
        bool ThisLevelOnly);
    // ---- end of formatting driver

    // ---- selection bounds and vertical lookups (fmxCRVFDataCoords.cpp)
    // The selection as draw-item positions; with ANormalize the earlier bound comes first.
    void GetSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs, bool ANormalize);
    // The selection as item positions (kept across a rebuild of the draw items).
    void StoreSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs, bool ANormalize);
    // Sets the selection from item positions (a hidden item stands for the nearest shown one
    // after it); with PreferLineBeginning a bound at a wrap boundary goes to the start of the
    // next line. A bound without a draw item becomes -1 with offset 0.
    void RestoreSelBounds(Integer StartNo, Integer EndNo, Integer StartOffs, Integer EndOffs,
        bool PreferLineBeginning);
    // A position at the end of a draw item whose item continues directly in the next draw item
    // moves to the start of that next draw item (the same place, shown at the next line start).
    void ShiftPosToTheNewLine(Integer& DItemNo, Integer& DOffs);
    // The draw item at the vertical position BoundLine (document coordinates), by binary search
    // for the first draw item from 1 on whose top is at or below it: Option 1 answers the last
    // draw item of the line two lines above that one (the first visible draw item for a window
    // whose top is BoundLine), Option 3 the first draw item whose top is not above BoundLine
    // (the last one a window whose bottom is BoundLine shows), or the last draw item when
    // BoundLine lies below every top. -1 without draw items; 0 when the first draw item starts
    // at or below BoundLine. Option 4 also steps back over up to two lines reaching across
    // BoundLine; Option 2 answers 1 (the last draw item when there is only one).
    Integer GetDrawItemNo(TRVCoord BoundLine, Integer Option);
    // The first draw item of item ItemNo by a linear search; -1 when it has none (or for -1).
    Integer FindDrawItemByItem(Integer ItemNo);
    // GetDrawItemNo(TopLine, 1): the draw item painting starts from for a window whose top is
    // TopLine (two lines above the first line there, so that tall neighbours are included).
    Integer GetFirstVisible(TRVCoord TopLine);
    // The items of the first and last draw items in view (GetDrawItemNo of the scroll position
    // with Option 1, and of the scroll position plus the visible height with Option 3); the
    // draw item is clamped to the last one; -1 without draw items.
    virtual Integer GetFirstItemVisible();
    virtual Integer GetLastItemVisible();
    // The vertical extent of the line that starts with FirstDrawItemNo: the smallest top and
    // the largest top + height + extra space below of its draw items, and its last draw item.
    void GetLineVerticalBoundsOrig(Integer FirstDrawItemNo, TRVCoord& LineTopY, TRVCoord& LineBottomY,
        Integer& LastDrawItemNo);
    // The same for the line that holds DrawItemNo, with its first draw item.
    void GetLineVerticalBoundsOrigEx(Integer DrawItemNo, TRVCoord& LineTopY, TRVCoord& LineBottomY,
        Integer& FirstDrawItemNo, Integer& LastDrawItemNo);
    // The first and last draw items of the line that holds draw item Index.
    void GetLineDrawItemRange(Integer Index, Integer& First, Integer& Last);
    // Null unless the line order is reversed (IsLineOrderReversed); otherwise one transformed
    // top per draw item (GetTransformedY of its Top within its line's bounds), owned by the
    // caller (TRVFMXCoordList is declared in foundation/fmxRVStrFuncs.h).
    std::unique_ptr<TRVFMXCoordList> BuildTransformedYCoords();
    // ---- end of selection bounds and vertical lookups

    // ---- hit-testing and rotation (fmxCRVFDataHitTest.cpp)
    // The draw item and caret offset that the point X, Y means (for placing the caret and
    // selecting with the mouse); No -1 and Offs -1 without draw items. The point is in screen
    // terms of this document and is rotated to document coordinates first unless
    // XYAlreadyRotated (XYLocalRotation: with the document's own rotation only). FStrict: only a
    // draw item whose box holds the point counts; otherwise the nearest draw item of the line
    // (a list marker gives the start of the draw item after it). A floating box under the
    // point wins unless IgnoreFloating (offset 1).
    void FindDrawItemForSel(TRVCoord X, TRVCoord Y, Integer& No, Integer& Offs, bool FStrict, bool IgnoreFloating,
        bool XYAlreadyRotated, bool XYLocalRotation);
    // The floating draw item whose box holds the point (document coordinates), looking from the
    // lines at FromDrawItemNo on that start above Y back to where no box from above can reach;
    // -1 when none. TransformedY: the transformed tops of a document with reversed line order.
    Integer FindFloatingDrawItemAt(TRVCoord X, TRVCoord Y, Integer FromDrawItemNo,
        const TRVFMXCoordList* TransformedY = nullptr);
    // The draw item whose box (extra space above included) holds the point in document
    // coordinates (left and top edges inside within the tolerance, right and bottom edges not),
    // else the floating box there; -1 when none. The Reversed form is for reversed line order.
    Integer FindDrawItemAtPoint(TRVCoord X, TRVCoord Y);
    Integer FindDrawItemAtPointReversed(TRVCoord X, TRVCoord Y);
    // From screen terms to document coordinates: ParentInplace uses the absolute parent's real
    // rotation and the visible size without vertical alignment; AlwaysLocal the document's own
    // rotation, prerotated size and vertical alignment; otherwise the real rotation (nothing is
    // done when there is none, unless a root document has a rotation of its own).
    void RotateCoordsFromScreenToDoc(TRVCoord& X, TRVCoord& Y, bool AlwaysLocal, bool ParentInplace);
    // From the absolute root's screen terms down through every absolute parent to this
    // document's coordinates.
    void RotateCoordsFromScreenToDocAbs(TRVCoord& X, TRVCoord& Y);
    // From document coordinates to screen terms, up to the parent that Base names (rvtrbLocal:
    // this document only). The vertical alignment of the unrotated and 270-degree cases rounds
    // the middle offset up by half a unit, so a round trip may differ by 0.5 there.
    void RotateCoordsFromDocToScreen(TRVCoord& X, TRVCoord& Y, TRVTransformBase Base);
    // Both corners converted, then Left <= Right and Top <= Bottom restored.
    void RotateRectFromDocToScreen(fmx::TRectF& R, TRVTransformBase Base);
    // ---- end of hit-testing and rotation

    // ---- draw-item queries, protection, drag and drop (fmxCRVFDataQueries.cpp)
    // The draw items of the paragraphs that hold DINo1..DINo2 (with IncludeAdjacent, one more
    // paragraph on each side). A paragraph runs from a draw item with FromNewPara (also set
    // after a line break) to the draw item before the next one; an empty list answers 0, -1.
    void GetParaBoundsEx(Integer DINo1, Integer DINo2, Integer& ParaStart, Integer& ParaEnd, bool IncludeAdjacent);
    // Whether text may be inserted at the item position (ItemNo, Offs): never in a read-only
    // paragraph; strictly inside the item unless it is modify-protected; at its end unless it
    // sticks to the next item, at its start unless the previous item sticks to it (silently).
    // An empty text item has one position, which counts as its end.
    bool CanInsertHere(Integer ItemNo, Integer Offs);
    // Option is in the protection of the item's resolved text style (a non-text item: of its
    // associated text style, none: false). For rvprDeleteProtect a non-text item that may not be
    // deleted counts as protected too.
    bool IsProtected(Integer ItemNo, TRVProtectOption Option);
    // Option is in the options of paragraph style ParaNo (false for a number outside the sheet).
    bool IsParaProtected(Integer ParaNo, TRVParaOption Option);
    // The item's paragraph as displayed is read-only.
    bool IsItemParaProtected(Integer ItemNo);
    // Whether the boundary after item FirstItemNo may not be separated: -1 (before the first
    // item) when the first item sticks to the top, the last item when it sticks to the bottom,
    // otherwise when both neighbours share rvprSticking, rvprSticking2 or rvprSticking3. A
    // sticking boundary beeps unless NoSound.
    virtual bool IsSticking(Integer FirstItemNo, bool NoSound);
    // Questions about draw item DrawItemNo (see the unit README for the exact rules). Paragraph
    // and section starts are those of the items as displayed, and only the first draw item of
    // an item can start one.
    bool IsDrawItemItemStart(Integer DrawItemNo);
    bool IsDrawItemParaStart(Integer DrawItemNo);
    bool IsDrawItemParaSectionStart(Integer DrawItemNo);
    // True for the last draw item and for -1.
    bool IsDrawItemParaEnd(Integer DrawItemNo);
    bool IsDrawItemParaSectionEnd(Integer DrawItemNo);
    // It starts a line, or follows the list marker of another item.
    bool IsDrawItemFromNewLine(Integer DrawItemNo);
    // The next draw item starts a line because the line wrapped.
    bool IsDrawItemLastOnWrappedLine(Integer DrawItemNo);
    bool IsDrawItemStartsTheSecondParaLine(Integer DrawItemNo);
    bool IsDrawItemStartsTheLastParaLine(Integer DrawItemNo);
    // A text draw item that ends before its item's text does, not followed directly by the rest
    // (a space dropped at a wrap, or the last draw item).
    bool IsTextCutAfterDrawItem(Integer DrawItemNo);
    // The style number of the draw item's item.
    Integer GetDrawItemStyle(Integer DrawItemNo);
    // Which draw item of item ItemNo shows the position (0 for its first); with
    // PreferPartAfter a position at the start of the item's next draw item belongs to that
    // one. -1 for an item outside the list or a position without draw item.
    Integer GetItemPart(Integer ItemNo, Integer OffsetInItem, bool PreferPartAfter);
    // Does nothing: the drop caret disappears when its record is released.
    void RemoveDragDropCaret() {}
    // Starts a platform drag of the selection (the mouse moved far enough from a press on it):
    // the bitmap of a single selected raster picture, else the selected text. Allows a move-drop
    // to delete the selection (rvstCanDragDropDeleteSelection). False when the platform cannot
    // drag or the document has no control.
    bool DoDrag();
    // Moves the drop caret to the point (client coordinates of the control): to the item position
    // under it (in a sub-document when the point is in one), shows it and scrolls it into view
    // unless the point is on an item with sub-documents but outside them (a table's border).
    void SetDragDropCaretTo(TRVCoord X, TRVCoord Y);
    // Puts the drop caret at the item position of this document (nothing without a caret record).
    void SetDragDropCaret(Integer ItemNo, Integer Offs);
    // ---- end of draw-item queries, protection, drag and drop

    // ---- words and items under a point (fmxCRVFDataWords.cpp)
    // A word is a run of characters of one text item without delimiters (TAB and the root
    // properties' Delimiters). Item offsets are caret offsets.
    //
    // The word under the point (X, Y) in this document's client coordinates (LocalCoord) or
    // the control's: FindWordAt_ after adding the scroll offsets (and, for control coordinates,
    // taking this document's origin off first).
    bool FindWordAt(TRVUnicodeString& Word, TRVCoord X, TRVCoord Y, Integer& StyleNo, Integer& ItemNo, Integer& Offs,
        TCustomRVFormattedData*& RVData, bool LocalCoord);
    // The word under the point in document coordinates before rotation (CoordRelativeToControl:
    // as the control gives them; false inside a sub-document). Descends into the documents of
    // items (table cells) to the innermost one, which RVData receives. A non-text item gives its
    // name and its (negative) style number; on a delimiter or in empty text the word is empty,
    // but the answer is true. Offs receives the word's first character. False when no draw item
    // is under the point.
    bool FindWordAt_(TRVUnicodeString& Word, TRVCoord X, TRVCoord Y, Integer& StyleNo, Integer& ItemNo, Integer& Offs,
        TCustomRVFormattedData*& RVData, bool CoordRelativeToControl);
    // FindWordAt with control coordinates; nothing found: ItemNo -1 and an empty word.
    void GetWordAt(TRVCoord X, TRVCoord Y, TCustomRVFormattedData*& RVData, Integer& ItemNo, TRVUnicodeString& Word);
    // The item position under the point (FindDrawItemForSel with FStrict and IgnoreFloating),
    // descending into sub-documents (ClosestSubRVData: the closest one when the point is in none).
    // ItemNo stays -1 when no draw item is there. InSubRVDataOwnerItem: the point is on an item
    // that has sub-documents but outside all of them (a table's border).
    void GetItemAtEx(TRVCoord X, TRVCoord Y, TCustomRVFormattedData*& RVData, Integer& ItemNo, Integer& OffsetInItem,
        bool FStrict, bool ClosestSubRVData, bool& InSubRVDataOwnerItem, bool IgnoreFloating,
        bool CoordRelativeToControl);
    // Moves a position strictly inside a word of a text item to the word's start when the word
    // is longer than two characters and the position lies in its first part, else to its end.
    // Nothing for symbol fonts, non-text items, item ends or a delimiter at the position;
    // ItemNo never changes.
    void ShiftToWordBound(Integer& ItemNo, Integer& Offs);
    // The position of the item's first draw item (Item2FirstDrawItem: a hidden item takes the
    // nearest shown one's): its Left and transformed top, false when there is none.
    // GetItemClientCoords takes the scroll offsets off.
    bool GetItemCoords(Integer ItemNo, TRVCoord& Left, TRVCoord& Top);
    bool GetItemClientCoords(Integer ItemNo, TRVCoord& Left, TRVCoord& Top);
    // The box of part Part of the item (its first draw item + Part, which must belong to it; the
    // object box with AllowFloating) in absolute-root coordinates.
    bool GetItemCoordsAbsRoot(Integer ItemNo, Integer Part, fmx::TRectF& R, bool AllowFloating);
    // ---- end of words and items under a point

    // ---- document services (fmxCRVFDataServices.cpp)
    // Applies the rotation and vertical alignment of the document (relative to Base) to the
    // canvas, saving what must be restored in OldState; DocHeight < 0 means DocumentHeight.
    void PrepareTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState, TRVCoord ExtraX, TRVCoord ExtraY,
        TRVTransformBase Base, TRVCoord DocHeight);
    void DoPrepareTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState, TRVCoord ExtraX, TRVCoord ExtraY,
        TRVCoord HOffs, TRVCoord VOffs, TRVCoord Width, TRVCoord Height, TRVCoord DocHeight, TRVVerticalAlign VAlign,
        TRVTransformBase Base);
    // Undoes what PrepareTransform applied (nothing unless OldState.Used): the saved world
    // transformation comes back when the canvas was in advanced mode before, else the canvas
    // returns to the normal mode (no world transformation).
    void RestoreTransform(TRVFMXCanvas* RVCanvas, TRVStoreDocTransform& OldState);
    // Bracket a full formatting: rvstSkipFormatting and rvstFormatting on, then off.
    void EnterFormattingState();
    void LeaveFormattingState();
    // After (partial) formatting of items FirstItemNo..LastItemNo: the after-formatting event
    // of the root, unless Suppress.
    virtual void DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress);

    // Repainting the control that shows the document (GetParentControl, a TCustomRVControl);
    // nothing without one. Invalidate and Refresh repaint the whole control (RepaintControl).
    void Invalidate();
    void Refresh();
    // Repaints R of the control: the whole control when the document is rotated or its
    // lines run in reverse order, else R through the drawing interface while the control is
    // visible and a style sheet exists. FromLiveSpelling only matters to a scaled view, which
    // this system does not have.
    virtual void InvalidateRect(const fmx::TRectF& R, bool FromLiveSpelling);
    // Brings the view up to date after an edit: nothing here.
    virtual void UpdateView() {}
    // Client and screen coordinates, converted through the control (unchanged without one).
    virtual fmx::TPointF ClientToScreen(const fmx::TPointF& P);
    virtual fmx::TPointF ScreenToClient(const fmx::TPointF& P);

    // Deselects (without an event), then deletes the items. The draw items are not touched:
    // the caller reformats.
    void DeleteItems(Integer FirstItemNo, Integer Count) override;
    // Deletes the whole paragraphs that hold FirstItemNo..LastItemNo and reformats the shown
    // paragraphs around them; the focused item and the mouse markers follow the deletion (-1
    // when they were inside it) and the hypertext is numbered again. Nothing for an invalid
    // range or a document that shares another's items.
    virtual void DeleteParas(Integer FirstItemNo, Integer LastItemNo);
    // An index into a list from which First..Last were deleted: unchanged before First, -1
    // inside, moved down by the count after Last.
    static void ShiftIndexAfterDeletion(Integer& Index, Integer First, Integer Last);
    // Frees the thumbnail of the document's background, when it has one.
    virtual void FreeBackgroundThumbnail();
    // The control's auto-scroll timer calls it on the root document after each scroll step;
    // nothing here, so that the step only scrolls.
    void OnTimerScroll() {}
    // The styles were renumbered after unused ones were deleted: a viewer control used as
    // in-place editor is told too, for its own document.
    void AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) override;
    // ---- end of document services

    // ---- painting (fmxCRVFDataPaint.cpp; backgrounds, page breaks and marks in
    // fmxCRVFDataPaintMarks.cpp)
    // Draws the visible part of the document on RVCanvas through the style sheet's graphic
    // interface: paragraph backgrounds and borders, floating boxes anchored above, text
    // backgrounds, soft page breaks, then the draw items MinDItemNo..MaxDItemNo (page breaks,
    // checkpoints, text runs with the selection, non-text items, paragraph marks), the
    // placeholder pass, word painters, the end checkpoint, marked text and the caret hook.
    // Only the width and height of AClipRect bound the document (all zero: everything); the
    // caller has translated the canvas so that the document point (XShift, YShift) is the
    // area's top-left corner. PrintMode paints as on a printed page (print simulation).
    // The screen passes (clip, false, false, false, false, true, 0, 0, 0, count - 1, null,
    // null, false, false).
    virtual void PaintTo(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, bool StrictTop, bool StrictBottom,
        bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, TRVCoord ExtraXOffs, TRVCoord ExtraYOffs,
        Integer MinDItemNo, Integer MaxDItemNo, TRVPaintItemPart* MinItemPart, TRVPaintItemPart* MaxItemPart,
        bool ForMetafile, bool NoMetafiles);
    // The document background in ARect (moved by AOrigin): the document colour (opaque white
    // for a transparent colour in dark mode) and the viewer's background picture.
    virtual void DrawBackground(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface, bool AllowThumbnails,
        bool Printing, const fmx::TRectF& ARect, const fmx::TPointF& AOrigin);
    // What item ItemNo is drawn over: the opaque colour of its paragraph's background, else the
    // document colour, or (with a visible background picture) bmp filled with the document
    // background under R (UseBitmap). With MakeImageRect R becomes the item's image rectangle.
    // bmp is the caller's; a null one is made here when needed.
    virtual void GetItemBackground(Integer ItemNo, fmx::TRectF R, bool MakeImageRect, TRVColor& Color,
        std::unique_ptr<TRVGraphicFM>& bmp, bool& UseBitmap, TRVGraphicInterface* GraphicInterface,
        bool AllowThumbnails, bool Printing, Integer LocalPageNo);
    // Whether the control that shows the document has the focus and is enabled (with all its
    // parents): the selection colour and the draw states depend on them. The scroller answers
    // FocusedEx / EnabledEx (its in-place editors count); another control its own focus and the
    // enabled chain of its parents; without a parent control: not focused, enabled.
    virtual bool IsParentControlFocused();
    virtual bool IsParentControlEnabled();
    // Asks for a repaint of draw item DrawItemNo grown by Spacing on every side.
    void InvalidateDrawItem(Integer DrawItemNo, TRVCoord Spacing, bool FromLiveSpelling);
    // Asks for a repaint of the highlighted hyperlink's draw items (spacing 5).
    void InvalidateHighlightedJump();
    // The steps of one PaintTo call; they share its call state.
    void PaintParaBackgrounds(TRVPaintCallState& S);
    void PaintTextBackgrounds(TRVPaintCallState& S);
    void PaintSoftPageBreaks(TRVPaintCallState& S);
    void PaintParagraphMark(TRVPaintCallState& S, Integer DrawItemNo);
    void PaintParagraphAttrMarks(TRVPaintCallState& S, Integer DrawItemNo, bool ParaEnd, fmx::TRectF R,
        TRVCoord MarkWidth, TRVCoord MarkHeight);
    void PaintTextDrawItem(TRVPaintCallState& S, Integer DrawItemNo);
    void PaintNonTextDrawItem(TRVPaintCallState& S, Integer DrawItemNo, bool MainPass);
    void PaintWordPainters(TRVPaintCallState& S);
    void PaintSelectTextStyle(TRVPaintCallState& S, Integer ItemNo, Integer StyleNo, Integer ParaNo, bool ToRefCanvas);
    // The top of draw item DrawItemNo as painted (the transformed list entry when the line order
    // is reversed) and the smallest such top of its line.
    TRVCoord PaintDItemTop(const TRVPaintCallState& S, Integer DrawItemNo);
    TRVCoord PaintLineTop(const TRVPaintCallState& S, Integer DrawItemNo);
    // The painted bounds of the line that starts with LineStartNo: the smallest top and the
    // largest bottom with the extra space below (line-style selection, text backgrounds by lines).
    void PaintLineBounds(const TRVPaintCallState& S, Integer LineStartNo, TRVCoord& LineTop, TRVCoord& LineBottom);
    // Print simulation of an item that prints through a bitmap, at X, Y (canvas coordinates).
    void PaintItemThroughBitmap(TRVPaintCallState& S, Integer DrawItemNo, TRVCoord X, TRVCoord Y, Integer States);
    // ---- end of painting

    // ---- selection and selected content (fmxCRVFDataSelection.cpp)
    // While a sub-document is chosen (a table cell being edited), the queries marked "chosen"
    // answer for it instead of this document.
    //
    // Whether something is selected (chosen). An empty range is none: equal bounds, or the end
    // of one draw item and the start of the next one on the same line (one caret position).
    // With AllowReset an empty range is also deselected (no event) unless the mouse is still
    // selecting. With UsePartialSelected an item with an inner selection (selected table
    // cells) counts.
    bool SelectionExists(bool AllowReset, bool UsePartialSelected);
    // The anchor as a draw-item position (not normalised).
    virtual void GetSelStart(Integer& DINo, Integer& DIOffs);
    // The selection as item positions (with ANormalize the earlier bound first); StartItemNo
    // and EndItemNo are -1 without a selection. The Ex form is the one the editor overrides.
    void GetSelectionBounds(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo, Integer& EndItemOffs,
        bool ANormalize);
    virtual void GetSelectionBoundsEx(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
        Integer& EndItemOffs, bool ANormalize);
    // Whether the item position lies inside the selection (IncludeBorders: its bounds count);
    // a sub-document lying whole inside its parent's selection is inside too.
    bool Item_InsideSelection(Integer ItemNo, Integer ItemOffs, bool IncludeBorders);
    bool DrawItem_InsideSelection(Integer DrawItemNo, Integer DrawItemOffs, bool IncludeBorders);
    // The anchor is not after the active end.
    bool IsSelectionForward();
    // The selection crosses the start of a displayed paragraph.
    bool IsMultiParagraphSelection();
    // The selection covers whole displayed paragraphs (a list marker before it may stay out).
    bool IsWholeParagraphSelection();
    // Whether the selection is exactly one item (chosen): RVData receives the document that
    // holds it (null otherwise), ItemNo the item (-1 otherwise).
    bool GetSingleSelectedItem(TCustomRVFormattedData*& RVData, Integer& ItemNo);
    // The shapes of item-position ranges that select one whole item: the item itself; from the
    // end of the item before to the end of the next one, or from the start of the item to the
    // start of the next one; from the end of the item before to the start of the one after.
    bool DoGetSingleSelectedItem(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs, Integer& ItemNo);
    // The picture of the single selected item; null otherwise (not owned).
    TRVGraphicFM* GetSelectedImage();
    // The selected text (chosen) as the plain-text writer makes it (line width 80, text only, no
    // byte-order mark): CR LF between paragraphs, the list marker's text first when the
    // selection starts in a list paragraph; empty without a selection or when writing fails.
    // ForANSI does not change the text.
    TRVUnicodeString GetSelTextW(bool ForANSI);
    // GetSelTextW in the document's default code page ("?" for characters it lacks).
    TRVAnsiString GetSelTextA();
    // The selection as Markdown through the document's Markdown writer; this document only (no
    // check for a selection, no chosen sub-document: callers do that).
    TRVUnicodeString GetSelMarkdown();
    // The union of the whole boxes of the selected draw items in client coordinates, clipped to
    // the document area and moved by the document's origin (chosen); without a selection the
    // document area at its origin.
    fmx::TRectF GetClientSelectionRect();
    // GetClientSelectionRect in screen coordinates.
    fmx::TRectF GetSelectionRect();
    // The caret coordinates of the normalised start and end; false without a selection.
    bool GetSelectionBoundsCoords(TRVCoord& X1, TRVCoord& Top1, TRVCoord& Bottom1, TRVCoord& X2, TRVCoord& Top2,
        TRVCoord& Bottom2);
    // The caret place of a draw-item position (document coordinates): X, and the draw item's
    // transformed top and bottom. Text is measured through the drawing interface as painted.
    void GetCoordsOfDrawItem(Integer DrawItemNo, Integer DrawItemOffs, TRVCoord& X, TRVCoord& Top, TRVCoord& Bottom);
    // The same for an item position (a hidden item: the next shown one); all 0 when no draw item
    // shows it.
    void GetCoordsOf(Integer ItemNo, Integer Offs, TRVCoord& X, TRVCoord& Top, TRVCoord& Bottom);

    // Changing the selection. Item positions; a bound on a list marker followed by another item
    // moves to the start of that item; offsets are clamped into their draw items. The Down form
    // prefers the start of the next line at a wrap boundary.
    void SetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo, Integer EndItemOffs);
    void SetSelectionBoundsDown(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo, Integer EndItemOffs);
    void DoSetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo, Integer EndItemOffs,
        bool PreferLineBeginning);
    void ClampSelectionOffsets();
    // Widens the selection to whole paragraphs (OnlyIfMultiple: only one that crosses a
    // paragraph start); false when nothing was done. Raises no event.
    bool ExpandSelectionToParagraph(bool OnlyIfMultiple);
    // Widens the selection to whole lines (CollapseToAnchor: the anchor's line only).
    void ExpandSelectionToLines(bool CollapseToAnchor);
    // Selects the displayed line that holds the item position.
    void SelectLine(Integer ItemNo, Integer Offs);
    // Selects the word (or non-text item) under the point in the control's client coordinates;
    // false without rvoAllowSelection, without a word there, or (NoFullWidthItems) on a
    // full-width item.
    bool SelectWordAt(TRVCoord X, TRVCoord Y, bool NoFullWidthItems);
    // Selects the control item that owns AControl, searching sub-documents too.
    bool SelectControl(fmx::TControl* AControl);
    // Makes this document the chosen sub-document of its parent (viewers only).
    void ChooseMe();
    // The OnSelect lock of the root events (a nesting count).
    virtual void LockSelectionEvents();
    virtual void UnlockSelectionEvents();
    // For rvfss_Selection: the partially selected item, else the normalised selection; other
    // scopes as the base.
    void GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem) override;
    // ---- end of selection and selected content

    // ---- hyperlinks, checkpoints, focus, line numbers and soft page breaks (fmxCRVFDataJumps.cpp)
    // Hypertext ids: an item's JumpID plus its document's FirstJumpNo; they are unique over the
    // root document and every nested document.
    //
    // Numbers the hypertext of the formatted document in draw-item order from StartJumpNo (the
    // draw items of one item share one id; items with inner documents number their own links
    // with the running number, a table's cells continuing at the table's place) and advances
    // StartJumpNo by the count; nothing without a style sheet.
    void BuildJumps(Integer& StartJumpNo);
    // The first item of this document (nested documents are not searched) that is hypertext
    // with the id; -1 when none.
    Integer GetJumpPointItemNo(Integer id);
    // The transformed top of the first draw item of that item; -1 when there is none.
    TRVCoord GetJumpPointY(Integer id);
    // The shown hypertext item with the id, searched in item order and, for every item that is
    // not that link, in its formatted sub-documents (recursively). RVData null and ItemNo -1
    // when none.
    void GetJumpPointLocation(Integer id, TCustomRVFormattedData*& RVData, Integer& ItemNo);
    // The Left and transformed top of the first draw item of the checkpoint's item; the end
    // checkpoint (NotAddedCP) is at 0, DocumentHeight. A null checkpoint raises ERodoVudaError
    // "Parameter can't be NIL", an unformatted item "TRodoVuda must be formatted for this
    // operation". GetCheckpointYEx answers the Y with the same failures.
    void GetCheckpointXY(TCheckpointData CheckpointData, TRVCoord& X, TRVCoord& Y);
    TRVCoord GetCheckpointYEx(TCheckpointData CheckpointData);
    // After vertical scrolling: reports the checkpoint that the view now shows, as the root's
    // CPEventKind says (cpeAsSectionStart: the checkpoint that starts the visible section,
    // cpeWhenVisible: a checkpoint inside the view, or nil when none is). Only checkpoints that
    // raise events take part, and the checkpoint reported last (LastRaisedCP) is not reported
    // again. Nothing without a handler (IsAssignedCheckpointVisible) or with cpeNone.
    virtual void AfterVScroll();

    // Records the focused item (the control's document also records the top-level one).
    virtual void AdjustFocus(Integer NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData, Integer TopLevelItemNo) {
        (void)TopLevelRVData; (void)TopLevelItemNo;
        FocusedItemNo = NewFocusedItemNo;
    }
    // The next (GoForward) or previous focusable item after ItemNo (-1: from the start or the
    // end): an item that takes the focus itself (TopLevelRVData this document, TopLevelItemNo
    // the item), or one that moves the focus into its own sub-documents. Hidden items are
    // skipped; -1 when none. A FocusedItemNo outside the items becomes -1.
    Integer GetNextFocusedItem(Integer ItemNo, bool GoForward, TCustomRVFormattedData*& TopLevelRVData,
        Integer& TopLevelItemNo);
    // The focused item (when it is one of the items; otherwise FocusedItemNo becomes -1) is told
    // to drop the focus.
    void ClearFocus();
    // Scrolls the rectangle (document coordinates) into view: horizontally to Left - a quarter
    // of the visible width when it sticks out; vertically to its bottom (plus the small step) or
    // top, unless it is taller than the view and covers it already.
    virtual void ShowRectangle(TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height);

    // Screen lines: a line starts at every draw item with FromNewLine; an item with
    // sub-documents (a table) counts as the lines of its sub-documents plus 2 (when they hold
    // any). Line numbers start at 1; a position that does not convert gives 0.
    //
    // The line of the item position in this document alone (nested documents not counted).
    Integer GetLineNo(Integer ItemNo, Integer ItemOffs);
    // The line of the item position counted from the start of RootRVData through every nested
    // document above this one. IsLineBegin: a position at a wrap point is on the next line.
    Integer GetLineNoEx(Integer ItemNo, Integer ItemOffs, TCustomRVData* RootRVData, bool IsLineBegin);
    // The lines from draw item 0 to DrawItemNo (-1: the last one), nested documents included;
    // BeforeItem: up to the draw item before it, plus its own line when it starts one.
    Integer GetLineCount(Integer DrawItemNo, bool BeforeItem);
    // The lines of all sub-documents of the item (0 without any).
    Integer GetItemLineCount(Integer ItemNo);
    // The position at the start of line LineNo of this document and the documents nested in it
    // (RVData receives the document); false when the lines run out, LineNo then keeps the
    // count of lines that remained.
    bool GetPositionAtLine(Integer& LineNo, TCustomRVData*& RVData, Integer& ItemNo, Integer& Offs);
    // The same inside the sub-documents of item ThisItemNo; the line after them is the end of
    // the item itself. False for an item without sub-documents.
    bool GetPositionInItem(Integer ThisItemNo, Integer& LineNo, TCustomRVData*& RVData, Integer& ItemNo,
        Integer& Offs);

    // Soft page breaks: where the pages of a paginated copy of the document start, for display.
    TRVSoftPageBreakList* SoftPageBreaks() { return GetSoftPageBreaks(); }
    // Takes the pagination of a print component: its paginated copy of this document and its
    // number of pages. The list is cleared (ClearSoftPageBreaks) and made again, empty, with an
    // entry for each of pages 2..PageCount; repainted when page breaks are shown.
    void AssignSoftPageBreaks(TCustomRVFormattedData* PaginatedData, Integer PageCount);
    // Records where page PageNo of PaginatedData starts (the list is made when missing): a page
    // that starts inside a multi-page item is recorded by that item, any other gets an entry.
    void AssignSoftPageBreak(TCustomRVFormattedData* PaginatedData, Integer PageNo);
    // Frees the list and has every item forget its own soft page breaks; false (and nothing
    // changes) while rvstPreserveSoftPageBreaks is set or when there is no list.
    bool ClearSoftPageBreaks();
    // Questions to a paginated copy of a document, answered by the paginated documents of
    // printing; a document that is not paginated has no pages: no page starts inside an item,
    // nothing is recorded, the first item of a page is -1 (offset 0, part -1).
    virtual bool IsComplexSoftPageBreak(Integer PageNo) {
        (void)PageNo;
        return false;
    }
    virtual void AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData) {
        (void)PageNo; (void)RVData;
    }
    virtual void GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem, Integer& ExtraData) {
        (void)PageNo;
        ItemNo = -1;
        OffsetInItem = 0;
        ExtraData = -1;
    }
    // ---- end of hyperlinks, checkpoints, focus, line numbers and soft page breaks

    // ---- search (fmxCRVFDataSearch.cpp)
    // Item offsets are caret offsets (1 before a text item's first character, 0 before and 1
    // after a non-text item). One search reads each item's text once and is linear in the
    // document.
    //
    // Searches the items for Str from the start position (SrchStart) down or up, into the
    // documents of items (table cells) in reading order; true when a match was reported
    // (DoTextFound). Without MatchCase both sides are upper-cased. WholeWord: a match must
    // begin at the search start or after a delimiter and end at the end of the searched text or
    // before a delimiter (TAB and the root properties' Delimiters). MultiItem: the text of
    // adjacent text and tab items of one displayed line is searched as one string (a tab item
    // is one TAB). FromStored: resume after the result stored in the root properties (in this
    // document or in a document nested in it). AStartItemNo >= 0: begin with the item after
    // (Down) or before that item. An empty Str or an empty document: false.
    bool SearchText(bool Down, bool MatchCase, bool WholeWord, bool FromStart, bool MultiItem, bool SmartStart,
        bool FromStored, const TRVUnicodeString& Str, Integer AStartItemNo = -1);
    // The item position where a search of this document begins: the first (last) shown item
    // with FromStart; else the stored result in this document or the selection (SmartStart:
    // its start moved one offset forward going down, its end one offset back going up;
    // otherwise the stored end or the selection's active end); else the first (last) item
    // visible on the screen. Going up from an item's end, Offs is its last offset plus 1.
    virtual void SrchStart(bool Down, bool FromStart, bool SmartStart, bool FromStored, Integer& strt, Integer& Offs);
    // Reports a match: the root events' OnTextFound (AText as the caller gave it), then, unless
    // the handler cleared DoDefault, the document returned by Edit selects it (SrchSelectIt).
    void DoTextFound(const TRVUnicodeString& AText, Integer AStartItemNo, Integer AStartOffs, Integer AEndItemNo,
        Integer AEndOffs, bool AInvert);
    // Selects a match from its start (anchor) to its end, or the other way round with Invert
    // (the active end at the match start), scrolls the anchor's draw item into view and raises
    // the selection events.
    virtual void SrchSelectIt(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs, bool Invert);
    // The body of SrchSelectIt; the anchor is scrolled into view when Show is set.
    void SelectFoundText(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs, bool Invert,
        bool Show);
    // The string helpers of the search, on prepared (case-converted) text. FindInString: the
    // 1-based position of the first occurrence of Pattern in S at or after position From (with
    // WholeWord the first whole-word one; an occurrence at From counts as a word start); 0 when
    // none. FindLastInString: the last occurrence, overlapping ones included; 0 when none.
    Integer SearchText_FindInString(const TRVUnicodeString& Pattern, const TRVUnicodeString& S, Integer From,
        bool WholeWord);
    Integer SearchText_FindLastInString(const TRVUnicodeString& Pattern, const TRVUnicodeString& S, bool WholeWord);
    // ---- end of search

    // ---- formatting snapshot (fmxCRVFDataSnapshot.cpp)
    // Writes the formatted layout: LastItemFormatted (32-bit integer), DocumentWidth,
    // DocumentHeight and TextWidth (32-bit floats), all little-endian, then the draw-item list
    // with the items' own formatting data. Unless printing, the selection is collapsed to the
    // start of item 0 while writing and put back afterwards, also when writing fails.
    virtual void SaveFormattingToStream(rtl::TStream* Stream);
    // Reads a snapshot written for the same items. LastItemFormatted must lie in
    // -1..ItemCount-1 and the three sizes must be finite; a damaged or short snapshot raises
    // rtl::EReadError (a wrong end marker of the draw-item list rtl::EAssertionFailed) and
    // leaves the document unformatted (ClearTemporal).
    virtual void LoadFormattingFromStream(rtl::TStream* Stream);
    // ---- end of formatting snapshot

    // ---- mouse input and selecting (fmxCRVFDataMouse.cpp)
    // The control passes its mouse events to its root document with X and Y in the control's
    // client coordinates; the editor's document overrides them and calls these as its inherited
    // behaviour. Draw-item offsets are caret offsets within the draw item. Selecting follows
    // the style sheet's SelectionMode and the line-selection margin (LineSelectCursor != -1).
    //
    // A press: ends a partial selection of another item, passes the press to the item under the
    // mouse, raises OnRVMouseDown, remembers a pressed link, then (left button, no double click,
    // no caret following the mouse, no drag pending) starts a drag of the selection when the
    // press hits it, or starts selecting by characters, words, paragraphs or lines.
    virtual void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y);
    // A move: drag detection (posts message 1040 to the control), the caret that follows the
    // mouse, extending a mouse selection, hover over hypertext and highlightable text, the
    // cursor, and the resize feedback.
    virtual void MouseMove(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y);
    // A release: ends a pending drag with a caret, finishes a mouse selection, passes the
    // release to the item, moves the focus, raises OnRVMouseUp and OnRVRightClick, and a jump
    // when a link was pressed and released on the same draw item with nothing selected.
    virtual void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y);
    // The mouse left the control: the item under it is told, the hover highlight ends.
    virtual void MouseLeave();
    // A double click at the current pointer position (DblClickAt in client coordinates).
    virtual void DblClick();
    // Selects the word at P (rvoDblClickSelectsWord) and raises OnRVDblClick.
    virtual void DblClickAt(const fmx::TPointF& P);
    // Widens the selection (of the chosen sub-document) to whole displayed paragraphs.
    virtual void TripleClick();
    // Whether the point (client coordinates plus scroll offsets) lies in the line-selection
    // margin: left of the left margin, or right of DocumentWidth - right margin in a
    // right-to-left document.
    bool IsAboveLineSelectMargin(TRVCoord X, TRVCoord Y);
    // Finds the draw item whose box holds the client point (X, Y) plus the scroll offsets into
    // LastDIMovedAbove (-1 when none); nothing while an item captures the mouse.
    void UpdateDrawItemUnderMouse(TRVCoord X, TRVCoord Y, TRVCoord HOffs, TRVCoord VOffs);
    // Moves the active end of the mouse selection to the point (client coordinates plus the
    // scroll offsets), snapping to words or paragraphs as FSelectingInfo says; true when the
    // selection changed.
    bool AdjustSelectionByMouse(TRVCoord X, TRVCoord Y);
    // The same for a selection of whole lines (and whole paragraphs in rvsmParagraph mode).
    bool AdjustLineSelectionByMouse(TRVCoord X, TRVCoord Y);
    // Whether the draw-item position lies strictly inside a word of a text draw item.
    bool IsInsideWord(Integer DrawItemNo, Integer DrawItemOffs);
    // The word around the draw-item position: WordStart is the offset of its first character,
    // WordEnd the offset after it.
    void GetWordBoundsInDrawItem(Integer DrawItemNo, Integer DrawItemOffs, Integer& WordStart, Integer& WordEnd);

    // The cursor shown over the control: a nested document passes it to its absolute root,
    // which keeps it (ControlCursor) when it differs; the control shows the root's value.
    virtual void SetCursor(TCursor Cursor);
    TCursor ControlCursor() const { return FControlCursor; }
    // Dragging the selection: root operations (a nested document converts the point to
    // absolute-root coordinates and asks the absolute root; the root answers here: nothing,
    // false, false). The points are document coordinates (scroll offsets added).
    virtual void SetClickCoords(TRVCoord X, TRVCoord Y);
    virtual bool CanStartDragging(TRVCoord X, TRVCoord Y);
    virtual bool IsDragAllowed();

    // Mouse capture by an item (a table whose border is dragged): LastDIMovedAbove moves to the
    // item's first draw item unless it already is one of the item's; Left and Top receive that
    // draw item's Left and transformed top.
    void SetMouseCapture(TCustomRVItemInfo* Item, TRVCoord& Left, TRVCoord& Top);
    void ReleaseMouseCapture(TCustomRVItemInfo* Item);
    // Forgets the item being destroyed as the capturing item, the active item and the last
    // raised checkpoint, then destroys it.
    void DestroyItem(TCustomRVItemInfo* Item, bool Clearing) override;

    // Resize feedback drawn so that drawing it twice erases it. A callback is identified by
    // Token (an address its installer chooses: the same token for the same handler), since
    // callbacks themselves cannot be compared.
    void AssignXorDrawing(TRVFMXCanvas* RVCanvas, TRVXorDrawingEvent Event, const void* Token);
    // Removes the callback only when Token is the installed one, erasing drawn feedback first
    // (unless the control is being destroyed).
    void UnAssignXorDrawing(TRVFMXCanvas* RVCanvas, const void* Token);
    bool UsingThisXorDrawing(const void* Token) const;
    // Erases drawn feedback; answers whether it was drawn.
    bool ClearXorDrawing(TRVFMXCanvas* RVCanvas);
    // Draws (toggles) the feedback at MouseX, MouseY on RVCanvas, or on the control's canvas
    // when RVCanvas is null.
    void DoXorDrawing(TRVFMXCanvas* RVCanvas);
    virtual void XorDrawing(TRVFMXCanvas* RVCanvas);
    // Stores the client point as document coordinates in MouseX, MouseY and draws there.
    void XorDrawingEx(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas);
    // Ends an item's resizing: removes the feedback, releases the capture and shows the normal
    // cursor; false when nothing was being resized.
    virtual bool CancelResize();

    // The pointer position in the client coordinates of Control (the platform pointer
    // converted with the control's ScreenToClient; (0, 0) without a control).
    void GetMouseClientCoords(rtl::TObject* Control, TRVCoord& X, TRVCoord& Y);

    // The token of the installed feedback callback (null with none).
    const void* FXORDrawingToken = nullptr;
    // The cursor the control shows (kept by the root).
    TCursor FControlCursor = crDefault;
    // ---- end of mouse input and selecting

private:
    bool ShowsHiddenText();
    // The raw hidden test (style or flag) without the options and the list-marker rule.
    bool IsItemHiddenRaw(TCustomRVItemInfo* Item);
    // Whether every item after ItemNo up to the next line start is skipped (list markers on the
    // way are skipped exactly when what follows them is, so they do not decide).
    bool IsRestOfLineHidden(Integer ItemNo);
    bool IsSkipped(Integer ItemNo, bool ShowHidden);
    Integer PrevShown(Integer ItemNo, bool ShowHidden);
    // The displayed-start test; Para chooses paragraph starts over line starts.
    bool IsNonHiddenStart(Integer ItemNo, bool Para);
    void ExpandToNonHidden(Integer& StartItemNo, Integer& EndItemNo, bool Para);
    // While CalculateDocWidthNeeded runs: text in wrapping paragraphs needs no width of its own.
    bool FMinWidthTextCut = false;
    // While a formatting pass runs: no text item is hidden (no text style hides its text and no
    // style template chooses a style), so the hidden test of a text item has nothing to look up.
    bool FNoHiddenText = false;
    bool CanTextBeHidden();
    // While a formatting pass runs: hidden items are not shown, yet no item is skipped (nothing
    // is hidden and no list marker ends its line), so every shown item is the one next to it
    // and the hidden tests look at no other item.
    bool FNoneSkipped = false;
    // While FNoneSkipped: the last item GetNonHiddenParaNo walked from and its answer.
    struct {
        Integer ItemNo = -1;
        Integer ParaNo = -1;
    } FParaAsked;
    // Whether any item would be skipped with hidden items not shown.
    bool IsAnyItemSkipped();
};

// A formatted document that its owner places inside its own area (the document of a table row's
// cell, a printed header, footer, note or cell): no margins and no minimal or maximal text width
// of its own (the owner's layout gives its width), and nothing to scroll. TBase is
// TCustomRVFormattedData or a class derived from it; its constructors are inherited.
template <class TBase>
class TRVOwnerPlacedRVData : public TBase {
public:
    using TBase::TBase;
    Integer GetLeftMargin() override { return 0; }
    Integer GetRightMargin() override { return 0; }
    Integer GetTopMargin() override { return 0; }
    Integer GetBottomMargin() override { return 0; }
    Integer GetMinTextWidth() override { return 0; }
    Integer GetMaxTextWidth() override { return 0; }
    void ScrollTo(TRVCoord Y, bool Redraw) override { (void)Y; (void)Redraw; }
    void HScrollTo(TRVCoord X) override { (void)X; }
};

// Shows the drop caret of Doc's control when Doc holds it (or, unless InOwner, wherever it is):
// a rectangle 3 wide from X - 1, as high as the caret, in absolute-root coordinates. Nothing
// without a caret record or without a document holding the caret.
void RVShowDragDropCaret(TCustomRVFormattedData* Doc, bool InOwner);

// ---------------------------------------------------------------- painting switches

// Plain globals of the engine, fixed at start-up (nothing in the program changes them).
// Which special marks are drawn when special characters are shown: RVVisibleSpecialCharacters
// (foundation/fmxRVStrFuncs.h), all eight members on.
extern bool SpecialMarksInPrintSimulation;  // false: print simulation shows no special marks
// false: no space is appended to a text draw item that ends at a wrap inside its item.
extern bool WrapSpaceMarkEnabled;
extern bool PlaceholdersAlwaysShown;        // false: placeholders only when active or marks shown
// false: a paragraph end is drawn as U+00B6 and a line break as U+21B5; true: U+21B5 and U+2193.
extern bool ArrowStyleParagraphMarks;

// The state of one PaintTo call, shared by its steps (fmxCRVFDataPaint.cpp and
// fmxCRVFDataPaintMarks.cpp); nothing of it outlives the call.
struct TRVPaintCallState {
    TRVPaintCallState();
    ~TRVPaintCallState();
    TRVPaintCallState(const TRVPaintCallState&) = delete;
    TRVPaintCallState& operator=(const TRVPaintCallState&) = delete;
    // ---- arguments
    TRVFMXCanvas* Canvas = nullptr;
    bool StrictTop = false, StrictBottom = false, InplaceOnMainCanvas = false, PrintMode = false;
    bool UseWordPainters = false, ForMetafile = false, NoMetafiles = false;
    TRVCoord ExtraXOffs = 0, ExtraYOffs = 0;
    Integer MinDItemNo = 0, MaxDItemNo = -1;
    TRVPaintItemPart* MinItemPart = nullptr;
    TRVPaintItemPart* MaxItemPart = nullptr;
    // ---- gathered at the start
    TRVStyle* Style = nullptr;
    TRVGraphicInterface* GI = nullptr;
    rtl::TObject* Control = nullptr;
    TRVColorMode ColorMode = rvcmColor;
    bool DarkMode = false;
    float PixelsPerInch = 96;
    TRVCoord LeftMargin = 0, RightMargin = 0, MaxTextWidth = 0, MinLineWidth = 1;
    // The reference canvas: the drawing canvas itself, or one made for the call (owned).
    TRVFMXCanvas* RefCanvas = nullptr;
    std::unique_ptr<TRVFMXCanvas> OwnRefCanvas;
    Integer SelStartNo = -1, SelEndNo = -1, SelStartOffs = 0, SelEndOffs = 0;  // normalised
    bool ClipMode = false;
    fmx::TRectF DocClip, LocalClip;
    TRVCoord XShift = 0, YShift = 0;
    TRVTextDrawStates TextDrawStates;
    Integer ItemDrawStates = 0;
    bool ShowSpecial = false;
    TRVColor SelColor = 0;
    bool Translucent = false;
    Byte SelAlpha = 255;
    bool CompletelySelected = false;  // rvstCompletelySelected
    bool LineSelection = false;       // rvssLines with a selection
    std::unique_ptr<TRVFMXCoordList> TransformedY;
    // ---- running
    Integer First = -1, Last = -1;
    Integer CurPara = 0;
    Integer LastTextStyle = -1;
    TRVBiDiMode LastParaBiDi = rvbdUnspecified, TextBiDi = rvbdUnspecified;
    bool Hover = false, LastHover = false;
    TRVCoord LineTop = 0, LineBottom = 0;
    bool PlaceholderPass = false;
};
