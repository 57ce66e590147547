// Class-less helpers of the DOCX writer: XML escaping and the property elements the run and
// paragraph property writers of the style sheet are made of. All results are 8-bit UTF-8 text.
#pragma once

#include <initializer_list>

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

class TRVMarkerFont;
namespace rtl { class TStream; }

// The five XML special characters escaped, then U+0000..U+0008, U+000A..U+001F, U+FFFE and U+FFFF
// replaced by "?" (Unicode in, Unicode out).
String RVEscapeXMLStrW(const String& Text);
// A relationship target or link anchor: control characters as "?", the five XML characters
// escaped, then LF, CR and blank percent-encoded (with PercentEncoded: the target is already
// percent-encoded) or LF, CR, blank, '"', '%' and '+' (targets beginning with "data:" are left
// as they are); UTF-8.
TRVAnsiString RVEncodeOOXMLHyperlinkTarget(const String& Target, bool PercentEncoded);
// The namespace declarations of the prefixes, in their order, joined by blanks; unknown
// prefixes are skipped.
TRVAnsiString RVGetOOXMLNamespaces(std::initializer_list<const char*> Prefixes);
// <Tag>Text</Tag>, with xml:space="preserve" when Text begins or ends with a blank. Text is
// already escaped.
void RVWriteOOXMLTextElement(rtl::TStream* Stream, const TRVAnsiString& Tag, const TRVAnsiString& Text);
// The run properties of a list marker's font (without w:rPr): everything with Full, else only
// what differs from 10-point black Arial.
TRVAnsiString RVGetOOXMLMarkerFontProps(const TRVMarkerFont* Font, bool Full);
// Heading styles of a save without style templates: a paragraph style with an outline level of
// 1..9 names the style "HeadingN" (named "heading N" in styles.xml, with its outline level).
bool RVIsOOXMLHeadingLevel(Integer OutlineLevel);
TRVAnsiString RVGetOOXMLHeadingStyleId(Integer OutlineLevel);
