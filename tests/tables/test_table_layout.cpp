// Table layout: the minimum width of a table and its column widths. The document's style sheet
// measures in pixels at 96 dpi, so table lengths are pixels; cells get content minimums through
// paragraph indents (an empty cell is as narrow as its paragraph's indents). Expected values
// are worked out from the layout rules by hand (defaults: padding 1, cell spacing 2, border
// spacing 2, no borders).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "style/fmxRVStyle.h"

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

}  // namespace
}  // namespace rvtest
