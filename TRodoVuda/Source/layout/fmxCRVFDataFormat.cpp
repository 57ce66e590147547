// Line breaking and placing items on lines: FormatItem and what it needs.
//
// Formatting visits the shown items in order and calls FormatItem for each. A text item is cut
// into pieces that fit on the rest of the line (a doubling series of prefix measurements, then
// an interpolation search, then a backward search for a break opportunity); each piece becomes
// a draw item. A non-text item is placed inline with its ascent decided by its vertical
// alignment; a full-width item (a break, a table) takes a line of its own. Starting a new line
// finishes the previous one (FinishLine, the pending tab) and sets up the indents, the
// paragraph spacing, the line's width and its left edge.
//
// All widths compared against measurements are at the measuring scale: on the reference
// canvas (State.UseFormatCanvas) text is measured at 100 times the size, so an available width
// is multiplied by 100 before it is compared and a measured width is divided by 100 before it
// is stored.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVFontCache.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "document/fmxRVMultiImagePrint.h"
#include "document/fmxRVPrintHooks.h"

namespace {

Integer LongTextUnits = RVLongTextUnitsDefault;

bool IsFixedHeight(TRVLineSpacingType T) { return T == rvlsLineHeightAtLeast || T == rvlsLineHeightExact; }

}  // namespace

Integer RVLongTextUnits() { return LongTextUnits; }

void RVSetLongTextUnits(Integer Units) { LongTextUnits = std::max<Integer>(Units, 1); }

// ================================================================ text styles

void TCustomRVFormattedData::SelectTextStyle(TRVFormattingState& State, const TRVScreenAndDevice& SaD,
    TRVBiDiMode BiDiMode, Integer StyleNo) {
    (void)SaD;
    TRVFontInfoCache* cache = State.FontCache;
    if (!cache) return;
    if (State.TextStyleNo == StyleNo && cache->LastTextStyle == StyleNo && State.BiDiMode == BiDiMode) return;
    cache->LastTextStyle = State.TextStyleNo;
    cache->CurParaBiDiMode = State.ParaNo >= 0 ? GetParaBiDiMode(State.ParaNo) : GetBiDiMode();
    TRVFontInfoCacheItem* entry = cache->Items(StyleNo);
    cache->LastTextStyle = StyleNo;
    State.TextStyleNo = StyleNo;
    State.IgnoreSpecialChars = entry->IsSymbolFont;
    State.BiDiMode = BiDiMode;
    State.FontMetrics = entry->TextMetric;
    State.Leading = GetFlags().Contains(rvflUseExternalLeading)
                        ? RVFromRefCanvasScale(State.UseFormatCanvas, entry->TextMetric.tmExternalLeading)
                        : 0;
    State.Canvas = entry->Canvas;
}

void TCustomRVFormattedData::SelectItemTextStyle(TRVFormattingState& State, const TRVScreenAndDevice& SaD,
    TRVBiDiMode BiDiMode, Integer ItemNo) {
    const Integer style = GetActualStyle(GetItem(ItemNo));
    if (style != State.TextStyleNo) SelectTextStyle(State, SaD, BiDiMode, style);
}

TRVDrawLineInfoClass TCustomRVFormattedData::GetStandardDrawLineInfoClass(TCustomRVItemInfo* Item, Integer ParaNo) {
    if (Item->GetBoolValue(rvbpFloating)) return RVDrawLineInfoClassOf<TRVFloatingDrawLineInfo>();
    TParaInfo* para = GetRVStyle()->ParaStyles()->GetItem(ParaNo);
    const TRVLineSpacingType type = para->LineSpacingType();
    const Integer value = para->LineSpacing();
    if ((type == rvlsPercent && value == 100) || (type == rvlsSpaceBetween && value == 0)) {
        const TRVAlignment a = para->Alignment();
        if (a == rvaJustify || a == rvaDistribute || Item->StyleNo == rvsListMarker)
            return RVDrawLineInfoClassOf<TRVJustifyDrawLineInfo>();
        return RVDrawLineInfoClassOf<TRVDrawLineInfo>();
    }
    if (type == rvlsPercent || type == rvlsSpaceBetween) return RVDrawLineInfoClassOf<TRVSimpleLineHeightDrawLineInfo>();
    return RVDrawLineInfoClassOf<TRVComplexLineHeightDrawLineInfo>();
}

// ================================================================ the formatter of one item

namespace {

// The work of FormatItem for one item: the document, the pass and the values that only live
// while this item is placed (its display text, the read position, the line-start flag).
class TItemFormatter {
public:
    TItemFormatter(TCustomRVFormattedData* AData, Integer AItemNo, TRVFormattingState& AState,
        const TRVScreenAndDevice& ASaD, TRVFMXCanvas* ARVCanvas)
        : D(*AData), ItemNo(AItemNo), S(AState), SaD(ASaD), RVCanvas(ARVCanvas), Item(AData->GetItem(AItemNo)),
          Style(AData->GetRVStyle()), GI(Style->GraphicInterface()), Trim(AData->GetFlags().Contains(rvflTrim)) {}

    void FormatText(const TRVUnicodeString& Text);
    void FormatNonText();

private:
    TCustomRVFormattedData& D;
    Integer ItemNo;
    TRVFormattingState& S;
    const TRVScreenAndDevice& SaD;
    TRVFMXCanvas* RVCanvas;
    TCustomRVItemInfo* Item;
    TRVStyle* Style;
    TRVGraphicInterface* GI;
    const bool Trim;  // the space at a wrap belongs to no line

    // ---- the text item being placed
    Integer StyleNo = 0;
    // The display text, of the same length as the item's text: the item's text itself, or
    // DisplayOwned when it differs (capitals, shown hyphens).
    std::u16string_view Display;
    TRVUnicodeString DisplayOwned;
    Integer Pos = 0;           // 0-based read position
    bool FromNewLine = false;  // the item begins a line as displayed
    bool WrapBefore = false;   // the text item before broke the line at its end (S.WrapAfterItem)
    bool FirstPiece = true;
    TRVCoord Avail = 0;        // the rest of the line, document units

    TParaInfo* Para() const { return Style->ParaStyles()->GetItem(S.ParaNo); }
    TRVLineSpacingType SpacingType() const { return Para()->LineSpacingType(); }
    bool WrapOn() const { return S.WordWrap && !Para()->Options().Contains(rvpaoNoWrap); }
    bool BiDi() const { return S.BiDiMode != rvbdUnspecified; }
    TRVFontInfoCacheItem* Entry() { return S.FontCache->Items(S.TextStyleNo); }
    TRVBiDiMode ItemBiDi(Integer No) { return D.GetItemBiDiMode(No); }
    // This item's reading direction, asked of the document once (its style and paragraph do
    // not change while it is placed); the style goes back to it after each look at the next item.
    std::optional<TRVBiDiMode> OwnBiDi;
    void Reselect() {
        if (S.TextStyleNo == StyleNo) return;
        if (!OwnBiDi) OwnBiDi = ItemBiDi(ItemNo);
        D.SelectTextStyle(S, SaD, *OwnBiDi, StyleNo);
    }
    // Whether the next shown item starts a line, asked of the document once for the item.
    int NextFromNewLine = -1;
    bool NextItemFromNewLine() {
        if (NextFromNewLine < 0) NextFromNewLine = D.IsNextItemFromNewLine(ItemNo) ? 1 : 0;
        return NextFromNewLine != 0;
    }
    bool IsSoftHyphenAt(Integer I) const {
        return !S.IgnoreSpecialChars && I >= 0 && I < static_cast<Integer>(Display.size()) && Display[I] == SoftHyphen;
    }

    // Widths of pieces of the display text on the canvas they were made for; made on first use
    // (the text is measured as a whole once, and every prefix a fit search probes is answered
    // from that) and made again when the style selection leaves another canvas selected. A
    // text longer than RVLongTextUnits is measured from windows of it instead: the one from
    // PiecesBase to PiecesEnd, made again from the read position when a piece reaches past it.
    std::unique_ptr<TRVTextPieceWidths> Pieces;
    TRVFMXCanvas* PiecesCanvas = nullptr;
    Integer PiecesBase = 0, PiecesEnd = 0;

    // The widths of pieces that cover the display text from the read position to End.
    TRVTextPieceWidths& PieceWidths(Integer End);

    // Width of N characters of the display text from the read position, at the measuring scale.
    TRVCoord MeasureRaw(Integer N);
    // The same where only its side of Near matters (see TRVTextPieceWidths::WidthNear).
    TRVCoord MeasureRawNear(Integer N, TRVCoord Near);
    TRVCoord Measure(Integer N) { return RVFromRefCanvasScale(S.UseFormatCanvas, MeasureRaw(N)); }

    bool PrevShownIsListMarker();
    Integer FitCount(TRVCoord AvailableWidth);
    bool FitsWithFollowing(TRVCoord PieceWidth, Integer PieceLength, bool EndsWithSoftHyphen);
    PRVUnicodeChar BreakWhoseHyphenFits(PRVUnicodeChar T, PRVUnicodeChar Break);
    bool ShownHyphenPastLine(Integer Piece);
    bool CanWrapBefore();
    void StartLine();
    void AddTextDrawItem(Integer Offs, Integer Length, TRVCoord Width, bool StartsLine);
    void FormatEmpty();
    void ApplyLineStartAscent(TRVDrawLineInfo* dli, TRVCoord NaturalAscent);
    void ApplyFixedDescent();

    // ---- non-text items
    void DocWidthChange(TCustomRVItemInfo* AItem, TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVCoord& HShift,
        TRVCoord& Desc);
    void SizeNonText(TCustomRVItemInfo* AItem, TRVDrawLineInfo* dli);
    TRVDrawLineInfo* CreateDrawItem(Integer ParaNo);
    void AddNonTextItem(TRVDrawLineInfo* dli);
    void AddFullWidthItem(TRVDrawLineInfo* dli);
    TRVCoord ParaIndentsWidth(Integer ParaNo);
    void NumberJumps();
};

TRVTextPieceWidths& TItemFormatter::PieceWidths(Integer End) {
    TRVFormattingState::TNextPieces& next = S.NextPieces;
    if (!Pieces && next.Pieces && next.ItemNo == ItemNo && next.Canvas == S.Canvas &&
        next.TextStyleNo == S.TextStyleNo && next.BiDiMode == S.BiDiMode &&
        next.IgnoreSpecialChars == S.IgnoreSpecialChars && next.Display == Display) {
        Pieces = std::move(next.Pieces);
        PiecesCanvas = S.Canvas;
        PiecesBase = 0;
        PiecesEnd = next.Units;
    }
    if (!Pieces || PiecesCanvas != S.Canvas || Pos < PiecesBase || End > PiecesEnd) {
        const Integer n = static_cast<Integer>(Display.size());
        PiecesBase = n > RVLongTextUnits() ? Pos : 0;
        PiecesEnd = n > RVLongTextUnits() ? RVTextWindowEnd(Display, Pos, End - Pos) : n;
        Pieces = GI->MeasureTextPieces(S.Canvas, Display.data() + PiecesBase, PiecesEnd - PiecesBase, BiDi(),
            S.IgnoreSpecialChars);
        PiecesCanvas = S.Canvas;
    }
    return *Pieces;
}

TRVCoord TItemFormatter::MeasureRaw(Integer N) { return N <= 0 ? 0 : PieceWidths(Pos + N).Width(Pos - PiecesBase, N); }

TRVCoord TItemFormatter::MeasureRawNear(Integer N, TRVCoord Near) {
    return N <= 0 ? 0 : PieceWidths(Pos + N).WidthNear(Pos - PiecesBase, N, Near);
}

bool TItemFormatter::PrevShownIsListMarker() {
    const Integer prev = D.GetPrevNonHiddenItemNo(ItemNo);
    return prev >= 0 && D.GetItem(prev)->StyleNo == rvsListMarker;
}

// The number of characters from the read position that fit into AvailableWidth (document
// units): a doubling series of probes, then interpolation between the last two, then a step to
// a caret stop so that no cluster or surrogate pair is split.
Integer TItemFormatter::FitCount(TRVCoord AvailableWidth) {
    const Integer remaining = static_cast<Integer>(Display.size()) - Pos;
    Integer L = remaining;
    if (S.MaxLength > 0 && WrapOn()) L = std::max(0, std::min(L, S.MaxLength - S.LineCharCount));
    const TRVCoord A = RVToRefCanvasScale(S.UseFormatCanvas, AvailableWidth);
    TRVFontInfoCacheItem* entry = Entry();
    // Both are in the canvas's own units, as the measurements are.
    const TRVCoord avgChar = std::max(1.0f, entry->AverageCharWidth);
    const TRVCoord hyphen = entry->HyphenWidthFC;
    const Char* start = Display.data() + Pos;

    auto snap = [&](Integer Lo) {
        if (Lo > 0 && Lo < remaining) {
            const Integer moved = static_cast<Integer>(RVSkipToNextCharW(start + Lo - 1) - start);
            if (moved != Lo) {
                Lo = moved;
                if (RVCoordGreater(MeasureRaw(Lo), A))
                    Lo = static_cast<Integer>(RVSkipToPrevCharW(start, start + Lo) - start);
            }
        }
        return Lo;
    };

    // A soft hyphen that ends the item shows when the item after it on the same line wraps.
    const bool endCanBreak = !NextItemFromNewLine();
    // With trimming, the one space at a wrap belongs to no line, so a soft hyphen just before
    // it ends the line and shows its hyphen: the first C characters are then as wide as the
    // first C - 1 with the hyphen, if that is more than with the space.
    auto trimmedAfterSoftHyphen = [&](Integer C) {
        return Trim && C >= 2 && (C < remaining || endCanBreak) && Display[Pos + C - 1] == SpaceChar &&
               IsSoftHyphenAt(Pos + C - 2);
    };

    const Integer estimate = static_cast<Integer>(RVRoundHalfEven(A / avgChar));
    if (L > 0 && GI->PreferMaxFit(BiDi(), S.UseFormatCanvas, L, estimate)) {
        Integer fit = 0;
        fmx::TSizeF size;
        GI->MaxFit(S.Canvas, start, L, A, BiDi(), S.IgnoreSpecialChars, fit, size);
        fit = std::clamp(fit, 0, L);
        if (trimmedAfterSoftHyphen(fit) && RVCoordGreater(MeasureRaw(fit - 1) + hyphen, A)) fit -= 2;
        if (fit > 0 && IsSoftHyphenAt(Pos + fit - 1) && RVCoordGreater(size.cx + hyphen, A)) --fit;
        if (fit < remaining && IsSoftHyphenAt(Pos + fit) && fit > 0) --fit;
        return snap(fit);
    }
    if (!WrapOn()) return L;
    if (L == 0) return 0;

    // Width of the first C characters, with the hyphen a break after a soft hyphen would show.
    // Only its side of A counts (and, far from A, roughly how far it is), so a width far from A
    // may be estimated. A soft hyphen that ends the item counts too, as for the measured fit
    // above, and so does one before a trimmed space.
    auto probe = [&](Integer C) {
        const bool hyphenated = (C < remaining || endCanBreak) && IsSoftHyphenAt(Pos + C - 1);
        TRVCoord w = MeasureRawNear(C, hyphenated ? A - hyphen : A);
        if (hyphenated) w += hyphen;
        if (trimmedAfterSoftHyphen(C)) w = std::max(w, MeasureRawNear(C - 1, A - hyphen) + hyphen);
        return w;
    };

    Integer lo = 0, hi = -1;
    TRVCoord wlo = 0, whi = 0;
    Integer C = static_cast<Integer>(RVRoundHalfEven(2 * A / avgChar));
    C = std::min(std::max(C, 10), L);
    for (;;) {
        const TRVCoord w = probe(C);
        if (RVCoordGreater(w, A)) {
            hi = C;
            whi = w;
            break;
        }
        lo = C;
        wlo = w;
        if (C == L) break;
        C = std::min(C * 2, L);
    }
    // Every probe fitted, the last one all L characters. L may end inside a cluster when the
    // line length limit cut it: it is snapped like any other count.
    if (hi < 0) return snap(L);

    while (lo + 1 < hi) {
        if (RVCoordEqual(wlo, whi)) whi += 1;
        Integer M = lo + static_cast<Integer>(RVRoundHalfEven(double(hi - lo) * (A - wlo) / (whi - wlo)));
        M = std::clamp(M, lo + 1, hi - 1);
        const TRVCoord w = probe(M);
        if (RVCoordEqual(w, A)) {
            lo = hi = M;
            wlo = w;
        } else if (w < A && w >= 0) {
            lo = M;
            wlo = w;
        } else {
            hi = M;
            whi = w;
        }
    }
    if (lo > 0 && IsSoftHyphenAt(Pos + lo)) --lo;
    return snap(lo);
}

// Break (a break position in the text T from the read position, as RVFindBreakPosBackward gives
// it), or the first one before it whose line fits: a line that ends at a soft hyphen shows a
// hyphen there (also when trimming drops the one space after it), which may be wider than the
// characters after the break that the fit count measured.
PRVUnicodeChar TItemFormatter::BreakWhoseHyphenFits(PRVUnicodeChar T, PRVUnicodeChar Break) {
    while (Break) {
        const Integer P = static_cast<Integer>(Break - T);
        if (!ShownHyphenPastLine(Trim && T[P] == SpaceChar ? std::max<Integer>(P, 1) : P + 1)) return Break;
        Break = RVFindBreakPosBackward(T, P, false, false);
    }
    return nullptr;
}

// Whether a line that takes the first Piece characters from the read position ends at a soft
// hyphen whose hyphen, shown there, takes it past the rest of the line.
bool TItemFormatter::ShownHyphenPastLine(Integer Piece) {
    return IsSoftHyphenAt(Pos + Piece - 1) &&
           RVCoordGreater(Measure(Piece) + RVFromRefCanvasScale(S.UseFormatCanvas, Entry()->HyphenWidthFC), Avail);
}

// Whether the run that no break opportunity interrupts, continuing from the end of this item
// into the following ones, fits on the rest of the line after a piece PieceWidth wide.
bool TItemFormatter::FitsWithFollowing(TRVCoord PieceWidth, Integer PieceLength, bool EndsWithSoftHyphen) {
    if (!WrapOn()) return true;
    // What an earlier item of the same run found on this line answers for this one when the
    // item sits where that walk's widths put it (see TRVFormattingState::TFollowingRun): the
    // rest of the line after it is then the same less the same widths. A line length limit, a
    // hyphen that the piece's end would show, or a line already overfull count apart: those
    // walks are not kept.
    TRVFormattingState::TFollowingRun& run = S.FollowingRun;
    const bool keep = S.MaxLength <= 0 && !(EndsWithSoftHyphen && !S.IgnoreSpecialChars) &&
                      S.LineWidth - S.X >= 0 && Avail == S.LineWidth - S.X;
    if (keep && run.Data == &D && run.After < ItemNo && ItemNo < run.Last && run.LineTop == S.LineTop &&
        run.LineLeft == S.LineLeft && run.LineWidth == S.LineWidth) {
        const std::size_t at = static_cast<std::size_t>(ItemNo - run.After - 1);
        if (S.X == (at == 0 ? run.Start : run.Ends[at - 1]) && S.X + PieceWidth == run.Ends[at]) return run.Fits;
    }
    TRVCoord remaining = Avail - PieceWidth;
    // The run is looked up a stretch at a time (Reach items, twice as many each time the line
    // still holds it): only as much of it is walked as the line is measured for, so a run of many
    // items (a word of differently formatted letters) is not walked to its end from every item.
    Integer reach = 16, endItem = ItemNo, endOffs = 0;
    bool complete = false;
    auto findRunEnd = [&] {
        endItem = ItemNo;
        endOffs = 0;
        complete = D.FindUnbreakableRunEnd(endItem, endOffs, ItemNo + reach);
        if (complete && endItem > ItemNo && endOffs == D.GetOffsBeforeItem(endItem)) {
            // A run that ends at the very start of an item ends after the item before it.
            --endItem;
            endOffs = D.GetOffsAfterItem(endItem);
        }
    };
    findRunEnd();
    const bool selfOnly = IsTextItem(Item) ? Display.empty() : true;
    if (endItem <= ItemNo) return selfOnly ? RVCoordGreaterOrEqual(remaining, 0) : true;

    if (EndsWithSoftHyphen && !S.IgnoreSpecialChars) {
        remaining -= RVFromRefCanvasScale(S.UseFormatCanvas, Entry()->HyphenWidthFC);
        if (RVCoordIsNegative(remaining)) return false;
    }
    Integer chars = S.LineCharCount + PieceLength;
    bool result = true;
    const TRVCoord itemsWidth = D.TextWidth;
    bool nextShown = true;  // i is the next shown item
    // The line position at the end of each item walked, for the items after this one.
    std::vector<TRVCoord> ends;
    const TRVCoord start = S.X + PieceWidth;
    Integer lastWalked = ItemNo;
    TRVCoord x = start;
    auto take = [&](TRVCoord W) {
        remaining -= W;
        x += W;
    };
    for (Integer i = ItemNo + 1; result; ++i) {
        if (i > endItem) {
            if (complete) break;
            // The line holds the run so far: the next stretch of it.
            reach *= 2;
            findRunEnd();
            if (i > endItem) break;
        }
        lastWalked = i;
        if (D.IsItemSkippedAsHidden(i)) {
            if (keep) ends.push_back(x);
            continue;
        }
        const bool isNext = std::exchange(nextShown, false);
        TCustomRVItemInfo* next = D.GetItem(i);
        if (!IsTextItem(next)) {
            ++chars;
            if (S.MaxLength > 0 && chars > S.MaxLength) {
                result = false;
                break;
            }
            std::unique_ptr<TRVDrawLineInfo> dli(D.GetStandardDrawLineInfoClass(next, S.ParaNo)->Create());
            dli->ItemNo = i;
            TRVCoord hshift = 0, desc = 0;
            const TRVCoord docWidth = itemsWidth - ParaIndentsWidth(D.GetNonHiddenParaNo(i));
            DocWidthChange(next, docWidth, dli.get(), hshift, desc);
            SizeNonText(next, dli.get());
            take(dli->Width);
        } else {
            const TRVUnicodeString& t = D.GetItemTextW(i);
            Integer len = static_cast<Integer>(t.size());
            if (i == endItem) len = std::clamp(endOffs - 1, 0, len);
            chars += len;
            if (S.MaxLength > 0 && chars > S.MaxLength) {
                result = false;
                break;
            }
            if (len > 0) {
                const Integer st = D.GetActualStyle(next);
                D.SelectTextStyle(S, SaD, ItemBiDi(i), st);
                TFontInfo* fi = Style->TextStyles()->GetItem(st);
                // The head of the next item measured as a piece of its whole display text, which
                // its own formatting shapes anyway: where the head ends between two words it is
                // read from that text's shaped form instead of being shaped on its own.
                TRVUnicodeString disp = RVPrepareDisplayText(t, fi->StyleEx().Contains(rvfsAllCaps), false,
                    D.AreSpecialCharactersShown(), false, S.IgnoreSpecialChars);
                TRVCoord w;
                if (disp.size() == t.size()) {
                    // A long text: its first window (which its own formatting starts with).
                    const Integer units = static_cast<Integer>(disp.size()) > RVLongTextUnits()
                                              ? RVTextWindowEnd(disp, 0, len)
                                              : static_cast<Integer>(disp.size());
                    std::unique_ptr<TRVTextPieceWidths> pieces =
                        GI->MeasureTextPieces(S.Canvas, disp.data(), units, BiDi(), S.IgnoreSpecialChars);
                    // For the run's last item only whether the run fits counts: far from the
                    // rest of the line its width may be estimated (see WidthNear).
                    w = i == endItem && complete
                            ? pieces->WidthNear(0, len, RVToRefCanvasScale(S.UseFormatCanvas, remaining))
                            : pieces->Width(0, len);
                    // The whole text is shaped now: the item's own formatting measures with it.
                    if (isNext)
                        S.NextPieces = {i, st, S.BiDiMode, S.IgnoreSpecialChars, S.Canvas, std::move(disp),
                            std::move(pieces), units};
                } else {
                    const TRVUnicodeString head = RVPrepareDisplayText(t.substr(0, len),
                        fi->StyleEx().Contains(rvfsAllCaps), false, D.AreSpecialCharactersShown(), false,
                        S.IgnoreSpecialChars);
                    TRVTextDrawInfo layout;
                    w = GI->TextSize(S.Canvas, head.data(), len, BiDi(), S.IgnoreSpecialChars, layout).cx;
                    if (layout) GI->TextDone(layout);
                }
                take(RVFromRefCanvasScale(S.UseFormatCanvas, w));
            } else if (D.IsWideEmptyTextItem(i)) {
                const Integer st = D.GetActualStyle(next);
                take(Style->GetAsDevicePixelsX(Style->TextStyles()->GetItem(st)->EmptyWidth(), SaD,
                    S.MinLineWidth, false));
            }
        }
        if (RVCoordIsNegative(remaining)) result = false;
        if (keep) ends.push_back(x);
    }
    Reselect();
    if (keep) run = {&D, S.LineTop, S.LineLeft, S.LineWidth, ItemNo, lastWalked, result, start, std::move(ends)};
    return result;
}

bool TItemFormatter::CanWrapBefore() {
    if (Style->LineWrapMode() != rvWrapNormal) return true;
    if (ItemNo == 0 || FromNewLine) return true;
    const Integer prev = D.GetPrevNonHiddenItemNo(ItemNo);
    if (prev < 0 || !IsTextItem(D.GetItem(prev))) return true;
    // Only whether the run reaches into this item counts: the walk stops there.
    Integer endItem = prev, endOffs = 0;
    D.FindUnbreakableRunEnd(endItem, endOffs, ItemNo);
    if (endItem < ItemNo) return true;
    return endItem == ItemNo && endOffs <= D.GetOffsBeforeItem(ItemNo);
}

void TItemFormatter::StartLine() {
    D.FormatItem_NewLine(ItemNo, !S.StructuralBreak, S, SaD, RVCanvas);
    Reselect();
    S.X = 0;
}

// The ascent of a draw item that starts a line: its natural ascent, or the fixed ascent of an
// exact line height (or of an at-least height that is larger), with the box moved down so that
// the text keeps its baseline.
void TItemFormatter::ApplyLineStartAscent(TRVDrawLineInfo* dli, TRVCoord NaturalAscent) {
    S.Ascent = NaturalAscent;
    const TRVLineSpacingType t = SpacingType();
    if (t == rvlsLineHeightExact || (t == rvlsLineHeightAtLeast && S.FixedAscent > NaturalAscent))
        S.Ascent = S.FixedAscent;
    dli->Top = S.LineTop + (S.Ascent - NaturalAscent);
    S.Y += S.PendingSpace + S.Ascent;
}

void TItemFormatter::ApplyFixedDescent() {
    const TRVLineSpacingType t = SpacingType();
    if (t == rvlsLineHeightExact || (t == rvlsLineHeightAtLeast && S.FixedDescent > S.PendingSpace))
        S.PendingSpace = S.FixedDescent;
}

void TItemFormatter::AddTextDrawItem(Integer Offs, Integer Length, TRVCoord Width, bool StartsLine) {
    TRVDrawLineInfo* dli = D.GetStandardDrawLineInfoClass(Item, S.ParaNo)->Create();
    dli->ItemNo = ItemNo;
    dli->Offs = Offs;
    dli->TextLength = Length;
    const TRVCoord natural = S.FontMetrics.tmAscent + S.Leading;
    if (StartsLine) {
        dli->FromNewLine = true;
        dli->FromNewPara = Offs <= 1 && FromNewLine;
        dli->FloatingAboveUsed = S.MovedByFloats || (S.Floats() && S.Floats()->Count() > 0);
        S.X = 0;
        ApplyLineStartAscent(dli, natural);
    } else {
        D.FormatItem_RaiseLine(natural, S);
        dli->Top = S.Y - natural;
        dli->FromNewLine = false;
        if (S.DrawItemIndex > 0) dli->FloatingAboveUsed = D.DrawItems->Get(S.DrawItemIndex - 1)->FloatingAboveUsed;
    }
    TRVFontInfoCacheItem* entry = Entry();
    dli->Left = S.LineLeft + S.X;
    dli->Width = Width;
    dli->Height = S.FontMetrics.tmHeight;
    dli->DrawOffsY = entry->VerticalOffset + entry->DrawOffsetY;
    S.LineCharCount += Length;
    D.DrawItems->Insert(S.DrawItemIndex, dli);
    if (FirstPiece && !D.SharesItems()) Item->DrawItemNo = S.DrawItemIndex;
    ++S.DrawItemIndex;
    const TRVCoord descent = S.FontMetrics.tmDescent;
    if (StartsLine || descent > S.PendingSpace) S.PendingSpace = descent;
    ApplyFixedDescent();
    S.X += Width;
    S.LineOnlyFloats = false;
}

void TItemFormatter::FormatText(const TRVUnicodeString& Text) {
    S.ParaNo = S.ParaNo < 0 ? D.GetNonHiddenParaNo(ItemNo) : D.GetNonHiddenParaNoEx(ItemNo, S.ParaNo);
    FromNewLine = D.IsNonHiddenFromNewLine(ItemNo);
    if (FromNewLine) {
        S.StructuralBreak = true;
        S.TrailingSpaceDone = false;
    }
    WrapBefore = std::exchange(S.WrapAfterItem, false) && !FromNewLine;
    StyleNo = D.GetActualStyle(Item);
    Reselect();
    TFontInfo* fi = Style->TextStyles()->GetItem(StyleNo);
    // The display text differs from the text only in capitals and hyphens: otherwise the item's
    // own text is read, not copied (a paragraph of megabytes is laid out again at each key).
    const bool allCaps = fi->StyleEx().Contains(rvfsAllCaps);
    Display = Text;
    if (!S.IgnoreSpecialChars && (allCaps || RVHasHyphenChars(Text))) {
        DisplayOwned = RVPrepareDisplayText(Text, allCaps, false, D.AreSpecialCharactersShown(), false, false);
        if (DisplayOwned.size() == Text.size()) Display = DisplayOwned;  // positions must refer to both
    }
    if (Display.empty()) {
        FormatEmpty();
        return;
    }

    const Integer len = static_cast<Integer>(Display.size());
    const TRVLineWrapMode mode = Style->LineWrapMode();
    bool lineStartPending = FromNewLine || WrapBefore;
    while (Pos < len) {
        bool startedLine = false;
        if (lineStartPending) {
            const bool fromWrap = !S.StructuralBreak;
            StartLine();
            startedLine = true;
            lineStartPending = false;
            if (Trim && fromWrap && !S.TrailingSpaceDone && len - Pos >= 2 && Display[Pos] == SpaceChar) ++Pos;
            S.TrailingSpaceDone = false;
        }
        Avail = std::max<TRVCoord>(0, S.LineWidth - S.X);
        const bool atLineStart = startedLine || (FirstPiece && PrevShownIsListMarker());
        bool retry = false;
        bool wrapLine = false;
        Integer piece = 0;
        bool skipSpace = false;
        TRVCoord pieceWidth = -1;
        for (;;) {  // a first attempt, and at most one retry
            const Integer remaining = len - Pos;
            bool shortened = false;
            Integer fit;
            if (S.MaxLength > 0 && WrapOn() && S.LineCharCount >= S.MaxLength) {
                fit = 0;
            } else if (!retry) {
                fit = FitCount(Avail);
            } else {
                Integer last = remaining - 1;
                while (last >= 0 && Display[Pos + last] == SpaceChar) --last;
                fit = last >= 0 ? last : remaining - 1;
                if (S.MaxLength > 0) fit = std::min(fit, std::max(0, S.MaxLength - S.LineCharCount));
                shortened = fit < remaining;
            }
            skipSpace = false;
            pieceWidth = -1;
            bool chosen = false;
            if (fit == 0 && !(atLineStart && shortened)) {
                if (!atLineStart) {
                    // A retry leaves nothing before the item's last word when the item is that
                    // word's only character: where the run comes from the item before, the
                    // line cannot break before it, and the item is placed whole, as an item of
                    // more characters is by the break search below (else every letter of a word
                    // of one-letter items would take a line of its own).
                    if (!(retry && shortened) || CanWrapBefore()) {
                        wrapLine = true;
                        break;
                    }
                    piece = remaining;
                    break;
                }
                // Nothing fits at the start of a line: one caret stop, however wide.
                const Char* start = Display.data() + Pos;
                piece = static_cast<Integer>(RVSkipToNextCharW(start) - start);
                piece = std::clamp(piece, 1, remaining);
                chosen = true;
            } else if (fit < remaining && mode == rvWrapAnywhere) {
                piece = fit;
                // A piece that ends at a soft hyphen shows a hyphen there, which the fit count
                // may not have measured (it moves its end off the character before a soft
                // hyphen): such a piece gives its soft hyphen to the next line.
                while (piece > 1 && ShownHyphenPastLine(piece)) --piece;
                chosen = true;
            } else if (fit < remaining) {
                // The break at or before the fit position.
                const Integer F = fit;
                const Char* T = Display.data() + Pos;
                const bool atEnd = F == remaining - 1;
                const bool nextNewLine = NextItemFromNewLine();
                const bool skipAtPos = retry || (atEnd && nextNewLine);
                if (Trim && !retry && atEnd && nextNewLine && T[F] == SpaceChar) {
                    // Only the item's last character, a space, does not fit and the line ends
                    // after the item anyway: the space belongs to no line.
                    piece = F;
                    skipSpace = true;
                    chosen = true;
                } else if (PRVUnicodeChar p = BreakWhoseHyphenFits(T, RVFindBreakPosBackward(T, F, atEnd, skipAtPos))) {
                    const Integer P = static_cast<Integer>(p - T);
                    if (Trim && T[P] == SpaceChar) {
                        if (P == 0) {
                            piece = 1;
                        } else {
                            piece = P;
                            skipSpace = true;
                        }
                    } else {
                        piece = P + 1;
                    }
                    chosen = true;
                } else if (Trim && !shortened && T[F] == SpaceChar) {
                    // The first character that does not fit is a space: the piece ends before
                    // it and the space belongs to no line. (A word whose last character does
                    // not fit is not cut here: it wraps as a whole, or is cut below at the
                    // start of a line.)
                    piece = F;
                    skipSpace = true;
                    chosen = true;
                }
                if (!chosen) {
                    if (atLineStart) {
                        piece = retry ? remaining : F;
                    } else if (CanWrapBefore()) {
                        wrapLine = true;
                        break;
                    } else {
                        piece = retry ? remaining : F;
                    }
                    if (piece == 0) piece = remaining;
                    chosen = true;
                }
            } else {
                piece = remaining;
                chosen = true;
            }
            // With normal wrapping, text that reaches the end of the item is kept together
            // with what follows it when no break separates them.
            if (mode == rvWrapNormal && !retry && piece + (skipSpace ? 1 : 0) == remaining && WrapOn() && piece != 0) {
                pieceWidth = Measure(piece);
                if (!FitsWithFollowing(pieceWidth, piece, IsSoftHyphenAt(Pos + piece - 1))) {
                    retry = true;
                    continue;
                }
            }
            break;
        }
        if (wrapLine) {
            lineStartPending = true;
            continue;
        }
        if (pieceWidth < 0) pieceWidth = Measure(piece);
        AddTextDrawItem(Pos + 1, piece, pieceWidth, startedLine);
        Pos += piece + (skipSpace ? 1 : 0);
        // The line was broken at a space that ends the item: what follows on this line in the
        // document goes to the next one, as it would inside the item.
        if (skipSpace && Pos == len) S.WrapAfterItem = true;
        lineStartPending = true;
        S.StructuralBreak = false;
        FirstPiece = false;
    }
    if (Style->TextStyles()->GetItem(StyleNo)->Jump()) Item->JumpID = D.nJmps++;
}

void TItemFormatter::FormatEmpty() {
    TFontInfo* fi = Style->TextStyles()->GetItem(StyleNo);
    TRVFontInfoCacheItem* entry = Entry();
    const TRVCoord height = entry->EmptyLineHeight;
    const TRVCoord width = std::max<TRVCoord>(0, Style->GetAsDevicePixelsX(fi->EmptyWidth(), SaD, S.MinLineWidth, false));
    Avail = std::max<TRVCoord>(0, S.LineWidth - S.X);
    bool newLine = FromNewLine || WrapBefore;
    if (!newLine && width > 0) {
        if (Style->LineWrapMode() == rvWrapNormal)
            newLine = !FitsWithFollowing(width, 0, false);
        else
            newLine = RVCoordGreater(width, Avail) && WrapOn();
    }
    TRVDrawLineInfo* dli = D.GetStandardDrawLineInfoClass(Item, S.ParaNo)->Create();
    const TRVCoord natural = S.FontMetrics.tmAscent + S.Leading;
    if (newLine) {
        StartLine();
        ApplyLineStartAscent(dli, natural);
        S.PendingSpace = S.FontMetrics.tmDescent;
        dli->FromNewLine = true;
        dli->FromNewPara = FromNewLine;
        dli->FloatingAboveUsed = S.MovedByFloats || (S.Floats() && S.Floats()->Count() > 0);
    } else {
        D.FormatItem_RaiseLine(natural, S);
        dli->Top = S.Y - natural;
        if (S.FontMetrics.tmDescent > S.PendingSpace) S.PendingSpace = S.FontMetrics.tmDescent;
        if (S.DrawItemIndex > 0) dli->FloatingAboveUsed = D.DrawItems->Get(S.DrawItemIndex - 1)->FloatingAboveUsed;
    }
    ApplyFixedDescent();
    dli->ItemNo = ItemNo;
    dli->Left = S.LineLeft + S.X;
    dli->Width = width;
    dli->Height = height;
    dli->DrawOffsY = Entry()->VerticalOffset + Entry()->DrawOffsetY;
    dli->Offs = 1;
    dli->TextLength = 0;
    S.X += width;
    D.DrawItems->Insert(S.DrawItemIndex, dli);
    if (!D.SharesItems()) Item->DrawItemNo = S.DrawItemIndex;
    ++S.DrawItemIndex;
    S.StructuralBreak = false;
    S.LineOnlyFloats = false;
    if (fi->Jump()) Item->JumpID = -3;
}

// ---------------------------------------------------------------- non-text items

// The width of the paragraph's first, left and right indents (device units), which an item's
// own width computation leaves out of the document width.
TRVCoord TItemFormatter::ParaIndentsWidth(Integer ParaNo) {
    TParaInfo* p = Style->ParaStyles()->GetItem(ParaNo);
    return Style->GetAsDevicePixelsX(p->FirstIndent() + p->LeftIndent() + p->RightIndent(), SaD, S.MinLineWidth,
        false);
}

// The item's own reaction to the document width: items that size themselves size their draw
// item; the horizontal shift and the descent come back. Measuring items measure on the canvas
// of the selected text style (the reference canvas when measuring happens there).
void TItemFormatter::DocWidthChange(TCustomRVItemInfo* AItem, TRVCoord DocWidth, TRVDrawLineInfo* dli,
    TRVCoord& HShift, TRVCoord& Desc) {
    HShift = 0;
    Desc = 0;
    const bool printing = D.GetFlags().Contains(rvflPrinting);
    AItem->OnDocWidthChange(DocWidth, dli, S.Canvas ? S.Canvas : RVCanvas, &D, printing ? &SaD : nullptr, HShift,
        Desc, D.GetDocWidthChangeState(S));
}

// Size of a placed non-text item: kept from the draw item for items whose draw item holds their
// actual size, else the item's own width and height.
void TItemFormatter::SizeNonText(TCustomRVItemInfo* AItem, TRVDrawLineInfo* dli) {
    if (AItem->GetBoolValue(rvbpFloating)) {
        dli->Width = 0;
        dli->Height = 1;
        return;
    }
    if (AItem->GetBoolValueEx(rvbpActualPrintSize, Style)) return;
    // A full-width item that continues over printed pages (a table) sized its printing draw
    // item itself when it was laid out for the page width.
    if (D.GetFlags().Contains(rvflPrinting) && AItem->GetBoolValue(rvbpFullWidth) &&
        dynamic_cast<TRVMultiDrawItemInfo*>(dli))
        return;
    auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(AItem);
    if (!nonText) return;
    const float ppi = D.GetPixelsPerInch();
    if (D.GetFlags().Contains(rvflPrinting)) {
        dli->Width = nonText->GetWidthEx(Style, &SaD, S.MinLineWidth, ppi);
        dli->Height = nonText->GetHeightEx(Style, &SaD, S.MinLineWidth, ppi);
    } else {
        dli->Width = nonText->GetWidth(Style, S.MinLineWidth, ppi);
        dli->Height = nonText->GetHeight(Style, S.MinLineWidth, ppi);
    }
}

// When printing, a non-text item makes its own draw item (items that can be split across pages
// make one that can).
TRVDrawLineInfo* TItemFormatter::CreateDrawItem(Integer ParaNo) {
    if (D.GetFlags().Contains(rvflPrinting) && Item->StyleNo < 0) {
        // A footnote reference whose number restarts on each page gets the draw item that
        // pagination links to its printed footnote.
        if (dynamic_cast<TRVFootnoteItemInfo*>(Item) && Item->GetBoolValueEx(rvbpHasPrintingWidth, D.GetRVStyle()))
            return new TRVFootnoteDrawItem();
        return Item->CreatePrintingDrawItem(&D, ParaNo, SaD, S.MinLineWidth).release();
    }
    return D.GetStandardDrawLineInfoClass(Item, ParaNo)->Create();
}

void TItemFormatter::NumberJumps() {
    TCustomRVData* root = D.GetAbsoluteRootData();
    if (root && root->GetFlags().Contains(rvflUseJumps)) Item->BuildJumps(D.nJmps);
}

void TItemFormatter::FormatNonText() {
    S.ParaNo = S.ParaNo < 0 ? D.GetNonHiddenParaNo(ItemNo) : D.GetNonHiddenParaNoEx(ItemNo, S.ParaNo);
    FromNewLine = D.IsNonHiddenFromNewLine(ItemNo);
    if (FromNewLine) {
        S.StructuralBreak = true;
        S.TrailingSpaceDone = false;
    }
    if (Item->GetBoolValue(rvbpDrawingChangesFont)) S.TextStyleNo = -1;
    if (dynamic_cast<TRVSimpleRectItemInfo*>(Item)) {
        if (Item->GetBoolValueEx(rvbpJump, Style)) Item->JumpID = D.nJmps++;
        AddNonTextItem(CreateDrawItem(S.ParaNo));
    } else {
        S.WrapAfterItem = false;  // the full-width item ends the line anyway
        AddFullWidthItem(nullptr);
    }
}

void TItemFormatter::AddNonTextItem(TRVDrawLineInfo* dli) {
    std::unique_ptr<TRVDrawLineInfo> owned(dli);
    if (!D.SharesItems()) Item->Unhiding(&D);
    const bool floating = Item->GetBoolValue(rvbpFloating);
    TRVCoord hshift = 0, desc = 0;
    DocWidthChange(Item, D.TextWidth - ParaIndentsWidth(S.ParaNo), dli, hshift, desc);
    if (Item->GetBoolValue(rvbpDrawingChangesFont)) S.TextStyleNo = -1;
    SizeNonText(Item, dli);
    // When printing, the descent comes in document units.
    if (D.GetFlags().Contains(rvflPrinting) && !floating && SaD.ppiDocument > 0)
        desc = desc * SaD.ppiyDevice / SaD.ppiDocument;
    const TRVCoord height = dli->Height;

    // Baseline shift.
    TRVCoord vshift = 0;
    auto* rect = dynamic_cast<TRVRectItemInfo*>(Item);
    if (!floating) {
        if (Item->AssociatedTextStyleNo() >= 0 && S.FontCache) {
            // Asking the cache selects that style's font: the next text item selects its own.
            S.FontCache->LastTextStyle = S.TextStyleNo;
            vshift = S.FontCache->Items(Item->AssociatedTextStyleNo())->VerticalOffset;
            S.FontCache->LastTextStyle = Item->AssociatedTextStyleNo();
            S.TextStyleNo = -1;
        } else if (rect) {
            vshift = rect->VShiftAbs ? Style->GetAsDevicePixelsY(rect->VShift, SaD, S.MinLineWidth, false)
                                     : height * rect->VShift / 100;
        }
    }

    // Tabs: the width the tab takes for the wrap test.
    const bool isTab = Item->StyleNo == rvsTab;
    TRVCoord width = dli->Width;
    if (isTab) width = D.FormatItem_MeasureTab(ItemNo, S, SaD);

    // Wrap test.
    bool wrap = false;
    const TRVCoord avail = S.LineWidth - S.X;
    // A floating box leaves the broken line to the item after it.
    const bool wrapBefore = !floating && std::exchange(S.WrapAfterItem, false) && !FromNewLine;
    if (wrapBefore) {
        wrap = true;
    } else if (!FromNewLine && !dynamic_cast<TRVMultiDrawItemInfo*>(dli)) {
        if (Style->LineWrapMode() == rvWrapNormal) {
            Avail = avail;
            wrap = !FitsWithFollowing(width, 1, false);
        } else {
            wrap = (RVCoordGreater(width, avail) || (S.MaxLength > 0 && S.LineCharCount == S.MaxLength)) && WrapOn();
        }
        if (wrap && PrevShownIsListMarker()) wrap = false;
    }

    // Ascent above the baseline.
    TRVCoord ascent = height - desc;
    bool absolute = false;
    if (rect) {
        switch (rect->VAlign) {
            case rvvaMiddle: ascent = height / 2; break;
            case rvvaAbsTop:
            case rvvaAbsBottom:
            case rvvaAbsMiddle:
                ascent = 0;
                absolute = true;
                break;
            default: break;
        }
    }

    if (!wrap && !FromNewLine) {
        D.FormatItem_RaiseLine(ascent + vshift, S);
        dli->Top = S.Y - ascent - vshift;
        if (!absolute && height - ascent - vshift > S.PendingSpace) S.PendingSpace = height - ascent - vshift;
        dli->FromNewLine = false;
        if (S.DrawItemIndex > 0) dli->FloatingAboveUsed = D.DrawItems->Get(S.DrawItemIndex - 1)->FloatingAboveUsed;
        ++S.LineCharCount;
    } else {
        if (!FromNewLine) S.StructuralBreak = false;
        D.FormatItem_NewLine(ItemNo, !S.StructuralBreak, S, SaD, RVCanvas);
        S.TrailingSpaceDone = false;
        dli->FloatingAboveUsed = S.MovedByFloats || (S.Floats() && S.Floats()->Count() > 0);
        dli->FromNewLine = true;
        dli->FromNewPara = FromNewLine;
        S.X = 0;
        if (Item->GetBoolValue(rvbpIntegerCoords)) S.NeedsVAlign = true;
        const TRVCoord natural = ascent + vshift;
        S.Ascent = natural;
        const TRVLineSpacingType t = SpacingType();
        if (t == rvlsLineHeightExact || (t == rvlsLineHeightAtLeast && S.FixedAscent > natural)) S.Ascent = S.FixedAscent;
        dli->Top = S.LineTop + (S.Ascent - natural);
        S.Y += S.PendingSpace + S.Ascent;
        S.PendingSpace = absolute ? 0 : height - S.Ascent;
        ++S.LineCharCount;
    }
    ApplyFixedDescent();
    // After the new line (which clears it): absolutely aligned items are placed when the line
    // is finished.
    if (absolute) S.NeedsVAlign = true;

    dli->Left = S.LineLeft + S.X + hshift;
    dli->ItemNo = ItemNo;
    dli->Offs = 0;
    dli->TextLength = 0;
    if (isTab) D.FormatItem_PlaceTab(ItemNo, dli, S, SaD);
    S.X += hshift + dli->Width;
    if (!D.SharesItems()) Item->DrawItemNo = S.DrawItemIndex;
    D.DrawItems->Insert(S.DrawItemIndex, owned.release());
    NumberJumps();
    if (Item->GetBoolValue(rvbpPlaceholder)) S.PlaceholderPlaced = true;
    if (!floating) S.LineOnlyFloats = false;
    if (floating) {
        // The first boxes of a line are positioned at once, at the line's top.
        if (S.LineOnlyFloats) D.FormatItem_PlaceFloatAtLineTop(ItemNo, S, SaD, RVCanvas);
        S.FloatPlaced = true;
    }
    ++S.DrawItemIndex;
}

void TItemFormatter::AddFullWidthItem(TRVDrawLineInfo* Unused) {
    (void)Unused;
    TRVCoord extra = 0;
    D.FinishPendingTab(S, SaD);
    D.FinishLine(SaD, true, RVCanvas, S, extra);
    S.FreeClearIgnore();
    S.Y += extra;
    const Integer prev = D.GetPrevNonHiddenItemNo(ItemNo);
    if (prev >= 0) {
        TParaInfo* pp = Style->ParaStyles()->GetItem(D.GetNonHiddenParaNo(prev));
        S.PendingSpace += Style->GetAsDevicePixelsY(pp->SpaceAfter(), SaD, S.MinLineWidth, false);
    }
    const bool ignorePara = Item->GetBoolValue(rvbpIgnorePara);
    TRVCoord left = 0, right = 0;
    if (ignorePara) {
        S.PendingSpace +=
            Style->GetAsDevicePixelsY(Style->ParaStyles()->GetItem(0)->SpaceBefore(), SaD, S.MinLineWidth, false);
    } else {
        TParaInfo* p = Para();
        S.PendingSpace += Style->GetAsDevicePixelsY(p->SpaceBefore(), SaD, S.MinLineWidth, false);
        left = Style->GetAsDevicePixelsX(p->LeftIndent(), SaD, S.MinLineWidth, false);
        right = Style->GetAsDevicePixelsX(p->RightIndent(), SaD, S.MinLineWidth, false);
    }
    TRVCoord lineTop = S.Y + S.PendingSpace;
    const TRVCoord topBefore = lineTop;
    S.LineWidth = D.TextWidth - (left + right);
    S.AreaLeft = left + S.LeftMargin;
    S.AreaRight = S.AreaLeft + S.LineWidth;
    if (S.Floats()) {
        TRVCoord leftEdge = left + S.LeftMargin;
        S.Floats()->AdjustLineSize(S.AreaLeft, D.CalculateMinLineWidth(ItemNo, &SaD, RVCanvas), S.AreaRight, lineTop,
            leftEdge, S.LineWidth, true, Item->ClearLeft() || Item->PageBreakBefore(),
            Item->ClearRight() || Item->PageBreakBefore(), S.ClearIgnore());
        left = leftEdge - S.LeftMargin;
        S.TextStyleNo = -1;
    }
    S.LineLeft = S.LeftMargin + left;

    TRVDrawLineInfo* dli = CreateDrawItem(S.ParaNo);
    std::unique_ptr<TRVDrawLineInfo> owned(dli);
    if (!D.SharesItems()) Item->Unhiding(&D);
    TRVCoord hshift = 0, desc = 0;
    DocWidthChange(Item, S.LineWidth, dli, hshift, desc);
    SizeNonText(Item, dli);
    TRVCoord x;
    const TRVCoord centred = std::max<TRVCoord>(0, S.LineLeft + (S.LineWidth - dli->Width) / 2);
    if (ignorePara) {
        x = centred;
    } else {
        switch (Para()->Alignment()) {
            case rvaRight: x = S.LineLeft + S.LineWidth - dli->Width; break;
            case rvaCenter: x = centred; break;
            default: x = S.LineLeft; break;
        }
    }
    x += hshift;
    dli->SetData(x, lineTop, ItemNo, true);
    dli->FromNewPara = true;
    dli->FloatingAboveUsed = RVCoordGreater(lineTop, topBefore) || (S.Floats() && S.Floats()->Count() > 0);
    if (!D.SharesItems()) Item->DrawItemNo = S.DrawItemIndex;
    D.DrawItems->Insert(S.DrawItemIndex, owned.release());
    ++S.DrawItemIndex;
    NumberJumps();
    S.LineTop = lineTop;
    S.Y = lineTop + dli->Height;
    S.Ascent = dli->Height;
    S.PendingSpace = 0;
    S.X = 0;
    S.LineCharCount = 0;
    S.StructuralBreak = true;
}

}  // namespace

// ================================================================ FormatItem

void TCustomRVFormattedData::FormatItem(const TRVUnicodeString& Text, Integer ItemNo, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas) {
    if (ItemNo < 0 || ItemNo >= ItemCount() || !GetRVStyle()) return;
    TItemFormatter f(this, ItemNo, State, SaD, RVCanvas);
    if (GetItem(ItemNo)->StyleNo >= 0)
        f.FormatText(Text);
    else
        f.FormatNonText();
}

// ================================================================ lines

void TCustomRVFormattedData::FormatItem_NewLine(Integer ItemNo, bool FromWrap, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas) {
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* GI = style->GraphicInterface();
    const Integer currentStyle = State.TextStyleNo;
    const TRVBiDiMode currentBiDi = State.BiDiMode;

    // The trailing space of a wrapped line (with trimming: the space at a wrap belongs to no
    // line).
    if (FromWrap && GetFlags().Contains(rvflTrim) && !State.TrailingSpaceDone && State.DrawItemIndex > 0) {
        const Integer last = State.DrawItemIndex - 1;
        TRVDrawLineInfo* dli = DrawItems->Get(last);
        TCustomRVItemInfo* item = GetItem(dli->ItemNo);
        const TRVUnicodeString& text = GetItemTextW(dli->ItemNo);
        const Integer end = dli->Offs + dli->TextLength - 2;  // 0-based index of its last character
        if (item->StyleNo >= 0 && dli->TextLength > 0 && end >= 0 && end < static_cast<Integer>(text.size()) &&
            text[end] == SpaceChar) {
            TRVDrawLineInfo* before = last > 0 ? DrawItems->Get(last - 1) : nullptr;
            if (dli->TextLength != 1 || !before || before->ItemNo != dli->ItemNo || dli->FromNewLine) {
                --dli->TextLength;
                SelectItemTextStyle(State, SaD, GetItemBiDiMode(dli->ItemNo), dli->ItemNo);
                TFontInfo* fi = style->TextStyles()->GetItem(State.TextStyleNo);
                TRVUnicodeString disp = RVPrepareDisplayText(text.substr(dli->Offs - 1, dli->TextLength),
                    fi->StyleEx().Contains(rvfsAllCaps), false, AreSpecialCharactersShown(), false,
                    State.IgnoreSpecialChars);
                TRVTextDrawInfo layout;
                fmx::TSizeF size = GI->TextSize(State.Canvas, disp.data(), static_cast<Integer>(disp.size()),
                    State.BiDiMode != rvbdUnspecified, State.IgnoreSpecialChars, layout);
                if (layout) GI->TextDone(layout);
                dli->Width = RVFromRefCanvasScale(State.UseFormatCanvas, size.cx);
                if (currentStyle >= 0) SelectTextStyle(State, SaD, currentBiDi, currentStyle);
            } else {
                DrawItems->Delete(last);
                --State.DrawItemIndex;
            }
            State.TrailingSpaceDone = true;
        }
    }

    // A soft hyphen at the end of a wrapped line is drawn as a hyphen.
    if (FromWrap && !AreSpecialCharactersShown() && State.DrawItemIndex > 0) {
        TRVDrawLineInfo* dli = DrawItems->Get(State.DrawItemIndex - 1);
        TCustomRVItemInfo* item = GetItem(dli->ItemNo);
        const TRVUnicodeString& text = GetItemTextW(dli->ItemNo);
        const Integer end = dli->Offs + dli->TextLength - 2;
        if (item->StyleNo >= 0 && dli->TextLength > 0 && end >= 0 && end < static_cast<Integer>(text.size()) &&
            text[end] == SoftHyphen) {
            SelectItemTextStyle(State, SaD, GetItemBiDiMode(dli->ItemNo), dli->ItemNo);
            TRVFontInfoCacheItem* entry = State.FontCache ? State.FontCache->Items(State.TextStyleNo) : nullptr;
            if (entry && !entry->IsSymbolFont) dli->Width += entry->HyphenWidth;
            if (currentStyle >= 0) SelectTextStyle(State, SaD, currentBiDi, currentStyle);
        }
    }

    // Finish the line.
    TRVCoord extra = 0;
    FinishPendingTab(State, SaD);
    FinishLine(SaD, State.StructuralBreak, RVCanvas, State, extra);

    // Indents of the new line.
    const bool paraStart = State.StructuralBreak && IsNonHiddenParaStart(ItemNo);
    if (paraStart) State.ParaStartItemNo = -1;
    TRVStyleLength first = 0, left = 0, right = 0;
    GetParaIndents(ItemNo, paraStart, first, left, right, State.ParaStartItemNo);
    State.LeftIndent = style->GetAsDevicePixelsX(left, SaD, State.MinLineWidth, false);
    State.RightIndent = style->GetAsDevicePixelsX(right, SaD, State.MinLineWidth, false);
    State.FirstIndent = style->GetAsDevicePixelsX(first, SaD, State.MinLineWidth, false);
    if (State.ParaStartItemNo < 0) State.ParaStartItemNo = GetNonHiddenParaStart(ItemNo);

    // Paragraph spacing.
    const Integer paraNo = State.ParaNo >= 0 ? State.ParaNo : GetNonHiddenParaNo(ItemNo);
    TParaInfo* para = style->ParaStyles()->GetItem(paraNo);
    if (paraStart) {
        const Integer prev = GetPrevNonHiddenItemNo(ItemNo);
        if (prev >= 0)
            State.PendingSpace += GetSpaceBetweenParas(prev, paraNo, SaD, State.MinLineWidth);
        else
            State.PendingSpace += style->GetAsDevicePixelsY(para->SpaceBefore(), SaD, State.MinLineWidth, false);
    }

    State.Y += extra;
    TRVCoord lineTop = State.Y + State.PendingSpace;
    const bool noWrap = para->Options().Contains(rvpaoNoWrap) || !State.WordWrap;
    State.LineWidth = (noWrap ? DocumentWidth : TextWidth) - (State.LeftIndent + State.RightIndent);
    State.AreaLeft = State.LeftIndent + State.LeftMargin;
    State.AreaRight = State.AreaLeft + State.LineWidth;
    if (State.StructuralBreak) State.FreeClearIgnore();
    FormatItem_NarrowLine(ItemNo, lineTop, State, SaD, RVCanvas);
    State.LineTop = lineTop;
    State.LineCharCount = 0;
    State.FloatPlaced = false;
    State.PlaceholderPlaced = false;
    State.NeedsVAlign = false;
    if (IsFixedHeight(para->LineSpacingType()))
        State.SetFixedLineHeight(style->GetAsDevicePixelsY(para->LineSpacing(), SaD, State.MinLineWidth, false));
    State.LineOnlyFloats = true;
}

void TCustomRVFormattedData::FormatItem_NarrowLine(Integer ItemNo, TRVCoord& LineTop, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD, TRVFMXCanvas* RVCanvas) {
    if (TRVFloatingDrawItems* floats = State.Floats()) {
        TCustomRVItemInfo* item = GetItem(ItemNo);
        const TRVCoord before = LineTop;
        TRVCoord leftEdge = State.LeftIndent + State.LeftMargin;
        TRVCoord width = State.LineWidth + State.FirstIndent;
        const bool pageBreak = item->PageBreakBefore();
        floats->AdjustLineSize(State.AreaLeft, CalculateMinLineWidth(ItemNo, &SaD, RVCanvas), State.AreaRight,
            LineTop, leftEdge, width, true, item->ClearLeft() || pageBreak, item->ClearRight() || pageBreak,
            State.ClearIgnore());
        State.TextStyleNo = -1;
        State.LeftIndent = leftEdge - State.LeftMargin;
        State.LineWidth = width;
        State.Y += LineTop - before;
        State.MovedByFloats = RVCoordGreater(LineTop, before);
    } else {
        State.MovedByFloats = false;
    }
    State.LineWidth -= State.FirstIndent;
    State.LineLeft = State.LeftMargin + State.LeftIndent + State.FirstIndent;
}

void TCustomRVFormattedData::FormatItem_RaiseLine(TRVCoord NewAscent, TRVFormattingState& State) {
    if (!RVCoordGreater(NewAscent, State.Ascent)) return;
    if (State.DrawItemIndex > 0 && State.ParaNo >= 0 &&
        GetRVStyle()->ParaStyles()->GetItem(State.ParaNo)->LineSpacingType() == rvlsLineHeightExact)
        return;
    const TRVCoord d = NewAscent - State.Ascent;
    for (Integer i = State.DrawItemIndex - 1; i >= 0; --i) {
        TRVDrawLineInfo* dli = DrawItems->Get(i);
        dli->Top += d;
        if (dli->FromNewLine) break;
    }
    State.Y += d;
    State.Ascent = NewAscent;
}

// ================================================================ unbreakable runs

namespace {
std::atomic<Int64> UnbreakableRunStepCount{0};
}  // namespace

Int64 TCustomRVFormattedData::UnbreakableRunSteps() { return UnbreakableRunStepCount.load(std::memory_order_relaxed); }

bool TCustomRVFormattedData::FindUnbreakableRunEnd(Integer& ItemNo, Integer& Offs, Integer StopAfter) {
    const Integer count = ItemCount();
    if (ItemNo < 0 || ItemNo >= count) return true;
    Offs = GetOffsAfterItem(ItemNo);
    bool hasPrev = false;
    int prevClass = 0;
    Char lastChar = 0;
    bool spaceBefore = false;
    const bool startIsText = GetItem(ItemNo)->StyleNo >= 0;
    if (startIsText) {
        // The last non-space character before the run, walking back over shown items.
        for (Integer i = ItemNo; i >= 0; --i) {
            if (i != ItemNo && IsItemSkippedAsHidden(i)) continue;
            TCustomRVItemInfo* item = GetItem(i);
            if (item->StyleNo < 0) break;
            const TRVUnicodeString& t = GetItemTextW(i);
            Integer k = static_cast<Integer>(t.size()) - 1;
            while (k >= 0 && t[k] == SpaceChar) --k;
            if (k < static_cast<Integer>(t.size()) - 1) spaceBefore = true;
            if (k >= 0) {
                lastChar = t[k];
                prevClass = rtl::IsLowSurrogate(lastChar) ? RVGetSupplementaryLineBreakClass()
                                                          : RVGetLineBreakClass(lastChar);
                hasPrev = true;
                break;
            }
            if (IsNonHiddenFromNewLine(i)) break;
        }
    }
    Integer bestItem = ItemNo, bestOffs = Offs;
    bool nonText = !startIsText;
    Int64 steps = 0;
    // The run so far, when it reaches StopAfter: the walk stops there.
    auto stopHere = [&](Integer n) {
        if (StopAfter < 0 || n < StopAfter) return false;
        ItemNo = bestItem;
        Offs = bestOffs;
        UnbreakableRunStepCount.fetch_add(steps, std::memory_order_relaxed);
        return true;
    };
    for (Integer n = ItemNo + 1; n < count; ++n) {
        ++steps;
        const bool hidden = IsItemSkippedAsHidden(n);
        if (hidden) continue;
        if (IsNonHiddenFromNewLine(n)) break;
        TCustomRVItemInfo* item = GetItem(n);
        if (item->StyleNo < 0) {
            if (!item->GetBoolValue(rvbpKeepWithPrior)) break;
            bestItem = n;
            bestOffs = 1;
            nonText = true;
            if (stopHere(n)) return false;
            continue;
        }
        if (nonText) break;
        const TRVUnicodeString& t = GetItemTextW(n);
        if (t.empty()) {
            if (IsWideEmptyTextItem(n)) break;
            continue;
        }
        Integer lastNonSpace = static_cast<Integer>(t.size()) - 1;
        while (lastNonSpace >= 0 && t[lastNonSpace] == SpaceChar) --lastNonSpace;
        int lastClass = 0;
        Char lc = 0;
        const Integer b = RVFindBreakPosForward(t, hasPrev, prevClass, lastClass, lc, spaceBefore);
        if (b == -1) break;  // the item may start a new line: the run ends before it
        if (b < lastNonSpace + 1) {
            ItemNo = n;
            Offs = b + 1;
            UnbreakableRunStepCount.fetch_add(steps, std::memory_order_relaxed);
            return true;
        }
        if (lastNonSpace < 0) {
            if (!hasPrev) break;
            spaceBefore = true;
            continue;
        }
        bestItem = n;
        bestOffs = lastNonSpace + 2;
        spaceBefore = lastNonSpace + 1 < static_cast<Integer>(t.size());
        lastChar = lc;
        prevClass = lastClass;
        hasPrev = true;
        if (stopHere(n)) return false;
    }
    ItemNo = bestItem;
    Offs = bestOffs;
    UnbreakableRunStepCount.fetch_add(steps, std::memory_order_relaxed);
    return true;
}
