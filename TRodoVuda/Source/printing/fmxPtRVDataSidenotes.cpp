// Sidenotes and text boxes on printed pages: each box becomes a small printable document,
// sized and placed on every page its anchor is printed on (headers and footers: once per page
// kind), and drawn below or above the page's text (see fmxPtRVData.h).
#include <algorithm>
#include <cmath>

#include "document/fmxRVSidenote.h"
#include "layout/fmxRodoVuda.h"
#include "printing/fmxPtRVData.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

// Round(Base x Value / 100000): Value holds thousandths of a percent.
TRVCoord RelativeSize(TRVCoord Base, Integer Value) {
    // The product is taken in double and lround rounds halves away from zero: Base 801 with Value
    // 50000 (50%) gives 400.5 and so 401.
    return static_cast<TRVCoord>(std::lround(static_cast<double>(Base) * Value / 100000.0));
}

// Places one box for page P of MainData's geometry and appends it to PtblData's list.
void PlaceSidenote(TCustomMultiPagePtblRVData* PtblData, TPrintableRVData* MainData, TRVSidenoteItemInfo* Note,
    TCustomMultiPagePtblRVData* AnchorData, Integer ItemNo, Integer P, Integer LocalPageNo, TRVFMXCanvas* Canvas,
    TRVCoord MinLineWidth) {
    // The numbered steps below depend on one another: the width needs the paddings, the text
    // height needs the width, and an aligned position needs the outer size. Without a style no
    // length can be converted, so no box is made.
    TRVStyle* style = MainData->GetRVStyle();
    if (!style) return;
    const TRVScreenAndDevice& sad = MainData->PrnSad;
    TRVBoxProperties* props = Note->BoxProperties();
    TRVBoxPosition* pos = Note->BoxPosition();
    const TRVCoord pw = MainData->GetPageWidth(), ph = MainData->GetPageHeight();
    const TRVCoord areaLeft = MainData->GetPrintableAreaLeft(P);
    const TRVCoord areaRight = areaLeft + MainData->GetWidth();
    // With a page 1000 wide and a text area from 100 to 800, the left margin is 100 and the right
    // one 200.
    const TRVCoord leftMargin = areaLeft, rightMargin = pw - areaRight;
    // On odd pages the inner margin is the left one and the outer margin the right one; on even
    // pages they swap. The width (step 3) and the horizontal position (step 6) must use the same
    // flag, or a box sized by one margin would land in the other.
    const bool odd = P % 2 != 0;
    const fmx::TRectF& phys = MainData->PhysM;
    // Top and bottom margins and the content height are asked for page P itself, because they go
    // by the kind of page.
    const fmx::TRectF kindM = MainData->GetTmpMForPage(P);
    const TRVCoord contentHeightOfPage = MainData->GetContentHeightForPage(P);

    // 1. Padding: inner spacing plus border, device pixels.
    const float ppi = MainData->GetPixelsPerInch();
    // The sizes in the box properties are outer sizes. The four paddings are taken off them to get
    // the room for the text, and step 6 and step 7 add them back when the box is aligned.
    const TRVCoord lp = props->GetTotalLeftPaddingSaD(style, &sad, ppi, MinLineWidth);
    const TRVCoord tp = props->GetTotalTopPaddingSaD(style, &sad, ppi, MinLineWidth);
    const TRVCoord rp = props->GetTotalRightPaddingSaD(style, &sad, ppi, MinLineWidth);
    const TRVCoord bp = props->GetTotalBottomPaddingSaD(style, &sad, ppi, MinLineWidth);

    // 2. The box's document.
    auto doc = std::make_unique<TRVSidenotePtblRVData>(MainData->RodoVuda(), Note->Document(), PtblData);
    doc->ParentDrawsBack = true;
    TRVBoxBackgroundRect* back = props->Background();
    // The document counts as opaque only with a background colour set and an opacity above 99999;
    // any lower opacity makes it transparent.
    doc->Transparent = !(back->Color() != rvclNone && back->Opacity() > 99999);
    doc->FColor = back->Color();
    doc->Sidenote = Note;
    // The anchor's document and item number stay with the box, so that RVDrawSidenotes can leave
    // it out when its anchor item is outside the printed range.
    doc->SidenoteItemRVData = AnchorData;
    doc->SidenoteItemNo = ItemNo;

    // 3. Width.
    TRVCoord boxWidth = 0;
    // The relative kinds differ only in the base they take a share of. For an outer margin of 200
    // on an odd page, a width of 50000 gives a box 100 wide, paddings included.
    switch (props->WidthType()) {
    case rvbwtAbsolute: boxWidth = style->GetAsDevicePixelsX(props->Width(), sad, MinLineWidth, false); break;
    case rvbwtRelPage: boxWidth = RelativeSize(pw, props->Width()); break;
    case rvbwtRelMainTextArea: boxWidth = RelativeSize(areaRight - areaLeft, props->Width()); break;
    case rvbwtRelLeftMargin: boxWidth = RelativeSize(leftMargin, props->Width()); break;
    case rvbwtRelRightMargin: boxWidth = RelativeSize(rightMargin, props->Width()); break;
    case rvbwtRelInnerMargin: boxWidth = RelativeSize(odd ? leftMargin : rightMargin, props->Width()); break;
    case rvbwtRelOuterMargin: boxWidth = RelativeSize(odd ? rightMargin : leftMargin, props->Width()); break;
    }
    // An outer width of 200 with paddings of 10 and 10 leaves 180 for the text. Paddings wider
    // than the box give 0, not a negative width.
    doc->Width = std::max<TRVCoord>(0, boxWidth - (lp + rp));
    // Width must be set before this call and DocumentHeight read after it, since the height
    // follows from how the text breaks into lines.
    doc->FormatInRect(Canvas);
    doc->Height = doc->DocumentHeight;

    // 4. Content height and the vertical offset of the text inside it.
    TRVCoord contentHeight = doc->DocumentHeight, vOffset = 0;
    // A box with automatic height keeps the height of its text and needs no vertical offset. Other
    // kinds take their height from the properties, whatever the length of the text.
    if (props->HeightType() != rvbhtAuto) {
        TRVCoord boxHeight = 0;
        switch (props->HeightType()) {
        case rvbhtAbsolute: boxHeight = style->GetAsDevicePixelsY(props->Height(), sad, MinLineWidth, false); break;
        case rvbhtRelPage: boxHeight = RelativeSize(ph, props->Height()); break;
        case rvbhtRelMainTextArea: boxHeight = RelativeSize(contentHeightOfPage, props->Height()); break;
        case rvbhtRelTopMargin: boxHeight = RelativeSize(kindM.Top, props->Height()); break;
        case rvbhtRelBottomMargin: boxHeight = RelativeSize(kindM.Bottom, props->Height()); break;
        default: break;
        }
        // From here on contentHeight is the height between the paddings. It can be smaller than
        // the text, in which case drawing cuts the text at the box's clip rectangle.
        contentHeight = std::max<TRVCoord>(0, boxHeight - (tp + bp));
        switch (props->VAlign()) {
        case tlCenter: vOffset = (contentHeight - doc->DocumentHeight) / 2; break;
        case tlBottom: vOffset = contentHeight - doc->DocumentHeight; break;
        default: vOffset = 0; break;
        }
        // Text taller than its box starts at the top, whatever the alignment: a height of 100 with
        // text of 140, centered, gives -20 and is raised to 0, so that the first lines stay
        // visible.
        vOffset = std::max<TRVCoord>(0, vOffset);
    }

    // 5. Anchor rectangles for boxes placed relative to their anchor.
    const bool inCell = pos->RelativeToCell() && AnchorData && AnchorData != PtblData &&
                        !dynamic_cast<TCustomMainPtblRVData*>(AnchorData) &&
                        !dynamic_cast<TRVHeaderFooterRVData*>(AnchorData);
    // A box relative to a table cell looks up the anchor on both axes, even when its anchor kind
    // is a page, margin or text area, because those then mean parts of the cell.
    const bool horRel = pos->HorizontalAnchor() == rvhanCharacter || inCell;
    const bool vertRel = pos->VerticalAnchor() == rvvanLine || pos->VerticalAnchor() == rvvanParagraph || inCell;
    fmx::TRectF rHorz{}, rVert{};
    bool foundHere = false;
    bool anchored = false;
    // One call fills both rectangles. An axis that is not relative to the anchor ignores its
    // rectangle and uses the page geometry in the switches below.
    if (horRel || vertRel)
        anchored = PtblData->GetAnchorObjectCoords(AnchorData, ItemNo, P, LocalPageNo, pos->HorizontalAnchor(),
            pos->VerticalAnchor(), pos->RelativeToCell(), rHorz, rVert, foundHere, MinLineWidth);
    (void)anchored;

    // 6. Horizontal position.
    const TRVCoord pageLeft = -phys.Left, pageRight = pw + phys.Right;
    TRVCoord l = 0, r = 0;
    if (horRel) {
        l = rHorz.Left;
        r = rHorz.Right;
    } else {
        switch (pos->HorizontalAnchor()) {
        case rvhanPage: l = pageLeft; r = pageRight; break;
        case rvhanLeftMargin: l = pageLeft; r = areaLeft; break;
        case rvhanMainTextArea: l = areaLeft; r = areaRight; break;
        case rvhanRightMargin: l = areaRight; r = pageRight; break;
        // The same odd and even rule as for the width: on an odd page the inner margin runs from
        // the page's left edge to the text area, on an even page from the text area to the right
        // edge.
        case rvhanInnerMargin: l = odd ? pageLeft : areaRight; r = odd ? areaLeft : pageRight; break;
        case rvhanOuterMargin: l = odd ? areaRight : pageLeft; r = odd ? pageRight : areaLeft; break;
        default: l = r = 0; break;
        }
    }
    const TRVCoord outerWidth = doc->Width + lp + rp;
    TRVCoord outerLeft = l;
    switch (pos->HorizontalPositionKind()) {
    case rvfpkAbsPosition: outerLeft = l + style->GetAsDevicePixelsX(pos->HorizontalOffset(), sad, MinLineWidth, false); break;
    // The offset is a share of the anchor range in thousandths of a percent: a range from 100 to
    // 900 with offset 25000 gives 100 + 800 x 0.25 = 300.
    case rvfpkPercentPosition: outerLeft = l + (r - l) * static_cast<TRVCoord>(pos->HorizontalOffset()) / 100000; break;
    // Alignment places the outer box, paddings included. In a range from 100 to 900, a box 200
    // wide starts at 100, 400 or 700 for left, center and right.
    case rvfpkAlignment:
        switch (pos->HorizontalAlignment()) {
        case rvfphalLeft: outerLeft = l; break;
        case rvfphalCenter: outerLeft = l + (r - l - outerWidth) / 2; break;
        case rvfphalRight: outerLeft = l + (r - l - outerWidth); break;
        }
        break;
    }
    // The position found so far is that of the outer edge; the document itself starts after the
    // left padding.
    const TRVCoord contentLeft = outerLeft + lp;

    // 7. Vertical position.
    TRVCoord t = 0, b = 0;
    if (vertRel) {
        t = rVert.Top;
        b = rVert.Bottom;
    } else {
        // The three bands share their borders: the top margin ends where the text area starts, and
        // the bottom margin starts where the text area ends, using the values of page P.
        switch (pos->VerticalAnchor()) {
        case rvvanPage: t = -phys.Top; b = ph + phys.Bottom; break;
        case rvvanTopMargin: t = -phys.Top; b = kindM.Top; break;
        case rvvanMainTextArea: t = kindM.Top; b = kindM.Top + contentHeightOfPage; break;
        case rvvanBottomMargin: t = kindM.Top + contentHeightOfPage; b = ph + phys.Bottom; break;
        default: t = b = 0; break;
        }
    }
    // The height of the box is used here, not that of the text, so a box of fixed height is
    // aligned the same way however much it holds.
    const TRVCoord outerHeight = contentHeight + tp + bp;
    TRVCoord outerTop = t;
    switch (pos->VerticalPositionKind()) {
    case rvfpkAbsPosition: outerTop = t + style->GetAsDevicePixelsY(pos->VerticalOffset(), sad, MinLineWidth, false); break;
    case rvfpkPercentPosition: outerTop = t + (b - t) * static_cast<TRVCoord>(pos->VerticalOffset()) / 100000; break;
    case rvfpkAlignment:
        switch (pos->VerticalAlignment()) {
        case rvfpvalTop: outerTop = t; break;
        case rvfpvalCenter: outerTop = t + (b - t - outerHeight) / 2; break;
        case rvfpvalBottom: outerTop = t + (b - t - outerHeight); break;
        }
        break;
    }
    const TRVCoord contentTop = outerTop + tp;

    // 8.-9. The rectangle, and the list it goes to.
    doc->FullRect = fmx::TRectF{contentLeft, contentTop, contentLeft + doc->Width, contentTop + contentHeight};
    doc->Left = contentLeft;
    // Only the text is moved by vOffset; FullRect stays, so vertical alignment never shifts the
    // frame.
    doc->Top = contentTop + vOffset;
    // A header or footer has one layout for many pages and so keeps its boxes itself, while other
    // documents keep them in the record of the page. The list takes ownership; a box for a page
    // without a record is freed on return.
    if (auto* hf = dynamic_cast<TRVHeaderFooterRVData*>(PtblData)) {
        if (!hf->Sidenotes) hf->Sidenotes = std::make_unique<TRVSidenoteList>();
        hf->Sidenotes->Add(std::move(doc));
    } else if (PtblData->Pages && P >= 1 && P <= PtblData->Pages->Count()) {
        TRVPageInfo* page = PtblData->Pages->Items(P - 1);
        if (!page->Sidenotes) page->Sidenotes = std::make_unique<TRVSidenoteList>();
        page->Sidenotes->Add(std::move(doc));
    }
}

}  // namespace

// Walks the notes of the source document, asks PtblData on which pages each anchor was printed,
// and lets PlaceSidenote make one box for each of those pages. The pages must exist by then. Boxes
// are added to the lists, so the old lists have to be dropped before formatting again.
void RVFormatSidenotes(TCustomMultiPagePtblRVData* PtblData, TPrintableRVData* MainData, TRVHFType HFType,
    TRVFMXCanvas* Canvas) {
    if (!PtblData || !MainData) return;
    TRVStyle* style = MainData->GetRVStyle();
    if (!style) return;
    const TRVCoord minLine = Canvas ? style->GraphicInterface()->MinLineWidth(Canvas) : 1;
    TCustomRVData* source = PtblData->GetSourceRVDataForPrintingEx();
    if (!source) return;
    // Notes in hidden text get boxes only when the source shows hidden text.
    const bool allowHidden = source->GetOptions().Contains(rvoShowHiddenText);
    const bool isHF = dynamic_cast<TRVHeaderFooterRVData*>(PtblData) != nullptr;
    for (TRVSidenoteItemInfo* note = RVGetFirstSidenote(source, allowHidden); note;
         note = RVGetNextSidenote(source, note, allowHidden)) {
        auto* parent = dynamic_cast<TCustomRVFormattedData*>(note->ParentRVData());
        if (!parent) continue;
        const Integer itemNo = parent->GetItemNo(note);
        if (itemNo < 0) continue;
        Integer pageNo = 0, localPageNo = 0, localPageCount = 0;
        TCustomMultiPagePtblRVData* anchorData = nullptr;
        // On success anchorData is the printable document that holds the anchor: PtblData itself,
        // or a nested one such as a table cell. An anchor without a page gets no box.
        if (!PtblData->GetPageNo(parent, itemNo, 1, pageNo, localPageNo, localPageCount, anchorData)) continue;
        // A header's or footer's box is placed with the geometry of its page kind: page 3 is a
        // normal page, 1 the title page, 2 an even page.
        if (isHF) pageNo = HFType == rvhftFirstPage ? 1 : HFType == rvhftEvenPages ? 2 : 3;
        // An anchor that goes over several pages gets a box on each: pageNo 4, localPageNo 1 and a
        // count of 3 give pages 4, 5 and 6 with local pages 1, 2 and 3. A count of 0 still gives
        // one box.
        for (Integer k = 0; k < std::max(1, localPageCount); ++k)
            PlaceSidenote(PtblData, MainData, note, anchorData, itemNo, pageNo + k, localPageNo + k, Canvas, minLine);
    }
}

namespace {

// The page shift of draw item k on page PageNo of D: the main document, headers and footers by
// their placement on the page, other paginated documents by the page's start (the second shift
// for draw items after a part the page starts with); DX is the area's left for the first kind.
void PageShiftOfDrawItem(TCustomMultiPagePtblRVData* D, Integer k, Integer PageNo, TRVCoord& DX, TRVCoord& DY) {
    bool secondShift = false;
    TRVPageInfo* page = D->Pages && PageNo >= 1 && PageNo <= D->Pages->Count() ? D->Pages->Items(PageNo - 1) : nullptr;
    // With StartPart 2 and StartDrawItemNo 7, draw item 7 is a continued part and uses the first
    // shift, while item 8 and later ones use the second.
    if (page) secondShift = page->StartPart > 0 && k != page->StartDrawItemNo;
    DX = 0;
    DY = 0;
    if (dynamic_cast<TCustomMainPtblRVData*>(D) || dynamic_cast<TRVHeaderFooterRVData*>(D)) {
        DX = D->GetPrintableAreaLeft(PageNo);
        DY = secondShift ? D->GetPageShiftY2(PageNo, PageNo) : D->GetPageShiftY(PageNo, PageNo);
    } else if (page) {
        DY = secondShift ? page->StartY2 : page->StartY;
    }
}

fmx::TRectF Moved(const fmx::TRectF& R, TRVCoord DX, TRVCoord DY) {
    return fmx::TRectF{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

}  // namespace

// The anchor lies in a document nested in a table printed on page CurPageNo of D (a cell, or a
// cell of a table in a cell): the cell that holds it is searched on its own page, and the
// rectangles found there are moved to D's page; with RelativeToCell, page, margin and text-area
// anchors found in the cell's own text become the cell's rectangles.
static bool GetNestedAnchorCoords(TCustomMultiPagePtblRVData* D, TCustomPrintableRVData* APtRVData, Integer ItemNo,
    Integer CurPageNo, Integer PageNoInPtRVData, TRVHorizontalAnchor HorObject, TRVVerticalAnchor VertObject,
    bool RelativeToCell, fmx::TRectF& RHorz, fmx::TRectF& RVert, bool& FoundHere, TRVCoord MinLineWidth) {
    Integer s = -1, e = -1, startPart = -1;
    D->GetDrawItemsRange(CurPageNo, s, e, startPart);
    // A page without draw items has no table to search.
    if (s < 0 || e < s) return false;
    for (Integer k = s; k <= e; ++k) {
        auto* info = dynamic_cast<TRVTablePrintInfo*>(D->DrawItems->Get(k));
        if (!info || !info->FTable) continue;
        // The page's first draw item shows the part the page starts with; its last one, when
        // it goes on over pages, its first part.
        Integer part = k == s ? startPart : -1;
        // Left at -1, the part number means that the table is not shown in parts here. If one
        // table is both first and last on the page, the part the page starts with wins.
        if (part < 0 && k == e && !info->PartsList.empty()) part = 0;
        TRVTableItemInfo* table = info->FTable;
        for (Integer r = 0; r < table->RowCount(); ++r)
            for (Integer c = 0; c < table->ColCount(); ++c) {
                const TRVTableStoreSubRVData loc(r, c);
                TCellPtblRVData* cell = info->GetPrintableRVDataFor(&loc);
                if (!cell) continue;
                // The same cell can show a different page of its own text in each part of the
                // table; a result of 0 or less means that there is no page to search.
                const Integer local = info->GetLocalPageNoFor(&loc, part);
                if (local <= 0) continue;
                // For a cell that is the anchor's document this measures the anchor; for another
                // cell it searches the tables inside that cell. The rectangles thus come from the
                // innermost cell, and each level on the way out moves them into its own
                // coordinates.
                if (!cell->GetAnchorObjectCoords(APtRVData, ItemNo, local, PageNoInPtRVData, HorObject, VertObject,
                        RelativeToCell, RHorz, RVert, FoundHere, MinLineWidth))
                    continue;
                fmx::TRectF inner{}, outer{};
                fmx::TPointF origin{};
                if (!info->GetSubDocCoords(&loc, part, inner, outer, origin, MinLineWidth)) return false;
                bool hReplaced = false, vReplaced = false;
                // FoundHere is true only if the anchor lies directly in this cell. It is cleared
                // below, so an outer cell does not put its own rectangles in place of the inner
                // cell's.
                if (RelativeToCell && FoundHere) {
                    hReplaced = true;
                    switch (HorObject) {
                    case rvhanPage: RHorz = outer; break;
                    case rvhanMainTextArea: RHorz = inner; break;
                    // The cell's margins are the strips between its outer and inner rectangles:
                    // with outer.Left 100 and inner.Left 108, the left margin runs from 100 to
                    // 108.
                    case rvhanLeftMargin: RHorz = fmx::TRectF{outer.Left, outer.Top, inner.Left, outer.Bottom}; break;
                    case rvhanRightMargin: RHorz = fmx::TRectF{inner.Right, outer.Top, outer.Right, outer.Bottom}; break;
                    // Other anchor kinds keep the rectangle found in the cell's text.
                    default: hReplaced = false; break;
                    }
                    vReplaced = true;
                    switch (VertObject) {
                    case rvvanPage: RVert = outer; break;
                    case rvvanMainTextArea: RVert = inner; break;
                    case rvvanTopMargin: RVert = fmx::TRectF{outer.Left, outer.Top, outer.Right, inner.Top}; break;
                    case rvvanBottomMargin: RVert = fmx::TRectF{outer.Left, inner.Bottom, outer.Right, outer.Bottom}; break;
                    default: vReplaced = false; break;
                    }
                }
                TRVCoord dx = 0, dy = 0;
                PageShiftOfDrawItem(D, k, CurPageNo, dx, dy);
                const TRVCoord x = D->DrawItems->Get(k)->GetObjectLeft() + dx;
                const TRVCoord y = D->GetTransformedDItemObjectTop(k) - dy;
                // Rectangles taken from the cell are relative to the table already, so they move
                // by the table's position only. Those found in the text are relative to the cell's
                // document and need its origin as well.
                RHorz = Moved(RHorz, x + (hReplaced ? 0 : origin.X), y + (hReplaced ? 0 : origin.Y));
                RVert = Moved(RVert, x + (vReplaced ? 0 : origin.X), y + (vReplaced ? 0 : origin.Y));
                FoundHere = false;
                return true;
            }
    }
    return false;
}

// Finds the anchor's rectangles in page coordinates. If the anchor belongs to another document the
// nested search takes over; otherwise the item's first draw item gives the left and right sides,
// and its line or paragraph the top and bottom. Returns false if the page or the item is not
// there.
bool TCustomMultiPagePtblRVData::GetAnchorObjectCoords(TCustomPrintableRVData* APtRVData, Integer ItemNo,
    Integer CurPageNo, Integer PageNoInPtRVData, TRVHorizontalAnchor HorObject, TRVVerticalAnchor VertObject,
    bool RelativeToCell, fmx::TRectF& RHorz, fmx::TRectF& RVert, bool& FoundHere, TRVCoord MinLineWidth) {
    if (APtRVData != this)
        return GetNestedAnchorCoords(this, APtRVData, ItemNo, CurPageNo, PageNoInPtRVData, HorObject, VertObject,
            RelativeToCell, RHorz, RVert, FoundHere, MinLineWidth);
    if (!PageExists(PageNoInPtRVData)) return false;
    if (ItemNo < 0 || ItemNo >= ItemCount()) return false;
    // The item's first draw item (draw items follow the items in order). The item's own
    // DrawItemNo belongs to the source's formatting, not to this one.
    Integer lo = 0, hi = DrawItems->Count();
    while (lo < hi) {
        const Integer mid = (lo + hi) / 2;
        if (DrawItems->Get(mid)->ItemNo < ItemNo) lo = mid + 1; else hi = mid;
    }
    const Integer a = lo;
    // The search ends at the next larger item when the item has no draw item, so equality has to
    // be checked.
    if (a >= DrawItems->Count() || DrawItems->Get(a)->ItemNo != ItemNo) return false;
    TRVDrawLineInfo* ad = DrawItems->Get(a);
    Integer first = a, last = a;
    if (VertObject == rvvanLine) {
        while (first > 0 && !DrawItems->Get(first)->FromNewLine) --first;
        while (last + 1 < DrawItems->Count() && !DrawItems->Get(last + 1)->FromNewLine) ++last;
    } else if (VertObject == rvvanParagraph) {
        while (first > 0 && !IsDrawItemParaStart(first)) --first;
        while (last + 1 < DrawItems->Count() && !IsDrawItemParaStart(last + 1)) ++last;
        // A paragraph can go over several pages, so only its lines on this page count.
        Integer s = 0, e = -1, part = -1;
        GetDrawItemsRange(PageNoInPtRVData, s, e, part);
        if (s >= 0 && e >= s) {
            first = std::max(first, s);
            last = std::min(last, e);
        }
    }
    TRVCoord top = 0, bottom = 0;
    for (Integer j = first; j <= last; ++j) {
        TRVDrawLineInfo* d = DrawItems->Get(j);
        const TRVCoord ty = GetTransformedDItemTop(j);
        const TRVCoord t = ty - d->GetExtraSpaceAbove(), b = ty + d->Height + d->GetExtraSpaceBelow();
        // The first draw item sets both limits, so the starting zeros never take part in the
        // comparison.
        if (j == first || t < top) top = t;
        if (j == first || b > bottom) bottom = b;
    }
    if (VertObject == rvvanParagraph) {
        // A paragraph's rectangle includes the space before and after it, which the draw items'
        // own heights do not give.
        TRVScreenAndDevice sad;
        InitScreenAndDevice(nullptr, sad);
        top -= SpaceBefore(first, sad, MinLineWidth);
        bottom += SpaceAfter(last, sad, MinLineWidth);
    }
    RVert = fmx::TRectF{ad->Left, top, ad->Left + ad->Width, bottom};
    // Page coordinates: the main document, headers and footers by their own placement; other
    // paginated documents by the page's start.
    bool secondShift = false;
    if (Pages && PageNoInPtRVData >= 1 && PageNoInPtRVData <= Pages->Count()) {
        TRVPageInfo* page = Pages->Items(PageNoInPtRVData - 1);
        secondShift = page->StartPart > 0 && a != page->StartDrawItemNo;
    }
    if (dynamic_cast<TCustomMainPtblRVData*>(this) || dynamic_cast<TRVHeaderFooterRVData*>(this)) {
        const TRVCoord dx = GetPrintableAreaLeft(CurPageNo);
        const TRVCoord dy = secondShift ? GetPageShiftY2(CurPageNo, CurPageNo) : GetPageShiftY(CurPageNo, CurPageNo);
        RVert = fmx::TRectF{RVert.Left + dx, RVert.Top - dy, RVert.Right + dx, RVert.Bottom - dy};
    } else if (Pages && PageNoInPtRVData >= 1 && PageNoInPtRVData <= Pages->Count()) {
        TRVPageInfo* page = Pages->Items(PageNoInPtRVData - 1);
        const TRVCoord dy = secondShift ? page->StartY2 : page->StartY;
        RVert = fmx::TRectF{RVert.Left, RVert.Top - dy, RVert.Right, RVert.Bottom - dy};
    }
    // With rotated text the unrotated positions do not apply, so the rectangle shrinks to the zero
    // point; for a cell, the nested search then moves that point to the cell's origin.
    if (GetSourceRVDataForPrinting() && GetSourceRVDataForPrinting()->GetRotation() != rvrotNone) RVert = fmx::TRectF{};
    // Both axes start from the same rectangle; they differ only after the nested search has
    // replaced one of them with a part of a cell.
    RHorz = RVert;
    FoundHere = true;
    return true;
}

// Draws the boxes of one layer, below or above the text, in list order. For each it draws the
// background, then the text clipped to the box, then the border, so that the border lies on top.
void RVDrawSidenotes(TCustomMultiPagePtblRVData* PtblData, TRVFMXCanvas* Canvas, Integer PageNo, bool PostFormatIt,
    bool BelowText, bool Printing, bool Preview, bool Correction, Integer GlobalPageNo) {
    if (!PtblData) return;
    TRVSidenoteList* list = PtblData->GetSidenoteList(PageNo);
    if (!list) return;
    TRVStyle* style = PtblData->GetRVStyle();
    if (!style) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    // A header's or footer's boxes are recorded by the document it belongs to.
    TCustomPrintableRVData* recorder = PtblData;
    if (auto* hf = dynamic_cast<TRVHeaderFooterRVData*>(PtblData))
        if (auto* parent = dynamic_cast<TCustomPrintableRVData*>(hf->FParentPrintData)) recorder = parent;
    // The recorder must not keep pointing at a box after drawing; the destructor clears the
    // pointer on every way out, including an exception.
    struct TForget {
        TCustomPrintableRVData* R;
        ~TForget() { R->FTextBoxItem = nullptr; }
    } forget{recorder};
    TRVScreenAndDevice sad;
    PtblData->InitScreenAndDevice(Canvas, sad);
    TRVDataRootProperties* props = PtblData->GetRootProperties();
    const bool darkMode = props && props->DarkMode;
    Integer minItem = 0, maxItem = -1;
    PtblData->GetPrintableItemsRange(minItem, maxItem);
    for (Integer k = 0; k < list->Count(); ++k) {
        TRVSidenotePtblRVData* box = list->GetItems(k);
        if (!box->Sidenote) continue;
        const bool below = box->Sidenote->BoxPosition()->PositionInText() == rvpitBelowText;
        if (below != BelowText) continue;
        // The anchor item must be printed (items of nested documents count as printed).
        if (box->SidenoteItemRVData == PtblData && (box->SidenoteItemNo < minItem || box->SidenoteItemNo > maxItem))
            continue;
        recorder->FTextBoxItem = box->Sidenote;
        TRVBoxProperties* bp = box->Sidenote->BoxProperties();
        // A copy, because the rectangle is handed over to be prepared for the background, while
        // the border below still needs the unchanged FullRect.
        fmx::TRectF wide = box->FullRect;
        bp->Background()->PrepareDrawSaD(wide, style, sad, Canvas, gi);
        bp->Background()->Draw(wide, Canvas, Printing, PtblData->GetColorMode(), darkMode, gi, true,
            PtblData->GetParentControl());
        TRVRegionSaveState clip{};
        gi->IntersectClipRectEx(Canvas, wide.Left, wide.Top, wide.Right, wide.Bottom, clip);
        // Restores the clipping in a destructor, so an exception while the text is drawn does not
        // leave the canvas clipped.
        struct TRestore {
            TRVGraphicInterface* GI;
            TRVFMXCanvas* C;
            TRVRegionSaveState& S;
            ~TRestore() { GI->RestoreClippingRegion(C, S); }
        };
        {
            // The inner block ends before the border is drawn, so the border is not cut by the
            // box's clip rectangle.
            TRestore restore{gi, Canvas, clip};
            // Needs the number of the page being drawn, so it runs here and before DrawPage.
            if (PostFormatIt) box->PostFormat(GlobalPageNo);
            box->DrawPage(1, GlobalPageNo, Canvas, Printing, Preview, Correction);
        }
        bp->Border()->DrawSaD(box->FullRect, Canvas, style, sad, PtblData->GetColorMode(), darkMode, gi,
            PtblData->GetParentControl());
    }
}
