// The undo records' answers to the group's reformatting queries, their ranges, and ownership of
// what they hold.
#include "EditDataTestUtil.h"

using namespace editdatatest;

TEST_F(EditDataTest, ExtraPropertyRecordsFormatByTheirReformatType) {
    Build("aa/0/0");
    Format();
    struct Row {
        // The reformat type alone decides RequiresFormat. A full format is a stronger request:
        // here only rvrfFull makes it, while rvrfNormal and rvrfSRVReformat format without it.
        TRVReformatType Type;
        bool Format, RF2;
    };
    const Row rows[] = {
        {rvrfNone, false, false}, {rvrfRepaint, false, false}, {rvrfSRVRepaint, false, false},
        {rvrfNormal, true, false}, {rvrfSRVReformat, true, false}, {rvrfFull, true, true},
    };
    for (const Row& r : rows) {
        TRVUndoExtraIntProperty rec;
        rec.ItemNo = 0;
        rec.ReformatType = r.Type;
        // The width the item has now: unchanged, so only rvrfFull asks for a full format.
        rec.OldWidth = r.Format ? D()->CalculateMinItemWidthPlusEx(0) : -1;
        EXPECT_EQ(rec.RequiresFormat(), r.Format) << int(r.Type);
        EXPECT_EQ(rec.RequiresFullReformat2(D()), r.RF2) << int(r.Type);
    }
}

// For these records both queries give the same answer: a property that changes the layout asks for
// a full format, and one that does not asks for none.
TEST_F(EditDataTest, EditorIntPropertyRecordsFormatOnlyForLayoutProperties) {
    struct Row {
        TRVIntProperty Prop;
        bool Format;
    };
    const Row rows[] = {
        {rvipLeftMargin, true}, {rvipRightMargin, true}, {rvipTopMargin, true}, {rvipBottomMargin, true},
        {rvipMaxTextWidth, true}, {rvipMinTextWidth, true}, {rvipBiDiMode, true}, {rvipColor, false},
        {rvipBackgroundStyle, false}, {rvipDPUnits, false}, {rvipDPOrientation, false}, {rvipDPMirrorMargins, false},
    };
    for (const Row& r : rows) {
        TRVUndoEditorIntProp rec;
        rec.Prop = r.Prop;
        EXPECT_EQ(rec.RequiresFormat(), r.Format) << int(r.Prop);
        EXPECT_EQ(rec.RequiresFullReformat2(D()), r.Format) << int(r.Prop);
    }
    // These records are asked without any item or value being set, so their answer does not depend
    // on what they hold.
    EXPECT_FALSE(TRVUndoEditorStrProp().RequiresFormat());
    EXPECT_FALSE(TRVUndoEditorFloatProp().RequiresFormat());
    EXPECT_FALSE(TRVUndoTagInfo().RequiresFormat());
    EXPECT_FALSE(TRVUndoReplaceItemInfo().RequiresFormat());
}

TEST_F(EditDataTest, RecordsReportItemsAddedAndTheirRange) {
    Build("aa/0/0 bb/0/0 cc/0/0 dd/0/0");
    Format();
    TRVEditRVData* d = D();
    bool fr = false;
    d->BeginUndoSequence(rvutDelete, true);
    // The arguments are the first item and the number of items, so this removes "bb" and "cc".
    // Both deletions go into the group opened above, in the order they are made.
    d->Do_DeleteItems(1, 2, fr);
    d->Do_DeleteItem(0, fr);
    TRVUndoInfos* g = d->UndoList->LastGroup();
    ASSERT_EQ(g->Count(), 2);
    auto* items = dynamic_cast<TRVUndoDeleteItemsInfo*>(g->Infos(0));
    auto* item = dynamic_cast<TRVUndoDeleteItemInfo*>(g->Infos(1));
    ASSERT_TRUE(items && item);
    // The count is seen from the undo: undoing a deletion puts items back, so it is positive, and
    // undoing an insertion takes them out, so it is negative further down.
    EXPECT_EQ(items->ItemsAdded(), 2);
    EXPECT_EQ(item->ItemsAdded(), 1);
    // Starts from values no range can have, so that a call which leaves them untouched is noticed.
    Integer s = -5, e = -5;
    items->GetItemsRange(s, e, d);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 3);  // StartItemNo + the number of items
    // The record holds the items last first.
    ASSERT_EQ(items->List->Count(), 2);
    EXPECT_EQ(Narrow(items->List->GetObject(0)->ItemText), "cc");
    EXPECT_EQ(Narrow(items->List->GetObject(1)->ItemText), "bb");

    TRVUndoInsertItemsInfo ins;
    ins.Count = 3;
    EXPECT_EQ(ins.ItemsAdded(), -3);
    EXPECT_EQ(TRVUndoInsertItemInfo().ItemsAdded(), -1);

    TRVUndoParaListInfo para;
    // The end is again the start plus the number of entries: 2 + 2 = 4.
    para.StartItemNo = 2;
    para.List.Add(0);
    para.List.Add(0);
    para.GetItemsRange(s, e, d);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 4);

    // This record names its last item itself, so the end of the range is 3 as given, with nothing
    // added.
    TRVUndoReformateRange range;
    range.ItemNo = 1;
    range.LastAffectedItemNo = 3;
    range.SuperReformat = true;
    EXPECT_TRUE(range.RequiresSuperFormat());
    range.GetItemsRange(s, e, d);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, 3);
}

TEST_F(EditDataTest, InsertedItemAsWideAsTheDocumentAsksForAFullFormatBeforeItsUndo) {
    // A word of sixty letters has no place to wrap, so its item sets the width of the document.
    // Taking it out can narrow the document, which is why the question is asked before the undo,
    // while the item can still be measured.
    Build("aa/0/0 " + std::string(60, 'w') + "/0/0");
    Format();
    TRVUndoInsertItemInfo wide, narrow;
    wide.ItemNo = 1;
    narrow.ItemNo = 0;
    EXPECT_TRUE(wide.RequiresFullReformat1(D()));
    EXPECT_FALSE(narrow.RequiresFullReformat1(D()));
    // The range covers both items, and one item as wide as the document is enough for the answer
    // to be true.
    TRVUndoInsertItemsInfo both;
    both.ItemNo = 0;
    both.Count = 2;
    EXPECT_TRUE(both.RequiresFullReformat1(D()));
}

TEST_F(EditDataTest, WidthTestOfTextRecords) {
    Build("aa/0/0 " + std::string(60, 'w') + "/0/0");
    Format();
    TRVEditRVData* d = D();
    // Both widths are measured before the text changes, because they serve as the old widths in
    // the table.
    const TRVCoord narrow = d->CalculateMinItemWidthPlusEx(0);
    const TRVCoord wide = d->CalculateMinItemWidthPlusEx(1);
    // The long word grows past the width the document was formatted to.
    d->SetItemText(1, std::u16string(70, u'w'));
    // The document is not formatted again after the change, so its width is still that of the
    // sixty letters while item 1 now measures seventy. Item 0 never changes; its rows only vary
    // the old width that the record claims.
    struct Row {
        Integer ItemNo;
        TRVCoord OldWidth;
        bool RF2;
    };
    const Row rows[] = {
        {0, narrow, false},         // unchanged
        {0, narrow + 5, false},     // narrower than the document before and after
        {1, wide, true},            // grew past the document width
        {0, wide, true},            // was as wide as the document
    };
    for (const Row& r : rows) {
        TRVUndoDeleteSubstringInfo rec;
        rec.ItemNo = r.ItemNo;
        rec.OldWidth = r.OldWidth;
        EXPECT_EQ(rec.RequiresFullReformat2(d), r.RF2) << r.ItemNo << " " << r.OldWidth;
    }
}

namespace {

// An item and a checkpoint that count their own destruction.
struct TCountedItem : TCustomRVItemInfo {
    // Keeps a reference to the caller's counter, which must therefore outlive the item.
    TCountedItem(TCustomRVData* d, int& Freed) : TCustomRVItemInfo(d), FFreed(Freed) {}
    ~TCountedItem() override { ++FFreed; }
    TRVItemClass ItemClass() const override { return nullptr; }  // never copied or made by class
    int& FFreed;
};
struct TCountedCP : TRVCPInfo {
    explicit TCountedCP(int& Freed) : FFreed(Freed) {}
    ~TCountedCP() override { ++FFreed; }
    int& FFreed;
};

}  // namespace

TEST_F(EditDataTest, UnaddedRecordsFreeWhatTheyHold) {
    // Records never added to a list free their objects, with no notification to the document
    // (ASan also reports a leak).
    auto* d = D();
    // Whatever is in the log at the end must then come from the records' destruction.
    d->Log.clear();
    int items = 0, cps = 0;
    {
        TRVUndoDeleteItemInfo r;
        r.Item = new TCountedItem(d, items);
        // The checkpoint belongs to the item, so freeing the record has to free both, through the
        // item.
        r.Item->Checkpoint = new TCountedCP(cps);
    }
    EXPECT_EQ(items, 1);
    EXPECT_EQ(cps, 1);
    {
        TRVUndoDeleteItemsInfo r;
        // The list inside the record owns its objects; the two freed here raise the count from 1
        // to 3.
        r.List->AddObject(u"x", new TCountedItem(d, items));
        r.List->AddObject(u"y", new TCountedItem(d, items));
    }
    EXPECT_EQ(items, 3);
    {
        // Here the record holds the checkpoint directly, with no item to free it.
        TRVUndoDeleteCPInfo r;
        r.Checkpoint = new TCountedCP(cps);
    }
    EXPECT_EQ(cps, 2);
    EXPECT_EQ(d->Log, std::vector<std::string>{});
}

TEST_F(EditDataTest, BackgroundPropertyRoundTrip) {
    TRVEditRVData* d = D();
    TRVBackgroundProperties* back = E->BackgroundProperties();
    ASSERT_NE(back, nullptr);
    const Integer old = back->GetPropertyValue(rvbpidHorizontalOffset);
    d->BeginUndoSequence(rvutBackground, true);
    // An offset from the current value differs from it whatever the default is, so this call is
    // certain to make a record.
    d->Do_SetBackgroundIntProperty(rvbpidHorizontalOffset, old + 7);
    d->Do_SetBackgroundIntProperty(rvbpidHorizontalOffset, old + 7);  // equal: no record
    ASSERT_EQ(d->UndoList->LastGroup()->Count(), 1);
    EXPECT_FALSE(d->UndoList->LastGroup()->Infos(0)->RequiresFormat());
    EXPECT_EQ(back->GetPropertyValue(rvbpidHorizontalOffset), old + 7);
    Format();
    // The undo records its own reversal in the redo list, and that is what the Redo below runs to
    // bring back old + 7.
    d->UndoList->Undo(d);
    EXPECT_EQ(back->GetPropertyValue(rvbpidHorizontalOffset), old);
    Format();
    d->RedoList->Redo(d);
    EXPECT_EQ(back->GetPropertyValue(rvbpidHorizontalOffset), old + 7);
}
