// TRVHTMLSavingData: the settings of one HTML save and the attribute and font-tag builders.

#include <cmath>

#include "document/fmxCRVData.h"
#include "style/fmxRVHtmlSave.h"
#include "document/fmxRVSaveSharedImages.h"
#include "foundation/fmxRVStrFuncs.h"
#include "document/fmxRVSavingData.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

String DecW(Int64 V) { return rtl::IntToStr(V); }

// The font attributes a font-tag builder compares.
struct TFontFacts {
    // Points, compared for exact equality. The builders that take a platform font convert its
    // pixels to points before filling this field.
    float Size = 0;
    TRVColor Color = 0;
    String Name;
    fmx::TFontStyles Style;
};

// A missing font becomes size 0, colour 0, an empty name and no styles. With no Normal font, a
// relative tag therefore names whatever differs from those zeros.
TFontFacts Facts(const TCustomRVFontInfo* F) {
    return F ? TFontFacts{F->Size(), F->Color(), F->FontName(), F->Style()} : TFontFacts{};
}

// "<font ...>" and the style tags of Font against Normal (every attribute and style when not
// Relative), with the face only when UseFontName.
String OpenTags(const TRVHTMLSavingData* SD, const TFontFacts& Font, const TFontFacts& Normal, bool Relative,
    bool UseFontName) {
    // The attributes are gathered first, so that a relative tag with no differences writes no
    // "<font>" at all. CloseTags repeats the same three comparisons to know whether there is one
    // to close.
    String attrs;
    if (!Relative || Font.Size != Normal.Size) attrs += u" size=" + SD->GetIntAttrVal2(RVGetHTMLFontSize(Font.Size));
    if (!Relative || Font.Color != Normal.Color) attrs += u" color=" + RVGetHTMLColorW(Font.Color, true);
    if (UseFontName && (!Relative || !rtl::SameText(Font.Name, Normal.Name)))
        attrs += u" face=\"" + RVEscapeHTMLStrW(Font.Name) + u"\"";
    String r;
    if (!attrs.empty()) r = u"<font" + attrs + u">";
    static const fmx::TFontStyle kOrder[4] = {fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut};
    static const char16_t* const kOpen[4] = {u"<b>", u"<i>", u"<u>", u"<s>"};
    static const char16_t* const kClose[4] = {u"</b>", u"</i>", u"</u>", u"</s>"};
    // Opened in the order b, i, u, s; CloseTags walks the same table backwards to keep the
    // nesting.
    if (!Relative) {
        for (int i = 0; i < 4; ++i)
            if (Font.Style.Contains(kOrder[i])) r += kOpen[i];
    } else {
        // The tags of Normal are taken to be open around the text. Those Font lacks are closed
        // first, then the ones Font adds are opened. With Normal bold and Font italic this gives
        // "</b><i>".
        for (int i = 3; i >= 0; --i)
            if (Normal.Style.Contains(kOrder[i]) && !Font.Style.Contains(kOrder[i])) r += kClose[i];
        for (int i = 0; i < 4; ++i)
            if (Font.Style.Contains(kOrder[i]) && !Normal.Style.Contains(kOrder[i])) r += kOpen[i];
    }
    return r;
}

// Undoes what OpenTags wrote, so it must get the same fonts, Relative and UseFontName as the
// opening call. Otherwise the tags do not pair up.
String CloseTags(const TFontFacts& Font, const TFontFacts& Normal, bool Relative, bool UseFontName) {
    String r;
    static const fmx::TFontStyle kOrder[4] = {fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut};
    static const char16_t* const kOpen[4] = {u"<b>", u"<i>", u"<u>", u"<s>"};
    static const char16_t* const kClose[4] = {u"</b>", u"</i>", u"</u>", u"</s>"};
    if (!Relative) {
        for (int i = 3; i >= 0; --i)
            if (Font.Style.Contains(kOrder[i])) r += kClose[i];
        // No test is needed here: when not Relative, OpenTags writes size and colour in every
        // case, so a font tag is open.
        r += u"</font>";
        return r;
    }
    for (int i = 3; i >= 0; --i)
        if (Font.Style.Contains(kOrder[i]) && !Normal.Style.Contains(kOrder[i])) r += kClose[i];
    // The styles of Normal that OpenTags had closed are opened again for the text that follows.
    // For Normal bold and Font italic the whole result is "</i><b>".
    for (int i = 0; i < 4; ++i)
        if (Normal.Style.Contains(kOrder[i]) && !Font.Style.Contains(kOrder[i])) r += kOpen[i];
    // This condition must stay equal to the attribute tests in OpenTags; a test changed in one
    // place only leaves a font tag unclosed or closes one too many.
    if (Font.Size != Normal.Size || Font.Color != Normal.Color ||
        (UseFontName && !rtl::SameText(Font.Name, Normal.Name)))
        r += u"</font>";
    return r;
}

// "<sub>" / "<sup>" of a text style, and the closing form.
String VPosTag(const TCustomRVFontInfo* ts, bool Closing) {
    if (!ts) return {};
    bool sub = false, sup = false;
    // An explicit subscript or superscript type decides alone. For other types the sign of the
    // vertical shift does: below 0 is sub, above 0 is sup, and 0 gives no tag.
    switch (ts->SubSuperScriptType()) {
        case rvsssSubscript: sub = true; break;
        case rvsssSuperScript: sup = true; break;
        default:
            sub = ts->VShift() < 0;
            sup = ts->VShift() > 0;
            break;
    }
    if (sub) return Closing ? u"</sub>" : u"<sub>";
    if (sup) return Closing ? u"</sup>" : u"<sup>";
    return {};
}

}  // namespace

TRVHTMLSavingData::TRVHTMLSavingData()
    : SharedImages(std::make_unique<TRVSharedImageSaveInfoList>()), FOwnListBullets(std::make_unique<TRVHTMLListCSSList>()) {
    // ListBullets is a plain pointer to the list owned by FOwnListBullets, so it must not be
    // deleted through this pointer.
    ListBullets = FOwnListBullets.get();
}

TRVHTMLSavingData::~TRVHTMLSavingData() = default;

// Copies only the settings part of this object. The state of the running save, such as Level,
// ImgSaveNo and the shared images, keeps its values, and null changes nothing.
void TRVHTMLSavingData::AssignProps(const TRVHTMLSaveProperties* Props) {
    if (!Props) return;
    static_cast<TRVHTMLSaveSettings&>(*this) = Props->Settings();
}

// Spreads one set of save flags over the separate settings. Each setting handled here is
// overwritten, so an absent flag resets it instead of leaving the earlier value.
void TRVHTMLSavingData::AssignHTMLOptions(TRVSaveOptions AOptions) {
    ImageOptions = {};
    if (AOptions.Contains(rvsoOverrideImages)) ImageOptions.Include(rvhtmlsioOverrideImages);
    if (AOptions.Contains(rvsoImageSizes)) ImageOptions.Include(rvhtmlsioImageSizes);
    if (AOptions.Contains(rvsoUseItemImageFileNames)) ImageOptions.Include(rvhtmlsioUseItemImageFileNames);
    if (AOptions.Contains(rvsoInlineImages)) ImageOptions.Include(rvhtmlsioInlineImages);
    CSSOptions = {};
    if (AOptions.Contains(rvsoForceNonTextCSS)) CSSOptions.Include(rvcsssoForceNonTextCSS);
    if (AOptions.Contains(rvsoNoDefCSSStyle)) CSSOptions.Include(rvcsssoNoDefCSSStyle);
    Default0Style = AOptions.Contains(rvsoDefault0Style);
    UseCheckpointNames = AOptions.Contains(rvsoUseCheckpointsNames);
    // From here a flag picks one of two values. For instance, without rvsoUTF8 the encoding
    // becomes rvhtmleANSI even if it was UTF-8 before.
    ListMarkerSavingType = AOptions.Contains(rvsoMarkersAsText) ? rvhtmlmstAsText : rvhtmlmstNormal;
    CSSSavingType = AOptions.Contains(rvsoInlineCSS) ? rvcssstInline : rvcssstStyleSheet;
    HTMLVersion = AOptions.Contains(rvsoXHTML) ? rvhtmlvXHTML : rvhtmlvHTML;
    Encoding = AOptions.Contains(rvsoUTF8) ? rvhtmleUTF8 : rvhtmleANSI;
    SaveHeaderAndFooter = AOptions.Contains(rvsoHeaderFooter);
}

// Builds the option set for the style sheet writer from three settings. The default-style and
// marker choices live in their own fields, not in CSSOptions, and so have to be merged in.
TRVSaveCSSOptions TRVHTMLSavingData::GetCSSOptions() const {
    TRVSaveCSSOptions r;
    if (CSSOptions.Contains(rvcsssoNoDefCSSStyle)) r.Include(rvcssNoDefCSSStyle);
    if (Default0Style) r.Include(rvcssDefault0Style);
    if (ListMarkerSavingType == rvhtmlmstAsText) r.Include(rvcssMarkersAsText);
    return r;
}

// The name comes from the first source that applies: the explicit EncodingStr, then for ANSI the
// character set of text style 0, and otherwise "utf-8".
TRVAnsiString TRVHTMLSavingData::GetHTMLEncoding(const TRVStyle* ARVStyle) const {
    if (!EncodingStr.empty()) return RVEncodeOutputString(EncodingStr, true, TRVCodePage(0));
    if (Encoding == rvhtmleANSI) {
        if (ARVStyle && ARVStyle->TextStyles()->Count() > 0) {
            TRVAnsiString name = RVGetHTMLCharsetName(ARVStyle->TextStyles()->GetItem(0)->Charset());
            if (!name.empty()) return name;
            // Style 0 keeps the default character set: its text and the attributes are converted
            // to the style sheet's code page, so that page is the one to declare.
            const TRVCodePage page = ARVStyle->DefCodePage();
            // Searches the other way round, from code page to character set; the first entry that
            // maps to the page wins, so the order of this list matters.
            for (TRVFontCharset cs : {0, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238})
                if (RVCharsetToCodePage(cs) == page) return RVGetHTMLCharsetName(cs);
            // No listed character set has this code page. The empty name tells the caller that
            // none is known.
            return {};
        }
        return RVGetHTMLCharsetName(0);
    }
    return "utf-8";
}

// XHTML does not allow an attribute without a value, so "nowrap" becomes nowrap="nowrap" there and
// stays a bare word in HTML.
TRVAnsiString TRVHTMLSavingData::GetNoValueAttribute(const TRVAnsiString& Attr) const {
    return HTMLVersion == rvhtmlvXHTML ? Attr + "=\"" + Attr + "\"" : Attr;
}

// XHTML requires quotes around attribute values: 5 is written as "5" in XHTML and as a bare 5 in
// HTML.
TRVAnsiString TRVHTMLSavingData::GetIntAttrVal(Integer Value) const {
    return HTMLVersion == rvhtmlvXHTML ? "\"" + RVIntToStrA(Value) + "\"" : RVIntToStrA(Value);
}

// The Unicode twin of GetIntAttrVal, used by OpenTags for the font size.
String TRVHTMLSavingData::GetIntAttrVal2(Integer Value) const {
    return HTMLVersion == rvhtmlvXHTML ? u"\"" + DecW(Value) + u"\"" : DecW(Value);
}

// The result starts with a space, so results can be appended to a tag name one after another.
// Value is written as it is and must already be escaped and encoded.
TRVAnsiString TRVHTMLSavingData::AddAttribute(const TRVAnsiString& Name, const TRVAnsiString& Value,
    const TRVAnsiString& DefValue) {
    if (Value.empty() || Value == DefValue) return {};
    return " " + Name + "=\"" + Value + "\"";
}

// With the name "border", value 1 and default 0 the result is border="1" after a space; with value
// 0 it is empty.
TRVAnsiString TRVHTMLSavingData::AddIntAttribute(const TRVAnsiString& Name, Integer Value, Integer DefValue) {
    return AddAttribute(Name, RVIntToStrA(Value), RVIntToStrA(DefValue));
}

// rvclNone means that there is no colour to write. No quotes are added here around the text of the
// colour.
TRVAnsiString TRVHTMLSavingData::AddColorAttribute(const TRVAnsiString& Name, TRVColor Value) {
    if (Value == rvclNone) return {};
    return " " + Name + "=" + RVGetHTMLColor(Value, true);
}

TRVAnsiString TRVHTMLSavingData::AddColorAttributeDef(const TRVAnsiString& Name, TRVColor Value, TRVColor DefValue) {
    return Value == DefValue ? TRVAnsiString() : AddColorAttribute(Name, Value);
}

// An empty Value that differs from DefValue is still written, as an empty attribute; AddAttribute
// leaves an empty value out.
TRVAnsiString TRVHTMLSavingData::AddStrAttribute(const TRVStyle* ARVStyle, const TRVAnsiString& Name,
    const String& Value, const String& DefValue) const {
    if (Value == DefValue) return {};
    // Escaping works on Unicode text, so it comes before the conversion to the output encoding.
    return " " + Name + "=\"" + RVEncodeOutputString(RVEscapeHTMLStrW(Value), Encoding == rvhtmleANSI, ARVStyle) +
           "\"";
}

String TRVHTMLSavingData::OpenFontTag(const TCustomRVFontInfo* ts, const TCustomRVFontInfo* normalts,
    bool Relative) const {
    if (!ts) return {};
    // The sub or sup tag is opened last and so lies inside the font tags; CloseFontTag has to
    // close it first.
    return OpenTags(this, Facts(ts), Facts(normalts), Relative, true) + VPosTag(ts, false);
}

String TRVHTMLSavingData::CloseFontTag(const TCustomRVFontInfo* ts, const TCustomRVFontInfo* normalts,
    bool Relative) const {
    if (!ts) return {};
    return VPosTag(ts, true) + CloseTags(Facts(ts), Facts(normalts), Relative, true);
}

String TRVHTMLSavingData::OpenFontTag2(const fmx::TFont* fnt, TRVColor FntColor, const TCustomRVFontInfo* normalts,
    bool UseFontName) const {
    if (!fnt) return {};
    // The platform font's size is in pixels at 96 per inch.
    const TFontFacts f{fnt->Size() * 72 / 96, FntColor, fnt->Family(), fnt->Style()};
    // Sizes are compared in points: a 16 pixel font gives 16 * 72 / 96 = 12. The tag is always
    // relative to normalts and never holds sub or sup.
    return OpenTags(this, f, Facts(normalts), true, UseFontName);
}

String TRVHTMLSavingData::CloseFontTag2(const fmx::TFont* fnt, TRVColor FntColor, const TCustomRVFontInfo* normalts,
    bool UseFontName) const {
    if (!fnt) return {};
    // Must be built exactly as in OpenFontTag2, since a different size or colour here would change
    // which tags are closed.
    const TFontFacts f{fnt->Size() * 72 / 96, FntColor, fnt->Family(), fnt->Style()};
    return CloseTags(f, Facts(normalts), true, UseFontName);
}

String TRVHTMLSavingData::OpenFontTag3(const TRVMarkerFont* fnt, const TCustomRVFontInfo* normalts,
    bool UseFontName) const {
    if (!fnt) return {};
    // The size of a marker font is used as it is, without the pixel conversion of OpenFontTag2.
    const TFontFacts f{fnt->FontSize(), fnt->Color(), fnt->Name(), fnt->Style()};
    return OpenTags(this, f, Facts(normalts), true, UseFontName);
}

String TRVHTMLSavingData::CloseFontTag3(const TRVMarkerFont* fnt, const TCustomRVFontInfo* normalts,
    bool UseFontName) const {
    if (!fnt) return {};
    const TFontFacts f{fnt->FontSize(), fnt->Color(), fnt->Name(), fnt->Style()};
    return CloseTags(f, Facts(normalts), true, UseFontName);
}

// Each call needs an EndSavingSubDoc with the same AChangeIndent, or Level or the indent stays
// shifted for the rest of the save.
void TRVHTMLSavingData::BeginSavingSubDoc(bool AChangeIndent) {
    ++Level;
    if (AChangeIndent) IncIndent();
}

void TRVHTMLSavingData::EndSavingSubDoc(bool AChangeIndent) {
    --Level;
    if (AChangeIndent) DecIndent();
}

// Returns the previous saving type. The caller has to keep it and put it back into CSSSavingType
// when the inline part ends.
TRVCSSSavingType TRVHTMLSavingData::BeginInlineStyles() {
    const TRVCSSSavingType old = CSSSavingType;
    CSSSavingType = rvcssstInline;
    return old;
}

String TRVHTMLSavingData::SaveSharedImage(fmx::TCustomImageList* ImageList, Integer ImageIndex, TRVGraphicFM* Graphic,
    TCustomRVData* RVData, Integer ItemNo, TRVColor BackgroundColor, Integer ImageListWidth,
    Integer ImageListHeight) {
    // Without a document there is nothing to save from, and the empty string stands for no image.
    if (!RVData) return {};
    return SharedImages->SaveSharedImage(ImageList, ImageIndex, Graphic, BackgroundColor, RVData, ItemNo, Path,
        ImagesPrefix, ImgSaveNo, ImageOptions.Contains(rvhtmlsioOverrideImages),
        ImageOptions.Contains(rvhtmlsioInlineImages), rvsfHTML, ImageListWidth, ImageListHeight);
}
