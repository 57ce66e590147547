// Table painting through the recording drawing interface: the drawing calls of small tables,
// with expectations worked out from the table's layout by hand. Defaults: padding 1, cell
// spacing 2, border spacing 2, no borders, white table colour.
//
// A 2 x 2 table laid out 200 wide with rows 20 high: columns start at 2 and 101 (2 + 95 + 4),
// each 95 wide; rows start at 2 and 26; every cell box is 97 x 22; the table is 200 x 50. Painted
// at (10, 5): the cell boxes are (12, 7), (111, 7), (12, 31), (111, 31).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TablesTestUtil.h"
#include "fmx/Bitmap.h"
#include "foundation/fmxRVCanvasFM.h"
#include "foundation/fmxRVColorFuncs.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestFormat.h"

namespace rvtest {
namespace {

constexpr TRVColor GridLineColour = 0xFFC0C0C0;
constexpr TRVColor Sel = 0xFF3060C0;

class TablePaint : public TablesTest {
public:
    using TablesTest::Doc;

protected:
    void SetUp() override {
        TablesTest::SetUp();
        TRVStyle* style = Doc.GetRVStyle();
        style->SetColorProperty(rvscpGridReadOnlyColor, GridLineColour);
        style->SetGridReadOnlyStyle(rvpsSolid);
        style->SetColorProperty(rvscpSelColor, Sel);
        style->SetColorProperty(rvscpInactiveSelColor, Sel);
        Doc.Options.Include(rvoShowGridLines);
        RV = GI->InitDrawing(Screen.Canvas(), false);
    }
    void TearDown() override {
        GI->DoneDrawing(RV, false);
        TablesTest::TearDown();
    }
    // A Rows x Cols table with every row Height high, laid out Width wide.
    TRVTableItemInfo* Table(Integer Rows, Integer Cols, TRVStyleLength Height = 20, TRVCoord Width = 200) {
        TRVTableItemInfo* t = AddTable(Rows, Cols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) {
                t->GetCells(r, c)->SetIgnoreContentHeight(true);
                t->GetCells(r, c)->SetBestHeight(Height);
            }
        Lay(t, Width);
        return t;
    }
    void Lay(TRVTableItemInfo* t, TRVCoord Width = 200) {
        t->Changed();
        TRVTestFormatOptions o;
        o.Canvas = RV.get();
        FormatTestDocument(Doc, Width, o);
    }
    // Paints t at (10, 5) and answers the drawing calls (shapes, fills, lines; not the state
    // and clipping calls).
    std::string Paint(TRVTableItemInfo* t, Integer State = 0, fmx::TRectF Clip = {}) {
        GI->ClearLog();
        t->PaintFullWidth(10, 210, 5, RV.get(), State, Doc.GetRVStyle(), Clip, &Doc, 0, 0, 0, nullptr, false, false);
        std::string s;
        for (const std::string& l : GI->Log)
            if (l.rfind("Rectangle", 0) == 0 || l.rfind("Fill", 0) == 0 || l.rfind("Polygon", 0) == 0 ||
                l.rfind("LineTo", 0) == 0 || l.rfind("MoveTo", 0) == 0)
                s += l + "\n";
        return s;
    }
    static std::vector<std::string> Lines(const std::string& s) {
        std::vector<std::string> v;
        size_t a = 0;
        while (a < s.size()) {
            size_t b = s.find('\n', a);
            v.push_back(s.substr(a, b - a));
            a = b + 1;
        }
        return v;
    }

    fmx::TBitmap Screen{300, 300};
    std::unique_ptr<TRVFMXCanvas> RV;
};

// The table background, then a grid rectangle (inset 0.5) for the table border and every cell,
// since none of them has a width.
TEST_F(TablePaint, DefaultTableWithGridLines) {
    TRVTableItemInfo* t = Table(2, 2);
    EXPECT_EQ(Paint(t),
        "FillRectAlpha 10,5,210,55 color=FFFFFFFF opacity=255\n"
        "Rectangle 10.5,5.5,209.5,54.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 12.5,7.5,108.5,28.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 111.5,7.5,207.5,28.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 12.5,31.5,108.5,52.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 111.5,31.5,207.5,52.5 pen=FFC0C0C0 w=1 solid brush=none\n");
    EXPECT_FLOAT_EQ(t->MyClientLeft, 10);
    EXPECT_FLOAT_EQ(t->MyClientTop, 5);
}

// No grid when the table hides it, when the document does not show grid lines, or with a clear
// grid pen; only the background stays.
TEST_F(TablePaint, NoGrid) {
    struct Case {
        const char* Name;
        std::function<void(TablePaint&, TRVTableItemInfo*)> Setup;
    };
    const std::vector<Case> cases = {
        {"rvtoHideGridLines",
            [](TablePaint&, TRVTableItemInfo* t) {
                TRVTableOptions o = t->Options();
                o.Include(rvtoHideGridLines);
                t->SetOptions(o);
            }},
        {"no rvoShowGridLines", [](TablePaint& f, TRVTableItemInfo*) { f.Doc.Options.Exclude(rvoShowGridLines); }},
        {"clear pen", [](TablePaint& f, TRVTableItemInfo*) { f.Doc.GetRVStyle()->SetGridReadOnlyStyle(rvpsClear); }},
        {"no grid colour",
            [](TablePaint& f, TRVTableItemInfo*) { f.Doc.GetRVStyle()->SetColorProperty(rvscpGridReadOnlyColor, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc.Clear();
        Doc.Options.Include(rvoShowGridLines);
        Doc.GetRVStyle()->SetGridReadOnlyStyle(rvpsSolid);
        Doc.GetRVStyle()->SetColorProperty(rvscpGridReadOnlyColor, GridLineColour);
        TRVTableItemInfo* t = Table(2, 2);
        c.Setup(*this, t);
        EXPECT_EQ(Paint(t), "FillRectAlpha 10,5,210,55 color=FFFFFFFF opacity=255\n");
    }
}

// The two halves of a cell border (left and top, right and bottom) in each style. A raised
// border on a table coloured F5F5F5 takes D3D3D3 for its light half, which would vanish
// otherwise.
TEST_F(TablePaint, BorderColoursOfTheFiveStyles) {
    struct Case {
        TRVTableBorderStyle Style;
        TRVColor TableColor;
        const char* First;
        const char* Second;
    };
    const std::vector<Case> cases = {
        {rvtbRaised, 0xFFFFFFFF, "FFF5F5F5", "FFA9A9A9"},
        {rvtbRaised, 0xFFF5F5F5, "FFD3D3D3", "FFA9A9A9"},
        {rvtbLowered, 0xFFFFFFFF, "FFA9A9A9", "FFF5F5F5"},
        {rvtbLowered, 0xFFF5F5F5, "FFA9A9A9", "FFD3D3D3"},
        {rvtbColor, 0xFFFFFFFF, "FF102030", "FF102030"},
        {rvtbRaisedColor, 0xFFFFFFFF, "FFE0E0A0", "FF102030"},
        {rvtbLoweredColor, 0xFFFFFFFF, "FF102030", "FFE0E0A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Style) + " on " + std::to_string(c.TableColor));
        Doc.Clear();
        TRVTableItemInfo* t = Table(1, 1);
        t->SetCellBorderWidth(2);
        t->SetCellBorderStyle(c.Style);
        t->SetColor(rvtcCellBorderColor, 0xFF102030);
        t->SetColor(rvtcCellBorderLightColor, 0xFFE0E0A0);
        t->SetColor(rvtcColor, c.TableColor);
        Lay(t);
        const std::string log = Paint(t);
        std::vector<std::string> colours;
        for (const std::string& l : Lines(log)) {
            if (l.rfind("Polygon", 0) != 0 && l.rfind("Rectangle", 0) != 0 && l.rfind("FillRect ", 0) != 0) continue;
            // A filled shape shows its brush; an outline (equal halves) its pen.
            const size_t b = l.find("brush=");
            const size_t pen = l.find("pen=");
            if (b != std::string::npos && l.compare(b, 10, "brush=none") != 0)
                colours.push_back(l.substr(b + 6, 8));
            else if (pen != std::string::npos && l.find("pen=FFC0C0C0") == std::string::npos)
                colours.push_back(l.substr(pen + 4, 8));
        }
        // Equal halves: one outline or fills in one colour; else both colours, first half first.
        ASSERT_FALSE(colours.empty()) << log;
        EXPECT_EQ(colours.front(), c.First) << log;
        EXPECT_EQ(colours.back(), c.Second) << log;
    }
}

// An opaque selection fills the selected cell with the selection colour instead of its own
// colour, with no overlay; a half-opaque one draws the cell's own colour and the overlay over
// the content, at half alpha.
TEST_F(TablePaint, SelectionAtFullAndHalfOpacity) {
    TRVTableItemInfo* t = Table(1, 2);
    t->GetCells(0, 0)->SetColor(0xFF00FF00);
    t->FSelStartRow = 0;
    t->FSelStartCol = 0;
    t->State().Include(rvtsSelExists);
    // Table 200 x 26; cells at (12, 7) and (111, 7), 97 x 22.
    std::string log = Paint(t);
    EXPECT_NE(log.find("FillRectAlpha 12,7,109,29 color=FF3060C0 opacity=255\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("color=FF00FF00"), std::string::npos) << log;
    Doc.GetRVStyle()->SetSelOpacity(50000);
    log = Paint(t);
    const std::vector<std::string> lines = Lines(log);
    const auto own = std::find(lines.begin(), lines.end(), "FillRectAlpha 12,7,109,29 color=FF00FF00 opacity=255");
    const std::string overlay =
        "FillRectAlpha 12,7,109,29 color=FF3060C0 opacity=" + std::to_string(RVOpacityToAlpha(50000));
    const auto over = std::find(lines.begin(), lines.end(), overlay);
    ASSERT_NE(own, lines.end()) << log;
    ASSERT_NE(over, lines.end()) << log;
    EXPECT_LT(own, over);
    // The unselected cell gets no overlay.
    EXPECT_EQ(log.find("FillRectAlpha 111,7"), std::string::npos) << log;
}

// While the whole table is selected, every cell draws itself completely selected (the flag is set
// for the time of its painting and cleared again unless it was set before); with an opaque
// selection each cell is filled with the selection colour and no overlay is drawn.
TEST_F(TablePaint, WholeTableSelected) {
    TRVTableItemInfo* t = Table(1, 2);
    t->GetCells(0, 1)->State.Include(rvstCompletelySelected);
    std::vector<std::string> seen;
    t->OnDrawBackground = [&](TRVTableItemInfo*, TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord,
                              bool TableSelected, bool CellSelected, bool, Integer Row, Integer Col, bool&) {
        seen.push_back(std::to_string(Row) + "," + std::to_string(Col) + (TableSelected ? " table" : "") +
                       (CellSelected ? " cell" : ""));
    };
    const std::string log = Paint(t, rvidsSelected);
    EXPECT_EQ(seen, (std::vector<std::string>{"-1,-1 table", "0,0 table cell", "0,1 table cell"}));
    EXPECT_FALSE(t->GetCells(0, 0)->State.Contains(rvstCompletelySelected));
    EXPECT_TRUE(t->GetCells(0, 1)->State.Contains(rvstCompletelySelected));
    EXPECT_NE(log.find("FillRectAlpha 12,7,109,29 color=FF3060C0 opacity=255\n"), std::string::npos) << log;
    EXPECT_NE(log.find("FillRectAlpha 111,7,208,29 color=FF3060C0 opacity=255\n"), std::string::npos) << log;
}

// A table that counts the hook after each cell background.
class TCountingTable : public TRVTableItemInfo {
public:
    using TRVTableItemInfo::TRVTableItemInfo;
    void DoAfterDrawCellBackground(TRVFMXCanvas*, const fmx::TRectF&, TRVTableItemFormattingInfo*,
        const TRVScreenAndDevice*, bool, bool, Integer Col, Integer Row) override {
        Hooks.push_back(std::to_string(Row) + "," + std::to_string(Col));
    }
    std::vector<std::string> Hooks;
};

// OnDrawBackground refusing a cell's default drawing suppresses that cell's background and the
// hook after it, but its border (the grid here) is still drawn; refusing the table's own leaves
// the cells alone.
TEST_F(TablePaint, OnDrawBackgroundRefusesOnlyTheBackground) {
    auto* t = new TCountingTable(1, 2, &Doc);
    Doc.AddItem(u"", t);
    t->GetCells(0, 0)->SetColor(0xFF00FF00);
    t->GetCells(0, 1)->SetColor(0xFF0000FF);
    for (Integer c = 0; c < 2; ++c) {
        t->GetCells(0, c)->SetIgnoreContentHeight(true);
        t->GetCells(0, c)->SetBestHeight(20);
    }
    Lay(t);
    t->OnDrawBackground = [](TRVTableItemInfo*, TRVFMXCanvas*, TRVCoord, TRVCoord, TRVCoord, TRVCoord, bool, bool,
                              bool, Integer Row, Integer Col, bool& DoDefault) {
        DoDefault = !(Row == 0 && Col == 1) && Row != -1;
    };
    EXPECT_EQ(Paint(t),
        "Rectangle 10.5,5.5,209.5,30.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "FillRectAlpha 12,7,109,29 color=FF00FF00 opacity=255\n"
        "Rectangle 12.5,7.5,108.5,28.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 111.5,7.5,207.5,28.5 pen=FFC0C0C0 w=1 solid brush=none\n");
    EXPECT_EQ(t->Hooks, (std::vector<std::string>{"0,0"}));
}

// With a negative cell spacing and backgrounds under the borders, every cell border is drawn
// after every cell fill, so that no neighbour's background covers a border.
TEST_F(TablePaint, DeferredBordersComeAfterAllFills) {
    TRVTableItemInfo* t = Table(2, 2);
    t->SetCellHSpacing(-1);
    t->SetCellVSpacing(-1);
    t->SetCellBorderWidth(1);
    t->SetCellBorderStyle(rvtbColor);
    TRVTableOptions o = t->Options();
    o.Include(rvtoCellBelowBorders);
    t->SetOptions(o);
    for (Integer r = 0; r < 2; ++r)
        for (Integer c = 0; c < 2; ++c) t->GetCells(r, c)->SetColor(0xFF00FF00 + r * 2 + c);
    Lay(t);
    const std::vector<std::string> lines = Lines(Paint(t));
    Integer lastFill = -1, firstBorder = -1, fills = 0, borders = 0;
    for (Integer i = 0; i < static_cast<Integer>(lines.size()); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("FillRectAlpha", 0) == 0 && l.find("color=FF00FF0") != std::string::npos) {
            lastFill = i;
            ++fills;
        }
        if ((l.rfind("Rectangle", 0) == 0 || l.rfind("Polygon", 0) == 0) && l.find("FF000000") != std::string::npos &&
            !(l.find("10,5,") != std::string::npos)) {
            if (firstBorder < 0) firstBorder = i;
            ++borders;
        }
    }
    EXPECT_EQ(fills, 4);
    EXPECT_GE(borders, 4);
    EXPECT_LT(lastFill, firstBorder);
    // Without backgrounds under the borders the border of a cell follows its own fill.
    o.Exclude(rvtoCellBelowBorders);
    t->SetOptions(o);
    const std::vector<std::string> direct = Lines(Paint(t));
    Integer firstFill = -1;
    firstBorder = -1;
    lastFill = -1;
    for (Integer i = 0; i < static_cast<Integer>(direct.size()); ++i) {
        const std::string& l = direct[i];
        if (l.find("color=FF00FF0") != std::string::npos) {
            if (firstFill < 0) firstFill = i;
            lastFill = i;
        }
        if (firstBorder < 0 && (l.rfind("Rectangle", 0) == 0 || l.rfind("Polygon", 0) == 0) &&
            l.find("FF000000") != std::string::npos && i > firstFill && firstFill >= 0)
            firstBorder = i;
    }
    EXPECT_LT(firstBorder, lastFill);
}

// A clip in the middle of a 100-row table (rows 10 high: row r starts at 2 + 14 r) paints only
// the rows it meets: painted at top 5, the clip 710..740 holds rows 50 (707..719), 51 and 52
// (735..747); the first row comes from a search, the loop stops at row 53 (749).
TEST_F(TablePaint, AClipPaintsOnlyTheRowsItMeets) {
    TRVTableItemInfo* t = Table(100, 1, 10);
    const std::string log = Paint(t, 0, fmx::TRectF{0, 710, 300, 740});
    std::vector<std::string> cells;
    for (const std::string& l : Lines(log))
        if (l.rfind("Rectangle 12.5,", 0) == 0) cells.push_back(l.substr(15, l.find(',', 15) - 15));
    EXPECT_EQ(cells, (std::vector<std::string>{"707.5", "721.5", "735.5"})) << log;
    // The table background is drawn only inside the clip.
    EXPECT_NE(log.find("FillRectAlpha 10,710,210,740 color=FFFFFFFF"), std::string::npos) << log;
}

// Vertical rules sit in the middle of the cell spacing; with outermost rules also in the middle
// of the border spacing; the horizontal rules run from border to border.
TEST_F(TablePaint, Rules) {
    TRVTableItemInfo* t = Table(2, 2);
    t->SetVRuleWidth(1);
    t->SetHRuleWidth(1);
    t->SetColor(rvtcVRuleColor, 0xFFFF0000);
    t->SetColor(rvtcHRuleColor, 0xFF0000FF);
    t->SetVOutermostRule(true);
    Lay(t);
    const std::string log = Paint(t);
    // Column 1 starts at 101: its rule at 10 + 101 - 1 = 110; outermost at 10 + 1 and 210 - 1.
    EXPECT_NE(log.find("FillRect 10.5,5,11.5,55 brush=FFFF0000"), std::string::npos) << log;
    EXPECT_NE(log.find("FillRect 109.5,5,110.5,55 brush=FFFF0000"), std::string::npos) << log;
    EXPECT_NE(log.find("FillRect 208.5,5,209.5,55 brush=FFFF0000"), std::string::npos) << log;
    // Row 1 starts at 26: its rule at 5 + 26 - 1 = 30, from 10 + (0 + 1) to 210 - 1.
    EXPECT_NE(log.find("FillRect 11,29.5,209,30.5 brush=FF0000FF"), std::string::npos) << log;
}

// A page of the page view showing rows 1 and 2 of four (rows 20 high start at 2, 26, 50, 74;
// the table is 98 high): only those rows are painted, and the table's rectangle starts at row 1
// (24 lower) and ends after row 2 (24 higher).
TEST_F(TablePaint, APaintPartPaintsItsRows) {
    TRVTableItemInfo* t = Table(4, 1);
    TRVTablePaintItemPart part(1, 2);
    GI->ClearLog();
    t->PaintFullWidth(10, 210, 5, RV.get(), 0, Doc.GetRVStyle(), fmx::TRectF{}, &Doc, 0, 0, 0, &part, false, false);
    std::string log;
    for (const std::string& l : GI->Log)
        if (l.rfind("Rectangle", 0) == 0 || l.rfind("Fill", 0) == 0) log += l + "\n";
    EXPECT_EQ(log,
        "FillRectAlpha 10,29,210,79 color=FFFFFFFF opacity=255\n"
        "Rectangle 10.5,29.5,209.5,78.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 12.5,31.5,207.5,52.5 pen=FFC0C0C0 w=1 solid brush=none\n"
        "Rectangle 12.5,55.5,207.5,76.5 pen=FFC0C0C0 w=1 solid brush=none\n");
}

}  // namespace
}  // namespace rvtest
