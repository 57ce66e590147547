/*
 * Lets the user resize an item by dragging one of eight handles. GetResizeHandleCoords alone
 * places the handles, so Draw and GetResizeHandleAt agree on where they are. MouseDown starts a
 * drag, DragTo rebuilds FDragRect from the dragged edges and the size rules, and MouseUp turns its
 * size into FWidth and FHeight, which CancelDrag prevents. FDragRect stays relative to the
 * object's unrotated corner; UpdateTransformedDragRect derives from it the bounds of the dashed
 * rectangle shown over the document.
 */
#include "editing/fmxRVResize.h"

#include <algorithm>
#include <cmath>

#include "editing/fmxRVEditHelpers.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxCRVFData.h"
#include "document/fmxDLines.h"
#include "layout/fmxRVScroll.h"
#include "style/fmxRVStyle.h"

using namespace rvedit;

namespace {

// The drag rectangle's fill: the selection colour, nearly transparent.
constexpr Cardinal kDragRectFillAlpha = 0x0A;

// Relies on the enum listing the four corners before the sides; a reordered enum would break this
// test.
bool IsCorner(TRVResizeHandleIndex Index) { return Index <= rvrhLeftBottom; }

// The control that shows the absolute root document: its document area (which scrolls with the
// document) when it has one, else the control itself.
fmx::TControl* DragRectParent(TCustomRVFormattedData* RVData) {
    TCustomRVData* root = RVData->GetAbsoluteRootData();
    if (!root) root = RVData;
    rtl::TObject* control = root->GetParentControl();
    if (auto* scroller = dynamic_cast<TRVScroller*>(control)) return scroller->DocumentArea();
    // Null when the parent is not an FMX control; MouseDown then leaves the rectangle without a
    // parent.
    return dynamic_cast<fmx::TControl*>(control);
}

}  // namespace

// ================================================================ the rectangle control

TRVStrokedRectangle::TRVStrokedRectangle() {
    // Mouse moves over the rectangle must go on to the control beneath it, or the drag would stop
    // under its own feedback.
    SetHitTest(false);
}

void TRVStrokedRectangle::SetStrokeColor(fmx::TAlphaColor Value) {
    FStrokeColor = Value;
    Repaint();
}

void TRVStrokedRectangle::SetStrokeDash(fmx::TStrokeDash Value) {
    FStrokeDash = Value;
    Repaint();
}

void TRVStrokedRectangle::Paint() {
    fmx::TCanvas* canvas = Canvas();
    if (!canvas || Width() <= 0 || Height() <= 0) return;
    canvas->Stroke().SetKind(fmx::bkSolid);
    canvas->Stroke().SetColor(FStrokeColor);
    canvas->Stroke().SetThickness(1);
    canvas->Stroke().SetDash(FStrokeDash);
    // Half a pixel in, so that the one-pixel line lies inside the control.
    fmx::TRectF r = LocalRect();
    r.Left += 0.5f;
    r.Top += 0.5f;
    r.Right -= 0.5f;
    r.Bottom -= 0.5f;
    canvas->DrawRect(r, 1);
}

// ================================================================ construction

TRVItemResizer::TRVItemResizer(TRVDrawLineInfo* ADrawItem, TCustomRVItemInfo* AItem, Integer ADrawItemNo,
    TRVCoord ABorderWidth, TRVCoord ABorderHeight, bool ARotated, TCustomRVFormattedData* ARVData) {
    UpdateItem(ADrawItem, AItem, ADrawItemNo, ABorderWidth, ABorderHeight, ARotated, ARVData);
}

TRVItemResizer::~TRVItemResizer() = default;

// Takes a snapshot of the size and the top, so it has to be called again after the layout changes
// them. The drag state and the handle position setting are left as they were.
void TRVItemResizer::UpdateItem(TRVDrawLineInfo* ADrawItem, TCustomRVItemInfo* AItem, Integer ADrawItemNo,
    TRVCoord ABorderWidth, TRVCoord ABorderHeight, bool ARotated, TCustomRVFormattedData* ARVData) {
    FDrawItem = ADrawItem;
    FItem = AItem;
    FDrawItemNo = ADrawItemNo;
    FBorderWidth = ABorderWidth;
    FBorderHeight = ABorderHeight;
    FRotated = ARotated;
    if (ARVData)
        FObjectTop = ARVData->GetTransformedDItemObjectTop(ADrawItemNo);
    else
        FObjectTop = ADrawItem ? ADrawItem->GetObjectTop() : 0;
    FWidth = ADrawItem ? ADrawItem->GetObjectWidth() : 0;
    FHeight = ADrawItem ? ADrawItem->GetObjectHeight() : 0;
    FItemNo = ADrawItem ? ADrawItem->ItemNo : -1;
}

// Read from the draw item at each call, unlike the cached top. The draw item is not owned, so the
// resizer needs an UpdateItem before that object goes away.
TRVCoord TRVItemResizer::ObjectLeft() const { return FDrawItem ? FDrawItem->GetObjectLeft() : 0; }

// Scaled from 96 dpi: 8 pixels become 12 at 144 pixels per inch.
TRVCoord TRVItemResizer::HandleSize(float PixelsPerInch) { return RVPixel96ToPPI(PixelsPerInch, 8); }

TRVCoord TRVItemResizer::TouchRadius(float PixelsPerInch) { return RVPixel96ToPPI(PixelsPerInch, 18); }

// ================================================================ handles

void TRVItemResizer::GetResizeHandleCoords(TRVResizeHandleIndex Index, bool Shifted, float PixelsPerInch,
    TRVCoord& X, TRVCoord& Y) const {
    const TRVCoord W = FWidth, H = FHeight;
    switch (Index) {
        case rvrhLeftTop: X = 0; Y = 0; break;
        case rvrhRightTop: X = W; Y = 0; break;
        case rvrhRightBottom: X = W; Y = H; break;
        case rvrhLeftBottom: X = 0; Y = H; break;
        case rvrhTop: X = W / 2; Y = 0; break;
        case rvrhRight: X = W; Y = H / 2; break;
        case rvrhBottom: X = W / 2; Y = H; break;
        case rvrhLeft: X = 0; Y = H / 2; break;
    }
    // The unshifted point lies exactly on the object's edge; MouseDown needs that one to measure
    // the grip offset.
    if (!Shifted) return;
    const TRVCoord S = HandleSize(PixelsPerInch);
    // Handles inside an object narrower or lower than two of them would cover each other.
    const bool outside = FPosition == rvhpOutside || 2 * S > W + kCoordTolerance || 2 * S > H + kCoordTolerance;
    // One object too small in either direction sends all handles outside. At 96 dpi a 100 by 60
    // object has s = 4, its right bottom handle centred at (96, 56); an object 12 wide fails 16 <=
    // 12, so s = -4 and its right handle is centred at X = 16.
    const TRVCoord s = outside ? -S / 2 : S / 2;
    switch (Index) {
        case rvrhLeftTop: X += s; Y += s; break;
        case rvrhRightTop: X -= s; Y += s; break;
        case rvrhRightBottom: X -= s; Y -= s; break;
        case rvrhLeftBottom: X += s; Y -= s; break;
        case rvrhTop: Y += s; break;
        case rvrhRight: X -= s; break;
        case rvrhBottom: Y -= s; break;
        case rvrhLeft: X += s; break;
    }
}

// On a miss Index and FHotResizeHandle keep their earlier values, so the result or FHasHotHandle
// has to be checked first.
bool TRVItemResizer::GetResizeHandleAt(TRVCoord X, TRVCoord Y, bool ExtraRadius, float PixelsPerInch,
    TRVResizeHandleIndex& Index) {
    X -= ObjectLeft();
    Y -= FObjectTop;
    FHasHotHandle = false;
    if (!ExtraRadius) {
        // Half the side plus half a pixel of slack: 4.5 for a handle of 8.
        const TRVCoord half = (HandleSize(PixelsPerInch) + 1) / 2;
        for (Integer i = 0; i < RVResizeHandleCount; ++i) {
            const auto h = static_cast<TRVResizeHandleIndex>(i);
            TRVCoord cx = 0, cy = 0;
            GetResizeHandleCoords(h, true, PixelsPerInch, cx, cy);
            if (std::fabs(X - cx) <= half + kCoordTolerance && std::fabs(Y - cy) <= half + kCoordTolerance) {
                Index = h;
                FHasHotHandle = true;
                break;
            }
        }
    } else {
        const TRVCoord R = TouchRadius(PixelsPerInch);
        // Squared distances are compared, which avoids the square root. With a radius of 18 the
        // limit is 324; handles 15 and 12 away give 225 and 144, and the second wins.
        TRVCoord best = R * R + kCoordTolerance;
        for (Integer i = 0; i < RVResizeHandleCount; ++i) {
            const auto h = static_cast<TRVResizeHandleIndex>(i);
            TRVCoord cx = 0, cy = 0;
            GetResizeHandleCoords(h, true, PixelsPerInch, cx, cy);
            const TRVCoord d2 = (X - cx) * (X - cx) + (Y - cy) * (Y - cy);
            // Strictly nearer replaces: on a tie the lower index stays.
            if (d2 <= R * R + kCoordTolerance && (!FHasHotHandle || d2 < best)) {
                best = d2;
                Index = h;
                FHasHotHandle = true;
            }
        }
    }
    if (FHasHotHandle) FHotResizeHandle = Index;
    return FHasHotHandle;
}

// A quarter turn makes a vertical edge look horizontal on screen, so each cursor changes to the
// other of its pair.
fmx::TCursor TRVItemResizer::GetResizeHandleCursor(TRVResizeHandleIndex Index) const {
    switch (Index) {
        case rvrhLeftTop:
        case rvrhRightBottom: return FRotated ? fmx::crSizeNESW : fmx::crSizeNWSE;
        case rvrhRightTop:
        case rvrhLeftBottom: return FRotated ? fmx::crSizeNWSE : fmx::crSizeNESW;
        case rvrhTop:
        case rvrhBottom: return FRotated ? fmx::crSizeWE : fmx::crSizeNS;
        case rvrhLeft:
        case rvrhRight: return FRotated ? fmx::crSizeNS : fmx::crSizeWE;
    }
    return fmx::crDefault;
}

// ================================================================ drawing

void TRVItemResizer::Draw(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift,
    TRVGraphicInterface* GraphicInterface, float PixelsPerInch, TRVColor LineColor, TRVColor FillColor) {
    if (!GraphicInterface || !RVCanvas) return;
    TRVGraphicInterface* gi = GraphicInterface;
    const TRVCoord left = ObjectLeft() - XShift, top = FObjectTop - YShift;
    const TRVCoord S = HandleSize(PixelsPerInch);
    const bool regions = gi->SupportsRegions();
    Cardinal saved = 0;
    if (regions) gi->RemoveClipRgn(RVCanvas, saved);
    // Shared by the normal way out and the exception path, so the canvas gets its clip region back
    // in both.
    auto restore = [&] {
        if (regions) gi->RestoreClipRgn(RVCanvas, saved);
    };
    try {
        gi->SetPen(RVCanvas, LineColor, RVPixel96ToPPI(PixelsPerInch, 2), rvpsInsideFrame);
        gi->SetBrush(RVCanvas, FillColor, 150);
        for (Integer i = 0; i < RVResizeHandleCount; ++i) {
            TRVCoord cx = 0, cy = 0;
            GetResizeHandleCoords(static_cast<TRVResizeHandleIndex>(i), true, PixelsPerInch, cx, cy);
            // The coordinates are centres, so each square extends half a side around them. With
            // the object's corner at (10, 20) and a side of 8, the left top handle is centred at
            // (14, 24) and covers 10..18 by 20..28.
            fmx::TRectF r{left + cx - S / 2, top + cy - S / 2, left + cx + S / 2, top + cy + S / 2};
            r = gi->AlignRectToPixel(RVCanvas, r);
            gi->Rectangle(RVCanvas, r.Left, r.Top, r.Right, r.Bottom);
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    gi->SetPenXorMode(RVCanvas, false);
}

// ================================================================ dragging

bool TRVItemResizer::MouseDown(TRVCoord X, TRVCoord Y, bool ExtraRadius, float PixelsPerInch,
    TCustomRVFormattedData* RVData) {
    TRVResizeHandleIndex index = rvrhLeftTop;
    if (!GetResizeHandleAt(X, Y, ExtraRadius, PixelsPerInch, index)) return false;
    FDragging = true;
    FDraggedResizeHandle = index;
    TRVCoord cx = 0, cy = 0;
    GetResizeHandleCoords(index, false, PixelsPerInch, cx, cy);
    // The distance from the grabbed point to the object's edge, which DragTo subtracts so that the
    // edge does not jump on the first move. On an object at 0 and 100 wide, grabbing the right
    // edge's handle at 97 gives -3; moving to 127 then puts the edge at 130.
    FDx = X - ObjectLeft() - cx;
    FDy = Y - FObjectTop - cy;
    // Starts at the current size, so a release without any move changes nothing.
    FDragRect = fmx::TRectF{0, 0, FWidth, FHeight};
    FDragCancelled = false;
    FRectangleControl.reset();
    if (RVData) {
        auto control = std::make_unique<TRVStrokedRectangle>();
        control->SetHitTest(false);
        const TRVColor sel = RVData->GetRVStyle() ? RVData->GetRVStyle()->SelColor() : 0xFF000000;
        // Keeps the colour's red, green and blue and replaces its alpha.
        control->SetFillColor((sel & 0x00FFFFFFu) | (kDragRectFillAlpha << 24));
        control->SetStrokeColor(sel);
        control->SetStrokeDash(fmx::sdDash);
        if (fmx::TControl* parent = DragRectParent(RVData)) control->SetParent(parent);
        // Must be stored before the next call, which sets the bounds through FRectangleControl.
        FRectangleControl = std::move(control);
        UpdateTransformedDragRect(RVData);
    }
    return true;
}

// A side handle leaves both edges of the other axis unset, so pointer movement along that axis is
// ignored.
TRVItemResizer::TMovedEdges TRVItemResizer::EdgesOf(TRVResizeHandleIndex Index) {
    TMovedEdges e;
    switch (Index) {
        case rvrhLeftTop: e.Left = e.Top = true; break;
        case rvrhRightTop: e.Right = e.Top = true; break;
        case rvrhRightBottom: e.Right = e.Bottom = true; break;
        case rvrhLeftBottom: e.Left = e.Bottom = true; break;
        case rvrhTop: e.Top = true; break;
        case rvrhRight: e.Right = true; break;
        case rvrhBottom: e.Bottom = true; break;
        case rvrhLeft: e.Left = true; break;
    }
    return e;
}

void TRVItemResizer::DragTo(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, TCustomRVFormattedData* RVData) {
    if (!FDragging) return;
    const TRVCoord x = X - FDx - ObjectLeft(), y = Y - FDy - FObjectTop;
    // Each move starts again from the object's size rather than the last rectangle, so releasing
    // Shift or Ctrl drops its effect at the next move.
    FDragRect = fmx::TRectF{0, 0, FWidth, FHeight};
    const TMovedEdges moved = EdgesOf(FDraggedResizeHandle);
    if (moved.Left) FDragRect.Left = x;
    if (moved.Right) FDragRect.Right = x;
    if (moved.Top) FDragRect.Top = y;
    if (moved.Bottom) FDragRect.Bottom = y;
    DragTo_AdjustRect(moved, Shift.Contains(fmx::ssShift), Shift.Contains(fmx::ssCtrl), IsCorner(FDraggedResizeHandle));
    if (RVData) UpdateTransformedDragRect(RVData);
}

// The steps build on each other: mirroring uses the edges corrected by the minimum, and the
// proportions use the mirrored size.
void TRVItemResizer::DragTo_AdjustRect(const TMovedEdges& Moved, bool Shift, bool Ctrl, bool Corner) {
    fmx::TRectF& r = FDragRect;
    // 1. Never narrower or lower than 2.
    if (r.Left >= r.Right - 1 - kCoordTolerance) {
        // Reached when the width is down to 1 or negative. The edge that is not dragged stays put:
        // a right edge pulled to -20 comes back to 2.
        if (Moved.Left)
            r.Left = r.Right - 2;
        else if (Moved.Right)
            r.Right = r.Left + 2;
    }
    if (r.Top >= r.Bottom - 1 - kCoordTolerance) {
        if (Moved.Top)
            r.Top = r.Bottom - 2;
        else if (Moved.Bottom)
            r.Bottom = r.Top + 2;
    }
    // 2. Symmetric: the opposite edge mirrors the moved one around the object's centre.
    if (Ctrl) {
        // The size changes by twice the drag: on an object 100 wide, a right edge at 120 puts the
        // left one at -20, 140 in all.
        if (Moved.Left) r.Right = FWidth - r.Left;
        if (Moved.Top) r.Bottom = FHeight - r.Top;
        if (Moved.Right) r.Left = FWidth - r.Right;
        if (Moved.Bottom) r.Top = FHeight - r.Bottom;
        // A moved edge dragged past the centre would turn the rectangle inside out: it keeps
        // the smallest size around the centre instead.
        if (r.Left >= r.Right - 1 - kCoordTolerance) {
            r.Left = FWidth / 2 - 1;
            r.Right = FWidth / 2 + 1;
        }
        if (r.Top >= r.Bottom - 1 - kCoordTolerance) {
            r.Top = FHeight / 2 - 1;
            r.Bottom = FHeight / 2 + 1;
        }
    }
    // 3. Proportional: with Shift, and always for a corner; computed on the sizes without the
    // borders.
    if (!(Shift || Corner)) return;
    const TRVCoord W0 = FWidth - 2 * FBorderWidth, H0 = FHeight - 2 * FBorderHeight;
    // Borders that use up the whole object leave no proportion to keep, and the divisions below
    // need nonzero sizes.
    if (W0 <= 0 || H0 <= 0) return;
    // At least 1, even where the borders are wider than the dragged rectangle.
    const TRVCoord w = std::max<TRVCoord>(1, r.Width() - 2 * FBorderWidth);
    const TRVCoord h = std::max<TRVCoord>(1, r.Height() - 2 * FBorderHeight);
    // The axis with the larger scale decides and the other is extended to match, so d is not
    // negative. With W0 = 100, H0 = 50 and borders of 5, a rectangle of 160 by 70 gives w = 150
    // and h = 60; 1.5 beats 1.2, d = 75 - 60 = 15, and the height becomes 85.
    if (w / W0 > h / H0) {
        const TRVCoord d = H0 * w / W0 - h;
        if (Ctrl) {
            // Split between both edges so that the centre stays where the symmetric step put it.
            r.Top -= d / 2;
            r.Bottom += d / 2;
        } else if (Moved.Top) {
            r.Top -= d;
        } else {
            // Also taken by a side handle that moves no horizontal edge: the top stays fixed and
            // the bottom gives way.
            r.Bottom += d;
        }
    } else {
        const TRVCoord d = W0 * h / H0 - w;
        if (Ctrl) {
            r.Left -= d / 2;
            r.Right += d / 2;
        } else if (Moved.Left) {
            r.Left -= d;
        } else {
            r.Right += d;
        }
    }
}

// Shifts the rectangle into document coordinates first, then rotates it to the absolute root, and
// adds the vertical offset last because that belongs to the root's coordinates. RVData must not be
// null; both callers check it.
void TRVItemResizer::UpdateTransformedDragRect(TCustomRVFormattedData* RVData) {
    fmx::TRectF r{FDragRect.Left + ObjectLeft(), FDragRect.Top + FObjectTop, FDragRect.Right + ObjectLeft(),
        FDragRect.Bottom + FObjectTop};
    RVData->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
    TCustomRVData* root = RVData->GetAbsoluteRootData();
    auto* rootF = dynamic_cast<TCustomRVFormattedData*>(root);
    const TRVCoord extra = rootF ? rootF->GetRVDataExtraVOffs() : RVData->GetRVDataExtraVOffs();
    r.Top += extra;
    r.Bottom += extra;
    FTransformedDragRect = r;
    // There is no control when MouseDown was given no RVData; the transformed rectangle is still
    // updated.
    if (FRectangleControl) FRectangleControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TRVItemResizer::MouseUp(TRVCoord X, TRVCoord Y) {
    (void)X, (void)Y;
    // A release without a drag (or after a cancelled one) keeps the size.
    if (FDragging && !FDragCancelled) {
        // Only the size is taken, borders included. A left edge dragged to -20 on an object 100
        // wide gives 120, while the object's own position is not touched here.
        FWidth = FDragRect.Width();
        FHeight = FDragRect.Height();
    }
    FDragging = false;
    FDragCancelled = false;
    FRectangleControl.reset();
}

void TRVItemResizer::CancelDrag() {
    FDragging = false;
    // Stays set until MouseUp or the next MouseDown. With FDragging cleared, later DragTo calls do
    // nothing and the release keeps the old size.
    FDragCancelled = true;
    FRectangleControl.reset();
}
