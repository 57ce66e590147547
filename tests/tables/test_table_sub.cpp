// The table's cells as sub-documents: the walk in reading order with its positions, the
// position record of a cell, insertion into a document, style maintenance (also through notes in
// cells and tables in notes) and unit conversion reaching into the cells, and the page-break
// queries.
#include <memory>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "document/fmxRVNote.h"
#include "editing/EditDataTestUtil.h"
#include "style/fmxRVStyle.h"

namespace rvtest {
namespace {

class TableSub : public TablesTest {
public:
    // Asks GetSubRVData and answers "r,c" of the cell it gave (checked against the position it
    // stored), "-" for none.
    static std::string Ask(TRVTableItemInfo* t, Integer& StoreState, TRVSubRVDataPos Position,
        TCustomRVData* Cur = nullptr) {
        TCustomRVData* answer = t->GetSubRVData(StoreState, Position, Cur);
        return Pos(t, answer, StoreState);
    }
    static std::string Pos(TRVTableItemInfo* t, TCustomRVData* Answer, Integer StoreState) {
        if (!Answer) return "-";
        Integer r = -1, c = -1;
        auto* cell = dynamic_cast<TRVTableCellData*>(Answer);
        if (!cell || !t->GetCellPosition(cell, r, c)) return "?";
        Integer sr = -1, sc = -1;
        if (!t->DecodeCellPosition(StoreState, sr, sc) || sr != r || sc != c) return "state?";
        return std::to_string(r) + "," + std::to_string(c);
    }
    // The positions of the walk from the first cell by rvdNext (what the document's walkers do).
    static std::string Walk(TRVTableItemInfo* t, bool Backwards) {
        std::string s;
        Integer state = -1;
        TCustomRVData* sub = t->GetSubRVData(state, Backwards ? rvdLast : rvdFirst, nullptr);
        while (sub) {
            s += (s.empty() ? "" : " ") + Pos(t, sub, state);
            sub = t->GetSubRVData(state, Backwards ? rvdPrev : rvdNext, sub);
        }
        return s;
    }
};

// A 3 x 3 grid with (0,0) over two columns, (1,1) over two rows and two columns: the walk visits
// the cells at their top-left positions in reading order, forwards and backwards; the bottom-right
// position is covered, so the last cell is the one before it in reverse reading order.
TEST_F(TableSub, CellsAreWalkedInReadingOrder) {
    TRVTableItemInfo* t = AddTable(3, 3);
    t->MergeCells(0, 0, 2, 1, true, false);
    t->MergeCells(1, 1, 2, 2, true, false);
    RVAssertTableGrid(t->Rows());
    EXPECT_EQ(Walk(t, false), "0,0 0,2 1,0 1,1 2,0");
    EXPECT_EQ(Walk(t, true), "2,0 1,1 1,0 0,2 0,0");
    Integer state = -1;
    EXPECT_EQ(Ask(t, state, rvdLast), "2,0");
}

// The current cell decides where the walk goes on, whatever position is stored: a stored
// position of another cell, of a covered place or outside the grid.
TEST_F(TableSub, TheCurrentCellWinsOverTheStoredPosition) {
    TRVTableItemInfo* t = AddTable(3, 3);
    t->MergeCells(1, 1, 2, 2, true, false);
    struct Case {
        Integer Stored, Row, Col;
        TRVSubRVDataPos Position;
        const char* Answer;
    };
    const Case cases[] = {{0, 0, 1, rvdNext, "0,2"}, {2, 0, 1, rvdPrev, "0,0"}, {4, 1, 0, rvdNext, "1,1"},
        {5, 1, 1, rvdNext, "2,0"}, {-1, 1, 1, rvdPrev, "1,0"}, {100, 2, 0, rvdPrev, "1,1"}, {8, 0, 0, rvdNext, "0,1"}};
    for (const Case& c : cases) {
        Integer state = c.Stored;
        TCustomRVData* sub = t->GetSubRVData(state, c.Position, t->GetCells(c.Row, c.Col));
        EXPECT_EQ(Pos(t, sub, state), c.Answer) << c.Stored << " " << c.Row << "," << c.Col;
    }
}

// rvdNext past the last cell answers none and leaves the stored position; without a current
// document the stored position is where the walk goes on from; a document that is not a cell of
// this table answers none.
TEST_F(TableSub, NextAndPreviousPositions) {
    TRVTableItemInfo* t = AddTable(2, 2);
    TRVTableItemInfo* other = AddTable(1, 1);
    Integer state = t->EncodeCellPosition(1, 1);
    EXPECT_EQ(t->GetSubRVData(state, rvdNext, t->GetCells(1, 1)), nullptr);
    EXPECT_EQ(state, 3);
    state = t->EncodeCellPosition(0, 1);
    EXPECT_EQ(Ask(t, state, rvdNext), "1,0");
    EXPECT_EQ(Ask(t, state, rvdPrev), "0,1");
    state = 2;
    EXPECT_EQ(t->GetSubRVData(state, rvdNext, other->GetCells(0, 0)), nullptr);
    EXPECT_EQ(t->GetSubRVData(state, rvdNext, &Doc), nullptr);
    EXPECT_EQ(state, 2);
    state = 99;
    EXPECT_EQ(t->GetSubRVData(state, rvdNext, nullptr), nullptr);
    // A table without cells has no sub-documents.
    TRVTableItemInfo* empty = AddTable(1, 1);
    empty->Rows()->Reset(0, 0);
    state = 5;
    EXPECT_EQ(empty->GetSubRVData(state, rvdFirst, nullptr), nullptr);
    EXPECT_EQ(empty->GetSubRVData(state, rvdLast, nullptr), nullptr);
}

// The chosen cell: validated (a position outside the grid is dropped, a covered one moves to its
// cell); with a cell selection, its corners (bottom-right going up, top-left going down) taken to
// the covering cell.
TEST_F(TableSub, ChosenCellAndCellSelection) {
    TRVTableItemInfo* t = AddTable(3, 3);
    t->MergeCells(1, 1, 2, 2, true, false);
    Integer state = -1;
    EXPECT_EQ(t->GetSubRVData(state, rvdChosenUp, nullptr), nullptr);
    t->ChosenCellRow = 2;
    t->ChosenCellCol = 2;
    EXPECT_EQ(Ask(t, state, rvdChosenDown), "1,1");
    EXPECT_EQ(t->ChosenCellRow, 1);
    EXPECT_EQ(t->ChosenCellCol, 1);
    t->ChosenCellRow = 5;
    EXPECT_EQ(t->GetSubRVData(state, rvdChosenUp, nullptr), nullptr);
    EXPECT_EQ(t->ChosenCellRow, -1);
    EXPECT_EQ(t->ChosenCellCol, -1);
    // Selection from (2,2) back to (0,0).
    t->FSelStartRow = 2;
    t->FSelStartCol = 2;
    t->FSelRowOffs = -2;
    t->FSelColOffs = -2;
    t->State().Include(rvtsSelExists);
    EXPECT_EQ(Ask(t, state, rvdChosenUp), "1,1");
    EXPECT_EQ(Ask(t, state, rvdChosenDown), "0,0");
}

// A cell's parent information: the table's item number and the cell's position, which orders
// positions row-major and duplicates itself.
TEST_F(TableSub, ParentInfoOfACell) {
    Doc.AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = AddTable(2, 3);
    Integer no = -7;
    std::unique_ptr<TRVStoreSubRVData> loc;
    t->GetCells(1, 2)->GetParentInfo(no, loc);
    EXPECT_EQ(no, 1);
    auto* p = dynamic_cast<TRVTableStoreSubRVData*>(loc.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Row, 1);
    EXPECT_EQ(p->Col, 2);
    std::unique_ptr<TRVStoreSubRVData> copy = p->Duplicate();
    EXPECT_EQ(copy->Compare(p), 0);
    const TRVTableStoreSubRVData a(0, 2), b(1, 0), c(1, 1);
    EXPECT_LT(a.Compare(&b), 0);
    EXPECT_LT(b.Compare(&c), 0);
    EXPECT_GT(c.Compare(&a), 0);
}

// Placing a table into a document: rows take the document, the table is inserted (not in edit
// mode outside an editor), every empty cell gets one empty paragraph, the items of the cells are
// told they were inserted and the table is no longer just created.
TEST_F(TableSub, InsertingIntoADocument) {
    TRVTableItemInfo* t = RVCreateTableItem(&Doc, 1, 2);
    t->GetCells(0, 1)->Clear();
    ASSERT_EQ(t->GetCells(0, 1)->ItemCount(), 0);
    ASSERT_TRUE(t->State().Contains(rvtsJustCreated));
    ASSERT_FALSE(t->State().Contains(rvtsInserted));
    Doc.AddItem(u"", t);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    EXPECT_FALSE(t->State().Contains(rvtsEditMode));
    EXPECT_FALSE(t->State().Contains(rvtsJustCreated));
    ASSERT_EQ(t->GetCells(0, 1)->ItemCount(), 1);
    EXPECT_EQ(t->GetCells(0, 1)->GetItem(0)->StyleNo, 0);
    EXPECT_EQ(t->GetCells(0, 1)->GetItem(0)->ParaNo, 0);
    EXPECT_EQ(t->GetCells(0, 1)->GetItemTextW(0), u"");
    EXPECT_EQ(t->Rows()->MainRVData(), &Doc);
    // Taken out of any document (no document given): not inserted.
    TRVUnicodeString text;
    t->Inserting(nullptr, text, true);
    EXPECT_FALSE(t->State().Contains(rvtsInserted));
    t->Inserting(&Doc, text, true);
}

// Deleting unused styles reaches the cells: the styles their items use are kept and renumbered.
TEST_F(TableSub, UnusedStylesAreThoseNoCellUses) {
    TRVStyle* style = Doc.GetRVStyle();
    while (style->TextStyles()->Count() < 4) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 4) style->ParaStyles()->Add();
    const Integer lastText = style->TextStyles()->Count() - 1;
    const Integer lastPara = style->ParaStyles()->Count() - 1;
    // Only styles that are not standard ones may go.
    for (Integer i = 1; i < style->TextStyles()->Count(); ++i) style->TextStyles()->GetItem(i)->SetStandard(false);
    for (Integer i = 1; i < style->ParaStyles()->Count(); ++i) style->ParaStyles()->GetItem(i)->SetStandard(false);
    Doc.AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = AddTable(1, 2);
    t->GetCells(0, 1)->GetItem(0)->StyleNo = lastText;
    t->GetCells(0, 1)->GetItem(0)->ParaNo = lastPara;
    Doc.DeleteUnusedStyles(true, true, false);
    // Style 0 and the cell's style stay: the cell's becomes 1.
    EXPECT_EQ(style->TextStyles()->Count(), 2);
    EXPECT_EQ(style->ParaStyles()->Count(), 2);
    EXPECT_EQ(t->GetCells(0, 1)->GetItem(0)->StyleNo, 1);
    EXPECT_EQ(t->GetCells(0, 1)->GetItem(0)->ParaNo, 1);
    EXPECT_EQ(t->GetCells(0, 0)->GetItem(0)->StyleNo, 0);
}

// Renumbering by a list of new indices runs one index over the table item first, then every
// cell's items in row-major order.
TEST_F(TableSub, ParagraphRenumberingRunsOneIndexThroughTheCells) {
    TRVTableItemInfo* t = AddTable(2, 2);
    t->MergeCells(0, 0, 2, 1, true, false);  // cells (0,0), (1,0), (1,1)
    TRVIntegerList newIndices;
    for (Integer v : {7, 8, 9, 10}) newIndices.Add(v);
    TRVIntegerList old;
    Integer index = 0;
    t->ChangeParagraphStyles(nullptr, &newIndices, &old, index);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(t->ParaNo, 7);
    EXPECT_EQ(t->GetCells(0, 0)->GetItem(0)->ParaNo, 8);
    EXPECT_EQ(t->GetCells(1, 0)->GetItem(0)->ParaNo, 9);
    EXPECT_EQ(t->GetCells(1, 1)->GetItem(0)->ParaNo, 10);
    EXPECT_EQ(old.Count(), 4);
}

// Notes in cells and tables in notes: deleting unused styles reaches the documents nested either
// way, keeps the styles they use and renumbers their items.
TEST_F(TableSub, UnusedStylesReachNotesInCellsAndTablesInNotes) {
    TRVStyle* style = Doc.GetRVStyle();
    while (style->TextStyles()->Count() < 6) style->TextStyles()->Add();
    while (style->ParaStyles()->Count() < 6) style->ParaStyles()->Add();
    for (Integer i = 1; i < style->TextStyles()->Count(); ++i) style->TextStyles()->GetItem(i)->SetStandard(false);
    for (Integer i = 1; i < style->ParaStyles()->Count(); ++i) style->ParaStyles()->GetItem(i)->SetStandard(false);
    Doc.AddNL(u"x", 0, 0);
    // A footnote in cell (0,1) whose text is in text style 3 and paragraph style 3.
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVTableCellData* cell = t->GetCells(0, 1);
    auto* noteInCell = new TRVFootnoteItemInfo(cell);
    noteInCell->ParaNo = -1;
    cell->AddItem(u"", noteInCell);
    noteInCell->Document()->AddNLW(u"in a cell", 3, 3);
    // A footnote of the main text holding a table whose cell is in styles 5.
    auto* note = new TRVFootnoteItemInfo(&Doc);
    note->ParaNo = -1;
    Doc.AddItem(u"", note);
    TRVTableItemInfo* tableInNote = RVCreateTableItem(note->Document(), 1, 1);
    note->Document()->AddItem(u"", tableInNote);
    tableInNote->GetCells(0, 0)->GetItem(0)->StyleNo = 5;
    tableInNote->GetCells(0, 0)->GetItem(0)->ParaNo = 5;

    Doc.DeleteUnusedStyles(true, true, false);
    // Styles 0, 3 and 5 stay, as 0, 1 and 2.
    EXPECT_EQ(style->TextStyles()->Count(), 3);
    EXPECT_EQ(style->ParaStyles()->Count(), 3);
    EXPECT_EQ(noteInCell->Document()->GetItem(0)->StyleNo, 1);
    EXPECT_EQ(noteInCell->Document()->GetItem(0)->ParaNo, 1);
    EXPECT_EQ(tableInNote->GetCells(0, 0)->GetItem(0)->StyleNo, 2);
    EXPECT_EQ(tableInNote->GetCells(0, 0)->GetItem(0)->ParaNo, 2);
    EXPECT_EQ(noteInCell->TextStyleNo(), 0);
}

// Renumbering text styles by a list of new indices runs one index through the document in order:
// a cell's items, a note's own text style before its text, a table in a note before the items
// after the note.
TEST_F(TableSub, TextRenumberingRunsOneIndexThroughNotesAndCells) {
    TRVTableItemInfo* t = AddTable(1, 2);
    t->GetCells(0, 0)->GetItem(0)->StyleNo = 1;
    TRVTableCellData* cell = t->GetCells(0, 1);
    cell->GetItem(0)->StyleNo = 2;
    auto* noteInCell = new TRVFootnoteItemInfo(cell, 3, 1, false);
    noteInCell->ParaNo = -1;
    cell->AddItem(u"", noteInCell);
    noteInCell->Document()->AddNLW(u"in a cell", 4, 0);
    auto* note = new TRVFootnoteItemInfo(&Doc, 5, 1, false);
    note->ParaNo = -1;
    Doc.AddItem(u"", note);
    TRVTableItemInfo* tableInNote = RVCreateTableItem(note->Document(), 1, 1);
    note->Document()->AddItem(u"", tableInNote);
    tableInNote->GetCells(0, 0)->GetItem(0)->StyleNo = 6;
    Doc.AddNL(u"after", 7, 0);

    TRVIntegerList newIndices;
    for (Integer v : {11, 12, 13, 14, 15, 16, 17}) newIndices.Add(v);
    TRVIntegerList old;
    Integer index = 0;
    Doc.ChangeTextStyles(nullptr, &newIndices, &old, index);
    EXPECT_EQ(index, 7);
    ASSERT_EQ(old.Count(), 7);
    for (Integer i = 0; i < old.Count(); ++i) EXPECT_EQ(old.Get(i), i + 1) << i;
    EXPECT_EQ(t->GetCells(0, 0)->GetItem(0)->StyleNo, 11);
    EXPECT_EQ(cell->GetItem(0)->StyleNo, 12);
    EXPECT_EQ(noteInCell->TextStyleNo(), 13);
    EXPECT_EQ(noteInCell->Document()->GetItem(0)->StyleNo, 14);
    EXPECT_EQ(note->TextStyleNo(), 15);
    EXPECT_EQ(tableInNote->GetCells(0, 0)->GetItem(0)->StyleNo, 16);
    EXPECT_EQ(Doc.GetItem(Doc.ItemCount() - 1)->StyleNo, 17);
}

// Pixels to twips and back: every length converts and returns, a percentage preferred width
// stays, the cells convert their own lengths, and the table stays inserted.
TEST_F(TableSub, UnitConversionRoundTrip) {
    TRVTableItemInfo* t = AddTable(1, 1);
    t->SetBorderWidth(3);
    t->SetCellBorderWidth(1);
    t->SetVRuleWidth(2);
    t->SetHRuleWidth(4);
    t->SetCellVPadding(5);
    t->SetBestWidth(300);
    t->GetCells(0, 0)->SetBestHeight(20);
    TRVStyle* style = Doc.GetRVStyle();
    t->ConvertToDifferentUnits(style, rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(t->BorderWidth(), 45);
    EXPECT_EQ(t->CellBorderWidth(), 15);
    EXPECT_EQ(t->CellHSpacing(), 30);
    EXPECT_EQ(t->BorderVSpacing(), 30);
    EXPECT_EQ(t->CellVPadding(), 75);
    EXPECT_EQ(t->HRuleWidth(), 60);
    EXPECT_EQ(t->BestWidth(), 4500);
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 300);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    t->ConvertToDifferentUnits(style, rvstuTwips, rvstuPixels, true);
    EXPECT_EQ(t->BorderWidth(), 3);
    EXPECT_EQ(t->CellHPadding(), 1);
    EXPECT_EQ(t->VRuleWidth(), 2);
    EXPECT_EQ(t->BestWidth(), 300);
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 20);
    t->SetBestWidth(-50);
    t->ConvertToDifferentUnits(style, rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(t->BestWidth(), -50);
}

// The document's unit conversion reaches a table in a note (its lengths and its cells').
TEST_F(TableSub, UnitConversionOfTheDocumentReachesATableInANote) {
    auto* note = new TRVFootnoteItemInfo(&Doc);
    note->ParaNo = -1;
    Doc.AddNL(u"x", 0, 0);
    Doc.AddItem(u"", note);
    TRVTableItemInfo* t = RVCreateTableItem(note->Document(), 1, 1);
    note->Document()->AddItem(u"", t);
    t->SetBorderWidth(3);
    t->GetCells(0, 0)->SetBestHeight(20);
    Doc.ConvertToDifferentUnits(rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(t->BorderWidth(), 45);
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 300);
    Doc.ConvertToDifferentUnits(rvstuTwips, rvstuPixels, true);
    EXPECT_EQ(t->BorderWidth(), 3);
    EXPECT_EQ(t->GetCells(0, 0)->BestHeight(), 20);
}

// A soft page break inside a table is at a row's start; past the rows, at the table's height.
TEST_F(TableSub, SoftPageBreakOffsets) {
    TRVTableItemInfo* t = AddTable(2, 1);
    t->FormatTable(t->GetFormattingInfo(), nullptr, 300, {}, nullptr);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    EXPECT_FLOAT_EQ(t->GetSoftPageBreakDY(1), f->RowStarts[1]);
    EXPECT_FLOAT_EQ(t->GetSoftPageBreakDY(2), f->FHeight);
}

}  // namespace
}  // namespace rvtest

namespace editdatatest {
namespace {

class TableSubInEditor : public EditDataTest {};

// In an editor's document the table is in edit mode; converting its units records no undo step
// and leaves it inserted.
TEST_F(TableSubInEditor, EditModeAndUnitConversionWithoutUndo) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* t = RVCreateTableItem(D(), 1, 1);
    D()->AddItem(u"", t);
    Format();
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
    EXPECT_TRUE(t->State().Contains(rvtsEditMode));
    t->SetCellHPadding(4);  // an undo step of its own
    const Integer steps = D()->UndoList->Count();
    t->ConvertToDifferentUnits(Style.get(), rvstuPixels, rvstuTwips, true);
    EXPECT_EQ(t->CellHPadding(), 60);
    EXPECT_EQ(D()->UndoList->Count(), steps);
    EXPECT_TRUE(t->State().Contains(rvtsInserted));
}

}  // namespace
}  // namespace editdatatest
