// Tables written by our writers and read by programs that are not ours: a table with a cell
// merged across, one merged down, a coloured cell, a bold cell, an empty cell and a nested
// table, written as RTF, as HTML and as DOCX and opened by LibreOffice (converted to its HTML,
// whose table structure is compared), the XHTML parsed as XML and checked by libxml2's HTML
// parser, and a pipe table and the DOCX package turned into HTML by pandoc. A program that is
// not installed skips its case.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "TableExportTestUtil.h"
#include "document/fmxRVSavingData.h"
#include "fmx/Bitmap.h"
#include "support/RVTestOutside.h"

namespace fs = std::filesystem;
using namespace tableexport;

namespace {

bool ProgramInstalled(const char* Name) {
    const std::string cmd = std::string("command -v ") + Name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

int Shell(const std::string& Command) {
    const int r = std::system(Command.c_str());
    return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

std::string FileText(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileText(const fs::path& P, const std::string& S) {
    std::ofstream out(P, std::ios::binary);
    out << S;
}

std::string Q(const fs::path& P) { return "'" + P.string() + "'"; }

struct ScratchDir {
    ScratchDir() {
        char tmpl[] = "/tmp/tableoutXXXXXX";
        Path = mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
    fs::path Path;
};

class TableOutside : public TableExportTest {
protected:
    // wide (across two columns) | c02
    // red (coloured) | bold | tall (down two rows)
    // [n1 | n2] (nested) | (empty)
    void SetUp() override {
        TableExportTest::SetUp();
        Doc.AddNLW(u"before", 0, 0);
        T = AddTable(3, 3);
        T->SetCellBorderWidth(1);
        T->SetCellBorderStyle(rvtbColor);
        T->SetBorderWidth(1);
        T->SetBorderStyle(rvtbColor);
        T->MergeCells(0, 0, 2, 1, false, false);
        T->MergeCells(1, 2, 1, 2, false, false);
        SetCell(T, 0, 0, u"wide");
        SetCell(T, 0, 2, u"c02");
        SetCell(T, 1, 0, u"red");
        T->Cells(1, 0)->SetColor(0xFFFF0000u);
        SetCell(T, 1, 1, u"bold", tsBold);
        SetCell(T, 1, 2, u"tall");
        TRVTableCellData* host = T->Cells(2, 0);
        host->Clear();
        TRVTableItemInfo* inner = RVCreateTableItem(host, 1, 2);
        SetCell(inner, 0, 0, u"n1");
        SetCell(inner, 0, 1, u"n2");
        host->AddItem(u"", inner);
        Doc.AddNLW(u"after", 0, 0);
        // Laid out as a document on screen is when it is saved (a nested table takes its
        // cell's width).
        Doc.Canvas = Screen.Canvas();
        Doc.Width = 600;
        Doc.Format(false, false, nullptr);
    }
    void TearDown() override {
        Doc.Canvas = nullptr;
        TableExportTest::TearDown();
    }
    // LibreOffice's HTML of the file In (empty when it did not convert it).
    static std::string ThroughLibreOffice(const fs::path& Dir, const fs::path& In) {
        const std::string cmd = "cd " + Q(Dir) + " && timeout 300 soffice -env:UserInstallation=file://" +
                                (Dir / "profile").string() + " --headless --convert-to html:HTML --outdir " +
                                Q(Dir / "lo") + " " + Q(In) + " >/dev/null 2>&1";
        if (Shell(cmd) != 0) return {};
        return FileText(Dir / "lo" / (In.stem().string() + ".html"));
    }
    // The table structure LibreOffice shows: two tables, the spans, the colour, every text in
    // order.
    static void ExpectStructure(const std::string& Html) {
        EXPECT_EQ(CountOf(Html, "<table"), 2u) << Html;
        EXPECT_NE(Html.find("colspan=\"2\""), std::string::npos) << Html;
        EXPECT_NE(Html.find("rowspan=\"2\""), std::string::npos) << Html;
        std::string lower = Html;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(lower.find("#ff0000"), std::string::npos) << Html;
        size_t at = 0;
        for (const char* word : {"before", "wide", "c02", "red", "bold", "tall", "n1", "n2", "after"}) {
            const size_t p = Html.find(word, at);
            EXPECT_NE(p, std::string::npos) << word << "\n" << Html;
            if (p != std::string::npos) at = p;
        }
    }
    fmx::TBitmap Screen{800, 600};
    TRVTableItemInfo* T = nullptr;
};

TEST_F(TableOutside, LibreOfficeReadsTheRTFAndHTMLTables) {
    if (!ProgramInstalled("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    ScratchDir dir;
    ASSERT_FALSE(dir.Path.empty());
    WriteFileText(dir.Path / "doc.rtf", DocRTF());
    TRVHTMLSavingData sd;
    TRVMemoryStream ms;
    ASSERT_TRUE(Doc.SaveHTMLToStreamEx(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &sd, nullptr));
    WriteFileText(dir.Path / "page.html", Bytes(ms));
    {
        SCOPED_TRACE("RTF");
        const std::string html = ThroughLibreOffice(dir.Path, dir.Path / "doc.rtf");
        ASSERT_FALSE(html.empty());
        ExpectStructure(html);
    }
    {
        SCOPED_TRACE("HTML");
        const std::string html = ThroughLibreOffice(dir.Path, dir.Path / "page.html");
        ASSERT_FALSE(html.empty());
        ExpectStructure(html);
    }
}

// The DOCX package of the same document: LibreOffice shows the same two tables, spans, colour
// and texts; pandoc shows the two tables with the same spans and every text in its cell.
TEST_F(TableOutside, LibreOfficeAndPandocReadTheDocXTables) {
    const bool lo = ProgramInstalled("soffice"), pandoc = ProgramInstalled("pandoc");
    if (!lo) rvtest::MissingProgram("soffice");
    if (!pandoc) rvtest::MissingProgram("pandoc");
    if (!lo && !pandoc) GTEST_SKIP() << "neither LibreOffice nor pandoc is installed";
    ScratchDir dir;
    ASSERT_FALSE(dir.Path.empty());
    TRVMemoryStream ms;
    TCustomRVData* none[6] = {};
    ASSERT_TRUE(RVSaveDocXPackage(&Doc, &ms, false, 0xFFFFFFFFu, nullptr, none));
    WriteFileText(dir.Path / "doc.docx", Bytes(ms));
    if (lo) {
        SCOPED_TRACE("LibreOffice");
        const std::string html = ThroughLibreOffice(dir.Path, dir.Path / "doc.docx");
        ASSERT_FALSE(html.empty());
        ExpectStructure(html);
    }
    if (pandoc) {
        SCOPED_TRACE("pandoc");
        ASSERT_EQ(Shell("timeout 60 pandoc -f docx -t html -o " + Q(dir.Path / "d.html") + " " + Q(dir.Path / "doc.docx")),
            0);
        const std::string html = FileText(dir.Path / "d.html");
        EXPECT_EQ(CountOf(html, "<table"), 2u) << html;
        for (const char* cell : {"<td colspan=\"2\">wide</td>", "<td>c02</td>", "<td>red</td>",
                 "<td><strong>bold</strong></td>", "<td rowspan=\"2\">tall</td>", "<td>n1</td>", "<td>n2</td>"})
            EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
        EXPECT_LT(html.find("before"), html.find("<table")) << html;
        EXPECT_GT(html.find("after"), html.rfind("</table>")) << html;
    }
}

// Both HTML flavours as XHTML parse as XML with the table structure intact, and the HTML forms
// pass libxml2's HTML parser without errors.
TEST_F(TableOutside, HTMLIsWellFormed) {
    for (TRVHTMLSavingType kind : {rvhtmlstNormal, rvhtmlstSimplified}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TRVHTMLSavingData x;
        x.HTMLSavingType = kind;
        x.HTMLVersion = rvhtmlvXHTML;
        TRVMemoryStream ms;
        ASSERT_TRUE(kind == rvhtmlstNormal ? Doc.SaveHTMLToStreamEx(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &x, nullptr)
                                           : Doc.SaveHTMLToStream(&ms, 0xFFFFFFFFu, rvhtmlspComplete, &x, nullptr));
        const std::string xhtml = Bytes(ms);
        pugi::xml_document xml;
        const pugi::xml_parse_result parsed = xml.load_buffer(xhtml.data(), xhtml.size());
        ASSERT_TRUE(parsed) << parsed.description() << "\n" << xhtml;
        const pugi::xpath_node_set tables = xml.select_nodes("//*[local-name()='table']");
        ASSERT_EQ(tables.size(), 2u);
        const pugi::xml_node outer = tables.first().node();
        EXPECT_EQ(outer.select_nodes("*[local-name()='tr']").size(), 3u);
        EXPECT_EQ(outer.select_nodes("*[local-name()='tr']/*[local-name()='td']").size(), 7u);
        EXPECT_STREQ(outer.select_node(".//*[local-name()='td'][@colspan]").node().attribute("colspan").value(), "2");
        EXPECT_STREQ(outer.select_node(".//*[local-name()='td'][@rowspan]").node().attribute("rowspan").value(), "2");

        if (!ProgramInstalled("xmllint")) {
            rvtest::MissingProgram("xmllint");
            continue;
        }
        ScratchDir dir;
        TRVHTMLSavingData h;
        h.HTMLSavingType = kind;
        TRVMemoryStream hs;
        ASSERT_TRUE(kind == rvhtmlstNormal ? Doc.SaveHTMLToStreamEx(&hs, 0xFFFFFFFFu, rvhtmlspComplete, &h, nullptr)
                                           : Doc.SaveHTMLToStream(&hs, 0xFFFFFFFFu, rvhtmlspComplete, &h, nullptr));
        WriteFileText(dir.Path / "p.html", Bytes(hs));
        EXPECT_EQ(Shell("xmllint --html --noout " + Q(dir.Path / "p.html") + " 2>" + Q(dir.Path / "err.txt")), 0);
        EXPECT_EQ(FileText(dir.Path / "err.txt"), "");
    }
}

// The pipe table read by pandoc (GitHub's Markdown): one table, the first row as its head, the
// covered position as an empty cell, the right-aligned column.
TEST_F(TableOutside, PandocReadsThePipeTable) {
    if (!ProgramInstalled("pandoc")) GTEST_SKIP() << rvtest::MissingProgram("pandoc");
    Doc.Clear();
    TRVTableItemInfo* t = AddTable(3, 2);
    t->MergeCells(0, 0, 2, 1, false, false);
    SetCell(t, 0, 0, u"head");
    SetCell(t, 1, 0, u"a b");
    SetCell(t, 1, 1, u"1", tsPlain, psRight);
    SetCell(t, 2, 0, u"**not bold**");
    SetCell(t, 2, 1, u"2", tsBold, psRight);
    TRVMemoryStream ms;
    ASSERT_TRUE(Doc.SaveMarkdownToStream(&ms, u"", 65001, false));
    ScratchDir dir;
    WriteFileText(dir.Path / "t.md", Bytes(ms));
    ASSERT_EQ(Shell("timeout 60 pandoc -f gfm -t html -o " + Q(dir.Path / "t.html") + " " + Q(dir.Path / "t.md")), 0);
    const std::string html = FileText(dir.Path / "t.html");
    EXPECT_EQ(CountOf(html, "<table"), 1u) << Bytes(ms) << "\n" << html;
    EXPECT_EQ(CountOf(html, "</th>"), 2u) << html;
    EXPECT_EQ(CountOf(html, "</td>"), 4u) << html;
    EXPECT_NE(html.find("<strong>2</strong>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<strong>not bold</strong>"), std::string::npos) << html;
    EXPECT_NE(html.find("text-align: right"), std::string::npos) << html;
}

}  // namespace
