// The drawing interface: the one abstraction through which the engine measures and draws.
//
// TRVGraphicInterface declares every canvas operation the engine uses (coordinate systems,
// clipping, pen and brush, shapes, paths, pictures, text output with per-character advances,
// caret positions, pixel alignment). Each operation takes the per-paint wrapper TRVFMXCanvas
// first: the interface object itself holds no per-paint state and one instance serves every
// control. Back ends derive from it; operations a back end leaves alone either keep the base
// body below or raise rtl::EAbstractError ("Abstract Error"). Region operations of back ends
// without regions raise rtl::Exception "The method is not implemented" (RaiseNotImplemented);
// callers ask SupportsRegions first.
//
// The non-virtual helpers (text width correction for invisible characters, distribution of
// justification space, character-range extents and clipping, drawing with reference geometry)
// are built only on the virtual operations, so every back end gets them unchanged.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "fmx/Font.h"
#include "fmx/Types.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// Platform objects the operations pass through; defined by the framework layer.
namespace fmx {
class TCanvas;
class TCanvasSaveState;
class TFont;
class TBrush;
class TStrokeBrush;
class TControl;
class TCustomImageList;

}  // namespace fmx

class TRVFMXCanvas;
class TRVGraphicFM;
class TRVRasterGraphicFM;

// Coordinates closer than RVCoordEps (a thousandth of a pixel) are the same place.
constexpr TRVCoord RVCoordEps = 0.001f;
bool RVSameCoord(TRVCoord A, TRVCoord B);

// ---------------------------------------------------------------- records and enumerations

// One saved clipping state: a platform canvas state or a region handle (0 = none).
struct TRVRegionSaveState {
    fmx::TCanvasSaveState* CanvasSaveState = nullptr;  // owned by the platform canvas
    Cardinal Rgn = 0;
};

// A stack of clipping states; Index is the last used element (at most 100 states).
struct TRVRegionSaveStates {
    static constexpr Integer MaxCount = 100;
    Integer Index = 0;
    TRVRegionSaveState States[MaxCount];
};

// The platform font saved by CopyCanvasFont.
struct TRVCanvasStoreFontParams {
    String Family;
    float Size = 0;
    fmx::TFontStyles Style;
};

// The world transform saved by ScaleCanvasTransform.
struct TRVCanvasStoreTransformParams {
    fmx::TMatrix XForm;
};

// A horizontal range; further ranges are chained through PNext. The first record of a chain
// belongs to the caller; the records after it are owned through PNext.
struct TRVCoordRangeRecord {
    TRVCoord Left = 0;
    TRVCoord Right = 0;
    std::unique_ptr<TRVCoordRangeRecord> PNext;
    TRVCoordRangeRecord() = default;
    TRVCoordRangeRecord(TRVCoord ALeft, TRVCoord ARight) : Left(ALeft), Right(ARight) {}
    ~TRVCoordRangeRecord();  // frees the chain without recursion
    TRVCoordRangeRecord(const TRVCoordRangeRecord&) = delete;
    TRVCoordRangeRecord& operator=(const TRVCoordRangeRecord&) = delete;
};
using PRVCoordRangeRecord = TRVCoordRangeRecord*;

// Cached widths of U+200B, U+00AD and U+2060 on one canvas; negative = not measured yet.
struct TRVStringAdjRecord {
    TRVCoord ZWSWidth = -1;
    TRVCoord SHRWidth = -1;
    TRVCoord WJWidth = -1;
};
void InitRVStringAdjRecord(TRVStringAdjRecord& Rec);

// Font metrics in canvas units.
struct TRVFMXTextMetric {
    float tmHeight = 0;
    float tmAscent = 0;
    float tmDescent = 0;
    float tmInternalLeading = 0;
    float tmExternalLeading = 0;
};

// Outline font metrics in canvas units.
struct TRVFMXOutlineTextmetric {
    TRVFMXTextMetric otmTextMetrics;
    fmx::TPointF otmptSubscriptSize;
    fmx::TPointF otmptSubscriptOffset;
    fmx::TPointF otmptSuperscriptSize;
    fmx::TPointF otmptSuperscriptOffset;
    Cardinal otmfsSelection = 0;
    float otmAscent = 0;
    float otmDescent = 0;
    float otmLineGap = 0;
    float otmsUnderscorePosition = 0;
    float otmsUnderscoreSize = 0;
    float otmsStrikeoutPosition = 0;
    float otmsStrikeoutSize = 0;
};
using PRVOutlineTextmetric = TRVFMXOutlineTextmetric*;
// A text layout made by TRVGraphicInterface::TextInit (or by TextSizeBasic), owned by the caller.
using TRVTextDrawInfo = std::unique_ptr<rtl::TObject>;
// The size GetOutlineTextMetrics reports for the record.
inline constexpr Cardinal RVOutlineTextmetricSize = 84;
static_assert(sizeof(TRVFMXOutlineTextmetric) == RVOutlineTextmetricSize);

enum TRVMapMode { rvMMText, rvMMAnisotropic };
enum TRVLineCap { rvlcFlat, rvlcSquare, rvlcRound };
enum TRVTextAlignOption { rvtaoTop, rvtaoLeft, rvtaoBaseline, rvtaoRTLReading };
using TRVTextAlignOptions = rtl::TSet<TRVTextAlignOption, 4>;
enum TRVPenStyle {
    rvpsSolid, rvpsDash, rvpsDot, rvpsDashDot, rvpsDashDotDot, rvpsClear, rvpsInsideFrame
};

// The per-character geometry of a run of text, one element per UTF-16 unit: the advance
// (PDX) and the left and right coordinates (PXL, PXR) relative to the start of the text.
// Units inside a cluster after its first have advance 0 and both coordinates at the cluster's
// right edge. An empty array stands for an array that was not made. POrder (visual order)
// stays empty in the framework back end.
class TCustomRVGlyphDXData : public rtl::TObject {
public:
    String ClassName() const override { return u"TCustomRVGlyphDXData"; }
    std::vector<TRVCoord> PDX;
    std::vector<TRVCoord> PXL;
    std::vector<TRVCoord> PXR;
    std::vector<Cardinal> POrder;
};

// The widths of pieces of one text, each what TextSize answers for that piece measured on its
// own (its ends without the pair adjustment or ligature they form with the text around them).
// Made by MeasureTextPieces for one wrapper, whose current font and reading direction it
// measures with; it keeps a copy of the text. Line breaking measures many pieces of one text
// through it: a back end may shape the text once and answer the pieces from that.
class TRVTextPieceWidths {
public:
    virtual ~TRVTextPieceWidths() = default;
    // The width of the Length units from From (0-based); the range is clamped to the text.
    virtual TRVCoord Width(Integer From, Integer Length) = 0;
    // A width that compares with Near as Width(From, Length) does: that width itself when it
    // may lie close to Near, otherwise perhaps a cheaper estimate on the same side of Near. For
    // searches that only need to know which side of a limit a piece falls on.
    virtual TRVCoord WidthNear(Integer From, Integer Length, TRVCoord Near) {
        (void)Near;
        return Width(From, Length);
    }
};

// ---------------------------------------------------------------- the interface

class TRVGraphicInterface : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVGraphicInterface"; }

    // The back end draws tab characters / hot-key underlines itself (no back end does).
    bool SupportTabs = false;
    bool SupportHotkeys = false;

    // ---- Lifetime and canvas
    TRVGraphicInterface() = default;
    // A new wrapper for Canvas (null for a null canvas); DoneDrawing ends the pass and frees it.
    virtual std::unique_ptr<TRVFMXCanvas> InitDrawing(fmx::TCanvas* Canvas, bool InPaintMethod);
    virtual void DoneDrawing(std::unique_ptr<TRVFMXCanvas>& RVCanvas, bool InPaintMethod);
    virtual fmx::TCanvas* GetCanvas(TRVFMXCanvas* RVCanvas);
    virtual Cardinal GetCanvasHandle(TRVFMXCanvas* RVCanvas);
    virtual void RefreshCanvas(TRVFMXCanvas* RVCanvas);

    // ---- Text
    // The text a piece about to be drawn was measured in: the piece [Piece, Piece + PieceLength)
    // (the text the drawing calls get) is Whole[Offset, ...). An interface whose canvases keep
    // shaped text may then draw texts inside the piece from Whole's shaped form; cleared by
    // ClearTextSource (TRVTextSourceScope does both). This base keeps nothing.
    virtual void SetTextSource(TRVFMXCanvas* RVCanvas, const Char* Piece, Integer PieceLength,
        std::u16string_view Whole, Integer Offset);
    virtual void ClearTextSource(TRVFMXCanvas* RVCanvas);
    // TextDrawInfo is a text layout made by TextInit (or null); TextDone frees it early.
    // TextSizeBasic may make one, or replace the one it is given, in TextDrawInfo.
    virtual void TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
        TRVCoord Height, const Char* Str, Integer Length, bool ForMetafile,
        rtl::TObject* TextDrawInfo);
    virtual fmx::TSizeF TextSizeBasic(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        bool BiDi, TRVTextDrawInfo& TextDrawInfo);
    virtual TRVTextDrawInfo TextInit(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        bool BiDi, bool IgnoreSpecialChars, TRVCoord X, TRVCoord Y);
    virtual void TextDone(TRVTextDrawInfo& TextDrawInfo);
    virtual Cardinal GetOutlineTextMetrics(TRVFMXCanvas* RVCanvas, Cardinal Size,
        PRVOutlineTextmetric POTM, rtl::TObject* TextDrawInfo);
    virtual bool GetTextMetrics(TRVFMXCanvas* RVCanvas, TRVFMXTextMetric& TM,
        rtl::TObject* TextDrawInfo);
    virtual void SetTextAlign(TRVFMXCanvas* RVCanvas, TRVTextAlignOptions Options);
    virtual TRVTextAlignOptions GetTextAlign(TRVFMXCanvas* RVCanvas);
    virtual TRVCoord GetTextCharacterExtra(TRVFMXCanvas* RVCanvas);
    virtual void SetTextCharacterExtra(TRVFMXCanvas* RVCanvas, TRVCoord CharExtra);
    // Whether text is measured and drawn in small capitals (lower-case letters as smaller
    // capitals); a back end without them answers false and ignores the setting.
    virtual bool GetTextSmallCaps(TRVFMXCanvas* RVCanvas);
    virtual void SetTextSmallCaps(TRVFMXCanvas* RVCanvas, bool SmallCaps);
    // Widths of pieces of Str on RVCanvas (see TRVTextPieceWidths); the base measures each
    // piece with TextSize when asked. The object must not outlive RVCanvas.
    virtual std::unique_ptr<TRVTextPieceWidths> MeasureTextPieces(TRVFMXCanvas* RVCanvas,
        const Char* Str, Integer Length, bool BiDi, bool IgnoreSpecialChars);
    // How many units fit into MaxExtent, the size of the text and, when PCoords is not null,
    // the right coordinate of each unit.
    virtual void GetTextExtentExPoint(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        TRVCoord MaxExtent, bool BiDi, bool IgnoreSpecialChars, TRVCoord* PCoords,
        Integer& Fit, fmx::TSizeF& Size);
    virtual void SetDiagonalBrush(TRVFMXCanvas* RVCanvas, TRVColor BackColor, TRVColor ForeColor,
        TRVCoord XOrg, TRVCoord YOrg);

    // ---- Canvases for measuring and printing
    // ExtraData is an opaque object of the back end, released by DestroyCompatibleCanvas.
    virtual void CreateScreenCompatibleCanvas(fmx::TCanvas*& Canvas, void*& ExtraData);
    virtual void DestroyCompatibleCanvas(fmx::TCanvas* Canvas, void* ExtraData);
    virtual void CreatePrinterCanvas(fmx::TCanvas*& Canvas, void*& ExtraData);
    virtual void PreparePrinterCanvas(fmx::TCanvas* ACanvas);
    virtual bool PrinterSupportsCopies(Integer Copies);

    // ---- Coordinate systems
    virtual void GetViewportExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size);
    virtual void GetViewportOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point);
    virtual void GetWindowExtEx(TRVFMXCanvas* RVCanvas, fmx::TSizeF& Size);
    virtual void GetWindowOrgEx(TRVFMXCanvas* RVCanvas, fmx::TPointF& Point);
    // Size / Point (when not null) first receive the old value.
    virtual void SetViewportExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt,
        fmx::TSizeF* Size);
    virtual void SetViewportOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y,
        fmx::TPointF* Point);
    virtual void SetWindowExtEx(TRVFMXCanvas* RVCanvas, TRVCoord XExt, TRVCoord YExt,
        fmx::TSizeF* Size);
    virtual void SetWindowOrgEx(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y,
        fmx::TPointF* Point);
    virtual void MoveWindowOrgAdvanced(TRVFMXCanvas* RVCanvas, TRVCoord DX, TRVCoord DY);
    virtual void ApplyWindowViewportTransform(TRVFMXCanvas* RVCanvas);
    virtual TRVMapMode GetMapMode(TRVFMXCanvas* RVCanvas);
    virtual TRVMapMode SetMapMode(TRVFMXCanvas* RVCanvas, TRVMapMode Mode);
    virtual bool SetGraphicsMode(TRVFMXCanvas* RVCanvas, bool Advanced);
    virtual bool IsAdvancedGraphicsMode(TRVFMXCanvas* RVCanvas);
    virtual bool GetWorldTransform(TRVFMXCanvas* RVCanvas, fmx::TMatrix& XForm);
    virtual bool SetWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm);
    virtual bool ModifyWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm);

    // ---- Invalidation and clipping
    virtual void InvalidateRect(fmx::TControl* Control, const fmx::TRectF* lpRect);
    virtual void IntersectClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
        TRVCoord X2, TRVCoord Y2);
    virtual void ExcludeClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
        TRVCoord X2, TRVCoord Y2);
    virtual bool SupportsRegions();
    virtual void LPtoDP(TRVFMXCanvas* RVCanvas, std::vector<fmx::TPointF>& Points);
    virtual void GetClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn);
    virtual void RemoveClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn);
    virtual void RestoreClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn);
    virtual void IntersectClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn);
    virtual void ExcludeClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn);
    virtual void UnionClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn);
    virtual Cardinal CreatePolygonRgn(TRVFMXCanvas* RVCanvas,
        const std::vector<fmx::TPointF>& Points);
    virtual Cardinal CreateEllipticRgn(TRVFMXCanvas* RVCanvas, TRVCoord Left, TRVCoord Top,
        TRVCoord Right, TRVCoord Bottom);
    virtual Cardinal CreateRectRgn(TRVFMXCanvas* RVCanvas, TRVCoord Left, TRVCoord Top,
        TRVCoord Right, TRVCoord Bottom);
    virtual void FreeClipRgn(Cardinal Rgn);
    virtual fmx::TCanvasSaveState* SaveCanvasState(TRVFMXCanvas* RVCanvas);
    virtual void RestoreCanvasState(TRVFMXCanvas* RVCanvas, fmx::TCanvasSaveState* State);

    // ---- Filling and shapes
    virtual void FillRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R);
    virtual void FillRectAlpha(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color,
        Byte Opacity);
    virtual void FillColorRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color);
    virtual void Polyline(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points);
    virtual void Polygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points);
    virtual void Ellipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    virtual void Rectangle(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    virtual void RectangleGradient(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
        TRVCoord X2, TRVCoord Y2, TRVColor Color1, TRVColor Color2, bool Vertical);
    virtual void SetRectangleGradientBrush(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1,
        TRVCoord X2, TRVCoord Y2, TRVColor Color1, TRVColor Color2, bool Vertical,
        Byte Opacity1, Byte Opacity2);
    virtual void MoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y);
    virtual void LineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y);
    virtual void Line(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    // Angles in degrees, on the ellipse of the bounding box.
    virtual void Pie(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
        double StartAngle, double SweepAngle);
    virtual void Arc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
        double StartAngle, double SweepAngle);
    virtual void Arc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord R,
        double StartAngle, double SweepAngle);
    virtual void DrawFocusRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect);

    // ---- Pictures
    virtual void DrawBitmap(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* bmp,
        bool SmoothScaling);
    virtual void StretchDrawBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R,
        TRVGraphicFM* bmp, bool SmoothScaling);
    virtual bool FastImageScaling(TRVFMXCanvas* RVCanvas);
    virtual void DrawGraphic(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y,
        TRVGraphicFM* Graphic, bool SmoothScaling);
    virtual void StretchDrawGraphic(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R,
        TRVGraphicFM* Graphic, bool SmoothScaling);
    virtual void DrawImageList(TRVFMXCanvas* RVCanvas, fmx::TCustomImageList* Images,
        Integer ImageIndex, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        TRVColor BlendColor, Integer PixelsPerInch);
    virtual void GetImageListSize(fmx::TCustomImageList* Images, Integer ImageIndex,
        Integer PixelsPerInch, Integer& Width, Integer& Height);
    virtual void PrintBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* bmp,
        bool SmoothDrawing);
    virtual void CopyRect(TRVRasterGraphicFM* DestBitmap, Integer DestX, Integer DestY,
        TRVRasterGraphicFM* SourceBitmap, const fmx::TRect& Source);

    // ---- Text with per-character geometry
    // A new glyph data object with ExtraSpaceWidth already spread over SpaceCount spaces;
    // LeftNoExpIndex and RightNoExpIndex (-1 for none) receive no extra space.
    virtual std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(TRVFMXCanvas* RVCanvas,
        const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
        bool IgnoreSpecialChars, bool NeedDX, bool NeedCoords, Integer LeftNoExpIndex,
        Integer RightNoExpIndex);
    virtual void TextOutWithDX(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
        TRVCoord Height, const Char* Str, Integer Length, Integer SpaceCount,
        TRVCoord ExtraSpaceWidth, bool ForMetafile, TCustomRVGlyphDXData* Data);
    virtual Integer GetExpandableCharCount(TRVFMXCanvas* RVCanvas, const Char* Str,
        Integer Length, bool BiDi, bool IgnoreSpecialChars);
    virtual void GetOutermostNonExpandableCharacters(TRVFMXCanvas* RVCanvas, const Char* Str,
        Integer Length, bool BiDi, bool IgnoreSpecialChars, bool Left, bool Right,
        Integer& LeftIndex, Integer& RightIndex);
    // Fills Length + 1 caret x positions into PCP.
    virtual bool GetCaretPositions(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars,
        TRVCoord* PCP, Integer LeftNoExpIndex, Integer RightNoExpIndex);
    virtual bool DoesTextOutSupportSpacing(Integer Length, bool BiDi);
    virtual void ScaleCanvasTransform(TRVFMXCanvas* RVCanvas,
        TRVCanvasStoreTransformParams& OldState, Integer ScaleFactor);
    virtual void RestoreCanvasTransform(TRVFMXCanvas* RVCanvas,
        const TRVCanvasStoreTransformParams& OldState);
    virtual bool PreferMaxFit(bool BiDi, bool UseFormatCanvas, Integer Length, Integer EstimFit);

    // ---- Font
    virtual fmx::TFont* GetFont(TRVFMXCanvas* RVCanvas);
    virtual void SetFontColor(TRVFMXCanvas* RVCanvas, TRVColor Color);
    virtual TRVColor GetFontColor(TRVFMXCanvas* RVCanvas);
    virtual void SetFontPixelsPerInch(TRVFMXCanvas* RVCanvas, Integer PPI);
    virtual void SetFontPixelsPerInch2(fmx::TCanvas* Canvas, Integer PPI);
    virtual Integer GetFontPixelsPerInch(TRVFMXCanvas* RVCanvas);
    virtual Cardinal GetFontHandle(TRVFMXCanvas* RVCanvas);
    virtual Cardinal SetFontHandle(TRVFMXCanvas* RVCanvas, Cardinal FontHandle);

    // ---- Pen and brush
    virtual void SetPenColor(TRVFMXCanvas* RVCanvas, TRVColor Color);
    virtual void SetPenWidth(TRVFMXCanvas* RVCanvas, TRVCoord Width);
    virtual void SetPen(TRVFMXCanvas* RVCanvas, fmx::TStrokeBrush* Pen);
    virtual void SetPen(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Width,
        TRVPenStyle Style);
    virtual void GetPen(TRVFMXCanvas* RVCanvas, TRVColor& Color, TRVCoord& Width,
        TRVPenStyle& Style);
    virtual void SetPenXorMode(TRVFMXCanvas* RVCanvas, bool Value);
    virtual void SetStartCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap);
    virtual void SetEndCap(TRVFMXCanvas* RVCanvas, TRVLineCap LineCap);
    virtual void SetPenAntiAliasing(TRVFMXCanvas* RVCanvas, bool Value);
    virtual Integer GetPenAntiAliasing(TRVFMXCanvas* RVCanvas);
    virtual void RestorePenAntiAliasing(TRVFMXCanvas* RVCanvas, Integer Value);
    virtual void SetBrush(TRVFMXCanvas* RVCanvas, fmx::TBrush* Brush, Byte Opacity);
    virtual void SetBrush(TRVFMXCanvas* RVCanvas, TRVColor Color, Byte Opacity);
    virtual void SetBrushSolidStyle(TRVFMXCanvas* RVCanvas);
    virtual bool IsBrushVisible(TRVFMXCanvas* RVCanvas);
    virtual TRVColor GetBrushColor(TRVFMXCanvas* RVCanvas);

    // ---- Paths (the base draws directly; a back end with paths collects the figures)
    virtual void BeginPath(TRVFMXCanvas* RVCanvas);
    virtual void EndPath(TRVFMXCanvas* RVCanvas);
    virtual void FillPath(TRVFMXCanvas* RVCanvas, bool ALine, bool ABack);
    virtual void PathAddEllipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    virtual void PathAddArc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2, double StartAngle, double SweepAngle);
    virtual void PathAddArc2(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord R,
        double StartAngle, double SweepAngle);
    virtual bool IsArcSupportedCompletely();
    virtual void PathAddLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    virtual void PathMoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y);
    virtual void PathAddLineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y);
    virtual void PathAddRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2);
    virtual void PathAddPolygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points);
    virtual void PathAddBezierTo(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Pt1,
        const fmx::TPointF& Pt2, const fmx::TPointF& EndPt);
    virtual void PathCloseFigure(TRVFMXCanvas* RVCanvas);
    virtual void PathStartFigure(TRVFMXCanvas* RVCanvas);

    // ---- Brush cloning, correction, locking, multi-clipping, pixel alignment
    virtual void SetPenColorToBrush(TRVFMXCanvas* RVCanvas);
    // An opaque copy of the current brush, owned by the caller; SetRVBrush makes it current
    // and frees it.
    virtual std::unique_ptr<fmx::TBrush> CloneBrush(TRVFMXCanvas* RVCanvas);
    virtual void SetRVBrush(TRVFMXCanvas* RVCanvas, std::unique_ptr<fmx::TBrush>&& Brush);
    virtual void SetCoordCorrectionMode(bool Correct);
    virtual void LockCanvas(TRVFMXCanvas* RVCanvas);
    virtual void UnLockCanvas(TRVFMXCanvas* RVCanvas);
    virtual void SaveMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State);
    virtual void SaveAdditionalMultiClippingRegion(TRVFMXCanvas* RVCanvas,
        TRVRegionSaveStates& State);
    virtual void RestoreMultiClippingRegions(TRVFMXCanvas* RVCanvas,
        TRVRegionSaveStates& State);
    virtual fmx::TPointF AlignPointToPixel(TRVFMXCanvas* RVCanvas, const fmx::TPointF& Value);
    virtual fmx::TRectF AlignRectToPixel(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect);
    virtual TRVCoord AlignToPixelVertically(TRVFMXCanvas* RVCanvas, TRVCoord Value);
    virtual TRVCoord AlignToPixelHorizontally(TRVFMXCanvas* RVCanvas, TRVCoord Value);
    virtual void ShiftCoordsByHalf(TRVFMXCanvas* RVCanvas, bool Shift);

    // ---- Non-virtual helpers on the virtual operations
    // True when GetCanvas gives the same platform canvas for both wrappers.
    bool SameCanvas(TRVFMXCanvas* RVCanvas1, TRVFMXCanvas* RVCanvas2);
    void SaveClippingRegion(TRVFMXCanvas* RVCanvas, TRVRegionSaveState& State);
    void RestoreClippingRegion(TRVFMXCanvas* RVCanvas, TRVRegionSaveState& State);
    void IntersectClipRectEx(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2, TRVRegionSaveState& RgnSaveState);
    // The thinnest visible line: 1 / the canvas scale when that scale is above 1, else 1.
    TRVCoord MinLineWidth(TRVFMXCanvas* RVCanvas);
    // The drop caret of drag and drop: short marks at even integer y from Y1 to Y2.
    void LineDragDropCaret(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y1, TRVCoord Y2);
    // The dotted guide shown while a table border is dragged.
    void DrawTableResizeVLine(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y1, TRVCoord Y2);
    void DrawTableResizeHLine(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord X2, TRVCoord Y);
    // Gives DestCanvas the text alignment, character extra and font of SourceCanvas, keeping
    // Dest's font family, size and style in OldState for FinalizeCopyCanvasFont.
    void CopyCanvasFont(TRVFMXCanvas* SourceCanvas, TRVFMXCanvas* DestCanvas,
        TRVCanvasStoreFontParams& OldState);
    void FinalizeCopyCanvasFont(TRVFMXCanvas* SourceCanvas, TRVFMXCanvas* DestCanvas,
        const TRVCanvasStoreFontParams& OldState);
    [[noreturn]] static void RaiseNotImplemented();

    // ---- Text measuring and spacing helpers
    // The non-positive width correction that takes the soft hyphens' width away.
    TRVCoord GetTextWidthAdjustingDeltaEx(TRVFMXCanvas* RVCanvas, const Char* Str,
        Integer Length, TRVStringAdjRecord& Rec);
    TRVCoord GetTextWidthAdjustingDelta(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length);
    fmx::TSizeF TextSize(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        bool IgnoreSpecialChars, TRVTextDrawInfo& TextDrawInfo);
    TRVCoord TextWidth(TRVFMXCanvas* RVCanvas, const String& S, bool BiDi,
        bool IgnoreSpecialChars);
    TRVCoord TextHeight(TRVFMXCanvas* RVCanvas, const String& S, bool BiDi,
        bool IgnoreSpecialChars);
    void MaxFit(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, TRVCoord Width,
        bool BiDi, bool IgnoreSpecialChars, Integer& Fit, fmx::TSizeF& Size);
    // Collapse soft hyphens and word joiners to zero width in accumulated right edges
    // (AdjustCoordArray) or in visual left/right coordinates (AdjustCoordArrayBiDi).
    static void AdjustCoordArray(const Char* Str, Integer Length, TRVCoord* PCoords);
    static void AdjustCoordArrayBiDi(const Char* Str, Integer Length, TRVCoord* PXL,
        TRVCoord* PXR);
    // Spreading of justification space; POrder (may be null) maps a logical index to the
    // index used in PDX.
    static void DistributeSpacingToDX(const Char* Str, Integer Length, TRVCoord* PDX,
        TRVCoord ExtraSpacing, Integer LeftNoExpIndex, Integer RightNoExpIndex,
        const Cardinal* POrder);
    static void ExpandSpacesInDX(const Char* Str, Integer Length, TRVCoord* PDX,
        Integer SpaceCount, TRVCoord ExtraSpacing, const Cardinal* POrder);
    static void ExpandSpacesInCoords(const Char* Str, Integer Length, TRVCoord* PCoordsL,
        TRVCoord* PCoordsR, TRVCoord* PCP, Integer SpaceCount, TRVCoord ExtraSpacing);
    static void DistributeSpacingInCoords(const Char* Str, Integer Length, TRVCoord* PCoordsL,
        TRVCoord* PCoordsR, TRVCoord* PCP, TRVCoord ExtraSpacing, Integer LeftNoExpIndex,
        Integer RightNoExpIndex);
    // Horizontal extents of the characters CharIndex1..CharIndex2 (0-based, inclusive), or of
    // everything outside them, relative to the start of the text.
    void GetTextRangeCoords(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars,
        Integer CharIndex1, Integer CharIndex2, TRVCoordRangeRecord& Coords,
        Integer LeftNoExpIndex, Integer RightNoExpIndex);
    void GetTextRangeOutsideCoords(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars,
        Integer CharIndex1, Integer CharIndex2, TRVCoordRangeRecord& Coords,
        Integer LeftNoExpIndex, Integer RightNoExpIndex);
    static void FreeAdditionalCoordRangeRecords(TRVCoordRangeRecord& Coords);
    static void AddCoordRanges(Integer Index1, Integer Index2, bool First,
        TRVCoordRangeRecord& Coords, const TCustomRVGlyphDXData& Data);
    // Clips RVCanvas to the characters CharIndex1..CharIndex2 of a text item; false for an
    // empty range. The caller brackets it with Save/RestoreMultiClippingRegions.
    bool ApplyTextRangeRegion(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas, const Char* Str,
        Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
        bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoord Left,
        TRVCoord TextLeft, TRVCoord Top, TRVCoord Right, TRVCoord Bottom,
        Integer LeftNoExpIndex, Integer RightNoExpIndex, TRVRegionSaveStates& SaveState);
    // Fills the background of the characters CharIndex1..CharIndex2 (the selection).
    void FillTextRangeRegion(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas, const Char* Str,
        Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
        bool IgnoreSpecialChars, Integer CharIndex1, Integer CharIndex2, TRVCoord Left,
        TRVCoord TextLeft, TRVCoord Top, TRVCoord Right, TRVCoord Bottom,
        Integer LeftNoExpIndex, Integer RightNoExpIndex, TRVColor Color, Byte Opacity);
    // Draws text on RVCanvas with the character positions it has on RefCanvas.
    void TextOutRef(TRVFMXCanvas* RVCanvas, TRVFMXCanvas* RefCanvas, TRVCoord X, TRVCoord Y,
        TRVCoord Width, TRVCoord Height, const Char* Str, Integer Length, bool BiDi,
        bool IgnoreSpecialChars, bool ForMetafile, Integer LeftNoExpIndex,
        Integer RightNoExpIndex);
};

// Sets the text source of a piece through a drawing interface and clears it when it ends.
class TRVTextSourceScope {
public:
    TRVTextSourceScope(TRVGraphicInterface* AGI, TRVFMXCanvas* ACanvas, const Char* Piece, Integer PieceLength,
        std::u16string_view Whole, Integer Offset)
        : FGI(AGI), FCanvas(ACanvas) {
        if (FGI) FGI->SetTextSource(FCanvas, Piece, PieceLength, Whole, Offset);
    }
    ~TRVTextSourceScope() {
        if (FGI) FGI->ClearTextSource(FCanvas);
    }
    TRVTextSourceScope(const TRVTextSourceScope&) = delete;
    TRVTextSourceScope& operator=(const TRVTextSourceScope&) = delete;

private:
    TRVGraphicInterface* FGI;
    TRVFMXCanvas* FCanvas;
};
