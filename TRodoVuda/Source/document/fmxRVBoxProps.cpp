/*
 * Keeps the look of a framed box (border, background, size, vertical alignment) and its placement,
 * imports both from RTF data and saves them as RVF lines. Two tables tie an integer identifier to
 * an RVF name and an ordinal limit. Setters by number and by name both find a row there and end in
 * the object's SetValue; the first drops a bad ordinal, the second raises an error. For saving,
 * BoxLines and PositionLines list the values that differ from defaults, and one list serves both
 * the line count and the output. Defaults therefore repeat in constructors, published lists and
 * line builders, and must agree.
 */
#include "document/fmxRVBoxProps.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/fmxRVFMisc.h"
#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVUtilsFM.h"
#include "document/fmxRVRTFProps.h"
#include "rtl/Persistence.h"
#include "rtl/SysUtils.h"

using rtl::TPersistent;
using rtl::TPropList;

namespace {

// One numbered property: its identifier, its RVF name without the "box" prefix, and the largest
// ordinal of its enumeration (-1 for plain numbers and colours).
struct TBoxPropDef {
    // Matched against the case labels of SetValue and GetExtraIntPropertyEx, so a new property
    // needs a row here and a case in both.
    Integer Id;
    // Compared byte for byte with the text after "box", so letter case matters and a renamed entry
    // no longer matches lines saved under the old name.
    const char* Name;
    // Inclusive limit. It names the last member of the enumeration, so a member added after that
    // one is rejected until the row is updated.
    Integer MaxOrdinal;
};

// Rows may stand in any order, since lookups scan from the start; the order of saved lines is set
// in BoxLines. The vb_ rows are Booleans but carry -1, because SetValue takes any nonzero number
// as true.
constexpr TBoxPropDef BoxPropDefs[] = {
    {rvboxWidth, "width", -1},
    {rvboxHeight, "height", -1},
    {rvboxWidthType, "widthtype", rvbwtRelOuterMargin},
    {rvboxHeightType, "heighttype", rvbhtAuto},
    {rvboxBorderColor, "bordercolor", -1},
    {rvboxBorderWidth, "borderwidth", -1},
    {rvboxBorderInternalWidth, "borderiwidth", -1},
    {rvboxBorderStyle, "borderstyle", rvbThickOutside},
    {rvboxBorderVisibleLeft, "vb_left", -1},
    {rvboxBorderVisibleTop, "vb_top", -1},
    {rvboxBorderVisibleRight, "vb_right", -1},
    {rvboxBorderVisibleBottom, "vb_bottom", -1},
    {rvboxBorderOffsetLeft, "bo_left", -1},
    {rvboxBorderOffsetTop, "bo_top", -1},
    {rvboxBorderOffsetRight, "bo_right", -1},
    {rvboxBorderOffsetBottom, "bo_bottom", -1},
    {rvboxColor, "color", -1},
    {rvboxPaddingLeft, "padding_left", -1},
    {rvboxPaddingTop, "padding_top", -1},
    {rvboxPaddingRight, "padding_right", -1},
    {rvboxPaddingBottom, "padding_bottom", -1},
    {rvboxContentVAlign, "contentvalign", tlBottom},
    {rvboxOpacity, "opacity", -1},
    {rvboxBorderColorOpacity, "bordercoloropacity", -1},
    {rvboxColorOpacity, "coloropacity", -1},
};

// Same layout for the placement properties. "reltocell" is a Boolean and so has no ordinal limit
// either.
constexpr TBoxPropDef PosPropDefs[] = {
    {rvboxposHorizontalAnchor, "hanchor", rvhanOuterMargin},
    {rvboxposHorizontalPositionKind, "hposkind", rvfpkPercentPosition},
    {rvboxposHorizontalOffset, "hoffs", -1},
    {rvboxposHorizontalAlignment, "halign", rvfphalRight},
    {rvboxposVerticalAnchor, "vanchor", rvvanBottomMargin},
    {rvboxposVerticalPositionKind, "vposkind", rvfpkPercentPosition},
    {rvboxposVerticalOffset, "voffs", -1},
    {rvboxposVerticalAlignment, "valign", rvfpvalBottom},
    {rvboxposRelativeToCell, "reltocell", -1},
    {rvboxposPositionInText, "posintext", rvpitBelowText},
};

// The array is taken by reference so that its length is deduced and a new row needs no separate
// count. An identifier without a row gives null, which the SetValue methods treat as nothing to
// do.
template <size_t N>
const TBoxPropDef* FindDef(const TBoxPropDef (&Defs)[N], Integer Id) {
    // The pointer returned refers to the constant table itself, so it stays valid and must not be
    // freed.
    for (const TBoxPropDef& d : Defs)
        if (d.Id == Id) return &d;
    return nullptr;
}

// The definition whose RVF name ("box" + name) is PropName, or null.
template <size_t N>
const TBoxPropDef* FindDefByRVFName(const TBoxPropDef (&Defs)[N], const TRVRawByteString& PropName) {
    // The size test rejects a bare "box", which has no name after the prefix.
    if (PropName.size() <= 3 || PropName.compare(0, 3, "box") != 0) return nullptr;
    // Compares the whole remainder and not just its beginning: "boxwidthtype" gives "widthtype",
    // which does not match the "width" row and goes on to its own.
    for (const TBoxPropDef& d : Defs)
        if (PropName.compare(3, TRVRawByteString::npos, d.Name) == 0) return &d;
    return nullptr;
}

// False (and, when Strict, a conversion error) for an ordinal outside its enumeration.
bool CheckOrdinal(const TBoxPropDef& Def, Integer Value, bool Strict) {
    // A negative limit switches the check off. For "contentvalign" the accepted range is 0 to
    // tlBottom, both ends included.
    if (Def.MaxOrdinal < 0 || (Value >= 0 && Value <= Def.MaxOrdinal)) return true;
    if (Strict)
        throw rtl::EConvertError(u"Invalid value of box property " + RVAnsiToUnicodeByBytes(Def.Name));
    // Reached when not Strict: the caller then leaves the old value in place, with no error.
    return false;
}

// The lines of one RVF save, in file order: name (without "box") and value.
using TBoxLines = std::vector<std::pair<const char*, Integer>>;

// Puts back the "box" prefix that FindDefByRVFName strips when reading, so the names in the line
// builders must equal those in the tables.
void WriteLines(rtl::TStream* Stream, const TBoxLines& Lines) {
    for (const auto& [name, value] : Lines) RVWriteCustomIntProperty(Stream, TRVRawByteString("box") + name, value);
}

// Without a style there is no unit to convert to, so one pixel counts as one unit.
TRVStyleLength PixelInUnits(const TRVStyle* S) { return S ? S->StandardPixelsToUnits(1) : 1; }
// Without a style the EMU number passes through unconverted.
TRVStyleLength FromEMU(const TRVStyle* S, Integer V) { return S ? S->EMUToUnits(V) : V; }

// One side of the total inner spacing: max(border width + border offset, background offset).
TRVCoord TotalSide(const TRVBoxProperties& P, const TRVStyle* S, const TRVScreenAndDevice* PSaD, float PPI,
    float MinLineWidth, TRVSide Side) {
    // No style means no way to turn style lengths into pixels, so the side counts as having no
    // padding.
    if (!S) return 0;
    // Top and bottom are converted with the Y metrics, left and right with the X metrics, since a
    // device's two resolutions may differ.
    bool vert = Side == rvsdTop || Side == rvsdBottom;
    auto dev = [&](TRVStyleLength V) {
        return vert ? S->GetAsDevicePixelsY(V, PSaD, PPI, MinLineWidth, false)
                    : S->GetAsDevicePixelsX(V, PSaD, PPI, MinLineWidth, false);
    };
    // Both candidates are converted to device pixels before they are compared. With a border 3
    // pixels wide in total, a border offset of 10 and a background offset of 15, the side is
    // max(13, 15) = 15; with a background offset of 10 it is 13.
    TRVCoord border = dev(P.Border()->GetTotalWidth()) + RVNonNegativeF(dev(P.Border()->BorderOffsets()->GetSide(Side)));
    TRVCoord back = RVNonNegativeF(dev(P.Background()->BorderOffsets()->GetSide(Side)));
    return std::max(border, back);
}

}  // namespace

// ---------------------------------------------------------------- TRVBoxPaddingRect

TRVBoxPaddingRect::TRVBoxPaddingRect(TPersistent* AOwner) : TRVRect(AOwner) {
    // These four numbers appear again as OrdDefault in PublishedProperties and as the comparison
    // values in BoxLines. Changing them in one place alone would make an omitted value read back
    // as something else.
    SetLeft(10);
    SetRight(10);
    SetTop(5);
    SetBottom(5);
}

// Takes a copy of the base list and alters the copy, so the base class keeps its own defaults. The
// list is built on the first call and shared by later calls on any instance, so nothing in it may
// depend on a particular object.
const TPropList& TRVBoxPaddingRect::PublishedProperties() const {
    static const TPropList props = [this] {
        TPropList p = TRVRect::PublishedProperties();
        // Matches entries by name because only their defaults change; entries with other names
        // keep what the base gave them.
        for (rtl::TPropInfo& info : p) {
            if (info.Name == u"Left" || info.Name == u"Right") info.OrdDefault = 10;
            if (info.Name == u"Top" || info.Name == u"Bottom") info.OrdDefault = 5;
        }
        return p;
    }();
    return props;
}

// ---------------------------------------------------------------- TRVBoxBorder

TRVBoxBorder::TRVBoxBorder(TPersistent* AOwner) : TRVBorder(AOwner) {
    // The base constructor made plain offsets (no virtual dispatch yet); replace them.
    FBorderOffsets = CreateBorderOffsets();
    // Has to equal the Style default in PublishedProperties and the value BoxLines compares with,
    // or a plain single border would be saved or restored wrongly.
    FStyle = rvbSingle;
}

// Gives the border offsets the 10/5 defaults of TRVBoxPaddingRect in place of those of a plain
// TRVRect.
std::unique_ptr<TRVRect> TRVBoxBorder::CreateBorderOffsets() { return std::make_unique<TRVBoxPaddingRect>(this); }

// Built once from a copy of the base list, like the list of TRVBoxPaddingRect; the only change is
// the default of Style, which follows the constructor.
const TPropList& TRVBoxBorder::PublishedProperties() const {
    static const TPropList props = [this] {
        TPropList p = TRVBorder::PublishedProperties();
        for (rtl::TPropInfo& info : p)
            if (info.Name == u"Style") info.OrdDefault = rvbSingle;
        return p;
    }();
    return props;
}

// ---------------------------------------------------------------- TRVBoxBackgroundRect

TRVBoxBackgroundRect::TRVBoxBackgroundRect(TPersistent* AOwner) : TRVBackgroundRect(AOwner) {
    // Created again here because a virtual call made while the base constructor runs cannot reach
    // this class's override. Assigning the new rectangle releases the one held before.
    FBorderOffsets = CreateBorderOffsets();
    FColor = rvclWhite;
}

// The same rectangle type as the border uses, so background and border start with equal offsets on
// each side.
std::unique_ptr<TRVRect> TRVBoxBackgroundRect::CreateBorderOffsets() {
    return std::make_unique<TRVBoxPaddingRect>(this);
}

void TRVBoxBackgroundRect::DefineProperties(rtl::TFiler* Filer) {
    // As the base's colour pair, with opaque white as the default colour.
    TRVColor* c = &FColor;
    // Written when the colour differs from opaque white in any bit, alpha included. Reading
    // replaces the whole value, so this entry has to come before ColorOpacity, which then adjusts
    // the alpha.
    Filer->DefineProperty(
        u"Color", [c](rtl::TReader* r) { *c = RVReadColorFromTColor(r); },
        [c](rtl::TWriter* w) { RVWriteColorAsTColor(*c, w); }, FColor != rvclWhite);
    // Written for a colour that is neither zero nor fully opaque. 0x80FF0000 gets this entry after
    // Color; 0xFFFF0000 and 0 get Color alone.
    Filer->DefineProperty(
        u"ColorOpacity", [c](rtl::TReader* r) { RVReadColorAlpha(*c, r); },
        [c](rtl::TWriter* w) { RVWriteColorAlpha(*c, w); }, FColor != 0 && (FColor >> 24) != 0xFF);
}

// ---------------------------------------------------------------- TRVBoxProperties

TRVBoxProperties::TRVBoxProperties()
    : FBorder(std::make_unique<TRVBoxBorder>(this)), FBackground(std::make_unique<TRVBoxBackgroundRect>(this)) {}

TRVBoxProperties::~TRVBoxProperties() = default;

// Border and background are copied through their own Assign, so this object keeps its own
// sub-objects and pointers to them obtained earlier stay valid.
void TRVBoxProperties::Assign(const TPersistent* Source) {
    if (auto* src = dynamic_cast<const TRVBoxProperties*>(Source)) {
        if (src == this) return;
        FBorder->Assign(src->FBorder.get());
        FBackground->Assign(src->FBackground.get());
        FWidth = src->FWidth;
        FHeight = src->FHeight;
        FWidthType = src->FWidthType;
        FHeightType = src->FHeightType;
        FVAlign = src->FVAlign;
        return;
    }
    // Reached for a null source or one of another class, which the base method has to deal with.
    TPersistent::Assign(Source);
}

// Overwrites border, background, size and vertical alignment from the parsed RTF box; a null
// source changes nothing. The border's visible sides are not touched. The source gives one total
// border width, which has to be split into line width and gap for the compound styles.
void TRVBoxProperties::AssignFromRTF(const TRVRTFBoxProperties* Source, const TRVStyle* ARVStyle) {
    if (!Source) return;
    const TRVStyleLength w = FromEMU(ARVStyle, Source->BorderWidthEMU());
    // The gap for no border or a single one, where it takes no part in the split: one pixel in the
    // current units.
    const TRVStyleLength onePixel = PixelInUnits(ARVStyle);
    // Starting values that also hold for a border type not listed in the switch: no border, zero
    // width.
    TRVBorderStyle style = rvbNone;
    Int64 width = 0, iwidth = onePixel;
    // Each line of a compound border takes a share of the total; the gaps take the rest.
    auto atLeastOne = [](Int64 V) { return std::max<Int64>(1, V); };
    // With w = 10, a double border gets lines of 3 and a gap of 4 (3 + 4 + 3), and a triple one
    // lines of 2 and gaps of 2 (3 × 2 + 2 × 2). With w = 8, the thick styles get width 2 and gap
    // 2, the lines together counting as three widths. The minimum of 1 keeps thin borders visible
    // but can exceed the total: w = 1 as a double border gives 1 + 1 + 1.
    switch (Source->BorderType()) {
    case rvrtfbbtNone: style = rvbNone; width = 0; break;
    case rvrtfbbtSingle: style = rvbSingle; width = w; break;
    case rvrtfbbtDouble:
        style = rvbDouble;
        width = atLeastOne(RVRoundToInteger(static_cast<long double>(w) / 3));
        iwidth = atLeastOne(w - 2 * width);
        break;
    case rvrtfbbtTriple:
        style = rvbTriple;
        width = atLeastOne(RVRoundToInteger(static_cast<long double>(w) / 5));
        iwidth = atLeastOne(RVRoundToInteger(static_cast<long double>(w - 3 * width) / 2));
        break;
    case rvrtfbbtThickInside:
    case rvrtfbbtThickOutside:
        style = Source->BorderType() == rvrtfbbtThickInside ? rvbThickInside : rvbThickOutside;
        width = atLeastOne(RVRoundToInteger(static_cast<long double>(w) / 4));
        iwidth = atLeastOne(w - 3 * width);
        break;
    }
    // Undoes the minimum of 1 for a total of zero. A double border with w = 0 leaves the switch
    // with width 1 and gap 1, and would otherwise show although the source asks for no thickness.
    if (w == 0 && style != rvbNone && style != rvbSingle) width = iwidth = 0;
    // The split is computed in 64 bits so that products such as 3 * width cannot overflow; this
    // brings the results back into the range of the setters.
    auto toInt = [](Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); };
    FBorder->SetStyle(style);
    FBorder->SetWidth(toInt(width));
    FBorder->SetInternalWidth(toInt(iwidth));
    FBorder->SetColor(Source->BorderColor());
    // The RTF padding is the distance from the border to the content, so it becomes the border
    // offsets.
    TRVRect* bo = FBorder->BorderOffsets();
    bo->SetLeft(FromEMU(ARVStyle, Source->PaddingLeftEMU()));
    bo->SetTop(FromEMU(ARVStyle, Source->PaddingTopEMU()));
    bo->SetRight(FromEMU(ARVStyle, Source->PaddingRightEMU()));
    bo->SetBottom(FromEMU(ARVStyle, Source->PaddingBottomEMU()));
    // The background gets the same offsets, so it extends as far from the content as the border's
    // inner spacing does. This must follow the four setters above, since it copies their result.
    FBackground->BorderOffsets()->Assign(bo);
    FBackground->SetColor(Source->Color());
    FBackground->SetOpacity(Source->Opacity());
    // The type is settled first because it decides how the number is read: an absolute width is an
    // EMU length and is converted, a relative one is kept as it stands. Values past the last
    // member are held at that member.
    FWidthType = static_cast<TRVBoxWidthType>(std::min<Integer>(Source->WidthType(), rvbwtRelOuterMargin));
    FWidth = FWidthType == rvbwtAbsolute ? FromEMU(ARVStyle, Source->Width()) : Source->Width();
    FHeightType = static_cast<TRVBoxHeightType>(std::min<Integer>(Source->HeightType(), rvbhtAuto));
    // Height follows the same rule with one more case: an automatic height has no number of its
    // own and is stored as 0.
    if (FHeightType == rvbhtAbsolute)
        FHeight = FromEMU(ARVStyle, Source->Height());
    else if (FHeightType == rvbhtAuto)
        FHeight = 0;
    else
        FHeight = Source->Height();
    FVAlign = static_cast<TRVTextLayout>(std::min<Integer>(Source->VAlign(), tlBottom));
}

// Converts stored lengths after the document's units change. A relative width or height is not a
// length, so converting it would alter the box; hence the tests on the type. Without a style
// nothing changes.
void TRVBoxProperties::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    if (!ARVStyle) return;
    if (FWidthType == rvbwtAbsolute) FWidth = ARVStyle->GetAsDifferentUnitsEx(FWidth, OldUnits, NewUnits);
    if (FHeightType == rvbhtAbsolute) FHeight = ARVStyle->GetAsDifferentUnitsEx(FHeight, OldUnits, NewUnits);
    FBorder->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    FBackground->BorderOffsets()->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
}

// The four SaD methods differ just in the side they pass to TotalSide, so a change to the padding
// rule belongs there.
TRVCoord TRVBoxProperties::GetTotalLeftPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinLineWidth) const {
    return TotalSide(*this, ARVStyle, PSaD, PixelsPerInch, MinLineWidth, rvsdLeft);
}
TRVCoord TRVBoxProperties::GetTotalRightPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinLineWidth) const {
    return TotalSide(*this, ARVStyle, PSaD, PixelsPerInch, MinLineWidth, rvsdRight);
}
TRVCoord TRVBoxProperties::GetTotalTopPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinLineWidth) const {
    return TotalSide(*this, ARVStyle, PSaD, PixelsPerInch, MinLineWidth, rvsdTop);
}
TRVCoord TRVBoxProperties::GetTotalBottomPaddingSaD(const TRVStyle* ARVStyle, const TRVScreenAndDevice* PSaD,
    float PixelsPerInch, float MinLineWidth) const {
    return TotalSide(*this, ARVStyle, PSaD, PixelsPerInch, MinLineWidth, rvsdBottom);
}
// The variants without SaD run the same calculation with a null device description, leaving
// PixelsPerInch to be passed on for the conversion.
TRVCoord TRVBoxProperties::GetTotalLeftPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const {
    return GetTotalLeftPaddingSaD(ARVStyle, nullptr, PixelsPerInch, MinLineWidth);
}
TRVCoord TRVBoxProperties::GetTotalRightPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const {
    return GetTotalRightPaddingSaD(ARVStyle, nullptr, PixelsPerInch, MinLineWidth);
}
TRVCoord TRVBoxProperties::GetTotalTopPadding(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const {
    return GetTotalTopPaddingSaD(ARVStyle, nullptr, PixelsPerInch, MinLineWidth);
}
TRVCoord TRVBoxProperties::GetTotalBottomPadding(const TRVStyle* ARVStyle, float PixelsPerInch,
    float MinLineWidth) const {
    return GetTotalBottomPaddingSaD(ARVStyle, nullptr, PixelsPerInch, MinLineWidth);
}
// The room that border and padding need with no content between them: sides of 13 and 15 pixels
// give 28.
TRVCoord TRVBoxProperties::GetMinWidth(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const {
    return GetTotalLeftPadding(ARVStyle, PixelsPerInch, MinLineWidth) +
           GetTotalRightPadding(ARVStyle, PixelsPerInch, MinLineWidth);
}
TRVCoord TRVBoxProperties::GetMinHeight(const TRVStyle* ARVStyle, float PixelsPerInch, float MinLineWidth) const {
    return GetTotalTopPadding(ARVStyle, PixelsPerInch, MinLineWidth) +
           GetTotalBottomPadding(ARVStyle, PixelsPerInch, MinLineWidth);
}

// Turns the outer rectangle of the box into the one left for content. An external span of 0 to 100
// with 13 on each side becomes 13 to 87. The result is not clamped: a rectangle narrower than
// GetMinWidth comes back with Right less than Left, so callers need to supply at least the minimum
// size.
fmx::TRectF TRVBoxProperties::GetInternalRect(const fmx::TRectF& ExternalRect, const TRVStyle* ARVStyle,
    float PixelsPerInch, float MinLineWidth) const {
    fmx::TRectF r = ExternalRect;
    r.Left += GetTotalLeftPadding(ARVStyle, PixelsPerInch, MinLineWidth);
    r.Top += GetTotalTopPadding(ARVStyle, PixelsPerInch, MinLineWidth);
    r.Right -= GetTotalRightPadding(ARVStyle, PixelsPerInch, MinLineWidth);
    r.Bottom -= GetTotalBottomPadding(ARVStyle, PixelsPerInch, MinLineWidth);
    return r;
}

// Common end of both setters. Strict decides what a bad ordinal does: with it an error is raised,
// without it the call has no effect. An identifier without a table row is ignored either way.
void TRVBoxProperties::SetValue(Integer Prop, Integer Value, bool Strict) {
    const TBoxPropDef* def = FindDef(BoxPropDefs, Prop);
    if (!def || !CheckOrdinal(*def, Value, Strict)) return;
    TRVRect* bo = FBorder->BorderOffsets();
    // The "padding_" properties live in the background's offsets and the "bo_" properties in the
    // border's; TotalSide takes the larger outcome of the two.
    TRVRect* po = FBackground->BorderOffsets();
    TRVBooleanRect* vb = FBorder->VisibleBorders();
    switch (Prop) {
    case rvboxWidth: FWidth = Value; break;
    case rvboxHeight: FHeight = Value; break;
    case rvboxWidthType: FWidthType = static_cast<TRVBoxWidthType>(Value); break;
    case rvboxHeightType: FHeightType = static_cast<TRVBoxHeightType>(Value); break;
    // Replaces the whole colour with its alpha, so an opacity set earlier is lost. The colour has
    // to be set before its opacity.
    case rvboxBorderColor: FBorder->SetColor(static_cast<TRVColor>(Value)); break;
    case rvboxBorderWidth: FBorder->SetWidth(Value); break;
    case rvboxBorderInternalWidth: FBorder->SetInternalWidth(Value); break;
    case rvboxBorderStyle: FBorder->SetStyle(static_cast<TRVBorderStyle>(Value)); break;
    case rvboxBorderVisibleLeft: vb->SetLeft(Value != 0); break;
    case rvboxBorderVisibleTop: vb->SetTop(Value != 0); break;
    case rvboxBorderVisibleRight: vb->SetRight(Value != 0); break;
    case rvboxBorderVisibleBottom: vb->SetBottom(Value != 0); break;
    case rvboxBorderOffsetLeft: bo->SetLeft(Value); break;
    case rvboxBorderOffsetTop: bo->SetTop(Value); break;
    case rvboxBorderOffsetRight: bo->SetRight(Value); break;
    case rvboxBorderOffsetBottom: bo->SetBottom(Value); break;
    case rvboxColor: FBackground->SetColor(static_cast<TRVColor>(Value)); break;
    case rvboxPaddingLeft: po->SetLeft(Value); break;
    case rvboxPaddingTop: po->SetTop(Value); break;
    case rvboxPaddingRight: po->SetRight(Value); break;
    case rvboxPaddingBottom: po->SetBottom(Value); break;
    case rvboxContentVAlign: FVAlign = static_cast<TRVTextLayout>(Value); break;
    case rvboxOpacity: FBackground->SetOpacity(Value); break;
    // Works on the colour held at this moment and exchanges its alpha. The value is an alpha byte,
    // unlike rvboxOpacity, whose default is 100000.
    case rvboxBorderColorOpacity: FBorder->SetColor(RVColorWithAlpha(FBorder->Color(), Value)); break;
    case rvboxColorOpacity: FBackground->SetColor(RVColorWithAlpha(FBackground->Color(), Value)); break;
    }
}

// The result tells whether the identifier belongs to this object, not whether the value was
// stored: an ordinal outside its enumeration is dropped and the answer is still true.
bool TRVBoxProperties::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop < rvboxFirst || Prop > rvboxLast) return false;
    SetValue(Prop, Value, false);
    return true;
}

// Reads what SetValue writes, case by case. For an unknown identifier it returns false and leaves
// Value as it was.
bool TRVBoxProperties::GetExtraIntPropertyEx(Integer Prop, Integer& Value) const {
    const TRVRect* bo = FBorder->BorderOffsets();
    const TRVRect* po = FBackground->BorderOffsets();
    const TRVBooleanRect* vb = FBorder->VisibleBorders();
    switch (Prop) {
    case rvboxWidth: Value = FWidth; break;
    case rvboxHeight: Value = FHeight; break;
    case rvboxWidthType: Value = FWidthType; break;
    case rvboxHeightType: Value = FHeightType; break;
    // The colour's bits are reinterpreted as a signed number, so one with a high alpha reads as
    // negative: 0xFF000000 gives -16777216. SetValue casts it back without loss.
    case rvboxBorderColor: Value = static_cast<Integer>(FBorder->Color()); break;
    case rvboxBorderWidth: Value = FBorder->Width(); break;
    case rvboxBorderInternalWidth: Value = FBorder->InternalWidth(); break;
    case rvboxBorderStyle: Value = FBorder->Style(); break;
    case rvboxBorderVisibleLeft: Value = vb->Left(); break;
    case rvboxBorderVisibleTop: Value = vb->Top(); break;
    case rvboxBorderVisibleRight: Value = vb->Right(); break;
    case rvboxBorderVisibleBottom: Value = vb->Bottom(); break;
    case rvboxBorderOffsetLeft: Value = bo->Left(); break;
    case rvboxBorderOffsetTop: Value = bo->Top(); break;
    case rvboxBorderOffsetRight: Value = bo->Right(); break;
    case rvboxBorderOffsetBottom: Value = bo->Bottom(); break;
    case rvboxColor: Value = static_cast<Integer>(FBackground->Color()); break;
    case rvboxPaddingLeft: Value = po->Left(); break;
    case rvboxPaddingTop: Value = po->Top(); break;
    case rvboxPaddingRight: Value = po->Right(); break;
    case rvboxPaddingBottom: Value = po->Bottom(); break;
    case rvboxContentVAlign: Value = FVAlign; break;
    case rvboxOpacity: Value = FBackground->Opacity(); break;
    // The top byte of the colour, 0 to 255, where 255 is opaque.
    case rvboxBorderColorOpacity: Value = static_cast<Integer>(FBorder->Color() >> 24); break;
    case rvboxColorOpacity: Value = static_cast<Integer>(FBackground->Color() >> 24); break;
    default: return false;
    }
    return true;
}

// Tells how much work a change needs. The properties listed affect painting alone: TotalSide does
// not look at colours, opacity or which sides are visible. The others can move or resize content
// and need a new layout.
bool TRVBoxProperties::GetExtraIntPropertyReformat(Integer Prop, TRVReformatType& Reformat) const {
    switch (Prop) {
    case rvboxBorderColor:
    case rvboxBorderVisibleLeft:
    case rvboxBorderVisibleTop:
    case rvboxBorderVisibleRight:
    case rvboxBorderVisibleBottom:
    case rvboxColor:
    case rvboxOpacity:
    case rvboxBorderColorOpacity:
    case rvboxColorOpacity: Reformat = rvrfSRVRepaint; return true;
    default:
        // A property added to the range without a case above falls here and asks for reformatting,
        // the more thorough choice.
        if (Prop < rvboxFirst || Prop > rvboxLast) return false;
        Reformat = rvrfSRVReformat;
        return true;
    }
}

// Applies one RVF property. False means the name is not in the box table; a known name with an
// ordinal out of range raises the error of CheckOrdinal instead.
bool TRVBoxProperties::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    const TBoxPropDef* def = FindDefByRVFName(BoxPropDefs, PropName);
    if (!def) return false;
    Integer v = RVStrToIntW(Value);
    // Colours are stored in the legacy form; their alpha lines come after them.
    if (def->Id == rvboxBorderColor || def->Id == rvboxColor)
        v = static_cast<Integer>(RVLegacyColorToAlphaColor(static_cast<uint32_t>(v)));
    // Strict, so a damaged ordinal in a file is reported and not silently skipped.
    SetValue(def->Id, v, true);
    return true;
}

namespace {

// Lists just the values that differ from the defaults, because a reader starts from a default
// object. Each comparison value must equal what a new object holds; otherwise a missing line would
// restore a different value.
TBoxLines BoxLines(const TRVBoxProperties& P) {
    TBoxLines L;
    auto add = [&L](bool Changed, const char* Name, Integer Value) {
        if (Changed) L.emplace_back(Name, Value);
    };
    const TRVBoxBorder* b = P.Border();
    const TRVBoxBackgroundRect* bg = P.Background();
    const TRVRect* bo = b->BorderOffsets();
    const TRVRect* po = bg->BorderOffsets();
    const TRVBooleanRect* vb = b->VisibleBorders();
    // Colours go into the file in the legacy form, so the defaults below are converted the same
    // way before the comparison.
    const Integer borderColor = RVAlphaColorToTColor(b->Color());
    const Integer color = RVAlphaColorToTColor(bg->Color());
    add(P.Width() != 100, "width", P.Width());
    // The number and its type are tested separately. An automatic-height box imported from RTF has
    // height 0, so it saves "height" 0 but no "heighttype", as automatic is the default there.
    add(P.Height() != 100, "height", P.Height());
    add(P.VAlign() != tlTop, "contentvalign", P.VAlign());
    add(P.WidthType() != rvbwtAbsolute, "widthtype", P.WidthType());
    add(P.HeightType() != rvbhtAuto, "heighttype", P.HeightType());
    add(borderColor != RVAlphaColorToTColor(rvclBlack), "bordercolor", borderColor);
    add(b->Width() != 1, "borderwidth", b->Width());
    add(b->InternalWidth() != 1, "borderiwidth", b->InternalWidth());
    add(b->Style() != rvbSingle, "borderstyle", b->Style());
    // A side is visible by default, so a line is needed just for a hidden one and its value is
    // always 0.
    add(!vb->Left(), "vb_left", 0);
    add(!vb->Top(), "vb_top", 0);
    add(!vb->Right(), "vb_right", 0);
    add(!vb->Bottom(), "vb_bottom", 0);
    add(bo->Left() != 10, "bo_left", bo->Left());
    add(bo->Top() != 5, "bo_top", bo->Top());
    add(bo->Right() != 10, "bo_right", bo->Right());
    add(bo->Bottom() != 5, "bo_bottom", bo->Bottom());
    add(color != RVAlphaColorToTColor(rvclWhite), "color", color);
    add(bg->Opacity() != 100000, "opacity", bg->Opacity());
    add(po->Left() != 10, "padding_left", po->Left());
    add(po->Top() != 5, "padding_top", po->Top());
    add(po->Right() != 10, "padding_right", po->Right());
    add(po->Bottom() != 5, "padding_bottom", po->Bottom());
    // The alpha lines must stay after the colour lines, since reading a colour replaces its alpha.
    // 0x80FF0000 saves an opacity of 128 and 0x00FF0000 one of 0, while an opaque colour and the
    // zero colour save no opacity line.
    add(b->Color() != 0 && (b->Color() >> 24) != 0xFF, "bordercoloropacity", static_cast<Integer>(b->Color() >> 24));
    add(bg->Color() != 0 && (bg->Color() >> 24) != 0xFF, "coloropacity", static_cast<Integer>(bg->Color() >> 24));
    return L;
}

// The same scheme for the placement: the value compared with is the default, and a property equal
// to it is left out.
TBoxLines PositionLines(const TRVBoxPosition& P) {
    TBoxLines L;
    auto add = [&L](bool Changed, const char* Name, Integer Value) {
        if (Changed) L.emplace_back(Name, Value);
    };
    add(P.HorizontalAnchor() != rvhanCharacter, "hanchor", P.HorizontalAnchor());
    add(P.HorizontalPositionKind() != rvfpkAbsPosition, "hposkind", P.HorizontalPositionKind());
    add(P.HorizontalAlignment() != rvfphalLeft, "halign", P.HorizontalAlignment());
    add(P.HorizontalOffset() != 0, "hoffs", P.HorizontalOffset());
    add(P.VerticalAnchor() != rvvanLine, "vanchor", P.VerticalAnchor());
    add(P.VerticalPositionKind() != rvfpkAbsPosition, "vposkind", P.VerticalPositionKind());
    add(P.VerticalAlignment() != rvfpvalTop, "valign", P.VerticalAlignment());
    add(P.VerticalOffset() != 0, "voffs", P.VerticalOffset());
    add(P.PositionInText() != rvpitAboveText, "posintext", P.PositionInText());
    // True is the default, so the line appears for false alone, with the value 0.
    add(!P.RelativeToCell(), "reltocell", 0);
    return L;
}

}  // namespace

// Counts the list that SaveRVFExtraProperties writes, so the announced number and the lines that
// follow cannot drift apart.
Integer TRVBoxProperties::GetChangedPropertyCount() const { return static_cast<Integer>(BoxLines(*this).size()); }

void TRVBoxProperties::SaveRVFExtraProperties(rtl::TStream* Stream) const { WriteLines(Stream, BoxLines(*this)); }

// ---------------------------------------------------------------- TRVBoxPosition

void TRVBoxPosition::Assign(const TPersistent* Source) {
    // Plain values are copied one by one, so assigning an object to itself is harmless and needs
    // no test.
    if (auto* src = dynamic_cast<const TRVBoxPosition*>(Source)) {
        FHorizontalAnchor = src->FHorizontalAnchor;
        FVerticalAnchor = src->FVerticalAnchor;
        FHorizontalPositionKind = src->FHorizontalPositionKind;
        FVerticalPositionKind = src->FVerticalPositionKind;
        FHorizontalOffset = src->FHorizontalOffset;
        FVerticalOffset = src->FVerticalOffset;
        FHorizontalAlignment = src->FHorizontalAlignment;
        FVerticalAlignment = src->FVerticalAlignment;
        FPositionInText = src->FPositionInText;
        FRelativeToCell = src->FRelativeToCell;
        return;
    }
    TPersistent::Assign(Source);
}

// Imports the placement read from RTF; a null source leaves the object as it is.
void TRVBoxPosition::AssignFromRTF(const TRVRTFBoxPosition* Source, const TRVStyle* ARVStyle) {
    if (!Source) return;
    // The readers' enumerations list the same members in the same order; values beyond them
    // (never made by the readers) are held at the last member.
    FHorizontalAnchor = static_cast<TRVHorizontalAnchor>(std::min<Integer>(Source->HorizontalAnchor(), rvhanOuterMargin));
    FVerticalAnchor = static_cast<TRVVerticalAnchor>(std::min<Integer>(Source->VerticalAnchor(), rvvanBottomMargin));
    FHorizontalPositionKind =
        static_cast<TRVFloatPositionKind>(std::min<Integer>(Source->HorizontalPositionKind(), rvfpkPercentPosition));
    FVerticalPositionKind =
        static_cast<TRVFloatPositionKind>(std::min<Integer>(Source->VerticalPositionKind(), rvfpkPercentPosition));
    FHorizontalAlignment =
        static_cast<TRVFloatHorizontalAlignment>(std::min<Integer>(Source->HorizontalAlignment(), rvfphalRight));
    FVerticalAlignment =
        static_cast<TRVFloatVerticalAlignment>(std::min<Integer>(Source->VerticalAlignment(), rvfpvalBottom));
    FPositionInText = static_cast<TRVFloatPositionInText>(std::min<Integer>(Source->PositionInText(), rvpitBelowText));
    FRelativeToCell = Source->RelativeToCell();
    // An offset means different things by kind: with alignment it has no use and becomes 0, an
    // absolute position is an EMU length and is converted, and a percentage is kept as read.
    auto offset = [ARVStyle](TRVFloatPositionKind Kind, Integer V) -> TRVFloatPosition {
        switch (Kind) {
        case rvfpkAlignment: return 0;
        case rvfpkAbsPosition: return FromEMU(ARVStyle, V);
        default: return V;
        }
    };
    // Uses the kinds stored above after they were limited to the enumeration, so these two lines
    // have to come after those assignments.
    FHorizontalOffset = offset(FHorizontalPositionKind, Source->HorizontalOffset());
    FVerticalOffset = offset(FVerticalPositionKind, Source->VerticalOffset());
}

// Each axis is tested on its own, since one may hold an absolute offset while the other holds a
// percentage, which does not depend on units.
void TRVBoxPosition::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    if (!ARVStyle) return;
    if (FHorizontalPositionKind == rvfpkAbsPosition)
        FHorizontalOffset = ARVStyle->GetAsDifferentUnitsEx(FHorizontalOffset, OldUnits, NewUnits);
    if (FVerticalPositionKind == rvfpkAbsPosition)
        FVerticalOffset = ARVStyle->GetAsDifferentUnitsEx(FVerticalOffset, OldUnits, NewUnits);
}

// Same contract as TRVBoxProperties::SetValue: unknown identifiers are ignored, and Strict turns a
// bad ordinal into an error.
void TRVBoxPosition::SetValue(Integer Prop, Integer Value, bool Strict) {
    const TBoxPropDef* def = FindDef(PosPropDefs, Prop);
    if (!def || !CheckOrdinal(*def, Value, Strict)) return;
    switch (Prop) {
    case rvboxposHorizontalAnchor: FHorizontalAnchor = static_cast<TRVHorizontalAnchor>(Value); break;
    case rvboxposHorizontalPositionKind: FHorizontalPositionKind = static_cast<TRVFloatPositionKind>(Value); break;
    // Stored without regard to the position kind, so a caller changing both has to supply a number
    // that suits the new kind.
    case rvboxposHorizontalOffset: FHorizontalOffset = Value; break;
    case rvboxposHorizontalAlignment: FHorizontalAlignment = static_cast<TRVFloatHorizontalAlignment>(Value); break;
    case rvboxposVerticalAnchor: FVerticalAnchor = static_cast<TRVVerticalAnchor>(Value); break;
    case rvboxposVerticalPositionKind: FVerticalPositionKind = static_cast<TRVFloatPositionKind>(Value); break;
    case rvboxposVerticalOffset: FVerticalOffset = Value; break;
    case rvboxposVerticalAlignment: FVerticalAlignment = static_cast<TRVFloatVerticalAlignment>(Value); break;
    case rvboxposRelativeToCell: FRelativeToCell = Value != 0; break;
    case rvboxposPositionInText: FPositionInText = static_cast<TRVFloatPositionInText>(Value); break;
    }
}

// True for an identifier in the placement range even when a bad ordinal was dropped, as in the box
// properties.
bool TRVBoxPosition::SetExtraIntPropertyEx(Integer Prop, Integer Value) {
    if (Prop < rvboxposFirst || Prop > rvboxposLast) return false;
    SetValue(Prop, Value, false);
    return true;
}

// Leaves Value untouched and returns false for an identifier that is not a placement property.
bool TRVBoxPosition::GetExtraIntPropertyEx(Integer Prop, Integer& Value) const {
    switch (Prop) {
    case rvboxposHorizontalAnchor: Value = FHorizontalAnchor; break;
    case rvboxposHorizontalPositionKind: Value = FHorizontalPositionKind; break;
    case rvboxposHorizontalOffset: Value = FHorizontalOffset; break;
    case rvboxposHorizontalAlignment: Value = FHorizontalAlignment; break;
    case rvboxposVerticalAnchor: Value = FVerticalAnchor; break;
    case rvboxposVerticalPositionKind: Value = FVerticalPositionKind; break;
    case rvboxposVerticalOffset: Value = FVerticalOffset; break;
    case rvboxposVerticalAlignment: Value = FVerticalAlignment; break;
    case rvboxposRelativeToCell: Value = FRelativeToCell ? 1 : 0; break;
    case rvboxposPositionInText: Value = FPositionInText; break;
    default: return false;
    }
    return true;
}

// Any placement change can move the box or the text around it, so unlike the box properties there
// is no repaint-only group.
bool TRVBoxPosition::GetExtraIntPropertyReformat(Integer Prop, TRVReformatType& Reformat) const {
    if (Prop < rvboxposFirst || Prop > rvboxposLast) return false;
    Reformat = rvrfSRVReformat;
    return true;
}

// No colour conversion is needed here, so the number goes straight to the strict setter. False is
// returned for a name outside the placement table.
bool TRVBoxPosition::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
    const TBoxPropDef* def = FindDefByRVFName(PosPropDefs, PropName);
    if (!def) return false;
    SetValue(def->Id, RVStrToIntW(Value), true);
    return true;
}

// Builds the same list as the save below, which keeps the count equal to the number of lines
// written.
Integer TRVBoxPosition::GetChangedPropertyCount() const { return static_cast<Integer>(PositionLines(*this).size()); }

void TRVBoxPosition::SaveRVFExtraProperties(rtl::TStream* Stream) const { WriteLines(Stream, PositionLines(*this)); }
