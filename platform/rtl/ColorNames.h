// Run-time library layer: the names of colour constants used by component streams.
//
// Legacy colours (TColor) are 32-bit values 0x00BBGGRR, 0x1FFFFFFF for none and 0xFF0000nn for
// system colour nn; their names are "clRed", "clBtnFace", "clWheat"... Alpha colours
// (TAlphaColor) are 0xAARRGGBB; their names are "claRed"... and a value without a name is
// written as the identifier "xAARRGGBB" (as text "#AARRGGBB").
#pragma once

#include <cstddef>

#include "rtl/Persistence.h"

namespace rtl {

using TColor = Integer;
using TAlphaColor = Cardinal;

// The legacy colour-name table and the alpha colour-name table, in their fixed order (the
// first entry of a value is the one a writer uses; readers accept every name).
const TIdentMapEntry* ColorNameTable(std::size_t& Count);
const TIdentMapEntry* AlphaColorNameTable(std::size_t& Count);

// Legacy colours: name lookups in both directions (names compared case-insensitively).
bool ColorToIdent(Integer Color, String& Ident);
bool IdentToColor(const String& Ident, Integer& Color);
// The name, or "$" and eight hexadecimal digits.
String ColorToString(TColor Color);
// A name or an integer ("$" for hexadecimal); raises EConvertError for anything else.
TColor StringToColor(const String& S);

// Alpha colours. AlphaColorToIdent always succeeds: a value without a name gives "x" and eight
// hexadecimal digits. IdentToAlphaColor accepts "claXxx", the legacy spelling "clXxx" and
// "xAARRGGBB"; false for anything else.
bool AlphaColorToIdent(Integer Color, String& Ident);
bool IdentToAlphaColor(const String& Ident, Integer& Color);
// "Red" for a named colour, else "#AARRGGBB".
String AlphaColorToString(TAlphaColor Value);
// Accepts "Red", "claRed", "#AARRGGBB", "xAARRGGBB", "$AARRGGBB" and decimal numbers;
// raises EConvertError for anything else.
TAlphaColor StringToAlphaColor(const String& Value);

}  // namespace rtl
