// A word of many items (its letters in alternating formats, as Markdown emphasis runs make it):
// the run of letters that no break opportunity separates is walked only as far as each line
// needs, not to its end from every item of it (which cost the square of the word's length).
// Every character is 10 wide (the fixture's metrics); margins are 0.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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
    // The items of one paragraph, their formats alternating.
    void AddItems(const std::vector<std::u16string>& Items) {
        const Integer other = Doc->AddTextStyle({});
        for (std::size_t i = 0; i < Items.size(); ++i) {
            if (i == 0)
                Doc->AddText(Items[i]);
            else
                Same(Items[i], i % 2 ? other : 0);
        }
    }
    // The characters each line holds.
    std::vector<Integer> LineLengths() {
        std::vector<Integer> r;
        for (Integer i = 0; i < Doc->DrawItems->Count(); ++i) {
            TRVDrawLineInfo* dli = Doc->DrawItems->Get(i);
            if (dli->FromNewLine || r.empty()) r.push_back(0);
            r.back() += dli->TextLength;
        }
        return r;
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

TEST_F(LongRun, RunsOverSeveralItemsBreakAsOneWord) {
    struct Case {
        const char* Name;
        std::vector<std::u16string> Items;
        const char* Dump;
    };
    const Case cases[] = {
        {"shorter than the line", {u"x ", u"ab", u"c", u"d"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "   [1] item 1 1+2 (20,0 20x16)\n"
            "   [2] item 2 1+1 (40,0 10x16)\n"
            "   [3] item 3 1+1 (50,0 10x16)\n"},
        {"exactly the rest of the line", {u"xx ", u"ab", u"c", u"d"},
            "L0 [0] item 0 1+3 (0,0 30x16) para\n"
            "   [1] item 1 1+2 (30,0 20x16)\n"
            "   [2] item 2 1+1 (50,0 10x16)\n"
            "   [3] item 3 1+1 (60,0 10x16)\n"},
        {"one character more: the run wraps whole", {u"xx ", u"ab", u"c", u"de"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 1+2 (0,16 20x16)\n"
            "   [2] item 2 1+1 (20,16 10x16)\n"
            "   [3] item 3 1+2 (30,16 20x16)\n"},
        {"longer than a line: cut by characters", {u"xx ", u"ab", u"c", u"de", u"f", u"gh", u"i", u"jk"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 1+2 (0,16 20x16)\n"
            "   [2] item 2 1+1 (20,16 10x16)\n"
            "   [3] item 3 1+2 (30,16 20x16)\n"
            "   [4] item 4 1+1 (50,16 10x16)\n"
            "   [5] item 5 1+1 (60,16 10x16)\n"
            "L2 [6] item 5 2+1 (0,32 10x16)\n"
            "   [7] item 6 1+1 (10,32 10x16)\n"
            "   [8] item 7 1+2 (20,32 20x16)\n"},
        {"one-letter items longer than a line fill it",
            {u"xx ", u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 1+1 (0,16 10x16)\n"
            "   [2] item 2 1+1 (10,16 10x16)\n"
            "   [3] item 3 1+1 (20,16 10x16)\n"
            "   [4] item 4 1+1 (30,16 10x16)\n"
            "   [5] item 5 1+1 (40,16 10x16)\n"
            "   [6] item 6 1+1 (50,16 10x16)\n"
            "   [7] item 7 1+1 (60,16 10x16)\n"
            "L2 [8] item 8 1+1 (0,32 10x16)\n"
            "   [9] item 9 1+1 (10,32 10x16)\n"
            "   [10] item 10 1+1 (20,32 10x16)\n"},
        {"one-letter items from the line's start", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i"},
            "L0 [0] item 0 1+1 (0,0 10x16) para\n"
            "   [1] item 1 1+1 (10,0 10x16)\n"
            "   [2] item 2 1+1 (20,0 10x16)\n"
            "   [3] item 3 1+1 (30,0 10x16)\n"
            "   [4] item 4 1+1 (40,0 10x16)\n"
            "   [5] item 5 1+1 (50,0 10x16)\n"
            "   [6] item 6 1+1 (60,0 10x16)\n"
            "L1 [7] item 7 1+1 (0,16 10x16)\n"
            "   [8] item 8 1+1 (10,16 10x16)\n"},
        {"spaces inside items end the runs", {u"xxxx ab", u"c de", u"fgh"},
            "L0 [0] item 0 1+4 (0,0 40x16) para\n"
            "L1 [1] item 0 6+2 (0,16 20x16)\n"
            "   [2] item 1 1+1 (20,16 10x16)\n"
            "L2 [3] item 1 3+2 (0,32 20x16)\n"
            "   [4] item 2 1+3 (20,32 30x16)\n"},
        {"a mark that begins an item joins the letter before it", {u"xx ab", u"\u0301cd"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 0 4+2 (0,16 20x16)\n"
            "   [2] item 1 1+3 (20,16 30x16)\n"},
        {"a cluster at the line's end stays whole", {u"xx ", u"abcde", u"f\u0301", u"gh"},
            "L0 [0] item 0 1+2 (0,0 20x16) para\n"
            "L1 [1] item 1 1+5 (0,16 50x16)\n"
            "   [2] item 2 1+2 (50,16 10x16)\n"
            "   [3] item 3 1+1 (60,16 10x16)\n"
            "L2 [4] item 3 2+1 (0,32 10x16)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc->Clear();
        AddItems(c.Items);
        EXPECT_EQ(Format(70), c.Dump);
    }
}

TEST_F(LongRun, AWordSplitIntoItemsBreaksAsTheSameWordInOneItem) {
    // Seeded words of letters (and now and then a space), split into items at random places:
    // the lines hold as many characters as the same text in one item gives them. More seeds
    // are run by hand (the loop's bound).
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::u16string text;
        const int n = 20 + int(rng() % 120);
        for (int i = 0; i < n; ++i) text += rng() % 12 == 0 && i > 0 && text.back() != u' ' ? u' ' : char16_t(u'a' + rng() % 26);
        if (text.back() == u' ') text.back() = u'z';
        const TRVCoord width = TRVCoord(30 + 10 * (rng() % 15));
        Doc->Clear();
        Doc->AddText(text);
        Format(width);
        const std::vector<Integer> whole = LineLengths();
        std::vector<std::u16string> items;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t len = std::min<std::size_t>(1 + rng() % 4, text.size() - at);
            // An item of only a space is left out: at a wrap it starts the next line, which a
            // space inside an item does not (a case of its own, not of runs).
            if (len == 1 && text[at] == u' ') len = 2;
            items.push_back(text.substr(at, len));
            at += len;
        }
        Doc->Clear();
        AddItems(items);
        Format(width);
        EXPECT_EQ(LineLengths(), whole) << std::string(text.begin(), text.end()) << " at " << width;
    }
}

TEST_F(LongRun, EveryItemOfALongWordIsMeasuredAFewTimes) {
    // Measurements of a word of one- and two-letter items with lines of 20 and of 100 items:
    // the same few for each item however many a line holds (fitting each item with the rest
    // of the word used to measure the rest of the line again from every item).
    for (const std::u16string letters : {u"a", u"ab"}) {
        for (TRVCoord width : {200.0f, 1000.0f}) {
            SCOPED_TRACE(std::to_string(letters.size()) + " letters, width " + std::to_string(width));
            Doc->Clear();
            const Integer count = 2000;
            std::vector<std::u16string> items(std::size_t(count), letters);
            AddItems(items);
            const Integer before = GI->TextSizeBasicCalls;
            Format(width);
            const Integer calls = GI->TextSizeBasicCalls - before;
            EXPECT_LE(calls, 6 * count) << calls;
            const std::vector<Integer> lines = LineLengths();
            ASSERT_GT(lines.size(), 2u);
            for (std::size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], Integer(width / 10)) << i;
        }
    }
}
