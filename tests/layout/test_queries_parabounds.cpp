// The draw-item range of the paragraphs around draw items (GetParaBoundsEx).
#include "FmtTestUtil.h"

using namespace fmttest;

namespace {

// Draw items 0..1 (a paragraph), 2 (after a line break: a line section of its own, which
// counts as a paragraph here), 3..4 (one item wrapped in two) and 5.
void BuildFourSections(TDoc& doc) {
    doc.Build("TtBTT");
    doc.Layout("0 1 | 2 | 3:1+1 | 3:2+1 | 4");
}

}  // namespace

TEST(QueriesParaBounds, TheLayoutHasFourSections) {
    TDoc doc;
    BuildFourSections(doc);
    EXPECT_EQ(rvtest::DumpDrawItems(&doc),
        "L0 [0] item 0 1+2 (0,0 20x10) para\n"
        "   [1] item 1 1+2 (20,0 20x10)\n"
        "L1 [2] item 2 1+2 (0,10 20x10) para\n"
        "L2 [3] item 3 1+1 (0,20 10x10) para\n"
        "L3 [4] item 3 2+1 (0,30 10x10)\n"
        "L4 [5] item 4 1+2 (0,40 20x10) para\n");
}

TEST(QueriesParaBounds, Table) {
    TDoc doc;
    BuildFourSections(doc);
    const struct {
        Integer DINo1, DINo2;
        bool Adjacent;
        Integer Start, End;
    } cases[] = {
        {0, 0, false, 0, 1},
        {1, 1, false, 0, 1},
        {2, 2, false, 2, 2},  // a line break starts a section of its own
        {2, 3, false, 2, 4},
        {4, 4, false, 3, 4},  // the second part of a wrapped item
        {3, 4, false, 3, 4},
        {5, 5, false, 5, 5},  // the last section ends at the last draw item
        {0, 5, false, 0, 5},
        {3, 3, true, 2, 5},   // one section more on each side
        {4, 4, true, 2, 5},
        {2, 2, true, 0, 4},
        {0, 0, true, 0, 2},   // nothing before the first section
        {5, 5, true, 3, 5},   // nothing after the last
        {1, 2, true, 0, 4},
        {9, 9, false, 5, 5},  // numbers past the end are taken as the last draw item
    };
    for (const auto& c : cases) {
        Integer start = -7, end = -7;
        doc.GetParaBoundsEx(c.DINo1, c.DINo2, start, end, c.Adjacent);
        EXPECT_EQ(start, c.Start) << c.DINo1 << ".." << c.DINo2 << " adjacent " << c.Adjacent;
        EXPECT_EQ(end, c.End) << c.DINo1 << ".." << c.DINo2 << " adjacent " << c.Adjacent;
    }
}

TEST(QueriesParaBounds, ListMarkerStartsItsParagraph) {
    // The marker's draw item starts the paragraph; the text after it belongs to it.
    TDoc doc;
    doc.Build("TMtT");
    doc.Layout("0 | 1 2 | 3");
    Integer start = -7, end = -7;
    doc.GetParaBoundsEx(2, 2, start, end, false);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
}

TEST(QueriesParaBounds, NoDrawItems) {
    TDoc doc;
    doc.Build("T");
    Integer start = -7, end = -7;
    doc.GetParaBoundsEx(0, 0, start, end, true);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, -1);
}
