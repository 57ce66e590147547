#include "foundation/fmxRVThumbMaker.h"

#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"
#include "rtl/Threads.h"
#include "rtl/StartupCode.h"

namespace {
std::unique_ptr<TRVThumbnailMaker> GlobalThumbnailMaker;
}

void TRVThumbnailMaker::AdjustThumbnailSize(Integer& Width, Integer& Height) const {
    Integer l = std::max(Width, Height);
    if (l <= FMaxThumbnailSize) return;
    Width = static_cast<Integer>(std::nearbyint(double(Width) / l * FMaxThumbnailSize));
    Height = static_cast<Integer>(std::nearbyint(double(Height) / l * FMaxThumbnailSize));
}

std::unique_ptr<fmx::TBitmap> TRVThumbnailMaker::MakeThumbnail(TRVGraphicFM* Gr, Integer Width, Integer Height) const {
    if (!Gr || !IsAllowedFor(Gr) || Width <= 0 || Height <= 0) return nullptr;
    const Integer gw = Gr->Width(), gh = Gr->Height();
    if (Int64(gw) + gh == 0) return nullptr;
    if (gw == Width && gh == Height) return nullptr;
    // A large picture shown even larger gains nothing from a reduced copy.
    if ((gw > FMaxThumbnailSize || gh > FMaxThumbnailSize) && (Width > FMaxThumbnailSize || Height > FMaxThumbnailSize) &&
        gw < Width && gh < Height)
        return nullptr;
    AdjustThumbnailSize(Width, Height);
    auto bmp = std::make_unique<fmx::TBitmap>(Width, Height);
    fmx::TCanvas* canvas = bmp->Canvas();
    if (canvas->BeginScene()) {
        Gr->Draw(canvas, fmx::TRectF{0, 0, float(Width), float(Height)}, 1.0f, false);
        canvas->EndScene();
    }
    return bmp;
}

TRVThumbnailMaker* RVThumbnailMaker() {
    rtl::CheckMainThread("the thumbnail maker");
    return GlobalThumbnailMaker.get();
}

RTL_STARTUP_CODE void RVCreateThumbnailMaker() {
    rtl::CheckMainThread("the thumbnail maker");
    if (!GlobalThumbnailMaker) GlobalThumbnailMaker = std::make_unique<TRVThumbnailMaker>();
}

RTL_STARTUP_CODE void RVFreeThumbnailMaker() { GlobalThumbnailMaker.reset(); }
