// List markers: measuring, placing and painting (screen, printer, bitmap).
#include <algorithm>

#include "document/fmxCRVData.h"
#include "document/fmxRVMarker.h"
#include "fmx/Bitmap.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "document/fmxDLines.h"

namespace {

// The level's picture graphic, or null when the level has none.
TRVGraphicFM* LevelGraphic(TRVListLevel* L) {
    // The tests run left to right, so Picture() is reached only for a picture level that holds an
    // object. A null level is accepted, which lets callers pass the result of GetLevelInfo
    // straight in.
    if (!L || L->ListType() != rvlstPicture || !L->HasPictureObject()) return nullptr;
    TRVGraphicFM* gr = L->Picture()->Graphic();
    // An empty graphic counts as none, so such a level measures as zero wide and high and draws
    // nothing.
    return gr && !gr->Empty() ? gr : nullptr;
}

// Marker layout is kept in the justify kind of drawing item, which holds the marker offset and
// DrawOffsY. A null dli fails the cast as well and raises the same error, so callers can use the
// result unchecked.
TRVJustifyDrawLineInfo* MarkerDrawItem(TRVDrawLineInfo* dli) {
    auto* j = dynamic_cast<TRVJustifyDrawLineInfo*>(dli);
    if (!j) throw ERodoVudaError(String(RVErrIncorrectMarkerDrawItem.begin(), RVErrIncorrectMarkerDrawItem.end()));
    return j;
}

}  // namespace

// ALevel must not be null. Bullets take their text from the level, other types from the item's
// DisplayString. The result is a reference, so it must not be kept across a change of that text.
const TRVUnicodeString& TRVMarkerItemInfo::MarkerText(TRVListLevel* ALevel) const {
    return ALevel->ListType() == rvlstUnicodeBullet ? ALevel->FormatStringW() : DisplayString;
}

// Gives -1 for "no image". A counter level steps through the list from its first image: with
// ImageIndex 4 and Counter 3 the result is 4 + 3 - 1 = 6. The sum is made in Int64 so that extreme
// values cannot overflow before the range test.
Integer TRVMarkerItemInfo::GetImageListIndex(TRVListLevel* ALevel) const {
    if (!ALevel) return -1;
    Int64 idx = ALevel->ImageIndex();
    if (ALevel->ListType() == rvlstImageListCounter) idx += static_cast<Int64>(Counter) - 1;
    // Out of the Integer range is out of any image list.
    return idx < -1 || idx > INT32_MAX ? -1 : static_cast<Integer>(idx);
}

// The outputs are ordered Height, then Width, so callers pass h before w. The level's own size is
// converted first, and the image list, if there is one, is asked last.
void TRVMarkerItemInfo::GetImageListImageSize(TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, Integer& Height,
    Integer& Width, TRVListLevel* ALevel, float PixelsPerInch) const {
    Width = RVRoundToInteger(ARVStyle->GetAsDevicePixelsX(ALevel->ImageWidth(), PSaD, PixelsPerInch, 0, false));
    Height = RVRoundToInteger(ARVStyle->GetAsDevicePixelsY(ALevel->ImageHeight(), PSaD, PixelsPerInch, 0, false));
    // A level without a usable size falls back to 16 pixels in that direction.
    if (Width <= 0) Width = 16;
    if (Height <= 0) Height = 16;
    if (ALevel->ImageList())
        ARVStyle->GraphicInterface()->GetImageListSize(ALevel->ImageList(), GetImageListIndex(ALevel),
            RVRoundToInteger(PixelsPerInch), Width, Height);
}

// Measures the marker and then places it around the marker position. The final Width is the room
// taken on the line, including the gap up to the text, not just the glyphs or image. With
// ForMinWidth it returns before MarkerOffset is assigned, so the caller's value stays and Overhang
// and HShift are zero.
void TRVMarkerItemInfo::MeasureMarker(TRVFMXCanvas* Canvas, TCustomRVData* ARVData, TRVCoord& MarkerOffset,
    TRVCoord& HShift, bool RightToLeft, bool ForMinWidth, const TRVScreenAndDevice* PSaD, TRVCoord& DrawOffsY,
    TRVCoord& Overhang, TRVCoord& Descent, TRVCoord& Height, TRVCoord& Width) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    TRVListLevel* L = GetLevelInfo(style);
    DrawOffsY = 0;
    Descent = 0;
    HShift = 0;
    Overhang = 0;
    Height = 0;
    Width = 0;
    // Below this return ARVData and style are used unchecked, which relies on GetLevelInfo giving
    // null when there is no style.
    if (!L) {
        MarkerOffset = 0;
        return;
    }
    const float ppi = ARVData->GetPixelsPerInch();
    TRVGraphicInterface* GI = style->GraphicInterface();
    // A side effect of measuring: the flag follows the level's type at each measurement and keeps
    // its old value when there is no level.
    FShowsText = L->ListType() != rvlstPicture && L->ListType() != rvlstImageList &&
                 L->ListType() != rvlstImageListCounter;
    switch (L->ListType()) {
    case rvlstPicture:
        if (TRVGraphicFM* gr = LevelGraphic(L)) {
            RVGetGraphicHandler()->PrepareGraphic(gr);
            const TRVCoord w = static_cast<TRVCoord>(gr->Width()), h = static_cast<TRVCoord>(gr->Height());
            // Picture pixels are taken as 96 per inch. Without a device a 48 pixel picture at 144
            // ppi becomes 48 * 144 / 96 = 72 wide; with one, the screen-to-device ratio is used
            // instead.
            if (PSaD) {
                Width = RVScreenToDeviceX(*PSaD, w);
                Height = RVScreenToDeviceY(*PSaD, h);
            } else {
                Width = w * ppi / 96.0f;
                Height = h * ppi / 96.0f;
            }
        }
        break;
    case rvlstImageList:
    case rvlstImageListCounter:
        // Without an image list the size stays zero, but the placement below still reserves the
        // gap to the text.
        if (L->ImageList()) {
            Integer w = 0, h = 0;
            GetImageListImageSize(style, PSaD, h, w, L, ppi);
            Width = static_cast<TRVCoord>(w);
            Height = static_cast<TRVCoord>(h);
        }
        break;
    default: {
        // The font and text settings must be on the canvas before TextSize. DrawMarker applies the
        // same spacing, small caps and alignment settings, so a change here has to be repeated
        // there or the drawn text will not fit its measured width.
        L->Font()->ApplyToCanvas(Canvas, GI, PSaD, ppi, static_cast<float>(style->UnitsPixelsPerInch()));
        GI->SetTextCharacterExtra(Canvas, 0);
        GI->SetTextSmallCaps(Canvas, false);
        GI->SetTextAlign(Canvas, TRVTextAlignOptions{rvtaoBaseline});
        const TRVUnicodeString& s = MarkerText(L);
        TRVTextDrawInfo info;
        const fmx::TSizeF sz = GI->TextSize(Canvas, s.data(), static_cast<Integer>(s.size()), false, false, info);
        GI->TextDone(info);
        Width = sz.cx;
        Height = sz.cy;
        TRVFMXTextMetric tm;
        if (GI->GetTextMetrics(Canvas, tm, nullptr)) Descent = tm.tmDescent;
        // Measured as text is: the line metrics in whole twips of the marker font's size.
        const double unitsPerTwip = RVFontUnitsPerTwip(GI->GetFont(Canvas), L->Font()->FontSize());
        if (auto otm = RVAllocLineTextMetrics(Canvas, GI, nullptr, unitsPerTwip)) {
            // The font asks for its typographic metrics.
            if (otm->otmfsSelection & RVUseTypoMetricsFlag) {
                // otmDescent is negative below the baseline. With ascent 15, descent -5, line gap
                // 2 and tmAscent 18, Height is 22, Descent is 5 and DrawOffsY is 18 - 15 - 2 = 1.
                // DrawMarker subtracts DrawOffsY from Y, so the text moves up by 1 and the line
                // gap lies above it.
                Height = otm->otmAscent - otm->otmDescent + otm->otmLineGap;
                Descent = -otm->otmDescent;
                DrawOffsY = tm.tmAscent - otm->otmAscent - otm->otmLineGap;
            }
        }
        break;
    }
    }
    // Placement around the marker position.
    const TRVCoord W = Width;
    // The marker's width is split into the part before the marker position and the part after it.
    // In every alignment the two add up to W; centring takes the remainder by subtraction to keep
    // that true.
    TRVCoord before = 0, after = 0;
    switch (L->MarkerAlignment()) {
    case rvmaRight: before = W; after = 0; break;
    case rvmaCenter: after = W / 2; before = W - after; break;
    default: before = 0; after = W; break;
    }
    // The distance from the marker position to where the first line's text starts. Left indent 48,
    // first indent 0 and marker indent 24 give 24. It can be negative, and then the larger marker
    // part wins in the std::max calls below.
    const TRVCoord G = style->GetAsDevicePixelsX(L->LeftIndent(), PSaD, ppi, 0, false) +
                       style->GetAsDevicePixelsX(L->FirstIndent(), PSaD, ppi, 0, false) -
                       style->GetAsDevicePixelsX(L->MarkerIndent(), PSaD, ppi, 0, false);
    // The part before the marker position does not count towards the minimum width.
    if (ForMinWidth) {
        Width = std::max(after, G);
        return;
    }
    // The text starts at its indent, or after the marker when the marker is too wide for the gap.
    // For a right-aligned marker with W 10 and G 24, Width is 10 + 24 = 34. Left to right the
    // offset is -10; right to left it is 10 and HShift is 10 + 24 - 10 = 24.
    after = std::max(after, G);
    if (RightToLeft) {
        MarkerOffset = before;
        HShift = before + after - W;
    } else {
        MarkerOffset = -before;
        HShift = 0;
    }
    Width = before + after;
    Overhang = MarkerOffset;
}

// Only the width is kept from the measurement. With actual print sizes the marker is measured on
// the device directly. Otherwise it is measured for the screen and scaled afterwards, so 24 at 96
// ppi becomes 24 * 600 / 96 = 150 on a 600 ppi device.
TRVCoord TRVMarkerItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData) {
    if (!ARVData) return 0;
    TRVStyle* style = ARVData->GetRVStyle();
    const bool actual = GetBoolValueEx(rvbpActualPrintSize, style);
    TRVCoord mo = 0, hs = 0, dy = 0, oh = 0, ds = 0, h = 0, w = 0;
    MeasureMarker(RVCanvas, ARVData, mo, hs, ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft, true,
        actual ? sad : nullptr, dy, oh, ds, h, w);
    // A zero screen resolution leaves the width unscaled, which avoids dividing by zero.
    if (sad && !actual && sad->ppixScreen != 0) w = w * sad->ppixDevice / sad->ppixScreen;
    return w;
}

// The formatting step that painting depends on: it stores size, offset and DrawOffsY in the
// drawing item, where DrawMarker reads the last two. It has to run again after a change that
// affects the marker's size or place.
void TRVMarkerItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc, bool Printing) {
    (void)DocWidth;
    // The item's type is checked first, so a wrong one raises the error before any field has
    // changed.
    TRVJustifyDrawLineInfo* j = MarkerDrawItem(dli);
    TRVCoord mo = j->GetMarkerOffset(), dy = 0, oh = 0, h = 0, w = 0;
    const bool rtl = ARVData && ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft;
    MeasureMarker(RVCanvas, ARVData, mo, HShift, rtl, false, sad, dy, oh, Desc, h, w);
    j->SetSize(w, h);
    j->DrawOffsY = dy;
    j->SetMarkerOffset(mo);
    // Formatting for a printer leaves the screen layout kept in the item as it is.
    if (!Printing) {
        FWidth = w;
        FHeight = h;
        FDrawOffsY = dy;
        FDescent = Desc;
        FOverhang = oh;
    } else {
        // Measured on the device: the formatter takes it in document units.
        Desc = RVPrintedDescentToDocument(sad, Desc);
    }
}

// The shared drawing path of Paint, Print and PrintToBitmap. Y comes before X in the parameters. A
// missing level, picture or image ends the call quietly, while a drawing item of the wrong kind
// raises an error.
void TRVMarkerItemInfo::DrawMarker(TRVFMXCanvas* Canvas, Integer State, const TRVScreenAndDevice* PSaD,
    bool Printing, float PixelsPerInch, bool RightToLeft, bool ForMetafile, bool DarkMode, TRVColorMode ColorMode,
    TRVDrawLineInfo* dli, TRVStyle* ARVStyle, TRVCoord Y, TRVCoord X) {
    // Tested before MarkerDrawItem, so a marker outside any list does not need a suitable drawing
    // item.
    if (ListNo < 0 || Level < 0) return;
    TRVListLevel* L = GetLevelInfo(ARVStyle);
    if (!L) return;
    TRVJustifyDrawLineInfo* j = MarkerDrawItem(dli);
    X += j->GetMarkerOffset();
    TRVGraphicInterface* GI = ARVStyle->GraphicInterface();
    switch (L->ListType()) {
    case rvlstPicture: {
        TRVGraphicFM* gr = LevelGraphic(L);
        if (!gr) return;
        const TRVCoord nw = static_cast<TRVCoord>(gr->Width()), nh = static_cast<TRVCoord>(gr->Height());
        TRVCoord tw = nw, th = nh;
        // Printing scales by the device and screen drawing by PixelsPerInch. Printing without
        // device information fits neither branch and keeps the picture's own size.
        if (Printing && PSaD) {
            tw = RVScreenToDeviceX(*PSaD, nw);
            th = RVScreenToDeviceY(*PSaD, nh);
        } else if (!Printing) {
            tw = nw * PixelsPerInch / 96.0f;
            th = nh * PixelsPerInch / 96.0f;
        }
        const fmx::TRectF r = GI->AlignRectToPixel(Canvas, fmx::TRectF{X, Y, X + tw, Y + th});
        if (Printing) {
            RVDrawOrPrintBitmap(Canvas, nullptr, gr, true, GI, true, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        } else if (std::abs(tw - nw) < 0.001f && std::abs(th - nh) < 0.001f) {
            GI->DrawGraphic(Canvas, r.Left, r.Top, gr, true);
        } else {
            GI->StretchDrawGraphic(Canvas, r, gr, true);
        }
        return;
    }
    case rvlstImageList:
    case rvlstImageListCounter: {
        fmx::TCustomImageList* list = L->ImageList();
        const Integer idx = GetImageListIndex(L);
        // An index outside the list, including the -1 for "no image", draws nothing, though the
        // marker keeps its place on the line.
        if (!list || idx < 0 || idx >= list->Count()) return;
        if (Printing) {
            // The bitmap is rendered at the size for the document's unit resolution, and only the
            // target rectangle grows. With 96 units per inch a 16 pixel image on a 600 ppi device
            // covers 16 * 600 / 96 = 100 device pixels.
            Integer w = 0, h = 0;
            const float ppiUnits = static_cast<float>(ARVStyle->UnitsPixelsPerInch());
            GetImageListImageSize(ARVStyle, nullptr, h, w, L, ppiUnits);
            TRVCoord dw = static_cast<TRVCoord>(w), dh = static_cast<TRVCoord>(h);
            if (PSaD) {
                dw = dw * PSaD->ppixDevice / ppiUnits;
                dh = dh * PSaD->ppiyDevice / ppiUnits;
            }
            std::unique_ptr<fmx::TBitmap> bmp = list->Render(idx, w, h);
            if (!bmp) return;
            // The bitmap's ownership passes to the graphic, which has to live until the drawing
            // call below is done.
            std::unique_ptr<TRVRasterGraphicFM> gr = TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
            const fmx::TRectF r = GI->AlignRectToPixel(Canvas, fmx::TRectF{X, Y, X + dw, Y + dh});
            RVDrawOrPrintBitmap(Canvas, nullptr, gr.get(), true, GI, true, r.Left, r.Top, r.Right - r.Left,
                r.Bottom - r.Top);
        } else {
            Integer w = 0, h = 0;
            GetImageListImageSize(ARVStyle, nullptr, h, w, L, PixelsPerInch);
            const fmx::TRectF r = GI->AlignRectToPixel(Canvas, fmx::TRectF{X, Y, X + w, Y + h});
            GI->DrawImageList(Canvas, list, idx, r.Left, r.Top, static_cast<TRVCoord>(w), static_cast<TRVCoord>(h), 0,
                RVRoundToInteger(PixelsPerInch));
        }
        return;
    }
    default: {
        TRVMarkerFont* font = L->Font();
        font->ApplyToCanvas(Canvas, GI, PSaD, PixelsPerInch, static_cast<float>(ARVStyle->UnitsPixelsPerInch()));
        // The colour mode changes only the marker font's colour. A disabled colour chosen below
        // replaces the result and is used as it is.
        TRVColor color = RVApplyColorModeToColor(nullptr, font->Color(), ColorMode, DarkMode);
        if (State & rvidsControlDisabled) {
            const TRVColor disabled = ARVStyle->GetColorProperty(rvscpDisabledFontColor);
            // Zero stands for "no disabled colour", and the marker then keeps its normal one.
            if (disabled != 0) color = disabled;
        }
        GI->SetFontColor(Canvas, color);
        GI->SetTextCharacterExtra(Canvas, 0);
        GI->SetTextSmallCaps(Canvas, false);
        TRVTextAlignOptions align{rvtaoBaseline};
        // This sets the reading order only. The sideways placement for right-to-left paragraphs
        // already came in through the marker offset.
        if (RightToLeft) align.Include(rvtaoRTLReading);
        GI->SetTextAlign(Canvas, align);
        GI->SetBrush(Canvas, TRVColor(0), 0);  // transparent text background
        const TRVUnicodeString& s = MarkerText(L);
        // No box is given: the text is drawn without a background.
        GI->TextOut(Canvas, X, Y - j->DrawOffsY, 0, 0, s.data(), static_cast<Integer>(s.size()), ForMetafile, nullptr);
        return;
    }
    }
}

void TRVMarkerItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    (void)NoMetafiles;
    if (!ARVData || !ARVData->GetRVStyle()) return;
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    // Without root properties the marker is painted in plain colours and not in dark mode.
    const TRVColorMode mode = props && props->UseThemes ? rvcmFMXThemeColor : rvcmColor;
    DrawMarker(RVCanvas, State, nullptr, false, ARVData->GetPixelsPerInch(),
        ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft, ForMetafile, props && props->DarkMode, mode, dli,
        ARVData->GetRVStyle(), Y, X);
}

// The state is passed as 0, so a printed marker does not take the disabled colour. In printing
// mode the resolution passed here affects only text markers; images are scaled from sad.
void TRVMarkerItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, const TRVScreenAndDevice* sad,
    TRVColorMode ColorMode, TCustomRVData* ARVData, TRVDrawLineInfo* dli, bool ForMetafile) {
    if (!ARVData || !ARVData->GetRVStyle()) return;
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    DrawMarker(RVCanvas, 0, sad, true, sad ? static_cast<float>(sad->ppiyScreen) : 96.0f,
        ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft, ForMetafile, props && props->DarkMode, ColorMode, dli,
        ARVData->GetRVStyle(), Y, X);
}

// Turns the item number into a drawing item for the overload below. A number out of range leaves
// dli null, and for a marker with a level that ends in the error of MarkerDrawItem, so DItemNo
// must be valid.
bool TRVMarkerItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, bool Preview, TCustomRVData* ARVData, Integer DItemNo,
    TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, bool DarkMode) {
    (void)Preview; (void)Part;
    TRVDrawLineInfo* dli = nullptr;
    if (TRVDrawLines* lines = ARVData ? ARVData->GetDrawLines() : nullptr;
        lines && DItemNo >= 0 && DItemNo < lines->Count())
        dli = lines->Get(DItemNo);
    return PrintToBitmap(Bkgnd, ARVData, dli, ColorMode, DarkMode);
}

// Draws at the bitmap's origin in screen mode, at the document's unit resolution and without
// device scaling. The result is true even when there is no bitmap, style or canvas to draw with.
bool TRVMarkerItemInfo::PrintToBitmap(fmx::TBitmap* Bkgnd, TCustomRVData* ARVData, TRVDrawLineInfo* dli,
    TRVColorMode ColorMode, bool DarkMode) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!Bkgnd || !style) return true;
    TRVGraphicInterface* GI = style->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> c = GI->InitDrawing(Bkgnd->Canvas(), false);
    if (!c) return true;
    // Drawing ends also when drawing fails.
    try {
        DrawMarker(c.get(), 0, nullptr, false, static_cast<float>(style->UnitsPixelsPerInch()),
            ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft, false, DarkMode, ColorMode, dli, style, 0, 0);
    } catch (...) {
        GI->DoneDrawing(c, false);
        throw;
    }
    GI->DoneDrawing(c, false);
    return true;
}

// The size of the image alone, without the gap that GetWidth includes. A 25 pixel picture at 120
// ppi gives 31.25, rounded to 31. Text markers and levels without an image give 0.
Integer TRVMarkerItemInfo::GetImageWidth(TRVStyle* RVStyle, float PixelsPerInch) {
    TRVListLevel* L = GetLevelInfo(RVStyle);
    if (TRVGraphicFM* gr = LevelGraphic(L)) return RVRoundToInteger(gr->Width() * PixelsPerInch / 96.0f);
    if (L && (L->ListType() == rvlstImageList || L->ListType() == rvlstImageListCounter) && L->ImageList()) {
        Integer w = 0, h = 0;
        GetImageListImageSize(RVStyle, nullptr, h, w, L, PixelsPerInch);
        return w;
    }
    return 0;
}

// Works as GetImageWidth does and must choose its cases the same way, or the two sizes would
// describe different images.
Integer TRVMarkerItemInfo::GetImageHeight(TRVStyle* RVStyle, float PixelsPerInch) {
    TRVListLevel* L = GetLevelInfo(RVStyle);
    if (TRVGraphicFM* gr = LevelGraphic(L)) return RVRoundToInteger(gr->Height() * PixelsPerInch / 96.0f);
    if (L && (L->ListType() == rvlstImageList || L->ListType() == rvlstImageListCounter) && L->ImageList()) {
        Integer w = 0, h = 0;
        GetImageListImageSize(RVStyle, nullptr, h, w, L, PixelsPerInch);
        return h;
    }
    return 0;
}

// Returns the width kept by the last formatting for the screen, so the resolution passed in has no
// effect until the marker is formatted again.
float TRVMarkerItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch;
    return FWidth;
}

float TRVMarkerItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    (void)RVStyle; (void)MinLineWidth; (void)PixelsPerInch;
    return FHeight;
}

// Reduces the state set to its printing flag, which decides whether the item's stored screen
// layout is updated.
void TRVMarkerItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    OnDocWidthChange(DocWidth, dli, RVCanvas, ARVData, sad, HShift, Desc, State.Contains(rvdwcsPrinting));
}
