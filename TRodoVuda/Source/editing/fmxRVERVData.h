// The document data of an editor: the viewer's root document data plus the caret (a draw item and
// an index among the caret stops of its line), the current text and paragraph styles and tag that
// typed text receives, the undo and the redo list and the operations that decide which of them
// receives records (undo grouping). Every change an editing operation makes goes through one of
// the Do_ primitives (fmxRVERVDataPrims.cpp): each appends the record that reverses it to the list
// that GetUndoList answers, then changes the document; it never formats.
//
// The editor control is reached through IRVUndoControl (undo) and IRVEditDataControl (the rest);
// a control that implements neither gets neutral answers.
#pragma once

#include <memory>
#include <vector>

#include "layout/fmxRVEditRootProps.h"
#include "editing/fmxRVResize.h"
#include "editing/fmxRVUndo.h"
#include "document/fmxRVBack.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVNote.h"
#include "layout/fmxRVRVData.h"
#include "fmx/Caret.h"

class TRVUndoInsertItemsInfo;
namespace fmx {
class TTextLayout;
}
class TRVUndoModifyItemProps;

// Where primitive edits record.
enum TRVUndoDest : Byte { udNone, udUndo, udRedo };
// The kinds of list operations applied to paragraphs.
enum TRVParaListOperation : Byte { rvplopChange, rvplopRemove, rvplopLevel };
// The kinds of style conversion applied to a selection (items that convert their own sub-documents
// receive it as an integer).
enum TRVEStyleConversionType : Byte {
    rvscParaStyle, rvscTextStyle, rvscParaStyleConversion, rvscTextStyleConversion, rvscParaStyleTemplateReset,
    rvscParaStyleTemplateNoReset, rvscTextStyleTemplateReset, rvscTextStyleTemplateNoReset
};

// One caret stop of the caret line.
class TRVCharPos {
public:
    TRVCoord X = 0;
    Integer DrawItemNo = -1;
    Integer Offset = -1;
    void Assign(const TRVCharPos* Source) {
        if (!Source) return;
        X = Source->X;
        DrawItemNo = Source->DrawItemNo;
        Offset = Source->Offset;
    }
};

// The caret stops of the caret line, in the order of the draw items and, inside one, of the
// characters.
class TRVCharPosCollection {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TRVCharPos* Add() {
        FItems.emplace_back();
        return &FItems.back();
    }
    void Clear() { FItems.clear(); }
    TRVCharPos& Items(Integer Index) { return FItems.at(static_cast<size_t>(Index)); }
    const TRVCharPos& Items(Integer Index) const { return FItems.at(static_cast<size_t>(Index)); }
    void SetItem(Integer Index, const TRVCharPos& Value) { Items(Index).Assign(&Value); }

private:
    std::vector<TRVCharPos> FItems;
};

// What the editor data asks of its editor control beyond undo. The editor control implements it.
class IRVEditDataControl {
public:
    virtual ~IRVEditDataControl() = default;
    // The control's "modified" flag.
    virtual void SetModified(bool Value) = 0;
    // The current text (paragraph) style changed: the control raises its event.
    virtual void CurTextStyleChanged() = 0;
    virtual void CurParaStyleChanged() = 0;
    // The document changed (the control's change notification).
    virtual void Change() = 0;
};

// A new text item for the second part of a split text item: Item's properties with the options
// reset to rvioUnicode, then Item's SameAsPrev and a copy of its tag; no checkpoint.
TCustomRVItemInfo* RVCloneTextItemForSplit(TCustomRVItemInfo* Item, TCustomRVData* RVData);

// Removes the styles of Styles that equal another one (FindDuplicate); Standard styles are never
// removed. Map gets one entry per old style: its index after the removal. False (nothing removed)
// without duplicates. References between the styles (base and next styles) follow the map.
bool RVRemoveDuplicateStyles(TCustomRVInfos* Styles, TRVIntegerList& Map);

// Owns the root edit events and properties of an editor's data. A base placed before
// TRodoVudaRVData, so that they are made before the inherited constructor runs and freed after
// the inherited destructor (which may still raise events while it frees the items).
struct TRVEditRootHolder {
    explicit TRVEditRootHolder(rtl::TObject* AOwner)
        : FRootEditEvents(std::make_unique<TRVEditRootEvents>()),
          FRootEditProperties(std::make_unique<TRVEditRootProperties>(AOwner)) {}
    std::unique_ptr<TRVEditRootEvents> FRootEditEvents;
    std::unique_ptr<TRVEditRootProperties> FRootEditProperties;
};

class TRVEditRVData : private TRVEditRootHolder,
                      public TRodoVudaRVData,
                      public IRVUndoEditData,
                      public IRVNoteUndoHost {
public:
    explicit TRVEditRVData(TCustomRodoVuda* ARodoVuda);
    ~TRVEditRVData() override;
    String ClassName() const override { return u"TRVEditRVData"; }

    // ---- notes replacing their documents record here (fmxRVERVDataNotes.cpp)
    bool HasUndoList() override { return GetUndoList() != nullptr; }
    void AddNoteDocUndo(std::unique_ptr<TRVNoteDocUndo> Info) override;
    void BeginModifyItemUndo() override { BeginUndoSequence(rvutModifyItem, true); }
    void NoteDocChanged() override { ChangeEx(true); }

    // ---- life cycle
    void Clear() override;
    void ClearTemporal() override;
    void StartPartialFormatting() override;

    // ---- current styles and tag
    Integer CurTextStyleNo() const { return FCurTextStyleNo; }
    Integer CurParaStyleNo() const { return FCurParaStyleNo; }
    // Set the current style and tell the control.
    void SetCurTextStyleNo(Integer Value);
    void SetCurParaStyleNo(Integer Value);
    Integer GetCurParaStyleNo() override { return FCurParaStyleNo; }
    void ClearCurTag() {
        FCurTag.clear();
        FCurTagStyleNo = -1;
    }
    // Forgets the X kept for Up/Down caret moves.
    void ResetUpDownMovingX();
    bool UpDownMovingXSet() const;

    // ---- caret (the caret line is built by the caret code)
    // The item of the caret and the caret's offset in it; -1 without a valid caret.
    virtual Integer GetCurItemNo();
    virtual Integer GetOffsetInCurItem();
    // Destroys the item resizer (fmxRVERVDataMouse.cpp).
    virtual void DestroyResizer();

    // ---- undo grouping
    TRVUndoList* GetUndoList() override;
    IRVUndoControl* GetUndoControl() override;
    rtl::TObject* GetUndoEditor() override;
    void BeginUndoSequence(TRVUndoType UndoType, bool AllowFinalize);
    void BeginNamedUndoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption, bool AllowFinalize) override;
    void BeginRedoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption) override;
    void EndUndoSequence();
    // Ends the step begun for an edit that then changed nothing, so that it leaves no empty step
    // for Undo; inside an undo group (whose steps an outer edit collects) the step stays.
    void DropUnchangedStep();
    void SetUndoGroupMode(bool GroupUndo);
    void BeginUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) override;
    void EndUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) override;
    void BeginRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) override;
    void EndRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) override;
    void FinalizeUndoGroup();
    // Formats after an edit: the paragraphs of draw items StartDrawItem..EndDrawItem (numbers
    // from before the edit) with ItemsAdded, or the whole document when FullFormat was asked for
    // and the minimum document width really moved.
    void Reformat_(bool FullFormat, Integer StartDrawItem, Integer EndDrawItem, Integer ItemsAdded, bool ThisLevelOnly);

    // ---- what the undo list asks besides (neutral here; the caret code refines them)
    void LaterSetBackLiveSpellingTo(Integer ItemNo, Integer Offs, bool ClearPainters) override;
    void UndoSetCaret(Integer ItemNo, Integer Offs) override;
    void DoAfterFormatAndCaretPositioning(bool RaiseEvent) override { (void)RaiseEvent; }
    void CallStyleChangeEvents() override;  // fmxRVERVDataStyles.cpp
    // The control's change notification.
    virtual void Change();

    // ---- primitives: items and text
    void Do_InsertItem(Integer ItemNo, TRVUnicodeString& s, TCustomRVItemInfo* item, bool FromUndo, bool& FullReformat);
    TRVUndoInsertItemsInfo* Do_InsertItems_1(Integer ItemNo, Integer Count);
    void Do_InsertItems_2(Integer ItemNo, Integer Count, TRVUndoInsertItemsInfo* ui, bool& FullReformat);
    // sl holds the items last first; the items leave sl (it is emptied).
    void Do_InsertItems(Integer ItemNo, TRVItemList* sl, bool FromUndo, bool& FullReformat);
    void Do_DeleteItem(Integer ItemNo, bool& FullReformat);
    void Do_DeleteItems(Integer StartItemNo, Integer EndItemNo, bool& FullReformat);
    // Items inserted at (deleted from) scattered places in one pass over the item list, one
    // undo record. ItemNos ascend: for inserting, the numbers the items get (NewItems in the same
    // order; the document takes them all once they are in the list, and clears NewItems then);
    // for deleting, the numbers they have.
    void Do_InsertItemsAt(const std::vector<Integer>& ItemNos, std::vector<TCustomRVItemInfo*>& NewItems, bool FromUndo,
        bool& FullReformat);
    void Do_DeleteItemsAt(const std::vector<Integer>& ItemNos, bool& FullReformat);
    void Do_ReplaceItem(Integer ItemNo, TCustomRVItemInfo* item);
    void Do_ModifyItem(Integer ItemNo, const TRVUnicodeString& s, TCustomRVItemInfo* item);
    void Do_InsertSubstring(Integer ItemNo, Integer Index, const TRVUnicodeString& s);
    void Do_DeleteSubstring(Integer ItemNo, Integer Index, Integer ALength);
    void Do_ChangeText(Integer ItemNo, const TRVUnicodeString& s, bool AllowEvent);
    void Do_Concate(Integer FirstItemNo);

    // ---- primitives: paragraph structure
    bool Do_Para(Integer FirstItemNo, Integer EndItemNo, Integer ParaNo, bool& FullReformat);
    bool Do_ParaList(Integer FirstItemNo, TRVIntegerList* ParaList, bool& FullReformat);
    void Do_NewLine(Integer ItemNo, bool SameAsPrev, Integer ParaNo, bool& FullReformat);
    void Do_BR(Integer ItemNo, bool BR, bool& FullReformat);
    // The target is ItemNo, or the list marker before it (a list paragraph's break sits on its
    // marker) unless Exact (undo and redo name the target itself).
    void Do_PageBreak(Integer ItemNo, bool PageBreak, bool Exact = false);
    void Do_ClearTextFlow(Integer ItemNo, bool Left, bool Right);

    // ---- primitives: styles, tags, properties
    void Do_StyleNo(Integer ItemNo, Integer StyleNo);
    void Do_AssociatedTextStyleNo(Integer ItemNo, Integer TextStyleNo);
    void ModifyStyleNoByTemplate(TCustomRVItemInfo* Item, Integer NewStyleNo) override;
    bool Do_Tag(Integer ItemNo, const TRVTag& Tag, bool AssignAsIs);
    void Do_ChangeVAlign(Integer ItemNo, TRVVAlign VAlign);
    void Do_ExtraIntProperty(Integer ItemNo, Integer Prop, Integer Value, TRVReformatType ReformatType);
    void Do_ExtraStrProperty(Integer ItemNo, Integer Prop, const TRVUnicodeString& Value, TRVReformatType ReformatType);
    void Do_ItemModifyTerminator(Integer ItemNo, bool Opening);
    // Records that items StartNo..EndNo are laid out again when the step is undone or redone
    // (SuperReformat: the whole root document); SubDocuments: the documents inside those items
    // (table cells) too, whose fields changed their numbers.
    void Do_ReformateRange(Integer StartNo, Integer EndNo, bool SuperReformat, bool SubDocuments = false);

    // ---- primitives: document-wide
    void Do_SetIntProperty(TRVIntProperty Prop, Integer Value);
    void Do_SetStrProperty(TRVStrProperty Prop, const TRVUnicodeString& Value);
    void Do_SetFloatProperty(TRVFloatProperty Prop, TRVLength Value);
    // A property of the root editor's background.
    void Do_SetBackgroundIntProperty(TRVBackgroundPropertyId Prop, Integer Value);
    void Do_ChangeAllParas(const TRVIntegerList* ParaMapList, TCustomRVData* SubDoc, TRVUndoList* List,
        const TRVIntegerList* NewIndices);
    void Do_ChangeAllTextStyles(const TRVIntegerList* StyleMapList, TCustomRVData* SubDoc, TRVUndoList* List,
        const TRVIntegerList* NewIndices);

    // ---- primitives: checkpoints
    // Checkpoint nil: checks only. ItemNo -1: the end-of-document place (NotAddedCP).
    void Do_AddCP(Integer ItemNo, TRVCPInfo* Checkpoint);
    void Do_DeleteCP(Integer ItemNo);
    void Do_MoveCP(Integer SrcItemNo, Integer DestItemNo);

    // ---- helpers of the primitives
    Integer GetParaEndItemNo(Integer ItemNo);
    bool SetParaNoOfRange(Integer FirstItemNo, Integer EndItemNo, Integer ParaNo, bool& FullReformat);
    TCustomRVItemInfo* CreateTextItem(const TRVTag& Tag, Integer ParaNo, Integer StyleNo, bool SameAsPrev, bool BR);
    TCustomRVItemInfo* CreateTextItemFrom(const TRVTag& Tag, TCustomRVItemInfo* Source, bool SameAsPrev, bool BR);
    TCustomRVItemInfo* InsertNewTextItem(const TRVUnicodeString& s, Integer ItemNo, const TRVTag& Tag, Integer ParaNo,
        Integer StyleNo, bool SameAsPrev, bool BR, bool& FullReformat);
    TCustomRVItemInfo* InsertNewTextItemFrom(const TRVUnicodeString& s, Integer ItemNo, const TRVTag& Tag,
        TCustomRVItemInfo* Source, bool SameAsPrev, bool BR, bool& FullReformat);
    void InsertEmptyTextItem(Integer ItemNo, const TRVTag& Tag, Integer ParaNo, Integer StyleNo, bool SameAsPrev, bool BR);

    // ---- caret core and caret keys (fmxRVERVDataCaret.cpp, fmxRVERVDataKeys.cpp)
    // What the caret asks of its editor control beyond IRVEditDataControl. The editor control
    // implements it; without it the editor counts as editable, without caret options, and the
    // caret-move notification runs the root edit events' handler list (unless locked).
    class ICaretControl {
    public:
        virtual ~ICaretControl() = default;
        virtual bool CaretReadOnly() = 0;
        // The editor options rvoHideReadOnlyCaret and rvoNoCaretHighlightJumps.
        virtual bool HideReadOnlyCaret() = 0;
        virtual bool NoCaretHighlightJumps() = 0;
        // The caret moved (the control's caret-move events).
        virtual void AfterCaretMove() = 0;
        // The caret the control owns for its documents; null: the data makes its own.
        virtual fmx::TCaret* OwnedCaret() { return nullptr; }
    };

    // Rebuilds CharEnds, the caret stops of the line of CaretDrawItemNo, and sets CaretOffs to
    // the stop that the caret's draw-item offset means; DLOffs is that offset minus 2 (below 0:
    // the start of the draw item). CaretOffs is 100000 when no stop matched.
    void OnChangeCaretLine(Integer DLOffs);
    // Makes the stop CaretOffs the caret: the selection end (and an empty selection's start)
    // moves there, the platform caret is placed and shown (or hidden), the current styles are
    // taken from the text at the caret (unless DontChangeStyle), a hyperlink at the caret is
    // highlighted, the caret is scrolled into view (ScrollToCaret) and the editor is told.
    // RefreshBefore brings the view up to date first; ForceCreate is not used. A CaretOffs
    // outside CharEnds puts the caret at the start of the document and raises ERodoVudaError.
    void ChangeCaret(bool ForceCreate, bool ScrollToCaret, bool DontChangeStyle, bool RefreshBefore);
    void ScrollToShowCaret() { ChangeCaret(false, true, true, false); }
    // Offs is the last stop of the line and lies at or after the end of its item.
    bool IsCharOffsAtTheLineEndAndItemEnd(Integer Offs);
    // Offs is the first stop of the line and lies at or before the start of its item.
    bool IsCharOffsAtTheLineStartAndItemStart(Integer Offs);
    // The left and right X (document coordinates) of the character after the caret; false on
    // the last stop or when the next stop is not after the caret.
    bool GetCurrentCharCoord(TRVCoord& Left, TRVCoord& Right);
    // The caret rectangle for a stop at X in a draw item whose shown top is Top (both in
    // document coordinates), Height high: client coordinates, the system caret width.
    void GetCaretRect(fmx::TRectF& R, TRVCoord X, TRVCoord Top, TRVCoord Height);
    // In a right-to-left item the caret stands at the right edge of its position.
    void AdjustCaretRectForBiDi(fmx::TRectF& R);
    // The text style that the caret takes over from Item: a text item's own, a non-text item's
    // associated one when it asks for that; -1 otherwise and for styles with rvprDoNotAutoSwitch.
    Integer ChangeCaret_GetItemTextStyle(TCustomRVItemInfo* Item);
    // The item offset of the stop CharEnds[Index].
    Integer CharPosToItemOffs(Integer Index);
    // Spaces typed where a line is full hang after its last draw item, shown by no draw item:
    // the number of such characters after the text draw item DrawItemNo when no later line
    // continues them (the document ends, or the next draw item's item starts a line of its own);
    // 0 otherwise. The caret line gives each of them a stop after the draw item's end.
    Integer HangingCharsAfterDrawItem(Integer DrawItemNo);
    // Item2DrawItem (rvdpBetterBelow) for placing the caret: a position among the hanging
    // characters after a line's last draw item stays after them (an offset beyond the draw
    // item's end), where typing continues, instead of before them.
    void Item2CaretDrawItem(Integer ItemNo, Integer ItemOffs, Integer& DrawItemNo, Integer& DrawItemOffs);
    // The caret's control (null when the control does not implement ICaretControl).
    ICaretControl* CaretControl() const;
    // The caret moved: the control's notification (see ICaretControl).
    void AfterCaretMove();
    // The platform caret of this document (made on first use in the control's document area)
    // and what shows it: shown or hidden (not while ChangingCaretVisibility), placed at (X, Y)
    // plus the scroll offsets and the extra vertical offset, sized W x H.
    fmx::TCaret* Caret();
    void Caret_Show();
    void Caret_Hide();
    void SetCaretPosition(TRVCoord X, TRVCoord Y);
    void SetCaretSize(TRVCoord W, TRVCoord H);
    bool CaretPosAdjustable() const { return FCaretPosAdjustable; }

    // ---- caret keys (fmxRVERVDataKeys.cpp)
    // The side from which the caret enters an item with sub-documents (a table).
    enum TRVEnterDirection : Byte { rvedLeft, rvedRight, rvedTop, rvedBottom };
    // The navigation keys with the state of Shift (extend the selection) and Ctrl (by words,
    // paragraphs, the whole document). The result is true when the caret stayed because it is at
    // the document's edge (the control then lets the caret leave a table cell); the page keys
    // always answer false.
    bool OnLeftPress(bool Shift, bool Ctrl);
    bool OnRightPress(bool Shift, bool Ctrl);
    bool OnUpPress(bool Shift, bool Ctrl);
    bool OnDownPress(bool Shift, bool Ctrl);
    bool OnHomePress(bool Shift, bool Ctrl);
    bool OnEndPress(bool Shift, bool Ctrl);
    bool OnPgUpPress(bool Shift);
    bool OnPgDownPress(bool Shift);
    // The caret to the start of the paragraph before the caret's (to the end of the paragraph
    // after it); Select extends the selection end.
    void MoveCaretToTheBeginningOfThePrevParagraph(bool Select);
    void MoveCaretToTheEndOfTheNextParagraph(bool Select);
    // Before a Shift+key move: without a selection, the anchor and the moving end go to the
    // caret. After it: the moving end is the caret (whole paragraphs in the paragraph selection
    // mode), then the selection events.
    void StartShiftMoving();
    void EndShiftMoving();
    // The moving end of the selection := the caret.
    void UpdateSelectionEnd();
    // Asks Item whether it takes the caret (selection events locked meanwhile).
    bool EnterItem(TCustomRVItemInfo* Item, TRVEnterDirection From, TRVCoord Coord);
    // Called after a caret move that changed lines (Shift not held); nothing to do here.
    void InvalidateAfterCaretMove() {}
    // The X remembered for vertical moves, kept by the root document data in root coordinates
    // and converted for a nested document; the largest Single value when none is remembered.
    float GetUpDownMovingX();
    bool IsCaretAtTheLineStart() const { return CaretOffs == 0; }
    bool IsCaretAtTheLineEnd() const { return CaretOffs == CharEnds.Count() - 1; }
    bool IsCaretOnTheLastLine();
    // The caret is at the start of its line (WideEmptyAtStart: also on the second stop of a line
    // that is one wide empty text item), the line starts at the start of its item, and that item
    // (or its list marker) starts a displayed paragraph (ParaStart) or line.
    bool IsCaretAtTheBeginningOfParaOrLine(bool ParaStart, bool WideEmptyAtStart);
    // The caret is at the end of its line and item, and what follows starts a displayed
    // paragraph (ParaEnd) or line, or nothing follows. CaretDrawItemNo follows the caret stop.
    bool IsCaretAtTheEndOfParaOrLine(bool ParaEnd);
    // A caret on a list marker goes to the start of the next draw item (Forward, or a marker
    // that is draw item 0) or to the end of the previous one; DIOffs receives the new offset.
    void SkipMarkerAtCaret(bool Forward, Integer& DIOffs);
    // The caret to offset DIOffs of draw item DrawItemNo (off a list marker there, as
    // SkipMarkerAtCaret moves it) and the stops of its line rebuilt (OnChangeCaretLine).
    void PlaceCaretOnLine(Integer DrawItemNo, Integer DIOffs, bool Forward);
    // The same at the draw item showing item position (ItemNo, Offs); False, with nothing
    // changed, when no draw item shows it.
    bool PlaceCaretAtItem(Integer ItemNo, Integer Offs, bool Forward);
    // An item position on a list marker goes to the end of the item before (backwards, unless
    // it is the first item or after the marker) or to the start of the item after.
    void MovePosOffMarker(Integer& ItemNo, Integer& Offs, bool Forward);
    // ---- end of caret core and caret keys

    // ---- inserting at the caret and text insertion (fmxRVERVDataInsert.cpp, fmxRVERVDataText.cpp)
    // Puts the new item info (taken over by the call) with its text s at the caret: before or
    // after the caret item, inside a text item it splits, or in place of an empty text item;
    // records through the primitives, reformats the smallest range and puts the caret after the
    // item (before it with CaretBefore). SplitText: the former text of a split text item (empty
    // when the item-text-edit event was raised for it, CallTEEvent). False with a beep when
    // nothing could be inserted; true also when the item was dropped silently. The caller has
    // deleted the selection and opened the undo step.
    bool InsertSomething(TCustomRVItemInfo* info, TRVUnicodeString& s, TRVUnicodeString& SplitText, bool AutoTag,
        bool CaretBefore, bool CallTEEvent);
    // A typed character (Key): a high surrogate waits in FCharBuffer for its pair; otherwise the
    // buffer goes to InsertTextTyping.
    void KeyPress(Char& Key);
    // Types text (one character or a surrogate pair) at the caret: into the current text item in
    // place, recorded as typing, or as a new item of the current text style.
    void InsertTextTyping(const TRVUnicodeString& text);
    // Inserts a string at the caret, cut into paragraphs, line breaks and tab items, as one step
    // (the caller opens the undo group): the first item through the caret placement, the others
    // with one record.
    void InsertTextW(const TRVUnicodeString& AText, bool AutoTag, bool CaretBefore);
    void InsertTextA(const TRVAnsiString& text, bool AutoTag, bool CaretBefore, TRVCodePage CodePage);
    // The rest of the stream as UTF-16; false for an odd byte count and when inserting raised.
    bool InsertTextFromStreamW(rtl::TStream* Stream, bool AutoTag);
    // The rest of the stream as bytes of CodePage (OEM: of the OEM code page).
    bool InsertTextFromStream(rtl::TStream* Stream, bool OEM, bool AutoTag, TRVCodePage CodePage);
    // False for any failure, a missing file included.
    bool InsertTextFromFileW(const TRVUnicodeString& FileName, bool AutoTag);
    bool InsertTextFromFile(const TRVUnicodeString& FileName, bool OEM, bool AutoTag, TRVCodePage CodePage);
    // The current tag from the current item, when its style may pass it to the current text style.
    void AssignCurTag();
    // Whether a tag taken for text style TagStyleNo may be given to an item of style StyleNo.
    bool IsCurTagApplicable(Integer StyleNo, Integer TagStyleNo);
    // The item-text-edit event for item ItemNo (OldText: its text before): the tag and the style
    // it answers are applied as undoable steps; true when either changed. False without a
    // handler. The Ex form opens an UndoType step first when something changed.
    bool DoItemTextEdit(const TRVUnicodeString& OldText, Integer ItemNo);
    bool DoItemTextEditEx(const TRVUnicodeString& OldText, Integer ItemNo, TRVUndoType UndoType);
    // A new text item of StyleNo with the text s, through InsertSomething (CallTEEvent true).
    void InsertStringAsTextItem(TRVUnicodeString& s, TRVUnicodeString& SplitText, Integer StyleNo, bool AutoTag,
        bool CaretBefore);
    // Inserts at DestItemNo a copy of the list marker that begins the paragraph of ItemNo (its
    // DeleteProtect, Hidden and Reset cleared, so the copy continues the numbering, and without
    // the page break and text-flow clearing of the marker's paragraph): through
    // Do_InsertItem with AsUndo, else directly (registered in the marker list). False when the
    // paragraph has no marker (or, with SkipHidden, a hidden one).
    bool CopyParaMarker(Integer ItemNo, Integer DestItemNo, bool SkipHidden, bool AsUndo, bool& FullReformat);
    // What this data asks of the editor control for text insertion. A control that implements
    // IRVEditorHooksControl answers; without it the defaults below hold. The change gate (true:
    // allowed).
    virtual bool EditorBeforeChange(bool FromOutside);
    // The item-text-edit event: false when no handler is assigned; else the handler may change
    // NewTag and NewStyleNo (given the item's tag and actual style) and true is answered.
    virtual bool EditorItemTextEdit(const TRVUnicodeString& OldText, Integer ItemNo, TRVTag& NewTag,
        Integer& NewStyleNo);
    // The editor option that clears the current tag when another text style is applied.
    virtual bool EditorClearTagOnStyleApp();
    // The editor control's side of the four hooks (EditorBeforeChange, EditorItemTextEdit,
    // EditorClearTagOnStyleApp, EditorInsertTextW). RVData is the document whose item changed.
    class IRVEditorHooksControl {
    public:
        virtual ~IRVEditorHooksControl() = default;
        virtual bool ControlBeforeChange(bool FromOutside) = 0;
        virtual bool ControlItemTextEdit(TCustomRVData* RVData, const TRVUnicodeString& OldText, Integer ItemNo,
            TRVTag& NewTag, Integer& NewStyleNo) = 0;
        virtual bool ControlClearTagOnStyleApp() = 0;
        // Replaces the selection with Text as one undoable step; false when refused.
        virtual bool ControlInsertTextW(const TRVUnicodeString& Text) = 0;
    };
    // The control's hooks (null when the control does not implement them).
    IRVEditorHooksControl* HooksControl() const;
    // ---- end of inserting at the caret and text insertion

    // ---- editor data services (fmxRVERVDataServices.cpp)
    // What the services ask of the editor control beyond IRVEditDataControl. The editor control
    // implements it; every operation has a neutral default (a control without it has no live
    // spelling, and its change notification is IRVEditDataControl::Change).
    class IRVEditServicesControl {
    public:
        virtual ~IRVEditServicesControl() = default;
        // The control's change notification (the redo list is emptied with ClearRedo).
        virtual void DoChange(bool ClearRedo) { (void)ClearRedo; }
        // The control's option that keeps read-only mode from building the hyperlink list.
        virtual bool NoReadOnlyJumps() { return false; }
        // The selection changed: the control's own handling, before the data's.
        virtual void Selecting() {}
        // Brings the platform's text-input (input method) service up to date.
        virtual void UpdateTextService() {}
        // The OnMeasureCustomCaret event (the root editor as sender) may change Rect.
        virtual void DoMeasureCustomCaret(fmx::TRectF& Rect) { (void)Rect; }
        // Live spelling of the viewer control: recheck from (RVData, ItemNo, Offs) later; check
        // the current item of the innermost editor now.
        virtual void LaterSetBackLiveSpellingTo(TCustomRVData* RVData, Integer ItemNo, Integer Offs) {
            (void)RVData; (void)ItemNo; (void)Offs;
        }
        virtual void LiveSpellingCheckCurrentItem() {}
    };

    // Formatting with the caret kept: OnlyResized and OnlyTail keep the caret at its item
    // position; any other format removes the selection and puts the caret at the start of item 0.
    // Nothing (false) while formatting is skipped or the caret is being shown or hidden.
    bool Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth, fmx::TCanvas* Canvas,
        TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting, bool CallOnFormat,
        bool AbsRotation) override;
    // An empty document (with a style sheet, formatting not skipped) gets one empty paragraph of
    // the current styles, is formatted and gets the caret in it.
    void PrepareForEdit();
    // After the inherited step: a document with no draw items and no shown item gets an empty
    // paragraph of style 0 with the first text style that is not hidden and is formatted again.
    void DoAfterFormatting(Integer FirstItemNo, Integer LastItemNo, bool Partial, bool Suppress) override;
    // Reformatting after an edit, the caret kept at its item position: the whole document
    // (FullFormat; OnlyResized) or the paragraph of ItemNo. ReformatEx restores the selection
    // given as item positions (SelStartNo >= 0); Reformat keeps the current one.
    void Reformat(bool FullFormat, bool ForceFormat, bool NoScroll, Integer ItemNo, bool AUpdateView,
        bool ThisLevelOnly);
    void ReformatEx(bool FullFormat, bool ForceFormat, bool NoScroll, Integer ItemNo, bool AUpdateView,
        bool ThisLevelOnly, Integer SelStartNo, Integer SelStartOffs, Integer SelEndNo, Integer SelEndOffs);
    // Changing an item in place: Begin remembers its minimal width, End reformats its paragraph,
    // or the whole document when the width change concerns the document width.
    void BeginItemModify(Integer ItemNo, TRVCoord& ModifyData);
    void EndItemModify(Integer ItemNo, TRVCoord ModifyData);
    void EndItemModifyEx(Integer ItemNo, TRVCoord ModifyData, Integer SelStartNo, Integer SelStartOffs,
        Integer SelEndNo, Integer SelEndOffs);
    // The change notification: the Up/Down X is forgotten, the control marked modified, the
    // current tag cleared (unless rvstDoNotClearCurTag), the mouse-over draw item reset, then
    // the control's DoChange. Change is ChangeEx(true).
    void ChangeEx(bool ClearRedo);
    // The document has no draw items.
    bool NotFormatted();

    // Selection overrides: without a selection the caret stands for both bounds. GetSelBounds
    // hides the formatted document's (which is not virtual), so it applies to calls made
    // through the editor data.
    void GetSelBounds(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs, bool ANormalize);
    void GetSelectionBoundsEx(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
        Integer& EndItemOffs, bool ANormalize) override;
    void GetSelStart(Integer& DINo, Integer& DIOffs) override;
    // After a selection change: the control's handling, then the caret goes to the selection end.
    void DoOnSelection(bool AllowScrolling) override;
    // The selection event, then the input-method service.
    void DoSelect() override;
    void DeselectPartiallySelectedItem(TCustomRVItemInfo* NewPartiallySelected) override;
    void SetPartialSelectedItem(TCustomRVItemInfo* Value) override;

    // Hyperlinks of an editor: active only in a read-only editor (unless rvoNoReadOnlyJumps);
    // IgnoreReadOnly builds them anyway. Nothing while an item captures the mouse. Build answers
    // the jump count.
    virtual Integer BuildJumpsInfo(bool IgnoreReadOnly);
    virtual void ClearJumpsInfo();

    // The start of a search: at the caret unless the viewer decides (FromStart, FromStored, or
    // SmartStart with a selection); a match is selected with the caret at its end.
    void SrchStart(bool Down, bool FromStart, bool SmartStart, bool FromStored, Integer& strt, Integer& Offs) override;
    void SrchSelectIt(Integer StartItemNo, Integer StartOffs, Integer EndItemNo, Integer EndOffs,
        bool Invert) override;

    // The word at the caret in the current text item (bounds between delimiters); false for a
    // non-text item.
    bool GetCurrentWordBounds(Integer& ItemNo1, Integer& Offs1, Integer& ItemNo2, Integer& Offs2);
    TRVUnicodeString GetCurrentWord();
    void SelectCurrentWord();
    // Splits the current text item at the caret into two items of the same style, paragraph and
    // tag (one undo step); true without a change at an item end or in a non-text item, false
    // (beep) for a modify-protected item.
    bool SplitAtCaret();
    // Puts a page break at the caret (one undo step), splitting the paragraph first when the
    // caret is inside it, at the document start or at an existing break.
    void InsertPageBreak();

    // Live spelling: the control's check of the current item before the selection moves.
    void BeforeSelectionChange() override;

    // Persistent checkpoints survive edits of their items. Has: the item has one. ParaHas: some
    // item of ItemNo's paragraph has one. Move (before the item is removed or merged): true when
    // the item has none, or when its checkpoint moved to the next item of the paragraph (not
    // with ToPrev) or else to the previous item; false when neither can take it.
    bool HasPersistentCheckpoint(Integer ItemNo);
    bool ParaHasPersistentCheckpoint(Integer ItemNo);
    bool MovePersistentCheckpoint(Integer ItemNo, bool ToPrev);

    // Nothing after vertical scrolling in an editor.
    void AfterVScroll() override {}
    // The root edit properties' text service (null when the platform gave none).
    fmx::TTextService* GetTouchTextService() override;

    // The custom caret rectangle (FCustomCaretRect) as the control's OnMeasureCustomCaret event
    // leaves it.
    void MeasureCustomCaret(fmx::TRectF& Rect);

    // The editor control as seen by the services (null when it does not implement them).
    IRVEditServicesControl* ServicesControl() const;
    // The editor data of the root document (this one for the root).
    TRVEditRVData* RootEditRVData();
    // ---- end of editor data services

    // ---- more primitives (fmxRVERVDataPrims2.cpp)
    // The control of control item ItemNo gets the size Width x Height (ResizeControl); nothing
    // when it has that size already (within 0.001). Raises for an item that is not a control item.
    void Do_Resize(Integer ItemNo, TRVCoord Width, TRVCoord Height, bool Reformat);
    // The control keeps its place and gets the new size (nothing when the size is unchanged
    // within 0.001); with Reformat the document is formatted again around the item.
    void ResizeControl(Integer ItemNo, TRVCoord NewWidth, TRVCoord NewHeight, bool Reformat);
    // Formats the item's paragraph, or the whole document when the item's minimum width
    // (estimated from the size change) moved across the document width.
    void ReformatAfterControlResize(Integer ItemNo, TRVCoord OldWidth, TRVCoord OldHeight, TRVCoord NewWidth,
        TRVCoord NewHeight);
    // A published property of SubObject (the item itself when null) written by name between the
    // item's BeforeUndoChangeProperty and AfterUndoChangeProperty. Nothing (null) when it
    // already has Value; otherwise the record of UndoInfoClass (which must be a
    // TRVUndoModifyItemIntProperty, ...StrProperty or ...IntProperties descendant) is returned
    // when a list receives it. A property the object does not publish raises rtl::EPropertyError.
    TRVUndoModifyItemProps* Do_ModifyItemIntProperty(Integer ItemNo, rtl::TObject* SubObject,
        const String& PropertyName, Integer Value, bool AffectSize, bool AffectWidth,
        TRVUndoModifyItemPropsClass UndoInfoClass);
    TRVUndoModifyItemProps* Do_ModifyItemStrProperty(Integer ItemNo, rtl::TObject* SubObject,
        const String& PropertyName, const TRVUnicodeString& Value, TRVUndoModifyItemPropsClass UndoInfoClass);
    // PropList: "name=value" lines with the new integer values. From the last line to the first,
    // each property whose value differs is written; the record (returned) holds their names with
    // the old values and is kept only when at least one property changed.
    TRVUndoModifyItemProps* Do_ModifyItemIntProperties(Integer ItemNo, rtl::TObject* SubObject,
        const rtl::TStringList* PropList, bool AffectSize, bool AffectWidth, TRVUndoModifyItemPropsClass UndoInfoClass);
    // The root control's background picture becomes a copy of Graphic (null: no picture).
    void Do_SetBackgroundImage(TRVGraphicFM* Graphic);
    // The style sheet's style templates become a copy of NewStyleTemplates (ids kept).
    bool Do_ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates);
    // Records copies of the text and paragraph styles of SubDoc's style sheet into List.
    void Do_RememberStyles(TCustomRVData* SubDoc, TRVUndoList* List);
    // SubDoc is cleared and loaded from the RVF in Stream (read from its start); its present
    // content goes to the record as RVF. A control whose root document SubDoc is is formatted.
    void Do_ChangeSubDoc(TRVMemoryStream* Stream, TCustomRVData* SubDoc);
    // Opens an rvutSubDoc step that holds Stream (SubDoc's content saved by the caller before it
    // changed SubDoc), then announces the change.
    void RememberSubDoc(std::unique_ptr<TRVMemoryStream> Stream, TCustomRVData* SubDoc);
    // ---- end of more primitives

    // ---- deleting the selection (fmxRVERVDataDelete.cpp)
    // What deleting asks of the editor control (the root editor's). The editor control implements
    // it; without it every deletion is allowed and protected text is never deleted whole.
    class IRVDeleteControl {
    public:
        virtual ~IRVDeleteControl() = default;
        // The OnDeleting event (the root editor as sender): the handler may set CanDelete false.
        virtual void DoDeleting(bool& CanDelete) { (void)CanDelete; }
        // The editor option rvoFastDeleteProtectedText.
        virtual bool FastDeleteProtectedText() { return false; }
    };
    // Whether the selection may be deleted: protection of items, paragraphs and persistent
    // checkpoints, then the OnDeleting event. Without a selection: true (without the event),
    // unless an item is partly selected, which answers itself. IsBackspace is passed to a partly
    // selected item and a chosen sub-document.
    bool CanDelete(bool IsBackspace);
    // Deletes the selection as one rvutDelete step: the end item's head, the items between, the
    // start item's tail; an empty item stays where a line or a list item would otherwise be left
    // without one; what remains is joined, reformatted and the caret put at the deletion point.
    // A drop position after the selection keeps pointing at the same character. True when deleted
    // or nothing to delete; false with a beep when refused (protection, OnDeleting, a chosen
    // sub-document, a drop position inside the range that goes, a partly selected item that refuses).
    bool DeleteSelection_(bool IsBackspace);
    // With rvoFastDeleteProtectedText, a start bound inside a modify-protected item moves to the
    // item's first position and an end bound inside one to its last position, so that such items
    // are deleted whole instead of the deletion being refused; without the option nothing.
    void ExtendBoundsToProtectedItems(Integer& StartNo, Integer& EndNo, Integer& StartOffs, Integer& EndOffs);
    // The root editor's deletion hooks (null when its control does not implement them).
    IRVDeleteControl* DeleteControl();
    // ---- end of deleting the selection

    // ---- Delete and Backspace keys (fmxRVERVDataBackspace.cpp)
    // The Delete and Backspace keys without a selection. Delete removes what follows the caret
    // (Ctrl: to the end of the word and the spaces after it), mostly by moving the caret one
    // stop right and deleting backwards. Backspace removes what precedes it: one code unit (a
    // surrogate pair counts as one), or the whole cluster with MultiDelete, or back to the start
    // of the word with Ctrl (exactly ForceDeleteCount characters when above 0); at a line start
    // a page break, a list marker, an empty item, an empty line before, or the paragraph
    // boundary (merging or joining). FromNextLine and MovedFromLineEnd mark the repeated call
    // after the caret hopped over a wrap. Each change is one rvutDelete step and ends with
    // Change; a key that changes nothing (refused, or only moving the caret) leaves the undo
    // and redo lists and the modified flag alone. Backspace answers false when refused.
    void OnDeletePress_(bool Ctrl, bool MovedFromLineEnd);
    bool OnBackSpacePress_(bool Ctrl, bool MultiDelete, bool FromNextLine, Integer ForceDeleteCount);
    // How many characters Backspace removes that end at index K (1-based) of s; 0 when K lies
    // outside s.
    Integer OnBackSpacePress_GetDeleteCount(const TRVUnicodeString& s, Integer K, bool Ctrl, bool MultiDelete,
        Integer ForceDeleteCount);
    // How many characters Ctrl+Delete removes from index Index (1-based) of s on: the rest of
    // the word (or run of delimiters) and the spaces after it; 1 at or after the last character.
    Integer OnDeletePress_GetWordLength(const TRVUnicodeString& s, Integer Index);
    // The caret at an item position after a key (off a list marker, forwards); with ApplyPara
    // the current paragraph style is applied to the caret's paragraph.
    void OnBackSpacePress_PlaceCaret(Integer ItemNo, Integer Offs, bool ApplyPara);
    // Backspace at the very start of the document: removes the page break before the current
    // paragraph as one rvutRemovePageBreak step (nothing when there is none). Virtual, so that
    // the editor control's data can hand it to the control (which refuses while a cell editor
    // is open).
    virtual void EditorRemoveCurrentPageBreak();
    // The deletions of the two keys, sharing the paragraph range of the caret line.
    struct TRVKeyDeletion;
    // ---- end of Delete and Backspace keys

    // ---- new paragraph and character codes (fmxRVERVDataEnter.cpp)
    // Enter (a new paragraph) or Shift+Enter (a line break) at the caret, as one rvutMiscTyping
    // step: the paragraph is split, or an empty line goes before or after the caret line; a list
    // paragraph's marker is copied to the new one; Enter in an empty list item first takes the
    // marker away (Backspace) and then adds a paragraph (Recursive marks that second call), two
    // steps. The caller asked the change gate. True when the document changed; a refusal beeps.
    bool OnEnterPress_(bool Shift, bool Recursive);
    // The paragraph style of a paragraph that follows one of style ParaNo (the style's next
    // style, or with style templates the next template applied to a copy, found or added).
    Integer GetNextParaNo(Integer ParaNo);
    // The text style of text that follows text of StyleNo (-1: the current text style) in a
    // paragraph of ParaNo, at a new paragraph (NewLine) or after a hyperlink.
    Integer GetNextStyleNo(Integer StyleNo, Integer ParaNo, bool NewLine);
    // Alt+X: the hexadecimal code before the caret (or selected) becomes its character, or the
    // character before the caret (or selected) becomes its code; one undoable insertion. False
    // (nothing changed) when there is nothing convertible; never inserts NUL, a lone surrogate
    // or a code point above U+10FFFF.
    bool ReplaceCharCode();
    // The text before the caret that ReplaceCharCode converts: up to MaxLength hexadecimal
    // digits, else the one character (a surrogate pair as one) before the caret. ItemNo, Offs:
    // the text item and the 1-based index of the character right before the caret.
    void GetCurrentHexNumberOrChar(TRVUnicodeString& Res, Integer& ItemNo, Integer& Offs, Integer MaxLength);
    // The caret at the start of draw item CaretDrawItemNo (off a list marker), shown.
    void OnEnterPress_PlaceCaret();
    // The editor control's text insertion that replaces the selection as one undoable step
    // (change gate, deletion of the selection, InsertTextW, change notification): the control's
    // ControlInsertTextW when it implements IRVEditorHooksControl, else done here on the data;
    // false when the gate or the selection refused.
    virtual bool EditorInsertTextW(const TRVUnicodeString& Text);
    // ---- end of new paragraph and character codes

    // ---- applying paragraph and text styles (fmxRVERVDataStyles.cpp)
    // The style conversion of the editor control: before a style application the control stores
    // a handler (its FCurStyleConversion) that maps an old style number to a new one; the core
    // runs it through this interface for every paragraph or text run. NewStyleNo enters holding
    // StyleNo. AppliedToText: a text style of document text is converted (false for the current
    // text style and for paragraph styles). UserData is the number given to the operation. The
    // answer is false (NewStyleNo unchanged) while no handler is set, and without the interface.
    class IRVStyleConversionControl {
    public:
        virtual ~IRVStyleConversionControl() = default;
        virtual bool DoCurStyleConversion(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText,
            Integer& NewStyleNo) {
            (void)StyleNo, (void)ParaStyleNo, (void)UserData, (void)AppliedToText, (void)NewStyleNo;
            return false;
        }
    };
    IRVStyleConversionControl* StyleConversionControl() const;
    // Applies a paragraph style to the paragraphs of the selection (of the caret without one):
    // ParaStyleNo itself with rvscParaStyle, else each item's paragraph style through the
    // control's conversion (UserData ParaStyleNo). With Recursive, items with sub-documents
    // (tables) convert theirs. One undoable change, the smallest reformat, the selection and the
    // caret kept. False (nothing touched) when nothing changed or the editor is read-only.
    bool ApplyParaStyle(Integer ParaStyleNo, TRVEStyleConversionType ConvType, bool Recursive, bool CallOnChange);
    // Converts the text styles of the selection through the control's conversion in an
    // rvutStyleNo step: text items are split at the selection bounds (split-protected ones
    // change whole), runs that became equal merge, the selection keeps its characters and its
    // direction. Without a selection only the current text style changes (and an empty text item
    // at the caret). False when nothing in the document changed or the editor is read-only.
    bool ApplyStyleConversion_(Integer UserData, TRVEStyleConversionType ConvType, bool Recursive);
    // The associated text style of non-text item ItemNo through the control's conversion (with
    // AppliedToText): the answer is recorded as an undoable change while this document converts
    // that item, and returned in StyleNo. ToWholeParagraphs is not used.
    virtual void DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, Integer UserData,
        bool ToWholeParagraphs);
    // The same for items, which pass the operation's number as a pointer-sized value.
    void DoCurrentTextStyleConversion(Integer& StyleNo, Integer ParaStyleNo, Integer ItemNo, void* UserData,
        bool ToWholeParagraphs) override;
    // The current text style resolved for the current paragraph style (style templates).
    Integer GetActualCurStyleNo();
    // Unused styles: the current styles (of this editor and of every chosen nested editor) count
    // as used; after the deletion the current styles are renumbered, undo and redo are cleared
    // and the style change events are raised.
    void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
    void AfterDeleteStyles(TRVDeleteUnusedStylesData* Data) override;
    // ---- end of applying paragraph and text styles

    // ---- lists and numbering after edits (fmxRVERVDataLists.cpp)
    void ApplyListStyle(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom, bool ARecursive,
        TRVParaListOperation Operation);
    void ApplyListStyle_(Integer AListNo, Integer AListLevel, Integer AStartFrom, bool AUseStartFrom, bool ARecursive,
        TRVParaListOperation Operation, Integer& ItemsAdded, Integer& StartNo, Integer& EndNo, Integer& SelStartNo,
        Integer& SelStartOffs, Integer& SelEndNo, Integer& SelEndOffs, TRVIntegerList* ListNos,
        Integer& LastVWMarkerIndex);
    // The caller frees ListNos and SeqNames.
    void PrepareForUpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo, bool ForDeletion, Integer& FirstItemNo,
        Integer& LastMarkerIndex, Integer& LastSeqIndex, TRVIntegerList*& ListNos, TRVStringList*& SeqNames);
    void UpdateAfterMarkersOrSeq(Integer FirstItemNo, Integer LastMarkerIndex, Integer LastSeqIndex,
        TRVIntegerList* ListNos, TRVStringList* SeqNames);
    void UpdateRangeAfterMarkersOrSeq(Integer StartNo, Integer EndNo);
    // Whether Reformat_(FullFormat, ...) would format the whole document (a full format asked
    // for and the minimum document width really moved); callers that renumber after a partial
    // reformat only pass the answer on to Reformat_.
    bool ReformatWouldBeFull(bool FullFormat);
    // UpdateAfterMarkersOrSeq for an edit that added ItemsAdded items (negative: removed) before
    // FirstItemNo: its undoable reformat record covers the range in the item numbers of before
    // the edit too, so that redoing the edit lays it out as well.
    void UpdateAfterMarkersOrSeq_(Integer FirstItemNo, Integer LastMarkerIndex, Integer LastSeqIndex,
        TRVIntegerList* ListNos, TRVStringList* SeqNames, Integer ItemsAdded);
    // The index in the marker list of the last registered marker at or before item ItemNo (this
    // document's items only); -1 when none.
    Integer LastMarkerIndexUpTo(Integer ItemNo);
    // ---- end of lists and numbering after edits

    // ---- editor mouse, item resizing and drag-and-drop caret (fmxRVERVDataMouse.cpp)
    // What the editor mouse asks of the editor control beyond ICaretControl (read-only mode) and
    // EditorBeforeChange (the change gate). The editor control implements it; every operation
    // has a neutral default (no option set, no event assigned).
    class IRVEditMouseControl {
    public:
        virtual ~IRVEditMouseControl() = default;
        // The editor option rvoNoImageResize.
        virtual bool NoImageResize() { return false; }
        // OnItemResize (the root editor as sender): item ItemNo of RVData was resized; the old
        // width and height in style units (controls: pixels), -1 for other kinds of items.
        virtual void DoItemResize(TCustomRVFormattedData* RVData, Integer ItemNo, Integer OldWidth, Integer OldHeight) {
            (void)RVData, (void)ItemNo, (void)OldWidth, (void)OldHeight;
        }
        // OnDrawCurrentLine: whether it is assigned, and the call (Rect in canvas coordinates).
        virtual bool HasDrawCurrentLine() { return false; }
        virtual void DoDrawCurrentLine(TRVFMXCanvas* RVCanvas, TCustomRVFormattedData* RVData, Integer StartItemNo,
            Integer StartOffs, Integer EndItemNo, Integer EndOffs, const fmx::TRectF& Rect, bool Prepaint) {
            (void)RVCanvas, (void)RVData, (void)StartItemNo, (void)StartOffs, (void)EndItemNo, (void)EndOffs,
                (void)Rect, (void)Prepaint;
        }
        // OnCheckStickingItems: false when it is not assigned; otherwise the handler may change
        // Sticking (given false) and true is answered.
        virtual bool DoCheckStickingItems(TCustomRVFormattedData* RVData, Integer FirstItemNo, bool& Sticking) {
            (void)RVData, (void)FirstItemNo, (void)Sticking;
            return false;
        }
        // The root editor's forced highlight of fields.
        virtual bool ForceFieldHighlight() { return false; }
    };
    IRVEditMouseControl* MouseControl() const;

    // The item resizer: made around exactly one whole selected non-text item that answers
    // rvbpResizable, in an editor that allows changes and item resizing, when the item's
    // paragraph is not protected (nothing while rvstInvalidSelection is set). Destroy frees it;
    // Update makes it again when its draw item is gone or has changed.
    void CreateResizer();
    void UpdateResizer();
    TRVItemResizer* Resizer() const { return FResizer.get(); }
    // Not read-only, or a data-aware editor (rvflDBRodoVudaEdit).
    bool AllowChanging() override;
    // Unless rvoNoImageResize.
    bool CanResizeItems() override;
    // The item covered by the selection when it covers exactly one whole item (a start at the
    // end of its item counts as the start of the next, an end at the start of its item as the
    // end of the previous one); -1 otherwise.
    Integer GetSingleSelectedItemNo();
    // The resizer's handle under the client point (X, Y); false without a resizer.
    bool GetResizeHandleAt(TRVCoord X, TRVCoord Y, bool ExtraRadius, TRVResizeHandleIndex& Index);
    // The mouse of the editor (client coordinates): a press on a handle starts resizing the
    // item, moves drag the handle (or show its cursor), the release resizes the item as one
    // undoable change; everything else is the viewer's.
    void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override;
    void MouseMove(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override;
    void MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) override;
    // Ends an item's resizing (the viewer's first, then a dragged handle): true when something
    // was being resized; the item keeps its size.
    bool CancelResize() override;
    void XorDrawing(TRVFMXCanvas* RVCanvas) override;
    // The I-beam in vertical text, else the control's cursor.
    TCursor GetNormalCursor() override;
    // A click that made no selection on an item selected by a single click selects that item.
    void AdjustMouseUpSelection() override;
    // The selection lock also locks the caret-move events of the root edit events.
    void LockSelectionEvents() override;
    void UnlockSelectionEvents() override;
    // Resizes item ItemNo to Width x Height pixels (with its borders) as one rvutResize step:
    // a control through Do_Resize (at least 1 pixel), a picture-like item through its image
    // width and height in style units (at least 1); then the change notification and
    // OnItemResize. Nothing when the change gate refuses.
    void ResizeItem(Integer ItemNo, TRVCoord Width, TRVCoord Height);
    // Draws the resizer (not when printing) and asks the control to draw the caret's line.
    void DrawCaretAndResizer(TRVFMXCanvas* RVCanvas, Integer FirstDrawItemNo, TRVCoord XShift, TRVCoord YShift,
        Integer LastDrawItemNo, bool PrintMode, TRVCoord StrictTop, TRVCoord StrictBottom,
        TRVFMXCoordList* TransformedY) override;
    // After layout: the control of control item ItemNo goes inside its draw item (within its
    // border), or, when its size no longer matches the draw item, the document is formatted
    // again around it. Nothing while that control is being resized.
    void AdjustControlPlacement(Integer ItemNo);
    // The viewer's sticking test, then OnCheckStickingItems; a true answer beeps unless NoSound.
    bool IsSticking(Integer FirstItemNo, bool NoSound) override;
    // The drop caret, kept by the root document and counted by its users: Create makes it on
    // first use (its rectangle shape in the root's control, outlined in SelColor, filled with
    // SelTextColor), Release frees it with the last user (its shape goes with it).
    TRVDragDropCaretInfo* GetDragDropCaretInfo() override;
    void CreateDragDropCaretInfo();
    void ReleaseDragDropCaretInfo();
    // The root editor's forced field highlight (asked of the root by nested documents).
    bool GetForceFieldHighlight() override;
    // ---- end of editor mouse, item resizing and drag-and-drop caret

    // ---- style templates (fmxRVERVDataTemplates.cpp)
    // Replaces the style sheet's style templates with a copy of NewStyleTemplates as part of the
    // caller's undo step: the paragraph and text styles derived from templates are recomputed
    // (properties set by hand kept), styles that became equal are merged and the items renumbered,
    // first in every extra document whose style sheet takes its templates from this one, then in
    // this document. A document that does not use style templates beeps and stays unchanged.
    void ChangeStyleTemplates(const TRVStyleTemplateCollection* NewStyleTemplates);
    // Recomputes the template-derived paragraph (text) styles of SubDoc's style sheet from
    // NewStyleTemplates (its present templates being the old ones), merges duplicates and
    // renumbers SubDoc's items, recording into List. True when styles were merged.
    bool ApplyChangedStyleTemplatesToParagraphs(const TRVStyleTemplateCollection* NewStyleTemplates,
        TCustomRVData* SubDoc, TRVUndoList* List);
    bool ApplyChangedStyleTemplatesToText(const TRVStyleTemplateCollection* NewStyleTemplates, TCustomRVData* SubDoc,
        TRVUndoList* List);
    // Renumbering all items also keeps the current styles in step: through the map, or, when new
    // indices are given instead (undo), taken from the current item.
    void ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index) override;
    void ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
        TRVIntegerList* OldIndices, Integer& Index) override;
    // ---- end of style templates

    // ---- input-method text service (fmxRVERVDataIME.cpp)
    // Gives the platform's text-input service (the root edit properties' TextService) the text
    // of the item at the caret of the innermost editor and the caret's index in it, and records
    // that item (TextServiceItemNo, TextServiceUseTextItem). A nested document passes the call to
    // the root document; nothing without a service, while the control is being destroyed, or
    // while an update runs already (rvstUpdatingIME, set for the time of the update).
    void UpdateTextService();
    // Chooses the item whose text the service gets, from the caret item ItemNo and the offset
    // Offs in it (this document's): at the end (start) of a text item of another text style than
    // the current one, the next (previous) text item of the current style on the same line; at
    // the end (start) of a non-text item, the next (previous) text item of any style on the same
    // line. ItemNo and Offs move to that item, the offset to its start (end).
    void UpdateTextService_UseNeighbour(Integer& ItemNo, Integer& Offs);
    // Draws the input method's composition (the service's marked text) at the caret in the
    // current text style, on a black box for light text and a white one for dark text, each
    // character underlined as its attribute asks. Only when this document has no active cell
    // editor. XShift and YShift are not used: the caret's place less the scroll positions is
    // where the composition goes.
    void DrawMarkedText(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift) override;
    // The composition laid out as DrawMarkedText draws it: one layout per line it wraps into,
    // each placed (client coordinates), in the current text style's font and colour, in the
    // reading direction of the caret's item. Empty when nothing is being composed.
    std::vector<std::unique_ptr<fmx::TTextLayout>> LayoutMarkedText();
    // Where the caret is drawn while an input method composes: after the composed text, or at
    // the input method's cursor in it when the service has one (MarkedTextCursor); the caret's
    // place in the document stays where the text will go. Sets the shown offset of the caret
    // (fmx::TCaret::SetShownOffset) and clears it when nothing is being composed.
    void UpdateMarkedTextCaret();
    // The selection of the innermost editor relative to the text given to the service: a bound
    // before that item is 0, one inside it its offset - 1, one after it the item's length. Both
    // 0 while rvstNoKillFocusEvents is set in the root, without an item, or when the item's own
    // text was not given.
    void GetSelectionBoundsRelativeToEditedText(Integer& LeftBound, Integer& RightBound);
    // ---- end of input-method text service

    // ---- live-spelling adjustments while editing
    // The word marks of item ItemNo follow one character ch typed at Index, or Count characters
    // deleted at Index; the root control's live-spelling thread learns whether a checked word
    // changed (fmxRVERVDataSpell.cpp). Nothing without a control.
    void AdjustLiveSpellingOnKeyPress(Integer ItemNo, Integer Index, Char ch);
    void AdjustLiveSpellingOnDelete(Integer ItemNo, Integer Index, Integer Count);
    // ---- end of live-spelling adjustments while editing

    // ---- inserting documents (fmxRVERVDataInsertDoc.cpp)
    // A whole document read from Stream goes in at the caret as one rvutInsert step: the first
    // item read joins the caret's paragraph (through the caret placement), the items after it are
    // recorded as one insertion, the block is merged with its neighbours, the smallest range is
    // formatted and the caret ends after the block. The caller (the editor control) has asked
    // the change gate and deleted the selection. False only when the reader failed (then the
    // whole document is formatted and the system beeps); a refusal because of protection answers
    // the reader's result with nothing else done. RTF, DOCX and Markdown answer true at once
    // when the stream is at its end. The RVF path sets the control's Color from the stream.
    bool InsertRVFFromStreamEd_(rtl::TStream* Stream);
    bool InsertRTFOrDocXFromStreamEd(rtl::TStream* Stream, TRVLoadFormat DocFormat);
    bool InsertHTMLFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path, bool XHTMLExt,
        TRVCodePage CodePage);
    // HTML of the clipboard's HTML format (its header included).
    bool InsertHTMLFromClipboardStringEd(const TRVAnsiString& AContent);
    // A UTF-8 byte-order mark at the stream position is skipped first.
    bool InsertMarkdownFromStreamEd(rtl::TStream* Stream, const TRVUnicodeString& Path);
    // The draw items of the paragraphs around the caret (the range formatted afterwards) and the
    // item where the reader starts: the caret's item, or the next one when the caret is after
    // the end of its item.
    void DoBeforeInsertingFromStream(Integer& DIStartNo, Integer& DIEndNo, Integer& InsertPoint);
    // Merges the block InsertPoint..LastInserted with its surroundings, formats (the whole
    // document with FullFormat, else the paragraphs of DIStartNo..DIEndNo with ItemsAdded more
    // items), renumbers lists and puts the caret at (LastInserted, Offs).
    void DoAfterInsertingFromStream(Integer DIStartNo, Integer DIEndNo, Integer InsertPoint, Integer LastInserted,
        Integer ItemsAdded, Integer Offs, bool FullFormat, bool CanProcessNbSp);
    // Joins the inserted items InsertPoint..LastInserted with each other and with the items
    // around them as undoable steps; the four numbers follow the joins (Offs: the caret offset
    // in LastInserted). With CanProcessNbSp a paragraph whose whole text is one no-break space
    // becomes empty (what other programs write for an empty paragraph).
    void ConcateAfterAdding(Integer& InsertPoint, Integer& LastInserted, Integer& ItemsAdded, Integer& Offs,
        bool CanProcessNbSp);
    // With EditFlag the first item read goes in through the caret placement (joining the caret's
    // paragraph, no current tag); a refusal beeps and answers false. Otherwise the document's own.
    bool InsertFirstRVFItem(Integer& Index, TRVUnicodeString& s, TCustomRVItemInfo*& item, bool EditFlag,
        bool& FullReformat, Integer& NewListNo) override;
    // The writers of the root editor's document build the hyperlink list (BuildJumpsInfo(false))
    // around the document's writer, so that hyperlinks are written as in a viewer; other editor
    // documents write directly (fmxRodoVudaEditDocs.cpp).
    bool SaveRTFToStream(rtl::TStream* Stream, bool SelectionOnly, Integer Level, TRVColor Color,
        TRVBackgroundProperties* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType,
        bool CompleteDocument, bool HiddenParent, TCustomRVData* Header = nullptr, TCustomRVData* Footer = nullptr,
        TCustomRVData* FirstPageHeader = nullptr, TCustomRVData* FirstPageFooter = nullptr,
        TCustomRVData* EvenPagesHeader = nullptr, TCustomRVData* EvenPagesFooter = nullptr) override;
    bool SaveHTMLToStreamEx(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
        TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) override;
    bool SaveHTMLToStream(rtl::TStream* Stream, TRVColor Color, TRVHTMLSavingPart Part,
        TRVHTMLSavingData* SavingData, TRVBackgroundProperties* Background) override;
    bool DoSaveMarkdownToStream(rtl::TStream* Stream, TRVMarkdownSavingData* SavingData, bool SelectionOnly) override;
    // After the document's reading of a formatting snapshot the document counts as formatted and
    // the caret is at the start of the first draw item (none without draw items).
    void LoadFormattingFromStream(rtl::TStream* Stream) override;

protected:
    // What became of the first item of the reading that runs: none went in through the caret
    // placement yet, it was placed, or the placement dropped it silently.
    enum TRVFirstDocItem : Byte { rvfdiNone, rvfdiPlaced, rvfdiDropped };
    TRVFirstDocItem FFirstDocItem = rvfdiNone;
    // What a reader reports after inserting in editing mode.
    struct TRVReaderResult {
        bool Result = false;
        bool FailedBecauseOfProtect = false;
        bool FullReformat = false;
        Integer NonFirstItemsAdded = 0;
    };
    // The common frame around a reader that inserts at InsertPoint (and moves it to the first
    // item it inserted); the no-break-space rule applies.
    bool InsertFromReaderEd(const std::function<TRVReaderResult(Integer& InsertPoint)>& Read);
    // Runs Read on a reader that inserts in editing mode: its counters start at zero, an exception
    // is a failed read, and what the counters say afterwards is the result.
    template <class TReader, class F>
    static TRVReaderResult ReadCounted(TReader& Reader, F&& Read);
    // After the reader: records the later items, then either the failure handling or the
    // finishing. RVF: nothing more when nothing was inserted.
    bool FinishInsertingFromStream(bool ReaderResult, bool FailedBecauseOfProtect, bool ReaderFullReformat,
        Integer DIStartNo, Integer DIEndNo, Integer InsertPoint, Integer NonFirstItemsAdded, Integer OldItemCount,
        bool CanProcessNbSp, bool RVF);

public:
    // ---- end of inserting documents

    // ---- fields
    std::unique_ptr<TRVUndoList> UndoList;
    std::unique_ptr<TRVUndoList> RedoList;  // a TRVRedoList
    TRVUndoDest UndoDest = udNone;
    // While above 0, the steps of a cell editor that are merged into this document's undo list
    // (when the editor closes, or by FinalizeUndoGroup) become one record that undoes and redoes
    // them all at once, within this document's step: a selection moved between a cell and this
    // document (or another cell) is one step.
    Integer WholeCellUndoCount = 0;
    Integer CaretDrawItemNo = -1;
    Integer CaretOffs = -1;
    TRVCharPosCollection CharEnds;
    TRVCoord CaretHeight = 0;
    bool ChangingCaretVisibility = false;
    // This document's own when it is the root document (rvflRoot), else the root document's.
    TRVEditRootEvents* RootEditEvents();
    TRVEditRootProperties* RootEditProperties();
    Integer PrevTextStyleNo() const { return FPrevTextStyleNo; }
    // The text style a caret where no text gives one falls back on (a cell editor's, when it
    // closes, for the document around its table).
    void SetPrevTextStyleNo(Integer Value) { FPrevTextStyleNo = Value; }
    const TRVTag& CurTag() const { return FCurTag; }
    Integer CurTagStyleNo() const { return FCurTagStyleNo; }
    void SetCurTag(const TRVTag& Tag, Integer StyleNo) {
        FCurTag = Tag;
        FCurTagStyleNo = StyleNo;
    }
    float UpDownMovingX() const { return FUpDownMovingX; }
    // Stores X (this document's coordinates) in the root document data (fmxRVERVDataKeys.cpp).
    void SetUpDownMovingX(float Value);

protected:
    IRVEditDataControl* EditControl() const;
    // An item that leaves the document: into Record when a list answers (MovingToUndoList), else
    // freed.
    void ItemLeaves(Integer ItemNo, TCustomRVItemInfo* Item, rtl::TObject* Record);

    Integer FPrevTextStyleNo = 0;
    TRVTag FCurTag;
    Integer FCurTagStyleNo = -1;
    fmx::TControl* ResizingControl = nullptr;
    float FUpDownMovingX;
    bool FCaretPosAdjustable = false;
    fmx::TRectF FCustomCaretRect{};
    TRVUnicodeString FCharBuffer;
    Integer FCurTextStyleNo = 0;
    Integer FCurParaStyleNo = 0;

    // ---- fields of the caret core and caret keys
    std::unique_ptr<fmx::TCaret> FCaret;
    // ---- end of fields of the caret core and caret keys
    // ---- fields of inserting at the caret and text insertion
    // Places info at the caret without formatting (see InsertSomething); info becomes null when
    // it was dropped. Out: InsertItemNo, ItemsAdded, FullReformat, NewListNo (-1 unless a
    // numbered marker joined an earlier list). ForceNewPara: info must start a paragraph;
    // UseCurParaNo: a paragraph-starting info gets FCurParaStyleNo.
    bool PlaceItemAtCaret(TCustomRVItemInfo*& info, TRVUnicodeString& s, TRVUnicodeString& SplitText, bool AutoTag,
        bool CallTEEvent, Integer& InsertItemNo, Integer& ItemsAdded, bool& FullReformat, Integer& NewListNo,
        bool ForceNewPara, bool UseCurParaNo);
    // Whether putting info (text s) in at N would separate sticking items that info cannot join;
    // a refusal beeps.
    bool PlaceItemAtCaret_IsRefusedBySticking(Integer N, TCustomRVItemInfo* info, const TRVUnicodeString& s);
    // With AutoTag, a text info takes the tag of item N (or of Other, see the source).
    void PlaceItemAtCaret_TakeNeighbourTag(Integer N, Integer Other, TCustomRVItemInfo* info, bool AutoTag);
    void InsertTextTyping_InsertAsNewItem(const TRVUnicodeString& text);
    // The state of one InsertTextW run.
    struct TRVTextInsertion;
    void InsertTextW_AddTextPiece(TRVTextInsertion& T, TRVUnicodeString& Piece);
    void InsertTextW_AddTab(TRVTextInsertion& T);
    bool AddInsertedTextItem(TRVTextInsertion& T, TCustomRVItemInfo* item, TRVUnicodeString& s);
    void FinalizeTextInsertion(TRVTextInsertion& T);
    // ---- end of fields of inserting at the caret and text insertion
    // ---- fields of the editor data services
    // The item resizer around a resizable selected item (null when there is none).
    std::unique_ptr<TRVItemResizer> FResizer;
    // The drop caret while something is dragged over the editor (the root document's), else null.
    std::unique_ptr<TRVDragDropCaretInfo> FDragDropCaretInfo;
    // DoAfterFormatting is adding a shown paragraph (its formatting must not add another).
    bool FAddingShownParagraph = false;
    // ---- end of fields of the editor data services
    // ---- fields of more primitives
    // ---- end of fields of more primitives
    // ---- fields of deleting the selection
    // ---- end of fields of deleting the selection
    // ---- fields of the Delete and Backspace keys
    // ---- end of fields of the Delete and Backspace keys
    // ---- fields of new paragraph and character codes
    // The three cases of Enter inside a line and the case at a line start or end; each returns
    // the key's result (see OnEnterPress_). I: the caret item.
    bool OnEnterPress_InsideLine(bool Shift, Integer I);
    bool OnEnterPress_AtLineBoundary(bool Shift, bool Recursive, Integer I);
    // ---- end of fields of new paragraph and character codes
    // ---- fields of applying paragraph and text styles
    // The handler's answer for one style (StyleNo when no handler is set).
    Integer ConvertStyleNo(Integer StyleNo, Integer ParaStyleNo, Integer UserData, bool AppliedToText);
    // The editor is read-only (the caret control's answer).
    bool StylesReadOnly() const;
    // The state of one text-style conversion over a selection (fmxRVERVDataStyles.cpp).
    struct TRVStyleConversionRun;
    bool ApplyParaStyle_ConvertPara(Integer ItemNo, Integer UserData, Integer& NewParaNo);
    // A text item that a conversion splits: the item, the style of its converted part, its text.
    struct TRVStyleConversionSplit;
    // Fills Split for item ItemNo; false when the conversion leaves the item's style as it is.
    bool ApplyStyleConversion_SplitSource(const TRVStyleConversionRun& R, Integer ItemNo,
        TRVStyleConversionSplit& Split);
    bool ApplyStyleConversion_ConvertItem(TRVStyleConversionRun& R, Integer ItemNo);
    bool ApplyStyleConversion_ConvertItemStart(TRVStyleConversionRun& R, Integer ItemNo, Integer EndOffs);
    bool ApplyStyleConversion_ConvertItemEnd(TRVStyleConversionRun& R, Integer ItemNo, Integer StartOffs,
        bool SingleItem);
    bool ApplyStyleConversion_ConvertItemMiddle(TRVStyleConversionRun& R, Integer ItemNo, Integer StartOffs,
        Integer EndOffs);
    void ApplyStyleConversion_Concate(TRVStyleConversionRun& R);
    // The non-text item whose associated text style this document is converting: the first
    // conversion it asks for is recorded on it (later ones come from its sub-documents).
    TCustomRVItemInfo* FStyleConversionItem = nullptr;
    // ---- end of fields of applying paragraph and text styles
    // ---- fields of lists and numbering after edits
    // ---- end of fields of lists and numbering after edits
    // ---- fields of the editor mouse, item resizing and drag-and-drop caret
    // The item's border and spacing on one side in pixels (the smallest non-zero result is one
    // device pixel of the control's canvas).
    TRVCoord BorderAsPixels(TRVStyleLength Value);
    // Sets an extra integer property of item ItemNo inside the open resize step (nothing when it
    // has the value or no such property), without reformatting.
    void SetExtraIntPropertyForResize(Integer ItemNo, Integer Prop, Integer Value);
    // ---- end of fields of the editor mouse, item resizing and drag-and-drop caret
};

// Undo group mode of an editor's document for a scope, switched off again on every path (also
// when an exception passes).
class TRVUndoGroupModeScope {
public:
    explicit TRVUndoGroupModeScope(TRVEditRVData& AData) : FData(AData) { FData.SetUndoGroupMode(true); }
    ~TRVUndoGroupModeScope() { FData.SetUndoGroupMode(false); }
    TRVUndoGroupModeScope(const TRVUndoGroupModeScope&) = delete;
    TRVUndoGroupModeScope& operator=(const TRVUndoGroupModeScope&) = delete;

private:
    TRVEditRVData& FData;
};

