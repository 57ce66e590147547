// The formatting driver: full formatting of a document (Format, Format_) and partial
// reformatting of the paragraphs an edit touched (FormatParas, FormatParasExact).
//
// Full formatting decides the widths (DocumentWidth: the visible width less the margins, at
// least the document's minimal width; TextWidth: the width lines wrap in), rebuilds every draw
// item when needed, computes DocumentHeight and resizes the scrollable area. When that resize
// changed the visible size (a scroll bar appeared or went), one nested pass formats again for
// the new size. A resize keeps the first visible item in place and the selection as it was.
//
// Partial reformatting replaces the draw items of whole paragraphs in place (batch replacement
// of the draw-item list), continues line by line while floating boxes reach further, and moves
// everything after by the change in height; when nothing after moved, nothing after is touched.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVShapeAhead.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVFontCache.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "document/fmxRVFormatPass.h"
#include "layout/fmxRVLayoutCheck.h"

namespace {

// Sets a Boolean for a scope (AlreadyFormatted around the area resize that follows formatting).
class TBoolScope {
public:
    explicit TBoolScope(bool& AValue) : FValue(AValue) { FValue = true; }
    ~TBoolScope() { FValue = false; }
    TBoolScope(const TBoolScope&) = delete;
    TBoolScope& operator=(const TBoolScope&) = delete;

private:
    bool& FValue;
};

// The canvas of a pass: the prepared canvas given, or one made over a framework canvas and
// released at the end of the scope.
class TPassCanvas {
public:
    TPassCanvas(TCustomRVFormattedData& D, fmx::TCanvas* Canvas, TRVFMXCanvas* Given) : FData(D), FCanvas(Given) {
        if (!FCanvas) {
            FOwned = D.InitCanvasForFormatting(Canvas);
            FCanvas = FOwned.get();
        }
    }
    ~TPassCanvas() {
        if (FOwned) FData.DoneCanvasForFormatting(FOwned);
    }
    TPassCanvas(const TPassCanvas&) = delete;
    TPassCanvas& operator=(const TPassCanvas&) = delete;
    TRVFMXCanvas* Get() const { return FCanvas; }

private:
    TCustomRVFormattedData& FData;
    TRVFMXCanvas* FCanvas;
    std::unique_ptr<TRVFMXCanvas> FOwned;
};

// The canvas transformation of a pass, restored once (at the latest at the end of the scope).
class TPassTransform {
public:
    TPassTransform(TCustomRVFormattedData& D, TRVFMXCanvas* Canvas, TRVTransformBase Base) : FData(D), FCanvas(Canvas) {
        D.PrepareTransform(Canvas, FOld, 0, 0, Base, -1);
        FActive = true;
    }
    ~TPassTransform() { Restore(); }
    TPassTransform(const TPassTransform&) = delete;
    TPassTransform& operator=(const TPassTransform&) = delete;
    void Restore() {
        if (!FActive) return;
        FActive = false;
        FData.RestoreTransform(FCanvas, FOld);
    }

private:
    TCustomRVFormattedData& FData;
    TRVFMXCanvas* FCanvas;
    TRVStoreDocTransform FOld;
    bool FActive = false;
};

// The font cache of a pass: asked from the root (CreateFontInfoCache, GetFontInfoCache), given
// the pass's resolutions when it has none, the rotation and the vertical-font setting, and
// released at the end (DestroyFontInfoCache frees it when this document owns it).
class TPassFontCache {
public:
    TPassFontCache(TCustomRVFormattedData& D, bool ToFormatCanvas, TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD)
        : FData(D) {
        D.CreateFontInfoCache(ToFormatCanvas, Canvas);
        FCache = D.GetFontInfoCache(ToFormatCanvas, Canvas, &D);
        if (!FCache) return;
        if (!FCache->PSaD) {
            FCache->PSaD = &SaD;
            FSetSaD = true;
        }
        FCache->Rotation = D.GetRealRotation(true);
        FCache->UseVerticalFonts = D.UseVerticalFonts();
    }
    ~TPassFontCache() { Release(); }
    TPassFontCache(const TPassFontCache&) = delete;
    TPassFontCache& operator=(const TPassFontCache&) = delete;
    TRVFontInfoCache* Get() const { return FCache; }
    void Release() {
        if (!FCache) return;
        // The record lives only as long as the pass; a cache that outlives it must not keep it.
        if (FSetSaD) FCache->PSaD = nullptr;
        FSetSaD = false;
        FData.DestroyFontInfoCache(FCache);
        FCache = nullptr;
    }

private:
    TCustomRVFormattedData& FData;
    TRVFontInfoCache* FCache = nullptr;
    bool FSetSaD = false;
};

// The state record as both kinds of pass start it.
void PrepareState(TCustomRVFormattedData& D, TRVFormattingState& St, TRVFMXCanvas* Canvas, bool NoCaching,
    bool Reformatting, bool ThisLevelOnly) {
    St.FirstLine = true;
    St.ParaStartItemNo = -1;
    St.NoCaching = NoCaching;
    St.Reformatting = Reformatting;
    St.ParaNo = -1;
    St.TextStyleNo = -1;
    St.StructuralBreak = true;
    St.LineCharCount = 0;
    St.MaxLength = D.GetMaxLength();
    St.WordWrap = D.GetWordWrap();
    St.NeedsVAlign = false;
    St.FloatPlaced = false;
    St.PlaceholderPlaced = false;
    St.ThisLevelOnly = ThisLevelOnly;
    St.MinLineWidth = D.GetRVStyle()->GraphicInterface()->MinLineWidth(Canvas);
    St.X = 0;
    St.PendingSpace = 0;
    St.LineWidth = -1;
    St.LineLeft = 0;
    St.PixelsPerInch = D.GetPixelsPerInch();
    St.Canvas = Canvas;
}

// Formats the items First..Last into the pass: a skipped hidden item loses its draw item and
// jump number and is told it is hidden (not when the items belong to another document); a shown
// item is placed, and one that starts a displayed paragraph becomes the paragraph start.
void FormatItems(TCustomRVFormattedData& D, Integer First, Integer Last, TRVFormattingState& St,
    const TRVScreenAndDevice& SaD, TRVFMXCanvas* Canvas) {
    const bool shares = D.SharesItems();
    for (Integer i = First; i <= Last; ++i) {
        if (D.IsItemSkippedAsHidden(i)) {
            if (!shares) {
                TCustomRVItemInfo* item = D.GetItem(i);
                item->DrawItemNo = -1;
                item->JumpID = -1;
                item->Hiding(&D);
            }
            continue;
        }
        if (D.IsNonHiddenParaStart(i)) St.ParaStartItemNo = i;
        D.FormatItem(D.GetItemTextW(i), i, St, SaD, Canvas);
    }
}

// Before a pass over the whole document: the display text of every shown text item is shaped
// ahead (on the platform's worker threads, while the pass runs), in the font and reading
// direction its style selects, so that line fitting finds the texts measured. Each style is
// selected once for each paragraph direction it meets (the pass selects them again). The font
// cache is left with no style selected, so the pass selects its first style afresh.
void ShapeItemsAhead(TCustomRVFormattedData& D, TRVShapeAhead& ahead, Integer First, Integer Last,
    TRVFormattingState& St) {
    TRVFontInfoCache* cache = St.FontCache;
    if (!cache || !ahead.Active() || First > Last) return;
    TFontInfos* styles = D.GetRVStyle()->TextStyles();
    const bool special = D.AreSpecialCharactersShown();
    // The fonts kept for the styles met, by style and paragraph direction.
    struct TSelected {
        Integer Font;
        bool IsSymbolFont;
        bool AllCaps;
    };
    std::vector<TSelected> selected;
    // Where each style and paragraph direction is in selected (-1: not met yet).
    std::vector<int> selectedAt(std::size_t(styles->Count()) * 3, -1);
    Integer para = -1;  // the displayed paragraph of the last shown item, as the pass finds it
    ahead.Reserve(Last - First + 1);  // at most a text an item
    for (Integer i = First; i <= Last; ++i) {
        if (D.IsItemSkippedAsHidden(i)) continue;
        para = para < 0 ? D.GetNonHiddenParaNo(i) : D.GetNonHiddenParaNoEx(i, para);
        TCustomRVItemInfo* item = D.GetItem(i);
        if (item->StyleNo < 0) continue;
        const Integer style = D.GetActualStyle(item);
        if (style < 0 || style >= styles->Count()) continue;
        const TRVBiDiMode bidi = para >= 0 ? D.GetParaBiDiMode(para) : D.GetBiDiMode();
        int& at = selectedAt[std::size_t(style) * 3 + std::min<std::size_t>(bidi, 2)];
        if (at < 0) {
            cache->CurParaBiDiMode = bidi;
            TRVFontInfoCacheItem* entry = cache->Items(style);
            cache->LastTextStyle = style;
            TSelected s{-1, false, styles->GetItem(style)->StyleEx().Contains(rvfsAllCaps)};
            if (entry && entry->Canvas) {
                s.Font = ahead.AddFont(entry->Canvas);
                s.IsSymbolFont = entry->IsSymbolFont;
            }
            at = int(selected.size());
            selected.push_back(s);
        }
        const TSelected* it = &selected[std::size_t(at)];
        if (it->Font < 0) continue;
        const TRVUnicodeString& text = D.GetItemTextW(i);
        // A long text is shaped by the pass in windows, never whole.
        if (text.size() > std::size_t(RVLongTextUnits())) continue;
        // The display text differs only in capitals, a shown soft hyphen or a non-breaking
        // hyphen (drawn as a hyphen); otherwise it is the text.
        if (!it->IsSymbolFont && (it->AllCaps || RVHasHyphenChars(text))) {
            TRVUnicodeString display = RVPrepareDisplayText(text, it->AllCaps, false, special, false, false);
            if (display.size() != text.size()) display = text;
            ahead.Add(it->Font, display);
        } else {
            // The item's own text: items keep their texts unchanged while the pass runs, so
            // the batch views it instead of copying the document's text.
            ahead.Add(it->Font, text, true);
        }
    }
    cache->LastTextStyle = -1;
    ahead.Run();
}

// Paragraph spacing of paragraph style ParaNo in device units.
TRVCoord SpaceAfterOf(TCustomRVFormattedData& D, Integer ParaNo, const TRVScreenAndDevice& SaD, TRVCoord MinLineWidth) {
    TRVStyle* style = D.GetRVStyle();
    return style->GetAsDevicePixelsY(style->ParaStyles()->Items(ParaNo)->SpaceAfter(), SaD, MinLineWidth, false);
}
TRVCoord SpaceBeforeOf(TCustomRVFormattedData& D, Integer ParaNo, const TRVScreenAndDevice& SaD,
    TRVCoord MinLineWidth) {
    TRVStyle* style = D.GetRVStyle();
    return style->GetAsDevicePixelsY(style->ParaStyles()->Items(ParaNo)->SpaceBefore(), SaD, MinLineWidth, false);
}

// Paragraphs of one style for contextual spacing: the same style template when either has one,
// else the same style name (the DOCX reader names the paragraphs that ask for contextual spacing
// after the file's style) and both with or both without the option (which is what tells the
// styles apart where the names are not kept: RTF files, a document saved without templates).
bool SameStyleForSpacing(const TParaInfo* A, const TParaInfo* B) {
    if (A->StyleTemplateId() >= 0 || B->StyleTemplateId() >= 0) return A->StyleTemplateId() == B->StyleTemplateId();
    return A->StyleName() == B->StyleName() &&
           A->Options().Contains(rvpaoContextualSpacing) == B->Options().Contains(rvpaoContextualSpacing);
}

// The shown item at or before ItemNo (-1: none).
Integer ShownAtOrBefore(TCustomRVFormattedData& D, Integer ItemNo) {
    if (ItemNo < 0) return -1;
    if (ItemNo >= D.ItemCount()) ItemNo = D.ItemCount() - 1;
    if (ItemNo < 0) return -1;
    return D.IsItemSkippedAsHidden(ItemNo) ? D.GetPrevNonHiddenItemNo(ItemNo) : ItemNo;
}

// The bottom of the line that ends with draw item Last: the greatest Top + Height + extra
// space below of its draw items.
TRVCoord LineBottomBefore(const TRVDrawLines& L, Integer Last) {
    TRVCoord bottom = 0;
    bool any = false;
    for (Integer i = Last; i >= 0; --i) {
        const TRVDrawLineInfo* d = L.Get(i);
        const TRVCoord b = d->Top + d->Height + d->GetExtraSpaceBelow();
        if (!any || b > bottom) bottom = b;
        any = true;
        if (d->FromNewLine) break;
    }
    return bottom;
}

// The draw item as a floating box, or null; the type code is asked first, as it is far cheaper
// than the cast over long lists.
const TRVFloatingDrawLineInfo* AsFloating(const TRVDrawLineInfo* D) {
    return D->GetTypeCode() == 4 ? dynamic_cast<const TRVFloatingDrawLineInfo*>(D) : nullptr;
}
TRVFloatingDrawLineInfo* AsFloating(TRVDrawLineInfo* D) {
    return D->GetTypeCode() == 4 ? dynamic_cast<TRVFloatingDrawLineInfo*>(D) : nullptr;
}

// The greatest bottom (Top + Height + extra space below) of the draw items First..Last.
TRVCoord MaxBottom(const TRVDrawLines& L, Integer First, Integer Last) {
    TRVCoord b = -std::numeric_limits<TRVCoord>::max();
    for (Integer i = First; i <= Last; ++i) {
        const TRVDrawLineInfo* d = L.Get(i);
        b = std::max(b, d->Top + d->Height + d->GetExtraSpaceBelow());
    }
    return b;
}

// True when no draw item of L is a floating box and the greatest bottom of every line is at
// most that of the next line (TRVDrawLines::LinesInOrder).
bool AreLinesInOrder(const TRVDrawLines& L) {
    constexpr TRVCoord none = -std::numeric_limits<TRVCoord>::max();
    TRVCoord prevLine = none, line = none;
    for (Integer i = 0; i < L.Count(); ++i) {
        const TRVDrawLineInfo* d = L.Get(i);
        if (!d || d->GetTypeCode() == 4) return false;
        if (d->FromNewLine && i > 0) {
            if (line < prevLine) return false;
            prevLine = line;
            line = none;
        }
        line = std::max(line, d->Top + d->Height + d->GetExtraSpaceBelow());
    }
    return line >= prevLine;
}

// The top of the line that starts with draw item First: the smallest Top - extra space above of
// its draw items. A floating box's own draw item is 1 high at the top of its line until the
// finished line stretches it; a line of nothing but boxes is stretched upwards to the smallest
// line height, so a box's draw item counts from its bottom (else that line and everything
// after it would move by the stretch as well).
TRVCoord LineTopFrom(const TRVDrawLines& L, Integer First) {
    constexpr TRVCoord FloatingOwnHeight = 1;
    TRVCoord top = 0;
    for (Integer i = First; i < L.Count(); ++i) {
        const TRVDrawLineInfo* d = L.Get(i);
        if (i > First && d->FromNewLine) break;
        TRVCoord t = d->Top - d->GetExtraSpaceAbove();
        if (AsFloating(d)) t = d->Top + d->Height - FloatingOwnHeight - d->GetExtraSpaceAbove();
        if (i == First || t < top) top = t;
    }
    return top;
}

bool HasFloatingDrawItem(const TRVDrawLines& L, Integer From, Integer To) {
    for (Integer i = From; i < To; ++i)
        if (AsFloating(L.Get(i))) return true;
    return false;
}

}  // namespace

TRVCoord TCustomRVFormattedData::GetSpaceBetweenParas(Integer PrevItemNo, Integer ParaNo, const TRVScreenAndDevice& SaD,
    TRVCoord MinLineWidth) {
    TRVStyle* style = GetRVStyle();
    const Integer aboveNo = GetNonHiddenParaNo(PrevItemNo);
    TRVCoord after = SpaceAfterOf(*this, aboveNo, SaD, MinLineWidth);
    TRVCoord before = SpaceBeforeOf(*this, ParaNo, SaD, MinLineWidth);
    // The options hold between two paragraphs of text; below a table (or another item as wide
    // as the text) both spaces count.
    if (GetItem(PrevItemNo)->GetBoolValue(rvbpFullWidth)) return after + before;
    const TParaInfo* above = style->ParaStyles()->Items(aboveNo);
    const TParaInfo* below = style->ParaStyles()->Items(ParaNo);
    const TRVParaOptions a = above->Options(), b = below->Options();
    if ((a.Contains(rvpaoContextualSpacing) || b.Contains(rvpaoContextualSpacing)) && SameStyleForSpacing(above, below)) {
        if (a.Contains(rvpaoContextualSpacing)) after = 0;
        if (b.Contains(rvpaoContextualSpacing)) before = 0;
    }
    return b.Contains(rvpaoCollapseSpacing) ? std::max(after, before) : after + before;
}

// ================================================================ full formatting

void TCustomRVFormattedData::Format(bool NoCaching, bool AbsRotation, TRVFMXCanvas* ARVCanvas) {
    Format_(false, true, false, 0, GetFormatCanvas(), ARVCanvas, false, NoCaching, false, false, AbsRotation);
}

bool TCustomRVFormattedData::Format_(bool OnlyResized, bool ForceFormat, bool NoScroll, Integer depth,
    fmx::TCanvas* Canvas, TRVFMXCanvas* ARVCanvas, bool OnlyTail, bool NoCaching, bool Reformatting,
    bool CallOnFormat, bool AbsRotation) {
    (void)CallOnFormat;
    // A request caused by the area resize that follows formatting is skipped once.
    if (AlreadyFormatted) {
        AlreadyFormatted = false;
        return false;
    }
    TRVStyle* style = GetRVStyle();
    if (depth > 1 || !style || State.Contains(rvstSkipFormatting) ||
        (OnlyTail && LastItemFormatted >= ItemCount() - 1))
        return false;

    if (depth == 0) {
        EnterFormattingState();
        NotifyFormatParas();
    }
    Integer startItemNo = OnlyTail ? std::max(LastItemFormatted + 1, 0) : 0;
    bool reformatted = false;
    bool formatted = false;  // a canvas and a font cache were there: the pass ran
    bool layoutTouched = false;
    TRVFormattingState st;
    TRVLayoutCheckArea checkArea;
    TRVFormatPassScope pass;  // measurements of the minimum-width pass serve the layout
    TPassCanvas canvas(*this, Canvas ? Canvas : GetFormatCanvas(), ARVCanvas);
    TRVFMXCanvas* rvCanvas = canvas.Get();

    // Closing when an exception passes: the floating lists, the formatting state and (through
    // the scopes) the canvas, the font cache and the transform are released; a half-built
    // layout is dropped so that nothing reads it.
    try {
        if (rvCanvas) {
            PrepareState(*this, st, rvCanvas, NoCaching, Reformatting, false);

            // What the view shows now, to keep it across a resize.
            Integer selStartNo = -1, selEndNo = -1, selStartOffs = 0, selEndOffs = 0;
            Integer topItemNo = -1;
            TRVCoord topItemDistance = 0, oldVOffs = 0;
            if (depth == 0) {
                if (OnlyResized) StoreSelBounds(selStartNo, selEndNo, selStartOffs, selEndOffs, false);
                if (!NoScroll) {
                    const TRVCoord vOffs = GetVOffs();
                    Integer d = GetDrawItemNo(vOffs, 1);
                    if (d >= DrawItems->Count()) d = DrawItems->Count() - 1;
                    if (d >= 0) {
                        const Integer itemNo = DrawItems->Get(d)->ItemNo;
                        while (d > 0 && DrawItems->Get(d - 1)->ItemNo == itemNo) --d;
                        topItemNo = itemNo;
                        topItemDistance = vOffs - GetTransformedDItemTop(d);
                    }
                }
                if (OnlyTail) oldVOffs = GetVOffs();
            }

            // Owners that hide scroll bars automatically: the first pass assumes the vertical
            // scroll bar is shown. That area, one pixel wide and two views high, takes the scroll
            // positions back within it (to the left edge, at most a view down): when the same
            // document is laid out again (OnlyResized, as after an edit) they are kept and given
            // back once the area has its real size, so that the view goes on showing what it
            // showed (a cell right of the first screen being typed into, its caret).
            bool areaNarrowed = false;
            TRVCoord keptHOffs = 0, keptVOffs = 0;
            if (depth == 0 && !OnlyTail && HasAutoHideScrollBars() && !IsRotationUsed() && !OnlyVScrollBarVisible()) {
                areaNarrowed = OnlyResized;
                keptHOffs = GetHOffs();
                keptVOffs = GetVOffs();
                SetDocumentAreaSize(1, 2 * GetHeight(), true, false);
            }

            TPassTransform transform(*this, rvCanvas, AbsRotation ? rvtrbAbsRoot : rvtrbRoot);
            // The style sheet does not change while the pass runs: whether text can be hidden
            // is decided once (the many hidden tests of the pass then skip text items at once).
            struct TNoHiddenTextScope {
                bool& Flag;
                bool Saved;
                ~TNoHiddenTextScope() { Flag = Saved; }
            } noHiddenText{FNoHiddenText, FNoHiddenText}, noneSkipped{FNoneSkipped, FNoneSkipped};
            FNoHiddenText = !CanTextBeHidden();
            // Nor do the items: whether any is skipped is decided once too, where no text can be
            // hidden (otherwise looking costs a style look-up for every text item).
            FNoneSkipped = false;
            FNoneSkipped = FNoHiddenText && !ShowsHiddenText() && !IsAnyItemSkipped();
            FParaAsked = {};
            const TRVCoord oldTextWidth = TextWidth, oldDocumentWidth = DocumentWidth;
            TRVScreenAndDevice SaD;
            InitScreenAndDevice(rvCanvas, SaD);
            const TRVCoord leftMargin = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetLeftMargin()));
            const TRVCoord rightMargin = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetRightMargin()));
            st.LeftMargin = leftMargin;
            st.RightMargin = rightMargin;
            checkArea = TRVLayoutCheckArea{leftMargin, SaD, st.MinLineWidth};

            // Widths.
            const TRVCoord minTextWidth = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetMinTextWidth()));
            const TRVCoord maxTextWidth = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetMaxTextWidth()));
            const TRVCoord availableWidth = GetWidthRot() - (leftMargin + rightMargin);
            DocumentWidth = IsDocWidthNeededWithin(startItemNo, &SaD, rvCanvas, availableWidth)
                                ? availableWidth
                                : std::max(CalculateDocWidthNeeded(startItemNo, &SaD, rvCanvas), availableWidth);
            if (DocumentWidth < minTextWidth) DocumentWidth = minTextWidth;
            if (GetOptions().Contains(rvoClientTextWidth))
                TextWidth = std::max(GetWidthRot() - (leftMargin + rightMargin), minTextWidth);
            else if (maxTextWidth > 0)
                TextWidth = std::min(maxTextWidth, DocumentWidth);
            else
                TextWidth = DocumentWidth;

            // The decision compares exactly: any change of the wrapping width rebuilds. So does a
            // layout that does not cover the items as they are (dropped by ClearTemporal, or items
            // added or deleted since): a resize must not keep it as if it were formatted.
            const bool reformat = (!OnlyResized && depth == 0) || TextWidth != oldTextWidth ||
                                  (depth == 0 && LastItemFormatted != ItemCount() - 1) ||
                                  (!GetFlags().Contains(rvflRoot) && DocumentWidth != oldDocumentWidth) ||
                                  ForceFormat;
            st.UseFormatCanvas = GetFormatCanvasEx(nullptr) != nullptr;
            formatted = true;
            if (reformat) {
                TPassFontCache cache(*this, st.UseFormatCanvas, rvCanvas, SaD);
                // Without a font cache nothing can be measured: the document stays as it was.
                formatted = cache.Get() != nullptr;
                if (formatted) {
                    const TRVCoord bottomMargin = RVScreenToDeviceY(SaD, static_cast<TRVCoord>(GetBottomMargin()));
                    layoutTouched = true;
                    if (OnlyTail) {
                        // The old bottom of the text: below it came the last paragraph's spacing.
                        st.Y = DocumentHeight - bottomMargin;
                        const Integer lastShown = ShownAtOrBefore(*this, LastItemFormatted);
                        if (lastShown >= 0)
                            st.Y -= SpaceAfterOf(*this, GetNonHiddenParaNo(lastShown), SaD, st.MinLineWidth);
                    } else {
                        st.Y = RVScreenToDeviceY(SaD, static_cast<TRVCoord>(GetTopMargin()));
                        ClearTemporal();
                    }
                    st.DrawItemIndex = DrawItems->Count();
                    st.FontCache = cache.Get();
                    TRVShapeAhead ahead(GetRVStyle()->GraphicInterface());
                    ShapeItemsAhead(*this, ahead, startItemNo, ItemCount() - 1, st);
                    FormatItems(*this, startItemNo, ItemCount() - 1, st, SaD, rvCanvas);
                    ahead.Finish();
                    FinishPendingTab(st, SaD);
                    TRVCoord extra = 0;
                    FinishLine(SaD, !State.Contains(rvstLastParaAborted), rvCanvas, st, extra);
                    st.FontCache = nullptr;
                    cache.Release();

                    DocumentHeight = bottomMargin + st.Y + st.PendingSpace + extra;
                    const Integer lastShown = GetLastNonHiddenItemNo();
                    if (lastShown >= 0)
                        DocumentHeight += SpaceAfterOf(*this, GetNonHiddenParaNo(lastShown), SaD, st.MinLineWidth);
                    if (st.Floats())
                        DocumentHeight = std::max(DocumentHeight, st.Floats()->GetFloatBottom() + bottomMargin);
                    AdjustVScrollUnits();
                    reformatted = true;
                }
            }
            transform.Restore();

            if (formatted) {
                // The scrollable area takes the new size; the resize must not format again.
                const TRVCoord oldWidth = GetWidth(), oldHeight = GetHeight();
                {
                    TBoolScope already(AlreadyFormatted);
                    if (IsVerticalText())
                        SetDocumentAreaSize(DocumentHeight, GetHeight(), true, true);
                    else
                        SetDocumentAreaSize(DocumentWidth + leftMargin + rightMargin, DocumentHeight, true, true);
                    if (areaNarrowed) {
                        HScrollTo(keptHOffs);
                        ScrollTo(keptVOffs, false);
                    }
                }
                // The visible size changed (a scroll bar appeared or went): one more pass for it.
                if (depth == 0 && (!RVCoordEqual(GetWidth(), oldWidth) || !RVCoordEqual(GetHeight(), oldHeight))) {
                    LeaveFormattingState();
                    bool again = false;
                    try {
                        again = Format_(OnlyResized, false, false, depth + 1, Canvas, rvCanvas, false, NoCaching,
                            Reformatting, CallOnFormat, AbsRotation);
                    } catch (...) {
                        EnterFormattingState();
                        throw;
                    }
                    EnterFormattingState();
                    if (again) {
                        reformatted = true;
                        startItemNo = 0;
                    }
                }

                if (depth == 0) {
                    if (OnlyResized && !NoScroll) {
                        Integer d = -1;
                        if (topItemNo >= 0 && topItemNo < ItemCount()) d = GetItem(topItemNo)->DrawItemNo;
                        if (d >= 0 && d < DrawItems->Count())
                            ScrollTo(GetTransformedDItemTop(d) + topItemDistance, false);
                        else
                            ScrollTo(0, false);
                    }
                    AdjustChildrenCoords(rvCanvas);
                    if (OnlyTail) ScrollTo(GetOptions().Contains(rvoScrollToEnd) ? DocumentHeight : oldVOffs, false);
                    if (OnlyResized) RestoreSelBounds(selStartNo, selEndNo, selStartOffs, selEndOffs, false);
                }
            }
        }
    } catch (...) {
        st.FreeFloats();
        st.FreeClearIgnore();
        if (layoutTouched) ClearTemporal();
        if (depth == 0) LeaveFormattingState();
        throw;
    }

    // Closing.
    st.FreeFloats();
    st.FreeClearIgnore();
    if (depth == 0) {
        LeaveFormattingState();
        // Without a canvas or a font cache nothing was formatted: the document stays as it was.
        if (formatted) {
            LastItemFormatted = ItemCount() - 1;
            DrawItems->LinesInOrder = AreLinesInOrder(*DrawItems);
            RVLayoutCheckAfterFormatting(*this, checkArea);
            DoAfterFormatting(startItemNo, ItemCount() - 1, false, !reformatted);
            AfterFormat();
        }
    }
    return reformatted;
}

// ================================================================ partial reformatting

void TCustomRVFormattedData::FormatParas(Integer StartDrawItemNo, Integer EndDrawItemNo, Integer ItemsInserted,
    bool ThisLevelOnly) {
    AdjustDrawItemsForFormatParas(StartDrawItemNo, EndDrawItemNo, ItemsInserted);
    FormatParasExact(StartDrawItemNo, EndDrawItemNo, ItemsInserted, false, ThisLevelOnly);
}

void TCustomRVFormattedData::AdjustDrawItemsForFormatParas(Integer& StartDrawItemNo, Integer& EndDrawItemNo,
    Integer ItemsInserted) {
    (void)ItemsInserted;
    if (DrawItems->Count() == 0) return;
    Integer paraStart = 0, paraEnd = 0;
    GetParaBoundsEx(StartDrawItemNo, EndDrawItemNo, paraStart, paraEnd, false);
    StartDrawItemNo = paraStart;
    EndDrawItemNo = paraEnd;
}

void TCustomRVFormattedData::FormatParasExact(Integer StartDrawItemNo, Integer EndDrawItemNo, Integer ItemsInserted,
    bool NoCaching, bool ThisLevelOnly) {
    TRVStyle* style = GetRVStyle();
    // The draw items name items from before the edit: without a way to rebuild them the layout
    // is dropped rather than left pointing at items that moved.
    if (!style) {
        ClearTemporal();
        return;
    }
    const TRVCoord oldClientWidth = GetWidth();
    StartPartialFormatting();
    NotifyFormatParas();
    TCustomRVData* absRoot = GetAbsoluteRootData();
    if (!absRoot) absRoot = this;

    Integer firstItem = 0, lastItem = -1;
    fmx::TRectF repaint;
    TRVLayoutCheckArea checkArea;
    {
        TRVStateScope formattingPart(absRoot->State, rvstFormattingPart);
        TPassCanvas canvas(*this, GetFormatCanvas(), nullptr);
        TRVFMXCanvas* rvCanvas = canvas.Get();
        if (!rvCanvas) {
            ClearTemporal();
            return;
        }
        TRVFormattingState st;
        try {
            TPassTransform transform(*this, rvCanvas, rvtrbAbsRoot);
            TRVScreenAndDevice SaD;
            InitScreenAndDevice(rvCanvas, SaD);
            PrepareState(*this, st, rvCanvas, NoCaching, false, ThisLevelOnly);
            st.UseFormatCanvas = GetCanvas() != GetFormatCanvas();
            TPassFontCache cache(*this, st.UseFormatCanvas, rvCanvas, SaD);
            if (!cache.Get()) {
                ClearTemporal();
                return;
            }

            // The range, clamped to the list (an empty range inserts before Start).
            const Integer oldCount = DrawItems->Count();
            const bool linesInOrder = DrawItems->LinesInOrder;
            Integer start = std::clamp(StartDrawItemNo, 0, oldCount);
            Integer end = std::clamp(EndDrawItemNo, start - 1, oldCount - 1);
            // Following lines that floating boxes narrowed or moved join the range.
            Integer end2 = end;
            while (end2 + 1 < oldCount && DrawItems->Get(end2 + 1)->FloatingAboveUsed) ++end2;
            if (end2 != end) {
                Integer paraStart = start, paraEnd = end2;
                GetParaBoundsEx(start, end2, paraStart, paraEnd, false);
                end2 = std::clamp(paraEnd, end2, oldCount - 1);
            }

            // The items to format: after the item before the range, up to the item before the one
            // after the range (its number corrected by the items inserted).
            auto lastItemBefore = [&](Integer End) {
                return End + 1 < oldCount ? DrawItems->Get(End + 1)->ItemNo + ItemsInserted - 1 : ItemCount() - 1;
            };
            firstItem = start > 0 ? DrawItems->Get(start - 1)->ItemNo + 1 : 0;
            lastItem = std::max(lastItemBefore(end), lastItemBefore(end2));
            // An empty item range (a deleted last section) stays empty: first may be one past the end.
            firstItem = std::clamp(firstItem, 0, ItemCount());
            lastItem = std::clamp(lastItem, -1, ItemCount() - 1);

            // Where the range starts, and where what follows it starts now.
            const TRVCoord top = start == 0 ? RVScreenToDeviceY(SaD, static_cast<TRVCoord>(GetTopMargin()))
                                            : LineBottomBefore(*DrawItems, start - 1);
            bool hasNext = end2 + 1 < oldCount;
            TRVCoord oldNextTop = hasNext ? LineTopFrom(*DrawItems, end2 + 1) : 0;
            const TRVCoord vOffs = GetVOffs();
            repaint = fmx::TRectF{0, top - 10 - vOffs, GetWidth(), 0};

            st.Y = top;
            st.DrawItemIndex = start;
            st.LeftMargin = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetLeftMargin()));
            st.RightMargin = RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetRightMargin()));
            checkArea = TRVLayoutCheckArea{st.LeftMargin, SaD, st.MinLineWidth};
            if (start < oldCount && DrawItems->Get(start)->FloatingAboveUsed)
                st.GetFloats()->FillFloatingCrossingY(top, start, DrawItems.get());

            // Replace the range's draw items in place.
            DrawItems->MarkForDelete(start, end2);
            st.FontCache = cache.Get();
            FormatItems(*this, firstItem, lastItem, st, SaD, rvCanvas);

            // While boxes are involved, the following lines are formatted too, one displayed line
            // at a time. The draw items after the formatted part still carry item numbers from
            // before the edit (off by ItemsInserted); they are corrected once, when moved below.
            bool placed = HasFloatingDrawItem(*DrawItems, start, st.DrawItemIndex);
            while (lastItem < ItemCount() - 1 && (placed || (st.Floats() && st.Floats()->Count() > 0))) {
                DrawItems->DeleteMarked();
                Integer lineStart = lastItem + 1, lineEnd = lastItem + 1;
                ExpandToNonHiddenLines(lineStart, lineEnd);
                lineEnd = std::max(lineEnd, lastItem + 1);
                const Integer from = st.DrawItemIndex;
                const Integer count = DrawItems->Count();
                Integer to = from;
                while (to < count && DrawItems->Get(to)->ItemNo + ItemsInserted <= lineEnd) ++to;
                hasNext = to < count;
                oldNextTop = hasNext ? LineTopFrom(*DrawItems, to) : 0;
                if (to > from) DrawItems->MarkForDelete(from, to - 1);
                FormatItems(*this, lastItem + 1, lineEnd, st, SaD, rvCanvas);
                placed = HasFloatingDrawItem(*DrawItems, from, st.DrawItemIndex);
                lastItem = lineEnd;
            }

            FinishPendingTab(st, SaD);
            TRVCoord extra = 0;
            FinishLine(SaD, true, rvCanvas, st, extra);
            st.Y += extra;
            DrawItems->DeleteMarked();
            st.FontCache = nullptr;
            cache.Release();

            // Spacing below the range: the space after its last paragraph and before the next.
            const Integer next = lastItem >= 0 ? GetNextNonHiddenItemNo(lastItem) : GetFirstNonHiddenItemNo();
            if (next < 0 || IsNonHiddenParaStart(next)) {
                const Integer lastShown = ShownAtOrBefore(*this, lastItem);
                if (lastShown >= 0 && next >= 0)
                    st.PendingSpace +=
                        GetSpaceBetweenParas(lastShown, GetNonHiddenParaNo(next), SaD, st.MinLineWidth);
                else if (lastShown >= 0)
                    st.PendingSpace += SpaceAfterOf(*this, GetNonHiddenParaNo(lastShown), SaD, st.MinLineWidth);
                else if (next >= 0)
                    st.PendingSpace += SpaceBeforeOf(*this, GetNonHiddenParaNo(next), SaD, st.MinLineWidth);
            }
            // Not moved to a whole pixel: a full formatting starts the next line where the range
            // ends, a fraction of a pixel included.
            const TRVCoord newTop = st.Y + st.PendingSpace;
            const Integer newCount = DrawItems->Count();
            const Integer after = st.DrawItemIndex;  // the first draw item after the new range

            repaint.Bottom = newTop - vOffs + 10;
            const bool unchanged = ItemsInserted == 0 && newCount == oldCount && hasNext &&
                                   RVCoordEqual(newTop, oldNextTop);
            TRVCoord contentBottom = newTop, floatBottom = 0;
            // The last paragraph's space after, taken before the items are renumbered (the last
            // shown item is found from the end of the list).
            TRVCoord spaceAfterLast = 0;
            if (!unchanged && lastItem < ItemCount() - 1) {
                // Read as stored: a renumbering still pending from an earlier edit would
                // otherwise be done to every item up to the end.
                TRVItemList::TStoredReads stored(Items());
                const Integer lastShown = GetLastNonHiddenItemNo();
                if (lastShown >= 0) spaceAfterLast = SpaceAfterOf(*this, GetNonHiddenParaNo(lastShown), SaD, st.MinLineWidth);
            }
            if (!unchanged) {
                // Move what follows: the draw items (Top, a box's float rectangle, the item
                // number corrected by the items inserted) and, when draw items were added or
                // removed, each later item's first draw item number. Both lists do it lazily,
                // when a draw item or an item is next handed out, so the edit does not walk the
                // rest of the document.
                const TRVCoord dy = hasNext ? newTop - oldNextTop : 0;
                DrawItems->ShiftFrom(after, dy, ItemsInserted);
                if (newCount != oldCount && !SharesItems()) Items()->ShiftDrawItemNos(lastItem + 1, newCount - oldCount);
            }
            // The lines stay in order when they were, no box is in the new range, and the line
            // before the range, the range's lines and the first line after it are in order.
            bool inOrder = linesInOrder && !(st.Floats() && st.Floats()->Count() > 0);
            {
                constexpr TRVCoord none = -std::numeric_limits<TRVCoord>::max();
                TRVCoord prevLine = none;
                if (inOrder && start > 0) {
                    Integer ls = start - 1;
                    while (ls > 0 && !DrawItems->Get(ls)->FromNewLine) --ls;
                    prevLine = MaxBottom(*DrawItems, ls, start - 1);
                }
                TRVCoord line = none;
                for (Integer i = start; i < after; ++i) {
                    const TRVDrawLineInfo* d = DrawItems->Get(i);
                    const TRVCoord b = d->Top + d->Height + d->GetExtraSpaceBelow();
                    contentBottom = std::max(contentBottom, b);
                    if (const TRVFloatingDrawLineInfo* f = AsFloating(d)) {
                        floatBottom = std::max(floatBottom, f->FloatBottom());
                        inOrder = false;
                    }
                    if (d->FromNewLine && i > start) {
                        if (line < prevLine) inOrder = false;
                        prevLine = std::max(prevLine, line);
                        line = none;
                    }
                    line = std::max(line, b);
                }
                if (line != none) {
                    if (line < prevLine) inOrder = false;
                    prevLine = std::max(prevLine, line);
                }
                if (inOrder && after < newCount) {
                    Integer le = after;
                    while (le + 1 < newCount && !DrawItems->Get(le + 1)->FromNewLine) ++le;
                    if (MaxBottom(*DrawItems, after, le) < prevLine) inOrder = false;
                }
            }
            DrawItems->LinesInOrder = inOrder;
            if (!unchanged) {
                // The content bottom: the lowest line bottom (with its extra spacing) and below it
                // the last paragraph's space after, or the lowest box bottom when that is lower,
                // as a full pass counts them, so that both passes give one height. With the lines
                // in order (before this edit, for the lines after the range) the lowest of the
                // later draw items is on the last line.
                if (after < newCount) {
                    if (linesInOrder) {
                        for (Integer i = newCount - 1; i >= after; --i) {
                            TRVCoord pending = 0;
                            const TRVDrawLineInfo* d = DrawItems->Peek(i, pending);
                            contentBottom = std::max(contentBottom, d->Top + pending + d->Height + d->GetExtraSpaceBelow());
                            if (d->FromNewLine) break;
                        }
                    } else {
                        for (Integer i = after; i < newCount; ++i) {
                            const TRVDrawLineInfo* d = DrawItems->Get(i);
                            contentBottom = std::max(contentBottom, d->Top + d->Height + d->GetExtraSpaceBelow());
                            if (const TRVFloatingDrawLineInfo* f = AsFloating(d)) floatBottom = std::max(floatBottom, f->FloatBottom());
                        }
                    }
                }
                contentBottom += spaceAfterLast;
                contentBottom = std::max(contentBottom, floatBottom);
                if (st.Floats()) contentBottom = std::max(contentBottom, st.Floats()->GetFloatBottom());

                const TRVCoord bottomMargin = RVScreenToDeviceY(SaD, static_cast<TRVCoord>(GetBottomMargin()));
                repaint.Bottom = std::max(contentBottom - vOffs + 10, DocumentHeight - bottomMargin + 10 - vOffs);
                const TRVCoord newHeight = contentBottom + bottomMargin;
                if (!RVCoordEqual(DocumentHeight, newHeight)) {
                    DocumentHeight = newHeight;
                    AdjustVScrollUnits();
                    const TRVCoord vOffsBefore = GetVOffs();
                    {
                        TBoolScope already(AlreadyFormatted);
                        if (IsVerticalText())
                            SetDocumentAreaSize(DocumentHeight, GetAreaWidthRot(), false, true);
                        else
                            SetDocumentAreaSize(GetAreaWidthRot(), DocumentHeight, false, true);
                    }
                    if (GetVOffs() != vOffsBefore) repaint = fmx::TRectF{0, 0, GetWidth(), GetHeight()};
                }
            }
            repaint.Bottom = std::min(repaint.Bottom, GetHeight());

            st.FreeFloats();
            st.FreeClearIgnore();
            AdjustChildrenCoords(rvCanvas);
            LastItemFormatted = ItemCount() - 1;
        } catch (...) {
            // A half-replaced layout is dropped (ClearTemporal also forgets a marked run).
            st.FreeFloats();
            st.FreeClearIgnore();
            ClearTemporal();
            throw;
        }
    }
    RVLayoutCheckAfterFormatting(*this, checkArea);
    InvalidateRect(repaint, false);
    DoAfterFormatting(firstItem, lastItem, true, false);

    // A scroll bar appeared or went on the control: its client width changed, so the whole
    // document is formatted again for it.
    if (GetFlags().Contains(rvflRoot) && !RVCoordEqual(GetWidth(), oldClientWidth))
        Format_(false, false, true, 0, nullptr, nullptr, false, NoCaching, false, false, false);
}
