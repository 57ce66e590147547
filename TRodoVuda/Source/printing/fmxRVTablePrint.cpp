// Tables printed across pages: the printing draw item of a table (TRVTablePrintInfo), its page
// parts (TRVTablePrintPart), the printed layout with a printable copy of every cell, the split
// driven by the paginator (InitSplit, CanSplitFirst, SplitAt), the footnotes of cells, taking
// pages back (ResetPages, UnformatLastPage), page queries and the drawing of one part.
//
// All lengths here are device pixels of the print job.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/fmxRVNote.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

// A cell whose first page is not finished is measured as taller than the room by this much, so
// that the row is known not to fit.
constexpr TRVCoord UnfinishedFirstPageExtra = 100;
// The page height a cell is formatted with when its whole content goes on one page (the rest of
// a part whose rows are complete): larger than any printed page.
constexpr TRVCoord WholeContentHeight = 268435456;

// Restores the table's resolution record when printing work ends, also by an exception.
class TPrintCursadGuard {
public:
    TPrintCursadGuard(const TRVScreenAndDevice*& Ref, const TRVScreenAndDevice* Value) : FRef(Ref), FSaved(Ref) {
        FRef = Value;
    }
    ~TPrintCursadGuard() { FRef = FSaved; }
    TPrintCursadGuard(const TPrintCursadGuard&) = delete;
    TPrintCursadGuard& operator=(const TPrintCursadGuard&) = delete;

private:
    const TRVScreenAndDevice*& FRef;
    const TRVScreenAndDevice* FSaved;
};

TRVCoord PrintDevX(const TRVTableItemInfo* T, const TRVScreenAndDevice& sad, TRVStyleLength L, TRVCoord Mlw) {
    TRVStyle* style = T->GetRVStyle();
    if (!style) return static_cast<TRVCoord>(L);
    TCustomRVData* doc = T->Rows()->MainRVData();
    return style->GetAsDevicePixelsX(L, &sad, doc ? doc->GetPixelsPerInch() : 96.0f, Mlw, false);
}

TRVCoord PrintDevY(const TRVTableItemInfo* T, const TRVScreenAndDevice& sad, TRVStyleLength L, TRVCoord Mlw) {
    TRVStyle* style = T->GetRVStyle();
    if (!style) return static_cast<TRVCoord>(L);
    TCustomRVData* doc = T->Rows()->MainRVData();
    return style->GetAsDevicePixelsY(L, &sad, doc ? doc->GetPixelsPerInch() : 96.0f, Mlw, false);
}

// Every footnote of the cell's draw items not yet in the list is linked to its printable note
// and added (taking its height from AHeight when ChangeHeight; the separator with the list).
void RVAddCellFootnotes(TCellPtblRVData* P, TRVNoteListOwner& List, TRVCoord& AHeight, bool ChangeHeight) {
    if (!P || !P->DrawItems || P->IgnoreFootnotes()) return;
    for (Integer j = 0; j < P->DrawItems->Count(); ++j) {
        TRVDrawLineInfo* d = P->DrawItems->Get(j);
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
            m->AddAllFootnotes(List, AHeight, ChangeHeight);
            continue;
        }
        auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(P->GetItem(d->ItemNo));
        if (!fn) continue;
        TRVFootnotePtblRVData* n = P->GetFootnoteRVData(fn);
        if (!n) continue;
        if (TRVFootnoteRefList* refs = List.As<TRVFootnoteRefList>(); refs && refs->IndexOf(n) >= 0) continue;
        n->FootnoteItemRVData = P;
        n->FootnoteDItemNo = j;
        if (ChangeHeight) AHeight -= n->ReservedHeight();
        bool made = false;
        TRVFootnoteRefList* refs = List.Make<TRVFootnoteRefList>(&made);
        if (made && ChangeHeight) AHeight -= P->GetNoteSeparatorHeight();
        refs->Add(n);
    }
}

// Every footnote of the cell that is in the list leaves it (its height given back when
// ChangeHeight; the separator's with the list).
void RVRemoveCellFootnotes(TCellPtblRVData* P, TRVNoteListOwner& List, TRVCoord& AHeight, bool ChangeHeight) {
    if (!P || !P->DrawItems) return;
    for (Integer j = 0; j < P->DrawItems->Count() && List; ++j) {
        TRVDrawLineInfo* d = P->DrawItems->Get(j);
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
            m->RemoveAllFootnotes(List, AHeight, ChangeHeight);
            continue;
        }
        auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(P->GetItem(d->ItemNo));
        if (!fn) continue;
        RVReleaseListedFootnote(List, fn, AHeight, ChangeHeight, P->GetNoteSeparatorHeight());
    }
}

// Lowers AHeight by the cell's footnotes; false when the room goes below 0 at the first note of
// a page or in a nested split item.
bool RVDecHeightByCellFootnotes(TCellPtblRVData* P, TRVCoord& AHeight, bool& PageHasFootnotes) {
    if (!P || !P->DrawItems || P->IgnoreFootnotes()) return true;
    for (Integer j = 0; j < P->DrawItems->Count(); ++j) {
        TRVDrawLineInfo* d = P->DrawItems->Get(j);
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d)) {
            m->DecHeightByFootnotes(AHeight, PageHasFootnotes);
            if (AHeight < 0) return false;
            continue;
        }
        auto* fn = dynamic_cast<TRVFootnoteItemInfo*>(P->GetItem(d->ItemNo));
        if (!fn) continue;
        TRVFootnotePtblRVData* n = P->GetFootnoteRVData(fn);
        if (!n) continue;
        AHeight -= n->ReservedHeight();
        if (!PageHasFootnotes) {
            PageHasFootnotes = true;
            AHeight -= P->GetNoteSeparatorHeight();
            if (AHeight < 0) return false;
        }
    }
    return true;
}

// The fixed height of a cell (its BestHeight wins over its content) or 0.
bool IsFixedHeight(const TRVTableItemInfo* T, TRVTableCellData* Cell) {
    return Cell->BestHeight() > 0 && (T->Options().Contains(rvtoIgnoreContentHeight) || Cell->IgnoreContentHeight());
}

// The printed height of a cell whose content measured 0 while its first item is text (an empty
// paragraph): the height of a space in that item's text style, plus the paragraph's spacing.
TRVCoord EmptyTextCellHeight(const TRVTableItemInfo* T, TRVTableCellData* Cell, TRVFMXCanvas* RVCanvas,
    const TRVScreenAndDevice& sad, TRVCoord Mlw) {
    TCustomRVData* d = Cell->GetRVData();
    TRVStyle* style = T->GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (!d || d->ItemCount() == 0 || !gi || !RVCanvas) return 0;
    TCustomRVItemInfo* item = d->GetItem(0);
    const Integer styleNo = item ? d->GetActualStyle(item) : -1;
    if (styleNo < 0 || styleNo >= style->TextStyles()->Count()) return 0;
    style->ApplyStyle(RVCanvas, styleNo, rvbdUnspecified, true, true, nullptr, false, false, d->UseVerticalFonts(),
        &sad, d->GetPixelsPerInch());
    TRVCoord h = gi->TextHeight(RVCanvas, u" ", false, false);
    if (item->ParaNo >= 0 && item->ParaNo < style->ParaStyles()->Count()) {
        const TParaInfo* para = style->ParaStyles()->Items(item->ParaNo);
        h += PrintDevY(T, sad, para->SpaceBefore(), Mlw) + PrintDevY(T, sad, para->SpaceAfter(), Mlw);
    }
    return h;
}

}  // namespace

// ---------------------------------------------------------------- parts

bool TRVTablePrintPart::IsComplexSoftPageBreak(TRVMultiDrawItemInfo* ADrawItem) {
    (void)ADrawItem;
    if (!FTableTopCutLine) return false;
    return std::any_of(FTableTopCutLine->begin(), FTableTopCutLine->end(), [](Integer v) { return v > 1; });
}

void TRVTablePrintPart::AssignSoftPageBreaksToItem(TRVMultiDrawItemInfo* ADrawItem, TCustomRVItemInfo* Item) {
    auto* info = dynamic_cast<TRVTablePrintInfo*>(ADrawItem);
    auto* table = dynamic_cast<TRVTableItemInfo*>(Item);
    if (!info || !table || !FTableTopCutLine || FRowIndices.empty()) return;
    const Integer row = FRowIndices.front();
    for (Integer c = 0; c < static_cast<Integer>(FTableTopCutLine->size()) && c < table->ColCount(); ++c) {
        const Integer page = (*FTableTopCutLine)[static_cast<size_t>(c)];
        if (page <= 1) continue;
        Integer mr = -1, mc = -1;
        TRVTableCellData* cell = table->Rows()->GetMainCell(row, c, mr, mc);
        TCellPtblRVData* p = cell ? info->GetPrintableCell(mr, mc) : nullptr;
        if (cell && p) cell->AssignSoftPageBreak(p, page);
    }
}

void TRVTablePrintPart::UpdateRowStarts(Integer Index, Integer RowSpan, TRVCoord AHeight, TRVCoord& MaxRowStart) {
    const TRVCoord bottom = FRowStarts.at(static_cast<size_t>(Index)) + AHeight;
    const size_t need = static_cast<size_t>(Index + std::max<Integer>(RowSpan, 1));
    while (FRowStarts.size() <= need) {
        FRowStarts.push_back(FRowStarts.back());
        FRowIndices.push_back(FRowIndices.back() + 1);
    }
    if (FRowStarts[need] < bottom) {
        FRowStarts[need] = bottom;
        MaxRowStart = std::max(MaxRowStart, bottom);
    }
}

// ---------------------------------------------------------------- the print info

TRVTablePrintInfo::TRVTablePrintInfo(TRVTableItemInfo* ATable) : FTable(ATable) {}

// The parts go first (they refer to the layout), then the printable cells.
TRVTablePrintInfo::~TRVTablePrintInfo() { PartsList.clear(); }

TCellPtblRVData* TRVTablePrintInfo::GetPrintableCell(Integer Row, Integer Col) const {
    if (!Fmt || !Fmt->Rows || Row < 0 || Col < 0 || Col >= FTable->ColCount()) return nullptr;
    const Integer index = Row * FTable->ColCount() + Col;
    if (index >= Fmt->Rows->Count()) return nullptr;
    return static_cast<TCellPtblRVData*>(Fmt->Rows->Get(index));
}

TRVTablePrintPart* TRVTablePrintInfo::Part(Integer Index) const {
    if (Index < 0 || Index >= PartCount()) return nullptr;
    return static_cast<TRVTablePrintPart*>(PartsList[static_cast<size_t>(Index)].get());
}

TRVTablePrintInfo::TMetrics TRVTablePrintInfo::Metrics(TRVCoord MinLineWidth) const {
    // The style and the resolution are looked up once: each walks up to the root document, as
    // long a walk as the table is deep in a nest, and every part of every level asks.
    TMetrics k;
    TRVStyle* style = FTable->GetRVStyle();
    TCustomRVData* doc = FTable->Rows()->MainRVData();
    const auto ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    auto dev = [&](TRVStyleLength L) {
        return style ? style->GetAsDevicePixelsY(L, &sad, ppi, MinLineWidth, false) : static_cast<TRVCoord>(L);
    };
    k.BW = dev(FTable->BorderWidth());
    k.BVS = dev(FTable->BorderVSpacing());
    k.CBW = dev(FTable->CellBorderWidth());
    k.CVP = dev(FTable->CellVPadding());
    k.CVS = dev(FTable->CellVSpacing());
    return k;
}

TRVCoord TRVTablePrintInfo::ContinuedPartLeastHeight(TRVCoord MinLineWidth) const {
    const Integer nRows = FTable->RowCount(), nCols = FTable->ColCount();
    if (!Fmt || PartCount() == 0 || Fmt->RowStarts.Count() != nRows || FHeadingRowCount >= nRows) return 0;
    const TRVTablePrintPart* p = Part(PartCount() - 1);
    if (p->IsPlaceholder()) p = Part(PartCount() - 2);
    if (!p || p->FRowIndices.size() < 2) return 0;
    // The row the next part starts with, and per column the page its cell goes on with (1: the
    // cell starts there, 0: done), as SplitAt reads them.
    const Integer row = p->FRowIndices[p->FRowIndices.size() - 2] + (p->FRowFinished ? 1 : 0);
    if (row >= nRows) return 0;
    // The height of the line of Cell that starts at its draw item j.
    auto lineHeight = [&](TCellPtblRVData* Cell, Integer j) -> TRVCoord {
        if (!Cell->DrawItems || j < 0 || j >= Cell->DrawItems->Count()) return 0;
        TRVDrawLineInfo* d = Cell->DrawItems->Get(j);
        if (auto* nested = dynamic_cast<TRVMultiDrawItemInfo*>(d))
            return Cell->Splitting ? nested->ContinuedPartLeastHeight(MinLineWidth) : 0;
        TRVCoord top = d->Top - d->GetExtraSpaceAbove(), bottom = d->Top + d->Height + d->GetExtraSpaceBelow();
        for (Integer k = j + 1; k < Cell->DrawItems->Count() && !Cell->DrawItems->Get(k)->FromNewLine; ++k) {
            const TRVDrawLineInfo* e = Cell->DrawItems->Get(k);
            top = std::min(top, e->Top - e->GetExtraSpaceAbove());
            bottom = std::max(bottom, e->Top + e->Height + e->GetExtraSpaceBelow());
        }
        return bottom - top;
    };
    TRVCoord line = 0;
    for (Integer c = 0; c < nCols; ++c) {
        const Integer page = p->FRowFinished || !p->FTableBottomCutLine ? 1 : (*p->FTableBottomCutLine)[static_cast<size_t>(c)];
        Integer mr = -1, mc = -1;
        if (page <= 0 || !FTable->Rows()->GetMainCell(row, c, mr, mc) || mc != c) continue;
        if (TCellPtblRVData* P = GetPrintableCell(mr, mc)) line = std::max(line, lineHeight(P, page > 1 ? P->DrawItemNo : 0));
    }
    const TMetrics K = Metrics(MinLineWidth);
    return Fmt->RowStarts[FHeadingRowCount] - K.CBW + K.RO() + K.BA() + line;
}

void TRVTablePrintInfo::RemovePlaceholder() {
    if (!PartsList.empty() && Part(PartCount() - 1)->IsPlaceholder()) PartsList.pop_back();
}

void TRVTablePrintInfo::FinishSplit() {
    RemovePlaceholder();
    FTable->DoAfterPrintSplit();
}

bool TRVTablePrintInfo::InitSplit(const TRVScreenAndDevice& Asad, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
    (void)Asad;
    (void)MinLineWidth;
    PartsList.clear();
    // Each pagination decides again whether the heading rows are repeated (see SplitAt).
    FHeadingRowCount = FTable->GetRealHeadingRowCount();
    const Integer rows = FTable->RowCount();
    if (!FTable->PrintOptions().Contains(rvtoRowsSplit) &&
        (IgnorePageBreaks || !FTable->HasPageBreakInRows(FHeadingRowCount)))
        return false;
    if (FHeadingRowCount >= rows || rows == 0 || FTable->ColCount() == 0) return false;
    // Without a printed layout of the whole grid (never laid out) the table is placed whole.
    if (!Fmt || Fmt->RowStarts.Count() != rows || Fmt->ColStarts.Count() != FTable->ColCount()) return false;
    PartsList.push_back(std::make_unique<TRVTablePrintPart>());
    return true;
}

bool TRVTablePrintInfo::CanSplitFirst(TRVCoord Y, const TRVScreenAndDevice& Asad, bool FirstOnPage,
    bool PageHasFootnotes, bool FootnotesChangeHeight, bool IgnorePageBreaks, TRVCoord MinLineWidth) {
    (void)IgnorePageBreaks;
    if (PartsList.empty()) return false;
    const TMetrics K = Metrics(MinLineWidth);
    const Integer I = FTable->PrintOptions().Contains(rvtoContinue) ? 0 : FHeadingRowCount;
    const Integer cols = FTable->ColCount();
    const TRVCoord top = K.BW + K.BVS;
    TRVCoord rowTop = Fmt->RowStarts[I] - K.CBW;
    if (FootnotesChangeHeight && I > 0) {
        TRVCoord h = 0;
        for (Integer r = 0; r < I; ++r)
            for (Integer c = 0; c < cols; ++c) RVDecHeightByCellFootnotes(GetPrintableCell(r, c), h, PageHasFootnotes);
        rowTop -= h;
    }
    const TRVCoord room = Y - top - rowTop - (2 * K.CBW + K.CVP);
    TRVCoord height = room;
    const Integer row = FHeadingRowCount;
    auto eachCell = [&](auto&& F) {
        for (Integer c = 0; c < cols;) {
            Integer mr = -1, mc = -1;
            TRVTableCellData* cell = FTable->Rows()->GetMainCell(row, c, mr, mc);
            if (!cell) {
                ++c;
                continue;
            }
            if (!F(cell, GetPrintableCell(mr, mc))) return false;
            c = std::max(c + 1, mc + cell->ColSpan());
        }
        return true;
    };
    if (FootnotesChangeHeight) {
        bool ok = true;
        eachCell([&](TRVTableCellData* cell, TCellPtblRVData* P) {
            if (!P) return true;
            if (cell->IsVerticalText()) {
                if (!RVDecHeightByCellFootnotes(P, height, PageHasFootnotes)) ok = false;
            } else if (!P->CanPlaceFirstPageHere(height, FirstOnPage, Asad, PageHasFootnotes, true, MinLineWidth)) {
                ok = false;
            }
            if (height != room) PageHasFootnotes = true;
            return ok;
        });
        if (!ok || height == room) return ok;
    }
    return eachCell([&](TRVTableCellData* cell, TCellPtblRVData* P) {
        const TRVCoord best = PrintDevY(FTable, sad, cell->BestHeight(), MinLineWidth);
        if (!FirstOnPage && height < best + 2 * K.CBW + K.CVP - 1) return false;
        if (P && !cell->IsVerticalText()) {
            TRVCoord h = height;
            if (!P->CanPlaceFirstPageHere(h, FirstOnPage, Asad, PageHasFootnotes, false, MinLineWidth)) return false;
        }
        return true;
    });
}

TRVCoord TRVTablePrintInfo::SplitAt_CellHeight(TRVTablePrintPart* APart, Integer Slot, Integer MRow, Integer MCol,
    Integer Page, bool Separator, TRVCoord& Height, Integer FootnoteRow, TRVNoteListOwner& FootnoteRVDataList,
    bool FootnotesChangeHeight, const TMetrics& K, TRVCoord MinLineWidth, std::vector<TRVFootnotePtblRVData*>& Placed) {
    TRVTableCellData* cell = FTable->Cells(MRow, MCol);
    TCellPtblRVData* P = GetPrintableCell(MRow, MCol);
    const TRVCoord RO = K.RO();
    TRVCoord H = PrintDevY(FTable, sad, cell->BestHeight(), MinLineWidth);
    if (Height < H + RO - 1 && Slot == 0 && FFirstOnPage) H = Height - (RO - 1);
    const bool breakable = !cell->IsVerticalText() && !IsFixedHeight(FTable, cell);
    const bool reversed = P && P->IsLineOrderReversed();
    const bool noteHeight = FootnotesChangeHeight && MRow > FootnoteRow;
    TRVTableItemFormattingInfo* F = Fmt.get();
    (void)F;
    // The notes the cell's page placed: those listed after the first Listed.
    auto notesPlaced = [&](Integer Listed) {
        if (TRVFootnoteRefList* refs = FootnoteRVDataList.As<TRVFootnoteRefList>())
            for (Integer j = Listed; j < refs->Count(); ++j) Placed.push_back(refs->Get(j));
    };
    if (breakable && !reversed && Page >= 1) {
        TRVCoord G;
        if (!P) {
            G = cell->Height();
        } else if (Page == 1) {
            // The page stays with the cell, its notes out of the list: the cut of a row that
            // goes on takes it (SplitAt, step 9); the split drops it otherwise.
            const TRVCoord before = Height;
            P->MeasureFirstPage(Height, FootnoteRVDataList, noteHeight, MinLineWidth, Placed);
            if (P->HasMeasuredFirstPage()) FMeasuredCells.push_back(P);
            G = P->Finished() ? P->EndAt : Height + UnfinishedFirstPageExtra;
            if (Separator && Height != before) Height += P->GetNoteSeparatorHeight();
        } else {
            const TRVCoord before = Height;
            const Integer listed = FootnoteRVDataList ? FootnoteRVDataList->Count() : 0;
            P->FormatNextPage(Height, FootnoteRVDataList, noteHeight, MinLineWidth);
            notesPlaced(listed);
            if (Separator && Height != before) Height += P->GetNoteSeparatorHeight();
            if (P->Finished()) {
                G = P->EndAt;
            } else {
                G = Height;
                APart->FRowFinished = false;
            }
        }
        H = std::max(H, G);
    } else {
        if (breakable && reversed && P) H = std::max(H, P->DocumentHeight);
        if (noteHeight && P) {
            bool has = Separator;
            RVDecHeightByCellFootnotes(P, Height, has);
        }
    }
    return H + RO;
}

void TRVTablePrintInfo::SplitAt_FormatRest(TRVTablePrintPart* APart, Integer First, Integer Last, Integer R0,
    TRVNoteListOwner& FootnoteRVDataList, TRVCoord MinLineWidth) {
    (void)R0;
    Last = std::min(Last, FTable->RowCount() - 1);
    for (Integer r = First; r <= Last; ++r)
        for (Integer c = FTable->ColCount() - 1; c >= 0;) {
            Integer mr = -1, mc = -1;
            TRVTableCellData* cell = FTable->Rows()->GetMainCell(r, c, mr, mc);
            if (!cell) {
                --c;
                continue;
            }
            const Integer next = std::min(c - 1, mc - 1);
            const bool skip = APart->FTableTopCutLine && mr <= First &&
                              (*APart->FTableTopCutLine)[static_cast<size_t>(mc)] == 0;
            TCellPtblRVData* P = GetPrintableCell(mr, mc);
            if (!skip && P) P->DropMeasuredFirstPage(FootnoteRVDataList);
            if (!skip && P && !P->Pages) {
                TRVCoord h = WholeContentHeight;
                P->FormatNextPage(h, FootnoteRVDataList, false, MinLineWidth);
            }
            c = next;
        }
}

bool TRVTablePrintInfo::SplitAt(TRVCoord Y, const TRVScreenAndDevice& Asad, bool FirstOnPage,
    TRVNoteListOwner& FootnoteRVDataList, TRVCoord& MaxHeight, bool FootnotesChangeHeight, bool IgnorePageBreaks,
    TRVCoord MinLineWidth) {
    const Integer nRows = FTable->RowCount(), nCols = FTable->ColCount();
    if (PartsList.empty()) return false;
    const TMetrics K = Metrics(MinLineWidth);
    const TRVCoord RO = K.RO(), BA = K.BA();
    TCustomRVData* doc = FTable->Rows()->MainRVData();
    (void)doc;
    // The first pages the rows' cells were measured with and the cut did not take are dropped
    // when the split returns, so that no cell keeps a page its part does not print.
    struct TDropMeasured {
        std::vector<TCellPtblRVData*>& Cells;
        TRVNoteListOwner& List;
        ~TDropMeasured() {
            for (TCellPtblRVData* P : Cells) P->DropMeasuredFirstPage(List);
            Cells.clear();
        }
    } dropMeasured{FMeasuredCells, FootnoteRVDataList};

    // 1. Where to continue.
    TRVTablePrintPart* prev = nullptr;
    if (PartCount() >= 2) {
        prev = Part(PartCount() - 1);
        if (prev->IsPlaceholder()) prev = Part(PartCount() - 2);
    }
    // Heading rows that take more than half of a page (the first part's, at its top) are not
    // repeated: they print once, as body rows, and split as those do. Drawn on every part they
    // would leave the rows little room or none, where a row taller than that room would be cut
    // into slivers or into nothing.
    if (!prev && FirstOnPage && FHeadingRowCount > 0 && FHeadingRowCount < nRows &&
        2 * (Fmt->RowStarts[FHeadingRowCount] - Fmt->RowStarts[0]) > Y)
        FHeadingRowCount = 0;
    Integer R0 = FHeadingRowCount;
    if (prev) {
        R0 = prev->FRowIndices[prev->FRowIndices.size() - 2];
        if (prev->FRowFinished) ++R0;
    }
    if (R0 >= nRows) {
        FinishSplit();
        return false;
    }

    // 2. The rows on top of the part.
    const Integer I = FTable->PrintOptions().Contains(rvtoContinue) && !prev ? 0 : FHeadingRowCount;
    const TRVCoord rowTop0 = Fmt->RowStarts[I] - K.CBW;
    if (!prev && I > 0) {
        TRVCoord d = 0;
        for (Integer r = 0; r < I; ++r)
            for (Integer c = 0; c < nCols; ++c)
                RVAddCellFootnotes(GetPrintableCell(r, c), FootnoteRVDataList, d, FootnotesChangeHeight);
        MaxHeight += d;
        Y += d;
    }

    // 3.-4. The part takes the placeholder's place.
    Y -= BA;
    const TRVCoord Y0 = Y;
    FFirstOnPage = FirstOnPage;
    auto part = std::make_unique<TRVTablePrintPart>();
    TRVTablePrintPart* p = part.get();
    p->FFmtRef = Fmt.get();
    p->FHeadingHeight = Fmt->RowStarts[I] - Fmt->RowStarts[0];
    if (prev) p->FTableTopCutLine = std::move(prev->FTableBottomCutLine);
    PartsList.back() = std::move(part);
    PartsList.push_back(std::make_unique<TRVTablePrintPart>());
    auto* topCut = p->FTableTopCutLine.get();

    Integer k = 0, R = R0, footnoteRow = -1;
    TRVCoord maxRowStart = 0;
    auto startPart = [&]() {
        p->FRowStarts.assign(1, rowTop0);
        p->FRowIndices.assign(1, R0);
        p->FRowFinished = true;
        maxRowStart = 0;
        k = 0;
        R = R0;
    };
    startPart();
    // Cells that kept a page formatted while the part was measured (continued cells): taken back
    // when the part is measured again.
    std::vector<TCellPtblRVData*> keptPages;
    // The room the rows' notes need beyond the room the part had.
    TRVCoord overdrawn = 0;
    // The notes whose room the measure took, and whether the page had notes before the part.
    std::vector<TRVFootnotePtblRVData*> counted;
    const bool hadNotes = FootnoteRVDataList && FootnoteRVDataList->Count() > 0;

    // 5. Rows.
    bool complete = false;
    while (true) {
        if (R >= nRows) {
            complete = true;
            break;
        }
        const TRVCoord room = Y - p->FRowStarts[static_cast<size_t>(k)] - RO;
        TRVCoord height = room;
        std::vector<TRVFootnotePtblRVData*> placed;
        TRVCoord separatorHeight = 0;
        for (Integer c = 0; c < nCols; ++c) {
            TRVTableCellData* cell = nullptr;
            Integer mr = R, mc = c, page = 1;
            if (k > 0 || !topCut) {
                cell = FTable->Rows()->Get(R)->Get(c);
            } else {
                page = (*topCut)[static_cast<size_t>(c)];
                if (page > 0) cell = FTable->Rows()->GetMainCell(R, c, mr, mc);
                if (cell && mc != c) cell = nullptr;  // the value stands in the cell's own column
            }
            if (!cell) continue;
            const bool separator = R > footnoteRow && !FootnoteRVDataList && height < room;
            const TRVCoord h = SplitAt_CellHeight(p, k, mr, mc, page, separator, height, footnoteRow,
                FootnoteRVDataList, FootnotesChangeHeight, K, MinLineWidth, placed);
            p->UpdateRowStarts(k, cell->RowSpan() + mr - R, h, maxRowStart);
            if (R <= footnoteRow) height = room;
            if (TCellPtblRVData* P = GetPrintableCell(mr, mc)) {
                if (page > 1) keptPages.push_back(P);
                separatorHeight = P->GetNoteSeparatorHeight();
            }
        }
        // The notes of a row measured with their room are counted. Measured again in the room
        // they leave (without it), the cells may place a note whose reference the measure with
        // its room sent on to the next page: its room is taken as well and the part measured
        // again, so that no note stays on the page without its room.
        if (FootnotesChangeHeight) {
            TRVCoord uncounted = 0;
            for (TRVFootnotePtblRVData* n : placed) {
                if (!n || std::find(counted.begin(), counted.end(), n) != counted.end()) continue;
                if (R <= footnoteRow)
                    uncounted += n->ReservedHeight() + (counted.empty() && !hadNotes ? separatorHeight : 0);
                counted.push_back(n);
            }
            if (uncounted > 0) {
                TRVCoord released = 0;
                for (TCellPtblRVData* P : keptPages) P->UnformatLastPage(FootnoteRVDataList, released, false);
                keptPages.clear();
                // As above: the row keeps no less than no room.
                const TRVCoord floor = p->FRowStarts[static_cast<size_t>(k)] + RO;
                overdrawn += std::max<TRVCoord>(0, floor - (Y - uncounted));
                Y = std::max(Y - uncounted, std::min(Y, floor));
                startPart();
                continue;
            }
        }
        if (R > footnoteRow && RVCoordGreater(room, height)) {
            // The row's footnotes need room: measure the part again with less room.
            // Cells measured on their first page keep it aside, their notes out of the list (the
            // new measure formats it again in the smaller room); continued cells (only in the
            // part's first row) give back the page they took.
            TRVCoord released = 0;
            for (TCellPtblRVData* P : keptPages) P->UnformatLastPage(FootnoteRVDataList, released, false);
            keptPages.clear();
            // Notes that need more than the room leave the row none: it is measured in no room,
            // its cells keep their page's first lines all the same (the part holds them, see
            // below), and the caller, whose room the notes take in full, cuts them below the
            // part or lets them wait, as it does below a text line.
            if (height < 0) overdrawn -= height;
            height = std::max<TRVCoord>(height, 0);
            Y -= room - height;
            footnoteRow = R;
            startPart();
            continue;
        }
        const TRVCoord rowBottom = p->FRowStarts[static_cast<size_t>(k + 1)];
        const bool stop = (!p->FRowFinished && R == nRows - 1) ||
                          (R + 1 < nRows && !IgnorePageBreaks && FTable->Rows()->Get(R + 1)->PageBreakBefore()) ||
                          rowBottom >= Y - 1 || (k > 0 && maxRowStart >= Y - 1);
        if (stop) break;
        ++k;
        ++R;
    }

    // 6.-7.
    if (!complete) {
        p->FRowStarts.resize(static_cast<size_t>(k + 1));
        p->FRowIndices.resize(static_cast<size_t>(k + 1));
    }
    auto updateHeight = [&]() { p->Height = p->FRowStarts.back() + BA; };
    updateHeight();

    // 8. The table is complete (every row reached fits whole: a row that goes on stops the loop).
    if (complete) {
        if (footnoteRow >= 0 || !FootnotesChangeHeight) {
            SplitAt_FormatRest(p, R0, R - 1, R0, FootnoteRVDataList, MinLineWidth);
            MaxHeight -= Y0 - Y + overdrawn;
        }
        FinishSplit();
        return false;
    }

    // 9. Row R did not fit whole.
    if (p->SlotCount() > 0) FirstOnPage = false;
    const TRVCoord room = Y - p->FRowStarts.back() - RO;
    TRVCoord height = room;
    bool splitHere = true;
    if (p->SlotCount() > 0) {
        auto test = [&](bool StopAtFirst) {
            for (Integer c = 0; c < nCols;) {
                TRVTableCellData* cell = FTable->Rows()->Get(R)->Get(c);
                if (!cell) {
                    ++c;
                    continue;
                }
                const TRVCoord best = PrintDevY(FTable, sad, cell->BestHeight(), MinLineWidth);
                TCellPtblRVData* P = GetPrintableCell(R, c);
                bool ok = height >= best + RO - 1;
                // The question resets the parts of the tables nested in the cell.
                if (P) P->DropMeasuredFirstPage(FootnoteRVDataList);
                if (P && !P->CanPlaceFirstPageHere(height, FirstOnPage, Asad, static_cast<bool>(FootnoteRVDataList),
                             R > footnoteRow, MinLineWidth))
                    ok = false;
                if (!ok) {
                    splitHere = false;
                    if (StopAtFirst) return;
                }
                c += std::max<Integer>(cell->ColSpan(), 1);
            }
        };
        if (FootnotesChangeHeight) test(false);
        if (splitHere && (height < room || !FootnotesChangeHeight)) test(true);
    }
    p->FTableBottomCutLine = std::make_unique<std::vector<Integer>>(static_cast<size_t>(nCols), 0);
    std::vector<Integer>& bottomCut = *p->FTableBottomCutLine;
    TRVCoord maxBottom = 0, keptBottom = 0;
    if (!splitHere) --R;
    if (R >= 0)
        for (Integer c = nCols - 1; c >= 0;) {
            Integer mr = -1, mc = -1;
            TRVTableCellData* cell = FTable->Rows()->GetMainCell(R, c, mr, mc);
            if (!cell) {
                --c;
                continue;
            }
            const Integer next = std::min(c - 1, mc - 1);
            c = next;
            if (topCut && mr <= R0 && (*topCut)[static_cast<size_t>(mc)] == 0) continue;
            bottomCut[static_cast<size_t>(mc)] = 1;
            TCellPtblRVData* P = GetPrintableCell(mr, mc);
            if (!P) continue;
            Integer slot = static_cast<Integer>(p->FRowStarts.size()) - 1 + mr - R;
            if (!splitHere) --slot;
            slot = std::clamp<Integer>(slot, 0, static_cast<Integer>(p->FRowStarts.size()) - 1);
            TRVCoord cellRoom = Y - p->FRowStarts[static_cast<size_t>(slot)] - RO;
            const bool breakable = !cell->IsVerticalText() && !IsFixedHeight(FTable, cell);
            const bool reversed = P->IsLineOrderReversed();
            const bool cellNotes = FootnotesChangeHeight && mr > footnoteRow;
            // The page the row's measure formatted with the same room is the page cut here.
            if (!breakable || reversed || !P->TakeMeasuredFirstPage(cellRoom, FootnoteRVDataList, cellNotes))
                P->DropMeasuredFirstPage(FootnoteRVDataList);
            if (!P->Pages) {
                if (breakable && !reversed) {
                    // As the part was measured: the notes of a row whose room the measure did
                    // not take (their references went on to the next page) still take room
                    // here, so the cell keeps the lines the measure gave its page.
                    P->FormatNextPage(cellRoom, FootnoteRVDataList, cellNotes, MinLineWidth);
                } else {
                    TRVCoord unused = 0;
                    RVAddCellFootnotes(P, FootnoteRVDataList, unused, false);
                }
            }
            if (!P->Pages || P->Finished()) {
                const TRVCoord content = (breakable || reversed) && P->Pages
                                             ? P->EndAt
                                             : (reversed ? P->DocumentHeight
                                                         : PrintDevY(FTable, sad, cell->BestHeight(), MinLineWidth));
                maxBottom = std::max(maxBottom, p->FRowStarts[static_cast<size_t>(slot)] + content + RO);
                if (splitHere || mr + cell->RowSpan() - 1 > R) bottomCut[static_cast<size_t>(mc)] = 0;
            } else {
                bottomCut[static_cast<size_t>(mc)] = P->CurPageNo + 1;
                p->FRowFinished = false;
                // A cell keeps its page's first line also when the room is smaller (a line
                // taller than the room, or a room its row's notes took): the part holds it.
                keptBottom = std::max(keptBottom,
                    p->FRowStarts[static_cast<size_t>(slot)] + P->PageContentHeight(P->CurPageNo) + RO);
            }
        }
    if (footnoteRow >= 0 || !FootnotesChangeHeight) {
        SplitAt_FormatRest(p, R0, R, R0, FootnoteRVDataList, MinLineWidth);
        MaxHeight -= Y0 - Y + overdrawn;
    }
    if (splitHere) {
        p->FRowStarts.push_back(p->FRowFinished ? maxBottom : Y);
        p->FRowIndices.push_back(R);
        updateHeight();
    }
    if (p->FRowFinished) {
        p->FTableBottomCutLine.reset();
        if (R >= nRows - 1) {
            FinishSplit();
            return false;
        }
    } else {
        // A part that goes on reaches the page bottom, or holds what its cells keep there.
        p->FRowStarts.back() = std::max({Y, maxBottom, keptBottom});
        updateHeight();
    }
    if (!splitHere) p->FRowFinished = true;
    return true;
}

// ---------------------------------------------------------------- taking pages back

void TRVTablePrintInfo::ResetPages(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
    bool FootnotesChangeHeight) {
    if (!PartsList.empty()) {
        const Integer cols = FTable->ColCount();
        for (Integer r = 0; r < FTable->RowCount(); ++r)
            for (Integer c = 0; c < cols; ++c)
                if (TCellPtblRVData* P = GetPrintableCell(r, c))
                    P->ResetPages(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight,
                        r < FHeadingRowCount);
        PartsList.clear();
    } else if (FootnoteRVDataList) {
        RemoveAllFootnotes(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight);
    }
}

void TRVTablePrintInfo::UnformatLastPage(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& ReleasedHeightAfterFootnotes,
    bool FootnotesChangeHeight) {
    if (PartsList.empty()) {
        RemoveAllFootnotes(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight);
        return;
    }
    Integer index = PartCount() - 1;
    if (Part(index)->IsPlaceholder()) --index;
    TRVTablePrintPart* p = Part(index);
    if (!p) return;
    const Integer first = p->FRowIndices.front();
    const Integer lastSlotRow = p->SlotCount() > 0 ? p->FRowIndices[p->FRowIndices.size() - 2] : first;
    if (p->FTableTopCutLine) {
        for (Integer c = 0; c < FTable->ColCount(); ++c) {
            if ((*p->FTableTopCutLine)[static_cast<size_t>(c)] <= 0) continue;
            Integer mr = -1, mc = -1;
            if (!FTable->Rows()->GetMainCell(first, c, mr, mc)) continue;
            if (TCellPtblRVData* P = GetPrintableCell(mr, mc))
                P->UnformatLastPage(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight);
        }
    }
    // The rows that started on the part give back all their pages: those after its first row,
    // and the first one too when the part began it (no cell of it goes on from the part before).
    const Integer firstStarted = p->FTableTopCutLine ? first + 1 : first;
    for (Integer r = firstStarted; r <= lastSlotRow && r < FTable->RowCount(); ++r)
        for (Integer c = 0; c < FTable->ColCount(); ++c)
            if (TCellPtblRVData* P = GetPrintableCell(r, c))
                P->ResetPages(FootnoteRVDataList, ReleasedHeightAfterFootnotes, FootnotesChangeHeight,
                    r < FHeadingRowCount);
    // The part before gets back the cut line it handed over, so that the part can be made again.
    if (index > 0 && p->FTableTopCutLine) Part(index - 1)->FTableBottomCutLine = std::move(p->FTableTopCutLine);
    PartsList.erase(PartsList.begin() + index);
    if (PartsList.empty() || !Part(PartCount() - 1)->IsPlaceholder())
        PartsList.push_back(std::make_unique<TRVTablePrintPart>());
}

// ---------------------------------------------------------------- footnotes of the cells

void TRVTablePrintInfo::AddAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight,
    bool FootnotesChangeHeight) {
    if (!Fmt || !Fmt->Rows) return;
    for (Integer i = 0; i < Fmt->Rows->Count(); ++i)
        RVAddCellFootnotes(static_cast<TCellPtblRVData*>(Fmt->Rows->Get(i)), FootnoteRVDataList, AHeight,
            FootnotesChangeHeight);
}

void TRVTablePrintInfo::DecHeightByFootnotes(TRVCoord& AHeight, bool& ThisPageHasFootnotes) {
    if (!Fmt || !Fmt->Rows) return;
    for (Integer i = 0; i < Fmt->Rows->Count(); ++i)
        RVDecHeightByCellFootnotes(static_cast<TCellPtblRVData*>(Fmt->Rows->Get(i)), AHeight, ThisPageHasFootnotes);
}

void TRVTablePrintInfo::RemoveAllFootnotes(TRVNoteListOwner& FootnoteRVDataList, TRVCoord& AHeight,
    bool FootnotesChangeHeight) {
    if (!Fmt || !Fmt->Rows) return;
    for (Integer i = 0; i < Fmt->Rows->Count() && FootnoteRVDataList; ++i)
        RVRemoveCellFootnotes(static_cast<TCellPtblRVData*>(Fmt->Rows->Get(i)), FootnoteRVDataList, AHeight,
            FootnotesChangeHeight);
}

// ---------------------------------------------------------------- page queries

bool TRVTablePrintInfo::GetPartNo(TCustomRVData* RVData, Integer AItemNo, Integer OffsInItem, Integer& PartNo,
    Integer& LocalPageNo, Integer& LocalPageCount, TCustomRVData*& APtRVData) {
    PartNo = -1;
    LocalPageNo = 0;
    LocalPageCount = 0;
    APtRVData = nullptr;
    const Integer rows = FTable->RowCount(), cols = FTable->ColCount();
    for (Integer r = 0; r < rows; ++r)
        for (Integer c = 0; c < cols; ++c) {
            TCellPtblRVData* P = GetPrintableCell(r, c);
            if (!P) continue;
            Integer page = 0;
            TCustomMultiPagePtblRVData* pt = nullptr;
            if (!P->GetPageNo(RVData, AItemNo, OffsInItem, page, LocalPageNo, LocalPageCount, pt)) continue;
            APtRVData = pt;
            // Parts without the placeholder.
            Integer parts = PartCount();
            if (parts > 0 && Part(parts - 1)->IsPlaceholder()) --parts;
            if (parts == 0) {
                PartNo = -1;
                return true;
            }
            if (r < FTable->HeadingRowCount() && FTable->CanUseHeadingRowCount()) {
                PartNo = 0;
                LocalPageCount = parts;
                if (FTable->PrintOptions().Contains(rvtoContinue)) {
                    PartNo = 1;
                    --LocalPageCount;
                }
                return LocalPageCount > 0;
            }
            for (Integer i = 0; i < parts; ++i) {
                TRVTablePrintPart* p = Part(i);
                const Integer first = p->FRowIndices.front();
                if (first > r) {
                    PartNo = i - 1;
                    return true;
                }
                if (first == r) {
                    const Integer t = p->FTableTopCutLine ? (*p->FTableTopCutLine)[static_cast<size_t>(c)] : 1;
                    if (t > 0 && page >= t) {
                        PartNo = i + (page - t);
                        return true;
                    }
                    PartNo = i - 1;
                    return true;
                }
            }
            PartNo = parts - 1;
            return true;
        }
    return false;
}

TCellPtblRVData* TRVTablePrintInfo::GetPrintableRVDataFor(const TRVStoreSubRVData* Location) const {
    auto* loc = dynamic_cast<const TRVTableStoreSubRVData*>(Location);
    return loc ? GetPrintableCell(loc->Row, loc->Col) : nullptr;
}

Integer TRVTablePrintInfo::GetLocalPageNoFor(const TRVStoreSubRVData* Location, Integer APart) {
    auto* loc = dynamic_cast<const TRVTableStoreSubRVData*>(Location);
    TRVTablePrintPart* p = Part(APart);
    if (APart < 0 || !loc || !p || p->IsPlaceholder()) return 1;
    if (loc->Row == p->FRowIndices.front() && p->FTableTopCutLine && loc->Col >= 0 &&
        loc->Col < static_cast<Integer>(p->FTableTopCutLine->size()))
        return (*p->FTableTopCutLine)[static_cast<size_t>(loc->Col)];
    return 1;
}

bool TRVTablePrintInfo::GetSubDocCoords(const TRVStoreSubRVData* Location, Integer APart, fmx::TRectF& InnerCoords,
    fmx::TRectF& OuterCoords, fmx::TPointF& Origin, TRVCoord MinLineWidth) {
    auto* loc = dynamic_cast<const TRVTableStoreSubRVData*>(Location);
    TCellPtblRVData* P = GetPrintableRVDataFor(Location);
    if (!loc || !P) return false;
    TRVTableCellData* cell = FTable->Cells(loc->Row, loc->Col);
    if (!cell) return false;
    const TMetrics K = Metrics(MinLineWidth);
    TRVTablePrintPart* p = APart >= 0 ? Part(APart) : nullptr;
    if (p && p->IsPlaceholder()) p = nullptr;
    Integer heading = 0;
    if (p && FHeadingRowCount > 0 && !(APart == 0 && FTable->PrintOptions().Contains(rvtoContinue)))
        heading = std::min(FTable->HeadingRowCount(), p->FRowIndices.front());
    InnerCoords = fmx::TRectF{P->Left, P->Top, P->Left + P->Width, P->Top + P->Height};
    Origin = fmx::TPointF{P->Left, P->Top};
    if (loc->Row >= heading) {
        if (!p) {
            if (APart >= 0) return false;
        } else {
            const Integer slots = p->SlotCount();
            Integer slot = -1;
            for (Integer s = 0; s < slots; ++s)
                if (p->FRowIndices[static_cast<size_t>(s)] == loc->Row) {
                    slot = s;
                    break;
                }
            if (slot < 0) return false;
            const Integer last = static_cast<Integer>(p->FRowStarts.size()) - 1;
            const Integer end = std::min(slot + cell->RowSpan(), last);
            InnerCoords.Top = p->FRowStarts[static_cast<size_t>(slot)] + K.CVP + K.CBW;
            InnerCoords.Bottom = InnerCoords.Top + (p->FRowStarts[static_cast<size_t>(end)] -
                                                       p->FRowStarts[static_cast<size_t>(slot)] - K.RO());
            Origin.Y = InnerCoords.Top;
        }
    }
    const Integer page = p ? GetLocalPageNoFor(Location, APart) : 1;
    if (page != 0) {
        const TRVCoord content = P->PageContentHeight(page);
        const TRVCoord box = InnerCoords.Bottom - InnerCoords.Top;
        TRVCoord shift = 0;
        if (cell->VAlign() == rvcMiddle) shift = (box - content) / 2;
        else if (cell->VAlign() == rvcBottom) shift = box - content;
        Origin.Y += std::max<TRVCoord>(0, shift);
    }
    const TRVCoord hp = PrintDevX(FTable, sad, FTable->CellHPadding(), MinLineWidth);
    OuterCoords = fmx::TRectF{InnerCoords.Left - hp, InnerCoords.Top - K.CVP, InnerCoords.Right + hp,
        InnerCoords.Bottom + K.CVP};
    return true;
}

// ---------------------------------------------------------------- the table's side

bool TRVTableItemInfo::HasPageBreakInRows(Integer AHeadingRowCount) const {
    for (Integer r = AHeadingRowCount + 1; r < RowCount(); ++r)
        if (FRows->Get(r)->PageBreakBefore()) return true;
    return false;
}

TRVCoord TRVTableItemInfo::ScaleToDeviceY(TRVCoord AHeight) const {
    if (!cursad || cursad->ppiDocument <= 0) return AHeight;
    return AHeight * static_cast<TRVCoord>(cursad->ppiyDevice) / static_cast<TRVCoord>(cursad->ppiDocument);
}

std::unique_ptr<TRVDrawLineInfo> TRVTableItemInfo::CreatePrintingDrawItem(TCustomRVData* ARVData, Integer ParaStyle,
    const TRVScreenAndDevice& sad, TRVCoord MinLineWidth) {
    (void)ParaStyle;
    (void)MinLineWidth;
    auto info = std::make_unique<TRVTablePrintInfo>(this);
    info->sad = sad;
    info->FHeadingRowCount = GetRealHeadingRowCount();
    TRVTableFormattingInfoClass make = GetFormattingInfoClass();
    info->Fmt.reset(make ? make(true) : new TRVTableItemFormattingInfo(true));
    if (!info->Fmt->Rows) info->Fmt->Rows = std::make_unique<TRVList>();
    auto* parent = dynamic_cast<TCustomPrintableRVData*>(ARVData);
    auto* control = ARVData ? dynamic_cast<TCustomRodoVuda*>(ARVData->GetParentControl()) : nullptr;
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) {
                info->Fmt->Rows->Add(nullptr);
                continue;
            }
            auto* P = new TCellPtblRVData(control, cell->GetRVData(), parent);
            info->Fmt->Rows->Add(P);
            P->PrnSad = parent ? parent->PrnSad : sad;
            P->FColor = GetCellColor(r, c, true, true);
            P->ParentDrawsBack = true;
            P->Transparent = cell->Color() == 0;
            P->ComplexBackground = cell->BackgroundProperties() != nullptr;
            // A cell whose text continues a paragraph (and its list) from an earlier page, or
            // goes on onto a later one, prints so.
            TCustomRVData* src = cell->GetRVData();
            if (src->State.Contains(rvstFirstParaAborted)) {
                P->State.Include(rvstFirstParaAborted);
                P->FFirstParaListNo = src->FFirstParaListNo;
                P->FFirstParaLevel = src->FFirstParaLevel;
            }
            if (src->State.Contains(rvstLastParaAborted)) P->State.Include(rvstLastParaAborted);
        }
    return info;
}

void TRVTableItemInfo::FormatPrinting(TRVTablePrintInfo* PrintInfo, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth) {
    if (!PrintInfo || !PrintInfo->Fmt) return;
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    const TRVCoord mlw = gi ? gi->MinLineWidth(RVCanvas) : 1;
    const TRVScreenAndDevice& sad = PrintInfo->sad;
    TPrintCursadGuard guard(cursad, &sad);
    TRVTableItemFormattingInfo* F = PrintInfo->Fmt.get();
    PrintInfo->PartsList.clear();
    F->FWidth = 0;
    TRVDocWidthChangeStates states;
    states.Include(rvdwcsPrinting);
    states.Include(rvdwcsNoCaching);
    const Integer nRows = RowCount(), nCols = ColCount();
    if (!FormatTableWidths(F, RVCanvas, DocWidth, states, mlw) || nRows == 0 || nCols == 0) {
        PrintInfo->Width = F->FWidth;
        PrintInfo->Height = F->FHeight;
        return;
    }
    auto dx = [&](TRVStyleLength L) { return PrintDevX(this, sad, L, mlw); };
    auto dy = [&](TRVStyleLength L) { return PrintDevY(this, sad, L, mlw); };
    const TRVCoord hp = dx(FCellHPadding), hs = dx(FCellHSpacing), cbx = dx(FCellBorderWidth), bwx = dx(FBorderWidth),
                   bsx = dx(FBorderHSpacing);
    const TRVCoord G = 2 * hp + 2 * cbx + hs;
    F->ColStarts.SetCount(0);
    TRVCoord x = bwx + bsx + cbx;
    for (Integer c = 0; c < nCols; ++c) {
        F->ColStarts.Add(x);
        x += F->ColWidths[c] + G;
    }
    // Every cell's content at its printed width.
    auto cellHeight = [&](Integer r, Integer c) -> TRVCoord {
        TRVTableCellData* cell = FRows->Get(r)->Get(c);
        TCellPtblRVData* P = PrintInfo->GetPrintableCell(r, c);
        const TRVCoord best = dy(cell->BestHeight());
        if (IsFixedHeight(this, cell)) return best;
        TRVCoord h = P ? P->DocumentHeight
                       : cell->DocumentHeight * static_cast<TRVCoord>(sad.ppiyDevice) /
                             static_cast<TRVCoord>(sad.ppiDocument ? sad.ppiDocument : 96);
        if (h == 0) h = EmptyTextCellHeight(this, cell, RVCanvas, sad, mlw);
        return std::max(best, h);
    };
    for (Integer r = 0; r < nRows; ++r)
        for (Integer c = 0; c < nCols; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            TCellPtblRVData* P = PrintInfo->GetPrintableCell(r, c);
            if (!cell || !P) continue;
            TRVCoord w = 0;
            for (Integer i = c; i < c + cell->ColSpan() && i < nCols; ++i) w += F->ColWidths[i];
            w += static_cast<TRVCoord>(cell->ColSpan() - 1) * G;
            P->Left = 0;
            P->Top = 0;
            P->Width = std::max<TRVCoord>(w, 1);
            TRVNoteListOwner noList;
            TRVCoord noHeight = 0;
            P->ResetPages(noList, noHeight, false, false);
            P->FormatInRect(RVCanvas);
        }
    const TRVCoord vp = dy(FCellVPadding), vs = dy(FCellVSpacing), cby = dy(FCellBorderWidth), bwy = dy(FBorderWidth),
                   bvs = dy(FBorderVSpacing);
    const TRVCoord V = 2 * vp + 2 * cby + vs;
    const TRVCoord emptyRow = RVScreenToDeviceY(sad, 10);
    F->RowHeights.SetCount(0);
    for (Integer r = 0; r < nRows; ++r) {
        TRVCoord h = 0;
        for (Integer c = 0; c < nCols; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (cell && cell->RowSpan() <= 1) h = std::max(h, cellHeight(r, c));
        }
        F->RowHeights.Add(h == 0 ? emptyRow : h);
    }
    // A cell spanning rows that needs more room than its rows give: as on screen, the extra goes
    // to the rows of the span that no cell starting in them ends in (the first row never is
    // such a row), else to all of them, in proportion to their heights.
    for (Integer r = 0; r < nRows; ++r)
        for (Integer c = 0; c < nCols; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell || cell->RowSpan() <= 1) continue;
            const Integer span = std::min(cell->RowSpan(), nRows - r);
            TRVCoord have = static_cast<TRVCoord>(span - 1) * V, freeSum = 0, total = 0;
            std::vector<bool> isFree(static_cast<size_t>(span), false);
            bool anyFree = false;
            for (Integer i = 0; i < span; ++i) {
                const TRVCoord rh = F->RowHeights[r + i];
                have += rh;
                total += rh;
                if (!FRows->Get(r + i)->HasCellEndingInSpan(r + i, r, cell->RowSpan())) {
                    isFree[static_cast<size_t>(i)] = true;
                    anyFree = true;
                    freeSum += rh;
                }
            }
            const TRVCoord need = cellHeight(r, c);
            if (!(need > have)) continue;
            TRVCoord E = need - have;
            TRVCoord weights = anyFree ? freeSum : total;
            for (Integer i = 0; i < span; ++i) {
                if (anyFree && !isFree[static_cast<size_t>(i)]) continue;
                const TRVCoord old = F->RowHeights[r + i];
                const TRVCoord add = weights > 0 ? old * E / weights : 0;
                F->RowHeights.Put(r + i, old + add);
                E -= add;
                weights -= old;
            }
        }
    F->RowStarts.SetCount(0);
    TRVCoord y = bwy + bvs + cby;
    for (Integer r = 0; r < nRows; ++r) {
        F->RowStarts.Add(y);
        y += F->RowHeights[r] + V;
    }
    F->FHeight = y - V + 2 * vp + cby + bvs + bwy;
    PrintInfo->Width = F->FWidth;
    PrintInfo->Height = F->FHeight;
}

namespace {

// The cell a part draws in column Col of its slot K, at MainRow, MainCol, from page Page of its
// content: the cell of the slot's row; in the first slot of a part that continues cells, the
// main cell going on there with the page its content goes on with (none when that is 0, or when
// the column lies inside another column's cell).
TRVTableCellData* PartSlotCell(TRVTableRows* Rows, const TRVTablePrintPart* Part, Integer K, Integer Col,
    Integer& MainRow, Integer& MainCol, Integer& Page) {
    const Integer R = Part->FRowIndices[static_cast<size_t>(K)];
    MainRow = R;
    MainCol = Col;
    Page = 1;
    if (K == 0 && Part->FTableTopCutLine) {
        Page = (*Part->FTableTopCutLine)[static_cast<size_t>(Col)];
        TRVTableCellData* cell = Page > 0 ? Rows->GetMainCell(R, Col, MainRow, MainCol) : nullptr;
        return cell && MainCol == Col ? cell : nullptr;
    }
    return Rows->Get(R)->Get(Col);
}

// The drawing of one printed part (or of the whole printed table).
struct TRVTablePartPainter {
    TRVTableItemInfo* T;
    TRVTablePrintInfo* PI;
    TRVFMXCanvas* Canvas;
    TRVGraphicInterface* GI;
    TRVColorMode ColorMode;
    bool DarkMode, Printing, Preview, Correction;
    Integer PageNo;
    const rtl::TObject* Control;
    TRVCoord X, Y, hp, vp, cbx, cby, G;

    // The cell at its own position (Row, Col) in a box from Top to Bottom (table coordinates,
    // padding included), its content page Page (0: the whole content).
    void Cell(Integer Row, Integer Col, TRVCoord Top, TRVCoord Bottom, Integer Page) {
        TRVTableCellData* cell = T->Cells(Row, Col);
        TCellPtblRVData* P = PI->GetPrintableCell(Row, Col);
        if (!cell) return;
        TRVTableItemFormattingInfo* F = PI->Fmt.get();
        const Integer nCols = T->ColCount();
        TRVCoord w = 2 * hp;
        for (Integer i = Col; i < Col + cell->ColSpan() && i < nCols; ++i) w += F->ColWidths[i];
        w += static_cast<TRVCoord>(cell->ColSpan() - 1) * G;
        // Shown mirrored within the table's printed width in a right-to-left table.
        const TRVCoord left = X + T->MirrorX(F, F->ColStarts[Col], w);
        const fmx::TRectF box{left, Y + Top, left + w, Y + Bottom};
        TRVColor colour = T->GetCellColor(Row, Col, false, false);
        if (colour != 0) {
            if (T->PrintOptions().Contains(rvtoWhiteBackground)) colour = 0xFFFFFFFF;
            colour = RVApplyColorModeToBackColor(Control, colour, ColorMode, DarkMode);
            GI->SetBrush(Canvas, colour, 255);
            GI->SetPen(Canvas, rvclNone, 0, rvpsClear);
            GI->FillRect(Canvas, box);
            GI->SetBrush(Canvas, rvclNone, 255);
        }
        if (P && P->DrawItems && P->DrawItems->Count() > 0 && Page != 0) {
            const bool paged = P->Pages && P->Pages->Count() > 0;
            const Integer page = paged ? Page : 1;
            const TRVCoord content = P->PageContentHeight(page);
            const TRVCoord inner = box.Bottom - box.Top - 2 * vp;
            TRVCoord shift = 0;
            if (cell->VAlign() == rvcMiddle) shift = (inner - content) / 2;
            else if (cell->VAlign() == rvcBottom) shift = inner - content;
            P->Left = box.Left + hp;
            P->Top = box.Top + vp + std::max<TRVCoord>(0, shift);
            P->DX = P->DY = 0;
            TRVRegionSaveState rgn;
            GI->IntersectClipRectEx(Canvas, box.Left, box.Top, box.Right, box.Bottom, rgn);
            struct TRestore {
                TRVGraphicInterface* GI;
                TRVFMXCanvas* Canvas;
                TRVRegionSaveState& Rgn;
                ~TRestore() { GI->RestoreClippingRegion(Canvas, Rgn); }
            } restore{GI, Canvas, rgn};
            if (!paged || (page >= 1 && page <= P->Pages->Count()))
                P->DrawPage(page, PageNo, Canvas, Printing, Preview, Correction);
        }
        const TRVColor color = cell->BorderColor() ? cell->BorderColor() : T->GetColor(rvtcCellBorderColor);
        const TRVColor light =
            cell->BorderLightColor() ? cell->BorderLightColor() : T->GetColor(rvtcCellBorderLightColor);
        T->DrawBorder(Canvas, T->CellBorderWidth(), box.Left - cbx, box.Top - cby, box.Right + cbx,
            box.Bottom + cby, light, color, T->GetColor(rvtcColor), T->CellBorderStyle(), false, false, true,
            fmx::TRectF{}, cell->VisibleBorders(), Row, Col, ColorMode, DarkMode);
    }
};

}  // namespace

void TRVTableItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord X2, bool Printing,
    bool Preview, bool Correction, const TRVScreenAndDevice& sad, Integer Part, TRVColorMode ColorMode,
    TCustomRVData* RVData, Integer DItemNo, Integer PageNo, bool ForMetafile) {
    (void)X2;
    (void)sad;
    (void)ForMetafile;
    DoBeforePaint(Printing);
    auto* doc = dynamic_cast<TCustomRVFormattedData*>(RVData);
    if (!doc || !doc->DrawItems || DItemNo < 0 || DItemNo >= doc->DrawItems->Count()) return;
    auto* PI = dynamic_cast<TRVTablePrintInfo*>(doc->DrawItems->Get(DItemNo));
    TRVStyle* style = GetRVStyle();
    if (!PI || !PI->Fmt || !style || !RVCanvas) return;
    TRVTablePrintPart* part = Part >= 0 ? PI->Part(Part) : nullptr;
    if (part && part->IsPlaceholder()) part = nullptr;
    const bool heading = PI->FHeadingRowCount > 0 && !(Part == 0 && FPrintOptions.Contains(rvtoContinue));
    // The resolutions and the print data belong to this drawing only.
    TPrintCursadGuard guard(cursad, &PI->sad);
    auto printData = std::make_unique<TRVTablePrintData>();
    printData->CurrentPrintFmt = PI->Fmt.get();
    struct TPrintDataReset {
        TRVTablePrintData*& Ref;
        ~TPrintDataReset() { Ref = nullptr; }
    } resetPrintData{FPrintData};
    FPrintData = printData.get();

    TRVTableItemFormattingInfo* F = PI->Fmt.get();
    if (F->RowStarts.Count() != RowCount() || F->ColStarts.Count() != ColCount()) return;  // never laid out
    const TRVCoord mlw = style->GraphicInterface()->MinLineWidth(RVCanvas);
    const TRVTablePrintInfo::TMetrics K = PI->Metrics(mlw);
    TRVTablePartPainter painter{this, PI, RVCanvas, style->GraphicInterface(), ColorMode, false, Printing, Preview,
        Correction, PageNo, RVData->GetParentControl(), X, Y, 0, 0, 0, 0, 0};
    if (TRVDataRootProperties* props = RVData->GetRootProperties()) painter.DarkMode = props->DarkMode;
    painter.hp = PrintDevX(this, PI->sad, FCellHPadding, mlw);
    painter.vp = K.CVP;
    painter.cbx = PrintDevX(this, PI->sad, FCellBorderWidth, mlw);
    painter.cby = K.CBW;
    painter.G = 2 * painter.hp + 2 * painter.cbx + PrintDevX(this, PI->sad, FCellHSpacing, mlw);
    TRVGraphicInterface* gi = style->GraphicInterface();
    const TRVCoord height = part ? part->Height : F->FHeight;
    const fmx::TRectF tableRect{X, Y, X + F->FWidth, Y + height};

    // The table's background and border.
    TRVColor colour = GetColor(rvtcColor);
    if (colour != 0) {
        if (FPrintOptions.Contains(rvtoWhiteBackground)) colour = 0xFFFFFFFF;
        colour = RVApplyColorModeToBackColor(painter.Control, colour, ColorMode, painter.DarkMode);
        gi->SetBrush(RVCanvas, colour, 255);
        gi->SetPen(RVCanvas, rvclNone, 0, rvpsClear);
        gi->FillRect(RVCanvas, tableRect);
        gi->SetBrush(RVCanvas, rvclNone, 255);
    }
    DrawBorder(RVCanvas, FBorderWidth, tableRect.Left, tableRect.Top, tableRect.Right, tableRect.Bottom,
        GetColor(rvtcBorderLightColor), GetColor(rvtcBorderColor), RVData->GetColor(), FBorderStyle, false, false, true,
        fmx::TRectF{}, FVisibleBorders.get(), -1, -1, ColorMode, painter.DarkMode);

    const Integer nRows = RowCount(), nCols = ColCount();
    auto spanBottom = [&](Integer r, Integer span) {
        const Integer last = std::min(r + span, nRows) - 1;
        return F->RowStarts[last] + F->RowHeights[last] + 2 * K.CVP;
    };
    if (!part) {
        for (Integer r = 0; r < nRows; ++r)
            for (Integer c = 0; c < nCols; ++c)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(c))
                    painter.Cell(r, c, F->RowStarts[r], spanBottom(r, cell->RowSpan()), 1);
        return;
    }
    // The heading rows are one document per cell drawn on every page the table goes on over:
    // their page fields are measured for the page being drawn, as a header's are.
    for (Integer r = 0; r < std::min(PI->FHeadingRowCount, nRows); ++r)
        for (Integer c = 0; c < nCols; ++c)
            if (TCellPtblRVData* P = FRows->Get(r)->Get(c) ? PI->GetPrintableCell(r, c) : nullptr) {
                const TRVMeasureOnPageCanvas measureOn(P->MainPrintData(), RVCanvas);
                Integer disp = PageNo, count = 1;
                P->GetPrintPageNumbers(PageNo, disp, count);
                P->AdjustPrintingWidthForPage(1, disp, count);
            }
    if (heading)
        for (Integer r = 0; r < std::min(PI->FHeadingRowCount, part->FRowIndices.front()); ++r)
            for (Integer c = 0; c < nCols; ++c)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(c))
                    painter.Cell(r, c, F->RowStarts[r], spanBottom(r, cell->RowSpan()), 1);
    const Integer slots = part->SlotCount();
    const Integer lastStart = static_cast<Integer>(part->FRowStarts.size()) - 1;
    for (Integer k = 0; k < slots; ++k) {
        const Integer R = part->FRowIndices[static_cast<size_t>(k)];
        for (Integer c = 0; c < nCols; ++c) {
            Integer mr = R, mc = c, page = 1;
            TRVTableCellData* cell = PartSlotCell(FRows.get(), part, k, c, mr, mc, page);
            if (!cell) continue;
            const Integer span = std::max<Integer>(1, cell->RowSpan() + mr - R);
            const Integer end = std::min(k + span, lastStart);
            const TRVCoord top = part->FRowStarts[static_cast<size_t>(k)] + K.CBW;
            const TRVCoord bottom = part->FRowStarts[static_cast<size_t>(end)] - K.CBW - K.CVS;
            painter.Cell(mr, mc, top, bottom, page);
        }
    }
}

// Every cell keeps the widths its page fields were formatted with ("14", "00") until it is
// told the page it is printed on: the same cells and pages of content as Print draws for the
// part, each cell's page measured with the job's page number and count.
void TRVTableItemInfo::AdjustSubitemsDIWidth(Integer PageNo, Integer PageCount, Integer Part,
    TRVDrawLineInfo* DrawItem, const TRVScreenAndDevice* PSaD) {
    (void)PSaD;  // each cell measures at the resolution of its own printable document
    auto* PI = dynamic_cast<TRVTablePrintInfo*>(DrawItem);
    if (!PI || !PI->Fmt) return;
    // A table with parts is drawn from its first part where a page holds its start.
    if (Part < 0 && PI->PartCount() > 0) Part = 0;
    TRVTablePrintPart* part = Part >= 0 ? PI->Part(Part) : nullptr;
    if (part && part->IsPlaceholder()) part = nullptr;
    auto adjust = [&](Integer Row, Integer Col, Integer Page) {
        TCellPtblRVData* P = PI->GetPrintableCell(Row, Col);
        if (!P || !P->DrawItems || P->DrawItems->Count() == 0 || Page == 0) return;
        const bool paged = P->Pages && P->Pages->Count() > 0;
        if (!paged) Page = 1;
        else if (Page < 1 || Page > P->Pages->Count()) return;
        P->AdjustPrintingWidthForPage(Page, PageNo, PageCount);
    };
    const Integer nRows = RowCount(), nCols = ColCount();
    if (!part) {
        for (Integer r = 0; r < nRows; ++r)
            for (Integer c = 0; c < nCols; ++c)
                if (FRows->Get(r)->Get(c)) adjust(r, c, 1);
        return;
    }
    const bool heading = PI->FHeadingRowCount > 0 && !(Part == 0 && FPrintOptions.Contains(rvtoContinue));
    if (heading)
        for (Integer r = 0; r < std::min(PI->FHeadingRowCount, part->FRowIndices.front()); ++r)
            for (Integer c = 0; c < nCols; ++c)
                if (FRows->Get(r)->Get(c)) adjust(r, c, 1);
    for (Integer k = 0; k < part->SlotCount(); ++k) {
        for (Integer c = 0; c < nCols; ++c) {
            Integer mr = 0, mc = 0, page = 1;
            if (PartSlotCell(FRows.get(), part, k, c, mr, mc, page)) adjust(mr, mc, page);
        }
    }
}

// ---------------------------------------------------------------- a printed part as RVF

bool TRVTablePrintPart::SaveItemPartRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ParaNo,
    const TRVScreenAndDevice* SaD) {
    TRVTablePrintPart* part = this;
    auto* table = ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount()
                      ? dynamic_cast<TRVTableItemInfo*>(ARVData->GetItem(ItemNo))
                      : nullptr;
    if (!table || !SaD || part->IsPlaceholder() || !part->FFmtRef) return false;
    // The part refers to the printed layout it was cut from.
    TRVTableItemFormattingInfo* fmt = part->FFmtRef;
    // A layout that no longer matches the table's grid is not written as a part.
    if (fmt->ColWidths.Count() != table->ColCount()) return false;
    TRVTableRVFPart rvf;
    // The heading rows are written ahead of every part's own rows.
    const Integer heading = table->GetRealHeadingRowCount();
    const Integer last = std::min(part->FRowIndices[part->FRowIndices.size() - 2], table->RowCount() - 1);
    rvf.FirstRow = std::max(part->FRowIndices.front(), heading);
    rvf.RowCount = std::max(0, last - rvf.FirstRow + 1);
    rvf.ppxDevice = SaD->ppixDevice;
    rvf.TableWidth = fmt->FWidth;
    for (Integer c = 0; c < fmt->ColWidths.Count(); ++c) rvf.ColWidths.push_back(fmt->ColWidths.Get(c));
    rvf.PrintFmt = fmt;
    rvf.PartFirstRow = part->FRowIndices.front();
    if (part->FTableTopCutLine) rvf.TopCutLine = *part->FTableTopCutLine;
    table->DoSaveRVF(Stream, ARVData, ParaNo, false, &rvf);
    return true;
}

TCellPtblRVData* RVPrintedCellAt(const TRVTableItemFormattingInfo* PrintFmt, Integer Index) {
    if (!PrintFmt || !PrintFmt->Rows || Index < 0 || Index >= PrintFmt->Rows->Count()) return nullptr;
    return static_cast<TCellPtblRVData*>(PrintFmt->Rows->Get(Index));
}

bool RVPrintedCellHasPages(TCellPtblRVData* Cell) { return Cell && Cell->Pages && Cell->Pages->Count() > 0; }

void RVSavePrintedCellPage(rtl::TStream* Stream, TCellPtblRVData* Cell, Integer Page) {
    const int64_t start = Stream->Position();
    Stream->WriteValue<int32_t>(0);  // the byte count, filled in below
    if (Page >= 1) {
        // The page as a document of its own: no background record, a fresh layout record.
        TRVDataRootProperties* props = Cell->GetRootProperties();
        const bool hadSaveBack = props && props->RVFOptions.Contains(rvfoSaveBack);
        if (hadSaveBack) props->RVFOptions.Exclude(rvfoSaveBack);
        struct TRestore {
            TRVDataRootProperties* P;
            bool Had;
            ~TRestore() {
                if (Had) P->RVFOptions.Include(rvfoSaveBack);
            }
        } restore{props, hadSaveBack};
        TRVLayoutInfo layout;
        if (!Cell->SavePageAsRVF(Stream, Page, rvclNone, nullptr, &layout)) throw rtl::EWriteError("Stream write error");
    }
    const int64_t end = Stream->Position();
    Stream->SetPosition(start);
    Stream->WriteValue<int32_t>(static_cast<int32_t>(end - start - 4));
    Stream->SetPosition(end);
}
