// The viewer control: a scrollable, read-only document control that owns one root document
// (TRodoVudaRVData), refers to a style sheet and exposes the document engine through
// properties, operations and events. TRodoVuda is the same class under its published name.
//
// Construction order, property defaults and the small property handlers live in
// fmxRodoVuda.cpp; building, formatting and item access in fmxRodoVudaBuild.cpp; the document
// area (the child the document is painted on) and the Document property in
// fmxRodoVudaDocArea.cpp.
#pragma once

#include <functional>
#include <memory>

#include "document/fmxCRVData.h"
#include "document/fmxRVBack.h"
#include "fmx/Loupe.h"
#include "fmx/Menus.h"
#include "fmx/SelectionPoint.h"
#include "fmx/Timer.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVMessages.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVCtrlData.h"
#include "layout/fmxRVLoadTypes.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRVScroll.h"

class TCustomRodoVuda;
class TRodoVudaRVData;
class TRVDataRootEventsEx;
class TRVCustomWordEnumThread;

// When live spelling starts: by the application, or after every change of the document.
enum TRVLiveSpellingMode : Byte { rvlspManualStart, rvlspOnChange };
// Whether pictures are animated: never, when the application starts it, after every Format.
enum TRVAnimationMode : Byte { rvaniDisabled, rvaniManualStart, rvaniOnFormat };
// Options of the control's text search (SearchText), each the flag of the same name of the
// document search.
enum TRVSearchOption : Byte {
    rvsroMatchCase, rvsroDown, rvsroWholeWord, rvsroFromStart, rvsroMultiItem, rvsroSmartStart, rvsroFromStored
};
using TRVSearchOptions = rtl::TSet<TRVSearchOption, 7>;

// The class of a control's root document: how to make one for a control and how to free it.
// The pair lets this header name the root document's class without its declaration.
struct TRodoVudaRVDataClass {
    TRodoVudaRVData* (*Create)(TCustomRodoVuda* AOwner) = nullptr;
    void (*Free)(TRodoVudaRVData* Data) = nullptr;
};
// The control's hold on its root document, freed through its class.
using TRodoVudaRVDataPtr = std::unique_ptr<TRodoVudaRVData, void (*)(TRodoVudaRVData*)>;

// ---- event types of the control (Sender first, as the application sees them)
using TJumpEvent = std::function<void(rtl::TObject* Sender, Integer id)>;
using TRVPaintEvent = std::function<void(TCustomRodoVuda* Sender, fmx::TCanvas* ACanvas, bool Prepaint)>;
using TRVSpellingCheckEvent =
    std::function<void(TCustomRodoVuda* Sender, const TRVUnicodeString& AWord, Integer StyleNo, bool& Misspelled)>;
using TRVLoadCustomFormatEvent = std::function<void(TCustomRodoVuda* Sender, rtl::TStream* Stream, bool& DoDefault)>;
using TRVMouseMoveEvent = std::function<void(rtl::TObject* Sender, Integer id)>;
using TRVMouseEvent = std::function<void(TCustomRodoVuda* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift,
    Integer ItemNo, float X, float Y)>;
using TRVDblClickEvent = std::function<void(TCustomRodoVuda* Sender, const TRVUnicodeString& ClickedWord, Integer Style)>;
using TRVRightClickEvent = std::function<void(TCustomRodoVuda* Sender, const TRVUnicodeString& ClickedWord,
    Integer Style, float X, float Y)>;
using TRVGetItemCursorEvent =
    std::function<void(TCustomRodoVuda* Sender, TCustomRVData* ARVData, Integer AItemNo, TCursor& ACursor)>;
using TRVCheckpointVisibleEvent = std::function<void(TCustomRodoVuda* Sender, TCheckpointData CheckpointData)>;
using TRVItemHintEvent = std::function<void(TCustomRodoVuda* Sender, TCustomRVData* RVData, Integer ItemNo,
    TRVUnicodeString& HintText)>;
using TRVControlActionEvent = std::function<void(TCustomRodoVuda* Sender, TRVControlAction ControlAction,
    Integer ItemNo, fmx::TControl*& ctrl)>;
using TRVItemActionEvent = std::function<void(TCustomRodoVuda* Sender, TRVItemAction ItemAction,
    TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData)>;
using TRVAddStyleEvent = std::function<void(TCustomRodoVuda* Sender, TCustomRVInfo* StyleInfo)>;
using TRVSmartPopupClickEvent = std::function<void(TCustomRodoVuda* Sender, fmx::TControl* Button)>;
// The framework's key events of the control (the framework's TControl has none of its own).
using TKeyEvent = std::function<void(rtl::TObject* Sender, Word& Key, char16_t& KeyChar, fmx::TShiftState Shift)>;

// Format of a document exchanged as one value through the Document property.
enum TRVDBFieldFormat : Byte { rvdbRVF, rvdbRTF, rvdbDocX, rvdbText, rvdbHTML, rvdbMarkdown };

// The object behind a control's Document property: the settings for exchanging the whole
// document as one value, and copying the document of another control on assignment.
class TRVDocumentProperty : public rtl::TPersistent {
public:
    TRVDocumentProperty(TCustomRodoVuda* AOwner, bool AIsStored)
        : FOwner(AOwner), FIsStored(AIsStored), FIsStoredDefault(AIsStored) {}
    String ClassName() const override { return u"TRVDocumentProperty"; }
    TCustomRodoVuda* Owner() const { return FOwner; }
    // Null clears the owner's document. Another document property: its settings (not
    // CheckEquality, not AllowMarkdown) are copied; then, unless both have the same owner or
    // either owner has no style sheet, the other owner's document is copied through RVF and
    // this owner formats it (not while printing). Anything else goes to the registered
    // assigners, else to the inherited assignment (an unsupported-assignment error).
    void Assign(const rtl::TPersistent* Source) override;
    // The registered assigners, else the inherited assignment.
    void AssignTo(rtl::TPersistent* Dest) const override;

    TRVDBFieldFormat FieldFormat() const { return FFieldFormat; }
    void SetFieldFormat(TRVDBFieldFormat Value) { FFieldFormat = Value; }
    TRVCodePage CodePage() const { return FCodePage; }
    void SetCodePage(TRVCodePage Value) { FCodePage = Value; }
    bool AutoDeleteUnusedStyles() const { return FAutoDeleteUnusedStyles; }
    void SetAutoDeleteUnusedStyles(bool Value) { FAutoDeleteUnusedStyles = Value; }
    bool CheckEquality() const { return FCheckEquality; }
    void SetCheckEquality(bool Value) { FCheckEquality = Value; }
    bool IgnoreEscape() const { return FIgnoreEscape; }
    void SetIgnoreEscape(bool Value) { FIgnoreEscape = Value; }
    bool AllowMarkdown() const { return FAllowMarkdown; }
    void SetAllowMarkdown(bool Value) { FAllowMarkdown = Value; }
    bool IsStored() const { return FIsStored; }

    // ---- steps for descendants that load a document into the owner from an outside value
    // The owner's ClearAll, DoDeleteUnusedStyles, no background graphic with rvfoLoadBack,
    // then OnNewDocument.
    void DoBeforeLoading();
    // OnLoadDocument.
    void DoAfterLoading();
    // With AutoDeleteUnusedStyles, or for the RTF, DOCX and HTML formats: the owner's
    // DeleteUnusedStyles for text, paragraph and list styles.
    void DoDeleteUnusedStyles();
    // The owner's DoFormat unless it is being destroyed.
    void FormatOwner();

private:
    TCustomRodoVuda* FOwner;
    TRVDBFieldFormat FFieldFormat = rvdbRVF;
    TRVCodePage FCodePage = -1;
    bool FIsStored;
    bool FIsStoredDefault;
    bool FAutoDeleteUnusedStyles = false;
    bool FCheckEquality = false;
    bool FIgnoreEscape = false;
    bool FAllowMarkdown = false;
};

// Converts between a document property and objects of other kinds; each operation answers
// whether it handled the pair.
class TRVDocumentPropertyAssigner : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDocumentPropertyAssigner"; }
    virtual bool AssignDocumentTo(TRVDocumentProperty* Doc, rtl::TPersistent* Dest) = 0;
    virtual bool AssignToDocument(TRVDocumentProperty* Doc, const rtl::TPersistent* Source) = 0;
};

// The assigners asked in registration order (not owned); one process-wide list.
class TRVDocumentPropertyAssignerList : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVDocumentPropertyAssignerList"; }
    void RegisterAssigner(TRVDocumentPropertyAssigner* Value);
    void UnregisterAssigner(TRVDocumentPropertyAssigner* Value);
    // True when an assigner handled the pair (the first that does ends the search).
    bool AssignDocumentTo(TRVDocumentProperty* Doc, rtl::TPersistent* Dest);
    bool AssignToDocument(TRVDocumentProperty* Doc, const rtl::TPersistent* Source);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TRVDocumentPropertyAssigner*> FItems;
};
TRVDocumentPropertyAssignerList& RVDocumentPropertyAssigners();

// What a spell checker asks of a viewer control (TCustomRodoVuda implements it; the live-spelling
// thread of spelling/ drives it).
// {3528EB7E-6953-4F3E-90F3-FCE7A1F2BDF7}
class IRVLiveSpell {
public:
    virtual ~IRVLiveSpell() = default;
    virtual void ClearLiveSpellingResults() = 0;
    virtual void LiveSpellingValidateWord(const TRVUnicodeString& AWord) = 0;
    virtual void SetSpellingCheckEvent(TRVSpellingCheckEvent Event) = 0;
    virtual bool IsSpellingCheckEventAssigned() = 0;
    virtual void StartLiveSpelling() = 0;
};

class TCustomRodoVuda : public TRVScroller, public IRVLiveSpell {
public:
    // Construction in the fixed order: scroller, root document (GetDataClass), defaults, the
    // background properties, size 100 x 40, flags and options, the Document property, the
    // built-in context menu, and the handlers of the posted messages 1039, 1040 and 1045.
    TCustomRodoVuda();
    // Handlers removed from the message queue, timers and the background freed, the document
    // cleared, the root document freed, then the rest.
    ~TCustomRodoVuda() override;
    TCustomRodoVuda(const TCustomRodoVuda&) = delete;
    TCustomRodoVuda& operator=(const TCustomRodoVuda&) = delete;
    String ClassName() const override { return u"TCustomRodoVuda"; }

    // ---- public fields
    // The root document (owned). Its class comes from the data class the control was made with
    // (GetDataClass of the most derived control).
    TRodoVudaRVDataPtr RVData{nullptr, nullptr};
    // Engine flags; a new control has rvflUseJumps, rvflTrim, rvflRoot, rvflCanUseCustomPPI and
    // rvflCanProcessGetText.
    TRVFlags Flags;
    // Image counter kept for the writers.
    Integer imgSaveNo = 0;
    // Set by an application's picture-import handler for a picture it could not read.
    bool CurPictureInvalid = false;
    // The auto-scroll timer runs (mouse input).
    bool ScrollTimerActive = false;
    // Auto-scroll steps set by mouse moves.
    Integer VScrollDelta = 0, HScrollDelta = 0;

    // ---- options
    // The options a new control has.
    static TRVOptions DefaultOptions();
    TRVOptions Options() const { return FOptions; }
    void SetOptions(TRVOptions Value) { FOptions = Value; }
    // Boolean views of rvoAllowSelection and rvoSingleClick.
    bool AllowSelection() const { return FOptions.Contains(rvoAllowSelection); }
    void SetAllowSelection(bool Value);
    bool SingleClick() const { return FOptions.Contains(rvoSingleClick); }
    void SetSingleClick(bool Value);

    // ---- properties kept in the control
    // The style sheet (not owned; the control listens for its destruction).
    TRVStyle* Style() const { return FStyle; }
    // Raises OnBeforeRVStyleChanged (a style was set) and OnAfterRVStyleChanged (the new one is
    // not null), applies the default selection fill and repaints with rvoFormatInvalidate.
    virtual void SetStyle(TRVStyle* Value);
    // 0: the style sheet's colour is used.
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor Value);
    // Color, else the style sheet's Color, else opaque white.
    TRVColor GetEffectiveColor() const;
    TRVPixelLength LeftMargin() const { return FLayout.LeftMargin; }
    TRVPixelLength RightMargin() const { return FLayout.RightMargin; }
    TRVPixelLength TopMargin() const { return FLayout.TopMargin; }
    TRVPixelLength BottomMargin() const { return FLayout.BottomMargin; }
    void SetLeftMargin(TRVPixelLength Value) { FLayout.LeftMargin = Value; }
    void SetRightMargin(TRVPixelLength Value) { FLayout.RightMargin = Value; }
    void SetTopMargin(TRVPixelLength Value) { FLayout.TopMargin = Value; }
    void SetBottomMargin(TRVPixelLength Value) { FLayout.BottomMargin = Value; }
    // 0: no limit.
    TRVPixelLength MaxTextWidth() const { return FLayout.MaxTextWidth; }
    TRVPixelLength MinTextWidth() const { return FLayout.MinTextWidth; }
    void SetMaxTextWidth(TRVPixelLength Value) { FLayout.MaxTextWidth = Value; }
    void SetMinTextWidth(TRVPixelLength Value) { FLayout.MinTextWidth = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    // 0: unlimited.
    Integer MaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    TCPEventKind CPEventKind() const { return FCPEventKind; }
    void SetCPEventKind(TCPEventKind Value) { FCPEventKind = Value; }
    // The normal cursor over the document.
    TCursor Cursor() const { return FRVCursor; }
    void SetCursor(TCursor Value) { FRVCursor = Value; }
    TRVTextLayout VAlign() const { return FVAlign; }
    void SetVAlign(TRVTextLayout Value) { FVAlign = Value; }
    TRVLiveSpellingMode LiveSpellingMode() const { return FLiveSpellingMode; }
    void SetLiveSpellingMode(TRVLiveSpellingMode Value) { FLiveSpellingMode = Value; }
    TRVAnimationMode AnimationMode() const { return FAnimationMode; }
    // The background picture, style and placement (owned; writing assigns into it).
    TRVBackgroundProperties* BackgroundProperties() const { return FBackgroundProperties.get(); }
    void SetBackgroundProperties(const TRVBackgroundProperties* Value);
    TRVPictureFM* BackgroundPicture() const;
    // Writing assigns the picture's graphic into the background picture.
    void SetBackgroundPicture(const TRVPictureFM* Value);
    // The bitmap of the background picture's raster graphic (null when it has none); writing
    // assigns the bitmap to the background picture.
    fmx::TBitmap* BackgroundBitmap() const;
    void SetBackgroundBitmap(const fmx::TBitmap* Value);
    TBackgroundStyle BackgroundStyle() const;
    void SetBackgroundStyle(TBackgroundStyle Value);
    // Document objects: created on first read; writing null frees them, an object is assigned.
    TRVDocObjectCollection* DocObjects();
    void SetDocObjects(const TRVDocObjectCollection* Value);
    // The RTF and DOCX reader settings: created on first read (GetRTFReadPropertiesClass);
    // writing null frees them, an object is assigned into them.
    virtual TRVCustomRTFReaderProperties* RTFReadProperties();
    void SetRTFReadProperties(const TRVCustomRTFReaderProperties* Value);
    // The Document property object (owned; writing assigns into it).
    TRVDocumentProperty* Document() const { return FDocument.get(); }
    void SetDocument(const rtl::TPersistent* Value);
    // Framework name setting: rvstNameSet is added to the root document's State first.
    void SetName(const String& Value);

    // ---- properties kept in the root document and its root properties
    bool DarkMode() const;
    // Calls DarkModeChanged when the value changes.
    void SetDarkMode(bool Value);
    const TRVUnicodeString& Delimiters() const;
    void SetDelimiters(const TRVUnicodeString& Value);
    // Stored only when different from the default (35 characters).
    bool IsDelimitersStored() const;
    TRVDocParameters* DocParameters();
    void SetDocParameters(const TRVDocParameters* Value);
    // Stored only when not all parameters are default.
    bool IsDocParametersStored() const;
    Integer FirstJumpNo() const;
    void SetFirstJumpNo(Integer Value);
    TRVRTFOptions RTFOptions() const;
    void SetRTFOptions(TRVRTFOptions Value);
    TRVFOptions RVFOptions() const;
    void SetRVFOptions(TRVFOptions Value);
    TRVFReaderStyleMode RVFParaStylesReadMode() const;
    void SetRVFParaStylesReadMode(TRVFReaderStyleMode Value);
    TRVFReaderStyleMode RVFTextStylesReadMode() const;
    void SetRVFTextStylesReadMode(TRVFReaderStyleMode Value);
    TRVStyleTemplateInsertMode StyleTemplateInsertMode() const;
    void SetStyleTemplateInsertMode(TRVStyleTemplateInsertMode Value);
    // rvtnNone while there is no root document.
    TRVTabNavigationType TabNavigation() const;
    void SetTabNavigation(TRVTabNavigationType Value);
    bool UseFMXThemes() const;
    // A different value is stored, animated backgrounds are reset and the control repainted.
    void SetUseFMXThemes(bool Value);
    bool UseStyleTemplates() const;
    void SetUseStyleTemplates(bool Value);
    float ZoomPercent() const;
    // Only stores the value (the caller reformats).
    void SetZoomPercent(float Value);
    // Stored only when it differs from 100 by more than 0.001.
    bool IsZoomPercentStored() const;
    TRVFWarnings RVFWarnings() const;
    void SetRVFWarnings(TRVFWarnings Value);
    TRVStringList* DocProperties();
    void SetDocProperties(const rtl::TStringList* Value);
    const TRVUnicodeString& NoteText() const;
    void SetNoteText(const TRVUnicodeString& Value);
    // The text colour of the root properties (from the framework style's "foreground").
    TRVColor TextColor() const;
    // The number of items of the root document (LineCount is the same).
    Integer ItemCount() const;
    Integer LineCount() const { return ItemCount(); }
    Integer FirstItemVisible();
    Integer LastItemVisible();
    // The formatted height of the root document.
    float DocumentHeight() const;
    float GetRealDocumentPixelsPerInch() const;

    // ---- headers and footers (kinds of TRVFullHeaderFooterType)
    TCustomRVData* FirstPageHeaderRVData() const { return GetHF(rvfhftFirstPageHeader); }
    TCustomRVData* EvenPagesHeaderRVData() const { return GetHF(rvfhftEvenPagesHeader); }
    TCustomRVData* HeaderRVData() const { return GetHF(rvfhftNormalHeader); }
    TCustomRVData* FirstPageFooterRVData() const { return GetHF(rvfhftFirstPageFooter); }
    // The normal footer is the one SetFooter(…, rvhftNormal) stores (saved as "footer"), so
    // that a loaded file shows its footers where they were.
    TCustomRVData* FooterRVData() const { return GetHF(rvfhftNormalFooter); }
    TCustomRVData* EvenPagesFooterRVData() const { return GetHF(rvfhftEvenPagesFooter); }
    void SetHeader(TCustomRVData* Header, TRVHFType HeaderType);
    void SetFooter(TCustomRVData* Footer, TRVHFType FooterType);

    // ---- events raised by the control itself
    TJumpEvent OnJump;
    TRVPaintEvent OnPaint;
    rtl::TNotifyEvent OnBeforeRVStyleChanged, OnAfterRVStyleChanged;
    rtl::TNotifyEvent OnNewDocument, OnLoadDocument;
    TRVLoadCustomFormatEvent OnLoadCustomFormat;
    TRVSmartPopupClickEvent OnSmartPopupClick;
    // ---- events raised by the root document
    TRVMouseMoveEvent OnRVMouseMove;
    TRVMouseEvent OnRVMouseDown, OnRVMouseUp;
    TRVDblClickEvent OnRVDblClick;
    TRVRightClickEvent OnRVRightClick;
    TRVGetItemCursorEvent OnGetItemCursor;
    TRVCheckpointVisibleEvent OnCheckpointVisible;
    rtl::TNotifyEvent OnSelect;
    TRVItemHintEvent OnItemHint;
    TRVControlActionEvent OnControlAction;
    TRVItemActionEvent OnItemAction;
    TRVAddStyleEvent OnAddStyle;
    // Supplies an optional external scaling interface; nothing in this system assigns it.
    std::function<void(rtl::TObject*& Ifc)> OnGetScaleRodoVudaInterface;
    // ---- the framework's events that AssignEvents copies (OnClick and OnDblClick are the
    // framework control's)
    TKeyEvent OnKeyDown, OnKeyUp;
    // ---- events kept in the root events object (its handlers, read and written in place)
    rtl::TNotifyEvent& OnCopy();
    TRVDataRootEvents::TProgressHandler& OnProgress();
    rtl::TNotifyEvent& OnStyleTemplatesChange();
    decltype(TRVDataRootEvents::OnTextFound)& OnTextFound();
    decltype(TRVDataRootEvents::OnAfterDrawImage)& OnAfterDrawImage();
    TRVDataRootEvents::TAfterFormattingHandler& OnAfterFormatting();
    TRVDataRootEvents::TAdjustIndentsOnFormattingHandler& OnAdjustIndentsOnFormatting();
    decltype(TRVDataRootEvents::OnSpellingCheck)& OnSpellingCheck();
    decltype(TRVDataRootEvents::OnGetSpellingSuggestions)& OnGetSpellingSuggestions();
    decltype(TRVDataRootEvents::OnSaveComponentToFile)& OnSaveComponentToFile();
    TRVDataRootEvents::TSaveItemHandler& OnSaveItemToFile();
    decltype(TRVDataRootEvents::OnSaveRTFExtra)& OnSaveRTFExtra();
    decltype(TRVDataRootEvents::OnSaveDocXExtra)& OnSaveDocXExtra();
    decltype(TRVDataRootEvents::OnSaveHTMLExtra)& OnSaveHTMLExtra();
    TRVDataRootEvents::TParaHTMLCodeHandler& OnSaveParaToHTML();
    decltype(TRVDataRootEvents::OnHTMLSaveImage)& OnHTMLSaveImage();
    TRVDataRootEvents::TSaveImageHandler& OnSaveImage2();
    decltype(TRVDataRootEvents::OnAssignImageFileName)& OnAssignImageFileName();
    decltype(TRVDataRootEvents::OnWriteHyperlink)& OnWriteHyperlink();
    TRVDataRootEvents::TObjectPropertiesHandler& OnWriteObjectProperties();
    decltype(TRVDataRootEvents::OnReadHyperlink)& OnReadHyperlink();
    decltype(TRVDataRootEvents::OnReadMergeField)& OnReadMergeField();
    decltype(TRVDataRootEvents::OnReadField)& OnReadField();
    decltype(TRVDataRootEvents::OnRVFControlNeeded)& OnRVFControlNeeded();
    decltype(TRVDataRootEvents::OnRVFImageListNeeded)& OnRVFImageListNeeded();
    decltype(TRVDataRootEvents::OnRVFPictureNeeded)& OnRVFPictureNeeded();
    decltype(TRVDataRootEvents::OnImportPicture)& OnImportPicture();
    decltype(TRVDataRootEvents::OnImportFile)& OnImportFile();
    // The root events object of the root document (a TRVDataRootEventsEx).
    TRVDataRootEvents* RootEvents() const;
    TRVDataRootProperties* RootProperties() const;

    // ---- operations of the control structure
    // Copies the handlers listed for in-place editors and temporary controls from Source;
    // OnGetItemCursor, OnProgress, OnCheckpointVisible, OnSmartPopupClick, the style-change
    // and the scroll events are not copied.
    void AssignEvents(TCustomRodoVuda* Source);
    void RegisterHScrollHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterVScrollHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterSaveHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterClearHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterResizeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterBeforeResizeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterStyleTemplatesChangeHandler(rtl::TObject* Component, rtl::TNotifyEvent Event) override;
    void UnregisterHScrollHandler(rtl::TComponent* Component);
    void UnregisterVScrollHandler(rtl::TComponent* Component);
    void UnRegisterSaveHandler(rtl::TComponent* Component);
    void UnRegisterClearHandler(rtl::TComponent* Component);
    void UnregisterResizeHandler(rtl::TComponent* Component);
    void UnregisterBeforeResizeHandler(rtl::TComponent* Component);
    void UnregisterStyleTemplatesChangeHandler(rtl::TObject* Component) override;
    // Sets the single insert-control handler; refuses (false, nothing changed) an assigned
    // Event while one is set; clearing always succeeds.
    bool SetInsertControlHandler(TRVControlEvent Event) override;
    // For a root control: the root events' save (clear) handlers.
    void DoBeforeSaving();
    void DoOnClear();
    // With rvoDefaultSelectionFill, a style and a selection fill brush: the style sheet's
    // SelColor (alpha FF), InactiveSelColor (alpha 80) and selection opacity from the brush.
    void ApplyDefaultSelectionFill();
    // Picture or placement of the background changed: repaint with rvoFormatInvalidate, then
    // reset animated backgrounds.
    void DoOnBackgroundPictureChange(rtl::TObject* Sender);
    // The framework's observer query: true for 1 and 4.
    bool CanObserve(Integer ID) const { return ID == 1 || ID == 4; }
    // The framework's context-menu request: false (the control shows its own menu).
    bool ShowContextMenu(const fmx::TPointF& ScreenPosition) {
        (void)ScreenPosition;
        return false;
    }
    // IRVFMXTextColor: the root properties' TextColor.
    TRVColor GetTextColor() const { return TextColor(); }
    // Fills R with the effective colour and writes Text word-wrapped in black "MS Sans Serif" 10
    // from R's top-left corner.
    void DrawMessage(fmx::TCanvas* Canvas, const fmx::TRectF& R, const String& Text);
    // The message painted in place of a document without a style sheet, naming this control.
    String NoStyleMessage() const;

    // ---- RVF loading and saving (the Document property and the tests need them first)
    bool LoadRVF(const String& FileName);
    bool LoadRVFFromStream(rtl::TStream* Stream);
    bool InsertRVFFromStream(rtl::TStream* Stream, Integer Index);
    bool AppendRVFFromStream(rtl::TStream* Stream, Integer ParaNo);
    bool SaveRVF(const String& FileName, bool SelectionOnly);
    bool SaveRVFToStream(rtl::TStream* Stream, bool SelectionOnly);
    bool SaveRVFItemRangeToStream(rtl::TStream* Stream, Integer FromItemNo, Integer ToItemNo);

    // ---- virtual operations, in slot order
    // Builds the built-in context menu: "Copy" (StyleName "copy": CopyDef) and "Select All"
    // ("selectall": SelectAll and a repaint).
    virtual void CreateInternalPopupMenu();
    virtual bool IsTransparent() { return false; }
    // Stops the auto-scroll timer, clears the root document's temporary state and forgets the
    // last formatted width.
    virtual void ClearTemporal();
    // When Repaint, refreshes the root document; then the in-place editor's RefreshWithInplace.
    virtual void RefreshWithInplace(bool Repaint);
    // The root document's class (a descendant returns its own and passes it to the protected
    // constructor, since a constructor cannot reach a descendant's override).
    virtual TRodoVudaRVDataClass GetDataClass();
    // New reader settings: the RTF and DOCX import builder of the root document (a descendant
    // may supply a descendant builder).
    virtual std::unique_ptr<TRVCustomRTFReaderProperties> GetRTFReadPropertiesClass();
    virtual bool IsDocumentPropertyStored() { return true; }
    virtual void CreateDocumentProperty();
    // Forwards to the root document's SavePicture; the file location it produced.
    virtual String SavePicture(TRVSaveFormat DocumentSaveFormat, const String& ImagePrefix, const String& Path,
        Integer& ImageSaveNo, bool OverrideImages, bool InlineImage, TRVColor BackgroundColor, TRVGraphicFM* gr,
        bool IsBackgroundImage);
    // The live-spelling thread of the control owning the absolute root document (null when none).
    virtual TRVCustomWordEnumThread* GetRootWordEnumThread();
    // Every item of the built-in menu that has a click handler: Enabled := IsPopupMenuItemEnabled.
    virtual void UpdatePopupMenu();
    // "copy" only while a selection exists; every other item always.
    virtual bool IsPopupMenuItemEnabled(fmx::TMenuItem* Item);
    // Nothing here (the editor moves the point).
    virtual void AdjustPopupMenuPosition(fmx::TPointF& P) { (void)P; }
    // Ctrl+C or Ctrl+Insert (Ctrl alone among Shift, Alt and Ctrl): CopyDef, and Key := 0.
    virtual void ProcessCopyShortcut(Word& Key, fmx::TShiftState Shift);
    // Nothing here (the editor attaches the button).
    virtual void AttachSmartPopupToCurrentItem() {}
    // When the root document selects the word at the control point P (full-width items left
    // out): the absolute root document shows its document-drawn handles; a full repaint.
    virtual void LongTapAt(const fmx::TPointF& P);
    // P (absolute) converted to control coordinates and by AdjustFromClientCoordinates; LongTapAt.
    virtual void DoLongTap(const fmx::TPointF& P);
    // Repaints the control.
    virtual void DarkModeChanged();
    // Format unless the control is being destroyed.
    virtual void DoFormat();
    // DefCanvas (no external scaling interface is attached in this system).
    virtual fmx::TCanvas* GetFormatCanvas(fmx::TCanvas* DefCanvas) { return DefCanvas; }
    // Whether the root properties hold document parameters.
    virtual bool DocParametersAssigned() const;
    // The DOCX package of the document or the selection (RVSaveDocXToStream).
    virtual bool SaveDocXToStream(rtl::TStream* Stream, bool SelectionOnly);

    // ---- overrides of the scroller and the framework
    // Deselects and formats (unless the root document skips formatting).
    void SetBiDiMode(TRVBiDiMode Value) override;
    std::unique_ptr<TCustomRVDocumentArea> CreateDocumentArea() override;
    // Inherited; then, for a root control whose document is not hiding controls, the root
    // events' resize handlers.
    void Resize() override;
    // Format when the control has a style (end of form loading).
    void Loaded() override;
    // The style sheet or the built-in menu being freed is forgotten.
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    // Repaints the whole control (the document area included).
    void Repaint() override;
    // Repaints the part R of the control's client area and the document area under it.
    void RepaintRect(const fmx::TRectF& R) override;
    // The part of the viewport that the document area does not cover (below a short document,
    // beside a narrow one): the effective colour, and without a style sheet the message. The
    // document area paints its whole clip rectangle, but a widget shows only its own bounds.
    void Paint() override;

    // ---- building, formatting and item access (fmxRodoVudaBuild.cpp)
    // Building: each appends at the end of the root document through the container's operation
    // of the same family; ParaNo -1 continues the current paragraph. Nothing is formatted: the
    // caller formats (Format, or FormatTail after appending).
    void Add(const TRVUnicodeString& s, Integer StyleNo);
    void AddTag(const TRVUnicodeString& s, Integer StyleNo, const TRVTag& ATag);
    void AddNL(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag = {});
    void AddNLTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag);
    void AddNLW(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag = {});
    void AddNLWTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag);
    void AddNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag = {});
    void AddNLATag(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& ATag);
    void AddFmt(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args, Integer StyleNo,
        Integer ParaNo);
    void AddFmtW(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args, Integer StyleNo,
        Integer ParaNo);
    // Plain text split into paragraphs at line breaks.
    void AddTextNL(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool AsSingleParagraph = false, const TRVTag& ATag = {});
    void AddTextNLW(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool AsSingleParagraph = false, const TRVTag& ATag = {});
    void AddTextNLA(const TRVAnsiString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool AsSingleParagraph = false, const TRVTag& ATag = {}, TRVCodePage CodePage = 0);
    void AddTextBlockNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo);
    void AddTab(Integer TextStyleNo, Integer ParaNo);
    void AddBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag);
    void AddBreakEx(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor);
    void AddBreakExTag(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag);
    // A line of width 0, rvbsLine, colour 0.
    void AddBreakTag(const TRVTag& ATag);
    Integer AddCheckpoint(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& CpTag);
    Integer AddNamedCheckpoint(const TRVUnicodeString& CpName);
    Integer AddNamedCheckpointEx(const TRVUnicodeString& CpName, bool RaiseEvent);
    Integer AddNamedCheckpointExTag(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& ATag);
    Integer AddCheckpointTag(const TRVTag& ATag);
    void AddPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void AddHotPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    // Width and height 0 (the picture's own size).
    void AddPictureEx(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign);
    void AddPictureExTag(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag);
    void AddHotPictureTag(const TRVUnicodeString& AName, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag);
    void AddBullet(const TRVUnicodeString& AName, Integer ImageIndex, fmx::TCustomImageList* ImageList, Integer ParaNo,
        TRVVAlign AVAlign, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    // rvvaBaseline, 16 x 16.
    void AddBulletEx(const TRVUnicodeString& AName, Integer ImageIndex, fmx::TCustomImageList* ImageList, Integer ParaNo);
    void AddBulletExTag(const TRVUnicodeString& AName, Integer ImageIndex, fmx::TCustomImageList* ImageList,
        Integer ParaNo, const TRVTag& ATag);
    void AddHotspot(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo, TRVVAlign AVAlign, const TRVTag& ATag,
        TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    // rvvaBaseline, 16 x 16.
    void AddHotspotEx(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo);
    void AddHotspotExTag(const TRVUnicodeString& AName, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo, const TRVTag& ATag);
    void AddControl(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag);
    void AddControlEx(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign AVAlign);
    void AddControlExTag(const TRVUnicodeString& AName, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign AVAlign,
        const TRVTag& ATag);
    // The document takes Item over.
    void AddItem(const TRVUnicodeString& AText, TCustomRVItemInfo* Item);
    void AppendFrom(TCustomRodoVuda* Source);
    void SetAddParagraphMode(bool AllowNewPara);

    // Clearing and deleting.
    void Clear();
    // For a root control, every extra document of the root properties (headers, footers, other
    // named documents) is cleared first; then Clear.
    void ClearAll();
    void DeleteSection(const TRVUnicodeString& CpName);
    void DeleteItems(Integer FirstItemNo, Integer Count);
    void DeleteParas(Integer FirstItemNo, Integer LastItemNo);
    void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
    void MarkStylesInUse(TRVDeleteUnusedStylesData* Data);
    void DeleteMarkedStyles(TRVDeleteUnusedStylesData* Data);

    // Formatting. Format: the whole document (after the framework style lookup); Reformat: as
    // after a resize, with new draw items (Format for an editor document not formatted yet);
    // FormatTail: the items added since the last formatting. Each repaints with
    // rvoFormatInvalidate; Format starts the animation in rvaniOnFormat. Nothing happens without
    // a canvas.
    void Format();
    void Reformat();
    void FormatTail();
    // The extra documents of the root properties that are root documents of other controls get
    // their control's Format (Reformat) first.
    void FormatAll();
    void ReformatAll();
    // The reformat after a width change: nothing while printing or without a style; the root
    // events' before-resize handlers run first.
    void ReformatOnResize();

    // Item access (forwarded to the root document).
    Integer GetItemStyle(Integer ItemNo);
    TRVUnicodeString GetItemText(Integer ItemNo);
    TRVUnicodeString GetItemTextW(Integer ItemNo);
    TRVAnsiString GetItemTextA(Integer ItemNo);
    void SetItemText(Integer ItemNo, const TRVUnicodeString& s);
    void SetItemTextW(Integer ItemNo, const TRVUnicodeString& s);
    void SetItemTextA(Integer ItemNo, const TRVAnsiString& s);
    TCustomRVItemInfo* GetItem(Integer ItemNo);
    // -1 when the object is not an item of the root document.
    Integer GetItemNo(TCustomRVItemInfo* Item);
    bool IsFromNewLine(Integer ItemNo);
    bool IsParaStart(Integer ItemNo);
    Integer GetItemPara(Integer ItemNo);
    Integer GetOffsBeforeItem(Integer ItemNo);
    Integer GetOffsAfterItem(Integer ItemNo);
    bool GetPageBreaksBeforeItems(Integer Index);
    // Then a full repaint with rvoShowPageBreaks.
    void SetPageBreaksBeforeItems(Integer Index, bool Value);
    bool GetClearLeft(Integer Index);
    bool GetClearRight(Integer Index);
    void SetClearLeft(Integer Index, bool Value);
    void SetClearRight(Integer Index, bool Value);
    void GetTextInfo(Integer ItemNo, TRVUnicodeString& AText, TRVTag& ATag);
    void GetBreakInfo(Integer ItemNo, TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor, TRVTag& ATag);
    void GetBulletInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex, fmx::TCustomImageList*& AImageList,
        TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight);
    void GetHotspotInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex, Integer& AHotImageIndex,
        fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight);
    void GetPictureInfo(Integer ItemNo, TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign, TRVTag& ATag);
    void GetControlInfo(Integer ItemNo, TRVUnicodeString& AName, fmx::TControl*& Actrl, TRVVAlign& AVAlign,
        TRVTag& ATag);
    TRVTag GetItemTag(Integer ItemNo);
    TRVVAlign GetItemVAlign(Integer ItemNo);
    void SetBreakInfo(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag);
    void SetBulletInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight);
    void SetHotspotInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight);
    bool SetPictureInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign,
        const TRVTag& ATag);
    bool SetControlInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag);
    void SetItemTag(Integer ItemNo, const TRVTag& ATag);
    void SetItemVAlign(Integer ItemNo, TRVVAlign AVAlign);
    bool GetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer& Value);
    bool SetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value);
    bool GetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, TRVUnicodeString& Value);
    bool SetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value);
    bool GetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer& Value);
    bool SetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer Value);
    bool GetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, TRVUnicodeString& Value);
    bool SetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value);
    TCheckpointData GetFirstCheckpoint();
    TCheckpointData GetLastCheckpoint();
    TCheckpointData GetNextCheckpoint(TCheckpointData CheckpointData);
    TCheckpointData GetPrevCheckpoint(TCheckpointData CheckpointData);
    void GetCheckpointInfo(TCheckpointData CheckpointData, TRVTag& ATag, TRVUnicodeString& AName, bool& RaiseEvent);
    void SetCheckpointInfo(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent);
    bool RemoveCheckpoint(Integer ItemNo);
    TCheckpointData FindCheckpointByName(const TRVUnicodeString& AName);
    TCheckpointData FindCheckpointByTag(const TRVTag& ATag);
    TCheckpointData GetCheckpointByNo(Integer no);
    Integer GetCheckpointNo(TCheckpointData CheckpointData);
    Integer GetCheckpointItemNo(TCheckpointData CheckpointData);
    // Null when the item has none.
    TCheckpointData GetItemCheckpoint(Integer ItemNo);
    // Positions in the formatted root document (a null checkpoint or an unformatted item
    // raises ERodoVudaError; an unknown jump answers -1).
    void GetCheckpointXY(TCheckpointData CheckpointData, TRVCoord& X, TRVCoord& Y);
    TRVCoord GetCheckpointYEx(TCheckpointData CheckpointData);
    // GetCheckpointYEx of GetCheckpointByNo(no).
    TRVCoord GetCheckpointY(Integer no);
    TRVCoord GetJumpPointY(Integer id);
    Integer GetJumpPointItemNo(Integer id);
    void GetJumpPointLocation(Integer id, TCustomRVFormattedData*& ARVData, Integer& ItemNo);
    Integer SetListMarkerInfo(Integer AItemNo, Integer AListNo, Integer AListLevel, Integer AStartFrom, Integer AParaNo,
        bool AUseStartFrom);
    void RemoveListMarker(Integer ItemNo);
    Integer GetListMarkerInfo(Integer AItemNo, Integer& AListNo, Integer& AListLevel, Integer& AStartFrom,
        bool& AUseStartFrom);
    Integer FindControlItemNo(fmx::TControl* Actrl);
    // The root document's top-level focused document and item.
    void GetFocusedItem(TCustomRVFormattedData*& ARVData, Integer& AItemNo);
    // The marker (sequence) list recalculates its counters and display strings.
    void RefreshListMarkers();
    void RefreshSequences();
    // A new layout record with the margins, text widths and BiDiMode (the caller owns it).
    std::unique_ptr<TRVLayoutInfo> CreateLayoutInfo();
    // Margins and text widths copied; BiDiMode set without formatting.
    virtual void ApplyLayoutInfo(const TRVLayoutInfo* Layout);
    // Properties by number: the margins and text widths are only stored (no formatting, no
    // repaint); the rest go through their writers or into the document parameters.
    void SetIntProperty(TRVIntProperty Prop, Integer Value);
    Integer GetIntProperty(TRVIntProperty Prop);
    void SetStrProperty(TRVStrProperty Prop, const TRVUnicodeString& Value);
    TRVUnicodeString GetStrProperty(TRVStrProperty Prop);
    void SetFloatProperty(TRVFloatProperty Prop, TRVLength Value);
    // Without document parameters: 1.25, 1.25, 1, 1, 0.5, 0.5.
    TRVLength GetFloatProperty(TRVFloatProperty Prop);
    // Converts the measures of the document and of the background to NewUnits (the style
    // sheet's own Units stays).
    void ConvertDocToDifferentUnits(TRVStyleUnits NewUnits);
    void ConvertDocToTwips();
    void ConvertDocToPixels();
    void ConvertDocToEMU();

protected:
    // The formatting worker of the entry points (nothing without a canvas).
    void RunFormatting(bool OnlyResized, bool ForceFormat, bool OnlyTail, bool NoCaching, bool Reformatting,
        bool CallOnFormat, fmx::TCanvas* ACanvas);
    // The width of the scroll box's content area (the viewport).
    float ContentAreaWidth() const;
    // A width change of the content area reformats (ReformatOnResize) once, then the inherited
    // handling runs; FResizing guards against re-entry.
    void ViewportPositionChange(const fmx::TPointF& OldViewportPosition, const fmx::TPointF& NewViewportPosition,
        bool ContentSizeChanged) override;

public:
    // ---- end of building, formatting and item access

    // ---- document area and document property (fmxRodoVudaDocArea.cpp)
    // ---- end of document area and document property

    // ---- loading, saving, format detection and copying (fmxRodoVudaLoad.cpp, fmxRodoVudaCopy.cpp)
    // Loading never formats (the caller runs Format). The RVF loaders and the detecting loaders
    // replace the document; the RTF, DOCX, HTML, Markdown and text loaders add after the last
    // item. Every operation answers success and lets no exception out; a format whose reader or
    // writer is not part of the engine answers false. Saving to a file never leaves a
    // half-written file: the complete content replaces the old file in one step.
    bool LoadRTF(const String& FileName);
    bool LoadRTFFromStream(rtl::TStream* Stream);
    bool LoadDocX(const String& FileName);
    bool LoadDocXFromStream(rtl::TStream* Stream);
    // With headers and footers when rvrtfSaveHeaderFooter is in RTFOptions, SelectionOnly is
    // false and the root properties hold a header or footer.
    bool SaveRTF(const String& FileName, bool SelectionOnly);
    bool SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly);
    // The DOCX package written by SaveDocXToStream; false (no file changed) unless it completed.
    bool SaveDocX(const String& FileName, bool SelectionOnly);
    bool SaveHTMLEx(const String& FileName, const String& Title, const String& ImagesPrefix,
        const String& ExtraStyles, const String& ExternalCSS, const String& CPPrefix, TRVSaveOptions Options);
    bool SaveHTMLToStreamEx(rtl::TStream* Stream, const String& Path, const String& Title, const String& ImagesPrefix,
        const String& ExtraStyles, const String& ExternalCSS, const String& CPPrefix, TRVSaveOptions Options);
    // Simplified HTML; checkpoints are written with the prefix "RodoVudaCheckpoint".
    bool SaveHTML(const String& FileName, const String& Title, const String& ImagesPrefix, TRVSaveOptions Options);
    bool SaveHTMLToStream(rtl::TStream* Stream, const String& Path, const String& Title, const String& ImagesPrefix,
        TRVSaveOptions Options);
    // With the settings of HTMLSaveProperties, the document parameters' title, comments and
    // author, and the margins: the writer with CSS or the simplified one, as the settings say.
    bool SaveHTML(const String& FileName, TRVHTMLSavingPart Part);
    bool SaveHTMLToStream(rtl::TStream* Stream, const String& Path, TRVHTMLSavingPart Part);
    // The HTML export settings of the root properties, created on first read; writing null
    // frees them, an object is assigned into them.
    TRVHTMLSaveProperties* HTMLSaveProperties();
    void SetHTMLSaveProperties(const TRVHTMLSaveProperties* Value);
    // The HTML reading settings of the root properties, kept the same way.
    TRVHTMLReaderProperties* HTMLReadProperties();
    void SetHTMLReadProperties(const TRVHTMLReaderProperties* Value);
    bool LoadHTML(const String& FileName, TRVCodePage CodePage);
    bool LoadHTMLFromStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage);
    // The root document's Markdown writer with the MarkdownProperties; the file is replaced only
    // when the text is complete (false otherwise); the stream writer lets exceptions pass.
    bool SaveMarkdown(const String& FileName, bool SelectionOnly, TRVCodePage CodePage);
    bool SaveMarkdownToStream(rtl::TStream* Stream, const String& Path, bool SelectionOnly, TRVCodePage CodePage);
    // The Markdown settings of the root properties, created on first read; writing null frees
    // them, an object is assigned into them.
    TRVMarkdownProperties* MarkdownProperties();
    void SetMarkdownProperties(const TRVMarkdownProperties* Value);
    // CodePage 65001 reads UTF-8; any other code page is converted to UTF-8 first.
    bool LoadMarkdownFromStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage);
    bool LoadMarkdown(const String& FileName, TRVCodePage CodePage);
    bool LoadText(const String& FileName, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph, TRVCodePage CodePage);
    // False only when reading the stream failed.
    bool LoadTextFromStream(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph,
        TRVCodePage CodePage);
    bool LoadTextW(const String& FileName, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph);
    bool LoadTextFromStreamW(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph);
    bool SaveText(const String& FileName, Integer LineWidth, TRVCodePage CodePage);
    bool SaveTextW(const String& FileName, Integer LineWidth);
    // SelectionOnly saves the selection of the innermost chosen document.
    bool SaveTextToStream(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly,
        bool TextOnly, TRVCodePage CodePage);
    bool SaveTextToStreamW(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly,
        bool TextOnly, bool WriteSignature);
    // Clears the document, recognises RTF, HTML, RVF, DOCX, Markdown or plain text among
    // AllowedFormats by the bytes from the stream's position and loads it. Unicode tells whether
    // the text read was UTF-16 (or UTF-8), LoadedFormat what was loaded. A failed load leaves the
    // document cleared.
    bool LoadFromStreamEx(rtl::TStream* Stream, TRVYesNoAuto IsTextUnicode, TRVLoadFormats AllowedFormats,
        bool& Unicode, TRVLoadFormat& LoadedFormat, const String& Path, TRVCodePage CodePage);
    // Text, HTML, RTF, RVF and DOCX, and Markdown when AllowMarkdown.
    bool LoadFromStream(rtl::TStream* Stream, TRVYesNoAuto IsTextUnicode, bool AllowMarkdown, const String& Path,
        TRVCodePage CodePage);
    bool LoadFromFileEx(const String& FileName, TRVYesNoAuto IsTextUnicode, TRVLoadFormats AllowedFormats,
        bool& Unicode, TRVLoadFormat& LoadedFormat, TRVCodePage CodePage);
    bool LoadFromFile(const String& FileName, TRVYesNoAuto IsTextUnicode, bool AllowMarkdown, TRVCodePage CodePage);

    // Copying the selection (of the chosen cell's document when one is chosen, which stores
    // colour 0 and no background). Copy puts RVF, the picture forms, Unicode text and RTF; CopyDef
    // the formats of the rvoAutoCopy* options and answers whether any was asked for (or OnCopy
    // is assigned). The clipboard gets the whole new content at once; when a writer fails it
    // keeps what it held.
    void Copy();
    bool CopyDef();
    bool CopyImage();
    void CopyTextA();
    void CopyTextW();
    void CopyText() { CopyTextW(); }
    void CopyMarkdown();
    void CopyRTF();
    void CopyRVF();

protected:
    // Saves RTF with the six header and footer documents to Stream, or to a file created under
    // FileName when Stream is null; false on any error.
    bool SaveRTFWithHeadersFooters(TCustomRVData* Header, TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
        TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter,
        rtl::TStream* Stream, const String& FileName);

public:
    // ---- end of loading, saving, format detection and copying

    // ---- input, posted events, context menu and auto-scroll (fmxRodoVudaInput.cpp)
    // The framework's input arrives in control coordinates; the control converts points for its
    // root document (AdjustFromClientCoordinates) and hands them to the document's mouse
    // operations. Without a style sheet only the framework's handling runs.
    //
    // A left press within 500 ms of a double-click press posts a triple click (message 1039) and
    // ends there; otherwise: rvstDoNotTab without an in-place editor, rvstTouchMouseDown for a
    // touch press, the framework's handling, focus to the innermost chosen document's control
    // for touch, the document's MouseDown, and the auto-scroll timer for a left mouse press.
    void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    // Sets the auto-scroll steps from the unconverted point (10 beyond 20 pixels outside, 1
    // within them, 0 inside), then the framework's handling (not while the caret follows the
    // mouse) and the document's MouseMove.
    void MouseMove(fmx::TShiftState Shift, float X, float Y) override;
    // The framework's handling; with a style sheet the timer stops (left button), the document's
    // MouseUp runs and a right release shows the context menu at the unconverted point.
    // rvstCaretFollowsMouse is cleared in every case, also when the document's MouseUp raises.
    void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    // The document's MouseLeave unless the root's flags hold rvflIgnoreMouseLeave (the
    // framework's mouse-leave event is not raised).
    void DoMouseLeave() override;
    // The framework's double click (OnDblClick), then the document's DblClick.
    void DblClick() override;
    // Scrolling keys, the copy shortcut, then Tab navigation (by TabNavigation, Ctrl and never
    // with Alt) and Enter (the focused item's action).
    void KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) override;
    // The scroller's (a control's) focus handling, then a repaint with a style sheet.
    void DoEnter() override;
    void DoExit() override;
    // Shows the context menu at a control point: the control's own PopupMenu or a parent's,
    // else the built-in one; nothing with rvflStandardWMContextPopup in the root control's
    // flags. rvflIgnoreMouseLeave is set on the root control while it runs.
    void ShowPopupMenu(float AX, float AY);
    // Starts the auto-scroll timer (300 ms when Slow, else 100 ms) unless it runs.
    void ActivateScrollTimer(bool Slow);
    void DeactivateScrollTimer();
    // After scrolling (nothing while the root document formats): the scroller's event, the
    // root events' after-scroll handlers, GenerateMouseMove, the document's AfterVScroll
    // (AfterHScroll) and RefreshWithInplace(false).
    void DoVScrolled() override;
    void DoHScrolled() override;
    // Sends the pointer's position again as a mouse move (ssLeft while the innermost chosen
    // document is making a selection) when it lies inside the client area.
    void GenerateMouseMove();
    // The built-in context menu (null once it was freed).
    fmx::TPopupMenu* InternalPopupMenu() const { return FInternalPopupMenu.get(); }
    // Raises the deferred event of a posted record (message 1039). The caller frees the record.
    void ProcessPostedEvent(TRVMessageData* Data);

protected:
    // Kinetic scrolling, except while the innermost chosen document makes a selection.
    void AniMouseDown(bool Touch, float X, float Y) override;
    void AniMouseMove(bool Touch, float X, float Y) override;
    // One auto-scroll step: the scroll positions move by the steps, then the root document's
    // OnTimerScroll.
    void ScrollTimerTick(rtl::TObject* Sender);
    // The tick count of triple-click detection (milliseconds of a monotonic clock).
    virtual Cardinal GetTickCount();
    // The innermost chosen document, following GetChosenRVData from the root document.
    TCustomRVFormattedData* InnermostChosenRVData();
    std::unique_ptr<fmx::TPopupMenu> FInternalPopupMenu;

public:
    // ---- end of input, posted events, context menu and auto-scroll

    // ---- selection, search, copying, coordinates and scrolling to items (fmxRodoVudaSelect.cpp)
    // Forwarders to the root document; points are client coordinates of the control.
    //
    // Deselects (no partially selected item kept) and raises the selection event.
    void Deselect();
    void SelectAll();
    // Selects the word (or item, full-width items included) under the point.
    void SelectWordAt(float X, float Y);
    bool SelectControl(fmx::TControl* Actrl);
    // With AllowReset and partially selected items counted.
    bool SelectionExists();
    void GetSelectionBounds(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo, Integer& EndItemOffs,
        bool Normalize);
    void SetSelectionBounds(Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo, Integer EndItemOffs);
    // The selection's box in client coordinates.
    fmx::TRectF GetSelectionRect();
    // The picture when the selection is one picture item, else null (not owned).
    TRVGraphicFM* GetSelectedImage();
    TRVUnicodeString GetSelTextW();
    TRVUnicodeString GetSelText() { return GetSelTextW(); }
    TRVAnsiString GetSelTextA();

    // Searches for s with each option mapped to its flag of the document search (start item -1).
    bool SearchTextW(const TRVUnicodeString& s, TRVSearchOptions SrchOptions);
    bool SearchText(const TRVUnicodeString& s, TRVSearchOptions SrchOptions) { return SearchTextW(s, SrchOptions); }
    // s is read in the style sheet's default code page.
    bool SearchTextA(const TRVAnsiString& s, TRVSearchOptions SrchOptions);
    // Stores a search result for ARVData's source document in the root properties.
    void StoreSearchResult(TCustomRVData* ARVData, Integer StartItemNo, Integer StartItemOffs, Integer EndItemNo,
        Integer EndItemOffs, bool Invert);

    // The item position under the point (not a sub-document's closest one, floating boxes
    // included); false when no item is there.
    bool GetItemAt(float X, float Y, TCustomRVFormattedData*& ARVData, Integer& ItemNo, Integer& OffsetInItem,
        bool Strict);
    // The word under the point (AWord emptied first; ItemNo -1 when nothing is there).
    void GetWordAt(float X, float Y, TCustomRVFormattedData*& ARVData, Integer& AItemNo, TRVUnicodeString& AWord);
    TRVUnicodeString GetWordAt(float X, float Y);
    TRVUnicodeString GetWordAtW(float X, float Y) { return GetWordAt(X, Y); }
    // The word in the style sheet's default code page.
    TRVAnsiString GetWordAtA(float X, float Y);
    bool GetItemCoords(Integer ItemNo, TRVCoord& ALeft, TRVCoord& ATop);
    bool GetItemClientCoords(Integer ItemNo, TRVCoord& ALeft, TRVCoord& ATop);
    // The box of part Part of item ItemNo of ARVData in the absolute root's coordinates.
    bool GetItemCoordsEx(TCustomRVFormattedData* ARVData, Integer ItemNo, Integer Part, bool AllowFloating,
        fmx::TRectF& R);
    Integer GetLineNo(Integer ItemNo, Integer ItemOffs);
    // Client point to document point: minus the root document's origin, plus the scroll
    // offsets; DocumentToClient is the inverse.
    fmx::TPointF ClientToDocument(const fmx::TPointF& APoint);
    fmx::TPointF DocumentToClient(const fmx::TPointF& APoint);

    // A full repaint of the control.
    void FullInvalidate();
    // Hooks of an external scaling interface; none is attached in this system, so nothing.
    void DoInvalidate() {}
    void DoUpdate() {}
    // The root document's ClearSoftPageBreaks; a full repaint when there were any.
    void ClearSoftPageBreaks();
    // Scrolls so that draw item DrawItemNo of ARVData shows: centred vertically (ToCenter), else
    // with the top of its line (the smallest top of the line's draw items, on the absolute
    // root's screen) one pixel below the top of the view.
    void ScrollToDrawItem(TCustomRVFormattedData* ARVData, Integer DrawItemNo, bool ToCenter, bool SmoothScroll);
    // ---- end of selection, search, copying, coordinates and scrolling to items

    // ---- live spelling (fmxRodoVudaSpell.cpp)
    // Only a root control with a style sheet whose root events can check spelling (a handler
    // or a spelling service) starts live spelling. The thread is created on the first start
    // (a second start pauses it, clears every mark and restarts at the document start), is
    // bound to this control and started.
    void StartLiveSpelling() override;
    // Finishes and frees the thread (nothing raises out of it), removes every mark and repaints;
    // nothing without a thread.
    void ClearLiveSpellingResults() override;
    // Removes the marks of AWord from every item; repaints only when one was removed.
    void LiveSpellingValidateWord(const TRVUnicodeString& AWord) override;
    // The handler becomes OnSpellingCheck of the root events (called with this control as
    // Sender); whether one is assigned.
    void SetSpellingCheckEvent(TRVSpellingCheckEvent Event) override;
    bool IsSpellingCheckEventAssigned() override;
    // With this control's own thread: pause, then continue after an edit.
    void ResumeLiveSpelling();
    // What the editor tells the root control's thread: recheck from (ARVData's source
    // document, ItemNo, Offs) later; a document goes away.
    void LaterSetBackLiveSpellingTo(TCustomRVData* ARVData, Integer ItemNo, Integer Offs);
    void RemoveRVDataFromLiveSpelling(TCustomRVData* ARVData);
    // After ch was typed at Index of item ItemNo (Count characters deleted at Index): when the
    // thread has checked the item, its marks move; a checked word that was touched makes the
    // thread recheck the item's unmarked words from its start, any other edit only sets
    // HasModifiedWord.
    void AdjustLiveSpellingOnKeyPress(TCustomRVData* ARVData, Integer ItemNo, Integer Index, Char ch);
    void AdjustLiveSpellingOnDelete(TCustomRVData* ARVData, Integer ItemNo, Integer Index, Integer Count);
    // The caret left the current word: a word changed since is checked now.
    void LiveSpellingCheckCurrentItem(TCustomRVData* ARVData, Integer ItemNo);
    // This control's own thread (null when none).
    TRVCustomWordEnumThread* WordEnumThread() const { return FWordEnumThread.get(); }

protected:
    // Finishes and frees the thread; never raises.
    void DestroyWordEnumThread() noexcept;
    // Every item of the document tree forgets its live-spelling marks.
    void ClearAllLiveSpellingResults();
    std::unique_ptr<TRVCustomWordEnumThread> FWordEnumThread;

public:
    // ---- end of live spelling

    // ---- animation (fmxRodoVudaAnimation.cpp)
    // On a change: rvaniDisabled stops the animation and frees every animator and the root
    // document's animator list; the other modes let every item of the root document update its
    // animator.
    void SetAnimationMode(TRVAnimationMode Value);
    // The root document plays: when its list holds animators and is not active yet, the list
    // becomes active and the animation timer runs at the list's MinInterval.
    void StartAnimation();
    // The root document stops playing; an active list becomes inactive and the timer is freed.
    void StopAnimation();
    // Resets every animator of the root document's list.
    void ResetAnimation();
protected:
    // One tick of the animation timer: the list's TimerEvent, then the timer follows the
    // list's MinInterval; without animators the timer is freed.
    void AnimationTimerTick();
public:
    // ---- end of animation

    // ---- touch gestures, loupe and smart popup (fmxRodoVudaTouch.cpp)
    // Places the root properties' loupe over the control point (X, Y) (its bottom middle there,
    // magnifying around the point) and shows it; a loupe that changed its size when shown is
    // placed once more with the new size. Nothing without a loupe.
    void SetLoupeAt(float X, float Y, fmx::TLoupeMode AMode);
    // Places the loupe 10 above the line of the selection's start (LeftSide) or end, magnifying
    // around that caret place, without showing it; the control of the innermost chosen document
    // does it when that is another control.
    void SetLoupeAtSelection(bool LeftSide, fmx::TLoupeMode AMode);
    // The root properties' ShowLoupe for the root control; HideLoupe hides the loupe.
    void ShowLoupe();
    void HideLoupe();
    // Creates the absolute root document's button when it has none (owned by the root document,
    // in the scrolled content of the root control, with this control's SmartPopupProperties),
    // attaches it to the current item, shows it and brings it to the front.
    void ShowSmartPopup();
    // Frees the absolute root document's button, when there is one.
    void HideSmartPopup();

    // Gestures (pan 260, long tap 264; location in absolute coordinates). A pan drags a
    // document-drawn selection handle it starts on, and otherwise is left to the scroller (the
    // framework then scrolls); a long tap selects the word there unless it lands on a handle. A
    // control that edits a sub-document passes pans to the nearest enclosing viewer control.
    void DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) override;
    // Whether the root document has document-drawn handles. Writing a different value shows them
    // (even for an empty selection) or hides them, then repaints.
    bool SelectionHandlesVisible();
    void SetSelectionHandlesVisible(bool Value);
    // Created on first read with this control as the owner. Writing null frees them; another
    // object is assigned into them (not the control's own object).
    TRVSmartPopupProperties* SmartPopupProperties();
    void SetSmartPopupProperties(const TRVSmartPopupProperties* Value);
    // Whether the root document has a smart popup button. Writing true shows it (not while the
    // control is being designed), anything else hides it.
    bool SmartPopupVisible() const;
    void SetSmartPopupVisible(bool Value);
    // The key checked last by KeyDown: while the absolute root document shows a button and the
    // platform has a menu service, the root control's shortcut (key and every shift bit) clicks
    // the button; true when it did.
    bool ProcessSmartPopupShortcut(Word Key, fmx::TShiftState Shift);
    // Whether a form designer hosts the control; this system has none, so false.
    virtual bool IsBeingDesigned() const { return false; }

protected:
    std::unique_ptr<TRVSmartPopupProperties> FSmartPopupProperties;

public:
    // ---- end of touch gestures, loupe and smart popup

    // ---- selection handles (fmxRodoVudaHandles.cpp)
    // The control's own three selection points (made on first use), handed to Handles as its
    // left, right and caret points.
    void AssignSelectionPoints(TRVFMXSelectionHandles* Handles);
    // The point of the kind (0 left, 1 right, 2 caret) once made, else null.
    fmx::TSelectionPoint* SelectionPoint(int Kind) const { return FSelectionPoints[Kind].get(); }
    // The points are handed over only once the control has had touch input: a selection made
    // with the mouse shows no grips. The first touch press or gesture of the control (or of a
    // control inside it) calls this on the root control; the handles made before it get the
    // points now.
    void NoteTouchInput();
    bool TouchInputSeen() const { return FTouchInputSeen; }

protected:
    std::unique_ptr<fmx::TSelectionPoint> FSelectionPoints[3];
    bool FTouchInputSeen = false;

public:
    // ---- end of selection handles

protected:
    // The constructor of a descendant with its own root document class.
    explicit TCustomRodoVuda(TRodoVudaRVDataClass DataClass);
    // The saving record of the property-based HTML saves.
    bool PrepareHTMLSavingFromProperties(TRVHTMLSavingData& SD, const String& Path);
    // The root document's header or footer of the kind, as a document.
    TCustomRVData* GetHF(TRVFullHeaderFooterType Kind) const;
    // Handlers of the posted messages: 1039 deferred events, 1040 start of dragging, 1045
    // select all.
    virtual void WMRVEvent(TRVMessage& Message);
    virtual void WMRVDragDrop(TRVMessage& Message);
    virtual void WMSelectAll(TRVMessage& Message);

    // ---- fields, in declaration order
    bool FResizing = false;
    TRVColor FColor = 0;
    float FLastFormattedContentWidth = 0;
    std::unique_ptr<TRVDocObjectCollection> FDocObjects;
    TCursor FRVCursor = 0;
    TRVOptions FOptions;
    Integer FMaxLength = 0;
    TCPEventKind FCPEventKind = cpeNone;
    std::unique_ptr<TRVBackgroundProperties> FBackgroundProperties;
    // Margins 5 pixels on each side, text widths unlimited.
    TRVViewerLayout FLayout{.LeftMargin = 5, .RightMargin = 5, .TopMargin = 5, .BottomMargin = 5};
    bool FWordWrap = true;
    TRVLiveSpellingMode FLiveSpellingMode = rvlspManualStart;
    TRVAnimationMode FAnimationMode = rvaniManualStart;
    TRVTextLayout FVAlign = tlTop;
    std::unique_ptr<fmx::TTimer> FScrollTimer, FAnimationTimer;
    std::unique_ptr<TRVDocumentProperty> FDocument;
    std::unique_ptr<TRVCustomRTFReaderProperties> FRTFReadProperties;
    TRVStyle* FStyle = nullptr;
    Cardinal FDblClickTime = 0;

private:
    void Construct(TRodoVudaRVDataClass DataClass);
    bool IsRootControl() const { return Flags.Contains(rvflRoot); }
    bool FMessagesRegistered = false;
};

// The published form of the viewer control; it adds no behaviour.
class TRodoVuda : public TCustomRodoVuda {
public:
    TRodoVuda() = default;
    String ClassName() const override { return u"TRodoVuda"; }
};
