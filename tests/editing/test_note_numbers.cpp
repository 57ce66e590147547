// The numbers of footnotes and endnotes after deleting, undoing and redoing in the editor: the
// footnotes count 1, 2, 3 ... in document order and the endnotes on their own, whatever was
// deleted (the last footnote before an endnote, several notes at once, notes in table cells, a
// table holding notes) and however (Delete, Backspace, Cut, a selection dragged elsewhere); the
// layout shows the numbers as a fresh layout of the same document would.
#include <functional>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "document/fmxRVNote.h"
#include "fmx/DragDrop.h"
#include "support/RVTestLayoutDump.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

namespace {

// The notes of a document in document order, table cells included (as they are now, also
// while a cell editor holds a cell's items).
void CollectNotes(TCustomRVData* Data, std::vector<TRVFootOrEndnoteItemInfo*>& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (auto* note = dynamic_cast<TRVFootOrEndnoteItemInfo*>(item)) Out.push_back(note);
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(item))
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) CollectNotes(cell->GetRVData(), Out);
    }
}

bool IsFootnote(const TRVFootOrEndnoteItemInfo* N) { return dynamic_cast<const TRVFootnoteItemInfo*>(N) != nullptr; }

class NoteNumbers : public editortest::EditorControlTest {
public:
    void SetUp() override {
        static const bool once = (fmxRVMessagesInitialization(), true);
        (void)once;
        std::unique_ptr<TCustomRVItemInfo> probe(RVCreateItem(rvsFootnote, nullptr));
        if (!probe) {
            fmxRVNoteInitialization();
            FOwnNotes = true;
        }
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 600, 400);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        EditorControlTest::TearDown();
        if (FOwnNotes) fmxRVNoteFinalization();
    }

    // The document: "a" F "b" F "c" E "d" F "e" | a table: "g" F "h" | "i" E "j" | "k" F "l" E "m"
    // (F a footnote, E an endnote, each holding a word; items 0-8, the table 9, 10-14):
    // footnotes 1 to 5, endnotes 1 to 3.
    void MakeDocument() {
        D()->Clear();
        D()->UndoList->Clear();
        D()->RedoList->Clear();
        auto words = [](TCustomRVData* Data, const std::string& Spec, bool NewPara) {
            for (char c : Spec) {
                if (c == 'F' || c == 'E') {
                    TRVFootOrEndnoteItemInfo* note = c == 'F' ? static_cast<TRVFootOrEndnoteItemInfo*>(new TRVFootnoteItemInfo(Data))
                                                              : new TRVEndnoteItemInfo(Data);
                    note->ParaNo = -1;
                    note->Document()->AddNLW(c == 'F' ? u"foot" : u"end", 0, 0);
                    Data->AddItem(u"", note);
                } else {
                    Data->AddNL(TRVUnicodeString(1, char16_t(c)), 0, NewPara ? 0 : -1);
                }
                NewPara = false;
            }
        };
        words(D(), "aFbFcEdFe", true);
        TRVTableItemInfo* t = RVCreateTableItem(D(), 1, 2);
        for (Integer c = 0; c < 2; ++c) t->Cells(0, c)->Clear();
        words(t->Cells(0, 0), "gFh", true);
        words(t->Cells(0, 1), "iEj", true);
        D()->AddItem(u"", t);
        words(D(), "kFlEm", true);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
    }
    TCustomRodoVudaEdit* Root() { return E.get(); }
    TRVTableItemInfo* Table() {
        for (Integer i = 0; i < D()->ItemCount(); ++i)
            if (auto* t = dynamic_cast<TRVTableItemInfo*>(D()->GetItem(i))) return t;
        return nullptr;
    }
    // The notes' numbers in document order: "f1 f2 ei ...".
    std::string Numbers() {
        std::vector<TRVFootOrEndnoteItemInfo*> notes;
        CollectNotes(D(), notes);
        std::string s;
        for (TRVFootOrEndnoteItemInfo* n : notes) {
            if (!s.empty()) s += ' ';
            s += (IsFootnote(n) ? "f" : "e") + editdatatest::Narrow(n->Text());
        }
        return s;
    }
    // The numbers as they must be: each kind counted in document order.
    std::string Expected() {
        std::vector<TRVFootOrEndnoteItemInfo*> notes;
        CollectNotes(D(), notes);
        std::string s;
        int foot = 0, end = 0;
        for (TRVFootOrEndnoteItemInfo* n : notes) {
            if (!s.empty()) s += ' ';
            // Endnotes are numbered in small roman numerals.
            static const char* const roman[] = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
            s += IsFootnote(n) ? "f" + std::to_string(++foot) : std::string("e") + roman[end++ % 10];
        }
        return s;
    }
    // The layout now, against the layout of the same document formatted from scratch (the note
    // numbers' widths included).
    void ExpectLayoutOfTheNumbers(const char* When) {
        if (E->InplaceEdit()) return;  // a cell editor holds the cell's layout
        const std::string now = rvtest::DumpDrawItems(D());
        Format();
        EXPECT_EQ(now, rvtest::DumpDrawItems(D())) << When;
    }
    void Key(Word K) {
        char16_t c = 0;
        E->TopLevelEditor()->KeyDown(K, c, {});
        ASSERT_TRUE(PumpMessages());
    }
    void Select(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) {
        D()->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
        D()->DoOnSelection(false);
    }
    // The selection dragged within the document (the framework's order: enter, over, drop) to
    // the place before item ItemNo's offset Offs.
    void DragTo(Integer ItemNo, Integer Offs) {
        TRVCoord x = 0, top = 0, bottom = 0;
        D()->GetCoordsOf(ItemNo, Offs, x, top, bottom);
        const fmx::TPointF p{float(x + 1), float((top + bottom) / 2)};
        fmx::TDragObject d;
        d.Source = E.get();
        d.Text = u"??";
        E->DragEnter(d, p);
        fmx::TDragOperation op = fmx::TDragOperation::None;
        E->DragOver(d, p, op);
        ASSERT_EQ(op, fmx::TDragOperation::Move);
        E->DragDrop(d, p);
        ASSERT_TRUE(PumpMessages());
    }
    void Undo() {
        E->TopLevelEditor()->Undo();
        ASSERT_TRUE(PumpMessages());
    }
    void Redo() {
        E->TopLevelEditor()->Redo();
        ASSERT_TRUE(PumpMessages());
    }

private:
    bool FOwnNotes = false;
};

struct TNoteCase {
    const char* Name;
    std::function<void(NoteNumbers&)> Edit;
    const char* After;  // the numbers after the edit
};

TEST_F(NoteNumbers, DeletionsUndoAndRedoKeepTheNotesNumbered) {
    const std::string original = "f1 f2 ei f3 f4 eii f5 eiii";
    const std::vector<TNoteCase> cases = {
        {"Delete on a selection holding the last footnote before an endnote",
            [](NoteNumbers& F) {
                F.Select(2, 2, 4, 1);
                F.Key(fmx::vkDelete);
            },
            "f1 ei f2 f3 eii f4 eiii"},
        {"Backspace after the last footnote before an endnote",
            [](NoteNumbers& F) {
                F.Select(4, 1, 4, 1);
                F.Key(fmx::vkBack);
            },
            "f1 ei f2 f3 eii f4 eiii"},
        {"Delete before the last footnote before an endnote",
            [](NoteNumbers& F) {
                F.Select(2, 2, 2, 2);
                F.Key(fmx::vkDelete);
            },
            "f1 ei f2 f3 eii f4 eiii"},
        {"Cut of a selection holding the last footnote before an endnote",
            [](NoteNumbers& F) {
                F.Select(2, 1, 4, 2);  // "b" F "c"
                F.Root()->CutDef();
                ASSERT_TRUE(F.PumpMessages());
            },
            "f1 ei f2 f3 eii f4 eiii"},
        {"an endnote deleted before footnotes",
            [](NoteNumbers& F) {
                F.Select(4, 2, 6, 1);  // E
                F.Key(fmx::vkDelete);
            },
            "f1 f2 f3 f4 ei f5 eii"},
        {"several notes at once",
            [](NoteNumbers& F) {
                F.Select(0, 2, 8, 1);  // F b F c E d F
                F.Key(fmx::vkDelete);
            },
            "f1 ei f2 eii"},
        {"a footnote in a cell before an endnote in the next cell",
            [](NoteNumbers& F) {
                F.Table()->EditCell(0, 0);
                TCustomRodoVudaEdit* cell = F.Root()->TopLevelEditor();
                ASSERT_NE(cell, F.Root());
                cell->RVData->SetSelectionBounds(0, 2, 2, 1);
                F.Key(fmx::vkDelete);
                F.Table()->DestroyInplace();
            },
            "f1 f2 ei f3 eii f4 eiii"},
        {"a footnote in a cell before an endnote in the next cell, undone in the cell",
            [](NoteNumbers& F) {
                F.Table()->EditCell(0, 0);
                TCustomRodoVudaEdit* cell = F.Root()->TopLevelEditor();
                ASSERT_NE(cell, F.Root());
                cell->RVData->SetSelectionBounds(0, 2, 2, 1);
                F.Key(fmx::vkDelete);
            },
            "f1 f2 ei f3 eii f4 eiii"},
        {"a selection across the table holding notes",
            [](NoteNumbers& F) {
                F.Select(8, 2, 10, 1);  // behind "e" to before "k": the table
                F.Key(fmx::vkDelete);
            },
            "f1 f2 ei f3 f4 eii"},
        {"the first footnote dragged behind the last endnote",
            [](NoteNumbers& F) {
                F.Select(0, 2, 2, 1);  // F
                F.DragTo(14, 2);       // behind "m"
            },
            "f1 ei f2 f3 eii f4 eiii f5"},
        {"the last footnote before an endnote dragged into a cell",
            [](NoteNumbers& F) {
                F.Select(2, 2, 4, 1);  // F
                TRVTableCellData* cell = F.Table()->Cells(0, 1);
                TRVCoord l = 0, t = 0;
                cell->GetOriginEx(l, t);
                fmx::TDragObject d;
                d.Source = F.Root();
                d.Text = u"??";
                const fmx::TPointF p{float(l + 2), float(t + 5)};  // before "i"
                F.Root()->DragEnter(d, p);
                fmx::TDragOperation op = fmx::TDragOperation::None;
                F.Root()->DragOver(d, p, op);
                ASSERT_EQ(op, fmx::TDragOperation::Move);
                F.Root()->DragDrop(d, p);
                ASSERT_TRUE(F.PumpMessages());
                F.Table()->DestroyInplace();
            },
            "f1 ei f2 f3 f4 eii f5 eiii"},
    };
    for (const TNoteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        MakeDocument();
        ASSERT_EQ(Numbers(), original);
        ExpectLayoutOfTheNumbers("made");
        c.Edit(*this);
        EXPECT_EQ(Numbers(), Expected());
        EXPECT_EQ(Numbers(), c.After);
        ExpectLayoutOfTheNumbers("after the edit");
        // Undo starts from the editor that has the caret (a cell editor left open).
        Undo();
        if (TRVTableItemInfo* t = Table()) t->DestroyInplace();
        EXPECT_EQ(Numbers(), original) << "undone";
        ExpectLayoutOfTheNumbers("undone");
        Redo();
        if (TRVTableItemInfo* t = Table()) t->DestroyInplace();
        EXPECT_EQ(Numbers(), c.After) << "redone";
        EXPECT_EQ(Numbers(), Expected()) << "redone";
        ExpectLayoutOfTheNumbers("redone");
    }
}

}  // namespace
