// Text in the symbol fonts Symbol, Wingdings, Wingdings 2, Wingdings 3 and Webdings.
//
// Other programs store such text as 8-bit codes or as private-use characters U+F020..U+F0FF.
// These routines turn it into the Unicode characters that show the same pictures, turn it back
// into 8-bit codes, and give ASCII approximations of Symbol and Wingdings text for plain-text
// output.
#pragma once

#include "foundation/fmxRVTypes.h"

// True when FontName is one of the five symbol fonts (ASCII letters compared without regard to
// case); Index receives its index: 0 Symbol, 1 Wingdings, 2 Wingdings 2, 3 Wingdings 3,
// 4 Webdings (-1 when false).
bool RVIsSymbolFont(const String& FontName, Integer& Index);
// The code point shown by the 8-bit Code in the font Index; '?' for codes below 32 or above 255,
// for codes without a Unicode equivalent and for an unknown font.
Cardinal RVSymbolCharToUnicode(Integer Code, Integer Index);
// Each byte through RVSymbolCharToUnicode; code points above U+FFFF become surrogate pairs.
TRVUnicodeString RVSymbolAnsiToUnicode(const TRVAnsiString& S, Integer Index);
// Back to 8-bit codes: U+F000..U+F0FF give their low byte, other units from U+F000 up "?";
// with a UTF-8 system code page and KeepLatin1, units below 256 give their own byte; anything
// else is converted unit by unit into the system ANSI code page.
TRVAnsiString RVUnicodeToAnsiKeepSymbols(const TRVUnicodeString& S, bool KeepLatin1);
// Private-use symbol text of the font Index as the real Unicode characters.
TRVUnicodeString RVSymbolPUAToUnicode(const TRVUnicodeString& S, Integer Index);
// 8-bit text in the font FontName as Unicode: through the symbol table for a symbol font,
// through the system ANSI code page otherwise.
TRVUnicodeString RVFontAnsiToUnicode(const TRVAnsiString& S, const String& FontName);
// Private-use text of a symbol font as the real Unicode characters; other fonts: S unchanged.
TRVUnicodeString RVNormalizeSymbolFontText(const TRVUnicodeString& S, const String& FontName);
// Text of the font for plain-text output. Not a symbol font: S. AsASCII: Symbol and Wingdings
// text as ASCII approximations, the other symbol fonts unchanged. Otherwise the real Unicode
// characters.
TRVUnicodeString RVGetSymbolFontPlainText(const TRVUnicodeString& S, bool AsASCII, const String& FontName);
