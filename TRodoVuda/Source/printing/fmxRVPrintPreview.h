// The print preview control: one page of a formatted print component at a chosen zoom on a
// scrollable surface: background, the paper with a drop shadow and a border outside it, the page
// contents clipped to the printable area, optional outlines of the printable area and of the text
// margins. Zoom to the whole page, to the page width or to a percentage; a click toggles 100 %
// and the previous zoom at the clicked point; pinch gestures zoom about the gesture's point.
//
// TCustomRVPrintPreview asks overridable queries for the page; TRVPrintPreview answers them from
// a linked print component and draws the page directly when the printer's canvas is of the
// screen's kind (always on this system), else through a cached page image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "document/fmxRVDocParams.h"
#include "foundation/fmxRVGrIn.h"
#include "layout/fmxRVScroll.h"
#include "printing/fmxPtblRV.h"

class TCustomRVPrintPreview;
namespace fmx {
class TBitmap;
}

enum TRVClickMode : Byte { rvcmNone, rvcmSwitchZoom };
using TRVPixel96Length = Integer;

// The painted area of the preview control.
class TRVPreviewArea : public TCustomRVDocumentArea {
public:
    String ClassName() const override { return u"TRVPreviewArea"; }
    void Paint() override;
};

class TCustomRVPrintPreview : public TRVScroller {
public:
    TCustomRVPrintPreview();
    ~TCustomRVPrintPreview() override;
    String ClassName() const override { return u"TCustomRVPrintPreview"; }

    // Zoom limits: full-page zoom in a tiny window and pinches never reach 0.
    static constexpr float MinZoomPercent = 1, MaxZoomPercent = 1000;

    float SavedZoomPercent = 50;
    rtl::TNotifyEvent OnZoomChanged;

    // ---- properties
    Integer PageNo() const { return FPageNo; }
    void SetPageNo(Integer Value);  // not range-checked; repaints
    float ZoomPercent() const { return FZoomPercent; }
    void SetZoomPercent(float Value);
    TRVZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TRVZoomMode Value);
    TRVClickMode ClickMode() const { return FClickMode; }
    void SetClickMode(TRVClickMode Value);
    TRVColor PageBorderColor = 0xFF0078FFu;
    TRVPixel96Length PageBorderWidth = 2;
    TRVColor ShadowColor = 0xFF696969u;
    TRVPixel96Length ShadowWidth = 4;
    TRVPixel96Length BackgroundMargin = 20;
    bool DarkModeUI = false;
    fmx::TBrush& Fill() { return FFill; }
    void SetFill(const fmx::TBrush& Value) { FFill.Assign(Value); }
    fmx::TStrokeBrush& MarginsStroke() { return FMarginsPen; }
    void SetMarginsStroke(const fmx::TStrokeBrush& Value) { FMarginsPen.Assign(Value); }
    fmx::TStrokeBrush& PrintableAreaStroke() { return FPrintableAreaPen; }
    void SetPrintableAreaStroke(const fmx::TStrokeBrush& Value) { FPrintableAreaPen.Assign(Value); }
    fmx::TCursor ZoomInCursor() const { return FZoomInCursor; }
    void SetZoomInCursor(fmx::TCursor Value);
    fmx::TCursor ZoomOutCursor() const { return FZoomOutCursor; }
    void SetZoomOutCursor(fmx::TCursor Value);
    // Zoomed sizes of the printable area and of the physical page, and the zoomed margins.
    float PageWidth() const { return FPageWidth; }
    float PageHeight() const { return FPageHeight; }
    float PhysPageWidth() const { return FPhysPageWidth; }
    float PhysPageHeight() const { return FPhysPageHeight; }

    // ---- navigation and zoom
    void First();
    void Last();
    void Next();
    void Prev();
    void SetZoom(Integer Percent);
    // Recomputes the zoom from the mode and the client size.
    void UpdateView();
    // The physical page in view coordinates (area coordinates with AreaCoordinates).
    // The physical page, centred in the area (view coordinates unless AreaCoordinates); with a
    // canvas, aligned to its device pixels.
    fmx::TRectF GetPageRect(bool AreaCoordinates = false, TRVFMXCanvas* Canvas = nullptr);
    // Zooms to NewZoom keeping the document point under (X, Y) (client coordinates), where the
    // page's top-left was Origin at OldZoom.
    void ChangeZoomKeepingPoint(const fmx::TPointF& Origin, float X, float Y, float NewZoom, float OldZoom);
    void ZoomAtPoint(float X, float Y, float NewZoom);
    // Paints the control's picture into Rect (area coordinates) of Canvas.
    void PaintPreview(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect);
    TRVGraphicInterface* GraphicInterface() const { return FGraphicInterface.get(); }

    // ---- virtual operations
    virtual void DrawMargins(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo);
    virtual void DrawPrintableArea(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo);
    virtual bool IsDarkMode() { return DarkModeUI; }
    virtual bool CanDrawContents() { return true; }
    virtual void DrawContents(TRVFMXCanvas* Canvas, const fmx::TRectF& R) { (void)Canvas; (void)R; }
    virtual float GetPreview100PercentWidth() { return -1; }
    virtual float GetPreview100PercentHeight() { return -1; }
    virtual fmx::TRectF GetPhysMargins() { return {}; }
    virtual Integer GetPageCount() { return 1; }

    // ---- framework overrides
    void Click() override;
    void MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) override;
    void DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) override;
    // A realignment that may have changed the size of the content area: the view follows
    // (DoContentResize).
    void ViewportPositionChange(const fmx::TPointF& OldViewportPosition, const fmx::TPointF& NewViewportPosition,
        bool ContentSizeChanged) override;
    // After the component was read from a stream: the zoom follows the mode.
    void Loaded() override;
    std::unique_ptr<TCustomRVDocumentArea> CreateDocumentArea() override;

protected:
    float ApplyZoom(float X) const { return X * FZoomPercent / 100; }
    float BM();
    TRVColor UIColor(TRVColor Color, bool Background);
    TRVColor PageColor(TRVColor Color, bool Background);
    void UpdateCursor();
    // When the content area's size changed since the last time: the scroll box realigns and the
    // view is updated with the control's painting suspended (given back also on exceptions).
    void DoContentResize(bool SizeMayHaveChanged);
    void DrawShadow(TRVFMXCanvas* Canvas, const fmx::TRectF& R);
    void DrawPageBorder(TRVFMXCanvas* Canvas, const fmx::TRectF& R);

    Integer FPageNo = 1;
    float FZoomPercent = 100;
    TRVZoomMode FZoomMode = rvzmFullPage;
    float FPageWidth = 0, FPageHeight = 0, FPhysPageWidth = 0, FPhysPageHeight = 0;
    fmx::TRectF FPhysMargins{};
    fmx::TCursor FZoomInCursor = fmx::crDefault, FZoomOutCursor = fmx::crDefault;
    fmx::TStrokeBrush FMarginsPen{fmx::bkNone, 0xFFC0C0C0u};
    fmx::TStrokeBrush FPrintableAreaPen{fmx::bkNone, 0xFFFF0000u};
    TRVClickMode FClickMode = rvcmSwitchZoom;
    fmx::TBrush FFill{fmx::bkSolid, 0xFFA9A9A9u};
    bool FResizing = false;
    float FLastContentWidth = -1, FLastContentHeight = -1;
    float FPanZoomPercent = 100, FPanDistance = 1;
    fmx::TPointF FPanPageRectOrigin;
    fmx::TPointF FClickPoint;
    std::unique_ptr<TRVGraphicInterface> FGraphicInterface;
};

class TRVPrintPreview : public TCustomRVPrintPreview {
public:
    TRVPrintPreview();
    ~TRVPrintPreview() override;
    String ClassName() const override { return u"TRVPrintPreview"; }

    TCustomRVPrint* RVPrint() const { return FRVPrint; }
    void SetRVPrint(TCustomRVPrint* Value);

    bool IsDarkMode() override;
    bool CanDrawContents() override;
    void DrawContents(TRVFMXCanvas* Canvas, const fmx::TRectF& R) override;
    float GetPreview100PercentWidth() override;
    float GetPreview100PercentHeight() override;
    fmx::TRectF GetPhysMargins() override;
    Integer GetPageCount() override;
    void DrawMargins(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo) override;

    // Brings the cached page image up to date for page APageNo drawn into R (kept while the
    // page, the formatting and the rectangle's size are the same; a rectangle that rounds to no
    // width or height caches nothing).
    void UpdatePageImage(Integer APageNo, const fmx::TRectF& R);
    fmx::TBitmap* PageImage() const { return FPageImage.get(); }
    // How many page images were drawn so far (each rebuild counts).
    Integer PageImagesMade = 0;
    // Whether the printer's canvas is of another kind than the screen's (the image path); tests
    // may force it.
    std::function<bool()> PrinterCanvasDiffers;

private:
    TCustomRVPrint* FRVPrint = nullptr;
    Integer FStoredPageNo = -1;
    fmx::TRectF FStoredRect{};
    Integer FStoredDocID = -1;
    std::uint64_t FStoredGeneration = 0;
    std::unique_ptr<fmx::TBitmap> FPageImage;
};
