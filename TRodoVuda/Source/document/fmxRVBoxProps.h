// Box properties and positions of floating objects (sidenotes and text boxes): the rectangle's
// border, background, inner spacing, size and content placement (TRVBoxProperties), and where the
// rectangle goes (TRVBoxPosition). Both copy, convert between style units, take the box
// description the RTF and DOCX readers collect, answer numbered item properties (600..624 and
// 500..509) and store themselves as RVF extra-property lines ("box" + name = integer).
#pragma once

#include <memory>

#include "document/fmxRVItem.h"
#include "fmx/Types.h"
#include "foundation/fmxRVFormatTypes.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"
#include "style/fmxRVStyle.h"

// The box description the RTF and DOCX readers collect.
class TRVRTFBoxProperties;
class TRVRTFBoxPosition;

enum TRVBoxWidthType : Byte {
    rvbwtAbsolute, rvbwtRelPage, rvbwtRelMainTextArea, rvbwtRelLeftMargin, rvbwtRelRightMargin,
    rvbwtRelInnerMargin, rvbwtRelOuterMargin
};
enum TRVBoxHeightType : Byte {
    rvbhtAbsolute, rvbhtRelPage, rvbhtRelMainTextArea, rvbhtRelTopMargin, rvbhtRelBottomMargin, rvbhtAuto
};
// A length in style units (absolute type or kind) or thousandths of a percent (relative size,
// percent position).
using TRVFloatSize = Integer;
using TRVFloatPosition = Integer;
enum TRVHorizontalAnchor : Byte {
    rvhanCharacter, rvhanPage, rvhanMainTextArea, rvhanLeftMargin, rvhanRightMargin, rvhanInnerMargin,
    rvhanOuterMargin
};
enum TRVVerticalAnchor : Byte {
    rvvanLine, rvvanParagraph, rvvanPage, rvvanMainTextArea, rvvanTopMargin, rvvanBottomMargin
};
enum TRVFloatPositionKind : Byte { rvfpkAlignment, rvfpkAbsPosition, rvfpkPercentPosition };
enum TRVFloatHorizontalAlignment : Byte { rvfphalLeft, rvfphalCenter, rvfphalRight };
enum TRVFloatVerticalAlignment : Byte { rvfpvalTop, rvfpvalCenter, rvfpvalBottom };
enum TRVFloatPositionInText : Byte { rvpitAboveText, rvpitBelowText };

// Numbered properties of the box properties (600..624) and of the box position (500..509).
enum : Integer {
    rvboxWidth = 600, rvboxHeight, rvboxWidthType, rvboxHeightType, rvboxBorderColor,
    rvboxBorderWidth, rvboxBorderInternalWidth, rvboxBorderStyle, rvboxBorderVisibleLeft,
    rvboxBorderVisibleTop, rvboxBorderVisibleRight, rvboxBorderVisibleBottom, rvboxBorderOffsetLeft,
    rvboxBorderOffsetTop, rvboxBorderOffsetRight, rvboxBorderOffsetBottom, rvboxColor,
    rvboxPaddingLeft, rvboxPaddingTop, rvboxPaddingRight, rvboxPaddingBottom, rvboxContentVAlign,
    rvboxOpacity, rvboxBorderColorOpacity, rvboxColorOpacity,
    rvboxFirst = rvboxWidth, rvboxLast = rvboxColorOpacity
};
enum : Integer {
    rvboxposHorizontalAnchor = 500, rvboxposHorizontalPositionKind, rvboxposHorizontalOffset,
    rvboxposHorizontalAlignment, rvboxposVerticalAnchor, rvboxposVerticalPositionKind, rvboxposVerticalOffset,
    rvboxposVerticalAlignment, rvboxposRelativeToCell, rvboxposPositionInText,
    rvboxposFirst = rvboxposHorizontalAnchor, rvboxposLast = rvboxposPositionInText
};

// Inner spacing of a box: Left and Right 10, Top and Bottom 5 style units by default.
class TRVBoxPaddingRect : public TRVRect {
public:
    explicit TRVBoxPaddingRect(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVBoxPaddingRect"; }
    const rtl::TPropList& PublishedProperties() const override;
};

// The border of a box: a single line by default; its offsets are a TRVBoxPaddingRect and are
// never used negative.
class TRVBoxBorder : public TRVBorder {
public:
    explicit TRVBoxBorder(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVBoxBorder"; }
    const rtl::TPropList& PublishedProperties() const override;
    std::unique_ptr<TRVRect> CreateBorderOffsets() override;
    bool AllowNegativeOffsets() const override { return false; }
};

// The background of a box: opaque white by default; its offsets are a TRVBoxPaddingRect and are
// never used negative.
class TRVBoxBackgroundRect : public TRVBackgroundRect {
public:
    explicit TRVBoxBackgroundRect(rtl::TPersistent* AOwner = nullptr);
    String ClassName() const override { return u"TRVBoxBackgroundRect"; }
    void DefineProperties(rtl::TFiler* Filer) override;
    std::unique_ptr<TRVRect> CreateBorderOffsets() override;
    bool AllowNegativeOffsets() const override { return false; }
};

// Border, background, inner spacing, size and content placement of a floating box.
class TRVBoxProperties : public rtl::TPersistent {
public:
    TRVBoxProperties();
    ~TRVBoxProperties() override;
    String ClassName() const override { return u"TRVBoxProperties"; }

    // From other box properties: border, background, sizes, types and VAlign.
    void Assign(const rtl::TPersistent* Source) override;
    // From the readers' box description (lengths in EMU).
    void AssignFromRTF(const TRVRTFBoxProperties* Source, const TRVStyle* ARVStyle);
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);

    // Effective inner spacing of one side in device pixels: the larger of the border's total
    // line width plus its offset, and the background's offset (negative offsets count as 0).
    TRVCoord GetTotalLeftPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinLineWidth) const;
    TRVCoord GetTotalRightPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinLineWidth) const;
    TRVCoord GetTotalTopPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinLineWidth) const;
    TRVCoord GetTotalBottomPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD, float PixelsPerInch,
        float MinLineWidth) const;
    // The same in screen pixels.
    TRVCoord GetTotalLeftPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    TRVCoord GetTotalRightPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    TRVCoord GetTotalTopPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    TRVCoord GetTotalBottomPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    TRVCoord GetMinWidth(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    TRVCoord GetMinHeight(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const;
    // ExternalRect moved inwards by the four spacings.
    fmx::TRectF GetInternalRect(const fmx::TRectF& ExternalRect, const TRVStyle* ARVStyle, float PixelsPerInch,
        float MinLineWidth) const;

    // Numbered properties 600..624; False for any other identifier. An ordinal outside its
    // enumeration is not stored (the call still answers True).
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value);
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) const;
    bool GetExtraIntPropertyReformat(Integer Prop, TRVReformatType& Reformat) const;
    // An RVF line "box<name>=<value>"; False for a name of no box property. A value that is not an
    // integer, or an ordinal outside its enumeration, raises rtl::EConvertError.
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value);
    // The number of lines SaveRVFExtraProperties writes.
    Integer GetChangedPropertyCount() const;
    // One "name=value" line per value that differs from its RVF default, colours in the legacy
    // form, their alpha bytes separately.
    void SaveRVFExtraProperties(rtl::TStream* Stream) const;

    TRVBoxBorder* Border() const { return FBorder.get(); }
    void SetBorder(const TRVBorder* Value) { FBorder->Assign(Value); }
    TRVBoxBackgroundRect* Background() const { return FBackground.get(); }
    void SetBackground(const TRVBackgroundRect* Value) { FBackground->Assign(Value); }
    TRVFloatSize Width() const { return FWidth; }
    void SetWidth(TRVFloatSize Value) { FWidth = Value; }
    TRVFloatSize Height() const { return FHeight; }
    void SetHeight(TRVFloatSize Value) { FHeight = Value; }
    TRVBoxWidthType WidthType() const { return FWidthType; }
    void SetWidthType(TRVBoxWidthType Value) { FWidthType = Value; }
    TRVBoxHeightType HeightType() const { return FHeightType; }
    void SetHeightType(TRVBoxHeightType Value) { FHeightType = Value; }
    TRVTextLayout VAlign() const { return FVAlign; }
    void SetVAlign(TRVTextLayout Value) { FVAlign = Value; }

private:
    void SetValue(Integer Prop, Integer Value, bool Strict);
    std::unique_ptr<TRVBoxBorder> FBorder;
    std::unique_ptr<TRVBoxBackgroundRect> FBackground;
    TRVFloatSize FWidth = 100;
    TRVFloatSize FHeight = 100;
    TRVBoxWidthType FWidthType = rvbwtAbsolute;
    TRVBoxHeightType FHeightType = rvbhtAuto;
    TRVTextLayout FVAlign = tlTop;
};

// Where a floating box goes: anchors, kinds, offsets or alignments, above or below the text, and
// whether it stays inside a table cell. An offset counts only with the absolute or percent kind,
// an alignment only with the alignment kind.
class TRVBoxPosition : public rtl::TPersistent {
public:
    String ClassName() const override { return u"TRVBoxPosition"; }
    void Assign(const rtl::TPersistent* Source) override;
    // From the readers' box position (offsets of the absolute kind in EMU).
    void AssignFromRTF(const TRVRTFBoxPosition* Source, const TRVStyle* ARVStyle);
    // Converts the offsets whose kind is absolute.
    void ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits);

    // Numbered properties 500..509, as for TRVBoxProperties.
    bool SetExtraIntPropertyEx(Integer Prop, Integer Value);
    bool GetExtraIntPropertyEx(Integer Prop, Integer& Value) const;
    bool GetExtraIntPropertyReformat(Integer Prop, TRVReformatType& Reformat) const;
    bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value);
    Integer GetChangedPropertyCount() const;
    void SaveRVFExtraProperties(rtl::TStream* Stream) const;

    TRVHorizontalAnchor HorizontalAnchor() const { return FHorizontalAnchor; }
    void SetHorizontalAnchor(TRVHorizontalAnchor Value) { FHorizontalAnchor = Value; }
    TRVVerticalAnchor VerticalAnchor() const { return FVerticalAnchor; }
    void SetVerticalAnchor(TRVVerticalAnchor Value) { FVerticalAnchor = Value; }
    TRVFloatPositionKind HorizontalPositionKind() const { return FHorizontalPositionKind; }
    void SetHorizontalPositionKind(TRVFloatPositionKind Value) { FHorizontalPositionKind = Value; }
    TRVFloatPositionKind VerticalPositionKind() const { return FVerticalPositionKind; }
    void SetVerticalPositionKind(TRVFloatPositionKind Value) { FVerticalPositionKind = Value; }
    TRVFloatPosition HorizontalOffset() const { return FHorizontalOffset; }
    void SetHorizontalOffset(TRVFloatPosition Value) { FHorizontalOffset = Value; }
    TRVFloatPosition VerticalOffset() const { return FVerticalOffset; }
    void SetVerticalOffset(TRVFloatPosition Value) { FVerticalOffset = Value; }
    TRVFloatHorizontalAlignment HorizontalAlignment() const { return FHorizontalAlignment; }
    void SetHorizontalAlignment(TRVFloatHorizontalAlignment Value) { FHorizontalAlignment = Value; }
    TRVFloatVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    void SetVerticalAlignment(TRVFloatVerticalAlignment Value) { FVerticalAlignment = Value; }
    TRVFloatPositionInText PositionInText() const { return FPositionInText; }
    void SetPositionInText(TRVFloatPositionInText Value) { FPositionInText = Value; }
    bool RelativeToCell() const { return FRelativeToCell; }
    void SetRelativeToCell(bool Value) { FRelativeToCell = Value; }

private:
    void SetValue(Integer Prop, Integer Value, bool Strict);
    TRVHorizontalAnchor FHorizontalAnchor = rvhanCharacter;
    TRVVerticalAnchor FVerticalAnchor = rvvanLine;
    TRVFloatPositionKind FHorizontalPositionKind = rvfpkAbsPosition;
    TRVFloatPositionKind FVerticalPositionKind = rvfpkAbsPosition;
    TRVFloatPosition FHorizontalOffset = 0;
    TRVFloatPosition FVerticalOffset = 0;
    TRVFloatHorizontalAlignment FHorizontalAlignment = rvfphalLeft;
    TRVFloatVerticalAlignment FVerticalAlignment = rvfpvalTop;
    TRVFloatPositionInText FPositionInText = rvpitAboveText;
    bool FRelativeToCell = true;
};
