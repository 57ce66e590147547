// The style sheet's unit: the style sheet component TRVStyle with its settings and unit
// conversions, the style entries and collections with their comparison and merging, text styles
// (TFontInfo), the frame value classes (rectangles, borders, paragraph backgrounds) and
// paragraph styles (TParaInfo) with tab stops.
//
// The unit is implemented in several files of this folder: fmxRVStyle.cpp (the sheet, its
// property storage and the graphic-interface factory), fmxRVStyleUnits.cpp (unit conversions),
// fmxRVStyleInfos.cpp (style entries, collections, merging, similarity and the INI encodings),
// fmxRVStyleFont.cpp (text styles), fmxRVStyleRects.cpp (rectangles, borders, backgrounds),
// fmxRVStylePara.cpp (paragraph styles and tab stops), fmxRVStyleLists.cpp (list styles, their
// HTML tags and CSS), fmxRVStyleFiles.cpp (the sheet as INI and CSS files),
// fmxRVStyleTemplates.cpp (style templates), fmxRVStyleOutput.cpp (the RTF, DOCX and CSS fragments
// of text and paragraph styles) and fmxRVStyleDraw.cpp (drawing with text styles).
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "fmx/Cursor.h"
#include "fmx/Font.h"
#include "fmx/Types.h"
#include "foundation/fmxRVBooleanRect.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/Persistence.h"

class TRVStyle;
class TRVPictureFM;
class TRVGraphicFM;
class TCustomRVInfos;
class TFontInfo;
class TFontInfos;
class TParaInfo;
class TParaInfos;
class TRVListInfos;
class TRVStyleTemplateCollection;
class TCustomRVRTFTables;

// ---------------------------------------------------------------- basic types

// Pointer shapes are the framework's numbers.
using fmx::TCursor;
using fmx::crArrow;
using fmx::crDefault;
using fmx::crHandPoint;

using TRVPixel96Length = Integer;   // pixels at 96 per inch
using TRVLineSpacingValue = Integer;

enum TRVStyleUnits : Byte { rvstuPixels = 0, rvstuTwips = 1, rvstuEMU = 2 };

enum TRVBiDiMode : Byte { rvbdUnspecified = 0, rvbdLeftToRight = 1, rvbdRightToLeft = 2 };

// Numbering of sequence fields and notes.
enum TRVSeqType : Byte { rvseqDecimal, rvseqLowerAlpha, rvseqUpperAlpha, rvseqLowerRoman, rvseqUpperRoman };

enum TRVStyleColorProperty : Byte {
    rvscpBackgroundColor, rvscpHoverColor, rvscpCurrentItemColor, rvscpSelColor, rvscpSelTextColor,
    rvscpInactiveSelColor, rvscpInactiveSelTextColor, rvscpCheckpointColor, rvscpCheckpointEvColor,
    rvscpPageBreakColor, rvscpSoftPageBreakColor, rvscpLiveSpellingColor, rvscpFloatingLineColor,
    rvscpSpecialCharactersColor, rvscpGridColor, rvscpGridReadOnlyColor, rvscpFieldHighlightColor,
    rvscpDisabledFontColor
};
inline constexpr int RVStyleColorPropertyCount = 18;
enum TRVStyleNumberingTypeProperty : Byte { rvsntpFootnote, rvsntpEndnote, rvsntpSidenote };
enum TRVStyleBooleanProperty : Byte {
    rvsbpDefaultUnicodeStyles, rvsbpFullRedraw, rvsbpUseSound, rvsbpFootnotePageReset
};

enum TRVSelectionMode : Byte { rvsmChar, rvsmWord, rvsmParagraph };
enum TRVSelectionStyle : Byte { rvssItems, rvssLines };
enum TRVTextBackgroundKind : Byte { rvtbkSimple, rvtbkItems, rvtbkLines };
enum TRVFieldHighlightType : Byte { rvfhNever, rvfhCurrent, rvfhAlways };
enum TRVLineWrapMode : Byte { rvWrapAnywhere, rvWrapSimple, rvWrapNormal };
enum TRVSelectionHandleKind : Byte { rvshkWedge, rvshkCircle };
enum TRVPageBreakType : Byte { rvpbSoftPageBreak, rvpbPageBreak };
enum TRVColoredPart : Byte { rvcpBack, rvcpText };
using TRVColoredParts = rtl::TSet<TRVColoredPart, 2>;

enum TRVLoadFormat : Byte {
    rvlfText = 0, rvlfHTML = 1, rvlfRTF = 2, rvlfRVF = 3, rvlfDocX = 4, rvlfMarkdown = 5, rvlfURL = 6, rvlfOther = 7
};
enum TRVSaveCSSOption : Byte {
    rvcssOnlyDifference, rvcssIgnoreLeftAlignment, rvcssNoDefCSSStyle, rvcssDefault0Style, rvcssMarkersAsText
};
using TRVSaveCSSOptions = rtl::TSet<TRVSaveCSSOption, 5>;

enum TRVStyleMergeMode : Byte { rvs_merge_SmartMerge = 0, rvs_merge_Map = 1, rvs_merge_Append = 2 };

// ---- text-style types
enum TRVUnderlineType : Byte {
    rvutNormal, rvutThick, rvutDouble, rvutDotted, rvutThickDotted, rvutDashed, rvutThickDashed,
    rvutLongDashed, rvutThickLongDashed, rvutDashDotted, rvutThickDashDotted, rvutDashDotDotted,
    rvutThickDashDotDotted
};
// Whether an underline of type T is drawn with the thick pen (the rvutThick... types).
bool RVIsThickUnderline(TRVUnderlineType T);
enum TRVHoverEffect : Byte { rvheUnderline };
using TRVHoverEffects = rtl::TSet<TRVHoverEffect, 1>;
// rvfsSmallCaps: lower-case letters shown as smaller capitals (the text stays as written).
enum TRVFontStyle : Byte { rvfsOverline, rvfsAllCaps, rvfsSmallCaps };
using TRVFontStyles = rtl::TSet<TRVFontStyle, 3>;
enum TRVSubSuperScriptType : Byte { rvsssNormal, rvsssSubscript, rvsssSuperScript };
enum TRVProtectOption : Byte {
    rvprStyleProtect, rvprStyleSplitProtect, rvprModifyProtect, rvprDeleteProtect, rvprConcateProtect,
    rvprRVFInsertProtect, rvprDoNotAutoSwitch, rvprParaStartProtect, rvprSticking, rvprSticking2,
    rvprSticking3, rvprStickToTop, rvprStickToBottom
};
using TRVProtectOptions = rtl::TSet<TRVProtectOption, 13>;
enum TRVTextOption : Byte {
    rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode, rvteoHidden, rvteHighlightable
};
using TRVTextOptions = rtl::TSet<TRVTextOption, 6>;

enum TRVFontInfoProperty : Byte {
    rvfiFontName, rvfiSize, rvfiCharset, rvfiUnicode, rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout,
    rvfiOverline, rvfiAllCaps, rvfiSubSuperScriptType, rvfiVShift, rvfiColor, rvfiBackColor, rvfiJump,
    rvfiHoverBackColor, rvfiHoverColor, rvfiHoverUnderline, rvfiJumpCursor, rvfiNextStyleNo, rvfiProtection,
    rvfiCharScale, rvfiBaseStyleNo, rvfiBiDiMode, rvfiCharSpacing, rvfiHTMLCode, rvfiRTFCode, rvfiDocXCode,
    rvfiHidden, rvfiUnderlineType, rvfiUnderlineColor, rvfiHoverUnderlineColor, rvfiEmptyWidth, rvfiCustom,
    rvfiCustom2, rvfiCustom3, rvfiCustom4, rvfiCustom5
};
inline constexpr int RVFontInfoPropertyCount = 38;
using TRVFontInfoProperties = rtl::TSet<TRVFontInfoProperty, RVFontInfoPropertyCount>;
// Every text-style property.
TRVFontInfoProperties RVAllFontInfoProperties();

// ---------------------------------------------------------------- drawing of text styles

// How a piece of text is being drawn.
enum TRVTextDrawState : Byte {
    rvtsSelected, rvtsHover, rvtsItemStart, rvtsItemEnd, rvtsDrawItemStart, rvtsDrawItemEnd,
    rvtsControlFocused, rvtsSpecialCharacters, rvtstControlDisabled
};
using TRVTextDrawStates = rtl::TSet<TRVTextDrawState, 9>;

// Font facts the layout measured for an item: the size of sub- and superscript text.
struct TRVExtraFontInfo {
    TRVCoord ScriptHeight = 0;
};

// A hand-drawn underline of UnderlineType from Left to Right, Thickness thick, centred on Y.
void RVDrawUnderline(TRVFMXCanvas* RVCanvas, TRVUnderlineType UnderlineType, TRVColor Color,
    TRVGraphicInterface* GraphicInterface, TRVCoord Thickness, TRVCoord Y, TRVCoord Right, TRVCoord Left);
// The mark of hidden text: square dots, one unit wide.
void RVDrawHiddenUnderline(TRVFMXCanvas* RVCanvas, TRVColor Color, TRVCoord Left, TRVCoord Right, TRVCoord Y,
    TRVGraphicInterface* GraphicInterface);

// ---- paragraph-style types
enum TRVTabAlign : Byte { rvtaLeft = 0, rvtaRight = 1, rvtaCenter = 2, rvtaDecimal = 3 };
enum TRVLineSpacingType : Byte {
    rvlsPercent = 0, rvlsSpaceBetween = 1, rvlsLineHeightAtLeast = 2, rvlsLineHeightExact = 3
};
// rvpaoContextualSpacing: no space before or after the paragraph next to a paragraph of the same
// style (same style template, else same style name). rvpaoCollapseSpacing: the space between
// the paragraph above and this one is the larger of that one's space after and this one's space
// before, not their sum. The layout README states the whole rule.
enum TRVParaOption : Byte {
    rvpaoNoWrap, rvpaoReadOnly, rvpaoStyleProtect, rvpaoDoNotWantReturns, rvpaoKeepLinesTogether,
    rvpaoKeepWithNext, rvpaoWidowOrphanControl, rvpaoContextualSpacing, rvpaoCollapseSpacing
};
inline constexpr int RVParaOptionCount = 9;
using TRVParaOptions = rtl::TSet<TRVParaOption, RVParaOptionCount>;
enum TRVAlignment : Byte { rvaLeft = 0, rvaRight = 1, rvaCenter = 2, rvaJustify = 3, rvaDistribute = 4 };
enum TRVLastLineAlignment : Byte {
    rvllaDefault = 0, rvllaLeft = 1, rvllaRight = 2, rvllaCenter = 3, rvllaJustify = 4
};
enum TRVParaInfoProperty : Byte {
    rvpiFirstIndent, rvpiLeftIndent, rvpiRightIndent, rvpiSpaceBefore, rvpiSpaceAfter, rvpiAlignment,
    rvpiLastLineAlignment, rvpiNextParaNo, rvpiDefStyleNo, rvpiLineSpacing, rvpiLineSpacingType,
    rvpiBackground_Color, rvpiBackground_Opacity, rvpiBackground_BO_Left, rvpiBackground_BO_Top,
    rvpiBackground_BO_Right, rvpiBackground_BO_Bottom, rvpiBorder_Color, rvpiBorder_Style, rvpiBorder_Width,
    rvpiBorder_InternalWidth, rvpiBorder_BO_Left, rvpiBorder_BO_Top, rvpiBorder_BO_Right, rvpiBorder_BO_Bottom,
    rvpiBorder_Vis_Left, rvpiBorder_Vis_Top, rvpiBorder_Vis_Right, rvpiBorder_Vis_Bottom, rvpiNoWrap,
    rvpiReadOnly, rvpiStyleProtect, rvpiDoNotWantReturns, rvpiKeepLinesTogether, rvpiKeepWithNext,
    rvpiWidowOrphanControl, rvpiTabs, rvpiBiDiMode, rvpiOutlineLevel, rvpiCustom, rvpiCustom2, rvpiCustom3,
    rvpiCustom4, rvpiCustom5, rvpiContextualSpacing, rvpiCollapseSpacing
};
inline constexpr int RVParaInfoPropertyCount = 46;
using TRVParaInfoProperties = rtl::TSet<TRVParaInfoProperty, RVParaInfoPropertyCount>;
// Every paragraph-style property (bits 0..45).
TRVParaInfoProperties RVAllParaInfoProperties();

// ---- frames
enum TRVSide : Byte { rvsdLeft = 0, rvsdTop = 1, rvsdRight = 2, rvsdBottom = 3 };
enum TRVBorderStyle : Byte { rvbNone, rvbSingle, rvbDouble, rvbTriple, rvbThickInside, rvbThickOutside };

// Fixed messages of the style sheet.
namespace rvmsg {
inline constexpr std::string_view CannotAssignStyleTemplates =
    "Cannot assign StyleTemplate property because MainRVStyle is assigned";
inline constexpr std::string_view InvalidPropertyValue = "Invalid value of property %s";
inline constexpr std::string_view MainRVStyleCycle = "MainRVStyle cannot refer back to this style sheet";
}  // namespace rvmsg

// ---------------------------------------------------------------- INI encodings

// Written only when Value differs from Default (a colour as its 32-bit value taken as signed).
void RVWriteIntegerToINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, Integer Value,
    Integer Default);
void RVWriteColorToINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, TRVColor Value,
    TRVColor Default);
// The integer, or Default when the key is missing or not a number.
Integer RVReadIntegerFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, Integer Default);
TRVColor RVReadColorFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, TRVColor Default);
// "Yes" or "No", written only when Value differs from Default.
void RVWriteBooleanToINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, bool Value,
    bool Default);
// True when the value, upper-cased, is "YES"; a missing key gives Default.
bool RVReadBooleanFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, bool Default);
// Written only when Value differs from Default; text with a character above 127 is also written
// under Key + "_Hex" as four upper-case hexadecimal digits per UTF-16 unit.
void RVWriteUnicodeStringToINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key,
    const String& Value, const String& Default);
// Key + "_Hex" decoded when present and not empty; else the key's value when not empty; else Default.
String RVReadUnicodeStringFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key,
    const String& Default);
// Pieces of 500 characters under Key_0, Key_1, ...; nothing for an empty text.
void RVWriteLongStringToINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key, const String& Value);
String RVReadLongStringFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& Key);
// "B", "I", "U", "S" for the styles present, in this order.
String RVFontStyleToString(fmx::TFontStyles Style);
// Each letter B, I, U, S in either case adds its style; other characters are ignored.
fmx::TFontStyles RVStringToFontStyle(const String& S);
// Four upper-case hexadecimal digits per UTF-16 unit, and back (either case; a length that is not
// a multiple of four, or a character that is not a digit, gives an empty string).
String RVEncodeUnicodeToHexW(const String& S);
String RVDecodeHexToUnicode(const String& S);
// Key built from a pattern with one "%s" slot.
String RVFormatKey(const String& fs, const String& Name);
// The most styles a collection creates from one INI section: the number of keys the section
// holds, but at least 1000 and at most 100000, so that a damaged count costs no more work than
// the file's own size.
Integer RVINIStyleCountLimit(rtl::TCustomIniFile* ini, const String& Section);
// A style collection in an INI section: CountKey holds the number of styles, and style i is
// stored under the key pattern ItemKey + i (ItemKey ends in the "%s" slot, "Font%s" gives
// "Font%s0", "Font%s1", ...). The save writes the count and calls SaveItem for each style; the
// load reads the count (DefaultCount when absent, held between 0 and RVINIStyleCountLimit) and
// calls LoadItem for each style; the caller clears the collection first.
void RVSaveStylesToINI(rtl::TCustomIniFile* ini, const String& Section, const String& CountKey,
    const String& ItemKey, Integer Count, const std::function<void(Integer, const String&)>& SaveItem);
void RVLoadStylesFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& CountKey,
    const String& ItemKey, Integer DefaultCount, const std::function<void(Integer, const String&)>& LoadItem);
// The most tab stops one paragraph style reads from an INI file.
inline constexpr Integer RVINIMaxTabCount = 1000;

// ---------------------------------------------------------------- similarity and helpers

Integer RVIntSimilarityValue(Integer A, Integer B, Integer Weight);
Integer RVFloatSimilarityValue(Integer Weight, long double A, long double B);
Integer RVColorSimilarityValue(TRVColor Color1, TRVColor Color2, Integer Weight, Integer DarkLightWeight);
// Style units in one pixel at 96 pixels per inch: 1, 15 or 9525.
Integer RVUnitsPerPixelAt96(TRVStyleUnits Units);
inline String RVFontNameToString(const String& FontName) { return FontName; }
inline String RVStringToFontName(const String& S) { return S; }
inline TRVCoord RVToRefCanvasScale(bool Scaled, TRVCoord Value) { return Scaled ? Value * 100 : Value; }
inline TRVCoord RVFromRefCanvasScale(bool Scaled, TRVCoord Value) { return Scaled ? Value / 100 : Value; }
// Two integer rectangles equal on all four sides.
bool RVIsSameRect(const fmx::TRect& A, const fmx::TRect& B);

// Stream helpers of the style writers.
void RVWriteAnsiString(rtl::TStream* Stream, const TRVAnsiString& s);
void RVWriteLine(rtl::TStream* Stream, const TRVAnsiString& s);
void RVWriteAnsiStringLn(rtl::TStream* Stream, const TRVAnsiString& s, bool NewLine);

// ---------------------------------------------------------------- style entries

// Base of every style entry.
class TCustomRVInfo : public rtl::TCollectionItem {
public:
    TCustomRVInfo() = default;
    String ClassName() const override { return u"TCustomRVInfo"; }
    const rtl::TPropList& PublishedProperties() const override;

    virtual String GetDefaultStyleName() const { return String(); }
    // The style sheet that owns the style's collection; null outside a collection.
    virtual TRVStyle* GetRVStyle() const;
    void Assign(const rtl::TPersistent* Source) override;
    virtual String GetDisplayName() const { return FStyleName; }

    virtual bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const;
    virtual bool IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const;
    virtual Integer SimilarityValue(const TCustomRVInfo* Value) const;
    virtual void Reset();
    virtual void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);

    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs, const String& DefName);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;

    // The identity setters are virtual: the entries of a style template refuse them, also when
    // they are reached through a base class or by the property's name.
    Integer BaseStyleNo() const { return FBaseStyleNo; }
    virtual void SetBaseStyleNo(Integer Value) { FBaseStyleNo = Value; StyleChanged(); }
    const String& StyleName() const { return FStyleName; }
    virtual void SetStyleName(const String& Value) { FStyleName = Value; StyleChanged(); }
    bool Standard() const { return FStandard; }
    virtual void SetStandard(bool Value) { FStandard = Value; StyleChanged(); }

protected:
    // Tells the collection that the style changed (keeps the collection's search index true).
    void StyleChanged() { Changed(false); }
    Integer FBaseStyleNo = -1;
    String FStyleName;
    bool FStandard = true;
};

// Base of text and paragraph styles: the link to a style template.
class TCustomFontOrParaRVInfo : public TCustomRVInfo {
public:
    String ClassName() const override { return u"TCustomFontOrParaRVInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void Assign(const rtl::TPersistent* Source) override;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs, const String& DefName);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;

    TRVStyleTemplateId StyleTemplateId() const { return FStyleTemplateId; }
    virtual void SetStyleTemplateId(TRVStyleTemplateId Value) { FStyleTemplateId = Value; StyleChanged(); }
    // True when the owning sheet has IgnoreStyleTemplates set.
    bool IgnoresStyleTemplates() const;

protected:
    TRVStyleTemplateId FStyleTemplateId = -1;
};

// Base collection of styles, owned by a TRVStyle.
class TCustomRVInfos : public rtl::TCollection {
public:
    TCustomRVInfos(rtl::TPersistentClass AItemClass, rtl::TPersistent* AOwner)
        : rtl::TCollection(AItemClass), FOwner(AOwner) {}
    String ClassName() const override { return u"TCustomRVInfos"; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }
    TRVStyle* GetRVStyle() const;
    TCustomRVInfo* Info(Integer Index) const { return static_cast<TCustomRVInfo*>(rtl::TCollection::Items(Index)); }

    // To a string list: the style names in order.
    void AssignTo(rtl::TPersistent* Dest) const override;
    void MergeWith(TCustomRVInfos* Styles, TRVStyleMergeMode Mode, TRVIntegerList* Mapping,
        const TRVIntegerList* TextStyleMapping, rtl::TPersistent* RVData = nullptr);
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    // The lowest other index whose style equals style Index with nothing ignored; -1 when none.
    Integer FindDuplicate(Integer Index) const;

    // Called by the document container with each style a merge adds (set by the document layer).
    std::function<void(rtl::TPersistent* RVData, TCustomRVInfo* Style)> OnAfterAddStyle;

    // Bumped by every change of the collection or of one of its styles.
    uint64_t Version() const { return FVersion; }

protected:
    void Update(rtl::TCollectionItem* Item) override;
    // List styles: a merge keeps a set of taken indexes and copies the list identity.
    virtual bool MergeKeepsTakenList() const { return false; }
    virtual bool StyleHasNumbering(const TCustomRVInfo* Style) const { (void)Style; return false; }
    virtual void AfterSmartMergeAdd(TCustomRVInfo* NewStyle, const TCustomRVInfo* Source) { (void)NewStyle; (void)Source; }
    rtl::TPersistent* FOwner;
    uint64_t FVersion = 0;
};

// ---------------------------------------------------------------- text styles

class TCustomRVFontInfo : public TCustomFontOrParaRVInfo {
public:
    TCustomRVFontInfo() { FStyleName = GetDefaultStyleName(); }
    String ClassName() const override { return u"TCustomRVFontInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    String GetDefaultStyleName() const override { return u"Font Style"; }

    bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const override;
    Integer SimilarityValue(const TCustomRVInfo* Value) const override;
    void Reset() override;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) override;
    virtual bool IsEqual(const TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) const;
    virtual void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVFontInfoProperties& Properties) const;
    virtual void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        bool JumpByDefault, TCursor DefJumpCursor);
    virtual TRVFontInfoProperties CalculateModifiedProperties(const TCustomRVFontInfo* Source,
        const TRVFontInfoProperties& PossibleProps) const;
    virtual TRVFontInfoProperties CalculateModifiedProperties2(const TRVFontInfoProperties& PossibleProps) const;

    void Assign(const rtl::TPersistent* Source) override;
    // To a framework font: family, size × 96 / 72 and style.
    void AssignTo(rtl::TPersistent* Dest) const override;
    // From a framework font: family, size taken as points, style.
    void AssignFromFont(const fmx::TFont& Font);
    void AssignToFont(fmx::TFont& Font) const;
    void AssignSelectedProperties(const TCustomRVFontInfo* Source, const TRVFontInfoProperties& Props);
    bool IsSymbolCharset() const;
    void ResetMainProperties();
    void ResetHoverProperties();

    // Properties.
    TRVBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TRVBiDiMode V) { FBiDiMode = V; StyleChanged(); }
    TCursor JumpCursor() const { return FJumpCursor; }
    void SetJumpCursor(TCursor V) { FJumpCursor = V; StyleChanged(); }
    const String& FontName() const { return FFontName; }
    void SetFontName(const String& V) { FFontName = V; StyleChanged(); }
    float SizeDouble() const { return FSizeDouble; }
    void SetSizeDouble(float V) { FSizeDouble = V; StyleChanged(); }
    float Size() const { return FSizeDouble / 2; }
    void SetSize(float V) { SetSizeDouble(V * 2); }
    float FontSize() const { return Size(); }
    void SetFontSize(float V) { SetSize(V); }
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor V) { FColor = V; StyleChanged(); }
    TRVColor BackColor() const { return FBackColor; }
    void SetBackColor(TRVColor V) { FBackColor = V; StyleChanged(); }
    TRVColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(TRVColor V) { FHoverColor = V; StyleChanged(); }
    TRVColor HoverBackColor() const { return FHoverBackColor; }
    void SetHoverBackColor(TRVColor V) { FHoverBackColor = V; StyleChanged(); }
    TRVColor UnderlineColor() const { return FUnderlineColor; }
    void SetUnderlineColor(TRVColor V) { FUnderlineColor = V; StyleChanged(); }
    TRVColor HoverUnderlineColor() const { return FHoverUnderlineColor; }
    void SetHoverUnderlineColor(TRVColor V) { FHoverUnderlineColor = V; StyleChanged(); }
    TRVUnderlineType UnderlineType() const { return FUnderlineType; }
    void SetUnderlineType(TRVUnderlineType V) { FUnderlineType = V; StyleChanged(); }
    TRVHoverEffects HoverEffects() const { return FHoverEffects; }
    void SetHoverEffects(TRVHoverEffects V) { FHoverEffects = V; StyleChanged(); }
    fmx::TFontStyles Style() const { return FStyle; }
    void SetStyle(fmx::TFontStyles V) { FStyle = V; StyleChanged(); }
    TRVFontStyles StyleEx() const { return FStyleEx; }
    void SetStyleEx(TRVFontStyles V) { FStyleEx = V; StyleChanged(); }
    // StyleEx as the published "StyleEx" of a component stream holds it: without small capitals,
    // which are streamed as a property of their own ("SmallCaps", see DefineProperties).
    TRVFontStyles StoredStyleEx() const { return FStyleEx - TRVFontStyles{rvfsSmallCaps}; }
    void SetStoredStyleEx(TRVFontStyles V) {
        SetStyleEx((V - TRVFontStyles{rvfsSmallCaps}) + (FStyleEx * TRVFontStyles{rvfsSmallCaps}));
    }
    Integer VShift() const { return FVShift; }
    void SetVShift(Integer V) { FVShift = V; StyleChanged(); }
    TRVFontCharset Charset() const { return FCharset; }
    void SetCharset(TRVFontCharset V) { FCharset = V; StyleChanged(); }
    TRVProtectOptions Protection() const { return FProtection; }
    void SetProtection(TRVProtectOptions V) { FProtection = V; StyleChanged(); }
    TRVTextOptions Options() const { return FOptions; }
    void SetOptions(TRVTextOptions V) { FOptions = V; StyleChanged(); }
    Integer CharScale() const { return FCharScale; }
    void SetCharScale(Integer V) { FCharScale = V; StyleChanged(); }
    TRVStyleLength CharSpacing() const { return FCharSpacing; }
    void SetCharSpacing(TRVStyleLength V) { FCharSpacing = V; StyleChanged(); }
    TRVStyleLength EmptyWidth() const { return FEmptyWidth; }
    void SetEmptyWidth(TRVStyleLength V) { FEmptyWidth = V; StyleChanged(); }
    TRVSubSuperScriptType SubSuperScriptType() const { return FSubSuperScriptType; }
    void SetSubSuperScriptType(TRVSubSuperScriptType V) { FSubSuperScriptType = V; StyleChanged(); }
    TRVStyleTemplateId ParaStyleTemplateId() const { return FParaStyleTemplateId; }
    void SetParaStyleTemplateId(TRVStyleTemplateId V) { FParaStyleTemplateId = V; StyleChanged(); }

    // ---- output fragments (fmxRVStyleOutput.cpp): what the CSS, RTF and DOCX writers put
    // into their output for this style; the writers own the surrounding markup.
    // The CSS font size: the size in points, two thirds of it for sub- and superscript.
    TRVAnsiString GetCSSTextSizeStr() const;
    // The CSS declarations of the style, only those that differ from BaseStyle when one is given.
    virtual void SaveCSSToStream(rtl::TStream* Stream, const TCustomRVFontInfo* BaseStyle, bool Multiline,
        bool Jump, TRVHTMLEncoding Encoding, const TRVAnsiString& Indent) const;
    // The RTF character formatting (not the font, which the caller writes). StyleToFont is not used.
    virtual void SaveRTFToStream(rtl::TStream* Stream, const TRVIntegerList* StyleToFont,
        TCustomRVRTFTables* RTFTables, const TRVStyle* ARVStyle, bool InheritedStyle) const;
    // The WordprocessingML run properties for the members of Properties.
    virtual TRVAnsiString GetOOXMLStr(const TRVStyle* ARVStyle, const TRVFontInfoProperties& Properties) const;
    // ---- end of output fragments

    // ---- drawing (fmxRVStyleDraw.cpp)
    // Selects the style's font into the canvas; a size of 0 or less is first repaired to 10
    // points in the style itself. CanUseCustomPPI and CanUseFontQuality have no effect.
    void Apply(TRVFMXCanvas* RVCanvas, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI, bool CanUseFontQuality,
        const TRVExtraFontInfo* ExtraFontInfo, bool IgnoreSubSuperScript, bool ToFormatCanvas, bool UseVerticalFont,
        const TRVScreenAndDevice* PSaD, const TRVStyle* ARVStyle, float PixelsPerInch);
    // Character spacing and text direction.
    void ApplyBiDiMode(TRVFMXCanvas* RVCanvas, TRVBiDiMode DefBiDiMode, bool ToFormatCanvas,
        const TRVScreenAndDevice* PSaD, const TRVStyle* ARVStyle, float PixelsPerInch) const;
    // The text colour, then the background.
    void ApplyColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const;
    void ApplyTextColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, TRVTextDrawStates DrawState,
        bool Printing, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const;
    void ApplyBackColor(TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, TRVTextDrawStates DrawState,
        bool Printing, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const;
    // The font colour ApplyTextColor would set, and the brush colour of ApplyBackColor (0: none).
    TRVColor GetTextColor(const TRVStyle* ARVStyle, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const;
    TRVColor GetBackColor(const TRVStyle* ARVStyle, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* Control) const;
    // ---- end of drawing

protected:
    // Stream and INI helpers shared with TFontInfo.
    static void CheckModifiedPropsValue(rtl::TReader* Reader);
    // The members of Props whose values differ between this style and Source.
    TRVFontInfoProperties DifferingProperties(const TCustomRVFontInfo& Source,
        const TRVFontInfoProperties& Props) const;
    // The properties that copying, comparison and the modified-property checks go through, but
    // for the font name (compared without case): each held in a field of its own,
    // V(property, &field), or as members of a set field, V(property, &field, members).
    template <class Visit> static void ForEachFieldProperty(Visit&& V);
    template <class Visit> static void ForEachSetMemberProperty(Visit&& V);

    TRVBiDiMode FBiDiMode = rvbdUnspecified;
    TCursor FJumpCursor = crHandPoint;
    String FFontName = u"Arial";
    float FSizeDouble = 20;
    TRVColor FColor = rvclBlack;
    TRVColor FBackColor = rvclNone;
    TRVColor FHoverColor = rvclNone;
    TRVColor FHoverBackColor = rvclNone;
    TRVColor FUnderlineColor = rvclNone;
    TRVColor FHoverUnderlineColor = rvclNone;
    TRVUnderlineType FUnderlineType = rvutNormal;
    TRVHoverEffects FHoverEffects;
    fmx::TFontStyles FStyle;
    TRVFontStyles FStyleEx;
    Integer FVShift = 0;
    TRVFontCharset FCharset = 1;
    TRVProtectOptions FProtection;
    TRVTextOptions FOptions;
    Integer FCharScale = 100;
    TRVStyleLength FCharSpacing = 0;
    TRVStyleLength FEmptyWidth = 0;
    TRVSubSuperScriptType FSubSuperScriptType = rvsssNormal;
    TRVStyleTemplateId FParaStyleTemplateId = -1;
};

// An entry of TRVStyle::TextStyles.
class TFontInfo : public TCustomRVFontInfo {
public:
    String ClassName() const override { return u"TFontInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;

    void Assign(const rtl::TPersistent* Source) override;
    bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const override;
    bool IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const override;
    Integer SimilarityValue(const TCustomRVInfo* Value) const override;
    void Reset() override;
    bool IsEqual(const TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) const override;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVFontInfoProperties& Properties) const override;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs, bool JumpByDefault,
        TCursor DefJumpCursor) override;
    TRVFontInfoProperties CalculateModifiedProperties(const TCustomRVFontInfo* Source,
        const TRVFontInfoProperties& PossibleProps) const override;
    TRVFontInfoProperties CalculateModifiedProperties2(const TRVFontInfoProperties& PossibleProps) const override;
    void IncludeModifiedProperties(const TCustomRVFontInfo* Source, const TRVFontInfoProperties& PossibleProps);
    void IncludeModifiedProperties2(const TRVFontInfoProperties& PossibleProps);

    // ---- drawing (fmxRVStyleDraw.cpp)
    // Draws a piece of text with hand-drawn underlines, hidden-text marks, overlines and visible
    // special characters; leaves the canvas font as it found it and the brush cleared.
    virtual void Draw(const String& S, TRVFMXCanvas* Canvas, Integer ThisStyleNo, TRVCoord SpaceAtLeft,
        TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth,
        Integer SpaceCount, TRVStyle* RVStyle, TRVTextDrawStates DrawState, bool Printing,
        bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode, bool DarkMode, TRVBiDiMode DefBiDiMode,
        TRVFMXCanvas* RefCanvas, TRVGraphicInterface* GraphicInterface, Integer LeftNoExpIndex,
        Integer RightNoExpIndex, const TRVScreenAndDevice* PSaD, const rtl::TObject* Control);
    // ---- end of drawing

    bool Unicode() const { return FUnicode; }
    void SetUnicode(bool V) { FUnicode = V; StyleChanged(); }
    bool Jump() const { return FJump; }
    void SetJump(bool V) { FJump = V; StyleChanged(); }
    Integer NextStyleNo() const { return FNextStyleNo; }
    void SetNextStyleNo(Integer V) { FNextStyleNo = V; StyleChanged(); }
    TRVFontInfoProperties ModifiedProperties() const { return FModifiedProperties; }
    void SetModifiedProperties(const TRVFontInfoProperties& V) { FModifiedProperties = V; StyleChanged(); }

protected:
    bool FUnicode = true;
    bool FJump = false;
    Integer FNextStyleNo = -1;
    TRVFontInfoProperties FModifiedProperties;
};

// The placeholder for an invalid text-style index; in no collection.
class TErrFontInfo : public TFontInfo {
public:
    explicit TErrFontInfo(TRVStyle* ARVStyle = nullptr) : FRVStyle(ARVStyle) {}
    String ClassName() const override { return u"TErrFontInfo"; }
    TRVStyle* GetRVStyle() const override { return FRVStyle; }

private:
    TRVStyle* FRVStyle;
};

// Search index of a style collection: candidates for an exact search, by a hash of the
// properties that every full comparison looks at. Rebuilt when the collection changed.
struct TRVStyleSearchIndex {
    uint64_t Version = ~uint64_t(0);
    std::unordered_multimap<uint64_t, Integer> Map;
    void Clear() { Map.clear(); Version = ~uint64_t(0); }
};

class TFontInfos : public TCustomRVInfos {
public:
    explicit TFontInfos(rtl::TPersistent* AOwner = nullptr);
    TFontInfos(rtl::TPersistentClass AItemClass, rtl::TPersistent* AOwner) : TCustomRVInfos(AItemClass, AOwner) {}
    ~TFontInfos() override;
    String ClassName() const override { return u"TFontInfos"; }

    TFontInfo* Add() { return static_cast<TFontInfo*>(rtl::TCollection::Add()); }
    TFontInfo* AddFont(const String& Name, float Size, TRVColor Color, TRVColor BackColor, fmx::TFontStyles Style);
    TFontInfo* AddFontEx(const String& Name, float Size, TRVColor Color, TRVColor BackColor,
        fmx::TFontStyles Style, TRVFontCharset Charset);
    // The style at Index; for an index outside the collection, InvalidItem.
    TFontInfo* GetItem(Integer Index);
    TFontInfo* Items(Integer Index) { return GetItem(Index); }
    TFontInfo* operator[](Integer Index) { return GetItem(Index); }
    void SetItem(Integer Index, const TFontInfo* Value);
    TFontInfo* InvalidItem();
    void SetInvalidItem(const TFontInfo* Value);
    bool HasInvalidItem() const { return FInvalidItem != nullptr; }

    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, TCursor DefJumpCursor);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section) const;

    Integer FindStyleWithFont(Integer BaseStyle, const fmx::TFont& Font);
    Integer FindStyleWithFontSize(Integer BaseStyle, Integer Size);
    Integer FindStyleWithColor(Integer BaseStyle, TRVColor Color, TRVColor BackColor);
    Integer FindStyleWithFontName(Integer BaseStyle, const String& FontName);
    Integer FindStyleWithCharset(Integer BaseStyle, TRVFontCharset Charset);
    Integer FindStyleWithFontStyle(Integer BaseStyle, fmx::TFontStyles Value, fmx::TFontStyles Mask);
    Integer FindSuchStyle(Integer BaseStyle, const TFontInfo* Style, const TRVFontInfoProperties& Mask);
    Integer FindSuchStyleEx(Integer BaseStyle, const TFontInfo* Style, const TRVFontInfoProperties& Mask);

private:
    Integer FindWith(Integer BaseStyle, const std::function<bool(const TFontInfo*)>& Has,
        const TRVFontInfoProperties& Ignore);
    std::unique_ptr<TErrFontInfo> FInvalidItem;
    TRVStyleSearchIndex FIndex;
};

// ---------------------------------------------------------------- rectangles and frames

// Four lengths in style units.
class TRVRect : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    explicit TRVRect(rtl::TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    String ClassName() const override { return u"TRVRect"; }
    const rtl::TPropList& PublishedProperties() const override;
    rtl::TPersistent* Owner() const { return FOwner; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }

    void Assign(const rtl::TPersistent* Source) override;
    void SetAll(TRVStyleLength Value);
    void AssignValidProperties(const TRVRect& Source, bool ValL, bool ValT, bool ValR, bool ValB);
    void AssignToRect(fmx::TRect& R) const;
    void AssignToRectIfGreater(fmx::TRect& R) const;
    TRVStyleLength GetSide(TRVSide ASide) const;
    bool IsEqual(const TRVRect& Value) const;
    bool IsAllEqual(TRVStyleLength Value) const;
    bool IsEqualEx(const TRVRect& Value, bool IgnL, bool IgnT, bool IgnR, bool IgnB) const;
    Integer SimilarityValue(const TRVRect& Value, Integer Weight, Integer Divisor) const;
    void InflateRect(fmx::TRectF& Rect, const TRVStyle* ARVStyle, bool AllowNegativeValues, float PixelsPerInch,
        TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const;
    void InflateRectSaD(fmx::TRectF& Rect, const TRVStyle* ARVStyle, const TRVScreenAndDevice& sad,
        bool AllowNegativeValues, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs, bool L, bool T, bool R,
        bool B) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    TRVStyleLength Top() const { return FTop; }
    void SetTop(TRVStyleLength V) { FTop = V; }
    TRVStyleLength Left() const { return FLeft; }
    void SetLeft(TRVStyleLength V) { FLeft = V; }
    TRVStyleLength Right() const { return FRight; }
    void SetRight(TRVStyleLength V) { FRight = V; }
    TRVStyleLength Bottom() const { return FBottom; }
    void SetBottom(TRVStyleLength V) { FBottom = V; }

private:
    rtl::TPersistent* FOwner;
    TRVStyleLength FTop = 0, FLeft = 0, FRight = 0, FBottom = 0;
};

// Four lengths in document units (TRVUnits).
class TRVUnitsRect : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    explicit TRVUnitsRect(rtl::TPersistent* AOwner = nullptr) : FOwner(AOwner) {}
    String ClassName() const override { return u"TRVUnitsRect"; }
    const rtl::TPropList& PublishedProperties() const override;
    rtl::TPersistent* Owner() const { return FOwner; }
    void Assign(const rtl::TPersistent* Source) override;
    void SetAll(TRVLength Value);
    void ConvertToUnits(TRVUnits OldUnits, TRVUnits NewUnits, float PixelsPerInch);

    TRVLength Left() const { return FLeft; }
    void SetLeft(TRVLength V) { FLeft = V; }
    TRVLength Right() const { return FRight; }
    void SetRight(TRVLength V) { FRight = V; }
    TRVLength Top() const { return FTop; }
    void SetTop(TRVLength V) { FTop = V; }
    TRVLength Bottom() const { return FBottom; }
    void SetBottom(TRVLength V) { FBottom = V; }

private:
    rtl::TPersistent* FOwner;
    TRVLength FLeft = 0, FRight = 0, FTop = 0, FBottom = 0;
};

// What a border and a background share: the owner, one colour, and the offsets that move the
// drawn rectangle out from the content. Each class keeps its own published list, default colour
// and stored properties; this base holds the members and their accessors once.
class TRVCustomFrame : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    ~TRVCustomFrame() override;
    rtl::TPersistent* Owner() const { return FOwner; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }

    // The offsets object; a box's frame makes offsets of its own kind (its constructor replaces
    // the plain ones the base made, as virtual calls do not reach it during construction).
    virtual std::unique_ptr<TRVRect> CreateBorderOffsets();
    virtual bool AllowNegativeOffsets() const { return true; }

    TRVRect* BorderOffsets() const { return FBorderOffsets.get(); }
    void SetBorderOffsets(const TRVRect* V) { FBorderOffsets->Assign(V); }
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor V) { FColor = V; }

protected:
    TRVCustomFrame(rtl::TPersistent* AOwner, TRVColor AColor);
    rtl::TPersistent* FOwner;
    std::unique_ptr<TRVRect> FBorderOffsets;
    TRVColor FColor;
};

// A border of up to three parallel lines.
class TRVBorder : public TRVCustomFrame {
public:
    explicit TRVBorder(rtl::TPersistent* AOwner = nullptr);
    ~TRVBorder() override;
    String ClassName() const override { return u"TRVBorder"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;

    void Reset();
    void Assign(const rtl::TPersistent* Source) override;
    bool IsEqual(const TRVBorder& Value) const;
    bool IsEqual_Para(const TRVBorder& Value, const TRVParaInfoProperties& IgnoreList) const;
    void AssignValidProperties(const TRVBorder& Source, const TRVParaInfoProperties& ValidProperties);
    TRVStyleLength GetTotalWidth() const;
    Integer SimilarityValue(const TRVBorder& Value, Integer UnitsFactor) const;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    void Draw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, TRVGraphicInterface* GraphicInterface,
        TRVColorMode ColorMode, bool DarkMode, float PixelsPerInch, const rtl::TObject* AControl) const;
    void DrawSaD(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle, const TRVScreenAndDevice& sad,
        TRVColorMode ColorMode, bool DarkMode, TRVGraphicInterface* GraphicInterface, const rtl::TObject* AControl) const;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVParaInfoProperties& Properties) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    TRVBorderStyle Style() const { return FStyle; }
    void SetStyle(TRVBorderStyle V) { FStyle = V; }
    TRVStyleLength Width() const { return FWidth; }
    void SetWidth(TRVStyleLength V) { FWidth = V; }
    TRVStyleLength InternalWidth() const { return FInternalWidth; }
    void SetInternalWidth(TRVStyleLength V) { FInternalWidth = V; }
    TRVBooleanRect* VisibleBorders() const { return FVisibleBorders.get(); }
    void SetVisibleBorders(const TRVBooleanRect* V) { FVisibleBorders->Assign(V); }

protected:
    void DoDraw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVCoord WX, TRVCoord WY,
        TRVCoord GX, TRVCoord GY, TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl) const;
    TRVBorderStyle FStyle = rvbNone;
    TRVStyleLength FWidth = 1;
    TRVStyleLength FInternalWidth = 1;
    std::unique_ptr<TRVBooleanRect> FVisibleBorders;
};

// A filled background with offsets and opacity.
class TRVBackgroundRect : public TRVCustomFrame {
public:
    explicit TRVBackgroundRect(rtl::TPersistent* AOwner = nullptr);
    ~TRVBackgroundRect() override;
    String ClassName() const override { return u"TRVBackgroundRect"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;

    void Reset();
    void Assign(const rtl::TPersistent* Source) override;
    bool IsSemitransparent() const;
    bool IsEqual(const TRVBackgroundRect& Value) const;
    bool IsEqual_Para(const TRVBackgroundRect& Value, const TRVParaInfoProperties& IgnoreList) const;
    void AssignValidProperties(const TRVBackgroundRect& Source, const TRVParaInfoProperties& ValidProperties);
    Integer SimilarityValue(const TRVBackgroundRect& Value, Integer UnitsFactor) const;
    void PrepareDraw(fmx::TRectF& Rect, const TRVStyle* ARVStyle, float PixelsPerInch, TRVFMXCanvas* RVCanvas,
        TRVGraphicInterface* GI) const;
    void PrepareDrawSaD(fmx::TRectF& Rect, const TRVStyle* ARVStyle, const TRVScreenAndDevice& sad,
        TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const;
    void Draw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, bool Printing, TRVColorMode ColorMode, bool DarkMode,
        TRVGraphicInterface* GraphicInterface, bool UseOpacity, const rtl::TObject* AControl) const;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVParaInfoProperties& Properties) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    TRVOpacity Opacity() const { return FOpacity; }
    void SetOpacity(TRVOpacity V) { FOpacity = V; }

protected:
    TRVOpacity FOpacity = 100000;
};

// ---------------------------------------------------------------- paragraph styles

// One tab stop.
class TRVTabInfo : public rtl::TCollectionItem {
public:
    String ClassName() const override { return u"TRVTabInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void Assign(const rtl::TPersistent* Source) override;
    String GetDisplayName() const;
    bool IsEqual(const TRVTabInfo& Value) const;
    Integer SimilarityValue(const TRVTabInfo& Value, Integer Wht) const;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    TRVStyleLength Position() const { return FPosition; }
    // Re-sorts the collection when the value changes.
    void SetPosition(TRVStyleLength Value);
    const String& Leader() const { return FLeader; }
    void SetLeader(const String& V) { FLeader = V; }
    TRVTabAlign Align() const { return FAlign; }
    void SetAlign(TRVTabAlign V) { FAlign = V; }

private:
    TRVStyleLength FPosition = 0;
    String FLeader;
    TRVTabAlign FAlign = rvtaLeft;
};

// The tab stops of one paragraph style, kept in ascending Position order.
class TRVTabInfos : public rtl::TCollection {
public:
    explicit TRVTabInfos(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVTabInfos"; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }
    TRVTabInfo* Add() { return static_cast<TRVTabInfo*>(rtl::TCollection::Add()); }
    TRVTabInfo* GetItem(Integer Index) const { return static_cast<TRVTabInfo*>(rtl::TCollection::Items(Index)); }
    TRVTabInfo* Items(Integer Index) const { return GetItem(Index); }
    void SetItem(Integer Index, const TRVTabInfo* Value) { GetItem(Index)->Assign(Value); }

    void SortTabs();
    bool IsEqual(const TRVTabInfos& Value) const;
    // Index of the tab at exactly Position, or -1.
    Integer Find(TRVStyleLength Position) const;
    void Intersect(const TRVTabInfos& Value);
    void AddFrom(const TRVTabInfos& Source);
    void DeleteList(const TRVIntegerList& Positions);
    Integer SimilarityValue(const TRVTabInfos& Value, Integer Wht) const;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

protected:
    // Sorts once at the end of an update when a position changed inside it.
    void Update(rtl::TCollectionItem* Item) override;

private:
    friend class TRVTabInfo;
    rtl::TPersistent* FOwner;
    bool FNeedsSort = false;
};

class TCustomRVParaInfo : public TCustomFontOrParaRVInfo {
public:
    TCustomRVParaInfo();
    ~TCustomRVParaInfo() override;
    String ClassName() const override { return u"TCustomRVParaInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    String GetDefaultStyleName() const override { return u"Paragraph Style"; }
    void Assign(const rtl::TPersistent* Source) override;

    bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const override;
    Integer SimilarityValue(const TCustomRVInfo* Value) const override;
    void Reset() override;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) override;
    virtual void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVParaInfoProperties& Properties) const;
    virtual void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);
    virtual bool IsEqual(const TCustomRVParaInfo* Value, const TRVParaInfoProperties& IgnoreList) const;
    virtual TRVParaInfoProperties CalculateModifiedProperties(const TCustomRVParaInfo* Source,
        const TRVParaInfoProperties& PossibleProps) const;
    virtual TRVParaInfoProperties CalculateModifiedProperties2(const TRVParaInfoProperties& PossibleProps) const;

    void ResetMainProperties();
    void ResetBorderAndBackProperties();
    bool IsHeading(Integer MaxLevel) const { return FOutlineLevel >= 1 && FOutlineLevel <= MaxLevel; }
    void AssignSelectedProperties(const TCustomRVParaInfo* Source, const TRVParaInfoProperties& Props);
    bool HasExtraLineSpacing() const;
    TRVStyleLength GetSpaceBeforeOutsideBorder() const;
    TRVStyleLength GetSpaceAfterOutsideBorder() const;

    TRVStyleLength FirstIndent() const { return FFirstIndent; }
    void SetFirstIndent(TRVStyleLength V) { FFirstIndent = V; StyleChanged(); }
    TRVStyleLength LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(TRVStyleLength V) { FLeftIndent = V; StyleChanged(); }
    TRVStyleLength RightIndent() const { return FRightIndent; }
    void SetRightIndent(TRVStyleLength V) { FRightIndent = V; StyleChanged(); }
    TRVStyleLength SpaceBefore() const { return FSpaceBefore; }
    // A negative value is stored as 0.
    void SetSpaceBefore(TRVStyleLength V) { FSpaceBefore = V < 0 ? 0 : V; StyleChanged(); }
    TRVStyleLength SpaceAfter() const { return FSpaceAfter; }
    void SetSpaceAfter(TRVStyleLength V) { FSpaceAfter = V < 0 ? 0 : V; StyleChanged(); }
    TRVLineSpacingValue LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(TRVLineSpacingValue V) { FLineSpacing = V; StyleChanged(); }
    TRVLineSpacingType LineSpacingType() const { return FLineSpacingType; }
    void SetLineSpacingType(TRVLineSpacingType V) { FLineSpacingType = V; StyleChanged(); }
    TRVAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TRVAlignment V) { FAlignment = V; StyleChanged(); }
    TRVLastLineAlignment LastLineAlignment() const { return FLastLineAlignment; }
    void SetLastLineAlignment(TRVLastLineAlignment V) { FLastLineAlignment = V; StyleChanged(); }
    TRVBorder* Border() const { return FBorder.get(); }
    void SetBorder(const TRVBorder* V) { FBorder->Assign(V); }
    TRVBackgroundRect* Background() const { return FBackground.get(); }
    void SetBackground(const TRVBackgroundRect* V) { FBackground->Assign(V); }
    TRVParaOptions Options() const { return FOptions; }
    void SetOptions(TRVParaOptions V) { FOptions = V; StyleChanged(); }
    TRVBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TRVBiDiMode V) { FBiDiMode = V; StyleChanged(); }
    Integer OutlineLevel() const { return FOutlineLevel; }
    void SetOutlineLevel(Integer V) { FOutlineLevel = V; StyleChanged(); }
    TRVTabInfos* Tabs() const { return FTabs.get(); }
    void SetTabs(const TRVTabInfos* V) { FTabs->Assign(V); }

    // ---- output fragments (fmxRVStyleOutput.cpp)
    // The RTF paragraph control words; FILIText, when not empty, replaces the indents; tab stops
    // at or before MinAllowedTabPos are left out.
    virtual void SaveRTFToStream(rtl::TStream* Stream, TCustomRVRTFTables* RTFTables,
        TRVStyleLength MinAllowedTabPos, const TRVAnsiString& FILIText, const TRVStyle* ARVStyle) const;
    // The children of w:pPr for the members of Properties. ParentTabs (may be null): the tab
    // stops inherited from the template's parent; those the style lacks are cleared.
    virtual TRVAnsiString GetOOXMLStr(const TRVStyle* ARVStyle, TRVStyleLength MinAllowedTabPos,
        const TRVTabInfos* ParentTabs, const TRVParaInfoProperties& Properties) const;
    // The CSS declarations, only those that differ from BaseStyle when one is given.
    virtual void SaveCSSToStream(rtl::TStream* Stream, const TCustomRVParaInfo* BaseStyle, bool Multiline,
        bool IgnoreLeftAlignment, bool IgnoreStartIndents, TRVBiDiMode MainBiDiMode,
        const TRVAnsiString& Indent) const;
    // ---- end of output fragments

protected:
    TRVStyleLength FFirstIndent = 0, FLeftIndent = 0, FRightIndent = 0, FSpaceBefore = 0, FSpaceAfter = 0;
    TRVLineSpacingValue FLineSpacing = 100;
    TRVLineSpacingType FLineSpacingType = rvlsPercent;
    TRVAlignment FAlignment = rvaLeft;
    TRVLastLineAlignment FLastLineAlignment = rvllaDefault;
    std::unique_ptr<TRVBorder> FBorder;
    std::unique_ptr<TRVBackgroundRect> FBackground;
    TRVParaOptions FOptions;
    TRVBiDiMode FBiDiMode = rvbdUnspecified;
    Integer FOutlineLevel = 0;
    std::unique_ptr<TRVTabInfos> FTabs;
};

// An entry of TRVStyle::ParaStyles.
class TParaInfo : public TCustomRVParaInfo {
public:
    String ClassName() const override { return u"TParaInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    void Assign(const rtl::TPersistent* Source) override;
    bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const override;
    bool IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const override;
    void Reset() override;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs,
        const TRVParaInfoProperties& Properties) const override;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) override;
    bool IsEqual(const TCustomRVParaInfo* Value, const TRVParaInfoProperties& IgnoreList) const override;
    void IncludeModifiedProperties(const TCustomRVParaInfo* Source, const TRVParaInfoProperties& PossibleProps);
    void IncludeModifiedProperties2(const TRVParaInfoProperties& PossibleProps);

    Integer NextParaNo() const { return FNextParaNo; }
    void SetNextParaNo(Integer V) { FNextParaNo = V; StyleChanged(); }
    Integer DefStyleNo() const { return FDefStyleNo; }
    void SetDefStyleNo(Integer V) { FDefStyleNo = V; StyleChanged(); }
    TRVParaInfoProperties ModifiedProperties() const { return FModifiedProperties; }
    void SetModifiedProperties(const TRVParaInfoProperties& V) { FModifiedProperties = V; StyleChanged(); }

protected:
    Integer FNextParaNo = -1;
    Integer FDefStyleNo = -1;
    TRVParaInfoProperties FModifiedProperties;
};

// The placeholder for an invalid paragraph-style index; in no collection.
class TErrParaInfo : public TParaInfo {
public:
    explicit TErrParaInfo(TRVStyle* ARVStyle = nullptr) : FRVStyle(ARVStyle) {}
    String ClassName() const override { return u"TErrParaInfo"; }
    TRVStyle* GetRVStyle() const override { return FRVStyle; }

private:
    TRVStyle* FRVStyle;
};

class TParaInfos : public TCustomRVInfos {
public:
    explicit TParaInfos(rtl::TPersistent* AOwner = nullptr);
    TParaInfos(rtl::TPersistentClass AItemClass, rtl::TPersistent* AOwner) : TCustomRVInfos(AItemClass, AOwner) {}
    ~TParaInfos() override;
    String ClassName() const override { return u"TParaInfos"; }

    TParaInfo* Add() { return static_cast<TParaInfo*>(rtl::TCollection::Add()); }
    TParaInfo* GetItem(Integer Index);
    TParaInfo* Items(Integer Index) { return GetItem(Index); }
    TParaInfo* operator[](Integer Index) { return GetItem(Index); }
    void SetItem(Integer Index, const TParaInfo* Value);
    TParaInfo* InvalidItem();
    void SetInvalidItem(const TParaInfo* Value);
    bool HasInvalidItem() const { return FInvalidItem != nullptr; }

    Integer FindSuchStyle(Integer BaseStyle, const TParaInfo* Style, const TRVParaInfoProperties& Mask);
    Integer FindSuchStyleEx(Integer BaseStyle, const TParaInfo* Style, const TRVParaInfoProperties& Mask);
    Integer FindStyleWithAlignment(Integer Index, TRVAlignment Alignment);
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section) const;

private:
    std::unique_ptr<TErrParaInfo> FInvalidItem;
    TRVStyleSearchIndex FIndex;
};

// ---------------------------------------------------------------- list styles

// A fresh identity for a list style or a style template: 0..2147483646, from a generator seeded
// once per run from the system's entropy source, so that lists and templates made in different
// runs do not share identities.
Integer RVRandomStyleId();

enum TRVListType : Byte {
    rvlstBullet, rvlstPicture, rvlstImageList, rvlstDecimal, rvlstDecimalLeadingZero, rvlstLowerAlpha,
    rvlstUpperAlpha, rvlstLowerRoman, rvlstUpperRoman, rvlstLowerGreek, rvlstImageListCounter, rvlstUnicodeBullet
};
enum TRVMarkerAlignment : Byte { rvmaLeft = 0, rvmaRight = 1, rvmaCenter = 2 };
enum TRVListLevelOption : Byte { rvloContinuous = 0, rvloLevelReset = 1, rvloLegalStyleNumbering = 2 };
using TRVListLevelOptions = rtl::TSet<TRVListLevelOption, 3>;

// The display word of a list type ("bullet", "1,2,3", ...).
String RVListTypeDisplayWord(TRVListType Value);

// A small font description. The Def* values are the creation values; they decide what a
// component stream stores.
class TRVFont : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    TRVFont() : TRVFont(u"Arial", 8, fmx::TFontStyles(), rvclBlack) {}
    TRVFont(const String& AName, float ASize, fmx::TFontStyles AStyle, TRVColor AColor);
    String ClassName() const override { return u"TRVFont"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    // From a TRVFont or a text style; anything else as the base class.
    void Assign(const rtl::TPersistent* Source) override;
    // Family, size (points × 96 / 72) and style to a framework font.
    void AssignToFont(fmx::TFont& Font) const;
    void AssignFromFont(const fmx::TFont& Font);
    // Selects Name, Style and the size into the canvas's font through the drawing interface: the
    // point size in pixels at the device's resolution when PSaD is given (device over screen),
    // else scaled from StandardPixelsPerInch to TargetPixelsPerInch.
    void ApplyToCanvas(TRVFMXCanvas* ARVCanvas, TRVGraphicInterface* AGraphicInterface, const TRVScreenAndDevice* PSaD,
        float TargetPixelsPerInch, float StandardPixelsPerInch) const;

    bool IsEqual(const TRVFont* Font) const;
    // Arial, 8 pt, no style, opaque black, charset 1.
    bool IsDefault() const;

    const String& Name() const { return FName; }
    void SetName(const String& V) { FName = V; }
    TRVColor Color() const { return FColor; }
    void SetColor(TRVColor V) { FColor = V; }
    TRVColor AlphaColor() const { return FColor; }
    void SetAlphaColor(TRVColor V) { FColor = V; }
    TRVFontCharset Charset() const { return FCharset; }
    void SetCharset(TRVFontCharset V) { FCharset = V; }
    float FontSize() const { return FFontSize; }
    void SetFontSize(float V) { FFontSize = V; }
    fmx::TFontStyles Style() const { return FStyle; }
    void SetStyle(fmx::TFontStyles V) { FStyle = V; }
    // -(FontSize × 96 / 72); writing sets FontSize = -(Height × 72 / 96).
    float Height() const { return -(FFontSize * 96 / 72); }
    void SetHeight(float V) { FFontSize = -(V * 72 / 96); }

protected:
    String FName, FDefName;
    TRVColor FColor, FDefColor;
    TRVFontCharset FCharset = 1;
    float FFontSize, FDefSize;
    fmx::TFontStyles FStyle, FDefStyle;
};

// The font of a list level: Arial, 8 pt, opaque black.
class TRVMarkerFont : public TRVFont {
public:
    TRVMarkerFont() : TRVFont(u"Arial", 8, fmx::TFontStyles(), rvclBlack) {}
    String ClassName() const override { return u"TRVMarkerFont"; }
};

class TRVListInfos;

// ---- HTML list CSS (fmxRVStyleLists.cpp)
// One distinct CSS declaration list of a list level or marker.
class TRVHTMLListCSSItem : public rtl::TObject {
public:
    explicit TRVHTMLListCSSItem(const TRVAnsiString& AText) : Text(AText) {}
    String ClassName() const override { return u"TRVHTMLListCSSItem"; }
    TRVAnsiString Text;
};

// The distinct CSS texts of one HTML save in order of first use (owns its items). The index of
// a text is its class number: "list<n>" for list elements, "bullet<n>" for marker spans.
class TRVHTMLListCSSList : public TRVList {
public:
    String ClassName() const override { return u"TRVHTMLListCSSList"; }
    TRVHTMLListCSSItem* Items(Integer Index) const { return static_cast<TRVHTMLListCSSItem*>(Get(Index)); }
    // The index of the item whose Text equals Text exactly, or -1.
    Integer Find(const TRVAnsiString& Text) const;
    // Appends a new item when Find fails; true when it appended.
    bool Add(const TRVAnsiString& Text);
    void Clear() override;

private:
    // Text to index, kept in step with the items so that Find does not scan the list.
    mutable std::unordered_map<TRVAnsiString, Integer> FIndex;
    mutable Integer FIndexedCount = 0;
};
// ---- end of HTML list CSS

// One level of a list style: what the marker looks like and where marker and text start.
class TRVListLevel : public rtl::TCollectionItem {
public:
    TRVListLevel();
    ~TRVListLevel() override;
    String ClassName() const override { return u"TRVListLevel"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    void Assign(const rtl::TPersistent* Source) override;
    String GetDisplayName() const;

    bool HasPicture() const;
    bool UsesFont() const;
    bool HasNumbering() const { return FListType >= rvlstDecimal && FListType <= rvlstImageListCounter; }
    bool HasVariableWidth() const { return FListType >= rvlstDecimal && FListType <= rvlstLowerGreek; }
    // The level's marker is text (no picture or image) and its pattern is empty: it shows
    // nothing, so nothing (no tab either) may follow it in other programs.
    bool HasEmptyText() const {
        if (FListType == rvlstPicture || FListType == rvlstImageList || FListType == rvlstImageListCounter)
            return false;
        return (FListType == rvlstUnicodeBullet ? FFormatStringW : FFormatString).empty();
    }
    bool IsSimpleEqual(const TRVListLevel* Value, bool IgnoreStartFrom) const;
    // Similarity of two levels (5000 for the same type, 100 for each other equal property).
    Integer SimilarityValue(const TRVListLevel* Value) const;
    bool IsTheSamePicture(const TRVGraphicFM* AGraphic) const;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);
    // The marker text of a counting level: FormatString with "%0:s" ... replaced by Numbers
    // (the number texts of levels 0, 1, ...), through the checked formatter. A pattern that asks
    // for more than it is given, or is malformed, gives the pattern itself.
    String FormatMarkerText(const std::vector<String>& Numbers) const;

    // ---- HTML list tags and CSS (fmxRVStyleLists.cpp)
    // "ol" for counting levels, else "ul".
    TRVAnsiString GetHTMLOpenTagForCSS() const;
    // "<ol ...>" or "<ul ...>" and CR LF; HTMLVersion is not used.
    void HTMLOpenTag(rtl::TStream* Stream, TRVHTMLSavingType HTMLSaveType, TRVHTMLVersion HTMLVersion, bool UseCSS,
        const TRVStyle* ARVStyle, TRVHTMLEncoding Encoding, const TRVHTMLListCSSList* ListBullets,
        TRVBiDiMode BiDiMode) const;
    // "</ol>" or "</ul>" and CR LF.
    void HTMLCloseTag(rtl::TStream* Stream) const;
    // The CSS of the level's list element (only the list-style-type with OnlyListType).
    TRVAnsiString GetHTMLOpenCSS(const TRVStyle* ARVStyle, TRVBiDiMode BiDiMode, bool OnlyListType,
        TRVHTMLEncoding Encoding) const;
    // The indentation CSS of a list paragraph whose marker is saved as text.
    TRVAnsiString GetIndentCSSForTextVersion(const TRVStyle* ARVStyle, TRVBiDiMode BiDiMode) const;
    // The font size, in points, of a list element whose marker is drawn at the size of this
    // level's font: the marker of a list element takes the element's size, and bullets drawn as a
    // disc, circle or square are a fifth larger than it. 0 when the level has no font.
    long double GetHTMLElementFontSize() const;
    // ---- end of HTML list tags and CSS

    TRVListType ListType() const { return FListType; }
    void SetListType(TRVListType V) { FListType = V; }
    // Created empty on first read.
    TRVPictureFM* Picture() const;
    // The level's own object: nothing; a picture with a graphic: copied; else the picture is freed.
    void SetPicture(const TRVPictureFM* V);
    bool HasPictureObject() const { return FPicture != nullptr; }
    fmx::TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(fmx::TCustomImageList* V) { FImageList = V; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer V) { FImageIndex = V; }
    const String& FormatString() const { return FFormatString; }
    void SetFormatString(const String& V) { FFormatString = V; }
    const String& FormatStringW() const { return FFormatStringW; }
    void SetFormatStringW(const String& V) { FFormatStringW = V; }
    TRVStyleLength LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(TRVStyleLength V) { FLeftIndent = V; }
    TRVStyleLength FirstIndent() const { return FFirstIndent; }
    void SetFirstIndent(TRVStyleLength V) { FFirstIndent = V; }
    TRVStyleLength MarkerIndent() const { return FMarkerIndent; }
    void SetMarkerIndent(TRVStyleLength V) { FMarkerIndent = V; }
    TRVMarkerAlignment MarkerAlignment() const { return FMarkerAlignment; }
    void SetMarkerAlignment(TRVMarkerAlignment V) { FMarkerAlignment = V; }
    // Created (Arial 8 pt black) on first read.
    TRVMarkerFont* Font() const;
    // The level's own object: nothing; non-null: copied; null: the font is freed.
    void SetFont(const TRVFont* V);
    bool HasFontObject() const { return FFont != nullptr; }
    TRVListLevelOptions Options() const { return FOptions; }
    void SetOptions(TRVListLevelOptions V) { FOptions = V; }
    Integer StartFrom() const { return FStartFrom; }
    void SetStartFrom(Integer V) { FStartFrom = V; }
    TRVStyleLength ImageWidth() const { return FImageWidth; }
    void SetImageWidth(TRVStyleLength V) { FImageWidth = V; }
    TRVStyleLength ImageHeight() const { return FImageHeight; }
    void SetImageHeight(TRVStyleLength V) { FImageHeight = V; }

private:
    TRVListInfos* ListInfos() const;
    bool FontsAgree(const TRVListLevel* Value) const;
    bool TextsAgree(const TRVListLevel* Value) const;
    bool PicturesAgree(const TRVListLevel* Value) const;

    TRVListType FListType = rvlstBullet;
    mutable std::unique_ptr<TRVPictureFM> FPicture;
    fmx::TCustomImageList* FImageList = nullptr;
    Integer FImageIndex = 0;
    String FFormatString = u"\u00B7";
    String FFormatStringW;
    TRVStyleLength FLeftIndent = 0, FFirstIndent = 10, FMarkerIndent = 0;
    TRVMarkerAlignment FMarkerAlignment = rvmaLeft;
    mutable std::unique_ptr<TRVMarkerFont> FFont;
    TRVListLevelOptions FOptions = TRVListLevelOptions{rvloContinuous, rvloLevelReset};
    Integer FStartFrom = 1;
    TRVStyleLength FImageWidth = 0, FImageHeight = 0;
};

// The levels of one list style (its owner); level n is item n.
class TRVListLevelCollection : public rtl::TCollection {
public:
    explicit TRVListLevelCollection(rtl::TPersistent* AOwner = nullptr)
        : rtl::TCollection(rtl::ClassOf<TRVListLevel>()), FOwner(AOwner) {}
    String ClassName() const override { return u"TRVListLevelCollection"; }
    rtl::TPersistent* GetOwner() const override { return FOwner; }
    TRVListLevel* Add() { return static_cast<TRVListLevel*>(rtl::TCollection::Add()); }
    TRVListLevel* Insert(Integer Index) { return static_cast<TRVListLevel*>(rtl::TCollection::Insert(Index)); }
    TRVListLevel* GetItem(Integer Index) const { return static_cast<TRVListLevel*>(rtl::TCollection::Items(Index)); }
    TRVListLevel* Items(Integer Index) const { return GetItem(Index); }
    void SetItem(Integer Index, const TRVListLevel* Value) { GetItem(Index)->Assign(Value); }
    bool IsSimpleEqual(const TRVListLevelCollection* Value) const;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);

private:
    rtl::TPersistent* FOwner;
};

// A list style: its levels and the identity of the list.
class TRVListInfo : public TCustomRVInfo {
public:
    TRVListInfo();
    ~TRVListInfo() override;
    String ClassName() const override { return u"TRVListInfo"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    String GetDefaultStyleName() const override { return u"List Style"; }
    // Levels and OneLevelPreview; the identity only into a collection that allows it.
    void Assign(const rtl::TPersistent* Source) override;
    bool IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const override;
    bool IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const override;
    Integer SimilarityValue(const TCustomRVInfo* Value) const override;
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) override;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs) const;
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    // The identity of the list (numbering continues across lists with the same identity):
    // drawn on the first read and then fixed.
    Integer ListID() const;
    void SetListID(Integer V) { FListID = V; StyleChanged(); }
    // The stored identity, 0 while none was drawn.
    Integer StoredListID() const { return FListID; }
    virtual bool HasNumbering() const;
    bool AllNumbered() const;
    bool HasVariableWidth() const;
    // The CSS classes of the levels (fmxRVStyleLists.cpp): each distinct text is added to Bullets
    // and, with a Stream, written as a class numbered by AIndex (Title before the first one).
    void SaveCSSToStream(rtl::TStream* Stream, TRVHTMLListCSSList* Bullets, TRVSaveCSSOptions SaveOptions,
        TRVHTMLEncoding Encoding, Integer& AIndex, const TRVAnsiString& Title, TRVBiDiMode BiDiMode) const;

    TRVListLevelCollection* Levels() const { return FLevels.get(); }
    void SetLevels(const TRVListLevelCollection* V) { FLevels->Assign(V); }
    bool OneLevelPreview() const { return FOneLevelPreview; }
    void SetOneLevelPreview(bool V) { FOneLevelPreview = V; StyleChanged(); }

protected:
    std::unique_ptr<TRVListLevelCollection> FLevels;
    bool FOneLevelPreview = false;
    mutable Integer FListID = 0;
};

class TRVListInfos : public TCustomRVInfos {
public:
    explicit TRVListInfos(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVListInfos"; }
    TRVListInfo* Add() { return static_cast<TRVListInfo*>(rtl::TCollection::Add()); }
    TRVListInfo* Insert(Integer Index) { return static_cast<TRVListInfo*>(rtl::TCollection::Insert(Index)); }
    TRVListInfo* GetItem(Integer Index) const { return static_cast<TRVListInfo*>(rtl::TCollection::Items(Index)); }
    TRVListInfo* Items(Integer Index) const { return GetItem(Index); }
    void SetItem(Integer Index, const TRVListInfo* Value) { GetItem(Index)->Assign(Value); }

    // The first style equal to Style with the identity ignored; appended when none and asked.
    Integer FindSuchStyle(const TRVListInfo* Style, bool AddIfNotFound);
    Integer FindStyleWithLevels(const TRVListLevelCollection* Levels, const String& StyleNameForAdding,
        bool AddIfNotFound);
    void ClearImageListReferences(fmx::TCustomImageList* ImageList);
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section);
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section) const;
    // The CSS classes of every list style with one numbering, then "li.noindent" (fmxRVStyleLists.cpp).
    // A null Stream only fills Bullets.
    void SaveCSSToStream(rtl::TStream* Stream, TRVHTMLListCSSList* Bullets, TRVSaveCSSOptions SaveOptions,
        TRVHTMLEncoding Encoding, const TRVAnsiString& Title) const;

    // Set by the RVF reader for the duration of a load: the document being read (image lists
    // are then stored by tag) and whether assigning a list style copies its identity.
    rtl::TPersistent* FRVData = nullptr;
    bool FRodoVudaAllowAssignListID = false;
    // Set by the document layer: the tag of an image list, and the image list of a tag.
    std::function<Integer(fmx::TCustomImageList*)> OnGetImageListTag;
    std::function<fmx::TCustomImageList*(rtl::TPersistent* RVData, Integer Tag)> OnImageListNeeded;

protected:
    bool MergeKeepsTakenList() const override { return true; }
    bool StyleHasNumbering(const TCustomRVInfo* Style) const override;
    void AfterSmartMergeAdd(TCustomRVInfo* NewStyle, const TCustomRVInfo* Source) override;
};

// ---------------------------------------------------------------- style templates

class TRVStyleTemplate;
class TRVStyleTemplateCollection;

inline constexpr std::string_view rvmsgPropertyNotValidHere = "This property is not valid here";
inline constexpr std::string_view rvmsgWrongStyleTemplateParent = "Wrong kind of StyleTemplate parent";
inline constexpr std::string_view rvmsgStyleTemplateCycle = "Circular references in StyleTemplates are not allowed";

// The style entries a style template owns. Their identity properties (BaseStyleNo, Standard,
// StyleName, StyleTemplateId) are not valid here: setting one raises, directly, through a base
// class pointer or by name (a stream included), and none of them is stored.
// What the three kinds share: the template that owns the entry, the style sheet reached through
// it, the published properties without the identity ones, and the identity setters that raise.
// Instantiated for the three bases in fmxRVStyleTemplates.cpp.
template <class Base>
class TRVSTEntryInfo : public Base {
public:
    explicit TRVSTEntryInfo(TRVStyleTemplate* AOwner) : FOwnerTemplate(AOwner) {}
    const rtl::TPropList& PublishedProperties() const override;
    rtl::TPersistent* GetOwner() const override;
    TRVStyle* GetRVStyle() const override;
    void SetBaseStyleNo(Integer) final { throw ERodoVudaError(rvmsgPropertyNotValidHere); }
    void SetStandard(bool) final { throw ERodoVudaError(rvmsgPropertyNotValidHere); }
    void SetStyleName(const String&) final { throw ERodoVudaError(rvmsgPropertyNotValidHere); }

private:
    TRVStyleTemplate* FOwnerTemplate;
};

class TRVSTFontInfo : public TRVSTEntryInfo<TCustomRVFontInfo> {
public:
    explicit TRVSTFontInfo(TRVStyleTemplate* AOwner = nullptr) : TRVSTEntryInfo(AOwner) {}
    String ClassName() const override { return u"TRVSTFontInfo"; }
    void SetStyleTemplateId(TRVStyleTemplateId) final { throw ERodoVudaError(rvmsgPropertyNotValidHere); }
};

class TRVSTParaInfo : public TRVSTEntryInfo<TCustomRVParaInfo> {
public:
    explicit TRVSTParaInfo(TRVStyleTemplate* AOwner = nullptr) : TRVSTEntryInfo(AOwner) {}
    String ClassName() const override { return u"TRVSTParaInfo"; }
    void SetStyleTemplateId(TRVStyleTemplateId) final { throw ERodoVudaError(rvmsgPropertyNotValidHere); }
};

class TRVSTListInfo : public TRVSTEntryInfo<TRVListInfo> {
public:
    explicit TRVSTListInfo(TRVStyleTemplate* AOwner = nullptr) : TRVSTEntryInfo(AOwner) {}
    String ClassName() const override { return u"TRVSTListInfo"; }
};

enum TRVStyleTemplateKind : Byte { rvstkParaText = 0, rvstkPara = 1, rvstkText = 2 };
using TRVStyleTemplateKinds = rtl::TSet<TRVStyleTemplateKind, 3>;
using TRVStyleTemplateName = String;

// A named, inheritable style: the text and paragraph properties it defines (its valid
// properties), its parent and the template of the paragraph that follows.
class TRVStyleTemplate : public rtl::TCollectionItem {
public:
    TRVStyleTemplate();
    ~TRVStyleTemplate() override;
    String ClassName() const override { return u"TRVStyleTemplate"; }
    const rtl::TPropList& PublishedProperties() const override;
    void DefineProperties(rtl::TFiler* Filer) override;
    String GetDisplayName() const { return FName; }
    void Assign(const rtl::TPersistent* Source) override;
    // To a text style: ApplyToTextStyle(Dest, null); to a paragraph style: ApplyToParaStyle.
    void AssignTo(rtl::TPersistent* Dest) const override;

    // These may be given a null template (no template).
    static void ApplyToTextStyle(const TRVStyleTemplate* T, TCustomRVFontInfo* ATextStyle,
        const TRVStyleTemplate* ParaStyleTemplate);
    static void ApplyToParaStyle(const TRVStyleTemplate* T, TCustomRVParaInfo* AParaStyle);
    static void UpdateModifiedTextStyleProperties(const TRVStyleTemplate* T, TFontInfo* ATextStyle,
        const TRVStyleTemplate* ParaStyleTemplate);
    static void UpdateModifiedParaStyleProperties(const TRVStyleTemplate* T, TParaInfo* AParaStyle);
    // The tab stops that apply: null for null or a text-only template.
    static TRVTabInfos* GetTabs(const TRVStyleTemplate* T);

    // True when this template is StyleTemplate or one of its ancestors.
    bool IsAncestorFor(const TRVStyleTemplate* StyleTemplate) const;
    // True when this template or one of its ancestors has exactly that name.
    bool IsInheritedFrom(const TRVStyleTemplateName& AName) const;
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section, const String& fs);

    const TRVStyleTemplateName& Name() const { return FName; }
    void SetName(const TRVStyleTemplateName& Value);
    // Drawn on the first read: positive and unique within the collection.
    TRVStyleTemplateId Id() const;
    TRVStyleTemplateId ParentId() const { return FParentId; }
    // Raises "Wrong kind of StyleTemplate parent" or "Circular references in StyleTemplates are
    // not allowed" (leaving -1 and no parent).
    void SetParentId(TRVStyleTemplateId Value);
    TRVStyleTemplateId NextId() const { return FNextId; }
    void SetNextId(TRVStyleTemplateId Value);
    TRVStyleTemplateKind Kind() const { return FKind; }
    void SetKind(TRVStyleTemplateKind Value);
    bool QuickAccess() const { return FQuickAccess; }
    void SetQuickAccess(bool V) { FQuickAccess = V; }
    // Two properties kept for a property editor of a design tool: they read as empty, ignore
    // writes and are never stored.
    String ValidParaPropertiesEditor() const { return String(); }
    void SetValidParaPropertiesEditor(const String&) {}
    String ValidTextPropertiesEditor() const { return String(); }
    void SetValidTextPropertiesEditor(const String&) {}
    TRVSTFontInfo* TextStyle() const { return FTextStyle.get(); }
    void SetTextStyle(const TCustomRVFontInfo* V) { FTextStyle->Assign(V); }
    TRVSTParaInfo* ParaStyle() const { return FParaStyle.get(); }
    void SetParaStyle(const TCustomRVParaInfo* V) { FParaStyle->Assign(V); }
    TRVSTListInfo* ListStyle() const { return FListStyle.get(); }
    TRVFontInfoProperties ValidTextProperties() const { return FValidTextProperties; }
    void SetValidTextProperties(const TRVFontInfoProperties& V) { FValidTextProperties = V; }
    TRVParaInfoProperties ValidParaProperties() const { return FValidParaProperties; }
    void SetValidParaProperties(const TRVParaInfoProperties& V) { FValidParaProperties = V; }
    TRVStyleTemplate* Parent() const { return FParent; }
    TRVStyleTemplate* Next() const { return FNext; }
    const std::vector<TRVStyleTemplate*>& Children() const { return FChildren; }
    TRVStyleTemplateCollection* Templates() const;

private:
    friend class TRVStyleTemplateCollection;
    void UpdateKindByName();
    bool MaintainsReferences() const;
    void RemoveChild(TRVStyleTemplate* Child);
    void AddChild(TRVStyleTemplate* Child);

    TRVStyleTemplateName FName;
    mutable TRVStyleTemplateId FId = 0;
    TRVStyleTemplateId FParentId = -1;
    bool FQuickAccess = true;
    TRVStyleTemplateId FNextId = -1;
    std::unique_ptr<TRVSTFontInfo> FTextStyle;
    std::unique_ptr<TRVSTParaInfo> FParaStyle;
    std::unique_ptr<TRVSTListInfo> FListStyle;
    TRVFontInfoProperties FValidTextProperties;
    TRVParaInfoProperties FValidParaProperties;
    TRVStyleTemplate* FParent = nullptr;
    TRVStyleTemplate* FNext = nullptr;
    std::vector<TRVStyleTemplate*> FChildren;
    TRVStyleTemplateKind FKind = rvstkParaText;
};

// The style templates of a style sheet.
class TRVStyleTemplateCollection : public rtl::TOwnedCollection {
public:
    explicit TRVStyleTemplateCollection(rtl::TPersistent* AOwner = nullptr);
    ~TRVStyleTemplateCollection() override;
    String ClassName() const override { return u"TRVStyleTemplateCollection"; }
    const rtl::TPropList& PublishedProperties() const;
    // A new template with a unique default name ("Style 1" when it is the only one).
    TRVStyleTemplate* Add();
    TRVStyleTemplate* GetItem(Integer Index) const { return static_cast<TRVStyleTemplate*>(rtl::TCollection::Items(Index)); }
    TRVStyleTemplate* Items(Integer Index) const { return GetItem(Index); }
    void SetItem(Integer Index, const TRVStyleTemplate* Value) { GetItem(Index)->Assign(Value); }
    void ResetNameCounter() { FNameCounter = 0; }
    void Assign(const rtl::TPersistent* Source) override;
    void AssignStyleTemplates(const TRVStyleTemplateCollection* Source, bool CopyIds);

    Integer FindById(TRVStyleTemplateId Id) const;
    TRVStyleTemplate* FindItemById(TRVStyleTemplateId Id) const;
    Integer FindByName(const TRVStyleTemplateName& Name) const;
    TRVStyleTemplate* FindItemByName(const TRVStyleTemplateName& Name) const;
    TRVStyleTemplateId GetNormalStyleTemplateId() const;
    TRVStyleTemplate* NormalStyleTemplate() const { return FNormalStyleTemplate; }
    TRVIntegerList* GetForbiddenIds();
    void Sort();
    // Names of the templates whose kind is in Kinds; without ExcludeThisStyle and its descendants.
    void AssignToStrings(std::vector<String>& Strings, std::vector<TRVStyleTemplateId>* Ids,
        const TRVStyleTemplateKinds& Kinds, const TRVStyleTemplate* ExcludeThisStyle = nullptr) const;

    void ClearTextFormat(TCustomRVFontInfo* ATextStyle) const;
    void ClearParaFormat(TCustomRVParaInfo* AParaStyle) const;
    Integer MakeParaStyle(Integer ParaNo, const TRVStyleTemplateName& StyleTemplateName,
        TRVStyleTemplateId DefaultStyleTemplateId) const;
    Integer MakeTextStyle(Integer StyleNo, Integer ParaNo, const TRVStyleTemplateName& StyleTemplateName) const;
    void MergeWith(const TRVStyleTemplateCollection* Value, TRVIntegerList* Map);
    void UpdateReferences();
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    // With the owning style sheet.
    void ConvertToDifferentUnits(TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);
    TRVStyleTemplateName GetUniqueName(const TRVStyleTemplate* IgnoreItem);
    TRVStyleTemplateName MakeNameUnique(const TRVStyleTemplateName& Name) const;

    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section);
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section);
    void SaveToINIEx(rtl::TCustomIniFile* ini, const String& Section, TRVStyleUnits Units);
    void LoadFromINIEx(rtl::TCustomIniFile* ini, const String& Section, TRVStyleUnits Units, TRVStyle* ARVStyle);
    bool SaveToRVST(const String& FileName, TRVStyleUnits Units);
    // False, with the templates unchanged, for a file that is missing, unreadable or damaged.
    bool LoadFromRVST(const String& FileName, TRVStyleUnits Units, TRVStyle* ARVStyle);
    bool InsertFromRVST(const String& FileName, TRVStyleUnits Units, TRVStyle* ARVStyle);
    bool SaveToStreamRVST(rtl::TStream* Stream, TRVStyleUnits Units);
    bool LoadFromStreamRVST(rtl::TStream* Stream, TRVStyleUnits Units, TRVStyle* ARVStyle);

    const String& DefStyleName() const { return FDefStyleName; }
    void SetDefStyleName(const String& V) { FDefStyleName = V; }

private:
    friend class TRVStyleTemplate;
    // After templates were removed: links to templates that are gone are dropped.
    void Update(rtl::TCollectionItem* Item) override;
    // Loads the RVST INI text into a fresh collection and takes it over only when all went well.
    bool LoadFromIniReplacing(rtl::TCustomIniFile* ini, TRVStyleUnits Units, TRVStyle* ARVStyle);
    // Removes every template, unlinked first (parent, next, children) so that none is left
    // pointing at a removed one.
    void ClearUnlinked();
    Integer FNameCounter = 0;
    String FDefStyleName = u"Style %d";
    TRVStyleTemplate* FNormalStyleTemplate = nullptr;
    std::unique_ptr<TRVIntegerList> FForbiddenIds;
    bool FLoading = false;
    Integer FLastCount = 0;
};

// ---------------------------------------------------------------- the style sheet

using TRVGraphicInterfaceClass = std::unique_ptr<TRVGraphicInterface> (*)();

// The classes of the drawing and of the text-measuring graphic interface.
class TRVGraphicInterfaceFactory : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVGraphicInterfaceFactory"; }
    std::unique_ptr<TRVGraphicInterface> CreateTextGraphicInterface() const;
    std::unique_ptr<TRVGraphicInterface> CreateDrawingGraphicInterface() const;
    void SetTextGraphicInterfaceClass(TRVGraphicInterfaceClass GIClass) { FTGIClass = GIClass; }
    void SetDrawingGraphicInterfaceClass(TRVGraphicInterfaceClass GIClass) { FDGIClass = GIClass; }

private:
    TRVGraphicInterfaceClass FDGIClass = nullptr;
    TRVGraphicInterfaceClass FTGIClass = nullptr;
};
TRVGraphicInterfaceFactory* RVGetGraphicInterfaceFactory();

// The settings of a sheet (shared by every sheet that names it, directly or not, as main sheet).
class TRVStylePropertyStorage : public rtl::TObject {
public:
    explicit TRVStylePropertyStorage(TRVStyle* AOwner);
    ~TRVStylePropertyStorage() override;
    String ClassName() const override { return u"TRVStylePropertyStorage"; }
    virtual void CreateGraphicInterface();
    // Every setting, a copy of the invalid picture; not the templates, not the graphic interface.
    void Assign(const TRVStylePropertyStorage* Source);

    static TRVColor GetDefaultColorValue(TRVStyleColorProperty Prop);
    static TRVSeqType GetDefaultNumberingTypeValue(TRVStyleNumberingTypeProperty Prop);
    static bool GetDefaultBooleanValue(TRVStyleBooleanProperty Prop);

    TRVStyleTemplateCollection* StyleTemplates() const { return FStyleTemplates.get(); }
    TRVPictureFM* InvalidPicture();
    TRVGraphicInterface* GraphicInterface();

    TRVColor Colors[RVStyleColorPropertyCount];
    TRVSeqType NumberingTypes[3];
    bool Booleans[4];
    TCursor JumpCursor = crHandPoint;
    TCursor LineSelectCursor = crArrow;
    Integer SpacesInTab = 0;
    TRVStyleLength DefTabWidth = 48;
    TRVFieldHighlightType FieldHighlightType = rvfhCurrent;
    TRVCodePage DefCodePage = 0;
    TRVSelectionMode SelectionMode = rvsmWord;
    TRVSelectionStyle SelectionStyle = rvssItems;
    TRVTextBackgroundKind TextBackgroundKind = rvtbkItems;
    TRVPenStyle GridStyle = rvpsSolid;
    TRVPenStyle GridReadOnlyStyle = rvpsClear;
    TRVLineWrapMode LineWrapMode = rvWrapNormal;
    TRVStyleUnits Units = rvstuPixels;
    Integer UnitsPixelsPerInch = 96;
    bool ParaBackAroundContent = false;
    TRVOpacity SelOpacity = 100000;
    TRVSelectionHandleKind SelectionHandleKind = rvshkWedge;

private:
    std::unique_ptr<TRVStyleTemplateCollection> FStyleTemplates;
    std::unique_ptr<TRVPictureFM> FInvalidPicture;
    std::unique_ptr<TRVGraphicInterface> FGraphicInterface;
};

// ---- events of the drawing hooks (fmxRVStyleHooks.cpp); DoDefault enters true, and a handler
// that clears it takes the work over.
using TRVApplyStyleEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, Integer StyleNo,
    const TRVScreenAndDevice* PSaD, bool& DoDefault)>;
using TRVAfterApplyStyleEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, Integer StyleNo)>;
using TRVApplyStyleColorEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, Integer StyleNo,
    TRVTextDrawStates DrawState, TRVColoredParts ApplyTo, bool Printing, TRVColorMode ColorMode, bool DarkMode,
    bool& DoDefault)>;
using TRVDrawStyleTextEvent = std::function<void(TRVStyle* Sender, const String& s, TRVFMXCanvas* Canvas,
    Integer StyleNo, TRVCoord SpaceAtLeft, TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight,
    TRVCoord DrawOffsY, TRVCoord TextWidth, Integer SpaceCount, TRVTextDrawStates DrawState, bool Printing,
    bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode, bool DarkMode, TRVBiDiMode DefBiDiMode,
    TRVFMXCanvas* RefCanvas, Integer LeftNoExpIndex, Integer RightNoExpIndex, const TRVScreenAndDevice* PSaD,
    bool& DoDefault)>;
using TRVStyleHoverSensitiveEvent = std::function<void(TRVStyle* Sender, Integer StyleNo, bool& Sensitive)>;
using TRVDrawTextBackEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, Integer StyleNo,
    TRVCoord ALeft, TRVCoord ATop, TRVCoord AWidth, TRVCoord AHeight, TRVTextDrawStates DrawState,
    bool& DoDefault)>;
using TRVDrawCheckpointEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, TRVCoord X, TRVCoord Y,
    Integer ItemNo, TRVCoord XShift, bool RaiseEvent, const rtl::TObject* AControl, bool& DoDefault)>;
using TRVDrawPageBreakEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, TRVCoord Y,
    TRVCoord XShift, TRVPageBreakType PageBreakType, const rtl::TObject* AControl, bool& DoDefault)>;
using TRVDrawParaBackEvent = std::function<void(TRVStyle* Sender, TRVFMXCanvas* ACanvas, Integer ParaNo,
    const fmx::TRectF& ARect, bool& DoDefault)>;

// What the sheet's drawing hooks ask of the document they draw (their ARVData): the document
// (TCustomRVData) answers from its root properties, the formatted document adds its width. A
// document that does not implement it keeps the sheet's colours and counts as 0 wide.
class IRVStyleDocument {
public:
    virtual ~IRVStyleDocument() = default;
    // The root's theme settings (false when the document has no root properties): with
    // UseThemes, marks drawn in opaque black take TextColor; DarkMode inverts the other marks.
    virtual bool GetStyleDocumentColors(bool& UseThemes, TRVColor& TextColor, bool& DarkMode) = 0;
    // The width the page-break mark runs across.
    virtual TRVCoord GetStyleDocumentWidth() = 0;
};

// The style sheet component.
class TRVStyle : public rtl::TComponent {
public:
    TRVStyle();
    ~TRVStyle() override;
    TRVStyle(const TRVStyle&) = delete;
    TRVStyle& operator=(const TRVStyle&) = delete;
    String ClassName() const override { return u"TRVStyle"; }
    const rtl::TPropList& PublishedProperties() const override;
    void Loaded() override;

    // Virtual operations in slot order.
    virtual std::unique_ptr<TRVStylePropertyStorage> CreatePropertyStorage();
    virtual rtl::TPersistentClass GetTextStyleClass() const;
    virtual rtl::TPersistentClass GetParaStyleClass() const;
    virtual rtl::TPersistentClass GetListStyleClass() const;
    // The index of a style equal in every property; a copy is appended when none is equal.
    virtual Integer FindTextStyle(const TFontInfo* TextStyle);
    virtual Integer FindParaStyle(const TParaInfo* ParaStyle);

    void ResetTextStyles();
    void ResetParaStyles();
    Integer AddTextStyle();
    void DeleteTextStyle(Integer Index);

    TFontInfos* TextStyles() const { return FTextStyles.get(); }
    void SetTextStyles(const TFontInfos* Value) { FTextStyles->Assign(Value); }
    TParaInfos* ParaStyles() const { return FParaStyles.get(); }
    void SetParaStyles(const TParaInfos* Value) { FParaStyles->Assign(Value); }
    TRVListInfos* ListStyles() const { return FListStyles.get(); }
    void SetListStyles(const TRVListInfos* Value) { FListStyles->Assign(Value); }
    TRVStyleTemplateCollection* StyleTemplates() const;

    // ---- drawing hooks (fmxRVStyleHooks.cpp; GetSelectionColor in fmxRVStyleDraw.cpp)
    // Each hook offers its work to its event first. ARVData is the document drawn (a
    // TCustomRVData; the marks ask it as an IRVStyleDocument for the root's colours and, the page
    // break, for the formatted document's width); the hooks set ItemNo, OffsetInItem and RVData
    // for a handler before they call it.
    // Selects the font of text style StyleNo (TCustomRVFontInfo::Apply), then OnAfterApplyStyle.
    void ApplyStyle(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
        bool CanUseFontQuality, const TRVExtraFontInfo* ExtraFontInfo, bool IgnoreSubSuperScript,
        bool ToFormatCanvas, bool UseVerticalFont, const TRVScreenAndDevice* PSaD, float PixelsPerInch);
    // Both colours of text style StyleNo; a translucent selection (SelOpacity below 100000) leaves
    // the text in its normal colours.
    void ApplyStyleColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl);
    void ApplyStyleBackColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl);
    void ApplyStyleTextColor(TRVFMXCanvas* RVCanvas, Integer StyleNo, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl);
    // One piece of text in text style StyleNo (TFontInfo::Draw with the sheet's graphic interface).
    void DrawStyleText(const String& s, TRVFMXCanvas* RVCanvas, Integer AItemNo, Integer AOffsetInItem,
        Integer StyleNo, rtl::TPersistent* ARVData, TRVCoord SpaceAtLeft, TRVCoord Left, TRVCoord Top,
        TRVCoord Width, TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth, Integer SpaceCount,
        TRVTextDrawStates DrawState, bool Printing, bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode,
        bool DarkMode, TRVBiDiMode DefBiDiMode, TRVFMXCanvas* RefCanvas, Integer LeftNoExpIndex,
        Integer RightNoExpIndex, const TRVScreenAndDevice* PSaD, const rtl::TObject* AControl);
    // The selected characters Index1..Index2 (1-based, within s): a translucent fill of the
    // selection colour over them, or the whole text drawn clipped to them.
    void DrawSelectedStyleText(const String& s, TRVFMXCanvas* RVCanvas, Integer AItemNo, Integer AOffsetInItem,
        Integer StyleNo, rtl::TPersistent* ARVData, TRVCoord SpaceAtLeft, TRVCoord Left, TRVCoord Top,
        TRVCoord Width, TRVCoord Height, TRVCoord DrawOffsY, TRVCoord TextWidth, Integer SpaceCount,
        TRVTextDrawStates DrawState, bool Printing, bool PreviewCorrection, bool ForMetafile, TRVColorMode ColorMode,
        bool DarkMode, TRVBiDiMode DefBiDiMode, TRVFMXCanvas* RefCanvas, Integer Index1, Integer Index2,
        Integer LeftNoExpIndex, Integer RightNoExpIndex, const rtl::TObject* AControl, bool SelectionColorApplied);
    // The background of a piece of text; with TextBackgroundKind rvtbkSimple a handler cannot
    // suppress it.
    void DrawTextBack(TRVFMXCanvas* RVCanvas, Integer AItemNo, Integer StyleNo, rtl::TPersistent* ARVData,
        TRVCoord Left, TRVCoord Top, TRVCoord Width, TRVCoord Height, TRVTextDrawStates DrawState, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, const rtl::TObject* AControl);
    // The background of paragraph style ParaNo over Rect (already widened by the caller).
    void DrawParaBack(TRVFMXCanvas* RVCanvas, Integer ParaNo, const fmx::TRectF& Rect, bool Printing,
        TRVColorMode ColorMode, bool DarkMode, bool UseOpacity, const rtl::TObject* AControl);
    // A checkpoint mark: a small circle at (X, Y) for an item's checkpoint, and a dotted line
    // Width long from AreaLeft - XShift.
    void DrawCheckpoint(TRVFMXCanvas* RVCanvas, TRVCoord X, TRVCoord Y, TRVCoord AreaLeft, TRVCoord Width,
        rtl::TPersistent* ARVData, Integer AItemNo, TRVCoord XShift, bool RaiseEvent, const rtl::TObject* Control);
    // A page-break mark at Y: a line across the document and a small triangle at its right end.
    void DrawPageBreak(TRVFMXCanvas* RVCanvas, TRVCoord Y, TRVCoord XShift, TRVPageBreakType PageBreakType,
        const rtl::TObject* Control, rtl::TPersistent* ARVData, Integer AItemNo);
    // True when text style StyleNo looks different under the mouse.
    bool StyleHoverSensitive(Integer StyleNo);
    // The style's HoverColor, or the sheet's when the style has none.
    TRVColor GetHoverColor(Integer StyleNo) const;
    // Color, or the sheet's HoverColor when Color is 0.
    TRVColor GetHoverColorByColor(TRVColor Color) const;
    // The selection colour: SelColor / SelTextColor when focused, InactiveSelColor /
    // InactiveSelTextColor otherwise.
    TRVColor GetSelectionColor(bool Focused, bool Background) const;
    // GridColor and GridStyle while editing, else GridReadOnlyColor and GridReadOnlyStyle.
    void GetGridAttributes(bool AEditing, TRVColor& AGridColor, TRVPenStyle& AGridStyle) const;
    // The next tab stop after X (device pixels) in paragraph style ParaNo: a tab stop, the
    // indent, or the next multiple of DefTabWidth counted from LeftMargin.
    void GetNextTab(Integer ParaNo, TRVCoord X, const TRVScreenAndDevice& sad, TRVCoord& Position, String& Leader,
        TRVTabAlign& Align, TRVBiDiMode DefBiDiMode, TRVCoord LeftIndent, TRVCoord RightIndent,
        TRVCoord LeftMargin);

    TRVApplyStyleEvent OnApplyStyle;
    TRVAfterApplyStyleEvent OnAfterApplyStyle;
    TRVApplyStyleColorEvent OnApplyStyleColor;
    TRVDrawStyleTextEvent OnDrawStyleText;
    TRVStyleHoverSensitiveEvent OnStyleHoverSensitive;
    TRVDrawTextBackEvent OnDrawTextBack;
    TRVDrawCheckpointEvent OnDrawCheckpoint;
    TRVDrawPageBreakEvent OnDrawPageBreak;
    TRVDrawParaBackEvent OnDrawParaBack;
    // ---- end of drawing hooks

    // Raises when MainRVStyle is set (unless Value is the active collection itself).
    void SetStyleTemplates(const TRVStyleTemplateCollection* Value);

    TRVStyle* MainRVStyle() const { return FMainRVStyle; }
    // The sheet itself counts as null; a chain that would lead back to this sheet raises.
    void SetMainRVStyle(TRVStyle* Value);
    TRVGraphicInterface* GraphicInterface() const { return GetPropertyStorage()->GraphicInterface(); }
    TRVGraphicInterface* GetGraphicInterface() const { return GraphicInterface(); }
    static std::unique_ptr<TRVGraphicInterface> CreateSystemGraphicInterface();

    // ---- settings (through the active property storage)
    TRVColor GetColorProperty(TRVStyleColorProperty Prop) const { return GetPropertyStorage()->Colors[Prop]; }
    void SetColorProperty(TRVStyleColorProperty Prop, TRVColor V) { GetPropertyStorage()->Colors[Prop] = V; }
    TRVSeqType GetNumberingTypeProperty(TRVStyleNumberingTypeProperty P) const { return GetPropertyStorage()->NumberingTypes[P]; }
    void SetNumberingTypeProperty(TRVStyleNumberingTypeProperty P, TRVSeqType V) { GetPropertyStorage()->NumberingTypes[P] = V; }
    bool GetBooleanProperty(TRVStyleBooleanProperty P) const { return GetPropertyStorage()->Booleans[P]; }
    void SetBooleanProperty(TRVStyleBooleanProperty P, bool V) { GetPropertyStorage()->Booleans[P] = V; }

    bool DefaultUnicodeStyles() const { return GetBooleanProperty(rvsbpDefaultUnicodeStyles); }
    void SetDefaultUnicodeStyles(bool V) { SetBooleanProperty(rvsbpDefaultUnicodeStyles, V); }
    bool UseSound() const { return GetBooleanProperty(rvsbpUseSound); }
    void SetUseSound(bool V) { SetBooleanProperty(rvsbpUseSound, V); }
    bool FootnotePageReset() const { return GetBooleanProperty(rvsbpFootnotePageReset); }
    void SetFootnotePageReset(bool V) { SetBooleanProperty(rvsbpFootnotePageReset, V); }
    Integer SpacesInTab() const { return GetPropertyStorage()->SpacesInTab; }
    void SetSpacesInTab(Integer V) { GetPropertyStorage()->SpacesInTab = V; }
    TRVStyleLength DefTabWidth() const { return GetPropertyStorage()->DefTabWidth; }
    void SetDefTabWidth(TRVStyleLength V) { GetPropertyStorage()->DefTabWidth = V; }
    TCursor JumpCursor() const { return GetPropertyStorage()->JumpCursor; }
    void SetJumpCursor(TCursor V) { GetPropertyStorage()->JumpCursor = V; }
    TCursor LineSelectCursor() const { return GetPropertyStorage()->LineSelectCursor; }
    void SetLineSelectCursor(TCursor V) { GetPropertyStorage()->LineSelectCursor = V; }
    TRVColor Color() const { return GetColorProperty(rvscpBackgroundColor); }
    void SetColor(TRVColor V) { SetColorProperty(rvscpBackgroundColor, V); }
    TRVColor SelColor() const { return GetColorProperty(rvscpSelColor); }
    void SetSelColor(TRVColor V) { SetColorProperty(rvscpSelColor, V); }
    TRVColor InactiveSelColor() const { return GetColorProperty(rvscpInactiveSelColor); }
    void SetInactiveSelColor(TRVColor V) { SetColorProperty(rvscpInactiveSelColor, V); }
    TRVOpacity SelOpacity() const { return GetPropertyStorage()->SelOpacity; }
    void SetSelOpacity(TRVOpacity V) { GetPropertyStorage()->SelOpacity = V; }
    TRVPenStyle GridStyle() const { return GetPropertyStorage()->GridStyle; }
    void SetGridStyle(TRVPenStyle V) { GetPropertyStorage()->GridStyle = V; }
    TRVPenStyle GridReadOnlyStyle() const { return GetPropertyStorage()->GridReadOnlyStyle; }
    void SetGridReadOnlyStyle(TRVPenStyle V) { GetPropertyStorage()->GridReadOnlyStyle = V; }
    TRVSelectionMode SelectionMode() const { return GetPropertyStorage()->SelectionMode; }
    void SetSelectionMode(TRVSelectionMode V) { GetPropertyStorage()->SelectionMode = V; }
    TRVSelectionStyle SelectionStyle() const { return GetPropertyStorage()->SelectionStyle; }
    void SetSelectionStyle(TRVSelectionStyle V) { GetPropertyStorage()->SelectionStyle = V; }
    TRVTextBackgroundKind TextBackgroundKind() const { return GetPropertyStorage()->TextBackgroundKind; }
    void SetTextBackgroundKind(TRVTextBackgroundKind V) { GetPropertyStorage()->TextBackgroundKind = V; }
    TRVFieldHighlightType FieldHighlightType() const { return GetPropertyStorage()->FieldHighlightType; }
    void SetFieldHighlightType(TRVFieldHighlightType V) { GetPropertyStorage()->FieldHighlightType = V; }
    TRVLineWrapMode LineWrapMode() const { return GetPropertyStorage()->LineWrapMode; }
    void SetLineWrapMode(TRVLineWrapMode V) { GetPropertyStorage()->LineWrapMode = V; }
    TRVCodePage DefCodePage() const { return GetPropertyStorage()->DefCodePage; }
    void SetDefCodePage(TRVCodePage V) { GetPropertyStorage()->DefCodePage = V; }
    TRVPictureFM* InvalidPicture() const { return GetPropertyStorage()->InvalidPicture(); }
    void SetInvalidPicture(const TRVPictureFM* Value);
    // Changing Units only relabels the stored numbers; ConvertToDifferentUnits converts them.
    TRVStyleUnits Units() const { return GetPropertyStorage()->Units; }
    void SetUnits(TRVStyleUnits V) { GetPropertyStorage()->Units = V; }
    // A value of 0 or less is taken as 96.
    Integer UnitsPixelsPerInch() const { return GetPropertyStorage()->UnitsPixelsPerInch; }
    void SetUnitsPixelsPerInch(Integer V) { GetPropertyStorage()->UnitsPixelsPerInch = V > 0 ? V : 96; }
    TRVSelectionHandleKind SelectionHandleKind() const { return GetPropertyStorage()->SelectionHandleKind; }
    void SetSelectionHandleKind(TRVSelectionHandleKind V) { GetPropertyStorage()->SelectionHandleKind = V; }
    bool ParaBackAroundContent() const { return GetPropertyStorage()->ParaBackAroundContent; }
    void SetParaBackAroundContent(bool V) { GetPropertyStorage()->ParaBackAroundContent = V; }
    bool SaveStyleTemplatesForNonMain() const { return FSaveStyleTemplatesForNonMain; }
    void SetSaveStyleTemplatesForNonMain(bool V) { FSaveStyleTemplatesForNonMain = V; }

    // ---- units and conversions
    float GetAsPixels(TRVStyleLength Value, float PixelsPerInch, float MinNonZeroValue) const;
    float GetAsDevicePixelsX(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinNonZeroValue, bool Aligned) const;
    float GetAsDevicePixelsX(TRVStyleLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue,
        bool Aligned) const;
    float GetAsDevicePixelsY(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinNonZeroValue, bool Aligned) const;
    float GetAsDevicePixelsY(TRVStyleLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue,
        bool Aligned) const;
    TRVPixel96Length GetAsHTMLPixels(TRVStyleLength Value) const;
    TRVPixelLength GetAsStandardPixels(TRVStyleLength Value) const;
    TRVPixelLength GetAsStandardPixelsEx(TRVStyleLength Value, TRVStyleUnits AUnits, Integer MinNonZeroValue) const;
    Integer GetAsTwips(TRVStyleLength Value) const { return GetAsTwipsEx(Value, Units()); }
    Integer GetAsTwipsEx(TRVStyleLength Value, TRVStyleUnits AUnits) const;
    Integer GetAsEMU(TRVStyleLength Value) const { return GetAsEMUEx(Value, Units()); }
    Integer GetAsEMUEx(TRVStyleLength Value, TRVStyleUnits AUnits) const;
    TRVLength GetAsPoints(TRVStyleLength Value) const;
    TRVStyleLength GetAsDifferentUnits(TRVStyleLength Value, TRVStyleUnits AUnits) const;
    TRVStyleLength GetAsDifferentUnitsEx(TRVStyleLength Value, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) const;
    TRVLength GetAsRVUnits(TRVStyleLength Value, TRVUnits RVUnits) const { return GetAsRVUnitsEx(Value, Units(), RVUnits); }
    TRVLength GetAsRVUnitsEx(TRVStyleLength Value, TRVStyleUnits AUnits, TRVUnits RVUnits) const;

    TRVStyleLength TwipsToUnits(Integer Value) const { return TwipsToUnitsEx(Value, Units()); }
    TRVStyleLength TwipsToUnitsEx(Integer Value, TRVStyleUnits AUnits) const {
        return TwipsToUnitsExEx(Value, AUnits, UnitsPixelsPerInch());
    }
    static TRVStyleLength TwipsToUnitsExEx(Integer Value, TRVStyleUnits AUnits, Integer AUnitsPixelsPerInch);
    TRVStyleLength EMUToUnits(Integer Value) const { return EMUToUnitsEx(Value, Units()); }
    TRVStyleLength EMUToUnitsEx(Integer Value, TRVStyleUnits AUnits) const {
        return EMUToUnitsExEx(Value, AUnits, UnitsPixelsPerInch());
    }
    static TRVStyleLength EMUToUnitsExEx(Integer Value, TRVStyleUnits AUnits, Integer AUnitsPixelsPerInch);
    TRVStyleLength PixelsToUnits(float Value, float PixelsPerInch) const { return PixelsToUnitsEx(Value, PixelsPerInch, Units()); }
    TRVStyleLength PixelsToUnitsEx(float Value, float PixelsPerInch, TRVStyleUnits AUnits) const;
    TRVStyleLength StandardPixelsToUnits(TRVPixelLength Value) const;
    TRVStyleLength HTMLPixelsToUnits(float Value) const { return PixelsToUnitsEx(Value, 96, Units()); }
    TRVStyleLength DifferentUnitsToUnits(TRVStyleLength Value, TRVStyleUnits AUnits) const;
    TRVStyleLength RVUnitsToUnits(TRVLength Value, TRVUnits RVUnits, Integer ARVUnitsPixelsPerInch) const;
    TRVStyleLength RVUnitsToUnitsEx(TRVLength Value, TRVUnits RVUnits, TRVStyleUnits AUnits,
        Integer ARVUnitsPixelsPerInch) const;
    TRVStyleLength HTMLRVUnitsToUnits(TRVLength Value, TRVUnits RVUnits) const {
        return RVUnitsToUnitsEx(Value, RVUnits, Units(), 96);
    }

    float StandardPixelsToPixels(TRVPixelLength Value, float PixelsPerInch) const;
    float HTMLPixelsToPixels(TRVPixel96Length Value, float PixelsPerInch) const;
    TRVPixelLength PixelsToStandardPixels(float Value, float PixelsPerInch) const;
    TRVPixelLength HTMLPixelsToStandardPixels(float Value) const { return PixelsToStandardPixels(Value, 96); }
    TRVPixel96Length StandardPixelsToHTMLPixels(TRVPixelLength Value) const;
    float StandardPixelsToDevicePixelsX(TRVPixelLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue) const;
    float StandardPixelsToDevicePixelsX(TRVPixelLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinNonZeroValue) const;
    float StandardPixelsToDevicePixelsY(TRVPixelLength Value, const TRVScreenAndDevice& SaD, float MinNonZeroValue) const;
    float StandardPixelsToDevicePixelsY(TRVPixelLength Value, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinNonZeroValue) const;
    Integer StandardPixelsToTwips(TRVPixelLength Value) const;
    Integer StandardPixelsToEMU(TRVPixelLength Value) const;
    TRVPixelLength TwipsToStandardPixels(Integer Value) const;
    TRVPixelLength EMUToStandardPixels(Integer Value) const;
    TRVPixelLength RVUnitsToStandardPixels(TRVLength Value, TRVUnits RVUnits) const;
    TRVLength StandardPixelsToRVUnits(TRVPixelLength Value, TRVUnits RVUnits) const;

    void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
    void ConvertToTwips() { ConvertToDifferentUnits(rvstuTwips); }
    void ConvertToPixels() { ConvertToDifferentUnits(rvstuPixels); }
    void ConvertToEMU() { ConvertToDifferentUnits(rvstuEMU); }

    // CSS lengths: "Npx" for pixel units, else points ("12pt", "10.5pt").
    TRVAnsiString GetCSSSize(TRVStyleLength Value) const;
    String GetCSSSizeW(TRVStyleLength Value) const;
    TRVAnsiString GetCSSSizeInPoints(TRVStyleLength Value) const;

    // ---- sheet INI and CSS files (fmxRVStyleFiles.cpp)
    // The settings, styles and templates as one INI section (the section is erased first).
    void SaveToINI(rtl::TCustomIniFile* ini, const String& Section);
    void LoadFromINI(rtl::TCustomIniFile* ini, const String& Section);
    // The same on an INI file opened for the call; the file's errors pass to the caller.
    void SaveINI(const String& FileName, const String& Section);
    void LoadINI(const String& FileName, const String& Section);
    // The CSS of every text, paragraph and list style.
    void SaveCSSToStream(rtl::TStream* Stream, TRVSaveCSSOptions AOptions, TRVHTMLEncoding Encoding,
        const TRVAnsiString& Indent);
    // The CSS as a file (complete or none); false when anything failed.
    bool SaveCSS(const String& FileName, TRVSaveCSSOptions AOptions, TRVHTMLEncoding Encoding);
    // ---- end of sheet INI and CSS files

    // Public fields read by event handlers and the painter.
    Integer ItemNo = -1;
    Integer OffsetInItem = 0;
    float XShiftParam = 0;
    float YShiftParam = 0;
    rtl::TPersistent* RVData = nullptr;
    bool IgnoreStyleTemplates = false;

private:
    TRVStylePropertyStorage* GetPropertyStorage() const;
    TRVStyle* FMainRVStyle = nullptr;
    std::vector<TRVStyle*> FDependents;  // sheets whose MainRVStyle is this sheet
    std::unique_ptr<TFontInfos> FTextStyles;
    std::unique_ptr<TParaInfos> FParaStyles;
    std::unique_ptr<TRVListInfos> FListStyles;
    bool FSaveStyleTemplatesForNonMain = false;
    mutable std::unique_ptr<TRVStylePropertyStorage> FPropertyStorage;
};

// A CSS length of the sheet's units (GetCSSSize); pixels without a sheet. Arithmetic on lengths
// from files is done in 64 bits and held inside the Integer range here.
TRVAnsiString RVCSSLength(const TRVStyle* ARVStyle, Int64 Value);

// Unit start-up: registers the style classes and the charset names used by text-style streams.
void fmxRVStyleInitialization();
void fmxRVStyleFinalization();
