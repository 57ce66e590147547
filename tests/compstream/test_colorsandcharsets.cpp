// Charset names and legacy colours in component streams; the colour-name tables.
#include <gtest/gtest.h>

#include "foundation/fmxRVUtilsFM.h"
#include "rtl/ColorNames.h"

using namespace rtl;
using namespace std::string_literals;

namespace {

template <class F>
std::string Written(F&& f) {
    TBytesStream s;
    TWriter w(&s, 4096);
    f(&w);
    return s.Bytes();
}

TRVColor ReadColor(const std::string& bytes) {
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    TRVColor c = RVReadColorFromTColor(&r);
    EXPECT_EQ(r.Remaining(), 0);
    return c;
}

std::string IntBytes(uint32_t v) {
    std::string b = "\x04"s;
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
    return b;
}

class TFontLike : public TPersistent, public IPublishedProperties {
public:
    const TPropList& PublishedProperties() const override {
        static const TPropList props{IntegerProperty<TFontLike>(u"Charset", &TFontLike::Charset, &TFontLike::SetCharset,
                                                                std::nullopt, u"TRVFontCharset")};
        return props;
    }
    TRVFontCharset Charset() const { return FCharset; }
    void SetCharset(TRVFontCharset v) { FCharset = v; }

private:
    TRVFontCharset FCharset = 1;
};

}  // namespace

TEST(Charsets, TableBothWays) {
    const std::pair<Integer, const char16_t*> table[] = {
        {0, u"ANSI_CHARSET"},      {1, u"DEFAULT_CHARSET"},      {2, u"SYMBOL_CHARSET"},     {77, u"MAC_CHARSET"},
        {128, u"SHIFTJIS_CHARSET"}, {129, u"HANGEUL_CHARSET"},   {130, u"JOHAB_CHARSET"},    {134, u"GB2312_CHARSET"},
        {136, u"CHINESEBIG5_CHARSET"}, {161, u"GREEK_CHARSET"},  {162, u"TURKISH_CHARSET"},  {177, u"HEBREW_CHARSET"},
        {178, u"ARABIC_CHARSET"},  {186, u"BALTIC_CHARSET"},     {204, u"RUSSIAN_CHARSET"},  {222, u"THAI_CHARSET"},
        {238, u"EASTEUROPE_CHARSET"}, {255, u"OEM_CHARSET"},
    };
    for (auto [value, name] : table) {
        String ident;
        EXPECT_TRUE(RVCharsetToIdent(value, ident));
        EXPECT_EQ(ident, name);
        Integer back = -1;
        EXPECT_TRUE(RVIdentToCharset(name, back));
        EXPECT_EQ(back, value);
    }
    String ident;
    Integer v = 0;
    EXPECT_FALSE(RVCharsetToIdent(3, ident));
    EXPECT_FALSE(RVIdentToCharset(u"KLINGON_CHARSET", v));
    EXPECT_TRUE(RVIdentToCharset(u"russian_charset", v));
    EXPECT_EQ(v, 204);
}

TEST(Charsets, RegisteredNamesAreStreamedAsIdentifiers) {
    TFontLike f;
    f.SetCharset(204);
    auto write = [&] { return Written([&](TWriter* w) { w->WriteProperties(&f); }); };
    EXPECT_EQ(write(), "\x07" "Charset\x03\xCC\x00"s);  // not registered yet: an integer
    fmxRVUtilsFMInitialization();
    fmxRVUtilsFMInitialization();  // counted: a second start-up changes nothing
    EXPECT_EQ(write(), "\x07" "Charset\x07\x0FRUSSIAN_CHARSET"s);
    f.SetCharset(5);
    EXPECT_EQ(write(), "\x07" "Charset\x02\x05"s);
    {
        TBytesStream s("\x07" "Charset\x07\x0D" "GREEK_CHARSET"s + "\x07" "Charset\x03\xEE\x00"s);
        TReader r(&s, 4096);
        r.ReadProperty(&f);
        EXPECT_EQ(f.Charset(), 161);
        r.ReadProperty(&f);  // integers are read too
        EXPECT_EQ(f.Charset(), 238);
    }
    fmxRVUtilsFMFinalization();
    EXPECT_NE(FindIntToIdent(u"TRVFontCharset"), nullptr);
    fmxRVUtilsFMFinalization();
    EXPECT_EQ(FindIntToIdent(u"TRVFontCharset"), nullptr);
}

TEST(LegacyColors, WritingUsesNamesWhenTheTableHasOne) {
    struct Case {
        TRVColor color;
        std::string bytes;
    } cases[] = {
        {0xFFFF0000u, "\x07\x05" "clRed"s},
        {0x80FF0000u, "\x07\x05" "clRed"s},   // alpha is dropped here and written on its own
        {0, "\x07\x06" "clNone"s},
        {0xFF000000u, "\x07\x07" "clBlack"s},
        {0xFF00FFFFu, "\x07\x06" "clAqua"s},  // the first name of the value, not clCyan
        {0xFFF5DEB3u, "\x07\x07" "clWheat"s},
        {0xFF123456u, IntBytes(0x00563412u)},
        {0xFF000080u, "\x07\x06" "clNavy"s},
        {0xFF000001u, IntBytes(0x00010000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(Written([&](TWriter* w) { RVWriteColorAsTColor(c.color, w); }), c.bytes);
    }
}

TEST(LegacyColors, ReadingMapsLegacyValues) {
    struct Case {
        uint32_t legacy;
        TRVColor color;
    } cases[] = {
        {0x1FFFFFFFu, 0},           {0x000000FFu, 0xFFFF0000u}, {0x00563412u, 0xFF123456u},
        {0xFF000000u, 0xFFD3D3D3u}, {0xFF00000Au, 0xFFD3D3D3u}, {0xFF00000Fu, 0xFFD3D3D3u},
        {0xFF000001u, 0xFF000000u}, {0xFF000007u, 0xFF000000u}, {0xFF000008u, 0xFF000000u},
        {0xFF000009u, 0xFF000000u}, {0xFF000012u, 0xFF000000u}, {0xFF000013u, 0xFF000000u},
        {0xFF000017u, 0xFF000000u}, {0xFF000002u, 0xFF87CEEBu}, {0xFF000003u, 0xFFB0C4DEu},
        {0xFF000004u, 0xFFDCDCDCu}, {0xFF000016u, 0xFFDCDCDCu}, {0xFF00001Eu, 0xFFDCDCDCu},
        {0xFF000005u, 0xFFFFFFFFu}, {0xFF00000Bu, 0xFFFFFFFFu}, {0xFF00000Eu, 0xFFFFFFFFu},
        {0xFF000006u, 0xFF696969u}, {0xFF000011u, 0xFF696969u}, {0xFF000015u, 0xFF696969u},
        {0xFF00000Cu, 0xFFA9A9A9u}, {0xFF000010u, 0xFFA9A9A9u}, {0xFF00000Du, 0xFF0078FFu},
        {0xFF00001Du, 0xFF0078FFu}, {0xFF000014u, 0xFFF5F5F5u}, {0xFF000018u, 0xFFFFFFE0u},
        {0xFF00001Au, 0xFF1E90FFu}, {0xFF00001Bu, 0xFFADD8E6u}, {0xFF00001Cu, 0xFFB0E0E6u},
        // Not in the system table: opaque with red and blue swapped back.
        {0xFF000019u, 0xFF190000u}, {0x20000000u, 0xFF000000u}, {0xFF010203u, 0xFF030201u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legacy);
        EXPECT_EQ(ReadColor(IntBytes(c.legacy)), c.color);
    }
    EXPECT_EQ(ReadColor("\x02\x00"s), 0xFF000000u);
    EXPECT_EQ(ReadColor("\x07\x05" "clred"s), 0xFFFF0000u);
    EXPECT_EQ(ReadColor("\x07\x06" "clNone"s), 0u);
    EXPECT_EQ(ReadColor("\x07\x09" "clBtnFace"s), 0xFFD3D3D3u);
    EXPECT_EQ(ReadColor("\x07\x06" "clCyan"s), 0xFF00FFFFu);
    EXPECT_EQ(ReadColor("\x07\x0F" "clLegacySkyBlue"s), 0xFFA6CAF0u);
    // A name the table does not know counts as the legacy value 0 (black).
    EXPECT_EQ(ReadColor("\x07\x07" "clBogus"s), 0xFF000000u);
}

TEST(LegacyColors, AlphaIsItsOwnProperty) {
    std::string bytes = Written([](TWriter* w) { RVWriteColorAlpha(0x80FF0000u, w); });
    EXPECT_EQ(bytes, "\x03\x80\x00"s);
    TBytesStream s(bytes);
    TReader r(&s, 4096);
    TRVColor c = 0xFF123456u;
    RVReadColorAlpha(c, &r);
    EXPECT_EQ(c, 0x80123456u);
    TBytesStream big("\x03\x34\x12"s);
    TReader r2(&big, 4096);
    RVReadColorAlpha(c, &r2);
    EXPECT_EQ(c, 0x34123456u);
}

TEST(ColorNames, LegacyTable) {
    std::size_t n = 0;
    const TIdentMapEntry* t = ColorNameTable(n);
    EXPECT_EQ(n, 185u);
    EXPECT_EQ(String(t[0].Name), u"clBlack");
    EXPECT_EQ(String(t[51].Name), u"clWindowText");
    EXPECT_EQ(String(t[184].Name), u"clYellowgreen");
    String ident;
    struct Case {
        uint32_t value;
        const char16_t* name;
    } firsts[] = {{0x0000FF, u"clRed"},       {0xC0C0C0, u"clSilver"},  {0x808080, u"clGray"},
                  {0xF0CAA6, u"clSkyBlue"},   {0xFF00FF, u"clFuchsia"}, {0xFF00000F, u"clBtnFace"},
                  {0x20000000, u"clDefault"}, {0x1FFFFFFF, u"clNone"},  {0xFF000000, u"clScrollBar"},
                  {0x8B0000, u"clDarkblue"},  {0x32CD9A, u"clYellowgreen"}};
    for (const Case& c : firsts) {
        EXPECT_TRUE(ColorToIdent(Integer(c.value), ident));
        EXPECT_EQ(ident, c.name);
    }
    Integer v = 0;
    EXPECT_TRUE(IdentToColor(u"clMagenta", v));
    EXPECT_EQ(v, 0xFF00FF);
    EXPECT_TRUE(IdentToColor(u"CLLTGRAY", v));
    EXPECT_EQ(v, 0xC0C0C0);
    EXPECT_FALSE(IdentToColor(u"claRed", v));
    EXPECT_EQ(ColorToString(0x123456), u"$00123456");
    EXPECT_EQ(ColorToString(Integer(0xFF000005u)), u"clWindow");
    EXPECT_EQ(StringToColor(u"clWheat"), 0xB3DEF5);
    EXPECT_EQ(StringToColor(u"$FF"), 255);
    EXPECT_THROW(StringToColor(u"clNothing"), EConvertError);
}

TEST(ColorNames, AlphaTableAndHexForm) {
    std::size_t n = 0;
    AlphaColorNameTable(n);
    EXPECT_EQ(n, 148u);
    String ident;
    EXPECT_TRUE(AlphaColorToIdent(Integer(0xFFFF0000u), ident));
    EXPECT_EQ(ident, u"claRed");
    EXPECT_TRUE(AlphaColorToIdent(Integer(0x80123456u), ident));
    EXPECT_EQ(ident, u"x80123456");
    EXPECT_EQ(AlphaColorToString(0xFF00FFFFu), u"Aqua");
    EXPECT_EQ(AlphaColorToString(0), u"Null");
    EXPECT_EQ(AlphaColorToString(0x0000000Au), u"#0000000A");
    struct Case {
        const char16_t* text;
        TAlphaColor color;
    } reads[] = {{u"Red", 0xFFFF0000u},       {u"claRed", 0xFFFF0000u},    {u"#80123456", 0x80123456u},
                 {u"x80123456", 0x80123456u}, {u"$FF000000", 0xFF000000u}, {u"yellowgreen", 0xFF9ACD32u},
                 {u"16", 16u}};
    for (const Case& c : reads) EXPECT_EQ(StringToAlphaColor(c.text), c.color) << rtl::ToUTF8(c.text);
    EXPECT_THROW(StringToAlphaColor(u"#GG"), EConvertError);
    Integer v = 0;
    EXPECT_TRUE(IdentToAlphaColor(u"clRed", v));  // the legacy spelling
    EXPECT_EQ(TAlphaColor(v), 0xFFFF0000u);
    EXPECT_TRUE(IdentToAlphaColor(u"xFF00FF00", v));
    EXPECT_EQ(TAlphaColor(v), 0xFF00FF00u);
    EXPECT_FALSE(IdentToAlphaColor(u"xZZ", v));
    EXPECT_FALSE(IdentToAlphaColor(u"x1FFFFFFFF", v));
    EXPECT_FALSE(IdentToAlphaColor(u"cl", v));
}
