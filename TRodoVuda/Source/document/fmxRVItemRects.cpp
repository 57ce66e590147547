/*
 * Implements the shared behaviour of non-text items: sizes, saved properties, HTML and CSS output,
 * and drawing. For HTML, the tag builder calls virtual attribute and CSS methods; each derived
 * version runs its base first and then appends its own parts, and the CSS switch decides which of
 * the two outputs carries the layout. For RVF, a record's header announces a line count taken from
 * the property counter, so the counter and the property writer must test the same conditions.
 * Painting resolves style lengths to pixels first, then draws fill, border, current-item frame and
 * hidden mark in that order. Style, data and saving objects are borrowed from the caller and often
 * may be null, in which case the code falls back to raw values or skips the step.
 */
#include "document/fmxRVItemRects.h"

#include "document/fmxCRVData.h"
#include "document/fmxRVFMisc.h"
#include "style/fmxRVHtmlSave.h"
#include "document/fmxRVSavingData.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/SysUtils.h"

namespace {

// Text for an HTML attribute value in the output encoding: the characters that could end the
// value or start markup are escaped; in 8-bit output every non-ASCII character is a reference.
TRVAnsiString HTMLOutput(const TRVUnicodeString& e, TRVHTMLEncoding Encoding);

// Escaping runs before encoding on purpose: the numeric references that HTMLOutput adds contain
// '&', and escaping them afterwards would turn "&#233;" into "&amp;#233;". Surrogate pairs pass
// through the default branch unit by unit and are joined later.
TRVAnsiString HTMLAttrText(const TRVUnicodeString& S, TRVHTMLEncoding Encoding) {
    TRVUnicodeString e;
    e.reserve(S.size());
    for (Char c : S) {
        switch (c) {
        case u'&': e += u"&amp;"; break;
        case u'<': e += u"&lt;"; break;
        case u'>': e += u"&gt;"; break;
        case u'"': e += u"&quot;"; break;
        default: e += c;
        }
    }
    return HTMLOutput(e, Encoding);
}

// UTF-8, or 8-bit text with a character reference for every non-ASCII character.
TRVAnsiString HTMLOutput(const TRVUnicodeString& e, TRVHTMLEncoding Encoding) {
    if (Encoding == rvhtmleUTF8) return rtl::ToUTF8(e);
    TRVAnsiString r;
    for (size_t i = 0; i < e.size(); ++i) {
        char32_t c = e[i];
        // A high surrogate counts as a pair only when a low one follows; the length test comes
        // before e[i + 1] is read. For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600,
        // written as "&#128512;".
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < e.size() && e[i + 1] >= 0xDC00 && e[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (e[i + 1] - 0xDC00);
            // Skips the low half, which would otherwise be written a second time as a reference of
            // its own.
            ++i;
        }
        if (c < 128) r += static_cast<char>(c);
        else r += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
    return r;
}

// Part added to an attribute or style list, after one space unless it is the first.
void AppendSpaced(TRVAnsiString& Text, const TRVAnsiString& Part) {
    // An empty part must leave no trace, or optional attributes would produce doubled blanks.
    if (Part.empty()) return;
    if (!Text.empty()) Text += ' ';
    Text += Part;
}

}  // namespace

// ---------------------------------------------------------------- TRVNonTextItemInfo

float TRVNonTextItemInfo::GetHeightEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    float v = GetHeight(RVStyle, MinLineWidth, PixelsPerInch);
    // Without PSaD the result stays in screen pixels. Heights and descents scale by the vertical
    // ratio, widths by the horizontal one, so the X and Y converters are not interchangeable.
    return PSaD ? RVScreenToDeviceY(*PSaD, v) : v;
}

float TRVNonTextItemInfo::GetWidthEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    float v = GetWidth(RVStyle, MinLineWidth, PixelsPerInch);
    return PSaD ? RVScreenToDeviceX(*PSaD, v) : v;
}

float TRVNonTextItemInfo::GetDescendEx(TRVStyle* RVStyle, const TRVScreenAndDevice* PSaD, TRVCoord MinLineWidth,
    float PixelsPerInch) {
    float v = GetDescend(RVStyle, MinLineWidth, PixelsPerInch);
    return PSaD ? RVScreenToDeviceY(*PSaD, v) : v;
}

// The cache entry is removed before DoFreeThumbnail runs, so the cache is told while the thumbnail
// still exists. With null ARVData, no root properties, or an item that is not an
// IRVThumbnailOwner, the cache step is skipped but the thumbnail is still freed.
void TRVNonTextItemInfo::FreeThumbnail(TCustomRVData* ARVData) {
    if (!HasThumbnail()) return;
    if (ARVData) {
        TRVDataRootProperties* props = ARVData->GetRootProperties();
        auto* owner = dynamic_cast<IRVThumbnailOwner*>(this);
        if (props && owner) props->GetThumbnailCache()->RemoveThumbnail(owner);
    }
    DoFreeThumbnail();
}

// A source of another class gives a null cast: the two flags keep their values and the base still
// gets its chance to copy what it shares with the source.
void TRVNonTextItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVNonTextItemInfo*>(Source)) {
        DeleteProtect = src->DeleteProtect;
        Hidden = src->Hidden;
    }
    TCustomRVItemInfo::Assign(Source);
}

// Flags travel as 0 or 1. A property not handled here goes to the base, whose result tells the
// caller whether it is known.
bool TRVNonTextItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    switch (Prop) {
    case rvepDeleteProtect: Value = DeleteProtect ? 1 : 0; return true;
    case rvepHidden: Value = Hidden ? 1 : 0; return true;
    default: return TCustomRVItemInfo::GetExtraIntProperty(Prop, Value);
    }
}

bool TRVNonTextItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    switch (Prop) {
    case rvepDeleteProtect: DeleteProtect = Value != 0; return true;
    case rvepHidden: Hidden = Value != 0; return true;
    default: return TCustomRVItemInfo::SetExtraIntProperty(Prop, Value);
    }
}

// Counts just the flags that are set, because SaveRVFExtraProperties writes no line for a false
// one. A new property has to be added to both methods under the same condition, or the line count
// in the record header will not match the lines that follow.
Integer TRVNonTextItemInfo::GetRVFExtraPropertyCount() const {
    return TCustomRVItemInfo::GetRVFExtraPropertyCount() + (DeleteProtect ? 1 : 0) + (Hidden ? 1 : 0);
}

void TRVNonTextItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TCustomRVItemInfo::SaveRVFExtraProperties(Stream);
    if (DeleteProtect) RVWriteExtraIntProperty(Stream, rvepDeleteProtect, 1);
    if (Hidden) RVWriteExtraIntProperty(Stream, rvepHidden, 1);
}

bool TRVFullLineItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    return Prop == rvbpFullWidth || TRVNonTextItemInfo::GetBoolValue(Prop);
}

// ---------------------------------------------------------------- TRVSimpleRectItemInfo

void TRVSimpleRectItemInfo::GetImageSizeForHTML(TCustomRVData* ARVData, bool& IsResized, TRVStyleLength& W,
    TRVStyleLength& H) {
    // Zeroed first because GetExtraIntProperty may leave its output untouched when an item does
    // not have the property; zero then means "no explicit size".
    W = 0;
    H = 0;
    GetExtraIntProperty(rvepImageWidth, W);
    GetExtraIntProperty(rvepImageHeight, H);
    // Must be taken before the fallbacks below fill in W and H, after which an explicit size can
    // no longer be told from a natural one.
    IsResized = W > 0 || H > 0;
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // Width and height fall back independently: with an explicit width of 200 and no height, W
    // stays 200, H becomes the image's own height at 96 pixels per inch, and IsResized is true.
    // Without a style the pixel value is returned unconverted, which matches callers that also
    // skip conversion when there is no style.
    if (W <= 0) W = style ? style->HTMLPixelsToUnits(static_cast<float>(GetImageWidth(style, 96))) : GetImageWidth(style, 96);
    if (H <= 0) H = style ? style->HTMLPixelsToUnits(static_cast<float>(GetImageHeight(style, 96))) : GetImageHeight(style, 96);
}

void TRVSimpleRectItemInfo::GetHTMLImageAttributes(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text,
    bool AddSpace, TRVHTMLSavingData* SavingData, bool NoHTMLImageSize, const TRVUnicodeString& Alt) {
    TRVHTMLEncoding enc = SavingData ? SavingData->Encoding : rvhtmleUTF8;
    // Assigns rather than appends, so whatever Text held is lost. The alt attribute is written
    // even when Alt is empty.
    Text = "alt=\"" + HTMLAttrText(Alt, enc) + "\"";
    if (!Hint.empty()) AppendSpaced(Text, HTMLOutput(RVMakeHintAttribute(rvsfHTML, Hint), enc));
    // Sizes appear as attributes when CSS is off or the attribute option is set; GetCSS leaves
    // them out under that same option, so with CSS on the size goes to one place only.
    if (SavingData && (!SavingData->UseCSS() || SavingData->ImageOptions.Contains(rvhtmlsioImageSizeAttributes))) {
        bool resized = false;
        TRVStyleLength w = 0, h = 0;
        GetImageSizeForHTML(ARVData, resized, w, h);
        // An explicit size is written even with NoHTMLImageSize; that flag suppresses only the
        // natural size requested through rvhtmlsioImageSizes.
        if (resized || (SavingData->ImageOptions.Contains(rvhtmlsioImageSizes) && !NoHTMLImageSize)) {
            TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
            Integer pw = style ? style->GetAsHTMLPixels(w) : w, ph = style ? style->GetAsHTMLPixels(h) : h;
            AppendSpaced(Text, "width=" + SavingData->GetIntAttrVal(pw) + " height=" + SavingData->GetIntAttrVal(ph));
        }
    }
    // The id comes with its own leading blank.
    if (ARVData && SavingData) Text += ARVData->GetHTMLImgIdAttr(ItemNo, SavingData->UseCSS(), enc);
    if (AddSpace && !Text.empty()) Text += ' ';
}

void TRVSimpleRectItemInfo::GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS,
    TRVHTMLSavingData* SavingData, bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) {
    (void)NoPadding; (void)NoVAlign; (void)NoColor;
    // Clears CSS first, so overrides must call this version before appending their own
    // declarations.
    CSS.clear();
    if (Hidden) AppendSpaced(CSS, "display : none;");
    // Comes after the hidden declaration, which is needed whichever way the size is saved.
    if (SavingData && SavingData->ImageOptions.Contains(rvhtmlsioImageSizeAttributes)) return;
    bool resized = false;
    TRVStyleLength w = 0, h = 0;
    GetImageSizeForHTML(ARVData, resized, w, h);
    if (resized || (SavingData && SavingData->ImageOptions.Contains(rvhtmlsioImageSizes) && !ANoHTMLImageSize)) {
        TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
        // Lengths in style units need a style to become CSS sizes, so without one no size is
        // declared, even for a resized item.
        if (style) AppendSpaced(CSS, "width : " + style->GetCSSSize(w) + "; height : " + style->GetCSSSize(h) + ";");
    }
}

TRVAnsiString TRVSimpleRectItemInfo::GetCSSStyleAttribute(TCustomRVData* ARVData, TRVHTMLSavingData* SavingData,
    bool NoPadding, bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) {
    // Without CSS the layout is carried by the attributes from GetHTMLImageAttributes, so nothing
    // is returned here.
    if (!SavingData || !SavingData->UseCSS()) return {};
    TRVAnsiString css;
    GetCSS(ARVData, NoPadding, css, SavingData, NoVAlign, ANoHTMLImageSize, NoColor);
    if (css.empty()) return {};
    return "style=\"" + css + "\" ";
}

// Both helper calls are virtual at some level, so a derived item adds its alignment, border and
// spacing without overriding this method. The pieces are joined without separators: attrs and
// style each end with a blank, as in alt="A&amp;B" followed directly by src=.
// GetExtraHTMLImageAttributes comes right after a closing quote, so an override has to supply its
// own leading blank.
void TRVSimpleRectItemInfo::GetHTMLImageTag(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text,
    TRVHTMLSavingData* SavingData, bool NoHTMLImageSize, const TRVUnicodeString& Alt, const TRVUnicodeString& Location) {
    TRVAnsiString attrs;
    GetHTMLImageAttributes(ARVData, ItemNo, attrs, true, SavingData, NoHTMLImageSize, Alt);
    TRVAnsiString style = GetCSSStyleAttribute(ARVData, SavingData, false, false, NoHTMLImageSize, false);
    TRVHTMLEncoding enc = SavingData ? SavingData->Encoding : rvhtmleUTF8;
    // The order matters: backslashes become slashes while the path is still raw, then URL encoding
    // runs, and HTML escaping is last because it protects the finished attribute value.
    TRVAnsiString src = HTMLAttrText(RVEncodeURLChars(RVConvertBackslashesToSlashes(Location)), enc);
    Text = "<img " + attrs + style + "src=\"" + src + "\"" + GetExtraHTMLImageAttributes() +
           (SavingData ? SavingData->GetEndingSlash() : TRVAnsiString()) + ">";
}

// ---------------------------------------------------------------- TRVRectItemInfo

bool TRVRectItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
    bool& AssStyleNameUsed) {
    (void)ARVData; (void)UTF8Strings; (void)AssStyleNameUsed;
    // A header line that ends here has no alignment field; it is read as baseline rather than
    // refused.
    if (*P == 0 || *P == '\r' || *P == '\n') {
        VAlign = rvvaBaseline;
        return true;
    }
    Integer v = 0;
    // The number is the enumeration's position, 0 to 6, as GetRVFHeaderTail writes it. Reordering
    // TRVVAlign would therefore change the meaning of saved documents. On failure VAlign keeps its
    // former value.
    if (!RVParseInteger(P, v) || v < rvvaBaseline || v > rvvaRight) return false;
    VAlign = static_cast<TRVVAlign>(v);
    return true;
}

bool TRVRectItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
    // Floating is derived from VAlign, not stored, so changing the alignment is enough to change
    // the answer.
    if (Prop == rvbpFloating) return VAlign == rvvaLeft || VAlign == rvvaRight;
    return TRVSimpleRectItemInfo::GetBoolValue(Prop);
}

void TRVRectItemInfo::Paint(TRVCoord X, TRVCoord Y, TRVFMXCanvas* RVCanvas, Integer State, TRVDrawLineInfo* dli,
    TCustomRVData* ARVData, bool ForMetafile, bool NoMetafiles) {
    (void)dli; (void)ForMetafile; (void)NoMetafiles;
    if (!ARVData || !ARVData->GetRVStyle()) return;
    TRVStyle* style = ARVData->GetRVStyle();
    TRVCoord mlw = style->GraphicInterface()->MinLineWidth(RVCanvas);
    float ppi = ARVData->GetPixelsPerInch();
    // The rectangle is the item's full size, outer spacing included; PaintDef takes the outer
    // spacing off again for the fill and the border.
    PaintDef(RVCanvas, State, true, ARVData, X, Y, GetWidth(style, mlw, ppi), GetHeight(style, mlw, ppi));
}

void TRVRectItemInfo::PaintDef(TRVFMXCanvas* RVCanvas, Integer State, bool PaintBackground, TCustomRVData* ARVData,
    TRVCoord X, TRVCoord Y, TRVCoord W, TRVCoord H) {
    if (!ARVData || !ARVData->GetRVStyle()) return;
    TRVStyle* style = ARVData->GetRVStyle();
    TRVGraphicInterface* gi = style->GraphicInterface();
    TRVCoord mlw = gi->MinLineWidth(RVCanvas);
    float ppi = ARVData->GetPixelsPerInch();
    // Lengths are kept in style units and turned into pixels on each paint, so the same item draws
    // correctly at different resolutions.
    TRVCoord oh = style->GetAsPixels(OuterHSpacing, ppi, mlw), ov = style->GetAsPixels(OuterVSpacing, ppi, mlw);
    if (PaintBackground) {
        TRVColor fill = BackgroundColor;
        TRVCoord grow = 0;
        // The selection colour replaces the background only when SelOpacity() is exactly 100000;
        // with other values the item keeps its own background here. The focus bit is passed on so
        // that the style can choose the colour by focus.
        if ((State & rvidsSelected) && style->SelOpacity() == 100000) {
            fill = style->GetSelectionColor((State & rvidsControlFocused) != 0, true);
            grow = 1;
        }
        if (fill != 0) {
            // With X = 10, W = 100 and oh = 5 the fill spans 15 to 105; when selected it grows by
            // one pixel on each side, to 14 and 106, and so shows around the border.
            fmx::TRectF r{X + oh - grow, Y + ov - grow, X + W - oh + grow, Y + H - ov + grow};
            gi->FillColorRect(RVCanvas, gi->AlignRectToPixel(RVCanvas, r), ARVData->GetActualColor(fill));
        }
    }
    if (BorderWidth > 0 && BorderColor != 0) {
        gi->SetPen(RVCanvas, ARVData->GetActualColor(BorderColor), style->GetAsPixels(BorderWidth, ppi, mlw),
            rvpsInsideFrame);
        // The empty brush keeps Rectangle from painting over the background drawn above. The
        // border is drawn after the fill for the same reason, and it does not grow with the
        // selection.
        gi->SetBrush(RVCanvas, rvclNone, 255);
        gi->Rectangle(RVCanvas, X + oh, Y + ov, X + W - oh, Y + H - ov);
    }
    TRVColor current = style->GetColorProperty(rvscpCurrentItemColor);
    if ((State & rvidsCurrent) && current != 0) {
        gi->SetPen(RVCanvas, ARVData->GetActualColor(current), 1, rvpsSolid);
        gi->SetBrush(RVCanvas, rvclNone, 255);
        // Lies one pixel outside the full rectangle, outer spacing included, so it stays clear of
        // the border. It therefore draws beyond the W by H area given to the item.
        gi->Rectangle(RVCanvas, X - 1, Y - 1, X + W + 1, Y + H + 1);
    }
    if (Hidden) {
        // The mark takes the colour of the first text style, or black when the style list is
        // empty, where GetItem(0) would have nothing to return.
        TRVColor c = style->TextStyles()->Count() > 0 ? style->TextStyles()->GetItem(0)->Color() : rvclBlack;
        RVDrawHiddenUnderline(RVCanvas, ARVData->GetActualColor(c), X, X + W,
            gi->AlignToPixelVertically(RVCanvas, Y + H + 1), gi);
    }
}

void TRVRectItemInfo::GetHTMLImageAttributes(TCustomRVData* ARVData, Integer ItemNo, TRVAnsiString& Text,
    bool AddSpace, TRVHTMLSavingData* SavingData, bool NoHTMLImageSize, const TRVUnicodeString& Alt) {
    // AddSpace is passed as false because more attributes may follow; the final blank is added
    // once, at the end of this method.
    TRVSimpleRectItemInfo::GetHTMLImageAttributes(ARVData, ItemNo, Text, false, SavingData, NoHTMLImageSize, Alt);
    if (SavingData && !SavingData->UseCSS()) {
        // Indexed by TRVVAlign, so the order has to follow the enumeration. The empty first entry
        // is baseline, which is skipped because it needs no attribute.
        static const char* const kAlign[] = {"", "middle", "top", "absbottom", "absmiddle", "left", "right"};
        if (VAlign != rvvaBaseline) AppendSpaced(Text, TRVAnsiString(" align=\"") + kAlign[VAlign] + "\"");
        TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
        auto px = [style](TRVStyleLength v) { return style ? style->GetAsHTMLPixels(v) : v; };
        if (BorderWidth > 0) AppendSpaced(Text, "border=" + SavingData->GetIntAttrVal(px(BorderWidth)));
        // HTML has no separate padding for an image here, so inner and outer spacing are added
        // before conversion: Spacing 1 and OuterHSpacing 4 give 5 units of hspace. If either sum
        // is positive both attributes are written, one possibly as zero.
        if (Spacing + OuterHSpacing > 0 || Spacing + OuterVSpacing > 0)
            AppendSpaced(Text, "hspace=" + SavingData->GetIntAttrVal(px(Spacing + OuterHSpacing)) +
                             " vspace=" + SavingData->GetIntAttrVal(px(Spacing + OuterVSpacing)));
    }
    if (AddSpace && !Text.empty()) Text += ' ';
}

void TRVRectItemInfo::GetCSS(TCustomRVData* ARVData, bool NoPadding, TRVAnsiString& CSS,
    TRVHTMLSavingData* SavingData, bool NoVAlign, bool ANoHTMLImageSize, bool NoColor) {
    TRVSimpleRectItemInfo::GetCSS(ARVData, NoPadding, CSS, SavingData, NoVAlign, ANoHTMLImageSize, NoColor);
    TRVStyle* style = ARVData ? ARVData->GetRVStyle() : nullptr;
    // Without a style the stored number is written directly as pixels.
    auto size = [style](TRVStyleLength v) { return style ? style->GetCSSSize(v) : RVIntToStrA(v) + "px"; };
    if (!NoVAlign) {
        // A shift applies only to baseline items, and the block below handles only the other
        // alignments, so at most one vertical-align is produced. An image height of zero drops the
        // shift, absolute or not.
        if (VShift != 0 && VAlign == rvvaBaseline) {
            Integer h = GetImageHeight(style, 96);
            if (h != 0) {
                // An absolute shift is a style length; otherwise it is a percentage of the image
                // height at 96 pixels per inch. A height of 50 with VShift -20 gives -10px. The
                // product is formed in 64 bits so that a large height times a large shift cannot
                // overflow before the division.
                if (VShiftAbs) AppendSpaced(CSS, "vertical-align : " + size(VShift) + ";");
                else
                    AppendSpaced(CSS, "vertical-align : " +
                                          RVIntToStrA(static_cast<Integer>(static_cast<Int64>(h) * VShift / 100)) + "px;");
            }
        }
        // Also indexed by TRVVAlign, but the words differ from the align attribute: rvvaMiddle and
        // rvvaAbsMiddle need different CSS values, and the last two belong to the float property,
        // chosen below.
        static const char* const kValue[] = {"", "-webkit-baseline-middle", "top", "bottom", "middle", "left", "right"};
        if (VAlign != rvvaBaseline) {
            const char* prop = VAlign == rvvaLeft || VAlign == rvvaRight ? "float" : "vertical-align";
            AppendSpaced(CSS, TRVAnsiString(prop) + ": " + kValue[VAlign] + ";");
        }
    }
    // CSS can tell inner from outer spacing, so Spacing becomes padding and the outer values
    // become margin, vertical first as the CSS shorthand expects. NoPadding lets a caller leave
    // out the inner part only.
    if (Spacing > 0 && !NoPadding) AppendSpaced(CSS, "padding : " + size(Spacing) + ";");
    if (BackgroundColor != 0 && !NoColor)
        AppendSpaced(CSS, "background-color : " + RVGetCSSColor(BackgroundColor) + ";");
    if (BorderWidth > 0)
        AppendSpaced(CSS, "border : " + RVGetCSSColor(BorderColor) + " solid " + size(BorderWidth) + ";");
    if (OuterVSpacing > 0 || OuterHSpacing > 0)
        AppendSpaced(CSS, "margin : " + size(OuterVSpacing) + " " + size(OuterHSpacing) + ";");
}

void TRVRectItemInfo::Assign(const rtl::TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVRectItemInfo*>(Source)) {
        FMinHeightOnPage = src->FMinHeightOnPage;
        VAlign = src->VAlign;
        VShift = src->VShift;
        VShiftAbs = src->VShiftAbs;
        Spacing = src->Spacing;
        BorderWidth = src->BorderWidth;
        BorderColor = src->BorderColor;
        BackgroundColor = src->BackgroundColor;
        OuterVSpacing = src->OuterVSpacing;
        OuterHSpacing = src->OuterHSpacing;
    }
    // Called whether or not the cast succeeded, so a simpler item used as source still passes on
    // the properties of the base classes.
    TRVSimpleRectItemInfo::Assign(Source);
}

void TRVRectItemInfo::ConvertToDifferentUnits(TRVStyle* RVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits,
    bool Recursive) {
    TRVSimpleRectItemInfo::ConvertToDifferentUnits(RVStyle, OldUnits, NewUnits, Recursive);
    // The base conversion has already run by now; without a style the lengths of this class keep
    // their old numbers.
    if (!RVStyle) return;
    Spacing = RVStyle->GetAsDifferentUnitsEx(Spacing, OldUnits, NewUnits);
    BorderWidth = RVStyle->GetAsDifferentUnitsEx(BorderWidth, OldUnits, NewUnits);
    OuterHSpacing = RVStyle->GetAsDifferentUnitsEx(OuterHSpacing, OldUnits, NewUnits);
    OuterVSpacing = RVStyle->GetAsDifferentUnitsEx(OuterVSpacing, OldUnits, NewUnits);
    // A relative shift is a percentage and has no unit, so converting it would change the look of
    // the item.
    if (VShiftAbs) VShift = RVStyle->GetAsDifferentUnitsEx(VShift, OldUnits, NewUnits);
}

bool TRVRectItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, Integer& Value) {
    switch (Prop) {
    case rvepVShift: Value = VShift; return true;
    case rvepVShiftAbs: Value = VShiftAbs ? 1 : 0; return true;
    case rvepSpacing: Value = Spacing; return true;
    case rvepBorderWidth: Value = BorderWidth; return true;
    case rvepColor: Value = static_cast<Integer>(BackgroundColor); return true;
    case rvepBorderColor: Value = static_cast<Integer>(BorderColor); return true;
    case rvepOuterHSpacing: Value = OuterHSpacing; return true;
    case rvepOuterVSpacing: Value = OuterVSpacing; return true;
    case rvepVAlign: Value = VAlign; return true;
    // The opacity is the top byte of the colour, so 0x80FF0000 reports 128. It is not a separate
    // field, and setting rvepColor replaces it together with the rest.
    case rvepColorOpacity: Value = static_cast<Integer>(BackgroundColor >> 24); return true;
    case rvepBorderColorOpacity: Value = static_cast<Integer>(BorderColor >> 24); return true;
    default: return TRVSimpleRectItemInfo::GetExtraIntProperty(Prop, Value);
    }
}

// Negative lengths are raised to zero, so spacing and border widths set this way are never below
// it; VShift may be negative, since it can move the item either way. Returns false for a refused
// alignment without asking the base.
bool TRVRectItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, Integer Value) {
    switch (Prop) {
    case rvepVShift: VShift = Value; return true;
    case rvepVShiftAbs: VShiftAbs = Value != 0; return true;
    case rvepSpacing: Spacing = std::max(Value, 0); return true;
    case rvepBorderWidth: BorderWidth = std::max(Value, 0); return true;
    case rvepColor: BackgroundColor = static_cast<TRVColor>(Value); return true;
    case rvepBorderColor: BorderColor = static_cast<TRVColor>(Value); return true;
    case rvepOuterHSpacing: OuterHSpacing = std::max(Value, 0); return true;
    case rvepOuterVSpacing: OuterVSpacing = std::max(Value, 0); return true;
    case rvepVAlign:
        // An alignment outside the enumeration (a damaged file) is refused.
        if (Value < rvvaBaseline || Value > rvvaRight) return false;
        VAlign = static_cast<TRVVAlign>(Value);
        return true;
    // Works on the colour already stored, so the colour has to be set before its opacity.
    case rvepColorOpacity: BackgroundColor = RVColorWithAlpha(BackgroundColor, Value); return true;
    case rvepBorderColorOpacity: BorderColor = RVColorWithAlpha(BorderColor, Value); return true;
    default: return TRVSimpleRectItemInfo::SetExtraIntProperty(Prop, Value);
    }
}

TRVRawByteString TRVRectItemInfo::GetRVFHeaderTail(TCustomRVData* ARVData) {
    (void)ARVData;
    return RVIntToStrA(VAlign);
}

bool TRVRectItemInfo::SaveRVFObjectRecordStart(rtl::TStream* Stream, TCustomRVData* ARVData, Integer AParaNo,
    bool ForceSameAsPrev, bool Body, bool Binary) {
    // The read type tells the reader how to take the object: 1 for none, 2 for binary, 0 for text.
    const Integer readType = !Body ? 1 : Binary ? 2 : 0;
    const Integer extras = GetRVFExtraPropertyCount();
    // With an object the count covers the name, the type line, the extra properties and the
    // object: two properties make 5 lines, numbered 0 to 4. Without one it is only the name and
    // the properties, so 3.
    SaveRVFHeaderLine(Stream, ARVData, Body ? extras + 3 : extras + 1, AParaNo, ForceSameAsPrev, readType);
    RVWriteLine(Stream, RVEncodeStringField(ItemText));
    // With an object the result is true and the caller still has to write the type line, the extra
    // properties and the object, in that order, to reach the announced count.
    if (!Body) SaveRVFExtraProperties(Stream);
    return Body;
}

void TRVRectItemInfo::ReadRVFItemTextLine(const TRVRawByteString& s, TCustomRVData* ARVData, Integer LineNo,
    TRVRawByteString& Name, bool UTF8Strings) {
    if (LineNo != 0) return;
    // Name keeps the raw bytes as read, while ItemText gets the decoded string; the code page
    // falls back to 0 when there is no document.
    Name = s;
    ItemText = RVDecodeStringField(s, UTF8Strings, ARVData ? ARVData->GetDefaultCodePage() : 0);
}

bool TRVRectItemInfo::ReadRVFObjectLine(const TRVRawByteString& s, TCustomRVData* ARVData, TRVFReadMode ReadType,
    Integer LineNo, Integer LineCount, TRVRawByteString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState,
    bool UTF8Strings, bool UTF8Complete, bool& AssStyleNameUsed, Integer PixelsPerInch, TRVFReadState StateAtObject,
    const std::function<bool(bool Binary)>& LoadObject) {
    const Integer readType = static_cast<Integer>(ReadType);
    if (LineNo >= 2) {
        if (LineNo != LineCount - 1) {
            // The qualified name turns off virtual dispatch, so a derived ReadRVFLine that calls
            // this method does not end up calling itself.
            TRVRectItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                UTF8Strings, UTF8Complete, AssStyleNameUsed, PixelsPerInch);
        } else {
            // Set before LoadObject runs, so a failed load also leaves the reader in this state.
            ReadState = StateAtObject;
            if (!LoadObject(readType == 2)) return false;
        }
    }
    if (readType == 2 && LineCount >= 3 && LineNo == LineCount - 2) ReadMode = rmBeforeBinary;
    return true;
}

// Compares with the defaults of a new item, so Spacing counts when it is not 1 and BorderColor
// when it is not black. Setting only Spacing to 5 and BackgroundColor to 0x80FF0000 adds 3:
// spacing, colour and opacity. VAlign is left out because it is stored in the header tail.
Integer TRVRectItemInfo::GetRVFExtraPropertyCount() const {
    Integer n = TRVSimpleRectItemInfo::GetRVFExtraPropertyCount();
    if (VShift != 0) ++n;
    if (VShiftAbs) ++n;
    if (Spacing != 1) ++n;
    if (BorderWidth != 0) ++n;
    if (BorderColor != rvclBlack) ++n;
    if (BackgroundColor != 0) ++n;
    if (OuterHSpacing != 0) ++n;
    if (OuterVSpacing != 0) ++n;
    if (BorderColor != 0 && (BorderColor >> 24) < 255) ++n;
    if (BackgroundColor != 0 && (BackgroundColor >> 24) < 255) ++n;
    return n;
}

// Each condition repeats the one in GetRVFExtraPropertyCount and the two must change together.
void TRVRectItemInfo::SaveRVFExtraProperties(rtl::TStream* Stream) {
    TRVSimpleRectItemInfo::SaveRVFExtraProperties(Stream);
    if (VShift != 0) RVWriteExtraIntProperty(Stream, rvepVShift, VShift);
    if (VShiftAbs) RVWriteExtraIntProperty(Stream, rvepVShiftAbs, 1);
    if (Spacing != 1) RVWriteExtraIntProperty(Stream, rvepSpacing, Spacing);
    if (BorderWidth != 0) RVWriteExtraIntProperty(Stream, rvepBorderWidth, BorderWidth);
    if (BorderColor != rvclBlack) RVWriteExtraIntProperty(Stream, rvepBorderColor, RVAlphaColorToTColor(BorderColor));
    if (BackgroundColor != 0) RVWriteExtraIntProperty(Stream, rvepColor, RVAlphaColorToTColor(BackgroundColor));
    if (OuterHSpacing != 0) RVWriteExtraIntProperty(Stream, rvepOuterHSpacing, OuterHSpacing);
    if (OuterVSpacing != 0) RVWriteExtraIntProperty(Stream, rvepOuterVSpacing, OuterVSpacing);
    // Opacity is written only for a partly transparent, non-zero colour, and after the colour
    // itself, because SetExtraIntProperty replaces the whole value for a colour and would undo an
    // opacity set earlier.
    if (BorderColor != 0 && (BorderColor >> 24) < 255)
        RVWriteExtraIntProperty(Stream, rvepBorderColorOpacity, static_cast<Integer>(BorderColor >> 24));
    if (BackgroundColor != 0 && (BackgroundColor >> 24) < 255)
        RVWriteExtraIntProperty(Stream, rvepColorOpacity, static_cast<Integer>(BackgroundColor >> 24));
}
