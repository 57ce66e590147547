// Feeds arbitrary bytes to TStringList::LoadFromStream (UTF-8 text with line breaks) and checks
// that what was read saves and reads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::TBytesStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    rtl::TStringList list;
    list.LoadFromStream(&in);
    rtl::TBytesStream out;
    list.SaveToStream(&out);
    out.SetPosition(0);
    rtl::TStringList again;
    again.LoadFromStream(&out);
    if (again.Count() != list.Count()) __builtin_trap();
    for (Integer i = 0; i < list.Count(); ++i)
        if (again.Strings(i) != list.Strings(i)) __builtin_trap();
    return 0;
}
