/*
 * Exports pictures so that repeated uses share one saved location. A request is first looked up by
 * image list, index and graphic, and an earlier entry is reused if its background suits. Otherwise
 * the picture is saved through the document data, with image-list images first rendered to a
 * bitmap, and the result is recorded for later requests.
 */
#include "document/fmxRVSaveSharedImages.h"

#include <memory>

#include "document/fmxCRVData.h"
#include "fmx/Bitmap.h"
#include "fmx/Canvas.h"
#include "fmx/ImageList.h"
#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVGrHandler.h"

std::unique_ptr<TRVRasterGraphicFM> RVRenderImageListImage(fmx::TCustomImageList* List, Integer Index, Integer W,
    Integer H, TRVColor Back) {
    // With a Count of 3, indexes 0 to 2 pass; a side equal to MaxBitmapSize is still accepted.
    if (!List || Index < 0 || Index >= List->Count() || !List->Bitmap(Index) || W <= 0 || H <= 0 ||
        W > fmx::MaxBitmapSize || H > fmx::MaxBitmapSize)
        return nullptr;
    auto bmp = std::make_unique<fmx::TBitmap>(W, H);
    bmp->Clear(Back);
    fmx::TCanvas* c = bmp->Canvas();
    if (c && c->BeginScene()) {
        List->Draw(c, fmx::TRectF{0, 0, float(W), float(H)}, Index, 1.0f);
        c->EndScene();
    }
    return TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
}

void TRVSharedImageSaveInfoList::Clear() {
    // The index holds positions in the list, so both must be emptied together, or a later look-up
    // would ask for entries that are gone.
    FIndex.clear();
    TRVList::Clear();
}

String TRVSharedImageSaveInfoList::SaveSharedImage(fmx::TCustomImageList* AImageList, Integer AImageIndex,
    TRVGraphicFM* AGraphic, TRVColor ABackColor, TCustomRVData* ARVData, Integer AItemNo, const String& APath,
    const String& AImgSavePrefix, Integer& AImgSaveNo, bool AOverrideFiles, bool AInlineImages,
    TRVSaveFormat AFileFormat, Integer ImageListWidth, Integer ImageListHeight) {
    TRVGraphicHandler* handler = RVGetGraphicHandler();
    // A transparent picture that the output shows as it is does not depend on the background.
    bool keepsTransparency = false;
    if (AGraphic && handler->IsTransparent(AGraphic))
        keepsTransparency =
            (AFileFormat != rvsfHTML && AFileFormat != rvsfMarkdown) || handler->IsHTMLGraphic(AGraphic);
    // Identity is by address, not content: two equal graphics held in separate objects are saved
    // separately.
    const auto key = std::make_tuple(static_cast<const void*>(AImageList), AImageIndex,
        static_cast<const void*>(AGraphic));
    auto found = FIndex.find(key);
    if (found != FIndex.end())
        for (Integer i : found->second) {
            TRVSharedImageSaveInfo* info = Items(i);
            // An image-list image used on white, then yellow, gets two entries under one key; a
            // third use on white returns the first.
            if (info->BackColor == ABackColor || keepsTransparency) return info->Location;
        }

    String location;
    if (!AGraphic && AImageList) {
        std::unique_ptr<TRVRasterGraphicFM> bmp =
            RVRenderImageListImage(AImageList, AImageIndex, ImageListWidth, ImageListHeight, ABackColor);
        // Leaves before anything is recorded, so a later request tries again.
        if (!bmp) return {};
        location = ARVData->DoSavePicture(AFileFormat, ARVData, AItemNo, AImgSavePrefix, APath, AImgSaveNo,
            AOverrideFiles, AInlineImages, ABackColor, bmp.get(), false);
    } else {
        location = ARVData->DoSavePicture(AFileFormat, ARVData, AItemNo, AImgSavePrefix, APath, AImgSaveNo,
            AOverrideFiles, AInlineImages, ABackColor, AGraphic, false);
    }
    location = RVConvertBackslashesToSlashes(location);
    auto info = std::make_unique<TRVSharedImageSaveInfo>();
    info->ImageList = AImageList;
    info->ImageIndex = AImageIndex;
    info->Location = location;
    info->BackColor = ABackColor;
    info->Graphic = AGraphic;
    // Add gives the new entry's position, which is what the index stores; release hands ownership
    // to the list.
    FIndex[key].push_back(Add(info.release()));
    return location;
}
