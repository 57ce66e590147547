// Deleting many items at once: the sequence fields and list markers of the range leave their
// lists in one batch. The numbering after DeleteItems over a range must equal the numbering after
// deleting the same items one by one on a twin document, and the numbering of a document built
// without them; the lists stay compact, in document order and with true cached indices, also when
// the release of an item fails; a list that loses its last entry goes.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVMarker.h"
#include "document/fmxRVSeqItem.h"

using namespace doctest;

namespace {

TRVListInfo* AddList(TRVStyle* Style, const std::vector<std::pair<TRVListType, const char*>>& Levels,
    bool LevelReset = true) {
    TRVListInfo* li = Style->ListStyles()->Add();
    for (const auto& [t, fmt] : Levels) {
        TRVListLevel* l = li->Levels()->Add();
        l->SetListType(t);
        l->SetFormatString(U(fmt));
        if (!LevelReset) l->SetOptions(TRVListLevelOptions{rvloContinuous});
    }
    return li;
}

// A root whose notification fails for one item.
class TFailingRoot : public TRVTestRootData {
public:
    using TRVTestRootData::TRVTestRootData;
    void ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
        TCustomRVData* RVData) override {
        if (Action == rviaDestroying && Item == FailOn) throw std::runtime_error("notification failed");
        TRVTestRootData::ItemAction(Action, Item, Text, RVData);
    }
    TCustomRVItemInfo* FailOn = nullptr;
};

class BulkDelete : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        fmxRVMarkerInitialization();
        style = MakeStyle();
        AddList(style.get(), {{rvlstDecimal, "%0:s."}, {rvlstLowerAlpha, "%0:s.%1:s"}, {rvlstLowerRoman, "%0:s.%1:s.%2:s"}});
        AddList(style.get(), {{rvlstDecimal, "[%0:s]"}, {rvlstUpperAlpha, "%1:s)"}}, false);
    }

    // Builds Doc from tokens: "t" a text item; "S<name>" a sequence field, "S<name>=<n>" one that
    // restarts at n; "M<list>.<level>" a list marker, "M<list>.<level>=<n>" one that restarts at n
    // (a marker is followed by a text item). Answers, per token, the index of its item.
    static std::vector<Integer> Build(TCustomRVData& Doc, const std::vector<std::string>& Tokens) {
        std::vector<Integer> at;
        for (const std::string& tok : Tokens) {
            at.push_back(Doc.ItemCount());
            const size_t eq = tok.find('=');
            const bool reset = eq != std::string::npos;
            const Integer start = reset ? std::stoi(tok.substr(eq + 1)) : 0;
            const std::string body = tok.substr(0, eq);
            if (body[0] == 'S') {
                auto* s = new TRVSeqItemInfo(&Doc, U(body.substr(1).c_str()), rvseqDecimal, 0, start, reset);
                s->ParaNo = 0;
                Doc.AddItem(u"", s);
            } else if (body[0] == 'M') {
                const Integer listNo = body[1] - '0';
                const Integer level = body[3] - '0';
                TRVMarkerItemInfo* m = RVCreateMarkerItem(&Doc, listNo, level, start, reset);
                m->ParaNo = 0;
                Doc.AddItem(TRVUnicodeString(), m);
                Doc.DoOnAddSpecialItem(Doc.ItemCount() - 1);
                Doc.AddNLW(u"x", 0, -1, TRVTag(), false);
            } else {
                Doc.AddNLW(u"t", 0, 0, TRVTag(), false);
            }
        }
        return at;
    }

    // The special items of Doc in document order with their numbers, then whether both lists hold
    // exactly these items in this order with true cached indices. Only: 'S' the sequence fields
    // alone, 'M' the markers alone.
    static std::string Dump(TCustomRVData& Doc, char Only = 0) {
        std::ostringstream r;
        std::vector<void*> seqs, markers;
        for (Integer i = 0; i < Doc.ItemCount(); ++i) {
            TCustomRVItemInfo* it = Doc.GetItem(i);
            if (auto* s = dynamic_cast<TRVSeqItemInfo*>(it)) {
                if (Only == 'M') continue;
                r << "S" << rtl::ToUTF8(s->SeqName) << "=" << s->Counter << ":" << rtl::ToUTF8(s->Text()) << " ";
                seqs.push_back(s);
            } else if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(it)) {
                if (Only == 'S') continue;
                r << "M" << m->ListNo << "." << m->Level << "=" << m->Counter << ":" << rtl::ToUTF8(m->DisplayString)
                  << " ";
                markers.push_back(m);
            }
        }
        TRVSeqList* sl = Doc.GetSeqList(false);
        bool seqOk = sl ? sl->Count() == static_cast<Integer>(seqs.size()) : seqs.empty();
        for (Integer i = 0; seqOk && sl && i < sl->Count(); ++i)
            seqOk = sl->Get(i) == seqs[i] && sl->GetItem(i)->CachedIndexInList() == i;
        TRVMarkerList* ml = Doc.GetMarkers(false);
        bool markersOk = ml ? ml->Count() == static_cast<Integer>(markers.size()) : markers.empty();
        for (Integer i = 0; markersOk && ml && i < ml->Count(); ++i)
            markersOk = ml->Get(i) == markers[i] && ml->GetItem(i)->FCachedIndexInList == i;
        r << "| seq list " << (seqOk ? "ok" : "BAD") << ", marker list " << (markersOk ? "ok" : "BAD");
        return r.str();
    }

    // The dump of a document built from the tokens whose items lie outside [First, First+Count).
    std::string FreshDump(const std::vector<std::string>& Tokens, const std::vector<Integer>& At, Integer First,
        Integer Count, char Only = 0) {
        std::vector<std::string> kept;
        for (size_t i = 0; i < Tokens.size(); ++i)
            if (At[i] < First || At[i] >= First + Count) kept.push_back(Tokens[i]);
        TRVTestRootData fresh(style.get());
        Build(fresh, kept);
        return Dump(fresh, Only);
    }

    std::unique_ptr<TRVStyle> style;
};

std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> r;
    for (std::string w; in >> w;) r.push_back(w);
    return r;
}

struct TCase {
    const char* Name;
    const char* Tokens;
    Integer First;  // item index
    Integer Count;  // items
    // Fields of several names go: a single removal renumbers the fields of its own name (not
    // those of the name now standing at its index), so deleting them one by one gives the
    // numbers of a document built without them, as the batch does (which renumbers every name
    // from the lowest index touched). The two dumps may still differ in what else they show.
    bool SeveralNames = false;
};

const TCase Cases[] = {
    {"names in the middle", "Sa t SB Sb Sc t Sa SB Sc Sa", 2, 4, true},
    {"names at the start", "Sa SB Sb t Sc Sa SB Sc Sa", 0, 3, true},
    {"names at the end", "Sa SB t Sc Sa SB Sc Sa", 4, 4},
    {"one name in the middle", "Sa Sa t Sa Sa SB Sa", 1, 3},
    {"names with resets", "Sa Sa=10 SB Sa Sb=5 Sa Sb Sa=2 Sa Sb", 1, 3, true},
    {"removing a reset", "Sa Sa Sa=10 Sa Sa SB=7 Sb", 2, 1},
    {"the first removal's name", "Sa Sc SB Sa SB Sa", 0, 2, true},
    {"alternating names", "Sa SB Sa SB Sa SB", 0, 3, true},
    // A single removal is the same in and out of a batch (here it renumbers "a" only).
    {"one field", "Sa SB Sa SB Sa", 2, 1},
    {"everything", "Sa SB t M0.0 Sa M1.0", 0, 8},
    {"markers of two lists in the middle", "M0.0 M1.0 M0.1 M0.1 M1.1 M0.0 M1.0 M0.2 M0.1 M1.1 M0.0", 4, 8},
    {"markers at the start", "M0.0 M0.1 M1.0 M0.0 M0.1 M1.1 M1.0", 0, 5},
    {"markers at the end", "M0.0 M0.1 M1.0 M0.0 M0.1 M1.1 M1.0", 6, 8},
    {"markers with resets", "M0.0 M0.0=5 M0.1 M0.1=3 M1.0=4 M0.0 M0.1 M1.0 M0.0=1 M0.0", 2, 9},
    {"a deeper level left without its parent", "M0.0 M0.1 M0.0 M0.1 M0.2 M0.1 M0.0", 4, 2},
    {"one marker", "M0.0 M1.0 M0.0 M1.0 M0.0", 4, 1},
    {"fields and markers together", "Sa M0.0 SB M1.0 Sa M0.1 Sb M0.0 Sa M1.1 SB", 1, 8, true},
};

}  // namespace

TEST_F(BulkDelete, NumberingEqualsOneByOneAndFreshDocuments) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::string> tokens = Split(c.Tokens);
        TRVTestRootData doc(style.get()), twin(style.get());
        const std::vector<Integer> at = Build(doc, tokens);
        Build(twin, tokens);
        ASSERT_LE(c.First + c.Count, doc.ItemCount());

        doc.DeleteItems(c.First, c.Count);
        for (Integer k = 0; k < c.Count; ++k) twin.DeleteItems(c.First, 1);
        const std::string batch = Dump(doc), single = Dump(twin), fresh = FreshDump(tokens, at, c.First, c.Count);

        EXPECT_EQ(doc.ItemCount(), twin.ItemCount());
        EXPECT_NE(batch.find("seq list ok, marker list ok"), std::string::npos) << batch;
        // Markers: the batch renumbers as the removals one by one do.
        EXPECT_EQ(Dump(doc, 'M'), Dump(twin, 'M'));
        // More than one removal: the numbers of a document built without the removed items.
        if (c.Count > 1) EXPECT_EQ(batch, fresh);
        // Fields removed one by one are numbered as in a document built without them.
        EXPECT_EQ(Dump(twin, 'S'), FreshDump(tokens, at, c.First, c.Count, 'S'));
        if (!c.SeveralNames) EXPECT_EQ(batch, single);
    }
}

TEST_F(BulkDelete, ExpectedNumbersOfOneCase) {
    TRVTestRootData doc(style.get());
    Build(doc, Split("Sa SB Sa Sb Sa=7 Sb Sa"));
    // Removing "SB Sa Sb": a reset field takes its own number, the others the one before + 1.
    doc.DeleteItems(1, 3);
    EXPECT_EQ(Dump(doc), "Sa=1:1 Sa=7:7 Sb=1:1 Sa=8:8 | seq list ok, marker list ok");
}

TEST_F(BulkDelete, FieldsInsideADeletedItemLeaveTheRootListInTheSameBatch) {
    TRVTestRootData doc(style.get());
    Build(doc, Split("Sa"));
    auto* t = new TTestTableItem(&doc);
    t->ParaNo = 0;
    for (int i = 0; i < 2; ++i) t->AddCell();
    doc.AddItem(u"", t);
    Build(*t->Cells[0], Split("Sa Sa M0.0"));
    Build(*t->Cells[1], Split("Sa M0.0"));
    Build(doc, Split("Sa M0.0 Sa"));
    // The lists hold the cells' entries too.
    EXPECT_EQ(Dump(doc), "Sa=1:1 Sa=5:5 M0.0=3:3. Sa=6:6 | seq list BAD, marker list BAD");
    // The table goes with its cells: the fields and markers after it count without them.
    doc.DeleteItems(1, 1);
    EXPECT_EQ(Dump(doc), "Sa=1:1 Sa=2:2 M0.0=1:1. Sa=3:3 | seq list ok, marker list ok");
}

TEST_F(BulkDelete, AFailingNotificationStillLeavesDocumentAndListsConsistent) {
    const std::vector<std::string> tokens = Split("Sa SB M0.0 Sa M0.1 Sb M1.0 Sa M0.0 SB");
    TFailingRoot doc(style.get());
    const std::vector<Integer> at = Build(doc, tokens);
    const Integer first = at[1], count = at[7] - at[1] + 1;
    doc.FailOn = doc.GetItem(at[3]);
    const Integer before = doc.ItemCount();
    EXPECT_THROW(doc.DeleteItems(first, count), std::runtime_error);
    EXPECT_EQ(doc.ItemCount(), before - count);
    EXPECT_EQ(Dump(doc), FreshDump(tokens, at, first, count));
    EXPECT_FALSE(doc.GetSeqList(false)->Removing());
    EXPECT_FALSE(doc.GetMarkers(false)->Removing());
}

TEST_F(BulkDelete, ListsThatLoseEveryEntryGo) {
    TRVTestRootData doc(style.get());
    Build(doc, Split("t Sa M0.0 SB M1.1 t"));
    doc.DeleteItems(1, doc.ItemCount() - 2);
    EXPECT_EQ(doc.GetSeqList(false), nullptr);
    EXPECT_EQ(doc.GetMarkers(false), nullptr);
    EXPECT_EQ(doc.ItemCount(), 2);
    // New entries start new lists.
    Build(doc, Split("Sa M0.0"));
    EXPECT_EQ(Dump(doc), "Sa=1:1 M0.0=1:1. | seq list ok, marker list ok");
}

TEST_F(BulkDelete, ALockedMarkerListRenumbersAtTheOuterUnlock) {
    const std::vector<std::string> tokens = Split("M0.0 M0.0 M0.1 M0.0 M1.0 M1.0");
    TRVTestRootData doc(style.get());
    const std::vector<Integer> at = Build(doc, tokens);
    doc.LockRecalcMarkers();
    doc.DeleteItems(0, 4);
    EXPECT_EQ(doc.GetMarkers(false)->GetItem(1)->Counter, 3);  // not yet renumbered
    doc.UnlockRecalcMarkers();
    EXPECT_EQ(Dump(doc), FreshDump(tokens, at, 0, 4));
}

TEST_F(BulkDelete, NestedBatchesAndRequestsMadeInsideOne) {
    TRVTestRootData doc(style.get());
    TRVSeqList list;
    std::vector<std::unique_ptr<TRVSeqItemInfo>> fields;
    for (const char16_t* name : {u"a", u"B", u"a", u"B", u"a"}) {
        fields.push_back(std::make_unique<TRVSeqItemInfo>(&doc, name, rvseqDecimal, 0, 0, false));
        list.InsertAfter(fields.back().get(), fields.size() > 1 ? fields[fields.size() - 2].get() : nullptr);
    }
    list.RecalcCounters(0, style.get(), true);
    TRVSeqItemInfo* second = fields[1].get();
    TRVSeqItemInfo* third = fields[2].get();
    list.BeginRemoval();
    list.BeginRemoval();
    EXPECT_TRUE(list.RemoveInBatch(second));
    EXPECT_FALSE(list.RemoveInBatch(second));  // no longer held
    EXPECT_EQ(second->CachedIndexInList(), -1);
    list.EndRemoval(style.get());
    EXPECT_EQ(list.Count(), 5);  // the outer batch is still open: the entry is blank
    EXPECT_EQ(list.Get(1), nullptr);
    // A renumbering asked for meanwhile waits for the batch, and then covers every name.
    third->Counter = 99;
    fields[3]->Counter = 99;
    list.RecalcCounters(2, style.get(), false);
    EXPECT_EQ(third->Counter, 99);
    list.EndRemoval(style.get());
    EXPECT_FALSE(list.Removing());
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(third->Counter, 2);
    EXPECT_EQ(fields[3]->Counter, 1);
    for (Integer i = 0; i < list.Count(); ++i) EXPECT_EQ(list.GetItem(i)->CachedIndexInList(), i);
}
