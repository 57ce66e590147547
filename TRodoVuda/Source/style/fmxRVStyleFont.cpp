// Text styles: properties and defaults, copying, comparison, similarity, modified-property
// bookkeeping, INI keys, component-stream properties and the searches of the collection.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "foundation/fmxRVUtilsFM.h"
#include "foundation/fmxRVInputError.h"
#include "style/fmxRVStyle.h"
#include "style/fmxRVStylePropNames.h"
#include "style/fmxRVStyleSearch.h"

using namespace rtl;

// The position of each name must equal the ordinal of its TRVFontInfoProperty member, because
// TFontInfo::DefineProperties casts the index of a matched name straight to the enumeration, and
// writes its set through the same list. With rvfiFontName at 0 and rvfiSize at 1, a name inserted
// in the middle without the same change in the enumeration would shift all later properties in
// streams.
const std::vector<String>& RVFontInfoPropertyNames() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and callers may hold it.
    static const std::vector<String> names{
        u"rvfiFontName", u"rvfiSize", u"rvfiCharset", u"rvfiUnicode", u"rvfiBold", u"rvfiItalic", u"rvfiUnderline",
        u"rvfiStrikeout", u"rvfiOverline", u"rvfiAllCaps", u"rvfiSubSuperScriptType", u"rvfiVShift", u"rvfiColor",
        u"rvfiBackColor", u"rvfiJump", u"rvfiHoverBackColor", u"rvfiHoverColor", u"rvfiHoverUnderline",
        u"rvfiJumpCursor", u"rvfiNextStyleNo", u"rvfiProtection", u"rvfiCharScale", u"rvfiBaseStyleNo",
        u"rvfiBiDiMode", u"rvfiCharSpacing", u"rvfiHTMLCode", u"rvfiRTFCode", u"rvfiDocXCode", u"rvfiHidden",
        u"rvfiUnderlineType", u"rvfiUnderlineColor", u"rvfiHoverUnderlineColor", u"rvfiEmptyWidth", u"rvfiCustom",
        u"rvfiCustom2", u"rvfiCustom3", u"rvfiCustom4", u"rvfiCustom5"};
    return names;
}

namespace {

// Parallel to kFontStyleProps: entry i of one array is the framework style behind property i of
// the other. FindStyleWithFontStyle walks both with one index, so they must be reordered or
// extended together.
const fmx::TFontStyle kFontStyles[4] = {fmx::fsBold, fmx::fsItalic, fmx::fsUnderline, fmx::fsStrikeOut};
const TRVFontInfoProperty kFontStyleProps[4] = {rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout};

// Round half to even into an Integer (sizes are small; out-of-range values are held).
Integer RoundSize(long double V) {
    // NaN and infinities become 0 before the clamp, since converting them to an integer is
    // undefined. With the usual rounding mode a tie goes to the even neighbour: 21.5 and 22.5 both
    // give 22, and 23.5 gives 24.
    if (!std::isfinite(V)) return 0;
    V = std::clamp<long double>(std::nearbyint(V), -2147483647.0L, 2147483647.0L);
    return static_cast<Integer>(V);
}

// The properties of a hypertext style under the mouse pointer.
TRVFontInfoProperties RVFontHoverProperties() {
    return {rvfiHoverBackColor, rvfiHoverColor, rvfiHoverUnderline, rvfiHoverUnderlineColor};
}

// The 10 low bits of a protection set: what INI files hold.
constexpr uint64_t kINIProtectionMask = 0x3FF;

// The key of the search index: properties that every full comparison looks at (font names
// folded as the comparison folds them).
uint64_t FontSearchKey(const TFontInfo* f) {
    // Two styles that a full IsEqual accepts must give the same key, or the indexed search would
    // miss a match. The reverse is not needed: properties left out here, such as protection or
    // character scale, only cause collisions, which the caller's full comparison sorts out.
    // Anything added to the key must therefore be normalized exactly as the comparison does it.
    uint64_t h = 0xCBF29CE484222325ull;
    float sd = f->SizeDouble();
    // A negative zero passes this test and is overwritten with positive zero. Without it the
    // memcpy below would take different bits for two sizes that compare as equal.
    if (sd == 0) sd = 0;  // +0 and -0 compare equal
    uint32_t bits;
    std::memcpy(&bits, &sd, 4);
    h = RVFoldSearchKey(h, bits);
    h = RVFoldSearchKey(h, f->Color());
    h = RVFoldSearchKey(h, f->BackColor());
    // The sets and the charset are packed side by side: framework styles in bits 0 to 3, the
    // extended styles from bit 4, the charset from bit 8. A fifth extended style would reach bit 8
    // and overlap the charset, which adds collisions but loses no match.
    h = RVFoldSearchKey(h, f->Style().ToMask() | (f->StyleEx().ToMask() << 4) | (uint64_t(f->Charset()) << 8));
    // The cast to uint32_t keeps a reference of -1 to 32 bits before it is widened, so it takes
    // bits 1 to 32 and leaves bit 0 to the Jump flag.
    h = RVFoldSearchKey(h, uint64_t(f->Jump()) | (uint64_t(uint32_t(f->NextStyleNo())) << 1));
    // Only A to Z are folded, by adding 32, so "ARIAL" and "Arial" share a key, in step with the
    // SameText comparison of names in DifferingProperties.
    for (Char c : f->FontName()) h = RVFoldSearchKey(h, (c >= u'A' && c <= u'Z') ? c + 32 : c);
    return h;
}

}  // namespace

TRVFontInfoProperties RVAllFontInfoProperties() {
    // Sets the bits 0 to count - 1, for example 0b111 for a count of 3. The shift is done in 64
    // bits and needs a count below 64.
    return TRVFontInfoProperties::FromMask((uint64_t(1) << RVFontInfoPropertyCount) - 1);
}

// ---------------------------------------------------------------- TCustomRVFontInfo

const TPropList& TCustomRVFontInfo::PublishedProperties() const {
    using C = TCustomRVFontInfo;
    // The inherited properties come first and the list is built once, then shared by all
    // instances. Colours, sizes and small capitals are absent because DefineProperties streams
    // them by hand, in forms that a plain property cannot express.
    static const TPropList props = InheritProperties(
        TCustomFontOrParaRVInfo::PublishedProperties(),
        {IntegerProperty<C>(u"Charset", &C::Charset, &C::SetCharset, 1, u"TRVFontCharset"),
         StringProperty<C>(u"FontName", &C::FontName, &C::SetFontName),
         SetProperty<C, fmx::TFontStyles>(u"Style", &C::Style, &C::SetStyle,
                                          {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"},
                                          fmx::TFontStyles()),
         IntegerProperty<C>(u"VShift", &C::VShift, &C::SetVShift, 0),
         SetProperty<C, TRVHoverEffects>(u"HoverEffects", &C::HoverEffects, &C::SetHoverEffects,
                                         {u"rvheUnderline"}, TRVHoverEffects()),
         SetProperty<C, TRVFontStyles>(u"StyleEx", &C::StoredStyleEx, &C::SetStoredStyleEx, {u"rvfsOverline", u"rvfsAllCaps"},
                                       TRVFontStyles()),
         IntegerProperty<C>(u"JumpCursor", &C::JumpCursor, &C::SetJumpCursor, crHandPoint, u"TCursor"),
         IntegerProperty<C>(u"CharScale", &C::CharScale, &C::SetCharScale, 100),
         IntegerProperty<C>(u"CharSpacing", &C::CharSpacing, &C::SetCharSpacing, 0),
         EnumProperty<C, TRVBiDiMode>(u"BiDiMode", &C::BiDiMode, &C::SetBiDiMode,
                                      {u"rvbdUnspecified", u"rvbdLeftToRight", u"rvbdRightToLeft"}, rvbdUnspecified),
         EnumProperty<C, TRVSubSuperScriptType>(u"SubSuperScriptType", &C::SubSuperScriptType,
                                                &C::SetSubSuperScriptType,
                                                {u"rvsssNormal", u"rvsssSubscript", u"rvsssSuperScript"}, rvsssNormal),
         SetProperty<C, TRVProtectOptions>(
             u"Protection", &C::Protection, &C::SetProtection,
             {u"rvprStyleProtect", u"rvprStyleSplitProtect", u"rvprModifyProtect", u"rvprDeleteProtect",
              u"rvprConcateProtect", u"rvprRVFInsertProtect", u"rvprDoNotAutoSwitch", u"rvprParaStartProtect",
              u"rvprSticking", u"rvprSticking2", u"rvprSticking3", u"rvprStickToTop", u"rvprStickToBottom"},
             TRVProtectOptions()),
         SetProperty<C, TRVTextOptions>(u"Options", &C::Options, &C::SetOptions,
                                        {u"rvteoHTMLCode", u"rvteoRTFCode", u"rvteoDocXCode", u"rvteoDocXInRunCode",
                                         u"rvteoHidden", u"rvteHighlightable"},
                                        TRVTextOptions()),
         EnumProperty<C, TRVUnderlineType>(
             u"UnderlineType", &C::UnderlineType, &C::SetUnderlineType,
             {u"rvutNormal", u"rvutThick", u"rvutDouble", u"rvutDotted", u"rvutThickDotted", u"rvutDashed",
              u"rvutThickDashed", u"rvutLongDashed", u"rvutThickLongDashed", u"rvutDashDotted",
              u"rvutThickDashDotted", u"rvutDashDotDotted", u"rvutThickDashDotDotted"},
             rvutNormal),
         IntegerProperty<C>(u"ParaStyleTemplateId", &C::ParaStyleTemplateId, &C::SetParaStyleTemplateId, -1),
         IntegerProperty<C>(u"EmptyWidth", &C::EmptyWidth, &C::SetEmptyWidth, 0)});
    return props;
}

// Serves both directions: a reader calls the first callback of an entry when it meets the name, a
// writer calls the second when the last argument is true. The entries are registered in the order
// in which they are written, and some callbacks rely on that order. The callbacks work on this
// object's fields through captured pointers, so they must not outlive it.
void TCustomRVFontInfo::DefineProperties(TFiler* Filer) {
    TRVColor* colors[6] = {&FColor, &FBackColor, &FHoverColor, &FHoverBackColor, &FUnderlineColor,
                           &FHoverUnderlineColor};
    const char16_t* names[6] = {u"Color", u"BackColor", u"HoverColor", u"HoverBackColor", u"UnderlineColor",
                                u"HoverUnderlineColor"};
    for (int i = 0; i < 6; ++i) {
        TRVColor* c = colors[i];
        // Colours at their default are not written: black for the text colour at index 0, rvclNone
        // for the other five. The order of the two arrays therefore matters, and also fixes the
        // byte order of AllColorsOpacity.
        bool has = i == 0 ? *c != rvclBlack : *c != rvclNone;
        Filer->DefineProperty(
            names[i],
            [this, c](TReader* r) {
                *c = RVReadColorFromTColor(r);
                StyleChanged();
            },
            [c](TWriter* w) { RVWriteColorAsTColor(*c, w); }, has);
    }
    // The opacity block is needed only if some colour has a top byte other than 0xFF. A value of 0
    // as a whole does not count, so a style with opaque and zero colours writes no block.
    bool semi = false;
    for (TRVColor* c : colors) semi = semi || (*c != 0 && (*c >> 24) != 0xFF);
    Filer->DefineBinaryProperty(
        u"AllColorsOpacity",
        [this, colors](TStream* s) {
            Byte a[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            // A shorter block changes only the first colours and bytes after the sixth are
            // ignored. For an empty stream the loop does not run and the colours stay as read.
            Int64 n = std::min<Int64>(6, s->Size());
            if (n > 0) s->ReadBuffer(a, n);
            // Only the top byte is replaced, so the colour properties must have been read before:
            // with 0x80 as the byte, 0xFFFF0000 becomes 0x80FF0000. Read the other way round, the
            // colour callbacks would overwrite the opacity.
            for (int i = 0; i < n; ++i) *colors[i] = (*colors[i] & 0x00FFFFFFu) | (TRVColor(a[i]) << 24);
            StyleChanged();
        },
        [colors](TStream* s) {
            Byte a[6];
            for (int i = 0; i < 6; ++i) a[i] = static_cast<Byte>(*colors[i] >> 24);
            s->WriteBuffer(a, 6);
        },
        semi);
    // Small capitals are kept apart from the "StyleEx" set, whose members a reader must know
    // all of (one it does not know loses the whole set): a reader that does not know
    // "SmallCaps" skips this one property and keeps the rest of the style.
    Filer->DefineProperty(
        u"SmallCaps",
        [this](TReader* r) {
            if (r->ReadBoolean()) FStyleEx.Include(rvfsSmallCaps);
            else FStyleEx.Exclude(rvfsSmallCaps);
            StyleChanged();
        },
        [](TWriter* w) { w->WriteBoolean(true); }, FStyleEx.Contains(rvfsSmallCaps));
    // Accepted when reading but not written, as the writer is null and the last argument false. A
    // true value is translated into two protection options; a false one leaves the protection as
    // it is, so it cannot undo what the Protection property set.
    Filer->DefineProperty(
        u"SingleSymbols",
        [this](TReader* r) {
            if (r->ReadBoolean()) {
                FProtection.Include(rvprStyleProtect).Include(rvprDoNotAutoSwitch);
                StyleChanged();
            }
        },
        nullptr, false);
    // FSizeDouble counts half-points. An even rounded value goes out as Size in whole points, an
    // odd one as SizeDouble: 20 is written as Size 10, 21 as SizeDouble 21. The two conditions
    // exclude each other, so one of them is written in each case.
    Integer rounded = RoundSize(FSizeDouble);
    Filer->DefineProperty(
        u"Size", [this](TReader* r) { SetFontSize(static_cast<float>(r->ReadInteger())); },
        [this](TWriter* w) { w->WriteInteger(RoundSize(FontSize())); }, rounded % 2 == 0);
    Filer->DefineProperty(
        u"SizeDouble", [this](TReader* r) { SetSizeDouble(static_cast<float>(r->ReadInteger())); },
        [rounded](TWriter* w) { w->WriteInteger(rounded); }, rounded % 2 != 0);
    // Written in addition to Size or SizeDouble when the half-point count is not whole within
    // 0.01. A size of 21.3 gives SizeDouble 21 and then SizeDoubleFloat 21.3; being registered
    // last, the exact value replaces the rounded one on reading, and a reader without this
    // property still gets the rounded one.
    long double frac = static_cast<long double>(FSizeDouble) - std::trunc(static_cast<long double>(FSizeDouble));
    Filer->DefineProperty(
        u"SizeDoubleFloat",
        [this](TReader* r) {
            long double v = r->ReadFloat();
            // A value that is not finite is dropped and the size read earlier stays. The clamp to
            // a million half-points either way keeps the conversion to float within range.
            if (std::isfinite(v)) SetSizeDouble(static_cast<float>(std::clamp<long double>(v, -1e6L, 1e6L)));
        },
        [this](TWriter* w) { w->WriteFloat(FSizeDouble); }, std::fabs(frac) > 0.01L);
}

// Copies field by field when the source is a text style; for another class, or null, only the
// inherited Assign runs. A new field has to be added here by hand, since this list is separate
// from ForEachFieldProperty.
void TCustomRVFontInfo::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TCustomRVFontInfo*>(Source)) {
        FBiDiMode = s->FBiDiMode;
        FJumpCursor = s->FJumpCursor;
        FFontName = s->FFontName;
        FSizeDouble = s->FSizeDouble;
        FColor = s->FColor;
        FBackColor = s->FBackColor;
        FHoverColor = s->FHoverColor;
        FHoverBackColor = s->FHoverBackColor;
        FUnderlineColor = s->FUnderlineColor;
        FHoverUnderlineColor = s->FHoverUnderlineColor;
        FUnderlineType = s->FUnderlineType;
        FHoverEffects = s->FHoverEffects;
        FStyle = s->FStyle;
        FStyleEx = s->FStyleEx;
        FVShift = s->FVShift;
        FCharset = s->FCharset;
        FProtection = s->FProtection;
        FOptions = s->FOptions;
        FCharScale = s->FCharScale;
        FCharSpacing = s->FCharSpacing;
        FEmptyWidth = s->FEmptyWidth;
        FSubSuperScriptType = s->FSubSuperScriptType;
        FParaStyleTemplateId = s->FParaStyleTemplateId;
    }
    TCustomFontOrParaRVInfo::Assign(Source);
}

void TCustomRVFontInfo::AssignTo(TPersistent* Dest) const { TCustomFontOrParaRVInfo::AssignTo(Dest); }

// Takes over the family, size and style flags only; colours, charset and all other fields keep
// their values. The factor 2 turns points into the half-points of FSizeDouble.
void TCustomRVFontInfo::AssignFromFont(const fmx::TFont& Font) {
    FFontName = Font.Family();
    FSizeDouble = Font.Size() * 2;  // the framework size taken as points, unconverted
    FStyle = Font.Style();
    StyleChanged();
}

void TCustomRVFontInfo::AssignToFont(fmx::TFont& Font) const {
    Font.SetFamily(FFontName);
    // The framework font wants pixels at 96 per inch, while FontSize is in points at 72 per inch:
    // 12 points become 12 * 96 / 72 = 16.
    Font.SetSize(FontSize() * 96 / 72);
    Font.SetStyle(FStyle);
}

void TCustomRVFontInfo::ResetMainProperties() {
    // Everything but the hover properties as a new style has it, and no text option (also none
    // that no property names).
    const TCustomRVFontInfo defaults;
    // Clearing the whole set is needed because AssignSelectedProperties copies only options that
    // belong to a property; rvteHighlightable, for one, has none. The constructor of
    // TCustomRVFontInfo must not call this method, since the local defaults object would then make
    // it recurse without end.
    FOptions = {};
    AssignSelectedProperties(&defaults, RVAllFontInfoProperties() - RVFontHoverProperties());
}

void TCustomRVFontInfo::ResetHoverProperties() {
    const TCustomRVFontInfo defaults;
    AssignSelectedProperties(&defaults, RVFontHoverProperties());
}

// The main and the hover properties are complementary parts of the full set, so together the two
// calls cover what AssignSelectedProperties can copy.
void TCustomRVFontInfo::Reset() {
    TCustomFontOrParaRVInfo::Reset();
    ResetMainProperties();
    ResetHoverProperties();
}

// The one table that ties a property to the field holding it. AssignSelectedProperties and
// DifferingProperties both walk it, so a line added here makes the property take part in copying,
// resetting, IsEqual and the modified-property calculation at once. Assign, IsSimpleEqual and the
// INI methods keep their own lists and need the same addition. The font name is missing because it
// is compared without case.
template <class Visit>
void TCustomRVFontInfo::ForEachFieldProperty(Visit&& V) {
    using C = TCustomRVFontInfo;
    V(rvfiSize, &C::FSizeDouble);
    V(rvfiCharset, &C::FCharset);
    V(rvfiVShift, &C::FVShift);
    V(rvfiEmptyWidth, &C::FEmptyWidth);
    V(rvfiColor, &C::FColor);
    V(rvfiBackColor, &C::FBackColor);
    V(rvfiHoverBackColor, &C::FHoverBackColor);
    V(rvfiHoverColor, &C::FHoverColor);
    V(rvfiJumpCursor, &C::FJumpCursor);
    V(rvfiProtection, &C::FProtection);
    V(rvfiCharScale, &C::FCharScale);
    V(rvfiBiDiMode, &C::FBiDiMode);
    V(rvfiCharSpacing, &C::FCharSpacing);
    V(rvfiSubSuperScriptType, &C::FSubSuperScriptType);
    V(rvfiUnderlineType, &C::FUnderlineType);
    V(rvfiUnderlineColor, &C::FUnderlineColor);
    V(rvfiHoverUnderlineColor, &C::FHoverUnderlineColor);
}

// The counterpart for properties that are only some members of a set field. The third argument
// names the members a property owns; the members of different properties must not overlap, or
// assigning one property would also change another.
template <class Visit>
void TCustomRVFontInfo::ForEachSetMemberProperty(Visit&& V) {
    using C = TCustomRVFontInfo;
    V(rvfiBold, &C::FStyle, fmx::TFontStyles{fmx::fsBold});
    V(rvfiItalic, &C::FStyle, fmx::TFontStyles{fmx::fsItalic});
    V(rvfiUnderline, &C::FStyle, fmx::TFontStyles{fmx::fsUnderline});
    V(rvfiStrikeout, &C::FStyle, fmx::TFontStyles{fmx::fsStrikeOut});
    V(rvfiOverline, &C::FStyleEx, TRVFontStyles{rvfsOverline});
    // The capitals' property covers small capitals too.
    V(rvfiAllCaps, &C::FStyleEx, TRVFontStyles{rvfsAllCaps, rvfsSmallCaps});
    V(rvfiHoverUnderline, &C::FHoverEffects, TRVHoverEffects{rvheUnderline});
    V(rvfiHTMLCode, &C::FOptions, TRVTextOptions{rvteoHTMLCode});
    V(rvfiRTFCode, &C::FOptions, TRVTextOptions{rvteoRTFCode});
    V(rvfiDocXCode, &C::FOptions, TRVTextOptions{rvteoDocXCode, rvteoDocXInRunCode});
    V(rvfiHidden, &C::FOptions, TRVTextOptions{rvteoHidden});
}

// Copies just the properties in Props, leaving the rest of this style alone. Properties that
// neither table knows, such as rvfiBaseStyleNo, rvfiJump or rvfiNextStyleNo, are skipped even if
// Props contains them.
void TCustomRVFontInfo::AssignSelectedProperties(const TCustomRVFontInfo* Source, const TRVFontInfoProperties& Props) {
    const TCustomRVFontInfo& s = *Source;
    if (Props.Contains(rvfiFontName)) FFontName = s.FFontName;
    ForEachFieldProperty([&](TRVFontInfoProperty p, auto Field) {
        if (Props.Contains(p)) this->*Field = s.*Field;
    });
    ForEachSetMemberProperty([&](TRVFontInfoProperty p, auto Field, auto Members) {
        // The property's own members are taken out and then put back as the source has them, so
        // the others survive. With {bold, underline} here, {italic} in the source and rvfiBold in
        // Props, the result is {underline}: bold is removed and italic is not copied.
        if (Props.Contains(p)) this->*Field = (this->*Field - Members) + (s.*Field * Members);
    });
    StyleChanged();
}

// The shared core of IsEqual and the modified-property methods: it returns those members of Props
// in which the two styles differ. Sizes are compared exactly, font names without case. Base style,
// jump flag and next style are not examined here, so callers that need them must test them
// separately.
TRVFontInfoProperties TCustomRVFontInfo::DifferingProperties(const TCustomRVFontInfo& Source,
    const TRVFontInfoProperties& Props) const {
    TRVFontInfoProperties r;
    auto test = [&](TRVFontInfoProperty p, bool differs) {
        if (differs && Props.Contains(p)) r.Include(p);
    };
    test(rvfiFontName, !SameText(FFontName, Source.FFontName));
    ForEachFieldProperty([&](TRVFontInfoProperty p, auto Field) { test(p, this->*Field != Source.*Field); });
    ForEachSetMemberProperty([&](TRVFontInfoProperty p, auto Field, auto Members) {
        test(p, (this->*Field * Members) != (Source.*Field * Members));
    });
    return r;
}

namespace {
bool SameOpt(TRVTextOptions a, TRVTextOptions b, TRVTextOption o) { return a.Contains(o) == b.Contains(o); }
}  // namespace

bool TCustomRVFontInfo::IsEqual(const TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) const {
    // Tested apart because DifferingProperties has no entry for the base style and would report no
    // difference for it.
    if (!IgnoreList.Contains(rvfiBaseStyleNo) && FBaseStyleNo != Value->FBaseStyleNo) return false;
    return DifferingProperties(*Value, RVAllFontInfoProperties() - IgnoreList).Empty();
}

// Compares whole fields without an ignore list, and so also sees options that no property covers,
// which IsEqual does not. Null or an object of another class gives false. The two flags have no
// effect at this level; TFontInfo uses the first for its style reference.
bool TCustomRVFontInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    (void)IgnoreReferences, (void)IgnoreID;
    auto* p = dynamic_cast<const TCustomRVFontInfo*>(Value);
    if (!p) return false;
    const TCustomRVFontInfo& v = *p;
    return FSizeDouble == v.FSizeDouble && FCharset == v.FCharset && FStyle == v.FStyle && FStyleEx == v.FStyleEx &&
           SameText(FFontName, v.FFontName) && FVShift == v.FVShift && FEmptyWidth == v.FEmptyWidth &&
           FColor == v.FColor && FBackColor == v.FBackColor && FHoverColor == v.FHoverColor &&
           FHoverEffects == v.FHoverEffects && FHoverBackColor == v.FHoverBackColor &&
           FHoverUnderlineColor == v.FHoverUnderlineColor && FJumpCursor == v.FJumpCursor &&
           FProtection == v.FProtection && FOptions == v.FOptions && FCharScale == v.FCharScale &&
           FCharSpacing == v.FCharSpacing && FBiDiMode == v.FBiDiMode &&
           FSubSuperScriptType == v.FSubSuperScriptType && FUnderlineType == v.FUnderlineType &&
           FUnderlineColor == v.FUnderlineColor;
}

// Scores how close another style is, for choosing the nearest one when no equal style exists: the
// higher, the closer. The result has meaning only in comparison with other scores from this
// method, because the weights are relative and the sum may fall below zero.
Integer TCustomRVFontInfo::SimilarityValue(const TCustomRVInfo* Value) const {
    auto* p = dynamic_cast<const TCustomRVFontInfo*>(Value);
    if (!p) return 0;
    const TCustomRVFontInfo& V = *p;
    TRVStyle* st = GetRVStyle();
    // Character spacing is stored in the units of the owning TRVStyle, so its weight is divided by
    // the units per pixel to give the same distance on screen a like score in either unit. Without
    // an owner, pixels are assumed.
    Integer U = RVUnitsPerPixelAt96(st ? st->Units() : rvstuPixels);
    Integer r = RVIntSimilarityValue(V.FVShift, FVShift, 1000) + RVFloatSimilarityValue(5000, FSizeDouble, V.FSizeDouble) +
                RVIntSimilarityValue(V.FEmptyWidth, FEmptyWidth, 50000) +
                RVIntSimilarityValue(V.FCharScale, FCharScale, 300) +
                RVIntSimilarityValue(V.FCharSpacing, FCharSpacing, 1000 / U) +
                RVColorSimilarityValue(V.FColor, FColor, 3333, 3000) +
                RVColorSimilarityValue(V.FBackColor, FBackColor, 10000, 50000);
    if (FBiDiMode == V.FBiDiMode) r += 1000;
    if (FSubSuperScriptType == V.FSubSuperScriptType) r += 50000;
    if (SameText(FFontName, V.FFontName)) r += 10000;
    for (fmx::TFontStyle fs : kFontStyles)
        if (FStyle.Contains(fs) == V.FStyle.Contains(fs)) r += 50000;
    if (FStyleEx.Contains(rvfsOverline) == V.FStyleEx.Contains(rvfsOverline)) r += 50000;
    if (FStyleEx.Contains(rvfsAllCaps) == V.FStyleEx.Contains(rvfsAllCaps)) r += 50000;
    bool plain1 = FStyle.Empty() && FStyleEx.Empty(), plain2 = V.FStyle.Empty() && V.FStyleEx.Empty();
    // An extra reward when both styles are plain or both are decorated, on top of the scores of
    // the single flags. Two styles with different decorations thus stay closer to each other than
    // either would be to plain text.
    if (plain1 == plain2) r += 50000;
    // A difference in protection costs as much as two matching style flags bring in, so a style
    // with other editing rules is chosen only if the rest fits clearly better.
    if (FProtection != V.FProtection) r -= 100000;
    if (SameOpt(FOptions, V.FOptions, rvteoHTMLCode)) r += 50000;
    if (SameOpt(FOptions, V.FOptions, rvteoRTFCode)) r += 50000;
    // Both DocX options belong to one property and score once, and only when both agree.
    if (SameOpt(FOptions, V.FOptions, rvteoDocXCode) && SameOpt(FOptions, V.FOptions, rvteoDocXInRunCode)) r += 50000;
    if (SameOpt(FOptions, V.FOptions, rvteoHidden)) r += 5000;
    if (FCharset == V.FCharset) r += 50000;
    else if (FCharset == 1 || V.FCharset == 1) r += 12500;
    return r;
}

TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties(const TCustomRVFontInfo* Source,
    const TRVFontInfoProperties& PossibleProps) const {
    return DifferingProperties(*Source, PossibleProps);
}

// Nothing is stored or changed here: the caller gets the set and decides whether to merge it, as
// IncludeModifiedProperties2 does.
TRVFontInfoProperties TCustomRVFontInfo::CalculateModifiedProperties2(const TRVFontInfoProperties& PossibleProps) const {
    // Modified: what differs from a new style.
    const TCustomRVFontInfo defaults;
    return DifferingProperties(defaults, PossibleProps);
}

// Charset 2 decides at once; otherwise the font name is matched against known symbol fonts, since
// such a font may be selected with another charset.
bool TCustomRVFontInfo::IsSymbolCharset() const {
    if (FCharset == 2) return true;
    // Compared in place, ASCII letters without case (as SameText compares): every text drawn
    // asks, and a string made for each name cost an allocation apiece.
    const auto sameName = [this](std::u16string_view Name) {
        // Unequal lengths are rejected first, which keeps the index valid in both strings and
        // stops "Wingdings" from matching the start of "Wingdings 2".
        if (FFontName.size() != Name.size()) return false;
        for (std::size_t i = 0; i < Name.size(); ++i) {
            char16_t a = FFontName[i], b = Name[i];
            if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
            if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
            if (a != b) return false;
        }
        return true;
    };
    for (std::u16string_view n : {u"Symbol", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Webdings"})
        if (sameName(n)) return true;
    return false;
}

// Only character spacing and empty width are converted; the font size stays in half-points
// whatever the units. The caller must pass the units the values are in now, as the style itself
// does not record them, and converting twice would scale twice.
void TCustomRVFontInfo::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    FCharSpacing = ARVStyle->GetAsDifferentUnitsEx(FCharSpacing, OldUnits, NewUnits);
    FEmptyWidth = ARVStyle->GetAsDifferentUnitsEx(FEmptyWidth, OldUnits, NewUnits);
    StyleChanged();
}

// Writes the properties named in Properties under keys built from the pattern fs. Apart from Name,
// the default given with each value is the one LoadFromINI uses for the same key, so the two
// methods have to be changed together.
void TCustomRVFontInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVFontInfoProperties& Properties) const {
    TCustomFontOrParaRVInfo::SaveToINI(ini, Section, fs);
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    auto has = [&](TRVFontInfoProperty p) { return Properties.Contains(p); };
    if (has(rvfiFontName)) RVWriteUnicodeStringToINI(ini, Section, key(u"Name"), FFontName, String());
    if (has(rvfiSize)) {
        Integer sd = RoundSize(FSizeDouble);
        // One of the two size keys is written, on the same even and odd rule as in
        // DefineProperties. There is no key for the fraction, so INI data keeps whole half-points:
        // 21.3 is stored as SizeDouble 21.
        if (sd % 2 != 0) RVWriteIntegerToINI(ini, Section, key(u"SizeDouble"), sd, 0);
        else RVWriteIntegerToINI(ini, Section, key(u"Size"), RoundSize(FontSize()), 10);
    }
    if (has(rvfiColor)) RVWriteColorToINI(ini, Section, key(u"Color"), FColor, rvclBlack);
    if (has(rvfiBackColor)) RVWriteColorToINI(ini, Section, key(u"BackColor"), FBackColor, 0);
    if (has(rvfiHoverBackColor)) RVWriteColorToINI(ini, Section, key(u"HoverBackColor"), FHoverBackColor, 0);
    if (has(rvfiHoverColor)) RVWriteColorToINI(ini, Section, key(u"HoverColor"), FHoverColor, 0);
    if (has(rvfiHoverUnderline))
        RVWriteBooleanToINI(ini, Section, key(u"HoverUnderline"), FHoverEffects.Contains(rvheUnderline), false);
    if (has(rvfiJumpCursor)) RVWriteIntegerToINI(ini, Section, key(u"JumpCursor"), FJumpCursor, crHandPoint);
    if (has(rvfiCharset)) RVWriteIntegerToINI(ini, Section, key(u"Charset"), FCharset, 1);
    if (has(rvfiCharScale)) RVWriteIntegerToINI(ini, Section, key(u"CharScale"), FCharScale, 100);
    if (has(rvfiCharSpacing)) RVWriteIntegerToINI(ini, Section, key(u"CharSpacing"), FCharSpacing, 0);
    if (has(rvfiBiDiMode)) RVWriteIntegerToINI(ini, Section, key(u"BiDiMode"), FBiDiMode, 0);
    if (has(rvfiBold)) RVWriteBooleanToINI(ini, Section, key(u"Bold"), FStyle.Contains(fmx::fsBold), false);
    if (has(rvfiUnderline)) RVWriteBooleanToINI(ini, Section, key(u"Underline"), FStyle.Contains(fmx::fsUnderline), false);
    if (has(rvfiStrikeout)) RVWriteBooleanToINI(ini, Section, key(u"StrikeOut"), FStyle.Contains(fmx::fsStrikeOut), false);
    if (has(rvfiItalic)) RVWriteBooleanToINI(ini, Section, key(u"Italic"), FStyle.Contains(fmx::fsItalic), false);
    if (has(rvfiOverline)) RVWriteBooleanToINI(ini, Section, key(u"Overline"), FStyleEx.Contains(rvfsOverline), false);
    if (has(rvfiAllCaps)) RVWriteBooleanToINI(ini, Section, key(u"Caps"), FStyleEx.Contains(rvfsAllCaps), false);
    // Small capitals have a key of their own but depend on rvfiAllCaps, because that property
    // covers both kinds of capitals in ForEachSetMemberProperty.
    if (has(rvfiAllCaps))
        RVWriteBooleanToINI(ini, Section, key(u"SmallCaps"), FStyleEx.Contains(rvfsSmallCaps), false);
    if (has(rvfiProtection))
        RVWriteIntegerToINI(ini, Section, key(u"Protection"), static_cast<Integer>(FProtection.ToMask() & kINIProtectionMask), 0);
    if (has(rvfiHidden)) RVWriteBooleanToINI(ini, Section, key(u"Hidden"), FOptions.Contains(rvteoHidden), false);
    if (has(rvfiRTFCode)) RVWriteBooleanToINI(ini, Section, key(u"RTFCode"), FOptions.Contains(rvteoRTFCode), false);
    if (has(rvfiHTMLCode)) RVWriteBooleanToINI(ini, Section, key(u"HTMLCode"), FOptions.Contains(rvteoHTMLCode), false);
    if (has(rvfiDocXCode)) {
        RVWriteBooleanToINI(ini, Section, key(u"DocXCode"), FOptions.Contains(rvteoDocXCode), false);
        RVWriteBooleanToINI(ini, Section, key(u"DocXInRunCode"), FOptions.Contains(rvteoDocXInRunCode), false);
    }
    if (has(rvfiVShift)) RVWriteIntegerToINI(ini, Section, key(u"VShift"), FVShift, 0);
    if (has(rvfiEmptyWidth)) RVWriteIntegerToINI(ini, Section, key(u"EmptyWidth"), FEmptyWidth, 0);
    if (has(rvfiSubSuperScriptType)) RVWriteIntegerToINI(ini, Section, key(u"Script"), FSubSuperScriptType, 0);
    if (has(rvfiUnderlineType)) RVWriteIntegerToINI(ini, Section, key(u"UnderlineType"), FUnderlineType, 0);
    if (has(rvfiUnderlineColor)) RVWriteColorToINI(ini, Section, key(u"UnderlineColor"), FUnderlineColor, 0);
    if (has(rvfiHoverUnderlineColor))
        RVWriteColorToINI(ini, Section, key(u"HoverUnderlineColor"), FHoverUnderlineColor, 0);
    // Written whatever Properties contains, since no member of TRVFontInfoProperty stands for this
    // identifier.
    RVWriteIntegerToINI(ini, Section, key(u"ParaStyleTemplateId"), FParaStyleTemplateId, -1);
}

// Sets each field handled here, so a missing key yields the default and nothing of the former
// state remains. The jump arguments are unused at this level; TFontInfo::LoadFromINI applies them
// after this call.
void TCustomRVFontInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs, bool JumpByDefault,
    TCursor DefJumpCursor) {
    (void)JumpByDefault, (void)DefJumpCursor;
    TCustomFontOrParaRVInfo::LoadFromINI(ini, Section, fs, u"Font Style");
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    auto readInt = [&](const char16_t* n, Integer def) { return RVReadIntegerFromINI(ini, Section, key(n), def); };
    auto readBool = [&](const char16_t* n) { return RVReadBooleanFromINI(ini, Section, key(n), false); };
    FFontName = RVReadUnicodeStringFromINI(ini, Section, key(u"Name"), u"Arial");
    Integer sd = readInt(u"SizeDouble", 0);
    // A missing SizeDouble reads as 0 and sends the code to Size, whose points are doubled:
    // Size=10 gives 20 half-points, SizeDouble=21 gives 21. A zero or negative SizeDouble is
    // treated as missing.
    if (sd < 1) FSizeDouble = static_cast<float>(readInt(u"Size", 10)) * 2;
    else FSizeDouble = static_cast<float>(sd);
    FColor = RVReadColorFromINI(ini, Section, key(u"Color"), rvclBlack);
    FBackColor = RVReadColorFromINI(ini, Section, key(u"BackColor"), 0);
    FHoverBackColor = RVReadColorFromINI(ini, Section, key(u"HoverBackColor"), 0);
    FHoverColor = RVReadColorFromINI(ini, Section, key(u"HoverColor"), 0);
    FHoverEffects = {};
    if (readBool(u"HoverUnderline")) FHoverEffects.Include(rvheUnderline);
    FJumpCursor = static_cast<TCursor>(readInt(u"JumpCursor", crHandPoint));
    FCharset = static_cast<TRVFontCharset>(readInt(u"Charset", 1));
    FCharScale = readInt(u"CharScale", 100);
    FCharSpacing = readInt(u"CharSpacing", 0);
    Integer bidi = readInt(u"BiDiMode", 0);
    // The number comes from outside, so it is checked against the range of the enumeration before
    // the cast and anything else becomes the default. The script and underline types below are
    // handled alike. A new last member of one of these enumerations needs its upper bound here
    // changed.
    FBiDiMode = (bidi >= 0 && bidi <= rvbdRightToLeft) ? static_cast<TRVBiDiMode>(bidi) : rvbdUnspecified;
    FStyle = {};
    if (readBool(u"Bold")) FStyle.Include(fmx::fsBold);
    if (readBool(u"Underline")) FStyle.Include(fmx::fsUnderline);
    if (readBool(u"StrikeOut")) FStyle.Include(fmx::fsStrikeOut);
    if (readBool(u"Italic")) FStyle.Include(fmx::fsItalic);
    FStyleEx = {};
    if (readBool(u"Overline")) FStyleEx.Include(rvfsOverline);
    if (readBool(u"Caps")) FStyleEx.Include(rvfsAllCaps);
    if (readBool(u"SmallCaps")) FStyleEx.Include(rvfsSmallCaps);
    // Converted to unsigned before masking, so a negative number is reduced to its ten low bits as
    // well.
    FProtection = TRVProtectOptions::FromMask(static_cast<uint32_t>(readInt(u"Protection", 0)) & kINIProtectionMask);
    // Must follow the assignment of the mask above, which would otherwise erase the two options
    // added here.
    if (readBool(u"SingleSymbols")) FProtection.Include(rvprStyleProtect).Include(rvprDoNotAutoSwitch);
    FOptions = {};
    if (readBool(u"Hidden")) FOptions.Include(rvteoHidden);
    if (readBool(u"RTFCode")) FOptions.Include(rvteoRTFCode);
    if (readBool(u"HTMLCode")) FOptions.Include(rvteoHTMLCode);
    if (readBool(u"DocXCode")) FOptions.Include(rvteoDocXCode);
    if (readBool(u"DocXInRunCode")) FOptions.Include(rvteoDocXInRunCode);
    FVShift = readInt(u"VShift", 0);
    FEmptyWidth = readInt(u"EmptyWidth", 0);
    Integer script = readInt(u"Script", 0);
    FSubSuperScriptType = (script >= 0 && script <= rvsssSuperScript) ? static_cast<TRVSubSuperScriptType>(script)
                                                                       : rvsssNormal;
    Integer ut = readInt(u"UnderlineType", 0);
    FUnderlineType = (ut >= 0 && ut <= rvutThickDashDotDotted) ? static_cast<TRVUnderlineType>(ut) : rvutNormal;
    FUnderlineColor = RVReadColorFromINI(ini, Section, key(u"UnderlineColor"), 0);
    FHoverUnderlineColor = RVReadColorFromINI(ini, Section, key(u"HoverUnderlineColor"), 0);
    FParaStyleTemplateId = readInt(u"ParaStyleTemplateId", -1);
    StyleChanged();
}

// ---------------------------------------------------------------- TFontInfo

const TPropList& TFontInfo::PublishedProperties() const {
    using C = TFontInfo;
    static const TPropList props = InheritProperties(
        TCustomRVFontInfo::PublishedProperties(),
        {IntegerProperty<C>(u"NextStyleNo", &C::NextStyleNo, &C::SetNextStyleNo, -1),
         BooleanProperty<C>(u"Unicode", &C::Unicode, &C::SetUnicode),
         BooleanProperty<C>(u"Jump", &C::Jump, &C::SetJump, false)});
    return props;
}

// NextValue looks at the type of the coming value without consuming it, so a wrong type is
// reported before any of it is read. The caller still has to read the vaSet marker itself.
void TCustomRVFontInfo::CheckModifiedPropsValue(TReader* Reader) {
    if (Reader->NextValue() != vaSet)
        throw ERodoVudaInputError(Format(rvmsg::InvalidPropertyValue, {String(u"ModifiedProps (text)")}));
}

void TFontInfo::DefineProperties(TFiler* Filer) {
    TCustomRVFontInfo::DefineProperties(Filer);
    Filer->DefineProperty(
        u"ModifiedProps",
        [this](TReader* r) {
            CheckModifiedPropsValue(r);
            // Consumes the set marker that was only looked at before. The names follow it as
            // strings and an empty string closes the set.
            r->ReadValue();
            FModifiedProperties = {};
            const auto& names = RVFontInfoPropertyNames();
            // The loop has to run up to the empty string even for unknown names, or the reader
            // would be left in the middle of the set. A name that is not in the list is passed
            // over and the others are kept; SameText makes the match independent of case.
            for (String n = r->ReadStr(); !n.empty(); n = r->ReadStr())
                for (std::size_t i = 0; i < names.size(); ++i)
                    if (SameText(names[i], n)) {
                        FModifiedProperties.Include(static_cast<TRVFontInfoProperty>(i));
                        break;
                    }
            StyleChanged();
        },
        [this](TWriter* w) { w->WriteSet(FModifiedProperties.ToMask(), RVFontInfoPropertyNames()); },
        !FModifiedProperties.Empty() && !IgnoresStyleTemplates());
}

// A source that is only a TCustomRVFontInfo has no next style, jump flag or modified set, so these
// three keep their present values while the common properties are copied.
void TFontInfo::Assign(const TPersistent* Source) {
    if (auto* s = dynamic_cast<const TFontInfo*>(Source)) {
        FNextStyleNo = s->FNextStyleNo;
        FJump = s->FJump;
        FModifiedProperties = s->FModifiedProperties;
    }
    TCustomRVFontInfo::Assign(Source);
}

// Adds the jump flag and next style, which the base comparison does not examine, each subject to
// IgnoreList. The two template identifiers have no property and are compared in any case, so the
// searches of TFontInfos do not join styles of different templates. A Value that is not a
// TFontInfo is judged by the common properties alone.
bool TFontInfo::IsEqual(const TCustomRVFontInfo* Value, const TRVFontInfoProperties& IgnoreList) const {
    if (!TCustomRVFontInfo::IsEqual(Value, IgnoreList)) return false;
    auto* v = dynamic_cast<const TFontInfo*>(Value);
    if (!v) return true;
    return (IgnoreList.Contains(rvfiJump) || FJump == v->FJump) &&
           (IgnoreList.Contains(rvfiNextStyleNo) || FNextStyleNo == v->FNextStyleNo) &&
           FStyleTemplateId == v->FStyleTemplateId && FParaStyleTemplateId == v->FParaStyleTemplateId;
}

// IgnoreReferences leaves out FNextStyleNo, for comparing styles of two collections where the same
// number may mean different styles.
bool TFontInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    if (!TCustomRVFontInfo::IsSimpleEqual(Value, IgnoreReferences, IgnoreID)) return false;
    auto* v = dynamic_cast<const TFontInfo*>(Value);
    if (!v) return true;
    return FJump == v->FJump && FStyleTemplateId == v->FStyleTemplateId &&
           FParaStyleTemplateId == v->FParaStyleTemplateId && (IgnoreReferences || FNextStyleNo == v->FNextStyleNo);
}

// Used when styles of one collection are merged into another: Value is the incoming style, and
// Mapping gives for each incoming index the index it received here. Value may be changed by the
// call, which is why it is not const.
bool TFontInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const {
    if (!IsSimpleEqual(Value, true, false)) return false;
    auto* v = dynamic_cast<TFontInfo*>(Value);
    if (!v) return true;
    if (v->FNextStyleNo < 0) return true;
    if (v->FNextStyleNo >= Mapping->Count()) {
        // A style of the incoming collection that is not merged yet: the reference is dropped.
        v->SetNextStyleNo(-1);
        return true;
    }
    // The reference is translated before it is compared: if Value points to style 2 and Mapping
    // holds 5 at index 2, this style must point to 5. The checks above keep the index between 0
    // and Count() - 1.
    return Mapping->Get(v->FNextStyleNo) == FNextStyleNo;
}

Integer TFontInfo::SimilarityValue(const TCustomRVInfo* Value) const {
    Integer r = TCustomRVFontInfo::SimilarityValue(Value);
    auto* v = dynamic_cast<const TFontInfo*>(Value);
    // Hover colours, hover underline and cursor are scored only if both styles are hypertext, as
    // they have no effect on ordinary text. The colour scores are halved, so they weigh less than
    // the same colours at rest.
    if (v && FJump && v->FJump) {
        if (FHoverEffects.Contains(rvheUnderline) == v->FHoverEffects.Contains(rvheUnderline)) r += 10000;
        r += RVColorSimilarityValue(v->FHoverColor, FHoverColor, 3333, 3000) / 2;
        r += RVColorSimilarityValue(v->FHoverBackColor, FHoverBackColor, 10000, 50000) / 2;
        if (FJumpCursor == v->FJumpCursor) r += 5000;
    }
    return r;
}

// The base class resets the common properties; the next style and the jump flag are unknown to it
// and get their defaults here.
void TFontInfo::Reset() {
    TCustomRVFontInfo::Reset();
    FNextStyleNo = -1;
    FJump = false;
    StyleChanged();
}

// Adds rvfiJump, which the common calculation cannot report. If Source is not a TFontInfo there is
// no flag to compare with, and the property is not included.
TRVFontInfoProperties TFontInfo::CalculateModifiedProperties(const TCustomRVFontInfo* Source,
    const TRVFontInfoProperties& PossibleProps) const {
    TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties(Source, PossibleProps);
    auto* s = dynamic_cast<const TFontInfo*>(Source);
    if (PossibleProps.Contains(rvfiJump) && s && s->FJump != FJump) r.Include(rvfiJump);
    return r;
}

TRVFontInfoProperties TFontInfo::CalculateModifiedProperties2(const TRVFontInfoProperties& PossibleProps) const {
    TRVFontInfoProperties r = TCustomRVFontInfo::CalculateModifiedProperties2(PossibleProps);
    // A new style is not hypertext, so the flag counts as modified exactly when it is set.
    if (PossibleProps.Contains(rvfiJump) && FJump) r.Include(rvfiJump);
    return r;
}

// The result is united with the present set, so a property once marked stays marked even if its
// value now equals that of Source. With {rvfiBold} marked and only the size differing, the set
// becomes {rvfiBold, rvfiSize}.
void TFontInfo::IncludeModifiedProperties(const TCustomRVFontInfo* Source, const TRVFontInfoProperties& PossibleProps) {
    SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties(Source, PossibleProps));
}

void TFontInfo::IncludeModifiedProperties2(const TRVFontInfoProperties& PossibleProps) {
    SetModifiedProperties(FModifiedProperties + CalculateModifiedProperties2(PossibleProps));
}

void TFontInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs,
    const TRVFontInfoProperties& Properties) const {
    TCustomRVFontInfo::SaveToINI(ini, Section, fs, Properties);
    // Both states are written out in words, because LoadFromINI gives a missing key a meaning of
    // its own: a missing Jump stands for the caller's default, not for No.
    if (Properties.Contains(rvfiJump)) ini->WriteString(Section, RVFormatKey(fs, u"Jump"), FJump ? u"Yes" : u"No");
    if (Properties.Contains(rvfiNextStyleNo))
        RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"NextStyleNo"), FNextStyleNo, -1);
    if (Properties.Contains(rvfiUnicode)) RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"Unicode"), FUnicode, false);
}

void TFontInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs, bool JumpByDefault,
    TCursor DefJumpCursor) {
    TCustomRVFontInfo::LoadFromINI(ini, Section, fs, JumpByDefault, DefJumpCursor);
    FNextStyleNo = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"NextStyleNo"), -1);
    String jump = ini->ReadString(Section, RVFormatKey(fs, u"Jump"), u"?");
    // The question mark is the fallback for a missing key, which tells it apart from an explicit
    // No. In that case the flag and the cursor both come from the caller, and the cursor the base
    // class has just read is replaced.
    if (jump == u"?") {
        FJump = JumpByDefault;
        FJumpCursor = DefJumpCursor;
    } else {
        // Anything but "yes", in any case of letters, counts as no.
        FJump = UpperCase(jump) == u"YES";
        FJumpCursor = static_cast<TCursor>(RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"JumpCursor"), crHandPoint));
    }
    // The resolved flag goes back into the INI object, but never into a file on disk: an INI
    // file object writes its pending changes when it is destroyed, so it is left untouched.
    if (!dynamic_cast<TIniFile*>(ini)) ini->WriteString(Section, RVFormatKey(fs, u"Jump"), FJump ? u"Yes" : u"No");
    StyleChanged();
}

// ---------------------------------------------------------------- TFontInfos

TFontInfos::TFontInfos(TPersistent* AOwner) : TCustomRVInfos(ClassOf<TFontInfo>(), AOwner) {}

TFontInfos::~TFontInfos() = default;

// Appends a style and fills it through the setters. Size is in points, not half-points; properties
// that are not passed keep the values of a new style.
TFontInfo* TFontInfos::AddFont(const String& Name, float Size, TRVColor Color, TRVColor BackColor,
    fmx::TFontStyles Style) {
    TFontInfo* f = Add();
    f->SetFontName(Name);
    f->SetFontSize(Size);
    f->SetColor(Color);
    f->SetBackColor(BackColor);
    f->SetStyle(Style);
    return f;
}

TFontInfo* TFontInfos::AddFontEx(const String& Name, float Size, TRVColor Color, TRVColor BackColor,
    fmx::TFontStyles Style, TRVFontCharset Charset) {
    TFontInfo* f = AddFont(Name, Size, Color, BackColor, Style);
    f->SetCharset(Charset);
    return f;
}

// An index out of range returns the placeholder from InvalidItem instead of null, so the result
// can be used without a check. A change made through it then affects that one shared placeholder,
// not a style of the collection.
TFontInfo* TFontInfos::GetItem(Integer Index) {
    if (Index < 0 || Index >= Count()) return InvalidItem();
    return static_cast<TFontInfo*>(TCollection::Items(Index));
}

void TFontInfos::SetItem(Integer Index, const TFontInfo* Value) { GetItem(Index)->Assign(Value); }

// Created on first use and owned by the collection, so the pointer stays valid as long as the
// collection does. It copies style 0 as it is at that moment, and later changes to style 0 are not
// followed.
TFontInfo* TFontInfos::InvalidItem() {
    if (!FInvalidItem) {
        FInvalidItem = std::make_unique<TErrFontInfo>(GetRVStyle());
        if (Count() > 0) FInvalidItem->Assign(TCollection::Items(0));
        // The two colours are set after the copy, which would otherwise overwrite them; they make
        // text with a wrong style number stand out.
        FInvalidItem->SetBackColor(0xFFFF0000);
        FInvalidItem->SetColor(rvclWhite);
    }
    return FInvalidItem.get();
}

void TFontInfos::SetInvalidItem(const TFontInfo* Value) {
    TFontInfo* item = InvalidItem();
    // Assigning the placeholder to itself is skipped, which can occur when the caller passes back
    // what InvalidItem returned.
    if (Value != item) item->Assign(Value);
}

void TFontInfos::SaveToINI(TCustomIniFile* ini, const String& Section) const {
    RVSaveStylesToINI(ini, Section, u"FontsCount", u"Font%s", Count(), [&](Integer i, const String& fs) {
        static_cast<TFontInfo*>(TCollection::Items(i))->SaveToINI(ini, Section, fs, RVAllFontInfoProperties());
    });
}

// Replaces the whole collection inside one update. If reading fails, the old styles are already
// gone and those read so far remain.
void TFontInfos::LoadFromINI(TCustomIniFile* ini, const String& Section, TCursor DefJumpCursor) {
    BeginUpdate();
    try {
        Clear();
        // Styles 4 and 5 are the default hypertext styles.
        RVLoadStylesFromINI(ini, Section, u"FontsCount", u"Font%s", 6, [&](Integer i, const String& fs) {
            Add()->LoadFromINI(ini, Section, fs, i == 4 || i == 5, DefJumpCursor);
        });
    } catch (...) {
        // The update has to be closed on this path too. Otherwise UpdateCount would stay above
        // zero, and FindSuchStyle would fall back to the linear scan from then on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Looks for a style that satisfies Has and otherwise equals BaseStyle, disregarding the properties
// in Ignore. BaseStyle itself is preferred, then the lowest index; -1 means none. Ignore must
// contain the properties tested by Has, since a candidate with the new value would otherwise fail
// the comparison with the base.
Integer TFontInfos::FindWith(Integer BaseStyle, const std::function<bool(const TFontInfo*)>& Has,
    const TRVFontInfoProperties& Ignore) {
    // For a BaseStyle out of range this is the placeholder, which then serves as the pattern for
    // the comparison but is not returned as a match itself.
    TFontInfo* base = GetItem(BaseStyle);
    bool baseValid = BaseStyle >= 0 && BaseStyle < Count();
    if (baseValid && Has(base)) return BaseStyle;
    for (Integer i = 0; i < Count(); ++i) {
        if (i == BaseStyle) continue;
        auto* c = static_cast<TFontInfo*>(TCollection::Items(i));
        if (Has(c) && base->IsEqual(c, Ignore)) return i;
    }
    return -1;
}

// The charset and colour are ignored without being tested, because the framework font carries
// neither: the style found may differ from BaseStyle in both. Sizes are compared in points, with a
// tolerance of 0.01 for the rounding of floats.
Integer TFontInfos::FindStyleWithFont(Integer BaseStyle, const fmx::TFont& Font) {
    return FindWith(
        BaseStyle,
        [&](const TFontInfo* f) {
            return std::fabs(f->FontSize() - Font.Size()) < 0.01f && f->Style() == Font.Style() &&
                   f->FontName() == Font.Family();
        },
        {rvfiFontName, rvfiSize, rvfiCharset, rvfiBold, rvfiItalic, rvfiUnderline, rvfiStrikeout, rvfiColor});
}

Integer TFontInfos::FindStyleWithFontSize(Integer BaseStyle, Integer Size) {
    return FindWith(
        BaseStyle, [&](const TFontInfo* f) { return std::fabs(f->FontSize() - static_cast<float>(Size)) < 0.01f; },
        {rvfiSize});
}

Integer TFontInfos::FindStyleWithColor(Integer BaseStyle, TRVColor Color, TRVColor BackColor) {
    return FindWith(
        BaseStyle, [&](const TFontInfo* f) { return f->Color() == Color && f->BackColor() == BackColor; },
        {rvfiColor, rvfiBackColor});
}

Integer TFontInfos::FindStyleWithFontName(Integer BaseStyle, const String& FontName) {
    return FindWith(BaseStyle, [&](const TFontInfo* f) { return f->FontName() == FontName; }, {rvfiFontName});
}

Integer TFontInfos::FindStyleWithCharset(Integer BaseStyle, TRVFontCharset Charset) {
    return FindWith(BaseStyle, [&](const TFontInfo* f) { return f->Charset() == Charset; }, {rvfiCharset});
}

// Only the flags in Mask are asked for; the others must agree with BaseStyle. With Value {bold}
// and Mask {bold, italic} the result is bold and not italic, and underlined only if BaseStyle is.
Integer TFontInfos::FindStyleWithFontStyle(Integer BaseStyle, fmx::TFontStyles Value, fmx::TFontStyles Mask) {
    TRVFontInfoProperties ignore;
    for (int i = 0; i < 4; ++i)
        if (Mask.Contains(kFontStyles[i])) ignore.Include(kFontStyleProps[i]);
    return FindWith(
        BaseStyle, [&](const TFontInfo* f) { return (f->Style() * Mask) == (Value * Mask); }, ignore);
}

// Mask names the properties that must agree, the opposite of the Ignore set of FindWith. BaseStyle
// is tried first, so a caller that passes the current style keeps it whenever it fits.
Integer TFontInfos::FindSuchStyle(Integer BaseStyle, const TFontInfo* Style, const TRVFontInfoProperties& Mask) {
    TRVFontInfoProperties ignore = RVAllFontInfoProperties() - Mask;
    auto matches = [&](Integer i) {
        return Style->IsEqual(static_cast<TFontInfo*>(TCollection::Items(i)), ignore);
    };
    if (BaseStyle >= 0 && BaseStyle < Count() && matches(BaseStyle)) return BaseStyle;
    // The key mixes properties that a partial mask may ignore, so styles that match under such a
    // mask can have different keys; the index is used for full comparisons only. While an update
    // is open the plain scan below is taken.
    if (ignore.Empty() && UpdateCount() == 0) {
        // A full comparison: only styles with the same key can match. The index is rebuilt
        // when the collection changed since it was made.
        return RVFindInSearchIndex(
            FIndex, FVersion, Count(), BaseStyle, FontSearchKey(Style),
            [&](Integer i) { return FontSearchKey(static_cast<TFontInfo*>(TCollection::Items(i))); }, matches);
    }
    for (Integer i = 0; i < Count(); ++i)
        if (i != BaseStyle && matches(i)) return i;
    return -1;
}

// Returns an equal style, or appends a copy of Style marked as not standard, so the result is a
// valid index in either case. With a partial Mask the style found may differ from Style in the
// properties left out.
Integer TFontInfos::FindSuchStyleEx(Integer BaseStyle, const TFontInfo* Style, const TRVFontInfoProperties& Mask) {
    Integer r = FindSuchStyle(BaseStyle, Style, Mask);
    if (r >= 0) return r;
    // Has to be read before Add, because adding a style changes FVersion and the index would then
    // look out of date.
    bool indexed = FIndex.Version == FVersion;
    TFontInfo* n = Add();
    n->Assign(Style);
    n->SetStandard(false);
    r = Count() - 1;
    if (indexed) {
        // Only the new style changed: the index stays true once it holds the new entry.
        FIndex.Map.emplace(FontSearchKey(n), r);
        FIndex.Version = FVersion;
    }
    return r;
}
