// Floating boxes: where a box goes beside or below the boxes placed before it, how the lines
// beside a box are narrowed, clearing, and when a box is positioned (at once at the top of a
// line that holds only boxes, or below its anchor line once that line is finished).
#include <gtest/gtest.h>

#include "LineBreakTestUtil.h"

namespace {

using lbtest::TBoxItem;
using rvtest::TRVTestStart;

class Floats : public lbtest::LineBreakTest {
protected:
    // A floating box (a picture aligned to the left or right side) W x H.
    TBoxItem* AddFloat(TRVVAlign Side, float W, float H, TRVTestStart Start = TRVTestStart::Same) {
        auto* box = new TBoxItem(Doc.get());
        box->W = W;
        box->H = H;
        box->VAlign = Side;
        box->SetSameAsPrev(Start == TRVTestStart::Same);
        box->SetBR(Start == TRVTestStart::Line);
        Doc->AddItemAsIs(u"", box);
        return box;
    }
    TRVFloatingDrawLineInfo* Box(Integer DrawItemNo) {
        return dynamic_cast<TRVFloatingDrawLineInfo*>(Doc->DrawItems->Get(DrawItemNo));
    }
};

}  // namespace

// Two left boxes anchored in consecutive lines: the second sits beside the first when the strip
// right of it is as wide as the box, else it goes below the first (to its bottom + 1).
TEST_F(Floats, SecondLeftBoxSitsBesideOrBelowTheFirst) {
    struct Case {
        float W2;
        const char* Dump;
    };
    const Case cases[] = {
        {30,
         "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x30)\n"
         "   [1] item 1 1+4 (40,0 40x16)\n"
         "L1 [2] item 2 0+0 (70,16 0x16) para floatabove t4 float (40,16 30x30)\n"
         "   [3] item 3 1+2 (70,16 20x16) floatabove\n"},
        {70,
         "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x30)\n"
         "   [1] item 1 1+4 (40,0 40x16)\n"
         "L1 [2] item 2 0+0 (70,16 0x16) para floatabove t4 float (0,31 70x30)\n"
         "   [3] item 3 1+2 (70,16 20x16) floatabove\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.W2);
        Doc->Clear();
        AddFloat(rvvaLeft, 40, 30, TRVTestStart::Para);
        Same(u"aaaa");
        AddFloat(rvvaLeft, c.W2, 30, TRVTestStart::Para);
        Same(u"bb");
        EXPECT_EQ(Format(100), c.Dump);
    }
}

// A box wider than the text area fits beside nothing: it goes below every box, to the area's
// left edge; the line it anchors moves below it (no width is left beside it).
TEST_F(Floats, BoxWiderThanTheAreaGoesBelowAllBoxes) {
    AddFloat(rvvaLeft, 40, 30, TRVTestStart::Para);
    Same(u"aaaa");
    AddFloat(rvvaLeft, 150, 20, TRVTestStart::Para);
    Same(u"bb");
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x30)\n"
        "   [1] item 1 1+4 (40,0 40x16)\n"
        "L1 [2] item 2 0+0 (0,52 0x16) para floatabove t4 float (0,31 150x20)\n"
        "   [3] item 3 1+2 (0,52 20x16) floatabove\n");
}

// Clear-left moves a paragraph below the left boxes of earlier paragraphs, but a wrapped line
// of the same paragraph stays beside the box the paragraph placed itself.
TEST_F(Floats, ClearLeftIgnoresBoxesOfItsOwnParagraph) {
    AddFloat(rvvaLeft, 40, 50, TRVTestStart::Para);
    Same(u"a");
    const Integer cc = Doc->AddText(u"cc");
    Doc->GetItem(cc)->SetClearLeft(true);
    AddFloat(rvvaLeft, 20, 40);
    const Integer ee = Same(u"ee eeeeee");
    Doc->GetItem(ee)->SetClearLeft(true);
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x50)\n"
        "   [1] item 1 1+1 (40,0 10x16)\n"
        "L1 [2] item 2 1+2 (0,51 20x16) para floatabove\n"
        "   [3] item 3 0+0 (20,51 0x16) floatabove t4 float (0,67 20x40)\n"
        "   [4] item 4 1+2 (20,51 20x16) floatabove\n"
        "L2 [5] item 4 4+6 (20,67 60x16) floatabove\n");
}

// A box outlives its paragraph: the following paragraphs are narrowed until a line starts
// below the box.
TEST_F(Floats, BoxNarrowsTheFollowingParagraphs) {
    AddFloat(rvvaLeft, 40, 50, TRVTestStart::Para);
    Same(u"a");
    Doc->AddText(u"b");
    Doc->AddText(u"c");
    Doc->AddText(u"d");
    Doc->AddText(u"e");
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 0+0 (40,0 0x16) para t4 float (0,0 40x50)\n"
        "   [1] item 1 1+1 (40,0 10x16)\n"
        "L1 [2] item 2 1+1 (40,16 10x16) para floatabove\n"
        "L2 [3] item 3 1+1 (40,32 10x16) para floatabove\n"
        "L3 [4] item 4 1+1 (40,48 10x16) para floatabove\n"
        "L4 [5] item 5 1+1 (0,64 10x16) para\n");
}

// Right boxes take the right end of the free strip: beside a left box and left of an earlier
// right box. Boxes that begin a line are placed at its top, and the placeholders of the line
// take the left edge of the narrowed line.
TEST_F(Floats, RightBoxGoesToTheRightEndOfTheFreeStrip) {
    AddFloat(rvvaLeft, 30, 40, TRVTestStart::Para);
    AddFloat(rvvaRight, 20, 40);
    Same(u"aa");
    AddFloat(rvvaRight, 20, 20, TRVTestStart::Para);
    Same(u"b");
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 0+0 (30,0 0x16) para t4 float (0,0 30x40)\n"
        "   [1] item 1 0+0 (30,0 0x16) t4 float (80,0 20x40)\n"
        "   [2] item 2 1+2 (30,0 20x16)\n"
        "L1 [3] item 3 0+0 (30,16 0x16) para floatabove t4 float (60,16 20x20)\n"
        "   [4] item 4 1+1 (30,16 10x16) floatabove\n");
    EXPECT_EQ(Box(1)->FloatType, rvdifRight);
    EXPECT_EQ(Box(0)->FloatType, rvdifLeft);
}

// A box after text on its line is positioned once the line is finished, below the line and
// its extra spacing: the anchor is the lowest bottom of the line's draw items with their space
// below (16 + 8), plus the extra height the line adds (8). The next paragraph starts at the
// line's bottom with its spacing, beside the box.
TEST_F(Floats, BoxAfterTextStartsBelowItsAnchorLine) {
    Sheet()->ParaStyles()->GetItem(0)->SetLineSpacingType(rvlsPercent);
    Sheet()->ParaStyles()->GetItem(0)->SetLineSpacing(150);
    Doc->AddText(u"aa");
    AddFloat(rvvaLeft, 30, 20);
    Doc->AddText(u"b");
    const std::string dump = Format(100);
    EXPECT_EQ(dump.substr(0, dump.find("L1")),
        "L0 [0] item 0 1+2 (0,0 20x16) para t2 below 8\n"
        "   [1] item 1 0+0 (20,0 0x16) t4 below 8 float (0,32 30x20)\n");
    EXPECT_FLOAT_EQ(Doc->DrawItems->Get(2)->Top, 24);
    EXPECT_FLOAT_EQ(Doc->DrawItems->Get(2)->Left, 30);
}

// PlaceFloatingDrawItem directly, beside a left box and a right box (the strip between them is
// 30 wide): clear flags send the box below the boxes of that side, a page break before the item
// clears both sides. Boxes that end above the new box stay in the list for later lines; the
// new box joins the list and the clearing-ignore list.
TEST_F(Floats, ClearFlagsAndPageBreakOfThePlacedBox) {
    struct Case {
        float LeftH, RightH;
        TRVVAlign Side;
        bool ClearLeft, ClearRight, PageBreak;
        TRVCoord L, T;
    };
    const Case cases[] = {
        {70, 30, rvvaLeft, false, false, false, 40, 10},
        {70, 30, rvvaRight, false, false, false, 50, 10},
        {70, 30, rvvaLeft, false, true, false, 40, 31},  // below the right box only
        {70, 30, rvvaLeft, true, false, false, 0, 71},
        {70, 30, rvvaLeft, false, false, true, 0, 71},
        {30, 70, rvvaLeft, true, false, false, 0, 31},  // below the left box only
        {30, 70, rvvaRight, true, false, false, 50, 31},
        {30, 70, rvvaLeft, false, false, true, 0, 71},
        {30, 70, rvvaRight, false, false, true, 80, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.LeftH << " " << c.RightH << " " << c.ClearLeft << c.ClearRight
                                        << c.PageBreak << " side " << (c.Side == rvvaRight ? "right" : "left"));
        Doc->Clear();
        TBoxItem* item = AddFloat(c.Side, 20, 20, TRVTestStart::Para);
        item->SetClearLeft(c.ClearLeft);
        item->SetClearRight(c.ClearRight);
        item->SetPageBreakBefore(c.PageBreak);
        auto* dli = new TRVFloatingDrawLineInfo(0, 10, 0, 1, 0, true);
        Doc->DrawItems->Add(dli);
        TRVFloatingDrawLineInfo left, right;
        left.FloatType = rvdifLeft;
        left.FloatWidth = 40;
        left.FloatHeight = c.LeftH;
        right.FloatType = rvdifRight;
        right.FloatLeft = 70;
        right.FloatWidth = 30;
        right.FloatHeight = c.RightH;

        TRVFormattingState state;
        state.GetFloats()->Add(&left);
        state.GetFloats()->Add(&right);
        state.AreaLeft = 0;
        state.AreaRight = 100;
        TRVScreenAndDevice sad;
        TRVCoord y = 10;
        Doc->PlaceFloatingDrawItem(state, sad, y, 0);
        EXPECT_FLOAT_EQ(dli->FloatLeft, c.L);
        EXPECT_FLOAT_EQ(dli->FloatTop, c.T);
        EXPECT_FLOAT_EQ(y, c.T);
        EXPECT_FLOAT_EQ(dli->FloatWidth, 20);
        EXPECT_FLOAT_EQ(dli->FloatHeight, 20);
        EXPECT_EQ(dli->FloatType, c.Side == rvvaRight ? rvdifRight : rvdifLeft);
        ASSERT_EQ(state.Floats()->Count(), 3);
        EXPECT_EQ(state.Floats()->Get(2), dli);
        ASSERT_NE(state.ClearIgnore(), nullptr);
        ASSERT_EQ(state.ClearIgnore()->Count(), 1);
        EXPECT_EQ(state.ClearIgnore()->Get(0), dli);
    }
}

// Boxes that begin a line are placed one after the other at its top; each time the line is
// narrowed again, and the placeholders already on it move to the new left edge.
TEST_F(Floats, PlaceholdersOfALineOfBoxesTakeTheNewLeftEdge) {
    AddFloat(rvvaLeft, 30, 40, TRVTestStart::Para);
    AddFloat(rvvaLeft, 20, 40);
    Same(u"aa");
    EXPECT_EQ(Format(100),
        "L0 [0] item 0 0+0 (50,0 0x16) para t4 float (0,0 30x40)\n"
        "   [1] item 1 0+0 (50,0 0x16) t4 float (30,0 20x40)\n"
        "   [2] item 2 1+2 (50,0 20x16)\n");
}
