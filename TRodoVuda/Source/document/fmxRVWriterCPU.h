// Which vector instructions the writers' text loops may use beyond the compiler's baseline,
// found once at run time. The loops that use them are compiled for them alone (a target
// attribute) and chosen by these answers; the baseline loops remain for other processors.
#pragma once

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define RV_WRITER_SSSE3 1
#include <tmmintrin.h>

// Whether the processor has SSSE3 (byte shuffles).
inline bool RVWriterHasSSSE3() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
#endif
