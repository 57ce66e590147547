// Sequence fields (kind -202): labels whose text is their number among the fields of the same
// sequence name in the whole document, in decimal, alphabetic or Roman form, optionally wrapped
// in a format pattern; and TRVSeqList, the ordered list of a document's sequence fields over
// which the numbers are computed. Notes, sidenotes and text boxes are sequence fields with
// reserved names and derive from TRVSeqItemInfo.
#pragma once

#include <limits>

#include "document/fmxRVLabelItem.h"
#include "rtl/Classes.h"

class TRVSeqList;

// Numbering styles of sequence fields: TRVSeqType (style/fmxRVStyle.h, which numbers notes too).

// Numbered properties of sequence fields. The integer and string numbers 300 and 301 name
// different properties.
inline constexpr Integer rvepSeqStartFrom = 300;
inline constexpr Integer rvepSeqReset = 301;
inline constexpr Integer rvepSeqNumberType = 302;
inline constexpr Integer rvespSeqName = 300;
inline constexpr Integer rvespSeqFormatString = 301;

// The name of a sequence created without one.
inline constexpr char16_t RVDefaultSeqName[] = u"trodovuda";

// The number string of N: decimal digits, letters (A..Z, AA, AB ...), or Roman numerals, in
// upper or lower case. Alphabetic and Roman forms of 0 or less are decimal; an unknown type
// gives an empty string.
TRVUnicodeString RVGetSeqNumberString(Integer N, TRVSeqType NumberType);

class TRVSeqItemInfo : public TRVLabelItemInfo {
public:
    // Create: no name, no text, text style 0 (the factory's constructor).
    explicit TRVSeqItemInfo(TCustomRVData* RVData);
    // CreateEx: an empty name becomes "trodovuda".
    TRVSeqItemInfo(TCustomRVData* RVData, const TRVUnicodeString& ASeqName, TRVSeqType ANumberType,
        Integer ATextStyleNo, Integer AStartFrom, bool AReset);
    RV_ITEM_CLASS(TRVSeqItemInfo)
    TRVSeqItemInfo* AsSeqItem() override { return this; }

    // The number given by TRVSeqList::RecalcCounters.
    Integer Counter = 0;
    // The number of this field when Reset is set.
    Integer StartFrom = 0;
    bool Reset = false;
    // Fields of one name (compared without regard to case) are numbered together.
    TRVUnicodeString SeqName;
    // A pattern with one string argument applied to the number string; empty: the bare number.
    TRVUnicodeString FormatString;

    // The read and write accessors of NumberType (notes take the type from the style sheet).
    virtual TRVSeqType GetNumberType() const { return FNumberType; }
    virtual void SetNumberType(TRVSeqType Value) { FNumberType = Value; }
    TRVSeqType NumberType() const { return GetNumberType(); }

    // The text for number ACounter: the number string, formatted with FormatString when given
    // (a pattern that cannot be expanded with one string argument shows as its raw text).
    virtual TRVUnicodeString GetDisplayString(TRVSeqList* List, Integer ACounter);
    // Text := the display string of Counter; the label is measured again.
    virtual void CalcDisplayString(TRVSeqList* List);
    // The index of this field in List (-1 for no list or when absent); the cached index is
    // checked before it is used.
    Integer GetIndexInList(TRVSeqList* List);
    Integer CachedIndexInList() const { return FCachedIndexInList; }
    void SetCachedIndexInList(Integer Value) { FCachedIndexInList = Value; }

    void Assign(const rtl::TPersistent* Source) override;
    // Leaves (and re-enters) the document's sequence, marker and print-field lists.
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;

    // 300 StartFrom, 301 Reset, 302 NumberType (integers); 300 SeqName, 301 FormatString
    // (strings); the text (string 200) cannot be set.
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) override;
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value) override;
    bool GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) override;
    bool SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value) override;
    TRVReformatType GetExtraIntPropertyReformat(Integer Prop) const override;
    TRVReformatType GetExtraStrPropertyReformat(Integer Prop) const override;

    // RVF: name, number type, reset, start, the four label lines, item name, format string; the
    // text is not stored.
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;
    bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType, Integer LineNo,
        Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
        bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) override;

    // RTF: a SEQ field with the current text as its result. DOCX: a w:fldSimple around the run.
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void SaveOOXMLBeforeRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;
    void SaveOOXMLAfterRun(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
        TRVDocXSavingData* SavingData, bool HiddenParent) override;

    // The switches of the field instruction: " \* WORD" for the number type (empty for decimal)
    // and " \r N" for a reset, each backslash written Backslash times.
    TRVAnsiString GetNumberTypeSwitch(Integer Backslashes) const;
    TRVAnsiString GetResetSwitch(Integer Backslashes) const;

protected:
    TRVSeqType FNumberType = rvseqDecimal;
    Integer FCachedIndexInList = -1;
};

// The sequence fields of one document tree in document order (references; the list owns
// nothing).
class TRVSeqList : public rtl::TList {
public:
    String ClassName() const override { return u"TRVSeqList"; }
    TRVSeqItemInfo* GetItem(Integer Index) const { return static_cast<TRVSeqItemInfo*>(Get(Index)); }
    // Inserts InsertMe right after AfterMe (first when AfterMe is null or not in the list), sets
    // its cached index and answers that index.
    Integer InsertAfter(TRVSeqItemInfo* InsertMe, TRVSeqItemInfo* AfterMe);
    // Numbers the fields from index StartFrom to the end: the name of the field at StartFrom
    // only, or every name (ForAllNames). A reset field takes its StartFrom, any other the number
    // of the nearest earlier field of its name plus 1 (1 when there is none). Nothing happens
    // for an index outside the list. ARVStyle is not used.
    void RecalcCounters(Integer StartFrom, TRVStyle* ARVStyle, bool ForAllNames);
    // Numbers the fields of name Name from the first of them at index StartFrom or later (the
    // field at StartFrom may have another name: a field of Name was removed there).
    void RecalcCountersOf(const TRVUnicodeString& Name, Integer StartFrom, TRVStyle* ARVStyle);
    // The display string of every field from its counter, counters untouched.
    void RecalcDisplayStrings(TRVStyle* ARVStyle);

    // Batch removal, for deleting many fields at once in linear time. While a batch is open a
    // removal only blanks the field's entry, and renumbering requests are put off; closing the
    // outermost batch drops the blanks in one pass (mending the cached indices) and renumbers
    // once: a single removal the way a removal outside a batch does (the fields of the removed
    // one's name), more than one every name from the lowest index touched. Batches nest. While one is open
    // the list holds blank entries: only the removal operations, InsertAfter and the renumbering
    // requests may be used.
    void BeginRemoval() { ++FRemovalLevel; }
    // Blanks Item's entry (found through its checked cached index, else by a search) and clears
    // its cached index; false when the list does not hold Item.
    bool RemoveInBatch(TRVSeqItemInfo* Item);
    // Closes a batch. Compacting never fails; when the renumbering fails the list is still
    // compact and the failure propagates.
    void EndRemoval(TRVStyle* ARVStyle);
    bool Removing() const { return FRemovalLevel > 0; }

private:
    void Compact();

    Integer FRemovalLevel = 0;
    // Of the open batch: removals so far, the lowest index touched (removed or asked to be
    // renumbered; the largest Integer for none), and whether a renumbering of every name was asked.
    Integer FRemoved = 0;
    TRVUnicodeString FRemovedName;  // of the first removal
    Integer FLowIndex = std::numeric_limits<Integer>::max();
    bool FRecalcAll = false;
    bool FRedisplay = false;
};

// Start-up and shutdown of the unit: registers the sequence field with the item factory (-202).
void fmxRVSeqItemInitialization();
void fmxRVSeqItemFinalization();
