// Finishing lines (vertical alignment of boxed items, line spacing, alignment and justification,
// right-to-left order, floating boxes and placeholders), realigning a finished line when a draw
// item changes width, tab stops and paragraph indents.
#include "document/fmxRVItemFuncs.h"
#include "layout/fmxCRVFData.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVLineBreak.h"
#include "layout/fmxRVFontCache.h"
#include "document/fmxRVMultiImagePrint.h"

namespace {

TRVCoord RightOf(const TRVDrawLineInfo* D) { return D->Left + D->Width; }

// The first draw item of the line that holds draw item No.
Integer LineStart(TRVDrawLines* DrawItems, Integer No) {
    while (No > 0 && !DrawItems->Get(No)->FromNewLine) --No;
    // Draw item 0 ends the search even when its FromNewLine flag is not set, so a valid number
    // gives a valid start.
    return No;
}
// The last draw item of the line that holds draw item No.
Integer LineEnd(TRVDrawLines* DrawItems, Integer No) {
    const Integer n = DrawItems->Count();
    while (No + 1 < n && !DrawItems->Get(No + 1)->FromNewLine) ++No;
    return No;
}

// Both values take the same path through this code: a line with either of them is stretched by
// JustifyLine.
bool IsJustified(TRVAlignment A) { return A == rvaJustify || A == rvaDistribute; }

// The alignment a justified paragraph's last line takes (before the justify fallback).
TRVAlignment LastLineAlignmentOf(const TParaInfo* Para, bool RTL) {
    switch (Para->LastLineAlignment()) {
        case rvllaLeft: return rvaLeft;
        case rvllaRight: return rvaRight;
        case rvllaCenter: return rvaCenter;
        // This hands back the paragraph's own alignment, so the result can itself be a justified
        // one. Callers that need an alignment which doesn't stretch must test the result with
        // IsJustified again.
        case rvllaJustify: return Para->Alignment();
        default: return RTL ? rvaRight : rvaLeft;
    }
}

// The alignment of a line (A) and the one used when justification cannot stretch it (B).
void LineAlignments(const TParaInfo* Para, bool RTL, bool LastLine, TRVAlignment& A, TRVAlignment& B) {
    A = B = Para->Alignment();
    if (IsJustified(A)) {
        B = LastLineAlignmentOf(Para, RTL);
        // The last line takes B before B is reduced below, so a last line set to rvllaJustify is
        // still stretched. With rvaJustify and rvllaCenter, a middle line gets A = justify and B =
        // centre, while the last line gets centre for both. With rvllaJustify the last line keeps
        // A = justify, and B becomes left, or right in a right-to-left paragraph.
        if (LastLine) A = B;
        if (IsJustified(B)) B = RTL ? rvaRight : rvaLeft;
    }
}

// How far a line with free space F moves right. F = 30 gives 0 for left, 15 for centre and 30 for
// right. The justified values also give the full 30, which FinishLine hands to JustifyLine as the
// space to spread.
TRVCoord ShiftFor(TRVAlignment A, TRVCoord F) {
    TRVCoord s = 0;
    if (A == rvaLeft) s = 0;
    else if (A == rvaCenter) s = F / 2;
    else s = F;
    // A line wider than its room has a negative F; it stays at its left edge and isn't pulled out
    // past it.
    return s < 0 ? 0 : s;
}

// Counts the plain space character alone. Other blanks, such as the no-break space, don't count as
// places where a justified line can stretch.
Integer CountSpaces(const TRVUnicodeString& S) {
    Integer n = 0;
    for (Char c : S)
        if (c == u' ') ++n;
    return n;
}

bool IsTabItem(const TCustomRVItemInfo* Item) { return Item->StyleNo == rvsTab; }

// These items take their position from the line box, so AlignLineVertically must leave them out
// while it measures that box. Items that aren't boxed answer false.
bool IsAbsAligned(const TCustomRVItemInfo* Item) {
    const auto* rect = dynamic_cast<const TRVRectItemInfo*>(Item);
    return rect &&
           (rect->VAlign == rvvaAbsTop || rect->VAlign == rvvaAbsBottom || rect->VAlign == rvvaAbsMiddle);
}

// Turns a character class from RVGetCharBiDiClasses into a direction. Values other than 1 and 2
// give no direction; ReorderLine skips class 0 when it looks for strong characters.
TRVBiDiMode DirOfClass(Word Cls) {
    return Cls == 1 ? rvbdLeftToRight : (Cls == 2 ? rvbdRightToLeft : rvbdUnspecified);
}

}  // namespace

// ---------------------------------------------------------------- finishing a line

namespace {

// Places the absolutely aligned boxed items of the line First..Last in the line box; answers
// how far the line's content now reaches below the line box.
TRVCoord AlignLineVertically(TCustomRVFormattedData* Data, Integer First, Integer Last, const TParaInfo* Para,
    TRVFMXCanvas* RVCanvas, TRVFormattingState& State) {
    TRVDrawLines* items = Data->DrawItems.get();
    const TRVLineSpacingType ls = Para->LineSpacingType();
    TRVCoord t = 0, b = 0;
    bool widen = true;
    // The line box t..b that the aligned items are placed in. With an exact height it is fixed
    // around the baseline State.Y, whatever the items need. With "at least" it starts at the fixed
    // size and may grow. Otherwise it starts with no height at the first draw item's top and grows
    // to fit the items.
    if (ls == rvlsLineHeightExact || ls == rvlsLineHeightAtLeast) {
        t = State.Y - State.FixedAscent;
        b = State.Y + State.FixedDescent;
        widen = ls == rvlsLineHeightAtLeast;
    } else {
        t = b = items->Get(First)->Top;
    }
    if (widen)
        for (Integer i = First; i <= Last; ++i) {
            TRVDrawLineInfo* d = items->Get(i);
            if (IsAbsAligned(Data->GetItem(d->ItemNo))) continue;
            t = std::min(t, d->Top);
            b = std::max(b, d->Top + d->Height);
        }
    TRVGraphicInterface* gi = Data->GetRVStyle() ? Data->GetRVStyle()->GraphicInterface() : nullptr;
    for (Integer i = First; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        TCustomRVItemInfo* item = Data->GetItem(d->ItemNo);
        if (const auto* rect = dynamic_cast<const TRVRectItemInfo*>(item)) {
            // In a line box from 10 to 50, an item 20 high gets the top 10, 30 or 20 for top,
            // bottom and middle. An item higher than the box sticks out of it, which the second
            // measurement below picks up.
            switch (rect->VAlign) {
                case rvvaAbsTop: d->Top = t; break;
                case rvvaAbsBottom: d->Top = b - d->Height; break;
                case rvvaAbsMiddle: d->Top = (t + b - d->Height) / 2; break;
                default: break;
            }
        }
        // Pixel snapping comes after the vertical placement, so that it is the final top that gets
        // rounded. It moves Left for this draw item alone, which can leave a small gap or overlap
        // beside its neighbours; JustifyLine preserves such offsets.
        if (gi && item->GetBoolValue(rvbpIntegerCoords)) {
            d->Left = gi->AlignToPixelHorizontally(RVCanvas, d->Left);
            d->Top = gi->AlignToPixelVertically(RVCanvas, d->Top);
        }
    }
    // Measured again, now with the absolutely aligned items included, because placing them may
    // have taken the line outside t..b.
    TRVCoord t2 = items->Get(First)->Top, b2 = t2 + items->Get(First)->Height;
    for (Integer i = First; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        t2 = std::min(t2, d->Top);
        b2 = std::max(b2, d->Top + d->Height);
    }
    // Content above the box would run into what lies above, so the whole line moves down and its
    // items keep their relative positions. An item 60 high, bottom aligned in a box from 10 to 50,
    // gets the top -10. The line then moves down by 20, its bottom becomes 70, and the answer is
    // 20. A line of exact height isn't moved.
    if (RVCoordGreater(t, t2) && ls != rvlsLineHeightExact) {
        const TRVCoord dy = t - t2;
        for (Integer i = First; i <= Last; ++i) items->Get(i)->Top += dy;
        b2 += dy;
    }
    return b2 > b ? b2 - b : 0;
}

// Stores the space line spacing adds above and below the line First..Last in its draw items;
// answers the extra height below the line.
TRVCoord ApplyLineSpacing(TCustomRVFormattedData* Data, Integer First, Integer Last, const TParaInfo* Para,
    const TRVScreenAndDevice& SaD, TRVFormattingState& State) {
    TRVDrawLines* items = Data->DrawItems.get();
    TRVCoord extra = 0;
    switch (Para->LineSpacingType()) {
        case rvlsPercent: {
            const auto v = Para->LineSpacing();
            // Percentages under 50 are ignored and leave the line at its natural height. Values
            // from 50 to 99 are used and give a negative extra, which draws the lines together.
            if (v == 100 || v < 50) break;
            bool any = false;
            TRVCoord t = 0, b = 0;
            for (Integer i = First; i <= Last; ++i) {
                TRVDrawLineInfo* d = items->Get(i);
                // The percentage applies to the height of the text alone, so a tall picture
                // doesn't enlarge the spacing, and a line without text gets none. With 150 percent
                // and text 20 high, extra is 50 * 20 / 100 = 10; with 80 percent it is -4.
                if (!IsTextItem(Data->GetItem(d->ItemNo))) continue;
                if (!any) {
                    t = d->Top;
                    b = d->Top + d->Height;
                    any = true;
                }
                t = std::min(t, d->Top);
                b = std::max(b, d->Top + d->Height);
            }
            if (any) extra = static_cast<TRVCoord>(v - 100) * (b - t) / 100;
            break;
        }
        case rvlsSpaceBetween:
            if (Para->LineSpacing() >= 0)
                extra = Data->GetRVStyle()->GetAsDevicePixelsY(Para->LineSpacing(), SaD, State.MinLineWidth, false);
            break;
        case rvlsLineHeightAtLeast:
        case rvlsLineHeightExact: {
            // With FixedAscent 16, FixedDescent 4, the baseline at 100 and items from 90 to 103,
            // the line gets 16 - 10 = 6 above and 4 - 3 = 1 below. Were the items to start at 80,
            // the space above would be -4: "at least" turns that into 0, while "exact" stores the
            // negative value so that the line keeps its fixed height.
            const bool atLeast = Para->LineSpacingType() == rvlsLineHeightAtLeast;
            TRVCoord t = items->Get(First)->Top, b = t + items->Get(First)->Height;
            for (Integer i = First; i <= Last; ++i) {
                TRVDrawLineInfo* d = items->Get(i);
                t = std::min(t, d->Top);
                b = std::max(b, d->Top + d->Height);
            }
            // Measured from the baseline: the fixed height is FixedAscent above it and
            // FixedDescent below it, whatever the items' own extents.
            TRVCoord above = State.FixedAscent - (State.Y - t);
            if (atLeast && above < 0) above = 0;
            if (!RVCoordIsZero(above))
                for (Integer i = First; i <= Last; ++i) items->Get(i)->SetExtraSpaceAbove(above);
            extra = State.FixedDescent - (b - State.Y);
            if (atLeast && extra < 0) extra = 0;
            break;
        }
        default: break;
    }
    if (RVCoordIsZero(extra)) return 0;
    for (Integer i = First; i <= Last; ++i) items->Get(i)->SetExtraSpaceBelow(extra);
    return extra;
}

// Spreads the free space F over the spaces of the draw items after the line's last tab,
// weighted by their height; without spaces the draw items move right by SB. Each draw item
// keeps its offset from the one before it: an item snapped to a pixel moved alone, and the
// items after it must not carry that move to the line's end (past its right edge).
void JustifyLine(TCustomRVFormattedData* Data, Integer First, Integer Last, TRVCoord F, TRVCoord SB) {
    TRVDrawLines* items = Data->DrawItems.get();
    // Text up to the last tab must keep its place relative to the tab stops, so stretching starts
    // right after that tab, or at the line's start when it has none.
    Integer from = Last + 1;
    while (from > First && !IsTabItem(Data->GetItem(items->Get(from - 1)->ItemNo))) --from;
    if (from > Last) return;  // the line ends with a tab
    std::vector<Integer> spaces(static_cast<size_t>(Last - from + 1), 0);
    double w = 0;
    for (Integer i = from; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        if (!IsTextItem(Data->GetItem(d->ItemNo))) continue;
        const Integer n = CountSpaces(items->GetString(i, Data->Items()));
        spaces[static_cast<size_t>(i - from)] = n;
        // The weight is the number of spaces times the height, so a space in larger text widens
        // more than one in smaller text.
        w += static_cast<double>(n) * d->Height;
    }
    if (w > 0.001) {
        double f = F;
        // The right edge of the draw item before, as line breaking left it.
        TRVCoord prevRight = from > First ? RightOf(items->Get(from - 1)) : 0;
        for (Integer i = from; i <= Last; ++i) {
            TRVDrawLineInfo* d = items->Get(i);
            // The offset and the old right edge must both be read before this draw item is widened
            // or moved. Afterwards they would already contain the stretch.
            const TRVCoord offset = d->Left - prevRight;
            prevRight = RightOf(d);
            const Integer n = spaces[static_cast<size_t>(i - from)];
            if (n > 0) {
                const double weight = static_cast<double>(n) * d->Height;
                // Each share is taken from what is left of the space and of the weight, so the
                // last draw item with spaces receives the exact remainder and rounding doesn't
                // build up. With F = 30, heights of 10 and items of 2 and 1 spaces, the weights
                // are 20 and 10 and the shares 20 and 10.
                const double share = weight * f / w;
                d->SetSpaceCount(n);
                // The natural width has to be stored before the stretch is added. ChangeDItemWidth
                // and GetCharOffsetInDrawItem later work out the stretch as the difference between
                // Width and this value.
                d->SetTextWidth(d->Width);
                d->Width += static_cast<TRVCoord>(share);
                w -= weight;
                f -= share;
            }
            if (i > First) d->Left = RightOf(items->Get(i - 1)) + offset;
        }
    } else {
        // Nothing here can stretch, so the line falls back to the alignment that SB was computed
        // from.
        for (Integer i = from; i <= Last; ++i) items->Get(i)->Left += SB;
    }
}

// The start and end directions of the draw items of a line.
struct TDirs {
    TRVBiDiMode Start, End;
};

// Reorders the line First..Last for display when its paragraph has a reading direction.
void ReorderLine(TCustomRVFormattedData* Data, Integer First, Integer Last, TRVBiDiMode ParaDir,
    TRVFormattingState& State) {
    TRVDrawLines* items = Data->DrawItems.get();
    const bool rtl = ParaDir == rvbdRightToLeft;
    if (rtl) {
        TRVDrawLineInfo* d = items->Get(First);
        TCustomRVItemInfo* item = Data->GetItem(d->ItemNo);
        // Just the line that holds the beginning of the item is shifted: a text draw item with
        // Offs above 1 continues text wrapped from an earlier line. The shift is the marker's
        // overhang for a list marker, or minus the first-line indent at a paragraph start, since
        // such a line begins at its right end.
        if ((!IsTextItem(item) || d->Offs <= 1) && Data->IsNonHiddenFromNewLine(d->ItemNo)) {
            TRVCoord shift = 0;
            if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) shift = marker->GetLeftOverhang();
            else if (Data->IsNonHiddenParaStart(d->ItemNo)) shift = -State.FirstIndent;
            if (shift != 0)
                for (Integer i = First; i <= Last; ++i) items->Get(i)->Left += shift;
        }
    }
    // A single draw item has nothing to change places with, but it may still need the shift above,
    // so this test must come after it.
    if (First == Last) return;
    const Integer n = Last - First + 1;
    // Strong directions of the text draw items; the first other-direction strong character
    // among the following text draw items up to the next non-text draw item.
    std::vector<TDirs> dirs(static_cast<size_t>(n), TDirs{rvbdUnspecified, rvbdUnspecified});
    std::vector<bool> text(static_cast<size_t>(n), false);
    std::vector<TRVBiDiMode> nextStrong(static_cast<size_t>(n) + 1, rvbdUnspecified);
    std::vector<Word> classes;
    for (Integer i = First; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        TCustomRVItemInfo* item = Data->GetItem(d->ItemNo);
        const size_t k = static_cast<size_t>(i - First);
        if (!IsTextItem(item)) continue;
        text[k] = true;
        const TRVUnicodeString s = items->GetString(i, Data->Items());
        classes.assign(s.size(), 0);
        RVGetCharBiDiClasses(s, classes);
        for (Word c : classes)
            if (c != 0) {
                // The first strong character gives the starting direction and the last one the
                // ending direction. Text with digits, spaces or punctuation alone may leave both
                // unspecified; the pass over the neighbours below settles those.
                dirs[k].Start = DirOfClass(c);
                break;
            }
        for (auto it = classes.rbegin(); it != classes.rend(); ++it)
            if (*it != 0) {
                dirs[k].End = DirOfClass(*it);
                break;
            }
    }
    // nextStrong[k]: the first strong direction met in the text draw items after k, up to the
    // next non-text draw item.
    for (Integer k = n - 1; k >= 0; --k) {
        const size_t kk = static_cast<size_t>(k);
        if (kk + 1 >= static_cast<size_t>(n) || !text[kk + 1]) nextStrong[kk] = rvbdUnspecified;
        else nextStrong[kk] = dirs[kk + 1].Start != rvbdUnspecified ? dirs[kk + 1].Start : nextStrong[kk + 1];
    }
    TRVBiDiMode running = ParaDir;
    for (Integer k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        TRVDrawLineInfo* d = items->Get(First + k);
        TCustomRVItemInfo* item = Data->GetItem(d->ItemNo);
        if (!text[kk]) {
            // A non-text item continues the direction before it and hands the paragraph's
            // direction on to what follows, so a picture or a tab ends a run of opposite
            // direction.
            dirs[kk] = {running, ParaDir};
        } else if (dirs[kk].Start == rvbdUnspecified) {
            TRVBiDiMode own = running;
            const Integer styleNo = Data->GetActualStyle(item);
            TFontInfos* styles = Data->GetRVStyle()->TextStyles();
            if (styleNo >= 0 && styleNo < styles->Count() && styles->Items(styleNo)->BiDiMode() != rvbdUnspecified)
                own = styles->Items(styleNo)->BiDiMode();
            // Neutral text between two runs that disagree belongs to neither and takes the
            // paragraph's direction. In a left-to-right paragraph, a dash between right-to-left
            // and left-to-right text becomes left-to-right; between two right-to-left texts it
            // stays right-to-left.
            if (nextStrong[kk] != rvbdUnspecified && nextStrong[kk] != own) own = ParaDir;
            dirs[kk] = {own, own};
        }
        running = dirs[kk].End;
    }
    // Visual order, built in logical order. A draw item reads in the paragraph's direction
    // unless it continues the direction the previous draw item ended in. In a left-to-right
    // paragraph, left-to-right draw items are appended and right-to-left ones are inserted
    // where the previous draw item went (so a right-to-left run reverses); in a right-to-left
    // paragraph, right-to-left draw items go to the front and left-to-right ones right after
    // the previous draw item (so a left-to-right run keeps its order).
    std::vector<Integer> order;
    order.reserve(static_cast<size_t>(n));
    Integer pos = 0;
    TRVBiDiMode prevEnd = ParaDir;
    std::vector<TRVBiDiMode> eff(static_cast<size_t>(n), ParaDir);
    for (Integer k = 0; k < n; ++k) {
        const size_t kk = static_cast<size_t>(k);
        TRVBiDiMode e = ParaDir;
        // The first draw item of a run against the paragraph gets the paragraph's direction and
        // serves as the anchor; the next ones are placed relative to it. In a left-to-right
        // paragraph, A (left-to-right), B and C (right-to-left) and D (left-to-right) give A B,
        // then A C B, then A C B D.
        if (dirs[kk].Start == prevEnd && dirs[kk].Start != rvbdUnspecified) e = dirs[kk].Start;
        eff[kk] = e;
        const Integer idx = First + k;
        const bool ltrItem = e != rvbdRightToLeft;
        const Integer size = static_cast<Integer>(order.size());
        if (!rtl) {
            if (ltrItem) {
                order.push_back(idx);
                pos = size;
            } else {
                order.insert(order.begin() + std::min(pos, size), idx);
            }
        } else {
            if (ltrItem) {
                // The next left-to-right draw item goes one place further right, so the run reads
                // in logical order. In a right-to-left paragraph, A (right-to-left), B and C
                // (left-to-right) and D (right-to-left) build up as A, B A, B C A and D B C A.
                pos = std::min(pos + 1, size);
                order.insert(order.begin() + pos, idx);
            } else {
                order.insert(order.begin(), idx);
                pos = 0;
            }
        }
        prevEnd = dirs[kk].End;
    }
    // Gaps (tab and alignment spacing before a draw item) travel with their draw item: before
    // it when it reads left to right, after it when it reads right to left.
    std::vector<TRVCoord> gap(static_cast<size_t>(n), 0);
    // The gaps have to be read for the whole line before the loop below overwrites the Left
    // values. The first draw item has nothing before it and keeps a gap of 0.
    for (Integer k = 1; k < n; ++k)
        gap[static_cast<size_t>(k)] = items->Get(First + k)->Left - RightOf(items->Get(First + k - 1));
    // Placing starts at the left edge the alignment gave the line. The widths and gaps are the
    // same as before, so reordering keeps the line's extent. Take A 10 wide, then B 20 wide with a
    // gap of 5: left to right they stand at 0 and 15, while right to left B stands at 0 and A at
    // 25.
    TRVCoord x = items->Get(First)->Left;
    for (Integer idx : order) {
        const size_t kk = static_cast<size_t>(idx - First);
        TRVDrawLineInfo* d = items->Get(idx);
        if (eff[kk] != rvbdRightToLeft) {
            x += gap[kk];
            d->Left = x;
            x += d->Width;
        } else {
            d->Left = x;
            x += d->Width + gap[kk];
        }
    }
}

// Gives the floating boxes and placeholders of the line First..Last the line's height, and
// positions floating boxes that follow other draw items of the line below it.
void PlaceFloatsAndPlaceholders(TCustomRVFormattedData* Data, Integer First, Integer Last, TRVCoord ExtraHeight,
    TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    TRVDrawLines* items = Data->DrawItems.get();
    TRVDrawLineInfo* f = items->Get(First);
    TRVCoord t = f->Top, b = f->Top + f->Height, bs = b + f->GetExtraSpaceBelow();
    for (Integer i = First; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        t = std::min(t, d->Top);
        b = std::max(b, d->Top + d->Height);
        bs = std::max(bs, d->Top + d->Height + d->GetExtraSpaceBelow());
    }
    bs += ExtraHeight;
    // A line that is too low is extended upwards; its bottom, from which the place below the line
    // is derived, doesn't move.
    if (b - t < TCustomRVFormattedData::MinFloatLineHeight) t = b - TCustomRVFormattedData::MinFloatLineHeight;
    bool afterOther = false;
    for (Integer i = First; i <= Last; ++i) {
        TRVDrawLineInfo* d = items->Get(i);
        TCustomRVItemInfo* item = Data->GetItem(d->ItemNo);
        if (dynamic_cast<TRVFloatingDrawLineInfo*>(d)) {
            d->Top = t;
            d->Height = b - t;
            // A floating box with nothing but floating boxes before it in the line keeps the
            // position it already has. One that follows other content goes below the line, and bs
            // includes the extra spacing so that it clears that as well.
            if (afterOther) Data->FinishLine_PositionFloatingBox(i, bs, State, SaD);
            continue;
        }
        afterOther = true;
        if (item->GetBoolValue(rvbpPlaceholder)) {
            d->Top = t;
            d->Height = b - t;
        }
    }
}

}  // namespace

// Runs once the draw items of a line exist, with State.DrawItemIndex one past the last of them.
// The steps depend on each other: vertical alignment settles the tops that line spacing measures,
// horizontal alignment sets the gaps that reordering carries along, and floating boxes need the
// finished tops and spacing. ExtraHeight returns the height to add below the line.
void TCustomRVFormattedData::FinishLine(const TRVScreenAndDevice& SaD, bool LastLine, TRVFMXCanvas* RVCanvas,
    TRVFormattingState& State, TRVCoord& ExtraHeight) {
    ExtraHeight = 0;
    // The first call has no line before it to finish; it just clears the flag.
    if (State.FirstLine) {
        State.FirstLine = false;
        return;
    }
    const Integer last = State.DrawItemIndex - 1;
    if (last < 0 || last >= DrawItems->Count() || !GetRVStyle()) return;
    TRVDrawLineInfo* lastItem = DrawItems->Get(last);
    // Full-width items already take up their line, so they get no alignment, spacing or
    // reordering.
    if (GetItem(lastItem->ItemNo)->GetBoolValue(rvbpFullWidth)) return;
    const Integer first = LineStart(DrawItems.get(), last);
    const Integer paraNo = GetNonHiddenParaNo(lastItem->ItemNo);
    const TParaInfo* para = GetRVStyle()->ParaStyles()->Items(paraNo);
    const TRVBiDiMode dir = GetParaBiDiMode(paraNo);
    const bool rtl = dir == rvbdRightToLeft;

    TRVAlignment a = rvaLeft, b = rvaLeft;
    LineAlignments(para, rtl, LastLine, a, b);
    // With LineLeft 10, LineWidth 200 and the last draw item ending at 150, the free space is 60:
    // a centred line moves by 30 and a right-aligned one by 60. This relies on the draw items
    // still being in logical order, with the last one furthest to the right.
    const TRVCoord free = (State.LineLeft + State.LineWidth) - RightOf(lastItem);
    const TRVCoord s = ShiftFor(a, free), sb = ShiftFor(b, free);

    TRVCoord v = 0;
    if (State.NeedsVAlign) v = AlignLineVertically(this, first, last, para, RVCanvas, State);
    ExtraHeight = ApplyLineSpacing(this, first, last, para, SaD, State) + v;
    // For the two fixed-height types the added space is already stored in the draw items, above
    // and below, so the caller gets nothing more to add.
    if (para->LineSpacingType() == rvlsLineHeightAtLeast || para->LineSpacingType() == rvlsLineHeightExact)
        ExtraHeight = 0;

    if (!IsJustified(a)) {
        if (s != 0)
            for (Integer i = first; i <= last; ++i) DrawItems->Get(i)->Left += s;
    } else {
        JustifyLine(this, first, last, s, sb);
    }
    if (dir != rvbdUnspecified) ReorderLine(this, first, last, dir, State);
    if (State.FloatPlaced || State.PlaceholderPlaced) PlaceFloatsAndPlaceholders(this, first, last, ExtraHeight, State, SaD);
}

// ---------------------------------------------------------------- realigning a finished line

void TCustomRVFormattedData::ChangeDItemWidth(Integer DItemNo, TRVCoord NewWidth) {
    if (DItemNo < 0 || DItemNo >= DrawItems->Count()) return;
    TRVDrawLineInfo* changed = DrawItems->Get(DItemNo);
    // From here on d is the part of the width change that hasn't been absorbed yet. Tabs take from
    // it first, and the paragraph's alignment or the stretched spaces deal with the rest.
    TRVCoord d = NewWidth - changed->Width;
    if (RVCoordIsZero(d)) return;
    const Integer first = LineStart(DrawItems.get(), DItemNo);
    const Integer last = LineEnd(DrawItems.get(), DItemNo);
    Integer prevTab = -1, nextTab = -1;
    for (Integer i = DItemNo - 1; i >= first && prevTab < 0; --i)
        if (IsTabItem(GetItem(DrawItems->Get(i)->ItemNo))) prevTab = i;
    for (Integer i = DItemNo + 1; i <= last && nextTab < 0; ++i)
        if (IsTabItem(GetItem(DrawItems->Get(i)->ItemNo))) nextTab = i;
    std::vector<Integer> visual;
    for (Integer i = first; i <= last; ++i) visual.push_back(i);
    // After ReorderLine the order of the draw items may differ from their order on screen, so
    // neighbours are found by Left. The stable sort keeps the logical order for equal positions,
    // as with items of zero width.
    std::stable_sort(visual.begin(), visual.end(),
        [this](Integer x, Integer y) { return DrawItems->Get(x)->Left < DrawItems->Get(y)->Left; });
    const size_t changedPos =
        static_cast<size_t>(std::find(visual.begin(), visual.end(), DItemNo) - visual.begin());

    TRVStyle* style = GetRVStyle();
    // Without a style the alignment is unknown: the new width is stored and the neighbours stay
    // where they are.
    if (!style) {
        changed->Width = NewWidth;
        return;
    }
    const Integer paraNo = GetNonHiddenParaNo(changed->ItemNo);
    const TParaInfo* para = style->ParaStyles()->Items(paraNo);
    const bool rtl = GetParaBiDiMode(paraNo) == rvbdRightToLeft;
    TRVAlignment a = para->Alignment();
    TRVAlignment fallback = a;
    if (IsJustified(a)) {
        fallback = LastLineAlignmentOf(para, rtl);
        if (IsJustified(fallback)) fallback = rtl ? rvaRight : rvaLeft;
        // Unlike FinishLine, this method isn't told whether the line is the paragraph's last, so
        // it looks at what the next draw item starts.
        const bool lastLine = last + 1 >= DrawItems->Count() || DrawItems->Get(last + 1)->FromNewPara;
        if (lastLine) a = LastLineAlignmentOf(para, rtl);
        bool anySpaces = false;
        for (Integer i = first; i <= last && !anySpaces; ++i) anySpaces = DrawItems->Get(i)->GetSpaceCount() > 0;
        // Space counts are recorded by JustifyLine when it stretches a line. Without any there is
        // no stretch to take back, so the line is treated as aligned to the side where reading
        // starts.
        if (IsJustified(a) && !anySpaces) a = rtl ? rvaRight : rvaLeft;
    }
    auto move = [this](Integer From, Integer To, TRVCoord By) {
        for (Integer i = From; i <= To; ++i) DrawItems->Get(i)->Left += By;
    };
    // How much a tab gives up of D: up to its width when D grows, without limit when it shrinks.
    auto takeFrom = [](TRVCoord Want, TRVCoord TabWidth) { return Want > 0 ? std::min(Want, TabWidth) : Want; };

    if (!IsJustified(a)) {
        if (prevTab >= 0) {
            auto* tab = dynamic_cast<TRVTabItemInfo*>(GetItem(DrawItems->Get(prevTab)->ItemNo));
            const TRVTabAlign ta = tab ? tab->Align : rvtaLeft;
            const Integer afterEnd = nextTab >= 0 ? nextTab - 1 : last;
            if (ta == rvtaLeft) {
                if (nextTab >= 0) {
                    TRVDrawLineInfo* nt = DrawItems->Get(nextTab);
                    // Text after a left tab keeps its start, and the next tab gives way so that
                    // what follows it doesn't move. With d = 8 and a next tab 5 wide, the items in
                    // between and the tab's own start move by 5, the tab shrinks to 0, and 3 are
                    // left for the alignment below.
                    const TRVCoord amt = takeFrom(d, nt->Width);
                    move(DItemNo + 1, nextTab, amt);
                    nt->Width -= amt;
                    d -= amt;
                }
            } else if (ta == rvtaRight || ta == rvtaDecimal) {
                TRVDrawLineInfo* pt = DrawItems->Get(prevTab);
                // Text after a right or decimal tab keeps its end, so the tab before it gives way.
                // With d = 8 and a tab 20 wide, the tab becomes 12 and the items up to the changed
                // one move left by 8.
                const TRVCoord amt = takeFrom(d, pt->Width);
                pt->Width -= amt;
                move(prevTab + 1, DItemNo, -amt);
                d -= amt;
            } else if (ta == rvtaCenter) {
                TRVDrawLineInfo* pt = DrawItems->Get(prevTab);
                // Centred text grows equally on both sides, so both neighbouring tabs limit the
                // amount. With d = 8 and enough room, the tab before loses 4, the tab after starts
                // 4 later and is 4 narrower, and nothing is left over.
                TRVCoord amt = takeFrom(d / 2, pt->Width);
                if (nextTab >= 0 && amt > 0) amt = std::min(amt, DrawItems->Get(nextTab)->Width);
                pt->Width -= amt;
                move(prevTab + 1, DItemNo, -amt);
                move(DItemNo + 1, afterEnd, amt);
                if (nextTab >= 0) {
                    TRVDrawLineInfo* nt = DrawItems->Get(nextTab);
                    nt->Left += amt;
                    nt->Width -= amt;
                }
                d -= 2 * amt;
            }
        }
        // What the tabs couldn't absorb follows the paragraph's alignment. A right-aligned line
        // grows to the left and a left-aligned one to the right. A centred one grows on both
        // sides, with d - half on the right so that the two parts add up to d exactly.
        if (!RVCoordIsZero(d)) {
            if (a == rvaRight) {
                for (size_t k = 0; k <= changedPos; ++k) DrawItems->Get(visual[k])->Left -= d;
            } else if (a == rvaCenter) {
                const TRVCoord half = d / 2;
                for (size_t k = 0; k <= changedPos; ++k) DrawItems->Get(visual[k])->Left -= half;
                for (size_t k = changedPos + 1; k < visual.size(); ++k) DrawItems->Get(visual[k])->Left += d - half;
            } else {
                for (size_t k = changedPos + 1; k < visual.size(); ++k) DrawItems->Get(visual[k])->Left += d;
            }
        }
    } else {
        TRVCoord stretch = 0;
        for (Integer i = first; i <= last; ++i) {
            TRVDrawLineInfo* x = DrawItems->Get(i);
            // The stretch that justification gave the other draw items is the reserve for the
            // change. The changed item is left out because its width is being replaced.
            if (i != DItemNo && x->GetSpaceCount() > 0) stretch += x->Width - x->GetTextWidth();
        }
        TRVCoord rest = d;
        if (stretch > 0.001f) {
            for (size_t k = 0; k < visual.size(); ++k) {
                TRVDrawLineInfo* x = DrawItems->Get(visual[k]);
                if (k > 0) {
                    TRVDrawLineInfo* p = DrawItems->Get(visual[k - 1]);
                    // The changed item still holds its old width at this point, so NewWidth is
                    // used for it here.
                    x->Left = p->Left + (visual[k - 1] == DItemNo ? NewWidth : p->Width);
                }
                if (visual[k] != DItemNo && x->GetSpaceCount() > 0) {
                    const TRVCoord own = x->Width - x->GetTextWidth();
                    // Each draw item gives back stretch in proportion to its own, but not more
                    // than it has, so its text isn't squeezed below its natural width. With d = 6
                    // and stretches of 8 and 4, they give 4 and 2. With d = 20 they give 8 and 4,
                    // and a rest of 8 remains. A negative d widens them instead.
                    const TRVCoord part = std::min(own * d / stretch, own);
                    x->Width -= part;
                    rest -= part;
                }
            }
        }
        // The rest makes the line longer than its room. The fallback alignment decides which side
        // it grows to: the whole line moves left by the rest for right, by half of it for centre,
        // and not at all for left.
        if (!RVCoordIsZero(rest)) {
            TRVCoord by = 0;
            if (fallback == rvaRight) by = rest;
            else if (fallback == rvaCenter) by = rest / 2;
            if (by != 0)
                for (Integer i = first; i <= last; ++i) DrawItems->Get(i)->Left -= by;
        }
    }
    // The width is stored last because the steps above need the old one.
    changed->Width = NewWidth;
}

void TCustomRVFormattedData::AdjustItemsPrintingWidth(Integer FirstDrawItemNo, Integer LastDrawItemNo,
    Integer FirstItemPart, Integer PageNo, Integer PageCount, const TRVScreenAndDevice* PSaD) {
    if (FirstDrawItemNo < 0) FirstDrawItemNo = 0;
    if (LastDrawItemNo >= DrawItems->Count()) LastDrawItemNo = DrawItems->Count() - 1;
    std::unique_ptr<TRVFMXCanvas> canvas;
    struct TCanvasRelease {
        TCustomRVFormattedData* Data;
        std::unique_ptr<TRVFMXCanvas>& Canvas;
        // Runs on every way out, including an exception while measuring. The struct is declared
        // after the canvas, so it is destroyed first and the pointer it refers to still exists.
        ~TCanvasRelease() {
            if (Canvas) Data->DoneCanvasForFormatting(Canvas);
        }
    } release{this, canvas};
    for (Integer i = FirstDrawItemNo; i <= LastDrawItemNo; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        if (IsTextItem(item)) continue;
        // Items whose printed width depends on the page (page numbers, note references) are
        // measured again and realign their line.
        if (item->GetBoolValueEx(rvbpHasPrintingWidth, GetRVStyle())) {
            // The canvas is created for the first item that needs measuring and reused for the
            // rest of the range, so a range without such items doesn't create one.
            if (!canvas) canvas = InitCanvasForFormatting(GetFormatCanvas());
            ChangeDItemWidth(i, item->GetFinalPrintingWidth(canvas.get(), d, this, PageNo, PageCount, PSaD));
        }
        // The part given applies to the first draw item of the range; the last of several starts
        // at its first part when it is a multi-page draw item with parts.
        Integer part = i == FirstDrawItemNo ? FirstItemPart : -1;
        // A range of a single draw item keeps the part passed in; this rule is for a last draw
        // item that isn't also the first.
        if (i == LastDrawItemNo && i > FirstDrawItemNo)
            if (auto* multi = dynamic_cast<TRVMultiDrawItemInfo*>(d); multi && !multi->PartsList.empty()) part = 0;
        item->AdjustSubitemsDIWidth(PageNo, PageCount, part, d, PSaD);
    }
}

void TCustomRVFormattedData::AdjustAllItemsPrintingWidth(Integer PageNo, Integer PageCount,
    const TRVScreenAndDevice* PSaD) {
    // The -1 means that no particular part is selected. An empty layout gives a range from 0 to
    // -1, and the loop doesn't run.
    AdjustItemsPrintingWidth(0, DrawItems->Count() - 1, -1, PageNo, PageCount, PSaD);
}

// ---------------------------------------------------------------- tab stops

void TCustomRVFormattedData::FinishPendingTab(TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    const Integer t = State.TabDrawItemNo;
    if (t < 0) return;
    // Cleared before the remaining checks, so that a tab is finished at most once, even when a
    // check below returns early.
    State.TabDrawItemNo = -1;
    const Integer last = State.DrawItemIndex - 1;
    if (t > last || last >= DrawItems->Count()) return;
    const TRVCoord lineRight = State.LineLeft + State.LineWidth;
    // A tab stop beyond the line's right edge is treated as standing at that edge.
    const TRVCoord pos = std::min(State.TabPosition, lineRight);
    TRVDrawLineInfo* tab = DrawItems->Get(t);
    const TRVCoord r = RightOf(DrawItems->Get(last));
    TRVCoord e = 0;
    // Finds how much wider the tab must be for the text after it to line up. With the tab ending
    // at 50, the text at 90 and the stop at 200, a right tab needs 200 - 90 = 110. A centre tab
    // needs (400 - 50 - 90) / 2 = 130, which puts the text at 180 to 220.
    switch (State.TabAlign) {
        case rvtaRight: e = pos - r; break;
        case rvtaCenter: e = (2 * pos - RightOf(tab) - r) / 2; break;
        case rvtaDecimal: {
            Integer charIndex = 0, dno = -1;
            if (t < last && FindDecimalSeparator(t + 1, last, charIndex, dno)) {
                TRVDrawLineInfo* d = DrawItems->Get(dno);
                e = pos - (d->Left + d->GetSpaceAtLeft() + GetCharOffsetInDrawItem(dno, charIndex, State, SaD));
            } else {
                // Text without a separator, or a tab with nothing after it, is treated as
                // right-aligned.
                e = pos - r;
            }
            break;
        }
        default: break;
    }
    // The tab can only grow here. When the text already reaches past the stop, it stays where it
    // is.
    if (e <= 0) return;
    tab->Width += e;
    for (Integer i = t + 1; i <= last; ++i) DrawItems->Get(i)->Left += e;
    // The current position must move along with the text, or the next item would be placed on top
    // of it.
    State.X += e;
}

TRVCoord TCustomRVFormattedData::FormatItem_MeasureTab(Integer ItemNo, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD) {
    // Must come first: finishing the earlier tab can change State.X, and the new tab is measured
    // from that position.
    FinishPendingTab(State, SaD);
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    const TRVCoord x0 = State.LineLeft + State.X;
    TRVCoord p = 0;
    String leader;
    TRVTabAlign align = rvtaLeft;
    style->GetNextTab(GetItemPara(ItemNo), x0, SaD, p, leader, align, GetBiDiMode(), State.LeftIndent,
        State.RightIndent, State.LeftMargin);
    TRVCoord width = p - x0;
    if (State.LineWidth >= State.X + width) {
        if (align == rvtaCenter) {
            // Before the following text is known, a centre tab gets the smallest width it could
            // end up with. From 50 to a stop at 150 in a line ending at 200, there are 50 to the
            // right of the stop, so centred text can reach at most 50 to its left: 100 - 50 = 50.
            // Right and decimal tabs can shrink to 0, as their text may fill the whole way.
            // FinishPendingTab adds the missing width later.
            width -= (State.LineLeft + State.LineWidth) - p;
            if (width < 0) width = 0;
        } else if (align == rvtaRight || align == rvtaDecimal) {
            width = 0;
        }
    }
    return width;
}

void TCustomRVFormattedData::FormatItem_PlaceTab(Integer ItemNo, TRVDrawLineInfo* DrawItem, TRVFormattingState& State,
    const TRVScreenAndDevice& SaD) {
    TRVStyle* style = GetRVStyle();
    if (!style || !DrawItem) return;
    TRVCoord p = 0;
    String leader;
    TRVTabAlign align = rvtaLeft;
    style->GetNextTab(GetItemPara(ItemNo), DrawItem->Left, SaD, p, leader, align, GetBiDiMode(), State.LeftIndent,
        State.RightIndent, State.LeftMargin);
    // The alignment found during formatting is kept on the item, since ChangeDItemWidth needs it
    // later to decide which tab gives way.
    if (auto* tab = dynamic_cast<TRVTabItemInfo*>(GetItem(ItemNo))) {
        tab->Leader = leader;
        tab->Align = align;
    }
    TRVCoord width = p - DrawItem->Left;
    switch (align) {
        case rvtaRight:
        case rvtaDecimal: width = 0; break;
        case rvtaCenter: width = width - ((State.LineLeft + State.LineWidth) - p); break;
        default: break;
    }
    if (width < 0) width = 0;
    DrawItem->Width = width;
    // A left tab is final at once. The others are noted as pending until the text after them is
    // placed; State.DrawItemIndex must be this tab's own number then, because FinishPendingTab
    // looks the tab up by it.
    if (align != rvtaLeft) {
        State.TabDrawItemNo = State.DrawItemIndex;
        State.TabAlign = align;
        State.TabPosition = p;
    }
}

// Finds the character that a decimal tab aligns to in the given range of draw items. CharIndex
// counts from 1 within the draw item found; on failure the outputs are 0 and -1.
bool TCustomRVFormattedData::FindDecimalSeparator(Integer FromDrawItemNo, Integer ToDrawItemNo, Integer& CharIndex,
    Integer& DrawItemNo) {
    CharIndex = 0;
    DrawItemNo = -1;
    // The last character of the user's locale setting (a multi-byte separator ends in its last
    // byte, which is never ',' or '.', so it matches only after a digit).
    Char sep = u'.';
    if (const std::lconv* lc = std::localeconv(); lc && lc->decimal_point && lc->decimal_point[0]) {
        const char* p = lc->decimal_point;
        while (p[1]) ++p;
        sep = static_cast<Char>(static_cast<unsigned char>(*p));
    }
    if (FromDrawItemNo < 0) FromDrawItemNo = 0;
    if (ToDrawItemNo >= DrawItems->Count()) ToDrawItemNo = DrawItems->Count() - 1;
    Char prev = 0;
    for (Integer i = FromDrawItemNo; i <= ToDrawItemNo; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (!IsTextItem(GetItem(d->ItemNo)) || IsSymbolCharset(d->ItemNo)) {
            // A digit before a picture or a symbol-font text doesn't count for a separator after
            // it. Between adjoining text draw items the previous character is kept, so "12"
            // followed by ".5" in another font still matches at character 1 of the second.
            prev = 0;
            continue;
        }
        const TRVUnicodeString s = DrawItems->GetString(i, Items());
        for (size_t k = 0; k < s.size(); ++k) {
            const Char c = s[k];
            // The locale's own separator matches anywhere; the other of the two needs a digit
            // before it. With "." as the separator, ".5" matches and so does the comma in "3,5",
            // but the comma in "a, b" doesn't.
            if ((c == u',' || c == u'.') && (c == sep || (prev >= u'0' && prev <= u'9'))) {
                CharIndex = static_cast<Integer>(k) + 1;
                DrawItemNo = i;
                return true;
            }
            prev = c;
        }
    }
    return false;
}

// Measures the distance from the start of the draw item's text to the character CharIndex, counted
// from 1. The space at the left isn't included; FinishPendingTab adds it. Invalid numbers,
// non-text items and failed measuring give 0.
TRVCoord TCustomRVFormattedData::GetCharOffsetInDrawItem(Integer DrawItemNo, Integer CharIndex,
    TRVFormattingState& State, const TRVScreenAndDevice& SaD) {
    (void)SaD;
    TRVStyle* style = GetRVStyle();
    if (!style || DrawItemNo < 0 || DrawItemNo >= DrawItems->Count()) return 0;
    TRVDrawLineInfo* d = DrawItems->Get(DrawItemNo);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (!IsTextItem(item) || CharIndex < 1) return 0;
    const Integer styleNo = GetActualStyle(item);
    TRVFMXCanvas* canvas = State.Canvas;
    if (State.FontCache) {
        State.FontCache->LastTextStyle = State.TextStyleNo;
        State.FontCache->Items(styleNo);
        canvas = State.FontCache->RVCanvas();
        State.FontCache->LastTextStyle = styleNo;
    } else if (State.TextStyleNo != styleNo) {
        style->ApplyStyle(canvas, styleNo, GetParaBiDiMode(item->ParaNo), true, true, nullptr, false,
            State.UseFormatCanvas, false, nullptr, State.PixelsPerInch);
    }
    // Records which text style is now in force, so that later measuring with the same State
    // doesn't rely on the earlier font.
    State.TextStyleNo = styleNo;
    const TRVUnicodeString s = DrawItems->GetString(DrawItemNo, Items());
    const Integer len = static_cast<Integer>(s.size());
    // One past the last character is allowed and gives the position after the text.
    if (CharIndex > len + 1) CharIndex = len + 1;
    const TRVCoord scale = State.UseFormatCanvas ? 100 : 1;
    // Positions on the format canvas are 100 times larger, so the width added by justification is
    // scaled up here to match and the result is divided again at the end.
    const TRVCoord extra =
        d->GetSpaceCount() > 0 ? (d->Width - d->GetSpaceAtLeft() - d->GetTextWidth()) * scale : 0;
    std::vector<TRVCoord> caret(static_cast<size_t>(len) + 1, 0);
    const bool bidi = GetItemBiDiMode2(item) != rvbdUnspecified;
    if (len > 0 && !style->GraphicInterface()->GetCaretPositions(canvas, s.data(), len, d->GetSpaceCount(), extra,
                       bidi, State.IgnoreSpecialChars, caret.data(), d->GetLeftNoExpandIndex(),
                       d->GetRightNoExpandIndex()))
        return 0;
    return caret[static_cast<size_t>(CharIndex - 1)] / scale;
}

// ---------------------------------------------------------------- paragraph indents

void TCustomRVFormattedData::AdjustIndentsOnFormatting(TCustomRVFormattedData* RVData, Integer ItemNo,
    TRVStyleLength& LeftIndent, TRVStyleLength& RightIndent) {
    // A nested document passes the request up to the root, which hands it to its events. RVData
    // and ItemNo go along unchanged, so the handler still sees which document and item were meant.
    if (TCustomRVFormattedData* root = GetAbsoluteRootFormattedData(); root && root != this)
        root->AdjustIndentsOnFormatting(RVData, ItemNo, LeftIndent, RightIndent);
    else if (TRVDataRootEvents* events = GetAbsoluteRootData() == this ? GetRootEvents() : nullptr)
        events->AdjustIndentsOnFormatting(RVData, ItemNo, LeftIndent, RightIndent);
}

namespace {

// The list level of the list marker that starts the paragraph at ParaStartItemNo, or null.
TRVListLevel* MarkerLevel(TCustomRVFormattedData* Data, Integer ParaStartItemNo, TRVMarkerItemInfo** Marker) {
    // Only a list marker item has the list marker's style number: no type test for other items
    // (every line of every paragraph asks).
    TCustomRVItemInfo* item = Data->GetItem(ParaStartItemNo);
    auto* marker = item->StyleNo == rvsListMarker ? dynamic_cast<TRVMarkerItemInfo*>(item) : nullptr;
    if (Marker) *Marker = marker;
    return marker ? marker->GetLevelInfo(Data->GetRVStyle()) : nullptr;
}

}  // namespace

// Gives the indents for the line starting at ItemNo, or zeros without a style or with an invalid
// number. ParaStartItemNo goes both ways: a valid value is used as it is, which saves the search
// when a caller asks again for the same paragraph, and an invalid one is looked up and returned.
void TCustomRVFormattedData::GetParaIndents(Integer ItemNo, bool IsParaStart, TRVStyleLength& FirstIndent,
    TRVStyleLength& LeftIndent, TRVStyleLength& RightIndent, Integer& ParaStartItemNo) {
    FirstIndent = LeftIndent = RightIndent = 0;
    TRVStyle* style = GetRVStyle();
    if (!style || ItemNo < 0 || ItemNo >= ItemCount()) return;
    if (ParaStartItemNo < 0 || ParaStartItemNo >= ItemCount()) ParaStartItemNo = GetNonHiddenParaStart(ItemNo);
    if (ParaStartItemNo < 0) ParaStartItemNo = ItemNo;
    const Integer paraNo = GetItemPara(ParaStartItemNo);
    const TParaInfo* para = style->ParaStyles()->Items(paraNo);
    const bool rtl = GetParaBiDiMode(paraNo) == rvbdRightToLeft;
    // In this state the document's first paragraph is treated as the continuation of another one,
    // so it gets neither a first-line indent nor the marker's indent.
    const bool continued =
        State.Contains(rvstFirstParaAborted) && ParaStartItemNo == GetFirstNonHiddenItemNo();
    if (continued) IsParaStart = false;
    LeftIndent = para->LeftIndent();
    RightIndent = para->RightIndent();
    // The list level replaces the indent on the side where reading starts; the opposite side keeps
    // the paragraph style's value.
    TRVStyleLength& listSide = rtl ? RightIndent : LeftIndent;
    TRVListLevel* level = MarkerLevel(this, ParaStartItemNo, nullptr);
    // A line of the first paragraph that starts after a line break.
    const bool afterBreak = !IsNonHiddenParaStart(ItemNo);
    if (IsParaStart) {
        // The line with the marker starts at the marker's indent, and a line after a break lines
        // up with the list text. With a marker indent of 24 and a left indent of 48, they start at
        // 24 and 48. Outside lists, the first-line indent applies just to the paragraph's real
        // first line, not after a break and not for full-width items.
        if (level) listSide = afterBreak ? level->LeftIndent() : level->MarkerIndent();
        else if (!afterBreak && !GetItem(ItemNo)->GetBoolValue(rvbpFullWidth)) FirstIndent = para->FirstIndent();
    } else if (level) {
        listSide = level->LeftIndent();
    } else if (continued) {
        // A continued paragraph has no marker item of its own here, so its list and level come
        // from GetFirstParaListInfo.
        Integer listNo = -1, levelNo = -1;
        if (GetFirstParaListInfo(listNo, levelNo))
            if (TRVListLevel* l = RVGetListLevelInfo(style, listNo, levelNo)) listSide = l->LeftIndent();
    }
    AdjustIndentsOnFormatting(this, ItemNo, LeftIndent, RightIndent);
}

// ItemNo may be any item of the paragraph. Null means that the paragraph isn't in a list or that
// its level can't be found.
TRVListLevel* TCustomRVFormattedData::GetParaListLevel(Integer ItemNo) {
    if (!GetRVStyle() || ItemNo < 0 || ItemNo >= ItemCount()) return nullptr;
    Integer start = GetNonHiddenParaStart(ItemNo);
    if (start < 0) start = ItemNo;
    TRVMarkerItemInfo* marker = nullptr;
    if (TRVListLevel* level = MarkerLevel(this, start, &marker)) return level;
    if (State.Contains(rvstFirstParaAborted) && start == GetFirstNonHiddenItemNo()) {
        Integer listNo = -1, levelNo = -1;
        if (GetFirstParaListInfo(listNo, levelNo)) return RVGetListLevelInfo(GetRVStyle(), listNo, levelNo);
    }
    return nullptr;
}

// Adds up the horizontal space that indents and the list marker take from a line, in device
// pixels. ParaStartItemNo works as in GetParaIndents: an invalid value is looked up and returned.
TRVCoord TCustomRVFormattedData::GetParaIndentsWidth(Integer ItemNo, Integer& ParaStartItemNo, bool IsParaStart,
    TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* PSaD) {
    TRVStyle* style = GetRVStyle();
    if (!style || ItemNo < 0 || ItemNo >= ItemCount()) return 0;
    if (ParaStartItemNo < 0 || ParaStartItemNo >= ItemCount()) ParaStartItemNo = GetNonHiddenParaStart(ItemNo);
    if (ParaStartItemNo < 0) ParaStartItemNo = ItemNo;
    const Integer paraNo = GetItemPara(ParaStartItemNo);
    const TParaInfo* para = style->ParaStyles()->Items(paraNo);
    const TRVCoord minWidth = style->GraphicInterface() ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 0;
    const float ppi = GetPixelsPerInch();
    auto conv = [&](TRVStyleLength V) { return style->GetAsDevicePixelsX(V, PSaD, ppi, minWidth, false); };
    TRVCoord w = 0;
    if (TRVListLevel* level = GetParaListLevel(ParaStartItemNo)) {
        w = conv(level->LeftIndent());
        // A positive first-line indent counts for other lines too, which reserves room for the
        // paragraph's widest indent. A negative one reduces the result just at the paragraph's
        // start.
        if (IsParaStart || level->FirstIndent() > 0) w += conv(level->FirstIndent());
        if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(GetItem(ParaStartItemNo))) {
            // The marker's own width counts in full when it is aligned left, half when centred.
            TRVCoord mw = 0;
            if (level->MarkerAlignment() != rvmaRight && RVCanvas) {
                mw = marker->GetMinWidth(PSaD, RVCanvas, this);
                if (level->MarkerAlignment() == rvmaCenter) mw /= 2;
            }
            // The text indent and the marker's extent overlap, so the larger one counts, not their
            // sum. With a text indent of 48 and a marker indent of 24, a left-aligned marker 30
            // wide gives max(48, 54) = 54, and a centred one max(48, 39) = 48.
            w = std::max(w, conv(level->MarkerIndent()) + mw);
        }
        if (GetParaBiDiMode(paraNo) == rvbdRightToLeft) w += conv(para->LeftIndent());
    } else {
        w = conv(para->LeftIndent()) + conv(para->RightIndent());
        if ((para->FirstIndent() >= 1 || IsParaStart) && !GetItem(ItemNo)->GetBoolValue(rvbpFullWidth))
            w += conv(para->FirstIndent());
    }
    return w;
}
