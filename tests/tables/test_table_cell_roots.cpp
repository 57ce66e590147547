// A cell nested deep keeps its outermost enclosing cell (TopCell) so that its style sheet, roots,
// root properties and resolution cost the same at any depth. What it keeps must never show: after
// every change of where tables lie (moved into another document or cell, cells merged, an
// insertion undone and redone, a cell editor opened and closed, the style sheet changed),
// the deepest cell of a nest answers what a walk up its cells gives at that moment.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tables/fmxRVTable.h"
#include "editing/EditorControlTestUtil.h"
#include "rtl/Classes.h"
#include "tables/fmxRVTableInplace.h"

namespace cellroots {
namespace {

// The answers of a cell about the documents above it.
struct TAnswers {
    TRVStyle* Style = nullptr;
    TCustomRVData* Root = nullptr;
    TCustomRVData* AbsRoot = nullptr;
    TRVDataRootProperties* Props = nullptr;
    float Ppi = 0;
};

TAnswers Asked(TRVTableCellData* Cell) {
    return {Cell->GetRVStyle(), Cell->GetRootData(), Cell->GetAbsoluteRootData(), Cell->GetRootProperties(),
        Cell->GetPixelsPerInch()};
}

// The same found by walking up the cells now, keeping nothing: the outermost cell's document
// answers (a cell without a document is its own root and has no style sheet).
TAnswers Walked(TRVTableCellData* Cell) {
    TRVTableCellData* top = Cell;
    while (auto* up = dynamic_cast<TRVTableCellData*>(top->GetParentData())) top = up;
    TCustomRVData* doc = top->GetParentData();
    TAnswers a;
    a.Style = doc ? doc->GetRVStyle() : nullptr;
    a.Root = doc ? doc->GetRootData() : top;
    a.AbsRoot = doc ? doc->GetAbsoluteRootData() : top;
    a.Props = doc ? a.AbsRoot->GetRootProperties() : nullptr;
    a.Ppi = a.Props ? a.Props->GetRealDocumentPixelsPerInch() : 96.0f;
    return a;
}

void ExpectSame(const TAnswers& Got, const TAnswers& Want) {
    EXPECT_EQ(Got.Style, Want.Style) << "style sheet";
    EXPECT_EQ(Got.Root, Want.Root) << "root";
    EXPECT_EQ(Got.AbsRoot, Want.AbsRoot) << "absolute root";
    EXPECT_EQ(Got.Props, Want.Props) << "root properties";
    EXPECT_EQ(Got.Ppi, Want.Ppi) << "resolution";
}

TRVTableItemInfo* TableIn(TCustomRVData* Data) {
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) return t;
    return nullptr;
}

class TableCellRoots : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        Other = std::make_unique<editortest::TTestRodoVudaEdit>();
        Other->SetBounds(0, 0, 400, 300);
        Other->SetStyle(OtherStyle.get());
        Other->SetTempCanvas(Screen.Canvas());
    }
    void TearDown() override {
        if (Other) Other->SetTempCanvas(nullptr);
        Other.reset();
        EditorControlTest::TearDown();
    }
    // Levels one-cell tables, the cell of level k holding "m<k>" and the next table; the
    // outermost table, not yet in a document (made for Into).
    static TRVTableItemInfo* MakeNest(TCustomRVData* Into, int Levels) {
        TRVTableItemInfo* outer = nullptr;
        TCustomRVData* into = Into;
        for (int level = 1; level <= Levels; ++level) {
            TRVTableItemInfo* t = RVCreateTableItem(into, 1, 1);
            TRVTableCellData* cell = t->Cells(0, 0);
            cell->Clear();
            const std::string text = "m" + std::to_string(level);
            cell->AddNL(TRVUnicodeString(text.begin(), text.end()), 0, 0);
            if (outer) into->AddItem(u"", t);
            else outer = t;
            into = cell;
        }
        return outer;
    }
    // The cell of the innermost table below Table.
    static TRVTableCellData* Deepest(TRVTableItemInfo* Table) {
        TRVTableCellData* cell = Table->Cells(0, 0);
        while (TRVTableItemInfo* t = TableIn(cell)) cell = t->Cells(0, 0);
        return cell;
    }

    // The fixed-advance style sheet of a second editor, "Other".
    std::unique_ptr<TRVStyle> OtherStyle = lbtest::MakeFixedAdvanceStyle();
    std::unique_ptr<editortest::TTestRodoVudaEdit> Other;
};

struct TRootCase {
    const char* Name;
    // Changes where the nest lies (Nest: its outermost table, Deep: its deepest cell, both in the
    // editor's document); answers the cell to ask then and sets Want to the document whose
    // answers it must give (null: only the walk's).
    std::function<TRVTableCellData*(TRVTableItemInfo* Nest, TRVTableCellData* Deep, TCustomRVData*& Want)> Act;
};

// A nest of 6 levels in the editor's document: its deepest cell asked (its answers kept), then
// the change, then asked again.
TEST_F(TableCellRoots, ADeepCellAnswersWhatItsDocumentsAreNow) {
    const std::vector<TRootCase> cases = {
        {"nothing changed",
            [this](TRVTableItemInfo*, TRVTableCellData* Deep, TCustomRVData*& Want) {
                Want = D();
                return Deep;
            }},
        {"the nest moved into another document",
            [this](TRVTableItemInfo*, TRVTableCellData* Deep, TCustomRVData*& Want) {
                Other->Data()->DrainFrom(D());
                Want = Other->Data();
                return Deep;
            }},
        {"the nest moved into a cell of a table of another document",
            [this](TRVTableItemInfo*, TRVTableCellData* Deep, TCustomRVData*& Want) {
                TCustomRVData* doc = Other->Data();
                TRVTableItemInfo* host = RVCreateTableItem(doc, 1, 1);
                doc->AddItem(u"", host);
                host->Cells(0, 0)->DrainFrom(D());
                Want = doc;
                return Deep;
            }},
        {"the nest's cell merged into the cell beside it",
            [this](TRVTableItemInfo*, TRVTableCellData* Deep, TCustomRVData*& Want) {
                // A table of two cells in the editor's document; the nest goes into its second
                // cell, whose content the merge moves into the first.
                TCustomRVData* doc = D();
                TRVTableItemInfo* host = RVCreateTableItem(doc, 1, 2);
                host->Cells(0, 1)->DrainFrom(doc);
                doc->AddItem(u"", host);
                host->MergeCells(0, 0, 2, 1, true, false);
                EXPECT_EQ(host->Cells(0, 1), nullptr) << "merged";
                Want = doc;
                return Deep;
            }},
        {"another style sheet given to the editor",
            [this](TRVTableItemInfo*, TRVTableCellData* Deep, TCustomRVData*& Want) {
                E->SetStyle(OtherStyle.get());
                Want = D();
                return Deep;
            }},
        {"the outermost cell opened in the cell editor",
            [this](TRVTableItemInfo* Nest, TRVTableCellData* Deep, TCustomRVData*& Want) {
                Nest->EditCell(0, 0);
                EXPECT_NE(E->TopLevelEditor(), E.get()) << "a cell editor is open";
                Want = nullptr;
                return Deep;
            }},
        {"the outermost cell's editor opened and closed",
            [this](TRVTableItemInfo* Nest, TRVTableCellData* Deep, TCustomRVData*& Want) {
                Nest->EditCell(0, 0);
                ExpectSame(Asked(Deep), Walked(Deep));
                Nest->DestroyInplace(true);
                Want = D();
                return Deep;
            }},
    };
    for (const TRootCase& c : cases) {
        SCOPED_TRACE(c.Name);
        E->Clear();
        Other->Clear();
        D()->AddNL(u"x", 0, 0);
        TRVTableItemInfo* nest = MakeNest(D(), 6);
        D()->AddItem(u"", nest);
        D()->AddNL(u"y", 0, 0);
        E->SetStyle(Style.get());
        Format();
        TRVTableCellData* deep = Deepest(nest);
        ExpectSame(Asked(deep), Walked(deep));
        ASSERT_EQ(deep->GetAbsoluteRootData(), D());
        TCustomRVData* want = nullptr;
        TRVTableCellData* cell = c.Act(nest, deep, want);
        ASSERT_NE(cell, nullptr);
        const TAnswers now = Asked(cell);
        ExpectSame(now, Walked(cell));
        if (want) {
            EXPECT_EQ(now.AbsRoot, want);
            EXPECT_EQ(now.Style, want->GetRVStyle());
        }
        // Asked again, kept.
        ExpectSame(Asked(cell), Walked(cell));
        if (TRVTableItemInfo* t = TableIn(D())) t->DestroyInplace(true);
    }
}

// A nest inserted in the editor as one step: undone, its cells answer for the undo list's table
// (no document); redone, for the editor's document again; also when asked between the steps.
TEST_F(TableCellRoots, ADeepCellFollowsUndoAndRedoOfItsTablesInsertion) {
    BuildAndFormat("x/0/0");
    Caret(0, 1);
    TRVTableItemInfo* nest = MakeNest(D(), 5);
    TRVTableCellData* deep = Deepest(nest);
    ASSERT_TRUE(E->InsertItem(u"", nest));
    ASSERT_TRUE(PumpMessages());
    ExpectSame(Asked(deep), Walked(deep));
    EXPECT_EQ(deep->GetAbsoluteRootData(), D());
    EXPECT_EQ(deep->GetRVStyle(), Style.get());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        E->Undo();
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(TableIn(D()), nullptr);
        ExpectSame(Asked(deep), Walked(deep));
        E->Redo();
        ASSERT_TRUE(PumpMessages());
        ASSERT_EQ(TableIn(D()), nest);
        ExpectSame(Asked(deep), Walked(deep));
        EXPECT_EQ(deep->GetAbsoluteRootData(), D());
        EXPECT_EQ(deep->GetRVStyle(), Style.get());
    }
}

}  // namespace
}  // namespace cellroots
