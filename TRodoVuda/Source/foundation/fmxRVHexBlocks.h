// The hexadecimal codecs of the native format (RVF) and of the style and picture strings, and the
// length-prefixed picture block: a 32-bit count, then the bytes it counts. The RVF field codecs
// (document/fmxRVFMisc.h) and the picture holder (fmxRVGrCache) write through them.
#pragma once

#include "foundation/fmxRVClasses.h"
#include "foundation/fmxRVGraphicsFM.h"
#include "foundation/fmxRVTypes.h"
#include "rtl/Classes.h"

// ---------------------------------------------------------------- hexadecimal
// Written upper case; read in either case.

TRVRawByteString RVEncodeStreamToHex(rtl::TCustomMemoryStream* Stream);
TRVRawByteString RVEncodeBytesToHex(const TRVRawByteString& s);
// Sets the stream's size to half the length and fills it. False for an odd length (the stream is
// untouched) and at the first character that is not a hexadecimal digit.
bool RVDecodeHexToStream(const TRVRawByteString& Hex, rtl::TMemoryStream* Stream);
bool RVDecodeHexToStream(const TRVRawByteString& Hex, TRVMemoryStream* Stream);
// The same into a byte string; False for an odd length (result empty) or a bad digit.
bool RVDecodeHexToString(const TRVRawByteString& Hex, TRVRawByteString& Result);
// Four digits per UTF-16 code unit, most significant digit first.
void RVEncodeUnicodeToHex(const TRVUnicodeString& s, TRVRawByteString& Result);
void RVEncodeUnicodeToHexW(const TRVUnicodeString& s, TRVUnicodeString& Result);
// Groups of four digits, most significant first; False when the length is not a multiple of 4
// or a digit is bad.
bool RVDecodeHexToUnicode(const TRVRawByteString& Hex, TRVUnicodeString& Result);

// ---------------------------------------------------------------- length-prefixed blocks

// A 32-bit placeholder, the graphic's SaveToStream form (nothing for null), then the number of
// bytes after the placeholder written into it; the stream is left at the end of the block.
void RVWriteGraphicBlock(rtl::TStream* Stream, TRVGraphicFM* Graphic);
// Writes the number of bytes after the 32-bit placeholder at PlaceholderPos into it and returns
// to the end of the block.
void RVPatchBlockCount(rtl::TStream* Stream, Int64 PlaceholderPos);
