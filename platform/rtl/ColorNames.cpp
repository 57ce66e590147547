#include "rtl/ColorNames.h"

namespace rtl {

namespace {

// clXxx: the standard colours, the system colours (0xFF0000nn), clNone and clDefault, then
// the CSS colour names with red and blue swapped; clLtGray, clDkGray and clLegacySkyBlue are
// later aliases of earlier values.
const TIdentMapEntry kColors[] = {
    {Integer(0x00000000u), u"clBlack"},
    {Integer(0x00000080u), u"clMaroon"},
    {Integer(0x00008000u), u"clGreen"},
    {Integer(0x00008080u), u"clOlive"},
    {Integer(0x00800000u), u"clNavy"},
    {Integer(0x00800080u), u"clPurple"},
    {Integer(0x00808000u), u"clTeal"},
    {Integer(0x00808080u), u"clGray"},
    {Integer(0x00C0C0C0u), u"clSilver"},
    {Integer(0x000000FFu), u"clRed"},
    {Integer(0x0000FF00u), u"clLime"},
    {Integer(0x0000FFFFu), u"clYellow"},
    {Integer(0x00FF0000u), u"clBlue"},
    {Integer(0x00FF00FFu), u"clFuchsia"},
    {Integer(0x00FFFF00u), u"clAqua"},
    {Integer(0x00FFFFFFu), u"clWhite"},
    {Integer(0x00C0DCC0u), u"clMoneyGreen"},
    {Integer(0x00F0CAA6u), u"clSkyBlue"},
    {Integer(0x00F0FBFFu), u"clCream"},
    {Integer(0x00A4A0A0u), u"clMedGray"},
    {Integer(0xFF00000Au), u"clActiveBorder"},
    {Integer(0xFF000002u), u"clActiveCaption"},
    {Integer(0xFF00000Cu), u"clAppWorkSpace"},
    {Integer(0xFF000001u), u"clBackground"},
    {Integer(0xFF00000Fu), u"clBtnFace"},
    {Integer(0xFF000014u), u"clBtnHighlight"},
    {Integer(0xFF000010u), u"clBtnShadow"},
    {Integer(0xFF000012u), u"clBtnText"},
    {Integer(0xFF000009u), u"clCaptionText"},
    {Integer(0x20000000u), u"clDefault"},
    {Integer(0xFF00001Bu), u"clGradientActiveCaption"},
    {Integer(0xFF00001Cu), u"clGradientInactiveCaption"},
    {Integer(0xFF000011u), u"clGrayText"},
    {Integer(0xFF00000Du), u"clHighlight"},
    {Integer(0xFF00000Eu), u"clHighlightText"},
    {Integer(0xFF00001Au), u"clHotLight"},
    {Integer(0xFF00000Bu), u"clInactiveBorder"},
    {Integer(0xFF000003u), u"clInactiveCaption"},
    {Integer(0xFF000013u), u"clInactiveCaptionText"},
    {Integer(0xFF000018u), u"clInfoBk"},
    {Integer(0xFF000017u), u"clInfoText"},
    {Integer(0xFF000004u), u"clMenu"},
    {Integer(0xFF00001Eu), u"clMenuBar"},
    {Integer(0xFF00001Du), u"clMenuHighlight"},
    {Integer(0xFF000007u), u"clMenuText"},
    {Integer(0x1FFFFFFFu), u"clNone"},
    {Integer(0xFF000000u), u"clScrollBar"},
    {Integer(0xFF000015u), u"cl3DDkShadow"},
    {Integer(0xFF000016u), u"cl3DLight"},
    {Integer(0xFF000005u), u"clWindow"},
    {Integer(0xFF000006u), u"clWindowFrame"},
    {Integer(0xFF000008u), u"clWindowText"},
    {Integer(0x00FFF8F0u), u"clAliceblue"},
    {Integer(0x00D7EBFAu), u"clAntiquewhite"},
    {Integer(0x00D4FF7Fu), u"clAquamarine"},
    {Integer(0x00FFFFF0u), u"clAzure"},
    {Integer(0x00DCF5F5u), u"clBeige"},
    {Integer(0x00C4E4FFu), u"clBisque"},
    {Integer(0x00CDEBFFu), u"clBlanchedalmond"},
    {Integer(0x00E22B8Au), u"clBlueviolet"},
    {Integer(0x002A2AA5u), u"clBrown"},
    {Integer(0x0087B8DEu), u"clBurlywood"},
    {Integer(0x00A09E5Fu), u"clCadetblue"},
    {Integer(0x0000FF7Fu), u"clChartreuse"},
    {Integer(0x001E69D2u), u"clChocolate"},
    {Integer(0x00507FFFu), u"clCoral"},
    {Integer(0x00ED9564u), u"clCornflowerblue"},
    {Integer(0x00DCF8FFu), u"clCornsilk"},
    {Integer(0x003C14DCu), u"clCrimson"},
    {Integer(0x00FFFF00u), u"clCyan"},
    {Integer(0x008B0000u), u"clDarkblue"},
    {Integer(0x008B8B00u), u"clDarkcyan"},
    {Integer(0x000B86B8u), u"clDarkgoldenrod"},
    {Integer(0x00A9A9A9u), u"clDarkgray"},
    {Integer(0x00006400u), u"clDarkgreen"},
    {Integer(0x00A9A9A9u), u"clDarkgrey"},
    {Integer(0x006BB7BDu), u"clDarkkhaki"},
    {Integer(0x008B008Bu), u"clDarkmagenta"},
    {Integer(0x002F6B55u), u"clDarkolivegreen"},
    {Integer(0x00008CFFu), u"clDarkorange"},
    {Integer(0x00CC3299u), u"clDarkorchid"},
    {Integer(0x0000008Bu), u"clDarkred"},
    {Integer(0x007A96E9u), u"clDarksalmon"},
    {Integer(0x008FBC8Fu), u"clDarkseagreen"},
    {Integer(0x008B3D48u), u"clDarkslateblue"},
    {Integer(0x004F4F2Fu), u"clDarkslategray"},
    {Integer(0x004F4F2Fu), u"clDarkslategrey"},
    {Integer(0x00D1CE00u), u"clDarkturquoise"},
    {Integer(0x00D30094u), u"clDarkviolet"},
    {Integer(0x009314FFu), u"clDeeppink"},
    {Integer(0x00FFBF00u), u"clDeepskyblue"},
    {Integer(0x00696969u), u"clDimgray"},
    {Integer(0x00696969u), u"clDimgrey"},
    {Integer(0x00FF901Eu), u"clDodgerblue"},
    {Integer(0x002222B2u), u"clFirebrick"},
    {Integer(0x00F0FAFFu), u"clFloralwhite"},
    {Integer(0x00228B22u), u"clForestgreen"},
    {Integer(0x00DCDCDCu), u"clGainsboro"},
    {Integer(0x00FFF8F8u), u"clGhostwhite"},
    {Integer(0x0000D7FFu), u"clGold"},
    {Integer(0x0020A5DAu), u"clGoldenrod"},
    {Integer(0x002FFFADu), u"clGreenyellow"},
    {Integer(0x00808080u), u"clGrey"},
    {Integer(0x00F0FFF0u), u"clHoneydew"},
    {Integer(0x00B469FFu), u"clHotpink"},
    {Integer(0x005C5CCDu), u"clIndianred"},
    {Integer(0x0082004Bu), u"clIndigo"},
    {Integer(0x00F0FFFFu), u"clIvory"},
    {Integer(0x008CE6F0u), u"clKhaki"},
    {Integer(0x00FAE6E6u), u"clLavender"},
    {Integer(0x00F5F0FFu), u"clLavenderblush"},
    {Integer(0x0000FC7Cu), u"clLawngreen"},
    {Integer(0x00CDFAFFu), u"clLemonchiffon"},
    {Integer(0x00E6D8ADu), u"clLightblue"},
    {Integer(0x008080F0u), u"clLightcoral"},
    {Integer(0x00FFFFE0u), u"clLightcyan"},
    {Integer(0x00D2FAFAu), u"clLightgoldenrodyellow"},
    {Integer(0x00D3D3D3u), u"clLightgray"},
    {Integer(0x0090EE90u), u"clLightgreen"},
    {Integer(0x00D3D3D3u), u"clLightgrey"},
    {Integer(0x00C1B6FFu), u"clLightpink"},
    {Integer(0x007AA0FFu), u"clLightsalmon"},
    {Integer(0x00AAB220u), u"clLightseagreen"},
    {Integer(0x00FACE87u), u"clLightskyblue"},
    {Integer(0x00998877u), u"clLightslategray"},
    {Integer(0x00998877u), u"clLightslategrey"},
    {Integer(0x00DEC4B0u), u"clLightsteelblue"},
    {Integer(0x00E0FFFFu), u"clLightyellow"},
    {Integer(0x00C0C0C0u), u"clLtGray"},
    {Integer(0x00808080u), u"clDkGray"},
    {Integer(0x00F0CAA6u), u"clLegacySkyBlue"},
    {Integer(0x0032CD32u), u"clLimegreen"},
    {Integer(0x00E6F0FAu), u"clLinen"},
    {Integer(0x00FF00FFu), u"clMagenta"},
    {Integer(0x00AACD66u), u"clMediumaquamarine"},
    {Integer(0x00CD0000u), u"clMediumblue"},
    {Integer(0x00D355BAu), u"clMediumorchid"},
    {Integer(0x00DB7093u), u"clMediumpurple"},
    {Integer(0x0071B33Cu), u"clMediumseagreen"},
    {Integer(0x00EE687Bu), u"clMediumslateblue"},
    {Integer(0x009AFA00u), u"clMediumspringgreen"},
    {Integer(0x00CCD148u), u"clMediumturquoise"},
    {Integer(0x008515C7u), u"clMediumvioletred"},
    {Integer(0x00701919u), u"clMidnightblue"},
    {Integer(0x00FAFFF5u), u"clMintcream"},
    {Integer(0x00E1E4FFu), u"clMistyrose"},
    {Integer(0x00B5E4FFu), u"clMoccasin"},
    {Integer(0x00ADDEFFu), u"clNavajowhite"},
    {Integer(0x00E6F5FDu), u"clOldlace"},
    {Integer(0x00238E6Bu), u"clOlivedrab"},
    {Integer(0x0000A5FFu), u"clOrange"},
    {Integer(0x000045FFu), u"clOrangered"},
    {Integer(0x00D670DAu), u"clOrchid"},
    {Integer(0x00AAE8EEu), u"clPalegoldenrod"},
    {Integer(0x0098FB98u), u"clPalegreen"},
    {Integer(0x00EEEEAFu), u"clPaleturquoise"},
    {Integer(0x009370DBu), u"clPalevioletred"},
    {Integer(0x00D5EFFFu), u"clPapayawhip"},
    {Integer(0x00B9DAFFu), u"clPeachpuff"},
    {Integer(0x003F85CDu), u"clPeru"},
    {Integer(0x00CBC0FFu), u"clPink"},
    {Integer(0x00DDA0DDu), u"clPlum"},
    {Integer(0x00E6E0B0u), u"clPowderblue"},
    {Integer(0x008F8FBCu), u"clRosybrown"},
    {Integer(0x00E16941u), u"clRoyalblue"},
    {Integer(0x0013458Bu), u"clSaddlebrown"},
    {Integer(0x007280FAu), u"clSalmon"},
    {Integer(0x0060A4F4u), u"clSandybrown"},
    {Integer(0x00578B2Eu), u"clSeagreen"},
    {Integer(0x00EEF5FFu), u"clSeashell"},
    {Integer(0x002D52A0u), u"clSienna"},
    {Integer(0x00CD5A6Au), u"clSlateblue"},
    {Integer(0x00908070u), u"clSlategray"},
    {Integer(0x00908070u), u"clSlategrey"},
    {Integer(0x00FAFAFFu), u"clSnow"},
    {Integer(0x007FFF00u), u"clSpringgreen"},
    {Integer(0x00B48246u), u"clSteelblue"},
    {Integer(0x008CB4D2u), u"clTan"},
    {Integer(0x00D8BFD8u), u"clThistle"},
    {Integer(0x004763FFu), u"clTomato"},
    {Integer(0x00D0E040u), u"clTurquoise"},
    {Integer(0x00EE82EEu), u"clViolet"},
    {Integer(0x00B3DEF5u), u"clWheat"},
    {Integer(0x00F5F5F5u), u"clWhitesmoke"},
    {Integer(0x0032CD9Au), u"clYellowgreen"},
};
const TIdentMapEntry kAlphaColors[] = {
    {Integer(0xFFF0F8FFu), u"claAliceblue"},
    {Integer(0xFFFAEBD7u), u"claAntiquewhite"},
    {Integer(0xFF00FFFFu), u"claAqua"},
    {Integer(0xFF7FFFD4u), u"claAquamarine"},
    {Integer(0xFFF0FFFFu), u"claAzure"},
    {Integer(0xFFF5F5DCu), u"claBeige"},
    {Integer(0xFFFFE4C4u), u"claBisque"},
    {Integer(0xFF000000u), u"claBlack"},
    {Integer(0xFFFFEBCDu), u"claBlanchedalmond"},
    {Integer(0xFF0000FFu), u"claBlue"},
    {Integer(0xFF8A2BE2u), u"claBlueviolet"},
    {Integer(0xFFA52A2Au), u"claBrown"},
    {Integer(0xFFDEB887u), u"claBurlywood"},
    {Integer(0xFF5F9EA0u), u"claCadetblue"},
    {Integer(0xFF7FFF00u), u"claChartreuse"},
    {Integer(0xFFD2691Eu), u"claChocolate"},
    {Integer(0xFFFF7F50u), u"claCoral"},
    {Integer(0xFF6495EDu), u"claCornflowerblue"},
    {Integer(0xFFFFF8DCu), u"claCornsilk"},
    {Integer(0xFFDC143Cu), u"claCrimson"},
    {Integer(0xFF00FFFFu), u"claCyan"},
    {Integer(0xFF00008Bu), u"claDarkblue"},
    {Integer(0xFF008B8Bu), u"claDarkcyan"},
    {Integer(0xFFB8860Bu), u"claDarkgoldenrod"},
    {Integer(0xFFA9A9A9u), u"claDarkgray"},
    {Integer(0xFF006400u), u"claDarkgreen"},
    {Integer(0xFFA9A9A9u), u"claDarkgrey"},
    {Integer(0xFFBDB76Bu), u"claDarkkhaki"},
    {Integer(0xFF8B008Bu), u"claDarkmagenta"},
    {Integer(0xFF556B2Fu), u"claDarkolivegreen"},
    {Integer(0xFFFF8C00u), u"claDarkorange"},
    {Integer(0xFF9932CCu), u"claDarkorchid"},
    {Integer(0xFF8B0000u), u"claDarkred"},
    {Integer(0xFFE9967Au), u"claDarksalmon"},
    {Integer(0xFF8FBC8Fu), u"claDarkseagreen"},
    {Integer(0xFF483D8Bu), u"claDarkslateblue"},
    {Integer(0xFF2F4F4Fu), u"claDarkslategray"},
    {Integer(0xFF2F4F4Fu), u"claDarkslategrey"},
    {Integer(0xFF00CED1u), u"claDarkturquoise"},
    {Integer(0xFF9400D3u), u"claDarkviolet"},
    {Integer(0xFFFF1493u), u"claDeeppink"},
    {Integer(0xFF00BFFFu), u"claDeepskyblue"},
    {Integer(0xFF696969u), u"claDimgray"},
    {Integer(0xFF696969u), u"claDimgrey"},
    {Integer(0xFF1E90FFu), u"claDodgerblue"},
    {Integer(0xFFB22222u), u"claFirebrick"},
    {Integer(0xFFFFFAF0u), u"claFloralwhite"},
    {Integer(0xFF228B22u), u"claForestgreen"},
    {Integer(0xFFFF00FFu), u"claFuchsia"},
    {Integer(0xFFDCDCDCu), u"claGainsboro"},
    {Integer(0xFFF8F8FFu), u"claGhostwhite"},
    {Integer(0xFFFFD700u), u"claGold"},
    {Integer(0xFFDAA520u), u"claGoldenrod"},
    {Integer(0xFF808080u), u"claGray"},
    {Integer(0xFF008000u), u"claGreen"},
    {Integer(0xFFADFF2Fu), u"claGreenyellow"},
    {Integer(0xFF808080u), u"claGrey"},
    {Integer(0xFFF0FFF0u), u"claHoneydew"},
    {Integer(0xFFFF69B4u), u"claHotpink"},
    {Integer(0xFFCD5C5Cu), u"claIndianred"},
    {Integer(0xFF4B0082u), u"claIndigo"},
    {Integer(0xFFFFFFF0u), u"claIvory"},
    {Integer(0xFFF0E68Cu), u"claKhaki"},
    {Integer(0xFFE6E6FAu), u"claLavender"},
    {Integer(0xFFFFF0F5u), u"claLavenderblush"},
    {Integer(0xFF7CFC00u), u"claLawngreen"},
    {Integer(0xFFFFFACDu), u"claLemonchiffon"},
    {Integer(0xFFADD8E6u), u"claLightblue"},
    {Integer(0xFFF08080u), u"claLightcoral"},
    {Integer(0xFFE0FFFFu), u"claLightcyan"},
    {Integer(0xFFFAFAD2u), u"claLightgoldenrodyellow"},
    {Integer(0xFFD3D3D3u), u"claLightgray"},
    {Integer(0xFF90EE90u), u"claLightgreen"},
    {Integer(0xFFD3D3D3u), u"claLightgrey"},
    {Integer(0xFFFFB6C1u), u"claLightpink"},
    {Integer(0xFFFFA07Au), u"claLightsalmon"},
    {Integer(0xFF20B2AAu), u"claLightseagreen"},
    {Integer(0xFF87CEFAu), u"claLightskyblue"},
    {Integer(0xFF778899u), u"claLightslategray"},
    {Integer(0xFF778899u), u"claLightslategrey"},
    {Integer(0xFFB0C4DEu), u"claLightsteelblue"},
    {Integer(0xFFFFFFE0u), u"claLightyellow"},
    {Integer(0xFF00FF00u), u"claLime"},
    {Integer(0xFF32CD32u), u"claLimegreen"},
    {Integer(0xFFFAF0E6u), u"claLinen"},
    {Integer(0xFFFF00FFu), u"claMagenta"},
    {Integer(0xFF800000u), u"claMaroon"},
    {Integer(0xFF66CDAAu), u"claMediumaquamarine"},
    {Integer(0xFF0000CDu), u"claMediumblue"},
    {Integer(0xFFBA55D3u), u"claMediumorchid"},
    {Integer(0xFF9370DBu), u"claMediumpurple"},
    {Integer(0xFF3CB371u), u"claMediumseagreen"},
    {Integer(0xFF7B68EEu), u"claMediumslateblue"},
    {Integer(0xFF00FA9Au), u"claMediumspringgreen"},
    {Integer(0xFF48D1CCu), u"claMediumturquoise"},
    {Integer(0xFFC71585u), u"claMediumvioletred"},
    {Integer(0xFF191970u), u"claMidnightblue"},
    {Integer(0xFFF5FFFAu), u"claMintcream"},
    {Integer(0xFFFFE4E1u), u"claMistyrose"},
    {Integer(0xFFFFE4B5u), u"claMoccasin"},
    {Integer(0xFFFFDEADu), u"claNavajowhite"},
    {Integer(0xFF000080u), u"claNavy"},
    {Integer(0xFFFDF5E6u), u"claOldlace"},
    {Integer(0xFF808000u), u"claOlive"},
    {Integer(0xFF6B8E23u), u"claOlivedrab"},
    {Integer(0xFFFFA500u), u"claOrange"},
    {Integer(0xFFFF4500u), u"claOrangered"},
    {Integer(0xFFDA70D6u), u"claOrchid"},
    {Integer(0xFFEEE8AAu), u"claPalegoldenrod"},
    {Integer(0xFF98FB98u), u"claPalegreen"},
    {Integer(0xFFAFEEEEu), u"claPaleturquoise"},
    {Integer(0xFFDB7093u), u"claPalevioletred"},
    {Integer(0xFFFFEFD5u), u"claPapayawhip"},
    {Integer(0xFFFFDAB9u), u"claPeachpuff"},
    {Integer(0xFFCD853Fu), u"claPeru"},
    {Integer(0xFFFFC0CBu), u"claPink"},
    {Integer(0xFFDDA0DDu), u"claPlum"},
    {Integer(0xFFB0E0E6u), u"claPowderblue"},
    {Integer(0xFF800080u), u"claPurple"},
    {Integer(0xFFFF0000u), u"claRed"},
    {Integer(0xFFBC8F8Fu), u"claRosybrown"},
    {Integer(0xFF4169E1u), u"claRoyalblue"},
    {Integer(0xFF8B4513u), u"claSaddlebrown"},
    {Integer(0xFFFA8072u), u"claSalmon"},
    {Integer(0xFFF4A460u), u"claSandybrown"},
    {Integer(0xFF2E8B57u), u"claSeagreen"},
    {Integer(0xFFFFF5EEu), u"claSeashell"},
    {Integer(0xFFA0522Du), u"claSienna"},
    {Integer(0xFFC0C0C0u), u"claSilver"},
    {Integer(0xFF87CEEBu), u"claSkyblue"},
    {Integer(0xFF6A5ACDu), u"claSlateblue"},
    {Integer(0xFF708090u), u"claSlategray"},
    {Integer(0xFF708090u), u"claSlategrey"},
    {Integer(0xFFFFFAFAu), u"claSnow"},
    {Integer(0xFF00FF7Fu), u"claSpringgreen"},
    {Integer(0xFF4682B4u), u"claSteelblue"},
    {Integer(0xFFD2B48Cu), u"claTan"},
    {Integer(0xFF008080u), u"claTeal"},
    {Integer(0xFFD8BFD8u), u"claThistle"},
    {Integer(0xFFFF6347u), u"claTomato"},
    {Integer(0xFF40E0D0u), u"claTurquoise"},
    {Integer(0xFFEE82EEu), u"claViolet"},
    {Integer(0xFFF5DEB3u), u"claWheat"},
    {Integer(0xFFFFFFFFu), u"claWhite"},
    {Integer(0xFFF5F5F5u), u"claWhitesmoke"},
    {Integer(0xFFFFFF00u), u"claYellow"},
    {Integer(0xFF9ACD32u), u"claYellowgreen"},
    {Integer(0x00000000u), u"claNull"},
};

}  // namespace

const TIdentMapEntry* ColorNameTable(std::size_t& Count) {
    Count = std::size(kColors);
    return kColors;
}

const TIdentMapEntry* AlphaColorNameTable(std::size_t& Count) {
    Count = std::size(kAlphaColors);
    return kAlphaColors;
}

bool ColorToIdent(Integer Color, String& Ident) { return IntToIdent(Color, Ident, kColors, std::size(kColors)); }

bool IdentToColor(const String& Ident, Integer& Color) {
    return IdentToInt(Ident, Color, kColors, std::size(kColors));
}

String ColorToString(TColor Color) {
    String s;
    if (ColorToIdent(Color, s)) return s;
    return u"$" + IntToHex(static_cast<Cardinal>(Color), 8);
}

TColor StringToColor(const String& S) {
    Integer c = 0;
    if (IdentToColor(S, c)) return c;
    return StrToInt(S);
}

bool AlphaColorToIdent(Integer Color, String& Ident) {
    if (IntToIdent(Color, Ident, kAlphaColors, std::size(kAlphaColors))) return true;
    Ident = u"x" + IntToHex(static_cast<Cardinal>(Color), 8);
    return true;
}

bool IdentToAlphaColor(const String& Ident, Integer& Color) {
    if (!Ident.empty() && Ident[0] == u'x') {
        // "xAARRGGBB": a value without a name. Bad digits are not a colour.
        Int64 v = 0;
        if (!TryStrToInt64(u"$" + Ident.substr(1), v) || v < 0 || v > 0xFFFFFFFFll) return false;
        Color = static_cast<Integer>(static_cast<Cardinal>(v));
        return true;
    }
    if (IdentToInt(Ident, Color, kAlphaColors, std::size(kAlphaColors))) return true;
    // The legacy spelling "clRed" names the alpha colour "claRed".
    if (Ident.size() > 3) {
        String alpha = Ident.substr(0, 2) + u"a" + Ident.substr(2);
        return IdentToInt(alpha, Color, kAlphaColors, std::size(kAlphaColors));
    }
    return false;
}

String AlphaColorToString(TAlphaColor Value) {
    String ident;
    AlphaColorToIdent(static_cast<Integer>(Value), ident);
    if (ident[0] == u'x') return u"#" + ident.substr(1);
    return ident.substr(3);
}

TAlphaColor StringToAlphaColor(const String& Value) {
    String v = Value;
    if (v == String(1, u'\0'))
        v = u"$0";
    else if (!v.empty() && (v[0] == u'#' || v[0] == u'x'))
        v[0] = u'$';
    Integer c = 0;
    if (IdentToAlphaColor(u"cla" + v, c) || IdentToAlphaColor(v, c)) return static_cast<TAlphaColor>(c);
    return static_cast<TAlphaColor>(StrToInt64(v));
}

}  // namespace rtl
