// What deleting the selection formats again (only the touched paragraphs, unless the deleted
// content set the document's minimum width) and how list numbering follows a deleted marker.
#include <algorithm>

#include "test_delete_fixture.h"

using namespace deletetest;

namespace {

bool Logged(const std::vector<std::string>& Log, const std::string& What) {
    return std::find(Log.begin(), Log.end(), What) != Log.end();
}

// The list markers in item order, "counter" each.
std::string Counters(TCustomRVData* D) {
    std::string r;
    for (Integer i = 0; i < D->ItemCount(); ++i)
        if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(D->GetItem(i))) {
            if (!r.empty()) r += ' ';
            r += std::to_string(m->Counter);
        }
    return r;
}

}  // namespace

TEST_F(DeleteTest, SmallDeletionFormatsOnlyTheParagraphsAround) {
    Load("abcd/0/0 efgh/0/1 ijkl/0/2 mnop/0/3");
    Select(1, 2, 1, 4);
    D()->Log.clear();
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "abcd/0/0 eh/0/1 ijkl/0/2 mnop/0/3");
    EXPECT_TRUE(Logged(D()->Log, "formatparas"));
    EXPECT_FALSE(Logged(D()->Log, "format"));
}

TEST_F(DeleteTest, DeletingWhatSetTheMinimumWidthFormatsEverything) {
    // A word of 60 characters (600 wide) in a paragraph that does not wrap is wider than the
    // 400-wide control: it sets the minimum width of the document, so removing it formats the
    // whole document. (In a wrapping paragraph the word is cut and never widens the document.)
    Style->ParaStyles()->GetItem(1)->SetOptions(TRVParaOptions{rvpaoNoWrap});
    Load("ab/0/0 " + std::string(60, 'w') + "/0/1 cd/0/2");
    ASSERT_GT(D()->DocumentWidth, 500);
    Select(1, 1, 1, 61);
    D()->Log.clear();
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "ab/0/0 /0/1 cd/0/2");
    EXPECT_TRUE(Logged(D()->Log, "format"));
    EXPECT_LT(D()->DocumentWidth, 500);
    EXPECT_EQ(Caret(), std::make_pair(1, 1));
}

TEST_F(DeleteTest, DeletedListParagraphRenumbersTheNextOnes) {
    // Three numbered paragraphs; the selection runs from the end of the first one's text to the
    // end of the second one's, taking the second marker along.
    Load("*0/0 a/0/-1 *0/0 b/0/-1 *0/0 c/0/-1");
    ASSERT_EQ(Counters(D()), "1 2 3");
    Select(1, 2, 3, 2);
    const std::string rvf = Rvf();
    ASSERT_TRUE(D()->DeleteSelection_(false));
    EXPECT_EQ(Dump(D()), "/-11/0 a/0/0[S] /-11/0 c/0/0[S]");
    EXPECT_EQ(Counters(D()), "1 2");
    EXPECT_EQ(Caret(), std::make_pair(1, 2));
    Undo();
    EXPECT_EQ(Rvf(), rvf);
    EXPECT_EQ(Counters(D()), "1 2 3");
    Redo();
    EXPECT_EQ(Counters(D()), "1 2");
}
