// Markdown character classes and the delimiter-run rules of emphasis ("*" and "_"), the way
// CommonMark 0.30 defines them. The Markdown writer uses them to place emphasis markers so that
// a reader finds exactly the emphasis it meant; the Markdown reader classifies delimiter runs
// with the same functions, so what one writes the other reads back.
//
// Text is UTF-16; positions count code units from 1. A position outside the text (before 1 or
// after the end) counts as whitespace, as the start and the end of a text do for CommonMark.
#pragma once

#include "foundation/fmxRVTypes.h"

// The class of one character. The order matters: "whitespace or punctuation" is a test for a
// class below rvmdccOther.
enum TRVMarkdownCharClass : Byte { rvmdccWhitespace, rvmdccPunctuation, rvmdccOther };

// U+0021..U+002F, U+003A..U+0040, U+005B..U+0060, U+007B..U+007E.
bool RVIsASCIIPunctuation(Char Ch);
// ASCII punctuation, and from U+0080 on the general categories Pc, Pd, Ps, Pe, Pi, Pf and Po of
// the Unicode Character Database 13.0 (a compiled-in table: the answer never depends on the
// platform's Unicode version).
bool RVIsUnicodePunctuation(Cardinal CodePoint);
// TAB, LF, FF, CR and the space separators (Zs); not U+000B.
bool RVIsUnicodeWhitespace(Cardinal CodePoint);
// TAB, U+000B, FF and space (not LF or CR): the blanks of the writer.
bool RVIsMarkdownBlank(Char Ch);
TRVMarkdownCharClass RVGetMarkdownCharClass(Cardinal CodePoint);
// The class of the character that starts at Pos (a surrogate pair is one character).
TRVMarkdownCharClass RVGetMarkdownCharClassAt(const TRVUnicodeString& S, Integer Pos);
// The class of the character that ends at Pos (a surrogate pair is one character).
TRVMarkdownCharClass RVGetMarkdownCharClassBefore(const TRVUnicodeString& S, Integer Pos);
// CommonMark's flanking tests for the delimiter run S[First..Last].
bool RVIsLeftFlankingRun(const TRVUnicodeString& S, Integer First, Integer Last);
bool RVIsRightFlankingRun(const TRVUnicodeString& S, Integer First, Integer Last);
// Whether the run of "*" or "_" S[First..Last] can open (close) emphasis; false for any other
// character at First.
bool RVMarkdownCanOpenEmphasis(const TRVUnicodeString& S, Integer First, Integer Last);
bool RVMarkdownCanCloseEmphasis(const TRVUnicodeString& S, Integer First, Integer Last);
