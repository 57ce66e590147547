// The images already written during one HTML or Markdown save, so that an image used several
// times (an image-list image, a shared picture) is written to one file and referred to by the
// same location.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"

namespace fmx { class TCustomImageList; }
class TCustomRVData;

// Image Index of List drawn W x H over Back (0: transparent) as a picture for export; null for
// an image the list does not have or an impossible size. Bullets, list markers and the shared
// image files all write image-list images through it.
std::unique_ptr<TRVRasterGraphicFM> RVRenderImageListImage(fmx::TCustomImageList* List, Integer Index, Integer W,
    Integer H, TRVColor Back);

class TRVSharedImageSaveInfo : public rtl::TObject {
public:
    String ClassName() const override { return u"TRVSharedImageSaveInfo"; }
    String FileName;
    TRVGraphicFM* Graphic = nullptr;              // not owned
    fmx::TCustomImageList* ImageList = nullptr;   // not owned
    Integer ImageIndex = -1;
    TRVColor BackColor = 0;
    // What the output refers to: a relative file name with forward slashes, or inline data.
    String Location;
};

// Owns its entries.
class TRVSharedImageSaveInfoList : public TRVList {
public:
    String ClassName() const override { return u"TRVSharedImageSaveInfoList"; }
    TRVSharedImageSaveInfo* Items(Integer Index) const { return static_cast<TRVSharedImageSaveInfo*>(Get(Index)); }
    void Clear() override;
    // The location of the image: an entry with the same image list, index and graphic answers
    // its location when the background colours are equal or the picture keeps its transparency
    // in the output (a transparent graphic, for HTML and Markdown of a kind browsers show).
    // Otherwise the image is written through ARVData's picture saving (an image-list image
    // drawn on a bitmap of ImageListWidth x ImageListHeight filled with ABackColor), its
    // location gets forward slashes and is recorded.
    String SaveSharedImage(fmx::TCustomImageList* AImageList, Integer AImageIndex, TRVGraphicFM* AGraphic,
        TRVColor ABackColor, TCustomRVData* ARVData, Integer AItemNo, const String& APath,
        const String& AImgSavePrefix, Integer& AImgSaveNo, bool AOverrideFiles, bool AInlineImages,
        TRVSaveFormat AFileFormat, Integer ImageListWidth, Integer ImageListHeight);

private:
    // (image list, index, graphic) to the entries with that identity, so look-ups do not scan.
    std::map<std::tuple<const void*, Integer, const void*>, std::vector<Integer>> FIndex;
};
