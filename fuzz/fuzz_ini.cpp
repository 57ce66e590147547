// Fuzz target: TMemIniFile over arbitrary bytes, then every read operation and a write-back.
#include <cstddef>
#include <cstdint>

#include "rtl/IniFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::TBytesStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    rtl::TMemIniFile ini(&in);
    std::vector<String> sections, keys, values;
    ini.ReadSections(sections);
    for (const auto& s : sections) {
        ini.ReadSection(s, keys);
        ini.ReadSectionValues(s, values);
        for (const auto& k : keys) {
            (void)ini.ReadInteger(s, k, 0);
            (void)ini.ReadFloat(s, k, 0);
            (void)ini.ValueExists(s, k);
        }
        (void)ini.SectionExists(s);
    }
    // Writing back and reading again gives the same sections and keys.
    rtl::TBytesStream out;
    ini.SaveToStream(&out);
    out.SetPosition(0);
    rtl::TMemIniFile again(&out);
    std::vector<String> a, b;
    ini.GetStrings(a);
    again.GetStrings(b);
    if (a != b) __builtin_trap();
    if (!sections.empty()) {
        ini.DeleteKey(sections[0], keys.empty() ? String() : keys[0]);
        ini.EraseSection(sections.back());
    }
    return 0;
}
