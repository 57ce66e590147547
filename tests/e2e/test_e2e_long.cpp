// Long documents written by other programs (tests/data/e2e/long, made by make_long.sh there):
// the same source of about 300 pages saved as DOCX and RTF by three programs. Each opens
// through the editor's detecting load and is formatted; its text equals the stored plain-text
// extraction of the same file (words compared, white space normalised; a difference is
// reported with the line of the extraction where it is) and its tables have the rows and
// columns counted from the file itself. Where the extraction and the file differ, a named case
// says why and what the text is compared with instead.
#include "E2ETestUtil.h"

namespace {

using namespace e2etest;

struct TLongDocument {
    const char* File;  // below tests/data/e2e/long; "*.zip" holds the document as its only entry
    // When set, the stored extraction of this file is wrong and the words are compared with the
    // extraction named here (of a file with the same content), for the reason given.
    const char* CompareWith = nullptr;
    const char* Reason = nullptr;
};

const TLongDocument kLongDocuments[] = {
    {"libreoffice/long.docx"},
    {"libreoffice/long.rtf.zip", "libreoffice/long.docx",
     "the extracting program's RTF reader drops the text of every footnote"},
    {"pandoc/long.docx"},
    {"pandoc/long.rtf.zip", "libreoffice/long.docx",
     "the extracting program's RTF reader drops the text of every footnote"},
    {"abiword/long.docx", "libreoffice/long.docx",
     "the extracting program's DOCX reader drops tables without a column grid, which are all the tables of this file"},
    {"abiword/long.rtf.zip", "libreoffice/long.docx",
     "the extracting program's RTF reader drops every list item of this file"},
};

class E2ELong : public ::testing::TestWithParam<TLongDocument> {
protected:
    static void SetUpTestSuite() { rv_engine_init(); }
    static void TearDownTestSuite() { rv_engine_fini(); }
};

TEST_P(E2ELong, OpensAndKeepsTextAndTables) {
    const TLongDocument& d = GetParam();
    const std::string file = std::string("long/") + d.File;
    const std::string bytes = DocumentBytes(DataPath(file));
    ASSERT_GT(bytes.size(), 100000u) << file;

    auto style = RecordingStyle();
    TRodoVudaEdit editor;
    TImageCanvas image(640, 300);
    ASSERT_NO_FATAL_FAILURE(OpenAndFormat(file, bytes, style.get(), editor, image.Canvas.get(), 640, 300));
    // Some hundred pages of 300 pixels' screens.
    EXPECT_GT(editor.DocumentHeight(), 300 * 300) << file;

    const std::vector<std::string> got = DocumentWords(editor.RVData.get());
    const std::string reference = std::string("long/") + (d.CompareWith ? d.CompareWith : d.File) + ".txt.zip";
    std::vector<int> lines;
    const std::vector<std::string> want = ExtractionWords(DocumentBytes(DataPath(reference)), &lines);
    ASSERT_GT(want.size(), 100000u) << reference;
    EXPECT_EQ(FirstDifference(got, want, &lines), "")
        << file << (d.Reason ? " (compared with " + reference + ": " + d.Reason + ")" : std::string());
    EXPECT_EQ(got.size(), want.size()) << file;

    EXPECT_EQ(TableCounts(editor.RVData.get()), ReadFile(DataPath(file + ".tables"))) << file;
}

INSTANTIATE_TEST_SUITE_P(WrittenByOtherPrograms, E2ELong, ::testing::ValuesIn(kLongDocuments),
                         [](const auto& Info) { return ParamTestName(Info.param.File); });

}  // namespace
