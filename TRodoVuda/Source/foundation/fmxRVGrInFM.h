// The framework drawing interface: every operation of TRVGraphicInterface carried out on the
// framework canvas (fmx::TCanvas over a Qt painter) through the per-paint wrapper TRVFMXCanvas.
//
// InitDrawing makes the wrapper for a canvas (and begins its scene unless the caller is
// already painting), DoneDrawing ends the scene and frees it. The wrapper holds all per-paint
// state, so one interface object serves every control. Text goes through single-line text
// layouts made by the wrapper; regions are not supported (SupportsRegions is false) and
// clipping works with rectangles and saved canvas states.
#pragma once

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"

// The class declares no data members of its own, so what a drawing call needs travels in the
// RVCanvas argument, and settings made through one wrapper cannot be looked up through another.
// The methods are overrides, called through TRVGraphicInterface, with one exception:
// TextOutJustified at the end is not marked override, so callers need this concrete type to reach
// it.
class TRVFMXGraphicInterface : public TRVGraphicInterface {
public:
    String ClassName() const override { return u"TRVFMXGraphicInterface"; }

    // ---- Lifetime and canvas
    std::unique_ptr<TRVFMXCanvas> InitDrawing(fmx::TCanvas* Canvas, bool InPaintMethod) override;
    // Takes the owning pointer by reference, which lets the wrapper be freed while the caller's
    // variable is emptied. Pass the same InPaintMethod value that InitDrawing received, because it
    // tells whether a scene was begun there and has to be ended here.
    void DoneDrawing(std::unique_ptr<TRVFMXCanvas>& RVCanvas, bool InPaintMethod) override;
    fmx::TCanvas* GetCanvas(TRVFMXCanvas* RVCanvas) override;
    Cardinal GetCanvasHandle(TRVFMXCanvas* RVCanvas) override;

    // ---- Text
    void SetTextSource(TRVFMXCanvas* RVCanvas, const Char* Piece, Integer PieceLength, std::u16string_view Whole,
                       Integer Offset) override;
    // SetTextSource receives a bare pointer and a string view, and neither of them owns
    // characters. Its signature promises no copy, so keep both buffers alive until this call.
    void ClearTextSource(TRVFMXCanvas* RVCanvas) override;
    // Length counts UTF-16 units, not characters: a character outside the basic plane takes two.
    // Since the length is passed, Str may point into the middle of a longer text.
    void TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const Char* Str, Integer Length, bool ForMetafile, rtl::TObject* TextDrawInfo) override;
    // TextDrawInfo is a non-const reference, so the caller's object can be changed by measuring;
    // TextInit, by contrast, returns a new one by value.
    fmx::TSizeF TextSizeBasic(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        TRVTextDrawInfo& TextDrawInfo) override;
    TRVTextDrawInfo TextInit(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        bool IgnoreSpecialChars, TRVCoord X, TRVCoord Y) override;
    Cardinal GetOutlineTextMetrics(TRVFMXCanvas* RVCanvas, Cardinal Size, PRVOutlineTextmetric POTM,
        rtl::TObject* TextDrawInfo) override;
    // The metrics come back through TM and success through the result, so test the result before
    // reading TM.
    bool GetTextMetrics(TRVFMXCanvas* RVCanvas, TRVFMXTextMetric& TM, rtl::TObject* TextDrawInfo) override;
    // Alignment, character spacing and small caps are set on the wrapper and stay in force for
    // later text calls on it. Code that changes one for a single piece should read the old value
    // with the matching getter and put it back.
    void SetTextAlign(TRVFMXCanvas* RVCanvas, TRVTextAlignOptions Options) override;
    TRVTextAlignOptions GetTextAlign(TRVFMXCanvas* RVCanvas) override;
    TRVCoord GetTextCharacterExtra(TRVFMXCanvas* RVCanvas) override;
    void SetTextCharacterExtra(TRVFMXCanvas* RVCanvas, TRVCoord CharExtra) override;
    bool GetTextSmallCaps(TRVFMXCanvas* RVCanvas) override;
    void SetTextSmallCaps(TRVFMXCanvas* RVCanvas, bool SmallCaps) override;
    // Fit is the number of leading units whose right edge lies within MaxExtent.
    void GetTextExtentExPoint(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, TRVCoord MaxExtent,
        bool BiDi, bool IgnoreSpecialChars, TRVCoord* PCoords, Integer& Fit, fmx::TSizeF& Size) override;
    // Shapes Str once and answers pieces from its clusters (see the source for how).
    std::unique_ptr<TRVTextPieceWidths> MeasureTextPieces(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        bool BiDi, bool IgnoreSpecialChars) override;
    void SetDiagonalBrush(TRVFMXCanvas* RVCanvas, TRVColor BackColor, TRVColor ForeColor, TRVCoord XOrg,
        TRVCoord YOrg) override;

    // ---- Canvases for measuring and printing
    void CreateScreenCompatibleCanvas(fmx::TCanvas*& Canvas, void*& ExtraData) override;
    // Expects the Canvas and ExtraData pair exactly as the creating method filled it in. ExtraData
    // is an untyped pointer, so nothing can check that the two belong together.
    void DestroyCompatibleCanvas(fmx::TCanvas* Canvas, void* ExtraData) override;
    // Fills the same two output parameters as CreateScreenCompatibleCanvas; the class declares one
    // destroying method, which takes such a pair.
    void CreatePrinterCanvas(fmx::TCanvas*& Canvas, void*& ExtraData) override;
    // Works on the bare canvas and not on a wrapper, so it can be called before InitDrawing.
    void PreparePrinterCanvas(fmx::TCanvas* ACanvas) override;
    bool PrinterSupportsCopies(Integer Copies) override;

    // ---- Coordinate systems
    void GetViewportExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size) override;
    // Window and viewport follow the Windows GDI model: device = (logical - window origin) *
    // viewport extent / window extent + viewport origin. With window origin 10 and extent 100,
    // viewport origin 5 and extent 200, logical 60 becomes 50 * 200 / 100 + 5 = 105.
    void GetViewportOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point) override;
    void GetWindowExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size) override;
    void GetWindowOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point) override;
    // The signature mirrors the GDI function of this name, whose last pointer receives the
    // previous extent and may be null there. The three setters below have the same shape.
    void SetViewportExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt, fmx::TSizeF* Size) override;
    void SetViewportOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, fmx::TPointF* Point) override;
    void SetWindowExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt, fmx::TSizeF* Size) override;
    void SetWindowOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, fmx::TPointF* Point) override;
    void MoveWindowOrgAdvanced(TRVFMXCanvas* RVCanvas, TRVCoord DX, TRVCoord DY) override;
    // Receives nothing but the wrapper, so it can work only from origins and extents set before;
    // call it after the setters.
    void ApplyWindowViewportTransform(TRVFMXCanvas* RVCanvas) override;
    TRVMapMode GetMapMode(TRVFMXCanvas* RVCanvas) override;
    TRVMapMode SetMapMode(TRVFMXCanvas* RVCanvas, TRVMapMode Mode) override;
    bool SetGraphicsMode(TRVFMXCanvas* RVCanvas, bool Advanced) override;
    bool IsAdvancedGraphicsMode(TRVFMXCanvas* RVCanvas) override;
    bool GetWorldTransform(TRVFMXCanvas* RVCanvas, fmx::TMatrix& XForm) override;
    bool SetWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) override;
    // Combines XForm with the transform in force, where SetWorldTransform replaces it. Matrix
    // multiplication depends on order, so two modifications cannot be swapped freely.
    bool ModifyWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) override;

    // ---- Invalidation and clipping
    void InvalidateRect(fmx::TControl* Control, const fmx::TRectF* lpRect) override;
    // Intersecting can only shrink the visible area. To get the larger area back, call
    // SaveCanvasState before this and RestoreCanvasState afterwards.
    void IntersectClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    void ExcludeClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    // Ask this before using the methods that take or return an Rgn value: they exist because the
    // base interface has them, and the answer here is false.
    bool SupportsRegions() override;
    // Converts in place: the vector is both input and output, so copy it first if the logical
    // points are still needed.
    void LPtoDP(TRVFMXCanvas* RVCanvas, std::vector<fmx::TPointF>& Points) override;
    void GetClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn) override;
    void RemoveClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn) override;
    void RestoreClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void IntersectClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void ExcludeClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void UnionClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    Cardinal CreatePolygonRgn(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    Cardinal CreateEllipticRgn(TRVFMXCanvas* RVCanvas, TRVCoord Left, TRVCoord Top, TRVCoord Right,
        TRVCoord Bottom) override;
    Cardinal CreateRectRgn(TRVFMXCanvas* RVCanvas, TRVCoord Left, TRVCoord Top, TRVCoord Right,
        TRVCoord Bottom) override;
    void FreeClipRgn(Cardinal Rgn) override;
    fmx::TCanvasSaveState* SaveCanvasState(TRVFMXCanvas* RVCanvas) override;
    // State must come from SaveCanvasState on the same wrapper. With nested saves, restore in
    // reverse order, or an outer state brings back clipping that an inner one still relies on.
    void RestoreCanvasState(TRVFMXCanvas* RVCanvas, fmx::TCanvasSaveState* State) override;

    // ---- Filling and shapes
    void FillRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R) override;
    // Opacity is a Byte here, while the Draw methods of the pictures take a float. A fraction such
    // as 0.5 passed to this parameter would be converted to 0.
    void FillRectAlpha(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color, Byte Opacity) override;
    void FillColorRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color) override;
    void Polyline(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    // A polygon is closed from its last point back to the first, so the first point need not be
    // repeated; a polyline stays open.
    void Polygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    void Ellipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    // X2 and Y2 are the opposite corner, not a size: a box at X1 = 10 that is 30 wide passes X2 =
    // 40.
    void Rectangle(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    void RectangleGradient(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
        TRVColor Color1, TRVColor Color2, bool Vertical) override;
    // Prepares a brush for later fills and draws nothing itself, unlike RectangleGradient. The
    // corners fix where the two colours lie, so the brush suits shapes inside that same rectangle.
    void SetRectangleGradientBrush(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
        TRVColor Color1, TRVColor Color2, bool Vertical, Byte Opacity1, Byte Opacity2) override;
    void MoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    // Starts at the current position, so a MoveTo or an earlier LineTo on the same wrapper has to
    // come first.
    void LineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    // SweepAngle is relative to StartAngle: a start of 30 with a sweep of 60 ends at 90. Arc reads
    // its angles the same way.
    void Pie(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2, double StartAngle,
        double SweepAngle) override;
    void Arc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2, double StartAngle,
        double SweepAngle) override;
    void DrawFocusRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect) override;

    // ---- Pictures
    void DrawBitmap(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* bmp, bool SmoothScaling) override;
    // The target size comes from R, whereas DrawBitmap is given a point and has to take the size
    // from the picture.
    void StretchDrawBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* bmp,
        bool SmoothScaling) override;
    bool FastImageScaling(TRVFMXCanvas* RVCanvas) override;
    void DrawGraphic(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* Graphic,
        bool SmoothScaling) override;
    void StretchDrawGraphic(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* Graphic,
        bool SmoothScaling) override;
    void DrawImageList(TRVFMXCanvas* RVCanvas, fmx::TCustomImageList* Images, Integer ImageIndex, TRVCoord X,
        TRVCoord Y, TRVCoord Width, TRVCoord Height, TRVColor BlendColor, Integer PixelsPerInch) override;
    // Use the ImageIndex and PixelsPerInch that will go to DrawImageList; another density may give
    // a size that does not match the drawn image.
    void GetImageListSize(fmx::TCustomImageList* Images, Integer ImageIndex, Integer PixelsPerInch,
        Integer& Width, Integer& Height) override;
    // Works between two raster pictures in whole pixels, without a canvas wrapper. No target size
    // is passed, so it follows from Source: a 16 pixel wide Source copied to DestX = 5 ends before
    // column 21.
    void CopyRect(TRVRasterGraphicFM* DestBitmap, Integer DestX, Integer DestY, TRVRasterGraphicFM* SourceBitmap,
        const fmx::TRect& Source) override;

    // ---- Text with per-character geometry
    std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars, bool NeedDX,
        bool NeedCoords, Integer LeftNoExpIndex, Integer RightNoExpIndex) override;
    // Data is the result of GetGlyphDX, so pass the Str, Length, SpaceCount and ExtraSpaceWidth it
    // was computed for; advances from another string would misplace the glyphs.
    void TextOutWithDX(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool ForMetafile,
        TCustomRVGlyphDXData* Data) override;
    Integer GetExpandableCharCount(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        bool IgnoreSpecialChars) override;
    // Left and Right choose which ends are searched. The two indexes found are what GetGlyphDX and
    // GetCaretPositions accept as LeftNoExpIndex and RightNoExpIndex.
    void GetOutermostNonExpandableCharacters(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        bool IgnoreSpecialChars, bool Left, bool Right, Integer& LeftIndex, Integer& RightIndex) override;
    // PCP is a caller-supplied array passed without its size, so it must be large enough for
    // Length before the call. Read it only when the result is true.
    bool GetCaretPositions(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, Integer SpaceCount,
        TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars, TRVCoord* PCP, Integer LeftNoExpIndex,
        Integer RightNoExpIndex) override;
    bool DoesTextOutSupportSpacing(Integer Length, bool BiDi) override;
    void ScaleCanvasTransform(TRVFMXCanvas* RVCanvas, TRVCanvasStoreTransformParams& OldState,
        Integer ScaleFactor) override;
    // Undoes ScaleCanvasTransform from the OldState which that call filled in; keep the value
    // unchanged between the two.
    void RestoreCanvasTransform(TRVFMXCanvas* RVCanvas, const TRVCanvasStoreTransformParams& OldState) override;
    bool PreferMaxFit(bool BiDi, bool UseFormatCanvas, Integer Length, Integer EstimFit) override;

    // ---- Font
    fmx::TFont* GetFont(TRVFMXCanvas* RVCanvas) override;
    // Colour has its own pair of methods because a framework font carries no colour, so copying
    // what GetFont returns does not preserve it.
    void SetFontColor(TRVFMXCanvas* RVCanvas, TRVColor Color) override;
    TRVColor GetFontColor(TRVFMXCanvas* RVCanvas) override;
    void SetFontPixelsPerInch(TRVFMXCanvas* RVCanvas, Integer PPI) override;
    // The variant for a canvas that has no wrapper yet, or none at all.
    void SetFontPixelsPerInch2(fmx::TCanvas* Canvas, Integer PPI) override;
    Integer GetFontPixelsPerInch(TRVFMXCanvas* RVCanvas) override;
    Cardinal GetFontHandle(TRVFMXCanvas* RVCanvas) override;
    Cardinal SetFontHandle(TRVFMXCanvas* RVCanvas, Cardinal FontHandle) override;

    // ---- Pen and brush
    void SetPenColor(TRVFMXCanvas* RVCanvas, TRVColor Color) override;
    void SetPenWidth(TRVFMXCanvas* RVCanvas, TRVCoord Width) override;
    void SetPen(TRVFMXCanvas* RVCanvas, fmx::TStrokeBrush* Pen) override;
    void SetPen(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Width, TRVPenStyle Style) override;
    // Returns the three values that the second SetPen overload accepts, which makes it easy to
    // save a pen and restore it. Caps and antialiasing are not among them.
    void GetPen(TRVFMXCanvas* RVCanvas, TRVColor& Color, TRVCoord& Width, TRVPenStyle& Style) override;
    void SetPenXorMode(TRVFMXCanvas* RVCanvas, bool Value) override;
    void SetStartCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap) override;
    void SetEndCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap) override;
    void SetPenAntiAliasing(TRVFMXCanvas* RVCanvas, bool Value) override;
    Integer GetPenAntiAliasing(TRVFMXCanvas* RVCanvas) override;
    // Takes the Integer from GetPenAntiAliasing. Handing that value to SetPenAntiAliasing instead
    // would squeeze it into a bool, so 2 and 1 would become the same.
    void RestorePenAntiAliasing(TRVFMXCanvas* RVCanvas, Integer Value) override;
    void SetBrush(TRVFMXCanvas* RVCanvas, fmx::TBrush* Brush, Byte Opacity) override;
    void SetBrush(TRVFMXCanvas* RVCanvas, TRVColor Color, Byte Opacity) override;
    void SetBrushSolidStyle(TRVFMXCanvas* RVCanvas) override;
    bool IsBrushVisible(TRVFMXCanvas* RVCanvas) override;
    // One colour cannot describe a gradient or bitmap brush; use CloneBrush and SetRVBrush to save
    // and restore those.
    TRVColor GetBrushColor(TRVFMXCanvas* RVCanvas) override;

    // ---- Paths
    void BeginPath(TRVFMXCanvas* RVCanvas) override;
    void EndPath(TRVFMXCanvas* RVCanvas) override;
    // Comes last in the sequence BeginPath, the PathAdd calls, EndPath, FillPath. The two flags
    // select separately which parts of the path are painted.
    void FillPath(TRVFMXCanvas* RVCanvas, bool ALine, bool ABack) override;
    void PathAddEllipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    void PathAddArc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2, double StartAngle,
        double SweepAngle) override;
    void PathAddArc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord R, double StartAngle,
        double SweepAngle) override;
    void PathAddLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    void PathMoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    // Continues from the current point, so a new figure needs PathMoveTo first; PathAddLine brings
    // both of its ends along.
    void PathAddLineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    void PathAddRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2) override;
    void PathAddPolygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    // A cubic curve has four points: the start is the current point, and the three passed here are
    // two control points and the end.
    void PathAddBezierTo(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Pt1, const fmx::TPointF& Pt2,
        const fmx::TPointF& EndPt) override;
    void PathCloseFigure(TRVFMXCanvas* RVCanvas) override;
    void PathStartFigure(TRVFMXCanvas* RVCanvas) override;

    // ---- Brush cloning, correction, locking, multi-clipping, pixel alignment
    void SetPenColorToBrush(TRVFMXCanvas* RVCanvas) override;
    std::unique_ptr<fmx::TBrush> CloneBrush(TRVFMXCanvas* RVCanvas) override;
    // The brush comes in as an rvalue reference, so the caller writes std::move and must treat its
    // pointer as given up. CloneBrush returns a brush the caller owns, which fits this parameter.
    void SetRVBrush(TRVFMXCanvas* RVCanvas, std::unique_ptr<fmx::TBrush>&& Brush) override;
    // Has no wrapper argument, so the setting cannot be limited to one paint operation; a caller
    // that switches it for a while should switch it back.
    void SetCoordCorrectionMode(bool Correct) override;
    void LockCanvas(TRVFMXCanvas* RVCanvas) override;
    // Must balance LockCanvas on the same wrapper, on early exits too.
    void UnLockCanvas(TRVFMXCanvas* RVCanvas) override;
    void SaveMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) override;
    // Uses the State already passed to SaveMultiClippingRegions, and RestoreMultiClippingRegions
    // needs that same object at the end.
    void SaveAdditionalMultiClippingRegion(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) override;
    void RestoreMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) override;
    fmx::TPointF AlignPointToPixel(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Value) override;
    // The argument is const and the aligned rectangle is returned, so the result must be used.
    // Alignment depends on the wrapper, so a value aligned for one canvas should not be reused on
    // another.
    fmx::TRectF AlignRectToPixel(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect) override;
    TRVCoord AlignToPixelVertically(TRVFMXCanvas* RVCanvas, TRVCoord Value) override;
    TRVCoord AlignToPixelHorizontally(TRVFMXCanvas* RVCanvas, TRVCoord Value) override;

    // ---- Text output of this back end
    // Draws like TextOut with a layout of its own through the wrapper's DrawJustifiedText;
    // returns what that answers.
    bool TextOutJustified(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const Char* Str, Integer Length, bool ForMetafile, TRVCoord ExtraSpaceWidth);
};
