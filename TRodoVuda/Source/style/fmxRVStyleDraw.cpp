// Drawing with text styles: selecting a style's font and colours into a canvas, drawing a
// piece of text with hand-drawn underlines, and the underline patterns.
#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

// Both underline offsets in RVDrawUnderline divide by this factor, so it must stay positive: a
// null canvas, a missing FMX canvas or a scale of zero or less all give 1.
float CanvasScale(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) {
    fmx::TCanvas* c = RVCanvas ? GI->GetCanvas(RVCanvas) : nullptr;
    float s = c ? c->Scale() : 1.0f;
    return s > 0 ? s : 1.0f;
}

// The styled-line kind and dash length of an underline type.
void UnderlinePattern(TRVUnderlineType T, Integer& Kind, TRVCoord& Dash) {
    // Thick variants share the pattern of their thin partners, because RVDrawUnderline handles the
    // extra weight by doubling the thickness. Types not listed, such as normal, thick and double,
    // get kind 0 with no dash length.
    switch (T) {
        case rvutDotted: case rvutThickDotted: Kind = 2; Dash = 4; break;
        case rvutDashed: case rvutThickDashed: Kind = 3; Dash = 12; break;
        case rvutLongDashed: case rvutThickLongDashed: Kind = 3; Dash = 24; break;
        case rvutDashDotted: case rvutThickDashDotted: Kind = 4; Dash = 14; break;
        case rvutDashDotDotted: case rvutThickDashDotDotted: Kind = 5; Dash = 16; break;
        default: Kind = 0; Dash = 0; break;
    }
}

}  // namespace

// The double underline counts as not thick here, so RVDrawUnderline does not double its thickness.
bool RVIsThickUnderline(TRVUnderlineType T) {
    switch (T) {
        case rvutThick: case rvutThickDotted: case rvutThickDashed: case rvutThickLongDashed:
        case rvutThickDashDotted: case rvutThickDashDotDotted: return true;
        default: return false;
    }
}

// Y is the centre of the line, not its top. Left and Right come last and in reverse order in the
// parameter list, so take care when adding a call.
void RVDrawUnderline(TRVFMXCanvas* RVCanvas, TRVUnderlineType UnderlineType, TRVColor Color,
    TRVGraphicInterface* GI, TRVCoord Thickness, TRVCoord Y, TRVCoord Right, TRVCoord Left) {
    if (Left == Right) return;
    // The default comes before the doubling, so a thick type passed with thickness 0 ends up 2
    // units thick, not 1.
    if (Thickness == 0) Thickness = 1;
    if (RVIsThickUnderline(UnderlineType)) Thickness *= 2;
    Integer kind;
    TRVCoord dash;
    UnderlinePattern(UnderlineType, kind, dash);
    const float scale = CanvasScale(RVCanvas, GI);
    if (UnderlineType == rvutDouble) {
        // Snaps one stroke of the double line to the pixel grid and draws it through its middle.
        // The minimum height of 1 keeps a stroke visible when alignment collapses the rectangle to
        // nothing.
        auto band = [&](TRVCoord Top, TRVCoord Bottom) {
            fmx::TRectF r = GI->AlignRectToPixel(RVCanvas, fmx::TRectF{Left, Top, Right, Bottom});
            TRVCoord h = std::max<TRVCoord>(r.Height(), 1);
            RVDrawStyledLine(RVCanvas, Color, 0, h, Left, Right, r.Top + h / 2, 0, GI);
        };
        // The two strokes leave a gap around Y. With Y = 10, thickness 2 and scale 1, the upper
        // band spans 8 to 9; Y then becomes 10.3 and the lower band spans 11.3 to 12.3, before
        // alignment.
        band(Y - Thickness, Y - Thickness / 2);
        Y += 0.3f / scale;
        band(Y + Thickness / 2, Y + Thickness);
        return;
    }
    // The shift is half a device pixel whatever the scale: 0.5 units at scale 1, 0.25 at scale 2.
    Y += 0.5f / scale;
    // Thickness and centre are both taken from the aligned rectangle, not from the arguments, so
    // the stroke covers whole pixels.
    fmx::TRectF r = GI->AlignRectToPixel(RVCanvas, fmx::TRectF{Left, Y - Thickness / 2, Right, Y + Thickness / 2});
    RVDrawStyledLine(RVCanvas, Color, kind, r.Height(), Left, Right, (r.Top + r.Bottom) / 2, dash, GI);
}

// Draws the line under hidden text with a fixed pattern and a thickness of 1. Unlike
// RVDrawUnderline, it uses Y as given, without aligning it to pixels.
void RVDrawHiddenUnderline(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Left, TRVCoord Right, TRVCoord Y,
    TRVGraphicInterface* GI) {
    if (Left == Right) return;
    RVDrawStyledLine(RVCanvas, Color, 6, 1, Left, Right, Y, 3, GI);
}

// ================================================================ style sheet

TRVColor TRVStyle::GetSelectionColor(bool Focused, bool Background) const {
    // Either result may be rvclNone if the sheet's property is. GetTextColor then falls back to
    // the style's own colour, while GetBackColor reports no background.
    if (Focused) return GetColorProperty(Background ? rvscpSelColor : rvscpSelTextColor);
    return GetColorProperty(Background ? rvscpInactiveSelColor : rvscpInactiveSelTextColor);
}

// ================================================================ text styles

void TCustomRVFontInfo::Apply(TRVFMXCanvas* RVCanvas, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
    bool CanUseFontQuality, const TRVExtraFontInfo* ExtraFontInfo, bool IgnoreSubSuperScript, bool ToFormatCanvas,
    bool UseVerticalFont, const TRVScreenAndDevice* PSaD, const TRVStyle* ARVStyle, float PixelsPerInch) {
    (void)CanUseCustomPPI;
    (void)CanUseFontQuality;
    // The size is kept in half points, so 20 means 10 points. A size of zero or less is corrected
    // in the style object itself, which is why this method cannot be const while its helpers are.
    if (FSizeDouble <= 0) SetSizeDouble(20);
    TRVGraphicInterface* GI = ARVStyle->GraphicInterface();
    fmx::TFont* font = GI->GetFont(RVCanvas);
    // An underline in FStyle reaches the canvas font here. Draw later finds it there, removes it
    // while the text is drawn and paints the line by hand.
    if (font->Style() != FStyle) font->SetStyle(FStyle);
    float size;
    if (ToFormatCanvas) {
        // The reference canvas measures at 100 times the screen size (96 pixels per inch), and
        // what it measures is divided by 100: a line must come out as wide as on the screen.
        // (A factor of 96 x 9600 / 10368 per half point made every reference line a third wider:
        // see the test "LineWidthsEqualTheScreens".)
        size = static_cast<float>((long double)FSizeDouble / 2 * 96 / 72 * 100);
    } else {
        // Converts points to pixels at 96 per inch, then to the target: 10 points give 13.33, and
        // with 600 device against 96 screen pixels per inch, 83.3. A zero ppiyScreen leaves the
        // value unscaled, avoiding a division by zero.
        long double s = (long double)FontSize() * 96 / 72;
        if (PSaD) s = PSaD->ppiyScreen != 0 ? s * PSaD->ppiyDevice / PSaD->ppiyScreen : s;
        else s = s * PixelsPerInch / ARVStyle->UnitsPixelsPerInch();
        size = static_cast<float>(s);
    }
    font->SetSize(size);
    String family = FFontName;
    // A leading @ asks for the vertical variant of a font. The test on the first character keeps a
    // name that already has it from getting a second one.
    if (UseVerticalFont && (family.empty() || family[0] != u'@')) family = u"@" + family;
    if (!SameText(font->Family(), family)) font->SetFamily(family);
    // Must follow the SetSize above, since without ExtraFontInfo the script size is worked out
    // from the size the font has at this point.
    if (!IgnoreSubSuperScript && FSubSuperScriptType != rvsssNormal)
        font->SetSize(ExtraFontInfo ? ExtraFontInfo->ScriptHeight : RVGetSubSuperScriptSize(font->Size()));
    ApplyBiDiMode(RVCanvas, DefBiDiMode, ToFormatCanvas, PSaD, ARVStyle, PixelsPerInch);
}

// Sets character spacing, small caps and reading direction on the canvas. Apply calls it last, but
// it relies on nothing that Apply sets on the font.
void TCustomRVFontInfo::ApplyBiDiMode(TRVFMXCanvas* RVCanvas, TRVBiDiMode DefBiDiMode, bool ToFormatCanvas,
    const TRVScreenAndDevice* PSaD, const TRVStyle* ARVStyle, float PixelsPerInch) const {
    TRVGraphicInterface* GI = ARVStyle->GraphicInterface();
    // The reference canvas works at 100 times the screen size, so spacing is multiplied by 100
    // there to stay in proportion with the glyphs.
    TRVCoord extra = ToFormatCanvas ? ARVStyle->GetAsPixels(FCharSpacing, PixelsPerInch, 0) * 100
                                    : ARVStyle->GetAsDevicePixelsX(FCharSpacing, PSaD, PixelsPerInch, 0, false);
    GI->SetTextCharacterExtra(RVCanvas, extra);
    GI->SetTextSmallCaps(RVCanvas, FStyleEx.Contains(rvfsSmallCaps));
    // The style's own direction wins, and the default is used just when the style leaves it
    // unspecified. Draw resolves the direction by the same rule, so the two must stay in step.
    TRVBiDiMode mode = FBiDiMode == rvbdUnspecified ? DefBiDiMode : FBiDiMode;
    GI->SetTextAlign(RVCanvas, mode == rvbdRightToLeft ? TRVTextAlignOptions{rvtaoRTLReading}
                                                       : TRVTextAlignOptions{rvtaoLeft});
}

namespace {
// Theme colour and dark mode, the last two steps of every text-style colour.
TRVColor FinishColor(TRVColor C, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) {
    // Only pure black is treated as replaceable by the theme; a colour chosen by the user is kept.
    // Dark mode comes afterwards, so it also inverts a colour taken from the theme.
    if (ColorMode == rvcmFMXThemeColor && C == rvclBlack && Control)
        if (auto* themed = dynamic_cast<const IRVFMXTextColor*>(Control)) C = themed->GetTextColor();
    if (DarkMode) C = RVInvertColorLightness(C);
    return C;
}
}  // namespace

// States are tested in order of priority: selected, hover, then normal or printed. The disabled
// colour therefore never replaces a selection colour, and the printing branch ignores it as well.
TRVColor TCustomRVFontInfo::GetTextColor(const TRVStyle* ARVStyle, TRVTextDrawStates DrawState, bool Printing,
    TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const {
    const TRVColor disabled = ARVStyle->GetColorProperty(rvscpDisabledFontColor);
    const bool useDisabled = DrawState.Contains(rvtstControlDisabled) && disabled != rvclNone;
    TRVColor c;
    if (DrawState.Contains(rvtsSelected)) {
        c = ARVStyle->GetSelectionColor(DrawState.Contains(rvtsControlFocused), false);
    } else if (DrawState.Contains(rvtsHover)) {
        // The disabled colour comes first, then the style's hover colour, then the sheet's.
        c = useDisabled ? disabled : FHoverColor != rvclNone ? FHoverColor : ARVStyle->GetColorProperty(rvscpHoverColor);
    } else if (!Printing) {
        c = useDisabled ? disabled : FColor;
    } else {
        switch (ColorMode) {
            case rvcmPrinterColor: c = RVGetPrinterColor(FColor); break;
            case rvcmGrayScale: c = RVColorToGrayscale(RVGetPrinterColor(FColor)); break;
            case rvcmBlackAndWhite:
                // Without a background, text stays white only if its printer colour is exactly
                // white; anything else turns black. With a background, the lighter of the two
                // becomes white: text luminance 200 on 50 gives white text, and 50 on 200 gives
                // black.
                if (FBackColor == rvclNone)
                    c = RVGetPrinterColor(FColor) == rvclWhite ? rvclWhite : rvclBlack;
                else
                    c = RVGetColorLuminance(RVGetPrinterColor(FColor)) >= RVGetColorLuminance(RVGetPrinterColor(FBackColor))
                            ? rvclWhite
                            : rvclBlack;
                break;
            case rvcmBlackOnWhite: c = rvclBlack; break;
            default: c = FColor; break;
        }
    }
    // Catches a selection or hover colour left unset in the sheet, so that the text still gets the
    // style's own colour.
    if (c == rvclNone) c = FColor;
    return FinishColor(c, ColorMode, DarkMode, Control);
}

// Follows the same state order as GetTextColor, but rvclNone is a valid result here and means that
// no background is painted. Hover uses FHoverBackColor alone, and the disabled state plays no
// part.
TRVColor TCustomRVFontInfo::GetBackColor(const TRVStyle* ARVStyle, TRVTextDrawStates DrawState, bool Printing,
    TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const {
    TRVColor c;
    if (DrawState.Contains(rvtsSelected)) {
        c = ARVStyle->GetSelectionColor(DrawState.Contains(rvtsControlFocused), true);
    } else if (DrawState.Contains(rvtsHover)) {
        c = FHoverBackColor;
    } else if (!Printing) {
        c = FBackColor;
    } else {
        switch (ColorMode) {
            case rvcmColor: c = FBackColor; break;
            case rvcmPrinterColor: c = RVGetPrinterColor(FBackColor); break;
            case rvcmGrayScale: c = RVColorToGrayscale(RVGetPrinterColor(FBackColor)); break;
            case rvcmBlackAndWhite:
                if (FBackColor == rvclNone) c = rvclNone;
                else
                    c = RVGetColorLuminance(RVGetPrinterColor(FBackColor)) > RVGetColorLuminance(RVGetPrinterColor(FColor))
                            ? rvclWhite
                            : rvclBlack;
                break;
            // Black on white, and any mode without a case above, prints no background.
            default: c = rvclNone; break;
        }
    }
    // Returns before FinishColor because rvclNone is a marker, not a colour, and must not have its
    // lightness inverted.
    if (c == rvclNone) return rvclNone;
    return FinishColor(c, ColorMode, DarkMode, Control);
}

void TCustomRVFontInfo::ApplyTextColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle,
    TRVTextDrawStates DrawState, bool Printing, TRVColorMode ColorMode, bool DarkMode,
    const rtl::TObject* Control) const {
    TRVGraphicInterface* GI = ARVStyle->GraphicInterface();
    // The hover underline is added to the canvas font, not to the style. Draw sees the flag there
    // and paints the line, so this must run before Draw.
    if (FHoverEffects.Contains(rvheUnderline) && DrawState.Contains(rvtsHover)) {
        fmx::TFont* font = GI->GetFont(RVCanvas);
        fmx::TFontStyles st = font->Style();
        st.Include(fmx::fsUnderline);
        font->SetStyle(st);
    }
    GI->SetFontColor(RVCanvas, GetTextColor(ARVStyle, DrawState, Printing, ColorMode, DarkMode, Control));
}

void TCustomRVFontInfo::ApplyBackColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle,
    TRVTextDrawStates DrawState, bool Printing, TRVColorMode ColorMode, bool DarkMode,
    const rtl::TObject* Control) const {
    ARVStyle->GraphicInterface()->SetBrush(
        RVCanvas, GetBackColor(ARVStyle, DrawState, Printing, ColorMode, DarkMode, Control), 255);
}

// Draw takes no colour parameters: it reads the font colour and the brush from the canvas, so both
// must be set beforehand.
void TCustomRVFontInfo::ApplyColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, TRVTextDrawStates DrawState,
    bool Printing, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const {
    ApplyTextColor(RVCanvas, ARVStyle, DrawState, Printing, ColorMode, DarkMode, Control);
    ApplyBackColor(RVCanvas, ARVStyle, DrawState, Printing, ColorMode, DarkMode, Control);
}

// Expects the font, spacing and colours to be on the canvas already. It draws the text plainly or
// glyph by glyph, then special characters, leading space and lines. On return the brush is
// cleared, so colours must be applied again before the next piece with a background.
void TFontInfo::Draw(const String& S, TRVFMXCanvas* Canvas, Integer ThisStyleNo, TRVCoord SpaceAtLeft,
    TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth,
    Integer SpaceCount, TRVStyle* RVStyle, TRVTextDrawStates DrawState, bool Printing,
    bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode, bool DarkMode, TRVBiDiMode DefBiDiMode,
    TRVFMXCanvas* RefCanvas, TRVGraphicInterface* GI, Integer LeftNoExpIndex, Integer RightNoExpIndex,
    const TRVScreenAndDevice* PSaD, const rtl::TObject* Control) {
    (void)PSaD;
    // A reference canvas equal to the target brings no separate metrics, so it is treated as
    // absent and the factor of 100 is not used.
    if (RefCanvas == Canvas) RefCanvas = nullptr;
    fmx::TFont* font = GI->GetFont(Canvas);
    const bool wasUnderlined = font->Style().Contains(fmx::fsUnderline);
    // Hidden text gets a line even when its font is not underlined. The font's own underline is
    // switched off so that it is not drawn as well as the hand-made one.
    const bool handLines = wasUnderlined || FOptions.Contains(rvteoHidden);
    if (handLines || SpaceAtLeft != 0) {
        fmx::TFontStyles st = font->Style();
        st.Exclude(fmx::fsUnderline);
        font->SetStyle(st);
    }
    const TRVBiDiMode mode = FBiDiMode == rvbdUnspecified ? DefBiDiMode : FBiDiMode;
    const bool bidi = mode == rvbdRightToLeft;
    const Char* str = S.data();
    const Integer len = static_cast<Integer>(S.size());
    const bool justify = SpaceCount > 0 || SpaceCount == -100;

    // Glyph positions are needed for printing, for a reference canvas, for justified text whose
    // width differs from its slot, and for spacing that plain output cannot apply. An empty piece
    // with a width also goes this way, so that its whole rectangle gets filled.
    bool positioned = Printing || RefCanvas || (S.empty() && Width > 0) || (justify && TextWidth != Width) ||
                      (GI->GetTextCharacterExtra(Canvas) != 0 && !GI->DoesTextOutSupportSpacing(len, bidi));
    if (positioned && !RefCanvas && PreviewCorrection) {
        TRVTextDrawInfo info;
        // The text is measured again on this canvas and replaces the width passed in, so all later
        // steps use the new value.
        TextWidth = GI->TextSize(Canvas, str, len, bidi, IsSymbolCharset(), info).cx;
        GI->TextDone(info);
        TRVCoord free = std::max<TRVCoord>(Width - SpaceAtLeft - TextWidth, 0);
        // With Width 100, SpaceAtLeft 10 and text measured at 80, justified text aims at 90 and
        // other text at 80. If the text measures exactly 90 and SpaceCount is 0, it already fits
        // and plain output is enough.
        TRVCoord target = justify && free > 0 ? Width - SpaceAtLeft : TextWidth;
        if (target == Width - SpaceAtLeft && SpaceCount == 0) positioned = false;
    }
    if (!positioned) {
        GI->TextOut(Canvas, Left + SpaceAtLeft, Top - DrawOffsY, TextWidth, Height, str, len, ForMetafile, nullptr);
    } else {
        // Fills the whole piece, leading space included, then clears the brush so that text output
        // does not paint a second background.
        if (GI->IsBrushVisible(Canvas) && !RefCanvas) {
            GI->FillRect(Canvas, fmx::TRectF{Left, Top, Left + Width, Top + Height});
            GI->SetBrush(Canvas, rvclNone, 255);
        }
        // Glyphs are measured on the reference canvas at 100 times the size, so the positions,
        // sizes and free space passed to the output are multiplied by 100 too, under a scaled
        // transform. The font copy and the transform must each be undone by their matching call.
        if (RefCanvas) {
            TRVCanvasStoreFontParams oldFont;
            GI->CopyCanvasFont(Canvas, RefCanvas, oldFont);
            // Not clamped at zero, unlike the other branch: 120 wide with 10 at the left and text
            // of 100 gives 1000, while text of 115 gives -500.
            TRVCoord free = (Width - SpaceAtLeft - TextWidth) * 100;
            auto dx = GI->GetGlyphDX(RefCanvas, str, len, SpaceCount, free, bidi, IsSymbolCharset(), true, true,
                LeftNoExpIndex, RightNoExpIndex);
            GI->FinalizeCopyCanvasFont(Canvas, RefCanvas, oldFont);
            TRVCanvasStoreTransformParams oldTransform;
            GI->ScaleCanvasTransform(Canvas, oldTransform, 100);
            GI->TextOutWithDX(Canvas, (Left + SpaceAtLeft) * 100, (Top - DrawOffsY) * 100, TextWidth * 100,
                Height * 100, str, len, SpaceCount, free, ForMetafile, dx.get());
            GI->RestoreCanvasTransform(Canvas, oldTransform);
        } else {
            TRVCoord free = std::max<TRVCoord>(Width - SpaceAtLeft - TextWidth, 0);
            auto dx = GI->GetGlyphDX(Canvas, str, len, SpaceCount, free, bidi, IsSymbolCharset(), true, true,
                LeftNoExpIndex, RightNoExpIndex);
            // Spreads what is left between target and slot over the glyphs. With a slot of 90,
            // unjustified text of 80 is stretched by 10 and text of 95 is squeezed by 5. Justified
            // text with free space gets 0 here, as GetGlyphDX has already received that space.
            if (PreviewCorrection && dx && !dx->PDX.empty()) {
                TRVCoord target = justify && free > 0 ? Width - SpaceAtLeft : TextWidth;
                TRVGraphicInterface::DistributeSpacingToDX(str, len, dx->PDX.data(), Width - SpaceAtLeft - target,
                    LeftNoExpIndex, RightNoExpIndex, dx->POrder.empty() ? nullptr : dx->POrder.data());
            }
            GI->TextOutWithDX(Canvas, Left + SpaceAtLeft, Top - DrawOffsY, TextWidth, Height, str, len, SpaceCount,
                free, ForMetafile, dx.get());
        }
    }

    // Visible special characters: a middle dot for a blank, a degree sign for a no-break space.
    if (DrawState.Contains(rvtsSpecialCharacters) && (!Printing || RefCanvas) && len > 0) {
        // Positions are taken from the target canvas even when a reference canvas exists, because
        // the marks are drawn there unscaled.
        auto dx = GI->GetGlyphDX(Canvas, str, len, SpaceCount, std::max<TRVCoord>(Width - SpaceAtLeft - TextWidth, 0),
            bidi, IsSymbolCharset(), true, true, LeftNoExpIndex, RightNoExpIndex);
        if (dx && dx->PXL.size() >= size_t(len) && dx->PXR.size() >= size_t(len)) {
            const TRVColor oldColor = GI->GetFontColor(Canvas);
            const TRVColor sc = RVStyle->GetColorProperty(rvscpSpecialCharactersColor);
            // Selected text keeps its selection colour for the marks, so that they remain readable
            // on the selection background.
            if (sc != rvclNone && !DrawState.Contains(rvtsSelected)) GI->SetFontColor(Canvas, sc);
            GI->SetBrush(Canvas, rvclNone, 255);
            for (Integer i = 0; i < len; ++i) {
                Char mark = str[i] == u' ' ? Char(0x00B7) : str[i] == Char(0x00A0) ? Char(0x00B0) : Char(0);
                if (!mark) continue;
                TRVTextDrawInfo info;
                TRVCoord w = GI->TextSize(Canvas, &mark, 1, false, false, info).cx;
                GI->TextDone(info);
                // Centres the mark within the blank it stands for: edges at 10 and 14 with a mark
                // 2 wide give an offset of 11.
                TRVCoord cx = Left + SpaceAtLeft + (dx->PXL[i] + dx->PXR[i]) / 2 - w / 2;
                GI->TextOut(Canvas, cx, Top - DrawOffsY, 0, 0, &mark, 1, ForMetafile, nullptr);
            }
            // The underline code below reads the font colour from the canvas, so without this the
            // lines would take the colour of the marks.
            GI->SetFontColor(Canvas, oldColor);
        }
    }

    if (SpaceAtLeft != 0 && (!Printing || RefCanvas)) {
        // An empty selected piece fills its leading space in the normal colours, through the
        // sheet so that the colour event sees it.
        if (S.empty() && DrawState.Contains(rvtsSelected)) {
            TRVTextDrawStates ds = DrawState;
            ds.Exclude(rvtsSelected);
            RVStyle->ApplyStyleColor(Canvas, ThisStyleNo, ds, Printing, ColorMode, DarkMode, Control);
        }
        // After the branch that filled the whole rectangle the brush is invisible, so this adds
        // nothing unless the colours were applied again just above.
        if (GI->IsBrushVisible(Canvas)) GI->FillRect(Canvas, fmx::TRectF{Left, Top, Left + SpaceAtLeft, Top + Height});
    }
    GI->SetBrush(Canvas, rvclNone, 255);

    // Hand-drawn lines.
    if (handLines || FStyleEx.Contains(rvfsOverline)) {
        TRVCoord thickness, y;
        TRVFMXOutlineTextmetric otm;
        TRVCanvasStoreFontParams oldFont;
        TRVFMXCanvas* mc = RefCanvas ? RefCanvas : Canvas;
        // Metrics come from the reference canvas when there is one, with the font copied over just
        // for this query. They are then 100 times too large, hence the divisions below.
        if (RefCanvas) GI->CopyCanvasFont(Canvas, RefCanvas, oldFont);
        bool haveMetrics = GI->GetOutlineTextMetrics(mc, RVOutlineTextmetricSize, &otm, nullptr) != 0;
        if (RefCanvas) GI->FinalizeCopyCanvasFont(Canvas, RefCanvas, oldFont);
        if (haveMetrics) {
            TRVCoord ascent = (otm.otmfsSelection & 0x80) ? otm.otmAscent + otm.otmLineGap : otm.otmTextMetrics.tmAscent;
            thickness = otm.otmsUnderscoreSize;
            // The underscore position is negative below the baseline, so subtracting it moves the
            // line down. Ascent 12, position -2 and thickness 1 give 14.5 below Top, the centre of
            // the line.
            TRVCoord off = thickness / 2 - otm.otmsUnderscorePosition + ascent;
            if (RefCanvas) {
                thickness /= 100;
                off /= 100;
            }
            y = Top + off;
        } else {
            thickness = RVGetUnderlineWidth(FontSize());
            // Without metrics the line rests on the bottom edge: height 20 and thickness 2 put its
            // centre at 19.
            y = Top + Height - thickness / 2;
        }
        const TRVColor fontColor = GI->GetFontColor(Canvas);
        if (handLines) {
            // Hidden text shows the hidden line alone, even if it is underlined too.
            if (FOptions.Contains(rvteoHidden)) {
                RVDrawHiddenUnderline(Canvas, fontColor, Left, Left + Width, y, GI);
            } else {
                TRVColor uc = fontColor;
                // Selected text is underlined in its text colour. Otherwise the hover underline
                // colour wins while hovering, then the style's underline colour, then the text
                // colour.
                if (!DrawState.Contains(rvtsSelected)) {
                    if (DrawState.Contains(rvtsHover) && FHoverUnderlineColor != rvclNone) uc = FHoverUnderlineColor;
                    else if (FUnderlineColor != rvclNone) uc = FUnderlineColor;
                }
                RVDrawUnderline(Canvas, FUnderlineType, uc, GI, thickness, y, Left + Width, Left);
            }
        }
        // The overline has its lower edge at Top, so it lies just above the piece. It takes the
        // text colour, not the underline colour.
        if (FStyleEx.Contains(rvfsOverline))
            RVDrawUnderline(Canvas, rvutNormal, fontColor, GI, thickness, Top - thickness / 2, Left + Width, Left);
    }
    // Gives the canvas font its underline back, so that another piece drawn with the same font is
    // still recognised as underlined.
    if (wasUnderlined) {
        fmx::TFontStyles st = font->Style();
        st.Include(fmx::fsUnderline);
        font->SetStyle(st);
    }
}
