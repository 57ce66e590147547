// Style collections: merging in its three modes, the similarity functions, duplicates, and the
// INI value encodings shared by every style class.
#include <gtest/gtest.h>

#include "StyleTestUtil.h"

using namespace rtl;
using styletest::IniText;

namespace {

// Merges small style collections and checks the resulting index map, in which entry i holds the
// destination index for incoming style i, or -1 if there is none. Smart merge reuses an equal
// style or appends, map picks the closest one and adds nothing, and append adds every incoming
// style. References between styles are then translated through the same map, so they stay valid in
// the destination. The remaining tests cover the scores behind the closest match and the text
// forms in which strings, flags, numbers and colors are kept in an INI file.
std::vector<Integer> Map(const TRVIntegerList& L) {
    std::vector<Integer> r;
    for (Integer i = 0; i < L.Count(); ++i) r.push_back(L[i]);
    return r;
}

// A collection of text styles with the given sizes (in points).
void FillSizes(TFontInfos& C, std::initializer_list<float> Sizes) {
    for (float s : Sizes) C.Add()->SetFontSize(s);
}

TEST(StyleMerge, SmartMergeOfIdenticalCollectionIsIdentity) {
    TRVStyle dst, src;
    TRVIntegerList map;
    dst.TextStyles()->MergeWith(src.TextStyles(), rvs_merge_SmartMerge, &map, nullptr);
    EXPECT_EQ(Map(map), (std::vector<Integer>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(dst.TextStyles()->Count(), 6);
    // The same map object is passed again. Its old six entries must be replaced, since the
    // expected result has only two.
    dst.ParaStyles()->MergeWith(src.ParaStyles(), rvs_merge_SmartMerge, &map, nullptr);
    EXPECT_EQ(Map(map), (std::vector<Integer>{0, 1}));
    EXPECT_EQ(dst.ParaStyles()->Count(), 2);
}

TEST(StyleMerge, SmartMergePrefersTheSameIndex) {
    TFontInfos dst, src;
    FillSizes(dst, {12, 14, 12});
    FillSizes(src, {20, 21, 12});
    TRVIntegerList map;
    dst.MergeWith(&src, rvs_merge_SmartMerge, &map, nullptr);
    // Sizes 20 and 21 match nothing and are appended as 3 and 4. Size 12 equals both dst 0 and dst
    // 2, and index 2 wins because it is also the incoming index.
    EXPECT_EQ(Map(map), (std::vector<Integer>{3, 4, 2}));
    ASSERT_EQ(dst.Count(), 5);
    // Appended styles lose the standard mark, while a reused style such as dst 2 keeps its own.
    EXPECT_FALSE(dst.Items(3)->Standard());
    EXPECT_FALSE(dst.Items(4)->Standard());
    EXPECT_TRUE(dst.Items(2)->Standard());
}

TEST(StyleMerge, SmartMergeNextStyleReferences) {
    TFontInfos dst, src;
    FillSizes(dst, {10, 12, 12});
    dst.Items(2)->SetNextStyleNo(0);
    // Incoming 0 refers forward to 1: matched regardless and, when appended, has no next style.
    // Incoming 1 refers back to 0, which maps to 0: it matches dst 2 only (dst 1 has no next).
    FillSizes(src, {10, 12, 13});
    src.Items(0)->SetNextStyleNo(1);
    src.Items(1)->SetNextStyleNo(0);
    src.Items(2)->SetNextStyleNo(2);  // refers to itself and matches nothing: appended
    TRVIntegerList map;
    dst.MergeWith(&src, rvs_merge_SmartMerge, &map, nullptr);
    // Size 10 maps to 0. Size 12 needs a next style of 0, which only dst 2 has. Size 13 is new and
    // lands at 3.
    EXPECT_EQ(Map(map), (std::vector<Integer>{0, 2, 3}));
    // The merge writes to the incoming collection: the forward reference is cleared in src itself,
    // so a caller cannot count on src being unchanged.
    EXPECT_EQ(src.Items(0)->NextStyleNo(), -1);
    // The appended style's own reference is brought into the destination's index space.
    EXPECT_EQ(dst.Items(3)->NextStyleNo(), 3);
    // Styles that were there before keep their references.
    EXPECT_EQ(dst.Items(0)->NextStyleNo(), -1);
    EXPECT_EQ(dst.Items(2)->NextStyleNo(), 0);
}

TEST(StyleMerge, MapIntoEmptyCollectionGivesMinusOne) {
    TFontInfos dst;
    TRVStyle src;
    TRVIntegerList map;
    dst.MergeWith(src.TextStyles(), rvs_merge_Map, &map, nullptr);
    // Map mode adds nothing, so with an empty destination each of the six default text styles has
    // no target.
    EXPECT_EQ(Map(map), (std::vector<Integer>(6, -1)));
    EXPECT_EQ(dst.Count(), 0);
}

TEST(StyleMerge, MapChoosesTheClosestStylePreferringTheSameJump) {
    TFontInfos dst, src;
    FillSizes(dst, {10, 20, 11});
    dst.Items(2)->SetJump(true);
    FillSizes(src, {19, 10});
    src.Items(1)->SetJump(true);  // hypertext: only dst 2 has the same flag
    TRVIntegerList map;
    dst.MergeWith(&src, rvs_merge_Map, &map, nullptr);
    // Size 19 is closest to 20 at index 1. The incoming 10 pt hypertext style goes to the 11 pt
    // one at index 2, although dst 0 has exactly its size, because the jump flag comes first.
    EXPECT_EQ(Map(map), (std::vector<Integer>{1, 2}));
    EXPECT_EQ(dst.Count(), 3);
    // Without any hypertext style in the destination, the closest other style is taken.
    dst.Items(2)->SetJump(false);
    // Map mode left the three destination styles as they were, so the merge can be repeated. Now
    // dst 0 with its equal size wins.
    dst.MergeWith(&src, rvs_merge_Map, &map, nullptr);
    EXPECT_EQ(Map(map), (std::vector<Integer>{1, 0}));
}

TEST(StyleMerge, MapFirstOfEqualValuesWins) {
    TFontInfos dst, src;
    FillSizes(dst, {12, 12});
    FillSizes(src, {12});
    TRVIntegerList map;
    dst.MergeWith(&src, rvs_merge_Map, &map, nullptr);
    // Both candidates score the same, so a later style must score strictly higher to replace an
    // earlier one.
    EXPECT_EQ(Map(map), (std::vector<Integer>{0}));
}

TEST(StyleMerge, AppendRemapsReferences) {
    TFontInfos dst, src;
    FillSizes(dst, {1, 2, 3, 4, 5});
    FillSizes(src, {6, 7, 8});
    // Base and next numbers are indices into src. With five styles already in dst, incoming index
    // i ends up at 5 + i.
    src.Items(2)->SetBaseStyleNo(1);
    src.Items(0)->SetNextStyleNo(2);
    src.Items(1)->SetBaseStyleNo(7);  // beyond the incoming collection: dropped, not read
    TRVIntegerList map;
    std::vector<TCustomRVInfo*> added;
    // The callback collects the styles it is told about, so the size check at the end shows one
    // call for each appended style and none for the five old ones.
    dst.OnAfterAddStyle = [&](TPersistent*, TCustomRVInfo* s) { added.push_back(s); };
    TRVStyle doc;  // any object stands for the document here
    dst.MergeWith(&src, rvs_merge_Append, &map, nullptr, &doc);
    EXPECT_EQ(Map(map), (std::vector<Integer>{5, 6, 7}));
    ASSERT_EQ(dst.Count(), 8);
    EXPECT_EQ(dst.Items(7)->BaseStyleNo(), 6);
    // This reference pointed forward, from 0 to 2, and is kept as 7. Append knows where every
    // incoming style will land, whereas smart merge drops forward references.
    EXPECT_EQ(dst.Items(5)->NextStyleNo(), 7);
    EXPECT_EQ(dst.Items(6)->BaseStyleNo(), -1);
    for (Integer i = 5; i < 8; ++i) EXPECT_FALSE(dst.Items(i)->Standard());
    EXPECT_EQ(added.size(), 3u);
}

TEST(StyleMerge, ParagraphStylesRemapDefStyleNoOnlyWithTextMapping) {
    TParaInfos dst, src;
    dst.Add();
    src.Add()->SetDefStyleNo(1);
    // The indent makes the incoming style differ from the default one in dst, so smart merge
    // appends it at index 1.
    src.Items(0)->SetLeftIndent(5);
    src.Items(0)->SetNextParaNo(0);
    TRVIntegerList map, textMap;
    dst.MergeWith(&src, rvs_merge_SmartMerge, &map, nullptr);
    EXPECT_EQ(Map(map), (std::vector<Integer>{1}));
    // Without a text style map the text style number cannot be translated and stays 1, while the
    // paragraph reference, checked next, moves from 0 to 1 through the paragraph map.
    EXPECT_EQ(dst.Items(1)->DefStyleNo(), 1);
    EXPECT_EQ(dst.Items(1)->NextParaNo(), 1);
    // The list is indexed by the old text style number: 0 becomes 4 and 1 becomes 9. DefStyleNo 1
    // therefore turns into 9 in the next merge.
    textMap.Add(4);
    textMap.Add(9);
    dst.MergeWith(&src, rvs_merge_Append, &map, &textMap);
    EXPECT_EQ(dst.Items(2)->DefStyleNo(), 9);
}

TEST(StyleMerge, FindDuplicate) {
    TFontInfos c;
    FillSizes(c, {10, 12, 10, 12});
    // The search covers the whole collection except the style itself, so the duplicate may lie
    // before it, as 0 does for 2, or after it, as 3 does for 1.
    EXPECT_EQ(c.FindDuplicate(2), 0);
    EXPECT_EQ(c.FindDuplicate(1), 3);
    c.Items(3)->SetFontName(u"ARIAL");  // font names compare without regard to case
    EXPECT_EQ(c.FindDuplicate(1), 3);
    c.Items(3)->SetColor(0xFF010203);
    EXPECT_EQ(c.FindDuplicate(1), -1);
    TFontInfos empty;
    // Index 0 does not exist in an empty collection, and the answer is still -1.
    EXPECT_EQ(empty.FindDuplicate(0), -1);
}

TEST(StyleMerge, AssignToStringListGivesNames) {
    TRVStyle st;
    TStringList sl;
    // The target is a string list, not another style collection, so it receives one line for each
    // style, in index order.
    st.TextStyles()->AssignTo(&sl);
    ASSERT_EQ(sl.Count(), 6);
    EXPECT_EQ(sl.Strings(1), u"Heading");
}

// ---------------------------------------------------------------- similarity

TEST(StyleSimilarity, Functions) {
    struct Row {
        Integer Got, Expected;
    };
    // The integer and float rows follow weight × (1 - 2 × |a - b| / (a + b)), rounded. For 0 and 5
    // that is 1 - 10 / 5 = -1, hence -1000. Equal values take the full weight, even when both are
    // 0, and unequal values whose sum is 0, such as 5 and -5, give 0 instead of dividing by zero.
    const Row rows[] = {
        {RVIntSimilarityValue(0, 0, 1000), 1000},
        {RVIntSimilarityValue(0, 5, 1000), -1000},
        {RVIntSimilarityValue(10, 10, 300), 300},
        {RVIntSimilarityValue(5, -5, 300), 0},
        {RVIntSimilarityValue(1, 3, 1000), 0},      // 1 - 2*2/4 = 0
        {RVIntSimilarityValue(3, 5, 100), 50},      // 1 - 4/8
        {RVIntSimilarityValue(7, 9, 1), 1},         // 0.75 rounds to 1
        {RVIntSimilarityValue(1, 3, 3), 0},
        // Opposite signs make the formula unbounded: a term is held at 10,000,000.
        {RVIntSimilarityValue(2147483647, -2147483646, 100000), -10000000},
        {RVIntSimilarityValue(-2147483647, 2147483647, 100000), 0},
        {RVFloatSimilarityValue(5000, 20, 20), 5000},
        {RVFloatSimilarityValue(5000, 0, 0), 5000},
        {RVFloatSimilarityValue(5000, 1, -1), 0},
        {RVFloatSimilarityValue(5000, 20, 22), 4524},  // (1 - 4/42) * 5000 = 4523.8
        {RVColorSimilarityValue(0, 0, 3333, 3000), 12999},
        {RVColorSimilarityValue(0xFF000000, 0, 3333, 3000), 0},
        {RVColorSimilarityValue(0xFF000000, 0xFF000000, 3333, 3000), 3000},
        {RVColorSimilarityValue(0xFFFF0000, 0xFF000000, 3333, 3000), -3333},  // dark vs light: no bonus
        {RVColorSimilarityValue(0x00102030, 0xFF102030, 10, 7), 7},          // alpha is not looked at
        {RVUnitsPerPixelAt96(rvstuPixels), 1},
        {RVUnitsPerPixelAt96(rvstuTwips), 15},
        {RVUnitsPerPixelAt96(rvstuEMU), 9525},
    };
    // The results were computed when the table was built, so the row number is what leads from a
    // failure back to its inputs.
    for (std::size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(rows[i].Got, rows[i].Expected) << "row " << i;
}

// ---------------------------------------------------------------- INI encodings

TEST(StyleIni, UnicodeStringGetsAHexTwin) {
    TMemIniFile ini(u"");
    RVWriteUnicodeStringToINI(&ini, u"S", u"StyleName", u"Caf\u00E9", u"");
    RVWriteUnicodeStringToINI(&ini, u"S", u"Plain", u"abc", u"");
    RVWriteUnicodeStringToINI(&ini, u"S", u"Same", u"x", u"x");
    // Only the name with a character outside ASCII gets a _Hex key, with four digits for each
    // UTF-16 unit. Same is missing because its value equals the default passed in. The C3 A9 pair
    // is the UTF-8 form of the last letter.
    EXPECT_EQ(IniText(ini), "[S]\nStyleName=Caf\xC3\xA9\nStyleName_Hex=00430061006600E9\nPlain=abc\n\n");
    EXPECT_EQ(RVReadUnicodeStringFromINI(&ini, u"S", u"StyleName", u"d"), u"Caf\u00E9");
    // The hexadecimal twin is preferred; a damaged one reads as empty.
    ini.WriteString(u"S", u"StyleName_Hex", u"0041");
    // The plain key still holds the old name, so reading A proves which of the two keys was used.
    EXPECT_EQ(RVReadUnicodeStringFromINI(&ini, u"S", u"StyleName", u"d"), u"A");
    ini.WriteString(u"S", u"StyleName_Hex", u"004");
    EXPECT_EQ(RVReadUnicodeStringFromINI(&ini, u"S", u"StyleName", u"d"), u"");
    ini.WriteString(u"S", u"StyleName_Hex", u"00zz");
    EXPECT_EQ(RVReadUnicodeStringFromINI(&ini, u"S", u"StyleName", u"d"), u"");
    // A missing key gives the default, unlike a damaged hex value, which gives an empty string.
    EXPECT_EQ(RVReadUnicodeStringFromINI(&ini, u"S", u"Missing", u"d"), u"d");
    // D83D and DE00 are a surrogate pair that forms one character, and hex digits are accepted in
    // either case.
    EXPECT_EQ(RVDecodeHexToUnicode(u"d83dDE00"), u"\U0001F600");
}

TEST(StyleIni, LongStringsArePieces) {
    TMemIniFile ini(u"");
    RVWriteLongStringToINI(&ini, u"S", u"A", String(500, u'x'));
    RVWriteLongStringToINI(&ini, u"S", u"B", String(501, u'y'));
    RVWriteLongStringToINI(&ini, u"S", u"C", String());
    std::vector<String> keys;
    ini.ReadSection(u"S", keys);
    // A piece holds up to 500 characters: 500 fit in one, 501 need a second with a single
    // character, and an empty string writes no key at all.
    EXPECT_EQ(keys, (std::vector<String>{u"A_0", u"B_0", u"B_1"}));
    EXPECT_EQ(ini.ReadString(u"S", u"B_1", u""), u"y");
    EXPECT_EQ(RVReadLongStringFromINI(&ini, u"S", u"B"), String(501, u'y'));
    EXPECT_EQ(RVReadLongStringFromINI(&ini, u"S", u"C"), u"");
}

TEST(StyleIni, BooleansIntegersAndFontStyles) {
    TMemIniFile ini(u"");
    RVWriteBooleanToINI(&ini, u"S", u"T", true, false);
    RVWriteBooleanToINI(&ini, u"S", u"F", false, true);
    RVWriteBooleanToINI(&ini, u"S", u"D", true, true);
    RVWriteIntegerToINI(&ini, u"S", u"I", 5, 0);
    RVWriteIntegerToINI(&ini, u"S", u"J", 0, 0);
    RVWriteColorToINI(&ini, u"S", u"C", 0xFF0000FF, 0);
    // D and J equal their defaults and are left out. The color is written as a signed 32-bit
    // number: 0xFF0000FF is 4278190335, and minus 4294967296 that gives -16776961.
    EXPECT_EQ(IniText(ini), "[S]\nT=Yes\nF=No\nI=5\nC=-16776961\n\n");
    EXPECT_TRUE(RVReadBooleanFromINI(&ini, u"S", u"T", false));
    ini.WriteString(u"S", u"T", u"yes");
    EXPECT_TRUE(RVReadBooleanFromINI(&ini, u"S", u"T", false));
    ini.WriteString(u"S", u"T", u"1");
    // A value that is present but not recognized reads as false; the default of true applies only
    // when the key is missing.
    EXPECT_FALSE(RVReadBooleanFromINI(&ini, u"S", u"T", true));
    EXPECT_TRUE(RVReadBooleanFromINI(&ini, u"S", u"Missing", true));
    EXPECT_EQ(RVReadColorFromINI(&ini, u"S", u"C", 0), 0xFF0000FFu);
    ini.WriteString(u"S", u"I", u"five");
    // Integers behave differently: text that is not a number falls back to the default.
    EXPECT_EQ(RVReadIntegerFromINI(&ini, u"S", u"I", 9), 9);
    EXPECT_EQ(RVFontStyleToString({fmx::fsStrikeOut, fmx::fsBold, fmx::fsUnderline}), u"BUS");
    EXPECT_EQ(RVFontStyleToString({}), u"");
    // Letters are read in either case and any order, and the unknown x is skipped. Writing uses a
    // fixed order, as BUS shows.
    EXPECT_EQ(RVStringToFontStyle(u"sxIb"), (fmx::TFontStyles{fmx::fsStrikeOut, fmx::fsItalic, fmx::fsBold}));
}

TEST(StyleIni, StandardIsWrittenOnlyAsZero) {
    TMemIniFile ini(u"");
    TFontInfo f;
    f.SetStandard(false);
    f.SetStyleName(u"");
    // The qualified call runs the base class part alone, so no font properties reach the file. The
    // %s in the pattern is replaced by the property name, which gives XStandard.
    f.TCustomRVInfo::SaveToINI(&ini, u"S", u"X%s");
    EXPECT_EQ(IniText(ini), "[S]\nXStandard=0\n\n");
    TFontInfo g;
    g.TCustomRVInfo::LoadFromINI(&ini, u"S", u"X%s", u"dflt");
    EXPECT_FALSE(g.Standard());
    EXPECT_EQ(g.StyleName(), u"dflt");
    ini.WriteString(u"S", u"XStandard", u"1");
    g.TCustomRVInfo::LoadFromINI(&ini, u"S", u"X%s", u"dflt");
    EXPECT_TRUE(g.Standard());
    ini.WriteString(u"S", u"XStandard", u"256");  // only the low byte counts
    g.TCustomRVInfo::LoadFromINI(&ini, u"S", u"X%s", u"dflt");
    // 256 is 0x100, whose low byte is 0, so it reads as false although the number is not zero.
    EXPECT_FALSE(g.Standard());
    TMemIniFile empty(u"");
    g.TCustomRVInfo::LoadFromINI(&empty, u"S", u"X%s", u"dflt");
    // The style was not standard just before, so loading from an empty file must actively set the
    // default of true instead of leaving the field alone.
    EXPECT_TRUE(g.Standard());
    EXPECT_EQ(g.BaseStyleNo(), -1);
}

TEST(StyleIni, StyleTemplateIdGoesToIniWhenNotMinusOne) {
    TRVStyle st;
    TMemIniFile ini(u"");
    TFontInfo* f = st.TextStyles()->Items(0);
    // 0 is a real template number, and only -1 means none, so it has to be written.
    f->SetStyleTemplateId(0);
    f->TCustomFontOrParaRVInfo::SaveToINI(&ini, u"S", u"F%s");
    // The fallback text none separates a key that was written as 0 from one that was never
    // written.
    EXPECT_EQ(ini.ReadString(u"S", u"FStyleTemplateId", u"none"), u"0");
    st.IgnoreStyleTemplates = true;
    // A second file is needed, because the first already contains the key and would hide whether
    // this save wrote it.
    TMemIniFile ini2(u"");
    f->TCustomFontOrParaRVInfo::SaveToINI(&ini2, u"S", u"F%s");
    EXPECT_FALSE(ini2.ValueExists(u"S", u"FStyleTemplateId"));
}

}  // namespace
