// HTML saving: the CSS value helpers that the writers and the style sheet's CSS fragments share.
// All results are 8-bit text unless the type says otherwise.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "export/fmxRVHtmlSaveProps.h"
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

// Text as HTML text: the five specials ("&", "<", ">", '"') as entities; then UTF-8, or for
// 8-bit output character references for everything above 127 (a surrogate pair as one).
TRVAnsiString RVEncodeHTMLText(const TRVUnicodeString& Text, TRVHTMLEncoding Encoding);
