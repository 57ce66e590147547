// Expands arbitrary patterns with rtl::Format over a fixed set of arguments: the result is a
// string or EConvertError, never a read past the arguments or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String pattern = rtl::S(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        String out = rtl::Format(pattern, {42, -7, 2.5, u"text", u'c', 3});
        // Each conversion yields at most a bounded piece.
        if (out.size() > pattern.size() * 200200 + 16) __builtin_trap();
    } catch (const rtl::EConvertError&) {
    }
    return 0;
}
