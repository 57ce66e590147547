// Searching UTF-16 text for one unit, eight units at a time: readers and the import builder look
// for a tab in every run of text they take.
#pragma once

#include <cstddef>
#include <string_view>

namespace rtl {

// The index of the first C in S at or after From, or std::u16string_view::npos (as S.find(C, From)).
size_t FindChar16(std::u16string_view S, char16_t C, size_t From = 0);

}  // namespace rtl
