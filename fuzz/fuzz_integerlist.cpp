// Feeds arbitrary bytes to TRVIntegerList::LoadFromStream: it must either load the values or
// raise the stream's read error, never crash or allocate for a count the bytes cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/fmxRVClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::TBytesStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    TRVIntegerList list;
    try {
        list.LoadFromStream(&stream);
        // What was loaded saves back to the same bytes.
        TRVMemoryStream out;
        list.SaveToStream(&out);
        if (out.Size() != stream.Position()) __builtin_trap();
        if (out.Size() > 0 && std::memcmp(out.Memory(), data, static_cast<size_t>(out.Size())) != 0) __builtin_trap();
    } catch (const rtl::EReadError&) {
    }
    return 0;
}
