// List markers: the item that starts a list paragraph (StyleNo -11). It names a list style of the
// style sheet and a level of it, and carries its counter and the text shown for it. All markers
// of a document tree stand in document order in a TRVMarkerList, over which the numbering is
// computed. The marker measures and paints itself in the draw item of its paragraph's first line
// and writes itself to RVF, RTF, HTML and plain text.
#pragma once

#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/fmxRVItemRects.h"

class TRVMarkerList;
class TRVJustifyDrawLineInfo;
class TRVListLevel;
namespace fmx { class TBitmap; }

// The deepest level a marker can name: a level read from a file or given to the numbering is
// never taken beyond it (the display string keeps one number per level).
inline constexpr Integer RVMaxMarkerLevel = 255;

// The resource text raised when a marker is given a draw item of another kind.
inline constexpr std::string_view RVErrIncorrectMarkerDrawItem = "Incorrect drawing item type for a marker";

// The number text of Value in a list type: decimal (also for image-list counters), decimal with a
// leading zero for one digit ("07", "-03"), letters, Roman numerals, Greek letters; empty for
// types that show no number.
String RVGetMarkerNumberText(Integer Value, TRVListType ListType);
// Level Level of list style ListNo, clamped to the style's last level; null for a negative ListNo
// or Level, a ListNo that is not a list style, or a style without levels.
TRVListLevel* RVGetListLevelInfo(TRVStyle* ARVStyle, Integer ListNo, Integer Level);

// ---------------------------------------------------------------- TRVMarkerItemInfo

class TRVMarkerItemInfo : public TRVSimpleRectItemInfo {
public:
    explicit TRVMarkerItemInfo(TCustomRVData* ARVData);
    TRVMarkerItemInfo(TCustomRVData* ARVData, Integer AListNo, Integer ALevel, Integer AStartFrom, bool AReset);
    RV_ITEM_CLASS(TRVMarkerItemInfo)

    // ---- layout results (pixels of the target device)
    float FWidth = 0, FHeight = 0, FDescent = 0, FOverhang = 0, FDrawOffsY = 0;
    // The level shows text (not a picture): the marker is then placed as text is, at the line's
    // fractional position, never snapped to whole pixels (set by MeasureMarker).
    bool FShowsText = true;
    // Last known index in the marker list; -1 = none. Only a hint, checked on every use.
    Integer FCachedIndexInList = -1;

    Integer ListNo = 0;      // index of the list style; negative = no list
    Integer Level = 0;       // 0 = outermost
    Integer Counter = 1;     // computed
    bool Reset = false;      // numbering restarts here
    Integer StartFrom = 0;   // Counter of a Reset marker
    TRVUnicodeString DisplayString;  // computed
    bool NoHTMLImageSize = false;

    // ---- level
    TRVListLevel* GetLevelInfo(TRVStyle* ARVStyle) const;
    TRVListLevel* GetListLevel(TRVStyle* ARVStyle, Integer LevelNo) const;

    // ---- marker list
    Integer GetIndexInList(TRVMarkerList* List);
    // Sets DisplayString from the counters of this marker and its parents; Index is the
    // marker's position in List.
    void CalcDisplayString(TRVStyle* ARVStyle, TRVMarkerList* List, Integer Index);
    // The number that each level from 0 to this marker's own (at most RVMaxMarkerLevel) shows in
    // its text, entry k for level k: the counter of its nearest ancestor of that level (its own
    // for its level), with that marker's level for the number's type (Ancestor true), or the
    // level's start where no ancestor is of that level, with this list's level k (Ancestor
    // false). Index is the marker's position in List (or -1: no ancestors).
    struct TLevelNumber {
        Integer Number = 0;
        TRVListLevel* Level = nullptr;
        bool Ancestor = false;
    };
    std::vector<TLevelNumber> LevelNumbers(TRVStyle* ARVStyle, TRVMarkerList* List, Integer Index);

    // ---- item answers
    void Assign(const rtl::TPersistent* Source) override;
    bool GetBoolValue(TRVItemBoolProperty Prop) const override;
    bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const override;
    bool GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) override;
    bool SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) override;
    void MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) override;
    void MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) override;
    void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
    void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;

    // ---- RVF
    TRVRawByteString GetRVFHeaderTail(TCustomRVData* ARVData) override;
    bool ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings, bool& AssStyleNameUsed) override;
    Integer GetRVFExtraPropertyCount() const override;
    void SaveRVFExtraProperties(rtl::TStream* Stream) override;
    void SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
        const TRVRawByteString& Name, bool ForceSameAsPrev) override;

    // ---- measuring and painting (fmxRVMarkerDraw.cpp)
    // The common measuring routine: sizes of the picture, image or text, placed around the
    // marker position by the level's MarkerAlignment. PSaD is null on screen.
    void MeasureMarker(TRVFMXCanvas* Canvas, TCustomRVData* ARVData, TRVCoord& MarkerOffset, TRVCoord& HShift,
        bool RightToLeft, bool ForMinWidth, const TRVScreenAndDevice* PSaD, TRVCoord& DrawOffsY,
        TRVCoord& Overhang, TRVCoord& Descent, TRVCoord& Height, TRVCoord& Width);
    TRVCoord GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) override;
    // dli must be a TRVJustifyDrawLineInfo (ERodoVudaError otherwise). Unless Printing, the
    // results are also kept in the item.
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, bool Printing);
    void OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData,
        const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, TRVDocWidthChangeStates State) override;
    void DrawMarker(TRVFMXCanvas* Canvas, Integer State, const TRVScreenAndDevice* PSaD, bool Printing,
        float PixelsPerInch, bool RightToLeft, bool ForMetafile, bool DarkMode, TRVColorMode ColorMode,
        TRVDrawLineInfo* dli, TRVStyle* ARVStyle, TRVCoord Y, TRVCoord X);
    void Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
        TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) override;
    void Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const TRVScreenAndDevice* sad, TRVColorMode ColorMode,
        TCustomRVData* ARVData, TRVDrawLineInfo* dli, bool ForMetafile);
    // The same for the marker's draw item DItemNo in a formatted document.
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
        TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) override;
    bool PrintToBitmap(fmx::TBitmap* Bkgnd, TCustomRVData* ARVData, TRVDrawLineInfo* dli, TRVColorMode ColorMode,
        bool DarkMode);
    Integer GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) override;
    Integer GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) override;
    // The image of an image-list level: ImageWidth/ImageHeight in device pixels (or pixels at
    // PixelsPerInch), 16 when not positive, then as the image list adjusts them.
    void GetImageListImageSize(TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, Integer& Height, Integer& Width,
        TRVListLevel* ALevel, float PixelsPerInch) const;
    // ImageIndex, plus Counter - 1 for an image-list counter.
    Integer GetImageListIndex(TRVListLevel* ALevel) const;
    // The text a text-type level shows: the level's bullet text, or this marker's number text.
    const TRVUnicodeString& MarkerText(TRVListLevel* ALevel) const;
    float GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    float GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) override;
    TRVCoord GetLeftOverhang() override { return FOverhang; }

    // ---- output (fmxRVMarkerOutput.cpp)
    void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList, TCustomRVData* ARVData) override;
    void SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
        TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) override;
    void HTMLOpenOrCloseTags(rtl::TStream* Stream, Integer OldLevelNo, Integer NewLevelNo, TRVStyle* ARVStyle,
        TRVHTMLSavingData* SavingData);
    void SaveHTMLSpecial(rtl::TStream* Stream, TRVMarkerItemInfo* Prev, TRVStyle* ARVStyle,
        TRVHTMLSavingData* SavingData);
    TRVUnicodeString GetLICSS(TCustomRVData* ARVData, Integer ItemNo, TRVHTMLSavingData* SavingData,
        TRVBiDiMode BiDiMode, bool& UseLINoIndentClass);
    void SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVHTMLSavingData* SavingData) override;
    void GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W, TRVStyleLength& H) override;
    TRVUnicodeString AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
        TRVTextSavingData* SavingData) override;

private:
    // The location of the picture or image of a picture/image-list level for HTML (empty when
    // there is none).
    TRVUnicodeString GetHTMLImageLocation(TCustomRVData* ARVData, Integer ItemNo, TRVHTMLSavingData* SavingData,
        TRVListLevel* ALevel);
};

// TCustomRVData::AddMarkerInList for the markers at ItemNos of Data (ascending; other items are
// passed over), as each would be registered alone, in one walk over the items from the first to
// the last and one merge into the marker list.
void RVAddMarkersInList(TCustomRVData* Data, const std::vector<Integer>& ItemNos);

// Creates a marker of the class the item factory has for markers (TRVMarkerItemInfo when none
// replaced it).
TRVMarkerItemInfo* RVCreateMarkerItem(TCustomRVData* ARVData, Integer ListNo, Integer Level, Integer StartFrom,
    bool Reset);

// ---------------------------------------------------------------- TRVMarkerList

// The marker that begins paragraph ItemNo of D when its level exists in Style (Level gets that
// level); none for another item, an item number outside D, or a marker whose level is missing.
TRVMarkerItemInfo* RVParaMarkerWithLevel(TCustomRVData* D, Integer ItemNo, TRVStyle* Style, TRVListLevel*& Level);

// The markers of a document tree in document order. The list does not own the markers a
// document holds; markers it reads from a stream (the markers that precede a saved fragment)
// belong to it and are freed with it.
//
// Numbering needs, for a marker, the nearest earlier marker of its list with a smaller level (its
// parent) and the earlier markers of its list. The list keeps both for a leading run of its
// entries (the previous marker of the same list and the parent of each), so that a marker added
// at the end finds them in amortised constant time instead of walking back over the list. The
// run is cut back at the first entry that changes: by the list's own insertions and removals, and
// by RecalcCounters from the index it is given. Whoever changes the ListNo or Level of a marker
// that the list holds renumbers from that marker (RecalcCounters, or the document's
// RecalcMarker), as every numbering change needs anyway; InvalidateFrom says the same without
// renumbering.
class TRVMarkerList : public rtl::TList {
public:
    TRVMarkerList() = default;
    ~TRVMarkerList() override;
    String ClassName() const override { return u"TRVMarkerList"; }

    TRVMarkerItemInfo* GetItem(Integer Index) const { return static_cast<TRVMarkerItemInfo*>(Get(Index)); }
    // Inserts InsertMe right after AfterMe (at 0 when AfterMe is null); answers the index.
    Integer InsertAfter(TRVMarkerItemInfo* InsertMe, TRVMarkerItemInfo* AfterMe);
    // Inserts many markers in one pass: each entry goes right after the entry at its index
    // (-1: at the front), entries for the same index in the order given. The indices are those
    // of the list before the call and must not decrease; false (nothing inserted) when they do.
    // Answers through LowIndex the new index of the first marker inserted (the caller renumbers
    // from there). May be used while a batch removal is open.
    bool InsertManyAfter(const std::vector<std::pair<Integer, TRVMarkerItemInfo*>>& Entries, Integer& LowIndex);
    // The nearest marker before Index of the same list with a smaller level (Marker: the one at
    // Index when null), continuing into PrevMarkerList.
    bool FindParentMarker(Integer Index, TRVMarkerItemInfo* Marker, TRVMarkerList*& ParentList,
        Integer& ParentIndex);
    void RecalcCounters(Integer StartFrom, TRVStyle* ARVStyle, bool ForAllLists);
    void RecalcDisplayStrings(TRVStyle* ARVStyle);
    void LockRecalc();
    void UnlockRecalc(TRVStyle* ARVStyle);
    bool Locked() const { return FLockCount > 0; }
    bool NeedRecalc() const { return FNeedRecalc; }
    // The markers from Index on may have changed their list or level.
    void InvalidateFrom(Integer Index);

    // The list's changes of its entries, which keep the remembered parents right.
    Integer Add(TRVMarkerItemInfo* Item);
    void Insert(Integer Index, TRVMarkerItemInfo* Item);
    void Delete(Integer Index);
    void Put(Integer Index, TRVMarkerItemInfo* Item);
    Integer Remove(TRVMarkerItemInfo* Item);
    void Exchange(Integer Index1, Integer Index2);
    void Move(Integer CurIndex, Integer NewIndex);
    void Pack(Integer From = 0);

    // Byte form: [size,] reserved 0, count, then 17 bytes per marker (ListNo, Level, Reset,
    // StartFrom, Counter), little-endian, for the first ACount markers.
    void SaveToStream(rtl::TStream* Stream, Integer ACount, bool IncludeSize);
    // Empties the list and reads markers of that form; false (the list left empty) when the
    // counts do not fit the bytes that remain.
    bool LoadFromStream(rtl::TStream* Stream, TCustomRVData* ARVData, bool IncludeSize);
    // The byte form without the size as one RVF text line of hexadecimal digits.
    void SaveTextToStream(rtl::TStream* Stream, Integer ACount);
    bool LoadText(const TRVRawByteString& s, TCustomRVData* ARVData);
    bool LoadBinary(const TRVRawByteString& s, TCustomRVData* ARVData);

    // Removes every marker (freeing those the list owns).
    void Clear() override;

    // Batch removal, for deleting many markers at once in linear time. While a batch is open a
    // removal only blanks the marker's entry, and renumbering requests are put off; closing the
    // outermost batch drops the blanks in one pass (mending the cached indices) and renumbers
    // once, from the lowest index touched, the lists the removed markers belonged to (every list
    // when a renumbering of all was asked meanwhile). Batches nest. While one is open the list
    // holds blank entries: only the removal operations, InsertAfter and the renumbering requests
    // may be used.
    void BeginRemoval() { ++FRemovalLevel; }
    // Blanks Marker's entry (found through its checked cached index, else by a search) and
    // clears its cached index; false when the list does not hold Marker.
    bool RemoveInBatch(TRVMarkerItemInfo* Marker);
    // Closes a batch. Compacting never fails; when the renumbering fails the list is still
    // compact and the failure propagates.
    void EndRemoval(TRVStyle* ARVStyle);
    bool Removing() const { return FRemovalLevel > 0; }

    // The markers that logically precede this list (for example those stored with a pasted
    // fragment); searched for parent markers. Not owned.
    TRVMarkerList* PrevMarkerList = nullptr;

private:
    // The index of the nearest earlier marker of the same list with a smaller level, or -1.
    Integer FindParentInList(Integer Index, const TRVMarkerItemInfo* Marker);
    // Makes the remembered run cover the first Upto entries (no blank among them).
    void Extend(Integer Upto);

    // The pass of RecalcCounters from StartFrom: the markers of list L only, of every list
    // (ForAllLists), or of the lists in Lists (sorted) when given.
    void RecalcPass(Integer StartFrom, TRVStyle* ARVStyle, Integer L, bool ForAllLists,
        const std::vector<Integer>* Lists);
    void Compact();

    Integer FLockCount = 0;
    bool FNeedRecalc = false;
    // Of the open batch: its depth, the lowest index touched, the lists of the removed markers
    // (sorted, no repeats), whether every list or every display string must be recalculated.
    Integer FRemovalLevel = 0;
    Integer FLowIndex = std::numeric_limits<Integer>::max();
    std::vector<Integer> FRemovedLists;
    bool FRecalcAll = false;
    bool FRedisplay = false;
    std::vector<std::unique_ptr<TRVMarkerItemInfo>> FOwned;
    // The remembered run: for the entries before FKnown, the previous marker of the same list
    // (FPrevSame) and the parent (FParent), -1 for none. FLastOfList maps a list to its last
    // marker in the run; it is rebuilt when the run was cut back (FLastStale).
    Integer FKnown = 0;
    std::vector<Integer> FPrevSame, FParent;
    std::unordered_map<Integer, Integer> FLastOfList;
    bool FLastStale = false;
};

// A batch removal (TRVMarkerList::BeginRemoval) on the marker list of Doc's tree, open while
// the object lives, for operations that take many markers out one by one (undoing numbering over
// a long document): the list is compacted and renumbered once at the end instead of after every
// marker. Keep opens a batch on a list that the document made meanwhile (its first marker
// inserted); Close closes the batches (before the document is laid out, which reads the list),
// and the next Keep opens one again. Closing destroys a list that became empty, as a single
// removal does; it also happens when the object goes out of scope through an exception.
class TRVMarkerRemovalScope {
public:
    explicit TRVMarkerRemovalScope(TCustomRVData* Doc) : FDoc(Doc) { Keep(); }
    ~TRVMarkerRemovalScope();
    TRVMarkerRemovalScope(const TRVMarkerRemovalScope&) = delete;
    TRVMarkerRemovalScope& operator=(const TRVMarkerRemovalScope&) = delete;
    void Keep();
    void Close();

private:
    TCustomRVData* FDoc;
    TRVMarkerList* FList = nullptr;
};

// Unit start-up: the marker class becomes the factory's built-in class of -11.
void fmxRVMarkerInitialization();
