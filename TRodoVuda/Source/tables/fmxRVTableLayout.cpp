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
#include <vector>

#include "document/fmxCRVData.h"
#include "foundation/fmxRVGrIn.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr TRVCoord Eps = 0.001f;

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

// The converted lengths of one computation.
struct TTableMetrics {
    TRVCoord hp = 0, hs = 0, cb = 0, bw = 0, bs = 0;
    TRVCoord Gap() const { return 2 * hp + hs + 2 * cb; }
    TRVCoord HorzExtra(Integer n) const {
        return 2 * (bw + bs) + static_cast<TRVCoord>(n - 1) * hs + 2 * static_cast<TRVCoord>(n) * cb;
    }
};

TRVCoord DevPxX(const TRVTableItemInfo* T, TRVStyleLength L, TRVCoord MinLineWidth) {
    TRVStyle* style = T->GetRVStyle();
    if (!style) return static_cast<TRVCoord>(L);
    TCustomRVData* doc = T->Rows()->MainRVData();
    const float ppi = doc ? doc->GetPixelsPerInch() : 96.0f;
    return style->GetAsDevicePixelsX(L, T->cursad, ppi, MinLineWidth, false);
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
            if (d > 30 && std::abs(w) <= Eps) w = 1;
            S += w;
        }
        if (d > 30) {
            TRVCoord R = M - A + S;
            for (Integer i = Col; i < Col + n; ++i) {
                TRVCoord w = W.L[i] + 2 * k.hp;
                if (std::abs(w) <= Eps) w = 1;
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
        for (Integer i = 0; i < n && c > 0 && R > Eps; ++i) {
            const TRVCoord w = W.L[Col + i] + 2 * k.hp;
            const TRVCoord share = R / static_cast<TRVCoord>(c);
            if (w >= share - Eps) {
                pool[i] = false;
                R -= w;
                --c;
            }
        }
        for (Integer i = 0; i < n && c > 0 && R > Eps; ++i) {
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
            if (wOf(col) > share + Eps) {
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
        if (!(w < share - Eps)) continue;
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
            if (wOf(col) > share + Eps) {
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
        if (!(share > w + Eps)) continue;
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

// ---------------------------------------------------------------- minimum width

TRVCoord TRVTableItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    (void)ARVData;
    return CalcMinWidth(sad, RVCanvas, true);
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
        TRVCoord v = ignore ? 0 : FRows->GetColMinWidth(c, sad, RVCanvas, mlw);
        if (useBest) v = std::max(v, AbsBestWidthPx(this, FRows->GetColBestWidth(c), mlw));
        W.L.push_back(v);
        W.Total += v;
    }
    for (Integer r = 0; r < RowCount(); ++r) {
        for (Integer c = 0; c < n; ++c) {
            TRVTableCellData* cell = FRows->Get(r)->Get(c);
            if (!cell || cell->ColSpan() <= 1) continue;
            TRVCoord m = ignore ? 0 : cell->GetMinWidth(sad, RVCanvas, mlw);
            if (useBest) {
                m = std::max(m, AbsBestWidthPx(this, cell->BestWidth(), mlw));
                SpreadEven(k, c, cell->ColSpan(), m, W);
                continue;
            }
            // Spreading that prefers the columns with preferred widths.
            if (std::abs(m) <= Eps) continue;
            const Integer span = cell->ColSpan();
            const TRVCoord M = m + 2 * k.hp;
            TRVCoord A = 0, S = 0;
            for (Integer i = c; i < c + span; ++i) A += W.L[i] + k.Gap();
            A = A - k.hs - 2 * k.cb;
            for (Integer i = c; i < c + span; ++i) S += W.L[i] + 2 * k.hp;
            if (A >= M - Eps) continue;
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
