#include "rtl/Character.h"

#include <QChar>

namespace rtl {

namespace {
constexpr char32_t MaxCodePoint = 0x10FFFF;
}

TUnicodeCategory GetUnicodeCategory(char32_t CodePoint) {
    if (CodePoint > MaxCodePoint) return ucUnassigned;
    switch (QChar::category(static_cast<char32_t>(CodePoint))) {
    case QChar::Mark_NonSpacing: return ucNonSpacingMark;
    case QChar::Mark_SpacingCombining: return ucCombiningMark;
    case QChar::Mark_Enclosing: return ucEnclosingMark;
    case QChar::Number_DecimalDigit: return ucDecimalNumber;
    case QChar::Number_Letter: return ucLetterNumber;
    case QChar::Number_Other: return ucOtherNumber;
    case QChar::Separator_Space: return ucSpaceSeparator;
    case QChar::Separator_Line: return ucLineSeparator;
    case QChar::Separator_Paragraph: return ucParagraphSeparator;
    case QChar::Other_Control: return ucControl;
    case QChar::Other_Format: return ucFormat;
    case QChar::Other_Surrogate: return ucSurrogate;
    case QChar::Other_PrivateUse: return ucPrivateUse;
    case QChar::Other_NotAssigned: return ucUnassigned;
    case QChar::Letter_Uppercase: return ucUppercaseLetter;
    case QChar::Letter_Lowercase: return ucLowercaseLetter;
    case QChar::Letter_Titlecase: return ucTitlecaseLetter;
    case QChar::Letter_Modifier: return ucModifierLetter;
    case QChar::Letter_Other: return ucOtherLetter;
    case QChar::Punctuation_Connector: return ucConnectPunctuation;
    case QChar::Punctuation_Dash: return ucDashPunctuation;
    case QChar::Punctuation_Open: return ucOpenPunctuation;
    case QChar::Punctuation_Close: return ucClosePunctuation;
    case QChar::Punctuation_InitialQuote: return ucInitialPunctuation;
    case QChar::Punctuation_FinalQuote: return ucFinalPunctuation;
    case QChar::Punctuation_Other: return ucOtherPunctuation;
    case QChar::Symbol_Math: return ucMathSymbol;
    case QChar::Symbol_Currency: return ucCurrencySymbol;
    case QChar::Symbol_Modifier: return ucModifierSymbol;
    case QChar::Symbol_Other: return ucOtherSymbol;
    }
    return ucUnassigned;
}

// Qt leaves a character unchanged when its full case mapping has more than one character,
// even where the character data gives a one-character (simple) mapping. These are the
// characters where that happens: the Greek letters with ypogegrammeni and capital I with dot.
namespace {
String MapSimpleCase(const String& S, char32_t (*Map)(char32_t)) {
    String r(S);
    for (size_t i = 0; i < r.size(); ++i) {
        const Char c = r[i];
        if (IsHighSurrogate(c) && i + 1 < r.size() && IsLowSurrogate(r[i + 1])) {
            const char32_t m = Map(SurrogatePairToCodePoint(c, r[i + 1]));
            if (m >= 0x10000 && m <= 0x10FFFF) {
                r[i] = static_cast<Char>(0xD800 + ((m - 0x10000) >> 10));
                r[i + 1] = static_cast<Char>(0xDC00 + ((m - 0x10000) & 0x3FF));
            }
            ++i;
        } else if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            const char32_t m = Map(c);
            if (m <= 0xFFFF && !(m >= 0xD800 && m <= 0xDFFF)) r[i] = static_cast<Char>(m);
        }
    }
    return r;
}
}  // namespace

String UpperCaseSimple(const String& S) { return MapSimpleCase(S, ToUpper); }
String LowerCaseSimple(const String& S) { return MapSimpleCase(S, ToLower); }

char32_t ToUpper(char32_t CodePoint) {
    if (CodePoint > MaxCodePoint) return CodePoint;
    if ((CodePoint >= 0x1F80 && CodePoint <= 0x1F87) || (CodePoint >= 0x1F90 && CodePoint <= 0x1F97) ||
        (CodePoint >= 0x1FA0 && CodePoint <= 0x1FA7))
        return CodePoint + 8;
    switch (CodePoint) {
    case 0x1FB3: return 0x1FBC;
    case 0x1FC3: return 0x1FCC;
    case 0x1FF3: return 0x1FFC;
    default: return QChar::toUpper(CodePoint);
    }
}

char32_t ToLower(char32_t CodePoint) {
    if (CodePoint > MaxCodePoint) return CodePoint;
    if (CodePoint == 0x0130) return 0x0069;
    return QChar::toLower(CodePoint);
}

char32_t ToTitle(char32_t CodePoint) {
    return CodePoint > MaxCodePoint ? CodePoint : QChar::toTitleCase(CodePoint);
}

}  // namespace rtl
