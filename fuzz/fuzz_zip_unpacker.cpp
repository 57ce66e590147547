// Fuzz target: TRVZipUnpacker over arbitrary bytes: open, list, look every name up, extract every
// entry; each extracted entry is packed again and must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fmxRVZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::TBytesStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    TRVZipUnpacker zip;
    // Smaller caps keep each run short; the logic is the same at any cap.
    zip.Limits.MaxEntrySize = Int64(4) << 20;
    zip.Limits.MaxTotalSize = Int64(16) << 20;
    zip.Limits.RatioFreeSize = Int64(64) << 10;
    if (!zip.OpenZipStream(&in)) {
        if (zip.FileCount() != 0) __builtin_trap();
        return 0;
    }
    rtl::TBytesStream again;
    TRVZipPacker packer;
    packer.CreateZipInStream(&again);
    std::vector<std::string> contents;
    for (Integer i = 0; i < zip.FileCount(); ++i) {
        TRVAnsiString name = zip.GetFileNames(i);
        Integer found = zip.IndexOfFile(name);
        if (found < 0 || found > i) __builtin_trap();  // the first entry of that name
        auto s = zip.ExtractFileByIndex(i);
        if (!s) continue;
        if (zip.TotalExtracted() > zip.Limits.MaxTotalSize || s->Size() > zip.Limits.MaxEntrySize) __builtin_trap();
        std::string bytes(static_cast<const char*>(s->Memory()), size_t(s->Size()));
        if (contents.size() < 16 && packer.Add("e" + std::to_string(contents.size()), bytes.data(), Cardinal(bytes.size())))
            contents.push_back(bytes);
    }
    (void)zip.ExtractFileByIndex(-1);
    (void)zip.ExtractFileByIndex(zip.FileCount());
    if (!packer.Close()) __builtin_trap();
    again.SetPosition(0);
    TRVZipUnpacker back;
    if (!back.OpenZipStream(&again) || back.FileCount() != Integer(contents.size())) __builtin_trap();
    for (size_t i = 0; i < contents.size(); ++i) {
        auto s = back.ExtractFile("E" + std::to_string(i));
        if (!s || std::string(static_cast<const char*>(s->Memory()), size_t(s->Size())) != contents[i]) __builtin_trap();
    }
    return 0;
}
