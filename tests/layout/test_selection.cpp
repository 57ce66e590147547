// The selection of a formatted document: whether one exists (caret, draw-item boundaries on one
// line and across lines, partial selection, the chosen sub-document, resetting an empty range),
// setting it from item positions (list markers, clamping, wrap boundaries, the order of calls
// and the OnSelect lock), positions inside it, paragraph queries, and widening it to
// paragraphs, lines and a single line. Draw items are laid out by hand (characters 10 wide,
// other items 20, lines 10 high).
#include "FmtTestUtil.h"
#include "document/fmxRVItemBreaks.h"

using namespace fmttest;

namespace {

// The selection fields as "[start]offs-[end]offs".
std::string SelDump(TCustomRVFormattedData& D) {
    return "[" + std::to_string(D.FSelStartNo) + "]" + std::to_string(D.FSelStartOffs) + "-[" +
           std::to_string(D.FSelEndNo) + "]" + std::to_string(D.FSelEndOffs);
}

// The selection as item positions "item:offs-item:offs" (not normalised).
std::string ItemSel(TCustomRVFormattedData& D, bool Normalize = false) {
    Integer s = 0, so = 0, e = 0, eo = 0;
    D.GetSelectionBounds(s, so, e, eo, Normalize);
    if (s < 0) return "none";
    return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
}

void SetDI(TCustomRVFormattedData& D, Integer S, Integer SO, Integer E, Integer EO) {
    D.FSelStartNo = S;
    D.FSelStartOffs = SO;
    D.FSelEndNo = E;
    D.FSelEndOffs = EO;
}

// "abc" "de" "fg hij" on one paragraph, wrapped after "fg "; "kl" a paragraph of its own; then
// a list paragraph (marker, "mn").
//   L0 [0] item 0 "abc" 0..30  [1] item 1 "de" 30..50  [2] item 2 "fg " 50..80
//   L1 [3] item 2 "hij"
//   L2 [4] item 3 "kl"
//   L3 [5] item 4 marker 0..20  [6] item 5 "mn" 20..40
struct TSelDoc : TDoc {
    TSelDoc() {
        AddText(u"abc");
        AddText(u"de", 0, TRVTestStart::Same);
        AddText(u"fg hij", 0, TRVTestStart::Same);
        AddText(u"kl");
        AddListMarker();
        AddText(u"mn", 0, TRVTestStart::Same);
        Layout("0 1 2:1+3 | 2:4+3 | 3 | 4 5");
    }
};

// A tab-like item that reports an inner (partial) selection while Partial is set.
class SelectionTPartialItem : public TRVTabItemInfo {
public:
    explicit SelectionTPartialItem(TCustomRVData* D) : TRVTabItemInfo(D) {}
    RV_ITEM_CLASS(SelectionTPartialItem)
    bool PartiallySelected() const override { return Partial; }
    void DeselectPartial() override { ++Deselected; }
    bool Partial = true;
    Integer Deselected = 0;
};

}  // namespace

TEST(Selection, ExistsTable) {
    TSelDoc doc;
    const struct {
        Integer S, SO, E, EO;
        bool Want;
        const char* Why;
    } cases[] = {
        {-1, 0, -1, 0, false, "no selection"},
        {0, 2, 0, 2, false, "a caret"},
        {0, 4, 1, 1, false, "end of a draw item, start of the next on the same line"},
        {1, 1, 0, 4, false, "the same, backwards"},
        {1, 3, 2, 1, false, "the same between other draw items"},
        {2, 4, 3, 1, true, "end of a line, start of the next line (one item wrapped)"},
        {3, 4, 4, 1, true, "end of a paragraph, start of the next"},
        {5, 1, 6, 1, true, "after a list marker: the next draw item counts as a line start"},
        {0, 1, 0, 2, true, "one character"},
        {0, 3, 1, 1, true, "the last character of a draw item"},
        {0, 4, 1, 2, true, "the first character of the next draw item"},
        {0, 4, 2, 1, true, "two draw items apart"},
    };
    for (const auto& c : cases) {
        SetDI(doc, c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(doc.SelectionExists(false, false), c.Want) << c.Why;
        // Without AllowReset the fields stay as they were.
        EXPECT_EQ(doc.FSelStartNo, c.S) << c.Why;
    }
}

TEST(Selection, ExistsWithAllowResetDeselectsAnEmptyRangeSilently) {
    TSelDoc doc;
    SetDI(doc, 0, 4, 1, 1);
    doc.Events.clear();
    EXPECT_FALSE(doc.SelectionExists(true, false));
    EXPECT_EQ(SelDump(doc), "[-1]0-[-1]0");
    EXPECT_EQ(doc.SelectCount, 0);

    // Not while the mouse is still selecting.
    SetDI(doc, 0, 2, 0, 2);
    doc.State.Include(rvstMakingSelection);
    EXPECT_FALSE(doc.SelectionExists(true, false));
    EXPECT_EQ(SelDump(doc), "[0]2-[0]2");
    doc.State.Exclude(rvstMakingSelection);

    // A real selection is left alone.
    SetDI(doc, 0, 1, 0, 3);
    EXPECT_TRUE(doc.SelectionExists(true, false));
    EXPECT_EQ(SelDump(doc), "[0]1-[0]3");
}

TEST(Selection, ExistsCountsAPartiallySelectedItemOnlyWhenAsked) {
    TSelDoc doc;
    auto* item = new SelectionTPartialItem(&doc);
    item->SetSameAsPrev(true);
    doc.AddItemAsIs(u"", item);
    doc.FPartialSelectedItem = item;
    SetDI(doc, -1, 0, -1, 0);
    EXPECT_TRUE(doc.SelectionExists(false, true));
    EXPECT_FALSE(doc.SelectionExists(false, false));
    item->Partial = false;
    EXPECT_FALSE(doc.SelectionExists(false, true));
    // Resetting an empty range keeps the partially selected item (it is the one kept).
    item->Partial = true;
    SetDI(doc, 0, 2, 0, 2);
    EXPECT_FALSE(doc.SelectionExists(true, false));
    EXPECT_EQ(doc.FPartialSelectedItem, item);
    EXPECT_EQ(item->Deselected, 0);
    doc.FPartialSelectedItem = nullptr;
}

TEST(Selection, QueriesGoToTheChosenSubDocument) {
    TSelDoc doc;
    rvtest::TRVTestNestedFormattedData cell(&doc);
    cell.AddText(u"cell");
    cell.Layout("0");
    doc.ChosenRVData = &cell;
    SetDI(doc, 0, 1, 0, 3);
    SetDI(cell, 0, 2, 0, 2);
    EXPECT_FALSE(doc.SelectionExists(false, false));
    SetDI(cell, 0, 2, 0, 4);
    EXPECT_TRUE(doc.SelectionExists(false, false));
    TCustomRVFormattedData* holder = nullptr;
    Integer itemNo = -1;
    SetDI(cell, 0, 1, 0, 5);
    EXPECT_TRUE(doc.GetSingleSelectedItem(holder, itemNo));
    EXPECT_EQ(holder, &cell);
    EXPECT_EQ(itemNo, 0);
    doc.ChosenRVData = nullptr;
}

TEST(Selection, SetSelectionBoundsTable) {
    const struct {
        Integer S, SO, E, EO;
        const char* Fields;
        const char* Items;
    } cases[] = {
        {0, 2, 2, 3, "[0]2-[2]3", "0:2-2:3"},
        {2, 5, 0, 1, "[3]2-[0]1", "2:5-0:1"},        // backwards stays backwards
        {4, 0, 5, 2, "[6]1-[6]2", "5:1-5:2"},        // a start on a list marker: its next item's start
        {5, 1, 4, 1, "[6]1-[6]1", "5:1-5:1"},        // an end on it too
        {0, -5, 0, 3, "[0]1-[0]3", "0:1-0:3"},       // offsets clamped into their draw items
        {5, 1, 5, 99, "[6]1-[6]3", "5:1-5:3"},
        {2, 4, 2, 4, "[2]4-[2]4", "2:4-2:4"},        // the wrap boundary: the end of the line above
        {-1, 0, -1, 0, "[-1]0-[-1]0", "none"},
        {9, 1, 9, 1, "[-1]0-[-1]0", "none"},          // no such item
    };
    for (const auto& c : cases) {
        TSelDoc doc;
        doc.SetSelectionBounds(c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(SelDump(doc), c.Fields) << c.S << ":" << c.SO << "-" << c.E << ":" << c.EO;
        EXPECT_EQ(ItemSel(doc), c.Items) << c.S << ":" << c.SO << "-" << c.E << ":" << c.EO;
    }
}

TEST(Selection, ListMarkerThatIsTheLastItemStaysSelected) {
    TDoc doc;
    doc.AddText(u"ab");
    doc.AddListMarker();
    doc.Layout("0 | 1");
    doc.SetSelectionBounds(1, 0, 1, 1);
    EXPECT_EQ(ItemSel(doc), "1:0-1:1");
}

TEST(Selection, SetSelectionBoundsDownPrefersTheNextLineAtAWrap) {
    TSelDoc doc;
    doc.SetSelectionBoundsDown(0, 1, 2, 4);
    EXPECT_EQ(SelDump(doc), "[0]1-[3]1");
    EXPECT_EQ(ItemSel(doc), "0:1-2:4");
    doc.SetSelectionBounds(0, 1, 2, 4);
    EXPECT_EQ(SelDump(doc), "[0]1-[2]4");
}

namespace {

// Records whether OnSelect was locked when the in-place editor was closed.
struct TLockDoc : TSelDoc {
    void DestroyInplace() override {
        Log(std::string("destroyinplace ") + (RootEvents.IsOnSelectLocked() ? "locked" : "unlocked"));
    }
};

}  // namespace

TEST(Selection, SetSelectionBoundsCallsInOrderWithOnSelectLockedAroundTheDeselect) {
    TLockDoc doc;
    rvtest::TRVTestNestedFormattedData cell(&doc);
    doc.ChosenRVData = &cell;
    doc.ChosenItem = doc.GetItem(2);
    doc.OnSelect = [&] { doc.Log(doc.RootEvents.IsOnSelectLocked() ? "locked" : "unlocked"); };
    doc.Events.clear();
    doc.SetSelectionBounds(0, 1, 0, 2);
    EXPECT_EQ(doc.EventsText(),
        "beforeselchange; unassign; destroyinplace locked; onselection scroll; resetani; select; unlocked");
    EXPECT_FALSE(doc.RootEvents.IsOnSelectLocked());
}

TEST(Selection, SetSelectionBoundsInANestedDocumentAsksTheRoot) {
    TSelDoc doc;
    rvtest::TRVTestNestedFormattedData cell(&doc);
    cell.AddText(u"cell");
    cell.Layout("0");
    doc.Events.clear();
    cell.SetSelectionBounds(0, 2, 0, 4);
    EXPECT_EQ(doc.EventsText(), "beforeselchange; resetani; select");
    EXPECT_EQ(SelDump(cell), "[0]2-[0]4");
    EXPECT_EQ(SelDump(doc), "[-1]0-[-1]0");
}

TEST(Selection, ForwardAndNormalisedBounds) {
    TSelDoc doc;
    SetDI(doc, 3, 2, 0, 2);
    EXPECT_FALSE(doc.IsSelectionForward());
    EXPECT_EQ(ItemSel(doc), "2:5-0:2");
    EXPECT_EQ(ItemSel(doc, true), "0:2-2:5");
    Integer no = 0, offs = 0;
    doc.GetSelStart(no, offs);
    EXPECT_EQ(no, 3);
    EXPECT_EQ(offs, 2);
    SetDI(doc, 1, 2, 1, 2);
    EXPECT_TRUE(doc.IsSelectionForward());
    SetDI(doc, 1, 3, 1, 2);
    EXPECT_FALSE(doc.IsSelectionForward());
}

TEST(Selection, ItemInsideSelectionTable) {
    TSelDoc doc;
    SetDI(doc, 3, 2, 0, 2);  // items 0:2 .. 2:5, made backwards
    const struct {
        Integer ItemNo, Offs;
        bool Borders, Want;
    } cases[] = {
        {0, 2, true, true}, {0, 2, false, false}, {0, 1, true, false}, {0, 3, false, true},
        {1, 1, false, true}, {2, 5, true, true},  {2, 5, false, false}, {2, 6, true, false},
        {3, 1, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.Item_InsideSelection(c.ItemNo, c.Offs, c.Borders), c.Want) << c.ItemNo << ":" << c.Offs;
    // Draw-item positions compare the same way.
    EXPECT_TRUE(doc.DrawItem_InsideSelection(3, 2, true));
    EXPECT_FALSE(doc.DrawItem_InsideSelection(3, 2, false));
    EXPECT_TRUE(doc.DrawItem_InsideSelection(1, 1, false));
    // An empty range has nothing inside.
    SetDI(doc, 0, 4, 1, 1);
    EXPECT_FALSE(doc.Item_InsideSelection(0, 4, true));
    EXPECT_FALSE(doc.DrawItem_InsideSelection(0, 4, true));
}

namespace {

// A nested document that names item 1 of its parent as its owner.
struct TOwnedCell : rvtest::TRVTestNestedFormattedData {
    using TRVTestNestedFormattedData::TRVTestNestedFormattedData;
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override {
        ParentItemNo = 1;
        Location.reset();
    }
};

}  // namespace

TEST(Selection, ASubDocumentIsInsideWhenItsItemIsInsideTheParentsSelection) {
    TSelDoc doc;
    TOwnedCell cell(&doc);
    cell.AddText(u"cell");
    cell.Layout("0");
    SetDI(doc, 0, 1, 2, 1);  // covers item 1 whole
    EXPECT_TRUE(cell.Item_InsideSelection(0, 2, false));
    SetDI(doc, 1, 2, 2, 1);  // item 1 only partly
    EXPECT_FALSE(cell.Item_InsideSelection(0, 2, false));
}

TEST(Selection, ParagraphQueriesTable) {
    TSelDoc doc;
    const struct {
        Integer S, SO, E, EO;
        bool Multi, Whole;
    } cases[] = {
        {0, 1, 3, 4, false, true},    // the whole first paragraph
        {0, 2, 3, 4, false, false},   // not from its start
        {0, 1, 3, 3, false, false},   // not to its end
        {3, 4, 4, 3, true, false},    // across a paragraph start, partly
        {0, 1, 4, 3, true, true},     // two whole paragraphs
        {6, 1, 6, 3, false, true},    // a list paragraph without its marker
        {4, 1, 6, 3, true, true},     // with the paragraph before it
        {-1, 0, -1, 0, false, false},
    };
    for (const auto& c : cases) {
        SetDI(doc, c.S, c.SO, c.E, c.EO);
        EXPECT_EQ(doc.IsMultiParagraphSelection(), c.Multi) << c.S << ":" << c.SO << "-" << c.E << ":" << c.EO;
        EXPECT_EQ(doc.IsWholeParagraphSelection(), c.Whole) << c.S << ":" << c.SO << "-" << c.E << ":" << c.EO;
        // The same backwards.
        SetDI(doc, c.E, c.EO, c.S, c.SO);
        EXPECT_EQ(doc.IsMultiParagraphSelection(), c.Multi) << "backwards " << c.S;
        EXPECT_EQ(doc.IsWholeParagraphSelection(), c.Whole) << "backwards " << c.S;
    }
}

TEST(Selection, ExpandToParagraphTable) {
    const struct {
        Integer S, SO, E, EO;
        bool OnlyIfMultiple, Result;
        const char* After;
    } cases[] = {
        {1, 2, 3, 2, false, true, "[0]1-[3]4"},
        {3, 2, 1, 2, false, true, "[3]4-[0]1"},   // backwards: the anchor stays the later end
        {1, 2, 3, 2, true, false, "[1]2-[3]2"},   // one paragraph only
        {3, 2, 4, 2, true, true, "[0]1-[4]3"},
        {6, 2, 6, 2, false, false, "[6]2-[6]2"},  // a caret
        {6, 1, 6, 2, false, true, "[5]0-[6]3"},   // the marker belongs to the paragraph
        {-1, 0, -1, 0, false, false, "[-1]0-[-1]0"},
    };
    for (const auto& c : cases) {
        TSelDoc doc;
        SetDI(doc, c.S, c.SO, c.E, c.EO);
        doc.Events.clear();
        EXPECT_EQ(doc.ExpandSelectionToParagraph(c.OnlyIfMultiple), c.Result) << c.S;
        EXPECT_EQ(SelDump(doc), c.After) << c.S;
        EXPECT_EQ(doc.SelectCount, 0);
    }
}

TEST(Selection, ExpandToLinesTable) {
    const struct {
        Integer S, SO, E, EO;
        bool Collapse;
        const char* After;
    } cases[] = {
        {1, 2, 3, 2, false, "[0]1-[3]4"},
        {3, 2, 1, 2, false, "[3]4-[0]1"},
        {3, 2, 1, 2, true, "[3]1-[3]4"},   // the anchor's line only
        {4, 2, 6, 1, false, "[4]1-[6]3"},
        {-1, 0, -1, 0, false, "[-1]0-[-1]0"},
    };
    for (const auto& c : cases) {
        TSelDoc doc;
        SetDI(doc, c.S, c.SO, c.E, c.EO);
        doc.ExpandSelectionToLines(c.Collapse);
        EXPECT_EQ(SelDump(doc), c.After) << c.S << " " << c.Collapse;
    }
}

TEST(Selection, SelectLineTable) {
    const struct {
        Integer ItemNo, Offs;
        const char* Fields;
        const char* Items;
    } cases[] = {
        {0, 2, "[0]1-[2]4", "0:1-2:4"},
        {2, 6, "[3]1-[3]4", "2:4-2:7"},  // the second line of a wrapped item: exactly that line
        {2, 4, "[0]1-[2]4", "0:1-2:4"},  // the wrap boundary belongs to the line above
        {5, 2, "[6]1-[6]3", "5:1-5:3"},  // a list line: from its text
    };
    for (const auto& c : cases) {
        TSelDoc doc;
        doc.Events.clear();
        doc.SelectLine(c.ItemNo, c.Offs);
        EXPECT_EQ(SelDump(doc), c.Fields) << c.ItemNo << ":" << c.Offs;
        EXPECT_EQ(ItemSel(doc), c.Items) << c.ItemNo << ":" << c.Offs;
        EXPECT_EQ(doc.SelectCount, 1);
    }
}

TEST(Selection, SelectLineOfALongWrappedItem) {
    TDoc doc;
    doc.AddText(u"aaaa bbbb cccc");
    doc.Layout("0:1+5 | 0:6+5 | 0:11+4");
    doc.SelectLine(0, 8);
    EXPECT_EQ(SelDump(doc), "[1]1-[1]6");
    EXPECT_TRUE(doc.SelectionExists(false, false));
    EXPECT_EQ(doc.GetSelTextW(false), u"bbbb ");
}
