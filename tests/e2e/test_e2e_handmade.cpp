// Documents written by hand (tests/data/e2e/handmade): a table-heavy page (merged cells, a
// table in a cell, widths in percent, a table longer than a page), a page with pictures, a
// hyperlink and a text box, and mixed scripts and code pages, each as RTF and as DOCX (the DOCX
// parts are kept as folders and packed here). Each opens through the viewer's and the editor's
// detecting load, is formatted, painted and scrolled; its text and the shape of its tables
// (rows x columns and the spans of merged cells) are compared with dumps written below, and
// what is particular to each is checked on its own.
#include "E2ETestUtil.h"
#include "document/fmxRVItemGraphic.h"
#include "import_word/fmxRVRTFReadProps.h"
#include "printing/fmxPtblRV.h"

namespace {

using namespace e2etest;

// One line per table, outer tables first: "<depth> <rows>x<cols>" and the merged cells as
// " r,c:<colspan>x<rowspan>".
void AppendTableShapes(TCustomRVData* RVData, int Depth, std::string& Out) {
    for (Integer i = 0; i < RVData->ItemCount(); ++i) {
        auto* table = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(i));
        if (!table) continue;
        Out += std::to_string(Depth + 1) + " " + std::to_string(table->RowCount()) + "x" +
               std::to_string(table->ColCount());
        for (Integer r = 0; r < table->RowCount(); ++r)
            for (Integer c = 0; c < table->Rows()->Get(r)->Count(); ++c)
                if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c))
                    if (cell->ColSpan() > 1 || cell->RowSpan() > 1)
                        Out += " " + std::to_string(r) + "," + std::to_string(c) + ":" + std::to_string(cell->ColSpan()) +
                               "x" + std::to_string(cell->RowSpan());
        Out += "\n";
        for (Integer r = 0; r < table->RowCount(); ++r)
            for (Integer c = 0; c < table->Rows()->Get(r)->Count(); ++c)
                if (TRVTableCellData* cell = table->Rows()->Get(r)->Get(c)) AppendTableShapes(cell->GetRVData(), Depth + 1, Out);
    }
}

std::string TableShapes(TCustomRVData* RVData) {
    std::string out;
    AppendTableShapes(RVData, 0, out);
    return out;
}

// The top-level tables of a document, in order.
std::vector<TRVTableItemInfo*> TopTables(TCustomRVData* RVData) {
    std::vector<TRVTableItemInfo*> tables;
    for (Integer i = 0; i < RVData->ItemCount(); ++i)
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(RVData->GetItem(i))) tables.push_back(t);
    return tables;
}

// Opens Name in Control at Width x 100 pixels (every document is taller), formats and paints it, scrolls it to the middle
// and the end and back; the screens painted there differ from the first.
void HandOpenPaintScroll(const std::string& Name, TRVStyle* Style, TCustomRodoVuda& Control, int Width = 640) {
    OpenPaintScroll(Name, FileOrFolderBytes(DataPath("handmade/" + Name)), Style, Control, Width, 100, true);
}

struct THandmade {
    const char* Name;    // below tests/data/e2e/handmade; a DOCX is a folder "<name>_docx"
    const char* Text;    // the document's text (DocumentText: cells row by row, box texts at the end)
    const char* Tables;  // TableShapes
};

const char* const kTablesText =
    "Tables by hand\n"
    "Merged cells: a heading over two columns, a name over two rows, a sum over two columns.\n"
    "\nRegion\nTotal\nNorth\nQ1\n10\nQ2\n12\nSum\n22\n"
    "\nA table inside a cell:\n"
    "\nOuter A\n\nIn 1\nIn 2\nIn 3\nIn 4\n\nOuter B\nOuter C\nOuter D\n"
    "\nWidths in percent of the page: a quarter and three quarters.\n"
    "\nQuarter\nThree quarters\n"
    "\nA table of sixty rows, longer than a page:\n";
const char* const kTablesShapes = "1 4x3 0,0:2x1 1,0:1x2 3,0:2x1\n1 2x2\n2 2x2\n1 1x2\n1 60x2\n";

const char* const kPictureText =
    "Pictures, links and a text box\n"
    "A picture of four bands:  and text after it.\n"
    "Read the guide at example.com/guide, then come back.\n"
    "A text box follows this line.\n";

const THandmade kHandmade[] = {
    {"tables.rtf", kTablesText, kTablesShapes},
    {"tables_docx", kTablesText, kTablesShapes},
    {"picture.rtf", kPictureText, ""},
    {"picture_docx", kPictureText, ""},
    {"scripts.rtf",
     "Scripts and code pages\n"
     "Cyrillic in the document's code page: Привет, мир: съешь же ещё этих булок.\n"
     "Greek in a font of the Greek character set: Γειά σου κόσμε: ξεσκεπάζω την ψυχοφθόρα.\n"
     "Hebrew in a font of the Hebrew character set: שלום עולם\n"
     "Unicode with one fallback character: ЖΩ, with two: 中文, with none: €→, after the group one again: ä語.\n"
     "The end.",
     ""},
    // Fonts without \fcharset in documents of other code pages.
    {"scripts_1253.rtf",
     "Code page 1253: Γειά σου κόσμε: ξεσκεπάζω την ψυχοφθόρα.\nSigns of the code page: € „quoted“ – ±\nLine 1.", ""},
    {"scripts_1255.rtf", "Code page 1255: שלום עולם\nSigns of the code page: € „quoted“ – ±\nLine 1.", ""},
    {"scripts_docx",
     "Scripts and code pages\n"
     "Cyrillic: Привет, мир: съешь же ещё этих булок.\n"
     "Greek: Γειά σου κόσμε: ξεσκεπάζω την ψυχοφθόρα.\n"
     "שלום עולם 2026 עברית\n"
     "Chinese: 中文的文字\n"
     "Accents and signs: äöü ß € → ½\n"
     "The end.",
     ""},
};

class E2EHandmade : public ::testing::TestWithParam<THandmade> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

class E2EHandmadeTables : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(E2EHandmade, OpensPaintsScrollsAndKeepsTextAndTableShapes) {
    const THandmade& h = GetParam();
    auto style = RecordingStyle();
    TRodoVuda viewer;
    HandOpenPaintScroll(h.Name, style.get(), viewer);
    if (HasFatalFailure()) return;
    const std::string text = DocumentText(viewer.RVData.get());
    EXPECT_EQ(text.substr(0, std::string(h.Text).size()), h.Text) << h.Name;
    EXPECT_EQ(TableShapes(viewer.RVData.get()), h.Tables) << h.Name;

    auto editStyle = RecordingStyle();
    TRodoVudaEdit editor;
    HandOpenPaintScroll(h.Name, editStyle.get(), editor);
    if (HasFatalFailure()) return;
    EXPECT_EQ(DocumentText(editor.RVData.get()), text) << h.Name;
    EXPECT_EQ(TableShapes(editor.RVData.get()), h.Tables) << h.Name;
}

// A table a quarter and three quarters of the page wide (widths in percent) fills the
// document's width at any window width, its columns in the ratio 1:3.
TEST_P(E2EHandmadeTables, PercentWidthsFollowTheWindow) {
    const std::string name = GetParam();
    std::vector<std::pair<TRVCoord, TRVCoord>> widths;
    for (int windowWidth : {640, 1000}) {
        auto style = RecordingStyle();
        TRodoVuda viewer;
        HandOpenPaintScroll(name, style.get(), viewer, windowWidth);
        if (HasFatalFailure()) return;
        const std::vector<TRVTableItemInfo*> tables = TopTables(viewer.RVData.get());
        ASSERT_EQ(tables.size(), 4u) << name;
        TRVTableItemInfo* percent = tables[2];
        TRVTableCellData* first = percent->GetCells(0, 0);
        TRVTableCellData* second = percent->GetCells(0, 1);
        ASSERT_TRUE(first && second) << name;
        const TRVCoord a = first->Width(), b = second->Width();
        const TRVCoord spanned = second->Left() + b - first->Left();
        const TRVCoord available = viewer.RVData->GetAreaWidth() - viewer.LeftMargin() - viewer.RightMargin();
        std::printf("%s at %d: columns %g and %g, cells span %g of %g\n", name.c_str(), windowWidth, double(a), double(b),
                    double(spanned), double(available));
        EXPECT_GT(double(spanned), 0.95 * double(available)) << name << " at " << windowWidth;
        EXPECT_LE(spanned, available) << name << " at " << windowWidth;
        EXPECT_NEAR(double(b) / double(a), 3.0, 0.1) << name << " at " << windowWidth;
        widths.emplace_back(a, b);
    }
    EXPECT_GT(widths[1].first, widths[0].first) << name;
    EXPECT_GT(widths[1].second, widths[0].second) << name;
}

// In the print layout (A4 with the file's margins) the table of sixty rows starts on the first
// page and goes on at the top of the second: the page breaks between its rows.
TEST_P(E2EHandmadeTables, LongTableIsSplitOverPages) {
    const std::string name = GetParam();
    TRVStyle style;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    viewer.RTFReadProperties()->SetReadDocParameters(true);
    TRVLoadFormat loaded = rvlfOther;
    ASSERT_TRUE(LoadBytes(viewer, FileOrFolderBytes(DataPath("handmade/" + name)), loaded)) << name;
    QImage scratch(64, 64, QImage::Format_ARGB32_Premultiplied);
    fmx::TCanvas scratchCanvas(&scratch, fmx::ckImage);
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = 794;
    print.VirtualPrinter.PageHeight = 1123;
    print.VirtualPrinter.Canvas = &scratchCanvas;
    print.AssignSource(&viewer);
    print.AssignDocParameters(viewer.DocParameters());
    ASSERT_GE(print.FormatPages(), 2) << name;
    Integer longTable = -1;
    for (Integer i = 0; i < viewer.ItemCount(); ++i)
        if (dynamic_cast<TRVTableItemInfo*>(viewer.RVData->GetItem(i))) longTable = i;
    Integer item = -1, offset = -1, row = -1;
    print.GetFirstItemOnPageEx(1, item, offset, row);
    EXPECT_LT(item, longTable) << name << ": the first page starts after the long table";
    print.GetFirstItemOnPageEx(2, item, offset, row);
    std::printf("%s: %d pages, the second starts at item %d (the long table is %d), row %d\n", name.c_str(),
                int(print.PagesCount()), int(item), int(longTable), int(row));
    EXPECT_EQ(item, longTable) << name;
    EXPECT_GT(row, 10) << name << ": the page breaks at a row of the table";
    EXPECT_LT(row, 60) << name;
}

class E2EHandmadePicture : public E2EHandmadeTables {};

// The pictures keep their own size (1 x 0.5 inch, the second at twice that), the link its
// target; the DOCX text box is a box item with its own text, the RTF one the text the file
// shows for it.
TEST_P(E2EHandmadePicture, PicturesLinkAndTextBox) {
    const std::string name = GetParam();
    auto style = RecordingStyle();
    TRodoVuda viewer;
    HandOpenPaintScroll(name, style.get(), viewer);
    if (HasFatalFailure()) return;
    std::string pictures, links, boxes;
    for (Integer i = 0; i < viewer.ItemCount(); ++i) {
        TCustomRVItemInfo* item = viewer.RVData->GetItem(i);
        if (item->StyleNo == rvsPicture || item->StyleNo == rvsHotPicture) {
            auto* pic = static_cast<TRVGraphicItemInfo*>(item);
            pictures += std::to_string(int(pic->GetImageWidth(style.get(), 96))) + "x" +
                        std::to_string(int(pic->GetImageHeight(style.get(), 96))) + " ";
        }
        if (!item->Tag.empty()) links += rtl::ToUTF8(item->Tag) + " ";
        if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item))
            if (note->Document()) boxes += DocumentText(note->Document()->GetRVData()) + "|";
    }
    EXPECT_EQ(pictures, "96x48 192x96 ") << name;
    EXPECT_EQ(links, "https://example.com/guide ") << name;
    const std::string text = DocumentText(viewer.RVData.get());
    if (name.ends_with(".rtf")) {
        EXPECT_EQ(boxes, "") << name;
        EXPECT_NE(text.find("this line.\nText in a box\n"), std::string::npos) << name << ": " << text;
    } else {
        EXPECT_EQ(boxes, "Text in a box|") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(WrittenByHand, E2EHandmadeTables, ::testing::Values("tables.rtf", "tables_docx"),
                         [](const auto& Info) { return ParamTestName(Info.param); });
INSTANTIATE_TEST_SUITE_P(WrittenByHand, E2EHandmadePicture, ::testing::Values("picture.rtf", "picture_docx"),
                         [](const auto& Info) { return ParamTestName(Info.param); });

std::string HandmadeName(const ::testing::TestParamInfo<THandmade>& Info) { return ParamTestName(Info.param.Name); }

INSTANTIATE_TEST_SUITE_P(WrittenByHand, E2EHandmade, ::testing::ValuesIn(kHandmade), HandmadeName);

}  // namespace
