// The document container: TCustomRVData owns an ordered list of items and the chain of
// checkpoints attached to them, builds a document item by item (the Add family with its
// paragraph rules), answers questions about items and their styles, nests sub-documents
// (TRVSubData), hands imports to the readers, merges neighbouring text items after an import,
// repairs paragraph flags, walks the tree of documents and compares positions in it.
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "document/fmxRVDocParams.h"
#include "document/fmxRVFFormat.h"
#include "document/fmxRVFReader.h"
#include "document/fmxRVItem.h"
#include "document/fmxRVItemRects.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVEventHandlers.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrCache.h"
#include "foundation/fmxRVTypes.h"
#include "fmx/Canvas.h"
#include "fmx/Loupe.h"
#include "fmx/SpellCheckerService.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;
class TRVBackgroundProperties;

// ---------------------------------------------------------------- shared types

// Run-time state flags of a document (the members the document model and its neighbours use).
enum TRVState : Byte {
    rvstMakingSelection, rvstLineSelection, rvstDrawHover, rvstSkipFormatting, rvstFormatting,
    rvstFormattingPart, rvstClearing, rvstDeselecting, rvstCaretFollowsMouse, rvstStartingDragDrop,
    rvstKeyPress, rvstIgnoreNextChar, rvstDoNotClearCurTag, rvstForceStyleChangeEvent, rvstNoKillFocusEvents,
    rvstNoDBExitUpdate, rvstNoSpecialCharacters, rvstCompletelySelected, rvstFirstParaAborted,
    rvstLastParaAborted, rvstPreserveSoftPageBreaks, rvstNoStyleTemplateAdjustment, rvstRVFUsesUnits,
    rvstSavingPage, rvstUpdatingIME, rvstLoadingAsPartOfItem, rvstLoadingAsSubDoc, rvstControlHiding,
    rvstDoNotTab, rvstCanDragDropDeleteSelection,
    // The viewer control's root document: no scrolling, unassigning the chosen sub-document,
    // touch states, an editor document not formatted yet, the control's name was set.
    rvstNoScroll, rvstUnAssigningChosen, rvstLongTap, rvstTouchMouseDown, rvstEditorUnformatted, rvstNameSet,
    // The editor: an item is closing its pending undo work; a cell editor is being created.
    rvstFinalizingUndo, rvstCreatingInplace,
    // The root document: the hypertext was numbered again since the last mouse move (the next
    // move renews the hover state even over the same draw item).
    rvstJumpsJustBuilt,
    // An editor: placing the caret keeps the current text and paragraph styles.
    rvstNoStyleChangeEvent,
    // An editor: the selection is being restored after a style change (no item resizer meanwhile).
    rvstInvalidSelection,
    // A table cell whose content (document and picture) is left out while its table is saved.
    rvstDoNotSaveContent,
    // Set by an item's RTF output that already ended its paragraph (a table after its last row):
    // the RTF writer then leaves out the paragraph end after the item.
    rvstRTFSkipPar,
    // A table cell being laid out by its table: its controls are moved once the table is
    // placed (the table's AdjustInserted), not after every formatting of the cell.
    rvstDoNotMoveChildren
};
using TRVStates = rtl::TSet<TRVState, 64>;

// Includes a state flag for a scope and removes it at the end (also when an exception passes)
// unless it was set before the scope began.
class TRVStateScope {
public:
    TRVStateScope(TRVStates& AState, TRVState AFlag) : FState(AState), FFlag(AFlag), FWasSet(AState.Contains(AFlag)) {
        FState.Include(FFlag);
    }
    ~TRVStateScope() {
        if (!FWasSet) FState.Exclude(FFlag);
    }
    TRVStateScope(const TRVStateScope&) = delete;
    TRVStateScope& operator=(const TRVStateScope&) = delete;

private:
    TRVStates& FState;
    TRVState FFlag;
    bool FWasSet;
};

enum TRVFlag : Byte {
    rvflUseJumps, rvflIgnoreMouseLeave, rvflTrim, rvflShareContents, rvflUseExternalLeading,
    rvflMouseXYAlwaysCorrect, rvflAllowCustomDrawItems, rvflPrinting, rvflCanReUsePrintFormatting,
    rvflRootEditor, rvflRoot, rvflDBRodoVudaEdit, rvflCanUseCustomPPI, rvflCanProcessGetText,
    rvflProcessedWidthHeight, rvflStandardWMContextPopup, rvflEditor
};
using TRVFlags = rtl::TSet<TRVFlag, 32>;

// Options of the viewer control (bit n = member n).
enum TRVOption : Byte {
    rvoAllowSelection, rvoSingleClick, rvoScrollToEnd, rvoClientTextWidth, rvoShowCheckpoints, rvoShowPageBreaks,
    rvoShowSpecialCharacters, rvoShowHiddenText, rvoTagsArePChars, rvoAutoCopyText, rvoAutoCopyUnicodeText,
    rvoAssignImageFileNames, rvoAutoCopyRVF, rvoAutoCopyImage, rvoAutoCopyRTF, rvoFormatInvalidate,
    rvoDblClickSelectsWord, rvoRClickDeselects, rvoDisallowDrag, rvoShowItemHints, rvoShowGridLines,
    rvoFastFormatting, rvoPercentEncodedURL, rvoDefaultSelectionFill
};
using TRVOptions = rtl::TSet<TRVOption, 64>;

// Options of RVF saving and loading; bit n = member n (a new document's options are the mask
// 0x199883).
enum TRVFOption : Byte {
    rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoIgnoreUnknownPicFmt, rvfoIgnoreUnknownCtrls,
    rvfoIgnoreUnknownCtrlProperties, rvfoConvUnknownStylesToZero, rvfoConvLargeImageIdxToZero, rvfoSaveBinary,
    rvfoUseStyleNames, rvfoSaveBack, rvfoLoadBack, rvfoSaveTextStyles, rvfoSaveParaStyles, rvfoSaveLayout,
    rvfoLoadLayout, rvfoSaveDocProperties, rvfoLoadDocProperties, rvfoCanChangeUnits,
    rvfoSaveStyleTemplatesOnlyNames, rvfoSaveDocObjects, rvfoLoadDocObjects, rvfoIgnoreGraphicClasses
};
using TRVFOptions = rtl::TSet<TRVFOption, 32>;

enum TRVControlAction : Byte {
    rvcaAfterRVFLoad, rvcaDestroy, rvcaMoveToUndoList, rvcaMoveFromUndoList, rvcaDestroyInUndoList,
    rvcaBeforeRVFSave, rvcaAfterRVFSave
};

enum TRVDocRotation : Byte { rvrotNone, rvrot90, rvrot180, rvrot270 };

// ---------------------------------------------------------------- export support types

// Long operations that report progress, and the stages of a report.
enum TRVLongOperation : Byte {
    rvloRTFRead, rvloRTFWrite, rvloRVFRead, rvloRVFWrite, rvloHTMLRead, rvloHTMLWrite, rvloTextRead, rvloTextWrite,
    rvloConvertImport, rvloConvertExport, rvloXMLRead, rvloXMLWrite, rvloDocXRead, rvloDocXWrite, rvloMarkdownRead,
    rvloMarkdownWrite, rvloOtherRead, rvloOtherWrite
};
enum TRVProgressStage : Byte { rvpstgStarting, rvpstgRunning, rvpstgEnding };

// What a save covers: TRVFSaveScope (document/fmxRVFFormat.h).

// The identifier and name of an exported object, supplied by the application's hook.
struct TRVObjectExportProperties {
    String Id;
    String Name;
};

// A part of an item drawn in several parts (printing); the base document has none.
class TRVMultiDrawItemPart;
namespace fmx {
class TControl;
}  // namespace fmx

// The options of one plain-text export, handed to every item's AsText and SaveTextSelectionW.
class TRVTextSavingData : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVTextSavingData"; }
    Integer LineWidth = 80;       // characters items use for text drawings; sizes the endnote line
    bool TextOnly = false;        // leave out hidden text and hidden or non-text items
    bool ForANSI = false;         // converted to a code page afterwards: symbol fonts as ASCII
    bool WriteSignature = false;  // start with the byte-order mark
    TRVUnicodeString Path;        // folder of the target file
};

// ---------------------------------------------------------------- unused styles

// The working data of one deletion of unused styles. Each list has one entry per style: first a
// used flag (0 or 1); after ConvertFlagsToShifts, for a kept style with old index i, 1 + the
// number of deleted styles before i (new index = i - entry + 1), and 0 for a deleted style.
// Init and ConvertFlagsToShifts run once each, so several documents sharing one style sheet can
// be marked into one object before the styles are deleted once.
class TRVDeleteUnusedStylesData : public rtl::TObject {
public:
    TRVDeleteUnusedStylesData(bool ATextStyles, bool AParaStyles, bool AListStyles)
        : FTextStyles(ATextStyles), FParaStyles(AParaStyles), FListStyles(AListStyles) {}
    String ClassName() const override { return u"TRVDeleteUnusedStylesData"; }
    void Init(TRVStyle* ARVStyle);
    // Deletes the unused styles of the chosen kinds and renumbers the references between styles.
    void ConvertFlagsToShifts(TRVStyle* ARVStyle);
    // Marks the style at Index of a list as used (nothing outside the list).
    static void MarkUsed(TRVIntegerList& List, Integer Index);
    // The new index of an old one after the conversion; -1 outside the list.
    static Integer Renumbered(const TRVIntegerList& List, Integer Index);

    bool Initialized() const { return FInitialized; }
    bool ConvertedToShifts() const { return FConvertedToShifts; }
    TRVIntegerList& UsedTextStyles() { return FUsedTextStyles; }
    TRVIntegerList& UsedParaStyles() { return FUsedParaStyles; }
    TRVIntegerList& UsedListStyles() { return FUsedListStyles; }
    bool TextStyles() const { return FTextStyles; }
    bool ParaStyles() const { return FParaStyles; }
    bool ListStyles() const { return FListStyles; }

private:
    bool FInitialized = false;
    bool FConvertedToShifts = false;
    TRVIntegerList FUsedTextStyles;
    TRVIntegerList FUsedParaStyles;
    TRVIntegerList FUsedListStyles;
    bool FTextStyles, FParaStyles, FListStyles;
};

// ---------------------------------------------------------------- root settings and readers

class TRVHTMLLoader;
// The ordered lists of sequence items and list markers of a document tree.
class TRVSeqList;
class TRVSeqItemInfo;
class TRVMarkerList;
// Frees a sequence list (document/fmxCRVDataLists.cpp), so that holders need not see its class.
struct TRVSeqListDeleter {
    void operator()(TRVSeqList* List) const;
};
// Frees a marker list (document/fmxCRVDataMarkers.cpp).
struct TRVMarkerListDeleter {
    void operator()(TRVMarkerList* List) const;
};

// ---- the common bases of the root objects of viewers and editors

// The base of the root properties (no members of its own).
class TCustomRVDataProperties : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVDataProperties"; }
};

// The base of the root events: multicast handler lists that exist only while they hold a
// handler.
class TCustomRVDataEvents : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVDataEvents"; }
    // Creates Handlers when there is none, then registers Event for Component in it (one
    // handler per component: a second registration replaces the first in its place).
    static void RegisterEventHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event,
        std::unique_ptr<TRVEventHandlerList>& Handlers);
    // Removes Component's handler; the list is freed (Handlers null) once it is empty.
    static void UnregisterEventHandler(rtl::TComponent* Component, std::unique_ptr<TRVEventHandlerList>& Handlers);
};

// The six header and footer documents of a root document, and the three kinds that the
// header and footer setters take.
enum TRVFullHeaderFooterType : Byte {
    rvfhftFirstPageHeader, rvfhftEvenPagesHeader, rvfhftNormalHeader, rvfhftFirstPageFooter, rvfhftEvenPagesFooter,
    rvfhftNormalFooter
};
enum TRVHFType : Byte { rvhftNormal, rvhftFirstPage, rvhftEvenPages };

// Records Doc under Name in List: a present name takes Doc as its object (null deletes the
// entry); an absent name gets a new entry for a non-null Doc.
void RVSetNamedDocument(TRVStringList& List, const String& Name, rtl::TObject* Doc);

class TRVMarkdownProperties;
// Frees the Markdown settings where their class is complete (export/fmxRVMarkdownSave.cpp).
struct TRVMarkdownPropertiesDeleter {
    void operator()(TRVMarkdownProperties* P) const;
};
class TRVSelectionHandles;
class TRVFMXSelectionHandles;
// Free the touch selection handles where their classes are complete (layout/fmxRVSelectionHandles.cpp).
struct TRVSelectionHandlesDeleter {
    void operator()(TRVSelectionHandles* P) const;
    void operator()(TRVFMXSelectionHandles* P) const;
};

// What the reader does with the result of a field the application produced: insert it, or
// collect the text that follows as the field's result.
enum TRVRTFFieldResultAction : Byte { rvrtffraInsert, rvrtffraCollectText };
// Where an imported field stands (passed to ReadField).
struct TRVFieldContext {
    bool FirstTime = false;
    Integer ParaNo = 0;
    TRVUnicodeString FieldResultText;
};
// The result of a field (filled by ReadField). Item, when set, is handed over to the reader.
// StyleNo -1 or MaxInt: the text style is chosen from the current characters.
struct TRVFieldResultData {
    TRVRTFFieldResultAction FieldResultAction = rvrtffraInsert;
    rtl::TObject* Item = nullptr;
    TRVUnicodeString Text;
    TRVTag Tag;
    Integer StyleNo = -1;
};

class TRVHTMLSaveProperties;
// Frees the HTML saving settings where their class is complete (export/fmxRVHtmlWrite.cpp).
struct TRVHTMLSavePropertiesDeleter {
    void operator()(TRVHTMLSaveProperties* P) const;
};
class TRVHTMLReaderProperties;
// Frees the HTML reading settings where their class is complete (document/fmxRVHtmlReadProps.cpp).
struct TRVHTMLReaderPropertiesDeleter {
    void operator()(TRVHTMLReaderProperties* P) const;
};

// The root document's shared settings and objects: one per document tree, asked for by every
// nested document through GetRootProperties.
class TRVDataRootProperties : public TCustomRVDataProperties {
public:
    // AOwner: the control of the root document (null for a document without a control).
    explicit TRVDataRootProperties(rtl::TObject* AOwner = nullptr);
    ~TRVDataRootProperties() override;
    String ClassName() const override { return u"TRVDataRootProperties"; }
    rtl::TObject* Owner() const { return FOwner; }

    // Word delimiters of search and spelling (35 characters).
    TRVUnicodeString Delimiters = u" .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E\u00AB\u00BB\u2026\u200B"
                                  u"\u2002\u2003\u2005";
    bool UseStyleTemplates = false;
    bool UseThemes = false;
    TRVColor TextColor = 0xFF000000u;
    bool DarkMode = false;
    float ZoomPercent = 100;
    // Shown for a note reference whose number cannot be determined.
    TRVUnicodeString NoteText = u"?";
    // Handed to the HTML save and Markdown properties when they are created.
    bool PreferInlineImages = false;
    // The platform's magnifier, taken at creation (null where the platform offers none).
    std::unique_ptr<fmx::ILoupeService> LoupeService = fmx::CreateLoupeService();
    // With the magnifier: zoom 1.4, shown for Ctrl. HideLoupe hides it.
    void ShowLoupe(fmx::TControl* Ctrl) {
        if (!LoupeService) return;
        LoupeService->SetZoomFactor(1.4f);
        LoupeService->ShowFor(Ctrl);
    }
    void HideLoupe() {
        if (LoupeService) LoupeService->Hide();
    }
    // The Markdown settings, created on the first request (with PreferInlineImages). Null frees
    // them; an object is assigned into the own one.
    TRVMarkdownProperties* MarkdownProperties();
    void SetMarkdownProperties(const TRVMarkdownProperties* Value);
    bool HasMarkdownProperties() const { return FMarkdownProperties != nullptr; }
    // The HTML export settings, kept like the Markdown settings (export/fmxRVHtmlWrite.cpp).
    TRVHTMLSaveProperties* HTMLSaveProperties();
    void SetHTMLSaveProperties(const TRVHTMLSaveProperties* Value);
    bool HasHTMLSaveProperties() const { return FHTMLSaveProperties != nullptr; }
    // The HTML reading settings, kept like the Markdown settings (document/fmxRVHtmlReadProps.cpp).
    TRVHTMLReaderProperties* HTMLReadProperties();
    void SetHTMLReadProperties(const TRVHTMLReaderProperties* Value);
    bool HasHTMLReadProperties() const { return FHTMLReadProperties != nullptr; }
    TRVFOptions RVFOptions{rvfoSavePicturesBody, rvfoSaveControlsBody, rvfoSaveBinary, rvfoSaveTextStyles,
                           rvfoSaveParaStyles, rvfoSaveDocProperties, rvfoLoadDocProperties, rvfoSaveDocObjects,
                           rvfoLoadDocObjects};
    // The HTML reader of the control, created by the HTML unit; none: HTML loads fail. The
    // constructor makes one through RVCreateHTMLLoader when the HTML unit installed it, and owns it.
    TRVHTMLLoader* HTMLLoader = nullptr;
    std::unique_ptr<TRVHTMLLoader> OwnHTMLLoader;
    // ZoomPercent * 0.96 (96 at 100 percent).
    float GetRealDocumentPixelsPerInch() const { return ZoomPercent * 0.96f; }
    // Document properties (such as those read from DOCX), created on the first request.
    TRVStringList* GetDocProperties();
    TRVStringList* DocProperties() { return GetDocProperties(); }
    // Null frees the list; a list is copied into the own one.
    void SetDocProperties(const rtl::TStringList* Value);
    void ClearDocProperties() {
        if (FDocProperties) FDocProperties->Clear();
    }
    // ---- pictures: options of RTF pictures
    TRVRTFOptions RTFOptions{rvrtfDuplicateUnicode, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng};

    // The page set-up and document information of the root document; created on request
    // (TCustomRVData::GetDocParameters).
    std::unique_ptr<TRVDocParameters> DocParameters;
    bool IsDocParametersAssigned() const { return DocParameters != nullptr; }
    // True without parameters or when all of them have their default values.
    bool AreAllDocParametersDefault() const { return !DocParameters || DocParameters->AreAllValuesDefault(); }
    // Resets the layout values of the parameters when they exist.
    void ResetDocParameters() {
        if (DocParameters) DocParameters->ResetLayout();
    }

    // Named documents saved with the root (headers, footers, ...): names with TCustomRVData
    // objects (not owned). The list in use: the own one once it was created
    // (ExtraDocumentsList, the header and footer setters), or one the caller lends; null when
    // there is none.
    TRVStringList* ExtraDocuments = nullptr;
    TRVStringList* GetExtraDocuments() { return ExtraDocuments; }
    // The list in use, creating the own one when there is none.
    TRVStringList* ExtraDocumentsList();
    // Null frees the own list (a lent one is only forgotten); a list is copied into the list in use.
    void SetExtraDocumentsList(const rtl::TStringList* Value);

    // ---- headers and footers (not owned)
    // Stores RVData as the header (footer) of the kind and records it in the extra documents as
    // "header", "headerf", "headerr" ("footer", "footerf", "footerr") for the normal, first-page
    // and even-pages kinds; null removes the entry.
    void SetHeader(rtl::TPersistent* RVData, TRVHFType HeaderType);
    void SetFooter(rtl::TPersistent* RVData, TRVHFType FooterType);
    rtl::TPersistent* GetHeaderFooter(TRVFullHeaderFooterType HFType) const { return FHeadersFooters[HFType]; }
    bool HasHeaderOrFooter() const;

    // ---- selection fill: a brush, created (solid 0xFF0078FF) on the first request
    fmx::TBrush* SelectionFill();
    // Whether the brush exists (reading SelectionFill makes it).
    bool HasSelectionFill() const { return FSelectionFill != nullptr; }
    // Null frees the brush; a brush is assigned into the own one (created solid 0xFF0078FF first).
    void SetSelectionFill(const fmx::TBrush* Value);

    // ---- the last search hit
    rtl::TObject* FoundRVData = nullptr;
    Integer FoundStartItemNo = 0, FoundStartItemOffs = 0, FoundEndItemNo = 0, FoundEndItemOffs = 0;
    // Keeps ARVData and the range; an inverted (backward) hit is kept with start and end swapped.
    void StoreSearchResult(rtl::TObject* ARVData, Integer AStartItemNo, Integer AStartItemOffs, Integer AEndItemNo,
        Integer AEndItemOffs, bool AInverted);
    // The stored range ordered so that its start comes first (by item, then by offset).
    void GetNormalizedSearchResult(rtl::TObject*& ARVData, Integer& AStartItemNo, Integer& AStartItemOffs,
        Integer& AEndItemNo, Integer& AEndItemOffs) const;

    // ---- RVF reading
    TRVFWarnings RVFWarnings;
    TRVFReaderStyleMode RVFTextStylesReadMode = rvf_sInsertMerge;
    TRVFReaderStyleMode RVFParaStylesReadMode = rvf_sInsertMerge;
    TRVStyleTemplateInsertMode StyleTemplateInsertMode = rvstimUseTargetFormatting;
    // The style mappings shared by the readers of one load (see TCustomRVData::InitStyleMappings).
    std::unique_ptr<TRVFGlobalReadData> RVFReadData;
    Integer RVFReadDataRefs = 0;
    // The picture caches of the root document, each created on the first request and freed
    // with these properties.
    TRVGraphicCache* GetGraphicCache();
    TRVThumbnailCache* GetThumbnailCache();
    // The thumbnail cache when it exists (none otherwise): releasing items never creates one.
    TRVThumbnailCache* ExistingThumbnailCache() const { return FThumbnailCache.get(); }
    // Empties the thumbnail cache's list; the owners keep their thumbnails.
    void ClearThumbnailCache();
    // ---- touch selection handles (layout/fmxRVSelectionHandles.cpp): the document-drawn ones
    // and the framework ones, both owned (null when none)
    std::unique_ptr<TRVSelectionHandles, TRVSelectionHandlesDeleter> SelectionHandles;
    std::unique_ptr<TRVFMXSelectionHandles, TRVSelectionHandlesDeleter> FMXSelectionHandles;
    // Either kind is being dragged.
    bool IsDraggingSelectionHandles() const;
    // Hides the framework handles and frees the document-drawn ones.
    void HideSelectionHandles();

private:
    std::unique_ptr<TRVMarkdownProperties, TRVMarkdownPropertiesDeleter> FMarkdownProperties;
    std::unique_ptr<TRVHTMLSaveProperties, TRVHTMLSavePropertiesDeleter> FHTMLSaveProperties;
    std::unique_ptr<TRVHTMLReaderProperties, TRVHTMLReaderPropertiesDeleter> FHTMLReadProperties;
    rtl::TObject* FOwner;
    std::array<rtl::TPersistent*, 6> FHeadersFooters{};
    std::unique_ptr<TRVStringList> FExtraDocuments;
    std::unique_ptr<TRVStringList> FDocProperties;
    std::unique_ptr<fmx::TBrush> FSelectionFill;
    std::unique_ptr<TRVGraphicCache> FGraphicCache;
    std::unique_ptr<TRVThumbnailCache> FThumbnailCache;
};

// Where extra code of the RTF, DOCX and HTML writers goes; the writers name the areas.
enum TRVRTFSaveArea : Byte {
    rv_rtfs_TextStyle, rv_rtfs_ParaStyle, rv_rtfs_ListStyle, rv_rtfs_StyleTemplate, rv_rtfs_StyleTemplateText,
    rv_rtfs_CellProps, rv_rtfs_RowProps, rv_rtfs_Doc
};
enum TRVDocXSaveArea : Byte {
    rv_docxs_TextStyle, rv_docxs_ParaStyle, rv_docxs_ListStyle, rv_docxs_StyleTemplate, rv_docxs_StyleTemplateText,
    rv_docxs_StyleTemplatePara, rv_docxs_SectProps, rv_docxs_Settings, rv_docxs_CoreProperties, rv_docxs_TableProps,
    rv_docxs_RowProps, rv_docxs_CellProps
};
// The places of an HTML file where the application may add code.
enum TRVHTMLSaveArea : Byte { rv_thms_HtmlAttribute, rv_thms_Head, rv_thms_BodyAttribute, rv_thms_Body, rv_thms_End };

// The root document's event hooks: what readers, writers, the formatter and the spell checker
// ask of the application. Each hook calls its handler (a member below) only when the
// application assigned it, and otherwise answers the default stated beside it. The handlers
// are the control's events: the viewer control's event properties read and write them here.
// This class serves documents without a control too (the handlers then run without one);
// TRVDataRootEventsEx (layout/fmxRVDataRootPropsEx.h) binds them to a viewer control.
class TRVDataRootEvents : public TCustomRVDataEvents {
public:
    // AOwner: the control (the sender of the notifications; null without a control).
    explicit TRVDataRootEvents(rtl::TObject* AOwner = nullptr) : FOwner(AOwner) {}
    ~TRVDataRootEvents() override;
    String ClassName() const override { return u"TRVDataRootEvents"; }
    rtl::TObject* GetOwner() const { return FOwner; }

    // ---- multicast notifications (lists exist only while they hold a handler)
    std::unique_ptr<TRVEventHandlerList> StyleTemplatesChangeHandlers, HScrollHandlers, VScrollHandlers, SaveHandlers,
        ClearHandlers, ResizeHandlers, BeforeResizeHandlers;
    // Run the handlers of the list, newest registration first, with the owner as sender.
    void ExecuteAfterHScroll();
    void ExecuteAfterVScroll();
    void ExecuteResize();
    void ExecuteBeforeResize();
    void ExecuteSave();
    void ExecuteClear();

    // ---- the select notification lock (a nesting count)
    void LockOnSelect() { ++FSelectCounter; }
    void UnlockOnSelect() { --FSelectCounter; }
    bool IsOnSelectLocked() const { return FSelectCounter > 0; }

    // ---- spelling
    // The platform's spell checker (set by the editor's spelling check); null when none.
    std::shared_ptr<fmx::IFMXSpellCheckerService> SpellService;
    // A handler decides whether AWord (of text style StyleNo) is misspelled.
    std::function<void(const TRVUnicodeString& AWord, Integer StyleNo, bool& Misspelled)> OnSpellingCheck;
    std::function<void(const TRVUnicodeString& AWord, Integer StyleNo, std::vector<TRVUnicodeString>& ASuggestions)>
        OnGetSpellingSuggestions;
    // A spelling handler is assigned or a spell service is held.
    bool CanCheckSpelling() const { return static_cast<bool>(OnSpellingCheck) || SpellService != nullptr; }
    // ASuggestions emptied, then filled by the handler, else by the spell service.
    void GetSpellingSuggestions(const TRVUnicodeString& AWord, Integer AStyleNo,
        std::vector<TRVUnicodeString>& ASuggestions);
    // The handler (with the text style of the item) decides; without one, the spell service
    // (misspelled when it has at least one suggestion); without both, false.
    virtual bool IsWordMisspelled(TCustomRVData* ARVData, Integer AItemNo, Integer AOffs, const TRVUnicodeString& AWord);

    // ---- style templates and copying
    rtl::TNotifyEvent OnStyleTemplatesChange;
    // OnStyleTemplatesChange (with the owner), then every style-templates handler.
    virtual void ExecuteStyleTemplatesChange();
    rtl::TNotifyEvent OnCopy;
    bool IsOnCopyAssigned() const { return static_cast<bool>(OnCopy); }
    virtual void DoCopy() {
        if (OnCopy) OnCopy(FOwner);
    }

    // ---- hyperlinks and fields of imported documents
    // A field of an imported document whose result the application produces: Context describes
    // where it stands; the handler fills FieldResult and clears DoDefault to use it.
    std::function<void(const TRVUnicodeString& FieldCode, TRVFieldContext Context, TRVLoadFormat DocFormat,
        TRVFieldResultData& FieldResult, bool& DoDefault)> OnReadField;
    bool IsOnReadFieldAssigned() const { return static_cast<bool>(OnReadField); }
    // FieldResult starts empty (insert nothing; style -1: chosen from the current characters),
    // then the handler when assigned.
    virtual void ReadField(const TRVUnicodeString& FieldCode, const TRVFieldContext& Context, TRVLoadFormat DocFormat,
        TRVFieldResultData& FieldResult, bool& DoDefault) {
        FieldResult = TRVFieldResultData();
        if (OnReadField) OnReadField(FieldCode, Context, DocFormat, FieldResult, DoDefault);
    }
    std::function<void(const TRVUnicodeString& Target, const TRVUnicodeString& Extras, TRVLoadFormat DocFormat,
        Integer& StyleNo, TRVTag& ItemTag, TRVUnicodeString& ItemName)> OnReadHyperlink;
    std::function<void(Integer id, TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat SaveFormat,
        TRVUnicodeString& Target, TRVUnicodeString& Extras)> OnWriteHyperlink;
    std::function<void(const TRVUnicodeString& FieldName, const TRVUnicodeString& Extras, TRVLoadFormat DocFormat,
        Integer& StyleNo, TRVTag& ItemTag, TRVUnicodeString& ItemName)> OnReadMergeField;
    bool IsOnReadHyperlinkAssigned() const { return static_cast<bool>(OnReadHyperlink); }
    bool IsOnWriteHyperlinkAssigned() const { return static_cast<bool>(OnWriteHyperlink); }
    bool IsOnReadMergeFieldAssigned() const { return static_cast<bool>(OnReadMergeField); }
    // A hyperlink around a bullet becomes a hotspot, around a picture a hot picture; then the
    // handler, or, without one, the tag takes the target.
    virtual void ReadHyperlink(TCustomRVData* RVData, const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
        TRVLoadFormat DocFormat, Integer& StyleNo, TRVTag& ItemTag, TRVUnicodeString& ItemName);
    // Target and Extras cleared; Extras the item's hint as an attribute of SaveFormat unless the
    // item writes its hint itself; then the handler, or, without one, Target the address the
    // item's tag leads to (RVLinkTargetURL: "www.example.org" is written "http://www.example.org",
    // which is where the program opens it, while the tag keeps the address as typed).
    virtual void WriteHyperlink(Integer id, TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat SaveFormat,
        TRVUnicodeString& Target, TRVUnicodeString& Extras);
    virtual void ReadMergeField(TCustomRVData* RVData, const TRVUnicodeString& FieldName, const TRVUnicodeString& Extras,
        TRVLoadFormat DocFormat, Integer& StyleNo, TRVTag& ItemTag, TRVUnicodeString& ItemName) {
        (void)RVData;
        if (OnReadMergeField) OnReadMergeField(FieldName, Extras, DocFormat, StyleNo, ItemTag, ItemName);
    }

    // ---- export hooks: without a handler each leaves its outputs unchanged
    using TProgressHandler = std::function<void(TRVLongOperation Operation, TRVProgressStage Stage, Byte PercentDone)>;
    using TSaveImageHandler = std::function<void(TCustomRVData* RVData, Integer ItemNo, TRVGraphicFM* Graphic,
        TRVSaveFormat SaveFormat, const String& Path, const String& ImagePrefix, Integer& ImageSaveNo, String& Location,
        bool& DoDefault)>;
    using TParaHTMLCodeHandler = std::function<void(TCustomRVData* RVData, Integer ItemNo, bool ParaStart,
        bool CSSVersion, String& Code)>;
    using TObjectPropertiesHandler = std::function<void(TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat SaveFormat,
        TRVObjectExportProperties& Props)>;
    // Answers true when it supplied Text (the default processing is then skipped).
    using TSaveItemHandler = std::function<bool(const String& Path, TCustomRVData* RVData, Integer ItemNo,
        TRVSaveFormat SaveFormat, bool Unicode, TRVUnicodeString& Text)>;
    TProgressHandler OnProgress;
    TSaveImageHandler OnSaveImage2;
    TParaHTMLCodeHandler OnSaveParaToHTML;
    TObjectPropertiesHandler OnWriteObjectProperties;
    TSaveItemHandler OnSaveItemToFile;
    std::function<void(TRVRTFSaveArea Area, rtl::TObject* Obj, Integer Index1, Integer Index2, bool InStyleSheet,
        TRVUnicodeString& Text)> OnSaveRTFExtra;
    std::function<void(TRVDocXSaveArea Area, rtl::TObject* Obj, Integer Index1, Integer Index2, TRVUnicodeString& Text)>
        OnSaveDocXExtra;
    std::function<void(TRVHTMLSaveArea Area, bool CSSVersion, TRVUnicodeString& Text)> OnSaveHTMLExtra;
    // The picture file name of an exported item; the handler may change it.
    std::function<void(TRVUnicodeString& FileName)> OnAssignImageFileName;
    // ---- formatting hook: after a full or partial formatting of items FirstItemNo..LastItemNo
    using TAfterFormattingHandler = std::function<void(TCustomRVData* RVData, Integer FirstItemNo, Integer LastItemNo)>;
    TAfterFormattingHandler OnAfterFormatting;
    virtual void AfterFormatting(TCustomRVData* RVData, Integer FirstItemNo, Integer LastItemNo) {
        if (OnAfterFormatting) OnAfterFormatting(RVData, FirstItemNo, LastItemNo);
    }
    // ---- formatting hook: the application may change the indents (style units) of the line
    // that starts with ItemNo of RVData
    using TAdjustIndentsOnFormattingHandler = std::function<void(TCustomRVData* RVData, Integer ItemNo,
        TRVStyleLength& LeftIndent, TRVStyleLength& RightIndent)>;
    TAdjustIndentsOnFormattingHandler OnAdjustIndentsOnFormatting;
    virtual void AdjustIndentsOnFormatting(TCustomRVData* RVData, Integer ItemNo, TRVStyleLength& LeftIndent,
        TRVStyleLength& RightIndent) {
        if (OnAdjustIndentsOnFormatting) OnAdjustIndentsOnFormatting(RVData, ItemNo, LeftIndent, RightIndent);
    }

    bool IsOnProgressAssigned() const { return static_cast<bool>(OnProgress); }
    virtual void DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, Byte PercentDone) {
        if (OnProgress) OnProgress(Operation, Stage, PercentDone);
    }
    // Location empty and DoDefault true are the caller's; the style sheet's RVData and ItemNo
    // name the item while the handler runs (reset to null and -1 afterwards, also on an
    // exception).
    virtual void SaveImage2(TCustomRVData* RVData, Integer ItemNo, TRVGraphicFM* Graphic, TRVSaveFormat SaveFormat,
        const String& Path, const String& ImagePrefix, Integer& ImageSaveNo, String& Location, bool& DoDefault);
    virtual void GetParaHTMLCode(TCustomRVData* RVData, Integer ItemNo, String& Code, bool ParaStart, bool CSSVersion) {
        if (OnSaveParaToHTML) OnSaveParaToHTML(RVData, ItemNo, ParaStart, CSSVersion, Code);
    }
    virtual void GetObjectPropertiesForSaving(TCustomRVData* RVData, Integer ItemNo, TRVObjectExportProperties& Props,
        TRVSaveFormat SaveFormat) {
        if (OnWriteObjectProperties) OnWriteObjectProperties(RVData, ItemNo, SaveFormat, Props);
    }
    bool IsOnSaveItemToFileAssigned() const { return static_cast<bool>(OnSaveItemToFile); }
    // True when the handler supplied Text for the item (it asked for no default processing);
    // false without a handler.
    virtual bool SaveItemToFile(const String& Path, TCustomRVData* RVData, Integer ItemNo, TRVSaveFormat SaveFormat,
        bool Unicode, TRVUnicodeString& Text) {
        return OnSaveItemToFile && OnSaveItemToFile(Path, RVData, ItemNo, SaveFormat, Unicode, Text);
    }
    // The handler's RTF code in the style sheet's default code page; empty without a handler.
    virtual TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea Area, rtl::TObject* Obj, Integer Index1, Integer Index2,
        bool InStyleSheet);
    // The handler's DOCX code as UTF-8; empty without a handler.
    virtual TRVAnsiString GetExtraDocXCode(TRVDocXSaveArea Area, rtl::TObject* Obj, Integer Index1, Integer Index2);
    virtual TRVUnicodeString GetExtraHTMLCode(TRVHTMLSaveArea Area, bool CSSVersion) {
        TRVUnicodeString r;
        if (OnSaveHTMLExtra) OnSaveHTMLExtra(Area, CSSVersion, r);
        return r;
    }
    // FileName, as the handler may change it.
    virtual TRVUnicodeString GetImageFileName(const TRVUnicodeString& FileName) {
        TRVUnicodeString r = FileName;
        if (OnAssignImageFileName) OnAssignImageFileName(r);
        return r;
    }

    // ---- pictures and files of imported documents
    // The picture at Location (the caller owns it; null: none). The control's CurPictureInvalid
    // is cleared before the handler runs; Invalid takes its value afterwards and it is cleared
    // again. Without a handler: null and not invalid.
    std::function<void(const TRVUnicodeString& Location, Integer Width, Integer Height, TRVGraphicFM*& Graphic)>
        OnImportPicture;
    virtual TRVGraphicFM* ImportPicture(const TRVUnicodeString& Location, Integer Width, Integer Height, bool& Invalid);
    // The content of the file at Location (the caller owns it; null without a handler).
    std::function<void(const TRVUnicodeString& Location, rtl::TStream*& Stream)> OnImportFile;
    virtual rtl::TStream* ImportFile(const TRVUnicodeString& Location) {
        rtl::TStream* r = nullptr;
        if (OnImportFile) OnImportFile(Location, r);
        return r;
    }

    // ---- search
    // A found text: DoDefault starts true; the handler may clear it (no selection then).
    std::function<void(const TRVUnicodeString& AText, TCustomRVData* ARVData, Integer StartItemNo, Integer StartItemOffs,
        Integer EndItemNo, Integer EndItemOffs, bool Invert, bool& DoDefault)> OnTextFound;
    virtual void TextFound(const TRVUnicodeString& AText, TCustomRVData* ARVData, Integer StartItemNo,
        Integer StartItemOffs, Integer EndItemNo, Integer EndItemOffs, bool Invert, bool& DoDefault) {
        DoDefault = true;
        if (OnTextFound)
            OnTextFound(AText, ARVData, StartItemNo, StartItemOffs, EndItemNo, EndItemOffs, Invert, DoDefault);
    }

    // ---- pictures
    // The picture of an RVF picture record saved without its body; the caller owns the result.
    std::function<TRVGraphicFM*(const TRVUnicodeString& ItemName, TCustomRVItemInfo* Item)> OnRVFPictureNeeded;
    virtual TRVGraphicFM* RVFPictureNeeded(const TRVUnicodeString& ItemName, TCustomRVItemInfo* Item, Integer Width,
        Integer Height) {
        (void)Width; (void)Height;
        return OnRVFPictureNeeded ? OnRVFPictureNeeded(ItemName, Item) : nullptr;
    }
    // After a picture item was drawn on screen.
    std::function<void(TCustomRVData* RVData, TCustomRVItemInfo* Item, TRVFMXCanvas* Canvas, const fmx::TRectF& Rect,
        Integer State)> OnAfterDrawImage;
    virtual void AfterDrawImage(TCustomRVData* RVData, TCustomRVItemInfo* Item, TRVFMXCanvas* Canvas, const fmx::TRectF& Rect,
        Integer State) {
        if (OnAfterDrawImage) OnAfterDrawImage(RVData, Item, Canvas, Rect, State);
    }
    // Before a picture is saved for HTML: a handler may give Location and clear DoDefault.
    std::function<void(TCustomRVData* RVData, Integer ItemNo, const String& Path, TRVColor BackgroundColor,
        TRVUnicodeString& Location, bool& DoDefault)> OnHTMLSaveImage;
    virtual void HTMLSaveImage(TCustomRVData* RVData, Integer ItemNo, const String& Path, TRVColor BackgroundColor,
        TRVUnicodeString& Location, bool& DoDefault) {
        if (OnHTMLSaveImage) OnHTMLSaveImage(RVData, ItemNo, Path, BackgroundColor, Location, DoDefault);
    }

    // ---- image lists (bullets and hotspots)
    // The application's image list of the tag stored in an RVF record; null when it has none.
    std::function<fmx::TCustomImageList*(TCustomRVData* RVData, Integer ImageListTag)> OnRVFImageListNeeded;
    virtual fmx::TCustomImageList* RVFImageListNeeded(TCustomRVData* RVData, Integer ImageListTag) {
        return OnRVFImageListNeeded ? OnRVFImageListNeeded(RVData, ImageListTag) : nullptr;
    }

    // ---- embedded controls
    // The control of an RVF control record saved without its body; the item owns the result
    // unless the record says it is shared.
    std::function<fmx::TControl*(const TRVUnicodeString& ItemName, const TRVTag& ItemTag)> OnRVFControlNeeded;
    virtual fmx::TControl* RVFControlNeeded(const TRVUnicodeString& ItemName, const TRVTag& ItemTag) {
        return OnRVFControlNeeded ? OnRVFControlNeeded(ItemName, ItemTag) : nullptr;
    }
    // A control item is being inserted.
    std::function<void(fmx::TControl* Control)> OnInsertControl;
    void DoOnInsertControl(fmx::TControl* Control) {
        if (OnInsertControl) OnInsertControl(Control);
    }
    // Export of a control: the handler may give the text that stands for it.
    std::function<void(const String& Path, fmx::TControl* Control, TRVUnicodeString& Text, TRVSaveFormat SaveFormat,
        Integer ItemNo)> OnSaveComponentToFile;
    virtual void SaveComponentToFile(const String& Path, fmx::TControl* Control, TRVUnicodeString& Text,
        TRVSaveFormat SaveFormat, Integer ItemNo) {
        if (OnSaveComponentToFile) OnSaveComponentToFile(Path, Control, Text, SaveFormat, ItemNo);
    }

    // ---- hyperlinks drawn by the application: nothing here (TRVDataRootEventsEx calls its
    // OnDrawHyperlink)
    virtual void DoDrawHyperlink(TCustomRVData* RVData, Integer ItemNo, const fmx::TRectF& R) {
        (void)RVData; (void)ItemNo; (void)R;
    }

protected:
    // The control's flag that a picture handler sets for a picture that could not be read
    // (null without a control: pictures are then never reported invalid).
    virtual bool* CurPictureInvalidFlag() { return nullptr; }
    // The style sheet of the hooks that name an item in it or convert text for it: RVData's,
    // or none.
    virtual TRVStyle* GetHookStyle(TCustomRVData* RVData);

private:
    rtl::TObject* FOwner;
    Integer FSelectCounter = 0;
};

// The RTF and DOCX import settings of a control (document/fmxRVCustomRTFReadProps.h), whose
// virtual entry points the document's RTF and DOCX loaders and the editor's insertion call.
class TRVCustomRTFReaderProperties;

// The HTML reader: reads HTML (XHTML when XHTMLExt) into ARVData, appending items.
class TRVHTMLLoader : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVHTMLLoader"; }
    virtual bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool InsertMode, const String& BasePath,
        bool XHTMLExt, TRVCodePage CodePage) = 0;
    // Inserting into an editor's document at Index, as TRVRTFReaderProperties::InsertFromStreamEd;
    // the clipboard form reads clipboard HTML text with its header fields. False here.
    virtual bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* RVData, Integer& Index, const String& Path,
        bool XHTMLExt, TRVCodePage CodePage) {
        (void)Stream, (void)RVData, (void)CodePage, (void)XHTMLExt, (void)Path, (void)Index;
        return false;
    }
    virtual bool InsertFromClipboardStringEd(const TRVAnsiString& AContent, TCustomRVData* RVData, Integer& Index) {
        (void)AContent, (void)RVData, (void)Index;
        return false;
    }
    bool FailedBecauseOfProtect = false;
    Integer NonFirstItemsAdded = 0;
    bool FullReformat = false;
};

// The Markdown reader, created for each load.
class TRVMarkdownLoader : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVMarkdownLoader"; }
    virtual bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, const String& BasePath) = 0;
    // Inserting into an editor's document at Index, as TRVRTFReaderProperties::InsertFromStreamEd.
    // False here.
    virtual bool InsertFromStreamEd(rtl::TStream* Stream, TCustomRVData* RVData, const String& Path, Integer& Index) {
        (void)Stream, (void)RVData, (void)Path, (void)Index;
        return false;
    }
    bool FailedBecauseOfProtect = false;
    Integer NonFirstItemsAdded = 0;
    bool FullReformat = false;
};
// Creates the Markdown reader; set by the Markdown unit at start-up (none: Markdown loads fail).
inline std::function<std::unique_ptr<TRVMarkdownLoader>(TRVDataRootProperties* Properties)> RVCreateMarkdownLoader;
// Makes the HTML loader of a new root document (set by the HTML unit's start-up; empty: none).
inline std::function<std::unique_ptr<TRVHTMLLoader>(TRVDataRootProperties* Properties)> RVCreateHTMLLoader;

// ---------------------------------------------------------------- TCustomRVData

// What the items ask of a formatted or printed document (the virtual block "what items ask of
// the layout and of printing" below).
class TRVDrawLines;
struct TRVDrawLineInfoClassInfo;
class TRVItemAnimator;
namespace fmx {
class TBitmap;
}  // namespace fmx

// Enumeration callbacks.
using TRVEnumItemsProc = std::function<void(TCustomRVData* RVData, Integer ItemNo, Integer& UserData1,
    const String& UserData2, bool& ContinueEnum)>;
using TRVEnumItemsProcEx = std::function<void(TCustomRVData* RVData, Integer& ItemNo, void*& UserData,
    bool& GoInsideItem, bool& ContinueEnum, bool& ItemDeleted)>;

class TCustomRVData : public rtl::TPersistent, public IRVStyleDocument {
public:
    TCustomRVData();
    ~TCustomRVData() override;
    String ClassName() const override { return u"TCustomRVData"; }

    // ---- fields
    TRVCPInfo* FirstCP = nullptr;
    TRVCPInfo* LastCP = nullptr;
    TRVCPInfo* NotAddedCP = nullptr;  // the pending checkpoint
    TRVStates State;
    Integer FFirstParaListNo = 0;
    Integer FFirstParaLevel = 0;
    Integer CPCount = 0;

    TRVItemList* Items() const { return FItems; }
    Integer ItemCount() const { return FItems ? FItems->Count() : 0; }
    Integer GetItemCount() const { return ItemCount(); }
    Integer FirstJumpNo() const { return FFirstJumpNo; }
    void SetFirstJumpNo(Integer Value) { FFirstJumpNo = Value; }

    // ---- virtual operations (base: ask the root or answer a neutral value)
    virtual TRVDataRootProperties* GetRootProperties();
    virtual TRVDataRootEvents* GetRootEvents();
    // IRVStyleDocument: the root properties' UseThemes, TextColor and DarkMode; no width here
    // (the formatted document answers its own).
    bool GetStyleDocumentColors(bool& UseThemes, TRVColor& TextColor, bool& DarkMode) override;
    TRVCoord GetStyleDocumentWidth() override { return 0; }
    virtual bool GetWordWrap();
    virtual bool SharesItems() const { return false; }
    virtual bool CanLoadLayout() const { return false; }
    virtual TRVOptions GetOptions();
    virtual void SetOptions(TRVOptions Value);
    // Removes the item from the special lists, frees its checkpoint, and frees it.
    virtual void DestroyItem(TCustomRVItemInfo* Item, bool Clearing);
    virtual bool SupportsPageBreaks() const { return true; }
    virtual TRVFlags GetFlags() const = 0;
    virtual void SetFlags(TRVFlags Value) = 0;
    virtual Integer GetMaxLength();
    // StyleNo of a text item, AssociatedTextStyleNo of any other.
    virtual void ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, Integer NewStyleNo);
    virtual TRVCustomRTFReaderProperties* GetRTFProperties();
    virtual TCustomRVData* GetRVData() { return this; }
    virtual TCustomRVData* GetSourceRVData() { return this; }
    virtual TRVStyle* GetRVStyle();
    virtual rtl::TObject* GetParentControl();
    // The number of the owning item in the parent (-1 here) and the position of this document
    // inside it (none here; the caller owns it).
    virtual void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location);
    virtual TCustomRVData* GetChosenRVData() { return nullptr; }
    virtual TCustomRVItemInfo* GetChosenItem() { return nullptr; }
    virtual TCustomRVData* GetParentData() { return nullptr; }
    virtual TCustomRVData* GetRootData() { return this; }
    virtual TCustomRVData* GetAbsoluteParentData() { return nullptr; }
    virtual TCustomRVData* GetAbsoluteRootData() { return this; }
    virtual TRVUnicodeString GetNoteText();
    virtual TRVBiDiMode GetBiDiMode();
    virtual void Clear();
    virtual void DeleteItems(Integer FirstItemNo, Integer Count);
    // Forwarded to the absolute root document; the root control handles it.
    virtual void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text, TCustomRVData* RVData);
    virtual void ControlAction2(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, rtl::TObject* Control) {
        (void)RVData; (void)Action; (void)ItemNo; (void)Control;
    }
    virtual void AfterAddStyle(TCustomRVInfo* StyleInfo);
    virtual TRVColor GetColor() { return 0; }
    virtual bool KeepTogether() const { return false; }
    virtual Integer GetCurParaStyleNo() { return 0; }
    virtual TRVDocRotation GetRotation() { return rvrotNone; }
    virtual bool UseVerticalFonts() { return false; }
    virtual void ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index);
    virtual void ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index);
    virtual rtl::TCollection* GetDocObjects() { return nullptr; }

    // ---- hooks
    // The hint of item ItemNo of RVData (-1: of RVData itself); forwarded to the absolute parent.
    virtual TRVUnicodeString GetItemHint(TCustomRVData* RVData, Integer ItemNo, const TRVUnicodeString& UpperRVDataHint);
    virtual void ControlAction(TCustomRVData* RVData, TRVControlAction Action, Integer ItemNo, TCustomRVItemInfo* Item);
    virtual void DoStyleTemplatesChange();
    virtual TCustomRVData* Edit() { return this; }
    virtual TCustomRVItemInfo* GetOwnerItem() { return nullptr; }
    // The formatted document's current-text-style conversion (StyleNo changed in place); the
    // base leaves StyleNo unchanged, and a non-root formatted document asks its absolute root.
    // Shows Hint as the control's pop-up hint; forwarded to the absolute root, whose control
    // shows it (nothing in the base).
    virtual void SetControlHint(const TRVUnicodeString& Hint) {
        TCustomRVData* root = GetAbsoluteRootData();
        if (root && root != this) root->SetControlHint(Hint);
    }
    virtual void DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, void* UserData,
        bool ToWholeParagraphs) {
        (void)StyleNo; (void)ParaStyleNo; (void)ItemNo; (void)UserData; (void)ToWholeParagraphs;
    }

    // ---- item store
    TCustomRVItemInfo* GetItem(Integer ItemNo) const { return FItems->GetObject(ItemNo); }
    Integer GetItemNo(const TCustomRVItemInfo* Item) const { return FItems->IndexOfObject(Item); }
    const TRVUnicodeString& GetItemTextW(Integer ItemNo) const { return FItems->GetItem(ItemNo); }
    void SetItemTextW(Integer ItemNo, const TRVUnicodeString& s) { FItems->SetItem(ItemNo, s); }
    const TRVUnicodeString& GetItemText(Integer ItemNo) const { return GetItemTextW(ItemNo); }
    void SetItemText(Integer ItemNo, const TRVUnicodeString& s) { SetItemTextW(ItemNo, s); }
    TRVUnicodeString GetItemTextEx(Integer ItemNo, TRVCodePage CodePage) const { (void)CodePage; return GetItemTextW(ItemNo); }
    TRVAnsiString GetItemTextA(Integer ItemNo);
    TRVAnsiString GetItemTextExA(Integer ItemNo, TRVCodePage CodePage);
    void SetItemTextA(Integer ItemNo, const TRVAnsiString& s);
    Integer GetItemLength(Integer ItemNo);
    Integer GetItemTextLength(Integer ItemNo) const;
    Integer GetOffsBeforeItem(Integer ItemNo);
    Integer GetOffsAfterItem(Integer ItemNo);
    void AdjustInItemsRange(Integer& ItemNo) const;
    bool IsEmpty();
    TRVUnicodeString ReplaceTabs(const TRVUnicodeString& s);
    static void ReplaceZeroBytes(TRVAnsiString& s);
    void SetParagraphStyleToAll(Integer ParaNo);
    void Beep();

    // ---- adding items
    void AddNLW(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag = {}, bool ProcessTabs = true);
    void AddNL(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag = {}) { AddNLW(s, StyleNo, ParaNo, Tag, true); }
    void AddNLTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag) { AddNLW(s, StyleNo, ParaNo, Tag, true); }
    void AddNLWTag(const TRVUnicodeString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag) { AddNLW(s, StyleNo, ParaNo, Tag, true); }
    void AddNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag = {});
    void AddNLATag(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag) { AddNLA(s, StyleNo, ParaNo, Tag); }
    void AddFmt(const TRVUnicodeString& FormatStr, std::initializer_list<rtl::TVarRec> Args, Integer StyleNo, Integer ParaNo);
    // A tab of the factory's tab class with the given text style (ParaNo -1 continues).
    void AddTab(Integer TextStyleNo, Integer ParaNo);
    // A break of the factory's break class: Width 0 is one standard pixel; always a paragraph of
    // its own in paragraph style 0. Nothing is added while no break class exists.
    void AddBreak(TRVStyleLength Width, TRVBreakStyle Style, TRVColor Color, const TRVTag& Tag);
    void AddBreakEx(TRVStyleLength Width, TRVBreakStyle Style, TRVColor Color) { AddBreak(Width, Style, Color, TRVTag()); }
    void AddBreakExTag(TRVStyleLength Width, TRVBreakStyle Style, TRVColor Color, const TRVTag& Tag) {
        AddBreak(Width, Style, Color, Tag);
    }
    void AddBreakTag(const TRVTag& Tag) { AddBreak(0, rvbsLine, 0, Tag); }
    // Paragraph rule, checkpoint, Inserting/Inserted, then registration in the special lists.
    void AddItem(const TRVUnicodeString& Text, TCustomRVItemInfo* Item);
    // The same without the paragraph rule and without registering special items.
    void AddItemAsIs(const TRVUnicodeString& Text, TCustomRVItemInfo* Item);
    void SetAddParagraphMode(bool AllowNewPara) { FAllowNewPara = AllowNewPara; }
    bool AllowNewPara() const { return FAllowNewPara; }
    // Notifications when a whole document is placed into another.
    void Inserting(TCustomRVData* RVData, bool Safe);
    void Inserted(TCustomRVData* RVData);

    // ---- deleting
    // Notifies and destroys the item at ItemNo; the list entry stays.
    void FreeItem(Integer ItemNo, bool Clearing);
    void DeleteSection(const TRVUnicodeString& CpName);

    // ---- item properties
    TRVTag GetItemTag(Integer ItemNo) const { return GetItem(ItemNo)->Tag; }
    void SetItemTag(Integer ItemNo, const TRVTag& ATag);
    TRVItemOptions GetItemOptions(Integer ItemNo) const { return GetItem(ItemNo)->ItemOptions; }
    void SetGrouped(Integer ItemNo, bool Grouped);
    void GetTextInfo(Integer ItemNo, TRVUnicodeString& AText, TRVTag& ATag);
    bool GetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer& Value);
    bool GetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer& Value);
    bool SetItemExtraIntProperty(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value);
    bool SetItemExtraIntPropertyEx(Integer ItemNo, Integer Prop, Integer Value);
    bool GetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, TRVUnicodeString& Value);
    bool GetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, TRVUnicodeString& Value);
    bool SetItemExtraStrProperty(Integer ItemNo, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value);
    bool SetItemExtraStrPropertyEx(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value);
    bool PageBreaksBeforeItems(Integer Index);
    void SetPageBreaksBeforeItems(Integer Index, bool Value);
    bool ClearLeft(Integer Index);
    void SetClearLeft(Integer Index, bool Value);
    bool ClearRight(Integer Index);
    void SetClearRight(Integer Index, bool Value);
    // The accessor names the viewer uses; each raises "Item index is out of bounds" for a bad
    // index.
    bool GetPageBreaksBeforeItems(Integer Index) { return PageBreaksBeforeItems(Index); }
    bool GetClearLeft(Integer Index) { return ClearLeft(Index); }
    bool GetClearRight(Integer Index) { return ClearRight(Index); }
    // The scaled-view interface of a host; this system has none.
    virtual rtl::TObject* GetScaleRodoVudaInterface() { return nullptr; }
    // Tells the scaled-view host that the note item ItemNo of RVData has just been read (from
    // RVF or by an importer). This system has no such host, so nothing happens here; derived
    // documents may listen.
    virtual void AfterReadNote(TCustomRVData* RVData, Integer ItemNo) {
        (void)RVData;
        (void)ItemNo;
    }
    bool IsParaStart(Integer ItemNo) const { return GetItem(ItemNo)->CanBeBorderStart(); }
    bool IsFromNewLine(Integer ItemNo) const { return !GetItem(ItemNo)->SameAsPrev(); }
    bool IsLineEnd(Integer ItemNo) const { return ItemNo == ItemCount() - 1 || !GetItem(ItemNo + 1)->SameAsPrev(); }
    Integer GetItemPara(Integer ItemNo) const { return GetItem(ItemNo)->ParaNo; }
    TParaInfo* GetItemParaStyle(Integer ItemNo);
    TFontInfo* GetItemTextStyle(Integer ItemNo);
    Integer FindControlItemNo(const rtl::TObject* actrl) const;

    // ---- style resolution (these write the resolved style back into the item)
    Integer GetItemStyle(Integer ItemNo) { return GetActualStyle(GetItem(ItemNo)); }
    Integer GetActualStyle(TCustomRVItemInfo* Item);
    Integer GetActualTextStyle(TCustomRVItemInfo* Item);
    Integer GetActualStyleEx(Integer StyleNo, Integer ParaNo);
    Integer GetStyleFromStyleTemplate(Integer StyleNo, Integer ParaNo);
    Integer GetFirstTextStyleNo(bool OnlyWithEmptyTags);
    Integer GetFirstParaStyleNo() const { return ItemCount() == 0 ? 0 : GetItem(0)->ParaNo; }
    // The index of an equal style in the style sheet, adding a copy when there is none.
    Integer GetOrAddTextStyle(const TFontInfo* TextStyle);
    Integer GetOrAddParaStyle(const TParaInfo* ParaStyle);

    // ---- code pages
    TRVCodePage GetStyleCodePage(Integer StyleNo);
    TRVCodePage GetCodePageByCharset(TRVFontCharset Charset);
    TRVCodePage GetItemCodePage(Integer ItemNo) { return GetItemCodePage2(GetItem(ItemNo)); }
    TRVCodePage GetItemCodePage2(TCustomRVItemInfo* Item);
    bool IsSymbolCharset(Integer ItemNo);
    TRVCodePage GetDefaultCodePage();

    // ---- other item queries
    bool IsWideEmptyTextItem(Integer ItemNo);
    bool IsHiddenItem(Integer ItemNo);
    bool IsDelimiterW(Char ch);
    bool IsDelimiterAt(const TRVUnicodeString& s, Integer Index);
    static Integer GetNextCharPos(const TRVUnicodeString& s, Integer Pos);
    static Integer GetPrevCharPos(const TRVUnicodeString& s, Integer Pos);

    // ---- checkpoints
    Integer AddCheckpoint(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& Tag);
    Integer AddCheckpointTag(const TRVTag& Tag) { return AddCheckpoint({}, false, Tag); }
    Integer AddNamedCheckpoint(const TRVUnicodeString& CpName) { return AddCheckpoint(CpName, false, {}); }
    Integer AddNamedCheckpointEx(const TRVUnicodeString& CpName, bool RaiseEvent) { return AddCheckpoint(CpName, RaiseEvent, {}); }
    Integer AddNamedCheckpointExTag(const TRVUnicodeString& CpName, bool RaiseEvent, const TRVTag& Tag) {
        return AddCheckpoint(CpName, RaiseEvent, Tag);
    }
    void SetCheckpointInfo(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent);
    bool RemoveCheckpoint(Integer ItemNo);
    TCheckpointData GetItemCheckpoint(Integer ItemNo) const { return GetItem(ItemNo)->Checkpoint; }
    TCheckpointData GetFirstCheckpoint() const;
    TCheckpointData GetLastCheckpoint() const;
    TCheckpointData GetNextCheckpoint(TCheckpointData CheckpointData) const;
    TCheckpointData GetPrevCheckpoint(TCheckpointData CheckpointData) const;
    TCheckpointData GetCheckpointByNo(Integer No) const;
    Integer GetCheckpointNo(TCheckpointData CheckpointData) const;
    Integer GetCheckpointItemNo(TCheckpointData CheckpointData) const;
    void GetCheckpointInfo(TCheckpointData CheckpointData, TRVTag& Tag, TRVUnicodeString& Name, bool& RaiseEvent) const;
    TCheckpointData FindCheckpointByName(const TRVUnicodeString& Name) const;
    TCheckpointData FindCheckpointByTag(const TRVTag& Tag) const;
    // Chain maintenance.
    void SetCP(TCustomRVItemInfo* Item, TRVCPInfo*& PrevCP, TRVCPInfo*& cp);
    void UnlinkCheckpoint(TRVCPInfo* cp, bool DecCPCount);
    void FreeCheckpoint(TRVCPInfo*& cp, bool AdjustLinks, bool DecCPCount);
    void UpdateCPPos(TRVCPInfo* cp, Integer ItemNo);
    void UpdateCheckpointItemNos();
    TRVCPInfo* FindCPBeforeItem(Integer ItemNo);
    void InsertCheckpoint(Integer ItemNo, const TRVTag& ATag, bool ARaiseEvent, const TRVUnicodeString& AName);

    // ---- moving and sharing item lists
    void DrainFrom(TCustomRVData* Victim);
    void AppendFrom(TCustomRVData* Source);
    void ShareItemsFrom(TCustomRVData* Source);
    void AssignItemsFrom(TCustomRVData* Source);

    // ---- loading through the readers of other subsystems (the merge pass follows each read)
    bool LoadRTF(const String& FileName) { return LoadRTFOrDocXFromFile(FileName, rvlfRTF); }
    bool LoadDocX(const String& FileName) { return LoadRTFOrDocXFromFile(FileName, rvlfDocX); }
    bool LoadRTFFromStream(rtl::TStream* Stream) { return LoadRTFOrDocXFromStream(Stream, rvlfRTF); }
    bool LoadDocXFromStream(rtl::TStream* Stream) { return LoadRTFOrDocXFromStream(Stream, rvlfDocX); }
    bool LoadRTFOrDocXFromFile(const String& FileName, TRVLoadFormat DocFormat);
    bool LoadRTFOrDocXFromStream(rtl::TStream* Stream, TRVLoadFormat DocFormat);
    bool LoadHTML(const String& FileName, TRVCodePage CodePage);
    bool LoadHTMLFromStream(rtl::TStream* Stream, const String& Path, bool XHTMLExt, TRVCodePage CodePage);
    bool LoadMarkdown(const String& FileName);
    bool LoadMarkdownFromStream(rtl::TStream* Stream, const String& Path);
    static bool IsXHTMLExtension(const String& FileName);

    // ---- RVF reading (fmxCRVDataRVFLoad.cpp, style records in fmxRVFStyleRecords.cpp)
    // Opens the file (others may read it too) and loads it; any error gives false.
    bool LoadRVF(const String& FileName, TRVColor& Color, TRVBackgroundProperties* Background, TRVLayoutInfo* Layout);
    // Clear, then InsertRVFFromStream at 0 in load mode (the stream's styles may replace the
    // document's).
    bool LoadRVFFromStream(rtl::TStream* Stream, TRVColor& Color, TRVBackgroundProperties* Background,
        TRVLayoutInfo* Layout, TRVStyleTemplateCollection* ReadStyleTemplates = nullptr,
        TRVStringList* ReadStyleTemplateNames = nullptr);
    bool InsertRVFFromStream(rtl::TStream* Stream, Integer& Index, TRVColor& Color, TRVBackgroundProperties* Background,
        TRVLayoutInfo* Layout, bool AllowReplaceStyles, TRVStyleTemplateCollection* ReadStyleTemplates = nullptr,
        TRVStringList* ReadStyleTemplateNames = nullptr);
    // Reads at the end; the first item starts a paragraph of style ParaNo, or with -1 continues
    // the last paragraph (unless it ends with a full-width item).
    bool AppendRVFFromStream(rtl::TStream* Stream, Integer ParaNo, TRVColor& Color, TRVBackgroundProperties* Background);
    // The reader. Index: in, where to insert (clipped); out, where the first item went.
    bool DoInsertRVFFromStream(rtl::TStream* Stream, Integer& Index, TRVStringList* ReadStyleTemplateNames,
        TRVStyleTemplateCollection* ReadStyleTemplates, bool& FullReformat, bool& RVFInserted,
        bool& FailedBecauseOfProtect, Integer& ItemsAdded, TRVLayoutInfo* Layout, TRVBackgroundProperties* Background,
        TRVColor& Color, bool EditFlag, bool AppendMode, bool AllowReplaceStyles, Integer ParaNo);
    // Inserts the first item read (the editor merges it into its paragraph, or refuses it).
    virtual bool InsertFirstRVFItem(Integer& Index, TRVUnicodeString& s, TCustomRVItemInfo*& item, bool EditFlag,
        bool& FullReformat, Integer& NewListNo);
    // Reads a sub-document block (32-bit count, then that many bytes of RVF) into this document;
    // a failed read raises rtl::EReadError "Error in reading RVF subdocument". Without
    // ClearFirst the document must be empty and fresh (nothing of it is cleared before).
    void LoadRVFSubDocument(rtl::TStream* Stream, bool ClearFirst = true);
    void ApplyRVFLayoutInfo(const TRVLayoutInfo* Layout);
    // Component reader errors: the property is skipped and the warning noted.
    void DoOnStyleReaderError(rtl::TReader* Reader, const String& Message, bool& Handled);
    void DoOnCtrlReaderError(rtl::TReader* Reader, const String& Message, bool& Handled);
    // The mappings, units and resolution shared by every reader under the absolute root, counted
    // by reference; the first call creates them, the last DoneStyleMappings frees them.
    virtual TRVFGlobalReadData* InitStyleMappings();
    virtual void DoneStyleMappings();
    friend class TRVFReader;

    // ---- merging and repairs
    bool CanMergeItems(TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, const TRVUnicodeString& Text1,
        const TRVUnicodeString& Text2, bool IgnoreParaBreak, bool AcceptNonTextItems, bool IgnoreTags);
    bool CanMergeWithNextItem(Integer ItemNo, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2, bool IgnoreParaBreak,
        bool AcceptNonTextItems);
    void MergeItemWithNext(Integer Index, TCustomRVItemInfo* Item1, TCustomRVItemInfo* Item2);
    void MassSimpleConcate(Integer FirstItemNo, Integer LastItemNo, bool CleanSingleSpaces);
    void MassSimpleConcateAll() { MassSimpleConcate(0, ItemCount() - 1, true); }
    void MassSimpleConcateSubDocs(Integer ItemNo, bool CleanSingleSpaces);
    void NormalizeDocument(Integer FirstItemNo, bool Recursive);
    void UnifyParagraphParaNo(Integer ItemNo);

    // ---- traversal
    bool EnumItems(const TRVEnumItemsProc& Proc, Integer& UserData1, const String& UserData2);
    bool EnumItemsEx(const TRVEnumItemsProcEx& Proc, void*& UserData, Integer FirstItemNo);
    Integer FindItemContaining(Integer Index, const TCustomRVItemInfo* Item);
    Integer GetAbsoluteRootItemNo(Integer ItemNo);
    TCustomRVData* GetTopLevelChosenRVData();
    Integer ComparePositions(Integer ItemNo1, TCustomRVData* RVData2, Integer ItemNo2);

    // ---- paragraphs and lines
    Integer GetFirstParaItem(Integer ItemNo) const;
    Integer GetLastParaItem(Integer ItemNo) const;
    Integer GetFirstParaSectionItem(Integer ItemNo) const;
    void ExpandToPara(Integer ItemNo1, Integer ItemNo2, Integer& FirstItemNo, Integer& LastItemNo) const;
    void ExpandToParaSection(Integer ItemNo1, Integer ItemNo2, Integer& FirstItemNo, Integer& LastItemNo) const;

    // ---- direction, rotation, colours
    TRVBiDiMode GetItemBiDiMode(Integer ItemNo) { return GetItemBiDiMode2(GetItem(ItemNo)); }
    TRVBiDiMode GetItemBiDiMode2(TCustomRVItemInfo* Item);
    TRVBiDiMode GetParaBiDiMode(Integer ParaNo);
    void GetItemBiDiModeEx(Integer ItemNo, TRVBiDiMode& Start, TRVBiDiMode& Ending);
    TRVDocRotation GetRealRotation(bool FromAbsRoot);
    bool IsVerticalText() { auto r = GetRotation(); return r == rvrot90 || r == rvrot270; }
    bool IsReallyVerticalText() { auto r = GetRealRotation(true); return r == rvrot90 || r == rvrot270; }
    bool IsRotationUsed();
    TRVColorMode GetScreenColorMode();
    TRVColor GetActualColor(TRVColor Color);
    float GetPixelsPerInch();

    // ---- RVF writing (fmxCRVDataRVFSave.cpp)
    // The page set-up of the absolute root document: null when it has none and AllowCreate is
    // false. The root keeps it in its root properties.
    virtual TRVDocParameters* GetDocParameters(bool AllowCreate);
    // Writes the document (or the part SaveScope names) as RVF from the stream's position.
    // Color and Background make the background record (Background null: none), Layout the layout
    // record (null: none); Root adds the records of a root document (units, resolution, styles,
    // templates, document properties, parameters and objects). FromItemNo..ToItemNo is the range
    // of rvfss_ItemRange. False when anything raised while writing (what was written stays);
    // True for an empty document, which writes nothing.
    bool SaveRVFToStreamEx(rtl::TStream* Stream, TRVFSaveScope SaveScope, TRVColor Color,
        TRVBackgroundProperties* Background, TRVLayoutInfo* Layout, bool Root, const TRVScreenAndDevice* sad = nullptr,
        Integer FromItemNo = 0, Integer ToItemNo = -1);
    // The scope of SelectionOnly: rvfss_Selection, else rvfss_FullInPage while the absolute root
    // is saving a page, else rvfss_Full.
    TRVFSaveScope GetRVFSaveScope(bool SelectionOnly);
    // With the scope of GetRVFSaveScope(SelectionOnly), no item range and no screen record.
    bool SaveRVFToStream(rtl::TStream* Stream, bool SelectionOnly, TRVColor Color, TRVBackgroundProperties* Background,
        TRVLayoutInfo* Layout, bool Root);
    // Creates (or truncates) the file; False when it cannot be written.
    bool SaveRVF(const String& FileName, bool SelectionOnly, TRVColor Color, TRVBackgroundProperties* Background,
        TRVLayoutInfo* Layout, bool Root);
    // A sub-document block: a 32-bit count, then the RVF of GetRVData() without root-level
    // records and without a background; the stream is left at the end of the block.
    virtual void SaveRVFSubDocument(rtl::TStream* Stream);

    // ---- lists of markers, sequences and print fields
    // A root document owns the three lists and a sub-document its own marker and sequence
    // lists; every other document uses those of its absolute parent (the base forwards there
    // and answers none at the top). Items are registered when added and unregistered when
    // released (fmxCRVDataLists.cpp).
    virtual TRVSeqList* GetSeqList(bool AllowCreate);
    virtual TRVMarkerList* GetMarkers(bool AllowCreate);
    virtual rtl::TList* GetPrintFieldList(bool AllowCreate);
    virtual void DestroySeqList();
    virtual void DestroyMarkers();
    virtual void DestroyPrintFieldList();
    // The marker list that precedes a newly created one (none in the base).
    virtual TRVMarkerList* GetPrevMarkers() { return nullptr; }
    void DoOnAddSpecialItem(Integer ItemNo);
    void DoOnDeleteSpecialItem(TCustomRVItemInfo* Item, bool Clearing);
    // A sequence field not yet in the list is inserted after the nearest earlier field of the
    // list (FindPrevItemOfClass) and the fields of its name are renumbered from there.
    void AddSeqInList(Integer ItemNo);
    // Removes a sequence field; an emptied list is destroyed; otherwise, unless Clearing, the
    // fields of the removed one's name after it are renumbered. A document that owns its list
    // and is being cleared destroys the whole list at once.
    void DeleteSeqFromList(TCustomRVItemInfo* Item, bool Clearing);
    // The nearest item for which IsOfClass answers true at or before ItemNo in document order:
    // this document backwards (each item's sub-documents searched from the last, backwards,
    // before the item before it), then out through GetParentInfo: the earlier sub-documents of
    // the parent item, and the parent document from the item before it, and so on. The walk
    // keeps its own stack (no recursion). FoundRVData, when given, receives the document of
    // the answer. Null when there is none.
    TCustomRVItemInfo* FindPrevItemOfClass(Integer ItemNo,
        const std::function<bool(const TCustomRVItemInfo*)>& IsOfClass, TCustomRVData** FoundRVData = nullptr);
    template <class T>
    T* FindPrevItemOfClass(Integer ItemNo) {
        return static_cast<T*>(FindPrevItemOfClass(ItemNo,
            [](const TCustomRVItemInfo* Item) { return dynamic_cast<const T*>(Item) != nullptr; }));
    }
    // Walking the sequence list from its end down to Index + 1: the index of the first field
    // whose name is in Names (compared as the list compares); -1 when none or without a list.
    Integer FindPrevSeqItemByNames(Integer Index, const TRVStringList* Names);
    // Renumbers every name from the field's index in the sequence list (after its start, reset
    // or name changed); nothing for a field that is not in the list.
    void RecalcSeqItem(TRVSeqItemInfo* Item);
    // ---- list markers (fmxCRVDataMarkers.cpp)
    // A list marker not yet in the marker list (created when missing) is inserted after the
    // nearest earlier marker of the list and the counters are recalculated from there; when
    // that earlier marker was itself never registered, nothing is registered.
    void AddMarkerInList(Integer ItemNo);
    // Removes a list marker; an emptied list is destroyed; otherwise, unless Clearing, the
    // counters of its list are recalculated from the next marker of that list.
    void DeleteMarkerFromList(TCustomRVItemInfo* Item, bool Clearing);
    // Makes the paragraph of AItemNo a list paragraph (AItemNo outside the document appends a
    // marker paragraph); answers the marker's item number, or -1 when the paragraph starts with
    // a full-width item. An existing marker is updated in place; a new one goes before the
    // paragraph's first item, which keeps its paragraph style and hands its page break to it.
    Integer SetListMarkerInfo(Integer AItemNo, Integer AListNo, Integer AListLevel, Integer AStartFrom,
        Integer AParaNo, bool AUseStartFrom);
    // The marker fields of the paragraph of AItemNo and the marker's item number; -1 (outputs
    // untouched) when the paragraph does not start with a marker.
    Integer GetListMarkerInfo(Integer AItemNo, Integer& AListNo, Integer& AListLevel, Integer& AStartFrom,
        bool& AUseStartFrom);
    // Deletes the marker that starts the paragraph of ItemNo; the next item starts the
    // paragraph and takes back the marker's page break.
    void RemoveListMarker(Integer ItemNo);
    // Recalculates the counters from the marker AItemNo (all lists, since its list may have
    // changed); the list is created first when missing and AllowCreateList.
    void RecalcMarker(Integer AItemNo, bool AllowCreateList);
    // Walking the marker list from its end down to Index + 1: the index of the first marker
    // whose ListNo is in ListNos; -1 when none or without a list.
    Integer FindPrevMarkerByListNos(Integer Index, const TRVIntegerList* ListNos);
    void LockRecalcMarkers();
    void UnlockRecalcMarkers();
    // A print field (rvbpIsPrintField) not yet in the list is appended; the list is created
    // when missing. Removing the last one destroys the list.
    void AddPrintFieldInList(Integer ItemNo);
    void DeletePrintFieldFromList(TCustomRVItemInfo* Item);

    // ---- pictures (fmxCRVDataPictures.cpp). The item takes gr (it owns it unless it is made
    // shared); nothing is added while the factory has no picture class, and gr is then freed.
    void AddPicture(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void AddPictureEx(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign) {
        AddPicture(Name, gr, ParaNo, VAlign, TRVTag(), 0, 0);
    }
    void AddPictureExTag(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag) {
        AddPicture(Name, gr, ParaNo, VAlign, Tag, 0, 0);
    }
    void AddHotPicture(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void AddHotPictureTag(const TRVUnicodeString& Name, TRVGraphicFM* gr, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag) {
        AddHotPicture(Name, gr, ParaNo, VAlign, Tag, 0, 0);
    }
    // Raise "Can't get or set this kind of information for this item" for an item that is not a
    // picture (hot pictures are pictures).
    void GetPictureInfo(Integer ItemNo, TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign,
        TRVTag& ATag);
    // True when the picture's width or height or the alignment changed (the caller reformats).
    bool SetPictureInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign,
        const TRVTag& ATag);
    // ---- embedded controls (fmxCRVDataControls.cpp). The item owns ctrl; the control gets the
    // parent for child controls. Nothing is added while the factory has no control class, and
    // ctrl is then freed.
    void AddControl(const TRVUnicodeString& Name, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag);
    void AddControlEx(const TRVUnicodeString& Name, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign VAlign) {
        AddControl(Name, ctrl, ParaNo, VAlign, TRVTag());
    }
    void AddControlExTag(const TRVUnicodeString& Name, fmx::TControl* ctrl, Integer ParaNo, TRVVAlign VAlign,
        const TRVTag& Tag) {
        AddControl(Name, ctrl, ParaNo, VAlign, Tag);
    }
    // Raise "Can't get or set this kind of information for this item" for another kind.
    void GetControlInfo(Integer ItemNo, TRVUnicodeString& AName, fmx::TControl*& actrl, TRVVAlign& AVAlign,
        TRVTag& ATag);
    // True when the alignment changed (the caller reformats).
    bool SetControlInfo(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag);

    // For rectangle items only (else the same error).
    TRVVAlign GetItemVAlign(Integer ItemNo);
    void SetItemVAlign(Integer ItemNo, TRVVAlign AVAlign);

    // ---- breaks, bullets and hotspots (fmxCRVDataBreaks.cpp). Each Get/Set raises "Can't get
    // or set this kind of information for this item" for an item of another class (a hotspot
    // is a bullet). The setters leave the image list as it is.
    void AddBullet(const TRVUnicodeString& Name, Integer ImageIndex, fmx::TCustomImageList* ImageList, Integer ParaNo,
        TRVVAlign VAlign, const TRVTag& Tag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void AddBulletEx(const TRVUnicodeString& Name, Integer ImageIndex, fmx::TCustomImageList* ImageList, Integer ParaNo) {
        AddBullet(Name, ImageIndex, ImageList, ParaNo, rvvaBaseline, TRVTag(), 16, 16);
    }
    void AddBulletExTag(const TRVUnicodeString& Name, Integer ImageIndex, fmx::TCustomImageList* ImageList,
        Integer ParaNo, const TRVTag& Tag) {
        AddBullet(Name, ImageIndex, ImageList, ParaNo, rvvaBaseline, Tag, 16, 16);
    }
    void AddHotspot(const TRVUnicodeString& Name, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo, TRVVAlign VAlign, const TRVTag& Tag,
        TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void AddHotspotEx(const TRVUnicodeString& Name, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo) {
        AddHotspot(Name, ImageIndex, HotImageIndex, ImageList, ParaNo, rvvaBaseline, TRVTag(), 16, 16);
    }
    void AddHotspotExTag(const TRVUnicodeString& Name, Integer ImageIndex, Integer HotImageIndex,
        fmx::TCustomImageList* ImageList, Integer ParaNo, const TRVTag& Tag) {
        AddHotspot(Name, ImageIndex, HotImageIndex, ImageList, ParaNo, rvvaBaseline, Tag, 16, 16);
    }
    void GetBreakInfo(Integer ItemNo, TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor, TRVTag& ATag);
    void SetBreakInfo(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag);
    void GetBulletInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex,
        fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& AImageWidth, TRVStyleLength& AImageHeight);
    void SetBulletInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth, TRVStyleLength AImageHeight);
    void GetHotspotInfo(Integer ItemNo, TRVUnicodeString& AName, Integer& AImageIndex, Integer& AHotImageIndex,
        fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& AImageWidth, TRVStyleLength& AImageHeight);
    void SetHotspotInfo(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength AImageWidth,
        TRVStyleLength AImageHeight);

    // ---- plain text (fmxCRVDataText.cpp)
    // Imports UTF-16 text: CR, LF, CR LF and LF CR start a paragraph (a line with
    // DefAsSingleParagraph), U+2029 a paragraph, VT and U+2028 a line, FF a page; TAB becomes a tab
    // item while the style sheet's SpacesInTab is below 1. The first paragraph gets FirstParaNo
    // (-1: continue the last paragraph), the others OtherParaNo.
    void AddTextNLW(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool DefAsSingleParagraph, const TRVTag& Tag = {});
    void AddTextNL(const TRVUnicodeString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool AsSingleParagraph, const TRVTag& Tag = {}) {
        AddTextNLW(s, StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, Tag);
    }
    // Converts from CodePage (0: the document's default code page), then AddTextNLW.
    void AddTextNLA(const TRVAnsiString& s, Integer StyleNo, Integer FirstParaNo, Integer OtherParaNo,
        bool DefAsSingleParagraph, const TRVTag& Tag, TRVCodePage CodePage);
    void AddTextBlockNLA(const TRVAnsiString& s, Integer StyleNo, Integer ParaNo, const TRVTag& Tag, TRVCodePage CodePage) {
        AddTextNLA(s, StyleNo, ParaNo, ParaNo, true, Tag, CodePage);
    }
    // The rest of the stream as UTF-16LE; false for an odd byte count or a read error.
    bool LoadTextFromStreamW(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph);
    bool LoadTextW(const String& FileName, Integer StyleNo, Integer ParaNo, bool DefAsSingleParagraph);
    // The rest of the stream as 8-bit text of CodePage (zero bytes become "?").
    void LoadTextFromStream(rtl::TStream* Stream, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph, TRVCodePage CodePage);
    bool LoadText(const String& FileName, Integer StyleNo, Integer ParaNo, bool AsSingleParagraph, TRVCodePage CodePage);
    // Writes the items (or the selection) as UTF-16LE text; false when anything raised.
    bool DoSaveTextToStreamW(rtl::TStream* Stream, bool SelectionOnly, bool Root, TRVTextSavingData* SaveData);
    bool SaveTextToStreamW(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly, bool TextOnly,
        bool ForANSI, bool UnicodeWriteSignature, bool Root);
    // UTF-16 first, then converted to CodePage (-1: the system's ANSI code page).
    bool SaveTextToStreamA(const String& Path, rtl::TStream* Stream, Integer LineWidth, bool SelectionOnly, bool TextOnly,
        TRVCodePage CodePage, bool Root);
    bool SaveText(const String& FileName, Integer LineWidth, bool Unicode, TRVCodePage CodePage);
    // True when text style Index carries no raw-code option, or exactly the one Option names.
    bool TextStyleBelongsToFormat(Integer Index, TRVTextOption Option);

    // ---- export support (fmxCRVDataExport.cpp)
    // Writes picture gr for an export and answers the reference to it (a file name relative to
    // the exported document, or a "data:" URI for inline HTML and Markdown pictures).
    String SavePicture(TRVSaveFormat DocumentSaveFormat, const String& imgSavePrefix, const String& Path,
        Integer& imgSaveNo, bool OverrideFiles, bool InlineImage, TRVColor CurrentFileColor, TRVGraphicFM* gr,
        bool IsBackgroundImage);
    // The application's SaveImage2 hook first; SavePicture when it asks for default processing.
    virtual String DoSavePicture(TRVSaveFormat DocumentSaveFormat, TCustomRVData* RVData, Integer ItemNo,
        const String& imgSavePrefix, const String& Path, Integer& imgSaveNo, bool OverrideFiles, bool InlineImages,
        TRVColor CurrentFileColor, TRVGraphicFM* gr, bool IsBackgroundImage);
    // The next free picture file name: base + number + Ext. Only folder entries that do not exist
    // are taken, or, with OverrideFiles, writable regular files (never a symbolic link).
    virtual String GetNextFileName(const String& ImagesPrefix, const String& Path, const String& Ext,
        Integer& imgSaveNo, bool OverrideFiles);
    String GetAsBase64StringForHTML(TRVGraphicFM* gr, TRVColor CurrentFileColor, bool IsBackgroundImage);
    // Progress of saving: reported only above 1000 steps and with a progress handler.
    bool SaveProgressInit(Integer& Progress, Integer Max, TRVLongOperation Operation);
    void SaveProgressRun(Integer& Progress, Integer Position, Integer Max, TRVLongOperation Operation);
    void SaveProgressDone(TRVLongOperation Operation);
    // The range a save covers: the whole document in the base.
    virtual void GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs, Integer& EndItemNo,
        Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
        TCustomRVItemInfo*& SelectedItem);
    // The application's code for the start or end of a paragraph, encoded for the output.
    TRVRawByteString GetParaHTMLCode2(TCustomRVData* RVData, Integer ItemNo, bool ParaStart, bool CSSVersion,
        TRVHTMLEncoding Encoding, TRVStyle* ARVStyle);
    // The hook's identifiers; DOCX (and RTF when given) require a decimal integer Id.
    void GetObjectPropertiesForSaving(Integer ItemNo, TRVSaveFormat Format, TRVObjectExportProperties& Props);
    bool GetRTFObjectId(Integer ItemNo, Integer& Id);
    bool NeedFormatForRTFSaving();
    // Notifies an external host of a root document before saving (none in this system).
    virtual void DoBeforeSaving() {}

    // ---- format writers. RTF (export/fmxRVRTFWrite.cpp): the document, or with SelectionOnly
    // its selection (that of the chosen sub-document when one is chosen), as RTF. With Level 0
    // and CompleteDocument a complete file: the header tables (fonts, colours, style sheet,
    // lists), the six header and footer documents (each may be null), the background, the text
    // and the closing brace; otherwise the text only, into an RTF stream already begun (a note,
    // sidenote, text box, header or footer, table cell) with the tables of SavingData. Text and
    // paragraphs are written here, every other item through its SaveRTF. False when anything
    // raised (what was written stays).
    virtual bool SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
        TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType,
        bool CompleteDocument, bool HiddenParent, TCustomRVData* Header = nullptr, TCustomRVData* Footer = nullptr,
        TCustomRVData* FirstPageHeader = nullptr, TCustomRVData* FirstPageFooter = nullptr,
        TCustomRVData* EvenPagesHeader = nullptr, TCustomRVData* EvenPagesFooter = nullptr);
    // A complete RTF file (Path = its folder); the file is replaced only when the text is
    // complete. False on any failure.
    bool SaveRTF(const String& FileName, bool SelectionOnly, TRVColor Color, TRVBackgroundProperties* Background);
    // The table-building steps of the top-level call: the fonts of the text styles (StyleToFont
    // gets each style's font number), of the style templates (StyleTemplateToFont, created here
    // when templates are in use; -1 for a template without a font of its own) and of the list
    // markers; the colours (opaque black first, the automatic colour) and one override per list.
    void MakeFontTable(TCustomRVRTFTables* RTFTables, TRVIntegerList* StyleToFont,
        std::unique_ptr<TRVIntegerList>& StyleTemplateToFont);
    void MakeRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, bool AddDefColors);
    // The writer's pre-pass: every item adds its fonts, colours and list overrides.
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList);
    // The list table and the list-override table; ListOverrideOffsetsList (the number of
    // overrides per list) becomes the number of the first override of each list.
    void SaveRTFListTable97(rtl::TStream* Stream, TCustomRVRTFTables* RTFTables, TCustomRVData* EvenPagesFooter,
        TCustomRVData* EvenPagesHeader, TCustomRVData* FirstPageFooter, TCustomRVData* FirstPageHeader,
        TCustomRVData* Footer, TCustomRVData* Header, TRVIntegerList* ListOverrideOffsetsList);
    // ---- the DOCX writers
    // WordprocessingML of this document (fmxCRVDataWriters.cpp): as a whole part with the XML
    // declaration and the root element (RootDocument: "w:document" for the main part with its
    // background, body and section properties, "w:hdr"/"w:ftr" for headers and footers by
    // SavingData's CurPart), or the paragraphs alone for notes, text boxes and table cells
    // (InCell: a cell ends with a paragraph). HiddenParent hides every run. Exceptions pass.
    virtual bool SaveOOXMLDocumentToStream(rtl::TStream* Stream, const String& Path, bool SelectionOnly,
        bool RootDocument, bool InCell, bool HiddenParent, TRVColor Color, TRVBackgroundProperties* Background,
        TRVDocXSavingData* SavingData);
    // The bookmark of a named checkpoint (its name made by the save's bookmark names), or "".
    TRVAnsiString GetOOXMLCheckpointStr(const TRVCPInfo* cp, TRVDocXSavingData* SavingData);
    // The table item ItemNo as body content: the table writes its w:tbl itself (SaveOOXML),
    // every cell through this body writer.
    void SaveOOXMLTable(rtl::TStream* Stream, Integer ItemNo, TRVDocXSavingData* SavingData, bool HiddenParent);
    // The other parts of a package (export/fmxRVDocXWrite.cpp): numbering.xml (list styles,
    // picture bullets and one w:num per restarting marker of the given documents and this one,
    // in that order), fontTable.xml, styles.xml, settings.xml and core.xml (false, nothing
    // written, when there is nothing to write); the note properties of settings and sections.
    void SaveOOXMLListTable(rtl::TStream* Stream, TRVDocXSavingData* SavingData, TCustomRVData* EvenPagesFooter,
        TCustomRVData* EvenPagesHeader, TCustomRVData* FirstPageFooter, TCustomRVData* FirstPageHeader,
        TCustomRVData* Footer, TCustomRVData* Header);
    void SaveOOXMLFontTableToStream(rtl::TStream* Stream);
    void SaveOOXMLStylesToStream(rtl::TStream* Stream);
    bool SaveOOXMLDocumentSettingsToStream(rtl::TStream* Stream, bool SaveColor);
    bool SaveOOXMLCorePropertiesToStream(rtl::TStream* Stream);
    void SaveOOXMLNoteProperties(rtl::TStream* Stream, bool InDocProperties);
    bool HasOOXMLChangedNoteProperties();
    // ---- the HTML writers (export/fmxRVHtmlWrite.cpp)
    // The document (Part: the whole file, the head, the body or the closing part) as HTML with
    // CSS (SaveHTMLToStreamEx) or as simplified HTML (SaveHTMLToStream), with the settings and
    // state of SavingData; headers, footers and notes are written by nested calls with the same
    // SavingData. False without a style sheet or when anything raised (what was written stays).
    virtual bool SaveHTMLToStreamEx(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
        TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background);
    virtual bool SaveHTMLToStream(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
        TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background);
    // The same into a file (SavingData's Path becomes its folder); the file is replaced only
    // when the text is complete; false on any failure.
    bool SaveHTMLEx(const String& FileName, TRVColor Color, TRVHTMLSavingPart Part, TRVHTMLSavingData* SavingData,
        TRVBackgroundProperties* Background);
    bool SaveHTML(const String& FileName, TRVColor Color, TRVHTMLSavingPart Part, TRVHTMLSavingData* SavingData,
        TRVBackgroundProperties* Background);
    // The location of the background picture: the application's HTMLSaveImage hook, else the
    // picture written like an item's (empty for no picture).
    void SaveBackgroundToHTML(TRVGraphicFM* Image, TRVColor Color, String& Location, TRVHTMLSavingData* SavingData);
    // ' id="..."' from the application's object properties of the item; empty without an Id.
    TRVAnsiString GetHTMLImgIdAttr(Integer ItemNo, bool UseCSS, TRVHTMLEncoding Encoding);
    // The next item continues the line and starts with a blank (a tab counts as one).
    bool NextItemFromSpace(Integer ItemNo) const;
    // ---- the Markdown writer (export/fmxRVMarkdownSave.cpp)
    // The document, or with SelectionOnly its selection (that of the chosen sub-document when
    // one is chosen), as Markdown in UTF-16LE with the settings of SavingData. Exceptions pass
    // to the caller; true otherwise (also when nothing is selected, which writes nothing).
    virtual bool DoSaveMarkdownToStream(rtl::TStream* Stream, TRVMarkdownSavingData* SavingData, bool SelectionOnly);
    // With the root properties' Markdown settings and Path (the folder of picture files). Code
    // page 1200 writes UTF-16LE, 65001 UTF-8, any other that code page ("?" for characters it
    // lacks); never a byte-order mark. Exceptions pass to the caller.
    bool SaveMarkdownToStream(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage, bool SelectionOnly);
    // Replaces the file (its folder is the Path) only when the text is complete; false on any
    // failure.
    bool SaveMarkdown(const String& FileName, bool SelectionOnly, TRVCodePage CodePage);

    // ---- styles in use (fmxCRVDataStyles.cpp)
    void DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles);
    // Init, the items' marks, then the closure over base and next-style references.
    virtual void MarkStylesInUse(TRVDeleteUnusedStylesData* Data);
    void DeleteMarkedStyles(TRVDeleteUnusedStylesData* Data);
    virtual void AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) { (void)Data; }
    void DoMarkStylesInUse(TRVDeleteUnusedStylesData* Data);
    void DoUpdateStyles(TRVDeleteUnusedStylesData* Data);
    virtual void ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool ConvertItems);

    // ---- what items ask of the layout and of printing: the formatted document (layout/) and
    // the printable documents (printing/) override these; a document without a layout answers
    // as below.
    // The draw items of the document's layout; null without one.
    virtual TRVDrawLines* GetDrawLines() { return nullptr; }
    // The draw-item class the layout gives Item in paragraph style ParaNo; null without a layout
    // (the caller then makes a plain draw item).
    virtual const TRVDrawLineInfoClassInfo* GetStandardDrawLineInfoClass(TCustomRVItemInfo* Item, Integer ParaNo) {
        (void)Item; (void)ParaNo;
        return nullptr;
    }
    // Whether animated pictures may play in this document; never without a layout.
    virtual bool AllowAnimation() { return false; }
    // Gives the picture item Item the animator that the registered animator kinds choose, or
    // frees Animator (left null) when none does or the document may not animate; nothing
    // without a layout.
    virtual void UpdateItemAnimator(TCustomRVItemInfo* Item, TRVItemAnimator*& Animator) { (void)Item; (void)Animator; }
    // The number of this printed footnote document among the footnotes of its page (0 before
    // they are placed); -1 for every other document.
    virtual Integer GetFootnoteIndexOnPage() const { return -1; }
    // The image of Control that the print component printing this document supplies through its
    // OnPrintComponent handler; null for a document that is not printed, a component without a
    // handler or a handler that supplies none (fmxCRVDataControls.cpp).
    virtual std::unique_ptr<fmx::TBitmap> GetPrintComponentImage(fmx::TControl* Control);

protected:
    // The paragraph rule of an added item, then the checkpoint and the list entry.
    void DoAddItem(const TRVUnicodeString& Text, TCustomRVItemInfo* Item);
    void SetItemParaForAdding(TCustomRVItemInfo* Item);
    void CheckItemClass(Integer ItemNo, TRVItemClass RequiredClass) const;
    void CheckItemNo(Integer ItemNo) const;
    // Resolves MaxInt and style templates for the number N of Item and writes the result back.
    Integer ResolveItemStyle(TCustomRVItemInfo* Item, bool TextStyle);
    // The text style of a text item, or -1 (checks the range of the style sheet).
    TFontInfo* TextStyleOf(Integer StyleNo);
    // Notifies and destroys Item (number ItemNo) without touching the list.
    void FreeItemObject(TCustomRVItemInfo* Item, Integer ItemNo, bool Clearing);
    // The same, but the item is destroyed even when a notification fails, and a failure does not
    // propagate: the first one is kept in Failure (when it holds none yet).
    void FreeItemObjectThroughFailures(TCustomRVItemInfo* Item, Integer ItemNo, bool Clearing,
        std::exception_ptr& Failure);
    // Merges, from LastItemNo down to FirstItemNo + 1, each item into its left neighbour when
    // CanMergeItems allows it (an empty text item goes away, two texts join), in one linear pass.
    // BeforeTest, when given, runs before each pair is tested with the index of the item, of its
    // left neighbour, of the item after it (-1: none) and whether joined texts wait to be written
    // onto the item.
    void MergeItemsBackward(Integer FirstItemNo, Integer LastItemNo, bool AcceptNonTextItems,
        const std::function<void(Integer Cur, Integer Left, Integer Next, bool Pending)>& BeforeTest);
    // Moves the checkpoint of From to To (To has none).
    static void MoveCheckpoint(TCustomRVItemInfo* From, TCustomRVItemInfo* To);
    // A new empty text item (style 0) that continues the paragraph ParaNo.
    TCustomRVItemInfo* NewEmptyContinuation(Integer ParaNo);
    // Steps of Clear that free the items and checkpoints.
    void ClearItems();
    bool ReadThroughRTFReader(const std::function<bool(TRVCustomRTFReaderProperties*)>& Read);

    Integer FFirstJumpNo = 0;
    TRVItemList* FItems = nullptr;
    bool FOwnsItems = true;
    bool FAllowNewPara = true;
};

// The message texts of the document container.
namespace rvmsg {
inline constexpr std::string_view ItemClassError = "Can't get or set this kind of information for this item";
inline constexpr std::string_view ItemIndexError = "Item index is out of bounds";
inline constexpr std::string_view CheckpointIndexError = "Invalid checkpoint index - %d";
inline constexpr std::string_view NilParameter = "Parameter can't be NIL";
inline constexpr std::string_view InvalidCheckpointData = "Invalid checkpoint data";
inline constexpr std::string_view CheckpointExists = "Checkpoint already exists";
inline constexpr std::string_view ComparePositionsError = "Error when comparing positions in the document";
inline constexpr std::string_view IntegerIdExpected = "Integer identifier is expected";
}  // namespace rvmsg

// ---------------------------------------------------------------- sub-documents

// A document owned by an item (notes, sidenotes, text boxes). Everything that belongs to the
// control (style sheet, options, root properties, events) is the outermost document's.
class TRVSubData : public TCustomRVData {
public:
    TRVSubData(TCustomRVItemInfo* AOwner, TCustomRVData* AMainRVData);
    ~TRVSubData() override { Clear(); }
    String ClassName() const override { return u"TRVSubData"; }
    TRVFlags GetFlags() const override { return FFlags; }
    void SetFlags(TRVFlags Value) override { FFlags = Value; }
    TCustomRVData* GetParentData() override { return MainRVData->GetAbsoluteRootData(); }
    TCustomRVData* GetRootData() override { return MainRVData->GetAbsoluteRootData(); }
    TCustomRVData* GetAbsoluteParentData() override { return MainRVData->GetAbsoluteRootData(); }
    TCustomRVData* GetAbsoluteRootData() override { return MainRVData->GetAbsoluteRootData(); }
    TCustomRVItemInfo* GetOwnerItem() override { return FOwner; }
    TRVColor GetColor() override { return FOwner ? FOwner->GetSubDocColor() : 0; }
    TCustomRVItemInfo* Owner() const { return FOwner; }
    void MovingToUndoList(rtl::TObject* AContainerUndoItem);
    void MovingFromUndoList();
    // The sequence fields inside this document are numbered in a list of its own
    // (fmxCRVDataLists.cpp).
    TRVSeqList* GetSeqList(bool AllowCreate) override;
    void DestroySeqList() override;
    // So are its list markers (fmxCRVDataMarkers.cpp).
    TRVMarkerList* GetMarkers(bool AllowCreate) override;
    void DestroyMarkers() override;

    TCustomRVData* MainRVData;

private:
    std::unique_ptr<TRVSeqList, TRVSeqListDeleter> FSeqList;
    std::unique_ptr<TRVMarkerList, TRVMarkerListDeleter> FMarkers;
    TRVFlags FFlags{rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI};
    TCustomRVItemInfo* FOwner;
};

// The events and the properties of the absolute root of RVData (the main document of a cell or
// of a note); nullptr without RVData or a root that has none.
TRVDataRootEvents* RVAbsoluteRootEvents(TCustomRVData* RVData);
TRVDataRootProperties* RVAbsoluteRootProperties(TCustomRVData* RVData);

// ---------------------------------------------------------------- export unit routines

// Raises ERodoVudaError "Can't perform Unicode operation".
[[noreturn]] void RVRaiseUnicodeError();
// Raw bytes read as UTF-16 must come in pairs: an odd Count raises the Unicode error.
void RVCheckEvenByteCount(Int64 Count);
// Splits a hyperlink target into the address and the bookmark after "#". A target that starts
// with "#" is a bookmark only; otherwise the split is at the first "#" whose preceding part
// (since the previous "#") contains a dot, and earlier "#" characters stay in the address.
void RVSplitTargetAndBookmark(String& Target, String& Bookmark);
