// A word of a cell of a table inside a table cell, dragged with the mouse as a user drags it: a
// click into the word (through the document's control, which opens the cell editors), a double
// click that selects it (on the inner cell's editor, which now lies under the pointer), a press
// on the selection and a move that begins the drag, then the platform's drag loop, which drops
// it on whichever control lies under the drop point (or is cancelled). Each event goes where the
// platform sends it: a press to the innermost control under the pointer, moves and releases to
// the control holding the mouse capture, else to the pressed one. Wherever the word is dropped
// it moves there as one step (one Undo gives it back in its cell, one Redo moves it again); a
// drop on itself and a cancelled drag change nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/Capture.h"
#include "fmx/DragDrop.h"
#include "tables/fmxRVTableInplace.h"

using namespace gridtest;

namespace {

// The document's text: items joined by " ", a table as "[" its cells "]" with " | " between
// cells (each cell's document as it is now, also while a cell editor holds it).
std::string TextOfNested(TCustomRVData* Data) {
    std::string s;
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        if (i > 0) s += ' ';
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) {
            s += '[';
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c) {
                    if (r > 0 || c > 0) s += " | ";
                    if (TRVTableCellData* cell = t->Cells(r, c)) s += TextOfNested(cell->GetRVData());
                }
            s += ']';
        } else {
            s += editdatatest::Narrow(Data->GetItemTextW(i));
        }
    }
    return s;
}

TRVTableItemInfo* FirstTableOf(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) return t;
    return nullptr;
}

// What the platform's drag loop does once a drag begins: Run gets the dragged data and does
// what the user does until the drop or the cancel.
class TScriptedDrag : public fmx::IFMXDragDropService {
public:
    void BeginDragDrop(fmx::TControl*, const fmx::TDragObject& Data, const fmx::TBitmap&) override {
        ++Count;
        if (Run) Run(Data);
    }
    std::function<void(const fmx::TDragObject&)> Run;
    int Count = 0;
};

class NestedCellMouseDrag : public editortest::EditorControlTest {
public:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 600, 400);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        Drags = std::make_shared<TScriptedDrag>();
        FSavedDrags = fmx::SetDragDropService(Drags);
    }
    void TearDown() override {
        fmx::SetDragDropService(FSavedDrags);
        if (Outer()) Outer()->DestroyInplace();
        EditorControlTest::TearDown();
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
    TRVTableItemInfo* Outer() { return D()->ItemCount() > 1 ? dynamic_cast<TRVTableItemInfo*>(D()->GetItem(1)) : nullptr; }
    TRVTableItemInfo* Inner(Integer Col) { return FirstTableOf(Outer()->Cells(0, Col)->GetRVData()); }
    std::string Text() { return TextOfNested(D()); }

    // A point of the root control Dx pixels into the first line of a cell's text (every
    // character is 10 wide), or 3 pixels inside its right edge (Dx < 0).
    static fmx::TPointF InCell(TRVTableCellData* Cell, TRVCoord Dx) {
        TRVCoord l = 0, t = 0;
        Cell->GetOriginEx(l, t);
        TRVTableItemInfo* table = Cell->GetTable();
        const TRVCoord pad = table ? TRVCoord(table->CellHPadding()) : 0;
        const TRVCoord x = Dx >= 0 ? l + Dx : l - pad + Cell->Width() - 3;
        return {float(x), float(t + 5)};
    }
    fmx::TPointF InInner(Integer OuterCol, Integer Col, TRVCoord Dx) { return InCell(Inner(OuterCol)->Cells(0, Col), Dx); }
    fmx::TPointF InOuter(Integer Col, TRVCoord Dx) { return InCell(Outer()->Cells(0, Col), Dx); }
    // Before character Offs (1-based) of the document's first line ("before") and of its last
    // paragraph ("after", below the table).
    static fmx::TPointF InFirstLine(Integer Offs) { return {float(5 + 10 * (Offs - 1) + 2), 8}; }
    fmx::TPointF InLastLine(Integer Offs) {
        TRVCoord x = 0, top = 0, bottom = 0;
        D()->GetCoordsOf(D()->ItemCount() - 1, Offs, x, top, bottom);
        return {float(x + 2), float((top + bottom) / 2)};
    }

    // The control under a point of the root control: the innermost cell editor whose area holds
    // it, else the root control; Local is the point in that control's coordinates.
    fmx::TControl* ControlAt(fmx::TPointF P, fmx::TPointF& Local) {
        TCustomRodoVudaEdit* c = E.get();
        const fmx::TPointF abs = E->LocalToAbsolute(P);
        for (TCustomRodoVudaEdit* in = c->InplaceEdit(); in; in = in->InplaceEdit()) {
            const fmx::TPointF l = in->AbsoluteToLocal(abs);
            if (l.X < 0 || l.Y < 0 || l.X >= in->Width() || l.Y >= in->Height()) break;
            c = in;
        }
        Local = c->AbsoluteToLocal(abs);
        return c;
    }
    // The control that gets a move or a release: the one holding the capture, else the pressed
    // one.
    fmx::TControl* Receiver(fmx::TPointF P, fmx::TPointF& Local) {
        fmx::TControl* c = fmx::MouseCaptureControl();
        if (!c) c = FPressed ? FPressed : ControlAt(P, Local);
        Local = c->AbsoluteToLocal(E->LocalToAbsolute(P));
        return c;
    }
    void Press(fmx::TPointF P) {
        fmx::TPointF l;
        FPressed = ControlAt(P, l);
        FPressed->SetFocus();
        FPressed->MouseDown(fmx::mbLeft, {fmx::ssLeft}, l.X, l.Y);
    }
    void Move(fmx::TPointF P, bool Held) {
        fmx::TPointF l;
        fmx::TControl* c = Receiver(P, l);
        fmx::TShiftState s;
        if (Held) s.Include(fmx::ssLeft);
        c->MouseMove(s, l.X, l.Y);
    }
    void Release(fmx::TPointF P) {
        fmx::TPointF l;
        fmx::TControl* c = Receiver(P, l);
        FPressed = nullptr;
        c->MouseUp(fmx::mbLeft, {}, l.X, l.Y);
    }
    void Click(fmx::TPointF P) {
        Press(P);
        Release(P);
        ASSERT_TRUE(PumpMessages());
    }
    // The drag loop's events on the control under the point: enter, over; then the drop when
    // Drop and the control answered an operation, else leave.
    static void DragTo(NestedCellMouseDrag& F, const fmx::TDragObject& Data, fmx::TPointF P, bool Drop) {
        fmx::TPointF l;
        fmx::TControl* c = F.ControlAt(P, l);
        fmx::TDragObject d;
        d.Source = Data.Source;
        d.Text = Data.Text;
        c->DragEnter(d, l);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        c->DragOver(d, l, op);
        if (Drop && op != fmx::TDragOperation::None)
            c->DragDrop(d, l);
        else
            c->DragLeave();
    }
    // Clicks into the word at P (the click goes through the root control, which opens the cell
    // editors), selects from From to To with the button held (on the cell editor now under the
    // pointer), presses on the selection at P, moves the pointer 40 pixels right with the button
    // held (the drag begins) and lets the drag loop drop it at Target (or cancel the drag).
    void DragWord(fmx::TPointF P, fmx::TPointF From, fmx::TPointF To, fmx::TPointF Target, bool Drop) {
        Click(P);
        Press(From);
        Move(To, true);
        Release(To);
        ASSERT_TRUE(PumpMessages());
        ASSERT_EQ(editdatatest::Narrow(E->TopLevelEditor()->GetSelTextW()), "in4");
        Drags->Run = [this, Target, Drop](const fmx::TDragObject& Data) { DragTo(*this, Data, Target, Drop); };
        Press(P);
        Move({P.X + 40, P.Y}, true);
        // The drag begins from the message the move posted; the drag loop takes the release.
        ASSERT_TRUE(PumpMessages());
        FPressed = nullptr;
        Drags->Run = nullptr;
    }
    std::shared_ptr<TScriptedDrag> Drags;

private:
    std::shared_ptr<fmx::IFMXDragDropService> FSavedDrags;
    fmx::TControl* FPressed = nullptr;
};

struct TMouseDragCase {
    const char* Name;
    std::function<fmx::TPointF(NestedCellMouseDrag&)> Target;
    bool Drop;
    const char* After;  // the document after the drop
};

TEST_F(NestedCellMouseDrag, AWordDraggedOutOfANestedCellMovesAsOneStep) {
    const std::string original = "before [ab [in1 | in2] | cd [in3 | in4]] after";
    const std::vector<TMouseDragCase> cases = {
        {"into the first paragraph", [](NestedCellMouseDrag&) { return NestedCellMouseDrag::InFirstLine(4); }, true,
            "befin4ore [ab [in1 | in2] | cd [in3 | ]] after"},
        {"into the paragraph after the table", [](NestedCellMouseDrag& F) { return F.InLastLine(3); }, true,
            "before [ab [in1 | in2] | cd [in3 | ]] afin4ter"},
        {"into the other outer cell", [](NestedCellMouseDrag& F) { return F.InOuter(0, -1); }, true,
            "before [abin4 [in1 | in2] | cd [in3 | ]] after"},
        {"into the other nested table", [](NestedCellMouseDrag& F) { return F.InInner(0, 0, -1); }, true,
            "before [ab [in1in4 | in2] | cd [in3 | ]] after"},
        {"into the other cell of its table", [](NestedCellMouseDrag& F) { return F.InInner(1, 0, -1); }, true,
            "before [ab [in1 | in2] | cd [in3in4 | ]] after"},
        {"onto itself", [](NestedCellMouseDrag& F) { return F.InInner(1, 1, 25); }, true, nullptr},
        {"and the drag cancelled", [](NestedCellMouseDrag&) { return NestedCellMouseDrag::InFirstLine(4); }, false,
            nullptr},
    };
    for (const TMouseDragCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (Outer()) Outer()->DestroyInplace();
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        MakeNested();
        ASSERT_EQ(Text(), original);
        // In "in4", before it, after it.
        const fmx::TPointF word = InInner(1, 1, 12), before = InInner(1, 1, 0), after = InInner(1, 1, 32);
        // The target is found before the drag: the cell editors open at the first click change
        // nothing of the layout of the cells.
        const fmx::TPointF target = c.Target(*this);
        DragWord(word, before, after, target, c.Drop);
        ASSERT_EQ(Drags->Count, 1) << "the press on the selection began one drag";
        Drags->Count = 0;
        if (!c.After) {
            EXPECT_EQ(Text(), original);
            EXPECT_EQ(E->UndoAction(), rvutNone) << "nothing to undo";
            continue;
        }
        EXPECT_EQ(Text(), c.After);
        // Undo and Redo as the keys do them: on the editor that has the caret.
        E->TopLevelEditor()->Undo();
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(Text(), original) << "one Undo gives the word back in its cell";
        EXPECT_EQ(E->UndoAction(), rvutNone) << "nothing else to undo";
        E->TopLevelEditor()->Redo();
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(Text(), c.After) << "one Redo moves it again";
        EXPECT_EQ(E->RedoAction(), rvutNone);
        EXPECT_GRID_OK(Outer());
    }
}

}  // namespace
