// Live spelling in a table cell being edited: its items move into the cell's editor while it is
// open; their marks stay, and words typed there are checked while the caret is in the cell.
#include "SpellTestUtil.h"

#include "editing/EditorControlTestUtil.h"
#include "tables/fmxRVTable.h"
#include "tables/fmxRVTableInplace.h"

using namespace spelltest;

namespace {

class LiveSpellingCellTest : public editortest::EditorControlTest {
protected:
    // The posted-message queue runs; the editor is made again so that it registers its handlers.
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        if (E) E->ClearLiveSpellingResults();
        EditorControlTest::TearDown();
    }
    // "ok", a table of one row whose cells hold the texts, "fine"; formatted, in edit mode.
    TRVTableItemInfo* MakeTable(const char16_t* Left, const char16_t* Right) {
        D()->AddNL(u"ok", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), 1, 2);
        for (Integer c = 0; c < 2; ++c) {
            t->Cells(0, c)->Clear();
            t->Cells(0, c)->AddNL(c == 0 ? Left : Right, 0, 0);
        }
        D()->AddItem(u"", t);
        D()->AddNL(u"fine", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        t->State().Include(rvtsEditMode);
        E->RootEvents()->OnSpellingCheck = Words.Handler();
        return t;
    }
    TRVTableInplaceEdit* CellEditor() { return dynamic_cast<TRVTableInplaceEdit*>(E->InplaceEdit()); }
    TMisspelt Words{{u"helo", u"wrld", u"cant"}};
    TThreadClassScope ThreadClass;
};

}  // namespace

TEST_F(LiveSpellingCellTest, MarksStayWhenTheCellIsEditedAndTypedWordsGetTheirs) {
    TRVTableItemInfo* t = MakeTable(u"helo there", u"wrld");
    E->StartLiveSpelling();
    EXPECT_EQ(WaitMarks(t->Cells(0, 0), "0:helo"), "0:helo");
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_EQ(Marks(t->Cells(0, 1)), "0:wrld");

    // The caret goes to the end of the first cell's text, as a click there puts it.
    t->EditCell(0, 0);
    TRVTableInplaceEdit* cell = CellEditor();
    ASSERT_NE(cell, nullptr);
    TRVEditRVData* data = cell->EditRVData();
    data->SetSelectionBounds(0, 11, 0, 11);
    data->DoOnSelection(false);
    rvtest::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(Marks(data), "0:helo") << "the mark of the cell being edited stays";
    EXPECT_EQ(Marks(t->Cells(0, 1)), "0:wrld");

    // A misspelt word typed there, the caret still after it: checked once the typing pauses.
    for (char16_t c : std::u16string(u" cant")) {
        Word key = 0;
        cell->KeyDown(key, c, {});
    }
    EXPECT_EQ(data->GetItemTextW(0), u"helo there cant");
    ASSERT_EQ(CellEditor(), cell) << "the caret is still in the cell";
    EXPECT_EQ(WaitMarks(data, "0:helo 0:cant"), "0:helo 0:cant");
    ASSERT_TRUE(WaitChecked(E.get()));
    EXPECT_EQ(CellEditor(), cell);

    // Back in the cell after the editor closes, the marks are the cell's.
    t->DestroyInplace();
    EXPECT_EQ(Marks(t->Cells(0, 0)), "0:helo 0:cant");
}

