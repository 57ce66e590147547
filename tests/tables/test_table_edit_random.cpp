// Random edits of a table in the editor control, with real fonts: rows and columns inserted,
// cells merged and split, words and new lines typed into cells through the cell editor. After
// every sequence (the cell editor closed) the table's layout is exactly the one a fresh
// formatting of the saved RVF gives in another editor: the same draw items, column and row
// starts and sizes and cell rectangles, to the last fraction (no pixel of tolerance). The
// document is "x", the table, "y" in an editor 640 pixels wide (the table 630); its text in
// DejaVu Sans of sizes whose line heights are fractions of a pixel.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TableGridTestUtil.h"
#include "editing/EditorControlTestUtil.h"
#include "fmx/Font.h"
#include "support/RVTestLayoutDump.h"
#include "support/RVTestTableGrid.h"
#include "tables/fmxRVTableInplace.h"

namespace {

// The text styles of the edited documents: DejaVu Sans at 12, 10.5 and 9 points.
void SetRandomEditFonts(TRVStyle* S) {
    while (S->TextStyles()->Count() < 3) S->TextStyles()->Add();
    while (S->ParaStyles()->Count() < 1) S->ParaStyles()->Add();
    const double sizes[] = {12, 10.5, 9};
    for (Integer i = 0; i < 3; ++i) {
        S->TextStyles()->GetItem(i)->SetFontName(u"DejaVu Sans");
        S->TextStyles()->GetItem(i)->SetSize(static_cast<float>(sizes[i]));
    }
}

class TableRandomEdits : public editortest::EditorControlTest {
protected:
    void SetUp() override {
        static const bool queue = (fmxRVMessagesInitialization(), true);
        (void)queue;
        EditorControlTest::SetUp();
        auto saved = E->OnChange;
        E.reset();
        Style = std::make_unique<TRVStyle>();  // the real drawing interface: Qt's fonts
        SetRandomEditFonts(Style.get());
        Style->SetUseSound(false);
        E = std::make_unique<editortest::TTestRodoVudaEdit>();
        E->SetBounds(0, 0, 640, 480);
        E->SetStyle(Style.get());
        E->SetTempCanvas(Screen.Canvas());
        E->OnChange = saved;
        // The table class of -60, as the start-up registers it, for reading the saved RVF.
        TRVItemFactory* f = RVGetItemFactory();
        if (f->TableStyleNo != rvsTable || !f->TableItemClass) {
            fmxRVTableInitialization();
            FOwnTables = true;
        }
    }
    void TearDown() override {
        EditorControlTest::TearDown();
        if (FOwnTables) fmxRVTableFinalization();
    }

    Integer Rand(Integer N) { return N <= 0 ? 0 : static_cast<Integer>(Rng() % static_cast<unsigned>(N)); }

    // The cell at a random position of the grid, or the merged cell covering it.
    void RandomCell(Integer& Row, Integer& Col) {
        Integer r = Rand(T->RowCount()), c = Rand(T->ColCount());
        Row = r;
        Col = c;
        if (!T->Cells(r, c)) T->Rows()->GetMainCell(r, c, Row, Col);
    }

    // A table command as an editor's table menu runs it: bracketed by the item-modify calls of
    // the editor holding the table, then the change reported.
    void TableCommand(const std::function<void()>& Op) {
        const Integer no = T->GetMyItemNo();
        TRVCoord data = 0;
        E->BeginItemModify(no, data);
        Op();
        E->EndItemModify(no, data);
        E->Change();
    }

    void TypeInCell() {
        Integer r, c;
        RandomCell(r, c);
        T->EditCell(r, c);
        TCustomRodoVudaEdit* cell = E->InplaceEdit();
        if (!cell) return;
        static const char16_t* const words[] = {u"word ", u"two words ", u"a longer run of text that wraps in a narrow cell ",
                                                u"x", u"Typed"};
        const Integer n = 1 + Rand(3);
        for (Integer i = 0; i < n; ++i) {
            if (Rand(4) == 0) {
                Word key = fmx::vkReturn;
                char16_t ch = 0;
                E->TopLevelEditor()->KeyDown(key, ch, {});
            } else {
                E->TopLevelEditor()->InsertText(words[Rand(5)]);
            }
        }
    }

    // One random edit; its name, for the trace.
    std::string RandomEdit() {
        Integer r, c;
        RandomCell(r, c);
        switch (Rand(7)) {
        case 0:
        case 1:
            TypeInCell();
            return "type " + std::to_string(r) + "," + std::to_string(c);
        case 2: {
            if (T->RowCount() >= 7) return "";
            const bool below = Rand(2);
            const Integer n = 1 + Rand(2);
            TableCommand([&] {
                T->Select(r, c, 0, 0);
                if (below) T->InsertRowsBelow(n);
                else T->InsertRowsAbove(n);
            });
            return std::string(below ? "rows below " : "rows above ") + std::to_string(r) + "," + std::to_string(c);
        }
        case 3: {
            if (T->ColCount() >= 7) return "";
            const bool right = Rand(2);
            TableCommand([&] {
                T->Select(r, c, 0, 0);
                if (right) T->InsertColsRight(1);
                else T->InsertColsLeft(1);
            });
            return std::string(right ? "col right " : "col left ") + std::to_string(r) + "," + std::to_string(c);
        }
        case 4: {
            const Integer rs = Rand(3), cs = Rand(3);
            T->Select(r, c, rs, cs);
            if (!T->CanMergeSelectedCells(true)) {
                T->Deselect();
                return "";
            }
            TableCommand([&] { T->MergeSelectedCells(true); });
            T->Deselect();
            return "merge " + std::to_string(r) + "," + std::to_string(c) + " +" + std::to_string(rs) + "+" +
                   std::to_string(cs);
        }
        case 5:
            TableCommand([&] {
                T->Select(r, c, 0, 0);
                T->SplitSelectedCellsVertically(2);
            });
            T->Deselect();
            return "split vertically " + std::to_string(r) + "," + std::to_string(c);
        default:
            TableCommand([&] {
                T->Select(r, c, 0, 0);
                T->SplitSelectedCellsHorizontally(2);
            });
            T->Deselect();
            return "split horizontally " + std::to_string(r) + "," + std::to_string(c);
        }
    }

    // The layout of the document formatted afresh from its RVF in another editor.
    std::string FreshLayout() {
        rtl::TMemoryStream s;
        EXPECT_TRUE(E->SaveRVFToStream(&s, false));
        TRVStyle style;
        SetRandomEditFonts(&style);
        editortest::TTestRodoVudaEdit other;
        other.SetBounds(0, 0, 640, 480);
        other.SetStyle(&style);
        other.SetTempCanvas(Screen.Canvas());
        s.SetPosition(0);
        EXPECT_TRUE(other.LoadRVFFromStream(&s));
        other.Format();
        const std::string r = rvtest::DumpDrawItems(other.RVData.get());
        other.SetTempCanvas(nullptr);
        return r;
    }

    // The document "x", a 3 x 3 table of the letters a to i (the cells of the column EmptyCol left
    // as new cells are), "y"; formatted, the table in edit mode.
    void StartDocument(Integer EmptyCol = -1) {
        D()->Clear();
        D()->AddNL(u"x", 0, 0);
        T = RVCreateTableItem(D(), 3, 3);
        gridtest::Fill(T, "abcdefghi");
        if (EmptyCol >= 0)
            for (Integer r = 0; r < 3; ++r) gridtest::ResetCell(T->Cells(r, EmptyCol));
        D()->AddItem(u"", T);
        D()->AddNL(u"y", 0, 0);
        Format();
        T->State().Include(rvtsInserted);
        T->State().Include(rvtsEditMode);
    }

    // Runs the random sequence of a seed: Steps edits of a 3 x 3 table, the cell editor closed at
    // the end. Answers the layout and the fresh one; Trace gets the edits.
    void RunSequence(unsigned Seed, int Steps, std::string& Layout, std::string& Fresh, std::string& Trace) {
        Rng.seed(Seed);
        StartDocument();
        Trace.clear();
        for (int step = 0; step < Steps; ++step) {
            const std::string name = RandomEdit();
            ASSERT_TRUE(PumpMessages());
            if (!name.empty()) Trace += name + "; ";
            ASSERT_EQ(rvtest::CheckTableGrid(T), "") << Trace;
        }
        T->DestroyInplace();
        ASSERT_TRUE(PumpMessages());
        Layout = rvtest::DumpDrawItems(D());
        Fresh = FreshLayout();
        ASSERT_NE(Fresh.find("table "), std::string::npos) << "the saved table was not read back";
    }

    bool HaveFont() { return fmx::GetFontMetrics(fmx::TFont(u"DejaVu Sans", 16)).LineValid; }

    std::mt19937 Rng;
    TRVTableItemInfo* T = nullptr;
    bool FOwnTables = false;

    // The sequence of Seed: its layout equals the fresh one (the edits in the failure message).
    void ExpectFreshLayout(unsigned Seed) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::string layout, fresh, trace;
        RunSequence(Seed, 8, layout, fresh, trace);
        if (HasFatalFailure()) return;
        EXPECT_EQ(layout, fresh) << "after " << trace;
    }
};

// The sequences whose row heights came out otherwise than in a fresh layout, to the last bit,
// while the row starts were equal (the heights were refitted to the rounded starts from their
// unrounded values, so the sizes before rounding left their trace): 7 of the 600 below.
TEST_F(TableRandomEdits, RowsAsAFreshLayoutGivesThem) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    for (unsigned seed : {15u, 96u, 100u, 333u, 491u, 576u, 582u}) ExpectFreshLayout(seed);
}

// New lines typed into a cell of an empty column: its empty paragraphs need no width, and the
// closed cell claims 10 pixels for them; the columns laid out while the cell editor was open are
// the ones a fresh layout gives once it closes.
TEST_F(TableRandomEdits, NewLinesInAnEmptyCellLeaveTheColumnsAFreshLayoutGives) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    StartDocument(1);
    T->EditCell(1, 1);
    ASSERT_NE(E->InplaceEdit(), nullptr);
    for (int i = 0; i < 2; ++i) {
        Word key = fmx::vkReturn;
        char16_t ch = 0;
        E->TopLevelEditor()->KeyDown(key, ch, {});
    }
    ASSERT_TRUE(PumpMessages());
    T->DestroyInplace();
    ASSERT_TRUE(PumpMessages());
    EXPECT_EQ(rvtest::DumpDrawItems(D()), FreshLayout());
}

// The sequences whose columns differed from a fresh layout after the last edit typed new lines
// into an empty cell and the cell editor closed: while the editor was open the cell's empty
// paragraphs claimed no width, the closed cell 10 pixels, and the table kept the columns laid
// out with the editor's measure.
TEST_F(TableRandomEdits, ColumnsAfterTheCellEditorClosesAsAFreshLayoutGivesThem) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    for (unsigned seed : {59u, 164u, 496u, 527u}) ExpectFreshLayout(seed);
}

// 600 random sequences of 8 edits: each leaves the layout a fresh formatting gives (before the
// partial reformat kept fractions of a pixel, every one of them left the paragraph after the
// table a fraction of a pixel lower).
TEST_F(TableRandomEdits, LeaveTheLayoutAFreshFormattingGives) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    for (unsigned seed = 1; seed <= 600; ++seed) {
        ExpectFreshLayout(seed);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
