// Names of the font charsets in component streams, and colour properties in the legacy colour
// form of component streams (blue-green-red, no alpha) with the alpha byte as its own property.
// The bitmap loaders that share this topic are in fmxRVBitmapUtils.
#pragma once

#include "foundation/fmxRVTypes.h"
#include "rtl/Persistence.h"

// Lookups in the table of the 18 charset names ("RUSSIAN_CHARSET" is 204); false when the value
// or the name (compared case-insensitively) is not in the table.
bool RVCharsetToIdent(Integer Charset, String& Ident);
bool RVIdentToCharset(const String& Ident, Integer& Charset);

// Writes the legacy value of Color (0 as 0x1FFFFFFF, otherwise red and blue swapped and alpha
// dropped): as its name from the legacy colour-name table when it has one ("clRed"), else as
// an integer.
void RVWriteColorAsTColor(TRVColor Color, rtl::TWriter* Writer);
// Reads an identifier (a name the table does not know counts as the legacy value 0) or an
// integer, and maps the legacy value to a colour: 0x1FFFFFFF gives 0, system colours
// 0xFF0000nn give fixed opaque colours, anything else becomes opaque with red and blue swapped.
TRVColor RVReadColorFromTColor(rtl::TReader* Reader);
// The colour of a legacy value (as RVReadColorFromTColor maps it); RVF property lines of items
// store colours this way too.
TRVColor RVLegacyColorToAlphaColor(uint32_t Value);
// The alpha byte of Color as an integer property.
void RVWriteColorAlpha(TRVColor Color, rtl::TWriter* Writer);
// Reads an integer and stores its low byte as the alpha byte of Color.
void RVReadColorAlpha(TRVColor& Color, rtl::TReader* Reader);

// Unit start-up and shutdown: registers the charset names for the type "TRVFontCharset" with the
// integer-constant registry, and unregisters them. Counted: only the first initialization and
// the matching last finalization act.
void fmxRVUtilsFMInitialization();
void fmxRVUtilsFMFinalization();
