// The OOXML style model: based-on chains, property copiers, table borders on a grid, table
// styles, lists and the formatting snapshot.
#include <gtest/gtest.h>

#include <string>

#include "import_word/fmxRVDocXReadFuncs.h"

namespace {

// Appends a paragraph style and returns the sheet's entry, so the order of calls fixes the indexes
// the tests expect. The base is only a name until CalculateLinks runs, and the caller still has to
// fill the valid sets.
TRVOOXMLStyleSheetEntry* AddStyle(TRVOOXMLStyleSheet& ss, const char16_t* id, const char16_t* basedOn) {
    TRVOOXMLStyleSheetEntry* e = ss.AddEntry();
    e->FStyleId = id;
    e->FBasedOnId = basedOn;
    e->SetStyleType(rtf_sst_Par);
    return e;
}

// Gives "type/width" for one side, such as "4/0" for a double border with no width. A side that is
// absent and one whose type is none both give "-", so the dump does not tell them apart.
std::string SideDump(const TRVRTFParaBorder* b, TRVRTFSide side) {
    const TRVRTFBorderSide* s = b->FindSide(side);
    if (!s || s->BorderType() == rtf_brdr_None) return "-";
    return std::to_string(int(s->BorderType())) + "/" + std::to_string(s->WidthEMU());
}

// Left, top, right, bottom of a cell's border.
std::string CellDump(const TRVRTFCellProperties& c) {
    const TRVRTFParaBorder* b = c.Border();
    return SideDump(b, rtf_side_Left) + " " + SideDump(b, rtf_side_Top) + " " + SideDump(b, rtf_side_Right) + " " +
           SideDump(b, rtf_side_Bottom);
}

// Colours print as unsigned decimal, so 0xFFFF0000 reads 4294901760 in the expected strings.
std::string CharDump(const TRVRTFCharProperties& c) {
    std::string s = "sz=" + std::to_string(c.SizeDoubleNormal()) + " color=" + std::to_string(c.Color()) +
                    " b=" + std::to_string(c.StyleNormal().Contains(fmx::fsBold)) +
                    " i=" + std::to_string(c.StyleNormal().Contains(fmx::fsItalic)) +
                    " font=" + rtl::ToUTF8(c.FontNameDef()) + " back=" + std::to_string(c.BackColor()) +
                    " hl=" + std::to_string(c.HasHighlight());
    return s;
}

// Reads tabs and border through the Find calls and checks for null, so a record without them still
// dumps: the tab list stays empty and the bottom part is left out. Of the border, only the bottom
// side is shown.
std::string ParaDump(TRVRTFParaProperties& p) {
    std::string s = "li=" + std::to_string(p.LeftIndentTw()) + " fi=" + std::to_string(p.FirstIndentTw()) +
                    " sb=" + std::to_string(p.SpaceBeforeTw()) + " ls=" + std::to_string(p.LineSpacing()) +
                    " jc=" + std::to_string(int(p.Alignment())) + " tabs=";
    if (const TRVRTFTabList* t = p.FindTabs())
        for (Integer i = 0; i < t->Count(); ++i)
            s += std::to_string(t->Items(i)->PositionTW()) + ":" + std::to_string(int(t->Items(i)->Align())) + ",";
    if (p.FindBorder()) s += " bottom=" + SideDump(p.FindBorder(), rtf_side_Bottom);
    return s;
}

// The list holds untyped items, so whatever a test adds must be a TRVRTFRowProperties for the
// static cast to be valid. The dynamic casts then choose which extra fields to print.
std::string RowListDump(const TRVList& list) {
    std::string s;
    for (Integer i = 0; i < list.Count(); ++i) {
        auto* r = static_cast<TRVRTFRowProperties*>(list.Get(i));
        s += "[" + std::string(dynamic_cast<TRVOOXMLRowProperties*>(r) ? "row" : "def") + " h=" + std::to_string(r->HeightTw()) +
             " heading=" + std::to_string(r->Heading()) + " cells=" + std::to_string(r->CellProps()->Count());
        // A row record passes this cast too, which is why a "row" dump shows band and insideH
        // ahead of gridBefore.
        if (auto* d = dynamic_cast<TRVOOXMLDefRowProperties*>(r))
            s += " band=" + std::to_string(d->FRowBandSize) + " insideH=" + std::to_string(int(d->FInternalHBorder->BorderType()));
        if (auto* o = dynamic_cast<TRVOOXMLRowProperties*>(r)) s += " gridBefore=" + std::to_string(o->FGridBefore);
        for (Integer c = 0; c < r->CellProps()->Count(); ++c)
            s += " c" + std::to_string(c) + "=" + std::to_string(r->CellProps()->Items(c)->BestWidth());
        s += "]";
    }
    return s;
}

}  // namespace

TEST(DocxStyles, ChainAppliesFarthestBaseFirst) {
    TRVOOXMLStyleSheet ss;
    // A based on B based on C.
    auto* a = AddStyle(ss, u"A", u"B");
    auto* b = AddStyle(ss, u"B", u"C");
    auto* c = AddStyle(ss, u"C", u"");
    c->CharProps()->ChangeFontStyleNormal(fmx::fsBold, true);
    c->CharProps()->SetColor(0xFFFF0000);
    c->CharProps()->SetSizeDoubleNormal(20);
    // The valid set decides what a style passes on. A value set on the record but missing here
    // stays with the style.
    c->FValidCharProperties = {rtpB, rtpColor, rtpSz};
    b->CharProps()->SetSizeDoubleNormal(28);
    b->CharProps()->ChangeFontStyleNormal(fmx::fsItalic, true);
    b->FValidCharProperties = {rtpSz, rtpI};
    a->CharProps()->SetSizeDoubleNormal(32);
    a->CharProps()->ChangeFontStyleNormal(fmx::fsBold, false);  // A clears the bold that C sets
    a->FValidCharProperties = {rtpSz, rtpB};
    a->CharProps()->SetFontNameDef(u"NotValid");               // not in A's valid set: not copied
    // Linking turns base ids into indexes. It comes after the last AddStyle because A names B
    // before B is in the sheet.
    ss.CalculateLinks();
    // Indexes follow the order of adding: A is 0, B is 1, C is 2. A style with no base gets -1.
    EXPECT_EQ(a->BasedOnIndex(), 1);
    EXPECT_EQ(c->BasedOnIndex(), -1);

    TRVRTFCharProperties cur;
    // No style in the chain lists a font name as valid, so this value has to survive the call.
    cur.SetFontNameDef(u"Kept");
    ss.ApplyToChars(0, &cur);
    // C gives size 20, bold and the colour, B then gives 28 and italic, and A ends with 32 and
    // bold off. Applied in the other order, the size would be 20 and bold would be on.
    EXPECT_EQ(CharDump(cur), "sz=32 color=4294901760 b=0 i=1 font=Kept back=0 hl=0");
    // The result is the union of the three sets, so rtpB stays in it even though A's value for
    // bold is false.
    EXPECT_EQ(ss.GetValidCharProperties(0), (TOOXMLTextProps{rtpB, rtpColor, rtpSz, rtpI}));
    // The chain lists the style itself first and its farthest base last, the reverse of the order
    // in which values are applied.
    EXPECT_EQ(ss.GetChain(0), (std::vector<Integer>{0, 1, 2}));
}

TEST(DocxStyles, LoopsAndMissingBasesEndTheChain) {
    TRVOOXMLStyleSheet ss;
    auto* a = AddStyle(ss, u"A", u"B");
    auto* b = AddStyle(ss, u"B", u"A");  // A <-> B
    auto* self = AddStyle(ss, u"S", u"S");
    auto* orphan = AddStyle(ss, u"O", u"Missing");
    a->ParaProps()->SetLeftIndentTw(100);
    a->FValidParaProperties = {rppIndLeft};
    b->ParaProps()->SetLeftIndentTw(200);
    b->ParaProps()->SetSpaceBeforeTw(50);
    b->FValidParaProperties = {rppIndLeft, rppSpBefore};
    self->FValidParaProperties = {rppSpBefore};
    self->ParaProps()->SetSpaceBeforeTw(7);
    ss.CalculateLinks();
    EXPECT_EQ(orphan->BasedOnIndex(), -1);

    TRVRTFParaProperties p;
    ss.ApplyToPara(0, &p);  // B, then A: the loop is cut where it closes
    // B writes 200 and 50, then A overwrites the indent with 100. The space before stays 50
    // because A does not list rppSpBefore.
    EXPECT_EQ(p.LeftIndentTw(), 100);
    EXPECT_EQ(p.SpaceBeforeTw(), 50);
    // Seen from B, the same loop is cut after A, so each style appears once in either chain.
    EXPECT_EQ(ss.GetChain(1), (std::vector<Integer>{1, 0}));
    EXPECT_EQ(ss.GetChain(2), (std::vector<Integer>{2}));
    // A base id that matches no entry acts like an empty one, leaving a chain of just the style
    // itself.
    EXPECT_EQ(ss.GetChain(3), (std::vector<Integer>{3}));
    EXPECT_TRUE(ss.GetChain(-1).empty());
    // Four entries have been added, so 4 is the first index past the end. Like -1, it yields an
    // empty chain.
    EXPECT_TRUE(ss.GetChain(4).empty());
    EXPECT_EQ(ss.GetValidParaProperties(1), (TOOXMLParaProps{rppIndLeft, rppSpBefore}));
    // Look-ups after linking: the first entry of an id wins, unknown ids give -1.
    AddStyle(ss, u"A", u"");
    // The second "A" sits at index 4, and the sheet is linked again so that the look-ups below run
    // with the duplicate present.
    ss.CalculateLinks();
    EXPECT_EQ(ss.GetEntry(u"A"), 0);
    EXPECT_EQ(ss.GetEntry(u"O"), 3);
    EXPECT_EQ(ss.GetEntry(u"Missing"), -1);
    EXPECT_EQ(ss.GetParaEntry(u"S"), 2);
    EXPECT_EQ(ss.GetParaEntry(u"Missing"), -1);
}

TEST(DocxStyles, LongChainsAreBoundedAndLinear) {
    TRVOOXMLStyleSheet ss;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        auto* e = AddStyle(ss, u"", u"");
        e->FStyleId = u"s" + rtl::IntToStr(i);
        // Each style is based on the next one. The last, s19999, names s20000, which does not
        // exist, so the chain has an end even without the limit.
        e->FBasedOnId = u"s" + rtl::IntToStr(i + 1);
        e->CharProps()->SetSizeDoubleNormal(i);
        e->FValidCharProperties = {rtpSz};
    }
    ss.CalculateLinks();
    // The full chain would have 20000 links, so this equality shows the cut. It needs n to be at
    // least RVOOXMLMaxStyleChain; raise n if the limit grows past it.
    EXPECT_EQ(Integer(ss.GetChain(0).size()), RVOOXMLMaxStyleChain);
    TRVRTFCharProperties cur;
    for (int k = 0; k < 1000; ++k) ss.ApplyToChars(k, &cur);
    // The style's own values go on last, so after the final call with k = 999 the size is 999,
    // however far down the chain was cut.
    EXPECT_EQ(cur.SizeDoubleNormal(), 999);
}

TEST(DocxStyles, TabsMergeByPosition) {
    TRVOOXMLStyleSheet ss;
    auto* a = AddStyle(ss, u"A", u"Base");
    auto* base = AddStyle(ss, u"Base", u"");
    base->ParaProps()->Tabs()->GetTabAt(720);
    base->ParaProps()->Tabs()->GetTabAt(1440);
    base->FValidParaProperties = {rppTabs};
    // This is the same position as Base's second tab but with another alignment, so the merge has
    // to settle a clash.
    a->ParaProps()->Tabs()->GetTabAt(1440)->SetAlign(rtf_tab_Right);
    a->FValidParaProperties = {rppTabs};
    ss.CalculateLinks();
    TRVRTFParaProperties p;
    ss.ApplyToPara(0, &p);
    // The tab at 720 comes from Base and keeps alignment 0. At 1440 A's right alignment (1)
    // replaces Base's tab instead of adding a second one.
    EXPECT_EQ(ParaDump(p), "li=0 fi=0 sb=0 ls=240 jc=0 tabs=720:0,1440:1,");
    EXPECT_TRUE(a->ParaProps()->TabsReady());
}

TEST(DocxStyles, EntriesLookupAdjustAndAssign) {
    TRVOOXMLStyleSheet ss;
    auto* h = AddStyle(ss, u"Heading2", u"");
    h->SetName(u"heading 2");
    auto* ch = AddStyle(ss, u"Heading2Char", u"");
    ch->SetName(u"heading 3");
    ch->SetStyleType(rtf_sst_Char);
    // Adjust works from the style name, not the id: "heading 2" gives outline level 2 and marks
    // the level as valid, so that it is passed on when the style is applied.
    ss.Adjust();
    EXPECT_EQ(h->ParaProps()->OutlineLevel(), 2);
    EXPECT_TRUE(h->FValidParaProperties.Contains(rppOutlineLvl));
    EXPECT_FALSE(ch->FValidParaProperties.Contains(rppOutlineLvl));  // paragraph styles only
    EXPECT_EQ(ss.GetEntry(u"heading2"), -1);  // ids are exact
    EXPECT_EQ(ss.GetEntry(u""), -1);
    // GetParaEntry finds this entry although its type is character, so the look-up does not filter
    // by style type.
    EXPECT_EQ(ss.GetParaEntry(u"Heading2Char"), 1);
    EXPECT_EQ(ss.FLastParaIndex, 1);
    // The remembered index now points at entry 1, so asking for entry 0 checks that a stale
    // FLastParaIndex does not give a wrong answer.
    EXPECT_EQ(ss.GetParaEntry(u"Heading2"), 0);
    EXPECT_EQ(ss.GetCharEntry(u"none"), -1);

    TRVOOXMLStyleSheetEntry copy;
    copy.FStyleId = u"Copy";
    // Assign copies the formatting and the valid sets but leaves the target's id alone, so a copy
    // keeps its own identity in a sheet.
    copy.Assign(h);
    EXPECT_EQ(copy.StyleId(), u"Copy");
    EXPECT_EQ(copy.ParaProps()->OutlineLevel(), 2);
    EXPECT_EQ(copy.FValidParaProperties, h->FValidParaProperties);
}

TEST(DocxStyles, CharCopierRules) {
    TRVRTFCharProperties src, dst;
    // Highlight: the flag travels with rtpHighlight, the colour with rtpShd.
    src.SetHasHighlight(true);
    src.SetBackColor(0xFFFFFF00);
    RVApplyOOXMLCharProps(&src, &dst, {rtpHighlight});
    EXPECT_TRUE(dst.HasHighlight());
    // The source colour is already set, but rtpHighlight moves the flag alone and the target's
    // back colour remains 0.
    EXPECT_EQ(dst.BackColor(), 0u);
    RVApplyOOXMLCharProps(&src, &dst, {rtpShd});
    EXPECT_EQ(dst.BackColor(), 0xFFFFFF00u);
    // Complex-script bold: defined in the source, copied and marked; undefined, the mark goes.
    src.ChangeFontStyleCS(fmx::fsBold, true);
    RVApplyOOXMLCharProps(&src, &dst, {rtpBCs});
    EXPECT_TRUE(dst.StyleCS().Contains(fmx::fsBold));
    EXPECT_TRUE(dst.StyleCSDefined().Contains(fmx::fsBold));
    TRVRTFCharProperties plain;
    // The source has no complex-script bold defined, so copying rtpBCs removes the mark set above
    // instead of leaving the target as it was.
    RVApplyOOXMLCharProps(&plain, &dst, {rtpBCs});
    EXPECT_FALSE(dst.StyleCSDefined().Contains(fmx::fsBold));
    // rtpBdr and rtpVanish copy nothing.
    src.SetHidden(true);
    src.SetBorderType(rtf_brdr_Double);
    RVApplyOOXMLCharProps(&src, &dst, {rtpVanish, rtpBdr});
    EXPECT_FALSE(dst.Hidden());
    EXPECT_EQ(dst.BorderType(), rtf_brdr_None);
    src.ChangeFontStyleEx(rtf_fs_AllCaps, true);
    // rtpBdrType does copy the border type, unlike rtpBdr above, which leaves it at none.
    RVApplyOOXMLCharProps(&src, &dst, {rtpCaps, rtpBdrType});
    EXPECT_TRUE(dst.StyleEx().Contains(rtf_fs_AllCaps));
    EXPECT_EQ(dst.BorderType(), rtf_brdr_Double);
}

TEST(DocxStyles, ParaCopierBordersPartByPart) {
    TRVRTFParaProperties src, dst;
    TRVRTFBorderSide* s = src.Border()->GetSides(rtf_side_Bottom);
    s->SetBorderType(rtf_brdr_Double);
    s->SetWidthEMU(12700);
    s->SetColor(0xFFFF0000);
    // Paragraph properties and border parts come in two separate sets. With the first one empty,
    // this call can change nothing but borders.
    RVApplyOOXMLParaProps(&src, &dst, {}, {rbpBdrBType, rbpBdrBColor});
    const TRVRTFBorderSide* d = dst.FindBorder()->FindSide(rtf_side_Bottom);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->BorderType(), rtf_brdr_Double);
    EXPECT_EQ(d->Color(), 0xFFFF0000u);
    EXPECT_EQ(d->WidthEMU(), 0);  // width not in the set
    // The source has no top side, and the copier does not create one in the target.
    EXPECT_EQ(dst.FindBorder()->FindSide(rtf_side_Top), nullptr);
    src.SetLineSpacing(-300);
    src.SetLineSpacingMulti(false);
    src.SetListLevel(3);
    // rppSpLine carries the spacing value together with its multiple flag, so -300 arrives with
    // the flag off.
    RVApplyOOXMLParaProps(&src, &dst, {rppSpLine, rppInd, rppListLevel}, {});
    EXPECT_EQ(dst.LineSpacing(), -300);
    EXPECT_FALSE(dst.LineSpacingMulti());
    EXPECT_EQ(dst.ListLevel(), 3);
}

// A 3 x 3 table with distinct outer sides and inside borders.
TEST(DocxStyles, TableBordersOnAThreeByThreeGrid) {
    TRVOOXMLDefRowProperties table;
    table.Border()->GetSides(rtf_side_Left)->SetBorderType(rtf_brdr_SingleThickness);
    table.Border()->GetSides(rtf_side_Top)->SetBorderType(rtf_brdr_Double);
    table.Border()->GetSides(rtf_side_Right)->SetBorderType(rtf_brdr_Dot);
    table.Border()->GetSides(rtf_side_Bottom)->SetBorderType(rtf_brdr_Dash);
    // The inside borders get widths 100 and 200 while the outer sides keep 0, so the dumps show
    // both the type and the origin of a cell's side.
    table.FInternalHBorder->SetBorderType(rtf_brdr_Wavy);
    table.FInternalHBorder->SetWidthEMU(100);
    table.FInternalVBorder->SetBorderType(rtf_brdr_Triple);
    table.FInternalVBorder->SetWidthEMU(200);
    TOOXMLBorderProps all;
    // Fills the set by number, from 0 to 23. The bound is written by hand, so an enum member
    // numbered 24 or higher would not be included.
    for (int i = 0; i < 24; ++i) all.Include(TOOXMLBorderProp(i));
    // Outer sides read 1/0 left, 4/0 top, 5/0 right and 6/0 bottom; inside ones read 21/100
    // horizontal and 11/200 vertical. The top left cell thus takes the table's left and top, then
    // inside borders on its right and bottom.
    const char* want[3][3] = {
        {"1/0 4/0 11/200 21/100", "11/200 4/0 11/200 21/100", "11/200 4/0 5/0 21/100"},
        {"1/0 21/100 11/200 21/100", "11/200 21/100 11/200 21/100", "11/200 21/100 5/0 21/100"},
        {"1/0 21/100 11/200 6/0", "11/200 21/100 11/200 6/0", "11/200 21/100 5/0 6/0"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            TRVRTFCellProperties cell;
            // The four flags are last row, first row, last column, first column, in that order.
            // Swapping a pair still compiles but puts outer borders on the wrong edge.
            RVApplyOOXMLTableBordersToCell(&table, &cell, all, r == 2, r == 0, c == 2, c == 0);
            EXPECT_EQ(CellDump(cell), want[r][c]) << r << "," << c;
        }
    // Only the members in the set travel: without the inside members the centre cell gets nothing.
    TRVRTFCellProperties centre;
    // The set names the table's left and top, but this cell touches no outer edge. Its sides could
    // come only from the inside members, which are not in the set.
    RVApplyOOXMLTableBordersToCell(&table, &centre, {rbpBdrLType, rbpBdrTType}, false, false, false, false);
    EXPECT_EQ(CellDump(centre), "- - - -");
}

TEST(DocxStyles, TableRowAndCellCopiers) {
    TRVOOXMLDefRowProperties src, dst;
    src.FPaddingTw = {10, 20, 30, 40};
    src.FUsePadding = {true, true, true, true};
    src.FSpacingTw = {1, 2, 3, 4};
    src.FUseSpacing = {true, false, true, false};
    src.FLook = {rvooxmltlFirstRow};
    src.FRowBandSize = 3;
    src.SetBestWidth(-5000);
    src.SetLeftTw(99);
    // Padding is copied side by side, here left and bottom. rtbpTblCellMar is in the set as well,
    // yet it brings over neither of the other two sides.
    RVApplyOOXMLTableProps(&src, &dst, {rtbpTblCellMarL, rtbpTblCellMarB, rtbpTblCellSpacing, rtbptblLook, rtbpTblW,
                                        rtbpTblStyleRowBandSize, rtbpTblCellMar},
                           {});
    EXPECT_EQ(dst.FPaddingTw, (std::array<Integer, 4>{10, 0, 0, 40}));
    EXPECT_EQ(dst.FUsePadding, (std::array<bool, 4>{true, false, false, true}));
    // Spacing moves as a whole under one member, including the values 2 and 4 whose use flags are
    // off.
    EXPECT_EQ(dst.FSpacingTw, src.FSpacingTw);
    EXPECT_EQ(dst.FUseSpacing, src.FUseSpacing);
    EXPECT_EQ(dst.FLook, src.FLook);
    EXPECT_EQ(dst.FRowBandSize, 3);
    EXPECT_EQ(dst.BestWidth(), -5000);
    // The left offset of 99 has no member in the set, so the target keeps 0.
    EXPECT_EQ(dst.LeftTw(), 0);

    TRVRTFRowProperties rs, rd;
    rs.SetHeightTw(400);
    rs.SetExactHeight(true);
    rs.SetKeepTogether(true);
    RVApplyOOXMLRowProps(&rs, &rd, {rrcpTRHeight, rrcpCantSplit, rrcpGridBefore});
    EXPECT_EQ(rd.HeightTw(), 400);
    // rrcpTRHeight copies the height of 400 but not the exact flag, although the source has it
    // set.
    EXPECT_FALSE(rd.ExactHeight());
    EXPECT_TRUE(rd.KeepTogether());

    TRVRTFCellProperties cs, cd;
    cs.SetColor(0xFF00FF00);
    cs.SetVAlign(rtf_val_Bottom);
    cs.SetColSpan(3);
    cs.Border()->GetSides(rtf_side_Top)->SetBorderType(rtf_brdr_Double);
    RVApplyOOXMLCellProps(&cs, &cd, {rcpShd, rcpVAlign, rcpGridSpan}, {rbpBdrTType});
    EXPECT_EQ(cd.Color(), 0xFF00FF00u);
    EXPECT_EQ(cd.VAlign(), rtf_val_Bottom);
    EXPECT_EQ(cd.ColSpan(), 1);  // gridSpan copies nothing
    EXPECT_EQ(CellDump(cd), "- 4/0 - -");
}

TEST(DocxStyles, RowRecordsResetAndAssign) {
    TRVOOXMLRowProperties row;
    row.FGridBefore = 2;
    row.FLook = {rvooxmltlHBand};
    // Band sizes become 1 here. A newly built record has 0 instead, as the snapshot test's dump
    // shows, so code that needs 1 has to call Reset.
    row.Reset();
    EXPECT_EQ(row.FRowBandSize, 1);
    EXPECT_EQ(row.FColBandSize, 1);
    EXPECT_TRUE(row.AutoFit());
    EXPECT_TRUE(row.FLook.Empty());
    EXPECT_EQ(row.FGridBefore, 0);

    TRVOOXMLRowProperties src;
    src.FGridAfter = 4;
    src.FColBandSize = 2;
    src.FInternalVBorder->SetBorderType(rtf_brdr_Double);
    src.FValidBorderProperties = {rbpBdrVType};
    // A new record already holds one cell, so this one is the second and the source now has two.
    src.CellProps()->AddNew()->SetBestWidth(77);
    // The second argument decides whether the cells come along: with true the target ends with
    // two, while the call with false below leaves the target with its own one.
    row.Assign(&src, true);
    EXPECT_EQ(row.FGridAfter, 4);
    EXPECT_EQ(row.FColBandSize, 2);
    EXPECT_EQ(row.FInternalVBorder->BorderType(), rtf_brdr_Double);
    EXPECT_EQ(row.FValidBorderProperties, src.FValidBorderProperties);
    EXPECT_EQ(row.CellProps()->Count(), 2);
    // A table-level record takes the shared part from a row record.
    TRVOOXMLDefRowProperties def;
    def.Assign(&src, false);
    EXPECT_EQ(def.FColBandSize, 2);
    EXPECT_EQ(def.CellProps()->Count(), 1);
}

TEST(DocxStyles, TableStylesListsBulletsAndThemeFonts) {
    TRVOOXMLTableStyleSheet ts;
    TRVOOXMLTableStyle* grid = ts.AddStyle();
    grid->FStyleId = u"TableGrid";
    TRVOOXMLTableStyle* fancy = ts.AddStyle();
    fancy->FStyleId = u"Fancy";
    fancy->FBasedOnId = u"TableGrid";
    ts.CalculateLinks();
    EXPECT_EQ(fancy->BasedOnIndex(), 0);
    EXPECT_EQ(grid->BasedOnIndex(), -1);
    EXPECT_EQ(ts.GetEntryObj(u"Fancy"), fancy);
    EXPECT_EQ(ts.GetEntryObj(u"fancy"), nullptr);
    EXPECT_EQ(ts.GetEntry(u""), -1);

    // The collection returns a base type, and the cast checks that a table style builds the
    // extended item. The asserts stop the test before a null pointer is used.
    auto* part = dynamic_cast<TRVOOXMLTableStyleItem*>(fancy->Items()->AddNew(rtf_tsot_HeadingRow));
    ASSERT_NE(part, nullptr);
    ASSERT_NE(dynamic_cast<TRVOOXMLDefRowProperties*>(part->RowProperties()), nullptr);
    part->FValidCharProperties = {rtpB};
    part->FValidTableBorderProperties = {rbpBdrHType};
    part->DefRowProperties()->FInternalHBorder->SetBorderType(rtf_brdr_Dot);
    auto* copy = dynamic_cast<TRVOOXMLTableStyleItem*>(grid->Items()->AddNew(rtf_tsot_WholeTable));
    // The target was created for the whole table, but Assign overwrites that too, so it ends up as
    // a heading row part.
    copy->Assign(part);
    EXPECT_EQ(copy->StyleOverrideType(), rtf_tsot_HeadingRow);
    EXPECT_EQ(copy->FValidCharProperties, part->FValidCharProperties);
    EXPECT_EQ(copy->FValidTableBorderProperties, part->FValidTableBorderProperties);
    EXPECT_EQ(copy->DefRowProperties()->FInternalHBorder->BorderType(), rtf_brdr_Dot);

    TRVOOXMLListStyleSheet ls;
    ls.AddStyle()->FStyleId = u"ListBullets";
    ls.AddStyle()->FStyleId = u"ListNumbers";
    EXPECT_EQ(ls.GetEntry(u"ListNumbers"), 1);
    EXPECT_EQ(ls.GetEntry(u"listnumbers"), -1);
    TRVOOXMLNumPicBulletCollection pb;
    pb.AddBullet()->FId = u"0";
    pb.AddBullet()->FId = u"1";
    EXPECT_EQ(pb.GetEntry(u"1"), 1);
    EXPECT_EQ(pb.GetEntry(u"2"), -1);

    TRVOOXMLThemeFont font;
    font.FLatin = u"Calibri";
    font.FFonts->AddUnicodeString(u"Jpan=Yu Gothic");
    // Clear has to empty both stores, the Latin name and the list of script entries, or fonts of
    // an earlier theme would linger.
    font.Clear();
    EXPECT_TRUE(font.FLatin.empty());
    EXPECT_EQ(font.FFonts->Count(), 0);
}

TEST(DocxStyles, StateSnapshotRestoresEqualRecords) {
    TOOXMLTextProps charSet{rtpB};
    TOOXMLParaProps paraSet{rppJc};
    TRVRTFCharProperties cur, paraChar;
    TRVRTFParaProperties para;
    TRVList rows, tables;
    cur.SetSizeDoubleNormal(30);
    paraChar.SetColor(0xFF112233);
    para.SetLeftIndentTw(360);
    para.Tabs()->GetTabAt(720);
    para.Border()->GetSides(rtf_side_Bottom)->SetBorderType(rtf_brdr_Double);
    // The row gets values that differ from the defaults, so a record rebuilt empty on Restore
    // would show up in the dump.
    auto* row = new TRVOOXMLRowProperties();
    row->SetHeightTw(300);
    row->SetHeading(true);
    row->FGridBefore = 1;
    row->CellProps()->Items(0)->SetBestWidth(1440);
    rows.Add(row);
    auto* tbl = new TRVOOXMLDefRowProperties();
    tbl->FRowBandSize = 2;
    tbl->FInternalHBorder->SetBorderType(rtf_brdr_Dot);
    tables.Add(tbl);
    // The refs hold addresses of the live variables, so the same struct serves for both Store and
    // Restore, and the variables must outlive it.
    TRVDocXFormattingRefs refs{&charSet, &paraSet, &cur, &paraChar, &para, &rows, &tables};

    // Taken before Store, so a Store that altered the live records would also make the comparison
    // fail.
    const std::string before = CharDump(cur) + "|" + CharDump(paraChar) + "|" + ParaDump(para) + "|" +
                               RowListDump(rows) + "|" + RowListDump(tables);
    TRVDocXState state;
    state.Store(refs);
    // A nested story changes everything.
    charSet = {rtpI};
    paraSet = {};
    cur.SetSizeDoubleNormal(10);
    paraChar.SetColor(0);
    para.SetLeftIndentTw(0);
    para.Tabs()->GetTabAt(2000);
    para.Border()->GetSides(rtf_side_Bottom)->SetBorderType(rtf_brdr_None);
    // This changes the listed record in place. The snapshot must therefore hold a copy of its
    // contents, as a saved pointer would bring back a height of 1.
    row->SetHeightTw(1);
    // One list grows and the other is emptied, so Restore has to bring back the number of records
    // as well as their values.
    rows.Add(new TRVOOXMLRowProperties());
    tables.Clear();
    state.Restore(refs);
    const std::string after = CharDump(cur) + "|" + CharDump(paraChar) + "|" + ParaDump(para) + "|" +
                              RowListDump(rows) + "|" + RowListDump(tables);
    EXPECT_EQ(after, before);
    // The literal guards against dumps that agree only because both lack something. In it
    // 4278190080 is 0xFF000000, the colour cur starts with, and 4279312947 is the 0xFF112233 set
    // above.
    EXPECT_EQ(before,
              "sz=30 color=4278190080 b=0 i=0 font= back=0 hl=0|sz=24 color=4279312947 b=0 i=0 font= back=0 hl=0|"
              "li=360 fi=0 sb=0 ls=240 jc=0 tabs=720:0, bottom=4/0|[row h=300 heading=1 cells=1 band=0 insideH=0 "
              "gridBefore=1 c0=1440]|[def h=0 heading=0 cells=1 band=2 insideH=5 c0=0]");
    // The dumps do not cover the two valid sets, so they are compared on their own.
    EXPECT_EQ(charSet, (TOOXMLTextProps{rtpB}));
    EXPECT_EQ(paraSet, (TOOXMLParaProps{rppJc}));
}
