// Line breaking over random documents: short items of words, spaces, soft hyphens, surrogate
// pairs, combining sequences, punctuation and pictures, in every wrap mode, with and without
// trimming and a line length limit, at widths from 0 up. Whatever the layout, no character
// other than a space is lost or placed twice, no draw item starts or ends inside a surrogate
// pair or before a combining mark, and every item's DrawItemNo is its first draw item. (Only
// a draw item that held nothing but the space at a wrap may become empty.)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LineBreakTestUtil.h"

namespace {

class RandomLayouts : public lbtest::LineBreakTest {};

bool IsHigh(Char C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLow(Char C) { return C >= 0xDC00 && C <= 0xDFFF; }

}  // namespace

TEST_F(RandomLayouts, EveryCharacterIsPlacedOnceAndNoClusterIsSplit) {
    const std::u16string pieces[] = {u"a", u"bb", u"wordy", u" ", u"  ", u"\u00AD", u"\U0001F600", u"e\u0301",
        u"-", u"(", u"x1", u"."};
    const TRVCoord widths[] = {0, 5, 10, 15, 25, 40, 70, 200};
    const TRVLineWrapMode modes[] = {rvWrapAnywhere, rvWrapSimple, rvWrapNormal};
    std::mt19937 rng(20261213);
    auto pick = [&](int N) { return static_cast<int>(rng() % static_cast<unsigned>(N)); };
    for (int iteration = 0; iteration < 400; ++iteration) {
        Doc->Clear();
        const int count = 1 + pick(6);
        for (int i = 0; i < count; ++i) {
            const auto start = i == 0 ? rvtest::TRVTestStart::Para : static_cast<rvtest::TRVTestStart>(pick(3));
            if (i > 0 && pick(5) == 0) {
                lbtest::TBoxItem* box = AddBox(static_cast<float>(5 + pick(30)), 20, pick(2) == 0);
                box->SetSameAsPrev(start == rvtest::TRVTestStart::Same);
                if (start == rvtest::TRVTestStart::Line) box->SetBR(true);
                continue;
            }
            std::u16string text;
            const int n = pick(8);
            for (int k = 0; k < n; ++k) text += pieces[pick(static_cast<int>(std::size(pieces)))];
            Doc->AddText(text, 0, start);
        }
        SetTrim(pick(2) == 0);
        Sheet()->SetLineWrapMode(modes[pick(3)]);
        lbtest::TRVTestFormatOptions o;
        o.MaxLength = pick(3) == 0 ? 1 + pick(8) : 0;
        const TRVCoord width = widths[pick(static_cast<int>(std::size(widths)))];
        const std::string dump = Format(width, o);
        SCOPED_TRACE("iteration " + std::to_string(iteration) + "\n" + dump);

        ASSERT_GT(Doc->DrawItems->Count(), 0);
        EXPECT_TRUE(Doc->DrawItems->Get(0)->FromNewLine);
        Integer d = 0;
        for (Integer item = 0; item < Doc->ItemCount(); ++item) {
            ASSERT_LT(d, Doc->DrawItems->Count());
            ASSERT_EQ(Doc->DrawItems->Get(d)->ItemNo, item);
            EXPECT_EQ(Doc->GetItem(item)->DrawItemNo, d);
            if (Doc->GetItem(item)->StyleNo < 0) {
                ++d;
                continue;
            }
            const std::u16string& t = Doc->GetItemTextW(item);
            const Integer len = static_cast<Integer>(t.size());
            if (len == 0) {
                EXPECT_EQ(Doc->DrawItems->Get(d)->Offs, 1);
                EXPECT_EQ(Doc->DrawItems->Get(d)->TextLength, 0);
                ++d;
                continue;
            }
            Integer next = 0;  // 0-based: the first character not yet placed
            while (d < Doc->DrawItems->Count() && Doc->DrawItems->Get(d)->ItemNo == item) {
                TRVDrawLineInfo* dli = Doc->DrawItems->Get(d);
                const Integer first = dli->Offs - 1, end = first + dli->TextLength;
                ASSERT_GE(first, next);
                ASSERT_LE(end, len);
                // A piece that was only the space at a wrap is left empty when its line is
                // trimmed.
                if (dli->TextLength == 0) EXPECT_EQ(t[first], u' ');
                for (Integer k = next; k < first; ++k) EXPECT_EQ(t[k], u' ') << "lost character " << k;
                EXPECT_FALSE(IsLow(t[first]) && first > 0 && IsHigh(t[first - 1])) << "starts inside a pair";
                EXPECT_FALSE(end < len && IsLow(t[end]) && IsHigh(t[end - 1])) << "ends inside a pair";
                EXPECT_NE(t[first], u'\u0301') << "starts before a combining mark";
                next = end;
                ++d;
            }
            for (Integer k = next; k < len; ++k) EXPECT_EQ(t[k], u' ') << "lost character " << k;
        }
        EXPECT_EQ(d, Doc->DrawItems->Count());
        if (HasFailure()) break;
    }
}
