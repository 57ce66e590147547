// Page queries of paginated printable documents: whether the start of a document fits, on
// which page an item is printed, where pages start for the viewer's soft page breaks, and one
// page (or the pages from one on) saved as RVF.
#include <algorithm>

#include "document/fmxRVNote.h"
#include "printing/fmxPtRVData.h"
#include "style/fmxRVStyle.h"

// ---------------------------------------------------------------- does the start fit here

bool TCustomMultiPagePtblRVData::CanPlaceFirstPageHere(TRVCoord& Height, bool ParentIsFirstItemOnPage,
    const TRVScreenAndDevice& sad, bool ThisPageHasFootnotes, bool FootnotesChangeHeight, TRVCoord MinLineWidth) {
    // Height is a reference, so the room taken below for footnotes stays deducted for the caller,
    // even when the answer is false. ThisPageHasFootnotes is a copy, and changes to it end with
    // this call.
    const Integer count = DrawItems->Count();
    if (count == 0) return true;
    if (ParentIsFirstItemOnPage) {
        // At the top of a page: the start fits unless the document is a single line.
        for (Integer j = 1; j < count; ++j)
            if (DrawItems->Get(j)->FromNewLine) return true;
        return false;
    }
    // Keep-together is read from the source document when there is one, else from this document.
    // Reversed line order has the same effect: no break is accepted between lines or at a plain
    // paragraph start, and multi-page items are not split.
    TCustomRVData* source = GetSourceRVDataForPrinting();
    const bool together = (source ? source->KeepTogether() : KeepTogether()) || IsLineOrderReversed();
    const bool ignorePB = IgnorePageBreaks();
    TParaInfo* para = DrawItemPara(0);
    auto spaceAfter = [&](Integer k) { return SpaceAfter(k, sad, MinLineWidth); };

    // A multi-page draw item that can start here answers for the rest.
    auto splitsHere = [&](Integer k, bool& answer) {
        // Returns false when item k has no say, and the caller then goes on to fits(k). When it
        // returns true, answer holds the final result for the whole document.
        auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(k));
        if (together || !m || !m->InitSplit(sad, ignorePB, MinLineWidth)) return false;
        TRVDrawLineInfo* d = DrawItems->Get(k);
        // The item gets only the room left under its own top. With Height 500, Top 120, no extra
        // space and 10 after it, CanSplitFirst is asked about 370.
        answer = m->CanSplitFirst(Height - (d->Top + d->GetExtraSpaceBelow() + spaceAfter(k)), sad, false,
            ThisPageHasFootnotes, FootnotesChangeHeight, ignorePB, MinLineWidth);
        // This was only a trial, so the parts are dropped and no later code takes them for the
        // result of real pagination.
        m->PartsList.clear();
        return true;
    };
    auto reserveFootnotes = [&](Integer k) {
        if (!FootnotesChangeHeight || IgnoreFootnotes()) return;
        TRVDrawLineInfo* d = DrawItems->Get(k);
        if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo))) {
            if (TRVFootnotePtblRVData* n = GetFootnoteRVData(fn)) {
                // The separator is charged once, with the first note on a page that has none yet.
                // From Height 500, a 40 high note and a 6 high separator leave 454; a second note
                // of 30 then leaves 424.
                Height -= n->ReservedHeight();
                if (!ThisPageHasFootnotes) {
                    Height -= GetNoteSeparatorHeight();
                    ThisPageHasFootnotes = true;
                }
            }
        } else if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
            if (m->InitSplit(sad, ignorePB, MinLineWidth))
                m->PartsList.clear();
            else
                m->DecHeightByFootnotes(Height, ThisPageHasFootnotes);
        }
    };
    // False when draw item k (with its footnotes) does not fit.
    auto fits = [&](Integer k) {
        TRVDrawLineInfo* d = DrawItems->Get(k);
        auto bottom = [&]() { return d->Top + d->Height + d->GetExtraSpaceBelow() + spaceAfter(k); };
        // An item whose bottom exactly equals Height does not fit: 500 against 500 is refused.
        if (bottom() >= Height) return false;
        reserveFootnotes(k);
        // The test is repeated because reserveFootnotes may have lowered Height. An item ending at
        // 480 passes against 500 but fails once its note has reduced Height to 454.
        if (bottom() >= Height) return false;
        // A floating object can hang lower than the line it is anchored to, so its own bottom must
        // fit too.
        if (auto* fl = dynamic_cast<TRVFloatingDrawLineInfo*>(d); fl && fl->FloatBottom() >= Height) return false;
        return true;
    };

    bool answer = false;
    if (splitsHere(0, answer)) return answer;
    if (!fits(0)) return false;
    Integer linesDone = 0;
    // Everything before item k is known to fit at this point. At each new line the question is
    // whether a page may end just before it: if so, the start fits and the rest can go to later
    // pages.
    for (Integer k = 1; k < count; ++k) {
        TRVDrawLineInfo* d = DrawItems->Get(k);
        if (d->FromNewLine) {
            if (IsDrawItemParaStart(k)) {
                // Here para is still the paragraph that ends above this line, since it is updated
                // only further down. Its keep-with-next option is what forbids a break here.
                if (!together && !(para && para->Options().Contains(rvpaoKeepWithNext))) return true;
                // A page break before the new paragraph ends the page in any case, so it is
                // accepted even under keep-together or keep-with-next, unless page breaks are
                // ignored.
                if (!ignorePB && GetItem(d->ItemNo)->PageBreakBefore()) return true;
                // From here on the line breaks are judged by the options of the new paragraph.
                para = DrawItemPara(k);
            } else if (!together && para && !para->Options().Contains(rvpaoKeepLinesTogether) &&
                       !para->Options().Contains(rvpaoKeepWithNext) &&
                       (!para->Options().Contains(rvpaoWidowOrphanControl) || linesDone > 0)) {
                return true;
            }
            ++linesDone;
        }
        if (splitsHere(k, answer)) return answer;
        if (!fits(k)) return false;
    }
    // No permitted break was met, but every item fitted, so the whole document can stand here.
    return true;
}

// ---------------------------------------------------------------- on which page

bool TCustomMultiPagePtblRVData::GetPageNo(TCustomRVData* RVData, Integer ItemNo, Integer OffsetInItem,
    Integer& PageNo, Integer& LocalPageNo, Integer& LocalPageCount, TCustomMultiPagePtblRVData*& APtRVData) {
    // The outputs are cleared first, but a false result can still leave LocalPageNo or
    // LocalPageCount changed by the search through multi-page items. Callers should use them only
    // after true.
    PageNo = LocalPageNo = LocalPageCount = 0;
    APtRVData = nullptr;
    const bool paginated = Pages && Pages->Count() > 0;
    // The same document can be named by its printable copy or by its source, so each of these
    // identities counts as a request about this document's own items.
    if (RVData == GetRVData() || RVData == GetSourceRVData() || RVData == GetSourceRVDataForPrinting() ||
        (RVData && RVData == FSourceRVData)) {
        if (!paginated) {
            PageNo = LocalPageNo = 1;
        } else {
            Integer found = 0;
            // Pages are searched from the last to the first, so the first page starting at or
            // before the position is the right one. If pages 2 and 3 start in item 5 at offsets 1
            // and 40, offset 30 fails on page 3 and gives page 2.
            for (Integer p = Pages->Count(); p >= 1; --p) {
                const Integer dno = Pages->Items(p - 1)->StartDrawItemNo;
                if (dno < 0 || dno >= DrawItems->Count()) continue;  // a stale page record
                TRVDrawLineInfo* d = DrawItems->Get(dno);
                const Integer offs = d->Offs;
                // Offset 0 is treated as 1, so a position before an item's first character still
                // matches a page that starts with that item at offset 1.
                if (d->ItemNo < ItemNo || (d->ItemNo == ItemNo && offs <= std::max(OffsetInItem, 1))) {
                    found = p;
                    break;
                }
            }
            if (found == 0) return false;
            PageNo = LocalPageNo = found;
        }
        LocalPageCount = 1;
        APtRVData = this;
        return true;
    }
    // The item lies inside a multi-page draw item (a table cell).
    for (Integer k = 0; k < DrawItems->Count(); ++k) {
        auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(k));
        if (!m) continue;
        Integer partNo = -1;
        TCustomRVData* pt = nullptr;
        // Each multi-page item is asked in turn whether it holds the position. The one that does
        // also fills in the local page number and count, which are returned unchanged.
        if (!m->GetPartNo(RVData, ItemNo, OffsetInItem, partNo, LocalPageNo, LocalPageCount, pt)) continue;
        partNo = std::max(partNo, 0);
        APtRVData = dynamic_cast<TCustomMultiPagePtblRVData*>(pt);
        if (!paginated) {
            PageNo = 1;
            return true;
        }
        // The last page is the default, kept when no page starts at or after item k.
        PageNo = Pages->Count();
        for (Integer p = 1; p <= Pages->Count(); ++p) {
            TRVPageInfo* page = Pages->Items(p - 1);
            if (page->StartDrawItemNo == k) {
                // partNo counts from 0 and StartPart from 1. If page 3 is the first to start with
                // this item and its StartPart is 2, part 0 gives 3 + 0 - 2 + 1 = 2, the page where
                // the item began, and part 1 gives 3.
                PageNo = m->PartsList.empty() ? p : p + partNo - page->StartPart + 1;
                break;
            }
            if (page->StartDrawItemNo > k) {
                // No page starts with item k, so it lies within the page before the first one that
                // starts after it.
                PageNo = p - 1;
                break;
            }
        }
        PageNo = std::clamp(PageNo, 1, Pages->Count());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- soft page breaks

void TCustomMultiPagePtblRVData::GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem,
    Integer& ExtraData) {
    // These values mean that no position was found, and they stay for a bad page number or a stale
    // record. ExtraData remains -1 unless the page starts inside a split item.
    ItemNo = -1;
    OffsetInItem = 0;
    ExtraData = -1;
    if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return;
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    if (page->StartDrawItemNo < 0 || page->StartDrawItemNo >= DrawItems->Count()) return;
    DrawItem2Item(page->StartDrawItemNo, GetOffsBeforeDrawItem(page->StartDrawItemNo), ItemNo, OffsetInItem);
    // StartPart is 1-based, with 0 for a page that does not start with a part, hence the - 1 in
    // the index. The size check covers a parts list that has been cleared or rebuilt since
    // pagination.
    if (page->StartPart > 0)
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(page->StartDrawItemNo));
            m && page->StartPart - 1 < static_cast<Integer>(m->PartsList.size()))
            ExtraData = m->PartsList[static_cast<size_t>(page->StartPart - 1)]->GetSoftPageBreakInfo();
}

// Only a page that starts with a part of a multi-page item can have a complex break; that part
// gives the answer. A bad page number or an outdated record gives false.
bool TCustomMultiPagePtblRVData::IsComplexSoftPageBreak(Integer PageNo) {
    if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return false;
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    if (page->StartPart == 0 || page->StartDrawItemNo >= DrawItems->Count()) return false;
    auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(page->StartDrawItemNo));
    if (!m || page->StartPart - 1 >= static_cast<Integer>(m->PartsList.size())) return false;
    return m->PartsList[static_cast<size_t>(page->StartPart - 1)]->IsComplexSoftPageBreak(m);
}

void TCustomMultiPagePtblRVData::AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData) {
    if (!RVData || !Pages || PageNo < 1 || PageNo > Pages->Count()) return;
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    if (page->StartPart == 0 || page->StartDrawItemNo >= DrawItems->Count()) return;
    auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(page->StartDrawItemNo));
    if (!m || page->StartPart - 1 >= static_cast<Integer>(m->PartsList.size())) return;
    // The item is looked up in RVData by the number it has here, so RVData must number its items
    // as this document does. The range check only stops an index beyond its end.
    const Integer itemNo = m->ItemNo;
    if (itemNo < 0 || itemNo >= RVData->ItemCount()) return;
    m->PartsList[static_cast<size_t>(page->StartPart - 1)]->AssignSoftPageBreaksToItem(m, RVData->GetItem(itemNo));
}

// ---------------------------------------------------------------- saving pages

void TCustomMultiPagePtblRVData::GetRangeForSaving(TRVFSaveScope SaveScope, Integer& StartItemNo, Integer& StartOffs,
    Integer& EndItemNo, Integer& EndOffs, TRVMultiDrawItemPart*& StartPart, TRVMultiDrawItemPart*& EndPart,
    TCustomRVItemInfo*& SelectedItem) {
    if (SaveScope != rvfss_Page && SaveScope != rvfss_FromPage) {
        TCustomPrintableRVData::GetRangeForSaving(SaveScope, StartItemNo, StartOffs, EndItemNo, EndOffs, StartPart,
            EndPart, SelectedItem);
        return;
    }
    StartPart = EndPart = nullptr;
    SelectedItem = nullptr;
    // A page that does not exist (or a stale record) saves nothing.
    StartItemNo = 0;
    // An end before the start denotes an empty range, which is what the early return below leaves.
    EndItemNo = -1;
    StartOffs = EndOffs = 0;
    Integer startNo = -1, endNo = -1, part = -1;
    GetDrawItemsRange(StreamSavePage, startNo, endNo, part);
    if (startNo < 0 || endNo < startNo) return;
    if (SaveScope == rvfss_FromPage) endNo = DrawItems->Count() - 1;
    auto* firstMulti = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(startNo));
    // part is a 0-based index, and a negative value means that the page does not start inside a
    // split item.
    if (firstMulti && part >= 0 && part < static_cast<Integer>(firstMulti->PartsList.size()))
        StartPart = firstMulti->PartsList[static_cast<size_t>(part)].get();
    // StreamSavePage is 1-based, so used as an index it gives the following page. If that page
    // starts at part 2 or later of the last item, the item began on this page and only its first
    // part belongs here. When the page holds a single item, StartPart alone describes it.
    if (SaveScope == rvfss_Page && endNo != startNo && StreamSavePage < Pages->Count() &&
        Pages->Items(StreamSavePage)->StartPart > 1)
        if (auto* lastMulti = dynamic_cast<TRVMultiDrawItemInfo*>(DrawItems->Get(endNo));
            lastMulti && !lastMulti->PartsList.empty())
            EndPart = lastMulti->PartsList.front().get();
    DrawItem2Item(startNo, GetOffsBeforeDrawItem(startNo), StartItemNo, StartOffs);
    DrawItem2Item(endNo, GetOffsAfterDrawItem(endNo), EndItemNo, EndOffs);
}

namespace {

bool SavePages(TCustomMultiPagePtblRVData* D, rtl::TStream* Stream, Integer PageNo, TRVFSaveScope Scope,
    TRVColor Color, TRVBackgroundProperties* Background, TRVLayoutInfo* Layout) {
    // GetRangeForSaving takes its page from this field, so it must be set before the saving
    // starts.
    D->StreamSavePage = PageNo;
    const bool wasSaving = D->State.Contains(rvstSavingPage);
    D->State.Include(rvstSavingPage);
    // The destructor clears the flag on every way out, including an exception, but only if it was
    // clear on entry, so a nested call does not end the outer one's saving state.
    struct TRestore {
        TCustomMultiPagePtblRVData* D;
        bool Was;
        ~TRestore() {
            if (!Was) D->State.Exclude(rvstSavingPage);
        }
    } restore{D, wasSaving};
    TRVScreenAndDevice sad;
    D->InitScreenAndDevice(nullptr, sad);
    return D->SaveRVFToStreamEx(Stream, Scope, Color, Background, Layout, true, &sad);
}

}  // namespace

bool TCustomMultiPagePtblRVData::SavePageAsRVF(rtl::TStream* Stream, Integer PageNo, TRVColor Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout) {
    return SavePages(this, Stream, PageNo, rvfss_Page, Color, Background, Layout);
}

// The range runs to the last draw item, so only its beginning can be cut to a part; EndPart stays
// null in this scope.
bool TCustomMultiPagePtblRVData::SaveFromPageAsRVF(rtl::TStream* Stream, Integer FirstPageNo, TRVColor Color,
    TRVBackgroundProperties* Background, TRVLayoutInfo* Layout) {
    return SavePages(this, Stream, FirstPageNo, rvfss_FromPage, Color, Background, Layout);
}
