// Positions: item positions to draw-item positions and back, with wrapped text, dropped
// spaces, hidden items and their policies, and the widening of a range to whole lines.
#include <random>

#include "FmtTestUtil.h"

using namespace fmttest;

namespace {

struct TPos {
    Integer No, Offs;
    bool operator==(const TPos&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TPos& p) { return os << "[" << p.No << "] " << p.Offs; }

TPos ToDrawItem(TDoc& doc, Integer ItemNo, Integer Offs, TRVDrawItemPosition Policy = rvdpStrict) {
    TPos p{-7, -7};
    doc.Item2DrawItem(ItemNo, Offs, p.No, p.Offs, Policy);
    if (p.No < 0) p.Offs = -7;  // not defined without a draw item
    return p;
}

}  // namespace

TEST(FmtPos, TheTestLayoutLooksAsDescribed) {
    TDoc doc;
    doc.AddText(u"hello world");  // 0
    doc.AddTab();                  // 1
    doc.Layout("0:1+6 | 0:7+5 1");
    EXPECT_EQ(rvtest::DumpDrawItems(&doc),
        "L0 [0] item 0 1+6 (0,0 60x10) para\n"
        "L1 [1] item 0 7+5 (0,10 50x10)\n"
        "   [2] item 1 0+0 (50,10 20x10)\n");
    EXPECT_EQ(doc.GetItem(0)->DrawItemNo, 0);
    EXPECT_EQ(doc.GetItem(1)->DrawItemNo, 2);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc, 2, 2), "   [2] item 1 0+0 (50,10 20x10)\n");
}

TEST(FmtPos, WrappedTextTable) {
    TDoc doc;
    doc.AddText(u"hello world");
    doc.AddTab();
    doc.Layout("0:1+6 | 0:7+5 1");
    const struct {
        Integer ItemNo, Offs;
        TPos Want;
    } cases[] = {
        {0, 1, {0, 1}},
        {0, 4, {0, 4}},
        {0, 7, {0, 7}},   // the wrap boundary: the end of the earlier draw item
        {0, 8, {1, 2}},
        {0, 12, {1, 6}},  // after the last character
        {1, 0, {2, 0}},
        {1, 1, {2, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDrawItem(doc, c.ItemNo, c.Offs), c.Want) << c.ItemNo << ":" << c.Offs;
        // ... and back.
        Integer itemNo = -7, offs = -7;
        doc.DrawItem2Item(c.Want.No, c.Want.Offs, itemNo, offs);
        EXPECT_EQ(itemNo, c.ItemNo);
        EXPECT_EQ(offs, c.Offs);
    }
    Integer itemNo = 5, offs = 5;
    doc.DrawItem2Item(-1, 1, itemNo, offs);
    EXPECT_EQ(itemNo, -1);
    doc.DrawItem2Item(3, 1, itemNo, offs);
    EXPECT_EQ(itemNo, -1);
    EXPECT_EQ(ToDrawItem(doc, -1, 1).No, -1);
    EXPECT_EQ(ToDrawItem(doc, 2, 1).No, -1);  // no such item
}

TEST(FmtPos, DroppedSpacesAtLineEnds) {
    // "hello world" with its space dropped at the wrap: offsets 6 (before the space) and 7
    // (after it) are shown at the end of the first line and the start of the second.
    TDoc a;
    a.AddText(u"hello world");
    a.Layout("0:1+5 | 0:7+5");
    EXPECT_EQ(ToDrawItem(a, 0, 6), (TPos{0, 6}));
    EXPECT_EQ(ToDrawItem(a, 0, 7), (TPos{1, 1}));
    EXPECT_EQ(ToDrawItem(a, 0, 9), (TPos{1, 3}));

    // "hello " followed by another item on the next line: after the dropped space is the start
    // of the next line's item.
    TDoc b;
    b.AddText(u"hello ");
    b.AddText(u"next", 0, TRVTestStart::Same);
    b.AddText(u"end", 0, TRVTestStart::Same);
    b.Layout("0:1+5 | 1 2");
    EXPECT_EQ(ToDrawItem(b, 0, 6), (TPos{0, 6}));
    EXPECT_EQ(ToDrawItem(b, 0, 7), (TPos{1, 1}));

    // A walk that reaches the document's last draw item answers it.
    TDoc c;
    c.AddText(u"abcdef");
    c.Layout("0:1+3 | 0:4+3");
    EXPECT_EQ(ToDrawItem(c, 0, 4), (TPos{0, 4}));
    EXPECT_EQ(ToDrawItem(c, 0, 7), (TPos{1, 4}));
}

TEST(FmtPos, HiddenItemsFollowThePolicy) {
    const struct {
        const char* Items;
        Integer ItemNo;
        TRVDrawItemPosition Policy;
        TPos Want;
    } cases[] = {
        // 0 T "ab", 1 h, 2 T: item 1 has no draw item.
        {"ThT", 1, rvdpStrict, {-1, -7}},
        {"ThT", 1, rvdpBetterAbove, {0, 3}},   // the end of item 0
        {"ThT", 1, rvdpBetterBelow, {1, 1}},   // the start of item 2
        // nothing shown before: the other side
        {"HT", 0, rvdpBetterAbove, {0, 1}},
        // nothing shown after
        {"Th", 1, rvdpBetterBelow, {0, 3}},
        {"Th", 1, rvdpBetterAbove, {0, 3}},
        // a non-text neighbour: after it is 1, before it is 0
        {"Toh", 2, rvdpBetterAbove, {1, 1}},
        {"Thxo", 1, rvdpBetterBelow, {1, 0}},
        // nothing shown at all
        {"Mh", 1, rvdpBetterBelow, {-1, -7}},
    };
    for (const auto& c : cases) {
        TDoc doc;
        doc.Build(c.Items);
        doc.LayoutByItems();
        EXPECT_EQ(ToDrawItem(doc, c.ItemNo, 1, c.Policy), c.Want) << c.Items << " " << c.Policy;
    }
}

TEST(FmtPos, FirstAndLastDrawItemOfAnItem) {
    TDoc doc;
    doc.AddText(u"hello world");
    doc.AddText(u"ab", doc.Hidden, TRVTestStart::Same);
    doc.AddText(u"x", 0, TRVTestStart::Same);
    doc.AddText(u"", doc.Wide, TRVTestStart::Para);
    doc.Layout("0:1+6 | 0:7+5 2 | 3");
    const struct {
        Integer ItemNo, First, Last;
    } cases[] = {{0, 0, 1}, {1, 2, 2}, {2, 2, 2}, {3, 3, 3}, {-1, -1, -1}};
    for (const auto& c : cases) {
        Integer first = -7, last = -7;
        doc.Item2FirstDrawItem(c.ItemNo, first);
        doc.Item2LastDrawItem(c.ItemNo, last);
        EXPECT_EQ(first, c.First) << c.ItemNo;
        EXPECT_EQ(last, c.Last) << c.ItemNo;
    }
    // An empty item with a width: its second position stays in its one draw item.
    EXPECT_EQ(ToDrawItem(doc, 3, 2), (TPos{3, 2}));
}

TEST(FmtPos, ExpandToLinesTable) {
    // 0 marker, 1 "hello world", 2 tab | 3 "second"
    TDoc doc;
    doc.AddListMarker();
    doc.AddText(u"hello world", 0, TRVTestStart::Same);
    doc.AddTab();
    doc.AddText(u"second");
    doc.Layout("0 1:1+6 | 1:7+5 2 | 3");
    const struct {
        Integer Item1, Offs1, Item2, Offs2, Want1, Want2;
    } cases[] = {
        {1, 3, 1, 3, 1, 1},   // the line starts with the marker: the range starts after it
        {1, 7, 2, 1, 2, 3},   // a start at the wrap boundary belongs to the next line
        {0, 0, 3, 7, 1, 4},
        {1, 9, 1, 9, 2, 3},
        {2, 0, 3, 1, 2, 4},
    };
    for (const auto& c : cases) {
        Integer d1 = -7, d2 = -7;
        doc.ExpandToLines(c.Item1, c.Offs1, c.Item2, c.Offs2, d1, d2);
        EXPECT_EQ(d1, c.Want1) << c.Item1 << ":" << c.Offs1;
        EXPECT_EQ(d2, c.Want2) << c.Item1 << ":" << c.Offs1;
    }
}

TEST(FmtPos, ExpandToLinesWithHiddenItems) {
    // 0 "ab", 1 hidden | 2 "cd": the end in a hidden item takes the draw item above it; a
    // start there has no strict position.
    TDoc doc;
    doc.Build("ThT");
    doc.LayoutByItems();
    Integer d1 = -7, d2 = -7;
    doc.ExpandToLines(0, 1, 1, 1, d1, d2);
    EXPECT_EQ(d1, 0);
    EXPECT_EQ(d2, 0);
    doc.ExpandToLines(1, 1, 2, 1, d1, d2);
    EXPECT_EQ(d1, -1);
    EXPECT_EQ(d2, 1);
}

TEST(FmtPos, RandomDocumentsConvertBothWays) {
    // Documents of random items laid out one displayed line per line: every draw-item position
    // converts to an item position and back to itself, and every position in a hidden item
    // lands in a shown item on the side its policy prefers.
    std::mt19937 rng(1234);
    const char kinds[] = "TBtHbhxoMLe";
    for (int round = 0; round < 300; ++round) {
        TDoc doc;
        std::string items = "T";
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) items += kinds[rng() % (sizeof kinds - 1)];
        doc.Build(items);
        doc.LayoutByItems();
        for (Integer d = 0; d < doc.DrawItems->Count(); ++d) {
            for (Integer o = doc.GetOffsBeforeDrawItem(d); o <= doc.GetOffsAfterDrawItem(d); ++o) {
                Integer itemNo = -1, itemOffs = -1;
                doc.DrawItem2Item(d, o, itemNo, itemOffs);
                ASSERT_GE(itemNo, 0) << items;
                EXPECT_EQ(ToDrawItem(doc, itemNo, itemOffs, rvdpStrict), (TPos{d, o})) << items << " " << d;
            }
        }
        for (Integer i = 0; i < doc.ItemCount(); ++i) {
            if (!doc.IsItemSkippedAsHidden(i)) continue;
            EXPECT_EQ(ToDrawItem(doc, i, 1, rvdpStrict).No, -1) << items << " " << i;
            const Integer prev = doc.GetPrevNonHiddenItemNo(i), next = doc.GetNextNonHiddenItemNo(i);
            const TPos above = ToDrawItem(doc, i, 1, rvdpBetterAbove);
            const TPos below = ToDrawItem(doc, i, 1, rvdpBetterBelow);
            if (prev < 0 && next < 0) {
                EXPECT_EQ(above.No, -1) << items;
                EXPECT_EQ(below.No, -1) << items;
                continue;
            }
            const Integer wantAbove = prev >= 0 ? prev : next, wantBelow = next >= 0 ? next : prev;
            ASSERT_GE(above.No, 0) << items << " " << i;
            ASSERT_GE(below.No, 0) << items << " " << i;
            EXPECT_EQ(doc.DrawItems->Get(above.No)->ItemNo, wantAbove) << items << " " << i;
            EXPECT_EQ(doc.DrawItems->Get(below.No)->ItemNo, wantBelow) << items << " " << i;
        }
    }
}
