// Small helpers shared by the editing units (private to editing's .cpp files): item tests, index
// checks, the coordinate tolerance and the width rule of reformatting, the state-flag scope and
// the appending of undo records. Each .cpp that uses them says `using namespace rvedit;`.
#pragma once

#include <cmath>
#include <memory>

#include "document/fmxRVItemFuncs.h"
#include "editing/fmxRVUndo.h"

namespace rvedit {

// Two coordinates closer than this are equal.
inline constexpr TRVCoord kCoordTolerance = 0.001f;

// Item tests (with IsTextItem, fmxRVItemFuncs.h); a null item is none of these.
inline bool IsFullWidth(const TCustomRVItemInfo* Item) { return Item && Item->GetBoolValue(rvbpFullWidth); }

inline bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A draw item of D (the test for an item of a document is IsValidItemNo, fmxRVItemFuncs.h).
inline bool ValidDrawItem(TCustomRVFormattedData& D, Integer DrawItemNo) {
    return D.DrawItems && DrawItemNo >= 0 && DrawItemNo < D.DrawItems->Count();
}

// A width that changed from Before to After calls for formatting the whole document: it changed
// at all, and either it was at least the document width (DocWidth) or it is more now.
inline bool WidthChangeNeedsFullFormat(TRVCoord Before, TRVCoord After, TRVCoord DocWidth) {
    return std::fabs(After - Before) > kCoordTolerance &&
           (After > DocWidth + kCoordTolerance || Before >= DocWidth - kCoordTolerance);
}

// Sets a state flag of a document for a scope and removes it when the scope ends, also by an
// exception. Nothing happens without a document or when not Active.
class TRVStateFlagScope {
public:
    TRVStateFlagScope(TCustomRVData* AData, TRVState AFlag, bool Active = true)
        : FData(Active ? AData : nullptr), FFlag(AFlag) {
        if (FData) FData->State.Include(FFlag);
    }
    ~TRVStateFlagScope() {
        if (FData) FData->State.Exclude(FFlag);
    }
    TRVStateFlagScope(const TRVStateFlagScope&) = delete;
    TRVStateFlagScope& operator=(const TRVStateFlagScope&) = delete;

private:
    TCustomRVData* FData;
    TRVState FFlag;
};

// The list and sequence state collected before list markers or sequence items leave or change,
// for renumbering afterwards; the lists are freed on every path. TData is the editing document
// data (TRVEditRVData).
struct TRVRenumberState {
    Integer FirstItemNo = -1, LastMarkerIndex = -1, LastSeqIndex = -1;
    std::unique_ptr<TRVIntegerList> ListNos;
    std::unique_ptr<TRVStringList> SeqNames;
    bool Collected = false;
    // Deleting: the items StartNo..EndNo are about to go.
    template <class TData>
    void Collect(TData& R, Integer StartNo, Integer EndNo, bool Deleting) {
        TRVIntegerList* listNos = nullptr;
        TRVStringList* seqNames = nullptr;
        R.PrepareForUpdateRangeAfterMarkersOrSeq(StartNo, EndNo, Deleting, FirstItemNo, LastMarkerIndex,
            LastSeqIndex, listNos, seqNames);
        ListNos.reset(listNos);
        SeqNames.reset(seqNames);
        Collected = true;
    }
    // Renumbers from FromItemNo (the collected first item when -1) after an edit that added
    // ItemsAdded items (negative: removed), so that redoing the edit lays the range out too.
    template <class TData>
    void Update(TData& R, Integer FromItemNo = -1, Integer ItemsAdded = 0) {
        if (Collected)
            R.UpdateAfterMarkersOrSeq_(FromItemNo < 0 ? FirstItemNo : FromItemNo, LastMarkerIndex, LastSeqIndex,
                ListNos.get(), SeqNames.get(), ItemsAdded);
    }
};

[[noreturn]] inline void RaiseUndoError() { throw rtl::Exception(rvmsg::UndoError); }

// Appends Record to List (taking it); when the list refuses, the record is freed and the error
// passes on, with the document untouched.
template <class T>
T* Append(TRVUndoList* List, std::unique_ptr<T> Record, rtl::TObject* Editor) {
    T* r = Record.get();
    List->AddInfo(r, Editor);
    Record.release();
    return r;
}

}  // namespace rvedit
