// Feeds arbitrary bytes to TRVFMXCoordList::LoadFromStream: it must either load the values or
// raise the stream's read error, never crash or allocate for a count the bytes cannot hold.
// What was loaded saves back to exactly the bytes it was read from.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/fmxRVStrFuncs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    rtl::TBytesStream stream(input);
    TRVFMXCoordList list;
    try {
        list.LoadFromStream(&stream);
        rtl::TBytesStream out;
        list.SaveToStream(&out);
        std::string saved = out.Bytes();
        if (static_cast<Int64>(saved.size()) != stream.Position() ||
            std::memcmp(saved.data(), data, saved.size()) != 0)
            __builtin_trap();
    } catch (const rtl::EReadError&) {
        if (list.Count() != 0) __builtin_trap();
    }
    return 0;
}
