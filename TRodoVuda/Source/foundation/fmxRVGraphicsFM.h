// Pictures: the abstract TRVGraphicFM, the raster picture over a framework bitmap, the SVG
// picture, and TRVPictureFM, the owning container streamed as the "Data" property.
#pragma once

#include <memory>

#include "fmx/Bitmap.h"
#include "fmx/Svg.h"
#include "fmx/Types.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "rtl/Persistence.h"

namespace fmx {
class TCanvas;
}

// Picture formats by number.
enum TRVGraphicType : Byte {
    rvgtBitmap = 0,
    rvgtIcon = 1,
    rvgtMetafile = 2,
    rvgtJPEG = 3,
    rvgtPNG = 4,
    rvgtGIF = 5,
    rvgtTIFF = 6,
    rvgtAnyMap = 7,
    rvgtSVG = 8,
    rvgtWDP = 9,
    rvgtWebP = 10,
    rvgtOther = 11,
};
inline constexpr int RVGraphicTypeCount = 12;

using TNotifyEvent = rtl::TNotifyEvent;

class TRVGraphicFM;

// A class reference of the picture classes: the class name, its virtual constructor and its
// class reference for the run-time's class registry.
struct TRVGraphicClassInfo {
    const char16_t* Name;
    std::unique_ptr<TRVGraphicFM> (*Create)();
    rtl::TPersistentClass (*PersistentClass)();
};
using TRVGraphicClass = const TRVGraphicClassInfo*;

// The size reported and drawn for a picture whose bytes no codec of this platform can decode.
inline constexpr Integer RVPlaceholderPictureSize = 32;
// Quality given to the JPEG encoder when below 100; 100 leaves the encoder's default.
inline Integer RVJPEGQuality = 100;

// Writes Data to FileName through a temporary file in the same folder: an existing file is
// replaced only by a complete one.
void RVSaveStreamToFile(rtl::TCustomMemoryStream* Data, const String& FileName);

// ---------------------------------------------------------------- TRVGraphicFM

// An abstract picture that knows its format, its size, how to load, save and draw itself.
class TRVGraphicFM : public rtl::TPersistent {
public:
    TRVGraphicFM() = default;
    String ClassName() const override { return u"TRVGraphicFM"; }
    virtual TRVGraphicClass ClassType() const = 0;
    // From another picture only GraphicType is copied; other sources are refused.
    void Assign(const rtl::TPersistent* Source) override;

    virtual Integer GetWidth() const = 0;
    virtual void SetWidth(Integer Value) = 0;
    virtual Integer GetHeight() const = 0;
    virtual void SetHeight(Integer Value) = 0;
    Integer Width() const { return GetWidth(); }
    Integer Height() const { return GetHeight(); }
    virtual void SetOnChange(const TNotifyEvent& Handler) { FOnChange = Handler; }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    // The picture data of the "Data" property for the type GraphicType.
    virtual void WriteData(rtl::TStream* Stream, TRVGraphicType GraphicType) = 0;
    virtual void ReadData(rtl::TStream* Stream) = 0;
    virtual void LoadFromStream(rtl::TStream* Stream, bool AllowChangingGraphicType) = 0;
    // Opens the file and calls LoadFromStream; opening errors propagate.
    virtual void LoadFromFile(const String& FileName, bool AllowChangingGraphicType);
    virtual void SaveToStream(rtl::TStream* Stream, bool AllowFormatFallback) = 0;
    // Creates (or overwrites) the file and calls SaveToStream(file, false).
    virtual void SaveToFile(const String& FileName);
    virtual bool Empty() const = 0;
    // True when the picture holds data that cannot be shown here: bytes of a picture format that
    // no decoder reads (kept so that a document writes them back; a crossed box is drawn in their
    // place), or SVG text that does not parse.
    virtual bool Undecodable() const { return false; }
    virtual bool Equals(const TRVGraphicFM* Graphic) const = 0;
    virtual TRVGraphicType GetWritableGraphicType() const { return GetWritableGraphicTypeFor(FGraphicType); }
    virtual void Draw(fmx::TCanvas* Canvas, const fmx::TRectF& DstRect, float AOpacity, bool HighSpeed) = 0;

    // AGraphicType when the platform has an encoder for its extension, else rvgtPNG.
    static TRVGraphicType GetWritableGraphicTypeFor(TRVGraphicType AGraphicType);
    TRVGraphicType GraphicType() const { return FGraphicType; }
    void SetGraphicType(TRVGraphicType Value) { FGraphicType = Value; }

protected:
    void Changed();

    TRVGraphicType FGraphicType = rvgtBitmap;
    TNotifyEvent FOnChange;
};

// ---------------------------------------------------------------- TRVRasterGraphicFM

// A raster picture over a framework bitmap, loaded and saved through the platform codecs.
// The bytes a picture was loaded from are kept: while its pixels and type stay as loaded, it
// saves those bytes back unchanged instead of encoding again (no loss at each save, animations
// and extra pages kept). Bytes of a recognised format that no codec here can decode
// (metafiles, JPEG XR, damaged files) are kept too: the picture then shows a placeholder and
// saves them back, until it is given new content.
class TRVRasterGraphicFM : public TRVGraphicFM {
public:
    TRVRasterGraphicFM() = default;
    ~TRVRasterGraphicFM() override;
    String ClassName() const override { return u"TRVRasterGraphicFM"; }
    static TRVGraphicClass Class();
    TRVGraphicClass ClassType() const override { return Class(); }
    // A picture holding a copy of ABitmap.
    static std::unique_ptr<TRVRasterGraphicFM> CreateFromBitmap(const fmx::TBitmap& ABitmap);
    // A picture that takes ownership of ABitmap.
    static std::unique_ptr<TRVRasterGraphicFM> CreateFromBitmap(std::unique_ptr<fmx::TBitmap> ABitmap);

    void Assign(const rtl::TPersistent* Source) override;
    Integer GetWidth() const override;
    void SetWidth(Integer Value) override;
    Integer GetHeight() const override;
    void SetHeight(Integer Value) override;
    void SetOnChange(const TNotifyEvent& Handler) override;
    void WriteData(rtl::TStream* Stream, TRVGraphicType GraphicType) override;
    void ReadData(rtl::TStream* Stream) override;
    void LoadFromStream(rtl::TStream* Stream, bool AllowChangingGraphicType) override;
    void LoadFromFile(const String& FileName, bool AllowChangingGraphicType) override;
    void SaveToStream(rtl::TStream* Stream, bool AllowFormatFallback) override;
    bool Empty() const override;
    bool Undecodable() const override { return ShowsPlaceholder(); }
    bool Equals(const TRVGraphicFM* Graphic) const override;
    TRVGraphicType GetWritableGraphicType() const override;
    void Draw(fmx::TCanvas* Canvas, const fmx::TRectF& DstRect, float AOpacity, bool HighSpeed) override;

    // The bitmap, created empty on first access.
    fmx::TBitmap* GetBitmap();
    fmx::TBitmap* Bitmap() { return GetBitmap(); }
    // The bitmap if there is one; never creates it.
    const fmx::TBitmap* BitmapAsIs() const { return FBitmap.get(); }
    // Null frees the bitmap; otherwise Value is copied into it.
    void SetBitmap(const fmx::TBitmap* Value);
    // The canvas that draws into the bitmap.
    fmx::TCanvas* GetCanvas() { return GetBitmap()->Canvas(); }
    // Encodes the bitmap as GraphicType (the loaded bytes when they are of that type and still
    // hold the pixels); nothing for an empty bitmap. Raises EBitmapSavingFailed when that fails.
    void SaveBitmapToStream(rtl::TStream* AStream, TRVGraphicType GraphicType);
    // The kept bytes of a picture no codec could decode (empty otherwise).
    const std::string& UndecodedData() const { return FUndecodedData; }
    // True when the picture still holds the pixels and type of the bytes it was loaded from.
    bool HasOriginalData() const;

protected:
    void AssignTo(rtl::TPersistent* Dest) const override;

private:
    void AttachHandler();
    bool ShowsPlaceholder() const { return !FUndecodedData.empty() && (!FBitmap || FBitmap->IsEmpty()); }
    void KeepUndecoded(rtl::TStream* Stream, Int64 Start);
    void KeepOriginal(rtl::TStream* Stream, Int64 Start);
    void ForgetData();

    std::unique_ptr<fmx::TBitmap> FBitmap;
    std::string FUndecodedData;
    std::string FOriginalData;                 // the bytes FBitmap was decoded from
    int64_t FOriginalKey = 0;                  // FBitmap's content key right after decoding
    TRVGraphicType FOriginalType = rvgtOther;  // the format of FOriginalData
};

// ---------------------------------------------------------------- TRVSvgImageSkiaFM

// An SVG picture held as its source text.
class TRVSvgImageSkiaFM : public TRVGraphicFM {
public:
    TRVSvgImageSkiaFM() { FGraphicType = rvgtSVG; }
    ~TRVSvgImageSkiaFM() override;
    String ClassName() const override { return u"TRVSvgImageSkiaFM"; }
    static TRVGraphicClass Class();
    TRVGraphicClass ClassType() const override { return Class(); }

    void Assign(const rtl::TPersistent* Source) override;
    Integer GetWidth() const override;
    void SetWidth(Integer) override {}
    Integer GetHeight() const override;
    void SetHeight(Integer) override {}
    void SetOnChange(const TNotifyEvent& Handler) override;
    void WriteData(rtl::TStream* Stream, TRVGraphicType GraphicType) override;
    void ReadData(rtl::TStream* Stream) override;
    void LoadFromStream(rtl::TStream* Stream, bool AllowChangingGraphicType) override;
    void SaveToStream(rtl::TStream* Stream, bool AllowFormatFallback) override;
    bool Empty() const override;
    // A source text that does not parse as SVG.
    bool Undecodable() const override;
    // Equal to another SVG picture with the same source text; an empty SVG equals only an
    // empty SVG.
    bool Equals(const TRVGraphicFM* Graphic) const override;
    void Draw(fmx::TCanvas* Canvas, const fmx::TRectF& DstRect, float AOpacity, bool HighSpeed) override;

    // Creates the document on first need, with the picture's change handler.
    fmx::TSvgDocument* CreateSvg();
    const fmx::TSvgDocument* Svg() const { return FSvg.get(); }
    // The source text ("" without document).
    String Source() const;

private:
    void SetSourceText(const String& Text, bool Notify);

    std::unique_ptr<fmx::TSvgDocument> FSvg;
};

// ---------------------------------------------------------------- TRVPictureFM

// An owning container of one picture with a change event, streamed as the property "Data".
class TRVPictureFM : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    TRVPictureFM() = default;
    ~TRVPictureFM() override;
    String ClassName() const override { return u"TRVPictureFM"; }
    const rtl::TPropList& PublishedProperties() const override;
    // Defines the binary property "Data" (see IsDataStored, ReadDataProperty, WriteDataProperty).
    void DefineProperties(rtl::TFiler* Filer) override;

    TRVGraphicFM* Graphic() const { return FGraphic.get(); }
    // Frees the current picture and holds a clone of Value (nothing for null); fires OnChange.
    void SetGraphic(const TRVGraphicFM* Value);
    void Assign(const rtl::TPersistent* Source) override;
    void LoadFromStream(rtl::TStream* Stream);
    void LoadFromFile(const String& FileName);
    // The picture as a raster picture; any other picture is replaced by an empty bitmap.
    TRVRasterGraphicFM* GetBitmap();
    TRVRasterGraphicFM* Bitmap() { return GetBitmap(); }

    // Whether "Data" is written, given the ancestor's object (may be null).
    bool IsDataStored(const rtl::TPersistent* Ancestor) const;
    void ReadDataProperty(rtl::TStream* Stream);
    void WriteDataProperty(rtl::TStream* Stream) const;

    TNotifyEvent OnChange;

protected:
    void GraphicChanged(rtl::TObject* Sender);

private:
    void AssignBitmap(const fmx::TBitmap* Bitmap);
    void TakeGraphic(std::unique_ptr<TRVGraphicFM> Value);

    std::unique_ptr<TRVGraphicFM> FGraphic;
};
