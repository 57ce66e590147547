// The value syntaxes of HTML, CSS and VML as one set of stateless functions: CSS colours, CSS
// declaration lists (the text of a "style" attribute), CSS lengths and HTML character
// references. They never raise: malformed text gives false or an empty text. Used by the CSS
// computed styles, the HTML reader, the Markdown inline parser and the DOCX reader (VML).
#pragma once

#include <memory>

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVTypes.h"
#include "fmx/Types.h"

// HTML's white space: space, tab, LF, CR and form feed.
inline bool RVIsHTMLSpace(Char C) { return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\f'; }
// Whether S starts with LowerPrefix (lower-case ASCII) with ASCII letter case ignored.
bool RVStartsWithNoCase(const TRVUnicodeString& S, const char16_t* LowerPrefix);

// A colour text: a name of the colour-name table ("transparent" gives 00000000), "#" with 3, 4,
// 6 or 8 hexadecimal digits, or rgb()/rgba(). Letter case is ignored; nothing is trimmed. On
// true Color holds the ARGB value and Alpha the alpha result (255 for names and for texts
// without an alpha). On false Color and Alpha may have been written.
bool RVParseCSSColorAlpha(const TRVUnicodeString& S, fmx::TAlphaColor& Color, Byte& Alpha);
// RVParseCSSColorAlpha without the alpha result. On false Color is left unchanged.
bool RVParseCSSColor(const TRVUnicodeString& S, fmx::TAlphaColor& Color);
// The argument list of rgb()/rgba(), from its "(" on: comma or blank syntax, percentages,
// an optional alpha.
bool RVParseCSSRGB(const TRVUnicodeString& S, fmx::TAlphaColor& Color, Byte& Alpha);
// Looks up a lower-case colour name (exact, ordinal).
bool RVFindCSSColorName(const TRVUnicodeString& Name, fmx::TAlphaColor& Color);
// Splits "name: value; name: value" into lines "name=value" in text order. On false List is
// null. Note the contract: a list that ends with ";" or whose last value is quoted gives false
// (its pairs are lost); an empty text gives false.
bool RVParseCSSDeclarations(const TRVUnicodeString& S, std::unique_ptr<TRVStringList>& List);
// "px", "pt", "cm", "mm", "in", "pc" (exact case) to their unit.
bool RVGetCSSUnit(const TRVUnicodeString& S, TRVUnits& Units);
// A CSS length with one of the units of RVGetCSSUnit (any letter case) in EMU (914,400 per
// inch, rounded half to even); "0", "00", "-0" need no unit. "." and "," are both accepted as
// the decimal separator, whatever the locale. A length outside the 32-bit range gives false.
bool RVParseCSSLength(const TRVUnicodeString& S, Integer& Length);
// The characters of a character reference given as the text between "&" and ";": a numeric
// reference ("#65", "#x41") or a name (case-sensitive, exact). Empty when not recognised; "#0"
// gives U+FFFD.
TRVUnicodeString RVDecodeHTMLEntity(const TRVUnicodeString& S);

