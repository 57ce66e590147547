// The graphic cache: picture holders that keep either the decoded picture or only its encoded
// bytes, a most-recently-used list that bounds how many holders keep their picture decoded,
// and the thumbnail cache that bounds how many owners keep a reduced copy of their picture.
#pragma once

#include "foundation/fmxRVGraphicsFM.h"
#include "rtl/Classes.h"

enum TRVGraphicHolderOption { rvghoShared, rvghoSupportsThumbnails };
using TRVGraphicHolderOptions = rtl::TSet<TRVGraphicHolderOption, 2>;

// How many holders of one control keep a decoded picture (a value below 4 gives 3), and how
// many owners keep a thumbnail.
inline Integer RVGraphicCacheMaxCount = 100;
inline Integer RVThumbnailCacheMaxCount = 50;

class TRVGraphicCache;

// Holds one picture, decoded or as its encoded bytes. A holder is empty (neither), decoded
// (picture, possibly in its cache) or encoded (bytes with the recorded size and type, never in
// the cache). A shared holder refers to a picture that belongs to someone else: it never frees,
// encodes or caches it. A picture whose bytes failed to decode stays with its bytes, which are
// what the holder saves and keeps when it is encoded again.
class TRVGraphicHolder : public rtl::TPersistent {
public:
    explicit TRVGraphicHolder(TRVGraphicCache* Cache);
    ~TRVGraphicHolder() override;
    String ClassName() const override { return u"TRVGraphicHolder"; }

    // The picture, decoded when needed (the cache is updated and the position moves to the end).
    TRVGraphicFM* GetGraphic() { return GetGraphicEx(true); }
    TRVGraphicFM* Graphic() { return GetGraphic(); }
    TRVGraphicFM* GetGraphicEx(bool UpdatePositionInCache);
    TRVGraphicFM* GetGraphicAsIs() const { return FGraphic; }
    // Decodes without cache bookkeeping; WasActive tells whether the picture was decoded.
    TRVGraphicFM* GetGraphicTemporary(bool& WasActive);
    // After GetGraphicTemporary: encodes the picture again when it was not decoded before.
    void FinalizeGetGraphicTemporary(bool WasActive);
    // Value becomes the picture; the holder owns it unless it is shared.
    void SetGraphic(TRVGraphicFM* Value);
    // Value becomes the picture; the previous one is not freed.
    void ReplaceGraphic(TRVGraphicFM* Value);
    bool GetShared() const { return FOptions.Contains(rvghoShared); }
    bool Shared() const { return GetShared(); }
    // A holder that becomes shared keeps its picture without owning it from then on.
    void SetShared(bool Value);
    TRVGraphicType GetGraphicType() const;
    TRVGraphicType GraphicType() const { return GetGraphicType(); }
    void SetGraphicType(TRVGraphicType Value);
    TRVGraphicType GetWritableGraphicType() const;
    Integer GetWidth();
    Integer GetHeight();
    Integer Width() { return GetWidth(); }
    Integer Height() { return GetHeight(); }
    bool IsEmpty();
    // Creates an empty picture of the recorded type when there is none; FreeStream drops the
    // encoded bytes.
    void CreateGraphic(bool FreeStream);
    bool SupportsThumbnails() const;
    void ChangeCache(TRVGraphicCache* NewCache);
    void Assign(const rtl::TPersistent* Source) override;
    // The picture's bytes, after a 32-bit byte count with IncludeSize.
    void SaveToStream(rtl::TStream* Stream, bool IncludeSize);
    void SaveToFile(const String& FileName);
    // The bytes SaveToStream without size writes, as two upper-case hex digits per byte.
    String SaveToString();

    TRVGraphicCache* Cache() const { return FCache; }
    TRVGraphicHolderOptions Options() const { return FOptions; }
    // The encoded bytes while the picture is not decoded (null otherwise).
    const rtl::TMemoryStream* EncodedStream() const { return FStream.get(); }

private:
    friend class TRVGraphicCache;
    bool IsDecoded() const { return FGraphic && !FStream; }
    void DecodeGraphic(bool UpdateCache, bool UpdatePosition);
    void EncodeGraphic(bool RemoveFromCache);
    void AddToCache(bool UpdatePosition);
    void RemoveFromCache();
    void FreeGraphic();

    TRVGraphicCache* FCache = nullptr;
    TRVGraphicFM* FGraphic = nullptr;  // owned unless rvghoShared
    Integer FWidth = 0;
    Integer FHeight = 0;
    std::unique_ptr<rtl::TMemoryStream> FStream;
    TRVGraphicHolderOptions FOptions;
    TRVGraphicType FGraphicType = rvgtBitmap;
    TRVGraphicType FEncodedWritableType = rvgtPNG;  // the format of the bytes in FStream
};

// Holders that keep a decoded picture, least recently used first. Not owning: every holder
// made for a cache is freed (or moved to another cache) before the cache is.
class TRVGraphicCache : public rtl::TList {
public:
    TRVGraphicCache();
    String ClassName() const override { return u"TRVGraphicCache"; }
    void AddImage(TRVGraphicHolder* Item, bool UpdatePosition);
    // Removes the holder; true when it was there.
    bool RemoveImage(TRVGraphicHolder* GraphicHolder);

    Integer MaxCount = 100;
};

// What the thumbnail cache asks of an owner (a picture item or a document with a background):
// to free its thumbnail when the cache drops it.
class IRVThumbnailOwner {
public:
    virtual ~IRVThumbnailOwner() = default;
    virtual void FreeThumbnailForCache() = 0;
};

// Owners that keep a thumbnail, least recently used first. Not owning.
class TRVThumbnailCache : public rtl::TList {
public:
    TRVThumbnailCache();
    String ClassName() const override { return u"TRVThumbnailCache"; }
    void AddThumbnail(IRVThumbnailOwner* Item);
    void RemoveThumbnail(IRVThumbnailOwner* ImageOwner);

    Integer MaxCount = 50;
};
