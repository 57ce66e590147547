// Minimum widths: the narrowest width at which a document, a paragraph section or a range of
// items can be laid out without anything sticking out, and the placing of the platform controls
// of control items after formatting.
//
// A paragraph section is the run of items from one shown line start (a paragraph start or a
// line break) to the item before the next one. A wrapping section needs its widest single item
// plus the indents of its line; a no-wrap section needs its items side by side, with tabs
// resolved against the paragraph's tab stops. Floating boxes only raise the result to their own
// width. Every computation walks its range once; the text of an item is measured once (a wrapping
// item piece by piece).
//
// The width a document's lines need (CalculateDocWidthNeeded) leaves text in wrapping paragraphs
// out: line breaking cuts a word longer than the line at a caret stop, so a long word or URL
// never widens the document; pictures, tables, indents and no-wrap paragraphs still do.
//
// Widths are in device pixels (screen pixels when no screen-and-device record is given). Text
// is measured on the canvas given, or on a canvas made for the call over the format canvas;
// when the document is not shown on the format canvas, that canvas measures at 100 times the
// size and the measured widths are divided by 100.
#include <algorithm>
#include <memory>

#include "document/fmxRVItemControl.h"
#include "document/fmxRVItemFuncs.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVMarker.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVLineBreak.h"
#include "foundation/fmxRVStrFuncs.h"
#include "fmx/ScrollBox.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVScroll.h"

namespace {

// The canvas of one call: the one given, or a formatting canvas over the format canvas made for
// the call and released when the call ends (also on an exception).
class TMinWidthCanvas {
public:
    TMinWidthCanvas(TCustomRVFormattedData* AData, TRVFMXCanvas* Given) : D(AData), Canvas(Given) {
        if (!Canvas) {
            Owned = D->InitCanvasForFormatting(D->GetFormatCanvas());
            Canvas = Owned.get();
        }
    }
    ~TMinWidthCanvas() {
        if (Owned) D->DoneCanvasForFormatting(Owned);
    }
    TMinWidthCanvas(const TMinWidthCanvas&) = delete;
    TMinWidthCanvas& operator=(const TMinWidthCanvas&) = delete;

    TCustomRVFormattedData* D;
    TRVFMXCanvas* Canvas;

private:
    std::unique_ptr<TRVFMXCanvas> Owned;
};

// Whether measuring goes to the reference canvas (100 times the size): the document is shown on
// a canvas other than the one it is formatted on.
bool MeasuresOnReferenceCanvas(TCustomRVFormattedData* D) { return D->GetCanvas() != D->GetFormatCanvas(); }

// A style length as device pixels (screen pixels without PSaD).
TRVCoord DevX(TCustomRVFormattedData* D, TRVStyleLength V, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* Canvas) {
    TRVStyle* style = D->GetRVStyle();
    if (!style) return 0;
    const TRVCoord minWidth = style->GraphicInterface() && Canvas ? style->GraphicInterface()->MinLineWidth(Canvas) : 0;
    return style->GetAsDevicePixelsX(V, PSaD, D->GetPixelsPerInch(), minWidth, false);
}

// The text of text item ItemNo as displayed, with its font selected on Canvas.
TRVUnicodeString PrepareText(TCustomRVFormattedData* D, Integer ItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* Canvas, bool ToFormatCanvas, bool& BiDi) {
    TRVStyle* style = D->GetRVStyle();
    TCustomRVItemInfo* item = D->GetItem(ItemNo);
    TFontInfo* fi = style->TextStyles()->GetItem(D->GetActualStyle(item));
    const TRVBiDiMode bidi = D->GetParaBiDiMode(D->GetItemPara(ItemNo));
    fi->Apply(Canvas, bidi, D->GetFlags().Contains(rvflCanUseCustomPPI), false, nullptr, false, ToFormatCanvas, false,
        PSaD, style, D->GetPixelsPerInch());
    BiDi = D->GetItemBiDiMode(ItemNo) != rvbdUnspecified;
    return RVPrepareDisplayText(D->GetItemTextW(ItemNo), fi->StyleEx().Contains(rvfsAllCaps), false,
        D->AreSpecialCharactersShown(), false, false);
}

TRVCoord MeasureRun(TRVGraphicInterface* GI, TRVFMXCanvas* Canvas, const Char* S, Integer Len, bool BiDi,
    bool ToFormatCanvas) {
    if (Len <= 0) return 0;
    TRVTextDrawInfo info;
    const fmx::TSizeF size = GI->TextSize(Canvas, S, Len, BiDi, false, info);
    if (info) GI->TextDone(info);
    return RVFromRefCanvasScale(ToFormatCanvas, size.cx);
}

// The width of the whole display text of text item ItemNo.
TRVCoord TextItemWidth(TCustomRVFormattedData* D, Integer ItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* Canvas, bool ToFormatCanvas) {
    if (!Canvas) return 0;  // a document without any canvas cannot measure text
    bool bidi = false;
    const TRVUnicodeString s = PrepareText(D, ItemNo, PSaD, Canvas, ToFormatCanvas, bidi);
    return MeasureRun(D->GetRVStyle()->GraphicInterface(), Canvas, s.data(), static_cast<Integer>(s.size()), bidi,
        ToFormatCanvas);
}

// The widest piece of text item ItemNo that no break opportunity divides, without the spaces
// at its end. The pieces are found from the end backwards, each opportunity search stopping at
// the opportunity it finds, so the text is read once. Each piece is measured on its own, as it
// stands on a line that holds nothing else (the width line fitting gives it there too). The
// pieces are words, which recur across a document's paragraphs and cells, so their shaped forms
// are found in the shaped-text cache; the item's whole text, usually seen nowhere else, is left
// to line fitting, which shapes it anyway. A document of more texts than the cache holds then
// shapes each of them once per formatting pass, not once here and again in its layout.
TRVCoord TextItemMinWidth(TCustomRVFormattedData* D, Integer ItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* Canvas, bool ToFormatCanvas) {
    if (!Canvas) return 0;
    bool bidi = false;
    const TRVUnicodeString s = PrepareText(D, ItemNo, PSaD, Canvas, ToFormatCanvas, bidi);
    if (s.empty()) return 0;
    TRVGraphicInterface* gi = D->GetRVStyle()->GraphicInterface();
    TRVCoord widest = 0;
    Integer end = static_cast<Integer>(s.size()) - 1;  // last unit of the part not yet cut
    while (end >= 0) {
        Integer last = end;
        while (last >= 0 && s[static_cast<size_t>(last)] == SpaceChar) --last;
        if (last < 0) break;
        PRVUnicodeChar p = RVFindBreakPosBackward(s.data(), last, false, false);
        // The piece after the opportunity; a search that finds none leaves the whole rest.
        Integer first = p ? static_cast<Integer>(p - s.data()) + 1 : 0;
        if (first > last) first = last;  // defensive: always make progress
        widest = std::max(widest, MeasureRun(gi, Canvas, s.data() + first, last - first + 1, bidi, ToFormatCanvas));
        end = first - 1;
    }
    return widest;
}

bool IsNoWrapPara(TCustomRVFormattedData* D, Integer ItemNo) {
    if (!D->GetWordWrap()) return true;
    TRVStyle* style = D->GetRVStyle();
    return style && style->ParaStyles()->Items(D->GetNonHiddenParaNo(ItemNo))->Options().Contains(rvpaoNoWrap);
}

// The last item of the section that starts at line start ItemNo (the item before the next
// shown line start, or the last item).
Integer SectionEnd(TCustomRVFormattedData* D, Integer ItemNo) {
    Integer s = ItemNo, e = ItemNo;
    D->ExpandToNonHiddenLines(s, e);
    return e;
}

}  // namespace

// ================================================================ single items

TRVCoord TCustomRVFormattedData::CalculateMinItemWidthWrap(Integer ItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* RVCanvas, bool IgnoreFloating, bool IgnoreMarkers) {
    if (ItemNo < 0 || ItemNo >= ItemCount() || !GetRVStyle()) return 0;
    if (IsItemSkippedAsHidden(ItemNo)) return 0;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    if (IgnoreFloating && item->GetBoolValue(rvbpFloating)) return 0;
    TMinWidthCanvas canvas(this, RVCanvas);
    TRVCoord w = 0;
    if (IsWideEmptyTextItem(ItemNo)) {
        w = DevX(this, GetRVStyle()->TextStyles()->GetItem(GetActualStyle(item))->EmptyWidth(), PSaD, canvas.Canvas);
    } else if (IsTextItem(item)) {
        if (!FMinWidthTextCut) w = TextItemMinWidth(this, ItemNo, PSaD, canvas.Canvas, MeasuresOnReferenceCanvas(this));
    } else {
        w = item->GetMinWidth(PSaD, canvas.Canvas, this);
    }
    if (!IgnoreMarkers && item->SameAsPrev()) {
        const Integer prev = GetPrevNonHiddenItemNo(ItemNo);
        if (prev >= 0 && IsListMarkerItem(GetItem(prev))) w += GetItem(prev)->GetMinWidth(PSaD, canvas.Canvas, this);
    }
    return w;
}

// ================================================================ items side by side

TRVCoord TCustomRVFormattedData::CalculateMinItemsWidthNoWrap(Integer StartItemNo, Integer EndItemNo,
    const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas, bool IgnoreFloating, bool IgnoreMarkers) {
    TRVStyle* style = GetRVStyle();
    if (!style) return 0;
    StartItemNo = std::max<Integer>(StartItemNo, 0);
    EndItemNo = std::min<Integer>(EndItemNo, ItemCount() - 1);
    if (StartItemNo > EndItemNo) return 0;
    TMinWidthCanvas canvas(this, RVCanvas);
    const bool toFormat = MeasuresOnReferenceCanvas(this);
    const bool shared = SharesItems();

    TRVCoord position = 0, maxFloat = 0;
    // Tabs: the origin of tab positions, whether the indents are known, and the tab waiting for
    // the text after it (its width and stop, its alignment).
    bool tabsReady = false;
    TRVCoord origin = 0, leftIndent = 0, rightIndent = 0, leftMargin = 0;
    TRVScreenAndDevice ownSaD;
    const TRVScreenAndDevice* tabSaD = PSaD;
    bool tabPending = false;
    TRVCoord tabWidth = 0, tabStop = 0;
    TRVTabAlign tabAlign = rvtaLeft;
    auto finishTab = [&]() {
        if (!tabPending) return;
        tabPending = false;
        const TRVCoord after = position - tabStop;
        TRVCoord back = 0;
        switch (tabAlign) {
            case rvtaRight:
            case rvtaDecimal: back = after; break;
            case rvtaCenter: back = after / 2; break;
            default: break;
        }
        back = std::clamp<TRVCoord>(back, 0, tabWidth);
        position -= back;
    };

    for (Integer i = StartItemNo; i <= EndItemNo; ++i) {
        TCustomRVItemInfo* item = GetItem(i);
        if (IsItemSkippedAsHidden(i)) {
            if (!shared) item->DrawItemNo = -1;
            continue;
        }
        if (IgnoreMarkers && IsListMarkerItem(item)) continue;
        if (item->StyleNo == rvsTab) {
            if (!tabsReady) {
                tabsReady = true;
                if (!tabSaD) {
                    InitScreenAndDevice(canvas.Canvas, ownSaD);
                    tabSaD = &ownSaD;
                }
                const Integer lineStart = std::max<Integer>(GetNonHiddenLineStart(StartItemNo), 0);
                Integer paraStart = -1;
                TRVStyleLength first = 0, left = 0, right = 0;
                GetParaIndents(lineStart, IsNonHiddenParaStart(lineStart), first, left, right, paraStart);
                leftIndent = DevX(this, left, tabSaD, canvas.Canvas);
                rightIndent = DevX(this, right, tabSaD, canvas.Canvas);
                leftMargin = RVScreenToDeviceX(*tabSaD, static_cast<TRVCoord>(GetLeftMargin()));
                origin = leftMargin + DevX(this, first, tabSaD, canvas.Canvas) + leftIndent;
            }
            finishTab();
            TRVCoord stop = 0;
            String leader;
            TRVTabAlign align = rvtaLeft;
            style->GetNextTab(GetItemPara(i), origin + position, *tabSaD, stop, leader, align, GetBiDiMode(),
                leftIndent, rightIndent, leftMargin);
            const TRVCoord before = position;
            position = stop - origin;
            tabWidth = std::max<TRVCoord>(0, position - before);
            tabStop = position;
            tabAlign = align;
            tabPending = true;
            continue;
        }
        if (!IsTextItem(item)) {
            const TRVCoord w = item->GetMinWidth(PSaD, canvas.Canvas, this);
            if (item->GetBoolValue(rvbpFloating)) {
                if (!IgnoreFloating) maxFloat = std::max(maxFloat, w);
            } else {
                position += w;
            }
            continue;
        }
        if (IsWideEmptyTextItem(i))
            position += DevX(this, style->TextStyles()->GetItem(GetActualStyle(item))->EmptyWidth(), PSaD,
                canvas.Canvas);
        else
            position += TextItemWidth(this, i, PSaD, canvas.Canvas, toFormat);
    }
    finishTab();
    return std::max(position, maxFloat);
}

// ================================================================ sections

TRVCoord TCustomRVFormattedData::CalculateEmptyParaSectionWidth(Integer ItemNo, Integer& FirstParaItemNo,
    const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas, bool EventNegativeFirstIndent) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return 0;
    const Integer lineStart = GetNonHiddenLineStart(ItemNo);
    if (lineStart < 0 || IsHiddenUpToLineEnd(lineStart)) return 0;
    TMinWidthCanvas canvas(this, RVCanvas);
    return GetParaIndentsWidth(lineStart, FirstParaItemNo, EventNegativeFirstIndent, canvas.Canvas, PSaD);
}

TRVCoord TCustomRVFormattedData::CalculateMinItemsWidthPlusWrap(Integer StartItemNo, Integer EndItemNo,
    Integer& FirstParaItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* ARVCanvas) {
    StartItemNo = std::max<Integer>(StartItemNo, 0);
    EndItemNo = std::min<Integer>(EndItemNo, ItemCount() - 1);
    if (StartItemNo > EndItemNo) return 0;
    TMinWidthCanvas canvas(this, ARVCanvas);
    TRVCoord indent =
        std::max<TRVCoord>(0, CalculateEmptyParaSectionWidth(StartItemNo, FirstParaItemNo, PSaD, canvas.Canvas, false));
    TRVCoord result = 0;
    for (Integer i = StartItemNo; i <= EndItemNo; ++i) {
        if (IsItemSkippedAsHidden(i)) continue;
        if (IsNonHiddenParaStart(i)) FirstParaItemNo = i;
        if (i != StartItemNo && IsNonHiddenFromNewLine(i))
            indent =
                std::max<TRVCoord>(0, CalculateEmptyParaSectionWidth(i, FirstParaItemNo, PSaD, canvas.Canvas, false));
        TRVCoord need = indent;
        if (!IsListMarkerItem(GetItem(i))) need += CalculateMinItemWidthWrap(i, PSaD, canvas.Canvas, false, true);
        result = std::max(result, need);
    }
    return result;
}

TRVCoord TCustomRVFormattedData::CalculateParaSectionMinWidth(Integer StartItemNo, Integer& FirstParaItemNo,
    const TRVScreenAndDevice* PSaD, TRVFMXCanvas* ARVCanvas) {
    if (StartItemNo < 0 || StartItemNo >= ItemCount()) return 0;
    Integer s = StartItemNo, e = StartItemNo;
    ExpandToNonHiddenLines(s, e);
    if (s < 0 || e < s) return 0;
    TMinWidthCanvas canvas(this, ARVCanvas);
    if (IsNoWrapPara(this, s))
        return CalculateEmptyParaSectionWidth(s, FirstParaItemNo, PSaD, canvas.Canvas, true) +
               CalculateMinItemsWidthNoWrap(s, e, PSaD, canvas.Canvas, false, true);
    return CalculateMinItemsWidthPlusWrap(s, e, FirstParaItemNo, PSaD, canvas.Canvas);
}

TRVCoord TCustomRVFormattedData::CalculateParaSectionMinWidthDef(Integer StartItemNo) {
    Integer firstPara = -1;
    return CalculateParaSectionMinWidth(StartItemNo, firstPara, nullptr, nullptr);
}

TRVCoord TCustomRVFormattedData::CalculateParaSectionsMinWidth(Integer StartItemNo, Integer EndItemNo,
    Integer& FirstParaItemNo, const TRVScreenAndDevice* PSaD, TRVFMXCanvas* RVCanvas) {
    StartItemNo = std::max<Integer>(StartItemNo, 0);
    EndItemNo = std::min<Integer>(EndItemNo, ItemCount() - 1);
    if (StartItemNo > EndItemNo) return 0;
    ExpandToNonHiddenLines(StartItemNo, EndItemNo);
    if (StartItemNo < 0 || EndItemNo < StartItemNo) return 0;
    TMinWidthCanvas canvas(this, RVCanvas);
    TRVCoord result = 0;
    for (Integer i = StartItemNo; i <= EndItemNo; ++i) {
        if (IsItemSkippedAsHidden(i)) continue;
        if (IsNonHiddenParaStart(i)) FirstParaItemNo = i;
        if (IsNonHiddenFromNewLine(i))
            result = std::max(result, CalculateParaSectionMinWidth(i, FirstParaItemNo, PSaD, canvas.Canvas));
    }
    return result;
}

TRVCoord TCustomRVFormattedData::CalculateParaSectionsMinWidthDef(Integer StartItemNo, Integer EndItemNo) {
    Integer firstPara = -1;
    return CalculateParaSectionsMinWidth(StartItemNo, EndItemNo, firstPara, nullptr, nullptr);
}

// ================================================================ lines

TRVCoord TCustomRVFormattedData::CalculateMinLineWidth(Integer FirstItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* RVCanvas) {
    if (FirstItemNo < 0 || FirstItemNo >= ItemCount() || !GetRVStyle()) return 0;
    TMinWidthCanvas canvas(this, RVCanvas);
    TRVCoord w = 0;
    if (IsNoWrapPara(this, FirstItemNo)) {
        w = CalculateMinItemsWidthNoWrap(FirstItemNo, SectionEnd(this, FirstItemNo), PSaD, canvas.Canvas, true, false);
    } else {
        Integer measured = FirstItemNo;
        if (IsListMarkerItem(GetItem(FirstItemNo)) && FirstItemNo + 1 < ItemCount()) measured = FirstItemNo + 1;
        w = CalculateMinItemWidthWrap(measured, PSaD, canvas.Canvas, true, false);
    }
    if (GetNonHiddenParaStart(FirstItemNo) == FirstItemNo && !IsItemSkippedAsHidden(FirstItemNo) &&
        !GetItem(FirstItemNo)->GetBoolValue(rvbpFullWidth) && !GetParaListLevel(FirstItemNo))
        w += DevX(this, GetRVStyle()->ParaStyles()->Items(GetNonHiddenParaNo(FirstItemNo))->FirstIndent(), PSaD,
            canvas.Canvas);
    return w;
}

// ================================================================ ranges and documents

TRVCoord TCustomRVFormattedData::CalculateMinItemWidthPlusEx(Integer ItemNo) {
    Integer firstPara = -1;
    return CalculateParaSectionMinWidth(ItemNo, firstPara, nullptr, nullptr);
}

TRVCoord TCustomRVFormattedData::CalculateMinItemsWidthPlusEx(Integer StartItemNo, Integer EndItemNo) {
    StartItemNo = std::max<Integer>(StartItemNo, 0);
    EndItemNo = std::min<Integer>(EndItemNo, ItemCount() - 1);
    if (StartItemNo > EndItemNo) return 0;
    TMinWidthCanvas canvas(this, nullptr);
    // The first section: the line of StartItemNo.
    Integer firstStart = StartItemNo, firstEnd = StartItemNo;
    ExpandToNonHiddenLines(firstStart, firstEnd);
    if (firstStart < 0) return 0;
    auto partial = [&](Integer From, Integer To, Integer SectionStart) {
        if (IsNoWrapPara(this, SectionStart)) return CalculateParaSectionMinWidthDef(SectionStart);
        Integer firstPara = -1;
        return CalculateMinItemsWidthPlusWrap(From, To, firstPara, nullptr, canvas.Canvas);
    };
    TRVCoord result = partial(StartItemNo, std::min(firstEnd, EndItemNo), firstStart);
    if (EndItemNo > firstEnd) {
        Integer lastStart = EndItemNo, lastEnd = EndItemNo;
        ExpandToNonHiddenLines(lastStart, lastEnd);
        if (lastStart > firstEnd) {
            result = std::max(result, partial(lastStart, EndItemNo, lastStart));
            // The whole sections between the two.
            if (lastStart - 1 >= firstEnd + 1) {
                Integer firstPara = -1;
                result = std::max(result,
                    CalculateParaSectionsMinWidth(firstEnd + 1, lastStart - 1, firstPara, nullptr, canvas.Canvas));
            }
        }
    }
    return result;
}

TRVCoord TCustomRVFormattedData::CalculateMinDocWidthPlus(Integer FirstItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* RVCanvas) {
    // A record whose screen and device resolutions agree converts nothing: measure in pixels.
    if (PSaD && PSaD->ppixScreen == PSaD->ppixDevice && PSaD->ppiyScreen == PSaD->ppiyDevice) PSaD = nullptr;
    Integer firstPara = FirstItemNo;
    return CalculateParaSectionsMinWidth(FirstItemNo, ItemCount() - 1, firstPara, PSaD, RVCanvas);
}

namespace {

// While it lives, text in wrapping paragraphs needs no width of its own (FMinWidthTextCut).
struct TMinWidthTextCut {
    bool& Flag;
    bool Saved;
    explicit TMinWidthTextCut(bool& AFlag) : Flag(AFlag), Saved(AFlag) { Flag = true; }
    ~TMinWidthTextCut() { Flag = Saved; }
    TMinWidthTextCut(const TMinWidthTextCut&) = delete;
    TMinWidthTextCut& operator=(const TMinWidthTextCut&) = delete;
};

}  // namespace

TRVCoord TCustomRVFormattedData::CalculateDocWidthNeeded(Integer FirstItemNo, const TRVScreenAndDevice* PSaD,
    TRVFMXCanvas* RVCanvas) {
    const TMinWidthTextCut cut(FMinWidthTextCut);
    return CalculateMinDocWidthPlus(FirstItemNo, PSaD, RVCanvas);
}

TRVCoord TCustomRVFormattedData::CalculateParaSectionWidthNeeded(Integer ItemNo) {
    const TMinWidthTextCut cut(FMinWidthTextCut);
    return CalculateParaSectionMinWidthDef(ItemNo);
}

TRVCoord TCustomRVFormattedData::CalculateItemsWidthNeeded(Integer StartItemNo, Integer EndItemNo) {
    const TMinWidthTextCut cut(FMinWidthTextCut);
    return CalculateMinItemsWidthPlusEx(StartItemNo, EndItemNo);
}

TRVCoord TCustomRVFormattedData::CalculateMinWidthAfterInsert(TCustomRVItemInfo* Item, Integer InsertItemNo) {
    if (!Item || IsItemObjectHidden(Item)) return 0;
    TRVCoord w = Item->GetMinWidth(nullptr, nullptr, this);
    if (InsertItemNo >= 0 && InsertItemNo < ItemCount() && IsNoWrapPara(this, InsertItemNo))
        w += CalculateParaSectionMinWidthDef(InsertItemNo);
    return w;
}

// ================================================================ controls

void TCustomRVFormattedData::AdjustChildrenCoords(TRVFMXCanvas* RVCanvas) {
    // Nothing to move for a document that shares its contents, is a cell being laid out by its
    // table (moved when the table is placed), has no control to hold children,
    // or whose control holds none (its own scroll content aside): then no walk over the draw
    // items, which would make every partial formatting cost time in proportion to the document.
    if (GetFlags().Contains(rvflShareContents) || State.Contains(rvstDoNotMoveChildren) || !GetParentControl())
        return;
    // Children live in the root control (controls of items read from a file) or in its
    // document area (inserted controls and the editors of table cells). The area always holds
    // the shapes the view draws over the document (the caret, the drop caret, resize handles),
    // which are never stored and which no item places: they do not count.
    if (fmx::TControl* holder = RVGetParentForChildControls(this)) {
        const auto& children = holder->Controls();
        const bool holderHolds = std::any_of(children.begin(), children.end(),
            [](fmx::TControl* c) { return dynamic_cast<fmx::TScrollContent*>(c) == nullptr; });
        auto* control = dynamic_cast<TCustomRVControl*>(holder);
        fmx::TControl* area = control ? control->GetParentForChildControls() : nullptr;
        auto areaHolds = [area, holder] {
            if (!area || area == holder) return false;
            const auto& placed = area->Controls();
            return std::any_of(placed.begin(), placed.end(), [](fmx::TControl* c) { return c->Stored(); });
        };
        if (!holderHolds && !areaHolds()) return;
    }
    // The origin is looked up at the first item that places a control: for a table's cell it
    // finds the table in its document, which a table of many text cells must not pay per cell.
    TRVCoord ox = 0, oy = 0;
    bool originKnown = false;
    for (Integer i = 0; i < DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        if (!d || d->ItemNo < 0 || d->ItemNo >= ItemCount()) continue;
        // Text makes most draw items and holds no children: skipped before any type test, so
        // that this walk after every partial formatting stays cheap in a long document.
        TCustomRVItemInfo* raw = GetItem(d->ItemNo);
        if (!raw || raw->StyleNo >= 0) continue;
        auto* item = dynamic_cast<TRVNonTextItemInfo*>(raw);
        if (!item) continue;
        if (!originKnown) {
            GetOriginForInsertedControls(ox, oy);
            originKnown = true;
        }
        item->AdjustInserted(1, this, RVCanvas, d->GetObjectLeft() + ox, GetTransformedDItemObjectTop(i) + oy);
    }
    TCustomRVFormattedData* root = GetAbsoluteRootFormattedData();
    (root ? root : this)->AdjustSpecialControlsCoords(this);
}
