// The property records that both document readers (RTF and DOCX) fill while they read, and the
// common reader base TCustomRVMSWordReader with its settings, its current records, the tables it
// owns (style sheet, lists, list overrides, document properties), the field-code helpers and the
// events through which a reader hands everything it reads to the import builder.
//
// Units: names ending in Tw are twips, in EMU English Metric Units (635 per twip, 12700 per
// point); font sizes are half-points. Colours are ARGB: 0 means no colour, 0xFF000000 is the
// automatic colour and the start value of most colour fields.
//
// Records keep their values in a private struct of plain fields (FV) with default member
// initialisers: Reset restores the defaults by value-initialising it and Assign copies it, so a
// new field cannot be forgotten in either. Each value has a getter Name() and a setter
// SetName(v); values that the builder only reads (read-only properties) still have a setter,
// because the readers that fill them live in other units. Fields whose names begin with F have
// no accessor and are public data members for the readers.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

#include "fmx/Font.h"
#include "fmx/Types.h"
#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFormatTypes.h"
#include "document/fmxRVRTFErr.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Persistence.h"

class TRVGraphicFM;

// ---------------------------------------------------------------- enumerations
// Members in declared order; several are copied by position into the style sheet's enumerations,
// so the order must not change.

enum TRVRTFAlignment : Byte { rtf_al_Left, rtf_al_Right, rtf_al_Center, rtf_al_Justify, rtf_al_Distribute };
enum TRVRTFBiDiMode : Byte { rtf_bidi_Unspecified, rtf_bidi_LTR, rtf_bidi_RTL };
enum TRVRTFSideEx : Byte { rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom, rtf_side_All };
// The four real sides (rtf_side_Left .. rtf_side_Bottom of TRVRTFSideEx).
using TRVRTFSide = TRVRTFSideEx;
inline constexpr int RVRTFSideCount = 4;
enum TRVRTFBorderType : Byte {
    rtf_brdr_None, rtf_brdr_SingleThickness, rtf_brdr_DoubleThickness, rtf_brdr_Shadow, rtf_brdr_Double,
    rtf_brdr_Dot, rtf_brdr_Dash, rtf_brdr_Hairline, rtf_brdr_DashSmall, rtf_brdr_DotDash, rtf_brdr_DotDotDash,
    rtf_brdr_Triple, rtf_brdr_ThickThinSmall, rtf_brdr_ThinThickSmall, rtf_brdr_ThinThickThinSmall,
    rtf_brdr_ThickThinMed, rtf_brdr_ThinThickMed, rtf_brdr_ThinThickThinMed, rtf_brdr_ThickThinLarge,
    rtf_brdr_ThinThickLarge, rtf_brdr_ThinThickThinLarge, rtf_brdr_Wavy, rtf_brdr_DoubleWavy, rtf_brdr_Striped,
    rtf_brdr_Emboss, rtf_brdr_Engrave, rtf_brdr_Inset, rtf_brdr_Outset
};
enum TRVRTFUnderlineType : Byte {
    rtf_rvut_Normal, rtf_rvut_Thick, rtf_rvut_Double, rtf_rvut_Dotted, rtf_rvut_ThickDotted, rtf_rvut_Dashed,
    rtf_rvut_ThickDashed, rtf_rvut_LongDashed, rtf_rvut_ThickLongDashed, rtf_rvut_DashDotted,
    rtf_rvut_ThickDashDotted, rtf_rvut_DashDotDotted, rtf_rvut_ThickDashDotDotted
};
enum TRVRTFSScriptType : Byte { rtf_ss_Normal, rtf_ss_Subscript, rtf_ss_Superscript };
enum TRVRTFFontStyleEx : Byte { rtf_fs_AllCaps, rtf_fs_SmallCaps };
using TRVRTFFontStylesEx = rtl::TSet<TRVRTFFontStyleEx, 2>;
enum TRVRTFParaWidowOrphanControl : Byte { rtf_woc_Default, rtf_woc_On, rtf_woc_Off };
enum TRVRTFTabAlign : Byte { rtf_tab_Left, rtf_tab_Right, rtf_tab_Center, rtf_tab_Decimal };
enum TRVRTFTabLeader : Byte { rtf_tl_None, rtf_tl_Dot, rtf_tl_MiddleDot, rtf_tl_Hyphen, rtf_tl_Underline, rtf_tl_EqualSign };
enum TRVRTFCellMerge : Byte { rtf_cm_None, rtf_cm_First, rtf_cm_Merged };
enum TRVRTFVAlign : Byte { rtf_val_Top, rtf_val_Bottom, rtf_val_Center };
enum TRVRTFCellTextFlow : Byte { rtf_ctf_Normal, rtf_ctf_TopDown, rtf_ctf_BottomUp };
enum TRVRTFSectionBreakType : Byte { rtf_sbk_None, rtf_sbk_Column, rtf_sbk_Even, rtf_sbk_Odd, rtf_sbk_Page };
enum TRVRTFPageNumberType : Byte {
    rtf_pntDefault, rtf_pntDecimal, rtf_pntDecimalDash, rtf_pntLowerAlpha, rtf_pntUpperAlpha, rtf_pntLowerRoman,
    rtf_pntUpperRoman
};
enum TRVRTFSeqType : Byte { rtf_seqDecimal, rtf_seqLowerAlpha, rtf_seqUpperAlpha, rtf_seqLowerRoman, rtf_seqUpperRoman };
enum TRVRTFZoomKind : Byte { rtf_zk_None, rtf_zk_FullPage, rtf_zk_BestFit };
enum TRVRTFStyleSheetType : Byte { rtf_sst_Char, rtf_sst_Par, rtf_sst_Sect, rtf_sst_Table };
enum TRVRTFTableStyleOverrideType : Byte {
    rtf_tsot_Band1Horz, rtf_tsot_Band1Vert, rtf_tsot_Band2Horz, rtf_tsot_Band2Vert, rtf_tsot_FirstCol,
    rtf_tsot_HeadingRow, rtf_tsot_LastCol, rtf_tsot_LastRow, rtf_tsot_neCell, rtf_tsot_nwCell, rtf_tsot_seCell,
    rtf_tsot_swCell, rtf_tsot_WholeTable
};
enum TRVRTFParaListType : Byte {
    rtf_pn_Default, rtf_pn_Decimal, rtf_pn_DecimalLeadingZero, rtf_pn_LowerLetter, rtf_pn_UpperLetter,
    rtf_pn_LowerRoman, rtf_pn_UpperRoman, rtf_pn_Bullet
};
enum TRVRTFMarkerProp : Byte {
    rtfmp_ListType, rtfmp_Alignment, rtfmp_Indent, rtfmp_Space, rtfmp_Start, rtfmp_FontIndex, rtfmp_Size,
    rtfmp_Color, rtfmp_Bold, rtfmp_Italic, rtfmp_Underline, rtfmp_StrikeOut
};
using TRVRTFMarkerProps = rtl::TSet<TRVRTFMarkerProp, 12>;
enum TRVRTFMarkerProp97 : Byte {
    rtfmp_OldStyle, rtfmp_Legal, rtfmp_NoRestart, rtfmp_Text, rtfmp_Numbers, rtfmp_Follow, rtfmp_LeftIndent,
    rtfmp_FirstIndent, rtfmp_TabPos, rtfmp_Graphic
};
using TRVRTFMarkerProps97 = rtl::TSet<TRVRTFMarkerProp97, 10>;
enum TRVRTFLevelFollow97 : Byte { rtf_lf_Tab, rtf_lf_Space, rtf_lf_None };
enum TRVRTFFontFamily : Byte {
    rtf_ff_Default, rtf_ff_Roman, rtf_ff_Swiss, rtf_ff_Modern, rtf_ff_Script, rtf_ff_Decorative, rtf_ff_Symbol,
    rtf_ff_BiDi
};
enum TRVRTFPictureType : Byte {
    rtf_pict_EMF, rtf_pict_PNG, rtf_pict_JPEG, rtf_pict_MacPict, rtf_pict_PmMetafile, rtf_pict_WMF, rtf_pict_DIB,
    rtf_pict_DDB
};
enum TRVRTFPictureAlign : Byte { rtf_pa_Inline, rtf_pa_Left, rtf_pa_Right };
enum TRVRTFObjectType : Byte {
    rtf_obj_Emb, rtf_obj_Link, rtf_obj_AutLink, rtf_obj_Sub, rtf_obj_Pub, rtf_obj_ICEmb, rtf_obj_HTML, rtf_obj_OCX
};
enum TRVRTFFloatPositionKind : Byte { rvrtffpkAlignment, rvrtffpkAbsPosition, rvrtffpkPercentPosition };
enum TRVRTFVerticalAnchor : Byte {
    rvrtfvanLine, rvrtfvanParagraph, rvrtfvanPage, rvrtfvanMainTextArea, rvrtfvanTopMargin, rvrtfvanBottomMargin
};
enum TRVRTFHorizontalAnchor : Byte {
    rvrtfhanCharacter, rvrtfhanPage, rvrtfhanMainTextArea, rvrtfhanLeftMargin, rvrtfhanRightMargin,
    rvrtfhanInnerMargin, rvrtfhanOuterMargin
};
enum TRVRTFFloatVerticalAlignment : Byte { rvrtffpvalTop, rvrtffpvalCenter, rvrtffpvalBottom };
enum TRVRTFFloatHorizontalAlignment : Byte { rvrtffphalLeft, rvrtffphalCenter, rvrtffphalRight };
enum TRVRTFFloatPositionInText : Byte { rvrtfpitAboveText, rvrtfpitBelowText };
enum TRVRTFBoxWidthType : Byte {
    rvrtfbwtAbsolute, rvrtfbwtRelPage, rvrtfbwtRelMainTextArea, rvrtfbwtRelLeftMargin, rvrtfbwtRelRightMargin,
    rvrtfbwtRelInnerMargin, rvrtfbwtRelOuterMargin
};
enum TRVRTFBoxHeightType : Byte {
    rvrtfbhtAbsolute, rvrtfbhtRelPage, rvrtfbhtRelMainTextArea, rvrtfbhtRelTopMargin, rvrtfbhtRelBottomMargin,
    rvrtfbhtAuto
};
enum TRVRTFBoxBorderType : Byte {
    rvrtfbbtNone, rvrtfbbtSingle, rvrtfbbtDouble, rvrtfbbtTriple, rvrtfbbtThickInside, rvrtfbbtThickOutside
};
enum TRVRTFCurrentBorderType : Byte { rtf_bt_Char, rtf_bt_Para, rtf_bt_Row, rtf_bt_Cell, rtf_bt_Other };
enum TRVRTFHeaderFooterType : Byte {
    rtf_hf_MainText, rtf_hf_Header, rtf_hf_Footer, rtf_hf_HeaderL, rtf_hf_FooterL, rtf_hf_HeaderF, rtf_hf_FooterF
};
// Input state of the RTF parser: normal text, binary data after \bin, hexadecimal picture data.
enum TRTFris : Byte { risNorm, risBin, risHex };
// Destination states of the RTF parser (what the current group's text belongs to).
enum TRTFrds : Byte {
    rdsNorm, rdsSkip, rdsFontTable, rdsStyleSheet, rdsColorTable, rdsStyleSheetEntry, rdsPict, rdsShpPict,
    rdsObject, rdsObjData, rdsBmkStart, rdsInfo, rdsAuthor, rdsTitle, rdsDocComm, rdsField, rdsFldInst,
    rdsFldTextFromResult, rdsPN, rdsPNTextAfter, rdsPNTextBefore, rdsPNSecLvl, rdsListTable, rdsList,
    rdsListLevel, rdsListName, rdsListLevelText, rdsListLevelNumbers, rdsLOTable, rdsLO, rdsLOLevel,
    rdsLOListLevel, rdsLOListLevelText, rdsLOListLevelNumbers, rdsUpr, rdsHTMLTag,
    // a drawing shape (\shp), its instance (\shpinst), one of its properties (\sp), the
    // property's name (\sn) and value (\sv), and the value of its picture property ("pib")
    rdsShp, rdsShpInst, rdsShpProp, rdsShpPropName, rdsShpPropValue, rdsShpPib
};

// ---------------------------------------------------------------- accessor helpers

// Declares one plain field of a record's value struct.
#define RVRTF_FIELD(T, Name, Def) T Name = Def;
// Declares the getter Name() and the setter SetName(v) of one value of a record.
#define RVRTF_ACCESSORS(T, Name, Def)                              \
    const T& Name() const { return FV.Name; }                      \
    void Set##Name(const T& Value) { FV.Name = Value; }

// The mix of a background and a pattern colour by Shading (hundredths of a percent; 10000 is the
// pattern colour alone): per blue, green and red byte ((10000 - Shading) * Back + Shading * Fore)
// div 10000, taken modulo 256; the alpha byte is 0xFF.
fmx::TAlphaColor RVMixShadingColor(fmx::TAlphaColor Back, fmx::TAlphaColor Fore, Integer Shading);

// Finds the first entry with a number (font, style, list or override number) in a list that the
// readers only append to: a map from number to first index, built on the first look-up and built
// again when the count or the last entry's number has changed (readers number an entry while it
// is the last). Every hit is checked against the entry itself. Without it a file with many fonts
// or styles and many references to them would be read in quadratic time.
class TRVRTFNumberIndex {
public:
    // GetNumber(i) is the number of entry i of Count entries.
    template <class F>
    Integer Find(Integer Number, Integer Count, const F& GetNumber) {
        if (Count != FCount || (Count > 0 && GetNumber(Count - 1) != FLastNumber)) Rebuild(Count, GetNumber);
        auto it = FMap.find(Number);
        if (it == FMap.end()) return -1;
        if (it->second < Count && GetNumber(it->second) == Number) return it->second;
        // An entry was renumbered behind the map's back: search, and build the map anew next time.
        FCount = -1;
        for (Integer i = 0; i < Count; ++i)
            if (GetNumber(i) == Number) return i;
        return -1;
    }
    void Invalidate() { FCount = -1; }

private:
    template <class F>
    void Rebuild(Integer Count, const F& GetNumber) {
        FMap.clear();
        for (Integer i = 0; i < Count; ++i) FMap.emplace(GetNumber(i), i);
        FCount = Count;
        FLastNumber = Count > 0 ? GetNumber(Count - 1) : 0;
    }
    std::unordered_map<Integer, Integer> FMap;
    Integer FCount = -1;
    Integer FLastNumber = 0;
};

// ---------------------------------------------------------------- borders and tabs

// One side of a border.
class TRVRTFBorderSide : public rtl::TObject {
public:
#define RVRTF_BORDERSIDE_FIELDS(X)                 \
    X(TRVRTFBorderType, BorderType, rtf_brdr_None) \
    X(Integer, WidthEMU, 0)                        \
    X(fmx::TAlphaColor, Color, 0xFF000000u)        \
    X(Integer, SpaceTw, 0)
    RVRTF_BORDERSIDE_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFBorderSide"; }
    void Reset();
    void Assign(const TRVRTFBorderSide* Source);
    // The width of all lines of the border together, by border type.
    Integer GetTotalBorderWidthEMU() const;
    // The room the border takes beside the text: 0 without a border, else the total width in
    // whole twips plus SpaceTw.
    Integer GetAdditionalSpaceTw() const;

private:
    Int64 TotalWidth() const;
    struct TValues { RVRTF_BORDERSIDE_FIELDS(RVRTF_FIELD) } FV;
};

// Four sides, each created on first access and owned by the border.
class TRVRTFParaBorder : public rtl::TObject {
public:
    TRVRTFParaBorder();
    ~TRVRTFParaBorder() override;
    String ClassName() const override { return u"TRVRTFParaBorder"; }
    // The side, created when missing. Side must be one of the four real sides.
    TRVRTFBorderSide* GetSides(TRVRTFSide Side);
    // The side when it exists, else null (never creates it).
    TRVRTFBorderSide* FindSide(TRVRTFSide Side) const;
    // Resets the sides that exist.
    void Reset();
    // Per side: a deep copy when Source has the side, else the side is freed.
    void Assign(const TRVRTFParaBorder* Source);

    std::array<std::unique_ptr<TRVRTFBorderSide>, RVRTFSideCount> FSides;
};

class TRVRTFTab : public rtl::TObject {
public:
#define RVRTF_TAB_FIELDS(X)                  \
    X(Integer, PositionTW, 0)                \
    X(TRVRTFTabAlign, Align, rtf_tab_Left)   \
    X(TRVRTFTabLeader, Leader, rtf_tl_None)  \
    X(bool, IsListTab, false)                \
    X(bool, IsDeletedTab, false)
    RVRTF_TAB_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFTab"; }
    void Assign(const TRVRTFTab* Source);

private:
    struct TValues { RVRTF_TAB_FIELDS(RVRTF_FIELD) } FV;
};

// An owning list of tabs.
class TRVRTFTabList : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFTabList"; }
    TRVRTFTab* Items(Integer Index) const { return static_cast<TRVRTFTab*>(Get(Index)); }
    TRVRTFTab* operator[](Integer Index) const { return Items(Index); }
    // Appends a new tab and returns it.
    TRVRTFTab* AddNew();
    // The first tab at exactly PositionTw; when there is none, a new tab at that position is
    // appended and returned.
    TRVRTFTab* GetTabAt(Integer PositionTw);
    // Removes every tab with IsDeletedTab.
    void RemoveDeletedTabs();
    // The last tab, or null for an empty list.
    TRVRTFTab* GetLastTab() const;
    // Deep copy; a null Source leaves the list empty.
    void Assign(const TRVRTFTabList* Source);
};

// ---------------------------------------------------------------- character properties

class TRVRTFCharProperties : public rtl::TObject {
public:
#define RVRTF_CHARPROPS_FIELDS(X)                          \
    X(bool, Hidden, false)                                 \
    X(bool, IsProtected, false)                            \
    X(TRVRTFBiDiMode, BiDiMode, rtf_bidi_Unspecified)      \
    X(fmx::TAlphaColor, Color, 0xFF000000u)                \
    X(fmx::TAlphaColor, BackColor, 0)                      \
    X(fmx::TAlphaColor, UnderlineColor, 0)                 \
    X(fmx::TAlphaColor, BorderColor, 0)                    \
    X(Integer, FontIndex, 0)                               \
    X(Integer, StyleSheetIndex, -1)                        \
    X(Integer, SizeDoubleNormal, 24)                       \
    X(Integer, SizeDoubleCS, 0)                            \
    X(Integer, CharScaleX, 100)                            \
    X(Integer, VShiftPt, 0)                                \
    X(Integer, CharSpacingTw, 0)                           \
    X(Integer, BorderWidthEMU, 0)                          \
    X(bool, HasHighlight, false)                           \
    X(Integer, BorderSpacingTw, 0)                         \
    X(fmx::TFontStyles, StyleNormal, {})                   \
    X(fmx::TFontStyles, StyleCS, {})                       \
    X(fmx::TFontStyles, StyleCSDefined, {})                \
    X(TRVRTFFontStylesEx, StyleEx, {})                     \
    X(TRVRTFSScriptType, SScriptType, rtf_ss_Normal)       \
    X(Cardinal, Language, 0)                               \
    X(String, FontNameDef, {})                             \
    X(String, FontNameASCII, {})                           \
    X(String, FontNameHANSI, {})                           \
    X(String, FontNameEastAsia, {})                        \
    X(String, FontNameCS, {})                              \
    X(TRVRTFUnderlineType, UnderlineType, rtf_rvut_Normal) \
    X(TRVRTFBorderType, BorderType, rtf_brdr_None)         \
    X(bool, IsCS, false)                                   \
    X(bool, Deleted, false)
    RVRTF_CHARPROPS_FIELDS(RVRTF_ACCESSORS)

    TRVRTFCharProperties();
    String ClassName() const override { return u"TRVRTFCharProperties"; }

    // Every field to its default; Language := DefLanguage, FontIndex := DefFontIndex.
    virtual void Reset(Cardinal DefLanguage, Integer DefFontIndex);
    // Copies every field.
    virtual void Assign(const TRVRTFCharProperties* Source);
    // Hooks for a descendant that takes over control words the parser does not know: the base
    // answers false and does nothing.
    virtual bool CanParseKeyword(const TRVAnsiString& Keyword) const;
    virtual void ParseKeyword(const TRVAnsiString& Keyword, Integer Param, bool fParam);

    // FontNameCS for complex-script or right-to-left text when it is given, else FontNameDef.
    const String& FontName() const;
    // SizeDoubleCS for complex-script text when it is given, else SizeDoubleNormal.
    Integer SizeDouble() const;
    // StyleNormal; for complex-script text the styles given in StyleCSDefined come from StyleCS.
    fmx::TFontStyles Style() const;

    void ChangeFontStyleNormal(fmx::TFontStyle Style, bool On);
    // Also records Style in StyleCSDefined.
    void ChangeFontStyleCS(fmx::TFontStyle Style, bool On);
    void ChangeFontStyleEx(TRVRTFFontStyleEx Style, bool On);

    // Number of fallback characters after a Unicode character (the RTF \uc value).
    Integer FSkipAnsiCount = 1;

private:
    struct TValues { RVRTF_CHARPROPS_FIELDS(RVRTF_FIELD) } FV;
};

// ---------------------------------------------------------------- numbering markers

// A numbering marker: the base of the legacy marker and of list levels.
class TRVRTFCustomMarkerProperties : public rtl::TObject {
public:
#define RVRTF_CUSTOMMARKER_FIELDS(X)                 \
    X(TRVRTFParaListType, ListType, rtf_pn_Default)  \
    X(Integer, FontIndex, -1)                        \
    X(Integer, IndentTw, 0)                          \
    X(Integer, SpaceTw, 0)                           \
    X(Integer, Start, 0)                             \
    X(fmx::TFontStyles, FontStyle, {})               \
    X(fmx::TAlphaColor, Color, 0xFF000000u)          \
    X(TRVRTFAlignment, Alignment, rtf_al_Left)       \
    X(TRVRTFMarkerProps, DefinedProperties, {})      \
    X(Integer, FontSize, 12)
    RVRTF_CUSTOMMARKER_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFCustomMarkerProperties"; }
    virtual void Reset();
    // Every field, FontSize and DefinedProperties included.
    virtual void Assign(const TRVRTFCustomMarkerProperties* Source);
    // DefinedProperties := Source's, then every property in that set is copied from Source.
    virtual void AssignDefinedProperties(const TRVRTFCustomMarkerProperties* Source);
    // Takes colour, font, size, bold, italic and strike-out from the text for every property not
    // defined explicitly (underline never comes from the text).
    void UpdateFrom(const TRVRTFCharProperties* CharProps);
    // Sets or clears one font style bit and adds Prop to DefinedProperties.
    void ChangeFontStyle(fmx::TFontStyle Style, bool On, TRVRTFMarkerProp Prop);

private:
    struct TValues { RVRTF_CUSTOMMARKER_FIELDS(RVRTF_FIELD) } FV;
};

// The legacy paragraph-numbering marker (\pn).
class TRVRTFMarkerProperties : public TRVRTFCustomMarkerProperties {
public:
#define RVRTF_MARKER_FIELDS(X)   \
    X(Integer, Level, 0)         \
    X(bool, Hanging, false)      \
    X(String, TextAfter, {})     \
    X(String, TextBefore, {})
    RVRTF_MARKER_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFMarkerProperties"; }
    void Reset() override;
    void Assign(const TRVRTFCustomMarkerProperties* Source) override;

private:
    struct TValues { RVRTF_MARKER_FIELDS(RVRTF_FIELD) } FV;
};

// ---------------------------------------------------------------- paragraph properties

class TRVRTFParaProperties : public rtl::TObject {
public:
#define RVRTF_PARAPROPS_FIELDS(X)                                          \
    X(Integer, LeftIndentTw, 0)                                            \
    X(Integer, RightIndentTw, 0)                                           \
    X(Integer, FirstIndentTw, 0)                                           \
    X(Integer, MarkerTabTw, -1000)                                         \
    X(Integer, OutlineLevel, 0)                                            \
    X(bool, WordWrap, true)                                                \
    X(Integer, SpaceBeforeTw, 0)                                           \
    X(Integer, SpaceAfterTw, 0)                                            \
    X(TRVRTFAlignment, Alignment, rtf_al_Left)                             \
    X(TRVRTFBiDiMode, BiDiMode, rtf_bidi_Unspecified)                      \
    X(Integer, LineSpacing, 240)                                           \
    X(bool, LineSpacingMulti, true)                                        \
    X(bool, PageBreakBefore, false)                                        \
    X(fmx::TAlphaColor, Color, 0)                                          \
    X(Integer, NestingLevel, 1)                                            \
    X(bool, InTable, false)                                                \
    X(Integer, Shading, 0)                                                 \
    X(fmx::TAlphaColor, ForeColor, 0xFF000000u)                            \
    X(Integer, ListOverrideIndex, -1)                                      \
    X(Integer, StyleSheetIndex, -1)                                        \
    X(Integer, ListLevel, 0)                                               \
    X(bool, KeepLinesTogether, false)                                      \
    X(bool, KeepWithNext, false)                                           \
    X(bool, NoTableEv, false)                                              \
    X(bool, NoResetLev, false)                                             \
    X(TRVRTFParaWidowOrphanControl, WidowOrphanControl, rtf_woc_Default)   \
    X(bool, PageBreakPara, false)                                          \
    X(bool, TabsReady, false)                                              \
    X(bool, ContextualSpacing, false)                                      \
    X(bool, SpaceBeforeAuto, false)                                        \
    X(bool, SpaceAfterAuto, false)
    RVRTF_PARAPROPS_FIELDS(RVRTF_ACCESSORS)

    TRVRTFParaProperties();
    ~TRVRTFParaProperties() override;
    String ClassName() const override { return u"TRVRTFParaProperties"; }

    // Defaults; frees Border, MarkerProps and Tabs; keeps NestingLevel and InTable only while
    // NoResetLev is set; then clears NoTableEv and NoResetLev.
    void Reset();
    // Copies every field; Border, MarkerProps and Tabs are deep-copied when Source has them (tabs:
    // at least one) and freed otherwise.
    void Assign(const TRVRTFParaProperties* Source);
    // Makes the values final before an item is reported: applies pending shading and turns the
    // parser's tab list (with its pending last tab and list tabs) into the real tabs.
    void Finalize();

    // Created on first access.
    TRVRTFParaBorder* Border();
    TRVRTFMarkerProperties* MarkerProps();
    TRVRTFTabList* Tabs();
    bool HasTabs() const;
    bool HasBorder() const;
    bool HasMarker() const { return FMarkerProps != nullptr; }
    // Null when not created (for readers that must not create them).
    TRVRTFParaBorder* FindBorder() const { return FBorder.get(); }
    TRVRTFTabList* FindTabs() const { return FTabs.get(); }

    // Side addressed by the next border word.
    TRVRTFSideEx FCurBorderSide = rtf_side_Left;

private:
    struct TValues { RVRTF_PARAPROPS_FIELDS(RVRTF_FIELD) } FV;
    std::unique_ptr<TRVRTFParaBorder> FBorder;
    std::unique_ptr<TRVRTFMarkerProperties> FMarkerProps;
    std::unique_ptr<TRVRTFTabList> FTabs;
};

// ---------------------------------------------------------------- section and document

// A section's settings; its page size and margins are -1 where the section gives none (the
// document's hold there).
class TRVRTFSectionProperties : public rtl::TObject {
public:
#define RVRTF_SECTPROPS_FIELDS(X)                                  \
    X(Integer, ColumnCount, 1)                                     \
    X(TRVRTFSectionBreakType, SectionBreakType, rtf_sbk_Page)      \
    X(Integer, PageNumberXTw, 720)                                 \
    X(Integer, PageNumberYTw, 720)                                 \
    X(TRVRTFPageNumberType, PageNumberType, rtf_pntDecimal)        \
    X(Integer, HeaderYTw, 720)                                     \
    X(Integer, FooterYTw, 720)                                     \
    X(bool, HasTitlePage, false)                                   \
    X(Integer, PaperWidthTw, -1)                                   \
    X(Integer, PaperHeightTw, -1)                                  \
    X(Integer, LeftMarginTw, -1)                                   \
    X(Integer, RightMarginTw, -1)                                  \
    X(Integer, TopMarginTw, -1)                                    \
    X(Integer, BottomMarginTw, -1)
    RVRTF_SECTPROPS_FIELDS(RVRTF_ACCESSORS)

    static constexpr Integer DefMarkerCount = 11;

    TRVRTFSectionProperties();
    ~TRVRTFSectionProperties() override;
    String ClassName() const override { return u"TRVRTFSectionProperties"; }
    // Defaults; frees the default markers.
    void Reset();
    // Copies everything except HeaderYTw and FooterYTw; the 11 default markers are deep-copied
    // when Source has them, else freed.
    void Assign(const TRVRTFSectionProperties* Source);
    // Creates the 11 default markers when missing.
    void CreateDefMarkerPropsList();
    // Default marker Index (0..8 levels 1..9, 9 body text, 10 bullets); null while the list
    // does not exist.
    TRVRTFMarkerProperties* GetDefMarker(Integer Index) const;

    // The section's default legacy markers, or null.
    std::unique_ptr<TRVList> FDefMarkerPropsList;

private:
    struct TValues { RVRTF_SECTPROPS_FIELDS(RVRTF_FIELD) } FV;
};

class TRVRTFDocProperties : public rtl::TObject {
public:
#define RVRTF_DOCPROPS_FIELDS(X)                           \
    X(Integer, PaperWidthTw, 12240)                        \
    X(Integer, PaperHeightTw, 15840)                       \
    X(Integer, LeftMarginTw, 1800)                         \
    X(Integer, TopMarginTw, 1440)                          \
    X(Integer, RightMarginTw, 1800)                        \
    X(Integer, BottomMarginTw, 1440)                       \
    X(Integer, PageNumberStart, 1)                         \
    X(bool, FacingPages, false)                            \
    X(bool, MirrorMargins, false)                          \
    X(bool, Landscape, false)                              \
    X(Integer, ViewScale, 100)                             \
    X(TRVRTFZoomKind, ZoomKind, rtf_zk_None)               \
    X(bool, FootnotePageRestart, false)                    \
    X(String, Author, {})                                  \
    X(String, Comments, {})                                \
    X(String, Title, {})                                   \
    X(TRVRTFSeqType, FootnoteNumbering, rtf_seqDecimal)    \
    X(TRVRTFSeqType, EndnoteNumbering, rtf_seqLowerRoman)  \
    X(bool, HTMLAutoSpacing, false)
    RVRTF_DOCPROPS_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFDocProperties"; }
    void Reset();
    void Assign(const TRVRTFDocProperties* Source);

private:
    struct TValues { RVRTF_DOCPROPS_FIELDS(RVRTF_FIELD) } FV;
};

// ---------------------------------------------------------------- tables

// One cell of a row definition.
class TRVRTFCellProperties : public rtl::TObject {
public:
#define RVRTF_CELLPROPS_FIELDS(X)                      \
    X(TRVRTFCellMerge, HMerge, rtf_cm_None)            \
    X(TRVRTFCellMerge, VMerge, rtf_cm_None)            \
    X(Integer, BestWidth, 0)                           \
    X(fmx::TAlphaColor, Color, 0)                      \
    X(TRVRTFVAlign, VAlign, rtf_val_Top)               \
    X(Integer, RightBoundaryTw, 0)                     \
    X(fmx::TAlphaColor, ForeColor, 0xFF000000u)        \
    X(TRVRTFCellTextFlow, TextFlow, rtf_ctf_Normal)    \
    X(Integer, Shading, 0)                             \
    X(Integer, ColSpan, 1)                             \
    X(Integer, BestHeightTw, 0)
    RVRTF_CELLPROPS_FIELDS(RVRTF_ACCESSORS)

    TRVRTFCellProperties();
    ~TRVRTFCellProperties() override;
    String ClassName() const override { return u"TRVRTFCellProperties"; }
    // Defaults (InvertWidth untouched); the border is reset.
    void Reset();
    // Every field except InvertWidth; the border deep-copied side by side.
    void Assign(const TRVRTFCellProperties* Source);
    // Applies pending shading (only when Shading is above 0).
    void Finalize();
    TRVRTFParaBorder* Border() const { return FBorder.get(); }

    // The width type is a percentage, so a width given afterwards is stored negated. Never
    // touched by Reset or Assign.
    bool InvertWidth = false;
    // Side addressed by the next border word.
    TRVRTFSide FCurBorderSide = rtf_side_Left;

private:
    struct TValues { RVRTF_CELLPROPS_FIELDS(RVRTF_FIELD) } FV;
    std::unique_ptr<TRVRTFParaBorder> FBorder;
};

// An owning list of cells.
class TRVRTFCellPropsList : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFCellPropsList"; }
    TRVRTFCellProperties* Items(Integer Index) const { return static_cast<TRVRTFCellProperties*>(Get(Index)); }
    TRVRTFCellProperties* operator[](Integer Index) const { return Items(Index); }
    // Appends a new default cell and returns it.
    TRVRTFCellProperties* AddNew();
    // Replaces the contents with deep copies of Source's cells.
    void AssignItems(const TRVRTFCellPropsList* Source);
};

// A row definition.
class TRVRTFRowProperties : public rtl::TObject {
public:
#define RVRTF_ROWPROPS_FIELDS(X)                   \
    X(bool, InvertWidth, false)                    \
    X(bool, Heading, false)                        \
    X(bool, LastRow, false)                        \
    X(bool, AlignmentDefined, false)               \
    X(bool, KeepTogether, false)                   \
    X(bool, ExactHeight, false)                    \
    X(bool, NewCellProps, true)                    \
    X(bool, AutoFit, false)                        \
    X(bool, RightToLeft, false)                    \
    X(Integer, GapHTw, 0)                          \
    X(Integer, LeftTw, 0)                          \
    X(Integer, HeightTw, 0)                        \
    X(Integer, BestWidth, 0)                       \
    X(TRVRTFAlignment, Alignment, rtf_al_Left)     \
    X(fmx::TAlphaColor, Color, 0)                  \
    X(bool, RodoVudaSpecial, false)                \
    X(bool, AssumedLastCell, true)
    RVRTF_ROWPROPS_FIELDS(RVRTF_ACCESSORS)

    TRVRTFRowProperties();
    ~TRVRTFRowProperties() override;
    String ClassName() const override { return u"TRVRTFRowProperties"; }
    // Defaults; resets the border; CellProps afterwards holds one default cell.
    virtual void Reset();
    // Every field except Heading; the cells are replaced by deep copies only with AssignCells.
    virtual void Assign(const TRVRTFRowProperties* Source, bool AssignCells);
    // Drops the assumed pending cell, then finalizes the cells when they were (re)defined.
    void Finalize();
    // The last cell (null for an empty cell list).
    TRVRTFCellProperties* GetLastCellProps() const;
    // Per side; rtf_side_All (not a side) reads as 0 or false and is not written.
    Integer GetPaddingTw(TRVRTFSide Side) const { return Side < RVRTFSideCount ? FPaddingTw[Side] : 0; }
    Integer GetSpacingTw(TRVRTFSide Side) const { return Side < RVRTFSideCount ? FSpacingTw[Side] : 0; }
    void SetSpacingTw(TRVRTFSide Side, Integer Value) {
        if (Side < RVRTFSideCount) FSpacingTw[Side] = Value;
    }
    bool GetUsePadding(TRVRTFSide Side) const { return Side < RVRTFSideCount && FUsePadding[Side]; }
    bool GetUseSpacing(TRVRTFSide Side) const { return Side < RVRTFSideCount && FUseSpacing[Side]; }

    TRVRTFParaBorder* Border() const { return FBorder.get(); }
    TRVRTFCellPropsList* CellProps() const { return FCellProps.get(); }

    // Side addressed by the next row border word.
    TRVRTFSide FCurBorderSide = rtf_side_Left;
    // Default cell padding and spacing per side (twips), and whether each was given in twips.
    std::array<Integer, RVRTFSideCount> FPaddingTw{};
    std::array<Integer, RVRTFSideCount> FSpacingTw{};
    std::array<bool, RVRTFSideCount> FUsePadding{};
    std::array<bool, RVRTFSideCount> FUseSpacing{};

private:
    struct TValues { RVRTF_ROWPROPS_FIELDS(RVRTF_FIELD) } FV;
    std::unique_ptr<TRVRTFParaBorder> FBorder;
    std::unique_ptr<TRVRTFCellPropsList> FCellProps;
};

// One conditional part of a table style: character, paragraph and row records (the row's first
// cell holds the cell-level properties of the part).
class TRVRTFTableStyleItem : public rtl::TCollectionItem {
public:
    TRVRTFTableStyleItem();
    ~TRVRTFTableStyleItem() override;
    String ClassName() const override { return u"TRVRTFTableStyleItem"; }
    // From another table-style item: override type, character, paragraph and row records (with
    // the cells), and Source's first cell into this item's first cell. Any other source goes to
    // the standard assignment (which refuses it).
    void Assign(const rtl::TPersistent* Source) override;
    // Creates the row record; a descendant may create its own kind.
    virtual std::unique_ptr<TRVRTFRowProperties> CreateRowProperties();

    TRVRTFTableStyleOverrideType StyleOverrideType() const { return FStyleOverrideType; }
    void SetStyleOverrideType(TRVRTFTableStyleOverrideType Value) { FStyleOverrideType = Value; }
    TRVRTFCharProperties* CharProperties() const { return FCharProperties.get(); }
    TRVRTFParaProperties* ParaProperties() const { return FParaProperties.get(); }
    TRVRTFRowProperties* RowProperties();

private:
    TRVRTFTableStyleOverrideType FStyleOverrideType = rtf_tsot_Band1Horz;
    std::unique_ptr<TRVRTFCharProperties> FCharProperties;
    std::unique_ptr<TRVRTFParaProperties> FParaProperties;
    std::unique_ptr<TRVRTFRowProperties> FRowProperties;
};

class TRVRTFTableStyleItemsCollection : public rtl::TCollection {
public:
    explicit TRVRTFTableStyleItemsCollection(rtl::TPersistentClass ItemClass);
    TRVRTFTableStyleItemsCollection();
    String ClassName() const override { return u"TRVRTFTableStyleItemsCollection"; }
    TRVRTFTableStyleItem* Items(Integer Index) const { return static_cast<TRVRTFTableStyleItem*>(rtl::TCollection::Items(Index)); }
    // Index of the first item of that type; when absent, -1, or with AllowAdd the index of a
    // newly added item of that type.
    Integer FindItem(TRVRTFTableStyleOverrideType OverrideType, bool AllowAdd);
    TRVRTFTableStyleItem* AddNew(TRVRTFTableStyleOverrideType OverrideType);
    TRVRTFTableStyleItem* FindItemObj(TRVRTFTableStyleOverrideType OverrideType, bool AllowAdd);
};

class TRVRTFTableStyle : public rtl::TCollectionItem {
public:
    TRVRTFTableStyle();
    ~TRVRTFTableStyle() override;
    String ClassName() const override { return u"TRVRTFTableStyle"; }
    // From another table style: the parts, item by item (Name and BasedOnIndex stay).
    void Assign(const rtl::TPersistent* Source) override;
    // Creates the parts collection; a descendant may create its own kind.
    virtual std::unique_ptr<TRVRTFTableStyleItemsCollection> CreateItems();

    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TRVRTFTableStyleItemsCollection* Items();
    Integer BasedOnIndex() const { return FBasedOnIndex; }
    void SetBasedOnIndex(Integer Value) { FBasedOnIndex = Value; }

private:
    String FName;
    std::unique_ptr<TRVRTFTableStyleItemsCollection> FItems;
    Integer FBasedOnIndex = 0;
};

class TRVRTFTableStyleSheet : public rtl::TCollection {
public:
    TRVRTFTableStyleSheet();
    explicit TRVRTFTableStyleSheet(rtl::TPersistentClass ItemClass) : rtl::TCollection(ItemClass) {}
    String ClassName() const override { return u"TRVRTFTableStyleSheet"; }
    TRVRTFTableStyle* Items(Integer Index) const { return static_cast<TRVRTFTableStyle*>(rtl::TCollection::Items(Index)); }
};

// ---------------------------------------------------------------- style sheet

class TRVRTFReaderState;

// One style of the file's style sheet.
class TCustomRVRTFStyleSheetEntry : public rtl::TObject {
public:
#define RVRTF_SSENTRY_FIELDS(X)                        \
    X(bool, Additive, false)                           \
    X(bool, Hidden, false)                             \
    X(TRVRTFStyleSheetType, StyleType, rtf_sst_Char)   \
    X(String, Name, {})                                \
    X(bool, QuickAccess, false)                        \
    X(Integer, BasedOnIndex, -1)                       \
    X(Integer, NextIndex, -1)                          \
    X(Integer, LinkIndex, -1)
    RVRTF_SSENTRY_FIELDS(RVRTF_ACCESSORS)

    TCustomRVRTFStyleSheetEntry();
    ~TCustomRVRTFStyleSheetEntry() override;
    String ClassName() const override { return u"TCustomRVRTFStyleSheetEntry"; }
    virtual void Adjust() = 0;
    // Assigns the state's paragraph and character records into the entry's.
    void AssignFromState(const TRVRTFReaderState* State);
    // The heading level of a name "heading N" (exactly 9 characters, lower case, N 1..6), else 0.
    Integer GetOutlineLevelFromName() const;

    TRVRTFParaProperties* ParaProps() const { return FParaProps.get(); }
    TRVRTFCharProperties* CharProps() const { return FCharProps.get(); }

private:
    struct TValues { RVRTF_SSENTRY_FIELDS(RVRTF_FIELD) } FV;
    std::unique_ptr<TRVRTFParaProperties> FParaProps;
    std::unique_ptr<TRVRTFCharProperties> FCharProps;
};

// The entry of an RTF style sheet: the style number and the numbers of the related styles.
class TRVRTFStyleSheetEntry : public TCustomRVRTFStyleSheetEntry {
public:
    String ClassName() const override { return u"TRVRTFStyleSheetEntry"; }
    // A paragraph style named "heading N" gets outline level N.
    void Adjust() override;
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }

    Integer FBasedOnNumber = -1;
    Integer FNextNumber = -1;
    Integer FLinkNumber = -1;

private:
    Integer FNumber = 0;
};

// An owning list of style entries.
class TCustomRVRTFStyleSheet : public TRVList {
public:
    String ClassName() const override { return u"TCustomRVRTFStyleSheet"; }
    TCustomRVRTFStyleSheetEntry* Items(Integer Index) const { return static_cast<TCustomRVRTFStyleSheetEntry*>(Get(Index)); }
    TCustomRVRTFStyleSheetEntry* operator[](Integer Index) const { return Items(Index); }
    // Adjust on every entry in order.
    void Adjust();
    virtual void CalculateLinks() = 0;
};

class TRVRTFStyleSheet : public TCustomRVRTFStyleSheet {
public:
    String ClassName() const override { return u"TRVRTFStyleSheet"; }
    TRVRTFStyleSheetEntry* Items(Integer Index) const { return static_cast<TRVRTFStyleSheetEntry*>(Get(Index)); }
    TRVRTFStyleSheetEntry* operator[](Integer Index) const { return Items(Index); }
    // Appends an entry with that number, of type rtf_sst_Par.
    TRVRTFStyleSheetEntry* AddEntry(Integer Number);
    // -1 for a negative number; else the index of the first entry with that number, or -1.
    Integer GetEntry(Integer Number) const;
    // As GetEntry through a one-entry cache: a cached index inside the list whose entry has that
    // number is returned at once (even when the list changed since); otherwise the search result,
    // -1 included, is cached and returned.
    Integer GetParaEntry(Integer Number);
    Integer GetCharEntry(Integer Number);
    // Trims every name and resolves LinkIndex, BasedOnIndex and NextIndex from the numbers.
    void CalculateLinks() override;

    void Clear() override;

    Integer FLastParaIndex = 0;
    Integer FLastCharIndex = 0;

private:
    mutable TRVRTFNumberIndex FIndex;
};

// ---------------------------------------------------------------- lists

// One level of a list.
class TRVRTFListLevel97 : public TRVRTFCustomMarkerProperties {
public:
#define RVRTF_LISTLEVEL_FIELDS(X)                   \
    X(TRVRTFMarkerProps97, DefinedProperties97, {}) \
    X(bool, OldStyle, false)                        \
    X(bool, Legal, false)                           \
    X(bool, NoRestart, false)                       \
    X(String, Text, {})                             \
    X(TRVAnsiString, Numbers, {})                   \
    X(TRVRTFLevelFollow97, Follow, rtf_lf_Tab)      \
    X(Integer, TabPosTw, -1000)
    RVRTF_LISTLEVEL_FIELDS(RVRTF_ACCESSORS)

    TRVRTFListLevel97();
    ~TRVRTFListLevel97() override;
    String ClassName() const override { return u"TRVRTFListLevel97"; }
    // Inherited defaults, then this level's (LeftIndentTw, FirstIndentTw and FontName keep their
    // values; Graphic is freed).
    void Reset() override;
    void Assign(const TRVRTFCustomMarkerProperties* Source) override;
    void AssignDefinedProperties(const TRVRTFCustomMarkerProperties* Source) override;
    // True for every list type except bullets.
    bool IsNumbered() const { return ListType() != rtf_pn_Bullet; }

    Integer LeftIndentTw() const { return FLeftIndentTw; }
    void SetLeftIndentTw(Integer Value) { FLeftIndentTw = Value; }
    Integer FirstIndentTw() const { return FFirstIndentTw; }
    void SetFirstIndentTw(Integer Value) { FFirstIndentTw = Value; }
    const String& FontName() const { return FFontName; }
    void SetFontName(const String& Value) { FFontName = Value; }
    // The picture bullet (owned), or null.
    TRVGraphicFM* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TRVGraphicFM> Value);

    bool FFontSizeDefined = false;
    bool FIndentsUpdated = false;

private:
    struct TValues { RVRTF_LISTLEVEL_FIELDS(RVRTF_FIELD) } FV;
    Integer FLeftIndentTw = 0;
    Integer FFirstIndentTw = 0;
    String FFontName;
    std::unique_ptr<TRVGraphicFM> FGraphic;
};

// A list: an owning list of levels.
class TRVRTFList97 : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFList97"; }
    TRVRTFListLevel97* Items(Integer Index) const { return static_cast<TRVRTFListLevel97*>(TRVList::Get(Index)); }
    TRVRTFListLevel97* operator[](Integer Index) const { return Items(Index); }
    // Appends Count new levels.
    void AddNew(Integer Count);
    // True when some level is numbered.
    bool HasNumbering() const;
    // The level at Index. Missing levels below 9 are first made from the last existing level,
    // each 720 twips further indented; raises the list index error when Index does not exist.
    TRVRTFListLevel97* Get(Integer Index);
    // The last level, or null.
    TRVRTFListLevel97* GetLastLevel() const;

    Integer Id() const { return FId; }
    void SetId(Integer Value) { FId = Value; }
    Integer TemplateId() const { return FTemplateId; }
    void SetTemplateId(Integer Value) { FTemplateId = Value; }
    bool Simple() const { return FSimple; }
    void SetSimple(bool Value) { FSimple = Value; }
    const TRVAnsiString& Name() const { return FName; }
    void SetName(const TRVAnsiString& Value) { FName = Value; }

    // The index in the list table of the list whose numbers this one counts on (a DOCX numbering
    // instance that defines levels of its own gets a list of its own but keeps counting with its
    // abstract numbering), or -1.
    Integer FCountsWithList = -1;
    // True when other lists count on with this one.
    bool FCountedWith = false;

private:
    Integer FId = 0;
    Integer FTemplateId = 0;
    bool FSimple = false;
    TRVAnsiString FName;
};

class TRVRTFListTable97 : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFListTable97"; }
    TRVRTFList97* Items(Integer Index) const { return static_cast<TRVRTFList97*>(Get(Index)); }
    TRVRTFList97* operator[](Integer Index) const { return Items(Index); }
    TRVRTFList97* AddNew();
    // Index of the first list with that Id, else -1.
    Integer FindList(Integer Id) const;
    TRVRTFList97* GetLastList() const;
    void Clear() override;

private:
    mutable TRVRTFNumberIndex FIndex;
};

class TRVRTFListOverrideLevel97 : public rtl::TObject {
public:
    TRVRTFListOverrideLevel97();
    ~TRVRTFListOverrideLevel97() override;
    String ClassName() const override { return u"TRVRTFListOverrideLevel97"; }
    bool UseStart() const { return FUseStart; }
    void SetUseStart(bool Value) { FUseStart = Value; }
    bool OverrideFormat() const { return FOverrideFormat; }
    void SetOverrideFormat(bool Value) { FOverrideFormat = Value; }
    Integer Start() const { return FStart; }
    void SetStart(Integer Value) { FStart = Value; }
    // Created on first access.
    TRVRTFListLevel97* ListLevel();
    TRVRTFListLevel97* FindListLevel() const { return FListLevel.get(); }
    bool Used() const { return FUsed; }
    void SetUsed(bool Value) { FUsed = Value; }

private:
    bool FUseStart = false;
    bool FOverrideFormat = false;
    Integer FStart = 1;
    std::unique_ptr<TRVRTFListLevel97> FListLevel;
    bool FUsed = false;
};

class TRVRTFListOverride97 : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFListOverride97"; }
    TRVRTFListOverrideLevel97* Items(Integer Index) const { return static_cast<TRVRTFListOverrideLevel97*>(Get(Index)); }
    TRVRTFListOverrideLevel97* operator[](Integer Index) const { return Items(Index); }
    TRVRTFListOverrideLevel97* AddNew();
    // True when some level has OverrideFormat.
    bool HasFormatOverride() const;
    TRVRTFListOverrideLevel97* GetLastLevel() const;

    Integer ListIndex() const { return FListIndex; }
    void SetListIndex(Integer Value) { FListIndex = Value; }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }
    Integer OverrideCount() const { return FOverrideCount; }
    void SetOverrideCount(Integer Value) { FOverrideCount = Value; }

private:
    Integer FListIndex = 0;
    Integer FNumber = 0;
    Integer FOverrideCount = 0;
};

class TRVRTFListOverrideTable97 : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFListOverrideTable97"; }
    TRVRTFListOverride97* Items(Integer Index) const { return static_cast<TRVRTFListOverride97*>(Get(Index)); }
    TRVRTFListOverride97* operator[](Integer Index) const { return Items(Index); }
    TRVRTFListOverride97* AddNew();
    // Index of the first override with that number, else -1.
    Integer FindListOverride(Integer Number) const;
    TRVRTFListOverride97* GetLastListOverride() const;
    void Clear() override;

private:
    mutable TRVRTFNumberIndex FIndex;
};

// ---------------------------------------------------------------- fonts and colours

class TRVRTFFont : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVRTFFont"; }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }
    const String& Name() const { return FName; }
    void SetName(const String& Value) { FName = Value; }
    TRVRTFFontFamily Family() const { return FFamily; }
    void SetFamily(TRVRTFFontFamily Value) { FFamily = Value; }
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte Value) { FCharset = Value; }

private:
    Integer FNumber = 0;
    String FName;
    TRVRTFFontFamily FFamily = rtf_ff_Default;
    Byte FCharset = 1;
};

class TRVRTFFontList : public TRVList {
public:
    String ClassName() const override { return u"TRVRTFFontList"; }
    TRVRTFFont* Items(Integer Index) const { return static_cast<TRVRTFFont*>(Get(Index)); }
    TRVRTFFont* operator[](Integer Index) const { return Items(Index); }
    // Appends a font with that number (charset 1) and returns it.
    TRVRTFFont* Add(Integer Number);
    // Index of the first font with Number; else of the first with DefaultNumber; else 0.
    Integer GetFontIndex(Integer Number, Integer DefaultNumber) const;
    // Removes from font names the script suffix that their charset implies (" cyr" for 204 ...).
    void RemoveCharsetSuffixes();
    void Clear() override;

private:
    mutable TRVRTFNumberIndex FIndex;
};

// The colour table: ARGB values.
class TRVRTFColorList : public TRVColorList {
public:
    String ClassName() const override { return u"TRVRTFColorList"; }
    // Appends 0xFF000000; returns its index.
    Integer Add();
    using TRVIntegerList::Add;
    // Removes the last entry when there is one.
    void DeleteLast();
    // Replace the red, green or blue byte of the last entry (nothing for an empty list).
    void SetLastRed(Byte Value);
    void SetLastGreen(Byte Value);
    void SetLastBlue(Byte Value);
};

// ---------------------------------------------------------------- pictures, objects, boxes

// A picture being read.
class TRVRTFPicture : public rtl::TObject {
public:
#define RVRTF_PICTURE_FIELDS(X)                       \
    X(TRVRTFPictureType, PicType, rtf_pict_EMF)       \
    X(Integer, PicW, 0)                               \
    X(Integer, PicH, 0)                               \
    X(Integer, PicWGoalTw, 0)                         \
    X(Integer, PicHGoalTw, 0)                         \
    X(Integer, PicScaleX, 100)                        \
    X(Integer, PicScaleY, 100)                        \
    X(Integer, MarginLeftEMU, 0)                      \
    X(Integer, MarginTopEMU, 0)                       \
    X(Integer, MarginRightEMU, 0)                     \
    X(Integer, MarginBottomEMU, 0)                    \
    X(bool, MetafileWithBitmap, false)                \
    X(bool, ShpPict, false)                           \
    X(String, AltText, {})                            \
    X(fmx::TAlphaColor, BackgroundColor, 0)           \
    X(fmx::TAlphaColor, BorderColor, 0xFF000000u)     \
    X(Cardinal, BorderWidthEMU, 0)                    \
    X(TRVRTFPictureAlign, AlignH, rtf_pa_Inline)      \
    X(Integer, SuggestedWidthTw, 0)                   \
    X(Integer, SuggestedHeightTw, 0)
    RVRTF_PICTURE_FIELDS(RVRTF_ACCESSORS)

    TRVRTFPicture();
    ~TRVRTFPicture() override;
    String ClassName() const override { return u"TRVRTFPicture"; }
    // Restores the defaults and empties the data, keeping PicType, PicW, PicH, the goal and
    // suggested sizes, FWBMWidthBytes, MetafileWithBitmap and ShpPict.
    void Reset();

    // The picture bytes (owned).
    TRVMemoryStream* FData() const { return FDataStream.get(); }
    // Device-dependent bitmap geometry.
    Integer FWBMWidthBytes = 0;
    Integer FWBMBitsPixel = 1;
    Integer FWBMPlanes = 1;

private:
    struct TValues { RVRTF_PICTURE_FIELDS(RVRTF_FIELD) } FV;
    std::unique_ptr<TRVMemoryStream> FDataStream;
};

// An embedded object being read.
class TRVRTFObject : public rtl::TObject {
public:
    TRVRTFObject();
    ~TRVRTFObject() override;
    String ClassName() const override { return u"TRVRTFObject"; }
    TRVRTFObjectType ObjType() const { return FObjType; }
    void SetObjType(TRVRTFObjectType Value) { FObjType = Value; }
    TRVMemoryStream* Data() const { return FData.get(); }
    Integer WidthTw() const { return FWidthTw; }
    void SetWidthTw(Integer Value) { FWidthTw = Value; }
    Integer HeightTw() const { return FHeightTw; }
    void SetHeightTw(Integer Value) { FHeightTw = Value; }

private:
    TRVRTFObjectType FObjType = rtf_obj_Emb;
    std::unique_ptr<TRVMemoryStream> FData;
    Integer FWidthTw = 0;
    Integer FHeightTw = 0;
};

// Position of a floating box.
class TRVRTFBoxPosition : public rtl::TPersistent {
public:
#define RVRTF_BOXPOS_FIELDS(X)                                                   \
    X(TRVRTFFloatPositionKind, VerticalPositionKind, rvrtffpkAbsPosition)        \
    X(TRVRTFVerticalAnchor, VerticalAnchor, rvrtfvanLine)                        \
    X(TRVRTFFloatVerticalAlignment, VerticalAlignment, rvrtffpvalTop)            \
    X(TRVRTFFloatPositionKind, HorizontalPositionKind, rvrtffpkAbsPosition)      \
    X(TRVRTFHorizontalAnchor, HorizontalAnchor, rvrtfhanCharacter)               \
    X(Integer, VerticalOffset, 0)                                                \
    X(TRVRTFFloatHorizontalAlignment, HorizontalAlignment, rvrtffphalLeft)       \
    X(TRVRTFFloatPositionInText, PositionInText, rvrtfpitAboveText)              \
    X(bool, RelativeToCell, true)                                                \
    X(Integer, HorizontalOffset, 0)
    RVRTF_BOXPOS_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFBoxPosition"; }
    void Reset();
    // From another box position: every field; other sources are refused.
    void Assign(const rtl::TPersistent* Source) override;

private:
    struct TValues { RVRTF_BOXPOS_FIELDS(RVRTF_FIELD) } FV;
};

// Size and look of a floating box.
class TRVRTFBoxProperties : public rtl::TPersistent {
public:
#define RVRTF_BOXPROPS_FIELDS(X)                            \
    X(Integer, Opacity, 100000)                             \
    X(Integer, Width, 15000)                                \
    X(fmx::TAlphaColor, Color, 0)                           \
    X(TRVRTFBoxHeightType, HeightType, rvrtfbhtAuto)        \
    X(TRVTextLayout, VAlign, tlTop)                         \
    X(Integer, Height, 15000)                               \
    X(TRVRTFBoxWidthType, WidthType, rvrtfbwtAbsolute)      \
    X(TRVRTFBoxBorderType, BorderType, rvrtfbbtNone)        \
    X(fmx::TAlphaColor, BorderColor, 0xFF000000u)           \
    X(Integer, BorderWidthEMU, 0)                           \
    X(Integer, PaddingTopEMU, 0)                            \
    X(Integer, PaddingLeftEMU, 0)                           \
    X(Integer, PaddingRightEMU, 0)                          \
    X(Integer, PaddingBottomEMU, 0)
    RVRTF_BOXPROPS_FIELDS(RVRTF_ACCESSORS)

    String ClassName() const override { return u"TRVRTFBoxProperties"; }
    void Reset();
    // From other box properties: every field; other sources are refused.
    void Assign(const rtl::TPersistent* Source) override;

private:
    struct TValues { RVRTF_BOXPROPS_FIELDS(RVRTF_FIELD) } FV;
};

class TRVRTFTextBox : public rtl::TObject {
public:
    TRVRTFTextBox();
    ~TRVRTFTextBox() override;
    String ClassName() const override { return u"TRVRTFTextBox"; }
    // Resets both parts.
    void Reset();
    TRVRTFBoxProperties* BoxProperties() const { return FBoxProperties.get(); }
    TRVRTFBoxPosition* BoxPosition() const { return FBoxPosition.get(); }

private:
    std::unique_ptr<TRVRTFBoxProperties> FBoxProperties;
    std::unique_ptr<TRVRTFBoxPosition> FBoxPosition;
};

// ---------------------------------------------------------------- parser state

// One state of the RTF parser; the parser keeps a current state and a stack of saved copies.
class TRVRTFReaderState : public rtl::TObject {
public:
    TRVRTFReaderState();
    ~TRVRTFReaderState() override;
    String ClassName() const override { return u"TRVRTFReaderState"; }

    // Every default; CharProps.Reset(0, 0), ParaProps.Reset, SectProps.Reset; the row record,
    // the field character properties and the invalid field picture freed; the field code and
    // the bookmark name emptied. rds and ris are left as they are.
    void Reset();
    // Saves or restores a state at a group boundary. FBmkStartName, FFieldPictureIncluded,
    // FInvalidFieldPicture, DefFontNumber and DefFontIndex are deliberately not copied: they keep
    // their values in the current state across groups, so the parser must restore into the same
    // current object (never swap objects).
    void Assign(const TRVRTFReaderState* Source);

    // The border side that border words change now; null when there is none (character border,
    // other targets, the paragraph side rtf_side_All, or a row without cells).
    TRVRTFBorderSide* GetCurrentBorderSide();
    // Set the value on all four sides of the current target border.
    void SetBorderWidthEMU(Integer Value);
    void SetBorderSpaceTw(Integer Value);
    void SetBorderColor(fmx::TAlphaColor Value);
    // Also gives 6350 EMU (half a point) to every side whose width is still 0, unless Value is
    // rtf_brdr_None.
    void SetBorderType(TRVRTFBorderType Value);
    // Keeps a copy of the character properties in force at a field's first character.
    void SaveFieldTextCharProps();
    void SaveFieldTextCharPropsFrom(const TRVRTFCharProperties* Props);
    // Puts the kept copy back into CharProps and drops it.
    void RestoreFieldTextCharProps();

    Cardinal DefLanguage() const { return FDefLanguage; }
    void SetDefLanguage(Cardinal Value) { FDefLanguage = Value; }
    TRVRTFCharProperties* CharProps() const { return FCharProps.get(); }
    TRVRTFParaProperties* ParaProps() const { return FParaProps.get(); }
    TRVRTFSectionProperties* SectProps() const { return FSectProps.get(); }
    // Created on first access.
    TRVRTFRowProperties* RowProps();
    TRVRTFRowProperties* FindRowProps() const { return FRowProps.get(); }
    const String& FieldCode() const { return FFieldCode; }
    void SetFieldCode(const String& Value) { FFieldCode = Value; }
    bool NoHTMLOutput() const { return FNoHTMLOutput; }
    void SetNoHTMLOutput(bool Value) { FNoHTMLOutput = Value; }

    std::unique_ptr<TRVRTFCharProperties> FFieldTextCharProps;
    bool FInNote = false;
    TRVRTFCurrentBorderType FCurrentBorderType = rtf_bt_Para;
    TRTFrds rds = rdsNorm;
    TRTFris ris = risNorm;
    String FBmkStartName;
    bool FFieldPictureIncluded = false;
    bool FFieldInserted = false;
    bool FFieldNeedCollectText = false;
    std::unique_ptr<TRVGraphicFM> FInvalidFieldPicture;
    Integer DefFontNumber = 0;
    Integer DefFontIndex = -1;
    TRVRTFHeaderFooterType FHFType = rtf_hf_MainText;

private:
    TRVRTFParaBorder* CurrentTargetBorder();
    Cardinal FDefLanguage = 0;
    std::unique_ptr<TRVRTFCharProperties> FCharProps;
    std::unique_ptr<TRVRTFParaProperties> FParaProps;
    std::unique_ptr<TRVRTFSectionProperties> FSectProps;
    std::unique_ptr<TRVRTFRowProperties> FRowProps;
    String FFieldCode;
    bool FNoHTMLOutput = false;
};

// ---------------------------------------------------------------- reader events

enum TRVRTFPosition : Byte { rtf_ts_ContinuePara, rtf_ts_NewLine, rtf_ts_NewPara };
enum TRVRTFFieldResultMode : Byte { rtf_frm_Skip, rtf_frm_Insert, rtf_frm_CollectText };
enum TRVRTFNoteEventType : Byte { rtf_ne_Character, rtf_ne_Start, rtf_ne_EndNote, rtf_ne_End };
enum TRVTextBoxEventType : Byte { rtf_tbe_Start, rtf_tbe_End };
enum TRVRTFProgressStage : Byte { rvprtfprStarting, rvprtfprRunning, rvprtfprEnding };
enum TRVUpdateMarkerPart : Byte {
    rtf_ump_Indents, rtf_ump_FontName, rtf_ump_FontSize, rtf_ump_Color, rtf_ump_Bold, rtf_ump_Italic,
    rtf_ump_Underline, rtf_ump_StrikeOut
};
using TRVUpdateMarkerParts = rtl::TSet<TRVUpdateMarkerPart, 8>;
enum TRVRTFTableEventKind : Byte {
    rvf_tbl_TableStart, rvf_tbl_TableEnd, rvf_tbl_TableForcedEnd, rvf_tbl_TableLastRowEnd, rvf_tbl_RowEnd,
    rvf_tbl_CellEnd
};

class TCustomRVMSWordReader;

// Every event passes the reader first. A reference parameter (the engine's var parameter) is read
// back by the reader after the handler returns.
using TRVRTFNewTextEvent = std::function<void(TCustomRVMSWordReader* Sender, const TRVAnsiString& Text, TRVRTFPosition Position)>;
using TRVRTFNewUnicodeTextEvent = std::function<void(TCustomRVMSWordReader* Sender, const String& Text, TRVRTFPosition Position)>;
using TRVRTFTranslateKeywordEvent = std::function<void(TCustomRVMSWordReader* Sender, const TRVAnsiString& Keyword,
                                                       Integer Param, bool fParam, TRVAnsiString& Text, bool& DoDefault)>;
// The handler owns Graphic from now on (null when the reader could not decode the picture).
using TRVRTFNewPictureEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFPicture* RTFPicture,
                                                 std::unique_ptr<TRVGraphicFM> Graphic, TRVRTFPosition Position,
                                                 const String& FileName, bool& Inserted)>;
using TRVRTFNewObjectEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFObject* RTFObject,
                                                TRVRTFPosition Position, bool& Inserted)>;
using TRVRTFFieldEvent = std::function<void(TCustomRVMSWordReader* Sender, const String& FieldCode, const String& FieldResult,
                                            TRVRTFPosition& Position, bool FistTime, TRVRTFFieldResultMode& ResultMode)>;
using TRVRTFHeaderFooterEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFHeaderFooterType HFType,
                                                   bool Starting, bool& Supported)>;
using TRVRTFAttachmentPositionEvent = std::function<void(TCustomRVMSWordReader* Sender, String& TextToInsert)>;
using TRVRTFNoteEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFNoteEventType What, TRVRTFPosition Position)>;
using TRVRTFNoteTextEvent = std::function<void(TCustomRVMSWordReader* Sender, const String& Text)>;
// The handler may put a picture into Graphic (the reader owns it afterwards) or set Invalid.
using TRVRTFImportPictureEvent = std::function<void(TCustomRVMSWordReader* Sender, const String& Location,
                                                    std::unique_ptr<TRVGraphicFM>& Graphic, bool& Invalid)>;
using TRVBookmarkEvent = std::function<void(TCustomRVMSWordReader* Sender, const String& BookmarkName)>;
using TRVRTFNewSeqEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFPosition Position, const String& SeqName,
                                             TRVRTFSeqType NumberingType, bool Reset, Integer StartFrom)>;
using TRVRTFNewPageNumberEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFPosition Position,
                                                    TRVRTFPageNumberType NumberingType)>;
using TRVRTFProgressEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFProgressStage Stage, Byte PercentDone)>;
using TRVRTFHorizontalLineEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVColor Color, bool ThreeD, Integer WidthEMU)>;
using TRVRTFTableEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVRTFTableEventKind WhatHappens,
                                            bool ForRootTable, bool& Processed)>;
using TRVUpdateMarkerEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVUpdateMarkerParts CanUpdateParts)>;
using TRVRTFTextBoxEvent = std::function<void(TCustomRVMSWordReader* Sender, TRVTextBoxEventType What, TRVRTFPosition Position,
                                              TRVRTFTextBox* TextBoxProperties)>;
using TRVRTFMathObjectEvent = std::function<void(TCustomRVMSWordReader* Sender, rtl::TObject* Item, TRVRTFPosition Position)>;

// ---------------------------------------------------------------- the reader base

// Largest picture file an INCLUDEPICTURE or IMPORT field may load (the picture decoders'
// allocation limit).
inline constexpr Int64 RVMaxIncludePictureFileSize = Int64(512) * 1024 * 1024;

// The common base of the RTF and the DOCX reader.
class TCustomRVMSWordReader : public rtl::TComponent {
public:
    explicit TCustomRVMSWordReader(rtl::TComponent* AOwner = nullptr);
    ~TCustomRVMSWordReader() override;
    String ClassName() const override { return u"TCustomRVMSWordReader"; }

    // Virtual operations in slot order.
    virtual TRVRTFCharProperties* CurCharProps() = 0;
    virtual TRVRTFParaProperties* CurParaProps() = 0;
    virtual TRVRTFRowProperties* CurRowProps() = 0;
    virtual TRVRTFSectionProperties* CurSectProps() = 0;
    virtual std::unique_ptr<TCustomRVRTFStyleSheet> CreateStyleSheet();
    // The field processors, tried in this order by ProcessField; true: the field was handled.
    virtual bool ProcessIncludePictureField(TRVRTFPosition& Position) = 0;
    virtual bool ProcessSymbolField(TRVRTFPosition& Position) = 0;
    virtual bool ProcessSeqField(TRVRTFPosition& Position) = 0;
    virtual bool ProcessPageField(TRVRTFPosition& Position) = 0;
    virtual bool ProcessDocPropertyPagesField(TRVRTFPosition& Position) = 0;
    virtual bool ProcessCustomField(TRVRTFPosition& Position) = 0;
    // Empties the style sheet and both list tables, resets the document properties and clears
    // WidowOrphanControl. Each reader's Clear calls it first.
    virtual void Clear();
    virtual bool ReadFromStream(rtl::TStream* AStream) = 0;
    virtual bool ReadFromFile(const String& AFileName) = 0;
    // True when Marker.Level > 0.
    virtual bool IsMarkerValid(const TRVRTFMarkerProperties* Marker);
    virtual String GetMarkerFontName(const TRVRTFMarkerProperties* Marker) = 0;
    virtual Byte GetMarkerCharset(const TRVRTFMarkerProperties* Marker) = 0;
    // The font of a list level that names none: the font the document's text takes where
    // nothing else is said (empty when the reader has none).
    virtual void GetDefaultMarkerFont(String& FontName, Byte& Charset) {
        FontName.clear();
        Charset = 1;
    }
    // FontName := the record's FontName, Charset := 1.
    virtual void GetFontFromCharProps(const TRVRTFCharProperties* ACharProps, String& FontName, Byte& Charset);
    virtual bool IsCurHypertext() = 0;
    virtual bool GetCurHypertextFieldCode(String& S) = 0;
    virtual bool GetCurMergeFieldCode(String& S) = 0;
    virtual String GetCurFieldCode() = 0;

    // The six field processors in order; stops at the first that handles the field.
    bool ProcessField(TRVRTFPosition& Position);
    void GetCurFont(String& FontName, Byte& Charset);
    // rtf_woc_On: true, rtf_woc_Off: false, else the document-wide WidowOrphanControl.
    bool GetWidowOrphanControl(const TRVRTFParaProperties* ParaProps) const;
    bool GetCurrentWidowOrphanControl();
    // For every list override with a format override, a copy of its list with the overridden
    // levels applied is appended to the list table, and the override is pointed at it.
    void CreateListsFromOverrides();

    // The first argument of a field instruction (quotes removed); switches are passed over.
    static String GetFieldCommandValue(const String& s);
    // The same with its 1-based start and length in s (0 and 0 when there is none); without
    // IgnorePrefixes a switch before the first argument gives an empty result.
    static String GetFieldCommandValueEx(const String& s, Integer& StartIndex, Integer& Len, bool IgnorePrefixes);

    // The picture of an INCLUDEPICTURE or IMPORT field (GetCurFieldCode). Graphic is null when
    // nothing could be loaded; FileName is the location tried. Never raises.
    void GetIncludePicture(std::unique_ptr<TRVGraphicFM>& Graphic, bool& Invalid, String& FileName);
    // SYMBOL field: false when the code is no SYMBOL field or its character code is not a
    // decimal number followed by a space. SizeDouble is -1 without a \s switch.
    bool ParseSymbolField(Integer& CharCode, bool& IsUnicode, Integer& SizeDouble, String& FontName);
    // SEQ field: its name, numbering format, and restart value from "\r".
    bool ParseSeqField(String& SeqName, TRVRTFSeqType& NumberingType, bool& Reset, Integer& StartFrom);
    // PAGE (IsPageNumber true) or NUMPAGES (false) field and its numbering format.
    bool ParsePageField(bool& IsPageNumber, TRVRTFPageNumberType& NumberingType);
    // A DOCPROPERTY field whose first argument is exactly "Pages".
    bool IsDocPropertyPagesField();
    // Fire OnNewSeq, OnNewPageNumber or OnNewPageCount after finalizing CurParaProps, then set
    // Position to rtf_ts_ContinuePara; false when the event is not assigned.
    bool DoNewSeq(TRVRTFPosition& Position, const String& SeqName, TRVRTFSeqType NumberingType, bool Reset, Integer StartFrom);
    bool DoNewPageNumber(TRVRTFPosition& Position, TRVRTFPageNumberType NumberingType);
    bool DoNewPageCount(TRVRTFPosition& Position, TRVRTFPageNumberType NumberingType);

    // Settings and owned tables.
    bool SkipHiddenText() const { return FSkipHiddenText; }
    void SetSkipHiddenText(bool Value) { FSkipHiddenText = Value; }
    const String& BasePath() const { return FBasePath; }
    void SetBasePath(const String& Value) { FBasePath = Value; }
    TCustomRVRTFStyleSheet* StyleSheet() const { return FStyleSheet.get(); }
    TRVRTFListTable97* ListTable() const { return FListTable.get(); }
    TRVRTFListOverrideTable97* ListOverrideTable() const { return FListOverrideTable.get(); }
    TRVRTFDocProperties* DocProps() const { return FDocProps.get(); }
    bool TabAsSeparateChar() const { return FTabAsSeparateChar; }
    void SetTabAsSeparateChar(bool Value) { FTabAsSeparateChar = Value; }
    bool WidowOrphanControl() const { return FWidowOrphanControl; }
    void SetWidowOrphanControl(bool Value) { FWidowOrphanControl = Value; }
    bool EndingCell() const { return FEndingCell; }
    void SetEndingCell(bool Value) { FEndingCell = Value; }
    // What the last read left out (Clear empties it).
    TRVRTFWarnings Warnings() const { return FWarnings; }
    void AddWarning(TRVRTFWarning Warning) { FWarnings.Include(Warning); }

    // Events (see the types above). OnNewText, OnTranslateKeyword and OnAttachmentPosition
    // belong to the RTF reader alone and are declared there.
    rtl::TNotifyEvent OnStyleSheet;
    TRVRTFNewUnicodeTextEvent OnNewUnicodeText;
    TRVRTFNewPictureEvent OnNewPicture;
    TRVRTFNewObjectEvent OnNewObject;
    TRVRTFFieldEvent OnField;
    rtl::TNotifyEvent OnRequiredPageBreak;
    TRVRTFHeaderFooterEvent OnHeaderFooter;
    TRVRTFNoteEvent OnNote;
    TRVRTFNoteTextEvent OnNoteText;
    TRVRTFImportPictureEvent OnImportPicture;
    rtl::TNotifyEvent OnEndParsing;
    TRVBookmarkEvent OnBookmarkStart;
    TRVRTFNewSeqEvent OnNewSeq;
    TRVRTFNewPageNumberEvent OnNewPageNumber;
    TRVRTFNewPageNumberEvent OnNewPageCount;
    TRVRTFProgressEvent OnProgress;
    TRVRTFHorizontalLineEvent OnNewHorizontalLine;
    TRVRTFTableEvent OnTable;
    TRVUpdateMarkerEvent OnUpdateMarker;
    TRVRTFTextBoxEvent OnTextBox;
    TRVRTFMathObjectEvent OnMathObject;
    // An object reference the builder keeps for its own use.
    rtl::TObject* RVData = nullptr;

protected:
    // Replaces the style sheet by a new one from CreateStyleSheet. The constructor can only reach
    // this class's CreateStyleSheet, so a reader that makes its own kind of style sheet calls
    // this in its constructor.
    void RecreateStyleSheet() { FStyleSheet = CreateStyleSheet(); }
    // Loads a picture for GetIncludePicture: OnImportPicture first, then the file itself
    // when AllowFile (regular files only, at most RVMaxIncludePictureFileSize bytes). A picture of
    // 0 x 0 pixels is dropped.
    std::unique_ptr<TRVGraphicFM> LoadIncludedPicture(const String& FileName, bool AllowFile, bool& Invalid);
    // Reports Text through OnNewUnicodeText (nothing without it) with the current character
    // properties and sets Position to rtf_ts_ContinuePara. With Split, the letters of complex
    // scripts (Hebrew, Arabic, Syriac, Thaana, the scripts of India, Thai, Lao, Tibetan,
    // Myanmar, Khmer) are reported apart from the others with IsCS set, so that they take the
    // complex-script font, size and styles; spaces, digits, punctuation and marks go with the
    // letter before them in the paragraph, also across runs (with the first letter after them
    // when none came before), as the programs that write these files show them. AllComplex:
    // the whole text is complex-script. SizeCSDefault: the size of complex-script text that has
    // none of its own (0: the size of the other text).
    void ReportTextByScript(const TRVUnicodeString& Text, TRVRTFPosition& Position, bool AllComplex, bool Split,
        Integer SizeCSDefault);
    // Notes the letters of 8-bit text reported by other means (as letters of other scripts),
    // so that the spaces and punctuation after it do not go with a letter before it.
    void NoteAnsiTextScript(const TRVAnsiString& Text, TRVRTFPosition Position);
    // True when the last letter reported in the current paragraph is of a complex script.
    bool FollowsComplexScript() const { return FLastLetterScript == 2; }

    bool FSkipHiddenText = false;
    String FBasePath;
    std::unique_ptr<TCustomRVRTFStyleSheet> FStyleSheet;
    std::unique_ptr<TRVRTFListTable97> FListTable;
    std::unique_ptr<TRVRTFListOverrideTable97> FListOverrideTable;
    std::unique_ptr<TRVRTFDocProperties> FDocProps;
    bool FTabAsSeparateChar = false;
    bool FWidowOrphanControl = false;
    bool FEndingCell = false;
    TRVRTFWarnings FWarnings;
    // The kind of the last letter reported in the current paragraph (ReportTextByScript): 0
    // none yet, 1 another script, 2 a complex script.
    int FLastLetterScript = 0;
};
