// Documents and saving through the real editor control: the writers of an editable editor see
// its hyperlinks numbered and leave no hyperlink list behind, a read-only editor keeps its own
// list; RVF saved by one editor goes in at the caret of another; a read that fails after items
// went in beeps, answers false and is undone in one step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorControlTestUtil.h"
#include "rtl/Classes.h"

namespace {

using editortest::EditorControlTest;

class InsertDocEditorTest : public EditorControlTest {
protected:
    // The RVF of a document of Words saved by a second editor over the same style sheet.
    std::string RvfOf(const std::string& Words) {
        editortest::TTestRodoVudaEdit other;
        other.SetBounds(0, 0, 400, 300);
        other.SetStyle(Style.get());
        other.SetTempCanvas(Screen.Canvas());
        for (const std::string& w : editdatatest::SplitWords(Words)) {
            editdatatest::TTextWord t;
            EXPECT_TRUE(editdatatest::ParseTextWord(w, t)) << w;
            other.Data()->AddNL(t.Chars(), t.StyleNo, t.ParaNo);
        }
        other.Format();
        rtl::TMemoryStream s;
        EXPECT_TRUE(other.SaveRVFToStream(&s, false));
        other.SetTempCanvas(nullptr);
        const auto* c = static_cast<const char*>(s.Memory());
        return std::string(c, c + s.Size());
    }
    bool InsertRVF(const std::string& Bytes) {
        rtl::TMemoryStream s;
        s.Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
        s.SetPosition(0);
        return D()->InsertRVFFromStreamEd_(&s);
    }
    void Reset(const std::string& Words, Integer ItemNo, Integer Offs) {
        D()->Clear();
        D()->UndoList->Clear();
        BuildAndFormat(Words);
        Caret(ItemNo, Offs);
    }
};

TEST_F(InsertDocEditorTest, SavingNumbersTheHyperlinksOfAnEditableEditorOnly) {
    Style->TextStyles()->Items(1)->SetJump(true);
    BuildAndFormat("a/0/0 link/1/-1 b/0/-1 other/1/0");
    std::vector<Integer> ids;
    E->OnWriteHyperlink() = [&](Integer id, TCustomRVData*, Integer, TRVSaveFormat, TRVUnicodeString& Target,
                                TRVUnicodeString&) {
        ids.push_back(id);
        Target = u"http://example.com/";
    };
    rtl::TMemoryStream rtf;
    EXPECT_TRUE(E->SaveRTFToStream(&rtf, false));
    EXPECT_EQ(ids, (std::vector<Integer>{0, 1}));
    EXPECT_FALSE(E->Flags.Contains(rvflUseJumps));
    const std::string text(static_cast<const char*>(rtf.Memory()), static_cast<size_t>(rtf.Size()));
    EXPECT_NE(text.find("HYPERLINK"), std::string::npos);

    // A read-only editor has its hyperlinks active already and keeps them after saving.
    E->SetReadOnly(true);
    ASSERT_TRUE(E->Flags.Contains(rvflUseJumps));
    ids.clear();
    rtl::TMemoryStream rtf2;
    EXPECT_TRUE(E->SaveRTFToStream(&rtf2, false));
    EXPECT_EQ(ids, (std::vector<Integer>{0, 1}));
    EXPECT_TRUE(E->Flags.Contains(rvflUseJumps));
}

TEST_F(InsertDocEditorTest, RVFOfOneEditorGoesInAtTheCaretOfAnother) {
    const std::string rvf = RvfOf("one/0/0 two/1/-1 three/0/0");
    Reset("abcdef/0/0", 0, 4);
    EXPECT_TRUE(InsertRVF(rvf));
    EXPECT_EQ(Dump(), "abcone/0/0 two/1/0[S] threedef/0/0");
    EXPECT_EQ(D()->GetCurItemNo(), 2);
    EXPECT_EQ(D()->GetOffsetInCurItem(), 6);
    EXPECT_EQ(Beeps, 0);
}

TEST_F(InsertDocEditorTest, AReadThatFailsAfterItemsWentInBeepsAndIsUndoneInOneStep) {
    const std::string valid = RvfOf("one/0/0 two/1/-1 three/0/0 four/0/0");
    int partly = 0;
    for (size_t n = 1; n < valid.size(); ++n) {
        Reset("abcdef/0/0", 0, 4);
        Beeps = 0;
        if (InsertRVF(valid.substr(0, n)) || Dump() == "abcdef/0/0") continue;
        SCOPED_TRACE(n);
        ++partly;
        EXPECT_EQ(Beeps, 1);
        Format();
        D()->UndoList->Undo(D());
        EXPECT_EQ(Dump(), "abcdef/0/0");
    }
    EXPECT_GT(partly, 0);
}

}  // namespace
