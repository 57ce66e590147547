// Cells formatted by their table within a formatting of the document: the width a cell's
// document gets (its lines' needed width is known from the minimum width its table measured in
// the same formatting, when that fits), and the answers a cell keeps while one formatting runs
// (its paddings' resolution, its options, its style sheet, its canvas), which must follow the
// document from one formatting to the next and outside formatting. The style sheet measures in
// pixels at 96 dpi with the recording interface: every character is 10 wide.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "document/fmxRVFormatPass.h"
#include "style/fmxRVStyle.h"

namespace rvtest {
namespace {

class TableCellPasses : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        Doc.Canvas = Screen.Canvas();
        Doc.LeftMargin = Doc.RightMargin = 0;
        Doc.Width = 400;
    }
    // A 1 x 2 table of cell paddings HPadding whose columns are W0 and W1 wide (widths stored
    // with the table are used as they are, even below the cells' minimum widths). The table is
    // as wide as its columns, their paddings, the cell spacing (2) and the border spacing (2
    // on each side).
    TRVTableItemInfo* TableOfWidths(Integer W0, Integer W1, Integer HPadding = 1) {
        TRVTableItemInfo* t = AddTable(1, 2);
        t->SetCellHPadding(HPadding);
        t->FStoredColWidths = std::make_unique<TRVTableStoredColWidths>();
        t->FStoredColWidths->ppxDevice = 96;
        t->FStoredColWidths->TableWidth = W0 + W1 + 4 * HPadding + 2 + 4;
        t->FStoredColWidths->ColWidths.Add(W0);
        t->FStoredColWidths->ColWidths.Add(W1);
        return t;
    }
    // A paragraph style with the given left indent, that does not wrap when NoWrap.
    Integer Para(TRVStyleLength LeftIndent, bool NoWrap) {
        TRVStyle* style = Doc.GetRVStyle();
        style->ParaStyles()->Add();
        const Integer no = style->ParaStyles()->Count() - 1;
        TParaInfo* p = style->ParaStyles()->GetItem(no);
        p->SetLeftIndent(LeftIndent);
        if (NoWrap) {
            TRVParaOptions o = p->Options();
            o.Include(rvpaoNoWrap);
            p->SetOptions(o);
        }
        return no;
    }
    void Format(TRVTableItemInfo* t) {
        t->Changed();
        Doc.Format(false, false, nullptr);
    }

    fmx::TBitmap Screen{100, 100};
};

std::string PassNum(TRVCoord v) {
    const long r = std::lround(v * 100);
    std::string s = std::to_string(r / 100);
    if (r % 100) s += "." + std::to_string(std::labs(r % 100));
    return s;
}

// "<document width of cell 0>/<its text width>, <the same of cell 1>"
std::string CellDocWidthsDump(TRVTableItemInfo* t) {
    std::string s;
    for (Integer c = 0; c < 2; ++c) {
        TRVTableCellData* cell = t->GetCells(0, c);
        if (c) s += ", ";
        s += PassNum(cell->DocumentWidth) + "/" + PassNum(cell->GetWidth());
    }
    return s;
}

struct NeededWidthCase {
    const char* Name;
    std::u16string Text0;
    TRVStyleLength Indent0;
    bool NoWrap0;
    std::u16string Text1;
    const char* Expected;
};

// Column 0 is 30 wide, column 1 200. A cell's document is as wide as its text area unless its
// lines need more: text that wraps never does (a long word is cut), a paragraph that does not
// wrap needs its text, an indent needs itself.
TEST_F(TableCellPasses, ACellIsAsWideAsItsLinesNeed) {
    const std::vector<NeededWidthCase> cases = {
        {"short word", u"ab", 0, false, u"ab", "30/30, 200/200"},
        {"long word wraps", u"abcdefgh", 0, false, u"ab", "30/30, 200/200"},
        {"no-wrap text wider than the cell", u"abcdefgh", 0, true, u"ab", "80/30, 200/200"},
        {"no-wrap text within the cell", u"ab", 0, true, u"abcdefgh", "30/30, 200/200"},
        {"indent wider than the cell", u"ab", 50, false, u"ab", "50/30, 200/200"},
        // The wide cell's minimum (80) is not the narrow cell's.
        {"no-wrap text beside a wide neighbour", u"abcdefgh", 0, true, u"abcdefghijklmnop", "80/30, 200/200"},
    };
    for (const NeededWidthCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Clear();
        TRVTableItemInfo* t = TableOfWidths(30, 200);
        TRVTableCellData* cell = t->GetCells(0, 0);
        cell->SetItemTextW(0, c.Text0);
        if (c.Indent0 || c.NoWrap0) cell->GetItem(0)->ParaNo = Para(c.Indent0, c.NoWrap0);
        t->GetCells(0, 1)->SetItemTextW(0, c.Text1);
        Format(t);
        EXPECT_EQ(CellDocWidthsDump(t), c.Expected);
        // Formatted again, the cells keep their widths.
        Format(t);
        EXPECT_EQ(CellDocWidthsDump(t), c.Expected);
    }
}

// What a cell keeps for one formatting follows the document: a change between two
// formattings is seen by the next one, and a question outside formatting sees it at once.
TEST_F(TableCellPasses, CellAnswersFollowTheDocumentBetweenFormattings) {
    TRVTableItemInfo* t = TableOfWidths(100, 100, 10);
    TRVTableCellData* cell = t->GetCells(0, 0);
    cell->SetItemTextW(0, u"ab");
    Format(t);
    // Paddings of 10 pixels at 96 dpi: the cell is 100 + 2 * 10 wide, its text 100.
    auto widths = [cell] {
        return PassNum(cell->Width()) + " " + PassNum(cell->GetWidth()) + " " + PassNum(cell->DocumentWidth);
    };
    EXPECT_EQ(widths(), "120 100 100");

    // At twice the resolution the paddings are 20: asked outside formatting, the text area of
    // the cell as laid out shrinks at once; the next formatting lays the cell out anew.
    Doc.Props.ZoomPercent = 200;
    EXPECT_EQ(PassNum(cell->GetWidth()), "80");
    Format(t);
    EXPECT_EQ(widths(), "140 100 100");
    Doc.Props.ZoomPercent = 100;

    // Options: the cell answers the document's, without the client text width.
    TRVOptions o = Doc.GetOptions();
    o.Include(rvoShowHiddenText);
    o.Include(rvoClientTextWidth);
    Doc.SetOptions(o);
    Format(t);
    EXPECT_TRUE(cell->GetOptions().Contains(rvoShowHiddenText));
    EXPECT_FALSE(cell->GetOptions().Contains(rvoClientTextWidth));
    o.Exclude(rvoShowHiddenText);
    Doc.SetOptions(o);
    EXPECT_FALSE(cell->GetOptions().Contains(rvoShowHiddenText));
    Format(t);
    EXPECT_FALSE(cell->GetOptions().Contains(rvoShowHiddenText));

    // The style sheet: another one given to the document is the cell's.
    TRVStyle* first = Doc.GetRVStyle();
    EXPECT_EQ(cell->GetRVStyle(), first);
    TRVStyle otherStyle;
    Doc.SetRVStyle(&otherStyle);
    EXPECT_EQ(cell->GetRVStyle(), &otherStyle);
    Doc.SetRVStyle(first);
    Format(t);
    EXPECT_EQ(cell->GetRVStyle(), first);

    // The canvas: another one given to the document is the cell's, at once and after the next
    // formatting.
    EXPECT_EQ(cell->GetCanvas(), Screen.Canvas());
    fmx::TBitmap otherScreen(10, 10);
    Doc.Canvas = otherScreen.Canvas();
    EXPECT_EQ(cell->GetCanvas(), otherScreen.Canvas());
    Format(t);
    EXPECT_EQ(cell->GetCanvas(), otherScreen.Canvas());
    Doc.Canvas = Screen.Canvas();
    Format(t);
    EXPECT_EQ(cell->GetCanvas(), Screen.Canvas());
}

// Within one formatting a cell keeps the documents above it (its root, its absolute root, the
// same as formatted documents, the root's properties), but only while it stays in its row: a cell
// taken out of its row answers for itself at once, and again for the table's document once back.
TEST_F(TableCellPasses, CellRootsFollowTheCellWithinAFormatting) {
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVTableCellData* cell = t->GetCells(0, 1);
    struct RootCase {
        const char* Name;
        const void* (*Ask)(TRVTableCellData*);
        const void* InRow;     // the answer while the cell is in its row
        const void* Detached;  // the answer while it is out of it
    };
    const std::vector<RootCase> cases = {
        {"root", [](TRVTableCellData* c) -> const void* { return c->GetRootData(); }, &Doc, cell},
        {"absolute root", [](TRVTableCellData* c) -> const void* { return c->GetAbsoluteRootData(); }, &Doc, cell},
        {"root as formatted", [](TRVTableCellData* c) -> const void* { return c->GetRootFormattedData(); }, &Doc,
            nullptr},
        {"absolute root as formatted",
            [](TRVTableCellData* c) -> const void* { return c->GetAbsoluteRootFormattedData(); }, &Doc, nullptr},
        {"root properties", [](TRVTableCellData* c) -> const void* { return c->GetRootProperties(); }, &Doc.Props,
            nullptr},
    };
    rtl::TObject undoRecord;
    TRVDataList* row = cell->FList;
    TRVFormatPassScope pass;
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Ask(cell), c.InRow);
        EXPECT_EQ(c.Ask(cell), c.InRow);  // kept
    }
    cell->MovingToUndoList(&undoRecord);
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Ask(cell), c.Detached);
    }
    cell->MovingFromUndoList();
    cell->FList = row;
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Ask(cell), c.InRow);
    }
}

struct PaddingCase {
    TRVStyleLength H, V;
};

// A cell's text area and the offsets of its document are its rectangle less the table's
// horizontal and vertical paddings, each converted once a formatting and kept apart: asked in
// turn, within a formatting and outside one, and after the paddings changed.
TEST_F(TableCellPasses, CellPaddingsKeptApartWithinAFormatting) {
    TRVTableItemInfo* t = AddTable(2, 2);
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 2; ++c) {
            t->GetCells(r, c)->SetItemTextW(0, u"ab");
            t->GetCells(r, c)->SetVAlign(rvcTop);
        }
    const std::vector<PaddingCase> cases = {{10, 4}, {4, 10}, {0, 7}, {7, 0}, {6, 6}, {1, 3}};
    for (const PaddingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.H) + " x " + std::to_string(c.V));
        t->SetCellHPadding(c.H);
        t->SetCellVPadding(c.V);
        Format(t);
        TRVTableCellData* cell = t->GetCells(1, 1);
        // "<text width> <text height> <left of the text> <top of the text>" from the cell's
        // answers, and the same from its rectangle and the paddings.
        auto answers = [cell] {
            return PassNum(cell->GetWidth()) + " " + PassNum(cell->GetHeight()) + " " + PassNum(-cell->GetHOffs()) +
                   " " + PassNum(-cell->GetVOffs());
        };
        const std::string expected = PassNum(cell->Width() - 2 * c.H) + " " + PassNum(cell->Height() - 2 * c.V) +
                                     " " + PassNum(t->MyClientLeft + cell->Left() + c.H) + " " +
                                     PassNum(t->MyClientTop + cell->Top() + c.V);
        EXPECT_EQ(answers(), expected);
        {
            TRVFormatPassScope pass;
            EXPECT_EQ(answers(), expected);
            EXPECT_EQ(answers(), expected);
        }
        EXPECT_EQ(answers(), expected);
    }
}

}  // namespace
}  // namespace rvtest
