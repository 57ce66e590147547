// The least image list the engine needs: numbered bitmaps of one nominal size with a tag. Bullets,
// hotspots and list markers show images of a list that the application owns; documents store only
// the list's Tag and the image's index.
#pragma once

#include <memory>
#include <vector>

#include "fmx/Bitmap.h"
#include "fmx/Types.h"
#include "rtl/Classes.h"

namespace fmx {

class TCanvas;

class TCustomImageList : public rtl::TPersistent {
public:
    TCustomImageList() = default;
    TCustomImageList(Integer AWidth, Integer AHeight) : FWidth(AWidth), FHeight(AHeight) {}
    String ClassName() const override { return u"TCustomImageList"; }

    // The application's number of the list (what documents store).
    Integer Tag = 0;
    // The nominal size of the images in pixels.
    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    void SetSize(Integer AWidth, Integer AHeight) { FWidth = AWidth; FHeight = AHeight; }

    Integer Count() const { return static_cast<Integer>(FImages.size()); }
    // Appends a copy of Bitmap; answers its index.
    Integer Add(const TBitmap& Bitmap);
    void Clear() { FImages.clear(); }
    // The image Index, or null outside 0 .. Count - 1.
    const TBitmap* Bitmap(Integer Index) const;

    // The largest size within Width x Height that keeps the proportions of image Index; false
    // (sizes unchanged) for an index outside the list or a box without area.
    bool BestSize(Integer Index, Integer& AWidth, Integer& AHeight) const;
    // Draws image Index in its best size centred in Rect; nothing for an index outside the list.
    void Draw(TCanvas* Canvas, const TRectF& Rect, Integer Index, float Opacity) const;
    // A new bitmap of AWidth x AHeight holding image Index stretched over it (transparent where
    // the image has no pixels); null for an index outside the list or an empty size.
    std::unique_ptr<TBitmap> Render(Integer Index, Integer AWidth, Integer AHeight) const;

private:
    Integer FWidth = 16;
    Integer FHeight = 16;
    std::vector<std::unique_ptr<TBitmap>> FImages;
};

}  // namespace fmx
