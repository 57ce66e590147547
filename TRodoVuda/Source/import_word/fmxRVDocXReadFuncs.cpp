/*
 * Turns the attributes and child elements of WordprocessingML, VML and DrawingML nodes into the
 * property records of the import, and merges such records layer by layer. A reader stores a value
 * and, where it is given a property set, includes the member that says the value was present. The
 * RVApply functions later copy the members in such a set, so a property that one layer leaves out
 * keeps what a lower layer gave. Style sheets are filled first, then CalculateLinks turns style
 * ids into indexes, and then the based-on chains can be applied. TRVDocXState keeps deep copies of
 * the current formatting for a later restore.
 */
#include "import_word/fmxRVDocXReadFuncs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "foundation/fmxRVColorFuncs.h"
#include "foundation/fmxRVFuncs.h"
#include "foundation/fmxRVStrFuncs.h"
#include "import_word/fmxRVHtmlLoadFuncs.h"

namespace {

using S = TRVUnicodeString;

using namespace RVDocXNodes;
// Text that is not a number gives Default. Many readers below pass the current value of the
// setting as Default, so a malformed attribute leaves that setting as it was instead of making it
// zero.
inline Integer toInt(const S& Value, Integer Default) { return RVStrToIntDefW(Value, Default); }

// The text as a hexadecimal byte (any number of digits, value 0..255); false otherwise.
bool hexByte(const S& s, Integer& value) {
    if (s.empty() || s.size() > 8) return false;
    Integer v = 0;
    for (Char c : s) {
        int d = rtl::HexDigitValue(c);
        if (d < 0) return false;
        v = v * 16 + d;
    }
    if (v > 255) return false;
    value = v;
    return true;
}

// Replaces the lightness of a colour and keeps its hue and saturation. NewL is on the 0..240 scale
// that the tint and shade formulas use, and the result is fully opaque whatever alpha C had.
TRVColor withLightness(TRVColor C, double NewL) {
    Integer h, l, s;
    RVColorToHLS(C, h, l, s);
    (void)l;
    return RVHLSToColor(h, RVRoundFloat(NewL), s, 255);
}

// Searches the table from the start with an exact, case-sensitive comparison. A value that is not
// listed, the empty string included, gives otherwise, so the callers choose there what an absent
// attribute means.
template <class E, size_t N>
E lookup(const S& value, const std::pair<const char16_t*, E> (&table)[N], E otherwise) {
    for (const auto& [name, e] : table)
        if (value == name) return e;
    return otherwise;
}

// Turns a qualified element name into an enum member through its position in the name table:
// "w:caps" loses its prefix, is found at index 3 of TextPropNames and becomes the member with
// value 3. The order of a table must therefore equal the order of its enum. Prop is left untouched
// when the answer is false.
template <size_t N, class E>
bool indexOfName(std::string_view QName, const char* const (&names)[N], E& Prop) {
    // At least one character must follow the two of the "w:" prefix. An element with another
    // prefix is refused even when its local name is in the table.
    if (QName.size() < 3 || QName.substr(0, 2) != "w:") return false;
    std::string_view local = QName.substr(2);
    // The names measured once (each property kind has one table), so a look-up compares
    // lengths before characters.
    static const char* const* const measured = names;
    // These statics exist once for each pair of table size and enum type and are filled from the
    // table of the first call. That is why the loop below checks that names is still that table:
    // another table of the same size and type is compared directly, not through the stored views.
    static const std::array<std::string_view, N> views = [&names] {
        std::array<std::string_view, N> v;
        for (size_t i = 0; i < N; ++i) v[i] = names[i];
        return v;
    }();
    for (size_t i = 0; i < N; ++i)
        if (measured == names ? local == views[i] : local == names[i]) {
            Prop = static_cast<E>(i);
            return true;
        }
    return false;
}

// Parses a decimal integer; false for anything else.
bool tryInt(const S& s, Integer& v) {
    if (s.empty()) return false;
    return rtl::TryStrToInt(s, v);
}

// The position of a name is the numeric value of its TRVRTFBorderType member. The empty name at
// index 3 holds the place of a member that has no name here; removing it would shift the types
// from "double" on by one.
const char16_t* const BorderNames[28] = {
    u"none", u"single", u"thick", u"", u"double", u"dotted", u"dashed", u"hair", u"dashSmallGap", u"dotDash",
    u"dotDotDash", u"triple", u"thickThinSmallGap", u"thinThickSmallGap", u"thinThickThinSmallGap",
    u"thickThinMediumGap", u"thinThickMediumGap", u"thinThickThinMediumGap", u"thickThinLargeGap",
    u"thinThickLargeGap", u"thinThickThinLargeGap", u"wave", u"doubleWave", u"dashDotStroked", u"threeDEmboss",
    u"threeDEngrave", u"inset", u"outset"};

// The position of a name is the numeric value of its TRVRTFUnderlineType member, so a name can be
// neither moved nor left out without changing the underline that the later ones give.
const char16_t* const UnderlineNames[13] = {
    u"single", u"thick", u"double", u"dotted", u"dottedHeavy", u"dash", u"dashedHeavy", u"dashLong",
    u"dashLongHeavy", u"dotDash", u"dashDotHeavy", u"otDotDash", u"dashDotDotHeavy"};

// This table and the four after it are indexed by indexOfName, which casts the position to the
// property enum. A new name has to go to the position its enum member has.
const char* const ParaPropNames[14] = {"bidi", "ind", "jc", "keepLines", "keepNext", "numPr", "outlineLvl",
                                       "pageBreakBefore", "pBdr", "shd", "spacing", "tabs", "widowControl", "wordWrap"};
const char* const TextPropNames[22] = {"b", "bCs", "bdr", "caps", "color", "cs", "highlight", "i",
                                       "iCs", "lang", "position", "rFonts", "rtl", "shd", "spacing", "strike",
                                       "sz", "szCs", "u", "vanish", "vertAlign", "w"};
const char* const CellPropNames[8] = {"gridSpan", "hMerge", "shd", "tcBorders", "tcW", "textDirection", "vAlign", "vMerge"};
const char* const RowPropNames[9] = {"cantSplit", "gridAfter", "gridBefore", "jc", "tblCellSpacing", "tblHeader",
                                     "trHeight", "wAfter", "wBefore"};
// "bidiVisual" stands out of alphabetical order at index 11, because its position and not its
// spelling decides the enum member it gives.
const char* const TablePropNames[12] = {"jc", "shd", "tblBorders", "tblCellMar", "tblCellSpacing", "tblInd",
                                        "tblLayout", "tblLook", "tblStyleColBandSize", "tblStyleRowBandSize", "tblW",
                                        "bidiVisual"};

// Width in EMU of a border "w:sz" in eighths of a point (4 when not a number).
Integer borderWidthEMU(const S& value) { return RVRoundFloat(double(toInt(value, 4)) * 12700.0 / 8.0); }
// Spacing in twips of a border "w:space" in points (1 when not a number).
Integer borderSpacingTw(const S& value) { return toInt(value, 1) * 20; }

}  // namespace

// Maps a side of the RTF model to the index used when border members are put together with
// RVOOXMLBorderMember. The default branch takes the bottom side, and also any value that is not
// one of the three named ones.
TRVOOXMLBorderSideIndex RVOOXMLBorderSideOf(TRVRTFSide Side) {
    switch (Side) {
        case rtf_side_Left: return rvobsLeft;
        case rtf_side_Right: return rvobsRight;
        case rtf_side_Top: return rvobsTop;
        default: return rvobsBottom;
    }
}

// ---------------------------------------------------------------- attribute access

TRVUnicodeString RVGetOOXMLVal(const TRVXMLNode& Node) { return attr(Node, "w:val"); }
Integer RVGetOOXMLValInt(const TRVXMLNode& Node, Integer Default) { return toInt(attr(Node, "w:val"), Default); }
Integer RVGetOOXMLIntAttr(const TRVXMLNode& Node, std::string_view Name, Integer Default) {
    return toInt(attr(Node, Name), Default);
}
// An attribute that is written with an empty value counts as absent here, because just the text is
// tested.
bool RVHasOOXMLAttr(const TRVXMLNode& Node, std::string_view Name) { return !attr(Node, Name).empty(); }

TRVUnicodeString RVGetOOXMLChildVal(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI) {
    return RVGetOOXMLVal(child(Node, Name, NamespaceURI));
}

// The standard's off values are "0", "false" and "off"; reading only "0" as off would make
// <w:vanish w:val="false"/> hide its text.
bool RVIsOOXMLOnValue(const TRVUnicodeString& Value) { return Value != u"0" && Value != u"false" && Value != u"off"; }

// Answers for on/off elements such as <w:b/>. A missing child is off; a child without w:val is on,
// since an empty value is not one of the off values; a child with w:val="0" is off.
bool RVIsOOXMLChildOn(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI) {
    TRVXMLNode c = child(Node, Name, NamespaceURI);
    return c && RVIsOOXMLOnValue(RVGetOOXMLVal(c));
}

bool RVIsOOXMLAttrOn(const TRVXMLNode& Node, std::string_view Name) { return RVIsOOXMLOnValue(attr(Node, Name)); }

// A text without a space is returned whole, and a text that begins with a space gives an empty
// word.
TRVUnicodeString RVGetFirstWord(const TRVUnicodeString& S) {
    size_t p = S.find(u' ');
    return p == TRVUnicodeString::npos ? S : S.substr(0, p);
}

// Takes off a single slash, so "/word/media" becomes "word/media" and "//a" becomes "/a". An empty
// text is returned as it is.
TRVUnicodeString RVRemoveLeadingSlash(const TRVUnicodeString& S) {
    return !S.empty() && S[0] == u'/' ? S.substr(1) : S;
}

// ---------------------------------------------------------------- colours

TRVColor RVParseOOXMLHexColor(const TRVUnicodeString& S, TRVColor Default) {
    // Just six hexadecimal digits are a colour. "auto", an empty value and shortened forms give
    // Default, so the caller decides what an automatic colour looks like.
    if (S.size() != 6 || S == u"auto") return Default;
    TRVColor rgb = 0;
    for (Char c : S) {
        int d = rtl::HexDigitValue(c);
        if (d < 0) return Default;
        rgb = (rgb << 4) | TRVColor(d);
    }
    // The digits are already in red, green, blue order, so the opaque alpha is simply put in
    // front: "1F497D" gives 0xFF1F497D. The alpha also keeps black (0xFF000000) apart from 0,
    // which this code uses for no colour.
    return 0xFF000000u | rgb;
}

// The list pairs a theme colour name with its colour, which is stored as the integer object of the
// string. Names are compared without regard to case, and the first match wins. Without a list, a
// name or a match the answer is Default.
TRVColor RVGetThemeColor(const TRVUnicodeString& Name, const TRVStringList* ThemeColors, TRVColor Default) {
    if (!ThemeColors || Name.empty()) return Default;
    for (Integer i = 0; i < ThemeColors->Count(); ++i)
        if (rtl::SameText(ThemeColors->GetUnicodeString(i), Name)) return static_cast<TRVColor>(ThemeColors->GetIntObject(i));
    return Default;
}

// Reads a colour that may be written directly, as a theme colour, or both. The attribute names are
// parameters because text, borders, fills and underlines spell them differently. The theme colour
// wins when the theme has it; otherwise the direct colour stays, and if that is missing too,
// Default.
TRVColor RVReadOOXMLColor(const TRVXMLNode& Node, TRVColor Default, const TRVStringList* ThemeColors,
                          std::string_view TintAttr, std::string_view ShadeAttr, std::string_view ThemeColorAttr,
                          std::string_view ColorAttr) {
    TRVColor c = RVParseOOXMLHexColor(attr(Node, ColorAttr), Default);
    S theme = attr(Node, ThemeColorAttr);
    // Tint and shade belong to the theme colour, so without a theme name they are not looked at.
    if (theme.empty()) return c;
    c = RVGetThemeColor(theme, ThemeColors, c);
    Integer v;
    S shade = attr(Node, ShadeAttr);
    // Shade is tried before tint, and its presence ends the function, so a tint beside it has no
    // effect. A shade that is not a hexadecimal byte leaves the colour unshaded.
    if (!shade.empty()) {
        if (!hexByte(shade, v)) return c;
        Integer h, l, s;
        RVColorToHLS(c, h, l, s);
        // Shade darkens by scaling the lightness: with l = 120 and shade "BF" (191) the new
        // lightness is 120 * 191 / 255, about 90. "FF" leaves it unchanged and "00" gives black.
        return withLightness(c, double(l) * v / 255.0);
    }
    S tint = attr(Node, TintAttr);
    if (!tint.empty() && hexByte(tint, v)) {
        Integer h, l, s;
        RVColorToHLS(c, h, l, s);
        // Tint lightens by moving the lightness towards 240, the white end of the scale: with l =
        // 120 and tint "99" (153, so 0.6) the result is 72 + 96 = 168. "FF" leaves the colour as
        // it is.
        return withLightness(c, double(l) * v / 255.0 + (1.0 - v / 255.0) * 240.0);
    }
    return c;
}

TRVColor RVReadOOXMLHexColorAttr(const TRVXMLNode& Node, TRVColor Default, std::string_view Attr) {
    return RVParseOOXMLHexColor(attr(Node, Attr), Default);
}

// Mixes two colours channel by channel, with P as the percentage of A. With A black, B white and P
// = 25 each channel becomes (0 * 25 + 255 * 75) / 100 = 191, which gives 0xFFBFBFBF.
TRVColor RVBlendColors(TRVColor A, TRVColor B, Integer P) {
    if (B == 0) return A;
    if (A == 0) return B;
    // Values outside 0..100 must be held to the range, because 100 - P is converted to an unsigned
    // colour type and a negative share would become a huge number.
    P = std::clamp(P, 0, 100);
    TRVColor r = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        TRVColor a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
        r |= ((a * TRVColor(P) + b * TRVColor(100 - P)) / 100) << shift;
    }
    return r;
}

// Reduces a pattern shading to one plain colour. The pattern colour is opaque black when it is not
// given, and the fill is 0, meaning no colour. "nil" gives no colour, "solid" the pattern colour,
// "pctNN" a mixture with NN percent of the pattern colour, and other patterns the fill alone.
TRVColor RVReadOOXMLShading(const TRVXMLNode& Node, const TRVStringList* ThemeColors) {
    TRVColor pattern = RVReadOOXMLColor(Node, 0xFF000000u, ThemeColors, "w:themeTint", "w:themeShade", "w:themeColor", "w:color");
    TRVColor fill = RVReadOOXMLColor(Node, 0, ThemeColors, "w:themeFillTint", "w:themeFillShade", "w:themeFill", "w:fill");
    S val = RVGetOOXMLVal(Node);
    if (val == u"nil") return 0;
    if (val == u"solid") return pattern;
    // The number after the three characters "pct" is the percentage, so "pct25" passes 25. A name
    // without a readable number counts as 0 percent.
    if (startsWith(val, u"pct")) return RVBlendColors(pattern, fill, toInt(val.substr(3), 0));
    return fill;
}

TRVColor RVParseOOXMLHighlight(const TRVUnicodeString& S) {
    // Highlight colours are a closed set of names with constant colours here. A name that is not
    // in the table, "none" among them, gives 0, meaning no highlight.
    static const std::pair<const char16_t*, TRVColor> table[] = {
        {u"black", 0xFF000000}, {u"blue", 0xFF0000FF}, {u"cyan", 0xFF00FFFF}, {u"darkBlue", 0xFF00008B},
        {u"darkCyan", 0xFF008B8B}, {u"darkGray", 0xFFA9A9A9}, {u"darkGreen", 0xFF006400},
        {u"darkMagenta", 0xFF800080}, {u"darkRed", 0xFF8B0000}, {u"darkYellow", 0xFF808000},
        {u"green", 0xFF00FF00}, {u"lightGray", 0xFFD3D3D3}, {u"magenta", 0xFFFF00FF}, {u"red", 0xFFFF0000},
        {u"white", 0xFFFFFFFF}, {u"yellow", 0xFFFFFF00}};
    return lookup(S, table, TRVColor(0));
}

// ---------------------------------------------------------------- paragraph values

void RVReadOOXMLAutoSpacing(const TRVXMLNode& Node, bool& BeforeAuto, bool& AfterAuto, TOOXMLParaProps& Props) {
    // The presence of the attribute is tested apart from its value, so that an explicit "0" is
    // recorded as given. It can then switch off an automatic spacing that a style turned on;
    // without the attribute the flag and the set stay untouched.
    if (RVHasXMLAttr(Node, "w:beforeAutospacing")) {
        BeforeAuto = RVIsOOXMLAttrOn(Node, "w:beforeAutospacing");
        Props.Include(rppSpBefore);
    }
    if (RVHasXMLAttr(Node, "w:afterAutospacing")) {
        AfterAuto = RVIsOOXMLAttrOn(Node, "w:afterAutospacing");
        Props.Include(rppSpAfter);
    }
}

// Each number is stored over the current value, and its member is included when the attribute is
// there. Text that is not a number keeps the old value but still marks the property as given. The
// space before and after is handled first, so it is kept even when the line rule further down is
// not understood.
void RVReadOOXMLSpacing(const TRVXMLNode& Node, Integer& SpaceBeforeTw, Integer& SpaceAfterTw, Integer& LineSpacing,
                        bool& LineSpacingMulti, TOOXMLParaProps& Props) {
    S v = attr(Node, "w:before");
    if (!v.empty()) {
        SpaceBeforeTw = toInt(v, SpaceBeforeTw);
        Props.Include(rppSpBefore);
    }
    v = attr(Node, "w:after");
    if (!v.empty()) {
        SpaceAfterTw = toInt(v, SpaceAfterTw);
        Props.Include(rppSpAfter);
    }
    S rule = attr(Node, "w:lineRule");
    S line = attr(Node, "w:line");
    // An element with neither gives only the space around the paragraph: the line spacing stays
    // as the style or an earlier element gave it.
    if (rule.empty() && line.empty()) return;
    // The three forms share one integer and one flag. "atLeast" with 240 gives 240 with the flag
    // off, "exact" with 240 gives -240 with the flag off, and "auto" or no rule with 360 gives 360
    // with the flag on. Number and flag have to be changed together, or the number would be read
    // in the wrong unit.
    if (rule == u"atLeast") {
        LineSpacing = toInt(line, LineSpacing);
        LineSpacingMulti = false;
    } else if (rule == u"exact") {
        // A negative value means exactly that spacing.
        LineSpacing = -toInt(line, LineSpacing);
        LineSpacingMulti = false;
    } else if (rule.empty() || rule == u"auto") {
        LineSpacing = toInt(line, LineSpacing);
        LineSpacingMulti = true;
    } else {
        // An unknown rule leaves the line spacing alone and is not marked as given, so the value
        // of the style stays in force.
        return;
    }
    Props.Include(rppSpLine);
}

// Reads the indents into the current values and marks those that were given. RightToLeft matters
// just for the direction-relative names: in a right-to-left paragraph "w:start" is the right side
// and "w:end" the left one.
void RVReadOOXMLIndents(const TRVXMLNode& Node, Integer& LeftTw, Integer& RightTw, Integer& FirstTw,
                        TOOXMLParaProps& Props, bool RightToLeft) {
    // "w:start" and "w:end" are the later, direction-relative names of the sides (written by
    // some producers instead of "w:left" and "w:right"); the older name wins when a file has
    // both.
    const std::string_view leftLater = RightToLeft ? "w:end" : "w:start";
    const std::string_view rightLater = RightToLeft ? "w:start" : "w:end";
    S v = attr(Node, "w:left");
    if (v.empty()) v = attr(Node, leftLater);
    if (!v.empty()) {
        LeftTw = toInt(v, LeftTw);
        Props.Include(rppIndLeft);
    }
    v = attr(Node, "w:right");
    if (v.empty()) v = attr(Node, rightLater);
    if (!v.empty()) {
        RightTw = toInt(v, RightTw);
        Props.Include(rppIndRight);
    }
    v = attr(Node, "w:firstLine");
    if (!v.empty()) {
        FirstTw = toInt(v, FirstTw);
        Props.Include(rppIndFirstLine);
    } else {
        v = attr(Node, "w:hanging");
        if (!v.empty()) {
            // A hanging indent is stored as a negative first-line indent, so "360" gives -360. The
            // default is negated as well, so that text that is not a number brings back the old
            // FirstTw after the two sign changes.
            FirstTw = -toInt(v, -FirstTw);
            Props.Include(rppIndFirstLine);
        }
    }
}

namespace {
// GetTabAt through a position index built once, so merging many tabs costs linear time (the
// list's own GetTabAt searches from the start for every position).
class TTabPositionIndex {
public:
    // The index borrows the tabs of the list and does not own them. It must not outlive the list,
    // and tabs should not be removed from the list or moved by other code while it is in use. When
    // the list already has two tabs at one position, emplace keeps the first.
    explicit TTabPositionIndex(TRVRTFTabList* Tabs) : FTabs(Tabs) {
        for (Integer i = 0; i < Tabs->Count(); ++i) FIndex.emplace(Tabs->Items(i)->PositionTW(), Tabs->Items(i));
    }
    TRVRTFTab* GetTabAt(Integer PositionTw) {
        // One emplace does both the search and the reservation of the place. The null pointer is a
        // placeholder that is replaced at once when the position is new, so callers get a real tab
        // in both cases.
        auto [it, added] = FIndex.emplace(PositionTw, nullptr);
        if (added) {
            it->second = FTabs->AddNew();
            it->second->SetPositionTW(PositionTw);
        }
        return it->second;
    }

private:
    TRVRTFTabList* FTabs;
    std::unordered_map<Integer, TRVRTFTab*> FIndex;
};
}  // namespace

// Merges the w:tab children into the list by position. A tab at a position that the list already
// has is changed in place, so reading the same definition twice makes no duplicates. Without a
// list nothing is read.
void RVReadOOXMLTabs(const TRVXMLNode& Node, TRVRTFTabList* Tabs) {
    if (!Tabs) return;
    TTabPositionIndex index(Tabs);
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (RVGetXMLNodeNameA(c) != "w:tab") continue;
        S pos = attr(c, "w:pos");
        Integer p;
        // The position is checked before the tab is looked up, because GetTabAt creates a tab for
        // a position it does not know. A tab without a usable position therefore leaves no trace
        // in the list.
        if (!tryInt(pos, p)) continue;
        TRVRTFTab* tab = index.GetTabAt(p);
        S val = RVGetOOXMLVal(c);
        if (!val.empty()) RVParseOOXMLTabAlign(val, tab);
        S leader = attr(c, "w:leader");
        if (!leader.empty()) tab->SetLeader(RVParseOOXMLTabLeader(leader));
    }
}

// Three answers are needed: a missing element leaves the decision to the defaults, while a present
// one says on or off explicitly. An element without a value means on.
TRVRTFParaWidowOrphanControl RVReadOOXMLWidowControl(const TRVXMLNode& Node) {
    if (!Node) return rtf_woc_Default;
    return RVIsOOXMLOnValue(RVGetOOXMLVal(Node)) ? rtf_woc_On : rtf_woc_Off;
}

TRVRTFAlignment RVParseOOXMLAlignment(const TRVUnicodeString& S) {
    // "left", "start", an empty value and unknown names are not in the table and come out as left
    // alignment.
    static const std::pair<const char16_t*, TRVRTFAlignment> table[] = {
        {u"right", rtf_al_Right}, {u"end", rtf_al_Right}, {u"center", rtf_al_Center}, {u"both", rtf_al_Justify},
        {u"distribute", rtf_al_Distribute}};
    return lookup(S, table, rtf_al_Left);
}

void RVParseOOXMLTabAlign(const TRVUnicodeString& S, TRVRTFTab* Tab) {
    // Both flags are reset first because the tab may be an existing one found by position: a tab
    // that was cleared before and is now defined again must not stay deleted.
    Tab->SetIsListTab(false);
    Tab->SetIsDeletedTab(false);
    if (S == u"center") Tab->SetAlign(rtf_tab_Center);
    else if (S == u"right" || S == u"end") Tab->SetAlign(rtf_tab_Right);
    else if (S == u"left") Tab->SetAlign(rtf_tab_Left);
    else if (S == u"decimal") Tab->SetAlign(rtf_tab_Decimal);
    else if (S == u"num") {
        // A "num" tab is the tab after a list number. It is marked as a list tab in addition to
        // its alignment, so that later code can tell it from an ordinary decimal tab.
        Tab->SetAlign(rtf_tab_Decimal);
        Tab->SetIsListTab(true);
    } else if (S == u"clear") {
        // A cleared tab is not taken out of the list but flagged. The flag has to travel with the
        // tab when tabs are merged by position, so that it can cancel a tab that a lower layer
        // defined there.
        Tab->SetIsDeletedTab(true);
    }
}

TRVRTFTabLeader RVParseOOXMLTabLeader(const TRVUnicodeString& S) {
    // Leaders that are not listed, "none" included, give no leader.
    static const std::pair<const char16_t*, TRVRTFTabLeader> table[] = {
        {u"dot", rtf_tl_Dot}, {u"hyphen", rtf_tl_Hyphen}, {u"middleDot", rtf_tl_MiddleDot},
        {u"underscore", rtf_tl_Underline}, {u"heavy", rtf_tl_EqualSign}};
    return lookup(S, table, rtf_tl_None);
}

// ---------------------------------------------------------------- borders and run values

TRVRTFBorderType RVParseOOXMLBorderType(const TRVUnicodeString& S) {
    // The empty text is refused before the search, since the name table has an empty entry that
    // stands for no type. Names that are not in the table give no border, too.
    if (S.empty()) return rtf_brdr_None;
    for (int i = 0; i < 28; ++i)
        if (i != 3 && S == BorderNames[i]) return static_cast<TRVRTFBorderType>(i);
    return rtf_brdr_None;
}

// Reads one border element into Side. The part of the set to fill is named by SetSide and not
// taken from Side, so the same function serves the outer sides and the inside borders of tables.
// Each of type, colour, spacing and width is marked separately, which lets a later layer change
// the colour and keep the width.
void RVReadOOXMLBorderSide(const TRVXMLNode& Node, TRVRTFBorderSide* Side, TOOXMLBorderProps& Props,
                           TRVOOXMLBorderSideIndex SetSide, const TRVStringList* ThemeColors) {
    if (!Node || !Side) return;
    S v = RVGetOOXMLVal(Node);
    if (!v.empty()) {
        Side->SetBorderType(RVParseOOXMLBorderType(v));
        Props.Include(RVOOXMLBorderMember(SetSide, rvobpType));
    }
    if (RVHasOOXMLAttr(Node, "w:color") || RVHasOOXMLAttr(Node, "w:themeColor")) {
        // A colour that is written but is neither hexadecimal nor known to the theme, such as
        // "auto", becomes opaque black.
        Side->SetColor(RVReadOOXMLColor(Node, 0xFF000000u, ThemeColors, "w:themeTint", "w:themeShade", "w:themeColor", "w:color"));
        Props.Include(RVOOXMLBorderMember(SetSide, rvobpColor));
    }
    v = attr(Node, "w:space");
    if (!v.empty()) {
        Side->SetSpaceTw(borderSpacingTw(v));
        Props.Include(RVOOXMLBorderMember(SetSide, rvobpSpacing));
    }
    v = attr(Node, "w:sz");
    if (!v.empty()) {
        // The file gives the width in eighths of a point: "4" is half a point and becomes 4 *
        // 12700 / 8 = 6350 EMU. The spacing above is in whole points, so there "4" becomes 80
        // twips.
        Side->SetWidthEMU(borderWidthEMU(v));
        Props.Include(RVOOXMLBorderMember(SetSide, rvobpWidth));
    }
}

// Picks the side object out of a paragraph border and passes the matching member index along, so
// that the side that is written and the side that is marked cannot differ.
void RVReadOOXMLBorderSideAt(const TRVXMLNode& Node, TRVRTFParaBorder* Border, TRVRTFSide Side,
                             TOOXMLBorderProps& Props, const TRVStringList* ThemeColors) {
    if (!Node || !Border) return;
    RVReadOOXMLBorderSide(Node, Border->GetSides(Side), Props, RVOOXMLBorderSideOf(Side), ThemeColors);
}

// Reads the children of a border container such as w:tblBorders. The older side names are tried
// before the direction-relative ones, whose meaning is swapped in right-to-left content. A child
// that is missing changes nothing, because the functions called here return at once for an empty
// node.
void RVReadOOXMLBorders(const TRVXMLNode& Node, TRVRTFParaBorder* Border, TOOXMLBorderProps& Props,
                        const TRVStringList* ThemeColors, TRVRTFBorderSide* InsideH, TRVRTFBorderSide* InsideV,
                        bool RightToLeft) {
    if (!Node) return;
    RVReadOOXMLBorderSideAt(child(Node, "w:top"), Border, rtf_side_Top, Props, ThemeColors);
    // "w:start" and "w:end": the later, direction-relative names of the sides.
    const std::string_view leftLater = RightToLeft ? "w:end" : "w:start";
    const std::string_view rightLater = RightToLeft ? "w:start" : "w:end";
    TRVXMLNode left = child(Node, "w:left"), right = child(Node, "w:right");
    RVReadOOXMLBorderSideAt(left ? left : child(Node, leftLater), Border, rtf_side_Left, Props, ThemeColors);
    RVReadOOXMLBorderSideAt(child(Node, "w:bottom"), Border, rtf_side_Bottom, Props, ThemeColors);
    RVReadOOXMLBorderSideAt(right ? right : child(Node, rightLater), Border, rtf_side_Right, Props, ThemeColors);
    // The inside borders exist for tables. Callers that have no place for them, such as those for
    // paragraphs, pass null and the elements are skipped.
    if (InsideH) RVReadOOXMLBorderSide(child(Node, "w:insideH"), InsideH, Props, rvobsInsideH, ThemeColors);
    if (InsideV) RVReadOOXMLBorderSide(child(Node, "w:insideV"), InsideV, Props, rvobsInsideV, ThemeColors);
}

// A border around text has one set of values for its four sides, so it is stored in the character
// properties themselves and uses its own members instead of the side-and-part members.
void RVReadOOXMLRunBorder(const TRVXMLNode& Node, TRVRTFCharProperties* CharProps, TOOXMLTextProps& Props,
                          const TRVStringList* ThemeColors) {
    if (!Node || !CharProps) return;
    S v = RVGetOOXMLVal(Node);
    if (!v.empty()) {
        CharProps->SetBorderType(RVParseOOXMLBorderType(v));
        Props.Include(rtpBdrType);
    }
    v = attr(Node, "w:sz");
    if (!v.empty()) {
        CharProps->SetBorderWidthEMU(borderWidthEMU(v));
        Props.Include(rtpBdrWidth);
    }
    if (RVHasOOXMLAttr(Node, "w:color") || RVHasOOXMLAttr(Node, "w:themeColor")) {
        // The fallback is the border colour already set, unlike for paragraph and table borders,
        // where it is black. An automatic colour thus keeps what the style gave.
        CharProps->SetBorderColor(RVReadOOXMLColor(Node, CharProps->BorderColor(), ThemeColors, "w:themeTint",
                                                   "w:themeShade", "w:themeColor", "w:color"));
        Props.Include(rtpBdrColor);
    }
    v = attr(Node, "w:space");
    if (!v.empty()) {
        CharProps->SetBorderSpacingTw(borderSpacingTw(v));
        Props.Include(rtpBdrSpacing);
    }
}

// The result says whether the text is underlined at all. For "none" Type is left untouched; for
// another name it is first set to the normal line, so a name that the table lacks still gives a
// visible underline.
bool RVParseOOXMLUnderlineType(const TRVUnicodeString& S, TRVRTFUnderlineType& Type) {
    if (S == u"none") return false;
    Type = rtf_rvut_Normal;
    // The standard's name of dot-dot-dash, besides the one the DOCX writer writes.
    if (S == u"dotDotDash") {
        Type = rtf_rvut_DashDotDotted;
        return true;
    }
    for (int i = 0; i < 13; ++i)
        if (S == UnderlineNames[i]) Type = static_cast<TRVRTFUnderlineType>(i);
    return true;
}

void RVReadOOXMLUnderline(const TRVXMLNode& Node, TRVRTFCharProperties* CharProps, TOOXMLTextProps& Props,
                          const TRVStringList* ThemeColors) {
    if (!Node || !CharProps) return;
    S v = RVGetOOXMLVal(Node);
    if (!v.empty()) {
        TRVRTFUnderlineType type = CharProps->UnderlineType();
        bool on = RVParseOOXMLUnderlineType(v, type);
        CharProps->ChangeFontStyleNormal(fmx::fsUnderline, on);
        CharProps->SetUnderlineType(type);
        // Style flag and line type are marked together because both come from the one value. If
        // just the type were marked, a later copy would change the kind of line without switching
        // the underline on or off.
        Props.Include(rtpU).Include(rtpUType);
    }
    if (RVHasOOXMLAttr(Node, "w:color") || RVHasOOXMLAttr(Node, "w:themeColor")) {
        // The fallback is the current text colour, so an underline with an automatic colour takes
        // the colour of its text. The text colour should therefore be read before the underline.
        CharProps->SetUnderlineColor(RVReadOOXMLColor(Node, CharProps->Color(), ThemeColors, "w:themeTint",
                                                      "w:themeShade", "w:themeColor", "w:color"));
        Props.Include(rtpUColor);
    }
}

// An absent element and "baseline" both give normal text, since neither is one of the two names
// tested here.
TRVRTFSScriptType RVReadOOXMLVertAlign(const TRVXMLNode& Node) {
    S v = RVGetOOXMLVal(Node);
    if (v == u"subscript") return rtf_ss_Subscript;
    if (v == u"superscript") return rtf_ss_Superscript;
    return rtf_ss_Normal;
}

// ---------------------------------------------------------------- table values

Integer RVReadOOXMLTableWidth(const TRVXMLNode& Node, bool AllowPct) {
    // Packs two units into one integer: a positive result is in twips, a negative one is a
    // percentage value with its sign changed. With AllowPct a width of "5000" and type "pct" gives
    // -5000; without it, percentages give 0. The type "nil" gives 0 before the number is even
    // read.
    S type = attr(Node, "w:type");
    if (type == u"nil") return 0;
    Integer w = RVGetOOXMLIntAttr(Node, "w:w", 0);
    if (type == u"pct") return AllowPct ? -w : 0;
    return w;
}

// The result tells "nil" apart from a real zero: "nil" gives 0 and false, a percentage gives 0 and
// true, and other types give the number of w:w and true. Value is set in each case.
bool RVReadOOXMLWidthValue(const TRVXMLNode& Node, Integer& Value) {
    S type = attr(Node, "w:type");
    if (type == u"nil") {
        Value = 0;
        return false;
    }
    Value = type == u"pct" ? 0 : RVGetOOXMLIntAttr(Node, "w:w", 0);
    return true;
}

void RVReadOOXMLCellMargins(const TRVXMLNode& Node, TRVRTFRowProperties* Row, TOOXMLTableProps& Props) {
    if (!Node || !Row) return;
    // "w:start" and "w:end" stand for the left and right sides when the older names are absent.
    const bool hasLeft = bool(child(Node, "w:left")), hasRight = bool(child(Node, "w:right"));
    // The children are walked in document order and sorted to sides by name. A later element for
    // the same side replaces the earlier one, and names that are not a side are passed over before
    // anything is written.
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (!RVIsXMLElement(c)) continue;
        std::string_view n = RVGetXMLNodeNameA(c);
        TRVRTFSide side;
        TOOXMLTableProp member;
        if (n == "w:left" || (n == "w:start" && !hasLeft)) side = rtf_side_Left, member = rtbpTblCellMarL;
        else if (n == "w:top") side = rtf_side_Top, member = rtbpTblCellMarT;
        else if (n == "w:right" || (n == "w:end" && !hasRight)) side = rtf_side_Right, member = rtbpTblCellMarR;
        else if (n == "w:bottom") side = rtf_side_Bottom, member = rtbpTblCellMarB;
        else continue;
        // Percentages are not allowed for margins and count as 0. The use flag is set even for 0,
        // because an explicit zero margin must win over the default margin of the table.
        Row->FPaddingTw[side] = RVReadOOXMLTableWidth(c, false);
        Row->FUsePadding[side] = true;
        Props.Include(member);
    }
}

// A missing element and unknown names give top alignment.
TRVRTFVAlign RVReadOOXMLCellVAlign(const TRVXMLNode& Node) {
    S v = RVGetOOXMLVal(Node);
    if (v == u"bottom") return rtf_val_Bottom;
    if (v == u"center") return rtf_val_Center;
    return rtf_val_Top;
}

// Just "fixed" turns the automatic layout off; a missing element or attribute means autofit.
bool RVIsOOXMLAutofitLayout(const TRVXMLNode& Node) { return attr(Node, "w:type") != u"fixed"; }

TRVOOXMLTableLooks RVReadOOXMLTableLook(const TRVXMLNode& Node) {
    TRVOOXMLTableLooks r;
    // The older form: one hexadecimal w:val of bits (first row 0x20, last row 0x40, first column
    // 0x80, last column 0x100, no horizontal bands 0x200, no vertical bands 0x400), read when
    // none of the attributes of the newer form is written.
    static constexpr std::string_view LookAttrs[] = {"w:firstRow", "w:lastRow", "w:firstColumn", "w:lastColumn",
                                                     "w:noHBand", "w:noVBand"};
    const S hex = attr(Node, "w:val");
    if (!hex.empty() && std::none_of(std::begin(LookAttrs), std::end(LookAttrs),
                                     [&](std::string_view a) { return RVHasXMLAttr(Node, a); })) {
        // Example: "04A0" is 0x400 + 0x80 + 0x20, so it gives the first row, the first column and,
        // as bit 0x200 is not set, horizontal bands, while 0x400 suppresses the vertical ones. The
        // two band bits are negative, which is why their tests are inverted.
        Integer bits = 0;
        for (char16_t ch : hex) {
            const Integer d = rtl::HexDigitValue(ch);
            // A character that is not a hexadecimal digit makes the whole value unusable, so no
            // look is returned, not even the part read so far.
            if (d < 0) return r;
            // The mask keeps the low 16 bits at each step, so an overlong value cannot overflow
            // the integer. The bits tested below all lie within those 16.
            bits = (bits << 4 | d) & 0xFFFF;
        }
        if (bits & 0x20) r.Include(rvooxmltlFirstRow);
        if (bits & 0x40) r.Include(rvooxmltlLastRow);
        if (bits & 0x80) r.Include(rvooxmltlFirstColumn);
        if (bits & 0x100) r.Include(rvooxmltlLastColumn);
        if (!(bits & 0x200)) r.Include(rvooxmltlHBand);
        if (!(bits & 0x400)) r.Include(rvooxmltlVBand);
        return r;
    }
    if (RVIsOOXMLAttrOn(Node, "w:firstRow")) r.Include(rvooxmltlFirstRow);
    if (RVIsOOXMLAttrOn(Node, "w:lastRow")) r.Include(rvooxmltlLastRow);
    if (RVIsOOXMLAttrOn(Node, "w:firstColumn")) r.Include(rvooxmltlFirstColumn);
    if (RVIsOOXMLAttrOn(Node, "w:lastColumn")) r.Include(rvooxmltlLastColumn);
    // Banding only when "no banding" is given and off.
    S v = attr(Node, "w:noHBand");
    if (!v.empty() && !RVIsOOXMLOnValue(v)) r.Include(rvooxmltlHBand);
    v = attr(Node, "w:noVBand");
    if (!v.empty() && !RVIsOOXMLOnValue(v)) r.Include(rvooxmltlVBand);
    return r;
}

TRVOOXMLCnfStyle RVReadOOXMLCnfStyle(const TRVXMLNode& Node) {
    TRVOOXMLCnfStyle r;
    // No element means no conditional formatting, so the empty set is returned.
    if (!Node) return r;
    static const std::pair<const char*, TRVRTFTableStyleOverrideType> table[] = {
        {"w:oddHBand", rtf_tsot_Band1Horz}, {"w:oddVBand", rtf_tsot_Band1Vert},
        {"w:evenHBand", rtf_tsot_Band2Horz}, {"w:evenVBand", rtf_tsot_Band2Vert},
        {"w:firstColumn", rtf_tsot_FirstCol}, {"w:firstRow", rtf_tsot_HeadingRow},
        {"w:lastColumn", rtf_tsot_LastCol}, {"w:lastRow", rtf_tsot_LastRow},
        {"w:firstRowLastColumn", rtf_tsot_neCell}, {"w:firstRowFirstColumn", rtf_tsot_nwCell},
        {"w:lastRowLastColumn", rtf_tsot_seCell}, {"w:lastRowFirstColumn", rtf_tsot_swCell}};
    // The older form: a w:val of twelve "0"/"1" characters (first row, last row, first column,
    // last column, odd and even vertical band, odd and even horizontal band, then the corner
    // cells north-west, north-east, south-west, south-east), read when none of the attributes of
    // the newer form is written.
    const S bits = attr(Node, "w:val");
    if (!bits.empty() && std::none_of(std::begin(table), std::end(table),
                                      [&](const auto& row) { return RVHasXMLAttr(Node, row.first); })) {
        static constexpr TRVRTFTableStyleOverrideType order[] = {
            rtf_tsot_HeadingRow, rtf_tsot_LastRow, rtf_tsot_FirstCol, rtf_tsot_LastCol,
            rtf_tsot_Band1Vert,  rtf_tsot_Band2Vert, rtf_tsot_Band1Horz, rtf_tsot_Band2Horz,
            rtf_tsot_nwCell,     rtf_tsot_neCell,  rtf_tsot_swCell,  rtf_tsot_seCell};
        // The position of the character chooses the part: "100000000000" gives just the heading
        // row. A shorter text leaves the remaining parts off, and characters after the twelfth are
        // ignored.
        for (size_t i = 0; i < bits.size() && i < std::size(order); ++i)
            if (bits[i] == u'1') r.Include(order[i]);
        return r;
    }
    for (const auto& [name, member] : table)
        if (RVIsOOXMLAttrOn(Node, name)) r.Include(member);
    return r;
}

bool RVParseVMLStyle(const TRVUnicodeString& S, std::unique_ptr<TRVStringList>& List) {
    // The declaration parser refuses a list that ends with its separator: the separator (and
    // blanks around it) is dropped first, so "width:10pt;height:5pt;" keeps both declarations.
    size_t end = S.size();
    while (end > 0 && (S[end - 1] == u';' || S[end - 1] == u' ' || S[end - 1] == u'\t' || S[end - 1] == u'\r' ||
                       S[end - 1] == u'\n'))
        --end;
    // List is filled by the declaration parser, whose answer is passed on unchanged. The readers
    // of VML positions and sizes below look their properties up in such a list.
    return RVParseCSSDeclarations(S.substr(0, end), List);
}

bool RVParseOOXMLTableStyleOverride(const TRVXMLNode& Node, TRVRTFTableStyleOverrideType& Type) {
    // The numbers are the values of the TRVRTFTableStyleOverrideType members and are cast back
    // below, so they have to follow that enum. They are kept as plain integers so that -1 can
    // stand for a name that is not found.
    static const std::pair<const char16_t*, int> table[] = {
        {u"band1Horz", 0}, {u"band1Vert", 1}, {u"band2Horz", 2}, {u"band2Vert", 3}, {u"firstCol", 4},
        {u"firstRow", 5}, {u"lastCol", 6}, {u"lastRow", 7}, {u"neCell", 8}, {u"nwCell", 9},
        {u"seCell", 10}, {u"swCell", 11}, {u"wholeTable", 12}};
    int v = lookup(attr(Node, "w:type"), table, -1);
    if (v < 0) return false;
    Type = static_cast<TRVRTFTableStyleOverrideType>(v);
    return true;
}

// ---------------------------------------------------------------- numbering and sections

bool RVParseOOXMLListType(const TRVUnicodeString& S, TRVRTFParaListType& ListType) {
    // The result false means a level without a number, and ListType is then left untouched.
    // Numbering styles that the table lacks are shown as decimal numbers, so that the item does
    // not lose its number altogether.
    if (S == u"none") return false;
    static const std::pair<const char16_t*, TRVRTFParaListType> table[] = {
        {u"bullet", rtf_pn_Bullet}, {u"lowerLetter", rtf_pn_LowerLetter}, {u"upperLetter", rtf_pn_UpperLetter},
        {u"lowerRoman", rtf_pn_LowerRoman}, {u"upperRoman", rtf_pn_UpperRoman},
        {u"decimalZero", rtf_pn_DecimalLeadingZero}};
    ListType = lookup(S, table, rtf_pn_Decimal);
    return true;
}

bool RVParseOOXMLPageNumberType(const TRVUnicodeString& S, TRVRTFPageNumberType& Type) {
    // Works like the list type: "none" gives false and keeps Type, and formats that are not in the
    // table fall back to decimal page numbers.
    if (S == u"none") return false;
    static const std::pair<const char16_t*, TRVRTFPageNumberType> table[] = {
        {u"lowerLetter", rtf_pntLowerAlpha}, {u"upperLetter", rtf_pntUpperAlpha},
        {u"lowerRoman", rtf_pntLowerRoman}, {u"upperRoman", rtf_pntUpperRoman},
        {u"numberInDash", rtf_pntDecimalDash}};
    Type = lookup(S, table, rtf_pntDecimal);
    return true;
}

// An absent element gives a tab after the number, just as an explicit "tab" does.
TRVRTFLevelFollow97 RVParseOOXMLLevelSuffix(const TRVUnicodeString& S) {
    if (S == u"space") return rtf_lf_Space;
    if (S == u"nothing") return rtf_lf_None;
    return rtf_lf_Tab;
}

TRVUnicodeString RVConvertOOXMLLevelText(const TRVUnicodeString& S) {
    // One pass from the start gives the same result as the backward scan with deletions: a "%"
    // followed by a digit 1..9 becomes the level's placeholder character.
    TRVUnicodeString r;
    r.reserve(S.size() + 1);
    for (size_t i = 0; i < S.size(); ++i) {
        // Example: "%1.%2)" becomes the characters 0, ".", 1, ")" with the length 4 in front.
        // Placeholders count from 0 while the file counts from 1. The bounds check comes before
        // the look at the next character, so a "%" at the end of the text stays a plain "%", as
        // does one that is followed by "0".
        if (S[i] == u'%' && i + 1 < S.size() && S[i + 1] >= u'1' && S[i + 1] <= u'9') {
            r += Char(S[i + 1] - u'1');
            ++i;
        } else {
            r += S[i];
        }
    }
    // The length prefix is one character; a longer text keeps the low bits (as a character code).
    return Char(r.size() & 0xFFFF) + r;
}

// Reads the indents and the number tab of a list level. The set of defined properties is copied at
// the start, extended along the way and written back once at the end, so properties that were
// defined before this call stay defined.
void RVReadOOXMLLevelParaProps(const TRVXMLNode& Node, TRVRTFListLevel97* Level) {
    if (!Node || !Level) return;
    TRVRTFMarkerProps97 defined = Level->DefinedProperties97();
    if (TRVXMLNode ind = child(Node, "w:ind")) {
        S v = attr(ind, "w:left");
        if (v.empty()) v = attr(ind, "w:start");
        if (!v.empty()) {
            Level->SetLeftIndentTw(toInt(v, Level->LeftIndentTw()));
            defined.Include(rtfmp_LeftIndent);
        }
        v = attr(ind, "w:firstLine");
        if (!v.empty()) {
            Level->SetFirstIndentTw(toInt(v, Level->FirstIndentTw()));
            defined.Include(rtfmp_FirstIndent);
        } else {
            v = attr(ind, "w:hanging");
            if (!v.empty()) {
                // As for paragraphs, hanging is stored as a negative first indent, and the doubly
                // negated default keeps the old value when the text is not a number.
                Level->SetFirstIndentTw(-toInt(v, -Level->FirstIndentTw()));
                defined.Include(rtfmp_FirstIndent);
            }
        }
    }
    if (TRVXMLNode tabs = child(Node, "w:tabs")) {
        for (TRVXMLNode c = RVGetXMLFirstChild(tabs); c; c = c.NextSibling()) {
            // The one tab that matters to a level is the "num" tab, which sets the position after
            // the number; other tabs are skipped. If there are several, the last one with a
            // readable position stays.
            if (RVGetXMLNodeNameA(c) != "w:tab" || RVGetOOXMLVal(c) != u"num") continue;
            Integer pos;
            if (!tryInt(attr(c, "w:pos"), pos)) continue;
            Level->SetTabPosTw(pos);
            defined.Include(rtfmp_TabPos);
        }
    }
    Level->SetDefinedProperties97(defined);
}

// Reads the formatting of the list number itself. A style that is not mentioned is not marked as
// defined, so it can still come from elsewhere; one that is mentioned as off is passed on as off
// together with its marker property.
void RVReadOOXMLLevelRunProps(const TRVXMLNode& Node, TRVRTFListLevel97* Level, const TRVStringList* ThemeColors) {
    if (!Node || !Level) return;
    static const std::pair<const char*, std::pair<fmx::TFontStyle, TRVRTFMarkerProp>> styles[] = {
        {"w:b", {fmx::fsBold, rtfmp_Bold}}, {"w:i", {fmx::fsItalic, rtfmp_Italic}},
        {"w:strike", {fmx::fsStrikeOut, rtfmp_StrikeOut}}};
    for (const auto& [name, what] : styles)
        if (TRVXMLNode c = child(Node, name)) Level->ChangeFontStyle(what.first, RVIsOOXMLOnValue(RVGetOOXMLVal(c)), what.second);
    if (TRVXMLNode u = child(Node, "w:u")) {
        S v = RVGetOOXMLVal(u);
        // A w:u element without a value says nothing about the line, so it is ignored here, unlike
        // w:b or w:i, where a missing value means on.
        if (!v.empty()) Level->ChangeFontStyle(fmx::fsUnderline, v != u"none", rtfmp_Underline);
    }
    if (TRVXMLNode sz = child(Node, "w:sz")) {
        // The size is written in half-points: "24" gives 12. The level stores whole points, so an
        // odd number such as "21" (10.5) is rounded. A missing or unreadable value counts as 24.
        Level->SetFontSize(RVRoundFloat(toInt(RVGetOOXMLVal(sz), 24) / 2.0));
        Level->FFontSizeDefined = true;
        Level->SetDefinedProperties(Level->DefinedProperties() + TRVRTFMarkerProps{rtfmp_Size});
    }
    if (TRVXMLNode color = child(Node, "w:color")) {
        if (RVHasOOXMLAttr(color, "w:val") || RVHasOOXMLAttr(color, "w:themeColor")) {
            // The attribute with the direct colour is "w:val" here and not "w:color" as for
            // borders. When the value cannot be used, the current colour of the level is the
            // fallback.
            Level->SetColor(RVReadOOXMLColor(color, Level->Color(), ThemeColors, "w:themeTint", "w:themeShade",
                                             "w:themeColor", "w:val"));
            Level->SetDefinedProperties(Level->DefinedProperties() + TRVRTFMarkerProps{rtfmp_Color});
        }
    }
}

// "first" and "even" choose the special pages. "default", an empty value and anything else give
// the ordinary header or footer.
TRVRTFHeaderFooterType RVParseOOXMLHeaderFooterType(const TRVUnicodeString& S, bool IsHeader) {
    if (S == u"first") return IsHeader ? rtf_hf_HeaderF : rtf_hf_FooterF;
    if (S == u"even") return IsHeader ? rtf_hf_HeaderL : rtf_hf_FooterL;
    return IsHeader ? rtf_hf_Header : rtf_hf_Footer;
}

// These five functions differ just in their table and enum. False means that the element is not
// one of the known properties, and then Prop must not be used.
bool RVGetOOXMLParaProp(std::string_view QName, TOOXMLParaProp& Prop) { return indexOfName(QName, ParaPropNames, Prop); }
bool RVGetOOXMLTextProp(std::string_view QName, TOOXMLTextProp& Prop) { return indexOfName(QName, TextPropNames, Prop); }
bool RVGetOOXMLCellProp(std::string_view QName, TOOXMLCellProp& Prop) { return indexOfName(QName, CellPropNames, Prop); }
bool RVGetOOXMLRowProp(std::string_view QName, TOOXMLRowProp& Prop) { return indexOfName(QName, RowPropNames, Prop); }
bool RVGetOOXMLTableProp(std::string_view QName, TOOXMLTableProp& Prop) { return indexOfName(QName, TablePropNames, Prop); }

// ---------------------------------------------------------------- drawing and text-box values

TRVRTFBoxWidthType RVParseVMLWidthRelative(const TRVUnicodeString& S) {
    // The names are what the mso-width-relative style property holds. An absent or unknown name
    // gives an absolute width, which RVReadVMLSize takes as the sign not to look for a percentage.
    static const std::pair<const char16_t*, TRVRTFBoxWidthType> table[] = {
        {u"page", rvrtfbwtRelPage}, {u"margin", rvrtfbwtRelMainTextArea},
        {u"left-margin-area", rvrtfbwtRelLeftMargin}, {u"right-margin-area", rvrtfbwtRelRightMargin},
        {u"inner-margin-area", rvrtfbwtRelInnerMargin}, {u"outer-margin-area", rvrtfbwtRelOuterMargin}};
    return lookup(S, table, rvrtfbwtAbsolute);
}

TRVRTFBoxHeightType RVParseVMLHeightRelative(const TRVUnicodeString& S) {
    // The counterpart for heights. An absent or unknown name gives an absolute height.
    static const std::pair<const char16_t*, TRVRTFBoxHeightType> table[] = {
        {u"page", rvrtfbhtRelPage}, {u"margin", rvrtfbhtRelMainTextArea},
        {u"top-margin-area", rvrtfbhtRelTopMargin}, {u"bottom-margin-area", rvrtfbhtRelBottomMargin}};
    return lookup(S, table, rvrtfbhtAbsolute);
}

TRVRTFHorizontalAnchor RVParseVMLHorizontalRelative(const TRVUnicodeString& S) {
    // "margin" and "text" both mean the main text area here. Without a usable name the box is
    // placed relative to the character it is anchored at.
    static const std::pair<const char16_t*, TRVRTFHorizontalAnchor> table[] = {
        {u"page", rvrtfhanPage}, {u"margin", rvrtfhanMainTextArea}, {u"text", rvrtfhanMainTextArea},
        {u"left-margin-area", rvrtfhanLeftMargin}, {u"right-margin-area", rvrtfhanRightMargin},
        {u"inner-margin-area", rvrtfhanInnerMargin}, {u"outer-margin-area", rvrtfhanOuterMargin}};
    return lookup(S, table, rvrtfhanCharacter);
}

TRVRTFVerticalAnchor RVParseVMLVerticalRelative(const TRVUnicodeString& S) {
    // Without a usable name, "text" among them, the box is placed relative to its paragraph.
    static const std::pair<const char16_t*, TRVRTFVerticalAnchor> table[] = {
        {u"line", rvrtfvanLine}, {u"page", rvrtfvanPage}, {u"margin", rvrtfvanMainTextArea},
        {u"top-margin-area", rvrtfvanTopMargin}, {u"bottom-margin-area", rvrtfvanBottomMargin}};
    return lookup(S, table, rvrtfvanParagraph);
}

TRVRTFFloatHorizontalAlignment RVParseVMLHorizontalAlign(const TRVUnicodeString& S) {
    // "outside" is treated as right and, since it is not in the table, "inside" as left, so
    // alignment does not depend on whether the page is odd or even. The DrawingML reader uses this
    // function too, since the words are the same.
    static const std::pair<const char16_t*, TRVRTFFloatHorizontalAlignment> table[] = {
        {u"right", rvrtffphalRight}, {u"outside", rvrtffphalRight}, {u"center", rvrtffphalCenter}};
    return lookup(S, table, rvrtffphalLeft);
}

TRVRTFFloatVerticalAlignment RVParseVMLVerticalAlign(const TRVUnicodeString& S) {
    // Like the horizontal case: "outside" counts as bottom, while "inside", "top" and unknown
    // words come out as top.
    static const std::pair<const char16_t*, TRVRTFFloatVerticalAlignment> table[] = {
        {u"bottom", rvrtffpvalBottom}, {u"outside", rvrtffpvalBottom}, {u"center", rvrtffpvalCenter}};
    return lookup(S, table, rvrtffpvalTop);
}

TRVTextLayout RVParseVMLTextAnchor(const TRVUnicodeString& S) {
    if (S == u"middle") return tlCenter;
    if (S == u"bottom") return tlBottom;
    return tlTop;
}

TRVRTFBoxBorderType RVParseVMLLineStyle(const TRVUnicodeString& S) {
    // Line styles that are not listed become a single line, so an unknown value still draws a
    // border.
    static const std::pair<const char16_t*, TRVRTFBoxBorderType> table[] = {
        {u"thinThin", rvrtfbbtDouble}, {u"thickBetweenThin", rvrtfbbtTriple}, {u"thinThick", rvrtfbbtThickInside},
        {u"thickThin", rvrtfbbtThickOutside}};
    return lookup(S, table, rvrtfbbtSingle);
}

TRVRTFBoxWidthType RVParseDrawingWidthRelative(const TRVUnicodeString& S) {
    // DrawingML writes the same areas as VML but with other spellings, for example "leftMargin"
    // for "left-margin-area", so it needs its own tables. The fallback is the same: an absolute
    // size.
    static const std::pair<const char16_t*, TRVRTFBoxWidthType> table[] = {
        {u"page", rvrtfbwtRelPage}, {u"margin", rvrtfbwtRelMainTextArea}, {u"leftMargin", rvrtfbwtRelLeftMargin},
        {u"rightMargin", rvrtfbwtRelRightMargin}, {u"insideMargin", rvrtfbwtRelInnerMargin},
        {u"outsideMargin", rvrtfbwtRelOuterMargin}};
    return lookup(S, table, rvrtfbwtAbsolute);
}

TRVRTFBoxHeightType RVParseDrawingHeightRelative(const TRVUnicodeString& S) {
    static const std::pair<const char16_t*, TRVRTFBoxHeightType> table[] = {
        {u"page", rvrtfbhtRelPage}, {u"margin", rvrtfbhtRelMainTextArea}, {u"topMargin", rvrtfbhtRelTopMargin},
        {u"bottomMargin", rvrtfbhtRelBottomMargin}};
    return lookup(S, table, rvrtfbhtAbsolute);
}

TRVRTFHorizontalAnchor RVParseDrawingHorizontalRelative(const TRVUnicodeString& S) {
    // "column" and "margin" are not told apart and both give the main text area. "character" is
    // not listed, because it is what the fallback gives.
    static const std::pair<const char16_t*, TRVRTFHorizontalAnchor> table[] = {
        {u"page", rvrtfhanPage}, {u"column", rvrtfhanMainTextArea}, {u"margin", rvrtfhanMainTextArea},
        {u"leftMargin", rvrtfhanLeftMargin}, {u"rightMargin", rvrtfhanRightMargin},
        {u"insideMargin", rvrtfhanInnerMargin}, {u"outsideMargin", rvrtfhanOuterMargin}};
    return lookup(S, table, rvrtfhanCharacter);
}

TRVRTFVerticalAnchor RVParseDrawingVerticalRelative(const TRVUnicodeString& S) {
    // As in the VML version, "paragraph" needs no entry because it is the fallback.
    static const std::pair<const char16_t*, TRVRTFVerticalAnchor> table[] = {
        {u"line", rvrtfvanLine}, {u"page", rvrtfvanPage}, {u"margin", rvrtfvanMainTextArea},
        {u"topMargin", rvrtfvanTopMargin}, {u"bottomMargin", rvrtfvanBottomMargin}};
    return lookup(S, table, rvrtfvanParagraph);
}

TRVTextLayout RVParseDrawingTextAnchor(const TRVUnicodeString& S) {
    // DrawingML shortens the anchors: "ctr" is the centre, "b" the bottom. "t" and the rest give
    // the top.
    if (S == u"ctr") return tlCenter;
    if (S == u"b") return tlBottom;
    return tlTop;
}

TRVRTFBoxBorderType RVParseDrawingCompoundLine(const TRVUnicodeString& S) {
    // The compound line types of DrawingML. "sng" and an absent attribute both end in the single
    // line.
    static const std::pair<const char16_t*, TRVRTFBoxBorderType> table[] = {
        {u"dbl", rvrtfbbtDouble}, {u"tri", rvrtfbbtTriple}, {u"thinThick", rvrtfbbtThickInside},
        {u"thickThin", rvrtfbbtThickOutside}};
    return lookup(S, table, rvrtfbbtSingle);
}

TRVColor RVParseDrawingSystemColor(const TRVUnicodeString& S, TRVColor Default) {
    // System colours are given as constants and not asked from the running system, so a document
    // looks the same on each machine. An unknown name gives Default.
    static const std::pair<const char16_t*, TRVColor> table[] = {
        {u"3dDkShadow", 0xFF696969}, {u"3dLight", 0xFFDCDCDC}, {u"activeBorder", 0xFFD3D3D3},
        {u"activeCaption", 0xFF87CEEB}, {u"window", 0xFFFFFFFF}, {u"appWorkspace", 0xFFA9A9A9},
        {u"background", 0xFF000000}, {u"btnFace", 0xFFD3D3D3}, {u"btnHighlight", 0xFFF5F5F5},
        {u"btnShadow", 0xFFA9A9A9}, {u"btnText", 0xFF000000}, {u"gradientActiveCaption", 0xFFADD8E6},
        {u"gradientInactiveCaption", 0xFFB0C4DE}, {u"grayText", 0xFF696969}, {u"highlight", 0xFF0078FF},
        {u"hotLight", 0xFF1E90FF}, {u"inactiveBorder", 0xFFFFFFFF}, {u"inactiveCaption", 0xFFB0C4DE},
        {u"inactiveCaptionText", 0xFF000000}, {u"infoBk", 0xFFFFFFE0}, {u"infoText", 0xFF000000},
        {u"captionText", 0xFF000000}};
    return lookup(S, table, Default);
}

TRVColor RVParseDrawingPresetColor(const TRVUnicodeString& S, TRVColor Default) {
    // DrawingML shortens the start of some colour names, while the CSS parser knows the long
    // forms: "dkBlue" is looked up as "darkBlue", "ltGray" as "lightGray", "mdBlue" as
    // "mediumBlue". Other names are passed on unchanged.
    TRVUnicodeString name = S;
    if (startsWith(S, u"dk")) name = u"dark" + S.substr(2);
    else if (startsWith(S, u"lt")) name = u"light" + S.substr(2);
    else if (startsWith(S, u"md")) name = u"medium" + S.substr(2);
    fmx::TAlphaColor c = Default;
    // Default is returned explicitly on failure, so the result does not depend on what the parser
    // may have left in c.
    return RVParseCSSColor(name, c) ? c : Default;
}

// Finds a child that may be wrapped in mc:AlternateContent. A direct child wins. Otherwise the
// wrappers are searched in document order, and in each of them the content of mc:Choice is
// preferred to mc:Fallback, so the richer form is used when both contain the element. An empty
// node is the answer when nothing matches.
TRVXMLNode RVFindOOXMLChildAlt(const TRVXMLNode& Node, std::string_view Name, std::string_view NamespaceURI) {
    if (!Node) return {};
    if (TRVXMLNode direct = RVFindXMLChildA(Node, Name, NamespaceURI)) return direct;
    for (TRVXMLNode c = RVGetXMLFirstChild(Node); c; c = c.NextSibling()) {
        if (RVGetXMLNodeNameA(c) != "mc:AlternateContent" || RVGetXMLNamespaceURI(c) != rtl::S(RVMarkupCompatibilityNS))
            continue;
        if (TRVXMLNode n = RVFindXMLChildA(RVFindXMLChildA(c, "mc:Choice", RVMarkupCompatibilityNS), Name, NamespaceURI))
            return n;
        if (TRVXMLNode n = RVFindXMLChildA(RVFindXMLChildA(c, "mc:Fallback", RVMarkupCompatibilityNS), Name, NamespaceURI))
            return n;
    }
    return {};
}

namespace {

S styleValue(const TRVStringList* Style, const char16_t* Name) {
    return Style ? Style->GetUnicodeValue(Name) : S();
}

}  // namespace

// Decides first how the position is meant and then reads the number that belongs to it. A named
// alignment such as "center" comes first, then a percentage, and without either the position is an
// absolute offset. The percentage is not looked at when mso-position-horizontal is present.
void RVReadVMLHorizontalPosition(const TRVStringList* Style, TRVRTFTextBox* Box) {
    if (!Box) return;
    TRVRTFBoxPosition* pos = Box->BoxPosition();
    S v = styleValue(Style, u"mso-position-horizontal");
    if (!v.empty()) {
        if (v == u"absolute") {
            pos->SetHorizontalPositionKind(rvrtffpkAbsPosition);
        } else {
            pos->SetHorizontalPositionKind(rvrtffpkAlignment);
            pos->SetHorizontalAlignment(RVParseVMLHorizontalAlign(v));
        }
    } else if (!(v = styleValue(Style, u"mso-left-percent")).empty()) {
        pos->SetHorizontalPositionKind(rvrtffpkPercentPosition);
        // The style counts in tenths of a percent and the box in thousandths, hence the factor:
        // "500" (50 percent) is stored as 50000. That is the unit in which the DrawingML reader
        // stores its percentages without conversion.
        pos->SetHorizontalOffset(toInt(v, 100) * 100);
    } else {
        pos->SetHorizontalPositionKind(rvrtffpkAbsPosition);
    }
    // The kind is read back because two branches above lead to an absolute position: the explicit
    // "absolute" and the case without any position property. If margin-left is absent or not a
    // length, the earlier offset stays.
    if (pos->HorizontalPositionKind() == rvrtffpkAbsPosition) {
        Integer emu;
        if (RVParseCSSLength(styleValue(Style, u"margin-left"), emu)) pos->SetHorizontalOffset(emu);
    }
    v = styleValue(Style, u"mso-position-horizontal-relative");
    if (!v.empty()) pos->SetHorizontalAnchor(RVParseVMLHorizontalRelative(v));
}

// Follows the same steps as the horizontal reader with the vertical properties and margin-top. The
// two are independent, so a box may be aligned in one direction and have an offset in the other.
void RVReadVMLVerticalPosition(const TRVStringList* Style, TRVRTFTextBox* Box) {
    if (!Box) return;
    TRVRTFBoxPosition* pos = Box->BoxPosition();
    S v = styleValue(Style, u"mso-position-vertical");
    if (!v.empty()) {
        if (v == u"absolute") {
            pos->SetVerticalPositionKind(rvrtffpkAbsPosition);
        } else {
            pos->SetVerticalPositionKind(rvrtffpkAlignment);
            pos->SetVerticalAlignment(RVParseVMLVerticalAlign(v));
        }
    } else if (!(v = styleValue(Style, u"mso-top-percent")).empty()) {
        pos->SetVerticalPositionKind(rvrtffpkPercentPosition);
        // Tenths of a percent become thousandths, as for the horizontal offset.
        pos->SetVerticalOffset(toInt(v, 100) * 100);
    } else {
        pos->SetVerticalPositionKind(rvrtffpkAbsPosition);
    }
    if (pos->VerticalPositionKind() == rvrtffpkAbsPosition) {
        Integer emu;
        if (RVParseCSSLength(styleValue(Style, u"margin-top"), emu)) pos->SetVerticalOffset(emu);
    }
    v = styleValue(Style, u"mso-position-vertical-relative");
    if (!v.empty()) pos->SetVerticalAnchor(RVParseVMLVerticalRelative(v));
}

void RVReadVMLSize(const TRVStringList* Style, TRVRTFTextBox* Box) {
    if (!Box) return;
    TRVRTFBoxProperties* p = Box->BoxProperties();
    p->SetWidthType(RVParseVMLWidthRelative(styleValue(Style, u"mso-width-relative")));
    Integer emu;
    // The plain width is stored before the percentage is looked at. It is the value that remains
    // if the percentage turns out to be unusable and the type goes back to absolute.
    if (RVParseCSSLength(styleValue(Style, u"width"), emu)) p->SetWidth(emu);
    if (p->WidthType() != rvrtfbwtAbsolute) {
        // The percentage is in tenths: "1000", which is also assumed when the property is missing,
        // is the full width and is stored as 100000. A value below 1 cannot give a size, so the
        // box goes back to its plain width.
        Integer pct = toInt(styleValue(Style, u"mso-width-percent"), 1000);
        if (pct < 1) p->SetWidthType(rvrtfbwtAbsolute);
        else p->SetWidth(pct * 100);
    }
    p->SetHeightType(RVParseVMLHeightRelative(styleValue(Style, u"mso-height-relative")));
    if (RVParseCSSLength(styleValue(Style, u"height"), emu)) p->SetHeight(emu);
    if (p->HeightType() != rvrtfbhtAbsolute && p->HeightType() != rvrtfbhtAuto) {
        Integer pct = toInt(styleValue(Style, u"mso-height-percent"), 1000);
        if (pct < 1) p->SetHeightType(rvrtfbhtAbsolute);
        else p->SetHeight(pct * 100);
    }
}

// Reads wp:positionH. Of its possible children a percentage wins over an alignment and that over
// an offset. The search goes through RVFindOOXMLChildAlt at both levels, because the percentage
// element is a later addition that may be written inside mc:AlternateContent, with a plain offset
// as the fallback.
void RVReadDrawingHorizontalPosition(const TRVXMLNode& Anchor, TRVRTFTextBox* Box) {
    if (!Box) return;
    TRVXMLNode ph = RVFindOOXMLChildAlt(Anchor, "wp:positionH", RVWordDrawingNS);
    if (!ph) return;
    TRVRTFBoxPosition* pos = Box->BoxPosition();
    pos->SetHorizontalAnchor(RVParseDrawingHorizontalRelative(attr(ph, "relativeFrom")));
    if (TRVXMLNode pct = RVFindOOXMLChildAlt(ph, "wp14:pctPosHOffset", RVWordDrawing2010NS)) {
        pos->SetHorizontalPositionKind(rvrtffpkPercentPosition);
        // The number is already in thousandths of a percent, so it is stored as it stands, unlike
        // the VML percentage.
        pos->SetHorizontalOffset(toInt(RVGetXMLText(pct), 0));
    } else if (TRVXMLNode al = RVFindOOXMLChildAlt(ph, "wp:align", RVWordDrawingNS)) {
        pos->SetHorizontalPositionKind(rvrtffpkAlignment);
        pos->SetHorizontalAlignment(RVParseVMLHorizontalAlign(RVGetXMLText(al)));
    } else if (TRVXMLNode off = RVFindOOXMLChildAlt(ph, "wp:posOffset", RVWordDrawingNS)) {
        pos->SetHorizontalPositionKind(rvrtffpkAbsPosition);
        // The offset is a plain number of EMU. If the text cannot be read, the box keeps the
        // offset it had.
        pos->SetHorizontalOffset(toInt(RVGetXMLText(off), pos->HorizontalOffset()));
    }
}

void RVReadDrawingVerticalPosition(const TRVXMLNode& Anchor, TRVRTFTextBox* Box) {
    if (!Box) return;
    TRVXMLNode pv = RVFindOOXMLChildAlt(Anchor, "wp:positionV", RVWordDrawingNS);
    if (!pv) return;
    TRVRTFBoxPosition* pos = Box->BoxPosition();
    pos->SetVerticalAnchor(RVParseDrawingVerticalRelative(attr(pv, "relativeFrom")));
    // The vertical percentage is its own element (the horizontal one's name here would never
    // occur inside a vertical position).
    if (TRVXMLNode pct = RVFindOOXMLChildAlt(pv, "wp14:pctPosVOffset", RVWordDrawing2010NS)) {
        pos->SetVerticalPositionKind(rvrtffpkPercentPosition);
        pos->SetVerticalOffset(toInt(RVGetXMLText(pct), 0));
    } else if (TRVXMLNode al = RVFindOOXMLChildAlt(pv, "wp:align", RVWordDrawingNS)) {
        pos->SetVerticalPositionKind(rvrtffpkAlignment);
        pos->SetVerticalAlignment(RVParseVMLVerticalAlign(RVGetXMLText(al)));
    } else if (TRVXMLNode off = RVFindOOXMLChildAlt(pv, "wp:posOffset", RVWordDrawingNS)) {
        pos->SetVerticalPositionKind(rvrtffpkAbsPosition);
        pos->SetVerticalOffset(toInt(RVGetXMLText(off), pos->VerticalOffset()));
    }
}

void RVReadDrawingExtent(const TRVXMLNode& Anchor, TRVRTFTextBox* Box) {
    if (!Box || !Anchor) return;
    TRVRTFBoxProperties* p = Box->BoxProperties();
    // The absolute size comes first and sets both types to absolute. The relative sizes further
    // down may then replace one or both directions, so the order of these blocks matters.
    if (TRVXMLNode ext = child(Anchor, "wp:extent", RVWordDrawingNS)) {
        p->SetWidthType(rvrtfbwtAbsolute);
        p->SetHeightType(rvrtfbhtAbsolute);
        p->SetWidth(RVGetOOXMLIntAttr(ext, "cx", 0));
        p->SetHeight(RVGetOOXMLIntAttr(ext, "cy", 0));
    }
    if (TRVXMLNode rel = child(Anchor, "wp14:sizeRelH", RVWordDrawing2010NS)) {
        Integer pct = toInt(RVGetXMLText(child(rel, "wp14:pctWidth", RVWordDrawing2010NS)), 0);
        if (pct > 0) {
            p->SetWidthType(RVParseDrawingWidthRelative(attr(rel, "relativeFrom")));
            // RVParseDrawingWidthRelative may answer absolute for an unknown area. The percentage
            // must not be stored then, because it would be taken as a width in EMU; the width from
            // wp:extent stays in place.
            if (p->WidthType() != rvrtfbwtAbsolute) p->SetWidth(pct);
        }
    }
    if (TRVXMLNode rel = child(Anchor, "wp14:sizeRelV", RVWordDrawing2010NS)) {
        Integer pct = toInt(RVGetXMLText(child(rel, "wp14:pctHeight", RVWordDrawing2010NS)), 0);
        if (pct > 0) {
            p->SetHeightType(RVParseDrawingHeightRelative(attr(rel, "relativeFrom")));
            // The same guard as for the width: without a known area the height from wp:extent is
            // kept.
            if (p->HeightType() != rvrtfbhtAbsolute) p->SetHeight(pct);
        }
    }
}

// Opacity is in thousandths of a percent, so 100000 is fully opaque. It is also the answer when
// the colour has no a:alpha child.
Integer RVReadDrawingAlpha(const TRVXMLNode& Node) {
    TRVXMLNode a = child(Node, "a:alpha", RVDrawingMLNS);
    return a ? RVGetOOXMLIntAttr(a, "val", 100000) : 100000;
}

// Reads the colour element inside a fill. The six forms are tried one after the other, and the
// first that is there is used. Color and Opacity are set to Default and opaque at the start, so a
// node without a known colour element still gives usable results.
void RVReadDrawingColor(const TRVXMLNode& Node, const TRVStringList* ThemeColors, TRVColor Default, TRVColor& Color,
                        Integer& Opacity) {
    Color = Default;
    Opacity = 100000;
    if (!Node) return;
    TRVXMLNode c;
    if ((c = child(Node, "a:schemeClr", RVDrawingMLNS))) {
        Color = RVGetThemeColor(attr(c, "val"), ThemeColors, Default);
        Integer mod = RVGetOOXMLIntAttr(RVFindOOXMLChildAlt(c, "a:lumMod", RVDrawingMLNS), "val", 100000);
        Integer off = RVGetOOXMLIntAttr(RVFindOOXMLChildAlt(c, "a:lumOff", RVDrawingMLNS), "val", 0);
        // The way through hue, lightness and saturation is taken just when there is something to
        // change, since rounding on the 0..240 scale may shift a colour slightly.
        if (mod != 100000 || off != 0) {
            Integer h, l, s;
            RVColorToHLS(Color, h, l, s);
            // The modulation scales the lightness and the offset is added to it, both in
            // thousandths of a percent. With l = 120, lumMod 40000 and lumOff 60000 the result is
            // 48 + 144 = 192, a lighter shade of the same hue.
            Color = RVHLSToColor(h, RVRoundFloat(double(l) * mod / 100000.0 + double(off) * 240.0 / 100000.0), s, 255);
        }
    } else if ((c = child(Node, "a:srgbClr", RVDrawingMLNS))) {
        Color = RVReadOOXMLHexColorAttr(c, Default, "val");
    } else if ((c = child(Node, "a:scrgbClr", RVDrawingMLNS))) {
        auto channel = [&](std::string_view name) {
            // Maps 0..100000 to 0..255: 50000 gives 127, as the division cuts off the fraction.
            // The product is formed in 64 bits, because a large attribute value times 255 would
            // not fit into 32 bits. The clamp keeps a channel from spilling into its neighbour
            // when they are joined below.
            Int64 v = Int64(RVGetOOXMLIntAttr(c, name, 0)) * 255 / 100000;
            return TRVColor(std::clamp<Int64>(v, 0, 255));
        };
        Color = 0xFF000000u | (channel("r") << 16) | (channel("g") << 8) | channel("b");
    } else if ((c = child(Node, "a:sysClr", RVDrawingMLNS))) {
        Color = RVParseDrawingSystemColor(attr(c, "val"), Default);
    } else if ((c = child(Node, "a:prstClr", RVDrawingMLNS))) {
        Color = RVParseDrawingPresetColor(attr(c, "val"), Default);
    } else if ((c = child(Node, "a:hslClr", RVDrawingMLNS))) {
        Integer sat = Integer(Int64(RVGetOOXMLIntAttr(c, "sat", 0)) * 240 / 100000);
        Integer lum = Integer(Int64(RVGetOOXMLIntAttr(c, "lum", 0)) * 240 / 100000);
        // A full circle is 21600000, which is 360 degrees in sixty-thousandths, and maps to 240;
        // 7200000 (120 degrees) gives 80. Here the 64-bit product is needed even for ordinary
        // values, as 21600000 * 240 exceeds 32 bits.
        Integer hue = Integer(Int64(RVGetOOXMLIntAttr(c, "hue", 0)) * 240 / 21600000);
        // Values outside the scale (negative percentages included) are held to it.
        Color = RVHLSToColor(std::clamp(hue, 0, 240), std::clamp(lum, 0, 240), std::clamp(sat, 0, 240), 255);
    } else {
        return;
    }
    // Reached just when one of the colour elements was found, and c is then that element, whose
    // a:alpha child is read.
    Opacity = RVReadDrawingAlpha(c);
}

void RVReadDrawingFill(const TRVXMLNode& Node, const TRVStringList* ThemeColors, TRVColor Default, TRVColor& Color,
                       Integer& Opacity) {
    // Three outcomes have to be told apart: a solid fill gives its colour and opacity, an explicit
    // a:noFill gives 0, and neither of them leaves Default, which callers use to pass in the
    // present colour of the shape.
    Color = Default;
    Opacity = 100000;
    if (TRVXMLNode solid = child(Node, "a:solidFill", RVDrawingMLNS)) RVReadDrawingColor(solid, ThemeColors, Default, Color, Opacity);
    else if (child(Node, "a:noFill", RVDrawingMLNS)) Color = 0;
}

// Reads the fill of a shape and then its outline. The present colours of the box serve as
// defaults, so a shape that says nothing about its fill keeps its colour. Without an a:ln element
// the border is left exactly as it was.
void RVReadDrawingShapeProperties(const TRVXMLNode& Node, TRVRTFTextBox* Box, const TRVStringList* ThemeColors) {
    if (!Node || !Box) return;
    TRVRTFBoxProperties* p = Box->BoxProperties();
    TRVColor color;
    Integer opacity;
    RVReadDrawingFill(Node, ThemeColors, p->Color(), color, opacity);
    p->SetColor(color);
    p->SetOpacity(opacity);
    TRVXMLNode ln = child(Node, "a:ln", RVDrawingMLNS);
    if (!ln) return;
    RVReadDrawingFill(ln, ThemeColors, p->BorderColor(), color, opacity);
    // The box gets no opacity for its border, so a fully transparent line is treated as no line.
    // Partly transparent lines keep their colour and are drawn opaque.
    if (opacity == 0) color = 0;
    p->SetBorderColor(color);
    if (color != 0) {
        p->SetBorderWidthEMU(RVGetOOXMLIntAttr(ln, "w", p->BorderWidthEMU()));
        p->SetBorderType(RVParseDrawingCompoundLine(attr(ln, "cmpd")));
    } else {
        // No colour means no border: type and width are cleared as well, so that no width of an
        // earlier border stays behind and takes up space.
        p->SetBorderType(rvrtfbbtNone);
        p->SetBorderWidthEMU(0);
    }
}

void RVReadDrawingBodyProperties(const TRVXMLNode& Node, TRVRTFTextBox* Box) {
    if (!Node || !Box) return;
    TRVRTFBoxProperties* p = Box->BoxProperties();
    Integer left = RVGetOOXMLIntAttr(Node, "lIns", p->PaddingLeftEMU());
    p->SetPaddingLeftEMU(left);
    p->SetPaddingTopEMU(RVGetOOXMLIntAttr(Node, "tIns", left));
    p->SetPaddingRightEMU(RVGetOOXMLIntAttr(Node, "rIns", left));
    p->SetPaddingBottomEMU(RVGetOOXMLIntAttr(Node, "bIns", left));
    p->SetVAlign(RVParseDrawingTextAnchor(attr(Node, "anchor")));
    // Automatic height replaces the type that RVReadDrawingExtent sets. The body properties must
    // therefore be read after the extent, or the box would go back to an absolute height.
    if (child(Node, "a:spAutoFit", RVDrawingMLNS)) p->SetHeightType(rvrtfbhtAuto);
}

// ---------------------------------------------------------------- style sheet

TRVOOXMLStyleSheetEntry::TRVOOXMLStyleSheetEntry() { ParaProps()->SetTabsReady(true); }

// Gives paragraph styles an outline level that follows from their name, as for headings. It needs
// the style type and name, so it has to run after they are read. The level is marked as valid, so
// styles based on this one inherit it; names that yield no level change nothing.
void TRVOOXMLStyleSheetEntry::Adjust() {
    if (StyleType() != rtf_sst_Par) return;
    Integer level = GetOutlineLevelFromName();
    if (level > 0) {
        ParaProps()->SetOutlineLevel(level);
        FValidParaProperties.Include(rppOutlineLvl);
    }
}

// Copies the formatting and the sets that say which parts of it are valid. The id, the name and
// the links to other styles are not copied, so the entry keeps its own place in the style sheet.
void TRVOOXMLStyleSheetEntry::Assign(const TRVOOXMLStyleSheetEntry* Source) {
    if (!Source || Source == this) return;
    FValidCharProperties = Source->FValidCharProperties;
    FValidParaProperties = Source->FValidParaProperties;
    FValidParaBorderProperties = Source->FValidParaBorderProperties;
    CharProps()->Assign(Source->CharProps());
    ParaProps()->Assign(Source->ParaProps());
}

TRVOOXMLStyleSheetEntry* TRVOOXMLStyleSheet::AddEntry() {
    auto* e = new TRVOOXMLStyleSheetEntry();
    Add(e);
    // The index no longer covers the list, so it is thrown away, and the count of -1 can never
    // equal Count(). Lookups go through the list until CalculateLinks builds the index again.
    FIdIndex.clear();
    FIdIndexCount = -1;
    return e;
}

// Finds the first style with the id, or gives -1 for an empty or unknown one. The index is trusted
// for a miss when its count matches the list.
Integer TRVOOXMLStyleSheet::GetEntry(const TRVUnicodeString& StyleId) const {
    if (StyleId.empty()) return -1;
    // After CalculateLinks an index of the ids answers at once (every paragraph and run asks).
    if (FIdIndexCount == Count()) {
        auto it = FIdIndex.find(StyleId);
        if (it == FIdIndex.end()) return -1;
        // The hit is compared with the entry itself, since an id may have been changed after the
        // index was built. If they differ, the search through the list below decides.
        if (it->second < Count() && Items(it->second)->StyleId() == StyleId) return it->second;
    }
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->StyleId() == StyleId) return i;
    return -1;
}

// Neighbouring paragraphs often have the same style, so the last answer is checked before a
// search. The stored index is verified against the list size and the id, so a changed list does no
// harm. A failed search stores -1, which the first test refuses next time.
Integer TRVOOXMLStyleSheet::GetParaEntry(const TRVUnicodeString& StyleId) {
    if (FLastParaIndex >= 0 && FLastParaIndex < Count() && !StyleId.empty() && Items(FLastParaIndex)->StyleId() == StyleId)
        return FLastParaIndex;
    FLastParaIndex = GetEntry(StyleId);
    return FLastParaIndex;
}

// Character styles have their own memory of the last answer. With a shared one, paragraphs and
// runs that alternate in a document would push each other's result out.
Integer TRVOOXMLStyleSheet::GetCharEntry(const TRVUnicodeString& StyleId) {
    if (FLastCharIndex >= 0 && FLastCharIndex < Count() && !StyleId.empty() && Items(FLastCharIndex)->StyleId() == StyleId)
        return FLastCharIndex;
    FLastCharIndex = GetEntry(StyleId);
    return FLastCharIndex;
}

void TRVOOXMLStyleSheet::CalculateLinks() {
    // One index from id to first entry keeps this linear in the number of styles.
    FIdIndex.clear();
    FIdIndex.reserve(size_t(Count()));
    // emplace does not overwrite, so of several styles with the same id the first one counts, just
    // as in the search through the list.
    for (Integer i = 0; i < Count(); ++i) FIdIndex.emplace(Items(i)->StyleId(), i);
    // Has to be set before the loop below, as GetEntry uses the index just when this count
    // matches. Otherwise each of the three lookups per style would search the whole list.
    FIdIndexCount = Count();
    for (Integer i = 0; i < Count(); ++i) {
        TRVOOXMLStyleSheetEntry* e = Items(i);
        // A link whose id is empty or unknown becomes -1, which ends a based-on chain. The ids of
        // the styles must be complete at this point, because a style may refer to one that comes
        // later in the file.
        e->SetLinkIndex(GetEntry(e->FLinkId));
        e->SetBasedOnIndex(GetEntry(e->FBasedOnId));
        e->SetNextIndex(GetEntry(e->FNextId));
    }
}

// Lists a style and those it is based on, the style itself first. If style 5 is based on 3 and 3
// on 0, the result is 5, 3, 0. The returned reference is to a member that the next call
// overwrites, so a caller must finish with it before it asks for another chain. An index outside
// the list gives an empty chain.
const std::vector<Integer>& TRVOOXMLStyleSheet::GetChain(Integer Index) {
    FChain.clear();
    if (Index < 0 || Index >= Count()) return FChain;
    // The marks are renewed just when the number of styles has changed. Otherwise they stay from
    // call to call, and the stamp tells which of them belong to the present walk.
    if (FVisited.size() != size_t(Count())) {
        FVisited.assign(size_t(Count()), 0);
        FStamp = 0;
    }
    // A new stamp makes the old marks invalid without clearing them. When the counter wraps round
    // to 0, old marks could equal new stamps again, so then the marks are really cleared and
    // counting starts at 1.
    if (++FStamp == 0) {
        std::fill(FVisited.begin(), FVisited.end(), 0);
        FStamp = 1;
    }
    // A loop (A based on B based on A) is cut where it closes: each style is applied once.
    for (Integer i = Index; i >= 0 && i < Count() && FVisited[size_t(i)] != FStamp &&
                            Integer(FChain.size()) < RVOOXMLMaxStyleChain;
         i = Items(i)->BasedOnIndex()) {
        FVisited[size_t(i)] = FStamp;
        FChain.push_back(i);
    }
    return FChain;
}

// Applies the chain from its far end, so the base style comes first and each derived style
// overrides it. Just the properties a style really defines are copied, so undefined ones do not
// wipe out what the base gave.
void TRVOOXMLStyleSheet::ApplyToChars(Integer Index, TRVRTFCharProperties* CharProps) {
    if (!CharProps) return;
    const std::vector<Integer>& chain = GetChain(Index);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TRVOOXMLStyleSheetEntry* e = Items(*it);
        RVApplyOOXMLCharProps(e->CharProps(), CharProps, e->FValidCharProperties);
    }
}

// The paragraph counterpart, with the same order from base to derived. Borders have their own set
// of valid parts, so a derived style can change one part of a border and inherit the rest.
void TRVOOXMLStyleSheet::ApplyToPara(Integer Index, TRVRTFParaProperties* ParaProps) {
    if (!ParaProps) return;
    const std::vector<Integer>& chain = GetChain(Index);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TRVOOXMLStyleSheetEntry* e = Items(*it);
        RVApplyOOXMLParaProps(e->ParaProps(), ParaProps, e->FValidParaProperties, e->FValidParaBorderProperties);
    }
}

// The union over the chain: a property counts as given when the style or one of its ancestors
// defines it. The order does not matter here, so the chain is walked as it comes.
TOOXMLTextProps TRVOOXMLStyleSheet::GetValidCharProperties(Integer Index) {
    TOOXMLTextProps r;
    for (Integer i : GetChain(Index)) r += Items(i)->FValidCharProperties;
    return r;
}

TOOXMLParaProps TRVOOXMLStyleSheet::GetValidParaProperties(Integer Index) {
    TOOXMLParaProps r;
    for (Integer i : GetChain(Index)) r += Items(i)->FValidParaProperties;
    return r;
}

// ---------------------------------------------------------------- row records

TRVOOXMLDefRowProperties::TRVOOXMLDefRowProperties()
    : FInternalHBorder(std::make_unique<TRVRTFBorderSide>()), FInternalVBorder(std::make_unique<TRVRTFBorderSide>()) {}

TRVOOXMLDefRowProperties::~TRVOOXMLDefRowProperties() = default;

// The base class is reset first, because the values set afterwards, automatic fitting among them,
// have to have the last word. A band size of 1 means that bands change with each row or column.
void TRVOOXMLDefRowProperties::Reset() {
    TRVRTFRowProperties::Reset();
    FRowBandSize = 1;
    FColBandSize = 1;
    FLook = {};
    SetAutoFit(true);
}

void TRVOOXMLDefRowProperties::Assign(const TRVRTFRowProperties* Source, bool AssignCells) {
    if (!Source || Source == this) return;
    // The source may be a plain RTF row record. The members added by this class are copied just
    // when the source has them; otherwise they keep their values and the base class copies the
    // rest.
    if (auto* src = dynamic_cast<const TRVOOXMLDefRowProperties*>(Source)) {
        FColBandSize = src->FColBandSize;
        FRowBandSize = src->FRowBandSize;
        FInternalHBorder->Assign(src->FInternalHBorder.get());
        FInternalVBorder->Assign(src->FInternalVBorder.get());
        FValidBorderProperties = src->FValidBorderProperties;
        FLook = src->FLook;
    }
    TRVRTFRowProperties::Assign(Source, AssignCells);
}

void TRVOOXMLRowProperties::Reset() {
    TRVOOXMLDefRowProperties::Reset();
    FGridBefore = FGridAfter = FWidthBeforeTw = FWidthAfterTw = 0;
}

// Each level of the hierarchy copies its own members and then calls the next. A source of the
// middle kind thus still passes on its band sizes and table look, while the grid values here stay
// as they were.
void TRVOOXMLRowProperties::Assign(const TRVRTFRowProperties* Source, bool AssignCells) {
    if (!Source || Source == this) return;
    if (auto* src = dynamic_cast<const TRVOOXMLRowProperties*>(Source)) {
        FGridBefore = src->FGridBefore;
        FGridAfter = src->FGridAfter;
        FWidthBeforeTw = src->FWidthBeforeTw;
        FWidthAfterTw = src->FWidthAfterTw;
    }
    TRVOOXMLDefRowProperties::Assign(Source, AssignCells);
}

// ---------------------------------------------------------------- table styles

void TRVOOXMLTableStyleItem::Assign(const rtl::TPersistent* Source) {
    // Null, a source of another kind and the item itself fail this test and skip the block. The
    // base class is called in each case and deals with the source itself.
    if (auto* src = dynamic_cast<const TRVOOXMLTableStyleItem*>(Source); src && src != this) {
        FValidCellProperties = src->FValidCellProperties;
        FValidRowProperties = src->FValidRowProperties;
        FValidTableProperties = src->FValidTableProperties;
        FValidCellBorderProperties = src->FValidCellBorderProperties;
        FValidTableBorderProperties = src->FValidTableBorderProperties;
        FValidCharProperties = src->FValidCharProperties;
        FValidParaProperties = src->FValidParaProperties;
        FValidParaBorderProperties = src->FValidParaBorderProperties;
    }
    TRVRTFTableStyleItem::Assign(Source);
}

// Makes the base class create row records of the kind that has band sizes, the table look and the
// inside borders, so that a table style can hold them.
std::unique_ptr<TRVRTFRowProperties> TRVOOXMLTableStyleItem::CreateRowProperties() {
    return std::make_unique<TRVOOXMLDefRowProperties>();
}

// Passes the item class to the collection, so that the items it creates for the conditional parts
// of the table style have the sets of valid properties.
std::unique_ptr<TRVRTFTableStyleItemsCollection> TRVOOXMLTableStyle::CreateItems() {
    return std::make_unique<TRVRTFTableStyleItemsCollection>(rtl::ClassOf<TRVOOXMLTableStyleItem>());
}

TRVOOXMLTableStyleSheet::TRVOOXMLTableStyleSheet() : TRVRTFTableStyleSheet(rtl::ClassOf<TRVOOXMLTableStyle>()) {}

// Turns the based-on ids into indexes through a temporary map. It must run after the styles are
// read, since a style may be based on a later one. With equal ids the first style is used, and an
// empty or unknown id gives -1.
void TRVOOXMLTableStyleSheet::CalculateLinks() {
    std::unordered_map<TRVUnicodeString, Integer> index;
    for (Integer i = 0; i < Count(); ++i) index.emplace(Items(i)->StyleId(), i);
    for (Integer i = 0; i < Count(); ++i) {
        const TRVUnicodeString& id = Items(i)->FBasedOnId;
        auto it = id.empty() ? index.end() : index.find(id);
        Items(i)->SetBasedOnIndex(it == index.end() ? -1 : it->second);
    }
}

Integer TRVOOXMLTableStyleSheet::GetEntry(const TRVUnicodeString& StyleId) const {
    if (StyleId.empty()) return -1;
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->StyleId() == StyleId) return i;
    return -1;
}

// The pointer belongs to the collection and is null when there is no style with that id.
TRVOOXMLTableStyle* TRVOOXMLTableStyleSheet::GetEntryObj(const TRVUnicodeString& StyleId) const {
    Integer i = GetEntry(StyleId);
    return i < 0 ? nullptr : Items(i);
}

// ---------------------------------------------------------------- lists, bullets, theme fonts

TRVOOXMLListStyleSheet::TRVOOXMLListStyleSheet() : rtl::TCollection(rtl::ClassOf<TRVOOXMLListStyle>()) {}

// Gives the index of the first list style with this id, or -1.
Integer TRVOOXMLListStyleSheet::GetEntry(const TRVUnicodeString& StyleId) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->FStyleId == StyleId) return i;
    return -1;
}

TRVOOXMLNumPicBulletCollection::TRVOOXMLNumPicBulletCollection()
    : rtl::TCollection(rtl::ClassOf<TRVOOXMLNumPicBullet>()) {}

// Gives the index of the first picture bullet with this id, or -1.
Integer TRVOOXMLNumPicBulletCollection::GetEntry(const TRVUnicodeString& Id) const {
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->FId == Id) return i;
    return -1;
}

TRVOOXMLThemeFont::TRVOOXMLThemeFont() : FFonts(std::make_unique<TRVStringList>()) {}
TRVOOXMLThemeFont::~TRVOOXMLThemeFont() = default;

void TRVOOXMLThemeFont::Clear() {
    FFonts->Clear();
    FLatin.clear();
    FCS.clear();
    FEA.clear();
}

// ---------------------------------------------------------------- property copiers

namespace {

// Copies the state in both directions: a style that is off in From is taken out of To. That is how
// a derived style can switch off what its base switched on.
void copyStyle(fmx::TFontStyles From, fmx::TFontStyles& To, fmx::TFontStyle Style) {
    if (From.Contains(Style)) To.Include(Style);
    else To.Exclude(Style);
}

// Complex-script bold or italic: defined in the source, it is copied and marked defined;
// undefined there, the destination loses its definition.
void copyCSStyle(const TRVRTFCharProperties* Source, TRVRTFCharProperties* Dest, fmx::TFontStyle Style) {
    fmx::TFontStyles defined = Dest->StyleCSDefined();
    if (Source->StyleCSDefined().Contains(Style)) {
        fmx::TFontStyles cs = Dest->StyleCS();
        copyStyle(Source->StyleCS(), cs, Style);
        Dest->SetStyleCS(cs);
        defined.Include(Style);
    } else {
        defined.Exclude(Style);
    }
    Dest->SetStyleCSDefined(defined);
}

// One side's parts, each when its member is in the set.
void copySide(const TRVRTFBorderSide* Source, TRVRTFBorderSide* Dest, TOOXMLBorderProps Props,
              TRVOOXMLBorderSideIndex Side) {
    if (!Source || !Dest) return;
    if (Props.Contains(RVOOXMLBorderMember(Side, rvobpType))) Dest->SetBorderType(Source->BorderType());
    if (Props.Contains(RVOOXMLBorderMember(Side, rvobpWidth))) Dest->SetWidthEMU(Source->WidthEMU());
    if (Props.Contains(RVOOXMLBorderMember(Side, rvobpColor))) Dest->SetColor(Source->Color());
    if (Props.Contains(RVOOXMLBorderMember(Side, rvobpSpacing))) Dest->SetSpaceTw(Source->SpaceTw());
}

// Asks whether the set has at least one of the four parts of this side. The callers use it to
// leave a side alone when there is nothing to copy to it.
bool anySidePart(TOOXMLBorderProps Props, TRVOOXMLBorderSideIndex Side) {
    for (int p = 0; p < 4; ++p)
        if (Props.Contains(RVOOXMLBorderMember(Side, TRVOOXMLBorderPart(p)))) return true;
    return false;
}

// The four outer sides of a border, left, top, right, bottom.
void copyBorder(const TRVRTFParaBorder* Source, TRVRTFParaBorder* Dest, TOOXMLBorderProps Props) {
    if (!Source || !Dest) return;
    for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
        TRVOOXMLBorderSideIndex s = RVOOXMLBorderSideOf(side);
        const TRVRTFBorderSide* from = Source->FindSide(side);
        if (!from || !anySidePart(Props, s)) continue;
        copySide(from, Dest->GetSides(side), Props, s);
    }
}

}  // namespace

// Copies the properties named in TextProps and leaves the others in Dest alone. A member says that
// the property was given, not that it is on, so a style with bold explicitly off removes the bold
// of a lower layer. Missing or identical records are ignored.
void RVApplyOOXMLCharProps(const TRVRTFCharProperties* Source, TRVRTFCharProperties* Dest, TOOXMLTextProps TextProps) {
    if (!Source || !Dest || Source == Dest) return;
    // The four styles share one set. It is changed in a local copy and written back once, so
    // styles whose members are not in TextProps go back exactly as they were.
    fmx::TFontStyles style = Dest->StyleNormal();
    if (TextProps.Contains(rtpB)) copyStyle(Source->StyleNormal(), style, fmx::fsBold);
    if (TextProps.Contains(rtpI)) copyStyle(Source->StyleNormal(), style, fmx::fsItalic);
    if (TextProps.Contains(rtpU)) copyStyle(Source->StyleNormal(), style, fmx::fsUnderline);
    if (TextProps.Contains(rtpStrike)) copyStyle(Source->StyleNormal(), style, fmx::fsStrikeOut);
    Dest->SetStyleNormal(style);
    if (TextProps.Contains(rtpBCs)) copyCSStyle(Source, Dest, fmx::fsBold);
    if (TextProps.Contains(rtpICs)) copyCSStyle(Source, Dest, fmx::fsItalic);
    if (TextProps.Contains(rtpCaps)) {
        // Capitals and small capitals lie in one extended set, which is read anew for each of
        // them. The second step therefore starts from the result of the first and does not undo
        // it.
        TRVRTFFontStylesEx ex = Dest->StyleEx();
        if (Source->StyleEx().Contains(rtf_fs_AllCaps)) ex.Include(rtf_fs_AllCaps);
        else ex.Exclude(rtf_fs_AllCaps);
        Dest->SetStyleEx(ex);
    }
    if (TextProps.Contains(rtpSmallCaps)) {
        TRVRTFFontStylesEx ex = Dest->StyleEx();
        if (Source->StyleEx().Contains(rtf_fs_SmallCaps)) ex.Include(rtf_fs_SmallCaps);
        else ex.Exclude(rtf_fs_SmallCaps);
        Dest->SetStyleEx(ex);
    }
    if (TextProps.Contains(rtpW)) Dest->SetCharScaleX(Source->CharScaleX());
    if (TextProps.Contains(rtpPosition)) Dest->SetVShiftPt(Source->VShiftPt());
    if (TextProps.Contains(rtpLang)) Dest->SetLanguage(Source->Language());
    if (TextProps.Contains(rtpUColor)) Dest->SetUnderlineColor(Source->UnderlineColor());
    if (TextProps.Contains(rtpBdrType)) Dest->SetBorderType(Source->BorderType());
    if (TextProps.Contains(rtpBdrColor)) Dest->SetBorderColor(Source->BorderColor());
    if (TextProps.Contains(rtpCs)) Dest->SetIsCS(Source->IsCS());
    if (TextProps.Contains(rtpSz)) Dest->SetSizeDoubleNormal(Source->SizeDoubleNormal());
    if (TextProps.Contains(rtpSzCs)) Dest->SetSizeDoubleCS(Source->SizeDoubleCS());
    if (TextProps.Contains(rtpColor)) Dest->SetColor(Source->Color());
    if (TextProps.Contains(rtpShd)) Dest->SetBackColor(Source->BackColor());
    if (TextProps.Contains(rtpHighlight)) Dest->SetHasHighlight(Source->HasHighlight());
    if (TextProps.Contains(rtpRFonts)) Dest->SetFontNameDef(Source->FontNameDef());
    // The font names for the different scripts are copied one by one, so a style can replace, for
    // example, just the East Asian font and inherit the others.
    if (TextProps.Contains(rtpRFonts_ASCII)) Dest->SetFontNameASCII(Source->FontNameASCII());
    if (TextProps.Contains(rtpRFonts_HANSI)) Dest->SetFontNameHANSI(Source->FontNameHANSI());
    if (TextProps.Contains(rtpRFonts_EastAsia)) Dest->SetFontNameEastAsia(Source->FontNameEastAsia());
    if (TextProps.Contains(rtpRFonts_CS)) Dest->SetFontNameCS(Source->FontNameCS());
    if (TextProps.Contains(rtpVertAlign)) Dest->SetSScriptType(Source->SScriptType());
    if (TextProps.Contains(rtpSpacing)) Dest->SetCharSpacingTw(Source->CharSpacingTw());
    if (TextProps.Contains(rtpUType)) Dest->SetUnderlineType(Source->UnderlineType());
    if (TextProps.Contains(rtpRtl)) Dest->SetBiDiMode(Source->BiDiMode());
    if (TextProps.Contains(rtpBdrWidth)) Dest->SetBorderWidthEMU(Source->BorderWidthEMU());
    if (TextProps.Contains(rtpBdrSpacing)) Dest->SetBorderSpacingTw(Source->BorderSpacingTw());
}

// The paragraph counterpart of RVApplyOOXMLCharProps. The border parts come in a separate set,
// because each side has four parts that may be given on their own.
void RVApplyOOXMLParaProps(const TRVRTFParaProperties* Source, TRVRTFParaProperties* Dest, TOOXMLParaProps ParaProps,
                           TOOXMLBorderProps BorderProps) {
    if (!Source || !Dest || Source == Dest) return;
    if (ParaProps.Contains(rppIndLeft)) Dest->SetLeftIndentTw(Source->LeftIndentTw());
    if (ParaProps.Contains(rppIndRight)) Dest->SetRightIndentTw(Source->RightIndentTw());
    if (ParaProps.Contains(rppIndFirstLine)) Dest->SetFirstIndentTw(Source->FirstIndentTw());
    // Distance and automatic flag are one property here and move together. If just the distance
    // were copied, an inherited automatic flag could still override it.
    if (ParaProps.Contains(rppSpBefore)) {
        Dest->SetSpaceBeforeTw(Source->SpaceBeforeTw());
        Dest->SetSpaceBeforeAuto(Source->SpaceBeforeAuto());
    }
    if (ParaProps.Contains(rppSpAfter)) {
        Dest->SetSpaceAfterTw(Source->SpaceAfterTw());
        Dest->SetSpaceAfterAuto(Source->SpaceAfterAuto());
    }
    if (ParaProps.Contains(rppContextualSpacing)) Dest->SetContextualSpacing(Source->ContextualSpacing());
    if (ParaProps.Contains(rppSpLine)) {
        // The number has a different meaning with and without the multiple flag, so the two must
        // not be copied separately.
        Dest->SetLineSpacing(Source->LineSpacing());
        Dest->SetLineSpacingMulti(Source->LineSpacingMulti());
    }
    if (ParaProps.Contains(rppOutlineLvl)) Dest->SetOutlineLevel(Source->OutlineLevel());
    if (ParaProps.Contains(rppJc)) Dest->SetAlignment(Source->Alignment());
    if (ParaProps.Contains(rppShd)) Dest->SetColor(Source->Color());
    if (ParaProps.Contains(rppPageBreakBefore)) Dest->SetPageBreakBefore(Source->PageBreakBefore());
    if (ParaProps.Contains(rppKeepLines)) Dest->SetKeepLinesTogether(Source->KeepLinesTogether());
    if (ParaProps.Contains(rppKeepNext)) Dest->SetKeepWithNext(Source->KeepWithNext());
    if (ParaProps.Contains(rppBidi)) Dest->SetBiDiMode(Source->BiDiMode());
    if (ParaProps.Contains(rppTabs)) {
        if (const TRVRTFTabList* tabs = Source->FindTabs(); tabs && tabs->Count() > 0) {
            TTabPositionIndex dest(Dest->Tabs());
            // Tabs are merged and not replaced: a source tab overwrites the one at the same
            // position, and others in Dest stay. With tabs at 720 and 1440 in Dest and a cleared
            // one at 1440 in Source, 720 remains and 1440 becomes a deleted tab.
            for (Integer i = 0; i < tabs->Count(); ++i) dest.GetTabAt(tabs->Items(i)->PositionTW())->Assign(tabs->Items(i));
        }
    }
    if (ParaProps.Contains(rppWidowControl)) Dest->SetWidowOrphanControl(Source->WidowOrphanControl());
    if (ParaProps.Contains(rppWordWrap)) Dest->SetWordWrap(Source->WordWrap());
    if (ParaProps.Contains(rppListLevel)) Dest->SetListLevel(Source->ListLevel());
    if (ParaProps.Contains(rppListOverrideIndex)) Dest->SetListOverrideIndex(Source->ListOverrideIndex());
    if (!BorderProps.Empty() && Source->FindBorder())
        copyBorder(Source->FindBorder(), const_cast<TRVRTFParaProperties*>(Dest)->Border(), BorderProps);
}

// Copies the table-wide properties, the outer borders and the two inside borders. All six border
// sides draw on the one set BorderProps, in which each side has its own members.
void RVApplyOOXMLTableProps(const TRVOOXMLDefRowProperties* Source, TRVOOXMLDefRowProperties* Dest,
                            TOOXMLTableProps TableProps, TOOXMLBorderProps BorderProps) {
    if (!Source || !Dest || Source == Dest) return;
    if (TableProps.Contains(rtbpJc)) Dest->SetAlignment(Source->Alignment());
    if (TableProps.Contains(rtbpShd)) Dest->SetColor(Source->Color());
    if (TableProps.Contains(rtbpTblInd)) Dest->SetLeftTw(Source->LeftTw());
    if (TableProps.Contains(rtbptblLook)) Dest->FLook = Source->FLook;
    if (TableProps.Contains(rtbpTblStyleColBandSize)) Dest->FColBandSize = Source->FColBandSize;
    if (TableProps.Contains(rtbpTblStyleRowBandSize)) Dest->FRowBandSize = Source->FRowBandSize;
    if (TableProps.Contains(rtbpTblW)) Dest->SetBestWidth(Source->BestWidth());
    if (TableProps.Contains(rtbpBidiVisual)) Dest->SetRightToLeft(Source->RightToLeft());
    static const std::pair<TOOXMLTableProp, TRVRTFSide> margins[] = {
        {rtbpTblCellMarL, rtf_side_Left}, {rtbpTblCellMarT, rtf_side_Top}, {rtbpTblCellMarR, rtf_side_Right},
        {rtbpTblCellMarB, rtf_side_Bottom}};
    for (const auto& [member, side] : margins)
        if (TableProps.Contains(member)) {
            // The amount and the flag that says it is in use go together. The amount alone would
            // have no effect on a table whose flag is off.
            Dest->FPaddingTw[side] = Source->FPaddingTw[side];
            Dest->FUsePadding[side] = Source->FUsePadding[side];
        }
    if (TableProps.Contains(rtbpTblCellSpacing)) {
        Dest->FSpacingTw = Source->FSpacingTw;
        Dest->FUseSpacing = Source->FUseSpacing;
    }
    copyBorder(Source->Border(), Dest->Border(), BorderProps);
    copySide(Source->FInternalHBorder.get(), Dest->FInternalHBorder.get(), BorderProps, rvobsInsideH);
    copySide(Source->FInternalVBorder.get(), Dest->FInternalVBorder.get(), BorderProps, rvobsInsideV);
}

// Copies row properties. Height and the exact-height rule are separate members, since they come
// from separate attributes and a row may give just one of them.
void RVApplyOOXMLRowProps(const TRVRTFRowProperties* Source, TRVRTFRowProperties* Dest, TOOXMLRowProps RowProps) {
    if (!Source || !Dest || Source == Dest) return;
    if (RowProps.Contains(rrcpCantSplit)) Dest->SetKeepTogether(Source->KeepTogether());
    if (RowProps.Contains(rrcpJc)) Dest->SetAlignment(Source->Alignment());
    if (RowProps.Contains(rrcpTblCellSpacing)) {
        Dest->FSpacingTw = Source->FSpacingTw;
        Dest->FUseSpacing = Source->FUseSpacing;
    }
    if (RowProps.Contains(rrcpTblHeader)) Dest->SetHeading(Source->Heading());
    if (RowProps.Contains(rrcpTRHeight)) Dest->SetHeightTw(Source->HeightTw());
    if (RowProps.Contains(rrcpHRule)) Dest->SetExactHeight(Source->ExactHeight());
}

// Copies cell properties and then the parts of the four outer sides named in BorderProps. Inside
// borders do not exist for a single cell; those of a table are spread over its cells by
// RVApplyOOXMLTableBordersToCell.
void RVApplyOOXMLCellProps(const TRVRTFCellProperties* Source, TRVRTFCellProperties* Dest, TOOXMLCellProps CellProps,
                           TOOXMLBorderProps BorderProps) {
    if (!Source || !Dest || Source == Dest) return;
    if (CellProps.Contains(rcpShd)) Dest->SetColor(Source->Color());
    if (CellProps.Contains(rcpTCW)) Dest->SetBestWidth(Source->BestWidth());
    if (CellProps.Contains(rcpTextDirection)) Dest->SetTextFlow(Source->TextFlow());
    if (CellProps.Contains(rcpVAlign)) Dest->SetVAlign(Source->VAlign());
    copyBorder(Source->Border(), Dest->Border(), BorderProps);
}

// Works out the sides of one cell from the borders of its table. In the middle row of a 3 by 3
// table the cell of the first column gets the inside horizontal border at top and bottom, the
// inside vertical one at the right and the outer left border at the left. The flags for the last
// row and column come before those for the first, and as all are of type bool, a mix-up would
// still compile.
void RVApplyOOXMLTableBordersToCell(const TRVOOXMLDefRowProperties* Table, TRVRTFCellProperties* Cell,
                                    TOOXMLBorderProps BorderProps, bool IsLastRow, bool IsFirstRow, bool IsLastColumn,
                                    bool IsFirstColumn) {
    if (!Table || !Cell || !Cell->Border()) return;
    TRVRTFParaBorder* b = Cell->Border();
    // Inside borders first: between rows and between columns.
    if (anySidePart(BorderProps, rvobsInsideH)) {
        // The source part is chosen by the inside member while the target is an outer side of the
        // cell. The top side of the first row is left out, because it belongs to the outer border
        // set further down.
        if (!IsFirstRow) copySide(Table->FInternalHBorder.get(), b->GetSides(rtf_side_Top), BorderProps, rvobsInsideH);
        if (!IsLastRow) copySide(Table->FInternalHBorder.get(), b->GetSides(rtf_side_Bottom), BorderProps, rvobsInsideH);
    }
    if (anySidePart(BorderProps, rvobsInsideV)) {
        if (!IsFirstColumn) copySide(Table->FInternalVBorder.get(), b->GetSides(rtf_side_Left), BorderProps, rvobsInsideV);
        if (!IsLastColumn) copySide(Table->FInternalVBorder.get(), b->GetSides(rtf_side_Right), BorderProps, rvobsInsideV);
    }
    // Then the table's outer sides at the table's edges.
    const TRVRTFParaBorder* t = Table->Border();
    if (!t) return;
    auto outer = [&](bool at, TRVRTFSide side) {
        TRVOOXMLBorderSideIndex s = RVOOXMLBorderSideOf(side);
        // Acts just when the cell lies on this edge, the set has a part of this side and the table
        // has the side at all. A table of one cell skips the inside borders and gets its four
        // sides from here.
        if (at && anySidePart(BorderProps, s) && t->FindSide(side)) copySide(t->FindSide(side), b->GetSides(side), BorderProps, s);
    };
    outer(IsFirstColumn, rtf_side_Left);
    outer(IsLastColumn, rtf_side_Right);
    outer(IsFirstRow, rtf_side_Top);
    outer(IsLastRow, rtf_side_Bottom);
}

// ---------------------------------------------------------------- state snapshot

TRVDocXState::TRVDocXState()
    : FCurCharProperties(std::make_unique<TRVRTFCharProperties>()),
      FParaCharProperties(std::make_unique<TRVRTFCharProperties>()),
      FCurParaProperties(std::make_unique<TRVRTFParaProperties>()),
      FCurRowPropertiesList(std::make_unique<TRVList>()),
      FTablePropertiesList(std::make_unique<TRVList>()) {}

TRVDocXState::~TRVDocXState() = default;

namespace {

// Replaces Dest's entries by deep copies of Source's row records, each of its own kind.
void copyRowList(const TRVList* Source, TRVList* Dest) {
    if (!Source || !Dest) return;
    // The old entries go first, so Source and Dest must be two different lists.
    Dest->Clear();
    for (Integer i = 0; i < Source->Count(); ++i) {
        auto* src = static_cast<TRVRTFRowProperties*>(Source->Get(i));
        std::unique_ptr<TRVRTFRowProperties> row;
        if (!src) {
            // An empty entry is copied as an empty entry, so that the indexes in the copy match
            // those in the source.
            Dest->Add(nullptr);
            continue;
        }
        // The more derived class has to be tested first: a row record also passes the test for its
        // base class, and it would lose its grid and width values in a record of that kind.
        if (dynamic_cast<TRVOOXMLRowProperties*>(src)) row = std::make_unique<TRVOOXMLRowProperties>();
        else if (dynamic_cast<TRVOOXMLDefRowProperties*>(src)) row = std::make_unique<TRVOOXMLDefRowProperties>();
        else row = std::make_unique<TRVRTFRowProperties>();
        row->Assign(src, true);
        // Heading is decided row by row and not inherited by Assign; a snapshot keeps it.
        row->SetHeading(src->Heading());
        // The list takes the record over from the unique_ptr, which has held it until here so that
        // an exception during the copying does not leak it.
        Dest->Add(row.release());
    }
}

}  // namespace

// Takes a snapshot of the formatting that Reader points to. Records and row lists are copied
// deeply, so later changes by the reader do not reach the snapshot. A null pointer skips its part,
// which then keeps what an earlier call stored.
void TRVDocXState::Store(const TRVDocXFormattingRefs& Reader) {
    if (Reader.CurParaCharPropSet) FCurParaCharPropSet = *Reader.CurParaCharPropSet;
    if (Reader.CurParaPropSet) FCurParaPropSet = *Reader.CurParaPropSet;
    if (Reader.CurCharProperties) FCurCharProperties->Assign(Reader.CurCharProperties);
    if (Reader.ParaCharProperties) FParaCharProperties->Assign(Reader.ParaCharProperties);
    if (Reader.CurParaProperties) FCurParaProperties->Assign(Reader.CurParaProperties);
    copyRowList(Reader.CurRowPropertiesList, FCurRowPropertiesList.get());
    copyRowList(Reader.TablePropertiesList, FTablePropertiesList.get());
}

// Writes the snapshot back through the same kind of references. The snapshot is copied and not
// given away, so it can be restored more than once. The row lists are cleared and filled with new
// records, so pointers to rows obtained before this call must be fetched again.
void TRVDocXState::Restore(const TRVDocXFormattingRefs& Reader) const {
    if (Reader.CurParaCharPropSet) *Reader.CurParaCharPropSet = FCurParaCharPropSet;
    if (Reader.CurParaPropSet) *Reader.CurParaPropSet = FCurParaPropSet;
    if (Reader.CurCharProperties) Reader.CurCharProperties->Assign(FCurCharProperties.get());
    if (Reader.ParaCharProperties) Reader.ParaCharProperties->Assign(FParaCharProperties.get());
    if (Reader.CurParaProperties) Reader.CurParaProperties->Assign(FCurParaProperties.get());
    copyRowList(FCurRowPropertiesList.get(), Reader.CurRowPropertiesList);
    copyRowList(FTablePropertiesList.get(), Reader.TablePropertiesList);
}
