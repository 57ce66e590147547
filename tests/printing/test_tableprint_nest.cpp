// Tables nested deep print in time linear in the depth, every level's text on the pages: a nest
// of one-cell tables, each cell holding a paragraph and the next table, laid out over pages by
// the print component, and the same nest read from HTML, RTF, DOCX and RVF and exported to PDF.
// Pagination runs in a child process under a time limit (LongNotesRunUtil.h), so that a nest
// whose printing does not end fails the test instead of hanging it.
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "LongNotesRunUtil.h"
#include "PrintCompUtil.h"
#include "PrintFilesUtil.h"
#include "import_html/fmxRVHtmlLoad.h"
#include "tables/fmxRVTable.h"

namespace printcomptest {
namespace {

// A child's time: a nest paginated in linear time takes well under a second here.
constexpr double kSeconds = 90;

TRVUnicodeString U16(const std::string& S) { return TRVUnicodeString(S.begin(), S.end()); }

class TableNestPrintTest : public PrintCompTest {
protected:
    // Levels one-cell tables, the cell of level k holding a paragraph "m<k>" and the next table.
    void AddNest(int Levels) {
        TCustomRVData* into = Doc();
        for (int level = 1; level <= Levels; ++level) {
            TRVTableItemInfo* t = RVCreateTableItem(into, 1, 1);
            TRVTableCellData* cell = t->Cells(0, 0);
            cell->Clear();
            cell->AddNLW(U16("m" + std::to_string(level)), 0, 0);
            into->AddItem(u"", t);
            into = cell;
        }
    }
    // The texts drawn on page PageNo, blank-separated, in drawing order.
    std::string Texts(Integer PageNo) {
        const std::string log = Draw(PageNo);
        std::string out;
        size_t pos = 0;
        while ((pos = log.find('"', pos)) != std::string::npos) {
            const size_t end = log.find('"', pos + 1);
            if (end == std::string::npos) break;
            out += (out.empty() ? "" : " ") + log.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        }
        return out;
    }
};

// 64 levels over two pages: a level's cell paginated twice for the page its row is cut at (once
// to measure the row, once to cut it), each time with the tables inside it, would double the work
// with every level the page holds. Every level is printed once, in order.
TEST_F(TableNestPrintTest, EveryLevelOfADeepNestIsPrintedOnce) {
    constexpr int kLevels = 64;
    AddNest(kLevels);
    std::string answer;
    const longnotesrun::TRun run = longnotesrun::RunLimited(
        [&] {
            const Integer pages = Format();
            std::string s = std::to_string(pages) + "\n";
            for (Integer p = 1; p <= pages; ++p) s += Texts(p) + "\n";
            return s;
        },
        kSeconds, answer);
    ASSERT_TRUE(run.Ended) << run.Why;
    std::istringstream in(answer);
    int pages = 0;
    in >> pages;
    EXPECT_GE(pages, 2) << "the nest spans pages";
    std::string word;
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    std::vector<std::string> expected;
    for (int level = 1; level <= kLevels; ++level) expected.push_back("m" + std::to_string(level));
    EXPECT_EQ(words, expected) << answer;
}

// ---------------------------------------------------------------- through the readers

// A nest of Levels one-cell tables in HTML, each cell holding a paragraph "MK L<k>" and the next.
std::string NestHtml(int Levels) {
    std::string s = "<html><body>";
    for (int level = 1; level <= Levels; ++level)
        s += "<table border=\"1\"><tr><td><p>MK L" + std::to_string(level) + "</p>";
    for (int level = 1; level <= Levels; ++level) s += "</td></tr></table>";
    return s + "</body></html>";
}

// The three ways pages leave the print component.
enum class TNestPath { Export, Preview, Printer };

// Opens Bytes (HTML, RTF, DOCX or RVF, told by its bytes) and writes its A4 pages to Pdf by
// Export to PDF, as the print preview draws them (after an export formatted them), or printed on
// a printer of 300 dpi; "saved <pages>" or what failed. Runs in a child process.
std::string ExportAnyPdf(const std::string& Bytes, const std::string& Pdf, TNestPath Path) {
    // RVF names its tables by their registered class, as the program's start-up registers it
    // (this runs in a child process, which ends without finalizing).
    fmxRVTableInitialization();
    TRVStyle style;
    style.ConvertToDifferentUnits(rvstuTwips);
    rvtest::TWordImportInstalled wordImport;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    rtl::TBytesStream s(Bytes);
    bool unicode = false;
    TRVLoadFormat loaded = rvlfOther;
    if (!viewer.LoadFromStreamEx(&s, rvynaAuto, TRVLoadFormats{rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX}, unicode, loaded,
            String(), static_cast<TRVCodePage>(-1)))
        return "failed to open";
    TRVPrint print;
    print.VirtualPrinter.Active = true;
    print.VirtualPrinter.PixelsPerInch = 96;
    print.VirtualPrinter.PageWidth = 794;
    print.VirtualPrinter.PageHeight = 1123;
    print.AssignSource(&viewer);
    switch (Path) {
        case TNestPath::Export:
            if (!print.SavePDF(printfiles::U(Pdf))) return "failed to export";
            break;
        case TNestPath::Preview:
            if (!print.SavePDF(printfiles::U(Pdf + ".export.pdf"))) return "failed to format";
            if (!printfiles::PreviewPdf(print, Pdf)) return "failed to draw the preview";
            break;
        case TNestPath::Printer:
            print.LayoutAtVirtualResolution = true;
            if (printfiles::PrinterPdf(print, Pdf, 300) < 1) return "failed to print";
            break;
    }
    return "saved " + std::to_string(print.PagesCount());
}

// Whether page Page of Pdf, rendered at 50 dpi in grey, has a dark pixel inside each box (points).
std::vector<bool> InkInBoxes(const std::string& Pdf, int Page, const std::vector<longnotesrun::TWord>& Words,
    const std::string& Dir) {
    constexpr int kPerInch = 50;
    const std::string base = Dir + "/ink" + std::to_string(Page);
    rvtest::CommandOutput("pdftoppm -gray -r " + std::to_string(kPerInch) + " -f " + std::to_string(Page) + " -l " +
                          std::to_string(Page) + " -singlefile '" + Pdf + "' '" + base + "'");
    std::vector<bool> ink(Words.size(), false);
    QFile f(QString::fromStdString(base + ".pgm"));
    if (!f.open(QIODevice::ReadOnly)) return ink;
    const QByteArray bytes = f.readAll();
    std::istringstream head(bytes.left(64).toStdString());
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    const qsizetype start = bytes.size() - qsizetype(w) * h;
    if (magic != "P5" || start < 0) return ink;
    for (size_t k = 0; k < Words.size(); ++k) {
        const longnotesrun::TWord& x = Words[k];
        const int x0 = std::max(0, int(x.XMin * kPerInch / 72)), x1 = std::min(w - 1, int(x.XMax * kPerInch / 72));
        const int y0 = std::max(0, int(x.YMin * kPerInch / 72)), y1 = std::min(h - 1, int(x.YMax * kPerInch / 72));
        for (int y = y0; y <= y1 && !ink[k]; ++y)
            for (int px = x0; px <= x1 && !ink[k]; ++px)
                ink[k] = static_cast<unsigned char>(bytes[start + qsizetype(y) * w + px]) < 160;
    }
    return ink;
}

// The nest of 50 levels (the HTML a user opened: Export to PDF never ended) read as HTML, and as
// the RTF, DOCX and RVF the program writes of it: each exports in a child under the time limit
// (the HTML also drawn as the preview draws it and printed), every level's "L<k>" once on the
// pages, inside its page and drawn (ink in its box).
TEST(TableNestReaders, ADeepNestExportsFromEveryReaderWithEveryLevelShown) {
    for (const char* program : {"pdftotext", "pdftoppm"})
        if (!rvtest::RequireProgram(program)) GTEST_SKIP() << rvtest::MissingProgram(program);
    // The HTML loader installed as the program's start-up installs it, for the test's time.
    struct THtmlLoader {
        decltype(RVCreateHTMLLoader) Saved = RVCreateHTMLLoader;
        THtmlLoader() { fmxRVHtmlLoadInitialization(); }
        ~THtmlLoader() { RVCreateHTMLLoader = Saved; }
    } htmlLoader;
    printfiles::TPdfSaverScope saver;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::string dir = tmp.path().toStdString();
    constexpr int kLevels = 50;
    const std::string html = NestHtml(kLevels);
    std::map<std::string, std::string> docs{{"html", html}};
    {
        TRVStyle style;
        style.ConvertToDifferentUnits(rvstuTwips);
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        rtl::TBytesStream in(html);
        ASSERT_TRUE(viewer.LoadHTMLFromStream(&in, String(), static_cast<TRVCodePage>(-1)));
        rtl::TBytesStream rtf, docx, rvf;
        ASSERT_TRUE(viewer.SaveRTFToStream(&rtf, false));
        ASSERT_TRUE(viewer.SaveDocXToStream(&docx, false));
        ASSERT_TRUE(viewer.SaveRVFToStream(&rvf, false));
        docs["rtf"] = rtf.Bytes();
        docs["docx"] = docx.Bytes();
        docs["rvf"] = rvf.Bytes();
    }
    // Every reader through Export to PDF; the HTML also through the preview and the printer.
    struct TRunCase {
        std::string Format;
        TNestPath Path;
        const char* PathName;
    };
    std::vector<TRunCase> cases;
    for (const auto& entry : docs) cases.push_back({entry.first, TNestPath::Export, "export"});
    cases.push_back({"html", TNestPath::Preview, "preview"});
    cases.push_back({"html", TNestPath::Printer, "printer"});
    for (const TRunCase& c : cases) {
        SCOPED_TRACE(c.Format + " " + c.PathName);
        const std::string& bytes = docs[c.Format];
        const std::string pdf = dir + "/nest-" + c.Format + "-" + c.PathName + ".pdf";
        std::string answer;
        const longnotesrun::TRun run =
            longnotesrun::RunLimited([&] { return ExportAnyPdf(bytes, pdf, c.Path); }, kSeconds, answer);
        ASSERT_TRUE(run.Ended) << run.Why;
        ASSERT_EQ(answer.rfind("saved ", 0), 0u) << answer;
        const std::vector<longnotesrun::TWord> words = longnotesrun::PdfWords(pdf);
        std::map<std::string, int> seen;
        std::map<int, std::vector<longnotesrun::TWord>> byPage;
        for (const longnotesrun::TWord& w : words) {
            if (w.Text.size() < 2 || w.Text[0] != 'L') continue;
            ++seen[w.Text];
            byPage[w.Page].push_back(w);
            EXPECT_TRUE(w.XMin >= 0 && w.YMin >= 0 && w.XMax <= w.PageWidth && w.YMax <= w.PageHeight)
                << w.Text << " outside its page " << w.Page;
        }
        EXPECT_GE(byPage.size(), 2u) << "the nest spans pages";
        for (int level = 1; level <= kLevels; ++level)
            EXPECT_EQ(seen["L" + std::to_string(level)], 1) << "L" << level;
        for (const auto& [page, onPage] : byPage) {
            const std::vector<bool> ink = InkInBoxes(pdf, page, onPage, dir);
            for (size_t k = 0; k < onPage.size(); ++k)
                EXPECT_TRUE(ink[k]) << onPage[k].Text << " drawn on page " << page;
        }
    }
}

}  // namespace
}  // namespace printcomptest
