// Lists in table cells, in a table inside a cell and after tables, through every reader: the
// documents of tests/data/html/celllists/ (written by hand, and the same documents as LibreOffice
// and pandoc write them as DOCX, RTF, HTML and Markdown) are opened in the editor as the program
// opens files, and each list item must show its marker and number, on screen (the markers'
// display strings after formatting) and in the PDF export (pdftotext). Lists in cells took no
// numbers when their table was built apart from the document, and every list after such a table
// took none either.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/fmxRVMarker.h"
#include "editing/fmxRodoVudaEdit.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "printing/fmxPtblRV.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"
#include "tables/fmxRVTable.h"

namespace {

std::string CellListsRead(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string CellListsPath(const std::string& Name) { return std::string(RV_TEST_DATA_DIR) + "/html/celllists/" + Name; }

// The list markers of a document, its cells and their tables in document order, each with the
// number or bullet it shows and the text of its item: "[1.]cell number ".
void CellListsInto(TCustomRVData* Data, std::string& Out) {
    for (Integer i = 0; i < Data->ItemCount(); ++i) {
        TCustomRVItemInfo* item = Data->GetItem(i);
        if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
            for (Integer r = 0; r < table->RowCount(); ++r)
                for (Integer c = 0; c < table->ColCount(); ++c)
                    if (TRVTableCellData* cell = table->Cells(r, c)) CellListsInto(cell->GetRVData(), Out);
        } else if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(item)) {
            Out += "[" + rtl::ToUTF8(marker->DisplayString) + "]";
        } else if (item->StyleNo >= 0 && i > 0 && Data->GetItem(i - 1)->StyleNo == rvsListMarker) {
            Out += rtl::ToUTF8(Data->GetItemTextW(i)) + " ";
        }
    }
}

// A word of a PDF as pdftotext -bbox gives it: its text and box (points).
struct TCellListsWord {
    std::string Text;
    double X0, Y0, X1;
};

std::vector<TCellListsWord> CellListsWords(const std::string& Bbox) {
    std::vector<TCellListsWord> r;
    static const std::regex word(R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="[-0-9.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(Bbox.begin(), Bbox.end(), word); it != std::sregex_iterator(); ++it)
        r.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
    return r;
}

// For each item of Expected ("[1.]cell number [•]outside bullet "), the item's text as the PDF
// draws it and the word drawn next before its first word on that line, its marker: "[1.]cell number " when
// "1." stands left of "cell number"; "[]" when nothing stands there, "[?]" when the text is not
// found. (Reading order would not do: pdftotext reads a table's cells column by column.)
std::string CellListsPdfMarkers(const std::vector<TCellListsWord>& Words, const std::string& Expected) {
    std::string out;
    static const std::regex item(R"(\[([^\]]*)\]([^\[]*) )");
    for (auto it = std::sregex_iterator(Expected.begin(), Expected.end(), item); it != std::sregex_iterator(); ++it) {
        const std::string text = (*it)[2];
        std::vector<std::string> parts;
        std::istringstream in(text);
        for (std::string w; in >> w;) parts.push_back(w);
        std::string marker = "?";
        for (size_t i = 0; i + parts.size() <= Words.size() && marker == "?"; ++i) {
            bool match = true;
            for (size_t k = 0; k < parts.size() && match; ++k)
                match = Words[i + k].Text == parts[k];  // a narrow cell may wrap the text
            if (!match) continue;
            marker.clear();
            double nearest = -1e9;
            for (const TCellListsWord& w : Words)
                if (std::abs(w.Y0 - Words[i].Y0) < 3 && w.X1 <= Words[i].X0 + 0.5 && w.X1 > nearest) {
                    nearest = w.X1;
                    marker = w.Text;
                }
        }
        out += "[" + marker + "]" + text + " ";
    }
    return out;
}

struct TCellListsCase {
    const char* File;
    const char* Markers;  // CellListsInto of the opened document
};

const char* const kCell = "[•]cell bullet [1.]cell number [•]outside bullet [1.]outside number ";
const char* const kNested = "[1.]inner one [2.]inner two [1.]after one [2.]after two ";
const char* const kAround = "[1.]before one [2.]before two [1.]left one [2.]left two [•]right bullet [1.]after one [2.]after two ";
const char* const kPlain = "[•]before bullet [1.]after one [2.]after two ";
// A list in a table inside a list item: the item after the table goes on counting; the inner
// list is a descendant of a list, so it takes the circle (as in a browser).
const char* const kInList = "[1.]first item [○]inside bullet [2.]second item [5.]fifth item ";

const TCellListsCase kCellListsCases[] = {
    {"cell.html", kCell},
    {"nested.html", kNested},
    {"around.html", kAround},
    {"plain.html", kPlain},
    {"inlist.html", kInList},
    {"pandoc_cell.html", kCell},
    {"pandoc_nested.html", kNested},
    {"pandoc_around.html", kAround},
    {"pandoc_plain.html", kPlain},
    {"libreoffice_cell.html", kCell},
    {"libreoffice_nested.html", kNested},
    {"libreoffice_cell.docx", kCell},
    {"libreoffice_nested.docx", kNested},
    {"libreoffice_around.docx", kAround},
    {"libreoffice_plain.docx", kPlain},
    {"pandoc_cell.docx", kCell},
    {"pandoc_nested.docx", kNested},
    {"pandoc_around.docx", kAround},
    {"pandoc_plain.docx", kPlain},
    {"libreoffice_cell.rtf", kCell},
    {"libreoffice_nested.rtf", kNested},
    {"libreoffice_around.rtf", kAround},
    {"libreoffice_plain.rtf", kPlain},
    {"pandoc_plain.md", kPlain},
};

class CellLists : public ::testing::TestWithParam<TCellListsCase> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// Opens File in Edit by its extension, as the program's Open does.
bool CellListsOpen(TRodoVudaEdit& Edit, const std::string& File) {
    rtl::TBytesStream s(CellListsRead(CellListsPath(File)));
    const String folder = rtl::S(CellListsPath(""));
    if (File.ends_with(".html")) return Edit.LoadHTMLFromStream(&s, folder, 0);
    if (File.ends_with(".md")) return Edit.LoadMarkdownFromStream(&s, folder, 65001);
    if (File.ends_with(".rtf")) return Edit.LoadRTFFromStream(&s);
    return Edit.LoadDocXFromStream(&s);
}

TEST_P(CellLists, EveryListShowsItsMarkersOnScreenAndInPdf) {
    const TCellListsCase& c = GetParam();
    TRVStyle style;
    TRodoVudaEdit edit;
    edit.SetStyle(&style);
    ASSERT_TRUE(CellListsOpen(edit, c.File));
    QImage image(700, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    edit.SetBounds(0, 0, 700, 900);
    edit.SetTempCanvas(&canvas);
    edit.Format();
    edit.SetTempCanvas(nullptr);
    canvas.EndScene();
    std::string shown;
    CellListsInto(edit.RVData.get(), shown);
    EXPECT_EQ(shown, c.Markers);

    if (!rvtest::HaveProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string pdf = tmp.path().toStdString() + "/lists.pdf";
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PageWidth = 816;
    print.VirtualPrinter.PageHeight = 1056;
    print.AssignSource(&edit);
    ASSERT_TRUE(print.SavePDF(rtl::S(pdf)));
    const std::string bbox = rvtest::CommandOutput("pdftotext -bbox -enc UTF-8 '" + pdf + "' -");
    EXPECT_EQ(CellListsPdfMarkers(CellListsWords(bbox), c.Markers), c.Markers) << bbox;
}

class CellListsInserted : public CellLists {};

// Inserted into a document that has a list of its own, at its end, as a paste or a drop inserts
// a file: the lists of the inserted document number as in the file, after the document's own;
// Undo takes them out and Redo brings them back with their numbers. (The documents begin with a
// paragraph outside the lists, which the insertion joins to the paragraph at the caret.)
TEST_P(CellListsInserted, InsertedListsShowTheirMarkersThroughUndoAndRedo) {
    const TCellListsCase& c = GetParam();
    TRVStyle style;
    TRodoVudaEdit edit;
    edit.SetStyle(&style);
    QImage image(700, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    edit.SetBounds(0, 0, 700, 900);
    edit.SetTempCanvas(&canvas);
    rtl::TBytesStream own(std::string("<ol><li>own one</li></ol><p>end</p>"));
    ASSERT_TRUE(edit.LoadHTMLFromStream(&own, String(), 0));
    edit.Format();
    const Integer last = edit.ItemCount() - 1;
    edit.SetSelectionBounds(last, edit.GetOffsAfterItem(last), last, edit.GetOffsAfterItem(last));
    rtl::TBytesStream s(CellListsRead(CellListsPath(c.File)));
    const String folder = rtl::S(CellListsPath(""));
    const std::string file = c.File;
    const bool inserted = file.ends_with(".html")  ? edit.InsertHTMLFromStreamEd(&s, folder, 0)
                          : file.ends_with(".md")  ? edit.InsertMarkdownFromStreamEd(&s, folder, 65001)
                          : file.ends_with(".rtf") ? edit.InsertRTFFromStreamEd(&s)
                                                   : edit.InsertDocXFromStreamEd(&s);
    ASSERT_TRUE(inserted);
    std::string shown;
    CellListsInto(edit.RVData.get(), shown);
    EXPECT_EQ(shown, std::string("[1.]own one ") + c.Markers) << "inserted";
    edit.Undo();
    shown.clear();
    CellListsInto(edit.RVData.get(), shown);
    EXPECT_EQ(shown, "[1.]own one ") << "undone";
    edit.Redo();
    shown.clear();
    CellListsInto(edit.RVData.get(), shown);
    EXPECT_EQ(shown, std::string("[1.]own one ") + c.Markers) << "redone";
    edit.SetTempCanvas(nullptr);
    canvas.EndScene();
}

std::string CellListsCaseName(const ::testing::TestParamInfo<TCellListsCase>& I) {
    std::string n = I.param.File;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Readers, CellLists, ::testing::ValuesIn(kCellListsCases), CellListsCaseName);

const TCellListsCase kCellListsInsertedCases[] = {
    {"cell.html", kCell},
    {"nested.html", kNested},
    {"libreoffice_cell.html", kCell},
    {"libreoffice_cell.docx", kCell},
    {"pandoc_nested.docx", kNested},
};

INSTANTIATE_TEST_SUITE_P(Readers, CellListsInserted, ::testing::ValuesIn(kCellListsInsertedCases), CellListsCaseName);

}  // namespace
