// Background picture of a document, table or cell and its placement: alignment and offset on
// each axis, size (natural, contain, cover, a length or a percentage), repetition, attachment and
// visibility. Computes where the tiles go and draws them through the drawing interface, maps the
// placement to and from the two simple background-style enumerations, and stores itself in RVF as
// name=value lines.
#pragma once

#include <memory>

#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVGrCache.h"
#include "foundation/fmxRVGrIn.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

class TCustomRVData;

// A length in style units (0 or more) or minus a percentage × 1000 (-100000 = 100 %).
using TRVDualLength = Integer;
// A signed length in style units or a percentage × 1000, by a separate kind.
using TRVDualSignedLength = Integer;
enum TRVDualSignedLengthKind { rvdslkAbsolute, rvdslkPercent };

enum TRVBackgroundHorizontalAlignment { rvbhaLeft, rvbhaCenter, rvbhaRight };
enum TRVBackgroundVerticalAlignment { rvbvaTop, rvbvaCenter, rvbvaBottom };
enum TRVBackgroundSize { rvbszAuto, rvbszContain, rvbszCover, rvbszValue };
enum TRVBackgroundRepeat { rvbrpRepeat, rvbrpNoRepeat, rvbrpSpace };
enum TRVBackgroundAttachment { rvbatContent, rvbatOwner };

// The placement properties, in the order of the RVF lines and of the name table.
enum TRVBackgroundPropertyId {
    rvbpidHorizontalAlignment, rvbpidVerticalAlignment, rvbpidHorizontalSizeKind, rvbpidVerticalSizeKind,
    rvbpidHorizontalOffsetKind, rvbpidVerticalOffsetKind, rvbpidHorizontalOffset, rvbpidVerticalOffset,
    rvbpidImageWidth, rvbpidImageHeight, rvbpidAttachment, rvbpidHorizontalRepeat, rvbpidVerticalRepeat,
    rvbpidVisible
};
constexpr int RVBackgroundPropertyCount = 14;
using TRVBackgroundPropertyIds = unsigned;  // bit (1 << id) per property

enum TRVItemBackgroundStyle { rvbsColor, rvbsStretched, rvbsTiled, rvbsCentered, rvbsOther };
enum TBackgroundStyle {
    bsNoBitmap, bsStretched, bsTiled, bsTiledAndScrolled, bsCentered, bsTopLeft, bsTopRight, bsBottomLeft,
    bsBottomRight, bsOther
};

class TRVBackgroundProperties : public rtl::TPersistent, public rtl::IPublishedProperties {
public:
    // With AUseRVPicture a picture object is created and owned.
    TRVBackgroundProperties(bool AUseRVPicture, rtl::TPersistent* AOwnerComponent);
    ~TRVBackgroundProperties() override;
    String ClassName() const override { return u"TRVBackgroundProperties"; }
    // Copies the fourteen placement properties (not the picture) from another background.
    void Assign(const rtl::TPersistent* ASource) override;

    // ---- picture
    // Sets the picture. With a picture object, the object holds a clone of AImage (the caller
    // keeps AImage). Otherwise with Copy the background keeps its own clone; without Copy it
    // takes ownership of AImage. Null clears the picture.
    void AssignImage(TRVGraphicFM* AImage, TCustomRVData* ARVData, bool Copy, rtl::TObject* BackgroundOwner);
    void FreeImage();
    TRVGraphicFM* GetImage() const;
    Integer GetOriginalImageWidth() const;
    Integer GetOriginalImageHeight() const;
    bool IsEmptyImage() const;
    TRVPictureFM* Picture() const { return FPicture.get(); }
    // The graphic cache the picture's holder belongs to (a document root's cache while the owner
    // is inserted in a document; nil otherwise): the holder moves there, later holders start there.
    void SetGraphicCache(TRVGraphicCache* Cache);
    TRVGraphicCache* GraphicCache() const { return FGraphicCache; }

    // ---- state
    void ResetProperties();
    bool AreAllNonImagePropertiesDefault() const;
    bool AreAllPropertiesDefault() const { return AreAllNonImagePropertiesDefault() && IsEmptyImage(); }
    bool IsVisible() const { return FVisible && !IsEmptyImage(); }
    bool IsSemitransparentImagePlacement() const {
        return FHorizontalRepeat != rvbrpRepeat || FVerticalRepeat != rvbrpRepeat;
    }
    bool IsSemitransparent() const;
    bool ScrollRequiresFullRedraw() const { return FVisible && FAttachment == rvbatOwner && !IsEmptyImage(); }

    // ---- drawing
    // The picture's size in device pixels for an area AW × AH (0 × 0 when nothing is drawn).
    void GetImageSize(TRVCoord AW, TRVCoord AH, const TRVStyle* ARVStyle, float PixelsPerInch, float ScaleX,
        float ScaleY, TRVCoord& W, TRVCoord& H) const;
    // The position of the first tile relative to the area's top-left corner.
    void GetImagePosition(TRVCoord AW, TRVCoord AH, TRVCoord W, TRVCoord H, const TRVStyle* ARVStyle,
        float PixelsPerInch, TRVCoord& X, TRVCoord& Y) const;
    void Draw(TRVFMXCanvas* RVCanvas, const fmx::TRectF& AClipRect, const fmx::TRectF& AOwnerRect,
        const fmx::TRectF& AContentRect, TRVColor Color, TRVOpacity Opacity, bool Clipping, bool PrintSimulation,
        TRVGraphicInterface* GraphicInterface, TCustomRVData* RVData, rtl::TObject* BackgroundOwner,
        bool AllowThumbnails, const TRVStyle* ARVStyle, float PixelsPerInch, float ScaleX, float ScaleY);

    // Prints on a device canvas: ARect is filled with the colour, the picture is placed in
    // AParentRect by the same rules in screen pixels and drawn in device units clipped to ARect.
    void Print(TRVFMXCanvas* RVCanvas, const fmx::TRectF& ARect, const fmx::TRectF& AParentRect,
        const TRVScreenAndDevice& sad, TRVColor Color, TRVOpacity Opacity, bool Printing, bool Preview,
        TCustomRVData* PrintingRVData, bool ItemBackgroundLayer, TRVGraphicInterface* GraphicInterface,
        Integer PageNo, TRVColorMode ColorMode);
    // Makes (or drops) the scaled copy of the picture used to draw it at ImgWidth x ImgHeight.
    void UpdateThumbnail(TCustomRVData* RVData, rtl::TObject* BackgroundOwner, Integer ImgWidth, Integer ImgHeight,
        const TRVStyle* ARVStyle, float PixelsPerInch);
    bool SupportsThumbnails() const;
    void FreeThumbnail();
    bool HasThumbnail() const { return FHasThumbnail; }
    TRVGraphicFM* Thumbnail() const { return FHasThumbnail ? FImageCopy.get() : nullptr; }

    // ---- simple styles
    TRVItemBackgroundStyle GetItemBackgroundStyle() const;
    void SetItemBackgroundStyle(TRVItemBackgroundStyle Value);
    TBackgroundStyle GetBackgroundStyle() const;
    void SetBackgroundStyle(TBackgroundStyle Value);

    void ConvertToDifferentUnits(const TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);

    // The fourteen placement properties, published in identifier order under their names
    // (enumerations by their member names, offsets and sizes as integers, Visible as a Boolean)
    // with their defaults, so that they are read and written by name and streamed. A write by
    // name goes through the property's writer, so an undoable descendant records it.
    const rtl::TPropList& PublishedProperties() const override;

    // ---- properties by identifier
    static TRVAnsiString GetPropertyName(TRVBackgroundPropertyId PropId);
    static Integer GetPropertyDefault(TRVBackgroundPropertyId PropId);
    Integer GetPropertyValue(TRVBackgroundPropertyId PropId) const;
    // Writes through the property's writer (notifications and coupling run).
    void SetPropertyValue(TRVBackgroundPropertyId PropId, Integer Value);
    bool IsEqual(const TRVBackgroundProperties& BP) const;
    TRVBackgroundPropertyIds GetDifferentProperties(const TRVBackgroundProperties& BP) const;
    static String GetPercentStr_DL(TRVDualLength Value);
    static String GetPercentStr_DSL(TRVDualSignedLength Value);

    // ---- RVF
    Integer GetRVFLineCount() const;
    void SaveToRVF(rtl::TStream* Stream) const;
    // Applies one name=value line; a value that is not an integer raises rtl::EConvertError.
    void ReadProperyFromString(const TRVRawByteString& s);

    // ---- properties
    TRVBackgroundHorizontalAlignment HorizontalAlignment() const { return FHorizontalAlignment; }
    TRVBackgroundVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    TRVBackgroundSize HorizontalSizeKind() const { return FHorizontalSizeKind; }
    TRVBackgroundSize VerticalSizeKind() const { return FVerticalSizeKind; }
    TRVDualSignedLength HorizontalOffset() const { return FHorizontalOffset; }
    TRVDualSignedLength VerticalOffset() const { return FVerticalOffset; }
    TRVDualLength ImageWidth() const { return FImageWidth; }
    TRVDualLength ImageHeight() const { return FImageHeight; }
    TRVBackgroundRepeat HorizontalRepeat() const { return FHorizontalRepeat; }
    TRVBackgroundRepeat VerticalRepeat() const { return FVerticalRepeat; }
    TRVBackgroundAttachment Attachment() const { return FAttachment; }
    bool Visible() const { return FVisible; }
    TRVDualSignedLengthKind VerticalOffsetKind() const { return FVerticalOffsetKind; }
    TRVDualSignedLengthKind HorizontalOffsetKind() const { return FHorizontalOffsetKind; }

    // The writers: a changed value is stored and the change notified; an equal value changes
    // nothing. The size-kind writers keep the two axes consistent.
    virtual void SetAttachment(TRVBackgroundAttachment Value);
    virtual void SetHorizontalAlignment(TRVBackgroundHorizontalAlignment Value);
    virtual void SetHorizontalOffset(TRVDualSignedLength Value);
    virtual void SetHorizontalOffsetKind(TRVDualSignedLengthKind Value);
    virtual void SetHorizontalRepeat(TRVBackgroundRepeat Value);
    virtual void SetImageHeight(TRVDualLength Value);
    virtual void SetImageWidth(TRVDualLength Value);
    virtual void SetVerticalAlignment(TRVBackgroundVerticalAlignment Value);
    virtual void SetVerticalOffset(TRVDualSignedLength Value);
    virtual void SetVerticalOffsetKind(TRVDualSignedLengthKind Value);
    virtual void SetVerticalRepeat(TRVBackgroundRepeat Value);
    virtual void SetVisible(bool Value);
    virtual void SetHorizontalSizeKind(TRVBackgroundSize Value);
    virtual void SetVerticalSizeKind(TRVBackgroundSize Value);

    rtl::TNotifyEvent OnChange;

protected:
    void Changed();
    // The writers' work without the undo routing of descendants.
    void StoreProperty(TRVBackgroundPropertyId PropId, Integer Value);

private:
    rtl::TPersistent* FOwnerComponent;
    std::unique_ptr<TRVGraphicFM> FImageCopy;
    bool FHasThumbnail = false;
    std::unique_ptr<TRVGraphicHolder> FGraphicHolder;
    TRVGraphicCache* FGraphicCache = nullptr;
    std::unique_ptr<TRVPictureFM> FPicture;
    TRVBackgroundHorizontalAlignment FHorizontalAlignment = rvbhaLeft;
    TRVBackgroundVerticalAlignment FVerticalAlignment = rvbvaTop;
    TRVBackgroundSize FHorizontalSizeKind = rvbszAuto, FVerticalSizeKind = rvbszAuto;
    TRVDualSignedLength FHorizontalOffset = 0, FVerticalOffset = 0;
    TRVDualLength FImageWidth = -100000, FImageHeight = -100000;
    TRVBackgroundRepeat FHorizontalRepeat = rvbrpRepeat, FVerticalRepeat = rvbrpRepeat;
    TRVBackgroundAttachment FAttachment = rvbatContent;
    bool FVisible = false;
    TRVDualSignedLengthKind FVerticalOffsetKind = rvdslkAbsolute, FHorizontalOffsetKind = rvdslkAbsolute;
};

// A background whose owner may ask for every change to go through an undoable operation.
class TRVUndoableBackgroundProperties : public TRVBackgroundProperties {
public:
    using TRVBackgroundProperties::TRVBackgroundProperties;
    String ClassName() const override { return u"TRVUndoableBackgroundProperties"; }
    virtual bool UndoableMode() const = 0;
    // The owner records the change and applies it.
    virtual void ChangeUndoableProperty(const TRVAnsiString& PropName, Integer Value) = 0;

    void SetAttachment(TRVBackgroundAttachment Value) override { Route(rvbpidAttachment, Value); }
    void SetHorizontalAlignment(TRVBackgroundHorizontalAlignment Value) override { Route(rvbpidHorizontalAlignment, Value); }
    void SetHorizontalOffset(TRVDualSignedLength Value) override { Route(rvbpidHorizontalOffset, Value); }
    void SetHorizontalOffsetKind(TRVDualSignedLengthKind Value) override { Route(rvbpidHorizontalOffsetKind, Value); }
    void SetHorizontalRepeat(TRVBackgroundRepeat Value) override { Route(rvbpidHorizontalRepeat, Value); }
    void SetImageHeight(TRVDualLength Value) override { Route(rvbpidImageHeight, Value); }
    void SetImageWidth(TRVDualLength Value) override { Route(rvbpidImageWidth, Value); }
    void SetVerticalAlignment(TRVBackgroundVerticalAlignment Value) override { Route(rvbpidVerticalAlignment, Value); }
    void SetVerticalOffset(TRVDualSignedLength Value) override { Route(rvbpidVerticalOffset, Value); }
    void SetVerticalOffsetKind(TRVDualSignedLengthKind Value) override { Route(rvbpidVerticalOffsetKind, Value); }
    void SetVerticalRepeat(TRVBackgroundRepeat Value) override { Route(rvbpidVerticalRepeat, Value); }
    void SetVisible(bool Value) override { Route(rvbpidVisible, Value); }
    void SetHorizontalSizeKind(TRVBackgroundSize Value) override { Route(rvbpidHorizontalSizeKind, Value); }
    void SetVerticalSizeKind(TRVBackgroundSize Value) override { Route(rvbpidVerticalSizeKind, Value); }

private:
    void Route(TRVBackgroundPropertyId Id, Integer Value) {
        if (UndoableMode())
            ChangeUndoableProperty(GetPropertyName(Id), Value);
        else
            StoreProperty(Id, Value);
    }
};

// The CSS of a background's position, repetition and size: the bare value with ValueOnly, else
// "background-position-x: " (-y, repeat, size) + value + ";"; empty for an empty value. Default
// values are written only with WriteDefault.
TRVAnsiString RVGetCSSBackgroundPositionX(const TRVBackgroundProperties* Background, const TRVStyle* RVStyle,
    bool ValueOnly, bool WriteDefault);
TRVAnsiString RVGetCSSBackgroundPositionY(const TRVBackgroundProperties* Background, const TRVStyle* RVStyle,
    bool ValueOnly, bool WriteDefault);
TRVAnsiString RVGetCSSBackgroundRepeat(const TRVBackgroundProperties* Background, bool ValueOnly, bool WriteDefault);
TRVAnsiString RVGetCSSBackgroundSize(const TRVBackgroundProperties* Background, const TRVStyle* RVStyle,
    bool ValueOnly, bool WriteDefault);
