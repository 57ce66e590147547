// What the DOCX reader needs between the XML layer and its own walk over the parts:
//  - the value readers of WordprocessingML: on/off values, colours (hex, theme colours with shade
//    and tint), shading, spacing, indents, tabs, borders, underline, widths, table look and
//    conditional-formatting flags, numbering values; each records what it read in a valid set;
//  - the drawing value readers of text boxes: DrawingML anchors and VML shapes (position, size,
//    fill, outline, insets) and the DrawingML colour model;
//  - the style model: the style sheet with based-on chains, table styles, list styles, picture
//    bullets, theme fonts, the property copiers that lay only the properties a style defines onto
//    current records, and the snapshot of the current formatting around a nested story.
//
// Nothing here raises on bad values: a missing or malformed attribute leaves the current value
// or gives the stated default. An attribute counts as missing when it is absent or empty.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVTypes.h"
#include "document/fmxRVRTFProps.h"
#include "import_word/fmxRVXmlDoc.h"
#include "rtl/Persistence.h"

// ---------------------------------------------------------------- namespaces

inline constexpr std::string_view RVOOXMLMainNS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view RVDrawingMLNS = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view RVWordDrawingNS = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view RVWordDrawing2010NS = "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
inline constexpr std::string_view RVMarkupCompatibilityNS = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// ---------------------------------------------------------------- valid-property sets

enum TOOXMLTextProp : Byte {
    rtpB, rtpBCs, rtpBdr, rtpCaps, rtpColor, rtpCs, rtpHighlight, rtpI, rtpICs, rtpLang, rtpPosition,
    rtpRFonts, rtpRtl, rtpShd, rtpSpacing, rtpStrike, rtpSz, rtpSzCs, rtpU, rtpVanish, rtpVertAlign, rtpW,
    rtpUType, rtpUColor, rtpBdrType, rtpBdrWidth, rtpBdrColor, rtpBdrSpacing, rtpRFonts_ASCII, rtpRFonts_HANSI,
    rtpRFonts_EastAsia, rtpRFonts_CS,
    // Read by name, not through the table of the first 22 members.
    rtpSmallCaps
};
using TOOXMLTextProps = rtl::TSet<TOOXMLTextProp, 33>;

enum TOOXMLParaProp : Byte {
    rppBidi, rppInd, rppJc, rppKeepLines, rppKeepNext, rppNumPr, rppOutlineLvl, rppPageBreakBefore, rppPBdr,
    rppShd, rppSpacing, rppTabs, rppWidowControl, rppWordWrap, rppIndLeft, rppIndRight, rppIndFirstLine,
    rppSpBefore, rppSpAfter, rppSpLine, rppListLevel, rppListOverrideIndex,
    // Read by name, not through the table of the first 14 members.
    rppContextualSpacing
};
using TOOXMLParaProps = rtl::TSet<TOOXMLParaProp, 23>;

// Per side (left, right, top, bottom, inside horizontal, inside vertical) four parts: type, width,
// colour, spacing. RVOOXMLBorderMember gives the member of a side's part.
enum TOOXMLBorderProp : Byte {
    rbpBdrLType, rbpBdrLWidth, rbpBdrLColor, rbpBdrLSpacing,
    rbpBdrRType, rbpBdrRWidth, rbpBdrRColor, rbpBdrRSpacing,
    rbpBdrTType, rbpBdrTWidth, rbpBdrTColor, rbpBdrTSpacing,
    rbpBdrBType, rbpBdrBWidth, rbpBdrBColor, rbpBdrBSpacing,
    rbpBdrHType, rbpBdrHWidth, rbpBdrHColor, rbpBdrHSpacing,
    rbpBdrVType, rbpBdrVWidth, rbpBdrVColor, rbpBdrVSpacing
};
using TOOXMLBorderProps = rtl::TSet<TOOXMLBorderProp, 24>;

// The sides of the border sets, in their order.
enum TRVOOXMLBorderSideIndex : Byte { rvobsLeft, rvobsRight, rvobsTop, rvobsBottom, rvobsInsideH, rvobsInsideV };
enum TRVOOXMLBorderPart : Byte { rvobpType, rvobpWidth, rvobpColor, rvobpSpacing };
constexpr TOOXMLBorderProp RVOOXMLBorderMember(TRVOOXMLBorderSideIndex Side, TRVOOXMLBorderPart Part) {
    return static_cast<TOOXMLBorderProp>(Side * 4 + Part);
}
// The border-set side of one of the four real sides of a record.
TRVOOXMLBorderSideIndex RVOOXMLBorderSideOf(TRVRTFSide Side);

enum TOOXMLCellProp : Byte {
    rcpGridSpan, rcpHMerge, rcpShd, rcpTCBorders, rcpTCW, rcpTextDirection, rcpVAlign, rcpVMerge
};
using TOOXMLCellProps = rtl::TSet<TOOXMLCellProp, 8>;

enum TOOXMLRowProp : Byte {
    rrcpCantSplit, rrcpGridAfter, rrcpGridBefore, rrcpJc, rrcpTblCellSpacing, rrcpTblHeader, rrcpTRHeight,
    rrcpWAfter, rrcpWBefore, rrcpHRule
};
using TOOXMLRowProps = rtl::TSet<TOOXMLRowProp, 10>;

enum TOOXMLTableProp : Byte {
    rtbpJc, rtbpShd, rtbpTblBorders, rtbpTblCellMar, rtbpTblCellSpacing, rtbpTblInd, rtbptblLayout, rtbptblLook,
    rtbpTblStyleColBandSize, rtbpTblStyleRowBandSize, rtbpTblW, rtbpBidiVisual, rtbpTblCellMarL, rtbpTblCellMarT,
    rtbpTblCellMarR, rtbpTblCellMarB
};
using TOOXMLTableProps = rtl::TSet<TOOXMLTableProp, 16>;

enum TRVOOXMLTableLook : Byte {
    rvooxmltlFirstRow, rvooxmltlLastRow, rvooxmltlFirstColumn, rvooxmltlLastColumn, rvooxmltlHBand, rvooxmltlVBand
};
using TRVOOXMLTableLooks = rtl::TSet<TRVOOXMLTableLook, 6>;

// Conditional-formatting flags: bit n for TRVRTFTableStyleOverrideType member n.
using TRVOOXMLCnfStyle = rtl::TSet<TRVRTFTableStyleOverrideType, 16>;

// ---------------------------------------------------------------- attribute access

// "w:val" of the node.
TRVUnicodeString RVGetOOXMLVal(const TRVXMLNode& Node);
Integer RVGetOOXMLValInt(const TRVXMLNode& Node, Integer Default);
// A named attribute as an integer (as RVGetXMLAttrInt).
Integer RVGetOOXMLIntAttr(const TRVXMLNode& Node, std::string_view Name, Integer Default);
// True when the attribute is present with a non-empty value.
bool RVHasOOXMLAttr(const TRVXMLNode& Node, std::string_view Name);
// "w:val" of the named child (WordprocessingML namespace unless given); "" without the child.
TRVUnicodeString RVGetOOXMLChildVal(const TRVXMLNode& Node, std::string_view Name,
                                    std::string_view NamespaceURI = RVOOXMLMainNS);
// An on/off value: "0", "false" and "off" are off; anything else, a missing value included, is on.
bool RVIsOOXMLOnValue(const TRVUnicodeString& Value);
// True when the child exists and its "w:val" is on.
bool RVIsOOXMLChildOn(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI = RVOOXMLMainNS);
// True unless the attribute's value is off (a missing attribute is on).
bool RVIsOOXMLAttrOn(const TRVXMLNode& Node, std::string_view Name);
// The text before the first blank; the whole text without one.
TRVUnicodeString RVGetFirstWord(const TRVUnicodeString& S);
// The path without one leading "/".
TRVUnicodeString RVRemoveLeadingSlash(const TRVUnicodeString& S);
inline bool RVIsOOXMLExact(const TRVUnicodeString& S) { return S == u"exact"; }

// ---------------------------------------------------------------- colours

// An opaque colour from six hex digits RRGGBB; Default for "auto", another length or non-hex text.
TRVColor RVParseOOXMLHexColor(const TRVUnicodeString& S, TRVColor Default);
// The colour stored with that theme colour name (letter case ignored; colours in the objects of
// the list), else Default. A null list has no colours.
TRVColor RVGetThemeColor(const TRVUnicodeString& Name, const TRVStringList* ThemeColors, TRVColor Default);
// A colour attribute with its theme colour, shade and tint (attribute names given by the caller).
TRVColor RVReadOOXMLColor(const TRVXMLNode& Node, TRVColor Default, const TRVStringList* ThemeColors,
                          std::string_view TintAttr, std::string_view ShadeAttr, std::string_view ThemeColorAttr,
                          std::string_view ColorAttr);
TRVColor RVReadOOXMLHexColorAttr(const TRVXMLNode& Node, TRVColor Default, std::string_view Attr);
// One colour from a "w:shd" element: pattern and fill mixed by "w:val".
TRVColor RVReadOOXMLShading(const TRVXMLNode& Node, const TRVStringList* ThemeColors);
// A when B is 0, B when A is 0, else per channel (A*P + B*(100-P)) div 100 (P clamped to 0..100),
// opaque.
TRVColor RVBlendColors(TRVColor A, TRVColor B, Integer P);
// The colour of a highlight name; 0 for "none" and any unknown name.
TRVColor RVParseOOXMLHighlight(const TRVUnicodeString& S);

// ---------------------------------------------------------------- paragraph values

// "w:spacing": before, after, line spacing and its multiple flag (values kept when missing).
// w:beforeAutospacing and w:afterAutospacing of a w:spacing element: whether the space before or
// after is the automatic one (its amount depends on the document's settings).
void RVReadOOXMLAutoSpacing(const TRVXMLNode& Node, bool& BeforeAuto, bool& AfterAuto, TOOXMLParaProps& Props);
void RVReadOOXMLSpacing(const TRVXMLNode& Node, Integer& SpaceBeforeTw, Integer& SpaceAfterTw, Integer& LineSpacing,
                        bool& LineSpacingMulti, TOOXMLParaProps& Props);
// "w:ind": left, right, first line ("w:firstLine", else minus "w:hanging"). "w:start" and "w:end"
// name the leading and trailing sides: left and right, or right and left in a right-to-left
// paragraph; "w:left" and "w:right" win over them.
void RVReadOOXMLIndents(const TRVXMLNode& Node, Integer& LeftTw, Integer& RightTw, Integer& FirstTw,
                        TOOXMLParaProps& Props, bool RightToLeft = false);
// "w:tabs": each "w:tab" with a position merged into Tabs.
void RVReadOOXMLTabs(const TRVXMLNode& Node, TRVRTFTabList* Tabs);
// "w:widowControl": on gives rtf_woc_On, off gives rtf_woc_Off.
TRVRTFParaWidowOrphanControl RVReadOOXMLWidowControl(const TRVXMLNode& Node);
TRVRTFAlignment RVParseOOXMLAlignment(const TRVUnicodeString& S);
// Clears the list-tab and deleted-tab flags, then sets the alignment and flags of a "w:val".
void RVParseOOXMLTabAlign(const TRVUnicodeString& S, TRVRTFTab* Tab);
TRVRTFTabLeader RVParseOOXMLTabLeader(const TRVUnicodeString& S);

// ---------------------------------------------------------------- borders and run values

TRVRTFBorderType RVParseOOXMLBorderType(const TRVUnicodeString& S);
// One border element into Side, recording Props members of the given border-set side.
void RVReadOOXMLBorderSide(const TRVXMLNode& Node, TRVRTFBorderSide* Side, TOOXMLBorderProps& Props,
                           TRVOOXMLBorderSideIndex SetSide, const TRVStringList* ThemeColors);
void RVReadOOXMLBorderSideAt(const TRVXMLNode& Node, TRVRTFParaBorder* Border, TRVRTFSide Side,
                             TOOXMLBorderProps& Props, const TRVStringList* ThemeColors);
// A border container ("w:pBdr", "w:tblBorders", "w:tcBorders"): the four sides, and the inside
// borders when targets are given. A missing child leaves its side untouched. "w:start" and
// "w:end" stand for the leading and trailing sides (right and left in a right-to-left paragraph)
// where "w:left" or "w:right" is absent.
void RVReadOOXMLBorders(const TRVXMLNode& Node, TRVRTFParaBorder* Border, TOOXMLBorderProps& Props,
                        const TRVStringList* ThemeColors, TRVRTFBorderSide* InsideH = nullptr,
                        TRVRTFBorderSide* InsideV = nullptr, bool RightToLeft = false);
// "w:bdr" of a run.
void RVReadOOXMLRunBorder(const TRVXMLNode& Node, TRVRTFCharProperties* CharProps, TOOXMLTextProps& Props,
                          const TRVStringList* ThemeColors);
// False for "none"; else true and the type ("dotDotDash" and "otDotDash" both dot-dot-dash,
// single for an unknown name).
bool RVParseOOXMLUnderlineType(const TRVUnicodeString& S, TRVRTFUnderlineType& Type);
// "w:u": underline on/off and type, colour (the run's text colour by default).
void RVReadOOXMLUnderline(const TRVXMLNode& Node, TRVRTFCharProperties* CharProps, TOOXMLTextProps& Props,
                          const TRVStringList* ThemeColors);
TRVRTFSScriptType RVReadOOXMLVertAlign(const TRVXMLNode& Node);

// ---------------------------------------------------------------- table values

// "nil": 0; "pct": minus "w:w" with AllowPct, else 0; any other type: "w:w".
Integer RVReadOOXMLTableWidth(const TRVXMLNode& Node, bool AllowPct);
// False and 0 for "nil"; else true and "w:w" (0 for "pct").
bool RVReadOOXMLWidthValue(const TRVXMLNode& Node, Integer& Value);
// "w:tblCellMar": padding sides of Row and their used flags.
void RVReadOOXMLCellMargins(const TRVXMLNode& Node, TRVRTFRowProperties* Row, TOOXMLTableProps& Props);
TRVRTFVAlign RVReadOOXMLCellVAlign(const TRVXMLNode& Node);
bool RVIsOOXMLAutofitLayout(const TRVXMLNode& Node);
TRVOOXMLTableLooks RVReadOOXMLTableLook(const TRVXMLNode& Node);
TRVOOXMLCnfStyle RVReadOOXMLCnfStyle(const TRVXMLNode& Node);
bool RVParseOOXMLTableStyleOverride(const TRVXMLNode& Node, TRVRTFTableStyleOverrideType& Type);

// ---------------------------------------------------------------- numbering and sections

bool RVParseOOXMLListType(const TRVUnicodeString& S, TRVRTFParaListType& ListType);
bool RVParseOOXMLPageNumberType(const TRVUnicodeString& S, TRVRTFPageNumberType& Type);
TRVRTFLevelFollow97 RVParseOOXMLLevelSuffix(const TRVUnicodeString& S);
// "%N" (N 1..9) becomes the character N-1; the result is prefixed by its length as a character.
TRVUnicodeString RVConvertOOXMLLevelText(const TRVUnicodeString& S);
void RVReadOOXMLLevelParaProps(const TRVXMLNode& Node, TRVRTFListLevel97* Level);
void RVReadOOXMLLevelRunProps(const TRVXMLNode& Node, TRVRTFListLevel97* Level, const TRVStringList* ThemeColors);
TRVRTFHeaderFooterType RVParseOOXMLHeaderFooterType(const TRVUnicodeString& S, bool IsHeader);

// Element-name look-ups: true with the member of the "w:" element name.
bool RVGetOOXMLParaProp(std::string_view QName, TOOXMLParaProp& Prop);
bool RVGetOOXMLTextProp(std::string_view QName, TOOXMLTextProp& Prop);
bool RVGetOOXMLCellProp(std::string_view QName, TOOXMLCellProp& Prop);
bool RVGetOOXMLRowProp(std::string_view QName, TOOXMLRowProp& Prop);
bool RVGetOOXMLTableProp(std::string_view QName, TOOXMLTableProp& Prop);

// ---------------------------------------------------------------- drawing and text-box values

TRVRTFBoxWidthType RVParseVMLWidthRelative(const TRVUnicodeString& S);
TRVRTFBoxHeightType RVParseVMLHeightRelative(const TRVUnicodeString& S);
TRVRTFHorizontalAnchor RVParseVMLHorizontalRelative(const TRVUnicodeString& S);
TRVRTFVerticalAnchor RVParseVMLVerticalRelative(const TRVUnicodeString& S);
TRVRTFFloatHorizontalAlignment RVParseVMLHorizontalAlign(const TRVUnicodeString& S);
TRVRTFFloatVerticalAlignment RVParseVMLVerticalAlign(const TRVUnicodeString& S);
TRVTextLayout RVParseVMLTextAnchor(const TRVUnicodeString& S);
TRVRTFBoxBorderType RVParseVMLLineStyle(const TRVUnicodeString& S);
TRVRTFBoxWidthType RVParseDrawingWidthRelative(const TRVUnicodeString& S);
TRVRTFBoxHeightType RVParseDrawingHeightRelative(const TRVUnicodeString& S);
TRVRTFHorizontalAnchor RVParseDrawingHorizontalRelative(const TRVUnicodeString& S);
TRVRTFVerticalAnchor RVParseDrawingVerticalRelative(const TRVUnicodeString& S);
TRVTextLayout RVParseDrawingTextAnchor(const TRVUnicodeString& S);
TRVRTFBoxBorderType RVParseDrawingCompoundLine(const TRVUnicodeString& S);
TRVColor RVParseDrawingSystemColor(const TRVUnicodeString& S, TRVColor Default);
// "dk", "lt", "md" expanded to "dark", "light", "medium", then looked up as a CSS colour name.
TRVColor RVParseDrawingPresetColor(const TRVUnicodeString& S, TRVColor Default);

// A child element found directly, else inside the first "mc:AlternateContent" child that yields
// one (its "mc:Choice" first, then its "mc:Fallback"); nil when none.
TRVXMLNode RVFindOOXMLChildAlt(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI);

// A VML "style" attribute as one "name=value" line per declaration; a separator at the end is
// allowed. False (List null) when nothing parses.
bool RVParseVMLStyle(const TRVUnicodeString& S, std::unique_ptr<TRVStringList>& List);
// VML: Style holds one "name=value" entry per style declaration.
void RVReadVMLHorizontalPosition(const TRVStringList* Style, TRVRTFTextBox* Box);
void RVReadVMLVerticalPosition(const TRVStringList* Style, TRVRTFTextBox* Box);
void RVReadVMLSize(const TRVStringList* Style, TRVRTFTextBox* Box);
// DrawingML: from the anchor element.
void RVReadDrawingHorizontalPosition(const TRVXMLNode& Anchor, TRVRTFTextBox* Box);
void RVReadDrawingVerticalPosition(const TRVXMLNode& Anchor, TRVRTFTextBox* Box);
void RVReadDrawingExtent(const TRVXMLNode& Anchor, TRVRTFTextBox* Box);
// The "val" of the colour element's "a:alpha" child; 100000 without one.
Integer RVReadDrawingAlpha(const TRVXMLNode& Node);
// The first DrawingML colour choice among the children of Node: colour and opacity; Default and
// 100000 without one.
void RVReadDrawingColor(const TRVXMLNode& Node, const TRVStringList* ThemeColors, TRVColor Default, TRVColor& Color,
                        Integer& Opacity);
// "a:solidFill" gives its colour, "a:noFill" 0, neither the default; opacity 100000 unless the
// solid fill's colour says otherwise.
void RVReadDrawingFill(const TRVXMLNode& Node, const TRVStringList* ThemeColors, TRVColor Default, TRVColor& Color,
                       Integer& Opacity);
void RVReadDrawingShapeProperties(const TRVXMLNode& Node, TRVRTFTextBox* Box, const TRVStringList* ThemeColors);
void RVReadDrawingBodyProperties(const TRVXMLNode& Node, TRVRTFTextBox* Box);

// ---------------------------------------------------------------- style model

// Based-on chains are cut where they loop back and never walk more than this many styles.
inline constexpr Integer RVOOXMLMaxStyleChain = 100;

class TRVOOXMLStyleSheetEntry : public TCustomRVRTFStyleSheetEntry {
public:
    // DOCX tabs are complete as read: the paragraph record's tabs are marked ready.
    TRVOOXMLStyleSheetEntry();
    String ClassName() const override { return u"TRVOOXMLStyleSheetEntry"; }
    // A paragraph style named "heading N" (N 1..6) gets outline level N, marked valid.
    void Adjust() override;
    // The three valid sets and the character and paragraph records (not ids, name or indexes).
    void Assign(const TRVOOXMLStyleSheetEntry* Source);

    const TRVUnicodeString& StyleId() const { return FStyleId; }

    TRVUnicodeString FStyleId;
    bool FProcessed = false;
    TRVUnicodeString FBasedOnId, FNextId, FLinkId;
    TOOXMLTextProps FValidCharProperties;
    TOOXMLParaProps FValidParaProperties;
    TOOXMLBorderProps FValidParaBorderProperties;
    // The paragraph record once more, resolved as if the paragraph ran right to left: for a
    // paragraph that turns that direction on itself, "w:start" and "w:end" of the indents and
    // borders of this style, its bases and the document defaults name the right and left sides.
    // Null when none of them names a side that way, or when the style itself runs right to left
    // (its own record reads them so already). Not copied by Assign.
    std::unique_ptr<TRVRTFParaProperties> FRightToLeftParaProps;
};

class TRVOOXMLStyleSheet : public TCustomRVRTFStyleSheet {
public:
    String ClassName() const override { return u"TRVOOXMLStyleSheet"; }
    TRVOOXMLStyleSheetEntry* Items(Integer Index) const { return static_cast<TRVOOXMLStyleSheetEntry*>(Get(Index)); }
    TRVOOXMLStyleSheetEntry* operator[](Integer Index) const { return Items(Index); }
    TRVOOXMLStyleSheetEntry* AddEntry();
    // Index of the first entry with that id (exact); -1 for an empty id or none. Ids are fixed
    // once CalculateLinks has run (it indexes them); AddEntry drops the index.
    Integer GetEntry(const TRVUnicodeString& StyleId) const;
    // The same through a one-entry cache each.
    Integer GetParaEntry(const TRVUnicodeString& StyleId);
    Integer GetCharEntry(const TRVUnicodeString& StyleId);
    // Resolves every entry's link, basedOn and next ids into indexes.
    void CalculateLinks() override;
    // Lay the style's defined properties onto the record, the farthest base first, so the nearest
    // definition wins.
    void ApplyToChars(Integer Index, TRVRTFCharProperties* CharProps);
    void ApplyToPara(Integer Index, TRVRTFParaProperties* ParaProps);
    // The union of the valid sets along the based-on chain.
    TOOXMLTextProps GetValidCharProperties(Integer Index);
    TOOXMLParaProps GetValidParaProperties(Integer Index);
    // The based-on chain of an entry: the entry, its base, the base's base, ...; cut where it
    // meets a style already on it, at an index outside the list, or after RVOOXMLMaxStyleChain.
    const std::vector<Integer>& GetChain(Integer Index);

    Integer FLastParaIndex = 0;
    Integer FLastCharIndex = 0;

private:
    std::unordered_map<TRVUnicodeString, Integer> FIdIndex;
    Integer FIdIndexCount = -1;  // Count() when FIdIndex was built; -1: no index
    std::vector<Integer> FChain;
    std::vector<uint32_t> FVisited;  // stamp per entry: on the chain being built
    uint32_t FStamp = 0;
};

// The table-level properties of a table or a table style.
class TRVOOXMLDefRowProperties : public TRVRTFRowProperties {
public:
    TRVOOXMLDefRowProperties();
    ~TRVOOXMLDefRowProperties() override;
    String ClassName() const override { return u"TRVOOXMLDefRowProperties"; }
    // The inherited reset, then band sizes 1, no look, AutoFit.
    void Reset() override;
    // Band sizes, inside borders, border set and look from a table-level source, then the rest.
    void Assign(const TRVRTFRowProperties* Source, bool AssignCells) override;

    Integer ColBandSize() const { return FColBandSize; }
    Integer RowBandSize() const { return FRowBandSize; }

    Integer FColBandSize = 0;
    Integer FRowBandSize = 0;
    std::unique_ptr<TRVRTFBorderSide> FInternalHBorder;
    std::unique_ptr<TRVRTFBorderSide> FInternalVBorder;
    TOOXMLBorderProps FValidBorderProperties;
    TRVOOXMLTableLooks FLook;
};

// One row of a table.
class TRVOOXMLRowProperties : public TRVOOXMLDefRowProperties {
public:
    String ClassName() const override { return u"TRVOOXMLRowProperties"; }
    void Reset() override;
    void Assign(const TRVRTFRowProperties* Source, bool AssignCells) override;

    Integer GridBefore() const { return FGridBefore; }
    Integer GridAfter() const { return FGridAfter; }
    Integer WidthBeforeTw() const { return FWidthBeforeTw; }
    Integer WidthAfterTw() const { return FWidthAfterTw; }

    Integer FGridAfter = 0;
    Integer FWidthBeforeTw = 0;
    Integer FWidthAfterTw = 0;
    Integer FGridBefore = 0;
};

// One conditional part of a table style with the sets of what it defines.
class TRVOOXMLTableStyleItem : public TRVRTFTableStyleItem {
public:
    String ClassName() const override { return u"TRVOOXMLTableStyleItem"; }
    void Assign(const rtl::TPersistent* Source) override;
    std::unique_ptr<TRVRTFRowProperties> CreateRowProperties() override;
    TRVOOXMLDefRowProperties* DefRowProperties() { return static_cast<TRVOOXMLDefRowProperties*>(RowProperties()); }

    TOOXMLCellProps FValidCellProperties;
    TOOXMLRowProps FValidRowProperties;
    TOOXMLTableProps FValidTableProperties;
    TOOXMLBorderProps FValidCellBorderProperties;
    TOOXMLBorderProps FValidTableBorderProperties;
    TOOXMLTextProps FValidCharProperties;
    TOOXMLParaProps FValidParaProperties;
    TOOXMLBorderProps FValidParaBorderProperties;
};

class TRVOOXMLTableStyle : public TRVRTFTableStyle {
public:
    String ClassName() const override { return u"TRVOOXMLTableStyle"; }
    std::unique_ptr<TRVRTFTableStyleItemsCollection> CreateItems() override;
    const TRVUnicodeString& StyleId() const { return FStyleId; }

    TRVUnicodeString FStyleId;
    TRVUnicodeString FBasedOnId;
    bool FProcessed = false;
};

class TRVOOXMLTableStyleSheet : public TRVRTFTableStyleSheet {
public:
    TRVOOXMLTableStyleSheet();
    String ClassName() const override { return u"TRVOOXMLTableStyleSheet"; }
    TRVOOXMLTableStyle* Items(Integer Index) const { return static_cast<TRVOOXMLTableStyle*>(TRVRTFTableStyleSheet::Items(Index)); }
    TRVOOXMLTableStyle* AddStyle() { return static_cast<TRVOOXMLTableStyle*>(Add()); }
    // Sets every style's basedOn index from its basedOn id.
    void CalculateLinks();
    Integer GetEntry(const TRVUnicodeString& StyleId) const;
    TRVOOXMLTableStyle* GetEntryObj(const TRVUnicodeString& StyleId) const;
};

// An abstract numbering definition.
class TRVOOXMLList : public TRVRTFList97 {
public:
    String ClassName() const override { return u"TRVOOXMLList"; }
    bool FProcessed = false;
    TRVUnicodeString FStyleId;
};

class TRVOOXMLListStyle : public rtl::TCollectionItem {
public:
    String ClassName() const override { return u"TRVOOXMLListStyle"; }
    TRVUnicodeString FStyleId;
    Integer FListOverrideIndex = -1;
};

class TRVOOXMLListStyleSheet : public rtl::TCollection {
public:
    TRVOOXMLListStyleSheet();
    String ClassName() const override { return u"TRVOOXMLListStyleSheet"; }
    TRVOOXMLListStyle* Items(Integer Index) const { return static_cast<TRVOOXMLListStyle*>(rtl::TCollection::Items(Index)); }
    TRVOOXMLListStyle* AddStyle() { return static_cast<TRVOOXMLListStyle*>(Add()); }
    Integer GetEntry(const TRVUnicodeString& StyleId) const;
};

class TRVOOXMLNumPicBullet : public rtl::TCollectionItem {
public:
    String ClassName() const override { return u"TRVOOXMLNumPicBullet"; }
    TRVUnicodeString FId;
    TRVUnicodeString FPicId;
    Integer WidthEMU = 0;
    Integer HeightEMU = 0;
};

class TRVOOXMLNumPicBulletCollection : public rtl::TCollection {
public:
    TRVOOXMLNumPicBulletCollection();
    String ClassName() const override { return u"TRVOOXMLNumPicBulletCollection"; }
    TRVOOXMLNumPicBullet* Items(Integer Index) const { return static_cast<TRVOOXMLNumPicBullet*>(rtl::TCollection::Items(Index)); }
    TRVOOXMLNumPicBullet* AddBullet() { return static_cast<TRVOOXMLNumPicBullet*>(Add()); }
    Integer GetEntry(const TRVUnicodeString& Id) const;
};

// The typefaces of a theme's major or minor font.
class TRVOOXMLThemeFont : public rtl::TObject {
public:
    TRVOOXMLThemeFont();
    ~TRVOOXMLThemeFont() override;
    String ClassName() const override { return u"TRVOOXMLThemeFont"; }
    void Clear();

    std::unique_ptr<TRVStringList> FFonts;
    TRVUnicodeString FLatin, FCS, FEA;
};

// ---------------------------------------------------------------- property copiers

// Each copies from Source to Dest exactly the properties whose members are in the given sets.
void RVApplyOOXMLCharProps(const TRVRTFCharProperties* Source, TRVRTFCharProperties* Dest, TOOXMLTextProps TextProps);
void RVApplyOOXMLParaProps(const TRVRTFParaProperties* Source, TRVRTFParaProperties* Dest, TOOXMLParaProps ParaProps,
                           TOOXMLBorderProps BorderProps);
void RVApplyOOXMLTableProps(const TRVOOXMLDefRowProperties* Source, TRVOOXMLDefRowProperties* Dest,
                            TOOXMLTableProps TableProps, TOOXMLBorderProps BorderProps);
void RVApplyOOXMLRowProps(const TRVRTFRowProperties* Source, TRVRTFRowProperties* Dest, TOOXMLRowProps RowProps);
void RVApplyOOXMLCellProps(const TRVRTFCellProperties* Source, TRVRTFCellProperties* Dest, TOOXMLCellProps CellProps,
                           TOOXMLBorderProps BorderProps);
// The table's inside and outer borders onto one cell by its place in the grid.
void RVApplyOOXMLTableBordersToCell(const TRVOOXMLDefRowProperties* Table, TRVRTFCellProperties* Cell,
                                    TOOXMLBorderProps BorderProps, bool IsLastRow, bool IsFirstRow, bool IsLastColumn,
                                    bool IsFirstColumn);

// ---------------------------------------------------------------- state snapshot

// The current formatting of the DOCX reader that a nested story (a text box, a note) changes:
// the reader hands its own fields to TRVDocXState through this view.
struct TRVDocXFormattingRefs {
    TOOXMLTextProps* CurParaCharPropSet = nullptr;
    TOOXMLParaProps* CurParaPropSet = nullptr;
    TRVRTFCharProperties* CurCharProperties = nullptr;
    TRVRTFCharProperties* ParaCharProperties = nullptr;
    TRVRTFParaProperties* CurParaProperties = nullptr;
    TRVList* CurRowPropertiesList = nullptr;  // of TRVOOXMLRowProperties
    TRVList* TablePropertiesList = nullptr;   // of TRVOOXMLDefRowProperties
};

// A deep copy of the reader's current formatting.
class TRVDocXState : public rtl::TObject {
public:
    TRVDocXState();
    ~TRVDocXState() override;
    String ClassName() const override { return u"TRVDocXState"; }
    void Store(const TRVDocXFormattingRefs& Reader);
    void Restore(const TRVDocXFormattingRefs& Reader) const;

    TOOXMLTextProps FCurParaCharPropSet;
    TOOXMLParaProps FCurParaPropSet;
    std::unique_ptr<TRVRTFCharProperties> FCurCharProperties;
    std::unique_ptr<TRVRTFCharProperties> FParaCharProperties;
    std::unique_ptr<TRVRTFParaProperties> FCurParaProperties;
    std::unique_ptr<TRVList> FCurRowPropertiesList;
    std::unique_ptr<TRVList> FTablePropertiesList;
};

// The short forms of the XML access that the DOCX reader's units repeat on every element (they
// bring them in with a using-directive): an attribute's text, a child element of the
// WordprocessingML namespace (or of NS; an empty NS matches the qualified name alone), the
// qualified name, whether the node is an element, whether an element's "w:val" is on, and whether
// a text starts with a prefix.
namespace RVDocXNodes {
inline TRVUnicodeString attr(const TRVXMLNode& Node, std::string_view Name) { return RVGetXMLAttrA(Node, Name); }
inline TRVXMLNode child(const TRVXMLNode& Node, std::string_view Name, std::string_view NS = RVOOXMLMainNS) {
    return RVFindXMLChildA(Node, Name, NS);
}
inline std::string_view qname(const TRVXMLNode& Node) { return RVGetXMLNodeNameA(Node); }
inline bool isElement(const TRVXMLNode& Node) { return RVIsXMLElement(Node); }
inline bool isOn(const TRVXMLNode& Node) { return RVIsOOXMLAttrOn(Node, "w:val"); }
inline bool startsWith(const TRVUnicodeString& Text, std::u16string_view Prefix) {
    return Text.size() >= Prefix.size() && Text.compare(0, Prefix.size(), Prefix) == 0;
}
}  // namespace RVDocXNodes
