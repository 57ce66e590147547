// Framework bitmaps and the bitmap codec manager over Qt: a TBitmap holds premultiplied ARGB32
// pixels (a QImage behind its private part; fmx/GraphicsQt.h reaches it from the platform's
// .cpp files); codecs are Qt's image readers and writers (with the image-format plugins), chosen
// by file extension when saving and by content when loading.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "fmx/Types.h"
#include "rtl/Classes.h"
#include "rtl/Failures.h"

namespace fmx {

class TCanvas;
using rtl::TNotifyEvent;

// The largest width or height of a bitmap that is created, decoded or rasterised (the largest
// that every encoder here takes: WebP stops at 16383).
inline constexpr Integer MaxBitmapSize = 16383;
// The most memory one decoded picture may take, in megabytes (Qt's own default), and the area in
// pixels that this allows at 4 bytes a pixel. Pictures whose header announces more are refused
// before decoding; the image reader is held to the same limit for sizes that headers hide.
inline constexpr int ImageReaderAllocationLimitMB = 256;
inline constexpr Int64 MaxBitmapArea = Int64(ImageReaderAllocationLimitMB) * 1024 * 1024 / 4;

using rtl::Exception;
// Failures of a picture's data (bytes that do not decode, a size no bitmap can have, pixels no
// codec takes): marked as input failures, so the engine's guards answer false for them as for a
// malformed file instead of reporting a programming error.
#define FMX_DECLARE_BITMAP_ERROR(Name)                               \
    class Name : public Exception, public rtl::TInputCheckError {   \
    public:                                                          \
        using Exception::Exception;                                  \
    };
FMX_DECLARE_BITMAP_ERROR(EBitmapLoadingFailed)
FMX_DECLARE_BITMAP_ERROR(EBitmapSavingFailed)
FMX_DECLARE_BITMAP_ERROR(EBitmapSizeTooBig)
#undef FMX_DECLARE_BITMAP_ERROR

namespace msg {
inline constexpr std::string_view BitmapLoadingFailed = "Loading bitmap failed.";
inline constexpr std::string_view BitmapSavingFailed = "Saving bitmap failed.";
inline constexpr std::string_view BitmapSizeTooBig = "Bitmap size too big.";
}  // namespace msg

// A raster image. Changes of size or pixels made through its operations fire OnChange.
// Like everything of the engine, a bitmap belongs to the UI thread. Monitor() is the one
// exception: saving holds it for the whole encoding, so a bitmap may be saved while code on
// another thread that takes the same lock reads or draws into it (see docs/ARCHITECTURE.md).
class TBitmap : public rtl::TPersistent {
public:
    TBitmap();
    TBitmap(Integer AWidth, Integer AHeight);
    ~TBitmap() override;
    String ClassName() const override { return u"TBitmap"; }

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Resizes to AWidth x AHeight, cleared to transparent; the bitmap has pixels only when both
    // are above 0. Raises EBitmapSizeTooBig above MaxBitmapSize.
    void SetSize(Integer AWidth, Integer AHeight);
    void SetWidth(Integer Value) { SetSize(Value, FHeight); }
    void SetHeight(Integer Value) { SetSize(FWidth, Value); }
    bool IsEmpty() const { return FWidth <= 0 || FHeight <= 0; }
    void Clear(TAlphaColor AColor);
    // A copy of another TBitmap; null makes this bitmap empty.
    void Assign(const rtl::TPersistent* Source) override;
    // Decodes the bytes from the position to the end of Stream with the first codec that
    // recognises them. Raises EBitmapLoadingFailed (the bitmap is unchanged) when none can.
    void LoadFromStream(rtl::TStream* Stream);
    void LoadFromFile(const String& FileName);
    // Encodes with the codec of the file extension Ext (".png", ".jpg"...); Quality 1..100 for
    // codecs that take one, 0 for the codec's default. Raises EBitmapSavingFailed.
    void SaveToStream(rtl::TStream* Stream, const String& Ext, Integer Quality = 0) const;
    // True when both bitmaps have the same size and the same pixels.
    bool EqualsPixels(const TBitmap& Other) const;
    Integer BytesPerLine() const;
    // An identifier of the pixel data (0 when empty).
    int64_t Handle() const;
    TAlphaColor Pixel(Integer X, Integer Y) const;
    // Copies the SourceRect part of Source to (DestX, DestY): its pixels replace these (no
    // blending), clipped to both bitmaps; Source may be this bitmap. Fires OnChange.
    void CopyRect(const TBitmap& Source, const TRect& SourceRect, Integer DestX, Integer DestY);

    // The canvas that draws into the bitmap (made on first use; drawing needs a scene, which
    // does not begin while the bitmap is empty). The size must not change during a scene.
    TCanvas* Canvas();
    std::recursive_mutex& Monitor() const { return FMonitor; }
    void Changed();

    TNotifyEvent OnChange;

private:
    friend struct TBitmapAccess;
    Integer FWidth = 0;
    Integer FHeight = 0;
    struct TImpl;  // the pixels
    std::unique_ptr<TImpl> FImpl;
    std::unique_ptr<TCanvas> FCanvas;
    mutable std::recursive_mutex FMonitor;
};

// The codecs the platform has, by file extension (with its dot, any case).
class TBitmapCodecManager {
public:
    // True when a picture can be encoded in the format of Ext. ".svg" counts: SVG pictures
    // save their own source text.
    static bool CodecExists(const String& Ext);
    // True when a raster codec can decode files with the extension Ext.
    static bool IsDecodable(const String& Ext);
    // The picture filter of an open-file dialog: "All pictures (*.a;*.b)|*.a;*.b|A (*.a)|*.a|...".
    static String GetFilterString();
    // Decoding (TBitmap::LoadFromStream) refuses pictures larger than MaxBitmapSize on a side or
    // MaxBitmapArea in all. The size is checked before decoding, from the reader and, for GIF,
    // from the logical screen that the decoder paints into, so an oversized picture costs no
    // decoding.
};

}  // namespace fmx
