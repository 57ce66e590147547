// Editing table cells through the editor control, as a user meets it: the cell editor opened over
// a cell (exactly over it), typing into it, leaving it with Tab and the arrows, undo that folds
// the typing into one document step and reopens the cell, nested tables, and the posted
// messages that close and move the editor (pumped explicitly).
#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestTableGrid.h"
#include "document/fmxRVItemControl.h"
#include "editing/fmxRVLinear.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/Capture.h"
#include "fmx/Controls.h"
#include "layout/fmxRVAnimate.h"
#include "spelling/SpellTestUtil.h"
#include "support/RVTestGraphicInterface.h"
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
    TRVTableItemInfo* ThreeLineCellTable(TRVCellVAlign Align);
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

TEST_F(CellEditing, AClickIntoAnotherCellOpensTheEditorThereAndADoubleClickDoesNothing) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 0);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    const Integer no = t->GetMyItemNo();
    // Near the right side of cell (1, 1): after its letter.
    const TRVCoord x = f->ColStarts[1] + f->ColWidths[1] - 2, y = f->RowStarts[1] + f->RowHeights[1] / 2;
    fmx::TShiftState dbl{fmx::ssLeft, fmx::ssDouble};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(dbl.ToMask()), x, y, no, D());
    EXPECT_EQ(Edited(), "0,0");
    fmx::TShiftState left{fmx::ssLeft};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
    ASSERT_EQ(Edited(), "1,1");
    TRVTableInplaceEdit* e = Cell();
    // The press went to the new editor, which holds the mouse until the release.
    EXPECT_TRUE(e->HasMouseCapture());
    EXPECT_EQ(t->ChosenCellRow, 1);
    EXPECT_EQ(t->ChosenCellCol, 1);
    e->MouseUp(fmx::mbLeft, {}, x - e->Cell()->Left(), y - e->Cell()->Top());
    EXPECT_FALSE(e->HasMouseCapture());
    Integer sn, so, en, eo;
    e->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, true);
    EXPECT_EQ(std::to_string(sn) + ":" + std::to_string(so), "0:2");
    Type(u"!");
    t->DestroyInplace();
    EXPECT_EQ(Grid(t), "a b | c d!");
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, ATouchOrAClickOutsideTheCellsOpensNoEditor) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    const Integer no = t->GetMyItemNo();
    const TRVCoord x = f->ColStarts[1] + f->ColWidths[1] / 2, y = f->RowStarts[0] + f->RowHeights[0] / 2;
    fmx::TShiftState touch{fmx::ssLeft, fmx::ssTouch};
    t->MouseDown(fmx::mbLeft, static_cast<Integer>(touch.ToMask()), x, y, no, D());
    t->MouseUp(fmx::mbLeft, 0, x, y, no, D());
    EXPECT_EQ(Edited(), "-");
    // A touch chooses the cell without starting a cell selection.
    EXPECT_EQ(t->ChosenCellRow, 0);
    EXPECT_EQ(t->ChosenCellCol, 1);
    EXPECT_FALSE(t->FMakingSelection);
    // A right click into a cell opens the editor too; a right click on the table's left edge
    // (no cell there) closes it again.
    fmx::TShiftState right{fmx::ssRight};
    t->MouseDown(fmx::mbRight, static_cast<Integer>(right.ToMask()), x, y, no, D());
    EXPECT_EQ(Edited(), "0,1");
    Cell()->MouseUp(fmx::mbRight, {}, 1, 1);
    t->MouseDown(fmx::mbRight, static_cast<Integer>(right.ToMask()), 0, y, no, D());
    t->MouseUp(fmx::mbRight, 0, 0, y, no, D());
    EXPECT_EQ(Edited(), "-");
    EXPECT_GRID_OK(t);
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

TEST_F(CellEditing, AControlFocusedByItselfMakesItsCellTheFocusedOne) {
    fmxRVItemControlInitialization();
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    auto* control = new fmx::TControl();  // owned by its item
    control->SetBounds(0, 0, 30, 12);
    TRVTableCellData* cell = t->Cells(1, 0);
    cell->AddControlEx(u"ctl", control, 0, rvvaBaseline);
    Format();
    TCustomRVData* top = nullptr;
    Integer topNo = -1;
    fmx::TControl stranger;
    EXPECT_FALSE(t->AdjustFocusToControl(&stranger, top, topNo));
    EXPECT_EQ(t->FFocusedCellRow, -1);
    ASSERT_TRUE(t->AdjustFocusToControl(control, top, topNo));
    EXPECT_EQ(t->FFocusedCellRow, 1);
    EXPECT_EQ(t->FFocusedCellCol, 0);
    EXPECT_EQ(cell->FocusedItemNo, 1);
    EXPECT_EQ(top, cell);
    EXPECT_EQ(topNo, 1);
    // Moving on from there finds nothing more forward, and the control again backward.
    EXPECT_FALSE(t->MoveFocus(true, top, topNo));
}

TEST_F(CellEditing, TheOpenEditorFollowsPaddingAlignmentAndColourChanges) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(0, 1);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_TRUE(e);
    t->SetCellPadding(10);
    const TRVPixelLength pad = Style->GetAsStandardPixels(10);
    EXPECT_EQ(e->LeftMargin(), pad);
    EXPECT_EQ(e->TopMargin(), pad);
    // Laid out again by the change, the editor lies over the cell with its new size.
    ASSERT_EQ(Cell(), e);
    TRVTableCellData* cell = e->Cell();
    EXPECT_FLOAT_EQ(e->Width(), cell->Width());
    EXPECT_FLOAT_EQ(e->Height(), cell->Height());
    // The table's colour shows through a cell without its own.
    t->SetColor(rvtcColor, 0xFF336699u);
    EXPECT_EQ(e->Color(), 0xFF336699u);
    EXPECT_FALSE(e->Transparent());
    // Completely selected with an opaque selection colour, the editor shows that colour and
    // takes the cell's new one back when deselected.
    Style->SetSelOpacity(100000);
    e->SelectCompletely(true);
    EXPECT_EQ(e->Color(), Style->SelColor());
    t->SetColor(rvtcColor, 0xFF112233u);
    EXPECT_EQ(e->Color(), Style->SelColor());
    e->SelectCompletely(false);
    EXPECT_EQ(e->Color(), 0xFF112233u);
    // The edited cell's own colour reaches the editor; another cell's does not.
    t->SetCellColor(0xFF445566u, 0, 1);
    EXPECT_EQ(e->Color(), 0xFF445566u);
    t->SetCellColor(0xFF778899u, 1, 1);
    EXPECT_EQ(e->Color(), 0xFF445566u);
    // Rotated cells take their vertical alignment into the editor.
    t->Cells(0, 1)->SetRotation(rvrot90);
    t->SetCellVAlign(rvcBottom, 0, 1);
    EXPECT_EQ(e->InplaceRVData()->VAlignment, rvveraBottom);
    t->DestroyInplace();
    EXPECT_GRID_OK(t);
}

// Paints the whole document of E on one canvas (the cell editor's document drawn by its table)
// and answers the recorded drawing calls.
std::string PaintedCalls(TRodoVudaEdit& Ed, TRVTestGraphicInterface& GI) {
    fmx::TBitmap bmp(400, 300);
    std::unique_ptr<TRVFMXCanvas> rv = GI.InitDrawing(bmp.Canvas(), false);
    GI.ClearLog();
    TRVEditRVData* d = Ed.EditRVData();
    d->PaintTo(rv.get(), fmx::TRectF{0, 0, 400, 300}, false, false, true, false, true, 0, 0, 0,
        d->DrawItems->Count() - 1, nullptr, nullptr, false, false);
    GI.DoneDrawing(rv, false);
    // Canvas states are numbered as they are saved, and the cell editor's text goes through the
    // glyph-position call (as on the document's canvas): compared are the calls and their places.
    std::string out;
    for (std::string line : GI.Log) {
        if (line.rfind("SaveCanvasState", 0) == 0 || line.rfind("RestoreCanvasState", 0) == 0)
            line = line.substr(0, line.find(' '));
        if (line.rfind("TextOutWithDX ", 0) == 0) line = "TextOut " + line.substr(14);
        if (line.rfind("TextOut ", 0) == 0) {
            const size_t q = line.find('"', line.find('"') + 1);
            line = line.substr(0, q + 1);
        }
        out += line + "\n";
    }
    return out;
}

TEST_F(CellEditing, TheEditedCellIsPaintedWhereItsContentStood) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->SetCellPadding(6);
    Format();
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_TRUE(gi);
    const std::string closed = PaintedCalls(*E, *gi);
    ASSERT_NE(closed.find("\"c\""), std::string::npos) << closed;
    t->EditCell(1, 0);
    ASSERT_EQ(Edited(), "1,0");
    EXPECT_EQ(t->Cells(1, 0)->ItemCount(), 0);
    // The same calls, the letter of the edited cell at the same place.
    EXPECT_EQ(PaintedCalls(*E, *gi), closed);
    EXPECT_FALSE(Cell()->InplaceRVData()->DrawOnParentMode);
    // Completely selected with a translucent selection colour: the same, plus the overlay over
    // the cell.
    Style->SetSelOpacity(40000);
    Cell()->SelectCompletely(true);
    const std::string selected = PaintedCalls(*E, *gi);
    const std::string overlay = "FillRectAlpha ";
    const size_t at = selected.find(overlay);
    ASSERT_NE(at, std::string::npos) << selected;
    EXPECT_NE(selected.find("opacity=" + std::to_string(RVOpacityToAlpha(40000)), at), std::string::npos);
    Cell()->SelectCompletely(false);
    EXPECT_EQ(PaintedCalls(*E, *gi), closed);
    t->DestroyInplace();
}

// The centres of a document's draw items in the root document's coordinates, through the
// rotations of the document and of the documents it lies in: "x,y" each, rounded.
std::vector<std::string> DrawItemCentres(TCustomRVFormattedData* Doc) {
    std::vector<std::string> out;
    for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) {
        TRVDrawLineInfo* d = Doc->DrawItems->Get(i);
        TRVCoord x = d->Left + d->Width / 2, y = Doc->GetTransformedDItemTop(i) + d->Height / 2;
        Doc->RotateCoordsFromDocToScreen(x, y, rvtrbAbsRoot);
        out.push_back(std::to_string(static_cast<int>(std::lround(x))) + "," +
                      std::to_string(static_cast<int>(std::lround(y))));
    }
    return out;
}

// A rotated cell is edited as it is shown: the editor's document takes the cell's rotation,
// line order and fonts, is laid out along the cell's rotated axis and painted where the cell's
// lines stood; its words lie where the cell's lay, and a click on a word puts the caret there.
TEST_F(CellEditing, ARotatedCellIsEditedAsItIsShown) {
    struct Case {
        TRVDocRotation Rotation;
        TRVTableCellOptions Options;
    };
    const std::vector<Case> cases{{rvrotNone, {}}, {rvrot90, {}}, {rvrot270, {}}, {rvrot90, {rvtcoReverseLineOrder}},
        {rvrot270, {rvtcoReverseLineOrder, rvtcoUseVerticalFonts}}};
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_TRUE(gi);
    for (const Case& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.Rotation) + " options " +
                     std::to_string(static_cast<int>(c.Options.ToMask())));
        if (T) T->DestroyInplace();
        E->Clear();
        TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
        // Unequal paddings: the editor's margins are them exchanged.
        t->SetCellHPadding(4);
        t->SetCellVPadding(7);
        TRVTableCellData* cell = t->Cells(0, 1);
        cell->Clear();
        cell->AddNL(u"one two three", 0, 0);
        cell->SetRotation(c.Rotation);
        cell->SetCellOptions(c.Options);
        cell->SetBestHeight(80);
        Format();
        // A rotated cell's text is laid out in lines along the cell's height.
        const Integer n = cell->DrawItems->Count();
        ASSERT_EQ(n, c.Rotation == rvrotNone ? 1 : 2);
        const std::string closed = PaintedCalls(*E, *gi);
        const std::vector<std::string> words = DrawItemCentres(cell);
        struct Line {
            Integer Offs, TextLength;
        };
        std::vector<Line> lines;
        for (Integer i = 0; i < n; ++i) lines.push_back({cell->DrawItems->Get(i)->Offs, cell->DrawItems->Get(i)->TextLength});
        t->EditCell(0, 1);
        TRVTableInplaceEdit* e = Cell();
        ASSERT_TRUE(e);
        TRVTableInplaceRVData* ed = e->InplaceRVData();
        EXPECT_EQ(ed->GetRotation(), c.Rotation);
        EXPECT_EQ(ed->IsLineOrderReversed(), c.Options.Contains(rvtcoReverseLineOrder));
        EXPECT_EQ(ed->UseVerticalFonts(), c.Options.Contains(rvtcoUseVerticalFonts));
        EXPECT_EQ(ed->GetSoftPageBreaks(), cell->GetSoftPageBreaks());
        // Laid out along the cell's height, as the cell's own lines were.
        ASSERT_EQ(ed->DrawItems->Count(), n);
        for (Integer i = 0; i < n; ++i) {
            EXPECT_EQ(ed->DrawItems->Get(i)->Offs, lines[i].Offs);
            EXPECT_EQ(ed->DrawItems->Get(i)->TextLength, lines[i].TextLength);
        }
        EXPECT_EQ(PaintedCalls(*E, *gi), closed);
        EXPECT_EQ(DrawItemCentres(ed), words);
        // Clicks on the first and the last word, the editor opened again by each.
        const Integer no = t->GetMyItemNo();
        TRVCoord tl = 0, tt = 0;
        t->GetItemCoords(tl, tt);
        for (Integer w : {Integer(0), n - 1}) {
            SCOPED_TRACE("word " + std::to_string(w));
            t->EditCell(1, 0);
            const size_t comma = words[w].find(',');
            const TRVCoord x = std::stof(words[w].substr(0, comma)) - tl, y = std::stof(words[w].substr(comma + 1)) - tt;
            fmx::TShiftState left{fmx::ssLeft};
            t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
            ASSERT_EQ(Edited(), "0,1");
            Cell()->MouseUp(fmx::mbLeft, {}, x - cell->Left(), y - cell->Top());
            Integer sn, so, en, eo;
            Cell()->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, true);
            EXPECT_EQ(sn, 0);
            EXPECT_GE(so, lines[w].Offs);
            EXPECT_LE(so, lines[w].Offs + lines[w].TextLength);
        }
        T->DestroyInplace();
        EXPECT_GRID_OK(t);
    }
}

// The editor answers for reader settings and document parameters with the document's control,
// has no document property of its own and loads no layout; its content fills it.
TEST_F(CellEditing, TheEditorAnswersWithTheDocumentsControl) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(1, 1);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->RTFReadProperties(), E->RTFReadProperties());
    EXPECT_FALSE(e->DocParametersAssigned());
    E->DocParameters();
    ASSERT_TRUE(E->DocParametersAssigned());
    EXPECT_TRUE(e->DocParametersAssigned());
    EXPECT_EQ(e->Document(), nullptr);
    EXPECT_FALSE(e->InplaceRVData()->CanLoadLayout());
    ASSERT_TRUE(e->Content());
    e->Content()->SetBounds(3, 4, 5, 6);
    e->ForceRealignContent();
    fmx::TControl* content = e->Content();
    EXPECT_EQ(std::vector<float>({content->Left(), content->Top(), content->Width(), content->Height()}),
        std::vector<float>({0, 0, e->Width(), e->Height()}));
    t->DestroyInplace();
}

// A cell editor that counts its repaints.
class TRepaintCountingInplaceEdit : public TRVTableInplaceEdit {
public:
    void RepaintControl(bool OnlyInvalidate) override {
        ++Repaints;
        TRVTableInplaceEdit::RepaintControl(OnlyInvalidate);
    }
    int Repaints = 0;
};

// Refreshed with its parent (after a scroll, for one), the editor repaints only over a cell
// whose background lets the parent show through.
TEST_F(CellEditing, TheEditorRepaintsWithItsParentOnlyOverATransparentCell) {
    const TRVTableInplaceEditFactory saved = RVTableInplaceEditFactory;
    RVTableInplaceEditFactory = []() -> TRVTableInplaceEdit* { return new TRepaintCountingInplaceEdit(); };
    struct TRestoreFactory {
        TRVTableInplaceEditFactory F;
        ~TRestoreFactory() { RVTableInplaceEditFactory = F; }
    } restore{saved};
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    struct Case {
        const char* Name;
        std::function<void()> Paint;
        bool Transparent;
    };
    const std::vector<Case> cases{
        {"no colours (a new table is white)", [&] { t->SetColor(rvtcColor, 0); }, true},
        {"a translucent cell colour", [&] { t->SetCellColor(0xFF445566u, 0, 1), t->SetCellOpacity(50000, 0, 1); },
            true},
        {"an opaque cell colour", [&] { t->SetCellOpacity(100000, 0, 1); }, false},
        {"the cell's colour gone, the table's opaque", [&] { t->SetCellColor(0, 0, 1), t->SetColor(rvtcColor, 0xFF112233u); },
            false},
    };
    t->EditCell(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Paint();
        auto* e = dynamic_cast<TRepaintCountingInplaceEdit*>(Cell());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->IsTransparent(), c.Transparent);
        const int before = e->Repaints;
        E->RefreshWithInplace(false);
        EXPECT_EQ(e->Repaints - before, c.Transparent ? 1 : 0);
    }
    t->DestroyInplace();
}

// An editor control that keeps the rectangles it is asked to paint again.
class TRepaintRectRecordingEdit : public editortest::TTestRodoVudaEdit {
public:
    void RepaintRect(const fmx::TRectF& R) override {
        Rects.push_back(R);
        editortest::TTestRodoVudaEdit::RepaintRect(R);
    }
    std::vector<fmx::TRectF> Rects;
};

// A cell editor that counts its full repaints.
class TFullRepaintCountingInplaceEdit : public TRVTableInplaceEdit {
public:
    void Repaint() override {
        ++Repaints;
        TRVTableInplaceEdit::Repaint();
    }
    int Repaints = 0;
};

// An animator of the document that counts the resets of its background.
class TBackgroundResetCounter : public TRVAnimator {
public:
    using TRVAnimator::TRVAnimator;
    RV_ANIMATOR_CLASS(TBackgroundResetCounter)
    Integer GetFrameCount() override { return 1; }
    void Reset() override {}
    void ChangeFrame() override {}
    void Draw(TRVCoord, TRVCoord, TRVFMXCanvas*, bool, bool) override {}
    void DrawForExport(fmx::TCanvas*) override {}
    void ResetBackground() override { ++Resets; }
    int Resets = 0;
};

// Opening the editor paints again, in the document's control, the area the editor now covers,
// and the editor lays its content out to its own size and paints itself.
TEST_F(CellEditing, OpeningTheEditorPaintsTheAreaItCoversAgain) {
    const TRVTableInplaceEditFactory saved = RVTableInplaceEditFactory;
    RVTableInplaceEditFactory = []() -> TRVTableInplaceEdit* { return new TFullRepaintCountingInplaceEdit(); };
    struct TRestoreFactory {
        TRVTableInplaceEditFactory F;
        ~TRestoreFactory() { RVTableInplaceEditFactory = F; }
    } restore{saved};
    auto onChange = E->OnChange;
    auto recording = std::make_unique<TRepaintRectRecordingEdit>();
    TRepaintRectRecordingEdit* host = recording.get();
    E = std::move(recording);
    E->SetBounds(0, 0, 400, 300);
    E->SetStyle(Style.get());
    E->SetTempCanvas(Screen.Canvas());
    E->OnChange = onChange;
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    for (const auto& [row, col] : std::vector<std::pair<Integer, Integer>>{{0, 0}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
        host->Rects.clear();
        t->EditCell(row, col);
        auto* e = dynamic_cast<TFullRepaintCountingInplaceEdit*>(Cell());
        ASSERT_TRUE(e);
        // The editor lies in the document area of the document's control, which scrolls with
        // the document; the control repaints the part of its client area the editor covers.
        ASSERT_EQ(e->Parent(), host->DocumentArea());
        ASSERT_FALSE(host->Rects.empty());
        const fmx::TRectF& r = host->Rects.back();
        EXPECT_EQ(std::vector<float>({r.Left, r.Top, r.Right, r.Bottom}),
            std::vector<float>({e->Left(), e->Top(), e->Left() + e->Width(), e->Top() + e->Height()}));
        EXPECT_GE(e->Repaints, 1);
        // The content stands at the editor's corner and holds the document area.
        ASSERT_TRUE(e->Content());
        EXPECT_EQ(e->Content()->Left(), 0.f);
        EXPECT_EQ(e->Content()->Top(), 0.f);
        EXPECT_GE(e->ContentBounds().Width(), e->DocumentArea()->Width());
        EXPECT_GE(e->ContentBounds().Height(), e->DocumentArea()->Height());
    }
    t->DestroyInplace();
}

// The editor reacts to its background when it opens (the animated backgrounds of the document
// start again) and whenever its background picture or placement changes while it is open: it
// paints again when its options ask changes to repaint.
TEST_F(CellEditing, TheOpenEditorReactsToItsBackgroundChanging) {
    const TRVTableInplaceEditFactory saved = RVTableInplaceEditFactory;
    RVTableInplaceEditFactory = []() -> TRVTableInplaceEdit* { return new TFullRepaintCountingInplaceEdit(); };
    struct TRestoreFactory {
        TRVTableInplaceEditFactory F;
        ~TRestoreFactory() { RVTableInplaceEditFactory = F; }
    } restore{saved};
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    auto counter = std::make_unique<TBackgroundResetCounter>(D(), nullptr);
    TRVAnimator* inserted = counter.get();
    D()->InsertAnimator(inserted);
    ASSERT_EQ(inserted, counter.get());
    struct Case {
        const char* Name;
        bool FormatInvalidate;
    };
    for (const Case& c : {Case{"changes repaint", true}, Case{"changes do not repaint", false}}) {
        SCOPED_TRACE(c.Name);
        TRVOptions o = E->Options();
        if (c.FormatInvalidate)
            o.Include(rvoFormatInvalidate);
        else
            o.Exclude(rvoFormatInvalidate);
        E->SetOptions(o);
        const int resetsBefore = counter->Resets;
        t->EditCell(0, 1);
        auto* e = dynamic_cast<TFullRepaintCountingInplaceEdit*>(Cell());
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Options().Contains(rvoFormatInvalidate), c.FormatInvalidate);
        EXPECT_GT(counter->Resets, resetsBefore);
        const int repaints = e->Repaints;
        const int resets = counter->Resets;
        const fmx::TBitmap picture(4, 4);
        e->SetBackgroundBitmap(&picture);
        EXPECT_EQ(e->Repaints - repaints, c.FormatInvalidate ? 1 : 0);
        EXPECT_EQ(counter->Resets - resets, 1);
        t->DestroyInplace();
    }
}

// The same with real fonts on an image: a table with the editor open on one cell, painted as
// one picture, is the picture of the table without it (written to build/tables/ for a look).
TEST(CellEditorRendered, TheOpenEditorShowsTheCellExactlyAsItWas) {
    static const bool queue = (fmxRVMessagesInitialization(), true);
    (void)queue;
    auto style = std::make_unique<TRVStyle>();
    while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
    style->TextStyles()->GetItem(1)->SetColor(0xFFB00000u);
    QImage image(260, 120, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    TRodoVudaEdit ed;
    ed.SetBounds(0, 0, 260, 120);
    ed.SetStyle(style.get());
    ed.SetTempCanvas(&canvas);
    TRVEditRVData* d = ed.EditRVData();
    d->AddNL(u"Before the table", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(d, 2, 2);
    const char16_t* texts[4] = {u"Name", u"Value", u"Width", u"12 pt"};
    for (Integer i = 0; i < 4; ++i) {
        TRVTableCellData* cell = t->Cells(i / 2, i % 2);
        cell->Clear();
        cell->AddNL(texts[i], i == 3 ? 1 : 0, 0);
    }
    t->SetCellPadding(5);
    t->SetBorderWidth(2);
    t->SetCellBorderWidth(1);
    t->SetCellColor(0xFFE8F0FFu, 1, 1);
    d->AddItem(u"", t);
    d->AddNL(u"After it", 0, 0);
    ed.Format();
    TRVGraphicInterface* gi = style->GraphicInterface();
    auto paint = [&]() {
        image.fill(Qt::white);
        std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, false);
        d->PaintTo(rv.get(), fmx::TRectF{0, 0, 260, 120}, false, false, true, false, true, 0, 0, 0,
            d->DrawItems->Count() - 1, nullptr, nullptr, false, false);
        gi->DoneDrawing(rv, false);
        return image.copy();
    };
    const QImage closed = paint();
    t->EditCell(1, 1);
    auto* e = dynamic_cast<TRVTableInplaceEdit*>(ed.InplaceEdit());
    ASSERT_TRUE(e);
    const QImage open = paint();
    const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/tables");
    QDir().mkpath(dir);
    open.save(dir + "/cell_editor_open.png");
    // Not a pixel off: the images are the same.
    int differing = 0;
    for (int y = 0; y < closed.height(); ++y)
        for (int x = 0; x < closed.width(); ++x)
            if (closed.pixel(x, y) != open.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
    // The editor control lies over the cell: its bounds are the cell's place in the document,
    // its corner on the nearest whole pixel.
    TRVCoord l = 0, top = 0;
    t->GetItemCoords(l, top);
    TRVTableCellData* cell = t->Cells(1, 1);
    EXPECT_EQ(e->Left(), std::round(l + cell->Left()));
    EXPECT_EQ(e->Top(), std::round(top + cell->Top()));
    EXPECT_FLOAT_EQ(e->Width(), cell->Width());
    // The coloured cell is painted under the editor's text.
    const QRgb under = open.pixel(static_cast<int>(e->Left() + 2), static_cast<int>(e->Top() + 2));
    EXPECT_EQ(qRed(under), 0xE8);
    EXPECT_EQ(qBlue(under), 0xFF);
    t->DestroyInplace();
}

// With real fonts, a rotated cell (its text in two lines along the cell's height) looks the same
// with its editor open as closed (written to build/tables/ for a look).
TEST(CellEditorRendered, AnOpenEditorOverARotatedCellShowsItAsItWas) {
    static const bool queue = (fmxRVMessagesInitialization(), true);
    (void)queue;
    for (TRVDocRotation rotation : {rvrot90, rvrot270}) {
        SCOPED_TRACE("rotation " + std::to_string(rotation));
        auto style = std::make_unique<TRVStyle>();
        while (style->TextStyles()->Count() < 2) style->TextStyles()->Add();
        while (style->ParaStyles()->Count() < 2) style->ParaStyles()->Add();
        QImage image(260, 160, QImage::Format_ARGB32_Premultiplied);
        fmx::TCanvas canvas(&image, fmx::ckImage);
        TRodoVudaEdit ed;
        ed.SetBounds(0, 0, 260, 160);
        ed.SetStyle(style.get());
        ed.SetTempCanvas(&canvas);
        TRVEditRVData* d = ed.EditRVData();
        d->AddNL(u"Before the table", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(d, 1, 2);
        t->Cells(0, 0)->Clear();
        t->Cells(0, 0)->AddNL(u"Name", 0, 0);
        TRVTableCellData* cell = t->Cells(0, 1);
        cell->Clear();
        cell->AddNL(u"Turned words here", 0, 0);
        cell->SetRotation(rotation);
        cell->SetBestHeight(90);
        t->SetCellHPadding(3);
        t->SetCellVPadding(6);
        d->AddItem(u"", t);
        ed.Format();
        ASSERT_GE(cell->DrawItems->Count(), 2);
        TRVGraphicInterface* gi = style->GraphicInterface();
        auto paint = [&]() {
            image.fill(Qt::white);
            std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(&canvas, false);
            d->PaintTo(rv.get(), fmx::TRectF{0, 0, 260, 160}, false, false, true, false, true, 0, 0, 0,
                d->DrawItems->Count() - 1, nullptr, nullptr, false, false);
            gi->DoneDrawing(rv, false);
            return image.copy();
        };
        const QImage closed = paint();
        t->EditCell(0, 1);
        ASSERT_TRUE(dynamic_cast<TRVTableInplaceEdit*>(ed.InplaceEdit()));
        const QImage open = paint();
        const QString dir = QStringLiteral(RV_TEST_DATA_DIR "/../../build/tables");
        QDir().mkpath(dir);
        open.save(dir + QStringLiteral("/cell_editor_rotated_%1.png").arg(rotation == rvrot90 ? 90 : 270));
        int differing = 0, inked = 0;
        for (int y = 0; y < closed.height(); ++y)
            for (int x = 0; x < closed.width(); ++x) {
                if (closed.pixel(x, y) != open.pixel(x, y)) ++differing;
                if (qGray(open.pixel(x, y)) < 128) ++inked;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(inked, 0);
        t->DestroyInplace();
    }
}

TEST_F(CellEditing, DeletingRowsAndColumnsGoesOnEditingWhereTheCellWent) {
    TRVTableItemInfo* t = MakeTable(4, 2, "abcdefgh");
    t->EditCell(3, 0);
    t->DeleteRows(1, 1, true, true);
    EXPECT_EQ(Grid(t), "a b | e f | g h");
    EXPECT_EQ(Edited(), "2,0");
    // Inside the deleted rows: the first row after them.
    t->DeleteRows(1, 2, true, true);
    EXPECT_EQ(Edited(), "0,0");
    EXPECT_EQ(Grid(t), "a b");
    // Without an edited cell: the first cell after the deleted columns; without EditCellAfter the
    // editor stays closed.
    t->InsertCols(2, 1, 1, false);
    t->DestroyInplace();
    t->DeleteCols(0, 1, true, true);
    EXPECT_EQ(Edited(), "0,0");
    t->DestroyInplace();
    t->DeleteCols(0, 1, true, false);
    EXPECT_EQ(Edited(), "-");
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, UnmergingReopensTheEditorWhereItWasWithItsSelection) {
    TRVTableItemInfo* t = MakeTable(2, 3, "abcdef");
    t->MergeCells(0, 0, 2, 1, true, false);
    t->EditCell(0, 0);
    Type(u"xyz");
    Cell()->EditRVData()->SetSelectionBounds(0, 2, 0, 3);
    t->UnmergeCells(0, 0, 2, 1, false, true);
    ASSERT_EQ(Edited(), "0,0");
    Integer sn, so, en, eo;
    Cell()->EditRVData()->GetSelectionBoundsEx(sn, so, en, eo, false);
    EXPECT_EQ(std::to_string(sn) + ":" + std::to_string(so) + "-" + std::to_string(en) + ":" + std::to_string(eo),
        "0:2-0:3");
    EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 1);
    ASSERT_TRUE(t->Cells(0, 1));
    // The merging, the typing and the unmerging are three document steps.
    t->DestroyInplace();
    EXPECT_EQ(D()->UndoList->Count(), 3);
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, ShiftArrowsInTheDocumentMoveTheCornerOfAPartlySelectedTable) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    t->Select(1, 1, 0, 0);
    ASSERT_EQ(D()->PartialSelectedItem(), t);
    auto corner = [t] {
        Integer r1, c1, cs, rs;
        if (!t->GetNormalizedSelectionBounds(true, r1, c1, cs, rs)) return std::string("none");
        return std::to_string(r1) + "," + std::to_string(c1) + " " + std::to_string(rs) + "x" + std::to_string(cs);
    };
    const fmx::TShiftState shift{fmx::ssShift};
    char16_t ch = 0;
    Word key = fmx::vkRight;
    E->KeyDown(key, ch, shift);
    EXPECT_EQ(corner(), "1,1 1x2");
    // At the right edge the key changes nothing.
    key = fmx::vkRight;
    E->KeyDown(key, ch, shift);
    EXPECT_EQ(corner(), "1,1 1x2");
    key = fmx::vkUp;
    E->KeyDown(key, ch, shift);
    EXPECT_EQ(corner(), "0,1 2x2");
    key = fmx::vkLeft;
    E->KeyDown(key, ch, shift);
    key = fmx::vkLeft;
    E->KeyDown(key, ch, shift);
    EXPECT_EQ(corner(), "0,0 2x2");
    EXPECT_GRID_OK(t);
}

TEST_F(CellEditing, ShiftLeftAtTheFirstColumnReopensTheCellEditor) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->EditCell(1, 0);
    Cell()->EditRVData()->SetSelectionBounds(0, 1, 0, 1);
    // Shift+Left at the start of the cell leaves it while selecting; nothing lies left of it.
    Key(fmx::vkLeft, fmx::TShiftState{fmx::ssShift});
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "1,0");
    // Shift+Right from the first cell of a row selects two cells; Shift+Left takes them back to
    // one and the editor opens again.
    Cell()->EditRVData()->SetSelectionBounds(0, 2, 0, 2);
    Key(fmx::vkRight, fmx::TShiftState{fmx::ssShift});
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "-");
    EXPECT_TRUE(t->IsCellSelected(1, 1));
    char16_t ch = 0;
    Word key = fmx::vkLeft;
    E->KeyDown(key, ch, fmx::TShiftState{fmx::ssShift});
    EXPECT_EQ(Edited(), "1,0");
    t->DestroyInplace();
}

TEST_F(CellEditing, LiveSpellingWalksThroughTheCellsAroundTheEditedOne) {
    spelltest::TThreadClassScope threadClass;
    spelltest::TMisspelt words{{u"helo", u"wrld", u"tpyo"}};
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(D(), 2, 2);
    const char16_t* texts[4] = {u"helo there", u"fine", u"ok tpyo", u"wrld"};
    for (Integer i = 0; i < 4; ++i) {
        TRVTableCellData* cell = t->Cells(i / 2, i % 2);
        cell->Clear();
        cell->AddNL(texts[i], 0, 0);
    }
    D()->AddItem(u"", t);
    D()->AddNL(u"y", 0, 0);
    Format();
    t->State().Include(rvtsInserted);
    t->State().Include(rvtsEditMode);
    E->RootEvents()->OnSpellingCheck = words.Handler();
    t->EditCell(0, 1);
    ASSERT_EQ(Edited(), "0,1");
    E->StartLiveSpelling();
    // The cells before and after the edited one are walked and marked.
    EXPECT_EQ(spelltest::WaitMarks(t->Cells(0, 0), "0:helo"), "0:helo");
    EXPECT_EQ(spelltest::WaitMarks(t->Cells(1, 0), "0:tpyo"), "0:tpyo");
    EXPECT_EQ(spelltest::WaitMarks(t->Cells(1, 1), "0:wrld"), "0:wrld");
    ASSERT_TRUE(spelltest::WaitChecked(E.get()));
    t->DestroyInplace();
    EXPECT_EQ(spelltest::Marks(t->Cells(0, 0)), "0:helo");
    EXPECT_EQ(spelltest::Marks(t->Cells(0, 1)), "");
    E->ClearLiveSpellingResults();
}

// The edited cell's words are checked too: its items are in the cell editor's document, where
// the walk reads them, and the marks stay with the items when they go back into the cell.
TEST_F(CellEditing, LiveSpellingChecksTheEditedCellsWordsInItsEditor) {
    spelltest::TThreadClassScope threadClass;
    spelltest::TMisspelt words{{u"helo", u"wrld"}};
    TRVTableItemInfo* t = MakeTable(1, 3, "abc");
    const char16_t* texts[3] = {u"fine", u"helo there", u"wrld"};
    for (Integer c = 0; c < 3; ++c) {
        TRVTableCellData* cell = t->Cells(0, c);
        cell->Clear();
        cell->AddNL(texts[c], 0, 0);
    }
    Format();
    E->RootEvents()->OnSpellingCheck = words.Handler();
    t->EditCell(0, 1);
    ASSERT_EQ(Edited(), "0,1");
    E->StartLiveSpelling();
    EXPECT_EQ(spelltest::WaitMarks(Cell()->EditRVData(), "0:helo"), "0:helo");
    EXPECT_EQ(spelltest::WaitMarks(t->Cells(0, 2), "0:wrld"), "0:wrld");
    ASSERT_TRUE(spelltest::WaitChecked(E.get()));
    t->DestroyInplace();
    EXPECT_EQ(spelltest::Marks(t->Cells(0, 1)), "0:helo");
    E->ClearLiveSpellingResults();
}

// Painting itself, the editor takes the cell's background properties (its own while the cell is
// shown completely selected) and leaves the canvas as it found it.
TEST_F(CellEditing, TheEditorPaintsWithTheCellsBackground) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->Cells(0, 1)->SetBackgroundStyle(rvbsTiled);
    ASSERT_TRUE(t->Cells(0, 1)->BackgroundProperties());
    t->EditCell(0, 1);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_TRUE(e);
    TRVTableInplaceRVData* d = e->InplaceRVData();
    EXPECT_EQ(d->GetBackground(), t->Cells(0, 1)->BackgroundProperties());
    e->SelectCompletely(true);
    EXPECT_EQ(d->GetBackground(), e->BackgroundProperties());
    e->SelectCompletely(false);
    t->EditCell(1, 0);
    ASSERT_TRUE(Cell());
    EXPECT_EQ(Cell()->InplaceRVData()->GetBackground(), Cell()->BackgroundProperties());
    // The editor's own painting: its text, and no transformation left on the canvas.
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_TRUE(gi);
    fmx::TBitmap bmp(100, 60);
    std::unique_ptr<TRVFMXCanvas> rv = gi->InitDrawing(bmp.Canvas(), false);
    gi->ClearLog();
    TRVEditRVData* cd = Cell()->EditRVData();
    cd->PaintTo(rv.get(), fmx::TRectF{0, 0, 100, 60}, false, false, false, false, true, 0, 0, 0,
        cd->DrawItems->Count() - 1, nullptr, nullptr, false, false);
    EXPECT_FALSE(gi->IsAdvancedGraphicsMode(rv.get()));
    gi->DoneDrawing(rv, false);
    std::string log;
    for (const std::string& line : gi->Log) log += line + "\n";
    EXPECT_NE(log.find("\"c\""), std::string::npos) << log;
}

// A move over the cell editor is heard by the handler of the document's control, at the same
// place in that control's coordinates, with that control as the sender.
TEST_F(CellEditing, MovesOverTheEditorReachTheDocumentsMoveHandler) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    std::string moves;
    E->OnMouseMove = [&](rtl::TObject* Sender, fmx::TShiftState Shift, float X, float Y) {
        moves += std::string(Sender == E.get() ? "E" : "?") + (Shift.Contains(fmx::ssShift) ? " shift " : " ") +
                 std::to_string(static_cast<int>(X)) + "," + std::to_string(static_cast<int>(Y)) + ";";
    };
    // The document's control raises its own event.
    E->MouseMove({}, 3, 4);
    EXPECT_EQ(moves, "E 3,4;");
    moves.clear();
    t->EditCell(1, 1);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_TRUE(e);
    e->MouseMove(fmx::TShiftState{fmx::ssShift}, 5, 6);
    const fmx::TPointF at = E->ScreenToLocal(e->LocalToScreen(fmx::TPointF{5, 6}));
    EXPECT_GT(at.X, 5);
    EXPECT_EQ(moves, "E shift " + std::to_string(static_cast<int>(at.X)) + "," +
                         std::to_string(static_cast<int>(at.Y)) + ";");
    // Without a handler on the document's control, nothing is called.
    E->OnMouseMove = nullptr;
    moves.clear();
    e->MouseMove({}, 5, 6);
    EXPECT_EQ(moves, "");
}

TEST_F(CellEditing, TheEditorsClicksAndPressesReachTheDocumentsControlAfterTheEvent) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    int clicks = 0;
    std::string presses;
    E->OnClick = [&](rtl::TObject*) { ++clicks; };
    E->OnRVMouseDown = [&](TCustomRodoVuda* Sender, fmx::TMouseButton Button, fmx::TShiftState, Integer ItemNo,
                           float X, float Y) {
        presses += (Sender == E.get() ? "E " : "? ") + std::string(Button == fmx::mbRight ? "right " : "left ") +
                   std::to_string(ItemNo) + " " + std::to_string(static_cast<int>(X)) + "," +
                   std::to_string(static_cast<int>(Y));
    };
    t->EditCell(1, 1);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_TRUE(e);
    e->Click();
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(clicks, 1);
    // The editor's press, as its document reports it: the document's control hears it at the
    // same place in its own coordinates, as a press on the table item.
    ASSERT_TRUE(e->OnRVMouseDown);
    e->OnRVMouseDown(e, fmx::mbRight, {}, 0, 5, 6);
    EXPECT_EQ(presses, "");
    ASSERT_TRUE(PumpMessages());
    const fmx::TPointF at = E->ScreenToLocal(e->LocalToScreen(fmx::TPointF{5, 6}));
    EXPECT_EQ(presses, "E right " + std::to_string(t->GetMyItemNo()) + " " + std::to_string(static_cast<int>(at.X)) +
                           "," + std::to_string(static_cast<int>(at.Y)));
    EXPECT_GT(at.X, 5);
    // The click is posted to the document's control: it arrives also when the editor has gone
    // before delivery.
    e->Click();
    t->DestroyInplace();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(clicks, 2);
}

// The lines of a formatted document: the draw items that start one.
Integer LineCountOf(TCustomRVFormattedData* Doc) {
    Integer n = 0;
    for (Integer i = 0; i < Doc->DrawItems->Count(); ++i)
        if (Doc->DrawItems->Get(i)->FromNewLine) ++n;
    return n;
}

// At every zoom of the document the editor lies over its cell: as wide as the cell (its margins,
// whole standard pixels, are the paddings at the document's resolution), its corner on the whole
// pixel nearest to the cell's, and its text wraps as the cell's did.
TEST_F(CellEditing, AtAZoomTheEditorLiesOverItsCellAndWrapsItsTextAsTheCell) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->SetCellPadding(4);
    TRVTableCellData* cell = t->Cells(0, 0);
    cell->Clear();
    cell->AddNL(u"some words that wrap over several lines of the cell and then some more words", 0, 0);
    for (float zoom : {50.f, 75.f, 100.f, 150.f, 200.f}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        E->SetZoomPercent(zoom);
        Format();
        const Integer lines = LineCountOf(cell);
        ASSERT_GT(lines, 1);
        t->EditCell(0, 0);
        TRVTableInplaceEdit* e = Cell();
        ASSERT_NE(e, nullptr);
        TRVCoord l = 0, top = 0;
        t->GetItemCoords(l, top);
        EXPECT_NEAR(e->Width(), cell->Width(), 0.01);
        EXPECT_LE(std::fabs(e->Left() - (l + cell->Left())), 0.5f);
        EXPECT_EQ(e->Left(), std::round(e->Left()));
        EXPECT_LE(std::fabs(e->Top() - (top + cell->Top() + cell->GetExtraVOffs())), 0.5f);
        EXPECT_EQ(LineCountOf(e->EditRVData()), lines);
        t->DestroyInplace();
    }
}

// A click into a cell at a zoom opens the editor with the caret where it was clicked, never a
// selection: the press is handed to the editor at the place where the release reaches it (the
// document's point in the editor's coordinates), wherever in the text the click lands.
TEST_F(CellEditing, AClickIntoACellAtAZoomLeavesACaretAndNoSelection) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->SetCellPadding(4);
    TRVTableCellData* cell = t->Cells(0, 0);
    cell->Clear();
    cell->AddNL(u"Green words here", 0, 0);
    fmx::TShiftState left{fmx::ssLeft};
    for (float zoom : {50.f, 75.f, 150.f, 200.f}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        E->SetZoomPercent(zoom);
        Format();
        const Integer no = t->GetMyItemNo();
        TRVCoord cx = 0, cy = 0;
        D()->GetItemClientCoords(no, cx, cy);
        const TRVCoord y = cell->Top() + cell->Height() / 2;
        // Over the text, right of the padding (a press left of a line selects the line).
        const TRVCoord from = cell->Left() + 4 * zoom / 100 + 1;
        std::string selected;
        for (TRVCoord x = from; x < cell->Left() + cell->Width() / 2; x += 0.5f) {
            t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
            TRVTableInplaceEdit* e = Cell();
            ASSERT_NE(e, nullptr);
            const fmx::TPointF at = e->ScreenToLocal(E->LocalToScreen(fmx::TPointF{cx + x, cy + y}));
            e->MouseUp(fmx::mbLeft, {}, at.X, at.Y);
            if (e->EditRVData()->SelectionExists(false, false)) selected += std::to_string(x) + " ";
            ASSERT_TRUE(PumpMessages());
            t->DestroyInplace();
        }
        EXPECT_EQ(selected, "") << "clicks at these places left a selection";
    }
}

// Text selected in a cell by a drag, then a drag from the paragraph above the table to the one
// below it (the document's selection takes over), then a click after the table: the cell shows
// no selection any more, nor after the table is cut and brought back by Undo; the document is
// painted as before it all began.
TEST_F(CellEditing, TheDocumentsSelectionTakesACellsSelectionAway) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    TRVTableCellData* cell = t->Cells(1, 0);
    cell->Clear();
    cell->AddNL(u"Row2 red", 0, 0);
    Format();
    auto* gi = dynamic_cast<TRVTestGraphicInterface*>(Style->GraphicInterface());
    ASSERT_TRUE(gi);
    const std::string unselected = PaintedCalls(*E, *gi);
    const Integer no = t->GetMyItemNo();
    TRVCoord cx = 0, cy = 0;
    D()->GetItemClientCoords(no, cx, cy);
    fmx::TShiftState left{fmx::ssLeft};
    // The drag in the cell.
    const TRVCoord y = cell->Top() + cell->Height() / 2;
    E->MouseDown(fmx::mbLeft, left, cx + cell->Left() + 6, cy + y);
    TRVTableInplaceEdit* e = Cell();
    ASSERT_NE(e, nullptr);
    const fmx::TPointF to = e->ScreenToLocal(E->LocalToScreen(fmx::TPointF{cx + cell->Left() + cell->Width() - 3, cy + y}));
    e->MouseMove(left, to.X, to.Y);
    e->MouseUp(fmx::mbLeft, {}, to.X, to.Y);
    ASSERT_TRUE(PumpMessages());
    ASSERT_TRUE(Cell() && Cell()->EditRVData()->SelectionExists(false, false));
    // The drag from "x" above the table to "y" below it, then a click after "y".
    TRVCoord ax = 0, ay = 0, bx = 0, by = 0;
    D()->GetItemClientCoords(0, ax, ay);
    D()->GetItemClientCoords(2, bx, by);
    E->MouseDown(fmx::mbLeft, left, ax + 1, ay + 2);
    E->MouseMove(left, bx + 1, by + 2);
    E->MouseUp(fmx::mbLeft, {}, bx + 1, by + 2);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Edited(), "-");
    EXPECT_FALSE(cell->SelectionExists(false, false));
    E->MouseDown(fmx::mbLeft, left, bx + 30, by + 2);
    E->MouseUp(fmx::mbLeft, {}, bx + 30, by + 2);
    ASSERT_TRUE(PumpMessages());
    EXPECT_FALSE(cell->SelectionExists(false, false));
    EXPECT_EQ(PaintedCalls(*E, *gi), unselected);
    // Cut with the paragraphs around it and brought back.
    D()->SetSelectionBounds(0, 1, 2, 1);
    E->CutDef();
    ASSERT_EQ(D()->ItemCount(), 1);
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    ASSERT_EQ(D()->ItemCount(), 3);
    E->MouseDown(fmx::mbLeft, left, bx + 30, by + 2);
    E->MouseUp(fmx::mbLeft, {}, bx + 30, by + 2);
    ASSERT_TRUE(PumpMessages());
    EXPECT_FALSE(cell->SelectionExists(false, false));
    EXPECT_EQ(PaintedCalls(*E, *gi), unselected);
}

}  // namespace

namespace {

// The table's row heights ("h h ...") and the top of the first line of the cell's content in the
// document.
struct TRowsAndLine {
    std::string Rows;
    TRVCoord LineTop = 0;
};

// In a cleared document, a 1 x 2 table with cell paddings of 4 whose cell (0, 0), aligned Align,
// holds three lines ("a", "b2", "b3").
TRVTableItemInfo* CellEditing::ThreeLineCellTable(TRVCellVAlign Align) {
    D()->Clear();
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    t->SetCellPadding(4);
    TRVTableCellData* cell = t->Cells(0, 0);
    cell->SetVAlign(Align);
    cell->AddNL(u"b2", 0, 0);
    cell->AddNL(u"b3", 0, 0);
    return t;
}

TRowsAndLine RowsAndContentTop(TRVTableItemInfo* T, TRVTableCellData* Cell, TCustomRVFormattedData* Content) {
    TRowsAndLine r;
    const TRVTableItemFormattingInfo* f = T->GetFormattingInfo();
    for (Integer i = 0; i < f->RowHeights.Count(); ++i) r.Rows += std::to_string(std::lround(f->RowHeights[i])) + " ";
    TRVCoord l = 0, top = 0;
    T->GetItemCoords(l, top);
    if (auto* ed = dynamic_cast<TRVTableInplaceRVData*>(Content)) {
        // In the editor: below the editor's top (its lines hold its margin).
        TRVCoord ox = 0, oy = 0;
        T->GetInplaceTableOrigin(ox, oy);
        r.LineTop = top + ed->InplaceEdit()->Top() - oy + ed->DrawItems->Get(0)->Top;
    } else {
        // In the cell: below its padding and the offset of its alignment.
        r.LineTop = top + Cell->Top() + (Cell->Height() - Cell->GetHeight()) / 2 + Cell->GetExtraVOffs() +
                    Content->DrawItems->Get(0)->Top;
    }
    return r;
}

}  // namespace

// A cell aligned to the top, the middle or the bottom of a row taller than its content, at every
// zoom: with the editor open over it and the document laid out again (as a zoom chosen in the
// window does), the rows keep their heights and the cell's text stays where it was drawn (the
// editor lies on whole pixels: within one). The editor's height counted its margins unscaled, so
// at a zoom the row grew or shrank while the cell was edited and a centred or bottom-aligned
// cell's text moved.
TEST_F(CellEditing, AtAZoomAnOpenEditorKeepsTheRowsAndItsTextWhereTheyWere) {
    const std::pair<TRVCellVAlign, const char*> aligns[] = {{rvcTop, "top"}, {rvcMiddle, "middle"}, {rvcBottom, "bottom"}};
    for (const auto& [align, name] : aligns)
        for (float zoom : {50.f, 75.f, 100.f, 150.f, 200.f, 300.f}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(int(zoom)) + " %");
            // The edited cell is as tall as its row (its height counts) or shorter than it.
            TRVTableItemInfo* t = ThreeLineCellTable(align);
            TRVTableCellData* cell = t->Cells(0, 0);
            // The other cell makes the row three lines tall.
            TRVTableCellData* tall = t->Cells(0, 1);
            tall->Clear();
            tall->AddNL(u"one", 0, 0);
            tall->AddNL(u"two", 0, 0);
            tall->AddNL(u"three", 0, 0);
            E->SetZoomPercent(zoom);
            Format();
            const TRowsAndLine closed = RowsAndContentTop(t, cell, cell);
            auto expectSame = [&](const TRowsAndLine& Now, const char* When) {
                EXPECT_EQ(Now.Rows, closed.Rows) << When;
                EXPECT_NEAR(Now.LineTop, closed.LineTop, 1.0) << When;
            };
            t->EditCell(0, 0);
            ASSERT_NE(Cell(), nullptr);
            E->Reformat();
            ASSERT_NE(Cell(), nullptr);
            expectSame(RowsAndContentTop(t, cell, Cell()->EditRVData()), "laid out again with the editor open");
            t->DestroyInplace();
            expectSame(RowsAndContentTop(t, cell, cell), "after the editor closed");
        }
}

// A centred or bottom-aligned cell whose content is taller than the height the cell is given
// (the content's height ignored): the alignment's offset is negative, and the editor that opens
// over the cell lies where the cell's text was drawn, at every zoom, from the moment it opens.
// The negative offset was taken for "none given" and computed again from the editor's document
// before it had laid anything out, which put the editor half the cell lower: a click that opened
// it (the first click into a table inside such a cell) landed above the place clicked.
TEST_F(CellEditing, AnEditorOverContentTallerThanItsCellOpensWhereTheTextWas) {
    const std::pair<TRVCellVAlign, const char*> aligns[] = {{rvcMiddle, "middle"}, {rvcBottom, "bottom"}};
    for (const auto& [align, name] : aligns)
        for (float zoom : {50.f, 75.f, 100.f, 150.f, 200.f, 300.f}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(int(zoom)) + " %");
            TRVTableItemInfo* t = ThreeLineCellTable(align);
            TRVTableCellData* cell = t->Cells(0, 0);
            cell->SetBestHeight(10);
            cell->SetIgnoreContentHeight(true);
            E->SetZoomPercent(zoom);
            Format();
            ASSERT_LT(cell->GetExtraVOffs(), 0);
            const TRowsAndLine closed = RowsAndContentTop(t, cell, cell);
            t->EditCell(0, 0);
            ASSERT_NE(Cell(), nullptr);
            EXPECT_NEAR(RowsAndContentTop(t, cell, Cell()->EditRVData()).LineTop, closed.LineTop, 1.0);
            t->DestroyInplace();
        }
}

// A click on the text of a cell of a table inside a centred cell whose content is taller than the
// height it is given, at every zoom: the click opens the outer cell's editor, which hands the
// press on to the inner table, whose editor opens over the clicked cell; what is typed then goes
// into that cell. The outer editor opened half its cell lower, so that the press reached it above
// the inner table and the caret went into the outer cell.
TEST_F(CellEditing, AClickIntoATableInsideACentredCellOpensTheInnerCell) {
    fmx::TShiftState left{fmx::ssLeft};
    for (float zoom : {50.f, 75.f, 100.f, 150.f, 200.f, 300.f}) {
        SCOPED_TRACE("at " + std::to_string(int(zoom)) + " %");
        D()->Clear();
        TRVTableItemInfo* t = MakeTable(1, 2, "ab");
        t->SetCellPadding(4);
        TRVTableCellData* cell = t->Cells(0, 0);
        cell->SetVAlign(rvcMiddle);
        cell->Clear();
        cell->AddNL(u"o", 0, 0);
        TRVTableItemInfo* inner = RVCreateTableItem(cell, 1, 2);
        Fill(inner, "cd");
        cell->AddItem(u"", inner);
        cell->AddNL(u"", 0, 0);
        cell->SetBestHeight(10);
        cell->SetIgnoreContentHeight(true);
        E->SetZoomPercent(zoom);
        Format();
        inner->State().Include(rvtsInserted);
        inner->State().Include(rvtsEditMode);
        ASSERT_LT(cell->GetExtraVOffs(), 0);
        // Right of "d" in the inner table's second cell, in the outer table's coordinates.
        TRVCoord il = 0, it = 0;
        inner->GetItemCoords(il, it);
        TRVTableCellData* d = inner->Cells(0, 1);
        const TRVCoord pad = 4 * zoom / 100;
        const TRVCoord x = cell->Left() + pad + il + d->Left() + d->Width() / 2;
        const TRVCoord y = cell->Top() + pad + cell->GetExtraVOffs() + it + d->Top() + d->Height() / 2;
        const Integer no = t->GetMyItemNo();
        t->MouseDown(fmx::mbLeft, static_cast<Integer>(left.ToMask()), x, y, no, D());
        if (fmx::TControl* holder = fmx::MouseCaptureControl()) {
            TRVCoord cx = 0, cy = 0;
            D()->GetItemClientCoords(no, cx, cy);
            const fmx::TPointF at = holder->ScreenToLocal(E->LocalToScreen(fmx::TPointF{cx + x, cy + y}));
            holder->MouseUp(fmx::mbLeft, {}, at.X, at.Y);
        }
        ASSERT_TRUE(PumpMessages());
        auto* top = dynamic_cast<TRVTableInplaceEdit*>(E->TopLevelEditor());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->Table(), inner);
        EXPECT_EQ(std::to_string(top->Row()) + "," + std::to_string(top->Col()), "0,1");
        Type(u"gg");
        t->DestroyInplace();
        EXPECT_EQ(editdatatest::Narrow(d->GetItemText(0)), "dgg");
        EXPECT_EQ(editdatatest::Narrow(cell->GetItemText(0)), "o");
    }
}
