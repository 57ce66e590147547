// Feeds arbitrary bytes to the routines that parse 8-bit text: the code-page decoders of a
// choice of code pages of every kind (the first byte picks it; new pages go at the end so that
// the seeds keep theirs), UTF-8 decoding, UTF-16 detection and the quoted string extraction.
// None may crash; the decoders always answer, and what decodes as UTF-8 encodes back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fmxRVStrFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TRVCodePage pages[] = {0,    1,    2,    437,  850,  866,  874,  932,   936,  949,
                                        950,  1200, 1201, 1250, 1251, 1252, 1253, 1254,  1255, 1256,
                                        1257, 1258, 1361, 10000, 65001, 12345, 28592, 20127,
                                        20932, 50220, 50225, 54936, 65000, 12000, 10029};
    if (size == 0) return 0;
    const TRVCodePage cp = pages[data[0] % std::size(pages)];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    String w = RVAnsiToUnicode(cp, bytes);
    if (!bytes.empty() && w.empty()) __builtin_trap();
    std::string back = RVUnicodeToAnsi(cp, w);
    if (!w.empty() && back.empty()) __builtin_trap();

    String u = RVUTF8ToUnicode(bytes);
    if (!u.empty() && RVUnicodeToUTF8(u) != bytes) __builtin_trap();

    Integer kind = RVTestStringUnicode(bytes);
    if (kind < 0 || kind > 4) __builtin_trap();
    if (bytes.size() % 2 == 0) {
        String raw = RVRawBytesToUnicode(bytes);
        const Char* p = raw.c_str();
        while (*p) p = RVSkipToNextCharW(p);
    }

    const char* p = bytes.c_str();
    const char* end = bytes.c_str() + bytes.size();
    while (p < end && *p) {
        const char* before = p;
        RVExtractQuotedStrRaw(p, '"');
        RVExtractQuotedStrA(p, '\'');
        if (p == before) ++p;
        if (p > end) __builtin_trap();
    }
    RVPosA(bytes.substr(0, 2), bytes);
    return 0;
}
