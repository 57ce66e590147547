// Draw items and lines: the part of one item that lies on one line of a formatted document, the
// ordered list of a document's draw items (with the batch replacement that partial reformatting
// uses and the fixed-record snapshot a formatted layout is restored from), and the working list
// of floating boxes that narrows lines around them.
//
// Items write their size and vertical drawing offset into their draw item when the document is
// formatted and read it back when they paint. Every coordinate is a TRVCoord in the units of the
// canvas the document was formatted on; comparisons use the 0.001 tolerance of fmxRVFuncs.
#pragma once

#include <limits>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "document/fmxRVNoteList.h"
#include "rtl/Classes.h"

struct TRVScreenAndDevice;
class TRVItemList;
class TRVDrawLineInfo;

// ---------------------------------------------------------------- class references

// The class of a draw item: its name and a maker of a new, zeroed draw item of that class. The
// formatter creates draw items through it (a printing or table unit hands in its own class), and
// two draw items are of the same class when their class references are equal.
struct TRVDrawLineInfoClassInfo {
    String Name;
    TRVDrawLineInfo* (*Create)();
};
using TRVDrawLineInfoClass = const TRVDrawLineInfoClassInfo*;

template <class T>
TRVDrawLineInfoClass RVDrawLineInfoClassOf() {
    static const TRVDrawLineInfoClassInfo info{T::StaticClassName(), []() -> TRVDrawLineInfo* { return new T(); }};
    return &info;
}

// Declares the class name and the class reference of a draw-item class.
#define RV_DRAWLINE_CLASS(T)                                                        \
    static String StaticClassName() { return u"" #T; }                              \
    String ClassName() const override { return StaticClassName(); }                \
    TRVDrawLineInfoClass DrawLineInfoClass() const override { return RVDrawLineInfoClassOf<T>(); }

// CreateEx through a class reference: a new draw item of AClass, then SetData and SetSize (the
// class's own overrides of both apply). The caller owns the result.
TRVDrawLineInfo* RVCreateDrawLineInfoEx(TRVDrawLineInfoClass AClass, TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth,
    TRVCoord AHeight, Integer AItemNo, bool AFromNewLine);

// ---------------------------------------------------------------- draw items

// The base draw item (type code 0): a box in document coordinates for item ItemNo.
class TRVDrawLineInfo : public rtl::TObject {
public:
    TRVDrawLineInfo() = default;
    // CreateEx: SetData, then SetSize (this class's; RVCreateDrawLineInfoEx reaches overrides).
    TRVDrawLineInfo(TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight, Integer AItemNo,
        bool AFromNewLine) {
        SetData(ALeft, ATop, AItemNo, AFromNewLine);
        SetSize(AWidth, AHeight);
    }
    static String StaticClassName() { return u"TRVDrawLineInfo"; }
    String ClassName() const override { return StaticClassName(); }
    virtual TRVDrawLineInfoClass DrawLineInfoClass() const { return RVDrawLineInfoClassOf<TRVDrawLineInfo>(); }

    TRVCoord Left = 0, Top = 0, Width = 0, Height = 0;
    Integer ItemNo = 0;
    // Text items: 1-based index of the first character and the number of characters here
    // (an empty text item's draw item has Offs 1; a non-text item's 0 and 0).
    Integer Offs = 0;
    Integer TextLength = 0;
    // Vertical offset of the text inside the box (subtracted from the top when text is drawn).
    TRVCoord DrawOffsY = 0;
    // This draw item starts a line.
    bool FromNewLine = false;
    // The line starts because the item starts a paragraph or follows a line break, not because
    // of wrapping.
    bool FromNewPara = false;
    // The line was moved or narrowed because of floating boxes (copied to every draw item of
    // the line from its first).
    bool FloatingAboveUsed = false;

    // ---- virtual accessors, in the engine's slot order
    virtual TRVCoord GetSpaceAtLeft() const { return 0; }
    virtual void SetSpaceAtLeft(TRVCoord) {}
    virtual TRVCoord GetExtraSpaceAbove() const { return 0; }
    virtual void SetExtraSpaceAbove(TRVCoord) {}
    virtual TRVCoord GetExtraSpaceBelow() const { return 0; }
    virtual void SetExtraSpaceBelow(TRVCoord) {}
    // The object rectangle: the box here, the float rectangle of a floating box.
    virtual TRVCoord GetObjectHeight() const { return Height; }
    virtual TRVCoord GetObjectLeft() const { return Left; }
    virtual TRVCoord GetObjectTop() const { return Top; }
    virtual TRVCoord GetObjectWidth() const { return Width; }
    // The natural width of the text before justification (the box width in the base).
    virtual TRVCoord GetTextWidth() const { return Width; }
    virtual Integer GetSpaceCount() const { return 0; }
    // The snapshot type code: 0 here; each descendant of this unit answers its own (1..4), and
    // descendants elsewhere answer the code of the record they are stored as.
    virtual Integer GetTypeCode() const { return 0; }
    virtual Integer GetLeftNoExpandIndex() const { return 0; }
    virtual Integer GetRightNoExpandIndex() const { return 0; }
    virtual void SetLeftNoExpandIndex(Integer) {}
    virtual void SetRightNoExpandIndex(Integer) {}
    virtual void SetSpaceCount(Integer) {}
    virtual void SetTextWidth(TRVCoord) {}
    virtual void SetData(TRVCoord ALeft, TRVCoord ATop, Integer AItemNo, bool AFromNewLine) {
        Left = ALeft;
        Top = ATop;
        ItemNo = AItemNo;
        FromNewLine = AFromNewLine;
    }
    virtual void SetSize(TRVCoord AWidth, TRVCoord AHeight) {
        Width = AWidth;
        Height = AHeight;
    }

    // ---- page splitting (pagination); draw items that can be split across pages override them
    virtual bool InitSplit(const TRVScreenAndDevice& Sad, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
        (void)Sad; (void)IgnorePageBreaks; (void)MinLineWidth;
        return false;
    }
    virtual bool CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice& Sad, bool FirstOnPage, bool PageHasFootnotes,
        bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
        (void)Y; (void)Sad; (void)FirstOnPage; (void)PageHasFootnotes; (void)FootnotesChangeHeight;
        (void)IgnorePageBreaks; (void)MinLineWidth;
        return false;
    }
    // FootnoteRVDataList holds the page's list of footnote documents, made when the first one
    // is added; MaxHeight the room left on the page.
    virtual bool SplitAt(TRVCoord Y, const TRVScreenAndDevice& Sad, bool FirstOnPage,
        TRVNoteListOwner& FootnoteRVDataList, TRVCoord& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks,
        TRVCoord MinLineWidth) {
        (void)Y; (void)Sad; (void)FirstOnPage; (void)FootnoteRVDataList; (void)MaxHeight;
        (void)FootnotesChangeHeight; (void)IgnorePageBreaks; (void)MinLineWidth;
        return false;
    }
};

// The draw item of a justified line and of a list marker (type code 1). For a marker the
// text-width storage holds the marker's horizontal offset (MarkerOffset).
class TRVJustifyDrawLineInfo : public TRVDrawLineInfo {
public:
    using TRVDrawLineInfo::TRVDrawLineInfo;
    TRVJustifyDrawLineInfo() = default;
    RV_DRAWLINE_CLASS(TRVJustifyDrawLineInfo)
    TRVCoord GetTextWidth() const override { return FTextWidth; }
    void SetTextWidth(TRVCoord V) override { FTextWidth = V; }
    Integer GetSpaceCount() const override { return FSpaceCount; }
    void SetSpaceCount(Integer V) override { FSpaceCount = V; }
    Integer GetLeftNoExpandIndex() const override { return FLeftNoExpandIndex; }
    Integer GetRightNoExpandIndex() const override { return FRightNoExpandIndex; }
    void SetLeftNoExpandIndex(Integer V) override { FLeftNoExpandIndex = V; }
    void SetRightNoExpandIndex(Integer V) override { FRightNoExpandIndex = V; }
    Integer GetTypeCode() const override { return 1; }
    TRVCoord GetMarkerOffset() const { return FTextWidth; }
    void SetMarkerOffset(TRVCoord V) { FTextWidth = V; }

private:
    TRVCoord FTextWidth = 0;
    Integer FSpaceCount = 0;
    Integer FLeftNoExpandIndex = 0;
    Integer FRightNoExpandIndex = 0;
};

// A line with space added below it by line spacing (type code 2).
class TRVSimpleLineHeightDrawLineInfo : public TRVJustifyDrawLineInfo {
public:
    using TRVJustifyDrawLineInfo::TRVJustifyDrawLineInfo;
    TRVSimpleLineHeightDrawLineInfo() = default;
    RV_DRAWLINE_CLASS(TRVSimpleLineHeightDrawLineInfo)
    TRVCoord GetExtraSpaceBelow() const override { return FExtraSpaceBelow; }
    void SetExtraSpaceBelow(TRVCoord V) override { FExtraSpaceBelow = V; }
    Integer GetTypeCode() const override { return 2; }

private:
    TRVCoord FExtraSpaceBelow = 0;
};

// A line with space added above and below it (type code 3).
class TRVComplexLineHeightDrawLineInfo : public TRVSimpleLineHeightDrawLineInfo {
public:
    using TRVSimpleLineHeightDrawLineInfo::TRVSimpleLineHeightDrawLineInfo;
    TRVComplexLineHeightDrawLineInfo() = default;
    RV_DRAWLINE_CLASS(TRVComplexLineHeightDrawLineInfo)
    TRVCoord GetExtraSpaceAbove() const override { return FExtraSpaceAbove; }
    void SetExtraSpaceAbove(TRVCoord V) override { FExtraSpaceAbove = V; }
    Integer GetTypeCode() const override { return 3; }

private:
    TRVCoord FExtraSpaceAbove = 0;
};

// The side a floating box keeps to.
enum TRVDItemFloatingType : Byte { rvdifLeft = 0, rvdifRight = 1 };

// A floating box (type code 4). Its own draw item is a placeholder on the anchor line (width 0,
// height 1); the box itself is the float rectangle, which the object accessors answer.
class TRVFloatingDrawLineInfo : public TRVComplexLineHeightDrawLineInfo {
public:
    using TRVComplexLineHeightDrawLineInfo::TRVComplexLineHeightDrawLineInfo;
    TRVFloatingDrawLineInfo() = default;
    RV_DRAWLINE_CLASS(TRVFloatingDrawLineInfo)
    TRVCoord FloatLeft = 0, FloatTop = 0, FloatWidth = 0, FloatHeight = 0;
    TRVDItemFloatingType FloatType = rvdifLeft;

    TRVCoord FloatRight() const { return FloatLeft + FloatWidth; }
    TRVCoord FloatBottom() const { return FloatTop + FloatHeight; }
    TRVCoord GetObjectHeight() const override { return FloatHeight; }
    TRVCoord GetObjectLeft() const override { return FloatLeft; }
    TRVCoord GetObjectTop() const override { return FloatTop; }
    TRVCoord GetObjectWidth() const override { return FloatWidth; }
    Integer GetTypeCode() const override { return 4; }
};

// ---------------------------------------------------------------- draw-item lists

// The draw items of one formatted document, in document order; every line starts with a draw
// item whose FromNewLine is set. The list owns its draw items (deleting an entry frees it).
//
// Batch replacement: MarkForDelete frees a run of draw items and leaves their slots empty (null);
// while slots are marked, Insert fills them from the front, Delete of the draw item just before
// the run (the one inserted last) gives its slot back, and DeleteMarked removes what is left in
// one move. Get answers null for an empty slot; the list's own operations skip them.
//
// Moving what follows an edit: an edit that adds or removes lines moves every later draw item
// down or up (and renumbers its item when items were added or removed). ShiftFrom records such a
// move instead of doing it; the move is done to a draw item when the list hands it out (Get), so
// that an edit costs what it changes and the draw items far below it are moved when something
// reads them. Only one move is pending at a time: a second one first brings the draw items
// between the two starts up to date. Every operation of the list keeps the pending move right
// (an entry inserted or removed before its start moves the start; operations that rearrange
// entries do the move first).
class TRVDrawLines : public TRVList {
public:
    TRVDrawLines() = default;
    ~TRVDrawLines() override;
    String ClassName() const override { return u"TRVDrawLines"; }

    // The draw item at Index (null for a marked slot), moved as a pending move asks; the list's
    // index check only.
    TRVDrawLineInfo* Get(Integer Index) const {
        if (Index >= FShiftFrom) ResolveShiftTo(Index);
        return static_cast<TRVDrawLineInfo*>(TRVList::Get(Index));
    }
    void Put(Integer Index, TRVDrawLineInfo* Value) {
        if (Index >= FShiftFrom) ResolveShiftTo(Index);
        TRVList::Put(Index, Value);
    }
    TRVDrawLineInfo* Items(Integer Index) const { return Get(Index); }
    TRVDrawLineInfo* operator[](Integer Index) const { return Get(Index); }
    // Appends (also while slots are marked: the run stays where it is).
    Integer Add(TRVDrawLineInfo* Item) {
        ResolveShift();
        return TRVList::Add(Item);
    }

    // Moves the draw items from Index to the end down by DY (their Top, and a floating box's
    // float rectangle) and adds DItemNo to their item numbers, lazily (see above).
    void ShiftFrom(Integer Index, TRVCoord DY, Integer DItemNo);
    // Does the pending move now, to every draw item.
    void ResolveShift() const {
        if (FShiftFrom < Count()) ResolveShiftTo(Count() - 1);
    }
    static constexpr Integer NoShift = std::numeric_limits<Integer>::max();
    // The first draw item a move is still pending for (NoShift when none is).
    Integer PendingShiftFrom() const { return FShiftFrom; }
    // The draw item at Index without doing the pending move to it (no index check), and the
    // vertical distance the move still owes it: for reading a few draw items far below an edit.
    const TRVDrawLineInfo* Peek(Integer Index, TRVCoord& DY) const {
        DY = Index >= FShiftFrom ? FShiftY : 0;
        return static_cast<const TRVDrawLineInfo*>(static_cast<rtl::TObject*>(items_[static_cast<size_t>(Index)]));
    }

    // Set by the formatting passes: no draw item is a floating box, and the greatest bottom
    // (Top + Height + extra space below) of every line is at most that of the next line, so the
    // lowest draw item of any run of lines that reaches the end is on the last line. Clearing
    // the list forgets it.
    bool LinesInOrder = false;

    // The operations of the underlying lists that rearrange entries or hand out more than one:
    // the pending move is done first.
    void Exchange(Integer Index1, Integer Index2) { ResolveShift(); TRVList::Exchange(Index1, Index2); }
    void Move(Integer CurIndex, Integer NewIndex) { ResolveShift(); TRVList::Move(CurIndex, NewIndex); }
    void Pack(Integer From = 0) { ResolveShift(); TRVList::Pack(From); }
    void Sort(const rtl::TListSortCompare& Compare) { ResolveShift(); TRVList::Sort(Compare); }
    void SortPointers() { ResolveShift(); TRVList::SortPointers(); }
    void** List() { ResolveShift(); return TRVList::List(); }
    void SetCount(Integer NewCount) { ResolveShift(); TRVList::SetCount(NewCount); }
    void* Extract(void* Item) { ResolveShift(); return TRVList::Extract(Item); }
    Integer Remove(void* Item) { ResolveShift(); return TRVList::Remove(Item); }
    void DeleteAsPointer(Integer Index) { ResolveShift(); TRVList::DeleteAsPointer(Index); }
    TRVDrawLineInfo* First() const { return Count() > 0 ? Get(0) : nullptr; }
    TRVDrawLineInfo* Last() const { return Count() > 0 ? Get(Count() - 1) : nullptr; }
    Integer Find(rtl::TObject* FindThis, const TRVCompareProc& CompareProc) const {
        ResolveShift();
        return TRVList::Find(FindThis, CompareProc);
    }
    // While slots are marked Index must be the start of the run (else an assertion failure);
    // otherwise an ordinary insertion.
    void Insert(Integer Index, TRVDrawLineInfo* Item);
    // Frees the draw item and removes its entry; while slots are marked only the draw item just
    // before the run may be deleted, and its slot joins the run (else an assertion failure).
    void Delete(Integer Index);
    // Frees every draw item (an owning list) and forgets a marked run.
    void Clear() override;
    // Frees Index1..Index2 and leaves their slots empty; an assertion failure while a run is
    // already marked; nothing when Index2 < Index1.
    void MarkForDelete(Integer Index1, Integer Index2);
    // Removes the empty slots of the marked run in one move.
    void DeleteMarked();
    Integer StartDeletedIndex() const { return FStartDeletedIndex; }
    Integer DeletedCount() const { return FDeletedCount; }

    // The draw item's characters, from its item's text (AItems: the document's items):
    // TextLength characters from Offs. Characters outside the item text are not copied.
    TRVUnicodeString GetString(Integer Index, const TRVItemList* AItems) const;
    // ALength characters from the draw item's character AStartIndex (1-based inside the draw
    // item), cut at the draw item's end.
    TRVUnicodeString GetSubString(Integer Index, const TRVItemList* AItems, Integer AStartIndex, Integer ALength) const;
    // The draw item's characters from AStartIndex to its end.
    TRVUnicodeString GetRightString(Integer Index, const TRVItemList* AItems, Integer AStartIndex) const;

    // The snapshot: the count, then for each draw item its type code and fixed record (after the
    // first draw item of each item, the item's own formatting data, which starts with -1), then
    // -2. All numbers little-endian. An assertion failure while slots are marked.
    void SaveToStream(rtl::TStream* Stream, const TRVItemList* AItems) const;
    // Clears the list and reads a snapshot, setting each item's DrawItemNo to its first draw
    // item and letting items read their formatting data. Every count and index is checked
    // against what remains and what exists. A damaged snapshot raises rtl::EReadError and an
    // end marker other than -2 rtl::EAssertionFailed; either way the list is left empty (the
    // layout must be rebuilt by formatting).
    void LoadFromStream(rtl::TStream* Stream, const TRVItemList* AItems);

    // Walking back from Index - 1 to MinIndex, the lowest-numbered floating draw item whose
    // FloatBottom is at or below the reference Y (Bottom when UseBottom, else the Top of draw
    // item Index); the walk stops after the first line start whose FloatingAboveUsed is clear.
    // -1 when there is none.
    Integer FindFirstFloatingAboveDrawItem(Integer Index, Integer MinIndex, TRVCoord Bottom, bool UseBottom) const;
    // AssignFloatingCrossingY with the Top of draw item DItemNo.
    void AssignFloatingAboveDrawItem(Integer DItemNo, TRVIntegerList* ResultList) const;
    // Walking back from DItemNo - 1, inserts at the front of ResultList the index of every
    // floating draw item with Y - 1 <= FloatBottom (so the indices come out ascending); stops
    // after testing the first line start whose FloatingAboveUsed is clear.
    void AssignFloatingCrossingY(TRVCoord Y, Integer DItemNo, TRVIntegerList* ResultList) const;

protected:
    // False for a list that only refers to draw items owned elsewhere.
    bool FOwnsItems = true;
    Integer FStartDeletedIndex = -1;
    Integer FDeletedCount = 0;
    // The pending move: from draw item FShiftFrom on (NoShift: none), Top + FShiftY and
    // ItemNo + FShiftItemNo. Mutable: handing out a draw item does its part of the move.
    mutable Integer FShiftFrom = NoShift;
    mutable TRVCoord FShiftY = 0;
    mutable Integer FShiftItemNo = 0;
    // Does the pending move to the draw items from its start to Index and starts it after Index
    // (ends it when that is past the end).
    void ResolveShiftTo(Integer Index) const;
    // Ends a pending move that starts at or past the end of the list.
    void TrimShift() const;
    // Frees Item when the list owns its draw items.
    void FreeItem(TRVDrawLineInfo* Item) const;
};

// The floating boxes that concern the line being formatted. Refers to draw items of the
// document's list and never frees them. Entries that are not floating draw items are ignored by
// the operations below. A formatting state without floats holds no list at all: callers skip
// these operations then (a missing list has no boxes, a float bottom of 0 and changes no line).
class TRVFloatingDrawItems : public TRVDrawLines {
public:
    TRVFloatingDrawItems() { FOwnsItems = false; }
    ~TRVFloatingDrawItems() override;
    String ClassName() const override { return u"TRVFloatingDrawItems"; }

    // The entry at Index as a floating draw item (null when it is none).
    TRVFloatingDrawLineInfo* GetFloating(Integer Index) const;

    // FillFloatingCrossingY with the Top of Source's draw item DItemNo.
    void FillFloatingAboveDrawItem(Integer DItemNo, const TRVDrawLines* Source);
    // Walking back over Source from DItemNo - 1, inserts at the front every floating draw item
    // whose FloatBottom >= Y - 1 (within the tolerance); stops after testing the first line
    // start whose FloatingAboveUsed is clear.
    void FillFloatingCrossingY(TRVCoord Y, Integer DItemNo, const TRVDrawLines* Source);
    // Takes out (without freeing) every entry with Y > FloatBottom + 0.001.
    void RemoveNonOverlapping(TRVCoord Y);
    // The same test; sets the entry's mark in Marks (one per entry) to 0 instead.
    void MarkNonOverlapping(TRVCoord Y, TRVIntegerList* Marks) const;
    // The greatest FloatBottom of the entries, starting from 0 (never negative).
    TRVCoord GetFloatBottom() const;
    // True when an entry of the given side exists (with a non-zero mark when Marks is given).
    bool HasFloatType(const TRVIntegerList* Marks, TRVDItemFloatingType FloatType) const;
    // Narrows or moves down a line so that it passes the boxes. MinLeftIndent and MaxRightSide:
    // the line's edges without floats; LeftIndent and LineWidth: the line proposed by the caller
    // (replaced by the result); Y: the line's top (moved below boxes when needed); MinWidth: the
    // narrowest acceptable line. With AllowDelete false, boxes that end above the line are only
    // ignored, not taken out. ClearLeft/ClearRight: start below the boxes of that side, except
    // those in ClearIgnore (a list of draw-item pointers; null: none).
    void AdjustLineSize(TRVCoord MinLeftIndent, TRVCoord MinWidth, TRVCoord MaxRightSide, TRVCoord& Y,
        TRVCoord& LeftIndent, TRVCoord& LineWidth, bool AllowDelete, bool ClearLeft, bool ClearRight,
        const rtl::TList* ClearIgnore);
};
