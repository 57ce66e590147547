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
//   reader and in LibreOffice.
// A missing outside program makes its check skip.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "document/fmxRVMarker.h"
#include "fmx/Canvas.h"
#include "layout/fmxRVRVData.h"
#include "layout/fmxRodoVuda.h"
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
void WrFormat(TRodoVuda& V) {
    QImage image(600, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    fmx::TCanvas canvas(&image, fmx::ckImage);
    canvas.BeginScene();
    V.SetBounds(0, 0, 600, 800);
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
