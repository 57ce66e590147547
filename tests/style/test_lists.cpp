// List styles: level defaults, equality and similarity, list identities, number patterns,
// component streams and INI round trips.
#include <gtest/gtest.h>

#include <set>

#include "StyleTestUtil.h"

using namespace rtl;
using styletest::CollectionBytes;
using styletest::IniText;
using styletest::ReadCollectionBytes;

namespace {

// Builds small list levels and list styles in memory and checks how they compare, how they are
// numbered and what survives a save and a load. A list style holds an ordered collection of levels
// and an identity that is created on the first ListID call, just as a level's font is created on
// the first Font call, so the order of reads matters in several tests. The comparison flags leave
// the starting number or the identity out of account. The stream and INI tests save a collection,
// search the saved text for expected names and values, then load it into a second object and
// compare.
TRVListLevel* AddLevel(TRVListInfo* L, TRVListType Type) {
    TRVListLevel* lv = L->Levels()->Add();
    lv->SetListType(Type);
    return lv;
}

}  // namespace

TEST(ListLevel, Defaults) {
    styletest::Init();
    TRVListLevel lv;
    EXPECT_EQ(lv.ListType(), rvlstBullet);
    EXPECT_EQ(lv.FormatString(), u"\u00B7");
    EXPECT_EQ(lv.FirstIndent(), 10);
    EXPECT_EQ(lv.LeftIndent(), 0);
    EXPECT_EQ(lv.StartFrom(), 1);
    EXPECT_EQ(lv.Options(), (TRVListLevelOptions{rvloContinuous, rvloLevelReset}));
    // This check has to come before the first Font call, because that call creates the object.
    EXPECT_FALSE(lv.HasFontObject());
    EXPECT_FALSE(lv.HasPicture());
    // Reading the font creates Arial 8 pt black.
    TRVMarkerFont* f = lv.Font();
    EXPECT_TRUE(lv.HasFontObject());
    EXPECT_EQ(f->Name(), u"Arial");
    EXPECT_FLOAT_EQ(f->FontSize(), 8);
    EXPECT_EQ(f->Color(), rvclBlack);
    EXPECT_TRUE(f->IsDefault());
    // The trailing 10 agrees with the first indent checked above.
    EXPECT_EQ(lv.GetDisplayName(), u"bullet 0/0/10");
}

TEST(ListLevel, Classifications) {
    struct Case { TRVListType t; bool font, numbering, variable; };
    // Counting, using a font and having a variable width are separate properties:
    // rvlstImageListCounter counts, yet uses no font and has no variable width, while rvlstBullet
    // uses a font without counting.
    const Case cases[] = {
        {rvlstBullet, true, false, false},          {rvlstPicture, false, false, false},
        {rvlstImageList, false, false, false},      {rvlstDecimal, true, true, true},
        {rvlstLowerGreek, true, true, true},        {rvlstImageListCounter, false, true, false},
        {rvlstUnicodeBullet, true, false, false},
    };
    for (const Case& c : cases) {
        TRVListLevel lv;
        lv.SetListType(c.t);
        // The type number is added to the message because a failure inside the loop would not show
        // which row it came from.
        EXPECT_EQ(lv.UsesFont(), c.font) << int(c.t);
        EXPECT_EQ(lv.HasNumbering(), c.numbering) << int(c.t);
        EXPECT_EQ(lv.HasVariableWidth(), c.variable) << int(c.t);
    }
}

TEST(ListLevel, AbsentAndDefaultFontsCompareEqual) {
    TRVListLevel a, b;
    EXPECT_TRUE(a.IsSimpleEqual(&b, false));
    b.Font();  // Arial 8 pt black: the default
    EXPECT_TRUE(a.IsSimpleEqual(&b, false));
    // Compared in both directions, since either side may be the one without a font object.
    EXPECT_TRUE(b.IsSimpleEqual(&a, false));
    // Level a still has no font object here, so its implied 8 pt is what differs from 9.
    b.Font()->SetFontSize(9);
    EXPECT_FALSE(a.IsSimpleEqual(&b, false));
    a.Font()->SetFontSize(9);
    a.Font()->SetName(u"ARIAL");  // names compare without case
    EXPECT_TRUE(a.IsSimpleEqual(&b, false));
    a.SetFormatString(u"*");
    EXPECT_FALSE(a.IsSimpleEqual(&b, false));
}

TEST(ListLevel, StartFromMattersOnlyForCountingLevels) {
    for (TRVListType t : {rvlstDecimal, rvlstBullet}) {
        TRVListLevel a, b;
        a.SetListType(t);
        b.SetListType(t);
        b.SetStartFrom(5);
        EXPECT_TRUE(a.IsSimpleEqual(&b, true));
        // The starts are 1 and 5. With the flag false they make decimal levels differ, but bullets
        // never show a number, so the bullet pair stays equal.
        EXPECT_EQ(a.IsSimpleEqual(&b, false), t == rvlstBullet);
    }
}

TEST(ListLevel, SymbolFontTextsCompareAsSymbolCodes) {
    TRVListLevel a, b;
    a.Font()->SetName(u"Symbol");
    b.Font()->SetName(u"Symbol");
    a.SetFormatString(u"\uF0B7");
    b.SetFormatString(u"\u00B7");
    // U+F0B7 and U+00B7 share the low byte B7, which is the character code in a symbol font. Under
    // Arial, below, the same two strings are different characters.
    EXPECT_TRUE(a.IsSimpleEqual(&b, false));
    a.Font()->SetName(u"Arial");
    b.Font()->SetName(u"Arial");
    EXPECT_FALSE(a.IsSimpleEqual(&b, false));
}

TEST(ListLevel, NumberPatternGoesThroughCheckedFormatter) {
    TRVListLevel lv;
    lv.SetListType(rvlstDecimal);
    lv.SetFormatString(u"%0:s.%1:s.");
    // Each %N:s takes the text at index N, so index 0 gives 3, index 1 gives 2, and the literal
    // dots stay in place.
    EXPECT_EQ(lv.FormatMarkerText({u"3", u"2"}), u"3.2.");
    // Asks for a level it is not given, or is malformed: shown as it is.
    lv.SetFormatString(u"%5:s)");
    EXPECT_EQ(lv.FormatMarkerText({u"1"}), u"%5:s)");
    lv.SetFormatString(u"%0:d");
    // The marker texts are strings, so a pattern that asks for a decimal argument cannot be filled
    // and comes back unchanged.
    EXPECT_EQ(lv.FormatMarkerText({u"1"}), u"%0:d");
    lv.SetFormatString(u"%");
    EXPECT_EQ(lv.FormatMarkerText({}), u"%");
}

TEST(ListInfo, IdentityDrawnOnceAndDistinct) {
    TRVStyle s1, s2;
    TRVListInfo* a = s1.ListStyles()->Add();
    TRVListInfo* b = s2.ListStyles()->Add();
    // StoredListID reports the field without creating an identity; 0 means that none has been
    // drawn yet.
    EXPECT_EQ(a->StoredListID(), 0);
    Integer ida = a->ListID();
    EXPECT_GT(ida, 0);
    EXPECT_LE(ida, 2147483646);
    // The second call must return the stored value, because a list that changed its identity on
    // each read could not be matched later.
    EXPECT_EQ(a->ListID(), ida);
    EXPECT_NE(b->ListID(), ida);
    std::set<Integer> seen;
    for (int i = 0; i < 200; ++i) {
        TRVListInfo l;
        seen.insert(l.ListID());
    }
    // A set drops repeats, so a size of 200 proves that no two of the 200 temporary lists shared
    // an identity.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(ListInfo, CopiedStyleGetsNewIdentityUnlessTargetAllowsIt) {
    TRVStyle src, dst;
    TRVListInfo* a = src.ListStyles()->Add();
    AddLevel(a, rvlstDecimal);
    TRVListInfo* b = dst.ListStyles()->Add();
    b->Assign(a);
    // Assign copies the levels but not the identity, so two lists in different documents are not
    // taken for the same list.
    EXPECT_NE(b->ListID(), a->ListID());
    EXPECT_EQ(b->Levels()->Count(), 1);
    // The last argument leaves the identity out of the comparison. With it false, the same pair is
    // unequal although the levels match.
    EXPECT_TRUE(b->IsSimpleEqual(a, false, true));
    EXPECT_FALSE(b->IsSimpleEqual(a, false, false));
    EXPECT_FALSE(b->IsSimpleEqualEx(a, nullptr));
    // The flag belongs to the destination collection and must be set before Assign. It affects c
    // only; b was assigned earlier and keeps its own identity.
    dst.ListStyles()->FRodoVudaAllowAssignListID = true;
    TRVListInfo* c = dst.ListStyles()->Add();
    c->Assign(a);
    EXPECT_EQ(c->ListID(), a->ListID());
    EXPECT_TRUE(c->IsSimpleEqualEx(a, nullptr));
}

TEST(ListInfo, SimilarityCostsHundredPerExtraLevel) {
    TRVListInfo a, b;
    for (TRVListInfo* l : {&a, &b}) {
        AddLevel(l, rvlstDecimal);
        AddLevel(l, rvlstBullet);
    }
    // The value is kept as a base for the later steps. It works out as 100 + 2 × 6400 = 12900.
    Integer two = a.SimilarityValue(&b);
    // Two equal levels (5000 + 14 × 100 each) and the same preview flag; the IDs differ.
    EXPECT_EQ(two, 100 + 2 * (5000 + 1400));
    AddLevel(&a, rvlstBullet);
    // Level 2 of a has no partner in b, which takes 100 off: 12900 becomes 12800.
    EXPECT_EQ(a.SimilarityValue(&b), two - 100);
    b.SetListID(a.ListID());
    // Equal identities add 50, giving 12850, so identity weighs far less than a single matching
    // level.
    EXPECT_EQ(a.SimilarityValue(&b), two - 100 + 50);
}

TEST(ListInfo, Numbering) {
    TRVListInfo l;
    EXPECT_FALSE(l.HasNumbering());
    // With no levels there is nothing that fails the test, so AllNumbered is true while
    // HasNumbering is false.
    EXPECT_TRUE(l.AllNumbered());
    AddLevel(&l, rvlstBullet);
    AddLevel(&l, rvlstUpperRoman);
    EXPECT_TRUE(l.HasNumbering());
    // One bullet is enough to make AllNumbered false, and one Roman level is enough to make
    // HasNumbering and HasVariableWidth true.
    EXPECT_FALSE(l.AllNumbered());
    EXPECT_TRUE(l.HasVariableWidth());
}

TEST(ListInfos, FindSuchStyleAndFindStyleWithLevels) {
    TRVStyle st;
    TRVListInfos* ls = st.ListStyles();
    TRVListInfo probe;
    AddLevel(&probe, rvlstDecimal)->SetLeftIndent(24);
    // The second argument decides what happens on a miss: false returns -1 and leaves the
    // collection alone, true appends a copy and returns its index.
    EXPECT_EQ(ls->FindSuchStyle(&probe, false), -1);
    EXPECT_EQ(ls->FindSuchStyle(&probe, true), 0);
    // A style added by the search is marked as not standard, which tells it apart from styles
    // defined by the program.
    EXPECT_FALSE(ls->GetItem(0)->Standard());
    EXPECT_EQ(ls->FindSuchStyle(&probe, false), 0);  // identity ignored
    TRVListLevelCollection levels;
    levels.Add()->SetListType(rvlstLowerAlpha);
    EXPECT_EQ(ls->FindStyleWithLevels(&levels, u"Added", false), -1);
    EXPECT_EQ(ls->FindStyleWithLevels(&levels, u"Added", true), 1);
    EXPECT_EQ(ls->GetItem(1)->StyleName(), u"Added");
    EXPECT_TRUE(ls->GetItem(1)->OneLevelPreview());
    // Only the levels decide the match: entry 0 was never given the name x, yet it is found.
    EXPECT_EQ(ls->FindStyleWithLevels(probe.Levels(), u"x", false), 0);
}

TEST(ListInfo, ConvertsLevelLengths) {
    TRVStyle st;
    TRVListInfo* l = st.ListStyles()->Add();
    TRVListLevel* lv = AddLevel(l, rvlstBullet);
    lv->SetLeftIndent(96);
    lv->SetMarkerIndent(48);
    lv->SetImageWidth(16);
    // At 96 pixels per inch one pixel is 1440 / 96 = 15 twips, so 96 becomes 1440, 48 becomes 720
    // and 16 becomes 240. The untouched default first indent of 10 is converted too, to 150.
    st.ConvertToDifferentUnits(rvstuTwips);
    EXPECT_EQ(lv->LeftIndent(), 1440);
    EXPECT_EQ(lv->MarkerIndent(), 720);
    EXPECT_EQ(lv->FirstIndent(), 150);
    EXPECT_EQ(lv->ImageWidth(), 240);
}

TEST(ListFont, FractionalSizeStreamsAsSizeAndSizeFloat) {
    TRVStyle st;
    TRVListInfo* l = st.ListStyles()->Add();
    TRVListLevel* lv = AddLevel(l, rvlstDecimal);
    lv->Font()->SetFontSize(10.5f);
    // The top byte 0x80 is an alpha value other than fully opaque, and this color is expected to
    // bring ColorOpacity into the stream.
    lv->Font()->SetColor(0x80FF0000);
    lv->SetFormatString(u"%0:s.");
    lv->SetFormatStringW(u"\u2022");
    lv->SetStartFrom(3);
    std::string bytes = CollectionBytes(st.ListStyles());
    EXPECT_NE(bytes.find("SizeFloat"), std::string::npos);
    EXPECT_NE(bytes.find("ColorOpacity"), std::string::npos);
    EXPECT_NE(bytes.find("FormatStringCodeW"), std::string::npos);
    EXPECT_NE(bytes.find("00250030003A0073002E"), std::string::npos);  // "%0:s." as hex units
    EXPECT_NE(bytes.find("FormatStringWCode"), std::string::npos);
    EXPECT_NE(bytes.find("LstID"), std::string::npos);
    TRVStyle back;
    ReadCollectionBytes(bytes, back.ListStyles());
    ASSERT_EQ(back.ListStyles()->Count(), 1);
    TRVListInfo* b = back.ListStyles()->GetItem(0);
    // StoredListID is read here because ListID would draw a new value if the stream had not
    // delivered one, hiding the cause of a mismatch.
    EXPECT_EQ(b->StoredListID(), l->ListID());
    TRVListLevel* blv = b->Levels()->GetItem(0);
    EXPECT_FLOAT_EQ(blv->Font()->FontSize(), 10.5f);
    EXPECT_EQ(blv->Font()->Color(), 0x80FF0000u);
    EXPECT_EQ(blv->FormatString(), u"%0:s.");
    EXPECT_EQ(blv->FormatStringW(), u"\u2022");
    EXPECT_EQ(blv->StartFrom(), 3);
    // Both flags are false, so the starting number and the identity must have survived the stream
    // as well.
    EXPECT_TRUE(b->IsSimpleEqual(l, false, false));
}

TEST(ListFont, WholeSizeStreamsWithoutSizeFloat) {
    TRVStyle st;
    TRVListLevel* lv = AddLevel(st.ListStyles()->Add(), rvlstBullet);
    lv->Font()->SetFontSize(10.5f);
    std::string withFloat = CollectionBytes(st.ListStyles());
    EXPECT_NE(withFloat.find("SizeFloat"), std::string::npos);
    // The same level is saved again after its size becomes whole, so a fraction left over from the
    // first save would show up here.
    lv->Font()->SetFontSize(12);
    std::string whole = CollectionBytes(st.ListStyles());
    EXPECT_EQ(whole.find("SizeFloat"), std::string::npos);
    // This search would also hit SizeFloat, so it means something only after the check that
    // SizeFloat is absent.
    EXPECT_NE(whole.find("Size"), std::string::npos);
    EXPECT_EQ(whole.find("FormatStringCodeW"), std::string::npos);  // the default bullet
}

TEST(ListIni, RoundTripKeepsLevelsButNotStartFrom) {
    TRVStyle st;
    TRVListInfos* ls = st.ListStyles();
    TRVListInfo* l = ls->Add();
    l->SetStyleName(u"Numbers");
    l->SetOneLevelPreview(true);
    l->SetListID(12345);
    TRVListLevel* a = AddLevel(l, rvlstBullet);
    a->SetFormatString(u"\u2013");
    a->Font()->SetName(u"Courier New");
    a->Font()->SetFontSize(12);
    a->Font()->SetStyle(fmx::TFontStyles{fmx::fsBold, fmx::fsItalic});
    TRVListLevel* b = AddLevel(l, rvlstDecimal);
    b->SetFormatString(u"%0:s.%1:s");
    b->SetLeftIndent(36);
    b->SetOptions({rvloLevelReset});
    b->SetStartFrom(4);
    b->SetFormatStringW(u"\u263A");
    TMemIniFile ini(u"");
    ls->SaveToINI(&ini, u"S");
    std::string text = IniText(ini);
    EXPECT_NE(text.find("ListCount=1"), std::string::npos);
    EXPECT_NE(text.find("ListLevelsCount0=2"), std::string::npos);
    // Keys carry the list index after List and the level index at the end, so this is level 1 of
    // list 0, the decimal one.
    EXPECT_NE(text.find("List0LvlListType1=3"), std::string::npos);
    // The options set on level 1 leave out rvloContinuous, and that departure from the default is
    // written as No.
    EXPECT_NE(text.find("List0LvlContinuous1=No"), std::string::npos);
    EXPECT_EQ(text.find("LevelReset"), std::string::npos);
    // The height is in pixels at 96 per inch and negative: 12 × 96 / 72 = 16. The letters BI stand
    // for bold and italic.
    EXPECT_NE(text.find("List0LvlFont0=Courier New,-16,BI,0,"), std::string::npos);
    // The bytes of U+263A are written low byte first, 3A then 26, unlike the hex units in the
    // component stream.
    EXPECT_NE(text.find("List0LvlFormatStringW1=3A26"), std::string::npos);
    EXPECT_NE(text.find("ListListId0=12345"), std::string::npos);
    EXPECT_EQ(text.find("StartFrom"), std::string::npos);

    TRVStyle st2;
    st2.ListStyles()->Add();  // cleared by loading
    st2.ListStyles()->LoadFromINI(&ini, u"S");
    ASSERT_EQ(st2.ListStyles()->Count(), 1);
    TRVListInfo* r = st2.ListStyles()->GetItem(0);
    EXPECT_EQ(r->StyleName(), u"Numbers");
    EXPECT_TRUE(r->OneLevelPreview());
    EXPECT_EQ(r->ListID(), 12345);
    ASSERT_EQ(r->Levels()->Count(), 2);
    EXPECT_EQ(r->Levels()->GetItem(1)->StartFrom(), 1);
    // The start of 4 was not saved and came back as 1, so the original is set to 1 before the full
    // comparison.
    b->SetStartFrom(1);
    EXPECT_TRUE(r->IsSimpleEqual(l, false, false));
    // Level 1 never had its font read, and neither saving, loading nor the comparison above may
    // create one.
    EXPECT_FALSE(r->Levels()->GetItem(1)->HasFontObject());
    EXPECT_EQ(r->Levels()->GetItem(0)->Font()->Style(), (fmx::TFontStyles{fmx::fsBold, fmx::fsItalic}));
}

TEST(ListIni, DamagedValuesReadSafely) {
    TMemIniFile ini(u"");
    ini.WriteString(u"S", u"ListCount", u"1");
    // Each value below is damaged in its own way. The checks expect a bounded level count, the
    // default bullet for an unknown type, no picture from text that is not hexadecimal, and a font
    // name kept although its size cannot be read.
    ini.WriteString(u"S", u"ListLevelsCount0", u"2000000000");
    ini.WriteString(u"S", u"List0LvlListType0", u"99");
    ini.WriteString(u"S", u"List0LvlGraphicClass0", u"TRVPngGraphic");
    ini.WriteString(u"S", u"List0LvlPicture0_0", u"ZZ01");
    ini.WriteString(u"S", u"List0LvlFont0", u"Arial,notanumber");
    TRVListInfos ls;
    ls.LoadFromINI(&ini, u"S");
    ASSERT_EQ(ls.Count(), 1);
    // Only an upper bound is tested, so the exact count the loader settles on is left open.
    EXPECT_LE(ls.GetItem(0)->Levels()->Count(), 100000);
    TRVListLevel* lv = ls.GetItem(0)->Levels()->GetItem(0);
    EXPECT_EQ(lv->ListType(), rvlstBullet);
    EXPECT_FALSE(lv->HasPicture());
    EXPECT_EQ(lv->Font()->Name(), u"Arial");
}

TEST(ListIni, OddUnicodeByteCountRaises) {
    TMemIniFile ini(u"");
    ini.WriteString(u"S", u"ListCount", u"1");
    ini.WriteString(u"S", u"ListLevelsCount0", u"1");
    // Six hex digits make three bytes, but a UTF-16 unit needs two, so the last byte has no
    // partner and loading raises an error instead of dropping it.
    ini.WriteString(u"S", u"List0LvlFormatStringW0", u"414243");
    TRVListInfos ls;
    EXPECT_THROW(ls.LoadFromINI(&ini, u"S"), ERodoVudaError);
}
