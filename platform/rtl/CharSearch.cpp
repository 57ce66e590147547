#include "rtl/CharSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rtl {

size_t FindChar16(std::u16string_view S, char16_t C, size_t From) {
    const char16_t* p = S.data();
    const size_t n = S.size();
    size_t i = From;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(C));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
        // Two mask bits for each unit.
        if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(hits)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (p[i] == C) return i;
    return std::u16string_view::npos;
}

}  // namespace rtl
