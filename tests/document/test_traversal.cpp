// Traversal, paragraphs, position comparison, rotation, direction and colours.
#include "DocTestUtil.h"

#include "foundation/fmxRVColorFuncs.h"

using namespace doctest;

namespace {

struct TravFixture : ::testing::Test {
    FactoryScope factory;
    std::unique_ptr<TRVStyle> style = MakeStyle(3, 3);
    TRVTestRootData doc{style.get()};
};

}  // namespace

// Positions in different documents are compared where their paths meet: by item number in a shared
// document, or by cell location within one table.
TEST_F(TravFixture, ComparePositionsAcrossNestedDocuments) {
    for (int i = 0; i < 5; ++i) doc.AddNL(rtl::IntToStr(i), 0, 0);
    auto* table = new TTestTableItem(&doc);
    doc.AddItem(u"", table);  // item 5
    TTestCell* c0 = table->AddCell();
    TTestCell* c1 = table->AddCell();
    c0->AddNL(u"a", 0, 0);
    c0->AddNL(u"b", 0, 0);
    c1->AddNL(u"c", 0, 0);
    EXPECT_LT(doc.ComparePositions(3, c0, 0), 0);
    EXPECT_GT(c0->ComparePositions(0, &doc, 3), 0);
    EXPECT_LT(c0->ComparePositions(0, c0, 1), 0);
    EXPECT_EQ(c0->ComparePositions(1, c0, 1), 0);
    EXPECT_LT(c0->ComparePositions(1, c1, 0), 0);  // cells compare by their locations
    EXPECT_GT(c1->ComparePositions(0, c0, 1), 0);
    // A table item comes before everything inside it, so a position and its own container are
    // never equal.
    EXPECT_GT(c0->ComparePositions(0, &doc, 5), 0);  // inside the table item: after it
    EXPECT_LT(doc.ComparePositions(5, c1, 0), 0);
    EXPECT_EQ(doc.ComparePositions(2, &doc, 2), 0);
    // This document shares no ancestor with the first, so there is no order between them and the
    // comparison raises an error.
    TRVTestRootData other;
    other.AddNL(u"z", 0, 0);
    try {
        doc.ComparePositions(0, &other, 0);
        ADD_FAILURE();
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(rtl::ToUTF8(e.Message()), rvmsg::ComparePositionsError);
    }
    // For a nested position the answer is the number of the outermost item that contains it, here
    // the table at 5.
    EXPECT_EQ(c1->GetAbsoluteRootItemNo(0), 5);
    EXPECT_EQ(doc.GetAbsoluteRootItemNo(2), 2);
    EXPECT_EQ(doc.FindItemContaining(0, c1->GetItem(0)), 5);
    EXPECT_EQ(doc.FindItemContaining(0, doc.GetItem(2)), 2);
    // The search begins at item 3 and doesn't look back, so item 2 isn't found.
    EXPECT_EQ(doc.FindItemContaining(3, doc.GetItem(2)), -1);
}

TEST_F(TravFixture, EnumItemsVisitsSubDocumentsAndStops) {
    doc.AddNL(u"a", 0, 0);
    auto* table = new TTestTableItem(&doc);
    doc.AddItem(u"", table);
    table->AddCell()->AddNL(u"in", 0, 0);
    doc.AddNL(u"b", 0, 0);
    std::string seen;
    Integer count = 0;
    EXPECT_TRUE(doc.EnumItems([&](TCustomRVData* d, Integer i, Integer& n, const String&, bool&) {
        seen += rtl::ToUTF8(d->GetItemTextW(i)) + ",";
        ++n;
    }, count, String()));
    // The table comes before its content and has no text, hence the two commas in a row. It still
    // counts as one of the four items.
    EXPECT_EQ(seen, "a,,in,b,");
    EXPECT_EQ(count, 4);
    seen.clear();
    EXPECT_FALSE(doc.EnumItems([&](TCustomRVData* d, Integer i, Integer&, const String&, bool& cont) {
        seen += rtl::ToUTF8(d->GetItemTextW(i)) + ",";
        // Stopping inside a cell ends the outer walk as well: "b" is not visited and the call
        // returns false.
        if (d->GetItemTextW(i) == u"in") cont = false;
    }, count, String()));
    EXPECT_EQ(seen, "a,,in,");
}

TEST_F(TravFixture, EnumItemsExRevisitsAfterDeletion) {
    for (const char16_t* t : {u"keep", u"del", u"next", u"del", u"last"}) doc.AddNL(t, 0, 0);
    std::string seen;
    void* user = nullptr;
    EXPECT_TRUE(doc.EnumItemsEx([&](TCustomRVData* d, Integer& i, void*&, bool&, bool&, bool& deleted) {
        seen += rtl::ToUTF8(d->GetItemTextW(i)) + ",";
        // The text must be read before the deletion, since afterwards the same index refers to the
        // next item.
        deleted = d->GetItemTextW(i) == u"del";
        // After "del" at 1 is gone, "next" moves from 2 to 1. The deleted flag makes the walk
        // visit index 1 again, and without it "next" would be skipped.
        if (deleted) d->DeleteItems(i, 1);
    }, user, 0));
    EXPECT_EQ(seen, "keep,del,next,del,last,");
    EXPECT_EQ(doc.ItemCount(), 3);
}

TEST_F(TravFixture, ParagraphRanges) {
    doc.AddNL(u"a", 0, 0);
    doc.AddNL(u"b", 0, -1);
    doc.AddNL(u"c", 0, 0);
    // The item now starts a section but no longer a paragraph. Items 0 to 3 form one paragraph
    // with the sections 0 to 1 and 2 to 3.
    doc.GetItem(2)->SetBR(true);  // a line break inside the first paragraph
    doc.AddNL(u"d", 0, -1);
    doc.AddNL(u"e", 0, 0);
    EXPECT_EQ(doc.GetFirstParaItem(3), 0);
    EXPECT_EQ(doc.GetLastParaItem(0), 3);
    EXPECT_EQ(doc.GetFirstParaSectionItem(3), 2);
    Integer first = 0, last = 0;
    doc.ExpandToPara(1, 2, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    // The range 1 to 2 touches both sections, so it grows to the start of the first and the end of
    // the second.
    doc.ExpandToParaSection(1, 2, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    doc.ExpandToParaSection(0, 0, first, last);
    EXPECT_EQ(last, 1);
    // Even when the first item claims to continue something, the search for a start has to stop at
    // 0.
    doc.GetItem(0)->ItemOptions.Include(rvioSameAsPrev);
    EXPECT_EQ(doc.GetFirstParaItem(0), 0);
    EXPECT_EQ(doc.GetFirstParaSectionItem(0), 0);
}

TEST_F(TravFixture, RealRotation) {
    doc.AddNL(u"x", 0, 0);
    auto* t1 = new TTestTableItem(&doc);
    doc.AddItem(u"", t1);
    TTestCell* outer = t1->AddCell();
    auto* t2 = new TTestTableItem(outer);
    outer->AddItem(u"", t2);
    TTestCell* inner = t2->AddCell();
    // Rotations add up in full turns: 180 + 270 = 450 gives 90, and 270 + 270 = 540 gives 180.
    struct Case { TRVDocRotation outer, inner, real; } cases[] = {
        {rvrot180, rvrot270, rvrot90}, {rvrot90, rvrot270, rvrotNone}, {rvrotNone, rvrot90, rvrot90},
        {rvrot270, rvrot270, rvrot180}, {rvrotNone, rvrotNone, rvrotNone},
    };
    for (const auto& c : cases) {
        outer->Rotation = c.outer;
        inner->Rotation = c.inner;
        EXPECT_EQ(inner->GetRealRotation(true), c.real);
        EXPECT_EQ(inner->GetRealRotation(false), c.inner);  // has a parent: its own rotation
        // Rotation counts as used even where it cancels out, as with 90 and 270, because some
        // level is still rotated.
        EXPECT_EQ(inner->IsRotationUsed(), c.outer != rvrotNone || c.inner != rvrotNone);
    }
    doc.Rotation = rvrot90;
    EXPECT_EQ(doc.GetRealRotation(false), rvrot90);  // no parent: accumulated from the root
    EXPECT_TRUE(doc.IsVerticalText());
    EXPECT_TRUE(doc.IsReallyVerticalText());
    EXPECT_FALSE(doc.UseVerticalFonts());
}

TEST_F(TravFixture, Direction) {
    doc.AddNL(u"abc\u05D0\u05D1", 0, 0);
    doc.AddNL(u"123", 0, 1);
    doc.AddNL(u"\u05D0 abc", 1, 2);
    style->ParaStyles()->GetItem(1)->SetBiDiMode(rvbdRightToLeft);
    style->TextStyles()->GetItem(1)->SetBiDiMode(rvbdLeftToRight);
    TRVBiDiMode start, ending;
    // Start and end come from the first and last strong characters, so Latin followed by Hebrew
    // gives two different directions.
    doc.GetItemBiDiModeEx(0, start, ending);
    EXPECT_EQ(start, rvbdLeftToRight);
    EXPECT_EQ(ending, rvbdRightToLeft);
    doc.GetItemBiDiModeEx(1, start, ending);  // no strong character: the paragraph's mode
    EXPECT_EQ(start, rvbdRightToLeft);
    EXPECT_EQ(ending, rvbdRightToLeft);
    // The text style of this item is left to right, yet its start is right to left: here the
    // characters decide, not the style.
    doc.GetItemBiDiModeEx(2, start, ending);
    EXPECT_EQ(start, rvbdRightToLeft);
    EXPECT_EQ(ending, rvbdLeftToRight);
    EXPECT_EQ(doc.GetItemBiDiMode(2), rvbdLeftToRight);  // the text style's mode first
    EXPECT_EQ(doc.GetItemBiDiMode(0), rvbdUnspecified);
    doc.BiDiMode = rvbdRightToLeft;
    EXPECT_EQ(doc.GetParaBiDiMode(0), rvbdRightToLeft);  // unspecified: the document's
}

TEST_F(TravFixture, ScreenColours) {
    EXPECT_EQ(doc.GetScreenColorMode(), rvcmColor);
    EXPECT_EQ(doc.GetActualColor(rvclBlack), rvclBlack);
    doc.Props.UseThemes = true;
    doc.Props.TextColor = 0xFF202020;
    EXPECT_EQ(doc.GetScreenColorMode(), rvcmFMXThemeColor);
    // With themes on, black is replaced by the document's text colour. Other colours, such as the
    // next one, pass unchanged.
    EXPECT_EQ(doc.GetActualColor(rvclBlack), 0xFF202020u);
    EXPECT_EQ(doc.GetActualColor(0xFF123456), 0xFF123456u);
    doc.Props.DarkMode = true;
    // In dark mode black is inverted to white and TextColor is no longer used, although themes are
    // still on.
    EXPECT_EQ(doc.GetActualColor(rvclBlack), RVInvertColorLightness(rvclBlack));
    EXPECT_EQ(doc.GetActualColor(rvclBlack), rvclWhite);
    doc.Props.ZoomPercent = 200;
    // Zoom scales the resolution: 96 pixels per inch at 200 percent gives 192.
    EXPECT_FLOAT_EQ(doc.GetPixelsPerInch(), 192.0f);
}
