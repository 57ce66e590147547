#include "foundation/fmxRVBitmapUtils.h"

#include "rtl/Failures.h"

std::unique_ptr<fmx::TBitmap> RVLoadBitmapFromFile(const String& AFileName) {
    auto bmp = std::make_unique<fmx::TBitmap>();
    try {
        bmp->LoadFromFile(AFileName);
        return bmp;
    } catch (...) {
        rtl::InputFailureOnly();
        bmp.reset();
    }
    // The second attempt goes through a stream of our own: opening errors pass to the caller.
    rtl::TFileStream f(AFileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    return RVLoadBitmapFromStream(&f);
}

std::unique_ptr<fmx::TBitmap> RVLoadBitmapFromStream(rtl::TStream* Stream) {
    Int64 start = Stream->Position();
    try {
        auto bmp = std::make_unique<fmx::TBitmap>();
        bmp->LoadFromStream(Stream);
        return bmp;
    } catch (...) {
        rtl::InputFailureOnly();
        Stream->SetPosition(start);
        return nullptr;
    }
}
