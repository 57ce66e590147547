#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "rtl/CharSearch.h"

using rtl::FindChar16;

// The search in blocks of eight units finds what a search unit by unit finds: the wanted unit at
// every position of texts of 0 to 20 units, from every start, among units that share one of its
// bytes (so that only a whole-unit comparison tells them apart).
TEST(CharSearch, FindChar16AtEveryPosition) {
    for (const char16_t wanted : {char16_t(u'\t'), char16_t(0xFFFD), char16_t(0x0900)}) {
        const char16_t others[] = {char16_t(wanted ^ 0x0100), char16_t(wanted ^ 0x0001), u'a', char16_t(0)};
        for (size_t len = 0; len <= 20; ++len) {
            std::u16string text;
            for (size_t k = 0; k < len; ++k) text += others[k % std::size(others)];
            for (size_t pos = 0; pos <= len; ++pos) {
                std::u16string s = text;
                if (pos < len) s[pos] = wanted;
                // Once more after it, so that a search from past the first one finds the second.
                if (pos + 3 < len) s[pos + 3] = wanted;
                for (size_t from = 0; from <= len + 1; ++from)
                    EXPECT_EQ(FindChar16(s, wanted, from), s.find(wanted, from))
                        << "unit " << int(wanted) << " at " << pos << " of " << len << " from " << from;
            }
        }
    }
}
