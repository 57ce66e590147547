// A selection dragged into or out of a cell of a table that lies in a table cell (between two such
// cells, between an outer cell and an inner one, and between an inner cell and the document) is
// moved as one step: one Undo gives back the text in both places, one Redo moves it again. A
// seeded series of drags, undos, redos and typing then checks after every step that the editor
// offers Undo and Redo as it should, that undoing everything gives back the starting document
// and redoing everything the document of the newest drag or typing.
#include <functional>
#include <random>
#include <string>
#include <vector>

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
    // The same in the document's last paragraph ("after", below the table).
    fmx::TPointF InLastLine(Integer Offs) {
        TRVCoord x = 0, top = 0, bottom = 0;
        D()->GetCoordsOf(D()->ItemCount() - 1, Offs, x, top, bottom);
        return {float(x + 2), float((top + bottom) / 2)};
    }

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
        {"a whole inner cell's word into the paragraph after the table",
            [](NestedCellDrop& F) -> fmx::TControl* {
                return F.SelectInInner(1, 1, 1, 4);  // "in4"
            },
            [](NestedCellDrop& F) { return F.InLastLine(3); },
            "before [ab [in1 | in2] | cd [in3 | ]] afin4ter"},
        {"inner cell into the document, the drag coming from the document's editor",
            [](NestedCellDrop& F) -> fmx::TControl* {
                // The selection of the inner cell's editor is the one moved, whichever editor of
                // the document the drag names as its source.
                F.SelectInInner(1, 1, 1, 3);  // "in"
                return F.Root();
            },
            [](NestedCellDrop&) { return NestedCellDrop::InFirstLine(4); },
            "befinore [ab [in1 | in2] | cd [in3 | 4]] after"},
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

// A place of the document where text is dragged from, dropped or typed: the first paragraph
// (Kind 0), the first line of outer cell (0, OuterCol) (Kind 1), inner cell (0, Col) of the table
// in outer cell (0, OuterCol) (Kind 2).
struct TPlace {
    int Kind = 0;
    Integer OuterCol = 0, Col = 0;
};

class NestedCellDropRandom : public NestedCellDrop {
protected:
    // The editor that holds the place's text (opened there), its text being item 0 of its
    // document.
    TCustomRodoVudaEdit* Open(const TPlace& P) {
        switch (P.Kind) {
            case 0: Outer()->DestroyInplace(); return E.get();
            case 1: Outer()->EditCell(0, P.OuterCol); break;
            default: Inner(P.OuterCol)->EditCell(0, P.Col); break;
        }
        return E->TopLevelEditor();
    }
    TPlace AnyPlace() {
        TPlace p;
        p.Kind = Pick(3);
        p.OuterCol = Pick(2);
        p.Col = Pick(2);
        return p;
    }
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Rng); }
    // The point of the root control where a drop at the place goes: before a character of the
    // first paragraph, or behind the cell's first line.
    fmx::TPointF DropPoint(const TPlace& P) {
        switch (P.Kind) {
            case 0: return InFirstLine(1 + Pick(static_cast<int>(D()->GetItemTextW(0).size()) + 1));
            case 1: return OuterEnd(P.OuterCol);
            default: return InnerEnd(P.OuterCol, P.Col);
        }
    }
    // Undoes (redoes) while the editor offers it; false when that did not end.
    bool All(bool Redo) {
        for (int i = 0; i < 1000; ++i) {
            if ((Redo ? E->RedoAction() : E->UndoAction()) == rvutNone) return true;
            if (Redo)
                E->TopLevelEditor()->Redo();
            else
                E->TopLevelEditor()->Undo();
            if (!PumpMessages()) return false;
        }
        return false;
    }
    std::mt19937 Rng;
};

TEST_F(NestedCellDropRandom, AnySeriesOfDragsUndosRedosAndTypingKeepsTheUndoListWhole) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Rng.seed(seed);
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        MakeNested();
        const std::string start = Text();
        // The document with every step redone: the document after the newest drag or typing.
        std::string last = start;
        char typed = 'A';
        std::string history;
        for (int step = 0; step < 24; ++step) {
            std::string what;
            const int op = Pick(10);
            bool expectUndo = false, expectRedo = false;
            if (op < 5) {
                // A drag of one to three characters of a place's text (at least one stays) to
                // another place.
                const TPlace from = AnyPlace(), to = AnyPlace();
                TCustomRodoVudaEdit* source = Open(from);
                ASSERT_NE(source, nullptr);
                const Integer len = static_cast<Integer>(source->RVData->GetItemTextW(0).size());
                if (len < 2) continue;
                const Integer n = 1 + Pick(std::min<int>(3, len - 1));
                const Integer a = 1 + Pick(len - n + 1);
                source->RVData->SetSelectionBounds(0, a, 0, a + n);
                const std::string before = Text();
                what = "drag of " + std::to_string(n) + " from place " + std::to_string(from.Kind) + "/" +
                       std::to_string(from.OuterCol) + "/" + std::to_string(from.Col) + " at " + std::to_string(a) +
                       " to " + std::to_string(to.Kind) + "/" + std::to_string(to.OuterCol) + "/" + std::to_string(to.Col);
                MoveTo(source, DropPoint(to));
                ASSERT_TRUE(PumpMessages());
                // A drop on the selection itself moves nothing.
                expectUndo = Text() != before;
                expectRedo = false;
                if (!expectUndo) continue;
            } else if (op < 7) {
                if (E->UndoAction() == rvutNone) continue;
                what = "undo";
                E->TopLevelEditor()->Undo();
                ASSERT_TRUE(PumpMessages());
                expectRedo = true;
            } else if (op < 9) {
                if (E->RedoAction() == rvutNone) continue;
                what = "redo";
                E->TopLevelEditor()->Redo();
                ASSERT_TRUE(PumpMessages());
                expectUndo = true;
            } else {
                const TPlace at = AnyPlace();
                TCustomRodoVudaEdit* editor = Open(at);
                ASSERT_NE(editor, nullptr);
                const Integer len = static_cast<Integer>(editor->RVData->GetItemTextW(0).size());
                const Integer k = 1 + Pick(len + 1);
                editor->RVData->SetSelectionBounds(0, k, 0, k);
                what = std::string("typing ") + typed;
                editor->InsertText(TRVUnicodeString(1, static_cast<char16_t>(typed)));
                typed = typed == 'Z' ? 'A' : char(typed + 1);
                ASSERT_TRUE(PumpMessages());
                expectUndo = true;
            }
            const std::string now = Text();
            history += "step " + std::to_string(step) + ": " + what + " -> " + now + "\n";
            SCOPED_TRACE("seed " + std::to_string(seed) + ":\n" + history);
            const bool newStep = what.rfind("drag", 0) == 0 || what.rfind("typing", 0) == 0;
            if (newStep) last = now;
            if (expectUndo) {
                EXPECT_NE(E->UndoAction(), rvutNone) << now;
            }
            if (expectRedo) {
                EXPECT_NE(E->RedoAction(), rvutNone) << now;
            }
            if (newStep) {
                EXPECT_EQ(E->RedoAction(), rvutNone) << "a new step leaves nothing to redo";
            }
            ASSERT_TRUE(All(false)) << "undo ends";
            ASSERT_EQ(Text(), start) << "undoing everything gives back the start (from " << now << ")";
            ASSERT_TRUE(All(true)) << "redo ends";
            ASSERT_EQ(Text(), last) << "redoing everything gives back the last document";
            // Back to where the step left the document, undoing from the last document.
            for (int i = 0; i < 1000 && Text() != now && E->UndoAction() != rvutNone; ++i) {
                E->TopLevelEditor()->Undo();
                ASSERT_TRUE(PumpMessages());
            }
            ASSERT_EQ(Text(), now) << "undoing from the last document comes back to the step's";
            EXPECT_GRID_OK(Outer());
        }
        Outer()->DestroyInplace();
    }
}

}  // namespace
