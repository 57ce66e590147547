// Feeds arbitrary bytes to the viewer control's detecting load (LoadFromStreamEx): the first
// byte chooses the Unicode mode and the allowed formats, the rest is the stream. No input may
// crash or hang; a failed load must leave the document empty; a loaded document must save as RVF
// and read back with the same number of items.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzQt.h"
#include "layout/fmxRodoVuda.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartEngine(argc, argv); }

namespace {

// A style sheet of its own for each input: loads and edits may add styles to it, and a sheet
// shared by all inputs would grow and make a run depend on the inputs before it.
std::unique_ptr<TRVStyle> NewStyle() {
    auto s = std::make_unique<TRVStyle>();
    while (s->TextStyles()->Count() < 2) s->TextStyles()->Add();
    while (s->ParaStyles()->Count() < 1) s->ParaStyles()->Add();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (Size < 1) return 0;
    const uint8_t flags = Data[0];
    const TRVYesNoAuto uni = static_cast<TRVYesNoAuto>((flags & 3) % 3);
    TRVLoadFormats formats;
    const TRVLoadFormat all[] = {rvlfText, rvlfHTML, rvlfRTF, rvlfRVF, rvlfDocX, rvlfMarkdown};
    // Bits 2..7 drop formats; the common case (no bit) allows them all.
    for (int i = 0; i < 6; ++i)
        if (!(flags & (4 << i))) formats.Include(all[i]);
    const TRVCodePage codePages[] = {static_cast<TRVCodePage>(-1), 0, 1252, 65001};
    const TRVCodePage codePage = codePages[(flags >> 6) & 3];

    const std::unique_ptr<TRVStyle> style = NewStyle();
    TRodoVuda v;
    v.SetStyle(style.get());
    v.AddNL(u"old", 0, 0);
    rtl::TMemoryStream stream;
    stream.WriteBuffer(Data + 1, static_cast<Int64>(Size - 1));
    stream.SetPosition(0);
    bool unicode = false;
    TRVLoadFormat loaded = rvlfOther;
    const bool ok = v.LoadFromStreamEx(&stream, uni, formats, unicode, loaded, u"", codePage);
    if (!ok && v.ItemCount() != 0) __builtin_trap();
    if (ok) {
        if (loaded == rvlfOther) __builtin_trap();
        rtl::TMemoryStream saved;
        if (!v.SaveRVFToStream(&saved, false)) __builtin_trap();
        TRodoVuda w;
        w.SetStyle(style.get());
        saved.SetPosition(0);
        if (v.ItemCount() > 0 && (!w.LoadRVFFromStream(&saved) || w.ItemCount() != v.ItemCount())) __builtin_trap();
    }
    return 0;
}
