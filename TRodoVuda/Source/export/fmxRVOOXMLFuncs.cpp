/*
 * Builds small WordprocessingML fragments as UTF-8 strings: escaped text, on/off and value tags,
 * colours and font tags. Text passes through three steps in a fixed order: forbidden characters
 * become question marks, UTF-16 becomes UTF-8, then markup characters are escaped. The tag
 * builders paste their name and value unescaped, so callers must pass strings already fit for an
 * attribute.
 */
#include "export/fmxRVOOXMLFuncs.h"

#include <cstdio>

#include "foundation/fmxRVStrFuncs.h"

namespace {
bool IsXMLControl(char16_t c, bool KeepLineChars) {
    if (c == 0xFFFE || c == 0xFFFF) return true;
    if (c >= 0x20 || c == 0x09) return false;
    if (KeepLineChars && (c == 0x0A || c == 0x0D)) return false;
    return true;
}

String ReplaceXMLControls(const String& Text, bool KeepLineChars) {
    String r = Text;
    for (char16_t& c : r)
        if (IsXMLControl(c, KeepLineChars)) c = u'?';
    return r;
}
}  // namespace

TRVAnsiString RVEscapeXMLStr(const TRVAnsiString& S, bool EscapeQuotes) {
    TRVAnsiString r;
    r.reserve(S.size());
    for (char c : S) {
        switch (c) {
            // Each source character is visited once, so the ampersand of an inserted entity is not
            // escaped again.
            case '&': r += "&amp;"; break;
            case '>': r += "&gt;"; break;
            case '<': r += "&lt;"; break;
            case '"': r += EscapeQuotes ? "&quot;" : "\""; break;
            case '\'': r += EscapeQuotes ? "&apos;" : "'"; break;
            default: r += c;
        }
    }
    return r;
}

TRVAnsiString RVEncodeOOXMLStr(const String& Text) {
    return RVEscapeXMLStr(RVUnicodeToUTF8(ReplaceXMLControls(Text, false)), true);
}

TRVAnsiString RVEncodeOOXMLAttr(const String& Text) { return RVEncodeOOXMLStr(Text); }

// Keeps CR and LF and leaves quotes literal, so the result suits element content but not attribute
// values.
TRVAnsiString RVEncodeOOXMLMultiLineStr(const String& Text) {
    return RVEscapeXMLStr(RVUnicodeToUTF8(ReplaceXMLControls(Text, true)), false);
}

// True is expressed by leaving the attribute out: "b" gives <w:b/>, and with false <w:b
// w:val="0"/>.
TRVAnsiString RVGetOOXMLOnOffTag(const TRVAnsiString& Name, bool Value) {
    return "<w:" + Name + (Value ? "" : " w:val=\"0\"") + "/>";
}

TRVAnsiString RVGetOOXMLValTag(const TRVAnsiString& Name, const TRVAnsiString& Value) {
    return "<w:" + Name + " w:val=\"" + Value + "\"/>";
}

TRVAnsiString RVGetOOXMLIntValTag(const TRVAnsiString& Name, Integer N) {
    return RVGetOOXMLValTag(Name, std::to_string(N));
}

TRVAnsiString RVGetOOXMLColor(TRVColor Color, bool AutoForBlack) {
    if (AutoForBlack && (Color == rvclBlack || Color == rvclNone)) return "auto";
    char buf[8];
    // The top byte is dropped: 0xFF1E90FF gives "1E90FF". The masks hold output to six digits,
    // which fit buf with the terminator.
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", unsigned((Color >> 16) & 0xFF), unsigned((Color >> 8) & 0xFF),
        unsigned(Color & 0xFF));
    return buf;
}

TRVAnsiString RVGetOOXMLColorValTag(const TRVAnsiString& Name, TRVColor Color) {
    return RVGetOOXMLValTag(Name, RVGetOOXMLColor(Color, true));
}

TRVAnsiString RVGetOOXMLFontsTag(const String& FontName) {
    TRVAnsiString n = RVEncodeOOXMLAttr(FontName);
    return "<w:rFonts w:ascii=\"" + n + "\" w:hAnsi=\"" + n + "\" w:cs =\"" + n + "\" w:eastAsia=\"" + n + "\"/>";
}
