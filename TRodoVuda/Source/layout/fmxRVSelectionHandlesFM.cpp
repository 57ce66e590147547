// Selection handles made of selection-point controls.
#include "layout/fmxRVSelectionHandlesFM.h"

#include <algorithm>

#include "document/fmxRVItem.h"
#include "fmx/Controls.h"
#include "fmx/ScrollBox.h"
#include "fmx/SelectionPoint.h"
#include "fmx/TextService.h"
#include "fmx/Timer.h"
#include "foundation/fmxRVStrFuncs.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"

namespace {

// Item positions in document order (item, then offset).
bool PosBefore(Integer No1, Integer Offs1, Integer No2, Integer Offs2) {
    // The comparison is strict: equal positions give false, so two points that merely meet do not
    // count as having crossed.
    return No1 < No2 || (No1 == No2 && Offs1 < Offs2);
}

// The innermost chosen document of the control's root document, as a formatted document.
TCustomRVFormattedData* TopLevelChosen(TCustomRodoVuda* Control) {
    // The result is null without a control or root document, and also when the chosen document is
    // not a formatted one. Callers test for it.
    if (!Control || !Control->RVData) return nullptr;
    return dynamic_cast<TCustomRVFormattedData*>(Control->RVData->GetTopLevelChosenRVData());
}

// Margin around the owner inside which a point still counts as inside.
constexpr float InsideMargin = 5;
// Auto-scroll: the step per tick, the ticks to wait before a direction starts, the interval.
constexpr Integer HandleScrollStep = 10;
// The delay is counted in timer ticks, so changing the interval also changes how long the finger
// must wait at an edge.
constexpr Integer AutoScrollDelayTicks = 5;
constexpr Cardinal AutoScrollInterval = 100;
// How far above a line bottom the right and caret points probe the text.
constexpr float ProbeInset = 2;

}  // namespace

TRVFMXSelectionHandles::TRVFMXSelectionHandles(fmx::TControl* AOwner) : FOwner(AOwner) {
    // This desktop offers no platform default for placing the left point below the line.
    FShouldPlaceLeftSelectionPointBelow = false;
}

TRVFMXSelectionHandles::~TRVFMXSelectionHandles() {
    // The timer's handler captures this object, so the timer is stopped and destroyed before
    // anything else is taken apart.
    StopAutoScroll();
    FTimer.reset();
    // The points outlive this object (the control owns them): they must not call back into it.
    for (fmx::TSelectionPoint* p : {FLeftSelPt, FRightSelPt, FCaretPt}) {
        if (!p) continue;
        p->OnTrack = nullptr;
        p->OnMouseDown = nullptr;
        p->OnMouseUp = nullptr;
    }
}

// The owner is held as a plain control, and the cast gives null when it is some other kind of
// control. Callers handle that case.
TCustomRodoVuda* TRVFMXSelectionHandles::GetRodoVuda() const { return dynamic_cast<TCustomRodoVuda*>(FOwner); }

// The modes have separate requirements: range selection needs both end points, while caret mode
// needs just the caret point.
bool TRVFMXSelectionHandles::IsValid(bool CaretMode) const {
    return CaretMode ? FCaretPt != nullptr : (FLeftSelPt != nullptr && FRightSelPt != nullptr);
}

bool TRVFMXSelectionHandles::IsVisible() const {
    return (IsValid(false) && FLeftSelPt->Visible()) || (IsValid(true) && FCaretPt->Visible());
}

fmx::TSizeF TRVFMXSelectionHandles::GetSelPtSize() const {
    if (FLeftSelPt) {
        // The style is applied before measuring so that the size reflects the styled control.
        // Either end of the size may be asked for before the point has ever been shown.
        FLeftSelPt->ApplyStyleLookup();
        return {FLeftSelPt->Width(), FLeftSelPt->Height()};
    }
    if (FCaretPt) {
        FCaretPt->ApplyStyleLookup();
        return {FCaretPt->Width(), FCaretPt->Height()};
    }
    return {0, 0};
}

// Forgets the points without touching them, so it can be called when the controls have already
// been destroyed.
void TRVFMXSelectionHandles::Clear() {
    FLeftSelPt = nullptr;
    FRightSelPt = nullptr;
    FCaretPt = nullptr;
}

// ---------------------------------------------------------------- handing over the points

namespace {

void PreparePoint(fmx::TSelectionPoint* P, fmx::TControl* Owner) {
    // The point is hidden before it gets a parent, so it cannot flash at an unset position.
    // SetPositions makes it visible once it has been placed.
    P->SetVisible(false);
    P->SetPanOnly(true);
    P->SetParent(Owner);
}

}  // namespace

// The handlers capture this object, which is why the destructor resets them. The track handler
// receives its coordinates by reference, and writing to them is how a dragged point is made to
// snap to the text.
void TRVFMXSelectionHandles::HookSelPt(fmx::TSelectionPoint* Point,
    void (TRVFMXSelectionHandles::*Track)(rtl::TObject*, float&, float&),
    void (TRVFMXSelectionHandles::*MouseDown)(rtl::TObject*, fmx::TMouseButton, fmx::TShiftState, float, float)) {
    Point->OnTrack = [this, Track](rtl::TObject* S, float& X, float& Y) { (this->*Track)(S, X, Y); };
    Point->OnMouseDown = [this, MouseDown](rtl::TObject* S, fmx::TMouseButton B, fmx::TShiftState Sh, float X,
                             float Y) { (this->*MouseDown)(S, B, Sh, X, Y); };
    Point->OnMouseUp = [this](rtl::TObject* S, fmx::TMouseButton B, fmx::TShiftState Sh, float X, float Y) {
        SelPtMouseUp(S, B, Sh, X, Y);
    };
    PreparePoint(Point, FOwner);
}

void TRVFMXSelectionHandles::SetLeftSelPt(fmx::TSelectionPoint* Value) {
    FLeftSelPt = Value;
    if (Value)
        HookSelPt(Value, &TRVFMXSelectionHandles::LeftSelPtTrack, &TRVFMXSelectionHandles::LeftSelPtMouseDown);
}

void TRVFMXSelectionHandles::SetRightSelPt(fmx::TSelectionPoint* Value) {
    FRightSelPt = Value;
    if (Value)
        HookSelPt(Value, &TRVFMXSelectionHandles::RightSelPtTrack, &TRVFMXSelectionHandles::RightSelPtMouseDown);
}

void TRVFMXSelectionHandles::SetCaretPt(fmx::TSelectionPoint* Value) {
    FCaretPt = Value;
    if (Value) HookSelPt(Value, &TRVFMXSelectionHandles::CaretPtTrack, &TRVFMXSelectionHandles::CaretPtMouseDown);
}

// Without a caret point a request for caret mode turns into false, so the mode cannot be entered
// with nothing to show.
void TRVFMXSelectionHandles::SetCaretMoveMode(bool Value) { FCaretMoveMode = Value && IsValid(true); }

// ---------------------------------------------------------------- dragging

void TRVFMXSelectionHandles::StartDragging(TRVSelPtKind Kind) {
    // While this flag is set, SetPositions returns at once and leaves the dragged point to the
    // track handlers, and the dragged kind stays visible even outside the owner.
    FDragging = true;
    FDragSelPtKind = Kind;
    // The magnifier is placed before BeginSelecting shows it.
    if (TCustomRodoVuda* control = GetRodoVuda())
        control->SetLoupeAtSelection(true, Kind == rvsptCaret ? fmx::TLoupeMode::Circle : fmx::TLoupeMode::Rectangle);
    BeginSelecting();
}

void TRVFMXSelectionHandles::LeftSelPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift,
    float X, float Y) {
    (void)Sender; (void)Button; (void)Shift; (void)X; (void)Y;
    StartDragging(rvsptLeft);
}

void TRVFMXSelectionHandles::RightSelPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button,
    fmx::TShiftState Shift, float X, float Y) {
    (void)Sender; (void)Button; (void)Shift; (void)X; (void)Y;
    StartDragging(rvsptRight);
}

void TRVFMXSelectionHandles::CaretPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift,
    float X, float Y) {
    (void)Sender; (void)Button; (void)Shift; (void)X; (void)Y;
    StartDragging(rvsptCaret);
}

void TRVFMXSelectionHandles::SelPtMouseUp(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift,
    float X, float Y) {
    (void)Sender; (void)Button; (void)Shift; (void)X; (void)Y;
    StopAutoScroll();
    // The flag is cleared before the visibility checks, because they force the dragged point to
    // show while it is set. A point released outside the owner therefore disappears here.
    FDragging = false;
    if (FLeftSelPt) FLeftSelPt->SetVisible(ShouldShowLeftSelPt());
    if (FRightSelPt) FRightSelPt->SetVisible(ShouldShowRightSelPt());
    if (FCaretPt) FCaretPt->SetVisible(ShouldShowCaretPt());
    EndSelecting();
}

namespace {

// The text service of the editor control (null for a viewer).
fmx::TTextService* ControlTextService(TCustomRodoVuda* Control) {
    auto* root = Control && Control->RVData ? dynamic_cast<TRodoVudaRVData*>(Control->RVData.get()) : nullptr;
    return root ? root->GetTouchTextService() : nullptr;
}

}  // namespace

// Moving the caret is not reported to the text service as selecting. EndSelecting tests the same
// mode flag, so the mode must not change between the two calls or they will not balance.
void TRVFMXSelectionHandles::BeginSelecting() {
    TCustomRodoVuda* control = GetRodoVuda();
    if (!FCaretMoveMode)
        if (fmx::TTextService* service = ControlTextService(control)) service->BeginSelection();
    if (control) control->ShowLoupe();
}

void TRVFMXSelectionHandles::EndSelecting() {
    TCustomRodoVuda* control = GetRodoVuda();
    if (!FCaretMoveMode)
        if (fmx::TTextService* service = ControlTextService(control)) service->EndSelection();
    if (control) control->HideLoupe();
}

// Turns a client point into an item position in the innermost chosen document. The outputs are
// reset first, so an early failure leaves a null document and item -1.
bool TRVFMXSelectionHandles::FindPositionAt(float X, float Y, TCustomRVFormattedData*& RVData, Integer& ItemNo,
    Integer& Offs) {
    RVData = nullptr;
    ItemNo = -1;
    Offs = 0;
    TCustomRodoVuda* control = GetRodoVuda();
    if (!control || !control->RVData) return false;
    TCustomRVFormattedData* root = control->RVData.get();
    // The steps undo DocToOwner in reverse order: client adjustment and scroll offsets first,
    // rotation last. The scroll offsets belong to the root document, even when the position is
    // looked up in a nested one.
    TRVCoord x = X, y = Y;
    root->AdjustFromClientCoordinates(x, y);
    x += root->GetHOffs();
    y += root->GetVOffs();
    TCustomRVFormattedData* doc = TopLevelChosen(control);
    if (!doc) return false;
    doc->RotateCoordsFromScreenToDocAbs(x, y);
    Integer dNo = -1, dOffs = -1;
    doc->FindDrawItemForSel(x, y, dNo, dOffs, false, true, true, false);
    if (dNo < 0) return false;
    doc->DrawItem2Item(dNo, dOffs, ItemNo, Offs);
    RVData = doc;
    return ItemNo >= 0;
}

void TRVFMXSelectionHandles::LeftSelPtTrack(rtl::TObject* Sender, float& X, float& Y) {
    (void)Sender;
    // Ignores track events that arrive while this object is itself moving points or changing the
    // selection, which would otherwise start the same work again.
    if (FPositioning || !FLeftSelPt) return;
    // The left point normally sits 2 grips above the line top, so adding them returns to that top,
    // which already belongs to the line and needs no inset. With a grip of 5 and a line top at
    // 100, the point is at 90 and the probe at 100.
    SelPtTrack(true, FShouldPlaceLeftSelectionPointBelow ? Y - FLeftSelPt->Height() : Y + 2 * FLeftSelPt->GripSize(),
        X, Y);
}

void TRVFMXSelectionHandles::RightSelPtTrack(rtl::TObject* Sender, float& X, float& Y) {
    (void)Sender;
    if (FPositioning || !FRightSelPt) return;
    // The point sits 2 grips below the line bottom; 2 grips up is that bottom, which is the top
    // of the next line, so the probe goes 2 units further into the line.
    SelPtTrack(false,
        FShouldPlaceLeftSelectionPointBelow ? Y - FRightSelPt->Height() : Y - 2 * FRightSelPt->GripSize() - ProbeInset,
        X, Y);
}

void TRVFMXSelectionHandles::SelPtTrack(bool Left, float ProbeY, float& X, float& Y) {
    // The raw finger position is saved because X and Y are overwritten with the snapped position
    // below, while auto-scroll must know how far the finger really went.
    const float rx = X, ry = Y;
    TCustomRVFormattedData* doc = nullptr;
    Integer n = -1, nOffs = 0;
    if (FindPositionAt(X, ProbeY, doc, n, nOffs)) {
        Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
        // The bounds come in the selection's own direction, so s may lie after e in the document.
        // FInvertedSelection, refreshed by GetSelPtPositions, tells which case applies.
        doc->GetSelectionBounds(s, sOffs, e, eOffs, false);
        if (s >= 0 && e >= 0) {
            // The left point shows the earlier end, the right point the later one; which of the
            // selection's start and end that is depends on the direction of the selection. The
            // other end stays.
            const bool movesStart = Left != FInvertedSelection;
            // The left point moves the start of a forward selection and the end of a backward one;
            // the right point does the opposite. The m values are the end being moved and the o
            // values the end that stays.
            const Integer mNo = movesStart ? s : e, mOffs = movesStart ? sOffs : eOffs;
            const Integer oNo = movesStart ? e : s, oOffs = movesStart ? eOffs : sOffs;
            // For a forward selection from offset 3 to 8 of a text item, dragging the left point
            // to 10 passes the fixed end at 8. The position is then replaced by the stop before 8,
            // leaving offsets 7 to 8 selected.
            if (Left ? PosBefore(oNo, oOffs, n, nOffs) : PosBefore(n, nOffs, oNo, oOffs)) {
                // Dragged past the other point: a one-character selection remains.
                if (Left && !FInvertedSelection)
                    RVGetPrevCaretStop(doc, oNo, oOffs, nOffs, n);
                else
                    RVGetNextCaretStop(doc, oNo, oOffs, nOffs, n);
            }
            // Set before the selection changes, so that a SetPositions call reached from that
            // change or from the repaint returns at once instead of moving the point under the
            // finger.
            FPositioning = true;
            // A finger moving within one character finds the same position again, and this skips
            // the selection change and the repaint. The snapping below still runs.
            if (n != mNo || nOffs != mOffs) {
                if (movesStart)
                    doc->SetSelectionBounds(n, nOffs, e, eOffs);
                else
                    doc->SetSelectionBounds(s, sOffs, n, nOffs);
                FOwner->Repaint();
            }
            fmx::TPointF l, r;
            // Writing back through X and Y puts the point at the text position instead of under
            // the finger. Passing true keeps this working when the selection is empty, and the
            // call also refreshes FInvertedSelection for the next event.
            if (GetSelPtPositions(l, r, true)) {
                X = Left ? l.X : r.X;
                Y = Left ? l.Y : r.Y;
            }
            FPositioning = false;
        }
    }
    // Runs even when no text position was found, since a finger outside the control is just when
    // scrolling is needed.
    CheckAutoScroll(rx, ry);
    if (TCustomRodoVuda* control = GetRodoVuda()) control->SetLoupeAtSelection(Left, fmx::TLoupeMode::Rectangle);
}

void TRVFMXSelectionHandles::CaretPtTrack(rtl::TObject* Sender, float& X, float& Y) {
    (void)Sender;
    if (FPositioning || !FCaretPt) return;
    const float rx = X, ry = Y;
    TCustomRVFormattedData* doc = nullptr;
    Integer n = -1, nOffs = 0;
    // The caret point sits on the line bottom: the probe is 2 units up, inside the line.
    if (FindPositionAt(X, Y - ProbeInset, doc, n, nOffs)) {
        Integer s = -1, sOffs = 0, e = -1, eOffs = 0;
        doc->GetSelectionBounds(s, sOffs, e, eOffs, false);
        // As in SelPtTrack, this keeps the selection change from repositioning the points while
        // the drag handler is still working.
        FPositioning = true;
        if (n != s || nOffs != sOffs) {
            // Using one position for both bounds collapses the selection to a caret.
            doc->SetSelectionBounds(n, nOffs, n, nOffs);
            FOwner->Repaint();
        }
        fmx::TPointF p;
        if (GetCaretPtPosition(p)) {
            X = p.X;
            Y = p.Y;
        }
        FPositioning = false;
    }
    CheckAutoScroll(rx, ry);
    if (TCustomRodoVuda* control = GetRodoVuda()) control->SetLoupeAtSelection(false, fmx::TLoupeMode::Circle);
}

// ---------------------------------------------------------------- placing the points

namespace {

// A document point of Doc to the control's client coordinates.
fmx::TPointF DocToOwner(TCustomRodoVuda* Control, TCustomRVFormattedData* Doc, TRVCoord X, TRVCoord Y) {
    // Rotation comes first because the scroll offsets apply to the unrotated root document.
    // FindPositionAt performs the same steps backwards, so a change to one must be matched in the
    // other.
    Doc->RotateCoordsFromDocToScreen(X, Y, rvtrbAbsRoot);
    TCustomRVFormattedData* root = Control->RVData.get();
    root->AdjustToClientCoordinates(X, Y);
    return {X - root->GetHOffs(), Y - root->GetVOffs()};
}

}  // namespace

// Computes client positions without moving anything, and leaves both outputs unchanged on failure.
// On success it also updates FInvertedSelection, which SelPtTrack relies on.
bool TRVFMXSelectionHandles::GetSelPtPositions(fmx::TPointF& LeftPt, fmx::TPointF& RightPt,
    bool EvenForEmptySelection) {
    if (!IsValid(false)) return false;
    TCustomRodoVuda* control = GetRodoVuda();
    TCustomRVFormattedData* doc = TopLevelChosen(control);
    if (!doc) return false;
    // An empty selection normally has no points, but a drag in progress keeps them, as does a
    // caller that asks for it.
    if (!doc->SelectionExists(false, false) && !EvenForEmptySelection && !FDragging) return false;
    TRVCoord x1 = 0, t1 = 0, b1 = 0, x2 = 0, t2 = 0, b2 = 0;
    if (!doc->GetSelectionBoundsCoords(x1, t1, b1, x2, t2, b2)) return false;
    FInvertedSelection = !doc->IsSelectionForward();
    if (FShouldPlaceLeftSelectionPointBelow)
        LeftPt = DocToOwner(control, doc, x1, b1);
    else
        LeftPt = DocToOwner(control, doc, x1, t1 - 2 * FLeftSelPt->GripSize());
    // With a grip of 5 and a line bottom at 120, the right point goes to 130. In the other
    // placement both points sit on their line bottoms, and the track handlers subtract the point's
    // height instead of using grips.
    const TRVCoord down = FShouldPlaceLeftSelectionPointBelow ? 0 : 2 * FRightSelPt->GripSize();
    RightPt = DocToOwner(control, doc, x2, b2 + down);
    return true;
}

bool TRVFMXSelectionHandles::GetCaretPtPosition(fmx::TPointF& Pt) {
    if (!IsValid(true)) return false;
    TCustomRodoVuda* control = GetRodoVuda();
    TCustomRVFormattedData* doc = TopLevelChosen(control);
    if (!doc) return false;
    TRVCoord x1 = 0, t1 = 0, b1 = 0, x2 = 0, t2 = 0, b2 = 0;
    if (!doc->GetSelectionBoundsCoords(x1, t1, b1, x2, t2, b2)) return false;
    // The caret point sits exactly on the line bottom, with no grip offset, so CaretPtTrack needs
    // just its small inset to probe the line.
    Pt = DocToOwner(control, doc, x1, b1);
    return true;
}

bool TRVFMXSelectionHandles::IsInsideOwner(fmx::TSelectionPoint* SelPt) const {
    // An inactive object reports its points as outside, so FActive must be set before visibility
    // is worked out.
    if (!FActive || !SelPt || !FOwner) return false;
    const fmx::TPointF p = SelPt->Position();
    const fmx::TRectF r = FOwner->LocalRect();
    // Tests the point's position, not its whole area. In an owner 300 wide, positions from -5 to
    // 305 pass, so a point at the very edge of the text is still shown.
    return p.X >= r.Left - InsideMargin && p.X <= r.Right + InsideMargin && p.Y >= r.Top - InsideMargin &&
           p.Y <= r.Bottom + InsideMargin;
}

bool TRVFMXSelectionHandles::ShouldShowLeftSelPt() const {
    // A dragged point stays visible wherever it is, so it does not vanish when the finger goes
    // past the edge to scroll.
    return (FDragging && FDragSelPtKind == rvsptLeft) || (!FCaretMoveMode && IsValid(false) && IsInsideOwner(FLeftSelPt));
}

bool TRVFMXSelectionHandles::ShouldShowRightSelPt() const {
    return (FDragging && FDragSelPtKind == rvsptRight) ||
           (!FCaretMoveMode && IsValid(false) && IsInsideOwner(FRightSelPt));
}

bool TRVFMXSelectionHandles::ShouldShowCaretPt() const {
    return (FDragging && FDragSelPtKind == rvsptCaret) || (FCaretMoveMode && IsValid(true) && IsInsideOwner(FCaretPt));
}

// Places the points for the current mode and hides those of the other mode. If no position can be
// computed, everything is hidden and the object becomes inactive until a later call succeeds.
void TRVFMXSelectionHandles::SetPositions(bool EvenForEmptySelection) {
    if (FPositioning || FDragging) return;
    if (FCaretMoveMode) {
        fmx::TPointF p;
        if (!GetCaretPtPosition(p)) {
            Hide();
            return;
        }
        // Must come before ShouldShowCaretPt, which would otherwise find the object inactive and
        // keep the point hidden.
        FActive = true;
        // The guard is held around the move so that a track event raised by it is not taken for a
        // drag by the user.
        FPositioning = true;
        FCaretPt->SetPosition(p);
        FPositioning = false;
        FCaretPt->SetVisible(ShouldShowCaretPt());
        if (FLeftSelPt) FLeftSelPt->SetVisible(false);
        if (FRightSelPt) FRightSelPt->SetVisible(false);
        if (FCaretPt->Visible()) FCaretPt->BringToFront();
        return;
    }
    fmx::TPointF l, r;
    if (!GetSelPtPositions(l, r, EvenForEmptySelection)) {
        Hide();
        return;
    }
    FActive = true;
    FPositioning = true;
    FLeftSelPt->SetPosition(l);
    FRightSelPt->SetPosition(r);
    FPositioning = false;
    FLeftSelPt->SetVisible(ShouldShowLeftSelPt());
    FRightSelPt->SetVisible(ShouldShowRightSelPt());
    if (FCaretPt) FCaretPt->SetVisible(false);
    // The right point is raised last, so it lies on top where the two overlap.
    if (FLeftSelPt->Visible()) FLeftSelPt->BringToFront();
    if (FRightSelPt->Visible()) FRightSelPt->BringToFront();
}

void TRVFMXSelectionHandles::UpdatePositions() {
    // Follows scrolling or layout changes for handles already in use; it does not bring back
    // handles that were hidden.
    if (!FActive) return;
    TCustomRodoVuda* control = GetRodoVuda();
    if (control && control->RVData && control->RVData->State.Contains(rvstUpdatingIME)) return;
    // SetPositions refuses to work during a drag, so the flag is lifted for this one call and then
    // restored. Passing true keeps the points placed even when the selection is empty.
    const bool dragging = FDragging;
    FDragging = false;
    SetPositions(true);
    FDragging = dragging;
}

// Besides hiding the points, this stops scrolling and drops any drag. Clearing FActive makes
// UpdatePositions do nothing until SetPositions succeeds again.
void TRVFMXSelectionHandles::Hide() {
    StopAutoScroll();
    FActive = false;
    if (FLeftSelPt) FLeftSelPt->SetVisible(false);
    if (FRightSelPt) FRightSelPt->SetVisible(false);
    if (FCaretPt) FCaretPt->SetVisible(false);
    FDragging = false;
}

// ---------------------------------------------------------------- auto-scroll

void TRVFMXSelectionHandles::CheckAutoScroll(float X, float Y) {
    if (!FOwner) return;
    const fmx::TRectF r = FOwner->LocalRect();
    // The signs give the direction in which the content moves. In an owner spanning 0 to 300, a
    // finger at -4 gives +10, moving the content right to reveal what lies to the left, and a
    // finger at 302 gives -10.
    const Integer dx = X <= r.Left ? HandleScrollStep : X >= r.Right ? -HandleScrollStep : 0;
    const Integer dy = Y <= r.Top ? HandleScrollStep : Y >= r.Bottom ? -HandleScrollStep : 0;
    // The countdown restarts when scrolling begins or reverses, but not while the finger stays
    // beyond the same edge; otherwise a steady stream of track events would postpone scrolling
    // forever. The old direction must be compared before it is overwritten below.
    if (dx != FScrollDX && dx != 0) FHScrollCountDown = AutoScrollDelayTicks;
    if (dy != FScrollDY && dy != 0) FVScrollCountDown = AutoScrollDelayTicks;
    FScrollDX = dx;
    FScrollDY = dy;
    if (dx == 0 && dy == 0) {
        StopAutoScroll();
        return;
    }
    // The timer is created on first need and then reused. It is disabled while being set up, so it
    // cannot tick before its handler is in place.
    if (!FTimer) {
        FTimer = std::make_unique<fmx::TTimer>();
        FTimer->SetEnabled(false);
        FTimer->SetInterval(AutoScrollInterval);
        FTimer->SetOnTimer([this](rtl::TObject* Sender) { AutoScrollTimer(Sender); });
    }
    FTimer->SetEnabled(true);
}

void TRVFMXSelectionHandles::StopAutoScroll() {
    if (FTimer) FTimer->SetEnabled(false);
    // Zeroing the directions also means that the next time the finger reaches an edge counts as a
    // new start and waits the full countdown.
    FScrollDX = 0;
    FScrollDY = 0;
}

void TRVFMXSelectionHandles::AutoScrollTimer(rtl::TObject* Sender) {
    (void)Sender;
    // Local copies let one axis be held back by its countdown without losing its stored direction,
    // so the other axis can already scroll.
    Integer dx = FScrollDX, dy = FScrollDY;
    // Each direction waits its countdown (500 ms in all) before it scrolls.
    if (dx != 0 && FHScrollCountDown > 0) {
        // With a count of 5, the first five ticks only count down and the sixth moves the view.
        --FHScrollCountDown;
        dx = 0;
    }
    if (dy != 0 && FVScrollCountDown > 0) {
        --FVScrollCountDown;
        dy = 0;
    }
    if (dx == 0 && dy == 0) return;
    // Scrolling by (dx, dy) moves the content that way: the scroll position goes the other way.
    if (auto* box = dynamic_cast<fmx::TCustomScrollBox*>(FOwner)) {
        const fmx::TPointF vp = box->ViewportPosition();
        // With the finger above the top, dy is 10, so a viewport at 200 goes to 190 and earlier
        // content comes into view.
        box->SetViewportPosition({vp.X - float(dx), vp.Y - float(dy)});
    }
}

// ---------------------------------------------------------------- caret stops

namespace {

bool IsListMarker(TCustomRVData* RVData, Integer ItemNo) { return RVData->GetItemStyle(ItemNo) == rvsListMarker; }

}  // namespace

// The outputs start as the input position, so an unchanged result means there is no further stop
// or the input was out of range. Note that the offset comes before the item among the output
// parameters.
void RVGetNextCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo) {
    NewItemNo = ItemNo;
    NewOffs = Offs;
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
    const Integer last = RVData->ItemCount() - 1;
    // At the end of an item the step continues inside the next one and still passes one character
    // there: from the end of one text item, the result lies after the first character of the next.
    if (Offs >= RVData->GetOffsAfterItem(ItemNo)) {
        if (ItemNo == last) return;
        // Into the next item, stepping over a list marker the same way.
        Integer next = ItemNo + 1;
        while (IsListMarker(RVData, next) && next < last) ++next;
        // The loop stops at the last item, so the index stays in range. If that item is a marker
        // too, there is nowhere to go and the input position stands.
        if (IsListMarker(RVData, next)) return;
        ItemNo = next;
        Offs = RVData->GetOffsBeforeItem(ItemNo);
    }
    NewItemNo = ItemNo;
    // A negative style marks an item that is not text. It has just two positions, 0 before it and
    // 1 after it, so the next stop is 1.
    if (RVData->GetItemStyle(ItemNo) < 0) {
        NewOffs = 1;
        return;
    }
    const TRVUnicodeString text = RVData->GetItemTextW(ItemNo);
    const Integer len = Integer(text.size());
    // Text offsets count from 1 and string indexes from 0. Clamping keeps the pointer within the
    // string, or at its terminator, for an offset out of range.
    const Integer at = std::clamp<Integer>(Offs - 1, 0, len);
    const Char* start = text.c_str();
    // In "abc" with Offs = 2, the index is 1, the skip leads to index 2, and the new offset is 3.
    NewOffs = Integer(RVSkipToNextCharW(start + at) - start) + 1;
}

// Mirrors RVGetNextCaretStop, with the same output order and the same unchanged result when there
// is no earlier stop.
void RVGetPrevCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo) {
    NewItemNo = ItemNo;
    NewOffs = Offs;
    if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
    // At the start of an item the step continues from the end of the previous one, so between two
    // text items the result lies before the last character of the earlier item.
    if (Offs <= RVData->GetOffsBeforeItem(ItemNo)) {
        if (ItemNo == 0) return;
        // Into the previous item, stepping over a list marker the same way.
        Integer prev = ItemNo - 1;
        while (IsListMarker(RVData, prev) && prev > 0) --prev;
        // The loop stops at item 0; if that is a marker, the input position is already the first
        // stop.
        if (IsListMarker(RVData, prev)) return;
        ItemNo = prev;
        Offs = RVData->GetOffsAfterItem(ItemNo);
    }
    NewItemNo = ItemNo;
    if (RVData->GetItemStyle(ItemNo) < 0) {
        // For an item that is not text, the earlier of its two positions is 0.
        NewOffs = 0;
        return;
    }
    const TRVUnicodeString text = RVData->GetItemTextW(ItemNo);
    const Integer len = Integer(text.size());
    const Integer at = std::clamp<Integer>(Offs - 1, 0, len);
    const Char* start = text.c_str();
    // In "abc" with Offs = 4, the index is 3, the skip leads back to index 2, and the new offset
    // is 3. The string's start is passed as well, which gives the skip its lower limit.
    NewOffs = Integer(RVSkipToPrevCharW(start, start + at) - start) + 1;
}
