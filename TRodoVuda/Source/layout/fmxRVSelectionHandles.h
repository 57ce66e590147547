// Selection handles drawn by the document itself: a wedge or a circle hanging below each end of
// the selection (the style sheet's SelectionHandleKind), hit-tested and dragged through the
// control's pan gesture. The root document fills the positions from the selection of the
// innermost chosen document (GetSelectionBoundsCoords sets RVData and the six coordinates),
// then calls CalculatePositions; painting calls Draw. Coordinates are document coordinates of
// RVData.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"

class TCustomRVFormattedData;
class TCustomRodoVuda;
class TRVFMXCanvas;
class TRVStyle;

class TRVSelectionHandles : public rtl::TObject {
public:
    TRVSelectionHandles() = default;
    ~TRVSelectionHandles() override;
    String ClassName() const override { return u"TRVSelectionHandles"; }

    // Offsets to (0, 0); two circle handles on one line (bottoms within 3) whose edges are
    // closer than G + 3 are pushed apart symmetrically.
    void CalculatePositions();
    // Draws the start handle (Draw1) and the end handle (Draw2) at the selection edges moved by
    // -XOffs, -YOffs.
    void Draw(TRVFMXCanvas* RVCanvas, TRVCoord XOffs, TRVCoord YOffs, TRVStyle* ARVStyle, bool Draw1, bool Draw2);
    // Whether (X, Y) lies within D of a handle centre; UpperBound: the start handle, unless the
    // end handle is strictly nearer.
    bool GetHandleAt(TRVCoord X, TRVCoord Y, bool& UpperBound);
    // Starts dragging the handle UpperBound names, from (X, Y).
    void StartDrag(TRVCoord X, TRVCoord Y, bool& UpperBound);
    // Moves the dragged end to follow the finger at (X, Y); true when the selection changed.
    bool MoveTo(TRVCoord X, TRVCoord Y);
    void EndDrag();
    // A hook for excluding the handles' areas from a canvas; nothing to exclude here.
    void ExcludeRegions(TRVFMXCanvas* RVCanvas) { (void)RVCanvas; }
    bool Dragging() const { return FDragging; }
    // The dragged handle is the one at the selection start.
    bool DraggingUpperBound() const { return FDraggingUpperBound; }

    // The handle size D (drawing size and hit radius) and the spacing size G of the handle
    // kind of RVData's style sheet.
    TRVCoord GetHandleSize();
    TRVCoord GetSpacingSize();

    // ---- positions (document coordinates of RVData)
    TRVCoord X1 = 0, X2 = 0;
    TRVCoord Top1 = 0, Top2 = 0;
    TRVCoord Bottom1 = 0, Bottom2 = 0;
    fmx::TSizeF Offset1, Offset2;
    // The document whose selection the handles show (not owned).
    TCustomRVFormattedData* RVData = nullptr;

protected:
    // The control of RVData (null when it has none).
    TCustomRodoVuda* GetRodoVuda();
    // 1: this system has no scaled view.
    TRVCoord GetScaleFactor() { return 1; }
    void GetHandleCenter(bool UpperBound, fmx::TPointF& P);
    TRVCoord GetDistanceToHandle(const fmx::TPointF& P, bool UpperBound);
    void DrawHandle(TRVFMXCanvas* RVCanvas, const fmx::TSizeF& Offset, TRVStyle* ARVStyle, bool UpperBound, TRVCoord X,
        TRVCoord Y);
    // The editor's text service hears that selecting begins (ends); the magnifier shows at the
    // dragged end (is hidden).
    void BeginDragging();
    void EndDragging();

private:
    // The point where the current drag started, moved along as the selection follows.
    fmx::TPointF FStartPoint;
    bool FDragging = false;
    bool FDraggingUpperBound = false;
};
