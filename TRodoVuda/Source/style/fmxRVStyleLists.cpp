// List styles: the marker font, list levels, the level collection, list styles and the
// list-style collection, with comparison, similarity, component-stream and INI persistence, and
// the HTML list tags and list CSS of levels and list styles.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "style/fmxRVHtmlSave.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVStrFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "foundation/fmxRVUtilsFM.h"
#include "rtl/ColorNames.h"
#include "rtl/Failures.h"
#include "style/fmxRVStyle.h"
#include "style/fmxRVDefReadProps.h"

using namespace rtl;

// ---------------------------------------------------------------- identities

Integer RVRandomStyleId() {
    // Seeded once per run from the system's entropy source; documents made in different runs
    // must not share list or template identities, or unrelated lists would continue each other.
    static std::mt19937 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937(seq);
    }();
    // Zero is a possible result. TRVListInfo::ListID reads zero as "no identity yet", so it has to
    // draw again when it gets one. The upper bound keeps the value a non-negative 32-bit Integer.
    std::uniform_int_distribution<Integer> dist(0, 2147483646);
    return dist(gen);
}

// The array is indexed by the numeric value of the list type, so its order has to follow the
// enumeration, just as the table in ListTypeNames does. A value above rvlstUnicodeBullet gives an
// empty word.
String RVListTypeDisplayWord(TRVListType Value) {
    static const char16_t* words[] = {u"bullet", u"pic", u"image-list", u"1,2,3", u"01,02,03", u"a,b,c",
                                      u"A,B,C", u"i,ii,iii", u"I,II,III", u"lower Greek", u"image-list counter",
                                      u"unicode bullet"};
    return Value <= rvlstUnicodeBullet ? String(words[Value]) : String();
}

namespace {

// Sizes pass through float arithmetic and text, so two sizes up to 0.01 apart count as the same,
// where an exact comparison would report false differences.
bool SameFontSize(float A, float B) { return std::fabs(A - B) <= 0.01f; }

// Four upper-case hexadecimal digits per UTF-16 unit, and back; a malformed text gives "".
String EncodeHexW(const String& S) { return RVEncodeUnicodeToHexW(S); }
String DecodeHexW(const String& S) { return RVDecodeHexToUnicode(S); }

// The high half of a byte comes first, so 0xB7 becomes "B7". The loop variable is unsigned because
// a negative char would index outside the digit table.
String BytesToHex(const std::string& Bytes) {
    static const char16_t digits[] = u"0123456789ABCDEF";
    String r;
    r.reserve(Bytes.size() * 2);
    for (unsigned char b : Bytes) {
        r += digits[b >> 4];
        r += digits[b & 15];
    }
    return r;
}

// False for an odd length or a character that is not a hexadecimal digit.
bool HexToBytes(const String& S, std::string& Bytes) {
    // The output is emptied first, so an odd length leaves it empty. A bad digit further on leaves
    // the bytes decoded before it, which is why callers have to test the result before using
    // Bytes.
    Bytes.clear();
    if (S.size() % 2) return false;
    Bytes.reserve(S.size() / 2);
    for (std::size_t i = 0; i < S.size(); i += 2) {
        int h = HexDigitValue(S[i]), l = HexDigitValue(S[i + 1]);
        if (h < 0 || l < 0) return false;
        // For "4" and "1" this is (4 << 4) | 1 = 0x41.
        Bytes += static_cast<char>((h << 4) | l);
    }
    return true;
}

// "Name,Height,Styles,0,Color,Charset".
String RVFontToString(const TRVFont* Font) {
    // The fourth field is a constant 0 that RVStringToFont skips. It must stay, because the reader
    // finds colour and charset by position.
    return Format(u"%s,%d,%s,%d,%s,%d",
                  {Font->Name(), static_cast<long long>(std::nearbyint(Font->Height())),
                   RVFontStyleToString(Font->Style()), 0, AlphaColorToString(Font->Color()),
                   static_cast<int>(Font->Charset())});
}

// Reads the text written by RVFontToString. A field is applied only when it is present, so a
// shortened text changes the leading attributes and leaves the others as the font had them.
void RVStringToFont(const String& S, TRVFont* Font) {
    std::vector<String> f;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final field, which no comma ends,
    // is stored too. "Arial,-13" gives "Arial" at the comma and "-13" when i reaches 9. An empty
    // text gives one empty field.
    for (std::size_t i = 0; i <= S.size(); ++i)
        if (i == S.size() || S[i] == u',') {
            f.push_back(S.substr(start, i - start));
            start = i + 1;
        }
    if (f.size() > 0) Font->SetName(f[0]);
    if (f.size() > 1) Font->SetHeight(static_cast<float>(StrToIntDef(f[1], static_cast<Integer>(Font->Height()))));
    if (f.size() > 2) Font->SetStyle(RVStringToFontStyle(f[2]));
    if (f.size() > 4) {
        // An unreadable colour leaves the font's present colour, and the charset after it is still
        // processed.
        try {
            Font->SetColor(StringToAlphaColor(f[4]));
        } catch (const rtl::EConvertError&) {
        }
    }
    if (f.size() > 5) {
        // Text that is not a number counts as charset 1. A number outside 0..255 is dropped and
        // the present charset stays.
        Integer c = StrToIntDef(f[5], 1);
        if (c >= 0 && c <= 255) Font->SetCharset(static_cast<TRVFontCharset>(c));
    }
}

// These are the names the ListType property uses in component streams. The position in the table
// is the enumeration value, so a new type needs its entry at the matching place here and in
// RVListTypeDisplayWord.
const std::vector<String>& ListTypeNames() {
    static const std::vector<String> n = {u"rvlstBullet", u"rvlstPicture", u"rvlstImageList", u"rvlstDecimal",
                                          u"rvlstDecimalLeadingZero", u"rvlstLowerAlpha", u"rvlstUpperAlpha",
                                          u"rvlstLowerRoman", u"rvlstUpperRoman", u"rvlstLowerGreek",
                                          u"rvlstImageListCounter", u"rvlstUnicodeBullet"};
    return n;
}

}  // namespace

// ---------------------------------------------------------------- TRVFont

TRVFont::TRVFont(const String& AName, float ASize, fmx::TFontStyles AStyle, TRVColor AColor)
    : FName(AName), FDefName(AName), FColor(AColor), FDefColor(AColor), FFontSize(ASize), FDefSize(ASize),
      FStyle(AStyle), FDefStyle(AStyle) {}

// Colour and size are marked as not stored because DefineProperties writes them in its own form.
// Name and style are stored when they differ from the values given to the constructor, not from a
// fixed default, so the same font can stream differently depending on how it was created.
const TPropList& TRVFont::PublishedProperties() const {
    using C = TRVFont;
    auto never = [](const TPersistent*) { return false; };
    static const TPropList props = {
        IntegerProperty<C>(u"AlphaColor", &C::AlphaColor, &C::SetAlphaColor, std::nullopt, u"TAlphaColor")
            .Stored(never),
        FloatProperty<C>(u"FontSize", &C::FontSize, &C::SetFontSize, fkSingle).Stored(never),
        IntegerProperty<C>(u"Charset", &C::Charset, &C::SetCharset, 1, u"TFontCharset"),
        StringProperty<C>(u"Name", &C::Name, &C::SetName)
            .Stored([](const TPersistent* o) { auto* f = static_cast<const C*>(o); return f->FName != f->FDefName; }),
        SetProperty<C, fmx::TFontStyles>(u"Style", &C::Style, &C::SetStyle,
                                         {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"})
            .Stored([](const TPersistent* o) { auto* f = static_cast<const C*>(o); return f->FStyle != f->FDefStyle; }),
        FloatProperty<C>(u"Height", &C::Height, &C::SetHeight, fkSingle).Stored(never)};
    return props;
}

void TRVFont::DefineProperties(TFiler* Filer) {
    // Color is defined before ColorOpacity because reading it replaces the whole of FColor, alpha
    // included. With the order reversed, an opacity already read would be lost.
    Filer->DefineProperty(
        u"Color", [this](TReader* r) { FColor = RVReadColorFromTColor(r); },
        [this](TWriter* w) { RVWriteColorAsTColor(FColor, w); }, FColor != FDefColor);
    // Written for a colour that is not fully opaque: 0x80FF0000 has alpha 0x80 and gets the entry,
    // while alpha 0xFF needs none. The colour value 0 is left out as well.
    Filer->DefineProperty(
        u"ColorOpacity", [this](TReader* r) { RVReadColorAlpha(FColor, r); },
        [this](TWriter* w) { RVWriteColorAlpha(FColor, w); }, FColor != 0 && (FColor >> 24) != 0xFF);
    // Size holds a whole number, and SizeFloat follows it for sizes with a fraction. A size of
    // 10.5 is written as Size 10, by rounding to even, and then SizeFloat 10.5. On reading, the
    // second value replaces the first, so this order matters.
    Filer->DefineProperty(
        u"Size",
        [this](TReader* r) { FFontSize = static_cast<float>(r->ReadInteger()); },
        [this](TWriter* w) { w->WriteInteger(static_cast<Int64>(std::nearbyint(FFontSize))); },
        !SameFontSize(FFontSize, FDefSize));
    float frac = FFontSize - std::trunc(FFontSize);
    Filer->DefineProperty(
        u"SizeFloat",
        [this](TReader* r) {
            // A value that is not finite, or whose magnitude reaches a million, is ignored. The
            // font then keeps the size it had, normally the one just read from Size.
            long double v = r->ReadFloat();
            if (std::isfinite(static_cast<double>(v)) && std::fabs(static_cast<double>(v)) < 1e6)
                FFontSize = static_cast<float>(v);
        },
        [this](TWriter* w) { w->WriteFloat(FFontSize); }, std::fabs(frac) > 0.01f);
}

// Copies the visible attributes from another marker font or from a text style. The stored defaults
// (FDefName, FDefSize and the like) are not copied, so the streaming tests keep comparing with the
// values this object was constructed with.
void TRVFont::Assign(const TPersistent* Source) {
    if (auto* f = dynamic_cast<const TRVFont*>(Source)) {
        FName = f->FName;
        FFontSize = f->FFontSize;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FCharset = f->FCharset;
    } else if (auto* t = dynamic_cast<const TCustomRVFontInfo*>(Source)) {
        FName = t->FontName();
        FFontSize = t->Size();
        FStyle = t->Style();
        FColor = t->Color();
        FCharset = t->Charset();
    } else {
        TPersistent::Assign(Source);
    }
}

// Sizes are held in points, while the target font takes units of 1/96 inch, so 12 points become 12
// * 96 / 72 = 16. Colour and charset are not passed on here.
void TRVFont::AssignToFont(fmx::TFont& Font) const {
    Font.SetStyle(FStyle);
    Font.SetFamily(FName);
    Font.SetSize(FFontSize * 96 / 72);
}

// Sets up the canvas font at the target's resolution. When PSaD is given, its screen and device
// resolutions decide the scale and the two float resolutions are ignored.
void TRVFont::ApplyToCanvas(TRVFMXCanvas* ARVCanvas, TRVGraphicInterface* AGraphicInterface,
    const TRVScreenAndDevice* PSaD, float TargetPixelsPerInch, float StandardPixelsPerInch) const {
    fmx::TFont* font = AGraphicInterface->GetFont(ARVCanvas);
    long double size = (long double)FFontSize * 96 / 72;
    // A zero resolution (not set up) leaves the size unscaled instead of dividing by it.
    if (PSaD) {
        // A 12-point font is 16 at this stage. With a device resolution of 192 and a screen
        // resolution of 96 it becomes 16 * 192 / 96 = 32.
        if (PSaD->ppiyScreen != 0) size = size * PSaD->ppiyDevice / PSaD->ppiyScreen;
    } else if (StandardPixelsPerInch != 0) {
        size = size * TargetPixelsPerInch / StandardPixelsPerInch;
    }
    font->SetFamily(FName);
    font->SetStyle(FStyle);
    font->SetSize(static_cast<float>(size));
}

void TRVFont::AssignFromFont(const fmx::TFont& Font) {
    FFontSize = Font.Size();
    FStyle = Font.Style();
    FName = Font.Family();
}

// Font names are compared without regard to case, and sizes within the tolerance of SameFontSize.
// The stored defaults take no part, so fonts constructed differently can still be equal.
bool TRVFont::IsEqual(const TRVFont* Font) const {
    return SameFontSize(FFontSize, Font->FFontSize) && FStyle == Font->FStyle && FColor == Font->FColor &&
           FCharset == Font->FCharset && SameText(FName, Font->FName);
}

// Describes the font that a level without a font object is taken to have. FontsAgree relies on
// this, and the fallback name in LevelFontName has to stay the same as the name tested here.
bool TRVFont::IsDefault() const {
    return SameFontSize(FFontSize, 8) && FColor == rvclBlack && FCharset == 1 && FStyle == fmx::TFontStyles() &&
           SameText(FName, u"Arial");
}

// ---------------------------------------------------------------- TRVListLevel

TRVListLevel::TRVListLevel() = default;
TRVListLevel::~TRVListLevel() = default;

// Climbs from the level to its level collection, to the list style owning that collection, and to
// the collection holding the style. The result is null as soon as one link is missing, for example
// for a level or a style created on its own, so callers must test it.
TRVListInfos* TRVListLevel::ListInfos() const {
    auto* levels = Collection();
    if (!levels) return nullptr;
    auto* info = dynamic_cast<TRVListInfo*>(levels->GetOwner());
    return info ? dynamic_cast<TRVListInfos*>(info->Collection()) : nullptr;
}

// Creates the picture object on first use, even though the method is const. Code that merely wants
// to know whether there is an image should ask HasPicture, which creates nothing.
TRVPictureFM* TRVListLevel::Picture() const {
    if (!FPicture) FPicture = std::make_unique<TRVPictureFM>();
    return FPicture.get();
}

void TRVListLevel::SetPicture(const TRVPictureFM* V) {
    // Without this test, passing the level its own picture when that picture has no graphic would
    // reach the reset below and destroy the object the caller is still holding.
    if (V && V == FPicture.get()) return;
    // A picture object without a graphic is treated like null: the level ends up with no picture
    // object instead of an empty one.
    if (V && V->Graphic())
        Picture()->Assign(V);
    else
        FPicture.reset();
}

// Creates the font object on first use. A level that merely had its font read this way afterwards
// has a font object, which changes what is streamed and written to INI, so const code checks for
// the object first.
TRVMarkerFont* TRVListLevel::Font() const {
    if (!FFont) FFont = std::make_unique<TRVMarkerFont>();
    return FFont.get();
}

// Null removes the font object, which the comparisons treat as the default font. Assign depends on
// this to carry over the absence of a font from the source level.
void TRVListLevel::SetFont(const TRVFont* V) {
    if (V && V == FFont.get()) return;
    if (V)
        Font()->Assign(V);
    else
        FFont.reset();
}

bool TRVListLevel::HasPicture() const { return FPicture && FPicture->Graphic(); }

// The range test relies on the order of the enumeration: the text-numbered types lie together from
// rvlstDecimal to rvlstLowerGreek. The image-list counter comes after them and is excluded, as are
// pictures and image lists.
bool TRVListLevel::UsesFont() const {
    return FListType == rvlstBullet || (FListType >= rvlstDecimal && FListType <= rvlstLowerGreek) ||
           FListType == rvlstUnicodeBullet;
}

// FormatString is marked as not stored because DefineProperties writes the text as hexadecimal
// codes. The getters for Picture and Font create their objects on demand, so their stored
// conditions ask whether an object exists instead of calling the getter.
const TPropList& TRVListLevel::PublishedProperties() const {
    using C = TRVListLevel;
    static const TPropList props = InheritProperties(
        TCollectionItem::PublishedProperties(),
        {EnumProperty<C, TRVListType>(u"ListType", &C::ListType, &C::SetListType, ListTypeNames(), rvlstBullet),
         ObjectProperty<C>(u"Picture", [](const C* c) -> TPersistent* { return c->Picture(); }, nullptr)
             .Stored([](const TPersistent* o) { return static_cast<const C*>(o)->HasPictureObject(); }),
         IntegerProperty<C>(u"ImageIndex", &C::ImageIndex, &C::SetImageIndex, 0),
         StringProperty<C>(u"FormatString", &C::FormatString, &C::SetFormatString)
             .Stored([](const TPersistent*) { return false; }),
         IntegerProperty<C>(u"LeftIndent", &C::LeftIndent, &C::SetLeftIndent, 0, u"TRVStyleLength"),
         IntegerProperty<C>(u"FirstIndent", &C::FirstIndent, &C::SetFirstIndent, 10, u"TRVStyleLength"),
         IntegerProperty<C>(u"MarkerIndent", &C::MarkerIndent, &C::SetMarkerIndent, 0, u"TRVStyleLength"),
         EnumProperty<C, TRVMarkerAlignment>(u"MarkerAlignment", &C::MarkerAlignment, &C::SetMarkerAlignment,
                                             {u"rvmaLeft", u"rvmaRight", u"rvmaCenter"}, rvmaLeft),
         ObjectProperty<C>(u"Font", [](const C* c) -> TPersistent* { return c->Font(); }, nullptr)
             .Stored([](const TPersistent* o) { return static_cast<const C*>(o)->HasFontObject(); }),
         SetProperty<C, TRVListLevelOptions>(u"Options", &C::Options, &C::SetOptions,
                                             {u"rvloContinuous", u"rvloLevelReset", u"rvloLegalStyleNumbering"},
                                             TRVListLevelOptions{rvloContinuous, rvloLevelReset}),
         IntegerProperty<C>(u"StartFrom", &C::StartFrom, &C::SetStartFrom, 1),
         IntegerProperty<C>(u"ImageWidth", &C::ImageWidth, &C::SetImageWidth, 0, u"TRVStyleLength"),
         IntegerProperty<C>(u"ImageHeight", &C::ImageHeight, &C::SetImageHeight, 0, u"TRVStyleLength")});
    return props;
}

void TRVListLevel::DefineProperties(TFiler* Filer) {
    TRVListInfos* infos = ListInfos();
    // An image list is a pointer to an outside object and cannot be streamed itself. It is
    // replaced by an integer tag that handlers of the style collection translate both ways, and
    // the entry exists only while the collection has FRVData set.
    if (infos && infos->FRVData) {
        Filer->DefineProperty(
            u"ILTag",
            [this, infos](TReader* r) {
                Integer tag = r->ReadInteger();
                // Without a handler there is nothing to resolve the tag, so the level is left with
                // no image list.
                FImageList = infos->OnImageListNeeded ? infos->OnImageListNeeded(infos->FRVData, tag) : nullptr;
            },
            [this, infos](TWriter* w) {
                w->WriteInteger(infos->OnGetImageListTag ? infos->OnGetImageListTag(FImageList) : 0);
            },
            FImageList != nullptr);
    }
    Filer->DefineProperty(
        u"FormatStringWCode", [this](TReader* r) { FFormatStringW = DecodeHexW(r->ReadString()); },
        [this](TWriter* w) { w->WriteString(EncodeHexW(FFormatStringW)); }, !FFormatStringW.empty());
    // Older streams: 8-bit codes of the system code page, as hexadecimal.
    Filer->DefineProperty(
        u"FormatStringCode",
        [this](TReader* r) {
            // This name is read but not written. Malformed hexadecimal leaves FormatString as it
            // was, unlike the two Unicode entries, where it gives an empty text.
            std::string bytes;
            if (HexToBytes(r->ReadString(), bytes)) FFormatString = RVAnsiToUnicode(0, bytes);
        },
        nullptr, false);
    // A marker text equal to U+00B7 is not written. When such a stream is loaded, the level simply
    // keeps the text it had before loading.
    Filer->DefineProperty(
        u"FormatStringCodeW", [this](TReader* r) { FFormatString = DecodeHexW(r->ReadString()); },
        [this](TWriter* w) { w->WriteString(EncodeHexW(FFormatString)); }, FFormatString != u"\u00B7");
}

void TRVListLevel::Assign(const TPersistent* Source) {
    auto* v = dynamic_cast<const TRVListLevel*>(Source);
    if (!v) {
        TCollectionItem::Assign(Source);
        return;
    }
    // Self-assignment has to stop here, since the steps below reset and refill members that would
    // also be the source.
    if (v == this) return;
    FListType = v->FListType;
    if (v->HasPicture()) {
        try {
            SetPicture(v->FPicture.get());
        } catch (...) {
            rtl::InputFailureOnly();
            // Copy through the picture's own stream form; a failure leaves no picture.
            try {
                TMemoryStream ms;
                // Second attempt after a direct copy has failed: the graphic is saved to memory
                // and loaded back through the picture object.
                v->FPicture->Graphic()->SaveToStream(&ms, true);
                // Saving leaves the position at the end of the data, so loading without going back
                // would find nothing to read.
                ms.SetPosition(0);
                Picture()->LoadFromStream(&ms);
            } catch (...) {
                rtl::InputFailureOnly();
                FPicture.reset();
            }
        }
    } else {
        FPicture.reset();
    }
    // Just the pointer is copied, so both levels now refer to the same image list.
    // TRVListInfos::ClearImageListReferences is the way to drop such references.
    FImageList = v->FImageList;
    FImageIndex = v->FImageIndex;
    FFormatString = v->FFormatString;
    FFormatStringW = v->FFormatStringW;
    FLeftIndent = v->FLeftIndent;
    FFirstIndent = v->FFirstIndent;
    FMarkerIndent = v->FMarkerIndent;
    FMarkerAlignment = v->FMarkerAlignment;
    SetFont(v->FFont.get());
    FOptions = v->FOptions;
    FStartFrom = v->FStartFrom;
    FImageWidth = v->FImageWidth;
    FImageHeight = v->FImageHeight;
}

// The order is left, marker and first-line indent. A decimal level with 48, 24 and 10 shows as
// "1,2,3 48/24/10".
String TRVListLevel::GetDisplayName() const {
    return RVListTypeDisplayWord(FListType) + u" " + IntToStr(FLeftIndent) + u"/" + IntToStr(FMarkerIndent) + u"/" +
           IntToStr(FFirstIndent);
}

// A missing font object and one holding the default font mean the same, so a level whose font was
// created on demand but left at the default values still matches a level without one. If just one
// side has an object and it is not default, they differ.
bool TRVListLevel::FontsAgree(const TRVListLevel* Value) const {
    bool aDef = !FFont || FFont->IsDefault();
    bool bDef = !Value->FFont || Value->FFont->IsDefault();
    if (aDef && bDef) return true;
    if (!FFont || !Value->FFont) return false;
    return FFont->IsEqual(Value->FFont.get());
}

// In a symbol font the 8-bit code decides the glyph, so both texts are reduced to such codes
// before comparing. Only this level's font is examined. That suffices for IsSimpleEqual, which
// calls FontsAgree first and gets here only when the fonts match.
bool TRVListLevel::TextsAgree(const TRVListLevel* Value) const {
    Integer idx = 0;
    if (FFont && RVIsSymbolFont(FFont->Name(), idx)) {
        return RVUnicodeToAnsiKeepSymbols(FFormatString, true) ==
                   RVUnicodeToAnsiKeepSymbols(Value->FFormatString, true) &&
               RVUnicodeToAnsiKeepSymbols(FFormatStringW, true) ==
                   RVUnicodeToAnsiKeepSymbols(Value->FFormatStringW, true);
    }
    return FFormatString == Value->FFormatString && FFormatStringW == Value->FFormatStringW;
}

bool TRVListLevel::PicturesAgree(const TRVListLevel* Value) const {
    return IsTheSamePicture(Value->HasPicture() ? Value->FPicture->Graphic() : nullptr);
}

// Two missing graphics count as the same, and one missing graphic as different. With both present,
// the graphic's own Equals decides.
bool TRVListLevel::IsTheSamePicture(const TRVGraphicFM* AGraphic) const {
    const TRVGraphicFM* mine = HasPicture() ? FPicture->Graphic() : nullptr;
    if (!mine && !AGraphic) return true;
    if (!mine || !AGraphic) return false;
    return mine->Equals(AGraphic);
}

// The cheap field comparisons come first, and the fonts, texts and pictures are examined only if
// those match. Keep FontsAgree ahead of TextsAgree, which depends on its result.
bool TRVListLevel::IsSimpleEqual(const TRVListLevel* Value, bool IgnoreStartFrom) const {
    if (!Value || FListType != Value->FListType) return false;
    // The start value has no meaning for a level without numbering, so a difference there does not
    // make two bullet levels unequal.
    if (HasNumbering() && !IgnoreStartFrom && FStartFrom != Value->FStartFrom) return false;
    return FImageList == Value->FImageList && FImageIndex == Value->FImageIndex &&
           FLeftIndent == Value->FLeftIndent && FFirstIndent == Value->FFirstIndent &&
           FMarkerIndent == Value->FMarkerIndent && FImageWidth == Value->FImageWidth &&
           FImageHeight == Value->FImageHeight && FMarkerAlignment == Value->FMarkerAlignment &&
           FOptions == Value->FOptions && FontsAgree(Value) && TextsAgree(Value) && PicturesAgree(Value);
}

// Scores how close two levels are. The same list type gives 5000 and each of the 14 other
// comparisons gives 100, so a perfect match scores 6400. Since 14 * 100 = 1400 stays below 5000, a
// level of the right type beats one of another type whatever else matches.
Integer TRVListLevel::SimilarityValue(const TRVListLevel* Value) const {
    Integer r = 0;
    if (FListType == Value->FListType) r += 5000;
    bool eq[] = {FStartFrom == Value->FStartFrom,         FImageList == Value->FImageList,
                 FImageIndex == Value->FImageIndex,       FFormatString == Value->FFormatString,
                 FFormatStringW == Value->FFormatStringW, FLeftIndent == Value->FLeftIndent,
                 FFirstIndent == Value->FFirstIndent,     FMarkerIndent == Value->FMarkerIndent,
                 FImageWidth == Value->FImageWidth,       FImageHeight == Value->FImageHeight,
                 FMarkerAlignment == Value->FMarkerAlignment, FOptions == Value->FOptions,
                 FontsAgree(Value),                       PicturesAgree(Value)};
    for (bool e : eq)
        if (e) r += 100;
    return r;
}

void TRVListLevel::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    if (!ARVStyle) return;
    // These five fields are the lengths of a level and are converted in place, so the call must be
    // made once per change of units. A new length field has to be added to this list.
    for (TRVStyleLength* v : {&FLeftIndent, &FFirstIndent, &FMarkerIndent, &FImageWidth, &FImageHeight})
        *v = ARVStyle->GetAsDifferentUnitsEx(*v, OldUnits, NewUnits);
}

String TRVListLevel::FormatMarkerText(const std::vector<String>& Numbers) const {
    // The pattern comes from documents: it goes only through the checked formatter, which raises
    // instead of reading past the arguments it is given; a failing pattern shows as it is.
    const auto& n = Numbers;
    auto at = [&](std::size_t i) -> const String& { return n[i]; };
    try {
        // Format takes its arguments as a braced list whose length is fixed in the source, hence
        // one case per count. The pattern "%s.%s." with the numbers "2" and "3" gives "2.3.".
        switch (n.size()) {
            case 0: return Format(FFormatString, {});
            case 1: return Format(FFormatString, {at(0)});
            case 2: return Format(FFormatString, {at(0), at(1)});
            case 3: return Format(FFormatString, {at(0), at(1), at(2)});
            case 4: return Format(FFormatString, {at(0), at(1), at(2), at(3)});
            case 5: return Format(FFormatString, {at(0), at(1), at(2), at(3), at(4)});
            case 6: return Format(FFormatString, {at(0), at(1), at(2), at(3), at(4), at(5)});
            case 7: return Format(FFormatString, {at(0), at(1), at(2), at(3), at(4), at(5), at(6)});
            case 8: return Format(FFormatString, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
            // Nine or more numbers end up here. The first nine are passed on and the rest are
            // ignored.
            default:
                return Format(FFormatString, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)});
        }
    } catch (const rtl::EConvertError&) {
        return FFormatString;
    }
}

// Writes the level under keys built from the pattern fs. The default passed with a value has to
// equal the one LoadFromINI uses for the same key, otherwise a missing key would load as something
// different from what was saved.
void TRVListLevel::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    RVWriteIntegerToINI(ini, Section, key(u"ListType"), FListType, rvlstBullet);
    RVWriteIntegerToINI(ini, Section, key(u"ImageIndex"), FImageIndex, 0);
    RVWriteUnicodeStringToINI(ini, Section, key(u"FormatString"), FFormatString, String());
    RVWriteIntegerToINI(ini, Section, key(u"LeftIndent"), FLeftIndent, 0);
    RVWriteIntegerToINI(ini, Section, key(u"FirstIndent"), FFirstIndent, 10);
    RVWriteIntegerToINI(ini, Section, key(u"MarkerIndent"), FMarkerIndent, 0);
    RVWriteIntegerToINI(ini, Section, key(u"MarkerAlignment"), FMarkerAlignment, rvmaLeft);
    RVWriteIntegerToINI(ini, Section, key(u"ImageWidth"), FImageWidth, 0);
    RVWriteIntegerToINI(ini, Section, key(u"ImageHeight"), FImageHeight, 0);
    if (HasPicture()) {
        TMemoryStream ms;
        FPicture->Graphic()->SaveToStream(&ms, false);
        std::string bytes(static_cast<std::size_t>(ms.Size()), '\0');
        // For an empty stream the copy is skipped, because the memory pointer may then be null and
        // memcpy must not be given one.
        if (!bytes.empty()) std::memcpy(bytes.data(), ms.Memory(), bytes.size());
        // The loader takes a non-empty class name as the sign that a picture follows, so this key
        // must be written together with the picture data.
        ini->WriteString(Section, key(u"GraphicClass"), FPicture->Graphic()->ClassName());
        RVWriteLongStringToINI(ini, Section, key(u"Picture"), BytesToHex(bytes));
    }
    if (FFont) ini->WriteString(Section, key(u"Font"), RVFontToString(FFont.get()));
    RVWriteBooleanToINI(ini, Section, key(u"Continuous"), FOptions.Contains(rvloContinuous), true);
    RVWriteBooleanToINI(ini, Section, key(u"LevelReset"), FOptions.Contains(rvloLevelReset), true);
    if (!FFormatStringW.empty())
        ini->WriteString(Section, key(u"FormatStringW"), BytesToHex(RVUnicodeToRawBytes(FFormatStringW)));
}

void TRVListLevel::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    auto key = [&](const char16_t* n) { return RVFormatKey(fs, n); };
    Integer lt = RVReadIntegerFromINI(ini, Section, key(u"ListType"), rvlstBullet);
    // The number comes from a file and is checked before the cast. An unknown type becomes a plain
    // bullet, which keeps the enumeration value inside the name tables indexed by it.
    FListType = (lt >= 0 && lt <= rvlstUnicodeBullet) ? static_cast<TRVListType>(lt) : rvlstBullet;
    FImageIndex = RVReadIntegerFromINI(ini, Section, key(u"ImageIndex"), 0);
    FFormatString = RVReadUnicodeStringFromINI(ini, Section, key(u"FormatString"), String());
    FLeftIndent = RVReadIntegerFromINI(ini, Section, key(u"LeftIndent"), 0);
    FFirstIndent = RVReadIntegerFromINI(ini, Section, key(u"FirstIndent"), 10);
    FMarkerIndent = RVReadIntegerFromINI(ini, Section, key(u"MarkerIndent"), 0);
    Integer ma = RVReadIntegerFromINI(ini, Section, key(u"MarkerAlignment"), rvmaLeft);
    FMarkerAlignment = (ma >= 0 && ma <= rvmaCenter) ? static_cast<TRVMarkerAlignment>(ma) : rvmaLeft;
    FImageWidth = RVReadIntegerFromINI(ini, Section, key(u"ImageWidth"), 0);
    FImageHeight = RVReadIntegerFromINI(ini, Section, key(u"ImageHeight"), 0);
    // The old picture goes first, so a missing key, damaged hexadecimal or empty data all leave
    // the level without a picture.
    FPicture.reset();
    if (!ini->ReadString(Section, key(u"GraphicClass"), String()).empty()) {
        std::string bytes;
        if (HexToBytes(RVReadLongStringFromINI(ini, Section, key(u"Picture")), bytes) && !bytes.empty()) {
            try {
                TMemoryStream ms;
                ms.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
                ms.SetPosition(0);
                Picture()->LoadFromStream(&ms);
                // Data may load without error and still yield no graphic. The empty picture object
                // is then removed, so that the level has a picture object only together with an
                // image.
                if (!FPicture->Graphic()) FPicture.reset();
            } catch (...) {
                rtl::InputFailureOnly();
                FPicture.reset();
            }
        }
    }
    String font = ini->ReadString(Section, key(u"Font"), String());
    if (!font.empty())
        RVStringToFont(font, Font());
    else
        FFont.reset();
    // The set is rebuilt from empty, so an option whose key says false really ends up switched
    // off. A missing key counts as true, in line with the defaults used when saving.
    FOptions = {};
    if (RVReadBooleanFromINI(ini, Section, key(u"Continuous"), true)) FOptions.Include(rvloContinuous);
    if (RVReadBooleanFromINI(ini, Section, key(u"LevelReset"), true)) FOptions.Include(rvloLevelReset);
    String w = ini->ReadString(Section, key(u"FormatStringW"), String());
    FFormatStringW.clear();
    if (!w.empty()) {
        // An odd byte count raises "Can't perform Unicode operation".
        std::string bytes;
        if (HexToBytes(w, bytes)) FFormatStringW = RVRawBytesToUnicode(bytes);
    }
}

// ---------------------------------------------------------------- TRVListLevelCollection

bool TRVListLevelCollection::IsSimpleEqual(const TRVListLevelCollection* Value) const {
    // Levels are compared position by position, so the same levels in another order are not equal.
    // Passing false makes the start values of numbered levels count as well. Two empty collections
    // are equal.
    if (!Value || Count() != Value->Count()) return false;
    for (Integer i = 0; i < Count(); ++i)
        if (!GetItem(i)->IsSimpleEqual(Value->GetItem(i), false)) return false;
    return true;
}

void TRVListLevelCollection::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits,
                                                     TRVStyleUnits NewUnits) {
    for (Integer i = 0; i < Count(); ++i) GetItem(i)->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
}

// ---------------------------------------------------------------- TRVListInfo

TRVListInfo::TRVListInfo() : FLevels(std::make_unique<TRVListLevelCollection>(this)) {
    FStyleName = GetDefaultStyleName();
}

TRVListInfo::~TRVListInfo() = default;

const TPropList& TRVListInfo::PublishedProperties() const {
    using C = TRVListInfo;
    static const TPropList props = InheritProperties(
        TCustomRVInfo::PublishedProperties(),
        {ObjectProperty<C>(u"Levels", [](const C* c) -> TPersistent* { return c->Levels(); }, nullptr),
         BooleanProperty<C>(u"OneLevelPreview", &C::OneLevelPreview, &C::SetOneLevelPreview, false)});
    return props;
}

// The identity is written for every style. The writer goes through ListID(), so a style that had
// none gets one at this moment and the stream does not contain zero.
void TRVListInfo::DefineProperties(TFiler* Filer) {
    TCustomRVInfo::DefineProperties(Filer);
    Filer->DefineProperty(
        u"LstID", [this](TReader* r) { FListID = r->ReadInteger(); StyleChanged(); },
        [this](TWriter* w) { w->WriteInteger(ListID()); }, true);
}

// Zero in FListID means that no identity has been assigned. The first request draws one and keeps
// it, and the loop covers the case where the generator itself returns zero. Being const, the
// method can still change the object, so even a comparison or a save may fix the identity.
Integer TRVListInfo::ListID() const {
    while (FListID == 0) FListID = RVRandomStyleId();
    return FListID;
}

void TRVListInfo::Assign(const TPersistent* Source) {
    if (auto* v = dynamic_cast<const TRVListInfo*>(Source)) {
        if (v == this) return;
        FLevels->Assign(v->FLevels.get());
        FOneLevelPreview = v->FOneLevelPreview;
        auto* owner = dynamic_cast<TRVListInfos*>(Collection());
        // The identity is carried over only when the owning collection allows it. Otherwise the
        // copy keeps its own, and the two styles stay separate lists although their levels are
        // equal.
        if (owner && owner->FRodoVudaAllowAssignListID) FListID = v->ListID();
    }
    TCustomRVInfo::Assign(Source);
}

bool TRVListInfo::IsSimpleEqual(const TCustomRVInfo* Value, bool IgnoreReferences, bool IgnoreID) const {
    (void)IgnoreReferences;
    auto* v = dynamic_cast<const TRVListInfo*>(Value);
    if (!v || v->FOneLevelPreview != FOneLevelPreview || v->FLevels->Count() != FLevels->Count()) return false;
    // ListID() draws an identity for a style that has none. Two styles without identities
    // therefore practically always differ here, even with identical levels, unless the caller sets
    // IgnoreID.
    if (!IgnoreID && v->ListID() != ListID()) return false;
    return FLevels->IsSimpleEqual(v->FLevels.get());
}

// A list style is compared without the mapping. The identity counts here, unlike in FindSuchStyle.
bool TRVListInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVIntegerList* Mapping) const {
    (void)Mapping;
    return IsSimpleEqual(Value, true, false);
}

// Adds 50 for the same identity, 100 for the same preview option and the scores of the levels
// present on both sides, then takes off 100 per surplus level. Two matching levels against those
// two plus a third, with different identities and the same preview option, give 100 + 2 * 6400 -
// 100 = 12800. The result can be negative when there are few or no common levels.
Integer TRVListInfo::SimilarityValue(const TCustomRVInfo* Value) const {
    auto* v = dynamic_cast<const TRVListInfo*>(Value);
    if (!v) return 0;
    Integer r = 0;
    if (v->ListID() == ListID()) r += 50;
    if (v->FOneLevelPreview == FOneLevelPreview) r += 100;
    Integer a = FLevels->Count(), b = v->FLevels->Count();
    for (Integer i = 0; i < std::min(a, b); ++i) r += FLevels->GetItem(i)->SimilarityValue(v->FLevels->GetItem(i));
    r -= 100 * std::abs(a - b);
    return r;
}

bool TRVListInfo::HasNumbering() const {
    for (Integer i = 0; i < FLevels->Count(); ++i)
        if (FLevels->GetItem(i)->HasNumbering()) return true;
    return false;
}

// A style without levels gives true here but false in HasNumbering, so callers that need at least
// one numbered level have to test both.
bool TRVListInfo::AllNumbered() const {
    for (Integer i = 0; i < FLevels->Count(); ++i)
        if (!FLevels->GetItem(i)->HasNumbering()) return false;
    return true;
}

bool TRVListInfo::HasVariableWidth() const {
    for (Integer i = 0; i < FLevels->Count(); ++i)
        if (FLevels->GetItem(i)->HasVariableWidth()) return true;
    return false;
}

void TRVListInfo::ConvertToDifferentUnits(TRVStyle* ARVStyle, TRVStyleUnits OldUnits, TRVStyleUnits NewUnits) {
    FLevels->ConvertToDifferentUnits(ARVStyle, OldUnits, NewUnits);
}

void TRVListInfo::SaveToINI(TCustomIniFile* ini, const String& Section, const String& fs) const {
    TCustomRVInfo::SaveToINI(ini, Section, fs);
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"LevelsCount"), FLevels->Count(), 0);
    RVWriteBooleanToINI(ini, Section, RVFormatKey(fs, u"OneLevelPreview"), FOneLevelPreview, false);
    // The field is written directly, not through ListID(), so saving does not create an identity.
    // An unassigned one stays 0, which is also the default on loading.
    RVWriteIntegerToINI(ini, Section, RVFormatKey(fs, u"ListId"), FListID, 0);
    // The result is again a key pattern: "%s" keeps the place for the property name and the level
    // number is appended after it, so level 2 uses a pattern ending in "Lvl%s2". LoadFromINI must
    // build exactly the same pattern to find the keys.
    String lfs = RVFormatKey(fs, String()) + u"Lvl%s";
    for (Integer j = 0; j < FLevels->Count(); ++j) FLevels->GetItem(j)->SaveToINI(ini, Section, lfs + IntToStr(j));
}

void TRVListInfo::LoadFromINI(TCustomIniFile* ini, const String& Section, const String& fs) {
    TCustomRVInfo::LoadFromINI(ini, Section, fs, u"List Style");
    FOneLevelPreview = RVReadBooleanFromINI(ini, Section, RVFormatKey(fs, u"OneLevelPreview"), false);
    // A missing identity loads as 0, and the first call of ListID() then draws a new one.
    FListID = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"ListId"), 0);
    Integer n = RVReadIntegerFromINI(ini, Section, RVFormatKey(fs, u"LevelsCount"), 0);
    // A damaged count costs no more work than the section holds.
    n = std::clamp<Integer>(n, 0, RVINIStyleCountLimit(ini, Section));
    String lfs = RVFormatKey(fs, String()) + u"Lvl%s";
    // Levels are appended to those already present, so the style should have none at this point.
    // TRVListInfos::LoadFromINI meets this by calling it on newly added styles.
    for (Integer j = 0; j < n; ++j) FLevels->Add()->LoadFromINI(ini, Section, lfs + IntToStr(j));
    StyleChanged();
}

// ---------------------------------------------------------------- TRVListInfos

TRVListInfos::TRVListInfos(TPersistent* AOwner) : TCustomRVInfos(ClassOf<TRVListInfo>(), AOwner) {}

bool TRVListInfos::StyleHasNumbering(const TCustomRVInfo* Style) const {
    auto* l = dynamic_cast<const TRVListInfo*>(Style);
    return l && l->HasNumbering();
}

// Assign copies the identity only under a flag of the collection, so a merge sets it explicitly
// here. The merged style then continues the numbering identity of its source.
void TRVListInfos::AfterSmartMergeAdd(TCustomRVInfo* NewStyle, const TCustomRVInfo* Source) {
    auto* n = dynamic_cast<TRVListInfo*>(NewStyle);
    auto* s = dynamic_cast<const TRVListInfo*>(Source);
    if (n && s) n->SetListID(s->ListID());
}

// Looks for a style with the same levels and preview option, whatever its identity, and returns
// the first index found. Without a match the result is -1, or the index of a copy appended at the
// end.
Integer TRVListInfos::FindSuchStyle(const TRVListInfo* Style, bool AddIfNotFound) {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->IsSimpleEqual(Style, false, true)) return i;
    if (!AddIfNotFound) return -1;
    TRVListInfo* s = Add();
    s->Assign(Style);
    // Done after Assign, so that nothing copied from the source can turn the added style back into
    // a standard one.
    s->SetStandard(false);
    return Count() - 1;
}

// Here the levels alone decide, so a style is found whatever its name, preview option or identity.
// The given name is used just for a style that has to be added, and an existing match keeps its
// own.
Integer TRVListInfos::FindStyleWithLevels(const TRVListLevelCollection* Levels, const String& StyleNameForAdding,
                                          bool AddIfNotFound) {
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Levels()->IsSimpleEqual(Levels)) return i;
    if (!AddIfNotFound) return -1;
    TRVListInfo* s = Add();
    s->SetStandard(false);
    s->SetStyleName(StyleNameForAdding);
    s->SetOneLevelPreview(true);
    s->SetLevels(Levels);
    return Count() - 1;
}

// Levels hold plain pointers to image lists. Calling this before an image list is destroyed keeps
// them from pointing to a deleted object. Levels using other lists are left alone.
void TRVListInfos::ClearImageListReferences(fmx::TCustomImageList* ImageList) {
    for (Integer i = 0; i < Count(); ++i) {
        TRVListLevelCollection* lv = GetItem(i)->Levels();
        for (Integer j = 0; j < lv->Count(); ++j)
            if (lv->GetItem(j)->ImageList() == ImageList) lv->GetItem(j)->SetImageList(nullptr);
    }
}

void TRVListInfos::SaveToINI(TCustomIniFile* ini, const String& Section) const {
    RVSaveStylesToINI(ini, Section, u"ListCount", u"List%s", Count(),
        [&](Integer i, const String& fs) { GetItem(i)->SaveToINI(ini, Section, fs); });
}

void TRVListInfos::LoadFromINI(TCustomIniFile* ini, const String& Section) {
    // Existing styles are removed first, so loading replaces the collection and does not add to
    // it.
    Clear();
    RVLoadStylesFromINI(ini, Section, u"ListCount", u"List%s", 0,
        [&](Integer, const String& fs) { Add()->LoadFromINI(ini, Section, fs); });
}

// ---------------------------------------------------------------- HTML list CSS

Integer TRVHTMLListCSSList::Find(const TRVAnsiString& Text) const {
    // The map from text to position is rebuilt when the number of items no longer matches the
    // number indexed. A text changed in place would go unnoticed, so items must keep their text
    // once added. For equal texts emplace keeps the first position.
    if (FIndexedCount != Count()) {
        FIndex.clear();
        for (Integer i = 0; i < Count(); ++i) FIndex.emplace(Items(i)->Text, i);
        FIndexedCount = Count();
    }
    auto it = FIndex.find(Text);
    return it == FIndex.end() ? -1 : it->second;
}

// Returns false for a text already in the list. Calling Find first also brings the index up to
// date, so adding one entry afterwards keeps it complete without a rebuild. The position of an
// item serves as the number in its CSS class name, so the order of adding matters.
bool TRVHTMLListCSSList::Add(const TRVAnsiString& Text) {
    if (Find(Text) >= 0) return false;
    TRVList::Add(new TRVHTMLListCSSItem(Text));
    FIndex.emplace(Text, Count() - 1);
    FIndexedCount = Count();
    return true;
}

void TRVHTMLListCSSList::Clear() {
    TRVList::Clear();
    FIndex.clear();
    FIndexedCount = 0;
}

namespace {

enum TBulletShape { bsNone, bsDisc, bsSquare, bsCircle };

// Accepts one-byte texts only. The cast matters where char is signed: the byte 0xB7 would
// otherwise be negative and match none of the codes.
bool HasCode(const TRVAnsiString& Code, std::initializer_list<unsigned char> Codes) {
    return Code.size() == 1 && std::find(Codes.begin(), Codes.end(), static_cast<unsigned char>(Code[0])) != Codes.end();
}

bool HasChar(const String& Text, std::initializer_list<char16_t> Chars) {
    return Text.size() == 1 && std::find(Chars.begin(), Chars.end(), Text[0]) != Chars.end();
}

// The shape of a one-character bullet, tested in the order disc, square, circle.
TBulletShape BulletShape(const String& Text, const String& FontName) {
    // In Wingdings and Symbol the same character has a different glyph than in a text font, so
    // these fonts are decided by 8-bit code and do not fall through to the Unicode lists below.
    // Code 0xA7 is a square in Wingdings, for example, and has no shape in Symbol.
    if (SameText(FontName, u"Wingdings")) {
        TRVAnsiString c = RVUnicodeToAnsiKeepSymbols(Text, true);
        if (HasCode(c, {0x6C, 0xAD, 0xAE})) return bsDisc;
        if (HasCode(c, {0x6E, 0xA7})) return bsSquare;
        if (HasCode(c, {0x6D, 0xA1, 0xA2, 0xA3, 0xA6})) return bsCircle;
        return bsNone;
    }
    if (SameText(FontName, u"Symbol")) {
        TRVAnsiString c = RVUnicodeToAnsiKeepSymbols(Text, true);
        return HasCode(c, {0xB7}) ? bsDisc : bsNone;
    }
    if (HasChar(Text, {0x00B7, 0x2022, 0x2219, 0x25CF, 0x2B24, 0x2B2C, 0x2B2E})) return bsDisc;
    if (HasChar(Text, {0x2B1B, 0x2B1D, 0x25A0, 0x25AA, 0x25AC, 0x25AE, 0x25FC, 0x25FE})) return bsSquare;
    // The first three are the letters "o" and "O" and the digit zero, which stand for a hollow
    // circle when used alone as a bullet.
    if (HasChar(Text, {0x006F, 0x004F, 0x0030, 0x25EF, 0x25E6, 0x25CB, 0x2B2D, 0x2B2F, 0x2B55, 0x2B58}))
        return bsCircle;
    return bsNone;
}

// A bullet without a standard shape gives an empty word, which HTMLOpenTag takes as a sign to
// write no type attribute.
const char* ShapeWord(TBulletShape Shape) {
    switch (Shape) {
        case bsDisc: return "disc";
        case bsSquare: return "square";
        case bsCircle: return "circle";
        default: return "";
    }
}

bool IsBulletLevel(const TRVListLevel* L) {
    return L->ListType() == rvlstBullet || L->ListType() == rvlstUnicodeBullet;
}

const String& BulletText(const TRVListLevel* L) {
    return L->ListType() == rvlstUnicodeBullet ? L->FormatStringW() : L->FormatString();
}

// Asks for the object first, because calling Font() on a level without one would create it as a
// side effect of writing HTML.
String LevelFontName(const TRVListLevel* L) { return L->HasFontObject() ? L->Font()->Name() : String(u"Arial"); }

// The list-style-type value of a level, or empty.
TRVAnsiString ListStyleTypeValue(const TRVListLevel* L, const TRVStyle* ARVStyle, TRVHTMLEncoding Encoding) {
    switch (L->ListType()) {
        case rvlstBullet:
        case rvlstUnicodeBullet: {
            const String fontName = LevelFontName(L);
            const String& text = BulletText(L);
            TBulletShape shape = BulletShape(text, fontName);
            // A known shape is written as a CSS keyword, which does not depend on the reader
            // having the symbol font. Other bullets are written as a quoted text.
            if (shape != bsNone) return ShapeWord(shape);
            const bool ansi = Encoding == rvhtmleANSI;
            // The text cannot end the quoted string, the rule or a surrounding attribute early.
            String plain = RVEscapeCSSString(RVGetSymbolFontPlainText(text, ansi, fontName));
            // The space before the closing quote separates the marker from the text that follows
            // it.
            return "'" + RVEncodeOutputString(plain, ansi, ARVStyle) + " '";
        }
        case rvlstDecimalLeadingZero: return "decimal-leading-zero";
        case rvlstLowerAlpha: return "lower-alpha";
        case rvlstUpperAlpha: return "upper-alpha";
        case rvlstLowerRoman: return "lower-roman";
        case rvlstUpperRoman: return "upper-roman";
        case rvlstLowerGreek: return "lower-greek";
        // Decimal numbering needs no value because browsers number an ordered list this way by
        // default. Pictures and image lists have no keyword and also end here.
        default: return TRVAnsiString();
    }
}

// Where the content of a list element of this level starts.
Int64 ContentStart(const TRVListLevel* L, const TRVStyle* ARVStyle) {
    // The values are widened to 64 bits so that the differences below cannot overflow with extreme
    // indents.
    const Int64 left = L->LeftIndent(), marker = L->MarkerIndent();
    if (marker >= left) return left;
    const Integer room = RVDefaultListMarkerIndentPix();
    const Int64 m = ARVStyle ? ARVStyle->HTMLPixelsToUnits(room) : room;
    // The content is moved towards the marker as long as standard marker room fits. With left 48,
    // marker 24 and a room of 20, 48 - 24 - 20 = 4 is positive and the content starts at 44. With
    // left 40 the difference is -4, and it starts at 40.
    return left - marker - m > 0 ? marker + m : left;
}

}  // namespace

// ---------------------------------------------------------------- list level tags and CSS

TRVAnsiString TRVListLevel::GetHTMLOpenTagForCSS() const { return HasNumbering() ? "ol" : "ul"; }

void TRVListLevel::HTMLCloseTag(TStream* Stream) const {
    RVWriteLine(Stream, "</" + GetHTMLOpenTagForCSS() + ">");
}

TRVAnsiString TRVListLevel::GetHTMLOpenCSS(const TRVStyle* ARVStyle, TRVBiDiMode BiDiMode, bool OnlyListType,
    TRVHTMLEncoding Encoding) const {
    TRVAnsiString t = ListStyleTypeValue(this, ARVStyle, Encoding);
    if (!t.empty()) t = "list-style-type: " + t + ";";
    // The short form is returned before the leading space is added, since it becomes a whole style
    // attribute by itself and does not follow other declarations.
    if (OnlyListType) return t;
    if (!t.empty()) t = " " + t;
    Int64 d = ContentStart(this, ARVStyle);
    auto* levels = dynamic_cast<const TRVListLevelCollection*>(Collection());
    const Integer index = levels ? Index() : 0;
    // HTML lists are nested, so a level's margin adds to that of the level around it. Only the
    // difference is written: starts of 48 and 24 give 24. It can be negative when the outer level
    // starts further in. The first level, or one outside a collection, uses its full start.
    if (index > 0) d -= ContentStart(levels->GetItem(index - 1), ARVStyle);
    TRVAnsiString startMargin = RVCSSLength(ARVStyle, d), otherMargin = "0";
    const bool rtl = BiDiMode == rvbdRightToLeft;
    // The margin shorthand goes top, right, bottom, left. For right-to-left text the start margin
    // therefore takes the second place instead of the fourth.
    const TRVAnsiString& right = rtl ? startMargin : otherMargin;
    const TRVAnsiString& left = rtl ? otherMargin : startMargin;
    // A marker that stands before the text hangs outside the content box, and the first line gets
    // its own indent. Otherwise the marker is part of the first line, which is moved by the
    // marker's distance from the text: left 10 and marker 30 give a text indent of 20.
    if (FLeftIndent > FMarkerIndent)
        return "text-indent: " + RVCSSLength(ARVStyle, FFirstIndent) + "; padding: 0; margin: 0 " + right + " 0 " +
               left + "; list-style-position: outside;" + t;
    return "text-indent: " + RVCSSLength(ARVStyle, Int64(FMarkerIndent) - FLeftIndent) + "; padding: 0; margin: 0 " +
           right + " 0 " + left + "; list-style-position: inside;" + t;
}

void TRVListLevel::HTMLOpenTag(TStream* Stream, TRVHTMLSavingType HTMLSaveType, TRVHTMLVersion HTMLVersion,
    bool UseCSS, const TRVStyle* ARVStyle, TRVHTMLEncoding Encoding, const TRVHTMLListCSSList* ListBullets,
    TRVBiDiMode BiDiMode) const {
    (void)HTMLVersion;
    TRVAnsiString typeAttr, styleAttr;
    // Simplified output describes just the kind of marker, as CSS or as the older type attribute,
    // and leaves out indents. A decimal level gets neither and is written as a plain tag.
    if (HTMLSaveType == rvhtmlstSimplified) {
        if (UseCSS) {
            TRVAnsiString css = GetHTMLOpenCSS(ARVStyle, BiDiMode, true, Encoding);
            if (!css.empty()) styleAttr = "style=\"" + css + "\"";
        } else {
            const char* type = "";
            if (IsBulletLevel(this))
                type = ShapeWord(BulletShape(BulletText(this), LevelFontName(this)));
            else if (FListType == rvlstLowerAlpha) type = "a";
            else if (FListType == rvlstUpperAlpha) type = "A";
            else if (FListType == rvlstLowerRoman) type = "i";
            else if (FListType == rvlstUpperRoman) type = "I";
            if (*type) typeAttr = TRVAnsiString("type=\"") + type + "\"";
        }
    } else {
        TRVAnsiString css = GetHTMLOpenCSS(ARVStyle, BiDiMode, false, Encoding);
        // The class name works only if this level yields exactly the text that SaveCSSToStream
        // collected. That method, called for the whole collection, uses an unspecified direction,
        // so a right-to-left level with a nonzero margin is not found and gets its CSS inline.
        Integer n = ListBullets ? ListBullets->Find(css) : -1;
        styleAttr = n >= 0 ? "class=\"list" + std::to_string(n) + "\"" : "style=\"" + css + "\"";
    }
    TRVAnsiString attrs = typeAttr;
    RVAppendWithSpaceA(attrs, styleAttr);
    RVWriteLine(Stream, "<" + GetHTMLOpenTagForCSS() + (attrs.empty() ? "" : " " + attrs) + ">");
}

long double TRVListLevel::GetHTMLElementFontSize() const {
    // Zero tells the caller that the level sets no marker font size, either because it has no font
    // object or because its marker is an image.
    if (!HasFontObject() || FListType == rvlstPicture || FListType == rvlstImageList ||
        FListType == rvlstImageListCounter)
        return 0;
    const long double pt = Font()->FontSize();
    // Bullets written as a shape keyword get a reduced size, so 12 points become 10. Bullets
    // written as text keep their size.
    if (IsBulletLevel(this) && BulletShape(BulletText(this), LevelFontName(this)) != bsNone) return pt / 1.2L;
    return pt;
}

TRVAnsiString TRVListLevel::GetIndentCSSForTextVersion(const TRVStyle* ARVStyle, TRVBiDiMode BiDiMode) const {
    const TRVAnsiString side = BiDiMode == rvbdRightToLeft ? "right" : "left";
    const TRVAnsiString indent = RVCSSLength(ARVStyle, Int64(FMarkerIndent) - FLeftIndent);
    // When the marker lies before the text, the negative text indent is balanced by padding. With
    // left 48 and marker 24, margin 24 plus padding 24 puts the lines at 48, and the indent of -24
    // brings the first line back to 24. Otherwise the margin alone is enough and the indent is
    // zero or positive.
    if (FMarkerIndent >= FLeftIndent)
        return "text-indent: " + indent + "; margin-" + side + ": " + RVCSSLength(ARVStyle, FLeftIndent) + ";";
    return "text-indent: " + indent + "; padding-" + side + ": " + RVCSSLength(ARVStyle, Int64(FLeftIndent) - FMarkerIndent) +
           "; margin-" + side + ": " + RVCSSLength(ARVStyle, FMarkerIndent) + ";";
}

// ---------------------------------------------------------------- list style CSS classes

void TRVListInfo::SaveCSSToStream(TStream* Stream, TRVHTMLListCSSList* Bullets, TRVSaveCSSOptions SaveOptions,
    TRVHTMLEncoding Encoding, Integer& AIndex, const TRVAnsiString& Title, TRVBiDiMode BiDiMode) const {
    TRVHTMLListCSSList own;
    // A local list stands in when the caller gives none, so equal rules are still written once
    // within this call.
    if (!Bullets) Bullets = &own;
    const TRVStyle* rvs = GetRVStyle();
    const bool asText = SaveOptions.Contains(rvcssMarkersAsText);
    for (Integer i = 0; i < FLevels->Count(); ++i) {
        const TRVListLevel* level = FLevels->GetItem(i);
        TRVAnsiString css;
        if (asText) {
            // Image markers have no text to format, so they take no rule and no number.
            if (!level->UsesFont()) continue;
            // A level without a font object uses the default font; writing CSS creates none.
            const TRVMarkerFont defaultFont;
            const TRVFont* font = level->HasFontObject() ? level->Font() : &defaultFont;
            css = RVEncodeOutputString(RVGetMarkerFontCSS(font, true), Encoding == rvhtmleANSI, rvs);
            // The distance from the marker to the first line's text, used as the minimum marker
            // width. Left 48, first 10 and marker 24 give 34. At zero or below there is no room to
            // reserve, and the width part is left out.
            const Int64 w = Int64(level->LeftIndent()) + level->FirstIndent() - level->MarkerIndent();
            if (w > 0)
                css += " display: inline-block; text-indent: " + RVCSSLength(rvs, 0) + "; min-width: " +
                       RVCSSLength(rvs, w) + ";";
        } else {
            css = level->GetHTMLOpenCSS(rvs, BiDiMode, false, Encoding);
        }
        // Add comes first so that the list is filled even without a stream, while duplicates are
        // skipped. The number written below equals the item's position in Bullets, which
        // HTMLOpenTag uses, only if the list was empty when AIndex was 0 and a stream was given
        // throughout.
        if (!Bullets->Add(css) || !Stream) continue;
        // AIndex is shared between the styles by reference, so the title appears once, before the
        // first rule, and not at all if no rule is written.
        if (AIndex == 0) RVWriteLine(Stream, Title);
        RVWriteLine(Stream, (asText ? "span.bullet" : ".list") + std::to_string(AIndex) + " {" + css + "}");
        ++AIndex;
    }
}

void TRVListInfos::SaveCSSToStream(TStream* Stream, TRVHTMLListCSSList* Bullets, TRVSaveCSSOptions SaveOptions,
    TRVHTMLEncoding Encoding, const TRVAnsiString& Title) const {
    TRVHTMLListCSSList own;
    if (!Bullets) Bullets = &own;
    // One counter and one list run through all styles. Equal levels of different styles thus share
    // a rule, and class numbers do not repeat.
    Integer index = 0;
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->SaveCSSToStream(Stream, Bullets, SaveOptions, Encoding, index, Title, rvbdUnspecified);
    if (Stream) RVWriteLine(Stream, "li.noindent { margin-left: 0; padding-left: 0; }");
}
