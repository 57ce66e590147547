// Prefix tests on keywords in text (field codes, style-sheet at-rules): ASCII letters are
// compared without regard to case, every other character exactly.
#pragma once

#include <string_view>

#include "foundation/fmxRVTypes.h"

// S begins with Prefix, ASCII letters of either in either case.
inline bool RVStartsWithText(std::u16string_view S, std::u16string_view Prefix) {
    if (S.size() < Prefix.size()) return false;
    const auto lower = [](Char c) { return c >= u'A' && c <= u'Z' ? Char(c + 32) : c; };
    for (size_t i = 0; i < Prefix.size(); ++i)
        if (lower(S[i]) != lower(Prefix[i])) return false;
    return true;
}
