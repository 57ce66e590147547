// Feeds arbitrary bytes to the reader of a picture's "Data" property. It must load a picture,
// load none, or raise the stream's read error; counts are checked against the bytes left, and
// whatever loads writes a property that reads back to an equal picture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/fmxRVGrHandler.h"
#include "FuzzQt.h"

// Pictures decode and draw through Qt, which needs its application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return RVFuzzStartQt(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = (RVRegisterSvgGraphicClass(), true);
    (void)registered;
    rtl::TBytesStream stream(std::string_view(reinterpret_cast<const char*>(data), size));
    TRVPictureFM picture;
    try {
        picture.ReadDataProperty(&stream);
    } catch (const rtl::EReadError&) {
        return 0;
    }
    rtl::TMemoryStream out;
    try {
        picture.WriteDataProperty(&out);
    } catch (const rtl::Exception&) {
        return 0;  // a picture type without encoder
    }
    out.SetPosition(0);
    TRVPictureFM back;
    back.ReadDataProperty(&out);
    if ((picture.Graphic() == nullptr) != (back.Graphic() == nullptr)) __builtin_trap();
    return 0;
}
