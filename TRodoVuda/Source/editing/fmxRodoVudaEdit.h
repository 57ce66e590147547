// The editor control: the viewer control (TCustomRodoVuda) turned into an editor with a caret,
// keyboard input and a public programming interface of editing operations, each undoable. Its
// root document is a TRVEditRVData (the editing core); the control decides the policy around
// each edit: which editor of a nested chain receives it (the innermost active one), whether it
// is allowed (the change gate BeforeChange), which undo group it opens, and what is announced
// afterwards (DoChange).
//
// The control answers the editing core through the core's control interfaces (undo, edit data,
// caret, services, deletion, style conversion, editor mouse).
//
// Source files: fmxRodoVudaEdit.cpp (structure, properties, events, the change gate and
// notification, read-only mode, focus, caret colour, the core's interfaces),
// fmxRodoVudaEditOps.cpp (insertions, deletion, styles, style templates, lists, undo and redo,
// page breaks, caret movement, search), fmxRodoVudaEditKeys.cpp (keyboard input),
// fmxRodoVudaEditItems.cpp (item, checkpoint and document-property operations),
// fmxRodoVudaEditDocs.cpp (documents inserted from streams, saving), fmxRodoVudaEditPaste.cpp
// (paste, cut and drop), fmxRodoVudaEditTouch.cpp (context menu, spelling menu and touch).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "editing/fmxRVERVData.h"
#include "editing/fmxRVUndo.h"
#include "fmx/Caret.h"
#include "fmx/TextService.h"
#include "layout/fmxRodoVuda.h"

class TCustomRodoVudaEdit;

// Whether an item is of a required class or derives from it; RVIsItemOf<T> makes the test.
using TRVItemClassTest = bool (*)(const TCustomRVItemInfo* Item);
template <class T>
bool RVIsItemOf(const TCustomRVItemInfo* Item) {
    return dynamic_cast<const T*>(Item) != nullptr;
}

// ---- options and enumerations of the editor
enum TRVEditorOption : Byte {
    rvoClearTagOnStyleApp,           // the current tag is cleared when a text style is applied
    rvoCtrlJumps,                    // hyperlinks are live only while Ctrl is held
    rvoDoNotWantReturns,             // Enter is ignored
    rvoDoNotWantShiftReturns,        // Shift+Enter is swallowed
    rvoWantTabs,                     // kept for stored settings; Tab always types
    rvoAutoSwitchLang,               // kept for stored settings
    rvoHideReadOnlyCaret,            // no caret in read-only mode
    rvoNoImageResize,                // no item resizer
    rvoNoCaretHighlightJumps,        // a hyperlink at the caret is not highlighted
    rvoNoReadOnlyJumps,              // read-only mode does not build or clear the hyperlink list
    rvoDragDropPicturesFromLinks,    // kept for stored settings
    rvoAlt0CodesUseKeyboardCodepage, // Alt+0 codes are typed by the platform, not the editor
    rvoFastDeleteProtectedText       // modify-protected items inside a selection are deleted whole
};
using TRVEditorOptions = rtl::TSet<TRVEditorOption, 16>;

// What a drop or a paste may insert.
enum TRVDragDropFormat : Byte { rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddURL, rvddFiles, rvddHTML };
using TRVDragDropFormats = rtl::TSet<TRVDragDropFormat, 8>;
enum TRVDropFileAction : Byte { rvdfNone, rvdfInsert, rvdfLink };
// Where the caret tried to leave the document.
enum TRVGetOutDirection : Byte { rvdLeft, rvdUp, rvdRight, rvdDown, rvdTop, rvdBottom };
enum TRVCaretMovement : Byte {
    rvcmUp, rvcmDown, rvcmLeft, rvcmRight, rvcmTop, rvcmBottom, rvcmHome, rvcmEnd, rvcmParaBeginning,
    rvcmNextParaBeginning
};
// Options of the editor's text search (each the flag of the same name of the document search).
enum TRVESearchOption : Byte {
    rvseoMatchCase, rvseoDown, rvseoWholeWord, rvseoMultiItem, rvseoFromStart, rvseoSmartStart, rvseoFromStored
};
using TRVESearchOptions = rtl::TSet<TRVESearchOption, 7>;

// ---- event types (Sender is always an editor control)
using TRVChangingEvent = std::function<void(TCustomRodoVudaEdit* Sender, bool& CanEdit)>;
using TRVDeletingEvent = std::function<void(TCustomRodoVudaEdit* Sender, bool& CanDelete)>;
using TRVStyleConversionEvent = std::function<void(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer UserData,
    bool AppliedToText, Integer& NewStyleNo)>;
// The conversion the editing core runs for every style while a style application runs.
using TRVStyleConversionEvent_ = std::function<void(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
    Integer UserData, bool AppliedToText, Integer& NewStyleNo)>;
using TRVPasteEvent = std::function<void(TCustomRodoVudaEdit* Sender, bool& DoDefault)>;
using TRVOnCaretGetOutEvent = std::function<void(TCustomRodoVudaEdit* Sender, TRVGetOutDirection Direction)>;
using TRVDropFilesEvent = std::function<void(TCustomRodoVudaEdit* Sender, rtl::TStringList* Files,
    TRVDropFileAction& FileAction, bool& DoDefault)>;
using TRVDropFileEvent =
    std::function<void(TCustomRodoVudaEdit* Sender, const TRVUnicodeString& FileName, bool& DoDefault)>;
using TRVDrawCurrentLineEvent = std::function<void(TCustomRodoVudaEdit* Sender, TRVFMXCanvas* ACanvas,
    TCustomRVFormattedData* ARVData, Integer AStartItemNo, Integer AStartOffs, Integer AEndItemNo, Integer AEndOffs,
    const fmx::TRectF& ARect, bool APrepaint)>;
using TRVItemResizeEvent = std::function<void(TCustomRodoVudaEdit* Sender, TCustomRVFormattedData* RVData,
    Integer ItemNo, Integer Val1, Integer Val2)>;
using TRVItemTextEditEvent = std::function<void(TCustomRodoVudaEdit* Sender, const TRVUnicodeString& OldText,
    TCustomRVData* RVData, Integer ItemNo, TRVTag& NewTag, Integer& NewStyleNo)>;
using TRVMeasureCustomCaretEvent = std::function<void(TCustomRodoVudaEdit* Sender, fmx::TRectF& Rect)>;
using TRVStickingItemsEvent =
    std::function<void(TCustomRodoVudaEdit* Sender, TCustomRVData* RVData, Integer FirstItemNo, bool& Sticking)>;
using TRVCustomFormatEvent = std::function<void(TCustomRodoVudaEdit* Sender, rtl::TStream* Stream, bool& DoDefault)>;

// The editor's caret: the platform caret with a default colour that the editor sets.
class TRVCaret : public fmx::TCaret {
public:
    explicit TRVCaret(fmx::TControl* AParent = nullptr) : fmx::TCaret(AParent) {}
    String ClassName() const override { return u"TRVCaret"; }
    void AssignDefaultColor(fmx::TAlphaColor Value);
    fmx::TAlphaColor DefaultColor() const { return FDefaultColor; }
    // A read-only editor's caret (the caret core hides it with rvoHideReadOnlyCaret).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    // Copies the settings (colour, default colour, read-only, visibility) of Source.
    void AssignSettings(const fmx::TCaret* Source);

private:
    fmx::TAlphaColor FDefaultColor = 0xFF000000u;
    bool FReadOnly = false;
    bool FVisible = true;
};

class TCustomRodoVudaEdit : public TCustomRodoVuda,
                            public IRVUndoControl,
                            public IRVEditDataControl,
                            public TRVEditRVData::ICaretControl,
                            public TRVEditRVData::IRVEditServicesControl,
                            public TRVEditRVData::IRVDeleteControl,
                            public TRVEditRVData::IRVStyleConversionControl,
                            public TRVEditRVData::IRVEditMouseControl,
                            public TRVEditRVData::IRVEditorHooksControl,
                            public fmx::ITextInput {
public:
    // ==================================================================================
    // ---- structure, properties, events, gate, notification (fmxRodoVudaEdit.cpp)
    // ==================================================================================
    TCustomRodoVudaEdit();
    ~TCustomRodoVudaEdit() override;
    String ClassName() const override { return u"TCustomRodoVudaEdit"; }

    // The editor's document data.
    TRVEditRVData* EditRVData() const;

    // ---- properties
    bool Modified() const { return FModified; }
    void SetModified(bool Value) override { FModified = Value; }
    virtual void SetReadOnly(bool Value);
    virtual bool GetReadOnly() const { return FReadOnly; }
    bool ReadOnly() const { return GetReadOnly(); }
    // Stores the flag alone.
    void SetFReadOnly(bool Value) { FReadOnly = Value; }
    TRVEditorOptions EditorOptions() const { return FEditorOptions; }
    void SetEditorOptions(TRVEditorOptions Value) { FEditorOptions = Value; }
    TRVDragDropFormats AcceptDragDropFormats() const { return FAcceptDragDropFormats; }
    void SetAcceptDragDropFormats(TRVDragDropFormats Value) { FAcceptDragDropFormats = Value; }
    TRVDragDropFormats AcceptPasteFormats() const { return FAcceptPasteFormats; }
    void SetAcceptPasteFormats(TRVDragDropFormats Value) { FAcceptPasteFormats = Value; }
    // Kept in the root edit properties.
    TRVVAlign DefaultPictureVAlign() const;
    void SetDefaultPictureVAlign(TRVVAlign Value);
    TRVVirtualKeyboardType KeyboardType() const;
    void SetKeyboardType(TRVVirtualKeyboardType Value);
    bool CheckSpelling() const;
    void SetCheckSpelling(bool Value);
    // The undo list's Limit: -1 unlimited, 0 undo off, N at most N groups.
    Integer UndoLimit() const;
    void SetUndoLimit(Integer Value);
    // Anything but rvtnNone raises ERodoVudaError "Not supported in editor".
    void SetTabNavigation(TRVTabNavigationType Value);
    // The owned caret; writing copies the settings of Value into it.
    TRVCaret* Caret() const { return FCaret.get(); }
    void SetCaret(const fmx::TCaret* Value);
    bool ForceFieldHighlight() override { return FForceFieldHighlight; }
    void SetForceFieldHighlight(bool Value) { FForceFieldHighlight = Value; }

    // The caret item and offset of this editor's own data (no descent).
    Integer CurItemNo() const;
    Integer OffsetInCurItem() const;
    // The style of the caret item of the top-level editor.
    Integer CurItemStyle();
    Integer CurParaStyleNo();
    void SetCurParaStyleNo(Integer Value);
    Integer CurTextStyleNo();
    void SetCurTextStyleNo(Integer Value);
    Integer ActualCurTextStyleNo();
    void SetActualCurTextStyleNo(Integer Value) { SetCurTextStyleNo(Value); }
    // The innermost active editor (this control when none is active).
    TCustomRodoVudaEdit* TopLevelEditor();
    // The editor of the absolute root document (null without document data).
    TCustomRodoVudaEdit* RootEditor() const;
    // The in-place editor when it is an editor control, else null.
    TCustomRodoVudaEdit* InplaceEdit();
    // One of this editor's guarded editing calls (a key, an insertion, ...) is running: the
    // control must not be freed before it returns.
    bool EditRunning() const { return FEditGuardDepth > 0; }

    // ---- events
    rtl::TNotifyEvent OnCurParaStyleChanged, OnCurTextStyleChanged, OnChange, OnCaretMove;
    TRVChangingEvent OnChanging;
    TRVDeletingEvent OnDeleting;
    TRVStyleConversionEvent OnStyleConversion, OnParaStyleConversion;
    TRVPasteEvent OnPaste;
    TRVMeasureCustomCaretEvent OnMeasureCustomCaret;
    TRVItemTextEditEvent OnItemTextEdit;
    TRVItemResizeEvent OnItemResize;
    TRVStickingItemsEvent OnCheckStickingItems;
    TRVOnCaretGetOutEvent OnCaretGetOut;
    TRVDropFilesEvent OnDropFiles;
    TRVDropFileEvent OnDropFile;
    TRVDrawCurrentLineEvent OnDrawCurrentLine;
    TRVCustomFormatEvent OnSaveCustomFormat;
    // The conversion the editing core calls while a style application runs.
    TRVStyleConversionEvent_ FCurStyleConversion;

    // Multicast lists in the root edit events (nothing without document data).
    void RegisterCurTextStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterCurParaStyleChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterCaretMoveHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void RegisterChangeHandler(rtl::TComponent* Component, rtl::TNotifyEvent Event);
    void UnregisterCurTextStyleChangeHandler(rtl::TComponent* Component);
    void UnregisterCurParaStyleChangeHandler(rtl::TComponent* Component);
    void UnregisterCaretMoveHandler(rtl::TComponent* Component);
    void UnregisterChangeHandler(rtl::TComponent* Component);

    // The viewer's AssignEvents, then the editor events of an editor Source (not OnChange,
    // not OnCaretGetOut).
    void AssignEvents(TCustomRodoVuda* Source);

    // ---- the change gate and the change notification
    // Whether an edit may start (read-only, style sheet, mouse capture unless FromOutside,
    // OnChanging); a refusal beeps. On success the document is prepared for editing.
    virtual bool BeforeChange(bool FromOutside);
    bool CanChange() { return BeforeChange(true); }
    virtual bool DoChanging();
    virtual void DoCaretGetOut(TRVGetOutDirection Direction);
    // The caret tried to leave the document at an edge; Selecting: Shift was held. Here
    // DoCaretGetOut; a cell editor leaves its cell instead.
    virtual void DoCaretGetOutEx(TRVGetOutDirection Direction, bool Selecting) {
        (void)Selecting;
        DoCaretGetOut(Direction);
    }
    virtual void CurParaStyleChange();
    virtual void CurTextStyleChange();
    // The change notification; Change is DoChange(true).
    void DoChange(bool AClearRedo) override;
    void Change() override { DoChange(true); }
    void Selecting() override {}
    // Called by the caret core after the caret moved.
    void AfterCaretMove() override;

    // ---- focus, scrolling, colour, component removal
    void DoEnter() override;
    void DoExit() override;
    // Focuses the top-level editor.
    void SetFocus();
    void SetEnabled(bool Value) override;
    void DoVScrolled() override;
    void DoHScrolled() override;
    // The framework style's caret colour ("caretcolor"), else opaque black; a nested editor
    // takes the root editor's.
    void ApplyStyleLookup() override;
    void UpdateCaretColor();
    void DarkModeChanged() override;
    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
    TRodoVudaRVDataClass GetDataClass() override;
    // The active editor of this program is the root editor.
    TCustomRVControl* SRVGetActiveEditor(bool MainDoc) override {
        (void)MainDoc;
        return RootEditor();
    }

    // ---- the framework's text roles (text actions, text input, caret)
    void ResetSelection();
    void GoToTextEnd();
    void GoToTextBegin();
    fmx::TPointF GetTargetClausePointF();
    void StartIMEInput();
    void EndIMEInput() {}
    void IMEStateUpdated();
    fmx::TRectF GetSelectionRect();
    void GetSelectionBounds(Integer& SelStart, Integer& SelLength);
    fmx::TSizeF GetSelectionPointSize();
    bool HasText();
    void ShowCaret();
    void HideCaret();

    // ---- the editing core's interfaces
    // IRVUndoControl
    void BeginUpdate() override;
    void EndUpdate() override;
    IRVUndoControl* GetTopLevelEditor() override;
    IRVUndoControl* GetParentEditor() override;
    Cardinal UndoStepsRun() override;
    // IRVEditDataControl
    void CurTextStyleChanged() override { CurTextStyleChange(); }
    void CurParaStyleChanged() override { CurParaStyleChange(); }
    // ICaretControl
    bool CaretReadOnly() override { return ReadOnly(); }
    bool HideReadOnlyCaret() override { return FEditorOptions.Contains(rvoHideReadOnlyCaret); }
    bool NoCaretHighlightJumps() override { return FEditorOptions.Contains(rvoNoCaretHighlightJumps); }
    fmx::TCaret* OwnedCaret() override { return FCaret.get(); }
    // IRVEditServicesControl
    bool NoReadOnlyJumps() override { return FEditorOptions.Contains(rvoNoReadOnlyJumps); }
    void UpdateTextService() override;
    void DoMeasureCustomCaret(fmx::TRectF& Rect) override;
    void LaterSetBackLiveSpellingTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) override {
        TCustomRodoVuda::LaterSetBackLiveSpellingTo(RVData, ItemNo, Offs);
    }
    // The current item of the innermost editor.
    void LiveSpellingCheckCurrentItem() override {
        if (TRVEditRVData* d = TopLevelEditor()->EditRVData()) LiveSpellingCheckCurrentItem(d, d->GetCurItemNo());
    }
    using TCustomRodoVuda::LiveSpellingCheckCurrentItem;
    // IRVDeleteControl
    void DoDeleting(bool& CanDelete) override;
    bool FastDeleteProtectedText() override { return FEditorOptions.Contains(rvoFastDeleteProtectedText); }
    // IRVStyleConversionControl
    bool DoCurStyleConversion(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText,
        Integer& NewStyleNo) override;
    // IRVEditMouseControl
    bool NoImageResize() override { return FEditorOptions.Contains(rvoNoImageResize); }
    void DoItemResize(TCustomRVFormattedData* RVData, Integer ItemNo, Integer OldWidth, Integer OldHeight) override;
    bool HasDrawCurrentLine() override { return static_cast<bool>(OnDrawCurrentLine); }
    void DoDrawCurrentLine(TRVFMXCanvas* RVCanvas, TCustomRVFormattedData* RVData, Integer StartItemNo,
        Integer StartOffs, Integer EndItemNo, Integer EndOffs, const fmx::TRectF& Rect, bool Prepaint) override;
    bool DoCheckStickingItems(TCustomRVFormattedData* RVData, Integer FirstItemNo, bool& Sticking) override;
    // IRVEditorHooksControl: the change gate (BeforeChange), OnItemTextEdit (the root editor as
    // sender), rvoClearTagOnStyleApp, and the text insertion of Alt+X (InsertTextW).
    bool ControlBeforeChange(bool FromOutside) override { return BeforeChange(FromOutside); }
    bool ControlItemTextEdit(TCustomRVData* RVData, const TRVUnicodeString& OldText, Integer ItemNo, TRVTag& NewTag,
        Integer& NewStyleNo) override;
    bool ControlClearTagOnStyleApp() override { return FEditorOptions.Contains(rvoClearTagOnStyleApp); }
    bool ControlInsertTextW(const TRVUnicodeString& Text) override;

protected:
    // The constructor of a descendant with its own root document class (a cell editor's).
    explicit TCustomRodoVudaEdit(TRodoVudaRVDataClass DataClass);
    // Kinetic scrolling only while the top-level editor's resizer is not dragging.
    void AniMouseDown(bool Touch, float X, float Y) override;
    void AniMouseMove(bool Touch, float X, float Y) override;
    // Handlers of the posted messages 1037 (leave the cell editor, then Undo), 1038 (the same
    // for Redo) and 1044 (update the text-input service).
    void WMUndoFromInplace(TRVMessage& Message);
    void WMRedoFromInplace(TRVMessage& Message);
    void WMUpdateTextService(TRVMessage& Message);

public:
    // ==================================================================================
    // ---- editing operations (fmxRodoVudaEditOps.cpp)
    // ==================================================================================
    // Item insertions (false when refused, with a beep).
    bool InsertBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor);
    bool InsertBullet(Integer ImageIndex, fmx::TCustomImageList* ImageList, TRVStyleLength ImageWidth,
        TRVStyleLength ImageHeight);
    bool InsertHotspot(Integer ImageIndex, Integer HotImageIndex, fmx::TCustomImageList* ImageList,
        TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    // The item owns gr (also when the insertion is refused).
    bool InsertPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign, TRVStyleLength ImageWidth,
        TRVStyleLength ImageHeight);
    bool InsertHotPicture(const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign,
        TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    bool InsertControl(const TRVUnicodeString& AName, fmx::TControl* Ctrl, TRVVAlign AVAlign);
    bool InsertTab();
    bool InsertStringWTag(const TRVUnicodeString& s, const TRVTag& ATag);
    bool InsertStringATag(const TRVAnsiString& s, const TRVTag& ATag);
    bool InsertStringTag(const TRVUnicodeString& s, const TRVTag& ATag) { return InsertStringWTag(s, ATag); }
    // Takes Item over (freed when refused).
    bool InsertItem(const TRVUnicodeString& AName, TCustomRVItemInfo* Item);
    // Text insertion.
    void InsertTextW(const TRVUnicodeString& AText, bool CaretBefore = false);
    void InsertText(const TRVUnicodeString& AText, bool CaretBefore = false) { InsertTextW(AText, CaretBefore); }
    void InsertTextA(const TRVAnsiString& AText, bool CaretBefore = false);
    // False when reading failed or the insertion was refused (nothing inserted).
    bool InsertTextFromFile(const String& FileName, TRVCodePage CodePage = 0);
    bool InsertOEMTextFromFile(const String& FileName);
    bool InsertTextFromStream(rtl::TStream* Stream, TRVCodePage CodePage = 0);
    bool InsertTextFromFileW(const String& FileName);
    bool InsertTextFromStreamW(rtl::TStream* Stream);
    bool InsertTextFromFileUTF8(const String& FileName);
    // Documents (false when reading failed or the insertion was refused).
    bool InsertRVFFromStreamEd(rtl::TStream* Stream);
    bool InsertRTFFromStreamEd(rtl::TStream* Stream);
    bool InsertDocXFromStreamEd(rtl::TStream* Stream);
    bool InsertMarkdownFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage);
    bool InsertHTMLFromStreamEd(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage);
    bool InsertRVFFromFileEd(const String& FileName);
    bool InsertRTFFromFileEd(const String& FileName);
    bool InsertDocXFromFileEd(const String& FileName);
    bool InsertMarkdownFromFileEd(const String& FileName, TRVCodePage CodePage);
    bool InsertHTMLFromFileEd(const String& FileName, TRVCodePage CodePage);
    // Deleting.
    bool CanDelete();
    virtual void DeleteSelection();
    // Styles.
    bool ApplyParaStyle(Integer ParaStyleNo);
    bool ApplyTextStyle(Integer TextStyleNo);
    bool ApplyStyleConversion(Integer UserData, bool Recursive = true);
    bool ApplyParaStyleConversion(Integer UserData, bool Recursive = true);
    bool ApplyParaStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive = true);
    bool ApplyTextStyleTemplate(Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive = true);
    bool ApplyStyleTemplate(Integer TemplateNo, bool Recursive = true);
    void ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates);
    // Lists.
    void ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom,
        bool ARecursive = true);
    void RemoveLists(bool ARecursive = true);
    void ChangeListLevels(Integer LevelDelta);
    // Undo and redo.
    virtual void Undo();
    virtual void Redo();
    void DoUndo(bool AllowMessages) override;
    void DoRedo(bool AllowMessages) override;
    TRVUndoType UndoAction() override;
    TRVUndoType RedoAction() override;
    virtual String UndoName();
    virtual String RedoName();
    void ClearUndo();
    virtual void ClearRedo();
    void SetUndoGroupMode(bool GroupUndo);
    void BeginUndoGroup(TRVUndoType UndoType);
    void BeginUndoCustomGroup(const TRVUnicodeString& AName);
    void BeginUndoGroup2(TRVUndoType UndoType);
    void EndUndoGroup2(TRVUndoType UndoType);
    void BeginUndoCustomGroup2(const TRVUnicodeString& AName);
    void EndUndoCustomGroup2(const TRVUnicodeString& AName);
    // Page breaks and text flow.
    void InsertPageBreak();
    void RemoveCurrentPageBreak();
    void ClearTextFlow(bool ALeft, bool ARight);
    // Other operations.
    bool SplitAtCaret();
    TRVUnicodeString GetCurrentWord();
    void SelectCurrentWord();
    void SelectCurrentLine();
    void GetCurrentLineCol(Integer& Line, Integer& Column);
    bool IsCaretAtTheBeginningOfLine();
    void MoveCaret(TRVCaretMovement Direction, bool MakeSelection);
    void MoveCaretTo(float X, float Y);
    void ScrollToShowCaret();
    bool SearchTextW(const TRVUnicodeString& s, TRVESearchOptions SrchOptions);
    bool SearchTextA(const TRVAnsiString& s, TRVESearchOptions SrchOptions);
    bool SearchText(const TRVUnicodeString& s, TRVESearchOptions SrchOptions) { return SearchTextW(s, SrchOptions); }
    bool SaveDocXToStream(rtl::TStream* Stream, bool SelectionOnly) override;
    TCustomRodoVudaEdit* GetRodoVudaEdit() { return this; }
    void RefreshAll();

protected:
    // The shared steps of the item insertions.
    bool BeforeInserting();
    void AfterInserting();
    // Inserts Item (taken over) after BeforeInserting agreed: InsertSomething then AfterInserting.
    bool InsertItemAfterGate(const TRVUnicodeString& AName, TCustomRVItemInfo* Item);
    // The style conversions of the style applications (stored in FCurStyleConversion).
    using TStyleConversionMethod = void (TCustomRodoVudaEdit::*)(TCustomRodoVudaEdit* Sender, Integer StyleNo,
        Integer ParaStyleNo, Integer UserData, bool AppliedToText, Integer& NewStyleNo);
    // Makes Conversion of this editor the one the editing core runs next.
    void UseStyleConversion(TStyleConversionMethod Conversion);
    void ConvertToTextStyle(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo, Integer UserData,
        bool AppliedToText, Integer& NewStyleNo);
    Integer ParaTemplateConversion(Integer StyleNo, Integer TemplateNo, bool Reset);
    Integer TextTemplateConversion(Integer StyleNo, Integer ParaStyleNo, Integer TemplateNo, bool Reset);
    // OnStyleConversion (OnParaStyleConversion) for one style; ParaStyleNo is not passed on.
    void DoStyleConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo, Integer UserData,
        bool AppliedToText, Integer& NewStyleNo);
    void DoParaStyleConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo, Integer UserData,
        bool AppliedToText, Integer& NewStyleNo);
    // The template conversions: UserData is the template's index (-1: none).
    void ParaTemplateResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
        Integer UserData, bool AppliedToText, Integer& NewStyleNo);
    void ParaTemplateNoResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
        Integer UserData, bool AppliedToText, Integer& NewStyleNo);
    void TextTemplateResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
        Integer UserData, bool AppliedToText, Integer& NewStyleNo);
    void TextTemplateNoResetConversion(TCustomRodoVudaEdit* Sender, Integer StyleNo, Integer ParaStyleNo,
        Integer UserData, bool AppliedToText, Integer& NewStyleNo);

private:
    // The editor an operation that descends works in: the top-level editor, or this control.
    TCustomRodoVudaEdit* OpsEditor();
    // Template TemplateNo of the style sheet's templates; null for a negative or unknown number.
    TRVStyleTemplate* StyleTemplateAt(Integer TemplateNo) const;
    // The body of ApplyParaStyleTemplate (Para) and ApplyTextStyleTemplate.
    bool ApplyTemplateOfKind(bool Para, Integer TemplateNo, bool ResetAdditionalFormatting, bool Recursive);
    // The body of InsertStringWTag and InsertStringATag (after the descent): a new text item of
    // the current styles with ATag, its text made by Text for the item (tabs then replaced).
    bool InsertNewTextItem(const TRVTag& ATag,
        const std::function<TRVUnicodeString(TRVEditRVData* Data, TCustomRVItemInfo* Item)>& Text);
    // The shared body of the text-file and text-stream insertions (after the descent):
    // KeepTag adds rvstDoNotClearCurTag for the call; the core call runs when BeforeInserting
    // agrees. False when refused.
    bool InsertTextFromSource(bool KeepTag, const std::function<bool(TRVEditRVData*)>& CoreCall);
    // The shared body of DoUndo and DoRedo.
    void RunUndoOrRedo(bool IsRedo, bool AllowMessages);
    // After an undo or redo step that failed part way (see RunUndoOrRedo).
    void RecoverFromFailedUndo();
    // The guard of the public editing calls (typing and keys, inserting text, deleting, pasting,
    // applying styles): runs Edit; an exception that leaves it is not passed on. It goes to the
    // failure hook (rtl::InputFailureOnly: test programs abort on a programming error), the
    // steps the failed call recorded are undone so that the document is as it was, the redo
    // list is put back, and the call is refused with a beep. Nested calls (a key that deletes
    // the selection) run inside the outermost guard. False when the call failed.
    bool RunGuardedEdit(const std::function<void()>& Edit);
    template <class TResult, class TEdit>
    TResult GuardedEdit(TResult Refused, TEdit&& Edit) {
        TResult result = Refused;
        if (!RunGuardedEdit([&] { result = Edit(); })) return Refused;
        return result;
    }
    // Takes back what a failed guarded call recorded since the mark (see RunGuardedEdit).
    struct TEditMark;
    void RollBackFailedEdit(const TEditMark& Mark);
    Integer FEditGuardDepth = 0;
    // While a guarded call runs: the redo groups it found (compared, never followed) and those
    // of them that ClearRedo took out of the list, kept until the call ends.
    std::vector<rtl::TObject*> FGuardStartRedo, FGuardClearedRedo;
    // The end of an insertion that BeforeInserting agreed to: group mode off, the state flag
    // removed (unless KeepTag is false: then it was never set), Change.
    void EndTextInsertion(bool KeepTag);
    // The shared body of the document insertions (after the descent), under the edit guard: a
    // core call that fails part way answers false and leaves the document as it was.
    bool InsertDocumentFromStream(const std::function<bool(TRVEditRVData*)>& CoreCall);
    bool InsertHTMLFromStreamEdEx(rtl::TStream* Stream, const String& Path, TRVCodePage CodePage, bool XHTMLExt);
    // Opens FileName for reading and runs Reader on it; false when opening or reading raised.
    static bool ReadFileWith(const String& FileName, const std::function<bool(rtl::TStream*)>& Reader);
    // The RTF and DOCX file insertions: the reader's base path is the file's folder meanwhile.
    bool InsertRTFOrDocXFromFileEd(const String& FileName, bool DocX);
    // The new picture item of the factory's class (hot or not) for InsertPicture/InsertHotPicture.
    bool InsertPictureOfClass(bool Hot, const TRVUnicodeString& AName, TRVGraphicFM* gr, TRVVAlign AVAlign,
        TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);

public:
    // ==================================================================================
    // ---- keyboard input (fmxRodoVudaEditKeys.cpp)
    // ==================================================================================
    void KeyDown(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) override;
    void KeyUp(Word& Key, char16_t& KeyChar, fmx::TShiftState Shift) override;
    void ProcessCopyShortcut(Word& Key, fmx::TShiftState Shift) override;
    // The keys the editor handles are its own inside a window with menu shortcuts: undo, redo,
    // cut, copy and paste (with their Insert, Delete and Backspace forms), Alt+X, the editing
    // and caret keys without Alt, and typed characters.
    bool WantsShortcutKey(Word Key, char16_t KeyChar, fmx::TShiftState Shift) const override;

protected:
    bool ProcessScrollKeys(Word Key, fmx::TShiftState Shift);
    bool ProcessEditingKey(Word Key, fmx::TShiftState Shift, bool& SelFlag);
    bool ProcessNavigationKey(Word Key, fmx::TShiftState Shift, bool SelFlag);
    Word AdjustNavigationKey(Word Key);
    void ProcessCharKey(char16_t& KeyChar);
    void AccumulateAltCode(Word Key, fmx::TShiftState Shift);
    bool InsertAltCodeChar();
    void DoBackSpacePress(bool Ctrl);
    void DoDeletePress(bool Ctrl);
    void DoEnterPress(bool Shift);

public:
    // ==================================================================================
    // ---- item, checkpoint and document-property operations (fmxRodoVudaEditItems.cpp)
    // ==================================================================================
    // Reading the current item (of the top-level editor).
    TCustomRVItemInfo* GetCurrentItem();
    bool GetCurrentItemEx(TRVItemClassTest RequiredClass, TCustomRodoVudaEdit*& ItemRodoVudaEdit,
        TCustomRVItemInfo*& Item);
    TRVUnicodeString GetCurrentItemTextW();
    TRVAnsiString GetCurrentItemTextA();
    TRVUnicodeString GetCurrentItemText() { return GetCurrentItemTextW(); }
    TRVTag GetCurrentTag();
    TRVVAlign GetCurrentItemVAlign();
    void GetCurrentBreakInfo(TRVStyleLength& AWidth, TRVBreakStyle& AStyle, TRVColor& AColor, TRVTag& ATag);
    void GetCurrentBulletInfo(TRVUnicodeString& AName, Integer& AImageIndex, fmx::TCustomImageList*& AImageList,
        TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight);
    void GetCurrentHotspotInfo(TRVUnicodeString& AName, Integer& AImageIndex, Integer& AHotImageIndex,
        fmx::TCustomImageList*& AImageList, TRVTag& ATag, TRVStyleLength& ImageWidth, TRVStyleLength& ImageHeight);
    void GetCurrentPictureInfo(TRVUnicodeString& AName, TRVGraphicFM*& Agr, TRVVAlign& AVAlign, TRVTag& ATag);
    void GetCurrentControlInfo(TRVUnicodeString& AName, fmx::TControl*& ACtrl, TRVVAlign& AVAlign, TRVTag& ATag);
    void GetCurrentTextInfo(TRVUnicodeString& AText, TRVTag& ATag);
    bool GetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value);
    bool GetCurrentItemExtraIntPropertyEx(Integer Prop, Integer& Value);
    bool GetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value);
    bool GetCurrentItemExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value);
    TCheckpointData GetCurrentCheckpoint();
    TCheckpointData GetCheckpointAtCaret();

    // Changing an item given by number (no descent).
    void SetBreakInfoEd(Integer ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor,
        const TRVTag& ATag);
    void SetBulletInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void SetHotspotInfoEd(Integer ItemNo, const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void SetPictureInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign,
        const TRVTag& ATag);
    void SetControlInfoEd(Integer ItemNo, const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag);
    void SetItemTextEdW(Integer ItemNo, const TRVUnicodeString& s);
    void SetItemTextEd(Integer ItemNo, const TRVUnicodeString& s) { SetItemTextEdW(ItemNo, s); }
    void SetItemTextEdA(Integer ItemNo, const TRVAnsiString& s);
    void SetItemTagEd(Integer ItemNo, const TRVTag& ATag);
    void SetItemVAlignEd(Integer ItemNo, TRVVAlign AVAlign);
    void SetItemExtraIntPropertyEd(Integer ItemNo, TRVExtraItemProperty Prop, Integer Value, bool AutoReformat);
    void SetItemExtraIntPropertyExEd(Integer ItemNo, Integer Prop, Integer Value, bool AutoReformat);
    void SetItemExtraStrPropertyEd(Integer ItemNo, TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value,
        bool AutoReformat);
    void SetItemExtraStrPropertyExEd(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value, bool AutoReformat);
    bool SetCheckpointInfoEd(Integer ItemNo, const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent);
    void RemoveCheckpointEd(Integer ItemNo);
    void BeginItemModify(Integer ItemNo, TRVCoord& ModifyData);
    void EndItemModify(Integer ItemNo, TRVCoord ModifyData);
    void AdjustControlPlacement(Integer ItemNo);
    void AdjustControlPlacement2(fmx::TControl* Control);
    void ResizeControl(Integer ItemNo, float NewWidth, float NewHeight);
    void ConvertToPicture(Integer ItemNo);
    void ConvertToHotPicture(Integer ItemNo);

    // The same at the caret (descending to the top-level editor).
    void SetCurrentBreakInfo(TRVStyleLength AWidth, TRVBreakStyle AStyle, TRVColor AColor, const TRVTag& ATag);
    void SetCurrentBulletInfo(const TRVUnicodeString& AName, Integer AImageIndex, fmx::TCustomImageList* AImageList,
        const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void SetCurrentHotspotInfo(const TRVUnicodeString& AName, Integer AImageIndex, Integer AHotImageIndex,
        fmx::TCustomImageList* AImageList, const TRVTag& ATag, TRVStyleLength ImageWidth, TRVStyleLength ImageHeight);
    void SetCurrentPictureInfo(const TRVUnicodeString& AName, TRVGraphicFM* Agr, TRVVAlign AVAlign,
        const TRVTag& ATag);
    void SetCurrentControlInfo(const TRVUnicodeString& AName, TRVVAlign AVAlign, const TRVTag& ATag);
    void SetCurrentItemTextW(const TRVUnicodeString& s);
    void SetCurrentItemTextA(const TRVAnsiString& s);
    void SetCurrentItemText(const TRVUnicodeString& s) { SetCurrentItemTextW(s); }
    void SetCurrentTag(const TRVTag& ATag);
    void SetCurrentItemVAlign(TRVVAlign AVAlign);
    void SetCurrentItemExtraIntProperty(TRVExtraItemProperty Prop, Integer Value, bool AutoReformat);
    void SetCurrentItemExtraIntPropertyEx(Integer Prop, Integer Value, bool AutoReformat);
    void SetCurrentItemExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value,
        bool AutoReformat);
    void SetCurrentItemExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value, bool AutoReformat);
    bool SetCurrentCheckpointInfo(const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent);
    void RemoveCurrentCheckpoint();
    void RemoveCheckpointAtCaret();
    bool InsertCheckpoint(const TRVTag& ATag, const TRVUnicodeString& AName, bool ARaiseEvent);
    void BeginCurrentItemModify(TRVCoord& ModifyData);
    void EndCurrentItemModify(TRVCoord ModifyData);
    void ResizeCurrentControl(float NewWidth, float NewHeight);

    // Document properties (no descent).
    void SetIntPropertyEd(TRVIntProperty Prop, Integer Value, bool AutoReformat);
    void SetStrPropertyEd(TRVStrProperty Prop, const TRVUnicodeString& Value, bool AutoReformat);
    void SetFloatPropertyEd(TRVFloatProperty Prop, TRVLength Value, bool AutoReformat);
    void SetBackgroundPropertyEd(TRVBackgroundPropertyId Prop, Integer Value, bool AutoReformat);
    void SetBackgroundImageEd(TRVGraphicFM* Graphic, bool AutoReformat);

protected:
    // Raises "Can't get or set this kind of information for this item" when item ItemNo is not
    // of class (or derived from) RequiredClass.
    void CheckItemClass(Integer ItemNo, TRVItemClassTest RequiredClass);

public:
    // ==================================================================================
    // ---- documents inserted from streams, and saving (fmxRodoVudaEditDocs.cpp)
    // ==================================================================================

public:
    // ==================================================================================
    // ---- paste, cut and drop (fmxRodoVudaEditPaste.cpp)
    // ==================================================================================
    // Whether a format of AcceptPasteFormats is on the clipboard (read-only mode not considered).
    virtual bool CanPaste();
    // The paste decision: the first accepted format on the clipboard, in the order RVF, RTF
    // (falling through when it cannot be taken), HTML, URL, the pictures of a file list (falling
    // through when none was inserted), Unicode text, a picture, a bitmap. OnPaste may take over.
    // Errors beep and are not reported.
    virtual void Paste();
    // Copies (CopyDef) and deletes the selection; true when it was cut.
    bool CutDef();
    // The framework's cut: CutDef; errors beep and are not reported.
    void Cut();
    bool CanPasteRVF();
    bool CanPasteRTF();
    bool CanPasteHTML();
    bool CanPasteURL();
    bool CanPasteGraphic();
    // The single-format pastes. A clipboard that cannot be opened raises.
    void PasteRVF();
    // False when there is no RTF to take.
    bool PasteRTF();
    bool PasteHTML();
    // A URL, titled by the clipboard's file group descriptor when it has one.
    bool PasteURL();
    // Whether text was read.
    bool PasteTextW();
    bool PasteText() { return PasteTextW(); }
    // The clipboard's Unicode text read as Markdown source.
    bool PasteMarkdown();
    // The pictures of the clipboard's file list as one undo step; true when one was inserted.
    bool PasteGraphicFiles(bool FileNamesAsNames, bool StoreFileNames);
    // A picture of a registered picture format (PreferredFormat first, unless rvgtOther).
    bool PasteGraphic(bool TextAsName, TRVGraphicType PreferredFormat);
    bool PasteBitmap(bool TextAsName);

    // Inserting files, shared by the file paste and the file drop. Only regular local files are
    // read (never a folder, device or FIFO).
    // DoDefault := true, then OnDropFile.
    void DoDropFile(const TRVUnicodeString& FileName, bool& DoDefault);
    // A picture, or a document by its extension (.docx, .rtf, .rvf, .txt); true when handled.
    bool InsertDroppedFile(const TRVUnicodeString& FileName);
    // A text file as UTF-16 (a byte-order mark or a zero byte among the first 500 bytes), UTF-8
    // (EF BB BF first) or in the system's ANSI code page.
    bool InsertTextFileAutoEncoding(const TRVUnicodeString& FileName);
    // Through this editor's OnReadHyperlink when assigned (ItemName = Title), else as plain text.
    void InsertURL(const TRVUnicodeString& URL, const TRVUnicodeString& Title);
    // The bytes of the clipboard's HTML format inserted at the caret; false on an error.
    bool PasteHTMLString(const TRVAnsiString& Content);
    // What to take from a dragged document control: 0 RVF, 1 RTF, 2 Unicode text, 3 its selected
    // picture; false when none is accepted.
    bool GetDragDropFormat(TCustomRodoVuda* Source, Integer& Format);

    // ---- drag and drop (the framework's handlers). A selection dragged inside the same
    // document is moved, from another document control copied; files, text and bitmaps are
    // inserted at the drop caret, and what was inserted ends selected. A read-only editor takes
    // no drop.
    void DragEnter(const fmx::TDragObject& Data, const fmx::TPointF& Point) override;
    void DragOver(const fmx::TDragObject& Data, const fmx::TPointF& Point, fmx::TDragOperation& Operation) override;
    void DragLeave() override;
    void DragDrop(const fmx::TDragObject& Data, const fmx::TPointF& Point) override;

protected:
    // ---- context menu, spelling menu and touch (fmxRodoVudaEditTouch.cpp)
public:
    // The built-in menu: Undo, -, Cut, Copy, Paste, Delete, -, Select All (StyleNames "undo",
    // "cut", "copy", "paste", "delete", "selectall"), in place of the viewer's two items.
    void CreateInternalPopupMenu() override;
    // The viewer's enabling, then the spelling suggestions at the top.
    void UpdatePopupMenu() override;
    // "undo": something to undo; "paste": CanPaste (also read-only); "cut", "delete": a
    // selection; any other: the viewer's rule.
    bool IsPopupMenuItemEnabled(fmx::TMenuItem* Item) override;
    // A misspelled word at the caret: the point goes just below the word's line (X kept).
    void AdjustPopupMenuPosition(fmx::TPointF& P) override;
    // The suggestions for the misspelled word at the caret, in bold, then a separator, at the
    // top of AMenu; the spelling items made before are freed first. Nothing is added without a
    // misspelled word or without suggestions.
    void AddSpellingMenuItems(fmx::TPopupMenu* AMenu);
    void AddSpellingMenuItemsToPopup();
    // Frees every spelling item (they leave their menus).
    void ClearSpellingMenuItems();
    // The misspelled word at the caret of the top-level editor and its text style: the caret's
    // text item, or the text item that follows a non-text caret item on the same line. With
    // SelectIt the word is selected. False (Word empty) when there is none.
    bool GetCurrentMisspelling(bool SelectIt, TRVUnicodeString& Word, Integer& StyleNo);
    // True: the platform's spell-checker service (when one is registered) becomes the root
    // events' SpellService, and CheckSpelling tells whether one was obtained. False: no service,
    // CheckSpelling off, the live-spelling marks cleared.
    void SetSpellService(bool Value);
    // The text spell-check roles: the misspelling at the caret; the suggestions for the word at
    // the caret (none for an empty word).
    bool IsCurrentWordWrong();
    void GetCurrentWordSuggestions(std::vector<TRVUnicodeString>& Suggestions);
    // While the caret follows the finger (after a long tap) the loupe follows the point and the
    // move goes to the top-level editor; otherwise the viewer's.
    void MouseMove(fmx::TShiftState Shift, float X, float Y) override;
    // Ends the caret-follows-finger mode (the text service's selection ends), then the viewer's
    // release, and hides the loupe.
    void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    // A pan that begins on a resize handle of the selected item resizes it (one undo step); a
    // long tap there does nothing; any other gesture is the viewer's.
    void DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) override;
    // Pt in absolute coordinates. With a loupe and no caret-mode selection handles, a long tap
    // off an item selected by a single click puts the caret there under the loupe and makes the
    // caret follow the finger; otherwise the viewer's (the word is selected).
    void DoLongTap(const fmx::TPointF& Pt) override;
    // The viewer's, between the text service's BeginSelection and EndSelection.
    void LongTapAt(const fmx::TPointF& P) override;
    // The smart popup button goes to the caret item of the top-level editor.
    void AttachSmartPopupToCurrentItem() override;

protected:
    // Replaces the misspelled word at the caret by the text of the clicked item (one undo step);
    // nothing once the caret left the word.
    void SpellingMenuItemClick(rtl::TObject* Sender);
    // ---- end of context menu, spelling menu and touch

    // ---- input-method text service (fmxRodoVudaEditIME.cpp)
    // The text-input roles above (StartIMEInput, EndIMEInput, IMEStateUpdated,
    // GetSelectionBounds) serve fmx::ITextInput as well; UpdateTextService asks the document data
    // (TRVEditRVData::UpdateTextService), nothing while the control is being destroyed.
public:
    // The root edit properties' service (null when the platform offers none).
    fmx::TTextService* GetTextService() override;
    // The caret rectangle of the top-level editor (left and top less its scroll positions),
    // converted into this control's coordinates; taken from the root editor when this control's
    // data is not the root.
    fmx::TRectF GetCaretRect() override;

protected:
    // ---- end of input-method text service

    // ---- fields, in declaration order
    bool FModified = false;
    std::unique_ptr<TRVCaret> FCaret;
    bool FReadOnly = false;
    TRVEditorOptions FEditorOptions{rvoCtrlJumps, rvoWantTabs};
    TRVDragDropFormats FAcceptDragDropFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles};
    TRVDragDropFormats FAcceptPasteFormats{rvddRVF, rvddRTF, rvddUnicodeText, rvddBitmap, rvddFiles, rvddHTML};
    bool FForceFieldHighlight = false;
    // Change notifications so far (DoChange), so that a key can tell whether the core announced.
    Cardinal FChangeCount = 0;
};

// The published form of the editor control; the application's main window holds one.
class TRodoVudaEdit : public TCustomRodoVudaEdit {
public:
    TRodoVudaEdit() = default;
    String ClassName() const override { return u"TRodoVudaEdit"; }
};
