// Selection handles made of selection-point controls (fmx::TSelectionPoint): a left and a right
// point for the two ends of the selection and a caret point for moving the caret in an editor.
// The points track the finger themselves; this class turns their movement into selection
// changes, snaps them back onto the text, shows the magnifier and scrolls the control while a
// point is held at its edge. The control makes the three points and hands them over; they are
// not owned here.
//
// Coordinates of the points are the owner control's client coordinates.
#pragma once

#include <memory>

#include "foundation/fmxRVTypes.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"

namespace fmx {
class TControl;
class TSelectionPoint;
class TTimer;
}  // namespace fmx
class TCustomRVData;
class TCustomRVFormattedData;
class TCustomRodoVuda;

// Which point is dragged.
enum TRVSelPtKind : Byte { rvsptLeft, rvsptRight, rvsptCaret };

class TRVFMXSelectionHandles : public rtl::TObject {
public:
    // AOwner: the viewer control (the parent of the points).
    explicit TRVFMXSelectionHandles(fmx::TControl* AOwner);
    // Stops auto-scrolling and frees the timer; the points are left alone.
    ~TRVFMXSelectionHandles() override;
    String ClassName() const override { return u"TRVFMXSelectionHandles"; }

    // CaretMode: the caret point is set; otherwise both selection points are.
    bool IsValid(bool CaretMode) const;
    // Valid selection points with a visible left point, or a valid, visible caret point.
    bool IsVisible() const;
    // The size of the left point, else of the caret point, else (0, 0).
    fmx::TSizeF GetSelPtSize() const;
    // Forgets the three points.
    void Clear();
    // Places the points at the selection (or the caret point at the caret in caret-move mode)
    // and shows them by their rules; hides everything when no position can be computed.
    // Nothing while positioning or dragging.
    void SetPositions(bool EvenForEmptySelection);
    // After scrolling: SetPositions(true) when the points were placed, except while the root
    // document updates the input-method text.
    void UpdatePositions();
    // Inactive: auto-scroll stopped, the points hidden, no drag.
    void Hide();

    fmx::TSelectionPoint* LeftSelPt() const { return FLeftSelPt; }
    fmx::TSelectionPoint* RightSelPt() const { return FRightSelPt; }
    fmx::TSelectionPoint* CaretPt() const { return FCaretPt; }
    // A point handed over gets this object's track, press and release handlers, is hidden,
    // takes only the pan gesture and becomes a child of the owner.
    void SetLeftSelPt(fmx::TSelectionPoint* Value);
    void SetRightSelPt(fmx::TSelectionPoint* Value);
    void SetCaretPt(fmx::TSelectionPoint* Value);
    bool IsDragging() const { return FDragging; }
    bool CaretMoveMode() const { return FCaretMoveMode; }
    // True only when requested and the caret point is valid.
    void SetCaretMoveMode(bool Value);
    fmx::TControl* Owner() const { return FOwner; }

protected:
    // A press on a point: the drag starts, the magnifier shows at the selection start.
    void StartDragging(TRVSelPtKind Kind);
    void LeftSelPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y);
    void RightSelPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y);
    void CaretPtMouseDown(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y);
    void SelPtMouseUp(rtl::TObject* Sender, fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y);
    // Hooks a point's events to its Track and MouseDown handlers and to SelPtMouseUp, and puts it
    // hidden on the owner.
    void HookSelPt(fmx::TSelectionPoint* Point, void (TRVFMXSelectionHandles::*Track)(rtl::TObject*, float&, float&),
        void (TRVFMXSelectionHandles::*MouseDown)(rtl::TObject*, fmx::TMouseButton, fmx::TShiftState, float, float));
    // The point is being moved to (X, Y): the selection follows and (X, Y) snaps to the text.
    void LeftSelPtTrack(rtl::TObject* Sender, float& X, float& Y);
    void RightSelPtTrack(rtl::TObject* Sender, float& X, float& Y);
    void CaretPtTrack(rtl::TObject* Sender, float& X, float& Y);
    // Either selection point (Left: the one at the earlier end) dragged to (X, Y), the text
    // position looked up at ProbeY.
    void SelPtTrack(bool Left, float ProbeY, float& X, float& Y);
    // The item position under the owner point (X, Y) in the innermost chosen document.
    bool FindPositionAt(float X, float Y, TCustomRVFormattedData*& RVData, Integer& ItemNo, Integer& Offs);
    bool GetSelPtPositions(fmx::TPointF& LeftPt, fmx::TPointF& RightPt, bool EvenForEmptySelection);
    bool GetCaretPtPosition(fmx::TPointF& Pt);
    bool IsInsideOwner(fmx::TSelectionPoint* SelPt) const;
    bool ShouldShowLeftSelPt() const;
    bool ShouldShowRightSelPt() const;
    bool ShouldShowCaretPt() const;
    // Auto-scroll steps from an owner point at or beyond the owner's edges.
    void CheckAutoScroll(float X, float Y);
    void StopAutoScroll();
    void AutoScrollTimer(rtl::TObject* Sender);
    // The editor's text service hears of a touch selection (outside caret-move mode); the
    // magnifier shows (is hidden).
    void BeginSelecting();
    void EndSelecting();
    // The viewer control of the owner (null for another owner).
    TCustomRodoVuda* GetRodoVuda() const;

    fmx::TControl* FOwner;
    fmx::TSelectionPoint* FLeftSelPt = nullptr;
    fmx::TSelectionPoint* FRightSelPt = nullptr;
    fmx::TSelectionPoint* FCaretPt = nullptr;
    bool FDragging = false;
    // The active end of the selection lies before its anchor.
    bool FInvertedSelection = false;
    // The points are being moved by this object (their track events are ignored).
    bool FPositioning = false;
    // The points were placed and may be shown.
    bool FActive = false;
    bool FCaretMoveMode = false;
    TRVSelPtKind FDragSelPtKind = rvsptLeft;
    // The auto-scroll timer, made on first need.
    std::unique_ptr<fmx::TTimer> FTimer;
    // The current auto-scroll steps (10, -10 or 0) and the ticks to wait before each starts.
    Integer FScrollDX = 0, FScrollDY = 0;
    Integer FHScrollCountDown = 0, FVScrollCountDown = 0;
    // The platform places the left point below the text line (this desktop has no such
    // default: false).
    bool FShouldPlaceLeftSelectionPointBelow = false;
};

// One caret stop after (before) the item position ItemNo, Offs of RVData: a surrogate pair or a
// character with its combining marks is one stop; the end (start) of an item steps into the
// next (previous) item, over a list marker.
void RVGetNextCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo);
void RVGetPrevCaretStop(TCustomRVData* RVData, Integer ItemNo, Integer Offs, Integer& NewOffs, Integer& NewItemNo);
