// Selection bounds (as draw-item and item positions, kept across a rebuild of the draw items,
// moved to line starts) and the vertical lookup of the draw item at a position.
#include "FmtTestUtil.h"
#include "foundation/fmxRVStrFuncs.h"

using namespace fmttest;

namespace {

struct TBounds {
    Integer StartNo, StartOffs, EndNo, EndOffs;
    bool operator==(const TBounds&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TBounds& b) {
    return os << "[" << b.StartNo << "] " << b.StartOffs << " .. [" << b.EndNo << "] " << b.EndOffs;
}

void SetSel(TDoc& doc, TBounds b) {
    doc.FSelStartNo = b.StartNo;
    doc.FSelStartOffs = b.StartOffs;
    doc.FSelEndNo = b.EndNo;
    doc.FSelEndOffs = b.EndOffs;
}
TBounds CoordsSel(TDoc& doc) { return {doc.FSelStartNo, doc.FSelStartOffs, doc.FSelEndNo, doc.FSelEndOffs}; }

TBounds SelBounds(TDoc& doc, bool Normalize) {
    TBounds b{-7, -7, -7, -7};
    doc.GetSelBounds(b.StartNo, b.EndNo, b.StartOffs, b.EndOffs, Normalize);
    return b;
}
TBounds Stored(TDoc& doc, bool Normalize) {
    TBounds b{-7, -7, -7, -7};
    doc.StoreSelBounds(b.StartNo, b.EndNo, b.StartOffs, b.EndOffs, Normalize);
    return b;
}

}  // namespace

TEST(Coords, GetSelBoundsNormalizes) {
    TDoc doc;
    doc.AddText(u"hello world");
    doc.AddTab();
    doc.Layout("0:1+6 | 0:7+5 1");
    const struct {
        TBounds Sel, Normalized;
    } cases[] = {
        {{0, 2, 1, 3}, {0, 2, 1, 3}},    // already in order
        {{1, 3, 0, 2}, {0, 2, 1, 3}},    // backwards over draw items
        {{1, 5, 1, 2}, {1, 2, 1, 5}},    // backwards inside one draw item
        {{2, 1, 1, 6}, {1, 6, 2, 1}},    // the later draw item wins over the larger offset
        {{1, 4, 1, 4}, {1, 4, 1, 4}},    // collapsed
        {{-1, 0, -1, 0}, {-1, 0, -1, 0}},  // nothing selected
    };
    for (const auto& c : cases) {
        SetSel(doc, c.Sel);
        EXPECT_EQ(SelBounds(doc, false), c.Sel);
        EXPECT_EQ(SelBounds(doc, true), c.Normalized) << c.Sel;
        EXPECT_EQ(CoordsSel(doc), c.Sel) << "reading changes nothing";
    }
}

TEST(Coords, StoreSelBoundsGivesItemPositions) {
    TDoc doc;
    doc.AddText(u"hello world");  // 0
    doc.AddTab();                  // 1
    doc.Layout("0:1+6 | 0:7+5 1");
    SetSel(doc, {2, 1, 1, 3});  // after the tab .. "wo|rld"
    EXPECT_EQ(Stored(doc, false), (TBounds{1, 1, 0, 9}));
    EXPECT_EQ(Stored(doc, true), (TBounds{0, 9, 1, 1}));
    SetSel(doc, {-1, 0, -1, 0});
    const TBounds none = Stored(doc, true);
    EXPECT_EQ(none.StartNo, -1);
    EXPECT_EQ(none.EndNo, -1);
}

TEST(Coords, SelectionSurvivesARebuildOfTheDrawItems) {
    // The selection is stored as item positions, the text rewraps, and the selection comes
    // back at the same characters in the new draw items.
    TDoc doc;
    doc.AddText(u"hello world again");  // 0
    doc.AddText(u"next", 0, TRVTestStart::Para);  // 1
    doc.Layout("0:1+6 | 0:7+6 | 0:13+5 | 1");
    SetSel(doc, {1, 3, 3, 2});  // "wo|rld " .. "n|ext"
    TBounds stored = Stored(doc, true);
    EXPECT_EQ(stored, (TBounds{0, 9, 1, 2}));
    doc.Layout("0:1+12 | 0:13+5 | 1");
    doc.RestoreSelBounds(stored.StartNo, stored.EndNo, stored.StartOffs, stored.EndOffs, false);
    EXPECT_EQ(CoordsSel(doc), (TBounds{0, 9, 2, 2}));
    Integer itemNo = -1, offs = -1;
    doc.DrawItem2Item(doc.FSelStartNo, doc.FSelStartOffs, itemNo, offs);
    EXPECT_EQ(itemNo, 0);
    EXPECT_EQ(offs, 9);
}

TEST(Coords, RestoreSelBoundsAtAWrapBoundary) {
    // Item offset 7 of "hello world" is both the end of "hello " and the start of "world".
    TDoc doc;
    doc.AddText(u"hello world");
    doc.Layout("0:1+6 | 0:7+5");
    doc.RestoreSelBounds(0, 0, 7, 7, false);
    EXPECT_EQ(CoordsSel(doc), (TBounds{0, 7, 0, 7}));
    doc.RestoreSelBounds(0, 0, 7, 7, true);
    EXPECT_EQ(CoordsSel(doc), (TBounds{1, 1, 1, 1}));
    // Only a bound at the boundary moves.
    doc.RestoreSelBounds(0, 0, 3, 7, true);
    EXPECT_EQ(CoordsSel(doc), (TBounds{0, 3, 1, 1}));
}

TEST(Coords, RestoreSelBoundsOfHiddenAndMissingItems) {
    // A hidden item without a draw item stands for the start of the next shown item; an item
    // that does not exist leaves no selection there (offset 0, not a stale one).
    TDoc doc;
    doc.Build("Tht");  // 0 "ab", 1 hidden "ab", 2 "ab"
    doc.LayoutByItems();
    ASSERT_EQ(doc.GetItem(1)->DrawItemNo, -1);
    doc.RestoreSelBounds(1, 1, 2, 2, false);
    EXPECT_EQ(CoordsSel(doc), (TBounds{1, 1, 1, 1}));
    doc.FSelStartOffs = doc.FSelEndOffs = 5;
    doc.RestoreSelBounds(7, -1, 1, 1, true);
    EXPECT_EQ(CoordsSel(doc), (TBounds{-1, 0, -1, 0}));
}

TEST(Coords, ShiftPosToTheNewLineTable) {
    TDoc doc;
    doc.AddText(u"hello world");                  // 0
    doc.AddTab();                                  // 1
    doc.AddText(u"ab", 0, TRVTestStart::Same);    // 2
    doc.AddText(u"cd", 0, TRVTestStart::Para);    // 3
    doc.Layout("0:1+6 | 0:7+5 1 2:1+2 | 3");
    const struct {
        Integer No, Offs, WantNo, WantOffs;
        const char* Why;
    } cases[] = {
        {0, 7, 1, 1, "end of a wrapped piece: the start of the next line"},
        {0, 6, 0, 6, "not at the end"},
        {1, 6, 1, 6, "the item does not continue in the next draw item (a tab follows)"},
        {2, 1, 2, 1, "a non-text draw item"},
        {2, 0, 2, 0, "a non-text draw item"},
        {3, 3, 3, 3, "another item starts the next line"},
        {4, 3, 4, 3, "the last draw item"},
        {-1, 0, -1, 0, "no draw item"},
        {9, 1, 9, 1, "no such draw item"},
    };
    for (const auto& c : cases) {
        Integer no = c.No, offs = c.Offs;
        doc.ShiftPosToTheNewLine(no, offs);
        EXPECT_EQ(no, c.WantNo) << c.Why;
        EXPECT_EQ(offs, c.WantOffs) << c.Why;
    }
}

TEST(Coords, GetDrawItemNoOnAnEmptyDocument) {
    TDoc doc;
    for (Integer option : {0, 1, 2, 3, 4}) EXPECT_EQ(doc.GetDrawItemNo(5, option), -1) << option;
}

TEST(Coords, GetDrawItemNoTable) {
    // Six lines, 10 high, tops 0, 10, .. 50; lines 1 and 4 hold two draw items each.
    TDoc doc;
    for (int i = 0; i < 6; ++i) doc.AddText(u"abc", 0, TRVTestStart::Para);
    doc.AddTab();  // 6, on the last line
    doc.Layout("0 | 1:1+1 1:2+2 | 2 | 3 | 4:1+2 4:3+1 | 5 6");
    ASSERT_EQ(doc.DrawItems->Count(), 9);
    // Draw items: [0] L0, [1][2] L1, [3] L2, [4] L3, [5][6] L4, [7][8] L5.
    const struct {
        TRVCoord Bound;
        Integer Option, Want;
        const char* Why;
    } cases[] = {
        {0, 1, 0, "the first draw item starts at the bound"},
        {-3, 3, 0, "the first draw item starts below the bound"},
        {0.0005f, 3, 0, "at the bound within the tolerance"},
        // Option 3: the first draw item whose top is not above the bound.
        {25, 3, 4, "between lines: the first draw item of the next line"},
        {30, 3, 4, "on a line top"},
        {29.9995f, 3, 4, "on a line top within the tolerance"},
        {40, 3, 5, "the line's first draw item, not its second"},
        {50, 3, 7, "the last line's top"},
        {55, 3, 8, "below every top: the last draw item"},
        // Option 1: two lines above the line found.
        {30, 1, 2, "line 3 found: the last draw item of line 1"},
        {40, 1, 3, "line 4 found: the last draw item of line 2"},
        {45, 1, 4, "line 5 found: the last draw item of line 3"},
        {15, 1, 0, "line 2 found: line 0"},
        {5, 1, 0, "line 1 found: nothing two lines above, draw item 0"},
        {95, 1, 4, "below everything: two lines above the last line"},
        // Option 2 is unused: it answers 1.
        {30, 2, 1, "option 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.GetDrawItemNo(c.Bound, c.Option), c.Want) << c.Bound << " option " << c.Option << ": " << c.Why;
}

TEST(Coords, GetDrawItemNoOptionFourStepsBackOverLinesReachingDown) {
    TDoc doc;
    for (int i = 0; i < 5; ++i) doc.AddText(u"abc", 0, TRVTestStart::Para);
    doc.Layout("0 | 1 | 2 | 3 | 4");
    // Bound 40 finds line 4. Lines 3, 2 and 1 all reach down to 45, across the bound.
    doc.DrawItems->Get(3)->Height = 15;
    doc.DrawItems->Get(2)->Height = 25;
    doc.DrawItems->Get(1)->Height = 35;
    EXPECT_EQ(doc.GetDrawItemNo(40, 4), 2);  // two lines at most
    doc.DrawItems->Get(2)->Height = 10;
    EXPECT_EQ(doc.GetDrawItemNo(40, 4), 3);  // line 2 ends at 30: one step
    doc.DrawItems->Get(3)->Height = 10;
    EXPECT_EQ(doc.GetDrawItemNo(40, 4), 4);  // line 3 ends at 40, on the bound: no step
    doc.DrawItems->Get(3)->Height = 10.0005f;
    EXPECT_EQ(doc.GetDrawItemNo(40, 4), 4);  // within the tolerance
}

TEST(Coords, GetDrawItemNoWithOneDrawItem) {
    TDoc doc;
    doc.AddText(u"abc");
    doc.Layout("0");
    EXPECT_EQ(doc.GetDrawItemNo(5, 1), 0);
    EXPECT_EQ(doc.GetDrawItemNo(5, 3), 0);
    EXPECT_EQ(doc.GetDrawItemNo(5, 2), 0);  // never past the last draw item
    EXPECT_EQ(doc.GetDrawItemNo(5, 0), 0);
}

// ---------------------------------------------------------------- items, visibility, lines

namespace {

// A document scrolled by VOffs whose lines may run upwards (mirrored inside a 100-high area).
struct TScrolledDoc : TDoc {
    TRVCoord GetVOffs() override { return VOffs; }
    bool IsLineOrderReversed() override { return Reversed; }
    TRVCoord GetTransformedY(TRVCoord Y, TRVCoord LineTopY, TRVCoord LineBottomY) override {
        return 100 - LineBottomY + (Y - LineTopY);
    }
    TRVCoord VOffs = 0;
    bool Reversed = false;
};

// Replaces draw item Index by one that keeps extra space above and below.
TRVDrawLineInfo* WithExtraSpace(TDoc& doc, Integer Index, TRVCoord Above, TRVCoord Below) {
    TRVDrawLineInfo* old = doc.DrawItems->Get(Index);
    auto* d = new TRVComplexLineHeightDrawLineInfo(old->Left, old->Top, old->Width, old->Height, old->ItemNo,
        old->FromNewLine);
    d->Offs = old->Offs;
    d->TextLength = old->TextLength;
    d->FromNewPara = old->FromNewPara;
    d->SetExtraSpaceAbove(Above);
    d->SetExtraSpaceBelow(Below);
    doc.DrawItems->Delete(Index);
    doc.DrawItems->Insert(Index, d);
    return d;
}

}  // namespace

TEST(Coords, FindDrawItemByItem) {
    TDoc doc;
    doc.Build("Tht");  // the hidden item 1 has no draw item
    doc.AddText(u"hello world", 0, TRVTestStart::Para);  // 3
    doc.Layout("0 2 | 3:1+6 | 3:7+5");
    EXPECT_EQ(doc.FindDrawItemByItem(0), 0);
    EXPECT_EQ(doc.FindDrawItemByItem(1), -1);
    EXPECT_EQ(doc.FindDrawItemByItem(2), 1);
    EXPECT_EQ(doc.FindDrawItemByItem(3), 2);  // the first of its two draw items
    EXPECT_EQ(doc.FindDrawItemByItem(-1), -1);
    EXPECT_EQ(doc.FindDrawItemByItem(9), -1);
}

TEST(Coords, FirstAndLastItemsInView) {
    // Ten paragraphs, one line each, 10 high; the view is 30 high.
    TScrolledDoc doc;
    for (int i = 0; i < 10; ++i) doc.AddText(u"abc", 0, TRVTestStart::Para);
    doc.Layout("0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9");
    doc.Height = 30;
    const struct {
        TRVCoord VOffs;
        Integer First, Last;
    } cases[] = {
        {0, 0, 3},     // the first draw item at the top; the line at the bottom edge
        {40, 2, 7},    // two lines above the first line in view
        {45, 3, 8},    // half a line scrolled
        {70, 5, 9},    // the bottom edge at the end
        {500, 7, 9},   // scrolled past the end: clamped to the last draw item
    };
    for (const auto& c : cases) {
        doc.VOffs = c.VOffs;
        EXPECT_EQ(doc.GetFirstItemVisible(), c.First) << c.VOffs;
        EXPECT_EQ(doc.GetLastItemVisible(), c.Last) << c.VOffs;
        EXPECT_EQ(doc.GetFirstVisible(c.VOffs), c.First) << "one draw item per item here";
    }
    TScrolledDoc empty;
    EXPECT_EQ(empty.GetFirstItemVisible(), -1);
    EXPECT_EQ(empty.GetLastItemVisible(), -1);
    EXPECT_EQ(empty.GetFirstVisible(0), -1);
}

TEST(Coords, LineBoundsAndRanges) {
    TDoc doc;
    doc.AddText(u"abc");                         // 0
    doc.AddTab();                                 // 1
    doc.AddText(u"de", 0, TRVTestStart::Same);   // 2
    doc.AddText(u"fg", 0, TRVTestStart::Para);   // 3
    doc.Layout("0 1 2 | 3");
    // Line 0: the tab sits higher and reaches lower; the text after it keeps space below.
    doc.DrawItems->Get(1)->Top = -4;
    doc.DrawItems->Get(1)->Height = 13;  // to 9
    WithExtraSpace(doc, 2, 0, 3);        // 0 + 10 + 3 = 13
    TRVCoord top = -7, bottom = -7;
    Integer first = -7, last = -7;
    doc.GetLineVerticalBoundsOrig(0, top, bottom, last);
    EXPECT_EQ(top, -4);
    EXPECT_EQ(bottom, 13);
    EXPECT_EQ(last, 2);
    doc.GetLineVerticalBoundsOrig(3, top, bottom, last);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 20);
    EXPECT_EQ(last, 3);
    doc.GetLineVerticalBoundsOrigEx(1, top, bottom, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(top, -4);
    EXPECT_EQ(bottom, 13);
    doc.GetLineVerticalBoundsOrigEx(7, top, bottom, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    const struct {
        Integer Index, First, Last;
    } ranges[] = {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {3, 3, 3}, {4, -1, -1}, {-1, -1, -1}};
    for (const auto& r : ranges) {
        doc.GetLineDrawItemRange(r.Index, first, last);
        EXPECT_EQ(first, r.First) << r.Index;
        EXPECT_EQ(last, r.Last) << r.Index;
    }
}

TEST(Coords, TransformedYCoordsOnlyForReversedLineOrder) {
    TScrolledDoc doc;
    doc.AddText(u"abc");
    doc.AddTab();
    doc.AddText(u"de", 0, TRVTestStart::Para);
    doc.Layout("0 1 | 2");
    doc.DrawItems->Get(1)->Top = 2;  // line 0 spans 0..12
    EXPECT_EQ(doc.BuildTransformedYCoords(), nullptr);
    doc.Reversed = true;
    std::unique_ptr<TRVFMXCoordList> list = doc.BuildTransformedYCoords();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    // Each top mirrored within its own line's bounds: line 0 (0..12) goes to 88..100, line 1
    // (10..20) to 80..90.
    EXPECT_EQ(list->Get(0), 88);
    EXPECT_EQ(list->Get(1), 90);
    EXPECT_EQ(list->Get(2), 80);
}

TEST(Coords, APositionAfterASpaceDroppedAtTheEndIsTheLastDrawItemsEnd) {
    // "hello " on the document's last line without its space: the position after the space is
    // shown nowhere; it becomes the end of the draw item, never an offset past it.
    TDoc doc;
    doc.AddText(u"hello ");
    doc.Layout("0:1+5");
    Integer no = -7, offs = -7;
    doc.Item2DrawItem(0, 7, no, offs, rvdpStrict);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(offs, 6);
    doc.Item2DrawItem(0, 6, no, offs, rvdpStrict);
    EXPECT_EQ(offs, 6);
    // A selection stored there comes back inside the draw item.
    doc.RestoreSelBounds(0, 0, 1, 7, true);
    EXPECT_EQ(doc.FSelEndNo, 0);
    EXPECT_EQ(doc.FSelEndOffs, 6);
}

TEST(Coords, APositionBeforeASpaceDroppedAtALineStartIsTheDrawItemsStart) {
    // " fab" whose leading space fell at a wrap and belongs to no line: the draw items start at
    // offset 2. Offset 1 is shown nowhere; it becomes the start of the first draw item, never
    // draw-item offset 0 (which a text draw item does not have).
    TDoc doc;
    doc.AddText(u"ab");
    doc.AddText(u" fab", 0, TRVTestStart::Same);
    doc.Layout("0 | 1:2+1 | 1:3+2");
    const struct {
        Integer Offs, No, DOffs;
    } cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 2, 2}, {5, 2, 3}};
    for (const auto& c : cases) {
        Integer no = -7, offs = -7;
        doc.Item2DrawItem(1, c.Offs, no, offs, rvdpStrict);
        EXPECT_EQ(no, c.No) << c.Offs;
        EXPECT_EQ(offs, c.DOffs) << c.Offs;
    }
}
