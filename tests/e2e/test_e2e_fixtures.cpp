// Documents written by other programs (tests/data/e2e, made by make_fixtures.sh there): each
// opens through the viewer's and the editor's detecting load, is formatted, painted through the
// recording drawing interface and scrolled; its text equals the text the stored plain-text
// extraction gives (words compared, white space normalised) and its tables have the rows and
// columns counted from the file itself. Where the extraction and the file differ, a named case
// below says why and what the text is compared with instead.
#include "E2ETestUtil.h"

namespace {

using namespace e2etest;

struct TFixture {
    const char* File;  // below tests/data/e2e
    // When set, the stored extraction of this file is wrong and the words are compared with
    // the extraction named here (a file with the same content), for the reason given.
    const char* CompareWith = nullptr;
    const char* Reason = nullptr;
    // When set, the tables expected instead of the stored counts, for the reason given.
    const char* Tables = nullptr;
    const char* TablesReason = nullptr;
};

// Every fixture; the named cases say where the stored extraction is not the file's content.
const TFixture kFixtures[] = {
    {"libreoffice/letter.docx"},
    {"libreoffice/letter.rtf"},
    {"libreoffice/report.docx"},
    {"libreoffice/report.rtf", "libreoffice/report.docx.txt",
     "the extracting program's RTF reader drops both lists, the table and the footnotes and turns the "
     "headings into list items"},
    {"libreoffice/tables.docx"},
    {"libreoffice/tables.rtf", "libreoffice/tables.docx.txt",
     "the extracting program's RTF reader drops every table of this file"},
    {"libreoffice/picture.docx"},
    {"libreoffice/picture.rtf", "libreoffice/picture.docx.txt",
     "the extracting program's RTF reader drops the text of the hyperlink field"},
    {"libreoffice/scripts.docx"},
    {"libreoffice/scripts.rtf"},
    {"pandoc/letter.docx"},
    {"pandoc/letter.rtf"},
    {"pandoc/report.docx"},
    {"pandoc/report.rtf", "pandoc/report.docx.txt",
     "the extracting program's RTF reader drops the table and the footnotes"},
    {"pandoc/tables.docx"},
    {"pandoc/tables.rtf", nullptr, nullptr, "1 4x4\n1 5x2\n",
     "the writing program gives the rows of the second table boundaries one twip apart (4318 and 4319), "
     "which make one column"},
    {"pandoc/picture.docx"},
    {"pandoc/picture.rtf"},
    {"pandoc/scripts.docx"},
    {"pandoc/scripts.rtf", "pandoc/scripts.docx.txt",
     "the extracting program's RTF reader drops the space after a \\u character whose fallback is \"?\""},
    {"abiword/letter.docx"},
    {"abiword/letter.rtf"},
    {"abiword/report.docx", "libreoffice/report.docx.txt",
     "the extracting program's DOCX reader drops tables without a column grid"},
    {"abiword/report.rtf", "libreoffice/report.docx.txt",
     "the extracting program's RTF reader drops the lists and puts the table into the last footnote"},
    {"abiword/tables.docx", "libreoffice/tables.docx.txt",
     "the extracting program's DOCX reader drops tables without a column grid"},
    {"abiword/tables.rtf", "libreoffice/tables.docx.txt",
     "the extracting program's RTF reader drops every table of this file"},
    {"abiword/picture.docx"},
    {"abiword/picture.rtf", "abiword/picture.docx.txt",
     "the extracting program's RTF reader drops the text of the hyperlink field"},
    {"abiword/scripts.docx"},
    {"abiword/scripts.rtf"},
};

class E2EFixtures : public ::testing::TestWithParam<TFixture> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

// Opens the fixture in Control (640 x 300 pixels), formats, paints and scrolls it.
void OpenFixture(const TFixture& F, TRVStyle* Style, TCustomRodoVuda& Control) {
    OpenPaintScroll(F.File, ReadFile(DataPath(F.File)), Style, Control, 640, 300, false);
}

TEST_P(E2EFixtures, OpensFormatsPaintsScrollsAndKeepsTextAndTables) {
    const TFixture& f = GetParam();
    auto style = RecordingStyle();
    TRodoVuda viewer;
    OpenFixture(f, style.get(), viewer);
    if (HasFatalFailure()) return;

    const std::vector<std::string> got = DocumentWords(viewer.RVData.get());
    const std::string reference = f.CompareWith ? f.CompareWith : std::string(f.File) + ".txt";
    const std::vector<std::string> want = ExtractionWords(ReadFile(DataPath(reference)));
    ASSERT_FALSE(want.empty()) << reference;
    EXPECT_EQ(FirstDifference(got, want), "") << f.File << (f.Reason ? std::string(" (compared with ") + reference +
                                                                           ": " + f.Reason + ")"
                                                                     : std::string());

    std::string counts = f.Tables ? f.Tables : ReadFile(DataPath(std::string(f.File) + ".tables"));
    while (!counts.empty() && (counts[0] == '\n')) counts.erase(0, 1);
    EXPECT_EQ(TableCounts(viewer.RVData.get()), counts) << f.File << (f.TablesReason ? std::string(" (") + f.TablesReason + ")" : "");

    // The picture page keeps its picture and the link's target.
    if (std::string(f.File).find("/picture.") != std::string::npos) {
        int pictures = 0, links = 0;
        for (Integer i = 0; i < viewer.ItemCount(); ++i) {
            TCustomRVItemInfo* item = viewer.RVData->GetItem(i);
            pictures += item->StyleNo == rvsPicture || item->StyleNo == rvsHotPicture ? 1 : 0;
            links += rtl::ToUTF8(item->Tag).find("example.com/guide") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(pictures, 1) << f.File;
        EXPECT_GE(links, 1) << f.File;
    }

    // The editor opens the same document.
    auto editStyle = RecordingStyle();
    TRodoVudaEdit editor;
    OpenFixture(f, editStyle.get(), editor);
    if (HasFatalFailure()) return;
    EXPECT_EQ(DocumentWords(editor.RVData.get()), got) << f.File;
}

std::string FixtureName(const ::testing::TestParamInfo<TFixture>& Info) { return ParamTestName(Info.param.File); }

INSTANTIATE_TEST_SUITE_P(WrittenByOtherPrograms, E2EFixtures, ::testing::ValuesIn(kFixtures), FixtureName);

}  // namespace
