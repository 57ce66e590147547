// List operations over many paragraphs change the item list in one pass: the old markers leave
// and the new ones enter through two batch primitives (Do_DeleteItemsAt, Do_InsertItemsAt), one
// undo record each. Each case compares the items, the markers and the RVF bytes after the
// operation, after Undo (= before) and after Redo (= after), twice round, and checks that the step
// holds the batch records instead of one record per marker.
#include "test_lists_fixture.h"

#include "editing/fmxRVUndoRecords.h"

using namespace liststest;

namespace {

// A document of Paras paragraphs of five kinds in turn: plain, numbered, two items, a bullet
// at level 1, plain with its page break (set by the caller), the marker paragraphs continuing
// with "-1" words.
std::string BatchDocument(int Paras) {
    std::string r;
    for (int i = 0; i < Paras; ++i) {
        const std::string t = "t" + std::to_string(i);
        switch (i % 5) {
            case 0: r += " " + t + "/0/0"; break;
            case 1: r += " *0/0 " + t + "/0/-1"; break;
            case 2: r += " " + t + "/0/0 u/1/-1"; break;
            case 3: r += " *1.1/0 " + t + "/0/-1"; break;
            default: r += " " + t + "/0/0"; break;
        }
    }
    return r;
}

// Records of a class in an undo group.
template <class T>
int BatchRecordCount(TRVUndoInfos* Group) {
    int n = 0;
    for (Integer i = 0; i < Group->Count(); ++i)
        if (dynamic_cast<T*>(Group->Infos(i))) ++n;
    return n;
}

struct BatchOpRow {
    const char* Name;
    TRVParaListOperation Op;
    Integer List;  // -2: the numbered list, -3: the bullets, else as given
    Integer Level;
    bool UseStartFrom;
    int InsertRecords, DeleteRecords;  // batch records expected in the step
};

}  // namespace

class ListBatchTest : public ListsTest {
protected:
    void PrepareBatchDocument(int Paras) {
        Prepare(BatchDocument(Paras));
        // Page breaks on plain text and on a marker; a checkpoint on a marker.
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            TCustomRVItemInfo* item = D()->GetItem(i);
            if (item->SameAsPrev()) continue;
            const std::string text = editdatatest::Narrow(item->ItemText);
            if (text == "t4" || text == "t9") item->SetPageBreakBefore(true);
            if (item->StyleNo == rvsListMarker && i + 1 < D()->ItemCount() &&
                editdatatest::Narrow(D()->GetItem(i + 1)->ItemText) == "t6")
                item->SetPageBreakBefore(true);
        }
        for (Integer i = 0; i < D()->ItemCount(); ++i)
            if (D()->GetItem(i)->StyleNo == rvsListMarker && i + 1 < D()->ItemCount() &&
                editdatatest::Narrow(D()->GetItem(i + 1)->ItemText) == "t11") {
                auto* cp = new TRVCPInfo();
                cp->Name = u"k";
                D()->Do_AddCP(i, cp);
            }
        Format();
    }
    void Run(const BatchOpRow& r) {
        SCOPED_TRACE(r.Name);
        PrepareBatchDocument(23);
        const Integer last = D()->ItemCount() - 1;
        Select(0, D()->GetOffsBeforeItem(0), last, D()->GetOffsAfterItem(last));
        const std::string before = Dump(D()), markersBefore = Markers(), rvfBefore = Rvf();
        const Integer list = r.List == -2 ? Numbered : r.List == -3 ? Bullets : r.List;
        D()->ApplyListStyle(list, r.Level, 3, r.UseStartFrom, false, r.Op);
        const std::string after = Dump(D()), markersAfter = Markers(), rvfAfter = Rvf();
        EXPECT_NE(after + markersAfter, before + markersBefore);
        ExpectMarkerListInOrder();
        EXPECT_EQ(Layout(), FreshLayout()) << "the layout after the operation is the one of a full format";
        ASSERT_EQ(D()->UndoList->Count(), 1) << "one undo step";
        TRVUndoInfos* group = D()->UndoList->LastGroup();
        EXPECT_EQ(BatchRecordCount<TRVUndoInsertItemsAtInfo>(group), r.InsertRecords);
        EXPECT_EQ(BatchRecordCount<TRVUndoDeleteItemsAtInfo>(group), r.DeleteRecords);
        EXPECT_EQ(BatchRecordCount<TRVUndoInsertItemInfo>(group), 0) << "no marker inserted alone";
        EXPECT_EQ(BatchRecordCount<TRVUndoDeleteItemInfo>(group), 0) << "no marker deleted alone";
        for (int round = 0; round < 2; ++round) {
            Undo();
            EXPECT_EQ(Dump(D()), before) << "after undo, round " << round;
            EXPECT_EQ(Markers(), markersBefore) << "after undo, round " << round;
            EXPECT_EQ(Rvf(), rvfBefore) << "after undo, round " << round;
            ExpectMarkerListInOrder();
            Redo();
            EXPECT_EQ(Dump(D()), after) << "after redo, round " << round;
            EXPECT_EQ(Markers(), markersAfter) << "after redo, round " << round;
            EXPECT_EQ(Rvf(), rvfAfter) << "after redo, round " << round;
            ExpectMarkerListInOrder();
        }
    }
};

TEST_F(ListBatchTest, OperationsOverManyParagraphsUndoneAndRedone) {
    const BatchOpRow rows[] = {
        {"numbering every paragraph", rvplopChange, -2, 0, true, 1, 1},
        {"bullets keeping the old levels", rvplopChange, -3, -1, false, 1, 1},
        {"removing every list", rvplopRemove, -1, -1, false, 0, 1},
        {"one level down", rvplopLevel, -1, 1, false, 1, 1},
    };
    for (const BatchOpRow& r : rows) Run(r);
}

TEST_F(ListBatchTest, NumberingEveryParagraphGivesEachOneMarkerAndKeepsItsFlags) {
    PrepareBatchDocument(10);
    const Integer last = D()->ItemCount() - 1;
    Select(0, D()->GetOffsBeforeItem(0), last, D()->GetOffsAfterItem(last));
    D()->ApplyListStyle(Numbered, 0, 1, false, false, rvplopChange);
    // Every paragraph starts with a marker; the page breaks of the text moved onto the markers,
    // the replaced marker's stayed.
    EXPECT_EQ(Dump(D()),
        "/-11/0 t0/0/0[S] /-11/0 t1/0/0[S] /-11/0 t2/0/0[S] u/1/0[S] /-11/0 t3/0/0[S] /-11/0[P] t4/0/0[S] "
        "/-11/0 t5/0/0[S] /-11/0[P] t6/0/0[S] /-11/0 t7/0/0[S] u/1/0[S] /-11/0 t8/0/0[S] /-11/0[P] t9/0/0[S]");
    EXPECT_EQ(Markers(), "0.0:1 0.0:2 0.0:3 0.0:4 0.0:5 0.0:6 0.0:7 0.0:8 0.0:9 0.0:10");
    ExpectMarkerListInOrder();
    // Removing the lists again gives the page breaks back to the text.
    Select(0, D()->GetOffsBeforeItem(0), D()->ItemCount() - 1, D()->GetOffsAfterItem(D()->ItemCount() - 1));
    D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
    EXPECT_EQ(Dump(D()),
        "t0/0/0 t1/0/0 t2/0/0 u/1/0[S] t3/0/0 t4/0/0[P] t5/0/0 t6/0/0[P] t7/0/0 u/1/0[S] t8/0/0 t9/0/0[P]");
    EXPECT_EQ(D()->GetMarkers(false), nullptr);
}

// The primitives alone: text items in and out at scattered places (the first, the last, next to
// each other), one with a checkpoint, undone and redone.
TEST_F(ListBatchTest, ScatteredItemsInOneRecord) {
    Prepare("a/0/0 b/0/-1 c/0/0 d/0/0");
    D()->Do_AddCP(2, [] {
        auto* cp = new TRVCPInfo();
        cp->Name = u"c";
        return cp;
    }());
    Format();
    const std::string before = Dump(D());
    ASSERT_EQ(before, "a/0/0 b/0/0[S] c/0/0[C=c] d/0/0 cp=1");
    D()->BeginUndoSequence(rvutInsert, true);
    bool fr = false;
    std::vector<TCustomRVItemInfo*> items;
    for (const char16_t* t : {u"X", u"Y", u"Z", u"W"}) {
        TCustomRVItemInfo* item = D()->CreateTextItem(u"", 1, 1, false, false);
        item->ItemText = t;
        items.push_back(item);
    }
    D()->Do_InsertItemsAt({0, 3, 4, 7}, items, false, fr);
    EXPECT_TRUE(items.empty()) << "the document took the items";
    const std::string inserted = "X/1/1 a/0/0 b/0/0[S] Y/1/1 Z/1/1 c/0/0[C=c] d/0/0 W/1/1 cp=1";
    EXPECT_EQ(Dump(D()), inserted);
    D()->Do_DeleteItemsAt({1, 5, 7}, fr);
    const std::string after = "X/1/1 b/0/0[S] Y/1/1 Z/1/1 d/0/0";
    EXPECT_EQ(Dump(D()), after);
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(BatchRecordCount<TRVUndoInsertItemsAtInfo>(D()->UndoList->LastGroup()), 1);
    EXPECT_EQ(BatchRecordCount<TRVUndoDeleteItemsAtInfo>(D()->UndoList->LastGroup()), 1);
    for (int round = 0; round < 2; ++round) {
        Undo();
        EXPECT_EQ(Dump(D()), before) << "after undo, round " << round;
        Redo();
        EXPECT_EQ(Dump(D()), after) << "after redo, round " << round;
    }
    // Positions out of order or outside the document change nothing.
    const std::string now = Dump(D());
    EXPECT_ANY_THROW(D()->Do_DeleteItemsAt({2, 1}, fr));
    EXPECT_ANY_THROW(D()->Do_DeleteItemsAt({D()->ItemCount()}, fr));
    std::vector<TCustomRVItemInfo*> one{D()->CreateTextItem(u"", 1, 1, false, false)};
    EXPECT_ANY_THROW(D()->Do_InsertItemsAt({D()->ItemCount() + 1}, one, false, fr));
    ASSERT_EQ(one.size(), 1u) << "a refused item stays the caller's";
    delete one.front();
    EXPECT_EQ(Dump(D()), now);
}

// A paragraph that holds nothing but its marker keeps a marker of its own: numbering does not
// pull the next paragraph's text onto its line; a marker that is the document's last item (which
// numbering once read past) is reached safely; each step undoes to the document as it was.
TEST_F(ListBatchTest, AParagraphThatIsOnlyItsMarkerStaysAlone) {
    struct Row {
        const char* Name;
        const char* Doc;
        const char* Before;    // after formatting
        const char* Numbered;  // nullptr: not checked
        const char* Removed;   // nullptr: not checked
    } rows[] = {
        {"in the middle", "a/0/0 *1/0 b/0/0", "a/0/0 /-11/0 /0/0[S] b/0/0",
         "/-11/0 a/0/0[S] /-11/0 /0/0[S] /-11/0 b/0/0[S]", "a/0/0 /0/0 b/0/0"},
        {"the last item", "a/0/0 *1/0", "a/0/0 /-11/0", nullptr, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        Prepare(r.Doc);
        const std::string before = Dump(D());
        EXPECT_EQ(before, r.Before);
        const Integer last = D()->ItemCount() - 1;
        Select(0, D()->GetOffsBeforeItem(0), last, D()->GetOffsAfterItem(last));
        D()->ApplyListStyle(Numbered, 0, 1, false, false, rvplopChange);
        if (r.Numbered) {
            EXPECT_EQ(Dump(D()), r.Numbered);
            EXPECT_EQ(Markers(), "0.0:1 0.0:2 0.0:3");
        }
        ExpectMarkerListInOrder();
        EXPECT_EQ(Layout(), FreshLayout());
        if (r.Removed) {
            const Integer end = D()->ItemCount() - 1;
            Select(0, D()->GetOffsBeforeItem(0), end, D()->GetOffsAfterItem(end));
            D()->ApplyListStyle(-1, -1, -1, false, false, rvplopRemove);
            EXPECT_EQ(Dump(D()), r.Removed);
            EXPECT_EQ(Layout(), FreshLayout());
            Undo();
        }
        Undo();
        EXPECT_EQ(Dump(D()), before);
    }
}
