/*
 * Turns CSS declarations into the computed style of one HTML element and answers questions about
 * it. SetProperty resolves var(), stores custom properties, finds the property in a sorted table,
 * then handles a CSS-wide keyword or calls the setter named there. A second table gives the
 * style's fields their copy, default and dump operations; property entries refer to it by index,
 * and inheritance and dumping run over it. Styles form a chain in which a parent owns at most one
 * child and a child points back up. Font size, variables, decorations and visibility are looked up
 * along that chain, so a parent must outlive such lookups.
 */
#include "import_html/fmxRVHtmlTypes.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <cmath>
#include <unordered_set>

#include "foundation/fmxRVFileFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"
#include "import_html/fmxRVHtmlReader.h"
#include "style/fmxRVDefReadProps.h"

namespace {

using THTMLStyles = TRVHTMLStylesInfo;

// Splits Text at blanks; empty pieces are dropped.
std::vector<String> SplitBlanks(const String& Text) {
    std::vector<String> r;
    size_t i = 0;
    // Both inner loops test the bound before they read a character, so an empty or all-blank text
    // gives an empty list. Example: "  a  bc " gives "a" and "bc".
    while (i < Text.size()) {
        while (i < Text.size() && RVIsHTMLSpace(Text[i])) ++i;
        size_t start = i;
        while (i < Text.size() && !RVIsHTMLSpace(Text[i])) ++i;
        // With blanks at the end of the text, the second inner loop finds nothing and start equals
        // i; without this test an empty piece would be added.
        if (i > start) r.push_back(Text.substr(start, i - start));
    }
    return r;
}

// The quoted parts and parentheses of a CSS value read one character at a time.
struct TRVCSSNestingScan {
    // Number of '(' still open. It changes only outside quotes and does not go below 0, because a
    // ')' is counted only while something is open.
    Integer Depth = 0;
    // The character that opened the current quoted part, or 0 outside quotes. Only the same
    // character closes it, so an apostrophe between double quotes is ordinary text.
    Char Quote = 0;
    // Takes the next character: true when it stands outside quotes and parentheses and neither
    // opens nor closes one (a ')' without its '(' counts as outside).
    bool Outside(Char C) {
        if (Quote) {
            if (C == Quote) Quote = 0;
        } else if (C == u'"' || C == u'\'')
            Quote = C;
        else if (C == u'(')
            ++Depth;
        else if (C == u')' && Depth > 0)
            --Depth;
        else
            return Depth == 0;
        // Quotes, the text between them and the parentheses that change Depth all end here. A
        // caller that looks for ')' therefore sees one only when it has no partner in the text
        // scanned so far.
        return false;
    }
};

// Splits Text at Separator outside parentheses and quoted parts; pieces are trimmed.
std::vector<String> SplitTopLevel(const String& Text, Char Separator) {
    std::vector<String> r;
    size_t start = 0;
    TRVCSSNestingScan scan;
    // Example with a comma as Separator: "url(a,b), red" gives "url(a,b)" and "red", because the
    // first comma is met at depth 1 and the second at depth 0.
    for (size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        // Outside must see every character, since it updates the scan state. Testing the separator
        // first would be harmless only while a separator is neither a quote nor a parenthesis, so
        // keep the call on the left.
        if (scan.Outside(c) && c == Separator) {
            r.push_back(rtl::Trim(Text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The piece after the last separator is added without a condition. The result thus has at
    // least one element, even for an empty text, and FirstLayer can take element 0 without a
    // check. Neighbouring separators leave empty pieces, which callers must expect.
    r.push_back(rtl::Trim(Text.substr(start)));
    return r;
}

// The first comma-separated layer of a background value.
String FirstLayer(const String& Text) { return SplitTopLevel(Text, u',')[0]; }

// Splits a location value into the value and the base path that the CSS reader appended.
void SplitBasePath(const String& Text, String& Value, String& BasePath) {
    // Character 1 is the marker between the value and the base path. Without it the whole text is
    // the value, taken as it is, and an empty BasePath tells ParseImageLocation not to expand
    // anything.
    const size_t p = Text.find(Char(1));
    if (p == String::npos) {
        Value = Text;
        BasePath.clear();
    } else {
        Value = rtl::Trim(Text.substr(0, p));
        BasePath = Text.substr(p + 1);
    }
}

// Looks Text up in a table of keywords, ignoring letter case, and writes the matching member to
// Value. Without a match Value is left alone, so callers can pass a style field directly and then
// try another kind of value. The names in Table must be lower case, because only Text is lowered.
// Several names may share one member.
template <class E>
bool FindKeyword(const String& Text, std::initializer_list<std::pair<const char16_t*, E>> Table, E& Value) {
    const String l = rtl::LowerCase(Text);
    for (const auto& [name, member] : Table)
        if (l == name) {
            Value = member;
            return true;
        }
    return false;
}

// One row of the unit table. ParseLength compares everything that follows the number with Name, so
// the match is exact and the order of the rows does not matter.
struct TUnitName {
    const char16_t* Name;
    TRVHTMLUnit Unit;
};
// Names are lower case because ParseLength lowers its text first. All viewport units share one
// member, so "10vw" and "10vh" both become the value 10 with htmluViewport and cannot be told
// apart later.
const TUnitName UnitNames[] = {
    {u"px", htmluPX}, {u"pt", htmluPT}, {u"%", htmluPercent}, {u"em", htmluEM}, {u"ex", htmluEX},
    {u"ch", htmluCH}, {u"pc", htmluPC}, {u"in", htmluIN}, {u"cm", htmluCM}, {u"mm", htmluMM},
    {u"rem", htmluREM}, {u"q", htmluQ}, {u"vw", htmluViewport}, {u"vh", htmluViewport},
    {u"vmin", htmluViewport}, {u"vmax", htmluViewport}, {u"vb", htmluViewport}, {u"vi", htmluViewport},
    {u"svw", htmluViewport}, {u"svh", htmluViewport}, {u"lvw", htmluViewport}, {u"lvh", htmluViewport},
    {u"dvw", htmluViewport}, {u"dvh", htmluViewport}};

// A CSS length: the longest prefix of '-', '.' and digits is a decimal number (no '+', no
// exponent, at least -999.999), the rest a unit of the table. A number without a unit is
// accepted when PlainNumber allows it or when it is below 0.00001 (zero and negatives).
bool ParseLength(const String& Text, bool PlainNumber, double& Value, TRVHTMLUnit& Units) {
    // Lowering the text first makes units independent of case: "12PT" is read as 12 with the unit
    // "pt".
    const String l = rtl::LowerCase(Text);
    // End of the leading run of number characters. The unit starts right there, so no blank may
    // stand between them: "12 px" leaves " px", which equals no name in the table, and the text is
    // refused.
    size_t n = 0;
    while (n < l.size() && (l[n] == u'-' || l[n] == u'.' || (l[n] >= u'0' && l[n] <= u'9'))) ++n;
    // The number: an optional leading minus, digits with at most one point, at least one digit.
    size_t i = 0;
    bool negative = false;
    if (i < n && l[i] == u'-') {
        negative = true;
        ++i;
    }
    // scale is the weight of the decimal digit being read. For "12.5" the digits before the point
    // give v = 12, the point sets scale to 1, and the 5 lowers it to 0.1 and adds 0.5.
    double v = 0, scale = 0;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const Char c = l[i];
        if (c == u'.') {
            // A second point makes the text no number, as in "1.2.3".
            if (point) return false;
            point = true;
            scale = 1;
        } else if (c >= u'0' && c <= u'9') {
            digits = true;
            if (point) {
                scale /= 10;
                v += (c - u'0') * scale;
            } else
                v = v * 10 + (c - u'0');
        } else
            return false;  // a '-' inside the number
    }
    // Refuses an empty text, a bare unit, "-" and "." alike. ".5" and "5." pass, since one digit
    // on either side of the point is enough.
    if (!digits) return false;
    if (negative) v = -v;
    // The lower limit is applied to the bare number, before the unit is known, so "-1000px" and
    // "-1000%" are both refused.
    if (v < -999.999) return false;
    const String unit = l.substr(n);
    if (unit.empty()) {
        if (!PlainNumber && !(v < 0.00001)) return false;
        Value = v;
        Units = htmluNone;
        return true;
    }
    for (const TUnitName& u : UnitNames)
        if (unit == u.Name) {
            Value = v;
            Units = u.Unit;
            return true;
        }
    // Value and Units are written only on the paths that return true, so after any refusal the
    // caller's variables hold what they held before.
    return false;
}

// A length into Size, through the size type's own SetValue (a size with "auto" leaves it).
template <class TSize>
bool ParseSize(const String& Text, TSize& Size) {
    // The length is read into locals and handed over only when it is valid, so a bad text keeps
    // the previous size. PlainNumber is false here: "0" is accepted without a unit, "5" is not.
    double v;
    TRVHTMLUnit u;
    if (!ParseLength(Text, false, v, u)) return false;
    Size.SetValue(u, v);
    return true;
}

// "auto" (or "none" for the maximum sizes) or a length.
bool ParseSizeWithAuto(const String& Text, TRVHTMLSizeWithAuto& Size, const char16_t* AutoWord) {
    // AutoWord must be lower case, since only Text is lowered. The keyword sets the flag alone and
    // leaves the number and unit stored in Size; DumpValue, for one, looks at the flag before
    // them.
    if (rtl::LowerCase(Text) == AutoWord) {
        Size.Auto = true;
        return true;
    }
    return ParseSize(Text, Size);
}

// "currentcolor" or a colour text.
bool ParseColorProp(const String& Text, TRVHTMLColor& Color) {
    // The keyword is stored as a flag and not resolved here. GetActualNonMainColor replaces it
    // with the style's own text colour when asked, so a "color" declaration that comes later still
    // takes effect.
    if (rtl::LowerCase(Text) == u"currentcolor") {
        Color.UseCurrentColor = true;
        return true;
    }
    // The colour is read into a local first, so a text that the reader refuses leaves Color
    // unchanged. The shorthand setters rely on this when they try one token as several kinds of
    // value.
    fmx::TAlphaColor c = 0;
    Byte alpha = 0;
    if (!RVParseCSSColorAlpha(Text, c, alpha)) return false;
    Color.SetColor(c);
    return true;
}

// Accepts keywords only. "none" and "hidden" stay separate members here, while SideVisible treats
// both as no visible line.
bool ParseBorderStyle(const String& Text, TRVHTMLBorderStyle& Style) {
    return FindKeyword<TRVHTMLBorderStyle>(
        Text,
        {{u"none", htmlbsNone}, {u"hidden", htmlbsHidden}, {u"dotted", htmlbsDotted}, {u"dashed", htmlbsDashed},
         {u"solid", htmlbsSolid}, {u"double", htmlbsDouble}, {u"groove", htmlbsGroove}, {u"ridge", htmlbsRidge},
         {u"inset", htmlbsInset}, {u"outset", htmlbsOutset}},
        Style);
}

// The width words become fixed pixel values, so "thick" is stored like "5px" and the word itself
// is not kept. Any other text must be a length with a unit, or zero.
bool ParseBorderWidth(const String& Text, TRVHTMLSize& Width) {
    Integer px;
    if (FindKeyword<Integer>(Text, {{u"thin", 1}, {u"medium", 3}, {u"thick", 5}}, px)) {
        Width.SetValue(htmluPX, px);
        return true;
    }
    return ParseSize(Text, Width);
}

// Predefined sizes are stored as keywords and not as lengths: "larger" and "smaller" depend on the
// parent and the others on the default settings, and GetFontSize works both out on demand.
bool ParseFontSizeKeyword(const String& Text, TRVHTMLPredefinedFontSize& Size) {
    return FindKeyword<TRVHTMLPredefinedFontSize>(
        Text,
        {{u"larger", htmlpsLarger}, {u"smaller", htmlpsSmaller}, {u"xx-small", htmlpsXXSmall},
         {u"x-small", htmlpsXSmall}, {u"small", htmlpsSmall}, {u"medium", htmlpsMedium}, {u"large", htmlpsLarge},
         {u"x-large", htmlpsXLarge}, {u"xx-large", htmlpsXXLarge}, {u"xxx-large", htmlpsXXXLarge}},
        Size);
}

// Reads one line word. "none" is absent from the table on purpose of the callers: it empties the
// set of lines and names no member of it, so they test for it first.
bool ParseDecorationLine(const String& Text, TRVHTMLTextDecorationLine& Line) {
    return FindKeyword<TRVHTMLTextDecorationLine>(
        Text,
        {{u"blink", htmltdBlink}, {u"line-through", htmltdLineThrough}, {u"overline", htmltdOverline},
         {u"underline", htmltdUnderline}},
        Line);
}

bool ParseDecorationStyle(const String& Text, TRVHTMLTextDecorationStyle& Style) {
    return FindKeyword<TRVHTMLTextDecorationStyle>(
        Text,
        {{u"solid", htmltdSolid}, {u"double", htmltdDouble}, {u"dotted", htmltdDotted}, {u"dashed", htmltdDashed},
         {u"wavy", htmltdWavy}},
        Style);
}

// The "latin" and "alpha" spellings share a member. A quoted string is not handled here but in
// SetListStyleType, the one setter that also fills FListStyleText.
bool ParseListStyleType(const String& Text, TRVHTMLListStyleType& Type) {
    return FindKeyword<TRVHTMLListStyleType>(
        Text,
        {{u"none", htmllstNone}, {u"circle", htmllstCircle}, {u"disc", htmllstDisc}, {u"square", htmllstSquare},
         {u"decimal", htmllstDecimal}, {u"decimal-leading-zero", htmllstDecimalLeadingZero},
         {u"lower-latin", htmllstLowerLatin}, {u"lower-alpha", htmllstLowerLatin},
         {u"upper-latin", htmllstUpperLatin}, {u"upper-alpha", htmllstUpperLatin},
         {u"lower-roman", htmllstLowerRoman}, {u"upper-roman", htmllstUpperRoman},
         {u"lower-greek", htmllstLowerGreek}},
        Type);
}

bool ParseListStylePosition(const String& Text, TRVHTMLListStylePosition& Position) {
    return FindKeyword<TRVHTMLListStylePosition>(Text, {{u"inside", htmllspInside}, {u"outside", htmllspOutside}},
                                                 Position);
}

bool ParseAttachment(const String& Text, TRVHTMLBackgroundAttachment& Value) {
    return FindKeyword<TRVHTMLBackgroundAttachment>(
        Text, {{u"scroll", htmlbaScroll}, {u"fixed", htmlbaFixed}, {u"local", htmlbaLocal}}, Value);
}

bool ParseClipBox(const String& Text, TRVHTMLBackgroundClip& Value) {
    return FindKeyword<TRVHTMLBackgroundClip>(
        Text,
        {{u"border-box", htmlbcBorderBox}, {u"padding-box", htmlbcPaddingBox}, {u"content-box", htmlbcContentBox},
         {u"text", htmlbcText}},
        Value);
}

// The boxes of background-clip but "text".
bool ParseOriginBox(const String& Text, TRVHTMLBackgroundClip& Value) {
    // The box is read into a local so that Value does not receive htmlbcText before that member is
    // refused.
    TRVHTMLBackgroundClip box;
    if (!ParseClipBox(Text, box) || box == htmlbcText) return false;
    Value = box;
    return true;
}

// One repeat value ("repeat-x" ...) or a pair of the two-value keywords.
bool ParseRepeat(const String& Text, TRVHTMLRepeat& X, TRVHTMLRepeat& Y) {
    // One word sets both axes, two words set the horizontal and then the vertical one. Example:
    // "repeat space" gives X = htmlrRepeat and Y = htmlrSpace. "repeat-x" and "repeat-y" describe
    // both axes already, so they are valid only alone.
    const std::vector<String> parts = SplitBlanks(rtl::LowerCase(Text));
    if (parts.size() == 1) {
        const String& p = parts[0];
        if (p == u"repeat") X = Y = htmlrRepeat;
        else if (p == u"no-repeat") X = Y = htmlrNoRepeat;
        else if (p == u"repeat-x") X = htmlrRepeat, Y = htmlrNoRepeat;
        else if (p == u"repeat-y") X = htmlrNoRepeat, Y = htmlrRepeat;
        else if (p == u"round") X = Y = htmlrRound;
        else if (p == u"space") X = Y = htmlrSpace;
        else return false;
        return true;
    }
    if (parts.size() != 2) return false;
    // Both words are read into this array before X and Y are written, so "repeat foo" changes
    // neither of them.
    TRVHTMLRepeat r[2];
    for (int i = 0; i < 2; ++i)
        if (!FindKeyword<TRVHTMLRepeat>(parts[size_t(i)],
                                        {{u"repeat", htmlrRepeat}, {u"no-repeat", htmlrNoRepeat},
                                         {u"space", htmlrSpace}, {u"round", htmlrRound}},
                                        r[i]))
            return false;
    X = r[0];
    Y = r[1];
    return true;
}

// Tells whether a word may be half of a repeat pair. "repeat-x" and "repeat-y" are left out, so
// SetBackground does not join them with a neighbouring word.
bool IsRepeatWord(const String& Text) {
    TRVHTMLRepeat r;
    return FindKeyword<TRVHTMLRepeat>(
        Text, {{u"repeat", htmlrRepeat}, {u"no-repeat", htmlrNoRepeat}, {u"space", htmlrSpace}, {u"round", htmlrRound}},
        r);
}

// Tells whether a word of the background shorthand can belong to a position: a side, "center" or a
// length. "0" counts as a length, "5" does not, because plain numbers are not allowed in the call
// below.
bool IsPositionToken(const String& Text) {
    const String l = rtl::LowerCase(Text);
    if (l == u"left" || l == u"right" || l == u"top" || l == u"bottom" || l == u"center") return true;
    double v;
    TRVHTMLUnit u;
    return ParseLength(l, false, v, u);
}

// An image location (step "url(...)"): true with the location, or false when the text holds no
// usable url() item. "none" gives an empty location.
bool ParseImageLocation(const String& Text, const String& BasePath, String& Location) {
    // "none" counts as success with an empty location, so a declaration with it clears an image
    // set earlier. A text without a usable url() returns false and the callers keep the old image.
    if (rtl::LowerCase(rtl::Trim(Text)) == u"none") {
        Location.clear();
        return true;
    }
    // The first usable url() wins. Items of other kinds are passed over, and commas inside
    // url(...) do not split it because SplitTopLevel respects parentheses.
    for (const String& item : SplitTopLevel(Text, u',')) {
        // The size test asks for at least one character between the parentheses: "url()" has 5
        // characters and is passed over.
        if (item.size() > 5 && rtl::LowerCase(item.substr(0, 4)) == u"url(" && item.back() == u')') {
            // "url(" takes 4 characters and ")" one more, which leaves size - 5 between them.
            // "url(a.png)" has 10 characters, so 5 remain: "a.png".
            String loc = rtl::Trim(item.substr(4, item.size() - 5));
            // Quotes are removed only as a matching pair. The test for two characters keeps a lone
            // quote from being counted as both ends.
            if (loc.size() >= 2 && (loc[0] == u'"' || loc[0] == u'\'') && loc.back() == loc[0])
                loc = loc.substr(1, loc.size() - 2);
            if (!BasePath.empty() && !loc.empty()) {
                const String expanded = RVExpandRelativePath(loc, BasePath);
                // A trailing character 1 marks a location that was expanded against the base path.
                // A location that the expansion left as it was gets no mark, so readers of the
                // stored value can tell the two cases apart.
                if (expanded != loc) loc = expanded + Char(1);
            }
            Location = loc;
            return true;
        }
    }
    return false;
}

String FormatNumber(double V) {
    // Zero is answered first because std::to_chars would write negative zero as "-0", and the dump
    // would then show a difference between two equal values.
    if (V == 0) return u"0";
    char buf[64];
    // This form of std::to_chars writes the shortest text that reads back as the same number and
    // does not depend on the locale. It adds no terminating zero, hence the string built from the
    // range up to res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, V);
    return RVAnsiToUnicodeByBytes(std::string(buf, res.ptr));
}

// The list is indexed by the number of the unit, so its order must follow the members of
// TRVHTMLUnit; a member added there needs a suffix at the same place here.
const char16_t* UnitSuffix(TRVHTMLUnit U) {
    static const char16_t* const Names[] = {u"",   u"em", u"ex",  u"ch", u"pt", u"pc", u"px",  u"in",
                                            u"cm", u"mm", u"rem", u"%",  u"q",  u"lh", u"rlh", u"vw"};
    return Names[U];
}

// The number and the suffix are joined without a blank, the same shape that ParseLength reads: 12
// in points gives "12pt".
String DumpSize(const TRVHTMLSize& Size) { return FormatNumber(Size.Value) + UnitSuffix(Size.Units); }

// Writes eight hexadecimal digits, highest first, by shifting 28, 24 and so on down to 0. Leading
// zeros are kept, so 0xFF000000 gives "#FF000000" and 0 gives "#00000000".
String DumpColor(fmx::TAlphaColor C) {
    static const char Hex[] = "0123456789ABCDEF";
    String r = u"#";
    for (int shift = 28; shift >= 0; shift -= 4) r += Char(Hex[(C >> shift) & 15]);
    return r;
}

// Finds a member's name by its position in the comma-separated list from RVHTMLEnumNames: it skips
// as many commas as the member's number, then takes the text up to the next comma without the
// blanks and line breaks around it. This holds for enumerations that count from 0 without gaps, in
// the order of the list. A number beyond the list stops at its end and gives an empty text.
template <class E>
String EnumName(E Value) {
    const char* names = RVHTMLEnumNames(Value);
    Integer index = 0;
    const char* p = names;
    while (*p && index < Integer(Value))
        if (*p++ == ',') ++index;
    while (*p == ' ' || *p == '\n') ++p;
    std::string name;
    while (*p && *p != ',') name += *p++;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\n')) name.pop_back();
    return RVAnsiToUnicodeByBytes(name);
}

// The DumpValue overloads let the table macros write one call for a field of any type and leave
// the choice to the compiler. A new field type needs an overload here unless it is an enumeration.
String DumpValue(const TRVHTMLSize& V) { return DumpSize(V); }
String DumpValue(const TRVHTMLSizeWithAuto& V) { return V.Auto ? String(u"auto") : DumpSize(V); }
// Names is indexed by the predefined size and must keep the order of that enumeration. The first
// entry only fills the place of htmlpsNone, for which the length is printed instead.
String DumpValue(const TRVHTMLFontSize& V) {
    static const char16_t* const Names[] = {u"",      u"larger",  u"smaller",  u"xx-small", u"x-small",  u"small",
                                            u"medium", u"large", u"x-large", u"xx-large", u"xxx-large"};
    return V.PredefinedSize == htmlpsNone ? DumpSize(V) : String(Names[V.PredefinedSize]);
}
String DumpValue(const TRVHTMLBackgroundSize& V) {
    static const char16_t* const Names[] = {u"", u"auto", u"contain", u"cover"};
    return V.PredefinedSize == htmlbksNone ? DumpSize(V) : String(Names[V.PredefinedSize]);
}
String DumpValue(const TRVHTMLColor& V) { return V.UseCurrentColor ? String(u"currentcolor") : DumpColor(V.Color); }
// The quotes keep an empty string visible in the dump and show where a value with blanks ends.
String DumpValue(const String& V) { return u"'" + V + u"'"; }
String DumpValue(bool V) { return V ? u"true" : u"false"; }
String DumpValue(Integer V) { return RVIntToStrW(V); }
String DumpValue(fmx::TAlphaColor V) { return DumpColor(V); }
// Goes through the members by number and asks for each, so the output has a fixed order whatever
// order they were included in. htmltdBlink and htmltdUnderline must stay the first and last
// members, or lines outside that range would be missing from the dump.
String DumpValue(const TRVHTMLTextDecorationLines& V) {
    String r;
    for (Integer i = htmltdBlink; i <= htmltdUnderline; ++i)
        if (V.Contains(TRVHTMLTextDecorationLine(i))) {
            if (!r.empty()) r += u",";
            r += EnumName(TRVHTMLTextDecorationLine(i));
        }
    return u"[" + r + u"]";
}
String DumpValue(const TRVStringList& V) {
    String r;
    for (Integer i = 0; i < V.Count(); ++i) r += (i ? u"," : u"") + V.Strings(i);
    return u"[" + r + u"]";
}
// The condition limits this template to enumerations, so classes, strings, colours and numbers go
// on using their own overloads.
template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
String DumpValue(E V) {
    return EnumName(V);
}

// Gives a field the default of its type: SetInitial for value classes, an empty string or set,
// zero for numbers and the member numbered 0 for enumerations. Where that is not the CSS initial
// value, the property table must name a routine instead. The font weight shows this: its type
// default would be 0, so "font-weight" has InitFontWeight, which sets 400.
template <class T>
void SetTypeDefault(T& V) {
    // The choice must be made at compile time: the branch not taken is discarded, so SetInitial
    // need not exist for numbers, enumerations and strings.
    if constexpr (std::is_class_v<T> && !std::is_same_v<T, String> && !std::is_same_v<T, TRVHTMLTextDecorationLines>)
        V.SetInitial();
    else
        V = T{};
}

}  // namespace

// ---------------------------------------------------------------- published properties

// One published property: its name, whether children inherit it, and the copy, type-default
// and dump operations over a style's field.
struct TRVHTMLPublishedProp {
    // The name used in dumps and returned by RVHTMLPublishedPropertyName. It is not the CSS name;
    // those stand in the property table, where one name may cover several fields.
    const char16_t* Name;
    // Decides which fields a new child takes from its parent in CopyFrom, and whether "unset"
    // copies the parent's value or restores the default.
    bool Inherited;
    void (*Copy)(THTMLStyles& Dest, const THTMLStyles& Source);
    // Restores the type default. SetInitialProperty uses it for properties without a routine of
    // their own, and SetUnsetProperty uses it for fields that are not inherited.
    void (*Default)(THTMLStyles& Dest);
    String (*Dump)(const THTMLStyles& Style);
};

// Indexes of the published properties, in declaration order.
enum : Integer {
    // These numbers index the list returned by Props, so both must have the same entries in the
    // same order. An entry added in one place only would make every index after it reach the wrong
    // field, without any error from the compiler. pPropCount stands last and so equals the number
    // of entries before it.
    pFontFamilies, pFontSize, pFontStretch, pFontStyle, pFontVariant, pFontWeight, pTextAlign, pTextAlignLast,
    pTextJustify, pTextDecorationLines, pTextDecorationStyle, pTextDecorationThickness, pTextDecorationColor,
    pTextIndent, pTextTransform, pLetterSpacing, pLineHeight, pListStyleImageUrl, pListStylePosition,
    pListStyleType, pListStyleText, pMarginLeft, pMarginTop, pMarginRight, pMarginBottom, pPaddingLeft,
    pPaddingTop, pPaddingRight, pPaddingBottom, pPosition, pLeft, pRight, pTop, pBottom, pWidth, pHeight,
    pMinWidth, pMinHeight, pMaxWidth, pMaxHeight, pBackgroundAttachment, pBackgroundClip, pBackgroundColor,
    pBackgroundImageUrl, pBackgroundOrigin, pBackgroundHPosition, pBackgroundVPosition, pBackgroundHAlignment,
    pBackgroundVAlignment, pBackgroundHSize, pBackgroundVSize, pBackgroundRepeatX, pBackgroundRepeatY,
    pBorderBottomColor, pBorderLeftColor, pBorderTopColor, pBorderRightColor, pBorderBottomStyle,
    pBorderLeftStyle, pBorderTopStyle, pBorderRightStyle, pBorderBottomWidth, pBorderLeftWidth, pBorderTopWidth,
    pBorderRightWidth, pBorderCollapse, pBorderHSpacing, pBorderVSpacing, pBreakInside, pBreakBefore,
    pBreakAfter, pTableLayout, pImageRendering, pMathStyle, pClear, pColor, pIsDefaultColor, pFloat,
    pVerticalAlign, pVerticalAlignValue, pDirection, pVisibility, pDisplay, pWhiteSpace, pPropCount
};

// Groups the two table builders. Props keeps its table after the first call, while MakeDescs
// builds a new list each time and leaves the keeping to RVStylePropDescs.
struct TRVHTMLStylesAccess {
    static const std::vector<TRVHTMLPublishedProp>& Props();
    static std::vector<TRVStylePropDesc> MakeDescs();
};

// A plain field F##Name, and a value object reached by an expression over the style.
#define RV_PLAIN(Name, Inh)                                                                  \
    TRVHTMLPublishedProp{u"" #Name, Inh, [](THTMLStyles& d, const THTMLStyles& s) { d.F##Name = s.F##Name; },   \
                         [](THTMLStyles& d) { SetTypeDefault(d.F##Name); },                            \
                         [](const THTMLStyles& s) { return DumpValue(s.F##Name); }}
// Works through Assign and SetInitial of the value object. Expr is given apart from the name
// because most of these objects are elements of the shared arrays of sizes and colours; it must
// make sense after "d." and "s.". The lambdas capture nothing, which is what lets them become
// plain function pointers.
#define RV_OBJECT(Name, Inh, Expr)                                                           \
    TRVHTMLPublishedProp{u"" #Name, Inh, [](THTMLStyles& d, const THTMLStyles& s) { d.Expr.Assign(s.Expr); },    \
                         [](THTMLStyles& d) { d.Expr.SetInitial(); }, [](const THTMLStyles& s) { return DumpValue(s.Expr); }}

namespace {
// The names of a list of font families (they have no objects): copied only when they differ, as
// they mostly do not between a style and its parent.
void CopyNames(TRVStringList& Dest, const TRVStringList& Source) {
    // Compares up to the first difference; the order of the names counts, as the same families in
    // another order are a different list.
    bool same = Dest.Count() == Source.Count();
    for (Integer i = 0; same && i < Source.Count(); ++i) same = Dest.Strings(i) == Source.Strings(i);
    if (same) return;
    // Clearing is harmless even when a style is copied onto itself: a list equals itself, so that
    // case has returned above.
    Dest.Clear();
    for (Integer i = 0; i < Source.Count(); ++i) Dest.Add(Source.Strings(i));
}
}  // namespace

// The table is made on the first call, so it is ready also for a style that is constructed during
// static initialisation.
const std::vector<TRVHTMLPublishedProp>& TRVHTMLStylesAccess::Props() {
    // The entries must follow the enumeration above. The slot numbers of FSizes, FSizesA and
    // FColors are repeated in the setters, the initial-value routines and the border queries, so a
    // slot can be changed only in all of these together. Example: the left margin is FSizesA[11]
    // here, in SetMarginLeft, in InitMarginLeft and in the loop of InitMargin.
    static const std::vector<TRVHTMLPublishedProp> props = {
        TRVHTMLPublishedProp{u"FontFamilies", true, [](THTMLStyles& d, const THTMLStyles& s) { CopyNames(*d.FFontFamilies, *s.FFontFamilies); },
                             [](THTMLStyles& d) { d.FFontFamilies->Clear(); },
                             [](const THTMLStyles& s) { return DumpValue(*s.FFontFamilies); }},
        RV_OBJECT(FontSize, true, FFontSize),
        RV_PLAIN(FontStretch, true),
        RV_PLAIN(FontStyle, true),
        RV_PLAIN(FontVariant, true),
        RV_PLAIN(FontWeight, true),
        RV_PLAIN(TextAlign, true),
        RV_PLAIN(TextAlignLast, true),
        RV_PLAIN(TextJustify, true),
        RV_PLAIN(TextDecorationLines, false),
        RV_PLAIN(TextDecorationStyle, false),
        RV_OBJECT(TextDecorationThickness, false, FSizesA[0]),
        RV_OBJECT(TextDecorationColor, true, FColors[rvhtmlceTextDecoration]),
        RV_OBJECT(TextIndent, true, FSizes[0]),
        RV_PLAIN(TextTransform, true),
        RV_OBJECT(LetterSpacing, true, FSizes[15]),
        RV_OBJECT(LineHeight, true, FSizes[1]),
        RV_PLAIN(ListStyleImageUrl, true),
        RV_PLAIN(ListStylePosition, true),
        RV_PLAIN(ListStyleType, true),
        RV_PLAIN(ListStyleText, true),
        RV_OBJECT(MarginLeft, false, FSizesA[11]),
        RV_OBJECT(MarginTop, false, FSizesA[12]),
        RV_OBJECT(MarginRight, false, FSizesA[13]),
        RV_OBJECT(MarginBottom, false, FSizesA[14]),
        RV_OBJECT(PaddingLeft, false, FSizes[2]),
        RV_OBJECT(PaddingTop, false, FSizes[3]),
        RV_OBJECT(PaddingRight, false, FSizes[4]),
        RV_OBJECT(PaddingBottom, false, FSizes[5]),
        RV_PLAIN(Position, false),
        RV_OBJECT(Left, false, FSizesA[1]),
        RV_OBJECT(Right, false, FSizesA[3]),
        RV_OBJECT(Top, false, FSizesA[2]),
        RV_OBJECT(Bottom, false, FSizesA[4]),
        RV_OBJECT(Width, false, FSizesA[5]),
        RV_OBJECT(Height, false, FSizesA[6]),
        RV_OBJECT(MinWidth, false, FSizesA[7]),
        RV_OBJECT(MinHeight, false, FSizesA[8]),
        RV_OBJECT(MaxWidth, false, FSizesA[9]),
        RV_OBJECT(MaxHeight, false, FSizesA[10]),
        RV_PLAIN(BackgroundAttachment, false),
        RV_PLAIN(BackgroundClip, false),
        RV_OBJECT(BackgroundColor, false, FColors[rvhtmlceBackground]),
        RV_PLAIN(BackgroundImageUrl, false),
        RV_PLAIN(BackgroundOrigin, false),
        RV_OBJECT(BackgroundHPosition, false, FSizes[6]),
        RV_OBJECT(BackgroundVPosition, false, FSizes[7]),
        RV_PLAIN(BackgroundHAlignment, false),
        RV_PLAIN(BackgroundVAlignment, false),
        RV_OBJECT(BackgroundHSize, false, FBackgroundHSize),
        RV_OBJECT(BackgroundVSize, false, FBackgroundVSize),
        RV_PLAIN(BackgroundRepeatX, false),
        RV_PLAIN(BackgroundRepeatY, false),
        RV_OBJECT(BorderBottomColor, false, FColors[rvhtmlceBorderBottom]),
        RV_OBJECT(BorderLeftColor, false, FColors[rvhtmlceBorderLeft]),
        RV_OBJECT(BorderTopColor, false, FColors[rvhtmlceBorderTop]),
        RV_OBJECT(BorderRightColor, false, FColors[rvhtmlceBorderRight]),
        RV_PLAIN(BorderBottomStyle, false),
        RV_PLAIN(BorderLeftStyle, false),
        RV_PLAIN(BorderTopStyle, false),
        RV_PLAIN(BorderRightStyle, false),
        RV_OBJECT(BorderBottomWidth, false, FSizes[11]),
        RV_OBJECT(BorderLeftWidth, false, FSizes[8]),
        RV_OBJECT(BorderTopWidth, false, FSizes[9]),
        RV_OBJECT(BorderRightWidth, false, FSizes[10]),
        RV_PLAIN(BorderCollapse, false),
        RV_OBJECT(BorderHSpacing, true, FSizes[12]),
        RV_OBJECT(BorderVSpacing, true, FSizes[13]),
        RV_PLAIN(BreakInside, false),
        RV_PLAIN(BreakBefore, false),
        RV_PLAIN(BreakAfter, false),
        RV_PLAIN(TableLayout, false),
        RV_PLAIN(ImageRendering, false),
        RV_PLAIN(MathStyle, true),
        RV_PLAIN(Clear, false),
        RV_PLAIN(Color, true),
        RV_PLAIN(IsDefaultColor, true),
        RV_PLAIN(Float, false),
        RV_PLAIN(VerticalAlign, false),
        RV_OBJECT(VerticalAlignValue, false, FSizes[14]),
        RV_PLAIN(Direction, true),
        RV_PLAIN(Visibility, true),
        RV_PLAIN(Display, false),
        RV_PLAIN(WhiteSpace, true),
    };
    return props;
}

#undef RV_PLAIN
#undef RV_OBJECT

Integer RVHTMLPublishedPropertyCount() { return Integer(TRVHTMLStylesAccess::Props().size()); }

// Index is checked by at(): a value outside the table throws std::out_of_range, and so does a
// negative one, which becomes a very large size_t.
String RVHTMLPublishedPropertyName(Integer Index) { return TRVHTMLStylesAccess::Props().at(size_t(Index)).Name; }

// ---------------------------------------------------------------- the property table

std::vector<TRVStylePropDesc> TRVHTMLStylesAccess::MakeDescs() {
    // Each row holds the CSS name, the setter, the routine for the initial value and the indexes
    // of the fields the property covers. No setter means that only the CSS-wide keywords work, as
    // for "all". No routine means that the listed fields get their type defaults. An empty field
    // list stands for the whole style. Names that mean the same, such as "break-before" and
    // "page-break-before", are separate rows with one setter.
    std::vector<TRVStylePropDesc> d = {
        {u"all", nullptr, &THTMLStyles::InitAll, {}},
        {u"font", &THTMLStyles::SetFont, &THTMLStyles::InitFont,
         {pFontFamilies, pFontSize, pFontStretch, pFontStyle, pFontVariant, pFontWeight}},
        {u"font-family", &THTMLStyles::SetFontFamily, &THTMLStyles::InitFontFamily, {pFontFamilies}},
        {u"font-size", &THTMLStyles::SetFontSize, nullptr, {pFontSize}},
        {u"font-stretch", &THTMLStyles::SetFontStretch, nullptr, {pFontStretch}},
        {u"font-style", &THTMLStyles::SetFontStyle, nullptr, {pFontStyle}},
        {u"font-variant", &THTMLStyles::SetFontVariant, nullptr, {pFontVariant}},
        {u"font-variant-caps", &THTMLStyles::SetFontVariant, nullptr, {pFontVariant}},
        {u"font-weight", &THTMLStyles::SetFontWeight, &THTMLStyles::InitFontWeight, {pFontWeight}},
        {u"text-align", &THTMLStyles::SetTextAlign, nullptr, {pTextAlign}},
        {u"text-align-last", &THTMLStyles::SetTextAlignLast, nullptr, {pTextAlignLast}},
        {u"text-justify", &THTMLStyles::SetTextJustify, nullptr, {pTextJustify}},
        {u"text-decoration-line", &THTMLStyles::SetTextDecorationLine, &THTMLStyles::InitTextDecorationLine, {pTextDecorationLines}},
        {u"text-decoration-style", &THTMLStyles::SetTextDecorationStyle, nullptr, {pTextDecorationStyle}},
        {u"text-decoration-thickness", &THTMLStyles::SetTextDecorationThickness, nullptr, {pTextDecorationThickness}},
        {u"text-decoration-color", &THTMLStyles::SetTextDecorationColor, nullptr, {pTextDecorationColor}},
        {u"text-decoration", &THTMLStyles::SetTextDecoration, &THTMLStyles::InitTextDecoration,
         {pTextDecorationLines, pTextDecorationStyle, pTextDecorationThickness, pTextDecorationColor}},
        {u"text-indent", &THTMLStyles::SetTextIndent, nullptr, {pTextIndent}},
        {u"text-transform", &THTMLStyles::SetTextTransform, nullptr, {pTextTransform}},
        {u"line-height", &THTMLStyles::SetLineHeight, &THTMLStyles::InitLineHeight, {pLineHeight}},
        {u"letter-spacing", &THTMLStyles::SetLetterSpacing, nullptr, {pLetterSpacing}},
        {u"list-style", &THTMLStyles::SetListStyle, &THTMLStyles::InitListStyle,
         {pListStyleImageUrl, pListStylePosition, pListStyleType, pListStyleText}},
        {u"list-style-image", &THTMLStyles::SetListStyleImage, &THTMLStyles::InitListStyleImage, {pListStyleImageUrl}},
        {u"list-style-position", &THTMLStyles::SetListStylePosition, nullptr, {pListStylePosition}},
        {u"list-style-type", &THTMLStyles::SetListStyleType, &THTMLStyles::InitListStyleType, {pListStyleType, pListStyleText}},
        {u"margin", &THTMLStyles::SetMargin, &THTMLStyles::InitMargin, {pMarginLeft, pMarginTop, pMarginRight, pMarginBottom}},
        {u"margin-left", &THTMLStyles::SetMarginLeft, &THTMLStyles::InitMarginLeft, {pMarginLeft}},
        {u"margin-top", &THTMLStyles::SetMarginTop, &THTMLStyles::InitMarginTop, {pMarginTop}},
        {u"margin-right", &THTMLStyles::SetMarginRight, &THTMLStyles::InitMarginRight, {pMarginRight}},
        {u"margin-bottom", &THTMLStyles::SetMarginBottom, &THTMLStyles::InitMarginBottom, {pMarginBottom}},
        {u"padding", &THTMLStyles::SetPadding, &THTMLStyles::InitPadding, {pPaddingLeft, pPaddingTop, pPaddingRight, pPaddingBottom}},
        {u"padding-left", &THTMLStyles::SetPaddingLeft, nullptr, {pPaddingLeft}},
        {u"padding-top", &THTMLStyles::SetPaddingTop, nullptr, {pPaddingTop}},
        {u"padding-right", &THTMLStyles::SetPaddingRight, nullptr, {pPaddingRight}},
        {u"padding-bottom", &THTMLStyles::SetPaddingBottom, nullptr, {pPaddingBottom}},
        {u"position", &THTMLStyles::SetPosition, nullptr, {pPosition}},
        {u"left", &THTMLStyles::SetLeft, nullptr, {pLeft}},
        {u"top", &THTMLStyles::SetTop, nullptr, {pTop}},
        {u"right", &THTMLStyles::SetRight, nullptr, {pRight}},
        {u"bottom", &THTMLStyles::SetBottom, nullptr, {pBottom}},
        {u"width", &THTMLStyles::SetWidth, nullptr, {pWidth}},
        {u"height", &THTMLStyles::SetHeight, nullptr, {pHeight}},
        {u"min-width", &THTMLStyles::SetMinWidth, nullptr, {pMinWidth}},
        {u"min-height", &THTMLStyles::SetMinHeight, nullptr, {pMinHeight}},
        {u"max-width", &THTMLStyles::SetMaxWidth, nullptr, {pMaxWidth}},
        {u"max-height", &THTMLStyles::SetMaxHeight, nullptr, {pMaxHeight}},
        {u"background", &THTMLStyles::SetBackground, &THTMLStyles::InitBackground,
         {pBackgroundAttachment, pBackgroundClip, pBackgroundColor, pBackgroundImageUrl, pBackgroundOrigin,
          pBackgroundHPosition, pBackgroundVPosition, pBackgroundHSize, pBackgroundVSize, pBackgroundHAlignment,
          pBackgroundVAlignment, pBackgroundRepeatX, pBackgroundRepeatY}},
        {u"background-attachment", &THTMLStyles::SetBackgroundAttachment, nullptr, {pBackgroundAttachment}},
        {u"background-clip", &THTMLStyles::SetBackgroundClip, &THTMLStyles::InitBackgroundClip, {pBackgroundClip}},
        {u"background-color", &THTMLStyles::SetBackgroundColor, &THTMLStyles::InitBackgroundColor, {pBackgroundColor}},
        {u"background-image", &THTMLStyles::SetBackgroundImage, &THTMLStyles::InitBackgroundImage, {pBackgroundImageUrl}},
        {u"background-origin", &THTMLStyles::SetBackgroundOrigin, &THTMLStyles::InitBackgroundOrigin, {pBackgroundOrigin}},
        {u"background-position", &THTMLStyles::SetBackgroundPosition, &THTMLStyles::InitBackgroundPosition,
         {pBackgroundHPosition, pBackgroundVPosition, pBackgroundHAlignment, pBackgroundVAlignment}},
        {u"background-position-x", &THTMLStyles::SetBackgroundPositionX, &THTMLStyles::InitBackgroundPositionX,
         {pBackgroundHPosition, pBackgroundHAlignment}},
        {u"background-position-y", &THTMLStyles::SetBackgroundPositionY, &THTMLStyles::InitBackgroundPositionY,
         {pBackgroundVPosition, pBackgroundVAlignment}},
        {u"background-size", &THTMLStyles::SetBackgroundSize, &THTMLStyles::InitBackgroundSize, {pBackgroundHSize, pBackgroundVSize}},
        {u"background-repeat", &THTMLStyles::SetBackgroundRepeat, nullptr, {pBackgroundRepeatX, pBackgroundRepeatY}},
        {u"border", &THTMLStyles::SetBorder, &THTMLStyles::InitBorder,
         {pBorderBottomColor, pBorderLeftColor, pBorderTopColor, pBorderRightColor, pBorderBottomStyle,
          pBorderLeftStyle, pBorderTopStyle, pBorderRightStyle, pBorderBottomWidth, pBorderLeftWidth,
          pBorderTopWidth, pBorderRightWidth, pBorderHSpacing, pBorderVSpacing, pBorderCollapse}},
        {u"border-left", &THTMLStyles::SetBorderLeft, &THTMLStyles::InitBorderLeft, {pBorderLeftColor, pBorderLeftStyle, pBorderLeftWidth}},
        {u"border-top", &THTMLStyles::SetBorderTop, &THTMLStyles::InitBorderTop, {pBorderTopColor, pBorderTopStyle, pBorderTopWidth}},
        {u"border-right", &THTMLStyles::SetBorderRight, &THTMLStyles::InitBorderRight,
         {pBorderRightColor, pBorderRightStyle, pBorderRightWidth}},
        {u"border-bottom", &THTMLStyles::SetBorderBottom, &THTMLStyles::InitBorderBottom,
         {pBorderBottomColor, pBorderBottomStyle, pBorderBottomWidth}},
        {u"border-color", &THTMLStyles::SetBorderColor, nullptr,
         {pBorderLeftColor, pBorderTopColor, pBorderRightColor, pBorderBottomColor}},
        {u"border-style", &THTMLStyles::SetBorderStyle, nullptr,
         {pBorderLeftStyle, pBorderTopStyle, pBorderRightStyle, pBorderBottomStyle}},
        {u"border-width", &THTMLStyles::SetBorderWidth, &THTMLStyles::InitBorderWidth,
         {pBorderLeftWidth, pBorderTopWidth, pBorderRightWidth, pBorderBottomWidth}},
        {u"border-spacing", &THTMLStyles::SetBorderSpacing, nullptr, {pBorderHSpacing, pBorderVSpacing}},
        {u"border-collapse", &THTMLStyles::SetBorderCollapse, nullptr, {pBorderCollapse}},
        {u"border-left-color", &THTMLStyles::SetBorderLeftColor, nullptr, {pBorderLeftColor}},
        {u"border-top-color", &THTMLStyles::SetBorderTopColor, nullptr, {pBorderTopColor}},
        {u"border-right-color", &THTMLStyles::SetBorderRightColor, nullptr, {pBorderRightColor}},
        {u"border-bottom-color", &THTMLStyles::SetBorderBottomColor, nullptr, {pBorderBottomColor}},
        {u"border-left-style", &THTMLStyles::SetBorderLeftStyle, nullptr, {pBorderLeftStyle}},
        {u"border-top-style", &THTMLStyles::SetBorderTopStyle, nullptr, {pBorderTopStyle}},
        {u"border-right-style", &THTMLStyles::SetBorderRightStyle, nullptr, {pBorderRightStyle}},
        {u"border-bottom-style", &THTMLStyles::SetBorderBottomStyle, nullptr, {pBorderBottomStyle}},
        {u"border-left-width", &THTMLStyles::SetBorderLeftWidth, &THTMLStyles::InitBorderLeftWidth, {pBorderLeftWidth}},
        {u"border-top-width", &THTMLStyles::SetBorderTopWidth, &THTMLStyles::InitBorderTopWidth, {pBorderTopWidth}},
        {u"border-right-width", &THTMLStyles::SetBorderRightWidth, &THTMLStyles::InitBorderRightWidth, {pBorderRightWidth}},
        {u"border-bottom-width", &THTMLStyles::SetBorderBottomWidth, &THTMLStyles::InitBorderBottomWidth, {pBorderBottomWidth}},
        {u"table-layout", &THTMLStyles::SetTableLayout, nullptr, {pTableLayout}},
        {u"image-rendering", &THTMLStyles::SetImageRendering, nullptr, {pImageRendering}},
        {u"math-style", &THTMLStyles::SetMathStyle, nullptr, {pMathStyle}},
        {u"clear", &THTMLStyles::SetClear, nullptr, {pClear}},
        {u"color", &THTMLStyles::SetColor, &THTMLStyles::InitColor, {pColor}},
        {u"float", &THTMLStyles::SetFloat, nullptr, {pFloat}},
        {u"vertical-align", &THTMLStyles::SetVerticalAlign, nullptr, {pVerticalAlign, pVerticalAlignValue}},
        {u"direction", &THTMLStyles::SetDirection, nullptr, {pDirection}},
        {u"visibility", &THTMLStyles::SetVisibility, nullptr, {pVisibility}},
        {u"display", &THTMLStyles::SetDisplay, nullptr, {pDisplay}},
        {u"white-space", &THTMLStyles::SetWhiteSpace, nullptr, {pWhiteSpace}},
        {u"break-before", &THTMLStyles::SetBreakBefore, nullptr, {pBreakBefore}},
        {u"page-break-before", &THTMLStyles::SetBreakBefore, nullptr, {pBreakBefore}},
        {u"break-after", &THTMLStyles::SetBreakAfter, nullptr, {pBreakAfter}},
        {u"page-break-after", &THTMLStyles::SetBreakAfter, nullptr, {pBreakAfter}},
        {u"break-inside", &THTMLStyles::SetBreakInside, nullptr, {pBreakInside}},
        {u"page-break-inside", &THTMLStyles::SetBreakInside, nullptr, {pBreakInside}},
    };
    // RVFindStylePropDesc searches by halves and needs this order; the rows above can therefore
    // stand in any order. The names are turned into strings because comparing the pointers
    // themselves would order them by address.
    std::sort(d.begin(), d.end(), [](const TRVStylePropDesc& a, const TRVStylePropDesc& b) {
        return String(a.Name) < String(b.Name);
    });
    return d;
}

const std::vector<TRVStylePropDesc>& RVStylePropDescs() {
    // Built and sorted once. The list is not changed afterwards, so pointers into it, as returned
    // by RVFindStylePropDesc, stay valid while the program runs.
    static const std::vector<TRVStylePropDesc> descs = TRVHTMLStylesAccess::MakeDescs();
    return descs;
}

namespace {
bool HasAsciiUpper(std::u16string_view S) {
    for (Char c : S)
        if (c >= u'A' && c <= u'Z') return true;
    return false;
}

// S is the lower-case ASCII keyword K without regard to ASCII case (as Lower compares).
bool IsKeyword(std::u16string_view S, std::u16string_view K) {
    // Texts of different length cannot match, and the check also keeps the index into K within its
    // bounds.
    if (S.size() != K.size()) return false;
    for (size_t i = 0; i < S.size(); ++i) {
        Char c = S[i];
        // Upper and lower case letters are 32 apart in ASCII: 'I' is 73 and 'i' is 105. Only S is
        // folded, so K must be given in lower case.
        if (c >= u'A' && c <= u'Z') c = Char(c + 32);
        if (c != K[i]) return false;
    }
    return true;
}
}  // namespace

// Returns the entry for a CSS name in any letter case, or null for an unknown name. The entry
// belongs to the shared table and must not be freed.
const TRVStylePropDesc* RVFindStylePropDesc(std::u16string_view Name) {
    const auto& descs = RVStylePropDescs();
    // Names from style sheets are lower case already: no copy for them.
    String lowered;
    // key looks either at the caller's text or at lowered. That string is declared outside the
    // block below because key still refers to it during the search.
    std::u16string_view key(Name);
    if (HasAsciiUpper(key)) {
        lowered = rtl::LowerCase(String(Name));
        key = lowered;
    }
    // Finds the first entry that is not less than key. This comparison must agree with the one
    // used for sorting in MakeDescs, or the search would miss names that are there.
    auto it = std::lower_bound(descs.begin(), descs.end(), key, [](const TRVStylePropDesc& d, std::u16string_view n) {
        return std::u16string_view(d.Name) < n;
    });
    // lower_bound gives a neighbour when the name is absent, so the name is compared once more;
    // the test for the end comes first because that position has no entry to read.
    return it != descs.end() && key == it->Name ? &*it : nullptr;
}

// The routine of the property goes first, because the type default of a field need not be its CSS
// initial value. Next come the type defaults of the listed fields. A property with neither stands
// for the whole style.
void TRVStylePropDesc::SetInitialProperty(TRVHTMLStylesInfo* AObj) const {
    if (SetDefMethod)
        (AObj->*SetDefMethod)();
    else if (!Props.empty())
        for (Integer p : Props) TRVHTMLStylesAccess::Props()[size_t(p)].Default(*AObj);
    else
        AObj->InitValues();
}

// Copies the listed fields whether or not they are normally inherited, as "inherit" asks for
// exactly that. Without a parent the initial values are used. SetProperty also calls this for
// "revert", with the browser's style in the place of the parent.
void TRVStylePropDesc::SetInheritProperty(TRVHTMLStylesInfo* AObj, const TRVHTMLStylesInfo* AParent) const {
    if (!AParent) {
        SetInitialProperty(AObj);
        return;
    }
    // An empty field list means the whole style, so everything is copied, custom properties
    // included.
    if (Props.empty()) {
        AObj->Assign(*AParent);
        return;
    }
    for (Integer p : Props) TRVHTMLStylesAccess::Props()[size_t(p)].Copy(*AObj, *AParent);
}

// Acts as "inherit" for inherited fields and as "initial" for the others. For "color" the parent's
// colour is copied, for "width" the field goes back to its default.
void TRVStylePropDesc::SetUnsetProperty(TRVHTMLStylesInfo* AObj, const TRVHTMLStylesInfo* AParent) const {
    if (!AParent) {
        SetInitialProperty(AObj);
        return;
    }
    // The whole style is reset first and the inherited fields are laid over it. In the other order
    // the reset would wipe what was just inherited.
    if (Props.empty()) {
        AObj->InitValues();
        AObj->CopyFrom(*AParent, true);
        return;
    }
    // The choice is made for each field, so one shorthand can mix both. For "text-decoration" the
    // colour is copied from the parent, while the lines, the style and the thickness get their
    // defaults.
    for (Integer p : Props) {
        const TRVHTMLPublishedProp& prop = TRVHTMLStylesAccess::Props()[size_t(p)];
        if (prop.Inherited)
            prop.Copy(*AObj, *AParent);
        else
            prop.Default(*AObj);
    }
}

// ---------------------------------------------------------------- creation and the cascade

TRVHTMLStylesInfo::TRVHTMLStylesInfo() : FFontFamilies(std::make_unique<TRVStringList>()) {
    // Sizes that InitValues does not touch start as 0 without a unit, the sizes with auto whose
    // reset sets only Auto as auto.
    InitValues();
}

TRVHTMLStylesInfo::~TRVHTMLStylesInfo() {
    // A linked child is freed only by its parent (FreeChild or here), so the parent is never
    // touched: a style made by CreateBasingOn may outlive the style it was based on.
    // Free the chain below iteratively: a deep chain must not recurse once per style. Each style
    // is unlinked from both neighbours before it goes.
    std::unique_ptr<TRVHTMLStylesInfo> child = std::move(FChild);
    while (child) {
        std::unique_ptr<TRVHTMLStylesInfo> next = std::move(child->FChild);
        if (next) next->FParent = nullptr;
        child->FParent = nullptr;
        // next was moved out of child above, so the style deleted by this assignment has no child
        // left and its own destructor does not enter the loop.
        child = std::move(next);
    }
}

// Makes a child that starts with the parent's inherited values and replaces any child the parent
// had. The parent owns the result: the returned pointer is good until the parent's child is
// replaced or freed, or the parent itself goes.
TRVHTMLStylesInfo* TRVHTMLStylesInfo::CreateInherit(TRVHTMLStylesInfo& AParent, bool AIsForInlineTag) {
    auto style = std::make_unique<TRVHTMLStylesInfo>();
    style->FParent = &AParent;
    style->FIsForInlineTag = AIsForInlineTag;
    style->CopyFrom(AParent, true);
    // Taken before ownership moves into the parent, because style is empty after the move.
    TRVHTMLStylesInfo* result = style.get();
    AParent.FreeChild();
    AParent.FChild = std::move(style);
    return result;
}

// Makes a child of AParent that holds all values of Source, not just the inherited ones. Spare,
// usually a style detached with TakeChild, is reused in place of a new allocation; its parent
// link, tag kind and counter are set again here, and its values are copied over unless the cache
// numbers match.
TRVHTMLStylesInfo* TRVHTMLStylesInfo::CreateCopyAsChild(TRVHTMLStylesInfo& AParent, bool AIsForInlineTag,
                                                        const TRVHTMLStylesInfo& Source,
                                                        std::unique_ptr<TRVHTMLStylesInfo> Spare) {
    std::unique_ptr<TRVHTMLStylesInfo> style = Spare ? std::move(Spare) : std::make_unique<TRVHTMLStylesInfo>();
    style->FreeChild();
    style->FParent = &AParent;
    style->FIsForInlineTag = AIsForInlineTag;
    // A reused style must start with its full budget of var() substitutions; the count left from
    // its former use would make ReplaceVars fail too early.
    style->FVarSubstitutions = 0;
    // A spare that was made with the same CacheId holds the same values already: a CacheId names
    // one set of computed values for as long as the reader runs.
    if (style->FCacheId == 0 || style->FCacheId != Source.FCacheId) style->Assign(Source);
    // The style now holds Source's values, so it takes Source's number and a later reuse can skip
    // the copy. The number 0 names no set of values, which is why the test above copies in that
    // case.
    style->FCacheId = Source.FCacheId;
    TRVHTMLStylesInfo* result = style.get();
    AParent.FreeChild();
    AParent.FChild = std::move(style);
    return result;
}

// Makes a style that is linked upwards only. AParent does not own it or know of it, so the caller
// keeps the result, and AParent must live as long as lookups go through this style. The values are
// the initial ones, nothing is inherited, and AParent may be null.
std::unique_ptr<TRVHTMLStylesInfo> TRVHTMLStylesInfo::CreateBasingOn(TRVHTMLStylesInfo* AParent) {
    auto style = std::make_unique<TRVHTMLStylesInfo>();
    style->FParent = AParent;
    return style;
}

// Frees the child together with everything below it, which the child's destructor walks through in
// a loop. Without a child nothing happens, so callers need no test.
void TRVHTMLStylesInfo::FreeChild() {
    if (!FChild) return;
    FChild->FParent = nullptr;
    FChild.reset();
}

// Detaches the child and hands it to the caller, for instance as the Spare of CreateCopyAsChild.
// The styles below the child are freed first, since the chain they belong to ends here.
std::unique_ptr<TRVHTMLStylesInfo> TRVHTMLStylesInfo::TakeChild() {
    if (!FChild) return nullptr;
    FChild->FreeChild();
    FChild->FParent = nullptr;
    // Moving out of the member leaves it empty, so this style has no child afterwards and will not
    // free the one it gave away.
    return std::move(FChild);
}

void TRVHTMLStylesInfo::InitValues() {
    InitFont();
    FTextAlign = htmltaStart;
    FTextAlignLast = htmltalAuto;
    FTextJustify = htmltjAuto;
    InitTextDecoration();
    // Slot 0 is the text indent and slot 15, below, the letter spacing. Line height, paddings,
    // background offsets and border widths are reset by their own routines.
    FSizes[0].SetZero();
    FSizes[15].SetZero();
    InitLineHeight();
    InitListStyle();
    InitMargin();
    InitPadding();
    // Slots 1 to 10 are the four offsets, width and height, and the minimum and maximum sizes.
    // Slot 0 belongs to InitTextDecoration and slots 11 to 14 to InitMargin, hence the limits of
    // the loop.
    for (Integer i = 1; i <= 10; ++i) FSizesA[size_t(i)].Auto = true;
    InitBackground();
    InitBorder();
    FBreakInside = htmlbiAuto;
    FBreakBefore = FBreakAfter = htmlbbaAuto;
    InitColor();
}

// Copies the published fields one by one through the table, so a field that is missing there is
// neither inherited nor assigned.
void TRVHTMLStylesInfo::CopyFrom(const TRVHTMLStylesInfo& Source, bool InheritedOnly) {
    for (const TRVHTMLPublishedProp& p : TRVHTMLStylesAccess::Props())
        if (!InheritedOnly || p.Inherited) p.Copy(*this, Source);
    // Custom properties go along only with a full copy. A child does not need its own copies,
    // because FindVariable climbs to the parent.
    if (!InheritedOnly)
        FVariables = Source.FVariables;
    else if (DoesFontSizeDependOnParent()) {
        // A relative size was resolved against the parent already; applying it again would
        // grow (or shrink) the text at every level.
        FFontSize.PredefinedSize = htmlpsNone;
        // One em is the neutral relative size. With a root size of 10 points, a "larger" parent
        // gives 11; its child computes 11 * 1 = 11, where a copied "larger" would give 12.1.
        FFontSize.SetValue(htmluEM, 1.0);
    }
}

void TRVHTMLStylesInfo::Assign(const TRVHTMLStylesInfo& Source) { CopyFrom(Source, false); }

// Applies the declarations of one importance, 0 for ordinary and 1 for important ones. Each line
// reads "name=value" and carries its importance as the attached number. The list is followed in
// order, so of two declarations for one field the later wins. A null list is accepted and does
// nothing.
void TRVHTMLStylesInfo::AddProperties(const TRVStringList* List, Integer Importance) {
    if (!List) return;
    for (Integer i = 0; i < List->Count(); ++i) {
        if (List->GetIntObject(i) != Importance) continue;
        const std::u16string_view line(List->Strings(i));
        // Only the first '=' separates, so a value may contain more of them:
        // "background-image=url(a?b=c)" keeps "url(a?b=c)" whole.
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos) continue;
        // The result is ignored on purpose of the loop: a declaration with an unknown name or a
        // bad value does not stop the ones after it.
        SetProperty(line.substr(0, eq), line.substr(eq + 1));
    }
}

// Collects the rules that match Tag and applies them in the order GetMatchedRules gives, which
// decides who wins. Rules with important declarations are added to Important, for a later call of
// LoadImportantProperties.
void TRVHTMLStylesInfo::LoadUnimportantProperties(const TRVTagInfo* Tag, const TRVTagInfoStack* Context,
                                                  std::vector<const TRVCSSItem*>& Important,
                                                  const TRVCSSComplexSelectorList* Selectors) {
    if (!Selectors) return;
    std::vector<const TRVCSSItem*> rules;
    Selectors->GetMatchedRules(Tag, Context, rules);
    LoadRuleProperties(rules, Important);
}

void TRVHTMLStylesInfo::LoadRuleProperties(const std::vector<const TRVCSSItem*>& Rules,
                                           std::vector<const TRVCSSItem*>& Important) {
    // Important declarations are only noted here, since they must come after the ordinary ones of
    // all rules. The list keeps pointers and not copies, so the rules must live until
    // LoadImportantProperties has run.
    for (const TRVCSSItem* rule : Rules) {
        AddProperties(rule->Properties(), 0);
        if (rule->HasImportantProperties()) Important.push_back(rule);
    }
}

// Goes through the rules in the order they were collected, so among important declarations too the
// later rule wins. Call it after the ordinary declarations that these are to override.
void TRVHTMLStylesInfo::LoadImportantProperties(const std::vector<const TRVCSSItem*>& Important) {
    for (const TRVCSSItem* rule : Important) AddProperties(rule->Properties(), 1);
}

// Applies one importance per call, so the caller can put the ordinary and the important inline
// declarations at different places in the cascade.
void TRVHTMLStylesInfo::LoadInlineProperties(const TRVCSSList* CSSList, Integer Importance) {
    if (!CSSList) return;
    for (Integer i = 0; i < CSSList->Count(); ++i) AddProperties(CSSList->GetItem(i)->Properties(), Importance);
}

// Applies the browser's own rules, which are the first BrowserStyleCount entries of CSSList. The
// tags of Context come first, in list order, and Tag comes last, so the element's own declarations
// override those of the tags around it.
void TRVHTMLStylesInfo::LoadBrowserProperties(const TRVTagInfo* Tag, const TRVTagInfoStack* Context,
                                              Integer BrowserStyleCount, const TRVCSSList* CSSList) {
    if (!CSSList) return;
    // The list may be shorter than the count given; the smaller number keeps the index within it.
    const Integer count = std::min(BrowserStyleCount, CSSList->Count());
    auto apply = [&](const String& TagName) {
        const String name = rtl::LowerCase(TagName);
        for (Integer r = 0; r < count; ++r) {
            const TRVCSSItem* rule = CSSList->GetItem(r);
            const TRVStringList* sels = rule->Selectors();
            // A rule matches only when one of its selectors is exactly the lower-case tag name;
            // selectors with classes or several parts do not take part here.
            for (Integer k = 0; k < sels->Count(); ++k)
                if (sels->Strings(k) == name) {
                    AddProperties(rule->Properties(), 0);
                    // Leaves the lambda and not just the loop, so each tag takes its declarations
                    // from the first matching rule alone.
                    return;
                }
        }
    };
    if (Context)
        for (Integer i = 0; i < Context->Count(); ++i) apply(Context->GetItem(i)->TagName());
    if (Tag) apply(Tag->TagName());
}

// ---------------------------------------------------------------- declarations and var()

bool TRVHTMLStylesInfo::FindVariable(const String& Name, String& Value) const {
    // Names are stored lowered by SetProperty, so they must be lowered here too; "--Main" and
    // "--main" are one variable.
    const String key = rtl::LowerCase(Name);
    // The search climbs from this style to the root, so the nearest definition hides those further
    // up.
    for (const TRVHTMLStylesInfo* s = this; s; s = s->FParent) {
        auto it = s->FVariables.find(key);
        if (it != s->FVariables.end()) {
            // The entry holds the name as it was written first and the value second.
            Value = it->second.second;
            return true;
        }
    }
    return false;
}

// Lists the custom properties of this style alone, not those of its ancestors, with their names as
// they were written.
std::vector<String> TRVHTMLStylesInfo::Variables() const {
    std::vector<String> r;
    for (const auto& [key, entry] : FVariables) r.push_back(entry.first + u"=" + entry.second);
    return r;
}

// Replaces the var() references of Value. Resolving holds the lower-cased names being resolved
// (a reference to one of them is a cycle). The result is built in one pass; each replacement
// counts against the style's substitution budget and the result against the length cap, so
// chains that double at each step fail at once instead of growing.
bool TRVHTMLStylesInfo::ReplaceVars(const String& Value, String& Result, std::vector<String>& Resolving,
                                    Integer Depth) {
    // Result is emptied before Value is read, so the two must be different strings. After false,
    // Result may hold a half-built text that must not be used; SetProperty then puts "initial" in
    // its place.
    Result.clear();
    const size_t n = Value.size();
    size_t i = 0;
    // True right after a replacement. The character before the current one is then a ')', which is
    // no boundary by itself; the flag lets a second reference follow directly, as in
    // "var(--a)var(--b)".
    bool afterInsert = false;
    while (i < n) {
        // The shortest reference, "var(--a)", has 8 characters. A shorter rest cannot hold one and
        // is copied as it stands.
        if (n - i < 8) {
            Result.append(Value, i, String::npos);
            break;
        }
        const Char c = Value[i];
        if (c == u'"' || c == u'\'') {
            // A quoted part is copied with its quotes and nothing in it is replaced. When the
            // closing quote is missing, the quoted part runs to the end of the value.
            const size_t close = Value.find(c, i + 1);
            const size_t end = close == String::npos ? n : close + 1;
            Result.append(Value, i, end - i);
            i = end;
            afterInsert = false;
            continue;
        }
        // A reference must begin at the start, after a blank, '(' or ',', or after a replacement.
        // Without this the end of a longer function name, as in "myvar(--a)", would be taken for
        // one.
        const bool boundary = afterInsert || i == 0 || RVIsHTMLSpace(Value[i - 1]) || Value[i - 1] == u'(' ||
                              Value[i - 1] == u',';
        if ((c == u'v' || c == u'V') && boundary && rtl::LowerCase(Value.substr(i + 1, 3)) == u"ar(") {
            // The arguments up to the matching ')'.
            std::vector<String> args;
            size_t p = i + 4, argStart = p;
            // The scan starts behind the opening '(' and does not count it. The ')' that closes
            // the reference is therefore met at depth 0 and reported as outside, while those of
            // nested functions are not.
            TRVCSSNestingScan scan;
            size_t close = String::npos;
            for (; p < n; ++p) {
                const Char d = Value[p];
                if (!scan.Outside(d)) continue;
                if (d == u')') {
                    close = p;
                    break;
                }
                if (d == u',') {
                    args.push_back(rtl::Trim(Value.substr(argStart, p - argStart)));
                    argStart = p + 1;
                }
            }
            if (close == String::npos) return false;
            args.push_back(rtl::Trim(Value.substr(argStart, close - argStart)));
            if (args.size() > 2) {
                // Commas after the first belong to the fallback, so its pieces are joined again:
                // "var(--f, a, b)" splits into "--f", "a" and "b" and ends as "--f" with the
                // fallback "a,b".
                for (size_t k = 2; k < args.size(); ++k) args[1] += u"," + args[k];
                args.resize(2);
            }
            // The counter is a member and is not reset here, so the budget covers the whole style
            // with all its declarations, and the nested calls share it.
            if (++FVarSubstitutions > MaxVarSubstitutions) return false;
            const String name = rtl::LowerCase(args[0]);
            // A usable name starts with "--", has something after it and is not being resolved
            // already. A name that fails this does not end the work at once: the fallback, if
            // given, is still tried.
            const bool valid = name.size() >= 3 && name.compare(0, 2, u"--") == 0 &&
                               std::find(Resolving.begin(), Resolving.end(), name) == Resolving.end();
            String found;
            if (valid && FindVariable(name, found)) {
                // A value of one or two characters is too short to hold a reference and is
                // inserted without a nested call. The blanks on both sides keep it from growing
                // together with its neighbours.
                if (found.size() < 3)
                    Result += u" " + found + u" ";
                else {
                    // The name is on the list only while its own value is being resolved, and it
                    // is removed before the result is tested. Without that, the second reference
                    // in "var(--a) var(--a)" would look like a cycle.
                    Resolving.push_back(name);
                    String sub;
                    const bool ok = ReplaceVars(found, sub, Resolving, Depth + 1);
                    Resolving.pop_back();
                    if (!ok) return false;
                    Result += u" " + sub + u" ";
                }
            } else if (args.size() == 2) {
                String sub;
                // A fallback may contain references itself, so it goes through the same
                // replacement. The blanks around it separate the result from the text next to it.
                if (!ReplaceVars(u" " + args[1] + u" ", sub, Resolving, Depth + 1)) return false;
                Result += sub;
            } else
                return false;
            // Checked after each replacement, so growth stops early; the test at the end covers
            // the characters copied one at a time.
            if (Result.size() > MaxVarValueLength) return false;
            i = close + 1;
            afterInsert = true;
            continue;
        }
        Result += c;
        ++i;
        afterInsert = false;
    }
    return Result.size() <= MaxVarValueLength;
}

// Applies one declaration and tells whether it was accepted. The order matters: references are
// resolved first, because the result may itself be "inherit" or another CSS-wide keyword; custom
// properties are stored before the table lookup, as they have no entry there; and the keywords are
// handled before the setter, so no setter has to know them.
bool TRVHTMLStylesInfo::SetProperty(std::u16string_view Name, std::u16string_view Value) {
    String value;
    {
        const bool custom = Name.size() >= 2 && Name.compare(0, 2, u"--") == 0;
        // Without a '(' there can be no var(), so the common short values skip the replacement and
        // its copies.
        if (Value.find(u'(') == std::u16string_view::npos) {
            // Trimmed as rtl::Trim does, copied once.
            while (!Value.empty() && Value.front() <= u' ') Value.remove_prefix(1);
            while (!Value.empty() && Value.back() <= u' ') Value.remove_suffix(1);
            value.assign(Value);
        } else {
            // A custom property that refers to itself is a cycle.
            std::vector<String> resolving;
            if (custom) resolving.push_back(rtl::LowerCase(String(Name)));
            // A value whose references cannot be resolved counts as "initial". For a custom
            // property that word becomes the stored value.
            if (!ReplaceVars(String(Value), value, resolving, 0)) value = u"initial";
            value = rtl::Trim(value);
        }
        if (custom) {
            // Stored under the lowered name for FindVariable, together with the spelling used for
            // Variables. A later declaration of the same name replaces the earlier one, and any
            // value is accepted, even an empty one.
            FVariables[rtl::LowerCase(String(Name))] = {String(Name), value};
            return true;
        }
    }
    const TRVStylePropDesc* desc = RVFindStylePropDesc(Name);
    if (!desc) return false;
    // The keywords are compared without the base path that location values carry (the part
    // before it trimmed), without copying the value.
    std::u16string_view keyword(value);
    if (const size_t p = keyword.find(Char(1)); p != std::u16string_view::npos) {
        keyword = keyword.substr(0, p);
        while (!keyword.empty() && keyword.front() <= u' ') keyword.remove_prefix(1);
        while (!keyword.empty() && keyword.back() <= u' ') keyword.remove_suffix(1);
    }
    // "inherit" counts as accepted on a style without a parent too, where it leaves the fields as
    // they are.
    if (IsKeyword(keyword, u"inherit")) {
        if (FParent) desc->SetInheritProperty(this, FParent);
        return true;
    }
    if (IsKeyword(keyword, u"initial")) {
        desc->SetInitialProperty(this);
        return true;
    }
    if (IsKeyword(keyword, u"revert")) {
        // "revert" needs the handler that supplies the browser's style. Without a handler the
        // declaration is refused; when the handler leaves browser null, SetInheritProperty falls
        // back to the initial values.
        if (!OnGetBrowserStyles) return false;
        TRVHTMLStylesInfo* browser = nullptr;
        OnGetBrowserStyles(this, browser);
        desc->SetInheritProperty(this, browser);
        return true;
    }
    if (IsKeyword(keyword, u"unset")) {
        desc->SetUnsetProperty(this, FParent);
        return true;
    }
    // Reached for "all" with anything but a CSS-wide keyword: it has no setter, so such a value is
    // refused.
    if (!desc->SetMethod) return false;
    // The setter gets the full value, including the base path behind character 1, which the
    // setters for images split off themselves.
    return (this->*desc->SetMethod)(value);
}

// ---------------------------------------------------------------- queries

bool TRVHTMLStylesInfo::DoesFontSizeDependOnParent() const {
    if (FFontSize.PredefinedSize == htmlpsLarger || FFontSize.PredefinedSize == htmlpsSmaller) return true;
    // These units refer to the parent's font size. "rem" is not among them: GetFontSize derives it
    // from the default size, so it ends the climb there and is inherited unchanged by CopyFrom.
    return FFontSize.PredefinedSize == htmlpsNone &&
           (FFontSize.Units == htmluEM || FFontSize.Units == htmluEX || FFontSize.Units == htmluPercent);
}

// Gives the font size in points. It first climbs as far as sizes depend on a parent and then
// computes back down, each result serving as the parent size of the next style. DefSize stands for
// the size above the root; without a positive value the default settings are used.
double TRVHTMLStylesInfo::GetFontSize(double DefSize) const {
    // Walked without recursion: from the nearest style whose size does not depend on its parent
    // (or the root) down to this one.
    std::vector<const TRVHTMLStylesInfo*> chain;
    for (const TRVHTMLStylesInfo* s = this; s; s = s->FParent) {
        chain.push_back(s);
        if (!s->DoesFontSizeDependOnParent()) break;
    }
    const TRVDefaultLoadProperties& defaults = RVDefaultLoadPropertiesOrInitial();
    // The settings hold font sizes as twice the number of points, so they are halved here and
    // below: 24 means 12 points.
    const double defaultSize = defaults.DefaultFontSizeDouble() / 2.0;
    double parentSize = 0;
    // Needed only when the climb ended at the root. If it ended earlier, the topmost style of the
    // chain does not read parentSize, and the 0 above has no effect.
    if (chain.back()->FParent == nullptr) parentSize = DefSize > 0 ? DefSize : defaultSize;
    // chain.back() either has no parent or does not depend on it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TRVHTMLFontSize& fs = (*it)->FFontSize;
        double size;
        switch (fs.PredefinedSize) {
            case htmlpsNone:
                switch (fs.Units) {
                    case htmluNone:
                    // 96 pixels and 72 points both make an inch, so 16px gives 16 * 72 / 96 = 12
                    // points. A number without a unit shares this case.
                    case htmluPX: size = fs.Value * 72 / 96; break;
                    case htmluPT: size = fs.Value; break;
                    case htmluPC: size = fs.Value * 12; break;
                    case htmluIN: size = fs.Value * 72; break;
                    case htmluCM: size = fs.Value * 72 / 2.54; break;
                    case htmluMM: size = fs.Value * 72 / 25.4; break;
                    // An inch has 101.6 quarter-millimetres, so 40q, which is one centimetre,
                    // gives about 28.35 points.
                    case htmluQ: size = fs.Value * 72 / 101.6; break;
                    case htmluEM: size = parentSize * fs.Value; break;
                    // The height of the letter x is taken as half the font size: 2ex under a
                    // 12-point parent gives 12 points.
                    case htmluEX: size = parentSize * fs.Value / 2; break;
                    case htmluPercent: size = parentSize * fs.Value / 100; break;
                    case htmluREM: size = defaults.DefaultFontSizeDouble() * fs.Value / 2; break;
                    // Units with no fixed relation to a font size, such as htmluViewport, end here
                    // and give the caller's default, or the general one when that is negative.
                    default: size = DefSize < 0 ? defaultSize : DefSize; break;
                }
                break;
            // Under a 10-point parent "larger" gives 11 points and "smaller" gives 9.
            case htmlpsLarger: size = parentSize * 1.1; break;
            case htmlpsSmaller: size = parentSize * 0.9; break;
            default:
                // Turns the keyword into the settings' own size type by its distance from the
                // smallest size. Both enumerations must therefore list the sizes from xx-small
                // upwards in the same order.
                size = defaults.GetDefaultFontSizesDouble(
                           TRVFontSizeType(rvfstXXSmall + (fs.PredefinedSize - htmlpsXXSmall))) /
                       2.0;
                break;
        }
        // Becomes the parent size for the next style down. The last style visited is this one, so
        // after the loop the variable holds its size.
        parentSize = size;
    }
    return parentSize;
}

// Rounds to whole points. std::nearbyint follows the current rounding mode, which by default takes
// halves to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
float TRVHTMLStylesInfo::GetFontSizePt(float DefSize) const { return float(std::nearbyint(GetFontSize(DefSize))); }

// Takes and gives half-points while GetFontSize works in points. The result is doubled before it
// is rounded, so half a point survives: a size of 10.5 points gives 21.
float TRVHTMLStylesInfo::GetFontSizeHalfPt(float DefSizeHalfPt) const {
    return float(std::nearbyint(GetFontSize(DefSizeHalfPt / 2.0) * 2));
}

void TRVHTMLStylesInfo::GetActualNonMainColor(TRVHTMLColorEnum ColorEnum, fmx::TAlphaColor& AColor) const {
    // Iterative: a transparent colour of an inline element inside an inline element takes the
    // enclosing element's colour, through any number of levels.
    for (const TRVHTMLStylesInfo* s = this;; s = s->FParent) {
        const TRVHTMLColor& c = s->FColors[ColorEnum];
        // The text colour is that of the style where the walk stands, which may be an enclosing
        // element and not the one the call was made on.
        if (c.UseCurrentColor) {
            AColor = s->FColor;
            return;
        }
        AColor = c.Color;
        // The walk goes on only from a transparent inline element to an inline parent. A
        // transparent span in a yellow span gives yellow; a transparent span directly in a
        // paragraph gives 0, and the paragraph's colour is not looked at.
        if (c.Color != 0 || !s->FIsForInlineTag || !s->FParent || !s->FParent->FIsForInlineTag) return;
    }
}

bool TRVHTMLStylesInfo::IsTransparentColor(TRVHTMLColorEnum ColorEnum) const {
    fmx::TAlphaColor c;
    GetActualNonMainColor(ColorEnum, c);
    // Only the value 0 counts as transparent. InitBackgroundColor sets exactly that value, so a
    // background that was never set is reported as absent.
    return c == 0;
}

bool TRVHTMLStylesInfo::HasBackgroundColor() const { return !IsTransparentColor(rvhtmlceBackground); }

namespace {
// A side can be seen only when it has a line style, a positive width and a colour. The width is
// compared without its unit, as any positive number is wide enough here. S is needed to resolve
// "currentcolor" and inherited transparency.
bool SideVisible(const TRVHTMLStylesInfo& S, TRVHTMLBorderStyle Style, const TRVHTMLSize& Width, TRVHTMLColorEnum C) {
    return Style != htmlbsNone && Style != htmlbsHidden && Width.Value > 0 && !S.IsTransparentColor(C);
}
}  // namespace

bool TRVHTMLStylesInfo::HasBorderLeft() const { return SideVisible(*this, FBorderLeftStyle, FSizes[8], rvhtmlceBorderLeft); }
bool TRVHTMLStylesInfo::HasBorderTop() const { return SideVisible(*this, FBorderTopStyle, FSizes[9], rvhtmlceBorderTop); }
bool TRVHTMLStylesInfo::HasBorderRight() const {
    return SideVisible(*this, FBorderRightStyle, FSizes[10], rvhtmlceBorderRight);
}
bool TRVHTMLStylesInfo::HasBorderBottom() const {
    return SideVisible(*this, FBorderBottomStyle, FSizes[11], rvhtmlceBorderBottom);
}
bool TRVHTMLStylesInfo::HasBorder() const {
    return HasBorderLeft() || HasBorderTop() || HasBorderRight() || HasBorderBottom();
}

// The nearest style that has Line supplies all three results, since the lines are not copied to
// children and must be looked up. LineThickness points into that style and is good only as long as
// the style lives and keeps its value. When no style has the line, the results are left untouched.
bool TRVHTMLStylesInfo::GetTextDecorationProperties(TRVHTMLTextDecorationLine Line, fmx::TAlphaColor& LineColor,
                                                    const TRVHTMLSizeWithAuto*& LineThickness,
                                                    TRVHTMLTextDecorationStyle& LineStyle) const {
    for (const TRVHTMLStylesInfo* s = this; s; s = s->FParent)
        if (s->FTextDecorationLines.Contains(Line)) {
            s->GetActualNonMainColor(rvhtmlceTextDecoration, LineColor);
            LineThickness = &s->FSizesA[0];
            LineStyle = s->FTextDecorationStyle;
            return true;
        }
    return false;
}

bool TRVHTMLStylesInfo::HasTextDecoration(TRVHTMLTextDecorationLine Line) const {
    for (const TRVHTMLStylesInfo* s = this; s; s = s->FParent)
        if (s->FTextDecorationLines.Contains(Line)) return true;
    return false;
}

// One style in the chain that is hidden, collapsed or set to display "none" is enough for false,
// so an element inside a hidden one counts as hidden whatever its own visibility is.
bool TRVHTMLStylesInfo::IsVisible() const {
    for (const TRVHTMLStylesInfo* s = this; s; s = s->FParent)
        if (s->FVisibility != htmlvVisible || s->FDisplay != htmldOther) return false;
    return true;
}

String TRVHTMLStylesInfo::DumpProperty(Integer Index) const {
    // Index has the same meaning as in RVHTMLPublishedPropertyName, and a value outside the table
    // throws std::out_of_range.
    return TRVHTMLStylesAccess::Props().at(size_t(Index)).Dump(*this);
}

String TRVHTMLStylesInfo::DumpNonDefault() const {
    // Made once and used as the measure of what is a default; it has no parent and no custom
    // properties.
    static const TRVHTMLStylesInfo defaults;
    String r;
    for (const TRVHTMLPublishedProp& p : TRVHTMLStylesAccess::Props()) {
        // The texts are compared and not the fields, so two values that print alike count as
        // equal.
        const String v = p.Dump(*this);
        if (v == p.Dump(defaults)) continue;
        if (!r.empty()) r += u" ";
        r += String(p.Name) + u"=" + v;
    }
    // Custom properties have no default to compare with, so every one that this style holds is
    // printed.
    for (const String& v : Variables()) {
        if (!r.empty()) r += u" ";
        r += v;
    }
    return r;
}

// ---------------------------------------------------------------- value routines

bool TRVHTMLStylesInfo::SetFontFamily(const String& Text) {
    // The old names go even when the new text holds none, and the result is true in every case.
    FFontFamilies->Clear();
    // Example: "'A B', serif" gives the names A B and serif. The pieces come trimmed, and a comma
    // inside quotes does not split a name.
    for (const String& item : SplitTopLevel(Text, u',')) {
        if (item.empty()) continue;
        String name = item;
        // Only a matching pair of quotes around the whole name is removed; the length test keeps a
        // single quote character from being taken for both.
        if (name.size() > 1 && (name[0] == u'"' || name[0] == u'\'') && name.back() == name[0])
            name = name.substr(1, name.size() - 2);
        FFontFamilies->Add(name);
    }
    return true;
}

bool TRVHTMLStylesInfo::SetFontSize(const String& Text) {
    TRVHTMLPredefinedFontSize ps;
    if (ParseFontSizeKeyword(Text, ps)) {
        FFontSize.PredefinedSize = ps;
        return true;
    }
    if (!ParseSize(Text, FFontSize)) return false;
    // The keyword has priority when the size is read, so it must be cleared once a length is
    // stored, or the length would have no effect. In the keyword case above, the old number may
    // stay because it is not read then.
    FFontSize.PredefinedSize = htmlpsNone;
    return true;
}

bool TRVHTMLStylesInfo::SetFontStretch(const String& Text) {
    return FindKeyword<TRVHTMLFontStretch>(
        Text,
        {{u"ultra-condensed", htmlfstUltraCondensed}, {u"extra-condensed", htmlfstExtraCondensed},
         {u"condensed", htmlfstCondensed}, {u"semi-condensed", htmlfstSemiCondensed}, {u"normal", htmlfstNormal},
         {u"semi-expanded", htmlfstSemiExpanded}, {u"expanded", htmlfstExpanded},
         {u"extra-expanded", htmlfstExtraExpanded}, {u"ultra-expanded", htmlfstUltraExpanded}},
        FFontStretch);
}

bool TRVHTMLStylesInfo::SetFontStyle(const String& Text) {
    // "oblique" is compared as a prefix, so a value with an angle such as "oblique 10deg" is
    // accepted and the angle is dropped.
    const String l = rtl::LowerCase(Text);
    if (l == u"normal") FFontStyle = htmlfsNormal;
    else if (l == u"italic") FFontStyle = htmlfsItalic;
    else if (l.compare(0, 7, u"oblique") == 0) FFontStyle = htmlfsOblique;
    else return false;
    return true;
}

// "none" is stored as normal, and the rarer kinds of capitals share htmlfvOther, so they cannot be
// told apart afterwards.
bool TRVHTMLStylesInfo::SetFontVariant(const String& Text) {
    return FindKeyword<TRVHTMLFontVariant>(
        Text,
        {{u"normal", htmlfvNormal}, {u"none", htmlfvNormal}, {u"small-caps", htmlfvSmallCaps},
         {u"all-small-caps", htmlfvAllSmallCaps}, {u"petite-caps", htmlfvOther}, {u"all-petite-caps", htmlfvOther},
         {u"unicase", htmlfvOther}, {u"titling-caps", htmlfvOther}},
        FFontVariant);
}

bool TRVHTMLStylesInfo::SetFontWeight(const String& Text) {
    const String l = rtl::LowerCase(Text);
    // "bolder" and "lighter" step from the parent's weight, or from 400 at the root. Under 400
    // "bolder" gives 700, under 700 it gives 900. Under 700 "lighter" gives 400, under 400 it
    // gives 100, and a weight of 100 or less stays.
    const Integer parent = FParent ? FParent->FFontWeight : 400;
    if (l == u"bold") FFontWeight = 700;
    else if (l == u"normal") FFontWeight = 400;
    else if (l == u"bolder") FFontWeight = parent < 400 ? 400 : parent < 700 ? 700 : parent < 900 ? 900 : 1000;
    else if (l == u"lighter") FFontWeight = parent > 700 ? 700 : parent > 400 ? 400 : parent > 100 ? 100 : parent;
    else {
        // Four digits are enough for the largest weight, 1000, and the limit also keeps the sum
        // below far from overflowing.
        if (l.empty() || l.size() > 4) return false;
        Integer v = 0;
        for (Char c : l) {
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        if (v < 1 || v > 1000) return false;
        FFontWeight = v;
    }
    return true;
}

// Applies words to their fields as it reads them; the first word that is nothing else starts the
// family list, which takes the whole rest. Example: "italic bold 12px/1.5 A, serif" sets the
// style, the weight 700, the size 12px and the line height 150%, then the families A and serif.
bool TRVHTMLStylesInfo::SetFont(const String& Text) {
    const String t = rtl::Trim(Text);
    if (t.empty()) return false;
    const String l = rtl::LowerCase(t);
    for (const char16_t* sys : {u"caption", u"icon", u"menu", u"message-box", u"small-caption", u"status-bar"})
        if (l == sys) {
            // The names of system fonts stand for a complete font, so all font fields are reset
            // and one generic family is set.
            InitFont();
            FFontFamilies->Add(u"system-ui");
            return true;
        }
    bool matched = false;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && RVIsHTMLSpace(t[i])) ++i;
        if (i >= t.size()) break;
        // One token: up to a blank outside parentheses and quotes.
        const size_t start = i;
        TRVCSSNestingScan scan;
        // A blank inside quotes or parentheses does not end the token. Outside is called first so
        // that it sees every character.
        for (; i < t.size(); ++i)
            if (scan.Outside(t[i]) && RVIsHTMLSpace(t[i])) break;
        const String token = t.substr(start, i - start);
        // The first routine that accepts the word ends the search, so a word sets one field.
        // "normal" is taken as the style each time and does not reach the other two.
        bool ok = SetFontStyle(token) || SetFontVariant(token) || SetFontWeight(token);
        if (!ok) {
            const size_t slash = token.find(u'/');
            if (slash == String::npos)
                ok = SetFontSize(token);
            else {
                const String size = token.substr(0, slash), lh = token.substr(slash + 1);
                if (!size.empty() && !lh.empty()) {
                    // Size and line height belong together. When the line height is refused, the
                    // size is put back, so that a bad pair changes neither.
                    const TRVHTMLFontSize saved = FFontSize;
                    if (SetFontSize(size)) {
                        ok = SetLineHeight(lh);
                        if (!ok) FFontSize = saved;
                    }
                }
            }
        }
        if (!ok) ok = SetFontStretch(token);
        if (!ok) {
            // Starts at the beginning of this token and not behind it, so a family name of several
            // words stays whole.
            SetFontFamily(rtl::Trim(t.substr(start)));
            return true;
        }
        matched = true;
    }
    // Reached when the text ended without a family list; true when at least one word was used.
    return matched;
}

bool TRVHTMLStylesInfo::SetTextAlign(const String& Text) {
    if (!FindKeyword<TRVHTMLTextAlign>(
            Text,
            {{u"center", htmltaCenter}, {u"justify", htmltaJustify}, {u"justify-all", htmltaJustifyAll},
             {u"left", htmltaLeft}, {u"right", htmltaRight}, {u"start", htmltaStart}, {u"end", htmltaEnd},
             {u"match-parent", htmltaMatchParent}, {u"-webkit-left", htmltaAttrLeft},
             {u"-webkit-right", htmltaAttrRight}, {u"-webkit-center", htmltaAttrCenter},
             {u"-webkit-justify", htmltaAttrJustify}},
            FTextAlign))
        return false;
    // "match-parent" is replaced at once by a definite alignment, so the stored field does not
    // keep it. "start" and "end" of the parent turn into a side by the parent's direction: under a
    // right-to-left parent "start" becomes right. Without a parent "start" is used.
    if (FTextAlign == htmltaMatchParent) {
        if (!FParent)
            FTextAlign = htmltaStart;
        else if (FParent->FTextAlign == htmltaStart)
            FTextAlign = FParent->FDirection == htmldLTR ? htmltaLeft : htmltaRight;
        else if (FParent->FTextAlign == htmltaEnd)
            FTextAlign = FParent->FDirection == htmldLTR ? htmltaRight : htmltaLeft;
        else
            FTextAlign = FParent->FTextAlign;
    }
    return true;
}

bool TRVHTMLStylesInfo::SetTextAlignLast(const String& Text) {
    return FindKeyword<TRVHTMLTextAlignLast>(
        Text,
        {{u"center", htmltalCenter}, {u"justify", htmltalJustify}, {u"left", htmltalLeft}, {u"right", htmltalRight},
         {u"start", htmltalStart}, {u"end", htmltalEnd}, {u"auto", htmltalAuto}},
        FTextAlignLast);
}

// "distribute" and "inter-character" share one member.
bool TRVHTMLStylesInfo::SetTextJustify(const String& Text) {
    return FindKeyword<TRVHTMLTextJustify>(
        Text,
        {{u"inter-word", htmltjInterWord}, {u"inter-character", htmltjInterCharacter},
         {u"distribute", htmltjInterCharacter}, {u"auto", htmltjAuto}, {u"none", htmltjNone}},
        FTextJustify);
}

bool TRVHTMLStylesInfo::SetTextDecorationLine(const String& Text) {
    if (rtl::LowerCase(Text) == u"none") {
        FTextDecorationLines = {};
        return true;
    }
    const std::vector<String> words = SplitBlanks(Text);
    // An empty text is no list of lines; it is refused, and only the word "none" empties the set.
    if (words.empty()) return false;
    for (const String& w : words) {
        TRVHTMLTextDecorationLine line;
        if (!ParseDecorationLine(w, line)) return false;
        FTextDecorationLines.Include(line);
    }
    return true;
}

bool TRVHTMLStylesInfo::SetTextDecorationStyle(const String& Text) {
    return ParseDecorationStyle(Text, FTextDecorationStyle);
}

bool TRVHTMLStylesInfo::SetTextDecorationThickness(const String& Text) {
    // Both words leave the thickness to whoever draws the line, so they share the flag and are not
    // told apart later.
    const String l = rtl::LowerCase(Text);
    if (l == u"from-font" || l == u"auto") {
        FSizesA[0].Auto = true;
        return true;
    }
    return ParseSize(Text, FSizesA[0]);
}

bool TRVHTMLStylesInfo::SetTextDecorationColor(const String& Text) {
    return ParseColorProp(Text, FColors[rvhtmlceTextDecoration]);
}

bool TRVHTMLStylesInfo::SetTextDecoration(const String& Text) {
    bool matched = false;
    // Each word is tried as a line, a style, a thickness and a colour, in this order, and the
    // first match takes it. Unknown words are skipped, and the result is true when at least one
    // word was used.
    for (const String& token : SplitBlanks(Text)) {
        TRVHTMLTextDecorationLine line;
        if (rtl::LowerCase(token) == u"none")
            FTextDecorationLines = {};
        else if (ParseDecorationLine(token, line))
            FTextDecorationLines.Include(line);
        else if (!ParseDecorationStyle(token, FTextDecorationStyle) && !SetTextDecorationThickness(token) &&
                 !ParseColorProp(token, FColors[rvhtmlceTextDecoration]))
            continue;
        matched = true;
    }
    return matched;
}

bool TRVHTMLStylesInfo::SetTextIndent(const String& Text) { return ParseSize(Text, FSizes[0]); }

bool TRVHTMLStylesInfo::SetTextTransform(const String& Text) {
    return FindKeyword<TRVHTMLTextTransform>(
        Text,
        {{u"none", htmlttNone}, {u"capitalize", htmlttCapitalize}, {u"lowercase", htmlttLowerCase},
         {u"uppercase", htmlttUpperCase}},
        FTextTransform);
}

bool TRVHTMLStylesInfo::SetLineHeight(const String& Text) {
    // "normal" is stored as 120 percent. InitLineHeight sets the same number, and the two must
    // stay equal for "normal" and "initial" to agree.
    if (rtl::LowerCase(Text) == u"normal") {
        FSizes[1].SetValue(htmluPercent, 120);
        return true;
    }
    double v;
    TRVHTMLUnit u;
    // Plain numbers are allowed here, unlike in ParseSize. They are factors of the font size and
    // are stored as a percentage: "1.5" becomes 150 percent.
    if (!ParseLength(Text, true, v, u)) return false;
    if (u == htmluNone)
        FSizes[1].SetValue(htmluPercent, v * 100);
    else
        FSizes[1].SetValue(u, v);
    return true;
}

bool TRVHTMLStylesInfo::SetLetterSpacing(const String& Text) {
    // Normal spacing is kept as zero, the same value that InitValues gives slot 15.
    if (rtl::LowerCase(Text) == u"normal") {
        FSizes[15].SetZero();
        return true;
    }
    return ParseSize(Text, FSizes[15]);
}

bool TRVHTMLStylesInfo::SetListStyle(const String& Text) {
    String value, base;
    // The base path is taken off before the split at blanks, since a path may contain blanks
    // itself, and is then passed along with each word that might be an image.
    SplitBasePath(Text, value, base);
    bool matched = false;
    for (const String& token : SplitBlanks(value)) {
        TRVHTMLListStyleType type;
        TRVHTMLListStylePosition pos;
        String loc;
        if (ParseListStyleType(token, type)) {
            FListStyleType = type;
            // A string left from an earlier declaration must go, so that FListStyleText holds a
            // marker only together with htmllstString.
            FListStyleText.clear();
        } else if (ParseListStylePosition(token, pos))
            FListStylePosition = pos;
        else if (ParseImageLocation(token, base, loc))
            FListStyleImageUrl = loc;
        else
            continue;
        matched = true;
    }
    return matched;
}

bool TRVHTMLStylesInfo::SetListStyleImage(const String& Text) {
    String value, base, loc;
    // The base path is separated first, because ParseImageLocation expects the url() text and the
    // path as two values.
    SplitBasePath(Text, value, base);
    if (!ParseImageLocation(value, base, loc)) return false;
    FListStyleImageUrl = loc;
    return true;
}

bool TRVHTMLStylesInfo::SetListStylePosition(const String& Text) {
    return ParseListStylePosition(Text, FListStylePosition);
}

bool TRVHTMLStylesInfo::SetListStyleType(const String& Text) {
    TRVHTMLListStyleType type;
    if (ParseListStyleType(Text, type)) {
        FListStyleType = type;
        FListStyleText.clear();
        return true;
    }
    // A quoted text becomes the marker itself, without its quotes. Two quotes with nothing between
    // them are accepted and give an empty marker.
    if (Text.size() > 1 && (Text[0] == u'"' || Text[0] == u'\'') && Text.back() == Text[0]) {
        FListStyleType = htmllstString;
        FListStyleText = Text.substr(1, Text.size() - 2);
        return true;
    }
    return false;
}

bool TRVHTMLStylesInfo::SetSides(const String& Text, bool (TRVHTMLStylesInfo::*const Routines[4])(const String&)) {
    // Routines: top, right, bottom, left.
    const std::vector<String> v = SplitBlanks(Text);
    // Index of the word used for each side. One word serves all sides, two serve top with bottom
    // and right with left, and with three the left side repeats the right one: "1px 2px 3px" gives
    // top 1, right 2, bottom 3, left 2.
    size_t idx[4];
    switch (v.size()) {
        case 1: idx[0] = idx[1] = idx[2] = idx[3] = 0; break;
        case 2: idx[0] = idx[2] = 0, idx[1] = idx[3] = 1; break;
        case 3: idx[0] = 0, idx[1] = idx[3] = 1, idx[2] = 2; break;
        case 4: idx[0] = 0, idx[1] = 1, idx[2] = 2, idx[3] = 3; break;
        // No words or more than four are refused before any side is touched.
        default: return false;
    }
    // Each side goes through its own setter, so a shorthand accepts exactly what the single
    // properties accept. The first refusal ends the loop.
    for (int side = 0; side < 4; ++side)
        if (!(this->*Routines[side])(v[idx[side]])) return false;
    return true;
}

bool TRVHTMLStylesInfo::SetMargin(const String& Text) {
    // SetSides expects the order top, right, bottom, left, which differs from the order of the
    // slots.
    static bool (THTMLStyles::*const r[4])(const String&) = {&THTMLStyles::SetMarginTop, &THTMLStyles::SetMarginRight, &THTMLStyles::SetMarginBottom,
                                                   &THTMLStyles::SetMarginLeft};
    return SetSides(Text, r);
}
bool TRVHTMLStylesInfo::SetMarginLeft(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[11], u"auto"); }
bool TRVHTMLStylesInfo::SetMarginTop(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[12], u"auto"); }
bool TRVHTMLStylesInfo::SetMarginRight(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[13], u"auto"); }
bool TRVHTMLStylesInfo::SetMarginBottom(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[14], u"auto"); }

bool TRVHTMLStylesInfo::SetPadding(const String& Text) {
    static bool (THTMLStyles::*const r[4])(const String&) = {&THTMLStyles::SetPaddingTop, &THTMLStyles::SetPaddingRight, &THTMLStyles::SetPaddingBottom,
                                                   &THTMLStyles::SetPaddingLeft};
    return SetSides(Text, r);
}
// Paddings have no "auto", so they lie in FSizes and go through ParseSize, while the margins lie
// in FSizesA and accept the word.
bool TRVHTMLStylesInfo::SetPaddingLeft(const String& Text) { return ParseSize(Text, FSizes[2]); }
bool TRVHTMLStylesInfo::SetPaddingTop(const String& Text) { return ParseSize(Text, FSizes[3]); }
bool TRVHTMLStylesInfo::SetPaddingRight(const String& Text) { return ParseSize(Text, FSizes[4]); }
bool TRVHTMLStylesInfo::SetPaddingBottom(const String& Text) { return ParseSize(Text, FSizes[5]); }

bool TRVHTMLStylesInfo::SetPosition(const String& Text) {
    return FindKeyword<TRVHTMLPosition>(
        Text,
        {{u"static", htmlpStatic}, {u"absolute", htmlpAbsolute}, {u"fixed", htmlpFixed}, {u"relative", htmlpRelative},
         {u"sticky", htmlpSticky}},
        FPosition);
}

// The slots run left, top, right, bottom, so right is 3 and top is 2; the table in Props uses the
// same numbers in another order.
bool TRVHTMLStylesInfo::SetLeft(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[1], u"auto"); }
bool TRVHTMLStylesInfo::SetTop(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[2], u"auto"); }
bool TRVHTMLStylesInfo::SetRight(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[3], u"auto"); }
bool TRVHTMLStylesInfo::SetBottom(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[4], u"auto"); }
bool TRVHTMLStylesInfo::SetWidth(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[5], u"auto"); }
bool TRVHTMLStylesInfo::SetHeight(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[6], u"auto"); }
bool TRVHTMLStylesInfo::SetMinWidth(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[7], u"auto"); }
bool TRVHTMLStylesInfo::SetMinHeight(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[8], u"auto"); }
// The maximum sizes say "none" for no limit where the other sizes say "auto". Both words set the
// same flag, and "auto" is refused here.
bool TRVHTMLStylesInfo::SetMaxWidth(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[9], u"none"); }
bool TRVHTMLStylesInfo::SetMaxHeight(const String& Text) { return ParseSizeWithAuto(Text, FSizesA[10], u"none"); }

// ---- backgrounds

bool TRVHTMLStylesInfo::SetBackgroundAttachment(const String& Text) {
    // A background may have several layers separated by commas; this style holds one, so the first
    // is taken and the rest is ignored.
    return ParseAttachment(FirstLayer(Text), FBackgroundAttachment);
}
bool TRVHTMLStylesInfo::SetBackgroundClip(const String& Text) { return ParseClipBox(Text, FBackgroundClip); }
bool TRVHTMLStylesInfo::SetBackgroundColor(const String& Text) {
    return ParseColorProp(Text, FColors[rvhtmlceBackground]);
}

bool TRVHTMLStylesInfo::SetBackgroundImage(const String& Text) {
    String value, base, loc;
    // The base path comes off before the first layer is cut, so that a comma in the path cannot be
    // taken for a separator of layers.
    SplitBasePath(Text, value, base);
    if (!ParseImageLocation(FirstLayer(value), base, loc)) return false;
    FBackgroundImageUrl = loc;
    return true;
}

bool TRVHTMLStylesInfo::SetBackgroundOrigin(const String& Text) {
    // A plain search for the comma is enough, because the box keywords contain no quotes or
    // parentheses. Without a comma, find gives npos and substr takes the whole text.
    return ParseOriginBox(rtl::Trim(Text.substr(0, Text.find(u','))), FBackgroundOrigin);
}

// A horizontal ("left", "center", "right", a length) or vertical ("top", "center", "bottom", a
// length) position token applied to its axis.
bool TRVHTMLStylesInfo::ApplyBackgroundPositionToken(const String& Token, bool Horizontal) {
    // A side sets the alignment and a length sets the offset in slot 6 or 7; neither touches the
    // other, so "right 10px" can be applied as two tokens. A side of the wrong axis is tried as a
    // length and refused.
    const String l = rtl::LowerCase(Token);
    if (Horizontal) {
        if (l == u"left") FBackgroundHAlignment = htmlhbalLeft;
        else if (l == u"center") FBackgroundHAlignment = htmlhbalCenter;
        else if (l == u"right") FBackgroundHAlignment = htmlhbalRight;
        else return ParseSize(l, FSizes[6]);
    } else {
        if (l == u"top") FBackgroundVAlignment = htmlvbalTop;
        else if (l == u"center") FBackgroundVAlignment = htmlvbalCenter;
        else if (l == u"bottom") FBackgroundVAlignment = htmlvbalBottom;
        else return ParseSize(l, FSizes[7]);
    }
    return true;
}

bool TRVHTMLStylesInfo::SetBackgroundPosition(const String& Text) {
    const std::vector<String> t = SplitBlanks(rtl::LowerCase(FirstLayer(Text)));
    if (t.size() > 4 || t.empty()) return false;
    // Each token sets only an alignment or an offset, so both must go back to their starting
    // values first. Otherwise "left" would keep the offset of an earlier "right 10px".
    InitBackgroundPosition();
    auto isH = [](const String& s) { return s == u"left" || s == u"right"; };
    auto isV = [](const String& s) { return s == u"top" || s == u"bottom"; };
    auto isOffset = [](const String& s) {
        double v;
        TRVHTMLUnit u;
        return ParseLength(s, false, v, u);
    };
    switch (t.size()) {
        case 1:
            // With one word the other axis is centred: "top" gives center horizontally and top
            // vertically.
            if (t[0] == u"center") {
                FBackgroundHAlignment = htmlhbalCenter;
                FBackgroundVAlignment = htmlvbalCenter;
            } else if (isH(t[0])) {
                ApplyBackgroundPositionToken(t[0], true);
                FBackgroundVAlignment = htmlvbalCenter;
            } else if (isV(t[0])) {
                FBackgroundHAlignment = htmlhbalCenter;
                ApplyBackgroundPositionToken(t[0], false);
            } else {
                // A single length is the horizontal offset, counted from the left edge that the
                // reset has set.
                if (!ParseSize(t[0], FSizes[6])) return false;
                FBackgroundVAlignment = htmlvbalCenter;
            }
            return true;
        case 2:
            // A word that names a side fixes its own axis and so the axis of the other word, which
            // makes "top left" equal to "left top". When neither names a side, as in "10px
            // center", the first is horizontal.
            if (isH(t[0])) return ApplyBackgroundPositionToken(t[0], true) && ApplyBackgroundPositionToken(t[1], false);
            if (isH(t[1])) return ApplyBackgroundPositionToken(t[1], true) && ApplyBackgroundPositionToken(t[0], false);
            if (isV(t[0])) return ApplyBackgroundPositionToken(t[0], false) && ApplyBackgroundPositionToken(t[1], true);
            if (isV(t[1])) return ApplyBackgroundPositionToken(t[1], false) && ApplyBackgroundPositionToken(t[0], true);
            return ApplyBackgroundPositionToken(t[0], true) && ApplyBackgroundPositionToken(t[1], false);
        // An offset belongs to the side in front of it. "right 10px center" gives 10 pixels from
        // the right and the vertical centre; "center bottom 5px" gives the horizontal centre and 5
        // pixels from the bottom.
        case 3: {
            // A side, its offset, and a side of the other axis or center.
            if ((isH(t[0]) || isV(t[0])) && isOffset(t[1]) &&
                (t[2] == u"center" || (isH(t[0]) ? isV(t[2]) : isH(t[2])))) {
                const bool h = isH(t[0]);
                return ApplyBackgroundPositionToken(t[0], h) && ApplyBackgroundPositionToken(t[1], h) &&
                       ApplyBackgroundPositionToken(t[2], !h);
            }
            // A side or center, a side of the other axis, and that second side's offset.
            if ((isH(t[1]) || isV(t[1])) && isOffset(t[2]) &&
                (t[0] == u"center" || (isH(t[1]) ? isV(t[0]) : isH(t[0])))) {
                const bool h = isH(t[1]);
                return ApplyBackgroundPositionToken(t[0], !h) && ApplyBackgroundPositionToken(t[1], h) &&
                       ApplyBackgroundPositionToken(t[2], h);
            }
            return false;
        }
        default: {
            // Four words must be two pairs of a side and its offset, one pair for each axis in
            // either order: "bottom 5px right 10px" is accepted, "left 1px right 2px" is refused.
            if (!isOffset(t[1]) || !isOffset(t[3])) return false;
            bool firstH;
            if (isH(t[0]) && isV(t[2])) firstH = true;
            else if (isV(t[0]) && isH(t[2])) firstH = false;
            else return false;
            return ApplyBackgroundPositionToken(t[0], firstH) && ApplyBackgroundPositionToken(t[1], firstH) &&
                   ApplyBackgroundPositionToken(t[2], !firstH) && ApplyBackgroundPositionToken(t[3], !firstH);
        }
    }
}

// Sets one axis from one or two words, a side and its offset. The axis is reset first for the same
// reason as in SetBackgroundPosition, and an empty text returns false.
bool TRVHTMLStylesInfo::SetBackgroundPositionAxis(const String& Text, bool Horizontal) {
    const std::vector<String> t = SplitBlanks(rtl::LowerCase(FirstLayer(Text)));
    if (t.size() > 2) return false;
    if (Horizontal)
        InitBackgroundPositionX();
    else
        InitBackgroundPositionY();
    bool ok = !t.empty();
    for (const String& token : t)
        if (!ApplyBackgroundPositionToken(token, Horizontal)) ok = false;
    return ok;
}

bool TRVHTMLStylesInfo::SetBackgroundPositionX(const String& Text) { return SetBackgroundPositionAxis(Text, true); }
bool TRVHTMLStylesInfo::SetBackgroundPositionY(const String& Text) { return SetBackgroundPositionAxis(Text, false); }

namespace {
bool ParseBackgroundSize(const String& Text, TRVHTMLBackgroundSize& Size) {
    if (rtl::LowerCase(Text) == u"auto") {
        Size.PredefinedSize = htmlbksAuto;
        return true;
    }
    if (!ParseSize(Text, Size)) return false;
    // The keyword must be cleared when a length is stored, since it is looked at before the
    // length. A refused text leaves both as they were.
    Size.PredefinedSize = htmlbksNone;
    return true;
}
}  // namespace

bool TRVHTMLStylesInfo::SetBackgroundSize(const String& Text) {
    const std::vector<String> t = SplitBlanks(rtl::LowerCase(FirstLayer(Text)));
    // "cover" and "contain" describe the whole image, so they are valid only alone and are stored
    // for both axes.
    if (t.size() == 1 && (t[0] == u"cover" || t[0] == u"contain")) {
        FBackgroundHSize.PredefinedSize = FBackgroundVSize.PredefinedSize =
            t[0] == u"cover" ? htmlbksCover : htmlbksContain;
        return true;
    }
    if (t.empty() || t.size() > 2) return false;
    // Both sizes are worked out on copies, so a bad second word does not leave the first one
    // changed.
    TRVHTMLBackgroundSize h = FBackgroundHSize, v = FBackgroundVSize;
    if (!ParseBackgroundSize(t[0], h)) return false;
    // A missing second word means "auto" for the height: "50%" gives a width of 50 percent and an
    // automatic height.
    if (t.size() == 2) {
        if (!ParseBackgroundSize(t[1], v)) return false;
    } else
        v.PredefinedSize = htmlbksAuto;
    FBackgroundHSize = h;
    FBackgroundVSize = v;
    return true;
}

bool TRVHTMLStylesInfo::SetBackgroundRepeat(const String& Text) {
    return ParseRepeat(FirstLayer(Text), FBackgroundRepeatX, FBackgroundRepeatY);
}

// One token of the background shorthand: attachment, clip box, colour, image, origin box,
// repeat, then a position (before '/') or a size (after it).
bool TRVHTMLStylesInfo::ApplyBackgroundToken(const String& Token, const String& BasePath, bool SizePart) {
    String loc;
    // The kinds are tried in turn. Each attempt up to the repeat keywords leaves its field alone
    // when it does not know the token, so a failed one has no effect on the next.
    if (ParseAttachment(Token, FBackgroundAttachment)) return true;
    if (ParseClipBox(Token, FBackgroundClip)) return true;
    if (ParseColorProp(Token, FColors[rvhtmlceBackground])) return true;
    if (ParseImageLocation(Token, BasePath, loc)) {
        FBackgroundImageUrl = loc;
        return true;
    }
    if (ParseOriginBox(Token, FBackgroundOrigin)) return true;
    if (ParseRepeat(Token, FBackgroundRepeatX, FBackgroundRepeatY)) return true;
    return SizePart ? SetBackgroundSize(Token) : SetBackgroundPosition(Token);
}

// Reads the first layer of the shorthand. It is cut at '/' into a part with the position and a
// part that starts with the size; the background is reset, words that belong together are joined,
// and the tokens are applied from left to right. An unknown token ends the work with the result
// true: what came before it stays, what follows is dropped.
bool TRVHTMLStylesInfo::SetBackground(const String& Text) {
    String value, base;
    // The base path must come off before the split at '/', since a path contains slashes itself.
    // Those inside url(...) do no harm, because SplitTopLevel skips parentheses.
    SplitBasePath(Text, value, base);
    const String layer = FirstLayer(value);
    const std::vector<String> parts = SplitTopLevel(layer, u'/');
    if (parts.size() > 2) return false;
    InitBackground();
    std::vector<String> t = SplitBlanks(parts[0]);
    // Join the position tokens that belong together: the last position token and the position
    // tokens right before it (with a size part, only when they end the first part).
    Integer last = -1;
    for (Integer i = Integer(t.size()) - 1; i >= 0; --i)
        if (IsPositionToken(t[size_t(i)])) {
            last = i;
            break;
        }
    // When a size follows, the position must stand directly before the '/', so the words are
    // joined only if they end the first part.
    if (last >= 0 && (parts.size() == 1 || last == Integer(t.size()) - 1)) {
        Integer first = last;
        while (first > 0 && IsPositionToken(t[size_t(first - 1)])) --first;
        // The words must reach SetBackgroundPosition in one call, because each call resets both
        // axes. "red left 10px top" becomes the two tokens "red" and "left 10px top".
        String joined = t[size_t(first)];
        for (Integer i = first + 1; i <= last; ++i) joined += u" " + t[size_t(i)];
        t.erase(t.begin() + first, t.begin() + last + 1);
        t.insert(t.begin() + first, joined);
    }
    // Two repeat keywords in a row (searching from the end) form one token.
    for (Integer i = Integer(t.size()) - 1; i > 0; --i)
        if (IsRepeatWord(t[size_t(i)]) && IsRepeatWord(t[size_t(i - 1)])) {
            // Joined for ParseRepeat, which reads a pair as two axes. Applied singly, each word
            // would set both axes and the second would overwrite the first.
            t[size_t(i - 1)] += u" " + t[size_t(i)];
            t.erase(t.begin() + i);
            break;
        }
    for (const String& token : t)
        if (!ApplyBackgroundToken(token, base, false)) return true;
    if (parts.size() == 2) {
        std::vector<String> s = SplitBlanks(parts[1]);
        auto isSize = [](const String& x) {
            TRVHTMLBackgroundSize dummy;
            return ParseBackgroundSize(x, dummy);
        };
        if (s.empty()) return true;
        const String first = rtl::LowerCase(s[0]);
        // The part after '/' must begin with a size. If it does not, the whole part is ignored,
        // and what was set from the first part stays.
        if (first != u"cover" && first != u"contain" && !isSize(s[0])) return true;
        // Two sizes must arrive together, since SetBackgroundSize makes the height automatic when
        // it gets one word: "10px 20px" would otherwise end as 20px wide.
        if (s.size() >= 2 && isSize(s[0]) && isSize(s[1])) {
            s[0] += u" " + s[1];
            s.erase(s.begin() + 1);
        }
        // Other words may follow the size, as in "/ cover no-repeat"; they are recognised by kind
        // just as in the first part.
        for (const String& token : s)
            if (!ApplyBackgroundToken(token, base, true)) return true;
    }
    return true;
}

// ---- borders

// One to three tokens (a style, a width, a colour, in any order); the missing parts get their
// defaults. A token of no kind refuses the value and nothing changes.
bool TRVHTMLStylesInfo::SetBorderSide(const String& Text, TRVHTMLColorEnum ColorIndex, TRVHTMLBorderStyle& Style,
                                      TRVHTMLSize& Width) {
    const std::vector<String> t = SplitBlanks(Text);
    if (t.empty() || t.size() > 3) return false;
    // The locals start with the defaults of the three parts and gather what the tokens give. The
    // style itself is written only after all tokens were understood.
    TRVHTMLBorderStyle style = htmlbsNone;
    TRVHTMLSize width;
    width.SetValue(htmluPX, 2);
    TRVHTMLColor color;
    color.SetInitial();
    // Example: "red solid" sets the colour and the style and keeps the width of 2 pixels. If two
    // tokens are of the same kind, the later one counts.
    for (const String& token : t)
        if (!ParseBorderStyle(token, style) && !ParseBorderWidth(token, width) && !ParseColorProp(token, color))
            return false;
    Style = style;
    Width = width;
    FColors[ColorIndex] = color;
    return true;
}

bool TRVHTMLStylesInfo::SetBorder(const String& Text) {
    // The text is read once, for the left side, and the outcome is copied to the other three. A
    // refused text changes nothing, because SetBorderSide writes at its very end.
    if (!SetBorderLeft(Text)) return false;
    FBorderTopStyle = FBorderRightStyle = FBorderBottomStyle = FBorderLeftStyle;
    FSizes[9] = FSizes[10] = FSizes[11] = FSizes[8];
    FColors[rvhtmlceBorderTop] = FColors[rvhtmlceBorderRight] = FColors[rvhtmlceBorderBottom] =
        FColors[rvhtmlceBorderLeft];
    return true;
}
bool TRVHTMLStylesInfo::SetBorderLeft(const String& Text) {
    return SetBorderSide(Text, rvhtmlceBorderLeft, FBorderLeftStyle, FSizes[8]);
}
bool TRVHTMLStylesInfo::SetBorderTop(const String& Text) {
    return SetBorderSide(Text, rvhtmlceBorderTop, FBorderTopStyle, FSizes[9]);
}
bool TRVHTMLStylesInfo::SetBorderRight(const String& Text) {
    return SetBorderSide(Text, rvhtmlceBorderRight, FBorderRightStyle, FSizes[10]);
}
bool TRVHTMLStylesInfo::SetBorderBottom(const String& Text) {
    return SetBorderSide(Text, rvhtmlceBorderBottom, FBorderBottomStyle, FSizes[11]);
}

bool TRVHTMLStylesInfo::SetBorderColor(const String& Text) {
    // The order is top, right, bottom, left, as SetSides requires; the same holds for the styles
    // and widths below.
    static bool (THTMLStyles::*const r[4])(const String&) = {&THTMLStyles::SetBorderTopColor, &THTMLStyles::SetBorderRightColor,
                                                   &THTMLStyles::SetBorderBottomColor, &THTMLStyles::SetBorderLeftColor};
    return SetSides(Text, r);
}
bool TRVHTMLStylesInfo::SetBorderStyle(const String& Text) {
    static bool (THTMLStyles::*const r[4])(const String&) = {&THTMLStyles::SetBorderTopStyle, &THTMLStyles::SetBorderRightStyle,
                                                   &THTMLStyles::SetBorderBottomStyle, &THTMLStyles::SetBorderLeftStyle};
    return SetSides(Text, r);
}
bool TRVHTMLStylesInfo::SetBorderWidth(const String& Text) {
    static bool (THTMLStyles::*const r[4])(const String&) = {&THTMLStyles::SetBorderTopWidth, &THTMLStyles::SetBorderRightWidth,
                                                   &THTMLStyles::SetBorderBottomWidth, &THTMLStyles::SetBorderLeftWidth};
    return SetSides(Text, r);
}

bool TRVHTMLStylesInfo::SetBorderSpacing(const String& Text) {
    const std::vector<String> t = SplitBlanks(Text);
    if (t.empty() || t.size() > 2) return false;
    TRVHTMLSize h, v;
    // With one word, back() is that same word, so it sets both distances: "2px" gives 2 and 2,
    // "2px 4px" gives 2 across and 4 down. The fields are written only when both are valid.
    if (!ParseSize(t[0], h) || !ParseSize(t.back(), v)) return false;
    FSizes[12] = h;
    FSizes[13] = v;
    return true;
}

bool TRVHTMLStylesInfo::SetBorderCollapse(const String& Text) {
    return FindKeyword<TRVHTMLBorderCollapse>(Text, {{u"separate", htmlbcSeparate}, {u"collapse", htmlbcCollapse}},
                                              FBorderCollapse);
}

bool TRVHTMLStylesInfo::SetBorderLeftColor(const String& Text) { return ParseColorProp(Text, FColors[rvhtmlceBorderLeft]); }
bool TRVHTMLStylesInfo::SetBorderTopColor(const String& Text) { return ParseColorProp(Text, FColors[rvhtmlceBorderTop]); }
bool TRVHTMLStylesInfo::SetBorderRightColor(const String& Text) {
    return ParseColorProp(Text, FColors[rvhtmlceBorderRight]);
}
bool TRVHTMLStylesInfo::SetBorderBottomColor(const String& Text) {
    return ParseColorProp(Text, FColors[rvhtmlceBorderBottom]);
}
bool TRVHTMLStylesInfo::SetBorderLeftStyle(const String& Text) { return ParseBorderStyle(Text, FBorderLeftStyle); }
bool TRVHTMLStylesInfo::SetBorderTopStyle(const String& Text) { return ParseBorderStyle(Text, FBorderTopStyle); }
bool TRVHTMLStylesInfo::SetBorderRightStyle(const String& Text) { return ParseBorderStyle(Text, FBorderRightStyle); }
bool TRVHTMLStylesInfo::SetBorderBottomStyle(const String& Text) { return ParseBorderStyle(Text, FBorderBottomStyle); }
bool TRVHTMLStylesInfo::SetBorderLeftWidth(const String& Text) { return ParseBorderWidth(Text, FSizes[8]); }
bool TRVHTMLStylesInfo::SetBorderTopWidth(const String& Text) { return ParseBorderWidth(Text, FSizes[9]); }
bool TRVHTMLStylesInfo::SetBorderRightWidth(const String& Text) { return ParseBorderWidth(Text, FSizes[10]); }
bool TRVHTMLStylesInfo::SetBorderBottomWidth(const String& Text) { return ParseBorderWidth(Text, FSizes[11]); }

// ---- the rest

bool TRVHTMLStylesInfo::SetTableLayout(const String& Text) {
    return FindKeyword<TRVHTMLTableLayout>(Text, {{u"auto", htmltlAuto}, {u"fixed", htmltlFixed}}, FTableLayout);
}
bool TRVHTMLStylesInfo::SetImageRendering(const String& Text) {
    return FindKeyword<TRVHTMLImageRendering>(
        Text, {{u"auto", htmlirAuto}, {u"crisp-edges", htmlirCrispEdges}, {u"pixelated", htmlirPixelated}},
        FImageRendering);
}
bool TRVHTMLStylesInfo::SetMathStyle(const String& Text) {
    return FindKeyword<TRVHTMLMathStyle>(Text, {{u"compact", htmlmsCompact}, {u"normal", htmlmsNormal}}, FMathStyle);
}
bool TRVHTMLStylesInfo::SetClear(const String& Text) {
    return FindKeyword<TRVHTMLClear>(
        Text, {{u"none", htmlcNone}, {u"left", htmlcLeft}, {u"right", htmlcRight}, {u"both", htmlcBoth}}, FClear);
}

bool TRVHTMLStylesInfo::SetColor(const String& Text) {
    if (rtl::LowerCase(Text) == u"currentcolor") {
        // For the text colour itself "currentcolor" means the parent's colour, or opaque black at
        // the root. It is resolved at once, since FColor holds a plain colour without room for the
        // keyword.
        FColor = FParent ? FParent->FColor : 0xFF000000;
        FIsDefaultColor = true;
        return true;
    }
    // A text that is no colour leaves the colour and its flag as they were (the text would
    // otherwise get whatever the colour reader left behind).
    fmx::TAlphaColor c = 0;
    Byte alpha = 0;
    if (!RVParseCSSColorAlpha(Text, c, alpha)) return false;
    FColor = c;
    FIsDefaultColor = false;
    return true;
}

bool TRVHTMLStylesInfo::SetFloat(const String& Text) {
    return FindKeyword<TRVHTMLFloat>(Text, {{u"none", htmlfNone}, {u"left", htmlfLeft}, {u"right", htmlfRight}},
                                     FFloat);
}

bool TRVHTMLStylesInfo::SetVerticalAlign(const String& Text) {
    if (FindKeyword<TRVHTMLVerticalAlign>(
            Text,
            {{u"baseline", htmlvaBaseline}, {u"bottom", htmlvaBottom}, {u"middle", htmlvaMiddle}, {u"sub", htmlvaSub},
             {u"super", htmlvaSuper}, {u"text-bottom", htmlvaTextBottom}, {u"text-top", htmlvaTextTop},
             {u"top", htmlvaTop}, {u"-webkit-baseline-middle", htmlvaBaselineMiddle}},
            FVerticalAlign))
        return true;
    if (!ParseSize(Text, FSizes[14])) return false;
    // This member says that slot 14 holds the value. It is set only after the length was read, so
    // a refused text keeps the earlier keyword.
    FVerticalAlign = htmlvaValue;
    return true;
}

bool TRVHTMLStylesInfo::SetDirection(const String& Text) {
    return FindKeyword<TRVHTMLDirection>(Text, {{u"ltr", htmldLTR}, {u"rtl", htmldRTL}}, FDirection);
}
bool TRVHTMLStylesInfo::SetVisibility(const String& Text) {
    return FindKeyword<TRVHTMLVisibility>(
        Text, {{u"visible", htmlvVisible}, {u"hidden", htmlvHidden}, {u"collapse", htmlvCollapse}}, FVisibility);
}
bool TRVHTMLStylesInfo::SetDisplay(const String& Text) {
    // Only "none" is told apart. Any other text, even an unknown word, counts as htmldOther, so
    // the declaration is not refused; IsVisible relies on this field.
    FDisplay = rtl::LowerCase(Text) == u"none" ? htmldNone : htmldOther;
    return true;
}
bool TRVHTMLStylesInfo::SetWhiteSpace(const String& Text) {
    return FindKeyword<TRVHTMLWhiteSpace>(
        Text,
        {{u"normal", htmlwsNormal}, {u"nowrap", htmlwsNoWrap}, {u"pre", htmlwsPre}, {u"pre-line", htmlwsPreLine},
         {u"pre-wrap", htmlwsPreWrap}, {u"break-spaces", htmlwsBreakSpaces}},
        FWhiteSpace);
}
namespace {
// A page break before or after an element ("always" is the older word for "page").
bool ParseBreakBeforeOrAfter(const String& Text, TRVHTMLBreakBeforeOrAfter& Value) {
    return FindKeyword<TRVHTMLBreakBeforeOrAfter>(
        Text,
        {{u"auto", htmlbbaAuto}, {u"avoid", htmlbbaAvoid}, {u"avoid-page", htmlbbaAvoid}, {u"always", htmlbbaPage},
         {u"page", htmlbbaPage}},
        Value);
}
}  // namespace
// The property table also uses these two setters for the older "page-break-" names, so the words
// of both spellings must be accepted.
bool TRVHTMLStylesInfo::SetBreakBefore(const String& Text) { return ParseBreakBeforeOrAfter(Text, FBreakBefore); }
bool TRVHTMLStylesInfo::SetBreakAfter(const String& Text) { return ParseBreakBeforeOrAfter(Text, FBreakAfter); }
// "avoid" and "avoid-page" share a member. The words that force a break have no meaning inside an
// element and are refused.
bool TRVHTMLStylesInfo::SetBreakInside(const String& Text) {
    return FindKeyword<TRVHTMLBreakInside>(
        Text, {{u"auto", htmlbiAuto}, {u"avoid", htmlbiAvoid}, {u"avoid-page", htmlbiAvoid}}, FBreakInside);
}

// ---------------------------------------------------------------- initial-value routines

void TRVHTMLStylesInfo::InitFont() {
    FFontFamilies->Clear();
    // The size goes back to a keyword, which GetFontSize turns into points from the default
    // settings; the number stored beside it is not read while the keyword is set.
    FFontSize.PredefinedSize = htmlpsMedium;
    FFontStretch = htmlfstNormal;
    FFontStyle = htmlfsNormal;
    FFontVariant = htmlfvNormal;
    FFontWeight = 400;
}
void TRVHTMLStylesInfo::InitFontFamily() { FFontFamilies->Clear(); }
void TRVHTMLStylesInfo::InitFontWeight() { FFontWeight = 400; }
void TRVHTMLStylesInfo::InitTextDecorationLine() { FTextDecorationLines = {}; }
void TRVHTMLStylesInfo::InitTextDecoration() {
    FTextDecorationLines = {};
    FSizesA[0].Auto = true;
    FColors[rvhtmlceTextDecoration].SetInitial();
    FTextDecorationStyle = htmltdSolid;
}
// Must be the same percentage that SetLineHeight stores for "normal".
void TRVHTMLStylesInfo::InitLineHeight() { FSizes[1].SetValue(htmluPercent, 120); }
void TRVHTMLStylesInfo::InitListStyle() {
    FListStyleImageUrl.clear();
    FListStylePosition = htmllspOutside;
    FListStyleType = htmllstDisc;
    FListStyleText.clear();
}
void TRVHTMLStylesInfo::InitListStyleImage() { FListStyleImageUrl.clear(); }
// The marker text is cleared as well, as it has a meaning only with htmllstString.
void TRVHTMLStylesInfo::InitListStyleType() {
    FListStyleType = htmllstDisc;
    FListStyleText.clear();
}
void TRVHTMLStylesInfo::InitMargin() {
    // Slots 11 to 14 are the left, top, right and bottom margin. Their initial value is zero and
    // not "auto", so InitValues leaves them out of its own loop.
    for (Integer i = 11; i <= 14; ++i) FSizesA[size_t(i)].SetZero();
}
void TRVHTMLStylesInfo::InitMarginLeft() { FSizesA[11].SetZero(); }
void TRVHTMLStylesInfo::InitMarginTop() { FSizesA[12].SetZero(); }
void TRVHTMLStylesInfo::InitMarginRight() { FSizesA[13].SetZero(); }
void TRVHTMLStylesInfo::InitMarginBottom() { FSizesA[14].SetZero(); }
void TRVHTMLStylesInfo::InitPadding() {
    // Slots 2 to 5 are the left, top, right and bottom padding.
    for (Integer i = 2; i <= 5; ++i) FSizes[size_t(i)].SetZero();
}
void TRVHTMLStylesInfo::InitBackground() {
    FBackgroundAttachment = htmlbaScroll;
    FBackgroundClip = htmlbcBorderBox;
    // Colour 0 is what IsTransparentColor takes as no background.
    FColors[rvhtmlceBackground].SetColor(0);
    FBackgroundImageUrl.clear();
    FBackgroundOrigin = htmlbcPaddingBox;
    FSizes[6].SetBeginPos();
    FSizes[7].SetBeginPos();
    FBackgroundRepeatX = FBackgroundRepeatY = htmlrRepeat;
    FBackgroundHSize.PredefinedSize = FBackgroundVSize.PredefinedSize = htmlbksAuto;
}
void TRVHTMLStylesInfo::InitBackgroundClip() { FBackgroundClip = htmlbcBorderBox; }
void TRVHTMLStylesInfo::InitBackgroundColor() { FColors[rvhtmlceBackground].SetColor(0); }
void TRVHTMLStylesInfo::InitBackgroundImage() { FBackgroundImageUrl.clear(); }
void TRVHTMLStylesInfo::InitBackgroundOrigin() { FBackgroundOrigin = htmlbcPaddingBox; }
// Used for "initial" and also by SetBackgroundPosition, which needs both axes in a known state
// before it applies its tokens.
void TRVHTMLStylesInfo::InitBackgroundPosition() {
    InitBackgroundPositionX();
    InitBackgroundPositionY();
}
void TRVHTMLStylesInfo::InitBackgroundPositionX() {
    FSizes[6].SetBeginPos();
    FBackgroundHAlignment = htmlhbalLeft;
}
void TRVHTMLStylesInfo::InitBackgroundPositionY() {
    FSizes[7].SetBeginPos();
    FBackgroundVAlignment = htmlvbalTop;
}
void TRVHTMLStylesInfo::InitBackgroundSize() {
    FBackgroundHSize.PredefinedSize = FBackgroundVSize.PredefinedSize = htmlbksAuto;
}
void TRVHTMLStylesInfo::InitBorder() {
    InitBorderLeft();
    InitBorderTop();
    InitBorderRight();
    InitBorderBottom();
}
namespace {
// The initial values of one border side: medium width (2 pixels), the text colour, no line.
void InitHTMLBorderSide(TRVHTMLSize& Width, TRVHTMLColor& Color, TRVHTMLBorderStyle& Style) {
    Width.SetValue(htmluPX, 2);
    Color.SetInitial();
    Style = htmlbsNone;
}
}  // namespace
// The slots of the four sides are 8 to 11 for left, top, right and bottom. SetBorderLeft and
// HasBorderLeft and their counterparts use the same numbers.
void TRVHTMLStylesInfo::InitBorderLeft() { InitHTMLBorderSide(FSizes[8], FColors[rvhtmlceBorderLeft], FBorderLeftStyle); }
void TRVHTMLStylesInfo::InitBorderTop() { InitHTMLBorderSide(FSizes[9], FColors[rvhtmlceBorderTop], FBorderTopStyle); }
void TRVHTMLStylesInfo::InitBorderRight() {
    InitHTMLBorderSide(FSizes[10], FColors[rvhtmlceBorderRight], FBorderRightStyle);
}
void TRVHTMLStylesInfo::InitBorderBottom() {
    InitHTMLBorderSide(FSizes[11], FColors[rvhtmlceBorderBottom], FBorderBottomStyle);
}
void TRVHTMLStylesInfo::InitBorderWidth() {
    // Resets the widths alone and leaves the styles and colours, unlike InitBorder.
    for (Integer i = 8; i <= 11; ++i) FSizes[size_t(i)].SetValue(htmluPX, 2);
}
void TRVHTMLStylesInfo::InitBorderLeftWidth() { FSizes[8].SetValue(htmluPX, 2); }
void TRVHTMLStylesInfo::InitBorderTopWidth() { FSizes[9].SetValue(htmluPX, 2); }
void TRVHTMLStylesInfo::InitBorderRightWidth() { FSizes[10].SetValue(htmluPX, 2); }
void TRVHTMLStylesInfo::InitBorderBottomWidth() { FSizes[11].SetValue(htmluPX, 2); }
void TRVHTMLStylesInfo::InitColor() {
    // Opaque black. The flag beside it stays true until SetColor accepts a real colour, so users
    // of the style can tell a default black from one that was asked for.
    FColor = 0xFF000000;
    FIsDefaultColor = true;
}
