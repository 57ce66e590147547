// Hit-testing and rotation of the formatted document: which draw item and caret position a
// point means (FindDrawItemForSel, for the caret and mouse selection), which draw item lies
// under a point (FindDrawItemAtPoint, for hover tracking), which floating box covers it, and
// the conversion of points between a rotated or vertically aligned document (a table cell with
// rotated text) and the screen terms of its parents.
//
// Vertical lookups are binary searches over the draw items; only the line found is examined,
// and only the chosen text draw item is measured.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "style/fmxRVStyle.h"

namespace {

// The offset of a document of height D inside S for a vertical alignment. Prime: the middle
// offset rounded up by half a unit, as conversions towards the screen place it.
TRVCoord VAlignOffset(TRVVerticalAlign Align, TRVCoord S, TRVCoord D, bool Prime) {
    switch (Align) {
        case rvveraMiddle: return Prime ? (S - D + 1) / 2 : (S - D) / 2;
        case rvveraBottom: return S - D;
        default: return 0;
    }
}


// The top a lookup uses for a draw item: its transformed top for reversed line order.
TRVCoord TopOf(TCustomRVFormattedData* D, const TRVFMXCoordList* TransformedY, Integer Index) {
    return TransformedY ? TransformedY->Get(Index) : D->DrawItems->Get(Index)->Top;
}

// The reference canvas a hit test measures on, made on first use and released on every path.
class THitTestCanvas {
public:
    explicit THitTestCanvas(TCustomRVFormattedData* AData) : D(AData) {}
    ~THitTestCanvas() {
        if (Owned) D->DoneCanvasForFormatting(Owned);
    }
    THitTestCanvas(const THitTestCanvas&) = delete;
    THitTestCanvas& operator=(const THitTestCanvas&) = delete;
    TRVFMXCanvas* Get() {
        if (!Made) {
            Made = true;
            Owned = D->InitCanvasForFormatting(D->GetFormatCanvas());
        }
        return Owned.get();
    }

private:
    TCustomRVFormattedData* D;
    std::unique_ptr<TRVFMXCanvas> Owned;
    bool Made = false;
};

}  // namespace

// ---------------------------------------------------------------- rotation

void TCustomRVFormattedData::RotateCoordsFromDocToScreen(TRVCoord& X, TRVCoord& Y, TRVTransformBase Base) {
    TRVDocRotation rotation = rvrotNone;
    TRVCoord w = 0, h = 0;
    if (Base == rvtrbRoot) {
        rotation = GetRealRotation(false);
        w = GetWidth();
        h = GetHeight();
    } else {
        rotation = GetRotation();
        GetPrerotatedSize(w, h);
    }
    const TRVVerticalAlign align = GetVerticalAlign();
    const TRVCoord d = DocumentHeight;
    TCustomRVData* parent = Base == rvtrbAbsRoot ? GetAbsoluteParentData() : GetParentData();
    switch (rotation) {
        case rvrot90: {
            const TRVCoord x = w - Y;
            Y = X;
            X = x - VAlignOffset(align, w, d, false);
            break;
        }
        case rvrot180:
            X = w - X;
            Y = h - Y - VAlignOffset(align, h, d, false);
            break;
        case rvrot270: {
            const TRVCoord x = Y;
            Y = h - X;
            X = x + VAlignOffset(align, w, d, true);
            break;
        }
        default:
            if (!parent || Base == rvtrbLocal) Y += VAlignOffset(align, h, d, true);
            break;
    }
    if (Base == rvtrbLocal || !parent) return;
    TCustomRVFormattedData* up = RVAsFormatted(parent);
    if (!up) return;
    TRVCoord ownX = 0, ownY = 0, upX = 0, upY = 0;
    GetOriginEx(ownX, ownY);
    up->GetOriginEx(upX, upY);
    X += ownX - upX;
    Y += ownY - upY;
    up->RotateCoordsFromDocToScreen(X, Y, Base);
}

void TCustomRVFormattedData::RotateCoordsFromScreenToDoc(TRVCoord& X, TRVCoord& Y, bool AlwaysLocal,
    bool ParentInplace) {
    TRVDocRotation rotation = rvrotNone;
    TRVCoord w = 0, h = 0;
    TRVVerticalAlign align = rvveraTop;
    if (ParentInplace) {
        TCustomRVData* absParent = GetAbsoluteParentData();
        rotation = absParent ? absParent->GetRealRotation(true) : rvrotNone;
        w = GetWidth();
        h = GetHeight();
    } else if (AlwaysLocal) {
        rotation = GetRotation();
        GetPrerotatedSize(w, h);
        align = GetVerticalAlign();
    } else {
        rotation = GetRealRotation(false);
        w = GetWidth();
        h = GetHeight();
        align = GetVerticalAlign();
        const bool rootWithOwnRotation = !GetParentData() && GetRotation() != rvrotNone;
        if (rotation == rvrotNone && !rootWithOwnRotation) return;
    }
    const TRVCoord d = DocumentHeight;
    switch (rotation) {
        case rvrot90: {
            X += VAlignOffset(align, w, d, false);
            const TRVCoord x = Y;
            Y = w - X;
            X = x;
            break;
        }
        case rvrot180:
            Y += VAlignOffset(align, h, d, false);
            X = w - X;
            Y = h - Y;
            break;
        case rvrot270: {
            X -= VAlignOffset(align, w, d, false);
            const TRVCoord x = h - Y;
            Y = X;
            X = x;
            break;
        }
        default:
            Y -= VAlignOffset(align, h, d, false);
            break;
    }
}

void TCustomRVFormattedData::RotateCoordsFromScreenToDocAbs(TRVCoord& X, TRVCoord& Y) {
    if (TCustomRVFormattedData* up = RVAsFormatted(GetAbsoluteParentData())) {
        up->RotateCoordsFromScreenToDocAbs(X, Y);
        // From the parent's origin to this document's; a root's origin counts as 0, 0.
        TRVCoord upX = 0, upY = 0, ownX = 0, ownY = 0;
        if (up->GetAbsoluteParentData()) up->GetOriginEx(upX, upY);
        GetOriginEx(ownX, ownY);
        X += upX - ownX;
        Y += upY - ownY;
        // The inverse of RotateCoordsFromDocToScreen with the root bases, which gives an
        // unrotated document below a parent no vertical alignment of its own (its origin holds
        // it, as a vertically centred table cell's does): subtracting it here as well would move
        // the point twice.
        if (GetRotation() == rvrotNone) return;
    }
    RotateCoordsFromScreenToDoc(X, Y, true, false);
}

void TCustomRVFormattedData::RotateRectFromDocToScreen(fmx::TRectF& R, TRVTransformBase Base) {
    TRVCoord x1 = R.Left, y1 = R.Top, x2 = R.Right, y2 = R.Bottom;
    RotateCoordsFromDocToScreen(x1, y1, Base);
    RotateCoordsFromDocToScreen(x2, y2, Base);
    R.Left = std::min(x1, x2);
    R.Right = std::max(x1, x2);
    R.Top = std::min(y1, y2);
    R.Bottom = std::max(y1, y2);
}

// ---------------------------------------------------------------- floating boxes

Integer TCustomRVFormattedData::FindFloatingDrawItemAt(TRVCoord X, TRVCoord Y, Integer FromDrawItemNo,
    const TRVFMXCoordList* TransformedY) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) return -1;
    if (FromDrawItemNo < 0) FromDrawItemNo = 0;
    if (FromDrawItemNo >= count) FromDrawItemNo = count - 1;
    // Whether a draw item comes before the point in reading order: its top lies above Y (with
    // reversed line order, where lines run upwards, its bottom lies below Y).
    auto before = [&](Integer i) {
        if (!TransformedY) return RVCoordGreater(Y, DrawItems->Get(i)->Top);
        return RVCoordGreater(TransformedY->Get(i) + DrawItems->Get(i)->Height, Y);
    };
    // Forward over whole lines that still hold a draw item above Y; the first line below ends
    // the walk.
    Integer lineStart = FromDrawItemNo;
    while (lineStart < count) {
        Integer next = lineStart + 1;
        bool anyAbove = before(lineStart);
        for (; next < count && !DrawItems->Get(next)->FromNewLine; ++next) anyAbove = anyAbove || before(next);
        if (!anyAbove) break;
        lineStart = next;
    }
    // Backward from there: the first box that holds the point, until a line start that follows
    // a draw item above Y and was not moved by boxes from above (no box above it reaches down).
    for (Integer i = lineStart - 1; i >= 0; --i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (auto* f = dynamic_cast<TRVFloatingDrawLineInfo*>(d)) {
            const TRVCoord top = TransformedY ? GetTransformedDItemObjectTop(i) : f->FloatTop;
            const TRVCoord bottom = TransformedY ? top + f->GetObjectHeight() : f->FloatBottom();
            if (RVCoordGreaterOrEqual(Y, top) && RVCoordGreaterOrEqual(bottom, Y) &&
                RVCoordGreaterOrEqual(X, f->FloatLeft) && RVCoordGreaterOrEqual(f->FloatRight(), X))
                return i;
        }
        if (d->FromNewLine && !d->FloatingAboveUsed && i > 0 && before(i - 1)) break;
    }
    return -1;
}

// ---------------------------------------------------------------- the draw item under a point

namespace {

// FindDrawItemAtPoint over the tops of the draw items, or over their transformed tops
// (TransformedY) when the lines run upwards.
Integer DrawItemAtPoint(TCustomRVFormattedData* D, TRVCoord X, TRVCoord Y, const TRVFMXCoordList* TransformedY) {
    TRVDrawLines* items = D->DrawItems.get();
    const Integer count = items ? items->Count() : 0;
    if (count == 0) return -1;
    auto top = [&](Integer i) { return TopOf(D, TransformedY, i); };
    auto upper = [&](Integer i) { return top(i) - items->Get(i)->GetExtraSpaceAbove(); };
    auto bottom = [&](Integer i) { return top(i) + items->Get(i)->Height; };
    auto holds = [&](Integer i) {
        TRVDrawLineInfo* d = items->Get(i);
        return RVCoordGreaterOrEqual(Y, upper(i)) && RVCoordGreater(bottom(i), Y) &&
               RVCoordGreaterOrEqual(X, d->Left) && RVCoordGreater(d->Left + d->Width, X);
    };
    // Whether the walk has come as far as the point: the upper edge is at or above Y (reversed
    // order: the bottom is at or below Y).
    auto reached = [&](Integer i) {
        return TransformedY ? RVCoordGreaterOrEqual(bottom(i), Y) : RVCoordGreaterOrEqual(Y, upper(i));
    };
    if (holds(0)) return 0;
    Integer s = 0;
    for (Integer lo = 1, hi = count - 1; lo <= hi;) {
        const Integer mid = lo + (hi - lo) / 2;
        if (reached(mid)) {
            s = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // Back to the start of the found line, and over earlier lines that reach down across its
    // upper edge (reversed order: up across its bottom). A whole line is looked at: one of its
    // draw items may reach further than its last one.
    const TRVCoord edge = TransformedY ? bottom(s) : upper(s);
    auto lineStart = [&](Integer i) {
        while (i > 0 && !items->Get(i)->FromNewLine) --i;
        return i;
    };
    s = lineStart(s);
    while (s > 0) {
        const Integer prev = lineStart(s - 1);
        bool reaches = false;
        for (Integer i = prev; i < s && !reaches; ++i)
            reaches = TransformedY ? RVCoordGreater(edge, upper(i)) : RVCoordGreater(bottom(i), edge);
        if (!reaches) break;
        s = prev;
    }
    // Forward until a line start that follows a line lying wholly past the point.
    Integer last = s;
    bool lineWhollyPast = true;
    for (Integer i = s; i < count; ++i) {
        if (i > s && items->Get(i)->FromNewLine) {
            if (lineWhollyPast) break;
            lineWhollyPast = true;
        }
        last = i;
        if (holds(i)) return i;
        const bool past = TransformedY ? !RVCoordGreater(bottom(i), Y) : !RVCoordGreater(Y, upper(i));
        if (!past) lineWhollyPast = false;
    }
    return D->FindFloatingDrawItemAt(X, Y, last, TransformedY);
}

}  // namespace

Integer TCustomRVFormattedData::FindDrawItemAtPoint(TRVCoord X, TRVCoord Y) { return DrawItemAtPoint(this, X, Y, nullptr); }

Integer TCustomRVFormattedData::FindDrawItemAtPointReversed(TRVCoord X, TRVCoord Y) {
    std::unique_ptr<TRVFMXCoordList> transformed = BuildTransformedYCoords();
    return DrawItemAtPoint(this, X, Y, transformed.get());
}

// ---------------------------------------------------------------- the caret position for a point

void TCustomRVFormattedData::FindDrawItemForSel(TRVCoord X, TRVCoord Y, Integer& No, Integer& Offs, bool FStrict,
    bool IgnoreFloating, bool XYAlreadyRotated, bool XYLocalRotation) {
    if (!XYAlreadyRotated) RotateCoordsFromScreenToDoc(X, Y, XYLocalRotation, false);
    No = -1;
    Offs = -1;
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) return;
    THitTestCanvas canvas(this);
    std::unique_ptr<TRVFMXCoordList> transformed = BuildTransformedYCoords();
    const TRVFMXCoordList* ty = transformed.get();
    auto top = [&](Integer i) { return TopOf(this, ty, i); };
    auto upper = [&](Integer i) { return top(i) - DrawItems->Get(i)->GetExtraSpaceAbove(); };
    auto bottom = [&](Integer i) { return top(i) + DrawItems->Get(i)->Height; };
    // Whether draw item i starts at or above Y (reversed order: ends at or below it).
    auto startsByY = [&](Integer i) {
        return ty ? RVCoordGreaterOrEqual(bottom(i), Y) : RVCoordGreaterOrEqual(Y, upper(i));
    };

    // 1. The line.
    Integer r = 0;
    const bool inFirst = ty ? RVCoordGreater(Y, top(0)) : RVCoordGreater(bottom(0), Y);
    if (!inFirst) {
        for (Integer lo = 1, hi = count - 1; lo <= hi;) {
            const Integer mid = lo + (hi - lo) / 2;
            if (startsByY(mid)) {
                r = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    Integer first = 0, last = 0;
    GetLineDrawItemRange(r, first, last);
    // A next line that also starts at or above Y is taken instead.
    if (last + 1 < count) {
        Integer nextFirst = 0, nextLast = 0;
        GetLineDrawItemRange(last + 1, nextFirst, nextLast);
        for (Integer i = nextFirst; i <= nextLast; ++i)
            if (startsByY(i)) {
                first = nextFirst;
                last = nextLast;
                break;
            }
    }

    // 2. A floating box under the point wins.
    if (!IgnoreFloating) {
        const Integer f = FindFloatingDrawItemAt(X, Y, first, ty);
        if (f >= 0) {
            No = f;
            Offs = 1;
            return;
        }
    }

    // 3. The draw item of the line: in logical order, a later match replacing an earlier one;
    // lines of a paragraph with a reading direction are matched in visual order.
    const TRVBiDiMode paraBiDi = GetParaBiDiMode(GetNonHiddenParaNo(DrawItems->Get(first)->ItemNo));
    const bool bidi = paraBiDi != rvbdUnspecified;
    const bool rtlPara = paraBiDi == rvbdRightToLeft;
    std::vector<Integer> visualPos;  // visual place of each draw item of the line
    std::vector<Integer> visual;     // draw items by Left
    if (bidi && !FStrict) {
        for (Integer i = first; i <= last; ++i) visual.push_back(i);
        std::stable_sort(visual.begin(), visual.end(), [this](Integer a, Integer b) {
            return RVCompareCoords(DrawItems->Get(a)->Left, DrawItems->Get(b)->Left) == 1;
        });
        visualPos.assign(static_cast<size_t>(last - first + 1), 0);
        for (size_t p = 0; p < visual.size(); ++p) visualPos[static_cast<size_t>(visual[p] - first)] = static_cast<Integer>(p);
    }
    Integer found = -1;
    for (Integer i = first; i <= last; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        bool match = false;
        if (FStrict) {
            match = RVCoordGreaterOrEqual(X, d->Left) && RVCoordGreater(d->Left + d->Width, X) &&
                    RVCoordGreaterOrEqual(Y, upper(i)) && RVCoordGreaterOrEqual(top(i) + d->Height, Y);
        } else if (!bidi) {
            const bool lastOfLine = i == last;
            match = (RVCoordGreaterOrEqual(X, d->Left) && (lastOfLine || RVCoordGreater(DrawItems->Get(i + 1)->Left, X))) ||
                    (i == first && RVCoordGreater(d->Left, X));
        } else {
            const size_t p = static_cast<size_t>(visualPos[static_cast<size_t>(i - first)]);
            const bool lastVisual = p + 1 == visual.size();
            match = (RVCoordGreaterOrEqual(X, d->Left) &&
                        (lastVisual || RVCoordGreater(DrawItems->Get(visual[p + 1])->Left, X))) ||
                    (p == 0 && RVCoordGreater(d->Left, X));
        }
        if (match) found = i;
    }
    if (found < 0) return;

    // 4. The offset inside it.
    No = found;
    TRVDrawLineInfo* d = DrawItems->Get(found);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    const TRVCoord middle = d->Left + d->Width / 2;
    if (item->StyleNo < 0) {
        const bool rightHalf = X > middle;
        Offs = rightHalf != rtlPara ? 1 : 0;
    } else {
        const bool rtlItem = GetItemBiDiMode(d->ItemNo) == rvbdRightToLeft;
        TRVStyle* style = GetRVStyle();
        const Integer styleNo = GetActualStyle(item);
        if (d->TextLength <= 0) {
            Offs = 1;
            TFontInfo* fi = TextStyleOf(styleNo);
            if (fi && fi->EmptyWidth() >= 1) {
                const bool second = rtlItem ? !(X > middle) : X > middle;
                if (second) Offs = 2;
            }
        } else {
            const TRVUnicodeString& text = GetItemTextW(d->ItemNo);
            const Integer start = std::clamp<Integer>(d->Offs - 1, 0, static_cast<Integer>(text.size()));
            const Integer avail = static_cast<Integer>(text.size()) - start;
            TRVUnicodeString s = text.substr(static_cast<size_t>(start), static_cast<size_t>(std::min(d->TextLength, avail)));
            TFontInfo* fi = TextStyleOf(styleNo);
            const bool symbol = IsSymbolCharset(d->ItemNo);
            TRVUnicodeString disp = RVPrepareDisplayText(s, fi && fi->StyleEx().Contains(rvfsAllCaps), false,
                AreSpecialCharactersShown(), false, symbol);
            if (disp.size() != s.size()) disp = s;  // positions must refer to both
            const Integer len = static_cast<Integer>(disp.size());
            // Measured at 100 times the size when the document is shown on another canvas.
            const bool reference = GetCanvas() != GetFormatCanvas();
            const TRVCoord scale = reference ? 100 : 1;
            std::vector<TRVCoord> caret(static_cast<size_t>(len) + 1, 0);
            bool measured = false;
            TRVFMXCanvas* rvCanvas = len > 0 && style ? canvas.Get() : nullptr;
            if (rvCanvas) {
                style->ApplyStyle(rvCanvas, styleNo, paraBiDi, true, true, nullptr, false, reference, false, nullptr,
                    GetPixelsPerInch());
                const TRVCoord extra = (d->Width - d->GetSpaceAtLeft() - d->GetTextWidth()) * scale;
                TRVStoreDocTransform saved;
                PrepareTransform(rvCanvas, saved, 0, 0, rvtrbAbsRoot, -1);
                try {
                    measured = style->GraphicInterface()->GetCaretPositions(rvCanvas, disp.data(), len,
                        d->GetSpaceCount(), extra, GetItemBiDiMode(d->ItemNo) != rvbdUnspecified, symbol, caret.data(),
                        d->GetLeftNoExpandIndex(), d->GetRightNoExpandIndex());
                } catch (...) {
                    RestoreTransform(rvCanvas, saved);
                    throw;
                }
                RestoreTransform(rvCanvas, saved);
            }
            Integer best = 0;
            if (measured) {
                const TRVCoord base = d->Left + d->GetSpaceAtLeft();
                TRVCoord bestDist = 0;
                for (Integer i = 0; i <= len; ++i) {
                    const TRVCoord x = base + caret[static_cast<size_t>(i)] / scale;
                    const TRVCoord dist = std::abs(x - X);
                    if (i == 0 || RVCoordGreater(bestDist, dist)) {
                        best = i;
                        bestDist = dist;
                    } else if (RVCoordEqual(dist, bestDist) && (rtlItem ? X < x : X > x)) {
                        // A tie goes to the later position only when it lies on the near side.
                        best = i;
                        bestDist = dist;
                    }
                }
                // Out of a character made of several units: to its end.
                Integer boundary = 0;
                while (boundary < best) boundary = GetNextCharPos(disp, boundary + 1) - 1;
                best = std::min(boundary, len);
            } else {
                // Nothing to measure with: the nearer end of the draw item.
                best = (X > middle) != rtlItem ? len : 0;
            }
            Offs = std::clamp<Integer>(best + 1, 1, len + 1);
        }
    }

    // 5. A list marker stands for the start of what follows it.
    if (!FStrict && item->StyleNo == rvsListMarker && No + 1 < count) {
        ++No;
        Offs = GetOffsBeforeDrawItem(No);
    }
}
