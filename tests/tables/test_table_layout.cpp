// Table layout: the minimum width of a table and its column widths. The document's style sheet
// measures in pixels at 96 dpi, so table lengths are pixels; cells get content minimums through
// paragraph indents (an empty cell is as narrow as its paragraph's indents). Expected values
// are worked out from the layout rules by hand (defaults: padding 1, cell spacing 2, border
// spacing 2, no borders).
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

#include "TablesTestUtil.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormat.h"
#include "support/RVTestLayoutDump.h"
#include "rtl/Classes.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVGrIn.h"

namespace rvtest {
namespace {

class TableLayout : public TablesTest {
public:
    // A paragraph style whose left indent is MinWidth: an empty cell in it needs MinWidth.
    Integer ParaOfWidth(TRVStyleLength MinWidth) {
        TRVStyle* style = Doc.GetRVStyle();
        style->ParaStyles()->Add();
        const Integer no = style->ParaStyles()->Count() - 1;
        style->ParaStyles()->GetItem(no)->SetLeftIndent(MinWidth);
        return no;
    }
    void SetCellMin(TRVTableItemInfo* t, Integer Row, Integer Col, TRVStyleLength MinWidth) {
        t->GetCells(Row, Col)->GetItem(0)->ParaNo = ParaOfWidth(MinWidth);
    }
};

std::string Num(TRVCoord v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// "W=<table width> cols=<w0>,<w1>,..."
std::string WidthDump(const TRVTableItemFormattingInfo* f) {
    std::string s = "W=" + Num(f->FWidth) + " cols=";
    for (Integer i = 0; i < f->ColWidths.Count(); ++i) s += (i ? "," : "") + Num(f->ColWidths[i]);
    return s;
}

// ---------------------------------------------------------------- minimum width

struct MinWidthCase {
    const char* Name;
    Integer Rows, Cols;
    std::function<void(TableLayout&, TRVTableItemInfo*)> Setup;
    TRVCoord WithBest, WithoutBest;
};

TEST_F(TableLayout, MinimumWidths) {
    const std::vector<MinWidthCase> cases = {
        // 2 (border width + border spacing) = 4.
        {"empty", 1, 1, [](TableLayout&, TRVTableItemInfo* t) { t->Rows()->Reset(0, 0); }, 4, 4},
        // 2 hp + 2 (bw + bs) + 2 cb = 2 + 4.
        {"1x1 default", 1, 1, [](TableLayout&, TRVTableItemInfo*) {}, 6, 6},
        {"1x1 content 30", 1, 1, [](TableLayout& f, TRVTableItemInfo* t) { f.SetCellMin(t, 0, 0, 30); }, 36, 36},
        // Extras of 2 columns: 4 hp... 2*2 + (4 + 2) = 10.
        {"1x2 default", 1, 2, [](TableLayout&, TRVTableItemInfo*) {}, 10, 10},
        // A cell over 2 columns needing 100: each column gets 48 (48 + 2 + 2 + 48 + 2 = 102).
        {"span needs 100", 2, 2,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                f.SetCellMin(t, 0, 0, 100);
            },
            106, 106},
        // The same with a small table preferred width: the spreading that prefers preferred
        // columns, none here, so evenly as well.
        {"span needs 100, table 50", 2, 2,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                f.SetCellMin(t, 0, 0, 100);
                t->SetBestWidth(50);
            },
            106, 106},
        // A spanning cell's preferred width counts only with preferred widths.
        {"span best 100", 2, 2,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->GetCells(0, 0)->SetBestWidth(100);
            },
            106, 10},
        {"table percent", 1, 1, [](TableLayout&, TRVTableItemInfo* t) { t->SetBestWidth(-50); }, 6, 6},
        {"table 300", 1, 1, [](TableLayout&, TRVTableItemInfo* t) { t->SetBestWidth(300); }, 300, 6},
        {"column best widths", 1, 2,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(0, 1)->SetBestWidth(50);
            },
            160, 10},
        // Column preferred widths count only while the table has none of its own.
        {"column best, table best", 1, 2,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->SetBestWidth(20);
            },
            20, 10},
        // A percentage in a column makes the column's preferred width 0.
        {"column percent beats 100", 2, 1,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(1, 0)->SetBestWidth(-30);
            },
            6, 6},
        {"ignore content width", 1, 1,
            [](TableLayout& f, TRVTableItemInfo* t) {
                f.SetCellMin(t, 0, 0, 30);
                TRVTableOptions o = t->Options();
                o.Include(rvtoIgnoreContentWidth);
                t->SetOptions(o);
            },
            6, 6},
        // Mixed spreading: column 0 prefers 40, column 1 has no preference; a spanning cell
        // needs 200. Column 0 is filled up to its preference (40), column 1 takes the rest
        // (156): 42 + 2 + 158 = 202. Extras 10.
        {"span over preferred and free", 2, 2,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(1, 0, 2, 1, true, false);
                f.SetCellMin(t, 1, 0, 200);
                t->GetCells(0, 0)->SetBestWidth(40);
                t->SetBestWidth(1);
            },
            206, 206},
        // The preferred column alone is wide enough: it takes the whole span by itself
        // (196 + 2 + 2 + 0 + 2 = 202).
        {"span over a wide preferred column", 2, 2,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(1, 0, 2, 1, true, false);
                f.SetCellMin(t, 1, 0, 200);
                t->GetCells(0, 0)->SetBestWidth(300);
                t->SetBestWidth(1);
            },
            206, 206},
        // Two spans overlapping in column 1, each needing 100: the first gives 48 to columns 0
        // and 1; the second finds column 1 wide enough for its share and widens only column 2
        // to 48. Extras of 3 columns: 6 + 8.
        {"overlapping spans", 3, 3,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->MergeCells(1, 1, 2, 1, true, false);
                f.SetCellMin(t, 0, 0, 100);
                f.SetCellMin(t, 1, 1, 100);
            },
            158, 158},
        // The same with column 0 preferring 60: the first span fills column 0 up to 60 and
        // gives column 1 the rest (36); the second span then spreads 100 over columns 1 and 2
        // evenly (48 each): 60 + 48 + 48 + 14 = 170.
        {"overlapping spans, preferred column", 3, 3,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->MergeCells(1, 1, 2, 1, true, false);
                f.SetCellMin(t, 0, 0, 100);
                f.SetCellMin(t, 1, 1, 100);
                t->GetCells(2, 0)->SetBestWidth(60);
            },
            170, 170},
    };
    for (const MinWidthCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTableItemInfo* t = AddTable(c.Rows, c.Cols);
        c.Setup(*this, t);
        EXPECT_FLOAT_EQ(t->CalcMinWidth(nullptr, nullptr, true), c.WithBest);
        EXPECT_FLOAT_EQ(t->CalcMinWidth(nullptr, nullptr, false), c.WithoutBest);
        EXPECT_FLOAT_EQ(t->GetMinWidth(nullptr, nullptr, &Doc), c.WithBest);
    }
}

TEST_F(TableLayout, MinimumWidthRestoresTheScreenAndDeviceRecord) {
    TRVTableItemInfo* t = AddTable(1, 1);
    // A device of twice the screen's resolution: every length doubles (2 * 2 + 2 * (0 + 4)).
    TRVScreenAndDevice sad;
    sad.ppixDevice = 192;
    sad.ppiyDevice = 192;
    t->cursad = nullptr;
    EXPECT_FLOAT_EQ(t->CalcMinWidth(&sad, nullptr, true), 12);
    EXPECT_EQ(t->cursad, nullptr);
}

TEST_F(TableLayout, HorizontalExtraLeavesRulesOut) {
    TRVTableItemInfo* t = AddTable(1, 3);
    t->SetBorderWidth(3);
    t->SetCellBorderWidth(1);
    t->SetVRuleWidth(5);
    t->SetHRuleWidth(5);
    // 2 (3 + 2) + 2 * 2 + 2 * 3 * 1 = 10 + 4 + 6.
    EXPECT_FLOAT_EQ(t->GetHorzExtraWidth(1), 20);
}


// ---------------------------------------------------------------- column widths

struct ColumnCase {
    const char* Name;
    Integer Rows, Cols;
    TRVCoord DocWidth;
    std::function<void(TableLayout&, TRVTableItemInfo*)> Setup;
    const char* Expected;
};

TEST_F(TableLayout, ColumnWidths) {
    // Defaults: padding 1, cell spacing 2, border spacing 2: the horizontal extra of n columns is
    // 4 + 2 (n - 1); Inner = W - extra; Avail = Inner - 2 n.
    const std::vector<ColumnCase> cases = {
        // Minimums 50, 60, 90, no preferred widths: the table fills the document (600); the
        // rest of Avail (586 - 200 = 386) is shared evenly.
        {"free columns", 1, 3, 600,
            [](TableLayout& f, TRVTableItemInfo* t) {
                f.SetCellMin(t, 0, 0, 50);
                f.SetCellMin(t, 0, 1, 60);
                f.SetCellMin(t, 0, 2, 90);
            },
            "W=600 cols=178.67,188.67,218.67"},
        // Half the document: W 300, Avail 286, 86 to share.
        {"table percent", 1, 3, 600,
            [](TableLayout& f, TRVTableItemInfo* t) {
                f.SetCellMin(t, 0, 0, 50);
                f.SetCellMin(t, 0, 1, 60);
                f.SetCellMin(t, 0, 2, 90);
                t->SetBestWidth(-50);
            },
            "W=300 cols=78.67,88.67,118.67"},
        // A preferred width below the content: the content minimum wins (250 + 2 + 4).
        {"table narrower than content", 1, 1, 600,
            [](TableLayout& f, TRVTableItemInfo* t) {
                f.SetCellMin(t, 0, 0, 250);
                t->SetBestWidth(100);
            },
            "W=256 cols=250"},
        // Every column fixed by absolute widths: the document width does not matter.
        {"all fixed", 1, 2, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(0, 1)->SetBestWidth(200);
            },
            "W=310 cols=100,200"},
        {"all fixed, narrow document", 1, 2, 50,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(0, 1)->SetBestWidth(200);
            },
            "W=310 cols=100,200"},
        // 30 % of Inner (994) is the outer width of column 0: 298.2 - 2; the free column takes
        // the rest of Avail (990).
        {"percent and free", 1, 2, 1000,
            [](TableLayout&, TRVTableItemInfo* t) { t->GetCells(0, 0)->SetBestWidth(-30); },
            "W=1000 cols=296.2,693.8"},
        // 60 % + 60 %: both ask 354.4, 118.8 too much; the cut in proportion would take column
        // 0 below its minimum 300, so it stops there and column 1 gives the rest.
        {"over 100 percent shrunk to the floors", 1, 2, 600,
            [](TableLayout& f, TRVTableItemInfo* t) {
                f.SetCellMin(t, 0, 0, 300);
                f.SetCellMin(t, 0, 1, 50);
                t->GetCells(0, 0)->SetBestWidth(-60);
                t->GetCells(0, 1)->SetBestWidth(-60);
            },
            "W=600 cols=300,290"},
        // Absolute 100, 25 % (148 - 2) and a free column taking the rest of 586.
        {"mixed absolute, percent and free", 1, 3, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(0, 1)->SetBestWidth(-25);
            },
            "W=600 cols=100,146,340"},
        // Absolute wishes of 800 in a table of 500 (Avail 490): cut in proportion.
        {"absolute widths cut to the table", 1, 2, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(400);
                t->GetCells(0, 1)->SetBestWidth(400);
                t->SetBestWidth(500);
            },
            "W=500 cols=245,245"},
        // Absolute wishes of 300 in a table of 600 (Avail 590): the 290 left go out in
        // proportion to the preferred widths 100 : 200.
        {"leftover by preferred widths", 1, 2, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(100);
                t->GetCells(0, 1)->SetBestWidth(200);
                t->SetBestWidth(-100);
            },
            "W=600 cols=196.67,393.33"},
        // 20 % and 30 %: 116.8 and 176.2; the 297 left go out in proportion to those.
        {"leftover by percentages", 1, 2, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(-20);
                t->GetCells(0, 1)->SetBestWidth(-30);
            },
            "W=600 cols=235.19,354.81"},
        // A spanning cell needing 300 in a document of 200: the table grows to its minimum
        // (306) and the span's columns share it evenly.
        {"span wider than the document", 2, 2, 200,
            [](TableLayout& f, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                f.SetCellMin(t, 0, 0, 300);
            },
            "W=306 cols=148,148"},
        // A spanning cell asking 50 % of Inner (592): its two columns grow evenly from 0 until
        // their outer widths and the spacing between them make 296 (147 + 2 + 147); the free
        // third column takes the rest of Avail (586 - 290).
        {"percent span", 2, 3, 600,
            [](TableLayout&, TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->GetCells(0, 0)->SetBestWidth(-50);
            },
            "W=600 cols=145,145,296"},
        {"empty", 1, 1, 600, [](TableLayout&, TRVTableItemInfo* t) { t->Rows()->Reset(0, 0); }, "W=4 cols="},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTableItemInfo* t = AddTable(c.Rows, c.Cols);
        c.Setup(*this, t);
        TRVTableItemFormattingInfo fmt(false);
        t->FormatTableWidths(&fmt, nullptr, c.DocWidth, {}, 1);
        EXPECT_EQ(WidthDump(&fmt), c.Expected);
    }
}

// The layout is kept while the table width stays and caching is allowed; a cleared width or
// rvdwcsNoCaching recomputes it.
TEST_F(TableLayout, SameWidthKeepsTheLayout) {
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVTableItemFormattingInfo fmt(false);
    t->FormatTableWidths(&fmt, nullptr, 600, {}, 1);
    EXPECT_EQ(WidthDump(&fmt), "W=600 cols=295,295");
    t->GetCells(0, 0)->SetBestWidth(-10);  // a change that does not tell the table
    t->FormatTableWidths(&fmt, nullptr, 600, {}, 1);
    EXPECT_EQ(WidthDump(&fmt), "W=600 cols=295,295");
    t->FormatTableWidths(&fmt, nullptr, 600, {rvdwcsNoCaching}, 1);
    // 10 % of 594 less the paddings; the free column takes the rest of 590.
    EXPECT_EQ(WidthDump(&fmt), "W=600 cols=57.4,532.6");
    t->GetCells(0, 0)->SetBestWidth(-20);
    fmt.FWidth = 0;
    t->FormatTableWidths(&fmt, nullptr, 600, {}, 1);
    EXPECT_EQ(WidthDump(&fmt), "W=600 cols=116.8,473.2");
}

// Stored column widths replace the computation when there is one per column and their
// resolution is known; on screen as they are, on a device scaled and truncated.
TEST_F(TableLayout, StoredColumnWidths) {
    struct Case {
        const char* Name;
        std::vector<Integer> Widths;
        Integer ppx;
        Integer DevicePpi;  // 0: on screen
        const char* Expected;
    };
    const std::vector<Case> cases = {
        {"screen", {100, 150}, 96, 0, "W=300 cols=100,150"},
        // 150 * 600 / 96 = 937.5, truncated.
        {"device", {100, 150}, 96, 600, "W=0 cols=625,937"},
        {"one width short", {100}, 96, 0, "W=600 cols=295,295"},
        {"no resolution", {100, 150}, 0, 0, "W=600 cols=295,295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTableItemInfo* t = AddTable(1, 2);
        t->FStoredColWidths = std::make_unique<TRVTableStoredColWidths>();
        t->FStoredColWidths->ppxDevice = c.ppx;
        t->FStoredColWidths->TableWidth = 300;
        for (Integer w : c.Widths) t->FStoredColWidths->ColWidths.Add(w);
        TRVScreenAndDevice sad;
        sad.ppixDevice = c.DevicePpi;
        t->cursad = c.DevicePpi ? &sad : nullptr;
        TRVTableItemFormattingInfo fmt(false);
        t->FormatTableWidths(&fmt, nullptr, 600, {}, 1);
        t->cursad = nullptr;
        EXPECT_EQ(WidthDump(&fmt), c.Expected);
    }
}

struct AllFixedCase {
    const char* Name;
    Integer Rows, Cols;
    std::function<void(TRVTableItemInfo*)> Setup;
    bool Expected;
};

TEST_F(TableLayout, AllColumnsHaveBestWidths) {
    const std::vector<AllFixedCase> cases = {
        {"none", 1, 2, [](TRVTableItemInfo*) {}, false},
        {"both absolute", 2, 2,
            [](TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(10);
                t->GetCells(1, 1)->SetBestWidth(20);
            },
            true},
        {"one column without", 1, 2, [](TRVTableItemInfo* t) { t->GetCells(0, 0)->SetBestWidth(10); }, false},
        {"a percentage spoils", 2, 2,
            [](TRVTableItemInfo* t) {
                t->GetCells(0, 0)->SetBestWidth(10);
                t->GetCells(0, 1)->SetBestWidth(20);
                t->GetCells(1, 1)->SetBestWidth(-20);
            },
            false},
        // A spanning cell fixes the column it ends in.
        {"span ends in column 1", 2, 2,
            [](TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->GetCells(0, 0)->SetBestWidth(50);
                t->GetCells(1, 0)->SetBestWidth(10);
            },
            true},
        // Column 1 has no cell of its own.
        {"column without cells", 1, 2,
            [](TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                t->GetCells(0, 0)->SetBestWidth(50);
            },
            false},
    };
    for (const AllFixedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTableItemInfo* t = AddTable(c.Rows, c.Cols);
        c.Setup(t);
        EXPECT_EQ(t->AllColumnsHaveBestWidths(), c.Expected);
    }
}

// ---------------------------------------------------------------- rows and placement

// "W=.. H=..", "cols <start>+<width> ...", "rows <start>+<height> ...", then one line per cell:
// "cell <row>,<col> <left>,<top> <width>x<height>".
std::string LayoutDump(TRVTableItemInfo* t, const TRVTableItemFormattingInfo* f) {
    std::string s = "W=" + Num(f->FWidth) + " H=" + Num(f->FHeight) + "\ncols";
    for (Integer i = 0; i < f->ColStarts.Count(); ++i) s += " " + Num(f->ColStarts[i]) + "+" + Num(f->ColWidths[i]);
    s += "\nrows";
    for (Integer i = 0; i < f->RowStarts.Count(); ++i) s += " " + Num(f->RowStarts[i]) + "+" + Num(f->RowHeights[i]);
    for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
            if (TRVTableCellData* cell = t->GetCells(r, c))
                s += "\ncell " + std::to_string(r) + "," + std::to_string(c) + " " + Num(cell->Left()) + "," +
                     Num(cell->Top()) + " " + Num(cell->Width()) + "x" + Num(cell->Height());
    return s;
}

// A cell as tall as Height whatever it holds.
void SetCellHeight(TRVTableItemInfo* t, Integer Row, Integer Col, TRVStyleLength Height) {
    TRVTableCellData* cell = t->GetCells(Row, Col);
    cell->SetIgnoreContentHeight(true);
    cell->SetBestHeight(Height);
}

struct PlacementCase {
    const char* Name;
    Integer Rows, Cols;
    std::function<void(TRVTableItemInfo*)> Setup;
    const char* Expected;
};

TEST_F(TableLayout, Placement) {
    // Vertical extras of n rows: 2 (n vp + bwy + bvs) + (n - 1) vs = 2 (n + 2) + 2 (n - 1).
    const std::vector<PlacementCase> cases = {
        // Columns start after the border spacing (2) and one step (2 hp + hs = 4) after the
        // previous column; rows likewise. Row heights are the tallest cells of the rows.
        {"2x2", 2, 2,
            [](TRVTableItemInfo* t) {
                SetCellHeight(t, 0, 0, 20);
                SetCellHeight(t, 0, 1, 20);
                SetCellHeight(t, 1, 0, 30);
                SetCellHeight(t, 1, 1, 10);
            },
            "W=600 H=60\n"
            "cols 2+295 301+295\n"
            "rows 2+20 26+30\n"
            "cell 0,0 2,2 297x22\n"
            "cell 0,1 301,2 297x22\n"
            "cell 1,0 2,26 297x32\n"
            "cell 1,1 301,26 297x32"},
        // Cell (0,0) spans rows 0 and 1 and needs 102 with its paddings; row 1 has no cell that
        // ends in the span (cell (1,1) goes on to row 2), so row 1 alone grows: from 10 (a row
        // without cells of its own) by 102 - (20 + 4 + 10 + 4 - 2) = 66.
        {"row span grows the free row", 3, 2,
            [](TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 1, 2, true, false);
                t->MergeCells(1, 1, 1, 2, true, false);
                SetCellHeight(t, 0, 0, 100);
                SetCellHeight(t, 0, 1, 20);
                SetCellHeight(t, 1, 1, 20);
                SetCellHeight(t, 2, 0, 10);
            },
            "W=600 H=120\n"
            "cols 2+295 301+295\n"
            "rows 2+20 26+76 106+10\n"
            "cell 0,0 2,2 297x102\n"
            "cell 0,1 301,2 297x22\n"
            "cell 1,1 301,26 297x92\n"
            "cell 2,0 2,106 297x12"},
        // Both rows of the span hold cells ending in it: both grow in proportion (20 : 20) by
        // 102 - 46 = 56.
        {"row span grows all rows", 3, 2,
            [](TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 1, 2, true, false);
                SetCellHeight(t, 0, 0, 100);
                SetCellHeight(t, 0, 1, 20);
                SetCellHeight(t, 1, 1, 20);
                SetCellHeight(t, 2, 0, 10);
                SetCellHeight(t, 2, 1, 10);
            },
            "W=600 H=120\n"
            "cols 2+295 301+295\n"
            "rows 2+48 54+48 106+10\n"
            "cell 0,0 2,2 297x102\n"
            "cell 0,1 301,2 297x50\n"
            "cell 1,1 301,54 297x50\n"
            "cell 2,0 2,106 297x12\n"
            "cell 2,1 301,106 297x12"},
        // A cell over two columns is as wide as both and the step between them. The free
        // columns get 586 / 3 = 195.33 each; the starts 2, 201.33, 400.67 move to whole pixels
        // (2, 201, 401); column 0 keeps its width, column 1 is refitted so that its cell box
        // ends one spacing before the next start (401 - 2 - 201 - 2 = 196) and the last column
        // is refitted to the table width (600 - 401 - 4).
        {"column span and pixel alignment", 1, 3,
            [](TRVTableItemInfo* t) {
                t->MergeCells(0, 0, 2, 1, true, false);
                SetCellHeight(t, 0, 0, 10);
                SetCellHeight(t, 0, 2, 10);
            },
            "W=600 H=16\n"
            "cols 2+195.33 201+196 401+195\n"
            "rows 2+10\n"
            "cell 0,0 2,2 397.33x12\n"
            "cell 0,2 401,2 197x12"},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRVTableItemInfo* t = AddTable(c.Rows, c.Cols);
        c.Setup(t);
        TRVTableItemFormattingInfo fmt(false);
        t->FormatTable(&fmt, nullptr, 600, {}, nullptr);
        EXPECT_EQ(LayoutDump(t, &fmt), c.Expected);
    }
}

// A table measured on a canvas of scale 1.5 (device pixels of 2/3).
class TScaledTable : public TRVTableItemInfo {
public:
    using TRVTableItemInfo::TRVTableItemInfo;
    float GetCanvasScale(TRVFMXCanvas*) const override { return 1.5f; }
};

// Every cell border starts on a device pixel: column 1's start 301 becomes 452 / 1.5; column 0
// keeps its width, the last column ends ColStarts(0) + 2 hp before the table width.
TEST_F(TableLayout, PlacementAtScaleOneAndAHalf) {
    auto* t = new TScaledTable(2, 2, &Doc);
    Doc.AddItem(u"", t);
    SetCellHeight(t, 0, 0, 20);
    SetCellHeight(t, 1, 0, 30);
    TRVTableItemFormattingInfo fmt(false);
    t->FormatTable(&fmt, nullptr, 600, {}, nullptr);
    EXPECT_EQ(LayoutDump(t, &fmt),
        "W=600 H=60\n"
        "cols 2+295 301.33+294.67\n"
        "rows 2+20 26+30\n"
        "cell 0,0 2,2 297x22\n"
        "cell 0,1 301.33,2 296.67x22\n"
        "cell 1,0 2,26 297x32\n"
        "cell 1,1 301.33,26 296.67x32");
    for (Integer c = 0; c < fmt.ColStarts.Count(); ++c) {
        const double px = fmt.ColStarts[c] * 1.5;
        EXPECT_NEAR(px, std::round(px), 1e-3) << c;
    }
}

// In a formatted document the table lays itself out for the document width; the layout is
// kept until the table is told of a change (Changed), and a change of a table property tells it.
TEST_F(TableLayout, DocumentFormattingLaysOutTheTableAndKeepsItUntilChanged) {
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVGraphicInterface* gi = Doc.GetRVStyle()->GraphicInterface();
    fmx::TBitmap screen(100, 100);
    std::unique_ptr<TRVFMXCanvas> cv = gi->InitDrawing(screen.Canvas(), false);
    TRVTestFormatOptions o;
    o.Canvas = cv.get();
    FormatTestDocument(Doc, 300, o);
    const TRVTableItemFormattingInfo* f = t->GetFormattingInfo();
    const std::string before = WidthDump(f);
    EXPECT_EQ(before, "W=300 cols=145,145");
    t->GetCells(0, 0)->SetBestWidth(-20);  // not told to the table: the layout stays
    FormatTestDocument(Doc, 300, o);
    EXPECT_EQ(WidthDump(f), before);
    t->Changed();
    FormatTestDocument(Doc, 300, o);
    // 20 % of Inner (294) less the paddings: 56.8; column 1 starts at 2 + 56.8 + 4, on the
    // pixel 63, and is refitted to the table width: 300 - 63 - 4.
    EXPECT_EQ(WidthDump(f), "W=300 cols=56.8,233");
    t->SetCellHPadding(5);
    FormatTestDocument(Doc, 300, o);
    // Paddings of 5: 58.8 - 10 = 48.8; column 1 starts at 2 + 48.8 + 12 -> 63: 300 - 63 - 12.
    EXPECT_EQ(WidthDump(f), "W=300 cols=48.8,225");
    gi->DoneDrawing(cv, false);
}

// One formatting of the document measures each cell's content minimum width once: the
// document's minimum-width pass measures every table before any is laid out, and the table's
// layout in the same pass uses those widths. So the text measured beyond a table that ignores
// its content widths is exactly one minimum-width measurement of its cells. A later formatting
// measures again: a cell's new text widens its column.
TEST_F(TableLayout, FormattingMeasuresEachCellsMinimumWidthOnce) {
    fmx::TBitmap screen(100, 100);
    Doc.Canvas = screen.Canvas();
    Doc.LeftMargin = Doc.RightMargin = 0;
    Doc.Width = 300;
    TRVTableItemInfo* t = AddTable(2, 3);
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 3; ++c) t->GetCells(r, c)->SetItemTextW(0, u"ab cd e");
    auto formatCalls = [&] {
        t->Changed();
        const Integer before = GI->TextSizeBasicCalls;
        Doc.Format(false, false, nullptr);
        return GI->TextSizeBasicCalls - before;
    };
    const Integer formatting = formatCalls();
    TRVGraphicInterface* gi = Doc.GetRVStyle()->GraphicInterface();
    std::unique_ptr<TRVFMXCanvas> cv = gi->InitDrawing(screen.Canvas(), false);
    Integer before = GI->TextSizeBasicCalls;
    t->GetMinWidth(nullptr, cv.get(), &Doc);
    const Integer oneMeasurement = GI->TextSizeBasicCalls - before;
    gi->DoneDrawing(cv, false);
    ASSERT_GT(oneMeasurement, 0);
    TRVTableOptions opts = t->Options();
    opts.Include(rvtoIgnoreContentWidth);
    t->SetOptions(opts);
    const Integer withoutContentWidths = formatCalls();
    EXPECT_EQ(formatting - withoutContentWidths, oneMeasurement);
    opts.Exclude(rvtoIgnoreContentWidth);
    t->SetOptions(opts);

    // A word of 20 characters (200 pixels) in column 1: measured anew in the next formatting.
    formatCalls();
    EXPECT_LT(t->GetFormattingInfo()->ColWidths[1], 200);
    t->GetCells(0, 1)->SetItemTextW(0, u"abcdefghijklmnopqrst");
    formatCalls();
    EXPECT_GE(t->GetFormattingInfo()->ColWidths[1], 200);
}

// A document formatted on one of the fixture's dummy canvas handles: the table asks the
// document's drawing interface for the thinnest line of that canvas (1 without a platform
// canvas behind the handle, half a pixel behind one of device pixel ratio 2). In twips every
// table length here (padding 1, spacings 2) is far below a pixel, so each becomes that thinnest
// line: with 1, the extras of two columns are 2 bs + hs = 3 and the paddings 4, Avail 293; at
// 0.5 they are 1.5 and 2, Avail 296.5. Column 1 starts at bs + CW0 + (2 hp + hs), moved to the
// device pixel, and the last column is refitted to the table width.
TEST_F(TableLayout, FormattingOnAFixtureHandleUsesItsThinnestLine) {
    Doc.GetRVStyle()->SetUnits(rvstuTwips);
    TRVTableItemInfo* t = AddTable(1, 2);
    TRVFMXCanvas* handle = TRVTestGraphicInterface::FakeCanvas(3);
    TRVTestFormatOptions o;
    o.Canvas = handle;
    FormatTestDocument(Doc, 300, o);
    EXPECT_FLOAT_EQ(t->MinLineWidth(), 1);
    // Column 1 at 1 + 146.5 + 3 = 150.5 -> 151; 300 - 151 - (1 + 2).
    EXPECT_EQ(WidthDump(t->GetFormattingInfo()), "W=300 cols=146.5,146");

    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    fmx::TCanvas scaled(&image, fmx::ckImage);
    GI->SetPlatformCanvas(handle, &scaled);
    t->Changed();
    FormatTestDocument(Doc, 300, o);
    GI->SetPlatformCanvas(handle, nullptr);
    EXPECT_FLOAT_EQ(t->MinLineWidth(), 0.5f);
    // Column 1 at 0.5 + 148.25 + 1.5 = 150.25 -> 150.5 (a device pixel at scale 2);
    // 300 - 150.5 - (0.5 + 1).
    EXPECT_EQ(WidthDump(t->GetFormattingInfo()), "W=300 cols=148.25,148");
}

// The formatting snapshot of a document holding a formatted table, read back into a fresh
// document with the same items, gives the same table layout and cell formatting; the table's
// part starts with -1 and the column widths as a counted list of 32-bit floats.
TEST_F(TableLayout, FormattingSnapshotRoundTrip) {
    auto build = [](TRVTestFormattedData& d) {
        TRVTableItemInfo* t = RVCreateTableItem(&d, 2, 2);
        d.AddItem(u"", t);
        t->MergeCells(0, 0, 1, 2, true, false);
        SetCellHeight(t, 0, 0, 40);
        t->GetCells(0, 1)->SetBestWidth(-30);
        return t;
    };
    TRVTableItemInfo* t = build(Doc);
    TRVGraphicInterface* gi = Doc.GetRVStyle()->GraphicInterface();
    fmx::TBitmap screen(100, 100);
    std::unique_ptr<TRVFMXCanvas> cv = gi->InitDrawing(screen.Canvas(), false);
    TRVTestFormatOptions o;
    o.Canvas = cv.get();
    FormatTestDocument(Doc, 400, o);
    const std::string expected = LayoutDump(t, t->GetFormattingInfo());

    rtl::TMemoryStream own;
    t->SaveFormattingToStream(&own, nullptr);
    own.SetPosition(0);
    EXPECT_EQ(own.ReadValue<Integer>(), -1);
    EXPECT_EQ(own.ReadValue<Integer>(), 2);
    EXPECT_FLOAT_EQ(own.ReadValue<float>(), t->GetFormattingInfo()->ColWidths[0]);

    rtl::TMemoryStream snap;
    Doc.SaveFormattingToStream(&snap);
    TRVTestFormattedData fresh;
    TRVTableItemInfo* t2 = build(fresh);
    snap.SetPosition(0);
    fresh.LoadFormattingFromStream(&snap);
    EXPECT_EQ(LayoutDump(t2, t2->GetFormattingInfo()), expected);
    EXPECT_EQ(t2->GetCells(0, 1)->DocumentHeight, t->GetCells(0, 1)->DocumentHeight);
    EXPECT_EQ(t2->GetCells(0, 1)->DrawItems->Count(), t->GetCells(0, 1)->DrawItems->Count());
    gi->DoneDrawing(cv, false);
}

// Damaged table data (a column list that does not fit the grid) is refused.
TEST_F(TableLayout, FormattingSnapshotOfAnotherGridIsRefused) {
    TRVTableItemInfo* t = AddTable(1, 3);
    rtl::TMemoryStream s;
    TRVFMXCoordList two(2, 5);
    two.SaveToStream(&s);
    TRVFMXCoordList one(1, 5);
    one.SaveToStream(&s);
    two.SaveToStream(&s);
    one.SaveToStream(&s);
    s.WriteValue<float>(100);
    s.WriteValue<float>(100);
    s.SetPosition(0);
    EXPECT_FALSE(t->LoadFormattingFromStream(&s));
    EXPECT_EQ(t->GetFormattingInfo()->ColWidths.Count(), 0);
}

}  // namespace
}  // namespace rvtest

namespace rvtest {
namespace {

// The layout dump of a document shows a table's size, column and row starts with their sizes
// and every cell's rectangle, with the cells' own draw items below, recursing into a nested
// table. Characters are 10 wide and 16 high. In a 200-wide document the two columns need 30
// ("abc") and 6 (the nested 1 x 1 table: 2 hp + 2 bs); the 154 left of Avail (190) go evenly:
// 107 and 83; column 1 starts at 2 + 107 + 4. The nested table fills its cell's content width
// (83) and is 2 (1 + 2) + 16 = 22 high; so is the row, and the outer table 2 (1 + 2) + 22.
TEST_F(TableLayout, LayoutDumpShowsTablesAndRecursesIntoCells) {
    fmx::TBitmap screen(300, 300);
    Doc.Canvas = screen.Canvas();
    TRVTableItemInfo* t = AddTable(1, 2);
    t->GetCells(0, 0)->SetItemTextW(0, u"abc");
    TRVTableCellData* holder = t->GetCells(0, 1);
    holder->Clear();
    TRVTableItemInfo* inner = RVCreateTableItem(holder, 1, 1);
    holder->AddItem(u"", inner);
    std::unique_ptr<TRVFMXCanvas> cv = GI->InitDrawing(screen.Canvas(), false);
    TRVTestFormatOptions o;
    o.Canvas = cv.get();
    FormatTestDocument(Doc, 200, o);
    EXPECT_EQ(DumpDrawItems(&Doc),
        "L0 [0] item 0 0+0 (5,5 200x28) para\n"
        "    table 200x28\n"
        "    cols 2+107 113+83\n"
        "    rows 2+22\n"
        "    cell 0,0 (2,2 109x24)\n"
        "      L0 [0] item 0 1+3 (0,0 30x16) para\n"
        "    cell 0,1 (113,2 85x24)\n"
        "      L0 [0] item 0 0+0 (0,0 83x22) para\n"
        "          table 83x22\n"
        "          cols 2+77\n"
        "          rows 2+16\n"
        "          cell 0,0 (2,2 79x18)\n"
        "            L0 [0] item 0 1+0 (0,0 0x16) para\n");
    GI->DoneDrawing(cv, false);
    Doc.Canvas = nullptr;
}

}  // namespace
}  // namespace rvtest

namespace rvtest {
namespace {

// A point of a cell's document converted to the root's coordinates and back lands where it
// started: in a vertically centred cell (its content 16 high in a row of 100, so it is moved
// down by (102 - 16) / 2 - 1 = 42 inside the cell box) and in a cell of vertical text.
TEST_F(TableLayout, CellCoordinatesToTheRootAndBack) {
    fmx::TBitmap screen(300, 300);
    Doc.Canvas = screen.Canvas();
    TRVTableItemInfo* t = AddTable(1, 3);
    t->GetCells(0, 0)->SetIgnoreContentHeight(true);
    t->GetCells(0, 0)->SetBestHeight(100);
    TRVTableCellData* centred = t->GetCells(0, 1);
    centred->SetItemTextW(0, u"abc");
    centred->SetVAlign(rvcMiddle);
    TRVTableCellData* rotated = t->GetCells(0, 2);
    rotated->SetItemTextW(0, u"abc");
    rotated->SetRotation(rvrot90);
    std::unique_ptr<TRVFMXCanvas> cv = GI->InitDrawing(screen.Canvas(), false);
    TRVTestFormatOptions o;
    o.Canvas = cv.get();
    FormatTestDocument(Doc, 300, o);
    ASSERT_FLOAT_EQ(centred->DocumentHeight, 16);
    EXPECT_FLOAT_EQ(centred->GetExtraVOffs(), 42);
    for (TRVTableCellData* cell : {centred, rotated}) {
        SCOPED_TRACE(cell == centred ? "centred" : "rotated");
        TRVCoord x = 5, y = 3;
        cell->RotateCoordsFromDocToScreen(x, y, rvtrbAbsRoot);
        if (cell == centred) {
            // The document's margin (5), the cell box in the table, the padding and the centring
            // offset.
            EXPECT_FLOAT_EQ(x, 5 + cell->Left() + 1 + 5);
            EXPECT_FLOAT_EQ(y, 5 + cell->Top() + 1 + 42 + 3);
        }
        cell->RotateCoordsFromScreenToDocAbs(x, y);
        EXPECT_FLOAT_EQ(x, 5);
        EXPECT_FLOAT_EQ(y, 3);
    }
    GI->DoneDrawing(cv, false);
    Doc.Canvas = nullptr;
}

}  // namespace
}  // namespace rvtest
