// Printable documents: the page records and drawing one page (see fmxPtRVData.h).
#include "printing/fmxPtRVData.h"

#include <algorithm>
#include <cmath>

#include "document/fmxRVItemBreaks.h"
#include "document/fmxRVItemGraphic.h"
#include "document/fmxRVItemRects.h"
#include "document/fmxRVLabelItem.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVNote.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"
#include "tables/fmxRVTable.h"

namespace {

constexpr std::string_view StyleNotAssigned = "Style of printable TRodoVuda component is not assigned";

// Both ends are inclusive, and a range with B below A contains nothing. DrawPage relies on this:
// it starts with 0..-1 until GetPrintableItemsRange fills in the real limits.
bool InRange(Integer I, Integer A, Integer B) { return I >= A && I <= B; }

}  // namespace

// ---------------------------------------------------------------- footnote lists and pages

Integer TRVFootnoteRefList::GetFootnoteIndex(const TRVFootnoteItemInfo* Footnote) const {
    // The search runs from the end, so with duplicates the last entry is the one found. Null
    // entries are skipped; -1 means the footnote is not listed.
    for (Integer i = Count() - 1; i >= 0; --i)
        if (Get(i) && Get(i)->Footnote == Footnote) return i;
    return -1;
}

void TRVFootnoteRefList::DeleteByFootnote(const TRVFootnoteItemInfo* Footnote) {
    const Integer i = GetFootnoteIndex(Footnote);
    if (i >= 0) Delete(i);
}

// Orders the notes by the Counter of their footnote. An entry that is null or has no footnote
// counts as 0, and equal counters keep their present order because the sort is stable. The
// pointers are sorted in a copy and then written back slot by slot, so the list keeps its length.
void TRVFootnoteRefList::Sort() {
    std::vector<TRVFootnotePtblRVData*> v;
    for (Integer i = 0; i < Count(); ++i) v.push_back(Get(i));
    std::stable_sort(v.begin(), v.end(), [](TRVFootnotePtblRVData* a, TRVFootnotePtblRVData* b) {
        const Integer ca = a && a->Footnote ? a->Footnote->Counter : 0;
        const Integer cb = b && b->Footnote ? b->Footnote->Counter : 0;
        return ca < cb;
    });
    for (Integer i = 0; i < Count(); ++i) Put(i, v[static_cast<size_t>(i)]);
}

// Takes a footnote off a page's list and, with ChangeHeight, gives the space it used back to
// Height. With Height 500, a reserved height of 30 and a separator of 10, removing the only note
// gives 540; if another note remains, the separator stays and the result is 530. A footnote that
// is not listed changes nothing.
void RVReleaseListedFootnote(TRVNoteListOwner& List, const TRVFootnoteItemInfo* Footnote, TRVCoord& Height,
                             bool ChangeHeight, TRVCoord SeparatorHeight) {
    TRVFootnoteRefList* refs = List.As<TRVFootnoteRefList>();
    const Integer index = refs ? refs->GetFootnoteIndex(Footnote) : -1;
    if (index < 0) return;
    // The reserved height has to be read before Delete, because the index no longer refers to this
    // note afterwards.
    if (ChangeHeight) Height += refs->Get(index)->ReservedHeight();
    refs->Delete(index);
    if (refs->Count() == 0) {
        // Reset drops the whole list, so refs must not be used after this point.
        List.Reset();
        if (ChangeHeight) Height += SeparatorHeight;
    }
}

// A page has notes when parts were carried over to it or when its own list starts with a real
// entry. NotesTop tests the same conditions, so the two must be changed together.
bool TRVPageInfo::HasNotes() const {
    return !Carried.empty() || (FootnoteRVDataList && FootnoteRVDataList->Count() > 0 && FootnoteRVDataList->Get(0));
}

// Carried parts come before the page's own notes, so the first of them gives the top. The result 0
// also stands for a page without notes; HasNotes tells the two cases apart.
TRVCoord TRVPageInfo::NotesTop() const {
    if (!Carried.empty()) return Carried.front().Top;
    if (FootnoteRVDataList && FootnoteRVDataList->Count() > 0 && FootnoteRVDataList->Get(0))
        return FootnoteRVDataList->Get(0)->Top;
    return 0;
}

// Copies a page record. The footnote list is rebuilt as a separate list object, so adding or
// deleting entries in one record leaves the other alone, but both lists point to the same footnote
// documents.
void TRVPageInfo::Assign(const TRVPageInfo& Source) {
    Carried = Source.Carried;
    LastNotePart = Source.LastNotePart;
    StartY = Source.StartY;
    StartY2 = Source.StartY2;
    DocumentHeight = Source.DocumentHeight;
    SpaceAfterText = Source.SpaceAfterText;
    StartDrawItemNo = Source.StartDrawItemNo;
    StartPart = Source.StartPart;
    FootnoteRVDataList.reset();
    if (Source.FootnoteRVDataList) {
        FootnoteRVDataList = std::make_unique<TRVFootnoteRefList>();
        for (Integer i = 0; i < Source.FootnoteRVDataList->Count(); ++i)
            FootnoteRVDataList->Add(Source.FootnoteRVDataList->Get(i));
    }
}

// Each record is allocated separately, so the returned pointer stays valid when the vector grows.
// The collection owns it; callers must not delete it.
TRVPageInfo* TRVPageCollection::Add() {
    FItems.push_back(std::make_unique<TRVPageInfo>());
    return FItems.back().get();
}

// ---------------------------------------------------------------- the printable document

TCustomPrintableRVData::TCustomPrintableRVData(TCustomRodoVuda* ARodoVuda) : TRodoVudaRVData(ARodoVuda) {}

TCustomPrintableRVData::~TCustomPrintableRVData() = default;

// The resolutions come from PrnSad and the canvas is ignored here, which is why
// AdjustPrintingWidthForPage can pass a null canvas.
void TCustomPrintableRVData::InitScreenAndDevice(TRVFMXCanvas* Canvas, TRVScreenAndDevice& SaD) {
    (void)Canvas;
    SaD = PrnSad;
}

void TCustomPrintableRVData::SetSourceRVData(TCustomRVData* Source) {
    FSourceRVData = Source;
    ShareItemsFrom(Source);
}

// The base document is a single page holding every draw item. With no draw items EndNo becomes -1,
// which callers read as an empty page. Part -1 means that the page does not start inside a split
// item.
void TCustomPrintableRVData::GetDrawItemsRange(Integer PageNo, Integer& StartNo, Integer& EndNo, Integer& Part) {
    (void)PageNo;
    StartNo = 0;
    EndNo = DrawItems->Count() - 1;
    Part = -1;
}

void TCustomPrintableRVData::GetPrintableItemsRange(Integer& MinItemNo, Integer& MaxItemNo) {
    MinItemNo = 0;
    MaxItemNo = ItemCount() - 1;
}

TRVCoord TCustomPrintableRVData::GetContentHeightForPage(Integer PageNo) {
    (void)PageNo;
    return GetHeight();
}

// When the state holds rvstFirstParaAborted, the list number and level come from the stored fields
// instead of the items. A negative list number means no list, and the result is then false
// although both outputs have been set.
bool TCustomPrintableRVData::GetFirstParaListInfo(Integer& ListNo, Integer& Level) {
    if (!State.Contains(rvstFirstParaAborted)) return TRodoVudaRVData::GetFirstParaListInfo(ListNo, Level);
    ListNo = FFirstParaListNo;
    Level = FFirstParaLevel;
    return ListNo >= 0;
}

// Refits the items of one page once its displayed number and the page count are known. An empty
// range, such as a page holding only notes, is left alone.
void TCustomPrintableRVData::AdjustPrintingWidthForPage(Integer PageNo, Integer DispPageNo, Integer PageCount) {
    Integer startNo = 0, endNo = -1, part = -1;
    GetDrawItemsRange(PageNo, startNo, endNo, part);
    if (startNo < 0 || endNo < startNo) return;
    TRVScreenAndDevice sad;
    InitScreenAndDevice(nullptr, sad);
    AdjustItemsPrintingWidth(startNo, endNo, part, DispPageNo, PageCount, &sad);
}

// The whole document counts as page 1 here, whatever its place in the job. The defaults, the
// global number and a count of 1, stay in force when GetPrintPageNumbers finds no main document or
// no callback.
void TCustomPrintableRVData::PostFormat(Integer GlobalPageNo) {
    Integer disp = GlobalPageNo, count = 1;
    GetPrintPageNumbers(GlobalPageNo, disp, count);
    AdjustPrintingWidthForPage(1, disp, count);
}

// DispPageNo and PageCount are in-out values: the caller sets defaults, and each is replaced only
// if the matching callback is assigned. The main document is this object itself or, for a nested
// one such as a header, the document of the parent control.
void TCustomPrintableRVData::GetPrintPageNumbers(Integer GlobalPageNo, Integer& DispPageNo, Integer& PageCount) {
    auto* main = dynamic_cast<TCustomMainPtblRVData*>(this);
    if (!main)
        if (auto* rv = dynamic_cast<TCustomRodoVuda*>(GetParentControl()))
            main = dynamic_cast<TCustomMainPtblRVData*>(rv->RVData.get());
    if (!main) return;
    if (main->Print.DispPageNo) DispPageNo = main->Print.DispPageNo(GlobalPageNo);
    if (main->Print.PagesCount) PageCount = main->Print.PagesCount();
}

// Tells the paint hooks whether the page's first item, or its last one with Last, lies in the
// printable item range. A draw item range that is empty or no longer fits the document counts as
// in range, so the indexes are never used to read a draw item in that case.
bool TCustomPrintableRVData::PageInRange(Integer StartNo, Integer EndNo, bool Last) {
    if (StartNo < 0 || EndNo < StartNo || EndNo >= DrawItems->Count()) return true;
    Integer minItem = 0, maxItem = -1;
    GetPrintableItemsRange(minItem, maxItem);
    return InRange(DrawItems->Get(Last ? EndNo : StartNo)->ItemNo, minItem, maxItem);
}

// Step 4 of DrawPage: the picture of a visible background, else the document colour.
void TCustomPrintableRVData::DrawPageBackground(TRVFMXCanvas* RVCanvas, TRVStyle* Style, Integer GlobalPageNo,
    bool DarkMode) {
    TRVGraphicInterface* gi = Style->GraphicInterface();
    const TRVCoord left = GetPrintableAreaLeft(GlobalPageNo), top = GetPrintableAreaTop(GlobalPageNo);
    const fmx::TRectF r{left, top, left + GetWidth(), top + GetContentHeightForPage(GlobalPageNo)};
    TRVBackgroundProperties* back = GetBackground();
    if (back && back->IsVisible()) {
        // The picture is placed by the background's printing rules; the colour mode goes with
        // it, so a grey or black-and-white page shows no coloured picture.
        back->Print(RVCanvas, r, r, PrnSad, RVApplyColorModeToBackColor(GetParentControl(), GetColor(),
                                                 GetColorMode(), DarkMode),
            100000, true, false, this, false, gi, GlobalPageNo, GetColorMode());
        return;
    }
    // Colour 0 is treated as no colour, so nothing is filled and what is already on the canvas
    // stays visible. The same happens when the parent draws the background.
    if (ParentDrawsBack || GetColor() == 0) return;
    gi->SetPen(RVCanvas, rvclNone, 0, rvpsClear);
    gi->SetBrush(RVCanvas, RVApplyColorModeToBackColor(GetParentControl(), GetColor(), GetColorMode(), DarkMode), 255);
    gi->FillRect(RVCanvas, r);
    // Puts back the empty brush that DrawPage set at its start, so later steps do not fill with
    // the page colour.
    gi->SetBrush(RVCanvas, rvclNone, 255);
}

namespace {

// The multi-page draw item that ends a page (not also its first) prints its first part there.
Integer LastItemPart(TCustomRVFormattedData* D, Integer k, Integer StartNo, Integer EndNo, Integer Part) {
    // With StartNo 3 and EndNo 7, a split item at 7 gives part 0, while item 3 keeps the part the
    // page starts in. If one item is both first and last, its given Part also stands, since the
    // page may show a middle piece of it.
    if (k == EndNo && k != StartNo)
        if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(D->DrawItems->Get(k)); m && !m->PartsList.empty()) return 0;
    return Part;
}

// The top and height a draw item occupies on the page: its part's for a page starting inside
// it, its first part's for a multi-page item that ends the page.
void ItemExtent(TRVDrawLineInfo* d, Integer Part, TRVCoord& Top, TRVCoord& Height) {
    // Only the height changes for a part. Top stays that of the whole draw item, and the page
    // shift passed through GetPageShiftY is what brings the part to its place.
    Top = d->Top;
    Height = d->Height;
    if (auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d); m && Part >= 0 && Part < static_cast<Integer>(m->PartsList.size())) {
        Height = m->PartsList[static_cast<size_t>(Part)]->Height;
    }
}

}  // namespace

// Step 8 of DrawPage: paragraph backgrounds and borders, then text backgrounds.
void TCustomPrintableRVData::DrawPageParaBackgrounds(TRVFMXCanvas* RVCanvas, TRVStyle* Style,
    const TRVScreenAndDevice& SaD, Integer PageNo, Integer GlobalPageNo, Integer StartNo, Integer EndNo, Integer Part,
    Integer MinItemNo, Integer MaxItemNo, bool Printing, bool DarkMode) {
    TRVGraphicInterface* gi = Style->GraphicInterface();
    const TRVCoord areaLeft = GetPrintableAreaLeft(GlobalPageNo);
    const TRVCoord leftMargin = static_cast<TRVCoord>(RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetLeftMargin())));
    TRVCoord shiftY = GetPageShiftY(PageNo, GlobalPageNo);
    Integer part = Part;
    const TRVCoord minLine = gi->MinLineWidth(RVCanvas);
    Integer k = StartNo;
    while (k <= EndNo) {
        // A group: the draw items of one paragraph section.
        Integer groupEnd = k + 1;
        // A new group starts only where the item number changes and the new item may start a
        // border. Several lines of one item, or items that continue a paragraph, therefore share
        // one background and one frame.
        while (groupEnd <= EndNo) {
            TRVDrawLineInfo* g = DrawItems->Get(groupEnd);
            if (g->ItemNo != DrawItems->Get(groupEnd - 1)->ItemNo && GetItem(g->ItemNo)->CanBeBorderStart()) break;
            ++groupEnd;
        }
        TRVDrawLineInfo* first = DrawItems->Get(k);
        TCustomRVItemInfo* item = GetItem(first->ItemNo);
        // A paragraph number outside the style sheet (a damaged document) draws no background.
        TParaInfo* para = InRange(item->ParaNo, 0, Style->ParaStyles()->Count() - 1)
                              ? Style->ParaStyles()->Items(item->ParaNo)
                              : nullptr;
        // Work out the rectangle only if something will be painted: a border, a background colour
        // with some opacity, or a handler that may draw its own. Breaks and items outside the
        // printable range get none. The loop below still runs for unwanted groups because it also
        // advances the page shift.
        const bool wanted = para && item->StyleNo != rvsBreak && InRange(first->ItemNo, MinItemNo, MaxItemNo) &&
                            (para->Border()->Style() != rvbNone ||
                                (para->Background()->Color() != 0 && para->Background()->Opacity() > 0) ||
                                static_cast<bool>(Style->OnDrawParaBack));
        TRVCoord top = 0, bottom = 0;
        bool firstDI = true;
        const TRVCoord groupShift = shiftY;
        for (Integer j = k; j < groupEnd; ++j) {
            TRVDrawLineInfo* d = DrawItems->Get(j);
            const Integer p = LastItemPart(this, j, StartNo, EndNo, part);
            TRVCoord t = 0, h = 0;
            ItemExtent(d, p, t, h);
            const TRVCoord tt = t - d->GetExtraSpaceAbove(), bb = t + h + d->GetExtraSpaceBelow();
            if (firstDI || tt < top) top = tt;
            if (firstDI || bb > bottom) bottom = bb;
            firstDI = false;
            if (j == StartNo && part != -1) {
                shiftY = GetPageShiftY2(PageNo, GlobalPageNo);
                part = -1;
            }
        }
        if (wanted) {
            // FParaStyle is set only while the style draws this paragraph. If drawing raises, the
            // reset object in DrawPage clears it.
            FParaStyle = para;
            // Only a negative first-line indent moves the left edge, so that a hanging first line
            // stays inside the box. With a left indent of 40, a first indent of -15 puts the edge
            // at 25, while +15 leaves it at 40.
            const TRVCoord firstIndent = std::min<TRVCoord>(0,
                Style->GetAsDevicePixelsX(para->FirstIndent(), SaD, minLine, false));
            fmx::TRectF r;
            r.Left = leftMargin + areaLeft + Style->GetAsDevicePixelsX(para->LeftIndent(), SaD, minLine, false) +
                     firstIndent;
            r.Right = leftMargin + areaLeft - Style->GetAsDevicePixelsX(para->RightIndent(), SaD, minLine, false) +
                      TextWidth;
            r.Top = top - groupShift;
            r.Bottom = bottom - groupShift;
            r.Right -= 1;
            r.Bottom -= 1;
            // The background gets its own copy of the rectangle to adjust, so the border below is
            // still drawn from the unchanged r.
            fmx::TRectF wide = r;
            para->Background()->PrepareDrawSaD(wide, Style, SaD, RVCanvas, gi);
            Style->DrawParaBack(RVCanvas, item->ParaNo, wide, Printing, GetColorMode(), DarkMode, true, GetParentControl());
            para->Border()->DrawSaD(r, RVCanvas, Style, SaD, GetColorMode(), DarkMode, gi, GetParentControl());
            FParaStyle = nullptr;
        }
        k = groupEnd;
    }

    // Text backgrounds: runs of one text style on one line, merged.
    if (Style->TextBackgroundKind() == rvtbkSimple && !Style->OnDrawTextBack) return;
    // The group loop may have moved on to the second shift and cleared the part, so both start
    // again from the page's first values for this second pass.
    shiftY = GetPageShiftY(PageNo, GlobalPageNo);
    part = Part;
    Integer runStart = -1;
    TRVCoord runLeft = 0, runRight = 0, runTop = 0, runBottom = 0;
    Integer runStyle = -1, runItem = -1;
    // A run keeps the shift that was in force when it began, because shiftY may change before the
    // run is painted.
    TRVCoord runShift = shiftY;
    // Paints the collected run, if there is one, and marks it as closed. It must be called before
    // the run's style, line or shift changes, and once more after the loop for the last run.
    auto flush = [&]() {
        if (runStart < 0) return;
        Style->DrawTextBack(RVCanvas, runItem, runStyle, this, runLeft + areaLeft, runTop - runShift,
            runRight - runLeft, runBottom - runTop, {}, Printing, GetColorMode(), DarkMode, GetParentControl());
        runStart = -1;
    };
    for (Integer j = StartNo; j <= EndNo; ++j) {
        TRVDrawLineInfo* d = DrawItems->Get(j);
        const Integer styleNo = GetActualStyle(GetItem(d->ItemNo));
        if (styleNo < 0 || !InRange(d->ItemNo, MinItemNo, MaxItemNo)) {
            flush();
        } else {
            TRVCoord t = d->Top - d->GetExtraSpaceAbove(), b = d->Top + d->Height + d->GetExtraSpaceBelow();
            // In this mode the background is as high as the whole line, not just the piece. A
            // piece from 100 to 120 on a line that also holds an item from 80 to 120 is painted
            // from 80 to 120. The line is found by walking back to the draw item that starts it
            // and forward to the one before the next start.
            if (Style->TextBackgroundKind() == rvtbkLines) {
                Integer ls = j;
                while (ls > 0 && !DrawItems->Get(ls)->FromNewLine) --ls;
                Integer le = j;
                while (le + 1 < DrawItems->Count() && !DrawItems->Get(le + 1)->FromNewLine) ++le;
                for (Integer x = ls; x <= le; ++x) {
                    TRVDrawLineInfo* e = DrawItems->Get(x);
                    t = std::min(t, e->Top - e->GetExtraSpaceAbove());
                    b = std::max(b, e->Top + e->Height + e->GetExtraSpaceBelow());
                }
            }
            // A run ends where the text style changes or a new line begins. Pieces of different
            // items with the same style on one line are merged, and the item number of the first
            // is passed on.
            if (runStart >= 0 && (styleNo != runStyle || d->FromNewLine)) flush();
            if (runStart < 0) {
                runStart = j;
                runStyle = styleNo;
                runItem = d->ItemNo;
                runLeft = d->Left;
                runTop = t;
                runBottom = b;
                runShift = shiftY;
            }
            runRight = d->Left + d->Width;
            runTop = std::min(runTop, t);
            runBottom = std::max(runBottom, b);
        }
        // The draw item in which the page starts uses the first shift and the rest use the second,
        // so the run is painted now rather than continued with the wrong shift.
        if (j == StartNo && part != -1) {
            flush();
            shiftY = GetPageShiftY2(PageNo, GlobalPageNo);
            part = -1;
        }
    }
    flush();
}

// Step 9 of DrawPage: the items.
// The box of a rectangle item on the page: inset by its outer spacing, filled with its
// background colour unless the item prints its own background, framed when it has a border.
static void DrawItemBox(TRVFMXCanvas* RVCanvas, TRVStyle* Style, const TRVScreenAndDevice& SaD, TRVDrawLineInfo* d,
    TCustomRVItemInfo* item, TRVCoord AreaLeft, TRVCoord ItemTop, bool DarkMode, rtl::TObject* Control,
    TRVColorMode ColorMode) {
    // Items that are not rectangle items have no box and are left without background or frame.
    auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
    if (!rect) return;
    TRVGraphicInterface* gi = Style->GraphicInterface();
    const TRVCoord minLine = gi->MinLineWidth(RVCanvas);
    const TRVCoord h = Style->GetAsDevicePixelsX(rect->OuterHSpacing, SaD, minLine, false);
    const TRVCoord v = Style->GetAsDevicePixelsY(rect->OuterVSpacing, SaD, minLine, false);
    // The object's edges move inwards by the outer spacing on both sides. With an object left of
    // 50, a width of 200, an area left of 100 and a spacing of 5, the box runs from 155 to 345.
    const fmx::TRectF box{d->GetObjectLeft() + AreaLeft + h, ItemTop + v,
        d->GetObjectLeft() + AreaLeft + d->GetObjectWidth() - h, ItemTop + d->GetObjectHeight() - v};
    if (rect->BackgroundColor != 0 && !item->GetBoolValue(rvbpItemPrintsBackground)) {
        gi->SetPen(RVCanvas, rvclNone, 0, rvpsClear);
        gi->SetBrush(RVCanvas, RVApplyColorModeToBackColor(Control, rect->BackgroundColor, ColorMode, DarkMode), 255);
        gi->FillRect(RVCanvas, box);
    }
    // The frame comes after the fill, and the brush is emptied first so that drawing the rectangle
    // does not cover the background. Colour 0 means no frame.
    if (rect->BorderWidth >= 1 && rect->BorderColor != 0) {
        const TRVCoord bw = Style->GetAsDevicePixelsX(rect->BorderWidth, SaD, minLine, false);
        gi->SetBrush(RVCanvas, rvclNone, 255);
        gi->SetPen(RVCanvas, RVApplyColorModeToColor(Control, rect->BorderColor, ColorMode, DarkMode), bw, rvpsSolid);
        gi->Rectangle(RVCanvas, box.Left, box.Top, box.Right, box.Bottom);
    }
}

// Has the item paint itself into a bitmap in screen pixels, then places that bitmap on the page at
// device resolution. The result is false when the size rounds to nothing, no bitmap could be
// created or the item declines to draw; the item's box has already been drawn by then. FItemTop
// must be set before the call.
bool TCustomPrintableRVData::PrintItemThroughBitmap(TRVFMXCanvas* RVCanvas, TRVStyle* Style,
    const TRVScreenAndDevice& SaD, Integer k, Integer Part, TRVCoord AreaLeft, bool Preview, bool DarkMode) {
    TRVDrawLineInfo* d = DrawItems->Get(k);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    TRVGraphicInterface* gi = Style->GraphicInterface();
    const TRVCoord minLine = gi->MinLineWidth(RVCanvas);
    const float docPPI = GetPixelsPerInch();
    const float unitsPPI = static_cast<float>(Style->UnitsPixelsPerInch());
    const bool docDPI = item->GetBoolValueEx(rvbpImageSizeInDocDPI, Style);
    const bool ownBack = item->GetBoolValue(rvbpItemPrintsBackground);
    // Padding belongs to the bitmap only when the item paints its own background, because the
    // picture then has to cover the padded area too. Otherwise it stays 0.
    TRVCoord padding = 0;
    if (ownBack)
        padding = docDPI ? Style->GetAsPixels(item->GetPadding(), docPPI, 0)
                         : static_cast<TRVCoord>(Style->GetAsStandardPixels(item->GetPadding()));
    // The page part of an item split across pages, when the page shows one.
    auto* multi = dynamic_cast<TRVMultiDrawItemInfo*>(d);
    TRVMultiDrawItemPart* partObj = multi && Part >= 0 && Part < static_cast<Integer>(multi->PartsList.size())
                                        ? multi->PartsList[static_cast<size_t>(Part)].get()
                                        : nullptr;
    // For a split item the part's own image height is used and no padding is added; a whole item
    // gets the padding above and below.
    TRVCoord height = partObj ? static_cast<TRVCoord>(partObj->GetImageHeight())
                              : static_cast<TRVCoord>(item->GetImageHeight(Style, unitsPPI)) + 2 * padding;
    TRVCoord width;
    // A full-width item reaches from its left edge to the right margin. That distance is measured
    // in device units and converted back, since the bitmap is sized in screen pixels.
    if (item->GetBoolValue(rvbpFullWidth))
        width = RVDeviceToScreenX(SaD, GetWidth() - RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetRightMargin())) - d->Left);
    else if (item->GetBoolValue(rvbpSpecialPrintImageWidth))
        width = RVDeviceToScreenX(SaD, d->Width) - 2 * static_cast<TRVCoord>(Style->GetAsStandardPixels(item->GetBorderWidth()));
    else
        width = static_cast<TRVCoord>(item->GetImageWidth(Style, unitsPPI)) + 2 * padding;
    const TRVColorMode colorMode = GetColorMode();
    DrawItemBox(RVCanvas, Style, SaD, d, item, AreaLeft, FItemTop, DarkMode, GetParentControl(), colorMode);
    const Integer bmpW = static_cast<Integer>(std::lround(width)), bmpH = static_cast<Integer>(std::lround(height));
    // CreateBitmap is not asked for an empty picture: a width of 0.4, for example, rounds to 0 and
    // ends here.
    if (bmpW <= 0 || bmpH <= 0) return false;
    // A transparent bitmap: what lies behind the item (its box, the page) shows through.
    std::unique_ptr<TRVRasterGraphicFM> bmp = RVGetGraphicHandler()->CreateBitmap(bmpW, bmpH, true, rvclNone);
    if (!bmp) return false;
    if (!item->PrintToBitmap(bmp->GetBitmap(), Preview, this, k, partObj, colorMode, DarkMode)) return false;
    TRVCoord w = static_cast<TRVCoord>(bmp->GetWidth()), h = static_cast<TRVCoord>(bmp->GetHeight());
    // A bitmap made at the document's resolution is brought back to the style's unit resolution.
    // At a document PPI of 300 and a unit PPI of 96, a bitmap 600 pixels wide is placed as 192. A
    // document PPI of 0 skips this and avoids dividing by zero.
    if (docDPI && docPPI > 0) {
        w = w * unitsPPI / docPPI;
        h = h * unitsPPI / docPPI;
    }
    TRVCoord dx, dy;
    // A bitmap that holds the item's own background starts just inside the outer spacing and the
    // border, because the padding is already in it. Other bitmaps are offset by the item's whole
    // border width and height.
    if (ownBack) {
        auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
        const TRVStyleLength hs = rect ? rect->OuterHSpacing + rect->BorderWidth : 0;
        const TRVStyleLength vs = rect ? rect->OuterVSpacing + rect->BorderWidth : 0;
        dx = Style->GetAsDevicePixelsX(hs, SaD, minLine, false);
        dy = Style->GetAsDevicePixelsY(vs, SaD, minLine, false);
    } else {
        dx = Style->GetAsDevicePixelsX(item->GetBorderWidth(), SaD, minLine, false);
        dy = Style->GetAsDevicePixelsY(item->GetBorderHeight(), SaD, minLine, false);
    }
    // Smooth scaling is the default; it is turned off only by an item property that is present and
    // 0.
    Integer smooth = 1;
    if (!item->GetExtraIntProperty(rvepSmoothScaling, smooth)) smooth = 1;
    const TRVCoord x = d->GetObjectLeft() + AreaLeft + dx, y = FItemTop + dy;
    RVDrawOrPrintBitmap(RVCanvas, &SaD, bmp.get(), smooth != 0, gi, true, x, y, w, h);
    // The position is already in device units but w and h are still screen sizes, so only the size
    // is converted for the rectangle passed on.
    if (dynamic_cast<TRVGraphicItemInfo*>(item))
        DoAfterPrintImage(this, item, RVCanvas,
            fmx::TRectF{x, y, x + RVScreenToDeviceX(SaD, w), y + RVScreenToDeviceY(SaD, h)}, &SaD);
    return true;
}

void TCustomPrintableRVData::DrawPageItems(TRVFMXCanvas* RVCanvas, TRVStyle* Style, const TRVScreenAndDevice& SaD,
    Integer PageNo, Integer GlobalPageNo, Integer StartNo, Integer EndNo, Integer Part, Integer MinItemNo,
    Integer MaxItemNo, bool Printing, bool Preview, bool Correction, bool DarkMode) {
    TRVGraphicInterface* gi = Style->GraphicInterface();
    const TRVCoord areaLeft = GetPrintableAreaLeft(GlobalPageNo);
    TRVCoord shiftY = GetPageShiftY(PageNo, GlobalPageNo);
    Integer part = Part;
    const float ppi = GetPixelsPerInch();
    const TRVColorMode colorMode = GetColorMode();
    rtl::TObject* control = GetParentControl();
    const TRVCoord minLine = gi->MinLineWidth(RVCanvas);
    // Remembers the text style last applied to the canvas, so that neighbouring pieces of one
    // style do not set the font again. The value -1 matches no text style and forces the next
    // piece to apply its own.
    Integer lastStyle = -1;
    for (Integer k = StartNo; k <= EndNo; ++k) {
        TRVDrawLineInfo* d = DrawItems->Get(k);
        FDrawItem = d;
        if (d->ItemNo < MinItemNo) continue;
        // Draw items follow the order of the items, so nothing after the first one past the range
        // can belong to it.
        if (d->ItemNo > MaxItemNo) break;
        part = LastItemPart(this, k, StartNo, EndNo, part);
        TCustomRVItemInfo* item = GetItem(d->ItemNo);
        const TRVCoord y = d->Top - shiftY;
        if (item->GetBoolValueEx(rvbpJump, Style))
            DoDrawHyperlink(GetSourceRVDataForPrinting(), d->ItemNo,
                fmx::TRectF{d->Left + areaLeft, y, d->Left + areaLeft + d->Width, y + d->Height});
        // A checkpoint is drawn once, at the draw item its item refers to. Part -1 (not split) and
        // 0 (the first part) qualify; on a page that continues the item, part is 1 or more and the
        // mark is not repeated.
        if (item->Checkpoint && item->DrawItemNo == k && part < 1) {
            FItemTop = y;
            DoDrawCheckpoint(GetSourceRVDataForPrinting(), d->ItemNo, d->Left + areaLeft, FItemTop);
        }
        const Integer styleNo = GetActualStyle(item);
        if (styleNo < 0) {
            // Non-text items print themselves at device resolution; an item whose page starts
            // inside it is placed with the first shift, the rest of the page with the second.
            FItemTop = (dynamic_cast<TRVFloatingDrawLineInfo*>(d) ? GetTransformedDItemObjectTop(k) : d->Top) - shiftY;
            const Integer states = rvidsPrint;
            const TRVCoord x = d->GetObjectLeft() + areaLeft;
            const bool noMetafiles = GetNoMetafiles();
            // The bitmap route is taken on a real print, or in a preview that cannot draw
            // transparently, and only for items that ask for it. Which property they ask with
            // depends on whether metafiles are ruled out.
            const bool throughBitmap =
                (Printing || !AllowTransparentDrawing()) &&
                ((!noMetafiles && item->GetBoolValueEx(rvbpPrintToBMP, Style)) ||
                    (noMetafiles && item->GetBoolValueEx(rvbpPrintToBMPIfNoMetafiles, Style)));
            if (throughBitmap) {
                PrintItemThroughBitmap(RVCanvas, Style, SaD, k, part, areaLeft, Preview, DarkMode);
            } else if (item->GetBoolValue(rvbpFullWidth)) {
                // This is the right edge of the text area as a page coordinate, not a width. A
                // break is given right - x as its width, while a table and PaintFullWidth take the
                // edge itself.
                const TRVCoord right = static_cast<TRVCoord>(RVScreenToDeviceX(SaD, static_cast<TRVCoord>(GetLeftMargin()))) +
                                       areaLeft + TextWidth;
                if (auto* line = dynamic_cast<TRVBreakItemInfo*>(item)) {
                    line->Print(RVCanvas, x, FItemTop, right - x, d->Height, &SaD, colorMode, this);
                } else if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
                    // A table prints its part of this page: the one the page starts in, else its first.
                    auto* m = dynamic_cast<TRVMultiDrawItemInfo*>(d);
                    const Integer tablePart = k == StartNo && Part >= 0 ? Part : (m && !m->PartsList.empty() ? 0 : -1);
                    // The cells are drawn on the job's page, whatever page of this document it
                    // is (a header's page 1, a cell's own page): their page fields show its number.
                    table->Print(RVCanvas, x, FItemTop, right, Printing, Preview, Correction, SaD, tablePart, colorMode,
                        this, k, GlobalPageNo, false);
                } else
                    item->PaintFullWidth(x, right, FItemTop, RVCanvas, states, Style, fmx::TRectF{}, this, k, areaLeft,
                        -shiftY, nullptr, false, GetNoMetafiles());
            } else {
                DrawItemBox(RVCanvas, Style, SaD, d, item, areaLeft, FItemTop, DarkMode, control, colorMode);
                // Items that print themselves at device resolution do; the rest paint with the
                // print state.
                if (auto* pic = dynamic_cast<TRVGraphicItemInfo*>(item)) {
                    pic->Print(RVCanvas, &SaD, x, FItemTop, this);  // inside its border
                    // The rectangle passed to DoAfterPrintImage covers the picture alone, so it
                    // starts inside the border by bw and bh and uses the image size in device
                    // units.
                    const float docPPI = GetPixelsPerInch();
                    const TRVCoord bw = Style->GetAsDevicePixelsX(item->GetBorderWidth(), SaD, minLine, false);
                    const TRVCoord bh = Style->GetAsDevicePixelsY(item->GetBorderHeight(), SaD, minLine, false);
                    const TRVCoord iw = static_cast<TRVCoord>(pic->GetImageWidthEx(Style, &SaD, docPPI));
                    const TRVCoord ih = static_cast<TRVCoord>(pic->GetImageHeightEx(Style, &SaD, docPPI));
                    DoAfterPrintImage(this, item, RVCanvas, fmx::TRectF{x + bw, FItemTop + bh, x + bw + iw, FItemTop + bh + ih},
                        &SaD);
                } else if (auto* tab = dynamic_cast<TRVTabItemInfo*>(item)) {
                    tab->Print(RVCanvas, x, FItemTop, d->Width, d->Height, &SaD, colorMode, this);
                } else if (auto* bullet = dynamic_cast<TRVBulletItemInfo*>(item)) {
                    bullet->Print(RVCanvas, &SaD, x, FItemTop, this);
                } else if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
                    marker->Print(RVCanvas, x, FItemTop, &SaD, colorMode, this, d, false);
                } else if (auto* label = dynamic_cast<TRVLabelItemInfo*>(item)) {
                    // These defaults print the global page number and a count of 1 when no main
                    // document supplies better values.
                    Integer disp = GlobalPageNo, count = 1;
                    GetPrintPageNumbers(GlobalPageNo, disp, count);
                    label->Print(RVCanvas, x, FItemTop, d, &SaD, colorMode, count, disp, this);
                } else {
                    item->Paint(x, FItemTop, RVCanvas, states, d, this, false, GetNoMetafiles());
                }
            }
            // A non-text item may have changed the canvas font or colours, so the next text piece
            // must apply its style again even if it is the same as before.
            lastStyle = -1;
        } else {
            // Text at device resolution; spelling marks (shown only on screen) never print.
            TRVTextDrawStates drawStates;
            const TRVBiDiMode bidi = GetParaBiDiMode(GetItemPara(d->ItemNo));
            // Only the font setup is skipped for a repeated style. The colours below are applied
            // for every piece.
            if (styleNo != lastStyle) {
                Style->ApplyStyle(RVCanvas, styleNo, bidi, GetFlags().Contains(rvflCanUseCustomPPI), true, nullptr, false,
                    false, UseVerticalFonts(), &SaD, ppi);
                lastStyle = styleNo;
            }
            // Outside rvtbkSimple the merged backgrounds were painted in the earlier step, so the
            // brush is emptied to keep the text from painting over them piece by piece.
            if (Style->TextBackgroundKind() != rvtbkSimple) {
                Style->ApplyStyleTextColor(RVCanvas, styleNo, drawStates, true, colorMode, DarkMode, control);
                gi->SetBrush(RVCanvas, rvclNone, 255);
            } else {
                Style->ApplyStyleColor(RVCanvas, styleNo, drawStates, true, colorMode, DarkMode, control);
            }
            TFontInfo* fi = Style->TextStyles()->GetItem(styleNo);
            const TRVUnicodeString& itemText = GetItemTextW(d->ItemNo);
            TRVUnicodeString raw;
            // Offs counts from 1 and substr from 0: Offs 5 with TextLength 3 reads the characters
            // at 4, 5 and 6. An offset outside the item's text leaves raw empty instead of making
            // substr throw.
            if (d->Offs >= 1 && d->Offs - 1 < static_cast<Integer>(itemText.size()))
                raw = itemText.substr(static_cast<size_t>(d->Offs - 1), static_cast<size_t>(d->TextLength));
            const TRVUnicodeString s = RVPrepareDisplayText(raw, fi->StyleEx().Contains(rvfsAllCaps),
                IsDrawItemLastOnWrappedLine(k), false, false, fi->IsSymbolCharset());
            // The piece is drawn from the glyphs the formatting shaped for its item's whole text
            // where they are the piece's own (no second shaping of each line).
            const TRVTextSourceScope source(gi, RVCanvas, s.data(), static_cast<Integer>(s.size()), itemText, d->Offs - 1);
            Style->DrawStyleText(s, RVCanvas, d->ItemNo, d->Offs, styleNo, this, d->GetSpaceAtLeft(), d->Left + areaLeft,
                y, d->Width, d->Height, d->DrawOffsY, d->GetTextWidth(), d->GetSpaceCount(), drawStates, true,
                Preview && Correction, false, colorMode, DarkMode, bidi, RVCanvas, d->GetLeftNoExpandIndex() - 1,
                d->GetRightNoExpandIndex() - 1, &SaD, control);
        }
        // After the item in which the page starts, the remaining draw items use the second shift.
        // With shifts of 380 and 700, a first item at 400 is drawn at 20 and a following one at
        // 900 is drawn at 200. Pages with part -1 keep the first shift throughout.
        if (k == StartNo && part != -1) {
            shiftY = GetPageShiftY2(PageNo, GlobalPageNo);
            part = -1;
        }
    }
    (void)Printing;
}

// PageNo selects the page of this document; GlobalPageNo is the page of the job and is used for
// the printable area, page numbers and hooks. The order of the steps is the stacking order: page
// background, prepaint hook, paragraph backgrounds, text backgrounds, items, postpaint hook.
void TCustomPrintableRVData::DrawPage(Integer PageNo, Integer GlobalPageNo, TRVFMXCanvas* RVCanvas, bool Printing,
    bool Preview, bool Correction) {
    // 1. The style sheet and what every step needs.
    TRVStyle* style = GetRVStyle();
    // Raised before anything is drawn, since every later step uses the style and its graphic
    // interface.
    if (!style) throw ERodoVudaError(std::string(StyleNotAssigned));
    TRVDataRootProperties* props = GetRootProperties();
    const bool darkMode = props && props->DarkMode;
    // Every pointer set while drawing is cleared again, also when drawing raises.
    struct TReset {
        TCustomPrintableRVData* D;
        ~TReset() {
            D->FDrawItem = nullptr;
            D->FParaStyle = nullptr;
        }
    } reset{this};

    // 2. Resolutions; no brush.
    TRVScreenAndDevice sad;
    InitScreenAndDevice(RVCanvas, sad);
    style->GraphicInterface()->SetBrush(RVCanvas, rvclNone, 255);

    // 3. Ranges.
    Integer startNo = 0, endNo = -1, part = -1, minItemNo = 0, maxItemNo = -1;
    GetDrawItemsRange(PageNo, startNo, endNo, part);
    GetPrintableItemsRange(minItemNo, maxItemNo);
    // Covers both the -1 range of a missing page and the StartNo - 1 end of a page holding only
    // notes. It is tested first below so that DrawItems is not read with a bad index.
    const bool empty = startNo < 0 || endNo < startNo;

    // 4. The page background, for an empty page or one whose first item is printed.
    if (empty || InRange(DrawItems->Get(startNo)->ItemNo, minItemNo, maxItemNo))
        DrawPageBackground(RVCanvas, style, GlobalPageNo, darkMode);

    // 5.-6. The prepaint hook; a page that does not exist gets only the postpaint hook.
    DoPagePrepaint(RVCanvas, GlobalPageNo, Printing, Preview, Correction, PageInRange(startNo, endNo, false));
    // Both hooks run on this path as well, so a handler that pairs them stays balanced.
    if (!PageExists(PageNo) || empty) {
        DoPagePostpaint(RVCanvas, GlobalPageNo, Printing, Preview, Correction, PageInRange(startNo, endNo, true));
        return;
    }

    // 7.-9. Backgrounds, then the items.
    DrawPageParaBackgrounds(RVCanvas, style, sad, PageNo, GlobalPageNo, startNo, endNo, part, minItemNo, maxItemNo,
        Printing, darkMode);
    DrawPageItems(RVCanvas, style, sad, PageNo, GlobalPageNo, startNo, endNo, part, minItemNo, maxItemNo, Printing,
        Preview, Correction, darkMode);

    // 10. The postpaint hook.
    FDrawItem = nullptr;
    // FDrawItem is cleared just before this call so that the hook does not see the last item as
    // still being drawn; the reset object would clear it only on leaving the method.
    DoPagePostpaint(RVCanvas, GlobalPageNo, Printing, Preview, Correction, PageInRange(startNo, endNo, true));
}

// ---------------------------------------------------------------- multi-page documents

TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData(TCustomRodoVuda* ARodoVuda)
    : TCustomPrintableRVData(ARodoVuda), Pages(std::make_unique<TRVPageCollection>()) {}

TCustomMultiPagePtblRVData::~TCustomMultiPagePtblRVData() = default;

// The document coordinate that is subtracted from a draw item's top to place it on the page. Page
// numbers start at 1, and a number without a record gives 0.
TRVCoord TCustomMultiPagePtblRVData::GetPageShiftY(Integer PageNo, Integer GlobalPageNo) {
    (void)GlobalPageNo;
    if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
    return Pages->Items(PageNo - 1)->StartY;
}

// The shift for the draw items after the one in which the page starts. It is used only when the
// page has a starting part; otherwise GetPageShiftY serves the whole page.
TRVCoord TCustomMultiPagePtblRVData::GetPageShiftY2(Integer PageNo, Integer GlobalPageNo) {
    (void)GlobalPageNo;
    if (!Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
    return Pages->Items(PageNo - 1)->StartY2;
}

// Each page is adjusted with its own number. With GlobalPageNo 5, the third page is looked up as
// global page 7, because k = 1 stands for GlobalPageNo itself.
void TCustomMultiPagePtblRVData::PostFormat(Integer GlobalPageNo) {
    if (!Pages) {
        TCustomPrintableRVData::PostFormat(GlobalPageNo);
        return;
    }
    for (Integer k = 1; k <= Pages->Count(); ++k) {
        // Without a print component the document's own pages are the job's.
        Integer disp = GlobalPageNo + k - 1, count = Pages->Count();
        GetPrintPageNumbers(GlobalPageNo + k - 1, disp, count);
        AdjustPrintingWidthForPage(k, disp, count);
    }
}

// Without page records the document acts as a single page, so numbers from 2 up do not exist. With
// records the number must lie in 1..Count.
bool TCustomMultiPagePtblRVData::PageExists(Integer PageNo) {
    if (!Pages) return PageNo < 2;
    return PageNo >= 1 && PageNo <= Pages->Count();
}

// Finds the draw items of a page from its own record and the next one, as a record stores only
// where its page starts. A page that cannot be resolved gets -1 for all three values, which
// DrawPage treats as empty.
void TCustomMultiPagePtblRVData::GetDrawItemsRange(Integer PageNo, Integer& StartNo, Integer& EndNo, Integer& Part) {
    if (!Pages) {
        TCustomPrintableRVData::GetDrawItemsRange(PageNo, StartNo, EndNo, Part);
        return;
    }
    // Page records are checked against the current formatting before they are used.
    if (PageNo < 1 || PageNo > Pages->Count() || DrawItems->Count() == 0) {
        StartNo = EndNo = -1;
        Part = -1;
        return;
    }
    TRVPageInfo* page = Pages->Items(PageNo - 1);
    if (page->StartDrawItemNo < 0 || page->StartDrawItemNo >= DrawItems->Count()) {
        StartNo = EndNo = -1;  // a record of an earlier formatting: the page holds nothing now
        Part = -1;
        return;
    }
    StartNo = page->StartDrawItemNo;
    // StartPart counts from 1 and Part from 0: a page starting in the third part of a table gets
    // Part 2. A StartPart of 0 gives -1, meaning that the page does not start inside a split item.
    Part = page->StartPart - 1;
    if (PageNo == Pages->Count()) {
        EndNo = DrawItems->Count() - 1;
    } else {
        TRVPageInfo* next = Pages->Items(PageNo);
        // If the next page starts at draw item 12 with StartPart 1, this page ends at 11. With
        // StartPart 3 it ends at 12, because item 12 began earlier and its second part is still
        // shown here.
        EndNo = next->StartDrawItemNo - 1;
        if (next->StartPart > 1) ++EndNo;  // the draw item continues on the next page
        // A page of notes only (between pages of text) holds no draw item: EndNo = StartNo - 1.
        EndNo = std::clamp(EndNo, StartNo - 1, DrawItems->Count() - 1);
    }
}
