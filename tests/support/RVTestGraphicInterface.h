// Test fixtures over the drawing interface: a measuring back end with fixed character widths
// and a recording canvas, in one class.
//
// Measuring: every character is CharWidth units wide (or the width set for the current font
// size with SetWidthForSize, or for one character with SetCharWidth); marks that follow a
// character and the low half of a surrogate pair belong to the character and take no width.
// Text is CharHeight high; the text metrics are the fixed Metrics / OutlineMetrics records.
// So layout expectations are exact: "abc" at width 10 is 30 wide, character 2 spans 20..30.
//
// Recording: every drawing call appends one readable line to Log, e.g.
//     Rectangle 0,0,10,10 pen=FF000000 w=1 solid brush=FFFFFFFF
//     LineTo 12,10 pen=FF000000 w=1 solid
//     TextOut 3,4 "abc"
// Numbers are written in their shortest form (10, 10.5, -0.25); colours as 8 hex digits;
// "brush=none" and "pen=none" stand for invisible ones; pictures show as WxH. Calls that only change state (pen,
// brush, font colour) are not logged: their effect shows in the lines of later shapes.
//
// Wrappers: the fixture never looks inside a TRVFMXCanvas; InitDrawing makes real ones. Tests that need wrapper handles
// without a real canvas take distinct dummy handles from FakeCanvas(n); such handles may only
// be passed to operations of this fixture and to helpers that do not read the wrapper itself.
// Per-wrapper settings (the pixels per inch of the font, the platform canvas GetCanvas
// answers, the font, the text alignment and character extra) are kept in maps keyed by the
// handle; pen, brush, font colour and world transform are shared by all handles.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/fmxRVGrIn.h"

class TRVTestGraphicInterface : public TRVGraphicInterface {
public:
    // ---- Measuring settings
    TRVCoord CharWidth = 10;     // width of every character (at any font size not set below)
    TRVCoord CharHeight = 16;    // height of every text
    TRVFMXTextMetric Metrics{16, 12, 4, 0, 0};
    TRVFMXOutlineTextmetric OutlineMetrics = DefaultOutlineMetrics();
    Cardinal OutlineMetricsSize = RVOutlineTextmetricSize;  // what GetOutlineTextMetrics answers
    bool Regions = false;        // SupportsRegions; region handles are counted from 1
    // When set, GetGlyphDX answers with the data this function fills instead of the fixed
    // widths (for example to simulate a right-to-left run). Spacing is applied afterwards.
    std::function<void(const Char* Str, Integer Length, TCustomRVGlyphDXData& Data)> GlyphDXHook;

    void SetFontSize(float Size) { FFontSize = Size; }
    // Every character is Width wide while the font size is Size.
    void SetWidthForSize(float Size, TRVCoord Width) { FWidthBySize[Size] = Width; }
    // This one character is Width wide (at every font size).
    void SetCharWidth(Char C, TRVCoord Width) { FCharWidths[C] = Width; }
    void SetPixelsPerInch(TRVFMXCanvas* RVCanvas, Integer PPI) { FPPI[RVCanvas] = PPI; }
    void SetPlatformCanvas(TRVFMXCanvas* RVCanvas, fmx::TCanvas* Canvas) { FCanvases[RVCanvas] = Canvas; }
    // A distinct dummy wrapper handle (n = 0..7); see the note at the top.
    static TRVFMXCanvas* FakeCanvas(int N);
    // The width of the unit at I of Str in the current settings (0 inside a character).
    TRVCoord UnitWidth(const Char* Str, Integer Length, Integer I) const;
    // True for the units that belong to the character before them: the low half of a
    // surrogate pair and the marks that follow a character.
    static bool IsTrailingUnit(const Char* Str, Integer Length, Integer I);

    // ---- Recording
    std::vector<std::string> Log;
    Integer TextSizeBasicCalls = 0;
    Integer GetGlyphDXCalls = 0;
    // The glyph data of the last TextOutWithDX call (empty when it had none).
    std::vector<TRVCoord> LastPDX, LastPXL, LastPXR;
    // The log as one string, one line per call, each ended by "\n".
    std::string LogText() const;
    void ClearLog() { Log.clear(); }

    // ---- Printer: PrinterSupportsCopies answers Copies <= PrinterCopies (0: never).
    Integer PrinterCopies = 0;
    bool PrinterSupportsCopies(Integer Copies) override { return Copies <= PrinterCopies; }

    // ---- Overridden operations
    // Real wrappers over Canvas; GetCanvas answers their platform canvas.
    std::unique_ptr<TRVFMXCanvas> InitDrawing(fmx::TCanvas* Canvas, bool InPaintMethod) override;
    void DoneDrawing(std::unique_ptr<TRVFMXCanvas>& RVCanvas, bool InPaintMethod) override;
    fmx::TCanvas* GetCanvas(TRVFMXCanvas* RVCanvas) override;
    Cardinal GetCanvasHandle(TRVFMXCanvas* RVCanvas) override;
    // The font resolution of a wrapper (what GetPixelsPerInch then answers); of a platform
    // canvas: kept nowhere.
    void SetFontPixelsPerInch(TRVFMXCanvas* RVCanvas, Integer PPI) override { FPPI[RVCanvas] = PPI; }
    void SetFontPixelsPerInch2(fmx::TCanvas*, Integer) override {}
    // Repaint requests of a control are counted, not logged (they draw nothing).
    void InvalidateRect(fmx::TControl*, const fmx::TRectF*) override { ++InvalidateRectCalls; }
    Integer InvalidateRectCalls = 0;
    void TextOut(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width, TRVCoord Height,
        const Char* Str, Integer Length, bool ForMetafile, rtl::TObject* TextDrawInfo) override;
    fmx::TSizeF TextSizeBasic(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length, bool BiDi,
        TRVTextDrawInfo& TextDrawInfo) override;
    Cardinal GetOutlineTextMetrics(TRVFMXCanvas* RVCanvas, Cardinal Size,
        PRVOutlineTextmetric POTM, rtl::TObject* TextDrawInfo) override;
    bool GetTextMetrics(TRVFMXCanvas* RVCanvas, TRVFMXTextMetric& TM,
        rtl::TObject* TextDrawInfo) override;
    void SetTextAlign(TRVFMXCanvas* RVCanvas, TRVTextAlignOptions Options) override;
    TRVTextAlignOptions GetTextAlign(TRVFMXCanvas* RVCanvas) override;
    TRVCoord GetTextCharacterExtra(TRVFMXCanvas* RVCanvas) override;
    void SetTextCharacterExtra(TRVFMXCanvas* RVCanvas, TRVCoord CharExtra) override;
    void GetTextExtentExPoint(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        TRVCoord MaxExtent, bool BiDi, bool IgnoreSpecialChars, TRVCoord* PCoords, Integer& Fit,
        fmx::TSizeF& Size) override;
    void SetDiagonalBrush(TRVFMXCanvas* RVCanvas, TRVColor BackColor, TRVColor ForeColor,
        TRVCoord XOrg, TRVCoord YOrg) override;
    bool SetGraphicsMode(TRVFMXCanvas* RVCanvas, bool Advanced) override;
    bool IsAdvancedGraphicsMode(TRVFMXCanvas* RVCanvas) override;
    bool GetWorldTransform(TRVFMXCanvas* RVCanvas, fmx::TMatrix& XForm) override;
    bool SetWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) override;
    bool ModifyWorldTransform(TRVFMXCanvas* RVCanvas, const fmx::TMatrix& XForm) override;
    void IntersectClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2) override;
    void ExcludeClipRect(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2) override;
    bool SupportsRegions() override;
    void GetClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn) override;
    void RemoveClipRgn(TRVFMXCanvas* RVCanvas, Cardinal& Rgn) override;
    void RestoreClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void IntersectClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void ExcludeClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    void UnionClipRgn(TRVFMXCanvas* RVCanvas, Cardinal Rgn) override;
    Cardinal CreateRectRgn(TRVFMXCanvas* RVCanvas, TRVCoord Left, TRVCoord Top, TRVCoord Right,
        TRVCoord Bottom) override;
    void FreeClipRgn(Cardinal Rgn) override;
    fmx::TCanvasSaveState* SaveCanvasState(TRVFMXCanvas* RVCanvas) override;
    void RestoreCanvasState(TRVFMXCanvas* RVCanvas, fmx::TCanvasSaveState* State) override;
    void FillRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R) override;
    void FillRectAlpha(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color,
        Byte Opacity) override;
    void FillColorRect(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVColor Color) override;
    void Polyline(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    void Polygon(TRVFMXCanvas* RVCanvas, const std::vector<fmx::TPointF>& Points) override;
    void Ellipse(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2) override;
    void Rectangle(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2,
        TRVCoord Y2) override;
    void MoveTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    void LineTo(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y) override;
    void Arc(TRVFMXCanvas* RVCanvas, TRVCoord X1, TRVCoord Y1, TRVCoord X2, TRVCoord Y2,
        double StartAngle, double SweepAngle) override;
    void DrawBitmap(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* bmp,
        bool SmoothScaling) override;
    void StretchDrawBitmap(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* bmp,
        bool SmoothScaling) override;
    void DrawGraphic(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVGraphicFM* Graphic,
        bool SmoothScaling) override;
    void StretchDrawGraphic(TRVFMXCanvas* RVCanvas, const fmx::TRectF& R, TRVGraphicFM* Graphic,
        bool SmoothScaling) override;
    std::unique_ptr<TCustomRVGlyphDXData> GetGlyphDX(TRVFMXCanvas* RVCanvas, const Char* Str,
        Integer Length, Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi,
        bool IgnoreSpecialChars, bool NeedDX, bool NeedCoords, Integer LeftNoExpIndex,
        Integer RightNoExpIndex) override;
    void TextOutWithDX(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord Width,
        TRVCoord Height, const Char* Str, Integer Length, Integer SpaceCount,
        TRVCoord ExtraSpaceWidth, bool ForMetafile, TCustomRVGlyphDXData* Data) override;
    bool GetCaretPositions(TRVFMXCanvas* RVCanvas, const Char* Str, Integer Length,
        Integer SpaceCount, TRVCoord ExtraSpaceWidth, bool BiDi, bool IgnoreSpecialChars,
        TRVCoord* PCP, Integer LeftNoExpIndex, Integer RightNoExpIndex) override;
    bool DoesTextOutSupportSpacing(Integer Length, bool BiDi) override;
    // Whether line breaking should ask MaxFit (the framework's interface says no).
    bool MaxFitPreferred = false;
    bool PreferMaxFit(bool, bool, Integer, Integer) override { return MaxFitPreferred; }
    // Each wrapper handle has a font of its own, made on first use.
    fmx::TFont* GetFont(TRVFMXCanvas* RVCanvas) override;
    void SetFontColor(TRVFMXCanvas* RVCanvas, TRVColor Color) override;
    TRVColor GetFontColor(TRVFMXCanvas* RVCanvas) override;
    Integer GetFontPixelsPerInch(TRVFMXCanvas* RVCanvas) override;
    void SetPenColor(TRVFMXCanvas* RVCanvas, TRVColor Color) override;
    void SetPenWidth(TRVFMXCanvas* RVCanvas, TRVCoord Width) override;
    using TRVGraphicInterface::SetPen;
    void SetPen(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Width,
        TRVPenStyle Style) override;
    void GetPen(TRVFMXCanvas* RVCanvas, TRVColor& Color, TRVCoord& Width,
        TRVPenStyle& Style) override;
    using TRVGraphicInterface::SetBrush;
    void SetBrush(TRVFMXCanvas* RVCanvas, TRVColor Color, Byte Opacity) override;
    void SetBrushSolidStyle(TRVFMXCanvas* RVCanvas) override;
    bool IsBrushVisible(TRVFMXCanvas* RVCanvas) override;
    TRVColor GetBrushColor(TRVFMXCanvas* RVCanvas) override;
    void SetPenColorToBrush(TRVFMXCanvas* RVCanvas) override;
    void SaveMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) override;
    void SaveAdditionalMultiClippingRegion(TRVFMXCanvas* RVCanvas,
        TRVRegionSaveStates& State) override;
    void RestoreMultiClippingRegions(TRVFMXCanvas* RVCanvas, TRVRegionSaveStates& State) override;

    static TRVFMXOutlineTextmetric DefaultOutlineMetrics();

private:
    std::string PenText() const;
    std::string BrushText() const;

    float FFontSize = 10;
    std::map<float, TRVCoord> FWidthBySize;
    std::map<Char, TRVCoord> FCharWidths;
    std::map<TRVFMXCanvas*, Integer> FPPI;
    std::map<TRVFMXCanvas*, fmx::TCanvas*> FCanvases;  // fake handles and real wrappers
    TRVColor FPenColor = rvclBlack;
    TRVCoord FPenWidth = 1;
    TRVPenStyle FPenStyle = rvpsSolid;
    TRVColor FBrushColor = rvclWhite;  // 0 = invisible
    TRVColor FFontColor = rvclBlack;
    std::map<TRVFMXCanvas*, TRVTextAlignOptions> FTextAlign;
    std::map<TRVFMXCanvas*, TRVCoord> FCharExtra;
    std::map<TRVFMXCanvas*, fmx::TFont> FFonts;
    bool FAdvanced = false;
    fmx::TMatrix FTransform;
    Cardinal FNextRgn = 1;
    uintptr_t FNextState = 1;
};

// A number in its shortest form: "10", "10.5", "-0.25".
std::string RVTestNum(double V);
