// Computed CSS styles of HTML elements. A TRVHTMLStylesInfo holds the value of every supported
// CSS property for one element; the HTML reader keeps a chain of them parallel to its open
// elements. A child style starts as a copy of its parent's inherited properties; the cascade
// then applies the declarations of the matching rules by name through one static property table
// (96 CSS names, each with the published properties it sets, its value routine and its
// initial-value routine). The loader reads the result (font size, colours, borders, decorations,
// visibility) to build text and paragraph styles.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <string_view>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "fmx/Types.h"
#include "import_html/fmxRVCSSReader.h"

// An enumeration together with the names of its members, for the style dump.
#define RV_HTML_ENUM(Name, ...)    \
    enum Name { __VA_ARGS__ };     \
    inline const char* RVHTMLEnumNames(Name) { return #__VA_ARGS__; }

RV_HTML_ENUM(TRVHTMLUnit, htmluNone, htmluEM, htmluEX, htmluCH, htmluPT, htmluPC, htmluPX, htmluIN, htmluCM,
             htmluMM, htmluREM, htmluPercent, htmluQ, htmluLH, htmluRLH, htmluViewport)
RV_HTML_ENUM(TRVHTMLPredefinedFontSize, htmlpsNone, htmlpsLarger, htmlpsSmaller, htmlpsXXSmall, htmlpsXSmall,
             htmlpsSmall, htmlpsMedium, htmlpsLarge, htmlpsXLarge, htmlpsXXLarge, htmlpsXXXLarge)
RV_HTML_ENUM(TRVHTMLFontStyle, htmlfsNormal, htmlfsItalic, htmlfsOblique)
RV_HTML_ENUM(TRVHTMLFontStretch, htmlfstNormal, htmlfstUltraCondensed, htmlfstExtraCondensed, htmlfstCondensed,
             htmlfstSemiCondensed, htmlfstSemiExpanded, htmlfstExpanded, htmlfstExtraExpanded, htmlfstUltraExpanded)
RV_HTML_ENUM(TRVHTMLFontVariant, htmlfvNormal, htmlfvSmallCaps, htmlfvAllSmallCaps, htmlfvOther)
RV_HTML_ENUM(TRVHTMLTextAlign, htmltaStart, htmltaEnd, htmltaCenter, htmltaJustify, htmltaJustifyAll, htmltaLeft,
             htmltaRight, htmltaMatchParent, htmltaAttrCenter, htmltaAttrLeft, htmltaAttrRight, htmltaAttrJustify)
RV_HTML_ENUM(TRVHTMLTextAlignLast, htmltalAuto, htmltalCenter, htmltalJustify, htmltalLeft, htmltalRight,
             htmltalStart, htmltalEnd)
RV_HTML_ENUM(TRVHTMLTextJustify, htmltjAuto, htmltjNone, htmltjInterWord, htmltjInterCharacter)
RV_HTML_ENUM(TRVHTMLTextDecorationLine, htmltdBlink, htmltdLineThrough, htmltdOverline, htmltdUnderline)
using TRVHTMLTextDecorationLines = rtl::TSet<TRVHTMLTextDecorationLine, 4>;
RV_HTML_ENUM(TRVHTMLTextDecorationStyle, htmltdSolid, htmltdDouble, htmltdDotted, htmltdDashed, htmltdWavy)
RV_HTML_ENUM(TRVHTMLTextTransform, htmlttNone, htmlttCapitalize, htmlttLowerCase, htmlttUpperCase)
RV_HTML_ENUM(TRVHTMLListStyleType, htmllstDisc, htmllstNone, htmllstCircle, htmllstSquare, htmllstDecimal,
             htmllstDecimalLeadingZero, htmllstLowerGreek, htmllstLowerLatin, htmllstLowerRoman,
             htmllstUpperLatin, htmllstUpperRoman, htmllstString)
RV_HTML_ENUM(TRVHTMLListStylePosition, htmllspOutside, htmllspInside)
RV_HTML_ENUM(TRVHTMLPosition, htmlpStatic, htmlpAbsolute, htmlpFixed, htmlpRelative, htmlpSticky)
RV_HTML_ENUM(TRVHTMLBackgroundAttachment, htmlbaScroll, htmlbaFixed, htmlbaLocal)
RV_HTML_ENUM(TRVHTMLBackgroundClip, htmlbcBorderBox, htmlbcPaddingBox, htmlbcContentBox, htmlbcText)
RV_HTML_ENUM(TRVHTMLBackgroundHAlignment, htmlhbalLeft, htmlhbalCenter, htmlhbalRight)
RV_HTML_ENUM(TRVHTMLBackgroundVAlignment, htmlvbalTop, htmlvbalCenter, htmlvbalBottom)
RV_HTML_ENUM(TRVHTMLPredefinedBackgroundSize, htmlbksNone, htmlbksAuto, htmlbksContain, htmlbksCover)
RV_HTML_ENUM(TRVHTMLRepeat, htmlrRepeat, htmlrNoRepeat, htmlrSpace, htmlrRound)
RV_HTML_ENUM(TRVHTMLBorderStyle, htmlbsNone, htmlbsHidden, htmlbsDotted, htmlbsDashed, htmlbsSolid, htmlbsDouble,
             htmlbsGroove, htmlbsRidge, htmlbsInset, htmlbsOutset)
RV_HTML_ENUM(TRVHTMLBorderCollapse, htmlbcSeparate, htmlbcCollapse)
RV_HTML_ENUM(TRVHTMLTableLayout, htmltlAuto, htmltlFixed)
RV_HTML_ENUM(TRVHTMLClear, htmlcNone, htmlcLeft, htmlcRight, htmlcBoth)
RV_HTML_ENUM(TRVHTMLFloat, htmlfNone, htmlfLeft, htmlfRight)
RV_HTML_ENUM(TRVHTMLVerticalAlign, htmlvaBaseline, htmlvaBottom, htmlvaMiddle, htmlvaSub, htmlvaSuper,
             htmlvaTextBottom, htmlvaTextTop, htmlvaTop, htmlvaBaselineMiddle, htmlvaValue)
RV_HTML_ENUM(TRVHTMLDirection, htmldLTR, htmldRTL)
RV_HTML_ENUM(TRVHTMLVisibility, htmlvVisible, htmlvHidden, htmlvCollapse)
RV_HTML_ENUM(TRVHTMLDisplay, htmldOther, htmldNone)
RV_HTML_ENUM(TRVHTMLWhiteSpace, htmlwsNormal, htmlwsNoWrap, htmlwsPre, htmlwsPreLine, htmlwsPreWrap,
             htmlwsBreakSpaces)
RV_HTML_ENUM(TRVHTMLBreakInside, htmlbiAuto, htmlbiAvoid)
RV_HTML_ENUM(TRVHTMLBreakBeforeOrAfter, htmlbbaAuto, htmlbbaAvoid, htmlbbaPage)
RV_HTML_ENUM(TRVHTMLImageRendering, htmlirAuto, htmlirCrispEdges, htmlirPixelated)
RV_HTML_ENUM(TRVHTMLMathStyle, htmlmsNormal, htmlmsCompact)
RV_HTML_ENUM(TRVHTMLColorEnum, rvhtmlceTextDecoration, rvhtmlceBackground, rvhtmlceBorderLeft, rvhtmlceBorderTop,
             rvhtmlceBorderRight, rvhtmlceBorderBottom)

// ---------------------------------------------------------------- value records

// A length with its unit. A new size is 0 without a unit.
class TRVHTMLSize {
public:
    double Value = 0;
    TRVHTMLUnit Units = htmluNone;

    void Assign(const TRVHTMLSize& Source) { Value = Source.Value; Units = Source.Units; }
    void SetInitial() { SetZero(); }
    void SetValue(TRVHTMLUnit AUnits, double AValue) { Units = AUnits; Value = AValue; }
    void SetZero() { SetValue(htmluPX, 0); }
    void SetBeginPos() { SetValue(htmluPercent, 0); }
    void SetMiddlePos() { SetValue(htmluPercent, 50); }
    void SetEndPos() { SetValue(htmluPercent, 100); }
};

// A font size: a keyword (PredefinedSize) or, with htmlpsNone, the length.
class TRVHTMLFontSize : public TRVHTMLSize {
public:
    TRVHTMLPredefinedFontSize PredefinedSize = htmlpsNone;

    void Assign(const TRVHTMLFontSize& Source) { PredefinedSize = Source.PredefinedSize; TRVHTMLSize::Assign(Source); }
    void SetInitial() { PredefinedSize = htmlpsMedium; }
};

// One axis of background-size: a keyword or, with htmlbksNone, the length.
class TRVHTMLBackgroundSize : public TRVHTMLSize {
public:
    TRVHTMLPredefinedBackgroundSize PredefinedSize = htmlbksNone;

    void Assign(const TRVHTMLBackgroundSize& Source) { PredefinedSize = Source.PredefinedSize; TRVHTMLSize::Assign(Source); }
    void SetInitial() { PredefinedSize = htmlbksAuto; }
};

// A length or "auto" (for max-width and max-height, Auto means "none").
class TRVHTMLSizeWithAuto : public TRVHTMLSize {
public:
    bool Auto = false;

    void Assign(const TRVHTMLSizeWithAuto& Source) { Auto = Source.Auto; TRVHTMLSize::Assign(Source); }
    void Assign(const TRVHTMLSize& Source) { Auto = false; TRVHTMLSize::Assign(Source); }
    void SetInitial() { Auto = true; }
    void SetValue(TRVHTMLUnit AUnits, double AValue) { TRVHTMLSize::SetValue(AUnits, AValue); Auto = false; }
    void SetZero() { SetValue(htmluPX, 0); }
};

// A colour, or the element's text colour ("currentcolor").
class TRVHTMLColor {
public:
    fmx::TAlphaColor Color = 0;
    bool UseCurrentColor = false;

    void Assign(const TRVHTMLColor& Source) { Color = Source.Color; UseCurrentColor = Source.UseCurrentColor; }
    void SetInitial() { UseCurrentColor = true; }
    void SetColor(fmx::TAlphaColor Value) { Color = Value; UseCurrentColor = false; }
};

class TRVHTMLStylesInfo;
class TRVTagInfo;
class TRVTagInfoStack;

// Asked for the element's built-in default style ("revert"); BrowserStyle may stay null.
using TRVGetBrowserStylesEvent = std::function<void(TRVHTMLStylesInfo* Sender, TRVHTMLStylesInfo*& BrowserStyle)>;
using TRVSetPropValProc = bool (TRVHTMLStylesInfo::*)(const String& Text);
using TRVSetInitialPropValProc = void (TRVHTMLStylesInfo::*)();

// One entry of the property table: a CSS property name, the published properties it sets
// (indexes into the published-property table, RVHTMLPublishedPropertyCount), its value routine
// (null for "all") and its initial-value routine (or null: the properties get their type
// defaults).
struct TRVStylePropDesc {
    const char16_t* Name;
    TRVSetPropValProc SetMethod;
    TRVSetInitialPropValProc SetDefMethod;
    std::vector<Integer> Props;

    void SetInheritProperty(TRVHTMLStylesInfo* AObj, const TRVHTMLStylesInfo* AParent) const;
    void SetInitialProperty(TRVHTMLStylesInfo* AObj) const;
    void SetUnsetProperty(TRVHTMLStylesInfo* AObj, const TRVHTMLStylesInfo* AParent) const;
};

// The property table, sorted by name; lookup ignores letter case. Null for an unknown name.
const TRVStylePropDesc* RVFindStylePropDesc(std::u16string_view Name);
// All entries, in name order.
const std::vector<TRVStylePropDesc>& RVStylePropDescs();
// The published properties: their number and names in declaration order.
Integer RVHTMLPublishedPropertyCount();
String RVHTMLPublishedPropertyName(Integer Index);

// Declares a published property of a plain type: the field, its getter and its setter.
#define RV_HTML_PROP(Type, Name)                     \
public:                                              \
    Type Name() const { return F##Name; }            \
    void Set##Name(Type Value) { F##Name = Value; }  \
private:                                             \
    Type F##Name

// ---------------------------------------------------------------- the computed style

class TRVHTMLStylesInfo : public rtl::TObject {
public:
    // var() expansion limits: an expanded value longer than this, or more substitutions than
    // MaxVarSubstitutions in one style, fails the property (it becomes "initial").
    static constexpr size_t MaxVarValueLength = 65536;
    static constexpr Integer MaxVarSubstitutions = 1024;

    // A root style with the initial values.
    TRVHTMLStylesInfo();
    ~TRVHTMLStylesInfo() override;
    String ClassName() const override { return u"TRVHTMLStylesInfo"; }

    // A child style of AParent holding AParent's inherited properties. AParent owns it (as its
    // Child, replacing and freeing a previous child) until FreeChild or AParent's destruction.
    static TRVHTMLStylesInfo* CreateInherit(TRVHTMLStylesInfo& AParent, bool AIsForInlineTag);
    // A child style of AParent, linked as CreateInherit links it, holding a copy of Source's
    // values (its published and custom properties) and its CacheId.
    // Spare, when given, is a style no longer linked anywhere that becomes the child instead of
    // a new one (its values are all replaced, unless it has Source's CacheId: then they are
    // Source's already).
    static TRVHTMLStylesInfo* CreateCopyAsChild(TRVHTMLStylesInfo& AParent, bool AIsForInlineTag,
                                                const TRVHTMLStylesInfo& Source,
                                                std::unique_ptr<TRVHTMLStylesInfo> Spare = nullptr);
    // A style with the initial values whose Parent is AParent, not linked as AParent's Child.
    static std::unique_ptr<TRVHTMLStylesInfo> CreateBasingOn(TRVHTMLStylesInfo* AParent);
    // Frees the child style (and so the rest of the chain).
    void FreeChild();
    // Unlinks the child style and hands it over, the rest of the chain freed; null without one.
    std::unique_ptr<TRVHTMLStylesInfo> TakeChild();

    // Sets the values that a new style starts with, except those of properties that are not
    // reset (text-transform, position, the background alignments, border collapse and spacing,
    // table layout, image rendering, math style, clear, float, vertical-align, direction,
    // visibility, display, white-space). Custom properties, Parent, Child stay.
    void InitValues();
    // Copies every published property of Source and its custom properties.
    void Assign(const TRVHTMLStylesInfo& Source);

    // Applies, in list order, each "name=value" declaration whose important flag (the object
    // slot) equals Importance.
    void AddProperties(const TRVStringList* List, Integer Importance);
    // Applies the non-important declarations of each rule with a selector matching Tag in
    // Context, once per rule at its first matching selector; rules with important declarations
    // are appended to Important.
    void LoadUnimportantProperties(const TRVTagInfo* Tag, const TRVTagInfoStack* Context,
                                   std::vector<const TRVCSSItem*>& Important,
                                   const TRVCSSComplexSelectorList* Selectors);
    // The same for rules already matched (in cascade order).
    void LoadRuleProperties(const std::vector<const TRVCSSItem*>& Rules, std::vector<const TRVCSSItem*>& Important);
    void LoadImportantProperties(const std::vector<const TRVCSSItem*>& Important);
    // The rules of a "style" attribute.
    void LoadInlineProperties(const TRVCSSList* CSSList, Integer Importance);
    // The built-in style of Tag for "revert": for each open element and then Tag, the first of
    // the first BrowserStyleCount rules of CSSList whose selector text is the lower-cased name.
    void LoadBrowserProperties(const TRVTagInfo* Tag, const TRVTagInfoStack* Context, Integer BrowserStyleCount,
                               const TRVCSSList* CSSList);
    // Applies one declaration; false for an unknown name or a refused value.
    bool SetProperty(std::u16string_view Name, std::u16string_view Value);

    // Font size in points; DefSize (points) is used at the root when positive.
    double GetFontSize(double DefSize) const;
    float GetFontSizePt(float DefSize) const;
    float GetFontSizeHalfPt(float DefSizeHalfPt) const;
    bool DoesFontSizeDependOnParent() const;
    void GetActualNonMainColor(TRVHTMLColorEnum ColorEnum, fmx::TAlphaColor& AColor) const;
    bool IsTransparentColor(TRVHTMLColorEnum ColorEnum) const;
    bool HasBackgroundColor() const;
    bool HasBorderLeft() const;
    bool HasBorderTop() const;
    bool HasBorderRight() const;
    bool HasBorderBottom() const;
    bool HasBorder() const;
    // Line's colour, thickness and style from the nearest style (this or an ancestor) that has
    // Line in its decoration lines; false when none has.
    bool GetTextDecorationProperties(TRVHTMLTextDecorationLine Line, fmx::TAlphaColor& LineColor,
                                     const TRVHTMLSizeWithAuto*& LineThickness,
                                     TRVHTMLTextDecorationStyle& LineStyle) const;
    bool HasTextDecoration(TRVHTMLTextDecorationLine Line) const;
    bool IsVisible() const;

    TRVHTMLColor& GetColorProp(TRVHTMLColorEnum Index) { return FColors[Index]; }
    const TRVHTMLColor& GetColorProp(TRVHTMLColorEnum Index) const { return FColors[Index]; }

    TRVHTMLStylesInfo* Parent() const { return FParent; }
    void SetParent(TRVHTMLStylesInfo* Value) { FParent = Value; }
    TRVHTMLStylesInfo* Child() const { return FChild.get(); }
    bool IsForInlineTag() const { return FIsForInlineTag; }
    TRVGetBrowserStylesEvent OnGetBrowserStyles;
    // Names the values of this style together with those of its ancestors, for the reader's
    // cache of computed styles: styles with the same nonzero id hold equal values under
    // ancestors with equal values. 0 when not named. Not copied by Assign.
    uint64_t CacheId() const { return FCacheId; }
    void SetCacheId(uint64_t Value) { FCacheId = Value; }

    // The value of a custom property of this style or the nearest ancestor ("--name", compared
    // without regard to case); false when none defines it.
    bool FindVariable(const String& Name, String& Value) const;
    // The custom properties of this style as "name=value", sorted by lower-cased name.
    std::vector<String> Variables() const;

    // The published properties whose values differ from a new root style's, and the custom
    // properties, as "Name=value" separated by blanks (for tests and diagnostics).
    String DumpNonDefault() const;
    // One published property's value as text (sizes "12px", colours "#AARRGGBB" or
    // "currentcolor", enumerations by member name).
    String DumpProperty(Integer Index) const;

    // ---- published properties
    TRVStringList& FontFamilies() { return *FFontFamilies; }
    const TRVStringList& FontFamilies() const { return *FFontFamilies; }
    TRVHTMLFontSize& FontSize() { return FFontSize; }
    const TRVHTMLFontSize& FontSize() const { return FFontSize; }
    RV_HTML_PROP(TRVHTMLFontStretch, FontStretch) = htmlfstNormal;
    RV_HTML_PROP(TRVHTMLFontStyle, FontStyle) = htmlfsNormal;
    RV_HTML_PROP(TRVHTMLFontVariant, FontVariant) = htmlfvNormal;
    RV_HTML_PROP(Integer, FontWeight) = 400;
    RV_HTML_PROP(TRVHTMLTextAlign, TextAlign) = htmltaStart;
    RV_HTML_PROP(TRVHTMLTextAlignLast, TextAlignLast) = htmltalAuto;
    RV_HTML_PROP(TRVHTMLTextJustify, TextJustify) = htmltjAuto;
    RV_HTML_PROP(TRVHTMLTextDecorationLines, TextDecorationLines);
    RV_HTML_PROP(TRVHTMLTextDecorationStyle, TextDecorationStyle) = htmltdSolid;
    RV_HTML_PROP(TRVHTMLTextTransform, TextTransform) = htmlttNone;
    RV_HTML_PROP(String, ListStyleImageUrl);
    RV_HTML_PROP(TRVHTMLListStylePosition, ListStylePosition) = htmllspOutside;
    RV_HTML_PROP(TRVHTMLListStyleType, ListStyleType) = htmllstDisc;
    RV_HTML_PROP(String, ListStyleText);
    RV_HTML_PROP(TRVHTMLPosition, Position) = htmlpStatic;
    RV_HTML_PROP(TRVHTMLBackgroundAttachment, BackgroundAttachment) = htmlbaScroll;
    RV_HTML_PROP(TRVHTMLBackgroundClip, BackgroundClip) = htmlbcBorderBox;
    RV_HTML_PROP(String, BackgroundImageUrl);
    RV_HTML_PROP(TRVHTMLBackgroundClip, BackgroundOrigin) = htmlbcPaddingBox;
    RV_HTML_PROP(TRVHTMLBackgroundHAlignment, BackgroundHAlignment) = htmlhbalLeft;
    RV_HTML_PROP(TRVHTMLBackgroundVAlignment, BackgroundVAlignment) = htmlvbalTop;
    RV_HTML_PROP(TRVHTMLRepeat, BackgroundRepeatX) = htmlrRepeat;
    RV_HTML_PROP(TRVHTMLRepeat, BackgroundRepeatY) = htmlrRepeat;
    RV_HTML_PROP(TRVHTMLBorderStyle, BorderBottomStyle) = htmlbsNone;
    RV_HTML_PROP(TRVHTMLBorderStyle, BorderLeftStyle) = htmlbsNone;
    RV_HTML_PROP(TRVHTMLBorderStyle, BorderTopStyle) = htmlbsNone;
    RV_HTML_PROP(TRVHTMLBorderStyle, BorderRightStyle) = htmlbsNone;
    RV_HTML_PROP(TRVHTMLBorderCollapse, BorderCollapse) = htmlbcSeparate;
    RV_HTML_PROP(TRVHTMLBreakInside, BreakInside) = htmlbiAuto;
    RV_HTML_PROP(TRVHTMLBreakBeforeOrAfter, BreakBefore) = htmlbbaAuto;
    RV_HTML_PROP(TRVHTMLBreakBeforeOrAfter, BreakAfter) = htmlbbaAuto;
    RV_HTML_PROP(TRVHTMLTableLayout, TableLayout) = htmltlAuto;
    RV_HTML_PROP(TRVHTMLImageRendering, ImageRendering) = htmlirAuto;
    RV_HTML_PROP(TRVHTMLMathStyle, MathStyle) = htmlmsNormal;
    RV_HTML_PROP(TRVHTMLClear, Clear) = htmlcNone;
    RV_HTML_PROP(fmx::TAlphaColor, Color) = 0xFF000000;
    // Color was not set by a rule.
    RV_HTML_PROP(bool, IsDefaultColor) = true;
    RV_HTML_PROP(TRVHTMLFloat, Float) = htmlfNone;
    RV_HTML_PROP(TRVHTMLVerticalAlign, VerticalAlign) = htmlvaBaseline;
    RV_HTML_PROP(TRVHTMLDirection, Direction) = htmldLTR;
    RV_HTML_PROP(TRVHTMLVisibility, Visibility) = htmlvVisible;
    RV_HTML_PROP(TRVHTMLDisplay, Display) = htmldOther;
    RV_HTML_PROP(TRVHTMLWhiteSpace, WhiteSpace) = htmlwsNormal;

public:
    // The value objects, by their indexes into the colour and size arrays.
    TRVHTMLSizeWithAuto& TextDecorationThickness() { return FSizesA[0]; }
    TRVHTMLColor& TextDecorationColor() { return FColors[rvhtmlceTextDecoration]; }
    TRVHTMLSize& TextIndent() { return FSizes[0]; }
    TRVHTMLSize& LetterSpacing() { return FSizes[15]; }
    TRVHTMLSize& LineHeight() { return FSizes[1]; }
    TRVHTMLSizeWithAuto& MarginLeft() { return FSizesA[11]; }
    TRVHTMLSizeWithAuto& MarginTop() { return FSizesA[12]; }
    TRVHTMLSizeWithAuto& MarginRight() { return FSizesA[13]; }
    TRVHTMLSizeWithAuto& MarginBottom() { return FSizesA[14]; }
    TRVHTMLSize& PaddingLeft() { return FSizes[2]; }
    TRVHTMLSize& PaddingTop() { return FSizes[3]; }
    TRVHTMLSize& PaddingRight() { return FSizes[4]; }
    TRVHTMLSize& PaddingBottom() { return FSizes[5]; }
    TRVHTMLSizeWithAuto& Left() { return FSizesA[1]; }
    TRVHTMLSizeWithAuto& Right() { return FSizesA[3]; }
    TRVHTMLSizeWithAuto& Top() { return FSizesA[2]; }
    TRVHTMLSizeWithAuto& Bottom() { return FSizesA[4]; }
    TRVHTMLSizeWithAuto& Width() { return FSizesA[5]; }
    TRVHTMLSizeWithAuto& Height() { return FSizesA[6]; }
    TRVHTMLSizeWithAuto& MinWidth() { return FSizesA[7]; }
    TRVHTMLSizeWithAuto& MinHeight() { return FSizesA[8]; }
    TRVHTMLSizeWithAuto& MaxWidth() { return FSizesA[9]; }
    TRVHTMLSizeWithAuto& MaxHeight() { return FSizesA[10]; }
    TRVHTMLColor& BackgroundColor() { return FColors[rvhtmlceBackground]; }
    TRVHTMLSize& BackgroundHPosition() { return FSizes[6]; }
    TRVHTMLSize& BackgroundVPosition() { return FSizes[7]; }
    TRVHTMLBackgroundSize& BackgroundHSize() { return FBackgroundHSize; }
    TRVHTMLBackgroundSize& BackgroundVSize() { return FBackgroundVSize; }
    TRVHTMLColor& BorderBottomColor() { return FColors[rvhtmlceBorderBottom]; }
    TRVHTMLColor& BorderLeftColor() { return FColors[rvhtmlceBorderLeft]; }
    TRVHTMLColor& BorderTopColor() { return FColors[rvhtmlceBorderTop]; }
    TRVHTMLColor& BorderRightColor() { return FColors[rvhtmlceBorderRight]; }
    TRVHTMLSize& BorderBottomWidth() { return FSizes[11]; }
    TRVHTMLSize& BorderLeftWidth() { return FSizes[8]; }
    TRVHTMLSize& BorderTopWidth() { return FSizes[9]; }
    TRVHTMLSize& BorderRightWidth() { return FSizes[10]; }
    TRVHTMLSize& BorderHSpacing() { return FSizes[12]; }
    TRVHTMLSize& BorderVSpacing() { return FSizes[13]; }
    TRVHTMLSize& VerticalAlignValue() { return FSizes[14]; }
    const TRVHTMLSize& Size(Integer Index) const { return FSizes[size_t(Index)]; }
    const TRVHTMLSizeWithAuto& SizeA(Integer Index) const { return FSizesA[size_t(Index)]; }

private:
    friend struct TRVStylePropDesc;
    friend struct TRVHTMLStylesAccess;

    // Value routines of the property table (the table binds them by member pointer).
    bool SetFont(const String& S);
    bool SetFontFamily(const String& S);
    bool SetFontSize(const String& S);
    bool SetFontStretch(const String& S);
    bool SetFontStyle(const String& S);
    bool SetFontVariant(const String& S);
    bool SetFontWeight(const String& S);
    bool SetTextAlign(const String& S);
    bool SetTextAlignLast(const String& S);
    bool SetTextJustify(const String& S);
    bool SetTextDecorationLine(const String& S);
    bool SetTextDecorationStyle(const String& S);
    bool SetTextDecorationThickness(const String& S);
    bool SetTextDecorationColor(const String& S);
    bool SetTextDecoration(const String& S);
    bool SetTextIndent(const String& S);
    bool SetTextTransform(const String& S);
    bool SetLineHeight(const String& S);
    bool SetLetterSpacing(const String& S);
    bool SetListStyle(const String& S);
    bool SetListStyleImage(const String& S);
    bool SetListStylePosition(const String& S);
    bool SetListStyleType(const String& S);
    bool SetMargin(const String& S);
    bool SetMarginLeft(const String& S);
    bool SetMarginTop(const String& S);
    bool SetMarginRight(const String& S);
    bool SetMarginBottom(const String& S);
    bool SetPadding(const String& S);
    bool SetPaddingLeft(const String& S);
    bool SetPaddingTop(const String& S);
    bool SetPaddingRight(const String& S);
    bool SetPaddingBottom(const String& S);
    bool SetPosition(const String& S);
    bool SetLeft(const String& S);
    bool SetTop(const String& S);
    bool SetRight(const String& S);
    bool SetBottom(const String& S);
    bool SetWidth(const String& S);
    bool SetHeight(const String& S);
    bool SetMinWidth(const String& S);
    bool SetMinHeight(const String& S);
    bool SetMaxWidth(const String& S);
    bool SetMaxHeight(const String& S);
    bool SetBackground(const String& S);
    bool SetBackgroundAttachment(const String& S);
    bool SetBackgroundClip(const String& S);
    bool SetBackgroundColor(const String& S);
    bool SetBackgroundImage(const String& S);
    bool SetBackgroundOrigin(const String& S);
    bool SetBackgroundPosition(const String& S);
    bool SetBackgroundPositionX(const String& S);
    bool SetBackgroundPositionY(const String& S);
    bool SetBackgroundSize(const String& S);
    bool SetBackgroundRepeat(const String& S);
    bool SetBorder(const String& S);
    bool SetBorderLeft(const String& S);
    bool SetBorderTop(const String& S);
    bool SetBorderRight(const String& S);
    bool SetBorderBottom(const String& S);
    bool SetBorderColor(const String& S);
    bool SetBorderStyle(const String& S);
    bool SetBorderWidth(const String& S);
    bool SetBorderSpacing(const String& S);
    bool SetBorderCollapse(const String& S);
    bool SetBorderLeftColor(const String& S);
    bool SetBorderTopColor(const String& S);
    bool SetBorderRightColor(const String& S);
    bool SetBorderBottomColor(const String& S);
    bool SetBorderLeftStyle(const String& S);
    bool SetBorderTopStyle(const String& S);
    bool SetBorderRightStyle(const String& S);
    bool SetBorderBottomStyle(const String& S);
    bool SetBorderLeftWidth(const String& S);
    bool SetBorderTopWidth(const String& S);
    bool SetBorderRightWidth(const String& S);
    bool SetBorderBottomWidth(const String& S);
    bool SetTableLayout(const String& S);
    bool SetImageRendering(const String& S);
    bool SetMathStyle(const String& S);
    bool SetClear(const String& S);
    bool SetColor(const String& S);
    bool SetFloat(const String& S);
    bool SetVerticalAlign(const String& S);
    bool SetDirection(const String& S);
    bool SetVisibility(const String& S);
    bool SetDisplay(const String& S);
    bool SetWhiteSpace(const String& S);
    bool SetBreakBefore(const String& S);
    bool SetBreakAfter(const String& S);
    bool SetBreakInside(const String& S);

    // Initial-value routines.
    void InitFont();
    void InitFontFamily();
    void InitFontWeight();
    void InitTextDecorationLine();
    void InitTextDecoration();
    void InitLineHeight();
    void InitListStyle();
    void InitListStyleImage();
    void InitListStyleType();
    void InitMargin();
    void InitMarginLeft();
    void InitMarginTop();
    void InitMarginRight();
    void InitMarginBottom();
    void InitPadding();
    void InitBackground();
    void InitBackgroundClip();
    void InitBackgroundColor();
    void InitBackgroundImage();
    void InitBackgroundOrigin();
    void InitBackgroundPosition();
    void InitBackgroundPositionX();
    void InitBackgroundPositionY();
    void InitBackgroundSize();
    void InitBorder();
    void InitBorderLeft();
    void InitBorderTop();
    void InitBorderRight();
    void InitBorderBottom();
    void InitBorderWidth();
    void InitBorderLeftWidth();
    void InitBorderTopWidth();
    void InitBorderRightWidth();
    void InitBorderBottomWidth();
    void InitColor();
    void InitAll() { InitValues(); }

    // Shared parts of the value routines.
    bool SetSides(const String& S, bool (TRVHTMLStylesInfo::*const Routines[4])(const String&));
    bool SetBorderSide(const String& S, TRVHTMLColorEnum ColorIndex, TRVHTMLBorderStyle& Style, TRVHTMLSize& Width);
    bool ApplyBackgroundPositionToken(const String& Token, bool Horizontal);
    // One axis of background-position: one or two tokens, after the axis's initial values.
    bool SetBackgroundPositionAxis(const String& Text, bool Horizontal);
    bool ApplyBackgroundToken(const String& Token, const String& BasePath, bool SizePart);
    bool ReplaceVars(const String& Value, String& Result, std::vector<String>& Resolving, Integer Depth);
    void AssignInherited(const TRVHTMLStylesInfo& Source);
    void CopyFrom(const TRVHTMLStylesInfo& Source, bool InheritedOnly);

    std::unique_ptr<TRVStringList> FFontFamilies;
    TRVHTMLFontSize FFontSize;
    TRVHTMLBackgroundSize FBackgroundHSize, FBackgroundVSize;
    std::array<TRVHTMLColor, 6> FColors;
    std::array<TRVHTMLSize, 16> FSizes;
    std::array<TRVHTMLSizeWithAuto, 15> FSizesA;
    TRVHTMLStylesInfo* FParent = nullptr;
    std::unique_ptr<TRVHTMLStylesInfo> FChild;
    // Custom properties by lower-cased name: the name as written and the value.
    std::map<String, std::pair<String, String>> FVariables;
    bool FIsForInlineTag = false;
    Integer FVarSubstitutions = 0;
    uint64_t FCacheId = 0;
};

#undef RV_HTML_PROP
