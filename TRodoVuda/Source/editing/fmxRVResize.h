// The item resizer: eight square handles around a resizable item (a picture, a control) that is
// the selection of an editor. It holds the geometry of the handles, hit-tests them with the mouse
// radius or the larger touch radius, chooses the size cursors, and computes the rectangle of the
// new size while a handle is dragged (proportional and symmetric rules). The rectangle is shown
// by a rectangle control over the document; the editor data (fmxRVERVDataMouse.cpp) creates the
// resizer, routes the mouse to it and applies the new size as an undoable change.
//
// Coordinates: the handles are given relative to the top-left corner of the item's object; the
// hit test and the drag take document coordinates (the object's left and transformed top are
// subtracted here). Lengths in 96-dpi pixels (the handle side 8, the touch radius 18) are scaled
// by the pixels per inch the caller passes.
#pragma once

#include <memory>

#include "fmx/Canvas.h"
#include "fmx/Cursor.h"
#include "fmx/Shapes.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

class TRVDrawLineInfo;
class TCustomRVItemInfo;
class TCustomRVFormattedData;
class TRVFMXCanvas;
class TRVGraphicInterface;

// The handles in hit-test and drawing order: the corners (0..3), then the sides (4..7).
enum TRVResizeHandleIndex : Byte {
    rvrhLeftTop, rvrhRightTop, rvrhRightBottom, rvrhLeftBottom, rvrhTop, rvrhRight, rvrhBottom, rvrhLeft
};
inline constexpr Integer RVResizeHandleCount = 8;

// Where the handles lie: within the object's rectangle or around it.
enum TRVResizeHandlesPosition : Byte { rvhpInside, rvhpOutside };

// A rectangle control with an outline: the fill comes from the rectangle (FillColor), Paint
// draws the outline in StrokeColor with StrokeDash. It shows the drag rectangle of the resizer
// and the drop caret of an editor; it never takes the mouse.
class TRVStrokedRectangle : public fmx::TRectangle {
public:
    TRVStrokedRectangle();
    String ClassName() const override { return u"TRVStrokedRectangle"; }
    fmx::TAlphaColor StrokeColor() const { return FStrokeColor; }
    void SetStrokeColor(fmx::TAlphaColor Value);
    fmx::TStrokeDash StrokeDash() const { return FStrokeDash; }
    void SetStrokeDash(fmx::TStrokeDash Value);
    // The outline, one pixel wide, inside the control's rectangle.
    void Paint() override;

private:
    fmx::TAlphaColor FStrokeColor = 0xFF000000;
    fmx::TStrokeDash FStrokeDash = fmx::sdSolid;
};

class TRVItemResizer : public rtl::TObject {
public:
    // ADrawItem (not owned) shows AItem (not owned) as draw item ADrawItemNo of ARVData;
    // ABorderWidth, ABorderHeight: the item's border and spacing on each side, in pixels;
    // ARotated: the item is shown rotated by 90 or 270 degrees.
    TRVItemResizer(TRVDrawLineInfo* ADrawItem, TCustomRVItemInfo* AItem, Integer ADrawItemNo, TRVCoord ABorderWidth,
        TRVCoord ABorderHeight, bool ARotated, TCustomRVFormattedData* ARVData);
    ~TRVItemResizer() override;
    String ClassName() const override { return u"TRVItemResizer"; }
    // Takes the arguments as the constructor does: the object's transformed top, its size and
    // the item number come from the draw item and ARVData.
    void UpdateItem(TRVDrawLineInfo* ADrawItem, TCustomRVItemInfo* AItem, Integer ADrawItemNo, TRVCoord ABorderWidth,
        TRVCoord ABorderHeight, bool ARotated, TCustomRVFormattedData* ARVData);

    // The side of a handle and the touch radius at PixelsPerInch.
    static TRVCoord HandleSize(float PixelsPerInch);
    static TRVCoord TouchRadius(float PixelsPerInch);
    // The centre of a handle relative to the object's top-left corner; Shifted moves it inside
    // the object (or outside it: Position rvhpOutside, or an object narrower or lower than two
    // handles) by half a handle.
    void GetResizeHandleCoords(TRVResizeHandleIndex Index, bool Shifted, float PixelsPerInch, TRVCoord& X,
        TRVCoord& Y) const;
    // The handle at the document point: with the mouse the first one (in index order) whose
    // square holds the point; by touch (ExtraRadius) the nearest within the touch radius, the
    // lower index on a tie. The answer is kept as the hot handle.
    bool GetResizeHandleAt(TRVCoord X, TRVCoord Y, bool ExtraRadius, float PixelsPerInch, TRVResizeHandleIndex& Index);
    // The size cursor of a handle (the pairs swapped when rotated).
    fmx::TCursor GetResizeHandleCursor(TRVResizeHandleIndex Index) const;
    // Draws the handles: the object's corner is (object left - XShift, object top - YShift) on
    // the canvas; pen LineColor 2 * PixelsPerInch / 96 wide inside the frame, brush FillColor
    // at opacity 150 of 255. Clipping is off while drawing (where the canvas has regions).
    void Draw(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift, TRVGraphicInterface* GraphicInterface,
        float PixelsPerInch, TRVColor LineColor, TRVColor FillColor);
    // The drag rectangle is the rectangle control: these draw nothing.
    void XorDrawing(rtl::TObject* Control, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface,
        TRVCoord HOffs, TRVCoord VOffs) {
        (void)Control, (void)RVCanvas, (void)GraphicInterface, (void)HOffs, (void)VOffs;
    }
    void DrawDragRect(TRVFMXCanvas* RVCanvas, TRVCoord XShift, TRVCoord YShift, TRVGraphicInterface* GraphicInterface,
        TRVColor Color) {
        (void)RVCanvas, (void)XShift, (void)YShift, (void)GraphicInterface, (void)Color;
    }
    // Starts dragging the handle at the document point (mouse radius, or touch with
    // ExtraRadius): false when no handle is there. The drag rectangle is the object's, shown by
    // a new rectangle control in the absolute root's control.
    bool MouseDown(TRVCoord X, TRVCoord Y, bool ExtraRadius, float PixelsPerInch, TCustomRVFormattedData* RVData);
    // The dragged handle follows the document point; Shift keeps the proportions (always for a
    // corner), Ctrl resizes symmetrically around the centre. Nothing unless dragging.
    void DragTo(fmx::TShiftState Shift, TRVCoord X, TRVCoord Y, TCustomRVFormattedData* RVData);
    // Ends the drag: Width and Height become the drag rectangle's size unless it was cancelled.
    void MouseUp(TRVCoord X, TRVCoord Y);
    // Ends the drag without a new size (DragCancelled until MouseUp).
    void CancelDrag();

    bool Dragging() const { return FDragging; }
    bool DragCancelled() const { return FDragCancelled; }
    Integer ItemNo() const { return FItemNo; }
    Integer DrawItemNo() const { return FDrawItemNo; }
    TRVDrawLineInfo* DrawItem() const { return FDrawItem; }
    TCustomRVItemInfo* Item() const { return FItem; }
    TRVCoord Width() const { return FWidth; }
    TRVCoord Height() const { return FHeight; }
    bool Rotated() const { return FRotated; }
    TRVResizeHandlesPosition Position() const { return FPosition; }
    void SetPosition(TRVResizeHandlesPosition Value) { FPosition = Value; }
    bool HasHotHandle() const { return FHasHotHandle; }
    TRVResizeHandleIndex HotResizeHandle() const { return FHotResizeHandle; }
    TRVResizeHandleIndex DraggedResizeHandle() const { return FDraggedResizeHandle; }
    // The drag rectangle relative to the object's corner, and in the absolute root's
    // coordinates (the bounds of the rectangle control).
    const fmx::TRectF& DragRect() const { return FDragRect; }
    const fmx::TRectF& TransformedDragRect() const { return FTransformedDragRect; }
    // The rectangle control while dragging, else null.
    TRVStrokedRectangle* RectangleControl() const { return FRectangleControl.get(); }

private:
    // Which edges of the drag rectangle the dragged handle moves.
    struct TMovedEdges {
        bool Left = false, Top = false, Right = false, Bottom = false;
    };
    static TMovedEdges EdgesOf(TRVResizeHandleIndex Index);
    // The minimum, symmetric and proportional rules applied to FDragRect.
    void DragTo_AdjustRect(const TMovedEdges& Moved, bool Shift, bool Ctrl, bool Corner);
    // FTransformedDragRect from FDragRect, and the rectangle control's bounds.
    void UpdateTransformedDragRect(TCustomRVFormattedData* RVData);
    TRVCoord ObjectLeft() const;

    bool FHasHotHandle = false;
    TRVCoord FWidth = 0, FHeight = 0;
    bool FRotated = false;
    TRVDrawLineInfo* FDrawItem = nullptr;
    TRVCoord FBorderWidth = 0, FBorderHeight = 0;
    Integer FDrawItemNo = -1, FItemNo = -1;
    bool FDragging = false, FDragCancelled = false;
    TRVCoord FDx = 0, FDy = 0;
    TRVResizeHandleIndex FDraggedResizeHandle = rvrhLeftTop, FHotResizeHandle = rvrhLeftTop;
    TCustomRVItemInfo* FItem = nullptr;
    TRVResizeHandlesPosition FPosition = rvhpInside;
    TRVCoord FObjectTop = 0;
    std::unique_ptr<TRVStrokedRectangle> FRectangleControl;
    fmx::TRectF FDragRect{};
    fmx::TRectF FTransformedDragRect{};
};
