// A thesis from LibreOffice saved as Markdown and read by pandoc, cmark and our own reader
// (tests/data/docx/real/libreoffice_thesis_markdown.docx, written by LibreOffice 7.4 from
// source_thesis_markdown.fodt with `soffice --headless --convert-to docx`): headings on
// LibreOffice's outline list (whose levels show no number: "none", nothing after it), notes in
// the body and in table cells, and e-mail and web links typed after a word, in the body and in a
// cell, one of them after a line of exactly the line width. The saved file must show the headings
// as headings (not list items holding a heading), every note's mark where it stood with its text
// among the footnotes, and the blank before each link. A missing outside program makes its check
// skip.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "layout/fmxRodoVuda.h"
#include "rtl/SysUtils.h"
#include "startup/fmxRVStartup.h"
#include "style/fmxRVStyle.h"
#include "support/RVTestOutside.h"

namespace fs = std::filesystem;

namespace {

struct TMoDir {
    fs::path Path;
    TMoDir() {
        char name[] = "/tmp/rvmdoutsideXXXXXX";
        if (mkdtemp(name)) Path = name;
    }
    ~TMoDir() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

std::string MoReadFile(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string MoQuote(const fs::path& P) {
    std::string r = "'";
    for (char c : P.string()) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// What Command writes to its standard output; empty when it fails.
std::string MoOutput(const std::string& Command) {
    std::string out;
    if (FILE* f = popen(Command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        if (pclose(f) != 0) out.clear();
    }
    return out;
}

// S with every run of white space made one blank.
std::string MoFold(const std::string& S) {
    std::string r;
    for (char c : S) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (blank && (r.empty() || r.back() == ' ')) continue;
        r += blank ? ' ' : c;
    }
    return r;
}

class MarkdownOutside : public ::testing::Test {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }

    // The thesis opened from LibreOffice's DOCX and saved as Markdown in Dir.
    fs::path SaveThesis(const TMoDir& Dir) {
        TRVStyle style;
        TRodoVuda viewer;
        viewer.SetStyle(&style);
        const fs::path source = fs::path(RV_TEST_DATA_DIR) / "docx" / "real" / "libreoffice_thesis_markdown.docx";
        EXPECT_TRUE(viewer.LoadDocX(rtl::S(source.string())));
        const fs::path saved = Dir.Path / "thesis.md";
        EXPECT_TRUE(viewer.SaveMarkdown(rtl::S(saved.string()), false, 65001));
        return saved;
    }
};

}  // namespace

// pandoc's HTML of our Markdown: the headings are headings, with no list around them; each note
// of a table cell stands in its cell and its text among the footnotes, numbered in order with
// the notes of the body; each link keeps the blank before it.
TEST_F(MarkdownOutside, ThesisReadsBackInPandoc) {
    if (!rvtest::HaveProgram("pandoc")) GTEST_SKIP() << rvtest::MissingProgram("pandoc");
    TMoDir dir;
    ASSERT_FALSE(dir.Path.empty());
    const fs::path saved = SaveThesis(dir);
    const std::string md = MoReadFile(saved);
    const std::string html = MoFold(MoOutput("timeout 60 pandoc -f markdown -t html --wrap=none " + MoQuote(saved)));
    ASSERT_FALSE(html.empty()) << md;
    SCOPED_TRACE("Markdown:\n" + md + "\npandoc:\n" + html);
    // Headings.
    EXPECT_NE(html.find(">Chapter 1 Introduction</h1>"), std::string::npos);
    EXPECT_NE(html.find(">1.1 Background</h2>"), std::string::npos);
    EXPECT_NE(html.find(">1.2 Method</h2>"), std::string::npos);
    EXPECT_NE(html.find(">Chapter 2 Results</h1>"), std::string::npos);
    // The only list: the footnotes.
    EXPECT_EQ(html.find("<ul"), std::string::npos);
    EXPECT_EQ(html.find("<ol"), html.rfind("<ol"));
    EXPECT_LT(html.find("<section class=\"footnotes"), html.find("<ol"));
    EXPECT_EQ(html.find("&nbsp;"), std::string::npos);
    // Notes: the marks in the cells, numbered after the note of the body, and their texts.
    EXPECT_NE(html.find("<th>C1 cell with a note<a href=\"#fn2\""), std::string::npos);
    EXPECT_NE(html.find("<td>Two<a href=\"#fn3\""), std::string::npos);
    EXPECT_NE(html.find("</a> notes<a href=\"#fn4\""), std::string::npos);
    const char* const texts[] = {"A note in the body text.", "The note of the first cell.", "First of two.",
                                 "Second of two."};
    for (int k = 0; k < 4; ++k) {
        const size_t at = html.find("<li id=\"fn" + std::to_string(k + 1) + "\"");
        ASSERT_NE(at, std::string::npos) << "footnote " << k + 1;
        EXPECT_EQ(html.find(texts[k]), html.find(texts[k], at)) << texts[k];
        EXPECT_NE(html.find(texts[k], at), std::string::npos) << texts[k];
    }
    // The blanks before the links.
    EXPECT_NE(html.find("author at <a href=\"mailto:x@y.org\""), std::string::npos);
    EXPECT_NE(html.find("supervisor at <a href=\"mailto:supervisor@example.org\""), std::string::npos);
    EXPECT_NE(html.find("page is <a href=\"http://www.example.org/thesis\""), std::string::npos);
    // The text before this one fills a line of 80 characters exactly, its blank the 81st.
    EXPECT_NE(html.find("welcomed at <a href=\"mailto:thesis@example.org\""), std::string::npos);
    EXPECT_NE(html.find("<th>cell thesithesis <a href=\"mailto:x@y.org\""), std::string::npos);
}

// cmark (CommonMark, without footnotes): the headings are headings, not list items.
TEST_F(MarkdownOutside, ThesisHeadingsReadBackInCmark) {
    if (!rvtest::HaveProgram("cmark")) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    TMoDir dir;
    ASSERT_FALSE(dir.Path.empty());
    const fs::path saved = SaveThesis(dir);
    const std::string md = MoReadFile(saved);
    const std::string html = MoFold(MoOutput("timeout 60 cmark " + MoQuote(saved)));
    ASSERT_FALSE(html.empty()) << md;
    SCOPED_TRACE("Markdown:\n" + md + "\ncmark:\n" + html);
    EXPECT_NE(html.find("<h1>Chapter 1 Introduction</h1>"), std::string::npos);
    EXPECT_NE(html.find("<h2>1.1 Background</h2>"), std::string::npos);
    EXPECT_NE(html.find("<h2>1.2 Method</h2>"), std::string::npos);
    EXPECT_NE(html.find("<h1>Chapter 2 Results</h1>"), std::string::npos);
    EXPECT_EQ(html.find("<li>"), std::string::npos);
    EXPECT_NE(html.find("author at <a href=\"mailto:x@y.org\""), std::string::npos);
    EXPECT_NE(html.find("welcomed at <a href=\"mailto:thesis@example.org\""), std::string::npos);
}

// Our own reader: the words around the links stay apart, and the notes, which it has no syntax
// for, come back as their marks and definitions in the text. The headings need no list item.
TEST_F(MarkdownOutside, ThesisReadsBackInOurReader) {
    TMoDir dir;
    ASSERT_FALSE(dir.Path.empty());
    const fs::path saved = SaveThesis(dir);
    TRVStyle style;
    TRodoVuda viewer;
    viewer.SetStyle(&style);
    ASSERT_TRUE(viewer.LoadMarkdown(rtl::S(saved.string()), 65001));
    const fs::path text = dir.Path / "thesis.txt";
    ASSERT_TRUE(viewer.SaveText(rtl::S(text.string()), 0, 65001));
    const std::string md = MoReadFile(saved), plain = MoFold(MoReadFile(text));
    SCOPED_TRACE("Markdown:\n" + md + "\ntext:\n" + plain);
    // The thesis has no list: no list item and no placeholder of one.
    EXPECT_EQ(md.rfind("Chapter 1 Introduction\r\n===", 0), 0u);
    EXPECT_EQ(md.find("* "), std::string::npos);
    EXPECT_EQ(md.find("&nbsp;"), std::string::npos);
    EXPECT_NE(plain.find("author at x@y.org or"), std::string::npos);
    EXPECT_NE(plain.find("cell thesithesis x@y.org"), std::string::npos);
    EXPECT_NE(plain.find("welcomed at thesis@example.org any"), std::string::npos);
    EXPECT_NE(plain.find("C1 cell with a note[^2]"), std::string::npos);
    EXPECT_NE(plain.find("[^2]: The note of the first cell."), std::string::npos);
    EXPECT_NE(plain.find("Chapter 1 Introduction"), std::string::npos);
}

// The same headings from LibreOffice's RTF and DOCX of a document with its default outline list
// and of one with the outline style of a new document (tests/data/rtf/outline/): cmark reads
// the saved Markdown's headings as headings, with no list anywhere.
TEST_F(MarkdownOutside, OutlineHeadingsFromRtfAndDocxAreHeadings) {
    if (!rvtest::HaveProgram("cmark")) GTEST_SKIP() << rvtest::MissingProgram("cmark");
    for (const char* name : {"libreoffice_outline_default.rtf", "libreoffice_outline_default.docx",
                             "libreoffice_outline_unnumbered.rtf", "libreoffice_outline_unnumbered.docx"}) {
        SCOPED_TRACE(name);
        TMoDir dir;
        ASSERT_FALSE(dir.Path.empty());
        const fs::path source = fs::path(RV_TEST_DATA_DIR) / "rtf" / "outline" / name;
        const fs::path saved = dir.Path / "outline.md";
        {
            TRVStyle style;
            TRodoVuda viewer;
            viewer.SetStyle(&style);
            const bool rtf = source.extension() == ".rtf";
            ASSERT_TRUE(rtf ? viewer.LoadRTF(rtl::S(source.string())) : viewer.LoadDocX(rtl::S(source.string())));
            ASSERT_TRUE(viewer.SaveMarkdown(rtl::S(saved.string()), false, 65001));
        }
        const std::string html = MoFold(MoOutput("timeout 60 cmark " + MoQuote(saved)));
        EXPECT_EQ(html,
            "<h1>Introduction</h1> <p>Body text under the first heading.</p> <h2>Background</h2> "
            "<p>Body text under the second heading.</p> <h1>Conclusion</h1> <p>Closing words.</p> ")
            << MoReadFile(saved);
    }
}
