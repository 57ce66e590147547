// Rectangles in style and document units, borders of up to three lines and paragraph
// backgrounds: comparison, partial copies, similarity, unit conversion, INI keys, stream
// properties and drawing.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fmx/Canvas.h"
#include "foundation/fmxRVUtilsFM.h"
#include "style/fmxRVStyle.h"

using namespace rtl;

namespace {

// One device pixel of the canvas (1 / its scale).
TRVCoord DevicePixel(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) {
    // The canvas is asked for its scale only when both arguments are non-null; otherwise the scale
    // counts as 1. A canvas scale of 2 gives a pixel of 0.5.
    fmx::TCanvas* c = (RVCanvas && GI) ? GI->GetCanvas(RVCanvas) : nullptr;
    float scale = c ? c->Scale() : 1;
    // Written as a negated test so that NaN is caught along with zero and negative scales; the
    // division below then always has a positive divisor.
    if (!(scale > 0)) scale = 1;
    return 1 / scale;
}

// Without a graphic interface the minimum is 1. InflateRect and InflateRectSaD hand this value to
// the style's length conversions.
TRVCoord MinLine(TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) { return GI ? GI->MinLineWidth(RVCanvas) : 1; }

// The visible sides of a border in INI: "Left", "Right", "Top", "Bottom" ("No" written only for
// False) for the flagged sides.
void SaveVisibleSidesToINI(const TRVBooleanRect& Sides, TCustomIniFile* ini, const String& Section, const String& fs,
    bool L, bool T, bool R, bool B) {
    // The default of true has to match the one in LoadVisibleSidesFromINI, where a missing key
    // reads as a visible side. The flags arrive in the order left, top, right, bottom, although
    // the keys go out as left, right, top, bottom.
    if (L) RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"Left"), Sides.Left(), true);
    if (R) RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"Right"), Sides.Right(), true);
    if (T) RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"Top"), Sides.Top(), true);
    if (B) RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"Bottom"), Sides.Bottom(), true);
}

// Takes no side flags, unlike the saving function: all four sides are overwritten, and a side
// without a key becomes visible whatever it was before.
void LoadVisibleSidesFromINI(TRVBooleanRect& Sides, TCustomIniFile* ini, const String& Section, const String& fs) {
    Sides.SetLeft(RVReadBooleanFromINI(ini, Section, RVFormatKey(fs, u"Left"), true));
    Sides.SetRight(RVReadBooleanFromINI(ini, Section, RVFormatKey(fs, u"Right"), true));
    Sides.SetTop(RVReadBooleanFromINI(ini, Section, RVFormatKey(fs, u"Top"), true));
    Sides.SetBottom(RVReadBooleanFromINI(ini, Section, RVFormatKey(fs, u"Bottom"), true));
}

// "Color" and "ColorOpacity" of borders and backgrounds: the legacy colour value, then the
// alpha byte when the colour is set and not opaque.
void DefineColorPair(TFiler* Filer, TRVColor& Color, bool WriteColor) {
    // The lambdas copy this pointer rather than refer to the parameter, so the colour field itself
    // must stay alive for as long as the filer may call them.
    TRVColor* c = &Color;
    // "Color" is defined before "ColorOpacity" because the second reader works on the colour value
    // that the first one has stored.
    Filer->DefineProperty(
        u"Color", [c](TReader* r) { *c = RVReadColorFromTColor(r); }, [c](TWriter* w) { RVWriteColorAsTColor(*c, w); },
        WriteColor);
    // The top byte of the colour is its alpha. 0x80FF0000 shifts down to 0x80, so the opacity is
    // written; 0xFF0000FF shifts down to 0xFF and is left out, as is a colour of 0. This test does
    // not depend on WriteColor.
    Filer->DefineProperty(
        u"ColorOpacity", [c](TReader* r) { RVReadColorAlpha(*c, r); }, [c](TWriter* w) { RVWriteColorAlpha(*c, w); },
        *c != 0 && (*c >> 24) != 0xFF);
}

}  // namespace

// ---------------------------------------------------------------- TRVRect

const TPropList& TRVRect::PublishedProperties() const {
    // The list is built on the first call and shared by all rectangles, which is why it holds
    // accessor pointers and not values. The last argument of each entry is the default, the same 0
    // that the INI methods use.
    static const TPropList props{IntegerProperty<TRVRect>(u"Top", &TRVRect::Top, &TRVRect::SetTop, 0),
                                 IntegerProperty<TRVRect>(u"Left", &TRVRect::Left, &TRVRect::SetLeft, 0),
                                 IntegerProperty<TRVRect>(u"Right", &TRVRect::Right, &TRVRect::SetRight, 0),
                                 IntegerProperty<TRVRect>(u"Bottom", &TRVRect::Bottom, &TRVRect::SetBottom, 0)};
    return props;
}

// Copies the four sides only; the owner is not touched. A source of another class, or a null one,
// fails the cast and is left to the base class.
void TRVRect::Assign(const TPersistent* Source) {
    if (auto* r = dynamic_cast<const TRVRect*>(Source)) {
        FTop = r->FTop;
        FLeft = r->FLeft;
        FRight = r->FRight;
        FBottom = r->FBottom;
        return;
    }
    TPersistent::Assign(Source);
}

void TRVRect::SetAll(TRVStyleLength Value) { FTop = FLeft = FRight = FBottom = Value; }

// Here a true flag means "copy this side", while in IsEqualEx a true flag means "ignore this
// side". Sides with a false flag keep their values.
void TRVRect::AssignValidProperties(const TRVRect& Source, bool ValL, bool ValT, bool ValR, bool ValB) {
    if (ValL) FLeft = Source.FLeft;
    if (ValT) FTop = Source.FTop;
    if (ValR) FRight = Source.FRight;
    if (ValB) FBottom = Source.FBottom;
}

// Copies the raw style lengths without converting them to pixels, so the result is still in the
// units of the style.
void TRVRect::AssignToRect(fmx::TRect& R) const {
    R.Left = FLeft;
    R.Top = FTop;
    R.Right = FRight;
    R.Bottom = FBottom;
}

// Takes the maximum for each side separately. With R = (5, 5, 5, 5) and sides left 3, top 8, right
// 5, bottom -1, R becomes (5, 8, 5, 5). Sides of R are never reduced.
void TRVRect::AssignToRectIfGreater(fmx::TRect& R) const {
    if (FLeft > R.Left) R.Left = FLeft;
    if (FTop > R.Top) R.Top = FTop;
    if (FRight > R.Right) R.Right = FRight;
    if (FBottom > R.Bottom) R.Bottom = FBottom;
}

// A value outside the four sides yields 0 rather than an undefined result.
TRVStyleLength TRVRect::GetSide(TRVSide ASide) const {
    switch (ASide) {
    case rvsdLeft: return FLeft;
    case rvsdTop: return FTop;
    case rvsdRight: return FRight;
    case rvsdBottom: return FBottom;
    }
    return 0;
}

bool TRVRect::IsEqual(const TRVRect& Value) const { return IsEqualEx(Value, false, false, false, false); }

bool TRVRect::IsAllEqual(TRVStyleLength Value) const {
    return FLeft == Value && FTop == Value && FRight == Value && FBottom == Value;
}

// An ignored side counts as equal whatever its values are, so with all four flags set any two
// rectangles match.
bool TRVRect::IsEqualEx(const TRVRect& Value, bool IgnL, bool IgnT, bool IgnR, bool IgnB) const {
    return (IgnL || FLeft == Value.FLeft) && (IgnT || FTop == Value.FTop) && (IgnR || FRight == Value.FRight) &&
           (IgnB || FBottom == Value.FBottom);
}

// The weighted results of the four sides are added first and divided once, so rounding happens
// only on the total: a sum of 250 with Divisor 20 gives 12. A zero Divisor makes the result 0, so
// the rectangles then have no influence on the caller's score.
Integer TRVRect::SimilarityValue(const TRVRect& Value, Integer Weight, Integer Divisor) const {
    Integer sum = RVIntSimilarityValue(FLeft, Value.FLeft, Weight) + RVIntSimilarityValue(FTop, Value.FTop, Weight) +
                  RVIntSimilarityValue(FRight, Value.FRight, Weight) +
                  RVIntSimilarityValue(FBottom, Value.FBottom, Weight);
    return Divisor != 0 ? sum / Divisor : 0;
}

// Moves each edge outwards by its own length converted to pixels: with 5 pixels on the left and
// right, edges at 10 and 100 go to 5 and 105. A negative length moves the edge inwards if
// AllowNegativeValues is set and otherwise counts as 0. ARVStyle must not be null.
void TRVRect::InflateRect(fmx::TRectF& Rect, const TRVStyle* ARVStyle, bool AllowNegativeValues, float PixelsPerInch,
    TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const {
    float m = MinLine(RVCanvas, GI);
    auto px = [&](TRVStyleLength v) {
        float r = ARVStyle->GetAsPixels(v, PixelsPerInch, m);
        // The sign is tested after the conversion, so the limit applies to the pixel value that is
        // really added.
        return (!AllowNegativeValues && r < 0) ? 0.f : r;
    };
    Rect.Left -= px(FLeft);
    Rect.Top -= px(FTop);
    Rect.Right += px(FRight);
    Rect.Bottom += px(FBottom);
}

// The counterpart of InflateRect for a screen and device pair. Left and right use the horizontal
// conversion, top and bottom the vertical one, since the two directions may scale differently.
void TRVRect::InflateRectSaD(fmx::TRectF& Rect, const TRVStyle* ARVStyle, const TRVScreenAndDevice& sad,
    bool AllowNegativeValues, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const {
    float m = MinLine(RVCanvas, GI);
    auto nn = [&](float r) { return (!AllowNegativeValues && r < 0) ? 0.f : r; };
    Rect.Left -= nn(ARVStyle->GetAsDevicePixelsX(FLeft, sad, m, false));
    Rect.Top -= nn(ARVStyle->GetAsDevicePixelsY(FTop, sad, m, false));
    Rect.Right += nn(ARVStyle->GetAsDevicePixelsX(FRight, sad, m, false));
    Rect.Bottom += nn(ARVStyle->GetAsDevicePixelsY(FBottom, sad, m, false));
}

// The rectangle does not record its units, so the caller must know the current ones. Repeating the
// call with the same arguments would convert the values a second time.
void TRVRect::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    FLeft = ARVStyle->GetAsDifferentUnitsEx(FLeft, OldUnits, NewUnits);
    FTop = ARVStyle->GetAsDifferentUnitsEx(FTop, OldUnits, NewUnits);
    FRight = ARVStyle->GetAsDifferentUnitsEx(FRight, OldUnits, NewUnits);
    FBottom = ARVStyle->GetAsDifferentUnitsEx(FBottom, OldUnits, NewUnits);
}

// Only flagged sides are written, so a style can save just the properties it modifies. The default
// of 0 must stay the same as in LoadFromINI.
void TRVRect::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs, bool L, bool T, bool R,
    bool B) const {
    if (L) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Left"), FLeft, 0);
    if (R) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Right"), FRight, 0);
    if (T) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Top"), FTop, 0);
    if (B) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Bottom"), FBottom, 0);
}

// Reads all four sides; a missing key sets its side to 0 instead of keeping the earlier value.
void TRVRect::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    FLeft = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Left"), 0);
    FRight = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Right"), 0);
    FTop = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Top"), 0);
    FBottom = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Bottom"), 0);
}

// ---------------------------------------------------------------- TRVUnitsRect

const TPropList& TRVUnitsRect::PublishedProperties() const {
    using C = TRVUnitsRect;
    // These entries carry no default value, unlike the integer sides of TRVRect.
    static const TPropList props{FloatProperty<C>(u"Left", &C::Left, &C::SetLeft),
                                 FloatProperty<C>(u"Right", &C::Right, &C::SetRight),
                                 FloatProperty<C>(u"Top", &C::Top, &C::SetTop),
                                 FloatProperty<C>(u"Bottom", &C::Bottom, &C::SetBottom)};
    return props;
}

void TRVUnitsRect::Assign(const TPersistent* Source) {
    if (auto* r = dynamic_cast<const TRVUnitsRect*>(Source)) {
        FLeft = r->FLeft;
        FRight = r->FRight;
        FTop = r->FTop;
        FBottom = r->FBottom;
        return;
    }
    TPersistent::Assign(Source);
}

void TRVUnitsRect::SetAll(TRVLength Value) { FLeft = FRight = FTop = FBottom = Value; }

// Converts through the number of units in one inch. If OldUnits has 72 per inch and NewUnits 96, a
// side of 36 becomes 36 * 96 / 72 = 48. PixelsPerInch is passed for both lookups.
void TRVUnitsRect::ConvertToUnits(TRVUnits OldUnits, TRVUnits NewUnits, float PixelsPerInch) {
    TRVLength from = RVUnitsPerInch(OldUnits, PixelsPerInch), to = RVUnitsPerInch(NewUnits, PixelsPerInch);
    // Avoids a division by zero; the sides then stay as they were.
    if (from == 0) return;
    for (TRVLength* v : {&FLeft, &FRight, &FTop, &FBottom}) *v = *v * to / from;
}

// ---------------------------------------------------------------- TRVCustomFrame

TRVCustomFrame::TRVCustomFrame(TPersistent* AOwner, TRVColor AColor)
    : FOwner(AOwner), FBorderOffsets(CreateBorderOffsets()), FColor(AColor) {}

TRVCustomFrame::~TRVCustomFrame() = default;

// Called from the constructor's initialiser list, when no derived part of the frame exists yet. It
// may therefore pass on the address of the frame as the owner, but must not rely on derived state.
std::unique_ptr<TRVRect> TRVCustomFrame::CreateBorderOffsets() { return std::make_unique<TRVRect>(this); }

// ---------------------------------------------------------------- TRVBorder

TRVBorder::TRVBorder(TPersistent* AOwner)
    : TRVCustomFrame(AOwner, rvclBlack), FVisibleBorders(std::make_unique<TRVBooleanRect>(true)) {}

TRVBorder::~TRVBorder() = default;

const TPropList& TRVBorder::PublishedProperties() const {
    using C = TRVBorder;
    // The colour is missing here because DefineProperties stores it as a separate pair of
    // properties. The two nested objects have null in place of a setter: they belong to the border
    // for its whole life and are changed in place.
    static const TPropList props{
        IntegerProperty<C>(u"Width", &C::Width, &C::SetWidth, 1),
        IntegerProperty<C>(u"InternalWidth", &C::InternalWidth, &C::SetInternalWidth, 1),
        EnumProperty<C, TRVBorderStyle>(
            u"Style", &C::Style, &C::SetStyle,
            {u"rvbNone", u"rvbSingle", u"rvbDouble", u"rvbTriple", u"rvbThickInside", u"rvbThickOutside"}, rvbNone),
        ObjectProperty<C>(u"VisibleBorders", [](const C* b) -> TPersistent* { return b->VisibleBorders(); }, nullptr),
        ObjectProperty<C>(u"BorderOffsets", [](const C* b) -> TPersistent* { return b->BorderOffsets(); }, nullptr)};
    return props;
}

// Black is the colour a new or reset border already has, so it does not need to be written.
void TRVBorder::DefineProperties(TFiler* Filer) { DefineColorPair(Filer, FColor, FColor != rvclBlack); }

// These values agree with the defaults in PublishedProperties and LoadFromINI. They need to change
// together, or a property left out of a file would read back differently.
void TRVBorder::Reset() {
    FBorderOffsets->SetAll(0);
    FVisibleBorders->SetAll(true);
    FStyle = rvbNone;
    FColor = rvclBlack;
    FWidth = 1;
    FInternalWidth = 1;
}

// The nested objects are copied by content, so two borders never share sides or offsets, and each
// keeps its own owner.
void TRVBorder::Assign(const TPersistent* Source) {
    if (auto* b = dynamic_cast<const TRVBorder*>(Source)) {
        FWidth = b->FWidth;
        FStyle = b->FStyle;
        FColor = b->FColor;
        FInternalWidth = b->FInternalWidth;
        FVisibleBorders->Assign(b->FVisibleBorders.get());
        FBorderOffsets->Assign(b->FBorderOffsets.get());
        return;
    }
    TPersistent::Assign(Source);
}

// Every field counts even when the style is rvbNone, so two borders that draw nothing can still be
// unequal.
bool TRVBorder::IsEqual(const TRVBorder& Value) const {
    return FStyle == Value.FStyle && FColor == Value.FColor && FWidth == Value.FWidth &&
           FInternalWidth == Value.FInternalWidth && FBorderOffsets->IsEqual(*Value.FBorderOffsets) &&
           FVisibleBorders->IsEqual(*Value.FVisibleBorders);
}

bool TRVBorder::IsEqual_Para(const TRVBorder& Value, const TRVParaInfoProperties& I) const {
    return (I.Contains(rvpiBorder_Style) || FStyle == Value.FStyle) &&
           (I.Contains(rvpiBorder_Color) || FColor == Value.FColor) &&
           (I.Contains(rvpiBorder_Width) || FWidth == Value.FWidth) &&
           (I.Contains(rvpiBorder_InternalWidth) || FInternalWidth == Value.FInternalWidth) &&
           FBorderOffsets->IsEqualEx(*Value.FBorderOffsets, I.Contains(rvpiBorder_BO_Left), I.Contains(rvpiBorder_BO_Top),
                                     I.Contains(rvpiBorder_BO_Right), I.Contains(rvpiBorder_BO_Bottom)) &&
           FVisibleBorders->IsEqualEx(*Value.FVisibleBorders, I.Contains(rvpiBorder_Vis_Left),
                                      I.Contains(rvpiBorder_Vis_Top), I.Contains(rvpiBorder_Vis_Right),
                                      I.Contains(rvpiBorder_Vis_Bottom));
}

// V is the set of properties to take over, the opposite sense of the set in IsEqual_Para. Whatever
// is not in V keeps its present value.
void TRVBorder::AssignValidProperties(const TRVBorder& Source, const TRVParaInfoProperties& V) {
    if (V.Contains(rvpiBorder_Style)) FStyle = Source.FStyle;
    if (V.Contains(rvpiBorder_Color)) FColor = Source.FColor;
    if (V.Contains(rvpiBorder_Width)) FWidth = Source.FWidth;
    if (V.Contains(rvpiBorder_InternalWidth)) FInternalWidth = Source.FInternalWidth;
    FBorderOffsets->AssignValidProperties(*Source.FBorderOffsets, V.Contains(rvpiBorder_BO_Left),
                                          V.Contains(rvpiBorder_BO_Top), V.Contains(rvpiBorder_BO_Right),
                                          V.Contains(rvpiBorder_BO_Bottom));
    FVisibleBorders->AssignValidProperties(*Source.FVisibleBorders, V.Contains(rvpiBorder_Vis_Left),
                                           V.Contains(rvpiBorder_Vis_Top), V.Contains(rvpiBorder_Vis_Right),
                                           V.Contains(rvpiBorder_Vis_Bottom));
}

TRVStyleLength TRVBorder::GetTotalWidth() const {
    // 64-bit arithmetic keeps sums such as 3 * w + 2 * g exact for any 32-bit widths, so that the
    // limit at the end works on the true total.
    Int64 w = FWidth, g = FInternalWidth, r = 0;
    // Adds up the lines and the gaps between them, matching the geometry of DoDraw. With width 2
    // and gap 3, a single border takes 2, a double one 7 and a triple one 12.
    switch (FStyle) {
    case rvbSingle: r = w; break;
    case rvbDouble: r = 2 * w + g; break;
    case rvbTriple: r = 3 * w + 2 * g; break;
    // One line is twice as thick as the other, so the lines take 2 * w + w and there is one gap:
    // width 2 and gap 3 give 9.
    case rvbThickInside:
    case rvbThickOutside: r = 3 * w + g; break;
    // Reached for rvbNone, whose total width is 0.
    default: break;
    }
    // Widths from a damaged file are held within the length type instead of overflowing.
    return static_cast<TRVStyleLength>(std::clamp<Int64>(r, INT32_MIN, INT32_MAX));
}

// Scores how close two borders are; a higher result means a closer match. Sides that both borders
// show are compared by colour, widths, style and offset, while a side shown by only one of them
// costs a large penalty.
Integer TRVBorder::SimilarityValue(const TRVBorder& Value, Integer UnitsFactor) const {
    // Prevents the divisions below from failing. The factor reduces the weight of lengths: 20
    // turns the width weight of 1000 into 50.
    if (UnitsFactor == 0) UnitsFactor = 1;
    const TRVSide sides[4] = {rvsdLeft, rvsdTop, rvsdRight, rvsdBottom};
    auto visible = [](const TRVBorder& b, TRVSide s) {
        const TRVBooleanRect& v = *b.FVisibleBorders;
        switch (s) {
        case rvsdLeft: return v.Left();
        case rvsdTop: return v.Top();
        case rvsdRight: return v.Right();
        default: return v.Bottom();
        }
    };
    // A side exists only if the border has a style and the side is switched on, so with rvbNone
    // the visibility flags have no effect.
    auto has = [&](const TRVBorder& b, TRVSide s) { return b.FStyle != rvbNone && visible(b, s); };
    Integer both = 0;
    for (TRVSide s : sides)
        if (has(*this, s) && has(Value, s)) ++both;
    Integer r = 0;
    if (both > 0) {
        // Colour and widths belong to the whole border, so their score is worked out once and
        // multiplied by the number of shared sides.
        Integer per = RVColorSimilarityValue(FColor, Value.FColor, 3333, 3000) +
                      RVIntSimilarityValue(FWidth, Value.FWidth, 1000 / UnitsFactor) +
                      RVIntSimilarityValue(FInternalWidth, Value.FInternalWidth, 1000 / UnitsFactor);
        if (FStyle == Value.FStyle) per += 1000;
        r = per * both;
    }
    // Each side is then judged by itself. Two borders without any side score 4 * 20000 = 80000; a
    // full border against none scores -80000. Offsets matter only where both borders have the
    // side.
    for (TRVSide s : sides) {
        bool a = has(*this, s), b = has(Value, s);
        if (!a && !b) r += 20000;
        else if (a != b) r -= 20000;
        else r += RVIntSimilarityValue(FBorderOffsets->GetSide(s), Value.FBorderOffsets->GetSide(s), 100 / UnitsFactor);
    }
    return r;
}

// Style, colour and visibility have no units and stay as they are. Offsets and both widths must be
// converted together, or the parts of the border would be in different units.
void TRVBorder::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    FBorderOffsets->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
    FWidth = ARVStyle->GetAsDifferentUnitsEx(FWidth, OldUnits, NewUnits);
    FInternalWidth = ARVStyle->GetAsDifferentUnitsEx(FInternalWidth, OldUnits, NewUnits);
}

void TRVBorder::DoDraw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI, TRVCoord WX, TRVCoord WY,
    TRVCoord GX, TRVCoord GY, TRVColorMode ColorMode, bool DarkMode, const TObject* AControl) const {
    // Lines are painted as filled rectangles, so the colour goes into the brush and the pen is
    // cleared to keep outlines from adding to the thickness. GI is used unchecked: Draw and
    // DrawSaD return earlier when it is null.
    GI->SetBrush(RVCanvas, RVApplyColorModeToColor(AControl, FColor, ColorMode, DarkMode), 255);
    GI->SetPen(RVCanvas, rvclNone, 1, rvpsClear);
    // The right and bottom edges move out by one device pixel before the first line, which is 0.5
    // at a canvas scale of 2. TRVBackgroundRect::Draw makes the same shift, so both must change
    // together to keep frame and fill in step.
    TRVCoord px = DevicePixel(RVCanvas, GI);
    Rect.Right += px;
    Rect.Bottom += px;
    // Everything except single and triple counts as two lines, including rvbNone, which the
    // callers have to filter out.
    int lines = FStyle == rvbSingle ? 1 : FStyle == rvbTriple ? 3 : 2;
    const TRVBooleanRect& vis = *FVisibleBorders;
    for (int i = 0; i < lines; ++i) {
        // Lines are drawn from the inside outwards: index 0 is nearest to the content, so
        // rvbThickInside doubles the first line and rvbThickOutside the last.
        bool thick = (FStyle == rvbThickOutside && i == lines - 1) || (FStyle == rvbThickInside && i == 0);
        TRVCoord wx = thick ? WX * 2 : WX;
        TRVCoord wy = thick ? WY * 2 : WY;
        // Horizontal and vertical widths that differ only by a rounding error are made identical,
        // so all sides get the same thickness.
        if (std::fabs(wy - wx) < 0.001f) wy = wx;
        fmx::TRectF outer{Rect.Left - wx, Rect.Top - wy, Rect.Right + wx, Rect.Bottom + wy};
        // The outer edge is aligned first and the inner edge derived from it, which keeps the line
        // thickness at exactly wx and wy. Aligning both separately could change it by a pixel.
        outer = GI->AlignRectToPixel(RVCanvas, outer);
        fmx::TRectF inner{outer.Left + wx, outer.Top + wy, outer.Right - wx, outer.Bottom - wy};
        // Each visible side runs the full length of the outer rectangle, corners included, so a
        // side also fills its corners when its neighbours are hidden.
        if (vis.Top()) GI->FillRect(RVCanvas, fmx::TRectF{outer.Left, outer.Top, outer.Right, inner.Top});
        if (vis.Bottom()) GI->FillRect(RVCanvas, fmx::TRectF{outer.Left, inner.Bottom, outer.Right, outer.Bottom});
        if (vis.Right()) GI->FillRect(RVCanvas, fmx::TRectF{inner.Right, outer.Top, outer.Right, outer.Bottom});
        if (vis.Left()) GI->FillRect(RVCanvas, fmx::TRectF{outer.Left, outer.Top, inner.Left, outer.Bottom});
        // Moves past the line just drawn and the gap. In a double border with Left = 10, WX = 1
        // and GX = 2, the first line covers 9 to 10 if alignment changes nothing, Left becomes 7,
        // and the second covers 6 to 7, leaving a gap of 2.
        Rect.Left -= GX + wx;
        Rect.Top -= GY + wy;
        Rect.Right += GX + wx;
        Rect.Bottom += GY + wy;
    }
}

void TRVBorder::Draw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle,
    TRVGraphicInterface* GraphicInterface, TRVColorMode ColorMode, bool DarkMode, float PixelsPerInch,
    const TObject* AControl) const {
    // Must come before DoDraw, which expects a real style and a graphic interface.
    if (FStyle == rvbNone || !GraphicInterface) return;
    // Rect is passed by value, so the caller's rectangle is not changed. The offsets set the
    // distance between the content and the innermost line.
    FBorderOffsets->InflateRect(Rect, ARVStyle, AllowNegativeOffsets(), PixelsPerInch, RVCanvas, GraphicInterface);
    TRVCoord m = GraphicInterface->MinLineWidth(RVCanvas);
    // With a single resolution, one width and one gap serve both directions.
    TRVCoord W = ARVStyle->GetAsPixels(FWidth, PixelsPerInch, m);
    TRVCoord G = ARVStyle->GetAsPixels(FInternalWidth, PixelsPerInch, m);
    DoDraw(Rect, RVCanvas, GraphicInterface, W, W, G, G, ColorMode, DarkMode, AControl);
}

void TRVBorder::DrawSaD(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, const TRVStyle* ARVStyle,
    const TRVScreenAndDevice& sad, TRVColorMode ColorMode, bool DarkMode, TRVGraphicInterface* GraphicInterface,
    const TObject* AControl) const {
    // The same precondition for DoDraw as in Draw.
    if (FStyle == rvbNone || !GraphicInterface) return;
    FBorderOffsets->InflateRectSaD(Rect, ARVStyle, sad, AllowNegativeOffsets(), RVCanvas, GraphicInterface);
    TRVCoord m = GraphicInterface->MinLineWidth(RVCanvas);
    // Width and gap are converted once for each direction, because a device may have different
    // horizontal and vertical resolutions; this is why DoDraw takes separate X and Y values.
    DoDraw(Rect, RVCanvas, GraphicInterface, ARVStyle->GetAsDevicePixelsX(FWidth, sad, m, false),
           ARVStyle->GetAsDevicePixelsY(FWidth, sad, m, false),
           ARVStyle->GetAsDevicePixelsX(FInternalWidth, sad, m, false),
           ARVStyle->GetAsDevicePixelsY(FInternalWidth, sad, m, false), ColorMode, DarkMode, AControl);
}

void TRVBorder::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVParaInfoProperties& P) const {
    if (P.Contains(rvpiBorder_Width)) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Width"), FWidth, 1);
    // The style is stored as its number, so the order of the TRVBorderStyle values is part of the
    // INI format.
    if (P.Contains(rvpiBorder_Style)) RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Style"), FStyle, 0);
    if (P.Contains(rvpiBorder_Color)) RVWriteColorToINI(ini, Section, RVFormatKey(fs, u"Color"), FColor, rvclBlack);
    if (P.Contains(rvpiBorder_InternalWidth))
        RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"InternalWidth"), FInternalWidth, 1);
    // The nested key pattern keeps a %s of its own, which the rectangle fills with the name of the
    // side.
    FBorderOffsets->SaveToINI(ini, Section, RVFormatKey(fs, u"Offsets%s"), P.Contains(rvpiBorder_BO_Left),
                              P.Contains(rvpiBorder_BO_Top), P.Contains(rvpiBorder_BO_Right),
                              P.Contains(rvpiBorder_BO_Bottom));
    SaveVisibleSidesToINI(*FVisibleBorders, ini, Section, RVFormatKey(fs, u"Visible%s"),
                          P.Contains(rvpiBorder_Vis_Left), P.Contains(rvpiBorder_Vis_Top),
                          P.Contains(rvpiBorder_Vis_Right), P.Contains(rvpiBorder_Vis_Bottom));
}

// Replaces the whole border: a property without a key gets its default and does not keep its
// earlier value. The defaults are those of SaveToINI.
void TRVBorder::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    FWidth = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Width"), 1);
    Integer st = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Style"), 0);
    // Numbers outside the enumeration, such as -1, become rvbNone before the cast. The upper limit
    // names rvbThickOutside, so a style added after it needs a new limit here.
    FStyle = (st >= 0 && st <= rvbThickOutside) ? static_cast<TRVBorderStyle>(st) : rvbNone;
    FColor = RVReadColorFromINI(ini, Section, RVFormatKey(fs, u"Color"), rvclBlack);
    FInternalWidth = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"InternalWidth"), 1);
    FBorderOffsets->LoadFromINI(ini, Section, RVFormatKey(fs, u"Offsets%s"));
    LoadVisibleSidesFromINI(*FVisibleBorders, ini, Section, RVFormatKey(fs, u"Visible%s"));
}

// ---------------------------------------------------------------- TRVBackgroundRect

TRVBackgroundRect::TRVBackgroundRect(TPersistent* AOwner) : TRVCustomFrame(AOwner, rvclNone) {}

TRVBackgroundRect::~TRVBackgroundRect() = default;

const TPropList& TRVBackgroundRect::PublishedProperties() const {
    using C = TRVBackgroundRect;
    // An opacity of 100000 is fully opaque and is the default. The colour is again left to
    // DefineProperties.
    static const TPropList props{
        ObjectProperty<C>(u"BorderOffsets", [](const C* b) -> TPersistent* { return b->BorderOffsets(); }, nullptr),
        IntegerProperty<C>(u"Opacity", &C::Opacity, &C::SetOpacity, 100000)};
    return props;
}

// The absent colour rvclNone is the starting value here, where a border starts with black; black
// is therefore written for a background.
void TRVBackgroundRect::DefineProperties(TFiler* Filer) { DefineColorPair(Filer, FColor, FColor != rvclNone); }

// Leaves a background that draws nothing, since Draw returns at once for rvclNone.
void TRVBackgroundRect::Reset() {
    FBorderOffsets->SetAll(0);
    FColor = rvclNone;
    FOpacity = 100000;
}

void TRVBackgroundRect::Assign(const TPersistent* Source) {
    if (auto* b = dynamic_cast<const TRVBackgroundRect*>(Source)) {
        FColor = b->FColor;
        FBorderOffsets->Assign(b->FBorderOffsets.get());
        FOpacity = b->FOpacity;
        return;
    }
    TPersistent::Assign(Source);
}

// Both ends are excluded: opacity 0 draws nothing and 100000 covers completely. An opacity of
// 50000 with a colour set gives true.
bool TRVBackgroundRect::IsSemitransparent() const { return FColor != rvclNone && FOpacity > 0 && FOpacity < 100000; }

bool TRVBackgroundRect::IsEqual(const TRVBackgroundRect& Value) const {
    return FColor == Value.FColor && FOpacity == Value.FOpacity && FBorderOffsets->IsEqual(*Value.FBorderOffsets);
}

bool TRVBackgroundRect::IsEqual_Para(const TRVBackgroundRect& Value, const TRVParaInfoProperties& I) const {
    return (I.Contains(rvpiBackground_Color) || FColor == Value.FColor) &&
           (I.Contains(rvpiBackground_Opacity) || FOpacity == Value.FOpacity) &&
           FBorderOffsets->IsEqualEx(*Value.FBorderOffsets, I.Contains(rvpiBackground_BO_Left),
                                     I.Contains(rvpiBackground_BO_Top), I.Contains(rvpiBackground_BO_Right),
                                     I.Contains(rvpiBackground_BO_Bottom));
}

// Copies only the properties in V; the others, offsets of single sides included, stay unchanged.
void TRVBackgroundRect::AssignValidProperties(const TRVBackgroundRect& Source, const TRVParaInfoProperties& V) {
    if (V.Contains(rvpiBackground_Color)) FColor = Source.FColor;
    if (V.Contains(rvpiBackground_Opacity)) FOpacity = Source.FOpacity;
    FBorderOffsets->AssignValidProperties(*Source.FBorderOffsets, V.Contains(rvpiBackground_BO_Left),
                                          V.Contains(rvpiBackground_BO_Top), V.Contains(rvpiBackground_BO_Right),
                                          V.Contains(rvpiBackground_BO_Bottom));
}

// UnitsFactor is the divisor for the offsets only. If it is 0, TRVRect::SimilarityValue returns 0
// and only colour and opacity decide, whereas TRVBorder treats 0 as 1.
Integer TRVBackgroundRect::SimilarityValue(const TRVBackgroundRect& Value, Integer UnitsFactor) const {
    return RVColorSimilarityValue(FColor, Value.FColor, 10000, 50000) +
           RVIntSimilarityValue(FOpacity, Value.FOpacity, 1000) +
           FBorderOffsets->SimilarityValue(*Value.FBorderOffsets, 100, UnitsFactor);
}

// Changes the caller's rectangle, which can then go to Draw; Draw does not apply the offsets
// itself. Negative offsets are always allowed, so a background may be smaller than its content.
void TRVBackgroundRect::PrepareDraw(fmx::TRectF& Rect, const TRVStyle* ARVStyle, float PixelsPerInch,
    TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const {
    FBorderOffsets->InflateRect(Rect, ARVStyle, true, PixelsPerInch, RVCanvas, GI);
}

// Does the same as PrepareDraw with separate horizontal and vertical conversions.
void TRVBackgroundRect::PrepareDrawSaD(fmx::TRectF& Rect, const TRVStyle* ARVStyle, const TRVScreenAndDevice& sad,
    TRVFMXCanvas* RVCanvas, TRVGraphicInterface* GI) const {
    FBorderOffsets->InflateRectSaD(Rect, ARVStyle, sad, true, RVCanvas, GI);
}

void TRVBackgroundRect::Draw(fmx::TRectF Rect, TRVFMXCanvas* RVCanvas, bool Printing, TRVColorMode ColorMode,
    bool DarkMode, TRVGraphicInterface* GraphicInterface, bool UseOpacity, const TObject* AControl) const {
    (void)Printing;
    // A missing colour or zero opacity means there is nothing to paint. The opacity test applies
    // even when UseOpacity is false.
    if (FColor == rvclNone || FOpacity == 0 || !GraphicInterface) return;
    // These two modes leave out paragraph backgrounds altogether.
    if (ColorMode == rvcmBlackAndWhite || ColorMode == rvcmBlackOnWhite) return;
    TRVColor c = RVApplyColorModeToBackColor(AControl, FColor, ColorMode, DarkMode);
    GraphicInterface->SetPen(RVCanvas, rvclNone, 1, rvpsClear);
    TRVCoord px = DevicePixel(RVCanvas, GraphicInterface);
    // The same one-pixel extension as in TRVBorder::DoDraw, made before the alignment so that the
    // enlarged rectangle is what gets aligned.
    Rect.Right += px;
    Rect.Bottom += px;
    Rect = GraphicInterface->AlignRectToPixel(RVCanvas, Rect);
    // With UseOpacity false the fill uses alpha 255, so a semitransparent background is painted
    // solid.
    GraphicInterface->FillRectAlpha(RVCanvas, Rect, c, UseOpacity ? RVOpacityToAlpha(FOpacity) : Byte(255));
}

void TRVBackgroundRect::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVParaInfoProperties& P) const {
    // The colour default is 0 here and in LoadFromINI; the two must agree for a missing key to be
    // read back correctly.
    if (P.Contains(rvpiBackground_Color)) RVWriteColorToINI(ini, Section, RVFormatKey(fs, u"Color"), FColor, 0);
    if (P.Contains(rvpiBackground_Opacity))
        RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"Opacity"), FOpacity, 100000);
    FBorderOffsets->SaveToINI(ini, Section, RVFormatKey(fs, u"Offsets%s"), P.Contains(rvpiBackground_BO_Left),
                              P.Contains(rvpiBackground_BO_Top), P.Contains(rvpiBackground_BO_Right),
                              P.Contains(rvpiBackground_BO_Bottom));
}

// Overwrites all properties: without keys the colour becomes 0, the opacity 100000 and the offsets
// 0.
void TRVBackgroundRect::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    FColor = RVReadColorFromINI(ini, Section, RVFormatKey(fs, u"Color"), 0);
    FOpacity = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"Opacity"), 100000);
    FBorderOffsets->LoadFromINI(ini, Section, RVFormatKey(fs, u"Offsets%s"));
}
