// Tables written as DOCX: the w:tbl of small tables as golden texts, the pieces that widths,
// merges, borders, inside borders, shading, heights, keep and header rows, hidden tables, page
// breaks, bookmarks and the extra code add, nested tables, every table parsed as XML, and a
// table inside a whole package.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "TableExportTestUtil.h"
#include "style/fmxRVOOXMLFuncs.h"
#include "foundation/fmxRVZip.h"

using namespace tableexport;

namespace {

using TableDocXOut = TableExportTest;

const char kDocxTblNamespaces[] =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The table's w:tbl as it is written into a document part.
std::string DocxTableXml(TRVTableItemInfo* T, bool HiddenParent = false) {
    TRVMemoryStream ms;
    TRVDocXSavingData sd;
    T->SaveOOXML(&ms, T->Rows()->MainRVData(), 0, &sd, HiddenParent);
    return Bytes(ms);
}

// Xml inside an element that declares the namespaces; false when it is not well formed.
bool DocxTblParse(const std::string& Xml, pugi::xml_document& X) {
    const std::string wrapped = std::string("<w:body ") + kDocxTblNamespaces + ">" + Xml + "</w:body>";
    return static_cast<bool>(X.load_buffer(wrapped.data(), wrapped.size()));
}

// What every w:tbl of a document must be: a grid, rows whose cells cover the grid exactly (a
// cell's w:gridSpan counted), cells that end with a paragraph, and every w:vMerge continuation
// below a cell of the same column that merges.
void ExpectSoundTables(const pugi::xml_node& Root) {
    for (pugi::xpath_node tn : Root.select_nodes("descendant-or-self::w:tbl")) {
        const pugi::xml_node tbl = tn.node();
        ASSERT_TRUE(tbl.child("w:tblPr"));
        const size_t cols = tbl.child("w:tblGrid").select_nodes("w:gridCol").size();
        ASSERT_GT(cols, 0u);
        std::vector<bool> merging(cols, false);
        for (pugi::xml_node tr : tbl.children("w:tr")) {
            size_t at = 0;
            for (pugi::xml_node tc : tr.children("w:tc")) {
                const pugi::xml_node pr = tc.child("w:tcPr");
                const size_t span = pr.child("w:gridSpan") ? pr.child("w:gridSpan").attribute("w:val").as_uint() : 1;
                ASSERT_LE(at + span, cols);
                const pugi::xml_node vm = pr.child("w:vMerge");
                if (vm && std::string(vm.attribute("w:val").value()) != "restart")
                    EXPECT_TRUE(merging[at]) << "a continuation without a merge above";
                for (size_t k = at; k < at + span; ++k) merging[k] = static_cast<bool>(vm);
                at += span;
                ASSERT_TRUE(tc.last_child());
                EXPECT_STREQ(tc.last_child().name(), "w:p");
            }
            EXPECT_EQ(at, cols);
        }
    }
}

// The cells' table properties and XPath checks of one case.
struct DocxTblCase {
    const char* Name;
    std::function<void(TRVTableItemInfo*)> Setup;
    std::vector<std::string> Present, Absent;
    std::map<std::string, size_t> Counts;  // XPath -> number of nodes
};

void RunDocxTblCases(TableExportTest& F, rvtest::TRVTestFormattedData& Doc, const std::vector<DocxTblCase>& Cases,
    std::function<TRVTableItemInfo*()> Make) {
    (void)F;
    for (const DocxTblCase& k : Cases) {
        SCOPED_TRACE(k.Name);
        Doc.Clear();
        TRVTableItemInfo* t = Make();
        k.Setup(t);
        const std::string s = DocxTableXml(t);
        for (const std::string& p : k.Present) EXPECT_NE(s.find(p), std::string::npos) << p << "\n" << s;
        for (const std::string& p : k.Absent) EXPECT_EQ(s.find(p), std::string::npos) << p << "\n" << s;
        pugi::xml_document x;
        ASSERT_TRUE(DocxTblParse(s, x)) << s;
        ExpectSoundTables(x);
        for (const auto& [path, n] : k.Counts) EXPECT_EQ(x.select_nodes(path.c_str()).size(), n) << path << "\n" << s;
    }
}

}  // namespace

// The default table (2 pixels of spacing, 1 of padding, no borders, a white colour) of two
// rows: the properties, the grid from the laid-out widths, and each cell's paragraph.
TEST_F(TableDocXOut, DefaultTableGolden) {
    TRVTableItemInfo* t = Lettered(2, 2);
    const std::string s = DocxTableXml(t);
    // Laid out at 600 pixels (never shown): the table is 600 pixels wide, 9000 twips, more than
    // the page's text (A4 less margins of 1.25 inches: 8306 twips), so it is written with a
    // layout at that width.
    EXPECT_NEAR(t->GetFormattingInfo()->FWidth, 600, 0.001);
    TRVTableItemFormattingInfo page(false);
    ASSERT_TRUE(t->FormatWidthsForExport(&page, 8306 * 96 / 1440.0f));
    TRVTableItemFormattingInfo* fmt = &page;
    ASSERT_EQ(fmt->ColWidths.Count(), 2);
    EXPECT_NEAR(fmt->FWidth, 8306 * 96 / 1440.0f, 0.001);
    // Each column: its laid-out width (in the style sheet's units: whole pixels) + 2 paddings + the
    // spacing, plus half the spacing at the table's edges (2 px = 30 twips, half 15).
    TRVStyle* style = Doc.GetRVStyle();
    const Integer col0 = style->GetAsTwips(style->PixelsToUnits(fmt->ColWidths[0], 96)) + 30 + 30 + 15;
    const Integer col1 = style->GetAsTwips(style->PixelsToUnits(fmt->ColWidths[1], 96)) + 30 + 30 + 15;
    const std::string cell = "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFFFF\"/></w:tcPr>";
    auto para = [](const char* Text) { return std::string("<w:p><w:r><w:t>") + Text + "</w:t></w:r></w:p>"; };
    EXPECT_EQ(s,
        "<w:tbl><w:tblPr><w:tblW w:w=\"8306\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
        "<w:tblCellMar><w:top w:w=\"15\" w:type=\"dxa\"/><w:left w:w=\"15\" w:type=\"dxa\"/>"
        "<w:bottom w:w=\"15\" w:type=\"dxa\"/><w:right w:w=\"15\" w:type=\"dxa\"/></w:tblCellMar>"
        "<w:tblCellSpacing w:w=\"15\" w:type=\"dxa\"/>"
        "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FFFFFF\"/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"" + std::to_string(col0) + "\"/><w:gridCol w:w=\"" + std::to_string(col1) +
            "\"/></w:tblGrid>"
        "<w:tr>" + cell + para("A") + "</w:tc>" + cell + para("B") + "</w:tc></w:tr>"
        "<w:tr>" + cell + para("C") + "</w:tc>" + cell + para("D") + "</w:tc></w:tr></w:tbl>");
    // The grid covers the table: its width less the outer border spacing the layout adds.
    EXPECT_NEAR(col0 + col1, 8306, 120);
}

TEST_F(TableDocXOut, NoRowsOrNoColumnsWriteNothing) {
    TRVTableItemInfo* t = Lettered(1, 1);
    t->Rows()->Clear();
    EXPECT_EQ(DocxTableXml(t), "");
}

// Merges, widths, row properties, alignment, colours and the cells' own properties.
TEST_F(TableDocXOut, PropertyPieces) {
    const std::vector<DocxTblCase> cases = {
        {"merged across",
            [](TRVTableItemInfo* t) { t->MergeCells(0, 0, 2, 1, false, false); },
            {"<w:gridSpan w:val=\"2\"/>"}, {"w:vMerge"},
            {{"//w:tr[1]/w:tc", 1}, {"//w:tr[2]/w:tc", 2}, {"//w:gridCol", 2}}},
        {"merged down",
            [](TRVTableItemInfo* t) { t->MergeCells(0, 1, 1, 2, false, false); },
            // The covered position: only the merge mark (no shading) and an empty paragraph.
            {"<w:vMerge w:val=\"restart\"/>", "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc>"}, {"w:gridSpan"},
            {{"//w:tr[1]/w:tc", 2}, {"//w:tr[2]/w:tc", 2}, {"//w:tr[2]/w:tc[2]/w:tcPr/w:shd", 0}}},
        {"percent widths",
            [](TRVTableItemInfo* t) {
                t->SetBestWidth(-50);
                t->Cells(0, 0)->SetBestWidth(-25);
            },
            {"<w:tblW w:w=\"2500\" w:type=\"pct\"/>", "<w:tcPr><w:tcW w:w=\"1250\" w:type=\"pct\"/>"}, {}, {}},
        {"width in pixels with a border",
            [](TRVTableItemInfo* t) {
                t->SetBestWidth(200);
                t->SetBorderWidth(2);
            },
            {"<w:tblW w:w=\"3060\" w:type=\"dxa\"/>"}, {}, {}},
        {"cell width from the pixel best width",
            [](TRVTableItemInfo* t) {
                t->SetOptions(t->Options() + TRVTableOptions{rvtoRTFSaveCellPixelBestWidth});
                t->SetCellBorderWidth(1);
                t->Cells(0, 1)->SetBestWidth(100);
            },
            // 100 + 2 * (1 + 1) = 104 pixels.
            {"<w:tcW w:w=\"1560\" w:type=\"dxa\"/>"}, {}, {}},
        {"autofit",
            [](TRVTableItemInfo* t) { t->SetOptions(t->Options() + TRVTableOptions{rvtoRTFAllowAutofit}); },
            {"<w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblCellMar>"}, {"w:tblLayout"}, {}},
        {"heading row and exact height",
            [](TRVTableItemInfo* t) {
                t->SetHeadingRowCount(1);
                for (Integer c = 0; c < 2; ++c) {
                    t->Cells(0, c)->SetBestHeight(30);
                    t->Cells(0, c)->SetIgnoreContentHeight(true);
                }
            },
            {"<w:tr><w:trPr><w:tblHeader/><w:trHeight w:val=\"450\" w:hRule=\"exact\"/></w:trPr>"}, {}, {{"//w:trPr", 1}}},
        {"height at least",
            [](TRVTableItemInfo* t) { t->Cells(1, 0)->SetBestHeight(20); },
            {"<w:trPr><w:trHeight w:val=\"300\" w:hRule=\"atLeast\"/></w:trPr>"}, {"w:tblHeader"},
            {{"//w:tr[1]/w:trPr", 0}}},
        {"rows kept together",
            [](TRVTableItemInfo* t) { t->SetPrintOptions(TRVTablePrintOptions{rvtoHalftoneBorders}); },
            {"<w:tr><w:trPr><w:cantSplit/></w:trPr>"}, {}, {{"//w:cantSplit", 2}}},
        {"one row kept together",
            [](TRVTableItemInfo* t) { t->Rows()->Get(1)->SetKeepTogether(true); },
            {}, {}, {{"//w:tr[2]/w:trPr/w:cantSplit", 1}, {"//w:cantSplit", 1}}},
        {"hidden",
            [](TRVTableItemInfo* t) { t->Hidden = true; },
            // Every run and every paragraph mark of the four cells.
            {"<w:trPr><w:hidden/></w:trPr>", "<w:rPr><w:vanish/></w:rPr><w:t>A</w:t>"}, {},
                {{"//w:vanish", 8}, {"//w:hidden", 2}}},
        {"aligned and indented",
            [](TRVTableItemInfo* t) {
                TRVStyle* st = t->GetRVStyle();
                TParaInfo* p = st->ParaStyles()->Add();
                p->SetAlignment(rvaCenter);
                p->SetLeftIndent(20);
                t->ParaNo = st->ParaStyles()->Count() - 1;
            },
            {"<w:jc w:val=\"center\"/><w:tblLayout", "<w:tblInd w:w=\"300\" w:type=\"dxa\"/>"}, {}, {}},
        // A right-to-left table: its item's paragraph is right to left; indented from the right.
        {"right to left, indented from the right",
            [](TRVTableItemInfo* t) {
                TRVStyle* st = t->GetRVStyle();
                TParaInfo* p = st->ParaStyles()->Add();
                p->SetBiDiMode(rvbdRightToLeft);
                p->SetAlignment(rvaRight);
                p->SetLeftIndent(10);
                p->SetRightIndent(20);
                t->ParaNo = st->ParaStyles()->Count() - 1;
            },
            {"<w:tblPr><w:bidiVisual/>", "<w:jc w:val=\"right\"/>", "<w:tblInd w:w=\"300\" w:type=\"dxa\"/>"}, {},
            {{"//w:bidiVisual", 1}}},
        // A black shading is the colour itself: "auto" as a fill would mean no shading.
        {"black table colour",
            [](TRVTableItemInfo* t) { t->SetColor(rvtcColor, 0xFF000000u); },
            {"<w:tblPr><w:tblW"}, {"w:fill=\"auto\""}, {{"//w:shd[@w:fill='000000']", 5}}},
        {"no table colour, one coloured cell",
            [](TRVTableItemInfo* t) {
                t->SetColor(rvtcColor, 0);
                t->Cells(1, 1)->SetColor(0xFF00FF00u);
            },
            {"<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/>"}, {},
            {{"//w:shd", 1}, {"//w:tr[2]/w:tc[2]/w:tcPr/w:shd", 1}}},
        {"alignment and direction of cells",
            [](TRVTableItemInfo* t) {
                t->SetColor(rvtcColor, 0);
                t->Rows()->Get(0)->SetVAlign(rvcMiddle);
                t->Cells(0, 1)->SetVAlign(rvcBottom);
                t->Cells(1, 0)->SetRotation(rvrot90);
                t->Cells(1, 1)->SetRotation(rvrot270);
                t->Rows()->Get(1)->SetVAlign(rvcVDefault);
            },
            {"<w:tc><w:tcPr><w:vAlign w:val=\"center\"/></w:tcPr>", "<w:tc><w:tcPr><w:vAlign w:val=\"bottom\"/></w:tcPr>",
                "<w:tcPr><w:textDirection w:val=\"tbRl\"/></w:tcPr>",
                "<w:tcPr><w:textDirection w:val=\"btLr\"/></w:tcPr>"},
            {}, {{"//w:vAlign", 2}}},
    };
    RunDocxTblCases(*this, Doc, cases, [this] { return Lettered(2, 2); });
}

// Borders of the table and of the cells, the inside borders and the cells they spare.
TEST_F(TableDocXOut, BorderPieces) {
    auto colored = [](TRVTableItemInfo* t) {
        t->SetBorderWidth(1);
        t->SetBorderStyle(rvtbColor);
        t->SetColor(rvtcBorderColor, 0xFFFF0000u);
        t->SetCellBorderWidth(1);
        t->SetCellBorderStyle(rvtbColor);
        t->SetColor(rvtcCellBorderColor, 0xFF0000FFu);
        t->SetColor(rvtcColor, 0);
    };
    const std::string redSides =
        "<w:left w:val=\"single\" w:sz=\"6\" w:color=\"FF0000\"/><w:top w:val=\"single\" w:sz=\"6\" w:color=\"FF0000\"/>"
        "<w:right w:val=\"single\" w:sz=\"6\" w:color=\"FF0000\"/><w:bottom w:val=\"single\" w:sz=\"6\" w:color=\"FF0000\"/>";
    const std::string inside = "<w:insideH w:val=\"single\" w:sz=\"6\" w:color=\"0000FF\"/>"
                               "<w:insideV w:val=\"single\" w:sz=\"6\" w:color=\"0000FF\"/>";
    const std::vector<DocxTblCase> cases = {
        {"no borders", [](TRVTableItemInfo*) {}, {}, {"Borders"}, {}},
        {"cell borders only: every cell, in the lowered style",
            [](TRVTableItemInfo* t) { t->SetCellBorderWidth(1); },
            {"<w:tcBorders><w:left w:val=\"inset\" w:sz=\"6\"/><w:top w:val=\"inset\" w:sz=\"6\"/>"
             "<w:right w:val=\"inset\" w:sz=\"6\"/><w:bottom w:val=\"inset\" w:sz=\"6\"/></w:tcBorders>"},
            {"tblBorders"}, {{"//w:tcBorders", 4}}},
        {"hidden cell sides are nil",
            [](TRVTableItemInfo* t) {
                t->SetCellBorderWidth(1);
                t->SetCellBorderStyle(rvtbColor);
                t->Cells(0, 0)->VisibleBorders()->SetLeft(false);
                t->Cells(0, 0)->VisibleBorders()->SetBottom(false);
            },
            {"<w:tcBorders><w:left w:val=\"nil\"/><w:top w:val=\"single\" w:sz=\"6\" w:color=\"auto\"/>"
             "<w:right w:val=\"single\" w:sz=\"6\" w:color=\"auto\"/><w:bottom w:val=\"nil\"/></w:tcBorders>"},
            {}, {}},
        {"coloured table and cells: inside borders spare the cells",
            colored, {"<w:tblBorders>" + redSides + inside + "</w:tblBorders>"}, {"w:tcBorders"}, {}},
        {"a cell of its own colour keeps its borders",
            [colored](TRVTableItemInfo* t) {
                colored(t);
                t->Cells(1, 0)->SetBorderColor(0xFF00FF00u);
            },
            {"<w:tcBorders><w:left w:val=\"single\" w:sz=\"6\" w:color=\"00FF00\"/>"}, {},
            {{"//w:tcBorders", 1}, {"//w:tr[2]/w:tc[1]/w:tcPr/w:tcBorders", 1}}},
        {"a cell with a hidden side keeps its borders",
            [colored](TRVTableItemInfo* t) {
                colored(t);
                t->Cells(0, 1)->VisibleBorders()->SetTop(false);
            },
            {"<w:tcBorders><w:left w:val=\"single\" w:sz=\"6\" w:color=\"0000FF\"/><w:top w:val=\"nil\"/>"}, {},
            {{"//w:tcBorders", 1}}},
        {"raised cells never use inside borders",
            [colored](TRVTableItemInfo* t) {
                colored(t);
                t->SetCellBorderStyle(rvtbRaised);
            },
            {"<w:tcBorders><w:left w:val=\"outset\" w:sz=\"6\"/>"}, {"insideH"}, {{"//w:tcBorders", 4}}},
        {"raised colour: light colour on the left and top",
            [](TRVTableItemInfo* t) {
                t->SetBorderWidth(1);
                t->SetBorderStyle(rvtbRaisedColor);
                t->SetColor(rvtcBorderColor, 0xFF000000u);
                t->SetColor(rvtcBorderLightColor, 0xFFC0C0C0u);
            },
            {"<w:tblBorders><w:left w:val=\"single\" w:sz=\"6\" w:color=\"C0C0C0\"/>"
             "<w:top w:val=\"single\" w:sz=\"6\" w:color=\"C0C0C0\"/><w:right w:val=\"single\" w:sz=\"6\" w:color=\"auto\"/>"
             "<w:bottom w:val=\"single\" w:sz=\"6\" w:color=\"auto\"/></w:tblBorders>"},
            {}, {}},
        // Cells that touch (no spacing): the table's sides also carry the cell border and the
        // border spacing, 1 + 1 + 2 pixels = 3 points = 24 eighths.
        {"touching cells fold spacing into the table sides",
            [colored](TRVTableItemInfo* t) {
                colored(t);
                t->SetCellHSpacing(0);
                t->SetCellVSpacing(0);
            },
            {"<w:tblBorders><w:left w:val=\"single\" w:sz=\"24\" w:color=\"FF0000\"/>", inside}, {"tblCellSpacing"},
            {}},
        {"a hidden table side shown by the cells on that edge",
            [colored](TRVTableItemInfo* t) {
                colored(t);
                t->SetCellHSpacing(0);
                t->SetCellVSpacing(0);
                t->VisibleBorders()->SetLeft(false);
                t->VisibleBorders()->SetTop(false);
                for (Integer c = 0; c < 2; ++c) t->Cells(0, c)->VisibleBorders()->SetTop(false);
            },
            // Left: hidden by the table, shown by the first column's cells. Top: hidden by both.
            {"<w:tblBorders><w:left w:val=\"single\" w:sz=\"24\" w:color=\"FF0000\"/>"
             "<w:right w:val=\"single\" w:sz=\"24\""},
            {"<w:top w:val=\"single\" w:sz=\"24\""}, {}},
    };
    RunDocxTblCases(*this, Doc, cases, [this] { return Lettered(2, 2); });
}

// Empty cells, a row that starts a page, the table's bookmark and the extra code of every area.
TEST_F(TableDocXOut, CellContentBreaksBookmarkAndExtraCode) {
    TRVTableItemInfo* t = AddTable(3, 2);
    t->SetColor(rvtcColor, 0);
    for (Integer r = 0; r < 3; ++r) t->Cells(r, 0)->Clear();
    SetCell(t, 2, 1, u"x");
    // A row's page break is written only when its index is above the heading row count: with
    // one heading row, rows 0 and 1 write none, row 2 does.
    t->SetHeadingRowCount(1);
    for (Integer r = 0; r < 3; ++r) t->Rows()->Get(r)->SetPageBreakBefore(true);
    Doc.SetCheckpointInfo(0, TRVTag(), u"the table", false);
    std::string s = DocxTableXml(t);
    pugi::xml_document x;
    ASSERT_TRUE(DocxTblParse(s, x)) << s;
    ExpectSoundTables(x);
    // An empty cell in a row after the heading: one paragraph with the break; in the heading
    // row: one empty paragraph; a cell of one empty text item goes through the body writer.
    EXPECT_NE(s.find("<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc><w:p/></w:tc><w:tc><w:p><w:r><w:t></w:t>"),
        std::string::npos) << s;
    EXPECT_NE(s.find("<w:tr><w:tc><w:p><w:pPr><w:pageBreakBefore/></w:pPr></w:p></w:tc>"), std::string::npos) << s;
    EXPECT_EQ(CountOf(s, "pageBreakBefore"), 1u) << s;
    // The bookmark stands in row 0 after its cells.
    EXPECT_STREQ(x.select_node("//w:tr[1]/*[last()]").node().name(), "w:bookmarkEnd") << s;
    EXPECT_STREQ(x.select_node("//w:tr[1]/w:bookmarkStart").node().attribute("w:name").value(), "the_table");
    EXPECT_EQ(x.select_nodes("//w:bookmarkStart").size(), 1u);

    // A break before a row whose first cell has text goes into that text's paragraph.
    t->SetHeadingRowCount(0);
    t->Rows()->Get(0)->SetPageBreakBefore(false);
    t->Rows()->Get(1)->SetPageBreakBefore(false);
    SetCell(t, 2, 0, u"next page");
    s = DocxTableXml(t);
    EXPECT_NE(s.find("<w:tr><w:tc><w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>next page</w:t>"), std::string::npos)
        << s;
    EXPECT_EQ(CountOf(s, "pageBreakBefore"), 1u) << s;

    std::vector<std::string> calls;
    Doc.RootEvents.OnSaveDocXExtra = [&calls, t](TRVDocXSaveArea Area, rtl::TObject* Obj, Integer I1, Integer I2,
                                         TRVUnicodeString& Code) {
        if (Area != rv_docxs_TableProps && Area != rv_docxs_RowProps && Area != rv_docxs_CellProps) return;
        EXPECT_EQ(Obj, t);
        const std::string name = Area == rv_docxs_TableProps ? "t" : Area == rv_docxs_RowProps ? "r" : "c";
        calls.push_back(name + std::to_string(I1) + std::to_string(I2));
        if (Area == rv_docxs_CellProps && I1 == 1 && I2 == 1) Code = u"<w:noWrap/>";
    };
    t->MergeCells(0, 0, 1, 2, false, false);
    s = DocxTableXml(t);
    Doc.RootEvents.OnSaveDocXExtra = nullptr;
    // Cells covered from above get no extra code; rows and the table always ask.
    EXPECT_EQ(calls, (std::vector<std::string>{"t-1-1", "r0-1", "c00", "c01", "r1-1", "c11", "r2-1", "c20", "c21"}));
    EXPECT_NE(s.find("<w:tcPr><w:noWrap/></w:tcPr>"), std::string::npos) << s;
}

// A table in a cell is written inside that cell's w:tc; a cell whose last item is a table ends
// with an empty paragraph.
TEST_F(TableDocXOut, NestedTables) {
    TRVTableItemInfo* t = AddTable(1, 2);
    SetCell(t, 0, 0, u"outer");
    TRVTableCellData* host = t->Cells(0, 1);
    host->Clear();
    host->AddNLW(u"above", tsBold, psLeft);
    TRVTableItemInfo* inner = RVCreateTableItem(host, 2, 1);
    SetCell(inner, 0, 0, u"in1");
    SetCell(inner, 1, 0, u"in2");
    host->AddItem(u"", inner);
    const std::string s = DocxTableXml(t);
    pugi::xml_document x;
    ASSERT_TRUE(DocxTblParse(s, x)) << s;
    ExpectSoundTables(x);
    EXPECT_EQ(x.select_nodes("//w:tbl").size(), 2u);
    const pugi::xml_node tc = x.select_node("/w:body/w:tbl/w:tr/w:tc[2]").node();
    std::vector<std::string> children;
    for (pugi::xml_node n : tc.children()) children.push_back(n.name());
    EXPECT_EQ(children, (std::vector<std::string>{"w:tcPr", "w:p", "w:tbl", "w:p"})) << s;
    EXPECT_STREQ(tc.child("w:p").select_node("w:r/w:rPr/w:b").node().name(), "w:b");
    EXPECT_EQ(tc.select_nodes("w:tbl/w:tr").size(), 2u);
    EXPECT_STREQ(tc.select_node("w:tbl/w:tr[2]/w:tc/w:p/w:r/w:t").node().text().get(), "in2");
    EXPECT_TRUE(tc.last_child().first_child().empty()) << "the closing paragraph is empty";
    // Three levels deep parse and keep their grids.
    TRVTableCellData* host2 = inner->Cells(1, 0);
    host2->Clear();
    TRVTableItemInfo* third = RVCreateTableItem(host2, 1, 3);
    third->MergeCells(0, 1, 2, 1, false, false);
    host2->AddItem(u"", third);
    const std::string deep = DocxTableXml(t);
    pugi::xml_document y;
    ASSERT_TRUE(DocxTblParse(deep, y)) << deep;
    ExpectSoundTables(y);
    EXPECT_EQ(y.select_nodes("//w:tbl").size(), 3u);
    EXPECT_EQ(y.select_nodes("//w:tbl/w:tr/w:tc/w:tbl/w:tr/w:tc/w:tbl/w:tblGrid/w:gridCol").size(), 3u);
}

// In a whole package: paragraphs around the table, the table among the body's children, the
// package entries sound.
TEST_F(TableDocXOut, TableInAPackage) {
    Doc.AddNLW(u"before", tsPlain, psLeft);
    // A B C / D E F / G H I with B, C, E and F merged into one cell.
    TRVTableItemInfo* t = Lettered(3, 3);
    t->MergeCells(0, 1, 2, 2, false, false);
    Doc.AddNLW(u"after", tsPlain, psLeft);
    TRVTableItemInfo* last = Lettered(1, 1);
    (void)last;
    TRVMemoryStream m;
    TCustomRVData* none[6] = {};
    ASSERT_TRUE(RVSaveDocXPackage(&Doc, &m, false, 0xFFFFFFFFu, nullptr, none));
    m.SetPosition(0);
    TRVZipUnpacker zip;
    ASSERT_TRUE(zip.OpenZipStream(&m));
    std::unique_ptr<TRVMemoryStream> part;
    for (Integer i = 0; i < zip.FileCount(); ++i)
        if (zip.GetFileNames(i) == "word/document.xml") part = zip.ExtractFileByIndex(i);
    ASSERT_TRUE(part);
    const std::string xml(static_cast<const char*>(part->Memory()), static_cast<size_t>(part->Size()));
    pugi::xml_document x;
    ASSERT_TRUE(x.load_buffer(xml.data(), xml.size())) << xml;
    ExpectSoundTables(x);
    std::vector<std::string> body;
    for (pugi::xml_node n : x.child("w:document").child("w:body").children())
        if (std::string(n.name()) != "w:sectPr") body.push_back(n.name());
    EXPECT_EQ(body, (std::vector<std::string>{"w:p", "w:tbl", "w:p", "w:tbl"})) << xml;
    // Row 0: A and the merged cell; row 1: D and the merged cell's continuation; row 2: three.
    EXPECT_EQ(x.select_nodes("//w:tbl[1]/w:tr[1]/w:tc").size(), 2u);
    EXPECT_STREQ(x.select_node("//w:tbl[1]/w:tr[2]/w:tc[2]/w:tcPr/w:vMerge").node().attribute("w:val").value(), "");
    EXPECT_TRUE(x.select_node("//w:tbl[1]/w:tr[2]/w:tc[2]/w:tcPr/w:vMerge"));
    EXPECT_STREQ(x.select_node("//w:tbl[1]/w:tr[2]/w:tc[2]/w:tcPr/w:gridSpan").node().attribute("w:val").value(), "2");
    EXPECT_EQ(x.select_nodes("//w:tbl[1]/w:tr[3]/w:tc").size(), 3u);
    EXPECT_STREQ(x.select_node("//w:tbl[1]/w:tr[1]/w:tc[2]/w:tcPr/w:vMerge").node().attribute("w:val").value(),
        "restart");
    EXPECT_STREQ(x.select_node("//w:tbl[1]/w:tr[1]/w:tc[2]/w:tcPr/w:gridSpan").node().attribute("w:val").value(), "2");
    std::string texts;
    for (pugi::xpath_node n : x.select_nodes("//w:t")) texts += std::string(n.node().text().get()) + ",";
    EXPECT_EQ(texts, "before,A,B,C,E,F,D,G,H,I,after,A,");
}
