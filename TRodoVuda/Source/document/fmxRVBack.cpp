/*
 * Holds the settings and picture of a document background, draws and prints it, and converts it to
 * and from RVF lines, published properties, simpler background styles and CSS. Setters and loaders
 * meet in StoreProperty, which keeps the two size kinds consistent and fires OnChange. Drawing
 * runs in a fixed order: GetImageSize, then GetImagePosition, which needs that size, then
 * ForEachTile, which clips and places the tiles. The picture lives in FPicture or in
 * FGraphicHolder, and a scaled thumbnail made from it must be dropped whenever it changes.
 */
#include "document/fmxRVBack.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/fmxRVFMisc.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVDrawFuncs.h"
#include "foundation/fmxRVGrHandler.h"
#include "document/fmxCRVData.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVThumbMaker.h"
#include "rtl/Failures.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {

// Indexed by TRVBackgroundPropertyId, so the order must follow that enumeration, as PropMax must.
// SaveToRVF writes these strings and ReadProperyFromString looks them up; after a renaming, lines
// saved under the old name would match nothing and be skipped.
const char* const PropNames[RVBackgroundPropertyCount] = {
    "HorizontalAlignment", "VerticalAlignment", "HorizontalSizeKind", "VerticalSizeKind",
    "HorizontalOffsetKind", "VerticalOffsetKind", "HorizontalOffset", "VerticalOffset",
    "ImageWidth", "ImageHeight", "Attachment", "HorizontalRepeat", "VerticalRepeat", "Visible"};

// The highest ordinal of each property (-1: any integer).
constexpr Integer PropMax[RVBackgroundPropertyCount] = {
    rvbhaRight, rvbvaBottom, rvbszValue, rvbszValue, rvdslkPercent, rvdslkPercent, -1, -1, -1, -1,
    rvbatOwner, rvbrpSpace, rvbrpSpace, 1};

// Rounds in the current floating-point mode, which by default sends halves to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4.
TRVCoord RoundC(long double V) { return static_cast<TRVCoord>(std::nearbyintl(V)); }

// These two kinds derive both dimensions from one common factor, so they make sense only when both
// axes have the same kind; StoreProperty enforces that.
bool IsContainOrCover(TRVBackgroundSize K) { return K == rvbszContain || K == rvbszCover; }

// Positions of the tiles on one axis, relative to the area: first position Pos, tile size Size,
// area size AreaSize, visible range [ClipLo, ClipHi).
std::vector<TRVCoord> TilePositions(TRVBackgroundRepeat Repeat, TRVCoord Pos, TRVCoord Size, TRVCoord AreaSize,
                                    TRVCoord ClipLo, TRVCoord ClipHi) {
    std::vector<TRVCoord> r;
    switch (Repeat) {
    case rvbrpRepeat:
        // Pos is at or before the area's edge (see AxisPosition), so stepping forward is enough to
        // cover the visible range. With Pos -30, Size 50 and a visible range of 0 to 100 the
        // result is -30, 20 and 70; 120 ends the loop.
        for (Integer i = 0;; i++) {
            TRVCoord c = Pos + i * Size;
            if (c >= ClipHi) break;
            // The small tolerance keeps a tile whose far edge falls just short of the visible
            // range through rounding, which could otherwise leave a thin gap.
            if (c + Size < ClipLo - 0.001f) continue;
            r.push_back(c);
        }
        break;
    case rvbrpNoRepeat:
        // A single tile is kept only if it really overlaps the visible range; one that merely
        // touches it is dropped.
        if (Pos + Size > ClipLo && ClipHi > Pos) r.push_back(Pos);
        break;
    case rvbrpSpace: {
        // The area is rounded before the division so that 99.9999 counts as 100 and still holds
        // two tiles of 50, where truncation to 99 would give one.
        long long n = static_cast<long long>(std::nearbyint(AreaSize)) / static_cast<long long>(Size);
        if (n > 1) {
            for (long long i = 0; i < n; i++) {
                // The leftover space is shared equally between the tiles, with the first and last
                // flush to the edges. For an area of 100 and a tile of 30, n is 3 and the
                // positions are 0, 35 and 70. The n > 1 test above also keeps the divisor from
                // being zero.
                TRVCoord c = Pos + i * (AreaSize - Size) / (n - 1);
                if (c >= ClipHi) break;
                if (c + Size < ClipLo - 0.001f) continue;
                r.push_back(c);
            }
        } else
            r.push_back(Pos);
        break;
    }
    }
    return r;
}

// Calls Draw(r) for each tile of a W x H picture at (X, Y) of Area, repeated as HorzRepeat and
// VertRepeat say, that meets Clip; r is the tile's rectangle aligned to the canvas pixels.
template <class F>
void ForEachTile(TRVGraphicInterface* GI, TRVFMXCanvas* Canvas, TRVBackgroundRepeat HorzRepeat,
    TRVBackgroundRepeat VertRepeat, TRVCoord X, TRVCoord Y, TRVCoord W, TRVCoord H, const fmx::TRectF& Area,
    const fmx::TRectF& Clip, F&& Draw) {
    // The clip is shifted by the area's origin because TilePositions works relative to the area.
    // The columns and rows are independent, so each axis can use its own repeat mode.
    const std::vector<TRVCoord> cols =
        TilePositions(HorzRepeat, X, W, Area.Width(), Clip.Left - Area.Left, Clip.Right - Area.Left);
    const std::vector<TRVCoord> rows =
        TilePositions(VertRepeat, Y, H, Area.Height(), Clip.Top - Area.Top, Clip.Bottom - Area.Top);
    // Positions are turned back into canvas coordinates before the alignment to pixels, so the
    // rectangle given to Draw can differ slightly in size from W x H.
    for (TRVCoord cx : cols)
        for (TRVCoord cy : rows)
            Draw(GI->AlignRectToPixel(Canvas,
                fmx::TRectF{Area.Left + cx, Area.Top + cy, Area.Left + cx + W, Area.Top + cy + H}));
}

// The position of the first tile on one axis (alignment 0 near, 1 centre, 2 far).
TRVCoord AxisPosition(int Align, TRVCoord Free, TRVDualSignedLength Offset, TRVDualSignedLengthKind Kind,
                      TRVCoord OffsetPixels, TRVBackgroundRepeat Repeat, TRVCoord Size) {
    // Free is the area size minus the tile size and is negative for a tile larger than the area.
    // Centring a 300 tile in a 100 area therefore starts at -100 and cuts both sides equally.
    TRVCoord x = Align == 0 ? 0 : Align == 1 ? Free / 2 : Free;
    // Centre alignment ignores the offset. GetBackgroundStyle and the CSS output follow the same
    // rule.
    if (Offset != 0 && Align != 1) {
        // Percentages are stored in thousandths and refer to the free space, not to the whole
        // area: 25000 with 200 free gives 25 % of 200, that is 50.
        TRVCoord d = Kind == rvdslkPercent ? RoundC(static_cast<long double>(Offset) * Free / 100000) : OffsetPixels;
        // From the far edge the offset points inwards, so the same 50 with 200 free gives 150.
        x = Align == 0 ? x + d : x - d;
    }
    if (Repeat == rvbrpRepeat) {
        // The first tile starts at or before the area's edge, within one tile.
        TRVCoord m = std::fmod(RoundC(x), Size);
        // fmod keeps the sign of its first operand, so only a positive remainder needs shifting
        // back by one tile. For Size 50, 130 leaves 30 and becomes -20, while -70 already leaves
        // -20.
        x = m > 0 ? m - Size : m;
    } else if (Repeat == rvbrpSpace)
        x = 0;
    return x;
}

}  // namespace

// AUseRVPicture selects where the picture is kept: with it FPicture exists from the start and
// AssignImage stores into it; without it a TRVGraphicHolder is created when a picture arrives.
TRVBackgroundProperties::TRVBackgroundProperties(bool AUseRVPicture, rtl::TPersistent* AOwnerComponent)
    : FOwnerComponent(AOwnerComponent) {
    if (AUseRVPicture) FPicture = std::make_unique<TRVPictureFM>();
}

TRVBackgroundProperties::~TRVBackgroundProperties() = default;

// Copies the numbered properties but not the picture, the thumbnail or the OnChange handler.
// Values go through SetPropertyValue, so each one that differs fires OnChange separately. A source
// of another class, or null, is left to the base class.
void TRVBackgroundProperties::Assign(const rtl::TPersistent* ASource) {
    auto* src = dynamic_cast<const TRVBackgroundProperties*>(ASource);
    if (!src) {
        rtl::TPersistent::Assign(ASource);
        return;
    }
    for (int i = 0; i < RVBackgroundPropertyCount; i++) {
        auto id = static_cast<TRVBackgroundPropertyId>(i);
        SetPropertyValue(id, src->GetPropertyValue(id));
    }
    // The size-kind coupling may have changed an axis set earlier: set both once more.
    SetPropertyValue(rvbpidHorizontalSizeKind, src->FHorizontalSizeKind);
    SetPropertyValue(rvbpidVerticalSizeKind, src->FVerticalSizeKind);
}

// ---------------------------------------------------------------- picture

void TRVBackgroundProperties::AssignImage(TRVGraphicFM* AImage, TCustomRVData*, bool Copy, rtl::TObject*) {
    // There is nothing to clear, so the call ends before touching the thumbnail or creating a
    // holder.
    if (!AImage && IsEmptyImage() && !FGraphicHolder) return;
    // Reassigning the current picture must stop here: the Copy branch destroys the holder before
    // it clones AImage, and that holder may be what keeps AImage alive. This method does not call
    // Changed itself.
    if (AImage && AImage == GetImage()) return;
    FreeThumbnail();  // made from the old picture
    if (FPicture) {
        FPicture->SetGraphic(AImage);  // a clone: the caller keeps AImage
        return;
    }
    if (Copy) {
        FGraphicHolder.reset();
        if (AImage) {
            FGraphicHolder = std::make_unique<TRVGraphicHolder>(FGraphicCache);
            // The clone is released from its smart pointer, so from here on the holder is
            // responsible for it. The cache is passed at construction; SetGraphicCache handles
            // later changes.
            FGraphicHolder->SetGraphic(RVGetGraphicHandler()->Clone(AImage).release());
        }
    } else if (!AImage) {
        if (FGraphicHolder) FGraphicHolder->SetGraphic(nullptr);
    } else {
        if (!FGraphicHolder) FGraphicHolder = std::make_unique<TRVGraphicHolder>(FGraphicCache);
        // Without Copy the holder receives AImage itself, not a clone, so the caller must not go
        // on treating it as its own separate picture.
        FGraphicHolder->SetGraphic(AImage);
    }
}

// The cache is remembered for holders created later by AssignImage, and an existing holder is
// switched over at once so that both agree.
void TRVBackgroundProperties::SetGraphicCache(TRVGraphicCache* Cache) {
    FGraphicCache = Cache;
    if (FGraphicHolder) FGraphicHolder->ChangeCache(Cache);
}

// The holder is destroyed, but the FPicture object is only emptied, because its presence is what
// tells AssignImage and IsEmptyImage which storage is in use.
void TRVBackgroundProperties::FreeImage() {
    FGraphicHolder.reset();
    FreeThumbnail();
    if (FPicture) FPicture->SetGraphic(nullptr);
}

// The result is borrowed and may be null. It stops being valid when the picture is replaced or
// freed, so callers should not keep it across AssignImage or FreeImage.
TRVGraphicFM* TRVBackgroundProperties::GetImage() const {
    if (FPicture && FPicture->Graphic()) return FPicture->Graphic();
    if (FGraphicHolder) return FGraphicHolder->GetGraphic();
    return nullptr;
}

// The size is that of the full picture in its own pixels, not of the thumbnail, and 0 without a
// picture. GetImageSize treats 0 as nothing to draw.
Integer TRVBackgroundProperties::GetOriginalImageWidth() const {
    TRVGraphicFM* g = GetImage();
    return g ? g->Width() : 0;
}

Integer TRVBackgroundProperties::GetOriginalImageHeight() const {
    TRVGraphicFM* g = GetImage();
    return g ? g->Height() : 0;
}

// If FPicture exists it decides alone. That agrees with GetImage because AssignImage never creates
// a holder in that mode.
bool TRVBackgroundProperties::IsEmptyImage() const {
    if (FPicture) return !FPicture->Graphic() || FPicture->Graphic()->Empty();
    if (FGraphicHolder) return FGraphicHolder->IsEmpty();
    return true;
}

// True if something behind the picture can show through, either because the picture itself is
// transparent or because of the way it is placed. Draw uses this to decide whether the colour must
// be painted underneath.
bool TRVBackgroundProperties::IsSemitransparent() const {
    TRVGraphicFM* g = IsEmptyImage() ? nullptr : GetImage();
    return (g && RVGetGraphicHandler()->IsTransparent(g)) || IsSemitransparentImagePlacement();
}

// ---------------------------------------------------------------- properties

void TRVBackgroundProperties::Changed() {
    if (OnChange) OnChange(this);
}

// Writes the fields directly, so OnChange is not fired; callers finish with SetVisible. The values
// must stay equal to those of GetPropertyDefault, or a reset object would no longer count as
// default and would write extra RVF lines. The size of -100000 means 100 % of the area.
void TRVBackgroundProperties::ResetProperties() {
    FHorizontalAlignment = rvbhaLeft;
    FVerticalAlignment = rvbvaTop;
    FHorizontalSizeKind = FVerticalSizeKind = rvbszAuto;
    FHorizontalOffsetKind = FVerticalOffsetKind = rvdslkAbsolute;
    FHorizontalOffset = FVerticalOffset = 0;
    FImageWidth = FImageHeight = -100000;
    FHorizontalRepeat = FVerticalRepeat = rvbrpRepeat;
    FAttachment = rvbatContent;
    FVisible = false;
}

TRVAnsiString TRVBackgroundProperties::GetPropertyName(TRVBackgroundPropertyId PropId) {
    return PropNames[PropId];
}

const rtl::TPropList& TRVBackgroundProperties::PublishedProperties() const {
    // The list is built once, on the first call, and later calls return the same object. Its
    // entries hold no instance, which is why the accessors below take the object as a parameter.
    static const rtl::TPropList props = [] {
        // Member names of the enumerations, in value order (they are written into streams).
        static const std::vector<String> hAlign{u"rvbhaLeft", u"rvbhaCenter", u"rvbhaRight"};
        static const std::vector<String> vAlign{u"rvbvaTop", u"rvbvaCenter", u"rvbvaBottom"};
        static const std::vector<String> sizeKind{u"rvbszAuto", u"rvbszContain", u"rvbszCover", u"rvbszValue"};
        static const std::vector<String> offsKind{u"rvdslkAbsolute", u"rvdslkPercent"};
        static const std::vector<String> repeat{u"rvbrpRepeat", u"rvbrpNoRepeat", u"rvbrpSpace"};
        static const std::vector<String> attachment{u"rvbatContent", u"rvbatOwner"};
        // Returns null for the properties that are not enumerations, which is how the loop below
        // tells them apart.
        auto names = [&](TRVBackgroundPropertyId id) -> const std::vector<String>* {
            switch (id) {
            case rvbpidHorizontalAlignment: return &hAlign;
            case rvbpidVerticalAlignment: return &vAlign;
            case rvbpidHorizontalSizeKind:
            case rvbpidVerticalSizeKind: return &sizeKind;
            case rvbpidHorizontalOffsetKind:
            case rvbpidVerticalOffsetKind: return &offsKind;
            case rvbpidHorizontalRepeat:
            case rvbpidVerticalRepeat: return &repeat;
            case rvbpidAttachment: return &attachment;
            default: return nullptr;
            }
        };
        rtl::TPropList r;
        for (int i = 0; i < RVBackgroundPropertyCount; ++i) {
            const auto id = static_cast<TRVBackgroundPropertyId>(i);
            rtl::TPropInfo p;
            p.Name = RVAnsiToUnicodeByBytes(GetPropertyName(id));
            // Visible is tested first because names returns null for it, and it would otherwise be
            // published as an Integer.
            if (id == rvbpidVisible) {
                p.Kind = rtl::pkBoolean;
                p.TypeName = u"Boolean";
            } else if (const auto* n = names(id)) {
                p.Kind = rtl::pkEnumeration;
                p.Names = std::make_shared<const std::vector<String>>(*n);
            } else {
                p.Kind = rtl::pkInteger;
                p.TypeName = u"Integer";
            }
            // The default comes from the same function that SaveToRVF compares with, so both ways
            // of storing agree on what a default is.
            p.OrdDefault = GetPropertyDefault(id);
            // The cast is unchecked: the object passed in must be a TRVBackgroundProperties. The
            // same holds for SetOrd.
            p.GetOrd = [id](const rtl::TPersistent* o) {
                return static_cast<Int64>(static_cast<const TRVBackgroundProperties*>(o)->GetPropertyValue(id));
            };
            // Values beyond 32 bits are refused like any other value out of range.
            p.SetOrd = [id](rtl::TPersistent* o, Int64 v) {
                // The check must come before the narrowing cast. Otherwise 4294967298 would turn
                // into 2 and pass as a valid ordinal.
                if (v < INT32_MIN || v > INT32_MAX)
                    throw rtl::EConvertError(u"Invalid value of background property " +
                                             RVAnsiToUnicodeByBytes(GetPropertyName(id)));
                static_cast<TRVBackgroundProperties*>(o)->SetPropertyValue(id, static_cast<Integer>(v));
            };
            r.push_back(std::move(p));
        }
        return r;
    }();
    return props;
}

// Sizes default to -100000, that is 100 % of the area, and everything else to 0, which is the
// first member of each enumeration, a zero offset or an invisible background.
Integer TRVBackgroundProperties::GetPropertyDefault(TRVBackgroundPropertyId PropId) {
    return PropId == rvbpidImageWidth || PropId == rvbpidImageHeight ? -100000 : 0;
}

// Gives every property as a plain integer, so that comparing, saving and publishing can loop over
// the ids without knowing the types. An id without a case yields 0.
Integer TRVBackgroundProperties::GetPropertyValue(TRVBackgroundPropertyId PropId) const {
    switch (PropId) {
    case rvbpidHorizontalAlignment: return FHorizontalAlignment;
    case rvbpidVerticalAlignment: return FVerticalAlignment;
    case rvbpidHorizontalSizeKind: return FHorizontalSizeKind;
    case rvbpidVerticalSizeKind: return FVerticalSizeKind;
    case rvbpidHorizontalOffsetKind: return FHorizontalOffsetKind;
    case rvbpidVerticalOffsetKind: return FVerticalOffsetKind;
    case rvbpidHorizontalOffset: return FHorizontalOffset;
    case rvbpidVerticalOffset: return FVerticalOffset;
    case rvbpidImageWidth: return FImageWidth;
    case rvbpidImageHeight: return FImageHeight;
    case rvbpidAttachment: return FAttachment;
    case rvbpidHorizontalRepeat: return FHorizontalRepeat;
    case rvbpidVerticalRepeat: return FVerticalRepeat;
    case rvbpidVisible: return FVisible;
    }
    return 0;
}

// The entry point for values from files and streams. PropId itself indexes PropMax and must be
// valid. Visible has a maximum of 1, so 2 is refused rather than taken as true, while offsets and
// image sizes accept any integer.
void TRVBackgroundProperties::SetPropertyValue(TRVBackgroundPropertyId PropId, Integer Value) {
    // An ordinal outside its enumeration (from a damaged file) is refused, never stored.
    if (PropMax[PropId] >= 0 && (Value < 0 || Value > PropMax[PropId]))
        throw rtl::EConvertError(u"Invalid value of background property " + RVAnsiToUnicodeByBytes(PropNames[PropId]));
    // Goes through the typed setters, which end in StoreProperty, so loaded values get the same
    // coupling and notification as values set from code.
    switch (PropId) {
    case rvbpidHorizontalAlignment: SetHorizontalAlignment(static_cast<TRVBackgroundHorizontalAlignment>(Value)); break;
    case rvbpidVerticalAlignment: SetVerticalAlignment(static_cast<TRVBackgroundVerticalAlignment>(Value)); break;
    case rvbpidHorizontalSizeKind: SetHorizontalSizeKind(static_cast<TRVBackgroundSize>(Value)); break;
    case rvbpidVerticalSizeKind: SetVerticalSizeKind(static_cast<TRVBackgroundSize>(Value)); break;
    case rvbpidHorizontalOffsetKind: SetHorizontalOffsetKind(static_cast<TRVDualSignedLengthKind>(Value)); break;
    case rvbpidVerticalOffsetKind: SetVerticalOffsetKind(static_cast<TRVDualSignedLengthKind>(Value)); break;
    case rvbpidHorizontalOffset: SetHorizontalOffset(Value); break;
    case rvbpidVerticalOffset: SetVerticalOffset(Value); break;
    case rvbpidImageWidth: SetImageWidth(Value); break;
    case rvbpidImageHeight: SetImageHeight(Value); break;
    case rvbpidAttachment: SetAttachment(static_cast<TRVBackgroundAttachment>(Value)); break;
    case rvbpidHorizontalRepeat: SetHorizontalRepeat(static_cast<TRVBackgroundRepeat>(Value)); break;
    case rvbpidVerticalRepeat: SetVerticalRepeat(static_cast<TRVBackgroundRepeat>(Value)); break;
    case rvbpidVisible: SetVisible(Value != 0); break;
    }
}

// All the typed setters end here. An unchanged value returns at once, so OnChange is not fired for
// it. The value is not range-checked here; that is the job of SetPropertyValue.
void TRVBackgroundProperties::StoreProperty(TRVBackgroundPropertyId PropId, Integer Value) {
    if (GetPropertyValue(PropId) == Value) return;
    switch (PropId) {
    case rvbpidHorizontalAlignment: FHorizontalAlignment = static_cast<TRVBackgroundHorizontalAlignment>(Value); break;
    case rvbpidVerticalAlignment: FVerticalAlignment = static_cast<TRVBackgroundVerticalAlignment>(Value); break;
    case rvbpidHorizontalSizeKind:
    case rvbpidVerticalSizeKind: {
        auto k = static_cast<TRVBackgroundSize>(Value);
        // Keeps the rule that contain or cover is set on both axes or on neither; GetImageSize
        // relies on it and looks at the horizontal kind alone. Setting the horizontal kind to
        // cover makes the vertical one cover too; setting the vertical one to rvbszValue
        // afterwards turns the horizontal one into rvbszAuto.
        TRVBackgroundSize& self = PropId == rvbpidHorizontalSizeKind ? FHorizontalSizeKind : FVerticalSizeKind;
        TRVBackgroundSize& other = PropId == rvbpidHorizontalSizeKind ? FVerticalSizeKind : FHorizontalSizeKind;
        self = k;
        if (IsContainOrCover(k))
            other = k;
        else if (IsContainOrCover(other))
            other = rvbszAuto;
        break;
    }
    case rvbpidHorizontalOffsetKind: FHorizontalOffsetKind = static_cast<TRVDualSignedLengthKind>(Value); break;
    case rvbpidVerticalOffsetKind: FVerticalOffsetKind = static_cast<TRVDualSignedLengthKind>(Value); break;
    case rvbpidHorizontalOffset: FHorizontalOffset = Value; break;
    case rvbpidVerticalOffset: FVerticalOffset = Value; break;
    case rvbpidImageWidth: FImageWidth = Value; break;
    case rvbpidImageHeight: FImageHeight = Value; break;
    case rvbpidAttachment: FAttachment = static_cast<TRVBackgroundAttachment>(Value); break;
    case rvbpidHorizontalRepeat: FHorizontalRepeat = static_cast<TRVBackgroundRepeat>(Value); break;
    case rvbpidVerticalRepeat: FVerticalRepeat = static_cast<TRVBackgroundRepeat>(Value); break;
    case rvbpidVisible: FVisible = Value != 0; break;
    }
    // Fired after the coupling is finished, so a handler sees both axes in a consistent state and
    // is called once even if both changed.
    Changed();
}

// These setters take enumeration values as they come, without the range check of SetPropertyValue,
// so integers from outside should go through that method instead.
void TRVBackgroundProperties::SetAttachment(TRVBackgroundAttachment V) { StoreProperty(rvbpidAttachment, V); }
void TRVBackgroundProperties::SetHorizontalAlignment(TRVBackgroundHorizontalAlignment V) { StoreProperty(rvbpidHorizontalAlignment, V); }
void TRVBackgroundProperties::SetHorizontalOffset(TRVDualSignedLength V) { StoreProperty(rvbpidHorizontalOffset, V); }
void TRVBackgroundProperties::SetHorizontalOffsetKind(TRVDualSignedLengthKind V) { StoreProperty(rvbpidHorizontalOffsetKind, V); }
void TRVBackgroundProperties::SetHorizontalRepeat(TRVBackgroundRepeat V) { StoreProperty(rvbpidHorizontalRepeat, V); }
void TRVBackgroundProperties::SetImageHeight(TRVDualLength V) { StoreProperty(rvbpidImageHeight, V); }
void TRVBackgroundProperties::SetImageWidth(TRVDualLength V) { StoreProperty(rvbpidImageWidth, V); }
void TRVBackgroundProperties::SetVerticalAlignment(TRVBackgroundVerticalAlignment V) { StoreProperty(rvbpidVerticalAlignment, V); }
void TRVBackgroundProperties::SetVerticalOffset(TRVDualSignedLength V) { StoreProperty(rvbpidVerticalOffset, V); }
void TRVBackgroundProperties::SetVerticalOffsetKind(TRVDualSignedLengthKind V) { StoreProperty(rvbpidVerticalOffsetKind, V); }
void TRVBackgroundProperties::SetVerticalRepeat(TRVBackgroundRepeat V) { StoreProperty(rvbpidVerticalRepeat, V); }
void TRVBackgroundProperties::SetVisible(bool V) { StoreProperty(rvbpidVisible, V); }
void TRVBackgroundProperties::SetHorizontalSizeKind(TRVBackgroundSize V) { StoreProperty(rvbpidHorizontalSizeKind, V); }
void TRVBackgroundProperties::SetVerticalSizeKind(TRVBackgroundSize V) { StoreProperty(rvbpidVerticalSizeKind, V); }

// Uses the same test as SaveToRVF, so true means that no property lines would be written. The
// picture is not looked at.
bool TRVBackgroundProperties::AreAllNonImagePropertiesDefault() const {
    for (int i = 0; i < RVBackgroundPropertyCount; i++) {
        auto id = static_cast<TRVBackgroundPropertyId>(i);
        if (GetPropertyValue(id) != GetPropertyDefault(id)) return false;
    }
    return true;
}

// Compares the properties only: two backgrounds with different pictures can still be equal here.
bool TRVBackgroundProperties::IsEqual(const TRVBackgroundProperties& BP) const {
    return GetDifferentProperties(BP) == 0;
}

TRVBackgroundPropertyIds TRVBackgroundProperties::GetDifferentProperties(const TRVBackgroundProperties& BP) const {
    TRVBackgroundPropertyIds r = 0;
    for (int i = 0; i < RVBackgroundPropertyCount; i++) {
        auto id = static_cast<TRVBackgroundPropertyId>(i);
        // Bit i stands for the property with ordinal i. If only the horizontal offset (6) and the
        // visibility (13) differ, the result is 64 + 8192 = 8256.
        if (GetPropertyValue(id) != BP.GetPropertyValue(id)) r |= 1u << i;
    }
    return r;
}

namespace {
// Formats with at most two decimals and no trailing zeros: 50 gives "50%", 12.5 gives "12.5%" and
// 12.05 gives "12.05%". The sign is taken off first so that rounding works on the absolute value.
String PercentStr(long double Percent) {
    bool neg = Percent < 0;
    long double a = std::fabs(Percent);
    long long whole = static_cast<long long>(a);
    long long hundredths = static_cast<long long>(std::floor((a - whole) * 100 + 0.5L + 1e-19L));
    // Rounding can carry into the whole part: 99.996 has 99 whole and 100 hundredths, which
    // becomes 100 and 0 and is written as "100%".
    if (hundredths >= 100) { whole++; hundredths -= 100; }
    String r = (neg ? u"-" : u"") + RVIntToStrW(whole);
    if (hundredths != 0) {
        r += u'.';
        r += static_cast<Char>(u'0' + hundredths / 10);
        // A second digit of zero is dropped, while a first digit of zero is kept because it holds
        // the place.
        if (hundredths % 10 != 0) r += static_cast<Char>(u'0' + hundredths % 10);
    }
    return r + u"%";
}
}  // namespace

// Sizes store a percentage as a negative number of thousandths, hence the change of sign: -50000
// gives "50%".
String TRVBackgroundProperties::GetPercentStr_DL(TRVDualLength Value) {
    return PercentStr(-static_cast<long double>(Value) / 1000);
}

// Signed offsets have a separate kind field to mark percentages, so here the sign is a real one:
// -25000 gives "-25%".
String TRVBackgroundProperties::GetPercentStr_DSL(TRVDualSignedLength Value) {
    return PercentStr(static_cast<long double>(Value) / 1000);
}

// ---------------------------------------------------------------- RVF

Integer TRVBackgroundProperties::GetRVFLineCount() const {
    Integer n = 0;
    for (int i = 0; i < RVBackgroundPropertyCount; i++) {
        auto id = static_cast<TRVBackgroundPropertyId>(i);
        if (GetPropertyValue(id) != GetPropertyDefault(id)) n++;
    }
    return n;
}

// Writes one Name=number line for each value that differs from its default, for example
// HorizontalRepeat=1 for rvbrpNoRepeat. As defaults leave no trace, the lines restore the same
// state only when read into an object that is at its defaults. The numbers are ordinals, so
// reordering an enumeration would change the meaning of saved files.
void TRVBackgroundProperties::SaveToRVF(rtl::TStream* Stream) const {
    for (int i = 0; i < RVBackgroundPropertyCount; i++) {
        auto id = static_cast<TRVBackgroundPropertyId>(i);
        Integer v = GetPropertyValue(id);
        if (v != GetPropertyDefault(id)) RVWriteLine(Stream, GetPropertyName(id) + "=" + RVIntToStrA(v));
    }
}

// Reads one line written by SaveToRVF. A line without an equals sign or with an unknown name is
// skipped silently, but a known name with an ordinal out of range throws from SetPropertyValue.
// Names must match exactly, including case.
void TRVBackgroundProperties::ReadProperyFromString(const TRVRawByteString& s) {
    auto p = s.find('=');
    if (p == TRVRawByteString::npos) return;
    Integer v = RVStrToIntRaw(s.substr(p + 1));
    TRVRawByteString name = s.substr(0, p);
    for (int i = 0; i < RVBackgroundPropertyCount; i++)
        if (name == PropNames[i]) {
            SetPropertyValue(static_cast<TRVBackgroundPropertyId>(i), v);
            return;
        }
}

// ---------------------------------------------------------------- simple styles

namespace {
// An offset of 50 % of the free space centres the tile from either edge: with 200 free, near
// alignment gives 0 + 100 and far alignment 200 - 100. The alignment therefore need not be checked
// in that case.
bool CenteredAxis(int Align, TRVDualSignedLengthKind Kind, Integer Offset) {
    return Align == 1 || (Kind == rvdslkPercent && Offset == 50000);
}
}  // namespace

// Finds the simple style that describes the current settings, or rvbsOther if none fits. Invisible
// comes first, because a hidden picture leaves just the colour whatever the other values are.
// Unlike GetBackgroundStyle, it does not look at the attachment.
TRVItemBackgroundStyle TRVBackgroundProperties::GetItemBackgroundStyle() const {
    if (!FVisible) return rvbsColor;
    // Both sizes at 100 % of the area count as stretched. The test comes before those on repeat
    // modes, so these have no influence on it.
    if (FHorizontalSizeKind == rvbszValue && FVerticalSizeKind == rvbszValue && FImageWidth == -100000 &&
        FImageHeight == -100000)
        return rvbsStretched;
    bool bothAuto = FHorizontalSizeKind == rvbszAuto && FVerticalSizeKind == rvbszAuto;
    if (FHorizontalRepeat == rvbrpRepeat && FVerticalRepeat == rvbrpRepeat && bothAuto) return rvbsTiled;
    if (FHorizontalRepeat == rvbrpNoRepeat && FVerticalRepeat == rvbrpNoRepeat && bothAuto &&
        CenteredAxis(FHorizontalAlignment, FHorizontalOffsetKind, FHorizontalOffset) &&
        CenteredAxis(FVerticalAlignment, FVerticalOffsetKind, FVerticalOffset))
        return rvbsCentered;
    return rvbsOther;
}

// Each named style starts from the defaults so that nothing of the previous style remains.
// rvbsOther has no settings of its own: it keeps the current ones and makes the picture visible.
void TRVBackgroundProperties::SetItemBackgroundStyle(TRVItemBackgroundStyle Value) {
    switch (Value) {
    case rvbsColor:
    case rvbsTiled: ResetProperties(); break;
    case rvbsStretched:
        ResetProperties();
        FHorizontalSizeKind = FVerticalSizeKind = rvbszValue;
        FImageWidth = FImageHeight = -100000;
        FHorizontalRepeat = FVerticalRepeat = rvbrpNoRepeat;
        break;
    case rvbsCentered:
        ResetProperties();
        FHorizontalAlignment = rvbhaCenter;
        FVerticalAlignment = rvbvaCenter;
        FHorizontalRepeat = FVerticalRepeat = rvbrpNoRepeat;
        break;
    case rvbsOther: break;
    }
    // The fields above were written without notification. ResetProperties left FVisible false, so
    // switching it on here is a change and fires OnChange once, after the whole style is in place.
    SetVisible(Value != rvbsColor);
}

TBackgroundStyle TRVBackgroundProperties::GetBackgroundStyle() const {
    if (!FVisible) return bsNoBitmap;
    bool bothRepeat = FHorizontalRepeat == rvbrpRepeat && FVerticalRepeat == rvbrpRepeat;
    bool bothAuto = FHorizontalSizeKind == rvbszAuto && FVerticalSizeKind == rvbszAuto;
    // A picture attached to the content can match one named style only; the styles tested below
    // all require attachment to the owner.
    if (FAttachment == rvbatContent) return bothRepeat && bothAuto ? bsTiledAndScrolled : bsOther;
    if (FHorizontalSizeKind == rvbszValue && FVerticalSizeKind == rvbszValue && FImageWidth == -100000 &&
        FImageHeight == -100000)
        return bsStretched;
    if (bothRepeat && bothAuto) return bsTiled;
    // The centred and corner styles below all need a single picture in its natural size, so any
    // other combination is settled here.
    if (!(FHorizontalRepeat == rvbrpNoRepeat && FVerticalRepeat == rvbrpNoRepeat && bothAuto)) return bsOther;
    if (CenteredAxis(FHorizontalAlignment, FHorizontalOffsetKind, FHorizontalOffset) &&
        CenteredAxis(FVerticalAlignment, FVerticalOffsetKind, FVerticalOffset))
        return bsCentered;
    // Near edge: near alignment with no offset, or far alignment pushed by 100 %; far edge likewise.
    auto nearEdge = [](int Align, TRVDualSignedLengthKind K, Integer Off) {
        // With 200 free, far alignment and a 100 % offset give 200 - 200 = 0, the same place as
        // near alignment without an offset.
        return (Align == 0 && Off == 0) || (Align == 2 && K == rvdslkPercent && Off == 100000);
    };
    auto farEdge = [](int Align, TRVDualSignedLengthKind K, Integer Off) {
        return (Align == 0 && K == rvdslkPercent && Off == 100000) || (Align == 2 && Off == 0);
    };
    bool top = nearEdge(FVerticalAlignment, FVerticalOffsetKind, FVerticalOffset);
    bool bottom = farEdge(FVerticalAlignment, FVerticalOffsetKind, FVerticalOffset);
    bool left = nearEdge(FHorizontalAlignment, FHorizontalOffsetKind, FHorizontalOffset);
    bool right = farEdge(FHorizontalAlignment, FHorizontalOffsetKind, FHorizontalOffset);
    // An edge on one axis combined with the centre on the other, such as top centre, has no named
    // style and ends as bsOther.
    if (top && left) return bsTopLeft;
    if (top && right) return bsTopRight;
    if (bottom && left) return bsBottomLeft;
    if (bottom && right) return bsBottomRight;
    return bsOther;
}

void TRVBackgroundProperties::SetBackgroundStyle(TBackgroundStyle Value) {
    // Prepares a single unscaled picture attached to the owner, at the given alignment. It also
    // serves bsCentered, which differs from the corners in the alignment alone.
    auto corner = [this](TRVBackgroundHorizontalAlignment H, TRVBackgroundVerticalAlignment V) {
        ResetProperties();
        FAttachment = rvbatOwner;
        FHorizontalRepeat = FVerticalRepeat = rvbrpNoRepeat;
        FHorizontalAlignment = H;
        FVerticalAlignment = V;
    };
    switch (Value) {
    case bsNoBitmap:
    case bsTiled:
        ResetProperties();
        FAttachment = rvbatOwner;
        break;
    case bsStretched:
        ResetProperties();
        FAttachment = rvbatOwner;
        FHorizontalSizeKind = FVerticalSizeKind = rvbszValue;
        FImageWidth = FImageHeight = -100000;
        FHorizontalRepeat = FVerticalRepeat = rvbrpNoRepeat;
        break;
    // The reset leaves the attachment at rvbatContent, which is what GetBackgroundStyle uses to
    // tell this style from bsTiled.
    case bsTiledAndScrolled: ResetProperties(); break;
    case bsCentered: corner(rvbhaCenter, rvbvaCenter); break;
    case bsTopLeft: corner(rvbhaLeft, rvbvaTop); break;
    case bsTopRight: corner(rvbhaRight, rvbvaTop); break;
    case bsBottomLeft: corner(rvbhaLeft, rvbvaBottom); break;
    case bsBottomRight: corner(rvbhaRight, rvbvaBottom); break;
    case bsOther: break;
    }
    // As in SetItemBackgroundStyle, this comes last so that the handler sees the finished style.
    SetVisible(Value != bsNoBitmap);
}

void TRVBackgroundProperties::ConvertToDifferentUnits(const TRVStyle* ARVStyle, TRVStyleUnits OldUnits,
                                                      TRVStyleUnits NewUnits) {
    // Only positive sizes are lengths; zero and negative ones are percentages, which do not depend
    // on the unit and must stay untouched.
    if (FImageWidth > 0) SetImageWidth(ARVStyle->GetAsDifferentUnitsEx(FImageWidth, OldUnits, NewUnits));
    if (FImageHeight > 0) SetImageHeight(ARVStyle->GetAsDifferentUnitsEx(FImageHeight, OldUnits, NewUnits));
    // For offsets the kind, not the sign, marks a length, so negative absolute offsets are
    // converted too.
    if (FHorizontalOffsetKind == rvdslkAbsolute)
        SetHorizontalOffset(ARVStyle->GetAsDifferentUnitsEx(FHorizontalOffset, OldUnits, NewUnits));
    if (FVerticalOffsetKind == rvdslkAbsolute)
        SetVerticalOffset(ARVStyle->GetAsDifferentUnitsEx(FVerticalOffset, OldUnits, NewUnits));
}

// ---------------------------------------------------------------- geometry and drawing

void TRVBackgroundProperties::GetImageSize(TRVCoord AW, TRVCoord AH, const TRVStyle* ARVStyle, float PixelsPerInch,
                                           float ScaleX, float ScaleY, TRVCoord& W, TRVCoord& H) const {
    // The outputs are cleared first, so that an early return reports 0 x 0, which Draw and Print
    // take as no picture to draw.
    W = H = 0;
    Integer pw = GetOriginalImageWidth(), ph = GetOriginalImageHeight();
    // The natural size is converted from standard to device pixels if there is a style, and then
    // scaled. Without a style the picture's own pixels are used.
    TRVCoord W0 = RoundC(static_cast<long double>(ARVStyle ? ARVStyle->StandardPixelsToDevicePixelsX(pw, nullptr, PixelsPerInch, 0) : pw) * ScaleX);
    TRVCoord H0 = RoundC(static_cast<long double>(ARVStyle ? ARVStyle->StandardPixelsToDevicePixelsY(ph, nullptr, PixelsPerInch, 0) : ph) * ScaleY);
    // Besides skipping empty areas, this protects the divisions by W0 and H0 below.
    if (AW <= 0 || AH <= 0 || W0 <= 0 || H0 <= 0) return;
    if (FHorizontalSizeKind == rvbszAuto && FVerticalSizeKind == rvbszAuto) {
        W = W0;
        H = H0;
        return;
    }
    // Testing the horizontal kind is enough, as StoreProperty keeps contain and cover on both axes
    // together.
    if (IsContainOrCover(FHorizontalSizeKind)) {
        long double fx = static_cast<long double>(AW) / W0, fy = static_cast<long double>(AH) / H0;
        // Contain takes the smaller factor so that the whole picture fits, cover the larger one so
        // that no part of the area is left bare. For a 200 x 100 picture in a 400 x 300 area the
        // factors are 2 and 3: contain gives 400 x 200 and cover 600 x 300.
        long double f = FHorizontalSizeKind == rvbszContain ? std::min(fx, fy) : std::max(fx, fy);
        W = RoundC(W0 * f);
        H = RoundC(H0 * f);
        return;
    }
    auto length = [&](TRVDualLength V, TRVCoord Area, bool X) -> TRVCoord {
        // Negative values are thousandths of a percent of the area: -50000 in an area of 400 gives
        // 200. Others are lengths in the style's units, or plain pixels without a style.
        if (V < 0) return RoundC(-static_cast<long double>(V) * Area / 100000);
        if (!ARVStyle) return static_cast<TRVCoord>(V);
        return X ? ARVStyle->GetAsDevicePixelsX(V, nullptr, PixelsPerInch, 0, false)
                 : ARVStyle->GetAsDevicePixelsY(V, nullptr, PixelsPerInch, 0, false);
    };
    if (FHorizontalSizeKind == rvbszValue) W = length(FImageWidth, AW, true);
    if (FVerticalSizeKind == rvbszValue) H = length(FImageHeight, AH, false);
    if (IsContainOrCover(FVerticalSizeKind)) {
        H = 0;
        return;
    }
    // An automatic axis follows the other one and keeps the proportions, so the explicit lengths
    // must be computed first: a 200 x 100 picture with a height of 50 becomes 100 wide. Both axes
    // being automatic was handled above, so one of these two lines at most applies.
    if (FHorizontalSizeKind == rvbszAuto) W = RoundC(static_cast<long double>(W0) * H / H0);
    if (FVerticalSizeKind == rvbszAuto) H = RoundC(static_cast<long double>(H0) * W / W0);
}

// W and H must be the results of GetImageSize, since alignment and percentages depend on the space
// the tile leaves free. Only absolute offsets are converted here; percentages are passed on
// unconverted for AxisPosition to resolve.
void TRVBackgroundProperties::GetImagePosition(TRVCoord AW, TRVCoord AH, TRVCoord W, TRVCoord H,
                                               const TRVStyle* ARVStyle, float PixelsPerInch, TRVCoord& X,
                                               TRVCoord& Y) const {
    TRVCoord ox = 0, oy = 0;
    if (FHorizontalOffsetKind == rvdslkAbsolute && FHorizontalOffset != 0)
        ox = ARVStyle ? ARVStyle->GetAsDevicePixelsX(FHorizontalOffset, nullptr, PixelsPerInch, 0, false)
                      : FHorizontalOffset;
    if (FVerticalOffsetKind == rvdslkAbsolute && FVerticalOffset != 0)
        oy = ARVStyle ? ARVStyle->GetAsDevicePixelsY(FVerticalOffset, nullptr, PixelsPerInch, 0, false)
                      : FVerticalOffset;
    X = AxisPosition(FHorizontalAlignment, AW - W, FHorizontalOffset, FHorizontalOffsetKind, ox, FHorizontalRepeat, W);
    Y = AxisPosition(FVerticalAlignment, AH - H, FVerticalOffset, FVerticalOffsetKind, oy, FVerticalRepeat, H);
}

// Paints the colour and the picture in the area, limited to AClipRect. The tiles are placed
// relative to the whole area and not to the clip, so repainting a small part gives the same
// pattern as painting everything.
void TRVBackgroundProperties::Draw(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, const fmx::TRectF& AOwnerRect,
                                   const fmx::TRectF& AContentRect, TRVColor Color, TRVOpacity Opacity, bool Clipping,
                                   bool PrintSimulation, TRVGraphicInterface* GraphicInterface, TCustomRVData*,
                                   rtl::TObject*, bool AllowThumbnails, const TRVStyle* ARVStyle, float PixelsPerInch,
                                   float ScaleX, float ScaleY) {
    fmx::TRectF area = AOwnerRect;
    // With content attachment the area covers both the owner and the content rectangle, so sizes
    // and alignment refer to the two together.
    if (FAttachment == rvbatContent) fmx::UnionRect(area, AOwnerRect, AContentRect);
    if (area.Width() == 0 || area.Height() == 0) return;
    fmx::TRectF clip;
    fmx::IntersectRect(clip, AClipRect, area);
    // W and H stay 0 when the picture is hidden or empty, and the test for the colour fill below
    // relies on that.
    TRVCoord W = 0, H = 0, X = 0, Y = 0;
    TRVGraphicFM* graphic = nullptr;
    if (FVisible && !IsEmptyImage()) {
        GetImageSize(area.Width(), area.Height(), ARVStyle, PixelsPerInch, ScaleX, ScaleY, W, H);
        if (W > 0 && H > 0) {
            graphic = GetImage();
            // Thumbnails are worth keeping only where the canvas cannot scale pictures quickly
            // itself.
            if (AllowThumbnails && !GraphicInterface->FastImageScaling(RVCanvas)) {
                UpdateThumbnail(nullptr, nullptr, static_cast<Integer>(W), static_cast<Integer>(H), ARVStyle,
                                PixelsPerInch);
                // This pointer belongs to FImageCopy, so the thumbnail must not be freed or
                // rebuilt before the drawing below is done.
                if (FHasThumbnail) graphic = FImageCopy.get();
            }
            GetImagePosition(area.Width(), area.Height(), W, H, ARVStyle, PixelsPerInch, X, Y);
        }
    }
    // Stays null without Clipping, which tells both exits below that there is no canvas state to
    // restore.
    fmx::TCanvasSaveState* state = nullptr;
    if (Clipping) {
        state = GraphicInterface->SaveCanvasState(RVCanvas);
        GraphicInterface->IntersectClipRect(RVCanvas, clip.Left, clip.Top, clip.Right, clip.Bottom);
    }
    try {
        // The fill is skipped under an opaque picture that hides it anyway. It is needed if
        // something can show through or if there is no picture to draw. A Color of 0 means no
        // fill.
        if (Color != 0 && Opacity > 0 && (IsSemitransparent() || W <= 0 || H <= 0))
            GraphicInterface->FillRectAlpha(RVCanvas, clip, Color, RVOpacityToAlpha(Opacity));
        if (graphic && !graphic->Empty() && W > 0 && H > 0) {
            try {
                ForEachTile(GraphicInterface, RVCanvas, FHorizontalRepeat, FVerticalRepeat, X, Y, W, H, area, clip,
                    [&](const fmx::TRectF& r) {
                        // Compared with the picture actually drawn, which may be the thumbnail.
                        // The tolerance absorbs float rounding, so that a tile of matching size
                        // takes the unscaled route.
                        bool unscaled = std::fabs(r.Width() - graphic->Width()) < 0.001f &&
                                        std::fabs(r.Height() - graphic->Height()) < 0.001f;
                        if (FHasThumbnail && graphic == FImageCopy.get() && !PrintSimulation)
                            unscaled ? GraphicInterface->DrawBitmap(RVCanvas, r.Left, r.Top, graphic, true)
                                     : GraphicInterface->StretchDrawBitmap(RVCanvas, r, graphic, true);
                        else if (PrintSimulation)
                            RVDrawOrPrintBitmap(RVCanvas, nullptr, graphic, true, GraphicInterface, !unscaled, r.Left,
                                                r.Top, r.Width(), r.Height());
                        else if (unscaled)
                            GraphicInterface->DrawGraphic(RVCanvas, r.Left, r.Top, graphic, true);
                        else
                            GraphicInterface->StretchDrawGraphic(RVCanvas, r, graphic, true);
                    });
            } catch (...) {
                rtl::InputFailureOnly();
                // A picture that fails to draw leaves the background partly drawn.
            }
        }
    } catch (...) {
        // The canvas state must be restored on this path too, or the clipping set above would stay
        // in force for whatever is drawn next.
        if (state) GraphicInterface->RestoreCanvasState(RVCanvas, state);
        throw;
    }
    if (state) GraphicInterface->RestoreCanvasState(RVCanvas, state);
}

// ---------------------------------------------------------------- thumbnails and printing

bool TRVBackgroundProperties::SupportsThumbnails() const {
    if (FPicture) return FPicture->Graphic() && RVThumbnailMaker() && RVThumbnailMaker()->IsAllowedFor(FPicture->Graphic());
    if (FGraphicHolder) return FGraphicHolder->SupportsThumbnails();
    return false;
}

// The copy and the flag are cleared together; Draw uses FImageCopy whenever FHasThumbnail is set
// and would otherwise follow a null pointer.
void TRVBackgroundProperties::FreeThumbnail() {
    FImageCopy.reset();
    FHasThumbnail = false;
}

// Brings the thumbnail in line with the size about to be drawn: it is built when missing or of
// another size, kept when it still fits and dropped when no longer needed. Changes of the picture
// itself are not detected here, which is why AssignImage frees the thumbnail.
void TRVBackgroundProperties::UpdateThumbnail(TCustomRVData*, rtl::TObject*, Integer ImgWidth, Integer ImgHeight,
                                              const TRVStyle*, float) {
    if (FVisible && !IsEmptyImage() && SupportsThumbnails() && ImgWidth >= 1 && ImgHeight >= 1 &&
        RVThumbnailMaker()) {
        TRVGraphicFM* g = GetImage();
        bool differs = ImgWidth != g->Width() || ImgHeight != g->Height();
        bool stale = !FImageCopy;
        if (FImageCopy && FHasThumbnail) {
            Integer w = ImgWidth, h = ImgHeight;
            // The maker may produce a size other than the one requested. Comparing the adjusted
            // size avoids rebuilding the same thumbnail on each draw.
            RVThumbnailMaker()->AdjustThumbnailSize(w, h);
            stale = w != FImageCopy->Width() || h != FImageCopy->Height();
        }
        if (differs && stale) {
            // The old copy goes first, so if the maker returns nothing, FHasThumbnail is false and
            // Draw falls back to the full picture.
            FreeThumbnail();
            auto bmp = RVThumbnailMaker()->MakeThumbnail(g, ImgWidth, ImgHeight);
            if (bmp) {
                FImageCopy = TRVRasterGraphicFM::CreateFromBitmap(std::move(bmp));
                FHasThumbnail = true;
            }
        }
    }
    // At its natural size the picture is drawn directly, so a thumbnail left from another size
    // would only take memory; the same goes for a hidden or empty background.
    if (FHasThumbnail && (IsEmptyImage() || !FVisible ||
                          (ImgWidth == GetOriginalImageWidth() && ImgHeight == GetOriginalImageHeight())))
        FreeThumbnail();
}

// Draws the part of the background that falls into ARect, laid out relative to AParentRect.
// Neighbouring parts printed by separate calls with the same parent therefore continue one
// pattern.
void TRVBackgroundProperties::Print(TRVFMXCanvas* RVCanvas, const fmx::TRectF& ARect, const fmx::TRectF& AParentRect,
                                    const TRVScreenAndDevice& sad, TRVColor Color, TRVOpacity Opacity, bool, bool,
                                    TCustomRVData* PrintingRVData, bool, TRVGraphicInterface* GraphicInterface,
                                    Integer, TRVColorMode) {
    fmx::TCanvasSaveState* state = GraphicInterface->SaveCanvasState(RVCanvas);
    // The full picture, never the thumbnail; a holder's picture is decoded only for the print.
    TRVGraphicFM* g = nullptr;
    // Starts as true so that the holder's clean-up below is skipped when the picture does not come
    // from GetGraphicTemporary.
    bool wasActive = true;
    if (FImageCopy && !FHasThumbnail)
        g = FImageCopy.get();
    else if (FPicture && FPicture->Graphic())
        g = FPicture->Graphic();
    else if (FGraphicHolder)
        g = FGraphicHolder->GetGraphicTemporary(wasActive);
    try {
        // Unlike in Draw, the colour is painted even under an opaque picture, and before the
        // picture so that it stays behind it.
        if (Color != 0 && Opacity != 0) GraphicInterface->FillRectAlpha(RVCanvas, ARect, Color, RVOpacityToAlpha(Opacity));
        if (g && !g->Empty() && FVisible) {
            const TRVStyle* style = PrintingRVData ? PrintingRVData->GetRVStyle() : nullptr;
            // The layout is computed in screen pixels, as in Draw, and converted to device units
            // afterwards, so the size and position rules are the same for both.
            TRVCoord AW = RVDeviceToScreenX(sad, AParentRect.Width()), AH = RVDeviceToScreenY(sad, AParentRect.Height());
            TRVCoord W, H, X = 0, Y = 0;
            GetImageSize(AW, AH, style, static_cast<float>(sad.ppiyScreen), 1, 1, W, H);
            if (W > 0 && H > 0) {
                GetImagePosition(AW, AH, W, H, style, static_cast<float>(sad.ppiyScreen), X, Y);
                // Converted only after GetImagePosition, which needs the size and the area in the
                // same screen units.
                W = RVScreenToDeviceX(sad, W);
                H = RVScreenToDeviceY(sad, H);
                X = RVScreenToDeviceX(sad, X);
                Y = RVScreenToDeviceY(sad, Y);
                GraphicInterface->IntersectClipRect(RVCanvas, ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
                ForEachTile(GraphicInterface, RVCanvas, FHorizontalRepeat, FVerticalRepeat, X, Y, W, H, AParentRect,
                    ARect, [&](const fmx::TRectF& r) {
                        RVDrawOrPrintBitmap(RVCanvas, nullptr, g, true, GraphicInterface, true, r.Left, r.Top, W, H);
                    });
            }
        }
    } catch (...) {
        // The temporary picture and the canvas state are given back on failure just as at the
        // normal end, so any new clean-up step has to be added in both places.
        if (!wasActive && FGraphicHolder) FGraphicHolder->FinalizeGetGraphicTemporary(wasActive);
        GraphicInterface->RestoreCanvasState(RVCanvas, state);
        throw;
    }
    if (!wasActive && FGraphicHolder) FGraphicHolder->FinalizeGetGraphicTemporary(wasActive);
    GraphicInterface->RestoreCanvasState(RVCanvas, state);
}

// ---------------------------------------------------------------- backgrounds

namespace {

// Narrows each character by itself, which is correct for ASCII only. That suffices for the
// percentage strings, made of digits, a sign, a point and a percent sign.
TRVAnsiString CssBgAscii(const String& S) { return TRVAnsiString(S.begin(), S.end()); }

// An empty value gives an empty result, so properties at their default produce no declaration.
// ValueOnly returns the bare value; otherwise the result looks like "background-repeat:
// repeat-x;".
TRVAnsiString CssBgProperty(const char* Name, const TRVAnsiString& Value, bool ValueOnly) {
    if (Value.empty() || ValueOnly) return Value;
    return TRVAnsiString(Name) + Value + ";";
}

// A signed offset: a percentage or a CSS length.
TRVAnsiString CssBgOffsetValue(TRVDualSignedLength Value, TRVDualSignedLengthKind Kind, const TRVStyle* RVStyle) {
    // The percentage is written as stored, because a CSS position percentage also refers to the
    // free space, as in AxisPosition.
    if (Kind == rvdslkPercent) return CssBgAscii(TRVBackgroundProperties::GetPercentStr_DSL(Value));
    return RVStyle ? RVStyle->GetCSSSize(Value) : std::to_string(Value) + "px";
}

// A size: a percentage for 0 or less, else a CSS length.
TRVAnsiString CssBgSizeValue(TRVDualLength Value, const TRVStyle* RVStyle) {
    // For example, -50000 is written as "50%". Without a style a positive value is written as a
    // number of pixels.
    if (Value <= 0) return CssBgAscii(TRVBackgroundProperties::GetPercentStr_DL(Value));
    return RVStyle ? RVStyle->GetCSSSize(Value) : std::to_string(Value) + "px";
}

// Builds the value for one axis: far alignment with an offset of 10000 as a percentage gives
// "right 10%". Near alignment writes its keyword only if WriteDefault is set, so the same offset
// can also appear alone as "10%".
TRVAnsiString CssBgPosition(const char* Default, const char* Center, const char* Far, Integer Alignment,
    TRVDualSignedLength Offset, TRVDualSignedLengthKind Kind, const TRVStyle* RVStyle, bool WriteDefault) {
    TRVAnsiString v;
    if (Alignment == 1) v = Center;
    else if (Alignment == 2) v = Far;
    else if (WriteDefault) v = Default;
    // The centre takes no offset, in line with AxisPosition, so the page and the drawn background
    // agree.
    if (Alignment != 1 && Offset != 0) {
        if (!v.empty()) v += ' ';
        v += CssBgOffsetValue(Offset, Kind, RVStyle);
    }
    return v;
}

}  // namespace

// Returns an empty string for left alignment without an offset, unless WriteDefault asks for the
// keyword to be written.
TRVAnsiString RVGetCSSBackgroundPositionX(const TRVBackgroundProperties* B, const TRVStyle* RVStyle, bool ValueOnly,
    bool WriteDefault) {
    return CssBgProperty("background-position-x: ",
        CssBgPosition("left", "center", "right", B->HorizontalAlignment(), B->HorizontalOffset(), B->HorizontalOffsetKind(),
            RVStyle, WriteDefault),
        ValueOnly);
}

TRVAnsiString RVGetCSSBackgroundPositionY(const TRVBackgroundProperties* B, const TRVStyle* RVStyle, bool ValueOnly,
    bool WriteDefault) {
    return CssBgProperty("background-position-y: ",
        CssBgPosition("top", "center", "bottom", B->VerticalAlignment(), B->VerticalOffset(), B->VerticalOffsetKind(),
            RVStyle, WriteDefault),
        ValueOnly);
}

TRVAnsiString RVGetCSSBackgroundRepeat(const TRVBackgroundProperties* B, bool ValueOnly, bool WriteDefault) {
    TRVAnsiString v;
    const TRVBackgroundRepeat h = B->HorizontalRepeat(), vr = B->VerticalRepeat();
    if (h == rvbrpRepeat) {
        // Repeating on both axes is the initial value in CSS, so it can be left out unless
        // WriteDefault is set.
        if (vr == rvbrpRepeat) v = WriteDefault ? "repeat" : "";
        else if (vr == rvbrpNoRepeat) v = "repeat-x";
        else v = "repeat space";
    } else if (h == rvbrpNoRepeat) {
        if (vr == rvbrpRepeat) v = "repeat-y";
        else if (vr == rvbrpNoRepeat) v = "no-repeat";
        else v = "no-repeat space";
    }
    return CssBgProperty("background-repeat: ", v, ValueOnly);
}

TRVAnsiString RVGetCSSBackgroundSize(const TRVBackgroundProperties* B, const TRVStyle* RVStyle, bool ValueOnly,
    bool WriteDefault) {
    TRVAnsiString v;
    const TRVBackgroundSize h = B->HorizontalSizeKind(), vk = B->VerticalSizeKind();
    if (h == rvbszAuto && vk == rvbszAuto) {
        if (WriteDefault) v = "auto";
    } else if (h == rvbszContain) {
        v = "contain";
    } else if (h == rvbszCover) {
        v = "cover";
    } else {
        v = h == rvbszAuto ? TRVAnsiString("auto") : CssBgSizeValue(B->ImageWidth(), RVStyle);
        // The height is written only when it is explicit, since CSS takes a missing second value
        // as auto. An automatic width with a height of -50000 gives "auto 50%".
        if (vk == rvbszValue) v += " " + CssBgSizeValue(B->ImageHeight(), RVStyle);
    }
    return CssBgProperty("background-size: ", v, ValueOnly);
}
