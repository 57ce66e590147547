/*
 * Builds the pieces of XML that a DOCX save is made of, as strings the caller joins. Document text
 * goes through one path: forbidden characters are replaced while it is still UTF-16, it is
 * converted to UTF-8, and the markup characters are escaped. The tag builders only concatenate, so
 * names and values given to them must already be encoded; the fonts tag encodes its font name
 * itself. The marker font builder composes its result from those tag builders. No state is kept
 * between calls, and only the text element writer touches a stream.
 */
#include "style/fmxRVOOXMLFuncs.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "style/fmxRVStyle.h"

namespace {
// XML 1.0 forbids these characters even as character references, so they have to be replaced, not
// escaped. TAB passes in both modes; KeepLineChars decides only about LF and CR.
bool IsXMLControl(char16_t c, bool KeepLineChars) {
    // Tested first, because the next test lets everything from 0x20 up pass.
    if (c == 0xFFFE || c == 0xFFFF) return true;
    if (c >= 0x20 || c == 0x09) return false;
    if (KeepLineChars && (c == 0x0A || c == 0x0D)) return false;
    return true;
}

// Replaces unit for unit, so the length does not change.
String ReplaceXMLControls(const String& Text, bool KeepLineChars) {
    String r = Text;
    for (char16_t& c : r)
        if (IsXMLControl(c, KeepLineChars)) c = u'?';
    return r;
}
}  // namespace

// One pass over the input, so the "&" of an entity just written is not escaped again. Text that is
// already escaped would be: "&lt;" becomes "&amp;lt;". Working on bytes is enough for UTF-8, whose
// multi-byte sequences contain no ASCII bytes.
TRVAnsiString RVEscapeXMLStr(const TRVAnsiString& S, bool EscapeQuotes) {
    TRVAnsiString r;
    r.reserve(S.size());
    for (char c : S) {
        switch (c) {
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

// The replacement comes before the conversion because U+FFFE is one unit in UTF-16 but three bytes
// in UTF-8.
TRVAnsiString RVEncodeOOXMLStr(const String& Text) {
    return RVEscapeXMLStr(RVUnicodeToUTF8(ReplaceXMLControls(Text, false)), true);
}

TRVAnsiString RVEncodeOOXMLAttr(const String& Text) { return RVEncodeOOXMLStr(Text); }

// With its quotes left as they are, the result fits element content but not an attribute value.
TRVAnsiString RVEncodeOOXMLMultiLineStr(const String& Text) {
    return RVEscapeXMLStr(RVUnicodeToUTF8(ReplaceXMLControls(Text, true)), false);
}

// An on/off element without w:val means "on"; the explicit "0" switches off a property that would
// otherwise be inherited.
TRVAnsiString RVGetOOXMLOnOffTag(const TRVAnsiString& Name, bool Value) {
    return "<w:" + Name + (Value ? "" : " w:val=\"0\"") + "/>";
}

TRVAnsiString RVGetOOXMLValTag(const TRVAnsiString& Name, const TRVAnsiString& Value) {
    return "<w:" + Name + " w:val=\"" + Value + "\"/>";
}

TRVAnsiString RVGetOOXMLIntValTag(const TRVAnsiString& Name, Integer N) {
    return RVGetOOXMLValTag(Name, std::to_string(N));
}

// The top eight bits (alpha) are dropped: 0xFFFF8000 gives "FF8000".
TRVAnsiString RVGetOOXMLColor(TRVColor Color, bool AutoForBlack) {
    if (AutoForBlack && (Color == rvclBlack || Color == rvclNone)) return "auto";
    char buf[8];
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

String RVEscapeXMLStrW(const String& Text) {
    return ReplaceXMLControls(RVEscapeXMLChars(Text), false);
}

// An already encoded target must keep its "%": encoding it again would turn "%20" into "%2520".
TRVAnsiString RVEncodeOOXMLHyperlinkTarget(const String& Target, bool PercentEncoded) {
    const String s = RVEscapeXMLChars(ReplaceXMLControls(Target, false));
    return RVUnicodeToUTF8(PercentEncoded ? RVEncodeURLWhitespace(s) : RVEncodeURLChars(s));
}

// Duplicates are not filtered, and a repeated xmlns attribute makes the XML ill-formed, so the
// caller passes each prefix once.
TRVAnsiString RVGetOOXMLNamespaces(std::initializer_list<const char*> Prefixes) {
    TRVAnsiString r;
    for (const char* p : Prefixes) {
        const std::string_view n(p);
        const char* uri = nullptr;
        if (n.empty()) continue;
        switch (n[0]) {
            case 'c':
                if (n == "cp") uri = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
                break;
            case 'd':
                if (n == "dc") uri = "http://purl.org/dc/elements/1.1/";
                break;
            case 'm':
                if (n == "m") uri = "http://schemas.openxmlformats.org/officeDocument/2006/math";
                else if (n == "mc") uri = "http://schemas.openxmlformats.org/markup-compatibility/2006";
                break;
            case 'o': uri = "urn:schemas-microsoft-com:office:office"; break;
            case 'r': uri = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"; break;
            case 'v':
                if (n == "v") uri = "urn:schemas-microsoft-com:vml";
                else if (n == "ve") uri = "http://schemas.openxmlformats.org/markup-compatibility/2006";
                break;
            case 'w':
                if (n == "w") uri = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
                else if (n == "wp") uri = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
                else if (n == "w10") uri = "urn:schemas-microsoft-com:office:word";
                else if (n == "w14") uri = "http://schemas.microsoft.com/office/word/2010/wordml";
                else if (n == "wne") uri = "http://schemas.microsoft.com/office/word/2006/wordml";
                else if (n == "wp14") uri = "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
                else if (n == "wps") uri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
                break;
            default: break;
        }
        if (!uri) continue;
        // Tests the result, not the position, so a skipped prefix leaves no stray blank.
        if (!r.empty()) r += ' ';
        r += "xmlns:" + TRVAnsiString(n) + "=\"" + uri + "\"";
    }
    return r;
}

// Tag is repeated in the closing tag, so it must be a bare name without attributes.
void RVWriteOOXMLTextElement(rtl::TStream* Stream, const TRVAnsiString& Tag, const TRVAnsiString& Text) {
    const bool preserve = !Text.empty() && (Text.front() == ' ' || Text.back() == ' ');
    const TRVAnsiString s =
        "<" + Tag + (preserve ? " xml:space=\"preserve\"" : "") + ">" + Text + "</" + Tag + ">";
    Stream->WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

TRVAnsiString RVGetOOXMLMarkerFontProps(const TRVMarkerFont* Font, bool Full) {
    if (!Font) return {};
    const fmx::TFontStyles st = Font->Style();
    // Half points, halves rounded to even.
    const Integer sz = static_cast<Integer>(std::nearbyint(static_cast<double>(Font->FontSize()) * 2));
    TRVAnsiString r;
    // Full also writes the properties that are off, so nothing is left to inheritance.
    if (Full) {
        r += RVGetOOXMLFontsTag(Font->Name());
        r += RVGetOOXMLOnOffTag("b", st.Contains(fmx::fsBold));
        r += RVGetOOXMLOnOffTag("i", st.Contains(fmx::fsItalic));
        r += RVGetOOXMLOnOffTag("strike", st.Contains(fmx::fsStrikeOut));
        // The size is in half points: 11 pt gives 22, 10.25 pt gives 20.5 and so 20, 10.75 pt
        // gives 21.5 and so 22.
        r += RVGetOOXMLIntValTag("sz", sz);
        r += RVGetOOXMLColorValTag("color", Font->Color());
        r += RVGetOOXMLValTag("u", st.Contains(fmx::fsUnderline) ? "single" : "none");
        return r;
    }
    // From here a property left out means the default, so the text must inherit 10-point black
    // Arial for the result to be right.
    if (rtl::LowerCase(Font->Name()) != u"arial") r += RVGetOOXMLFontsTag(Font->Name());
    if (st.Contains(fmx::fsBold)) r += RVGetOOXMLOnOffTag("b", true);
    if (st.Contains(fmx::fsItalic)) r += RVGetOOXMLOnOffTag("i", true);
    if (st.Contains(fmx::fsStrikeOut)) r += RVGetOOXMLOnOffTag("strike", true);
    if (st.Contains(fmx::fsUnderline)) r += RVGetOOXMLValTag("u", "single");
    if (Font->FontSize() != 10) r += RVGetOOXMLIntValTag("sz", sz);
    if (Font->Color() != rvclBlack) r += RVGetOOXMLColorValTag("color", Font->Color());
    return r;
}

bool RVIsOOXMLHeadingLevel(Integer OutlineLevel) { return OutlineLevel >= 1 && OutlineLevel <= 9; }

// Does not check the range; RVIsOOXMLHeadingLevel tells whether the level has a heading style.
// Level 3 gives "Heading3".
TRVAnsiString RVGetOOXMLHeadingStyleId(Integer OutlineLevel) { return "Heading" + std::to_string(OutlineLevel); }
