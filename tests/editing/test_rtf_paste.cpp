// RTF pasted into the editor through the real import builder: the text arrives at the caret in
// the file's formatting, and one undo takes the whole paste back.
#include <gtest/gtest.h>

#include "import_word/fmxRVRTFReadProps.h"
#include "support/RVTestWordImport.h"
#include "test_editor_paste_fixture.h"

namespace {

using namespace pastetest;

class RTFPaste : public PasteTest {
protected:
    void SetUp() override {
        PasteTest::SetUp();
        Build(E, "abcd/0/0");
        Caret(0, 3);
    }
    // The editor makes the import builder as its RTF settings, as in a started engine.
    rvtest::TWordImportInstalled WordImport;
    bool Paste(const std::string& Rtf) {
        fmx::TClipboardContent c;
        c.Set(Named("Vire Text Format"), Rtf);
        PutClipboard(c);
        return E->PasteRTF();
    }
};

TEST_F(RTFPaste, ParagraphsArriveAtTheCaretAndOneUndoTakesThemBack) {
    const Integer stylesBefore = Style->TextStyles()->Count();
    ASSERT_TRUE(Paste("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 X{\\b Y}\\par Z}"));
    // "ab" + "X" joins the caret's paragraph, the bold "Y" is a run of a new style, "Z" starts
    // the next paragraph and takes the rest of the caret's paragraph.
    EXPECT_EQ(Text(E), "abX" "Y|Z" "cd") << Text(E);
    EXPECT_GT(Style->TextStyles()->Count(), stylesBefore);
    E->Undo();
    EXPECT_EQ(Text(E), "abcd");
    E->Redo();
    EXPECT_EQ(Text(E), "abXY|Zcd");
}

}  // namespace
