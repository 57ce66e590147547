/*
 * Tracks which item of a document has the keyboard focus, moves that focus on Tab, and paints the
 * document with its focus frame. FocusedItemNo is the focused item at this level, while
 * TopLevelFocusedRVData and TopLevelFocusedItemNo form a pair naming the data object and item that
 * really hold the focus, possibly in another data object. Tab navigation and AdjustFocus set the
 * pair, deselecting and deleting paragraphs reset it, and executing the item or drawing its frame
 * reads it. Item numbers go stale when the document changes, so the pair is checked before it is
 * used.
 */
#include "layout/fmxRVCtrlData.h"

#include <exception>

#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "document/fmxRVItemFuncs.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxRVLayoutFuncs.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

// The form of a control: the top of its parent chain.
fmx::TControl* RVGetParentForm(fmx::TControl* Control) {
    // A control without a parent is its own form, and null gives null.
    fmx::TControl* c = Control;
    while (c && c->Parent()) c = c->Parent();
    return c;
}

// The next control after Control (GoForward) or before it among the children of its parent that
// is a tab stop and can take the focus; null when none follows in that direction.
fmx::TControl* RVFindNextTabStop(fmx::TControl* Control, bool GoForward) {
    fmx::TControl* parent = Control ? Control->Parent() : nullptr;
    if (!parent) return nullptr;
    const std::vector<fmx::TControl*>& list = parent->Controls();
    Integer n = static_cast<Integer>(list.size()), at = -1;
    for (Integer i = 0; i < n; ++i)
        if (list[i] == Control) at = i;
    if (at < 0) return nullptr;
    // Only siblings are tried, without wrapping: with four children and Control at 1, forward
    // tries 2 and 3, backward only 0.
    for (Integer i = GoForward ? at + 1 : at - 1; i >= 0 && i < n; i += GoForward ? 1 : -1)
        if (list[i]->TabStop() && list[i]->CanFocus()) return list[i];
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- control data

void TRVControlData::ClearTopLevelFocus() {
    // The item loses its focus but the pair keeps its values, so the caller has to set it
    // afterwards.
    if (IsValidItemNo(TopLevelFocusedRVData, TopLevelFocusedItemNo))
        TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->ClearFocus();
}

void TRVControlData::AdjustFocus(Integer NewFocusedItemNo, TCustomRVFormattedData* TopLevelRVData,
    Integer TopLevelItemNo) {
    // Must run before the pair is overwritten, because the old item is found through it.
    ClearTopLevelFocus();
    TCustomRVFormattedData::AdjustFocus(NewFocusedItemNo, TopLevelRVData, TopLevelItemNo);
    TopLevelFocusedRVData = TopLevelRVData;
    TopLevelFocusedItemNo = TopLevelItemNo;
}

void TRVControlData::ClearTemporal() {
    if (DrawItems && DrawItems->Count() > 0) ResetTopLevelFocus();
    TCustomRVFormattedData::ClearTemporal();
}

void TRVControlData::DeleteParas(Integer FirstItemNo, Integer LastItemNo) {
    TCustomRVFormattedData::DeleteParas(FirstItemNo, LastItemNo);
    // After a deletion the remembered number could name a different item or none, so the pair is
    // dropped instead of being renumbered.
    ResetTopLevelFocus();
}

void TRVControlData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
    // ClearFocus or Invalidate below may lead back here; the flag makes such a nested call return
    // at once.
    if (State.Contains(rvstDeselecting)) return;
    State.Include(rvstDeselecting);
    try {
        // A stale number becomes -1 before GetItem sees it: with 5 items, 5 is already out of
        // range.
        if (FocusedItemNo < 0 || FocusedItemNo >= ItemCount()) FocusedItemNo = -1;
        if (FocusedItemNo >= 0) GetItem(FocusedItemNo)->ClearFocus();
        if (TopLevelFocusedItemNo != -1) Invalidate();
        ResetTopLevelFocus();
    } catch (...) {
        // Left set, the flag would turn every later Deselect into a no-op.
        State.Exclude(rvstDeselecting);
        throw;
    }
    // The inherited deselection is guarded by the same flag.
    State.Exclude(rvstDeselecting);
    TCustomRVFormattedData::Deselect(NewPartiallySelected, MakeEvent);
}

void TRVControlData::ExecuteFocused() {
    if (IsValidItemNo(TopLevelFocusedRVData, TopLevelFocusedItemNo))
        TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->Execute(TopLevelFocusedRVData);
}

// Makes one Tab step from PrevCtrl, the control that had the focus, or from the document when it
// is null. The step ends at another item, at this control itself, at a sibling control, or wraps
// round inside the document.
void TRVControlData::DoTabNavigation(bool Shift, fmx::TControl* PrevCtrl) {
    // The key that moved the focus into the control is not a navigation step.
    if (State.Contains(rvstDoNotTab)) {
        State.Exclude(rvstDoNotTab);
        return;
    }
    fmx::TControl* parent = dynamic_cast<fmx::TControl*>(GetParentControl());
    if (PrevCtrl) {
        try {
            // Focus arriving from another form is not a Tab step inside this one.
            if (RVGetParentForm(PrevCtrl) != RVGetParentForm(parent)) return;
        } catch (const std::exception&) {
            PrevCtrl = nullptr;
        }
    }
    if (FocusedItemNo != -1 && !PrevCtrl) return;
    // Taken before PrevCtrl's owner is adopted below, so it stays false when only that owner
    // supplies FocusedItemNo.
    const bool itemLed = FocusedItemNo != -1;
    if (PrevCtrl) {
        Integer owner = -1;
        // The focused item is asked first, which saves searching the document for the owner.
        if (IsValidItemNo(this, FocusedItemNo) && GetItem(FocusedItemNo)->OwnsControl(PrevCtrl))
            owner = FocusedItemNo;
        else
            owner = FindControlItemNo(PrevCtrl);
        if (owner >= 0) {
            ClearTopLevelFocus();
            FocusedItemNo = owner;
            TCustomRVItemInfo* item = GetItem(owner);
            TCustomRVData* tl = TopLevelFocusedRVData;
            Integer tlNo = TopLevelFocusedItemNo;
            item->AdjustFocusToControl(PrevCtrl, tl, tlNo);
            // The item may answer with data that is not formatted; the pair then becomes null and
            // -1 together.
            TopLevelFocusedRVData = dynamic_cast<TCustomRVFormattedData*>(tl);
            TopLevelFocusedItemNo = TopLevelFocusedRVData ? tlNo : -1;
            // Such an item holds the control directly, so the pair names it in this data whatever
            // AdjustFocusToControl answered.
            if (item->GetBoolValue(rvbpImmediateControlOwner)) {
                TopLevelFocusedRVData = this;
                TopLevelFocusedItemNo = owner;
            }
        }
    }
    ClearTopLevelFocus();
    TCustomRVFormattedData* tl = nullptr;
    Integer tlNo = -1;
    Integer next = GetNextFocusedItem(FocusedItemNo, !Shift, tl, tlNo);
    TopLevelFocusedRVData = next >= 0 ? tl : nullptr;
    TopLevelFocusedItemNo = next >= 0 && tl ? tlNo : -1;
    // Focus came from elsewhere and no item can take it, so the control itself does. When PrevCtrl
    // is already this control, the step goes on to the siblings instead.
    if (next < 0 && !itemLed && PrevCtrl != parent) {
        if (parent) parent->SetFocus();
        return;
    }
    FocusedItemNo = next;
    if (IsValidItemNo(TopLevelFocusedRVData, TopLevelFocusedItemNo)) {
        TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo)->Focusing();
        Integer dno = -1;
        TopLevelFocusedRVData->Item2FirstDrawItem(TopLevelFocusedItemNo, dno);
        // Only the item's first draw item is scrolled into view, even if the item spans several.
        if (TopLevelFocusedRVData->DrawItems && dno >= 0 && dno < TopLevelFocusedRVData->DrawItems->Count()) {
            TRVDrawLineInfo* di = TopLevelFocusedRVData->DrawItems->Get(dno);
            TopLevelFocusedRVData->ShowRectangle(di->Left, di->Top, di->Width, di->Height);
        }
        return;
    }
    if (fmx::TControl* nextCtrl = RVFindNextTabStop(parent, !Shift)) {
        nextCtrl->SetFocus();
        return;
    }
    // Nothing follows the control: start again from the control itself, which wraps round to
    // the first (last) focusable item. FocusedItemNo is -1 now, so this happens once.
    if (itemLed && parent) DoTabNavigation(Shift, parent);
}

void TRVControlData::DrawFocusedRect(TRVFMXCanvas* RVCanvas) {
    if (!IsValidItemNo(TopLevelFocusedRVData, TopLevelFocusedItemNo)) return;
    TCustomRVItemInfo* item = TopLevelFocusedRVData->GetItem(TopLevelFocusedItemNo);
    if (!item->GetBoolValueEx(rvbpXORFocus, GetRVStyle())) return;
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    if (!gi || !TopLevelFocusedRVData->DrawItems) return;
    TRVCoord tlX = 0, tlY = 0, x = 0, y = 0;
    TopLevelFocusedRVData->GetOriginEx(tlX, tlY);
    GetOriginEx(x, y);
    // Shifts the focused data's coordinates to this control's scrolled view. With tlX 130, x 10
    // and a horizontal offset of 20, dx is 100, and a draw item at Left 5, Width 40 gets a frame
    // from 104 to 146.
    const TRVCoord dx = tlX - x - GetHOffs(), dy = tlY - y - GetVOffs();
    Integer dno = -1;
    TopLevelFocusedRVData->Item2FirstDrawItem(TopLevelFocusedItemNo, dno);
    TRVDrawLines* items = TopLevelFocusedRVData->DrawItems.get();
    // An item broken over lines has consecutive draw items, each framed separately; dno of -1
    // draws nothing.
    for (Integer i = dno; i >= 0 && i < items->Count() && items->Get(i)->ItemNo == TopLevelFocusedItemNo; ++i) {
        TRVDrawLineInfo* di = items->Get(i);
        fmx::TRectF r{di->Left - 1 + dx, di->Top - 1 + dy, di->Left + di->Width + 1 + dx, di->Top + di->Height + 1 + dy};
        gi->DrawFocusRect(RVCanvas, r);
    }
}

void TRVControlData::PaintBuffered(const fmx::TRectF& AClipRect, const fmx::TRectF& AClientRect) {
    (void)AClientRect;
    if (State.Contains(rvstSkipFormatting)) return;
    TCustomRVData* root = GetAbsoluteRootData();
    // Draw items may be incomplete during partial formatting, which is flagged on the root.
    if (root && root->State.Contains(rvstFormattingPart)) return;
    TRVStyle* style = GetRVStyle();
    TRVGraphicInterface* gi = style ? style->GraphicInterface() : nullptr;
    fmx::TCanvas* canvas = GetCanvas();
    if (!gi || !canvas) return;
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(canvas, true);
    if (!rv) return;
    TRVDrawingScope done{gi, rv, true};
    const fmx::TMatrix saved = canvas->Matrix();
    fmx::TMatrix move;
    move.m31 = AClipRect.Left;
    move.m32 = AClipRect.Top;
    // The translation applies before the existing matrix, so drawing at 0,0 lands on the clip
    // rectangle's corner.
    canvas->SetMatrix(move * saved);
    try {
        TRVCoord ox = 0, oy = 0;
        GetOriginEx(ox, oy);
        fmx::TRectF r = AClipRect;
        // Moves the rectangle to the document origin, keeping its size: a clip of 100,50,300,250
        // with origin 10,20 becomes 10,20,210,220, and the background gets the point -10,-20.
        r.Offset(ox - AClipRect.Left, oy - AClipRect.Top);
        DrawBackground(rv.get(), gi, true, false, r, fmx::TPointF{-r.Left, -r.Top});
        Integer count = DrawItems ? DrawItems->Count() : 0;
        // Without draw items the last index is -1, an empty range.
        PaintTo(rv.get(), AClipRect, false, false, false, false, true, 0, 0, 0, count - 1, nullptr, nullptr, false,
            false);
        canvas->SetMatrix(saved);
    } catch (const rtl::Exception& E) {
        // The control keeps working: the failure shows where the document would be; the
        // canvas stays translated.
        const String text = u"Error: " + E.Message();
        fmx::TFont* font = gi->GetFont(rv.get());
        font->SetFamily(u"Arial");
        font->SetSize(10);
        font->SetStyle({});
        gi->SetFontColor(rv.get(), 0xFFFF0000u);
        TRVTextDrawInfo info;
        fmx::TSizeF sz = gi->TextSizeBasic(rv.get(), text.data(), static_cast<Integer>(text.size()), false, info);
        // The text is measured first so that the white backing fits it exactly.
        gi->FillColorRect(rv.get(), fmx::TRectF{0, 0, sz.cx, sz.cy}, 0xFFFFFFFFu);
        gi->TextOut(rv.get(), 0, 0, sz.cx, sz.cy, text.data(), static_cast<Integer>(text.size()), false, info.get());
        if (info) gi->TextDone(info);
    }
}
