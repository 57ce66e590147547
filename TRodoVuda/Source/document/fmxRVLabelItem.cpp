// Label items: data, measuring, drawing, numbered properties, RVF record, stored formatting and
// the RTF, DOCX, HTML, Markdown and text forms.
#include "document/fmxRVLabelItem.h"

#include <algorithm>
#include <cmath>

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "document/fmxRVSeqItem.h"
#include "style/fmxRVHtmlSave.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "style/fmxRVRTFSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxDLines.h"
#include "document/fmxRVPrintHooks.h"
#include "rtl/Classes.h"
#include "rtl/StartupCode.h"

namespace {

// Chooses between the two forms in SaveOOXML. A missing style sheet or a number outside it, such
// as the -1 used there without a document, gives false.
bool IsSymbolFont(TRVStyle* Style, Integer StyleNo) {
    return Style && StyleNo >= 0 && StyleNo < Style->TextStyles()->Count() &&
           Style->TextStyles()->GetItem(StyleNo)->Charset() == 2;
}

}  // namespace

// ---------------------------------------------------------------- RTF text

TRVAnsiString RVMakeRTFText(const TRVUnicodeString& S, TRVCodePage CodePage) {
    TRVAnsiString r;
    for (char16_t c : S) {
        switch (c) {
        // Backslash and braces are RTF syntax and must be escaped, or label text could open or
        // close groups in the output.
        case u'\\': r += "\\\\"; continue;
        case u'{': r += "\\{"; continue;
        case u'}': r += "\\}"; continue;
        // The blank after a control word is its delimiter and is swallowed by the reader; without
        // it a following letter would become part of the word.
        case u'\t': r += "\\tab "; continue;
        case 0x00A0: r += "\\~"; continue;
        case 0x2013: r += "\\endash "; continue;
        case 0x2014: r += "\\emdash "; continue;
        case 0x2018: r += "\\lquote "; continue;
        case 0x2019: r += "\\rquote "; continue;
        case 0x201C: r += "\\ldblquote "; continue;
        case 0x201D: r += "\\rdblquote "; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x80) {
            r += static_cast<char>(c);
            continue;
        }
        if (c < 0x20) {  // control characters have no text form
            r += "?";
            continue;
        }
        // A character of the code page is written as its byte; others as \u with one fallback.
        const TRVAnsiString a = RVUnicodeToAnsi(CodePage, TRVUnicodeString(1, c));
        if (a.size() == 1 && static_cast<unsigned char>(a[0]) >= 0x80 &&
            RVAnsiToUnicode(CodePage, a) == TRVUnicodeString(1, c)) {
            r += RVEscapeRTFString(a);
        } else {
            r += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
        }
    }
    return r;
}

// ---------------------------------------------------------------- construction and properties

TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* ARVData) : TRVRectItemInfo(ARVData) {
    // A label sits on the baseline like text and starts with spacing 0, unlike the plain rectangle
    // item. SaveRVFExtraProperties makes up for that difference.
    StyleNo = rvsLabel;
    VAlign = rvvaBaseline;
    Spacing = 0;
    FParentRVData = ARVData;
    if (ARVData) FCanUseCustomPPI = ARVData->GetFlags().Contains(rvflCanUseCustomPPI);
}

TRVLabelItemInfo::TRVLabelItemInfo(TCustomRVData* ARVData, Integer ATextStyleNo, const TRVUnicodeString& AText)
    : TRVLabelItemInfo(ARVData) {
    FTextStyleNo = ATextStyleNo;
    FText = AText;
}

// Clearing FUpdated makes the next UpdateMe measure again. Code that writes FText directly, as
// Assign does, must clear the flag itself.
void TRVLabelItemInfo::SetText(const TRVUnicodeString& Value) {
    FText = Value;
    FUpdated = false;
}

void TRVLabelItemInfo::SetTextStyleNo(Integer Value) {
    FTextStyleNo = Value;
    FUpdated = false;
}

// Setting the same value returns early and so keeps the current measurement. The three setters
// that follow work the same way.
void TRVLabelItemInfo::SetMinWidth(TRVStyleLength Value) {
    if (Value == FMinWidth) return;
    FMinWidth = Value;
    FUpdated = false;
}

void TRVLabelItemInfo::SetRemoveInternalLeading(bool Value) {
    if (Value == FRemoveInternalLeading) return;
    FRemoveInternalLeading = Value;
    FUpdated = false;
}

void TRVLabelItemInfo::SetRemoveSpaceBelow(bool Value) {
    if (Value == FRemoveSpaceBelow) return;
    FRemoveSpaceBelow = Value;
    FUpdated = false;
}

void TRVLabelItemInfo::SetUseTypoMetric(bool Value) {
    if (Value == FUseTypoMetric) return;
    FUseTypoMetric = Value;
    FUpdated = false;
}

// The pointer is not owned. UpdateMe measures with this document's styles and resolution, so it
// must point to a living document; Inserted and the two undo methods keep it current.
void TRVLabelItemInfo::SetParentRVData(TCustomRVData* Value) { FParentRVData = Value; }

TRVStyle* TRVLabelItemInfo::Style() const { return FParentRVData ? FParentRVData->GetRVStyle() : nullptr; }

// Measuring, drawing and export share this number, so they agree on the font. Without a document
// the label's stored number is used, and without a style sheet the range cannot be checked.
Integer TRVLabelItemInfo::GetEffectiveTextStyleNo(TCustomRVData* ARVData) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    Integer s = ARVData ? ARVData->GetActualTextStyle(this) : TextStyleNo();
    if (s == rvsDefStyle) s = 0;
    // A number outside the style sheet (a damaged file) falls back to the first style.
    if (style && (s < 0 || s >= style->TextStyles()->Count())) s = 0;
    return s;
}

// ---------------------------------------------------------------- measuring

bool TRVLabelItemInfo::MeasureText(const TRVUnicodeString& AText, TCustomRVData* ARVData,
    const TRVScreenAndDevice* PSaD, TRVFMXCanvas* Canvas, bool UseMinWidth, bool OnReferenceCanvas,
    TRVLabelMetrics& M) {
    // Returns false with M untouched when the document, canvas, style sheet or graphic interface
    // is not there. Callers then keep the sizes they had. Nothing is stored in the item, so the
    // method serves both screen and printer.
    if (!ARVData || !Canvas) return false;
    TRVStyle* style = ARVData->GetRVStyle();
    if (!style || style->TextStyles()->Count() == 0) return false;
    TRVGraphicInterface* GI = style->GraphicInterface();
    if (!GI) return false;
    const Integer s = GetEffectiveTextStyleNo(ARVData);
    const float ppi = ARVData->GetPixelsPerInch();
    // The line metrics are rounded to whole twips of the style's full-size font, as a text run's
    // of the same style are (a subscript or superscript is measured in its smaller font).
    const TFontInfo* fi = style->TextStyles()->GetItem(s);
    const bool script = fi->SubSuperScriptType() != rvsssNormal;
    // Puts the style's font on the canvas and returns the scale between font units and twips.
    // FullSize selects the font without the reduction for subscript or superscript.
    const auto apply = [&](bool FullSize) {
        style->ApplyStyle(Canvas, s, rvbdUnspecified, FCanUseCustomPPI, false, nullptr, FullSize, OnReferenceCanvas,
            ARVData->UseVerticalFonts(), PSaD, ppi);
        return RVFontUnitsPerTwip(GI->GetFont(Canvas), fi->Size());
    };
    // The order matters for a subscript or superscript: the full-size font supplies the scale,
    // then the second call leaves the smaller font on the canvas for the metrics and the text
    // width below.
    const double unitsPerTwip = script ? apply(true) : apply(false);
    if (script) apply(false);
    TRVFMXTextMetric tm;
    GI->GetTextMetrics(Canvas, tm, nullptr);
    TRVLabelMetrics r;
    r.Height = tm.tmHeight;
    r.Descend = tm.tmDescent;
    r.YOffs = 0;
    bool typo = false;
    if (std::unique_ptr<TRVFMXOutlineTextmetric> otm = RVAllocLineTextMetrics(Canvas, GI, nullptr, unitsPerTwip)) {
        if (otm->otmfsSelection & RVUseTypoMetricsFlag) {
            // The font asks for its typographic metrics: they win over the options.
            typo = true;
            // otmDescent is negative below the baseline, so subtracting it adds. With ascent 12,
            // descent -4 and line gap 1 the height is 17 and Descend is 4. If tmAscent is 14,
            // DrawOffsY is 14 - 12 - 1 = 1, and drawing 1 higher puts the baseline at 13, which is
            // the height less the descent.
            r.Height = otm->otmAscent - otm->otmDescent;
            if (!FRemoveInternalLeading) r.Height += otm->otmLineGap;
            r.Descend = -otm->otmDescent;
            r.DrawOffsY = tm.tmAscent - otm->otmAscent;
            if (!FRemoveInternalLeading) r.DrawOffsY -= otm->otmLineGap;
            // Tells UpdateMe that this measurement supplies an offset; otherwise the item's own
            // DrawOffsY stays as it is.
            r.DrawOffsYSet = true;
        } else if (FUseTypoMetric) {
            // Trims the space above the typographic ascent. With tmAscent 14 and otmAscent 12 the
            // box loses 2 in height, and YOffs = -2 moves the text up by the same amount so that
            // its top still fits.
            if (FRemoveInternalLeading) {
                r.Height -= tm.tmAscent - otm->otmAscent;
                r.YOffs = -(tm.tmAscent - otm->otmAscent);
            }
            // The sum is the space below the typographic descent, as otmDescent is negative: 4 +
            // (-3) = 1. Height and Descend shrink together, which leaves the baseline where it
            // was.
            if (FRemoveSpaceBelow) {
                r.Height -= tm.tmDescent + otm->otmDescent;
                r.Descend -= tm.tmDescent + otm->otmDescent;
            }
        }
    }
    // Without typographic metrics the font's internal leading is cut instead. The typo flag
    // prevents a second cut when the font's own metrics have already been used.
    if (FRemoveInternalLeading && !FUseTypoMetric && !typo) {
        r.Height -= tm.tmInternalLeading;
        r.YOffs = -tm.tmInternalLeading;
    }
    r.Width = GI->TextWidth(Canvas, AText, false, false);
    // The factor 100 of the reference canvas is taken out before the minimum width is compared,
    // because that width is already in normal pixels.
    if (OnReferenceCanvas) {
        r.Width /= 100;
        r.Height /= 100;
        r.Descend /= 100;
        r.YOffs /= 100;
        r.DrawOffsY /= 100;
    }
    // The minimum widens the box and does not shorten long text. Print formatting passes false and
    // applies the minimum itself in device pixels.
    if (UseMinWidth) {
        const TRVCoord mw = style->GetAsPixels(FMinWidth, ppi, 0);
        if (mw > r.Width) r.Width = mw;
    }
    M = r;
    return true;
}

// Refreshes the cached screen measurement that the size methods and painting share. With a null
// canvas MeasureText fails, so the previous sizes remain and FUpdated stays false; the next call
// that brings a canvas then measures.
void TRVLabelItemInfo::UpdateMe(TRVFMXCanvas* Canvas, bool OnReferenceCanvas) {
    if (FUpdated || !FParentRVData) return;
    TRVLabelMetrics m;
    m.DrawOffsY = DrawOffsY;
    if (!MeasureText(FText, FParentRVData, nullptr, Canvas, true, OnReferenceCanvas, m)) return;
    FOnReferenceCanvas = OnReferenceCanvas;
    Width = m.Width;
    Height = m.Height;
    Descend = m.Descend;
    YOffs = m.YOffs;
    if (m.DrawOffsYSet) DrawOffsY = m.DrawOffsY;
    // Remembered for two uses: ToDevice scales the cached sizes from this resolution, and
    // OnDocWidthChange compares it with the current one to detect a change.
    FLastUsedDPI = FParentRVData->GetPixelsPerInch();
    FUpdated = true;
}

// ---------------------------------------------------------------- sizes

float TRVLabelItemInfo::GetWidth(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    // Without a canvas nothing new can be measured, so the width is the latest cached one plus a
    // border on both sides. GetHeight follows the same pattern. Without a style the border is
    // taken as a plain number.
    UpdateMe(nullptr);
    const float border = RVStyle ? RVStyle->GetAsPixels(GetBorderWidth(), PixelsPerInch, MinLineWidth)
                                 : static_cast<float>(GetBorderWidth());
    return Width + 2 * border;
}

float TRVLabelItemInfo::GetHeight(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    UpdateMe(nullptr);
    const float border = RVStyle ? RVStyle->GetAsPixels(GetBorderHeight(), PixelsPerInch, MinLineWidth)
                                 : static_cast<float>(GetBorderHeight());
    return Height + 2 * border;
}

float TRVLabelItemInfo::GetDescend(TRVStyle* RVStyle, TRVCoord MinLineWidth, float PixelsPerInch) {
    UpdateMe(nullptr);
    const float border = RVStyle ? RVStyle->GetAsPixels(GetBorderHeight(), PixelsPerInch, MinLineWidth)
                                 : static_cast<float>(GetBorderHeight());
    // The descent gains one border, the lower one, whereas the height gains two.
    return Descend + border;
}

namespace {
// Measured screen values in device pixels: the vertical device resolution over the resolution
// of the measurement (for the width too).
float ToDevice(float V, const TRVScreenAndDevice* PSaD, float LastUsedDPI) {
    // A width of 48 measured at 96 dpi becomes 48 * 600 / 96 = 300 on a 600 dpi device. A
    // resolution of 0 means no measurement has been recorded, and the value passes unscaled, which
    // avoids dividing by zero.
    return LastUsedDPI > 0 ? V * static_cast<float>(PSaD->ppiyDevice) / LastUsedDPI : V;
}
}  // namespace

// Text and border are converted separately: the cached text width is scaled from the screen
// measurement, while the border goes from style units straight to device pixels. Without a device
// or style the screen value is returned. The height and descent versions do the same with vertical
// values.
float TRVLabelItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!PSaD || !RVStyle) return GetWidth(RVStyle, MinLineWidth, PixelsPerInch);
    UpdateMe(nullptr);
    return ToDevice(Width, PSaD, FLastUsedDPI) +
           2 * RVStyle->GetAsDevicePixelsX(GetBorderWidth(), PSaD, PixelsPerInch, MinLineWidth, false);
}

float TRVLabelItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!PSaD || !RVStyle) return GetHeight(RVStyle, MinLineWidth, PixelsPerInch);
    UpdateMe(nullptr);
    return ToDevice(Height, PSaD, FLastUsedDPI) +
           2 * RVStyle->GetAsDevicePixelsY(GetBorderHeight(), PSaD, PixelsPerInch, MinLineWidth, false);
}

float TRVLabelItemInfo::GetDescendEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    if (!PSaD || !RVStyle) return GetDescend(RVStyle, MinLineWidth, PixelsPerInch);
    UpdateMe(nullptr);
    return ToDevice(Descend, PSaD, FLastUsedDPI) +
           RVStyle->GetAsDevicePixelsY(GetBorderHeight(), PSaD, PixelsPerInch, MinLineWidth, false);
}

// Returns the wider of the text and the minimum width, plus both borders. When a device is given
// the canvas is withheld from UpdateMe, so a device measurement cannot overwrite the cached screen
// sizes.
TRVCoord TRVLabelItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TRVFMXCanvas* RVCanvas, TCustomRVData* ARVData) {
    TCustomRVData* data = ARVData ? ARVData : FParentRVData;
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    // A label whose text changed (a renumbered note) is measured on the canvas of the layout
    // that asks (the screen's): a table sizes its columns by it before it lays its cells out.
    UpdateMe(sad ? nullptr : RVCanvas, FOnReferenceCanvas);
    if (!style) return Width;
    const float ppi = data->GetPixelsPerInch();
    const TRVCoord w = sad ? ToDevice(Width, sad, FLastUsedDPI) : Width;
    const TRVCoord mw = style->GetAsDevicePixelsX(FMinWidth, sad, ppi, 0, false);
    return std::max(w, mw) + 2 * style->GetAsDevicePixelsX(GetBorderWidth(), sad, ppi, 0, false);
}

// ---------------------------------------------------------------- formatting and painting

void TRVLabelItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, bool Printing, TRVFMXCanvas* Canvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* PSaD, TRVCoord& Desc, bool OnReferenceCanvas) {
    (void)DocWidth;
    TCustomRVData* data = ARVData ? ARVData : FParentRVData;
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!dli || !style) return;
    const float ppi = data->GetPixelsPerInch();
    // Screen formatting goes through the cache in the item, and painting later uses the same
    // numbers. Print formatting further down writes to the draw item alone, so printing does not
    // disturb the screen layout.
    if (!Printing) {
        // A changed resolution makes the cached pixels stale even though no property of the label
        // has changed.
        if (FLastUsedDPI != ppi) FUpdated = false;
        UpdateMe(Canvas, OnReferenceCanvas);
        const float bw = style->GetAsPixels(GetBorderWidth(), ppi, 0);
        const float bh = style->GetAsPixels(GetBorderHeight(), ppi, 0);
        dli->SetSize(Width + 2 * bw, Height + 2 * bh);
        dli->DrawOffsY = DrawOffsY;
        Desc = Descend + bh;
        return;
    }
    TRVLabelMetrics m;
    m.DrawOffsY = dli->DrawOffsY;
    // When measuring fails, the draw item and Desc keep their earlier values.
    if (!MeasureText(GetTextForPrintMeasuring(data), data, PSaD, Canvas, false, OnReferenceCanvas, m)) return;
    const float mw = style->GetAsDevicePixelsX(FMinWidth, PSaD, ppi, 0, false);
    const float bw = style->GetAsDevicePixelsX(GetBorderWidth(), PSaD, ppi, 0, false);
    const float bh = style->GetAsDevicePixelsY(GetBorderHeight(), PSaD, ppi, 0, false);
    // The minimum width is applied here in device pixels, which is why MeasureText was told to
    // ignore it.
    dli->SetSize(std::max(m.Width, mw) + 2 * bw, m.Height + 2 * bh);
    dli->DrawOffsY = m.DrawOffsY;
    // Measured on the device: the formatter takes it in document units.
    Desc = RVPrintedDescentToDocument(PSaD, m.Descend + bh);
}

// Measures the text that will really be printed, which may differ from the text used for layout
// once the page is known. If it cannot be measured, the draw item's width stands, or 0 without a
// draw item.
TRVCoord TRVLabelItemInfo::GetFinalPrintingWidth(TRVFMXCanvas* Canvas, TRVDrawLineInfo* dli,
    const TRVScreenAndDevice* PSaD, Integer PageCount, Integer PageNo, TCustomRVData* ARVData) {
    TCustomRVData* data = ARVData ? ARVData : FParentRVData;
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    TRVLabelMetrics m;
    if (!style || !MeasureText(GetTextForPrinting(data, dli, PageCount, PageNo), data, PSaD, Canvas, true, false, m))
        return dli ? dli->Width : 0;
    return m.Width + 2 * style->GetAsDevicePixelsX(GetBorderWidth(), PSaD, data->GetPixelsPerInch(), 0, false);
}

void TRVLabelItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    (void)NoMetafiles;
    TCustomRVData* data = ARVData ? ARVData : FParentRVData;
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!style) return;
    // Does nothing when the label is up to date; otherwise the label is measured on the painting
    // canvas so that the rectangle below fits the text.
    UpdateMe(RVCanvas);
    TRVGraphicInterface* gi = style->GraphicInterface();
    const float ppi = data->GetPixelsPerInch();
    const TRVCoord mlw = gi->MinLineWidth(RVCanvas);
    const TRVCoord bw = style->GetAsPixels(GetBorderWidth(), ppi, mlw);
    const TRVCoord bh = style->GetAsPixels(GetBorderHeight(), ppi, mlw);
    // With SelOpacity under 100000 the selected state is dropped, so the label keeps its normal
    // colours. DrawLabelText then also treats it as unselected when it decides on field
    // highlighting.
    if (style->SelOpacity() < 100000) State &= ~rvidsSelected;
    // The frame needs a positive width, a colour other than 0 and a draw item for its size. It is
    // inset by the outer spacing, and the empty brush leaves the inside unpainted.
    if (BorderWidth > 0 && BorderColor != 0 && dli) {
        const TRVCoord oh = style->GetAsPixels(OuterHSpacing, ppi, mlw);
        const TRVCoord ov = style->GetAsPixels(OuterVSpacing, ppi, mlw);
        gi->SetPen(RVCanvas, data->GetActualColor(BorderColor), style->GetAsPixels(BorderWidth, ppi, mlw),
            rvpsInsideFrame);
        gi->SetBrush(RVCanvas, rvclNone, 255);
        const fmx::TRectF r = gi->AlignRectToPixel(RVCanvas,
            fmx::TRectF{X + oh, Y + ov, X + dli->GetObjectWidth() - oh, Y + dli->GetObjectHeight() - ov});
        gi->Rectangle(RVCanvas, r.Left, r.Top, r.Right, r.Bottom);
    }
    TRVDataRootProperties* props = data->GetRootProperties();
    // The text rectangle is the measured size moved in by the border, so its width equals the
    // cached Width.
    DrawLabelText(fmx::TRectF{X + bw, Y + bh, X + bw + Width, Y + bh + Height}, RVCanvas, nullptr, bh, bw, ForMetafile,
        data, FText, props && props->DarkMode, data->GetScreenColorMode(), dli, State);
}

void TRVLabelItemInfo::Print(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVDrawLineInfo* dli,
    const TRVScreenAndDevice* PSaD, TRVColorMode ColorMode, Integer PageCount, Integer PageNo, TCustomRVData* ARVData) {
    TCustomRVData* data = ARVData ? ARVData : FParentRVData;
    TRVStyle* style = data ? data->GetRVStyle() : nullptr;
    if (!style || !dli) return;
    const float ppi = data->GetPixelsPerInch();
    const TRVCoord bw = style->GetAsDevicePixelsX(GetBorderWidth(), PSaD, ppi, 0, false);
    const TRVCoord bh = style->GetAsDevicePixelsY(GetBorderHeight(), PSaD, ppi, 0, false);
    // The rectangle is derived from the draw item, whose size was set in device pixels while
    // formatting for print. Width and Height hold screen values and would be too small or too
    // large on a printer.
    const fmx::TRectF r{X + bw, Y + bh, X + dli->GetObjectWidth() - bw, Y + dli->GetObjectHeight() - bh};
    TRVDataRootProperties* props = data->GetRootProperties();
    DrawLabelText(r, RVCanvas, PSaD, bh, bw, false, data, GetTextForPrinting(data, dli, PageCount, PageNo),
        props && props->DarkMode, ColorMode, dli, rvidsPrint);
}

// Draws background, text and hidden mark inside Rect for both screen and printer. PSaD is null on
// screen. Output is clipped to Rect, and the clip is restored on the normal and on the exception
// path, or later items on the canvas would be cut off.
void TRVLabelItemInfo::DrawLabelText(const fmx::TRectF& Rect, TRVFMXCanvas* Canvas, const TRVScreenAndDevice* PSaD,
    TRVCoord BorderHeight, TRVCoord BorderWidth, bool ForMetafile, TCustomRVData* ARVData,
    const TRVUnicodeString& AText, bool DarkMode, TRVColorMode ColorMode, TRVDrawLineInfo* dli, Integer State) {
    (void)BorderHeight; (void)BorderWidth;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    if (!style || style->TextStyles()->Count() == 0) return;
    TRVGraphicInterface* gi = style->GraphicInterface();
    TRVRegionSaveState clip;
    gi->IntersectClipRectEx(Canvas, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, clip);
    try {
        const Integer s = GetEffectiveTextStyleNo(ARVData);
        const bool printing = (State & rvidsPrint) != 0;
        TRVTextDrawStates ds;
        if (State & rvidsSelected) ds.Include(rvtsSelected);
        if (State & rvidsHover) ds.Include(rvtsHover);
        if (State & rvidsControlFocused) ds.Include(rvtsControlFocused);
        const float ppi = PSaD ? static_cast<float>(PSaD->ppiyScreen) : ARVData->GetPixelsPerInch();
        // The font and colours must be set before the brush test, the width measurement and the
        // text output, which take them from the canvas.
        style->ApplyStyle(Canvas, s, rvbdUnspecified, FCanUseCustomPPI, false, nullptr, false, false,
            ARVData->UseVerticalFonts(), PSaD, ppi);
        style->ApplyStyleColor(Canvas, s, ds, printing, ColorMode, DarkMode, nullptr);
        // Field highlighting, unless selected.
        bool highlight = false;
        // A selected label is not highlighted, so the selection colours stay visible. In the
        // "current" mode two state bits are needed together: the label is current and the control
        // has the focus.
        if (!(State & rvidsSelected)) {
            if (style->FieldHighlightType() == rvfhAlways)
                highlight = true;
            else if (style->FieldHighlightType() == rvfhCurrent && (State & rvidsCurrent) &&
                     (State & rvidsControlFocused))
                highlight = true;
        }
        // The highlight replaces the style's background; the two are not painted over each other.
        if (highlight)
            gi->FillColorRect(Canvas, Rect, ARVData->GetActualColor(style->GetColorProperty(rvscpFieldHighlightColor)));
        else if (gi->IsBrushVisible(Canvas))
            gi->FillRect(Canvas, Rect);
        TFontInfo* fi = style->TextStyles()->GetItem(s);
        // The font's own underline is removed because a hidden label gets its special underline
        // below, and both would overlap.
        if (Hidden) {
            fmx::TFont* f = gi->GetFont(Canvas);
            if (f) f->SetStyle(f->Style() - fmx::TFontStyles{fmx::fsUnderline});
        }
        // DrawOffsY is subtracted and YOffs is added, so a positive DrawOffsY and a negative YOffs
        // both raise the text. These are the offsets computed in MeasureText.
        const TRVCoord top = Rect.Top - (dli ? dli->DrawOffsY : 0) + YOffs;
        const TRVCoord tw = gi->TextWidth(Canvas, AText, false, false);
        const TRVCoord rw = Rect.Width();
        const Integer len = static_cast<Integer>(AText.size());
        // Text is placed at its natural width when there is a minimum width or when it fits
        // exactly. For a rectangle from 100 to 160 and text 40 wide, right alignment starts at 120
        // and centring at (100 + 160 - 40) / 2 = 110.
        if (FMinWidth > 0 || tw == rw) {
            TRVCoord x = Rect.Left;
            if (FAlignment == taRightJustify)
                x = Rect.Right - tw;
            else if (FAlignment == taCenter)
                x = (Rect.Left + Rect.Right - tw) / 2;
            gi->TextOut(Canvas, x, top, tw, Rect.Height(), AText.data(), len, ForMetafile, nullptr);
        } else if (len > 0) {
            // The text is stretched or squeezed to the rectangle.
            TRVBiDiMode bidi = fi->BiDiMode();
            // The text style's direction comes first and the paragraph's is the fallback. It has
            // to be settled before the glyph advances are requested.
            if (bidi == rvbdUnspecified) bidi = ARVData->GetParaBiDiMode(ParaNo);
            const bool rtl = bidi == rvbdRightToLeft;
            std::unique_ptr<TCustomRVGlyphDXData> dx =
                gi->GetGlyphDX(Canvas, AText.data(), len, 0, 0, rtl, false, true, false, -1, -1);
            // The spacing step works on len entries, so a shorter advance array is rejected and
            // the text is drawn unstretched. If the rectangle is 50 wide and the text 48, the
            // remaining 2 is spread over the characters; a negative difference squeezes them.
            if (dx && static_cast<Integer>(dx->PDX.size()) >= len) {
                TRVGraphicInterface::DistributeSpacingToDX(AText.data(), len, dx->PDX.data(), rw - tw, -1, -1,
                    dx->POrder.empty() ? nullptr : dx->POrder.data());
                gi->TextOutWithDX(Canvas, Rect.Left, top, rw, Rect.Height(), AText.data(), len, 0, 0, ForMetafile,
                    dx.get());
            } else {
                gi->TextOut(Canvas, Rect.Left, top, tw, Rect.Height(), AText.data(), len, ForMetafile, nullptr);
            }
        }
        if (Hidden)
            RVDrawHiddenUnderline(Canvas, gi->GetFontColor(Canvas), Rect.Left, Rect.Right,
                gi->AlignToPixelVertically(Canvas, Rect.Bottom), gi);
        // Clears the brush so that later drawing on the canvas does not inherit the label's
        // background.
        gi->SetBrush(Canvas, rvclNone, 255);
    } catch (...) {
        gi->RestoreClippingRegion(Canvas, clip);
        throw;
    }
    gi->RestoreClippingRegion(Canvas, clip);
}

TRVUnicodeString TRVLabelItemInfo::GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* dli,
    Integer PageCount, Integer PageNo) {
    (void)ARVData; (void)PageCount; (void)PageNo;
    // A footnote reference numbered per page: once pagination has linked it to its placed
    // footnote, it prints the footnote's number on the page.
    if (auto* fdi = dynamic_cast<TRVFootnoteDrawItem*>(dli); fdi && fdi->DocumentRVData)
        if (auto* seq = dynamic_cast<TRVSeqItemInfo*>(this))
            if (const Integer index = RVGetFootnoteIndexOnPage(fdi->DocumentRVData); index > 0)
                return seq->GetDisplayString(nullptr, index);
    return FText;
}

TRVUnicodeString TRVLabelItemInfo::GetTextForPrintMeasuring(TCustomRVData* ARVData) {
    (void)ARVData;
    // Layout runs before the page of a label is settled, so the stored text sets the space.
    // GetFinalPrintingWidth later measures the page-dependent text.
    return FText;
}

// ---------------------------------------------------------------- item protocol

void TRVLabelItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVLabelItemInfo*>(Source)) {
        SetTextStyleNo(src->TextStyleNo());
        FText = src->FText;
        ProtectTextStyleNo = src->ProtectTextStyleNo;
        FMinWidth = src->FMinWidth;
        FAlignment = src->FAlignment;
        Cursor = src->Cursor;
        FRemoveInternalLeading = src->FRemoveInternalLeading;
        FRemoveSpaceBelow = src->FRemoveSpaceBelow;
        FUseTypoMetric = src->FUseTypoMetric;
        FUpdated = false;
    }
    TRVRectItemInfo::Assign(Source);
}

// A label behaves as text inside the line. Protecting the text style also stops the label from
// handing its style on as the current one.
bool TRVLabelItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    switch (Prop) {
    case rvbpDrawingChangesFont: case rvbpAlwaysInText: return true;
    // Text: placed in the line as text is, at fractional positions (a note number that starts a
    // line keeps the line's pitch).
    case rvbpIntegerCoords: return false;
    case rvbpSwitchToAssStyleNo: return !ProtectTextStyleNo;
    default: return TRVRectItemInfo::GetBoolValue(Prop);
    }
}

bool TRVLabelItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* RVStyle) const {
    // Shared by the jump-related answers. It checks the style sheet and the range, so the hover
    // test below may use the style without repeating the checks as long as jump() is evaluated
    // first.
    auto jump = [&]() {
        if (!RVStyle) return false;
        const Integer n = GetActualTextStyleNo(RVStyle);
        return n >= 0 && n < RVStyle->TextStyles()->Count() && RVStyle->TextStyles()->GetItem(n)->Jump();
    };
    switch (Prop) {
    case rvbpDisplayActiveState: return RVStyle && RVStyle->FieldHighlightType() == rvfhCurrent;
    case rvbpJump: case rvbpAllowsFocus: case rvbpXORFocus: return jump();
    case rvbpHotColdJump: return jump() && RVStyle->StyleHoverSensitive(GetActualTextStyleNo(RVStyle));
    case rvbpPrintToBMP: return false;
    case rvbpActualPrintSize: return true;
    default: return TRVRectItemInfo::GetBoolValueEx(Prop, RVStyle);
    }
}

void TRVLabelItemInfo::Execute(TCustomRVData* ARVData) {
    // A jump label runs the formatted document's jump handling; the base document has none.
    (void)ARVData;
}

// Reports true when the label has a cursor of its own, in addition to whatever the inherited
// method reports; 0 stands for no own cursor.
bool TRVLabelItemInfo::MouseMove(Integer Shift, TRVCoord X, TRVCoord Y, Integer ItemNo, TCustomRVData* ARVData) {
    bool r = TRVRectItemInfo::MouseMove(Shift, X, Y, ItemNo, ARVData);
    if (Cursor != 0) r = true;
    return r;
}

// A label may be created for one document and inserted into another, so the parent and the
// custom-resolution flag are both taken from the receiving document.
void TRVLabelItemInfo::Inserted(TCustomRVData* ARVData, Integer ItemNo) {
    if (ARVData) {
        SetParentRVData(ARVData);
        FCanUseCustomPPI = ARVData->GetFlags().Contains(rvflCanUseCustomPPI);
    }
    TRVRectItemInfo::Inserted(ARVData, ItemNo);
}

void TRVLabelItemInfo::MovingToUndoList(Integer ItemNo, TCustomRVData* ARVData, rtl::TObject* AContainerUndoItem) {
    TRVRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
    // The undo list belongs to the root editor's document, which outlives the container the
    // label leaves (a table cell may be deleted while the label waits in the undo list).
    if (ARVData) SetParentRVData(ARVData->GetAbsoluteRootData());
}

// Reverses MovingToUndoList: the label again measures with the document it returns to, not with
// the root document.
void TRVLabelItemInfo::MovingFromUndoList(Integer ItemNo, TCustomRVData* ARVData) {
    TRVRectItemInfo::MovingFromUndoList(ItemNo, ARVData);
    if (ARVData) SetParentRVData(ARVData);
}

bool TRVLabelItemInfo::ApplyStyleConversion(TCustomRVData* ARVData, Integer ItemNo, void* UserData, Integer ConvType,
    bool Recursive) {
    // A protected label skips the conversion completely, including the inherited part. Otherwise
    // the new style may have another font, so the measurement is discarded.
    if (ProtectTextStyleNo) return false;
    const bool r = TRVRectItemInfo::ApplyStyleConversion(ARVData, ItemNo, UserData, ConvType, Recursive);
    FUpdated = false;
    return r;
}

void TRVLabelItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TRVRectItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    // The minimum width is a length in style units and must be converted together with the style
    // sheet, or its real size would change. Without a style it is left alone.
    if (RVStyle) FMinWidth = RVStyle->GetAsDifferentUnitsEx(FMinWidth, OldUnits, NewUnits);
}

void TRVLabelItemInfo::AfterLoading(TRVLoadFormat FileFormat) {
    TRVRectItemInfo::AfterLoading(FileFormat);
    // Sizes that came with a file may have been measured with other fonts, so the label is
    // measured anew.
    FUpdated = false;
}

// ---------------------------------------------------------------- numbered properties

bool TRVLabelItemInfo::GetExtraIntPropertyEx(Integer Prop, Integer& Value) {
    // Booleans are reported as 0 or 1. The identifiers handled here are the same as in
    // SetExtraIntPropertyEx and GetExtraIntPropertyReformat; a new property belongs in all three.
    switch (Prop) {
    case rvepProtectTextStyleNo: Value = ProtectTextStyleNo ? 1 : 0; return true;
    case rvepRemoveInternalLeading: Value = FRemoveInternalLeading ? 1 : 0; return true;
    case rvepCursor: Value = Cursor; return true;
    case rvepMinWidth: Value = FMinWidth; return true;
    case rvepAlignment: Value = FAlignment; return true;
    case rvepRemoveSpaceBelow: Value = FRemoveSpaceBelow ? 1 : 0; return true;
    case rvepUseTypoMetric: Value = FUseTypoMetric ? 1 : 0; return true;
    default: return TRVRectItemInfo::GetExtraIntPropertyEx(Prop, Value);
    }
}

bool TRVLabelItemInfo::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    // Properties that change the size go through their setters, which clear FUpdated. Style
    // protection and the cursor do not affect measuring and are assigned directly.
    switch (Prop) {
    case rvepProtectTextStyleNo: ProtectTextStyleNo = Value != 0; return true;
    case rvepRemoveInternalLeading: SetRemoveInternalLeading(Value != 0); return true;
    case rvepCursor: Cursor = static_cast<TCursor>(Value); return true;
    case rvepMinWidth: SetMinWidth(Value); return true;
    case rvepAlignment:
        // Values outside the enumeration (damaged input) are refused.
        if (Value < taLeftJustify || Value > taCenter) return false;
        SetAlignment(static_cast<TAlignment>(Value));
        return true;
    case rvepRemoveSpaceBelow: SetRemoveSpaceBelow(Value != 0); return true;
    case rvepUseTypoMetric: SetUseTypoMetric(Value != 0); return true;
    default: return TRVRectItemInfo::SetExtraIntPropertyEx(Prop, Value);
    }
}

bool TRVLabelItemInfo::GetExtraStrPropertyEx(Integer Prop, TRVUnicodeString& Value) {
    if (Prop == rvespText) {
        Value = FText;
        return true;
    }
    return TRVRectItemInfo::GetExtraStrPropertyEx(Prop, Value);
}

bool TRVLabelItemInfo::SetExtraStrPropertyEx(Integer Prop, const TRVUnicodeString& Value) {
    if (Prop == rvespText) {
        SetText(Value);
        return true;
    }
    return TRVRectItemInfo::SetExtraStrPropertyEx(Prop, Value);
}

TRVReformatType TRVLabelItemInfo::GetExtraIntPropertyReformat(Integer Prop) const {
    // Matches the cost of a change to its effect: no layout for protection and cursor, a reformat
    // for properties that alter the size, and a repaint for alignment, which moves text inside an
    // unchanged box.
    switch (Prop) {
    case rvepProtectTextStyleNo: case rvepCursor: return rvrfNone;
    case rvepRemoveInternalLeading: case rvepMinWidth: case rvepRemoveSpaceBelow: case rvepUseTypoMetric:
        return rvrfNormal;
    case rvepAlignment: return rvrfRepaint;
    default: return TRVRectItemInfo::GetExtraIntPropertyReformat(Prop);
    }
}

TRVReformatType TRVLabelItemInfo::GetExtraStrPropertyReformat(Integer Prop) const {
    if (Prop == rvespText) return rvrfNormal;
    return TRVRectItemInfo::GetExtraStrPropertyReformat(Prop);
}

namespace {
struct TLabelPropName {
    const char* Name;
    Integer Id;
};
// Names of properties in files, matched exactly. SaveRVFExtraProperties writes three of them as
// literals, so renaming an entry here would stop those values from being read back.
constexpr TLabelPropName LabelPropNames[] = {
    {"protect", rvepProtectTextStyleNo}, {"removeinternalleading", rvepRemoveInternalLeading},
    {"cursor", rvepCursor}, {"minwidth", rvepMinWidth}, {"alignment", rvepAlignment},
    {"removespacebelow", rvepRemoveSpaceBelow}, {"usetypometric", rvepUseTypoMetric}};
}  // namespace

// Turns a named property into its numbered form, so range checks and invalidation happen in
// SetExtraIntPropertyEx. Unknown names go to the base class.
bool TRVLabelItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    for (const TLabelPropName& p : LabelPropNames)
        if (PropName == p.Name) return SetExtraIntPropertyEx(p.Id, RVStrToIntRaw(rtl::ToUTF8(Value)));
    return TRVRectItemInfo::SetExtraCustomProperty(PropName, Value);
}

// ---------------------------------------------------------------- stored formatting

void TRVLabelItemInfo::SaveFormattingToStream(rtl::TStream* Stream, TRVDrawLineInfo* DrawItem) {
    (void)DrawItem;
    // The record is the marker -1, five 4-byte floats and one flag byte, 21 bytes after the
    // marker. The order of the floats must match the assignments in LoadFormattingFromStream.
    const int32_t marker = -1;
    Stream->WriteBuffer(&marker, 4);
    for (float v : {Width, Height, Descend, YOffs, DrawOffsY}) Stream->WriteBuffer(&v, 4);
    const Byte u = FUpdated ? 1 : 0;
    Stream->WriteBuffer(&u, 1);
}

// The marker must have been consumed by the caller. Values are collected in locals first, so a
// stream that ends early returns false and leaves the label's sizes unchanged.
bool TRVLabelItemInfo::LoadFormattingFromStream(rtl::TStream* Stream) {
    float v[5];
    Byte u = 0;
    for (float& f : v)
        if (Stream->Read(&f, 4) != 4) return false;
    if (Stream->Read(&u, 1) != 1) return false;
    Width = v[0];
    Height = v[1];
    Descend = v[2];
    YOffs = v[3];
    DrawOffsY = v[4];
    // A record stored while the measurement was out of date restores that state, and the next
    // UpdateMe with a canvas measures again.
    FUpdated = u != 0;
    return true;
}

// ---------------------------------------------------------------- RVF

Integer TRVLabelItemInfo::GetRVFExtraPropertyCount() const {
    Integer n = TRVRectItemInfo::GetRVFExtraPropertyCount();
    if (Spacing == 1) ++n;
    if (FRemoveInternalLeading) ++n;
    if (FRemoveSpaceBelow) ++n;
    if (!FUseTypoMetric) ++n;
    return n;
}

void TRVLabelItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVRectItemInfo::SaveRVFExtraProperties(Stream);
    // The rectangle leaves out a spacing of 1, its own default; a label starts with 0, so a
    // label with spacing 1 says so or it would come back with 0.
    if (Spacing == 1) RVWriteExtraIntProperty(Stream, rvepSpacing, 1);
    if (FRemoveInternalLeading) RVWriteCustomIntProperty(Stream, "removeinternalleading", 1);
    if (FRemoveSpaceBelow) RVWriteCustomIntProperty(Stream, "removespacebelow", 1);
    // Typographic metrics are written only when switched off, so a record without this line means
    // they are on.
    if (!FUseTypoMetric) RVWriteCustomIntProperty(Stream, "usetypometric", 0);
}

// Writes four lines in a fixed order: text style, minimum width, alignment, protection.
// ReadLabelRVFLine takes them back by index 0 to 3, so the order may not change on one side alone.
void TRVLabelItemInfo::SaveLabelRVFLines(rtl::TStream* Stream, TCustomRVData* ARVData) {
    TRVDataRootProperties* props = ARVData ? ARVData->GetRootProperties() : nullptr;
    const bool names = props && props->RVFOptions.Contains(rvfoUseStyleNames);
    RVWriteLine(Stream, RVEncodeTextStyleField(ARVData ? ARVData->GetRVStyle() : nullptr, names, TextStyleNo()));
    RVWriteLine(Stream, RVIntToStrA(FMinWidth));
    RVWriteLine(Stream, RVIntToStrA(FAlignment));
    RVWriteLine(Stream, ProtectTextStyleNo ? "protect" : "no-protect");
}

void TRVLabelItemInfo::ReadLabelRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, Integer Index,
    bool UTF8Strings, bool& AssStyleNameUsed) {
    switch (Index) {
    // The field parser is tried first, and a line it rejects is read as a plain integer.
    // SetTextStyleNo is used in both cases so that the label is measured again.
    case 0: {
        const char* P = s.c_str();
        Integer n = TextStyleNo();
        bool used = false;
        if (RVParseTextStyleField(P, ARVData ? ARVData->GetRVStyle() : nullptr, UTF8Strings, n, used)) {
            if (used) AssStyleNameUsed = true;
            SetTextStyleNo(n);
        } else {
            SetTextStyleNo(RVStrToIntRaw(s));  // raises on malformed input
        }
        break;
    }
    case 1: SetMinWidth(RVStrToIntRaw(s)); break;
    case 2: {
        const Integer a = RVStrToIntRaw(s);
        // An alignment outside the enumeration is read as left.
        FAlignment = a >= taLeftJustify && a <= taCenter ? static_cast<TAlignment>(a) : taLeftJustify;
        break;
    }
    // Only the exact word turns protection on; other content reads as unprotected.
    case 3: ProtectTextStyleNo = s == "protect"; break;
    default: break;
    }
}

void TRVLabelItemInfo::SaveLabelRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo,
    bool ForceSameAsPrev, bool WithText) {
    // The fixed lines are the text, the four label lines and the item name: 6 with the text and 5
    // without. With two extra properties and the text the header announces 8.
    SaveRVFHeaderLine(Stream, ARVData, (WithText ? 6 : 5) + GetRVFExtraPropertyCount(), AParaNo, ForceSameAsPrev, 0);
    if (WithText) RVWriteLine(Stream, RVEncodeStringField(FText));
    SaveLabelRVFLines(Stream, ARVData);
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    SaveRVFExtraProperties(Stream);
}

void TRVLabelItemInfo::SaveRVF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer AParaNo,
    const TRVRawByteString& Name, bool ForceSameAsPrev) {
    (void)ItemNo; (void)Name;
    SaveLabelRVF(Stream, ARVData, AParaNo, ForceSameAsPrev, true);
}

bool TRVLabelItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // Line numbers mirror SaveLabelRVF with text: 0 is the text, 1 to 4 are the label lines
    // shifted down to index 0 to 3, and 5 is the name. Later lines are handled by the base class.
    switch (LineNo) {
    case 0: SetText(RVDecodeStringField(s, UTF8Strings, style ? style->DefCodePage() : 0)); break;
    case 1: case 2: case 3: case 4: ReadLabelRVFLine(s, ARVData, LineNo - 1, UTF8Strings, AssStyleNameUsed); break;
    default:
        ReadRVFNameOrRectLine(5, s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
            UTF8Complete, AssStyleNameUsed, PixelsPerInch);
    }
    return true;
}

void TRVLabelItemInfo::ReadRVFNameOrRectLine(Integer NameLineNo, const TRVRawByteString& s, TCustomRVData* ARVData,
    TRVFReadMode ReadType, Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode,
    TRVFReadState& ReadState, bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch) {
    // NameLineNo is a parameter because the name follows a varying number of fixed lines, for
    // instance when the text line is left out. The parent document is attached at this point, so
    // the label can find its styles once it has been read.
    if (LineNo == NameLineNo) {
        Name = s;
        SetParentRVData(ARVData);
        return;
    }
    TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState, UTF8Strings,
        UTF8Complete, AssStyleNameUsed, PixelsPerInch);
}

// ---------------------------------------------------------------- export

void TRVLabelItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
    TCustomRVData* ARVData) {
    TRVRectItemInfo::FillRTFTables(RTFTables, ListOverrideCountList, ARVData);
    // The colour has to be registered before the text is written, under the same condition that
    // SaveRTF uses for its border, since SaveRTF looks up the index there.
    if (RTFTables && BorderWidth > 0 && BorderColor != 0) RTFTables->AddColor(BorderColor);
}

// The code page comes from the effective text style and decides which characters RVMakeRTFText can
// write as bytes. Without a document it is 0.
void TRVLabelItemInfo::DoSaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, const TRVUnicodeString& AText) {
    TRVCodePage cp = 0;
    if (ARVData) cp = ARVData->GetStyleCodePage(GetEffectiveTextStyleNo(ARVData));
    RVWriteAnsiString(Stream, RVMakeRTFText(AText, cp));
}

void TRVLabelItemInfo::SaveRTF(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo, Integer ALevel,
    TRVRTFSavingData* SavingData, Integer DocType, bool HiddenParent) {
    (void)ItemNo; (void)ALevel; (void)DocType;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const bool hidden = Hidden || HiddenParent;
    const bool border = BorderWidth > 0 && BorderColor != 0;
    // The hidden group is the outer one and the border group the inner one. Each opened group is
    // closed under the same condition after the text, which keeps the braces balanced in the four
    // combinations.
    if (hidden) RVWriteAnsiString(Stream, "{\\v ");
    if (border) {
        const Integer color = SavingData && SavingData->RTFTables ? SavingData->RTFTables->GetColorIndex(BorderColor) : 0;
        // Border width and spacing are converted to twips, the unit RTF uses here. The final blank
        // ends the last control word, so that label text starting with a digit is not read as part
        // of the colour index.
        RVWriteAnsiString(Stream, "{\\chbrdr\\brdrs\\brdrw" + RVIntToStrA(style ? style->GetAsTwips(BorderWidth) : BorderWidth) +
                                      "\\brsp" + RVIntToStrA(style ? style->GetAsTwips(Spacing) : Spacing) + "\\brdrcf" +
                                      RVIntToStrA(color) + " ");
    }
    DoSaveRTF(Stream, ARVData, FText);
    if (border) RVWriteAnsiString(Stream, "}");
    if (hidden) RVWriteAnsiString(Stream, "}");
}

void TRVLabelItemInfo::SaveOOXML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData, bool HiddenParent) {
    (void)ItemNo; (void)SavingData; (void)HiddenParent;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const Integer s = ARVData ? GetEffectiveTextStyleNo(ARVData) : -1;
    // Characters of a symbol font are written one by one as w:sym with the font name and a
    // four-digit hexadecimal code, for example F0B7. Other text goes into a single w:t element
    // with XML escaping.
    if (IsSymbolFont(style, s)) {
        const TRVAnsiString font = RVEncodeOOXMLAttr(style->TextStyles()->GetItem(s)->FontName());
        TRVAnsiString out;
        for (char16_t c : FText)
            out += "<w:sym w:font=\"" + font + "\" w:char=\"" + RVIntToHexA(c, 4) + "\"/>";
        RVWriteAnsiString(Stream, out);
    } else {
        RVWriteAnsiString(Stream, "<w:t>" + RVEncodeOOXMLStr(FText) + "</w:t>");
    }
}

TRVRawByteString TRVLabelItemInfo::GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, Integer ItemNo,
    TRVDocXSavingData* SavingData) {
    (void)ItemNo; (void)SavingData;
    if (!(BorderWidth > 0 && BorderColor != 0)) return {};
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    const double twips = style ? style->GetAsTwips(BorderWidth) : BorderWidth;
    // w:sz is measured in eighths of a point and a point is 20 twips, so a border of 15 twips
    // gives 15 * 8 / 20 = 6, which is 0.75 pt. The spacing is given in whole points.
    const Integer sz = static_cast<Integer>(std::nearbyint(twips * 8 / 20));
    const Integer space =
        static_cast<Integer>(std::nearbyint(style ? static_cast<double>(style->GetAsPoints(Spacing)) : Spacing));
    return "<w:bdr w:val=\"single\" w:sz=\"" + RVIntToStrA(sz) + "\" w:space=\"" + RVIntToStrA(space) + "\" w:color=\"" +
           RVGetOOXMLColor(BorderColor, true) + "\"/>";
}

void TRVLabelItemInfo::GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W,
    TRVStyleLength& H) {
    (void)ARVData;
    // A label is exported as text, so there is no image size to report.
    IsResized = false;
    W = 0;
    H = 0;
}

void TRVLabelItemInfo::GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS,
    TRVHTMLSavingData* SavingData, bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) {
    TRVRectItemInfo::GetCSS(ARVData, NoPadding, CSS, SavingData, NoVAlign, ANoHTMLImageSize, NoColor);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // The minimum width and its alignment are written together, because alignment has an effect
    // only in a box wider than its text. A style is needed to express the length in CSS.
    if (FMinWidth > 0 && style) {
        RVAppendWithSpaceA(CSS, "min-width : " + style->GetCSSSize(FMinWidth) + ";");
        const char* a = FAlignment == taRightJustify ? "right" : FAlignment == taCenter ? "center" : "left";
        RVAppendWithSpaceA(CSS, TRVAnsiString("text-align : ") + a + ";");
    }
    // Inline elements ignore min-width, hence inline-block. The indent is reset because a block
    // container would otherwise inherit the paragraph's first-line indent. An empty CSS stays
    // empty, and SaveToHTML then writes no span.
    if (!CSS.empty()) CSS = "display : inline-block; text-indent : 0; " + CSS;
}

void TRVLabelItemInfo::SaveToHTML(rtl::TStream* Stream, TCustomRVData* ARVData, Integer ItemNo,
    const TRVUnicodeString& AText, TRVHTMLSavingData* SavingData) {
    (void)ItemNo; (void)AText;
    const TRVHTMLEncoding enc = SavingData ? SavingData->Encoding : rvhtmleUTF8;
    const TRVAnsiString text = RVEncodeHTMLText(FText, enc);
    // Simplified HTML takes the encoded text alone, without span or float.
    if (SavingData && SavingData->HTMLSavingType == rvhtmlstSimplified) {
        RVWriteAnsiString(Stream, text);
        return;
    }
    TRVAnsiString out;
    // Side alignment is expressed by a floating div around the span. The opening and closing tags
    // test the same two conditions, so the nesting stays correct.
    const bool floating = VAlign == rvvaLeft || VAlign == rvvaRight;
    if (floating) out += TRVAnsiString("<div style=\"float: ") + (VAlign == rvvaLeft ? "left" : "right") + ";\">";
    const TRVAnsiString css =
        SavingData ? GetCSSStyleAttribute(ARVData, SavingData, false, false, false, false) : TRVAnsiString();
    if (!css.empty()) out += "<span " + css + ">";
    out += text;
    if (!css.empty()) out += "</span>";
    if (floating) out += "</div>";
    RVWriteAnsiString(Stream, out);
}

void TRVLabelItemInfo::AsMarkdown(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVMarkdownSavingData* SavingData, TRVUnicodeString& S, bool& ShouldEncode) {
    (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    S = FText;
    // The raw text is returned, and the flag asks the caller to escape characters that have a
    // meaning in Markdown.
    ShouldEncode = true;
}

TRVUnicodeString TRVLabelItemInfo::AsText(TCustomRVData* ARVData, Integer ItemNo, const TRVUnicodeString& AText,
    TRVTextSavingData* SavingData) {
    (void)ARVData; (void)ItemNo; (void)AText; (void)SavingData;
    return FText;
}

// ---------------------------------------------------------------- unit start-up

RTL_STARTUP_CODE void fmxRVLabelItemInitialization() { RVRegisterItemClass(rvsLabel, RVItemClassOf<TRVLabelItemInfo>()); }

RTL_STARTUP_CODE void fmxRVLabelItemFinalization() {
    // Looks up the factory without creating one, since it may already be gone at shutdown; in that
    // case there is nothing to unregister.
    if (TRVItemFactory* f = RVGetExistingItemFactory()) f->UnregisterItemClass(RVItemClassOf<TRVLabelItemInfo>());
}

void TRVLabelItemInfo::OnDocWidthChange(TRVCoord DocWidth, TRVDrawLineInfo* dli, TRVFMXCanvas* RVCanvas,
    TCustomRVData* ARVData, const TRVScreenAndDevice* sad, TRVCoord& HShift, TRVCoord& Desc,
    TRVDocWidthChangeStates State) {
    // A label is not shifted horizontally. The state set is reduced to the two flags that the
    // measuring overload needs: printing and use of the reference canvas.
    HShift = 0;
    OnDocWidthChange(DocWidth, dli, State.Contains(rvdwcsPrinting), RVCanvas, ARVData, sad, Desc,
        State.Contains(rvdwcsUseFormatCanvas));
}
