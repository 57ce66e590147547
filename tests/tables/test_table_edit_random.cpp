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

// The shapes of table the edits below are made in.
enum class TEditTableShape { Auto, Fixed, FixedColumns, Nested, RowSpan };

// The edits one session of the cell editor makes in a cell: characters typed at the end of its
// text (Enter as "\r", Backspace as "\b").
struct TCellEdit {
    const char* Name;
    Integer Row, Col;
    const char16_t* Keys;
};

class TableCellEditLayout : public TableRandomEdits {
protected:
    // "x", a table of 6 x 3 cells ("r1c1" ... "r6c3") of the shape, "y"; formatted, the tables in
    // edit mode. Answers the table the edits go to (the inner one of a nested table).
    TRVTableItemInfo* StartShape(TEditTableShape Shape) {
        D()->Clear();
        D()->AddNL(u"x", 0, 0);
        T = RVCreateTableItem(D(), 6, 3);
        if (Shape == TEditTableShape::RowSpan) T->Rows()->MergeCells(1, 0, 1, 3, true, false, false);
        for (Integer r = 0; r < 6; ++r)
            for (Integer c = 0; c < 3; ++c)
                if (TRVTableCellData* cell = T->Cells(r, c)) {
                    const std::string s = "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1);
                    cell->Clear();
                    cell->AddNL(TRVUnicodeString(s.begin(), s.end()), 0, 0);
                }
        if (Shape == TEditTableShape::Fixed) T->SetBestWidth(400);
        if (Shape == TEditTableShape::FixedColumns)
            for (Integer r = 0; r < 6; ++r)
                for (Integer c = 0; c < 3; ++c) T->Cells(r, c)->SetBestWidth(60 + 20 * c);
        TRVTableItemInfo* target = T;
        if (Shape == TEditTableShape::Nested) {
            TRVTableCellData* cell = T->Cells(4, 1);
            target = RVCreateTableItem(cell, 3, 2);
            for (Integer r = 0; r < 3; ++r)
                for (Integer c = 0; c < 2; ++c) {
                    const std::string s = "in" + std::to_string(r + 1) + std::to_string(c + 1);
                    target->Cells(r, c)->Clear();
                    target->Cells(r, c)->AddNL(TRVUnicodeString(s.begin(), s.end()), 0, 0);
                }
            cell->AddItem(u"", target);
        }
        D()->AddItem(u"", T);
        D()->AddNL(u"y", 0, 0);
        Format();
        for (TRVTableItemInfo* t : {T, target}) {
            t->State().Include(rvtsInserted);
            t->State().Include(rvtsEditMode);
        }
        return target;
    }

    // Opens the editor of the cell at (Row, Col) of Table (through the outer cell for a nested
    // table), puts the caret at the end of its text and types Keys.
    void EditInCell(TRVTableItemInfo* Table, Integer Row, Integer Col, const char16_t* Keys) {
        if (Table != T) T->EditCell(4, 1);
        Table->EditCell(Row, Col);
        TCustomRodoVudaEdit* e = E->TopLevelEditor();
        ASSERT_NE(e, E.get()) << "the cell editor did not open";
        TRVEditRVData* d = e->EditRVData();
        const Integer last = d->ItemCount() - 1;
        d->SetSelectionBounds(last, d->GetOffsAfterItem(last), last, d->GetOffsAfterItem(last));
        for (const char16_t* k = Keys; *k; ++k) {
            Word key = *k == u'\r' ? fmx::vkReturn : *k == u'\b' ? fmx::vkBack : 0;
            char16_t ch = key ? 0 : *k;
            E->TopLevelEditor()->KeyDown(key, ch, {});
        }
        ASSERT_TRUE(PumpMessages());
    }

    // The edits below, one session of the cell editor each, in a table of the shape: after each
    // (the editor closed) the layout is the one a fresh formatting of the saved document gives.
    void ExpectEditsLayAsFresh(TEditTableShape Shape) {
        const TCellEdit edits[] = {
            {"a letter in the last row", 5, 2, u"a"},
            {"a line added in the last row", 5, 2, u"\rb"},
            {"the line removed again", 5, 2, u"\b\b"},
            {"a long word widening its column", 5, 1, u" Supercalifragilistic"},
            {"the long word taken back", 5, 1, u"\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"},
            {"lines wrapping in a row above", 2, 0, u" one two three four five six seven eight nine ten eleven twelve"},
            {"a letter in the first row", 0, 1, u"z"},
            {"two lines and a letter in the middle", 3, 2, u"\r\rq"},
        };
        TRVTableItemInfo* table = StartShape(Shape);
        for (const TCellEdit& edit : edits) {
            SCOPED_TRACE(edit.Name);
            const Integer row = std::min(edit.Row, table->RowCount() - 1), col = std::min(edit.Col, table->ColCount() - 1);
            if (!table->Cells(row, col)) continue;
            EditInCell(table, row, col, edit.Keys);
            if (HasFatalFailure()) return;
            if (table != T) table->DestroyInplace();
            T->DestroyInplace();
            ASSERT_TRUE(PumpMessages());
            const std::string fresh = FreshLayout();
            ASSERT_NE(fresh.find("table "), std::string::npos) << "the saved table was not read back";
            EXPECT_EQ(rvtest::DumpDrawItems(D()), fresh);
        }
    }
};

// Edits in the cell editor lay the table out from the edited cell alone while its columns stay
// (the rows below moved by its height's change) and from the kept widths of the other cells when
// a column moves: after each edit the document's layout, the table's column widths, row heights
// and every cell's lines, is exactly the one a formatting from scratch gives to the saved
// document: a letter, a line added and removed, a word widening its column and narrowing it
// again, lines wrapping in a narrow cell, in a table as wide as the window, one of a width of its
// own, one of fixed column widths, a table in a cell, and beside a cell spanning rows.
TEST_F(TableCellEditLayout, EditsInATableAsWideAsTheWindowLayItOutAsAFreshFormatting) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    ExpectEditsLayAsFresh(TEditTableShape::Auto);
}

TEST_F(TableCellEditLayout, EditsInATableOfItsOwnWidthLayItOutAsAFreshFormatting) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    ExpectEditsLayAsFresh(TEditTableShape::Fixed);
}

TEST_F(TableCellEditLayout, EditsInATableOfFixedColumnsLayItOutAsAFreshFormatting) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    ExpectEditsLayAsFresh(TEditTableShape::FixedColumns);
}

TEST_F(TableCellEditLayout, EditsInANestedTableLayBothOutAsAFreshFormatting) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    ExpectEditsLayAsFresh(TEditTableShape::Nested);
}

TEST_F(TableCellEditLayout, EditsBesideACellSpanningRowsLayTheTableOutAsAFreshFormatting) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    ExpectEditsLayAsFresh(TEditTableShape::RowSpan);
}

// A short word and a new line typed in the last row of a long table lay out that cell alone: the
// other cells keep the lines they had (no cell of the first row is formatted again) and their
// places; then a word wider than its column, and the layout is still a fresh one.
TEST_F(TableCellEditLayout, AKeyInTheLastRowLaysOutThatCellAlone) {
    if (!HaveFont()) GTEST_SKIP() << "DejaVu Sans not installed";
    D()->Clear();
    D()->AddNL(u"x", 0, 0);
    T = RVCreateTableItem(D(), 40, 3);
    for (Integer r = 0; r < 40; ++r)
        for (Integer c = 0; c < 3; ++c) {
            const std::string s = "r" + std::to_string(r + 1) + "c" + std::to_string(c + 1);
            T->Cells(r, c)->Clear();
            T->Cells(r, c)->AddNL(TRVUnicodeString(s.begin(), s.end()), 0, 0);
        }
    D()->AddItem(u"", T);
    D()->AddNL(u"y", 0, 0);
    Format();
    T->State().Include(rvtsInserted);
    T->State().Include(rvtsEditMode);
    const struct {
        const char* Name;
        const char16_t* Keys;
        bool ColumnsMove;
    } edits[] = {{"a word", u" a", false}, {"a new line", u"\rb", false},
        {"a word wider than its column", u" Supercalifragilistic", true}};
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.Name);
        const char16_t* keys = edit.Keys;
        TRVTableCellData* first = T->Cells(0, 0);
        ASSERT_GT(first->DrawItems->Count(), 0);
        const TRVDrawLineInfo* line = first->DrawItems->Get(0);
        const TRVCoord top = T->Cells(39, 0)->Top();
        EditInCell(T, 39, 2, keys);
        if (HasFatalFailure()) return;
        // (A word wider than its column moves the columns: every cell is laid out at its width.)
        if (!edit.ColumnsMove) EXPECT_EQ(first->DrawItems->Get(0), line);
        EXPECT_EQ(T->Cells(39, 0)->Top(), top);
        T->DestroyInplace();
        ASSERT_TRUE(PumpMessages());
        EXPECT_EQ(rvtest::DumpDrawItems(D()), FreshLayout());
    }
}

}  // namespace
