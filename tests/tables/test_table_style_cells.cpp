// Style conversions across the cells of a table, as the editor control applies them: to the
// selected cells (one undo step that undoes and redoes exactly, checked on whole-document dumps),
// to every cell within a whole-document conversion, skipping cells the application does not let
// be edited, and a failure in one cell that loses nobody's content.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "support/RVTestDocDump.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableTemporal.h"

using namespace gridtest;

namespace {

class CellsStyleConversion : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 400, 300);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
    }
    TRVTableItemInfo* MakeTable(Integer nRows, Integer nCols, const std::string& Letters) {
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* t = RVCreateTableItem(D(), nRows, nCols);
        Fill(t, Letters);
        D()->AddItem(u"", t);
        D()->AddNL(u"y", 0, 0);
        Format();
        t->State().Include(rvtsInserted);
        return t;
    }
    std::string Doc() const { return rvtest::DumpDocument(D()); }
    // The paragraph styles of the cells' first items, row by row ("0 2 2 | ...").
    static std::string Paras(TRVTableItemInfo* T) {
        std::string s;
        for (Integer r = 0; r < T->RowCount(); ++r) {
            if (r > 0) s += " |";
            for (Integer c = 0; c < T->ColCount(); ++c) {
                TRVTableCellData* cell = T->Cells(r, c);
                s += " " + (cell && cell->ItemCount() > 0 ? std::to_string(cell->GetItem(0)->ParaNo) : std::string("-"));
            }
        }
        return s.substr(1);
    }
    static std::string TextStyles(TRVTableItemInfo* T) {
        std::string s;
        for (Integer r = 0; r < T->RowCount(); ++r) {
            if (r > 0) s += " |";
            for (Integer c = 0; c < T->ColCount(); ++c) {
                TRVTableCellData* cell = T->Cells(r, c);
                s += " " + (cell && cell->ItemCount() > 0 ? std::to_string(cell->GetItem(0)->StyleNo) : std::string("-"));
            }
        }
        return s.substr(1);
    }
    // Undo and redo, several times over: each gives back its dump exactly.
    void ExpectUndoRedo(const std::string& Before, const std::string& After) {
        for (int i = 0; i < 3; ++i) {
            E->Undo();
            ASSERT_TRUE(PumpMessages());
            EXPECT_EQ(Doc(), Before) << "undo " << i;
            E->Redo();
            ASSERT_TRUE(PumpMessages());
            EXPECT_EQ(Doc(), After) << "redo " << i;
        }
    }
};

TEST_F(CellsStyleConversion, ParagraphStyleReachesTheSelectedCellsOnlyAndUndoesExactly) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    const std::string before = Doc();
    t->Select(0, 1, 1, 1);
    ASSERT_EQ(D()->PartialSelectedItem(), t);
    EXPECT_TRUE(E->ApplyParaStyle(2));
    EXPECT_EQ(Paras(t), "0 2 2 | 0 2 2 | 0 0 0");
    EXPECT_EQ(Grid(t), "a b c | d e f | g h i");
    EXPECT_GRID_OK(t);
    ASSERT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutPara);
    const std::string after = Doc();
    EXPECT_NE(after, before);
    ExpectUndoRedo(before, after);
    EXPECT_EQ(D()->UndoList->Count(), 1);
    EXPECT_EQ(Beeps, 0);
}

TEST_F(CellsStyleConversion, TextStyleOverSpannedSelectionUndoesExactly) {
    TRVTableItemInfo* t = MakeTable(3, 3, "abcdefghi");
    t->MergeCells(1, 0, 2, 2, true);
    const std::string before = Doc();
    t->Select(1, 0, 1, 0);
    ASSERT_EQ(D()->PartialSelectedItem(), t);
    EXPECT_TRUE(E->ApplyTextStyle(3));
    EXPECT_EQ(TextStyles(t), "0 0 0 | 3 - 0 | - - 0");
    EXPECT_EQ(D()->UndoList->CurrentUndoType(), rvutStyleNo);
    const std::string after = Doc();
    ExpectUndoRedo(before, after);
}

TEST_F(CellsStyleConversion, WholeDocumentConversionReachesEveryCell) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    const std::string before = Doc();
    E->SelectAll();
    EXPECT_TRUE(E->ApplyParaStyle(1));
    EXPECT_EQ(Paras(t), "1 1 | 1 1");
    EXPECT_EQ(D()->GetItem(0)->ParaNo, 1);
    ASSERT_EQ(D()->UndoList->Count(), 1);
    const std::string after = Doc();
    ExpectUndoRedo(before, after);
}

TEST_F(CellsStyleConversion, CellsTheApplicationDoesNotLetBeEditedKeepTheirStyle) {
    TRVTableItemInfo* t = MakeTable(2, 2, "abcd");
    t->OnCellEditing = [](TRVTableItemInfo*, Integer Row, Integer Col, bool Automatic, bool& Allow) {
        (void)Automatic;
        Allow = !(Row == 0 && Col == 1);
    };
    t->Select(0, 0, 1, 1);
    EXPECT_TRUE(E->ApplyParaStyle(3));
    EXPECT_EQ(Paras(t), "3 0 | 3 3");
}

// The answer counts every cell: a last cell that already had the style does not hide the change
// of the others (the caller would skip the reformat and the undo step otherwise).
TEST_F(CellsStyleConversion, AnswerIsTrueWhenAnyCellChanged) {
    TRVTableItemInfo* t = MakeTable(1, 3, "abc");
    t->Cells(0, 2)->GetItem(0)->ParaNo = 2;
    Format();
    const std::string before = Doc();
    t->Select(0, 0, 0, 2);
    EXPECT_TRUE(E->ApplyParaStyle(2));
    EXPECT_EQ(Paras(t), "2 2 2");
    ASSERT_EQ(D()->UndoList->Count(), 1);
    ExpectUndoRedo(before, Doc());
    // Nothing left to change: false, and no step.
    t->Select(0, 0, 0, 2);
    EXPECT_FALSE(E->ApplyParaStyle(2));
    EXPECT_EQ(D()->UndoList->Count(), 1);
}

// A conversion that fails in the third of five cells: that cell is left as it was, the others
// are converted, and every cell keeps its items.
TEST_F(CellsStyleConversion, FailureInOneCellLosesNoContent) {
    TRVTableItemInfo* t = MakeTable(1, 5, "abcde");
    t->Cells(0, 2)->GetItem(0)->StyleNo = 2;
    Format();
    const std::string before = Doc();
    E->OnStyleConversion = [](TCustomRodoVudaEdit*, Integer StyleNo, Integer UserData, bool, Integer& NewStyleNo) {
        if (StyleNo == 2) throw std::bad_alloc();
        NewStyleNo = UserData;
    };
    t->Select(0, 0, 0, 4);
    EXPECT_TRUE(E->ApplyStyleConversion(1));
    EXPECT_EQ(Grid(t), "a b c d e");
    EXPECT_EQ(TextStyles(t), "1 1 2 1 1");
    EXPECT_GRID_OK(t);
    ExpectUndoRedo(before, Doc());
}

// A table inside a selected cell is converted with its cell (on the outer table's workbench, by a
// workbench of its own), and undo and redo give both back exactly.
TEST_F(CellsStyleConversion, NestedTableInASelectedCellIsConvertedToo) {
    TRVTableItemInfo* t = MakeTable(1, 2, "ab");
    TRVTableCellData* host = t->Cells(0, 1);
    TRVTableItemInfo* inner = RVCreateTableItem(host, 1, 2);
    Fill(inner, "pq");
    host->AddItem(u"", inner);
    inner->State().Include(rvtsInserted);
    Format();
    const std::string before = Doc();
    t->Select(0, 1, 0, 0);
    EXPECT_TRUE(E->ApplyParaStyle(3));
    EXPECT_EQ(Paras(t), "0 3");
    EXPECT_EQ(Paras(inner), "3 3");
    EXPECT_EQ(host->GetItem(1)->ParaNo, 3);
    EXPECT_GRID_OK(inner);
    ExpectUndoRedo(before, Doc());
}

// The workbench answers for the document of the editor it is parented to.
// The document changes once for a conversion over several cells, and once for each undo and
// redo of it: the cells' steps made and replayed on the workbench are parts of that change,
// not announced to the application's change handlers. (The change gate is asked by the editor
// and, for the selected cells, by the table.)
TEST_F(CellsStyleConversion, AConversionOverCellsIsAnnouncedAsOneChange) {
    TRVTableItemInfo* t = MakeTable(2, 3, "abcdef");
    std::string heard;
    rtl::TComponent listener;
    E->RegisterChangeHandler(&listener, [&](rtl::TObject* Sender) { heard += Sender == E.get() ? "H" : "h?"; });
    E->OnChange = [&](rtl::TObject*) { heard += "C"; };
    E->OnChanging = [&](TCustomRodoVudaEdit*, bool&) { heard += "G"; };
    const std::string before = Doc();
    t->Select(0, 0, 1, 2);
    struct Step {
        const char* Name;
        std::function<void()> Run;
        const char* Heard;
    };
    const std::vector<Step> steps{{"apply", [&] { EXPECT_TRUE(E->ApplyParaStyle(2)); }, "GGHC"},
        {"undo", [&] { E->Undo(); }, "GHC"}, {"redo", [&] { E->Redo(); }, "GHC"},
        {"undo again", [&] { E->Undo(); }, "GHC"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        heard.clear();
        step.Run();
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(heard, step.Heard);
    }
    EXPECT_EQ(Doc(), before);
    E->UnregisterChangeHandler(&listener);
}

TEST_F(CellsStyleConversion, WorkbenchEditorAnswersForTheTablesDocument) {
    TRVTableItemInfo* t = MakeTable(1, 1, "a");
    E->SetUndoLimit(0);
    std::unique_ptr<TCustomRodoVudaEdit> w(t->CreateTemporalEditor_());
    auto* bench = dynamic_cast<TRVTableTemporalEditor*>(w.get());
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->ParentEditor(), E.get());
    EXPECT_FALSE(bench->Visible());
    EXPECT_EQ(bench->UndoLimit(), 0);
    EXPECT_EQ(bench->Style(), E->Style());
    EXPECT_EQ(bench->LiveSpellingMode(), rvlspManualStart);
    EXPECT_EQ(bench->RVData->GetAbsoluteRootData(), D());
    EXPECT_EQ(bench->RVData->GetAbsoluteParentData(), D());
    {
        TRVTableCellOnWorkbench onBench(bench, t->Cells(0, 0));
        EXPECT_EQ(t->Cells(0, 0)->ItemCount(), 0);
        EXPECT_EQ(bench->RVData->ItemCount(), 1);
    }
    EXPECT_EQ(Grid(t), "a");
    EXPECT_EQ(bench->RVData->ItemCount(), 0);
}

}  // namespace
