// The printable copy of a table cell, paginated page by page while its table is split across
// pages (see fmxPtRVData.h).
#include <algorithm>

#include "document/fmxRVNote.h"
#include "printing/fmxPtRVData.h"

// Splits a cell's drawn lines over pages on demand: each FormatNextPage call fills one more page
// from where the last one stopped, until Finished. The position (DrawItemNo, StartAt, StartY, Y,
// Splitting) lives in the object, and PrevPageInfo keeps it as it was before the newest page, so
// that UnformatLastPage can take back that page with its footnotes. MeasureFirstPage may make the
// first page as a trial; FMeasured then records the conditions it was made under, and
// TakeMeasuredFirstPage either adopts that page or discards it.
bool TCellPtblRVData::Finished() const {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    return count == 0 || DrawItemNo >= count;
}

// Returns false and changes nothing when no lines are left. AMaxHeight goes on by reference, and
// MeasureFirstPage reads it afterwards as the room that remains.
bool TCellPtblRVData::FormatNextPage(TRVCoord& AMaxHeight, TRVNoteListOwner& FootnoteRVDataList,
    bool FootnotesChangeHeight, TRVCoord MinLineWidth) {
    if (Finished()) return false;
    if (!Pages) {
        Pages = std::make_unique<TRVPageCollection>();
        CurPageNo = 0;
    }
    // Saved before the base method moves the position; saved later, an undo would return to the
    // end of the page it takes back. Only one level is kept.
    PrevPageInfo.PageFormatFields() = PageFormatFields();
    PrevPageInfo.PagesCount = Pages->Count();
    TCustomMultiPagePtblRVData::FormatNextPage(DrawItemNo, StartAt, StartY, Y, Splitting, AMaxHeight,
        FootnoteRVDataList, FootnotesChangeHeight, MinLineWidth);
    ++CurPageNo;
    return true;
}

void TCellPtblRVData::RemoveFootnotes(Integer From, bool All, bool UndoLast, TRVNoteListOwner& FootnoteRVDataList,
    TRVCoord& ReleasedHeight, bool FootnotesChangeHeight) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) return;
    Integer last = All ? count - 1 : (Splitting ? DrawItemNo : DrawItemNo - 1);
    last = std::min(last, count - 1);
    const Integer first = All ? 0 : std::max(From, 0);
    for (Integer j = first; j <= last; ++j) {
        TRVDrawLineInfo* d = DrawItems->Get(j);
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
            // A page that began inside the item (its parts before go on from earlier pages, or
            // it was moved to start there) gives back the item's part on it only, whether the
            // item goes on or ends on the page; an item that began on the page gives back all.
            if (UndoLast && j == first && PrevPageInfo.Splitting)
                m->UnformatLastPage(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
            else
                m->ResetPages(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
        }
        if (!FootnoteRVDataList || IgnoreFootnotes()) continue;
        auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo));
        if (!fn) continue;
        RVReleaseListedFootnote(FootnoteRVDataList, fn, ReleasedHeight, FootnotesChangeHeight,
                                GetNoteSeparatorHeight());
    }
}

void TCellPtblRVData::UnformatLastPage(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeight,
    bool FootnotesChangeHeight) {
    if (!Pages) return;
    // Taking back the only page leaves the cell unpaginated, so this is a full reset.
    if (CurPageNo <= 1) {
        ResetPages(FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight, false);
        return;
    }
    // Must precede the restore below: RemoveFootnotes takes the end of its range from the current
    // DrawItemNo and Splitting.
    RemoveFootnotes(PrevPageInfo.DrawItemNo, false, true, FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
    PageFormatFields() = PrevPageInfo.PageFormatFields();
    Pages->Truncate(PrevPageInfo.PagesCount);
    --CurPageNo;
}

void TCellPtblRVData::ResetPages(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeight,
    bool FootnotesChangeHeight, bool InHeader) {
    // Runs before the position is zeroed, because with DrawItemNo 0 and no Splitting the range
    // would be empty. InHeader releases the notes of all lines, even when the cell has no pages.
    if (Pages || InHeader) RemoveFootnotes(0, InHeader, false, FootnoteRVDataList, ReleasedHeight, FootnotesChangeHeight);
    Pages.reset();
    DrawItemNo = 0;
    StartAt = StartY = Y = EndAt = 0;
    Splitting = false;
    CurPageNo = 0;
    PrevPageInfo = TRVPageFormatSaveRec{};
    FMeasured.reset();
}

// Formats the first page to learn how much room it leaves in AMaxHeight and which notes it brings,
// appending those to Placed. A repeated call with the same room, flag and presence of a list is
// answered from FMeasured.
void TCellPtblRVData::MeasureFirstPage(TRVCoord& AMaxHeight, TRVNoteListOwner& FootnoteRVDataList,
    bool FootnotesChangeHeight, TRVCoord MinLineWidth, std::vector<TRVFootnotePtblRVData*>& Placed) {
    const bool hadList = static_cast<bool>(FootnoteRVDataList);
    if (FMeasured && FMeasured->Room == AMaxHeight && FMeasured->ChangeHeight == FootnotesChangeHeight &&
        FMeasured->HadList == hadList) {
        AMaxHeight = FMeasured->RoomAfter;
        Placed.insert(Placed.end(), FMeasured->Notes.begin(), FMeasured->Notes.end());
        return;
    }
    // Drops a trial made under other conditions, pages included, so that the cell counts as fresh
    // below.
    DropMeasuredFirstPage(FootnoteRVDataList);
    const bool fresh = !Pages;
    const TRVCoord room = AMaxHeight;
    const Integer listed = hadList ? FootnoteRVDataList->Count() : 0;
    FormatNextPage(AMaxHeight, FootnoteRVDataList, FootnotesChangeHeight, MinLineWidth);
    std::vector<TRVFootnotePtblRVData*> notes;
    if (TRVFootnoteRefList* refs = FootnoteRVDataList.As<TRVFootnoteRefList>())
        for (Integer j = listed; j < refs->Count(); ++j) notes.push_back(refs->Get(j));
    Placed.insert(Placed.end(), notes.begin(), notes.end());
    // The notes leave the list again: the row is only measured (the room they took stays taken).
    TRVCoord unused = 0;
    if (!fresh) {
        // A cell that had pages measured a later page: nothing to keep.
        ResetPages(FootnoteRVDataList, unused, false, false);
        return;
    }
    for (TRVFootnotePtblRVData* n : notes)
        if (n) RVReleaseListedFootnote(FootnoteRVDataList, n->Footnote, unused, false, 0);
    FMeasured = std::make_unique<TMeasuredPage>();
    FMeasured->Room = room;
    FMeasured->RoomAfter = AMaxHeight;
    FMeasured->ChangeHeight = FootnotesChangeHeight;
    FMeasured->HadList = hadList;
    FMeasured->Notes = std::move(notes);
}

// True means that the first page already exists and must not be formatted again. The room has to
// match exactly, as the line breaks between pages depend on it.
bool TCellPtblRVData::TakeMeasuredFirstPage(TRVCoord AMaxHeight, TRVNoteListOwner& FootnoteRVDataList,
    bool FootnotesChangeHeight) {
    if (!FMeasured) return false;
    if (FMeasured->Room != AMaxHeight || FMeasured->ChangeHeight != FootnotesChangeHeight ||
        FMeasured->HadList != static_cast<bool>(FootnoteRVDataList)) {
        DropMeasuredFirstPage(FootnoteRVDataList);
        return false;
    }
    for (TRVFootnotePtblRVData* n : FMeasured->Notes) {
        TRVFootnoteRefList* refs = FootnoteRVDataList.Make<TRVFootnoteRefList>();
        // Measuring took these notes off the list; the check keeps a note from being listed twice.
        if (refs->IndexOf(n) < 0) refs->Add(n);
    }
    // Only the record goes; the pages stay and are now ordinary ones.
    FMeasured.reset();
    return true;
}

void TCellPtblRVData::DropMeasuredFirstPage(TRVNoteListOwner& FootnoteRVDataList) {
    if (!FMeasured) return;
    TRVCoord unused = 0;
    // ResetPages also clears FMeasured, so no stale record outlives its pages.
    ResetPages(FootnoteRVDataList, unused, false, false);
}

// PageNo counts from 1. An unpaginated cell gives its whole height, and a page outside its range
// gives 0: a cell with 2 pages has height 0 on page 3.
TRVCoord TCellPtblRVData::PageContentHeight(Integer PageNo) {
    if (!Pages || Pages->Count() == 0) return DocumentHeight;
    if (PageNo < 1 || PageNo > Pages->Count()) return 0;
    return Pages->Items(PageNo - 1)->DocumentHeight;
}

TRVFootnotePtblRVData* TCellPtblRVData::GetFootnoteRVData(TCustomRVItemInfo* Footnote) {
    auto* root = dynamic_cast<TCustomMultiPagePtblRVData*>(GetAbsoluteRootData());
    // A cell that is its own root would call itself without end, hence the test against this.
    return root && root != this ? root->GetFootnoteRVData(Footnote) : nullptr;
}

TRVCoord TCellPtblRVData::GetNoteSeparatorHeight() {
    auto* root = dynamic_cast<TCustomMultiPagePtblRVData*>(GetAbsoluteRootData());
    return root && root != this ? root->GetNoteSeparatorHeight() : 0;
}

bool TCellPtblRVData::IsLineOrderReversed() {
    auto* source = dynamic_cast<TCustomRVFormattedData*>(FSourceRVData);
    return source ? source->IsLineOrderReversed() : false;
}
