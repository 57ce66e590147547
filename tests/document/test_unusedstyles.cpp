// Deleting unused styles: what counts as used (items, standard styles, references between
// styles), the renumbering of styles and items, and shared working data; the document's unit
// conversion reaching its items and those of its notes.
#include "DocTestUtil.h"
#include "document/fmxRVNote.h"

using namespace doctest;

namespace {

struct StylesFixture : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(6, 6);
    TRVTestRootData doc{style.get()};

    StylesFixture() {
        // Only style 0 of each kind is standard.
        for (int i = 1; i < 6; ++i) {
            style->TextStyles()->GetItem(i)->SetStandard(false);
            style->ParaStyles()->GetItem(i)->SetStandard(false);
        }
    }
    // The names of the text (or paragraph) styles in order.
    std::string Names(bool Text) {
        std::string r;
        TCustomRVInfos* c = Text ? static_cast<TCustomRVInfos*>(style->TextStyles()) : style->ParaStyles();
        for (Integer i = 0; i < c->Count(); ++i) r += (i ? " " : "") + rtl::ToUTF8(c->Info(i)->StyleName());
        return r;
    }
    TFontInfo* T(int i) { return style->TextStyles()->GetItem(i); }
    TParaInfo* P(int i) { return style->ParaStyles()->GetItem(i); }
};

// An item that counts unit conversions.
class TTestUnitsItem : public TCustomRVItemInfo {
public:
    explicit TTestUnitsItem(TCustomRVData* d) : TCustomRVItemInfo(d) { StyleNo = -401; }
    RV_ITEM_CLASS(TTestUnitsItem)
    void ConvertToDifferentUnits(TRVStyle*, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits, bool Recursive) override {
        Log += std::to_string(OldUnits) + ">" + std::to_string(NewUnits) + (Recursive ? "r" : "") + ";";
    }
    std::string Log;
};

}  // namespace

TEST_F(StylesFixture, UnusedTextStylesGoAndItemsAreRenumbered) {
    doc.AddNL(u"a", 2, 0);
    doc.AddNL(u"b", 5, 0);
    doc.AddNL(u"c", 2, 0);
    doc.DeleteUnusedStyles(true, false, false);
    EXPECT_EQ(Names(true), "T0 T2 T5") << "standard T0 stays although unused";
    EXPECT_EQ(Names(false), "P0 P1 P2 P3 P4 P5") << "paragraph styles untouched";
    EXPECT_EQ(DumpDocument(&doc),
        "text s1 p0 para \"a\"\n"
        "text s2 p0 para \"b\"\n"
        "text s1 p0 para \"c\"\n");
}

TEST_F(StylesFixture, ReferencesKeepStylesAndAreRenumbered) {
    // T3 is used; its base T4 and next T5 stay; T4's base T1 stays through the chain.
    T(3)->SetBaseStyleNo(4);
    T(3)->SetNextStyleNo(5);
    T(4)->SetBaseStyleNo(1);
    T(1)->SetBaseStyleNo(3);  // a cycle ends the walk
    T(5)->SetNextStyleNo(99);  // beyond the list: -1
    T(2)->SetNextStyleNo(5);   // T2 is deleted: its references do not count
    doc.AddNL(u"x", 3, 0);
    doc.DeleteUnusedStyles(true, false, false);
    EXPECT_EQ(Names(true), "T0 T1 T3 T4 T5");
    EXPECT_EQ(T(2)->BaseStyleNo(), 3) << "T3's base T4 is now 3";
    EXPECT_EQ(T(2)->NextStyleNo(), 4);
    EXPECT_EQ(T(3)->BaseStyleNo(), 1);
    EXPECT_EQ(T(1)->BaseStyleNo(), 2);
    EXPECT_EQ(T(4)->NextStyleNo(), -1);
    EXPECT_EQ(DumpDocument(&doc), "text s2 p0 para \"x\"\n");
}

TEST_F(StylesFixture, ParagraphStylesKeepNextAndDefaultTextStyles) {
    P(2)->SetNextParaNo(4);
    P(2)->SetDefStyleNo(5);
    P(3)->SetDefStyleNo(1);  // P3 is deleted: T1 goes
    P(4)->SetDefStyleNo(77); // beyond the text styles: ignored while marking, -1 afterwards
    doc.AddNL(u"x", 0, 2);
    TCustomRVItemInfo* tab = RVCreateItem(rvsTab, &doc);
    static_cast<TTestTabItem*>(tab)->AssStyle = 4;
    tab->ParaNo = 5;
    doc.AddItem(u"", tab);
    doc.DeleteUnusedStyles(true, true, false);
    EXPECT_EQ(Names(false), "P0 P2 P4 P5");
    EXPECT_EQ(Names(true), "T0 T4 T5");
    EXPECT_EQ(P(1)->NextParaNo(), 2);
    EXPECT_EQ(P(1)->DefStyleNo(), 2) << "text styles are renumbered before paragraph styles";
    EXPECT_EQ(P(2)->DefStyleNo(), -1);
    EXPECT_EQ(DumpDocument(&doc),
        "text s0 p1 para \"x\"\n"
        "tab s-12 p3 para \"\"\n");
    EXPECT_EQ(static_cast<TTestTabItem*>(doc.GetItem(1))->AssStyle, 1);
}

TEST_F(StylesFixture, NothingToDeleteChangesNothing) {
    doc.AddNL(u"x", 5, 5);
    doc.DeleteUnusedStyles(false, false, false);
    EXPECT_EQ(Names(true), "T0 T1 T2 T3 T4 T5");
    EXPECT_EQ(DumpDocument(&doc), "text s5 p5 para \"x\"\n");
}

TEST_F(StylesFixture, ListStyles) {
    // L0 and L2 are standard; L1 is unused; L3 stays as the base of L0.
    for (int i = 0; i < 4; ++i) style->ListStyles()->Add()->SetStyleName(U("L") + rtl::IntToStr(i));
    style->ListStyles()->GetItem(1)->SetStandard(false);
    style->ListStyles()->GetItem(3)->SetStandard(false);
    style->ListStyles()->GetItem(0)->SetBaseStyleNo(3);
    style->ListStyles()->GetItem(2)->SetBaseStyleNo(8);
    doc.DeleteUnusedStyles(false, false, true);
    ASSERT_EQ(style->ListStyles()->Count(), 3);
    EXPECT_EQ(style->ListStyles()->GetItem(2)->StyleName(), u"L3");
    EXPECT_EQ(style->ListStyles()->GetItem(0)->BaseStyleNo(), 2);
    EXPECT_EQ(style->ListStyles()->GetItem(1)->BaseStyleNo(), -1);
    EXPECT_EQ(Names(true), "T0 T1 T2 T3 T4 T5");
}

TEST_F(StylesFixture, OneWorkingDataServesDocumentsSharingTheStyleSheet) {
    TRVTestRootData other(style.get());
    doc.AddNL(u"a", 4, 0);
    other.AddNL(u"b", 2, 3);
    TRVDeleteUnusedStylesData data(true, true, false);
    doc.MarkStylesInUse(&data);
    other.MarkStylesInUse(&data);
    doc.DeleteMarkedStyles(&data);
    other.DeleteMarkedStyles(&data);  // the styles are deleted once; this document is renumbered
    EXPECT_EQ(Names(true), "T0 T2 T4");
    EXPECT_EQ(Names(false), "P0 P3");
    EXPECT_EQ(DumpDocument(&doc), "text s2 p0 para \"a\"\n");
    EXPECT_EQ(DumpDocument(&other), "text s1 p1 para \"b\"\n");
}

TEST_F(StylesFixture, GetOrAddTextStyle) {
    TFontInfo copy;
    copy.Assign(T(3));
    EXPECT_EQ(doc.GetOrAddTextStyle(&copy), 3);
    EXPECT_EQ(doc.AddedStyles, 0);
    copy.SetSize(copy.Size() + 7);
    EXPECT_EQ(doc.GetOrAddTextStyle(&copy), 6);
    EXPECT_EQ(doc.AddedStyles, 1);
}

TEST_F(StylesFixture, ConvertToDifferentUnitsReachesItemsOnRequest) {
    auto* item = new TTestUnitsItem(&doc);
    item->ParaNo = 0;
    doc.AddItem(u"", item);
    doc.ConvertToDifferentUnits(rvstuPixels, rvstuTwips, false);
    EXPECT_EQ(item->Log, "");
    doc.ConvertToDifferentUnits(rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(item->Log, "0>1r;");
}

// The document's conversion reaches the items of a note's text (and, on request only, as for the
// document's own items); the note's own lengths convert either way.
TEST_F(StylesFixture, ConvertToDifferentUnitsReachesTheItemsOfNotes) {
    auto* note = new TRVFootnoteItemInfo(&doc);
    note->ParaNo = 0;
    doc.AddItem(u"", note);
    auto* inNote = new TTestUnitsItem(note->Document());
    inNote->ParaNo = 0;
    note->Document()->AddItem(u"", inNote);
    note->SetMinWidth(2);
    doc.ConvertToDifferentUnits(rvstuPixels, rvstuTwips, false);
    EXPECT_EQ(inNote->Log, "");
    EXPECT_EQ(note->MinWidth(), 2);
    doc.ConvertToDifferentUnits(rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(inNote->Log, "0>1r;");
    EXPECT_EQ(note->MinWidth(), 30);
    // The note converted alone without its text's items.
    note->ConvertToDifferentUnits(style.get(), rvstuTwips, rvstuPixels, false);
    EXPECT_EQ(inNote->Log, "0>1r;");
    EXPECT_EQ(note->MinWidth(), 2);
}
