// The reader property records: defaults, Reset and Assign with their exceptions, Finalize, border
// widths, lists, list overrides, the style sheet and the small tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "support/RVTestReaderTrace.h"
#include "foundation/fmxRVGrHandler.h"
#include "document/fmxRVRTFProps.h"

namespace {

// Every value of a record as "Name=value", in declared order (colours in hex, sets as masks).
template <class T>
std::string V(const T& v, const char* name) {
    // The order of the branches matters. A bool and a uint32_t are integral types as well, so they
    // must be caught before the general integral branch to get their own form.
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "1" : "0";
    } else if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<int>(v));
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        // Colours share the type uint32_t with plain numbers, so the name of the value decides: a
        // name containing Color is printed as eight hex digits, and others, such as Language, in
        // decimal.
        if (!std::strstr(name, "Color")) return std::to_string(v);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08X", v);
        return buf;
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(v);
    } else if constexpr (std::is_same_v<T, String>) {
        return TRVTestReaderTrace::Quote(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return TRVTestReaderTrace::QuoteBytes(v);
    } else {
        // What is left must be a set type with ToMask. A new kind of value in a field list fails
        // to compile here until it gets a branch of its own.
        return std::to_string(v.ToMask());
    }
}
// Applied by the field-list macros to each entry in turn. It reads the value through the getter
// called Name and needs a pointer p and a string out in the function around it. Def is not used,
// so the expected texts below state the defaults on their own and catch a default that is changed
// in the list.
#define DUMP_FIELD(T, Name, Def)  \
    if (!out.empty()) out += ' '; \
    out += #Name "=" + V<T>(p->Name(), #Name);

// This and the functions below differ only in the list they expand. The names p and out are fixed
// by DUMP_FIELD and cannot be changed here alone.
template <class P>
std::string DumpChar(const P* p) { std::string out; RVRTF_CHARPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpPara(const P* p) { std::string out; RVRTF_PARAPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpSect(const P* p) { std::string out; RVRTF_SECTPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpDoc(const P* p) { std::string out; RVRTF_DOCPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpCell(const P* p) { std::string out; RVRTF_CELLPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpRow(const P* p) { std::string out; RVRTF_ROWPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpSide(const P* p) { std::string out; RVRTF_BORDERSIDE_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpTab(const P* p) { std::string out; RVRTF_TAB_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpMarker(const P* p) {
    // A marker is made of two lists, the part it shares with list levels first and its own after
    // it. The expected texts follow this order, as they do in DumpLevel.
    std::string out;
    RVRTF_CUSTOMMARKER_FIELDS(DUMP_FIELD)
    RVRTF_MARKER_FIELDS(DUMP_FIELD)
    return out;
}
template <class P>
std::string DumpLevel(const P* p) {
    std::string out;
    RVRTF_CUSTOMMARKER_FIELDS(DUMP_FIELD)
    RVRTF_LISTLEVEL_FIELDS(DUMP_FIELD)
    return out;
}
template <class P>
std::string DumpPicture(const P* p) { std::string out; RVRTF_PICTURE_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpBoxPos(const P* p) { std::string out; RVRTF_BOXPOS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpBoxProps(const P* p) { std::string out; RVRTF_BOXPROPS_FIELDS(DUMP_FIELD) return out; }
template <class P>
std::string DumpEntry(const P* p) { std::string out; RVRTF_SSENTRY_FIELDS(DUMP_FIELD) return out; }

// A small picture for the list-level graphic copies.
std::unique_ptr<TRVGraphicFM> TinyPicture() {
    // Gives a new picture on each call and passes on its ownership, so two records filled from
    // here do not share one.
    return RVGetGraphicHandler()->LoadFromFile(rtl::S(RV_TEST_DATA_DIR "/pictures/tiny.png"));
}

}  // namespace

// ---------------------------------------------------------------- defaults

// Each expected text is the record's field list with the defaults the records are documented
// with; one assertion per record.
TEST(ReaderRecordDefaults, FreshRecords) {
    // The dumps cover the values in the field lists. Members outside the lists, such as
    // FSkipAnsiCount, are checked one by one after each dump. A size of 24 here counts half points
    // and matches the font size of 12 in a marker.
    TRVRTFCharProperties ch;
    EXPECT_EQ(DumpChar(&ch),
              "Hidden=0 IsProtected=0 BiDiMode=0 Color=FF000000 BackColor=00000000 UnderlineColor=00000000 "
              "BorderColor=00000000 FontIndex=0 StyleSheetIndex=-1 SizeDoubleNormal=24 SizeDoubleCS=0 CharScaleX=100 "
              "VShiftPt=0 CharSpacingTw=0 BorderWidthEMU=0 HasHighlight=0 BorderSpacingTw=0 StyleNormal=0 StyleCS=0 "
              "StyleCSDefined=0 StyleEx=0 SScriptType=0 Language=0 FontNameDef=\"\" FontNameASCII=\"\" "
              "FontNameHANSI=\"\" FontNameEastAsia=\"\" FontNameCS=\"\" UnderlineType=0 BorderType=0 IsCS=0 "
              "Deleted=0");
    EXPECT_EQ(ch.FSkipAnsiCount, 1);

    TRVRTFParaProperties para;
    EXPECT_EQ(DumpPara(&para),
              "LeftIndentTw=0 RightIndentTw=0 FirstIndentTw=0 MarkerTabTw=-1000 OutlineLevel=0 WordWrap=1 "
              "SpaceBeforeTw=0 SpaceAfterTw=0 Alignment=0 BiDiMode=0 LineSpacing=240 LineSpacingMulti=1 "
              "PageBreakBefore=0 Color=00000000 NestingLevel=1 InTable=0 Shading=0 ForeColor=FF000000 "
              "ListOverrideIndex=-1 StyleSheetIndex=-1 ListLevel=0 KeepLinesTogether=0 KeepWithNext=0 NoTableEv=0 "
              "NoResetLev=0 WidowOrphanControl=0 PageBreakPara=0 TabsReady=0 ContextualSpacing=0 SpaceBeforeAuto=0 "
              "SpaceAfterAuto=0");
    EXPECT_EQ(para.FCurBorderSide, rtf_side_Left);
    EXPECT_FALSE(para.HasTabs());
    EXPECT_FALSE(para.HasBorder());
    EXPECT_FALSE(para.HasMarker());

    TRVRTFSectionProperties sect;
    EXPECT_EQ(DumpSect(&sect),
              "ColumnCount=1 SectionBreakType=4 PageNumberXTw=720 PageNumberYTw=720 PageNumberType=1 HeaderYTw=720 "
              "FooterYTw=720 HasTitlePage=0 PaperWidthTw=-1 PaperHeightTw=-1 LeftMarginTw=-1 RightMarginTw=-1 "
              "TopMarginTw=-1 BottomMarginTw=-1");
    // The default markers are made on request by CreateDefMarkerPropsList, so a fresh section has
    // none.
    EXPECT_EQ(sect.FDefMarkerPropsList, nullptr);

    TRVRTFDocProperties doc;
    EXPECT_EQ(DumpDoc(&doc),
              "PaperWidthTw=12240 PaperHeightTw=15840 LeftMarginTw=1800 TopMarginTw=1440 RightMarginTw=1800 "
              "BottomMarginTw=1440 PageNumberStart=1 FacingPages=0 MirrorMargins=0 Landscape=0 ViewScale=100 "
              "ZoomKind=0 FootnotePageRestart=0 Author=\"\" Comments=\"\" Title=\"\" FootnoteNumbering=0 "
              "EndnoteNumbering=3 HTMLAutoSpacing=0");

    TRVRTFCellProperties cell;
    EXPECT_EQ(DumpCell(&cell),
              "HMerge=0 VMerge=0 BestWidth=0 Color=00000000 VAlign=0 RightBoundaryTw=0 ForeColor=FF000000 "
              "TextFlow=0 Shading=0 ColSpan=1 BestHeightTw=0");
    EXPECT_FALSE(cell.InvertWidth);
    EXPECT_NE(cell.Border(), nullptr);

    TRVRTFRowProperties row;
    EXPECT_EQ(DumpRow(&row),
              "InvertWidth=0 Heading=0 LastRow=0 AlignmentDefined=0 KeepTogether=0 ExactHeight=0 NewCellProps=1 "
              "AutoFit=0 RightToLeft=0 GapHTw=0 LeftTw=0 HeightTw=0 BestWidth=0 Alignment=0 Color=00000000 RodoVudaSpecial=0 "
              "AssumedLastCell=1");
    // A fresh row already holds one cell. It is the assumed last cell of the flag above, which
    // Finalize removes if nothing replaces it.
    EXPECT_EQ(row.CellProps()->Count(), 1);
    row.SetSpacingTw(rtf_side_All, 5);  // not a side: ignored
    EXPECT_EQ(row.GetSpacingTw(rtf_side_All), 0);
    EXPECT_FALSE(row.GetUsePadding(rtf_side_All));
    for (int s = 0; s < RVRTFSideCount; ++s) {
        EXPECT_EQ(row.GetPaddingTw(TRVRTFSide(s)), 0);
        EXPECT_EQ(row.GetSpacingTw(TRVRTFSide(s)), 0);
        EXPECT_FALSE(row.GetUsePadding(TRVRTFSide(s)));
        EXPECT_FALSE(row.GetUseSpacing(TRVRTFSide(s)));
    }

    TRVRTFBorderSide side;
    EXPECT_EQ(DumpSide(&side), "BorderType=0 WidthEMU=0 Color=FF000000 SpaceTw=0");
    TRVRTFTab tab;
    EXPECT_EQ(DumpTab(&tab), "PositionTW=0 Align=0 Leader=0 IsListTab=0 IsDeletedTab=0");

    TRVRTFMarkerProperties marker;
    EXPECT_EQ(DumpMarker(&marker),
              "ListType=0 FontIndex=-1 IndentTw=0 SpaceTw=0 Start=0 FontStyle=0 Color=FF000000 Alignment=0 "
              "DefinedProperties=0 FontSize=12 Level=0 Hanging=0 TextAfter=\"\" TextBefore=\"\"");
    TRVRTFListLevel97 level;
    EXPECT_EQ(DumpLevel(&level),
              "ListType=0 FontIndex=-1 IndentTw=0 SpaceTw=0 Start=0 FontStyle=0 Color=FF000000 Alignment=0 "
              "DefinedProperties=0 FontSize=12 DefinedProperties97=0 OldStyle=0 Legal=0 NoRestart=0 Text=\"\" "
              "Numbers=\"\" Follow=0 TabPosTw=-1000");
    // The two indents are not among the dumped fields and need their own checks. The same holds
    // for the graphic and the two flags below.
    EXPECT_EQ(level.LeftIndentTw(), 0);
    EXPECT_EQ(level.FirstIndentTw(), 0);
    EXPECT_EQ(level.Graphic(), nullptr);
    EXPECT_FALSE(level.FFontSizeDefined || level.FIndentsUpdated);

    TRVRTFListOverrideLevel97 ol;
    EXPECT_FALSE(ol.UseStart() || ol.OverrideFormat() || ol.Used());
    // The start of an override level begins at 1, unlike that of a list level, which begins at 0.
    EXPECT_EQ(ol.Start(), 1);

    TRVRTFPicture pict;
    EXPECT_EQ(DumpPicture(&pict),
              "PicType=0 PicW=0 PicH=0 PicWGoalTw=0 PicHGoalTw=0 PicScaleX=100 PicScaleY=100 MarginLeftEMU=0 "
              "MarginTopEMU=0 MarginRightEMU=0 MarginBottomEMU=0 MetafileWithBitmap=0 ShpPict=0 AltText=\"\" "
              "BackgroundColor=00000000 BorderColor=FF000000 BorderWidthEMU=0 AlignH=0 SuggestedWidthTw=0 "
              "SuggestedHeightTw=0");
    EXPECT_EQ(pict.FWBMWidthBytes, 0);
    // Bits per pixel and planes begin at 1 rather than 0, and Reset of a picture brings them back
    // to 1.
    EXPECT_EQ(pict.FWBMBitsPixel, 1);
    EXPECT_EQ(pict.FWBMPlanes, 1);

    TRVRTFBoxPosition pos;
    EXPECT_EQ(DumpBoxPos(&pos),
              "VerticalPositionKind=1 VerticalAnchor=0 VerticalAlignment=0 HorizontalPositionKind=1 "
              "HorizontalAnchor=0 VerticalOffset=0 HorizontalAlignment=0 PositionInText=0 RelativeToCell=1 "
              "HorizontalOffset=0");
    TRVRTFBoxProperties box;
    EXPECT_EQ(DumpBoxProps(&box),
              "Opacity=100000 Width=15000 Color=00000000 HeightType=5 VAlign=0 Height=15000 WidthType=0 "
              "BorderType=0 BorderColor=FF000000 BorderWidthEMU=0 PaddingTopEMU=0 PaddingLeftEMU=0 "
              "PaddingRightEMU=0 PaddingBottomEMU=0");

    TRVRTFStyleSheetEntry entry;
    EXPECT_EQ(DumpEntry(&entry),
              "Additive=0 Hidden=0 StyleType=0 Name=\"\" QuickAccess=0 BasedOnIndex=-1 NextIndex=-1 LinkIndex=-1");
    EXPECT_EQ(entry.Number(), 0);
    // The three link numbers begin at -1, which stands for no link. The number of the entry itself
    // begins at 0, so 0 cannot be used to mean "none" in a link.
    EXPECT_EQ(entry.FBasedOnNumber, -1);
    EXPECT_EQ(entry.FNextNumber, -1);
    EXPECT_EQ(entry.FLinkNumber, -1);

    TRVRTFFont font;
    EXPECT_EQ(font.Family(), rtf_ff_Default);
    EXPECT_EQ(font.Charset(), 1);

    TRVRTFReaderState state;
    EXPECT_EQ(state.DefLanguage(), 0u);
    EXPECT_FALSE(state.FInNote);
    EXPECT_EQ(state.FCurrentBorderType, rtf_bt_Para);
    EXPECT_EQ(state.rds, rdsNorm);
    EXPECT_EQ(state.ris, risNorm);
    EXPECT_EQ(state.DefFontNumber, 0);
    EXPECT_EQ(state.DefFontIndex, -1);
    EXPECT_EQ(state.FHFType, rtf_hf_MainText);
    EXPECT_FALSE(state.NoHTMLOutput());
    // The row record is made by the first call of RowProps(), and FindRowProps() just looks. Using
    // the Find form here keeps the check from creating what it asks about.
    EXPECT_EQ(state.FindRowProps(), nullptr);
    EXPECT_EQ(state.FFieldTextCharProps, nullptr);
}

// Several enumerations are copied by position into the style sheet's enumerations; their
// ordinals must stay where they are declared.
TEST(ReaderRecordDefaults, EnumerationOrdinals) {
    // For most of these types the last enumerator is checked, since adding or removing one
    // anywhere before it moves its ordinal.
    EXPECT_EQ(rtf_al_Distribute, 4);
    EXPECT_EQ(rtf_brdr_Outset, 27);
    EXPECT_EQ(rtf_rvut_ThickDashDotDotted, 12);
    EXPECT_EQ(rtf_pntUpperRoman, 6);
    EXPECT_EQ(rtf_seqUpperRoman, 4);
    EXPECT_EQ(rtf_tsot_WholeTable, 12);
    EXPECT_EQ(rtf_pn_Bullet, 7);
    EXPECT_EQ(rtfmp_StrikeOut, 11);
    EXPECT_EQ(rtfmp_Graphic, 9);
    EXPECT_EQ(rtf_hf_FooterF, 6);
    EXPECT_EQ(rdsHTMLTag, 35);
    EXPECT_EQ(rvrtfbhtAuto, 5);
    EXPECT_EQ(rvf_tbl_CellEnd, 5);
    EXPECT_EQ(rtf_ump_StrikeOut, 7);
    EXPECT_EQ(sizeof(TRVRTFBorderType), 1u);
}

// ---------------------------------------------------------------- derived character values

TEST(ReaderCharProps, DerivedFontSizeAndStyle) {
    // The font name for complex script is used when IsCS is set or the text runs right to left,
    // provided that it is not empty. The size for complex script needs IsCS itself and a value
    // above 0. The fourth row shows the difference: right to left without IsCS takes the name CS
    // but keeps the size 24.
    struct Case {
        bool IsCS;
        TRVRTFBiDiMode BiDi;
        const char16_t* NameCS;
        Integer SizeCS;
        const char16_t* WantName;
        Integer WantSize;
    } cases[] = {
        {false, rtf_bidi_Unspecified, u"CS", 30, u"Def", 24},
        {true, rtf_bidi_Unspecified, u"CS", 30, u"CS", 30},
        {true, rtf_bidi_Unspecified, u"", 0, u"Def", 24},
        {false, rtf_bidi_RTL, u"CS", 30, u"CS", 24},
        {false, rtf_bidi_RTL, u"", 30, u"Def", 24},
        {true, rtf_bidi_LTR, u"CS", -2, u"CS", 24},
    };
    for (const Case& c : cases) {
        TRVRTFCharProperties p;
        p.SetFontNameDef(u"Def");
        p.SetFontNameCS(c.NameCS);
        p.SetIsCS(c.IsCS);
        p.SetBiDiMode(c.BiDi);
        p.SetSizeDoubleCS(c.SizeCS);
        EXPECT_EQ(p.FontName(), c.WantName);
        EXPECT_EQ(p.SizeDouble(), c.WantSize);
    }

    // Complex script styles lie over the normal ones: a style defined for complex script wins,
    // whether on or off, and one that is not defined comes from the normal set.
    TRVRTFCharProperties p;
    p.ChangeFontStyleNormal(fmx::fsBold, true);
    p.ChangeFontStyleNormal(fmx::fsItalic, true);
    p.ChangeFontStyleCS(fmx::fsBold, false);      // defined: cleared for complex script
    p.ChangeFontStyleCS(fmx::fsUnderline, true);  // defined: set for complex script
    EXPECT_EQ(p.Style(), (fmx::TFontStyles{fmx::fsBold, fmx::fsItalic}));
    p.SetIsCS(true);
    // Bold is on in the normal set but defined as off, italic is not defined and comes through,
    // and underline is defined as on. That leaves italic and underline.
    EXPECT_EQ(p.Style(), (fmx::TFontStyles{fmx::fsItalic, fmx::fsUnderline}));
    EXPECT_EQ(p.StyleCSDefined(), (fmx::TFontStyles{fmx::fsBold, fmx::fsUnderline}));
    p.ChangeFontStyleEx(rtf_fs_AllCaps, true);
    EXPECT_TRUE(p.StyleEx().Contains(rtf_fs_AllCaps));
    p.ChangeFontStyleEx(rtf_fs_AllCaps, false);
    EXPECT_TRUE(p.StyleEx().Empty());
    EXPECT_FALSE(p.CanParseKeyword("b"));
}

// ---------------------------------------------------------------- Reset and Assign

TEST(ReaderRecordReset, CharResetTakesLanguageAndFont) {
    TRVRTFCharProperties p;
    p.SetColor(0xFFFF0000u);
    p.SetFontNameDef(u"Arial");
    p.FSkipAnsiCount = 2;
    // Language and font index are the two values that Reset does not take from fixed defaults; the
    // caller hands in those of the document.
    p.Reset(1049, 7);
    EXPECT_EQ(p.Language(), 1049u);
    EXPECT_EQ(p.FontIndex(), 7);
    EXPECT_EQ(p.Color(), 0xFF000000u);
    EXPECT_EQ(p.FontNameDef(), u"");
    EXPECT_EQ(p.FSkipAnsiCount, 1);
}

TEST(ReaderRecordReset, ParaResetKeepsLevelOnlyWithNoResetLev) {
    // NoResetLev protects the nesting level and InTable for a single Reset. The flag itself is
    // cleared in both rounds, so it must be set again before the next Reset if the level is to
    // survive that one too.
    for (bool noResetLev : {false, true}) {
        TRVRTFParaProperties p;
        p.SetNestingLevel(3);
        p.SetInTable(true);
        p.SetNoTableEv(true);
        p.SetNoResetLev(noResetLev);
        p.SetLeftIndentTw(500);
        p.Border()->GetSides(rtf_side_Top)->SetBorderType(rtf_brdr_Dot);
        p.MarkerProps()->SetLevel(2);
        p.Tabs()->AddNew();
        p.Reset();
        EXPECT_EQ(p.NestingLevel(), noResetLev ? 3 : 1);
        EXPECT_EQ(p.InTable(), noResetLev);
        EXPECT_FALSE(p.NoTableEv());
        EXPECT_FALSE(p.NoResetLev());
        EXPECT_EQ(p.LeftIndentTw(), 0);
        // Border(), MarkerProps() and Tabs() create the part when it is missing, so a check for
        // its absence has to use the Find or Has form.
        EXPECT_EQ(p.FindBorder(), nullptr);
        EXPECT_FALSE(p.HasMarker());
        EXPECT_EQ(p.FindTabs(), nullptr);
    }
}

TEST(ReaderRecordAssign, ParaAssignDeepCopiesOrFreesParts) {
    TRVRTFParaProperties src;
    src.SetAlignment(rtf_al_Center);
    src.Border()->GetSides(rtf_side_Bottom)->SetBorderType(rtf_brdr_Double);
    src.MarkerProps()->SetTextBefore(u"(");
    src.Tabs()->AddNew()->SetPositionTW(720);
    src.FCurBorderSide = rtf_side_Right;

    TRVRTFParaProperties dst;
    dst.Assign(&src);
    EXPECT_EQ(dst.Alignment(), rtf_al_Center);
    EXPECT_EQ(dst.FCurBorderSide, rtf_side_Right);
    ASSERT_TRUE(dst.HasBorder());
    // Each paragraph owns its parts. With a shared pointer, a change to one paragraph would show
    // in the other, and the part would have two owners.
    EXPECT_NE(dst.FindBorder(), src.FindBorder());
    EXPECT_EQ(dst.FindBorder()->FindSide(rtf_side_Bottom)->BorderType(), rtf_brdr_Double);
    // The copy has just the sides that the source has; a side never asked for in the source is
    // still missing here.
    EXPECT_EQ(dst.FindBorder()->FindSide(rtf_side_Left), nullptr);
    EXPECT_EQ(dst.MarkerProps()->TextBefore(), u"(");
    ASSERT_TRUE(dst.HasTabs());
    // Moving the tab in the source after the copy shows that the tab objects were copied too, and
    // not only the list that holds them.
    src.Tabs()->Items(0)->SetPositionTW(1440);
    EXPECT_EQ(dst.Tabs()->Items(0)->PositionTW(), 720);

    // A source without parts (or with an empty tab list) frees the copies.
    TRVRTFParaProperties bare;
    // The call is made for its effect of creating the list. Assign treats an empty list like a
    // missing one, so the copy ends with no list at all.
    bare.Tabs();  // created but empty
    dst.Assign(&bare);
    EXPECT_EQ(dst.FindBorder(), nullptr);
    EXPECT_FALSE(dst.HasMarker());
    EXPECT_EQ(dst.FindTabs(), nullptr);
}

TEST(ReaderRecordAssign, Exceptions) {
    // Section: HeaderYTw and FooterYTw stay; everything else, default markers included, moves.
    TRVRTFSectionProperties s1, s2;
    s1.SetHeaderYTw(100);
    s1.SetFooterYTw(200);
    s1.SetColumnCount(3);
    s1.SetPageNumberType(rtf_pntUpperRoman);
    s1.SetSectionBreakType(rtf_sbk_Odd);
    s1.SetHasTitlePage(true);
    s1.SetPageNumberXTw(11);
    s1.SetPageNumberYTw(12);
    // Creates the whole list at once, with 11 entries. Index 10, used below, is therefore the last
    // one.
    s1.CreateDefMarkerPropsList();
    s1.GetDefMarker(10)->SetTextAfter(u")");
    s2.Assign(&s1);
    EXPECT_EQ(s2.HeaderYTw(), 720);
    EXPECT_EQ(s2.FooterYTw(), 720);
    EXPECT_EQ(s2.ColumnCount(), 3);
    EXPECT_EQ(s2.PageNumberType(), rtf_pntUpperRoman);
    EXPECT_EQ(s2.SectionBreakType(), rtf_sbk_Odd);
    EXPECT_TRUE(s2.HasTitlePage());
    EXPECT_EQ(s2.PageNumberXTw(), 11);
    EXPECT_EQ(s2.PageNumberYTw(), 12);
    ASSERT_NE(s2.GetDefMarker(10), nullptr);
    EXPECT_NE(s2.GetDefMarker(10), s1.GetDefMarker(10));
    EXPECT_EQ(s2.GetDefMarker(10)->TextAfter(), u")");
    EXPECT_EQ(s2.FDefMarkerPropsList->Count(), 11);
    TRVRTFSectionProperties plain;
    s2.Assign(&plain);
    EXPECT_EQ(s2.FDefMarkerPropsList, nullptr);
    s1.Reset();
    // Reset drops the default markers altogether, so GetDefMarker has nothing to draw from until
    // the list is created again.
    EXPECT_EQ(s1.FDefMarkerPropsList, nullptr);
    EXPECT_EQ(s1.HeaderYTw(), 720);

    // Row: Heading stays; cells move only with AssignCells.
    TRVRTFRowProperties r1, r2;
    r1.SetHeading(true);
    r1.SetLeftTw(-108);
    r1.SetSpacingTw(rtf_side_Top, 30);
    r1.FPaddingTw[rtf_side_Left] = 40;
    r1.FUsePadding[rtf_side_Left] = true;
    r1.CellProps()->AddNew()->SetRightBoundaryTw(5000);
    r1.Border()->GetSides(rtf_side_Left)->SetWidthEMU(9);
    // With false, the values, the padding and the border are copied but the cells are not: r1 has
    // two cells by now and r2 keeps its own single one.
    r2.Assign(&r1, false);
    EXPECT_FALSE(r2.Heading());
    EXPECT_EQ(r2.LeftTw(), -108);
    EXPECT_EQ(r2.GetSpacingTw(rtf_side_Top), 30);
    EXPECT_EQ(r2.GetPaddingTw(rtf_side_Left), 40);
    EXPECT_TRUE(r2.GetUsePadding(rtf_side_Left));
    EXPECT_EQ(r2.Border()->FindSide(rtf_side_Left)->WidthEMU(), 9);
    EXPECT_EQ(r2.CellProps()->Count(), 1);
    // Set to true before the next Assign from a row where it is false. The flag must stay true,
    // which shows that Assign leaves Heading alone and does not clear it.
    r2.SetHeading(true);
    TRVRTFRowProperties r0;
    r0.Assign(&r1, true);
    EXPECT_FALSE(r0.Heading());
    // The cell that r1 had from the start and the added one. Copying replaces the cell that r0
    // began with; adding to it would give three.
    ASSERT_EQ(r0.CellProps()->Count(), 2);
    EXPECT_EQ(r0.CellProps()->Items(1)->RightBoundaryTw(), 5000);
    EXPECT_NE(r0.CellProps()->Items(1), r1.CellProps()->Items(1));
    r2.Assign(&r0, true);
    EXPECT_TRUE(r2.Heading());

    // Cell: InvertWidth is touched by neither Assign nor Reset.
    TRVRTFCellProperties c1, c2;
    c1.InvertWidth = true;
    c1.SetBestWidth(-2500);
    c1.Border()->GetSides(rtf_side_Top)->SetBorderType(rtf_brdr_Dash);
    c2.Assign(&c1);
    EXPECT_FALSE(c2.InvertWidth);
    EXPECT_EQ(c2.BestWidth(), -2500);
    EXPECT_EQ(c2.Border()->FindSide(rtf_side_Top)->BorderType(), rtf_brdr_Dash);
    c1.Reset();
    EXPECT_TRUE(c1.InvertWidth);
    EXPECT_EQ(c1.BestWidth(), 0);
    // The side object outlives Reset and merely goes back to having no type. A paragraph is
    // different: its Reset frees the whole border.
    EXPECT_EQ(c1.Border()->FindSide(rtf_side_Top)->BorderType(), rtf_brdr_None);
}

TEST(ReaderRecordReset, RowResetLeavesOneDefaultCell) {
    TRVRTFRowProperties r;
    r.CellProps()->Items(0)->SetColSpan(3);
    r.CellProps()->AddNew();
    r.SetSpacingTw(rtf_side_Bottom, 12);
    r.FUseSpacing[rtf_side_Bottom] = true;
    r.SetHeading(true);
    r.Reset();
    // Reset leaves one default cell and not an empty list, as in a fresh row, so code that goes to
    // the last cell finds one.
    ASSERT_EQ(r.CellProps()->Count(), 1);
    EXPECT_EQ(r.CellProps()->Items(0)->ColSpan(), 1);
    EXPECT_EQ(r.GetSpacingTw(rtf_side_Bottom), 0);
    EXPECT_FALSE(r.GetUseSpacing(rtf_side_Bottom));
    EXPECT_FALSE(r.Heading());
}

// Every value is first moved away from its default, so that the dump shows which ones Reset keeps:
// the picture kind, the sizes, the suggested sizes and the two flags. Scale, text, colours and the
// data go back.
TEST(ReaderRecordReset, PictureResetKeepsSizeAndKind) {
    TRVRTFPicture p;
    p.SetPicType(rtf_pict_PNG);
    p.SetPicW(10);
    p.SetPicH(20);
    p.SetPicWGoalTw(300);
    p.SetPicHGoalTw(400);
    p.SetSuggestedWidthTw(300);
    p.SetSuggestedHeightTw(400);
    p.SetMetafileWithBitmap(true);
    p.SetShpPict(true);
    p.FWBMWidthBytes = 8;
    p.FWBMBitsPixel = 24;
    p.FWBMPlanes = 3;
    p.SetPicScaleX(50);
    p.SetAltText(u"alt");
    p.SetBorderColor(0xFF00FF00u);
    p.FData()->Write("abc", 3);
    p.Reset();
    EXPECT_EQ(DumpPicture(&p),
              "PicType=1 PicW=10 PicH=20 PicWGoalTw=300 PicHGoalTw=400 PicScaleX=100 PicScaleY=100 MarginLeftEMU=0 "
              "MarginTopEMU=0 MarginRightEMU=0 MarginBottomEMU=0 MetafileWithBitmap=1 ShpPict=1 AltText=\"\" "
              "BackgroundColor=00000000 BorderColor=FF000000 BorderWidthEMU=0 AlignH=0 SuggestedWidthTw=300 "
              "SuggestedHeightTw=400");
    // Of the three bitmap values the row width in bytes is kept, while bits per pixel and planes
    // return to 1. A caller that reuses the record must set those two again.
    EXPECT_EQ(p.FWBMWidthBytes, 8);
    EXPECT_EQ(p.FWBMBitsPixel, 1);
    EXPECT_EQ(p.FWBMPlanes, 1);
    EXPECT_EQ(p.FData()->Size(), 0);
}

TEST(ReaderRecordReset, ListLevelResetKeepsIndentsAndFontName) {
    TRVRTFListLevel97 l;
    l.SetLeftIndentTw(720);
    l.SetFirstIndentTw(-360);
    l.SetFontName(u"Symbol");
    l.SetText(u"x");
    l.SetTabPosTw(100);
    l.SetLegal(true);
    l.SetStart(5);
    l.FFontSizeDefined = true;
    l.FIndentsUpdated = true;
    l.SetGraphic(TinyPicture());
    l.Reset();
    // Code that reuses a level after Reset still sees the old indents and font name, and has to
    // set them itself when the new level must not inherit them.
    EXPECT_EQ(l.LeftIndentTw(), 720);
    EXPECT_EQ(l.FirstIndentTw(), -360);
    EXPECT_EQ(l.FontName(), u"Symbol");
    EXPECT_EQ(l.Text(), u"");
    // The tab position returns to -1000, the value of a fresh level, and not to 0, which could be
    // a real position.
    EXPECT_EQ(l.TabPosTw(), -1000);
    EXPECT_FALSE(l.Legal());
    EXPECT_EQ(l.Start(), 0);
    EXPECT_FALSE(l.FFontSizeDefined || l.FIndentsUpdated);
    EXPECT_EQ(l.Graphic(), nullptr);
}

TEST(ReaderRecordAssign, ListLevelAssignClonesGraphic) {
    TRVRTFListLevel97 a;
    a.SetGraphic(TinyPicture());
    ASSERT_NE(a.Graphic(), nullptr);
    a.SetLeftIndentTw(100);
    a.SetFirstIndentTw(-50);
    a.SetFontName(u"Wingdings");
    a.SetNumbers("\x01\x03");
    a.SetFontSize(9);
    a.SetDefinedProperties({rtfmp_Size});
    a.SetDefinedProperties97({rtfmp_Text});
    a.FIndentsUpdated = true;
    a.FFontSizeDefined = true;
    TRVRTFListLevel97 b;
    b.Assign(&a);
    ASSERT_NE(b.Graphic(), nullptr);
    // Each level owns its graphic through a unique pointer, so Assign has to clone the picture;
    // the equal widths show that the clone has the content.
    EXPECT_NE(b.Graphic(), a.Graphic());
    EXPECT_EQ(b.Graphic()->GetWidth(), a.Graphic()->GetWidth());
    EXPECT_EQ(b.LeftIndentTw(), 100);
    EXPECT_EQ(b.FirstIndentTw(), -50);
    EXPECT_EQ(b.FontName(), u"Wingdings");
    EXPECT_EQ(b.Numbers(), "\x01\x03");
    EXPECT_EQ(b.FontSize(), 9);
    EXPECT_EQ(b.DefinedProperties(), TRVRTFMarkerProps{rtfmp_Size});
    EXPECT_EQ(b.DefinedProperties97(), TRVRTFMarkerProps97{rtfmp_Text});
    EXPECT_TRUE(b.FIndentsUpdated);
    // FFontSizeDefined is not part of a level's copy.
    EXPECT_FALSE(b.FFontSizeDefined);
}

// Assign copies the formatting and the place in the input (destination, border target, field code
// and field flags). Values that belong to the read as a whole stay with the target: the bookmark
// name, the default font and the rejected field picture.
TEST(ReaderRecordAssign, ReaderStateKeepsPerReadValues) {
    TRVRTFReaderState src, cur;
    src.CharProps()->SetColor(0xFF112233u);
    src.ParaProps()->SetLeftIndentTw(360);
    src.SectProps()->SetColumnCount(2);
    src.SetDefLanguage(1031);
    src.RowProps()->SetLeftTw(77);
    src.rds = rdsFldInst;
    src.ris = risHex;
    src.FCurrentBorderType = rtf_bt_Cell;
    src.FHFType = rtf_hf_Footer;
    src.SetFieldCode(u"PAGE");
    src.FFieldInserted = true;
    src.FFieldNeedCollectText = true;
    src.FInNote = true;
    src.SetNoHTMLOutput(true);
    // Stores a copy of the current character properties, colour included, which the target must
    // receive as a copy of its own.
    src.SaveFieldTextCharProps();
    // Not copied:
    src.FBmkStartName = u"src";
    src.FFieldPictureIncluded = true;
    src.DefFontNumber = 5;
    src.DefFontIndex = 6;
    // The target gets values that differ both from those of the source and from the defaults, so a
    // kept value can be told from a copied one and from a reset one.
    cur.FBmkStartName = u"cur";
    cur.DefFontNumber = 8;
    cur.DefFontIndex = 9;
    cur.FInvalidFieldPicture = TinyPicture();
    // The address is remembered, since the very same picture object must still be there after
    // Assign, not a clone and not a new one.
    TRVGraphicFM* keptPicture = cur.FInvalidFieldPicture.get();

    cur.Assign(&src);
    EXPECT_EQ(cur.CharProps()->Color(), 0xFF112233u);
    EXPECT_EQ(cur.ParaProps()->LeftIndentTw(), 360);
    EXPECT_EQ(cur.SectProps()->ColumnCount(), 2);
    EXPECT_EQ(cur.DefLanguage(), 1031u);
    ASSERT_NE(cur.FindRowProps(), nullptr);
    // The row records must be separate objects, because each state frees its own.
    EXPECT_NE(cur.FindRowProps(), src.FindRowProps());
    EXPECT_EQ(cur.FindRowProps()->LeftTw(), 77);
    EXPECT_EQ(cur.rds, rdsFldInst);
    EXPECT_EQ(cur.ris, risHex);
    EXPECT_EQ(cur.FCurrentBorderType, rtf_bt_Cell);
    EXPECT_EQ(cur.FHFType, rtf_hf_Footer);
    EXPECT_EQ(cur.FieldCode(), u"PAGE");
    EXPECT_TRUE(cur.FFieldInserted && cur.FFieldNeedCollectText && cur.FInNote && cur.NoHTMLOutput());
    ASSERT_NE(cur.FFieldTextCharProps, nullptr);
    EXPECT_NE(cur.FFieldTextCharProps, src.FFieldTextCharProps);
    EXPECT_EQ(cur.FFieldTextCharProps->Color(), 0xFF112233u);
    EXPECT_EQ(cur.FBmkStartName, u"cur");
    EXPECT_FALSE(cur.FFieldPictureIncluded);
    EXPECT_EQ(cur.DefFontNumber, 8);
    EXPECT_EQ(cur.DefFontIndex, 9);
    EXPECT_EQ(cur.FInvalidFieldPicture.get(), keptPicture);

    // A source without a row record or field properties frees the copies.
    TRVRTFReaderState plain;
    cur.Assign(&plain);
    EXPECT_EQ(cur.FindRowProps(), nullptr);
    EXPECT_EQ(cur.FFieldTextCharProps, nullptr);

    // Reset empties the per-read values too, but leaves the destination and input states.
    cur.rds = rdsPict;
    // rds keeps the value set just before, so whoever reuses a state after Reset must set rds and
    // ris on its own.
    cur.Reset();
    EXPECT_EQ(cur.FBmkStartName, u"");
    EXPECT_EQ(cur.DefFontIndex, -1);
    EXPECT_EQ(cur.FInvalidFieldPicture, nullptr);
    EXPECT_EQ(cur.rds, rdsPict);
}

// The stored properties act as a single slot: the first save fills it, later saves are ignored
// while it is full, and a restore copies it into the current properties and empties it.
TEST(ReaderRecordAssign, FieldTextCharPropsSaveOnceAndRestore) {
    TRVRTFReaderState st;
    st.CharProps()->SetSizeDoubleNormal(40);
    st.SaveFieldTextCharProps();
    st.CharProps()->SetSizeDoubleNormal(10);
    st.SaveFieldTextCharProps();  // already stored: kept
    TRVRTFCharProperties other;
    other.SetSizeDoubleNormal(99);
    // The slot is still taken by the 40 saved first, so the 99 is ignored here. A null source is
    // accepted and does nothing.
    st.SaveFieldTextCharPropsFrom(&other);
    st.SaveFieldTextCharPropsFrom(nullptr);
    st.RestoreFieldTextCharProps();
    EXPECT_EQ(st.CharProps()->SizeDoubleNormal(), 40);
    EXPECT_EQ(st.FFieldTextCharProps, nullptr);
    st.RestoreFieldTextCharProps();  // nothing stored: nothing happens
    EXPECT_EQ(st.CharProps()->SizeDoubleNormal(), 40);
    // The restore above emptied the slot, so this time the 99 is stored.
    st.SaveFieldTextCharPropsFrom(&other);
    st.RestoreFieldTextCharProps();
    EXPECT_EQ(st.CharProps()->SizeDoubleNormal(), 99);
}

// ---------------------------------------------------------------- Finalize

TEST(ReaderFinalize, ShadingMix) {
    // Each channel is mixed as colour * (10000 - shading) / 10000 plus pattern colour * shading /
    // 10000. In the second row red is 255 * 7500 / 10000 = 191, or BF, and blue is 255 * 2500 /
    // 10000 = 63, or 3F. Without shading the colour is left exactly as it is, alpha included.
    struct Case {
        bool Cell;
        fmx::TAlphaColor Color, Fore;
        Integer Shading;
        fmx::TAlphaColor Want;
    } cases[] = {
        {false, 0, 0xFF000000u, 5000, 0xFF7F7F7Fu},            // no colour counts as white
        {false, 0xFFFF0000u, 0xFF0000FFu, 2500, 0xFFBF003Fu},  // per channel
        {false, 0xFF102030u, 0xFF000000u, 10000, 0xFF000000u}, // pattern colour alone
        {false, 0x00102030u, 0xFF000000u, 0, 0x00102030u},     // no shading: untouched
        {false, 0xFFFFFFFFu, 0xFF000000u, -100, 0xFF010101u},  // paragraphs mix any value but 0: 255*10100/10000 mod 256
        {true, 0, 0xFF000000u, 5000, 0xFF7F7F7Fu},
        {true, 0xFF808080u, 0xFF000000u, -100, 0xFF808080u},   // cells mix only above 0
        {true, 0, 0xFF000000u, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Shading) + (c.Cell ? " cell" : " para"));
        if (c.Cell) {
            TRVRTFCellProperties p;
            p.SetColor(c.Color);
            p.SetForeColor(c.Fore);
            p.SetShading(c.Shading);
            p.Finalize();
            EXPECT_EQ(p.Color(), c.Want);
            // The second call must not mix again. If it did, half of 7F would be lost once more
            // and the grey would drop to 3F.
            p.Finalize();
            EXPECT_EQ(p.Color(), c.Want);
        } else {
            TRVRTFParaProperties p;
            p.SetColor(c.Color);
            p.SetForeColor(c.Fore);
            p.SetShading(c.Shading);
            p.Finalize();
            EXPECT_EQ(p.Color(), c.Want);
            // The shading is set to 0 once it has gone into the colour. That is what makes a
            // second Finalize harmless for a paragraph.
            EXPECT_EQ(p.Shading(), 0);
            p.Finalize();  // a second call changes nothing
            EXPECT_EQ(p.Color(), c.Want);
        }
    }
}

TEST(ReaderFinalize, TabsDropPendingAndMoveListTab) {
    // Finalize drops the last tab, then takes list tabs out of the list and keeps their position
    // in MarkerTabTw. In the first row the pending 0 goes, 2880 moves to the marker, and 1440
    // remains. In the last row 200 is moved first and then overwritten by 100.
    struct Case {
        std::vector<std::pair<Integer, bool>> Tabs;  // position, list tab; the last is the pending one
        std::string WantTabs;
        Integer WantMarkerTab;
    } cases[] = {
        {{{1440, false}, {2880, true}, {0, false}}, "1440", 2880},
        {{{720, false}, {1440, false}, {0, false}}, "720 1440", -1000},
        {{{0, false}}, "", -1000},
        {{{100, true}, {200, true}, {0, false}}, "", 100},  // walked backwards: the first list tab wins
    };
    for (const Case& c : cases) {
        TRVRTFParaProperties p;
        for (auto [pos, list] : c.Tabs) {
            TRVRTFTab* t = p.Tabs()->AddNew();
            t->SetPositionTW(pos);
            t->SetIsListTab(list);
        }
        p.Finalize();
        auto dump = [&] {
            std::string r;
            // FindTabs is used since Tabs() would create a missing list, and the check for null
            // lets the rows without remaining tabs give an empty text either way.
            if (p.FindTabs())
                for (Integer i = 0; i < p.FindTabs()->Count(); ++i)
                    r += (r.empty() ? "" : " ") + std::to_string(p.FindTabs()->Items(i)->PositionTW());
            return r;
        };
        EXPECT_EQ(dump(), c.WantTabs);
        EXPECT_EQ(p.MarkerTabTw(), c.WantMarkerTab);
        EXPECT_TRUE(p.TabsReady());
        // TabsReady is the guard here. Without it each call would take the last tab for a pending
        // one, and 1440 would be lost in the first row.
        p.Finalize();  // TabsReady: nothing more is removed
        EXPECT_EQ(dump(), c.WantTabs);
    }
    // Without tabs, TabsReady stays false.
    TRVRTFParaProperties none;
    none.Finalize();
    EXPECT_FALSE(none.TabsReady());
}

TEST(ReaderFinalize, RowDropsAssumedCellAndFinalizesCells) {
    TRVRTFRowProperties r;
    r.CellProps()->Items(0)->SetRightBoundaryTw(1000);
    r.CellProps()->Items(0)->SetShading(5000);
    r.CellProps()->AddNew();  // the pending cell
    // AssumedLastCell says that the last cell is a pending one. Finalize removes that cell and
    // clears the flag, so the second call below leaves the remaining cell in place.
    r.Finalize();
    ASSERT_EQ(r.CellProps()->Count(), 1);
    // The cell was finalized along with the row: its shading of 5000 turned white and black into
    // the middle grey.
    EXPECT_EQ(r.CellProps()->Items(0)->Color(), 0xFF7F7F7Fu);
    EXPECT_FALSE(r.AssumedLastCell());
    EXPECT_FALSE(r.NewCellProps());
    r.Finalize();
    EXPECT_EQ(r.CellProps()->Count(), 1);

    // Cells are finalized only when they were (re)defined.
    TRVRTFRowProperties r2;
    // With both flags off the row has nothing to remove and no newly defined cells, so the cell
    // keeps its shading unmixed and its colour stays 0.
    r2.SetAssumedLastCell(false);
    r2.SetNewCellProps(false);
    r2.CellProps()->Items(0)->SetShading(5000);
    r2.Finalize();
    EXPECT_EQ(r2.CellProps()->Items(0)->Color(), 0u);
    EXPECT_EQ(r2.CellProps()->Count(), 1);
}

// ---------------------------------------------------------------- borders

TEST(ReaderBorders, TotalWidthOfEveryType) {
    // Half a point, which is 10 twips at 635 EMU each. It is also the width that SetBorderType
    // gives to a side whose width is 0.
    const Integer w = 6350;
    // The index is the ordinal of the border type, so the order of these rows must follow the
    // enumeration. Compound borders add up their lines and gaps: with w = 6350, Triple is three
    // lines and two gaps of w, together 31750. Hairline is 1 whatever the width is.
    const Integer want[28] = {
        0,              // None
        w,              // SingleThickness
        2 * w,          // DoubleThickness
        w,              // Shadow
        3 * w,          // Double
        w, w,           // Dot, Dash
        1,              // Hairline
        w, w, w,        // DashSmall, DotDash, DotDotDash
        5 * w,          // Triple
        w + 30, w + 30, // ThickThinSmall, ThinThickSmall
        w + 38100,      // ThinThickThinSmall
        2 * w, 2 * w,   // ThickThinMed, ThinThickMed
        3 * w,          // ThinThickThinMed
        w + 680, w + 680,  // ThickThinLarge, ThinThickLarge
        2 * w + 38100,  // ThinThickThinLarge
        w,              // Wavy
        0,              // DoubleWavy
        w, w, w, w, w,  // Striped, Emboss, Engrave, Inset, Outset
    };
    for (int t = 0; t < 28; ++t) {
        TRVRTFBorderSide s;
        s.SetBorderType(TRVRTFBorderType(t));
        s.SetWidthEMU(w);
        s.SetSpaceTw(40);
        EXPECT_EQ(s.GetTotalBorderWidthEMU(), want[t]) << "type " << t;
        // The extra space is the total width in twips plus the distance to the text. Triple gives
        // 31750 / 635 + 40 = 90, and Hairline gives 0 + 40, since 1 / 635 is 0 in whole numbers. A
        // border of type None takes no space even though a distance is set.
        EXPECT_EQ(s.GetAdditionalSpaceTw(), t == 0 ? 0 : want[t] / 635 + 40) << "type " << t;
    }
    // Widths from a file that would overflow saturate.
    TRVRTFBorderSide huge;
    huge.SetBorderType(rtf_brdr_Triple);
    huge.SetWidthEMU(2000000000);
    huge.SetSpaceTw(2140000000);
    EXPECT_EQ(huge.GetTotalBorderWidthEMU(), 2147483647);
    // The division has to use the width before it is cut to the Integer range. 10000000000 / 635
    // is 15748031, which takes the sum over the limit; with the cut width the sum would be just
    // 2143381864 and would not reach it.
    EXPECT_EQ(huge.GetAdditionalSpaceTw(), 2147483647);  // 5 * 2e9 / 635 + 2.14e9
    huge.SetBorderType(rtf_brdr_ThinThickThinLarge);
    huge.SetWidthEMU(-2000000000);
    // 2 * -2000000000 + 38100 lies below the range, so the result stops at the lowest Integer. It
    // is written as a subtraction because 2147483648 is no int literal that could be negated.
    EXPECT_EQ(huge.GetTotalBorderWidthEMU(), -2147483647 - 1);

    TRVRTFBorderSide odd;
    // A value past the last enumerator must give width 0 and must not lead to a look-up outside
    // the known types.
    odd.SetBorderType(TRVRTFBorderType(28));  // beyond the last type
    odd.SetWidthEMU(w);
    EXPECT_EQ(odd.GetTotalBorderWidthEMU(), 0);
}

TEST(ReaderBorders, StateTargetsAndSetters) {
    TRVRTFReaderState st;
    // Paragraph target: the side addressed; none for "all sides".
    st.ParaProps()->FCurBorderSide = rtf_side_Top;
    TRVRTFBorderSide* side = st.GetCurrentBorderSide();
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side, st.ParaProps()->FindBorder()->FindSide(rtf_side_Top));
    st.ParaProps()->FCurBorderSide = rtf_side_All;
    // With rtf_side_All no single side can be returned, so callers have to be ready for null.
    EXPECT_EQ(st.GetCurrentBorderSide(), nullptr);

    st.FindRowProps();
    st.SetBorderWidthEMU(0);
    st.ParaProps()->Border()->GetSides(rtf_side_Left)->SetWidthEMU(100);
    // SetBorderType also gives a width of 6350 to sides that have none, so that the border becomes
    // visible. The left side already has 100 and keeps it.
    st.SetBorderType(rtf_brdr_Dot);
    for (int s = 0; s < RVRTFSideCount; ++s) {
        TRVRTFBorderSide* b = st.ParaProps()->Border()->FindSide(TRVRTFSide(s));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->BorderType(), rtf_brdr_Dot);
        EXPECT_EQ(b->WidthEMU(), s == rtf_side_Left ? 100 : 6350);
    }
    st.SetBorderColor(0xFF00FF00u);
    st.SetBorderSpaceTw(20);
    EXPECT_EQ(st.ParaProps()->Border()->FindSide(rtf_side_Bottom)->Color(), 0xFF00FF00u);
    EXPECT_EQ(st.ParaProps()->Border()->FindSide(rtf_side_Right)->SpaceTw(), 20);

    // "None" leaves widths at 0.
    TRVRTFReaderState st2;
    st2.SetBorderType(rtf_brdr_None);
    EXPECT_EQ(st2.ParaProps()->Border()->FindSide(rtf_side_Top)->WidthEMU(), 0);

    // Row and cell targets.
    st.FCurrentBorderType = rtf_bt_Row;
    st.RowProps()->FCurBorderSide = rtf_side_Bottom;
    side = st.GetCurrentBorderSide();
    EXPECT_EQ(side, st.RowProps()->Border()->FindSide(rtf_side_Bottom));
    st.SetBorderType(rtf_brdr_Triple);
    // The current side is the bottom one, yet the top has changed too: the setters of the state
    // write to the four sides of the target, and FCurBorderSide matters only to
    // GetCurrentBorderSide.
    EXPECT_EQ(st.RowProps()->Border()->FindSide(rtf_side_Top)->BorderType(), rtf_brdr_Triple);
    st.FCurrentBorderType = rtf_bt_Cell;
    // For cells the target is the last cell of the row, so adding a cell moves the target to it.
    st.RowProps()->CellProps()->AddNew()->FCurBorderSide = rtf_side_Right;
    side = st.GetCurrentBorderSide();
    EXPECT_EQ(side, st.RowProps()->GetLastCellProps()->Border()->FindSide(rtf_side_Right));
    st.SetBorderWidthEMU(700);
    EXPECT_EQ(st.RowProps()->GetLastCellProps()->Border()->FindSide(rtf_side_Left)->WidthEMU(), 700);
    // The earlier cell is not touched, and its side was not even created.
    EXPECT_EQ(st.RowProps()->CellProps()->Items(0)->Border()->FindSide(rtf_side_Left), nullptr);
    st.RowProps()->CellProps()->Clear();
    // With no cells left there is no target. GetCurrentBorderSide gives null, and the setter below
    // has to cope with that.
    EXPECT_EQ(st.GetCurrentBorderSide(), nullptr);
    st.SetBorderType(rtf_brdr_Dot);  // no cell: nothing happens

    for (TRVRTFCurrentBorderType t : {rtf_bt_Char, rtf_bt_Other}) {
        st.FCurrentBorderType = t;
        EXPECT_EQ(st.GetCurrentBorderSide(), nullptr);
        // Called for these two targets to show that the setter does nothing harmful when there is
        // no set of sides to write to.
        st.SetBorderType(rtf_brdr_Dot);
    }
}

TEST(ReaderBorders, HasBorderNeedsASideWithAType) {
    TRVRTFParaProperties p;
    // GetSides creates the side, but with the type None. Its mere existence must not count as a
    // border.
    p.Border()->GetSides(rtf_side_Left);
    EXPECT_FALSE(p.HasBorder());
    p.Border()->GetSides(rtf_side_Right)->SetBorderType(rtf_brdr_Hairline);
    EXPECT_TRUE(p.HasBorder());
    p.Border()->Reset();
    EXPECT_FALSE(p.HasBorder());
    // Reset takes the types away but keeps the side objects, so pointers to the sides of this
    // border remain usable after it.
    EXPECT_NE(p.Border()->FindSide(rtf_side_Right), nullptr);
}

// ---------------------------------------------------------------- tabs

TEST(ReaderTabs, ListOperations) {
    TRVRTFTabList tabs;
    // GetTabAt returns the tab at that position and adds one when there is none; the second call
    // with 720 must find the first tab again.
    TRVRTFTab* a = tabs.GetTabAt(720);
    EXPECT_EQ(tabs.GetTabAt(720), a);
    TRVRTFTab* b = tabs.GetTabAt(1440);
    b->SetIsDeletedTab(true);
    // The two deleted tabs lie next to each other at the end of the list. A removal loop that
    // steps over the entry after a removed one would leave one of them behind.
    tabs.AddNew()->SetIsDeletedTab(true);
    EXPECT_EQ(tabs.Count(), 3);
    tabs.RemoveDeletedTabs();
    ASSERT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.GetLastTab(), a);
    TRVRTFTabList copy;
    // The list is not empty before Assign, so a count of 1 afterwards shows that its content is
    // replaced and not added to.
    copy.AddNew();
    copy.Assign(&tabs);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Items(0)->PositionTW(), 720);
    // A null source is allowed and empties the list.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.GetLastTab(), nullptr);
}

// ---------------------------------------------------------------- markers

TEST(ReaderMarkers, AssignDefinedAndUpdateFrom) {
    // AssignDefinedProperties copies just the values named in the DefinedProperties of the source
    // and adds those names to the target's set. The type and the colour are set in the source
    // without being named, so the target keeps its own.
    TRVRTFMarkerProperties src;
    src.SetListType(rtf_pn_UpperRoman);
    src.SetStart(4);
    src.SetColor(0xFFFF0000u);
    src.SetFontSize(20);
    // Sets the style and marks rtfmp_Bold as defined in one step. The plain setters above do not
    // mark anything, so the next line adds Start by hand.
    src.ChangeFontStyle(fmx::fsBold, true, rtfmp_Bold);
    // Italic is named as defined while the style itself is not set. This means "not italic", and
    // it switches off the italic that the target has.
    src.SetDefinedProperties(src.DefinedProperties() + TRVRTFMarkerProps{rtfmp_Start, rtfmp_Italic});
    TRVRTFMarkerProperties dst;
    dst.ChangeFontStyle(fmx::fsItalic, true, rtfmp_Italic);
    dst.SetColor(0xFF00FF00u);
    dst.AssignDefinedProperties(&src);
    EXPECT_EQ(dst.DefinedProperties(), (TRVRTFMarkerProps{rtfmp_Bold, rtfmp_Start, rtfmp_Italic}));
    EXPECT_EQ(dst.Start(), 4);
    EXPECT_EQ(dst.ListType(), rtf_pn_Default);  // not defined in the source
    EXPECT_EQ(dst.Color(), 0xFF00FF00u);
    EXPECT_EQ(dst.FontStyle(), fmx::TFontStyles{fmx::fsBold});  // italic defined as off

    TRVRTFCharProperties text;
    text.SetColor(0xFF0000FFu);
    text.SetFontIndex(3);
    text.SetSizeDoubleNormal(31);
    text.ChangeFontStyleNormal(fmx::fsItalic, true);
    text.ChangeFontStyleNormal(fmx::fsUnderline, true);
    text.ChangeFontStyleNormal(fmx::fsStrikeOut, true);
    TRVRTFMarkerProperties m;
    m.ChangeFontStyle(fmx::fsBold, true, rtfmp_Bold);
    // UpdateFrom takes from the text whatever the marker has not defined itself. A size of 31 half
    // points becomes 15, as the half is dropped.
    m.UpdateFrom(&text);
    EXPECT_EQ(m.Color(), 0xFF0000FFu);
    EXPECT_EQ(m.FontIndex(), 3);
    EXPECT_EQ(m.FontSize(), 15);
    // Bold was defined (kept); italic and strike-out come from the text; underline never does.
    EXPECT_EQ(m.FontStyle(), (fmx::TFontStyles{fmx::fsBold, fmx::fsItalic, fmx::fsStrikeOut}));
}

TEST(ReaderMarkers, ListLevelAssignDefinedProperties) {
    TRVRTFListLevel97 src;
    src.SetDefinedProperties({rtfmp_FontIndex});
    src.SetDefinedProperties97({rtfmp_Text, rtfmp_LeftIndent, rtfmp_Graphic});
    // The literal is split because a hex escape takes in all hex digits that follow: in one piece,
    // the letter a would become part of the escape.
    src.SetText(u"\x02" u"a.");
    src.SetLeftIndentTw(1234);
    src.SetFirstIndentTw(-99);
    src.SetFontName(u"Courier");
    src.SetLegal(true);
    src.SetGraphic(TinyPicture());
    src.FIndentsUpdated = true;
    TRVRTFListLevel97 dst;
    dst.AssignDefinedProperties(&src);
    EXPECT_EQ(dst.Text(), u"\x02" u"a.");
    EXPECT_EQ(dst.LeftIndentTw(), 1234);
    // Only the left indent is named in the set, so the first line indent of -99 is left behind.
    // Legal is left behind in the same way.
    EXPECT_EQ(dst.FirstIndentTw(), 0);
    EXPECT_FALSE(dst.Legal());
    // The font name has no name of its own in these sets; it goes along with rtfmp_FontIndex.
    EXPECT_EQ(dst.FontName(), u"Courier");
    EXPECT_TRUE(dst.FIndentsUpdated);
    ASSERT_NE(dst.Graphic(), nullptr);
    EXPECT_NE(dst.Graphic(), src.Graphic());
    // A level of the default type counts as numbered; after the change to rtf_pn_Bullet it no
    // longer does.
    EXPECT_TRUE(dst.IsNumbered());
    dst.SetListType(rtf_pn_Bullet);
    EXPECT_FALSE(dst.IsNumbered());
}

// ---------------------------------------------------------------- lists

TEST(ReaderLists, GetFillsMissingLevels) {
    TRVRTFList97 list;
    list.AddNew(1);
    list.Items(0)->SetLeftIndentTw(360);
    list.Items(0)->SetFirstIndentTw(-360);
    list.Items(0)->SetTabPosTw(500);
    list.Items(0)->SetStart(2);
    list.Items(0)->FIndentsUpdated = true;
    // Asking for level 3 in a list with one level adds levels 1 to 3. Each is a copy of the level
    // before it with the left indent moved by 720, so 360 grows to 1080, 1800 and 2520, while the
    // first line indent, tab and start stay the same.
    TRVRTFListLevel97* l3 = list.Get(3);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(l3, list.Items(3));
    const Integer want[] = {360, 1080, 1800, 2520};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list.Items(i)->LeftIndentTw(), want[i]);
        EXPECT_EQ(list.Items(i)->FirstIndentTw(), -360);
        EXPECT_EQ(list.Items(i)->TabPosTw(), 500);
        EXPECT_EQ(list.Items(i)->Start(), 2);
        // The filled-in levels do not take over FIndentsUpdated, so they can be told from the
        // level whose indents were set.
        EXPECT_EQ(list.Items(i)->FIndentsUpdated, i == 0);
    }
    EXPECT_EQ(list.Get(1), list.Items(1));
    EXPECT_EQ(list.Count(), 4);
    // 9 and above are never filled in: the index error is raised (the DOCX reader relies on it).
    list.Get(8);
    EXPECT_EQ(list.Count(), 9);
    EXPECT_THROW(list.Get(9), rtl::EListError);
    TRVRTFList97 empty;
    // An empty list has no level to copy from, so even index 0 raises the error instead of
    // creating a level.
    EXPECT_THROW(empty.Get(0), rtl::EListError);
    EXPECT_THROW(list.Get(-1), rtl::EListError);

    // Indents near the end of the integer range saturate.
    TRVRTFList97 far;
    far.AddNew(1);
    far.Items(0)->SetLeftIndentTw(2147483000);
    // 2147483000 + 720 is over the Integer range already for the first added level, and the second
    // starts from the limit and stays there.
    EXPECT_EQ(far.Get(2)->LeftIndentTw(), 2147483647);
}

TEST(ReaderLists, TablesAndLookups) {
    TRVRTFListTable97 lists;
    lists.AddNew()->SetId(10);
    lists.AddNew()->SetId(20);
    // FindList returns the position in the table and not the id, and -1 for an unknown id.
    EXPECT_EQ(lists.FindList(20), 1);
    EXPECT_EQ(lists.FindList(30), -1);
    EXPECT_EQ(lists.GetLastList()->Id(), 20);
    TRVRTFList97* l = lists.Items(0);
    EXPECT_FALSE(l->HasNumbering());
    l->AddNew(2);
    l->Items(0)->SetListType(rtf_pn_Bullet);
    l->Items(1)->SetListType(rtf_pn_Bullet);
    EXPECT_FALSE(l->HasNumbering());
    l->Items(1)->SetListType(rtf_pn_Default);
    // One level that is not a bullet is enough for the list to have numbering. A list without
    // levels, as above, has none.
    EXPECT_TRUE(l->HasNumbering());
    EXPECT_EQ(l->GetLastLevel(), l->Items(1));

    TRVRTFListOverrideTable97 overrides;
    overrides.AddNew()->SetNumber(1);
    overrides.AddNew()->SetNumber(2);
    EXPECT_EQ(overrides.FindListOverride(2), 1);
    EXPECT_EQ(overrides.FindListOverride(3), -1);
    TRVRTFListOverride97* o = overrides.GetLastListOverride();
    EXPECT_FALSE(o->HasFormatOverride());
    o->AddNew();
    o->AddNew()->SetOverrideFormat(true);
    EXPECT_TRUE(o->HasFormatOverride());
    EXPECT_EQ(o->GetLastLevel(), o->Items(1));
    // FindListLevel only looks, and ListLevel() in the next line creates the level. The order of
    // the two checks matters, since the second one ends the state that the first one tests.
    EXPECT_EQ(o->Items(0)->FindListLevel(), nullptr);
    EXPECT_NE(o->Items(0)->ListLevel(), nullptr);
}

// A stand-in reader: only the owned tables matter here.
class TListOnlyReader : public TCustomRVMSWordReader {
public:
    // Backs the Cur... accessors below, as in the other test reader. The list test works on the
    // tables that the reader base owns and leaves this state alone.
    TRVRTFReaderState State;
    TRVRTFCharProperties* CurCharProps() override { return State.CharProps(); }
    TRVRTFParaProperties* CurParaProps() override { return State.ParaProps(); }
    TRVRTFRowProperties* CurRowProps() override { return State.RowProps(); }
    TRVRTFSectionProperties* CurSectProps() override { return State.SectProps(); }
    bool ProcessIncludePictureField(TRVRTFPosition&) override { return false; }
    bool ProcessSymbolField(TRVRTFPosition&) override { return false; }
    bool ProcessSeqField(TRVRTFPosition&) override { return false; }
    bool ProcessPageField(TRVRTFPosition&) override { return false; }
    bool ProcessDocPropertyPagesField(TRVRTFPosition&) override { return false; }
    bool ProcessCustomField(TRVRTFPosition&) override { return false; }
    bool ReadFromStream(rtl::TStream*) override { return false; }
    bool ReadFromFile(const String&) override { return false; }
    String GetMarkerFontName(const TRVRTFMarkerProperties*) override { return String(); }
    Byte GetMarkerCharset(const TRVRTFMarkerProperties*) override { return 0; }
    bool IsCurHypertext() override { return false; }
    bool GetCurHypertextFieldCode(String&) override { return false; }
    bool GetCurMergeFieldCode(String&) override { return false; }
    String GetCurFieldCode() override { return String(); }
};

// An override that changes the format gets a list of its own: a copy of the list it names, with
// the defined values of its levels laid over the copy, added at the end of the table. The override
// is then pointed at the new list.
TEST(ReaderLists, CreateListsFromOverrides) {
    TListOnlyReader r;
    TRVRTFList97* base = r.ListTable()->AddNew();
    base->SetId(77);
    base->AddNew(3);
    for (int i = 0; i < 3; ++i) {
        base->Items(i)->SetStart(1);
        base->Items(i)->SetLeftIndentTw(720 * (i + 1));
    }
    // 0: format override on level 1 (start and list type defined) and a start-only override on 0.
    TRVRTFListOverride97* o0 = r.ListOverrideTable()->AddNew();
    o0->SetListIndex(0);
    o0->AddNew()->SetUseStart(true);
    TRVRTFListOverrideLevel97* ol = o0->AddNew();
    ol->SetOverrideFormat(true);
    ol->ListLevel()->SetStart(5);
    ol->ListLevel()->SetListType(rtf_pn_LowerLetter);
    // Without these two names the start of 5 and the list type would be ignored, since only
    // defined values are laid over the copy.
    ol->ListLevel()->SetDefinedProperties({rtfmp_Start, rtfmp_ListType});
    // A fourth override level is beyond the list's levels and is ignored.
    o0->AddNew();
    o0->AddNew()->SetOverrideFormat(true);
    // 1: no format override: stays on list 0. 2: names a list that does not exist. 3: no list.
    TRVRTFListOverride97* o1 = r.ListOverrideTable()->AddNew();
    o1->SetListIndex(0);
    o1->AddNew();
    TRVRTFListOverride97* o2 = r.ListOverrideTable()->AddNew();
    // The table has one list, so index 5 is out of range and -1 below means none. Both overrides
    // ask for a format change, and both must be skipped without an index error and keep their
    // index.
    o2->SetListIndex(5);
    o2->AddNew()->SetOverrideFormat(true);
    TRVRTFListOverride97* o3 = r.ListOverrideTable()->AddNew();
    o3->SetListIndex(-1);
    o3->AddNew()->SetOverrideFormat(true);

    r.CreateListsFromOverrides();
    // Four overrides, but just one new list: only the first has both a format change and a valid
    // list.
    ASSERT_EQ(r.ListTable()->Count(), 2);
    EXPECT_EQ(o0->ListIndex(), 1);
    EXPECT_EQ(o1->ListIndex(), 0);
    EXPECT_EQ(o2->ListIndex(), 5);
    EXPECT_EQ(o3->ListIndex(), -1);
    TRVRTFList97* made = r.ListTable()->Items(1);
    // The copy does not repeat the id 77, so a search by id still leads to the original list.
    EXPECT_EQ(made->Id(), 0);  // identity stays at its initial values
    ASSERT_EQ(made->Count(), 3);
    EXPECT_EQ(made->Items(0)->Start(), 1);
    EXPECT_EQ(made->Items(1)->Start(), 5);
    EXPECT_EQ(made->Items(1)->ListType(), rtf_pn_LowerLetter);
    // The indent was not named as defined in the override, so it comes from the copied level: 720
    // * 2.
    EXPECT_EQ(made->Items(1)->LeftIndentTw(), 1440);
    EXPECT_EQ(made->Items(2)->Start(), 1);
    // The original list is untouched.
    EXPECT_EQ(base->Items(1)->Start(), 1);
    EXPECT_EQ(base->Items(1)->ListType(), rtf_pn_Default);
}

// ---------------------------------------------------------------- style sheet

TEST(ReaderStyleSheet, OutlineLevelFromName) {
    // The name has to be exactly the word heading in small letters, one space and one digit from 1
    // to 6. Anything else, a second space in place of the digit included, gives 0, which means no
    // outline level.
    struct Case {
        const char16_t* Name;
        Integer Want;
    } cases[] = {
        {u"heading 2", 2}, {u"heading 1", 1}, {u"heading 6", 6}, {u"Heading 2", 0}, {u"heading 7", 0},
        {u"heading 0", 0}, {u"heading 2x", 0}, {u"heading2", 0}, {u"", 0}, {u"heading  ", 0},
    };
    for (const Case& c : cases) {
        TRVRTFStyleSheetEntry e;
        e.SetName(c.Name);
        EXPECT_EQ(e.GetOutlineLevelFromName(), c.Want) << TRVTestReaderTrace::Quote(c.Name);
    }
    // Adjust gives paragraph styles their level; character styles are left alone.
    TRVRTFStyleSheet ss;
    TRVRTFStyleSheetEntry* p = ss.AddEntry(1);
    p->SetName(u"heading 3");
    TRVRTFStyleSheetEntry* c = ss.AddEntry(2);
    c->SetName(u"heading 4");
    c->SetStyleType(rtf_sst_Char);
    // Adjust derives the level from the name, so the names must be set before it is called.
    // Entries are paragraph styles unless told otherwise, which is why p needs no type.
    ss.Adjust();
    EXPECT_EQ(p->ParaProps()->OutlineLevel(), 3);
    EXPECT_EQ(c->ParaProps()->OutlineLevel(), 0);
}

TEST(ReaderStyleSheet, EntriesLinksAndCachedLookups) {
    TRVRTFStyleSheet ss;
    TRVRTFStyleSheetEntry* e0 = ss.AddEntry(0);
    TRVRTFStyleSheetEntry* e1 = ss.AddEntry(15);
    TRVRTFStyleSheetEntry* e2 = ss.AddEntry(15);  // duplicate number: the first one wins
    EXPECT_EQ(e1->StyleType(), rtf_sst_Par);
    EXPECT_EQ(ss.GetEntry(15), 1);
    EXPECT_EQ(ss.GetEntry(-1), -1);
    EXPECT_EQ(ss.GetEntry(99), -1);

    e0->SetName(u"  Normal\t");
    // The F...Number members hold style numbers, which may name entries that come later or do not
    // exist. CalculateLinks turns them into positions in the list, so it must run when the entries
    // are complete: 15 becomes index 1, and 99 and -5 become -1. It also trims the names.
    e1->FBasedOnNumber = 0;
    e1->FNextNumber = 15;
    e1->FLinkNumber = 99;
    e2->FBasedOnNumber = -5;
    ss.CalculateLinks();
    EXPECT_EQ(e0->Name(), u"Normal");
    EXPECT_EQ(e1->BasedOnIndex(), 0);
    // An entry may name itself as the next style; its number 15 leads back to its own index.
    EXPECT_EQ(e1->NextIndex(), 1);
    EXPECT_EQ(e1->LinkIndex(), -1);
    EXPECT_EQ(e2->BasedOnIndex(), -1);
    EXPECT_EQ(e0->BasedOnIndex(), -1);

    // The cache answers at once while the cached entry still has the number, even when the list
    // has changed so that an earlier entry now has it too.
    EXPECT_EQ(ss.GetCharEntry(15), 1);
    // GetCharEntry and GetParaEntry each remember their last index separately. That is why the
    // paragraph look-up below finds index 0 while the character look-up still answers 1.
    EXPECT_EQ(ss.FLastCharIndex, 1);
    e0->SetNumber(15);
    EXPECT_EQ(ss.GetCharEntry(15), 1);  // stale hit, returned as is
    EXPECT_EQ(ss.GetParaEntry(15), 0);  // the other cache searches
    EXPECT_EQ(ss.GetParaEntry(42), -1);
    // A failed search stores -1, which no later look-up may use as an index into the list.
    EXPECT_EQ(ss.FLastParaIndex, -1);
    ss.Clear();
    // The check of the remembered index against the size of the list is needed here: entry 1 is
    // gone after Clear.
    EXPECT_EQ(ss.GetCharEntry(15), -1);  // cached index outside the list: searched
}

TEST(ReaderStyleSheet, AssignFromState) {
    TRVRTFReaderState st;
    st.ParaProps()->SetSpaceAfterTw(120);
    st.CharProps()->SetHidden(true);
    TRVRTFStyleSheetEntry e;
    // The entry takes over the paragraph and character properties that are current in the state at
    // this moment.
    e.AssignFromState(&st);
    EXPECT_EQ(e.ParaProps()->SpaceAfterTw(), 120);
    EXPECT_TRUE(e.CharProps()->Hidden());
}

// ---------------------------------------------------------------- table styles

TEST(ReaderTableStyles, ItemsAndAssign) {
    TRVRTFTableStyleSheet sheet;
    // Add returns the general item type of the collection, so a cast is needed to reach the
    // members of a table style.
    auto* style = static_cast<TRVRTFTableStyle*>(sheet.Add());
    style->SetName(u"Grid");
    style->SetBasedOnIndex(3);
    TRVRTFTableStyleItemsCollection* items = style->Items();
    // The second argument says whether a missing item is to be created. With false the answer is
    // -1, or null from FindItemObj, and the collection stays as it is.
    EXPECT_EQ(items->FindItem(rtf_tsot_LastRow, false), -1);
    EXPECT_EQ(items->FindItem(rtf_tsot_LastRow, true), 0);
    EXPECT_EQ(items->FindItem(rtf_tsot_LastRow, true), 0);
    TRVRTFTableStyleItem* whole = items->FindItemObj(rtf_tsot_WholeTable, true);
    // One item for the last row and one for the whole table: asking twice for the last row did not
    // add a second one.
    EXPECT_EQ(items->Count(), 2);
    EXPECT_EQ(items->FindItemObj(rtf_tsot_nwCell, false), nullptr);
    whole->CharProperties()->SetColor(0xFF123456u);
    whole->ParaProperties()->SetAlignment(rtf_al_Right);
    whole->RowProperties()->SetLeftTw(55);
    whole->RowProperties()->CellProps()->Items(0)->SetVAlign(rtf_val_Center);

    // An item outside any collection, which shows that Assign does not need one to copy the nested
    // records.
    TRVRTFTableStyleItem copy;
    copy.Assign(whole);
    EXPECT_EQ(copy.StyleOverrideType(), rtf_tsot_WholeTable);
    EXPECT_EQ(copy.CharProperties()->Color(), 0xFF123456u);
    EXPECT_EQ(copy.ParaProperties()->Alignment(), rtf_al_Right);
    EXPECT_EQ(copy.RowProperties()->LeftTw(), 55);
    EXPECT_EQ(copy.RowProperties()->CellProps()->Items(0)->VAlign(), rtf_val_Center);
    // Any other source is refused.
    TRVRTFBoxPosition other;
    EXPECT_THROW(copy.Assign(&other), rtl::EConvertError);

    auto* style2 = static_cast<TRVRTFTableStyle*>(sheet.Add());
    style2->Assign(style);
    // Assign of a table style copies its items only. The name Grid and the base index 3 stay
    // behind, so a caller that wants a full copy has to set them itself.
    EXPECT_EQ(style2->Name(), u"");
    EXPECT_EQ(style2->BasedOnIndex(), 0);
    ASSERT_EQ(style2->Items()->Count(), 2);
    EXPECT_EQ(style2->Items()->Items(1)->CharProperties()->Color(), 0xFF123456u);
    EXPECT_EQ(sheet.Items(1), style2);
}

// ---------------------------------------------------------------- fonts, colours, boxes

TEST(ReaderFonts, GetFontIndex) {
    TRVRTFFontList fonts;
    // With no fonts at all the answer is still 0, so a caller must check the number of fonts
    // before it uses the index.
    EXPECT_EQ(fonts.GetFontIndex(7, 0), 0);  // empty table
    fonts.Add(3);
    fonts.Add(0);
    fonts.Add(7);
    fonts.Add(7);
    struct Case {
        // The number is searched first, then the default number, and index 0 is the last resort.
        // So {7, 0} finds the first of two fonts with number 7 at index 2, {9, 0} falls back to
        // font 0 at index 1, and {9, 8} finds neither and gives 0.
        Integer Number, Default, Want;
    } cases[] = {{7, 0, 2}, {9, 0, 1}, {9, 3, 0}, {9, 8, 0}, {3, 7, 0}};
    for (const Case& c : cases) EXPECT_EQ(fonts.GetFontIndex(c.Number, c.Default), c.Want);
    EXPECT_EQ(fonts.Items(0)->Charset(), 1);
}

TEST(ReaderFonts, RemoveCharsetSuffixes) {
    // A suffix is removed only when it belongs to the charset of the font, stands at the very end
    // after a space, and leaves something in front of it. Its case does not matter, as CYR and Cyr
    // both show. Names that fail one of these conditions must stay as they are.
    struct Case {
        Byte Charset;
        const char16_t* Name;
        const char16_t* Want;
    } cases[] = {
        {204, u"Arial CYR", u"Arial"},
        {204, u"Times New Roman Cyr", u"Times New Roman"},
        {161, u"Arial Greek", u"Arial"},
        {162, u"Arial Tur", u"Arial"},
        {163, u"Arial (Vietnamese)", u"Arial"},
        {177, u"Arial (Hebrew)", u"Arial"},
        {178, u"Arial (Arabic)", u"Arial"},
        {186, u"Arial Baltic", u"Arial"},
        {238, u"Arial CE", u"Arial"},
        {238, u"Arial CE ", u"Arial CE "},  // not at the end
        {238, u"ArialCE", u"ArialCE"},      // no space before the suffix
        {238, u"C CE", u"C"},
        {238, u"CE", u"CE"},                // not longer than the suffix
        {204, u"Arial CE", u"Arial CE"},    // suffix of another charset
        {0, u"Arial CYR", u"Arial CYR"},
    };
    TRVRTFFontList fonts;
    for (const Case& c : cases) {
        TRVRTFFont* f = fonts.Add(0);
        f->SetCharset(c.Charset);
        f->SetName(c.Name);
    }
    fonts.RemoveCharsetSuffixes();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(fonts.Items(Integer(i))->Name(), cases[i].Want) << TRVTestReaderTrace::Quote(cases[i].Name);
        // Only the name is changed; the charset stays, as the name no longer tells it.
        EXPECT_EQ(fonts.Items(Integer(i))->Charset(), cases[i].Charset);
    }
}

TEST(ReaderColors, ColorTable) {
    TRVRTFColorList colors;
    colors.SetLastRed(1);  // empty: nothing happens
    colors.DeleteLast();
    // Add returns the index of the new colour, which starts as opaque black.
    EXPECT_EQ(colors.Add(), 0);
    EXPECT_EQ(colors.GetColor(0), 0xFF000000u);
    colors.Add();
    // The SetLast methods each replace one channel of the last colour and leave the others and the
    // alpha alone, so they may be called in any order. Setting green to 0 below clears it properly
    // and keeps 12 and 56.
    colors.SetLastRed(0x12);
    colors.SetLastGreen(0x34);
    colors.SetLastBlue(0x56);
    EXPECT_EQ(colors.GetColor(1), 0xFF123456u);
    colors.SetLastGreen(0);
    EXPECT_EQ(colors.GetColor(1), 0xFF120056u);
    colors.DeleteLast();
    EXPECT_EQ(colors.Count(), 1);
}

TEST(ReaderBoxes, ResetAndAssign) {
    TRVRTFTextBox tb;
    tb.BoxProperties()->SetWidth(1);
    tb.BoxProperties()->SetVAlign(tlBottom);
    tb.BoxPosition()->SetRelativeToCell(false);
    tb.BoxPosition()->SetVerticalOffset(-40);
    TRVRTFBoxProperties bp;
    bp.Assign(tb.BoxProperties());
    EXPECT_EQ(bp.Width(), 1);
    EXPECT_EQ(bp.VAlign(), tlBottom);
    TRVRTFBoxPosition pp;
    pp.Assign(tb.BoxPosition());
    EXPECT_FALSE(pp.RelativeToCell());
    EXPECT_EQ(pp.VerticalOffset(), -40);
    // Box properties and a box position are different classes, so Assign refuses the pair with an
    // exception and does not copy a part.
    EXPECT_THROW(pp.Assign(&bp), rtl::EConvertError);
    // Resets both records of the box: the width goes back to 15000 and the position is relative to
    // the cell again.
    tb.Reset();
    EXPECT_EQ(tb.BoxProperties()->Width(), 15000);
    EXPECT_TRUE(tb.BoxPosition()->RelativeToCell());
}

// Look-ups by number follow entries that are numbered while they are the last one, as readers
// number them, and stay fast on very large tables.
TEST(ReaderLookups, NumberedAsAppendedAndLinearInSize) {
    TRVRTFStyleSheet ss;
    ss.AddEntry(0);
    // The look-up comes before the number is changed on purpose. An index built at this point must
    // notice that entry 0 then has the number 5 and no longer 0.
    EXPECT_EQ(ss.GetEntry(5), -1);
    ss.Items(0)->SetNumber(5);  // renumbered while last
    EXPECT_EQ(ss.GetEntry(5), 0);
    EXPECT_EQ(ss.GetEntry(0), -1);
    ss.AddEntry(5);
    // The new entry has the same number, and the earlier one must still be the answer.
    EXPECT_EQ(ss.GetEntry(5), 0);
    ss.Clear();
    EXPECT_EQ(ss.GetEntry(5), -1);
    // After Clear the look-up must forget the old numbers and still take in entries added later.
    ss.AddEntry(7);
    EXPECT_EQ(ss.GetEntry(7), 0);

    TRVRTFListTable97 lists;
    lists.AddNew();
    EXPECT_EQ(lists.FindList(0), 0);
    // The list is found under its initial id 0 first and gets its real id afterwards, so the old
    // id must stop matching as well.
    lists.GetLastList()->SetId(42);
    EXPECT_EQ(lists.FindList(42), 0);
    EXPECT_EQ(lists.FindList(0), -1);

    TRVRTFListOverrideTable97 overrides;
    overrides.AddNew();
    overrides.GetLastListOverride()->SetNumber(3);
    EXPECT_EQ(overrides.FindListOverride(3), 0);
    overrides.Clear();
    EXPECT_EQ(overrides.FindListOverride(3), -1);

    // 200000 fonts and as many look-ups: a search per look-up would take minutes.
    TRVRTFFontList fonts;
    const Integer n = 200000;
    for (Integer i = 0; i < n; ++i) fonts.Add(i * 2);
    // The sum is 4999950000 for the even numbers plus 19999900000 for the odd ones, far beyond 32
    // bits.
    Int64 sum = 0;
    // The default is the number of the last font, so an odd number, which no font has, gives index
    // n - 1. For i = 4 the font with number 4 is at index 2, and for i = 3 the result is 199999.
    for (Integer i = 0; i < n; ++i) sum += fonts.GetFontIndex(i, 2 * (n - 1));
    // Even numbers are found at i/2; odd ones fall back to the last font.
    Int64 want = 0;
    for (Integer i = 0; i < n; ++i) want += (i % 2 == 0) ? i / 2 : n - 1;
    EXPECT_EQ(sum, want);
}
