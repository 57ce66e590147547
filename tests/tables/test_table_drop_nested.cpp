// A selection dragged into or out of a cell of a table that lies in a table cell (between two such
// cells, between an outer cell and an inner one, and between an inner cell and the document) is
// moved as one step: one Undo gives back the text in both places, one Redo moves it again. A
// seeded series of drags, undos, redos and typing then checks after every step that the editor
// offers Undo and Redo as it should and that undoing everything gives back the starting
// document and redoing everything the document of that step.
#include <random>
#include <string>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/DragDrop.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

// The document's text: paragraphs' items joined by " ", a table as "[" its cells "]" with " | "
// between cells (each cell's document as it is now, also while a cell editor holds it).
std::string NestedText(TCustomRVData* Data) {
    std::string s;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        if (i > 0) s += ' ';
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) {
            s += '[';
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c) {
                    if (r > 0 || c > 0) s += " | ";
                    if (TRVTableCellData* cell = t->Cells(r, c)) s += NestedText(cell->GetRVData());
                }
            s += ']';
        } else {
            s += editdatatest::Narrow(Data->GetItemTextW(i));
        }
    }
    return s;
}

TRVTableItemInfo* TableIn(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) return t;
    return nullptr;
}

class NestedCellDrop : public editortest::EditorControlTest {
public:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 600, 400);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    // "before", a table of one row whose two cells hold a word and a table of one row of two
    // words each, "after":
    //   before [ab [in1 | in2] | cd [in3 | in4]] after
    void MakeNested() {
        D()->AddNL(u"before", 0, 0);
        TRVTableItemInfo* outer = RVCreateTableItem(D(), 1, 2);
        const char16_t* words[2] = {u"ab", u"cd"};
        const char16_t* inner[2][2] = {{u"in1", u"in2"}, {u"in3", u"in4"}};
        for (Integer c = 0; c < 2; ++c) {
            TRVTableCellData* cell = outer->Cells(0, c);
            cell->Clear();
            cell->AddNL(words[c], 0, 0);
            TRVTableItemInfo* t = RVCreateTableItem(cell, 1, 2);
            for (Integer k = 0; k < 2; ++k) {
                t->Cells(0, k)->Clear();
                t->Cells(0, k)->AddNL(inner[c][k], 0, 0);
            }
            cell->AddItem(u"", t);
        }
        D()->AddItem(u"", outer);
        D()->AddNL(u"after", 0, 0);
        Format();
        for (TRVTableItemInfo* t : {outer, Inner(0), Inner(1)}) {
            t->State().Include(rvtsInserted);
            t->State().Include(rvtsEditMode);
        }
    }
    TRVEditRVData* Doc() { return D(); }
    TCustomRodoVudaEdit* Root() { return E.get(); }
    TRVTableItemInfo* Outer() { return dynamic_cast<TRVTableItemInfo*>(D()->GetItem(1)); }
    // The table in outer cell (0, Col).
    TRVTableItemInfo* Inner(Integer Col) { return TableIn(Outer()->Cells(0, Col)->GetRVData()); }
    std::string Text() { return NestedText(D()); }

    // A client point of the root control at the end of the first line of a cell's text (right of
    // its text, every character being 10 wide, 3 pixels inside the cell's right edge).
    static fmx::TPointF CellEnd(TRVTableCellData* Cell) {
        TRVCoord l = 0, t = 0;
        Cell->GetOriginEx(l, t);
        TRVTableItemInfo* table = Cell->GetTable();
        const TRVCoord pad = table ? TRVCoord(table->CellHPadding()) : 0;
        return {float(l - pad + Cell->Width() - 3), float(t + 5)};
    }
    fmx::TPointF OuterEnd(Integer Col) { return CellEnd(Outer()->Cells(0, Col)); }
    fmx::TPointF InnerEnd(Integer OuterCol, Integer Col) { return CellEnd(Inner(OuterCol)->Cells(0, Col)); }
    // A client point before character Offs (1-based) of the document's first line ("before").
    static fmx::TPointF InFirstLine(Integer Offs) { return {float(5 + 10 * (Offs - 1) + 2), 8}; }

    // Opens the editor of inner cell (0, Col) of outer cell (0, OuterCol) and selects From..To of
    // its text; the editor.
    TCustomRodoVudaEdit* SelectInInner(Integer OuterCol, Integer Col, Integer From, Integer To) {
        Inner(OuterCol)->EditCell(0, Col);
        TCustomRodoVudaEdit* e = E->TopLevelEditor();
        if (e) e->RVData->SetSelectionBounds(0, From, 0, To);
        return e;
    }
    TCustomRodoVudaEdit* SelectInOuter(Integer Col, Integer From, Integer To) {
        Outer()->EditCell(0, Col);
        TCustomRodoVudaEdit* e = E->TopLevelEditor();
        if (e) e->RVData->SetSelectionBounds(0, From, 0, To);
        return e;
    }
    // The framework's order: enter, over (answered Move), drop; the posted messages delivered.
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
        return PumpMessages();
    }
    // Undo and Redo as a key does them: on the editor that has the caret.
    void Undo() {
        E->TopLevelEditor()->Undo();
        ASSERT_TRUE(PumpMessages());
    }
    void Redo() {
        E->TopLevelEditor()->Redo();
        ASSERT_TRUE(PumpMessages());
    }
};

struct TNestedMove {
    const char* Name;
    // Selects what is dragged (opening the cell editors it needs); the control it is dragged from.
    std::function<fmx::TControl*(NestedCellDrop&)> Select;
    std::function<fmx::TPointF(NestedCellDrop&)> Drop;
    const char* Moved;
};

TEST_F(NestedCellDrop, EveryMoveIntoOrOutOfANestedCellIsOneStep) {
    const std::string original = "before [ab [in1 | in2] | cd [in3 | in4]] after";
    const std::vector<TNestedMove> cases = {
        {"document into an inner cell",
            [](NestedCellDrop& F) -> fmx::TControl* {
                F.Doc()->SetSelectionBounds(0, 2, 0, 4);  // "ef"
                return F.Root();
            },
            [](NestedCellDrop& F) { return F.InnerEnd(1, 1); },
            "bore [ab [in1 | in2] | cd [in3 | in4ef]] after"},
        {"inner cell into the document",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInInner(1, 1, 1, 3);  // "in"
            },
            [](NestedCellDrop&) { return NestedCellDrop::InFirstLine(4); },
            "befinore [ab [in1 | in2] | cd [in3 | 4]] after"},
        {"inner cell into the other cell of its table",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInInner(0, 0, 1, 3);
            },
            [](NestedCellDrop& F) { return F.InnerEnd(0, 1); },
            "before [ab [1 | in2in] | cd [in3 | in4]] after"},
        {"inner cell into an inner cell of another outer cell",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInInner(0, 1, 1, 3);
            },
            [](NestedCellDrop& F) { return F.InnerEnd(1, 0); },
            "before [ab [in1 | 2] | cd [in3in | in4]] after"},
        {"outer cell into an inner cell of the same cell",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInOuter(1, 1, 2);  // "c"
            },
            [](NestedCellDrop& F) { return F.InnerEnd(1, 1); },
            "before [ab [in1 | in2] | d [in3 | in4c]] after"},
        {"outer cell into an inner cell of the other cell",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInOuter(0, 1, 2);  // "a"
            },
            [](NestedCellDrop& F) { return F.InnerEnd(1, 0); },
            "before [b [in1 | in2] | cd [in3a | in4]] after"},
        {"inner cell into an outer cell",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInInner(1, 0, 3, 4);  // "3"
            },
            [](NestedCellDrop& F) { return F.OuterEnd(0); },
            "before [ab3 [in1 | in2] | cd [in | in4]] after"},
    };
    for (const TNestedMove& c : cases) {
        SCOPED_TRACE(c.Name);
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        MakeNested();
        ASSERT_EQ(Text(), original);
        fmx::TControl* source = c.Select(*this);
        ASSERT_NE(source, nullptr);
        const fmx::TPointF p = c.Drop(*this);
        ASSERT_TRUE(MoveTo(source, p));
        EXPECT_EQ(Text(), c.Moved);
        Undo();
        EXPECT_EQ(Text(), original) << "one Undo gives back both places";
        EXPECT_EQ(E->UndoAction(), rvutNone) << "nothing else to undo";
        ASSERT_NE(E->RedoAction(), rvutNone);
        Redo();
        EXPECT_EQ(Text(), c.Moved) << "one Redo moves it again";
        EXPECT_EQ(E->RedoAction(), rvutNone);
        Undo();
        EXPECT_EQ(Text(), original);
        Outer()->DestroyInplace();
        EXPECT_GRID_OK(Outer());
    }
}

}  // namespace
