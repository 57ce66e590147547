// Linear positions: tables of (item, offset) <-> linear position for small documents with both
// line-break lengths, pictures and line breaks; the editor's caret and selection through them;
// and the counting through an item with sub-documents (a test item with two documents).
#include <memory>
#include <string>

#include "document/fmxRVItemBreaks.h"
#include "editing/fmxRVLinear.h"
#include "test_editor_ops_fixture.h"

namespace {

using editoropstest::EditorOpsTest;

class LinearTest : public EditorOpsTest {
protected:
    // "item:offset" of linear position Pos, or "none".
    std::string Find(TCustomRVData* Root, Integer Pos, Integer B) {
        TCustomRVData* doc = nullptr;
        Integer itemNo = -1, offs = -1;
        if (!RVFindLinearPosFromRoot(Root, Pos, B, doc, itemNo, offs)) return "none";
        return (doc == Root ? "" : "sub ") + std::to_string(itemNo) + ":" + std::to_string(offs);
    }
    std::string Find(Integer Pos, Integer B) { return Find(D(), Pos, B); }
    std::string Selection() {
        Integer s = -1, e = -1, so = -1, eo = -1;
        D()->GetSelectionBounds(s, so, e, eo, false);
        return std::to_string(s) + ":" + std::to_string(so) + "-" + std::to_string(e) + ":" + std::to_string(eo);
    }
};

struct PosRow {
    Integer ItemNo, Offset, B, Pos;
};

TEST_F(LinearTest, TwoParagraphsBothWays) {
    Prepare("ab/0/0 cd/0/0", 0, 1);
    const PosRow rows[] = {
        {0, 1, 2, 0}, {0, 3, 2, 2}, {1, 1, 2, 4}, {1, 3, 2, 6}, {1, 2, 2, 5},
        {0, 1, 1, 0}, {0, 3, 1, 2}, {1, 1, 1, 3}, {1, 3, 1, 5},
        // A negative length means 2.
        {1, 1, -1, 4}, {1, 3, -5, 6},
    };
    for (const PosRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.ItemNo) + ":" + std::to_string(r.Offset) + " B=" + std::to_string(r.B));
        EXPECT_EQ(RVGetLinearPos(D(), D(), r.ItemNo, r.Offset, r.B), r.Pos);
        EXPECT_EQ(Find(r.Pos, r.B), std::to_string(r.ItemNo) + ":" + std::to_string(r.Offset));
    }
    EXPECT_EQ(RVGetLinearDocumentLength(D(), 2), 8);
    EXPECT_EQ(RVGetLinearItemLength(D(), 1, 1), 3);
    // The break between the paragraphs resolves to the start of the next one; beyond the end
    // and before the start nothing is found.
    EXPECT_EQ(Find(3, 2), "1:1");
    EXPECT_EQ(Find(7, 2), "none");
    EXPECT_EQ(Find(6, 1), "none");
    EXPECT_EQ(Find(-1, 2), "none");
    EXPECT_EQ(RVGetLinearPos(D(), D(), 2, 1, 2), -1);
}

// A picture counts one; the caret after it adds one. A line break inside a paragraph counts
// like a paragraph's.
TEST_F(LinearTest, PicturesAndLineBreaks) {
    Prepare("ab/0/0 # cd/0/-1 ef/0/0", 0, 1);
    D()->GetItem(2)->SetSameAsPrev(false);
    D()->GetItem(2)->SetBR(true);
    Format();
    const PosRow rows[] = {
        {1, 0, 2, 2}, {1, 1, 2, 3}, {2, 1, 2, 5}, {2, 3, 2, 7}, {3, 1, 2, 9},
        {1, 1, 1, 3}, {2, 1, 1, 4}, {3, 1, 1, 7},
    };
    for (const PosRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.ItemNo) + ":" + std::to_string(r.Offset) + " B=" + std::to_string(r.B));
        EXPECT_EQ(RVGetLinearPos(D(), D(), r.ItemNo, r.Offset, r.B), r.Pos);
    }
    EXPECT_EQ(RVGetLinearItemLength(D(), 1, 2), 1);
    // Before the picture is the end of "ab"; after it, the picture itself.
    EXPECT_EQ(Find(2, 2), "0:3");
    EXPECT_EQ(Find(3, 2), "1:1");
    EXPECT_EQ(Find(4, 2), "2:1");
    EXPECT_EQ(Find(5, 2), "2:1");
    EXPECT_EQ(Find(6, 2), "2:2");
    EXPECT_EQ(Find(9, 2), "3:1");
}

TEST_F(LinearTest, EditorCaretAndSelection) {
    Prepare("ab/0/0 cd/0/0", 0, 1);
    RVSetLinearCaretPos(E.get(), 4);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    EXPECT_EQ(RVGetLinearCaretPos(E.get()), 4);
    EXPECT_EQ(RVGetLinearCaretPos(E.get(), 1), 3);
    // Out of range: the caret stays.
    RVSetLinearCaretPos(E.get(), 7);
    RVSetLinearCaretPos(E.get(), -1);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
    RVSetLinearCaretPos(E.get(), 2, 1);
    EXPECT_EQ(Caret(), std::make_pair(0, 3));

    Integer start = -1, length = -1;
    RVGetLinearSelection(E.get(), start, length);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(length, 0);
    RVSetLinearSelection(E.get(), 1, 4);
    EXPECT_EQ(Selection(), "0:2-1:2");
    RVGetLinearSelection(E.get(), start, length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 4);
    // Made backwards: the anchor is the start, the length negative.
    RVSetLinearSelection(E.get(), 6, -5);
    EXPECT_EQ(Selection(), "1:3-0:2");
    RVGetLinearSelection(E.get(), start, length);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(length, -5);
    RVGetLinearSelection(E.get(), start, length, 1);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, -4);
    // An end outside the document: nothing changes.
    RVSetLinearSelection(E.get(), 1, 20);
    EXPECT_EQ(Selection(), "1:3-0:2");
}

// An item holding two documents, visited first to next, as a table visits its cells.
class TTwoDocsItem : public TRVBreakItemInfo {
public:
    explicit TTwoDocsItem(TCustomRVData* ARVData) : TRVBreakItemInfo(ARVData) {}
    RV_ITEM_CLASS(TTwoDocsItem)
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData* CurRVData) override {
        StoreState = 0;
        if (Position == rvdFirst) return Docs[0].get();
        if (Position == rvdNext && CurRVData == Docs[0].get()) return Docs[1].get();
        return nullptr;
    }
    std::unique_ptr<TRVSubData> Docs[2];
};

// "ab" / [cell "xy" | cell "z" / "w"] / "cd": each cell's content starts with a break and the
// table ends with one. Counted only (the test item is never formatted).
TEST_F(LinearTest, SubDocumentsAddABreakBeforeEachAndOneAfter) {
    E->Clear();
    Build("ab/0/0");
    auto* table = new TTwoDocsItem(D());
    table->ParaNo = 0;
    for (auto& doc : table->Docs) doc = std::make_unique<TRVSubData>(table, D());
    table->Docs[0]->AddNL(u"xy", 0, 0);
    table->Docs[1]->AddNL(u"z", 0, 0);
    table->Docs[1]->AddNL(u"w", 0, 0);
    D()->AddItem(u"", table);
    Build("cd/0/0");
    TCustomRVData* cell0 = table->Docs[0].get();
    TCustomRVData* cell1 = table->Docs[1].get();
    // ab(0..2) B table-start B x y(5..7) B z(9..10) B w(12..13) B table-end B c d(17..19)
    EXPECT_EQ(RVGetLinearItemLength(D(), 1, 2), 2 + 4 + 6 + 2);
    EXPECT_EQ(RVGetLinearDocumentLength(D(), 2), 4 + 14 + 4);
    EXPECT_EQ(RVGetLinearPos(D(), cell0, 0, 1, 2), 6);
    EXPECT_EQ(RVGetLinearPos(D(), cell0, 0, 3, 2), 8);
    EXPECT_EQ(RVGetLinearPos(D(), cell1, 0, 1, 2), 10);
    EXPECT_EQ(RVGetLinearPos(D(), cell1, 1, 2, 2), 14);
    EXPECT_EQ(RVGetLinearPos(D(), D(), 2, 1, 2), 18);
    EXPECT_EQ(RVGetLinearPos(D(), D(), 1, 0, 2), 4);
    EXPECT_EQ(RVGetLinearPos(D(), D(), 1, 1, 2), 16);
    EXPECT_EQ(Find(4, 2), "1:0");
    EXPECT_EQ(Find(6, 2), "sub 0:1");
    EXPECT_EQ(Find(8, 2), "sub 0:3");
    EXPECT_EQ(Find(10, 2), "sub 0:1");
    EXPECT_EQ(Find(14, 2), "sub 1:2");
    EXPECT_EQ(Find(16, 2), "1:1");
    EXPECT_EQ(Find(18, 2), "2:1");
    TCustomRVData* doc = nullptr;
    Integer itemNo = -1, offs = -1;
    ASSERT_TRUE(RVFindLinearPosFromRoot(D(), 10, 2, doc, itemNo, offs));
    EXPECT_EQ(doc, cell1);
    // The lengths agree with the positions: the end of the document.
    EXPECT_EQ(RVGetLinearPos(D(), D(), 2, 3, 2), RVGetLinearDocumentLength(D(), 2) - 2);
}

}  // namespace
