// HTML saving: the CSS value helpers that the writers and the style sheet's CSS fragments share.
// All results are 8-bit text unless the type says otherwise.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "style/fmxRVHtmlSaveProps.h"
#include "style/fmxRVStyle.h"

// "#rrggbb" (lower case), in double quotes when Quoted; empty for no colour.
TRVAnsiString RVGetHTMLColor(TRVColor Color, bool Quoted = false);
// "transparent" for no colour, else "#rrggbb".
TRVAnsiString RVGetCSSColor(TRVColor Color);
// "rgba(r,g,b,a)" with a = Opacity/100000 × (the colour's alpha)/255.
TRVAnsiString RVGetCSSRGBA(TRVColor Color, TRVOpacity Opacity);
// "transparent" for no colour; "#rrggbb" when fully opaque; else the rgba() form.
TRVAnsiString RVGetCSSColorWithOpacity(TRVColor Color, TRVOpacity Opacity);
// A number with up to two decimals, trailing zero dropped ("10.5", "-0.25", "11").
TRVAnsiString RVGetCSSNumber(long double Value);
// RVGetCSSNumber followed by "pt".
TRVAnsiString RVGetCSSPointSize(long double Value);
// The font-family value: a fallback list for common fonts, else the name quoted in apostrophes.
// The name is escaped so that it cannot end the string, the rule, a comment or an HTML attribute.
String RVGetCSSFontFamily(const String& FontName);
// "ltr", "rtl" or "inherit".
TRVAnsiString RVGetCSSDirection(TRVBiDiMode BiDiMode);
// Text for the inside of a quoted CSS string or a CSS comment: quotes, backslashes, "*", "<",
// ">", "&" and control characters become CSS hexadecimal escapes, so the text can end neither
// the string nor the comment nor a surrounding style element or attribute.
String RVEscapeCSSString(const String& S);
// The declarations of a list-marker font, joined by blanks: weight and style when set, the size
// in whole points, with UseFontName the family (a Unicode font for symbol fonts), the
// decoration when underlined or struck out, and always the colour.
String RVGetMarkerFontCSS(const TRVFont* Font, bool UseFontName);

// The text of s for an 8-bit output: UTF-8, or, when ANSI is true, s in the style sheet's
// DefCodePage (code page 0, the system page, without a sheet) or in CodePage.
TRVAnsiString RVEncodeOutputString(const String& s, bool ANSI, const TRVStyle* ARVStyle);
TRVAnsiString RVEncodeOutputString(const String& s, bool ANSI, TRVCodePage CodePage);

// Text as HTML text: the five specials ("&", "<", ">", '"') as entities; then UTF-8, or for
// 8-bit output character references for everything above 127 (a surrogate pair as one).
TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& Text, TRVHTMLEncoding Encoding);

// ---- text and attribute escaping

// 8-bit text for HTML: unchanged when Raw; otherwise "&", ">", "<" as entities, with
// SpecialSpaces each pair of blanks as "&nbsp; " and then, with FinalBlankAsNbsp, a final blank
// as "&nbsp;"; last, control characters become "?".
TRVAnsiString RVEscapeHTMLStr(const TRVAnsiString& S, bool Raw, bool FinalBlankAsNbsp, bool SpecialSpaces);
// Text for an attribute value: "&", ">", "<", a pair of blanks ("&nbsp; "), the double quote and
// the apostrophe as entities, then control characters (TAB kept) as "?".
String RVEscapeHTMLStrW(const String& S);
// The charset name of a font charset ("Windows-1252", "shift_jis", ...); empty when unknown.
TRVAnsiString RVGetHTMLCharsetName(TRVFontCharset Charset);
// RVGetHTMLColor as Unicode text.
String RVGetHTMLColorW(TRVColor Color, bool Quoted = false);
// The size of a font element (1..7) for a size in points.
Integer RVGetHTMLFontSize(float PointSize);

// One text run as HTML text. HTMLCode: the run is raw HTML (not escaped; ignored for symbol
// fonts). NextItemFromSpace: what follows on the line starts with a blank; IsFromNewLine: the
// run starts a line; IsLineEnd: it ends one. SpecialSpaces keeps runs of blanks visible
// ("&nbsp;" alternating with plain blanks); EncodeQuotes writes quotes as entities. UTF-8
// output, or 8-bit output with character references for everything beyond ASCII. Text in a
// symbol font is written as the characters it shows.
TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& Text, bool HTMLCode, bool NextItemFromSpace,
    bool IsFromNewLine, bool IsLineEnd, bool SpecialSpaces, bool EncodeQuotes, TRVHTMLEncoding Encoding,
    const String& FontName);
// The same appended to Out, with the symbol font given by its index (RVIsSymbolFont; -1 for
// none): writers that know it per text style need not compare font names for every run.
void RVAppendHTMLText(TRVAnsiString& Out, const TRVUnicodeString& Text, bool HTMLCode, bool NextItemFromSpace,
    bool IsFromNewLine, bool IsLineEnd, bool SpecialSpaces, bool EncodeQuotes, TRVHTMLEncoding Encoding,
    Integer SymbolIndex);

