// Fuzz target: the main window's text-file reading over arbitrary bytes: the encoding detected,
// the text decoded, and written back in the same encoding. Text that came in a Unicode encoding
// goes out as exactly the same bytes, unless it holds a lone surrogate (read and written as
// U+FFFD). The text test and the line-break conversion run too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TextFileFunc.h"
#include "rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TTextEncoding e = DetectTextEncoding(bytes);
    const String text = DecodeText(bytes, e);
    TTextEncoding used = e;
    const std::string again = EncodeText(text, e, &used);
    if (used != e && e != teWindows1252) __builtin_trap();
    bool lossless = false;
    switch (e) {
        case teUTF16LE:
        case teUTF16BE:
            // With its mark and an even size (a zero byte alone makes LE text without a mark).
            lossless = size % 2 == 0 && size >= 2 &&
                       ((e == teUTF16LE && data[0] == 0xFF && data[1] == 0xFE) ||
                        (e == teUTF16BE && data[0] == 0xFE && data[1] == 0xFF));
            // A unit whose surrogate partner is missing reads as U+FFFD and is written so.
            for (size_t i = 2; lossless && i + 1 < size; i += 2) {
                const auto unit = [&](size_t k) {
                    return e == teUTF16LE ? unsigned(data[k] | (data[k + 1] << 8)) : unsigned((data[k] << 8) | data[k + 1]);
                };
                const unsigned u = unit(i);
                if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF)
                    i += 2;
                else if (u >= 0xD800 && u <= 0xDFFF)
                    lossless = false;
            }
            break;
        case teUTF8:
        case teANSI: {
            String strict;
            const size_t skip = e == teUTF8 ? 3 : 0;
            lossless = rtl::TryUTF8Decode(std::string_view(bytes).substr(skip), strict);
            break;
        }
        default: break;
    }
    if (lossless && again != bytes) __builtin_trap();
    // The text test and the line-break conversion: any bytes; the breaks counted the same way
    // whatever they are written as.
    (void)IsTextContent(bytes);
    const String lf = ConvertLineBreaks(text, tlbLF);
    if (ConvertLineBreaks(lf, tlbCRLF) != ConvertLineBreaks(text, tlbCRLF)) __builtin_trap();
    (void)DetectLineBreak(text);
    return 0;
}
