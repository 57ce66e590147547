// The editor document data: construction, clearing, the undo destination and grouping, markers,
// finalizing and the reformatting step after an edit.
#include <bit>
#include <cstdint>

#include "EditDataTestUtil.h"

using namespace editdatatest;

namespace {

// A text item that reports its FinalizeUndoGroup and, once, calls the document's again.
class TFinalizingItem : public TRVTextItemInfo {
public:
    using TRVTextItemInfo::TRVTextItemInfo;
    void FinalizeUndoGroup() override {
        ++Calls;
        if (Reenter && Data) Data->FinalizeUndoGroup();
    }
    TRVEditRVData* Data = nullptr;
    bool Reenter = false;
    int Calls = 0;
};

// The document of a table cell's editor: its absolute root is the document that holds the table,
// known only after construction (as a cell's is).
class TCellEditData : public TLoggingEditData {
public:
    using TLoggingEditData::TLoggingEditData;
    TCustomRVData* GetAbsoluteRootData() override { return Root ? Root : TLoggingEditData::GetAbsoluteRootData(); }
    TCustomRVData* Root = nullptr;
};

class TCellEditor : public TTestEditorOf<TCellEditData> {
public:
    String ClassName() const override { return u"TCellEditor"; }
};

}  // namespace

TEST_F(EditDataTest, ConstructionDefaults) {
    TRVEditRVData* d = D();
    EXPECT_EQ(d->CaretDrawItemNo, -1);
    EXPECT_EQ(d->CaretOffs, -1);
    EXPECT_EQ(d->CaretHeight, 0);
    EXPECT_EQ(d->CurTextStyleNo(), 0);
    EXPECT_EQ(d->CurParaStyleNo(), 0);
    EXPECT_EQ(d->PrevTextStyleNo(), 0);
    EXPECT_EQ(d->CurTagStyleNo(), -1);
    EXPECT_EQ(d->TabNavigation, rvtnNone);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(d->UpDownMovingX()), 0x7F7FFFFFu);
    EXPECT_FALSE(d->UpDownMovingXSet());
    EXPECT_EQ(d->UndoDest, udNone);
    ASSERT_NE(d->UndoList, nullptr);
    ASSERT_NE(d->RedoList, nullptr);
    EXPECT_NE(dynamic_cast<TRVRedoList*>(d->RedoList.get()), nullptr);
    EXPECT_EQ(d->UndoList->RVData(), d);
    EXPECT_EQ(d->RedoList->RVData(), d);
    EXPECT_NE(d->RootEditEvents(), nullptr);
    EXPECT_NE(d->RootEditProperties(), nullptr);
    EXPECT_EQ(d->GetUndoControl(), static_cast<IRVUndoControl*>(E.get()));
    EXPECT_EQ(d->GetUndoEditor(), static_cast<rtl::TObject*>(E.get()));
}

// The lists of a cell's document belong to the root document, which only the derived document
// answers: an item deleted in the cell is announced to the root when its record is freed.
TEST_F(EditDataTest, CellListsBelongToTheRootTheDerivedDocumentAnswers) {
    TCellEditor cellEditor;
    cellEditor.SetBounds(0, 0, 200, 100);
    cellEditor.SetStyle(Style.get());
    cellEditor.SetTempCanvas(Screen.Canvas());
    TCellEditData* cell = cellEditor.Data();
    cell->Root = D();
    EXPECT_EQ(cell->UndoList->RVData(), D());
    EXPECT_EQ(cell->RedoList->RVData(), D());

    cell->AddNL(u"aa", 0, 0);
    cell->AddNL(u"bb", 0, 0);
    cellEditor.Format();
    bool fr = false;
    cell->BeginUndoSequence(rvutDelete, true);
    cell->Do_DeleteItem(1, fr);
    ASSERT_EQ(cell->UndoList->Count(), 1);
    EXPECT_EQ(cell->UndoList->LastGroup()->Infos(0)->GetUndoListOwnerRVData(), D());
    D()->Log.clear();
    cell->Log.clear();
    cell->UndoList->Clear();
    EXPECT_EQ(D()->Log, (std::vector<std::string>{"destroying bb", "destroyinundolist -1"}));
    EXPECT_TRUE(cell->Log.empty());
    cellEditor.SetTempCanvas(nullptr);
}

TEST_F(EditDataTest, GetUndoListFollowsDestinationAndLimit) {
    struct Row {
        TRVUndoDest Dest;
        Integer Limit;
        int Expected;  // 0 none, 1 undo list, 2 redo list
    };
    const Row rows[] = {
        {udNone, -1, 0}, {udUndo, -1, 1}, {udUndo, 3, 1}, {udUndo, 0, 0}, {udRedo, -1, 2}, {udRedo, 0, 2},
    };
    for (const Row& r : rows) {
        D()->UndoList->Limit = r.Limit;
        D()->UndoDest = r.Dest;
        TRVUndoList* expected = r.Expected == 0 ? nullptr : r.Expected == 1 ? D()->UndoList.get() : D()->RedoList.get();
        EXPECT_EQ(D()->GetUndoList(), expected) << "dest " << int(r.Dest) << " limit " << r.Limit;
    }
}

TEST_F(EditDataTest, SequencesOpenGroupsAndKeepTheDestination) {
    Build("abc/0/0");
    Format();
    TRVEditRVData* d = D();
    d->BeginUndoSequence(rvutInsert, true);
    EXPECT_EQ(d->UndoDest, udUndo);
    ASSERT_EQ(d->UndoList->Count(), 1);
    // Primitives record into the open step; after it ended, a stray primitive records nothing.
    d->Do_InsertSubstring(0, 1, u"x");
    d->EndUndoSequence();
    EXPECT_EQ(d->UndoDest, udNone);
    d->Do_InsertSubstring(0, 1, u"y");
    EXPECT_EQ(Narrow(d->GetItemText(0)), "yxabc");
    EXPECT_EQ(d->UndoList->Count(), 1);
    EXPECT_EQ(d->UndoList->LastGroup()->Count(), 1);
    // An empty group is dropped by EndUndoSequence.
    d->BeginNamedUndoSequence(rvutDelete, u"Del", true);
    EXPECT_EQ(d->UndoList->Count(), 2);
    EXPECT_EQ(d->UndoList->LastGroup()->Caption, u"Del");
    d->EndUndoSequence();
    EXPECT_EQ(d->UndoList->Count(), 1);
    // The redo sequence goes to the redo list.
    d->BeginRedoSequence(rvutTag, u"");
    EXPECT_EQ(d->UndoDest, udRedo);
    EXPECT_EQ(d->RedoList->Count(), 1);
    // Clearing the document drops the lists and the destination with them.
    d->Clear();
    EXPECT_EQ(d->UndoDest, udNone);
}

TEST_F(EditDataTest, UndoOffRecordsNothingAndFreesDeletedItems) {
    Build("abc/0/0 def/0/0");
    Format();
    TRVEditRVData* d = D();
    d->UndoList->Limit = 0;
    d->BeginUndoSequence(rvutDelete, true);
    EXPECT_EQ(d->UndoDest, udNone);
    EXPECT_EQ(d->GetUndoList(), nullptr);
    bool fr = false;
    d->Do_DeleteItem(0, fr);  // freed at once (ASan: no leak)
    d->Do_InsertSubstring(0, 4, u"!");
    EXPECT_EQ(Dump(d), "def!/0/0");
    EXPECT_EQ(d->UndoList->Count(), 0);
    EXPECT_EQ(d->UndoList->CurrentUndoType(), rvutNone);
}

TEST_F(EditDataTest, MarkersRefusedInGroupModeAndCarryNoCaption) {
    TRVEditRVData* d = D();
    d->SetUndoGroupMode(true);
    d->UndoDest = udUndo;
    try {
        d->BeginUndoGroup2(rvutInsert, u"x");
        FAIL() << "no exception";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(Narrow(e.Message()), "Can't start undo group: undo is already in a grouping mode");
    }
    try {
        d->EndUndoGroup2(rvutInsert, u"x");
        FAIL() << "no exception";
    } catch (const ERodoVudaError& e) {
        EXPECT_EQ(Narrow(e.Message()), "Can't end undo group: undo is in a grouping mode");
    }
    EXPECT_EQ(d->UndoList->Count(), 0);
    EXPECT_EQ(d->UndoDest, udUndo);
    d->SetUndoGroupMode(false);

    d->BeginUndoGroup2(rvutInsert, u"caption");
    EXPECT_EQ(d->UndoDest, udNone);
    d->EndUndoGroup2(rvutInsert, u"caption");
    d->BeginRedoGroup2(rvutInsert, u"caption");
    d->EndRedoGroup2(rvutInsert, u"caption");
    EXPECT_EQ(d->UndoDest, udNone);
    ASSERT_EQ(d->UndoList->Count(), 2);
    ASSERT_EQ(d->RedoList->Count(), 2);
    EXPECT_NE(dynamic_cast<TRVUndoInfosBegin2*>(d->UndoList->Groups(0)), nullptr);
    EXPECT_NE(dynamic_cast<TRVUndoInfosEnd2*>(d->UndoList->Groups(1)), nullptr);
    for (TRVUndoList* l : {d->UndoList.get(), d->RedoList.get()})
        for (Integer i = 0; i < l->Count(); ++i) EXPECT_TRUE(l->Groups(i)->Caption.empty());
}

TEST_F(EditDataTest, ClearResetsStylesListsAndModified) {
    Build("abc/1/1");
    Format();
    TRVEditRVData* d = D();
    d->SetCurTextStyleNo(2);
    d->SetCurParaStyleNo(3);
    d->BeginUndoSequence(rvutInsert, true);
    d->Do_InsertSubstring(0, 1, u"x");
    d->RedoList->BeginItem(rvutInsert, u"", 0, 1, nullptr);
    E->Modified = true;
    d->State.Exclude(rvstEditorUnformatted);
    E->Log.clear();
    d->Clear();
    EXPECT_EQ(d->CurTextStyleNo(), 0);
    EXPECT_EQ(d->CurParaStyleNo(), 0);
    EXPECT_EQ(d->ItemCount(), 0);
    EXPECT_EQ(d->UndoList->Count(), 0);
    EXPECT_EQ(d->RedoList->Count(), 0);
    EXPECT_FALSE(E->Modified);
    EXPECT_TRUE(d->State.Contains(rvstEditorUnformatted));
    // Set before and after the inherited clear.
    const std::vector<std::string> expected{"curtext 0", "curpara 0", "curtext 0", "curpara 0"};
    std::vector<std::string> styleLog;
    for (const auto& e : E->Log)
        if (e.rfind("cur", 0) == 0) styleLog.push_back(e);
    EXPECT_EQ(styleLog, expected);
}

TEST_F(EditDataTest, ClearTemporalKeepsTheTagOnceAndForgetsTheColumn) {
    TRVEditRVData* d = D();
    d->SetCurTag(u"t", 1);
    d->State.Include(rvstDoNotClearCurTag);
    d->CaretDrawItemNo = 0;
    d->CaretOffs = 0;
    d->CharEnds.Add();
    d->ClearTemporal();
    EXPECT_EQ(Narrow(d->CurTag()), "t");
    EXPECT_EQ(d->CurTagStyleNo(), 1);
    EXPECT_FALSE(d->State.Contains(rvstDoNotClearCurTag));
    EXPECT_EQ(d->CaretDrawItemNo, -1);
    EXPECT_EQ(d->CaretOffs, -1);
    EXPECT_EQ(d->CharEnds.Count(), 0);
    d->ClearTemporal();
    EXPECT_TRUE(d->CurTag().empty());
    EXPECT_EQ(d->CurTagStyleNo(), -1);

    struct Row {
        bool Preserve, CreatingInplace, Kept;
    };
    for (const Row& r : {Row{false, false, false}, Row{true, false, true}, Row{false, true, true}}) {
        d->SetUpDownMovingX(12.5f);
        if (r.Preserve) d->State.Include(rvstPreserveSoftPageBreaks);
        if (r.CreatingInplace) d->State.Include(rvstCreatingInplace);
        d->ClearTemporal();
        EXPECT_EQ(d->UpDownMovingXSet(), r.Kept) << r.Preserve << r.CreatingInplace;
        d->State.Exclude(rvstPreserveSoftPageBreaks);
        d->State.Exclude(rvstCreatingInplace);
    }
}

TEST_F(EditDataTest, FinalizeAsksThePartlySelectedItemAndIsNotReentered) {
    TRVEditRVData* d = D();
    auto* item = new TFinalizingItem(d);
    item->StyleNo = 0;
    d->AddItem(u"abc", item);
    item->Data = d;
    item->Reenter = true;
    d->FPartialSelectedItem = item;
    d->FinalizeUndoGroup();
    EXPECT_EQ(item->Calls, 1);
    EXPECT_FALSE(d->State.Contains(rvstFinalizingUndo));
    // A step that allows finalizing asks the item; one that does not, does not.
    d->BeginUndoSequence(rvutInsert, true);
    EXPECT_EQ(item->Calls, 2);
    d->BeginUndoSequence(rvutInsert, false);
    EXPECT_EQ(item->Calls, 2);
    d->FPartialSelectedItem = nullptr;
}

TEST_F(EditDataTest, FinalizeFlagClearedWhenTheItemThrows) {
    class TThrowingItem : public TRVTextItemInfo {
    public:
        using TRVTextItemInfo::TRVTextItemInfo;
        void FinalizeUndoGroup() override { throw ERodoVudaError("boom"); }
    };
    TRVEditRVData* d = D();
    auto* item = new TThrowingItem(d);
    d->AddItem(u"abc", item);
    d->FPartialSelectedItem = item;
    EXPECT_THROW(d->FinalizeUndoGroup(), ERodoVudaError);
    EXPECT_FALSE(d->State.Contains(rvstFinalizingUndo));
    d->FPartialSelectedItem = nullptr;
}

TEST_F(EditDataTest, ReformatFormatsTheWholeDocumentOnlyWhenTheMinimumWidthMoved) {
    // A word wider than the control sets the document width in a paragraph that does not wrap
    // (in a wrapping one it is cut).
    Style->ParaStyles()->GetItem(0)->SetOptions(TRVParaOptions{rvpaoNoWrap});
    Build(std::string(60, 'w') + "/0/0 bbb/0/0");
    Format();
    TLoggingEditData* d = D();
    ASSERT_NEAR(d->CalculateMinDocWidthPlus(0, nullptr, nullptr), d->DocumentWidth, 0.001);
    // Full format asked for, minimum width unchanged: paragraphs only.
    d->Log.clear();
    d->Reformat_(true, 0, 0, 0, false);
    EXPECT_EQ(d->Log, std::vector<std::string>{"formatparas"});
    // The word grew: the whole document is formatted.
    d->SetItemText(0, std::u16string(70, u'w'));
    d->Log.clear();
    d->Reformat_(true, 0, 0, 0, false);
    ASSERT_FALSE(d->Log.empty());
    EXPECT_EQ(d->Log.front(), "format");
    // Not asked for: paragraphs only, whatever the width did.
    d->SetItemText(1, std::u16string(80, u'v'));
    d->Log.clear();
    d->Reformat_(false, 1, 1, 0, false);
    EXPECT_EQ(d->Log, std::vector<std::string>{"formatparas"});
}
