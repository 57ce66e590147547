// Cells selected with the mouse through the editor control, as the window delivers a drag: the
// press opens the cell editor and gives it the mouse, the moves and the release reach that
// editor. A drag into other cells (along a row, down a column, from an outer cell over a nested
// table and out of it) ends with the table's cell selection as the document's only selection:
// no cell editor stays open or chosen, and copying, cutting, deleting and pasting act on the
// selected cells as they do after a selection with Shift and the arrows.
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/Capture.h"
#include "fmx/Clipboard.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class CellSelecting : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs; the editor is made again so that it registers its handlers
    // (as in the cell editor's tests).
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        auto saved = E->OnChange;
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        E->OnChange = saved;
    }
    // "x", a table of nRows x nCols with one word per cell, "y"; formatted and inserted.
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::vector<std::u16string>& Words) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        for (Integer r = 0, i = 0; r < nRows; ++r)
            for (Integer c = 0; c < nCols; ++c, ++i) {
                t->Cells(r, c)->Clear();
                t->Cells(r, c)->AddNL(i < Integer(Words.size()) ? Words[i] : u"", 0, 0);
            }
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        Inserted(t);
        T = t;
        return t;
    }
    static void Inserted(TRVTableItemInfo* t) {
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
    }
    TRVTableItemInfo* Nine() {
        return MakeTable(3, 3, {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"});
    }
    TRVTableInplaceEdit* Cell() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    std::string Edited() {
        TRVTableInplaceEdit* e = Cell();
        return e ? std::to_string(e->Row()) + "," + std::to_string(e->Col()) : "-";
    }
    // The middle of a cell's text (a little right of its start) in the control's coordinates.
    fmx::TPointF At(TRVTableItemInfo* Table, Integer Row, Integer Col) {
        TRVTableCellData* cell = Table->Cells(Row, Col);
        TRVCoord cx = 0, cy = 0;
        D()->GetItemClientCoords(Table->GetMyItemNo(), cx, cy);
        return fmx::TPointF{cx + cell->Left() + 8, cy + cell->Top() + cell->Height() / 2};
    }
    // A drag as the window delivers it: the press to the document's control, then every move
    // and the release to the control that holds the mouse (the cell editor the press opened,
    // or the document's control when no editor took it).
    void Drag(const std::vector<fmx::TPointF>& Points) {
        const fmx::TShiftState left{fmx::ssLeft};
        E->MouseDown(fmx::mbLeft, left, Points.front().X, Points.front().Y);
        fmx::TControl* holder = fmx::MouseCaptureControl();
        for (size_t i = 1; i < Points.size(); ++i) {
            fmx::TControl* to = holder ? holder : E.get();
            const fmx::TPointF p = to->ScreenToLocal(E->LocalToScreen(Points[i]));
            to->MouseMove(left, p.X, p.Y);
        }
        fmx::TControl* to = holder ? holder : E.get();
        const fmx::TPointF p = to->ScreenToLocal(E->LocalToScreen(Points.back()));
        to->MouseUp(fmx::mbLeft, {}, p.X, p.Y);
        ASSERT_TRUE(PumpMessages());
    }
    // The normalized cell selection as "top,left rowsxcols", "none" without one.
    static std::string Selected(TRVTableItemInfo* t) {
        Integer r, c, cs, rs;
        if (!t->GetNormalizedSelectionBounds(false, r, c, cs, rs)) return "none";
        return std::to_string(r) + "," + std::to_string(c) + " " + std::to_string(rs) + "x" + std::to_string(cs);
    }
    // What the document shows as selected cells agrees with the table's selection, and the
    // editor's commands see a selection exactly when some cell is shown selected.
    void ExpectShownAsSelected(TRVTableItemInfo* t) {
        bool any = false;
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < t->ColCount(); ++c)
                if (TRVTableCellData* cell = t->Rows()->Get(r)->Get(c)) {
                    const bool shown = cell->State.Contains(rvstCompletelySelected);
                    EXPECT_EQ(shown, t->IsCellSelected(r, c)) << "cell " << r << "," << c;
                    any = any || shown;
                }
        EXPECT_EQ(E->SelectionExists(), any);
    }
    static std::string ClipboardText() {
        std::string s;
        if (!fmx::GetClipboardData(fmx::ClipboardTextFormat, s)) return "(none)";
        return s;
    }
    // The table's selection is the document's only one: no cell editor, no chosen cell.
    void ExpectOnlyTheCellSelection(TRVTableItemInfo* t, const std::string& Cells) {
        EXPECT_EQ(Edited(), "-");
        EXPECT_EQ(D()->GetChosenRVData(), nullptr);
        EXPECT_EQ(D()->PartialSelectedItem(), t);
        EXPECT_EQ(Selected(t), Cells);
        EXPECT_TRUE(E->SelectionExists());
        ExpectShownAsSelected(t);
    }

    // Row 1 of the Nine table selected with Shift+Right twice from the end of "four" (the caret
    // leaves the cell while extending the selection).
    void SelectRowFromFour(TRVTableItemInfo* t) {
        t->EditCell(1, 0);
        ASSERT_NE(Cell(), nullptr);
        Cell()->EditRVData()->SetSelectionBounds(0, 5, 0, 5);
        for (int i = 0; i < 2; ++i) {
            char16_t ch = 0;
            Word key = fmx::vkRight;
            E->TopLevelEditor()->KeyDown(key, ch, fmx::TShiftState{fmx::ssShift});
            ASSERT_TRUE(PumpMessages());
        }
    }
    // The paragraphs of the document outside its tables, "|" between them ("x|y").
    std::string DataTextOutside() {
        std::string s;
        for (Integer i = 0; i < D()->ItemCount(); ++i) {
            if (dynamic_cast<TRVTableItemInfo*>(D()->GetItem(i))) continue;
            if (!s.empty() && D()->IsParaStart(i)) s += "|";
            s += editdatatest::Narrow(D()->GetItemText(i));
        }
        return s;
    }

    TRVTableItemInfo* T = nullptr;
};

TEST_F(CellSelecting, ADragAlongARowLeavesOnlyTheCellSelection) {
    TRVTableItemInfo* t = Nine();
    Drag({At(t, 1, 0), At(t, 1, 1), At(t, 1, 2)});
    ExpectOnlyTheCellSelection(t, "1,0 1x3");
    EXPECT_EQ(Grid(t), "one two three | four five six | seven eight nine");
    fmx::SetClipboardContent({});
    E->CopyDef();
    const std::string copied = ClipboardText();
    for (const char* w : {"four", "five", "six"}) EXPECT_NE(copied.find(w), std::string::npos) << copied;
    EXPECT_EQ(copied.find("one"), std::string::npos) << copied;
    E->DeleteSelection();
    EXPECT_EQ(Grid(t), "one two three | _ _ _ | seven eight nine");
    EXPECT_GRID_OK(t);
}

TEST_F(CellSelecting, ADragDownAColumnCutsEveryCellAndUndoLeavesNoStaleHighlight) {
    TRVTableItemInfo* t = Nine();
    Drag({At(t, 0, 1), At(t, 1, 1), At(t, 2, 1)});
    ExpectOnlyTheCellSelection(t, "0,1 3x1");
    fmx::SetClipboardContent({});
    E->CutDef();
    const std::string cut = ClipboardText();
    for (const char* w : {"two", "five", "eight"}) EXPECT_NE(cut.find(w), std::string::npos) << cut;
    EXPECT_EQ(Grid(t), "one _ three | four _ six | seven _ nine");
    E->Undo();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(Grid(t), "one two three | four five six | seven eight nine");
    // Whatever is shown selected after the undo is what the commands act on.
    ExpectShownAsSelected(t);
    EXPECT_GRID_OK(t);
}

// The drag starts as a selection of text in the pressed cell and becomes a cell selection; back
// in the pressed cell it is a selection of text again, in the same cell editor.
TEST_F(CellSelecting, ADragBackIntoThePressedCellKeepsItsEditor) {
    TRVTableItemInfo* t = Nine();
    Drag({At(t, 1, 0), At(t, 1, 1), At(t, 1, 0)});
    EXPECT_EQ(Edited(), "1,0");
    EXPECT_EQ(Selected(t), "none");
    ExpectShownAsSelected(t);
    t->DestroyInplace();
}

TEST_F(CellSelecting, ADragFromAnOuterCellOverANestedTableAndOutOfIt) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* outer = RVCreateTableItem(D(), 2, 2);
    Fill(outer, "abcd");
    TRVTableCellData* host = outer->Cells(1, 0);
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 2);
    Fill(inner, "pqrs");
    host->AddItem(u"", inner);
    D()->AddItem(u"", outer);
    D()->AddNL(u"y", 0, 0);
    Format();
    Inserted(outer);
    Inserted(inner);
    // The middle of the inner table's first cell, in the control's coordinates.
    TRVCoord ox = 0, oy = 0, ix = 0, iy = 0;
    D()->GetItemClientCoords(outer->GetMyItemNo(), ox, oy);
    inner->GetItemCoords(ix, iy);
    TRVTableCellData* p = inner->Cells(0, 0);
    const fmx::TPointF overInner{ox + host->Left() + ix + p->Left() + 4, oy + host->Top() + iy + p->Top() + p->Height() / 2};
    Drag({At(outer, 0, 0), overInner, At(outer, 1, 1)});
    ExpectOnlyTheCellSelection(outer, "0,0 2x2");
    EXPECT_EQ(Selected(inner), "none");
    fmx::SetClipboardContent({});
    E->CopyDef();
    const std::string copied = ClipboardText();
    for (const char* w : {"a", "b", "p", "s", "d"}) EXPECT_NE(copied.find(w), std::string::npos) << copied;
    E->DeleteSelection();
    EXPECT_EQ(Grid(outer), "_ _ | _ _");
    EXPECT_GRID_OK(outer);
}

// A row selected with Shift and the arrows from the end of "four", and the same row selected
// with the mouse: the same selection, the same answers.
TEST_F(CellSelecting, ShiftArrowsAndTheMouseSelectTheSameWay) {
    TRVTableItemInfo* t = Nine();
    SelectRowFromFour(t);
    ExpectOnlyTheCellSelection(t, "1,0 1x3");
    t->Deselect();
    ExpectShownAsSelected(t);
    Drag({At(t, 1, 0), At(t, 1, 2)});
    ExpectOnlyTheCellSelection(t, "1,0 1x3");
}

// Keys over a row of cells selected with Shift and the arrows, or with the mouse. Delete clears
// the cells and Backspace deletes the row (the selection is a whole row), each as one undo step
// that Undo takes back whole; a key that inserts (a letter, Tab, Enter) cannot act over cells: it
// beeps and changes nothing, and leaves no undo step.
TEST_F(CellSelecting, KeysOverSelectedCellsDeleteThemOrBeep) {
    const std::string whole = "one two three | four five six | seven eight nine";
    struct TKeyCase {
        const char* Name;
        Word Key;
        char16_t Char;
        std::string After;
        int Beeps;
    };
    const TKeyCase cases[] = {
        {"a letter", Word('W'), u'W', whole, 1},
        {"Tab", fmx::vkTab, u'\t', whole, 1},
        {"Enter", fmx::vkReturn, 0, whole, 1},
        {"Delete", fmx::vkDelete, 0, "one two three | _ _ _ | seven eight nine", 0},
        {"Backspace", fmx::vkBack, 0, "one two three | seven eight nine", 0},
    };
    TRVTableItemInfo* t = Nine();
    const std::string around = DataTextOutside();
    for (const bool byMouse : {false, true})
        for (const TKeyCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (byMouse ? " over cells selected with the mouse" : " over cells selected with Shift+Right"));
            if (byMouse) {
                Drag({At(t, 1, 0), At(t, 1, 2)});
            } else {
                SelectRowFromFour(t);
            }
            ExpectOnlyTheCellSelection(t, "1,0 1x3");
            const Integer steps = D()->UndoList->Count();
            Beeps = 0;
            Word key = c.Key;
            char16_t ch = c.Char;
            E->TopLevelEditor()->KeyDown(key, ch, {});
            ASSERT_TRUE(PumpMessages());
            EXPECT_EQ(Grid(t), c.After);
            EXPECT_EQ(DataTextOutside(), around);
            EXPECT_EQ(Beeps, c.Beeps);
            EXPECT_GRID_OK(t);
            if (c.After == whole) {
                EXPECT_EQ(D()->UndoList->Count(), steps);
            } else {
                EXPECT_EQ(D()->UndoList->Count(), steps + 1);
                E->Undo();
                ASSERT_TRUE(PumpMessages());
                EXPECT_EQ(Grid(t), whole);
                EXPECT_EQ(D()->UndoList->Count(), steps);
            }
            t->Deselect();
        }
}

}  // namespace
