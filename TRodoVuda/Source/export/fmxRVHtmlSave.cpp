/*
 * Turns colours, numbers, font names and text into fragments of CSS and HTML. The functions are
 * free-standing, keep no state between calls and can be called in any order; each builds a new
 * string from its arguments. The colour functions layer on one another, from plain hex through the
 * transparent case to the opacity form, which borrows the number formatter for its alpha.
 * RVGetMarkerFontCSS sits on top and joins the colour and font-family results into one declaration
 * list, while RVEncodeHTMLText works on its own for body text.
 */
#include "export/fmxRVHtmlSave.h"

#include <cmath>
#include <cstdio>

#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVSymbolFonts.h"
#include "rtl/SysUtils.h"

TRVAnsiString RVGetHTMLColor(TRVColor Color, bool Quoted) {
    if (Color == rvclNone) return TRVAnsiString();
    // Exactly "#", six digits and the terminating null. Red is taken from bits 16 to 23 and blue
    // from the lowest byte; the top byte, alpha, is dropped, so 0xFF336699 gives "#336699".
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned((Color >> 16) & 0xFF), unsigned((Color >> 8) & 0xFF),
        unsigned(Color & 0xFF));
    return Quoted ? "\"" + TRVAnsiString(buf) + "\"" : TRVAnsiString(buf);
}

TRVAnsiString RVGetCSSColor(TRVColor Color) {
    return Color == rvclNone ? TRVAnsiString("transparent") : RVGetHTMLColor(Color, false);
}

TRVAnsiString RVGetCSSNumber(long double Value) {
    // NaN, infinities and huge magnitudes become 0, which keeps the cast to UInt64 below within
    // range.
    if (!std::isfinite(Value) || std::fabs(Value) > 9e15L) Value = 0;
    bool neg = Value < 0;
    long double a = std::fabs(Value);
    long double ip = std::floor(a);
    long double h = std::nearbyint((a - ip) * 100 + 1e-19L);
    UInt64 whole = static_cast<UInt64>(ip);
    unsigned frac = static_cast<unsigned>(h);
    // Rounding can fill the fraction: 1.999 gives ip 1 and h 100, which must carry to "2".
    if (frac >= 100) { ++whole; frac = 0; }
    TRVAnsiString s;
    // The sign is decided after rounding, so -0.001 gives "0" and not "-0".
    if (neg && (whole != 0 || frac != 0)) s += '-';
    s += std::to_string(whole);
    if (frac != 0) {
        s += '.';
        // The tens digit is written even when it is zero: frac 5 gives ".05", while frac 50 gives
        // ".5".
        s += static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    return s;
}

TRVAnsiString RVGetCSSPointSize(long double Value) { return RVGetCSSNumber(Value) + "pt"; }

TRVAnsiString RVGetCSSRGBA(TRVColor Color, TRVOpacity Opacity) {
    // The cast makes the whole expression floating point; integer division would lose the
    // fraction. Opacity 50000 with alpha byte 128 gives 0.5 * 128 / 255, written as "0.25".
    long double alpha = (long double)Opacity / 100000 * ((Color >> 24) & 0xFF) / 255;
    return "rgba(" + std::to_string((Color >> 16) & 0xFF) + "," + std::to_string((Color >> 8) & 0xFF) + "," +
           std::to_string(Color & 0xFF) + "," + RVGetCSSNumber(alpha) + ")";
}

TRVAnsiString RVGetCSSColorWithOpacity(TRVColor Color, TRVOpacity Opacity) {
    if (Color == rvclNone) return "transparent";
    // Both opacities must be full, because the hex form has no place for the alpha byte. Opacity
    // 100000 with alpha byte 128 still needs rgba().
    if (Opacity == 100000 && ((Color >> 24) & 0xFF) == 0xFF) return RVGetCSSColor(Color);
    return RVGetCSSRGBA(Color, Opacity);
}

String RVEscapeCSSString(const String& S) {
    String r;
    r.reserve(S.size());
    for (char16_t c : S) {
        if (c < 0x20 || c == 0x7F || c == u'\'' || c == u'"' || c == u'\\' || c == u'*' || c == u'<' ||
            c == u'>' || c == u'&') {
            char buf[8];
            // The blank ends the escape. Without it an apostrophe followed by "B" would become
            // "\27B", which CSS reads as one longer code.
            std::snprintf(buf, sizeof buf, "\\%X ", unsigned(c));
            for (const char* p = buf; *p; ++p) r += static_cast<char16_t>(*p);
        } else {
            r += c;
        }
    }
    return r;
}

String RVGetCSSFontFamily(const String& FontName) {
    static const struct { const char16_t* Name; const char16_t* Value; } table[] = {
        {u"Arial", u"'Arial', 'Helvetica', sans-serif"},
        {u"Trebuchet MS", u"'Trebuchet MS', 'Helvetica', sans-serif"},
        {u"Times New Roman", u"'Times New Roman', 'Times', serif"},
        {u"Verdana", u"'Verdana', 'Geneva', sans-serif"},
        {u"Tahoma", u"'Tahoma', 'Geneva', sans-serif"},
        {u"MS Sans Serif", u"'MS Sans Serif', 'Geneva', sans-serif"},
        {u"Arial Black", u"'Arial Black', 'Gadget', sans-serif"},
        {u"MS Serif", u"'MS Serif', 'New York', serif"},
        {u"Book Antiqua", u"'Book Antiqua', 'Palatino', serif"},
        {u"Palatino Linotype", u"'Palatino Linotype', 'Palatino', serif"},
        {u"Georgia", u"'Georgia', serif"},
        {u"Lucida Console", u"'Lucida Console', 'Monaco', monospace"},
        {u"Courier New", u"'Courier New', 'Courier', monospace"},
        {u"Comic Sans MS", u"'Comic Sans MS', cursive"},
        {u"Impact", u"'Impact', 'Charcoal', fantasy"},
        {u"Arial Unicode MS", u"'Arial Unicode MS', 'Arial', 'Helvetica', sans-serif"},
    };
    // The name is matched without regard to case, and the result carries the table's spelling.
    // Unlisted names get no generic fallback family.
    for (const auto& e : table)
        if (rtl::SameText(FontName, e.Name)) return e.Value;
    return u"'" + RVEscapeCSSString(FontName) + u"'";
}

TRVAnsiString RVGetCSSDirection(TRVBiDiMode BiDiMode) {
    switch (BiDiMode) {
        case rvbdLeftToRight: return "ltr";
        case rvbdRightToLeft: return "rtl";
        default: return "inherit";
    }
}

String RVGetMarkerFontCSS(const TRVFont* Font, bool UseFontName) {
    String r;
    // Puts a blank before every declaration but the first, so the optional ones can be left out
    // without stray blanks.
    auto add = [&r](const String& Decl) {
        if (!r.empty()) r += u' ';
        r += Decl;
    };
    const fmx::TFontStyles st = Font->Style();
    if (st.Contains(fmx::fsBold)) add(u"font-weight: bold;");
    if (st.Contains(fmx::fsItalic)) add(u"font-style: italic;");
    add(u"font-size: " + rtl::IntToStr(RVRoundToInteger(Font->FontSize())) + u"pt;");
    if (UseFontName) {
        // Needed only as an argument of RVIsSymbolFont; the value is not used afterwards.
        Integer idx = -1;
        add(u"font-family: " +
            (RVIsSymbolFont(Font->Name(), idx) ? String(u"Symbola, 'Lucida Sans Unicode', 'Arial', 'Helvetica', sans-serif")
                                               : RVGetCSSFontFamily(Font->Name())) +
            u";");
    }
    // Both decorations go into a single declaration, since a second text-decoration would override
    // the first.
    String deco;
    if (st.Contains(fmx::fsUnderline)) deco = u"underline";
    if (st.Contains(fmx::fsStrikeOut)) deco += deco.empty() ? u"line-through" : u" line-through";
    if (!deco.empty()) add(u"text-decoration: " + deco + u";");
    const TRVAnsiString color = RVGetCSSColor(Font->Color());  // ASCII
    // Widening char by char is enough for ASCII. A font with rvclNone gets "color: transparent;".
    add(u"color: " + String(color.begin(), color.end()) + u";");
    return r;
}

TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& s, TRVHTMLEncoding Encoding) {
    TRVAnsiString r;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // Each input character is handled once and "continue" moves to the next, so the "&" of an
        // entity just written is not escaped again.
        switch (c) {
        case u'&': r += "&amp;"; continue;
        case u'<': r += "&lt;"; continue;
        case u'>': r += "&gt;"; continue;
        case u'"': r += "&quot;"; continue;
        default: break;
        }
        if (c < 0x80) {
            r += static_cast<char>(c);
            continue;
        }
        // A whole character (a surrogate pair together).
        size_t n = 1;
        // The length test comes before the reads of s[i + 1], so a high surrogate at the very end
        // is not paired with anything.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) n = 2;
        const TRVUnicodeString ch = s.substr(i, n);
        if (Encoding == rvhtmleUTF8) {
            r += rtl::ToUTF8(ch);
        } else {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600,
            // written as "&#128512;".
            const uint32_t cp = n == 2 ? 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) +
                                             (static_cast<uint32_t>(s[i + 1]) - 0xDC00u)
                                       : c;
            r += "&#" + std::to_string(cp) + ";";
        }
        // Skips the low surrogate of a pair; the loop's own increment covers the first unit.
        i += n - 1;
    }
    return r;
}
