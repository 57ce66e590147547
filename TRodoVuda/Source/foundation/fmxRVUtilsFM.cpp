#include "foundation/fmxRVUtilsFM.h"

#include <iterator>

#include "foundation/fmxRVColorFuncs.h"
#include "rtl/ColorNames.h"
#include "rtl/StartupCode.h"

namespace {

const rtl::TIdentMapEntry kCharsets[] = {
    {0, u"ANSI_CHARSET"},         {1, u"DEFAULT_CHARSET"},      {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},         {128, u"SHIFTJIS_CHARSET"},   {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},      {134, u"GB2312_CHARSET"},     {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},      {162, u"TURKISH_CHARSET"},    {177, u"HEBREW_CHARSET"},
    {178, u"ARABIC_CHARSET"},     {186, u"BALTIC_CHARSET"},     {204, u"RUSSIAN_CHARSET"},
    {222, u"THAI_CHARSET"},       {238, u"EASTEUROPE_CHARSET"}, {255, u"OEM_CHARSET"},
};

int gCharsetInitCount = 0;

// The colour of a legacy value read from a stream.
TRVColor LegacyValueToColor(uint32_t V) {
    if (V == 0x1FFFFFFFu) return 0;
    if ((V & 0xFFFFFF00u) == 0xFF000000u) {
        switch (V & 0xFF) {
        case 0x00: case 0x0A: case 0x0F: return 0xFFD3D3D3u;
        case 0x01: case 0x07: case 0x08: case 0x09: case 0x12: case 0x13: case 0x17: return 0xFF000000u;
        case 0x02: return 0xFF87CEEBu;
        case 0x03: return 0xFFB0C4DEu;
        case 0x04: case 0x16: case 0x1E: return 0xFFDCDCDCu;
        case 0x05: case 0x0B: case 0x0E: return 0xFFFFFFFFu;
        case 0x06: case 0x11: case 0x15: return 0xFF696969u;
        case 0x0C: case 0x10: return 0xFFA9A9A9u;
        case 0x0D: case 0x1D: return 0xFF0078FFu;
        case 0x14: return 0xFFF5F5F5u;
        case 0x18: return 0xFFFFFFE0u;
        case 0x1A: return 0xFF1E90FFu;
        case 0x1B: return 0xFFADD8E6u;
        case 0x1C: return 0xFFB0E0E6u;
        default: break;
        }
    }
    return 0xFF000000u | (V & 0x0000FF00u) | ((V & 0xFFu) << 16) | ((V >> 16) & 0xFFu);
}

}  // namespace

bool RVCharsetToIdent(Integer Charset, String& Ident) {
    return rtl::IntToIdent(Charset, Ident, kCharsets, std::size(kCharsets));
}

bool RVIdentToCharset(const String& Ident, Integer& Charset) {
    return rtl::IdentToInt(Ident, Charset, kCharsets, std::size(kCharsets));
}

void RVWriteColorAsTColor(TRVColor Color, rtl::TWriter* Writer) {
    Integer v = RVAlphaColorToTColor(Color);
    String ident;
    if (rtl::ColorToIdent(v, ident))
        Writer->WriteIdent(ident);
    else
        Writer->WriteInteger(v);
}

TRVColor RVReadColorFromTColor(rtl::TReader* Reader) {
    Integer v = 0;
    if (Reader->NextValue() == rtl::vaIdent) {
        if (!rtl::IdentToColor(Reader->ReadIdent(), v)) v = 0;
    } else {
        v = Reader->ReadInteger();
    }
    return LegacyValueToColor(static_cast<uint32_t>(v));
}

TRVColor RVLegacyColorToAlphaColor(uint32_t Value) { return LegacyValueToColor(Value); }

void RVWriteColorAlpha(TRVColor Color, rtl::TWriter* Writer) { Writer->WriteInteger(Color >> 24); }

void RVReadColorAlpha(TRVColor& Color, rtl::TReader* Reader) {
    Integer a = Reader->ReadInteger();
    Color = (Color & 0x00FFFFFFu) | (static_cast<TRVColor>(a & 0xFF) << 24);
}

RTL_STARTUP_CODE void fmxRVUtilsFMInitialization() {
    if (gCharsetInitCount++ == 0) rtl::RegisterIntegerConsts(u"TRVFontCharset", RVIdentToCharset, RVCharsetToIdent);
}

RTL_STARTUP_CODE void fmxRVUtilsFMFinalization() {
    if (gCharsetInitCount > 0 && --gCharsetInitCount == 0)
        rtl::UnregisterIntegerConsts(u"TRVFontCharset", RVIdentToCharset, RVCharsetToIdent);
}
