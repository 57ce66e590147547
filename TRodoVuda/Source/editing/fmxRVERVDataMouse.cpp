// The editor's mouse on top of the viewer's: the item resizer around a single selected
// resizable item (made, routed, drawn and applied as an undoable resize), the placement of
// embedded controls after layout, the sticking test with the control's event, and the drop
// caret that the root document keeps while something is dragged over the editor.
#include <algorithm>
#include <cmath>

#include "document/fmxRVItemControl.h"
#include "editing/fmxRVERVData.h"
#include "editing/fmxRVEditHelpers.h"
#include "editing/fmxRVResize.h"
#include "fmx/Canvas.h"
#include "fmx/Controls.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxRodoVuda.h"
#include "layout/fmxRVScroll.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The control (or the control's document area) that holds the shapes drawn over the document.
fmx::TControl* ShapeParent(TCustomRVData* Root) {
    // When the parent control is a scroller, the shapes go into its document area instead of onto
    // the scroller. Any other control is used as it is, and a parent that is missing or is no fmx
    // control gives null.
    rtl::TObject* control = Root->GetParentControl();
    if (auto* scroller = dynamic_cast<TRVScroller*>(control)) return scroller->DocumentArea();
    return dynamic_cast<fmx::TControl*>(control);
}

}  // namespace

// The interface is found by a cast at run time, so the answer is null when FRodoVuda is null or
// does not implement it. Each caller here tests for null and then goes on without the restriction,
// the event or the drawing that the interface would have supplied.
TRVEditRVData::IRVEditMouseControl* TRVEditRVData::MouseControl() const {
    return dynamic_cast<IRVEditMouseControl*>(FRodoVuda);
}

// ---------------------------------------------------------------- which item gets a resizer

bool TRVEditRVData::AllowChanging() {
    // The flag is looked up in the outermost document, so a nested cell or note follows the editor
    // it lives in. With the flag set the read-only state is not consulted at all, and without a
    // caret control the document counts as changeable.
    TCustomRVData* root = GetAbsoluteRootData();
    if ((root ? root : this)->GetFlags().Contains(rvflDBRodoVudaEdit)) return true;
    ICaretControl* c = CaretControl();
    return !(c && c->CaretReadOnly());
}

bool TRVEditRVData::CanResizeItems() {
    IRVEditMouseControl* c = MouseControl();
    return !(c && c->NoImageResize());
}

// Answers the item that the selection covers completely, or -1. The raw bounds may begin at the
// very end of the item before or finish at the very start of the item after, so they are tightened
// before the two item numbers are compared.
Integer TRVEditRVData::GetSingleSelectedItemNo() {
    Integer s = -1, so = 0, e = -1, eo = 0;
    GetSelectionBoundsEx(s, so, e, eo, true);
    if (s < 0 || e < 0 || s >= ItemCount() || e >= ItemCount()) return -1;
    // A selection running from the end of item 4 to the start of item 6 is moved to the start of
    // item 5 here, and the next step moves its other end to the end of item 5. Both numbers are
    // then 5, and item 5 is the answer.
    if (so >= GetOffsAfterItem(s) && s + 1 < ItemCount()) {
        ++s;
        so = GetOffsBeforeItem(s);
    }
    if (eo <= GetOffsBeforeItem(e) && e > 0) {
        --e;
        eo = GetOffsAfterItem(e);
    }
    if (s != e) return -1;
    // Being on one item is not enough: a selection that takes in only some characters of a text
    // also arrives here with s equal to e, and it is turned down because it does not reach both
    // ends.
    if (so > GetOffsBeforeItem(s) || eo < GetOffsAfterItem(s)) return -1;
    return s;
}

// The smallest width passed to GetAsPixels is one physical pixel of the canvas, so it depends on
// the scale: at scale 2 it is 0.5, and without a canvas or with a scale of 0 it stays 1. Without a
// style the value is taken as pixels unchanged.
TRVCoord TRVEditRVData::BorderAsPixels(TRVStyleLength Value) {
    TRVStyle* style = GetRVStyle();
    if (!style) return static_cast<TRVCoord>(Value);
    TRVCoord minValue = 1;
    if (fmx::TCanvas* canvas = GetCanvas()) {
        const float scale = canvas->Scale();
        if (scale > 0) minValue = 1 / scale;
    }
    return style->GetAsPixels(Value, GetPixelsPerInch(), minValue);
}

void TRVEditRVData::CreateResizer() {
    // This is the one refusal that comes before DestroyResizer and so keeps the current resizer.
    // Every later return leaves the document without one.
    if (State.Contains(rvstInvalidSelection)) return;
    DestroyResizer();
    if (!AllowChanging() || !CanResizeItems() || !DrawItems) return;
    const Integer itemNo = GetSingleSelectedItemNo();
    if (itemNo < 0) return;
    TCustomRVItemInfo* item = GetItem(itemNo);
    // A StyleNo of 0 or more marks a text item, which gets no handles. Protection of the paragraph
    // rules out resizing as well, even when the item itself is resizable.
    if (item->StyleNo >= 0 || !item->GetBoolValue(rvbpResizable) || IsItemParaProtected(itemNo)) return;
    Integer drawItemNo = -1;
    Item2FirstDrawItem(itemNo, drawItemNo);
    if (!ValidDrawItem(*this, drawItemNo)) return;
    // The resizer remembers both the draw item and its number. UpdateResizer compares the two with
    // the current layout to find out whether the resizer is still valid.
    FResizer = std::make_unique<TRVItemResizer>(DrawItems->Get(drawItemNo), item, drawItemNo,
        BorderAsPixels(item->GetBorderWidth()), BorderAsPixels(item->GetBorderHeight()), IsReallyVerticalText(), this);
    if (item->GetBoolValue(rvbpResizeHandlesOutside)) FResizer->SetPosition(rvhpOutside);
}

void TRVEditRVData::DestroyResizer() { FResizer.reset(); }

void TRVEditRVData::UpdateResizer() {
    if (!FResizer) return;
    const Integer no = FResizer->DrawItemNo();
    // The number alone proves nothing: after a new layout the same number may belong to a
    // different draw item object. Only when the pointer matches too is the resizer kept.
    if (ValidDrawItem(*this, no) && DrawItems->Get(no) == FResizer->DrawItem()) return;
    // Never kept pointing at a gone draw item, also when no new one can be made now.
    DestroyResizer();
    CreateResizer();
}

// ---------------------------------------------------------------- mouse

namespace {

// The client point in this document's coordinates (the scroll offsets added, rotation undone).
void ClientToDoc(TRVEditRVData& D, TRVCoord& X, TRVCoord& Y) {
    // The point is changed in place. A caller that still needs the client point, for instance to
    // pass it on to the base class, has to convert a copy.
    X += D.GetHOffs();
    Y += D.GetVOffs();
    D.RotateCoordsFromScreenToDoc(X, Y, false, false);
}

}  // namespace

// Takes a client point and converts its own copies of X and Y before asking the resizer, which
// works in document coordinates. Index has a meaning only after a true answer.
bool TRVEditRVData::GetResizeHandleAt(TRVCoord X, TRVCoord Y, bool ExtraRadius, TRVResizeHandleIndex& Index) {
    if (!FResizer) return false;
    ClientToDoc(*this, X, Y);
    return FResizer->GetResizeHandleAt(X, Y, ExtraRadius, GetPixelsPerInch(), Index);
}

void TRVEditRVData::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    if (Button == fmx::mbLeft || Button == fmx::mbRight) ResetUpDownMovingX();
    // A click puts the caret somewhere: what is typed next is a new undo step.
    if (UndoList) UndoList->CloseTyping();
    // A layout may have replaced the draw items since the last mouse event, so the resizer is
    // refreshed before the point is tested against its handles.
    UpdateResizer();
    if (FResizer) {
        TRVCoord x = X, y = Y;
        ClientToDoc(*this, x, y);
        // A press on a handle starts a drag and ends here. The base class does not see it, so its
        // own handling of a click cannot disturb the selection that the resizer depends on.
        if (FResizer->MouseDown(x, y, false, GetPixelsPerInch(), this)) {
            DoXorDrawing(nullptr);
            SetCursor(fmx::crCross);
            return;
        }
    }
    TRodoVudaRVData::MouseDown(Button, Shift, X, Y);
}

void TRVEditRVData::MouseMove(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    UpdateResizer();
    if (FResizer && FResizer->Dragging()) {
        // The two drawing calls enclose DragTo: the first still works with the frame at its old
        // size, the second with the size DragTo has just set. XorDrawingEx is given the
        // unconverted client point.
        DoXorDrawing(nullptr);
        TRVCoord x = X, y = Y;
        ClientToDoc(*this, x, y);
        FResizer->DragTo(Shift, x, y, this);
        XorDrawingEx(X, Y, nullptr);
        return;
    }
    TRVResizeHandleIndex index = rvrhLeftTop;
    if (GetResizeHandleAt(X, Y, false, index)) {
        SetCursor(FResizer->GetResizeHandleCursor(index));
        return;
    }
    TRodoVudaRVData::MouseMove(Shift, X, Y);
}

void TRVEditRVData::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, TRVCoord X, TRVCoord Y) {
    // A drag cancelled by CancelResize leaves the button down, so its release still comes here. It
    // is given to the resizer and not to the base class, which would otherwise take it for the end
    // of a click; no resize follows, because dragging is false.
    if (FResizer && (FResizer->Dragging() || FResizer->DragCancelled())) {
        const bool dragging = FResizer->Dragging();
        // The frame has to go while the resizer still reports a drag, because XorDrawing hands
        // over to the base class as soon as it does not.
        if (dragging) ClearXorDrawing(nullptr);
        TRVCoord x = X, y = Y;
        ClientToDoc(*this, x, y);
        FResizer->MouseUp(x, y);
        if (dragging) {
            SetCursor(GetNormalCursor());
            // Resizing changes the document, which makes a new resizer: take its answers first.
            const Integer itemNo = FResizer->ItemNo();
            const TRVCoord w = FResizer->Width(), h = FResizer->Height();
            ResizeItem(itemNo, w, h);
        }
    } else {
        TRodoVudaRVData::MouseUp(Button, Shift, X, Y);
    }
    // The magnifier would be hidden here; this system shows none.
}

bool TRVEditRVData::CancelResize() {
    // The base class gets the first chance to cancel a resize of its own. For an item, the frame
    // is cleared before CancelDrag for the same reason as in MouseUp, and since ResizeItem is
    // never reached, no undo step is made.
    if (TRodoVudaRVData::CancelResize()) return true;
    if (FResizer && FResizer->Dragging()) {
        ClearXorDrawing(nullptr);
        FResizer->CancelDrag();
        SetCursor(GetNormalCursor());
        return true;
    }
    return false;
}

void TRVEditRVData::XorDrawing(TRVFMXCanvas* RVCanvas) {
    if (!(FResizer && FResizer->Dragging())) {
        TRodoVudaRVData::XorDrawing(RVCanvas);
        return;
    }
    if (RVCanvas) {
        TRVStoreDocTransform saved;
        PrepareTransform(RVCanvas, saved, 0, 0, rvtrbAbsRoot, -1);
        try {
            TRVStyle* style = GetRVStyle();
            FResizer->XorDrawing(GetParentControl(), RVCanvas, style ? style->GraphicInterface() : nullptr, GetHOffs(),
                GetVOffs());
        } catch (...) {
            // The canvas belongs to the caller, so its transform is put back on both ways out,
            // also when the drawing throws.
            RestoreTransform(RVCanvas, saved);
            throw;
        }
        RestoreTransform(RVCanvas, saved);
    }
    // The flag is flipped even when no canvas was given and nothing was drawn, so a second call
    // brings it back to where it was.
    XorImageDrawn = !XorImageDrawn;
}

TCursor TRVEditRVData::GetNormalCursor() {
    if (IsReallyVerticalText()) return fmx::crIBeam;
    return TRodoVudaRVData::GetNormalCursor();
}

void TRVEditRVData::AdjustMouseUpSelection() {
    // Only a click: the selection is empty (the end of a draw item and the start of the next
    // one on its line are one place).
    if (SelectionExists(false, false)) return;
    const Integer d = FClickedDrawItemNo;
    // The draw item that was pressed must also be the last one the mouse moved above. Pressing on
    // one picture and letting go over another therefore selects neither.
    if (d < 0 || d != LastDIMovedAbove || !ValidDrawItem(*this, d)) return;
    const Integer itemNo = DrawItems->Get(d)->ItemNo;
    if (itemNo < 0 || itemNo >= ItemCount() || !IsItemSelectedOnSingleClick(itemNo)) return;
    FSelStartNo = FSelEndNo = d;
    FSelStartOffs = 0;
    FSelEndOffs = 1;
}

void TRVEditRVData::LockSelectionEvents() {
    TRodoVudaRVData::LockSelectionEvents();
    // The lock on caret events is taken at the root editor, so one set by a nested document holds
    // for the whole editor. Every lock needs its matching UnlockSelectionEvents.
    if (TRVEditRootEvents* events = RootEditEvents()) events->LockOnCaretMove();
}

void TRVEditRVData::UnlockSelectionEvents() {
    TRodoVudaRVData::UnlockSelectionEvents();
    if (TRVEditRootEvents* events = RootEditEvents()) events->UnlockOnCaretMove();
}

// ---------------------------------------------------------------- resizing an item

void TRVEditRVData::SetExtraIntPropertyForResize(Integer ItemNo, Integer Prop, Integer Value) {
    Integer old = 0;
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // Do_ExtraIntProperty makes the same test, but by then the change gate would have been asked
    // and an undo sequence begun for a property that is missing or already has the value.
    if (!item->GetExtraIntPropertyEx(Prop, old) || old == Value) return;
    if (!EditorBeforeChange(false)) return;
    // Joins the resize step (group mode is on).
    BeginUndoSequence(rvutModifyItem, true);
    Do_ExtraIntProperty(ItemNo, Prop, Value, item->GetExtraIntPropertyReformat(Prop));
}

void TRVEditRVData::ResizeItem(Integer ItemNo, TRVCoord Width, TRVCoord Height) {
    TRVStyle* style = GetRVStyle();
    if (!style || ItemNo < 0 || ItemNo >= ItemCount()) return;
    const float ppi = GetPixelsPerInch();
    TCustomRVItemInfo* item = GetItem(ItemNo);
    // 1. The new size in style units; 2. without the borders on both sides.
    TRVStyleLength unitWidth = style->PixelsToUnits(Width, ppi);
    TRVStyleLength unitHeight = style->PixelsToUnits(Height, ppi);
    auto* rect = dynamic_cast<TRVRectItemInfo*>(item);
    if (rect) {
        // The dragged frame includes the border on both sides, while the stored size does not: a
        // frame 100 units wide with a border of 3 leaves 94. The size is kept twice, in style
        // units for the item properties and in pixels for a control.
        unitWidth -= 2 * rect->GetBorderWidth();
        unitHeight -= 2 * rect->GetBorderHeight();
        Width -= 2 * BorderAsPixels(rect->GetBorderWidth());
        Height -= 2 * BorderAsPixels(rect->GetBorderHeight());
    }
    // 3. The change gate.
    if (!EditorBeforeChange(false)) return;
    // These stay -1, and reach the event like that, when the item is neither a control nor able to
    // report an image size.
    Integer oldWidth = -1, oldHeight = -1;
    {
        // 4. One step.
        BeginUndoSequence(rvutResize, true);
        // The scope ends with the inner block, so group mode is over before Change and the resize
        // event run. Inside it, the property changes join the step begun one line above.
        TRVUndoGroupModeScope groupMode(*this);
        if (auto* control = dynamic_cast<TRVControlItemInfo*>(item); control && control->Control) {
            // 5. A control.
            oldWidth = static_cast<Integer>(std::nearbyint(control->Control->Width()));
            oldHeight = static_cast<Integer>(std::nearbyint(control->Control->Height()));
            // The border may be wider than what is left of the frame: a width of 4 with a border
            // of 3 gives -2, which is raised to 1.
            Do_Resize(ItemNo, std::max<TRVCoord>(Width, 1), std::max<TRVCoord>(Height, 1), true);
        } else {
            // 6. Any other item; a picture-like one takes the new image size.
            TRVCoord modifyData = 0;
            BeginItemModify(ItemNo, modifyData);
            if (rect) {
                rect->GetExtraIntPropertyEx(rvepImageWidth, oldWidth);
                rect->GetExtraIntPropertyEx(rvepImageHeight, oldHeight);
                const Integer w = std::max<Integer>(unitWidth, 1), h = std::max<Integer>(unitHeight, 1);
                SetExtraIntPropertyForResize(ItemNo, rvepImageWidth, w);
                SetExtraIntPropertyForResize(ItemNo, rvepImageHeight, h);
                // Setting the height may have altered the width, so the width is set once more. If
                // it did not, the helper finds the value already in place and returns without a
                // record.
                SetExtraIntPropertyForResize(ItemNo, rvepImageWidth, w);
            }
            EndItemModify(ItemNo, modifyData);
        }
    }
    // 7. The notification and the event.
    Change();
    Invalidate();
    // The event is raised through the root editor's control but names this document, because
    // ItemNo counts within this document and not within the root.
    if (IRVEditMouseControl* c = RootEditRVData()->MouseControl()) c->DoItemResize(this, ItemNo, oldWidth, oldHeight);
}

// ---------------------------------------------------------------- painting the resizer and the current line

void TRVEditRVData::DrawCaretAndResizer(TRVFMXCanvas* RVCanvas, Integer FirstDrawItemNo, TRVCoord XShift,
    TRVCoord YShift, Integer LastDrawItemNo, bool PrintMode, TRVCoord StrictTop, TRVCoord StrictBottom,
    TRVFMXCoordList* TransformedY) {
    (void)StrictTop, (void)StrictBottom;
    TRVStyle* style = GetRVStyle();
    if (PrintMode || !style || !RVCanvas) return;
    // A layout made since the resizer was (a nested pass) leaves it pointing at a gone draw item.
    UpdateResizer();
    const bool focused = IsParentControlFocused();
    // The handles are drawn only by the pass whose range contains the resizer's draw item. An
    // editor without focus shows them only when its inactive selection colour is not 0.
    if (FResizer && FResizer->DrawItemNo() >= FirstDrawItemNo && FResizer->DrawItemNo() <= LastDrawItemNo &&
        (focused || style->InactiveSelColor() != 0)) {
        const TRVColor back = GetActualColor(style->GetSelectionColor(focused, true));
        const TRVColor text = GetActualColor(style->GetSelectionColor(focused, false));
        // A translucent selection lets the frame take the selection colour itself.
        const bool translucent = style->SelOpacity() < 100000;
        const TRVColor line = translucent ? back : text, fill = translucent ? text : back;
        FResizer->Draw(RVCanvas, XShift, YShift, style->GraphicInterface(), GetPixelsPerInch(), line, fill);
        FResizer->DrawDragRect(RVCanvas, XShift, YShift, style->GraphicInterface(), back);
    }
    IRVEditMouseControl* c = RootEditRVData()->MouseControl();
    if (!c || !c->HasDrawCurrentLine() || GetInplaceEditor()) return;
    if (!ValidDrawItem(*this, CaretDrawItemNo) || CaretDrawItemNo < FirstDrawItemNo ||
        CaretDrawItemNo > LastDrawItemNo)
        return;
    TRVCoord top = 0, bottom = 0;
    Integer first = -1, last = -1;
    GetLineVerticalBoundsOrigEx(CaretDrawItemNo, top, bottom, first, last);
    if (TransformedY) {
        // The transformation can turn the line upside down, so the two results are sorted again
        // before they become the top and bottom of the rectangle.
        const TRVCoord t = GetTransformedY(top, top, bottom), b = GetTransformedY(bottom, top, bottom);
        top = std::min(t, b);
        bottom = std::max(t, b);
    }
    const fmx::TRectF r{0 - XShift, top - YShift, GetWidth() - XShift, bottom - YShift};
    Integer startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
    DrawItem2Item(first, GetOffsBeforeDrawItem(first), startNo, startOffs);
    DrawItem2Item(last, GetOffsAfterDrawItem(last), endNo, endOffs);
    c->DoDrawCurrentLine(RVCanvas, this, startNo, startOffs, endNo, endOffs, r, false);
}

// ---------------------------------------------------------------- embedded controls

void TRVEditRVData::AdjustControlPlacement(Integer ItemNo) {
    if (ItemNo < 0 || ItemNo >= ItemCount()) return;
    auto* item = dynamic_cast<TRVControlItemInfo*>(GetItem(ItemNo));
    if (!item || !item->Control || item->Control == ResizingControl) return;
    const Integer d = item->DrawItemNo;
    // The number stored in the item may come from an earlier layout. The draw item must exist and
    // point back to the same item before its box is used.
    if (!ValidDrawItem(*this, d) || DrawItems->Get(d)->ItemNo != ItemNo) return;
    const TRVDrawLineInfo* di = DrawItems->Get(d);
    fmx::TControl* control = item->Control;
    // The control sits inside its draw item, within the item's border and spacing.
    const TRVCoord bw = BorderAsPixels(item->GetBorderWidth()), bh = BorderAsPixels(item->GetBorderHeight());
    const TRVCoord w = di->Width - 2 * bw, h = di->Height - 2 * bh;
    // A draw item 110 wide with a border of 5 expects a control 100 wide. A control of that size
    // is only moved into place; one of 120 sends both sizes to the reformatting call instead.
    if (std::fabs(control->Width() - w) <= kCoordTolerance && std::fabs(control->Height() - h) <= kCoordTolerance) {
        // Controls live in the document's own coordinates (as layout places them), offset by
        // the origin of inserted controls.
        TRVCoord ox = 0, oy = 0;
        GetOriginForInsertedControls(ox, oy);
        control->SetPosition(di->Left + bw + ox, GetTransformedDItemTop(d) + bh + oy);
    } else {
        // The control was resized from elsewhere: the layout is stale.
        ReformatAfterControlResize(ItemNo, w, h, control->Width(), control->Height());
    }
    // Both branches end here, because the draw item may have moved or been replaced. CreateResizer
    // drops the old resizer before it looks at the selection.
    CreateResizer();
}

// ---------------------------------------------------------------- sticking

bool TRVEditRVData::IsSticking(Integer FirstItemNo, bool NoSound) {
    // The base class is always asked silently, so there is at most one beep, made below when the
    // final answer is known. The event is asked only after a no, so it can add sticking but cannot
    // lift it.
    bool sticking = TRodoVudaRVData::IsSticking(FirstItemNo, true);
    if (!sticking) {
        if (IRVEditMouseControl* c = RootEditRVData()->MouseControl())
            c->DoCheckStickingItems(this, FirstItemNo, sticking);
    }
    if (sticking && !NoSound) Beep();
    return sticking;
}

// ---------------------------------------------------------------- drop caret

TRVDragDropCaretInfo* TRVEditRVData::GetDragDropCaretInfo() {
    // Only the root document owns the caret info, and nested documents pass the call on. The
    // answer is null until CreateDragDropCaretInfo has run.
    TRVEditRVData* root = RootEditRVData();
    if (root == this) return FDragDropCaretInfo.get();
    return root->GetDragDropCaretInfo();
}

void TRVEditRVData::CreateDragDropCaretInfo() {
    TRVEditRVData* root = RootEditRVData();
    if (root != this) {
        root->CreateDragDropCaretInfo();
        return;
    }
    if (!FDragDropCaretInfo) {
        auto info = std::make_unique<TRVDragDropCaretInfo>();
        auto shape = std::make_unique<TRVStrokedRectangle>();
        shape->SetVisible(false);
        shape->SetHitTest(false);
        if (TRVStyle* style = GetRVStyle()) {
            shape->SetStrokeColor(style->SelColor());
            shape->SetFillColor(style->GetSelectionColor(true, false));
        }
        // The shape is made invisible and deaf to the mouse before it gets a parent, so it neither
        // flashes up nor catches events meant for the document below it.
        if (fmx::TControl* parent = ShapeParent(this)) shape->SetParent(parent);
        info->Rectangle = std::move(shape);
        FDragDropCaretInfo = std::move(info);
    }
    // The first call makes the info and every call counts one more user, so each one has to be
    // matched by a call of ReleaseDragDropCaretInfo.
    ++FDragDropCaretInfo->RefCount;
}

void TRVEditRVData::ReleaseDragDropCaretInfo() {
    TRVEditRVData* root = RootEditRVData();
    if (root != this) {
        root->ReleaseDragDropCaretInfo();
        return;
    }
    if (!FDragDropCaretInfo) return;
    // The shape goes with the last user: at a count of 2 the first release leaves 1 and keeps it,
    // and the second reaches 0 and frees it.
    if (--FDragDropCaretInfo->RefCount <= 0) FDragDropCaretInfo.reset();
}

// ---------------------------------------------------------------- field highlight

bool TRVEditRVData::GetForceFieldHighlight() {
    TRVEditRVData* root = RootEditRVData();
    if (root != this) return root->GetForceFieldHighlight();
    IRVEditMouseControl* c = MouseControl();
    return c && c->ForceFieldHighlight();
}
