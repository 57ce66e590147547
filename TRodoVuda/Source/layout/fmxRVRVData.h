// The root document of a viewer control. TRodoVudaRVData is the document data that a control
// (TCustomRodoVuda) owns as its RVData: the top of the control's tree of documents (table cells,
// notes, headers and footers hang below it). It answers what formatting, painting and
// interaction ask about the document's environment from its control (sizes, margins, scroll
// offsets, canvas, style sheet, colour, background, options, flags), turns the engine's
// notifications into the control's events, and owns what exists once per control document: the
// root properties and events, the font metrics cache, the sequence, list-marker and print-field
// lists.
//
// The root test: most answers come from the control only while its Flags contain rvflRoot (its
// own document); otherwise the data answers as a formatted document does. Operations marked
// "always" skip the test.
#pragma once

#include <memory>

#include "fmx/DragDrop.h"
#include "layout/fmxRVAnimate.h"
#include "layout/fmxRVCtrlData.h"
#include "layout/fmxRVSmartPopup.h"

class TCustomRodoVuda;
class TRVFontInfoCache;
namespace fmx { class TTextService; }

// What a deferred viewer event is (a record posted with message 1039 and handled by the control).
enum TRVEventType : Byte {
    rvetRVDblClick, rvetJump, rvetRVMouseUp, rvetRVMouseDown, rvetClick, rvetDblClick, rvetTripleClick,
    rvetMouseMove, rvetDragDrop, rvetEndDrag, rvetTap, rvetLongTap
};

// The record posted with a deferred viewer event; the control that receives it frees it.
class TRVMessageData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVMessageData"; }
    TRVEventType Event = rvetClick;
};

// A hypertext jump: id is the jump's number.
class TRVJumpMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVJumpMessageData"; }
    Integer id = 0;
};

// The further records of deferred events (each holds only data; the poster fills it).
class TRVClickMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVClickMessageData"; }
};
class TRVTripleClickMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVTripleClickMessageData"; }
};
// A double click on a word (the word and its style number).
class TRVDblClickMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVDblClickMessageData"; }
    TRVUnicodeString ClickedWord;
    Integer StyleNo = 0;
};
class TRVMouseMoveMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVMouseMoveMessageData"; }
    Integer ItemNo = -1;
    float X = 0, Y = 0;
    fmx::TShiftState Shift;
};
class TRVMouseUpDownMessageData : public TRVMouseMoveMessageData {
public:
    String ClassName() const override { return u"TRVMouseUpDownMessageData"; }
    fmx::TMouseButton Button = fmx::mbLeft;
};
// A drop: the point and what was dropped.
class TRVDNDMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVDNDMessageData"; }
    float X = 0, Y = 0;
    fmx::TDragObject Data;
};
// A gesture at a point (a long tap).
class TRVGestureMessageData : public TRVMessageData {
public:
    String ClassName() const override { return u"TRVGestureMessageData"; }
    fmx::TPointF Pt;
};

// The message number of deferred viewer events.
inline constexpr Cardinal RVMSG_POSTEDEVENT = 1039;

// Properties of the control and of its document parameters that the editor changes by number
// (TCustomRodoVuda::SetIntProperty and its siblings).
enum TRVIntProperty : Byte {
    rvipLeftMargin, rvipRightMargin, rvipTopMargin, rvipBottomMargin, rvipMaxTextWidth, rvipMinTextWidth,
    rvipBackgroundStyle, rvipColor, rvipBiDiMode, rvipDPUnits, rvipDPOrientation, rvipDPTitlePage,
    rvipDPFacingPages, rvipDPMirrorMargins
};
enum TRVStrProperty : Byte { rvspDPTitle, rvspDPAuthor, rvspDPComments };
enum TRVFloatProperty : Byte {
    rvfpDPLeftMargin, rvfpDPRightMargin, rvfpDPTopMargin, rvfpDPBottomMargin, rvfpDPHeaderY, rvfpDPFooterY
};

// The drag threshold: a drag starts when the pointer moved at least half of this rectangle
// (rounded up) away from the press point on either axis: 4 × 4 pixels, the usual desktop drag
// rectangle.
inline constexpr Integer RVSystemDragWidth = 4, RVSystemDragHeight = 4;

class TRodoVudaRVData : public TRVControlData {
public:
    // The root properties and root events are made here, for the control ARodoVuda (not owned).
    explicit TRodoVudaRVData(TCustomRodoVuda* ARodoVuda);
    // Lists and the font cache, then the items (inherited), then the root events and properties.
    ~TRodoVudaRVData() override;
    String ClassName() const override { return u"TRodoVudaRVData"; }

    TCustomRodoVuda* RodoVuda() const { return FRodoVuda; }
    // The root events for a control. A constructor cannot reach a descendant's override, so a
    // descendant with its own root events class replaces them by calling ReplaceRootEvents at the
    // end of its constructor.
    virtual std::unique_ptr<TRVDataRootEvents> CreateRootEvents(TCustomRodoVuda* AOwner);
    void ReplaceRootEvents() { FRootEvents = CreateRootEvents(FRodoVuda); }

    // ---- document settings
    TRVDataRootProperties* GetRootProperties() override;
    TRVDataRootEvents* GetRootEvents() override;
    TRVOptions GetOptions() override;
    void SetOptions(TRVOptions Value) override;
    TRVFlags GetFlags() const override;
    void SetFlags(TRVFlags Value) override;
    rtl::TObject* GetParentControl() override;
    bool CanLoadLayout() const override { return true; }
    Integer GetMaxLength() override;
    bool GetWordWrap() override;
    TRVColor GetColor() override;
    TRVStyle* GetRVStyle() override;
    TRVCustomRTFReaderProperties* GetRTFProperties() override;
    TRVBiDiMode GetBiDiMode() override;
    rtl::TCollection* GetDocObjects() override;
    TRVUnicodeString GetNoteText() override;
    TRVDocParameters* GetDocParameters(bool AllowCreate) override;
    // Hand the document over to the root properties as the header (footer) of the kind.
    void SetHeader(TCustomRVData* RVData, TRVHFType HeaderType);
    void SetFooter(TCustomRVData* RVData, TRVHFType FooterType);

    // ---- sizes, margins, scrolling
    TRVCoord GetWidth() override;
    TRVCoord GetHeight() override;
    TRVCoord GetAreaWidth() override;
    TRVCoord GetAreaHeight() override;
    TRVCoord GetFullDocumentHeight() override;
    Integer GetLeftMargin() override;
    Integer GetRightMargin() override;
    Integer GetTopMargin() override;
    Integer GetBottomMargin() override;
    Integer GetMinTextWidth() override;
    Integer GetMaxTextWidth() override;
    TRVCoord GetVSmallStep() override { return 1; }
    void AdjustVScrollUnits() override {}
    TRVCoord GetHOffs() override;
    // The vertical scroll position less GetRVDataExtraVOffs.
    TRVCoord GetVOffs() override;
    // Free space above a document shorter than the control: none for tlTop, half of it for
    // tlCenter, all of it for tlBottom; never negative.
    TRVCoord GetRVDataExtraVOffs() override;
    // The position of the control's content layout, (0, 0) without one (the platform scroll box
    // has none, so the document starts at the control's corner).
    void GetOrigin(TRVCoord& ALeft, TRVCoord& ATop) override;
    void GetOriginEx(TRVCoord& ALeft, TRVCoord& ATop) override;
    void AdjustFromClientCoordinates(TRVCoord& X, TRVCoord& Y) override;
    void AdjustToClientCoordinates(TRVCoord& X, TRVCoord& Y) override;
    // The scroller's UpdateScrollBars with the size.
    void SetDocumentAreaSize(TRVCoord AWidth, TRVCoord AHeight, bool UpdateH, bool AllowEvents) override;
    // Nothing while rvstNoScroll is set.
    void ScrollTo(TRVCoord Y, bool Redraw) override;
    void HScrollTo(TRVCoord X) override;
    bool HasAutoHideScrollBars() override;
    bool OnlyVScrollBarVisible() override;

    // ---- canvas, style, background, cursor
    fmx::TCanvas* GetCanvas() override;
    fmx::TCanvas* GetFormatCanvasEx(fmx::TCanvas* DefCanvas) override;
    TRVBackgroundProperties* GetBackground() override;
    TCursor GetNormalCursor() override;
    TCPEventKind GetCPEventKind() override;

    // ---- in-place editor and chosen sub-document
    rtl::TObject* GetInplaceEditor() override;
    void DestroyInplace() override;
    TCustomRVData* GetChosenRVData() override;
    TCustomRVItemInfo* GetChosenItem() override;
    void AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) override;
    void SilentReplaceChosenRVData(TCustomRVFormattedData* RVData) override;
    // Nothing while already unassigning (rvstUnAssigningChosen).
    void UnassignChosenRVData(TCustomRVData* RVData) override;

    // ---- events of the control
    bool IsAssignedRVMouseUp() override;
    bool IsAssignedRVMouseDown() override;
    bool IsAssignedRVRightClick() override;
    bool IsAssignedJump() override;
    bool IsAssignedRVDblClick() override;
    bool IsAssignedCheckpointVisible() override;
    void DoRVMouseMove(Integer id) override;
    void DoRVMouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoRVMouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, Integer ItemNo, TRVCoord X, TRVCoord Y) override;
    void DoRVRightClick(const TRVUnicodeString& ClickedWord, Integer StyleNo, TRVCoord X, TRVCoord Y) override;
    void DoRVDblClick(const TRVUnicodeString& ClickedWord, Integer StyleNo) override;
    void DoCheckpointVisible(TCheckpointData CheckpointData) override;
    void DoGetItemCursor(TCustomRVFormattedData* RVData, Integer ItemNo, TCursor& Cursor) override;
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData) override;
    void ControlAction2(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, rtl::TObject* Control) override;
    void AfterAddStyle(TCustomRVInfo* StyleInfo) override;
    void DoStyleTemplatesChange() override;
    void DoBeforeSaving() override;
    // Posts the jump (message 1039 with a TRVJumpMessageData) to the control of the absolute
    // root, so that OnJump never runs inside the mouse handler.
    void DoJump(Integer id) override;
    // Root: OnSelect, unless the control is being destroyed or the select notification is locked.
    void DoSelect() override;
    // The item's own hint, then OnItemHint; UpperRVDataHint when that leaves it empty.
    TRVUnicodeString GetItemHint(TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& UpperRVDataHint) override;
    void SetControlHint(const TRVUnicodeString& Hint) override;

    // ---- clearing
    // Clears the items; for the root, the thumbnail cache first and the control's clear
    // handlers last.
    void Clear() override;

    // ---- per-document lists (root: own, created on request)
    TRVSeqList* GetSeqList(bool AllowCreate) override;
    TRVMarkerList* GetMarkers(bool AllowCreate) override;
    rtl::TList* GetPrintFieldList(bool AllowCreate) override;
    void DestroySeqList() override;
    void DestroyMarkers() override;
    void DestroyPrintFieldList() override;

    // ---- RVF reading
    // The style mappings of one load live in the root properties, counted by reference
    // (TCustomRVData::InitStyleMappings / DoneStyleMappings). With rvstRVFUsesUnits the read
    // data takes the style sheet's units; SetRVFUseUnits adds or removes that state.
    void SetRVFUseUnits(bool Val);

    // ---- font metrics cache
    // Frees the kept cache and keeps a new one over AFormatRVCanvas (nothing without a style
    // sheet or canvas).
    void CreateFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas) override;
    // The kept cache, else a new one that RVData owns (its DestroyFontInfoCache frees it).
    TRVFontInfoCache* GetFontInfoCache(bool AToFormatCanvas, TRVFMXCanvas* AFormatRVCanvas,
        TCustomRVFormattedData* RVData) override;
    // Forgets the kept cache when Cache is it, then frees it as the base does.
    void DestroyFontInfoCache(TRVFontInfoCache*& Cache) override;
    TRVFontInfoCache* KeptFontInfoCache() const { return FFontInfoCache; }

    // ---- animation (fmxRodoVudaAnimation.cpp)
    // Root: whether the control's AnimationMode is not rvaniDisabled.
    bool AllowAnimation() override;
    // Root: the animated backgrounds of the list are reset.
    void ResetAniBackground() override;
    // Root: the list (made on demand) takes Animator, which it frees and leaves nil when full;
    // the control's animation starts when it is playing.
    void InsertAnimator(TRVAnimator*& Animator) override;
    bool PlayingAnimation() const { return FPlayingAnimation; }
    void SetPlayingAnimation(bool Value) { FPlayingAnimation = Value; }
    // The animators of the root document (nil until the first one).
    TRVAnimatorList* AnimatorList() const { return FAnimatorList.get(); }
    // Frees every animator of the list, then the list.
    void FreeAnimatorList();
    // ---- end of animation

    // ---- dragging
    // The press point for the drag threshold.
    void SetClickCoords(TRVCoord X, TRVCoord Y) override;
    // Whether (X, Y) lies at least half the system drag rectangle (rounded up) from the press.
    bool CanStartDragging(TRVCoord X, TRVCoord Y) override;
    // Unless rvoDisallowDrag.
    bool IsDragAllowed() override;
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override { return nullptr; }
    bool CanResizeItems() override { return false; }
    // Corrects a tapped position (the editor moves it); nothing here.
    virtual void AdjustTapPosition(TCustomRVFormattedData*& RVData, Integer& ItemNo, Integer& Offs) {
        (void)RVData; (void)ItemNo; (void)Offs;
    }

    // ---- the optional scaled view (never supplied in this system)
    rtl::TObject* GetScaleRodoVudaInterface() override;

    // ---- live spelling
    // ---- end of live spelling

    // ---- selection handles
    // Makes document-drawn handles in the root properties, unless they exist or the framework
    // handles are valid; unless EvenForEmptySelection, only for a selection in the top-level
    // chosen document.
    void CreateSelectionHandles(bool EvenForEmptySelection);
    // Places the framework handles (in caret mode for an editor's empty selection when
    // AllowCaretMoveMove), else positions the document-drawn handles, else hides them.
    void UpdateSelectionHandles(bool EvenForEmptySelection, bool AllowCaretMoveMove);
    // Root: the root properties' framework handles, made with the control's selection points on
    // first use; otherwise the absolute root's.
    TRVFMXSelectionHandles* GetFMXSelectionHandles() override;
    // Root, after a touch press: places valid framework handles, else makes and places the
    // document-drawn ones.
    void CreateSelectionHandlesAfterMultiTap() override;
    // The framework handles follow the scrolled view.
    void AfterHScroll() override;
    void AfterVScroll() override;
    // A touch tap at APoint (absolute framework coordinates) collapses the selection there.
    void DoTap(const fmx::TPointF& APoint);
    // The editor's text service, told when a touch selection begins and ends (none here).
    virtual fmx::TTextService* GetTouchTextService() { return nullptr; }
    // ---- end of selection handles

    // ---- touch and smart popup
    // The smart popup button (owned; null while none is shown).
    TRVSmartPopupButton* SmartPopupButton() const { return FSmartPopupButton.get(); }
    // Takes Value as the button (a previous one is freed).
    void SetSmartPopupButton(std::unique_ptr<TRVSmartPopupButton> Value);
    void FreeSmartPopupButton();
    // Places the button at the corner of its item's last draw item that its Position names,
    // kept inside the document area; frees it when the item has no draw item. Nothing without a
    // button or its document, or during a partial reformatting.
    void SetSmartPopupCoords();
    // When the button belongs to RVData's source document: its item is found again if it moved,
    // and the button placed.
    void AdjustSpecialControlsCoords(TCustomRVFormattedData* RVData) override;
    // Repaints the button when there is one.
    void RepaintSmartPopup();
    // ---- end of touch and smart popup

protected:
    // Whether the control's flags contain rvflRoot.
    bool IsRoot() const;

    std::unique_ptr<TRVDataRootProperties> FRootProperties;
    std::unique_ptr<TRVDataRootEvents> FRootEvents;
    TCustomRodoVuda* FRodoVuda;
    // Owned; freed with DestroyFontInfoCache or the document.
    TRVFontInfoCache* FFontInfoCache = nullptr;
    TRVCoord FClickX = 0, FClickY = 0;
    std::unique_ptr<rtl::TList> FPrintFieldList;
    std::unique_ptr<TRVSeqList, TRVSeqListDeleter> FSeqList;
    std::unique_ptr<TRVMarkerList, TRVMarkerListDeleter> FMarkers;
    // ---- fields of live spelling
    // ---- fields of selection handles
    // ---- fields of touch and smart popup
    std::unique_ptr<TRVSmartPopupButton> FSmartPopupButton;
    // ---- fields of animation
    bool FPlayingAnimation = false;
    std::unique_ptr<TRVAnimatorList> FAnimatorList;
};
