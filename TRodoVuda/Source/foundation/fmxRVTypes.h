// Engine-wide basic types: strings, coordinates, colours and lengths, and ERodoVudaError.
// Every engine unit includes this header (directly or through the unit it builds on).
#pragma once

#include <cstdint>

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

using TRVUnicodeString = String;       // UTF-16 text
using TRVAnsiString = AnsiString;      // 8-bit text in a code page
using TRVRawByteString = RawByteString;  // bytes without a code page (UTF-8, raw file bytes)
using TRVUnicodeChar = Char;
using TRVAnsiChar = char;
using PRVUnicodeChar = const Char*;
using PRVAnsiChar = const char*;

using TRVCodePage = Cardinal;          // a Windows code page number; 0 = the system ANSI page
using TRVFontCharset = Byte;           // a font charset number 0..255

using TRVCoord = float;                // canvas coordinate or length
using TRVColor = uint32_t;             // ARGB; 0 means no colour, opaque black is 0xFF000000
using TRVOpacity = Integer;            // thousandths of a percent; 100000 is opaque
using TRVStyleLength = Integer;        // length in the style sheet's units
using TRVLength = long double;         // length in TRVUnits (inches, cm, mm, picas, pixels, points)
using TRVPixelLength = Integer;        // length in screen pixels
using TRVStyleTemplateId = Integer;    // -1 means none
using TRVTag = String;                 // the string attached to items, checkpoints and cells

inline constexpr TRVColor rvclNone = 0;
inline constexpr TRVColor rvclBlack = 0xFF000000u;
inline constexpr TRVColor rvclWhite = 0xFFFFFFFFu;

// Raised by the engine for misuse and for impossible operations, always with a fixed message.
class ERodoVudaError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
