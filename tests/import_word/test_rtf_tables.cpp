// RTF tables read into documents through the import builder: grids of hand-written files (equal
// and unequal boundaries, indented rows, merges, percent widths, borders and spacing, heading
// rows, nested tables, a table left open at the end) and of files written by other word
// processors, each compared with a document dump and the table's own figures and read back
// through RVF; the bounds against hostile tables; tables written by our own RTF writer read
// back with their grid, spans, widths, borders, nesting and lists.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "document/fmxRVMarker.h"
#include "document/fmxRVSavingData.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "support/RVTestDocDump.h"
#include "tables/fmxRVTable.h"

namespace {

std::string ReadTableFixture(const std::string& Name) {
    std::ifstream f(std::string(RV_TEST_DATA_DIR) + "/rtf/" + Name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string Hex8(TRVColor C) {
    char buf[16];
    snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(C));
    return buf;
}

// The figures of every table of a document (depth first): widths, spacing, padding, borders.
void DumpTableFigures(TCustomRVData* Data, std::string& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i));
        if (!t) continue;
        const TRVBooleanRect* vb = t->VisibleBorders();
        Out += "table bw=" + std::to_string(t->BestWidth()) + " border=" + std::to_string(t->BorderWidth()) +
               " cellborder=" + std::to_string(t->CellBorderWidth()) + " hs=" + std::to_string(t->CellHSpacing()) +
               " vs=" + std::to_string(t->CellVSpacing()) + " bhs=" + std::to_string(t->BorderHSpacing()) +
               " bvs=" + std::to_string(t->BorderVSpacing()) + " pad=" + std::to_string(t->CellHPadding()) + "/" +
               std::to_string(t->CellVPadding()) + " sides=" + (vb->Left() ? "L" : "") + (vb->Top() ? "T" : "") +
               (vb->Right() ? "R" : "") + (vb->Bottom() ? "B" : "") +
               (t->CellBorderStyle() == rvtbColor ? " flat" : "") + " cellcolor=" + Hex8(t->GetColor(rvtcCellBorderColor)) +
               "\n";
        if (!RVCheckTableGrid(t->Rows()).empty()) Out += "broken grid\n";
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < t->ColCount(); ++c)
                if (TRVTableCellData* cell = t->Cells(r, c)) DumpTableFigures(cell, Out);
    }
}

class RTFTableImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = std::make_unique<TRVStyle>();
        Style->TextStyles()->Clear();
        Style->TextStyles()->Add();
        Style->ParaStyles()->Clear();
        Style->ParaStyles()->Add();
        Doc = std::make_unique<rvtest::TRVTestRootData>(Style.get());
        Props = std::make_unique<TRVRTFReaderProperties>(Doc.get());
        Doc->RTFProperties = Props.get();
    }
    bool Load(const std::string& Rtf) {
        rtl::TBytesStream s(Rtf);
        return Doc->LoadRTFFromStream(&s);
    }
    std::string Figures() {
        std::string r;
        DumpTableFigures(Doc.get(), r);
        return r;
    }
    std::string RVFRoundTrip() {
        rtl::TBytesStream saved;
        EXPECT_TRUE(Doc->SaveRVFToStream(&saved, false, 0, nullptr, nullptr, false));
        rvtest::TRVTestRootData back(Style.get());
        TRVColor color = 0;
        rtl::TBytesStream in(saved.Bytes());
        EXPECT_TRUE(back.LoadRVFFromStream(&in, color, nullptr, nullptr));
        std::string r = rvtest::DumpDocument(&back);
        DumpTableFigures(&back, r);
        return r;
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<rvtest::TRVTestRootData> Doc;
    std::unique_ptr<TRVRTFReaderProperties> Props;
};

struct TableFixtureCase {
    const char* File;
    const char* Dump;
    const char* Figures;
};

class RTFTableFixture : public RTFTableImport, public ::testing::WithParamInterface<TableFixtureCase> {};

TEST_P(RTFTableFixture, GridDumpFiguresAndRVFRoundTrip) {
    const TableFixtureCase& c = GetParam();
    ASSERT_TRUE(Load(ReadTableFixture(c.File))) << c.File << " code " << Props->RTFErrorCode;
    const std::string dump = rvtest::DumpDocument(Doc.get());
    EXPECT_EQ(dump, c.Dump) << c.File;
    EXPECT_EQ(Figures(), c.Figures) << c.File;
    EXPECT_EQ(RVFRoundTrip(), dump + c.Figures) << c.File;
}

INSTANTIATE_TEST_SUITE_P(Files, RTFTableFixture,
    ::testing::Values(
        // Written by LibreOffice from tests/data/rtf/tables/source.html: a heading row, a cell spanning two rows, one spanning two columns, a nested table.
        TableFixtureCase{"tables/libreoffice.rtf",
            "text s1 p1 para \"Before\"\n"
            "table s-60 p0 para \"\" rows=3 cols=3 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=middle bw=126\n"
            "      text s2 p2 para \"Head A\"\n"
            "    cell 0,1 valign=middle bw=121\n"
            "      text s2 p2 para \"Head B\"\n"
            "    cell 0,2 valign=middle bw=126\n"
            "      text s2 p2 para \"Head C\"\n"
            "  row 1\n"
            "    cell 1,0 span=1x2 valign=middle bw=126\n"
            "      text s1 p1 para \"Tall\"\n"
            "    cell 1,1 span=2x1 valign=middle bw=256\n"
            "      text s1 p1 para \"Wide\"\n"
            "  row 2\n"
            "    cell 2,1 valign=middle bw=121\n"
            "      text s1 p1 para \"x\"\n"
            "    cell 2,2 valign=middle bw=126\n"
            "      text s1 p1 para \"y\"\n"
            "text s1 p1 para \"Middle\"\n"
            "table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=middle bw=62\n"
            "      text s1 p0 para \"Outer\"\n"
            "      table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "        row 0\n"
            "          cell 0,0 valign=middle bw=24\n"
            "            text s1 p1 para \"In1\"\n"
            "          cell 0,1 valign=middle bw=26\n"
            "            text s1 p1 para \"In2\"\n"
            "    cell 0,1 valign=middle bw=40\n"
            "      text s1 p1 para \"Right\"\n"
            "text s1 p1 para \"After\"\n",
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=4/4 sides= flat cellcolor=FF808080\n"
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=2/2 sides= flat cellcolor=FF808080\n"
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=2/2 sides= flat cellcolor=FF808080\n"},
        // Written by AbiWord from the same HTML.
        TableFixtureCase{"tables/abiword.rtf",
            "text s1 p1 para \"Before\"\n"
            "table s-60 p0 para \"\" rows=3 cols=3 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=197\n"
            "      text s1 p1 para \"Head A\"\n"
            "    cell 0,1 valign=top bw=195\n"
            "      text s1 p1 para \"Head B\"\n"
            "    cell 0,2 valign=top bw=195\n"
            "      text s1 p1 para \"Head C\"\n"
            "  row 1\n"
            "    cell 1,0 span=1x2 valign=top bw=197\n"
            "      text s1 p1 para \"Tall\"\n"
            "    cell 1,1 span=2x1 valign=top bw=395\n"
            "      text s1 p1 para \"Wide\"\n"
            "  row 2\n"
            "    cell 2,1 valign=top bw=195\n"
            "      text s1 p1 para \"x\"\n"
            "    cell 2,2 valign=top bw=195\n"
            "      text s1 p1 para \"y\"\n"
            "text s1 p1 para \"\"\n"
            "text s1 p1 para \"Middle\"\n"
            "table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=297\n"
            "      text s1 p1 para \"Outer\"\n"
            "      text s1 p1 para \"\"\n"
            "      table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "        row 0\n"
            "          cell 0,0 valign=top bw=297\n"
            "            text s1 p1 para \"In1\"\n"
            "          cell 0,1 valign=top bw=295\n"
            "            text s1 p1 para \"In2\"\n"
            "    cell 0,1 valign=top bw=295\n"
            "      text s1 p1 para \"Right\"\n"
            "text s1 p1 para \"\"\n"
            "text s1 p1 para \"After\"\n"
            "text s1 p1 para \"\"\n"
            "text s1 p1 para \"\"\n"
            "text s1 p1 para \"\"\n",
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=2/0 sides= flat cellcolor=FF000000\n"
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=2/0 sides= flat cellcolor=FF000000\n"
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=2/0 sides= flat cellcolor=FF000000\n"},
        // Written by pandoc from tests/data/rtf/tables/source.md (each cell ends with a paragraph break before \cell).
        TableFixtureCase{"tables/pandoc.rtf",
            "table s-60 p0 para \"\" rows=3 cols=2 color=#00000000\n"
            "  row 0 keep\n"
            "    cell 0,0 valign=top bw=271\n"
            "      text s1 p1 para \"Name\"\n"
            "      text s1 p1 para \"\"\n"
            "    cell 0,1 valign=top bw=271\n"
            "      text s1 p2 para \"Qty\"\n"
            "      text s1 p1 para \"\"\n"
            "  row 1 keep\n"
            "    cell 1,0 valign=top bw=271\n"
            "      text s1 p1 para \"Apple\"\n"
            "      text s1 p1 para \"\"\n"
            "    cell 1,1 valign=top bw=271\n"
            "      text s1 p2 para \"3\"\n"
            "      text s1 p1 para \"\"\n"
            "  row 2 keep\n"
            "    cell 2,0 valign=top bw=271\n"
            "      text s1 p1 para \"Pear\"\n"
            "      text s1 p1 para \"\"\n"
            "    cell 2,1 valign=top bw=271\n"
            "      text s1 p2 para \"10\"\n"
            "      text s1 p1 para \"\"\n"
            "text s1 p3 para \"\"\n",
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=8/0 sides= flat cellcolor=FF000000\n"},
        // Identical boundaries: one grid column per cell, no spans; the text after the table closes it.
        TableFixtureCase{"tables/equal.rtf",
            "table s-60 p0 para \"\" rows=2 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=67\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=67\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,0 valign=top bw=67\n"
            "      text s1 p0 para \"C\"\n"
            "    cell 1,1 valign=top bw=67\n"
            "      text s1 p0 para \"D\"\n"
            "text s1 p0 para \"E\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // A second row with an inner boundary: the first row's second cell spans two columns.
        TableFixtureCase{"tables/unequal.rtf",
            "table s-60 p0 para \"\" rows=2 cols=3 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=67\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 span=2x1 valign=top bw=133\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,0 valign=top bw=67\n"
            "      text s1 p0 para \"C\"\n"
            "    cell 1,1 valign=top bw=67\n"
            "      text s1 p0 para \"D\"\n"
            "    cell 1,2 valign=top bw=67\n"
            "      text s1 p0 para \"E\"\n"
            "text s1 p0 para \"F\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // A row indented to the right: an empty spacer cell without borders before its cell.
        TableFixtureCase{"tables/indent.rtf",
            "table s-60 p0 para \"\" rows=2 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=67\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=67\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,0 bw=67\n"
            "      text s0 p0 para \"\"\n"
            "    cell 1,1 valign=top bw=67\n"
            "      text s1 p0 para \"C\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // \clvmgf and \clvmrg: one cell spanning two rows with their heights added (300 + 400 twips).
        TableFixtureCase{"tables/vmerge.rtf",
            "table s-60 p0 para \"\" rows=3 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 span=1x2 valign=top bw=67 bh=47\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=67 bh=20\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,1 valign=top bw=67 bh=27\n"
            "      text s1 p0 para \"C\"\n"
            "  row 2\n"
            "    cell 2,0 valign=top bw=67 bh=33\n"
            "      text s1 p0 para \"D\"\n"
            "    cell 2,1 valign=top bw=67 bh=33\n"
            "      text s1 p0 para \"E\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // \clmgf and \clmrg: one cell spanning two columns; the merged cell's empty paragraph is dropped.
        TableFixtureCase{"tables/hmerge.rtf",
            "table s-60 p0 para \"\" rows=2 cols=3 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 span=2x1 valign=top bw=133\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,2 valign=top bw=67\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,0 valign=top bw=67\n"
            "      text s1 p0 para \"C\"\n"
            "    cell 1,1 valign=top bw=67\n"
            "      text s1 p0 para \"D\"\n"
            "    cell 1,2 valign=top bw=67\n"
            "      text s1 p0 para \"E\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // Percent widths in fiftieths: 5000 is 100 %, 2500 is 50 %; in a table sized as a share of the
        // page a twips width becomes its share of the grid (50 %).
        TableFixtureCase{"tables/percent.rtf",
            "table s-60 p0 para \"\" rows=1 cols=2 bw=-100 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=-50\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=-50\n"
            "      text s1 p0 para \"B\"\n",
            "table bw=-100 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // Single cell borders of 10 twips in red, a blue cell, padding of 108 twips: the colour becomes the table's cell border colour.
        TableFixtureCase{"tables/borders.rtf",
            "table s-60 p0 para \"\" rows=2 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 color=#FF0000FF valign=top bw=85\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=85\n"
            "      text s1 p0 para \"B\"\n"
            "  row 1\n"
            "    cell 1,0 valign=top bw=85\n"
            "      text s1 p0 para \"C\"\n"
            "    cell 1,1 valign=top bw=85\n"
            "      text s1 p0 para \"D\"\n",
            "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=7/0 sides= flat cellcolor=FFFF0000\n"},
        // Cell spacing of 30 twips on every side, a heading row, a row kept together.
        TableFixtureCase{"tables/spacing_heading.rtf",
            "table s-60 p0 para \"\" rows=2 cols=2 heading=1 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=61\n"
            "      text s1 p0 para \"H1\"\n"
            "    cell 0,1 valign=top bw=61\n"
            "      text s1 p0 para \"H2\"\n"
            "  row 1 keep\n"
            "    cell 1,0 valign=top bw=61\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 1,1 valign=top bw=61\n"
            "      text s1 p0 para \"B\"\n",
            "table bw=0 border=0 cellborder=0 hs=4 vs=4 bhs=4 bvs=4 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // A table nested in the first cell, with no empty paragraph after it.
        TableFixtureCase{"tables/nested.rtf",
            "table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=133\n"
            "      text s1 p0 para \"Outer\"\n"
            "      table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "        row 0\n"
            "          cell 0,0 valign=top bw=67\n"
            "            text s1 p0 para \"In1\"\n"
            "          cell 0,1 valign=top bw=67\n"
            "            text s1 p0 para \"In2\"\n"
            "    cell 0,1 valign=top bw=133\n"
            "      text s1 p0 para \"Right\"\n"
            "text s1 p0 para \"After\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // The file ends in the middle of a row: the finished row stays a table, the cells read so far follow it as paragraphs.
        TableFixtureCase{"tables/noend.rtf",
            "table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=67\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1 valign=top bw=67\n"
            "      text s1 p0 para \"B\"\n"
            "text s1 p0 para \"C\"\n"
            "text s1 p0 para \"D\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"},
        // Rows of one, three and two cells with boundaries of their own: the union of the boundaries gives four columns.
        TableFixtureCase{"tables/rowcounts.rtf",
            "table s-60 p0 para \"\" rows=3 cols=4 color=#00000000\n"
            "  row 0\n"
            "    cell 0,0 valign=top bw=67\n"
            "      text s1 p0 para \"A\"\n"
            "    cell 0,1\n"
            "      text s0 p0 para \"\"\n"
            "    cell 0,2\n"
            "      text s0 p0 para \"\"\n"
            "    cell 0,3\n"
            "      text s0 p0 para \"\"\n"
            "  row 1\n"
            "    cell 1,0 valign=top bw=67\n"
            "      text s1 p0 para \"B\"\n"
            "    cell 1,1 span=2x1 valign=top bw=67\n"
            "      text s1 p0 para \"C\"\n"
            "    cell 1,3 valign=top bw=67\n"
            "      text s1 p0 para \"D\"\n"
            "  row 2\n"
            "    cell 2,0 span=2x1 valign=top bw=100\n"
            "      text s1 p0 para \"E\"\n"
            "    cell 2,2 span=2x1 valign=top bw=100\n"
            "      text s1 p0 para \"F\"\n",
            "table bw=0 border=0 cellborder=0 hs=0 vs=0 bhs=0 bvs=0 pad=0/0 sides= flat cellcolor=FF000000\n"}));

}  // namespace

namespace {

// Every text of a document and its cells, in reading order, joined with spaces.
void CollectTableTexts(TCustomRVData* Data, std::string& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i))) {
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) CollectTableTexts(cell, Out);
        } else if (Data->GetItem(i)->StyleNo >= 0 && !Data->GetItemTextW(i).empty()) {
            Out += rtl::ToUTF8(Data->GetItemTextW(i)) + " ";
        }
    }
}

Integer TableDepth(TCustomRVData* Data) {
    Integer depth = 0;
    for (Integer i = 0; i < Data->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i)))
            for (Integer r = 0; r < t->RowCount(); ++r)
                for (Integer c = 0; c < t->ColCount(); ++c)
                    if (TRVTableCellData* cell = t->Cells(r, c)) depth = std::max(depth, 1 + TableDepth(cell));
    return depth;
}

}  // namespace

TEST_F(RTFTableImport, RowsWithBoundariesOfTheirOwnStayWithinTheColumnBound) {
    // Five rows of 250 cells, each row with boundaries of its own: 1,250 boundaries.
    std::string rtf = "{\\rtf1\\ansi ";
    std::string expected;
    for (int r = 0; r < 5; ++r) {
        rtf += "\\trowd";
        for (int c = 1; c <= 250; ++c) rtf += "\\cellx" + std::to_string(c * 50 + r * 7);
        rtf += "\\pard\\intbl ";
        for (int c = 1; c <= 250; ++c) {
            rtf += "t" + std::to_string(r) + "_" + std::to_string(c) + "\\cell ";
            expected += "t" + std::to_string(r) + "_" + std::to_string(c) + " ";
        }
        rtf += "\\row\n";
    }
    ASSERT_TRUE(Load(rtf + "\\pard}"));
    auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 5);
    EXPECT_LE(t->ColCount(), 1000);
    EXPECT_GE(t->ColCount(), 990);
    EXPECT_EQ(RVCheckTableGrid(t->Rows()), "");
    std::string texts;
    CollectTableTexts(Doc.get(), texts);
    EXPECT_EQ(texts, expected);
}

// Boundaries closer than the tolerance: those of different rows share a column (rounding),
// those of one row stay apart, each cell in a column of its own; a boundary repeated in one row
// leaves its cell no column, and its text joins the cell before.
TEST_F(RTFTableImport, BoundariesOfOneRowCloserThanTheToleranceKeepTheirCells) {
    struct Case {
        const char* Name;
        const char* Rows;  // the rows of the table
        const char* Want;  // rows x columns, then the cells' texts, "|" between cells, ";" between rows
    } cases[] = {
        {"one twip apart in one row", "\\trowd\\cellx1\\cellx2\\pard\\intbl a\\cell b\\cell\\row", "1x2 a|b"},
        {"a cell one twip wide between others",
         "\\trowd\\cellx1000\\cellx1001\\cellx3000\\pard\\intbl a\\cell b\\cell c\\cell\\row", "1x3 a|b|c"},
        {"rows one twip apart share their columns",
         "\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx1001\\cellx3001\\pard\\intbl c\\cell d\\cell\\row",
         "2x2 a|b;c|d"},
        {"a boundary repeated in one row",
         "\\trowd\\cellx1000\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell c\\cell\\row", "1x2 a b|c"},
    };
    for (const Case& c : cases) {
        Props.reset();
        Doc.reset();
        Style.reset();
        SetUp();
        ASSERT_TRUE(Load(std::string("{\\rtf1\\ansi ") + c.Rows + "\\pard after\\par}")) << c.Name;
        auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(0));
        ASSERT_NE(t, nullptr) << c.Name;
        EXPECT_EQ(RVCheckTableGrid(t->Rows()), "") << c.Name;
        std::string got = std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount()) + " ";
        for (Integer r = 0; r < t->RowCount(); ++r) {
            if (r > 0) got += ";";
            for (Integer col = 0; col < t->ColCount(); ++col) {
                if (col > 0) got += "|";
                std::string texts;
                if (TRVTableCellData* cell = t->Cells(r, col)) CollectTableTexts(cell, texts);
                if (!texts.empty()) texts.pop_back();
                got += texts;
            }
        }
        EXPECT_EQ(got, c.Want) << c.Name;
    }
}

TEST_F(RTFTableImport, CellsBeyondTheBoundAndWithoutDefinitionsKeepTheirText) {
    // 1,200 cells in a row defined with two: the row buffer stops at 1,000 cells, the later
    // cells' text joins the last one.
    std::string rtf = "{\\rtf1\\ansi \\trowd\\cellx1000\\cellx2000\\pard\\intbl ";
    for (int c = 0; c < 1200; ++c) rtf += "c" + std::to_string(c) + "\\cell ";
    ASSERT_TRUE(Load(rtf + "\\row\\pard}"));
    auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 1);
    EXPECT_EQ(t->ColCount(), 2);
    std::string texts;
    CollectTableTexts(Doc.get(), texts);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ' '), 1200);
    EXPECT_EQ(texts.substr(0, 6), "c0 c1 ");
}

TEST_F(RTFTableImport, DeepNestingIsBoundedAndTheDocumentReadsBackFromRVF) {
    // 100 nested levels: tables stop at the sub-document bound, the deeper cells' text is kept.
    std::string rtf = "{\\rtf1\\ansi ";
    for (int level = 1; level <= 100; ++level) rtf += "\\pard\\intbl\\itap" + std::to_string(level) + " L" + std::to_string(level) + "\\par ";
    for (int level = 100; level >= 2; --level)
        rtf += "\\pard\\intbl\\itap" + std::to_string(level) + " E" + std::to_string(level) +
               "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}";
    rtf += "\\pard\\intbl\\itap1 E1\\cell\\trowd\\cellx1000\\row\\pard}";
    ASSERT_TRUE(Load(rtf));
    const Integer depth = TableDepth(Doc.get());
    EXPECT_GE(depth, 20);
    EXPECT_LE(depth, 32);
    std::string texts;
    CollectTableTexts(Doc.get(), texts);
    for (int level = 1; level <= 100; ++level) {
        EXPECT_NE(texts.find("L" + std::to_string(level) + " "), std::string::npos) << level;
        EXPECT_NE(texts.find("E" + std::to_string(level) + " "), std::string::npos) << level;
    }
    const std::string dump = rvtest::DumpDocument(Doc.get());
    std::string figures = Figures();
    EXPECT_EQ(RVFRoundTrip(), dump + figures);
}

TEST_F(RTFTableImport, LastRowEndsTheTableAtTheNextCell) {
    ASSERT_TRUE(Load("{\\rtf1\\ansi \\trowd\\lastrow\\cellx1000\\pard\\intbl A\\cell\\row"
                     "\\trowd\\cellx2000\\pard\\intbl B\\cell\\row\\pard}"));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "table s-60 p0 para \"\" rows=1 cols=1 color=#00000000\n"
        "  row 0\n"
        "    cell 0,0 valign=top bw=67\n"
        "      text s1 p0 para \"A\"\n"
        "table s-60 p0 para \"\" rows=1 cols=1 color=#00000000\n"
        "  row 0\n"
        "    cell 0,0 valign=top bw=133\n"
        "      text s1 p0 para \"B\"\n");
}

TEST_F(RTFTableImport, IgnoreTablesGivesTheCellTextAsParagraphs) {
    Props->SetIgnoreTables(true);
    ASSERT_TRUE(Load(ReadTableFixture("tables/equal.rtf")));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "text s1 p0 para \"A\"\ntext s1 p0 para \"B\"\ntext s1 p0 para \"C\"\ntext s1 p0 para \"D\"\n"
        "text s1 p0 para \"E\"\n");
}

TEST_F(RTFTableImport, TextAfterTheLastRowWithoutAParagraphEndFollowsTheTable) {
    // The paragraph after \row is still marked as in the table: the table end is refused while
    // its text is read, and the forced end at the end of the file keeps the text after the table.
    ASSERT_TRUE(Load("{\\rtf1\\ansi \\trowd\\cellx1000\\pard\\intbl A\\cell\\row tail\\par more}"));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "table s-60 p0 para \"\" rows=1 cols=1 color=#00000000\n"
        "  row 0\n"
        "    cell 0,0 valign=top bw=67\n"
        "      text s1 p0 para \"A\"\n"
        "text s1 p0 para \"tail\"\n"
        "text s1 p0 para \"more\"\n");
}

TEST_F(RTFTableImport, ABookmarkBeforeTheTableMarksTheTable) {
    ASSERT_TRUE(Load("{\\rtf1\\ansi {\\*\\bkmkstart t1}\\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard}"));
    ASSERT_GT(Doc->ItemCount(), 0);
    ASSERT_NE(Doc->GetItem(0)->Checkpoint, nullptr);
    EXPECT_EQ(rtl::ToUTF8(Doc->GetItem(0)->Checkpoint->Name), "t1");
    EXPECT_EQ(Doc->GetItem(0)->StyleNo, rvsTable);
}

TEST_F(RTFTableImport, AReadThatFailsInsideATableKeepsIt) {
    // Groups nested beyond the reader's bound end the read inside the table's second row.
    std::string rtf = "{\\rtf1\\ansi \\trowd\\cellx1000\\pard\\intbl A\\cell\\row\\pard\\intbl B\\cell C ";
    rtf += std::string(10001, '{');
    EXPECT_FALSE(Load(rtf));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "table s-60 p0 para \"\" rows=1 cols=1 color=#00000000\n"
        "  row 0\n"
        "    cell 0,0 valign=top bw=67\n"
        "      text s1 p0 para \"A\"\n"
        "text s1 p0 para \"B\"\n");
}

TEST_F(RTFTableImport, APageBreakBeforeTheTableStartsItsFirstRow) {
    ASSERT_TRUE(Load("{\\rtf1\\ansi x\\par\\page\\trowd\\cellx1000\\pard\\intbl A\\cell\\row"
                     "\\trowd\\cellx1000\\pard\\intbl B\\cell\\row\\pard}"));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "text s1 p0 para \"x\"\n"
        "table s-60 p0 para \"\" rows=2 cols=1 color=#00000000\n"
        "  row 0 pb\n"
        "    cell 0,0 valign=top bw=67\n"
        "      text s1 p0 para \"A\"\n"
        "  row 1\n"
        "    cell 1,0 valign=top bw=67\n"
        "      text s1 p0 para \"B\"\n");
}

TEST_F(RTFTableImport, ARowWithoutCellDefinitionsKeepsItsCells) {
    ASSERT_TRUE(Load("{\\rtf1\\ansi \\pard\\intbl A\\cell B\\cell\\row\\pard}"));
    EXPECT_EQ(rvtest::DumpDocument(Doc.get()),
        "table s-60 p0 para \"\" rows=1 cols=2 color=#00000000\n"
        "  row 0\n"
        "    cell 0,0 valign=top bw=96\n"
        "      text s1 p0 para \"A\"\n"
        "    cell 0,1 valign=top bw=96\n"
        "      text s1 p0 para \"B\"\n");
}

// ---------------------------------------------------------------- round trip through our own RTF

namespace {

// What a document written as RTF by our writer and read back by our reader must keep, without
// style numbers (the reader makes styles of its own): items, paragraphs, texts, bold runs and
// centred paragraphs, list markers by list type and level, and every table's grid, spans, cell
// widths, heights, colours and alignment with the table's widths, borders, spacing and padding.
void RoundTripShape(TCustomRVData* Data, TRVStyle* Style, const std::string& Indent, std::string& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        Out += Indent + (item->SameAsPrev() ? "+ " : "| ");
        if (Style->ParaStyles()->GetItem(item->ParaNo)->Alignment() == rvaCenter) Out += "(centre) ";
        if (item->StyleNo >= 0) {
            Out += "\"" + rtl::ToUTF8(Data->GetItemTextW(i)) + "\"";
            if (Style->TextStyles()->GetItem(item->StyleNo)->Style().Contains(fmx::fsBold)) Out += " bold";
            Out += "\n";
            continue;
        }
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            TRVListLevel* level = m->GetLevelInfo(Style);
            Out += "marker level=" + std::to_string(m->Level) +
                   (level ? level->ListType() == rvlstBullet ? " bullet" : " numbered" : " none") + "\n";
            continue;
        }
        auto* t = dynamic_cast<TRVTableItemInfo*>(item);
        if (!t) {
            Out += "item " + std::to_string(item->StyleNo) + "\n";
            continue;
        }
        // The sides of a border of no width and the spacing between the rows of a one-row
        // table show nowhere: RTF does not carry them.
        const TRVBooleanRect* vb = t->VisibleBorders();
        Out += "table " + std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount()) +
               " bw=" + std::to_string(t->BestWidth()) + " border=" + std::to_string(t->BorderWidth()) +
               " cellborder=" + std::to_string(t->CellBorderWidth()) + " hs=" + std::to_string(t->CellHSpacing()) +
               (t->RowCount() > 1 ? " vs=" + std::to_string(t->CellVSpacing()) : std::string()) +
               " pad=" + std::to_string(t->CellHPadding()) + "/" + std::to_string(t->CellVPadding()) +
               (t->BorderWidth() > 0 ? std::string(" sides=") + (vb->Left() ? "L" : "") + (vb->Top() ? "T" : "") +
                                           (vb->Right() ? "R" : "") + (vb->Bottom() ? "B" : "")
                                     : std::string()) +
               " heading=" + std::to_string(t->HeadingRowCount()) + " grid=" +
               (RVCheckTableGrid(t->Rows()).empty() ? "ok" : "broken") + "\n";
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < t->ColCount(); ++c) {
                TRVTableCellData* cell = t->Cells(r, c);
                if (!cell) continue;
                Out += Indent + "  cell " + std::to_string(r) + "," + std::to_string(c) + " span=" +
                       std::to_string(cell->ColSpan()) + "x" + std::to_string(cell->RowSpan()) + " bw=" +
                       std::to_string(cell->BestWidth()) + " bh=" + std::to_string(cell->BestHeight()) +
                       " color=" + Hex8(cell->Color()) + "\n";
                RoundTripShape(cell, Style, Indent + "    ", Out);
            }
    }
}

// Text styles: 0 plain, 1 bold; paragraph styles: 0 left, 1 centred; list styles: 0 bullets,
// 1 numbers (two levels each).
std::unique_ptr<TRVStyle> MakeRoundTripStyle() {
    auto style = std::make_unique<TRVStyle>();
    style->TextStyles()->Clear();
    style->TextStyles()->Add();
    style->TextStyles()->Add()->SetStyle(fmx::TFontStyles{fmx::fsBold});
    style->ParaStyles()->Clear();
    style->ParaStyles()->Add();
    style->ParaStyles()->Add()->SetAlignment(rvaCenter);
    TRVListInfo* bullets = style->ListStyles()->Add();
    for (Integer l = 0; l < 2; ++l) {
        TRVListLevel* level = bullets->Levels()->Add();
        level->SetListType(rvlstBullet);
        level->SetLeftIndent(24 * (l + 1));
    }
    TRVListInfo* numbers = style->ListStyles()->Add();
    for (Integer l = 0; l < 2; ++l) {
        TRVListLevel* level = numbers->Levels()->Add();
        level->SetListType(rvlstDecimal);
        level->SetFormatString(l == 0 ? u"%0:s." : u"%0:s.%1:s.");
        level->SetLeftIndent(36 * (l + 1));
    }
    return style;
}

class RTFTableRoundTrip : public ::testing::Test {
public:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    void SetUp() override {
        Style = MakeRoundTripStyle();
        Doc = std::make_unique<rvtest::TRVTestRootData>(Style.get());
    }
    // A table of Rows x Cols placed into Into, its cells holding "r<row>c<col>".
    static TRVTableItemInfo* AddTable(TCustomRVData* Into, Integer Rows, Integer Cols, Integer CellWidth = 96) {
        TRVTableItemInfo* t = RVCreateTableItem(Into, Rows, Cols);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) {
                TRVTableCellData* cell = t->Cells(r, c);
                cell->Clear();
                cell->AddNLW(u"r" + rtl::IntToStr(r) + u"c" + rtl::IntToStr(c), 0, 0);
                cell->SetBestWidth(CellWidth);
            }
        Into->AddItem(u"", t);
        return t;
    }
    static void AddListItem(TCustomRVData* Into, Integer ListNo, Integer Level, const TRVUnicodeString& Text) {
        TRVMarkerItemInfo* m = RVCreateMarkerItem(Into, ListNo, Level, 1, false);
        m->ParaNo = 0;
        Into->AddItem(TRVUnicodeString(), m);
        Into->DoOnAddSpecialItem(Into->ItemCount() - 1);
        Into->AddNLW(Text, 0, -1, TRVTag(), false);
    }
    std::string SaveRTF() {
        TRVMemoryStream ms;
        TRVRTFSavingData sd;
        EXPECT_TRUE(Doc->SaveRTFToStream(&ms, false, 0, 0xFFFFFFFFu, nullptr, &sd, rvrtfdtMain, true, false));
        return std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    }
    // The document written by our writer and read back into a document with a fresh style
    // sheet of the same styles: the shapes of both.
    void ExpectRoundTrip(const std::string& Name) {
        const std::string rtf = SaveRTF();
        auto backStyle = MakeRoundTripStyle();
        rvtest::TRVTestRootData back(backStyle.get());
        TRVRTFReaderProperties props(&back);
        back.RTFProperties = &props;
        rtl::TBytesStream in(rtf);
        ASSERT_TRUE(back.LoadRTFFromStream(&in)) << Name << " code " << props.RTFErrorCode;
        std::string before, after;
        RoundTripShape(Doc.get(), Style.get(), "", before);
        RoundTripShape(&back, backStyle.get(), "", after);
        // RTF has a paragraph after every table: a document that ends with a table reads back
        // with an empty paragraph after it.
        if (Doc->ItemCount() > 0 && Doc->GetItem(Doc->ItemCount() - 1)->StyleNo == rvsTable) before += "| \"\"\n";
        EXPECT_EQ(after, before) << Name << "\n" << rtf;
    }
    std::unique_ptr<TRVStyle> Style;
    std::unique_ptr<rvtest::TRVTestRootData> Doc;
};

}  // namespace

TEST_F(RTFTableRoundTrip, TablesWrittenByOurWriterReadBackAsTheyWere) {
    struct Case {
        const char* Name;
        std::function<void(RTFTableRoundTrip&)> Build;
    };
    using T = RTFTableRoundTrip;
    const Case cases[] = {
        {"plain grid between paragraphs",
            [](T& f) {
                f.Doc->AddNLW(u"before", 0, 0);
                AddTable(f.Doc.get(), 2, 3);
                f.Doc->AddNLW(u"after", 1, 1);
            }},
        {"cells of their own widths and heights",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 2, 2);
                t->Cells(0, 0)->SetBestWidth(50);
                t->Cells(1, 0)->SetBestWidth(50);
                t->Cells(0, 1)->SetBestWidth(200);
                t->Cells(1, 1)->SetBestWidth(200);
                t->Cells(1, 1)->SetBestHeight(40);
            }},
        {"a horizontal and a vertical merge",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 3, 3);
                t->MergeCells(0, 0, 2, 1, true, false);
                t->MergeCells(1, 2, 1, 2, true, false);
            }},
        {"a block merged across rows and columns",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 3, 3);
                t->MergeCells(1, 0, 2, 2, true, false);
            }},
        {"borders, spacing, padding and colours",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 2, 2);
                t->SetBorderWidth(2);
                t->SetCellBorderWidth(1);
                t->SetCellHSpacing(4);
                t->SetCellVSpacing(4);
                t->SetCellHPadding(6);
                t->SetCellVPadding(3);
                t->Cells(0, 1)->SetColor(0xFFFFFF00u);
                t->Cells(1, 0)->SetColor(0xFF00FF00u);
            }},
        {"a percent width and a heading row",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 3, 2, -50);
                t->SetBestWidth(-80);
                t->SetHeadingRowCount(1);
            }},
        {"a nested table",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 2, 2, 150);
                TRVTableCellData* cell = t->Cells(0, 1);
                AddTable(cell, 2, 2, 60);
                cell->AddNLW(u"under the inner table", 0, 0);
                f.Doc->AddNLW(u"after", 0, 0);
            }},
        {"lists in cells",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 1, 2, 150);
                TRVTableCellData* a = t->Cells(0, 0);
                a->Clear();
                AddListItem(a, 0, 0, u"bullet one");
                AddListItem(a, 0, 1, u"bullet inner");
                TRVTableCellData* b = t->Cells(0, 1);
                b->Clear();
                AddListItem(b, 1, 0, u"first");
                AddListItem(b, 1, 0, u"second");
                b->AddNLW(u"plain end", 1, 1);
            }},
        {"formatted text in cells",
            [](T& f) {
                TRVTableItemInfo* t = AddTable(f.Doc.get(), 1, 1, 200);
                TRVTableCellData* cell = t->Cells(0, 0);
                cell->Clear();
                cell->AddNLW(u"plain ", 0, 1);
                cell->AddNLW(u"bold", 1, -1);
                cell->AddNLW(u"second paragraph", 0, 0);
            }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.Build(*this);
        ExpectRoundTrip(c.Name);
    }
}

namespace {

// LibreOffice's tables with grey cell borders and none of their own
// (tests/data/rtf/greycells/README.md): the table draws no border, and the cells' colour is the
// grey of the file, also where a cell has borders only at its right and bottom (inside the table).
TEST_F(RTFTableImport, LibreOfficeGreyCellBordersKeepTheirColour) {
    for (const char* name : {"greycells/libreoffice_grey_cells.rtf", "greycells/libreoffice_inner_grid.rtf"}) {
        ASSERT_TRUE(Load(ReadTableFixture(name))) << name;
        EXPECT_EQ(Figures(), "table bw=0 border=0 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=4/4 sides= flat "
                             "cellcolor=FF999999\n")
            << name;
        auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(1));
        ASSERT_NE(t, nullptr) << name;
        for (Integer r = 0; r < t->RowCount(); ++r)
            for (Integer c = 0; c < t->ColCount(); ++c)
                EXPECT_EQ(t->Cells(r, c)->BorderColor(), 0u) << name << " cell " << r << "," << c;
        Doc->Clear();
    }
}

// The same table whose outermost cells have thicker borders (1.5 pt against 0.5 pt): the extra
// width is the table's border, grey as the cells' borders are.
TEST_F(RTFTableImport, LibreOfficeThickerOuterCellBordersMakeAFrameOfTheirColour) {
    ASSERT_TRUE(Load(ReadTableFixture("greycells/libreoffice_thick_frame.rtf")));
    auto* t = dynamic_cast<TRVTableItemInfo*>(Doc->GetItem(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Figures() + " border colours " + Hex8(t->GetColor(rvtcBorderColor)) + " " +
                  Hex8(t->GetColor(rvtcBorderLightColor)),
              "table bw=0 border=1 cellborder=1 hs=-1 vs=-1 bhs=0 bvs=0 pad=4/4 sides=LTRB flat cellcolor=FF999999\n"
              " border colours FF999999 FF999999");
}

}  // namespace
