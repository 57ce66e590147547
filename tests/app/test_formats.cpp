// The format of a document by its file's extension and by a stream's MIME type, and the filter
// entry of the save dialog.
#include <gtest/gtest.h>

#include "AppTestUtil.h"

using namespace apptest;

TEST(AppFormats, ByExtensionInAnyCase) {
    const struct {
        const char* Name;
        TRVSaveFormat Format;
    } cases[] = {
        {"/a/b.rvf", rvsfRVF}, {"X.RVF", rvsfRVF}, {"r.Rtf", rvsfRTF}, {"w.DOCX", rvsfDocX},
        {"p.htm", rvsfHTML}, {"p.HTM", rvsfHTML}, {"p.html", rvsfHTML}, {"Report.MD", rvsfMarkdown},
        {"a.markdown", rvsfMarkdown}, {"a.mdown", rvsfMarkdown}, {"a.mkdn", rvsfMarkdown},
        {"a.mkd", rvsfMarkdown}, {"a.mdwn", rvsfMarkdown}, {"a.MdTxt", rvsfMarkdown},
        {"notes", rvsfText}, {"notes.txt", rvsfText}, {"a.doc", rvsfText}, {"dir.md/notes", rvsfText},
        {"a.md.bak", rvsfText}, {".rvf", rvsfRVF}, {"a.", rvsfText},
        // Only ASCII letters are folded: a dotless capital I stays what it is in every locale.
        {"a.R\xC4\xB0" "F", rvsfText},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFormatByExtension(U16(c.Name)), c.Format) << c.Name;
}

TEST(AppFormats, ByMimeTypeExactly) {
    const struct {
        const char* Mime;
        TRVSaveFormat Format;
    } cases[] = {
        {"application/octet-stream", rvsfRVF}, {"application/rvf", rvsfRVF}, {"application/rtf", rvsfRTF},
        {"text/rtf", rvsfRTF}, {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", rvsfDocX},
        {"text/html", rvsfHTML}, {"application/xhtml+xml", rvsfHTML}, {"text/markdown", rvsfMarkdown},
        {"Text/HTML", rvsfText}, {"text/plain", rvsfText}, {"", rvsfText}, {"text/markdown; charset=utf-8", rvsfText},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFormatByMimeType(U16(c.Mime)), c.Format) << c.Mime;
}

TEST(AppFormats, FilterEntries) {
    EXPECT_EQ(FilterIndexOfFormat(rvsfRVF), 1);
    EXPECT_EQ(FilterIndexOfFormat(rvsfDocX), 2);
    EXPECT_EQ(FilterIndexOfFormat(rvsfRTF), 3);
    EXPECT_EQ(FilterIndexOfFormat(rvsfHTML), 4);
    EXPECT_EQ(FilterIndexOfFormat(rvsfMarkdown), 5);
    EXPECT_EQ(FilterIndexOfFormat(rvsfText), 6);
}
