// Editing table cells through the editor control, as a user meets it: the cell editor opened over
// a cell (exactly over it), typing into it, leaving it with Tab and the arrows, undo that folds
// the typing into one document step and reopens the cell, nested tables, and the posted
// messages that close and move the editor (pumped explicitly).
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestTableGrid.h"
#include "editing/fmxRVLinear.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class CellEditing : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs (started once for the program, kept to its end); the editor
    // made before it is made again so that it registers its handlers.
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        auto* onChange = &E->OnChange;
        auto saved = *onChange;
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        E->OnChange = saved;
    }
    // "x", a table of nRows x nCols with one letter per cell, "y"; formatted and inserted.
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::string& Letters) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        Fill(t, Letters);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
        T = t;
        return t;
    }
    TRVTableInplaceEdit* Cell() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    // The edited cell as "row,col", "-" without an editor.
    std::string Edited() {
        TRVTableInplaceEdit* e = Cell();
        return e ? std::to_string(e->Row()) + "," + std::to_string(e->Col()) : "-";
    }
    void Key(Word AKey, fmx::TShiftState Shift = {}) {
        char16_t ch = 0;
        E->TopLevelEditor()->KeyDown(AKey, ch, Shift);
    }
    void Type(const std::u16string& Text) { E->TopLevelEditor()->InsertText(Text); }
    // The caret of the document holding the table: "item:offset".
    std::string DocCaret() {
        Integer sn, so, en, eo;
        D()->GetSelectionBoundsEx(sn, so, en, eo, true);
        return std::to_string(sn) + ":" + std::to_string(so);
    }

    TRVTableItemInfo* T = nullptr;
};

TEST_F(CellEditing, EditCellLaysTheEditorExactlyOverTheCellAndHoldsItsItems) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(1, 0);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Edited(), "1,0");
    EXPECT_EQ(E->TopLevelEditor(), e);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(editdatatest::Dump(e->EditRVData()), "c/0/0");
    // The cell answers with the editor's document while it is edited.
    TRVTableCellData* cell = t->Cells(1, 0);
    EXPECT_EQ(cell->ItemCount(), 0);
    EXPECT_EQ(cell->GetRVData(), e->RVData.get());
    TRVCoord l = 0, top = 0;
    t->GetItemCoords(l, top);
    EXPECT_FLOAT_EQ(e->Left(), l + cell->Left());
    EXPECT_FLOAT_EQ(e->Top(), top + cell->Top());
    EXPECT_FLOAT_EQ(e->Width(), cell->Width());
    EXPECT_FLOAT_EQ(e->Height(), cell->Height());
    EXPECT_EQ(t->ChosenCellRow, 1);
    EXPECT_EQ(t->ChosenCellCol, 0);
    // Closing hands the items back.
    t->DestroyInplace();
    EXPECT_EQ(E->InplaceEdit(), nullptr);
    EXPECT_EQ(Grid(t), "a b | c d");
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, OnCellEditingRefusesAndEndEditReportsTheCell) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    std::string log;
    t->OnCellEditing = [&](TRVTableItemInfo*, Integer Row, Integer Col, bool, bool& Allow) {
        log += "editing " + std::to_string(Row) + "," + std::to_string(Col) + ";";
        Allow = Row != 0;
    };
    t->OnCellEndEdit = [&](TRVTableItemInfo*, Integer Row, Integer Col, bool Clearing) {
        log += "end " + std::to_string(Row) + "," + std::to_string(Col) + (Clearing ? " clearing;" : ";");
    };
    t->EditCell(0, 1);
    EXPECT_EQ(Edited(), "-");
    t->EditCell(1, 1);
    EXPECT_EQ(Edited(), "1,1");
    // Unquestioning opens without asking.
    t->EditCell_(0, 0, true);
    EXPECT_EQ(Edited(), "0,0");
    t->DestroyInplace();
    EXPECT_EQ(log, "editing 0,1;editing 1,1;end 1,1;end 0,0;");
}

TEST_F(CellEditing, TypingLeavingAndUndoingInTheDocumentReopensTheCell) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 1);
    Type(u"1");
    Type(u"2");
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "12b/0/0");
    // The editor's own list holds the typing; the document has none yet.
    EXPECT_EQ(D()->UndoList->Count(), 0);
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a 12b | c d");
    // One document step holds the cell's groups.
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutModifyItem);
    E->Undo();
    // The cell reopens with the groups handed back; the editor undoes on the posted message.
    EXPECT_EQ(Edited(), "0,1");
    ASSERT_TRUE(PumpMessages());
    ASSERT_NE(Cell(), nullptr);
    // The last group is undone there; the next undo continues in the cell.
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "1b/0/0");
    EXPECT_EQ(D()->UndoList->Count(), 0);
    E->Undo();
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "b/0/0");
    // Redo goes through the editor's own redo list.
    E->Redo();
    E->Redo();
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "12b/0/0");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a 12b | c d");
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, PropertyThenTypingUndoInOrderAndEmptyEditorsLeaveNoGroups) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    Type(u"z");
    // A property change merges the typing first: typing, then the property.
    t->SetBorderWidth(3);
    ASSERT_EQ(D()->UndoList->Count(), 2);
    EXPECT_EQ(D()->UndoList->Groups(0)->UndoType, rvutModifyItem);
    EXPECT_EQ(D()->UndoList->Groups(1)->UndoType, rvutTable);
    t->DestroyInplace();
    EXPECT_EQ(D()->UndoList->Count(), 2);
    E->Undo();
    EXPECT_EQ(t->BorderWidth(), 0);
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    ASSERT_NE(Cell(), nullptr);
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "a/0/0");
    t->DestroyInplace();
    // An editor that recorded nothing leaves no group behind.
    const Integer groups = D()->UndoList->Count(), redo = D()->RedoList->Count();
    t->EditCell(1, 1);
    t->DestroyInplace();
    EXPECT_EQ(D()->UndoList->Count(), groups);
    EXPECT_EQ(D()->RedoList->Count(), redo);
}

TEST_F(CellEditing, UndoInACellWithoutItsOwnStepsUndoesTheDocument) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->SetBorderWidth(2);
    t->EditCell(0, 0);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_NE(e, nullptr);
    e->Undo();
    // The document's editor closes the cell editor first, on a posted message, then undoes.
    EXPECT_EQ(t->BorderWidth(), 2);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(t->BorderWidth(), 0);
    EXPECT_EQ(Edited(), "-");
}

TEST_F(CellEditing, TabMovesThroughCellsAndAppendsARowAtTheEnd) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    Key(fmx::vkTab);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "0,1");
    // Ctrl+Tab stays in the cell.
    Key(fmx::vkTab, fmx::TShiftState{fmx::ssCtrl});
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "0,1");
    t->EditCell(1, 1);
    Key(fmx::vkTab);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(t->RowCount(), 3);
    EXPECT_EQ(Edited(), "2,0");
    EXPECT_GRID_OK(t);
    // Shift+Tab in the first cell beeps and stays.
    t->EditCell(0, 0);
    const int beeps = Beeps;
    Key(fmx::vkTab, fmx::TShiftState{fmx::ssShift});
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "0,0");
    EXPECT_EQ(Beeps, beeps + 1);
    Key(fmx::vkTab, fmx::TShiftState{fmx::ssShift});
    t->DestroyInplace();
}

TEST_F(CellEditing, ArrowsLeaveTheTableBeforeAndAfterIt) {
    struct Case {
        Integer Row, Col;
        bool AtEnd;
        Word Key;
        const char* Edited;
        const char* Caret;
    };
    const Case cases[] = {
        {0, 0, false, fmx::vkLeft, "-", "1:0"},
        {0, 1, false, fmx::vkUp, "-", "1:0"},
        {1, 1, true, fmx::vkRight, "-", "1:1"},
        {1, 0, true, fmx::vkDown, "-", "1:1"},
        {1, 0, false, fmx::vkLeft, "0,1", ""},
        {0, 1, true, fmx::vkRight, "1,0", ""},
        {0, 0, true, fmx::vkDown, "1,0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col) + " key " + std::to_string(c.Key));
        D()->Clear();
        TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
        t->CreateInplace(-1, c.Row, c.Col, false, !c.AtEnd, c.AtEnd, false, false);
        ASSERT_NE(Cell(), nullptr);
        Key(c.Key);
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(Edited(), c.Edited);
        if (*c.Caret) EXPECT_EQ(DocCaret(), c.Caret);
        t->DestroyInplace();
    }
}

TEST_F(CellEditing, UpAndDownBetweenCellsKeepTheCaretsX) {
    TRVTableItemInfo* t = MakeTable(2, 1, "ab");
    t->State().Exclude(rvtsInserted);
    t->SetCellBestWidth(200, 0, 0);
    t->State().Include(rvtsInserted);
    D()->Clear();
    D()->AddNL(u"x", 0, 0);
    t = RVCreateTableItem(D(), 2, 1);
    t->Cells(0, 0)->Clear();
    t->Cells(0, 0)->AddNL(u"abcdefgh", 0, 0);
    t->Cells(1, 0)->Clear();
    t->Cells(1, 0)->AddNL(u"ABCDEFGH", 0, 0);
    D()->AddItem(u"", t);
    Format();
    t->State().Include(rvtsInserted);
    t->State().Include(rvtsEditMode);
    t->EditCell(0, 0);
    TRVEditRVData* ed = Cell()->EditRVData();
    ed->SetSelectionBounds(0, 5, 0, 5);  // after "abcd"
    Key(fmx::vkDown);
    ASSERT_TRUE(PumpMessages());
    ASSERT_EQ(Edited(), "1,0");
    Integer sn, so, en, eo;
    Cell()->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, true);
    EXPECT_EQ(so, 5);
    Key(fmx::vkUp);
    ASSERT_TRUE(PumpMessages());
    ASSERT_EQ(Edited(), "0,0");
    Cell()->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, true);
    EXPECT_EQ(so, 5);
    t->DestroyInplace();
}

TEST_F(CellEditing, MessagesToADestroyedEditorAreDropped) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_NE(e, nullptr);
    RVPostMessage(e, WM_RVINPLACEGETOUT, rvcdNext, 0, false);
    RVPostMessage(e, WM_RVINPLACECLOSE, 0, 0, false);
    RVPostMessage(e, WM_RVINPLACEUNDO, 0, 0, false);
    t->DestroyInplace();
    ASSERT_TRUE(PumpMessages());
    // Nothing moved to another cell, nothing undone.
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(Grid(t), "a b | c d");
}

TEST_F(CellEditing, UndoAndRedoInACellKeepAReadOnlyDocumentReadOnly) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->EditCell(0, 0);
    Type(u"q");
    t->DestroyInplace();
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    ASSERT_NE(Cell(), nullptr);
    EXPECT_FALSE(E->ReadOnly());
    E->SetReadOnly(true);
    EXPECT_TRUE(Cell()->ReadOnly());
    Cell()->Redo();
    EXPECT_TRUE(E->ReadOnly());
    EXPECT_EQ(editdatatest::Dump(Cell()->EditRVData()), "a/0/0");
    E->SetReadOnly(false);
    t->DestroyInplace();
}

TEST_F(CellEditing, EnterItemFromEachSide) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    EXPECT_TRUE(t->EnterItem(TRVEditRVData::rvedLeft, 0));
    EXPECT_EQ(Edited(), "0,0");
    EXPECT_TRUE(t->EnterItem(TRVEditRVData::rvedRight, 0));
    EXPECT_EQ(Edited(), "1,1");
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    EXPECT_TRUE(t->EnterItem(TRVEditRVData::rvedTop, f->ColStarts[1] + 1));
    EXPECT_EQ(Edited(), "0,1");
    EXPECT_TRUE(t->EnterItem(TRVEditRVData::rvedBottom, f->ColStarts[0] + 1));
    EXPECT_EQ(Edited(), "1,0");
    t->DestroyInplace();
    // Outside every column: nothing.
    EXPECT_FALSE(t->EnterItem(TRVEditRVData::rvedTop, f->FWidth + 50));
    EXPECT_EQ(Edited(), "-");
    // Refused by OnCellEditing: still entered.
    t->OnCellEditing = [](TRVTableItemInfo*, Integer, Integer, bool, bool& Allow) { Allow = false; };
    EXPECT_TRUE(t->EnterItem(TRVEditRVData::rvedLeft, 0));
    EXPECT_EQ(Edited(), "-");
}

TEST_F(CellEditing, MoveFocusOverCellsWithoutFocusableItems) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    TCustomRVData* top = nullptr;
    Integer topNo = -1;
    EXPECT_FALSE(t->MoveFocus(true, top, topNo));
    EXPECT_EQ(t->FFocusedCellRow, -1);
    EXPECT_FALSE(t->MoveFocus(false, top, topNo));
    EXPECT_EQ(t->FFocusedCellCol, -1);
}

TEST_F(CellEditing, ANestedTableOpensTheOuterEditorFirst) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* outer = RVCreateTableItem(D(), 1, 2);
    Fill(outer, "ab");
    TRVTableCellData* host = outer->Cells(0, 1);
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 1);
    Fill(inner, "pq");
    host->AddItem(u"", inner);
    D()->AddItem(u"", outer);
    Format();
    outer->State().Include(rvtsInserted);
    outer->State().Include(rvtsEditMode);
    inner->State().Include(rvtsInserted);
    inner->State().Include(rvtsEditMode);
    inner->EditCell(1, 0);
    ASSERT_EQ(Edited(), "0,1");
    TRVTableInplaceEdit* outerEditor = Cell();
    auto* innerEditor = dynamic_cast<TRVTableInplaceEdit*>(outerEditor->InplaceEdit());
    ASSERT_NE(innerEditor, nullptr);
    EXPECT_EQ(innerEditor->Table(), inner);
    EXPECT_EQ(innerEditor->Row(), 1);
    EXPECT_EQ(E->TopLevelEditor(), innerEditor);
    EXPECT_EQ(editdatatest::Dump(innerEditor->EditRVData()), "q/0/0");
    // Both editors are children of the document's control: the inner one lies over its cell
    // inside the outer editor.
    TRVCoord l = 0, top = 0;
    inner->GetItemCoords(l, top);
    EXPECT_FLOAT_EQ(innerEditor->Left(), outerEditor->Left() + l + inner->Cells(1, 0)->Left());
    EXPECT_FLOAT_EQ(innerEditor->Top(), outerEditor->Top() + top + inner->Cells(1, 0)->Top());
    E->TopLevelEditor()->InsertText(u"!");
    EXPECT_EQ(E->TopLevelEditor(), innerEditor);
    EXPECT_EQ(editdatatest::Dump(innerEditor->EditRVData()), "!q/0/0");
    outer->DestroyInplace();
    EXPECT_EQ(E->InplaceEdit(), nullptr);
    EXPECT_EQ(Grid(inner), "p | !q");
    EXPECT_GRID_OK(outer);
    EXPECT_GRID_OK(inner);
}

TEST_F(CellEditing, LinearPositionsCountThroughTheEditedCell) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    // The positions with no cell edited: after "b" of cell (0,1), and in "d".
    TRVTableCellData* b = t->Cells(0, 1);
    const Integer afterB = RVGetLinearPos(D(), b, 0, 2);
    ASSERT_GT(afterB, 0);
    t->EditCell(0, 1);
    TRVEditRVData* ed = Cell()->EditRVData();
    ed->SetSelectionBounds(0, 2, 0, 2);
    EXPECT_EQ(RVGetLinearCaretPos(E.get()), afterB);
    // Setting a position in another cell moves the editor there.
    const Integer inD = RVGetLinearPos(D(), t->Cells(1, 1), 0, 1);
    t->DestroyInplace();
    t->EditCell(0, 1);
    RVSetLinearCaretPos(E.get(), inD);
    EXPECT_EQ(Edited(), "1,1");
    EXPECT_EQ(RVGetLinearCaretPos(E.get()), inD);
    t->DestroyInplace();
}

TEST_F(CellEditing, AFormFeedTypedInACellMakesNoPageBreak) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->EditCell(0, 0);
    Type(u"1\f2");
    const std::string items = editdatatest::Dump(Cell()->EditRVData());
    EXPECT_EQ(items.find('P'), std::string::npos) << items;
    t->DestroyInplace();
    EXPECT_GRID_OK(t);
    for (Integer i = 0; i < t->Cells(0, 0)->ItemCount(); ++i) EXPECT_FALSE(t->Cells(0, 0)->GetItem(i)->PageBreakBefore());
}

TEST_F(CellEditing, AClickIntoAnotherCellClosesTheEditorAndADoubleClickDoesNothing) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    const Integer no = t->GetMyItemNo();
    const TRVCoord x = f->ColStarts[1] + 3, y = f->RowStarts[1] + 3;
    fmx::TShiftState dbl{fmx::ssLeft, fmx::ssDouble};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(dbl.ToMask()), x, y, no, D());
    EXPECT_EQ(Edited(), "0,0");
    fmx::TShiftState left{fmx::ssLeft};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
    t->MouseUp(fmx::mbLeft, 0, x, y, no, D());
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(t->ChosenCellRow, 1);
    EXPECT_EQ(t->ChosenCellCol, 1);
    EXPECT_EQ(Grid(t), "a b | c d");
}

TEST_F(CellEditing, ARuleDragClosesTheEditorAndReopensItWithItsSelection) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(1, 0);
    Type(u"xy");
    Cell()->EditRVData()->SetSelectionBounds(0, 2, 0, 3);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    const Integer no = t->GetMyItemNo();
    const TRVCoord x = f->ColStarts[1] - 1, y = f->RowStarts[1] + f->RowHeights[1] / 2;
    fmx::TShiftState left{fmx::ssLeft};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
    // Closed for the drag, the typing folded into the document.
    EXPECT_EQ(Edited(), "-");
    EXPECT_EQ(D()->UndoList->Count(), 1);
    t->MouseUp(fmx::mbLeft, 0, x + 15, y, no, D());
    ASSERT_EQ(Edited(), "1,0");
    Integer sn, so, en, eo;
    Cell()->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, false);
    EXPECT_EQ(std::to_string(sn) + ":" + std::to_string(so) + "-" + std::to_string(en) + ":" + std::to_string(eo),
        "0:2-0:3");
    // The resize is one more document step.
    EXPECT_EQ(D()->UndoList->Count(), 2);
    t->DestroyInplace();
}

}  // namespace
