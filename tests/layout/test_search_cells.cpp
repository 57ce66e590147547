// Searching through documents nested in items (table cells): down and up in reading order,
// resuming after a result stored in a cell (also in a cell of a table inside a cell), starting
// inside the chosen cell, and selecting the match in the cell's own document.
#include "SearchTestUtil.h"

using namespace searchtest;

namespace {

class TTable;

// A cell: a formatted document nested in an item of its parent document.
class TCell : public rvtest::TRVTestNestedFormattedData {
public:
    TCell(rvtest::TRVTestFormattedData* AParent, rvtest::TRVTestFormattedData* AAbsRoot, TTable* AOwner,
        Integer AIndex)
        : TRVTestNestedFormattedData(AParent), AbsRoot(AAbsRoot), Owner(AOwner), Index(AIndex) {}
    TCustomRVData* GetRootData() override { return AbsRoot; }
    TCustomRVData* GetAbsoluteRootData() override { return AbsRoot; }
    void GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) override;
    rvtest::TRVTestFormattedData* AbsRoot;
    TTable* Owner;
    Integer Index;
};

// A table-like item: its cells in reading order; the chosen cell is settable.
class TTable : public TCustomRVItemInfo {
public:
    explicit TTable(TCustomRVData* D) : TCustomRVItemInfo(D) { StyleNo = -60; }
    RV_ITEM_CLASS(TTable)
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override {
        const Integer n = static_cast<Integer>(Cells.size());
        Integer i = -1;
        switch (Position) {
            case rvdFirst: i = 0; break;
            case rvdLast: i = n - 1; break;
            case rvdNext: i = static_cast<TCell*>(CurRVData)->Index + 1; break;
            case rvdPrev: i = static_cast<TCell*>(CurRVData)->Index - 1; break;
            case rvdChosenDown:
            case rvdChosenUp: i = Chosen; break;
        }
        StoreState = i;
        return i >= 0 && i < n ? Cells[static_cast<size_t>(i)] : nullptr;
    }
    bool GetBoolValue(TRVItemBoolProperty P) const override {
        return P == rvbpHasSubRVData || TCustomRVItemInfo::GetBoolValue(P);
    }
    std::vector<TCell*> Cells;  // owned by the test
    Integer Chosen = -1;
};

void TCell::GetParentInfo(Integer& ParentItemNo, std::unique_ptr<TRVStoreSubRVData>& Location) {
    ParentItemNo = Root->GetItemNo(Owner);
    Location = std::make_unique<TRVStoreSubRVData>();
}

// The root:  0 "find before" | 1 table [C0 "x find"] [C1 "pre" | inner table [D0 "find"] |
// "post find"] [C2 "find find"] | 2 "after find". Every report is stored as the search result,
// as an application does.
struct SearchCells : ::testing::Test {
    TDoc Doc;
    TFoundLog Log;
    std::vector<std::unique_ptr<TCell>> Cells;
    TTable* Table = nullptr;  // owned by Doc
    TTable* Inner = nullptr;  // owned by C1
    TCell *C0 = nullptr, *C1 = nullptr, *C2 = nullptr, *D0 = nullptr;

    TCell* AddCell(TTable* T, rvtest::TRVTestFormattedData* Parent, const std::string& Name) {
        Cells.push_back(std::make_unique<TCell>(Parent, &Doc, T, static_cast<Integer>(T->Cells.size())));
        T->Cells.push_back(Cells.back().get());
        Log.Names.push_back({Cells.back().get(), Name});
        return Cells.back().get();
    }
    void SetUp() override {
        Log.Names.push_back({&Doc, "doc"});
        Log.Attach(Doc);
        auto found = Doc.RootEvents.OnTextFound;
        Doc.RootEvents.OnTextFound = [this, found](const TRVUnicodeString& AText, TCustomRVData* D, Integer S,
                                         Integer SO, Integer E, Integer EO, bool Inv, bool& DoDefault) {
            found(AText, D, S, SO, E, EO, Inv, DoDefault);
            Doc.Props.StoreSearchResult(D, S, SO, E, EO, Inv);
        };
        Doc.AddText(u"find before");
        Table = new TTable(&Doc);
        Doc.AddItemAsIs(u"", Table);
        Doc.AddText(u"after find");
        C0 = AddCell(Table, &Doc, "c0");
        C0->AddText(u"x find");
        C1 = AddCell(Table, &Doc, "c1");
        C1->AddText(u"pre");
        Inner = new TTable(C1);
        C1->AddItemAsIs(u"", Inner);
        C1->AddText(u"post find");
        D0 = AddCell(Inner, C1, "d0");
        D0->AddText(u"find");
        C2 = AddCell(Table, &Doc, "c2");
        C2->AddText(u"find find");
        for (auto& c : Cells) c->LayoutByItems();
        Doc.LayoutByItems();
    }
    void TearDown() override {
        // The cells go before the documents that hold their items.
        for (auto it = Cells.rbegin(); it != Cells.rend(); ++it) it->reset();
    }
    std::vector<std::string> Walk(TOpts First, TOpts Next, Integer MaxSteps = 12) {
        std::vector<std::string> r;
        TOpts o = First;
        for (Integer i = 0; i < MaxSteps; ++i) {
            const size_t before = Log.Reports.size();
            const bool found = Search(Doc, u"find", o);
            EXPECT_EQ(found, Log.Reports.size() > before);
            if (!found) break;
            r.push_back(Log.Last());
            o = Next;
        }
        return r;
    }
};

}  // namespace

// FromStored resumes after the stored result, wherever it is: in a cell (then the following
// cells, then after the table), in a cell of a table inside a cell (then the rest of that cell,
// level by level), in the root.
TEST_F(SearchCells, FromStoredDownThroughTheCells) {
    TOpts first;
    first.FromStart = true;
    TOpts next;
    next.FromStored = true;
    EXPECT_EQ(Walk(first, next), (std::vector<std::string>{"doc 0:1-0:5", "c0 0:3-0:7", "d0 0:1-0:5", "c1 2:6-2:10",
                                     "c2 0:1-0:5", "c2 0:6-0:10", "doc 2:7-2:11"}));
    // Each match was selected in the document that holds it.
    EXPECT_EQ(Sel(*C2), "0:6-0:10");
    EXPECT_EQ(Sel(*D0), "0:1-0:5");
}

TEST_F(SearchCells, FromStoredUpThroughTheCells) {
    TOpts first = Up();
    first.FromStart = true;
    TOpts next = Up();
    next.FromStored = true;
    EXPECT_EQ(Walk(first, next),
        (std::vector<std::string>{"doc 2:7-2:11 inv", "c2 0:6-0:10 inv", "c2 0:1-0:5 inv", "c1 2:6-2:10 inv",
            "d0 0:1-0:5 inv", "c0 0:3-0:7 inv", "doc 0:1-0:5 inv"}));
    EXPECT_EQ(Sel(*C0), "0:7-0:3");
}

// SmartStart with a stored result in a cell: one offset after the stored start.
TEST_F(SearchCells, SmartStartInACell) {
    C2->Clear();
    C2->AddText(u"findfindfind");
    C2->LayoutByItems();
    Doc.Props.StoreSearchResult(C2, 0, 1, 0, 5, false);
    TOpts o;
    o.FromStored = true;
    o.SmartStart = true;
    EXPECT_EQ(Walk(o, o), (std::vector<std::string>{"c2 0:5-0:9", "c2 0:9-0:13", "doc 2:7-2:11"}));
}

// Searching down (up) from inside the chosen cell continues in the following (preceding) cells
// and then after (before) the table.
TEST_F(SearchCells, FromInsideTheChosenCell) {
    Doc.ChosenItem = Table;
    Doc.ChosenRVData = C2;
    Table->Chosen = 2;
    Select(*C2, 0, 1, 0, 5);
    EXPECT_TRUE(Search(Doc, u"find", {}));
    EXPECT_EQ(Log.Last(), "c2 0:6-0:10");
    EXPECT_TRUE(Search(Doc, u"find", {}));  // C2 from its active end: nothing; after the table
    EXPECT_EQ(Log.Last(), "doc 2:7-2:11");

    Doc.ChosenItem = Table;
    Doc.ChosenRVData = C1;
    Table->Chosen = 1;
    Select(*C1, 0, 1, 0, 2);
    EXPECT_TRUE(Search(Doc, u"find", Up()));  // "p" of "pre" is the start: the cells before
    EXPECT_EQ(Log.Last(), "c0 0:3-0:7 inv");
    Select(*C1, 2, 1, 2, 2);
    EXPECT_TRUE(Search(Doc, u"find", Up()));  // back into the inner table of the same cell
    EXPECT_EQ(Log.Last(), "d0 0:1-0:5 inv");
}

// A multi-item search inside a cell collects the cell's own items.
TEST_F(SearchCells, MultiItemInACell) {
    C0->Clear();
    C0->AddText(u"x f");
    C0->AddText(u"in", 0, TRVTestStart::Same);
    C0->AddText(u"d", 0, TRVTestStart::Same);
    C0->LayoutByItems();
    TOpts o;
    o.MultiItem = true;
    o.WholeWord = true;
    EXPECT_TRUE(Search(Doc, u"find", o, 0));  // from the item after item 0: the table
    EXPECT_EQ(Log.Last(), "c0 0:3-2:2");
}
