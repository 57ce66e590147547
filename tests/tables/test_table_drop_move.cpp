// A selection dragged between a table cell and the document around the table (or between two
// cells) is moved as one step: the framework's order of drag enter, over and drop on the
// editor control, then one Undo gives back the text as it was in both places and one Redo
// moves it again; the steps before the move stay apart from it.
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/DragDrop.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class CellDropMove : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs; the editor made before it is made again so that it
    // registers its handlers.
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    // "before", a table of one row whose cells hold the words, "after"; formatted, editable.
    TRVTableItemInfo* MakeWordTable(const std::vector<std::u16string>& Words) {
        D()->AddNL(u"before", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), 1, static_cast<Integer>(Words.size()));
        for (size_t c = 0; c < Words.size(); ++c) {
            TRVTableCellData* cell = t->Cells(0, static_cast<Integer>(c));
            cell->Clear();
            cell->AddNL(Words[c], 0, 0);
        }
        D()->AddItem(u"", t);
        D()->AddNL(u"after", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
        return t;
    }
    TRVTableInplaceEdit* OpenCell() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    // A client point in cell (0, Col) right of its text (every character is 10 wide): the drop
    // goes to the end of the cell's text.
    fmx::TPointF CellEnd(TRVTableItemInfo* T, Integer Col) {
        TRVCoord l = 0, top = 0;
        T->GetItemCoords(l, top);
        TRVTableCellData* cell = T->Cells(0, Col);
        return {float(l + cell->Left() + cell->Width() - 3), float(top + cell->Top() + cell->Height() / 2)};
    }
    // A client point before character Offs (1-based) of the document's first line ("before").
    static fmx::TPointF InFirstLine(Integer Offs) { return {float(5 + 10 * (Offs - 1) + 2), 8}; }
    // The framework's order: enter, over (answered Move), drop.
    bool MoveTo(fmx::TControl* Source, fmx::TPointF P) {
        fmx::TDragObject d;
        d.Source = Source;
        d.Text = u"??";
        E->DragEnter(d, P);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        E->DragOver(d, P, op);
        if (op != fmx::TDragOperation::Move) {
            E->DragLeave();
            return false;
        }
        E->DragDrop(d, P);
        return true;
    }
    // The document's paragraphs outside the table and the cells: "before | a b | after".
    std::string Text(TRVTableItemInfo* T) {
        return editdatatest::Narrow(D()->GetItemTextW(0)) + " | " + Grid(T) + " | " + editdatatest::Narrow(D()->GetItemTextW(D()->ItemCount() - 1));
    }
    void Undo() {
        E->Undo();
        ASSERT_TRUE(PumpMessages());
    }
    void Redo() {
        E->Redo();
        ASSERT_TRUE(PumpMessages());
    }
};

TEST_F(CellDropMove, ASelectionMovedIntoACellIsOneStep) {
    TRVTableItemInfo* t = MakeWordTable({u"ab", u"cd"});
    Caret(2, 6);
    E->InsertText(u"!");  // a step before the move
    const std::string original = "before | ab cd | after!";
    D()->SetSelectionBounds(0, 2, 0, 4);  // "ef"
    ASSERT_TRUE(MoveTo(E.get(), CellEnd(t, 1)));
    const std::string moved = "bore | ab cdef | after!";
    EXPECT_EQ(Text(t), moved);
    // The moved text stays selected in the cell.
    ASSERT_NE(OpenCell(), nullptr);
    EXPECT_EQ(editdatatest::Narrow(OpenCell()->GetSelTextW()), "ef");
    Undo();
    EXPECT_EQ(Text(t), original);
    Redo();
    EXPECT_EQ(Text(t), moved);
    Undo();
    EXPECT_EQ(Text(t), original);
    Undo();
    EXPECT_EQ(Text(t), "before | ab cd | after");
    EXPECT_GRID_OK(t);
}

TEST_F(CellDropMove, ASelectionMovedOutOfACellIsOneStep) {
    TRVTableItemInfo* t = MakeWordTable({u"abcd", u"ef"});
    t->EditCell(0, 0);
    ASSERT_NE(OpenCell(), nullptr);
    OpenCell()->RVData->SetSelectionBounds(0, 2, 0, 4);  // "bc"
    ASSERT_TRUE(MoveTo(OpenCell(), InFirstLine(4)));    // before "o" of "before"
    const std::string moved = "befbcore | ad ef | after";
    EXPECT_EQ(Text(t), moved);
    Undo();
    EXPECT_EQ(Text(t), "before | abcd ef | after");
    Redo();
    EXPECT_EQ(Text(t), moved);
    Undo();
    EXPECT_EQ(Text(t), "before | abcd ef | after");
    EXPECT_EQ(E->UndoAction(), rvutNone);
    EXPECT_GRID_OK(t);
}

TEST_F(CellDropMove, ASelectionMovedFromCellToCellIsOneStep) {
    TRVTableItemInfo* t = MakeWordTable({u"abcd", u"ef"});
    t->EditCell(0, 0);
    ASSERT_NE(OpenCell(), nullptr);
    OpenCell()->RVData->SetSelectionBounds(0, 2, 0, 4);  // "bc"
    ASSERT_TRUE(MoveTo(OpenCell(), CellEnd(t, 1)));
    const std::string moved = "before | ad efbc | after";
    EXPECT_EQ(Text(t), moved);
    Undo();
    EXPECT_EQ(Text(t), "before | abcd ef | after");
    Redo();
    EXPECT_EQ(Text(t), moved);
    EXPECT_GRID_OK(t);
}

// A drag service that only counts the drags begun.
class TCountingDrags : public fmx::IFMXDragDropService {
public:
    void BeginDragDrop(fmx::TControl*, const fmx::TDragObject&, const fmx::TBitmap&) override { ++Count; }
    int Count = 0;
};

TEST_F(CellDropMove, ADragBegunInACellUsesUpThePressThatBeganIt) {
    // The press on the cell's selection marks the document; once the drag begins, a move with
    // the button up (the platform's drag loop took the release) begins no second drag.
    auto drags = std::make_shared<TCountingDrags>();
    std::shared_ptr<fmx::IFMXDragDropService> saved = fmx::SetDragDropService(drags);
    TRVTableItemInfo* t = MakeWordTable({u"abcd", u"ef"});
    t->EditCell(0, 0);
    TRVTableInplaceEdit* e = OpenCell();
    ASSERT_NE(e, nullptr);
    e->RVData->SetSelectionBounds(0, 2, 0, 4);  // "bc"
    TRVCoord x = 0, top = 0, bottom = 0;
    e->EditRVData()->GetCoordsOf(0, 3, x, top, bottom);  // between "b" and "c"
    const float y = float((top + bottom) / 2);
    e->MouseDown(fmx::mbLeft, {fmx::ssLeft}, float(x), y);
    e->MouseMove({fmx::ssLeft}, float(x) + 40, y);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(drags->Count, 1);
    EXPECT_FALSE(D()->State.Contains(rvstStartingDragDrop));
    e->MouseMove({}, float(x) + 50, y);
    E->MouseMove({}, 20, 8);
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(drags->Count, 1);
    fmx::SetDragDropService(saved);
}

}  // namespace
