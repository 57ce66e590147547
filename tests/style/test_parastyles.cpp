// Paragraph styles and tab stops: stream bytes, INI keys, comparison, similarity, searches,
// outside-border spacing and the red-framed placeholder.
#include <gtest/gtest.h>

#include "StyleTestUtil.h"

using namespace rtl;
using namespace std::string_literals;
using styletest::CollectionBytes;
using styletest::Dump;
using styletest::IniText;
using styletest::ReadCollectionBytes;

namespace {

// Sets values that differ from those of a new style, so that a property lost on the way through a
// stream, an INI file or an assignment shows up in the comparison. A property added to TParaInfo
// needs a line here to be covered by the round-trip tests.
void ChangeEverything(TParaInfo* p) {
    p->SetStyleName(u"All");
    p->SetBaseStyleNo(1);
    p->SetStandard(false);
    p->SetStyleTemplateId(4);
    p->SetFirstIndent(-10);
    p->SetLeftIndent(20);
    p->SetRightIndent(30);
    p->SetSpaceBefore(4);
    p->SetSpaceAfter(5);
    p->SetLineSpacing(12);
    p->SetLineSpacingType(rvlsLineHeightExact);
    p->SetAlignment(rvaJustify);
    p->SetLastLineAlignment(rvllaCenter);
    TRVBorder* b = p->Border();
    b->SetStyle(rvbTriple);
    // The alpha byte 0x80 makes the colour translucent, which a stream has to keep apart from the
    // colour name.
    b->SetColor(0x80112233);
    b->SetWidth(2);
    b->SetInternalWidth(3);
    b->VisibleBorders()->SetValues(false, true, false, true);
    b->BorderOffsets()->SetLeft(1);
    b->BorderOffsets()->SetTop(-2);
    b->BorderOffsets()->SetRight(3);
    b->BorderOffsets()->SetBottom(4);
    TRVBackgroundRect* bg = p->Background();
    bg->SetColor(0xFFAABBCC);
    bg->SetOpacity(50000);
    bg->BorderOffsets()->SetAll(6);
    p->SetOptions({rvpaoNoWrap, rvpaoReadOnly, rvpaoStyleProtect, rvpaoDoNotWantReturns, rvpaoKeepLinesTogether,
                   rvpaoKeepWithNext, rvpaoWidowOrphanControl});
    p->SetBiDiMode(rvbdLeftToRight);
    p->SetOutlineLevel(3);
    // The tab at 100 is added before the one at 50, so afterwards it has index 1; tests that read
    // the tabs by index rely on this sorting.
    TRVTabInfo* t = p->Tabs()->Add();
    t->SetPosition(100);
    t->SetAlign(rvtaDecimal);
    t->SetLeader(u".\u2026");
    p->Tabs()->Add()->SetPosition(50);
    p->SetNextParaNo(0);
    p->SetDefStyleNo(2);
    // These are kept in streams but not in INI files, so the INI round trip clears them first.
    p->SetModifiedProperties({rvpiTabs, rvpiCustom5});
}

// IsEqual with an empty ignore set compares the formatting but not the style name, so the name,
// the Standard flag and the base style are checked on their own.
void ExpectSameStyle(const TParaInfo* a, const TParaInfo* b) {
    EXPECT_TRUE(a->IsEqual(b, TRVParaInfoProperties()));
    EXPECT_TRUE(a->IsSimpleEqual(b, false, false));
    EXPECT_EQ(a->StyleName(), b->StyleName());
    EXPECT_EQ(a->Standard(), b->Standard());
    EXPECT_EQ(a->BaseStyleNo(), b->BaseStyleNo());
}

TEST(ParaStyleStream, NewStyleBytes) {
    TParaInfos c;
    c.Add();
    // The collection tag, the start of one item, the end of its properties and the end of the
    // collection: a new style writes no property. The suffix s makes a std::string that keeps the
    // zero bytes; a plain literal would end at the first one.
    EXPECT_EQ(CollectionBytes(&c), "\x0E\x01\x00\x00"s);
    c.Items(0)->SetStyleName(u"");  // differs from "Paragraph Style", but an empty text is not written
    EXPECT_EQ(CollectionBytes(&c), "\x0E\x01\x00\x00"s);
}

TEST(ParaStyleStream, NestedBorderAndTabBytes) {
    TParaInfos c;
    TParaInfo* p = c.Add();
    p->SetSpaceBefore(3);
    p->Border()->SetStyle(rvbSingle);
    // Split on saving into the colour name clBlue and an opacity of 0x80. The opacity, 128, no
    // longer fits a signed byte, so it takes the two-byte form, low byte first.
    p->Border()->SetColor(0x800000FF);
    p->Border()->VisibleBorders()->SetLeft(false);
    p->Border()->BorderOffsets()->SetTop(2);
    p->Tabs()->Add()->SetPosition(40);
    // A name is preceded by its length and followed by a type tag and value, e.g. 11,
    // "SpaceBefore", tag 2, value 3. Members of nested objects are flattened into dotted names,
    // while Tabs is a collection inside the item with its own end marks. The literals are split
    // after the hex escapes because a following letter such as the B of "Border" would be read as
    // another hex digit.
    EXPECT_EQ(Dump(CollectionBytes(&c)),
              Dump("\x0E\x01"
                   "\x0B" "SpaceBefore\x02\x03"
                   "\x0C" "Border.Style\x07\x09" "rvbSingle"
                   "\x1A" "Border.VisibleBorders.Left\x08"
                   "\x18" "Border.BorderOffsets.Top\x02\x02"
                   "\x0C" "Border.Color\x07\x06" "clBlue"
                   "\x13" "Border.ColorOpacity\x03\x80\x00"
                   "\x04" "Tabs\x0E\x01\x08" "Position\x02\x28\x00\x00"
                   "\x00\x00"s));
}

TEST(ParaStyleStream, EveryPropertyRoundTrips) {
    TRVStyle st;
    // Item 1 is changed and item 0 keeps the sheet's initial state, so the stream holds both a
    // full and a nearly empty style.
    ChangeEverything(st.ParaStyles()->Items(1));
    std::string bytes = CollectionBytes(st.ParaStyles());
    TRVStyle other;
    // Reading replaces the two styles the new sheet already has; the count stays 2.
    ReadCollectionBytes(bytes, other.ParaStyles());
    ASSERT_EQ(other.ParaStyles()->Count(), 2);
    // An empty name is not written, so the unnamed style 0 comes back with the default name.
    EXPECT_EQ(other.ParaStyles()->Items(0)->StyleName(), u"Paragraph Style");
    other.ParaStyles()->Items(0)->SetStyleName(u"");
    for (Integer i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ExpectSameStyle(st.ParaStyles()->Items(i), other.ParaStyles()->Items(i));
    }
    TParaInfo* p = other.ParaStyles()->Items(1);
    EXPECT_EQ(p->Border()->Color(), 0x80112233u);
    EXPECT_EQ(p->Tabs()->Items(0)->Position(), 50);
    EXPECT_EQ(p->Tabs()->Items(1)->Leader(), u".\u2026");
    EXPECT_EQ(p->ModifiedProperties(), (TRVParaInfoProperties{rvpiTabs, rvpiCustom5}));
    // Saving the restored styles must give the same bytes, which also covers properties that the
    // comparisons above do not look at.
    EXPECT_EQ(CollectionBytes(other.ParaStyles()), bytes);
}

// Property names longer than 21 bytes start with a length byte that is no value tag.
TEST(ParaStyleStream, LongNestedNamesAreRead) {
    TParaInfos c;
    // 0x1B is 27, the length of the dotted name, and the value after it is a one-byte 7.
    ReadCollectionBytes("\x0E\x01\x1B" "Border.BorderOffsets.Bottom\x02\x07\x00\x00"s, &c);
    EXPECT_EQ(c.Items(0)->Border()->BorderOffsets()->Bottom(), 7);
}

TEST(ParaStyleStream, ModifiedPropsNeedsASet) {
    TParaInfos c;
    // The value is tagged as a string, and reading refuses it with an exception instead of taking
    // it for an empty set.
    EXPECT_THROW(ReadCollectionBytes("\x0E\x01\x0D" "ModifiedProps\x06\x01x\x00\x00"s, &c), ERodoVudaError);
    TParaInfos d;
    d.Add();
    // An empty set is the default and leaves no trace in the stream.
    EXPECT_EQ(CollectionBytes(&d).find("ModifiedProps"), std::string::npos);
}

TEST(ParaStyleStream, NegativeSpacingFromAStreamIsZero) {
    TParaInfos c;
    // The one-byte values are signed: 0xFB is -5 and 0xFF is -1. Reading ends in the same limit as
    // the setters, so neither arrives as a negative space.
    ReadCollectionBytes("\x0E\x01\x0B" "SpaceBefore\x02\xFB\x0A" "SpaceAfter\x02\xFF\x00\x00"s, &c);
    EXPECT_EQ(c.Items(0)->SpaceBefore(), 0);
    EXPECT_EQ(c.Items(0)->SpaceAfter(), 0);
}

TEST(ParaStyleStream, TabsFromAStreamAreSorted) {
    TParaInfos c;
    // The stops are stored as 0x30 and then 0x10. Lookups and output count on ascending positions,
    // so the order must be restored after loading.
    ReadCollectionBytes("\x0E\x01\x04" "Tabs\x0E\x01\x08" "Position\x02\x30\x00\x01\x08" "Position\x02\x10\x00\x00"
                        "\x00\x00"s,
                        &c);
    ASSERT_EQ(c.Items(0)->Tabs()->Count(), 2);
    EXPECT_EQ(c.Items(0)->Tabs()->Items(0)->Position(), 0x10);
    EXPECT_EQ(c.Items(0)->Tabs()->Items(1)->Position(), 0x30);
}

// ---------------------------------------------------------------- INI

TEST(ParaStyleIni, EveryPropertyRoundTrips) {
    TRVStyle st;
    ChangeEverything(st.ParaStyles()->Items(0));
    st.ParaStyles()->Items(0)->SetModifiedProperties({});  // not an INI key
    TMemIniFile ini(u"");
    st.ParaStyles()->SaveToINI(&ini, u"P");
    TRVStyle other;
    // The styles of a new sheet are removed first, so both items found afterwards come from the
    // file.
    other.ParaStyles()->Clear();
    other.ParaStyles()->LoadFromINI(&ini, u"P");
    ASSERT_EQ(other.ParaStyles()->Count(), 2);
    for (Integer i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ExpectSameStyle(st.ParaStyles()->Items(i), other.ParaStyles()->Items(i));
    }
    // The style index ends the key, except for values of a single tab: in ParaTab0TabPos1 the 0 is
    // the style and the 1 the tab. After sorting, tab 1 is the one at 100. Enumerations such as
    // ParaLSType are stored as numbers, so reordering the enum would change the meaning of
    // existing files.
    EXPECT_EQ(ini.ReadString(u"P", u"ParaSpaceBefore0", u""), u"4");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaTab0TabPos1", u""), u"100");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaTabTabCount0", u""), u"2");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaBorderOffsetsTop0", u""), u"-2");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaBorderVisibleLeft0", u""), u"No");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaBackgroundOpacity0", u""), u"50000");
    EXPECT_EQ(ini.ReadString(u"P", u"ParaLSType0", u""), u"3");
}

TEST(ParaStyleIni, KeysOfASimpleStyleAndMissingCount) {
    TMemIniFile ini(u"");
    TRVStyle st;
    st.ParaStyles()->SaveToINI(&ini, u"P");
    // Only values that differ from the defaults get a key. Style 0 therefore shows up in the count
    // alone, and style 1 with its name and alignment.
    EXPECT_EQ(IniText(ini), "[P]\nParasCount=2\nParaStyleName1=Centered\nParaAlignment1=2\n\n");
    TMemIniFile empty(u"");
    st.ParaStyles()->LoadFromINI(&empty, u"P");
    // Without ParasCount two styles still result, and they do not keep old values: "Centered" has
    // given way to the default name.
    ASSERT_EQ(st.ParaStyles()->Count(), 2);
    EXPECT_EQ(st.ParaStyles()->Items(1)->StyleName(), u"Paragraph Style");
    // Counts that no file holds are bounded.
    ini.WriteString(u"P", u"ParasCount", u"-3");
    st.ParaStyles()->LoadFromINI(&ini, u"P");
    // A negative count is treated as zero and leaves the list empty.
    EXPECT_EQ(st.ParaStyles()->Count(), 0);
}

TEST(ParaStyleIni, PartialPropertiesWriteOnlyTheirKeys) {
    TMemIniFile ini(u"");
    TParaInfo p;
    ChangeEverything(&p);
    // The name, the Standard flag, the base style and the template id go back to their defaults,
    // so the text below holds just the keys of the four properties requested.
    p.SetStyleName(u"");
    p.SetStandard(true);
    p.SetBaseStyleNo(-1);
    p.SetStyleTemplateId(-1);
    // %s in the key pattern is replaced by the property's name, and here no index follows. The
    // keys appear in the order of saving, not in that of the set, and the option rvpiKeepWithNext
    // gets a Yes/No key of its own.
    p.SaveToINI(&ini, u"P", u"X%s", {rvpiLeftIndent, rvpiBorder_Width, rvpiBackground_BO_Top, rvpiKeepWithNext});
    EXPECT_EQ(IniText(ini), "[P]\nXLeftIndent=20\nXKeepWithNext=Yes\nXBorderWidth=2\nXBackgroundOffsetsTop=6\n\n");
}

// ---------------------------------------------------------------- tab stops

TEST(TabStops, PositionChangeKeepsOrder) {
    TRVTabInfos tabs;
    // Add appends a stop at its initial position; SetPosition is what moves it to its place in the
    // list.
    for (Integer p : {30, 10, 20}) tabs.Add()->SetPosition(p);
    EXPECT_EQ(tabs.Items(0)->Position(), 10);
    EXPECT_EQ(tabs.Items(2)->Position(), 30);
    // The stop moves from index 0 to index 2 and the others shift down, so an index taken before
    // SetPosition may name a different stop afterwards.
    tabs.Items(0)->SetPosition(40);
    EXPECT_EQ(tabs.Items(2)->Position(), 40);
    EXPECT_EQ(tabs.Find(40), 2);
    EXPECT_EQ(tabs.Find(20), 0);
    // Find wants an exact position; 25 lies between two stops and gives -1.
    EXPECT_EQ(tabs.Find(25), -1);
}

TEST(TabStops, DisplayNames) {
    TRVTabInfo t;
    t.SetPosition(72);
    EXPECT_EQ(t.GetDisplayName(), u"left at 72");
    t.SetAlign(rvtaDecimal);
    // The leader is shown as six repeats in parentheses, and without a leader the parentheses are
    // missing as well.
    t.SetLeader(u"-");
    EXPECT_EQ(t.GetDisplayName(), u" at 72 (------)");
    t.SetAlign(rvtaCenter);
    EXPECT_EQ(t.GetDisplayName(), u"center at 72 (------)");
}

TEST(TabStops, SetOperationsAndSimilarity) {
    TRVTabInfos a, b, empty;
    for (Integer p : {10, 20, 30}) a.Add()->SetPosition(p);
    // Each stop without a counterpart costs 400: 3 x -400 = -1200.
    EXPECT_EQ(a.SimilarityValue(empty, 1), -1200);
    EXPECT_EQ(empty.SimilarityValue(empty, 1), 0);
    // A matching pair earns 200 + 100 + 50 for its details and 800 for the match, while each of
    // the six stops in the two lists costs 400. The last two cancel out, which leaves 3 x 350 =
    // 1050.
    EXPECT_EQ(a.SimilarityValue(a, 1), 3 * (200 + 100 + 50) + 800 * 3 - 400 * 6);
    b.Add()->SetPosition(20);
    b.Add()->SetPosition(30);
    b.Items(1)->SetAlign(rvtaRight);
    TRVTabInfos i;
    i.Assign(&a);
    // Equal positions are not enough: the stop at 30 is right-aligned in b and left-aligned in a,
    // so only 20 remains.
    i.Intersect(b);
    ASSERT_EQ(i.Count(), 1);
    EXPECT_EQ(i.Items(0)->Position(), 20);
    // Brings in the right-aligned stop at 30 and does not duplicate the one at 20, which is
    // already there.
    i.AddFrom(b);
    ASSERT_EQ(i.Count(), 2);
    EXPECT_EQ(i.Items(1)->Align(), rvtaRight);
    TRVIntegerList del;
    del.Add(20);
    // No stop is at 99; such entries of the list are passed over.
    del.Add(99);
    a.DeleteList(del);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Items(1)->Position(), 30);
}

TEST(TabStops, UnitConversionKeepsOrder) {
    TRVStyle st;
    TParaInfo* p = st.ParaStyles()->Items(0);
    for (Integer pos : {3, 1, 2}) p->Tabs()->Add()->SetPosition(pos);
    // The sheet converts the tabs of its styles too, at 15 twips per pixel: 3 px become 45, and 30
    // twips turn back into 2 px.
    st.ConvertToTwips();
    EXPECT_EQ(p->Tabs()->Items(0)->Position(), 15);
    EXPECT_EQ(p->Tabs()->Items(2)->Position(), 45);
    st.ConvertToPixels();
    EXPECT_EQ(p->Tabs()->Items(1)->Position(), 2);
}

// ---------------------------------------------------------------- comparison

TEST(ParaStyleCompare, EqualityRules) {
    TParaInfo a, b;
    a.SetStyleName(u"x");
    // The second argument of IsEqual lists properties to ignore, not those to compare. Names never
    // count, so "x" makes no difference here.
    EXPECT_TRUE(a.IsEqual(&b, {}));
    a.SetOptions({rvpaoNoWrap});
    EXPECT_FALSE(a.IsEqual(&b, {}));
    EXPECT_TRUE(a.IsEqual(&b, {rvpiNoWrap}));
    b.SetOptions({rvpaoReadOnly});
    // Options are ignored one by one: leaving out rvpiNoWrap does not hide the differing read-only
    // flag.
    EXPECT_FALSE(a.IsEqual(&b, {rvpiNoWrap}));
    TParaInfo c, d;
    c.Border()->SetColor(0xFF00FF00);
    EXPECT_FALSE(c.IsEqual(&d, {}));
    EXPECT_TRUE(c.Border()->IsEqual_Para(*d.Border(), {rvpiBorder_Color}));
    EXPECT_TRUE(c.IsEqual(&d, {rvpiBorder_Color}));
    c.SetNextParaNo(1);
    EXPECT_FALSE(c.IsEqual(&d, {rvpiBorder_Color}));
    EXPECT_TRUE(c.IsEqual(&d, {rvpiBorder_Color, rvpiNextParaNo}));
    c.SetStyleTemplateId(3);
    // The template id belongs to no ignorable property, so it separates two styles even when all
    // properties are ignored.
    EXPECT_FALSE(c.IsEqual(&d, RVAllParaInfoProperties()));
}

TEST(ParaStyleCompare, NegativeSpacingIsStoredAsZero) {
    TParaInfo p;
    // The limit sits in the setters themselves, so code reading these spaces does not meet a
    // negative value.
    p.SetSpaceBefore(-4);
    p.SetSpaceAfter(-1);
    EXPECT_EQ(p.SpaceBefore(), 0);
    EXPECT_EQ(p.SpaceAfter(), 0);
}

TEST(ParaStyleCompare, SimilarityWeights) {
    TRVStyle st;
    TParaInfo* a = st.ParaStyles()->Items(0);
    TParaInfo* b = st.ParaStyles()->Items(1);
    // Style 1 of a new sheet is centred; aligning it like style 0 leaves the indent as the
    // difference to be measured.
    b->SetAlignment(rvaLeft);
    Integer base = a->SimilarityValue(b);
    b->SetLeftIndent(10);
    Integer withIndent = a->SimilarityValue(b);
    EXPECT_EQ(base - withIndent, 1000 + 1000);  // 1000 for equal indents, -1000 for 0 against 10
    st.ConvertToEMU();                          // 1000 div 9525 = 0: indents carry no weight
    a->SetLeftIndent(0);
    b->SetLeftIndent(95250);
    Integer e1 = a->SimilarityValue(b);
    b->SetLeftIndent(0);
    EXPECT_EQ(a->SimilarityValue(b), e1);
    // Different line-spacing types: -20000 only when one has extra spacing and the other not.
    TParaInfo p, q;
    q.SetLineSpacingType(rvlsSpaceBetween);
    // Neither style has extra spacing at this point: p has the default 100% and q adds 0, so the
    // differing types cost nothing by themselves. The 5 set below gives q extra spacing and brings
    // the penalty.
    q.SetLineSpacing(0);
    Integer noExtra = p.SimilarityValue(&q);
    q.SetLineSpacing(5);
    EXPECT_EQ(p.SimilarityValue(&q), noExtra - 20000);
}

TEST(ParaStyleCompare, ModifiedPropertiesReportBothLineSpacingMembers) {
    TParaInfo a, b;
    a.SetLineSpacing(150);
    a.Border()->VisibleBorders()->SetTop(false);
    a.SetNextParaNo(3);
    // The spacing value has a meaning only together with its type, so a change of one reports
    // both, even when just one is asked for below. The changed NextParaNo is not reported as a
    // modified property.
    EXPECT_EQ(a.CalculateModifiedProperties(&b, RVAllParaInfoProperties()),
              (TRVParaInfoProperties{rvpiLineSpacing, rvpiLineSpacingType, rvpiBorder_Vis_Top}));
    EXPECT_EQ(a.CalculateModifiedProperties(&b, {rvpiLineSpacingType}),
              (TRVParaInfoProperties{rvpiLineSpacing, rvpiLineSpacingType}));
    // Takes no second style and gives the same set as the comparison with the untouched b.
    EXPECT_EQ(a.CalculateModifiedProperties2(RVAllParaInfoProperties()),
              (TRVParaInfoProperties{rvpiLineSpacing, rvpiLineSpacingType, rvpiBorder_Vis_Top}));
}

TEST(ParaStyleCompare, AssignSelectedProperties) {
    TParaInfo src, dst;
    ChangeEverything(&src);
    // Asking for the line-spacing type also copies the value, 12, for the two belong together. The
    // rest is taken piece by piece: the border style comes without its width, one option without
    // its neighbours, but tabs as a whole list.
    dst.AssignSelectedProperties(&src, {rvpiLineSpacingType, rvpiBorder_Style, rvpiReadOnly, rvpiTabs});
    EXPECT_EQ(dst.LineSpacing(), 12);
    EXPECT_EQ(dst.LineSpacingType(), rvlsLineHeightExact);
    EXPECT_EQ(dst.Border()->Style(), rvbTriple);
    EXPECT_EQ(dst.Border()->Width(), 1);
    EXPECT_EQ(dst.Options(), (TRVParaOptions{rvpaoReadOnly}));
    EXPECT_EQ(dst.Tabs()->Count(), 2);
    EXPECT_EQ(dst.LeftIndent(), 0);
}

TEST(ParaStyleCompare, SpaceOutsideBorder) {
    TParaInfo p;
    p.SetSpaceBefore(20);
    p.SetSpaceAfter(3);
    EXPECT_EQ(p.GetSpaceBeforeOutsideBorder(), 20);
    p.Border()->SetStyle(rvbDouble);
    p.Border()->SetWidth(2);
    // A double border is two lines of 2 and a gap of 1.
    p.Border()->SetInternalWidth(1);  // total 5
    p.Border()->BorderOffsets()->SetTop(4);
    p.Border()->BorderOffsets()->SetBottom(-4);  // a negative offset takes no room
    // Border and offset are taken out of the space: 20 - 5 - 4 = 11. Below, 3 - 5 would be -2 and
    // is limited to 0; had the negative offset counted, the result would be 3 - 5 + 4 = 2.
    EXPECT_EQ(p.GetSpaceBeforeOutsideBorder(), 11);
    EXPECT_EQ(p.GetSpaceAfterOutsideBorder(), 0);
    p.Border()->VisibleBorders()->SetTop(false);
    // A hidden side takes up neither its width nor its offset, so the full 20 is back.
    EXPECT_EQ(p.GetSpaceBeforeOutsideBorder(), 20);
}

TEST(ParaStyleSearch, FindSuchStyleAndAlignment) {
    TParaInfos c;
    c.Add()->SetLeftIndent(5);
    c.Add();
    c.Add();
    TParaInfo probe;
    // BaseStyle is preferred even though an earlier index matches too.
    EXPECT_EQ(c.FindSuchStyle(2, &probe, RVAllParaInfoProperties()), 2);
    // The base style 0 has another indent, so the search goes on from the start and takes the
    // first match, index 1.
    EXPECT_EQ(c.FindSuchStyle(0, &probe, RVAllParaInfoProperties()), 1);
    // Here only the alignment is compared, so the base style itself fits in spite of its indent.
    EXPECT_EQ(c.FindSuchStyle(0, &probe, {rvpiAlignment}), 0);
    probe.SetAlignment(rvaRight);
    // No style is right-aligned yet, so this variant adds one at the end, marked as not standard.
    // It changes the collection, and the calls below depend on the new index 3.
    EXPECT_EQ(c.FindSuchStyleEx(1, &probe, RVAllParaInfoProperties()), 3);
    EXPECT_FALSE(c.Items(3)->Standard());
    // Looks for a style that is like style 1 except for the alignment, and finds the one just
    // added.
    EXPECT_EQ(c.FindStyleWithAlignment(1, rvaRight), 3);
    EXPECT_EQ(c.FindStyleWithAlignment(0, rvaRight), -1);  // indents differ
    EXPECT_EQ(c.FindStyleWithAlignment(3, rvaRight), 3);
}

TEST(ParaStylePlaceholder, RedFrame) {
    TRVStyle st;
    st.ParaStyles()->Items(0)->SetAlignment(rvaJustify);
    TParaInfo* e = st.ParaStyles()->Items(5);
    // An index out of range on either side gives the same placeholder object, not a null pointer.
    // It takes its alignment from style 0 and is not counted among the styles, as the last line of
    // the test shows.
    EXPECT_EQ(e, st.ParaStyles()->Items(-1));
    EXPECT_EQ(e->Alignment(), rvaJustify);
    EXPECT_EQ(e->SpaceBefore(), 3);
    EXPECT_EQ(e->RightIndent(), 3);
    EXPECT_EQ(e->Border()->Color(), 0xFFFF0000u);
    EXPECT_EQ(e->Border()->Style(), rvbSingle);
    EXPECT_EQ(e->Border()->Width(), 2);
    EXPECT_TRUE(e->Border()->BorderOffsets()->IsAllEqual(1));
    TRVStyle tw;
    tw.SetUnits(rvstuTwips);
    TParaInfo* t = tw.ParaStyles()->Items(9);
    // The placeholder's sizes are fixed in pixels and converted to the units of the sheet: 3, 2
    // and 1 px become 45, 30 and 15 twips.
    EXPECT_EQ(t->SpaceBefore(), 45);
    EXPECT_EQ(t->Border()->Width(), 30);
    EXPECT_EQ(t->Border()->BorderOffsets()->Left(), 15);
    EXPECT_EQ(st.ParaStyles()->Count(), 2);
}

}  // namespace

namespace {

// A count that the file cannot back costs no more than the file: at least 1000 styles, more
// only when the section holds more keys.
TEST(ParaStyleIni, DamagedCountsAreBounded) {
    TMemIniFile ini(u"");
    // The section holds just three keys, so the lower limit of 1000 styles applies. Without a
    // limit, a number typed into the file would decide how much memory loading takes.
    ini.WriteString(u"S", u"ParasCount", u"2000000000");
    ini.WriteString(u"S", u"FontsCount", u"2000000000");
    ini.WriteString(u"S", u"ParaTabTabCount0", u"99999999");
    TParaInfos p;
    p.LoadFromINI(&ini, u"S");
    EXPECT_EQ(p.Count(), 1000);
    // The tab count is read separately for each style and has its own fixed limit.
    EXPECT_EQ(p.Items(0)->Tabs()->Count(), RVINIMaxTabCount);
    TFontInfos f;
    f.LoadFromINI(&ini, u"S", -21);
    EXPECT_EQ(f.Count(), 1000);
}

}  // namespace
