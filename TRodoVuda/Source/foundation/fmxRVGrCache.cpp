#include "foundation/fmxRVGrCache.h"

#include "foundation/fmxRVGrHandler.h"
#include "foundation/fmxRVHexBlocks.h"
#include "foundation/fmxRVThumbMaker.h"
#include "rtl/Failures.h"
#include "rtl/Threads.h"

namespace {

bool ThumbnailsAllowedFor(const TRVGraphicFM* Graphic) {
    TRVThumbnailMaker* maker = RVThumbnailMaker();
    return !maker || maker->IsAllowedFor(Graphic);
}

}  // namespace

// ---------------------------------------------------------------- TRVGraphicHolder

TRVGraphicHolder::TRVGraphicHolder(TRVGraphicCache* Cache) : FCache(Cache) {}

TRVGraphicHolder::~TRVGraphicHolder() {
    FStream.reset();
    if (!GetShared()) {
        RemoveFromCache();
        FreeGraphic();
    }
}

void TRVGraphicHolder::FreeGraphic() {
    // Called only while the holder owns its picture (not shared).
    std::unique_ptr<TRVGraphicFM> owned(FGraphic);
    FGraphic = nullptr;
}

TRVGraphicFM* TRVGraphicHolder::GetGraphicEx(bool UpdatePositionInCache) {
    DecodeGraphic(true, UpdatePositionInCache);
    return FGraphic;
}

TRVGraphicFM* TRVGraphicHolder::GetGraphicTemporary(bool& WasActive) {
    WasActive = FGraphic != nullptr;
    DecodeGraphic(false, false);
    return FGraphic;
}

void TRVGraphicHolder::FinalizeGetGraphicTemporary(bool WasActive) {
    if (!WasActive) EncodeGraphic(false);
}

void TRVGraphicHolder::DecodeGraphic(bool UpdateCache, bool UpdatePosition) {
    if (!FGraphic && FStream && !GetShared()) {
        std::unique_ptr<TRVGraphicFM> g = RVGetGraphicHandler()->CreateGraphicByType(FGraphicType);
        // A type without a picture class stays encoded: its bytes are all there is.
        if (!g) return;
        FGraphic = g.release();
        FStream->SetPosition(0);
        FGraphic->LoadFromStream(FStream.get(), true);
        FGraphic->SetGraphicType(FGraphicType);
        // The bytes go only after a successful load: a picture that could not be decoded keeps
        // them, and they are what is saved and kept when the holder is encoded again.
        if (!FGraphic->Empty()) FStream.reset();
    }
    if (UpdateCache) AddToCache(UpdatePosition);
}

void TRVGraphicHolder::EncodeGraphic(bool RemoveFromCache) {
    if (!FGraphic || GetShared()) return;
    if (FStream) {
        // The picture never decoded: drop it and keep the original bytes.
        FreeGraphic();
        if (RemoveFromCache) this->RemoveFromCache();
        return;
    }
    auto stream = std::make_unique<rtl::TMemoryStream>();
    TRVGraphicType writable = FGraphic->GetWritableGraphicType();
    try {
        FGraphic->SaveToStream(stream.get(), true);
    } catch (...) {
        rtl::InputFailureOnly();
        return;  // stays decoded; the half-written bytes are dropped
    }
    FGraphicType = FGraphic->GraphicType();
    FEncodedWritableType = writable;
    RVGetGraphicHandler()->PrepareGraphic(FGraphic);
    FWidth = FGraphic->Width();
    FHeight = FGraphic->Height();
    if (ThumbnailsAllowedFor(FGraphic)) FOptions.Include(rvghoSupportsThumbnails);
    else FOptions.Exclude(rvghoSupportsThumbnails);
    FreeGraphic();
    FStream = std::move(stream);
    if (RemoveFromCache) this->RemoveFromCache();
}

void TRVGraphicHolder::AddToCache(bool UpdatePosition) {
    if (!GetShared() && FGraphic && FCache) FCache->AddImage(this, UpdatePosition);
}

void TRVGraphicHolder::RemoveFromCache() {
    if (FCache) FCache->RemoveImage(this);
}

void TRVGraphicHolder::SetGraphic(TRVGraphicFM* Value) {
    // Setting again the empty picture of bytes that did not decode keeps those bytes.
    if (Value && Value == FGraphic && FStream && Value->Empty()) return;
    bool wasDecoded = !GetShared() && FGraphic;
    FStream.reset();
    if (Value == FGraphic) return;
    if (!GetShared()) FreeGraphic();
    FGraphic = Value;
    if (GetShared()) return;
    if (wasDecoded && !Value) RemoveFromCache();
    else if (!wasDecoded && Value) AddToCache(true);
}

void TRVGraphicHolder::ReplaceGraphic(TRVGraphicFM* Value) {
    DecodeGraphic(false, false);
    FStream.reset();
    FGraphic = Value;
    if (GetShared()) return;
    if (Value) AddToCache(true);
    else RemoveFromCache();
}

void TRVGraphicHolder::SetShared(bool Value) {
    if (Value == GetShared()) return;
    if (Value) DecodeGraphic(true, false);
    if (Value) {
        FOptions.Include(rvghoShared);
        RemoveFromCache();
    } else {
        FOptions.Exclude(rvghoShared);
        if (FGraphic) AddToCache(false);
    }
}

TRVGraphicType TRVGraphicHolder::GetGraphicType() const { return FGraphic ? FGraphic->GraphicType() : FGraphicType; }

void TRVGraphicHolder::SetGraphicType(TRVGraphicType Value) {
    if (FGraphic) FGraphic->SetGraphicType(Value);
    else FGraphicType = Value;
}

TRVGraphicType TRVGraphicHolder::GetWritableGraphicType() const {
    if (IsDecoded()) return FGraphic->GetWritableGraphicType();
    // Encoded bytes were written in the picture's writable type; that names them.
    if (FStream) return FEncodedWritableType;
    return TRVGraphicFM::GetWritableGraphicTypeFor(FGraphicType);
}

Integer TRVGraphicHolder::GetWidth() {
    if (IsDecoded()) {
        RVGetGraphicHandler()->PrepareGraphic(FGraphic);
        return FGraphic->Width();
    }
    return FWidth;
}

Integer TRVGraphicHolder::GetHeight() {
    if (IsDecoded()) {
        RVGetGraphicHandler()->PrepareGraphic(FGraphic);
        return FGraphic->Height();
    }
    return FHeight;
}

bool TRVGraphicHolder::IsEmpty() {
    if (!FGraphic && !FStream) return true;
    return GetWidth() == 0 && GetHeight() == 0;
}

void TRVGraphicHolder::CreateGraphic(bool FreeStream) {
    if (!FGraphic) FGraphic = RVGetGraphicHandler()->CreateGraphicByType(FGraphicType).release();
    if (FreeStream) FStream.reset();
}

bool TRVGraphicHolder::SupportsThumbnails() const {
    if (IsDecoded()) return ThumbnailsAllowedFor(FGraphic);
    return FOptions.Contains(rvghoSupportsThumbnails);
}

void TRVGraphicHolder::ChangeCache(TRVGraphicCache* NewCache) {
    if (NewCache == FCache) return;
    bool decoded = FGraphic && !GetShared();
    if (decoded) RemoveFromCache();
    FCache = NewCache;
    if (decoded) AddToCache(false);
}

void TRVGraphicHolder::Assign(const rtl::TPersistent* Source) {
    auto* src = const_cast<TRVGraphicHolder*>(dynamic_cast<const TRVGraphicHolder*>(Source));
    if (!src) {
        rtl::TPersistent::Assign(Source);
        return;
    }
    if (src == this) return;
    if (!GetShared()) {
        if (FGraphic) RemoveFromCache();
        FreeGraphic();
    }
    FGraphic = nullptr;
    FStream.reset();
    if (src->GetShared()) FOptions.Include(rvghoShared);
    else FOptions.Exclude(rvghoShared);
    TRVGraphicFM* g = src->GetGraphic();
    if (!g || src->FStream) {
        // No picture, or one that never decoded: the recorded facts and the bytes are copied.
        FWidth = src->FWidth;
        FHeight = src->FHeight;
        FGraphicType = src->FGraphicType;
        FEncodedWritableType = src->FEncodedWritableType;
        if (src->FStream) {
            FStream = std::make_unique<rtl::TMemoryStream>();
            FStream->WriteBuffer(src->FStream->Memory(), src->FStream->Size());
        }
        if (GetShared()) FGraphic = g;
    } else if (GetShared()) {
        FGraphic = g;
    } else {
        FGraphic = RVGetGraphicHandler()->Clone(g).release();
        AddToCache(false);
    }
}

void TRVGraphicHolder::SaveToStream(rtl::TStream* Stream, bool IncludeSize) {
    if (FStream) {
        if (IncludeSize) Stream->WriteValue<Integer>(static_cast<Integer>(FStream->Size()));
        Stream->WriteBuffer(FStream->Memory(), FStream->Size());
        return;
    }
    if (!FGraphic) {
        if (IncludeSize) Stream->WriteValue<Integer>(0);
        return;
    }
    if (!IncludeSize) {
        FGraphic->SaveToStream(Stream, true);
        return;
    }
    RVWriteGraphicBlock(Stream, FGraphic);
}

void TRVGraphicHolder::SaveToFile(const String& FileName) {
    rtl::TMemoryStream data;
    SaveToStream(&data, false);
    RVSaveStreamToFile(&data, FileName);
}

String TRVGraphicHolder::SaveToString() {
    rtl::TMemoryStream data;
    SaveToStream(&data, false);
    TRVRawByteString hex = RVEncodeStreamToHex(&data);
    return String(hex.begin(), hex.end());
}

// ---------------------------------------------------------------- TRVGraphicCache

TRVGraphicCache::TRVGraphicCache() : MaxCount(RVGraphicCacheMaxCount < 4 ? 3 : RVGraphicCacheMaxCount) {}

void TRVGraphicCache::AddImage(TRVGraphicHolder* Item, bool UpdatePosition) {
    rtl::CheckMainThread("a graphic cache");
    if (MaxCount < 0) return;
    Integer i = IndexOf(Item);
    if (i >= 0) {
        if (UpdatePosition) Move(i, Count() - 1);
        return;
    }
    while (MaxCount > 0 && Count() >= MaxCount) {
        auto* first = static_cast<TRVGraphicHolder*>(Get(0));
        first->EncodeGraphic(false);
        Delete(0);
    }
    if (MaxCount > 0) Add(Item);
}

bool TRVGraphicCache::RemoveImage(TRVGraphicHolder* GraphicHolder) {
    Integer i = IndexOf(GraphicHolder);
    if (i < 0) return false;
    Delete(i);
    return true;
}

// ---------------------------------------------------------------- TRVThumbnailCache

TRVThumbnailCache::TRVThumbnailCache() : MaxCount(RVThumbnailCacheMaxCount) {}

void TRVThumbnailCache::AddThumbnail(IRVThumbnailOwner* Item) {
    rtl::CheckMainThread("a thumbnail cache");
    if (MaxCount < 0) return;
    Integer i = IndexOf(Item);
    if (i >= 0) {
        Move(i, Count() - 1);
        return;
    }
    while (MaxCount > 0 && Count() >= MaxCount) {
        auto* first = static_cast<IRVThumbnailOwner*>(Get(0));
        Delete(0);
        first->FreeThumbnailForCache();
    }
    if (MaxCount > 0) Add(Item);
}

void TRVThumbnailCache::RemoveThumbnail(IRVThumbnailOwner* ImageOwner) {
    Integer i = IndexOf(ImageOwner);
    if (i >= 0) Delete(i);
}
