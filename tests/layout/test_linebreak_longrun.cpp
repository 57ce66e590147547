// A word of many items (its letters in alternating formats, as Markdown emphasis runs make it):
// the run of letters that no break opportunity separates is walked only as far as each line
// needs, not to its end from every item of it (which cost the square of the word's length).
// Every character is 10 wide (the fixture's metrics); margins are 0.
#include <gtest/gtest.h>

#include "LineBreakTestUtil.h"

namespace {
class LongRun : public lbtest::LineBreakTest {
protected:
    // Count one-letter items of one word, the formats alternating.
    void AddWordOfItems(Integer Count) {
        const Integer other = Doc->AddTextStyle({});
        Doc->AddText(u"a");
        for (Integer i = 1; i < Count; ++i) Same(u"a", i % 2 ? other : 0);
    }
};
}  // namespace

TEST_F(LongRun, LayingOutAWordOfManyItemsWalksItsRunInLinearWork) {
    for (Integer count : {2000, 4000}) {
        SCOPED_TRACE(count);
        Doc->Clear();
        AddWordOfItems(count);
        const Int64 before = TCustomRVFormattedData::UnbreakableRunSteps();
        Format(200);
        const Int64 steps = TCustomRVFormattedData::UnbreakableRunSteps() - before;
        // A few lines' worth of items for every item, however long the word.
        EXPECT_LE(steps, 256 * Int64(count));
        EXPECT_EQ(Doc->DrawItems->Count(), count);  // every letter laid out
    }
}
