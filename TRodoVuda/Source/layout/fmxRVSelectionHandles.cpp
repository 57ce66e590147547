// Document-drawn selection handles, and the root properties' hold on both kinds of handles.
#include "layout/fmxRVSelectionHandles.h"

#include <cmath>

#include "fmx/TextService.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRVSelectionHandlesFM.h"
#include "layout/fmxRodoVuda.h"
#include "style/fmxRVStyle.h"

// ---------------------------------------------------------------- the root properties' hold

void TRVSelectionHandlesDeleter::operator()(TRVSelectionHandles* P) const { delete P; }
// Both overloads are defined here, where the two handle classes are complete types, because delete
// needs the full type to run the destructor.
void TRVSelectionHandlesDeleter::operator()(TRVFMXSelectionHandles* P) const { delete P; }

bool TRVDataRootProperties::IsDraggingSelectionHandles() const {
    return (SelectionHandles && SelectionHandles->Dragging()) ||
           (FMXSelectionHandles && FMXSelectionHandles->IsDragging());
}

// The two kinds are put away differently: the control-based object stays allocated and just hides
// its points, while the document-drawn object is destroyed. A pointer obtained from
// GetSelectionHandles must therefore not be kept across this call.
void TRVDataRootProperties::HideSelectionHandles() {
    if (FMXSelectionHandles) FMXSelectionHandles->Hide();
    SelectionHandles.reset();
}

// Returns a borrowed pointer that the root properties own. It is null without root properties, and
// also while no document-drawn handles exist.
TRVSelectionHandles* TCustomRVFormattedData::GetSelectionHandles() {
    TRVDataRootProperties* props = GetRootProperties();
    return props ? props->SelectionHandles.get() : nullptr;
}

// ---------------------------------------------------------------- TRVSelectionHandles

namespace {

// The opaque blue used when the style sheet has no selection colour.
constexpr TRVColor DefaultHandleColor = 0xFF0078FFu;
// The fill opacity of a handle (of 255).
constexpr Byte HandleOpacity = 135;

// The pixels per inch of the document's root (96 without one).
TRVCoord HandlePPI(TCustomRVFormattedData* RVData) {
    TRVDataRootProperties* props = RVData ? RVData->GetRootProperties() : nullptr;
    return props ? props->GetRealDocumentPixelsPerInch() : 96;
}

TRVSelectionHandleKind HandleKind(TCustomRVFormattedData* RVData) {
    TRVStyle* style = RVData ? RVData->GetRVStyle() : nullptr;
    return style ? style->SelectionHandleKind() : rvshkWedge;
}

}  // namespace

TRVSelectionHandles::~TRVSelectionHandles() = default;

// The base size is 19 units at 96 pixels per inch and grows with the document's resolution: at 144
// it is 19 * 144 / 96 = 28.5.
TRVCoord TRVSelectionHandles::GetHandleSize() { return GetScaleFactor() * 19 * HandlePPI(RVData) / 96; }

TRVCoord TRVSelectionHandles::GetSpacingSize() {
    const TRVCoord size = HandleKind(RVData) == rvshkCircle ? 21 : 11.5f;
    return GetScaleFactor() * size * HandlePPI(RVData) / 96;
}

TCustomRodoVuda* TRVSelectionHandles::GetRodoVuda() {
    return RVData ? dynamic_cast<TCustomRodoVuda*>(RVData->GetParentControl()) : nullptr;
}

// Needs RVData, both X values and both bottoms to be up to date, so it must run again after any of
// them changes. MoveTo does this after reading new coordinates.
void TRVSelectionHandles::CalculatePositions() {
    Offset1 = fmx::TSizeF{0, 0};
    Offset2 = fmx::TSizeF{0, 0};
    // Wedges extend away from each other, the start one to the left and the end one to the right,
    // so they need no separation.
    if (HandleKind(RVData) != rvshkCircle) return;
    const TRVCoord G = GetSpacingSize();
    const TRVCoord dx = std::fabs(X1 - X2);
    if (std::fabs(Bottom1 - Bottom2) <= 3 + 0.001f && dx < G + 3) {
        // Half of the missing distance goes to each handle. With G = 21, X1 = 100 and X2 = 104, dx
        // is 4 and E is (21 - 4 + 3) / 2 = 10, which puts the handles at 90 and 114, exactly G + 3
        // apart.
        TRVCoord E = (G - dx + 3) / 2;
        // When the start edge lies to the right of the end edge, the sign flips so that the
        // handles still move apart instead of through each other.
        if (X1 > X2) E = -E;
        Offset1.cx = -E;
        Offset2.cx = E;
    }
}

// The centre lies half a handle below the line bottom and one unit outwards from the edge. It
// includes the horizontal push from CalculatePositions, so hit-testing follows the handles to
// where they are drawn.
void TRVSelectionHandles::GetHandleCenter(bool UpperBound, fmx::TPointF& P) {
    const TRVCoord D = GetHandleSize();
    if (UpperBound)
        P = fmx::TPointF{X1 + Offset1.cx - 1, Bottom1 + D / 2};
    else
        P = fmx::TPointF{X2 + Offset2.cx + 1, Bottom2 + D / 2};
}

TRVCoord TRVSelectionHandles::GetDistanceToHandle(const fmx::TPointF& P, bool UpperBound) {
    fmx::TPointF c;
    GetHandleCenter(UpperBound, c);
    return std::hypot(P.X - c.X, P.Y - c.Y);
}

// The hit radius is the whole size D, twice the radius of a drawn circle, which gives a finger a
// larger target. UpperBound is left unchanged when the result is false.
bool TRVSelectionHandles::GetHandleAt(TRVCoord X, TRVCoord Y, bool& UpperBound) {
    const TRVCoord D = GetHandleSize();
    const fmx::TPointF p{X, Y};
    const TRVCoord d1 = GetDistanceToHandle(p, true);
    const TRVCoord d2 = GetDistanceToHandle(p, false);
    if (d1 <= D + 0.001f) {
        // A press as near to both handles picks the start handle; the end handle only when it
        // is nearer.
        UpperBound = !(d2 < d1 - 0.001f);
        return true;
    }
    if (d2 <= D + 0.001f) {
        UpperBound = false;
        return true;
    }
    return false;
}

void TRVSelectionHandles::Draw(TRVFMXCanvas* RVCanvas, TRVCoord XOffs, TRVCoord YOffs, TRVStyle* ARVStyle, bool Draw1,
    bool Draw2) {
    if (!Draw1 && !Draw2) return;
    // Only the selection edge is shifted to canvas coordinates here; DrawHandle adds the
    // separating offset itself.
    if (Draw1) DrawHandle(RVCanvas, Offset1, ARVStyle, true, X1 - XOffs, Bottom1 - YOffs);
    if (Draw2) DrawHandle(RVCanvas, Offset2, ARVStyle, false, X2 - XOffs, Bottom2 - YOffs);
}

void TRVSelectionHandles::DrawHandle(TRVFMXCanvas* RVCanvas, const fmx::TSizeF& Offset, TRVStyle* ARVStyle,
    bool UpperBound, TRVCoord X, TRVCoord Y) {
    if (!ARVStyle) return;
    TRVGraphicInterface* gi = ARVStyle->GraphicInterface();
    if (!gi) return;
    X += Offset.cx;
    Y += Offset.cy;
    const TRVCoord D = GetHandleSize();
    const TRVCoord C = D / 2;
    TRVColor penColor = ARVStyle->SelColor();
    if (penColor == 0) penColor = DefaultHandleColor;
    gi->SetPen(RVCanvas, RVScaleColorLightness(penColor, 0.65), GetScaleFactor() * 2, rvpsInsideFrame);
    gi->SetBrush(RVCanvas, ARVStyle->GetSelectionColor(true, false), HandleOpacity);
    if (ARVStyle->SelectionHandleKind() == rvshkCircle) {
        // A circle hanging below the line, centred on the selection edge.
        gi->Ellipse(RVCanvas, X - C, Y, X - C + D, Y + D);
        return;
    }
    // A wedge: a vertical edge down from the line, pointing outwards from the selection.
    const TRVCoord side = UpperBound ? -C : C;
    // For a start handle at (100, 50) with D = 19, the corners are (100, 50), (100, 69), (90.5,
    // 69) and (90.5, 59.5): a square-bottomed shape whose top slopes up to the selection edge.
    gi->Polygon(RVCanvas, {{X, Y}, {X, Y + D}, {X + side, Y + D}, {X + side, Y + C}});
}

// The state is stored before BeginDragging, which reads FDraggingUpperBound to place the
// magnifier. UpperBound is read and not modified.
void TRVSelectionHandles::StartDrag(TRVCoord X, TRVCoord Y, bool& UpperBound) {
    FDragging = true;
    FStartPoint = fmx::TPointF{X, Y};
    FDraggingUpperBound = UpperBound;
    BeginDragging();
}

bool TRVSelectionHandles::MoveTo(TRVCoord X, TRVCoord Y) {
    if (!RVData) return false;
    // The edge's position before the move is kept, because the end of the method needs it to work
    // out how far the edge has travelled.
    const TRVCoord px = FDraggingUpperBound ? X1 : X2;
    const TRVCoord py = FDraggingUpperBound ? Bottom1 : Bottom2;
    // The finger's movement applied to the handle's edge, 2 units above the line bottom.
    const TRVCoord probeX = X + px - FStartPoint.X;
    // Working with the movement, not the raw finger position, keeps the edge from jumping to the
    // finger. With an edge at (100, 50), a press at (95, 60) and the finger now at (115, 60), the
    // probe is (120, 48).
    const TRVCoord probeY = Y + py - FStartPoint.Y - 2;
    Integer dItemNo = -1, dOffs = -1;
    RVData->FindDrawItemForSel(probeX, probeY, dItemNo, dOffs, false, true, true, false);
    bool changed = false;
    if (dItemNo >= 0) {
        Integer itemNo = -1, offs = 0;
        RVData->DrawItem2Item(dItemNo, dOffs, itemNo, offs);
        // The bounds in the order the handles show them: the start handle is at the earlier
        // bound whichever way the selection was made, so that after the handles cross the
        // dragged handle still names the end under the finger.
        Integer sNo = -1, sOffs = 0, eNo = -1, eOffs = 0;
        RVData->GetSelectionBounds(sNo, sOffs, eNo, eOffs, true);
        if (sNo >= 0) {
            auto before = [](Integer n1, Integer o1, Integer n2, Integer o2) { return n1 < n2 || (n1 == n2 && o1 < o2); };
            if (FDraggingUpperBound) {
                changed = itemNo != sNo || offs != sOffs;
                sNo = itemNo;
                sOffs = offs;
                // The flag flips only on a strict crossing. If the end is at offset 5 and the
                // start is dragged to offset 8 of the same item, the finger now holds the end
                // handle; at equal positions it keeps the start handle.
                FDraggingUpperBound = !before(eNo, eOffs, sNo, sOffs);
            } else {
                changed = itemNo != eNo || offs != eOffs;
                eNo = itemNo;
                eOffs = offs;
                FDraggingUpperBound = before(eNo, eOffs, sNo, sOffs);
            }
            if (changed) {
                RVData->SetSelectionBounds(sNo, sOffs, eNo, eOffs);
                // The locals start from the current values and are copied back only on success, so
                // a failed query leaves the last known positions in place.
                TRVCoord x1 = X1, t1 = Top1, b1 = Bottom1, x2 = X2, t2 = Top2, b2 = Bottom2;
                if (RVData->GetSelectionBoundsCoords(x1, t1, b1, x2, t2, b2)) {
                    X1 = x1; Top1 = t1; Bottom1 = b1;
                    X2 = x2; Top2 = t2; Bottom2 = b2;
                    CalculatePositions();
                }
                // Read after the flag may have flipped, so this is the edge now under the finger,
                // even if the handles have just crossed.
                const TRVCoord nx = FDraggingUpperBound ? X1 : X2;
                const TRVCoord ny = FDraggingUpperBound ? Bottom1 : Bottom2;
                // Shifting the start point by the edge's own travel keeps the probe stable. If the
                // edge snaps from 100 to 118, the start goes from 95 to 113, and a finger resting
                // at 115 still probes 115 + 118 - 113 = 120.
                FStartPoint.X += nx - px;
                FStartPoint.Y += ny - py;
            }
        }
    }
    if (TCustomRodoVuda* control = GetRodoVuda())
        control->SetLoupeAtSelection(FDraggingUpperBound, fmx::TLoupeMode::Rectangle);
    return changed;
}

// Must follow each StartDrag, since EndDragging balances the BeginSelection sent to the text
// service and hides the magnifier.
void TRVSelectionHandles::EndDrag() {
    FDragging = false;
    EndDragging();
}

namespace {

// The text service of the editor whose document RVData belongs to (null for a viewer).
fmx::TTextService* TouchTextService(TCustomRVFormattedData* RVData) {
    if (!RVData) return nullptr;
    auto* root = dynamic_cast<TRodoVudaRVData*>(RVData->GetAbsoluteRootData());
    return root ? root->GetTouchTextService() : nullptr;
}

}  // namespace

void TRVSelectionHandles::BeginDragging() {
    if (fmx::TTextService* service = TouchTextService(RVData)) service->BeginSelection();
    if (TCustomRodoVuda* control = GetRodoVuda()) {
        // The magnifier is positioned before it is shown, so it does not appear first at an old
        // place.
        control->SetLoupeAtSelection(FDraggingUpperBound, fmx::TLoupeMode::Rectangle);
        control->ShowLoupe();
    }
}

void TRVSelectionHandles::EndDragging() {
    if (fmx::TTextService* service = TouchTextService(RVData)) service->EndSelection();
    if (TCustomRodoVuda* control = GetRodoVuda()) control->HideLoupe();
}
