// Files of other programs opened in our engine, saved by our writers and read again by our readers
// and by LibreOffice, as the application does with "Save As":
// - right-to-left paragraphs aligned at either margin or centred (tests/data/docx/real/
//   libreoffice_rtl_align.docx, written by LibreOffice from source_rtl_align.fodt) keep their
//   alignment through our DOCX: our reader reads them back the same, and LibreOffice draws every
//   paragraph of our file at the same side of the page (PDF, pdftotext -bbox) as it draws the
//   paragraph of its own file;
// - a restarted sub-list (tests/data/docx/real/pandoc_sublists.docx, written by pandoc from
//   source_sublists.md: "1. Fruits / a. Apples / i. Red / ii. Green / b. Pears / 2. Vegetables /
//   a. Carrots / b. Beans" and a paragraph after the list) keeps its numbers through our RTF in our
//   reader and in LibreOffice;
// - headings on LibreOffice's outline list, whose levels show no number (tests/data/rtf/outline/,
//   written by LibreOffice), stay where LibreOffice draws them in its own file after our RTF and
//   DOCX;
// - restarted sub-lists whose numbers show the levels above them ("2.1"; three levels, a start
//   other than 1, a restart followed by an item above it, a restart inside a sub-list) keep their
//   numbers through our RTF and DOCX in our reader and in LibreOffice;
// - a table without widths of its own (from HTML), laid out in a window wider than the page, is
//   drawn by LibreOffice within the page's text from our RTF and DOCX;
// - tables sized in percent of their place (tests/data/docx/real/libreoffice_percent_tables.docx,
//   written by LibreOffice from source_percent_tables.fodt: a 100 % table holding a 100 % table
//   in a cell) are written at the page's text width whatever the window's width, in a saved file
//   and in a copy, and LibreOffice draws them within the page's text.
// A missing outside program makes its check skip.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/fmxRVCustomRTFReadProps.h"
#include "document/fmxRVMarker.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"

namespace fs = std::filesystem;

namespace {

struct TWrDir {
    fs::path Path;
    TWrDir() {
        char name[] = "/tmp/rvwritersXXXXXX";
        if (mkdtemp(name)) Path = name;
    }
    ~TWrDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

std::string WrReadFile(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WrQuote(const fs::path& P) {
    std::string r = "'";
    for (char c : P.string()) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

int WrRun(const std::string& Command) {
    const int r = std::system(Command.c_str());
    return r == -1 ? -1 : WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

fs::path WrFixture(const char* Name) { return fs::path(RV_TEST_DATA_DIR) / "docx" / "real" / Name; }

// Formats the control on an image canvas, so that list markers get their display strings.
void WrFormat(TRodoVuda& V, int Width = 600) {
    QImage image(Width, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    V.SetBounds(0, 0, Width, 800);
    V.SetTempCanvas(&canvas);
    V.Format();
    V.SetTempCanvas(nullptr);
    canvas.EndScene();
}

// LibreOffice converts In (a file of Dir) to Filter; the converted file's path (empty when the
// conversion failed). A profile of its own lets it run beside other instances.
fs::path WrConvert(const fs::path& Dir, const fs::path& In, const std::string& Filter, const std::string& Ext) {
    const fs::path out = Dir / "lo";
    const std::string cmd = "cd " + WrQuote(Dir) + " && timeout 180 soffice -env:UserInstallation=file://" +
                            (Dir / "profile").string() + " --headless --convert-to " + Filter + " --outdir " +
                            WrQuote(out) + " " + WrQuote(In) + " >/dev/null 2>&1";
    if (WrRun(cmd) != 0) return {};
    const fs::path r = out / (In.stem().string() + "." + Ext);
    return fs::exists(r) ? r : fs::path();
}

// LibreOffice converts every file of In (files of Dir with distinct names) to Filter in one run;
// false when it failed. Each result is Dir/lo/<name>.<Ext>.
bool WrConvertAll(const fs::path& Dir, const std::vector<fs::path>& In, const std::string& Filter) {
    std::string files;
    for (const fs::path& f : In) files += " " + WrQuote(f);
    const std::string cmd = "cd " + WrQuote(Dir) + " && timeout 300 soffice -env:UserInstallation=file://" +
                            (Dir / "profile").string() + " --headless --convert-to " + Filter + " --outdir " +
                            WrQuote(Dir / "lo") + files + " >/dev/null 2>&1";
    return WrRun(cmd) == 0;
}

// A word of a PDF as pdftotext draws its box: its text and its left and right edges (points).
struct TWrWord {
    std::string Text;
    double Left, Right;
};

// The words of a PDF in the order pdftotext gives them, and the page's width.
std::vector<TWrWord> WrWords(const fs::path& Pdf, double* PageWidth = nullptr) {
    std::vector<TWrWord> r;
    const fs::path html = fs::path(Pdf).replace_extension(".words.html");
    if (WrRun("timeout 60 pdftotext -bbox " + WrQuote(Pdf) + " " + WrQuote(html) + " >/dev/null 2>&1") != 0) return r;
    const std::string text = WrReadFile(html);
    std::smatch m;
    if (PageWidth && std::regex_search(text, m, std::regex("<page width=\"([0-9.]+)\""))) *PageWidth = std::stod(m[1]);
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
        r.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return r;
}

// The left edge of the first word Text of Words (-1 when there is none).
double WrLeftOf(const std::vector<TWrWord>& Words, const std::string& Text) {
    for (const TWrWord& w : Words)
        if (w.Text == Text) return w.Left;
    return -1;
}

// The side of the page each word of a PDF is drawn at ("left", "centre", "right"), by the word's
// text, from pdftotext's boxes.
std::map<std::string, std::string> WrWordSides(const fs::path& Pdf) {
    std::map<std::string, std::string> r;
    const fs::path html = fs::path(Pdf).replace_extension(".bbox.html");
    if (WrRun("timeout 60 pdftotext -bbox " + WrQuote(Pdf) + " " + WrQuote(html) + " >/dev/null 2>&1") != 0) return r;
    const std::string text = WrReadFile(html);
    std::smatch m;
    double width = 0;
    if (std::regex_search(text, m, std::regex("<page width=\"([0-9.]+)\""))) width = std::stod(m[1]);
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
        const double left = std::stod((*it)[1]), right = width - std::stod((*it)[2]);
        r[(*it)[3]] = std::abs(left - right) < 30 ? "centre" : left < right ? "left" : "right";
    }
    return r;
}

// Each paragraph as its direction and alignment, one a line.
std::string WrParagraphs(TRodoVuda& V) {
    static const char* const kAlign[] = {"left", "right", "center", "justify", "distribute"};
    TCustomRVData* D = V.RVData.get();
    TRVStyle* st = D->GetRVStyle();
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i) {
        if (D->GetItem(i)->SameAsPrev()) continue;
        const TParaInfo* p = st->ParaStyles()->GetItem(D->GetItem(i)->ParaNo);
        r += std::string(p->BiDiMode() == rvbdRightToLeft ? "rtl " : "") + kAlign[p->Alignment()] + "\n";
    }
    return r;
}

// The list markers as the document shows them, indented by level, one a line.
std::string WrMarkers(TRodoVuda& V) {
    TCustomRVData* D = V.RVData.get();
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D->GetItem(i)))
            r += std::string(size_t(std::max<Integer>(m->Level, 0)) * 2, ' ') + rtl::ToUTF8(m->DisplayString) + "\n";
    return r;
}

// Blanks, line breaks and a byte-order mark folded into single blanks.
std::string WrFold(const std::string& S) {
    std::string r;
    for (size_t i = S.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; i < S.size(); ++i) {
        const char c = S[i];
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank && (r.empty() || r.back() == ' ')) continue;
        r += blank ? ' ' : c;
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

class WritersOutside : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
    TWrDir Dir;
};

}  // namespace

// Under w:bidi, readers take w:jc "left" as the paragraph's leading edge (the right margin): a
// right-to-left paragraph at the right margin is written "left", one at the left margin "right".
TEST_F(WritersOutside, RightToLeftAlignmentSurvivesDocx) {
    ASSERT_FALSE(Dir.Path.empty());
    const fs::path source = WrFixture("libreoffice_rtl_align.docx");
    // As LibreOffice draws its file: the first right-to-left paragraph at the left margin, the
    // second at the right one.
    const std::string expected = "rtl left\nrtl right\nrtl center\nright\nleft\n";
    const fs::path saved = Dir.Path / "saved.docx";
    {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        ASSERT_TRUE(viewer.LoadDocX(rtl::S(source.string())));
        WrFormat(viewer);
        ASSERT_EQ(WrParagraphs(viewer), expected);
        ASSERT_TRUE(viewer.SaveDocX(rtl::S(saved.string()), false));
    }
    {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        ASSERT_TRUE(viewer.LoadDocX(rtl::S(saved.string())));
        EXPECT_EQ(WrParagraphs(viewer), expected) << "our reader, our DOCX";
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::HaveProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    const fs::path original = Dir.Path / "original.docx";
    fs::copy_file(source, original);
    const fs::path theirs = WrConvert(Dir.Path, original, "pdf", "pdf"), ours = WrConvert(Dir.Path, saved, "pdf", "pdf");
    ASSERT_FALSE(theirs.empty());
    ASSERT_FALSE(ours.empty());
    const std::map<std::string, std::string> want = WrWordSides(theirs), got = WrWordSides(ours);
    ASSERT_EQ(want.size(), 5u);
    EXPECT_EQ(want.at("Four"), "right");
    EXPECT_EQ(want.at("Five"), "left");
    EXPECT_EQ(got, want) << "LibreOffice, our DOCX beside its own";
}

// A restart of a sub-list after "2. Vegetables" is written as a list of its own (LibreOffice
// passes over the start of a list override), and the item after it goes on counting in it.
TEST_F(WritersOutside, RestartedSubListNumbersFromItsStartInRtf) {
    ASSERT_FALSE(Dir.Path.empty());
    const std::string markers = "1.\n  a.\n    i.\n    ii.\n  b.\n2.\n  a.\n  b.\n";
    const fs::path saved = Dir.Path / "saved.rtf";
    {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        ASSERT_TRUE(viewer.LoadDocX(rtl::S(WrFixture("pandoc_sublists.docx").string())));
        WrFormat(viewer);
        ASSERT_EQ(WrMarkers(viewer), markers);
        ASSERT_TRUE(viewer.SaveRTF(rtl::S(saved.string()), false));
    }
    {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        ASSERT_TRUE(viewer.LoadRTF(rtl::S(saved.string())));
        WrFormat(viewer);
        EXPECT_EQ(WrMarkers(viewer), markers) << "our reader, our RTF";
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    const fs::path text = WrConvert(Dir.Path, saved, "txt:Text", "txt");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(WrFold(WrReadFile(text)),
        "1. Fruits a. Apples i. Red ii. Green b. Pears 2. Vegetables a. Carrots b. Beans The end.");
}

// Headings on LibreOffice's outline list show no number here. Our RTF and DOCX write such a
// level with nothing after its (empty) number, and a level that shows no number shows none here
// either, so LibreOffice draws the headings where it draws them in its own file (they moved half
// an inch to the right, behind a tab to the next stop).
TEST_F(WritersOutside, UnnumberedOutlineHeadingsStayInPlace) {
    ASSERT_FALSE(Dir.Path.empty());
    const char* const files[] = {"libreoffice_outline_default.rtf", "libreoffice_outline_default.docx",
        "libreoffice_outline_unnumbered.rtf", "libreoffice_outline_unnumbered.docx"};
    struct TCase {
        std::string Name;
        fs::path Theirs, OurRtf, OurDocx;
    };
    std::vector<TCase> cases;
    std::vector<fs::path> convert;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const fs::path source = fs::path(RV_TEST_DATA_DIR) / "rtf" / "outline" / name;
        const bool rtf = source.extension() == ".rtf";
        const std::string stem = source.stem().string() + (rtf ? "_rtf" : "_docx");
        TCase c{name, Dir.Path / (stem + "_theirs" + source.extension().string()), Dir.Path / (stem + "_ours.rtf"),
            Dir.Path / (stem + "_ours.docx")};
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        // As the application opens and saves: with the page set-up.
        viewer.RTFReadProperties()->SetReadDocParameters(true);
        viewer.SetRTFOptions(viewer.RTFOptions() + TRVRTFOptions{rvrtfSaveDocParameters, rvrtfSaveHeaderFooter});
        ASSERT_TRUE(rtf ? viewer.LoadRTF(rtl::S(source.string())) : viewer.LoadDocX(rtl::S(source.string())));
        WrFormat(viewer);
        EXPECT_EQ(WrMarkers(viewer), "\n  \n\n") << "the headings show no number";
        ASSERT_TRUE(viewer.SaveRTF(rtl::S(c.OurRtf.string()), false));
        ASSERT_TRUE(viewer.SaveDocX(rtl::S(c.OurDocx.string()), false));
        fs::copy_file(source, c.Theirs);
        // No tab after a number that shows nothing: in the list table and in the list text.
        const std::string saved = WrReadFile(c.OurRtf);
        const std::regex emptyLevel(R"(\{\\listlevel([^{}]*)\{\\leveltext\\'00;\})");
        size_t empty = 0;
        for (auto it = std::sregex_iterator(saved.begin(), saved.end(), emptyLevel); it != std::sregex_iterator(); ++it) {
            ++empty;
            EXPECT_NE((*it)[1].str().find("\\levelfollow2"), std::string::npos) << (*it)[0];
        }
        EXPECT_EQ(empty, 9u) << saved;
        const std::regex listText(R"(\{\\listtext[^{}]*\})");
        for (auto it = std::sregex_iterator(saved.begin(), saved.end(), listText); it != std::sregex_iterator(); ++it)
            EXPECT_EQ((*it)[0].str().find("\\tab"), std::string::npos) << (*it)[0];
        convert.insert(convert.end(), {c.Theirs, c.OurRtf, c.OurDocx});
        cases.push_back(c);
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::HaveProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    ASSERT_TRUE(WrConvertAll(Dir.Path, convert, "pdf"));
    auto pdf = [&](const fs::path& P) { return Dir.Path / "lo" / (P.stem().string() + ".pdf"); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TWrWord> theirs = WrWords(pdf(c.Theirs));
        ASSERT_FALSE(theirs.empty());
        const double body = WrLeftOf(theirs, "Body");
        for (const fs::path& ours : {c.OurRtf, c.OurDocx}) {
            SCOPED_TRACE(ours.extension().string());
            const std::vector<TWrWord> words = WrWords(pdf(ours));
            ASSERT_FALSE(words.empty());
            EXPECT_NEAR(WrLeftOf(words, "Body"), body, 1.0) << "the page's margin";
            for (const char* heading : {"Introduction", "Background", "Conclusion"}) {
                const double want = WrLeftOf(theirs, heading), got = WrLeftOf(words, heading);
                ASSERT_GE(want, 0) << heading;
                EXPECT_NEAR(got, want, 1.0) << heading;
            }
        }
    }
}

namespace {

// One list per case, in the order given: list style N (levels "%0:s.", "%0:s.%1:s",
// "%0:s.%1:s.%2:s") for case N, built from items "L:text" (a marker of level L) and "LrS:text"
// (one restarting at S), each list followed by the paragraph "End N.".
void WrAddLists(TRodoVuda& V, TRVStyle& Style, const std::vector<std::string>& Cases) {
    TCustomRVData* D = V.RVData.get();
    for (size_t n = 0; n < Cases.size(); ++n) {
        TRVListInfo* list = Style.ListStyles()->Add();
        const char16_t* const patterns[] = {u"%0:s.", u"%0:s.%1:s", u"%0:s.%1:s.%2:s"};
        for (Integer k = 0; k < 3; ++k) {
            TRVListLevel* L = list->Levels()->Add();
            L->SetListType(rvlstDecimal);
            L->SetFormatString(patterns[k]);
            L->SetLeftIndent(36 * (k + 1));
            L->SetMarkerIndent(36 * k);
        }
        std::string items = Cases[n];
        while (!items.empty()) {
            const size_t comma = items.find(',');
            const std::string item = items.substr(0, comma);
            items = comma == std::string::npos ? std::string() : items.substr(comma + 1);
            const size_t colon = item.find(':');
            const Integer level = item[0] - '0';
            const bool reset = colon > 1 && item[1] == 'r';
            TRVMarkerItemInfo* m = RVCreateMarkerItem(D, static_cast<Integer>(n), level,
                reset ? std::stoi(item.substr(2, colon - 2)) : 0, reset);
            m->ParaNo = 0;
            D->AddItem(TRVUnicodeString(), m);
            D->DoOnAddSpecialItem(D->ItemCount() - 1);
            D->AddNLW(rtl::S(item.substr(colon + 1)), 0, -1, TRVTag(), false);
        }
        D->AddNLW(rtl::S("End " + std::to_string(n + 1) + "."), 0, 0, TRVTag(), false);
    }
}

}  // namespace

// A restarted sub-list whose numbers show the levels above it ("2.1") is written to RTF as a
// list of its own: its levels above start at the numbers the document shows there (they started
// at 1: LibreOffice showed "1.1"), and an item above it goes back to the list it interrupted.
// Through our RTF and DOCX, our reader and LibreOffice show the numbers of the document.
TEST_F(WritersOutside, RestartedSubListsKeepTheNumbersAboveThem) {
    ASSERT_FALSE(Dir.Path.empty());
    const std::vector<std::string> cases = {
        "0:One,1:a,1:b,0:Two,1r1:c,1:d",                 // 2.1 restarted under 2.
        "0:One,1:a,1:b,2r1:x,2:y",                       // three levels: 1.2.1
        "0:One,0:Two,1r5:c,1:d",                         // a start other than 1: 2.5
        "0:One,1:a,0:Two,1r5:c,1:d,0:Three,1:e",         // an item above after the restart
        "0:One,1:a,1:b,1r1:c,0:Two,1:d",                 // a restart inside a sub-list
    };
    const std::string markers =
        "1.\n  1.1\n  1.2\n2.\n  2.1\n  2.2\n"
        "1.\n  1.1\n  1.2\n    1.2.1\n    1.2.2\n"
        "1.\n2.\n  2.5\n  2.6\n"
        "1.\n  1.1\n2.\n  2.5\n  2.6\n3.\n  3.1\n"
        "1.\n  1.1\n  1.2\n  1.1\n2.\n  2.1\n";
    const std::string text =
        "1. One 1.1 a 1.2 b 2. Two 2.1 c 2.2 d End 1. "
        "1. One 1.1 a 1.2 b 1.2.1 x 1.2.2 y End 2. "
        "1. One 2. Two 2.5 c 2.6 d End 3. "
        "1. One 1.1 a 2. Two 2.5 c 2.6 d 3. Three 3.1 e End 4. "
        "1. One 1.1 a 1.2 b 1.1 c 2. Two 2.1 d End 5.";
    const fs::path rtf = Dir.Path / "lists_rtf.rtf", docx = Dir.Path / "lists_docx.docx";
    {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        WrAddLists(viewer, style, cases);
        WrFormat(viewer);
        ASSERT_EQ(WrMarkers(viewer), markers);
        ASSERT_TRUE(viewer.SaveRTF(rtl::S(rtf.string()), false));
        ASSERT_TRUE(viewer.SaveDocX(rtl::S(docx.string()), false));
    }
    for (const fs::path& saved : {rtf, docx}) {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        ASSERT_TRUE(saved == rtf ? viewer.LoadRTF(rtl::S(saved.string())) : viewer.LoadDocX(rtl::S(saved.string())));
        WrFormat(viewer);
        EXPECT_EQ(WrMarkers(viewer), markers) << "our reader, our " << saved.extension();
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    ASSERT_TRUE(WrConvertAll(Dir.Path, {rtf, docx}, "txt:Text"));
    EXPECT_EQ(WrFold(WrReadFile(Dir.Path / "lo" / "lists_rtf.txt")), text) << "LibreOffice, our RTF";
    EXPECT_EQ(WrFold(WrReadFile(Dir.Path / "lo" / "lists_docx.txt")), text) << "LibreOffice, our DOCX";
}

// A table without widths of its own takes the width of the window it is shown in. Saved from a
// window wider than the page, it is written with the layout it gets on the page (the cells of a
// table inside it at their widths there), so LibreOffice draws it within the page's text; it was
// written at the window's width (20,430 twips from a 1,380-pixel window on a page whose text is
// 8,306 twips wide). A table with a width of its own keeps it.
TEST_F(WritersOutside, TableWithoutWidthsFitsThePage) {
    ASSERT_FALSE(Dir.Path.empty());
    const fs::path html = Dir.Path / "tables.html";
    {
        std::ofstream out(html, std::ios::binary);
        out << "<html><body><p>Before.</p><table border=\"1\">"
               "<tr><td>Alpha holds a sentence of words that wraps in a column of a page.</td>"
               "<td>Beta holds more words than one short line of a page can show.</td>"
               "<td>Gamma ends the row at the right edge of the table.</td></tr>"
               "<tr><td>Delta</td><td><table border=\"1\"><tr><td>Kappa sits in the inner table on the left.</td>"
               "<td>Lambda sits in the inner table on the right.</td></tr></table></td><td>Omega</td></tr>"
               "</table><p>Between.</p>"
               "<table border=\"1\" width=\"900\"><tr><td>Fixed</td><td>Broad</td></tr></table>"
               "<p>After.</p></body></html>";
    }
    const std::vector<std::string> inside = {"Alpha", "Beta", "Gamma", "edge", "table.", "Delta", "Kappa", "Lambda",
        "right.", "Omega"};
    std::vector<fs::path> saved;
    std::vector<std::string> fixedWidths;  // of the table 900 pixels wide, as written before
    // Style sheets in pixels and, as the application's, in twips.
    for (const auto& [window, twips] : {std::pair{1380, true}, std::pair{800, false}}) {
        SCOPED_TRACE(window);
        TRVStyle style;
        if (twips) style.ConvertToDifferentUnits(rvstuTwips);
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        viewer.SetRTFOptions(viewer.RTFOptions() + TRVRTFOptions{rvrtfSaveDocParameters, rvrtfSaveHeaderFooter});
        viewer.DocParameters();  // the default page (A4, text 8,306 twips wide) written to both files
        ASSERT_TRUE(viewer.LoadHTML(rtl::S(html.string()), 0));
        WrFormat(viewer, window);
        const std::string stem = "tables" + std::to_string(window);
        saved.push_back(Dir.Path / (stem + "_rtf.rtf"));
        ASSERT_TRUE(viewer.SaveRTF(rtl::S(saved.back().string()), false));
        saved.push_back(Dir.Path / (stem + "_docx.docx"));
        ASSERT_TRUE(viewer.SaveDocX(rtl::S(saved.back().string()), false));
        // The width written for each row, beside the table's own width (900 pixels or none).
        const std::string rtf = WrReadFile(saved[saved.size() - 2]);
        const std::regex row(R"(\\trowd[^\n]*?\\trwWidth([0-9]+)[^\n]*?\\rodovudatbw(?:tw)?([0-9]+))");
        size_t rows = 0;
        for (auto it = std::sregex_iterator(rtf.begin(), rtf.end(), row); it != std::sregex_iterator(); ++it, ++rows) {
            if ((*it)[2] != "0") fixedWidths.push_back((*it)[1]);
            else EXPECT_LE(std::stoi((*it)[1]), 8306) << rtf;
        }
        EXPECT_EQ(rows, 7u) << rtf;
    }
    ASSERT_EQ(fixedWidths.size(), 4u);
    for (const std::string& w : fixedWidths) EXPECT_EQ(w, "13530") << "the table with a width of its own";
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::HaveProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    ASSERT_TRUE(WrConvertAll(Dir.Path, saved, "pdf"));
    for (const fs::path& file : saved) {
        SCOPED_TRACE(file.filename().string());
        double pageWidth = 0;
        const std::vector<TWrWord> words = WrWords(Dir.Path / "lo" / (file.stem().string() + ".pdf"), &pageWidth);
        ASSERT_NEAR(pageWidth, 595.3, 1.0) << "an A4 page";
        // The page's text lies 1,800 twips (90 points) from either edge.
        for (const std::string& w : inside) {
            const auto it = std::find_if(words.begin(), words.end(), [&](const TWrWord& x) { return x.Text == w; });
            ASSERT_NE(it, words.end()) << w;
            EXPECT_GE(it->Left, 90 - 1.0) << w;
            EXPECT_LE(it->Right, pageWidth - 90 + 1.0) << w;
        }
    }
}

// The \cellx values of each row definition of an RTF text, a row a line (nested rows marked).
std::string WrCellEdges(const std::string& Rtf) {
    std::string r;
    for (size_t at = Rtf.find("\\trowd"); at != std::string::npos; at = Rtf.find("\\trowd", at + 1)) {
        // A definition runs to the row's first cell group or to the word that ends the row.
        const size_t end = std::min({Rtf.find('{', at), Rtf.find('}', at), Rtf.find("\\row", at),
            Rtf.find("\\nestrow", at)});
        const std::string def = Rtf.substr(at, end == std::string::npos ? std::string::npos : end - at);
        r += at >= 17 && Rtf.compare(at - 17, 17, "\\*\\nesttableprops") == 0 ? "nested" : "row";
        for (size_t c = def.find("\\cellx"); c != std::string::npos; c = def.find("\\cellx", c + 1)) {
            size_t e = c + 6;
            while (e < def.size() && (std::isdigit(static_cast<unsigned char>(def[e])) || def[e] == '-')) ++e;
            r += " " + def.substr(c + 6, e - c - 6);
        }
        r += "\n";
    }
    return r;
}

// A table sized in percent takes that share of the window it is shown in; written so, a 100 %
// table ended at 36 cm from a maximised window on a page whose text is 16 cm wide. Its saved
// widths are those of its place on the page (a table in a cell: that cell's width there), the
// same from any window, in a file and in a copy of the whole document.
TEST_F(WritersOutside, PercentTablesAreWrittenAtThePageWidth) {
    ASSERT_FALSE(Dir.Path.empty());
    const int textWidth = 11906 - 2 * 1417;  // A4 less margins of 2.5 cm, as the file says
    std::vector<fs::path> saved;
    std::string edges;
    for (const int window : {700, 1380}) {
        SCOPED_TRACE(window);
        TRVStyle style;
        style.ConvertToDifferentUnits(rvstuTwips);
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        viewer.SetRTFOptions(viewer.RTFOptions() + TRVRTFOptions{rvrtfSaveDocParameters});
        viewer.RTFReadProperties()->SetReadDocParameters(true);  // the page, as the application reads it
        ASSERT_TRUE(viewer.LoadDocX(rtl::S(WrFixture("libreoffice_percent_tables.docx").string())));
        WrFormat(viewer, window);
        saved.push_back(Dir.Path / ("percent" + std::to_string(window) + ".rtf"));
        ASSERT_TRUE(viewer.SaveRTF(rtl::S(saved.back().string()), false));
        const std::string file = WrCellEdges(WrReadFile(saved.back()));
        viewer.SelectAll();
        rtl::TMemoryStream copy;
        ASSERT_TRUE(viewer.SaveRTFToStream(&copy, true));
        const std::string copied = WrCellEdges(std::string(static_cast<const char*>(copy.Memory()), copy.Size()));
        EXPECT_EQ(copied, file) << "the copy";
        if (edges.empty()) edges = file;
        else EXPECT_EQ(file, edges) << "the window's width changes the file";
    }
    // Two rows of the outer table, each definition written before and after the row's cells, and
    // the inner table's row.
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> r;
        std::istringstream in(edges);
        for (std::string l; std::getline(in, l);) r.push_back(l);
        return r;
    }();
    ASSERT_EQ(lines.size(), 5u) << edges;
    for (const std::string& l : lines) {
        SCOPED_TRACE(l);
        const int last = std::stoi(l.substr(l.rfind(' ') + 1));
        if (l.rfind("row", 0) == 0) EXPECT_NEAR(last, textWidth, 30) << "the outer table ends at the page's text";
        else EXPECT_LT(last, textWidth / 2) << "the inner table ends inside its cell (half the page)";
    }
    if (!rvtest::HaveProgram("soffice")) GTEST_SKIP() << rvtest::MissingProgram("soffice");
    if (!rvtest::HaveProgram("pdftotext")) GTEST_SKIP() << rvtest::MissingProgram("pdftotext");
    ASSERT_TRUE(WrConvertAll(Dir.Path, saved, "pdf"));
    for (const fs::path& file : saved) {
        SCOPED_TRACE(file.filename().string());
        double pageWidth = 0;
        const std::vector<TWrWord> words = WrWords(Dir.Path / "lo" / (file.stem().string() + ".pdf"), &pageWidth);
        ASSERT_NEAR(pageWidth, 595.3, 1.0) << "an A4 page";
        // The page's text lies 1,417 twips (70.85 points) from either edge.
        for (const char* w : {"Alpha", "Beta", "Gamma", "show.", "Delta", "Kappa", "Lambda", "right.", "Omega"}) {
            const auto it = std::find_if(words.begin(), words.end(), [&](const TWrWord& x) { return x.Text == w; });
            ASSERT_NE(it, words.end()) << w;
            EXPECT_GE(it->Left, 70.85 - 1.0) << w;
            EXPECT_LE(it->Right, pageWidth - 70.85 + 1.0) << w;
        }
    }
}
