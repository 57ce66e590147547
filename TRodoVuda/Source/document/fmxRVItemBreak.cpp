// Break items (horizontal lines): size, painting, printing, RVF record and export; the 3D frame.
#include <algorithm>
#include <cmath>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVItemBreaks.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxDLines.h"
#include "style/fmxRVHtmlSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVUtilsFM.h"

namespace {


// Falls back to black when there is no document, no style or an empty list of text styles.
// BaseColor uses it for a line without a colour of its own, and PaintFullWidth uses it for the
// mark under a hidden break.
TRVColor TextStyle0Color(TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || style->TextStyles()->Count() == 0) return rvclBlack;
    return style->TextStyles()->GetItem(0)->Color();
}

bool HiddenOrParent(TCustomRVData* ARVData, const TRVNonTextItemInfo* Item, bool HiddenParent) {
    (void)ARVData;
    // A break counts as hidden when either it or its container is hidden. SaveRTF relies on this
    // to wrap the line in a hidden group.
    return HiddenParent || Item->Hidden;
}

}  // namespace

// ---------------------------------------------------------------- 3D frame

void RVDraw3DFrame(TRVFMXCanvas* RVCanvas, const fmx::TRectF& Rect, TRVColor DarkColor, TRVCoord Width,
    TRVColor LightColor, TRVGraphicInterface* GI) {
    if (!GI) return;
    if (Width <= 0) Width = 1;
    // A frame lower than its own thickness gets only its dark edges. For example, a height of 2
    // with Width 3 leaves no room for the light ones. The epsilon keeps rounding noise from
    // rejecting an exact fit.
    const bool tallEnough = Rect.Bottom - Rect.Top + RVCoordEps >= Width;
    // Thin frames are drawn as two polylines. The half pixel inset puts a one pixel pen in the
    // middle of the edge pixels: for a Rect from 0 to 10 the strokes run at 0.5 and 9.5.
    if (Width <= 1 + RVCoordEps) {
        GI->SetPen(RVCanvas, DarkColor, Width, rvpsSolid);
        GI->Polyline(RVCanvas, {{Rect.Left + 0.5f, Rect.Bottom - 0.5f}, {Rect.Left + 0.5f, Rect.Top + 0.5f},
                                   {Rect.Right - 0.5f, Rect.Top + 0.5f}});
        // The light edges are drawn second, so they cover the dark ones at the two corners they
        // share, top right and bottom left.
        if (tallEnough) {
            GI->SetPen(RVCanvas, LightColor, Width, rvpsSolid);
            GI->Polyline(RVCanvas, {{Rect.Right - 0.5f, Rect.Top + 0.5f}, {Rect.Right - 0.5f, Rect.Bottom - 0.5f},
                                       {Rect.Left + 0.5f, Rect.Bottom - 0.5f}});
        }
        return;
    }
    // Thick frames are filled shapes. The light bands are plain rectangles and must come first,
    // because the dark polygon is laid over their ends to form the slanted joints.
    if (tallEnough) {
        GI->FillColorRect(RVCanvas, fmx::TRectF{Rect.Left, Rect.Bottom - Width, Rect.Right, Rect.Bottom}, LightColor);
        GI->FillColorRect(RVCanvas, fmx::TRectF{Rect.Right - Width, Rect.Top, Rect.Right, Rect.Bottom}, LightColor);
    }
    // The clear pen keeps the polygon from getting an outline, which would make the dark edges
    // thicker than the light ones.
    GI->SetPen(RVCanvas, DarkColor, 1, rvpsClear);
    GI->SetBrush(RVCanvas, DarkColor, 255);
    // With Rect 0,0 to 100,20 and Width 4 the corners are (0,20), (0,0), (100,0), (96,4), (4,4)
    // and (4,16). The sides from (100,0) to (96,4) and from (4,16) to (0,20) are the diagonals
    // where dark meets light.
    GI->Polygon(RVCanvas, {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top},
                              {Rect.Right - Width, Rect.Top + Width}, {Rect.Left + Width, Rect.Top + Width},
                              {Rect.Left + Width, Rect.Bottom - Width}});
}

// ---------------------------------------------------------------- construction

TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* ARVData) : TRVFullLineItemInfo(ARVData) { StyleNo = rvsBreak; }

// Delegates to the short constructor, which sets StyleNo to rvsBreak. ALineWidth is a length in
// the units of the document's style, not in pixels.
TRVBreakItemInfo::TRVBreakItemInfo(TCustomRVData* ARVData, TRVStyleLength ALineWidth, TRVBreakStyle AStyle,
    TRVColor AColor)
    : TRVBreakItemInfo(ARVData) {
    LineWidth = ALineWidth;
    Style = AStyle;
    Color = AColor;
}

bool TRVBreakItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpIgnorePara: case rvbpSavesHintToHTML: return true;
    default: return TRVFullLineItemInfo::GetBoolValue(Prop);
    }
}

bool TRVBreakItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    switch (Prop) {
    case rvbpPrintToBMP: return false;
    case rvbpActualPrintSize: return true;
    default: return TRVFullLineItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

// The line's own fields are copied only from another break. The inherited Assign runs for any
// source, so the common item properties do not depend on that cast.
void TRVBreakItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVBreakItemInfo*>(Source)) {
        LineWidth = src->LineWidth;
        Color = src->Color;
        Style = src->Style;
    }
    TRVFullLineItemInfo::Assign(Source);
}

void TRVBreakItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TRVFullLineItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    // LineWidth is stored in style units, so it has to follow a change of units or the line would
    // change its thickness. Without a style there is nothing to convert with and the number stays
    // as it is.
    if (RVStyle) LineWidth = RVStyle->GetAsDifferentUnitsEx(LineWidth, OldUnits, NewUnits);
}

bool TRVBreakItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    switch (Prop) {
    case rvepBreakLineWidth: Value = LineWidth; return true;
    case rvepBreakStyle: Value = Style; return true;
    // The cast keeps all the bits, so an opaque colour such as 0xFFFF0000 comes out as a negative
    // number. SetExtraIntPropertyEx casts it back to the same colour.
    case rvepBreakColor: Value = static_cast<Integer>(Color); return true;
    default: return TRVFullLineItemInfo::GetExtraIntPropertyEx(Prop, Value);
    }
}

// True means that the property was recognised and stored. A rejected style number gives false and
// leaves Style as it was.
bool TRVBreakItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    switch (Prop) {
    case rvepBreakLineWidth: LineWidth = Value; return true;
    case rvepBreakStyle:
        // A number outside the five styles would make the drawing and export switches miss.
        if (Value < rvbsLine || Value > rvbsDashed) return false;
        Style = static_cast<TRVBreakStyle>(Value);
        return true;
    case rvepBreakColor: Color = static_cast<TRVColor>(Value); return true;
    default: return TRVFullLineItemInfo::SetExtraIntPropertyEx(Prop, Value);
    }
}

TRVColor TRVBreakItemInfo::BaseColor(TCustomRVData* ARVData) const {
    // Only the value 0 means "no own colour". Opaque black is 0xFF000000, so a line that is
    // explicitly black is not mistaken for one that follows the text.
    return Color != 0 ? Color : TextStyle0Color(ARVData);
}

// ---------------------------------------------------------------- size

void TRVBreakItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVCoord& Width, TRVCoord& Height, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& HShift, TRVCoord& Desc) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const TRVScreenAndDevice sad = PSaD ? *PSaD : TRVScreenAndDevice{};
    const TRVCoord m = RVScreenToDeviceX(sad, 5);
    const TRVCoord v = RVScreenToDeviceY(sad, 5);
    const TRVCoord mlw = style && RVCanvas ? style->GraphicInterface()->MinLineWidth(RVCanvas) : 1;
    // The resolution comes from the output device's screen value when there is one, then from the
    // document, and is 96 when neither is given.
    const float ppi = PSaD ? static_cast<float>(PSaD->ppiyScreen) : (ARVData ? ARVData->GetPixelsPerInch() : 96.0f);
    // The width is found in screen pixels, with the canvas's thinnest line passed as the minimum.
    // Without a style LineWidth itself is taken as the pixel count.
    const TRVCoord lw = style ? style->GetAsPixels(LineWidth, ppi, mlw) : static_cast<TRVCoord>(LineWidth);
    // Half of the item's height. At a width of 10 both branches mean 5 screen pixels, so the
    // height does not jump there. With a scale of 1, a line of 4 gives half 5 and Height 11, and a
    // line of 20 gives half 10 and Height 21.
    const TRVCoord half = lw <= 10 ? v : RVScreenToDeviceY(sad, lw / 2);
    Height = 2 * half + 1;
    Width = DocWidth - 2 * m;
    Desc = half;
    HShift = 0;
}

// ---------------------------------------------------------------- painting

void TRVBreakItemInfo::DrawLine(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVColor AColor, TRVCoord X1,
    TRVCoord X2, TRVCoord& Cy, TRVCoord Lw, TRVCoord PenWidth, TRVColor Dark, TRVColor Light) {
    switch (Style) {
    case rvbsLine: case rvbsDotted: case rvbsDashed: {
        // The thickness is aligned first, then the top edge, and the bottom edge is derived from
        // the aligned top, so the line's thickness does not vary with its position on the page.
        Lw = GI->AlignToPixelVertically(RVCanvas, Lw);
        const TRVCoord t = GI->AlignToPixelVertically(RVCanvas, Cy - Lw / 2);
        const TRVCoord b = GI->AlignToPixelVertically(RVCanvas, t + Lw);
        // Cy is passed by reference and returns the centre after alignment. With Lw 3 and Cy 10
        // the top is 8.5; if that aligns to 9, the bottom is 12 and Cy becomes 10.5.
        // PaintFullWidth places the selection frame around this value. The box styles below leave
        // Cy unchanged.
        Cy = (t + b) / 2;
        // RVDrawStyledLine has its own numbers for line kinds, so Style is mapped here and not
        // cast: 0 for plain, 1 for dotted, 3 for dashed.
        const Integer kind = Style == rvbsLine ? 0 : Style == rvbsDotted ? 1 : 3;
        GI->SetBrush(RVCanvas, TRVColor(0), 0);
        RVDrawStyledLine(RVCanvas, AColor, kind, Lw, X1, X2, Cy, 0, GI);
        break;
    }
    case rvbsRectangle: case rvbs3d: {
        const TRVCoord t = GI->AlignToPixelVertically(RVCanvas, Cy - Lw / 2);
        const TRVCoord b = GI->AlignToPixelVertically(RVCanvas, t + Lw);
        // Zero opacity leaves the inside of the box unfilled, so whatever is behind the line shows
        // through.
        GI->SetBrush(RVCanvas, TRVColor(0), 0);
        if (Style == rvbsRectangle) {
            GI->SetPen(RVCanvas, AColor, PenWidth, rvpsInsideFrame);
            GI->Rectangle(RVCanvas, X1, t, X2, b);
        } else {
            // Only this style uses Dark and Light. The item's own colour plays no part in the 3D
            // frame, and PenWidth becomes the thickness of its edges.
            RVDraw3DFrame(RVCanvas, fmx::TRectF{X1, t, X2, b}, Dark, PenWidth, Light, GI);
        }
        break;
    }
    }
}

void TRVBreakItemInfo::PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVFMXCanvas* RVCanvas,
    Integer State, TRVStyle* AStyle, const fmx::TRectF& ClipRect, TCustomRVData* ARVData, Integer ADrawItemNo,
    TRVCoord ExtraX, TRVCoord ExtraY, TRVPaintItemPart* PaintPart, bool ForMetafile, bool NoMetafiles) {
    (void)AStyle; (void)ClipRect; (void)PaintPart; (void)ForMetafile; (void)NoMetafiles;
    TRVDrawLines* lines = ARVData ? ARVData->GetDrawLines() : nullptr;
    // Nothing is painted when the document has no draw lines or the number is outside them, since
    // the width and height can only come from the draw item.
    if (!lines || ADrawItemNo < 0 || ADrawItemNo >= lines->Count()) return;
    TRVDrawLineInfo* d = lines->Get(ADrawItemNo);
    PaintFullWidth(Left, Right, Top, d->Width, d->Height, RVCanvas, State, ARVData, ExtraX, ExtraY);
}

void TRVBreakItemInfo::PaintFullWidth(TRVCoord Left, TRVCoord Right, TRVCoord Top, TRVCoord DrawWidth,
    TRVCoord DrawHeight, TRVFMXCanvas* RVCanvas, Integer State, TCustomRVData* ARVData, TRVCoord ExtraX,
    TRVCoord ExtraY) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    TRVGraphicInterface* GI = style->GraphicInterface();
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    const bool dark = props && props->DarkMode;
    // The colour of text style 0 is resolved before GetActualColor, so a line without a colour
    // gets the same conversion as one with its own.
    const TRVColor clr = ARVData->GetActualColor(BaseColor(ARVData));
    const float ppi = ARVData->GetPixelsPerInch();
    const TRVCoord mlw = GI->MinLineWidth(RVCanvas);
    const TRVCoord lw = style->GetAsPixels(LineWidth, ppi, mlw);
    const TRVCoord x1 = GI->AlignToPixelHorizontally(RVCanvas, Left - ExtraX);
    const TRVCoord x2 = GI->AlignToPixelHorizontally(RVCanvas, Left - ExtraX + DrawWidth);
    // The middle of the draw item. OnDocWidthChange made the height symmetric around the line, so
    // this is where the line belongs.
    TRVCoord cy = Top - ExtraY + DrawHeight / 2;
    // The frame pen is one style unit wide in pixels, but never thinner than the thinnest line the
    // canvas can draw.
    const TRVCoord pen = GI->AlignToPixelVertically(RVCanvas, std::max<TRVCoord>(mlw, style->GetAsPixels(1, ppi, mlw)));
    // The two greys of the 3D frame are constants that do not pass through GetActualColor, so dark
    // mode is applied to them here.
    auto themed = [&](TRVColor c) { return dark ? RVInvertColorLightness(c) : c; };
    DrawLine(RVCanvas, GI, clr, x1, x2, cy, lw, pen, themed(0xFFA9A9A9), themed(0xFFD3D3D3));
    // Has to follow DrawLine, which may have moved cy to the aligned centre. The frame lies one
    // pixel above and below the line: with cy 20 and lw 3 it runs from 17.5 to 22.5.
    if ((State & rvidsSelected) && style->SelOpacity() > 99999) {
        const TRVColor sel = ARVData->GetActualColor(style->GetSelectionColor((State & rvidsControlFocused) != 0, true));
        GI->SetPen(RVCanvas, sel, 1, rvpsSolid);
        GI->SetBrush(RVCanvas, TRVColor(0), 0);
        GI->Rectangle(RVCanvas, x1, cy - lw / 2 - 1, x2, cy - lw / 2 + lw + 1);
    }
    if (Hidden)
        RVDrawHiddenUnderline(RVCanvas, ARVData->GetActualColor(TextStyle0Color(ARVData)), Left, Right,
            Top + lw / 2 + 1, GI);
}

// Follows the same steps as PaintFullWidth but measures in device pixels and takes its colours
// through ColorMode. It draws neither the selection frame nor the mark of hidden items.
void TRVBreakItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord DrawWidth,
    TRVCoord DrawHeight, const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    TRVGraphicInterface* GI = style->GraphicInterface();
    TRVDataRootProperties* props = ARVData->GetRootProperties();
    const bool dark = props && props->DarkMode;
    const TRVColor clr = RVApplyColorModeToColor(nullptr, BaseColor(ARVData), ColorMode, false);
    const TRVCoord mlw = GI->MinLineWidth(RVCanvas);
    const float ppi = PSaD ? static_cast<float>(PSaD->ppiyScreen) : 96.0f;
    const TRVCoord lw = style->GetAsDevicePixelsY(LineWidth, PSaD, ppi, mlw, false);
    const TRVCoord x1 = GI->AlignToPixelHorizontally(RVCanvas, X);
    const TRVCoord x2 = GI->AlignToPixelHorizontally(RVCanvas, X + DrawWidth);
    TRVCoord cy = Y + DrawHeight / 2;
    // One screen pixel scaled to the device, so that the frame does not shrink to a hairline on a
    // printer with a much higher resolution than the screen.
    const TRVCoord pen = GI->AlignToPixelVertically(RVCanvas, PSaD ? RVScreenToDeviceY(*PSaD, 1) : 1);
    DrawLine(RVCanvas, GI, clr, x1, x2, cy, lw, pen, RVApplyColorModeToColor(nullptr, 0xFFA9A9A9, ColorMode, dark),
        RVApplyColorModeToColor(nullptr, 0xFFF5F5F5, ColorMode, dark));
}

// ---------------------------------------------------------------- RVF

TRVRawByteString TRVBreakItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    (void)ARVData;
    // The order colour, style, width and optional alpha is the record format. ReadRVFHeaderTail
    // parses the numbers in the same order, so both must change together.
    TRVRawByteString s = RVIntToStrA(RVAlphaColorToTColor(Color)) + " " + RVIntToStrA(Style) + " " + RVIntToStrA(LineWidth);
    const Integer alpha = static_cast<Integer>(Color >> 24);
    // The fourth number is written only for a colour that is not fully opaque. For example,
    // 0x80FF0000 adds 128, while 0xFFFF0000 ends after the width.
    if (Color != 0 && alpha != 255) s += " " + RVIntToStrA(alpha);
    return s;
}

bool TRVBreakItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    (void)UTF8Strings; (void)AssStyleNameUsed;
    // A record without a tail is valid and gives a plain line, one standard pixel thick, in the
    // colour of text style 0.
    if (*P == 0 || *P == '\r' || *P == '\n') {
        Color = 0;
        Style = rvbsLine;
        TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
        LineWidth = style ? style->StandardPixelsToUnits(1) : 1;
        return true;
    }
    Integer clr = 0, st = 0, w = 0;
    // The numbers are parsed into locals first, so a damaged record returns false without changing
    // the item.
    if (!RVParseInteger(P, clr) || !RVParseInteger(P, st) || !RVParseInteger(P, w)) return false;
    // A style number outside the five styles is read as a plain line.
    Style = st >= rvbsLine && st <= rvbsDashed ? static_cast<TRVBreakStyle>(st) : rvbsLine;
    LineWidth = w;
    Color = RVLegacyColorToAlphaColor(static_cast<uint32_t>(clr));
    Integer alpha = 0;
    // The alpha is optional, and without it the converted colour stays as it is. Only its low byte
    // is used, replacing the top byte of the colour: 128 gives 0x80 there.
    if (*P != 0 && *P != '\r' && *P != '\n' && RVParseInteger(P, alpha))
        Color = (Color & 0x00FFFFFF) | (static_cast<TRVColor>(alpha & 0xFF) << 24);
    return true;
}

void TRVBreakItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name; (void)ForceSameAsPrev;  // a break never continues a paragraph
    // A negative AParaNo is replaced by the item's own paragraph number, unless the item is marked
    // as continuing the previous one. Any other value is written as passed.
    const Integer para = AParaNo < 0 && !SameAsPrev() ? ParaNo : AParaNo;
    // The header line announces how many extra properties follow, so it must be written before
    // them and the count must match what SaveRVFExtraProperties writes.
    SaveRVFHeaderLine(Stream, ARVData, GetRVFExtraPropertyCount(), para, false, 0);
    SaveRVFExtraProperties(Stream);
}

// ---------------------------------------------------------------- export

TRVUnicodeString TRVBreakItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ItemNo; (void)AText;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const float px = style ? style->GetAsPixels(LineWidth, 96, 0) : static_cast<float>(LineWidth);
    // At least one character is produced, even when the saving data gives a width of 0 or less.
    // This also keeps the conversion to size_t below from receiving a negative number.
    const Integer n = std::max<Integer>(1, SavingData ? SavingData->LineWidth : 80);
    // A line thicker than one pixel at 96 pixels per inch becomes a row of equals signs and a
    // thinner one a row of hyphens, so one pixel gives hyphens and two give equals signs.
    return TRVUnicodeString(static_cast<size_t>(n), px > 1 ? u'=' : u'-');
}

void TRVBreakItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ARVData; (void)ItemNo; (void)AText;
    // The asterisks are Markdown syntax. Encoding them would turn the rule into literal text.
    ShouldEncode = false;
    S.clear();
    // A Markdown rule needs a line of its own, so output limited to a single line gets an empty
    // string.
    if (SavingData && SavingData->SingleLine) return;
    const Integer n = SavingData ? SavingData->LineWidth : 80;
    // Three asterisks are the shortest rule Markdown accepts, so narrower widths use them too.
    // This also keeps a negative width away from the size_t cast.
    if ((SavingData && SavingData->Options.Contains(rvmdsoCompact)) || n < 3) S = u"***";
    else S.assign(static_cast<size_t>(n), u'*');
}

void TRVBreakItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)ItemNo; (void)AText;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !SavingData) return;
    // At least one standard pixel is saved, so a line of width 0 still shows in the browser.
    const TRVStyleLength s = std::max(LineWidth, style->StandardPixelsToUnits(1));
    const TRVColor clr = BaseColor(ARVData);
    TRVAnsiString hint;
    // The trailing space separates the hint from the attribute that follows it in both branches
    // below.
    if (!Hint.empty()) hint = rtl::ToUTF8(RVMakeHintAttribute(rvsfHTML, Hint)) + " ";
    TRVAnsiString text;
    if (SavingData->UseCSS()) {
        TRVAnsiString css;
        switch (Style) {
        case rvbsLine:
            // The browser's own border of the hr is switched off and the background alone forms
            // the line.
            css = "height : " + style->GetCSSSize(s) + "; background-color : " + RVGetCSSColor(clr) +
                  "; border-style : none;";
            break;
        case rvbsRectangle: case rvbs3d:
            // The two 1px borders are part of the line's thickness, so they are taken off the
            // height: 5 pixels leave 3, and 1 pixel is clamped to 0.
            css = "height : " + style->GetCSSSize(std::max<TRVStyleLength>(0, s - style->StandardPixelsToUnits(2))) +
                  "; background-color : transparent; border-width : 1px; border-style : " +
                  (Style == rvbsRectangle ? "solid" : "inset") + "; border-color : " + RVGetCSSColor(clr) + ";";
            break;
        case rvbsDotted: case rvbsDashed:
            // A background cannot be dotted or dashed, so the element has no height and its top
            // border is the line.
            css = TRVAnsiString("height : 0px; border-style : none; border-top-style : ") +
                  (Style == rvbsDotted ? "dotted" : "dashed") + "; border-top-width : " + style->GetCSSSize(s) +
                  "; border-top-color : " + RVGetCSSColor(clr) + ";";
            break;
        }
        if (Hidden) css += " display: none;";
        text = SavingData->Indent + "<hr " + hint + "style=\"" + css + "\"" + SavingData->GetEndingSlash() + ">";
    } else {
        // Without CSS only the 3D style differs, by leaving out noshade. The other four styles
        // give the same solid rule.
        text = SavingData->Indent + "<hr " + (Style == rvbs3d ? "" : "noshade ") + "size=" +
               SavingData->GetIntAttrVal(style->GetAsHTMLPixels(s)) + " " + hint + "color=" +
               RVGetHTMLColor(clr, true) + SavingData->GetEndingSlash() + ">";
    }
    RVWriteAnsiString(Stream, text);
}

void TRVBreakItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ItemNo; (void)HiddenParent;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || !SavingData) return;
    // The height is at least 5 twips, a quarter of a point, so that very thin lines stay visible.
    // SaveRTF uses the same minimum.
    const TRVStyleLength h = std::max(LineWidth, style->TwipsToUnits(5));
    TRVAnsiString fill;
    // The quotes are part of the value, because it is placed directly after "fillcolor=". The 3D
    // style has a fixed grey whatever Color is, and a Color of 0 is written as black, not as the
    // colour of text style 0.
    if (Style == rvbs3d) fill = "\"#a0a0a0\"";
    else if (Color == 0) fill = "\"#000000\"";
    else fill = RVGetHTMLColor(Color, true);
    std::transform(fill.begin(), fill.end(), fill.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    RVWriteAnsiString(Stream, "<w:pict><v:rect id=\"hr" + RVIntToStrA(SavingData->BreakIndex) +
                                  "\" style=\"width:0;height:" + style->GetCSSSize(h) +
                                  "\" o:hralign=\"center\" o:hrstd=\"t\"" +
                                  (Style == rvbs3d ? "" : " o:hrnoshade=\"t\"") + " o:hr=\"t\" fillcolor=" + fill +
                                  " stroked=\"f\"/></w:pict>");
    // The index is part of the shape's id, so it must advance after each break to keep the ids in
    // the saved document distinct.
    ++SavingData->BreakIndex;
}

void TRVBreakItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo; (void)DocType;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style) return;
    TRVAnsiString level;
    // Table nesting: level 0 adds nothing, level 1 gives \intbl\itap1, and a deeper level such as
    // 2 gives \itap2.
    if (ALevel == 1) level = "\\intbl\\itap1";
    else if (ALevel > 1) level = "\\itap" + RVIntToStrA(ALevel);
    const bool hidden = HiddenOrParent(ARVData, this, HiddenParent);
    const Integer w = style->GetAsTwips(std::max(LineWidth, style->TwipsToUnits(5)));
    // Index 0 is RTF's automatic colour. It stands for a break without its own colour and for
    // saving without colour tables.
    Integer colorIndex = 0;
    if (Color != 0 && SavingData && SavingData->RTFTables) colorIndex = SavingData->RTFTables->GetColorIndex(Color);
    // The line is the bottom border of an empty paragraph, with a 3 point font (\fs6 counts half
    // points) to keep it low. The closing \pard resets the paragraph so that the border does not
    // carry over to the text after it. A hidden break puts all of this in a {\v } group.
    RVWriteAnsiString(Stream, TRVAnsiString(hidden ? "{\\v" : "") + "\\pard" + level + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" +
                                  RVIntToStrA(w) + "\\brdrcf" + RVIntToStrA(colorIndex) + "\\par\\pard" + level + (hidden ? "}" : ""));
}

void TRVBreakItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    TRVFullLineItemInfo::FillRTFTables(RTFTables, ListOverrideCountList, ARVData);
    // The colour must be in the table before SaveRTF asks for its index. A Color of 0 is not
    // added, because SaveRTF writes index 0 for it without a lookup.
    if (RTFTables && Color != 0) RTFTables->AddColor(Color);
}

void TRVBreakItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    (void)State;
    TRVCoord w = 0, h = 0;
    // Calls the overload that measures into plain variables and then stores the size in the draw
    // item, where PaintFullWidth reads it back. HShift and Desc go straight to the caller.
    OnDocWidthChange(DocWidth, w, h, RVCanvas, ARVData, sad, HShift, Desc);
    dli->SetSize(w, h);
}
