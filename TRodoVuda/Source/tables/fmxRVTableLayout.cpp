// Table layout: the minimum width of a table and the widths of its columns.
//
// All lengths here are device pixels. A table length is converted with the style sheet's
// device conversion, the table's current screen-and-device record (cursad, nil on screen),
// unaligned, with the minimum line width as the smallest non-zero value, so that a non-zero
// border or spacing never vanishes. The order of the floating-point operations follows the
// layout rules step by step: other orders differ by rounding.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"
#include "document/fmxRVFormatPass.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "fmx/Canvas.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableFuncs.h"
#include "tables/fmxRVTableInplace.h"

namespace {

// Restores the table's screen-and-device record when the computation ends, also by an exception.
class TCursadGuard {
public:
    TCursadGuard(const TRVScreenAndDevice*& Ref, const TRVScreenAndDevice* Value) : FRef(Ref), FSaved(Ref) {
        FRef = Value;
    }
    ~TCursadGuard() { FRef = FSaved; }
    TCursadGuard(const TCursadGuard&) = delete;
    TCursadGuard& operator=(const TCursadGuard&) = delete;

private:
    const TRVScreenAndDevice*& FRef;
    const TRVScreenAndDevice* FSaved;
};

// Whether two screen-and-device records measure alike in a document of PPI pixels per inch:
// nil measures in screen pixels at PPI, as a record does whose screen and device resolutions are
// both PPI (the minimum-width pass of a document drops such a record).
bool SameMeasuring(const TRVScreenAndDevice* A, const TRVScreenAndDevice* B, float PPI) {
    if (A && B)
        return A->ppixScreen == B->ppixScreen && A->ppiyScreen == B->ppiyScreen && A->ppixDevice == B->ppixDevice &&
               A->ppiyDevice == B->ppiyDevice && A->ppiDocument == B->ppiDocument;
    auto onScreen = [PPI](const TRVScreenAndDevice* r) {
        return !r || (r->ppixScreen == r->ppixDevice && r->ppiyScreen == r->ppiyDevice &&
                         static_cast<float>(r->ppixDevice) == PPI && static_cast<float>(r->ppiyDevice) == PPI);
    };
    return onScreen(A) && onScreen(B);
}

// The content minimum widths of a table's cells, kept for one layout of that table: the
// computation of the column widths asks for each cell's minimum several times (the columns'
// content widths, with and without preferred widths, then for spanning cells), and each answer
// measures the cell's content. Only asks of the same table with the same resolution record,
// canvas and minimum line width are answered from it; a nested table's layout puts its own in
// place meanwhile. Within a formatting pass (TRVFormatPassScope) the widths are also kept in
// the table when the memo ends: the document's minimum-width pass measures every table before
// any is laid out, and the layout of the same pass starts from what it measured.
class TCellMinWidthMemo {
public:
    TCellMinWidthMemo(TRVTableItemInfo* ATable, const TRVScreenAndDevice* ASad, TRVFMXCanvas* ACanvas, TRVCoord AMlw)
        : Table(ATable), Sad(ASad), Canvas(ACanvas), Mlw(AMlw), Pass(TRVFormatPassScope::Current()), FPrev(Current) {
        const size_t n = static_cast<size_t>(ATable->RowCount()) * static_cast<size_t>(ATable->ColCount());
        const TRVTableItemInfo::TPassMinWidths& kept = ATable->FPassMinWidths;
        if (Pass != 0 && kept.Pass == Pass && kept.Canvas == ACanvas && kept.Mlw == AMlw && kept.Values.size() == n &&
            SameMeasuring(kept.HasSad ? &kept.Sad : nullptr, ASad, Ppi()))
            Values = kept.Values;
        else
            Values.assign(n, -1);
        Current = this;
    }
    ~TCellMinWidthMemo() {
        Current = FPrev;
        if (Pass == 0 || TRVFormatPassScope::Current() != Pass) return;
        TRVTableItemInfo::TPassMinWidths& kept = Table->FPassMinWidths;
        kept.Pass = Pass;
        kept.HasSad = Sad != nullptr;
        kept.Sad = Sad ? *Sad : TRVScreenAndDevice{};
        kept.Canvas = Canvas;
        kept.Mlw = Mlw;
        kept.Values = std::move(Values);
    }
    TCellMinWidthMemo(const TCellMinWidthMemo&) = delete;
    TCellMinWidthMemo& operator=(const TCellMinWidthMemo&) = delete;

    // What has been measured so far (row by row, -1: not measured).
    const std::vector<TRVCoord>& Measured() const { return Values; }
    // Starts from widths measured before (one per position of the grid).
    void Prefill(const std::vector<TRVCoord>& Kept) {
        if (Kept.size() == Values.size()) Values = Kept;
    }

    // The minimum width of the cell at (Row, Col), measured once.
    static TRVCoord Get(const TRVTableItemInfo* T, TRVTableCellData* Cell, Integer Row, Integer Col,
        const TRVScreenAndDevice* ASad, TRVFMXCanvas* ACanvas, TRVCoord AMlw) {
        TCellMinWidthMemo* m = Current;
        if (!m || m->Table != T || m->Sad != ASad || m->Canvas != ACanvas || m->Mlw != AMlw)
            return Cell->GetMinWidth(ASad, ACanvas, AMlw);
        const size_t i = static_cast<size_t>(Row) * static_cast<size_t>(T->ColCount()) + static_cast<size_t>(Col);
        if (i >= m->Values.size()) return Cell->GetMinWidth(ASad, ACanvas, AMlw);
        if (m->Values[i] < 0) m->Values[i] = Cell->GetMinWidth(ASad, ACanvas, AMlw);
        return m->Values[i];
    }

private:
    TRVTableItemInfo* Table;
    const TRVScreenAndDevice* Sad;
    TRVFMXCanvas* Canvas;
    TRVCoord Mlw;
    uint64_t Pass;
    std::vector<TRVCoord> Values;  // -1: not measured yet
    TCellMinWidthMemo* FPrev;
    static inline thread_local TCellMinWidthMemo* Current = nullptr;

    float Ppi() const {
        TCustomRVData* doc = Table->Rows()->MainRVData();
        return doc ? doc->GetPixelsPerInch() : 96.0f;
    }
};

// The converted lengths of one computation.
struct TTableMetrics {
    TRVCoord hp = 0, hs = 0, cb = 0, bw = 0, bs = 0;
    TRVCoord Gap() const { return 2 * hp + hs + 2 * cb; }
    TRVCoord HorzExtra(Integer n) const {
        return 2 * (bw + bs) + static_cast<TRVCoord>(n - 1) * hs + 2 * static_cast<TRVCoord>(n) * cb;
    }
};

// A length of the table in device pixels at its document's resolution, across (X) or down (Y).
TRVCoord DevPx(const TRVTableItemInfo* T, TRVStyleLength L, TRVCoord MinLineWidth, bool Down) {
    TRVStyle* style = T->GetRVStyle();
    if (!style) return static_cast<TRVCoord>(L);
    TCustomRVData* doc = T->Rows()->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    return Down ? style->GetAsDevicePixelsY(L, T->cursad, ppi, MinLineWidth, false)
                : style->GetAsDevicePixelsX(L, T->cursad, ppi, MinLineWidth, false);
}

TRVCoord DevPxX(const TRVTableItemInfo* T, TRVStyleLength L, TRVCoord MinLineWidth) {
    return DevPx(T, L, MinLineWidth, false);
}

TRVCoord DevPxY(const TRVTableItemInfo* T, TRVStyleLength L, TRVCoord MinLineWidth) {
    return DevPx(T, L, MinLineWidth, true);
}

TTableMetrics GetMetrics(const TRVTableItemInfo* T, TRVCoord MinLineWidth) {
    TTableMetrics m;
    m.hp = DevPxX(T, T->CellHPadding(), MinLineWidth);
    m.hs = DevPxX(T, T->CellHSpacing(), MinLineWidth);
    m.cb = DevPxX(T, T->CellBorderWidth(), MinLineWidth);
    m.bw = DevPxX(T, T->BorderWidth(), MinLineWidth);
    m.bs = DevPxX(T, T->BorderHSpacing(), MinLineWidth);
    return m;
}

// The converted lengths down the table: cell padding, cell spacing, cell border, border and
// border spacing.
struct TTableRowMetrics {
    TRVCoord vp, vs, cby, bwy, bvs;
};

TTableRowMetrics GetRowMetrics(const TRVTableItemInfo* T, TRVCoord MinLineWidth) {
    return {DevPxY(T, T->CellVPadding(), MinLineWidth), DevPxY(T, T->CellVSpacing(), MinLineWidth),
        DevPxY(T, T->CellBorderWidth(), MinLineWidth), DevPxY(T, T->BorderWidth(), MinLineWidth),
        DevPxY(T, T->BorderVSpacing(), MinLineWidth)};
}

// A preferred width in device pixels: only a positive (absolute) one counts, a percentage or
// none gives 0.
TRVCoord AbsBestWidthPx(const TRVTableItemInfo* T, TRVStyleLength L, TRVCoord MinLineWidth) {
    return L > 0 ? DevPxX(T, L, MinLineWidth) : 0;
}

// The working data of a minimum-width computation: the column minimums and their total.
struct TMinWidthWork {
    std::vector<TRVCoord> L;
    TRVCoord Total = 0;
    std::vector<TRVCoord> BestWidths;  // devpx of each column's preferred width, on first need
    bool HasBestWidths = false;
};

// Spreads the content width m of a span of n columns from Col evenly over them, repeating until
// the span fits; after 30 rounds proportionally to the present widths.
void SpreadEven(const TTableMetrics& k, Integer Col, Integer n, TRVCoord m, TMinWidthWork& W) {
    for (Integer d = 0;; ++d) {
        if (m <= 0) return;
        const TRVCoord M = m + 2 * k.hp;
        TRVCoord A = 0, S = 0;
        for (Integer i = Col; i < Col + n; ++i) A += W.L[i] + k.Gap();
        A = A - k.hs - 2 * k.cb;
        for (Integer i = Col; i < Col + n; ++i) {
            TRVCoord w = W.L[i] + 2 * k.hp;
            if (d > 30 && std::abs(w) <= RVCoordEps) w = 1;
            S += w;
        }
        if (d > 30) {
            TRVCoord R = M - A + S;
            for (Integer i = Col; i < Col + n; ++i) {
                TRVCoord w = W.L[i] + 2 * k.hp;
                if (std::abs(w) <= RVCoordEps) w = 1;
                const TRVCoord nw = w * R / S;
                W.L[i] = nw - 2 * k.hp;
                W.Total += nw - w;
                S -= w;
                R -= nw;
            }
            return;
        }
        if (!(M > A) || n <= 0) return;
        TRVCoord R = M - A + S;
        Integer c = n;
        std::vector<bool> pool(static_cast<size_t>(n), true);
        for (Integer i = 0; i < n && c > 0 && R > RVCoordEps; ++i) {
            const TRVCoord w = W.L[Col + i] + 2 * k.hp;
            const TRVCoord share = R / static_cast<TRVCoord>(c);
            if (w >= share - RVCoordEps) {
                pool[i] = false;
                R -= w;
                --c;
            }
        }
        for (Integer i = 0; i < n && c > 0 && R > RVCoordEps; ++i) {
            if (!pool[i]) continue;
            const TRVCoord w = W.L[Col + i] + 2 * k.hp;
            const TRVCoord share = R / static_cast<TRVCoord>(c);
            if (w < share) {
                W.L[Col + i] = share - 2 * k.hp;
                W.Total += share - w;
                R -= share;
                --c;
            }
        }
    }
}

// Even spreading of the rest over Cols: the total the columns' outer widths must reach is
// M - A + S; columns already wider than an equal share leave the pool.
void SpreadRestEven(const TTableMetrics& k, const std::vector<Integer>& Cols, TRVCoord M, TRVCoord A, TRVCoord S,
    TMinWidthWork& W) {
    if (Cols.empty()) return;
    auto wOf = [&](Integer c) { return W.L[c] + 2 * k.hp; };
    TRVCoord T = M - A + S;
    Integer c = static_cast<Integer>(Cols.size());
    TRVCoord share = T / static_cast<TRVCoord>(c);
    std::vector<Integer> active = Cols;
    for (;;) {
        bool left = false;
        std::vector<Integer> keep;
        for (Integer col : active) {
            if (wOf(col) > share + RVCoordEps) {
                T -= wOf(col);
                --c;
                left = true;
            } else {
                keep.push_back(col);
            }
        }
        active = keep;
        if (!active.empty() && left) {
            share = T / static_cast<TRVCoord>(c);
            continue;
        }
        break;
    }
    if (active.empty()) {
        active = Cols;
        T = M - A + S;
        c = static_cast<Integer>(active.size());
        share = T / static_cast<TRVCoord>(c);
    }
    for (size_t i = 0; i < active.size(); ++i) {
        const Integer col = active[i];
        const TRVCoord w = wOf(col);
        if (!(w < share - RVCoordEps)) continue;
        W.L[col] = share - 2 * k.hp;
        W.Total += share - w;
        if (i + 1 == active.size()) break;
        --c;
        T -= share;
        share = T / static_cast<TRVCoord>(c);
    }
}

// Spreading over the preferred columns Cols by their preferred widths (weights BestWidths + 2 hp).
void SpreadByPreferred(const TTableMetrics& k, const std::vector<Integer>& Cols, TRVCoord M, TRVCoord AP,
    TRVCoord SP, bool Cap, TMinWidthWork& W) {
    auto wOf = [&](Integer c) { return W.L[c] + 2 * k.hp; };
    auto weight = [&](Integer c) { return W.BestWidths[c] + 2 * k.hp; };
    TRVCoord T = M - AP + SP;
    const TRVCoord SPStart = SP;
    std::vector<Integer> active = Cols;
    for (;;) {
        const TRVCoord T0 = T, SP0 = SP;
        bool left = false;
        std::vector<Integer> keep;
        for (Integer col : active) {
            TRVCoord share = T0 * weight(col) / SP0;
            if (Cap) share = std::min(share, weight(col));
            if (wOf(col) > share + RVCoordEps) {
                T -= wOf(col);
                SP -= weight(col);
                left = true;
            } else {
                keep.push_back(col);
            }
        }
        active = keep;
        if (active.empty() || !left) break;
    }
    if (active.empty()) {
        active = Cols;
        SP = SPStart;
    }
    for (size_t i = 0; i < active.size(); ++i) {
        const Integer col = active[i];
        TRVCoord share = T * weight(col) / SP;
        if (Cap) share = std::min(share, weight(col));
        const TRVCoord w = wOf(col);
        if (!(share > w + RVCoordEps)) continue;
        W.L[col] = share - 2 * k.hp;
        SP -= weight(col);
        W.Total += share - w;
        if (i + 1 == active.size()) break;
        T -= share;
    }
}

}  // namespace

// ---------------------------------------------------------------- column queries

TRVCoord TRVTableRows::GetColMinWidth(Integer Col, const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas,
    TRVCoord MinLineWidth) const {
    TRVCoord result = 0;
    for (Integer r = 0; r < Count(); ++r) {
        TRVTableCellData* cell = Get(r)->Get(Col);
        if (cell && cell->ColSpan() == 1) result = std::max(result, cell->GetMinWidth(sad, RVCanvas, MinLineWidth));
    }
    return result;
}

TRVStyleLength TRVTableRows::GetColBestWidth(Integer Col) const {
    TRVStyleLength result = 0;
    for (Integer r = 0; r < Count(); ++r) {
        const TRVTableCellData* cell = Get(r)->Get(Col);
        if (!cell || cell->ColSpan() != 1) continue;
        if (cell->BestWidth() < 0) return 0;
        result = std::max(result, static_cast<TRVStyleLength>(cell->BestWidth()));
    }
    return result;
}

TRVCoord TRVTableRows::GetColPercentWidth(Integer Col, TRVCoord X) const {
    TRVCoord result = 0;
    for (Integer r = 0; r < Count(); ++r) {
        const TRVTableCellData* cell = Get(r)->Get(Col);
        if (cell && cell->ColSpan() == 1 && cell->BestWidth() < 0)
            result = std::max(result, -static_cast<TRVCoord>(cell->BestWidth()) * X / 100);
    }
    return result;
}

bool TRVTableRows::IsPercentCol(Integer Col) const {
    for (Integer r = 0; r < Count(); ++r) {
        Integer mr = -1, mc = -1;
        const TRVTableCellData* cell = GetMainCell(r, Col, mr, mc);
        if (cell && mc + cell->ColSpan() == Col + 1 && cell->BestWidth() < 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------- the item's layout hook

void TRVTableItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    (void)ARVData;
    (void)sad;
    HShift = 0;
    Desc = 0;
    if (State.Contains(rvdwcsPrinting)) {  // the printed layout belongs to the printing draw item
        if (auto* info = dynamic_cast<TRVTablePrintInfo*>(dli)) FormatPrinting(info, RVCanvas, DocWidth);
        return;
    }
    if (FState.Contains(rvtsModified)) {
        FState.Exclude(rvtsModified);
        Fmt->FWidth = 0;
        State.Exclude(rvdwcsThisLevelOnly);
    }
    if (State.Contains(rvdwcsThisLevelOnly)) return;
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    FMinLineWidth = gi ? gi->MinLineWidth(RVCanvas) : 1;
    FormatTable(Fmt.get(), RVCanvas, DocWidth, State, gi);
}

// ---------------------------------------------------------------- minimum width

TRVCoord TRVTableItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    (void)ARVData;
    if (TRVFormatPassScope::Current() == 0) return CalcMinWidth(sad, RVCanvas, true);
    // In a formatting pass the cells' widths are kept for the layout of the same pass.
    TRVStyle* style = GetRVStyle();
    const TRVCoord mlw = style && style->GraphicInterface() ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    TCellMinWidthMemo memo(this, sad, RVCanvas, mlw);
    return CalcMinWidth(sad, RVCanvas, true);
}

bool TRVTableItemInfo::GetPassCellMinWidth(const TRVTableCellData* Cell, const TRVScreenAndDevice* sad,
    TRVFMXCanvas* RVCanvas, TRVCoord& MinWidth) const {
    const TPassMinWidths& kept = FPassMinWidths;
    const uint64_t pass = TRVFormatPassScope::Current();
    if (pass == 0 || kept.Pass != pass || kept.Canvas != RVCanvas || !RVCanvas) return false;
    // A record whose screen and device resolutions agree measures as none does (the cell's
    // minimum-width computation drops it).
    auto effective = [](const TRVScreenAndDevice* r) {
        return r && (r->ppixScreen != r->ppixDevice || r->ppiyScreen != r->ppiyDevice) ? r : nullptr;
    };
    const TRVScreenAndDevice* a = effective(kept.HasSad ? &kept.Sad : nullptr);
    const TRVScreenAndDevice* b = effective(sad);
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a && !(a->ppixScreen == b->ppixScreen && a->ppiyScreen == b->ppiyScreen && a->ppixDevice == b->ppixDevice &&
                 a->ppiyDevice == b->ppiyDevice && a->ppiDocument == b->ppiDocument))
        return false;
    size_t i = FFormattingCellIndex;
    if (Cell != FFormattingCell) {
        Integer r = -1, c = -1;
        if (!GetCellPosition(Cell, r, c)) return false;
        i = static_cast<size_t>(r) * static_cast<size_t>(ColCount()) + static_cast<size_t>(c);
    }
    if (kept.Values.size() != static_cast<size_t>(RowCount()) * static_cast<size_t>(ColCount()) ||
        i >= kept.Values.size() || kept.Values[i] < 0)
        return false;
    MinWidth = kept.Values[i];
    return true;
}

TRVCoord TRVTableItemInfo::GetHorzExtraWidth(TRVCoord MinNonZeroValue) {
    const TTableMetrics k = GetMetrics(this, MinNonZeroValue);
    return k.HorzExtra(ColCount());
}

TRVCoord TRVTableItemInfo::CalcMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, bool IncludeBestWidths) {
    TCursadGuard guard(cursad, sad);
    TRVStyle* style = GetRVStyle();
    const TRVCoord mlw = style && style->GraphicInterface() ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    const TTableMetrics k = GetMetrics(this, mlw);
    if (RowCount() == 0 || ColCount() == 0) return 2 * (k.bw + k.bs);
    const Integer n = ColCount();
    const bool ignore = FOptions.Contains(rvtoIgnoreContentWidth);
    const bool useBest = IncludeBestWidths && FBestWidth == 0;
    TRVCoord result = 2 * k.hp * static_cast<TRVCoord>(n) + k.HorzExtra(n);
    TMinWidthWork W;
    for (Integer c = 0; c < n; ++c) {
        TRVCoord v = 0;
        if (!ignore)
            for (Integer r = 0; r < RowCount(); ++r)
                if (TRVTableCellData* cell = FRows->Get(r)->Get(c); cell && cell->ColSpan() == 1)
                    v = std::max(v, TCellMinWidthMemo::Get(this, cell, r, c, sad, RVCanvas, mlw));
        if (useBest) v = std::max(v, AbsBestWidthPx(this, FRows->GetColBestWidth(c), mlw));
        W.L.push_back(v);
        W.Total += v;
    }
    for (Integer r = 0; r < RowCount(); ++r) {
        for (Integer c = 0; c < n; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell || cell->ColSpan() <= 1) continue;
            TRVCoord m = ignore ? 0 : TCellMinWidthMemo::Get(this, cell, r, c, sad, RVCanvas, mlw);
            if (useBest) {
                m = std::max(m, AbsBestWidthPx(this, cell->BestWidth(), mlw));
                SpreadEven(k, c, cell->ColSpan(), m, W);
                continue;
            }
            // Spreading that prefers the columns with preferred widths.
            if (std::abs(m) <= RVCoordEps) continue;
            const Integer span = cell->ColSpan();
            const TRVCoord M = m + 2 * k.hp;
            TRVCoord A = 0, S = 0;
            for (Integer i = c; i < c + span; ++i) A += W.L[i] + k.Gap();
            A = A - k.hs - 2 * k.cb;
            for (Integer i = c; i < c + span; ++i) S += W.L[i] + 2 * k.hp;
            if (A >= M - RVCoordEps) continue;
            if (!W.HasBestWidths) {
                for (Integer i = 0; i < n; ++i) W.BestWidths.push_back(AbsBestWidthPx(this, FRows->GetColBestWidth(i), mlw));
                W.HasBestWidths = true;
            }
            std::vector<Integer> pref, other;
            TRVCoord AP = 0, SP = 0, N = 0;
            for (Integer i = c; i < c + span; ++i) {
                if (W.BestWidths[i] != 0) {
                    pref.push_back(i);
                    AP += W.BestWidths[i] + k.Gap();
                    SP += W.BestWidths[i] + 2 * k.hp;
                } else {
                    other.push_back(i);
                    N += W.L[i] + k.Gap();
                }
            }
            if (!pref.empty()) AP = AP - k.hs - 2 * k.cb;
            if (pref.empty()) {
                std::vector<Integer> all;
                for (Integer i = c; i < c + span; ++i) all.push_back(i);
                SpreadRestEven(k, all, M, A, S, W);
            } else if (other.empty() || AP >= M) {
                SpreadByPreferred(k, pref, M - N, AP, SP, false, W);
            } else {
                TRVCoord MM = M - N;
                SpreadByPreferred(k, pref, MM, AP, SP, true, W);
                MM = MM + N;
                for (Integer i : pref) MM -= W.L[i] + 2 * k.hp;
                SpreadRestEven(k, other, MM, A, S, W);
            }
        }
    }
    result += W.Total;
    if (IncludeBestWidths) {
        const TRVCoord best = AbsBestWidthPx(this, FBestWidth, mlw);
        if (best > result) result = best;
    }
    return result;
}

// ---------------------------------------------------------------- column widths

bool TRVTableItemInfo::AllColumnsHaveBestWidths() const {
    const Integer n = ColCount();
    if (FRows->HasColWithoutCells(0, 0, n, 0)) return false;
    for (Integer c = 0; c < n; ++c) {
        bool found = false;
        for (Integer r = 0; r < RowCount(); ++r) {
            Integer mr = -1, mc = -1;
            const TRVTableCellData* cell = FRows->GetMainCell(r, c, mr, mc);
            if (!cell) continue;
            if (cell->BestWidth() < 0) return false;
            if (mc + cell->ColSpan() == c + 1 && cell->BestWidth() > 0) found = true;
        }
        if (!found) return false;
    }
    return true;
}

namespace {

// One computation of the column widths: the columns' content widths, their floors and claim
// levels (0 free; 1 absolute width of a spanning cell; 2 absolute width of a single-column
// cell; 3 percentage of a spanning cell; 4 percentage of a single-column cell) and the width
// still to give out (Rem, negative when the columns are too wide).
class TColumnLayout {
public:
    TColumnLayout(TRVTableItemInfo* ATable, const TTableMetrics& AK, TRVCoord AMinLineWidth, TRVFMXCanvas* ACanvas)
        : T(ATable), k(AK), mlw(AMinLineWidth), Canvas(ACanvas), n(ATable->ColCount()) {}

    TRVTableItemInfo* T;
    TTableMetrics k;
    TRVCoord mlw;
    TRVFMXCanvas* Canvas;
    Integer n;
    std::vector<TRVCoord> CW, Floors;
    std::vector<Integer> Level;
    Integer Claimed = 0, Absolute = 0;
    TRVCoord Rem = 0, Inner = 0, Avail = 0, Sum0 = 0;
    bool AllFixed = false;
    bool SpanMinimumsDone = false;

    TRVTableRows* Rows() const { return T->Rows(); }
    bool Ignore() const { return T->Options().Contains(rvtoIgnoreContentWidth); }

    void InitColumns() {
        CW.clear();
        Sum0 = 0;
        for (Integer c = 0; c < n; ++c) {
            TRVCoord v = 0;
            if (!Ignore())
                for (Integer r = 0; r < T->RowCount(); ++r)
                    if (TRVTableCellData* cell = Rows()->Get(r)->Get(c); cell && cell->ColSpan() == 1)
                        v = std::max(v, TCellMinWidthMemo::Get(T, cell, r, c, T->cursad, Canvas, mlw));
            CW.push_back(v);
            Sum0 += v;
        }
        Level.assign(static_cast<size_t>(n), 0);
        Floors = CW;
    }

    void Claim(Integer c, Integer ALevel, bool IsAbsolute) {
        Level[c] = ALevel;
        ++Claimed;
        if (IsAbsolute) ++Absolute;
    }

    void WidenSpan(Integer Col, Integer Count, Integer TopLevel, TRVCoord m, bool RaiseFloors) {
        if (m == 0) return;
        const TRVCoord M = m + 2 * k.hp;
        TRVCoord A = 0, S = 0;
        Integer Z = 0;
        std::vector<Integer> adm;
        for (Integer level = 0; level <= TopLevel; ++level) {
            A = 0;
            for (Integer i = Col; i < Col + Count; ++i) A += CW[i] + k.Gap();
            A = A - k.hs - 2 * k.cb;
            adm.clear();
            S = 0;
            Z = 0;
            for (Integer i = Col; i < Col + Count; ++i) {
                if (Level[i] > level) continue;
                adm.push_back(i);
                TRVCoord w = CW[i] + 2 * k.hp;
                if (std::abs(w) <= RVCoordEps) {
                    w = 1;
                    ++Z;
                }
                S += w;
            }
            if (!adm.empty()) break;
        }
        if (!(M > A + RVCoordEps) || adm.empty()) return;
        const TRVCoord E = M - A;
        if (!AllFixed) Rem -= static_cast<TRVCoord>(Z) + E;
        TRVCoord R = E + S;
        for (Integer i : adm) {
            TRVCoord w = CW[i] + 2 * k.hp;
            if (std::abs(w) <= RVCoordEps) w = 1;
            const TRVCoord nw = w * R / S;
            CW[i] = nw - 2 * k.hp;
            if (RaiseFloors) Floors[i] = CW[i];
            S -= w;
            R -= nw;
        }
    }

    void PercentColumns() {
        Rem = Avail - Sum0;
        std::vector<TRVCoord> p(static_cast<size_t>(n), 0);
        TRVCoord P = 0;
        for (Integer c = 0; c < n; ++c) {
            p[c] = Rows()->GetColPercentWidth(c, Inner) - 2 * k.hp;
            if (p[c] < -RVCoordEps) p[c] = 0;
            if (p[c] > CW[c]) {
                Rem += CW[c];
                P += p[c];
            }
        }
        if (std::abs(P) <= RVCoordEps) return;
        for (Integer c = 0; c < n; ++c) {
            if (std::abs(p[c]) <= RVCoordEps) continue;
            if (CW[c] >= p[c] - RVCoordEps) {
                Claim(c, 4, false);
            } else if (p[c] > RVCoordEps) {
                Claim(c, 4, false);
                if (p[c] > CW[c] + RVCoordEps) CW[c] = p[c];
                Rem -= CW[c];
            }
        }
    }

    // Spanning cells ending in each column with a preferred width of the given kind: the widest
    // wish per span length widens its columns up to TopLevel; the free columns of the longest
    // span are then claimed at SpanLevel.
    void SpanWishes(bool Percent) {
        for (Integer c = 0; c < n; ++c) {
            std::vector<TRVCoord> wanted(static_cast<size_t>(n + 1), 0);
            Integer longest = 0;
            for (Integer r = 0; r < T->RowCount(); ++r) {
                Integer mr = -1, mc = -1;
                const TRVTableCellData* cell = Rows()->GetMainCell(r, c, mr, mc);
                if (!cell || mr != r || mc + cell->ColSpan() != c + 1 || cell->ColSpan() < 2) continue;
                TRVCoord w;
                if (Percent) {
                    if (cell->BestWidth() >= 0 || cell->ColSpan() >= n) continue;
                    w = -static_cast<TRVCoord>(cell->BestWidth()) * Inner / 100 - 2 * k.hp;
                } else {
                    if (cell->BestWidth() <= 0) continue;
                    w = DevPxX(T, cell->BestWidth(), mlw);
                }
                wanted[cell->ColSpan()] = std::max(wanted[cell->ColSpan()], w);
                longest = std::max(longest, cell->ColSpan());
            }
            if (longest == 0) continue;
            for (Integer len = 2; len <= longest; ++len) {
                if (Percent ? wanted[len] > 0 : wanted[len] > RVCoordEps)
                    WidenSpan(c - len + 1, len, Percent ? 4 : 2, wanted[len], false);
            }
            for (Integer i = c; i > c - longest; --i)
                if (Level[i] == 0) Claim(i, Percent ? 3 : 1, !Percent);
        }
    }

    void FixedColumns() {
        if (!AllFixed) return;
        for (Integer c = 0; c < n; ++c) {
            if (Level[c] != 0) continue;
            const TRVCoord g = AbsBestWidthPx(T, Rows()->GetColBestWidth(c), mlw);
            if (g > 0) Claim(c, 2, true);
            if (g > CW[c]) CW[c] = g;
        }
    }

    void BestWidthColumns() {
        if (AllFixed || !(Rem > RVCoordEps)) return;
        std::vector<TRVCoord> B(static_cast<size_t>(n), 0);
        TRVCoord SB = 0;
        for (Integer c = 0; c < n; ++c) {
            if (Level[c] != 0) continue;
            const TRVCoord g = AbsBestWidthPx(T, Rows()->GetColBestWidth(c), mlw);
            if (g > RVCoordEps) Claim(c, 2, true);
            if (g > CW[c] + RVCoordEps) {
                B[c] = g;
                SB += g;
                Rem += CW[c];
            }
        }
        TRVCoord D = std::min(SB, Rem);
        TRVCoord WS = SB;
        if (!(SB > 0)) return;
        for (Integer c = 0; c < n; ++c) {
            if (Level[c] != 2 || !(B[c] > RVCoordEps)) continue;
            TRVCoord nw = B[c] * D / WS;
            nw = std::min(nw, Rem);
            nw = std::max(nw, CW[c]);
            Rem -= nw;
            CW[c] = nw;
            WS -= B[c];
            D -= nw;
        }
    }

    void SpanMinimums() {
        if (SpanMinimumsDone || Ignore()) return;
        SpanMinimumsDone = true;
        for (Integer r = 0; r < T->RowCount(); ++r)
            for (Integer c = 0; c < n; ++c) {
                TRVTableCellData* cell = Rows()->Get(r)->Get(c);
                if (cell && cell->ColSpan() > 1)
                    WidenSpan(c, cell->ColSpan(), 5,
                        TCellMinWidthMemo::Get(T, cell, r, c, T->cursad, Canvas, mlw), true);
            }
    }

    void BestWidthSpans() {
        if (AllFixed || Rem > 0) SpanWishes(false);
    }

    void ShrinkColumns() {
        while (Rem < -RVCoordEps) {
            const TRVCoord old = Rem;
            std::vector<Integer> cols;
            TRVCoord X = 0;
            for (Integer c = 0; c < n; ++c)
                if (CW[c] > Floors[c] + RVCoordEps) {
                    cols.push_back(c);
                    X += CW[c];
                }
            TRVCoord B = Rem;
            for (Integer c : cols) {
                const TRVCoord cut = CW[c] * B / X;
                const TRVCoord nw = std::max(CW[c] + cut, Floors[c]);
                Rem -= nw - CW[c];
                X -= CW[c];
                B -= cut;
                CW[c] = nw;
            }
            if (std::abs(Rem - old) <= RVCoordEps) break;
        }
    }

    void FillFreeColumns() {
        for (Integer c = 0; c < n && Rem > RVCoordEps; ++c) {
            if (Level[c] != 0) continue;
            const TRVCoord share = Rem / static_cast<TRVCoord>(n - Claimed);
            CW[c] += share;
            Rem -= share;
            ++Claimed;
        }
    }

    void GiveOutLeftover() {
        if (!(Rem > RVCoordEps)) return;
        if (Claimed < n) {
            FillFreeColumns();
            return;
        }
        std::vector<TRVCoord> wt(static_cast<size_t>(n), 0);
        if (Absolute > 0) {
            TRVCoord sum = 0;
            for (Integer c = 0; c < n; ++c) {
                wt[c] =
                    !Rows()->IsPercentCol(c) && std::abs(static_cast<TRVCoord>(Rows()->GetColBestWidth(c))) <= RVCoordEps
                        ? 1
                        : 0;
                sum += wt[c];
            }
            if (sum <= RVCoordEps) {
                for (Integer c = 0; c < n; ++c) {
                    const TRVStyleLength g = Rows()->GetColBestWidth(c);
                    if (!Rows()->IsPercentCol(c) && g > 0) wt[c] = static_cast<TRVCoord>(g);
                    sum += wt[c];
                }
            }
            for (Integer c = 0; c < n && Rem > RVCoordEps; ++c) {
                if (std::abs(wt[c]) <= RVCoordEps) continue;
                const TRVCoord share = wt[c] * Rem / sum;
                CW[c] += share;
                Rem -= share;
                sum -= wt[c];
            }
            return;
        }
        TRVCoord sum = 0;
        for (Integer c = 0; c < n; ++c) {
            if (!Rows()->IsPercentCol(c)) continue;
            wt[c] = Rows()->GetColPercentWidth(c, Inner) - 2 * k.hp;
            if (wt[c] <= RVCoordEps) wt[c] = 1;
            sum += wt[c];
        }
        for (Integer c = 0; c < n && Rem > RVCoordEps; ++c) {
            if (!Rows()->IsPercentCol(c)) continue;
            const TRVCoord share = std::min(Rem, wt[c] * Rem / sum);
            CW[c] += share;
            Rem -= share;
            sum -= wt[c];
        }
    }
};

}  // namespace

namespace {

// What a complete layout of the table's own Fmt measured, kept for the next edit in the cell
// editor; nothing is kept when a cell's minimum was not measured (it is measured for every cell
// unless the table ignores its content's widths, when no width is needed).
void KeepMinWidths(TRVTableItemInfo* T, const std::vector<TRVCoord>& Measured, TRVFMXCanvas* RVCanvas, TRVCoord Mlw,
    TRVCoord DocWidth) {
    TRVTableItemInfo::TKeptLayout& kept = T->FKeptLayout;
    const Integer nr = T->RowCount(), n = T->ColCount();
    const bool ignore = T->Options().Contains(rvtoIgnoreContentWidth);
    kept.MinWidths.clear();
    kept.ColMax.assign(static_cast<size_t>(n), 0);
    if (Measured.size() != static_cast<size_t>(nr) * static_cast<size_t>(n)) return;
    for (Integer r = 0; r < nr; ++r)
        for (Integer c = 0; c < n; ++c) {
            const TRVTableCellData* cell = T->Rows()->Get(r)->Get(c);
            const TRVCoord v = Measured[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)];
            if (!cell || ignore) continue;
            if (v < 0) {
                kept.ColMax.clear();
                return;
            }
            if (cell->ColSpan() == 1) kept.ColMax[c] = std::max(kept.ColMax[c], v);
        }
    kept.MinWidths = Measured;
    kept.HasSad = T->cursad != nullptr;
    kept.Sad = T->cursad ? *T->cursad : TRVScreenAndDevice{};
    kept.Scale = T->GetCanvasScale(RVCanvas);
    kept.Mlw = Mlw;
    TCustomRVData* doc = T->Rows()->MainRVData();
    kept.Ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    kept.DocWidth = DocWidth;
}

}  // namespace

void TRVTableItemInfo::FormatTable(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth,
    TRVDocWidthChangeStates State, TRVGraphicInterface* GraphicInterface) {
    const TRVCoord mlw = GraphicInterface ? GraphicInterface->MinLineWidth(RVCanvas) : FMinLineWidth;
    if (AFmt == Fmt.get() && FEditedCellRow >= 0) {
        const bool done = FormatAfterCellEdit(AFmt, RVCanvas, DocWidth, State, mlw);
        FEditedCellRow = FEditedCellCol = -1;
        if (done) return;
        // Nothing kept for this layout: the edit may have moved the columns.
        AFmt->FWidth = 0;
    }
    if (FormatTableWidths(AFmt, RVCanvas, DocWidth, State, mlw)) FormatTableRows(AFmt, RVCanvas, State, mlw);
}

bool TRVTableItemInfo::FormatTableWidths(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord DocWidth,
    TRVDocWidthChangeStates State, TRVCoord mlw) {
    const TTableMetrics k = GetMetrics(this, mlw);
    TRVStyle* style = GetRVStyle();
    TCustomRVData* doc = FRows->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    auto devY = [&](TRVStyleLength L) {
        return style ? style->GetAsDevicePixelsY(L, cursad, ppi, mlw, false) : static_cast<TRVCoord>(L);
    };
    const Integer n = ColCount();
    if (RowCount() == 0 || n == 0) {
        AFmt->FWidth = std::max<TRVCoord>(1, 2 * (k.bw + k.bs));
        AFmt->FHeight = std::max<TRVCoord>(1, 2 * (devY(FBorderWidth) + devY(FBorderVSpacing)));
        return false;
    }
    // Widths a printed part was laid out with: used only when there is one per column and their
    // resolution is known; otherwise the table is laid out as if none were stored.
    const bool own = AFmt == Fmt.get();
    if (FStoredColWidths && FStoredColWidths->ColWidths.Count() == n && FStoredColWidths->ppxDevice != 0) {
        if (own) {
            FKeptLayout.Valid = false;
            FKeptLayout.MinWidths.clear();
        }
        AFmt->QuickClear();
        if (!cursad) AFmt->FWidth = static_cast<TRVCoord>(FStoredColWidths->TableWidth);
        for (Integer c = 0; c < n; ++c) {
            const Integer v = FStoredColWidths->ColWidths.Get(c);
            if (!cursad) {
                AFmt->ColWidths.Add(static_cast<TRVCoord>(v));
            } else {
                const int64_t dv = static_cast<int64_t>(v) * cursad->ppixDevice / FStoredColWidths->ppxDevice;
                AFmt->ColWidths.Add(static_cast<TRVCoord>(dv));
            }
        }
        return true;
    }
    TColumnLayout L(this, k, mlw, RVCanvas);
    TCellMinWidthMemo memo(this, cursad, RVCanvas, mlw);
    if (own && FKeptLayout.Reuse) memo.Prefill(FKeptLayout.MinWidths);
    TRVCoord W;
    if (FBestWidth > 0) {
        W = DevPxX(this, FBestWidth, mlw);
    } else if (FBestWidth < 0) {
        W = -static_cast<TRVCoord>(FBestWidth) * DocWidth / 100;
    } else {
        L.AllFixed = AllColumnsHaveBestWidths();
        W = L.AllFixed ? 0 : std::max(CalcMinWidth(cursad, RVCanvas, true), DocWidth);
    }
    // The cache: the same width and caching allowed keep the whole previous layout (and what it
    // kept).
    if (W != 0 && W == AFmt->FWidth && !State.Contains(rvdwcsNoCaching)) {
        if (own && FKeptLayout.Valid) FKeptLayout.DocWidth = DocWidth;
        return false;
    }
    if (own) FKeptLayout.Valid = false;
    AFmt->FWidth = W;
    const TRVCoord extra = k.HorzExtra(n);
    auto computeInner = [&] {
        L.Inner = AFmt->FWidth - extra;
        L.Avail = L.Inner - 2 * k.hp * static_cast<TRVCoord>(n);
    };
    if (!L.AllFixed) computeInner();
    AFmt->QuickClear();
    L.InitColumns();
    const TRVCoord lower = L.AllFixed ? 0 : CalcMinWidth(cursad, RVCanvas, false);
    if (lower >= AFmt->FWidth) {
        AFmt->FWidth = lower;
        if (!L.AllFixed) computeInner();
    }
    if (!L.AllFixed) {
        L.PercentColumns();
        L.SpanWishes(true);
        L.ShrinkColumns();
    }
    L.FixedColumns();
    L.BestWidthColumns();
    L.ShrinkColumns();
    L.SpanMinimums();
    L.BestWidthSpans();
    L.ShrinkColumns();
    L.SpanMinimums();
    L.ShrinkColumns();
    if (L.AllFixed) {
        TRVCoord sum = 0;
        for (TRVCoord v : L.CW) sum += v;
        AFmt->FWidth = 2 * k.hp * static_cast<TRVCoord>(n) + extra + sum;
    } else {
        L.GiveOutLeftover();
    }
    for (TRVCoord v : L.CW) AFmt->ColWidths.Add(v);
    if (own) KeepMinWidths(this, memo.Measured(), RVCanvas, mlw, DocWidth);
    return true;
}

// ---------------------------------------------------------------- cells, rows and placement

namespace {

TRVCoord RoundToGrid(TRVCoord v, float s) { return std::round(s * v + 0.0001f) / s; }

// The starts of the first N lines (columns or rows) of the given sizes, the first at First, with
// N gaps of Gap in all spread evenly between them (the share of each gap taken from what is
// left, so the remainder of the division goes to the later ones).
void SpreadLineStarts(TRVFMXCoordList& Starts, const TRVFMXCoordList& Sizes, Integer N, TRVCoord First,
    TRVCoord Gap) {
    Starts.SetCount(0);
    TRVCoord total = static_cast<TRVCoord>(N) * Gap;
    TRVCoord at = First;
    for (Integer i = 0; i < N; ++i) {
        Starts.Add(at);
        const TRVCoord step = total / static_cast<TRVCoord>(N - i);
        total -= step;
        at = at + Sizes[i] + step;
    }
}

// The extent of a cell spanning Span lines from First (of N): the sizes of its lines (those in
// the grid), the gaps between them and its padding on both sides.
TRVCoord SpannedExtent(const TRVFMXCoordList& Sizes, Integer First, Integer Span, Integer N, TRVCoord Padding,
    TRVCoord Gap) {
    TRVCoord e = 2 * Padding;
    for (Integer i = First; i < First + Span && i < N; ++i) e += Sizes[i];
    return e + static_cast<TRVCoord>(Span - 1) * Gap;
}

// The table knows the cell being formatted and its index, until the scope ends (also on an
// exception); a nested formatting of another cell of the same table restores the outer one.
class TFormattingCellScope {
public:
    TFormattingCellScope(TRVTableItemInfo* ATable, const TRVTableCellData* Cell, size_t Index)
        : Table(ATable), PrevCell(ATable->FFormattingCell), PrevIndex(ATable->FFormattingCellIndex) {
        Table->FFormattingCell = Cell;
        Table->FFormattingCellIndex = Index;
    }
    ~TFormattingCellScope() {
        Table->FFormattingCell = PrevCell;
        Table->FFormattingCellIndex = PrevIndex;
    }
    TFormattingCellScope(const TFormattingCellScope&) = delete;
    TFormattingCellScope& operator=(const TFormattingCellScope&) = delete;

private:
    TRVTableItemInfo* Table;
    const TRVTableCellData* PrevCell;
    size_t PrevIndex;
};

}  // namespace

bool TRVTableItemInfo::FormatWidthsForExport(TRVTableItemFormattingInfo* AFmt, TRVCoord DocWidth) {
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    const TRVCoord mlw = gi ? gi->MinLineWidth(nullptr) : FMinLineWidth;
    AFmt->QuickClear();
    AFmt->FWidth = 0;
    if (!FormatTableWidths(AFmt, nullptr, DocWidth, TRVDocWidthChangeStates(), mlw)) return false;
    const TTableMetrics k = GetMetrics(this, mlw);
    SpreadLineStarts(AFmt->ColStarts, AFmt->ColWidths, std::min(ColCount(), AFmt->ColWidths.Count()),
        k.bw + k.bs + k.cb, 2 * k.hp + 2 * k.cb + k.hs);
    return true;
}

TRVCoord TRVTableItemInfo::GetExportSpanWidth(const TRVTableItemFormattingInfo* AFmt, Integer Col, Integer Span,
    bool WithPadding) {
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    const TTableMetrics k = GetMetrics(this, gi ? gi->MinLineWidth(nullptr) : FMinLineWidth);
    const TRVCoord w = SpannedExtent(AFmt->ColWidths, Col, Span, AFmt->ColWidths.Count(), k.hp,
        2 * k.hp + 2 * k.cb + k.hs);
    return WithPadding ? w : w - 2 * k.hp;
}

bool TRVTableRow::HasCellEndingInSpan(Integer ARow, Integer FirstRow, Integer RowSpan) const {
    if (ARow < FirstRow) return false;
    for (Integer i = 0; i < Count(); ++i) {
        const TRVTableCellData* cell = Get(i);
        if (cell && ARow + cell->RowSpan() - 1 <= FirstRow + RowSpan - 1) return true;
    }
    return false;
}

float TRVTableItemInfo::GetCanvasScale(TRVFMXCanvas* RVCanvas) const {
    TRVStyle* style = GetRVStyle();
    if (!RVCanvas || !style || !style->GraphicInterface()) return 1;
    fmx::TCanvas* canvas = style->GraphicInterface()->GetCanvas(RVCanvas);
    return canvas && canvas->Scale() > 0 ? canvas->Scale() : 1;
}

void TRVTableItemInfo::FormatTableRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas,
    TRVDocWidthChangeStates State, TRVCoord AMinLineWidth) {
    bool hasVertical = false;
    FormatCells(AFmt, State.Contains(rvdwcsNoCaching), RVCanvas, AMinLineWidth, hasVertical,
        State.Contains(rvdwcsReformatting));
    PlaceTableRows(AFmt, RVCanvas, State, AMinLineWidth, hasVertical, -1);
}

void TRVTableItemInfo::PlaceTableRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas,
    TRVDocWidthChangeStates State, TRVCoord AMinLineWidth, bool HasVerticalCells, Integer EditedRow) {
    const auto [vp, vs, cby, bwy, bvs] = GetRowMetrics(this, AMinLineWidth);
    const Integer nr = RowCount();
    const TRVCoord R = static_cast<TRVCoord>(nr);
    // The rows' own heights: every row's after a complete layout, the edited row's after an
    // edit in its cell (the others' cells did not change).
    const bool own = AFmt == Fmt.get();
    TKeptLayout& kept = FKeptLayout;
    std::vector<TRVCoord> heights;
    std::vector<TRVCoord>& raw = own ? kept.RowHeights : heights;
    const bool complete = EditedRow < 0;
    if (complete) {
        raw.resize(static_cast<size_t>(nr));
        for (Integer r = 0; r < nr; ++r) raw[r] = FRows->Get(r)->GetHeight();
    } else {
        raw[EditedRow] = FRows->Get(EditedRow)->GetHeight();
    }
    AFmt->FHeight = 2 * (R * vp + bwy + bvs) + (R - 1) * vs + 2 * R * cby;
    AFmt->RowHeights.SetCount(0);
    for (Integer r = 0; r < nr; ++r) {
        const TRVCoord h = raw[r];
        AFmt->RowHeights.Add(h);
        AFmt->FHeight += h;
    }
    // Cells spanning rows: the extra height they need goes to the rows of the span that no
    // other cell ends in (the first row never is such a row), else to all of them, in
    // proportion to their heights.
    TRVStyle* style = GetRVStyle();
    TCustomRVData* doc = FRows->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    const TRVCoord vpx = style ? style->GetAsPixels(FCellVPadding, ppi, FMinLineWidth) : FCellVPadding;
    const TRVCoord gapV = 2 * vp + vs + 2 * cby;
    bool rowSpans = false;
    if (complete || kept.RowSpans)
        for (Integer row = 0; row < nr; ++row)
            for (Integer col = 0; col < ColCount(); ++col) {
                TRVTableCellData* cell = FRows->Get(row)->Get(col);
                if (!cell || cell->RowSpan() <= 1) continue;
                rowSpans = true;
                const Integer span = std::min(cell->RowSpan(), nr - row);
                const TRVCoord N = 2 * vpx + cell->GetCellHeight();
                TRVCoord H = 0, freeSum = 0, total = 0;
                std::vector<bool> isFree(static_cast<size_t>(span), false);
                bool anyFree = false;
                for (Integer i = 0; i < span; ++i) {
                    const TRVCoord rh = AFmt->RowHeights[row + i];
                    H += rh + gapV;
                    total += rh;
                    if (!FRows->Get(row + i)->HasCellEndingInSpan(row + i, row, cell->RowSpan())) {
                        isFree[i] = true;
                        anyFree = true;
                        freeSum += rh;
                    }
                }
                H = H - vs - 2 * cby;
                if (!(N > H)) continue;
                TRVCoord E = N - H;
                AFmt->FHeight += E;
                TRVCoord weights = anyFree ? freeSum : total;
                for (Integer i = 0; i < span; ++i) {
                    if (anyFree && !isFree[i]) continue;
                    const TRVCoord old = AFmt->RowHeights[row + i];
                    const TRVCoord add = weights > 0 ? old * E / weights : 0;
                    AFmt->RowHeights.Put(row + i, old + add);
                    E -= add;
                    weights -= old;
                }
            }
    // A span may reach the rows above the edited one: then every row is placed again.
    PlaceRows(AFmt, RVCanvas, AMinLineWidth, complete || rowSpans ? 0 : EditedRow);
    if (HasVerticalCells) FormatVerticalCells(AFmt, State.Contains(rvdwcsNoCaching), State.Contains(rvdwcsReformatting));
    if (own && complete) {
        kept.RowSpans = rowSpans;
        kept.VerticalCells = HasVerticalCells;
        kept.Valid = !kept.MinWidths.empty();
    }
    DoAfterFormat(AFmt);
}

namespace {

// The widest content minimum of the single-column cells of column Col by the kept widths, with
// Width in place of the one kept for the cell in row Row.
TRVCoord KeptColumnMax(const TRVTableItemInfo* T, const std::vector<TRVCoord>& Kept, Integer Col, Integer Row,
    TRVCoord Width) {
    const Integer n = T->ColCount();
    TRVCoord m = 0;
    for (Integer r = 0; r < T->RowCount(); ++r) {
        const TRVTableCellData* cell = T->Rows()->Get(r)->Get(Col);
        if (!cell || cell->ColSpan() != 1) continue;
        m = std::max(m, r == Row ? Width : Kept[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(Col)]);
    }
    return m;
}

}  // namespace

bool TRVTableItemInfo::KeptColumnsStay(Integer Row, Integer Col, TRVCoord MinWidth) const {
    const TKeptLayout& kept = FKeptLayout;
    const Integer n = ColCount();
    if (!kept.Valid || FState.Contains(rvtsModified) || Row < 0 || Row >= RowCount() || Col < 0 || Col >= n ||
        kept.MinWidths.size() != static_cast<size_t>(RowCount()) * static_cast<size_t>(n) ||
        kept.ColMax.size() != static_cast<size_t>(n))
        return false;
    if (FOptions.Contains(rvtoIgnoreContentWidth)) return true;
    const TRVTableCellData* cell = FRows->Get(Row)->Get(Col);
    if (!cell) return false;
    const size_t i = static_cast<size_t>(Row) * static_cast<size_t>(n) + static_cast<size_t>(Col);
    if (MinWidth == kept.MinWidths[i]) return true;
    if (cell->ColSpan() != 1) return false;
    // The widest minimum of the column decides its width; the cell's own only when it is that.
    if (MinWidth > kept.ColMax[Col]) return false;
    if (kept.MinWidths[i] < kept.ColMax[Col]) return true;
    return KeptColumnMax(this, kept.MinWidths, Col, Row, MinWidth) == kept.ColMax[Col];
}

bool TRVTableItemInfo::FormatAfterCellEdit(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas,
    TRVCoord DocWidth, TRVDocWidthChangeStates State, TRVCoord AMinLineWidth) {
    const Integer row = FEditedCellRow, col = FEditedCellCol;
    TKeptLayout& kept = FKeptLayout;
    const Integer nr = RowCount(), n = ColCount();
    TCustomRVData* doc = FRows->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    if (!kept.Valid || State.Contains(rvdwcsNoCaching) || AFmt->FWidth == 0 || kept.Scale != GetCanvasScale(RVCanvas) ||
        kept.Mlw != AMinLineWidth || kept.Ppi != ppi || kept.DocWidth != DocWidth || kept.VerticalCells ||
        !SameMeasuring(kept.HasSad ? &kept.Sad : nullptr, cursad, ppi) ||
        kept.MinWidths.size() != static_cast<size_t>(nr) * static_cast<size_t>(n) ||
        kept.ColMax.size() != static_cast<size_t>(n) || kept.RowHeights.size() != static_cast<size_t>(nr) ||
        row >= nr || col >= n)
        return false;
    TRVTableCellData* cell = FRows->Get(row)->Get(col);
    if (!cell || cell->IsVerticalText()) return false;
    const size_t i = static_cast<size_t>(row) * static_cast<size_t>(n) + static_cast<size_t>(col);
    bool columnsStay = true;
    if (!FOptions.Contains(rvtoIgnoreContentWidth)) {
        const TRVCoord w = cell->GetMinWidth(cursad, RVCanvas, AMinLineWidth);
        if (w != kept.MinWidths[i]) {
            kept.MinWidths[i] = w;
            if (cell->ColSpan() != 1) {
                columnsStay = false;
            } else if (const TRVCoord m = KeptColumnMax(this, kept.MinWidths, col, row, w); m != kept.ColMax[col]) {
                kept.ColMax[col] = m;
                columnsStay = false;
            }
        }
    }
    if (!columnsStay) {
        // The column widths are computed again from the kept widths (every one current now) and
        // every cell whose width changed is laid out at its new width (FormatCells).
        struct TReuse {
            bool& Flag;
            ~TReuse() { Flag = false; }
        } reuse{kept.Reuse};
        kept.Reuse = true;
        AFmt->FWidth = 0;
        if (FormatTableWidths(AFmt, RVCanvas, DocWidth, State, AMinLineWidth))
            FormatTableRows(AFmt, RVCanvas, State, AMinLineWidth);
        return true;
    }
    // The columns stay: the edited cell is laid out again where it is, then the rows are placed
    // from their heights; the rows above the cell keep their places (without cells spanning
    // rows, a row's height is its own cells' alone).
    {
        TCustomRVData* root = doc ? doc->GetAbsoluteRootData() : nullptr;
        std::optional<TRVStateScope> partial;
        if (root) partial.emplace(root->State, rvstFormattingPart);
        {
            TRVStateScope still(cell->State, rvstDoNotMoveChildren);
            TFormattingCellScope formatting(this, cell, i);
            cell->Format(false, false, cell->GetRotation() == rvrotNone ? RVCanvas : nullptr);
        }
        FitInplaceEditorToCell(false, State.Contains(rvdwcsReformatting));
    }
    PlaceTableRows(AFmt, RVCanvas, State, AMinLineWidth, false, row);
    return true;
}

void TRVTableItemInfo::FormatCells(TRVTableItemFormattingInfo* AFmt, bool NoCaching, TRVFMXCanvas* RVCanvas,
    TRVCoord AMinLineWidth, bool& HasVerticalCells, bool Reformatting) {
    HasVerticalCells = false;
    const TTableMetrics k = GetMetrics(this, AMinLineWidth);
    const Integer n = ColCount();
    const TRVCoord G = 2 * k.hp + 2 * k.cb + k.hs;
    SpreadLineStarts(AFmt->ColStarts, AFmt->ColWidths, n, k.bw + k.bs + k.cb, G);
    AlignColumnsToPixels(AFmt, RVCanvas);
    // After an edit in the cell editor (FormatAfterCellEdit) the cells other than the edited one
    // have the content they were laid out with: those whose width stays keep their lines.
    const bool afterEdit = AFmt == Fmt.get() && FKeptLayout.Reuse && FEditedCellRow >= 0;
    std::vector<bool> keep(afterEdit ? static_cast<size_t>(RowCount()) * static_cast<size_t>(n) : 0, false);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < n; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) continue;
            const TRVCoord w = SpannedExtent(AFmt->ColWidths, c, cell->ColSpan(), n, k.hp, G);
            if (afterEdit && cell->Width() == w && (r != FEditedCellRow || c != FEditedCellCol))
                keep[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)] = true;
            // A cell stands where it is shown (mirrored in a right-to-left table): its origin,
            // its content's transform and its editor's place all start from its Left.
            cell->SetBounds(MirrorX(AFmt, AFmt->ColStarts[c], w), cell->Top(), w, cell->Height());
        }
    TCustomRVData* doc = FRows->MainRVData();
    TCustomRVData* root = doc ? doc->GetAbsoluteRootData() : nullptr;
    std::optional<TRVStateScope> partial;
    if (root) partial.emplace(root->State, rvstFormattingPart);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < n; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) continue;
            if (cell->IsVerticalText()) {
                HasVerticalCells = true;
                continue;
            }
            if (afterEdit && keep[static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c)]) continue;
            // The cell's controls are moved once the table is placed (AdjustInserted).
            TRVStateScope still(cell->State, rvstDoNotMoveChildren);
            TFormattingCellScope formatting(this, cell, static_cast<size_t>(r) * static_cast<size_t>(n) +
                                                            static_cast<size_t>(c));
            // An unrotated cell is laid out on the canvas the table's document formats on (and
            // with that pass's font metrics), instead of a formatting canvas made for each cell.
            cell->Format(NoCaching, false, cell->GetRotation() == rvrotNone ? RVCanvas : nullptr);
        }
    FitInplaceEditorToCell(false, Reformatting);
}

void TRVTableItemInfo::AdjustCellsChildrenCoords(TRVFMXCanvas* RVCanvas) {
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c)
            if (TRVTableCellData* cell = FRows->Get(r)->Get(c)) cell->AdjustChildrenCoords(RVCanvas);
}

// An editor open on a cell (of vertical text or not, as asked) takes the cell's new width; when
// the width did not change, a reformatting of the table reformats the editor's document too.
void TRVTableItemInfo::FitInplaceEditorToCell(bool Vertical, bool Reformatting) {
    auto* editor = dynamic_cast<TRVTableInplaceEdit*>(FInplaceEditor);
    if (!editor || editor->FDestroying || !editor->FCell || editor->FCell->IsVerticalText() != Vertical) return;
    const bool had = FState.Contains(rvtsInplaceIsReformatting);
    FState.Include(rvtsInplaceIsReformatting);
    struct TRestore {
        TRVTableStates& S;
        bool Had;
        ~TRestore() {
            if (!Had) S.Exclude(rvtsInplaceIsReformatting);
        }
    } restore{FState, had};
    const float oldWidth = editor->Width();
    editor->SetWidth(editor->WidthForCell());
    if (editor->Width() == oldWidth && Reformatting) editor->Reformat();
}

void TRVTableItemInfo::FormatVerticalCells(TRVTableItemFormattingInfo* AFmt, bool NoCaching, bool Reformatting) {
    (void)AFmt;
    TCustomRVData* doc = FRows->MainRVData();
    TCustomRVData* root = doc ? doc->GetAbsoluteRootData() : nullptr;
    std::optional<TRVStateScope> partial;
    if (root) partial.emplace(root->State, rvstFormattingPart);
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell || !cell->IsVerticalText()) continue;
            TRVStateScope still(cell->State, rvstDoNotMoveChildren);
            cell->Format(NoCaching, false, nullptr);
        }
    FitInplaceEditorToCell(true, Reformatting);
}

// Moves the cell borders onto device pixels. Columns 1 to n-2 are refitted to the next start,
// then the last column to the table width; column 0 keeps its computed width (deliberately).
void TRVTableItemInfo::AlignColumnsToPixels(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas) {
    const Integer n = AFmt->ColStarts.Count();
    if (n == 0) return;
    const float s = GetCanvasScale(RVCanvas);
    const TTableMetrics k = GetMetrics(this, 1 / s);
    for (Integer c = 0; c < n; ++c) {
        AFmt->ColStarts.Put(c, RoundToGrid(AFmt->ColStarts[c] - k.cb, s) + k.cb);
    }
    AFmt->FWidth = RoundToGrid(AFmt->FWidth, s);
    const TRVCoord g = RoundToGrid(k.cb + k.hs, s);
    // Each width from the starts alone (the width it had only moves its start): the same starts
    // give the same widths to the last bit, however the widths before rounding were reached.
    for (Integer c = 1; c <= n - 2; ++c)
        AFmt->ColWidths.Put(c, (AFmt->ColStarts[c + 1] - g) - (AFmt->ColStarts[c] + 2 * k.hp + k.cb));
    AFmt->ColWidths.Put(n - 1, AFmt->FWidth - AFmt->ColStarts[n - 1] - (AFmt->ColStarts[0] + 2 * k.hp));
}

// As for columns, with the rows 0 to n-2 refitted (row 0 included), then the last row.
void TRVTableItemInfo::AlignRowsToPixels(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas) {
    const Integer n = AFmt->RowStarts.Count();
    if (n == 0) return;
    const float s = GetCanvasScale(RVCanvas);
    const TRVCoord vp = DevPxY(this, FCellVPadding, 1 / s);
    const TRVCoord cby = DevPxY(this, FCellBorderWidth, 1 / s);
    const TRVCoord vs = DevPxY(this, FCellVSpacing, 1 / s);
    for (Integer r = 0; r < n; ++r) {
        AFmt->RowStarts.Put(r, RoundToGrid(AFmt->RowStarts[r] - cby, s) + cby);
    }
    AFmt->FHeight = RoundToGrid(AFmt->FHeight, s);
    const TRVCoord g = RoundToGrid(cby + vs, s);
    for (Integer r = 0; r <= n - 2; ++r)
        AFmt->RowHeights.Put(r, (AFmt->RowStarts[r + 1] - g) - (AFmt->RowStarts[r] + 2 * vp + cby));
    AFmt->RowHeights.Put(n - 1, AFmt->FHeight - AFmt->RowStarts[n - 1] - (AFmt->RowStarts[0] + 2 * vp));
}

void TRVTableItemInfo::PlaceRows(TRVTableItemFormattingInfo* AFmt, TRVFMXCanvas* RVCanvas, TRVCoord AMinLineWidth,
    Integer FromRow) {
    const auto [vp, vs, cby, bwy, bvs] = GetRowMetrics(this, AMinLineWidth);
    const Integer nr = RowCount();
    const TRVCoord V = 2 * vp + 2 * cby + vs;
    SpreadLineStarts(AFmt->RowStarts, AFmt->RowHeights, nr, bwy + bvs + cby, V);
    AlignRowsToPixels(AFmt, RVCanvas);
    for (Integer r = std::max<Integer>(FromRow, 0); r < nr; ++r)
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) continue;
            const TRVCoord h = SpannedExtent(AFmt->RowHeights, r, cell->RowSpan(), nr, vp, V);
            cell->SetBounds(cell->Left(), AFmt->RowStarts[r], cell->Width(), h);
        }
}

// ---------------------------------------------------------------- formatting snapshot

void TRVTableItemInfo::SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem) {
    (void)DrawItem;  // the printing layout is not built yet: the table's own layout is written
    Stream->WriteValue<Integer>(-1);
    Fmt->ColWidths.SaveToStream(Stream);
    Fmt->RowHeights.SaveToStream(Stream);
    Fmt->ColStarts.SaveToStream(Stream);
    Fmt->RowStarts.SaveToStream(Stream);
    Stream->WriteValue<float>(static_cast<float>(Fmt->FWidth));
    Stream->WriteValue<float>(static_cast<float>(Fmt->FHeight));
    for (Integer r = 0; r < RowCount(); ++r)
        for (Integer c = 0; c < ColCount(); ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell) continue;
            Stream->WriteValue<float>(static_cast<float>(cell->Left()));
            Stream->WriteValue<float>(static_cast<float>(cell->Top()));
            Stream->WriteValue<float>(static_cast<float>(cell->Width()));
            Stream->WriteValue<float>(static_cast<float>(cell->Height()));
            cell->SaveFormattingToStream(Stream);
        }
}

bool TRVTableItemInfo::LoadFormattingFromStream(rtl::TStream* Stream) {
    auto finite = [](float v) { return std::isfinite(v); };
    try {
        TRVTableItemFormattingInfo f(false);
        f.ColWidths.LoadFromStream(Stream);
        f.RowHeights.LoadFromStream(Stream);
        f.ColStarts.LoadFromStream(Stream);
        f.RowStarts.LoadFromStream(Stream);
        const float w = Stream->ReadValue<float>();
        const float h = Stream->ReadValue<float>();
        const Integer nc = RowCount() > 0 ? ColCount() : 0;
        if (f.ColWidths.Count() != nc || f.ColStarts.Count() != nc || f.RowHeights.Count() != RowCount() ||
            f.RowStarts.Count() != RowCount() || !finite(w) || !finite(h))
            return false;
        for (Integer r = 0; r < RowCount(); ++r)
            for (Integer c = 0; c < ColCount(); ++c) {
                TRVTableCellData* cell = FRows->Get(r)->Get(c);
                if (!cell) continue;
                const float l = Stream->ReadValue<float>();
                const float t = Stream->ReadValue<float>();
                const float cw = Stream->ReadValue<float>();
                const float ch = Stream->ReadValue<float>();
                if (!finite(l) || !finite(t) || !finite(cw) || !finite(ch)) {
                    Fmt->QuickClear();
                    Fmt->FWidth = Fmt->FHeight = 0;
                    return false;
                }
                cell->SetBounds(l, t, cw, ch);
                cell->LoadFormattingFromStream(Stream);
            }
        Fmt->Assign(&f);
        FKeptLayout.Valid = false;
        Fmt->FWidth = w;
        Fmt->FHeight = h;
        FState.Exclude(rvtsModified);
        return true;
    } catch (const rtl::Exception&) {
        Fmt->QuickClear();
        Fmt->FWidth = Fmt->FHeight = 0;
        return false;
    }
}
