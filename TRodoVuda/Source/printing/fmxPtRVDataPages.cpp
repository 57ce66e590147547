// Pagination of printable documents: FormatNextPage and the page-break search (see the unit
// README for the rules, and fmxPtRVData.h).
#include <algorithm>
#include <vector>

#include "document/fmxRVNote.h"
#include "document/fmxRVPrintHooks.h"
#include "printing/fmxPtRVData.h"
#include "style/fmxRVStyle.h"

namespace {

TRVMultiDrawItemInfo* AsMulti(TRVDrawLineInfo* d) { return dynamic_cast<TRVMultiDrawItemInfo*>(d); }

}  // namespace

// ---------------------------------------------------------------- quantities

TParaInfo* TCustomMultiPagePtblRVData::DrawItemPara(Integer DItemNo) {
    TRVStyle* style = GetRVStyle();
    if (!style || style->ParaStyles()->Count() == 0) return nullptr;
    const Integer paraNo = GetItemPara(DrawItems->Get(DItemNo)->ItemNo);
    return style->ParaStyles()->Items(std::clamp(paraNo, 0, style->ParaStyles()->Count() - 1));
}

// The space before and after a paragraph counts at the paragraph's first and last line only:
// a page that starts inside a paragraph does not take the paragraph's space before again.
TRVCoord TCustomMultiPagePtblRVData::SpaceBefore(Integer DItemNo, const TRVScreenAndDevice& SaD,
    TRVCoord MinLineWidth) {
    TParaInfo* para = DrawItemPara(DItemNo);
    if (!para || !IsDrawItemParaStart(DItemNo)) return 0;
    return GetRVStyle()->GetAsDevicePixelsY(para->SpaceBefore(), SaD, MinLineWidth, false);
}

TRVCoord TCustomMultiPagePtblRVData::SpaceAfter(Integer DItemNo, const TRVScreenAndDevice& SaD,
    TRVCoord MinLineWidth) {
    TParaInfo* para = DrawItemPara(DItemNo);
    if (!para || !IsDrawItemParaEnd(DItemNo)) return 0;
    return GetRVStyle()->GetAsDevicePixelsY(para->SpaceAfter(), SaD, MinLineWidth, false);
}

TRVCoord TCustomMultiPagePtblRVData::PageTopOf(Integer b, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth) {
    TRVDrawLineInfo* d = DrawItems->Get(b);
    TRVCoord top = d->Top - d->GetExtraSpaceAbove();
    for (Integer j = b + 1; j < DrawItems->Count() && !DrawItems->Get(j)->FromNewLine; ++j) {
        TRVDrawLineInfo* e = DrawItems->Get(j);
        top = std::min(top, e->Top - e->GetExtraSpaceAbove());
    }
    // The space before a paragraph counts at the top of a page only after a page break the
    // document asks for; a paragraph that the end of a full page moves on starts right at the
    // top of the next one, as the word processors that wrote the files place it.
    if (!GetItem(d->ItemNo)->PageBreakBefore()) return top;
    return top - SpaceBefore(b, SaD, MinLineWidth);
}

TRVCoord TCustomMultiPagePtblRVData::ContentBottom(Integer k, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth) {
    if (k < 0) return 0;
    TRVCoord bottom = 0;
    bool any = false;
    for (Integer j = k; j >= 0; --j) {
        TRVDrawLineInfo* d = DrawItems->Get(j);
        const TRVCoord b = d->Top + d->Height + d->GetExtraSpaceBelow();
        if (!any || b > bottom) bottom = b;
        any = true;
        if (auto* fl = dynamic_cast<TRVFloatingDrawLineInfo*>(d)) bottom = std::max(bottom, fl->FloatBottom());
        // Floats of earlier lines reach into a line that was moved or narrowed around them.
        if (d->FromNewLine && !d->FloatingAboveUsed) break;
    }
    return bottom + SpaceAfter(k, SaD, MinLineWidth);
}

TRVCoord TCustomMultiPagePtblRVData::LineTextBottom(Integer k, Integer& LineEnd) {
    const Integer count = DrawItems->Count();
    Integer j = k;
    while (j > 0 && !DrawItems->Get(j)->FromNewLine) --j;
    const TRVDrawLineInfo* first = DrawItems->Get(j);
    TRVCoord bottom = first->Top + first->Height + first->GetExtraSpaceBelow();
    for (++j; j < count && !DrawItems->Get(j)->FromNewLine; ++j) {
        const TRVDrawLineInfo* d = DrawItems->Get(j);
        bottom = std::max(bottom, d->Top + d->Height + d->GetExtraSpaceBelow());
    }
    LineEnd = j - 1;
    return bottom;
}

TRVPageInfo* TCustomMultiPagePtblRVData::AddPage(Integer StartDrawItemNo, TRVCoord AStartY, Integer AStartPart) {
    TRVPageInfo* page = Pages->Add();
    page->StartDrawItemNo = StartDrawItemNo;
    page->StartY = AStartY;
    page->StartPart = AStartPart;
    return page;
}

void TCustomMultiPagePtblRVData::FinishPage(Integer PageNo, TRVCoord B) {
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    page->DocumentHeight = B - (page->StartPart != 0 ? page->StartY2 : page->StartY);
}

void TCustomMultiPagePtblRVData::FinishPageAfter(Integer PageNo, Integer k, const TRVScreenAndDevice& SaD,
    TRVCoord MinLineWidth) {
    FinishPage(PageNo, ContentBottom(k, SaD, MinLineWidth));
    Pages->Items(PageNo - 1)->SpaceAfterText = k < 0 ? 0 : SpaceAfter(k, SaD, MinLineWidth);
}

// Footnotes are recorded on pages of the main document only; elsewhere the list is dropped.
void TCustomMultiPagePtblRVData::RecordFootnotes(Integer PageNo, TRVNoteListOwner& FootnoteRVDataList) {
    // A note cut at the end of this page goes on to the next one only when its reference stayed
    // on the page (the page-break search may have moved the reference's line on); so do the
    // notes deferred behind it or behind a carried note that goes on.
    TRVFootnotePtblRVData* split = FSplitNote;
    FSplitNote = nullptr;
    const bool main = !IgnoreFootnotes() && IsMainPrintableDocument();
    // The next page's first draw item; a multi-page item that goes on there also has a part here.
    Integer nextStart = DrawItems->Count();
    if (PageNo < Pages->Count()) {
        const TRVPageInfo* next = Pages->Items(PageNo);
        nextStart = next->StartDrawItemNo + (next->StartPart > 1 ? 1 : 0);
    }
    std::vector<TQueuedNote> deferred;
    deferred.swap(FDeferredNotes);
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    if (main && FootnoteRVDataList) {
        page->FootnoteRVDataList = FootnoteRVDataList.Release<TRVFootnoteRefList>();
        // A note printed whole has no pages; one that goes on has a page record for each part
        // (its lines that stay, then those of each later page).
        for (Integer k = 0; k < page->FootnoteRVDataList->Count(); ++k)
            if (TRVFootnotePtblRVData* n = page->FootnoteRVDataList->Get(k); n && n != split) n->Pages.reset();
        if (split && page->FootnoteRVDataList->IndexOf(split) >= 0) {
            page->LastNotePart = FSplitNotePart;
            FNoteQueue.push_back({split, FSplitNoteCut, FSplitNoteCutItem, -1});
            split->Pages = std::make_unique<TRVPageCollection>();
            TRVPageInfo* first = split->Pages->Add();
            first->DocumentHeight = FSplitNotePart;
            TRVPageInfo* rest = split->Pages->Add();
            rest->StartDrawItemNo = FSplitNoteCutItem;
            rest->StartY = FSplitNoteCut;
            rest->DocumentHeight = split->DocumentHeight - FSplitNoteCut;
        } else if (split) {
            split->Pages.reset();
        }
    } else if (FootnoteRVDataList && !PassesFootnotesToCaller()) {
        FootnoteRVDataList.Reset();
    }
    // Otherwise the list is the page's list of the caller's document: it stays there.
    if (main) {
        for (TQueuedNote& q : deferred)
            if (q.DItemNo < nextStart) {
                q.Note->Pages.reset();
                q.DItemNo = -1;
                FNoteQueue.push_back(q);
            }
        if (page->FootnoteRVDataList || !page->Carried.empty())
            CalcFootnotesCoords(page->FootnoteRVDataList.get(), PageNo);
    }
}

bool TCustomMultiPagePtblRVData::FitNoteLines(TRVFootnotePtblRVData* Note, Integer FromItem, TRVCoord From,
    TRVCoord Room, bool ForceOne, TRVCoord& Part, TRVCoord& Cut, Integer& CutItem) {
    TRVDrawLines* lines = Note->DrawItems.get();
    const Integer n = lines ? lines->Count() : 0;
    const Integer first = std::max<Integer>(FromItem, 0);
    Part = 0;
    Cut = From;
    CutItem = n;
    // The note's lines, top and bottom: the lines that fit stay, the first that does not goes on.
    for (Integer k = first; k < n;) {
        TRVCoord top = lines->Get(k)->Top - lines->Get(k)->GetExtraSpaceAbove(), bottom = top;
        Integer e = k;
        do {
            const TRVDrawLineInfo* d = lines->Get(e);
            top = std::min(top, d->Top - d->GetExtraSpaceAbove());
            bottom = std::max(bottom, d->Top + d->Height + d->GetExtraSpaceBelow());
            ++e;
        } while (e < n && !lines->Get(e)->FromNewLine);
        // A line taller than the room is taken alone when it comes first (ForceOne): it is never
        // waited for, since no later room need be larger.
        if (RVCoordGreater(bottom - From, Room) && !(ForceOne && k == first)) {
            Cut = top;
            CutItem = k;
            return k > first;
        }
        Part = std::max<TRVCoord>(Part, bottom - From);
        k = e;
    }
    return n > first;
}

bool TCustomMultiPagePtblRVData::CanContinueFootnote(Integer DItemNo, TRVFootnotePtblRVData* Note, TRVCoord Room,
    TRVCoord& Part, TRVCoord& Cut, Integer& CutItem, bool Long, bool Force) {
    const Integer count = DrawItems->Count();
    // A note that a page can hold whole is cut only with a line after its reference's line and
    // no other reference later on that line (otherwise the line moves on with it).
    if (!Note || !Note->DrawItems) return false;
    if (!Long) {
        Integer j = DItemNo + 1;
        for (; j < count && !DrawItems->Get(j)->FromNewLine; ++j)
            if (dynamic_cast<TRVFootnoteItemInfo*>(GetItem(DrawItems->Get(j)->ItemNo))) return false;
        if (j >= count) return false;
    }
    // With Force the note prints its first line with its reference even beyond Room.
    return FitNoteLines(Note, 0, 0, Room, Force, Part, Cut, CutItem) && CutItem < Note->DrawItems->Count();
}

TRVQueuedNotesResult TCustomMultiPagePtblRVData::PlaceQueuedNotes(Integer PageNo, TRVCoord& MaxHeight,
    TRVCoord FirstLine, bool InsideItem) {
    if (FNoteQueue.empty()) return rvqnNone;
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    const TRVCoord trailing = GetNoteTrailingSpace(), band = GetNoteSeparatorHeight();
    // The notes in order while they fit in the note area (a share of the page), below the band
    // above the notes, and above the page's first line of text (FirstLine high: the heading rows
    // of a table that goes on; 0 when the page starts with an item cut to the room, or after
    // the text).
    const TRVCoord area = NoteAreaShare * MaxHeight - band - trailing;
    const TRVCoord budget = MaxHeight - band - trailing - FirstLine;
    TRVCoord room = std::min(area, budget);
    const TRVCoord height = MaxHeight;
    MaxHeight -= band;
    bool notesOnly = false;
    while (!FNoteQueue.empty()) {
        TQueuedNote& q = FNoteQueue.front();
        TRVFootnotePtblRVData* n = q.Note;
        const Integer lineCount = n->DrawItems ? n->DrawItems->Count() : 0;
        const TRVCoord rest = n->DocumentHeight - q.From;
        TRVPageInfo::TCarriedNote part;
        part.Note = n;
        part.From = q.From;
        // The lines that fit. The first note of the page takes its next line whatever its
        // height, so that every page takes some of the queue: a line taller than the room is
        // never waited for.
        TRVCoord h = 0, cut = q.From;
        Integer cutItem = lineCount;
        const bool first = page->Carried.empty();
        const bool whole = !RVCoordGreater(rest - trailing, room);
        if (!whole && !FitNoteLines(n, q.CutItem, q.From, room, first, h, cut, cutItem) && q.CutItem < lineCount)
            break;  // not one line fits below the notes before it: it comes first on the next page
        if (!whole && first && FirstLine > 0 && RVCoordGreater(h + trailing, budget)) {
            // The line taken does not leave room for the page's first line of text. A line
            // taller than the note area goes alone on a page of notes (the text goes on on the
            // next page); a shorter one waits for the next page, and the text line that needs
            // this page's room takes it. Inside an item that goes on every such line waits: the
            // item's next part needs this page.
            if (InsideItem || !RVCoordGreater(h + trailing, area)) break;
            notesOnly = true;
        }
        if (whole || cutItem >= lineCount) {
            // The rest ends here: its page is the last of the note's (0 for a note printed
            // whole). When its lines fit but not the space after its last paragraph (larger
            // than the other notes'), that space is not kept: the note ends at the top of the
            // bottom margin, as a note that goes on does.
            part.Height = whole ? rest : h + trailing;
            part.NotePage = n->Pages ? n->Pages->Count() : 0;
            page->Carried.push_back(part);
            MaxHeight -= part.Height;
            room -= part.Height;
            FNoteQueue.pop_front();
            if (notesOnly) break;
            continue;
        }
        // The note goes on: the lines that fit end the note area at the top of the bottom margin.
        if (!n->Pages) {
            n->Pages = std::make_unique<TRVPageCollection>();
            n->Pages->Add();
        }
        TRVPageInfo* last = n->Pages->Items(n->Pages->Count() - 1);
        last->DocumentHeight = h;
        TRVPageInfo* next = n->Pages->Add();
        next->StartDrawItemNo = cutItem;
        next->StartY = cut;
        next->DocumentHeight = n->DocumentHeight - cut;
        part.Height = h + trailing;
        part.NotePage = n->Pages->Count() - 1;
        part.GoesOn = true;
        page->Carried.push_back(part);
        MaxHeight -= h + trailing;
        q.From = cut;
        q.CutItem = cutItem;
        break;
    }
    if (page->Carried.empty()) {
        // Nothing of the queue here (the page's first line needs its room): no band either.
        MaxHeight = height;
        return rvqnNone;
    }
    return notesOnly ? rvqnNotesOnly : rvqnPlaced;
}

// ---------------------------------------------------------------- the page-break search

bool TCustomMultiPagePtblRVData::PageBreakSearch(bool Flag, bool Flag2, bool UseBottom, Integer& i, Integer PageNo,
    TRVCoord& StartAt, TRVCoord& StartY, TRVCoord MaxHeight, bool& Splitting, TRVNoteListOwner& FootnoteRVDataList,
    TRVCoord& MaxHeightVar, bool FootnotesChangeHeight, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth) {
    const Integer count = DrawItems->Count();
    const Integer i0 = i;
    const Integer last = std::min(i0, count - 1);
    const Integer pageStart = Pages->Items(PageNo - 1)->StartDrawItemNo;
    const TRVCoord pageBottom = StartY + MaxHeight - StartAt;
    TCustomRVData* source = GetSourceRVDataForPrinting();
    const bool keepTogether = source ? source->KeepTogether() : KeepTogether();
    const bool ignorePB = IgnorePageBreaks();
    Integer firstLineEnd = pageStart;
    while (firstLineEnd + 1 < count && !DrawItems->Get(firstLineEnd + 1)->FromNewLine) ++firstLineEnd;

    auto lineStartOf = [&](Integer j) {
        while (j > 0 && !DrawItems->Get(j)->FromNewLine) --j;
        return j;
    };

    // 1. A float on the failing line that reaches below the page takes its line along.
    if (!UseBottom && i0 > 0 && i0 - 1 > firstLineEnd) {
        const Integer ls = lineStartOf(i0 - 1);
        for (Integer j = i0 - 1; j >= ls; --j)
            if (auto* fl = dynamic_cast<TRVFloatingDrawLineInfo*>(DrawItems->Get(j)))
                if (RVCoordGreater(fl->FloatBottom(), pageBottom) && ls > pageStart) {
                    i = ls;
                    break;
                }
    }

    // 2. The break candidate, moved up over keep rules and floats.
    Integer b = i;
    TParaInfo* para = b < count ? DrawItemPara(b) : DrawItemPara(count - 1);
    for (;;) {
        if (!UseBottom) {
            Integer c = b, first = -1;
            for (;;) {
                // Going back from c, the first line start that is a break point. The walk never
                // passes the page's start, so each page's search costs at most the page.
                Integer lineStart = -1, candidate = -1;
                for (Integer k = std::min(c, count - 1); k >= 0; --k) {
                    TRVDrawLineInfo* d = DrawItems->Get(k);
                    if (!d->FromNewLine && k != pageStart) continue;
                    if (lineStart < 0) lineStart = k;
                    TParaInfo* p = DrawItemPara(k);
                    const bool paraStart = IsDrawItemParaStart(k);
                    const bool free = p && !keepTogether && !p->Options().Contains(rvpaoKeepLinesTogether) &&
                                      !p->Options().Contains(rvpaoKeepWithNext) &&
                                      (!p->Options().Contains(rvpaoWidowOrphanControl) ||
                                          (!IsDrawItemStartsTheSecondParaLine(k) && !IsDrawItemStartsTheLastParaLine(k)));
                    if (free || paraStart || k <= pageStart) {
                        candidate = k;
                        break;
                    }
                }
                if (candidate < 0) candidate = c;
                if (StartAt <= 0 && lineStart >= 0 && candidate <= pageStart) {
                    // Nothing would stay on the page.
                    b = first >= 0 ? first : lineStart;
                    break;
                }
                if (candidate != 0 && (StartAt > 0 || candidate > pageStart)) {
                    para = DrawItemPara(candidate - 1);
                    if (IsDrawItemParaStart(candidate) &&
                        (keepTogether || (para && para->Options().Contains(rvpaoKeepWithNext)))) {
                        if (!ignorePB && GetItem(DrawItems->Get(candidate)->ItemNo)->PageBreakBefore()) {
                            b = candidate;
                            break;
                        }
                        if (first < 0) first = candidate;
                        c = candidate - 1;
                        continue;
                    }
                }
                b = candidate;
                break;
            }
        }
        if (b >= count && !UseBottom) break;
        // The topmost draw item of b's line, and floats above it that must move with it (after
        // the last line: floats reaching below the page bottom).
        Integer t = std::min(b, count);
        for (Integer j = b + 1; j < count && !DrawItems->Get(j)->FromNewLine; ++j)
            if (RVCoordGreater(DrawItems->Get(t)->Top, DrawItems->Get(j)->Top)) t = j;
        const Integer f = DrawItems->FindFirstFloatingAboveDrawItem(t, firstLineEnd + 1,
            UseBottom ? StartY + MaxHeight - StartAt + 1 : 0, UseBottom);
        if (f >= 0 && f < b) {
            UseBottom = false;
            b = f;
            if (b == 0) break;
            para = DrawItemPara(b - 1);
            continue;
        }
        break;
    }

    // 3. Never an empty page: the page keeps at least its first line. When the next line goes
    // on inside the paragraph, the break goes at the next paragraph start, so that no line is
    // split between two pages.
    if (!UseBottom && (StartAt <= 0 || !CanLeavePageStartEmpty()) && b <= pageStart) {
        Integer n = b + 1;
        while (n < count && !DrawItems->Get(n)->FromNewLine) ++n;
        b = n;
        if (n < i0 && !IsDrawItemParaStart(n))
            for (Integer p = n + 1; p <= i0 && p < count; ++p)
                if (IsDrawItemParaStart(p)) {
                    b = p;
                    break;
                }
    }

    // 4. The draw items leaving the page give back their footnotes and parts.
    for (Integer j = last; j >= b && j >= 0; --j) {
        TRVDrawLineInfo* d = DrawItems->Get(j);
        TRVMultiDrawItemInfo* m = AsMulti(d);
        if (FootnoteRVDataList && !IgnoreFootnotes()) {
            if (!(Flag2 && j == i0))
                if (auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(GetItem(d->ItemNo))) {
                    // The note leaves the page with its reference. A document paginated for
                    // a caller that goes on measuring with the room (a table cell, whose row
                    // takes the room its notes leave) gets the note's room back, so that the
                    // row is not shortened for a note printed with a later page; on the main
                    // document's pages the page ends at b and the room is not used again.
                    const bool giveBack = FootnotesChangeHeight && PassesFootnotesToCaller();
                    TRVCoord unchanged = 0;
                    RVReleaseListedFootnote(FootnoteRVDataList, fn, giveBack ? MaxHeightVar : unchanged, giveBack,
                        GetNoteSeparatorHeight());
                }
            if (m && !(b == i0 && Flag && j == i0)) m->ResetPages(FootnoteRVDataList, MaxHeightVar, FootnotesChangeHeight);
        } else if (m && b != i0) {
            m->ResetPages(FootnoteRVDataList, MaxHeightVar, FootnotesChangeHeight);
        }
    }

    // 5. The next page starts at b.
    if (b != count && (b != i0 || !Flag)) {
        StartY = PageTopOf(b, SaD, MinLineWidth);
        AddPage(b, StartY, 0);
        RecordFootnotes(PageNo, FootnoteRVDataList);
        StartAt = GetNextStartAt();
        FinishPageAfter(PageNo, b - 1, SaD, MinLineWidth);
        Splitting = false;
        if (Flag) {
            if (TRVMultiDrawItemInfo* m = i0 < count ? AsMulti(DrawItems->Get(i0)) : nullptr) m->PartsList.clear();
            DoFormatting(PageNo, rvpsProceeding);
        }
    }
    i = b;
    return b != i0;
}

// ---------------------------------------------------------------- one page

void TCustomMultiPagePtblRVData::FormatNextPage(Integer& i, TRVCoord& StartAt, TRVCoord& StartY, TRVCoord& Y,
    bool& Splitting, TRVCoord& MaxHeight, TRVNoteListOwner& FootnoteRVDataList, bool FootnotesChangeHeight,
    TRVCoord MinLineWidth) {
    // 1.-3.
    const Integer count = DrawItems->Count();
    if (count == 0 || ItemCount() == 0) return;
    const bool ignorePB = IgnorePageBreaks();
    TRVScreenAndDevice sad;
    InitScreenAndDevice(nullptr, sad);
    if (Pages->Count() == 0) {
        AddPage(0, 0, 0);
        StartY = 0;
        i = 0;
        StartAt = GetStartAt();
        Splitting = false;
    }
    const Integer pageNo = Pages->Count();
    auto pageRec = [&]() { return Pages->Items(pageNo - 1); };
    const Integer pageStart = pageRec()->StartDrawItemNo;
    // The page's height before anything was reserved on it (a call for the same page, as the
    // split of a multi-page item makes, keeps it).
    const bool pageFirstCall = FPageHeightOf != pageNo;
    if (pageFirstCall) {
        FPageHeightOf = pageNo;
        FPageHeight = MaxHeight;
    }
    const TRVCoord pageHeight = FPageHeight;
    // The notes carried over from earlier pages come first in this page's note area: their room
    // and the band above the notes are reserved at once. While one of them goes on, the notes
    // referenced on this page wait behind it. They are placed when the page is begun: a later
    // call for the same page (a multi-page item starting its parts there) finds its text placed
    // in the room they left, and notes that waited for the page's first line wait on.
    const bool mainNotes = FootnotesChangeHeight && IsMainPrintableDocument() && !IgnoreFootnotes();
    if (mainNotes && pageFirstCall && pageRec()->Carried.empty() && !FNoteQueue.empty()) {
        // The room the page's first line of text needs below its top (none when the page starts
        // with an item that is cut to the room, a table; inside a multi-page item that goes on,
        // what it draws again on top of its part).
        TRVCoord firstLineRoom = 0;
        const bool insideItem = Splitting && i < count && i == pageStart;
        if (!Splitting && i < count && i == pageStart && !AsMulti(DrawItems->Get(i))) {
            TRVCoord bottom = 0;
            for (Integer j = i; j < count && (j == i || !DrawItems->Get(j)->FromNewLine); ++j) {
                const TRVDrawLineInfo* d = DrawItems->Get(j);
                bottom = std::max(bottom, d->Top + d->Height + d->GetExtraSpaceBelow());
            }
            firstLineRoom = std::max<TRVCoord>(bottom - StartY + StartAt, 0);
        } else if (insideItem) {
            // An item that goes on here draws again on top of its part what it repeats (a
            // table's heading rows), and keeps below it the first line of what goes on (a table's
            // continuing cells): that takes its room whatever the notes leave, so the notes leave it.
            if (TRVMultiDrawItemInfo* m = AsMulti(DrawItems->Get(i)))
                firstLineRoom = m->ContinuedPartLeastHeight(MinLineWidth);
        }
        if (PlaceQueuedNotes(pageNo, MaxHeight, firstLineRoom, insideItem) == rvqnNotesOnly) {
            // A note line that leaves no room for a line of text takes this page alone; the
            // text goes on at the top of the next one.
            AddPage(i, StartY, 0);
            RecordFootnotes(pageNo, FootnoteRVDataList);
            FinishPage(pageNo, StartY);
            DoFormatting(pageNo, rvpsProceeding);
            StartAt = GetNextStartAt();
            return;
        }
    } else if (!mainNotes) {
        FNoteQueue.clear();
    }
    const bool noteBandReserved = !pageRec()->Carried.empty();
    auto notesWait = [&] { return !FNoteQueue.empty() || FSplitNote; };
    // A note referenced while a note before it goes on to the next page follows it there (as
    // does one whose first line has no room below its reference on the page's first line).
    auto defer = [&](TRVFootnotePtblRVData* n) {
        for (const TQueuedNote& q : FDeferredNotes)
            if (q.Note == n) return;
        FDeferredNotes.push_back({n, 0, 0, i});
    };
    // A note that no longer fits whole prints its first lines here when they fit below its
    // reference's line (LineExcess: how far the line reaches below the room left), and the rest
    // on the next pages: the line stays and the page ends with it (instead of the line and the
    // note moving on). A note taller than the page's note area (a share of the page, so that
    // every page keeps text) reserves that area only and is cut there, and text goes on below
    // its line. Stays: the reference is in a part of a multi-page item already placed on the
    // page (a table's rows that go on), which cannot move on with its note.
    auto cutIfNeeded = [&](TRVFootnotePtblRVData* n, TRVCoord LineExcess, bool Stays) {
        if (!mainNotes || !n) return;
        const TRVCoord trailing = GetNoteTrailingSpace(), reserved = n->ReservedHeight();
        const TRVCoord overCap = (pageHeight - MaxHeight) - NoteAreaShare * pageHeight;
        const bool capped = RVCoordGreater(n->DocumentHeight, reserved);
        const bool isLong =
            capped || RVCoordGreater(n->DocumentHeight - trailing, NoteAreaShare * pageHeight - GetNoteSeparatorHeight());
        const TRVCoord excess = std::max<TRVCoord>({LineExcess, isLong ? overCap : 0, 0});
        if (!RVCoordGreater(excess, 0) && !capped) return;
        // A reference on the page's first line stays there whatever its notes need (a page is
        // never empty): its note is cut as a long one is, or, when not even the note's first
        // line fits below the line (a line of text as tall as the page), it waits for the next
        // page's note area, as it does below a part of a multi-page item that stays. Elsewhere a
        // line whose note cannot start below it moves on with it.
        bool onFirstLine = true;
        for (Integer j = i; j > pageStart && onFirstLine; --j) onFirstLine = !DrawItems->Get(j)->FromNewLine;
        TRVCoord part = 0, cut = 0;
        Integer cutItem = 0;
        // A long note, or one referenced on the first line, prints its first line with its
        // reference even beyond its share of the page, as long as the line fits on the page.
        const bool firstFits = FitNoteLines(n, 0, 0, reserved - trailing - LineExcess, false, part, cut, cutItem);
        if (CanContinueFootnote(i, n, reserved - trailing - excess, part, cut, cutItem, isLong || onFirstLine,
                (isLong || onFirstLine) && firstFits)) {
            // The part ends at the bottom of the note area: no space after it.
            MaxHeight += reserved - part - trailing;
            FSplitNote = n;
            FSplitNotePart = part;
            FSplitNoteCut = cut;
            FSplitNoteCutItem = cutItem;
        } else if ((onFirstLine || Stays) && !firstFits && n->DrawItems && n->DrawItems->Count() > 0) {
            RVReleaseListedFootnote(FootnoteRVDataList, n->Footnote, MaxHeight, true,
                noteBandReserved ? 0 : GetNoteSeparatorHeight());
            defer(n);
        } else if (capped) {
            // Not cut, a long note takes its whole height: its line goes to the next page.
            MaxHeight -= n->DocumentHeight - reserved;
        }
    };
    // The notes a multi-page item put into the page's list from its entry Before on (HadList:
    // whether the list was there before; Reserved: whether the item took their room): while a
    // note goes on they wait behind it (their room given back), otherwise a long one is cut.
    auto placeItemNotes = [&](bool HadList, Integer Before, TRVCoord LineExcess, bool Reserved, bool Stays) {
        // The band above the notes is already reserved with the notes carried over.
        if (!HadList && FootnoteRVDataList && noteBandReserved && Reserved) MaxHeight += GetNoteSeparatorHeight();
        std::vector<TRVFootnotePtblRVData*> added;
        if (TRVFootnoteRefList* refs = FootnoteRVDataList.As<TRVFootnoteRefList>(); refs && mainNotes)
            for (Integer k = Before; k < refs->Count(); ++k) added.push_back(refs->Get(k));
        // In the order of their numbers, as the page prints them (a row's cells list theirs in
        // another order): a note that goes on is the page's last, and those after it wait.
        std::stable_sort(added.begin(), added.end(), [](TRVFootnotePtblRVData* a, TRVFootnotePtblRVData* b) {
            return (a && a->Footnote ? a->Footnote->Counter : 0) < (b && b->Footnote ? b->Footnote->Counter : 0);
        });
        for (TRVFootnotePtblRVData* n : added) {
            if (!n) continue;
            if (!Reserved || notesWait()) {
                RVReleaseListedFootnote(FootnoteRVDataList, n->Footnote, MaxHeight, Reserved,
                    noteBandReserved ? 0 : GetNoteSeparatorHeight());
                defer(n);
            } else {
                cutIfNeeded(n, LineExcess, Stays);
            }
        }
    };
    // While a note goes on, or on a page that prints notes carried over from earlier pages, a
    // multi-page item (a table) places its rows without taking room for its notes: they wait for
    // the next page's note area, so that a row never takes a note the page has no room for.
    auto itemNotesReserve = [&] {
        return FootnotesChangeHeight && !(mainNotes && (notesWait() || !pageRec()->Carried.empty()));
    };
    auto search = [&](bool Flag, bool Flag2, bool UseBottom) {
        return PageBreakSearch(Flag, Flag2, UseBottom, i, pageNo, StartAt, StartY, MaxHeight, Splitting,
            FootnoteRVDataList, MaxHeight, FootnotesChangeHeight, sad, MinLineWidth);
    };

    // 4. A multi-page draw item continues from the previous page.
    if (Splitting && i < count) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        TRVMultiDrawItemInfo* m = AsMulti(d);
        const TRVCoord sb = SpaceBefore(i, sad, MinLineWidth), sa = SpaceAfter(i, sad, MinLineWidth);
        Y += MaxHeight;
        const bool hadList = static_cast<bool>(FootnoteRVDataList);
        const Integer before = hadList ? FootnoteRVDataList->Count() : 0;
        const bool reserve = itemNotesReserve();
        const TRVCoord room = Y, heightBefore = MaxHeight;
        const bool more =
            d->SplitAt(Y, sad, pageStart == i, FootnoteRVDataList, MaxHeight, reserve, ignorePB, MinLineWidth);
        const Integer parts = m ? static_cast<Integer>(m->PartsList.size()) : 0;
        // The part placed here fits with its notes' reservations, or reaches below the room they
        // leave (its cells keep their page's first lines whatever the room): its notes are cut
        // below it, or wait, as a line's.
        TRVCoord partExcess = 0;
        if (const Integer made = more ? parts - 2 : parts - 1; made >= 0)
            partExcess = m->PartsList[static_cast<size_t>(made)]->Height - (room - (heightBefore - MaxHeight));
        if (!IgnoreFootnotes()) placeItemNotes(hadList, before, partExcess, reserve, true);
        if (more && parts >= 2) {
            TRVPageInfo* next = AddPage(i, d->Top - sb, parts);
            RecordFootnotes(pageNo, FootnoteRVDataList);
            const TRVCoord partHeight = m->PartsList[static_cast<size_t>(parts - 2)]->Height;
            if (pageStart == i && pageRec()->StartPart > 0) {
                pageRec()->StartY2 = d->Top + d->Height - partHeight - sb;
                pageRec()->DocumentHeight = partHeight + sb + sa;
            } else {
                FinishPage(pageNo, partHeight + d->Top + sb + sa);
            }
            DoFormatting(pageNo, rvpsProceeding);
            StartAt = GetNextStartAt();
            StartY = 0;
            Y = StartY - StartAt + next->StartY - d->Top - sa;
            return;
        }
        // The rest of the item fits here: what follows is placed under its last part.
        if (pageStart == i && m && !m->PartsList.empty()) {
            StartY = d->Top + d->Height - m->PartsList.back()->Height - sb;
            pageRec()->StartY2 = StartY;
        }
        ++i;
        Splitting = false;
    }

    // 5. The draw items of this page.
    while (i < count) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        const TRVCoord sb = SpaceBefore(i, sad, MinLineWidth), sa = SpaceAfter(i, sad, MinLineWidth);
        const bool breakBefore = i > 0 && d->ItemNo != DrawItems->Get(i - 1)->ItemNo && !ignorePB &&
                                 item->PageBreakBefore() && i != pageStart;
        TRVMultiDrawItemInfo* m = AsMulti(d);
        if (m && m->InitSplit(sad, ignorePB, MinLineWidth)) {
            if (i == pageStart) {
                pageRec()->StartPart = 1;
                pageRec()->StartY = d->Top - sb;
            }
            Y = StartY + MaxHeight - StartAt - d->Top - sa;
            const bool hasList = static_cast<bool>(FootnoteRVDataList);
            if (!breakBefore && (i == pageStart || m->CanSplitFirst(Y, sad, i == pageStart, hasList,
                                                       itemNotesReserve(), ignorePB, MinLineWidth))) {
                if (search(true, false, true)) break;
                Splitting = true;
                Y -= MaxHeight;
                FormatNextPage(i, StartAt, StartY, Y, Splitting, MaxHeight, FootnoteRVDataList, FootnotesChangeHeight,
                    MinLineWidth);
                return;
            }
            if (!breakBefore && search(true, false, false)) break;
            // The item starts on the next page.
            TRVPageInfo* next = AddPage(i, d->Top - sb, 1);
            FinishPageAfter(pageNo, i - 1, sad, MinLineWidth);
            DoFormatting(pageNo, rvpsProceeding);
            StartY = 0;
            StartAt = GetNextStartAt();
            Y = StartY - StartAt + next->StartY - d->Top - sa;
            Splitting = true;
            RecordFootnotes(pageNo, FootnoteRVDataList);
            return;
        }
        // On the main document's pages a paragraph's last line fits when its text does: the
        // space after the paragraph parts it from the next one and is not kept at the bottom
        // of a page (above its notes or its bottom margin), as word processors end pages.
        const TRVCoord textBottom = d->Top + d->Height + d->GetExtraSpaceBelow();
        Y = textBottom + (breakBefore ? 0 : sa);
        const TRVCoord fits = IsMainPrintableDocument() ? textBottom : Y;
        // The page's first line stays on it whatever its height (a page is never empty): when it
        // does not fit it is placed all the same, with its notes (a reference printed on a page
        // has its note there or carried from there), and the next line ends the page.
        bool stays = !IgnoreFootnotes() && pageRec()->StartPart == 0 && StartAt <= 0;
        for (Integer j = i; j > pageStart && stays; --j) stays = !DrawItems->Get(j)->FromNewLine;
        if ((RVCoordGreater(fits, StartY + MaxHeight - StartAt) && !stays) || breakBefore) {
            search(false, true, false);
            break;
        }
        if (!IgnoreFootnotes()) {
            auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(item);
            // The notes of the line take the room below the whole line: its draw items before the
            // reference were placed in the room the note had not taken yet, and may reach lower
            // than the reference (a raised note number after larger text).
            Integer lineEnd = i;
            const TRVCoord lineBottom = fn || m ? std::max(textBottom, LineTextBottom(i, lineEnd)) : textBottom;
            const TRVCoord lineNeeds = IsMainPrintableDocument()
                                           ? lineBottom
                                           : std::max(Y, lineBottom + SpaceAfter(lineEnd, sad, MinLineWidth));
            if (fn) {
                TRVFootnotePtblRVData* n = GetFootnoteRVData(fn);
                if (n && mainNotes && notesWait()) {
                    if (auto* fdi = dynamic_cast<TRVFootnoteDrawItem*>(d)) fdi->DocumentRVData = n;
                    n->FootnoteItemRVData = this;
                    n->FootnoteDItemNo = i;
                    defer(n);
                } else if (n && (!FootnoteRVDataList || FootnoteRVDataList->IndexOf(n) < 0)) {
                    if (auto* fdi = dynamic_cast<TRVFootnoteDrawItem*>(d)) fdi->DocumentRVData = n;
                    n->FootnoteItemRVData = this;
                    n->FootnoteDItemNo = i;
                    if (FootnotesChangeHeight) MaxHeight -= n->ReservedHeight();
                    bool made = false;
                    TRVFootnoteRefList* refs = FootnoteRVDataList.Make<TRVFootnoteRefList>(&made);
                    // The separator above the notes is reserved once per page.
                    if (made && FootnotesChangeHeight && !noteBandReserved) MaxHeight -= GetNoteSeparatorHeight();
                    refs->Add(n);
                    cutIfNeeded(n, lineBottom - (StartY + MaxHeight - StartAt), false);
                }
            }
            if (m) {
                // The notes of a multi-page item that does not split (a table's cells) are
                // placed as a line's.
                const bool hadList = static_cast<bool>(FootnoteRVDataList);
                const Integer before = hadList ? FootnoteRVDataList->Count() : 0;
                const bool reserve = itemNotesReserve();
                m->AddAllFootnotes(FootnoteRVDataList, MaxHeight, reserve);
                placeItemNotes(hadList, before, lineBottom - (StartY + MaxHeight - StartAt), reserve, false);
            }
            if (lineNeeds > StartY + MaxHeight - StartAt && !stays) {
                search(false, false, false);
                break;
            }
        }
        ++i;
    }

    // 6. When the search added the next page, this one is done; otherwise it is the last page
    // (a float reaching below it may still move its anchor line to a new page).
    if (Pages->Count() > pageNo) return;
    search(false, false, true);
    if (Pages->Count() > pageNo) return;
    RecordFootnotes(pageNo, FootnoteRVDataList);
    FinishPageAfter(pageNo, std::min(i, count) - 1, sad, MinLineWidth);
    SetEndAt(pageRec()->DocumentHeight);
    AdjustEndAt(pageNo);
    DoFormatting(pageNo, rvpsProceeding);
}

Integer TCustomMultiPagePtblRVData::Paginate(TRVCoord PageHeight, TRVCoord MinLineWidth) {
    return PaginateAll([PageHeight] { return PageHeight; }, rvpsStarting, true, MinLineWidth);
}

Integer TCustomMultiPagePtblRVData::PaginateAll(const std::function<TRVCoord()>& PageHeight,
    TRVPrintingStep FirstStep, bool ReportFinished, TRVCoord MinLineWidth) {
    Pages->Clear();
    FSplitNote = nullptr;
    FNoteQueue.clear();
    FPageHeightOf = 0;
    FDeferredNotes.clear();
    const Integer count = DrawItems->Count();
    for (Integer j = 0; j < count; ++j)
        if (TRVMultiDrawItemInfo* m = AsMulti(DrawItems->Get(j))) m->PartsList.clear();
    if (count == 0 || ItemCount() == 0) return 0;
    DoFormatting(0, FirstStep);
    Integer i = 0;
    TRVCoord startAt = 0, startY = 0, y = 0;
    bool splitting = false;
    // A call places at least one line or part of a multi-page item, begins the page a
    // multi-page item starts on, or takes a page of notes only (at least one line of a note), so
    // the calls are bounded by what the document holds; the bound, far above what a document of
    // this many draw items needs, guards against a multi-page item whose splitting never ends.
    // Reaching it fails the pagination: the pages made so far would print a shorter document.
    const Integer bound = 4 * count + 100000;
    for (Integer calls = 0; i < count || splitting; ++calls) {
        if (calls >= bound) {
            Pages->Clear();
            FSplitNote = nullptr;
            FNoteQueue.clear();
            FDeferredNotes.clear();
            for (Integer j = 0; j < count; ++j)
                if (TRVMultiDrawItemInfo* m = AsMulti(DrawItems->Get(j))) m->PartsList.clear();
            return -1;
        }
        TRVNoteListOwner list;  // a list no page took is deleted with it
        TRVCoord maxHeight = PageHeight();
        FormatNextPage(i, startAt, startY, y, splitting, maxHeight, list, true, MinLineWidth);
    }
    // Notes still going on after the last line of text take pages of their own.
    while (!FNoteQueue.empty() && IsMainPrintableDocument() && !IgnoreFootnotes()) {
        const Integer before = Pages->Count();
        TRVPageInfo* last = Pages->Items(before - 1);
        AddPage(count, last->StartY + last->DocumentHeight, 0);
        TRVCoord maxHeight = PageHeight();
        // Each page takes at least the next line of the first note (whatever its height).
        if (PlaceQueuedNotes(before + 1, maxHeight, 0) == rvqnNone) break;
        CalcFootnotesCoords(nullptr, before + 1);
        SetEndAt(0);
        AdjustEndAt(before + 1);
        DoFormatting(before + 1, rvpsProceeding);
    }
    if (ReportFinished) DoFormatting(Pages->Count(), rvpsFinished);
    return Pages->Count();
}
