/*
 * Keeps copies of bitmaps by number and draws them scaled. BestSize, Draw and Render all look the
 * image up through Bitmap, whose null result stands for a bad index. Draw fits the image into its
 * rectangle with BestSize, keeping the proportions, while Render stretches it over the whole size
 * asked for.
 */
#include "fmx/ImageList.h"

#include <algorithm>
#include <cmath>

#include "fmx/Canvas.h"

namespace fmx {

Integer TCustomImageList::Add(const TBitmap& Bitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(&Bitmap);
    FImages.push_back(std::move(copy));
    return Count() - 1;
}

const TBitmap* TCustomImageList::Bitmap(Integer Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FImages[static_cast<size_t>(Index)].get();
}

// AWidth and AHeight go in as the box and come out as the fitted size, written only after the
// checks. A 32 x 16 image in a 100 x 40 box gets scale min(3.125, 2.5) = 2.5, so 80 x 40.
bool TCustomImageList::BestSize(Integer Index, Integer& AWidth, Integer& AHeight) const {
    const TBitmap* bmp = Bitmap(Index);
    if (!bmp || AWidth <= 0 || AHeight <= 0) return false;
    // The image's own proportions; an empty image takes the list's nominal ones.
    double w = bmp->IsEmpty() ? FWidth : bmp->Width();
    double h = bmp->IsEmpty() ? FHeight : bmp->Height();
    if (w <= 0 || h <= 0) return false;
    const double scale = std::min(AWidth / w, AHeight / h);
    // At least 1: a 1000 x 1 image in a 10 x 10 box would otherwise round to height 0.
    AWidth = std::max<Integer>(1, static_cast<Integer>(std::lround(w * scale)));
    AHeight = std::max<Integer>(1, static_cast<Integer>(std::lround(h * scale)));
    return true;
}

void TCustomImageList::Draw(TCanvas* Canvas, const TRectF& Rect, Integer Index, float Opacity) const {
    const TBitmap* bmp = Bitmap(Index);
    if (!Canvas || !bmp || bmp->IsEmpty()) return;
    Integer w = static_cast<Integer>(std::lround(Rect.Width()));
    Integer h = static_cast<Integer>(std::lround(Rect.Height()));
    if (!BestSize(Index, w, h)) return;
    const float x = Rect.Left + (Rect.Width() - w) / 2;
    const float y = Rect.Top + (Rect.Height() - h) / 2;
    Canvas->DrawBitmap(*bmp, TRectF{0, 0, float(bmp->Width()), float(bmp->Height())},
        TRectF{x, y, x + w, y + h}, Opacity, false);
}

std::unique_ptr<TBitmap> TCustomImageList::Render(Integer Index, Integer AWidth, Integer AHeight) const {
    const TBitmap* bmp = Bitmap(Index);
    if (!bmp || AWidth <= 0 || AHeight <= 0 || AWidth > MaxBitmapSize || AHeight > MaxBitmapSize) return nullptr;
    auto result = std::make_unique<TBitmap>(AWidth, AHeight);
    // An empty image gives a blank bitmap of the requested size, not null.
    if (bmp->IsEmpty()) return result;
    TCanvas* c = result->Canvas();
    if (c && c->BeginScene()) {
        c->DrawBitmap(*bmp, TRectF{0, 0, float(bmp->Width()), float(bmp->Height())},
            TRectF{0, 0, float(AWidth), float(AHeight)}, 1.0f, false);
        c->EndScene();
    }
    return result;
}

}  // namespace fmx
