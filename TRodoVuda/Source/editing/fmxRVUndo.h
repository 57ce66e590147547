// The undo list of an editor document: groups of undo records (one group per user-visible
// step), begin/end markers that bracket a run of groups undone as one step, the merging of typed
// characters into one record, the group limit, and the procedure that runs a group's records and
// decides how much of the document has to be formatted again.
//
// The list talks to the editing document data it runs on through IRVUndoEditData and to the
// editor control through IRVUndoControl: the editor data and the control implement them.
#pragma once

#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "layout/fmxCRVFData.h"

class TRVUndoList;
class TRVUndoInfos;

// The kind of one undo record. Only rvuTyping is tested by the list itself.
enum TRVUndoAction : Byte {
    rvuMisc, rvuDeleteItem, rvuDeleteItems, rvuDeleteSubstring, rvuInsertItem, rvuInsertItems, rvuInsertSubstring,
    rvuNewLine, rvuBR, rvuPara, rvuPageBreak, rvuTyping, rvuTag, rvuStyleNo, rvuCheckpoint, rvuModifyItem,
    rvuChangeText, rvuChangeVAlign, rvuChangeListMarker, rvuProperty
};

// The kind of one user-visible step (an undo group).
enum TRVUndoType : Byte {
    rvutNone, rvutDelete, rvutInsert, rvutPara, rvutMiscTyping, rvutInsertPageBreak, rvutRemovePageBreak, rvutTyping,
    rvutTag, rvutStyleNo, rvutAddCheckpoint, rvutRemoveCheckpoint, rvutModifyCheckpoint, rvutModifyItem,
    rvutToHypertext, rvutFromHypertext, rvutTextFlow, rvutList, rvutProperty, rvutLayout, rvutBackground,
    rvutStyleTemplate, rvutSubDoc, rvutResize, rvutTableCell, rvutTableRow, rvutTable, rvutTableInsertRows,
    rvutTableInsertCols, rvutTableDeleteRows, rvutTableDeleteCols, rvutTableMoveRows, rvutTableMoveCols,
    rvutTableMerge, rvutTableSplit, rvutCustom
};

namespace rvmsg {
inline constexpr std::string_view UndoEmptyBuffer = "Undo buffer is empty";
inline constexpr std::string_view UndoEmpty = "Can't modify empty undo list";
inline constexpr std::string_view UndoAddError = "Incorrect adding into undo list";
inline constexpr std::string_view UndoError = "Undo error";
}  // namespace rvmsg

// ---------------------------------------------------------------- what undo asks of others

// The editor control whose document is undone (and, through the parent chain, the cell editors
// open inside it).
class IRVUndoControl {
public:
    virtual ~IRVUndoControl() = default;
    // The control's update lock: no repaint between the groups of a bracketed undo.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // The innermost active cell editor inside this control, or the control itself.
    virtual IRVUndoControl* GetTopLevelEditor() = 0;
    // The next editor control up the parent chain; null at the top.
    virtual IRVUndoControl* GetParentEditor() = 0;
    // The kind of the step the control's Undo (Redo) would reverse; rvutNone when none.
    virtual TRVUndoType UndoAction() = 0;
    virtual TRVUndoType RedoAction() = 0;
    virtual void DoUndo(bool AllowNotify) = 0;
    virtual void DoRedo(bool AllowNotify) = 0;
    // A count that changes whenever an undo or redo step runs in this control or in a cell
    // editor inside it: a DoUndo (DoRedo) that leaves it as it was did nothing (the control is
    // read-only, or its change gate refused).
    virtual Cardinal UndoStepsRun() = 0;
};

// What running an undo group needs from the editing document data beyond the formatted
// document (TCustomRVFormattedData) it is: where new records go, the mirrored sequences and
// markers, and the follow-up of the caret, spelling and style events.
class IRVUndoEditData {
public:
    virtual ~IRVUndoEditData() = default;
    // The list that receives records now (null: nothing is recorded).
    virtual TRVUndoList* GetUndoList() = 0;
    // The editor control (the Editor argument of the list's operations); null without one.
    virtual IRVUndoControl* GetUndoControl() = 0;
    virtual rtl::TObject* GetUndoEditor() = 0;
    // Open a step in the redo list (while undoing) or the undo list (while redoing).
    virtual void BeginRedoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption) = 0;
    virtual void BeginNamedUndoSequence(TRVUndoType UndoType, const TRVUnicodeString& Caption,
        bool AllowFinalize) = 0;
    // Append a begin or end marker to the undo or the redo list.
    virtual void BeginUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) = 0;
    virtual void EndUndoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) = 0;
    virtual void BeginRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) = 0;
    virtual void EndRedoGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption) = 0;
    // Live spelling starts again from the item position.
    virtual void LaterSetBackLiveSpellingTo(Integer ItemNo, Integer Offs, bool ClearPainters) = 0;
    // Collapses the selection to the item position without redrawing (DoSetSelectionBounds).
    virtual void UndoSetCaret(Integer ItemNo, Integer Offs) = 0;
    virtual void DoAfterFormatAndCaretPositioning(bool RaiseEvent) = 0;
    virtual void CallStyleChangeEvents() = 0;
};

// ---------------------------------------------------------------- the record base

// One undo record: knows how to reverse one primitive change. RVData is the editing document
// data whose undo list holds the record.
class TRVUndoInfo : public rtl::TObject {
public:
    TRVUndoInfo() = default;
    String ClassName() const override { return u"TRVUndoInfo"; }
    // Asked before (1) and after (2) the record is undone: must the whole document be formatted?
    virtual bool RequiresFullReformat1(TCustomRVFormattedData* RVData) { (void)RVData; return false; }
    virtual bool RequiresFullReformat2(TCustomRVFormattedData* RVData) { (void)RVData; return false; }
    virtual bool RequiresFormat() { return true; }
    virtual bool RequiresSuperFormat() { return false; }
    // The documents inside the items of the group's range (table cells) are laid out again
    // rather than kept: something inside them changed that the items' own records do not tell
    // (the numbers of notes and numbered paragraphs in cells).
    virtual bool RequiresSubDocumentLayout() { return false; }
    virtual bool RequiresRepagination(TCustomRVFormattedData* RVData) { (void)RVData; return false; }
    virtual bool RequiresFormattedDocBefore() { return false; }
    virtual bool ChangesStyles() { return false; }
    virtual void Undo(TCustomRVFormattedData* RVData) { (void)RVData; }
    // The items the record touches; the base leaves the arguments as they are.
    virtual void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) {
        (void)StartItem, (void)EndItem, (void)RVData;
    }
    // Items the undo adds (negative: removes).
    virtual Integer ItemsAdded() { return 0; }
    // The document data of the list that holds the record (null before it was added).
    TCustomRVFormattedData* GetUndoListOwnerRVData() const;

    TRVUndoAction Action = rvuMisc;
    TRVUndoList* FUndoList = nullptr;  // not owned
};

// ---------------------------------------------------------------- groups

// One undo group: the records of one user-visible step (owned).
class TRVUndoInfos : public TRVList {
public:
    String ClassName() const override { return u"TRVUndoInfos"; }
    // Records into the redo list (BeginRedoSequence), then runs the records.
    virtual void Undo(TCustomRVFormattedData* RVData, bool Reformat);
    // Records into the undo list (BeginNamedUndoSequence), then runs the records.
    virtual void Redo(TCustomRVFormattedData* RVData, bool Reformat);
    virtual bool IsEmpty() const { return Count() == 0; }
    // True when nothing is left to undo in the group (a typing, redo-typing or composite group
    // keeps characters or steps for the next Undo).
    bool CanDelete() const;
    void ChangeUndoList(TRVUndoList* UndoList);
    TRVUndoInfo* Infos(Integer Index) const { return static_cast<TRVUndoInfo*>(Get(Index)); }

    TRVUnicodeString Caption;
    TRVUndoType UndoType = rvutNone;
    Integer CaretItemNo = 0, CaretOffs = 0;
    // A typing group that takes no more characters: the caret left the typed text (a click, a
    // caret key) after them, so what is typed next is a step of its own.
    bool TypingClosed = false;
    // The group undoes and redoes together with the group before it, as one step: a run typed
    // behind the first character of a new text style (which made an item of its own, the group
    // before) is one step with that character.
    bool JoinedWithPrevious = false;
    // The group typed a first character as an item of its own: where the caret stood behind it
    // (item, offset). A character typed there next, before the caret moves, continues the
    // group's run (TRVUndoList::AddTyping); -1: no such group.
    Integer TypedRunItemNo = -1, TypedRunOffs = 0;

protected:
    // Runs the records from last to first and reformats what they touched (see fmxRVUndo.cpp).
    void PerformRecords(TCustomRVFormattedData* RVData, bool Reformat);
};

// A marker that brackets a run of groups undone and redone as one step; holds no records and is
// never taken for an empty group.
class TRVUndoInfosBeginOrEnd2 : public TRVUndoInfos {
public:
    String ClassName() const override { return u"TRVUndoInfosBeginOrEnd2"; }
    bool IsEmpty() const override { return false; }
};

class TRVUndoInfosBegin2 : public TRVUndoInfosBeginOrEnd2 {
public:
    String ClassName() const override { return u"TRVUndoInfosBegin2"; }
    void Undo(TCustomRVFormattedData* RVData, bool Reformat) override;
    void Redo(TCustomRVFormattedData* RVData, bool Reformat) override;
};

class TRVUndoInfosEnd2 : public TRVUndoInfosBeginOrEnd2 {
public:
    String ClassName() const override { return u"TRVUndoInfosEnd2"; }
    void Undo(TCustomRVFormattedData* RVData, bool Reformat) override;
    void Redo(TCustomRVFormattedData* RVData, bool Reformat) override;
};

// ---------------------------------------------------------------- the list

// The undo list of an editor document (owns its groups). The redo list is a TRVRedoList and
// behaves alike.
class TRVUndoList : public TRVList {
public:
    // ARVData: the absolute root document data of the editor that owns the list.
    explicit TRVUndoList(TCustomRVFormattedData* ARVData) : FRVData(ARVData) {}
    // The list of an editing document: its owner is that document's absolute root, asked on the
    // first use. The document's constructor cannot ask it: there a derived document (a table
    // cell's) does not answer with its own override yet.
    struct TOwnerDocument {
        TCustomRVData* Data;
    };
    explicit TRVUndoList(TOwnerDocument Owner) : FRVData(nullptr), FOwnerDocument(Owner.Data) {}
    // The groups go while the list is still whole: their records ask it for its document.
    ~TRVUndoList() override { Clear(); }
    String ClassName() const override { return u"TRVUndoList"; }

    // Opens a group; false when undo is off (Limit 0). In group mode the step joins the last
    // group (unless that is a group of typed characters).
    bool BeginItem(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo, Integer CaretOffs,
        rtl::TObject* Editor);
    // Closes the current group: an empty last group is deleted.
    void EndItem(rtl::TObject* Editor);
    // Deletes an empty last group unless group mode is on.
    void PopIfEmpty();
    // Appends Info to the last group (taking it). Raises "Can't modify empty undo list" without a
    // group or after a marker, "Incorrect adding into undo list" into a typing group; Info stays
    // the caller's then and the list is unchanged.
    void AddInfo(TRVUndoInfo* Info, rtl::TObject* Editor);
    // As AddInfo where it is allowed; otherwise Info is freed.
    void AddInfoIfPossible(TRVUndoInfo* Info, rtl::TObject* Editor);
    // Appends a whole group as the newest one (taking it).
    void AddInfos(TRVUndoInfos* Infos, rtl::TObject* Editor);
    // One character typed at CaretOffs of item CaretItemNo: merged into the last typing record
    // when it follows it and that group is not closed, else a new typing group, joined with the
    // last group when that one typed the character before it as an item of its own.
    void AddTyping(Integer CaretItemNo, Integer CaretOffs, rtl::TObject* Editor);
    // The caret moved other than by typing: the last typing group takes no more characters.
    void CloseTyping();
    // The typed characters c (last typed first) that one Undo removed, CaretOffs behind the last
    // typed one (called on the redo list): a redo step of their own.
    void AddUntyping(const TRVUnicodeString& c, Integer CaretItemNo, Integer CaretOffs, rtl::TObject* Editor);
    // Append a begin or end marker; only an unlimited list (Limit < 0) takes markers.
    bool AddBeginGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo,
        Integer CaretOffs, rtl::TObject* Editor);
    bool AddEndGroup2(TRVUndoType UndoType, const TRVUnicodeString& Caption, Integer CaretItemNo, Integer CaretOffs,
        rtl::TObject* Editor);
    // Run the newest step: one group (a run of typed characters among them), groups joined
    // with the ones before them (JoinedWithPrevious) together with those, or one bracketed run.
    // Raise "Undo buffer is empty" on an empty list. RVData is the editing document data
    // (IRVUndoEditData).
    void Undo(TCustomRVFormattedData* RVData);
    void Redo(TCustomRVFormattedData* RVData);
    TRVUndoType CurrentUndoType() const;
    TRVUnicodeString CurrentUndoCaption() const;
    void LockRFR() { ++FReformatLock; }
    void UnlockRFR() { --FReformatLock; }
    void SetUndoGroupMode(bool GroupUndo, rtl::TObject* Editor);
    // The pop step after a group ran: a finished group is deleted, a partly undone one (a
    // typing group rolled back to KeepLength) stays.
    void PopOrAdjustLast();

    TRVUndoInfos* Groups(Integer Index) const { return static_cast<TRVUndoInfos*>(Get(Index)); }
    TRVUndoInfos* LastGroup() const { return Count() > 0 ? Groups(Count() - 1) : nullptr; }
    // The document whose list this is (see the constructors).
    TCustomRVFormattedData* RVData() const;
    Integer ReformatLock() const { return FReformatLock; }

    // -1 unlimited, 0 undo off, N > 0 at most N groups.
    Integer Limit = -1;
    // Nesting of group mode: while above 0 new steps join the current group.
    Integer GroupModeCount = 0;

private:
    void Run(TCustomRVFormattedData* RVData, bool Redo);
    // Set when given or resolved; the resolved root is kept, so that records freed while the
    // owner document is destroyed (its overrides gone) still see the same root.
    mutable TCustomRVFormattedData* FRVData;
    TCustomRVData* FOwnerDocument = nullptr;
    Integer FReformatLock = 0;
};

class TRVRedoList : public TRVUndoList {
public:
    using TRVUndoList::TRVUndoList;
    String ClassName() const override { return u"TRVRedoList"; }
};

// The number of steps that undo and redo lists have run so far (each group that Undo or Redo of a
// TRVUndoList runs counts one).
Cardinal RVUndoStepsRun();

// Drain the undo (redo) steps of the cell editors open inside Control, from the innermost one
// up to (not including) Control itself. An editor is left as soon as a step asked of it runs
// nothing, so that an editor that cannot undo now never holds the drain.
void RVUndoCellEditors(IRVUndoControl* Control);
void RVRedoCellEditors(IRVUndoControl* Control);

// The width test of records that change an item's width: true when the item's new minimum width
// differs from OldWidth by more than 0.001 and either OldWidth was at least the document width
// or the new width exceeds it.
bool RVWidthChangeNeedsFullReformat(Integer ItemNo, TCustomRVFormattedData* RVData, TRVCoord OldWidth);

// ---------------------------------------------------------------- records the list itself knows

// A record about one item.
class TRVUndoItemNoInfo : public TRVUndoInfo {
public:
    String ClassName() const override { return u"TRVUndoItemNoInfo"; }
    // Nothing for ItemNo < 0; else ItemNo .. LastAffectedItemNo (or ItemNo when that is < 0).
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override;
    Integer ItemNo = 0;
    Integer LastAffectedItemNo = -1;
};

class TRVUndoRawStringInfo : public TRVUndoItemNoInfo {
public:
    String ClassName() const override { return u"TRVUndoRawStringInfo"; }
    TRVUnicodeString s;
};

class TRVUndoSubStringInfo : public TRVUndoRawStringInfo {
public:
    String ClassName() const override { return u"TRVUndoSubStringInfo"; }
    Integer Index = 0;  // 1-based character position in the item's text
};

// Insertion of Length characters at Index of item ItemNo.
class TRVUndoInsertSubstringInfo : public TRVUndoItemNoInfo {
public:
    TRVUndoInsertSubstringInfo() { Action = rvuInsertSubstring; }
    String ClassName() const override { return u"TRVUndoInsertSubstringInfo"; }
    // Deletes the inserted characters again (the editor data's Do_DeleteSubstring).
    void Undo(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    TRVCoord OldWidth = 0;
    Integer Index = 0, Length = 0;
};

// Characters typed one after another: an Undo removes them all (the characters after the first
// KeepLength) and hands them to the redo list (AddUntyping) as one step.
class TRVUndoTypingInfo : public TRVUndoInsertSubstringInfo {
public:
    TRVUndoTypingInfo() { Action = rvuTyping; }
    String ClassName() const override { return u"TRVUndoTypingInfo"; }
    void Undo(TCustomRVFormattedData* RVData) override;
    // The characters the next Undo leaves in place; 0 but while a failed edit is rolled back,
    // which takes back only the characters that edit typed. The Undo resets it.
    Integer KeepLength = 0;
};

// Typed characters removed by Undo, last typed first in s: a Redo inserts them all again in
// typing order and hands them to the undo list (AddTyping), where they are one step again.
class TRVRedoTypingInfo : public TRVUndoSubStringInfo {
public:
    TRVRedoTypingInfo() { Action = rvuTyping; }
    String ClassName() const override { return u"TRVRedoTypingInfo"; }
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override {
        return RVWidthChangeNeedsFullReformat(ItemNo, RVData, OldWidth);
    }
    void Undo(TCustomRVFormattedData* RVData) override;
    TRVCoord OldWidth = 0;
};

class TRVUndoModifyItemProps;
// A record class passed as a value: makes a new record of that class (RVUndoClassOf<T>()).
using TRVUndoModifyItemPropsClass = TRVUndoModifyItemProps* (*)();
template <class T>
TRVUndoModifyItemPropsClass RVUndoClassOf() {
    return [] { return static_cast<TRVUndoModifyItemProps*>(new T()); };
}

// Property changes of one item. RF1/RF2 compare the item's minimum width before (OldW) and after
// when the change affects the size and the width.
class TRVUndoModifyItemProps : public TRVUndoItemNoInfo {
public:
    String ClassName() const override { return u"TRVUndoModifyItemProps"; }
    // The class of the record that undoing this one leaves in the other list: the record's own
    // class (each descendant answers its own).
    virtual TRVUndoModifyItemPropsClass GetOppositeClass() const { return RVUndoClassOf<TRVUndoModifyItemProps>(); }
    bool RequiresFormat() override { return AffectSize; }
    bool RequiresFullReformat1(TCustomRVFormattedData* RVData) override;
    bool RequiresFullReformat2(TCustomRVFormattedData* RVData) override;
    // Copies what a subclass adds into the record the reversal leaves (nothing here).
    virtual void SetOppositeUndoInfoProps(TRVUndoModifyItemProps* UndoInfo) { (void)UndoInfo; }
    TRVCoord OldW = 0;
    bool AffectWidth = false, AffectSize = false;
    rtl::TObject* SubObject = nullptr;
};

// A pair of terminators brackets a run of property records on one item; the group judges the
// run as one (RF1 on the closing terminator before it, RF2 on the opening one after it).
class TRVUndoModifyItemTerminator : public TRVUndoModifyItemProps {
public:
    TRVUndoModifyItemTerminator() {
        Action = rvuModifyItem;
        AffectWidth = AffectSize = true;
    }
    String ClassName() const override { return u"TRVUndoModifyItemTerminator"; }
    // Records the mirrored terminator (the editor data's Do_ItemModifyTerminator).
    void Undo(TCustomRVFormattedData* RVData) override;
    bool Opening = false;
};

// A record that holds an undo list of its own (the tables' composite steps); its group stays
// while the nested list has groups.
class TRVCompositeUndo : public TRVUndoInfo {
public:
    TRVCompositeUndo();
    ~TRVCompositeUndo() override;
    String ClassName() const override { return u"TRVCompositeUndo"; }
    bool RequiresFormat() override { return false; }
    void GetItemsRange(Integer& StartItem, Integer& EndItem, TCustomRVFormattedData* RVData) override {
        (void)RVData;
        StartItem = EndItem = ItemNo;
    }
    // One step of the nested list.
    void Undo(TCustomRVFormattedData* RVData) override;
    Integer ItemNo = 0;
    bool IsRedo = false;
    std::unique_ptr<TRVUndoList> UndoList;
};
