// Character property tables of the Unicode Character Database, generated into
// fmxRVUnicodeData.cpp by scripts/gen_unicode_tables.py. Used by fmxRVLineBreak, which applies
// the engine's own folds of single characters on top.
#pragma once

#include <cstdint>

#include "rtl/Types.h"

// The line-breaking class (0..23) of a BMP unit: the Unicode line-breaking property folded to the
// engine's classes; surrogate halves give 22 (low) and 23 (high).
int RVUnicodeLineBreakClass(Char Ch);
// The Bidi_Class of a code point folded to 0 (neutral or weak), 1 (L) or 2 (R, AL); unassigned
// code points carry their block's default. Values above U+10FFFF give 0.
int RVUnicodeStrongBiDiClass(uint32_t CodePoint);
