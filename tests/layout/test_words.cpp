// Word bounds and item coordinates: ShiftToWordBound and the position of an item's draw items.
#include "FmtTestUtil.h"

using namespace fmttest;

TEST(Words, ShiftToWordBoundTable) {
    TDoc doc;
    doc.AddText(u"abcdef");                              // 0
    doc.AddText(u"ab", 0, TRVTestStart::Same);           // 1
    doc.AddText(u"one two,three", 0, TRVTestStart::Same);  // 2
    doc.AddTab(false, TRVTestStart::Same);               // 3
    const struct {
        Integer ItemNo, Offs, Want;
    } cases[] = {
        {0, 2, 1},  // in the first part of a long word: to its start
        {0, 3, 1},
        {0, 4, 7},  // the middle and after: to the end
        {0, 5, 7},
        {0, 6, 7},
        {0, 1, 1},  // the item's ends stay
        {0, 7, 7},
        {1, 2, 3},  // a two-letter word always goes to its end
        {2, 2, 4},  // "one": 3 letters, position 2 is not before its middle
        {2, 3, 4},
        {2, 4, 4},  // on the space: unchanged
        {2, 6, 8},  // "two" ends at the comma
        {2, 8, 8},  // on the comma: unchanged
        {2, 10, 9}, // "three" starts after the comma
        {2, 12, 14},
        {3, 0, 0},  // non-text items are left alone
        {3, 1, 1},
    };
    for (const auto& c : cases) {
        Integer itemNo = c.ItemNo, offs = c.Offs;
        doc.ShiftToWordBound(itemNo, offs);
        EXPECT_EQ(offs, c.Want) << c.ItemNo << ":" << c.Offs;
        EXPECT_EQ(itemNo, c.ItemNo);
    }
}

TEST(Words, ShiftToWordBoundLeavesSymbolFontsAlone) {
    TDoc doc;
    const Integer sym = doc.AddTextStyle({});
    doc.GetRVStyle()->TextStyles()->GetItem(sym)->SetCharset(2);
    doc.AddText(u"abcdef", sym);
    Integer itemNo = 0, offs = 2;
    doc.ShiftToWordBound(itemNo, offs);
    EXPECT_EQ(offs, 2);
    itemNo = 5;  // no such item
    doc.ShiftToWordBound(itemNo, offs);
    EXPECT_EQ(offs, 2);
}

TEST(Words, ShiftToWordBoundUsesTheRootDelimiters) {
    TDoc doc;
    doc.AddText(u"ab|cdef");
    Integer itemNo = 0, offs = 5;
    doc.ShiftToWordBound(itemNo, offs);
    EXPECT_EQ(offs, 8);  // "|" is no delimiter: one word of 7 letters, position 5 past its middle
    doc.Props.Delimiters = u"|";
    offs = 5;
    doc.ShiftToWordBound(itemNo, offs);
    EXPECT_EQ(offs, 4);  // now "cdef": position 5 lies in its first part
}

TEST(Words, ItemCoords) {
    TDoc doc;
    doc.AddText(u"hello world");                            // 0
    doc.AddTab(false, TRVTestStart::Same);                  // 1
    doc.AddText(u"ab", doc.Hidden, TRVTestStart::Same);     // 2 (no draw item)
    doc.Layout("0:1+6 | 0:7+5 1");
    struct TCase {
        Integer ItemNo;
        bool Found;
        TRVCoord Left, Top;
    } cases[] = {
        {0, true, 0, 0},     // the first draw item of the item
        {1, true, 50, 10},
        {2, true, 50, 10},   // hidden: the nearest shown item stands in (the one before)
        {-1, false, -7, -7},
        {3, false, -7, -7},
    };
    for (const auto& c : cases) {
        TRVCoord left = -7, top = -7;
        EXPECT_EQ(doc.GetItemCoords(c.ItemNo, left, top), c.Found) << c.ItemNo;
        EXPECT_EQ(left, c.Left) << c.ItemNo;
        EXPECT_EQ(top, c.Top) << c.ItemNo;
    }
}

namespace {

// A document scrolled by (HOffs, VOffs) whose lines run in reverse (the top of a draw item is
// mirrored in a 100-unit box).
struct TWordsScrolledDoc : TDoc {
    TRVCoord GetHOffs() override { return 3; }
    TRVCoord GetVOffs() override { return 40; }
    TRVCoord GetTransformedDItemTop(Integer DrawItemNo) override { return 100 - DrawItems->Get(DrawItemNo)->Top; }
};

}  // namespace

TEST(Words, ItemClientCoordsTakeOffTheScrollOffsetsAndUseTheTransformedTop) {
    TWordsScrolledDoc doc;
    doc.AddText(u"ab");
    doc.AddText(u"cd");
    doc.Layout("0 | 1");
    TRVCoord left = 0, top = 0;
    ASSERT_TRUE(doc.GetItemCoords(1, left, top));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 90);
    ASSERT_TRUE(doc.GetItemClientCoords(1, left, top));
    EXPECT_EQ(left, -3);
    EXPECT_EQ(top, 50);
    EXPECT_FALSE(doc.GetItemClientCoords(2, left, top));
}
