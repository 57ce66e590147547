// The framework canvas over a Qt painter: fill and stroke brushes, opacity, a world matrix,
// saved states, clip rectangles, scenes (BeginScene/EndScene), shapes, paths and images.
//
// One canvas class serves every device: a widget being painted (an outside painter), an image
// (a bitmap's canvas), a printer page and a PDF page. Coordinates are logical units; the
// device's pixel ratio (Scale) is applied by the painter. Drawing happens only inside a scene;
// outside one, drawing operations do nothing, which lets measuring-only canvases exist.
//
// No Qt header is included here: the painter, paths and matrices live behind private parts.
// QPaintDevice and QPainter are named only as opaque handles, for the code that makes canvases
// for Qt devices (the application's widgets, printers) and for the platform's own painters;
// fmx/GraphicsQt.h gives the platform's .cpp files the Qt objects behind these classes.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Font.h"
#include "fmx/Types.h"

class QColor;
class QPaintDevice;
class QPainter;

namespace fmx {

class TBitmap;

// ---------------------------------------------------------------- brushes
enum TBrushKind { bkNone, bkSolid, bkGradient };
enum TStrokeDash { sdSolid, sdDash, sdDot, sdDashDot, sdDashDotDot };
enum TStrokeCap { scFlat, scRound };

struct TGradientPoint {
    TAlphaColor Color = 0;
    float Offset = 0;  // 0..1 along the gradient
    bool operator==(const TGradientPoint&) const = default;
};

// A linear gradient. StartPosition and StopPosition are in the unit space of the filled
// shape's bounding rectangle: (0,0) is its top-left, (1,1) its bottom-right.
struct TGradient {
    std::vector<TGradientPoint> Points{{0xFF000000u, 0}, {0xFFFFFFFFu, 1}};
    TPointF StartPosition{0, 0};
    TPointF StopPosition{0, 1};
    bool operator==(const TGradient&) const = default;
};

class TBrush {
public:
    TBrush() = default;
    TBrush(TBrushKind Kind, TAlphaColor Color) : FKind(Kind), FColor(Color) {}
    TBrushKind Kind() const { return FKind; }
    void SetKind(TBrushKind Value) { FKind = Value; }
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor Value) { FColor = Value; }
    TGradient& Gradient() { return FGradient; }
    const TGradient& Gradient() const { return FGradient; }
    void Assign(const TBrush& Source) { *this = Source; }
    bool operator==(const TBrush&) const = default;

private:
    TBrushKind FKind = bkSolid;
    TAlphaColor FColor = 0xFFFFFFFFu;
    TGradient FGradient;
};

class TStrokeBrush : public TBrush {
public:
    TStrokeBrush() : TBrush(bkSolid, 0xFF000000u) {}
    TStrokeBrush(TBrushKind Kind, TAlphaColor Color) : TBrush(Kind, Color) {}
    float Thickness() const { return FThickness; }
    void SetThickness(float Value) { FThickness = Value; }
    TStrokeDash Dash() const { return FDash; }
    void SetDash(TStrokeDash Value) { FDash = Value; }
    TStrokeCap Cap() const { return FCap; }
    void SetCap(TStrokeCap Value) { FCap = Value; }
    void Assign(const TStrokeBrush& Source) { *this = Source; }
    bool operator==(const TStrokeBrush&) const = default;

private:
    float FThickness = 1;
    TStrokeDash FDash = sdSolid;
    TStrokeCap FCap = scFlat;
};

// ---------------------------------------------------------------- paths
using TPolygon = std::vector<TPointF>;

// Figures collected for filling or stroking at once. Angles are degrees, clockwise on the
// screen (y grows downwards), 0 pointing right.
class TPathData {
public:
    TPathData();
    TPathData(const TPathData& Source);
    TPathData& operator=(const TPathData& Source);
    ~TPathData();

    void MoveTo(const TPointF& P);
    void LineTo(const TPointF& P);
    void CurveTo(const TPointF& C1, const TPointF& C2, const TPointF& EndPoint);
    void AddEllipse(const TRectF& R);
    void AddArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle);
    void AddRectangle(const TRectF& R);
    void ClosePath();
    void Clear();
    bool IsEmpty() const;
    TRectF GetBounds() const;

private:
    friend struct TPathAccess;
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// ---------------------------------------------------------------- canvas
// What a canvas draws on; the drawing interface picks its wrapper by this.
enum TCanvasKind { ckScreen, ckImage, ckPrinter, ckPdf };

// A saved canvas state: matrix, fill, stroke, font and clipping. Made and owned by the canvas;
// opaque outside it.
class TCanvasSaveState;

class TCanvas {
public:
    // A canvas that opens its own painter on Device at BeginScene (images, printers, PDF).
    TCanvas(QPaintDevice* Device, TCanvasKind Kind);
    // A canvas over a painter that is already active (a widget's paint event): always in a
    // scene; BeginScene and EndScene only count.
    TCanvas(QPainter* Painter, TCanvasKind Kind);
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TCanvasKind Kind() const { return FKind; }
    QPaintDevice* Device() const { return FDevice; }
    // The active painter, for the platform's own painters (text layouts, SVG); null outside a
    // scene. Engine code draws through the operations below.
    QPainter* Painter() const;
    // Device pixels per logical unit.
    float Scale() const;
    float Width() const;
    float Height() const;

    // Scenes nest; the painter opens at the outermost BeginScene and closes at its EndScene.
    // BeginScene fails (false) when the device cannot be painted on.
    virtual bool BeginScene();
    virtual void EndScene();
    Integer SceneCount() const { return FSceneCount; }

    TBrush& Fill() { return FFill; }
    TStrokeBrush& Stroke() { return FStroke; }
    TFont& Font() { return FFont; }

    // The world matrix, for row vectors (m31/m32 hold the translation; A * B applies A first).
    TMatrix Matrix() const;
    void SetMatrix(const TMatrix& M);
    // The new matrix is M * Matrix (M applies first, in the current coordinates).
    void MultiplyMatrix(const TMatrix& M);

    // SaveState returns a state owned by the canvas; RestoreState restores it and releases it
    // (a state pointer the canvas does not hold is ignored).
    TCanvasSaveState* SaveState();
    void RestoreState(TCanvasSaveState* State);

    void IntersectClipRect(const TRectF& R);
    void ExcludeClipRect(const TRectF& R);

    // Drawing with the fill or the stroke; Opacity 0..1 multiplies the brush's alpha.
    void FillRect(const TRectF& R, float Opacity);
    void DrawRect(const TRectF& R, float Opacity);
    void FillEllipse(const TRectF& R, float Opacity);
    void DrawEllipse(const TRectF& R, float Opacity);
    void FillPolygon(const TPolygon& Points, float Opacity);
    void DrawPolygon(const TPolygon& Points, float Opacity);
    void FillPath(const TPathData& Path, float Opacity);
    void DrawPath(const TPathData& Path, float Opacity);
    void DrawLine(const TPointF& P1, const TPointF& P2, float Opacity);
    void DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle,
                 float Opacity);
    // Draws the Src part of Bitmap into Dst; HighSpeed draws without smoothing.
    void DrawBitmap(const TBitmap& Bitmap, const TRectF& Src, const TRectF& Dst, float Opacity,
                    bool HighSpeed);

    // Rounds a logical point to the nearest device pixel when the matrix is a translation
    // (other matrices leave it unchanged).
    TPointF AlignToPixel(const TPointF& P) const;

    // The framework's lock of canvases, for drawing from another thread.
    static void Lock();
    static void Unlock();

private:
    void ApplyPen(float Opacity);
    void ApplyBrush(const TBrush& B, float Opacity);

    QPaintDevice* FDevice = nullptr;
    QPainter* FOuterPainter = nullptr;
    TCanvasKind FKind = ckImage;
    Integer FSceneCount = 0;
    TBrush FFill;
    TStrokeBrush FStroke;
    TFont FFont;
    // The painter, the matrix and the saved states.
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The Qt colour of a framework colour, for the platform's .cpp files (which include <QColor>).
QColor ToQColor(TAlphaColor C);

}  // namespace fmx
