// The thumbnail maker: reduced copies of large pictures, painted in their place.
#pragma once

#include <memory>

#include "foundation/fmxRVGraphicsFM.h"

class TRVThumbnailMaker : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVThumbnailMaker"; }
    bool IsAllowedFor(const TRVGraphicFM*) const { return true; }
    // Scales Width x Height down so that the longer side is at most the maximum thumbnail size.
    void AdjustThumbnailSize(Integer& Width, Integer& Height) const;
    // A bitmap of the picture drawn at (at most) Width x Height, the size at which it is shown;
    // null when no reduced copy is allowed or needed.
    std::unique_ptr<fmx::TBitmap> MakeThumbnail(TRVGraphicFM* Gr, Integer Width, Integer Height) const;

private:
    Integer FMaxThumbnailSize = 3000;
};

// The global thumbnail maker (null before engine start-up and after shutdown).
TRVThumbnailMaker* RVThumbnailMaker();
void RVCreateThumbnailMaker();
void RVFreeThumbnailMaker();
