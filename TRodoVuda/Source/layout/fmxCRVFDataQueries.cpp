// Draw-item queries, protection and drag and drop: questions the mouse code, the editor,
// painting, pagination and line breaking ask about draw items and item positions.
#include <algorithm>

#include "fmx/DragDrop.h"
#include "fmx/Shapes.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVScroll.h"

namespace {

// Whether draw item No exists and starts a paragraph (an empty slot of a batch replacement
// starts nothing).
bool StartsPara(const TRVDrawLines* DrawItems, Integer No) {
    const TRVDrawLineInfo* dli = DrawItems->Get(No);
    return dli && dli->FromNewPara;
}

}  // namespace

// The result is an inclusive range of draw items. With paragraphs starting at draw items 0, 3 and
// 5 out of 7, DINo1 = DINo2 = 3 gives 3..4, and IncludeAdjacent widens it to 0..6.
void TCustomRVFormattedData::GetParaBoundsEx(Integer DINo1, Integer DINo2, Integer& ParaStart, Integer& ParaEnd,
    bool IncludeAdjacent) {
    const Integer count = DrawItems ? DrawItems->Count() : 0;
    if (count == 0) {
        // With no draw items the end lies before the start, so a loop from ParaStart to ParaEnd
        // runs zero times.
        ParaStart = 0;
        ParaEnd = -1;
        return;
    }
    // Back from DINo1 to the draw item that starts its paragraph (draw item 0 at the latest).
    ParaStart = std::clamp(DINo1, Integer(0), count - 1);
    while (ParaStart > 0 && !StartsPara(DrawItems.get(), ParaStart)) --ParaStart;
    // ParaStart already stands on a paragraph start, so it must first step back onto the previous
    // paragraph's last draw item; otherwise the walk would stop at once.
    if (IncludeAdjacent && ParaStart > 0) {
        --ParaStart;
        while (ParaStart > 0 && !StartsPara(DrawItems.get(), ParaStart)) --ParaStart;
    }
    // Forward from DINo2 + 1 to the next paragraph start; the range ends before it.
    Integer next = std::clamp(DINo2, Integer(-1), count - 1) + 1;
    while (next < count && !StartsPara(DrawItems.get(), next)) ++next;
    // The same holds forwards: next is the first draw item of the following paragraph and has to
    // be passed before looking for the one after it.
    if (IncludeAdjacent && next < count) {
        ++next;
        while (next < count && !StartsPara(DrawItems.get(), next)) ++next;
    }
    ParaEnd = std::min(next - 1, count - 1);
}

// ================================================================ protection

bool TCustomRVFormattedData::IsProtected(Integer ItemNo, TRVProtectOption Option) {
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // ItemNo must name an existing item, because the item is used unchecked. A text item takes its
    // protection from its own text style; without a style nothing is protected.
    if (item->StyleNo >= 0) {
        TFontInfo* t = TextStyleOf(GetActualStyle(item));
        return t && t->Protection().Contains(Option);
    }
    // A non-text item can refuse deletion by itself, whatever its text style says, so this is
    // asked before the style.
    if (Option == rvprDeleteProtect) {
        auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item);
        if (nonText && !nonText->CanBeDeleted()) return true;
    }
    TFontInfo* t = TextStyleOf(GetActualTextStyle(item));
    return t && t->Protection().Contains(Option);
}

bool TCustomRVFormattedData::IsParaProtected(Integer ParaNo, TRVParaOption Option) {
    // A missing style or a paragraph number out of range counts as unprotected.
    TRVStyle* style = GetRVStyle();
    if (!style || ParaNo < 0 || ParaNo >= style->ParaStyles()->Count()) return false;
    return style->ParaStyles()->GetItem(ParaNo)->Options().Contains(Option);
}

bool TCustomRVFormattedData::IsItemParaProtected(Integer ItemNo) {
    return IsParaProtected(GetNonHiddenParaNo(ItemNo), rvpaoReadOnly);
}

// Tells whether the gap after FirstItemNo is closed to insertion. -1 means the gap before the
// first item, and the last index the gap after the last item; these two ends have options of their
// own. Other values out of range, and an empty document, never stick.
bool TCustomRVFormattedData::IsSticking(Integer FirstItemNo, bool NoSound) {
    const Integer count = ItemCount();
    bool sticks = false;
    if (count == 0 || FirstItemNo < -1 || FirstItemNo >= count) {
        sticks = false;
    } else if (FirstItemNo == -1) {
        sticks = IsProtected(0, rvprStickToTop);
    } else if (FirstItemNo == count - 1) {
        sticks = IsProtected(FirstItemNo, rvprStickToBottom);
    } else {
        // Both neighbours must carry the same option. An item with rvprSticking beside one with
        // only rvprSticking2 does not stick, which lets adjacent groups stay separable.
        for (TRVProtectOption option : {rvprSticking, rvprSticking2, rvprSticking3})
            if (IsProtected(FirstItemNo, option) && IsProtected(FirstItemNo + 1, option)) {
                sticks = true;
                break;
            }
    }
    if (sticks && !NoSound) Beep();
    return sticks;
}

// Inside an item its own protection decides; at its edges the gap to the neighbour does. For the
// text "abc" with caret offsets 1..4, offsets 2 and 3 test rvprModifyProtect, 4 tests the gap
// after the item and 1 the gap before it. The sticking tests are silent, as this is only a
// question.
bool TCustomRVFormattedData::CanInsertHere(Integer ItemNo, Integer Offs) {
    if (IsItemParaProtected(ItemNo)) return false;
    const Integer first = GetOffsBeforeItem(ItemNo);
    const Integer last = GetOffsAfterItem(ItemNo);
    if (Offs > first && Offs < last) return !IsProtected(ItemNo, rvprModifyProtect);
    // This test comes before the one for the start, so when both ends coincide the gap after the
    // item is the one that counts.
    if (Offs >= last) return !IsSticking(ItemNo, true);
    return !IsSticking(ItemNo - 1, true);
}

// ================================================================ draw-item queries

bool TCustomRVFormattedData::IsDrawItemItemStart(Integer DrawItemNo) {
    // An item wrapped over several lines has several neighbouring draw items with the same ItemNo;
    // only the first of them differs from its predecessor. Testing for 0 first keeps the index
    // from going below the list.
    return DrawItemNo == 0 || DrawItems->Get(DrawItemNo - 1)->ItemNo != DrawItems->Get(DrawItemNo)->ItemNo;
}

bool TCustomRVFormattedData::IsDrawItemParaStart(Integer DrawItemNo) {
    // Decided from the item, not from the draw item's FromNewPara flag that GetParaBoundsEx
    // follows. Later parts of a wrapped item are ruled out first.
    return DrawItemNo == 0 ||
           (IsDrawItemItemStart(DrawItemNo) && IsNonHiddenParaStart(DrawItems->Get(DrawItemNo)->ItemNo));
}

bool TCustomRVFormattedData::IsDrawItemParaSectionStart(Integer DrawItemNo) {
    return DrawItemNo == 0 ||
           (IsDrawItemItemStart(DrawItemNo) && IsNonHiddenFromNewLine(DrawItems->Get(DrawItemNo)->ItemNo));
}

bool TCustomRVFormattedData::IsDrawItemParaEnd(Integer DrawItemNo) {
    // -1 stands for the place before the first draw item and counts as an end, as does the last
    // draw item. The return also keeps DrawItemNo + 1 within the list.
    if (DrawItemNo == -1 || DrawItemNo == DrawItems->Count() - 1) return true;
    return IsDrawItemParaStart(DrawItemNo + 1);
}

bool TCustomRVFormattedData::IsDrawItemParaSectionEnd(Integer DrawItemNo) {
    if (DrawItemNo == -1 || DrawItemNo == DrawItems->Count() - 1) return true;
    return IsDrawItemParaSectionStart(DrawItemNo + 1);
}

bool TCustomRVFormattedData::IsDrawItemFromNewLine(Integer DrawItemNo) {
    TRVDrawLineInfo* dli = DrawItems->Get(DrawItemNo);
    if (dli->FromNewLine) return true;
    if (DrawItemNo == 0) return false;
    TRVDrawLineInfo* prev = DrawItems->Get(DrawItemNo - 1);
    // The first draw item after a list marker counts as starting a line too, although the marker
    // stands before it on that line.
    return prev->ItemNo != dli->ItemNo && GetItem(prev->ItemNo)->StyleNo == rvsListMarker;
}

bool TCustomRVFormattedData::IsDrawItemLastOnWrappedLine(Integer DrawItemNo) {
    if (DrawItemNo >= DrawItems->Count() - 1) return false;
    TRVDrawLineInfo* next = DrawItems->Get(DrawItemNo + 1);
    if (!next->FromNewLine) return false;
    // The line break is a wrap if the same item continues on the next line, or if the next item
    // does not itself ask for a new line.
    return next->ItemNo == DrawItems->Get(DrawItemNo)->ItemNo || !IsNonHiddenFromNewLine(next->ItemNo);
}

// Steps back to the start of the previous line and asks whether that starts the paragraph. If a
// paragraph's lines start at draw items 4, 6 and 9, then 6 leads back to 4 and gives true, while 9
// leads back to 6 and gives false.
bool TCustomRVFormattedData::IsDrawItemStartsTheSecondParaLine(Integer DrawItemNo) {
    if (DrawItemNo <= 0 || !DrawItems->Get(DrawItemNo)->FromNewLine || IsDrawItemParaStart(DrawItemNo)) return false;
    Integer lineStart = DrawItemNo - 1;
    while (lineStart > 0 && !DrawItems->Get(lineStart)->FromNewLine) --lineStart;
    return IsDrawItemParaStart(lineStart);
}

// The counterpart looks ahead: no further line of the same paragraph may follow. In a two-line
// paragraph the second line satisfies both tests; a one-line paragraph satisfies neither.
bool TCustomRVFormattedData::IsDrawItemStartsTheLastParaLine(Integer DrawItemNo) {
    if (!DrawItems->Get(DrawItemNo)->FromNewLine || IsDrawItemParaStart(DrawItemNo)) return false;
    const Integer count = DrawItems->Count();
    Integer next = DrawItemNo + 1;
    while (next < count && !DrawItems->Get(next)->FromNewLine) ++next;
    return next >= count || IsDrawItemParaStart(next);
}

// Detects item text left undisplayed right after this draw item, such as a space dropped at a
// wrap. For "ab cd" with a draw item at Offs 1 and length 2, end is 3; a next part at Offs 4 means
// a cut, one at Offs 3 does not.
bool TCustomRVFormattedData::IsTextCutAfterDrawItem(Integer DrawItemNo) {
    TRVDrawLineInfo* dli = DrawItems->Get(DrawItemNo);
    if (GetItem(dli->ItemNo)->StyleNo < 0) return false;
    const Integer end = dli->Offs + dli->TextLength;  // the item offset after the draw item's text
    if (end > GetItemTextLength(dli->ItemNo)) return false;
    if (DrawItemNo == DrawItems->Count() - 1) return true;
    TRVDrawLineInfo* next = DrawItems->Get(DrawItemNo + 1);
    return next->ItemNo != dli->ItemNo || next->Offs != end;
}

Integer TCustomRVFormattedData::GetDrawItemStyle(Integer DrawItemNo) {
    return GetItemStyle(DrawItems->Get(DrawItemNo)->ItemNo);
}

// Returns the zero-based index of the item's draw item that holds the offset, or -1 if the item
// does not exist or has no draw item for it.
Integer TCustomRVFormattedData::GetItemPart(Integer ItemNo, Integer OffsetInItem, bool PreferPartAfter) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return -1;
    Integer dno = -1, doffs = 0;
    Item2DrawItem(ItemNo, OffsetInItem, dno, doffs, rvdpStrict);
    if (dno < 0) return -1;
    // Item2DrawItem gives a wrap boundary to the earlier part. If parts start at offsets 1 and 6,
    // offset 6 yields part 0, and this step moves it to part 1. It moves only when the next part
    // starts exactly at the offset.
    if (PreferPartAfter && dno + 1 < DrawItems->Count() && DrawItems->Get(dno + 1)->ItemNo == ItemNo) {
        Integer itemNo = -1, startOffs = 0;
        DrawItem2Item(dno + 1, GetOffsBeforeDrawItem(dno + 1), itemNo, startOffs);
        if (itemNo == ItemNo && startOffs == OffsetInItem) ++dno;
    }
    Integer part = 0;
    while (dno - part > 0 && DrawItems->Get(dno - part - 1)->ItemNo == ItemNo) ++part;
    return part;
}

// ================================================================ drag and drop

bool TCustomRVFormattedData::DoDrag() {
    // The press that began the drag is used up: it marked the absolute root document (which is
    // not this one when a cell editor's document drags its selection). Left marked there, the
    // next move would begin another drag, with the button already up.
    State.Exclude(rvstStartingDragDrop);
    if (TCustomRVData* root = GetAbsoluteRootData()) root->State.Exclude(rvstStartingDragDrop);
    State.Include(rvstCanDragDropDeleteSelection);
    std::shared_ptr<fmx::IFMXDragDropService> service = fmx::DragDropService();
    if (!service) return false;
    auto* control = dynamic_cast<fmx::TControl*>(GetParentControl());
    if (!control) return false;
    fmx::TDragObject data;
    data.Source = control;
    TCustomRVFormattedData* holder = nullptr;
    Integer itemNo = -1;
    // A single selected raster picture is dragged as a bitmap; any other selection, or an empty
    // picture, falls back to text below.
    if (GetSingleSelectedItem(holder, itemNo)) {
        if (auto* raster = dynamic_cast<TRVRasterGraphicFM*>(holder->GetItem(itemNo)->AsImage())) {
            if (const fmx::TBitmap* bmp = raster->BitmapAsIs(); bmp && !bmp->IsEmpty()) {
                // The drag data gets a bitmap of its own, filled by Assign, instead of pointing at
                // the document's picture.
                data.Bitmap = std::make_unique<fmx::TBitmap>();
                data.Bitmap->Assign(bmp);
            }
        }
    }
    if (!data.Bitmap) data.Text = GetSelTextW(false);
    fmx::TBitmap image(10, 10);
    image.Clear(0);
    // The drag is started from the topmost parent, while data.Source still names the control
    // itself.
    fmx::TControl* form = control;
    while (form->Parent()) form = form->Parent();
    service->BeginDragDrop(form, data, image);
    return true;
}

void TCustomRVFormattedData::SetDragDropCaretTo(TRVCoord X, TRVCoord Y) {
    TCustomRVFormattedData* data = nullptr;
    Integer itemNo = -1, offs = 0;
    bool onOwnerItem = false;
    GetItemAtEx(X + GetHOffs(), Y + GetVOffs(), data, itemNo, offs, false, false, onOwnerItem, false, true);
    // The position found may lie in a nested document, so the caret is recorded by that document.
    // This must precede RVShowDragDropCaret, which reads the record. If no item is found, the
    // earlier record stays in use.
    if (data && itemNo >= 0) data->SetDragDropCaret(itemNo, offs);
    RVShowDragDropCaret(this, false);
    if (onOwnerItem) return;
    TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
    if (!info) return;
    if (auto* holder = dynamic_cast<TCustomRVFormattedData*>(info->RVData))
        holder->ShowRectangle(info->X, info->Y, 1, info->Height);
}

void TCustomRVFormattedData::SetDragDropCaret(Integer ItemNo, Integer Offs) {
    TRVDragDropCaretInfo* info = GetDragDropCaretInfo();
    if (!info) return;
    info->RVData = this;
    info->ItemNo = ItemNo;
    info->ItemOffs = Offs;
    TRVCoord x = 0, top = 0, bottom = 0;
    // These coordinates belong to this document; RVShowDragDropCaret converts them for display.
    GetCoordsOf(ItemNo, Offs, x, top, bottom);
    info->X = x;
    info->Y = top;
    info->Height = bottom - top;
}

void RVShowDragDropCaret(TCustomRVFormattedData* Doc, bool InOwner) {
    if (!Doc) return;
    TRVDragDropCaretInfo* info = Doc->GetDragDropCaretInfo();
    if (!info || !info->RVData) return;
    auto* holder = dynamic_cast<TCustomRVFormattedData*>(info->RVData);
    // With InOwner set, only a caret held by Doc itself is shown; otherwise one in another
    // document is accepted too.
    if (!holder || (holder != Doc && InOwner)) return;
    // The caret is drawn 3 units wide around its position: X = 100 gives 99 to 102.
    fmx::TRectF r{info->X - 1, info->Y, info->X + 2, info->Y + info->Height};
    holder->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    auto* shape = dynamic_cast<fmx::TRectangle*>(info->Rectangle.get());
    // The shape is created on first use and then only moved. It stays hidden until its bounds are
    // set.
    if (!shape) {
        auto made = std::make_unique<fmx::TRectangle>();
        made->SetVisible(false);
        // The caret must not catch mouse events meant for the document under it.
        made->SetHitTest(false);
        // The caret lives in the document area of the control, which scrolls with the document.
        if (auto* scroller = dynamic_cast<TRVScroller*>(holder->GetParentControl())) made->SetParent(scroller->DocumentArea());
        // The plain pointer is taken before the move, which leaves made empty; info->Rectangle
        // then owns the shape.
        shape = made.get();
        info->Rectangle = std::move(made);
    }
    shape->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    shape->SetVisible(true);
}
