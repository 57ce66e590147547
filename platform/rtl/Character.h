// Unicode character properties: the general category of a code point and the simple
// (one character to one character) case mappings. The tables are Qt Core's.
#pragma once

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace rtl {

// The Unicode general categories, in the run-time library's order.
enum TUnicodeCategory {
    ucControl,             // Cc
    ucFormat,              // Cf
    ucUnassigned,          // Cn
    ucPrivateUse,          // Co
    ucSurrogate,           // Cs
    ucLowercaseLetter,     // Ll
    ucModifierLetter,      // Lm
    ucOtherLetter,         // Lo
    ucTitlecaseLetter,     // Lt
    ucUppercaseLetter,     // Lu
    ucCombiningMark,       // Mc (spacing combining mark)
    ucEnclosingMark,       // Me
    ucNonSpacingMark,      // Mn
    ucDecimalNumber,       // Nd
    ucLetterNumber,        // Nl
    ucOtherNumber,         // No
    ucConnectPunctuation,  // Pc
    ucDashPunctuation,     // Pd
    ucClosePunctuation,    // Pe
    ucFinalPunctuation,    // Pf
    ucInitialPunctuation,  // Pi
    ucOtherPunctuation,    // Po
    ucOpenPunctuation,     // Ps
    ucCurrencySymbol,      // Sc
    ucModifierSymbol,      // Sk
    ucMathSymbol,          // Sm
    ucOtherSymbol,         // So
    ucLineSeparator,       // Zl
    ucParagraphSeparator,  // Zp
    ucSpaceSeparator,      // Zs
};

// The general category of a code point (0..0x10FFFF; anything above is unassigned).
// A surrogate unit taken alone is ucSurrogate.
TUnicodeCategory GetUnicodeCategory(char32_t CodePoint);

// Simple case mappings of one code point; a code point without a mapping is returned as it is.
char32_t ToUpper(char32_t CodePoint);
char32_t ToLower(char32_t CodePoint);
char32_t ToTitle(char32_t CodePoint);

// Text upper- or lower-cased one character for one (surrogate pairs as one character), so the
// result always has the length of S: "\u00DF" stays "\u00DF" instead of becoming "SS". Lone
// surrogates and mappings that would change the number of units keep the original character.
String UpperCaseSimple(const String& S);
String LowerCaseSimple(const String& S);

}  // namespace rtl
