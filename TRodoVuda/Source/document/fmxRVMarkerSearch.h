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
// being registered changes, which the owner of the scope guarantees.
#pragma once

#include <vector>

#include "foundation/fmxRVTypes.h"

class TCustomRVData;
class TCustomRVItemInfo;

class TRVMarkerSearchScope {
public:
    TRVMarkerSearchScope(TCustomRVData* Data, Integer FirstItemNo, Integer LastItemNo);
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
    Integer WalkStart(Integer ItemNo) const { return FWalkStart[static_cast<size_t>(ItemNo - FFirst)]; }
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
    std::vector<Integer> FWalkStart;
    TCustomRVItemInfo* FBefore = nullptr;
    bool FBeforeKnown = false;
    TRVMarkerSearchScope* FOuter;
};
