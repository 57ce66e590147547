// The style sheet's drawing hooks: selecting text styles into a canvas, drawing styled text and
// its selected part, text and paragraph backgrounds, checkpoints and page breaks. Each hook
// first offers the work to its event; a handler that clears DoDefault takes it over. Also the
// colour getters that depend on hover and editing state, and the search for the next tab stop.
#include <algorithm>
#include <cmath>

#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

// How far below the text's top the style's underline reaches, from the canvas font's outline
// metrics; 0 when the metrics are unavailable, and 0 for a style that is not underlined but
// keeps a double or thick underline kind.
TRVCoord UnderlineBottom(const TFontInfo* Style, TRVFMXCanvas* Canvas, TRVGraphicInterface* GI) {
    const bool underlined = Style->Style().Contains(fmx::fsUnderline);
    const TRVUnderlineType kind = Style->UnderlineType();
    const bool thick = RVIsThickUnderline(kind);
    // A style that is not underlined but has neither a thick nor a double kind passes this test
    // and is measured like an underlined one.
    if (!underlined && (thick || kind == rvutDouble)) return 0;
    TRVFMXOutlineTextmetric otm;
    if (GI->GetOutlineTextMetrics(Canvas, RVOutlineTextmetricSize, &otm, nullptr) == 0) return 0;
    // Bit 7 of the OpenType fsSelection field is USE_TYPO_METRICS. With it set, the baseline is
    // taken from the typographic ascent plus the line gap; without it, from the ordinary text
    // metrics. Either way the value is the distance from the text's top down to the baseline.
    const TRVCoord ascent =
        (otm.otmfsSelection & 0x80) ? otm.otmAscent + otm.otmLineGap : otm.otmTextMetrics.tmAscent;
    // The underscore position is measured upwards from the baseline and is negative for a line
    // below it, so subtracting it moves down. With ascent 20, position -2 and size 1 the result is
    // 23; a thick line makes it 24 and a double one 24.5.
    TRVCoord r = ascent - otm.otmsUnderscorePosition + otm.otmsUnderscoreSize;
    if (thick) r += otm.otmsUnderscoreSize;
    else if (kind == rvutDouble) r += otm.otmsUnderscoreSize * 1.5f;
    return r;
}

// While a reference canvas is used, the canvas works at its scale: the transform scaled by 1/100
// and the reference canvas's font. Restore (or leaving the scope) puts both back.
class TRefCanvasScale {
public:
    TRefCanvasScale(TRVGraphicInterface* GI, TRVFMXCanvas* Canvas, TRVFMXCanvas* RefCanvas, bool Use)
        : FGI(GI), FCanvas(Canvas), FRefCanvas(RefCanvas), FActive(Use) {
        // When inactive, the two stores below stay unfilled, so Restore must not hand them to the
        // graphic interface. FActive guards both ends.
        if (!FActive) return;
        FGI->ScaleCanvasTransform(FCanvas, FTransform, 100);
        FGI->CopyCanvasFont(FRefCanvas, FCanvas, FFont);
    }
    ~TRefCanvasScale() { Restore(); }
    // Copying is forbidden because each copy would restore the same saved transform and font on
    // leaving its scope.
    TRefCanvasScale(const TRefCanvasScale&) = delete;
    TRefCanvasScale& operator=(const TRefCanvasScale&) = delete;
    // Undoes the constructor's two steps in reverse order: font first, then transform. FActive is
    // cleared before the work, so the destructor does nothing after an explicit call.
    void Restore() {
        if (!FActive) return;
        FActive = false;
        FGI->FinalizeCopyCanvasFont(FRefCanvas, FCanvas, FFont);
        FGI->RestoreCanvasTransform(FCanvas, FTransform);
    }

private:
    TRVGraphicInterface* FGI;
    TRVFMXCanvas* FCanvas;
    TRVFMXCanvas* FRefCanvas;
    bool FActive;
    TRVCanvasStoreTransformParams FTransform;
    TRVCanvasStoreFontParams FFont;
};

// A mark colour of the sheet as the document shows it: the theme's text colour in place of
// opaque black when the document follows the theme, else inverted in lightness in dark mode.
TRVColor MarkColor(TRVColor C, rtl::TPersistent* ARVData) {
    auto* doc = dynamic_cast<IRVStyleDocument*>(ARVData);
    bool useThemes = false, darkMode = false;
    TRVColor textColor = 0;
    if (!doc || !doc->GetStyleDocumentColors(useThemes, textColor, darkMode)) return C;
    // The theme test comes before the dark mode test, so black under a theme becomes the theme's
    // text colour and is not inverted as well. Other colours still go on to the inversion, theme
    // or not.
    if (useThemes && C == rvclBlack) return textColor;
    if (darkMode) return RVInvertColorLightness(C);
    return C;
}

// Answers false when ARVData is null, is not a style document, or cannot supply its colours.
// DrawPageBreak needs this apart from MarkColor, because its fill is the page's white and not a
// mark colour.
bool DocumentDarkMode(rtl::TPersistent* ARVData) {
    auto* doc = dynamic_cast<IRVStyleDocument*>(ARVData);
    bool useThemes = false, darkMode = false;
    TRVColor textColor = 0;
    return doc && doc->GetStyleDocumentColors(useThemes, textColor, darkMode) && darkMode;
}

}  // namespace

// ================================================================ styles on the canvas

void TRVStyle::ApplyStyle(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
    bool CanUseFontQuality, const TRVExtraFontInfo* ExtraFontInfo, bool IgnoreSubSuperScript, bool ToFormatCanvas,
    bool UseVerticalFont, const TRVScreenAndDevice* PSaD, float PixelsPerInch) {
    bool doDefault = true;
    // A handler that clears doDefault replaces both the style's own Apply and the event after it:
    // OnAfterApplyStyle is raised only when the default ran.
    if (OnApplyStyle) OnApplyStyle(this, RVCanvas, StyleNo, PSaD, doDefault);
    if (!doDefault) return;
    TextStyles()->Items(StyleNo)->Apply(RVCanvas, DefBiDiMode, CanUseCustomPPI, CanUseFontQuality, ExtraFontInfo,
        IgnoreSubSuperScript, ToFormatCanvas, UseVerticalFont, PSaD, this, PixelsPerInch);
    if (OnAfterApplyStyle) OnAfterApplyStyle(this, RVCanvas, StyleNo);
}

void TRVStyle::ApplyStyleColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState, bool Printing,
    TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl) {
    bool doDefault = true;
    // The handler gets DrawState as the caller passed it, with rvtsSelected still in it even when
    // the selection is translucent; the flag is dropped only for the default drawing.
    if (OnApplyStyleColor)
        OnApplyStyleColor(this, RVCanvas, StyleNo, DrawState, TRVColoredParts{rvcpBack, rvcpText}, Printing,
            ColorMode, DarkMode, doDefault);
    if (!doDefault) return;
    // A translucent selection is painted over text in its normal colours.
    if (SelOpacity() < 100000) DrawState.Exclude(rvtsSelected);
    TextStyles()->Items(StyleNo)->ApplyColor(RVCanvas, this, DrawState, Printing, ColorMode, DarkMode, AControl);
}

// Sets only the background part, and tells the event so through the set of coloured parts. Unlike
// ApplyStyleColor, it passes rvtsSelected on whatever the selection opacity is. DrawTextBack
// relies on it to prepare the brush before filling.
void TRVStyle::ApplyStyleBackColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState,
    bool Printing, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl) {
    bool doDefault = true;
    if (OnApplyStyleColor)
        OnApplyStyleColor(this, RVCanvas, StyleNo, DrawState, TRVColoredParts{rvcpBack}, Printing, ColorMode,
            DarkMode, doDefault);
    if (!doDefault) return;
    TextStyles()->Items(StyleNo)->ApplyBackColor(RVCanvas, this, DrawState, Printing, ColorMode, DarkMode, AControl);
}

// The counterpart of ApplyStyleBackColor for the text colour alone: the event is the same one, but
// its part set holds just rvcpText, so a handler shared by all three methods must look at that
// set.
void TRVStyle::ApplyStyleTextColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState,
    bool Printing, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl) {
    bool doDefault = true;
    if (OnApplyStyleColor)
        OnApplyStyleColor(this, RVCanvas, StyleNo, DrawState, TRVColoredParts{rvcpText}, Printing, ColorMode,
            DarkMode, doDefault);
    if (!doDefault) return;
    TextStyles()->Items(StyleNo)->ApplyTextColor(RVCanvas, this, DrawState, Printing, ColorMode, DarkMode, AControl);
}

// ================================================================ text

void TRVStyle::DrawStyleText(const String& s, TRVFMXCanvas* RVCanvas, Integer AItemNo, Integer AOffsetInItem,
    Integer StyleNo, rtl::TPersistent* ARVData, TRVCoord SpaceAtLeft, TRVCoord Left, TRVCoord Top, TRVCoord Width,
    TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth, Integer SpaceCount, TRVTextDrawStates DrawState,
    bool Printing, bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode, bool DarkMode,
    TRVBiDiMode DefBiDiMode, TRVFMXCanvas* RefCanvas, Integer LeftNoExpIndex, Integer RightNoExpIndex,
    const TRVScreenAndDevice* PSaD, const rtl::TObject* AControl) {
    bool doDefault = true;
    if (OnDrawStyleText) {
        // The event has no parameters for the item, the document or the offset, so they are passed
        // through these fields of the sheet. They are set only when a handler is assigned and are
        // not reset afterwards, so their values mean something only during the event.
        ItemNo = AItemNo;
        RVData = ARVData;
        OffsetInItem = AOffsetInItem;
        OnDrawStyleText(this, s, RVCanvas, StyleNo, SpaceAtLeft, Left, Top, Width, Height, DrawOffsY, TextWidth,
            SpaceCount, DrawState, Printing, PreviewCorrection, ForMetafile, ColorMode, DarkMode, DefBiDiMode,
            RefCanvas, LeftNoExpIndex, RightNoExpIndex, PSaD, doDefault);
    }
    if (!doDefault) return;
    TextStyles()->Items(StyleNo)->Draw(s, RVCanvas, StyleNo, SpaceAtLeft, Left, Top, Width, Height, DrawOffsY,
        TextWidth, SpaceCount, this, DrawState, Printing, PreviewCorrection, ForMetafile, ColorMode, DarkMode,
        DefBiDiMode, RefCanvas, GraphicInterface(), LeftNoExpIndex, RightNoExpIndex, PSaD, AControl);
}

// Works in one of two ways. A translucent selection is a fill of the selection colour over the
// range, on top of text that is already drawn. An opaque one clips the canvas to the range and
// draws the whole string again through DrawStyleText, so that shaping and positions match the
// unselected text and only the selected part shows.
void TRVStyle::DrawSelectedStyleText(const String& s, TRVFMXCanvas* RVCanvas, Integer AItemNo,
    Integer AOffsetInItem, Integer StyleNo, rtl::TPersistent* ARVData, TRVCoord SpaceAtLeft, TRVCoord Left,
    TRVCoord Top, TRVCoord Width, TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth, Integer SpaceCount,
    TRVTextDrawStates DrawState, bool Printing, bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode,
    bool DarkMode, TRVBiDiMode DefBiDiMode, TRVFMXCanvas* RefCanvas, Integer Index1, Integer Index2,
    Integer LeftNoExpIndex, Integer RightNoExpIndex, const rtl::TObject* AControl, bool SelectionColorApplied) {
    TRVGraphicInterface* GI = GraphicInterface();
    TFontInfo* style = TextStyles()->Items(StyleNo);
    // One side with a direction is enough: the text is measured as bidirectional if either the
    // paragraph's default or the style itself specifies a mode.
    const bool bidi = DefBiDiMode != rvbdUnspecified || style->BiDiMode() != rvbdUnspecified;
    // The region is computed in the reference canvas's units (a hundred times the scale).
    const bool useRef = RefCanvas && RefCanvas != RVCanvas;
    // Character positions are measured on the reference canvas when there is one, so the
    // selection's edges agree with a layout made on it; otherwise the drawing canvas measures for
    // itself.
    TRVFMXCanvas* measureCanvas = RefCanvas ? RefCanvas : RVCanvas;
    // With a separate reference canvas a Left of 12 becomes 1200 here; without one the values pass
    // unchanged. The lower-case names are for the region only, and the later call to DrawStyleText
    // takes the unscaled parameters.
    const TRVCoord left = RVToRefCanvasScale(useRef, Left);
    const TRVCoord top = RVToRefCanvasScale(useRef, Top);
    const TRVCoord width = RVToRefCanvasScale(useRef, Width);
    const TRVCoord height = RVToRefCanvasScale(useRef, Height);
    const TRVCoord spaceAtLeft = RVToRefCanvasScale(useRef, SpaceAtLeft);
    // The free space that justification spread over the spaces, as TFontInfo::Draw measures it.
    TRVCoord extra = width - spaceAtLeft - RVToRefCanvasScale(useRef, TextWidth);
    // For example, Width 200, SpaceAtLeft 10 and TextWidth 170 leave 20 to share among the spaces.
    // A negative rest is cut to 0 only when no separate reference canvas is used; with one it is
    // kept.
    if (!useRef) extra = std::max<TRVCoord>(extra, 0);
    const Char* str = s.data();
    const Integer len = static_cast<Integer>(s.size());
    // The characters to 0-based indexes; the range helpers treat Index2 < Index1 as empty.
    const Integer i1 = Index1 - 1;
    // Index1 = 3 and Index2 = 5 become 2 and 4, both inclusive, which selects three characters.
    const Integer i2 = Index2 - 1;
    const bool focused = DrawState.Contains(rvtsControlFocused);

    // Opacity is counted so that 100000 is fully opaque; anything below it takes the overlay path
    // and never draws the text itself.
    if (SelOpacity() < 100000) {
        // The scale has to be in force before the bottom is computed, because UnderlineBottom
        // reads the metrics of the font that is on RVCanvas at that moment. The early return
        // restores it through the destructor.
        TRefCanvasScale scale(GI, RVCanvas, RefCanvas, useRef);
        // The region reaches one unit below the text height, or down to the underline if that lies
        // lower, so that an underline hanging below the line is covered by the selection too.
        const TRVCoord bottom =
            top + std::max(height + RVToRefCanvasScale(useRef, 1), UnderlineBottom(style, RVCanvas, GI));
        GI->FillTextRangeRegion(RVCanvas, measureCanvas, str, len, SpaceCount, extra, bidi, style->IsSymbolCharset(),
            i1, i2, left, left + spaceAtLeft, top, left + width, bottom, LeftNoExpIndex, RightNoExpIndex,
            GetSelectionColor(focused, true), RVOpacityToAlpha(SelOpacity()));
        return;
    }

    // The clipping is saved before the transform changes, so that restoring it brings back the
    // caller's transform too.
    TRVRegionSaveStates saved;
    GI->SaveMultiClippingRegions(RVCanvas, saved);
    try {
        // The flag is only ever added here. If SelectionColorApplied is false, DrawState goes on
        // as the caller gave it.
        if (SelectionColorApplied) DrawState.Include(rvtsSelected);
        bool notEmpty;
        {
            // The inner scope ends the scaling before the text is drawn. DrawStyleText gets
            // unscaled coordinates and the canvas's own font, so calling it inside this scope
            // would apply the 1/100 transform to them.
            TRefCanvasScale scale(GI, RVCanvas, RefCanvas, useRef);
            const TRVCoord bottom =
                top + std::max(height + RVToRefCanvasScale(useRef, 1), UnderlineBottom(style, RVCanvas, GI));
            // Narrows the clipping to the selected characters, starting from the state in saved,
            // and tells whether anything is left to draw.
            notEmpty = GI->ApplyTextRangeRegion(RVCanvas, measureCanvas, str, len, SpaceCount, extra, bidi,
                style->IsSymbolCharset(), i1, i2, left, left + spaceAtLeft, top, left + width, bottom,
                LeftNoExpIndex, RightNoExpIndex, saved);
        }
        // An empty range is skipped altogether, which also means that OnDrawStyleText is not
        // raised for it. Otherwise the handler sees this second drawing of the string as an
        // ordinary call, with the clipping already in place.
        if (notEmpty)
            DrawStyleText(s, RVCanvas, AItemNo, AOffsetInItem, StyleNo, ARVData, SpaceAtLeft, Left, Top, Width,
                Height, DrawOffsY, TextWidth, SpaceCount, DrawState, Printing, PreviewCorrection, ForMetafile,
                ColorMode, DarkMode, DefBiDiMode, RefCanvas, LeftNoExpIndex, RightNoExpIndex, nullptr, AControl);
    } catch (...) {
        // An event handler or the style's drawing may throw. The clipping is put back before the
        // exception goes on, or later drawing on the canvas would stay confined to the selected
        // range.
        GI->RestoreMultiClippingRegions(RVCanvas, saved);
        throw;
    }
    GI->RestoreMultiClippingRegions(RVCanvas, saved);
}

// ================================================================ backgrounds

void TRVStyle::DrawTextBack(TRVFMXCanvas* RVCanvas, Integer AItemNo, Integer StyleNo, rtl::TPersistent* ARVData,
    TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height, TRVTextDrawStates DrawState, bool Printing,
    TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl) {
    bool doDefault = true;
    if (OnDrawTextBack) {
        // As in DrawStyleText, the item and the document reach the handler through the sheet's
        // fields; OffsetInItem is not updated for this event.
        ItemNo = AItemNo;
        RVData = ARVData;
        OnDrawTextBack(this, RVCanvas, StyleNo, Left, Top, Width, Height, DrawState, doDefault);
    }
    // Simple text backgrounds are always the sheet's own.
    if (!doDefault && TextBackgroundKind() != rvtbkSimple) return;
    // Puts the background colour into the canvas brush, and raises OnApplyStyleColor on the way. A
    // style without a background leaves an invisible brush, and the test below then skips the
    // fill.
    ApplyStyleBackColor(RVCanvas, StyleNo, DrawState, Printing, ColorMode, DarkMode, AControl);
    TRVGraphicInterface* GI = GraphicInterface();
    if (GI->IsBrushVisible(RVCanvas)) GI->FillRect(RVCanvas, fmx::TRectF{Left, Top, Left + Width, Top + Height});
}

void TRVStyle::DrawParaBack(TRVFMXCanvas* RVCanvas, Integer ParaNo, const fmx::TRectF& Rect, bool Printing,
    TRVColorMode ColorMode, bool DarkMode, bool UseOpacity, const rtl::TObject* AControl) {
    bool doDefault = true;
    // This handler learns the paragraph only from its parameters; ItemNo and RVData are not set
    // for it and may still hold values from an earlier event.
    if (OnDrawParaBack) OnDrawParaBack(this, RVCanvas, ParaNo, Rect, doDefault);
    if (!doDefault) return;
    ParaStyles()->Items(ParaNo)->Background()->Draw(Rect, RVCanvas, Printing, ColorMode, DarkMode,
        GraphicInterface(), UseOpacity, AControl);
}

// ================================================================ marks

void TRVStyle::DrawCheckpoint(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord AreaLeft, TRVCoord Width,
    rtl::TPersistent* ARVData, Integer AItemNo, TRVCoord XShift, bool RaiseEvent, const rtl::TObject* Control) {
    bool doDefault = true;
    if (OnDrawCheckpoint) {
        RVData = ARVData;
        ItemNo = AItemNo;
        OnDrawCheckpoint(this, RVCanvas, X, Y, AItemNo, XShift, RaiseEvent, Control, doDefault);
    }
    if (!doDefault) return;
    TRVGraphicInterface* GI = GraphicInterface();
    const TRVColor color =
        MarkColor(GetColorProperty(RaiseEvent ? rvscpCheckpointEvColor : rvscpCheckpointColor), ARVData);
    // With no brush the circle is only an outline, and whatever lies under it stays visible.
    GI->SetBrush(RVCanvas, rvclNone, 255);
    // A checkpoint that belongs to an item gets its circle; the one at the document's end does not.
    if (AItemNo >= 0) {
        GI->SetPen(RVCanvas, color, 1, rvpsSolid);
        GI->Ellipse(RVCanvas, X - 2, Y - 2, X + 2, Y + 2);
    }
    // The circle uses a solid pen and the line across the area a dotted one, so the pen is set
    // again here even if the circle was drawn.
    GI->SetPen(RVCanvas, color, 1, rvpsDot);
    // The offset is taken off before aligning and added back after it, so the one-unit line is
    // centred half a unit past the aligned edge and is not smeared over two rows.
    const TRVCoord y = GI->AlignToPixelVertically(RVCanvas, Y - 0.5f) + 0.5f;
    // XShift, the horizontal scroll, is subtracted only for the line; the circle is drawn at X as
    // the caller passed it.
    TRVCoord x = GI->AlignToPixelHorizontally(RVCanvas, AreaLeft - XShift);
    if (RVCanvas && RVCanvas->NeedsLinePatternOffset()) x += 0.5f;
    GI->Line(RVCanvas, x, y, x + Width, y);
}

void TRVStyle::DrawPageBreak(TRVFMXCanvas* RVCanvas, TRVCoord Y, TRVCoord XShift, TRVPageBreakType PageBreakType,
    const rtl::TObject* Control, rtl::TPersistent* ARVData, Integer AItemNo) {
    bool doDefault = true;
    if (OnDrawPageBreak) {
        // The document and item go through the sheet's fields here as well; both must be set
        // before the handler runs.
        RVData = ARVData;
        ItemNo = AItemNo;
        OnDrawPageBreak(this, RVCanvas, Y, XShift, PageBreakType, Control, doDefault);
    }
    if (!doDefault) return;
    TRVGraphicInterface* GI = GraphicInterface();
    const TRVColor color = MarkColor(
        GetColorProperty(PageBreakType == rvpbPageBreak ? rvscpPageBreakColor : rvscpSoftPageBreakColor), ARVData);
    // The folded corner is filled with the page's white, and with the lightness-inverted white in
    // dark mode, so it keeps its contrast with the mark's outline.
    const TRVColor fill = DocumentDarkMode(ARVData) ? RVInvertColorLightness(rvclWhite) : rvclWhite;
    // The corner is 8 pixels at 96 DPI, converted to the control's own resolution so that it grows
    // with the display scale.
    const TRVCoord s = RVPixel96ToControl(Control, 8);
    // A document that is not laid out (none is without the viewer) counts as 0 wide.
    auto* doc = dynamic_cast<IRVStyleDocument*>(ARVData);
    // The point where the line stops and the corner begins. With a document 600 wide, XShift 50
    // and a corner of 8, x is 542: the line runs from -50 to 542, and the triangle's points are
    // (542, Y), (550, Y + 8) and (542, Y + 8), ending at the document's right edge.
    const TRVCoord x = (doc ? doc->GetStyleDocumentWidth() : 0) - XShift - s;
    GI->SetPen(RVCanvas, color, 1, rvpsSolid);
    GI->Line(RVCanvas, -XShift, Y, x, Y);
    GI->SetBrush(RVCanvas, fill, 255);
    GI->Polygon(RVCanvas, {fmx::TPointF{x, Y}, fmx::TPointF{x + s, Y + s}, fmx::TPointF{x, Y + s}});
}

// ================================================================ colour getters

bool TRVStyle::StyleHoverSensitive(Integer StyleNo) {
    const TFontInfo* style = TextStyles()->Items(StyleNo);
    // GetHoverColor falls back to the sheet's hover colour, so if the sheet has one, a style
    // without its own also counts as sensitive. The hover background is compared with the normal
    // one, because an equal colour would change nothing on screen.
    bool sensitive = GetHoverColor(StyleNo) != rvclNone || style->HoverBackColor() != style->BackColor() ||
                     style->HoverUnderlineColor() != rvclNone || !style->HoverEffects().Empty();
    // The handler receives the computed answer and may change it in either direction.
    if (OnStyleHoverSensitive) OnStyleHoverSensitive(this, StyleNo, sensitive);
    return sensitive;
}

TRVColor TRVStyle::GetHoverColor(Integer StyleNo) const {
    return GetHoverColorByColor(TextStyles()->Items(StyleNo)->HoverColor());
}

// rvclNone in a style means "use the sheet's hover colour"; the result can still be rvclNone if
// the sheet has none.
TRVColor TRVStyle::GetHoverColorByColor(TRVColor Color) const {
    return Color != rvclNone ? Color : GetColorProperty(rvscpHoverColor);
}

// Both outputs are set on either path, so the caller need not initialise them.
void TRVStyle::GetGridAttributes(bool AEditing, TRVColor& AGridColor, TRVPenStyle& AGridStyle) const {
    if (AEditing) {
        AGridColor = GetColorProperty(rvscpGridColor);
        AGridStyle = GridStyle();
    } else {
        AGridColor = GetColorProperty(rvscpGridReadOnlyColor);
        AGridStyle = GridReadOnlyStyle();
    }
}

// ================================================================ tab stops

void TRVStyle::GetNextTab(Integer ParaNo, TRVCoord X, const TRVScreenAndDevice& sad, TRVCoord& Position,
    String& Leader, TRVTabAlign& Align, TRVBiDiMode DefBiDiMode, TRVCoord LeftIndent, TRVCoord RightIndent,
    TRVCoord LeftMargin) {
    const TParaInfo* para = ParaStyles()->Items(ParaNo);
    Leader.clear();
    // A direction given by the caller wins over the paragraph's own.
    if (DefBiDiMode == rvbdUnspecified) DefBiDiMode = para->BiDiMode();
    const bool rtl = DefBiDiMode == rvbdRightToLeft;
    // Positions are counted from the indent's side: a right-to-left paragraph is measured as if
    // mirrored, and its result moved back at the end.
    TRVCoord x = X - LeftMargin;
    TRVCoord indent = LeftIndent;
    if (rtl) {
        // With X 100, LeftMargin 10, LeftIndent 20 and RightIndent 30, x is 100 and the indent to
        // look for is 30. finish subtracts the same difference of 10 from the position found, so
        // every return after this point must call it.
        x = x + RightIndent - LeftIndent;
        indent = RightIndent;
    }
    auto finish = [&]() {
        if (rtl) Position = Position - RightIndent + LeftIndent;
    };
    const TRVTabInfos* tabs = para->Tabs();
    const Integer count = tabs->Count();
    TRVCoord p = 0;
    // Takes the first stop beyond x in collection order, which is the nearest one only if the
    // stops are kept sorted by ascending position.
    for (Integer i = 0; i < count; ++i) {
        const TRVTabInfo* tab = tabs->Items(i);
        p = GetAsDevicePixelsX(tab->Position(), sad, 0, false);
        // With x 0, an indent of 20 and a stop at 50, the text goes to 20 first; the next tab,
        // starting from 20, then reaches 50. Leader stays empty, since the indent is not a real
        // tab stop.
        if (x < indent && indent < p) {
            // The indent comes before this stop and acts as one.
            Position = LeftMargin + indent;
            Align = rvtaLeft;
            finish();
            return;
        }
        // The comparison is strict, so a tab that starts exactly at a stop moves on to the next
        // one and always advances.
        if (x < p) {
            Position = LeftMargin + p;
            Leader = tab->Leader();
            Align = tab->Align();
            finish();
            return;
        }
    }
    // Reached when x is past all the stops. An indent that lies further still is the next
    // position: with stops at 50 and 100, x 110 and an indent of 120 the answer is 120. The margin
    // of 0.001 keeps rounding noise from producing a tab of almost no width.
    if (indent > x + 0.001f && (count == 0 || indent > p + 0.001f)) {
        Position = LeftMargin + indent;
        Align = rvtaLeft;
        finish();
        return;
    }
    TRVCoord d = GetAsDevicePixelsX(DefTabWidth(), sad, 0, false);
    // A default width that converts to zero or less would divide by zero below.
    if (d <= 0) d = 1;
    // Takes the first multiple of the default width beyond x. With d 48, x 100 gives trunc(148 /
    // 48) * 48 = 144, and x 96, already on a multiple, also gives 144 rather than staying in
    // place.
    Position = LeftMargin + std::trunc((x + d) / d) * d;
    Align = rvtaLeft;
    finish();
}
