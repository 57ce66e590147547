// Class-less helpers of the DOCX writer: XML escaping and the property elements the run and
// paragraph property writers of the style sheet are made of. All results are 8-bit UTF-8 text.
#pragma once

#include "foundation/fmxRVTypes.h"

// "&", ">", "<" escaped (in this order); with EscapeQuotes also '"' and "'".
TRVAnsiString RVEscapeXMLStr(const TRVAnsiString& S, bool EscapeQuotes);
// Control characters (U+0000..U+0008, U+000A..U+001F, U+FFFE, U+FFFF) become "?", then UTF-8,
// then the five XML special characters are escaped.
TRVAnsiString RVEncodeOOXMLStr(const String& Text);
// The same conversion for attribute values (font names, targets, file names).
TRVAnsiString RVEncodeOOXMLAttr(const String& Text);
// As RVEncodeOOXMLStr, but TAB, LF and CR stay and quotes are not escaped.
TRVAnsiString RVEncodeOOXMLMultiLineStr(const String& Text);
// <w:Name/>, or <w:Name w:val="0"/> when Value is false.
TRVAnsiString RVGetOOXMLOnOffTag(const TRVAnsiString& Name, bool Value);
// <w:Name w:val="Value"/>.
TRVAnsiString RVGetOOXMLValTag(const TRVAnsiString& Name, const TRVAnsiString& Value);
TRVAnsiString RVGetOOXMLIntValTag(const TRVAnsiString& Name, Integer N);
// RRGGBB in upper-case hexadecimal; with AutoForBlack, "auto" for opaque black or no colour.
TRVAnsiString RVGetOOXMLColor(TRVColor Color, bool AutoForBlack);
TRVAnsiString RVGetOOXMLColorValTag(const TRVAnsiString& Name, TRVColor Color);
// <w:rFonts .../> naming the font for the four script ranges.
TRVAnsiString RVGetOOXMLFontsTag(const String& FontName);
