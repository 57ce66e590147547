// Registering many list markers that an operation inserts into the paragraphs of a range, from
// the last paragraph back to the first (the list operation of the editor).
//
// A marker joins its document's marker list after the nearest earlier marker, which
// AddMarkerInList finds by walking back through the items before it (into the documents items
// hold). Inserted from the last paragraph back, each new marker would walk back through every
// paragraph not yet changed, to the start of the range and beyond: quadratic in the
// paragraphs. While the paragraphs are changed from the last one back, the items before the
// one being changed are still those of the start, so one scan of the range made at the start
// tells where each walk may begin: at the nearest earlier item of the range that is a marker or
// holds documents (which may hold markers); with none, the answer is the one found once for the
// items before the range.
//
// TRVMarkerSearchScope makes that scan and serves AddMarkerInList of its document for markers
// registered inside the range while it lives. It is right only while nothing before the item
// being registered changes, which the owner of the scope guarantees. The walk goes from one
// such item of the range to the next earlier one (WalkStart of it), searching the documents of
// those that hold documents, so the other items of the range are never visited again.
//
// An RVF read appends items one by one and registers each marker as it comes: a scope made
// without a last item grows with the read (Appended), so that a marker's walk back to the one
// before it passes over the paragraphs' text and tables' cells between them only once in the
// whole read, not once for every later marker that has to pass them.
#pragma once

#include <functional>
#include <vector>

#include "foundation/fmxRVTypes.h"

class TCustomRVData;
class TCustomRVItemInfo;

class TRVMarkerSearchScope {
public:
    TRVMarkerSearchScope(TCustomRVData* Data, Integer FirstItemNo, Integer LastItemNo);
    // A scope that covers no item yet and grows by the items appended at its end from
    // FirstItemNo on (each told with Appended once it is in the document, before it registers).
    TRVMarkerSearchScope(TCustomRVData* Data, Integer FirstItemNo);
    ~TRVMarkerSearchScope();
    TRVMarkerSearchScope(const TRVMarkerSearchScope&) = delete;
    TRVMarkerSearchScope& operator=(const TRVMarkerSearchScope&) = delete;

    // The scope serving Data now (the innermost one), or null.
    static TRVMarkerSearchScope* For(const TCustomRVData* Data);
    // Whether a marker at ItemNo is registered through this scope.
    bool Covers(Integer ItemNo) const { return ItemNo >= FFirst && ItemNo <= FLast; }
    // Where the backward walk for a marker at ItemNo begins: the nearest earlier item of the
    // range that is a marker or holds documents, -1 when there is none (then BeforeRange
    // answers).
    Integer WalkStart(Integer ItemNo) const;
    // A growing scope: Item is now at ItemNo. DocumentsHoldMarkers false says that the documents
    // Item holds (if any) hold no marker, so the walks pass over it. An item that is not the next
    // one after the range ends the scope's help (it covers nothing from then on).
    void Appended(Integer ItemNo, TCustomRVItemInfo* Item, bool DocumentsHoldMarkers);
    // The walk's answer for the items before the range, found once.
    template <class F>
    TCustomRVItemInfo* BeforeRange(F&& Find) {
        if (!FBeforeKnown) {
            FBefore = Find(FFirst - 1);
            FBeforeKnown = true;
        }
        return FBefore;
    }

private:
    TCustomRVData* FData;
    Integer FFirst, FLast;
    std::vector<Integer> FWalkStart;  // per item of a fixed range
    bool FGrowing = false;
    std::vector<Integer> FHolders;    // growing: the markers and items holding documents, ascending
    bool FStopped = false;            // growing: an item came out of order, the scope covers nothing
    TCustomRVItemInfo* FBefore = nullptr;
    bool FBeforeKnown = false;
    TRVMarkerSearchScope* FOuter;
};

// The last item in document order of the documents that Item holds (its first document is the
// earliest, each document's last item the latest) for which IsOfClass is true, searching into
// the documents of the items of those documents too; null when there is none. The items before
// Item are not searched.
TCustomRVItemInfo* RVFindLastItemOfClassIn(TCustomRVItemInfo* Item,
    const std::function<bool(const TCustomRVItemInfo*)>& IsOfClass);
