// Hyperlinks, checkpoints, focus, line numbers and soft page breaks of the formatted document.
// Draw items are laid out by hand (characters 10 wide, other items 20 wide, lines 10 high); a
// "table" is an item whose sub-documents are nested test documents, numbered, searched and
// counted through the item's sub-document interface as a real table is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/fmxRVItemBreaks.h"
#include "fmx/Controls.h"
#include "LineBreakTestUtil.h"
#include "layout/fmxCRVFData.h"
#include "layout/fmxRVScroll.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormattedData.h"

using rvtest::TRVTestFormattedData;
using rvtest::TRVTestNestedFormattedData;
using rvtest::TRVTestStart;

namespace {

// The root document with settable scroll offsets.
struct TJumpDoc : TRVTestFormattedData {
    TRVCoord HOffs = 0, VOffs = 0;
    TRVCoord GetHOffs() override { return HOffs; }
    TRVCoord GetVOffs() override { return VOffs; }
};

// A cell: a document nested in the root that knows the item of the root holding it.
struct TCellDoc : TRVTestNestedFormattedData {
    using TRVTestNestedFormattedData::TRVTestNestedFormattedData;
    Integer OwnerItemNo = -1;
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override {
        ParentItemNo = OwnerItemNo;
        Location.reset();
    }
};

// An item holding cells, as a table does: its sub-documents in order, the cells' links
// numbered with the running number and their FirstJumpNo set to the owner's, the focus moved
// into the first (last) cell that has a focusable item.
class TTableItem : public TRVTabItemInfo {
public:
    explicit TTableItem(TCustomRVData* D) : TRVTabItemInfo(D), Owner(D) {}
    RV_ITEM_CLASS(TTableItem)
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpHasSubRVData || TRVTabItemInfo::GetBoolValue(P);
    }
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override {
        const Integer n = static_cast<Integer>(Cells.size());
        Integer at = -1;
        if (Position == rvdFirst) at = 0;
        if (Position == rvdLast) at = n - 1;
        if (Position == rvdNext || Position == rvdPrev)
            for (Integer i = 0; i < n; ++i)
                if (Cells[i] == CurRVData) at = Position == rvdNext ? i + 1 : i - 1;
        StoreState = at;
        return at >= 0 && at < n ? Cells[at] : nullptr;
    }
    void BuildJumps(Integer& StartJumpNo) override {
        for (TCustomRVFormattedData* cell : Cells) {
            cell->SetFirstJumpNo(Owner->FirstJumpNo());
            cell->BuildJumps(StartJumpNo);
        }
    }
    bool MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, Integer& TopLevelItemNo) override {
        for (size_t k = 0; k < Cells.size(); ++k) {
            TCustomRVFormattedData* cell = Cells[GoForward ? k : Cells.size() - 1 - k];
            TCustomRVFormattedData* tl = nullptr;
            Integer tlNo = -1;
            if (cell->GetNextFocusedItem(-1, GoForward, tl, tlNo) >= 0) {
                TopLevelRVData = tl;
                TopLevelItemNo = tlNo;
                return true;
            }
        }
        return false;
    }
    void ClearFocus() override { ++FocusCleared; }
    void ClearSoftPageBreaks() override { ++BreaksCleared; }
    std::vector<TCustomRVFormattedData*> Cells;
    TCustomRVData* Owner;
    Integer FocusCleared = 0, BreaksCleared = 0;
};

// A tab that takes the keyboard focus.
class TFocusTab : public TRVTabItemInfo {
public:
    using TRVTabItemInfo::TRVTabItemInfo;
    bool GetBoolValueEx(TRVItemBoolPropertyEx P, TRVStyle* S) const override {
        return P == rvbpAllowsFocus || TRVTabItemInfo::GetBoolValueEx(P, S);
    }
    void ClearFocus() override { ++FocusCleared; }
    Integer FocusCleared = 0;
};

class Jumps : public ::testing::Test {
protected:
    void SetUp() override {
        Doc = std::make_unique<TJumpDoc>();
        Jump = Doc->AddTextStyle({});
        Doc->GetRVStyle()->TextStyles()->GetItem(Jump)->SetJump(true);
        HiddenJump = Doc->AddTextStyle({rvteoHidden});
        Doc->GetRVStyle()->TextStyles()->GetItem(HiddenJump)->SetJump(true);
    }
    TCellDoc* AddCell(Integer OwnerItemNo) {
        Cells.push_back(std::make_unique<TCellDoc>(Doc.get()));
        Cells.back()->OwnerItemNo = OwnerItemNo;
        return Cells.back().get();
    }
    // A table item of Doc with the cells given.
    TTableItem* AddTable(std::vector<TCellDoc*> TableCells) {
        auto* table = new TTableItem(Doc.get());
        for (TCellDoc* c : TableCells) table->Cells.push_back(c);
        Doc->AddItemAsIs(u"", table);
        return table;
    }
    // The hypertext ids of a document and its cells: "item:id", cells in brackets.
    static std::string JumpDump(TCustomRVFormattedData* D) {
        std::string s;
        auto add = [&](const std::string& Part) { s += (s.empty() ? "" : " ") + Part; };
        for (Integer i = 0; i < D->ItemCount(); ++i) {
            TCustomRVItemInfo* item = D->GetItem(i);
            if (item->GetBoolValueEx(rvbpJump, D->GetRVStyle()))
                add(std::to_string(i) + ":" + std::to_string(item->JumpID + D->FirstJumpNo()));
            Integer store = 0;
            std::string inner;
            for (TCustomRVData* sub = item->GetSubRVData(store, rvdFirst, nullptr); sub;
                 sub = item->GetSubRVData(store, rvdNext, sub))
                inner += (inner.empty() ? "" : " | ") + JumpDump(static_cast<TCustomRVFormattedData*>(sub));
            if (item->GetBoolValue(rvbpHasSubRVData)) add(std::to_string(i) + "[" + inner + "]");
        }
        return s;
    }
    std::string Name(TCustomRVData* D) {
        if (!D) return "none";
        if (D == Doc.get()) return "root";
        for (size_t k = 0; k < Cells.size(); ++k)
            if (D == Cells[k].get()) return "cell" + std::to_string(k);
        return "?";
    }

    std::unique_ptr<TJumpDoc> Doc;
    std::vector<std::unique_ptr<TCellDoc>> Cells;  // freed before Doc
    Integer Jump = 0, HiddenJump = 0;
};

}  // namespace

// ---------------------------------------------------------------- hypertext

// A document with a wrapped link, a table whose two cells hold links (one wrapped), a hidden
// link and a last link:
//   root: 0 "linkword" (jump, wrapped) 1 "x" | 2 table | 3 hidden jump | 4 "end" (jump)
//   cell0: 0 "a" (jump) 1 "b"        cell1: 0 "cdef" (jump, wrapped) 1 "g" (jump)
class JumpsInTable : public Jumps {
protected:
    void SetUp() override {
        Jumps::SetUp();
        Doc->AddText(u"linkword", Jump);
        Doc->AddText(u"x", 0, TRVTestStart::Same);
        TCellDoc* c0 = AddCell(2);
        c0->AddText(u"a", Jump);
        c0->AddText(u"b", 0, TRVTestStart::Same);
        c0->Layout("0 1");
        TCellDoc* c1 = AddCell(2);
        c1->AddText(u"cdef", Jump);
        c1->AddText(u"g", Jump, TRVTestStart::Same);
        c1->Layout("0:1+2|0:3+2 1");
        AddTable({c0, c1});
        Doc->AddText(u"hid", HiddenJump);
        Doc->AddText(u"end", Jump);
        Doc->Layout("0:1+4|0:5+4 1|2|4");
    }
};

TEST_F(JumpsInTable, OneIdPerLinkAndCellsAtTheTablesPlace) {
    Doc->GetItem(3)->JumpID = 77;  // hidden: no draw item, not renumbered
    const struct {
        Integer FirstJumpNo, Start;
        const char* Dump;
        Integer StartAfter;
    } cases[] = {
        {0, 0, "0:0 2[0:1 | 0:2 1:3] 3:77 4:4", 5},
        // Ids go on from the number given; a document's FirstJumpNo moves every id of its tree.
        {0, 10, "0:10 2[0:11 | 0:12 1:13] 3:77 4:14", 15},
        {5, 0, "0:5 2[0:6 | 0:7 1:8] 3:82 4:9", 5},
    };
    for (const auto& c : cases) {
        Doc->SetFirstJumpNo(c.FirstJumpNo);
        Integer start = c.Start;
        Doc->BuildJumps(start);
        EXPECT_EQ(JumpDump(Doc.get()), c.Dump) << "first " << c.FirstJumpNo << " start " << c.Start;
        EXPECT_EQ(start, c.StartAfter);
        EXPECT_EQ(Doc->nJmps, 5) << "the cells' links count where the table is";
    }
}

TEST_F(JumpsInTable, ItemNoLooksHereLocationEverywhere) {
    Doc->SetFirstJumpNo(5);
    Integer start = 0;
    Doc->BuildJumps(start);
    Doc->GetItem(3)->JumpID = 5;  // the hidden link: id 10
    const struct {
        Integer Id, ItemNo;
        const char* Where;
        TRVCoord Y;
    } cases[] = {
        {5, 0, "root 0", 0},     // the wrapped link, found by its first draw item
        {6, -1, "cell0 0", -1},  // links in cells: only the location finds them
        {7, -1, "cell1 0", -1},
        {8, -1, "cell1 1", -1},
        {9, 4, "root 4", 30},
        {10, 3, "none -1", -1},  // hidden: the item is there, but not shown and not formatted
        {4, -1, "none -1", -1},
        {11, -1, "none -1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Doc->GetJumpPointItemNo(c.Id), c.ItemNo) << c.Id;
        EXPECT_FLOAT_EQ(Doc->GetJumpPointY(c.Id), c.Y) << c.Id;
        TCustomRVFormattedData* rvData = Doc.get();
        Integer itemNo = 99;
        Doc->GetJumpPointLocation(c.Id, rvData, itemNo);
        EXPECT_EQ(Name(rvData) + " " + std::to_string(itemNo), c.Where) << c.Id;
    }
    // A cell looks at its own items, with its own FirstJumpNo.
    EXPECT_EQ(Cells[1]->GetJumpPointItemNo(8), 1);
    // Showing hidden text shows the hidden link.
    Doc->Options.Include(rvoShowHiddenText);
    TCustomRVFormattedData* rvData = nullptr;
    Integer itemNo = -1;
    Doc->GetJumpPointLocation(10, rvData, itemNo);
    EXPECT_EQ(Name(rvData) + " " + std::to_string(itemNo), "root 3");
}

// Formatting numbers the hypertext as it lays the items out; numbering the formatted document
// again gives every item the same id.
class JumpsFormatted : public lbtest::LineBreakTest {};

TEST_F(JumpsFormatted, RenumberingAFormattedDocumentKeepsTheIds) {
    const Integer jump = Doc->AddTextStyle({});
    Sheet()->TextStyles()->GetItem(jump)->SetJump(true);
    Doc->AddText(u"aaaa bbbb", jump);  // wraps at 50
    Same(u"plain");
    lbtest::TBoxItem* box = AddBox();
    box->Links = 2;
    Same(u"cc", jump);
    Doc->AddText(u"dd", jump);
    TRVFlags flags = Doc->GetFlags();
    flags.Include(rvflUseJumps);  // items number their inner links while they are formatted
    Doc->SetFlags(flags);
    Format(50);
    ASSERT_EQ(Doc->DrawItems->Get(1)->ItemNo, 0) << "the link wraps";
    std::vector<Integer> formatted;
    for (Integer i = 0; i < Doc->ItemCount(); ++i) formatted.push_back(Doc->GetItem(i)->JumpID);
    formatted.push_back(box->FirstLink);
    const Integer formattedCount = Doc->nJmps;
    EXPECT_EQ(formatted, (std::vector<Integer>{0, formatted[1], formatted[2], 3, 4, 1}));
    EXPECT_EQ(formattedCount, 5);

    for (Integer i = 0; i < Doc->ItemCount(); ++i)
        if (Doc->GetItem(i)->GetBoolValueEx(rvbpJump, Sheet())) Doc->GetItem(i)->JumpID = -9;
    box->FirstLink = -9;
    Integer start = 0;
    Doc->BuildJumps(start);
    std::vector<Integer> rebuilt;
    for (Integer i = 0; i < Doc->ItemCount(); ++i) rebuilt.push_back(Doc->GetItem(i)->JumpID);
    rebuilt.push_back(box->FirstLink);
    EXPECT_EQ(rebuilt, formatted);
    EXPECT_EQ(Doc->nJmps, formattedCount);
    EXPECT_EQ(start, 5);
}

// ---------------------------------------------------------------- checkpoints

// Ten one-line paragraphs 10 high (DocumentHeight 100) and a view 30 high; raising checkpoints
// c0, c3 and c7 on items 0, 3 and 7, a silent one (n4) on item 4 and a raising end checkpoint.
class Checkpoints : public Jumps {
protected:
    void Build(bool EndCheckpoint) {
        for (Integer i = 0; i < 10; ++i) {
            if (i == 0) Doc->AddNamedCheckpointEx(u"c0", true);
            if (i == 3) Doc->AddNamedCheckpointEx(u"c3", true);
            if (i == 4) Doc->AddNamedCheckpointEx(u"n4", false);
            if (i == 7) Doc->AddNamedCheckpointEx(u"c7", true);
            Doc->AddText(u"line");
        }
        if (EndCheckpoint) Doc->AddNamedCheckpointEx(u"end", true);
        Doc->Layout("0|1|2|3|4|5|6|7|8|9");
        Doc->DocumentHeight = 100;
        Doc->Height = 30;
        Doc->AssignedCheckpointVisible = true;
    }
    // Scrolls to each position in turn and answers the events raised.
    std::string Scroll(std::vector<TRVCoord> Positions) {
        Doc->Events.clear();
        for (TRVCoord a : Positions) {
            Doc->VOffs = a;
            Doc->AfterVScroll();
        }
        return Doc->EventsText();
    }
};

TEST_F(Checkpoints, SequenceWhileScrolling) {
    const struct {
        TCPEventKind Kind;
        bool End;
        const char* Events;
    } cases[] = {
        // Top 0: c0. Top 5: c3 is the first in view. 10, 20: c3 still, not again. 35: the next
        // (c7 at 70) is below the view: the section of the raising one before it (c3, skipping
        // the silent n4), reported already. 45: c7. 75, 80: beyond the end: the end
        // checkpoint, once. 60: c7 again, 0: c0 again.
        {cpeAsSectionStart, true,
            "checkpoint c0; checkpoint c3; checkpoint c7; checkpoint end; checkpoint c7; checkpoint c0"},
        // Without the end checkpoint the last raising one stands for the end.
        {cpeAsSectionStart, false, "checkpoint c0; checkpoint c3; checkpoint c7; checkpoint c0"},
        // When visible: at 35 and 36 none is in view: nil, once.
        {cpeWhenVisible, true,
            "checkpoint c0; checkpoint c3; checkpoint nil; checkpoint c7; checkpoint end; checkpoint c7; "
            "checkpoint c0"},
        {cpeWhenVisible, false,
            "checkpoint c0; checkpoint c3; checkpoint nil; checkpoint c7; checkpoint nil; checkpoint c7; "
            "checkpoint c0"},
    };
    for (const auto& c : cases) {
        Doc = std::make_unique<TJumpDoc>();
        Build(c.End);
        Doc->CPEventKind = c.Kind;
        EXPECT_EQ(Scroll({0, 5, 10, 20, 35, 36, 45, 75, 80, 60, 0}), c.Events)
            << "kind " << c.Kind << (c.End ? " with" : " without") << " the end checkpoint";
    }
}

TEST_F(Checkpoints, NothingWithoutHandlerOrKindAndUnformattedItemsStopTheWalk) {
    Build(true);
    Doc->CPEventKind = cpeNone;
    EXPECT_EQ(Scroll({0, 45, 80}), "");
    Doc->CPEventKind = cpeWhenVisible;
    Doc->AssignedCheckpointVisible = false;
    EXPECT_EQ(Scroll({0, 45, 80}), "");
    EXPECT_EQ(Doc->LastRaisedCP, nullptr);
    Doc->AssignedCheckpointVisible = true;
    // The first raising checkpoint's item has no draw item: nothing is reported at all.
    Doc->GetItem(0)->DrawItemNo = -1;
    for (auto kind : {cpeAsSectionStart, cpeWhenVisible}) {
        Doc->CPEventKind = kind;
        EXPECT_EQ(Scroll({0, 45, 80}), "") << kind;
    }
}

TEST_F(Checkpoints, CoordinatesAndErrors) {
    Doc->AddText(u"ab");
    Doc->AddNamedCheckpointEx(u"mid", true);
    Doc->AddText(u"cde", 0, TRVTestStart::Same);
    Doc->AddText(u"f");
    Doc->AddNamedCheckpointEx(u"end", false);
    TCheckpointData mid = Doc->GetItemCheckpoint(1);
    auto message = [&](TCheckpointData Cp) {
        try {
            TRVCoord x = 0, y = 0;
            Doc->GetCheckpointXY(Cp, x, y);
        } catch (const ERodoVudaError& E) {
            return rtl::ToUTF8(E.Message());
        }
        return std::string("no error");
    };
    auto messageY = [&](TCheckpointData Cp) {
        try {
            Doc->GetCheckpointYEx(Cp);
        } catch (const ERodoVudaError& E) {
            return rtl::ToUTF8(E.Message());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(nullptr), "Parameter can't be NIL");
    EXPECT_EQ(messageY(nullptr), "Parameter can't be NIL");
    EXPECT_EQ(message(mid), "TRodoVuda must be formatted for this operation");
    EXPECT_EQ(messageY(mid), "TRodoVuda must be formatted for this operation");

    Doc->Layout("0 1|2");
    Doc->DocumentHeight = 42;
    TRVCoord x = -1, y = -1;
    Doc->GetCheckpointXY(mid, x, y);
    EXPECT_FLOAT_EQ(x, 20);
    EXPECT_FLOAT_EQ(y, 0);
    Doc->GetCheckpointXY(Doc->NotAddedCP, x, y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 42);
    EXPECT_FLOAT_EQ(Doc->GetCheckpointYEx(Doc->GetItemCheckpoint(1)), 0);
    EXPECT_FLOAT_EQ(Doc->GetCheckpointYEx(Doc->NotAddedCP), 42);
    // A draw-item number the layout does not have counts as unformatted.
    Doc->GetItem(1)->DrawItemNo = 9;
    EXPECT_EQ(message(mid), "TRodoVuda must be formatted for this operation");
}

// ---------------------------------------------------------------- focus and scrolling

TEST_F(Jumps, NextFocusedItemSkipsHiddenItemsAndEntersTables) {
    // 0 focusable, 1 plain, 2 hidden focusable, 3 table (cell0: plain, focusable), 4 focusable
    auto addFocus = [&](bool Hidden) {
        auto* t = new TFocusTab(Doc.get());
        t->Hidden = Hidden;
        t->SetSameAsPrev(Doc->ItemCount() > 0);
        Doc->AddItemAsIs(u"", t);
    };
    addFocus(false);
    Doc->AddText(u"p", 0, TRVTestStart::Same);
    addFocus(true);
    TCellDoc* cell = AddCell(3);
    cell->AddText(u"q");
    auto* inner = new TFocusTab(cell);
    inner->SetSameAsPrev(true);
    cell->AddItemAsIs(u"", inner);
    cell->Layout("0 1");
    AddTable({cell});
    addFocus(false);
    const struct {
        Integer From;
        bool Forward;
        Integer Want;
        const char* TopLevel;
    } cases[] = {
        {-1, true, 0, "root 0"},  {0, true, 3, "cell0 1"}, {1, true, 3, "cell0 1"},
        {2, true, 3, "cell0 1"},  // from a hidden item the next one is not skipped
        {3, true, 3, "cell0 1"},  // a table does not take the focus itself: it is asked again
        {4, true, -1, "none -1"}, {-1, false, 4, "root 4"}, {4, false, 3, "cell0 1"},
        {3, false, 3, "cell0 1"}, {2, false, 0, "root 0"},  {0, false, -1, "none -1"},
        {5, false, 4, "root 4"},  {9, false, 4, "root 4"},  {9, true, -1, "none -1"},
    };
    for (const auto& c : cases) {
        TCustomRVFormattedData* tl = Doc.get();
        Integer tlNo = 99;
        EXPECT_EQ(Doc->GetNextFocusedItem(c.From, c.Forward, tl, tlNo), c.Want) << c.From << " " << c.Forward;
        EXPECT_EQ(Name(tl) + " " + std::to_string(tlNo), c.TopLevel) << c.From << " " << c.Forward;
    }
    // A focused item outside the items is forgotten; ClearFocus tells the focused one.
    Doc->FocusedItemNo = 17;
    TCustomRVFormattedData* tl = nullptr;
    Integer tlNo = -1;
    Doc->GetNextFocusedItem(-1, true, tl, tlNo);
    EXPECT_EQ(Doc->FocusedItemNo, -1);
    Doc->FocusedItemNo = 3;
    Doc->ClearFocus();
    EXPECT_EQ(static_cast<TTableItem*>(Doc->GetItem(3))->FocusCleared, 1);
    EXPECT_EQ(Doc->FocusedItemNo, 3);
    Doc->FocusedItemNo = 5;
    Doc->ClearFocus();
    EXPECT_EQ(Doc->FocusedItemNo, -1);
    Doc->ClearFocus();
    EXPECT_EQ(static_cast<TFocusTab*>(Doc->GetItem(0))->FocusCleared, 0);
}

TEST_F(Jumps, TabFromALinkGoesToTheNextLink) {
    Doc->AddText(u"one", Jump);
    Doc->AddText(u"plain", 0, TRVTestStart::Same);
    Doc->AddText(u"two", Jump, TRVTestStart::Same);
    TCustomRVFormattedData* tl = nullptr;
    Integer tlNo = -1;
    EXPECT_EQ(Doc->GetNextFocusedItem(0, true, tl, tlNo), 2);
    EXPECT_EQ(Name(tl) + " " + std::to_string(tlNo), "root 2");
    EXPECT_EQ(Doc->GetNextFocusedItem(2, false, tl, tlNo), 0);
    EXPECT_EQ(Doc->GetNextFocusedItem(1, false, tl, tlNo), 0) << "from plain text: the item itself is checked first";
}

TEST_F(Jumps, ShowRectangleScrollsAsLittleAsNeeded) {
    // The view: 400 x 300 at (H 50, V 100), small step 10.
    const struct {
        TRVCoord Left, Top, Width, Height;
        const char* Scrolls;
    } cases[] = {
        {60, 150, 20, 10, ""},                       // inside
        {60, 395, 20, 10, "scrollto 115 redraw"},    // bottom below: bottom + step at the view's bottom
        {60, 50, 20, 10, "scrollto 50 redraw"},      // above: its top at the view's top
        {40, 150, 20, 10, "hscrollto -60"},          // left of the view: Left - W/4
        {440, 150, 20, 10, "hscrollto 340"},         // right of it
        {440, 395, 20, 10, "hscrollto 340; scrollto 115 redraw"},
        {60, 50, 20, 500, ""},                       // taller than the view and covering it
        {60, 150, 20, 500, "scrollto 360 redraw"},   // taller, starting inside: its bottom
        {60, 100, 20, 300, ""},                      // exactly the view
        {60, 100.0005f, 20, 10, ""},                 // within the tolerance of the top
    };
    Doc->HOffs = 50;
    Doc->VOffs = 100;
    for (const auto& c : cases) {
        Doc->Events.clear();
        Doc->ShowRectangle(c.Left, c.Top, c.Width, c.Height);
        EXPECT_EQ(Doc->EventsText(), c.Scrolls) << c.Left << "," << c.Top << " " << c.Width << "x" << c.Height;
    }
}

// ---------------------------------------------------------------- line numbers

// root: 0 "abcdef" wrapped after "abc" | 1 table (cell0: "gh" | "ij"; cell1: "kl") | 2 "end"
// Lines: 1 "abc", 2 "def", 3 the table's start, 4..5 cell0, 6 cell1, 7 after the table, 8 "end".
class LineNumbers : public Jumps {
protected:
    void SetUp() override {
        Jumps::SetUp();
        Doc->AddText(u"abcdef");
        TCellDoc* c0 = AddCell(1);
        c0->AddText(u"gh");
        c0->AddText(u"ij");
        c0->Layout("0|1");
        TCellDoc* c1 = AddCell(1);
        c1->AddText(u"kl");
        c1->Layout("0");
        AddTable({c0, c1});
        Doc->AddText(u"end");
        Doc->Layout("0:1+3|0:4+3|1|2");
    }
};

TEST_F(LineNumbers, LineNoExCountsThroughTheTable) {
    const struct {
        Integer Cell;  // -1: the root
        Integer ItemNo, Offs;
        bool IsLineBegin;
        Integer Line, LocalLine;
    } cases[] = {
        {-1, 0, 1, false, 1, 1},
        {-1, 0, 4, false, 1, 1},  // the wrap point ends the first line...
        {-1, 0, 4, true, 2, 1},   // ...or, at a line's beginning, starts the second
        {-1, 0, 6, false, 2, 2},
        {-1, 1, 0, false, 3, 3},  // before the table
        {-1, 1, 1, false, 7, 3},  // after it: its cells' 3 lines + 2
        {-1, 2, 1, false, 8, 4},
        {-1, 2, 4, true, 8, 4},
        {0, 0, 1, false, 4, 1},
        {0, 0, 3, false, 4, 1},
        {0, 1, 2, false, 5, 2},
        {1, 0, 1, true, 6, 1},
        {-1, 7, 1, false, 0, 0},  // no such item
        {-1, -1, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        TCustomRVFormattedData* d = c.Cell < 0 ? static_cast<TCustomRVFormattedData*>(Doc.get()) : Cells[c.Cell].get();
        EXPECT_EQ(d->GetLineNoEx(c.ItemNo, c.Offs, Doc.get(), c.IsLineBegin), c.Line)
            << Name(d) << " " << c.ItemNo << ":" << c.Offs << (c.IsLineBegin ? " line begin" : "");
        EXPECT_EQ(d->GetLineNo(c.ItemNo, c.Offs), c.LocalLine) << Name(d) << " " << c.ItemNo << ":" << c.Offs;
    }
    // Counted from the cell itself, the cell is the root.
    EXPECT_EQ(Cells[1]->GetLineNoEx(0, 1, Cells[1].get(), false), 1);
    EXPECT_EQ(Doc->GetLineCount(-1, false), 8);
    EXPECT_EQ(Doc->GetLineCount(2, true), 3);
    EXPECT_EQ(Doc->GetLineCount(2, false), 7);
    EXPECT_EQ(Doc->GetItemLineCount(1), 3);
    EXPECT_EQ(Doc->GetItemLineCount(0), 0);
}

TEST_F(LineNumbers, PositionAtLineRoundTrips) {
    const char* want[] = {"root 0:1", "root 0:4", "root 1:0", "cell0 0:1", "cell0 1:1", "cell1 0:1", "root 1:1",
        "root 2:1"};
    for (Integer line = 1; line <= 8; ++line) {
        Integer lineNo = line;
        TCustomRVData* rvData = nullptr;
        Integer itemNo = -1, offs = -1;
        ASSERT_TRUE(Doc->GetPositionAtLine(lineNo, rvData, itemNo, offs)) << line;
        EXPECT_EQ(Name(rvData) + " " + std::to_string(itemNo) + ":" + std::to_string(offs), want[line - 1]) << line;
        auto* d = static_cast<TCustomRVFormattedData*>(rvData);
        EXPECT_EQ(d->GetLineNoEx(itemNo, offs, Doc.get(), true), line);
    }
    Integer lineNo = 10;
    TCustomRVData* rvData = nullptr;
    Integer itemNo = -1, offs = -1;
    EXPECT_FALSE(Doc->GetPositionAtLine(lineNo, rvData, itemNo, offs));
    EXPECT_EQ(lineNo, 2) << "the lines that remained";
    lineNo = 1;
    EXPECT_FALSE(Doc->GetPositionInItem(0, lineNo, rvData, itemNo, offs)) << "no sub-documents";
    EXPECT_EQ(lineNo, 1);
}

TEST_F(Jumps, LineStartOnAListMarkerIsTheTextAfterIt) {
    Doc->AddListMarker();
    Doc->AddText(u"ab", 0, TRVTestStart::Same);
    Doc->AddListMarker();  // the last item: nothing follows it
    Doc->Layout("0 1|2");
    const char* want[] = {"root 1:1", "root 2:0"};
    for (Integer line = 1; line <= 2; ++line) {
        Integer lineNo = line, itemNo = -1, offs = -1;
        TCustomRVData* rvData = nullptr;
        ASSERT_TRUE(Doc->GetPositionAtLine(lineNo, rvData, itemNo, offs));
        EXPECT_EQ(Name(rvData) + " " + std::to_string(itemNo) + ":" + std::to_string(offs), want[line - 1]);
    }
}

// A hidden item before a table still leaves the lines above the table counted.
TEST_F(Jumps, LineNoExOfACellAfterAHiddenItem) {
    Doc->AddText(u"ab");
    Doc->AddText(u"zz", HiddenJump);
    TCellDoc* cell = AddCell(2);
    cell->AddText(u"c");
    cell->Layout("0");
    AddTable({cell});
    Doc->Layout("0|2");
    EXPECT_EQ(cell->GetLineNoEx(0, 1, Doc.get(), false), 3);
}

// ---------------------------------------------------------------- soft page breaks

namespace {

// A paginated copy: pages listed as (item, offset, part), or as starting inside an item.
struct TPaginated : TRVTestFormattedData {
    struct TPage {
        bool Complex;
        Integer ItemNo, Offset, Part;
    };
    std::vector<TPage> Pages;  // page 1 first
    std::string Log;
    bool IsComplexSoftPageBreak(Integer PageNo) override { return Pages.at(PageNo - 1).Complex; }
    void AssignComplexSoftPageBreakToItem(Integer PageNo, TCustomRVFormattedData* RVData) override {
        Log += "complex " + std::to_string(PageNo) + (RVData ? "; " : " nil; ");
    }
    void GetFirstItemOnPageEx(Integer PageNo, Integer& ItemNo, Integer& OffsetInItem, Integer& ExtraData) override {
        const TPage& p = Pages.at(PageNo - 1);
        ItemNo = p.ItemNo;
        OffsetInItem = p.Offset;
        ExtraData = p.Part;
    }
};

// Repaints logged into a string.
class TRepaintControl : public TCustomRVControl {
public:
    Integer Repaints = 0;
    void RepaintControl(bool) override { ++Repaints; }
};

struct TControlledDoc : TJumpDoc {
    fmx::TControl* Control = nullptr;
    rtl::TObject* GetParentControl() override { return Control; }
};

std::string BreaksDump(TRVSoftPageBreakList* List) {
    if (!List) return "none";
    std::string s;
    for (Integer i = 0; i < List->Count(); ++i) {
        const TRVSoftPageBreakInfo* b = List->Info(i);
        s += (s.empty() ? "" : " ") + std::to_string(b->ItemNo) + ":" + std::to_string(b->Offset) + ":" +
             std::to_string(b->ExtraData);
    }
    return s.empty() ? "empty" : s;
}

}  // namespace

TEST_F(Jumps, SoftPageBreaksForPagesTwoOnAndClearing) {
    TRepaintControl control;
    auto doc = std::make_unique<TControlledDoc>();
    doc->Control = &control;
    doc->AddText(u"a");
    auto* table = new TTableItem(doc.get());
    doc->AddItemAsIs(u"", table);
    doc->AddText(u"b");
    TPaginated paginated;
    paginated.Pages = {{false, 0, 1, -1}, {false, 1, 0, 2}, {true, 1, 0, 3}, {false, 2, 1, -1}};

    EXPECT_FALSE(doc->ClearSoftPageBreaks()) << "nothing to clear";
    EXPECT_EQ(table->BreaksCleared, 0);

    doc->AssignSoftPageBreaks(&paginated, 4);
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "1:0:2 2:1:-1") << "page 3 is recorded by the item it starts in";
    EXPECT_EQ(paginated.Log, "complex 3; ");
    EXPECT_EQ(control.Repaints, 0) << "page breaks are not shown";

    // Assigning again clears first: the items forget theirs too.
    doc->Options.Include(rvoShowPageBreaks);
    doc->AssignSoftPageBreaks(&paginated, 1);
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "empty") << "one page: no page breaks, but a list";
    EXPECT_EQ(table->BreaksCleared, 1);
    EXPECT_EQ(control.Repaints, 1);

    doc->AssignSoftPageBreaks(&paginated, 2);
    doc->State.Include(rvstPreserveSoftPageBreaks);
    EXPECT_FALSE(doc->ClearSoftPageBreaks());
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "1:0:2");
    EXPECT_EQ(table->BreaksCleared, 2);
    doc->State.Exclude(rvstPreserveSoftPageBreaks);
    EXPECT_TRUE(doc->ClearSoftPageBreaks());
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "none");
    EXPECT_EQ(table->BreaksCleared, 3);

    // A single page assigned to a document without a list makes one.
    doc->AssignSoftPageBreak(&paginated, 4);
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "2:1:-1");
    // Clearing the document keeps preserved page breaks.
    doc->State.Include(rvstPreserveSoftPageBreaks);
    doc->Clear();
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "2:1:-1");
    doc->State.Exclude(rvstPreserveSoftPageBreaks);
    doc->Clear();
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "none");
    // A document that is not paginated has no first item on a page.
    doc->AssignSoftPageBreak(doc.get(), 2);
    EXPECT_EQ(BreaksDump(doc->SoftPageBreaks()), "-1:0:-1");
}
