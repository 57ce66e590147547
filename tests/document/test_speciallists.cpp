// The document lists of special items: who holds the sequence list (the root for itself and its
// cells, a note's document for itself), registration in document order across cells and nested
// tables, destruction of an emptied list, unregistered fields, clearing, the searches for earlier
// items (FindPrevItemOfClass, FindPrevSeqItemByNames) and a large document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestUtil.h"
#include "document/fmxRVListRegistration.h"
#include "document/fmxRVSeqItem.h"

using namespace doctest;

namespace {

class SpecialLists : public ::testing::Test {
protected:
    void SetUp() override {
        fmxRVLabelItemInitialization();
        fmxRVSeqItemInitialization();
        style = MakeStyle();
        doc = std::make_unique<TRVTestRootData>(style.get());
    }
    static TRVSeqItemInfo* AddSeq(TCustomRVData* Into, const char16_t* Name, const char16_t* Text = u"") {
        auto* s = new TRVSeqItemInfo(Into, Name, rvseqDecimal, 0, 0, false);
        s->ParaNo = 0;
        Into->AddItem(Text, s);
        return s;
    }
    TTestTableItem* AddTable(TCustomRVData* Into, int Cells) {
        auto* t = new TTestTableItem(Into);
        t->ParaNo = 0;
        for (int i = 0; i < Cells; ++i) t->AddCell();
        Into->AddItem(u"", t);
        return t;
    }
    // The item texts of the list's fields with their numbers, in list order.
    static std::string Order(TCustomRVData* Holder) {
        TRVSeqList* list = Holder->GetSeqList(false);
        if (!list) return "(none)";
        std::string r;
        for (Integer i = 0; i < list->Count(); ++i) {
            if (!r.empty()) r += " ";
            r += rtl::ToUTF8(list->GetItem(i)->ItemText) + "=" + rtl::ToUTF8(list->GetItem(i)->Text());
        }
        return r;
    }
    std::unique_ptr<TRVStyle> style;
    std::unique_ptr<TRVTestRootData> doc;
};

}  // namespace

TEST_F(SpecialLists, FieldsInCellsRegisterInTheRootListInDocumentOrder) {
    AddSeq(doc.get(), u"n", u"a");
    TTestTableItem* t = AddTable(doc.get(), 3);
    AddSeq(doc.get(), u"n", u"d");
    // Added out of document order: each goes after the nearest earlier field, also one in an
    // earlier cell.
    AddSeq(t->Cells[2].get(), u"n", u"c");
    EXPECT_EQ(Order(doc.get()), "a=1 c=2 d=3");
    AddSeq(t->Cells[0].get(), u"n", u"b1");
    AddSeq(t->Cells[0].get(), u"n", u"b2");
    EXPECT_EQ(Order(doc.get()), "a=1 b1=2 b2=3 c=4 d=5");
    EXPECT_EQ(t->Cells[1]->GetSeqList(false), doc->GetSeqList(false));
    // Deleting a cell's field renumbers the rest; clearing a cell leaves the others alone.
    t->Cells[0]->DeleteItems(0, 1);
    EXPECT_EQ(Order(doc.get()), "a=1 b2=2 c=3 d=4");
    t->Cells[2]->Clear();
    EXPECT_EQ(Order(doc.get()), "a=1 b2=2 d=4");  // clearing does not renumber
}

TEST_F(SpecialLists, NestedTablesAndAFieldBeforeEverything) {
    // A table in a cell of a table: the innermost field goes after the root's field.
    TTestTableItem* outer = AddTable(doc.get(), 2);
    AddSeq(doc.get(), u"n", u"z");
    auto* inner = new TTestTableItem(outer->Cells[1].get());
    inner->ParaNo = 0;
    inner->AddCell();
    outer->Cells[1]->AddItem(u"", inner);
    AddSeq(inner->Cells[0].get(), u"n", u"deep");
    EXPECT_EQ(Order(doc.get()), "deep=1 z=2");  // nothing before it: first
    AddSeq(outer->Cells[0].get(), u"n", u"first");
    EXPECT_EQ(Order(doc.get()), "first=1 deep=2 z=3");
}

TEST_F(SpecialLists, DeepNestingNeedsNoRecursion) {
    AddSeq(doc.get(), u"n", u"top");
    TCustomRVData* d = doc.get();
    for (int i = 0; i < 2000; ++i) {
        auto* t = new TTestTableItem(d);
        t->ParaNo = 0;
        t->AddCell();
        d->AddItem(u"", t);
        d = t->Cells[0].get();
    }
    AddSeq(d, u"n", u"bottom");
    EXPECT_EQ(Order(doc.get()), "top=1 bottom=2");
    // From the root, the search descends through every level.
    EXPECT_EQ(doc->FindPrevItemOfClass<TRVSeqItemInfo>(doc->ItemCount() - 1)->ItemText, u"bottom");
}

namespace {

// A table-like item that answers its cells in the order given, which may name a cell again.
class TSpecialListsRepeatingItem : public TTestTableItem {
public:
    using TTestTableItem::TTestTableItem;
    RV_ITEM_CLASS(TSpecialListsRepeatingItem)
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData*) override {
        if (Position == rvdFirst)
            StoreState = 0;
        else if (Position == rvdNext)
            ++StoreState;
        else
            return nullptr;
        return StoreState < static_cast<Integer>(Answers.size()) ? Cells[static_cast<size_t>(Answers[StoreState])].get()
                                                                 : nullptr;
    }
    std::vector<int> Answers;
};

}  // namespace

TEST_F(SpecialLists, ASearchThroughCellsEndsAtTheFirstCellAnsweredAgain) {
    // Cell k holds the field "ck". The item answers cells 0 .. n-2, then cell `again` (none when
    // negative), then cell n-1: a cell answered again ends the cells, the last one is not seen.
    struct Case {
        int Cells, Again;
        const char* Found;
    };
    const Case cases[] = {{5, 2, "c3"}, {5, -1, "c4"}, {33, 5, "c31"}, {34, 31, "c32"}, {40, 0, "c38"},
        {40, 35, "c38"}, {40, -1, "c39"}, {2, 0, "c0"}};
    for (const Case& c : cases) {
        TRVTestRootData d(style.get());
        auto* t = new TSpecialListsRepeatingItem(&d);
        t->ParaNo = 0;
        for (int k = 0; k < c.Cells; ++k) {
            TTestCell* cell = t->AddCell();
            auto* field = new TRVSeqItemInfo(cell, u"n", rvseqDecimal, 0, 0, false);
            field->ParaNo = 0;
            cell->AddItemAsIs(rtl::S("c" + std::to_string(k)), field);
            if (k < c.Cells - 1) t->Answers.push_back(k);
        }
        if (c.Again >= 0) t->Answers.push_back(c.Again);
        t->Answers.push_back(c.Cells - 1);
        d.AddItem(u"", t);
        d.AddNL(u"after", 0, 0);
        TRVSeqItemInfo* found = d.FindPrevItemOfClass<TRVSeqItemInfo>(d.ItemCount() - 1);
        ASSERT_NE(found, nullptr) << c.Cells << " " << c.Again;
        EXPECT_EQ(rtl::ToUTF8(found->ItemText), c.Found) << c.Cells << " " << c.Again;
    }
}

TEST_F(SpecialLists, ANotesDocumentKeepsItsOwnList) {
    AddSeq(doc.get(), u"n", u"r1");
    auto* note = new TTestNoteItem(doc.get());
    note->ParaNo = -1;
    doc->AddItem(u"", note);
    AddSeq(&note->Doc, u"n", u"in1");
    AddSeq(&note->Doc, u"n", u"in2");
    // The root field right after the note does not take a note field as the one before it.
    AddSeq(doc.get(), u"n", u"r2");
    EXPECT_EQ(Order(doc.get()), "r1=1 r2=2");
    EXPECT_EQ(Order(&note->Doc), "in1=1 in2=2");
    EXPECT_NE(note->Doc.GetSeqList(false), doc->GetSeqList(false));
    // Inside the note, the search stays in the note's document.
    EXPECT_EQ(note->Doc.FindPrevItemOfClass<TRVSeqItemInfo>(-1), nullptr);
    note->Doc.Clear();
    EXPECT_EQ(note->Doc.GetSeqList(false), nullptr);
}

TEST_F(SpecialLists, TheLastFieldTakesTheListAlongAndUnregisteredFieldsLeaveItAlone) {
    TRVSeqItemInfo* s = AddSeq(doc.get(), u"n", u"one");
    ASSERT_NE(doc->GetSeqList(false), nullptr);
    doc->DeleteItems(0, 1);
    EXPECT_EQ(doc->GetSeqList(false), nullptr);
    (void)s;
    AddSeq(doc.get(), u"n", u"again");
    EXPECT_EQ(Order(doc.get()), "again=1");

    // A field added as it is stays out of the list, and releasing it changes nothing.
    auto* loose = new TRVSeqItemInfo(doc.get(), u"n", rvseqDecimal, 0, 0, false);
    doc->AddItemAsIs(u"loose", loose);
    EXPECT_EQ(Order(doc.get()), "again=1");
    // A field registered later goes after the registered one, not after the loose one.
    AddSeq(doc.get(), u"n", u"later");
    EXPECT_EQ(Order(doc.get()), "again=1 later=2");
    doc->DeleteItems(1, 1);
    EXPECT_EQ(Order(doc.get()), "again=1 later=2");
    // Registering twice lists nothing twice.
    doc->DoOnAddSpecialItem(0);
    EXPECT_EQ(Order(doc.get()), "again=1 later=2");
    doc->Clear();
    EXPECT_EQ(doc->GetSeqList(false), nullptr);
}

TEST_F(SpecialLists, FindPrevItemOfClass) {
    FactoryScope kinds;
    AddKind(*doc, rvsListMarker, 0, "m0");
    doc->AddNL(u"text", 0, -1);
    TTestTableItem* t = AddTable(doc.get(), 2);
    AddKind(*t->Cells[0], rvsListMarker, 0, "m1");
    t->Cells[0]->AddNL(u"x", 0, -1);
    t->Cells[1]->AddNL(u"y", 0, 0);
    doc->AddNL(u"after", 0, 0);

    // At or before the number given; from the end, the marker inside the table's cell.
    TCustomRVData* where = nullptr;
    auto isMarker = [](const TCustomRVItemInfo* i) { return dynamic_cast<const TTestMarkerItem*>(i) != nullptr; };
    EXPECT_EQ(doc->FindPrevItemOfClass(3, isMarker, &where)->ItemText, u"m1");
    EXPECT_EQ(where, t->Cells[0].get());
    EXPECT_EQ(doc->FindPrevItemOfClass(1, isMarker, &where)->ItemText, u"m0");
    EXPECT_EQ(where, doc.get());
    EXPECT_EQ(doc->FindPrevItemOfClass(0, isMarker)->ItemText, u"m0");
    // From a later cell, out through the earlier cell; from the first cell, out to the root.
    EXPECT_EQ(t->Cells[1]->FindPrevItemOfClass(0, isMarker)->ItemText, u"m1");
    EXPECT_EQ(t->Cells[0]->FindPrevItemOfClass(-1, isMarker)->ItemText, u"m0");
    EXPECT_EQ(doc->FindPrevItemOfClass<TTestMarkerItem>(100)->ItemText, u"m1");  // past the end: from the last item
    EXPECT_EQ(doc->FindPrevItemOfClass<TTestBreakItem>(4), nullptr);
    TRVTestRootData empty(style.get());
    EXPECT_EQ(empty.FindPrevItemOfClass(0, isMarker, &where), nullptr);
    EXPECT_EQ(where, nullptr);
}

TEST_F(SpecialLists, FindPrevSeqItemByNames) {
    EXPECT_EQ(doc->FindPrevSeqItemByNames(-1, nullptr), -1);
    AddSeq(doc.get(), u"A");
    AddSeq(doc.get(), u"B");
    AddSeq(doc.get(), u"A");
    AddSeq(doc.get(), u"C");
    TRVStringList names;
    names.Add(u"b");
    EXPECT_EQ(doc->FindPrevSeqItemByNames(-1, &names), 1);  // compared as the list compares
    EXPECT_EQ(doc->FindPrevSeqItemByNames(1, &names), -1);  // down to Index + 1 only
    names.Add(u"A");
    EXPECT_EQ(doc->FindPrevSeqItemByNames(0, &names), 2);
    names.Clear();
    names.Add(u"C");
    EXPECT_EQ(doc->FindPrevSeqItemByNames(2, &names), 3);
    EXPECT_EQ(doc->FindPrevSeqItemByNames(3, &names), -1);
}

TEST_F(SpecialLists, ManyFieldsRegisterAndClearInLinearTime) {
    // 20000 fields under four names, a text between each; adding renumbers from the new field
    // only and clearing drops the whole list at once.
    for (int i = 0; i < 20000; ++i) {
        doc->AddNL(u"t", 0, 0);
        AddSeq(doc.get(), i % 4 == 0 ? u"a" : i % 4 == 1 ? u"b" : i % 4 == 2 ? u"c" : u"d");
    }
    TRVSeqList* list = doc->GetSeqList(false);
    ASSERT_EQ(list->Count(), 20000);
    EXPECT_EQ(list->GetItem(19999)->Text(), u"5000");
    list->RecalcCounters(0, style.get(), true);
    EXPECT_EQ(list->GetItem(19998)->Text(), u"5000");
    doc->Clear();
    EXPECT_EQ(doc->GetSeqList(false), nullptr);
}

namespace {

// An item whose one sub-document is the document that holds the item: a document that holds
// itself, which no reader makes but a walk must survive.
class TSpecialListsSelfHoldingItem : public TCustomRVItemInfo {
public:
    explicit TSpecialListsSelfHoldingItem(TCustomRVData* d) : TCustomRVItemInfo(d), Parent(d) { StyleNo = -302; }
    RV_ITEM_CLASS(TSpecialListsSelfHoldingItem)
    TCustomRVData* GetSubRVData(Integer& StoreState, TRVSubRVDataPos Position, TCustomRVData*) override {
        StoreState = 0;
        return Position == rvdFirst ? Parent : nullptr;
    }
    TCustomRVData* Parent;
};

}  // namespace

// The walk over items and sub-documents visits the fields of cells in document order and says
// whether it walked everything: a document that holds itself is cut at the walk's bound, and the
// walk says so instead of ending as if it were whole.
TEST_F(SpecialLists, TheWalkOverSubDocumentsSaysWhenItWasCutShort) {
    TRVTestRootData d(style.get());
    auto* t = new TTestTableItem(&d);
    t->ParaNo = 0;
    for (int k = 0; k < 3; ++k) {
        TTestCell* cell = t->AddCell();
        auto* field = new TRVSeqItemInfo(cell, u"n", rvseqDecimal, 0, 0, false);
        field->ParaNo = 0;
        cell->AddItemAsIs(rtl::S("c" + std::to_string(k)), field);
    }
    d.AddItem(u"", t);
    std::string seen;
    EXPECT_TRUE(RVForEachLeafItemInOrder(&d, 0, d.ItemCount(),
        [&](TCustomRVData*, Integer, TCustomRVItemInfo* It) { seen += rtl::ToUTF8(It->ItemText) + " "; }));
    EXPECT_EQ(seen, "c0 c1 c2 ");

    TRVTestRootData e(style.get());
    auto* self = new TSpecialListsSelfHoldingItem(&e);
    self->ParaNo = 0;
    e.AddItem(u"", self);
    size_t visits = 0;
    EXPECT_FALSE(RVForEachLeafItemInOrder(&e, 0, e.ItemCount(), [&](TCustomRVData*, Integer, TCustomRVItemInfo*) { ++visits; }));
    EXPECT_EQ(visits, 0u);
}
