// Where the cell editor lies while the view moves, and which control has the caret and the keys:
// the editor lies in the document's area, which scrolls with the document, so that it stays over
// its cell at every scroll position; after a zoom, the editor of a table inside the edited cell
// lies over its cell in the outer editor; a character typed into the cell is typed there only
// (not passed on to the control of the table's document, as the platform passes on a key a
// control left as it was); a press on a rule of the table while a cell is edited leaves one
// caret, the cell editor's.
#include <cmath>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/DragDrop.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

class CellEditorPlace : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs; the editor made before it is made again so that it
    // registers its handlers.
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
    TRVTableInplaceEdit* CellEditor() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    // Where a control lies in the client area of the document's control: what the user sees.
    fmx::TPointF OnScreen(const fmx::TControl* C) { return E->AbsoluteToLocal(C->LocalToAbsolute({0, 0})); }
    // Lines, a table of Rows x 2 with one letter per cell, lines.
    TRVTableItemInfo* TableBetweenLines(Integer LinesBefore, Integer Rows, Integer LinesAfter) {
        for (Integer i = 0; i < LinesBefore; ++i) D()->AddNL(u"line", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), Rows, 2);
        Fill(t, std::string("abcdefgh").substr(0, size_t(Rows) * 2));
        D()->AddItem(u"", t);
        for (Integer i = 0; i < LinesAfter; ++i) D()->AddNL(u"line", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
        return t;
    }
};

// The editor opened at one scroll position and the view scrolled to others (by the scroll bar's
// value, as the wheel, the bar and the keys move it): on the screen the editor stays over its
// cell. It lies at the cell's place in the document, which the document's area moves.
TEST_F(CellEditorPlace, TheOpenEditorScrollsWithItsCell) {
    TRVTableItemInfo* t = TableBetweenLines(20, 2, 40);
    ASSERT_GT(E->VScrollMax(), 300.f);
    for (float openAt : {0.f, 120.f}) {
        SCOPED_TRACE("opened at scroll position " + std::to_string(int(openAt)));
        E->SetVScrollPos(openAt);
        t->EditCell(1, 1);
        TRVTableInplaceEdit* e = CellEditor();
        ASSERT_NE(e, nullptr);
        TRVCoord l = 0, top = 0;
        t->GetItemCoords(l, top);
        TRVTableCellData* cell = t->Cells(1, 1);
        for (float pos : {0.f, 37.f, 120.f, 250.f, 10.f}) {
            SCOPED_TRACE("scroll position " + std::to_string(int(pos)));
            E->SetVScrollPos(pos);
            ASSERT_FLOAT_EQ(E->VScrollPos(), pos);
            const fmx::TPointF at = OnScreen(e);
            EXPECT_FLOAT_EQ(at.X, std::round(l + cell->Left()));
            EXPECT_FLOAT_EQ(at.Y, std::round(top + cell->Top()) - pos);
        }
        t->DestroyInplace();
    }
}

// A table wider than the window, the view scrolled sideways: the editor of its right column
// stays over its cell.
TEST_F(CellEditorPlace, TheOpenEditorScrollsSidewaysWithItsCell) {
    TRVTableItemInfo* t = TableBetweenLines(1, 2, 1);
    t->SetBestWidth(900);
    Format();
    ASSERT_GT(E->HScrollMax(), 300.f);
    t->EditCell(0, 1);
    TRVTableInplaceEdit* e = CellEditor();
    ASSERT_NE(e, nullptr);
    TRVCoord l = 0, top = 0;
    t->GetItemCoords(l, top);
    TRVTableCellData* cell = t->Cells(0, 1);
    for (float pos : {0.f, 150.f, 480.f, 20.f}) {
        SCOPED_TRACE("scroll position " + std::to_string(int(pos)));
        E->SetHScrollPos(pos);
        ASSERT_FLOAT_EQ(E->HScrollPos(), pos);
        const fmx::TPointF at = OnScreen(e);
        EXPECT_FLOAT_EQ(at.X, std::round(l + cell->Left()) - pos);
        EXPECT_FLOAT_EQ(at.Y, std::round(top + cell->Top()) - E->VScrollPos());
    }
    t->DestroyInplace();
}

// The editor's drags reach the handlers of the document's control at the point in that
// control's client area, also with the document scrolled (the editor's place is the cell's in
// the document).
TEST_F(CellEditorPlace, DragsOverTheEditorReachTheDocumentsHandlersWhereThePointerIs) {
    TRVTableItemInfo* t = TableBetweenLines(20, 2, 40);
    fmx::TPointF over{-1, -1}, dropped{-1, -1};
    E->OnDragOver = [&](rtl::TObject*, const fmx::TDragObject&, const fmx::TPointF& P, fmx::TDragOperation&) {
        over = P;
    };
    E->OnDragDrop = [&](rtl::TObject*, const fmx::TDragObject&, const fmx::TPointF& P) { dropped = P; };
    for (float pos : {0.f, 90.f}) {
        SCOPED_TRACE("scroll position " + std::to_string(int(pos)));
        E->SetVScrollPos(pos);
        t->EditCell(1, 1);
        TRVTableInplaceEdit* e = CellEditor();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->OnDragOver && e->OnDragDrop);
        const fmx::TDragObject data;
        fmx::TDragOperation op = fmx::TDragOperation::None;
        e->OnDragOver(e, data, {5, 6}, op);
        e->OnDragDrop(e, data, {7, 8});
        const fmx::TPointF at = OnScreen(e);
        EXPECT_FLOAT_EQ(over.X, at.X + 5);
        EXPECT_FLOAT_EQ(over.Y, at.Y + 6);
        EXPECT_FLOAT_EQ(dropped.X, at.X + 7);
        EXPECT_FLOAT_EQ(dropped.Y, at.Y + 8);
        t->DestroyInplace();
    }
}

// A table inside the edited cell, its cell edited too: after every zoom the inner editor lies over
// its cell inside the outer editor, and the outer one over its cell (each on whole pixels).
TEST_F(CellEditorPlace, AfterAZoomTheNestedEditorLiesOverItsCell) {
    D()->AddNL(u"x", 0, 0);
    TRVTableItemInfo* outer = RVCreateTableItem(D(), 2, 2);
    Fill(outer, "abcd");
    TRVTableCellData* host = outer->Cells(1, 1);
    host->AddNL(u"above the inner table", 0, 0);
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 2);
    Fill(inner, "pqrs");
    host->AddItem(u"", inner);
    D()->AddItem(u"", outer);
    for (Integer i = 0; i < 30; ++i) D()->AddNL(u"line", 0, 0);
    Format();
    for (TRVTableItemInfo* t : {outer, inner}) {
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
    }
    inner->EditCell(1, 1);
    TRVTableInplaceEdit* outerEditor = CellEditor();
    ASSERT_NE(outerEditor, nullptr);
    auto* innerEditor = dynamic_cast<TRVTableInplaceEdit*>(outerEditor->InplaceEdit());
    ASSERT_NE(innerEditor, nullptr);
    for (float zoom : {150.f, 50.f, 200.f, 100.f}) {
        SCOPED_TRACE("zoom " + std::to_string(int(zoom)));
        // As the zoom box does: the document laid out again where it is.
        E->SetZoomPercent(zoom);
        E->Reformat();
        ASSERT_EQ(CellEditor(), outerEditor);
        ASSERT_EQ(outerEditor->InplaceEdit(), innerEditor);
        TRVCoord l = 0, top = 0;
        outer->GetItemCoords(l, top);
        EXPECT_LE(std::fabs(outerEditor->Left() - (l + outer->Cells(1, 1)->Left())), 0.5f);
        EXPECT_LE(std::fabs(outerEditor->Top() - (top + outer->Cells(1, 1)->Top())), 0.5f);
        inner->GetItemCoords(l, top);
        TRVTableCellData* cell = inner->Cells(1, 1);
        EXPECT_LE(std::fabs(innerEditor->Left() - (outerEditor->Left() + l + cell->Left())), 0.5f);
        EXPECT_LE(std::fabs(innerEditor->Top() - (outerEditor->Top() + top + cell->Top())), 0.5f);
    }
    outer->DestroyInplace();
}

// Characters typed into a cell, with a key code ("x") and without one ("#", "é", "€", as the
// platform hands characters that have no key of their own): the cell editor takes each call
// whole, so that none goes on to the control of the table's document (the platform passes on a
// key that a control left as it was). Also while the document holds no partly selected table,
// as after a press on a rule: there it would be typed a second time after the table; and while
// it holds one: there it would ring the bell.
TEST_F(CellEditorPlace, ACharacterTypedInACellIsTypedThereOnly) {
    for (bool partial : {true, false}) {
        SCOPED_TRACE(partial ? "the table partly selected in the document" : "nothing partly selected");
        D()->Clear();
        TRVTableItemInfo* t = TableBetweenLines(1, 2, 1);
        const std::string before = Dump();
        t->EditCell(1, 0);
        TRVTableInplaceEdit* e = CellEditor();
        ASSERT_NE(e, nullptr);
        D()->SetPartialSelectedItem(partial ? t : nullptr);
        Beeps = 0;
        struct TKey {
            Word Key;
            char16_t Char;
        };
        for (TKey k : {TKey{0, u'#'}, TKey{88, u'x'}, TKey{0, u'\u00E9'}, TKey{0, u'\u20AC'}}) {
            Word key = k.Key;
            char16_t ch = k.Char;
            e->KeyDown(key, ch, {});
            // What the cell editor left as it was goes on to the control the editor lies in.
            if (key == k.Key && ch == k.Char) E->KeyDown(key, ch, {});
        }
        std::u16string typed;
        for (Integer i = 0; i < e->EditRVData()->ItemCount(); ++i) typed += e->EditRVData()->GetItemText(i);
        EXPECT_TRUE(typed == u"#x\u00E9\u20ACc") << editdatatest::Narrow(typed);
        EXPECT_EQ(Beeps, 0);
        D()->SetPartialSelectedItem(nullptr);
        t->DestroyInplace();
        // Outside the cell nothing changed.
        EXPECT_EQ(Dump(), before);
    }
}

// A press and a release without a move on the table's bottom border, on the border between the
// rows and on the border between the cells, while a cell is edited: the press starts a drag of
// the rule (the editor closes), the release ends it: the editor opens again in its cell after a
// press on the table's edge, and in the cell on the pointer's side of a rule between cells (a
// click; the middle of the gap goes to the cell after the rule). One caret shows, the cell
// editor's: the document's, which the press put after the table, is hidden again.
TEST_F(CellEditorPlace, APressOnARuleLeavesTheCellEditorsCaretOnly) {
    TRVTableItemInfo* t = TableBetweenLines(1, 2, 3);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    TRVCoord l = 0, top = 0;
    t->GetItemCoords(l, top);
    struct TRule {
        const char* Name;
        TRVCoord X, Y;
        Integer Row, Col;  // the cell edited afterwards
    };
    const TRVCoord midX = l + f->ColStarts[0] + f->ColWidths[0] / 2;
    const TRule rules[] = {
        {"the bottom border", midX, top + f->FHeight - 1, 1, 0},
        {"the border between the rows", midX, top + f->RowStarts[1] - 1, 1, 0},
        {"the border between the cells", l + f->ColStarts[1] - 1, top + f->RowStarts[1] + f->RowHeights[1] / 2, 1, 1},
    };
    E->SetFocus();
    for (const TRule& r : rules) {
        SCOPED_TRACE(r.Name);
        t->EditCell(1, 0);
        ASSERT_NE(CellEditor(), nullptr);
        E->MouseDown(fmx::mbLeft, fmx::TShiftState{fmx::ssLeft}, r.X, r.Y);
        E->MouseUp(fmx::mbLeft, {}, r.X, r.Y);
        TRVTableInplaceEdit* e = CellEditor();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Row(), r.Row);
        EXPECT_EQ(e->Col(), r.Col);
        EXPECT_FALSE(E->Caret()->Shown());
        EXPECT_TRUE(e->Caret()->Shown());
        t->DestroyInplace();
    }
}

}  // namespace
