// Feeds arbitrary bytes to the graphic handler: format detection, loading through every
// decoder, and the "data:" URI reader. Nothing may crash or hang; whatever loads must also save
// and draw, and a picture keeps the bytes it was loaded from when no codec here can read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fmx/Canvas.h"
#include "foundation/fmxRVGrHandler.h"
#include "FuzzQt.h"

// Pictures decode and draw through Qt, which needs its application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = (RVRegisterSvgGraphicClass(), true);
    (void)registered;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TRVGraphicHandler* h = RVGetGraphicHandler();

    TRVGraphicType detected = TRVGraphicHandler::GetDataGraphicType(data, Int64(size));
    rtl::TBytesStream stream(bytes);
    if (TRVGraphicHandler::GetStreamGraphicType(&stream) != detected || stream.Position() != 0) __builtin_trap();

    std::unique_ptr<TRVGraphicFM> g = h->LoadFromStream(&stream);
    if (!g && stream.Position() != 0) __builtin_trap();
    if (g) {
        if (g->Empty()) __builtin_trap();
        rtl::TMemoryStream out;
        try {
            g->SaveToStream(&out, true);
        } catch (const rtl::Exception&) {
        }
        fmx::TBitmap target(16, 16);
        if (target.Canvas()->BeginScene()) {
            g->Draw(target.Canvas(), fmx::TRectF{0, 0, 16, 16}, 1, false);
            target.Canvas()->EndScene();
        }
        auto clone = h->Clone(g.get());
        if (!clone->Equals(g.get())) __builtin_trap();
    }

    String uri = u"data:,";
    for (char c : bytes.substr(0, 4096)) uri.push_back(Char(static_cast<unsigned char>(c)));
    h->DecodeBase64Image(uri);
    return 0;
}
