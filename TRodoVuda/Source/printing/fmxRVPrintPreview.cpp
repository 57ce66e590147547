// The print preview control: zoom, page rectangle, painting, click and pinch zoom, the cached
// page image.
#include "printing/fmxRVPrintPreview.h"

#include <algorithm>
#include <cmath>

#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "style/fmxRVStyle.h"

namespace {

// An absolute difference, used for zoom percents and for control and image sizes alike: 100 and
// 100.0005 count as equal.
constexpr float ZoomTolerance = 0.001f;

bool Near(float A, float B) { return std::fabs(A - B) <= ZoomTolerance; }

float ClampZoom(float Z) {
    // NaN (a 0 x 0 page) and anything outside the limits end at a limit.
    if (!(Z >= TCustomRVPrintPreview::MinZoomPercent)) return TCustomRVPrintPreview::MinZoomPercent;
    return std::min(Z, TCustomRVPrintPreview::MaxZoomPercent);
}

}  // namespace

// ---------------------------------------------------------------- TRVPreviewArea

void TRVPreviewArea::Paint() {
    auto* preview = dynamic_cast<TCustomRVPrintPreview*>(FRVControl);
    fmx::TCanvas* canvas = Canvas();
    if (!preview || !canvas) return;
    TRVGraphicInterface* gi = preview->GraphicInterface();
    if (!gi) return;
    // Each successful InitDrawing needs a DoneDrawing with the same flag, so the catch block ends
    // the drawing too before the exception travels on.
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(canvas, true);
    if (!rv) return;
    try {
        preview->PaintPreview(rv.get(), fmx::TRectF{0, 0, Width(), Height()});
    } catch (...) {
        gi->DoneDrawing(rv, true);
        throw;
    }
    gi->DoneDrawing(rv, true);
}

// ---------------------------------------------------------------- TCustomRVPrintPreview

TCustomRVPrintPreview::TCustomRVPrintPreview() {
    FGraphicInterface = RVGetGraphicInterfaceFactory()->CreateTextGraphicInterface();
    SetBounds(Left(), Top(), 100, 100);
    FScrollFactor = 10;
    DocumentArea();  // the preview's own area (see TRVScroller)
}

TCustomRVPrintPreview::~TCustomRVPrintPreview() = default;

// Supplies the area whose Paint calls back into PaintPreview; the area finds the preview through
// FRVControl.
std::unique_ptr<TCustomRVDocumentArea> TCustomRVPrintPreview::CreateDocumentArea() {
    return std::make_unique<TRVPreviewArea>();
}

// BackgroundMargin is given at 96 dpi and converted to the control's units here. Callers count it
// twice per direction, once for each side of the page.
float TCustomRVPrintPreview::BM() { return RVPixel96ToControl(this, static_cast<TRVCoord>(BackgroundMargin)); }

// Colours of the surroundings (background, shadow, outlines) follow DarkModeUI, while PageColor
// follows IsDarkMode. A derived preview can therefore show a light page in a dark window, or the
// reverse.
TRVColor TCustomRVPrintPreview::UIColor(TRVColor Color, bool Background) {
    return Background ? RVApplyColorModeToBackColor(this, Color, rvcmFMXThemeColor, DarkModeUI)
                      : RVApplyColorModeToColor(this, Color, rvcmFMXThemeColor, DarkModeUI);
}

TRVColor TCustomRVPrintPreview::PageColor(TRVColor Color, bool Background) {
    const bool dark = IsDarkMode();
    return Background ? RVApplyColorModeToBackColor(this, Color, rvcmFMXThemeColor, dark)
                      : RVApplyColorModeToColor(this, Color, rvcmFMXThemeColor, dark);
}

// Stores the number as given. Next and Prev check the bounds themselves before they call this.
void TCustomRVPrintPreview::SetPageNo(Integer Value) {
    FPageNo = Value;
    DocumentArea()->Repaint();
}

void TCustomRVPrintPreview::First() { SetPageNo(1); }

void TCustomRVPrintPreview::Last() {
    // The page count is asked for only when there are contents to draw; until then the call does
    // nothing.
    if (CanDrawContents()) SetPageNo(GetPageCount());
}

void TCustomRVPrintPreview::Next() {
    if (CanDrawContents() && FPageNo < GetPageCount()) SetPageNo(FPageNo + 1);
}

void TCustomRVPrintPreview::Prev() {
    if (FPageNo > 1) SetPageNo(FPageNo - 1);
}

void TCustomRVPrintPreview::SetZoom(Integer Percent) {
    // The mode is set first because SetZoomPercent reads it when it sizes the scroll area. A fit
    // mode left in place would also replace this percent at the next UpdateView.
    FZoomMode = rvzmCustom;
    SetZoomPercent(static_cast<float>(Percent));
}

void TCustomRVPrintPreview::SetZoomMode(TRVZoomMode Value) {
    FZoomMode = Value;
    UpdateView();
}

void TCustomRVPrintPreview::SetClickMode(TRVClickMode Value) {
    FClickMode = Value;
    UpdateCursor();
}

void TCustomRVPrintPreview::SetZoomInCursor(fmx::TCursor Value) {
    FZoomInCursor = Value;
    UpdateCursor();
}

void TCustomRVPrintPreview::SetZoomOutCursor(fmx::TCursor Value) {
    FZoomOutCursor = Value;
    UpdateCursor();
}

// Every zoom change ends here: the value is limited, the page sizes and scroll area are derived
// from it, then the page is repainted and the cursor chosen. An unchanged value still goes through
// all of this, which UpdateView relies on to refresh the layout when only the page or the window
// has changed.
void TCustomRVPrintPreview::SetZoomPercent(float Value) {
    Value = ClampZoom(Value);
    const bool changed = !Near(FZoomPercent, Value);
    // Remembers the zoom that a later click returns to: going from 150 to 100 saves 150. This must
    // happen before FZoomPercent is overwritten.
    if (Value == 100 && FZoomPercent != 100) SavedZoomPercent = FZoomPercent;
    FZoomPercent = Value;
    // A token size for when there is no page, or when the page is fitted whole and needs no
    // scrolling; the maximums below raise it to the window's size where they apply.
    float cw = 10, ch = 10;
    if (CanDrawContents()) {
        const fmx::TRectF m = GetPhysMargins();
        const float w100 = GetPreview100PercentWidth(), h100 = GetPreview100PercentHeight();
        // FPageWidth and FPageHeight measure the printable part, while the FPhys sizes add the
        // margins and give the whole paper. All are scaled from the 100 percent sizes and not from
        // the previous zoom, so repeated changes do not add up rounding errors.
        FPageWidth = ApplyZoom(w100);
        FPageHeight = ApplyZoom(h100);
        FPhysPageWidth = ApplyZoom(w100 + m.Left + m.Right);
        FPhysPageHeight = ApplyZoom(h100 + m.Top + m.Bottom);
        FPhysMargins = fmx::TRectF{ApplyZoom(m.Left), ApplyZoom(m.Top), ApplyZoom(m.Right), ApplyZoom(m.Bottom)};
        if (FZoomMode != rvzmFullPage) {
            cw = FPhysPageWidth + 2 * BM();
            ch = FPhysPageHeight + 2 * BM();
        }
    }
    fmx::TScrollBar* vbar = VScrollBar();
    fmx::TScrollBar* hbar = HScrollBar();
    // Except in page-width mode, the area is at least as wide as the window without its vertical
    // bar. A page needing 300 in a client width of 480 beside a bar of 20 gets an area of 500, in
    // which GetPageRect can centre it.
    if (FZoomMode != rvzmPageWidth)
        cw = std::max(cw, ClientWidth() + (vbar && vbar->Visible() ? ScrollBarThickness() : 0));
    ch = std::max(ch, ClientHeight() + (hbar && hbar->Visible() ? ScrollBarThickness() : 0));
    UpdateScrollBars(cw, ch, true, false);
    // A page that fits in the window at the old and the new zoom leaves the scroll area as it
    // was, so nothing else asks for the page to be drawn again at its new size.
    DocumentArea()->Repaint();
    UpdateCursor();
    // Raised last, so a handler sees the new sizes and scroll range, and only when the zoom moved
    // by more than the tolerance.
    if (changed && OnZoomChanged) OnZoomChanged(this);
}

// Turns the zoom mode into a percent for the present window and page, and lets SetZoomPercent
// apply it. Call it after anything that changes the page, the mode or the window size.
void TCustomRVPrintPreview::UpdateView() {
    if (!CanDrawContents()) {
        SetZoomPercent(FZoomPercent);
        return;
    }
    const fmx::TRectF m = GetPhysMargins();
    const float w = GetPreview100PercentWidth() + m.Left + m.Right;
    const float h = GetPreview100PercentHeight() + m.Top + m.Bottom;
    fmx::TScrollBar* vbar = VScrollBar();
    fmx::TScrollBar* hbar = HScrollBar();
    // The room of a visible scroll bar is added back to the client size, so that the fit is
    // computed from the whole window and does not depend on which bars the previous zoom left
    // showing.
    const float vw = vbar && vbar->Visible() ? ScrollBarThickness() : 0;
    const float hh = hbar && hbar->Visible() ? ScrollBarThickness() : 0;
    switch (FZoomMode) {
    case rvzmFullPage: {
        // Written as negated comparisons so that NaN is caught along with zero and negative sizes;
        // the current percent is then applied again instead of dividing by such a size.
        if (!(w > 0) || !(h > 0)) {
            SetZoomPercent(FZoomPercent);
            return;
        }
        const float zw = (ClientWidth() + vw - 2 * BM()) * 100 / w;
        const float zh = (ClientHeight() + hh - 2 * BM()) * 100 / h;
        // The smaller fit keeps the whole page in view, and one percent less leaves some slack: 50
        // by width and 40 by height give 39.
        SetZoomPercent(std::min(zw, zh) - 1);
        break;
    }
    case rvzmPageWidth: {
        if (!(w > 0)) {
            SetZoomPercent(FZoomPercent);
            return;
        }
        const float cw = ClientWidth() + vw, ch = ClientHeight() + hh;
        // With a page 800 wide, a window of 820 and margins of 10, this gives 100. If the page is
        // then too tall and the bar takes 16, the second formula gives (820 - 16 - 20) * 100 / 800
        // = 98.
        float z = (cw - 2 * BM()) * 100 / w;
        // The page will need vertical scrolling: the vertical bar takes its room.
        if (ShowScrollBars() && h * z / 100 > ch) z = (cw - ScrollBarThickness() - 2 * BM()) * 100 / w;
        SetZoomPercent(z);
        break;
    }
    default: SetZoomPercent(FZoomPercent);
    }
}

// Centres the paper, margins included, in the larger of the window and the scroll area. Painting
// uses area coordinates; mouse and gesture code uses window coordinates, which have the scroll
// position taken off. For an area of 1000 and paper of 600 the left edge is 200, or 50 when
// scrolled by 150.
fmx::TRectF TCustomRVPrintPreview::GetPageRect(bool AreaCoordinates, TRVFMXCanvas* Canvas) {
    const float aw = std::max(ClientWidth(), AreaWidth());
    const float ah = std::max(ClientHeight(), AreaHeight());
    fmx::TRectF r;
    r.Left = (aw - FPhysPageWidth) / 2;
    r.Top = (ah - FPhysPageHeight) / 2;
    r.Right = r.Left + FPhysPageWidth;
    r.Bottom = r.Top + FPhysPageHeight;
    if (!AreaCoordinates) {
        const float dx = HScrollPos(), dy = VScrollPos();
        r = fmx::TRectF{r.Left - dx, r.Top - dy, r.Right - dx, r.Bottom - dy};
    }
    if (Canvas) r = FGraphicInterface->AlignRectToPixel(Canvas, r);
    return r;
}

// Zooms so that the spot of the page under window point (X, Y) stays there. Origin is the page's
// top left corner in window coordinates at OldZoom; the two must belong together, or the point
// drifts.
void TCustomRVPrintPreview::ChangeZoomKeepingPoint(const fmx::TPointF& Origin, float X, float Y, float NewZoom,
    float OldZoom) {
    // Limited before the ratio is taken, so that the scroll position is computed with the zoom
    // that SetZoomPercent will really set.
    NewZoom = ClampZoom(NewZoom);
    if (Near(NewZoom, OldZoom) || !(OldZoom > 0)) return;
    FZoomMode = rvzmCustom;
    SetZoomPercent(NewZoom);
    // Read again after the zoom, because the page has a new size and place. Adding the scroll
    // position back gives area coordinates, which is what scroll positions are measured in.
    fmx::TRectF r = GetPageRect(false);
    const float dx = HScrollPos(), dy = VScrollPos();
    r = fmx::TRectF{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    // The distance from the page corner grows with the zoom. With Origin.X 50, X 150 and a zoom
    // from 100 to 200, the distance goes from 100 to 200; if the new left edge is 20, the point
    // lies at 220 and a scroll of 70 brings it back to 150.
    const float h = std::round(r.Left - X + NewZoom * (X - Origin.X) / OldZoom);
    const float v = std::round(r.Top - Y + NewZoom * (Y - Origin.Y) / OldZoom);
    SetHScrollPos(h);
    SetVScrollPos(v);
}

void TCustomRVPrintPreview::ZoomAtPoint(float X, float Y, float NewZoom) {
    const fmx::TRectF r = GetPageRect(false);
    ChangeZoomKeepingPoint(fmx::TPointF{r.Left, r.Top}, X, Y, NewZoom, FZoomPercent);
}

void TCustomRVPrintPreview::UpdateCursor() {
    if (FClickMode == rvcmNone) {
        SetCursor(fmx::crDefault);
        return;
    }
    // The same choice as in Click, so the cursor announces what the next click does: at 150 the
    // target is 100 and the zoom-out cursor shows; at 100 with 150 saved, the zoom-in cursor does.
    // Equal values give the zoom-out cursor.
    const float target = FZoomPercent == 100 ? SavedZoomPercent : 100;
    SetCursor(target > FZoomPercent ? FZoomInCursor : FZoomOutCursor);
}

void TCustomRVPrintPreview::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
    // Click receives no coordinates, so the point it zooms at is kept from here.
    FClickPoint = fmx::TPointF{X, Y};
    TRVScroller::MouseDown(Button, Shift, X, Y);
}

void TCustomRVPrintPreview::Click() {
    TRVScroller::Click();
    if (FClickMode != rvcmSwitchZoom) return;
    ZoomAtPoint(FClickPoint.X, FClickPoint.Y, FZoomPercent == 100 ? SavedZoomPercent : 100);
}

void TCustomRVPrintPreview::DoGesture(const fmx::TGestureEventInfo& EventInfo, bool& Handled) {
    if (EventInfo.GestureID != fmx::igiZoom) {
        TRVScroller::DoGesture(EventInfo, Handled);
        return;
    }
    // In the other click modes a pinch is neither acted on nor marked as handled.
    if (FClickMode != rvcmSwitchZoom) return;
    Handled = true;
    // At least 1, because the distance stored at the start of the gesture later serves as a
    // divisor.
    const float distance = std::max(static_cast<float>(EventInfo.Distance), 1.0f);
    if (EventInfo.Flags.Contains(fmx::gfBegin)) {
        // The begin event only records the starting state. Later events are computed from it and
        // not from one another, so rounding to whole percents does not build up during a long
        // pinch.
        FPanPoint = EventInfo.Location;
        FPanDistance = distance;
        FPanZoomPercent = FZoomPercent;
        const fmx::TRectF r = GetPageRect(false);
        FPanPageRectOrigin = fmx::TPointF{r.Left, r.Top};
        FPanVPos = VScrollPos();
        FPanHPos = HScrollPos();
        return;
    }
    // Starting at 80 percent with the fingers 100 apart, a distance of 150 gives 120 percent.
    const float newZoom = std::round(FPanZoomPercent * distance / FPanDistance);
    ChangeZoomKeepingPoint(FPanPageRectOrigin, FPanPoint.X, FPanPoint.Y, newZoom, FPanZoomPercent);
}

void TCustomRVPrintPreview::ViewportPositionChange(const fmx::TPointF& OldViewportPosition,
    const fmx::TPointF& NewViewportPosition, bool ContentSizeChanged) {
    TRVScroller::ViewportPositionChange(OldViewportPosition, NewViewportPosition, ContentSizeChanged);
    DoContentResize(ContentSizeChanged);
}

void TCustomRVPrintPreview::Loaded() {
    TRVScroller::Loaded();
    UpdateView();
}

void TCustomRVPrintPreview::DoContentResize(bool SizeMayHaveChanged) {
    // UpdateView can show or hide scroll bars, which may change the viewport and lead back here;
    // FResizing stops that recursion.
    if (FResizing || !SizeMayHaveChanged) return;
    if (Near(ClientWidth(), FLastContentWidth) && Near(ClientHeight(), FLastContentHeight)) return;
    FResizing = true;
    BeginUpdate();
    try {
        Realign();
        UpdateView();
    } catch (...) {
        // The flag must be cleared on failure too, or every later resize would be ignored.
        EndUpdate();
        FResizing = false;
        throw;
    }
    // Taken after UpdateView, since the bars it shows or hides alter the client size. The size
    // before it would make the next notification look like another resize.
    FLastContentWidth = ClientWidth();
    FLastContentHeight = ClientHeight();
    EndUpdate();
    FResizing = false;
}

void TCustomRVPrintPreview::DrawShadow(TRVFMXCanvas* Canvas, const fmx::TRectF& R) {
    if (ShadowWidth < 1) return;
    const float s = RVPixel96ToControl(this, static_cast<TRVCoord>(ShadowWidth));
    TRVGraphicInterface* gi = FGraphicInterface.get();
    gi->SetPen(Canvas, rvclNone, 0, rvpsClear);
    gi->SetBrush(Canvas, UIColor(ShadowColor, false), 255);
    // A full rectangle shifted right and down. PaintPreview fills the paper over it afterwards, so
    // only the strips at the right and bottom stay visible.
    gi->FillRect(Canvas, fmx::TRectF{R.Left + s, R.Top + s, R.Right + s, R.Bottom + s});
}

void TCustomRVPrintPreview::DrawPageBorder(TRVFMXCanvas* Canvas, const fmx::TRectF& R) {
    // A colour of 0 or a width of 0 turns the border off.
    if (PageBorderColor == 0 || PageBorderWidth == 0) return;
    const float w = RVPixel96ToControl(this, static_cast<TRVCoord>(PageBorderWidth));
    TRVGraphicInterface* gi = FGraphicInterface.get();
    gi->SetBrush(Canvas, rvclNone, 255);
    gi->SetPen(Canvas, UIColor(PageBorderColor, false), w, rvpsSolid);
    // Grown by half the stroke: the border lies outside the paper.
    gi->Rectangle(Canvas, R.Left - w / 2, R.Top - w / 2, R.Right + w / 2, R.Bottom + w / 2);
}

void TCustomRVPrintPreview::DrawPrintableArea(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo) {
    (void)APageNo;
    TRVGraphicInterface* gi = FGraphicInterface.get();
    const float w = FPrintableAreaPen.Thickness();
    gi->SetBrush(Canvas, rvclNone, 255);
    gi->SetPen(Canvas, UIColor(FPrintableAreaPen.Color(), false), w, rvpsSolid);
    // The outline lies outside the area: grown by half the stroke unless the canvas draws its
    // strokes inside the frame already.
    const fmx::TRectF a = gi->AlignRectToPixel(Canvas, R);
    const float g = Canvas && Canvas->IsInsideFrame() ? 0 : w / 2;
    // With a thickness of 2, a left edge at 100 is drawn along 99, and the stroke covers 98 to
    // 100.
    gi->Rectangle(Canvas, a.Left - g, a.Top - g, a.Right + g, a.Bottom + g);
}

// Only sets the brush and pen; a derived class calls this first and then draws its outline with
// them.
void TCustomRVPrintPreview::DrawMargins(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo) {
    (void)R; (void)APageNo;
    TRVGraphicInterface* gi = FGraphicInterface.get();
    gi->SetBrush(Canvas, rvclNone, 255);
    gi->SetPen(Canvas, UIColor(FMarginsPen.Color(), false), FMarginsPen.Thickness(), rvpsSolid);
}

// Paints from back to front: background, shadow, paper, page contents, then border and outlines.
// Each step covers part of the one before, so the order matters.
void TCustomRVPrintPreview::PaintPreview(TRVFMXCanvas* Canvas, const fmx::TRectF& Rect) {
    TRVGraphicInterface* gi = FGraphicInterface.get();
    // Works on a copy of FFill, so adapting the colours to the colour mode leaves the control's
    // own fill unchanged.
    fmx::TBrush back(fmx::bkSolid, 0xFFA9A9A9u);
    back.Assign(FFill);
    if (back.Kind() == fmx::bkGradient)
        for (fmx::TGradientPoint& p : back.Gradient().Points) p.Color = UIColor(p.Color, true);
    else
        back.SetColor(UIColor(FFill.Color(), true));
    gi->SetPen(Canvas, rvclNone, 0, rvpsClear);
    gi->SetBrush(Canvas, &back, 255);
    gi->FillRect(Canvas, Rect);
    if (!CanDrawContents()) return;
    const fmx::TRectF p = GetPageRect(true, Canvas);
    // The printable part of the paper: the page rectangle moved in by the scaled left and top
    // margins.
    const fmx::TRectF r{p.Left + FPhysMargins.Left, p.Top + FPhysMargins.Top, p.Left + FPhysMargins.Left + FPageWidth,
        p.Top + FPhysMargins.Top + FPageHeight};
    DrawShadow(Canvas, p);
    gi->SetPen(Canvas, rvclNone, 0, rvpsClear);
    gi->SetBrush(Canvas, PageColor(0xFFFFFFFFu, true), 255);
    gi->FillRect(Canvas, p);
    gi->SetBrush(Canvas, rvclNone, 255);
    TRVRegionSaveState clip;
    // Keeps the contents within the printable part. The clip is restored on failure as well, and
    // before the border and outlines, which lie partly or wholly outside it.
    gi->IntersectClipRectEx(Canvas, r.Left, r.Top, r.Right, r.Bottom, clip);
    try {
        DrawContents(Canvas, r);
    } catch (...) {
        gi->RestoreClippingRegion(Canvas, clip);
        throw;
    }
    gi->RestoreClippingRegion(Canvas, clip);
    DrawPageBorder(Canvas, p);
    if (FPrintableAreaPen.Kind() != fmx::bkNone) DrawPrintableArea(Canvas, r, FPageNo);
    if (FMarginsPen.Kind() != fmx::bkNone) DrawMargins(Canvas, r, FPageNo);
}

// ---------------------------------------------------------------- TRVPrintPreview

TRVPrintPreview::TRVPrintPreview() = default;

TRVPrintPreview::~TRVPrintPreview() = default;

void TRVPrintPreview::SetRVPrint(TCustomRVPrint* Value) {
    FRVPrint = Value;
    // The cached image shows the former component's page, so it is dropped before UpdateView works
    // out sizes for the new one.
    FPageImage.reset();
    UpdateView();
}

bool TRVPrintPreview::IsDarkMode() { return FRVPrint ? FRVPrint->DarkMode() : DarkModeUI; }

// The gate for zooming, page changes and painting: a component must be assigned, formatted and
// have its destination ready.
bool TRVPrintPreview::CanDrawContents() { return FRVPrint && FRVPrint->Ready && FRVPrint->IsDestinationReady(); }

float TRVPrintPreview::GetPreview100PercentWidth() {
    return FRVPrint ? FRVPrint->Preview100PercentWidth(static_cast<TRVCoord>(RVGetControlPPI(this))) : -1;
}

float TRVPrintPreview::GetPreview100PercentHeight() {
    return FRVPrint ? FRVPrint->Preview100PercentHeight(static_cast<TRVCoord>(RVGetControlPPI(this))) : -1;
}

fmx::TRectF TRVPrintPreview::GetPhysMargins() {
    fmx::TRectF m{};
    if (FRVPrint) FRVPrint->GetMinimalMargins(m, true);
    return m;
}

Integer TRVPrintPreview::GetPageCount() { return FRVPrint ? FRVPrint->PagesCount() : 1; }

void TRVPrintPreview::DrawMargins(TRVFMXCanvas* Canvas, const fmx::TRectF& R, Integer APageNo) {
    // The inherited method sets the pen that DrawMarginsRect then draws with.
    TCustomRVPrintPreview::DrawMargins(Canvas, R, APageNo);
    if (FRVPrint) FRVPrint->DrawMarginsRect(Canvas, R, APageNo);
}

void TRVPrintPreview::DrawContents(TRVFMXCanvas* Canvas, const fmx::TRectF& R) {
    if (!FRVPrint) return;
    // The page comes from the printer the component formatted for: the virtual printer, or the
    // platform's (nothing to show when that is gone).
    auto* vp = dynamic_cast<TRVPrint*>(FRVPrint);
    if (!(vp && vp->VirtualPrinter.Active) && !TRVPrint::GetPrinter()) return;
    // When the hook is set and answers true, the page is drawn into a bitmap and copied from
    // there; otherwise it is drawn straight onto the preview's canvas.
    if (PrinterCanvasDiffers && PrinterCanvasDiffers()) {
        UpdatePageImage(FPageNo, R);
        if (!FPageImage) return;
        // The target takes the bitmap's own whole-pixel size instead of R's fractional one, so the
        // image is copied without stretching.
        if (fmx::TCanvas* c = FGraphicInterface->GetCanvas(Canvas))
            c->DrawBitmap(*FPageImage,
                fmx::TRectF{0, 0, static_cast<float>(FPageImage->Width()), static_cast<float>(FPageImage->Height())},
                fmx::TRectF{R.Left, R.Top, R.Left + FPageImage->Width(), R.Top + FPageImage->Height()}, 1, true);
        return;
    }
    FRVPrint->DrawPreview(FPageNo, Canvas, R);
}

// Keeps one page image and draws it anew when the page, the component's formatting or the pixel
// size differs from the stored values. Scrolling alone does not cause that, since the compared
// rectangle starts at 0, 0.
void TRVPrintPreview::UpdatePageImage(Integer APageNo, const fmx::TRectF& R) {
    const Integer docID = FRVPrint ? FRVPrint->FormattingID : -1;
    const std::uint64_t generation = FRVPrint ? FRVPrint->FormattingGeneration : 0;
    // The image is kept in whole pixels and compared as such: a rectangle of a fractional size
    // (any zoom but a few) would otherwise never match the stored one.
    const Integer aw = std::max<Integer>(0, static_cast<Integer>(std::lround(R.Right - R.Left)));
    const Integer ah = std::max<Integer>(0, static_cast<Integer>(std::lround(R.Bottom - R.Top)));
    const fmx::TRectF r0{0, 0, static_cast<float>(aw), static_cast<float>(ah)};
    if (FPageImage && FStoredPageNo == APageNo && FStoredDocID == docID && FStoredGeneration == generation &&
        Near(FStoredRect.Left, r0.Left) && Near(FStoredRect.Top, r0.Top) && Near(FStoredRect.Right, r0.Right) &&
        Near(FStoredRect.Bottom, r0.Bottom))
        return;
    // Dropped before drawing starts, so a failure leaves no image behind and the next call tries
    // again whatever the stored values say.
    FPageImage.reset();
    if (!FRVPrint) return;
    if (aw > 0 && ah > 0) {
        auto image = std::make_unique<fmx::TBitmap>(aw, ah);
        std::unique_ptr<TRVFMXCanvas> rv = FGraphicInterface->InitDrawing(image->Canvas(), false);
        if (rv) {
            try {
                FRVPrint->DrawPreview(APageNo, rv.get(), r0);
            } catch (...) {
                FGraphicInterface->DoneDrawing(rv, false);
                throw;
            }
            FGraphicInterface->DoneDrawing(rv, false);
            FPageImage = std::move(image);
            // Counts images really drawn; a call answered by the stored image does not add to it.
            ++PageImagesMade;
        }
    }
    FStoredRect = r0;
    FStoredDocID = docID;
    FStoredGeneration = generation;
    FStoredPageNo = APageNo;
}
