/*
 * Answers text measurements from fixed widths per character and records drawing calls as lines of
 * text in Log instead of drawing. UnitWidth is the common base: TextSizeBasic,
 * GetTextExtentExPoint and GetGlyphDX add it up, and GetCaretPositions builds on GetGlyphDX, so
 * they agree unless GlyphDXHook supplies other glyph data. Pen, brush, font color and transform
 * are single values shared by all canvases, while alignment, character extra, fonts and resolution
 * are looked up per canvas. Shapes are logged with the pen and brush current at that moment, so
 * the order of calls shows in the log.
 */
#include "support/RVTestGraphicInterface.h"

#include <QChar>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGraphicsFM.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The width is fixed at eight digits, so the top byte, which SetBrush scales by the opacity, is
// printed even when it is zero.
std::string Hex8(TRVColor C) {
    char Buf[16];
    std::snprintf(Buf, sizeof Buf, "%08X", static_cast<unsigned>(C));
    return Buf;
}

std::string Text(const Char* Str, Integer Length) {
    // Null and empty runs still give a pair of quotes, so the log line keeps its shape.
    if (!Str || Length <= 0) return "\"\"";
    return "\"" + rtl::ToUTF8(String(Str, static_cast<size_t>(Length))) + "\"";
}

std::string Rect4(TRVCoord L, TRVCoord T, TRVCoord R, TRVCoord B) {
    return RVTestNum(L) + "," + RVTestNum(T) + "," + RVTestNum(R) + "," + RVTestNum(B);
}

std::string PointList(const std::vector<fmx::TPointF>& P) {
    std::string S;
    for (const fmx::TPointF& Pt : P) S += " (" + RVTestNum(Pt.X) + "," + RVTestNum(Pt.Y) + ")";
    return S;
}

std::string List(const std::vector<TRVCoord>& V) {
    std::string S;
    for (size_t I = 0; I < V.size(); ++I) S += (I ? "," : "") + RVTestNum(V[I]);
    return S;
}

const char* StyleName(TRVPenStyle S) {
    switch (S) {
    case rvpsSolid: return "solid";
    case rvpsDash: return "dash";
    case rvpsDot: return "dot";
    case rvpsDashDot: return "dashdot";
    case rvpsDashDotDot: return "dashdotdot";
    case rvpsClear: return "clear";
    case rvpsInsideFrame: return "insideframe";
    }
    // Reached only for a value that none of the cases names.
    return "?";
}

// Combining marks, such as U+0301, belong to the character before them; IsTrailingUnit uses this
// to give them no width of their own.
bool IsMark(char32_t CP) {
    switch (QChar::category(CP)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing: return true;
    default: return false;
    }
}

// "WxH" of a picture, "none" for null.
std::string PictureSize(TRVGraphicFM* G) {
    if (!G) return "none";
    return std::to_string(G->Width()) + "x" + std::to_string(G->Height());
}

}  // namespace

std::string RVTestNum(double V) {
    if (V == 0) return "0";  // also "-0"
    // Narrowing to float first keeps the text short: 0.1f widened to double would print as
    // 0.10000000149011612, but as a float it prints as 0.1. The shortest form wins, so 100000
    // comes out as 1e+05.
    float F = static_cast<float>(V);
    char Buf[32];
    auto Res = std::to_chars(Buf, Buf + sizeof Buf, F);
    // to_chars writes no terminating null, so the end has to come from the returned pointer.
    return std::string(Buf, Res.ptr);
}

TRVFMXOutlineTextmetric TRVTestGraphicInterface::DefaultOutlineMetrics() {
    TRVFMXOutlineTextmetric M;
    M.otmTextMetrics = {16, 12, 4, 0, 0};
    M.otmAscent = 12;
    // The descent is negative here but positive in the text metrics above, for the same distance
    // of 4.
    M.otmDescent = -4;
    M.otmsUnderscoreSize = 1;
    M.otmsUnderscorePosition = -0.5f;
    M.otmsStrikeoutSize = 1;
    M.otmsStrikeoutPosition = 6.5f;
    return M;
}

TRVFMXCanvas* TRVTestGraphicInterface::FakeCanvas(int N) {
    static char Slots[8];
    // The address of a slot serves as a handle to compare or to use as a map key. It points at a
    // single byte, not a canvas, so it must not be dereferenced. The mask keeps the index inside
    // the array: 9 gives the same handle as 1.
    return reinterpret_cast<TRVFMXCanvas*>(&Slots[N & 7]);
}

bool TRVTestGraphicInterface::IsTrailingUnit(const Char* Str, Integer Length, Integer I) {
    if (I <= 0 || I >= Length) return false;
    Char C = Str[I];
    // A low surrogate without its high half is not a continuation and is measured as a character
    // by itself.
    if (rtl::IsLowSurrogate(C)) return rtl::IsHighSurrogate(Str[I - 1]);
    char32_t CP = C;
    // Marks also exist above U+FFFF, so a pair has to be joined before its category can be asked.
    // For such a mark both halves are trailing.
    if (rtl::IsHighSurrogate(C) && I + 1 < Length && rtl::IsLowSurrogate(Str[I + 1]))
        CP = QChar::surrogateToUcs4(C, Str[I + 1]);
    return IsMark(CP);
}

// The first rule that matches wins: nothing for a trailing unit, then the width set for this
// character, then the width set for the current font size, then CharWidth. For a surrogate pair
// the character lookup uses the high half, and the low half adds 0.
TRVCoord TRVTestGraphicInterface::UnitWidth(const Char* Str, Integer Length, Integer I) const {
    if (IsTrailingUnit(Str, Length, I)) return 0;
    auto It = FCharWidths.find(Str[I]);
    if (It != FCharWidths.end()) return It->second;
    auto Sz = FWidthBySize.find(FFontSize);
    return Sz != FWidthBySize.end() ? Sz->second : CharWidth;
}

std::string TRVTestGraphicInterface::LogText() const {
    std::string S;
    for (const std::string& L : Log) S += L + "\n";
    return S;
}

std::string TRVTestGraphicInterface::PenText() const {
    // A clear pen prints as none, whatever color and width it still holds.
    if (FPenStyle == rvpsClear) return "pen=none";
    return "pen=" + Hex8(FPenColor) + " w=" + RVTestNum(FPenWidth) + " " + StyleName(FPenStyle);
}

std::string TRVTestGraphicInterface::BrushText() const {
    // Color 0 means no brush, the same rule IsBrushVisible follows.
    return FBrushColor == 0 ? "brush=none" : "brush=" + Hex8(FBrushColor);
}

std::unique_ptr<TRVFMXCanvas> TRVTestGraphicInterface::InitDrawing(fmx::TCanvas* Canvas,
    bool InPaintMethod) {
    Log.push_back(std::string("InitDrawing") + (InPaintMethod ? " in paint" : ""));
    if (!Canvas) return nullptr;
    auto RVCanvas = std::make_unique<TRVFMXCanvas>(Canvas, rvclBlack);
    // Remembers which canvas the wrapper was made for, so that GetCanvas can answer it until
    // DoneDrawing.
    FCanvases[RVCanvas.get()] = Canvas;
    return RVCanvas;
}

void TRVTestGraphicInterface::DoneDrawing(std::unique_ptr<TRVFMXCanvas>& RVCanvas,
    bool InPaintMethod) {
    Log.push_back(std::string("DoneDrawing") + (InPaintMethod ? " in paint" : ""));
    // The entry is removed before the wrapper is freed, because a later wrapper may be allocated
    // at the same address and would otherwise find the old canvas.
    if (RVCanvas) FCanvases.erase(RVCanvas.get());
    RVCanvas.reset();
}

fmx::TCanvas* TRVTestGraphicInterface::GetCanvas(TRVFMXCanvas* RVCanvas) {
    auto It = FCanvases.find(RVCanvas);
    // Handles that InitDrawing did not make, such as those of FakeCanvas, have no canvas and
    // answer null.
    return It == FCanvases.end() ? nullptr : It->second;
}

Cardinal TRVTestGraphicInterface::GetCanvasHandle(TRVFMXCanvas*) {
    return 0;
}

void TRVTestGraphicInterface::TextOut(TRVFMXCanvas*, TRVCoord X, TRVCoord Y, TRVCoord Width,
    TRVCoord Height, const Char* Str, Integer Length, bool, rtl::TObject*) {
    std::string L = "TextOut " + RVTestNum(X) + "," + RVTestNum(Y) + " " + Text(Str, Length);
    // A background is reported only when both sides of its box are nonzero.
    if (Width != 0 && Height != 0)
        L += " bg=" + RVTestNum(Width) + "x" + RVTestNum(Height) + " " + BrushText();
    L += " font=" + Hex8(FFontColor);
    Log.push_back(L);
}

fmx::TSizeF TRVTestGraphicInterface::TextSizeBasic(TRVFMXCanvas*, const Char* Str,
    Integer Length, bool, TRVTextDrawInfo&) {
    // Counted before the length is checked, so measuring an empty run counts as well.
    ++TextSizeBasicCalls;
    if (Length <= 0) return {0, 0};
    TRVCoord W = 0;
    // With every character 10 wide, "e", U+0301, "x" measures 10 + 0 + 10 = 20.
    for (Integer I = 0; I < Length; ++I) W += UnitWidth(Str, Length, I);
    return {W, CharHeight};
}

Cardinal TRVTestGraphicInterface::GetOutlineTextMetrics(TRVFMXCanvas*, Cardinal,
    PRVOutlineTextmetric POTM, rtl::TObject*) {
    // The size is answered with or without a buffer, so a caller can ask for it first and fetch
    // the metrics in a second call.
    if (POTM) *POTM = OutlineMetrics;
    return OutlineMetricsSize;
}

bool TRVTestGraphicInterface::GetTextMetrics(TRVFMXCanvas*, TRVFMXTextMetric& TM,
    rtl::TObject*) {
    TM = Metrics;
    return true;
}

void TRVTestGraphicInterface::SetTextAlign(TRVFMXCanvas* RVCanvas, TRVTextAlignOptions Options) {
    FTextAlign[RVCanvas] = Options;
}

TRVTextAlignOptions TRVTestGraphicInterface::GetTextAlign(TRVFMXCanvas* RVCanvas) {
    auto It = FTextAlign.find(RVCanvas);
    return It == FTextAlign.end() ? TRVTextAlignOptions{rvtaoTop, rvtaoLeft} : It->second;
}

TRVCoord TRVTestGraphicInterface::GetTextCharacterExtra(TRVFMXCanvas* RVCanvas) {
    auto It = FCharExtra.find(RVCanvas);
    return It == FCharExtra.end() ? 0 : It->second;
}

void TRVTestGraphicInterface::SetTextCharacterExtra(TRVFMXCanvas* RVCanvas, TRVCoord CharExtra) {
    // The value is stored for GetTextCharacterExtra alone; UnitWidth does not add it.
    FCharExtra[RVCanvas] = CharExtra;
}

void TRVTestGraphicInterface::GetTextExtentExPoint(TRVFMXCanvas*, const Char* Str,
    Integer Length, TRVCoord MaxExtent, bool, bool, TRVCoord* PCoords, Integer& Fit,
    fmx::TSizeF& Size) {
    // Fit counts the leading units whose right edge is within MaxExtent.
    Fit = 0;
    TRVCoord X = 0;
    // Once a unit passes the limit, no later one can fit again, but the loop goes on so that
    // PCoords and Size cover the whole run. With units 10 wide and MaxExtent 25, the edges are 10,
    // 20 and 30, Fit is 2 and the width is 30. PCoords, when given, needs room for Length values.
    bool Fits = true;
    for (Integer I = 0; I < Length; ++I) {
        X += UnitWidth(Str, Length, I);
        if (PCoords) PCoords[I] = X;
        // The small tolerance lets a run that fits exactly pass despite float rounding in the sum.
        // A mark after the last fitting character leaves X unchanged and so fits with it.
        if (Fits && X <= MaxExtent + 0.001f)
            Fit = I + 1;
        else
            Fits = false;
    }
    Size = Length > 0 ? fmx::TSizeF{X, CharHeight} : fmx::TSizeF{0, 0};
}

void TRVTestGraphicInterface::SetDiagonalBrush(TRVFMXCanvas*, TRVColor BackColor,
    TRVColor ForeColor, TRVCoord XOrg, TRVCoord YOrg) {
    Log.push_back("SetDiagonalBrush " + Hex8(BackColor) + " " + Hex8(ForeColor) + " " +
                  RVTestNum(XOrg) + "," + RVTestNum(YOrg));
    // The pattern itself is not kept; later entries show its fore color as an ordinary brush.
    FBrushColor = ForeColor;
}

bool TRVTestGraphicInterface::SetGraphicsMode(TRVFMXCanvas*, bool Advanced) {
    FAdvanced = Advanced;
    return true;
}

bool TRVTestGraphicInterface::IsAdvancedGraphicsMode(TRVFMXCanvas*) {
    return FAdvanced;
}

bool TRVTestGraphicInterface::GetWorldTransform(TRVFMXCanvas*, fmx::TMatrix& XForm) {
    XForm = FTransform;
    return true;
}

bool TRVTestGraphicInterface::SetWorldTransform(TRVFMXCanvas*, const fmx::TMatrix& XForm) {
    FTransform = XForm;
    Log.push_back("SetWorldTransform " + RVTestNum(XForm.m11) + "," + RVTestNum(XForm.m12) +
                  "," + RVTestNum(XForm.m21) + "," + RVTestNum(XForm.m22) + "," +
                  RVTestNum(XForm.m31) + "," + RVTestNum(XForm.m32));
    return true;
}

bool TRVTestGraphicInterface::ModifyWorldTransform(TRVFMXCanvas* RVCanvas,
    const fmx::TMatrix& XForm) {
    // The new matrix goes on the left, so it acts before the transform already set. With a scale
    // of 2 in place, a shift by 5 gives a shift of 10 in the result. The log shows the combined
    // matrix as a SetWorldTransform entry.
    return SetWorldTransform(RVCanvas, XForm * FTransform);
}

void TRVTestGraphicInterface::IntersectClipRect(TRVFMXCanvas*, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2) {
    Log.push_back("IntersectClipRect " + Rect4(X1, Y1, X2, Y2));
}

void TRVTestGraphicInterface::ExcludeClipRect(TRVFMXCanvas*, TRVCoord X1, TRVCoord Y1,
    TRVCoord X2, TRVCoord Y2) {
    Log.push_back("ExcludeClipRect " + Rect4(X1, Y1, X2, Y2));
}

bool TRVTestGraphicInterface::SupportsRegions() {
    // The region methods below call RaiseNotImplemented while this is false, so callers have to
    // ask here before using them.
    return Regions;
}

void TRVTestGraphicInterface::GetClipRgn(TRVFMXCanvas*, Cardinal& Rgn) {
    if (!Regions) RaiseNotImplemented();
    // Region handles are plain numbers from one counter, shared with RemoveClipRgn and
    // CreateRectRgn, so the entries that use a region can be matched with the one that produced
    // it.
    Rgn = FNextRgn++;
    Log.push_back("GetClipRgn " + std::to_string(Rgn));
}

void TRVTestGraphicInterface::RemoveClipRgn(TRVFMXCanvas*, Cardinal& Rgn) {
    if (!Regions) RaiseNotImplemented();
    Rgn = FNextRgn++;
    Log.push_back("RemoveClipRgn " + std::to_string(Rgn));
}

void TRVTestGraphicInterface::RestoreClipRgn(TRVFMXCanvas*, Cardinal Rgn) {
    if (!Regions) RaiseNotImplemented();
    Log.push_back("RestoreClipRgn " + std::to_string(Rgn));
}

void TRVTestGraphicInterface::IntersectClipRgn(TRVFMXCanvas*, Cardinal Rgn) {
    if (!Regions) RaiseNotImplemented();
    Log.push_back("IntersectClipRgn " + std::to_string(Rgn));
}

void TRVTestGraphicInterface::ExcludeClipRgn(TRVFMXCanvas*, Cardinal Rgn) {
    if (!Regions) RaiseNotImplemented();
    Log.push_back("ExcludeClipRgn " + std::to_string(Rgn));
}

void TRVTestGraphicInterface::UnionClipRgn(TRVFMXCanvas*, Cardinal Rgn) {
    if (!Regions) RaiseNotImplemented();
    Log.push_back("UnionClipRgn " + std::to_string(Rgn));
}

Cardinal TRVTestGraphicInterface::CreateRectRgn(TRVFMXCanvas*, TRVCoord Left, TRVCoord Top,
    TRVCoord Right, TRVCoord Bottom) {
    if (!Regions) RaiseNotImplemented();
    Cardinal Rgn = FNextRgn++;
    Log.push_back("CreateRectRgn " + Rect4(Left, Top, Right, Bottom) + " -> " +
                  std::to_string(Rgn));
    return Rgn;
}

void TRVTestGraphicInterface::FreeClipRgn(Cardinal Rgn) {
    if (!Regions) RaiseNotImplemented();
    Log.push_back("FreeClipRgn " + std::to_string(Rgn));
}

fmx::TCanvasSaveState* TRVTestGraphicInterface::SaveCanvasState(TRVFMXCanvas*) {
    // The state is a numbered token, never dereferenced.
    uintptr_t N = FNextState++;
    Log.push_back("SaveCanvasState " + std::to_string(N));
    return reinterpret_cast<fmx::TCanvasSaveState*>(N);
}

void TRVTestGraphicInterface::RestoreCanvasState(TRVFMXCanvas*, fmx::TCanvasSaveState* State) {
    // Prints the number SaveCanvasState handed out, so a test can see which save is being
    // restored.
    Log.push_back("RestoreCanvasState " + std::to_string(reinterpret_cast<uintptr_t>(State)));
}

void TRVTestGraphicInterface::FillRect(TRVFMXCanvas*, const fmx::TRectF& R) {
    Log.push_back("FillRect " + Rect4(R.Left, R.Top, R.Right, R.Bottom) + " " + BrushText());
}

void TRVTestGraphicInterface::FillRectAlpha(TRVFMXCanvas*, const fmx::TRectF& R, TRVColor Color,
    Byte Opacity) {
    Log.push_back("FillRectAlpha " + Rect4(R.Left, R.Top, R.Right, R.Bottom) + " color=" +
                  Hex8(Color) + " opacity=" + std::to_string(Opacity));
}

void TRVTestGraphicInterface::FillColorRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R,
    TRVColor Color) {
    // The color stays the current brush after the call, and the log shows a plain FillRect entry
    // with it.
    SetBrush(RVCanvas, Color, 255);
    FillRect(RVCanvas, R);
}

void TRVTestGraphicInterface::Polyline(TRVFMXCanvas*, const std::vector<fmx::TPointF>& Points) {
    Log.push_back("Polyline" + PointList(Points) + " " + PenText());
}

void TRVTestGraphicInterface::Polygon(TRVFMXCanvas*, const std::vector<fmx::TPointF>& Points) {
    Log.push_back("Polygon" + PointList(Points) + " " + PenText() + " " + BrushText());
}

void TRVTestGraphicInterface::Ellipse(TRVFMXCanvas*, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
    TRVCoord Y2) {
    Log.push_back("Ellipse " + Rect4(X1, Y1, X2, Y2) + " " + PenText() + " " + BrushText());
}

void TRVTestGraphicInterface::Rectangle(TRVFMXCanvas*, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
    TRVCoord Y2) {
    Log.push_back("Rectangle " + Rect4(X1, Y1, X2, Y2) + " " + PenText() + " " + BrushText());
}

void TRVTestGraphicInterface::MoveTo(TRVFMXCanvas*, TRVCoord X, TRVCoord Y) {
    Log.push_back("MoveTo " + RVTestNum(X) + "," + RVTestNum(Y));
}

void TRVTestGraphicInterface::LineTo(TRVFMXCanvas*, TRVCoord X, TRVCoord Y) {
    // The entry holds only the end point; the start has to be read from the MoveTo or LineTo
    // before it.
    Log.push_back("LineTo " + RVTestNum(X) + "," + RVTestNum(Y) + " " + PenText());
}

void TRVTestGraphicInterface::Arc(TRVFMXCanvas*, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
    TRVCoord Y2, double StartAngle, double SweepAngle) {
    Log.push_back("Arc " + Rect4(X1, Y1, X2, Y2) + " " + RVTestNum(StartAngle) + " " +
                  RVTestNum(SweepAngle) + " " + PenText());
}

void TRVTestGraphicInterface::DrawBitmap(TRVFMXCanvas*, TRVCoord X, TRVCoord Y,
    TRVGraphicFM* bmp, bool SmoothScaling) {
    Log.push_back("DrawBitmap " + RVTestNum(X) + "," + RVTestNum(Y) + " " + PictureSize(bmp) +
                  (SmoothScaling ? " smooth" : ""));
}

void TRVTestGraphicInterface::StretchDrawBitmap(TRVFMXCanvas*, const fmx::TRectF& R,
    TRVGraphicFM*, bool SmoothScaling) {
    // Only the target rectangle is logged; the size of the picture appears in DrawBitmap entries
    // but not here.
    Log.push_back("StretchDrawBitmap " + Rect4(R.Left, R.Top, R.Right, R.Bottom) +
                  (SmoothScaling ? " smooth" : ""));
}

void TRVTestGraphicInterface::DrawGraphic(TRVFMXCanvas*, TRVCoord X, TRVCoord Y,
    TRVGraphicFM* Graphic, bool SmoothScaling) {
    Log.push_back("DrawGraphic " + RVTestNum(X) + "," + RVTestNum(Y) + " " +
                  PictureSize(Graphic) +
                  (SmoothScaling ? " smooth" : ""));
}

void TRVTestGraphicInterface::StretchDrawGraphic(TRVFMXCanvas*, const fmx::TRectF& R,
    TRVGraphicFM*, bool SmoothScaling) {
    Log.push_back("StretchDrawGraphic " + Rect4(R.Left, R.Top, R.Right, R.Bottom) +
                  (SmoothScaling ? " smooth" : ""));
}

std::unique_ptr<TCustomRVGlyphDXData> TRVTestGraphicInterface::GetGlyphDX(TRVFMXCanvas*,
    const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool, bool,
    bool, bool, Integer, Integer) {
    ++GetGlyphDXCalls;
    auto Data = std::make_unique<TCustomRVGlyphDXData>();
    if (Length <= 0) return Data;
    size_t N = static_cast<size_t>(Length);
    // The arrays get their full length before the hook runs, so the hook can fill them by index.
    Data->PDX.assign(N, 0);
    Data->PXL.assign(N, 0);
    Data->PXR.assign(N, 0);
    if (GlyphDXHook) {
        GlyphDXHook(Str, Length, *Data);
    } else {
        // Left to right; the units after a character's first get advance 0 and both edges at
        // the character's right edge.
        TRVCoord X = 0;
        // With characters 10 wide, "e", U+0301, "x" gives advances 10, 0, 10, left edges 0, 10, 10
        // and right edges 10, 10, 20.
        for (Integer I = 0; I < Length; ++I) {
            bool Trailing = IsTrailingUnit(Str, Length, I);
            TRVCoord W = Trailing ? 0 : UnitWidth(Str, Length, I);
            Data->PDX[I] = W;
            Data->PXL[I] = X;
            X += W;
            Data->PXR[I] = X;
        }
    }
    // Extra space is applied to the edges, whether they came from the hook or from the loop above.
    // The advances are then taken again as right minus left, since the old ones would no longer
    // match the edges.
    if (SpaceCount > 0) {
        ExpandSpacesInCoords(Str, Length, Data->PXL.data(), Data->PXR.data(), nullptr,
            SpaceCount, ExtraSpaceWidth);
        for (size_t I = 0; I < N; ++I) Data->PDX[I] = Data->PXR[I] - Data->PXL[I];
    }
    return Data;
}

void TRVTestGraphicInterface::TextOutWithDX(TRVFMXCanvas*, TRVCoord X, TRVCoord Y, TRVCoord,
    TRVCoord, const Char* Str, Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth,
    bool, TCustomRVGlyphDXData* Data) {
    std::string L = "TextOutWithDX " + RVTestNum(X) + "," + RVTestNum(Y) + " " +
                    Text(Str, Length);
    // Justification is mentioned only when there is some, which keeps the entries of ordinary text
    // short.
    if (SpaceCount != 0 || ExtraSpaceWidth != 0)
        L += " spaces=" + std::to_string(SpaceCount) + " extra=" + RVTestNum(ExtraSpaceWidth);
    if (Data) L += " dx=" + List(Data->PDX) + " xl=" + List(Data->PXL);
    // Keeps the arrays of the latest call for tests to compare as numbers; the right edges are not
    // in the log line at all. A null Data empties them, so values of an earlier call do not
    // linger.
    LastPDX = Data ? Data->PDX : std::vector<TRVCoord>{};
    LastPXL = Data ? Data->PXL : std::vector<TRVCoord>{};
    LastPXR = Data ? Data->PXR : std::vector<TRVCoord>{};
    Log.push_back(L);
}

bool TRVTestGraphicInterface::GetCaretPositions(TRVFMXCanvas* RVCanvas, const Char* Str,
    Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
    bool IgnoreSpecialChars, TRVCoord* PCP, Integer LeftNoExpIndex, Integer RightNoExpIndex) {
    if (!PCP) return false;
    // Even an empty run has one caret position, so PCP needs room for Length + 1 values.
    PCP[0] = 0;
    if (Length <= 0) return true;
    auto Data = GetGlyphDX(RVCanvas, Str, Length, SpaceCount, ExtraSpaceWidth, BiDi,
        IgnoreSpecialChars, false, true, LeftNoExpIndex, RightNoExpIndex);
    AdjustCoordArrayBiDi(Str, Length, Data->PXL.data(), Data->PXR.data());
    // Position 0 is the left edge of the first unit and position I + 1 the right edge of unit I:
    // edges 0 to 10 and 10 to 20 give the positions 0, 10, 20.
    PCP[0] = Data->PXL[0];
    for (Integer I = 0; I < Length; ++I) PCP[I + 1] = Data->PXR[I];
    return true;
}

bool TRVTestGraphicInterface::DoesTextOutSupportSpacing(Integer, bool) {
    return false;
}

fmx::TFont* TRVTestGraphicInterface::GetFont(TRVFMXCanvas* RVCanvas) {
    // Asking creates the entry, so a canvas seen for the first time gets a default-constructed
    // font. The map keeps ownership.
    return &FFonts[RVCanvas];
}

void TRVTestGraphicInterface::SetFontColor(TRVFMXCanvas*, TRVColor Color) {
    FFontColor = Color;
}

TRVColor TRVTestGraphicInterface::GetFontColor(TRVFMXCanvas*) {
    return FFontColor;
}

Integer TRVTestGraphicInterface::GetFontPixelsPerInch(TRVFMXCanvas* RVCanvas) {
    auto It = FPPI.find(RVCanvas);
    return It == FPPI.end() ? 96 : It->second;
}

void TRVTestGraphicInterface::SetPenColor(TRVFMXCanvas*, TRVColor Color) {
    // Neither this nor SetPenWidth touches the style, so a clear pen stays clear and still prints
    // as none.
    FPenColor = Color;
}

void TRVTestGraphicInterface::SetPenWidth(TRVFMXCanvas*, TRVCoord Width) {
    FPenWidth = Width;
}

void TRVTestGraphicInterface::SetPen(TRVFMXCanvas*, TRVColor Color, TRVCoord Width,
    TRVPenStyle Style) {
    FPenColor = Color;
    FPenWidth = Width;
    FPenStyle = Style;
}

void TRVTestGraphicInterface::GetPen(TRVFMXCanvas*, TRVColor& Color, TRVCoord& Width,
    TRVPenStyle& Style) {
    Color = FPenColor;
    Width = FPenWidth;
    Style = FPenStyle;
}

void TRVTestGraphicInterface::SetBrush(TRVFMXCanvas*, TRVColor Color, Byte Opacity) {
    // Scales the opacity already in the color, rounding to nearest: FF102030 with Opacity 128
    // gives 255 * 128 = 32640, plus 127 and divided by 255 is 128, so 80102030. Color 0 is left
    // alone because it means no brush, and 255 changes nothing.
    if (Color != 0 && Opacity != 255) {
        Cardinal A = (Color >> 24) * Opacity;
        Color = (Color & 0x00FFFFFFu) | (((A + 127) / 255) << 24);
    }
    FBrushColor = Color;
}

// Nothing to do: the brush is held as a color alone, with no style to reset.
void TRVTestGraphicInterface::SetBrushSolidStyle(TRVFMXCanvas*) {}

bool TRVTestGraphicInterface::IsBrushVisible(TRVFMXCanvas*) {
    return FBrushColor != 0;
}

TRVColor TRVTestGraphicInterface::GetBrushColor(TRVFMXCanvas*) {
    return FBrushColor;
}

void TRVTestGraphicInterface::SetPenColorToBrush(TRVFMXCanvas*) {
    // A clear pen has no visible color to pass on, so the brush becomes none.
    FBrushColor = FPenStyle == rvpsClear ? 0 : FPenColor;
}

void TRVTestGraphicInterface::SaveMultiClippingRegions(TRVFMXCanvas* RVCanvas,
    TRVRegionSaveStates& State) {
    // Starts again at slot 0, so this call has to come before SaveAdditionalMultiClippingRegion
    // adds further slots.
    State.Index = 0;
    SaveClippingRegion(RVCanvas, State.States[0]);
}

void TRVTestGraphicInterface::SaveAdditionalMultiClippingRegion(TRVFMXCanvas* RVCanvas,
    TRVRegionSaveStates& State) {
    // When the slots are used up, the call saves nothing and Index stays on the last slot.
    if (State.Index >= TRVRegionSaveStates::MaxCount - 1) return;
    ++State.Index;
    SaveClippingRegion(RVCanvas, State.States[State.Index]);
}

void TRVTestGraphicInterface::RestoreMultiClippingRegions(TRVFMXCanvas* RVCanvas,
    TRVRegionSaveStates& State) {
    // Restores from the newest slot to the oldest, so the region saved first is the one in force
    // at the end: Index 2 restores slots 2, 1, 0. The limit keeps the loop inside the array.
    for (Integer I = std::min(State.Index, TRVRegionSaveStates::MaxCount - 1); I >= 0; --I)
        RestoreClippingRegion(RVCanvas, State.States[I]);
}
