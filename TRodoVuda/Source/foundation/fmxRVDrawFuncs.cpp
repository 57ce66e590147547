/*
 * Measures fonts and draws pictures, patterned lines, a connector and bevel frames through the
 * TRVGraphicInterface the caller supplies. Pen, brush and current position live behind that
 * interface, so drawing steps rely on what earlier ones set. Line metrics are outline metrics
 * rounded to twips, and turning a picture takes its matrix from RVMakeRotationMatrix. Both bevel
 * entry points run DrawBevel, whose prologue may finish the job itself with a plain frame or with
 * RVDrawBevelBorderLines.
 */
#include "foundation/fmxRVDrawFuncs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Font.h"
#include "foundation/fmxRVBooleanRect.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"

// ---------------------------------------------------------------- metrics

std::unique_ptr<TRVFMXOutlineTextmetric> RVAllocOutlineTextMetrics(TRVFMXCanvas* RVCanvas,
    TRVGraphicInterface* GraphicInterface, rtl::TObject* TextDrawInfo) {
    // The first call, with size 0 and no buffer, only asks for the size. An answer of 0 gives the
    // caller null, which it must test for.
    Cardinal Size = GraphicInterface->GetOutlineTextMetrics(RVCanvas, 0, nullptr, TextDrawInfo);
    if (Size == 0) return nullptr;
    // The whole record is always allocated, so a back end that reports a smaller size still
    // writes into owned memory.
    auto OTM = std::make_unique<TRVFMXOutlineTextmetric>();
    GraphicInterface->GetOutlineTextMetrics(RVCanvas, Size, OTM.get(), TextDrawInfo);
    if (OTM->otmsUnderscoreSize == 0) OTM->otmsUnderscoreSize = 1;
    return OTM;
}

// A point has 20 twips, so a font size of 16 at 12 points gives 16 / 240, or 1/15 unit per twip. A
// missing font and a zero, negative, NaN or infinite point size give 0, which
// RVAllocLineTextMetrics takes as no rounding.
double RVFontUnitsPerTwip(const fmx::TFont* Font, double Points) {
    if (!Font || !(Points > 0) || !std::isfinite(Points)) return 0;
    const double units = double(Font->Size()) / (Points * 20);
    return units > 0 && std::isfinite(units) ? units : 0;
}

namespace {

// The value is counted in twips, rounded to a whole count and scaled back: 14.53 at 1/15 unit per
// twip is 217.95 twips, so 218, or about 14.533 units. UnitsPerTwip must not be 0; the caller
// tests for that.
float RoundLineMetricToTwips(float Value, double UnitsPerTwip) {
    return float(std::round(double(Value) / UnitsPerTwip) * UnitsPerTwip);
}

}  // namespace

std::unique_ptr<TRVFMXOutlineTextmetric> RVAllocLineTextMetrics(TRVFMXCanvas* RVCanvas,
    TRVGraphicInterface* GraphicInterface, rtl::TObject* TextDrawInfo, double UnitsPerTwip) {
    std::unique_ptr<TRVFMXOutlineTextmetric> otm = RVAllocOutlineTextMetrics(RVCanvas, GraphicInterface, TextDrawInfo);
    // Rounding applies only when the selection flags carry RVUseTypoMetricsFlag; otherwise the
    // figures stay as RVAllocOutlineTextMetrics returned them.
    if (otm && (otm->otmfsSelection & RVUseTypoMetricsFlag) && UnitsPerTwip > 0) {
        otm->otmAscent = RoundLineMetricToTwips(otm->otmAscent, UnitsPerTwip);
        otm->otmDescent = -RoundLineMetricToTwips(-otm->otmDescent, UnitsPerTwip);
        otm->otmLineGap = RoundLineMetricToTwips(otm->otmLineGap, UnitsPerTwip);
    }
    return otm;
}

// ---------------------------------------------------------------- pictures

void RVDrawOrPrintBitmap(TRVFMXCanvas* RVCanvas, const TRVScreenAndDevice* SD,
    TRVGraphicFM* Graphic, bool SmoothScaling, TRVGraphicInterface* GraphicInterface,
    bool Stretch, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height) {
    if (!Graphic) return;
    // A missing size falls back to the picture's own before the conversion below, so own and given
    // sizes are both scaled to the device. X and Y are not converted and must already be in canvas
    // coordinates.
    if (RVCoordIsZeroOrNegative(Width)) Width = static_cast<TRVCoord>(Graphic->Width());
    if (RVCoordIsZeroOrNegative(Height)) Height = static_cast<TRVCoord>(Graphic->Height());
    if (SD) {
        Width = RVScreenToDeviceX(*SD, Width);
        Height = RVScreenToDeviceY(*SD, Height);
    }
    // Every canvas here is the same framework canvas class as the canvases of pictures, so
    // the picture is always drawn as it is, without a copy made for another canvas class.
    fmx::TRectF R{X, Y, X + Width, Y + Height};
    if (Stretch)
        GraphicInterface->StretchDrawGraphic(RVCanvas, R, Graphic, SmoothScaling);
    else
        GraphicInterface->PrintBitmap(RVCanvas, R, Graphic, SmoothScaling);
}

// Builds a transform with x' = x * m11 + y * m21 + m31 and y' = x * m12 + y * m22 + m32; rotation
// 1 is a clockwise quarter turn with y running down. The turn acts on x + OffX and y + OffY, and
// the offsets are then taken off again, which is why the half turn subtracts each twice.
void RVMakeRotationMatrix(fmx::TMatrix& M, Integer Rotation, Integer VAlign, TRVCoord DocHeight,
    TRVCoord Height, TRVCoord Width, TRVCoord OffY, TRVCoord OffX) {
    M = fmx::TMatrix{0, 0, 0, 0, 0, 0, 0, 0, 1};
    // D and E are the room left over by the content's height: E applies to quarter turns, where
    // that height runs across the width, and D to the others. Shift gives half of it for VAlign 1,
    // all for 2 and none otherwise.
    const TRVCoord D = Height - DocHeight;
    const TRVCoord E = Width - DocHeight;
    auto Shift = [VAlign](TRVCoord V) -> TRVCoord {
        switch (VAlign) {
        case 1: return V / 2;
        case 2: return V;
        default: return 0;
        }
    };
    switch (Rotation) {
    case 1:
        M.m21 = -1;
        M.m12 = 1;
        M.m31 = Width - OffY - OffX - Shift(E);
        M.m32 = OffX - OffY;
        break;
    case 2:
        M.m11 = -1;
        M.m22 = -1;
        M.m31 = Width - 2 * OffX;
        M.m32 = Height - 2 * OffY - Shift(D);
        break;
    case 3:
        M.m21 = 1;
        M.m12 = -1;
        M.m31 = OffY - OffX + Shift(E);
        M.m32 = Height - OffY - OffX;
        break;
    default:
        // Rotation 0; a value outside 0..3 is drawn unrotated as well.
        M.m11 = 1;
        M.m22 = 1;
        M.m32 = Rotation == 0 ? Shift(D) : 0;
        break;
    }
}

// Replaces Graphic by a turned copy without the outermost pixel on each side: a 102 by 52 source
// turned by a quarter becomes 50 by 100. A null picture or a rotation outside 1..3 changes
// nothing.
void RVRotateBitmap(std::unique_ptr<TRVGraphicFM>& Graphic, Integer Rotation,
    TRVGraphicInterface* GraphicInterface) {
    if (!Graphic || Rotation < 1 || Rotation > 3) return;
    // The picture turns the other way from the document.
    if (Rotation == 1)
        Rotation = 3;
    else if (Rotation == 3)
        Rotation = 1;
    const Integer SrcWidth = Graphic->Width();
    const Integer SrcHeight = Graphic->Height();
    Integer NewWidth = std::max(0, SrcWidth - 2);
    Integer NewHeight = std::max(0, SrcHeight - 2);
    if (Rotation != 2) std::swap(NewWidth, NewHeight);
    std::unique_ptr<TRVGraphicFM> NewGraphic =
        RVGetGraphicHandler()->CreateBitmap(NewWidth, NewHeight, true, 0);
    fmx::TMatrix M;
    // Side goes in as both DocHeight and Height, so D is 0. For rotation 1, E is SrcWidth - Side,
    // and the full shift reduces m31 to Side, the new width.
    TRVCoord Side = static_cast<TRVCoord>(Rotation == 1 ? NewWidth : NewHeight);
    RVMakeRotationMatrix(M, Rotation, Rotation == 1 || Rotation == 2 ? 2 : 0, Side, Side,
        static_cast<TRVCoord>(SrcWidth), 0, 0);

    fmx::TCanvas* Canvas = nullptr;
    if (auto* Raster = dynamic_cast<TRVRasterGraphicFM*>(NewGraphic.get()))
        Canvas = Raster->Bitmap()->Canvas();
    std::unique_ptr<TRVFMXCanvas> RVCanvas =
        Canvas ? GraphicInterface->InitDrawing(Canvas, false) : nullptr;
    // The old picture is replaced and the drawing pass ended whatever happens while drawing.
    struct Finish {
        std::unique_ptr<TRVGraphicFM>& Graphic;
        std::unique_ptr<TRVGraphicFM>& NewGraphic;
        std::unique_ptr<TRVFMXCanvas>& RVCanvas;
        TRVGraphicInterface* GI;
        bool OldMode = false;
        ~Finish() {
            if (RVCanvas) {
                // The mode is restored while the canvas still exists, then the pass ends, and only
                // after that is the old picture, the source of the drawing, released.
                GI->SetGraphicsMode(RVCanvas.get(), OldMode);
                GI->DoneDrawing(RVCanvas, false);
            }
            Graphic = std::move(NewGraphic);
        }
    } Done{Graphic, NewGraphic, RVCanvas, GraphicInterface};
    if (!RVCanvas) return;
    Done.OldMode = GraphicInterface->IsAdvancedGraphicsMode(RVCanvas.get());
    GraphicInterface->SetGraphicsMode(RVCanvas.get(), true);
    GraphicInterface->SetWorldTransform(RVCanvas.get(), M);
    // Starting at -1 pushes the first row and column outside the new bitmap. The half turn uses x
    // = 1 because its matrix holds the full SrcWidth: for 102, source column 1 sits at 2 and lands
    // on 102 - 2 = 100, the new right edge.
    GraphicInterface->DrawGraphic(RVCanvas.get(), Rotation == 2 ? 1 : -1, -1, Graphic.get(),
        true);
}

// ---------------------------------------------------------------- styled lines

namespace {

// Fills the piece [X, X + Len] of a styled line, cut at X2.
void LinePiece(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVCoord X, TRVCoord Len,
    TRVCoord X2, TRVCoord Y, TRVCoord W) {
    GI->Rectangle(RVCanvas, X, Y - W / 2, std::min(X + Len, X2), Y + W / 2);
}

// X moved on by Pitch; +infinity when that no longer changes X (far coordinates), which ends
// the walk instead of stalling it.
TRVCoord Step(TRVCoord X, TRVCoord Pitch) {
    TRVCoord Next = X + Pitch;
    return Next > X ? Next : std::numeric_limits<TRVCoord>::infinity();
}

void PenLine(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVColor Color, TRVCoord W,
    TRVPenStyle Style, TRVCoord X1, TRVCoord X2, TRVCoord Y) {
    GI->SetPen(RVCanvas, Color, W, Style);
    GI->Line(RVCanvas, X1, Y, X2, Y);
}

}  // namespace

// Without a Base the pattern grows with W; with one, kinds 2 to 5 take Base, in pixels at 96 per
// inch, as the length of a full period. Proportions that match a pen style are left to the pen;
// otherwise filled pieces are laid from X1 to X2.
void RVDrawStyledLine(TRVFMXCanvas* RVCanvas, TRVColor Color, Integer Kind, TRVCoord W,
    TRVCoord X1, TRVCoord X2, TRVCoord Y, TRVCoord Base, TRVGraphicInterface* GraphicInterface) {
    TRVGraphicInterface* GI = GraphicInterface;
    if (Kind == 0) {
        PenLine(RVCanvas, GI, Color, W, rvpsSolid, X1, X2, Y);
        return;
    }
    const bool HasBase = !RVCoordIsZero(Base);
    const TRVCoord B =
        HasBase ? RVPixel96ToPPI(static_cast<TRVCoord>(GI->GetFontPixelsPerInch(RVCanvas)), Base)
                : 0;
    // A pattern whose pitch is not positive would never advance: such a line draws nothing.
    auto Advances = [](TRVCoord Pitch) { return RVCoordIsPositive(Pitch); };
    // The clear pen keeps an outline from widening the filled pieces.
    auto Pieces = [&] {
        GI->SetPen(RVCanvas, Color, 1, rvpsClear);
        GI->SetBrush(RVCanvas, Color, 255);
    };
    switch (Kind) {
    case 1: {  // circular dots
        if (!Advances(2 * W)) return;
        Pieces();
        // A dot is drawn only when all of it fits: W 3 over 0..20 gives dots at 0, 6 and 12, since
        // one at 18 would end at 21.
        for (TRVCoord X = X1; X + W < X2 - 0.001f; X = Step(X, 2 * W)) {
            if (W <= 2 + 0.001f)
                GI->Rectangle(RVCanvas, X, Y - W / 2, X + W, Y + W / 2);
            else
                GI->Ellipse(RVCanvas, X, Y - W / 2, X + W + 1, Y + W / 2 + 1);
        }
        break;
    }
    case 2: {  // dots
        TRVCoord P = HasBase ? B / 2 : W;
        TRVCoord Pitch = HasBase ? B : 2 * W;
        if (RVCoordEqual(P, W) && RVCoordEqual(Pitch, 2 * P)) {
            PenLine(RVCanvas, GI, Color, W, rvpsDot, X1, X2, Y);
            return;
        }
        if (!Advances(Pitch)) return;
        Pieces();
        // The margin of 0.001 keeps accumulated rounding from adding a sliver at the end.
        for (TRVCoord X = X1; X < X2 - 0.001f; X = Step(X, Pitch)) LinePiece(RVCanvas, GI, X, P, X2, Y, W);
        break;
    }
    case 3: {  // dashes
        TRVCoord P = HasBase ? 3 * B / 4 : 3 * W;
        TRVCoord Pitch = HasBase ? B : 4 * W;
        // Holds without a Base, and with one when B is 4 * W, since 3 * B / 4 is then 3 * W.
        if (RVCoordEqual(P, 3 * W)) {
            PenLine(RVCanvas, GI, Color, W, rvpsDash, X1, X2, Y);
            return;
        }
        if (!Advances(Pitch)) return;
        Pieces();
        for (TRVCoord X = X1; X < X2; X = Step(X, Pitch)) LinePiece(RVCanvas, GI, X, P, X2, Y, W);
        break;
    }
    case 4: {  // dash-dot
        // The advances add up to one period: B = 28 gives a dash of 16, a dot of 4 starting at 20,
        // and the next dash 8 further on, at 28.
        TRVCoord Dash = HasBase ? 4 * B / 7 : 3 * W;
        TRVCoord Adv1 = HasBase ? 5 * B / 7 : 4 * W;
        TRVCoord Dot = HasBase ? B / 7 : W;
        TRVCoord Adv2 = HasBase ? 2 * B / 7 : 2 * W;
        if (RVCoordEqual(Dot, W) && RVCoordEqual(Dash, 3 * Dot)) {
            PenLine(RVCanvas, GI, Color, W, rvpsDashDot, X1, X2, Y);
            return;
        }
        if (!Advances(Adv1 + Adv2)) return;
        Pieces();
        const TRVCoord Len[] = {Dash, Dot}, Adv[] = {Adv1, Adv2};
        TRVCoord X = X1;
        for (int I = 0; X < X2 - 0.001f; I ^= 1) {
            LinePiece(RVCanvas, GI, X, Len[I], X2, Y, W);
            X = Step(X, Adv[I]);
        }
        break;
    }
    case 5: {  // dash-dot-dot
        // For B = 32 the dash is 12 with an advance of 16, then come two dots of 4 that advance 8
        // each: 16 + 8 + 8 = 32.
        TRVCoord Dash = HasBase ? 3 * B / 8 : 3 * W;
        TRVCoord Adv1 = HasBase ? B / 2 : 4 * W;
        TRVCoord Dot = HasBase ? B / 8 : W;
        TRVCoord Adv2 = HasBase ? B / 4 : 2 * W;
        if (RVCoordEqual(Dot, W) && RVCoordEqual(Dash, 3 * Dot)) {
            PenLine(RVCanvas, GI, Color, W, rvpsDashDotDot, X1, X2, Y);
            return;
        }
        if (!Advances(Adv1 + 2 * Adv2)) return;
        Pieces();
        const TRVCoord Len[] = {Dash, Dot, Dot}, Adv[] = {Adv1, Adv2, Adv2};
        TRVCoord X = X1;
        for (int I = 0; X < X2 - 0.001f; I = (I + 1) % 3) {
            LinePiece(RVCanvas, GI, X, Len[I], X2, Y, W);
            X = Step(X, Adv[I]);
        }
        break;
    }
    case 6: {  // sparse dots
        // One W is filled and two are left empty; Base plays no part in this kind.
        if (!Advances(3 * W)) return;
        Pieces();
        for (TRVCoord X = X1; X < X2; X = Step(X, 3 * W)) LinePiece(RVCanvas, GI, X, W, X2, Y, W);
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- connector

namespace {

// The pair (edge of A, edge of B) nearest to each other; the first found wins on ties.
void NearestEdges(TRVCoord AStart, TRVCoord ASize, TRVCoord BStart, TRVCoord BSize,
    TRVCoord& A, TRVCoord& B) {
    // Entries with the same index form a pair. For A 0..10 and B 30..50 the distances are 30, 50,
    // 20 and 40, so the third pair wins: A = 10, B = 30.
    const TRVCoord AEdges[] = {AStart, AStart, AStart + ASize, AStart + ASize};
    const TRVCoord BEdges[] = {BStart, BStart + BSize, BStart, BStart + BSize};
    A = AEdges[0];
    B = BEdges[0];
    TRVCoord Best = std::fabs(A - B);
    for (int I = 1; I < 4; ++I) {
        TRVCoord D = std::fabs(AEdges[I] - BEdges[I]);
        if (D < Best) {
            Best = D;
            A = AEdges[I];
            B = BEdges[I];
        }
    }
}

}  // namespace

void RVDrawLineBetweenRects(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GraphicInterface,
    TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight, TRVCoord BLeft,
    TRVCoord BTop, TRVCoord BWidth, TRVCoord BHeight) {
    TRVCoord AX, BX, AY, BY;
    // Each axis is settled alone, so both ends of the line are corners of the rectangles. No pen
    // is set here; that is left to the caller.
    NearestEdges(ALeft, AWidth, BLeft, BWidth, AX, BX);
    NearestEdges(ATop, AHeight, BTop, BHeight, AY, BY);
    GraphicInterface->Line(RVCanvas, AX, AY, BX, BY);
}

// ---------------------------------------------------------------- bevel borders

void RVGetVisibleBorderSides(const TRVBooleanRect* VisibleBorders, const fmx::TRectF& Rect,
    bool& Left, bool& Top, bool& Right, bool& Bottom, TRVCoord Width) {
    if (VisibleBorders)
        VisibleBorders->GetValues(Left, Top, Right, Bottom);
    else
        Left = Top = Right = Bottom = true;
    // A side that does not fit next to the opposite one is dropped.
    if (!RVCoordGreaterOrEqual(Rect.Bottom - Rect.Top, Width)) Bottom = false;
    if (!RVCoordGreaterOrEqual(Rect.Right - Rect.Left, Width)) Right = false;
}

namespace {

enum TBevelShapes { bsPoly, bsRect };

// Steps 1 to 4 shared by both bevel routines; true when the filled sides remain to be drawn.
bool BevelPrologue(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GI, TRVCoord& Width,
    TRVColor Color2, bool& L, bool& T, bool& R, bool& B) {
    // False means that nothing is left to draw. Width is a reference, so the fallback of 1 for a
    // zero or negative width also reaches DrawBevel.
    if (VisibleBorders && VisibleBorders->IsAllEqual(false)) return false;
    if (RVCoordIsZeroOrNegative(Width)) Width = 1;
    // With no VisibleBorders the whole frame is drawn in Color and Color2 goes unused; with all
    // sides visible, the single rectangle is possible only if the two colours are equal.
    if (!VisibleBorders || (VisibleBorders->IsAllEqual(true) && Color2 == Color)) {
        GI->SetPen(Canvas, Color, Width, rvpsInsideFrame);
        GI->SetBrush(Canvas, rvclNone, 255);
        GI->Rectangle(Canvas, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
        return false;
    }
    RVGetVisibleBorderSides(VisibleBorders, Rect, L, T, R, B, Width);
    if (!RVCoordGreater(Width, 1)) {
        RVDrawBevelBorderLines(Canvas, Rect, Color, Color2, L, T, R, B, GI, Width);
        return false;
    }
    GI->SetPen(Canvas, Color, Width, rvpsClear);
    return true;
}

void DrawBevel(TBevelShapes Shapes, TRVFMXCanvas* Canvas, const fmx::TRectF& Rect,
    TRVColor Color, const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GI,
    TRVCoord Width, TRVColor Color2) {
    bool VL = false, VT = false, VR = false, VB = false;
    if (!BevelPrologue(Canvas, Rect, Color, VisibleBorders, GI, Width, Color2, VL, VT, VR, VB))
        return;
    const TRVCoord L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom, w = Width;
    using Poly = std::vector<fmx::TPointF>;
    GI->SetBrush(Canvas, Color, 255);
    if (Shapes == bsPoly) {
        // Left and top form one six-point band: for 0,0 to 100,50 and w 4 its inner corners are
        // (96,4), (4,4) and (4,46). Its slanted ends are also the ends of the Color2 band, so the
        // two meet without overlap.
        if (VL && VT)
            GI->Polygon(Canvas, Poly{{L, B}, {L, T}, {R, T}, {R - w, T + w}, {L + w, T + w},
                                    {L + w, B - w}});
        else if (VL)
            GI->Polygon(Canvas, Poly{{L, B}, {L, T}, {L + w, T + w}, {L + w, B - w}});
        else if (VT)
            GI->Polygon(Canvas, Poly{{L, T}, {R, T}, {R - w, T + w}, {L + w, T + w}});
    } else {
        // The left side stops above a visible bottom, which gives the lower left corner to Color2.
        // Likewise the right side starts under a visible top, so the upper right corner stays in
        // Color.
        if (VL) GI->Rectangle(Canvas, L, T, L + w, VB ? B - w : B);
        if (VT) GI->Rectangle(Canvas, L, T, R, T + w);
    }
    // Past this point at least one Color2 side is visible, so the last polygon branch can take the
    // bottom one for granted.
    if (!VR && !VB) return;
    GI->SetBrush(Canvas, Color2, 255);
    if (Shapes == bsPoly) {
        if (VR && VB)
            GI->Polygon(Canvas, Poly{{R, T}, {R, B}, {L, B}, {L + w, B - w}, {R - w, B - w},
                                    {R - w, T + w}});
        else if (VR)
            GI->Polygon(Canvas, Poly{{R, T}, {R, B}, {R - w, B - w}, {R - w, T + w}});
        else
            GI->Polygon(Canvas, Poly{{R, B}, {L, B}, {L + w, B - w}, {R - w, B - w}});
    } else {
        if (VR) GI->Rectangle(Canvas, R - w, VT ? T + w : T, R, B);
        if (VB) GI->Rectangle(Canvas, L, B - w, R, B);
    }
}

}  // namespace

void RVDrawBevelBorderPoly(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GraphicInterface, TRVCoord Width,
    TRVColor Color2) {
    DrawBevel(bsPoly, Canvas, Rect, Color, VisibleBorders, GraphicInterface, Width, Color2);
}

void RVDrawBevelBorderRect(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    const TRVBooleanRect* VisibleBorders, TRVGraphicInterface* GraphicInterface, TRVCoord Width,
    TRVColor Color2) {
    DrawBevel(bsRect, Canvas, Rect, Color, VisibleBorders, GraphicInterface, Width, Color2);
}

// Walks the outline from the lower left corner up, right, down and back. A hidden side before a
// later one is passed with MoveTo, so the next side still starts at its own corner.
void RVDrawBevelBorderLines(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect, TRVColor Color,
    TRVColor Color2, bool Left, bool Top, bool Right, bool Bottom,
    TRVGraphicInterface* GraphicInterface, TRVCoord Width) {
    TRVGraphicInterface* GI = GraphicInterface;
    fmx::TCanvas* Platform = Canvas ? GI->GetCanvas(Canvas) : nullptr;
    float Scale = Platform ? Platform->Scale() : 1;
    if (!(Scale > 0)) Scale = 1;
    // At scale 1 this is 0.5 and at scale 2 it is 0.25; the inset puts a line one device pixel
    // wide on pixel centres instead of across two pixels.
    const TRVCoord H = 1 / (2 * Scale);  // half a device pixel
    const TRVCoord L = Rect.Left + H, T = Rect.Top + H, R = Rect.Right - H, B = Rect.Bottom - H;
    GI->SetPen(Canvas, Color, Width, rvpsSolid);
    GI->MoveTo(Canvas, L, B);
    if (Left)
        GI->LineTo(Canvas, L, T);
    else
        GI->MoveTo(Canvas, L, T);
    if (Top)
        GI->LineTo(Canvas, R, T);
    else
        GI->MoveTo(Canvas, R, T);
    if (!Right && !Bottom) return;
    // The position reached at the upper right corner must outlast the pen change, since the right
    // side starts from it.
    GI->SetPen(Canvas, Color2, Width, rvpsSolid);
    if (Right)
        GI->LineTo(Canvas, R, B);
    else
        GI->MoveTo(Canvas, R, B);
    if (Bottom) GI->LineTo(Canvas, L, B);
}
